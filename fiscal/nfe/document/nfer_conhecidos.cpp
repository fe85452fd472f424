// The elements the NF-e reader takes into the model, and the pass that lists every other one.
// A document may carry groups newer than this reader (the tax reform's IBS/CBS groups, say): what
// it does not know is not silently dropped but named in Avisos, so no caller stores such a
// document as whole without knowing.
#include "fiscal/nfe/document/nfer.h"

#include <QSet>
#include <QXmlStreamReader>

namespace quorel {

namespace {

// Every element name the reader reads, as a group it enters or as a value it takes. A name
// is known wherever it appears; a name not in the table makes its whole element unread.
const QSet<QString>& elementosConhecidos()
{
    static const QSet<QString> nomes = [] {
        static const char* const lista[] = {
            // the document, its envelope and the protocol
            "nfeProc", "NFe", "infNFe", "protNFe", "infProt", "infNFeSupl", "qrCode", "urlChave",
            // identification and parties
            "ide", "cUF", "cNF", "natOp", "indPag", "mod", "serie", "nNF", "dEmi", "dhEmi", "dSaiEnt", "dhSaiEnt",
            "hSaiEnt", "tpNF", "idDest", "cMunFG", "tpImp", "tpEmis", "cDV", "tpAmb", "finNFe", "indFinal", "indPres",
            "indIntermed", "procEmi", "verProc", "dhCont", "xJust", "NFref", "refNFe", "refNFeSig", "refCTe", "refNF",
            "refNFP", "refECF", "AAMM", "CNPJ", "CPF", "IE", "IEST", "IM", "CNAE", "CRT", "xNome", "xFant", "emit",
            "enderEmit", "dest", "enderDest", "xLgr", "nro", "xCpl", "xBairro", "cMun", "xMun", "UF", "CEP", "cPais",
            "xPais", "fone", "email", "idEstrangeiro", "indIEDest", "ISUF", "avulsa", "xOrgao", "matr", "dEmi", "nDAR",
            "vDAR", "repEmi", "dPag", "retirada", "entrega", "autXML", "nECF", "nCOO",
            // items
            "det", "prod", "cProd", "cEAN", "cBarra", "xProd", "NCM", "NVE", "CEST", "indEscala", "CNPJFab", "cBenef",
            "EXTIPI", "CFOP", "uCom", "qCom", "vUnCom", "vProd", "cEANTrib", "cBarraTrib", "uTrib", "qTrib", "vUnTrib",
            "vFrete", "vSeg", "vDesc", "vOutro", "indTot", "DI", "nDI", "dDI", "xLocDesemb", "UFDesemb", "dDesemb",
            "tpViaTransp", "vAFRMM", "tpIntermedio", "UFTerceiro", "cExportador", "adi", "nAdicao", "nSeqAdic",
            "cFabricante", "vDescDI", "nDraw", "detExport", "exportInd", "nRE", "chNFe", "qExport", "xPed", "nItemPed",
            "nFCI", "rastro", "nLote", "qLote", "dFab", "dVal", "cAgreg", "veicProd", "tpOp", "chassi", "cCor", "xCor",
            "pot", "cilin", "pesoL", "pesoB", "nSerie", "tpComb", "nMotor", "CMT", "dist", "anoMod", "anoFab", "tpPint",
            "tpVeic", "espVeic", "VIN", "condVeic", "cMod", "cCorDENATRAN", "lota", "tpRest", "med", "cProdANVISA",
            "xMotivoIsencao", "vPMC", "arma", "tpArma", "descr", "comb", "cProdANP", "descANP", "pGLP", "pGNn", "pGNi",
            "vPart", "CODIF", "qTemp", "UFCons", "CIDE", "qBCProd", "vAliqProd", "vCIDE", "encerrante", "nBico",
            "nBomba", "nTanque", "vEncIni", "vEncFin", "pBio", "origComb", "indImport", "cUFOrig", "pOrig", "nRECOPI",
            "infAdProd", "obsItem", "obsCont", "obsFisco", "xCampo", "xTexto", "impostoDevol", "pDevol", "vIPIDevol",
            // item taxes
            "imposto", "vTotTrib", "ICMS", "ICMS00", "ICMS02", "ICMS10", "ICMS15", "ICMS20", "ICMS30", "ICMS40",
            "ICMS51", "ICMS53", "ICMS60", "ICMS61", "ICMS70", "ICMS90", "ICMSPart", "ICMSST", "ICMSSN101",
            "ICMSSN102", "ICMSSN201", "ICMSSN202", "ICMSSN500", "ICMSSN900", "orig", "CST", "CSOSN", "modBC", "vBC",
            "pRedBC", "pICMS", "vICMS", "vBCFCP", "pFCP", "vFCP", "modBCST", "pMVAST", "pRedBCST", "vBCST", "pICMSST",
            "vICMSST", "vBCFCPST", "pFCPST", "vFCPST", "vICMSDeson", "motDesICMS", "vICMSOp", "pDif", "vICMSDif",
            "vBCSTRet", "pST", "vICMSSubstituto", "vICMSSTRet", "vBCFCPSTRet", "pFCPSTRet", "vFCPSTRet", "pRedBCEfet",
            "vBCEfet", "pICMSEfet", "vICMSEfet", "pCredSN", "vCredICMSSN", "pBCOp", "UFST", "vBCSTDest", "vICMSSTDest",
            "vICMSSTDeson", "motDesICMSST", "pFCPDif", "vFCPDif", "vFCPEfet", "qBCMono", "adRemICMS", "vICMSMono",
            "qBCMonoReten", "adRemICMSReten", "vICMSMonoReten", "pRedAdRem", "motRedAdRem", "vICMSMonoOp",
            "qBCMonoDif", "adRemICMSDif", "vICMSMonoDif", "qBCMonoRet", "adRemICMSRet", "vICMSMonoRet", "ICMSUFDest",
            "vBCUFDest", "pFCPUFDest", "pICMSUFDest", "pICMSInter", "pICMSInterPart", "vFCPUFDest", "vICMSUFDest",
            "vICMSUFRemet", "IPI", "CNPJProd", "cSelo", "qSelo", "cEnq", "clEnq", "IPITrib", "IPINT", "pIPI", "qUnid",
            "vUnid", "vIPI", "II", "vDespAdu", "vII", "vIOF", "PIS", "PISAliq", "PISQtde", "PISNT", "PISOutr", "pPIS",
            "vPIS", "qBCProd", "vAliqProd", "PISST", "indSomaPISST", "COFINS", "COFINSAliq", "COFINSQtde", "COFINSNT",
            "COFINSOutr", "pCOFINS", "vCOFINS", "COFINSST", "indSomaCOFINSST", "ISSQN", "vAliq", "vISSQN",
            "cListServ", "vDeducao", "vDescIncond", "vDescCond", "vISSRet", "indISS", "cServico", "cPais", "nProcesso",
            "indIncentivo", "ICMSCons", "ICMSComb", "ICMSInter", "vBCICMSSTCons", "vICMSSTCons", "vBCICMS",
            "vBCICMSST",
            // totals
            "total", "ICMSTot", "vFCPUFDest", "vICMSMonoReten", "vNF", "vST", "vServ", "ISSQNtot", "dCompet",
            "vRetPIS", "vRetCOFINS", "vRetCSLL", "vBCIRRF", "vIRRF", "vBCRetPrev", "vRetPrev", "cRegTrib", "vISS",
            "retTrib", "vFCPSTRet", "vICMSRet", "vBCRet",
            // transport, collection, payment
            "transp", "modFrete", "transporta", "xEnder", "retTransp", "vServ", "pICMSRet", "vBCRet", "veicTransp",
            "placa", "RNTC", "reboque", "vagao", "balsa", "vol", "qVol", "esp", "marca", "nVol", "lacres", "nLacre",
            "cobr", "fat", "nFat", "vOrig", "vLiq", "dup", "nDup", "dVenc", "vDup", "pag", "detPag", "indPag", "tPag",
            "xPag", "vPag", "card", "tpIntegra", "CNPJ", "tBand", "cAut", "vTroco", "infIntermed", "idCadIntTran",
            // additional data and the rest
            "infAdic", "infAdFisco", "infCpl", "procRef", "nProc", "indProc", "tpAto", "exporta", "UFSaidaPais",
            "xLocExporta", "xLocDespacho", "UFEmbarq", "xLocEmbarq", "compra", "xNEmp", "xCont", "cana", "safra", "ref",
            "forDia", "qtde", "qTotMes", "qTotAnt", "qTotGer", "deduc", "xDed", "vDed", "vFor", "vTotDed", "vLiqFor",
            "infRespTec", "xContato", "idCSRT", "hashCSRT",
            // the protocol's values
            "verAplic", "dhRecbto", "nProt", "digVal", "cStat", "xMotivo", "cMsg", "xMsg",
        };
        QSet<QString> s;
        for (const char* n : lista)
            s.insert(QString::fromLatin1(n));
        return s;
    }();
    return nomes;
}

} // namespace

// Walks the document and names, by its path, each value inside an element the reader does not
// know (the element itself when it holds no other). The signature is read apart and skipped.
void TNFeR::ListarNaoLidos()
{
    const QSet<QString>& conhecidos = elementosConhecidos();
    QXmlStreamReader x(Leitor.Arquivo);
    QStringList caminho;
    int desconhecidoEm = -1; // depth of the unknown element being listed, -1 outside one
    int assinaturaEm = -1;
    bool temFilho = false;
    while (!x.atEnd()) {
        const QXmlStreamReader::TokenType t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            QString nome = x.name().toString();
            if (nome == u"det") {
                const QString n = x.attributes().value(QLatin1StringView("nItem")).toString();
                if (!n.isEmpty()) nome += u'[' + n + u']';
            }
            caminho.append(nome);
            const int nivel = int(caminho.size());
            if (assinaturaEm < 0 && x.name() == u"Signature") assinaturaEm = nivel;
            if (assinaturaEm < 0 && desconhecidoEm < 0 && !conhecidos.contains(x.name().toString()))
                desconhecidoEm = nivel;
            temFilho = false; // until an element ends inside this one
            continue;
        }
        if (t == QXmlStreamReader::EndElement) {
            const int nivel = int(caminho.size());
            if (desconhecidoEm >= 0 && !temFilho)
                Avisos.append(QStringLiteral("Elemento não lido: %1").arg(caminho.join(u'/')));
            if (nivel == desconhecidoEm) desconhecidoEm = -1;
            if (nivel == assinaturaEm) assinaturaEm = -1;
            caminho.removeLast();
            temFilho = true; // the parent held this element
            continue;
        }
    }
}

} // namespace quorel
