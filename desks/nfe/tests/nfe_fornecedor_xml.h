/*
 * Turns a small description of a purchase into the full text of an authorised NF-e inside its
 * nfeProc. The caller fills an NFeXml with items and, if wanted, instalments, and
 * nfeFornecedorXml() writes the item blocks first, since their sum feeds the totals, then joins
 * them with the fixed parts. Values go into the XML as given, without checks or escaping, so a
 * test can also describe a document whose figures disagree.
 */
#pragma once
// A supplier's NF-e as XML text, made to measure for the import tests and the benchmark: issuer,
// regime, items with their ICMS, instalments and a document total that may add extra costs.
#include <QList>
#include <QString>

namespace quorel::teste {

// Nothing is calculated between these fields: vProd is not derived from qCom and vUnCom, so a test
// that changes the quantity must set the total too. csosn is used only when the issuer's crt is 1,
// and cst and vICMS only otherwise.
struct ItemXml {
    QString cProd, xProd, cEAN = QStringLiteral("SEM GTIN"), uCom = QStringLiteral("CX"), qCom = QStringLiteral("1.0000"),
                          vUnCom = QStringLiteral("1.00"), vProd = QStringLiteral("1.00"), cst = QStringLiteral("00"),
                          vICMS = QStringLiteral("0.00"), cfop = QStringLiteral("5102"), csosn = QStringLiteral("102"),
                          vBCPis = QStringLiteral("0.00");
};

struct DupXml {
    QString nDup, dVenc, vDup;
};

struct NFeXml {
    // As with destDoc, 11 digits here are written as a CPF and any other length as a CNPJ.
    QString cnpj = QStringLiteral("12345678000195"), xNome = QStringLiteral("DISTRIBUIDORA TESTE LTDA"), uf = QStringLiteral("SP");
    int crt = 3;
    QString nNF = QStringLiteral("1234"), serie = QStringLiteral("1"), chave;
    QList<ItemXml> itens;
    QList<DupXml> dups;
    QString vNF; // empty: the products' sum
    QString doctype; // text put before the root (a DOCTYPE, to be refused)
    // The addressee: 11 digits a CPF, 14 a CNPJ.
    QString destDoc = QStringLiteral("11444777000161"), destNome = QStringLiteral("LOJA UM");
};

inline QString nfeFornecedorXml(const NFeXml& n)
{
    // Both values are replaced in one arg() call, so a value that itself holds %1 is left as it
    // is.
    auto tag = [](const char* t, const QString& v) { return QStringLiteral("<%1>%2</%1>").arg(QString::fromLatin1(t), v); };
    QString dets;
    double soma = 0;
    for (int i = 0; i < n.itens.size(); ++i) {
        const ItemXml& it = n.itens[i];
        soma += it.vProd.toDouble();
        // The regime picks the group. With crt 1 the element is ICMSSN102 whatever csosn says;
        // otherwise cst also names the element, so 00 gives ICMS00. The base and rate follow
        // vICMS: the exact text 0.00 makes both zero, and anything else gives a base of vProd and
        // a rate of 18.00. vICMS itself is not recalculated, so for vProd 100.00 the caller passes
        // 18.00 to have them agree.
        const QString icms = n.crt == 1
            ? QStringLiteral("<ICMSSN102><orig>0</orig><CSOSN>%1</CSOSN></ICMSSN102>").arg(it.csosn)
            : QStringLiteral("<ICMS%1><orig>0</orig><CST>%1</CST><modBC>3</modBC><vBC>%2</vBC><pICMS>%3</pICMS><vICMS>%4</vICMS></ICMS%1>")
                  .arg(it.cst, it.vICMS == QLatin1String("0.00") ? QStringLiteral("0.00") : it.vProd,
                       it.vICMS == QLatin1String("0.00") ? QStringLiteral("0.00") : QStringLiteral("18.00"), it.vICMS);
        // Items are numbered from 1. The last arg() belongs only to the PIS and COFINS piece,
        // where vBCPis fills both bases while their values stay 0.00.
        dets += QStringLiteral("<det nItem=\"%1\"><prod>").arg(i + 1) + tag("cProd", it.cProd) + tag("cEAN", it.cEAN)
            + tag("xProd", it.xProd) + tag("NCM", QStringLiteral("84713012")) + tag("CFOP", it.cfop) + tag("uCom", it.uCom)
            + tag("qCom", it.qCom) + tag("vUnCom", it.vUnCom) + tag("vProd", it.vProd) + tag("cEANTrib", it.cEAN)
            + tag("uTrib", it.uCom) + tag("qTrib", it.qCom) + tag("vUnTrib", it.vUnCom) + tag("indTot", QStringLiteral("1"))
            + QStringLiteral("</prod><imposto><ICMS>") + icms
            + QStringLiteral("</ICMS><PIS><PISAliq><CST>01</CST><vBC>%1</vBC><pPIS>1.65</pPIS><vPIS>0.00</vPIS></PISAliq></PIS>"
                             "<COFINS><COFINSAliq><CST>01</CST><vBC>%1</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>0.00</vCOFINS></COFINSAliq>"
                             "</COFINS></imposto></det>")
                  .arg(it.vBCPis);
    }
    // Two decimals are forced here because the sum is a double, and the totals are written as text
    // with cents.
    const QString vProd = QString::number(soma, 'f', 2);
    const QString vNF = n.vNF.isEmpty() ? vProd : n.vNF;
    QString cobr;
    // Without instalments the cobr group is left out altogether, rather than written empty.
    if (!n.dups.isEmpty()) {
        cobr = QStringLiteral("<cobr>");
        for (const DupXml& d : n.dups)
            cobr += QStringLiteral("<dup>") + tag("nDup", d.nDup) + tag("dVenc", d.dVenc) + tag("vDup", d.vDup) + QStringLiteral("</dup>");
        cobr += QStringLiteral("</cobr>");
    }
    const QString emitDoc = n.cnpj.size() == 11 ? tag("CPF", n.cnpj) : tag("CNPJ", n.cnpj);
    // The default is one fixed key of 44 digits, which does not follow cnpj, serie or nNF.
    // Documents that must be told apart by key each need their own chave.
    const QString chave = n.chave.isEmpty() ? QStringLiteral("3524011122233300018155001000001234100001234") + QStringLiteral("5") : n.chave;
    // The gap between the document total and the products goes to vOutro, so the totals still add
    // up: items of 100.00 with vNF 110.00 give 10.00. A vNF below the sum gives a negative amount.
    const QString outro = QString::number(vNF.toDouble() - soma, 'f', 2);
    // The XML declaration is 38 characters long, so left() keeps it whole or drops it. It is
    // dropped when doctype is set, because a declaration is valid only at the very start of a
    // document. Further down, the same chave goes into both the infNFe Id, after the NFe prefix,
    // and the protocol's chNFe, and the tax totals stay at zero whatever the items carry.
    return n.doctype + QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>").left(n.doctype.isEmpty() ? 38 : 0)
        + QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe%1\">").arg(chave)
        + QStringLiteral("<ide><cUF>35</cUF><cNF>00001234</cNF><natOp>VENDA</natOp><mod>55</mod>") + tag("serie", n.serie)
        + tag("nNF", n.nNF)
        + QStringLiteral("<dhEmi>2024-01-10T10:00:00-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG>"
                         "<tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>5</cDV><tpAmb>2</tpAmb><finNFe>1</finNFe><indFinal>0</indFinal>"
                         "<indPres>0</indPres><procEmi>0</procEmi><verProc>1</verProc></ide><emit>")
        + emitDoc + tag("xNome", n.xNome)
        + QStringLiteral("<enderEmit><xLgr>RUA A</xLgr><nro>1</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>CIDADE</xMun>")
        + tag("UF", n.uf) + QStringLiteral("<CEP>01001000</CEP></enderEmit><IE>123456789</IE>") + tag("CRT", QString::number(n.crt))
        + QStringLiteral("</emit><dest>") + (n.destDoc.size() == 11 ? tag("CPF", n.destDoc) : tag("CNPJ", n.destDoc)) + tag("xNome", n.destNome)
        + QStringLiteral("<enderDest><xLgr>RUA B</xLgr><nro>2</nro>"
                         "<xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF></enderDest><indIEDest>9</indIEDest></dest>")
        + dets + QStringLiteral("<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP>"
                                "<vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet>")
        + tag("vProd", vProd)
        + QStringLiteral("<vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI>"
                         "<vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS>")
        + tag("vOutro", outro) + tag("vNF", vNF)
        + QStringLiteral("</ICMSTot></total><transp><modFrete>9</modFrete></transp>") + cobr
        + QStringLiteral("<pag><detPag><tPag>15</tPag><vPag>%1</vPag></detPag></pag></infNFe></NFe>").arg(vNF)
        + QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>1</verAplic>") + tag("chNFe", chave)
        + QStringLiteral("<dhRecbto>2024-01-10T10:01:00-03:00</dhRecbto><nProt>135240000000001</nProt><cStat>100</cStat>"
                         "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>");
}

} // namespace quorel::teste
