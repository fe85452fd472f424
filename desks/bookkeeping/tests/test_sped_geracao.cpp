// The SPED generation on a real database: the company month staged into the work tables and
// written as the two files, compared line by line with files worked by hand and recounted by
// the register checker of the writers' tests; the run rows and their regeneration, the clearing
// of a run's own rows only, the bad input refused with a message naming the document and
// nothing staged or written; the codes and versions of the mappings.
#include "desks/bookkeeping/tests/mes_sped.h"
#include "bookkeeping/tests/conferencia_sped.h"
#include "bookkeeping/tests/leiaute_spedfiscal.h"
#include "bookkeeping/tests/spedpiscofins_teste.h"
#include "bookkeeping/txt.h"
#include "app/shell/menu.h"
#include "desks/bookkeeping/sped_tela.h"
#include "db/migracoes.h"
#include "testsupport/captura.h"
#include "testsupport/validador_sped.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QFile>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <array>
#include <tuple>

namespace quorel::teste {
namespace {

using quorel::testes::conferirContagens;
using quorel::testes::LeiauteSped;
using quorel::testes::linhasDoArquivo;

// The file's lines before block 9 (the checker recounts block 9).
// The month's documents as the files read them (the run's units and regime kept by the last run).
// With `somaBasta`, the coupons as the files take them (their sums where those stand for them).
QVector<TDadosSped::Documento> documentosLidos(TDados& dados, const QDate& ini = QDate(2023, 3, 1), const QDate& fim = QDate(2023, 3, 31),
                                               const TDadosSped::SomaBasta& somaBasta = {})
{
    QVector<TDadosSped::Documento> r;
    Transacao t(dados.Conexao);
    TDadosSped::global(dados).LerDocumentos(
        ini, fim, 1, [&r](const TDadosSped::Documento& d) { r.push_back(d); }, somaBasta);
    return r;
}

const TDadosSped::Documento* documentoLido(const QVector<TDadosSped::Documento>& docs, const char* oper, qint64 numero, const char* modelo = nullptr)
{
    for (const auto& d : docs)
        if (d.indOper == QLatin1String(oper) && d.numDoc == numero && (!modelo || d.codMod == QLatin1String(modelo)))
            return &d;
    return nullptr;
}

// The documents by direction, model and number (each source's own order kept), as the work rows
// of the documents were once listed.
QVector<const TDadosSped::Documento*> porModelo(const QVector<TDadosSped::Documento>& docs)
{
    QVector<const TDadosSped::Documento*> r;
    for (const auto& d : docs)
        r.push_back(&d);
    std::stable_sort(r.begin(), r.end(), [](const auto* a, const auto* b) {
        return std::tie(a->indOper, a->codMod, a->numDoc) < std::tie(b->indOper, b->codMod, b->numDoc);
    });
    return r;
}

QStringList semBloco9(const QString& caminho)
{
    QStringList l = linhasDoArquivo(caminho);
    while (!l.isEmpty() && l.last().startsWith(u"|9"))
        l.removeLast();
    return l;
}

// The layout of the EFD ICMS/IPI checker with the inventory and IPI registers this file adds.
const LeiauteSped& leiauteFiscal()
{
    static const LeiauteSped l = [] {
        LeiauteSped x = testes::leiaute017();
        for (const auto& [r, n, p] : {std::tuple {"H005", 3, "H001"}, std::tuple {"H010", 10, "H005"}, std::tuple {"E500", 3, "E001"},
                                      std::tuple {"E520", 7, "E500"}}) {
            x.campos[QString::fromLatin1(r)] = n;
            x.pai[QString::fromLatin1(r)] = QString::fromLatin1(p);
        }
        return x;
    }();
    return l;
}

QStringList esperado(std::initializer_list<const char*> linhas)
{
    QStringList l;
    for (const char* x : linhas)
        l << QString::fromUtf8(x);
    return l;
}

// Worked by hand from the month's rows: the purchase with substitution spreads its difference
// of 50,00 over its items (663,33 and 336,67, one C190 of 1000,00); the model-01 purchase stays
// out of the file; the cancelled purchase and NF-e carry neither participant nor amounts; the
// NF-e of series 920 keeps its series and has two C190 rows (rates 12 and 18); exits get no C170;
// the NFC-e has no participant, its cancelled twin no C190; the inventory of 31/12/2022 rounds
// 2,3451 to 2,35 and totals the stored values (28,14). E110: the exits' ICMS 37,80 + 3,60 =
// 41,40 against the entries' 162,00 + 8,10 = 170,10 leaves a credit of 128,70 to carry; the
// purchase's substitution (an entry) makes no E200. The supplier's PIS code 49 is the entry 98.
const QStringList kFiscal = esperado({
    "|0000|017|0|01032023|31032023|MERCADO TESTE LTDA|11222333000181||PR|1015495185|4106902|||A|1|",
    "|0001|0|",
    "|0005|MERCADO TESTE|80010000|RUA XV|100||CENTRO|4133334444||loja@x.com|",
    "|0100|MARIA CONTADORA|12345678909|PR-012345||80010000|RUA A|1||CENTRO|4132221111||c@x.com|4106902|",
    "|0150|125|DISTRIBUIDORA AGUA LTDA|1058|76676436000167||9012345678|4106902||RUA B|2||CENTRO|",
    "|0150|130|JOSE CLIENTE|1058||12345678909||4106902||SEM ENDEREÇO|S/N||BATEL|",
    "|0150|225|DISTRIBUIDORA AGUA LTDA|1058|76676436000167||9012345678|4106902||RUA B|2||CENTRO|",
    "|0190|KG|KG-QUILOGRAMA|",
    "|0190|UN|UN-UNIDADE|",
    "|0200|1|CAFE TORRADO 500G|7891234567895||UN|00|09012100||||||",
    "|0200|2|ACUCAR 1KG|7890000000017||KG|00|17019900||||||",
    "|0990|12|",
    "|B001|1|",
    "|B990|2|",
    "|C001|0|",
    "|C100|0|1|125|55|00|1|00000123|412303766764360001675500100000000100000001|02032023|03032023|1000,00|2|0,00|0,00|900,00|2|0,00|0,00|50,00|900,00|162,00|500,00|50,00|0,00|||||",
    "|C170|1|1|CAFÉ TORRADO 500G|10,00000|UN|600,00|0,00|1|010|1403||600,00|18,00|108,00|300,00|10,00|30,00|||||||50|600,00|1,6500|||9,90|50|600,00|7,6000|||45,60|||",
    "|C170|2|2|AÇÚCAR 1KG|20,00000|KG|300,00|0,00|1|010|1403||300,00|18,00|54,00|200,00|10,00|20,00|||||||98||||||98||||||||",
    "|C190|010|1403|18,00|1000,00|900,00|162,00|500,00|50,00|0,00|0,00||",
    "|C100|0|1||55|02|1|00000124|412303766764360001675500100000000300000001|||||||||||||||||||||",
    "|C100|0|0|130|55|00|1|00000126|412303112223330001815592000000012600000000|10032023|10032023|45,00|2|0,00|0,00|45,00|0|0,00|0,00|0,00|45,00|8,10|0,00|0,00|0,00|0,74|3,42|||",
    "|C170|1|2|AÇÚCAR 1KG|1,00000|KG|45,00|0,00|1|000|1202||45,00|18,00|8,10|0,00|0,00|0,00|||||||50|45,00|1,6500|||0,74|50|45,00|7,6000|||3,42|||",
    "|C190|000|1202|18,00|45,00|45,00|8,10|0,00|0,00|0,00|0,00||",
    "|C100|1|0|225|55|00|920|00000123|412303112223330001815592000000012300000000|10032023|10032023|240,00|2|10,00|0,00|250,00|0|0,00|0,00|0,00|240,00|37,80|0,00|0,00|0,00|3,96|18,24|||",
    "|C190|000|5102|12,00|90,00|90,00|10,80|0,00|0,00|0,00|0,00||",
    "|C190|000|5102|18,00|150,00|150,00|27,00|0,00|0,00|0,00|0,00||",
    "|C100|1|0||55|02|1|00000124|412303112223330001815592000000012400000000|||||||||||||||||||||",
    "|C100|1|0||55|05|1|00000125|412303112223330001815592000000012500000000|||||||||||||||||||||",
    "|C100|1|0||65|00|1|00000501|412303112223330001816500100000050101234567|15032023|15032023|30,00|2|0,00|0,00|30,00|0|0,00|0,00|0,00|20,00|3,60||||||||",
    "|C190|000|5102|18,00|20,00|20,00|3,60|0,00|0,00|0,00|0,00||",
    "|C190|060|5405|0,00|10,00|0,00|0,00|0,00|0,00|0,00|0,00||",
    "|C100|1|0||65|02|1|00000502|412303112223330001816500100000050201234567|||||||||||||||||||||",
    "|C990|19|",
    "|D001|1|",
    "|D990|2|",
    "|E001|0|",
    "|E100|01032023|31032023|",
    "|E110|41,40|0,00|0,00|0,00|170,10|0,00|0,00|0,00|0,00|0,00|0,00|0,00|128,70|0,00|",
    "|E990|4|",
    "|G001|1|",
    "|G990|2|",
    "|H001|0|",
    "|H005|31122022|28,14|01|",
    "|H010|1|UN|10,000|2,350000|23,45|0|||01|0,00|",
    "|H010|2|KG|2,000|2,340000|4,69|0|||01|0,00|",
    "|H990|5|",
    "|K001|1|",
    "|K990|2|",
    "|1001|0|",
    "|1010|N|S|N|N|N|N|N|N|N|N|N|N|N|",
    "|1990|3|",
});

// The same month for PIS and COFINS: names as stored, every product of the month with the unit it
// is sold in (the coupon's CX), C170 for NF-e entries and exits, the NFC-e consolidated in C175
// by CFOP and codes, the cancelled coupon without lines, IND_FRT 9. Exits keep their own codes
// (01 taxed, 99), entries take the entry code of the supplier's (01 gives 50, 49 gives 98).
// Block M: the taxed exits' base 100 + 90 + 50 + 20 = 260,00 at 1,65 % and 7,6 % give 4,29 and
// 19,76 (M210/M610, code 01); the credit bases 600,00 (goods for resale, nature 01) and 45,00
// (the returned sale, nature 12) give 645,00 x 1,65 % = 10,64 and x 7,6 % = 49,02 (M100/M500,
// code 101), of which the contribution takes 4,29 and 19,76, leaving 6,35 and 29,26: nothing to
// pay, no M205/M605.
const QStringList kContribuicoes = esperado({
    "|0000|006|0|0||01032023|31032023|MERCADO TESTE LTDA|11222333000181|PR|4106902||00|2|",
    "|0001|0|",
    "|0100|MARIA CONTADORA|12345678909|PR-012345||80010000|RUA A|1||CENTRO|4132221111||c@x.com|4106902|",
    "|0110|1|1|1||",
    "|0140|1|MERCADO TESTE LTDA|11222333000181|PR|1015495185|4106902|||",
    "|0150|125|DISTRIBUIDORA ÁGUA LTDA|1058|76676436000167||9012345678|4106902||RUA B|2||CENTRO|",
    "|0150|130|JOSÉ CLIENTE|1058||12345678909||4106902||SEM ENDEREÇO|S/N||BATEL|",
    "|0150|225|DISTRIBUIDORA ÁGUA LTDA|1058|76676436000167||9012345678|4106902||RUA B|2||CENTRO|",
    "|0190|KG|KG-QUILOGRAMA|",
    "|0190|UN|UN-UNIDADE|",
    "|0200|1|CAFÉ TORRADO 500G|7891234567895||UN|00|09012100|||||",
    "|0200|2|AÇÚCAR 1KG|7890000000017||KG|00|17019900|||||",
    "|0500|01032023|01|S|0|01|MERCADO TESTE LTDA|0|11222333000181|",
    "|0990|14|",
    "|A001|1|",
    "|A990|2|",
    "|C001|0|",
    "|C010|11222333000181|2|",
    "|C100|0|1|125|55|00|1|00000123|412303766764360001675500100000000100000001|02032023|03032023|1000,00|2|0,00|0,00|900,00|9|0,00|0,00|50,00|900,00|162,00|500,00|50,00|0,00|0,00|0,00|0,00|0,00|",
    "|C170|1|1|CAFÉ TORRADO 500G|10,00000|UN|600,00|0,00|1|010|1403||600,00|18,00|108,00|300,00|10,00|30,00|||||||50|600,00|1,6500|||9,90|50|600,00|7,6000|||45,60|01|",
    "|C170|2|2|AÇÚCAR 1KG|20,00000|KG|300,00|0,00|1|010|1403||300,00|18,00|54,00|200,00|10,00|20,00|||||||98|0,00|0,0000|||0,00|98|0,00|0,0000|||0,00|01|",
    "|C100|0|1||55|02|1|00000124|412303766764360001675500100000000300000001|||||||||||||||||||||",
    "|C100|0|0|130|55|00|1|00000126|412303112223330001815592000000012600000000|10032023|10032023|45,00|2|0,00|0,00|45,00|9|0,00|0,00|0,00|45,00|8,10|0,00|0,00|0,00|0,74|3,42|0,00|0,00|",
    "|C170|1|2|AÇÚCAR 1KG|1,00000|KG|45,00|0,00|1|000|1202||45,00|18,00|8,10|0,00|0,00|0,00||99|||||50|45,00|1,6500|||0,74|50|45,00|7,6000|||3,42|01|",
    "|C100|1|0|225|55|00|920|00000123|412303112223330001815592000000012300000000|10032023|10032023|240,00|2|10,00|0,00|250,00|9|0,00|0,00|0,00|240,00|37,80|0,00|0,00|0,00|3,96|18,24|0,00|0,00|",
    "|C170|1|1|CAFÉ TORRADO 500G|2,00000|UN|100,00|0,00|1|000|5102||100,00|18,00|18,00|0,00|0,00|0,00||99|||||01|100,00|1,6500|||1,65|01|100,00|7,6000|||7,60|01|",
    "|C170|2|1|CAFÉ TORRADO 500G|1,00000|UN|90,00|0,00|1|000|5102||90,00|12,00|10,80|0,00|0,00|0,00||99|||||01|90,00|1,6500|||1,49|01|90,00|7,6000|||6,84|01|",
    "|C170|3|2|AÇÚCAR 1KG|1,00000|KG|50,00|0,00|1|000|5102||50,00|18,00|9,00|0,00|0,00|0,00||99|||||01|50,00|1,6500|||0,83|01|50,00|7,6000|||3,80|01|",
    "|C100|1|0||55|02|1|00000124|412303112223330001815592000000012400000000|||||||||||||||||||||",
    "|C100|1|0||55|05|1|00000125||||||||||||||||||||||",
    "|C100|1|0||65|00|1|00000501|412303112223330001816500100000050101234567|15032023|15032023|30,00|2|0,00|0,00|30,00|9|0,00|0,00|0,00|20,00|3,60|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
    "|C175|5102|20,00|0,00|01|20,00|1,65|||0,33|01|20,00|7,60|||1,52|01||",
    "|C175|5405|10,00|0,00|99|0,00|0,00|||0,00|99|0,00|0,00|||0,00|01||",
    "|C100|1|0||65|02|1|00000502|412303112223330001816500100000050201234567|||||||||||||||||||||",
    "|C990|19|",
    "|D001|1|",
    "|D990|2|",
    "|F001|1|",
    "|F990|2|",
    "|I001|1|",
    "|I990|2|",
    "|M001|0|",
    "|M100|101|0|645,00|1,6500|||10,64|0,00|0,00|0,00|10,64|1|4,29|6,35|",
    "|M105|01|50|600,00||600,00|600,00||||",
    "|M105|12|50|45,00||45,00|45,00||||",
    "|M200|4,29|4,29|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
    "|M210|01|260,00|260,00|0,00|0,00|260,00|1,6500|||4,29|0,00|0,00|||4,29|",
    "|M500|101|0|645,00|7,6000|||49,02|0,00|0,00|0,00|49,02|1|19,76|29,26|",
    "|M505|01|50|600,00||600,00|600,00||||",
    "|M505|12|50|45,00||45,00|45,00||||",
    "|M600|19,76|19,76|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
    "|M610|01|260,00|260,00|0,00|0,00|260,00|7,6000|||19,76|0,00|0,00|||19,76|",
    "|M990|12|",
    "|P001|1|",
    "|P990|2|",
    "|1001|1|",
    "|1990|2|",
});

TEST_F(MesSped, OsDoisArquivosDoMesComoCalculadosAMao)
{
    const QChar separador = SeparadorDecimalProcesso();
    GeracaoSped f(dados, dialogos, GeracaoSped::Arquivo::Fiscal);
    f.campos.Inventario = true;
    dialogos.confirmacoes = {true}; // saved with what is left for the accountant
    ASSERT_EQ(gerar(f), GeracaoSped::Resultado::Gerado) << (f.erros + f.pendencias).join(u'|').toStdString();
    EXPECT_EQ(f.arquivoGerado, QDir(home.path()).filePath(QStringLiteral("Fiscal/Sped/11222333000181_SPF_32023.txt")));
    EXPECT_EQ(semBloco9(f.arquivoGerado), kFiscal);
    conferirContagens(linhasDoArquivo(f.arquivoGerado), &leiauteFiscal());
    EXPECT_EQ(testes::validarArquivoSped(f.arquivoGerado, testes::ArquivoSped::Fiscal), QStringList());
    EXPECT_TRUE(f.erros.isEmpty()) << f.erros.join(u'|').toStdString();
    // Only the inventory is left for the accountant to confirm.
    EXPECT_EQ(f.pendencias, QStringList {QStringLiteral("Bloco H: o inventário é o Livro de Inventário como está (Estoque > Inventário de Produtos Fiscal); "
                                                        "confira que ele é o de 31/12/2022.")});
    EXPECT_EQ(dialogos.mensagens().last(),
              QStringLiteral("Sped Fiscal gravado em %1.\rAs informações que ficam para o contador estão listadas na tela.").arg(f.arquivoGerado));

    GeracaoSped c(dados, dialogos, GeracaoSped::Arquivo::Contribuicoes);
    dialogos.confirmacoes = {true};
    ASSERT_EQ(gerar(c), GeracaoSped::Resultado::Gerado) << (c.erros + c.pendencias).join(u'|').toStdString();
    EXPECT_EQ(c.arquivoGerado, QDir(home.path()).filePath(QStringLiteral("Fiscal/Sped/11222333000181_SPC_32023.txt")));
    EXPECT_EQ(semBloco9(c.arquivoGerado), kContribuicoes);
    testes::conferir(linhasDoArquivo(c.arquivoGerado), spedpiscofins::TVORaCodVer::vlVersao320);
    EXPECT_EQ(testes::validarArquivoSped(c.arquivoGerado, testes::ArquivoSped::Contribuicoes), QStringList());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Sped Contribuições Gerado com sucesso\r") + c.arquivoGerado);
    // The commas come from the writers: the process's separator is left as it was.
    EXPECT_EQ(SeparadorDecimalProcesso(), separador);
    // Nothing is left beside the files.
    EXPECT_EQ(QDir(home.path() + QStringLiteral("/Fiscal/Sped")).entryList(QDir::Files | QDir::Hidden),
              (QStringList {QStringLiteral("11222333000181_SPC_32023.txt"), QStringLiteral("11222333000181_SPF_32023.txt")}));
}

TEST_F(MesSped, EncenacaoDaExecucao)
{
    // A company of the simplified regime writes its items' CSOSN; the lines of its own documents
    // that carry a CST only are named by the conference, and the file is saved only as one with
    // errors.
    sql("UPDATE EMPRESA SET CRT = 1 WHERE CODIGO = 1");
    sql("UPDATE NFCE_DETALHE SET CST = '', CSOSN = '500' WHERE CODIGO = 2");
    GeracaoSped f(dados, dialogos, GeracaoSped::Arquivo::Fiscal);
    dialogos.confirmacoes = {true};
    ASSERT_EQ(gerar(f), GeracaoSped::Resultado::ComErros) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_TRUE(f.erros.contains(QStringLiteral("NF-e 123 (série 920) e mais 1 item, item CAFÉ TORRADO 500G (código 1), CSOSN do ICMS: "
                                                "\"000\" não é um CSOSN: a empresa é do Simples Nacional e os seus documentos levam o CSOSN")))
        << f.erros.join(u'\n').toStdString();
    EXPECT_TRUE(f.arquivoGerado.endsWith(QStringLiteral("_SPF_32023_COM_ERROS.txt"))) << f.arquivoGerado.toStdString();
    const int run = f.campos.CodSped;
    EXPECT_EQ(valor("SELECT LIST(COD_PART, ' ') FROM (SELECT COD_PART FROM SPED_PARTICIPANTES WHERE FK_SPED = ? ORDER BY COD_PART)", {run})
                  .toString(),
              QStringLiteral("125 130 225"));
    QVector<TDadosSped::Documento> docs = documentosLidos(dados);
    // The purchase with substitution: D = 1000 - (900 + 50) = 50 spread by ICMS base.
    const auto* compra = documentoLido(docs, "0", 123);
    ASSERT_NE(compra, nullptr);
    QStringList oprs;
    for (const auto& i : compra->itens)
        oprs << i.vlOpr.toString(2);
    EXPECT_EQ(oprs.join(u' '), QStringLiteral("663.33 336.67"));
    const auto* nfe = documentoLido(docs, "1", 123);
    ASSERT_NE(nfe, nullptr);
    EXPECT_EQ(nfe->ser, QStringLiteral("920"));
    const auto* cupom = documentoLido(docs, "1", 501);
    ASSERT_NE(cupom, nullptr);
    QStringList csts;
    for (const auto& i : cupom->itens)
        if (i.produto == 1)
            csts << i.cstIcms;
    EXPECT_EQ(csts, QStringList {QStringLiteral("500")});
    // The cancelled NFC-e declares neither items nor totals; the second company's purchase is not
    // there, nor the purchase of model 01, which the files do not declare.
    const auto* cancelado = documentoLido(docs, "1", 502);
    ASSERT_NE(cancelado, nullptr);
    EXPECT_TRUE(cancelado->itens.isEmpty());
    EXPECT_EQ(documentoLido(docs, "0", 900), nullptr);
    EXPECT_EQ(documentoLido(docs, "0", 55), nullptr);
    const QStringList arquivo = linhasDoArquivo(f.arquivoGerado);
    const qsizetype c502 = arquivo.indexOf(QRegularExpression(QStringLiteral("^\\|C100\\|1\\|0\\|\\|65\\|02\\|[^|]*\\|00000502\\|.*")));
    ASSERT_GE(c502, 0);
    EXPECT_FALSE(arquivo.value(c502 + 1).startsWith(QStringLiteral("|C170|")) || arquivo.value(c502 + 1).startsWith(QStringLiteral("|C190|")))
        << arquivo.value(c502 + 1).toStdString();
    // Without substitution the difference goes to VL_OUT_DA only (the model-01 purchase read as
    // one of model 55).
    sql("UPDATE COMPRA SET MODELO = '55' WHERE ID = 2");
    docs = documentosLidos(dados);
    const auto* semSt = documentoLido(docs, "0", 55);
    ASSERT_NE(semSt, nullptr);
    ASSERT_EQ(semSt->itens.size(), 1);
    EXPECT_EQ(semSt->vlOutDa.toString(2) + u' ' + semSt->itens.first().vlOpr.toString(2), QStringLiteral("1.00 100.00"));
    // Without the inventory option nothing of block H is staged.
    EXPECT_EQ(contar("SPED_H005"), 0);
}

TEST_F(MesSped, RegeracaoPerguntaEApagaSoAsLinhasDaExecucao)
{
    // Another company's run with its work rows, which no run of company 1 may touch.
    sql("INSERT INTO SPED (CODIGO, FK_EMPRESA, DATA_INI, DATA_FIM, REMESSA) VALUES (500, 2, '2023-03-01', '2023-03-31', 'O')");
    sql("INSERT INTO SPED_C100 (CODIGO, FK_SPED, NUM_DOC, COD_MOD) VALUES (5000, 500, 1, '55')");
    sql("INSERT INTO SPED_C170 (CODIGO, FK_C100, FK_PRODUTO) VALUES (5000, 5000, 4)");
    sql("INSERT INTO SPED_PARTICIPANTES (CODIGO, FK_SPED, FK_EMPRESA, COD_PART) VALUES (5000, 500, 2, 1999)");
    GeracaoSped f(dados, dialogos, GeracaoSped::Arquivo::Fiscal);
    ASSERT_EQ(gerar(f), GeracaoSped::Resultado::Gerado);
    const int run = f.campos.CodSped;
    EXPECT_EQ(valor("SELECT TRIM(REMESSA) || TRIM(SEMMOVIMENTO) || FK_USUARIO || FK_CONTADOR FROM SPED WHERE CODIGO = ?", {run}).toString(), QStringLiteral("OF11"));
    const int c100 = contar("SPED_C100"), c170 = contar("SPED_C170"), partes = contar("SPED_PARTICIPANTES");
    QFile::remove(f.arquivoGerado);

    // Declined: no change, no file, no further message.
    const int mensagens = static_cast<int>(dialogos.mensagens().size());
    dialogos.confirmacoes = {false};
    EXPECT_EQ(gerar(f), GeracaoSped::Resultado::Recusado);
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("O SPED Fiscal deste mês já foi gerado!\rDeseja gerar o SPED Fiscal novamante?"));
    EXPECT_EQ(static_cast<int>(dialogos.mensagens().size()), mensagens);
    EXPECT_FALSE(QFile::exists(f.arquivoGerado));

    // Confirmed as a substitute: the same row, its work rows replaced, the other run untouched.
    dialogos.confirmacoes = {true};
    f.campos.Tipo = QStringLiteral("SUBSTITUTO");
    ASSERT_EQ(gerar(f), GeracaoSped::Resultado::Gerado);
    EXPECT_EQ(f.campos.CodSped, run);
    EXPECT_EQ(valor("SELECT TRIM(REMESSA) FROM SPED WHERE CODIGO = ?", {run}).toString(), QStringLiteral("S"));
    EXPECT_EQ(contar("SPED"), 3); // February's, the other company's and March's
    EXPECT_EQ(contar("SPED_C100"), c100);
    EXPECT_EQ(contar("SPED_C170"), c170);
    EXPECT_EQ(contar("SPED_PARTICIPANTES"), partes);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM SPED_C100 WHERE CODIGO = 5000").toInt() + valor("SELECT COUNT(*) FROM SPED_C170 WHERE CODIGO = 5000").toInt()
                  + valor("SELECT COUNT(*) FROM SPED_PARTICIPANTES WHERE CODIGO = 5000").toInt(),
              3);
    EXPECT_TRUE(linhasDoArquivo(f.arquivoGerado).first().startsWith(QStringLiteral("|0000|017|1|")));
}

// The engine's copies key their rows as they go: the work rows another run left with low keys
// (written by hand or by an older staging, the generators never moved) are stepped over, not
// collided with, and stay as they were.
TEST_F(MesSped, ChavesDasCopiasPassamAsLinhasDeOutraExecucao)
{
    sql("INSERT INTO SPED (CODIGO, FK_EMPRESA, DATA_INI, DATA_FIM, REMESSA) VALUES (500, 2, '2023-03-01', '2023-03-31', 'O')");
    for (int k = 1; k <= 40; ++k) {
        sql("INSERT INTO SPED_C100 (CODIGO, FK_SPED, NUM_DOC, COD_MOD) VALUES (?, 500, ?, '65')", {k, k});
        sql("INSERT INTO SPED_C170 (CODIGO, FK_C100, FK_PRODUTO) VALUES (?, ?, 4)", {k, k});
        sql("INSERT INTO SPED_C190 (CODIGO, FK_C100, CFOP) VALUES (?, ?, '5102')", {k, k});
    }
    for (const auto tipo : {GeracaoSped::Arquivo::Fiscal, GeracaoSped::Arquivo::Contribuicoes}) {
        GeracaoSped g(dados, dialogos, tipo);
        g.campos.Inventario = true;
        dialogos.confirmacoes = {true};
        ASSERT_EQ(gerar(g), GeracaoSped::Resultado::Gerado) << dialogos.mensagens().join(u'|').toStdString();
        EXPECT_EQ(semBloco9(g.arquivoGerado), tipo == GeracaoSped::Arquivo::Fiscal ? kFiscal : kContribuicoes);
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM SPED_C100 WHERE FK_SPED = 500 AND CODIGO <= 40").toInt(), 40);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM SPED_C170 WHERE CODIGO <= 40 AND FK_C100 = CODIGO").toInt(), 40);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM SPED_C190 WHERE CODIGO <= 40 AND FK_C100 = CODIGO").toInt(), 40);
}

// A month of sales without purchases: the units staged are those of what the month sold, so every
// line carries its own unit (never another one taken for want of it), through the engine's copy of
// the item lines as through the row-by-row staging.
TEST_F(MesSped, MesSemComprasEncenaAsUnidadesDoQueVendeu)
{
    sql("UPDATE COMPRA SET DTENTRADA = '2023-05-10'");
    // Each line as number:product:unit:operation value.
    const auto linhas = [this] {
        QStringList l;
        const QVector<TDadosSped::Documento> docs = documentosLidos(dados);
        for (const auto* d : porModelo(docs))
            for (const auto& i : d->itens)
                l << QStringLiteral("%1:%2:%3:%4").arg(d->numDoc).arg(i.produto).arg(i.unidade.isEmpty() ? QStringLiteral("~") : i.unidade, i.vlOpr.toString(2));
        return l.join(u' ');
    };
    GeracaoSped c(dados, dialogos, GeracaoSped::Arquivo::Contribuicoes);
    ASSERT_EQ(gerar(c), GeracaoSped::Resultado::Gerado) << (c.erros + c.pendencias).join(u'|').toStdString();
    const QString lidas = linhas();
    // The coupon's lines go consolidated (C175, no unit): the units staged are those the file
    // lists, and the coupon line of a unit not listed reads as the run's first one.
    EXPECT_EQ(lidas, QStringLiteral("126:2:KG:45.00 123:1:UN:100.00 123:2:KG:50.00 123:1:UN:90.00 501:3:KG:20.00 501:1:UN:10.00"));
    EXPECT_EQ(valor("SELECT LIST(UNIDADE, ' ') FROM (SELECT UNIDADE FROM SPED_UNIDADE WHERE FK_SPED = ? ORDER BY UNIDADE)",
                    {c.campos.CodSped})
                  .toString(),
              QStringLiteral("KG UN"));
    // The same month with a description that begins with a tab.
    sql("UPDATE PRODUTO SET DESCRICAO = ? || DESCRICAO WHERE CODIGO = 2", {QStringLiteral("\t")});
    ASSERT_EQ(gerar(c), GeracaoSped::Resultado::Gerado) << (c.erros + c.pendencias).join(u'|').toStdString();
    EXPECT_EQ(linhas(), lidas);
}

TEST_F(MesSped, ContribuicoesGuardaAsExecucoesEORecibo)
{
    GeracaoSped f(dados, dialogos, GeracaoSped::Arquivo::Fiscal);
    ASSERT_EQ(gerar(f), GeracaoSped::Resultado::Gerado);
    GeracaoSped c(dados, dialogos, GeracaoSped::Arquivo::Contribuicoes);
    c.campos.Tipo = QStringLiteral("SUBSTITUTO");
    c.campos.Recibo = QStringLiteral(" 123 ");
    const int perguntas = static_cast<int>(dialogos.registros.size());
    ASSERT_EQ(gerar(c), GeracaoSped::Resultado::Gerado);
    EXPECT_EQ(static_cast<int>(dialogos.registros.size()), perguntas + 1) << "only the success message, no question";
    EXPECT_EQ(c.campos.CodSped, f.campos.CodSped) << "the period's run row is reused";
    EXPECT_EQ(valor("SELECT TRIM(REMESSA) || RECIBO FROM SPED WHERE CODIGO = ?", {c.campos.CodSped}).toString(), QStringLiteral("S123"));
    EXPECT_TRUE(linhasDoArquivo(c.arquivoGerado).first().startsWith(QStringLiteral("|0000|006|1|0|123|01032023|")));
    // A run of another month adds its row; the earlier ones stay, with their registers.
    const char* const participantesDeMarco = "SELECT COUNT(*) FROM SPED_PARTICIPANTES P JOIN SPED S ON S.CODIGO = P.FK_SPED WHERE S.DATA_INI = '2023-03-01'";
    const int participantes = valor(participantesDeMarco).toInt();
    EXPECT_GT(participantes, 0);
    const QString marco = c.arquivoGerado;
    ASSERT_EQ(gerar(c, QDate(2023, 4, 1), QDate(2023, 4, 30)), GeracaoSped::Resultado::Gerado);
    EXPECT_TRUE(c.arquivoGerado.endsWith(QStringLiteral("/Fiscal/Sped/11222333000181_SPC_42023.txt"))) << "named from the period run";
    EXPECT_EQ(contar("SPED"), 3);
    EXPECT_EQ(valor(participantesDeMarco).toInt(), participantes);
    // March's file declares its eight documents of models 55 and 65 (not the purchase of model 01).
    const QStringList l = linhasDoArquivo(marco);
    EXPECT_EQ(std::count_if(l.cbegin(), l.cend(), [](const QString& x) { return x.startsWith(QStringLiteral("|C100|")); }), 8);
}

TEST_F(MesSped, SemMovimentoNadaEncenado)
{
    for (const auto tipo : {GeracaoSped::Arquivo::Fiscal, GeracaoSped::Arquivo::Contribuicoes}) {
        GeracaoSped g(dados, dialogos, tipo);
        g.campos.SemMovimento = true;
        dialogos.confirmacoes = {true};
        ASSERT_EQ(gerar(g), GeracaoSped::Resultado::Gerado);
        EXPECT_EQ(valor("SELECT TRIM(SEMMOVIMENTO) FROM SPED WHERE CODIGO = ?", {g.campos.CodSped}).toString(), QStringLiteral("T"));
        EXPECT_EQ(contar("SPED_C100") + contar("SPED_PARTICIPANTES") + contar("SPED_PRODUTOS"), 0);
        const QStringList l = linhasDoArquivo(g.arquivoGerado);
        if (tipo == GeracaoSped::Arquivo::Fiscal) {
            EXPECT_TRUE(l.contains(QStringLiteral("|C001|1|")));
            EXPECT_TRUE(l.contains(QStringLiteral("|E110|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|")));
            conferirContagens(l, &leiauteFiscal());
        } else {
            EXPECT_EQ(l.mid(1, 1), QStringList {QStringLiteral("|0001|1|")});
            EXPECT_TRUE(l.contains(QStringLiteral("|C001|1|")));
            testes::conferir(l, spedpiscofins::TVORaCodVer::vlVersao320);
        }
    }
}

// The item lines of NF-e and NFC-e as the files read them from their sources: unit codes
// compared exactly ("UN " is not the run's "UN", so it takes the run's first unit), the CSOSN of
// a simplified company where the CST is empty or null, the entry rule of the PIS codes, the
// exits' "49", the rounding of a three-decimal total; texts trimmed of every white space (a
// no-break space, a tab, a line break) alike.
TEST_F(MesSped, LinhasLidasDasFontes)
{
    sql("UPDATE EMPRESA SET CRT = 1 WHERE CODIGO = 1");
    sql("UPDATE NFCE_DETALHE SET CST = NULL, CSOSN = '102', UNIDADE = 'UN ' WHERE CODIGO = 2");
    sql("UPDATE NFCE_DETALHE SET CST_PIS = '07', CST_COFINS = '08' WHERE CODIGO = 1");
    sql("UPDATE NFE_DETALHE SET TOTAL = 90.005, QTD = 1.235 WHERE CODIGO = 3");
    sql("UPDATE NFE_DETALHE SET CST_PIS = '04', CST_COFINS = '06', FRETE = 1.5, SEGURO = 0.25 WHERE CODIGO = 5");
    const auto v = [](const Currency& c, int casas = 2) { return c.toString(casas); };
    // Each line as direction, model, number: then its fields in the order of register C170.
    const auto linhas = [&] {
        QStringList l;
        const QVector<TDadosSped::Documento> docs = documentosLidos(dados);
        for (const auto* d : porModelo(docs))
            for (const auto& i : d->itens)
                l << d->indOper + d->codMod + QString::number(d->numDoc) + u':'
                        + QStringList {i.descricao, v(Currency::fromDouble(i.qtd), 4), v(i.vlItem), v(i.vlDesc), QStringLiteral("0"), i.cfop,
                                       i.cstIcms, v(i.bcIcms), v(i.aliqIcms), v(i.icms), v(i.bcSt), v(i.aliqSt), v(i.st), i.cstIpi,
                                       v(i.bcIpi), v(i.aliqIpi), v(i.ipi), i.cstPis, v(i.bcPis), v(i.aliqPis, 4), v(i.pis), i.cstCofins,
                                       v(i.bcCofins), v(i.aliqCofins, 4), v(i.cofins), v(i.vlOpr), QString::number(i.produto), i.unidade}
                              .join(u'|');
        return l.join(u'/');
    };
    // The documents, the coupons' among them (a customer on one).
    sql("UPDATE NFCE_MASTER SET ID_CLIENTE = 30, DESCONTO = 1.5 WHERE CODIGO = 1");
    const auto documentos = [&] {
        QStringList l;
        for (const auto& d : documentosLidos(dados))
            l << d.indOper + d.indEmit + d.codMod + d.codSit + u'|'
                    + QStringList {d.ser, QString::number(d.numDoc), d.chave, d.dtDoc.toString(Qt::ISODate), d.dtES.toString(Qt::ISODate),
                                   v(d.vlDoc), QStringLiteral("9"), v(d.vlDesc), v(d.vlMerc), v(Currency::fromInt(d.indFrt)), v(d.vlSeg),
                                   v(d.vlOutDa), v(d.bcIcms), v(d.icms), v(d.bcSt), v(d.st), v(d.ipi), v(d.pis), v(d.cofins), v(d.vlFrete),
                                   d.participante.isNull() ? QStringLiteral("~") : QString::number(d.participante.toLongLong()), d.marca}
                          .join(u'|');
        return l.join(u'/');
    };
    GeracaoSped c(dados, dialogos, GeracaoSped::Arquivo::Contribuicoes);
    // The simplified company's NF-e lines with a CST only: saved as a file with errors.
    dialogos.confirmacoes = {true};
    ASSERT_EQ(gerar(c), GeracaoSped::Resultado::ComErros) << dialogos.mensagens().join(u'|').toStdString();
    const QString lidas = linhas();
    const QString cabecalhos = documentos();
    EXPECT_TRUE(cabecalhos.contains(QStringLiteral("/106500|1|501|412303112223330001816500100000050101234567|2023-03-15|2023-03-15|30.00|9|"
                                                   "1.50|30.00|9.00|0.00|0.00|20.00|3.60|0.00|0.00|0.00|0.00|0.00|0.00|230|NFCE/")))
        << cabecalhos.toStdString();
    const QStringList arquivo = semBloco9(c.arquivoGerado);
    EXPECT_TRUE(lidas.contains(QStringLiteral("165501:REFRIGERANTE 2L|2.0000|20.00|0.00|0|5102|000|20.00|18.00|3.60|0.00|0.00|0.00|99|"
                                              "0.00|0.00|0.00|07|20.00|1.6500|0.33|08|20.00|7.6000|1.52|20.00|3|KG/")))
        << lidas.toStdString();
    EXPECT_TRUE(lidas.contains(QStringLiteral("165501:CAFÉ TORRADO 500G|1.0000|10.00|0.00|0|5405|102|"))) << lidas.toStdString();
    EXPECT_TRUE(lidas.contains(QStringLiteral("155123:CAFÉ TORRADO 500G|1.2350|90.01|0.00|0|5102|000|"))) << lidas.toStdString();
    EXPECT_TRUE(lidas.contains(QStringLiteral("|99|0.00|0.00|0.00|70|45.00|1.6500|0.74|73|45.00|7.6000|3.42|46.75|2|KG"))) << lidas.toStdString();

    // The same month again with descriptions ending or beginning with other white space: the
    // same lines and the same file.
    sql("UPDATE PRODUTO SET DESCRICAO = DESCRICAO || ? WHERE CODIGO = 1", {QString(QChar(0x00A0))});
    sql("UPDATE PRODUTO SET DESCRICAO = ? || DESCRICAO WHERE CODIGO = 2", {QStringLiteral("\t")});
    sql("UPDATE PRODUTO SET DESCRICAO = DESCRICAO || ? WHERE CODIGO = 3", {QStringLiteral("\n")});
    dialogos.confirmacoes = {true};
    ASSERT_EQ(gerar(c), GeracaoSped::Resultado::ComErros) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(linhas(), lidas);
    EXPECT_EQ(documentos(), cabecalhos);
    EXPECT_EQ(semBloco9(c.arquivoGerado), arquivo);

    // Lines naming a product that is not registered, or none: read with their own codes and unit
    // and no product's description; the lines of registered products as before.
    sql("UPDATE NFCE_DETALHE SET ID_PRODUTO = 999 WHERE CODIGO = 1");
    sql("UPDATE NFCE_DETALHE SET ID_PRODUTO = NULL WHERE CODIGO = 2");
    const QString semProduto = linhas();
    EXPECT_TRUE(semProduto.contains(QStringLiteral("165501:|2.0000|20.00|0.00|0|5102|000|20.00|18.00|3.60|0.00|0.00|0.00|99|"
                                                   "0.00|0.00|0.00|07|20.00|1.6500|0.33|08|20.00|7.6000|1.52|20.00|999|KG/")))
        << semProduto.toStdString();
    EXPECT_TRUE(semProduto.contains(QStringLiteral("165501:|1.0000|10.00|0.00|0|5405|102|"))) << semProduto.toStdString();
    EXPECT_TRUE(semProduto.contains(QStringLiteral("155123:CAFÉ TORRADO 500G|1.2350|90.01|0.00|0|5102|000|"))) << semProduto.toStdString();
}

// The documents in the file's order, read from four sources: entries before exits, by number; a
// number two sources share keeps purchases before NF-e of entry and NFC-e before NF-e of exit.
TEST_F(MesSped, DocumentosNaOrdemDoArquivo)
{
    sql("UPDATE NFCE_MASTER SET NUMERO = 123 WHERE CODIGO = 1");
    sql("UPDATE COMPRA SET NR_NOTA = '126' WHERE ID = 1");
    GeracaoSped f(dados, dialogos, GeracaoSped::Arquivo::Fiscal);
    dialogos.confirmacoes = {true, true};
    const GeracaoSped::Resultado r = gerar(f);
    ASSERT_TRUE(r == GeracaoSped::Resultado::Gerado || r == GeracaoSped::Resultado::ComErros) << dialogos.mensagens().join(u'|').toStdString();
    QStringList ordem;
    for (const auto& d : documentosLidos(dados))
        ordem << QStringLiteral("%1:%2:%3").arg(d.indOper).arg(d.numDoc).arg(d.marca);
    EXPECT_EQ(ordem.join(u' '), QStringLiteral("0:124:COMPRA 0:126:COMPRA 0:126:NFE_E 1:123:NFCE 1:123:NFE_S 1:124:NFE_S 1:125:NFE_S 1:502:NFCE"));
    QStringList c100;
    for (const QString& l : linhasDoArquivo(f.arquivoGerado))
        if (l.startsWith(QStringLiteral("|C100|")))
            c100 << l.section(u'|', 2, 2) + l.section(u'|', 5, 5) + u':' + l.section(u'|', 8, 8);
    EXPECT_EQ(c100.join(u' '), QStringLiteral("055:00000124 055:00000126 055:00000126 165:00000123 155:00000123 155:00000124 155:00000125 165:00000502"));
}

// More documents than a page of the reading, numbered against their keys (in their reverse order,
// and scattered): each comes in number order with its own lines in their order, and its total is
// its lines' (no fault named).
TEST_F(MesSped, DocumentosDeVariasPaginasComAsSuasLinhas)
{
    for (const char* numero : {"3000 - :I", "2400 + MOD(:I * 7, 600)"}) {
        SCOPED_TRACE(numero);
        sql("DELETE FROM NFCE_DETALHE WHERE FKVENDA > 1000");
        sql("DELETE FROM NFCE_MASTER WHERE CODIGO > 1000");
        sql(QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE K INTEGER; DECLARE T NUMERIC(18, 2); BEGIN WHILE (I <= 600) DO BEGIN "
                "T = 0; K = 1; WHILE (K <= MOD(I, 3) + 1) DO BEGIN T = T + I + K / 100.00; K = K + 1; END "
                "INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SERIE, MODELO, SITUACAO, FKEMPRESA, ID_EMITENTE, CHAVE, DATA_EMISSAO, TOTAL, "
                "SUBTOTAL, DESCONTO, BASEICMS, TOTALICMS, TOTALICMSPIS, TOTALICMSCOFINS) VALUES (1000 + :I, %1, '2', '65', 'T', 1, 1, "
                "LPAD(%1, 44, '7'), '2023-03-20', :T, :T, 0, 0, 0, 0, 0); K = 1; WHILE (K <= MOD(I, 3) + 1) DO BEGIN "
                "INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ID_PRODUTO, ITEM, UNIDADE, QTD, PRECO, VALOR_ITEM, VDESCONTO, OUTROS, CST, CFOP, "
                "BASE_ICMS, ALIQ_ICMS, VALOR_ICMS, CST_PIS, BASE_PIS_ICMS, ALIQ_PIS_ICMS, VALOR_PIS_ICMS, CST_COFINS, BASE_COFINS_ICMS, "
                "ALIQ_COFINS_ICMS, VALOR_COFINS_ICMS) VALUES (10000 + :I * 10 + 4 - :K, 1000 + :I, 1, :K, 'UN', 1, :I + :K / 100.00, "
                ":I + :K / 100.00, 0, 0, '060', '5405', 0, 0, 0, '99', 0, 0, 0, '99', 0, 0, 0); K = K + 1; END I = I + 1; END END")
                .arg(QString::fromLatin1(numero))
                .toUtf8()
                .constData());
        GeracaoSped f(dados, dialogos, GeracaoSped::Arquivo::Fiscal);
        dialogos.confirmacoes = {true}; // regenerating the period
        ASSERT_EQ(gerar(f), GeracaoSped::Resultado::Gerado) << (f.erros + dialogos.mensagens()).join(u'|').toStdString();
        qint64 anterior = 0;
        int vistos = 0;
        QHash<qint64, Currency> totais;
        for (const auto& d : documentosLidos(dados)) {
            if (d.ser != u"2")
                continue;
            ++vistos;
            EXPECT_GT(d.numDoc, anterior);
            anterior = d.numDoc;
            const int i = d.chaveOrigem - 1000;
            // Lines in their keys' order: the last line typed has the lowest key.
            QStringList esperadas, lidas;
            for (int k = i % 3 + 1; k >= 1; --k)
                esperadas << QStringLiteral("%1.%2").arg(i).arg(k, 2, 10, QChar(u'0'));
            for (const auto& item : d.itens) {
                lidas << item.vlItem.toString(2);
                totais[d.numDoc] += item.vlItem;
            }
            EXPECT_EQ(lidas, esperadas) << "NFC-e " << d.numDoc;
        }
        EXPECT_EQ(vistos, 600);
        // The file's analytic lines: each coupon's one C190 is its lines' total.
        const QStringList l = linhasDoArquivo(f.arquivoGerado);
        int analiticos = 0;
        for (qsizetype k = 0; k + 1 < l.size(); ++k)
            if (l[k].startsWith(QStringLiteral("|C100|1|0||65|00|2|"))) {
                ++analiticos;
                EXPECT_EQ(l[k + 1].section(u'|', 5, 5), totais.value(l[k].section(u'|', 8, 8).toLongLong()).toString(2).replace(u'.', u','))
                    << l[k].toStdString();
            }
        EXPECT_EQ(analiticos, 600);
    }
}

// A coupon's analytic sums, kept by the database as its lines are written, changed and removed,
// stand for its lines in the files: the C190 and C175 groups of a coupon read by its sums are
// those of its lines; a coupon with a line whose PIS/COFINS code must come from its product, or
// with a line of a combination the file lists faults of, comes with its lines. The sums of the
// rows already in a database when the summary was added are its lines' too.
TEST_F(MesSped, CuponsPelasSomasComoPelasLinhas)
{
    // The run's units and regime, staged by a file of the month.
    GeracaoSped f(dados, dialogos, GeracaoSped::Arquivo::Fiscal);
    ASSERT_EQ(gerar(f), GeracaoSped::Resultado::Gerado) << (f.erros + dialogos.mensagens()).join(u'|').toStdString();
    // 150 coupons of 1 to 5 lines: ICMS codes and CSOSN, two CFOP, three rates, PIS/COFINS codes
    // with and without base in one coupon, discounts, other charges; every 37th coupon has lines
    // with no PIS code of their own.
    sql("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE K INTEGER; DECLARE V NUMERIC(18, 2); BEGIN WHILE (I <= 150) DO BEGIN "
        "INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SERIE, MODELO, SITUACAO, FKEMPRESA, ID_EMITENTE, CHAVE, DATA_EMISSAO, TOTAL, SUBTOTAL, "
        "DESCONTO, BASEICMS, TOTALICMS, TOTALICMSPIS, TOTALICMSCOFINS) VALUES (2000 + :I, 5000 + :I, '3', '65', 'T', 1, 1, "
        "LPAD(5000 + :I, 44, '8'), '2023-03-21', 0, 0, 0, 0, 0, 0, 0); K = 1; WHILE (K <= MOD(:I, 5) + 1) DO BEGIN "
        "V = :I + :K / 100.00; "
        "INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ID_PRODUTO, ITEM, UNIDADE, QTD, PRECO, VALOR_ITEM, VDESCONTO, OUTROS, CST, CSOSN, CFOP, "
        "BASE_ICMS, ALIQ_ICMS, VALOR_ICMS, CST_PIS, BASE_PIS_ICMS, ALIQ_PIS_ICMS, VALOR_PIS_ICMS, CST_COFINS, BASE_COFINS_ICMS, "
        "ALIQ_COFINS_ICMS, VALOR_COFINS_ICMS) VALUES (20000 + :I * 10 + :K, 2000 + :I, MOD(:K, 3) + 1, :K, 'UN', 1, :V, :V, "
        "MOD(:I * :K, 7) / 100.00, MOD(:K, 2) * 0.5, DECODE(MOD(:I + :K, 4), 0, '000', 1, '020', 2, '060', NULL), "
        "IIF(MOD(:I + :K, 4) = 3, '102', NULL), IIF(MOD(:K, 2) = 0, '5102', '5405'), IIF(MOD(:I + :K, 4) < 2, :V, 0), "
        "DECODE(MOD(:I, 3), 0, 18, 1, 7, 12), IIF(MOD(:I + :K, 4) < 2, ROUND(:V * 0.07, 2), 0), "
        "IIF(MOD(:I, 37) = 0 AND :K = 1, '', DECODE(MOD(:I * :K, 4), 0, '01', 1, '06', 2, '49', '99')), IIF(MOD(:I + :K, 3) = 0, 0, :V), "
        "IIF(MOD(:I * :K, 4) = 0, 1.65, 0), 0, IIF(MOD(:I, 37) = 0 AND :K = 1, '', DECODE(MOD(:I * :K, 4), 0, '01', 1, '06', 2, '49', '99')), "
        "IIF(MOD(:I + :K, 3) = 0, 0, :V), IIF(MOD(:I * :K, 4) = 0, 7.6, 0), 0); K = K + 1; END I = I + 1; END END");
    // Lines changed (amount, codes, coupon), removed, and a coupon left with none.
    sql("UPDATE NFCE_DETALHE SET VALOR_ITEM = VALOR_ITEM + 1, CST = '000', BASE_ICMS = VALOR_ITEM + 1 WHERE CODIGO > 20000 AND MOD(CODIGO, 11) = 0");
    sql("UPDATE NFCE_DETALHE SET CST_PIS = '01', BASE_PIS_ICMS = 0 WHERE CODIGO > 20000 AND MOD(CODIGO, 17) = 0");
    sql("DELETE FROM NFCE_DETALHE WHERE CODIGO > 20000 AND MOD(CODIGO, 13) = 0");
    sql("DELETE FROM NFCE_DETALHE WHERE FKVENDA = 2004");
    sql("UPDATE NFCE_DETALHE SET FKVENDA = 2021 WHERE CODIGO = 20202");

    // The summary is its lines grouped.
    const auto grupos = [this](const char* sqlGrupos) {
        QStringList r;
        QSqlQuery q = dados.Conexao.executar(QString::fromLatin1(sqlGrupos));
        const int colunas = q.record().count();
        while (q.next()) {
            QStringList c;
            for (int i = 0; i < colunas; ++i)
                c << (q.value(i).isNull() ? QStringLiteral("<nulo>") : q.value(i).toString());
            r << c.join(u'|');
        }
        return r;
    };
    const char* doResumo = "SELECT FKVENDA, CST, CSOSN, CFOP, ALIQ_ICMS, CST_PIS, CST_COFINS, ALIQ_PIS_ICMS, ALIQ_COFINS_ICMS, COM_BASE_PIS, "
                           "COM_BASE_COFINS, LINHAS, VALOR_ITEM, VDESCONTO, OUTROS, BASE_ICMS, VALOR_ICMS, BASE_PIS_ICMS, BASE_COFINS_ICMS "
                           "FROM NFCE_ANALITICO WHERE FKVENDA > 2000 ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11";
    const char* dasLinhas = "SELECT FKVENDA, CST, CSOSN, CFOP, ALIQ_ICMS, CST_PIS, CST_COFINS, ALIQ_PIS_ICMS, ALIQ_COFINS_ICMS, "
                            "IIF(BASE_PIS_ICMS > 0, 1, 0), IIF(BASE_COFINS_ICMS > 0, 1, 0), COUNT(*), SUM(VALOR_ITEM), SUM(VDESCONTO), "
                            "SUM(OUTROS), SUM(BASE_ICMS), SUM(VALOR_ICMS), SUM(BASE_PIS_ICMS), SUM(BASE_COFINS_ICMS) FROM NFCE_DETALHE "
                            "WHERE FKVENDA > 2000 GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11";
    const QStringList esperados = grupos(dasLinhas);
    ASSERT_GT(esperados.size(), 200);
    EXPECT_EQ(grupos(doResumo), esperados);
    EXPECT_TRUE(grupos("SELECT 1 FROM NFCE_ANALITICO WHERE FKVENDA = 2004").isEmpty()) << "a coupon without lines keeps no sums";

    // What the files take of a coupon: its C190 groups, its C175 groups, its totals and the
    // combinations the conference judges.
    const auto doArquivo = [](const TDadosSped::Documento& d) {
        QMap<QString, std::array<Currency, 4>> g;
        for (const auto& i : d.itens) {
            auto& a = g[QStringLiteral("C190|%1|%2|%3").arg(i.cstIcms, i.cfop, i.aliqIcms.toString(2))];
            a[0] += i.vlOpr;
            a[1] += i.bcIcms;
            a[2] += i.icms;
            a[3] += i.st + i.bcSt + i.ipi;
            const bool pis = i.aliqPis > Currency(), cofins = i.aliqCofins > Currency();
            auto& b = g[QStringLiteral("C175|%1|%2|%3|%4|%5|%6|%7")
                            .arg(i.cfop, i.cstPis, i.cstCofins, pis ? i.aliqPis.toString(2) : QString(), cofins ? i.aliqCofins.toString(2) : QString())
                            .arg(i.bcPis > Currency() && pis)
                            .arg(i.bcCofins > Currency() && cofins)];
            b[0] += i.vlItem;
            b[1] += i.vlDesc;
            b[2] += pis ? i.bcPis : Currency();
            b[3] += cofins ? i.bcCofins : Currency();
        }
        QStringList r;
        for (auto it = g.cbegin(); it != g.cend(); ++it)
            r << it.key() + u'=' + it.value()[0].toString(2) + u'/' + it.value()[1].toString(2) + u'/' + it.value()[2].toString(2) + u'/' + it.value()[3].toString(2);
        return r;
    };
    const auto linhas = [](const TDadosSped::Documento& d) {
        QStringList r;
        for (const auto& i : d.itens)
            r << QStringLiteral("%1 %2 %3 %4 %5 %6 %7").arg(i.produto).arg(i.descricao, i.cstIcms, i.cfop, i.cstPis, i.cstCofins, i.vlOpr.toString(2));
        return r;
    };
    const auto ler = [this](const TDadosSped::SomaBasta& somaBasta) {
        QMap<qint64, TDadosSped::Documento> r;
        for (const auto& d : documentosLidos(dados, QDate(2023, 3, 1), QDate(2023, 3, 31), somaBasta))
            if (d.ser == u"3")
                r.insert(d.numDoc, d);
        return r;
    };
    const auto conferir = [&] {
        const auto porLinha = ler({});
        // A combination the file would list faults of: CFOP 5405 with ICMS code 020.
        const auto porSoma = ler([](const TDadosSped::Documento&, const TDadosSped::Item& i) { return !(i.cfop == u"5405" && i.cstIcms == u"020"); });
        ASSERT_EQ(porLinha.size(), 150);
        ASSERT_EQ(porSoma.size(), 150);
        int somados = 0, semCodigo = 0, comFalta = 0;
        for (auto it = porLinha.cbegin(); it != porLinha.cend(); ++it) {
            const TDadosSped::Documento& l = it.value();
            const TDadosSped::Documento& s = porSoma[it.key()];
            SCOPED_TRACE(QStringLiteral("NFC-e %1").arg(it.key()).toStdString());
            EXPECT_FALSE(l.somado);
            EXPECT_EQ(doArquivo(s), doArquivo(l));
            const bool falta = std::any_of(l.itens.cbegin(), l.itens.cend(), [](const auto& i) { return i.cfop == u"5405" && i.cstIcms == u"020"; });
            QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT COUNT(*) FROM NFCE_DETALHE WHERE FKVENDA = ? AND TRIM(CST_PIS) = ''"),
                                                 {l.chaveOrigem});
            const bool semCodigoProprio = q.next() && q.value(0).toInt() > 0;
            semCodigo += semCodigoProprio;
            comFalta += falta;
            if (semCodigoProprio || falta) {
                EXPECT_FALSE(s.somado);
                EXPECT_EQ(linhas(s), linhas(l));
            } else {
                EXPECT_TRUE(s.somado);
                somados += s.somado;
                EXPECT_LE(s.itens.size(), l.itens.size());
            }
        }
        EXPECT_GT(somados, 50);
        EXPECT_GT(semCodigo, 0);
        EXPECT_GT(comFalta, 0);
    };
    conferir();

    // The file names each line fault with its product and counts every line of it: the coupons
    // whose lines carry only a CSOSN (the company is not of the simplified regime) are read by
    // their lines.
    GeracaoSped g(dados, dialogos, GeracaoSped::Arquivo::Fiscal);
    dialogos.confirmacoes = {true, true}; // regenerating the period; saving with the faults listed
    ASSERT_EQ(gerar(g), GeracaoSped::Resultado::ComErros) << dialogos.mensagens().join(u'|').toStdString();
    static const QRegularExpression falta(QStringLiteral("^NFC-e 5\\d{3} \\(série 3\\)(?: e mais (\\d+) ite(?:m|ns))?, item .+ \\(código (\\d+)\\), "
                                                         "CST do ICMS: \"102\" não é um CST"));
    int vezes = 0;
    for (const QString& e : g.erros) {
        const auto m = falta.match(e);
        if (!m.hasMatch())
            continue;
        EXPECT_NE(m.captured(2), QStringLiteral("0")) << e.toStdString();
        vezes += 1 + m.captured(1).toInt();
    }
    EXPECT_GT(vezes, 0);
    EXPECT_EQ(vezes, valor("SELECT COUNT(*) FROM NFCE_DETALHE WHERE FKVENDA > 2000 AND CST IS NULL").toInt()) << g.erros.join(u'\n').toStdString();

    // EFD-Contribuições' products (0200) of the coupons: of those of the period that count (one in
    // offline contingency with its key among them), not of a cancelled one, one of another month
    // or of another company, whose keys lie among the period's.
    for (const auto& [codigo, nome] : {std::pair {7, "SO CANCELADO"}, {8, "SO EM ABRIL"}, {9, "SO DA OUTRA LOJA"}, {10, "SO EM CONTINGENCIA"}}) {
        produto(codigo, nome, "UN", "09012100", "");
        sql(QStringLiteral("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SERIE, MODELO, SITUACAO, FKEMPRESA, ID_EMITENTE, CHAVE, DATA_EMISSAO, TOTAL, "
                           "SUBTOTAL, DESCONTO, BASEICMS, TOTALICMS, TOTALICMSPIS, TOTALICMSCOFINS) VALUES (%1, %2, '4', '65', '%3', %4, 1, "
                           "LPAD(%2, 44, '8'), '%5', 5, 5, 0, 0, 0, 0, 0)")
                .arg(2144 + codigo)
                .arg(5144 + codigo)
                .arg(codigo == 7 ? "C" : codigo == 10 ? "O"
                                                      : "T")
                .arg(codigo == 9 ? 2 : 1)
                .arg(codigo == 8 ? "2023-04-02" : "2023-03-22")
                .toUtf8()
                .constData());
        sql(QStringLiteral("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ID_PRODUTO, ITEM, UNIDADE, QTD, PRECO, VALOR_ITEM, VDESCONTO, OUTROS, "
                           "CST, CFOP, BASE_ICMS, ALIQ_ICMS, VALOR_ICMS, CST_PIS, BASE_PIS_ICMS, ALIQ_PIS_ICMS, VALOR_PIS_ICMS, CST_COFINS, "
                           "BASE_COFINS_ICMS, ALIQ_COFINS_ICMS, VALOR_COFINS_ICMS) VALUES (%1, %2, %3, 1, 'UN', 1, 5, 5, 0, 0, '060', '5405', 0, 0, "
                           "0, '99', 0, 0, 0, '99', 0, 0, 0)")
                .arg(30000 + codigo)
                .arg(2144 + codigo)
                .arg(codigo)
                .toUtf8()
                .constData());
    }
    sql("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SERIE, MODELO, SITUACAO, FKEMPRESA, ID_EMITENTE, DATA_EMISSAO, TOTAL) "
        "VALUES (2200, 5200, '4', '65', 'T', 1, 1, '2023-03-23', 0)"); // the last key of the period, with no lines
    GeracaoSped c(dados, dialogos, GeracaoSped::Arquivo::Contribuicoes);
    dialogos.confirmacoes = {true, true, true};
    const GeracaoSped::Resultado rc = gerar(c);
    ASSERT_TRUE(rc == GeracaoSped::Resultado::Gerado || rc == GeracaoSped::Resultado::ComErros) << dialogos.mensagens().join(u'|').toStdString();
    QStringList itens;
    for (const QString& l : linhasDoArquivo(c.arquivoGerado))
        if (l.startsWith(QStringLiteral("|0200|")))
            itens << l.section(u'|', 2, 2);
    // The coupons are consolidated without items: none of their products is listed.
    for (const char* fora : {"7", "8", "9", "10"})
        EXPECT_FALSE(itens.contains(QString::fromLatin1(fora))) << fora;

    // The summary of a database that had lines before it: what the migration fills.
    QStringList preencher;
    for (const Migracao& m : Migrador::carregar(Migrador::origemPadrao()))
        if (m.nome.contains(QStringLiteral("nfce_analitico")))
            for (const QString& comando : Migrador::dividirComandos(m.sql))
                if (!Migrador::ehDdl(comando))
                    preencher << comando;
    ASSERT_EQ(preencher.size(), 2);
    {
        Transacao t(dados.Conexao);
        sql("DELETE FROM NFCE_ANALITICO");
        for (const QString& comando : preencher)
            dados.Conexao.executar(comando);
        t.commit();
    }
    EXPECT_EQ(grupos(doResumo), grupos(dasLinhas));
    conferir();
}

// Bad input: a message naming the document or the field, and neither a run row, nor work rows,
// nor a file.
TEST_F(MesSped, EntradaRuimNaoEncenaNemGrava)
{
    struct Caso {
        const char* nome;
        GeracaoSped::Arquivo tipo;
        const char* preparo;
        QDate fim;
        bool substituto;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"período entre meses", GeracaoSped::Arquivo::Fiscal, nullptr, QDate(2023, 4, 10), false,
         "O período de 01/03/2023 a 10/04/2023 não está dentro de um mesmo mês"},
        {"substituto sem recibo", GeracaoSped::Arquivo::Contribuicoes, nullptr, QDate(2023, 3, 31), true,
         "Digite o número do recibo do sped declarado anteriomente!"},
        {"fornecedor sem pessoa", GeracaoSped::Arquivo::Fiscal, "UPDATE COMPRA SET FORNECEDOR = 99 WHERE ID = 1", QDate(2023, 3, 31), false,
         "A compra 000123 tem uma pessoa (código 99) sem cadastro"},
        {"destinatário sem pessoa", GeracaoSped::Arquivo::Contribuicoes, "UPDATE NFE_MASTER SET ID_CLIENTE = 77 WHERE CODIGO = 1",
         QDate(2023, 3, 31), false, "A NF-e 123 tem uma pessoa (código 77) sem cadastro"},
        {"nota com letras", GeracaoSped::Arquivo::Fiscal, "UPDATE COMPRA SET NR_NOTA = 'A123' WHERE ID = 3", QDate(2023, 3, 31), false,
         "A compra 3 (nota \"A123\") tem um número de nota que não é um número inteiro"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (caso.preparo)
            sql(caso.preparo);
        GeracaoSped g(dados, dialogos, caso.tipo);
        g.campos.Tipo = caso.substituto ? QStringLiteral("SUBSTITUTO") : QStringLiteral("ORIGINAL");
        EXPECT_NE(gerar(g, QDate(2023, 3, 1), caso.fim), GeracaoSped::Resultado::Gerado);
        EXPECT_TRUE(dialogos.mensagens().last().startsWith(QString::fromUtf8(caso.mensagem))) << dialogos.mensagens().last().toStdString();
        EXPECT_EQ(contar("SPED") - 1 + contar("SPED_PARTICIPANTES") + contar("SPED_UNIDADE") + contar("SPED_PRODUTOS") + contar("SPED_C100"), 0);
        EXPECT_TRUE(QDir(g.pasta()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        sql("UPDATE COMPRA SET FORNECEDOR = 25, NR_NOTA = IIF(ID = 3, '124', NR_NOTA)");
        sql("UPDATE NFE_MASTER SET ID_CLIENTE = 25 WHERE CODIGO = 1");
    }
}

// Both windows opened from their menu items and driven from the keyboard: leaving the start
// date fills the end and the file name, F2 generates, a substitute without receipt puts the
// focus on the receipt, Esc closes.
TEST_F(MesSped, JanelasPeloMenuComTeclas)
{
    registrarTelasSped();
    const TelaRegistrada* sf = telaRegistrada(QStringLiteral("MNSpedFiscal"));
    ASSERT_NE(sf, nullptr);
    EXPECT_EQ(sf->classe, QStringLiteral("TFrmSpedSf"));
    std::unique_ptr<QWidget> tela(sf->fabrica(dados, dialogos, nullptr));
    auto* f = qobject_cast<TFrmSpedSf*>(tela.get());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Sped Fiscal "));
    ASSERT_TRUE(exibir(f));
    auto* ini = f->findChild<QDateEdit*>(QStringLiteral("dtIni"));
    auto* fim = f->findChild<QDateEdit*>(QStringLiteral("dtFim"));
    auto* arq = f->findChild<QLineEdit*>(QStringLiteral("edArq"));
    ASSERT_TRUE(ini && fim && arq);
    EXPECT_EQ(f->findChild<QPushButton*>(QStringLiteral("btnExecute"))->text(), QStringLiteral("F2 | Gerar"));
    EXPECT_EQ(f->findChild<QPushButton*>(QStringLiteral("btnSair"))->text(), QStringLiteral("Esc | Sair"));
    ini->setFocus();
    ini->setDate(QDate(2023, 3, 15));
    tecla(ini, Qt::Key_Return);
    EXPECT_EQ(fim->date(), QDate(2023, 3, 31));
    EXPECT_EQ(arq->text(), QDir(home.path()).filePath(QStringLiteral("Fiscal/Sped/11222333000181_SPF_32023.txt")));
    fim->setFocus();
    fim->setDate(QDate(2023, 3, 10));
    tecla(fim, Qt::Key_Return);
    EXPECT_EQ(ini->date(), QDate(2023, 3, 1));
    f->findChild<QCheckBox*>(QStringLiteral("ckInventario"))->setChecked(true);
    fim->setDate(QDate(2023, 3, 31));
    capturar(f, QStringLiteral("sped_fiscal"));
    dialogos.confirmacoes = {true}; // the inventory is left for the accountant to confirm
    tecla(QApplication::focusWidget() ? QApplication::focusWidget() : f, Qt::Key_F2);
    ASSERT_FALSE(dialogos.mensagens().isEmpty());
    EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("Sped Fiscal gravado em ") + arq->text()))
        << dialogos.mensagens().last().toStdString();
    // The conference and the figures stay on the window.
    const QString conferencia = f->findChild<QPlainTextEdit*>(QStringLiteral("memoError"))->toPlainText();
    EXPECT_TRUE(conferencia.startsWith(QStringLiteral("PARA O CONTADOR: Bloco H:"))) << conferencia.toStdString();
    EXPECT_TRUE(f->findChild<QLabel*>(QStringLiteral("lbResumo"))->text().startsWith(QStringLiteral("ICMS a recolher: R$ 0,00   Saldo credor a transportar: R$ 128,70")));
    // The documents of the month counted while the file was written, all of them at the end.
    auto* andamento = f->findChild<QProgressBar*>(QStringLiteral("pbDocumentos"));
    ASSERT_NE(andamento, nullptr);
    const QStringList gerado = linhasDoArquivo(arq->text());
    const int documentos = static_cast<int>(std::count_if(gerado.cbegin(), gerado.cend(), [](const QString& x) { return x.startsWith(QStringLiteral("|C100|")); }));
    ASSERT_GT(documentos, 0);
    EXPECT_TRUE(andamento->isVisible());
    EXPECT_EQ(andamento->maximum(), documentos);
    EXPECT_EQ(andamento->value(), documentos);
    EXPECT_EQ(andamento->text(), QStringLiteral("%1 de %1 documentos").arg(documentos));
    capturar(f, QStringLiteral("sped_fiscal_gerado"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM SPED_H005").toInt(), 1);
    tecla(f, Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());

    const TelaRegistrada* sp = telaRegistrada(QStringLiteral("MNSpedContribuies"));
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->classe, QStringLiteral("TFrmSpedSP"));
    std::unique_ptr<QWidget> tela2(sp->fabrica(dados, dialogos, nullptr));
    auto* c = qobject_cast<TFrmSpedSP*>(tela2.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->windowTitle(), QStringLiteral("Sped Contribuições"));
    ASSERT_TRUE(exibir(c));
    auto* ini2 = c->findChild<QDateEdit*>(QStringLiteral("dtIni"));
    ini2->setFocus();
    ini2->setDate(QDate(2023, 3, 1));
    tecla(ini2, Qt::Key_Return);
    EXPECT_TRUE(c->findChild<QLineEdit*>(QStringLiteral("edArq"))->text().endsWith(QStringLiteral("/Fiscal/Sped/11222333000181_SPC_32023.txt")));
    c->findChild<QComboBox*>(QStringLiteral("CbTipo"))->setCurrentText(QStringLiteral("SUBSTITUTO"));
    auto* recibo = c->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    tecla(ini2, Qt::Key_F2);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Digite o número do recibo do sped declarado anteriomente!"));
    EXPECT_EQ(QApplication::focusWidget(), recibo);
    digitar(recibo, QStringLiteral("123"));
    capturar(c, QStringLiteral("sped_contribuicoes"));
    tecla(recibo, Qt::Key_F2);
    EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("Sped Contribuições Gerado com sucesso\r")));
    EXPECT_EQ(valor("SELECT RECIBO FROM SPED WHERE DATA_INI = '2023-03-01'").toString(), QStringLiteral("123"));
    tecla(recibo, Qt::Key_Escape);
    EXPECT_FALSE(c->isVisible());
}

TEST(SpedMapeamento, VersoesECodigos)
{
    using VF = spedfiscal::TVORaVersaoLeiauteSPEDFiscal;
    using VC = spedpiscofins::TVORaCodVer;
    // The layout in force at the period's end: "017" for 2023 up to "020" for 2026, the last one
    // known taken (and said) past it.
    const struct {
        QDate fim;
        const char* versao;
        bool alem;
    } leiautes[] = {{QDate(2023, 3, 31), "017", false}, {QDate(2024, 1, 31), "018", false}, {QDate(2025, 12, 31), "019", false}, {QDate(2026, 11, 30), "020", false}, {QDate(2027, 1, 31), "020", true}, {QDate(2022, 12, 31), "015", false}};
    for (const auto& l : leiautes) {
        SCOPED_TRACE(l.fim.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(spedfiscal::CodVerToStr(LeiauteDoPeriodo(l.fim).versao), QString::fromLatin1(l.versao));
        EXPECT_EQ(LeiauteDoPeriodo(l.fim).alemDaTabela, l.alem);
    }
    EXPECT_EQ(VersaoSpedFiscal(QDate(2012, 7, 1)), VF::vlVersao104);
    EXPECT_EQ(VersaoSpedFiscal(QDate(2012, 6, 1)), VF::vlVersao103);
    EXPECT_EQ(VersaoSpedFiscal(QDate(2008, 1, 1)), VF::vlVersao100);
    EXPECT_EQ(VersaoSpedContribuicoes(QDate(2023, 3, 1)), VC::vlVersao320);
    EXPECT_EQ(VersaoSpedContribuicoes(QDate(2018, 8, 1)), VC::vlVersao202);
    EXPECT_EQ(VersaoSpedContribuicoes(QDate(2012, 1, 1)), VC::vlVersao200);
    EXPECT_EQ(VersaoSpedContribuicoes(QDate(2012, 7, 1)), VC::vlVersao201);
    using I = spedpiscofins::TVORaCstIcms;
    EXPECT_EQ(CstIcmsContribuicoes(QStringLiteral("060")), I::sticmsCobradoAnteriormentePorST);
    EXPECT_EQ(CstIcmsContribuicoes(QStringLiteral("141")), I::sticmsEstrangeiraImportacaoDiretaNaoTributada);
    EXPECT_EQ(CstIcmsContribuicoes(QStringLiteral("890")), I::csticms890);
    // A company of the simplified regime writes its CSOSN, which the layout takes in the same field.
    EXPECT_EQ(CstIcmsContribuicoes(QStringLiteral("102")), I::sticmsSimplesNacionalTributadaSemPermissaoCredito);
    EXPECT_EQ(CstIcmsContribuicoes(QStringLiteral("900")), I::sticmsSimplesNacionalOutros);
    EXPECT_EQ(CstIcmsContribuicoes(QStringLiteral("99")), I::sticmsNenhum);
    EXPECT_EQ(CstIcmsContribuicoes(QString()), I::sticmsNenhum);
    EXPECT_EQ(CstIpiContribuicoes(QStringLiteral("  ")), spedpiscofins::TVORaCstIpi::stipiVazio);
    EXPECT_EQ(CstIpiContribuicoes(QStringLiteral("49")), spedpiscofins::TVORaCstIpi::stipiOutrasEntradas);
    EXPECT_EQ(CstIpiContribuicoes(QStringLiteral("77")), spedpiscofins::TVORaCstIpi::stipiEntradaRecuperacaoCredito);
    EXPECT_EQ(static_cast<spedpiscofins::TVORaCstPis>(OrdinalCstPisCofins(QStringLiteral("70"))),
              spedpiscofins::TVORaCstPis::stpisOperAquiSemDirCredito);
    EXPECT_EQ(static_cast<spedpiscofins::TVORaCstPis>(OrdinalCstPisCofins(QStringLiteral("99"))), spedpiscofins::TVORaCstPis::stpisOutrasOperacoes);
    // The PIS/COFINS code of a line: the line's own for its operation, else the product's, else
    // (entries) the supplier's exit code turned into the entry it makes in the regime.
    struct Caso {
        bool saida;
        const char *linha, *produto;
        bool cumulativo;
        const char* esperado;
    };
    const Caso casos[] = {
        {true, "01", "", false, "01"},
        {true, "", "04", false, "04"},
        {true, "50", "", false, ""},
        {true, "99", "01", false, "99"},
        {true, "70", "06", false, "06"},
        {false, "50", "70", false, "50"},
        {false, "01", "73", false, "73"},
        {false, "01", "", false, "50"},
        {false, "01", "", true, "70"},
        {false, "04", "", false, "70"},
        {false, "06", "", false, "73"},
        {false, "49", "", false, "98"},
        {false, "", "", false, ""},
        {false, "98", "", true, "98"},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(TDadosSped::CstContribuicao(k.saida, QString::fromLatin1(k.linha), QString::fromLatin1(k.produto), k.cumulativo),
                  QString::fromLatin1(k.esperado))
            << (k.saida ? "saída " : "entrada ") << k.linha << "/" << k.produto;
    EXPECT_EQ(SemAcento(QStringLiteral("AÇÚCAR ÁGUA JOSÉ")), QStringLiteral("ACUCAR AGUA JOSE"));
}

} // namespace
} // namespace quorel::teste
