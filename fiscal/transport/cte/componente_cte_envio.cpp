// The CT-e component's batch operations: send, consult, events, cancellation, voiding and the
// event batch's output. Everything runs on the caller's thread over the web services.
#include "fiscal/transport/cte/componente_cte.h"

#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/webservices/ws_texto.h"
#include "fiscal/transport/cte/dacte.h"
#include "fiscal/transport/cte/excecao.h"
#include "fiscal/transport/cte/webservices_cte.h"

#include <QBuffer>
#include <QDir>

namespace quorel::cte {

using namespace ws_detalhe;

namespace {

// This limit applies when ASincrono is false; when it is true, Enviar accepts a single document.
// The messages in Enviar and EnviarEvento spell out 50 and 20 as text, so changing either constant
// means changing its message too.
constexpr int kMaximoLote = 50;
constexpr int kMaximoEventos = 20;

} // namespace

bool TVORaCTe::Enviar(qint64 ALote, bool Imprimir, bool ASincrono)
{
    return Enviar(QString::number(ALote), Imprimir, ASincrono);
}

bool TVORaCTe::Enviar(const QString& ALote, bool Imprimir, bool ASincrono)
{
    const Operacao operacao(*this);
    // Earlier replies are dropped before the count checks, so a call stopped by one of them does
    // not leave the previous batch's result to be read as its own.
    WebServices().Enviar.Clear();
    WebServices().Retorno.Clear();
    const int n = FConhecimentos.Count();
    if (n == 0) {
        GerarException(QStringLiteral("ERRO: Nenhum CT-e adicionado ao Lote"));
        return false;
    }
    if (ASincrono && n > 1) {
        GerarException(QStringLiteral("ERRO: Conjunto de CT-e transmitidos (máximo de 1 CT-e) excedido. Quantidade atual: ")
                       + QString::number(n));
        return false;
    }
    // Exactly 50 documents pass and 51 are stopped. Both count checks run before Assinar, so an
    // oversized batch leaves the documents as they were.
    if (!ASincrono && n > kMaximoLote) {
        GerarException(QStringLiteral("ERRO: Conjunto de CT-e transmitidos (máximo de 50 CT-e) excedido. Quantidade atual: ")
                       + QString::number(n));
        return false;
    }
    // Signing rebuilds each XML from the fields, and validation then reads that signed text, so
    // the order matters. Both steps run over the whole list before anything is sent: one document
    // that fails keeps the entire batch from going out.
    FConhecimentos.Assinar();
    FConhecimentos.Validar();
    // The configured model picks the service, not the model written in each document. A GTV-e
    // takes the Envia route, as a CT-e does.
    const bool resultado = Configuracoes().Geral().ModeloDF() == TModeloCTe::moCTeOS ? WebServices().EnviaOS(ALote)
                                                                                     : WebServices().Envia(ALote, ASincrono);
    // Printing does not look at resultado. Each document's own status decides, so one with status
    // 100 or 150 is printed while one with 110 in the same batch is not.
    if (FDACTE && Imprimir)
        for (int i = 0; i < FConhecimentos.Count(); ++i)
            if (FConhecimentos.Items(i).Confirmado()) FConhecimentos.Items(i).Imprimir();
    return resultado;
}

bool TVORaCTe::Consultar(const QString& AChave, bool AExtrairEventos)
{
    const Operacao operacao(*this);
    if (FConhecimentos.Count() == 0 && AChave.trimmed().isEmpty()) {
        GerarException(QStringLiteral("ERRO: Nenhum CT-e ou Chave Informada!"));
        return false;
    }
    TCTeConsulta& c = WebServices().Consulta;
    // A given key wins over the loaded documents, and the list is emptied before the consultation.
    // A key made only of blanks counts as none and falls through to the loop below.
    if (!AChave.trimmed().isEmpty()) {
        FConhecimentos.Clear();
        c.setCTeChave(AChave);
        c.ExtrairEventos = AExtrairEventos;
        c.Executar();
        return true;
    }
    // The same service object serves each document in turn, so after the loop Consulta holds the
    // last reply; the earlier outcomes have to be read from the documents.
    for (int i = 0; i < FConhecimentos.Count(); ++i) {
        c.setCTeChave(FConhecimentos.Items(i).NumID());
        c.ExtrairEventos = AExtrairEventos;
        c.Executar();
    }
    return true;
}

bool TVORaCTe::EnviarEvento(qint64 idLote)
{
    const Operacao operacao(*this);
    TEventoCTe& lote = EventoCTe();
    const int n = static_cast<int>(lote.Evento.Count());
    if (n == 0) {
        GerarException(QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
        return false;
    }
    if (n > kMaximoEventos) {
        GerarException(QStringLiteral("ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: ")
                       + QString::number(n));
        return false;
    }
    TCTeEnvEvento& servico = WebServices().EnvEvento;
    servico.idLote = idLote;

    // This first pass completes all the events before any is sent. A key that matches no loaded
    // document, or a consultation that fails, therefore ends the call with nothing transmitted.
    for (int i = 0; i < n; ++i) {
        TInfEvento& e = lote.Evento[i].InfEvento;
        if (e.nSeqEvento == 0) e.nSeqEvento = 1;
        // The configured environment replaces whatever the caller put in the event.
        e.tpAmb = Configuracoes().WebServices().Ambiente;
        // With no document loaded there is nothing to complete from: the event keeps the CNPJ, key
        // and protocol the caller gave. The skip also protects the access to item 0 below.
        if (FConhecimentos.Count() == 0) continue;
        const QString chave = somenteDigitos(e.chCTe);
        Conhecimento* doc = nullptr;
        // An event without a key belongs to the first loaded document. One with a key must match a
        // loaded document, compared by digits alone, so a prefix or punctuation in the key does
        // not matter.
        if (chave.isEmpty()) {
            doc = &FConhecimentos.Items(0);
        } else {
            for (int j = 0; j < FConhecimentos.Count() && !doc; ++j)
                if (FConhecimentos.Items(j).NumID() == chave) doc = &FConhecimentos.Items(j);
            if (!doc) {
                GerarException(QStringLiteral("Não existe CTe com a chave [") + chave + QStringLiteral("] carregado"));
                return false;
            }
        }
        if (e.CNPJ.trimmed().isEmpty()) e.CNPJ = doc->CTe().Emit.CNPJ;
        if (chave.isEmpty()) e.chCTe = doc->NumID();
        // The protocol is looked for in three places, in order: the event, the loaded document,
        // and a consultation of the key. The key must already be filled in by the line above,
        // because the consultation uses it.
        if (e.tpEvento == TpcnTpEvento::teCancelamento && e.detEvento.nProt.trimmed().isEmpty()) {
            e.detEvento.nProt = doc->CTe().procCTe.nProt;
            if (e.detEvento.nProt.trimmed().isEmpty()) {
                TCTeConsulta& c = WebServices().Consulta;
                c.setCTeChave(e.chCTe);
                if (!c.Executar()) {
                    GerarException(c.Msg());
                    return false;
                }
                e.detEvento.nProt = c.Protocolo;
            }
        }
    }

    // The service takes one signed event per message: each event goes in its own, in order,
    // and the first one refused stops the batch with its reason (the ones before stay sent).
    for (int i = 0; i < n; ++i) {
        servico.IndiceEvento = i;
        // The loop has no exit of its own for a refusal, so it relies on Recusar raising.
        // Cancelamento catches that ERejeicaoDFe to choose the text shown.
        if (!servico.Executar()) WebServices().Recusar(servico.cStat, servico.Msg());
    }
    return true;
}

bool TVORaCTe::Cancelamento(const QString& AJustificativa, qint64 ALote)
{
    // EnviarEvento opens its own guard inside this one. The counting keeps an abandonment request
    // alive until the whole cancellation ends, not just the first document's event.
    const Operacao operacao(*this);
    if (FConhecimentos.Count() == 0) {
        GerarException(QStringLiteral("ERRO: Nenhum CT-e Informado!"));
        return false;
    }
    // Each document is consulted and cancelled before the next is touched. If the second of three
    // fails, the first stays cancelled and the third is not attempted.
    for (int i = 0; i < FConhecimentos.Count(); ++i) {
        Conhecimento& doc = FConhecimentos.Items(i);
        TCTeConsulta& c = WebServices().Consulta;
        c.setCTeChave(doc.NumID());
        if (!c.Executar()) throw VIROrEZoZevuverev(c.Msg());
        // The component's shared event batch is reused, so events the caller had placed there are
        // lost. Emptying it for each document also keeps the previous cancellation from being sent
        // again.
        EventoCTe().Evento.Clear();
        TInfEvento& e = EventoCTe().Evento.New().InfEvento;
        e.CNPJ = doc.CTe().Emit.CNPJ;
        bool ok = false;
        // The first two digits of the key are the state code: a key starting with 35 gives 35.
        // Text that is no number gives 0.
        const int orgao = c.CTeChave().left(2).toInt(&ok);
        e.setcOrgao(ok ? orgao : 0);
        e.dhEvento = QDateTime::currentDateTime();
        e.tpEvento = TpcnTpEvento::teCancelamento;
        e.chCTe = c.CTeChave();
        // Filling the protocol here spares EnviarEvento a second consultation; if it is blank,
        // EnviarEvento falls back to the document's own.
        e.detEvento.nProt = c.Protocolo;
        e.detEvento.xJust = AJustificativa;
        try {
            EnviarEvento(ALote);
        } catch (const ERejeicaoDFe& r) {
            // The reply's reason when it gave one; never an empty text in place of the failure.
            const QString motivo = WebServices().EnvEvento.EventoRetorno().xMotivo;
            if (motivo.trimmed().isEmpty()) throw;
            throw ERejeicaoDFe(r.cStat(), motivo, motivo);
        }
    }
    return true;
}

bool TVORaCTe::Inutilizar(const QString& ACNPJ, const QString& AJustificativa, int AAno, int ASerie, int ANumInicial,
                          int ANumFinal)
{
    WebServices().Inutiliza(ACNPJ, AJustificativa, AAno, Configuracoes().Geral().ModeloDFCodigo(), ASerie, ANumInicial,
                            ANumFinal);
    return true;
}

bool TVORaCTe::GravarStream(QIODevice& AStream)
{
    TEventoCTe& lote = EventoCTe();
    // The XML is generated only when there is none yet. Text generated earlier is written as it
    // stands, so a batch changed since then needs GerarXML first.
    if (lote.Gerador.ArquivoFormatoXML.isEmpty()) lote.GerarXML();
    // An open device cannot be opened again, so it is closed first. It is left open for writing
    // afterwards, and closing it is up to the caller.
    if (AStream.isOpen()) AStream.close();
    if (!AStream.open(QIODevice::WriteOnly | QIODevice::Truncate)) return true;
    AStream.write(lote.Gerador.ArquivoFormatoXML.toUtf8());
    return true;
}

void TVORaCTe::ImprimirEvento()
{
    if (!FDACTE) throw EVORaCTeException(QStringLiteral("Componente DACTE não associado."));
    FDACTE->ImprimirEVENTO(nullptr);
}

void TVORaCTe::ImprimirEventoPDF()
{
    if (!FDACTE) throw EVORaCTeException(QStringLiteral("Componente DACTE não associado."));
    FDACTE->ImprimirEVENTOPDF(nullptr);
}

void TVORaCTe::EnviarEmailEvento(const QString& sPara, const QString& sAssunto, const QStringList* sMensagem,
                                 const QStringList* sCC, const QStringList* Anexos, const QStringList* sReplyTo)
{
    // The PDF is added to a copy, so the caller's attachment list stays unchanged.
    QStringList anexos;
    if (Anexos) anexos = *Anexos;
    QByteArray dados;
    QBuffer buffer(&dados);
    GravarStream(buffer);
    // This call raises when no DACTE is linked, which is what allows FDACTE to be used without a
    // test on the next line. An event mail therefore needs a linked printer.
    ImprimirEventoPDF();
    if (!FDACTE->ArquivoPDF().isEmpty()) anexos << FDACTE->ArquivoPDF();
    // The attachment is named after the first event's Id digits, even when the batch holds several
    // events.
    const QString id = EventoCTe().Evento.Count() > 0 ? EventoCTe().Evento[0].InfEvento.Id : QString();
    EnviarEmail(sPara, sAssunto, sMensagem, sCC, &anexos, &dados,
                somenteDigitos(id) + QStringLiteral("-procEventoCTe.xml"), sReplyTo, nullptr);
}

// ---- Voiding (the container's part) ------------------------------------------------------------

void TWebServices::Inutiliza(const QString& ACNPJ, const QString& AJustificativa, int Ano, int Modelo, int Serie,
                             int NumeroInicial, int NumeroFinal)
{
    // Punctuation is removed before the check, so 12.345.678/0001-95 becomes 12345678000195. An
    // invalid number is refused before any field of Inutilizacao is changed.
    const QString cnpj = somenteDigitos(ACNPJ);
    if (!auxiliar::ValidarCNPJ(cnpj)) throw EVORaCTeException(QStringLiteral("CNPJ: ") + cnpj + QStringLiteral(", inválido."));
    Inutilizacao.CNPJ = cnpj;
    Inutilizacao.Modelo = Modelo;
    Inutilizacao.Serie = Serie;
    Inutilizacao.Ano = Ano;
    Inutilizacao.NumeroInicial = NumeroInicial;
    Inutilizacao.NumeroFinal = NumeroFinal;
    Inutilizacao.setJustificativa(AJustificativa);
    if (!Inutilizacao.Executar()) Recusar(Inutilizacao.cStat, Inutilizacao.Msg());
}

} // namespace quorel::cte
