/*
 * Writes the batch, consult and open-manifest requests, and reads the answers to the last two. The
 * request writers empty their generator, write the root group with its fields and succeed when no
 * alert was recorded. The readers extract the root group, copy the answer's own fields and then
 * walk the numbered groups inside it. Their values come from whichever group the reader extracted
 * last, so the order of extraction matters.
 */
#include "fiscal/transport/mdfe/mensagens.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/xml/leitor_campos.h"
#include "fiscal/core/texto_fixo.h"
#include "fiscal/core/xml/validadorutil.h"
#include "fiscal/transport/mdfe/leitura.h"

namespace quorel::mdfe {

namespace {

using fiscal::detail::apenasDigitos;

// Gives the inside of the opening tag without angle brackets, the form wGrupo takes;
// MontarEnviMDFe adds the brackets itself.
QString raiz(const char* nome, const QString& versao)
{
    return QString::fromLatin1(nome) + QStringLiteral(" xmlns=\"") + kNamespaceMDFe + QStringLiteral("\" versao=\"")
        + versao + u'"';
}

} // namespace

QString MontarEnviMDFe(const QString& versao, qint64 idLote, const QStringList& documentos)
{
    QString r = u'<' + raiz("enviMDFe", versao) + QStringLiteral("><idLote>") + QString::number(idLote)
        + QStringLiteral("</idLote>");
    // Each text is a copy, so cutting it leaves the caller's list as it was.
    for (QString d : documentos) {
        // XML allows a declaration only at the very start of a document, so one inside the batch
        // would make it unreadable. With <?xml version="1.0"?> the mark ?> is at position 19 and
        // 21 characters are removed.
        if (d.startsWith(u"<?xml")) d.remove(0, d.indexOf(u"?>") + 2);
        r += d.trimmed();
    }
    return r + QStringLiteral("</enviMDFe>");
}

bool TConsSitMDFe::GerarXML()
{
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.wGrupo(raiz("consSitMDFe", Versao));
    Gerador.wCampo(tcStr, u"CP03", u"tpAmb", 1, 1, 1, TpAmbToStr(tpAmb), u"Identificação do Ambiente");
    Gerador.wCampo(tcStr, u"CP04", u"xServ", 9, 9, 1, u"CONSULTAR", u"Serviço Solicitado");
    Gerador.wCampo(tcEsp, u"CP05", u"chMDFe", 44, 44, 1, apenasDigitos(chMDFe), u"Chave de Acesso do MDF-e");
    // The key is checked after it is written: a wrong one still yields the complete message, but
    // the result is false.
    if (!ValidarChave(apenasDigitos(chMDFe)))
        Gerador.wAlerta(u"CP05", u"chMDFe", u"Chave de Acesso do MDF-e", u"Chave do MDFe inválida");
    Gerador.wGrupo(u"/consSitMDFe");
    return Gerador.ListaDeAlertas.isEmpty();
}

bool TRetConsSitMDFe::LerXml()
{
    try {
        const leitura::Campos c {Leitor};
        bool ok = false;
        leitura::RecusarDeclaracoes(Leitor.Arquivo);
        if (Leitor.rExtrai(1, QStringLiteral("retConsSitMDFe")).isEmpty()) return false;
        versao = Leitor.rAtributo(QStringLiteral("versao="));
        tpAmb = StrToTpAmb(ok, c.texto("tpAmb"));
        verAplic = c.texto("verAplic");
        // The answer's own elements come before its protocol and events.
        {
            TLeitor proprio;
            QString g = Leitor.Grupo;
            // The second search runs on the text already shortened, so the cut falls at whichever
            // group comes first. Without it, a cStat or xMotivo missing from the answer itself
            // could be taken from the protocol or an event.
            for (const char* sub : {"<protMDFe", "<procEventoMDFe"})
                if (const qsizetype p = g.indexOf(QString::fromLatin1(sub)); p >= 0) g.truncate(p);
            proprio.Grupo = g;
            const leitura::Campos k {proprio};
            cStat = k.inteiro("cStat");
            xMotivo = k.texto("xMotivo");
            cUF = k.inteiro("cUF");
        }
        if ((cStat == 100 || cStat == 101 || cStat == 132) && !Leitor.rExtrai(2, QStringLiteral("protMDFe")).isEmpty()) {
            // Kept now, because extracting infProt next replaces the group held by the reader.
            XMLprotMDFe = Leitor.Grupo;
            if (!Leitor.rExtrai(3, QStringLiteral("infProt")).isEmpty()) {
                LerProtocolo(Leitor, protMDFe);
                chMDFe = protMDFe.chMDFe;
            }
        }
        // The list is emptied so that a second reading does not append to the events of the first.
        procEventoMDFe.Clear();
        for (int n = 1; !Leitor.rExtrai(1, QStringLiteral("procEventoMDFe"), {}, n).isEmpty(); ++n) {
            TRetEventoMDFe& e = procEventoMDFe.New().RetEventoMDFe;
            // Every event gets its own reader over its own text, which leaves this reader's
            // position for the next number untouched.
            e.Leitor.Arquivo = Leitor.Grupo;
            e.XML = Leitor.Grupo;
            e.LerXml();
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TConsMDFeNaoEnc::GerarXML()
{
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.wGrupo(raiz("consMDFeNaoEnc", Versao));
    Gerador.wCampo(tcStr, u"CP03", u"tpAmb", 1, 1, 1, TpAmbToStr(tpAmb), u"Identificação do Ambiente");
    // The 24 counts characters, 9 + 1 + 3 + 1 + 10; in UTF-8 the text takes 25 bytes because of
    // the accented letter.
    wCampoFixo(Gerador, u"CP04", u"xServ", 24, 24, u"CONSULTAR NÃO ENCERRADOS", u"Serviço Solicitado");
    Gerador.wCampoCNPJCPF(u"CP05", u"CP05a", apenasDigitos(CNPJCPF), true, true);
    Gerador.wGrupo(u"/consMDFeNaoEnc");
    return Gerador.ListaDeAlertas.isEmpty();
}

bool TRetConsMDFeNaoEnc::LerXml()
{
    try {
        const leitura::Campos c {Leitor};
        bool ok = false;
        leitura::RecusarDeclaracoes(Leitor.Arquivo);
        if (Leitor.rExtrai(1, QStringLiteral("retConsMDFeNaoEnc")).isEmpty()) return false;
        versao = Leitor.rAtributo(QStringLiteral("versao="));
        tpAmb = StrToTpAmb(ok, c.texto("tpAmb"));
        verAplic = c.texto("verAplic");
        cStat = c.inteiro("cStat");
        xMotivo = c.texto("xMotivo");
        cUF = c.inteiro("cUF");
        // A fresh list keeps repeated readings from adding up; an answer without any infMDFe gives
        // true and an empty list.
        InfMDFe = TRetInfMDFeCollection();
        for (int n = 1; !Leitor.rExtrai(1, QStringLiteral("infMDFe"), {}, n).isEmpty(); ++n) {
            TRetInfMDFeCollectionItem& i = InfMDFe.New();
            // Reads from the group just extracted, which is why the answer's own fields had to be
            // read before this loop.
            i.chMDFe = c.texto("chMDFe");
            i.nProt = c.texto("nProt");
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace quorel::mdfe
