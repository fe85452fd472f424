// The month's two SPED files as an accountant files them, judged by the outside checker of the
// tests' support (layouts typed from the published ones): a month of each regime (real profit,
// presumed profit, Simples Nacional) with returns, cancelled documents, a coupon in contingency,
// typed and imported purchases; the checker catching each kind of fault when a line is spoiled;
// bad input named by document, item and field and saved only when told, under a name that says
// so; the accountant missing; the period of the current month; and the balances one month leaves
// to the next.
#include "base/errors.h"
#include "desks/bookkeeping/arquivos_do_mes.h"
#include "desks/bookkeeping/pasta_fiscal.h"
#include "desks/bookkeeping/sped_tela.h"
#include "desks/bookkeeping/tests/mes_sped.h"
#include "bookkeeping/tests/conferencia_sped.h"
#include "testsupport/captura.h"
#include "testsupport/validador_sped.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace quorel::teste {
namespace {

using testes::ArquivoSped;
using testes::linhasDoArquivo;
using testes::validarArquivoSped;
using testes::validarSped;

class MesApurado : public MesSped {
protected:
    // A run of a file answering every question yes (regeneration, saving with what is left).
    GeracaoSped::Resultado rodar(GeracaoSped& g, QDate ini = QDate(2023, 3, 1), QDate fim = QDate(2023, 3, 31))
    {
        dialogos.confirmacoes = {true, true, true};
        return gerar(g, ini, fim);
    }
    static QString linhaDe(const QStringList& l, const QString& inicio)
    {
        for (const QString& x : l)
            if (x.startsWith(inicio))
                return x;
        return {};
    }
    // The documents of the month's last run (models 55 and 65), as the screen counts them.
    // The documents a file declares: its C100 registers.
    static int contarDocumentos(const QString& arquivo)
    {
        const QStringList l = linhasDoArquivo(arquivo);
        return static_cast<int>(std::count_if(l.cbegin(), l.cend(), [](const QString& x) { return x.startsWith(QStringLiteral("|C100|")); }));
    }
    static QStringList doRegistro(const QStringList& l, const QString& reg)
    {
        QStringList r;
        for (const QString& x : l)
            if (x.startsWith(u'|' + reg + u'|'))
                r << x;
        return r;
    }
};

QString juntar(const QStringList& l) { return l.join(u'\n'); }

// Digits typed as a keyboard types them: each key with its code and its text.
void teclarDigitos(QWidget* w, const QString& digitos)
{
    for (const QChar c : digitos) {
        QKeyEvent p(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - u'0'), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &p);
        QKeyEvent r(QEvent::KeyRelease, Qt::Key_0 + (c.unicode() - u'0'), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &r);
    }
}

// The checker is no rubber stamp: each spoiled line of the month's good files is caught with the
// rule it breaks.
TEST_F(MesApurado, VerificadorAcusaCadaFalta)
{
    GeracaoSped f(dados, dialogos, GeracaoSped::Arquivo::Fiscal);
    ASSERT_EQ(rodar(f), GeracaoSped::Resultado::Gerado) << juntar(f.erros).toStdString();
    GeracaoSped c(dados, dialogos, GeracaoSped::Arquivo::Contribuicoes);
    ASSERT_EQ(rodar(c), GeracaoSped::Resultado::Gerado) << juntar(c.erros).toStdString();
    const QStringList fiscal = linhasDoArquivo(f.arquivoGerado), contrib = linhasDoArquivo(c.arquivoGerado);
    ASSERT_EQ(validarSped(fiscal, ArquivoSped::Fiscal), QStringList());
    ASSERT_EQ(validarSped(contrib, ArquivoSped::Contribuicoes), QStringList());

    struct Caso {
        const char* nome;
        ArquivoSped arquivo;
        std::function<void(QStringList&)> estragar;
        const char* acusacao;
    };
    const auto trocar = [](const char* de, const char* para) {
        return [de, para](QStringList& l) {
            for (QString& x : l)
                if (x.startsWith(QString::fromUtf8(de))) {
                    x = QString::fromUtf8(para) + x.mid(QString::fromUtf8(de).size());
                    return;
                }
            ADD_FAILURE() << "linha não encontrada: " << de;
        };
    };
    const auto inserirDepois = [](const char* depois, const char* linha) {
        return [depois, linha](QStringList& l) {
            for (qsizetype i = 0; i < l.size(); ++i)
                if (l[i].startsWith(QString::fromUtf8(depois))) {
                    l.insert(i + 1, QString::fromUtf8(linha));
                    return;
                }
            ADD_FAILURE() << "linha não encontrada: " << depois;
        };
    };
    // The field `n` of the first register `reg` whose field `k` is `v`, set to `para`.
    const auto campo = [](const char* reg, int k, const char* v, int n, const char* para) {
        return [=](QStringList& l) {
            for (QString& x : l) {
                QStringList campos = x.split(u'|');
                if (campos.value(1) == QString::fromLatin1(reg) && campos.value(k) == QString::fromLatin1(v)) {
                    campos[n] = QString::fromLatin1(para);
                    x = campos.join(u'|');
                    return;
                }
            }
            ADD_FAILURE() << "registro não encontrado: " << reg;
        };
    };
    const auto semBloco = [](const char* bloco) {
        return [bloco](QStringList& l) {
            const auto antes = l.size();
            l.removeIf([bloco](const QString& x) { return x.startsWith(u'|' + QString::fromLatin1(bloco)) || x.startsWith(QStringLiteral("|9900|") + QString::fromLatin1(bloco)); });
            EXPECT_LT(l.size(), antes) << "bloco não encontrado: " << bloco;
        };
    };
    const QString c170 = QStringLiteral("|C170|9|1|X|1,00000|UN|10,00|0,00|0|000|5102||0,00|0,00|0,00|0,00|0,00|0,00||||||||49|0,00|0,0000|||0,00|49|0,00|0,0000|||0,00|01|");
    const std::string c170Texto = c170.toStdString();
    const Caso casos[] = {
        {"C190 que não soma os seus C170", ArquivoSped::Fiscal, trocar("|C190|010|1403|18,00|1000,00|900,00|162,00|", "|C190|010|1403|18,00|1000,00|900,00|163,00|"),
         "não soma os seus C170"},
        {"C100 que não soma os seus C190", ArquivoSped::Fiscal, trocar("|C190|000|5102|18,00|150,00|150,00|27,00|", "|C190|000|5102|18,00|150,00|150,00|27,50|"),
         "VL_ICMS 37,80 não é a soma dos seus C190"},
        {"E110 que não soma os C190", ArquivoSped::Fiscal, trocar("|E110|41,40|", "|E110|41,41|"), "VL_TOT_DEBITOS"},
        {"C170 depois do seu C190", ArquivoSped::Fiscal,
         [](QStringList& l) {
        const qsizetype i = l.indexOf(QStringLiteral("|C190|000|1202|18,00|45,00|45,00|8,10|0,00|0,00|0,00|0,00||"));
        ASSERT_GT(i, 0);
        l.swapItemsAt(i - 1, i);
         },
         "fora da ordem do leiaute"},
        {"contagem do 9900", ArquivoSped::Fiscal, trocar("|9900|C100|8|", "|9900|C100|9|"), "conta 9 registros C100"},
        {"bloco vazio que se diz com dados", ArquivoSped::Fiscal, trocar("|D001|1|", "|D001|0|"), "indica bloco com dados"},
        {"campo a menos", ArquivoSped::Fiscal, trocar("|0190|KG|KG-QUILOGRAMA|", "|0190|KG|"), "1 campos depois de REG, o leiaute tem 2"},
        {"item fora do bloco 0", ArquivoSped::Fiscal, trocar("|C170|1|2|", "|C170|1|99|"), "item \"99\" não está no bloco 0"},
        {"base do M210 que não é a das linhas", ArquivoSped::Contribuicoes, trocar("|M210|01|260,00|260,00|", "|M210|01|260,00|261,00|"),
         "base tributada à alíquota de 1,6500 %"},
        {"M200 que não soma os M210", ArquivoSped::Contribuicoes, trocar("|M200|4,29|", "|M200|4,30|"), "VL_TOT_CONT_NC_PER"},
        {"crédito que não é o das entradas", ArquivoSped::Contribuicoes, trocar("|M105|12|50|45,00|", "|M105|12|50|46,00|"),
         "base de crédito do CST 50"},
        {"PIS da linha que não é a base vezes a alíquota", ArquivoSped::Contribuicoes,
         trocar("|C175|5102|20,00|0,00|01|20,00|1,65|||0,33|", "|C175|5102|20,00|0,00|01|20,00|1,65|||0,40|"), "não é a base"},
        {"NFC-e com C170", ArquivoSped::Contribuicoes, inserirDepois("|C100|1|0||65|00|", c170Texto.c_str()), "o leiaute a quer consolidada no C175"},
        {"documento cancelado com item", ArquivoSped::Contribuicoes, inserirDepois("|C100|1|0||55|02|", c170Texto.c_str()),
         "documento cancelado, denegado ou inutilizado com registros filhos"},
        {"leiaute que não é o do fim do período", ArquivoSped::Fiscal, trocar("|0000|017|", "|0000|016|"), "o leiaute em vigor é o 017"},
        {"E116 sem vencimento", ArquivoSped::Fiscal, inserirDepois("|E110|", "|E116|000|10,00||1015|||||032023|"),
         "o vencimento é obrigatório"},
        {"E116 sem código de receita", ArquivoSped::Fiscal, inserirDepois("|E110|", "|E116|000|10,00|12042023||||||032023|"),
         "o código de receita da UF é obrigatório"},
        {"EFD-Contribuições sem o bloco I", ArquivoSped::Contribuicoes, semBloco("I"), "o bloco I falta"},
        {"NFC-e com PIS no C100", ArquivoSped::Fiscal, campo("C100", 5, "65", 26, "0,50"), "NFC-e (modelo 65) com VL_PIS"},
        {"NFC-e com participante", ArquivoSped::Fiscal, campo("C100", 5, "65", 4, "130"), "NFC-e (modelo 65) com COD_PART"},
        {"VL_MERC da NFC-e com o desconto somado", ArquivoSped::Contribuicoes, campo("C100", 5, "65", 16, "32,00"), "não é VL_MERC"},
        {"código do IPI numa empresa fora do IPI", ArquivoSped::Fiscal, campo("C170", 2, "1", 20, "49"),
         "CST_IPI \"49\" numa empresa fora do IPI"},
        {"base de ICMS num item não tributado", ArquivoSped::Fiscal, campo("C190", 1, "C190", 2, "041"), "não tem base de ICMS própria"},
        {"base do IPI numa empresa fora do IPI", ArquivoSped::Fiscal, campo("C170", 2, "1", 22, "600,00"),
         "VL_BC_IPI \"600,00\" numa empresa fora do IPI"},
        {"item que nenhum registro usa", ArquivoSped::Fiscal, inserirDepois("|0200|", "|0200|999|ITEM SEM USO|||UN|00|||||||"),
         "item \"999\" que nenhum registro do arquivo usa"},
        {"participante que nenhum registro usa", ArquivoSped::Contribuicoes,
         inserirDepois("|0150|", "|0150|999|FORNECEDOR SEM USO|01058|12345678000195|||4106902||RUA XV|1||CENTRO|"),
         "participante \"999\" que nenhum registro do arquivo usa"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        QStringList l = k.arquivo == ArquivoSped::Fiscal ? fiscal : contrib;
        k.estragar(l);
        const QStringList erros = validarSped(l, k.arquivo);
        bool achou = false;
        for (const QString& e : erros)
            achou = achou || e.contains(QString::fromUtf8(k.acusacao));
        EXPECT_TRUE(achou) << juntar(erros).toStdString();
    }
}

// Presumed profit (the cumulative regime, accrual detailed in block C): exits at 0,65 % and 3 %
// (code 51), a single-phase product's revenue not subject to the contributions (M400), a coupon
// issued in contingency declared and left for the owner to send, a returned sale reducing the base
// (M215), the purchases (one imported, carrying the supplier's codes) without credit.
TEST_F(MesApurado, LucroPresumidoCumulativo)
{
    sql("UPDATE SPED_CONFIG SET COD_INC_TRIB = '2', IND_REG_CUM = '9' WHERE FK_EMPRESA = 1");
    sql("UPDATE PRODUTO SET CSTE = '70', CSTS = '01'");
    // The shop's own documents at the cumulative rates.
    sql("UPDATE NFE_DETALHE SET ALIQ_PIS_ICMS = 0.65, VALOR_PIS_ICMS = ROUND(TOTAL * 0.0065, 2), ALIQ_COFINS_ICMS = 3, "
        "VALOR_COFINS_ICMS = ROUND(TOTAL * 0.03, 2)");
    sql("UPDATE NFCE_DETALHE SET ALIQ_PIS_ICMS = 0.65, VALOR_PIS_ICMS = ROUND(VALOR_ITEM * 0.0065, 2), ALIQ_COFINS_ICMS = 3, "
        "VALOR_COFINS_ICMS = ROUND(VALOR_ITEM * 0.03, 2) WHERE CST_PIS = '01'");
    // The coffee is single-phase: its revenue is not subject (CST 04).
    sql("UPDATE NFCE_DETALHE SET CST_PIS = '04', CST_COFINS = '04' WHERE ID_PRODUTO = 1");
    // A coupon issued in contingency, not yet authorised: 2 soft drinks at 20,00.
    nfce(3, 503, "O", "40", "7.20", "40");
    itemNfce(4, 3, 3, "CX", "2", "40", "000", "5102", "18", "7.20", "01");
    sql("UPDATE NFCE_DETALHE SET ALIQ_PIS_ICMS = 0.65, VALOR_PIS_ICMS = 0.26, ALIQ_COFINS_ICMS = 3, VALOR_COFINS_ICMS = 1.20 WHERE CODIGO = 4");
    // The purchase of model 55 came from the supplier's XML: its codes are the supplier's (01).
    sql("UPDATE COMPRA SET LEUXML = 'S' WHERE ID = 1");

    GeracaoSped c(dados, dialogos, GeracaoSped::Arquivo::Contribuicoes);
    ASSERT_EQ(rodar(c), GeracaoSped::Resultado::Gerado) << juntar(c.erros).toStdString();
    EXPECT_EQ(validarArquivoSped(c.arquivoGerado, ArquivoSped::Contribuicoes), QStringList());
    const QStringList l = linhasDoArquivo(c.arquivoGerado);
    EXPECT_EQ(linhaDe(l, QStringLiteral("|0110|")), QStringLiteral("|0110|2||1|9|"));
    // The purchase item of the supplier's 01 enters as 70 (no credit in this regime).
    EXPECT_TRUE(linhaDe(l, QStringLiteral("|C170|1|1|CAFÉ TORRADO 500G|10,00000|")).contains(QStringLiteral("|70|600,00|1,6500|||9,90|70|")));
    // Taxed revenue: the NF-e 240,00 and the coupons' soft drinks 20,00 + 40,00 = 300,00 less the
    // returned sale 45,00: 255,00 x 0,65 % = 1,66 and x 3 % = 7,65.
    EXPECT_EQ(linhaDe(l, QStringLiteral("|M210|")), QStringLiteral("|M210|51|300,00|300,00|0,00|45,00|255,00|0,6500|||1,66|0,00|0,00|||1,66|"));
    EXPECT_EQ(linhaDe(l, QStringLiteral("|M215|")), QStringLiteral("|M215|0|45,00|02||DEVOLUCOES DE VENDAS DO PERIODO|||||"));
    EXPECT_EQ(linhaDe(l, QStringLiteral("|M610|")), QStringLiteral("|M610|51|300,00|300,00|0,00|45,00|255,00|3,0000|||7,65|0,00|0,00|||7,65|"));
    EXPECT_EQ(linhaDe(l, QStringLiteral("|M200|")), QStringLiteral("|M200|0,00|0,00|0,00|0,00|0,00|0,00|0,00|1,66|0,00|0,00|1,66|1,66|"));
    EXPECT_EQ(linhaDe(l, QStringLiteral("|M205|")), QStringLiteral("|M205|12|810902|1,66|"));
    EXPECT_EQ(linhaDe(l, QStringLiteral("|M400|")), QStringLiteral("|M400|04|10,00|||"));
    EXPECT_TRUE(doRegistro(l, QStringLiteral("M100")).isEmpty());
    EXPECT_EQ(c.apuracao.pisARecolher, Currency::parse(u"1.66").value());
    EXPECT_EQ(c.apuracao.cofinsARecolher, Currency::parse(u"7.65").value());
    // Left for the accountant: the coupon to send and the nature of the single-phase revenue.
    EXPECT_EQ(c.pendencias.size(), 3) << juntar(c.pendencias).toStdString();
    EXPECT_TRUE(juntar(c.pendencias).contains(QStringLiteral("NFC-e emitidas em contingência e ainda não autorizadas, declaradas no arquivo: 503 (série 1)")));
    EXPECT_TRUE(juntar(c.pendencias).contains(QStringLiteral("receita de R$ 10,00 com CST 04 (M400)")));

    // The SPED Fiscal of the same month declares the coupon too, and its ICMS.
    GeracaoSped f(dados, dialogos, GeracaoSped::Arquivo::Fiscal);
    ASSERT_EQ(rodar(f), GeracaoSped::Resultado::Gerado) << juntar(f.erros).toStdString();
    EXPECT_EQ(validarArquivoSped(f.arquivoGerado, ArquivoSped::Fiscal), QStringList());
    EXPECT_EQ(linhaDe(linhasDoArquivo(f.arquivoGerado), QStringLiteral("|E110|")),
              QStringLiteral("|E110|48,60|0,00|0,00|0,00|170,10|0,00|0,00|0,00|0,00|0,00|0,00|0,00|121,50|0,00|"));
}

// A coupon line with a discount: its value is the gross one and the discount apart (the line's
// total already nets it), so the analytic line is the coupon's total and the files pass.
TEST_F(MesApurado, DescontoNoItemDoCupom)
{
    sql("UPDATE NFCE_DETALHE SET VDESCONTO = 2, BASE_ICMS = 18, VALOR_ICMS = 3.24, BASE_PIS_ICMS = 18, VALOR_PIS_ICMS = 0.30, "
        "BASE_COFINS_ICMS = 18, VALOR_COFINS_ICMS = 1.37 WHERE CODIGO = 1");
    sql("UPDATE NFCE_MASTER SET TOTAL = 28, DESCONTO = 2, BASEICMS = 18, TOTALICMS = 3.24 WHERE CODIGO = 1");
    GeracaoSped f(dados, dialogos, GeracaoSped::Arquivo::Fiscal);
    ASSERT_EQ(rodar(f), GeracaoSped::Resultado::Gerado) << juntar(f.erros).toStdString();
    EXPECT_EQ(validarArquivoSped(f.arquivoGerado, ArquivoSped::Fiscal), QStringList());
    EXPECT_TRUE(linhasDoArquivo(f.arquivoGerado).contains(QStringLiteral("|C190|000|5102|18,00|18,00|18,00|3,24|0,00|0,00|0,00|0,00||")));
    GeracaoSped c(dados, dialogos, GeracaoSped::Arquivo::Contribuicoes);
    ASSERT_EQ(rodar(c), GeracaoSped::Resultado::Gerado) << juntar(c.erros).toStdString();
    EXPECT_EQ(validarArquivoSped(c.arquivoGerado, ArquivoSped::Contribuicoes), QStringList());
    EXPECT_EQ(linhaDe(linhasDoArquivo(c.arquivoGerado), QStringLiteral("|C175|5102|")),
              QStringLiteral("|C175|5102|20,00|2,00|01|18,00|1,65|||0,30|01|18,00|7,60|||1,37|01||"));
}

// A company of the Simples Nacional (CRT 1): its own documents carry the CSOSN in C190, and it
// appropriates no credit. The purchases' ICMS (162,00 on the month's entries) stays out of the
// entries' C170, C190 and of E110, and their PIS/COFINS codes of credit become 70 with no amounts,
// in both files; EFD-Contribuições has no credit (M100/M500). The tax files' screens say which
// files such a company delivers.
TEST_F(MesApurado, SimplesNacionalCsosnNoC190)
{
    sql("UPDATE EMPRESA SET CRT = 1 WHERE CODIGO = 1");
    sql("UPDATE NFE_DETALHE SET CSOSN = '102', BASE_ICMS = 0, ALIQ_ICMS = 0, VALOR_ICMS = 0");
    sql("UPDATE NFE_MASTER SET BASEICMS = 0, TOTALICMS = 0");
    sql("UPDATE NFCE_DETALHE SET CSOSN = IIF(CST = '060', '500', '102'), BASE_ICMS = 0, ALIQ_ICMS = 0, VALOR_ICMS = 0");
    sql("UPDATE NFCE_MASTER SET BASEICMS = 0, TOTALICMS = 0");
    GeracaoSped f(dados, dialogos, GeracaoSped::Arquivo::Fiscal);
    ASSERT_EQ(rodar(f), GeracaoSped::Resultado::Gerado) << juntar(f.erros).toStdString();
    EXPECT_EQ(validarArquivoSped(f.arquivoGerado, ArquivoSped::Fiscal), QStringList());
    const QStringList l = linhasDoArquivo(f.arquivoGerado);
    EXPECT_TRUE(l.contains(QStringLiteral("|C190|102|5102|0,00|240,00|0,00|0,00|0,00|0,00|0,00|0,00||")));
    EXPECT_TRUE(l.contains(QStringLiteral("|C190|500|5405|0,00|10,00|0,00|0,00|0,00|0,00|0,00|0,00||")));
    EXPECT_TRUE(l.contains(QStringLiteral("|C190|102|1202|0,00|45,00|0,00|0,00|0,00|0,00|0,00|0,00||")));
    EXPECT_EQ(linhaDe(l, QStringLiteral("|E110|")), QStringLiteral("|E110|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"));
    EXPECT_EQ(f.apuracao.saldoCredorIcms, Currency());

    GeracaoSped c(dados, dialogos, GeracaoSped::Arquivo::Contribuicoes);
    ASSERT_EQ(rodar(c), GeracaoSped::Resultado::Gerado) << juntar(c.erros).toStdString();
    EXPECT_EQ(validarArquivoSped(c.arquivoGerado, ArquivoSped::Contribuicoes), QStringList());
    const QStringList pc = linhasDoArquivo(c.arquivoGerado);
    for (const QStringList& arquivo : {l, pc}) {
        int entradas = 0;
        for (const QString& x : doRegistro(arquivo, QStringLiteral("C170"))) {
            if (!QStringLiteral("123").contains(x.section(u'|', 11, 11).left(1)))
                continue;
            ++entradas;
            EXPECT_TRUE(x.section(u'|', 13, 15) == QStringLiteral("0,00|0,00|0,00") || x.section(u'|', 13, 15) == QStringLiteral("||"))
                << "ICMS de entrada creditado: " << x.toStdString();
            for (const int campo : {25, 31}) {
                const QString cst = x.section(u'|', campo, campo);
                EXPECT_FALSE(cst.size() == 2 && (cst[0] == u'5' || cst[0] == u'6')) << "código de crédito: " << x.toStdString();
            }
        }
        EXPECT_GT(entradas, 0);
        for (const QString& x : doRegistro(arquivo, QStringLiteral("C190")))
            if (QStringLiteral("123").contains(x.section(u'|', 3, 3).left(1)) && arquivo == l) {
                EXPECT_EQ(x.section(u'|', 7, 7), QStringLiteral("0,00")) << x.toStdString();
            }
    }
    // Item 1 of the first purchase, taxed by its supplier (PIS/COFINS 01): no credit.
    const QStringList itens = doRegistro(pc, QStringLiteral("C170"));
    EXPECT_TRUE(std::any_of(itens.cbegin(), itens.cend(), [](const QString& x) {
        return x.section(u'|', 11, 11) == u"1403" && x.section(u'|', 25, 25) == u"70" && x.section(u'|', 31, 31) == u"70";
    })) << juntar(itens).toStdString();
    EXPECT_EQ(doRegistro(pc, QStringLiteral("M100")), QStringList());
    EXPECT_EQ(doRegistro(pc, QStringLiteral("M500")), QStringList());
    EXPECT_TRUE(c.apuracao.creditos.empty());

    // The screens say which files the company delivers; a company of another regime sees nothing.
    for (const bool fiscal : {true, false}) {
        std::unique_ptr<TelaSped> tela(fiscal ? static_cast<TelaSped*>(new TFrmSpedSf(dados, dialogos))
                                              : static_cast<TelaSped*>(new TFrmSpedSP(dados, dialogos)));
        ASSERT_TRUE(exibir(tela.get()));
        auto* aviso = tela->findChild<QLabel*>(QStringLiteral("lbRegime"));
        ASSERT_NE(aviso, nullptr);
        EXPECT_TRUE(aviso->isVisible());
        EXPECT_TRUE(aviso->text().contains(QStringLiteral("não entrega a EFD-Contribuições"))) << aviso->text().toStdString();
        EXPECT_TRUE(aviso->text().contains(QStringLiteral("somente se o seu estado os exigir"))) << aviso->text().toStdString();
        capturar(tela.get(), fiscal ? QStringLiteral("sped_fiscal_simples") : QStringLiteral("sped_contribuicoes_simples"));
    }
    sql("UPDATE EMPRESA SET CRT = 3 WHERE CODIGO = 1");
    TFrmSpedSf outra(dados, dialogos);
    EXPECT_EQ(outra.findChild<QLabel*>(QStringLiteral("lbRegime")), nullptr);
}

// Bad input: a product without its PIS/COFINS exit code, a CFOP of entry on a sale, a document
// whose total is not its lines'. Each is named by document, item and field; declined, nothing is
// saved; accepted, the file goes under a name that says it has errors, in place of the period's
// good file.
TEST_F(MesApurado, EntradaRuimNomeadaEGravadaSoQuandoPedido)
{
    GeracaoSped c(dados, dialogos, GeracaoSped::Arquivo::Contribuicoes);
    ASSERT_EQ(rodar(c), GeracaoSped::Resultado::Gerado);
    const QString bom = c.arquivoGerado;
    ASSERT_TRUE(QFile::exists(bom));

    sql("UPDATE NFCE_DETALHE SET CST_PIS = NULL, CST_COFINS = '' WHERE CODIGO = 1");
    sql("UPDATE NFE_DETALHE SET CFOP = '1102' WHERE CODIGO = 3");
    sql("UPDATE NFE_MASTER SET TOTAL = 250 WHERE CODIGO = 1");
    dialogos.confirmacoes = {false};
    EXPECT_EQ(gerar(c), GeracaoSped::Resultado::Recusado);
    const QStringList esperados {
        QStringLiteral("NF-e 123 (série 920), item CAFÉ TORRADO 500G (código 1), CFOP: 1102 é de entrada num documento de saída"),
        QStringLiteral("NFC-e 501 (série 1), item REFRIGERANTE 2L (código 3), CST do PIS: vazio: nem o item nem o produto têm um CST de "
                       "saída (cadastre o CST de saída do produto)"),
        QStringLiteral("NFC-e 501 (série 1), item REFRIGERANTE 2L (código 3), CST do COFINS: vazio: nem o item nem o produto têm um CST de "
                       "saída (cadastre o CST de saída do produto)"),
        QStringLiteral("NF-e 123 (série 920), campo total do documento: R$ 250,00, e os seus itens somam R$ 240,00"),
    };
    EXPECT_EQ(c.erros, esperados);
    EXPECT_TRUE(dialogos.registros[dialogos.registros.size() - 2].texto.startsWith(QStringLiteral("Sped está com erro! O Sped Contribuições não foi gravado:")));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Nenhum arquivo foi gravado: corrija os erros listados na tela e gere de novo."));
    EXPECT_TRUE(QFile::exists(bom)) << "the good file stays while nothing replaces it";
    EXPECT_FALSE(QFile::exists(GeracaoSped::nomeComErros(bom)));

    // Told to go on: the file with errors, the good one gone (it no longer says what the database does).
    dialogos.confirmacoes = {true};
    EXPECT_EQ(gerar(c), GeracaoSped::Resultado::ComErros);
    EXPECT_EQ(c.arquivoGerado, GeracaoSped::nomeComErros(bom));
    EXPECT_TRUE(c.arquivoGerado.endsWith(QStringLiteral("/Fiscal/Sped/11222333000181_SPC_32023_COM_ERROS.txt")));
    EXPECT_TRUE(QFile::exists(c.arquivoGerado));
    EXPECT_FALSE(QFile::exists(bom));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Sped Contribuições gravado COM ERROS em %1.\rNão o entregue: corrija os erros "
                                                          "listados na tela e gere de novo.")
                                               .arg(c.arquivoGerado));
    // Nothing made up: the line without a code is written without one.
    EXPECT_TRUE(linhaDe(linhasDoArquivo(c.arquivoGerado), QStringLiteral("|C175|5102|")).startsWith(QStringLiteral("|C175|5102|20,00|0,00||")));
    EXPECT_EQ(QDir(pastaArquivosFiscais()).entryList(QDir::Files | QDir::Hidden), QStringList {QFileInfo(c.arquivoGerado).fileName()});
}

// No accountant: the owner is told where to register one and offered to open it; nothing is
// staged. An incomplete one names what is missing.
TEST_F(MesApurado, ContadorQueFaltaLevaAoCadastro)
{
    sql("DELETE FROM CONTADOR");
    GeracaoSped f(dados, dialogos, GeracaoSped::Arquivo::Fiscal);
    int aberturas = 0;
    f.abrirContador = [&] {
        ++aberturas;
        sql("INSERT INTO CONTADOR (CODIGO, NOME, CPF, CRC, COD_MUN) VALUES (1, 'MARIA', '12345678909', 'PR-1', 0)");
    };
    dialogos.confirmacoes = {true};
    EXPECT_EQ(gerar(f), GeracaoSped::Resultado::Recusado);
    EXPECT_EQ(dialogos.registros.last().texto,
              QStringLiteral("O Sped Fiscal precisa do contador da empresa, e nenhum contador está cadastrado.\rCadastre-o em Administrativo > "
                             "Contador.\r\rDeseja abrir o cadastro do contador agora?"));
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM SPED WHERE DATA_INI = '2023-03-01'").toInt(), 0);
    // Registered without its municipality: named, and the register offered again (declined here).
    dialogos.confirmacoes = {false};
    EXPECT_EQ(gerar(f), GeracaoSped::Resultado::Recusado);
    EXPECT_TRUE(dialogos.registros.last().texto.startsWith(
        QStringLiteral("O cadastro do contador está incompleto: falta município.\rComplete-o em Administrativo > Contador.")));
    EXPECT_EQ(aberturas, 1);
    sql("UPDATE CONTADOR SET COD_MUN = 4106902");
    EXPECT_EQ(rodar(f), GeracaoSped::Resultado::Gerado) << juntar(f.erros).toStdString();
}

// One rule for the period: the last closed month by default; the current month ends today, and a
// later end is refused before anything is touched.
TEST_F(MesApurado, PeriodoDoMesCorrenteAteHoje)
{
    const QDate hoje(2023, 4, 10);
    GeracaoSped c(dados, dialogos, GeracaoSped::Arquivo::Contribuicoes, hoje);
    EXPECT_EQ(c.campos.dtIni, QDate(2023, 3, 1));
    EXPECT_EQ(c.campos.dtFim, QDate(2023, 3, 31));
    EXPECT_EQ(mesAteHoje(QDate(2023, 4, 5), hoje).fim, hoje);
    EXPECT_EQ(mesAteHoje(QDate(2023, 2, 5), hoje).fim, QDate(2023, 2, 28));
    EXPECT_EQ(periodoFiscalPadrao(QDate(2023, 1, 15)).inicio, QDate(2022, 12, 1));
    EXPECT_EQ(gerar(c, QDate(2023, 4, 1), QDate(2023, 4, 30)), GeracaoSped::Resultado::Recusado);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("A data final 30/04/2023 é posterior a hoje: o período do mês corrente vai até hoje (10/04/2023)."));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM SPED WHERE DATA_INI = '2023-04-01'").toInt(), 0);
    // Asked for, the month so far is written; a month not whole is not a file to hand in.
    EXPECT_EQ(rodar(c, QDate(2023, 4, 1), hoje), GeracaoSped::Resultado::ComErros) << juntar(c.erros + dialogos.mensagens()).toStdString();
    EXPECT_TRUE(c.erros.contains(QStringLiteral("Período parcial (de 01/04/2023 a 10/04/2023): o arquivo para entregar é o do mês inteiro, "
                                                "gerado depois de 30/04/2023.")))
        << juntar(c.erros).toStdString();
    EXPECT_EQ(linhasDoArquivo(c.arquivoGerado).first().section(u'|', 6, 7), QStringLiteral("01042023|10042023"));

    // The window: the last closed month when it opens; typing a day of the current month in the
    // start (or in the end) makes the period that month up to today.
    TFrmSpedSP tela(dados, dialogos, nullptr, hoje);
    ASSERT_TRUE(exibir(&tela));
    auto* ini = tela.findChild<QDateEdit*>(QStringLiteral("dtIni"));
    auto* fim = tela.findChild<QDateEdit*>(QStringLiteral("dtFim"));
    EXPECT_EQ(ini->date(), QDate(2023, 3, 1));
    EXPECT_EQ(fim->date(), QDate(2023, 3, 31));
    fim->setFocus();
    fim->setSelectedSection(QDateTimeEdit::DaySection);
    teclarDigitos(fim, QStringLiteral("07"));
    fim->setSelectedSection(QDateTimeEdit::MonthSection);
    teclarDigitos(fim, QStringLiteral("04"));
    tecla(fim, Qt::Key_Return);
    EXPECT_EQ(fim->date().toString(), QDate(2023, 4, 7).toString()) << "the end date is typed";
    EXPECT_EQ(ini->date().toString(), QDate(2023, 4, 1).toString());
    ini->setFocus();
    ini->setDate(QDate(2023, 4, 3));
    tecla(ini, Qt::Key_Return);
    EXPECT_EQ(ini->date(), QDate(2023, 4, 1));
    EXPECT_EQ(fim->date(), hoje);
    capturar(&tela, QStringLiteral("sped_contribuicoes_mes_corrente"));
}

// March leaves credits (ICMS 128,70; PIS 6,35 and COFINS 29,26 of code 101): April starts from them
// (E110 VL_SLD_CREDOR_ANT, registers 1100 and 1500), and a sale of April uses the PIS/COFINS ones.
TEST_F(MesApurado, SaldosDeUmMesParaOutro)
{
    GeracaoSped f(dados, dialogos, GeracaoSped::Arquivo::Fiscal);
    GeracaoSped c(dados, dialogos, GeracaoSped::Arquivo::Contribuicoes);
    ASSERT_EQ(rodar(f), GeracaoSped::Resultado::Gerado);
    ASSERT_EQ(rodar(c), GeracaoSped::Resultado::Gerado);
    EXPECT_EQ(valor("SELECT LIST(TRIM(TRIBUTO) || ':' || TRIM(COD_CRED) || ':' || SALDO, ' ') FROM (SELECT * FROM SPED_SALDOS S JOIN SPED R "
                    "ON R.CODIGO = S.FK_SPED WHERE R.DATA_INI = '2023-03-01' ORDER BY S.TRIBUTO, S.COD_CRED)")
                  .toString(),
              QStringLiteral("COFINS::0.00 COFINS:101:29.26 ICMS::128.70 PIS::0.00 PIS:101:6.35"));

    // April: one NF-e of 100,00 taxed at 1,65 % and 7,6 %.
    nfe(10, 200, "1", "2", "25", 5102, "100", "100", "18", "1.65", "7.60");
    itemNfe(20, 10, 1, "UN", "1", "100", "000", "5102", "18", "18");
    sql("UPDATE NFE_MASTER SET DATA_EMISSAO = '2023-04-12', DATA_SAIDA = '2023-04-12' WHERE CODIGO = 10");
    ASSERT_EQ(rodar(f, QDate(2023, 4, 1), QDate(2023, 4, 30)), GeracaoSped::Resultado::Gerado) << juntar(f.pendencias).toStdString();
    EXPECT_EQ(validarArquivoSped(f.arquivoGerado, ArquivoSped::Fiscal), QStringList());
    // 128,70 carried; 18,00 of debit: 110,70 to carry again.
    EXPECT_EQ(linhaDe(linhasDoArquivo(f.arquivoGerado), QStringLiteral("|E110|")),
              QStringLiteral("|E110|18,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|128,70|0,00|0,00|0,00|110,70|0,00|"));
    ASSERT_EQ(rodar(c, QDate(2023, 4, 1), QDate(2023, 4, 30)), GeracaoSped::Resultado::Gerado) << juntar(c.pendencias).toStdString();
    EXPECT_EQ(validarArquivoSped(c.arquivoGerado, ArquivoSped::Contribuicoes), QStringList());
    const QStringList l = linhasDoArquivo(c.arquivoGerado);
    EXPECT_EQ(linhaDe(l, QStringLiteral("|M200|")), QStringLiteral("|M200|1,65|0,00|1,65|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"));
    EXPECT_EQ(linhaDe(l, QStringLiteral("|1100|")),
              QStringLiteral("|1100|032023|01||101|10,64|0,00|10,64|4,29|0,00|0,00|6,35|1,65|0,00|0,00|0,00|0,00|4,70|"));
    EXPECT_EQ(linhaDe(l, QStringLiteral("|1500|")),
              QStringLiteral("|1500|032023|01||101|49,02|0,00|49,02|19,76|0,00|0,00|29,26|7,60|0,00|0,00|0,00|0,00|21,66|"));
    EXPECT_EQ(linhaDe(l, QStringLiteral("|1001|")), QStringLiteral("|1001|0|"));
}

// Typed text holding the delimiter or a line break (a product's description, a supplier's name,
// the receipt of the file being replaced) never splits a field or a line: both files pass the
// outside checker (fields of every register, 9900/9990/9999 counts) and keep the text without
// those characters.
TEST_F(MesApurado, BarraEQuebraDeLinhaNoTextoDigitado)
{
    sql("UPDATE PRODUTO SET DESCRICAO = 'CABO USB | 1M' WHERE CODIGO = 1");
    sql("UPDATE PESSOA SET RAZAO = ? WHERE CODIGO = 25", {QString::fromUtf8("DISTRIBUIDORA\r\n\xc3\x81GUA | LTDA")});
    GeracaoSped f(dados, dialogos, GeracaoSped::Arquivo::Fiscal);
    ASSERT_EQ(rodar(f), GeracaoSped::Resultado::Gerado) << juntar(f.erros).toStdString();
    EXPECT_EQ(validarArquivoSped(f.arquivoGerado, ArquivoSped::Fiscal), QStringList());
    const QStringList l = linhasDoArquivo(f.arquivoGerado);
    const QStringList itens = doRegistro(l, QStringLiteral("0200"));
    EXPECT_TRUE(std::any_of(itens.cbegin(), itens.cend(), [](const QString& x) { return x.contains(QStringLiteral("|CABO USB 1M|")); }))
        << juntar(itens).toStdString();
    const QStringList participantes = doRegistro(l, QStringLiteral("0150"));
    static const QRegularExpression nome(QString::fromUtf8("\\|DISTRIBUIDORA [\xc3\x81"
                                                           "A]GUA LTDA\\|"));
    EXPECT_TRUE(std::any_of(participantes.cbegin(), participantes.cend(), [](const QString& x) { return nome.match(x).hasMatch(); }))
        << juntar(participantes).toStdString();

    for (const char* recibo : {"12345|6789", "12345\r\n6789", "12345\n|9999|488|"}) {
        SCOPED_TRACE(recibo);
        GeracaoSped c(dados, dialogos, GeracaoSped::Arquivo::Contribuicoes);
        c.campos.Tipo = QStringLiteral("SUBSTITUTO");
        c.campos.Recibo = QString::fromLatin1(recibo);
        ASSERT_EQ(rodar(c), GeracaoSped::Resultado::Gerado) << juntar(c.erros).toStdString();
        EXPECT_EQ(validarArquivoSped(c.arquivoGerado, ArquivoSped::Contribuicoes), QStringList());
        const QStringList pc = linhasDoArquivo(c.arquivoGerado);
        ASSERT_FALSE(pc.isEmpty());
        EXPECT_EQ(pc.first().count(u'|'), 15) << pc.first().toStdString(); // REG and the 13 fields of 0000
        EXPECT_TRUE(pc.first().section(u'|', 5, 5).startsWith(QStringLiteral("12345 "))) << pc.first().toStdString();
        EXPECT_EQ(std::count_if(pc.cbegin(), pc.cend(), [](const QString& x) { return x.startsWith(QStringLiteral("|9999|")); }), 1);
    }
}

// A run of March stopped at each point where it leaves something behind, as a power cut would: a
// file in the folder always has its balances (its E110 credit to carry is the one kept), and once
// the owner runs again a month left without a file, April starts from March's credit of 128,70.
TEST_F(MesApurado, ParadaEmCadaPontoNaoPerdeOsSaldos)
{
    nfe(10, 200, "1", "2", "25", 5102, "100", "100", "18", "1.65", "7.60");
    itemNfe(20, 10, 1, "UN", "1", "100", "000", "5102", "18", "18");
    sql("UPDATE NFE_MASTER SET DATA_EMISSAO = '2023-04-12', DATA_SAIDA = '2023-04-12' WHERE CODIGO = 10");
    QStringList pontos; // the points of a whole run, in order
    {
        GeracaoSped g(dados, dialogos, GeracaoSped::Arquivo::Fiscal);
        g.aoPonto = [&pontos](const char* p) { pontos << QString::fromUtf8(p); };
        ASSERT_EQ(rodar(g), GeracaoSped::Resultado::Gerado);
    }
    ASSERT_GE(pontos.size(), 3) << juntar(pontos).toStdString();
    for (const QString& ponto : pontos) {
        SCOPED_TRACE(ponto.toStdString());
        // March as never generated to the end: no balances, no file.
        sql("DELETE FROM SPED_SALDOS WHERE PERIODO >= '2023-03-01'");
        GeracaoSped f(dados, dialogos, GeracaoSped::Arquivo::Fiscal);
        f.campos.dtIni = QDate(2023, 3, 1);
        const QString arquivo = QDir(f.pasta()).filePath(f.NomeCaminho());
        QFile::remove(arquivo);
        f.aoPonto = [&ponto](const char* p) {
            if (ponto == QString::fromUtf8(p))
                throw Erro(QStringLiteral("queda de energia"));
        };
        EXPECT_EQ(rodar(f), GeracaoSped::Resultado::Falhou);
        const QVariant saldo = valor("SELECT S.SALDO FROM SPED_SALDOS S JOIN SPED R ON R.CODIGO = S.FK_SPED WHERE R.FK_EMPRESA = 1 "
                                     "AND R.DATA_INI = '2023-03-01' AND S.TRIBUTO = 'ICMS'");
        if (QFile::exists(arquivo)) {
            ASSERT_TRUE(saldo.isValid() && !saldo.isNull()) << "o arquivo do mês ficou sem os seus saldos";
            EXPECT_EQ(QString::number(saldo.toDouble(), 'f', 2), QStringLiteral("128.70"));
            EXPECT_EQ(linhaDe(linhasDoArquivo(arquivo), QStringLiteral("|E110|")).section(u'|', 14, 14), QStringLiteral("128,70"));
        } else {
            // The owner finds no file of March and runs it again.
            f.aoPonto = nullptr;
            ASSERT_EQ(rodar(f), GeracaoSped::Resultado::Gerado) << juntar(f.erros).toStdString();
        }
        GeracaoSped abril(dados, dialogos, GeracaoSped::Arquivo::Fiscal);
        ASSERT_EQ(rodar(abril, QDate(2023, 4, 1), QDate(2023, 4, 30)), GeracaoSped::Resultado::Gerado) << juntar(abril.erros).toStdString();
        EXPECT_EQ(linhaDe(linhasDoArquivo(abril.arquivoGerado), QStringLiteral("|E110|")).section(u'|', 10, 10), QStringLiteral("128,70"));
    }
}

// The three files of a month without a window, as the simulated shop's day asks for them.
// The files are written a page of documents at a time: whatever the page, each file is the same
// byte for byte (a page of one document crosses a page at every document, entries and exits, a
// page of the EFD ICMS/IPI file without any entry's lines included), and the screen hears the
// month's documents counted from none to all.
TEST_F(MesApurado, ArquivoIgualQualquerQueSejaAPagina)
{
    for (const auto tipo : {GeracaoSped::Arquivo::Fiscal, GeracaoSped::Arquivo::Contribuicoes}) {
        QByteArray referencia;
        for (const int pagina : {1500, 1, 2, 3}) {
            GeracaoSped g(dados, dialogos, tipo, QDate(2023, 4, 10));
            g.campos.documentosPorPagina = pagina;
            QList<std::pair<int, int>> andamento;
            g.aoDocumentos = [&andamento](int feitos, int total) { andamento.push_back({feitos, total}); };
            ASSERT_EQ(rodar(g), GeracaoSped::Resultado::Gerado) << juntar(g.erros).toStdString();
            QFile f(g.arquivoGerado);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            if (referencia.isEmpty())
                referencia = bytes;
            EXPECT_EQ(bytes, referencia) << "página de " << pagina << " documentos";
            const int documentos = contarDocumentos(g.arquivoGerado);
            ASSERT_GT(documentos, 3);
            ASSERT_FALSE(andamento.isEmpty());
            EXPECT_EQ(andamento.first(), std::make_pair(0, documentos));
            EXPECT_EQ(andamento.last(), std::make_pair(documentos, documentos));
            for (qsizetype i = 1; i < andamento.size(); ++i)
                EXPECT_LE(andamento[i - 1].first, andamento[i].first);
            if (pagina == 1) {
                EXPECT_EQ(andamento.size(), documentos + 2) << "the start, each page and the end";
                EXPECT_EQ(validarArquivoSped(g.arquivoGerado, tipo == GeracaoSped::Arquivo::Fiscal ? ArquivoSped::Fiscal : ArquivoSped::Contribuicoes),
                          QStringList());
            }
        }
    }
}

TEST_F(MesApurado, TresArquivosDoMesSemJanela)
{
    const ArquivosDoMes a = gerarArquivosDoMes(dados, QDate(2023, 3, 1), QDate(2023, 3, 31), false, QDate(2023, 4, 5));
    EXPECT_TRUE(a.ok()) << juntar(a.erros + a.mensagens).toStdString();
    const QString pasta = pastaArquivosFiscais();
    EXPECT_EQ(a.spedFiscal, QDir(pasta).filePath(QStringLiteral("11222333000181_SPF_32023.txt")));
    EXPECT_EQ(a.contribuicoes, QDir(pasta).filePath(QStringLiteral("11222333000181_SPC_32023.txt")));
    EXPECT_EQ(a.sintegra, QDir(pasta).filePath(QStringLiteral("032023.txt")));
    EXPECT_EQ(validarArquivoSped(a.spedFiscal, ArquivoSped::Fiscal), QStringList());
    EXPECT_EQ(validarArquivoSped(a.contribuicoes, ArquivoSped::Contribuicoes), QStringList());
    // A fault of the month: the files with errors only when asked.
    sql("UPDATE NFE_MASTER SET TOTAL = 250 WHERE CODIGO = 1");
    const ArquivosDoMes b = gerarArquivosDoMes(dados, QDate(2023, 3, 1), QDate(2023, 3, 31), false, QDate(2023, 4, 5));
    EXPECT_FALSE(b.ok());
    EXPECT_TRUE(b.spedFiscal.isEmpty() && b.contribuicoes.isEmpty());
    EXPECT_EQ(b.erros.first(), QStringLiteral("Sped Fiscal: NF-e 123 (série 920), campo total do documento: R$ 250,00, e os seus itens somam R$ 240,00"));
    const ArquivosDoMes c = gerarArquivosDoMes(dados, QDate(2023, 3, 1), QDate(2023, 3, 31), true, QDate(2023, 4, 5));
    EXPECT_TRUE(c.spedFiscal.endsWith(QStringLiteral("_COM_ERROS.txt")));
}

} // namespace
// A typed purchase stored the line's value as the ICMS base whatever its situation: an untaxed
// line (041) read from such a row declares no base of its own, and its purchase's base loses it.
TEST_F(MesApurado, CompraNaoTributadaSemBaseDeIcms)
{
    compra(5, 1, "000777", "55", "F", "776.74", "776.74", "0", "0", "776.74", "0");
    itemCompra(5, 5, 2, "10", "776.74", "041", "1102", "776.74", "0", "0", "0", "0", "70", "0", "0", "0", "0", "0");
    GeracaoSped f(dados, dialogos, GeracaoSped::Arquivo::Fiscal);
    ASSERT_EQ(rodar(f), GeracaoSped::Resultado::Gerado) << juntar(f.erros).toStdString();
    const QStringList l = linhasDoArquivo(f.arquivoGerado);
    EXPECT_EQ(validarSped(l, ArquivoSped::Fiscal), QStringList());
    EXPECT_TRUE(l.contains(QStringLiteral("|C190|041|1102|0,00|776,74|0,00|0,00|0,00|0,00|0,00|0,00||"))) << juntar(doRegistro(l, QStringLiteral("C190"))).toStdString();
    const QString c100 = linhaDe(l, QStringLiteral("|C100|0|1|125|55|00|1|00000777|"));
    ASSERT_FALSE(c100.isEmpty()) << juntar(doRegistro(l, QStringLiteral("C100"))).toStdString();
    EXPECT_EQ(c100.split(u'|').value(21), QStringLiteral("0,00"));
}

// A return to the supplier made without a return NF-e: the file keeps the purchase whole, and
// both screens list the return with the credit its units took.
TEST_F(MesApurado, DevolucaoAoFornecedorSemNotaParaOContador)
{
    sql("INSERT INTO DEVOLUCA_COMPRA_M (CODIGO, DATA, FK_EMPRESA, FK_FORNECEDOR, NUMERO_COMPRA, SITUACAO, TOTAL) "
        "VALUES (1, '2023-03-20', 1, 25, 1, 'F', 60)");
    sql("INSERT INTO DEVOLUCAO_COMPRA_D (CODIGO, FK_DEVOLUCAO_COMPRA_M, FK_COMPRA_ITEM, ID_PRODUTO, QTD_COMPRADA, QTD_DEVOLVIDA, PRECO, TOTAL) "
        "VALUES (1, 1, 1, 1, 10, 1, 60, 60)");
    // Still open: not a return yet.
    sql("INSERT INTO DEVOLUCA_COMPRA_M (CODIGO, DATA, FK_EMPRESA, FK_FORNECEDOR, NUMERO_COMPRA, SITUACAO, TOTAL) "
        "VALUES (2, '2023-03-21', 1, 25, 1, 'A', 60)");
    sql("INSERT INTO DEVOLUCAO_COMPRA_D (CODIGO, FK_DEVOLUCAO_COMPRA_M, FK_COMPRA_ITEM, ID_PRODUTO, QTD_COMPRADA, QTD_DEVOLVIDA, PRECO, TOTAL) "
        "VALUES (2, 2, 1, 1, 10, 1, 60, 60)");
    GeracaoSped f(dados, dialogos, GeracaoSped::Arquivo::Fiscal);
    ASSERT_EQ(rodar(f), GeracaoSped::Resultado::Gerado) << juntar(f.erros).toStdString();
    // Line 1 of the purchase: 10 units with ICMS 108,00, PIS 9,90 and COFINS 45,60; one returned.
    const QString texto = QStringLiteral("Devolução ao fornecedor sem NF-e de devolução em 20/03/2023: 1,000 de CAFÉ TORRADO 500G (código 1) da "
                                         "compra nota 000123; o arquivo mantém a compra inteira, com %1 dessas unidades.");
    EXPECT_EQ(f.pendencias.filter(QStringLiteral("Devolução ao fornecedor")),
              QStringList {texto.arg(QStringLiteral("o crédito de ICMS de R$ 10,80"))});
    GeracaoSped c(dados, dialogos, GeracaoSped::Arquivo::Contribuicoes);
    ASSERT_EQ(rodar(c), GeracaoSped::Resultado::Gerado) << juntar(c.erros).toStdString();
    EXPECT_EQ(c.pendencias.filter(QStringLiteral("Devolução ao fornecedor")),
              QStringList {texto.arg(QStringLiteral("os créditos de PIS de R$ 0,99 e de COFINS de R$ 4,56"))});
}

// The ICMS the month leaves to pay goes to E116 with the due day and revenue code of the
// settings (the day of the following month); without them no file is written and the screen
// names what to fill and where.
TEST_F(MesApurado, IcmsARecolherComVencimentoECodigoDeReceita)
{
    // An exit of 2.000,00 at 18 %: debits 41,40 + 360,00 against credits 170,10 leave 231,30.
    nfe(5, 127, "1", "2", "30", 5102, "2000", "2000", "360", "0", "0");
    itemNfe(6, 5, 1, "UN", "20", "2000", "000", "5102", "18", "360");
    GeracaoSped f(dados, dialogos, GeracaoSped::Arquivo::Fiscal);
    ASSERT_EQ(rodar(f), GeracaoSped::Resultado::Gerado) << juntar(f.erros).toStdString();
    const QStringList l = linhasDoArquivo(f.arquivoGerado);
    EXPECT_EQ(validarSped(l, ArquivoSped::Fiscal), QStringList());
    EXPECT_EQ(linhaDe(l, QStringLiteral("|E116|")), QStringLiteral("|E116|000|231,30|12042023|1015|||||032023|"));
    EXPECT_EQ(f.apuracao.icmsARecolher.toString(2), QStringLiteral("231.30"));

    // The settings emptied: refused, the file of the period left as it was.
    const QByteArray antes = [&] {
        QFile a(f.arquivoGerado);
        return a.open(QIODevice::ReadOnly) ? a.readAll() : QByteArray();
    }();
    sql("UPDATE SPED_CONFIG SET DIA_VENC_ICMS = NULL, COD_REC_ICMS = '' WHERE FK_EMPRESA = 1");
    GeracaoSped g(dados, dialogos, GeracaoSped::Arquivo::Fiscal);
    EXPECT_EQ(rodar(g), GeracaoSped::Resultado::Recusado);
    EXPECT_TRUE(g.arquivoGerado.isEmpty());
    const QString aviso = dialogos.mensagens().last();
    EXPECT_TRUE(aviso.contains(QStringLiteral("falta Dia do vencimento do ICMS, Código de receita do ICMS"))) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("Opções Sistema > Configurações > SPED"))) << aviso.toStdString();
    QFile depois(f.arquivoGerado);
    ASSERT_TRUE(depois.open(QIODevice::ReadOnly));
    EXPECT_EQ(depois.readAll(), antes);
}

} // namespace quorel::teste
