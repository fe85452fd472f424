// "Sintegra" on a real database: the company's purchases, NF-e and NFC-e of a period become the
// records (judged by the line checker: every line 126 wide, a known type, numeric fields digits),
// only the company's documents are read, record 53 included; series 920 goes to records 61 and
// 61R; the inventory balance; the date refusals and a value that does not fit leave no file.
#include "desks/bookkeeping/sintegra_geracao.h"
#include "desks/bookkeeping/tests/ambiente_fiscal.h"
#include "bookkeeping/sintegra.h"
#include "base/home.h"
#include "fiscal/core/tables/cst_icms.h"
#include "testsupport/validador_sped.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <utility>

namespace quorel::teste {
namespace {

class GeraSintegra : public AmbienteFiscal {
protected:
    const QDate hojeSintegra {2024, 4, 15};
    QStringList doTipo(const SintegraLogica& l, const char* tipo)
    {
        QStringList r;
        for (const QString& x : l.linhas())
            if (x.startsWith(QString::fromLatin1(tipo)) && !(QLatin1String(tipo) == QLatin1String("61") && x.startsWith(QStringLiteral("61R"))))
                r << x;
        return r;
    }
    QByteArray arquivoSintegra(const char* nome)
    {
        QFile f(Home::caminho(QStringLiteral("Fiscal/Sped/") + QString::fromLatin1(nome)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(GeraSintegra, PeriodoVazioCabecalhoEUmaLinha90)
{
    SintegraLogica l(dados, dialogos);
    l.aoMostrar(QDate(2024, 2, 20));
    EXPECT_EQ(l.cnpj, QStringLiteral("06.157.250/0001-16")) << "the field labelled CNPJ shows the CNPJ";
    EXPECT_EQ(l.ie, QStringLiteral("ISENTO")) << "a blank registration is shown as ISENTO";
    EXPECT_EQ(l.inicial, QStringLiteral("01/01/2024"));
    EXPECT_EQ(l.final_, QStringLiteral("31/01/2024"));
    EXPECT_EQ(l.dataInventario, QStringLiteral("31/12/2023"));

    ASSERT_TRUE(l.gerar(hojeSintegra)) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(l.arquivo(), Home::caminho(QStringLiteral("Fiscal/Sped/012024.txt")));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Geração concluída\rArquivo gravado em ") + l.arquivo());
    ASSERT_EQ(l.linhas().size(), 3);
    EXPECT_TRUE(l.linhas()[0].startsWith(QStringLiteral("1006157250000116ISENTO        PADARIA PAO QUENTE LTDA")));
    EXPECT_TRUE(l.linhas()[0].endsWith(QStringLiteral("11333344442024010120240131331")));
    EXPECT_EQ(l.linhas()[2], QStringLiteral("9006157250000116") + QString(14, u' ') + QStringLiteral("9900000003") + QString(85, u' ') + u'1')
        << "record 90 carries the registration as stored: blank";
    const QByteArray f = arquivoSintegra("012024.txt");
    EXPECT_EQ(f, (l.linhas().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());

    // The same start month again overwrites the file.
    sql("UPDATE EMPRESA SET RAZAO = 'PADARIA NOVA' WHERE CODIGO = 1");
    l.aoMostrar(QDate(2024, 2, 20));
    ASSERT_TRUE(l.gerar(hojeSintegra));
    EXPECT_TRUE(arquivoSintegra("012024.txt").contains("PADARIA NOVA"));
}

TEST_F(GeraSintegra, DocumentosDaEmpresaEmTodosOsRegistros)
{
    const QDate d5(2024, 3, 5), d6(2024, 3, 6);
    // Three items of 1102 at 18 % and one of 1403 at 0 %: two record-50 lines, four record-54 lines.
    compra(1, 1, d5, "1", "1234567");
    itemCompra(1, 1, 1, {.produto = 1, .valor = "100"});
    itemCompra(2, 1, 2, {.produto = 2, .valor = "50"});
    itemCompra(3, 1, 3, {.produto = 1, .valor = "20.50"});
    itemCompra(4, 1, 4, {.produto = 3, .cfop = "1403", .aliq = "0", .valor = "30", .cst = "060", .baseSt = "33", .st = "5.94", .aliqSt = "18"});
    // A purchase of series 920 with ST: only in record 53.
    compra(2, 1, d6, "920", "55", "3.60");
    itemCompra(5, 2, 1, {.produto = 4, .cfop = "1403", .aliq = "0", .baseSt = "20", .st = "3.60", .aliqSt = "18"});
    // The other company's purchase with ST, NF-e and NFC-e: never read.
    compra(3, 2, d5, "1", "999", "9.00");
    itemCompra(6, 3, 1, {.produto = 1, .baseSt = "50", .st = "9", .aliqSt = "18"});
    nfe(30, 2, 300, "1", d5);
    itemNfeFiscal(300, 30, 1, 1, "5102", "1", "10");
    nfce(40, 2, 400, d5);
    itemNfce(400, 40, 1, "1", "10");
    // The company's NF-e out (CSOSN 102), an NF-e of series 920, two NFC-e of one day.
    nfe(10, 1, 77, "1", d5);
    itemNfeFiscal(100, 10, 1, 2, "5102", "2", "7.00", "18", "", "102");
    nfe(11, 1, 12, "920", d6);
    itemNfeFiscal(110, 11, 1, 1, "5102", "1", "15", "18");
    nfce(20, 1, 501, d6);
    itemNfce(200, 20, 1, "1", "12.00");
    itemNfce(201, 20, 3, "2", "4.40");
    nfce(21, 1, 502, d6);
    itemNfce(210, 21, 1, "1", "12.00");
    nfce(22, 1, 503, d6, "C"); // cancelled: left out
    itemNfce(220, 22, 1, "9", "108.00");

    SintegraLogica l(dados, dialogos);
    l.aoMostrar(QDate(2024, 4, 2));
    ASSERT_TRUE(l.gerar(hojeSintegra)) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_TRUE(conferirLinhasSintegra(l.linhas()).isEmpty()) << conferirLinhasSintegra(l.linhas()).join(u'\n').toStdString();

    const QStringList r50 = doTipo(l, "50");
    ASSERT_EQ(r50.size(), 3) << r50.join(u'\n').toStdString();
    // The purchase: 1102 at 18 % (100 + 50 + 20.50) and 1403 at 0 %; the supplier without registration is ISENTO.
    // The 1403 line (CST 060, charged earlier by substitution) has no base of its own: its whole
    // value, 30,00 and the ST 5,94 charged on it, is "outras".
    EXPECT_TRUE(r50.contains(QStringLiteral("5012345678000195ISENTO        20240305MG551  2345671102T") + "0000000017050" + "0000000017050"
                             + "0000000003069" + "0000000000000" + "0000000000000" + "1800N"))
        << r50.join(u'\n').toStdString();
    EXPECT_TRUE(r50.contains(QStringLiteral("5012345678000195ISENTO        20240305MG551  2345671403T") + "0000000003594" + "0000000000000"
                             + "0000000000000" + "0000000000000" + "0000000003594" + "0000N"));
    EXPECT_TRUE(r50.contains(QStringLiteral("5098765432000198123456789     20240305SP551  0000775102P") + "0000000000700" + "0000000000700"
                             + "0000000000126" + "0000000000000" + "0000000000000" + "1800N"));

    const QStringList r53 = doTipo(l, "53");
    ASSERT_EQ(r53.size(), 1) << "the company's purchase with ST, series 920 included: " << r53.join(u'\n').toStdString();
    EXPECT_TRUE(r53.contains(QStringLiteral("5312345678000195") + QString(14, u' ') + "20240306MG55920000055" + "1403T" + "0000000002000"
                             + "0000000000360" + "0000000000000" + "N " + QString(29, u' ')))
        << r53.join(u'\n').toStdString();

    const QStringList r54 = doTipo(l, "54");
    ASSERT_EQ(r54.size(), 5) << "four purchase items and one NF-e item";
    EXPECT_TRUE(r54.contains(QStringLiteral("5498765432000198551  0000775102102001") + "2             " + "00000002000" + "000000000700"
                             + "000000000000" + "000000000700" + "000000000000" + "000000000000" + "1800"))
        << r54.join(u'\n').toStdString();

    const QStringList r61 = doTipo(l, "61");
    ASSERT_EQ(r61.size(), 2) << r61.join(u'\n').toStdString();
    EXPECT_TRUE(r61.contains(QStringLiteral("61") + QString(28, u' ') + "2024030665D  1 000501000502" + "0000000002840" + "0000000002840"
                             + "000000000511" + "0000000000000" + "0000000000000" + "1800 "))
        << r61.join(u'\n').toStdString();
    EXPECT_TRUE(r61.contains(QStringLiteral("61") + QString(28, u' ') + "2024030655D  92000012000012" + "0000000001500" + "0000000001500"
                             + "000000000270" + "0000000000000" + "0000000000000" + "1800 "));

    const QStringList r61R = doTipo(l, "61R");
    ASSERT_EQ(r61R.size(), 3) << "farinha and cerveja of the NFC-e, farinha of the series 920";
    EXPECT_TRUE(r61R.contains(QStringLiteral("61R0320241") + QString(13, u' ') + "0000000002000" + "0000000000002400" + "0000000000002400"
                              + "1800" + QString(54, u' ')))
        << r61R.join(u'\n').toStdString();

    const QStringList r75 = doTipo(l, "75");
    ASSERT_EQ(r75.size(), 3) << "products 1, 2 and 3 (4 only had the series-920 purchase): " << r75.join(u'\n').toStdString();
    EXPECT_TRUE(r75[0].startsWith(QStringLiteral("752024030120240331") + "1" + QString(13, u' ') + "11010010" + "FARINHA DE TRIGO 5KG"))
        << r75[0].toStdString();

    const auto& c = l.contagem();
    EXPECT_EQ(c.r74, 0);
    const QStringList r90 = doTipo(l, "90");
    ASSERT_EQ(r90.size(), 2);
    EXPECT_EQ(r90[0].mid(30, 51), QStringLiteral("50000000035300000001540000000561000000057500000003 ")) << r90[0].toStdString();
    EXPECT_EQ(r90[1].mid(30, 10), QStringLiteral("9900000021")) << "3+1+5+2+3+3, plus 2, plus 2";
    EXPECT_EQ(l.linhas().size(), 21);
}

TEST_F(GeraSintegra, Registro50SomaDocumentosDeMesmasChavesEmOrdem)
{
    // Two purchases keyed alike (supplier, date, model, series, number) are one document to the
    // record: their items of the same CFOP and rate add up into one line, across the two. The
    // lines come in the order of the record's keys: the number as text ("1234567" before "88"),
    // then the CFOP, then the rate as a number (7 before 18).
    const QDate d5(2024, 3, 5);
    compra(1, 1, d5, "1", "1234567", "5.94");
    itemCompra(1, 1, 1, {.produto = 1, .valor = "100"});
    itemCompra(2, 1, 2, {.produto = 3, .cfop = "1403", .aliq = "0", .valor = "30", .cst = "060", .baseSt = "33", .st = "5.94", .aliqSt = "18"});
    itemCompra(3, 1, 3, {.produto = 2, .valor = "50"});
    compra(2, 1, d5, "1", "88");
    itemCompra(4, 2, 1, {.produto = 1, .aliq = "12", .valor = "2.22"});
    compra(3, 1, d5, "1", "1234567", "1.00");
    itemCompra(5, 3, 1, {.produto = 2, .valor = "0.01"});
    itemCompra(6, 3, 2, {.produto = 2, .aliq = "7", .valor = "3.33"});
    itemCompra(7, 3, 3, {.produto = 4, .cfop = "1403", .aliq = "0", .valor = "1.11", .baseSt = "1.5", .st = "1", .aliqSt = "18"});

    SintegraLogica l(dados, dialogos);
    l.aoMostrar(QDate(2024, 4, 2));
    ASSERT_TRUE(l.gerar(hojeSintegra)) << dialogos.mensagens().join(u'|').toStdString();
    const QString chave = QStringLiteral("5012345678000195ISENTO        20240305MG551  ");
    const QString zero = QStringLiteral("0000000000000");
    const QStringList esperado {
        chave + "2345671102T" + "0000000000333" + "0000000000333" + "0000000000023" + zero + zero + "0700N",
        chave + "2345671102T" + "0000000015001" + "0000000015001" + "0000000002700" + zero + zero + "1800N",
        // 1403 at 0 %: 30,00 + ST 5,94 (CST 060) and 1,11 + ST 1,00 (CST 000 without a base), all "outras".
        chave + "2345671403T" + "0000000003805" + zero + zero + zero + "0000000003805" + "0000N",
        chave + "0000881102T" + "0000000000222" + "0000000000222" + "0000000000027" + zero + zero + "1200N",
    };
    EXPECT_EQ(doTipo(l, "50"), esperado) << doTipo(l, "50").join(u'\n').toStdString();

    // Record 53 adds up the same way, at the ST rate: both purchases with ST, one line per CFOP.
    const QStringList r53 = doTipo(l, "53");
    ASSERT_EQ(r53.size(), 2) << r53.join(u'\n').toStdString();
    EXPECT_EQ(r53[1], QStringLiteral("5312345678000195") + QString(14, u' ') + "20240305MG551  234567" + "1403T" + "0000000003450" + "0000000000694" + zero + "N " + QString(29, u' '));
}

// Record 50 of the purchases is added up from the item pass; the engine's own sums are the
// yardstick. Random purchases: suppliers without CNPJ or IE, documents keyed alike, CFOPs null,
// empty, short or padded, rates null or zero, amounts of six places on the half cent, a missing
// supplier. Both runs give the same file, byte for byte. Numbers padded with a space among their
// group, and an amount past a billion, leave the sums to the engine, with the same file again.
TEST_F(GeraSintegra, Registro50DaPassagemDosItensIgualAoDoBanco)
{
    sql("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, IE, UF, EMPRESA) VALUES (12, 'SEM CNPJ', NULL, NULL, NULL, 1)");
    sql("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, IE, UF, EMPRESA) VALUES (13, 'OUTRO MOINHO', '12.345.678/0001-95', '  ', 'MG', 1)");
    std::mt19937 gerador(5050);
    const auto um = [&](const auto& opcoes) { return opcoes[std::uniform_int_distribution<int>(0, int(std::size(opcoes)) - 1)(gerador)]; };
    const int fornecedores[] = {10, 11, 12, 13, 99};
    const char* const series[] = {"1", "2"};
    const char* const numeros[] = {"10", "88", "1234567"};
    const QVariant cfops[] = {QStringLiteral("1102"), QStringLiteral("1403"), QStringLiteral("1102"), QStringLiteral("110"),
                              QStringLiteral("110 "), QString(""), QVariant()};
    const QVariant aliquotas[] = {QStringLiteral("18"), QStringLiteral("7"), QStringLiteral("0"), QStringLiteral("12.5"), QVariant()};
    const auto valor = [&]() -> QVariant {
        switch (std::uniform_int_distribution<int>(0, 4)(gerador)) {
        case 0:
            return QVariant();
        case 1: // on the half cent, the rounding the double may tip either way
            return QString(QString::number(std::uniform_int_distribution<int>(0, 999999)(gerador)) + QStringLiteral(".005"));
        case 2:
            return QStringLiteral("%1.%2").arg(std::uniform_int_distribution<int>(0, 99999)(gerador)).arg(std::uniform_int_distribution<int>(0, 999999)(gerador), 6, 10, QChar(u'0'));
        default:
            return QString::number(std::uniform_int_distribution<int>(0, 10000)(gerador) / 100.0, 'f', 2);
        }
    };
    int item = 0;
    for (int doc = 1; doc <= 60; ++doc) {
        sql("INSERT INTO COMPRA (ID, EMPRESA, FORNECEDOR, DTENTRADA, DTEMISSAO, MODELO, SERIE, NR_NOTA, STATUS, EHFISCAL, TOTAL_ST) "
            "VALUES (?, 1, ?, ?, ?, '55', ?, ?, 'F', 'S', 0)",
            {doc, um(fornecedores), QDate(2024, 3, 1 + doc % 3), QDate(2024, 3, 1), QString::fromLatin1(um(series)),
             QString::fromLatin1(um(numeros))});
        const int itens = std::uniform_int_distribution<int>(0, 6)(gerador);
        for (int i = 1; i <= itens; ++i)
            sql("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, ITEM, FK_PRODUTO, CFOP, ALIQ_ICMS, QTD, VL_ITEM, VL_OPERACAO, BASE_ICMS, VL_ICMS, "
                "VL_ST, CST_ICM, QTD_DEVOLVIDA) VALUES (?, ?, ?, 1, ?, ?, 1, 1, ?, ?, ?, ?, '000', 0)",
                {++item, doc, i, um(cfops), um(aliquotas), valor(), valor(), valor(), valor()});
    }
    const auto gerar = [&](bool doBanco, bool dosItens) {
        SintegraLogica l(dados, dialogos);
        l.aoMostrar(QDate(2024, 4, 2));
        l.somasDoBanco = doBanco;
        EXPECT_TRUE(l.gerar(hojeSintegra)) << dialogos.mensagens().join(u'|').toStdString();
        EXPECT_EQ(l.somouDosItens(), dosItens);
        return std::make_pair(l.linhas(), arquivoSintegra("032024.txt"));
    };
    const auto [linhasBanco, arquivoBanco] = gerar(true, false);
    const auto [linhas, arquivo] = gerar(false, true);
    EXPECT_GT(std::count_if(linhasBanco.begin(), linhasBanco.end(), [](const QString& x) { return x.startsWith(QStringLiteral("50")); }), 20);
    ASSERT_EQ(linhas.size(), linhasBanco.size());
    for (qsizetype i = 0; i < linhas.size(); ++i)
        ASSERT_EQ(linhas[i], linhasBanco[i]) << "linha " << i + 1;
    EXPECT_EQ(arquivo, arquivoBanco);

    // A number padded with a space in a group of its own number: the group is the engine's.
    sql("UPDATE COMPRA SET NR_NOTA = '10 ' WHERE ID IN (SELECT FIRST 3 C.ID FROM COMPRA C WHERE C.NR_NOTA = '10' ORDER BY C.ID)");
    const auto [linhasEspacoBanco, arquivoEspacoBanco] = gerar(true, false);
    const auto [linhasEspaco, arquivoEspaco] = gerar(false, false);
    EXPECT_EQ(linhasEspaco, linhasEspacoBanco);
    EXPECT_EQ(arquivoEspaco, arquivoEspacoBanco);

    sql("UPDATE COMPRA SET NR_NOTA = '10' WHERE NR_NOTA = '10 '");
    sql("UPDATE COMPRA_ITENS SET VL_OPERACAO = 1234567890.5 WHERE ID = 1");
    const auto [linhasGrandeBanco, arquivoGrandeBanco] = gerar(true, false);
    const auto [linhasGrande, arquivoGrande] = gerar(false, false);
    EXPECT_NE(linhasGrande, linhas);
    EXPECT_EQ(linhasGrande, linhasGrandeBanco);
    EXPECT_EQ(arquivoGrande, arquivoGrandeBanco);
}

TEST_F(GeraSintegra, InventarioSaldoPositivoNaData)
{
    const QDate dez(2023, 12, 10);
    // Farinha: 10 in, 10 out (NFC-e) up to 31/12: no record 74. Açúcar: 12 in, 10 out: 2.
    compra(1, 1, dez, "1", "10");
    itemCompra(1, 1, 1, {.produto = 1, .qtd = "10"});
    itemCompra(2, 1, 2, {.produto = 2, .qtd = "12"});
    compra(2, 1, dez, "1", "11", "0", "N"); // not fiscal: no stock of its own
    itemCompra(3, 2, 1, {.produto = 4, .qtd = "50"});
    compra(3, 1, QDate(2024, 1, 2), "1", "12"); // after the inventory date
    itemCompra(4, 3, 1, {.produto = 4, .qtd = "5"});
    nfce(1, 1, 1, dez);
    itemNfce(1, 1, 1, "10", "100");
    nfe(2, 1, 5, "1", QDate(2023, 12, 31));
    itemNfeFiscal(2, 2, 1, 2, "5102", "10", "35");

    SintegraLogica l(dados, dialogos);
    l.aoMostrar(QDate(2024, 2, 10));
    l.gerarInventario = true;
    ASSERT_TRUE(l.gerar(hojeSintegra)) << dialogos.mensagens().join(u'|').toStdString();
    const QStringList r74 = doTipo(l, "74");
    ASSERT_EQ(r74.size(), 1) << r74.join(u'\n').toStdString();
    EXPECT_EQ(r74[0], QStringLiteral("74202312312") + QString(13, u' ') + "0000000002000" + "0000000000350" + "1" + QString(14, u'0') + QString(14, u' ') + "SP" + QString(45, u' '));
    EXPECT_TRUE(conferirLinhasSintegra(l.linhas()).isEmpty());
    EXPECT_EQ(l.contagem().r74, 1);

    // Unticked: no record 74 and the count is zero.
    l.gerarInventario = false;
    ASSERT_TRUE(l.gerar(hojeSintegra));
    EXPECT_TRUE(doTipo(l, "74").isEmpty());
}

TEST_F(GeraSintegra, DatasRecusadasEValorQueNaoCabeNaoGravam)
{
    SintegraLogica l(dados, dialogos);
    l.aoMostrar(QDate(2024, 4, 2));
    struct Caso {
        const char *inicial, *final_, *mensagem;
        SintegraLogica::Foco foco;
    } casos[] = {
        {"31/02/2024", "31/03/2024", "Intervalo de datas inválido.", SintegraLogica::Foco::Inicial},
        {"  /  /    ", "31/03/2024", "Intervalo de datas inválido.", SintegraLogica::Foco::Inicial},
        {"01/04/2024", "31/03/2024", "Data Final não pode ser menor que a inicial", SintegraLogica::Foco::Final},
        {"01/04/2024", "16/04/2024", "Data Final não pode ser maior que a data atual", SintegraLogica::Foco::Final},
    };
    for (const Caso& c : casos) {
        l.inicial = QString::fromLatin1(c.inicial);
        l.final_ = QString::fromLatin1(c.final_);
        EXPECT_FALSE(l.gerar(hojeSintegra));
        EXPECT_EQ(dialogos.mensagens().last(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(l.foco(), c.foco) << c.mensagem;
    }
    EXPECT_FALSE(QFile::exists(Home::caminho(QStringLiteral("Sintegra/042024.txt"))));

    // A negative quantity (a return typed as a purchase): the message names record and field, the
    // lines built so far stay in the memo, no file.
    compra(1, 1, QDate(2024, 3, 5), "1", "10");
    itemCompra(1, 1, 1, {.produto = 1, .qtd = "-2", .valor = "10"});
    l.inicial = QStringLiteral("01/03/2024");
    l.final_ = QStringLiteral("31/03/2024");
    EXPECT_FALSE(l.gerar(hojeSintegra));
    EXPECT_EQ(dialogos.mensagens().last(),
              QStringLiteral("Erro ao gerar arquivo do sintegra!\rErro: Sintegra, registro 54, campo \"Quantidade\": valor negativo "
                             "(-2.000) não pode ser informado."));
    EXPECT_EQ(l.linhas().size(), 3) << "records 10, 11 and 50 stay in the memo";
    EXPECT_FALSE(QFile::exists(Home::caminho(QStringLiteral("Sintegra/032024.txt"))));
}

// The total of record 50 of a purchase is the operation's value of its lines, from what the
// purchase screens keep of each line (the item, its IPI, freight, insurance, expenses and ST, less
// the discount), whether the item pass or the engine adds it up; the lines of one invoice add up
// to its total. A value stored whole for the line (an older database) is taken as it is.
TEST_F(GeraSintegra, Registro50TotalDasComprasComoGravadas)
{
    const QDate d5(2024, 3, 5);
    compra(1, 1, d5, "1", "4321", "5.94");
    itemCompra(1, 1, 1, {.produto = 1, .valor = "100", .ipi = "5", .frete = "3", .seguro = "1", .despesa = "2", .desconto = "10"});
    itemCompra(2, 1, 2, {.produto = 2, .valor = "50"});
    itemCompra(3, 1, 3, {.produto = 3, .cfop = "1403", .aliq = "0", .valor = "30", .cst = "060", .baseSt = "33", .st = "5.94", .aliqSt = "18"});
    const QString chave = QStringLiteral("5012345678000195ISENTO        20240305MG551  0043211");
    const QString zero = QStringLiteral("0000000000000");
    // 1102: 101,00 (100 + IPI 5 + 3 + 1 + 2 - 10) + 50,00 = 151,00 on a base of 150,00: the 1,00
    // outside the base of a taxed situation is "outras". 1403 (CST 060): 30,00 + ST 5,94, all "outras".
    const QStringList esperado {
        chave + "102T" + "0000000015100" + "0000000015000" + "0000000002700" + zero + "0000000000100" + "1800N",
        chave + "403T" + "0000000003594" + zero + zero + zero + "0000000003594" + "0000N",
    };
    for (const bool doBanco : {false, true}) {
        SintegraLogica l(dados, dialogos);
        l.aoMostrar(QDate(2024, 4, 2));
        l.somasDoBanco = doBanco;
        ASSERT_TRUE(l.gerar(hojeSintegra)) << dialogos.mensagens().join(u'|').toStdString();
        EXPECT_EQ(l.somouDosItens(), !doBanco);
        EXPECT_EQ(doTipo(l, "50"), esperado) << (doBanco ? "engine: " : "items: ") << doTipo(l, "50").join(u'\n').toStdString();
    }

    sql("UPDATE COMPRA_ITENS SET VL_OPERACAO = 40 WHERE ID = 3");
    SintegraLogica l(dados, dialogos);
    l.aoMostrar(QDate(2024, 4, 2));
    ASSERT_TRUE(l.gerar(hojeSintegra));
    EXPECT_EQ(doTipo(l, "50").value(1).mid(56, 13), QStringLiteral("0000000004000")) << doTipo(l, "50").join(u'\n').toStdString();
}

// An NF-e cancelled, denied or voided after it was issued is in record 50 with its situation
// ("S", "2", "4"): one line per CFOP, every value and the rate zeroed, and none of its items in
// record 54 (nor its products in 75). The other company's cancelled NF-e is not read. An
// authorised NF-e's line totals its items with their IPI and ST.
TEST_F(GeraSintegra, Registro50NFeCanceladaDenegadaInutilizada)
{
    const QDate d5(2024, 3, 5);
    nfe(10, 1, 77, "1", d5);
    itemNfeFiscal(100, 10, 1, 2, "5102", "2", "7.00");
    // The IPI and the ST charged on the line are in the document's total, and so in the line's.
    sql("UPDATE NFE_DETALHE SET VALOR_IPI = 0.35, BASE_ICMS_ST = 9.20, VALOR_ICMS_ST = 0.40 WHERE CODIGO = 100");
    nfe(11, 1, 78, "1", d5, "S", "3");
    itemNfeFiscal(110, 11, 1, 1, "5102", "1", "15");
    itemNfeFiscal(111, 11, 2, 1, "5102", "1", "5", "12");
    itemNfeFiscal(112, 11, 3, 3, "5405", "2", "4.40", "0", "060");
    nfe(12, 1, 79, "1", d5, "S", "6");
    itemNfeFiscal(120, 12, 1, 4, "5102", "1", "9");
    nfe(13, 1, 80, "1", d5, "S", "5");
    itemNfeFiscal(130, 13, 1, 4, "5102", "1", "9");
    nfe(14, 2, 81, "1", d5, "S", "3");
    itemNfeFiscal(140, 14, 1, 1, "5102", "1", "15");

    SintegraLogica l(dados, dialogos);
    l.aoMostrar(QDate(2024, 4, 2));
    ASSERT_TRUE(l.gerar(hojeSintegra)) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_TRUE(conferirLinhasSintegra(l.linhas()).isEmpty()) << conferirLinhasSintegra(l.linhas()).join(u'\n').toStdString();
    const QString chave = QStringLiteral("5098765432000198123456789     20240305SP551  0000");
    const QString zeros = QString(13 * 5 + 4, u'0');
    const QStringList esperado {
        // 7,75 = the base 7,00 plus the IPI 0,35 and the ST 0,40 charged on top, both "outras".
        chave + "775102P" + "0000000000775" + "0000000000700" + "0000000000126" + QString(13, u'0') + "0000000000075" + "1800N",
        chave + "785102P" + zeros + "S",
        chave + "785405P" + zeros + "S",
        chave + "795102P" + zeros + "2",
        chave + "805102P" + zeros + "4",
    };
    QStringList r50 = doTipo(l, "50");
    r50.sort();
    EXPECT_EQ(r50, esperado) << r50.join(u'\n').toStdString();
    const QStringList r54 = doTipo(l, "54");
    ASSERT_EQ(r54.size(), 1) << r54.join(u'\n').toStdString();
    EXPECT_EQ(r54[0].mid(21, 6), QStringLiteral("000077"));
    const QStringList r75 = doTipo(l, "75");
    ASSERT_EQ(r75.size(), 1) << "only the product of the authorised NF-e: " << r75.join(u'\n').toStdString();
    EXPECT_EQ(l.contagem().r50, 5);
    EXPECT_EQ(doTipo(l, "90").value(0).mid(30, 10), QStringLiteral("5000000005"));
}

// The valor contábil of records 50 and 61 split whole, by the line's situation, into the ICMS base,
// "isentas ou não tributadas" and "outras": exempt or not taxed (CST 40, 41) and the part a
// reduction of the base leaves out (20) are exempt; suspended (50), charged earlier by
// substitution (60) and whatever is charged on top (IPI, ST) or left outside a taxed line's base
// are other. A purchase line of an untaxed situation carries no base, ICMS nor rate of its own in
// records 50 and 54, whatever the purchase stored (an older typed purchase kept the line's value as
// its base). Both ways of adding record 50 up agree, and the file passes the outside judge.
TEST_F(GeraSintegra, ValorContabilRepartidoPelaSituacao)
{
    const QDate d5(2024, 3, 5), d6(2024, 3, 6);
    compra(1, 1, d5, "1", "500", "4.00");
    // CST 041 typed at 18 %: the fixture stores a base of 80,00 and an ICMS of 14,40, as an older
    // purchase screen did.
    itemCompra(1, 1, 1, {.produto = 1, .valor = "80", .cst = "041"});
    itemCompra(2, 1, 2, {.produto = 2, .valor = "50", .ipi = "5"});
    itemCompra(3, 1, 3, {.produto = 3, .cfop = "1403", .aliq = "0", .valor = "30", .cst = "060", .baseSt = "20", .st = "4", .aliqSt = "18"});
    itemCompra(4, 1, 4, {.produto = 4, .aliq = "12", .valor = "100", .cst = "020", .ipi = "10"});
    sql("UPDATE COMPRA_ITENS SET BASE_ICMS = 60, VL_ICMS = 7.2 WHERE ID = 4");
    itemCompra(5, 1, 5, {.produto = 1, .valor = "20", .cst = "050"});
    // The shop's NF-e: an exempt item (CST 040) and a taxed one.
    nfe(10, 1, 77, "1", d5);
    itemNfeFiscal(100, 10, 1, 2, "5102", "1", "12", "0", "040");
    itemNfeFiscal(101, 10, 2, 1, "5102", "1", "10");
    // Coupons of one day: at 0 % one item charged earlier by substitution, one exempt; at 18 % a taxed one.
    nfce(20, 1, 501, d6);
    itemNfce(200, 20, 3, "1", "7.50", "0", "060");
    itemNfce(201, 20, 2, "1", "2.50", "0", "040");
    nfce(21, 1, 502, d6);
    itemNfce(210, 21, 1, "1", "10.00");

    const QString chave = QStringLiteral("5012345678000195ISENTO        20240305MG551  000500");
    const QString zero = QStringLiteral("0000000000000");
    // By hand, per CFOP and rate (total | base | ICMS | isentas | outras):
    //   1102 at 0 %:  041 80,00 (exempt, no base) + 050 20,00 (suspended: other)  = 100,00 | 0 | 0 | 80,00 | 20,00
    //   1102 at 12 %: 020 100,00 + IPI 10,00 on a base of 60,00: 40,00 reduced (exempt), the IPI other
    //   1102 at 18 %: 000 50,00 + IPI 5,00 on a base of 50,00: the IPI other
    //   1403 at 0 %:  060 30,00 + ST 4,00, no base: all other
    const QStringList esperado50 {
        chave + "1102T" + "0000000010000" + zero + zero + "0000000008000" + "0000000002000" + "0000N",
        chave + "1102T" + "0000000011000" + "0000000006000" + "0000000000720" + "0000000004000" + "0000000001000" + "1200N",
        chave + "1102T" + "0000000005500" + "0000000005000" + "0000000000900" + zero + "0000000000500" + "1800N",
        chave + "1403T" + "0000000003400" + zero + zero + zero + "0000000003400" + "0000N",
        // The NF-e: the exempt item's 12,00 in "isentas".
        QStringLiteral("5098765432000198123456789     20240305SP551  0000775102P") + "0000000001200" + zero + zero + "0000000001200" + zero
            + "0000N",
        QStringLiteral("5098765432000198123456789     20240305SP551  0000775102P") + "0000000001000" + "0000000001000" + "0000000000180" + zero
            + zero + "1800N",
    };
    for (const bool doBanco : {false, true}) {
        SCOPED_TRACE(doBanco ? "somas do banco" : "somas dos itens");
        SintegraLogica l(dados, dialogos);
        l.aoMostrar(QDate(2024, 4, 2));
        l.somasDoBanco = doBanco;
        ASSERT_TRUE(l.gerar(hojeSintegra)) << dialogos.mensagens().join(u'|').toStdString();
        EXPECT_EQ(doTipo(l, "50"), esperado50) << doTipo(l, "50").join(u'\n').toStdString();
        EXPECT_EQ(testes::validarSintegra(l.linhas()), QStringList());
        EXPECT_EQ(testes::validarArquivoSintegra(l.arquivo()), QStringList());
    }

    SintegraLogica l(dados, dialogos);
    l.aoMostrar(QDate(2024, 4, 2));
    ASSERT_TRUE(l.gerar(hojeSintegra)) << dialogos.mensagens().join(u'|').toStdString();
    // Record 54 of the 041 and 050 items: base and rate zero, the ST base of the 060 item kept.
    const QStringList r54 = doTipo(l, "54");
    const auto item54 = [&](const char* cst) {
        for (const QString& x : r54)
            if (x.startsWith(QStringLiteral("5412345678000195551  000500")) && x.mid(31, 3) == QLatin1String(cst))
                return x;
        return QString();
    };
    EXPECT_EQ(item54("041").mid(86, 12), QStringLiteral("000000000000")) << item54("041").toStdString();
    EXPECT_EQ(item54("041").right(4), QStringLiteral("0000"));
    EXPECT_EQ(item54("050").mid(86, 12), QStringLiteral("000000000000"));
    EXPECT_EQ(item54("020").mid(86, 12), QStringLiteral("000000006000")) << "a reduced base is a base";
    EXPECT_EQ(item54("060").mid(98, 12), QStringLiteral("000000002000"));
    // Record 61 at 0 %: 7,50 other (060) and 2,50 exempt (040); at 18 % all base.
    const QStringList r61 = doTipo(l, "61");
    const QString dia61 = QStringLiteral("61") + QString(28, u' ') + "2024030665D  1 ";
    EXPECT_EQ(r61, (QStringList {dia61 + "000501000501" + "0000000001000" + zero + "000000000000" + "0000000000250" + "0000000000750" + "0000 ", dia61 + "000502000502" + "0000000001000" + "0000000001000" + "000000000180" + zero + zero + "1800 "}))
        << r61.join(u'\n').toStdString();

    // The judge catches each way of losing or misplacing an amount, the writer's old figures among them.
    const QStringList bom = l.linhas();
    const auto linhaQueComeca = [&](const QStringList& linhas, const QString& inicio) {
        for (qsizetype i = 0; i < linhas.size(); ++i)
            if (linhas[i].startsWith(inicio))
                return i;
        ADD_FAILURE() << "linha não encontrada: " << inicio.toStdString();
        return qsizetype(0);
    };
    // The field at position `inicio` (from 1) of the first line starting with `linha`, set to `valor`.
    const auto campo = [&](const QString& linha, int inicio, const QString& valor) {
        return [=](QStringList& ls) {
            QString& x = ls[linhaQueComeca(ls, linha)];
            x.replace(inicio - 1, valor.size(), valor);
        };
    };
    struct Caso {
        const char* nome;
        std::function<void(QStringList&)> estragar;
        const char* acusacao;
    };
    const Caso casos[] = {
        // The old record 50 of an ST purchase: only the ST in "outras".
        {"outras só com o ST", campo(chave + "1403T", 109, QStringLiteral("0000000000400")), "valor contábil 34,00 não é a base 0,00"},
        // The old record 61 at 0 %: nothing classified.
        {"registro 61 sem isentas nem outras", campo(dia61 + "000501000501", 96, QString(26, u'0')), "valor contábil 10,00"},
        {"base de ICMS de uma compra não tributada", campo(chave + "1102T" + "0000000010000", 70, QStringLiteral("0000000008000")),
         "não é a soma das bases dos seus registros 54"},
        {"item de CST 041 com base", campo(QStringLiteral("5412345678000195551  0005001102041"), 87, QStringLiteral("000000008000")),
         "CST 041 com base de ICMS 80,00"},
        {"contagem do registro 90", campo(QStringLiteral("90"), 33, QStringLiteral("00000099")), "registro(s) 50 declarados"},
        {"linha curta", [](QStringList& ls) { ls[2].chop(1); }, "largura 125"},
        {"registro 54 antes do 50", [&](QStringList& ls) { ls.move(linhaQueComeca(ls, QStringLiteral("54")), 2); }, "fora da ordem dos registros"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        QStringList linhas = bom;
        k.estragar(linhas);
        const QStringList erros = testes::validarSintegra(linhas);
        EXPECT_TRUE(std::any_of(erros.cbegin(), erros.cend(), [&](const QString& e) { return e.contains(QString::fromUtf8(k.acusacao)); }))
            << erros.join(u'\n').toStdString();
    }
}

// The rule of the situations is one: the conditions and the split the engine applies to the sums
// give, code by code and value by value, what the program's own functions give.
TEST_F(GeraSintegra, RegraDaSituacaoNoBancoComoNoPrograma)
{
    const QVariant nulo;
    const std::pair<QVariant, QVariant> codigos[] = {
        {QStringLiteral("041"), nulo},
        {QStringLiteral("41"), nulo},
        {QStringLiteral(" 040 "), QString()},
        {QStringLiteral("941"), nulo},
        {QStringLiteral("0410"), nulo},
        {QStringLiteral("4"), nulo},
        {QStringLiteral("000"), nulo},
        {QStringLiteral("020"), nulo},
        {QStringLiteral("170"), nulo},
        {QStringLiteral("060"), nulo},
        {QStringLiteral("850"), nulo},
        {QStringLiteral("030"), nulo},
        {nulo, nulo},
        {QString(), QStringLiteral("300")},
        {QStringLiteral("041"), QStringLiteral("102")},
        {QStringLiteral("000"), QStringLiteral("400")},
        {QStringLiteral("040"), QStringLiteral("  ")},
        {nulo, QStringLiteral("103")},
    };
    const QString x = QStringLiteral("X.CST"), y = QStringLiteral("X.CSOSN");
    for (const auto& [cst, csosn] : codigos) {
        SCOPED_TRACE(QStringLiteral("CST \"%1\", CSOSN \"%2\"").arg(cst.toString(), csosn.toString()).toStdString());
        QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT IIF(%1, 1, 0), IIF(%2, 1, 0) FROM (SELECT CAST(? AS VARCHAR(5)) AS CST, "
                                                            "CAST(? AS VARCHAR(3)) AS CSOSN FROM RDB$DATABASE) X")
                                                 .arg(SqlSemBaseIcmsPropria(x), SqlForaDaBaseIsentaOuNaoTributada(x, y)),
                                             {cst, csosn});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt() == 1, SemBaseIcmsPropria(cst.toString()));
        EXPECT_EQ(q.value(1).toInt() == 1, ForaDaBaseIsentaOuNaoTributada(cst.toString(), csosn.toString()));
    }
    // The split in cents: a reduced base with IPI, an exempt line with ST, a base above the value.
    const std::array<qint64, 3> valores[] = {{11000, 6000, 1000}, {3400, 0, 400}, {1000, 1200, 0}, {1000, 0, 1500}, {0, 0, 0}};
    for (const bool isenta : {true, false})
        for (const auto& [total, base, acrescimos] : valores) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(int(isenta)).arg(total).arg(base).arg(acrescimos).toStdString());
            const QString t = QStringLiteral("X.T"), b = QStringLiteral("X.B"), a = QStringLiteral("X.A"), i = isenta ? QStringLiteral("1 = 1") : QStringLiteral("1 = 0");
            QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT %1, %2 FROM (SELECT CAST(? AS NUMERIC(18, 6)) AS T, CAST(? AS NUMERIC(18, 6)) AS B, "
                                                                "CAST(? AS NUMERIC(18, 6)) AS A FROM RDB$DATABASE) X")
                                                     .arg(SqlIsentasForaDaBase(i, t, b, a), SqlOutrasForaDaBase(i, t, b, a)),
                                                 {total / 100.0, base / 100.0, acrescimos / 100.0});
            ASSERT_TRUE(q.next());
            const ValorForaDaBase<qint64> r = RepartirForaDaBase<qint64>(isenta, total, base, acrescimos);
            EXPECT_EQ(std::llround(q.value(0).toDouble() * 100), r.isentas);
            EXPECT_EQ(std::llround(q.value(1).toDouble() * 100), r.outras);
            EXPECT_EQ(r.isentas + r.outras, std::max<qint64>(0, total - base));
        }
}

// Every company's files share one folder and the name says only the month: another company's
// file of the month (or a file that is no Sintegra) is replaced only when the owner says so; this
// company's own earlier run is replaced without a question.
TEST_F(GeraSintegra, ArquivoDeOutraEmpresaSoSubstituidoQuandoODonoDiz)
{
    const auto gerar = [&](int empresa) {
        dados.idEmpresa = empresa;
        SintegraLogica l(dados, dialogos);
        l.aoMostrar(QDate(2024, 4, 2));
        dialogos.registros.clear();
        return l.gerar(hojeSintegra);
    };
    const auto perguntas = [&]() {
        QStringList r;
        for (const auto& x : dialogos.registros)
            if (x.tipo == QLatin1String("confirmar"))
                r << x.texto;
        return r;
    };
    const QString nome = QDir::toNativeSeparators(Home::caminho(QStringLiteral("Fiscal/Sped/032024.txt")));
    ASSERT_TRUE(gerar(2)) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_TRUE(perguntas().isEmpty());
    const QByteArray daOutra = arquivoSintegra("032024.txt");
    ASSERT_TRUE(daOutra.startsWith("1011222333000181"));

    struct Caso {
        QByteArray antes;
        QString pergunta;
    } casos[] = {
        {daOutra, QStringLiteral("O arquivo %1 já existe e é o Sintegra de outra empresa (CNPJ 11222333000181).\rSubstituí-lo pelo desta "
                                 "empresa? O da outra empresa se perde: para guardar os dois, mova-o antes de gerar.")
                      .arg(nome)},
        {QByteArray("anotacoes do contador\r\n"), QStringLiteral("O arquivo %1 já existe e não é um Sintegra desta empresa.\rSubstituí-lo?").arg(nome)},
    };
    for (const Caso& c : casos) {
        QFile f(Home::caminho(QStringLiteral("Fiscal/Sped/032024.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.antes);
        f.close();
        // Não: the file stays as it was, and the owner is told nothing was written.
        EXPECT_FALSE(gerar(1));
        EXPECT_EQ(perguntas(), QStringList {c.pergunta});
        EXPECT_EQ(dialogos.mensagens().value(0), QStringLiteral("Nenhum arquivo foi gravado."));
        EXPECT_EQ(arquivoSintegra("032024.txt"), c.antes);
        // Sim: this company's file takes its place.
        dialogos.confirmacoes = {true};
        EXPECT_TRUE(gerar(1)) << dialogos.mensagens().join(u'|').toStdString();
        EXPECT_TRUE(arquivoSintegra("032024.txt").startsWith("1006157250000116"));
        // This company's own file: generated again without a question.
        EXPECT_TRUE(gerar(1));
        EXPECT_TRUE(perguntas().isEmpty());
    }
}

} // namespace
} // namespace quorel::teste
