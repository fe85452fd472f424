/*
 * Composes a whole authorised NF-e as a supplier would send it, and returns beside the XML the
 * same figures as plain values. The supplier's number decides its state, and with it the ICMS
 * rate, the CFOP, the city and the digits that open the access key. Items are priced and rounded
 * to the cent first; totals, taxes and instalments are then derived from those rounded lines, so
 * the text and the returned values agree. Nothing is random or kept between calls: the same input
 * gives the same key and the same XML.
 */
#include "program/dia/fornecedor.h"

#include "program/dia/loja.h"
#include "program/dia/montagem.h"

namespace quorel::dia {

namespace {

// The value is written without XML escaping, so it must hold no ampersand or angle bracket; the
// digits, dates and plain capitals passed in this code need none.
QString tag(const char* t, const QString& v)
{
    // Both values go through one arg call, so a percent sign inside the value is not taken for a
    // marker.
    return QStringLiteral("<%1>%2</%1>").arg(QString::fromLatin1(t), v);
}

// Two places, halves away from zero.
Currency centavos(Currency v)
{
    // Raw values carry four decimal places, so one cent is 100. For 1.2350 the raw 12350 plus 50,
    // divided by 100, gives 124, stored as 12400. Integer division cuts toward zero, which is why
    // a negative value takes minus 50 instead.
    const qint64 r = v.raw();
    const qint64 q = (r >= 0 ? r + 50 : r - 50) / 100;
    return Currency::fromRaw(q * 100);
}

} // namespace

// The 43 digits before the check digit are state 2, year and month 4, CNPJ 14, model 2, series 3,
// number 9, emission type 1 and code 8. Padding lengthens short numbers but does not cut long
// ones, and the CNPJ goes in as given, so it must be 14 digits without punctuation.
QString chaveAcesso(int uf, const QDate& emissao, const QString& cnpj, int modelo, int serie, int numero, int codigo)
{
    QString k = QStringLiteral("%1%2%3%4%5%6%7%8")
                    .arg(uf, 2, 10, QLatin1Char('0'))
                    .arg(emissao.toString(QStringLiteral("yyMM")))
                    .arg(cnpj)
                    .arg(modelo, 2, 10, QLatin1Char('0'))
                    .arg(serie, 3, 10, QLatin1Char('0'))
                    .arg(numero, 9, 10, QLatin1Char('0'))
                    .arg(1)
                    .arg(codigo, 8, 10, QLatin1Char('0'));
    // The sum starts at the rightmost digit; after weight 9 it returns to 2, so the ninth digit
    // from the right weighs 2 again.
    int soma = 0, peso = 2;
    for (qsizetype i = k.size() - 1; i >= 0; --i) {
        soma += k.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0. A
    // remainder of 4 gives 7.
    return k + QString::number(resto < 2 ? 0 : 11 - resto);
}

NotaEscrita escreverNotaFornecedor(const NotaFornecedor& n)
{
    NotaEscrita r;
    const QString cnpj = cnpjFornecedor(n.fornecedor);
    const QString uf = ufFornecedor(n.fornecedor);
    const bool mesmoEstado = uf == QLatin1String("MG");
    const int cuf = mesmoEstado ? 31 : 35;
    // The modulus keeps the code between 10000000 and 99999998, so it has eight digits. Note 1 of
    // supplier 1 gives 7919 + 104729, hence 10112648. The product is an int, so note numbers must
    // stay below about 271,000.
    const int codigo = 10000000 + (n.numero * 7919 + n.fornecedor * 104729) % 89999999;
    r.chave = chaveAcesso(cuf, n.emissao, cnpj, 55, 1, n.numero, codigo);
    const QString dh = n.emissao.toString(Qt::ISODate) + QStringLiteral("T09:00:00-03:00");
    QString dets;
    Currency pis, cofins;
    for (int i = 0; i < n.itens.size(); ++i) {
        const ItemFornecedor& it = n.itens[i];
        LinhaNotaFornecedor l;
        l.produto = it.produto;
        l.qtd = it.qtd;
        l.unitario = it.unitario;
        // Multiplying two raw values doubles the scale, and dividing by Escala restores it. A
        // quantity of 2.5 at 3.33 is 25000 * 33300 / 10000 = 83250, which rounds to 8.33.
        l.total = centavos(Currency::fromRaw(it.qtd.raw() * it.unitario.raw() / Currency::Escala));
        l.aliquota = mesmoEstado ? 18 : 12;
        l.base = l.total;
        // Taxes are taken on the rounded line total: 18 % of 8.33 is raw 14994, written as 1.50.
        l.icms = centavos(Currency::fromRaw(l.total.raw() * l.aliquota / 100));
        l.cfop = mesmoEstado ? QStringLiteral("5102") : QStringLiteral("6102");
        l.cst = QStringLiteral("00");
        // Rates in hundredths of a percent keep the sum in integers: 165 is 1.65 % and 760 is 7.60
        // %. On 8.33 they give 0.14 and 0.63.
        const Currency vPis = centavos(Currency::fromRaw(l.total.raw() * 165 / 10000));
        const Currency vCof = centavos(Currency::fromRaw(l.total.raw() * 760 / 10000));
        pis += vPis;
        cofins += vCof;
        r.total += l.total;
        r.base += l.base;
        r.icms += l.icms;
        dets += QStringLiteral("<det nItem=\"%1\"><prod>").arg(i + 1) + tag("cProd", QStringLiteral("F%1").arg(it.produto))
            + tag("cEAN", codigoBarras(it.produto)) + tag("xProd", QStringLiteral("MERCADORIA %1").arg(it.produto))
            + tag("NCM", QStringLiteral("10063021")) + tag("CFOP", l.cfop) + tag("uCom", QStringLiteral("UN"))
            + tag("qCom", it.qtd.toString(4)) + tag("vUnCom", it.unitario.toString(4)) + tag("vProd", l.total.toString(2))
            + tag("cEANTrib", codigoBarras(it.produto)) + tag("uTrib", QStringLiteral("UN")) + tag("qTrib", it.qtd.toString(4))
            + tag("vUnTrib", it.unitario.toString(4)) + tag("indTot", QStringLiteral("1")) + QStringLiteral("</prod><imposto><ICMS>")
            + QStringLiteral("<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>%1</vBC><pICMS>%2.00</pICMS><vICMS>%3</vICMS></ICMS00>")
                  .arg(l.base.toString(2))
                  .arg(l.aliquota)
                  .arg(l.icms.toString(2))
            + QStringLiteral("</ICMS><PIS><PISAliq><CST>01</CST><vBC>%1</vBC><pPIS>1.65</pPIS><vPIS>%2</vPIS></PISAliq></PIS>"
                             "<COFINS><COFINSAliq><CST>01</CST><vBC>%1</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>%3</vCOFINS></COFINSAliq>"
                             "</COFINS></imposto></det>")
                  .arg(l.total.toString(2), vPis.toString(2), vCof.toString(2));
        r.linhas << l;
    }
    QString cobr;
    // With no instalments the billing group is left out of the XML and the returned list stays
    // empty.
    if (n.parcelas > 0) {
        cobr = QStringLiteral("<cobr><fat><nFat>%1</nFat><vOrig>%2</vOrig><vDesc>0.00</vDesc><vLiq>%2</vLiq></fat>")
                   .arg(n.numero)
                   .arg(r.total.toString(2));
        Currency soma;
        for (int p = 1; p <= n.parcelas; ++p) {
            // The last instalment takes what the others left, so they add up to the total exactly.
            // 100.00 in three is 33.33, 33.33 and 33.34.
            const Currency v = p < n.parcelas ? centavos(Currency::fromRaw(r.total.raw() / n.parcelas)) : r.total - soma;
            soma += v;
            // Due dates count days, not months: a note of 31 January in a common year first falls
            // due on 2 March.
            const QDate venc = n.emissao.addDays(30 * p);
            r.parcelas << std::pair {venc, v};
            cobr += QStringLiteral("<dup>") + tag("nDup", QStringLiteral("%1").arg(p, 3, 10, QLatin1Char('0')))
                + tag("dVenc", venc.toString(Qt::ISODate)) + tag("vDup", v.toString(2)) + QStringLiteral("</dup>");
        }
        cobr += QStringLiteral("</cobr>");
    }
    const QString vNF = r.total.toString(2);
    // The state code, cNF, model, series, number and cDV repeat parts of the access key, and the
    // protocol repeats the key whole. Whoever changes one of them must change the call to
    // chaveAcesso too, or the document contradicts itself.
    r.xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
        + QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe versao=\"4.00\" Id=\"NFe%1\">").arg(r.chave)
        + QStringLiteral("<ide><cUF>%1</cUF><cNF>%2</cNF><natOp>VENDA DE MERCADORIA</natOp><mod>55</mod><serie>1</serie>")
              .arg(cuf)
              .arg(codigo, 8, 10, QLatin1Char('0'))
        + tag("nNF", QString::number(n.numero)) + tag("dhEmi", dh) + tag("dhSaiEnt", dh)
        + QStringLiteral("<tpNF>1</tpNF><idDest>%1</idDest><cMunFG>%2</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>%3</cDV>"
                         "<tpAmb>2</tpAmb><finNFe>1</finNFe><indFinal>0</indFinal><indPres>0</indPres><procEmi>0</procEmi>"
                         "<verProc>FORNECEDOR 1.0</verProc></ide><emit>")
              .arg(mesmoEstado ? 1 : 2)
              .arg(mesmoEstado ? 3118601 : 3550308)
              .arg(r.chave.right(1))
        + tag("CNPJ", cnpj) + tag("xNome", QStringLiteral("DISTRIBUIDORA %1 LTDA").arg(QChar(u'A' + n.fornecedor - 1)))
        + QStringLiteral("<enderEmit><xLgr>RODOVIA DOS FORNECEDORES</xLgr><nro>%1</nro><xBairro>DISTRITO INDUSTRIAL</xBairro>")
              .arg(1000 + n.fornecedor)
        + QStringLiteral("<cMun>%1</cMun><xMun>%2</xMun>")
              .arg(mesmoEstado ? 3118601 : 3550308)
              .arg(mesmoEstado ? QStringLiteral("CONTAGEM") : QStringLiteral("SAO PAULO"))
        + tag("UF", uf) + QStringLiteral("<CEP>%1</CEP></enderEmit><IE>ISENTO</IE><CRT>3</CRT></emit>").arg(mesmoEstado ? QStringLiteral("32000000") : QStringLiteral("01001000"))
        + QStringLiteral("<dest>") + tag("CNPJ", cnpjLoja())
        + QStringLiteral("<xNome>MERCEARIA SAO JOAO LTDA</xNome><enderDest><xLgr>RUA DAS FLORES</xLgr><nro>100</nro>"
                         "<xBairro>CENTRO</xBairro><cMun>3106200</cMun><xMun>BELO HORIZONTE</xMun><UF>MG</UF><CEP>30130000</CEP>"
                         "</enderDest><indIEDest>1</indIEDest><IE>0623079040081</IE></dest>")
        + dets + QStringLiteral("<total><ICMSTot>") + tag("vBC", r.base.toString(2)) + tag("vICMS", r.icms.toString(2))
        + QStringLiteral("<vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP><vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST>"
                         "<vFCPSTRet>0.00</vFCPSTRet>")
        + tag("vProd", r.total.toString(2))
        + QStringLiteral("<vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI><vIPIDevol>0.00</vIPIDevol>")
        + tag("vPIS", pis.toString(2)) + tag("vCOFINS", cofins.toString(2)) + QStringLiteral("<vOutro>0.00</vOutro>") + tag("vNF", vNF)
        + QStringLiteral("</ICMSTot></total><transp><modFrete>9</modFrete></transp>") + cobr
        + QStringLiteral("<pag><detPag><tPag>15</tPag><vPag>%1</vPag></detPag></pag></infNFe></NFe>").arg(vNF)
        + QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SEFAZ</verAplic>") + tag("chNFe", r.chave)
        + tag("dhRecbto", n.emissao.toString(Qt::ISODate) + QStringLiteral("T09:01:00-03:00"))
        + QStringLiteral("<nProt>1%1%2</nProt><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>")
              .arg(cuf)
              .arg(n.numero, 12, 10, QLatin1Char('0'));
    return r;
}

} // namespace quorel::dia
