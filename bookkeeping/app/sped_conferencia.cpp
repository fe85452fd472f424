/*
 * Checks the staged rows of one run and turns what is out of place into messages, split into erros
 * and pendencias. The company's settings come first, since its regime decides which tax codes are
 * acceptable. SQL then picks the suspect item lines and a loop in C++ names each fault, grouping
 * repeats by product; document totals and unsent coupons follow. The run has to be staged
 * beforehand, because the items and totals are read from SPED_C100 and SPED_C170 by its CodSped.
 * The accountant's record is checked separately and gives back just the names of the missing
 * fields.
 */
#include "bookkeeping/app/sped_conferencia.h"

#include "app/data/dados.h"
#include "base/dinheiro.h"
#include "bookkeeping/app/dados_sped.h"
#include "fiscal/core/estados.h"

#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>

namespace quorel {

namespace {

QString dinheiro(Currency v) { return v.toString(2).replace(u'.', u','); }
QString texto(const QSqlQuery& q, int i) { return q.value(i).toString().trimmed(); }

// How a message names a staged document, by its source.
QString documento(const QSqlQuery& q, int tabela, int numero, int serie)
{
    const QString t = texto(q, tabela), n = QString::number(q.value(numero).toLongLong()), s = texto(q, serie);
    if (t == u"COMPRA")
        return QStringLiteral("Compra (nota %1, série %2)").arg(n, s);
    if (t == u"NFE_E")
        return QStringLiteral("NF-e de entrada %1 (série %2)").arg(n, s);
    if (t == u"NFCE")
        return QStringLiteral("NFC-e %1 (série %2)").arg(n, s);
    // Any other source mark ends here, so a document with an unknown mark is still named, as a
    // plain NF-e.
    return QStringLiteral("NF-e %1 (série %2)").arg(n, s);
}

// The faults of one kind on one product: the first document and how many carry it.
struct Falta {
    // The texts are those of the first line found. The count is of item lines, so a product that
    // is wrong twice in one document counts twice.
    QString documento, item, campo, texto;
    int vezes = 0;
};

QString linha(const Falta& f)
{
    // One occurrence adds nothing, two add " e mais 1 item", five add " e mais 4 itens".
    const QString mais = f.vezes > 1 ? QStringLiteral(" e mais %1 %2").arg(f.vezes - 1).arg(f.vezes == 2 ? QStringLiteral("item") : QStringLiteral("itens"))
                                     : QString();
    // All the texts go into a single arg call: with chained calls, a "%1" inside a product
    // description would be taken for a marker.
    return QStringLiteral("%1%2, item %3, %4: %5").arg(f.documento, mais, f.item, f.campo, f.texto);
}

// These two are SQL fragments, quotes and brackets included. The reading loop holds the same codes
// in codigosSn and padraoCst, and both sides must change together: a code refused only there is
// filtered out here and goes unreported.
const char* const kCsosn = "('101', '102', '103', '201', '202', '203', '300', '400', '500', '900')";
// SIMILAR TO matches the whole value, so "060" passes while "60" and "960" do not.
const char* const kCstIcms = "'[0-8](00|10|20|30|40|41|50|51|60|70|90)'";

} // namespace

ConferenciaSped ConferirExecucao(TDados& dados, const CamposSped& c, bool contribuicoes)
{
    ConferenciaSped r;
    // Only CRT 1 counts as Simples; with any other value the company's own documents are held to
    // the CST codes.
    const int crt = dados.Conexao.valor(QStringLiteral("SELECT CRT FROM EMPRESA WHERE CODIGO = ?"), { c.Empresa }).toInt();
    const bool simples = crt == 1;
    const QString incidencia =
        dados.Conexao.valor(QStringLiteral("SELECT TRIM(COD_INC_TRIB) FROM SPED_CONFIG WHERE FK_EMPRESA = ?"), { c.Empresa }).toString();
    // Only "2" rules out credits. A company with "3", both regimes, may have them, so it is not
    // treated as cumulative.
    const bool cumulativo = incidencia == u"2";
    if (contribuicoes) {
        // A missing regime is reported but does not stop the check; the items are then judged as
        // non-cumulative.
        if (incidencia != u"1" && incidencia != u"2" && incidencia != u"3")
            r.erros << QStringLiteral("Empresa: a incidência tributária do PIS/COFINS (regime não cumulativo, cumulativo ou ambos) não está "
                                      "informada nas configurações do SPED da empresa.");
        if (simples)
            r.pendencias << QStringLiteral("A empresa é optante pelo Simples Nacional, dispensada da EFD-Contribuições: o arquivo declara "
                                           "apenas o que os documentos dizem.");
    }
    // A run without movement gets only the messages about the company; items, totals and coupons
    // are not looked at.
    if (c.SemMovimento)
        return r;

    // The lines the file declares: only those with something out of place come back.
    const QString csosn = QString::fromLatin1(kCsosn), cst = QString::fromLatin1(kCstIcms);
    // The COALESCE is needed because a NULL code makes NOT IN and NOT SIMILAR TO unknown, and the
    // line would drop out of the result. Own documents (IND_EMIT 0) must use the code family of
    // the company's regime, while those of third parties may use either.
    QString suspeitas = QStringLiteral(
                            "COALESCE(I.CST_ICMS, '') = '' OR (D.IND_EMIT = '0' AND %1) OR (D.IND_EMIT = '1' AND I.CST_ICMS NOT IN %2 "
                            "AND I.CST_ICMS NOT SIMILAR TO %3) OR F.CODIGO IS NULL OR (D.IND_OPER = '1' AND F.TIPO <> 'S') "
                            "OR (D.IND_OPER = '0' AND F.TIPO <> 'E')")
                            .arg(simples ? QStringLiteral("I.CST_ICMS NOT IN %1").arg(csosn) : QStringLiteral("I.CST_ICMS NOT SIMILAR TO %1").arg(cst),
                                 csosn, cst);
    // Codes 01 and 02 need a base and a rate above zero, as do the credit codes 50 to 56. The last
    // condition is a constant: true in the cumulative regime, where a credit code is suspect
    // whatever its values.
    if (contribuicoes)
        suspeitas += QStringLiteral(" OR COALESCE(I.CST_PIS, '') = '' OR COALESCE(I.CST_COFINS, '') = '' "
                                    "OR (I.CST_PIS IN ('01', '02') AND (COALESCE(I.VL_BC_PIS, 0) <= 0 OR COALESCE(I.ALIQ_PIS_PERC, 0) <= 0)) "
                                    "OR (I.CST_COFINS IN ('01', '02') AND (COALESCE(I.VL_BC_COFINS, 0) <= 0 OR COALESCE(I.ALIQ_COFINS_PERC, 0) <= 0)) "
                                    "OR (I.CST_PIS BETWEEN '50' AND '56' AND (COALESCE(I.VL_BC_PIS, 0) <= 0 OR COALESCE(I.ALIQ_PIS_PERC, 0) <= 0 OR %1)) "
                                    "OR (I.CST_COFINS BETWEEN '50' AND '56' AND (COALESCE(I.VL_BC_COFINS, 0) <= 0 OR COALESCE(I.ALIQ_COFINS_PERC, 0) <= 0 OR %1))")
                          .arg(cumulativo ? QStringLiteral("1 = 1") : QStringLiteral("1 = 0"));
    // The IIF keeps CAST away from a CFOP that is not four digits, which would make the whole
    // query fail; -1 stands in for it in the join. The loop reads columns by position, so the
    // order of the SELECT list matters.
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT D.TABELA, D.NUM_DOC, D.SER, D.IND_OPER, D.IND_EMIT, I.FK_PRODUTO, I.DESCRICAO, I.CFOP, I.CST_ICMS, I.CST_PIS, "
                       "I.CST_COFINS, I.VL_BC_PIS, I.ALIQ_PIS_PERC, I.VL_BC_COFINS, I.ALIQ_COFINS_PERC, F.CODIGO, F.TIPO "
                       "FROM SPED_C170 I JOIN SPED_C100 D ON D.CODIGO = I.FK_C100 "
                       "LEFT JOIN CFOP F ON F.CODIGO = IIF(I.CFOP SIMILAR TO '[0-9]{4}', CAST(I.CFOP AS INTEGER), -1) "
                       "WHERE D.FK_SPED = ? AND D.COD_MOD IN ('55', '65') AND D.COD_SIT = '00' AND (%1) ORDER BY D.IND_OPER, D.NUM_DOC, I.CODIGO")
            .arg(suspeitas),
        { c.CodSped });
    QMap<QString, Falta> faltas;   // by kind and product, in order of appearance
    // The map sorts by its key, so this list keeps the order in which the query brought the
    // faults.
    QStringList ordem;
    const auto anotar = [&](const QSqlQuery& l, const QString& campo, const QString& descricao) {
        const QString item = QStringLiteral("%1 (código %2)").arg(texto(l, 6), texto(l, 5));
        // The description carries the offending code, so one product with two different wrong
        // codes gives two messages.
        const QString chave = campo + u'|' + descricao + u'|' + texto(l, 5);
        auto it = faltas.find(chave);
        if (it == faltas.end()) {
            it = faltas.insert(chave, { documento(l, 0, 1, 2), item, campo, descricao, 0 });
            ordem << chave;
        }
        // Entries are inserted with zero, so the first line also counts here.
        ++it->vezes;
    };
    while (q.next()) {
        const bool saida = texto(q, 3) == u"1", propria = texto(q, 4) == u"0";
        const QString cstIcms = texto(q, 8), cfop = texto(q, 7);
        static const QStringList codigosSn { "101", "102", "103", "201", "202", "203", "300", "400", "500", "900" };
        static const QRegularExpression padraoCst(QStringLiteral("^[0-8](00|10|20|30|40|41|50|51|60|70|90)$"));
        // The first branch that fits wins, so a line gets at most one ICMS message; the CFOP and
        // PIS/COFINS checks below run regardless.
        if (cstIcms.isEmpty())
            anotar(q, QStringLiteral("CST/CSOSN do ICMS"), QStringLiteral("vazio: cadastre a tributação do ICMS do produto"));
        else if (propria && simples && !codigosSn.contains(cstIcms))
            anotar(q, QStringLiteral("CSOSN do ICMS"),
                   QStringLiteral("\"%1\" não é um CSOSN: a empresa é do Simples Nacional e os seus documentos levam o CSOSN").arg(cstIcms));
        else if (propria && !simples && !padraoCst.match(cstIcms).hasMatch())
            anotar(q, QStringLiteral("CST do ICMS"),
                   QStringLiteral("\"%1\" não é um CST: a empresa não é do Simples Nacional e os seus documentos levam o CST").arg(cstIcms));
        else if (!propria && !codigosSn.contains(cstIcms) && !padraoCst.match(cstIcms).hasMatch())
            anotar(q, QStringLiteral("CST do ICMS"), QStringLiteral("\"%1\" não é um código de situação tributária").arg(cstIcms));
        // A null here means the LEFT JOIN found no CFOP row, so the type cannot be compared with
        // the document's direction.
        if (q.value(15).isNull())
            anotar(q, QStringLiteral("CFOP"), QStringLiteral("\"%1\" não está na tabela de CFOP").arg(cfop));
        else if (saida != (texto(q, 16) == u"S"))
            anotar(q, QStringLiteral("CFOP"),
                   QStringLiteral("%1 é de %2 num documento de %3").arg(cfop, saida ? QStringLiteral("entrada") : QStringLiteral("saída"),
                                                                         saida ? QStringLiteral("saída") : QStringLiteral("entrada")));
        if (!contribuicoes)
            continue;
        for (const auto& [n, nome] : { std::pair { 9, "PIS" }, std::pair { 10, "COFINS" } }) {
            const QString campo = QStringLiteral("CST do %1").arg(QString::fromLatin1(nome));
            const QString cod = texto(q, n);
            // PIS has its base and rate in columns 11 and 12, COFINS in 13 and 14.
            const Currency base = dinheiroDe(q.value(n == 9 ? 11 : 13)), aliq = dinheiroDe(q.value(n == 9 ? 12 : 14));
            // The order decides the message: code 50 without a base in a cumulative company is
            // reported for the regime, not for the base.
            if (cod.isEmpty())
                anotar(q, campo,
                       QStringLiteral("vazio: nem o item nem o produto têm um CST de %1 (cadastre o CST de %1 do produto)")
                           .arg(saida ? QStringLiteral("saída") : QStringLiteral("entrada")));
            else if ((cod == u"01" || cod == u"02") && (base <= Currency() || aliq <= Currency()))
                anotar(q, campo, QStringLiteral("%1 (tributável) sem base ou alíquota do %2").arg(cod, QString::fromLatin1(nome)));
            else if (cod >= u"50" && cod <= u"56" && cumulativo)
                anotar(q, campo, QStringLiteral("%1 dá crédito, e a empresa é do regime cumulativo, que não tem créditos").arg(cod));
            else if (cod >= u"50" && cod <= u"56" && (base <= Currency() || aliq <= Currency()))
                anotar(q, campo, QStringLiteral("%1 (com crédito) sem base ou alíquota do %2").arg(cod, QString::fromLatin1(nome)));
        }
    }
    // The messages are built only now because the counts are complete only after the last line.
    for (const QString& k : ordem)
        r.erros << linha(faltas.value(k));

    // Documents whose total, ICMS base or ICMS is not the sum of their lines.
    QSqlQuery t = dados.Conexao.executar(
        QStringLiteral("SELECT D.TABELA, D.NUM_DOC, D.SER, D.VL_DOC, S.OPR, D.VL_BC_ICMS, S.BC, D.VL_ICMS, S.ICMS FROM SPED_C100 D "
                       "JOIN (SELECT I.FK_C100, SUM(I.VL_OPR) AS OPR, SUM(I.VL_BC_ICMS) AS BC, SUM(I.VL_ICMS) AS ICMS FROM SPED_C170 I "
                       "JOIN SPED_C100 X ON X.CODIGO = I.FK_C100 WHERE X.FK_SPED = ? GROUP BY I.FK_C100) S ON S.FK_C100 = D.CODIGO "
                       "WHERE D.COD_SIT = '00' AND D.COD_MOD IN ('55', '65') AND (ABS(D.VL_DOC - S.OPR) > 0.01 "
                       "OR ABS(D.VL_BC_ICMS - S.BC) > 0.01 OR ABS(D.VL_ICMS - S.ICMS) > 0.01) ORDER BY D.IND_OPER, D.NUM_DOC"),
        { c.CodSped });
    // A difference of one cent is accepted: 100.00 against 99.99 passes, against 99.98 is
    // reported. The inner join leaves out documents that have no staged items.
    while (t.next()) {
        // Each number is the column of the document's value, and the next column holds the sum of
        // its items. A row comes back when any of the three differs, so each is compared again.
        const std::pair<int, const char*> campos[] = { { 3, "total do documento" }, { 5, "base do ICMS" }, { 7, "ICMS" } };
        for (const auto& [k, nome] : campos) {
            const Currency doc = dinheiroDe(t.value(k)), itens = dinheiroDe(t.value(k + 1));
            if ((doc - itens).abs() > Currency::parse(u"0.01").value())
                r.erros << QStringLiteral("%1, campo %2: R$ %3, e os seus itens somam R$ %4")
                               .arg(documento(t, 0, 1, 2), QString::fromLatin1(nome), dinheiro(doc), dinheiro(itens));
        }
    }

    // Coupons the month left unsent.
    QSqlQuery n = dados.Conexao.executar(
        QStringLiteral("SELECT NUMERO, SERIE, SITUACAO, CHAVE FROM NFCE_MASTER WHERE DATA_EMISSAO BETWEEN ? AND ? AND FKEMPRESA = ? "
                       "AND SITUACAO IN ('O', 'G', 'D') ORDER BY NUMERO"),
        { c.dtIni, c.dtFim, c.Empresa });
    // These come from NFCE_MASTER by emission date, not from the staged rows, so coupons that
    // staging left out are seen too.
    QStringList contingencia, foraDoArquivo;
    while (n.next()) {
        const QString nome = QStringLiteral("%1 (série %2)").arg(texto(n, 0), texto(n, 1));
        // Situation O with a key becomes only a pending matter, since the file declares it. O
        // without a key, G and D become errors.
        if (texto(n, 2) == u"O" && !texto(n, 3).isEmpty())
            contingencia << nome;
        else
            foraDoArquivo << nome + (texto(n, 2) == u"D" ? QStringLiteral(" em duplicidade") : QStringLiteral(" não transmitida"));
    }
    const auto lista = [](const QStringList& l) {
        // At most ten names are written out; with 13, the text ends in " e mais 3".
        return l.size() <= 10 ? l.join(QStringLiteral(", ")) : QStringList(l.mid(0, 10)).join(QStringLiteral(", ")) + QStringLiteral(" e mais %1").arg(l.size() - 10);
    };
    if (!contingencia.isEmpty())
        r.pendencias << QStringLiteral("NFC-e emitidas em contingência e ainda não autorizadas, declaradas no arquivo: %1. Transmita-as "
                                       "(Fiscal > NFC-e, aba Contingência) e gere o arquivo de novo.")
                            .arg(lista(contingencia));
    if (!foraDoArquivo.isEmpty())
        r.erros << QStringLiteral("NFC-e do período que o arquivo não declara: %1. Transmita-as ou resolva-as antes de gerar.").arg(lista(foraDoArquivo));
    return r;
}

QStringList FaltasDoContador(TDados& dados, int contador)
{
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT NOME, CPF, CNPJ, CRC, COD_MUN FROM CONTADOR WHERE CODIGO = ?"), { contador });
    // Without a record there are no fields to name, so the record itself is the one thing missing.
    if (!q.next())
        return { QStringLiteral("o cadastro do contador") };
    QStringList faltas;
    if (texto(q, 0).isEmpty())
        faltas << QStringLiteral("nome");
    const QString cpf = TDadosSped::Digitos(texto(q, 1)), cnpj = TDadosSped::Digitos(texto(q, 2));
    // Only the number of digits is tested, after punctuation is removed. The CNPJ column may also
    // hold an 11-digit CPF.
    if (cpf.size() != 11 && cnpj.size() != 11 && cnpj.size() != 14)
        faltas << QStringLiteral("CPF ou CNPJ");
    if (texto(q, 3).isEmpty())
        faltas << QStringLiteral("CRC");
    const int municipio = q.value(4).toInt();
    // A municipality code has seven digits and begins with the state's two: 3550308 / 100000 gives
    // 35. An empty field reads as 0 and is reported.
    if (municipio < 1000000 || municipio > 9999999 || CodigoParaUF(municipio / 100000).isEmpty())
        faltas << QStringLiteral("município");
    return faltas;
}

} // namespace quorel
