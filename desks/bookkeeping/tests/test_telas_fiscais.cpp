// The windows opened from their menu items and driven from the keyboard: Sintegra (F2 generates,
// the lines in the memo), the ICMS table (typing searches, read-only without the right), the
// service list (F2, typing, F5; F4 prints the list), the four report screens (F4 hands over the
// report, Esc closes). Under Xvfb with QUOREL_CAPTURA set each one is saved as a picture.
#include "app/shell/menu.h"
#include "desks/bookkeeping/pasta_fiscal.h"
#include "desks/bookkeeping/telas_fiscais.h"
#include "desks/bookkeeping/tests/ambiente_fiscal.h"
#include "report/registro.h"
#include "testsupport/captura.h"
#include "testsupport/texto_pdf.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTableWidget>

namespace quorel::teste {
namespace {

// Opens the windows through the menu registry rather than by their constructors, so the tie
// between menu item, class name and factory is tested along with the window.
class TelasFiscais : public AmbienteFiscal {
protected:
    // Returns nullptr after recording a failure, since ASSERT_* cannot be used in a function that
    // returns a value; callers must therefore check the result with ASSERT_TRUE before using it.
    // The menu name has to be the registered one, and T may be the window's class or a base of it.
    template <typename T>
    std::unique_ptr<T> abrirPeloMenu(const char* menu, const char* classe)
    {
        // Runs at each opening, so several times within one test: repeating the registration must
        // leave the lookup working.
        registrarTelasFiscais();
        const TelaRegistrada* r = telaRegistrada(QString::fromLatin1(menu));
        EXPECT_NE(r, nullptr) << menu;
        if (!r)
            return nullptr;
        EXPECT_EQ(r->classe, QString::fromLatin1(classe));
        // The window is made without a parent, so this pointer is its only owner until the cast
        // succeeds; if the cast fails, the window is deleted on return.
        std::unique_ptr<QWidget> w(r->fabrica(dados, dialogos, nullptr));
        auto* t = qobject_cast<T*>(w.get());
        EXPECT_NE(t, nullptr) << menu;
        // Ownership passes to the typed pointer. Without the release, both pointers would delete
        // the same window.
        if (t)
            w.release();
        return std::unique_ptr<T>(t);
    }
};

TEST_F(TelasFiscais, SintegraF2GeraEMostraAsLinhas)
{
    auto f = abrirPeloMenu<TfrmSintegra>("MNSintegra", "TfrmSintegra");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Sintegra"));
    f->resize(1000, 700);
    ASSERT_TRUE(exibir(f.get()));
    EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("edtIE"))->text(), QStringLiteral("ISENTO"));
    EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("edtCNPJ"))->text(), QStringLiteral("06.157.250/0001-16"));
    auto* inicial = f->findChild<QLineEdit*>(QStringLiteral("edtInicial"));
    // The test runs on the real date, so each expected date is derived from the first of the
    // current month. addMonths(-1) also carries over the year: from 01/01 it gives 01/12 of the
    // year before.
    const QDate primeiro(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    EXPECT_EQ(inicial->text(), primeiro.addMonths(-1).toString(QStringLiteral("dd/MM/yyyy")));
    // A purchase and an NF-e cancelled after it was issued, in the period: the purchase with its
    // total, the NF-e with the situation "S" and nothing else.
    const QDate dia = primeiro.addMonths(-1).addDays(4);
    compra(1, 1, dia, "1", "321");
    // 100 plus 4.50 of freight makes the 104.50 looked for in the memo.
    itemCompra(1, 1, 1, {.produto = 1, .valor = "100", .frete = "4.50"});
    nfe(2, 1, 78, "1", dia, "S", "3");
    itemNfeFiscal(20, 2, 1, 1, "5102", "1", "15");
    // Where the platform gives no widget the focus, the key goes to the window itself.
    tecla(QApplication::focusWidget() ? QApplication::focusWidget() : f.get(), Qt::Key_F2);
    const QString memo = f->findChild<QPlainTextEdit*>(QStringLiteral("mmSintegra"))->toPlainText();
    // Record type 10, followed by the 14 digits of the CNPJ shown above without its punctuation.
    EXPECT_TRUE(memo.startsWith(QStringLiteral("1006157250000116"))) << memo.toStdString();
    EXPECT_TRUE(conferirLinhasSintegra(memo.split(u'\n')).isEmpty());
    // Number 000321, CFOP 1102, T for a document issued by a third party, then the total in cents
    // on 13 digits: 104.50 becomes 0000000010450.
    EXPECT_TRUE(memo.contains(QStringLiteral("0003211102T0000000010450"))) << memo.toStdString();
    // P is the company's own issue. Five amounts of 13 digits and a rate of 4 make the 69 zeros (5
    // x 13 + 4), and the situation S closes the line: nothing of the cancelled item's value may
    // appear.
    EXPECT_TRUE(memo.contains(QStringLiteral("0000785102P") + QString(69, u'0') + u'S')) << memo.toStdString();
    // Where the file went, on the window and in the message; F8 opens that folder.
    const QString arquivo = f->findChild<QLineEdit*>(QStringLiteral("edArquivo"))->text();
    // The file is named after the month in which the period starts, not after today: a start of
    // 01/03/2024 gives 032024.txt.
    EXPECT_EQ(arquivo, QDir(home.path()).filePath(QStringLiteral("Fiscal/Sped/") + primeiro.addMonths(-1).toString(QStringLiteral("MMyyyy")) + QStringLiteral(".txt")));
    EXPECT_TRUE(QFile::exists(arquivo));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Geração concluída\rArquivo gravado em ") + arquivo);
    QStringList abertas;
    // Replaces the opener, so that F8 records the folder instead of starting a file manager.
    definirAbridorPasta([&](const QString& p) { abertas << p; });
    tecla(f.get(), Qt::Key_F8);
    EXPECT_EQ(abertas, QStringList {QFileInfo(arquivo).path()});
    // The lambda holds a reference to abertas, a local of this test, so it must not stay installed
    // after the test ends.
    definirAbridorPasta(nullptr);
    capturar(f.get(), QStringLiteral("sintegra"));

    // The start typed: a day of the current month makes the period that month up to today, a day
    // of an earlier month that whole month; the file's path follows the start.
    auto* final_ = f->findChild<QLineEdit*>(QStringLiteral("edtFinal"));
    auto* caminho = f->findChild<QLineEdit*>(QStringLiteral("edArquivo"));
    // Types the digits only; the slashes come from the field, as the comparison with dd/MM/yyyy
    // below shows. The cursor goes to 0 so that the first digit lands on the day, and Return
    // completes the entry before the end date and the path are read.
    const auto digitarInicio = [&](const QDate& inicio) {
        inicial->setFocus();
        inicial->clear();
        inicial->setCursorPosition(0);
        digitar(inicial, inicio.toString(QStringLiteral("ddMMyyyy")));
        tecla(inicial, Qt::Key_Return);
    };
    const QDate hoje = QDate::currentDate();
    digitarInicio(primeiro);
    EXPECT_EQ(final_->text(), hoje.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_TRUE(caminho->text().endsWith(QStringLiteral("Fiscal/Sped/") + hoje.toString(QStringLiteral("MMyyyy")) + QStringLiteral(".txt")))
        << caminho->text().toStdString();
    const QDate antes = primeiro.addMonths(-3).addDays(4);
    digitarInicio(antes);
    EXPECT_EQ(inicial->text(), antes.toString(QStringLiteral("dd/MM/yyyy")));
    // The typed day stays as the start and the end moves to the month's last day: 05/02/2024 gives
    // 29/02/2024.
    EXPECT_EQ(final_->text(), QDate(antes.year(), antes.month(), antes.daysInMonth()).toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_TRUE(caminho->text().endsWith(antes.toString(QStringLiteral("MMyyyy")) + QStringLiteral(".txt"))) << caminho->text().toStdString();

    // An inverted period: the message, the focus on the end date.
    final_->setText(primeiro.addMonths(-4).toString(QStringLiteral("dd/MM/yyyy")));
    tecla(final_, Qt::Key_F2);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Data Final não pode ser menor que a inicial"));
    // The message leaves the window open; it is Esc that closes it.
    tecla(final_, Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
}

TEST_F(TelasFiscais, TabelaIcmsPesquisaEDireitos)
{
    direitosFiscais("MNTabelaICMS", "S");
    auto f = abrirPeloMenu<TFrmICMS>("MNTabelaICMS", "TFrmICMS");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Tabela de ICMS"));
    f->resize(1024, 700);
    ASSERT_TRUE(exibir(f.get()));
    auto* grade = f->findChild<QTableWidget*>(QStringLiteral("gridICMS"));
    EXPECT_EQ(grade->rowCount(), 27);
    // Column 0 holds the origin, so the rates begin at column 1. PI is the 17th state in the order
    // of the codes, and MG, used below, the 11th.
    EXPECT_EQ(grade->horizontalHeaderItem(17)->text(), QStringLiteral("PI"));
    EXPECT_EQ(grade->horizontalHeaderItem(0)->text(), QStringLiteral("UF>>"));
    capturar(f.get(), QStringLiteral("tabela_icms"));
    auto* busca = f->findChild<QLineEdit*>(QStringLiteral("edtLocalizar"));
    // Passes when nothing has the focus, as on a platform that does not activate windows; it fails
    // only if another widget took it.
    EXPECT_EQ(QApplication::focusWidget() == busca || !QApplication::focusWidget(), true);
    // The letter is turned into a capital and the list narrows without Return. The rows left are
    // SC, SE and SP, so SP is row 2.
    digitar(busca, QStringLiteral("s"));
    EXPECT_EQ(busca->text(), QStringLiteral("S"));
    ASSERT_EQ(grade->rowCount(), 3);
    EXPECT_EQ(grade->item(2, 0)->text(), QStringLiteral("SP"));
    EXPECT_EQ(grade->item(2, 11)->text(), QStringLiteral("12,00")) << "SP to MG";
    // A rate typed in the grid is written at once.
    grade->item(2, 11)->setText(QStringLiteral("4,5"));
    EXPECT_DOUBLE_EQ(valor("SELECT MG FROM TABELA_ICMS WHERE ORIGEM = 'SP'").toDouble(), 4.5);
    EXPECT_EQ(grade->item(2, 11)->text(), QStringLiteral("4,50"));
    tecla(busca, Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());

    // Without the edit right the grid is read-only.
    direitosFiscais("MNTabelaICMS", "N");
    auto so = abrirPeloMenu<TFrmICMS>("MNTabelaICMS", "TFrmICMS");
    ASSERT_TRUE(so);
    // This window is never shown: its grid is already filled and locked once it has been made.
    auto* g2 = so->findChild<QTableWidget*>(QStringLiteral("gridICMS"));
    EXPECT_EQ(g2->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The lock is on the cell as well as on the grid's edit triggers, so changing one of them
    // alone does not open the rates for editing.
    EXPECT_FALSE(g2->item(0, 1)->flags() & Qt::ItemIsEditable);
}

TEST_F(TelasFiscais, ListaDeServicosNovoGravarEImprimir)
{
    TfrmLCP f(dados, dialogos);
    QStringList modelos;
    QString texto;
    // Takes the place of the report viewer: the model's name is recorded and the report is really
    // prepared, so the texts checked below come out of the finished PDF.
    f.mostrar = [&](const QString& modelo, const relatorio::Dados& d) {
        modelos << modelo;
        texto = textoDoPdf(relatorio::prepararRelatorio(modelo, d));
    };
    f.resize(1000, 650);
    ASSERT_TRUE(exibir(&f));
    auto* busca = f.findChild<QLineEdit*>(QStringLiteral("edtLocalizar"));
    tecla(busca, Qt::Key_F4);
    EXPECT_TRUE(modelos.isEmpty()) << "an empty list prints nothing";
    // F2 leads from the list (page 0) to the register (page 1), and F5 saves and returns.
    tecla(busca, Qt::Key_F2);
    auto* paginas = f.findChild<QStackedWidget*>();
    EXPECT_EQ(paginas->currentIndex(), 1);
    auto* nome = f.findChild<QLineEdit*>(QStringLiteral("edtNome"));
    digitar(nome, QStringLiteral("LIMPEZA DE PISCINAS"));
    capturar(&f, QStringLiteral("lista_servicos_cadastro"));
    tecla(nome, Qt::Key_F5);
    EXPECT_EQ(paginas->currentIndex(), 0);
    auto* grade = f.findChild<QTableWidget*>(QStringLiteral("gridLCP"));
    ASSERT_EQ(grade->rowCount(), 1);
    // No code was typed: 9001 is the first number of the generator on a new database.
    EXPECT_EQ(grade->item(0, 0)->text(), QStringLiteral("9001"));
    EXPECT_EQ(f.findChild<QGroupBox*>()->title(), QStringLiteral("F6 | Localizar <<Código>>"));
    // Letters are not typed while the code column is chosen.
    digitar(busca, QStringLiteral("A9"));
    EXPECT_EQ(busca->text(), QStringLiteral("9"));
    // Empties the search again, so the list holds its row for F4 below, which prints nothing from
    // an empty list.
    tecla(busca, Qt::Key_Backspace);
    EXPECT_EQ(grade->rowCount(), 1);
    capturar(&f, QStringLiteral("lista_servicos"));
    tecla(busca, Qt::Key_F4);
    ASSERT_EQ(modelos, QStringList {QStringLiteral("RelLCP.fr3")});
    EXPECT_TRUE(texto.contains(QStringLiteral("LISTA DE SERVIÇOS"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("LIMPEZA DE PISCINAS")));
    // On the register page Esc asks before cancelling.
    tecla(busca, Qt::Key_F3);
    EXPECT_EQ(paginas->currentIndex(), 1);
    // The prepared yes to the question that Esc asks on this page. The next Esc, on the list,
    // closes the window.
    dialogos.confirmacoes = {true};
    tecla(nome, Qt::Key_Escape);
    EXPECT_EQ(paginas->currentIndex(), 0);
    tecla(busca, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(TelasFiscais, RelatoriosF4EEsc)
{
    // One row for each screen. The texts are compared letter for letter with the window title and
    // with the model requested by the first F4.
    const struct {
        const char *menu, *classe, *legenda, *modelo, *imagem;
    } telas[] = {
        {"MnRelEstoqueFiscal", "TfrmParEstoqueFI", "Parâmetros - Estoque Fiscal", "RelEstoqueFiscalR.fr3", "rel_estoque_fiscal"},
        {"InventrioporCSOSNCST1", "TfrmParCSOSNCST", "Parâmetros - Inventário CSOSN/CST", "RelCsosn_Cst.fr3", "rel_csosn_cst"},
        {"MNRelVendasCFOPCSOSN1", "TfrmParCSOSN_CFOP", "Parâmentros CFOP", "RelCFOP_CST_CSOSN.fr3", "rel_cfop"},
        {"RelaVdProdMono", "TfrmParProdutoMono", "Parâmentros Produto Monofásico", "RelProdutoMonoR.fr3", "rel_monofasico"},
    };
    for (const auto& t : telas) {
        // The four screens share the checks below; the trace names the menu item in a failure. A
        // failed ASSERT still ends the whole test, leaving the remaining screens untried.
        SCOPED_TRACE(t.menu);
        // One type serves the four screens, so it is the registered class name that tells them
        // apart.
        auto f = abrirPeloMenu<TfrmParRelatorioFiscal>(t.menu, t.classe);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8(t.legenda));
        QStringList modelos;
        // Only the model's name in the request is kept; no report is prepared here.
        f->mostrar = [&](const RelatorioFiscalLogica::Pedido& p) { modelos << p.modelo; };
        ASSERT_TRUE(exibir(f.get()));
        capturar(f.get(), QString::fromLatin1(t.imagem));
        QWidget* foco = QApplication::focusWidget() ? QApplication::focusWidget() : f.get();
        tecla(foco, Qt::Key_F4);
        EXPECT_EQ(modelos, QStringList {QString::fromLatin1(t.modelo)});
        // A screen without this box skips the block. Where it exists, its second entry must switch
        // the request to a model ending in D.fr3, while the first F4 asked for the one in the
        // table above.
        if (auto* tipo = f->findChild<QComboBox*>(QStringLiteral("cbTipo"))) {
            tipo->setCurrentIndex(1);
            tecla(foco, Qt::Key_F4);
            EXPECT_TRUE(modelos.last().endsWith(QStringLiteral("D.fr3"))) << modelos.last().toStdString();
        }
        tecla(foco, Qt::Key_Escape);
        EXPECT_FALSE(f->isVisible());
    }
}

} // namespace
} // namespace quorel::teste
