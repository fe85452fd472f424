/*
 * Joins a signed NF-e and its authorisation protocol into one nfeProc document. GerarXML uses
 * XML_NFe and XML_prot when both are given; when both are empty it fills them from the named files
 * and the properties, and when one is missing it raises an alert. The alert list in Gerador is the
 * gate: it is cleared first, and output is produced only if it ends empty. The assembled halves
 * stay in the object, so a later call reuses them instead of reading the files again. Protocol
 * text can also be built on its own from a TProcNFe.
 */
#include "fiscal/nfe/document/procnfe.h"

#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/xml/leitor.h"

#include <QFile>
#include <QFileInfo>

namespace quorel {

namespace {

const QString kNamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
// Written without angle brackets because it goes out through wGrupo, like the bare group names
// passed there.
const QString kDeclaracao = QStringLiteral("?xml version=\"1.0\" encoding=\"UTF-8\"?");

// Text between the first 'inicio' and the next 'fim' after it; empty when either is missing.
QString entre(const QString& texto, const QString& inicio, const QString& fim)
{
    const qsizetype p = texto.indexOf(inicio);
    if (p < 0) return {};
    const qsizetype de = p + inicio.size();
    // The search starts after the opening marker because that marker may contain the closing one:
    // the key is looked up after Id="NFe and ends at a quote, and the marker already has a quote
    // inside.
    const qsizetype q = texto.indexOf(fim, de);
    if (q < 0) return {};
    return texto.mid(de, q - de);
}

// <tag>content</tag> copied from a reply: the content between the first start tag and the next
// end tag of that name (already XML text, kept raw); an empty pair when missing.
QString preencherTag(const QString& tag, const QString& origem)
{
    // The marker includes the closing bracket, so a start tag that carries attributes is not found
    // and gives the empty pair.
    const QString abre = u'<' + tag + u'>';
    const QString fecha = QStringLiteral("</") + tag + u'>';
    return abre + entre(origem, abre, fecha) + fecha;
}

QString dataHoraRecebimento(const QDateTime& dh)
{
    // An unset date still yields a well-formed text, so dhRecbto is never written empty.
    if (!dh.isValid()) return QStringLiteral("1899-12-30T00:00:00");
    return DateTimeTodh(dh);
}

QString lerArquivoUtf8(const QString& caminho)
{
    QFile f(caminho);
    // A file that cannot be opened looks the same as an empty one; GerarXML tests for existence
    // separately to give its own alert.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

// Goes through the text once, so the ampersands it adds are not escaped again. Apply it exactly
// once, to raw text: a second pass would escape the ampersand of every entity made by the first.
QString EscaparTextoXML(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        switch (c.unicode()) {
        case u'&': r.append(QLatin1StringView("&amp;")); break;
        case u'<': r.append(QLatin1StringView("&lt;")); break;
        case u'>': r.append(QLatin1StringView("&gt;")); break;
        case u'"': r.append(QLatin1StringView("&quot;")); break;
        case u'\'': r.append(QLatin1StringView("&#39;")); break;
        default: r.append(c);
        }
    }
    return r;
}

QString ProtocoloNFeParaDocumento(const TProcNFe& p, const QString& versaoStr, int cUF, bool comFuso)
{
    QString dh = dataHoraRecebimento(p.dhRecbto);
    // The stored offset wins over the one worked out by GetUTC from cUF and the date. Without
    // comFuso the date goes out with no offset at all.
    if (comFuso) dh += p.dhRecbtoFuso.isEmpty() ? GetUTC(CodigoParaUF(cUF), p.dhRecbto) : p.dhRecbtoFuso;
    // versaoStr is inserted as it stands, so it must be the complete attribute, name and quotes
    // included, and not just a number as in Versao.
    QString r = QStringLiteral("<protNFe ") + versaoStr + QStringLiteral("><infProt");
    if (!p.IdProt.isEmpty()) r += QStringLiteral(" Id=\"") + EscaparTextoXML(p.IdProt) + u'"';
    r += u'>';
    auto campo = [&r](QLatin1StringView tag, const QString& valor) {
        r += u'<' + tag + u'>' + EscaparTextoXML(valor) + QStringLiteral("</") + tag + u'>';
    };
    campo(QLatin1StringView("tpAmb"), TpAmbToStr(p.tpAmb));
    campo(QLatin1StringView("verAplic"), p.verAplic);
    campo(QLatin1StringView("chNFe"), p.chNFe);
    campo(QLatin1StringView("dhRecbto"), dh);
    campo(QLatin1StringView("nProt"), p.nProt);
    campo(QLatin1StringView("digVal"), p.digVal);
    campo(QLatin1StringView("cStat"), QString::number(p.cStat));
    campo(QLatin1StringView("xMotivo"), p.xMotivo);
    // Code and message travel as a pair: when either is present both are written, so cMsg may
    // appear as 0 beside a message.
    if (p.cMsg > 0 || !p.xMsg.isEmpty()) {
        campo(QLatin1StringView("cMsg"), QString::number(p.cMsg));
        campo(QLatin1StringView("xMsg"), p.xMsg);
    }
    r += QStringLiteral("</infProt></protNFe>");
    return r;
}

QString TProcNFe::MontarProtocolo() const
{
    // The state whose time zone applies: the authority's abbreviation at the head of verAplic,
    // or, for the virtual authorities ("SV..."), the state of the key.
    QString uf = verAplic.left(2);
    // The first two digits of the key are the state code: a verAplic beginning with SVRS and a key
    // beginning with 35 lead to the time zone of state 35.
    if (uf == u"SV") uf = CodigoParaUF(chNFe.left(2).toInt());
    QString dh = dataHoraRecebimento(dhRecbto);
    // Compared as text: "2.00" sorts before "3.10" and gets no offset, while "3.10" and "4.00" do.
    if (Versao.compare(QStringLiteral("3.10")) >= 0) dh += dhRecbtoFuso.isEmpty() ? GetUTC(uf, dhRecbto) : dhRecbtoFuso;
    // IdProt is preferred. Otherwise nProt is used as it is when it already contains ID, and
    // prefixed when it does not: 135 becomes ID135.
    const QString id = !IdProt.isEmpty() ? IdProt : nProt.contains(QStringLiteral("ID")) ? nProt
                                                                                         : QStringLiteral("ID") + nProt;

    QString r = QStringLiteral("<protNFe versao=\"") + EscaparTextoXML(Versao) + QStringLiteral("\">")
        + QStringLiteral("<infProt Id=\"") + EscaparTextoXML(id) + QStringLiteral("\">");
    auto campo = [&r](QLatin1StringView tag, const QString& valor) {
        r += u'<' + tag + u'>' + EscaparTextoXML(valor) + QStringLiteral("</") + tag + u'>';
    };
    campo(QLatin1StringView("tpAmb"), TpAmbToStr(tpAmb));
    campo(QLatin1StringView("verAplic"), verAplic);
    campo(QLatin1StringView("chNFe"), chNFe);
    campo(QLatin1StringView("dhRecbto"), dh);
    campo(QLatin1StringView("nProt"), nProt);
    campo(QLatin1StringView("digVal"), digVal);
    campo(QLatin1StringView("cStat"), QString::number(cStat));
    campo(QLatin1StringView("xMotivo"), xMotivo);
    // The authority's message goes only when there is one: the published layout refuses an empty
    // xMsg, and an authorised document must pass it.
    if (cMsg > 0 || !xMsg.isEmpty()) {
        campo(QLatin1StringView("cMsg"), QString::number(cMsg));
        campo(QLatin1StringView("xMsg"), xMsg);
    }
    r += QStringLiteral("</infProt></protNFe>");
    return r;
}

bool TProcNFe::GerarXML()
{
    // The result and the output depend on this list, so alerts from an earlier call must not
    // remain in it.
    Gerador.ListaDeAlertas.clear();

    if (XML_NFe.isEmpty() && XML_prot.isEmpty()) {
        // Assembled from files and properties.
        QString documento;
        if (QFileInfo::exists(PathNFe))
            documento = lerArquivoUtf8(PathNFe);
        else
            Gerador.wAlerta(u"XR04", u"NFE", u"NFE", u"Arquivo não encontrado");

        // Replaces any chNFe set by the caller, since the key has to be the one in the document.
        // With no file read it becomes empty and the next test raises an alert.
        chNFe = entre(documento, QStringLiteral("Id=\"NFe"), QStringLiteral("\""));
        if (chNFe.trimmed().isEmpty())
            Gerador.wAlerta(u"XR01", u"ID/NFE", u"Numero da chave da NFe", u"Nenhum valor informado");

        const bool semRecibo = PathRetConsReciNFe.isEmpty();
        const bool semSituacao = PathRetConsSitNFe.isEmpty();
        if (semRecibo && semSituacao) {
            // With no reply file the protocol is built from the properties, which needs at least a
            // key or a protocol number.
            if (!chNFe.isEmpty() || !nProt.isEmpty())
                XML_prot = MontarProtocolo();
            else
                Gerador.wAlerta(u"XR06", u"RECIBO/SITUAÇÃO", u"RECIBO/SITUAÇÃO", u"Arquivo não encontrado");
        } else if (!semRecibo && semSituacao) {
            if (!QFileInfo::exists(PathRetConsReciNFe)) {
                Gerador.wAlerta(u"XR06", u"PROTOCOLO", u"PROTOCOLO", u"Arquivo não encontrado");
            } else {
                TLeitor leitor;
                leitor.CarregarArquivo(PathRetConsReciNFe);
                // Elements are numbered from 1, and the first empty extraction marks the end of
                // the reply.
                for (int i = 1;; ++i) {
                    const QString prot = leitor.rExtrai(1, QStringLiteral("protNFe"), {}, i);
                    if (prot.isEmpty()) break;
                    // A protocol number set by the caller makes the first element match.
                    if (leitor.rCampo(tcStr, QStringLiteral("chNFe")).toString() == chNFe)
                        nProt = leitor.rCampo(tcStr, QStringLiteral("nProt")).toString();
                    if (!nProt.trimmed().isEmpty()) {
                        XML_prot = prot;
                        // In a batch reply where this document comes second, the first element has
                        // already raised an alert. It is dropped here, because any alert left
                        // would block the output below.
                        Gerador.ListaDeAlertas.clear();
                        break;
                    }
                    Gerador.wAlerta(u"XR01", u"PROTOCOLO/NFe", u"Numero do protocolo", u"Nenhum valor informado");
                }
            }
        } else if (semRecibo && !semSituacao) {
            if (!QFileInfo::exists(PathRetConsSitNFe)) {
                Gerador.wAlerta(u"XR06", u"SITUAÇÃO", u"SITUAÇÃO", u"Arquivo não encontrado");
            } else {
                const QString resposta = lerArquivoUtf8(PathRetConsSitNFe);
                const QString status = entre(resposta, QStringLiteral("<cStat>"), QStringLiteral("</cStat>")).trimmed();
                // For these three statuses the protocol number and date are taken from infCanc
                // instead of infProt.
                const bool cancelada = status == u"101" || status == u"151" || status == u"155";
                // The start markers have no closing bracket so that an element with attributes is
                // found too; parte then begins with the rest of that start tag.
                const QString parte = cancelada ? entre(resposta, QStringLiteral("<infCanc"), QStringLiteral("</infCanc>"))
                                                : entre(resposta, QStringLiteral("<infProt"), QStringLiteral("</infProt>"));
                // Just nProt and dhRecbto come from parte; the other fields are the first of their
                // name in the whole reply. Copied values are already XML text and are not escaped
                // again, and a missing one becomes an empty pair.
                XML_prot = QStringLiteral("<protNFe versao=\"") + EscaparTextoXML(Versao) + QStringLiteral("\">")
                    + QStringLiteral("<infProt Id=\"ID") + entre(parte, QStringLiteral("<nProt>"), QStringLiteral("</nProt>"))
                    + QStringLiteral("\">") + preencherTag(QStringLiteral("tpAmb"), resposta)
                    + preencherTag(QStringLiteral("verAplic"), resposta) + preencherTag(QStringLiteral("chNFe"), resposta)
                    + preencherTag(QStringLiteral("dhRecbto"), parte) + preencherTag(QStringLiteral("nProt"), parte)
                    + preencherTag(QStringLiteral("digVal"), resposta) + preencherTag(QStringLiteral("cStat"), resposta)
                    + preencherTag(QStringLiteral("xMotivo"), resposta) + preencherTag(QStringLiteral("cMsg"), resposta)
                    + preencherTag(QStringLiteral("xMsg"), resposta) + QStringLiteral("</infProt></protNFe>");
            }
        }
        XML_NFe = documento;
    } else if (XML_NFe.isEmpty() || XML_prot.isEmpty()) {
        // Half a pair cannot make an authorised document: say so rather than keep a stale output.
        if (XML_NFe.isEmpty())
            Gerador.wAlerta(u"XR01", u"NFe", u"XML da NF-e assinada", u"Nenhum valor informado");
        else
            Gerador.wAlerta(u"XR01", u"protNFe", u"Protocolo de autorização", u"Nenhum valor informado");
    }

    // Emptied before the test, so a refused call leaves no output from an earlier one.
    Gerador.ArquivoFormatoXML.clear();
    if (Gerador.ListaDeAlertas.isEmpty() && !XML_NFe.isEmpty() && !XML_prot.isEmpty()) {
        Gerador.wGrupo(kDeclaracao, {}, false);
        Gerador.wGrupo(QString(QStringLiteral("nfeProc versao=\"") + Versao + QStringLiteral("\" xmlns=\"")
                               + kNamespaceNFe + u'"'));
        // Cuts out the NFe element alone, leaving behind an XML declaration or any wrapper around
        // it. The content is copied unchanged, since altering signed text would invalidate its
        // signature.
        const QString inicio = QStringLiteral("<NFe xmlns");
        const qsizetype p = XML_NFe.indexOf(inicio);
        const qsizetype q = p < 0 ? -1 : XML_NFe.indexOf(QStringLiteral("</NFe>"), p);
        // The opening marker is skipped here because the next line puts it back in front.
        const QString nfe = p < 0 || q < 0 ? QString() : XML_NFe.mid(p + inicio.size(), q - p - inicio.size());
        Gerador.wTexto(QString(inicio + nfe + QStringLiteral("</NFe>")));
        Gerador.wTexto(XML_prot);
        Gerador.wGrupo(u"/nfeProc");
    }
    return Gerador.ListaDeAlertas.isEmpty();
}

// Copies the paths, the protocol fields and both XML halves. Gerador is left out, so the target
// keeps its own alerts and output. A new protocol field has to be added here by hand or it is lost
// in copies.
void TProcNFe::Assign(const TProcNFe& s)
{
    PathNFe = s.PathNFe;
    PathRetConsReciNFe = s.PathRetConsReciNFe;
    PathRetConsSitNFe = s.PathRetConsSitNFe;
    tpAmb = s.tpAmb;
    verAplic = s.verAplic;
    chNFe = s.chNFe;
    dhRecbto = s.dhRecbto;
    dhRecbtoFuso = s.dhRecbtoFuso;
    IdProt = s.IdProt;
    nProt = s.nProt;
    digVal = s.digVal;
    cStat = s.cStat;
    xMotivo = s.xMotivo;
    Versao = s.Versao;
    cMsg = s.cMsg;
    xMsg = s.xMsg;
    XML_NFe = s.XML_NFe;
    XML_prot = s.XML_prot;
}

} // namespace quorel
