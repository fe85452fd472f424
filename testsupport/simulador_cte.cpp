/*
 * Plays the tax authority's CT-e web services over HTTPS, so that client code can be tested
 * against realistic answers. A request reaches atender, which cuts the service name and message
 * out of the SOAP text, applies a queued fault if one matches, judges schema and signature, and
 * then builds the answer that envelope wraps. State under m_trava links the services: an
 * authorised key can be consulted or cancelled later, and a batch must be received before its
 * receipt can be queried. The test thread queues faults and rejections and reads the recorded
 * exchanges while requests run on the server's threads. Complaints about requests, and about the
 * simulator's own 4.00 answers, gather in m_erros.
 */
#include "testsupport/simulador_cte.h"

#include "testsupport/descompactar.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

namespace quorel::teste {

namespace {

// Also the base of the SOAP namespaces: "/wsdl/" and the service name are appended to it, and
// atender reads the service name back from there.
const QString kNs = QStringLiteral("http://www.portalfiscal.inf.br/cte");
const QString kVerAplic = QStringLiteral("SIMCTE-1.0");

// Text between the first 'abre' and the first 'fecha' after it. With "<a>12</a>", "<a>" and
// "</a>", i is 0 and f is 5, so mid(3, 2) gives "12". A missing mark and an empty element both
// give an empty string, so callers can't tell them apart.
QString entre(const QString& t, const QString& abre, const QString& fecha)
{
    const qsizetype i = t.indexOf(abre);
    if (i < 0) return {};
    // The search starts after 'abre' because that mark may itself contain 'fecha': the one for the
    // service name holds a quote and is closed by a quote.
    const qsizetype f = t.indexOf(fecha, i + abre.size());
    return f < 0 ? QString() : t.mid(i + abre.size(), f - i - abre.size());
}

// The whole first element of that name (any attributes).
QString elemento(const QString& t, const QString& nome, qsizetype de = 0)
{
    // The character after the name must be a space or '>', so looking for CTe does not stop at
    // CTeOS. A self-closed element is not matched either.
    const QRegularExpression re(u'<' + nome + QStringLiteral("[\\s>]"));
    const QRegularExpressionMatch m = re.match(t, de);
    if (!m.hasMatch()) return {};
    const QString fecha = QStringLiteral("</") + nome + u'>';
    // Ends at the first closing tag of that name, so the element must not contain another of the
    // same name.
    const qsizetype f = t.indexOf(fecha, m.capturedStart());
    return f < 0 ? QString() : t.mid(m.capturedStart(), f + fecha.size() - m.capturedStart());
}

// Matches the tag only when it has no attributes, and takes its first occurrence anywhere in the
// text. Entities in the value are left as they are.
QString campo(const QString& t, const QString& nome)
{
    return entre(t, u'<' + nome + u'>', QStringLiteral("</") + nome + u'>');
}

// The UTC clock is moved back three hours and the matching offset is written as plain text, so the
// machine's time zone plays no part: 12:00:00 UTC becomes 09:00:00-03:00.
QString agora()
{
    const QDateTime utc = QDateTime::currentDateTimeUtc().addSecs(-3 * 3600);
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("-03:00");
}

// The result element does not follow from the service name by one rule (some end in CTResult, one
// in LoteResult), hence the table. An unlisted service gets cteResult.
QString resultado(const QString& servico)
{
    static const QMap<QString, QString> nomes {
        {QStringLiteral("CteRecepcaoSinc"), QStringLiteral("cteRecepcaoSincResult")},
        {QStringLiteral("CteRecepcao"), QStringLiteral("cteRecepcaoLoteResult")},
        {QStringLiteral("CteRecepcaoOS"), QStringLiteral("cteRecepcaoOSResult")},
        {QStringLiteral("CTeRecepcaoGTVe"), QStringLiteral("CTeRecepcaoGTVeResult")},
        {QStringLiteral("CteRetRecepcao"), QStringLiteral("cteRetRecepcaoResult")},
        {QStringLiteral("CteConsulta"), QStringLiteral("cteConsultaCTResult")},
        {QStringLiteral("CteInutilizacao"), QStringLiteral("cteInutilizacaoCTResult")},
        {QStringLiteral("CteRecepcaoEvento"), QStringLiteral("cteRecepcaoEventoResult")},
        {QStringLiteral("CteStatusServico"), QStringLiteral("cteStatusServicoCTResult")},
    };
    return nomes.value(servico, QStringLiteral("cteResult"));
}

// 'corpo' goes in unescaped, so it must already be valid element content. Status 200 and the SOAP
// content type come from the defaults of RespostaTeste.
RespostaTeste envelope(const QString& servico, const QString& corpo)
{
    RespostaTeste r;
    const QString el = resultado(servico);
    r.corpo = (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
                              "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body><")
               + el + QStringLiteral(" xmlns=\"") + kNs + QStringLiteral("/wsdl/") + servico + QStringLiteral("\">") + corpo
               + QStringLiteral("</") + el + QStringLiteral("></soap12:Body></soap12:Envelope>"))
                  .toUtf8();
    return r;
}

// An empty nProt stands for a document that was not authorised: the Id then carries fifteen zeros
// and the nProt element is left out. An empty digVal drops its element too. 'motivo' is not
// escaped, so it must not contain markup characters.
QString infProt(const QString& chave, const QString& nProt, const QString& digVal, int cStat, const QString& motivo)
{
    return QStringLiteral("<infProt Id=\"CTe") + (nProt.isEmpty() ? QStringLiteral("000000000000000") : nProt)
        + QStringLiteral("\"><tpAmb>2</tpAmb><verAplic>") + kVerAplic + QStringLiteral("</verAplic><chCTe>") + chave
        + QStringLiteral("</chCTe><dhRecbto>") + agora() + QStringLiteral("</dhRecbto>")
        + (nProt.isEmpty() ? QString() : QStringLiteral("<nProt>") + nProt + QStringLiteral("</nProt>"))
        + (digVal.isEmpty() ? QString() : QStringLiteral("<digVal>") + digVal + QStringLiteral("</digVal>"))
        + QStringLiteral("<cStat>") + QString::number(cStat) + QStringLiteral("</cStat><xMotivo>") + motivo
        + QStringLiteral("</xMotivo></infProt>");
}

} // namespace

SimuladorCTe::SimuladorCTe(const PkiTeste& pki, QString esquemas)
    : m_esquemas(std::move(esquemas))
    , m_servidor(pki, false)
{
    // libxml2 wants its global set-up done before several threads use it, and validation runs on
    // the connection threads, so this comes before the handler is installed.
    xmlInitParser();
    // The handler keeps 'this', so the simulator must stay at the same address while the handler
    // is installed.
    m_servidor.responderCom([this](const RequisicaoRecebida& req) { return atender(req); });
}

SimuladorCTe::~SimuladorCTe()
{
    // Withdraws the handler that points at this object before the members it uses are destroyed. A
    // request that arrives later gets the server's canned reply.
    m_servidor.responderCom({});
}

QString SimuladorCTe::base() const
{
    return QStringLiteral("https://127.0.0.1:") + QString::number(m_servidor.porta());
}

// Faults queue up and the first one that matches a request is used. An empty 'servico' matches any
// service, 'vezes' is the number of requests it will hit, and 'atrasoMs' matters only for
// Falha::Atraso.
void SimuladorCTe::injetar(Falha falha, const QString& servico, int vezes, int atrasoMs)
{
    std::lock_guard g(m_trava);
    m_falhas << FalhaPendente {falha, servico, vezes, atrasoMs};
}

// Holds one pending rejection per service, so a second call before it is used replaces the first.
// The key may also be "protocolo:" plus an access key, which rejects that single document when its
// batch's receipt is queried.
void SimuladorCTe::rejeitar(const QString& servico, int cStat, const QString& xMotivo)
{
    std::lock_guard g(m_trava);
    m_rejeicoes[servico] = {cStat, xMotivo};
}

// Sets the count rather than adding to it: the next 'vezes' well-formed receipt queries that carry
// no other rejection are answered 105.
void SimuladorCTe::emProcessamento(int vezes)
{
    std::lock_guard g(m_trava);
    m_processando = vezes;
}

QList<SimuladorCTe::Troca> SimuladorCTe::trocas() const
{
    std::lock_guard g(m_trava);
    return m_trocas;
}

// Compares the exact service name. Requests answered with an injected fault are counted too, since
// they are recorded as well.
int SimuladorCTe::contar(const QString& servico) const
{
    std::lock_guard g(m_trava);
    int n = 0;
    for (const Troca& t : m_trocas)
        if (t.servico == servico) ++n;
    return n;
}

// Mixes two kinds of entry: faults found in requests start with the service name, and faults in
// the simulator's own answers start with "resposta".
QStringList SimuladorCTe::errosDeValidacao() const
{
    std::lock_guard g(m_trava);
    return m_erros;
}

// Maps access key to protocol number. A cancelled key stays here, so whether a document is still
// in force also depends on cancelados().
QMap<QString, QString> SimuladorCTe::autorizados() const
{
    std::lock_guard g(m_trava);
    return m_autorizados;
}

QStringList SimuladorCTe::cancelados() const
{
    std::lock_guard g(m_trava);
    return m_cancelados;
}

// Returns an empty string when the document is valid, otherwise the messages of libxml2 joined by
// spaces. The schema is read again on each call and no simulator state but m_esquemas is used, so
// callers need not hold m_trava.
QString SimuladorCTe::validar(const QString& xml, const QString& esquema) const
{
    // "a.xsd+b.xsd": both schemas at once (a wildcard of the first may demand an element the
    // second declares, as the consult answer's processed events do).
    QTemporaryDir dir;
    QString arquivo = QDir(m_esquemas).filePath(esquema);
    if (esquema.contains(u'+')) {
        QString inclusoes;
        // The includes can share one wrapper because the schemas have the same target namespace.
        // Their locations are resolved from the wrapper's temporary folder, so the combined form
        // needs m_esquemas to be an absolute path.
        for (const QString& parte : esquema.split(u'+'))
            inclusoes += QStringLiteral("<xs:include schemaLocation=\"") + QDir(m_esquemas).filePath(parte) + QStringLiteral("\"/>");
        arquivo = dir.filePath(QStringLiteral("juntos.xsd"));
        // Declared inside this block so that it is closed, and its content flushed, before libxml2
        // opens the same path below.
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly)) return QStringLiteral("não gravou o esquema");
        f.write((QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns=\"") + kNs
                 + QStringLiteral("\" targetNamespace=\"") + kNs + QStringLiteral("\" elementFormDefault=\"qualified\">")
                 + inclusoes + QStringLiteral("</xs:schema>"))
                    .toUtf8());
    }
    const QByteArray caminho = arquivo.toLocal8Bit();
    QString erros;
    xmlSchemaParserCtxtPtr pctx = xmlSchemaNewParserCtxt(caminho.constData());
    xmlSchemaPtr schema = pctx ? xmlSchemaParse(pctx) : nullptr;
    if (!schema) {
        if (pctx) xmlSchemaFreeParserCtxt(pctx);
        return QStringLiteral("esquema ilegível: ") + esquema;
    }
    const QByteArray dados = xml.toUtf8();
    // NONET keeps the parser off the network, and the other two flags keep its complaints off the
    // console; a parse failure shows only as a null document.
    xmlDocPtr doc = xmlReadMemory(dados.constData(), static_cast<int>(dados.size()), "msg.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        erros = QStringLiteral("não é XML bem formado");
    } else {
        xmlSchemaValidCtxtPtr vctx = xmlSchemaNewValidCtxt(schema);
        // The callback must be a plain function pointer, so the lambda captures nothing and
        // receives 'erros' through the context argument. It may run several times for one
        // document, hence the appending.
        xmlSchemaSetValidStructuredErrors(
            vctx,
            [](void* ctx, xmlError* e) {
            auto* s = static_cast<QString*>(ctx);
            *s += QString::fromUtf8(e->message).trimmed() + u' ';
            },
            &erros);
        // A non-zero result also covers internal failures that report no message. Callers read an
        // empty string as valid, so some text has to be returned here.
        if (xmlSchemaValidateDoc(vctx, doc) != 0 && erros.isEmpty()) erros = QStringLiteral("inválido");
        // The validation context refers to both the schema and the document, so it is released
        // before them.
        xmlSchemaFreeValidCtxt(vctx);
        xmlFreeDoc(doc);
    }
    xmlSchemaFree(schema);
    xmlSchemaFreeParserCtxt(pctx);
    return erros;
}

// Checks the answer without its SOAP envelope. A failure is only noted in m_erros and the client
// still gets the reply, so a test has to look at errosDeValidacao(). The 3.00 answers do not pass
// through here. Call it with m_trava released, because it takes the lock itself.
void SimuladorCTe::conferirResposta(const QString& corpo, const QString& esquema)
{
    // The stand-in's own answers are held to the schema too: a test must not pass on a reply the
    // authority could never send.
    const QString e = validar(corpo, esquema);
    if (e.isEmpty()) return;
    std::lock_guard g(m_trava);
    m_erros << QStringLiteral("resposta ") + esquema + QStringLiteral(": ") + e;
}

// Hands the text to the xmlsec1 tool and returns an empty string when the signature holds,
// otherwise the tool's output. 'elementoId' names the element whose Id attribute is to be treated
// as an XML ID; without that the signature's "#..." reference could not be resolved. --insecure
// leaves out the certificate checks, so certificates of a test authority are accepted.
QString SimuladorCTe::verificarAssinatura(const QString& xml, const QString& elementoId) const
{
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("assinado.xml"));
    QFile f(arq);
    if (!f.open(QIODevice::WriteOnly)) return QStringLiteral("não gravou");
    f.write(xml.toUtf8());
    // Closed explicitly because another process reads the file next; buffered bytes would
    // otherwise be missing from it.
    f.close();
    QProcess p;
    // The diagnostics go to standard error, and merging the channels lets readAll return them as
    // the reason.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("xmlsec1"),
            {QStringLiteral("--verify"), QStringLiteral("--insecure"), QStringLiteral("--id-attr:Id"), elementoId, arq});
    // Waits up to 60 seconds. waitForFinished is also false when the program could not be started,
    // so a machine without xmlsec1 ends up here as well.
    if (!p.waitForFinished(60000)) return QStringLiteral("xmlsec1 não terminou");
    // Both conditions are needed: the exit code means nothing after a crash.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QString()
                                                                       : QString::fromUtf8(p.readAll()).trimmed();
}

// Runs on the connection's thread, so several calls may overlap. m_trava is therefore taken in
// short stretches around shared state and not held while schemas or signatures are checked, which
// is slow work.
RespostaTeste SimuladorCTe::atender(const RequisicaoRecebida& req)
{
    const QString env = QString::fromUtf8(req.corpo);
    // The service is taken from the namespace, not from the URL: a namespace ending in
    // "/wsdl/CteConsulta" gives "CteConsulta". The element must have no prefix, and xmlns must be
    // its first attribute.
    const QString servico = entre(env, QStringLiteral("<cteDadosMsg xmlns=\"") + kNs + QStringLiteral("/wsdl/"),
                                  QStringLiteral("\""));
    QString dados = entre(env, QStringLiteral("\">"), QStringLiteral("</cteDadosMsg>"));
    // Cuts by position, from the end of the opening tag to the last closing tag, so quotes and '>'
    // inside the message do no harm: <cteDadosMsg xmlns="X"><a/></cteDadosMsg> leaves <a/>.
    dados = env.mid(env.indexOf(QStringLiteral("<cteDadosMsg")));
    dados = dados.mid(dados.indexOf(u'>') + 1);
    dados = dados.left(dados.lastIndexOf(QStringLiteral("</cteDadosMsg>")));

    Troca troca;
    troca.servico = servico;
    troca.envelope = env;
    const QByteArray ct = req.cabecalho("Content-Type");
    // SOAP 1.1 sends the action in its own header and SOAP 1.2 as a parameter of the content type;
    // the header wins when both are there. The 7 is the length of "action=", so a type ending in
    // action="X" gives "X" with its quotes, which the next statement removes.
    troca.soapAction = req.temCabecalho("SOAPAction") ? QString::fromUtf8(req.cabecalho("SOAPAction"))
        : ct.contains("action=")                      ? QString::fromUtf8(ct.mid(ct.indexOf("action=") + 7))
                                                      : QString();
    troca.soapAction.remove(u'"');

    // Faults first: they decide what the client sees, whatever it sent.
    std::optional<FalhaPendente> falha;
    std::optional<QPair<int, QString>> rejeicao;
    {
        std::lock_guard g(m_trava);
        // Iterates by reference because the count has to go down in the queue itself. A fault
        // queued for 2 requests goes 2, 1, 0; after that the entry stays in the list but is passed
        // over.
        for (FalhaPendente& f : m_falhas) {
            if (f.vezes <= 0 || (!f.servico.isEmpty() && f.servico != servico)) continue;
            --f.vezes;
            falha = f;
            break;
        }
        // take() makes a rejection serve one request. It is left pending when a fault was chosen,
        // and so applies to the next request for that service.
        if (!falha && m_rejeicoes.contains(servico)) rejeicao = m_rejeicoes.take(servico);
    }
    // Holds 'troca' by reference, so fields filled in after this point are recorded too. It locks
    // m_trava itself and must be called outside the blocks that hold it; the same goes for 'erro'
    // below.
    const auto registrar = [this, &troca](int cStat) {
        troca.cStat = cStat;
        std::lock_guard g(m_trava);
        m_trocas << troca;
    };
    const auto erro = [this](const QString& texto) {
        std::lock_guard g(m_trava);
        m_erros << texto;
    };

    QString mensagem = dados;
    // These two services carry the document as base64 of gzip data, while the others send plain
    // XML. From here on 'mensagem' is XML in both cases, and that readable form is what gets
    // recorded.
    if (servico == u"CteRecepcaoSinc" || servico == u"CTeRecepcaoGTVe")
        mensagem = QString::fromUtf8(gunzip(QByteArray::fromBase64(dados.trimmed().toLatin1())));
    troca.dados = mensagem;

    // Status 0 marks an exchange met by an injected fault. Apart from ConsumoIndevido, the faults
    // return from here, so the message is neither judged nor allowed to change any state.
    if (falha) {
        registrar(0);
        RespostaTeste r;
        switch (falha->falha) {
        case Falha::Atraso:
            // The late answer is a well-formed envelope whose result element is empty, for a
            // client that waits long enough to read it.
            r = envelope(servico, {});
            r.atrasoMs = falha->atrasoMs;
            return r;
        case Falha::SemResposta: r.fecharSemResponder = true; return r;
        case Falha::ErroHttp:
            r.status = 500;
            r.contentType = "text/plain";
            r.corpo = "Erro interno do servidor";
            return r;
        // A proper SOAP 1.2 fault sent with status 500. Its prefix is soap, where envelope uses
        // soap12, so a client has to go by the namespace.
        case Falha::SoapFault:
            r.status = 500;
            r.corpo = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                      "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><soap:Fault><soap:Code>"
                      "<soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason><soap:Text xml:lang=\"pt\">"
                      "Servidor indisponivel</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>";
            return r;
        // The one fault that goes on to normal handling: it becomes a planned rejection, which a
        // schema or signature failure still overrides.
        case Falha::ConsumoIndevido: rejeicao = QPair<int, QString>(656, QStringLiteral("Rejeição: Consumo Indevido")); break;
        // The escaped character keeps the envelope itself well formed, so the failure appears only
        // when the client reads the result as XML.
        case Falha::NaoXml: return envelope(servico, QStringLiteral("isto não é XML &lt;"));
        // A DOCTYPE is not allowed inside an element, so it travels in CDATA and is met when the
        // client parses the extracted text.
        case Falha::Doctype:
            return envelope(servico, QStringLiteral("<![CDATA[<?xml version=\"1.0\"?><!DOCTYPE retCTe [<!ENTITY x \"y\">]>"
                                                    "<retCTe/>]]>"));
        // Answers with the result element and namespace of the status service, whichever service
        // was called.
        case Falha::OutroServico:
            return envelope(QStringLiteral("CteStatusServico"),
                            QStringLiteral("<retConsStatServCte xmlns=\"") + kNs
                                + QStringLiteral("\" versao=\"4.00\"><tpAmb>2</tpAmb></retConsStatServCte>"));
        }
    }

    // ---- judging the request ----
    QString falhaEsquema;
    QString falhaAssinatura;
    QStringList chaves;
    QMap<QString, QString> digests;
    // Collects the key and digest of each document called 'nome' and verifies each signature on
    // its own. The element is cut out and checked as a separate file, so it must declare its
    // namespace itself. Failures are joined into falhaAssinatura.
    const auto documentosDe = [&](const QString& texto, const QString& nome) {
        qsizetype de = 0;
        while (true) {
            const QString doc = elemento(texto, nome, de);
            if (doc.isEmpty()) break;
            // Moves past the element just handled: one found at 40 with 100 characters makes the
            // next search start at 140. Without this the loop would find the same document again
            // and never end.
            de = texto.indexOf(doc, de) + doc.size();
            // Every model's group is infCte, its Id "CTe" + the key.
            const QString chave = entre(doc, QStringLiteral("Id=\"CTe"), QStringLiteral("\""));
            chaves << chave;
            // Kept so that the protocol can return the same digest as digVal.
            digests[chave] = campo(doc, QStringLiteral("DigestValue"));
            const QString a = verificarAssinatura(doc, QStringLiteral("infCte"));
            if (!a.isEmpty()) falhaAssinatura += a;
        }
    };

    if (servico == u"CteRecepcaoSinc") {
        falhaEsquema = validar(mensagem, QStringLiteral("cte_v4.00.xsd"));
        documentosDe(mensagem, QStringLiteral("CTe"));
    } else if (servico == u"CteRecepcaoOS") {
        falhaEsquema = validar(mensagem, QStringLiteral("cteOS_v4.00.xsd"));
        documentosDe(mensagem, QStringLiteral("CTeOS"));
    } else if (servico == u"CTeRecepcaoGTVe") {
        falhaEsquema = validar(mensagem, QStringLiteral("GTVe_v4.00.xsd"));
        documentosDe(mensagem, QStringLiteral("GTVe"));
    } else if (servico == u"CteConsulta") {
        falhaEsquema = validar(mensagem, QStringLiteral("consSitCTe_v4.00.xsd"));
    } else if (servico == u"CteRecepcaoEvento") {
        falhaEsquema = validar(mensagem, QStringLiteral("eventoCTe_v4.00.xsd"));
        // Verified only once the schema has passed, so a malformed event is reported for its form
        // alone.
        if (falhaEsquema.isEmpty()) falhaAssinatura = verificarAssinatura(mensagem, QStringLiteral("infEvento"));
    } else if (servico == u"CteRecepcao") {
        // Golden shape of the 3.00 batch: the namespace and version, the lote, then the documents.
        static const QRegularExpression lote(QStringLiteral("^<enviCTe xmlns=\"http://www\\.portalfiscal\\.inf\\.br/cte\" "
                                                            "versao=\"3\\.00\"><idLote>[0-9]{1,15}</idLote>(<CTe "
                                                            "xmlns=\"http://www\\.portalfiscal\\.inf\\.br/cte\">.*</CTe>)+"
                                                            "</enviCTe>$"),
                                             QRegularExpression::DotMatchesEverythingOption);
        // The batch is judged by its outer shape. What stands between the first and last CTe tags
        // is not looked at here; documentosDe then verifies the signature of each document.
        if (!lote.match(mensagem).hasMatch()) falhaEsquema = QStringLiteral("enviCTe fora do formato");
        documentosDe(mensagem, QStringLiteral("CTe"));
        // Fifty documents pass and fifty-one are answered as a schema failure.
        if (chaves.size() > 50) falhaEsquema = QStringLiteral("mais de 50 CT-e no lote");
    } else if (servico == u"CteRetRecepcao") {
        static const QRegularExpression rec(QStringLiteral("^<consReciCTe xmlns=\"http://www\\.portalfiscal\\.inf\\.br/cte\" "
                                                           "versao=\"3\\.00\"><tpAmb>[12]</tpAmb><nRec>[0-9]{15}</nRec>"
                                                           "</consReciCTe>$"));
        // The expression covers the whole message, so an XML declaration or spaces between the
        // tags are refused too, as is a receipt without exactly 15 digits.
        if (!rec.match(mensagem).hasMatch()) falhaEsquema = QStringLiteral("consReciCTe fora do formato");
    } else if (servico == u"CteInutilizacao") {
        static const QRegularExpression inu(
            QStringLiteral("^<inutCTe xmlns=\"http://www\\.portalfiscal\\.inf\\.br/cte\" versao=\"3\\.00\"><infInut "
                           "Id=\"ID[0-9]{39}\"><tpAmb>[12]</tpAmb><xServ>INUTILIZAR</xServ><cUF>[0-9]{2}</cUF>"
                           "<ano>[0-9]{2}</ano><CNPJ>[0-9]{14}</CNPJ><mod>(57|67|64)</mod><serie>[0-9]{1,3}</serie>"
                           "<nCTIni>[1-9][0-9]{0,8}</nCTIni><nCTFin>[1-9][0-9]{0,8}</nCTFin><xJust>[^<]{15,255}</xJust>"
                           "</infInut><Signature xmlns=\"http://www\\.w3\\.org/2000/09/xmldsig#\">.*</Signature></inutCTe>$"),
            QRegularExpression::DotMatchesEverythingOption);
        // The declaration is optional and is dropped just for the comparison; the signature check
        // gets the message as it came.
        const QString semDecl = mensagem.startsWith(QStringLiteral("<?xml")) ? mensagem.mid(mensagem.indexOf(QStringLiteral("?>")) + 2)
                                                                             : mensagem;
        if (!inu.match(semDecl).hasMatch())
            falhaEsquema = QStringLiteral("inutCTe fora do formato");
        else
            falhaAssinatura = verificarAssinatura(mensagem, QStringLiteral("infInut"));
    } else {
        falhaEsquema = QStringLiteral("serviço desconhecido: ") + servico;
    }
    // Both kinds of failure are noted when both occur, although the answer can carry only one of
    // them.
    if (!falhaEsquema.isEmpty()) erro(servico + QStringLiteral(": ") + falhaEsquema);
    if (!falhaAssinatura.isEmpty()) erro(servico + QStringLiteral(" (assinatura): ") + falhaAssinatura);

    int cStat = 0;
    QString motivo;
    // The order sets the priority: schema, then signature, then the rejection planned by the test.
    // Status 0 afterwards means nothing is wrong so far, and the branch of the service decides. A
    // planned rejection was already taken from the map, so it is used up even when an earlier case
    // wins.
    if (!falhaEsquema.isEmpty()) {
        cStat = 215;
        motivo = QStringLiteral("Rejeição: Falha no schema XML");
    } else if (!falhaAssinatura.isEmpty()) {
        cStat = 297;
        motivo = QStringLiteral("Rejeição: Assinatura difere do calculado");
    } else if (rejeicao) {
        cStat = rejeicao->first;
        motivo = rejeicao->second;
    }

    // ---- answering ----
    const QString cabecalho = QStringLiteral("<tpAmb>2</tpAmb>");
    if (servico == u"CteRecepcaoSinc" || servico == u"CteRecepcaoOS" || servico == u"CTeRecepcaoGTVe") {
        // Names the answer's root element and, with "_v4.00.xsd" added, the schema it is checked
        // against.
        const QString raiz = servico == u"CteRecepcaoSinc" ? QStringLiteral("retCTe")
            : servico == u"CteRecepcaoOS"                  ? QStringLiteral("retCTeOS")
                                                           : QStringLiteral("retGTVe");
        // One document is expected, so the first key stands for the message; value(0) is empty
        // when none was found. Its first two digits are the state code sent back as cUF.
        const QString chave = chaves.value(0);
        QString corpo = u'<' + raiz + QStringLiteral(" xmlns=\"") + kNs + QStringLiteral("\" versao=\"4.00\">") + cabecalho
            + QStringLiteral("<cUF>") + chave.left(2) + QStringLiteral("</cUF><verAplic>") + kVerAplic
            + QStringLiteral("</verAplic>");
        // Answers that concern the message as a whole carry no protocol. Other rejections, such as
        // 297 or a planned code, go inside protCTe below. A message without a key and without
        // another verdict becomes 215.
        if (cStat == 215 || cStat == 656 || chave.isEmpty()) {
            corpo += QStringLiteral("<cStat>") + QString::number(cStat ? cStat : 215) + QStringLiteral("</cStat><xMotivo>")
                + (motivo.isEmpty() ? QStringLiteral("Rejeição: Falha no schema XML") : motivo)
                + QStringLiteral("</xMotivo>");
            registrar(cStat ? cStat : 215);
        } else {
            QString nProt;
            if (cStat == 0) {
                // As the authority: a number is authorised once. The same key again is 204; another
                // key of the same number (state, issuer, model, series, number) is 539, naming it.
                std::lock_guard g(m_trava);
                // The number's identity is characters 0 and 1 plus the 28 from position 6 to 33.
                // Positions 2 to 5 and those from 34 on may differ, so a document issued again in
                // another month still collides with the first and gets 539.
                for (auto it = m_autorizados.cbegin(); it != m_autorizados.cend() && cStat == 0; ++it) {
                    if (it.key() == chave) {
                        cStat = 204;
                        motivo = QStringLiteral("Rejeição: Duplicidade de CT-e [nProt:%1]").arg(it.value());
                    } else if (it.key().left(2) == chave.left(2) && it.key().mid(6, 28) == chave.mid(6, 28)) {
                        cStat = 539;
                        motivo = QStringLiteral("Rejeição: Duplicidade de CT-e, com diferença na Chave de Acesso [chCTe:%1][nProt:%2]")
                                     .arg(it.key(), it.value());
                    }
                }
            }
            if (cStat == 0) {
                std::lock_guard g(m_trava);
                // The same counter numbers authorisations, events and voided ranges, so one
                // protocol number does not appear in two of them.
                nProt = QString::number(++m_protocolo);
                m_autorizados[chave] = nProt;
                // A later consult has just the key to go by, so the digest must be remembered now.
                m_digest[chave] = digests.value(chave);
                cStat = 100;
                motivo = QStringLiteral("Autorizado o uso do CT-e");
            }
            // The outer status says 104 even for a rejected document; the real verdict is in
            // protCTe, and that inner code is the one recorded.
            corpo += QStringLiteral("<cStat>104</cStat><xMotivo>Lote processado</xMotivo><protCTe versao=\"4.00\">")
                + infProt(chave, nProt, digests.value(chave), cStat, motivo) + QStringLiteral("</protCTe>");
            registrar(cStat);
        }
        corpo += QStringLiteral("</") + raiz + u'>';
        conferirResposta(corpo, raiz + QStringLiteral("_v4.00.xsd"));
        return envelope(servico, corpo);
    }

    if (servico == u"CteConsulta") {
        const QString chave = campo(mensagem, QStringLiteral("chCTe"));
        QString corpo = QStringLiteral("<retConsSitCTe xmlns=\"") + kNs + QStringLiteral("\" versao=\"4.00\">") + cabecalho
            + QStringLiteral("<verAplic>") + kVerAplic + QStringLiteral("</verAplic>");
        QString nProt, evento;
        bool cancelado = false;
        {
            // Copies what the answer needs in one locked step, so the protocol, the cancellation
            // and the event belong to the same moment. An empty protocol means the key was never
            // authorised.
            std::lock_guard g(m_trava);
            nProt = m_autorizados.value(chave);
            cancelado = m_cancelados.contains(chave);
            evento = m_eventos.value(chave);
        }
        if (cStat == 0 && nProt.isEmpty()) {
            cStat = 217;
            motivo = QStringLiteral("Rejeição: CT-e não consta na base de dados da SEFAZ");
        }
        if (cStat != 0) {
            corpo += QStringLiteral("<cStat>") + QString::number(cStat) + QStringLiteral("</cStat><xMotivo>") + motivo
                + QStringLiteral("</xMotivo><cUF>") + chave.left(2) + QStringLiteral("</cUF>");
        } else {
            // Cancellation changes the outer status to 101, while the protocol inside still
            // reports the original 100.
            cStat = cancelado ? 101 : 100;
            corpo += QStringLiteral("<cStat>") + QString::number(cStat) + QStringLiteral("</cStat><xMotivo>")
                + (cancelado ? QStringLiteral("Cancelamento de CT-e homologado") : QStringLiteral("Autorizado o uso do CT-e"))
                + QStringLiteral("</xMotivo><cUF>") + chave.left(2) + QStringLiteral("</cUF><protCTe versao=\"4.00\">");
            std::lock_guard g(m_trava);
            // infProt stamps the current time, so dhRecbto is the time of this consult and not
            // that of the authorisation.
            corpo += infProt(chave, nProt, m_digest.value(chave), 100, QStringLiteral("Autorizado o uso do CT-e"))
                + QStringLiteral("</protCTe>");
            // 'evento' is already a complete procEventoCTe with its own namespace, and the answer
            // wraps it in an outer element of the same name.
            if (!evento.isEmpty()) corpo += QStringLiteral("<procEventoCTe versao=\"4.00\">") + evento + QStringLiteral("</procEventoCTe>");
        }
        corpo += QStringLiteral("</retConsSitCTe>");
        conferirResposta(corpo, QStringLiteral("retConsSitCTe_v4.00.xsd+procEventoCTe_v4.00.xsd"));
        registrar(cStat);
        return envelope(servico, corpo);
    }

    if (servico == u"CteRecepcaoEvento") {
        const QString chave = campo(mensagem, QStringLiteral("chCTe"));
        const QString tipo = campo(mensagem, QStringLiteral("tpEvento"));
        const QString seq = campo(mensagem, QStringLiteral("nSeqEvento"));
        QString nProt;
        if (cStat == 0) {
            std::lock_guard g(m_trava);
            if (!m_autorizados.contains(chave)) {
                cStat = 217;
                motivo = QStringLiteral("Rejeição: CT-e não consta na base de dados da SEFAZ");
            } else if (tipo == u"110111" && campo(mensagem, QStringLiteral("nProt")) != m_autorizados.value(chave)) {
                // The protocol is compared just for event 110111, the cancellation; other event
                // types need no more than an authorised key.
                cStat = 222;
                motivo = QStringLiteral("Rejeição: Protocolo de Autorização de Uso difere do cadastrado");
            } else {
                cStat = 135;
                motivo = QStringLiteral("Evento registrado e vinculado a CT-e");
                nProt = QString::number(++m_protocolo);
            }
        }
        // Built once and used twice, in the reply and in the stored event, so both show the same
        // protocol and time. A refused event has a zero Id and neither registration date nor
        // protocol.
        const QString inf = QStringLiteral("<infEvento Id=\"ID") + (nProt.isEmpty() ? QStringLiteral("000000000000000") : nProt)
            + QStringLiteral("\">") + cabecalho + QStringLiteral("<verAplic>") + kVerAplic
            + QStringLiteral("</verAplic><cOrgao>") + chave.left(2) + QStringLiteral("</cOrgao><cStat>")
            + QString::number(cStat) + QStringLiteral("</cStat><xMotivo>") + motivo
            + QStringLiteral("</xMotivo><chCTe>") + chave + QStringLiteral("</chCTe><tpEvento>") + tipo
            + QStringLiteral("</tpEvento><nSeqEvento>") + seq + QStringLiteral("</nSeqEvento>")
            + (nProt.isEmpty() ? QString()
                               : QStringLiteral("<dhRegEvento>") + agora() + QStringLiteral("</dhRegEvento><nProt>")
                       + nProt + QStringLiteral("</nProt>"))
            + QStringLiteral("</infEvento>");
        const QString ret = QStringLiteral("<retEventoCTe xmlns=\"") + kNs + QStringLiteral("\" versao=\"4.00\">") + inf
            + QStringLiteral("</retEventoCTe>");
        // Cancellation is the only event that leaves a trace. Other accepted events get their 135
        // but do not show up in a later consult.
        if (cStat == 135 && tipo == u"110111") {
            std::lock_guard g(m_trava);
            m_cancelados << chave;
            // Drops an XML declaration, which may not stand inside another element.
            const QString semDecl = mensagem.mid(mensagem.indexOf(QStringLiteral("<eventoCTe")));
            m_eventos[chave] = QStringLiteral("<procEventoCTe xmlns=\"") + kNs + QStringLiteral("\" versao=\"4.00\">") + semDecl
                + QStringLiteral("<retEventoCTe versao=\"4.00\">") + inf + QStringLiteral("</retEventoCTe></procEventoCTe>");
        }
        conferirResposta(ret, QStringLiteral("retEventoCTe_v4.00.xsd"));
        registrar(cStat);
        return envelope(servico, ret);
    }

    if (servico == u"CteRecepcao") {
        QString nRec;
        if (cStat == 0) {
            std::lock_guard g(m_trava);
            // Nothing is authorised at this stage. The receipt number leads to the list of keys,
            // and the protocols are made when the receipt is queried. The digests are saved now
            // because that query carries no documents.
            nRec = QString::number(++m_recibo);
            m_lotes[nRec] = chaves;
            for (const QString& c : chaves)
                m_digest[c] = digests.value(c);
            cStat = 103;
            motivo = QStringLiteral("Lote recebido com sucesso");
        }
        QString corpo = QStringLiteral("<retEnviCte xmlns=\"") + kNs + QStringLiteral("\" versao=\"3.00\">") + cabecalho
            + QStringLiteral("<cUF>") + chaves.value(0).left(2) + QStringLiteral("</cUF><verAplic>") + kVerAplic
            + QStringLiteral("</verAplic><cStat>") + QString::number(cStat) + QStringLiteral("</cStat><xMotivo>")
            + motivo + QStringLiteral("</xMotivo>");
        // The receipt block goes only into accepted batches; a refused one leaves the client
        // nothing to query.
        if (!nRec.isEmpty())
            corpo += QStringLiteral("<infRec><nRec>") + nRec + QStringLiteral("</nRec><dhRecbto>") + agora()
                + QStringLiteral("</dhRecbto><tMed>1</tMed></infRec>");
        corpo += QStringLiteral("</retEnviCte>");
        registrar(cStat);
        return envelope(servico, corpo);
    }

    if (servico == u"CteRetRecepcao") {
        const QString nRec = campo(mensagem, QStringLiteral("nRec"));
        QString protocolos;
        {
            std::lock_guard g(m_trava);
            // Checked before the receipt is looked up, so an unknown receipt also gets 105 while
            // the count lasts. The whole decision is made under one lock, as it changes both the
            // counters and the authorised keys.
            if (cStat == 0 && m_processando > 0) {
                --m_processando;
                cStat = 105;
                motivo = QStringLiteral("Lote em processamento");
            } else if (cStat == 0 && !m_lotes.contains(nRec)) {
                cStat = 106;
                motivo = QStringLiteral("Lote não localizado");
            } else if (cStat == 0) {
                cStat = 104;
                motivo = QStringLiteral("Lote processado");
                for (const QString& c : m_lotes.value(nRec)) {
                    // A rejection asked for the batch's documents lands on the second one.
                    int codigo = 100;
                    QString texto = QStringLiteral("Autorizado o uso do CT-e");
                    QString prot;
                    // The match is by access key, as registered with rejeitar("protocolo:" + key,
                    // ...), and works once. The protocol then stays empty, so the document is not
                    // added to m_autorizados and a later consult of it gives 217.
                    if (m_rejeicoes.contains(QStringLiteral("protocolo:") + c)) {
                        const auto r = m_rejeicoes.take(QStringLiteral("protocolo:") + c);
                        codigo = r.first;
                        texto = r.second;
                    } else {
                        prot = QString::number(++m_protocolo);
                        m_autorizados[c] = prot;
                    }
                    protocolos += QStringLiteral("<protCTe versao=\"3.00\">") + infProt(c, prot, m_digest.value(c), codigo, texto)
                        + QStringLiteral("</protCTe>");
                }
            }
        }
        // The outer status speaks for the batch and each protCTe for its document. The cUF here is
        // the fixed value 43, not taken from the keys.
        const QString corpo = QStringLiteral("<retConsReciCTe xmlns=\"") + kNs + QStringLiteral("\" versao=\"3.00\">")
            + cabecalho + QStringLiteral("<verAplic>") + kVerAplic + QStringLiteral("</verAplic><nRec>") + nRec
            + QStringLiteral("</nRec><cStat>") + QString::number(cStat) + QStringLiteral("</cStat><xMotivo>")
            + motivo + QStringLiteral("</xMotivo><cUF>43</cUF>") + protocolos
            + QStringLiteral("</retConsReciCTe>");
        registrar(cStat);
        return envelope(servico, corpo);
    }

    if (servico == u"CteInutilizacao") {
        QString nProt;
        // Accepting a range moves the protocol counter and stores nothing else.
        if (cStat == 0) {
            std::lock_guard g(m_trava);
            nProt = QString::number(++m_protocolo);
            cStat = 102;
            motivo = QStringLiteral("Inutilização de número homologado");
        }
        // Repeats the request's own fields in the answer. When the message failed its format
        // check, fields that could not be found come out as empty elements.
        const QString corpo = QStringLiteral("<retInutCTe xmlns=\"") + kNs + QStringLiteral("\" versao=\"3.00\"><infInut>") + cabecalho
            + QStringLiteral("<verAplic>") + kVerAplic + QStringLiteral("</verAplic><cStat>") + QString::number(cStat)
            + QStringLiteral("</cStat><xMotivo>") + motivo + QStringLiteral("</xMotivo><cUF>")
            + campo(mensagem, QStringLiteral("cUF")) + QStringLiteral("</cUF><ano>") + campo(mensagem, QStringLiteral("ano"))
            + QStringLiteral("</ano><CNPJ>") + campo(mensagem, QStringLiteral("CNPJ")) + QStringLiteral("</CNPJ><mod>")
            + campo(mensagem, QStringLiteral("mod")) + QStringLiteral("</mod><serie>") + campo(mensagem, QStringLiteral("serie"))
            + QStringLiteral("</serie><nCTIni>") + campo(mensagem, QStringLiteral("nCTIni")) + QStringLiteral("</nCTIni><nCTFin>")
            + campo(mensagem, QStringLiteral("nCTFin")) + QStringLiteral("</nCTFin><dhRecbto>") + agora()
            + QStringLiteral("</dhRecbto>")
            + (nProt.isEmpty() ? QString() : QStringLiteral("<nProt>") + nProt + QStringLiteral("</nProt>"))
            + QStringLiteral("</infInut></retInutCTe>");
        registrar(cStat);
        return envelope(servico, corpo);
    }

    // Reached by a service name that has no branch above. The exchange is still recorded, under
    // 999, and the name was already noted in m_erros.
    registrar(999);
    RespostaTeste r;
    r.status = 404;
    r.contentType = "text/plain";
    r.corpo = "servico desconhecido";
    return r;
}

} // namespace quorel::teste
