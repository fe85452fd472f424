// The older list template, offscreen: its keys reach the derived screen's handlers, the search
// text is upper case and short, the dates take digits only, the grid is striped from the first
// record, the total follows its model and F4 or Esc close the tab.
#include "app/forms/cadastro_padrao.h"
#include "app/shell/tabhost.h"
#include "app/tests/ambiente.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;

namespace {

// Records which handlers of TFCadastroPadrao run, by overriding five of them to append their names
// to chamadas. The tests show the screen, send it keys, typed text and clicks, and then read
// chamadas or the widgets. Since the names are kept in call order, one comparison shows both which
// handlers ran and in what sequence. The last test opens the screen inside a TTDI tab host,
// because closing is checked there by the number of tabs.
class ListaAntiga : public TFCadastroPadrao {
public:
    using TFCadastroPadrao::TFCadastroPadrao;
    QStringList chamadas;

protected:
    void Novo() override { chamadas << QStringLiteral("Novo"); }
    void Alterar() override { chamadas << QStringLiteral("Alterar"); }
    void Atualizar() override { chamadas << QStringLiteral("Atualizar"); }
    void Imprimir() override { chamadas << QStringLiteral("Imprimir"); }
    void FiltrarPeriodo() override { chamadas << QStringLiteral("Periodo"); }
};

} // namespace

TEST(ListaAntiga, TeclasDaBarraChegamAoDerivadoEaBaseNaoFazNada)
{
    ListaAntiga tela;
    tela.resize(1024, 700);
    ASSERT_TRUE(exibir(&tela));
    EXPECT_EQ(tela.windowTitle(), QStringLiteral("---"));
    // Seven keys, four calls: F2, F3, F5 and F7 reach Novo, Alterar, Atualizar and Imprimir in
    // that order. The list is compared whole, so a call from one of the other three keys would
    // fail the test.
    for (int k : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F5, Qt::Key_F7, Qt::Key_F6, Qt::Key_F9, Qt::Key_F11})
        tecla(&tela, k);
    EXPECT_EQ(tela.chamadas, (QStringList {"Novo", "Alterar", "Atualizar", "Imprimir"}))
        << "F6 and F9 do nothing in the base, F11 is no button";
    EXPECT_TRUE(tela.isVisible());
    ASSERT_NE(tela.botao(Qt::Key_F4), nullptr);
    EXPECT_EQ(tela.botao(Qt::Key_F4)->text(), QStringLiteral("F4 - Cancelar"));
    EXPECT_EQ(tela.botao(Qt::Key_F9)->text(), QStringLiteral("F9 | Email"));

    // The plain base: F2 and F5 do nothing and leave the screen open.
    TFCadastroPadrao base;
    ASSERT_TRUE(exibir(&base));
    tecla(&base, Qt::Key_F2);
    tecla(&base, Qt::Key_F5);
    EXPECT_TRUE(base.isVisible());
}

TEST(ListaAntiga, PesquisaEmMaiusculasEDatasSoComDigitos)
{
    ListaAntiga tela;
    ASSERT_TRUE(exibir(&tela));
    tela.activateWindow();
    tecla(&tela, Qt::Key_F12);
    EXPECT_EQ(tela.focusWidget(), tela.edtLoc());
    digitar(tela.edtLoc(), QStringLiteral("feijão carioca"));
    EXPECT_EQ(tela.edtLoc()->text(), QStringLiteral("FEIJÃO CARIOCA"));
    digitar(tela.edtLoc(), QString(40, QLatin1Char('x')));
    // Forty characters typed, 35 kept: the box cuts the text at its own limit.
    EXPECT_EQ(tela.edtLoc()->text().size(), 35);
    EXPECT_EQ(tela.edtLoc()->toolTip(), QStringLiteral("Digite aqui sua pesquisa"));

    tela.maskInicio()->setFocus();
    // A masked field takes text from the caret onward, so typing has to start at its first
    // position.
    tela.maskInicio()->setCursorPosition(0);
    // The letters a and x are rejected and the remaining digits fill the mask, giving 01/03/2026.
    digitar(tela.maskInicio(), QStringLiteral("0a1/0x3/2026"));
    EXPECT_EQ(tela.maskInicio()->text(), QStringLiteral("01/03/2026"));
    for (auto* b : tela.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Filtrar Período"))
            b->click();
    EXPECT_EQ(tela.chamadas, QStringList {"Periodo"});
}

TEST(ListaAntiga, GradeListradaDesdeOPrimeiroRegistroETotalDoModelo)
{
    ListaAntiga tela;
    tela.resize(1024, 700);
    QStandardItemModel linhas(4, 2);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
            linhas.setItem(r, c, new QStandardItem(c == 0 ? QStringLiteral("PEDIDO %1").arg(r + 1) : QStringLiteral("x")));
    tela.setModelo(&linhas);
    QStandardItemModel total(1, 2);
    total.setHorizontalHeaderLabels({QStringLiteral("QTD"), QStringLiteral("TTOTAL")});
    total.setItem(0, 1, new QStandardItem);
    total.item(0, 1)->setData(1234.5, Qt::DisplayRole);
    tela.setModeloTotal(&total);
    ASSERT_TRUE(exibir(&tela));
    EXPECT_EQ(tela.lblTotal()->text(), QStringLiteral("1.234,50"));
    // Changes the model alone and calls nothing on the screen, so the label has to react to the
    // model's change signal.
    total.item(0, 1)->setData(7.0, Qt::DisplayRole);
    EXPECT_EQ(tela.lblTotal()->text(), QStringLiteral("7,00")) << "the total follows its field";

    QTableView* g = tela.DBGrid1();
    // Row index 2 is record 3, which is odd and would otherwise be striped; the selection colour
    // has to win over the stripe.
    g->selectRow(2);
    // Lets pending selection and paint events run before the picture is taken.
    QApplication::processEvents();
    const QImage img = g->viewport()->grab().toImage();
    // Reads one pixel near the right edge of column 1, at mid height. The cell holds a single x at
    // its left, so the pixel shows background and not text.
    auto fundo = [&](int linha) {
        const QRect r = g->visualRect(linhas.index(linha, 1));
        return QColor(img.pixel(r.right() - 3, r.center().y()));
    };
    EXPECT_EQ(fundo(0), QColor(0xE7, 0xEC, 0xF1)) << "record 1 is odd";
    EXPECT_EQ(fundo(1), QColor(Qt::white));
    EXPECT_EQ(fundo(2), QColor(0xC0, 0xC0, 0xC0)) << "the selected row";
    EXPECT_EQ(fundo(3), QColor(Qt::white));
    // A picture of the whole screen for a person to look at, when asked for.
    if (const QString arquivo = qEnvironmentVariable("QUOREL_CAPTURA"); !arquivo.isEmpty())
        tela.grab().save(arquivo);
}

TEST(ListaAntiga, CancelarEEscFechamAAba)
{
    for (int k : {Qt::Key_F4, Qt::Key_Escape}) {
        // A new host for each key, since the first key already closes the tab.
        TTDI host;
        host.resize(1000, 600);
        auto* tela = host.MostrarFormulario(QStringLiteral("ListaAntiga"), [](QWidget* p) { return new ListaAntiga(p); });
        ASSERT_TRUE(exibir(&host));
        ASSERT_EQ(host.count(), 1);
        tecla(tela, k);
        // Two rounds, because handling the events of the first may post more of them. After this
        // only the host is asked, as the tab's widget may be gone.
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(host.count(), 0) << "key " << k;
    }
}
