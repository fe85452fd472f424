// The company register's windows and the accountants' and developer's windows opened for real over
// a real database and driven by their keys. With QUOREL_CAPTURA set (a folder) and a real
// display, each is saved there as a picture.
#include "admin/registro_telas.h"
#include "admin/telas_empresa.h"
#include "admin/tests/apoio_configuracao.h"
#include "app/shell/menu.h"
#include "app/shell/menu_comandos.h"
#include "db/dataset.h"
#include "testsupport/captura.h"
#include "testsupport/espera.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::admin;
using namespace quorel::teste;

namespace {

// Adds to the company fixture a logged-in user 1 with rights to view, insert and edit on the
// company and accountant screens, but not to delete. Rights hang on the screen code, so each TELAS
// row is written before its permission row.
struct JanelasEmpresa : ComEmpresa {
    JanelasEmpresa()
    {
        dados.idUsuario = 1;
        for (const auto& [codigo, tela] : {std::pair {901, "MnEmpresa"}, {902, "MnContador"}}) {
            // UPDATE OR INSERT with MATCHING works whether or not the row is already in the
            // database, and leaves one row per code.
            banco.conexao().executar(QStringLiteral("UPDATE OR INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL) VALUES (?, ?, ?, 1) MATCHING (CODIGO)"),
                                     {codigo, QString::fromLatin1(tela), QString::fromLatin1(tela)});
            banco.conexao().executar(QStringLiteral("UPDATE OR INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) "
                                                    "VALUES (?, 1, 'S', 'S', 'S', 'N') MATCHING (FKTELA, FKUSUARIO)"),
                                     {codigo});
        }
    }
};

// Company and postal code lookups that answer at once with empty results, so the tests need no
// network and no looked-up address mixes with the typed one.
pessoas::ServicosPessoa servicosSemRede()
{
    pessoas::ServicosPessoa s;
    s.buscaCNPJ = [](const QString&) { return TPessoaCNPJ(); };
    s.buscaCEP = [](const QString&) { return QList<TEnderecoCEP>(); };
    return s;
}

// Asked again before each key, because Enter, F5 and page changes move the focus. It is null when
// no widget of the application has the focus.
QWidget* focoAtual()
{
    return QApplication::focusWidget();
}

} // namespace

// The editor is driven from inside the list: F2 below calls mostrarEditor, which types, saves and
// returns, and then the list is checked for the new company.
TEST(TelasEmpresa, ListaAbreEditorNovoPeloTecladoEGrava)
{
    JanelasEmpresa t;
    TfrmConsEmpresa lista(t.dados, t.dialogos);
    lista.servicos = servicosSemRede();
    lista.resize(1000, 600);
    bool editorVisto = false;
    // Must be set before F2 is sent. A failed ASSERT in here leaves just this function, so
    // editorVisto tells the test that the editor was really shown.
    lista.mostrarEditor = [&](TfrmEmpresa& editor) {
        ASSERT_TRUE(exibir(&editor));
        editorVisto = true;
        EXPECT_EQ(editor.paginas()->currentIndex(), 0);
        // F5 on an empty company: the first check, the focus on its field.
        tecla(focoAtual(), Qt::Key_F5);
        EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("Digite a Razão!"));
        EXPECT_EQ(focoAtual(), editor.campo(QStringLiteral("RAZAO")));
        digitar(focoAtual(), QStringLiteral("padaria do teclado ltda"));
        tecla(focoAtual(), Qt::Key_Return); // Enter moves on, to the trade name
        EXPECT_EQ(focoAtual(), editor.campo(QStringLiteral("FANTASIA")));
        tecla(focoAtual(), Qt::Key_Return); // left blank: the company name is copied
        EXPECT_EQ(editor.logica().empresa().texto(QStringLiteral("FANTASIA")), QStringLiteral("PADARIA DO TECLADO LTDA"));
        for (const auto& [campo, texto] : {std::pair {"ENDERECO", "RUA DAS TECLAS"}, {"NUMERO", "12"}, {"BAIRRO", "CENTRO"}, {"CIDADE", "SAO PAULO"}, {"CNPJ", "11111111111111"}, {"FONE", "1133334444"}}) {
            // The city is written straight to the record while the other fields are typed.
            if (QString::fromLatin1(campo) == QLatin1String("CIDADE"))
                editor.logica().empresa().definir(QStringLiteral("CIDADE"), QString::fromLatin1(texto));
            else
                digitar(editor.campo(QString::fromLatin1(campo)), QString::fromLatin1(texto));
        }
        // Brings the city set in the record into the editor's fields before the picture and the
        // save.
        editor.carregar();
        capturar(&editor, QStringLiteral("empresa-editor-basico"));
        editor.campo(QStringLiteral("FONE"))->setFocus();
        // With the required fields filled, the key that was refused above now saves. If it is
        // refused again, the collected messages say why.
        tecla(focoAtual(), Qt::Key_F5);
        EXPECT_TRUE(editor.result() == QDialog::Accepted) << t.dialogos.mensagens().join(u'|').toStdString();
    };
    ASSERT_TRUE(exibir(&lista));
    EXPECT_EQ(focoAtual(), lista.pesquisa());
    EXPECT_TRUE(lista.btnNovo()->isVisible());
    // The one company comes from the fixture; after the editor saves, the list must show two
    // without being reopened by the test.
    EXPECT_EQ(lista.grade()->model()->rowCount(), 1);
    // ">>" marks the column being searched, at first the code.
    EXPECT_EQ(lista.grade()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral(">>Código"));
    capturar(&lista, QStringLiteral("empresa-lista"));
    tecla(lista.pesquisa(), Qt::Key_F2);
    EXPECT_TRUE(editorVisto);
    EXPECT_EQ(lista.grade()->model()->rowCount(), 2);
    EXPECT_EQ(t.lido(QStringLiteral("SELECT COUNT(*) FROM EMPRESA WHERE RAZAO = 'PADARIA DO TECLADO LTDA'")).toInt(), 1);
    // A letter typed while the code column is the search column is dropped.
    digitar(lista.pesquisa(), QStringLiteral("a2"));
    EXPECT_EQ(lista.pesquisa()->text(), QStringLiteral("2"));
    // Of the two companies, the search for "2" leaves one.
    EXPECT_EQ(lista.grade()->model()->rowCount(), 1);
}

TEST(TelasEmpresa, EditorImpostosPorTipoCodigoCurtoRecusado)
{
    JanelasEmpresa t;
    TfrmEmpresa editor(t.dados, t.dialogos, nullptr, servicosSemRede());
    // The company is loaded before the window is shown, so the fields have a record to display.
    editor.logica().alterar(1);
    ASSERT_TRUE(exibir(&editor));
    editor.paginas()->setCurrentIndex(1);
    EXPECT_EQ(editor.subpaginas()->currentIndex(), 0);
    capturar(&editor, QStringLiteral("empresa-editor-normal"));
    editor.subpaginas()->setCurrentIndex(1);
    ASSERT_EQ(editor.situacoes()->count(), 4);
    // Changing to this subpage moves the focus to the list of tax situations by itself.
    EXPECT_EQ(focoAtual(), editor.situacoes());
    EXPECT_EQ(editor.situacoes()->item(0)->text(), QStringLiteral("TRIBUTADO"));
    // The cast is not checked at run time, so the field named here has to be a line edit.
    auto* cst = static_cast<QLineEdit*>(editor.campoSituacao(QStringLiteral("CST_DENTRO")));
    cst->setFocus();
    cst->selectAll();
    digitar(cst, QStringLiteral("4x1"));
    EXPECT_EQ(cst->text(), QStringLiteral("41")); // only digits
    capturar(&editor, QStringLiteral("empresa-editor-por-tipo"));
    // "41" has two digits and is refused on Enter: the list of valid codes is shown, the field is
    // emptied and the focus stays for another try. "041" below is accepted.
    tecla(cst, Qt::Key_Return);
    ASSERT_FALSE(t.dialogos.mensagens().isEmpty());
    EXPECT_TRUE(t.dialogos.mensagens().last().startsWith(QStringLiteral("CST Inválido.\nSegue a lista de CSTs válidos")));
    EXPECT_TRUE(cst->text().isEmpty());
    EXPECT_EQ(focoAtual(), cst);
    digitar(cst, QStringLiteral("041"));
    tecla(cst, Qt::Key_Return);
    // Entry 0 is the TRIBUTADO row of the list. The accepted code is read from the editor's logic,
    // without the company having been saved.
    EXPECT_EQ(editor.logica().situacoes()[0].value(QStringLiteral("CST_DENTRO")).toString(), QStringLiteral("041"));
    // Esc asks, and "Não" keeps the editor open.
    t.dialogos.confirmacoes = {false};
    tecla(focoAtual(), Qt::Key_Escape);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(t.dialogos.registros.last().texto, QStringLiteral("Deseja Sair da Tela?"));
    t.dialogos.confirmacoes = {true};
    tecla(focoAtual(), Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
}

// Page 0 is the list and page 1 the form. The test goes from an empty list through a refused save
// to a stored accountant, then prints and leaves.
TEST(TelasEmpresa, ContadoresPeloTeclado)
{
    JanelasEmpresa t;
    TfrmContador janela(t.dados, t.dialogos);
    ASSERT_TRUE(exibir(&janela));
    EXPECT_EQ(focoAtual(), janela.pesquisa());
    // With no accountant stored, F4 gives a message instead of a report.
    tecla(janela.pesquisa(), Qt::Key_F4);
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("Informações não encontradas!"));
    tecla(janela.pesquisa(), Qt::Key_F2);
    ASSERT_EQ(janela.paginas()->currentIndex(), 1);
    EXPECT_EQ(focoAtual(), janela.campo(QStringLiteral("NOME")));
    // The blank name stops the save and the form stays open, with the focus still where the name
    // is typed next.
    tecla(focoAtual(), Qt::Key_F5);
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("Digite o Nome!"));
    EXPECT_EQ(janela.paginas()->currentIndex(), 1);
    digitar(focoAtual(), QStringLiteral("escritorio modelo"));
    tecla(focoAtual(), Qt::Key_Return);
    digitar(focoAtual(), QStringLiteral("04252011000110"));
    capturar(&janela, QStringLiteral("contador-cadastro"));
    tecla(focoAtual(), Qt::Key_F5);
    EXPECT_EQ(janela.paginas()->currentIndex(), 0);
    EXPECT_EQ(janela.grade()->model()->rowCount(), 1);
    // The name was typed in small letters and is stored in capitals. Joining the columns checks
    // both in one read, and a NULL in either would make the whole value NULL.
    EXPECT_EQ(t.lido(QStringLiteral("SELECT NOME || '|' || CNPJ FROM CONTADOR")).toString(), QStringLiteral("ESCRITORIO MODELO|04252011000110"));
    capturar(&janela, QStringLiteral("contador-lista"));
    RelatorioMenu aberto;
    // Records which report was asked for instead of opening it. The recorder holds a reference to
    // a local variable, so it is taken out again right after the key.
    definirAbridorRelatorio([&aberto](TDados&, Dialogos&, const RelatorioMenu& r, QWidget*) { aberto = r; });
    tecla(janela.pesquisa(), Qt::Key_F4);
    definirAbridorRelatorio({});
    EXPECT_EQ(aberto.arquivo, QStringLiteral("RelContador.fr3"));
    EXPECT_TRUE(janela.btnImprimir()->isEnabled());
    tecla(janela.pesquisa(), Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
}

TEST(TelasEmpresa, SoftHouseEscCancelarMantemValores)
{
    JanelasEmpresa t;
    // This update bypasses the dataset, so qryParametro is reopened to see "ANTIGO" before the
    // window is built on it.
    t.banco.conexao().executar(QStringLiteral("UPDATE CONFIG SET TITULO_SISTEMA = 'ANTIGO'"));
    t.dados.qry(QStringLiteral("qryParametro")).reabrir();
    TfrmRespTecnico janela(t.dados, t.dialogos);
    ASSERT_TRUE(exibir(&janela));
    EXPECT_EQ(focoAtual(), janela.campo(QStringLiteral("LINK_TREINAMENTO")));
    tecla(focoAtual(), Qt::Key_Return);
    EXPECT_EQ(focoAtual(), janela.campo(QStringLiteral("TITULO_SISTEMA")));
    // With the old text selected, typing replaces it instead of adding to it.
    static_cast<QLineEdit*>(focoAtual())->selectAll();
    digitar(focoAtual(), QStringLiteral("NOVO"));
    auto* cnpj = static_cast<QLineEdit*>(janela.campo(QStringLiteral("CNPJ")));
    cnpj->setFocus();
    cnpj->clear();
    // The letter is dropped, leaving five digits, which is neither the 11 of a CPF nor the 14 of a
    // CNPJ. F5 is therefore refused and the window stays open with the new title unsaved.
    digitar(cnpj, QStringLiteral("04a252"));
    EXPECT_EQ(cnpj->text(), QStringLiteral("04252"));
    capturar(&janela, QStringLiteral("softhouse"));
    tecla(focoAtual(), Qt::Key_F5);
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("Tamanho do CPF/CNPJ Inválido!"));
    EXPECT_EQ(focoAtual(), cnpj);
    t.dialogos.confirmacoes = {true};
    tecla(focoAtual(), Qt::Key_Escape);
    EXPECT_EQ(t.dialogos.registros.last().texto, QStringLiteral("Tem Certeza de que deseja sair?"));
    EXPECT_FALSE(janela.isVisible());
    // Both places are checked: cancelling must drop "NOVO" from the dataset shared with the rest
    // of the program as well as keep it out of the table.
    EXPECT_EQ(t.dados.qry(QStringLiteral("qryParametro")).texto(QStringLiteral("TITULO_SISTEMA")), QStringLiteral("ANTIGO"));
    EXPECT_EQ(t.lido(QStringLiteral("SELECT TITULO_SISTEMA FROM CONFIG")).toString(), QStringLiteral("ANTIGO"));
}

// Looks the menu items up by name after registration, without building their windows.
TEST(TelasEmpresa, RegistradasNoMenu)
{
    registrarTelas();
    for (const char* item : {"MnEmpresa", "MnContador", "SoftHouse1"})
        EXPECT_NE(telaRegistrada(QString::fromLatin1(item)), nullptr) << item;
}
