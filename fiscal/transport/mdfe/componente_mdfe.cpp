/*
 * Drives the MDF-e exchanges from the manifests and the event batch the component owns. A sending
 * clears the previous answers, checks the count, signs, validates, transmits and then prints;
 * queries and events fill a service object, execute it and turn a failed result into an exception
 * through Recusar. The service objects are reused, so each is cleared before it is filled and
 * afterwards holds just its latest answer. Cancellation chains the two, a consultation supplying
 * the protocol for an event sent through EnviarEvento. The rest resolves service addresses,
 * QR-code text and schema files.
 */
#include "fiscal/transport/mdfe/componente_mdfe.h"

#include "fiscal/core/tables/estados.h"
#include "fiscal/core/xml/validadorutil.h"
#include "fiscal/transport/mdfe/damdfe.h"
#include "fiscal/transport/mdfe/excecao.h"
#include "fiscal/transport/mdfe/webservices_mdfe.h"

#include <QBuffer>

namespace quorel::mdfe {

// Inicializar runs in this body and not in the base constructor, where a virtual call such as
// CreateConfiguracoes would not reach this class's override. The services are built after it
// because they take the component itself, and FEnvEvento also takes the event batch, which must
// therefore exist first.
TVORaMDFe::TVORaMDFe()
    : RAVOrIVi(Adiar {})
    , FManifestos(*this)
    , FEventoMDFe(std::make_unique<TEventoMDFe>())
{
    Inicializar();
    FConsMDFeNaoEnc = std::make_unique<TMDFeConsultaMDFeNaoEnc>(*this);
    FEnvEvento = std::make_unique<TMDFeEnvEvento>(*this, *FEventoMDFe);
    FWebServices = std::make_unique<TWebServices>(*this);
}

// The order matters: FEnvEvento was given a reference to the event batch and goes before it. The
// printer is unlinked last, so that it does not keep a pointer to a destroyed component.
TVORaMDFe::~TVORaMDFe()
{
    FWebServices.reset();
    FManifestos.Clear();
    FEnvEvento.reset();
    FEventoMDFe.reset();
    FConsMDFeNaoEnc.reset();
    SetDAMDFE(nullptr);
}

std::unique_ptr<TConfiguracoes> TVORaMDFe::CreateConfiguracoes()
{
    // Must stay a TConfiguracoesMDFe: Configuracoes() in the header casts to that type with no
    // check.
    return std::make_unique<TConfiguracoesMDFe>(this);
}

void TVORaMDFe::SetStatus(TStatusVORaMDFe stNewStatus)
{
    if (stNewStatus == FStatus)
        return;
    // Stored before the handler runs, so a handler that reads Status() sees the new value.
    FStatus = stNewStatus;
    if (OnStatusChange)
        OnStatusChange(*this);
}

void TVORaMDFe::SetDAMDFE(TVORaMDFeDAMDFeClass* Value)
{
    if (Value == FDAMDFE)
        return;
    // The new pointer is stored before either printer is called, so a call back into this method
    // with the same value returns at once instead of going round. The old printer is unlinked only
    // if it still points here; one already linked to another component keeps that link.
    TVORaMDFeDAMDFeClass* antigo = FDAMDFE;
    FDAMDFE = Value;
    if (antigo && antigo->VORaMDFe() == this)
        antigo->Desligar();
    if (Value)
        Value->SetVORaMDFe(this);
}

void TVORaMDFe::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList* sMensagem,
                            const QStringList* sCC, const QStringList* Anexos, const QByteArray* StreamMDFe,
                            const QString& NomeArq, const QStringList* sReplyTo, const QStringList* sBCC)
{
    SetStatus(TStatusVORaMDFe::stMDFeEmail);
    try {
        RAVOrIVi::EnviarEmail(sPara, sAssunto, sMensagem, sCC, Anexos, StreamMDFe, NomeArq, sReplyTo, sBCC);
    } catch (...) {
        SetStatus(TStatusVORaMDFe::stMDFeIdle);
        throw;
    }
    SetStatus(TStatusVORaMDFe::stMDFeIdle);
}

// An answer the service does not accept: never taken as a success, whatever a log handler marks;
// a stopped service or excessive use is a service failure, anything else the authority's refusal.
void TVORaMDFe::Recusar(int cStat, const QString& xMotivo, const QString& msg)
{
    bool tratado = false;
    FazerLog(QStringLiteral("ERRO: ") + msg, tratado);
    // The service failures are sorted out first; whatever FalhaDoRetorno does not classify becomes
    // an ERejeicaoDFe, the type Cancelamento catches to put the event's own reason in the message.
    if (const auto tipo = FalhaDoRetorno(cStat)) throw EFalhaServicoDFe(*tipo, TextoRetorno(cStat, msg), cStat);
    throw ERejeicaoDFe(cStat, xMotivo, msg);
}

bool TVORaMDFe::ConsultarMDFeNaoEnc(const QString& ACNPJCPF)
{
    TMDFeConsultaMDFeNaoEnc& s = *FConsMDFeNaoEnc;
    // The one object serves each query, so the last answer is cleared before the new CNPJ or CPF
    // is set. The result stays in it for ConsMDFeNaoEnc() after the return; a failure leaves by
    // exception, so the return value is true or nothing.
    s.Clear();
    s.CNPJCPF = ACNPJCPF;
    if (!s.Executar()) Recusar(s.cStat, s.xMotivo, s.Msg);
    return true;
}

namespace {
// Logged, and raised whatever the log handler marks: what was refused here was not sent.
[[noreturn]] void falhar(TVORaMDFe& c, const QString& mensagem)
{
    bool tratado = false;
    c.FazerLog(QStringLiteral("ERRO: ") + mensagem, tratado);
    throw EVORaMDFeException(mensagem);
}
} // namespace

bool TVORaMDFe::Enviar(qint64 ALote, bool Imprimir, bool ASincrono)
{
    return Enviar(QString::number(ALote), Imprimir, ASincrono);
}

bool TVORaMDFe::Enviar(const QString& ALote, bool Imprimir, bool ASincrono)
{
    // Released on return and on exception alike, so an abandonment asked during this sending does
    // not carry over to the next operation once the outermost one ends.
    const Operacao operacao(*this);
    // Cleared ahead of the checks, so that a call refused below does not leave an earlier
    // sending's answer to be read as its own.
    FWebServices->Enviar.Clear();
    FWebServices->Retorno.Clear();
    const int n = FManifestos.Count();
    if (n == 0) falhar(*this, QStringLiteral("ERRO: Nenhum MDF-e adicionado ao Lote"));
    // One manifest per sending, batch or not: refused before anything is signed.
    if (n > 1)
        falhar(*this, QStringLiteral("ERRO: Conjunto de MDF-e transmitidos (máximo de 1 MDF-e) excedido. Quantidade atual: ") + QString::number(n));
    // Signed first, so that validation sees the document with its signature, as it will be
    // transmitted.
    FManifestos.Assinar();
    FManifestos.Validar();
    const bool resultado = FWebServices->Envia(ALote, ASincrono);
    // Printing waits for the answer, which decides Confirmado(). A manifest that was not confirmed
    // is skipped, and the result returned is the sending's, whatever was printed.
    if (FDAMDFE && Imprimir)
        for (int i = 0; i < FManifestos.Count(); ++i)
            if (FManifestos[i].Confirmado()) FManifestos[i].Imprimir();
    return resultado;
}

bool TVORaMDFe::Consultar(const QString& AChave, bool AExtrairEventos)
{
    const Operacao operacao(*this);
    if (FManifestos.Count() == 0 && AChave.trimmed().isEmpty())
        falhar(*this, QStringLiteral("ERRO: Nenhum MDF-e ou Chave Informada!"));
    TMDFeConsulta& c = FWebServices->Consulta;
    QStringList chaves;
    if (!AChave.trimmed().isEmpty()) {
        // A given key replaces the loaded manifests: the caller finds the list empty afterwards,
        // even if the query fails.
        FManifestos.Clear();
        chaves << AChave;
    } else {
        for (int i = 0; i < FManifestos.Count(); ++i)
            chaves << FManifestos[i].NumID();
    }
    // One exchange per key, the first refusal ending the loop with the later keys unasked. With
    // three manifests loaded, WebServices().Consulta ends up holding the third one's answer.
    for (const QString& chave : std::as_const(chaves)) {
        c.Clear();
        c.setMDFeChave(chave);
        c.ExtrairEventos = AExtrairEventos;
        if (!c.Executar()) Recusar(c.cStat, c.XMotivo, c.Msg());
    }
    return true;
}

bool TVORaMDFe::EnviarEvento(qint64 idLote)
{
    TListaDona<TInfEventoCollectionItem>& eventos = FEventoMDFe->Evento;
    if (eventos.Count() == 0)
        falhar(*this, QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
    if (eventos.Count() > 1)
        falhar(*this, QStringLiteral("ERRO: Conjunto de Eventos transmitidos (máximo de 1) excedido. Quantidade atual: ") + QString::number(eventos.Count()));
    // A reference into the batch: the author and protocol filled in below go into the very event
    // that FEnvEvento sends. With no manifest loaded nothing is filled, and the event goes as the
    // caller wrote it.
    TInfEvento& e = eventos[0].InfEvento;
    if (FManifestos.Count() > 0) {
        Manifesto* m = nullptr;
        // The event's key is reduced to its digits before the comparison, so a prefix or
        // separators in it do not prevent the match.
        for (int i = 0; i < FManifestos.Count() && !m; ++i)
            if (FManifestos[i].NumID() == fiscal::detail::apenasDigitos(e.chMDFe)) m = &FManifestos[i];
        if (!m)
            falhar(*this, QStringLiteral("Não existe MDFe com a chave [") + e.chMDFe + QStringLiteral("] carregado"));
        // Only blanks are filled; an author or protocol set by the caller is kept.
        if (e.CNPJCPF.trimmed().isEmpty()) e.CNPJCPF = m->MDFe().Emit.CNPJCPF;
        if (e.tpEvento == TpcnTpEvento::teCancelamento && e.detEvento.nProt.trimmed().isEmpty())
            e.detEvento.nProt = m->MDFe().procMDFe.nProt;
        // No authorisation at hand: the authority's record of the manifest gives it.
        if (e.tpEvento == TpcnTpEvento::teCancelamento && e.detEvento.nProt.trimmed().isEmpty()) {
            // This uses the shared query service, so an earlier answer in WebServices().Consulta
            // is replaced by this one.
            TMDFeConsulta& c = FWebServices->Consulta;
            c.Clear();
            c.setMDFeChave(e.chMDFe);
            if (!c.Executar()) Recusar(c.cStat, c.XMotivo, c.Msg());
            e.detEvento.nProt = c.Protocolo;
        }
    }
    TMDFeEnvEvento& s = *FEnvEvento;
    s.Clear();
    s.idLote = idLote;
    if (!s.Executar()) Recusar(s.cStat, s.xMotivo, s.Msg());
    return true;
}

bool TVORaMDFe::Cancelamento(const QString& AJustificativa, qint64 ALote)
{
    const Operacao operacao(*this);
    if (FManifestos.Count() == 0) falhar(*this, QStringLiteral("ERRO: Nenhum MDF-e Informado!"));
    // The manifests are cancelled one by one, with no undoing: if the second of three fails, the
    // first is already cancelled and the third has not been tried.
    for (int i = 0; i < FManifestos.Count(); ++i) {
        Manifesto& doc = FManifestos[i];
        TMDFeConsulta& c = FWebServices->Consulta;
        c.Clear();
        c.setMDFeChave(doc.NumID());
        if (!c.Executar()) throw VIROrEZoZevuverev(c.Msg());
        // Emptied on each turn because EnviarEvento refuses a batch of more than one; without this
        // the second manifest would fail with a count of 2.
        FEventoMDFe->Evento.Clear();
        TInfEvento& e = FEventoMDFe->Evento.New().InfEvento;
        e.CNPJCPF = doc.MDFe().Emit.CNPJCPF;
        bool ok = false;
        // The issuing body is the state code that opens the key: a key starting with 35 gives 35.
        // Text that is not a number gives 0.
        const int orgao = c.MDFeChave().left(2).toInt(&ok);
        e.setcOrgao(ok ? orgao : 0);
        e.tpAmb = Configuracoes().WebServices().Ambiente;
        e.dhEvento = QDateTime::currentDateTime();
        e.tpEvento = TpcnTpEvento::teCancelamento;
        e.nSeqEvento = 1;
        e.chMDFe = c.MDFeChave();
        // The protocol comes from the consultation just made; were it blank, EnviarEvento would
        // try the loaded manifest's and then consult again.
        e.detEvento.nProt = c.Protocolo;
        e.detEvento.xJust = AJustificativa;
        try {
            EnviarEvento(ALote);
        } catch (const ERejeicaoDFe& r) {
            // The reply's reason when it gave one; never an empty text in place of the failure.
            const TRetEventoMDFe& ret = *FEnvEvento->EventoRetorno;
            // The event's own reason comes first, then the batch's. If both are blank the original
            // exception goes on unchanged; otherwise the new one keeps its cStat and replaces the
            // text.
            QString motivo = ret.retEvento.Count() > 0 ? ret.retEvento[0].RetInfEvento.xMotivo : ret.xMotivo;
            if (motivo.trimmed().isEmpty()) motivo = ret.xMotivo;
            if (motivo.trimmed().isEmpty()) throw;
            throw ERejeicaoDFe(r.cStat(), motivo, motivo);
        }
    }
    return true;
}

bool TVORaMDFe::GravarStream(QIODevice& AStream)
{
    TEventoMDFe& lote = *FEventoMDFe;
    // Text already generated is reused, so a change made to the events after that does not show
    // until the text is emptied or generated again.
    if (lote.Gerador.ArquivoFormatoXML.isEmpty()) lote.GerarXML();
    // A device that arrives open is closed and reopened, since it is the opening with Truncate
    // that discards its old content. It is left open on return.
    if (AStream.isOpen()) AStream.close();
    if (!AStream.open(QIODevice::WriteOnly | QIODevice::Truncate)) return true;
    AStream.write(lote.Gerador.ArquivoFormatoXML.toUtf8());
    return true;
}

void TVORaMDFe::ImprimirEvento()
{
    if (!FDAMDFE) throw EVORaMDFeException(QStringLiteral("Componente DAMDFE não associado."));
    FDAMDFE->ImprimirEVENTO(nullptr);
}

void TVORaMDFe::ImprimirEventoPDF()
{
    // Checked before use because the printer is optional and not owned. The null argument names no
    // particular event batch, leaving the choice to the printer.
    if (!FDAMDFE) throw EVORaMDFeException(QStringLiteral("Componente DAMDFE não associado."));
    FDAMDFE->ImprimirEVENTOPDF(nullptr);
}

void TVORaMDFe::EnviarEmailEvento(const QString& sPara, const QString& sAssunto, const QStringList* sMensagem,
                                  const QStringList* sCC, const QStringList* Anexos, const QStringList* sReplyTo)
{
    // Works on a copy, so the PDF added below does not end up in the caller's own attachment list.
    QStringList anexos;
    if (Anexos) anexos = *Anexos;
    QByteArray dados;
    QBuffer buffer(&dados);
    GravarStream(buffer);
    // Raises when no printer is linked, so FDAMDFE is not null on the next line; in that case no
    // mail is sent.
    ImprimirEventoPDF();
    if (!FDAMDFE->ArquivoPDF().isEmpty()) anexos << FDAMDFE->ArquivoPDF();
    const QString id = FEventoMDFe->Evento.Count() > 0 ? FEventoMDFe->Evento[0].InfEvento.Id : QString();
    EnviarEmail(sPara, sAssunto, sMensagem, sCC, &anexos, &dados,
                fiscal::detail::apenasDigitos(id) + QStringLiteral("-procEventoMDFe.xml"), sReplyTo, nullptr);
}

// ---- Service table -----------------------------------------------------------------------------

void TVORaMDFe::LerServicoDeParams(TLayOutMDFe LayOutServico, double& Versao, QString& URL)
{
    const TConfiguracoesMDFe& c = Configuracoes();
    // Versao goes in as well as out: it starts at the configured layout version, which the table
    // lookup receives and may change. URL is emptied first, so a lookup that finds nothing does
    // not leave the caller's old address.
    Versao = VersaoMDFeToDbl(c.Geral().VersaoDF);
    URL.clear();
    RAVOrIVi::LerServicoDeParams(GetNomeModeloDFe(), c.WebServices().UF(), c.WebServices().Ambiente,
                                 LayOutToServico(LayOutServico), Versao, URL);
}

QString TVORaMDFe::LerVersaoDeParams(TLayOutMDFe LayOutServico)
{
    const TConfiguracoesMDFe& c = Configuracoes();
    const double v = RAVOrIVi::LerVersaoDeParams(GetNomeModeloDFe(), c.WebServices().UF(), c.WebServices().Ambiente,
                                                 LayOutToServico(LayOutServico), VersaoMDFeToDbl(c.Geral().VersaoDF));
    // Two decimals with a point, whatever the value: 3 becomes "3.00".
    return QString::number(v, 'f', 2);
}

QString TVORaMDFe::GetURLConsulta(int CUF, TpcnTipoAmbiente TipoAmbiente, double)
{
    // The version parameter is ignored and the lookup is made with 0.
    return LerURLDeParams(QStringLiteral("MDFe"), CUFtoUF(CUF), TipoAmbiente, QStringLiteral("URL-ConsultaMDFe"), 0);
}

QString TVORaMDFe::GetURLQRCode(int CUF, TpcnTipoAmbiente TipoAmbiente, TpcnTipoEmissao TipoEmissao,
                                const QString& AChaveMDFe, double)
{
    QString url = LerURLDeParams(QStringLiteral("MDFe"), CUFtoUF(CUF), TipoAmbiente, QStringLiteral("URL-QRCode"), 0);
    // The parameters are appended directly, so an address without a query part gets its question
    // mark here. One that already has it must end where a parameter can start.
    if (!url.contains(u'?'))
        url += u'?';
    const QString digitos = fiscal::detail::apenasDigitos(AChaveMDFe);
    url += QStringLiteral("chMDFe=") + digitos + QStringLiteral("&tpAmb=") + TpAmbToStr(TipoAmbiente);
    if (TipoEmissao == TpcnTipoEmissao::teContingencia) {
        // The signature needs the private key, so the certificate is loaded here, and only in
        // contingency; in normal emission the text is built without one. What is signed is the
        // key's digits alone, not the address.
        SSL().CarregarCertificadoSeNecessario();
        url += QStringLiteral("&sign=")
            + QString::fromLatin1(SSL().CalcHash(digitos.toLatin1(), dgstSHA1, outBase64, true));
    }
    return url;
}

// ---- Schemas -----------------------------------------------------------------------------------

QString TVORaMDFe::NomeServicoToNomeSchema(const QString& NomeServico)
{
    bool ok = false;
    const TLayOutMDFe layout = ServicoToLayOut(ok, NomeServico);
    // An unknown service gives an empty name, which GerarNomeArqSchema passes on as an empty path.
    return ok ? SchemaMDFeToStr(LayOutToSchema(layout)) : QString();
}

TSchemaMDFe TVORaMDFe::IdentificaSchema(const QString& AXML)
{
    // The manifest is looked for first, and text with neither element is also taken as a manifest.
    if (AXML.contains(u"<infMDFe"))
        return TSchemaMDFe::schMDFe;
    if (!AXML.contains(u"<infEvento"))
        return TSchemaMDFe::schMDFe;
    const qsizetype i = AXML.indexOf(u"<tpEvento>");
    const qsizetype f = AXML.indexOf(u"</tpEvento>");
    bool ok = false;
    // The 10 is the length of the opening tag: with it at 200 and the closing one at 216, the six
    // characters from 210 are read. A missing or reversed pair gives teNaoMapeado, which falls
    // into the default below.
    const TpcnTpEvento tipo = i >= 0 && f > i ? StrToTpEventoMDFe(ok, AXML.mid(i + 10, f - i - 10).trimmed()) : TpcnTpEvento::teNaoMapeado;
    switch (tipo) {
    case TpcnTpEvento::teCancelamento: return TSchemaMDFe::schevCancMDFe;
    case TpcnTpEvento::teEncerramento: return TSchemaMDFe::schevEncMDFe;
    default: return TSchemaMDFe::schevIncCondutorMDFe;
    }
}

namespace {

// One table read in both directions: ElementoModal goes from schema to element,
// IdentificaSchemaModal from element to schema, so a new modal needs a single new row.
struct Modal {
    const char16_t* elemento;
    TSchemaMDFe schema;
};
// In the order they are tested.
constexpr Modal kModais[] = {
    {u"rodo", TSchemaMDFe::schmdfeModalRodoviario},
    {u"aereo", TSchemaMDFe::schmdfeModalAereo},
    {u"aquav", TSchemaMDFe::schmdfeModalAquaviario},
    {u"ferrov", TSchemaMDFe::schmdfeModalFerroviario},
};

} // namespace

QString ElementoModal(TSchemaMDFe ASchema)
{
    for (const Modal& m : kModais)
        if (m.schema == ASchema)
            return QString::fromUtf16(m.elemento);
    return {};
}

TSchemaMDFe TVORaMDFe::IdentificaSchemaModal(const QString& AXML)
{
    // Searched without the closing bracket because the element may carry attributes; the 9 skips
    // just those characters. If either end is missing the slice is empty, no modal matches and the
    // result is schErro.
    const qsizetype i = AXML.indexOf(u"<infModal");
    const qsizetype f = i < 0 ? -1 : AXML.indexOf(u"</infModal>", i);
    const QString modal = f < 0 ? QString() : AXML.mid(i + 9, f - i - 9).trimmed();
    // The whole tag is compared, brackets included, so a longer element name that merely starts
    // with "rodo" does not match.
    for (const Modal& m : kModais)
        if (modal.contains(u'<' + QString::fromUtf16(m.elemento) + u'>'))
            return m.schema;
    return TSchemaMDFe::schErro;
}

QString TVORaMDFe::GerarNomeArqSchema(TLayOutMDFe ALayOut, double VersaoServico)
{
    const QString nome = NomeServicoToNomeSchema(LayOutToServico(ALayOut));
    if (nome.isEmpty())
        return {};
    double versao = VersaoServico;
    return AchaArquivoSchema(nome, versao);
}

QString TVORaMDFe::GerarNomeArqSchemaModal(const QString& AXML, double VersaoServico)
{
    // Modal and event schemas share one naming pattern, so the modal's file name is built by the
    // event method.
    return GerarNomeArqSchemaEvento(IdentificaSchemaModal(AXML), VersaoServico);
}

QString TVORaMDFe::GerarNomeArqSchemaEvento(TSchemaMDFe ASchemaEventoMDFe, double VersaoServico)
{
    // Without a version there is no file name to build. Otherwise the path is folder, schema name
    // and version with two decimals: 3 ends in "_v3.00.xsd". Whether the file exists is not
    // checked here.
    if (VersaoServico == 0)
        return {};
    QString pasta = Configuracoes().Arquivos().PathSchemas();
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    return pasta + SchemaMDFeToStr(ASchemaEventoMDFe) + QStringLiteral("_v") + QString::number(VersaoServico, 'f', 2)
        + QStringLiteral(".xsd");
}

} // namespace quorel::mdfe
