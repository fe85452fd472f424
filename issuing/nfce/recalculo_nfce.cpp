/*
 * Works out an NFC-e's lines and totals in two directions: from the product register, or from an
 * XML. AtualizaImpostosNFCe rewrites the detail rows one by one and then sums them in SQL into the
 * master, so the lines must be finished before the totals are read. AtualizaNFCe parses the XML
 * into memory first, then replaces the lines and copies the header totals from the document
 * instead of adding them up. CorrigeDivergencia picks the documents for that second path. The
 * writes run inside emTransacao, so a throw there undoes a half-done document. The component's
 * note list is shared state that a rebuild empties and refills.
 */
#include "issuing/nfce/recalculo_nfce.h"

#include "app/data/dados.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "base/logwriter.h"
#include "fiscal/core/tables/tabelas.h"
#include "fiscal/core/tables/tributos_aproximados.h"
#include "issuing/registros_nfce.h"
#include "fiscal/nfe/componente_nfe.h"

#include <QSqlQuery>
#include <climits>

namespace quorel::issuing {

namespace {

// Money bound as its exact decimal text (the driver would pass a double).
QVariant dinheiro(Currency c)
{
    return c.toString(2);
}

// An Erro gives its message directly as a QString; another exception only has the bytes of what(),
// read here as UTF-8.
QString textoErro(const std::exception& e)
{
    if (const auto* erro = dynamic_cast<const Erro*>(&e))
        return erro->mensagem();
    return QString::fromUtf8(e.what());
}

// Trimmed text of a column by name. NULL comes out as an empty string, so callers test isEmpty()
// and need no separate NULL check.
QString texto(const QSqlQuery& q, const char* campo)
{
    return q.value(QString::fromLatin1(campo)).toString().trimmed();
}

// The members start at zero, and somarLinhas fills them by position, so a new sum has to be added
// here, in its SELECT and in its pointer list alike.
struct Soma {
    Currency subtotal, desconto, outros, baseIcms, valorIcms, baseIss, valorIss, basePis, valorPis, baseCofins,
        valorCofins, tribMun, tribImp, tribEst, tribFed;
};

// The sums of the lines (qrySomaNFCe), each rounded to two decimals.
Soma somarLinhas(Conexao& c, int nfce)
{
    // An aggregate without GROUP BY gives one row even when the document has no lines; its sums
    // are then NULL.
    QSqlQuery q = c.executar(
        QStringLiteral("SELECT SUM(VALOR_ITEM), SUM(VDESCONTO), SUM(OUTROS), SUM(BASE_ICMS), SUM(VALOR_ICMS), SUM(BASE_ISS), "
                       "SUM(VALOR_ISS), SUM(BASE_PIS_ICMS), SUM(VALOR_PIS_ICMS), SUM(BASE_COFINS_ICMS), SUM(VALOR_COFINS_ICMS), "
                       "SUM(TRIB_MUN), SUM(TRIB_IMP), SUM(TRIB_EST), SUM(TRIB_FED) FROM NFCE_DETALHE WHERE FKVENDA = ?"),
        {nfce});
    Soma s;
    if (!q.next())
        return s;
    // Entry i receives column i of the SELECT above. Swapping two entries would still compile and
    // would store, for example, the PIS base as the ISS value.
    Currency* campos[] = {&s.subtotal, &s.desconto, &s.outros, &s.baseIcms, &s.valorIcms,
                          &s.baseIss, &s.valorIss, &s.basePis, &s.valorPis, &s.baseCofins,
                          &s.valorCofins, &s.tribMun, &s.tribImp, &s.tribEst, &s.tribFed};
    for (int i = 0; i < 15; ++i)
        *campos[i] = SimpleRoundTo(dinheiroDe(q.value(i)), 2);
    return s;
}

// An UPDATE that matches no row is not an SQL error, so the row count is the only sign that the
// row has gone. Throwing inside the caller's transaction also takes back what was written before
// it.
void exigirUmaLinha(const QSqlQuery& q, const QString& oque)
{
    if (q.numRowsAffected() != 1)
        throw Erro(oque + QStringLiteral(" não foi encontrada (alterada ou excluída em outro terminal)."));
}

} // namespace

Currency valorPercentual(Currency t, Currency aliquota)
{
    // t × rate has eight decimals; rounding it to whole units and shifting two places gives the
    // rounding of t × rate ÷ 100 to two decimals, exactly.
    const Currency unidades = multiplicar(t, aliquota, Arredondamento::MeioParaCima, 0);
    // The product is already a whole number of units, so its raw value divides by 100 without
    // remainder. For t = 2.50 at 5%: 2.50 × 5 = 12.5, rounded to 13, shifted to 0.13. Rounding
    // first to more decimals and then again to two could move a half the wrong way.
    return Currency::fromRaw(unidades.raw() / 100);
}

void AtualizaImpostosNFCe(TDados& dados, int nfce)
{
    Conexao& c = dados.Conexao;
    const int empresa = empresaEmUso(dados);
    const MestreNFCe mestre = lerMestreNFCe(dados, nfce);
    // With CRT 1 the rates, bases and values of ICMS, PIS and COFINS are written as zero, whatever
    // the product register holds.
    const bool simples = c.valor(QStringLiteral("SELECT CRT FROM EMPRESA WHERE CODIGO = ?"), {empresa}).toInt() == 1;

    // Lines and master share this transaction: an error at the fifth line also undoes the four
    // already updated, and totals are not stored over a partly recalculated set.
    c.emTransacao([&] {
        // The LEFT JOIN keeps a line whose product no longer exists. Its product columns come back
        // NULL, so it stops at the NCM check below instead of dropping out of the recalculation
        // unnoticed.
        QSqlQuery linhas = c.executar(
            QStringLiteral("SELECT ND.CODIGO, ND.UNIDADE, ND.TOTAL, ND.ID_PRODUTO, PRO.CODBARRA, PRO.NCM, PRO.CFOP, PRO.CSTICMS, "
                           "PRO.CSTS, PRO.CSOSN, PRO.CEST, PRO.TIPO, PRO.UNIDADE AS UNIDADE_PRODUTO, PRO.ALIQ_ICM, PRO.ALIQ_PIS, "
                           "PRO.ALIQ_COF, PRO.ORIGEM FROM NFCE_DETALHE ND LEFT JOIN PRODUTO PRO ON PRO.CODIGO = ND.ID_PRODUTO "
                           "WHERE ND.FKVENDA = ? ORDER BY ND.ITEM, ND.CODIGO"),
            {mestre.codigo});
        // ITEM is renumbered from 1 in the order read, which closes gaps and splits duplicates:
        // items 1, 3, 3 become 1, 2, 3, the two equal ones in CODIGO order.
        int n = 1;
        while (linhas.next()) {
            const Currency t = dinheiroDe(linhas.value(QStringLiteral("TOTAL")));
            const QString ncm = texto(linhas, "NCM");
            QString unidade = texto(linhas, "UNIDADE");
            // The unit stored on the line wins; the product's unit only fills a blank one.
            if (unidade.isEmpty())
                unidade = texto(linhas, "UNIDADE_PRODUTO");

            Currency aliqIcms, baseIcms, valorIcms, aliqPis, basePis, valorPis, aliqCof, baseCof, valorCof;
            // Left untouched for CRT 1, these stay at zero and are bound that way in the UPDATE,
            // clearing amounts from an earlier calculation.
            if (!simples) {
                aliqIcms = dinheiroDe(linhas.value(QStringLiteral("ALIQ_ICM")));
                aliqPis = dinheiroDe(linhas.value(QStringLiteral("ALIQ_PIS")));
                aliqCof = dinheiroDe(linhas.value(QStringLiteral("ALIQ_COF")));
                // A base is recorded only with a positive rate, so base and value agree. TOTAL
                // 50.00 at 18% gives base 50.00 and value 9.00; at 0% both are zero.
                baseIcms = aliqIcms > Currency() ? t : Currency();
                basePis = aliqPis > Currency() ? t : Currency();
                baseCof = aliqCof > Currency() ? t : Currency();
                valorIcms = valorPercentual(t, aliqIcms);
                valorPis = valorPercentual(t, aliqPis);
                valorCof = valorPercentual(t, aliqCof);
            }

            QSqlQuery ibpt = c.executar(
                QStringLiteral("SELECT MUNICIPAL, ESTADUAL, NACIONALFEDERAL, IMPORTADOSFEDERAL FROM IBPT WHERE CODIGO = ?"), {ncm});
            // An empty NCM is refused even if the table had a row with an empty code. The throw
            // leaves the lambda, so lines already updated in this run go back too.
            if (ncm.isEmpty() || !ibpt.next())
                throw Erro(QStringLiteral("NCM Informado não foi encontrado!"));
            // A stored rate that cannot be computed with leaves the line without its estimate.
            QString invalido;
            // The arguments do not follow the column order: national federal (2), imported federal
            // (3), state (1), municipal (0). All four are text columns to the reader, so a swap
            // would go unnoticed.
            const auto taxas = fiscal::lerTaxasIbpt(ibpt.value(2).toString(), ibpt.value(3).toString(), ibpt.value(1).toString(),
                                                    ibpt.value(0).toString(), &invalido);
            if (!taxas)
                LogWriter::padrao().warn(QStringLiteral("nfce"),
                                         QStringLiteral("NFC-e %1, NCM %2: a tabela IBPT tem uma alíquota inválida (%3); "
                                                        "o item vai sem os tributos aproximados.")
                                             .arg(mestre.numero)
                                             .arg(ncm, invalido));
            // Without usable rates the four amounts are the empty default, and the recalculation
            // goes on; unlike a missing NCM, a bad rate does not stop the document.
            const fiscal::TributosAproximados trib = taxas ? fiscal::tributosAproximados(t, fiscal::origemDe(texto(linhas, "ORIGEM")), *taxas)
                                                           : fiscal::TributosAproximados {};
            const Currency tribMun = trib.municipal, tribEst = trib.estadual, tribFed = trib.federal, tribImp = trib.importados;

            const QString csts = texto(linhas, "CSTS");
            // The one CSTS code of the product is bound twice, for PIS and for COFINS. The ISS
            // columns are zeroed. VALOR_ITEM, VDESCONTO, OUTROS and TOTAL are only inputs here:
            // the recalculation changes codes and taxes, not what the customer pays.
            QSqlQuery u = c.executar(
                QStringLiteral("UPDATE NFCE_DETALHE SET ITEM = ?, COD_BARRA = ?, NCM = ?, CFOP = ?, CST = ?, CST_PIS = ?, CST_COFINS = ?, "
                               "CSOSN = ?, CEST = ?, TIPO = ?, UNIDADE = ?, ALIQ_ICMS = ?, BASE_ICMS = ?, VALOR_ICMS = ?, "
                               "ALIQ_PIS_ICMS = ?, BASE_PIS_ICMS = ?, VALOR_PIS_ICMS = ?, ALIQ_COFINS_ICMS = ?, BASE_COFINS_ICMS = ?, "
                               "VALOR_COFINS_ICMS = ?, BASE_ISS = 0, ALIQ_ISS = 0, VALOR_ISS = 0, TRIB_MUN = ?, TRIB_EST = ?, "
                               "TRIB_FED = ?, TRIB_IMP = ? WHERE CODIGO = ?"),
                {n, texto(linhas, "CODBARRA"), ncm, texto(linhas, "CFOP"), texto(linhas, "CSTICMS"), csts, csts,
                 texto(linhas, "CSOSN"), texto(linhas, "CEST"), texto(linhas, "TIPO"), unidade, dinheiro(aliqIcms),
                 dinheiro(baseIcms), dinheiro(valorIcms), dinheiro(aliqPis), dinheiro(basePis), dinheiro(valorPis),
                 dinheiro(aliqCof), dinheiro(baseCof), dinheiro(valorCof), dinheiro(tribMun), dinheiro(tribEst),
                 dinheiro(tribFed), dinheiro(tribImp), linhas.value(0)});
            // The line may have been deleted elsewhere since the SELECT; continuing would leave
            // totals that do not belong to the lines read.
            exigirUmaLinha(u, QStringLiteral("A linha %1 da NFC-e").arg(n));
            ++n;
        }

        // Runs after the loop and in the same transaction, so the sums see the values just
        // written.
        const Soma s = somarLinhas(c, mestre.codigo);
        // For example, 100.00 of items less 5.00 of discount plus 2.50 of other charges gives
        // 97.50. The approximate taxes are informative and do not enter the total.
        const Currency total = SimpleRoundTo(s.subtotal - s.desconto + s.outros, 2);
        QSqlQuery u = c.executar(
            QStringLiteral("UPDATE NFCE_MASTER SET SUBTOTAL = ?, DESCONTO = ?, OUTROS = ?, TOTAL = ?, BASEICMS = ?, TOTALICMS = ?, "
                           "BASEISS = ?, TOTALISS = ?, BASEICMSPIS = ?, TOTALICMSPIS = ?, BASEICMSCOF = ?, TOTALICMSCOFINS = ?, "
                           "TRIB_MUN = ?, TRIB_IMP = ?, TRIB_EST = ?, TRIB_FED = ? WHERE CODIGO = ?"),
            {dinheiro(s.subtotal), dinheiro(s.desconto), dinheiro(s.outros), dinheiro(total), dinheiro(s.baseIcms),
             dinheiro(s.valorIcms), dinheiro(s.baseIss), dinheiro(s.valorIss), dinheiro(s.basePis), dinheiro(s.valorPis),
             dinheiro(s.baseCofins), dinheiro(s.valorCofins), dinheiro(s.tribMun), dinheiro(s.tribImp), dinheiro(s.tribEst),
             dinheiro(s.tribFed), mestre.codigo});
        exigirUmaLinha(u, QStringLiteral("A NFC-e %1").arg(mestre.numero));
    });
}

void AtualizaNFCe(TDados& dados, TVORaNFe& nfe, int nfce, const QString& xml)
{
    // Returns before the note list is cleared, so a blank XML leaves the component's loaded notes
    // alone as well.
    if (xml.trimmed().isEmpty())
        return;
    const MestreNFCe mestre = lerMestreNFCe(dados, nfce);
    TNotasFiscais& notas = nfe.NotasFiscais();
    notas.Clear();
    bool lido = false;
    try {
        // The load can fail in two ways, by throwing or by returning false; both end in an Erro
        // that names the document, with the parser's reason when there is one.
        lido = notas.LoadFromString(xml);
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("O XML da NFC-e %1 não pôde ser lido: %2").arg(mestre.numero).arg(textoErro(e)));
    }
    if (!lido || notas.Count() == 0)
        throw Erro(QStringLiteral("O XML da NFC-e %1 não pôde ser lido.").arg(mestre.numero));

    // Everything is read and checked before the first write.
    struct Nova {
        QVariantList valores;
    };
    // The new lines wait here until the whole XML has passed its checks, so a bad product code in
    // the last item is found before the old lines are deleted.
    QList<Nova> novas;
    for (int i = 0; i < notas.Count(); ++i) {
        TNFe& doc = notas.Items(i).NFe();
        for (const TDetCollectionItem& det : doc.Det) {
            const TProd& p = det.Prod;
            bool ok = false;
            // Parsed as 64 bits and then held to the int range, because the code is stored as an
            // int. A 13-digit barcode such as 7890000000000 parses well but exceeds 2147483647,
            // and is refused instead of being cut to some other product's code.
            const qlonglong produto = p.cProd.trimmed().toLongLong(&ok);
            if (!ok || produto < INT_MIN || produto > INT_MAX)
                throw Erro(QStringLiteral("'%1' não é um código de produto válido (item %2 do XML).").arg(p.cProd).arg(p.nItem));
            const TImposto& imp = det.Imposto;
            Nova n;
            // The order is that of the INSERT's columns from FKVENDA on; CODIGO is put in front at
            // insert time. Quantity is bound with three decimals and money with two. CST joins the
            // origin and the ICMS code into one text, so origin 0 with code 00 is stored as 000.
            n.valores = {mestre.codigo,
                         int(produto),
                         p.nItem,
                         p.NCM,
                         p.CFOP,
                         dinheiro(Currency::fromDouble(p.vUnCom)),
                         p.uCom,
                         p.qCom.toString(3),
                         dinheiro(p.vProd),
                         p.cEAN,
                         dinheiro(p.vDesc),
                         dinheiro(p.vOutro),
                         QString(OrigToStr(imp.ICMS.orig) + CSTICMSToStr(imp.ICMS.CST)),
                         dinheiro(imp.ICMS.vBC),
                         dinheiro(imp.ICMS.pICMS),
                         dinheiro(imp.ICMS.vICMS),
                         CSTPISToStr(imp.PIS.CST),
                         dinheiro(imp.PIS.vBC),
                         dinheiro(imp.PIS.pPIS),
                         dinheiro(imp.PIS.vPIS),
                         CSTCOFINSToStr(imp.COFINS.CST),
                         dinheiro(imp.COFINS.vBC),
                         dinheiro(imp.COFINS.pCOFINS),
                         dinheiro(imp.COFINS.vCOFINS)};
            novas << n;
        }
    }
    // The header data comes from the first note; the check on Count() above guarantees that it
    // exists.
    TNFe& primeira = notas.Items(0).NFe();
    const QDateTime emissao = primeira.Ide.dEmi;
    const TICMSTot& tot = primeira.Total.ICMSTot;

    Conexao& c = dados.Conexao;
    c.emTransacao([&] {
        // The lines are replaced as a set, so a stored line that the XML does not have disappears.
        c.executar(QStringLiteral("DELETE FROM NFCE_DETALHE WHERE FKVENDA = ?"), {mestre.codigo});
        // The single emission moment fills both the emission and the exit columns. Master columns
        // not named here, such as OUTROS and the approximate taxes, keep their stored values.
        QSqlQuery u = c.executar(
            QStringLiteral("UPDATE NFCE_MASTER SET DATA_EMISSAO = ?, DATA_SAIDA = ?, HORA_EMISSAO = ?, HORA_SAIDA = ?, SERIE = ?, "
                           "SUBTOTAL = ?, DESCONTO = ?, TOTAL = ?, BASEICMS = ?, TOTALICMS = ?, TOTALICMSPIS = ?, "
                           "TOTALICMSCOFINS = ?, XML = ? WHERE CODIGO = ?"),
            {emissao.date(), emissao.date(), emissao.time(), emissao.time(), QString::number(primeira.Ide.serie),
             dinheiro(tot.vProd), dinheiro(tot.vDesc), dinheiro(tot.vNF), dinheiro(tot.vBC), dinheiro(tot.vICMS),
             dinheiro(tot.vPIS), dinheiro(tot.vCOFINS), xml, mestre.codigo});
        // If the master row has gone, the throw also brings back the lines deleted just above.
        exigirUmaLinha(u, QStringLiteral("A NFC-e %1").arg(mestre.numero));
        for (const Nova& n : std::as_const(novas)) {
            QVariantList v = n.valores;
            // Rebuilt lines get new keys, so a line's CODIGO does not survive a rebuild; ITEM does
            // follow the XML.
            v.prepend(dados.Numerador(QStringLiteral("NFCE_DETALHE")));
            c.executar(QStringLiteral("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ID_PRODUTO, ITEM, NCM, CFOP, PRECO, UNIDADE, QTD, "
                                      "VALOR_ITEM, COD_BARRA, VDESCONTO, OUTROS, CST, BASE_ICMS, ALIQ_ICMS, VALOR_ICMS, CST_PIS, "
                                      "BASE_PIS_ICMS, ALIQ_PIS_ICMS, VALOR_PIS_ICMS, CST_COFINS, BASE_COFINS_ICMS, "
                                      "ALIQ_COFINS_ICMS, VALOR_COFINS_ICMS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                      "?, ?, ?, ?, ?, ?, ?, ?)"),
                       v);
        }
    });
}

int CorrigeDivergencia(TDados& dados, TVORaNFe& nfe, const QDate& inicio, const QDate& fim)
{
    // The XML is read apart: a text column cannot be grouped by.
    QList<int> divergentes;
    {
        // A document with TOTAL 100.00 and lines of 60.00 and 30.00 is selected, since 90.00
        // differs. One without lines is not: its sum is NULL, and a comparison with NULL is not
        // true. The block closes this query before the rebuilds start to change the same tables.
        QSqlQuery q = dados.Conexao.executar(
            QStringLiteral("SELECT NM.CODIGO, NM.TOTAL, SUM(ND.TOTAL) AS TOTAL_LINHAS FROM NFCE_MASTER NM "
                           "LEFT JOIN NFCE_DETALHE ND ON ND.FKVENDA = NM.CODIGO "
                           "WHERE NM.SITUACAO <> 'I' AND NM.DATA_EMISSAO BETWEEN ? AND ? AND NM.FKEMPRESA = ? "
                           "GROUP BY 1, 2 HAVING SUM(ND.TOTAL) <> NM.TOTAL ORDER BY 1"),
            {inicio, fim, empresaEmUso(dados)});
        while (q.next())
            divergentes << q.value(0).toInt();
    }
    int n = 0;
    for (const int codigo : std::as_const(divergentes)) {
        const QString xml
            = dados.Conexao.valor(QStringLiteral("SELECT XML FROM NFCE_MASTER WHERE CODIGO = ?"), {codigo}).toString();
        // Without a stored XML there is nothing to rebuild from; the document stays as it is and
        // is not counted.
        if (xml.trimmed().isEmpty())
            continue;
        // This opens a transaction of its own for the document, and an exception from it leaves
        // the loop at once.
        AtualizaNFCe(dados, nfe, codigo, xml);
        ++n;
    }
    return n;
}

} // namespace quorel::issuing
