/*
 * Puts together the processed document, mdfeProc, from a signed manifest and its protocol, and
 * renders the version attribute of the manifest. The work starts in GerarXML: with neither
 * XML_MDFe nor XML_Prot given, ReunirDosArquivos loads the manifest, takes the key from it and
 * obtains the protocol from the fields, a receipt answer or a consult answer. Problems are
 * recorded as alerts in Gerador, and an empty alert list is what counts as success while
 * gathering. The result stays in Gerador.ArquivoFormatoXML.
 */
#include "fiscal/transport/mdfe/mdfe.h"

#include "fiscal/core/datahora_fuso.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/xml/textoxml.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace quorel::mdfe {

QString TinfMDFe::VersaoStr() const
{
    // QString::number ignores the user's locale, so the separator is a point even on a Portuguese
    // system: 3 gives "3.00", not "3,00".
    if (versao > 0) return QStringLiteral("versao=\"") + QString::number(versao, 'f', 2) + u'"';
    return QStringLiteral("versao=\"1.00\"");
}

namespace {

using textoxml::conteudo;
using textoxml::elemento;
using textoxml::escapar;
using textoxml::trecho;

// The authority's receipt time with the offset it came with; without one, as before (no offset).
QString dataHoraRecebimento(const QDateTime& dh)
{
    if (!dh.isValid()) return {};
    // Only a value that carries an explicit offset is written with one; UTC and local times fall
    // to the plain format below.
    if (dh.timeSpec() == Qt::OffsetFromUTC) return DataHoraComFuso(dh, QString());
    return dh.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// The key of a manifest text: the first Id attribute that begins with "MDFe", without those letters.
QString idDoDocumento(const QString& texto)
{
    // Spaces around the equals sign and either kind of quote are accepted. Neither the length nor
    // the digits of the key are checked here.
    static const QRegularExpression id(QStringLiteral("\\bId\\s*=\\s*[\"']MDFe([^\"']*)[\"']"));
    const QRegularExpressionMatch m = id.match(texto);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

QString TProcMDFe::ProtocoloDosCampos(const QString& atributoVersao) const
{
    QString r = QStringLiteral("<protMDFe ") + atributoVersao + QStringLiteral("><infProt>") + elemento("tpAmb", TpAmbToStr(tpAmb))
        + elemento("verAplic", verAplic) + elemento("chMDFe", chMDFe)
        + elemento("dhRecbto", dataHoraRecebimento(dhRecbto))
        + elemento("nProt", nProt) + elemento("digVal", digVal) + elemento("cStat", QString::number(cStat))
        + elemento("xMotivo", xMotivo) + QStringLiteral("</infProt>");
    // A text alone is enough to bring the group, and cMsg is then written as 0.
    if (cMsg > 0 || !xMsg.isEmpty())
        r += QStringLiteral("<infFisco>") + elemento("cMsg", QString::number(cMsg)) + elemento("xMsg", xMsg)
            + QStringLiteral("</infFisco>");
    return r + QStringLiteral("</protMDFe>");
}

QString TProcMDFe::ProtocoloDaConsulta(const QString& resposta) const
{
    const QString cStatResposta = conteudo(resposta, QStringLiteral("cStat")).trimmed();
    // For status 101 the receipt date and the protocol number come from infCanc; for the others
    // they come from infProt. The remaining values are looked up in the whole answer.
    const QString fonte = cStatResposta == u"101" ? trecho(resposta, QStringLiteral("<infCanc"), QStringLiteral("</infCanc>"))
                                                  : trecho(resposta, QStringLiteral("<infProt"), QStringLiteral("</infProt>"));
    // Both helpers write the element even when nothing was found, so a missing value becomes an
    // empty element instead of disappearing.
    auto doTodo = [&resposta](const char* tag) -> QString {
        const QString t = QString::fromLatin1(tag);
        return u'<' + t + u'>' + conteudo(resposta, t) + QStringLiteral("</") + t + u'>';
    };
    auto daFonte = [&fonte](const char* tag) -> QString {
        const QString t = QString::fromLatin1(tag);
        return u'<' + t + u'>' + conteudo(fonte, t) + QStringLiteral("</") + t + u'>';
    };
    QString r = QStringLiteral("<protMDFe versao=\"") + Versao + QStringLiteral("\"><infProt>") + doTodo("tpAmb")
        + doTodo("verAplic") + doTodo("chMDFe") + daFonte("dhRecbto") + daFonte("nProt") + doTodo("digVal") + doTodo("cStat")
        + doTodo("xMotivo") + QStringLiteral("</infProt>");
    if (!conteudo(resposta, QStringLiteral("cMsg")).isEmpty())
        r += QStringLiteral("<infFisco>") + doTodo("cMsg") + doTodo("xMsg") + QStringLiteral("</infFisco>");
    return r + QStringLiteral("</protMDFe>");
}

bool TProcMDFe::ReunirDosArquivos()
{
    // The receipt loop below stops at the first group after which nProt is filled, so a number
    // left from earlier use would make it accept another manifest's protocol.
    nProt.clear();
    QString documento, protocolo;
    if (QFileInfo::exists(PathMDFe)) {
        TLeitor l;
        l.CarregarArquivo(PathMDFe);
        documento = l.Arquivo;
    } else {
        Gerador.wAlerta(u"XR04", u"MDFe", u"MDFe", u"Arquivo não encontrado");
    }
    chMDFe = idDoDocumento(documento);
    if (chMDFe.trimmed().isEmpty())
        Gerador.wAlerta(u"XR01", u"ID/MDFe", u"Numero da chave do MDFe", u"Nenhum valor informado");

    // The fields serve only when both paths are empty. A path that is given but whose file does
    // not exist raises an alert and does not fall back to another source.
    if (PathRetConsReciMDFe.isEmpty() && PathRetConsSitMDFe.isEmpty()) {
        if (!chMDFe.isEmpty() || !nProt.isEmpty())
            protocolo = ProtocoloDosCampos(QStringLiteral("versao=\"") + Versao + u'"');
        else
            Gerador.wAlerta(u"XR06", u"RECIBO/SITUAÇÃO", u"RECIBO/SITUAÇÃO", u"Arquivo não encontrado");
    } else if (!PathRetConsReciMDFe.isEmpty()) {
        if (!QFileInfo::exists(PathRetConsReciMDFe)) {
            Gerador.wAlerta(u"XR06", u"PROTOCOLO", u"PROTOCOLO", u"Arquivo não encontrado");
        } else {
            TLeitor l;
            l.CarregarArquivo(PathRetConsReciMDFe);
            // Groups are numbered from 1 and the loop ends at the first one not found. An answer
            // without any protMDFe adds no alert here and leaves the protocol empty, which
            // GerarXML catches when it checks for both parts.
            for (int i = 1;; ++i) {
                const QString grupo = l.rExtrai(1, QStringLiteral("protMDFe"), {}, i);
                if (grupo.isEmpty()) break;
                if (l.rCampo(tcStr, QStringLiteral("chMDFe")).toString() == chMDFe)
                    nProt = l.rCampo(tcStr, QStringLiteral("nProt")).toString();
                if (!nProt.trimmed().isEmpty()) {
                    protocolo = grupo;
                    // Each group of another manifest passed on the way has left an alert, and the
                    // result is judged by an empty list. If ours is the second of three, the first
                    // adds XR01, the second fills nProt, and the list is emptied before leaving.
                    Gerador.ListaDeAlertas.clear();
                    break;
                }
                Gerador.wAlerta(u"XR01", u"PROTOCOLO/MDFe", u"Numero do protocolo", u"Nenhum valor informado");
            }
        }
    } else if (!QFileInfo::exists(PathRetConsSitMDFe)) {
        Gerador.wAlerta(u"XR06", u"SITUAÇÃO", u"SITUAÇÃO", u"Arquivo não encontrado");
    } else {
        TLeitor l;
        l.CarregarArquivo(PathRetConsSitMDFe);
        protocolo = ProtocoloDaConsulta(l.Arquivo);
    }
    // Both parts are stored even when alerts exist. A later GerarXML finds them filled and does
    // not read the files again, so clear both before pointing the paths elsewhere.
    XML_MDFe = documento;
    XML_Prot = protocolo;
    return Gerador.ListaDeAlertas.isEmpty();
}

bool TProcMDFe::GerarXML()
{
    // Old alerts must go first, because ReunirDosArquivos would take them for failures of its own.
    Gerador.ListaDeAlertas.clear();
    Gerador.ArquivoFormatoXML.clear();
    // Neither part given: both are gathered from the files named in the Path fields.
    if (XML_MDFe.isEmpty() && XML_Prot.isEmpty() && !ReunirDosArquivos())
        return false;
    const bool temMDFe = !XML_MDFe.isEmpty();
    const bool temProt = !XML_Prot.isEmpty();
    // Both parts are needed; one alone is a failure, never half a document.
    if (temMDFe != temProt) {
        Gerador.wAlerta(u"XR01", temMDFe ? u"PROTOCOLO/MDFe" : u"ID/MDFe",
                        temMDFe ? u"Numero do protocolo" : u"Numero da chave do MDFe", u"Nenhum valor informado");
        Gerador.ArquivoFormatoXML.clear();
        return false;
    }
    // Starting here drops the XML declaration and any wrapper before the manifest; xmlns has to be
    // the first attribute of the tag. The closing tag is searched only from that point on, and not
    // at all without a start, since indexOf counts a negative position from the end.
    const qsizetype inicio = XML_MDFe.indexOf(u"<MDFe xmlns");
    const qsizetype fim = inicio < 0 ? -1 : XML_MDFe.indexOf(u"</MDFe>", inicio);
    if (inicio < 0 || fim < 0) {
        Gerador.wAlerta(u"XR01", u"ID/MDFe", u"Numero da chave do MDFe", u"Nenhum valor informado");
        return false;
    }
    // The manifest is copied without reformatting because its signature covers the exact content.
    // The cut stops before the closing tag, which is why that tag is added again.
    Gerador.ArquivoFormatoXML = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><mdfeProc versao=\"") + Versao
        + QStringLiteral("\" xmlns=\"") + kNamespaceMDFe + QStringLiteral("\">") + XML_MDFe.mid(inicio, fim - inicio)
        + QStringLiteral("</MDFe>") + XML_Prot + QStringLiteral("</mdfeProc>");
    return true;
}

} // namespace quorel::mdfe
