/*
 * Turns the answers to a batch send and to a situation query into fields. Both readers reset
 * everything, narrow Leitor.Grupo to the root and read the general fields first, since later
 * extractions move Grupo elsewhere. The situation reader then uses cStat to decide whether the
 * protocol and the cancellation are read, and hands each event to a reader of its own.
 */
#include "fiscal/nfe/messages/servicos_autorizacao.h"

#include "fiscal/core/xml/leitor_campos.h"

#include <algorithm>
#include <iterator>

namespace quorel {

using leitura::Campos;

bool TretEnvNFe::LerXml()
{
    versao.clear();
    tpAmb = TpcnTipoAmbiente::taProducao;
    cStat = cUF = 0;
    verAplic.clear();
    xMotivo.clear();
    infRec = TInfREC();
    try {
        Leitor.Grupo = Leitor.Arquivo;
        if (Leitor.rExtrai(1, QStringLiteral("retEnviNFe")).isEmpty()) return false;
        const Campos c {Leitor};
        versao = Leitor.rAtributo(QStringLiteral("versao="));
        tpAmb = StrToTpAmb(c.texto(u"tpAmb"));
        verAplic = c.texto(u"verAplic");
        xMotivo = c.texto(u"xMotivo");
        cStat = c.inteiro(u"cStat");
        cUF = c.inteiro(u"cUF");
        infRec.nRec = c.texto(u"nRec");
        infRec.dhRecbto = c.dataHora(u"dhRecbto");
        infRec.tMed = c.inteiro(u"tMed");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

TRetEventoNFeCollectionItem& TRetEventoNFeCollection::New()
{
    // Each item has its own allocation, so a reference returned earlier stays valid while the list
    // grows, until Clear destroys the items.
    m_itens.push_back(std::make_unique<TRetEventoNFeCollectionItem>());
    return *m_itens.back();
}

bool TRetConsSitNFe::LerXml()
{
    versao.clear();
    tpAmb = TpcnTipoAmbiente::taProducao;
    verAplic.clear();
    cStat = cUF = 0;
    xMotivo.clear();
    dhRecbto = QDateTime();
    chNFe.clear();
    protNFe.Assign(TProcNFe());
    retCancNFe = TRetCancNFe();
    procEventoNFe.Clear();
    nRec.clear();
    XMLprotNFe.clear();
    try {
        Leitor.Grupo = Leitor.Arquivo;
        if (Leitor.rExtrai(1, QStringLiteral("retConsSitNFe")).isEmpty()) return false;
        const Campos c {Leitor};
        versao = Leitor.rAtributo(QStringLiteral("versao="));
        tpAmb = StrToTpAmb(c.texto(u"tpAmb"));
        verAplic = c.texto(u"verAplic");
        nRec = c.texto(u"nRec");
        xMotivo = c.texto(u"xMotivo");
        chNFe = c.texto(u"chNFe");
        cStat = c.inteiro(u"cStat");
        cUF = c.inteiro(u"cUF");
        dhRecbto = c.dataHora(u"dhRecbto");

        // The answer's own cStat decides, not the protocol's. With 100 only the protocol is read,
        // with 101 the cancellation below as well, and with a code outside both lists neither,
        // even if the elements are present.
        static constexpr int kComProtocolo[] = {100, 101, 104, 110, 150, 151, 155, 301, 302, 303};
        if (std::find(std::begin(kComProtocolo), std::end(kComProtocolo), cStat) != std::end(kComProtocolo)
            && !Leitor.rExtrai(1, QStringLiteral("protNFe")).isEmpty()) {
            // Copied before the next extraction narrows Grupo to infProt. If infProt is missing,
            // this text is kept while protNFe stays blank.
            XMLprotNFe = Leitor.Grupo;
            if (!Leitor.rExtrai(2, QStringLiteral("infProt")).isEmpty()) {
                protNFe.tpAmb = StrToTpAmb(c.texto(u"tpAmb"));
                protNFe.verAplic = c.texto(u"verAplic");
                protNFe.chNFe = c.texto(u"chNFe");
                protNFe.nProt = c.texto(u"nProt");
                protNFe.digVal = c.texto(u"digVal");
                protNFe.xMotivo = c.texto(u"xMotivo");
                protNFe.xMsg = c.texto(u"xMsg");
                protNFe.dhRecbto = c.dataHora(u"dhRecbto");
                protNFe.cStat = c.inteiro(u"cStat");
                protNFe.cMsg = c.inteiro(u"cMsg");
            }
        }

        // Level 1 again, so the search is not confined to the infProt left in Grupo by the block
        // above.
        if ((cStat == 101 || cStat == 151 || cStat == 155) && !Leitor.rExtrai(1, QStringLiteral("infCanc")).isEmpty()) {
            retCancNFe.tpAmb = StrToTpAmb(c.texto(u"tpAmb"));
            retCancNFe.verAplic = c.texto(u"verAplic");
            retCancNFe.xMotivo = c.texto(u"xMotivo");
            retCancNFe.nProt = c.texto(u"nProt");
            retCancNFe.chNFE = c.texto(u"chNFe");
            retCancNFe.cStat = c.inteiro(u"cStat");
            retCancNFe.cUF = c.inteiro(u"cUF");
            retCancNFe.dhRecbto = c.dataHora(u"dhRecbto");
        }

        // Events are read whatever cStat says. Each element found adds an entry, even if its own
        // LerXml answers false, and XML is set after that call so the read cannot overwrite it.
        for (int i = 1; !Leitor.rExtrai(1, QStringLiteral("procEventoNFe"), {}, i).isEmpty(); ++i) {
            TRetEventoNFe& r = procEventoNFe.New().RetEventoNFe;
            r.Leitor.Arquivo = Leitor.Grupo;
            r.LerXml();
            r.XML = Leitor.Grupo.toUtf8();
        }
        return true;
    } catch (const std::exception&) {
        // Fields and events read before the failure remain, so after false the contents may be
        // partial.
        return false;
    }
}

} // namespace quorel
