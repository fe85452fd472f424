// The services of TdmNFe that the NF-e and NFC-e screens share: recording, recovery by consult,
// cancellation, voiding, correction letter, e-mail, registry consult and the status texts.
#include "issuing/dmnfe.h"

#include "app/data/dados.h"
#include "app/forms/email.h"
#include "base/errors.h"
#include "base/logwriter.h"
#include "issuing/configuracao_fiscal.h"
#include "issuing/consultacadastro.h"
#include "issuing/registros_nfce.h"
#include "issuing/retorno_nfce.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/messages/evento.h"
#include "fiscal/nfe/webservices/webservices_nfe.h"

#include <QDir>
#include <QSaveFile>
#include <QSqlQuery>

namespace quorel::issuing {

namespace {

// An Erro gives its own mensagem(), any other exception its what(), read as UTF-8. The
// dynamic_cast needs the real object, so callers must catch by reference.
QString textoErro(const std::exception& e)
{
    if (const auto* erro = dynamic_cast<const Erro*>(&e))
        return erro->mensagem();
    return QString::fromUtf8(e.what());
}

// Spaces and case are ignored, so " nfe " counts as NF-e. Every other text gives false, an unknown
// kind included, which is why configurar runs exigirTipo first.
bool ehNFe(const QString& tipo)
{
    return tipo.trimmed().compare(QLatin1String("NFe"), Qt::CaseInsensitive) == 0;
}

void exigirTipo(const QString& tipo)
{
    const QString t = tipo.trimmed();
    if (t.compare(QLatin1String("NFe"), Qt::CaseInsensitive) != 0 && t.compare(QLatin1String("NFCe"), Qt::CaseInsensitive) != 0)
        throw Erro(QStringLiteral("Tipo de documento desconhecido: \"%1\" (use NFe ou NFCe).").arg(tipo));
}

// Converts the whole text or throws with the field's name: " 2024 " gives 2024, while an empty
// text, "12a" or a number too large for int is refused instead of passing as 0.
int inteiro(const QString& texto, const char* campo)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (!ok)
        throw Erro(QStringLiteral("'%1' não é um valor inteiro válido para %2.").arg(texto, QString::fromUtf8(campo)));
    return v;
}

// The registry consult of the people register through the component's own service.
class ConsultaCadastroNFe : public TConsultaCadastro {
public:
    explicit ConsultaCadastroNFe(TdmNFe& m)
        : m_modulo(m)
    {
    }
    // Runs one consult and copies the answer out of the component's service, which later consults
    // reuse, into a result of its own. When Executar reports failure, cStat and xMotivo still go
    // back, with InfCad empty.
    TRetConsCad Consultar(const QString& UF, const QString& CNPJ, const QString& CPF) override
    {
        // The service belongs to the module's one component, so it is set up for the NF-e before
        // each consult, whichever kind a screen configured last.
        m_modulo.configurar(QStringLiteral("NFe"));
        TNFeConsultaCadastro& s = m_modulo.VORaNFe().WebServices().ConsultaCadastro;
        s.Clear();
        s.UF = UF;
        // A CPF wins when both are given; the CNPJ is used only when the CPF is empty.
        if (!CPF.isEmpty())
            s.setCPF(CPF);
        else
            s.setCNPJ(CNPJ);
        bool respondeu = false;
        // The lambda writes to a local by reference and the service is read right after, so an
        // executor must not return before the operation has finished.
        m_modulo.rodar([&](TVORaNFe&) { respondeu = s.Executar(); });
        TRetConsCad r;
        r.cStat = s.cStat;
        r.xMotivo = s.xMotivo;
        r.UF = UF;
        if (!respondeu)
            return r;
        for (const TInfCadCollectionItem& i : s.RetConsCad().InfCad) {
            // An entry with no state registration, CNPJ or CPF identifies nobody and is dropped.
            if (i.IE.isEmpty() && i.CNPJ.isEmpty() && i.CPF.isEmpty())
                continue;
            TInfCad e;
            e.IE = i.IE;
            e.CNPJ = i.CNPJ;
            e.CPF = i.CPF;
            e.UF = i.UF;
            e.xNome = i.xNome;
            e.xFant = i.xFant;
            e.xRegApur = i.xRegApur;
            // A CNAE of 0 becomes an empty text, not "0".
            e.CNAE = i.CNAE ? QString::number(i.CNAE) : QString();
            e.cSit = i.cSit;
            r.InfCad << e;
        }
        return r;
    }

private:
    // Held by reference: the module must outlive every consult object made from it.
    TdmNFe& m_modulo;
};

// The executor shared by the modules that have none of their own. As a local static it is built on
// first use, whatever the order of other static objects, and it stays empty until
// definirExecutorPadrao fills it.
ExecutorNFe& executorPadrao()
{
    static ExecutorNFe e;
    return e;
}

} // namespace

void TdmNFe::definirExecutorPadrao(ExecutorNFe executor)
{
    executorPadrao() = std::move(executor);
}

// Adapts rodar to the executor shape ConsultarNFCe takes. The component argument is ignored, since
// rodar works on this module's own; the function holds `this` and must not outlive the module.
ExecutorNFe TdmNFe::executorDoModulo()
{
    return [this](TVORaNFe&, const std::function<void(TVORaNFe&)>& op) { rodar(op); };
}

void TdmNFe::rodar(const std::function<void(TVORaNFe&)>& operacao)
{
    // The module's own executor comes first, then the shared default; with both empty the
    // operation runs directly on the calling thread.
    const ExecutorNFe& e = executor ? executor : executorPadrao();
    if (e)
        e(VORaNFe(), operacao);
    else
        operacao(VORaNFe());
}

void TdmNFe::configurar(const QString& tipo)
{
    // Must come before the branch: ehNFe is false for an unknown kind, which would otherwise be
    // configured as an NFC-e.
    exigirTipo(tipo);
    if (ehNFe(tipo)) {
        TControllerFiscalDFeNFe::Configura(m_dados, m_componentes);
        if (aoConfigurar)
            aoConfigurar(m_componentes);
    } else {
        ConfiguraNFCe();
    }
}

// ---- Recording ----------------------------------------------------------------------------

namespace {

// Writes the authority's answer on one document row of the company in use. Texts are cut to the
// lengths given below, so a situacao of more than one character keeps just its first.
void atualizar(TDados& dados, const QString& tabela, const QString& chave, const QString& protocolo, const QString& xml,
               const QString& situacao, const QString& flag, int codigo)
{
    dados.Conexao.emTransacao([&] {
        // Only the table name goes through arg, because SQL cannot bind an identifier; both
        // callers pass a literal. The values are all bound.
        QSqlQuery q = dados.Conexao.executar(
            QStringLiteral("UPDATE %1 SET CHAVE = ?, PROTOCOLO = ?, XML = ?, SITUACAO = ?, FLAG = ? WHERE CODIGO = ? AND FKEMPRESA = ?")
                .arg(tabela),
            {chave.left(50), protocolo.left(20), xml, situacao.left(1), flag.left(1), codigo, empresaEmUso(dados)});
        // Code and company together must hit exactly one row. Zero means the code does not exist
        // for this company, and without the check the answer would be lost silently.
        if (q.numRowsAffected() != 1)
            throw Erro(QStringLiteral("Documento de código %1 não encontrado para gravar o retorno da SEFAZ.").arg(codigo));
    });
}

} // namespace

void TdmNFe::AtualizaNFe(const QString& chave, const QString& protocolo, const QString& xml, const QString& situacao,
                         const QString& flag, int codigo)
{
    atualizar(m_dados, QStringLiteral("NFE_MASTER"), chave, protocolo, xml, situacao, flag, codigo);
}

void TdmNFe::AtualizaNFCe(const QString& chave, const QString& protocolo, const QString& xml, const QString& situacao,
                          const QString& flag, int codigo)
{
    atualizar(m_dados, QStringLiteral("NFCE_MASTER"), chave, protocolo, xml, situacao, flag, codigo);
}

// ---- Recovery -----------------------------------------------------------------------------

void TdmNFe::carregar(const QString& xml)
{
    // Replaces what the component held with this XML. An exception, a false result and a load
    // without documents all end as an Erro, so callers can use Items(0) afterwards.
    TNotasFiscais& notas = VORaNFe().NotasFiscais();
    notas.Clear();
    bool lido = false;
    try {
        lido = notas.LoadFromString(xml);
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("XML do documento inválido: ") + textoErro(e));
    }
    if (!lido || notas.Count() == 0)
        throw Erro(QStringLiteral("XML do documento inválido ou vazio."));
}

// Asks the authority for the document's present state, records it, writes the XML and, for an
// authorised document in an A4 layout, the PDF. Returns the situation code. The tax amounts come
// in the order municipal, state, federal and only reach the DANFE.
QString TdmNFe::RecuperaNFe(int codigo, const QString& xml, const QString& tipo, Currency tribMun, Currency tribEst,
                            Currency tribFed)
{
    configurar(tipo);
    carregar(xml);
    // The same consult serves both kinds; executorDoModulo makes its exchanges run through rodar.
    const RespostaNFCe r = ConsultarNFCe(VORaNFe(), executorDoModulo());
    QString situacao;
    switch (r.desfecho) {
    // The two tables use different codes: authorised is 2 for the NF-e and T for the NFC-e,
    // cancelled is 3 and C.
    case DesfechoNFCe::Autorizada: situacao = ehNFe(tipo) ? QStringLiteral("2") : QStringLiteral("T"); break;
    case DesfechoNFCe::Cancelada: situacao = ehNFe(tipo) ? QStringLiteral("3") : QStringLiteral("C"); break;
    case DesfechoNFCe::Denegada:
        // A denied NFC-e is recorded as X. A denied NF-e gets no code, so it ends in the status
        // error below and its row stays as it was.
        if (!ehNFe(tipo))
            situacao = QStringLiteral("X");
        break;
    case DesfechoNFCe::SemResposta:
    case DesfechoNFCe::Falha: throw Erro(r.mensagem);
    default: break;
    }
    // Outcomes without a code stop here, before the database or a file is touched. With cStat 217
    // the text is "Status:", a carriage return, then "217-" and the reason.
    if (situacao.isEmpty())
        throw Erro(QStringLiteral("Status:\r") + QString::number(r.cStat) + u'-' + r.xMotivo);

    // The NFC-e branch takes everything from r; the code chosen above then serves only as the
    // return value.
    if (ehNFe(tipo))
        AtualizaNFe(r.chave, r.protocolo, r.xml, situacao, QStringLiteral("N"), codigo);
    else
        RegistrarRespostaNFCe(m_dados, codigo, r);

    NotaFiscal& nota = VORaNFe().NotasFiscais().Items(0);
    nota.GravarXML();
    // The DANFE as PDF: the A4 layouts write one; the receipt printer's has no pages to write.
    const bool a4 = m_componentes.DANFE == QualDANFe::NFCeA4 || m_componentes.DANFE == QualDANFe::DANFeA4;
    if (r.desfecho == DesfechoNFCe::Autorizada && a4) {
        // With no DANFE settings object the recovery still succeeds, just without a PDF.
        if (AjustesDANFe* a = m_componentes.danfe()) {
            a->vTribFed = tribFed;
            a->vTribEst = tribEst;
            a->vTribMun = tribMun;
            a->PathPDF = m_dados.Conexao
                             .valor(QStringLiteral("SELECT %1 FROM VENDAS_PARAMETROS WHERE EMPRESA = ?")
                                        .arg(ehNFe(tipo) ? QStringLiteral("PATHPDF_NFE") : QStringLiteral("PATHPDF")),
                                    {empresaEmUso(m_dados)})
                             .toString()
                             .trimmed();
            m_componentes.avisarDANFe(m_componentes.DANFE);
            VORaNFe().NotasFiscais().ImprimirPDF();
        }
    }
    return situacao;
}

// ---- Event files ----------------------------------------------------------------------------

QString TdmNFe::gravarEvento(const QString& tipo)
{
    // Stores the answer XML of the first event under the folder configured for its type and
    // returns the file's path. Without an event, an answer XML or a configured folder it returns
    // an empty text and raises nothing.
    const auto& eventos = VORaNFe().EventoNFe().Evento;
    if (eventos.isEmpty() || eventos[0].RetInfEvento.XML.isEmpty())
        return {};
    const TInfEvento& ev = eventos[0].InfEvento;
    const bool nfe = ehNFe(tipo);
    const char* coluna = nullptr;
    // A cancellation by substitution shares the folder of the ordinary one. The NFC-e's correction
    // letter falls back on its general event folder, while the NF-e has a column for each.
    switch (ev.tpEvento) {
    case TpcnTpEvento::teCancelamento:
    case TpcnTpEvento::teCancSubst: coluna = nfe ? "PATHCAN_NFE" : "PATHCAN"; break;
    case TpcnTpEvento::teCCe: coluna = nfe ? "PATHCCE_NFE" : "PATHEVENTO"; break;
    default: coluna = nfe ? "PATHEVENTO_NFE" : "PATHEVENTO"; break;
    }
    const QString raiz = m_dados.Conexao
                             .valor(QStringLiteral("SELECT %1 FROM VENDAS_PARAMETROS WHERE EMPRESA = ?").arg(QLatin1String(coluna)),
                                    {empresaEmUso(m_dados)})
                             .toString()
                             .trimmed();
    if (raiz.isEmpty())
        return {};
    TArquivosConfNFe& arq = VORaNFe().Configuracoes().Arquivos();
    const QString antes = arq.PathEvento;
    // The company's root stands in PathEvento only while GetPathEvento builds the folder. Both
    // ways out put the former value back; otherwise this root would stay in the component's
    // configuration for later events.
    arq.PathEvento = raiz;
    QString pasta;
    try {
        pasta = arq.GetPathEvento(ev.tpEvento, ev.CNPJ, ev.detEvento.IE);
    } catch (...) {
        arq.PathEvento = antes;
        throw;
    }
    arq.PathEvento = antes;
    const QString arquivo = QDir(pasta).filePath(DigitosDoTexto(ev.id) + QStringLiteral("-procEventoNFe.xml"));
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves an earlier file of the same name intact.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(eventos[0].RetInfEvento.XML) < 0 || !f.commit())
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo do evento: %1").arg(arquivo));
    return arquivo;
}

// ---- Cancellation ---------------------------------------------------------------------------

bool TdmNFe::CancelaNFe(const QString& xml, const QString& justificativa, int codigo, const QString& tipo,
                        const QString& situacao)
{
    // Sends the cancellation event, then consults the document and records what the consult says.
    // The consult alone decides: if sending throws but the document turns out cancelled, it is
    // recorded and the result is true.
    configurar(tipo);
    // Trimmed before counting, so padding spaces do not help a short justification through.
    if (justificativa.trimmed().size() < 15)
        throw Erro(QStringLiteral("Justificativa de cancelamento deve ter mais de 15 caracteres!"));
    carregar(xml);

    TVORaNFe& nfe = VORaNFe();
    QString motivoEvento;
    try {
        // Emptied first because the code below, and gravarEvento after it, read the event at index
        // 0 as the one just sent.
        nfe.EventoNFe().Evento.Clear();
        nfe.EventoNFe().idLote = 1;
        TInfEvento& e = nfe.EventoNFe().Evento.New().InfEvento;
        e.dhEvento = nfe.DataHoraAtual();
        e.tpEvento = TpcnTpEvento::teCancelamento;
        e.detEvento.xJust = justificativa.trimmed();
        try {
            rodar([](TVORaNFe& c) { c.EnviarEvento(1); });
        } catch (const std::exception& ex) {
            // The authority's word comes from the consult below; this tells why it failed.
            motivoEvento = textoErro(ex);
        }
        // A reason given in the event's own answer replaces the exception's text, being closer to
        // the cause.
        if (!nfe.EventoNFe().Evento.isEmpty() && !nfe.EventoNFe().Evento[0].RetInfEvento.xMotivo.isEmpty())
            motivoEvento = nfe.EventoNFe().Evento[0].RetInfEvento.xMotivo;

        // Loaded again so that the consult starts from the caller's XML and not from what the
        // event exchange left in the component.
        carregar(xml);
        const RespostaNFCe r = ConsultarNFCe(nfe, executorDoModulo());
        // Any state but cancelled is a failure. The event's reason is preferred, since the
        // consult's message only describes the document's state.
        if (r.desfecho != DesfechoNFCe::Cancelada)
            throw Erro(motivoEvento.isEmpty() ? r.mensagem : motivoEvento);
        // The situacao argument counts for the NF-e only; the NFC-e's recording works from the
        // consult's answer.
        if (ehNFe(tipo))
            AtualizaNFe(r.chave, r.protocolo, r.xml, situacao, QStringLiteral("N"), codigo);
        else
            RegistrarRespostaNFCe(m_dados, codigo, r);
    } catch (const std::exception& ex) {
        throw Erro(QStringLiteral("Erro:\r\n") + (motivoEvento.isEmpty() ? textoErro(ex) : motivoEvento));
    }
    // The cancellation is recorded; its file is the accountant's copy, and a folder that cannot
    // be written does not undo it.
    try {
        gravarEvento(tipo);
    } catch (const std::exception& ex) {
        LogWriter::padrao().error(QStringLiteral("nfe"), textoErro(ex));
    }
    return true;
}

// ---- Voiding ------------------------------------------------------------------------------

bool TdmNFe::Inutilizar(const QString& justificativa, const QString& cnpj, const QString& ano, const QString& modelo,
                        const QString& serie, int numInicial, int numFinal, const QString& tipo)
{
    // Asks the authority to void the numbers numInicial to numFinal of one series. True means the
    // range is voided, now or by an earlier identical request; nothing is written to the database
    // here.
    configurar(tipo);
    if (justificativa.trimmed().size() < 15)
        throw Erro(QStringLiteral("Justificativa de Inutilização deve ter mais de 15 caracteres!"));
    // The texts are converted before the exchange, so a malformed year, model or series never
    // reaches the authority.
    const int a = inteiro(ano, "o ano");
    const int m = inteiro(modelo, "o modelo");
    const int s = inteiro(serie, "a série");
    TNFeInutilizacao& servico = VORaNFe().WebServices().Inutilizacao;
    try {
        rodar([&](TVORaNFe& c) { c.WebServices().Inutiliza(DigitosDoTexto(cnpj), justificativa.trimmed(), a, m, s, numInicial, numFinal); });
    } catch (const ERejeicaoNFe& r) {
        // The same request already made is the same voiding; a range that only overlaps one
        // voided before (256) was not voided.
        if (r.cStat() == 563)
            return true;
        // Code and reason are joined by a bar: rejection 256 gives "256|" and its reason.
        // Exceptions of other types pass through unchanged.
        throw Erro(QString::number(r.cStat()) + u'|' + r.xMotivo());
    }
    // Reached when no rejection was thrown: 102 is a voiding granted, 563 the repeated request;
    // any other code gives false without a message.
    return servico.cStat == 102 || servico.cStat == 563;
}

// ---- Correction letter --------------------------------------------------------------------

bool TdmNFe::CartaCorrecao(const QString& chave, const QString& cnpj, const QString& tipo, const QString& texto, int sequencia)
{
    // Sends a correction letter for the document named by its key; no XML is loaded. Once the
    // authority registers it, the event file is written and the event printed.
    configurar(tipo);
    TVORaNFe& nfe = VORaNFe();
    const bool fisica
        = m_dados.Conexao.valor(QStringLiteral("SELECT TIPO FROM EMPRESA WHERE CODIGO = ?"), {empresaEmUso(m_dados)}).toString().trimmed()
        == QStringLiteral("FÍSICA");
    nfe.EventoNFe().Evento.Clear();
    nfe.EventoNFe().idLote = 1;
    TInfEvento& e = nfe.EventoNFe().Evento.New().InfEvento;
    e.chNFe = chave;
    // The event's CNPJ field takes 14 digits, so the 11 of an individual's CPF get three zeros in
    // front: 11 + 3 = 14.
    e.CNPJ = fisica ? QStringLiteral("000") + DigitosDoTexto(cnpj) : DigitosDoTexto(cnpj);
    e.dhEvento = nfe.DataHoraAtual();
    e.tpEvento = TpcnTpEvento::teCCe;
    // Tells successive letters for one document apart. The caller must supply it; nothing here
    // counts it up.
    e.nSeqEvento = sequencia;
    e.detEvento.xCorrecao = texto;
    QString motivo;
    try {
        try {
            rodar([](TVORaNFe& c) { c.EnviarEvento(1); });
        } catch (...) {
            // Saves the authority's reason before the exception moves on, as the outer handler
            // would otherwise have only the exception's text.
            if (!nfe.EventoNFe().Evento.isEmpty())
                motivo = nfe.EventoNFe().Evento[0].RetInfEvento.xMotivo;
            throw;
        }
        const TRetInfEvento& ret = nfe.EventoNFe().Evento[0].RetInfEvento;
        motivo = ret.xMotivo;
        // 135 and 136 both mean the event was registered, linked to the document or not yet
        // linked. Any other code stops before the file and the printing.
        if (ret.cStat != 135 && ret.cStat != 136)
            throw Erro(TextoRetorno(ret.cStat, ret.xMotivo));
        gravarEvento(tipo);
        nfe.ImprimirEvento();
    } catch (const std::exception& ex) {
        throw Erro(QStringLiteral("Erro:\r\n") + (motivo.isEmpty() ? textoErro(ex) : motivo));
    }
    return true;
}

// ---- Registry, e-mail, code page, status ----------------------------------------------------

QString TdmNFe::ConsultaIE(const QString& documento, const QString& uf)
{
    ConsultaCadastroNFe servico(*this);
    // The qualifier is needed: a plain ConsultaIE would find this member function and not the free
    // one.
    return issuing::ConsultaIE(m_dados, &servico, documento, uf);
}

std::unique_ptr<TConsultaCadastro> TdmNFe::novaConsultaCadastro()
{
    // The caller owns the object, but it still refers to this module and must be gone before it.
    return std::make_unique<ConsultaCadastroNFe>(*this);
}

void TdmNFe::EnviarEmal(const QString& email, const QString& numero, const QString& cliente, const QString& xml)
{
    const QString daEmpresa = m_dados.Conexao.valor(QStringLiteral("SELECT EMAIL FROM EMPRESA WHERE CODIGO = ?"), {empresaEmUso(m_dados)})
                                  .toString()
                                  .trimmed();
    // A company without an address of its own sends nothing, and the caller is not told.
    if (daEmpresa.isEmpty())
        return;
    TControllerFiscalDFeNFe::Configura(m_dados, m_componentes);
    if (aoConfigurar)
        aoConfigurar(m_componentes);
    carregar(xml);
    // GetEmail has to run first, because the account below is read from what it fills in.
    m_dados.FEmail.GetEmail(m_dados);
    const email::ContaSmtp conta = contaSmtp(m_dados.FEmail);
    m_mail.FromName = cliente;
    m_mail.Host = conta.servidor;
    m_mail.Port = conta.porta;
    m_mail.Username = conta.usuario.toLower();
    m_mail.From = conta.usuario.toLower();
    m_mail.Password = conta.senha;
    m_mail.SetSSL = conta.ssl;
    m_mail.SetTLS = conta.tls;
    m_mail.IsHTML = false;
    m_mail.ReadingConfirmation = true;
    // With no recipient given, the message goes to the company's own address.
    const QString para = (email.trimmed().isEmpty() ? daEmpresa : email.trimmed()).toLower();
    const QStringList corpo {QStringLiteral("SEGUE EM ANEXO XML e DANFE NFE nº ") + numero};
    VORaNFe().NotasFiscais().Items(0).EnviarEmail(para, QStringLiteral("NFE-") + cliente, &corpo, true);
}

TVORaPosPaginaCodigo TdmNFe::StrToPaginaCodigo(const QString& nome)
{
    return paginaCodigoDoTerminal(nome);
}

// Gives the text the waiting window shows for each stage. The idle state and unlisted ones give an
// empty text, on which that window keeps its last message.
QString TdmNFe::textoStatus(TStatusVORaNFe status)
{
    switch (status) {
    case TStatusVORaNFe::stIdle: return QStringLiteral("");
    case TStatusVORaNFe::stNFeStatusServico: return QStringLiteral("Verificando Status do servico...");
    case TStatusVORaNFe::stNFeRecepcao: return QStringLiteral("Enviando dados da NFe...");
    case TStatusVORaNFe::stNFeRetRecepcao: return QStringLiteral("Recebendo dados da NFe...");
    case TStatusVORaNFe::stNFeConsulta: return QStringLiteral("Consultando NFe...");
    case TStatusVORaNFe::stNFeCancelamento: return QStringLiteral("Enviando cancelamento de NFe...");
    case TStatusVORaNFe::stNFeInutilizacao: return QStringLiteral("Enviando pedido de Inutilização...");
    case TStatusVORaNFe::stNFeRecibo: return QStringLiteral("Consultando Recibo de Lote...");
    case TStatusVORaNFe::stNFeCadastro: return QStringLiteral("Consultando Cadastro...");
    case TStatusVORaNFe::stNFeEmail: return QStringLiteral("Enviando Email...");
    case TStatusVORaNFe::stNFeCCe: return QStringLiteral("Enviando Carta de Correção...");
    case TStatusVORaNFe::stNFeEvento: return QStringLiteral("Enviando Evento...");
    default: return QString();
    }
}

} // namespace quorel::issuing
