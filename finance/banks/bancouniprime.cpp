/*
 * Writes CNAB 400 remittances and reads returns for two related layouts, leaving the record
 * building and parsing to the familia_cresol functions. Each method fills a small structure with
 * the columns and texts that differ, then hands it over with the object itself. For a title the
 * detail goes into the list first and the optional message record after it, since the message's
 * position is taken from the list's size. The derived class reuses the CNAB 400 reader through a
 * virtual company code.
 */
#include "finance/banks/bancouniprime.h"

#include "base/errors.h"
#include "finance/banks/bancobradesco.h"
#include "finance/banks/bancocresol.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>

namespace quorel::bancos {

namespace {

// Pads to two digits but does not cut: 5 gives "05" and 120 gives "120", which would lengthen the
// instruction it is joined to.
QString dois(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Hundredths of a percent, so 2.5 gives "250". Rounding first keeps 0.29, whose product falls just
// below 29, from being cut to 28.
QString percentualX100(double p) { return QString::number(static_cast<qint64>(std::nearbyint(p * 100.0))); }

// The tables' rows are data, in tabelas/uniprime.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/uniprime.inc"

} // namespace

// ---------------------------------------------------------------- Uniprime

TVORaUniprime::TVORaUniprime(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    // Stands for the check digit X, which has no single decimal figure.
    Digito = 10;
    Nome = QStringLiteral("Uniprime");
    Numero = 99;
    TamanhoMaximoNossoNum = 11;
    TamanhoAgencia = 4;
    TamanhoConta = 7;
    TamanhoCarteira = 2;
}

QString TVORaUniprime::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    return familia_cresol::digitoNossoNumero(t.Carteira(), t.NossoNumero());
}

QString TVORaUniprime::DefineCampoLivreCodigoBarras(const TVORaTitulo& t) { return familia_cresol::campoLivre(*this, t, false); }

QString TVORaUniprime::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    return t.Carteira() + u'/' + t.NossoNumero() + u'-' + CalcularDigitoVerificador(t);
}

TVORaBancoClass::OcorrenciasDoBanco TVORaUniprime::TabelaDeOcorrencias() { return {&OcorrenciasBradesco()}; }

QString TVORaUniprime::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    // Uniprime's own reasons are passed ahead of the shared ones.
    return motivoRejeicao({kMotivosUniprime, motivosRejeicaoComuns()}, t, codigo);
}

TVORaBancoClass::CodigosDeRemessa TVORaUniprime::InstrucoesDaRemessa() { return {CodigosRemessaLidosBradesco(), CodigosRemessa400Bradesco()}; }

QString TVORaUniprime::EspecieCnab400(const QString& especie)
{
    static const std::pair<const char*, const char*> kEspecies[] = {
        {"DM", "01"},
        {"NP", "02"},
        {"NS", "03"},
        {"CS", "04"},
        {"REC", "05"},
        {"LC", "10"},
        {"ND", "11"},
        {"DS", "12"},
        {"Outros", "99"},
    };
    // Only the comparison uses the trimmed text, and it is case-sensitive. The fallback cuts the
    // original, so an unlisted "DMI" gives "DM".
    const QString e = especie.trimmed();
    for (const auto& [sigla, codigo] : kEspecies)
        if (e == QLatin1StringView(sigla))
            return QLatin1StringView(codigo).toString();
    return especie.left(2);
}

void TVORaUniprime::GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    familia_cresol::gerarHeader400(*this, NumeroRemessa, ARemessa, c.CodigoCedente, c.Nome.left(30),
                                   QStringLiteral("UNIPRIME"), QStringLiteral("MX"));
}

void TVORaUniprime::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaSacado& s = t.Sacado();
    QString instrucao;
    // The order sets the priority: a protest date later than the due date wins over everything,
    // and five days between them give "0605". A protest date on or before the due date is ignored.
    // Movement "31" comes next, and only then the title's own two instructions.
    if (t.DataProtesto().isValid() && t.DataProtesto() > t.Vencimento())
        instrucao = QStringLiteral("06") + dois(diasCorridos(t.Vencimento(), t.DataProtesto()));
    else if (TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo) == QLatin1String("31"))
        instrucao = QStringLiteral("9999");
    else
        instrucao = padEsquerda(t.Instrucao1.trimmed(), 2) + padEsquerda(t.Instrucao2.trimmed(), 2);
    familia_cresol::Detalhe400 d;
    d.uso063 = QStringLiteral("000");
    d.multaPercentual = percentualX100(t.PercentualMulta);
    d.descontoAntDia = padEsquerda(centavos(t.ValorDescontoAntDia), 10);
    d.uso094 = QStringLiteral("            2");
    d.uso140 = QStringLiteral("00000000");
    d.especie = EspecieCnab400(t.EspecieDoc);
    d.uso150 = QStringLiteral("N");
    d.instrucao = instrucao;
    d.iof = padEsquerda(centavos(t.ValorIOF), 13);
    d.endereco = s.Logradouro + u' ' + s.Numero + u' ' + s.Bairro + u' ' + s.Cidade + u' ' + s.UF;
    // Only the first message line fits in the detail, and the emptiness test guards first().
    d.cauda = t.Mensagem.isEmpty() ? QString() : t.Mensagem.first();
    familia_cresol::gerarDetalhe400(*this, t, ARemessa, d);
    QString nn, dv;
    familia_cresol::nossoNumeroDoDetalhe(*this, t, nn, dv);
    // Called once the detail is done, so size() - 1 is the index of the last record then in the
    // list.
    const QString m = familia_cresol::mensagem400(*this, t, static_cast<int>(ARemessa.size()) - 1, 1, QString(), nn, dv);
    if (!m.isEmpty())
        ARemessa.append(maiusculasAscii(m));
}

QString TVORaUniprime::codigoEmpresaRetorno() { return Cedente().CodigoCedente; }

void TVORaUniprime::LerRetorno400(const LinhasRetorno& ARetorno)
{
    familia_cresol::Retorno400 r;
    r.posAgencia = 26;
    r.tamAgencia = TamanhoAgencia;
    // The call is virtual, which lets Norte PR inherit this whole reader and still be checked
    // against its own code.
    r.codigoEmpresa = codigoEmpresaRetorno();
    r.motivosNumericos = true;
    r.lerCodigoCedente = true;
    familia_cresol::lerRetorno400(*this, ARetorno, r);
}

// The our-number size stays the layout's after a CNAB 240 return: a smaller one would refuse
// the next titles of the shop.
void TVORaUniprime::LerRetorno240(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    ConferirBancoRetorno(posicao(h, 1, 3));
    b.DataArquivo = lerData8(posicao(h, 144, 8));
    b.NumeroArquivo = static_cast<int>(paraInteiro(posicao(h, 158, 6)));
    const QString cnpj = soDigitos(posicao(h, 19, 14));
    TVORaCedente& c = b.Cedente;
    // Both sides are reduced to digits, so a configured number with dots and slashes still matches
    // the file.
    if (!b.LeCedenteRetorno && cnpj != soDigitos(c.CNPJCPF()))
        throw Erro(QStringLiteral("CNPJ\\CPF do arquivo inválido"));
    if (b.LeCedenteRetorno) {
        c.Nome = posicao(h, 73, 30).trimmed().toString();
        // A refused number leaves the reading to go on with the other header fields.
        try {
            c.setCNPJCPF(cnpj);
        } catch (const Erro&) {
        }
        c.Convenio = posicao(h, 33, 20).trimmed().toString();
    }
    c.TipoInscricao = paraInteiro(posicao(h, 18, 1)) == 1 ? pFisica : pJuridica;
    familia_cresol::Retorno240 r;
    r.posCarteira = 58;
    r.tamCarteira = 1;
    r.caracteristica = false;
    r.motivoZeroConta = true;
    // The family's reader supplies the reason as text while the lookup wants a number, so it is
    // converted here. Capturing this is enough because r lives only as long as this call.
    r.textoMotivo = [this](TVORaTipoOcorrencia tipo, const QString& m) {
        return CodMotivoRejeicaoToDescricao(tipo, static_cast<int>(paraInteiro(m)));
    };
    familia_cresol::lerRetorno240(*this, ARetorno, r);
}

// ---------------------------------------------------------------- Uniprime Norte PR

TVORaUniprimeNortePR::TVORaUniprimeNortePR(TVORaBanco* AOwner)
    : TVORaUniprime(AOwner)
{
    // The base constructor has already run, so the name and the field sizes stay those of Uniprime
    // and only the number and digit change.
    Digito = 1;
    Numero = 84;
}

QString TVORaUniprimeNortePR::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    return motivoRejeicao({kMotivosNortePR, motivosRejeicaoComuns()}, t, codigo);
}

// Instructions 1, 2 and 7 carry the protest days; without a protest date there are none ("00"),
// never a count of days from the calendar's day 0.
QString TVORaUniprimeNortePR::Instrucao(const TVORaTitulo& t)
{
    // Compared as a number, so "1" and "01" choose the same case. With instruction "1" and five
    // days to the protest the result is "0105"; anything unlisted ends as "0000".
    const qint64 n = paraInteiro(t.Instrucao1.trimmed());
    if (n == 1 || n == 2 || n == 7) {
        const int dias = t.DataProtesto().isValid() ? diasCorridos(t.Vencimento(), t.DataProtesto()) : 0;
        return padEsquerda(t.Instrucao1.trimmed(), 2) + dois(dias);
    }
    if (n == 3)
        return QStringLiteral("0300");
    if (n == 99)
        return QStringLiteral("9900");
    return QStringLiteral("0000");
}

void TVORaUniprimeNortePR::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaSacado& s = t.Sacado();
    familia_cresol::Detalhe400 d;
    d.uso063 = QStringLiteral("084");
    d.multaPercentual = percentualX100(t.PercentualMulta);
    d.especie = EspecieCnab400(t.EspecieDoc);
    d.uso150 = QStringLiteral("N");
    d.instrucao = Instrucao(t);
    d.endereco = s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento;
    // The tail is three fixed fields of 20, 38 and 2 characters, 60 in all; each is cut and then
    // padded, so a long district cannot push the city out of place.
    d.cauda = padDireita(s.Bairro.left(20), 20) + padDireita(s.Cidade.left(38), 38) + padDireita(s.UF.left(2), 2);
    familia_cresol::gerarDetalhe400(*this, t, ARemessa, d);
    const QString m = familia_cresol::mensagem400(*this, t, static_cast<int>(ARemessa.size()) - 1, 0, QString());
    if (!m.isEmpty())
        ARemessa.append(maiusculasAscii(m));
}

// Returns are matched against Convenio here, where the base class uses CodigoCedente.
QString TVORaUniprimeNortePR::codigoEmpresaRetorno() { return Cedente().Convenio; }

// Goes past Uniprime's reader straight to the engine's, so the CNPJ check and the column settings
// above do not apply.
void TVORaUniprimeNortePR::LerRetorno240(const LinhasRetorno& ARetorno) { TVORaBancoClass::LerRetorno240(ARetorno); }

QUOREL_CLASSE_DE_BANCO(TVORaUniprime)
QUOREL_CLASSE_DE_BANCO(TVORaUniprimeNortePR)

} // namespace quorel::bancos
