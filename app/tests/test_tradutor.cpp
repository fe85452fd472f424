// Screen translation: recording a screen's texts once, applying the active language's
// translations on activation, and nothing at all while the company flag is off.
#include "app/tests/ambiente.h"
#include "app/shell/tradutor.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>

using namespace quorel;

namespace {

// A small screen with one control of each translated kind.
struct Tela : QDialog {
    // These pointers do not own anything: the controls have the dialog as parent and Qt deletes
    // them with it.
    QLabel* rotulo;
    QLineEdit* edit;
    QLineEdit* senha;
    QPushButton* botao;
    QLabel* vazio;
    QTabWidget* abas;
    QTableWidget* grade1;
    QTableWidget* grade2;
    Tela()
    {
        // Object names are the keys of the translation table: this one ends up in TELA and the
        // controls' names in OBJETO. Renaming one here means changing the expected values in the
        // tests.
        setObjectName(QStringLiteral("frmTeste"));
        rotulo = new QLabel(QStringLiteral("Nome"), this);
        rotulo->setObjectName(QStringLiteral("lblNome"));
        edit = new QLineEdit(QStringLiteral("Padrão"), this);
        edit->setObjectName(QStringLiteral("edtPadrao"));
        // Has a text on purpose, so that recording or translating a password field by mistake
        // would be noticed.
        senha = new QLineEdit(QStringLiteral("SEGREDO"), this);
        senha->setObjectName(QStringLiteral("edtSenha"));
        senha->setEchoMode(QLineEdit::Password);
        botao = new QPushButton(QStringLiteral("Gravar"), this);
        botao->setObjectName(QStringLiteral("btnGravar"));
        vazio = new QLabel(QString(), this);
        vazio->setObjectName(QStringLiteral("lblVazio"));
        abas = new QTabWidget(this);
        // The caption belongs to the tab but the name to the page, so the text "Dados" is recorded
        // under "tabDados".
        auto* pg = new QWidget;
        pg->setObjectName(QStringLiteral("tabDados"));
        abas->addTab(pg, QStringLiteral("Dados"));
        // Two grids with the same column and header, so a key without the grid's name would mix
        // them up.
        grade1 = grade("grid1");
        grade2 = grade("grid2");
    }
    QTableWidget* grade(const char* nome)
    {
        auto* g = new QTableWidget(0, 1, this);
        g->setObjectName(QString::fromLatin1(nome));
        g->setHorizontalHeaderLabels({QStringLiteral("Descrição")});
        // The field name in the user role forms the second half of the key, as in
        // "grid1.DESCRICAO". The labels are set first because they create the header item that
        // holds this value.
        g->model()->setHeaderData(0, Qt::Horizontal, QStringLiteral("DESCRICAO"), Qt::UserRole);
        return g;
    }
    QString titulo(QTableWidget* g) const { return g->model()->headerData(0, Qt::Horizontal).toString(); }
};

// Sets up company 1 with the language flag on and two languages. Everything the translation reads
// from dados, the company number and the current row of qryEmpresa, is in place before a test
// starts.
class Tradutor : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        sql("INSERT INTO EMPRESA (CODIGO, FANTASIA, MULTI_IDIOMA) VALUES (1, 'LOJA', 'S')");
        sql("INSERT INTO IDIOMAS (CODIGO, DESCRICAO) VALUES (1, 'INGLES')");
        // Code order and description order differ on purpose: ESPANHOL has code 2 but sorts before
        // INGLES, so picking the language by code would give 1.
        sql("INSERT INTO IDIOMAS (CODIGO, DESCRICAO) VALUES (2, 'ESPANHOL')");
        dados.idEmpresa = 1;
        auto& e = dados.qry(QStringLiteral("qryEmpresa"));
        e.reabrir();
        // The flag is read from the current row, so the dataset must stand on the company after
        // being reopened.
        e.localizar(QStringLiteral("CODIGO"), 1);
    }

    // Returns design texts by object name. Language and screen are checked here for every row
    // read, which spares the callers from doing so.
    QMap<QString, QString> gravados()
    {
        QMap<QString, QString> r;
        QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT OBJETO, TEXTO_PT_BR, CODIGO_IDIOMA, TELA FROM TRADUTOR"));
        while (q.next()) {
            EXPECT_EQ(q.value(2).toInt(), 2); // the first language by description
            EXPECT_EQ(q.value(3).toString(), QStringLiteral("frmTeste"));
            r.insert(q.value(0).toString(), q.value(1).toString());
        }
        return r;
    }
};

TEST_F(Tradutor, RegistraCadaTextoUmaVez)
{
    Tela t;
    dados.SetComponentes(&t);
    // The column shared by the two grids appears twice, once under each grid's name.
    const QMap<QString, QString> esperado = {
        {QStringLiteral("lblNome"), QStringLiteral("Nome")},
        {QStringLiteral("edtPadrao"), QStringLiteral("Padrão")},
        {QStringLiteral("btnGravar"), QStringLiteral("Gravar")},
        {QStringLiteral("tabDados"), QStringLiteral("Dados")},
        {QStringLiteral("grid1.DESCRICAO"), QStringLiteral("Descrição")},
        {QStringLiteral("grid2.DESCRICAO"), QStringLiteral("Descrição")},
    };
    // Empty captions and password fields are never recorded.
    EXPECT_EQ(gravados(), esperado);
    EXPECT_EQ(dados.vForm, QStringLiteral("frmTeste"));

    // Again, with a changed design text: nothing is recorded twice nor updated.
    t.rotulo->setText(QStringLiteral("Nome completo"));
    dados.SetComponentes(&t);
    // lblNome still maps to "Nome", not "Nome completo": the first text recorded stays.
    EXPECT_EQ(gravados(), esperado);
}

TEST_F(Tradutor, AplicaAsTraducoesDoIdiomaAtivo)
{
    Tela t;
    dados.SetComponentes(&t);
    // This is an UPDATE, so it has an effect only on objects that SetComponentes has already
    // recorded; idioma defaults to 2, ESPANHOL.
    const auto traduz = [this](const char* objeto, const char* texto, int idioma = 2) {
        sql("UPDATE TRADUTOR SET TEXTO_TRADUZIDO = ? WHERE OBJETO = ? AND CODIGO_IDIOMA = ?",
            {QString::fromUtf8(texto), QString::fromLatin1(objeto), idioma});
    };
    traduz("lblNome", "Nombre");
    traduz("edtPadrao", "Predeterminado");
    traduz("btnGravar", "   "); // blank: the design text stays
    traduz("tabDados", "Datos");
    // Only grid2 gets a translation; grid1 must keep its header although the column has the same
    // name.
    traduz("grid2.DESCRICAO", "Descripción");
    // Filled beforehand so that the clearing done by GetComponentes can be seen.
    dados.aMenu = QStringLiteral("MnAlgo");
    dados.GetComponentes(&t);
    EXPECT_TRUE(dados.aMenu.isEmpty());
    EXPECT_EQ(t.rotulo->text(), QStringLiteral("Nombre"));
    EXPECT_EQ(t.edit->text(), QStringLiteral("Predeterminado"));
    EXPECT_EQ(t.botao->text(), QStringLiteral("Gravar"));
    EXPECT_EQ(t.abas->tabText(0), QStringLiteral("Datos"));
    EXPECT_EQ(t.titulo(t.grade1), QStringLiteral("Descrição"));
    EXPECT_EQ(t.titulo(t.grade2), QStringLiteral("Descripción"));
    EXPECT_EQ(t.senha->text(), QStringLiteral("SEGREDO"));
    // An edit gets its translation again on every activation.
    t.edit->setText(QStringLiteral("digitado"));
    dados.GetComponentes(&t);
    EXPECT_EQ(t.edit->text(), QStringLiteral("Predeterminado"));
}

TEST_F(Tradutor, SemAMarcaDaEmpresaNadaAcontece)
{
    sql("UPDATE EMPRESA SET MULTI_IDIOMA = 'N'");
    // The dataset still holds the 'S' read in SetUp, so it is reread and placed on the company
    // again.
    dados.qry(QStringLiteral("qryEmpresa")).reabrir();
    dados.qry(QStringLiteral("qryEmpresa")).localizar(QStringLiteral("CODIGO"), 1);
    // A translation is ready for use, so an unchanged label can only be due to the flag.
    sql("INSERT INTO TRADUTOR (CODIGO, CODIGO_IDIOMA, TELA, OBJETO, TEXTO_PT_BR, TEXTO_TRADUZIDO) "
        "VALUES (1, 2, 'frmTeste', 'lblNome', 'Nome', 'Nombre')");
    Tela t;
    dados.aMenu = QStringLiteral("MnAlgo");
    dados.GetComponentes(&t);
    // The menu name is cleared even when translation is off.
    EXPECT_TRUE(dados.aMenu.isEmpty());
    EXPECT_EQ(t.rotulo->text(), QStringLiteral("Nome"));
    dados.SetComponentes(&t);
    // The single row is the one inserted above; SetComponentes added none.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TRADUTOR").toInt(), 1);
}

TEST_F(Tradutor, JanelaDoTradutorGravaATraducaoDigitada)
{
    Tela t;
    // The window lists recorded texts, so the screen has to be recorded before the window is
    // created.
    dados.SetComponentes(&t);
    TfrmTradutor f(dados);
    EXPECT_EQ(f.cbIdioma()->currentText(), QStringLiteral("ESPANHOL"));
    // The same six entries that RegistraCadaTextoUmaVez expects; another translated control in
    // Tela changes this number too.
    ASSERT_EQ(f.grade()->rowCount(), 6);
    // The row is found by its design text, so the test does not depend on the order of the grid;
    // -1 means not found.
    int linha = -1;
    for (int i = 0; i < f.grade()->rowCount(); ++i)
        if (f.grade()->item(i, 0)->text() == QStringLiteral("Gravar"))
            linha = i;
    ASSERT_GE(linha, 0);
    // No save step follows: changing the cell must write the translation by itself.
    f.grade()->item(linha, 1)->setText(QStringLiteral("Guardar"));
    EXPECT_EQ(valor("SELECT TEXTO_TRADUZIDO FROM TRADUTOR WHERE OBJETO = 'btnGravar'").toString(), QStringLiteral("Guardar"));
    dados.GetComponentes(&t);
    EXPECT_EQ(t.botao->text(), QStringLiteral("Guardar"));
}

} // namespace

// Qt's own texts and the formats on screen are Brazilian whatever the machine's locale (the tests
// run under C.UTF-8).
TEST(TraducoesQt, TextosDoQtEFormatosBrasileiros)
{
    // Must come first: the widgets below take their texts from the catalogues when they are
    // created.
    ASSERT_TRUE(carregarTraducoesQt()) << "Qt's pt_BR catalogues (qt6-translations-l10n) are missing";
    QDialogButtonBox botoes(QDialogButtonBox::Close | QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
    const auto texto = [&](QDialogButtonBox::StandardButton b) { return botoes.button(b)->text().remove(u'&'); };
    EXPECT_EQ(texto(QDialogButtonBox::Close), QStringLiteral("Fechar"));
    EXPECT_EQ(texto(QDialogButtonBox::Cancel), QStringLiteral("Cancelar"));
    EXPECT_EQ(texto(QDialogButtonBox::Yes), QStringLiteral("Sim"));
    // The context menu of a text field.
    QLineEdit campo;
    // The caller owns the menu returned by createStandardContextMenu, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(campo.createStandardContextMenu());
    QStringList itens;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            itens << a->text().remove(u'&').section(u'\t', 0, 0); // without the shortcut
    EXPECT_TRUE(itens.contains(QStringLiteral("Colar"))) << itens.join(u'|').toStdString();
    EXPECT_FALSE(itens.join(u'|').contains(QStringLiteral("Paste")));

    // The file dialog's type column.
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(QDir::tempPath())), QStringLiteral("Pasta"));

    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 12), QLocale::ShortFormat), QStringLiteral("12/12/2026"));
    // Grouping dot and decimal comma come from the default QLocale, so that has to be Brazilian as
    // well as the catalogues.
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));
}
