/*
 * Joins a transport document and its authorisation protocol into one processed XML text.
 * TProcCTe::GerarXML takes both texts from memory or, when both are empty, loads them from files;
 * in file mode the protocol comes from the object's fields, a receipt answer or a consult answer.
 * The document element is found by string search and copied as text, not parsed and written again.
 * Problems are gathered as alerts in Gerador, and the final result is true when that list is
 * empty. The helpers at the top find Id attributes and load files.
 */
#include "fiscal/transport/cte/cte.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/datahora_fuso.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/xml/textoxml.h"

#include <QFile>
#include <QFileInfo>

namespace quorel::cte {

QString TInfCTe::VersaoStr() const
{
    // QString::number is locale-independent: the point is always the separator.
    return QStringLiteral("versao=\"") + QString::number(versao > 0 ? versao : 2.0, 'f', 2) + u'"';
}

namespace {

using textoxml::conteudo;
using textoxml::elemento;
using textoxml::escapar;
using textoxml::trecho;

// The first Id attribute whose value starts with "CTe", without those letters.
QString chaveDoId(const QString& xml)
{
    // The search goes on past Ids of other kinds. In a text holding Id="ID12" and then
    // Id="CTe3524", the first value fails the prefix test, de moves to its closing quote, and the
    // second pass returns "3524". An unclosed quote ends the search with an empty result.
    qsizetype de = 0;
    while (true) {
        const qsizetype i = xml.indexOf(QStringLiteral("Id=\""), de);
        if (i < 0) return {};
        const qsizetype inicio = i + 4;
        const qsizetype fim = xml.indexOf(u'"', inicio);
        if (fim < 0) return {};
        const QString valor = xml.mid(inicio, fim - inicio);
        if (valor.startsWith(u"CTe")) return valor.mid(3);
        de = fim;
    }
}

// The value of the attribute Id inside an opening tag's text, empty when absent.
QString atributoId(const QString& fonte)
{
    // The search stops at the first '>' so that an Id on a later element is not taken for this
    // one. The 4 added below is the length of Id=" and moves the position to the first character
    // of the value.
    const qsizetype fimTag = fonte.indexOf(u'>');
    const QString tag = fimTag < 0 ? fonte : fonte.left(fimTag);
    const qsizetype i = tag.indexOf(QStringLiteral("Id=\""));
    if (i < 0) return {};
    const qsizetype fim = tag.indexOf(u'"', i + 4);
    return fim < 0 ? QString() : tag.mid(i + 4, fim - i - 4);
}

QString lerTexto(const QString& caminho)
{
    // A file that cannot be opened gives the same empty string as an empty file, so callers that
    // need to tell them apart test for existence first.
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString t = QString::fromUtf8(f.readAll());
    if (t.startsWith(u'\xFEFF')) t.remove(0, 1);
    return t;
}

} // namespace

QString TProcCTe::ProtocoloDosCampos(const QString& atributoVersao, const QString& uf) const
{
    // An invalid dhRecbto leaves this text empty, and elemento then receives the empty value
    // instead of a made-up date.
    QString recebido;
    if (dhRecbto.isValid()) {
        recebido = uf.isEmpty() ? dhRecbto.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                                : DataHoraComFuso(dhRecbto, uf);
    }
    QString r = QStringLiteral("<protCTe ") + atributoVersao + QStringLiteral("><infProt");
    if (!Id.isEmpty()) r += QStringLiteral(" Id=\"") + escapar(Id) + u'"';
    r += u'>' + elemento("tpAmb", TpAmbToStr(tpAmb)) + elemento("verAplic", verAplic) + elemento("chCTe", chCTe)
        + elemento("dhRecbto", recebido) + elemento("nProt", nProt) + elemento("digVal", digVal)
        + elemento("cStat", QString::number(cStat)) + elemento("xMotivo", xMotivo) + QStringLiteral("</infProt>");
    // Either part is enough to open infFisco, and both elements are then passed on: with cMsg 0
    // and a filled xMsg, cMsg goes out with the text "0".
    if (cMsg > 0 || !xMsg.isEmpty())
        r += QStringLiteral("<infFisco>") + elemento("cMsg", QString::number(cMsg)) + elemento("xMsg", xMsg)
            + QStringLiteral("</infFisco>");
    return r + QStringLiteral("</protCTe>");
}

QString TProcCTe::ProtocoloDaConsulta(const QString& resposta) const
{
    // With status 101 the values are taken from infCanc. If that group is absent, or the status is
    // another one, infProt supplies them, so the second extraction must stay after the first and
    // keep its test for an empty fonte.
    const QString status = conteudo(resposta, QStringLiteral("cStat")).trimmed();
    QString fonte;
    if (status == u"101") fonte = trecho(resposta, QStringLiteral("<infCanc"), QStringLiteral("</infCanc>"));
    if (fonte.isEmpty()) fonte = trecho(resposta, QStringLiteral("<infProt"), QStringLiteral("</infProt>"));
    // The answer's texts are already XML: they are copied as they stand.
    auto daFonte = [&fonte](const char* tag) -> QString {
        const QString t = QString::fromLatin1(tag);
        return u'<' + t + u'>' + conteudo(fonte, t) + QStringLiteral("</") + t + u'>';
    };
    QString r = QStringLiteral("<protCTe versao=\"") + Versao + QStringLiteral("\"><infProt");
    const QString id = atributoId(fonte);
    if (!id.isEmpty()) r += QStringLiteral(" Id=\"") + id + u'"';
    r += u'>';
    // The order of this list is the order of the elements in infProt. It matches the order in
    // ProtocoloDosCampos, so both ways of building a protocol give the same sequence.
    for (const char* tag : {"tpAmb", "verAplic", "chCTe", "dhRecbto", "nProt", "digVal", "cStat", "xMotivo"})
        r += daFonte(tag);
    r += QStringLiteral("</infProt>");
    if (!conteudo(fonte, QStringLiteral("cMsg")).isEmpty())
        r += QStringLiteral("<infFisco>") + daFonte("cMsg") + daFonte("xMsg") + QStringLiteral("</infFisco>");
    return r + QStringLiteral("</protCTe>");
}

bool TProcCTe::GerarXML()
{
    // Alerts of an earlier run must go first, because both the wrapping step and the return value
    // depend on this list being empty.
    Gerador.ListaDeAlertas.clear();
    const bool temCTe = !XML_CTe.isEmpty();
    const bool temProt = !XML_prot.isEmpty();
    // One input without the other cannot make a processed document: say so and leave nothing behind
    // that a caller could mistake for the result.
    if (temCTe != temProt) {
        Gerador.ArquivoFormatoXML.clear();
        if (temCTe)
            Gerador.wAlerta(u"XR01", u"PROTOCOLO/CTe", u"Numero do protocolo", u"Nenhum valor informado");
        else
            Gerador.wAlerta(u"XR01", u"ID/CTe", u"Numero da chave do CTe", u"Nenhum valor informado");
        return false;
    }

    if (!temCTe) {
        // File mode: the document and its protocol come from disk.
        QString documento;
        QString protocolo;
        // The receipt loop below takes a filled nProt as the sign of a match. A number left over
        // from before would make it accept the first group, whatever its key.
        nProt.clear();
        if (QFileInfo::exists(PathCTe))
            documento = lerTexto(PathCTe);
        else
            Gerador.wAlerta(u"XR04", u"CTe", u"CTe", u"Arquivo não encontrado");
        chCTe = chaveDoId(documento);
        if (chCTe.trimmed().isEmpty())
            Gerador.wAlerta(u"XR01", u"ID/CTe", u"Numero da chave do CTe", u"Nenhum valor informado");

        // The sources have a fixed precedence: with no path set the object's own fields are used,
        // a receipt path comes next, and the consult path is read when the receipt path is empty.
        if (PathRetConsReciCTe.isEmpty() && PathRetConsSitCTe.isEmpty()) {
            if (!chCTe.isEmpty() || !nProt.isEmpty())
                protocolo = ProtocoloDosCampos(QStringLiteral("versao=\"") + Versao + u'"');
            else
                Gerador.wAlerta(u"XR06", u"RECIBO/SITUAÇÃO", u"RECIBO/SITUAÇÃO", u"Arquivo não encontrado");
        } else if (!PathRetConsReciCTe.isEmpty()) {
            if (!QFileInfo::exists(PathRetConsReciCTe)) {
                Gerador.wAlerta(u"XR06", u"PROTOCOLO", u"PROTOCOLO", u"Arquivo não encontrado");
            } else {
                TLeitor leitor;
                leitor.CarregarArquivo(PathRetConsReciCTe);
                // Groups are numbered from 1 and an empty one ends the list. If the wanted key is
                // in the second group, the first pass adds an alert and the second fills nProt,
                // keeps that group and removes the alert; without a match the alerts stay and
                // block the wrapping.
                for (int i = 1;; ++i) {
                    const QString grupo = leitor.rExtrai(1, QStringLiteral("protCTe"), {}, i);
                    if (grupo.isEmpty()) break;
                    if (leitor.rCampo(tcStr, QStringLiteral("chCTe")).toString() == chCTe)
                        nProt = leitor.rCampo(tcStr, QStringLiteral("nProt")).toString();
                    if (!nProt.trimmed().isEmpty()) {
                        protocolo = grupo;
                        Gerador.ListaDeAlertas.clear();
                        break;
                    }
                    Gerador.wAlerta(u"XR01", u"PROTOCOLO/CTe", u"Numero do protocolo", u"Nenhum valor informado");
                }
            }
        } else {
            if (!QFileInfo::exists(PathRetConsSitCTe))
                Gerador.wAlerta(u"XR06", u"SITUAÇÃO", u"SITUAÇÃO", u"Arquivo não encontrado");
            else
                protocolo = ProtocoloDaConsulta(lerTexto(PathRetConsSitCTe));
        }
        // What was loaded is kept in the object, so when both texts are filled a second call works
        // from memory and does not read the files again.
        XML_CTe = documento;
        XML_prot = protocolo;
    }

    if (Gerador.ListaDeAlertas.isEmpty() && !XML_CTe.isEmpty() && !XML_prot.isEmpty()) {
        chCTe = chaveDoId(XML_CTe);
        bool numerico = false;
        // The model is read from the key itself. A key whose model part is not a number counts as
        // model 57, which gives the CTe root and the cteProc envelope.
        int modelo = ExtrairModeloChaveAcesso(chCTe).toInt(&numerico);
        if (!numerico) modelo = 57;
        QString raiz = QStringLiteral("CTe");
        QString envelope = QStringLiteral("cteProc");
        if (modelo == 64) {
            raiz = QStringLiteral("GTVe");
            envelope = QStringLiteral("GTVeProc");
        } else if (modelo == 67) {
            raiz = QStringLiteral("CTeOS");
            envelope = QStringLiteral("cteOSProc");
        }
        // The text " xmlns" right after the name keeps a search for "<CTe" from stopping at
        // "<CTeOS". It also means that xmlns must be the first attribute of the document element.
        const QString abertura = u'<' + raiz + QStringLiteral(" xmlns");
        const QString fechamento = QStringLiteral("</") + raiz + u'>';
        const qsizetype inicio = XML_CTe.indexOf(abertura);
        const qsizetype fim = inicio < 0 ? -1 : XML_CTe.indexOf(fechamento, inicio);
        Gerador.ArquivoFormatoXML.clear();
        // A document element that cannot be found would leave an empty wrapper: that is a failure.
        if (inicio < 0 || fim < 0) {
            Gerador.wAlerta(u"XR01", u"ID/CTe", u"Numero da chave do CTe", u"Nenhum valor informado");
            return false;
        }
        Gerador.wTexto(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        Gerador.wGrupo(QString(envelope + QStringLiteral(" versao=\"") + Versao + QStringLiteral("\" xmlns=\"")
                               + kNamespaceCTe + u'"'));
        // fim is where the end tag starts, so the tag is added again after the cut. Anything
        // before the element, such as its own XML declaration, is left behind, since the envelope
        // has already written one. The element must be copied unchanged, because a signature
        // inside it covers its content.
        Gerador.wTexto(QString(XML_CTe.mid(inicio, fim - inicio) + fechamento));
        Gerador.wTexto(XML_prot);
        Gerador.wGrupo(QString(u'/' + envelope));
    }
    return Gerador.ListaDeAlertas.isEmpty();
}

} // namespace quorel::cte
