// The report parameter screens and the dashboard opened for real from their menu registrations:
// typed dates, F4 and Esc, the reports written as PDF and read back with pdftotext, one exported
// as a spreadsheet and read back, and the dashboard's cards, rows and bars (pictures with
// QUOREL_CAPTURA under Xvfb at 1024x768).
#include "app/shell/menu.h"
#include "report/exportacao.h"
#include "report/registro.h"
#include "sales/tela_dashboard.h"
#include "sales/tela_parametros.h"
#include "sales/tests/ambiente_relatorios.h"
#include "sales/tests/telas_relatorios.h"
#include "testsupport/captura.h"
#include "testsupport/texto_pdf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

namespace quorel::teste {
namespace {

using namespace vendas;

// Fixture for the parameter screens and the dashboard. abrir builds a screen from its menu item,
// F4 adds a report request to pedidos, and pdf turns such a request into text that can be
// searched. The tests therefore check both which template was asked for and what it prints.
class TelasRelatorios : public TelasDeRelatorio<AmbienteRelatorios> {
protected:
    // Replaces the whole text at once. QLineEdit::setText does not go through key presses or a
    // validator and does not emit editingFinished, so an impossible date also gets into the field
    // and is judged when F4 is pressed.
    static void digitarData(QLineEdit* e, const QString& texto)
    {
        e->selectAll();
        e->setText(texto);
    }
};

TEST_F(TelasRelatorios, ComissaoPeloTecladoAtePdf)
{
    auto f = abrir("MNComissodeVendedores");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Parâmetros - Comissão"));
    f->resize(1024, 420);
    ASSERT_TRUE(exibir(f.get()));
    EXPECT_EQ(f->combo(0)->currentText(), QStringLiteral("<todos os vendedores>"));
    EXPECT_EQ(f->combo(2)->currentText(), QStringLiteral("<todas as empresas>"));
    // The expected start is worked out from today, since the screen proposes the current month and
    // not a fixed date.
    EXPECT_EQ(f->dataInicio()->text(), dataBr(inicioDoMes(QDate::currentDate())));
    digitarData(f->dataInicio(), QStringLiteral("01/03/2026"));
    digitarData(f->dataFim(), QStringLiteral("31/03/2026"));
    capturar(f.get(), QStringLiteral("relatorio-comissao"));
    tecla(f->dataFim(), Qt::Key_F4);
    // An ASSERT, because first() below needs a list that is not empty.
    ASSERT_EQ(pedidos.size(), 1);
    const QString texto = pdf(pedidos.first());
    EXPECT_TRUE(texto.contains(QStringLiteral("COMISSÃO DE VENDEDORES - RESUMIDO"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("CARLOS DA OUTRA"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("6,50"))) << texto.toStdString();
    // The caption of the "all" row is printed as it stands in the list, together with the typed
    // period.
    EXPECT_TRUE(texto.contains(QStringLiteral("PERÍODO DE 01/03/2026 ATÉ 31/03/2026 | EMPRESA: <todas as empresas>"))) << texto.toStdString();

    // The detail of one salesperson, exported as a spreadsheet and read back.
    f->combo(0)->setCurrentIndex(f->combo(0)->findText(QStringLiteral("DORA")));
    // The second row of this list chooses the detailed layout, which the template name below
    // confirms.
    f->combo(1)->setCurrentIndex(1);
    tecla(f->dataFim(), Qt::Key_F4);
    // The window stayed open after the first report, so the second request is added to the same
    // list and is read with last().
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos.last().modelo, QStringLiteral("RelComissaoDetalhado.fr3"));
    // The directory and the spreadsheet in it are removed when the test ends.
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("comissao.xlsx"));
    // The spreadsheet is made from the same template, data and answers as the request, without
    // opening a preview.
    relatorio::exportarXlsx(relatorio::prepararRelatorio(pedidos.last().modelo, pedidos.last().dados, pedidos.last().respostas()), xlsx);
    QProcess p;
    // An xlsx file is a zip archive that keeps shared cell texts in xl/sharedStrings.xml; -p
    // writes that entry to standard output. The unzip program must be installed: if it cannot
    // start, waitForFinished returns false and the test stops at the ASSERT.
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/sharedStrings.xml")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString textos = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(textos.contains(QStringLiteral("DORA"))) << textos.toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("FEIJAO CARIOCA 1KG"))) << textos.toStdString();
    // The other salesperson must be missing, which shows that the filter reached the data and not
    // just the heading.
    EXPECT_FALSE(textos.contains(QStringLiteral("ELIS"))) << textos.toStdString();

    tecla(f->dataFim(), Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
}

TEST_F(TelasRelatorios, DataInvalidaNaoConsulta)
{
    auto f = abrir("MNCurvaABC");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Parâmentros Produtos"));
    ASSERT_TRUE(exibir(f.get()));
    // The dates count while this box is checked, so it has to be checked for the bad date to be
    // refused.
    f->caixaPeriodo()->setChecked(true);
    digitarData(f->dataInicio(), QStringLiteral("32/13/2026"));
    tecla(f->dataFim(), Qt::Key_F4);
    EXPECT_TRUE(pedidos.isEmpty());
    EXPECT_EQ(dialogos.mensagens().last(), kDataInvalida);
    // The report keeps its result in this table; no rows means that the refusal came before the
    // calculation.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CURVA_ABC").toInt(), 0);
    // Unchecked, the typed dates do not matter: every sale of every company.
    f->caixaPeriodo()->setChecked(false);
    // The impossible date is still in the field, so a report now proves that the unchecked box
    // makes the screen ignore it.
    tecla(f->dataFim(), Qt::Key_F4);
    ASSERT_EQ(pedidos.size(), 1);
    const QString texto = pdf(pedidos.first());
    EXPECT_TRUE(texto.contains(QStringLiteral("CURVA ABC"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("CAMISETA BASICA ALGODAO PENTEADO"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("TODOS"))) << texto.toStdString();
}

TEST_F(TelasRelatorios, HistoricoECaixaPelosItensDoMenu)
{
    struct Caso {
        const char* item;
        const char* titulo;
        const char* modelo;
        // A text that has to be found in the PDF. It tells apart the cases that share a template,
        // such as the three that use RelHist_Vendas.fr3.
        const char* noPdf;
    };
    // The item and template names are plain ASCII and are read as Latin-1; the captions and the
    // PDF texts may have accents and are read as UTF-8.
    const Caso casos[] = {
        {"MNHistoricodeVendas1", "Rel. de Vendas p/ Cliente", "RelHist_Vendas.fr3", "MARIA JOSE SOUZA"},
        {"MNHistoricodeVendas2", "Rel. de Vendas p/ Vendedor", "RelHist_Vendas.fr3", "ELIS"},
        {"MnListagemdeVendas", "Histórico de Vendas", "RelHist_Vendas.fr3", "7001"},
        {"MnRelatriodeContasReceber", "Parâmetros - Contas à Receber", "RelReceber.fr3", "JOSE DA SILVA"},
        {"MnRelatriodeContasPagar", "Parâmetros - Contas à Pagar", "RelPagar.fr3", "JOSEFINA FORNECEDORA"},
        {"MnRelatriodeLivroCaixa", "Parâmetros - Caixa", "RelCaixa.fr3", "CAIXA GERAL"},
    };
    for (const auto& c : casos) {
        // pedidos belongs to the fixture and outlives each window, so it is emptied for the size
        // check below to count just this case.
        pedidos.clear();
        auto f = abrir(c.item);
        ASSERT_TRUE(f) << c.item;
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8(c.titulo));
        f->resize(1024, 420);
        ASSERT_TRUE(exibir(f.get()));
        capturar(f.get(), QStringLiteral("relatorio-") + QString::fromLatin1(c.item));
        tecla(f->dataFim(), Qt::Key_F4);
        ASSERT_EQ(pedidos.size(), 1) << c.item;
        EXPECT_EQ(pedidos.first().modelo, QString::fromLatin1(c.modelo));
        const QString texto = pdf(pedidos.first());
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.noPdf))) << c.item << "\n"
                                                                << texto.toStdString();
    }
}

TEST_F(TelasRelatorios, DashboardCartoesTopEGrafico)
{
    TFDashbordGeral f(dados, dialogos);
    f.resize(1024, 700);
    ASSERT_TRUE(exibir(&f));
    // The day is passed in, so "Hoje" and "Ontem" refer to the fixture's date and the amounts do
    // not depend on when the test runs.
    f.entrar(dia);
    EXPECT_EQ(f.cbPeriodo()->currentText(), QStringLiteral("Hoje"));
    EXPECT_EQ(f.rotulo(QStringLiteral("lblVendaTotal"))->text(), QStringLiteral("280,00"));
    EXPECT_EQ(f.rotulo(QStringLiteral("lblPgtoPercentual"))->text(), QStringLiteral("(-50,00%)"));
    // The change is negative, so the label must also take the colour for a fall, not just the
    // minus sign.
    EXPECT_EQ(f.rotulo(QStringLiteral("lblPgtoPercentual"))->palette().color(QPalette::WindowText), kCorQueda);
    EXPECT_EQ(f.rotulo(QStringLiteral("lblRcbtAnterior"))->text(), QStringLiteral("Ontem R$ 100,00"));
    EXPECT_EQ(f.rotulo(QStringLiteral("lblCaixaTotal"))->text(), QStringLiteral("448,00"));
    EXPECT_EQ(f.rotulo(QStringLiteral("lblTopDesc1"))->text(), QStringLiteral("FEIJAO CARIOCA 1KG"));
    EXPECT_EQ(f.rotulo(QStringLiteral("lblTopQtde1"))->text(), QStringLiteral("4"));
    EXPECT_EQ(f.rotulo(QStringLiteral("lblTopValor2"))->text(), QStringLiteral("140,00"));
    // Two products fill the ranking on this day; the places after them show "--" and 0,00 instead
    // of being left blank.
    EXPECT_EQ(f.rotulo(QStringLiteral("lblTopDesc3"))->text(), QStringLiteral("--"));
    EXPECT_EQ(f.rotulo(QStringLiteral("lblTopValor10"))->text(), QStringLiteral("0,00"));
    // The bars are compared in order: by name, not by amount, since 50 comes before 100. Whole
    // amounts are exact as doubles, so plain equality works.
    EXPECT_EQ(f.barras(), (QList<std::pair<QString, double>> {{QStringLiteral("CARTAO"), 1040.0}, {QStringLiteral("DINHEIRO"), 50.0}, {QStringLiteral("PIX"), 100.0}}));
    capturar(&f, QStringLiteral("dashboard-hoje"));
    // The month: a new sale then only the top ten's button reloads its rows.
    f.cbPeriodo()->setCurrentIndex(int(TPeriodo::pMes));
    // Setting the combo index from code does not emit its activated signal, which a user's choice
    // does. The explicit call loads the month without depending on that signal.
    f.SetPeriodo(TPeriodo::pMes);
    EXPECT_EQ(f.rotulo(QStringLiteral("lblVendaAnterior"))->text(), QStringLiteral("Mês passado R$ 70,00"));
    // The sale is inserted after the month was loaded, so the labels on the screen are now older
    // than the database.
    sql("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, FKEMPRESA, DATA_EMISSAO, TOTAL) VALUES (120, 'F', 1, ?, 10)", {dia});
    // Nine units of product 3 are enough to bring it to the first place once the ranking is read
    // again.
    sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, TOTAL) VALUES (30, 120, 1, 3, 9, 1, 10)");
    // Kept before the click to prove that the card is left alone: with a full reload it would
    // include the new sale of 10.
    const QString totalAntes = f.rotulo(QStringLiteral("lblVendaTotal"))->text();
    f.SpeedButton2()->click();
    EXPECT_EQ(f.rotulo(QStringLiteral("lblTopDesc1"))->text(), QStringLiteral("CAMISETA BASICA ALGODAO PENTEADO"));
    EXPECT_EQ(f.rotulo(QStringLiteral("lblVendaTotal"))->text(), totalAntes);
    capturar(&f, QStringLiteral("dashboard-mes"));
}

} // namespace
} // namespace quorel::teste
