/*
 * Stands between a slip and the rules of its bank: one bank class is held at a time, and nearly
 * every call is passed on to it. Choosing a kind of collection replaces that class through the
 * factory. Sizes, layout versions and instructions set here are stored in the class and go with
 * it, so the kind has to be chosen before they are set. The payment place is kept in the facade
 * itself, which lets a caller's text outlive a change of bank.
 */
#include "finance/banks/banco.h"

#include "base/errors.h"
#include "finance/banks/util.h"

namespace quorel::bancos {

TVORaBanco::TVORaBanco(TVORaBoleto* AOwner)
    : VORaBoleto(AOwner)
{
    // The bank class reaches the slip by dereferencing this pointer (Boleto, Cedente), so a null
    // owner is refused before any class is made.
    if (!AOwner)
        throw Erro(QStringLiteral("Aowner deve ser do tipo TVORaBoleto"));
    // The generic class answers until a kind is set; the forwarders below call it without a null
    // check.
    m_classe = std::make_unique<TVORaBancoClass>(this);
}

// Defined here because deleting through the unique_ptr needs the complete bank class, which the
// header only declares ahead of the facade.
TVORaBanco::~TVORaBanco() = default;

void TVORaBanco::setTipoCobranca(TVORaTipoCobranca valor)
{
    // Setting the same kind again keeps the class, and with it any size or layout version the
    // caller has changed.
    if (valor == m_tipo && m_classe)
        return;
    // An unchanged default payment place follows the new bank; one the caller set stays.
    if (m_localPagamento == m_classe->GetLocalPagamento())
        m_localPagamento.clear();
    // The old class has to live up to here, since the comparison above asks for its default.
    // References taken earlier from BancoClass() or OrientacoesBanco() dangle from now on.
    m_classe.reset();
    // Stored before the factory runs, so a class that asks its owner for the kind while being
    // built gets the new one.
    m_tipo = valor;
    m_classe = CriarBancoClass(valor, this);
}

int TVORaBanco::Numero() const { return m_classe->Numero; }
int TVORaBanco::Digito() const { return m_classe->Digito; }
QString TVORaBanco::Nome() const { return m_classe->Nome; }
int TVORaBanco::TamanhoMaximoNossoNum() const { return m_classe->TamanhoMaximoNossoNum; }
void TVORaBanco::setTamanhoMaximoNossoNum(int v) { m_classe->TamanhoMaximoNossoNum = v; }
int TVORaBanco::TamanhoAgencia() const { return m_classe->TamanhoAgencia; }
int TVORaBanco::TamanhoConta() const { return m_classe->TamanhoConta; }
int TVORaBanco::TamanhoCarteira() const { return m_classe->TamanhoCarteira; }
int TVORaBanco::TamanhoNumeroDocumento() const { return m_classe->TamanhoNumeroDocumento; }
QString TVORaBanco::CodigosMoraAceitos() const { return m_classe->CodigosMoraAceitos; }
QString TVORaBanco::CodigosGeracaoAceitos() const { return m_classe->CodigosGeracaoAceitos; }
int TVORaBanco::NumeroCorrespondente() const { return m_classe->NumeroCorrespondente; }
int TVORaBanco::LayoutVersaoArquivo() const { return m_classe->LayoutVersaoArquivo; }
void TVORaBanco::setLayoutVersaoArquivo(int v) { m_classe->LayoutVersaoArquivo = v; }
int TVORaBanco::LayoutVersaoLote() const { return m_classe->LayoutVersaoLote; }
void TVORaBanco::setLayoutVersaoLote(int v) { m_classe->LayoutVersaoLote = v; }
int TVORaBanco::CasasDecimaisMoraJuros() const { return m_classe->CasasDecimaisMoraJuros; }
void TVORaBanco::setCasasDecimaisMoraJuros(int v) { m_classe->CasasDecimaisMoraJuros = v; }
QString TVORaBanco::DensidadeGravacao() const { return m_classe->DensidadeGravacao; }
void TVORaBanco::setDensidadeGravacao(const QString& v) { m_classe->DensidadeGravacao = v; }
const QStringList& TVORaBanco::OrientacoesBanco() const { return m_classe->OrientacoesBanco; }
void TVORaBanco::setOrientacoesBanco(const QStringList& v) { m_classe->OrientacoesBanco = v; }

// Not const: the first read stores the bank's default, which setTipoCobranca later recognises by
// comparing texts.
QString TVORaBanco::LocalPagamento()
{
    // Every title made copies it: held where copies keep no count.
    if (m_localPagamento.isEmpty())
        m_localPagamento = textoPermanente(m_classe->GetLocalPagamento());
    return m_localPagamento;
}

// A text that is empty or only spaces brings the default back at the next read.
void TVORaBanco::setLocalPagamento(const QString& v)
{
    QString t = v;
    while (!t.isEmpty() && t.back().isSpace())
        t.chop(1);
    m_localPagamento = textoPermanente(t);
}

QString TVORaBanco::MontarCodigoBarras(const TVORaTitulo& t) const { return m_classe->MontarCodigoBarras(t); }
QString TVORaBanco::MontarLinhaDigitavel(const QString& cb, const TVORaTitulo* t) const
{
    return m_classe->MontarLinhaDigitavel(cb, t);
}
QString TVORaBanco::CalcularDigitoVerificador(const TVORaTitulo& t) const { return m_classe->CalcularDigitoVerificador(t); }
int TVORaBanco::CalcularTamMaximoNossoNumero(const QString& c, const QString& n, const QString& conv) const
{
    return m_classe->CalcularTamMaximoNossoNumero(c, n, conv);
}
QString TVORaBanco::MontarCampoNossoNumero(const TVORaTitulo& t) const { return m_classe->MontarCampoNossoNumero(t); }
QString TVORaBanco::MontarCampoCodigoCedente(const TVORaTitulo& t) const { return m_classe->MontarCampoCodigoCedente(t); }
QString TVORaBanco::MontarCampoCarteira(const TVORaTitulo& t) const { return m_classe->MontarCampoCarteira(t); }
QString TVORaBanco::TipoOcorrenciaToDescricao(TVORaTipoOcorrencia t) const { return m_classe->TipoOcorrenciaToDescricao(t); }
TVORaTipoOcorrencia TVORaBanco::CodOcorrenciaToTipo(int c) const { return m_classe->CodOcorrenciaToTipo(c); }
QString TVORaBanco::TipoOCorrenciaToCod(TVORaTipoOcorrencia t) const { return m_classe->TipoOCorrenciaToCod(t); }
// Only numeric reason codes pass through here; the overload for text codes is reached through
// BancoClass().
QString TVORaBanco::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int c) const
{
    return m_classe->CodMotivoRejeicaoToDescricao(t, c);
}
TVORaTipoOcorrencia TVORaBanco::CodOcorrenciaToTipoRemessa(int c) const { return m_classe->CodOcorrenciaToTipoRemessa(c); }
QString TVORaBanco::TipoOcorrenciaToCodRemessa(TVORaTipoOcorrencia t) const { return m_classe->TipoOcorrenciaToCodRemessa(t); }

// No title is passed, so a bank's MontarLinhaDigitavel must accept a null one. Separators are
// dropped: "12345.67890 1" becomes "12345678901".
QString TVORaBanco::ConverterCodigoBarrasITF25ParaLinhaDigitavel(const QString& ACodigoBarras) const
{
    QString r;
    for (QChar c : m_classe->MontarLinhaDigitavel(ACodigoBarras, nullptr))
        if (c.isDigit())
            r.append(c);
    return r;
}

} // namespace quorel::bancos
