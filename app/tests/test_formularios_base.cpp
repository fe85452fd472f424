// The base list and register windows offscreen, driven by the keyboard as a user drives them:
// F2 opens the register, Enter moves between fields, F10 saves, Delete asks for the record's
// removal in a read-only form, Esc leaves with "Confirmação".
#include "app/shell/login.h"
#include "app/shell/principal.h"
#include "app/shell/tabhost.h"
#include "app/tests/ambiente.h"
#include "app/tests/grupo_demo.h"
#include "testsupport/espera.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;

namespace {

// Runs `acao` on the register form as soon as it is shown modally.
void quandoCadastroAbrir(std::function<void(TfrmDefaultCadastro*)> acao)
{
    quandoAparecer([] { return qobject_cast<TfrmDefaultCadastro*>(QApplication::activeModalWidget()); }, acao);
}

class Janelas : public AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, PESQUISA_POR_PARTE) VALUES (1, 'LOJA', 'LOJA', 'S')");
        sql("INSERT INTO GRUPO (CODIGO, DESCRICAO, ATIVO, EMPRESA) VALUES (1, 'BEBIDAS', 'S', 1)");
        sql("INSERT INTO GRUPO (CODIGO, DESCRICAO, ATIVO, EMPRESA) VALUES (2, 'LIMPEZA', 'S', 1)");
        sql("INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL, PAI) VALUES (1, 'MNGrupo', 'Grupo', 1, 2)");
        sql("INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (1, 1, 'S', 'S', 'S', 'S')");
        dados.idEmpresa = 1;
        dados.idUsuario = 1;
        dados.aMenu = QStringLiteral("MNGrupo");
    }
};

} // namespace

TEST_F(Janelas, ListaECadastroPeloTeclado)
{
    TTDI host;
    host.resize(1000, 600);
    auto* lista = static_cast<TfrmGrupos*>(host.MostrarFormulario(
        QStringLiteral("TfrmGrupos"), [this](QWidget* p) { return new TfrmGrupos(dados, dialogos, p); }));
    ASSERT_TRUE(exibir(&host));
    EXPECT_EQ(host.tabText(0), QStringLiteral("Grupos      "));
    EXPECT_EQ(lista->DBGrid()->model()->rowCount(), 2);
    EXPECT_EQ(lista->BoxPesquisa()->title(), QStringLiteral("F6 | Localizar <<Código>>"));
    EXPECT_EQ(lista->DBGrid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral(">>Código"));
    EXPECT_FALSE(lista->btnNovo()->isHidden());

    // F2: a new group typed in the register; Enter moves to the next field; F10 saves.
    QString legenda;
    bool codigoHabilitado = true;
    quandoCadastroAbrir([&](TfrmDefaultCadastro* f) {
        legenda = f->windowTitle();
        auto* descricao = f->findChild<QLineEdit*>(QStringLiteral("edtDESCRICAO"));
        auto* ativo = f->findChild<QLineEdit*>(QStringLiteral("edtATIVO"));
        codigoHabilitado = !f->findChild<QLineEdit*>(QStringLiteral("edtCODIGO"))->isReadOnly();
        descricao->setFocus();
        digitar(descricao, QStringLiteral("hortifruti"));
        tecla(descricao, Qt::Key_Return);
        EXPECT_EQ(f->focusWidget(), ativo);
        tecla(f, Qt::Key_F10);
    });
    tecla(lista, Qt::Key_F2);
    EXPECT_EQ(legenda, QStringLiteral("Cadastro de Grupos - Inclusão"));
    EXPECT_FALSE(codigoHabilitado);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM GRUPO WHERE DESCRICAO = 'HORTIFRUTI' AND EMPRESA = 1").toInt(), 1);
    EXPECT_EQ(lista->DBGrid()->model()->rowCount(), 3);
    EXPECT_EQ(lista->DBGrid()->currentIndex().row(), 2) << "the list stands on the new group";

    // The description column by a title click, then typing searches by any part of the name.
    emit lista->DBGrid()->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(lista->BoxPesquisa()->title(), QStringLiteral("F6 | Localizar <<Descrição>>"));
    digitar(lista->edtTextoPesquisa(), QStringLiteral("mp"));
    EXPECT_EQ(lista->edtTextoPesquisa()->text(), QStringLiteral("MP"));
    ASSERT_EQ(lista->DBGrid()->model()->rowCount(), 1);
    EXPECT_EQ(lista->DBGrid()->model()->index(0, 1).data().toString(), QStringLiteral("LIMPEZA"));

    // Delete: the register shows the record read-only; Esc answered No keeps it open, F5 deletes.
    bool habilitada = true;
    quandoCadastroAbrir([&](TfrmDefaultCadastro* f) {
        legenda = f->windowTitle();
        habilitada = f->tabDefault()->isEnabled();
        dialogos.confirmacoes = {false};
        tecla(f, Qt::Key_Escape);
        EXPECT_TRUE(f->isVisible());
        tecla(f, Qt::Key_F5);
    });
    tecla(lista->DBGrid(), Qt::Key_Delete);
    EXPECT_EQ(legenda, QStringLiteral("Cadastro de Grupos - Exclusão"));
    EXPECT_FALSE(habilitada);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM GRUPO WHERE CODIGO = 2").toInt(), 0);
    EXPECT_EQ(lista->DBGrid()->model()->rowCount(), 0);
    EXPECT_TRUE(lista->btnAlterar()->isHidden()) << "nothing left to edit";

    // A number column takes digits only.
    emit lista->DBGrid()->horizontalHeader()->sectionClicked(0);
    digitar(lista->edtTextoPesquisa(), QStringLiteral("A1"));
    EXPECT_EQ(lista->edtTextoPesquisa()->text(), QStringLiteral("1"));
    EXPECT_EQ(lista->DBGrid()->model()->rowCount(), 1);

    // Esc on the list asks, then closes its tab.
    dialogos.confirmacoes = {false, true};
    tecla(lista, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.count(), 1);
    tecla(lista, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.count(), 0);
}

TEST_F(Janelas, SemDireitoDeIncluirF2NaoAbreNada)
{
    sql("UPDATE PEMISSOES SET INCLUIR = 'N', EXCLUIR = 'N'");
    TfrmGrupos lista(dados, dialogos, nullptr);
    ASSERT_TRUE(exibir(&lista));
    EXPECT_TRUE(lista.btnNovo()->isHidden());
    EXPECT_TRUE(lista.btnDeletar()->isHidden());
    EXPECT_FALSE(lista.btnAlterar()->isHidden());
    // A register form that opens anyway is noted and closed, for as long as the keys are pressed.
    bool abriu = false;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&abriu] {
        if (auto* f = qobject_cast<TfrmDefaultCadastro*>(QApplication::activeModalWidget())) {
            abriu = true;
            f->btnCancelarClick();
        }
    });
    vigia.start(10);
    tecla(&lista, Qt::Key_F2);
    tecla(lista.DBGrid(), Qt::Key_Delete);
    QCoreApplication::processEvents();
    vigia.stop();
    EXPECT_FALSE(abriu);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM GRUPO").toInt(), 2);
}

// The main window with two list tabs and a register form over it, as the user sees them. With
// QUOREL_CAPTURA naming a folder, the windows are also saved there as pictures and stay open
// for a few seconds (to be captured from the display).
TEST_F(Janelas, JanelaPrincipalComDuasAbasEOCadastro)
{
    sql("INSERT INTO USUARIOS (CODIGO, LOGIN, SENHA, ECAIXA, ATIVO, SUPERVISOR) VALUES (1, 'ANA', ?, 'C', 'S', 'N')",
        {TDados::Crypt(QStringLiteral("C"), QStringLiteral("123"))});
    sql("UPDATE EMPRESA SET FANTASIA = 'Loja Azul', USA_PDV = 'S', MULTI_IDIOMA = 'N'");
    for (int i = 3; i <= 30; ++i)
        sql("INSERT INTO GRUPO (CODIGO, DESCRICAO, ATIVO, EMPRESA) VALUES (?, ?, 'S', 1)",
            {i, QStringLiteral("GRUPO DE PRODUTOS %1").arg(i, 2, 10, QLatin1Char('0'))});
    PrincipalLogica::Servicos servicos;
    servicos.login = [](TDados& d, Dialogos& g, QWidget*) {
        LoginLogica l(d, g);
        l.carregar();
        l.acessar(QStringLiteral("ANA"), QStringLiteral("123"), 1);
        return false;
    };
    registrarTela(QStringLiteral("MNProdutos"), QStringLiteral("TfrmGrupos"),
                  [](TDados& d, Dialogos& g, QWidget* p) { return new TfrmGrupos(d, g, p); });
    registrarTela(QStringLiteral("MnPessoas"), QStringLiteral("TfrmGruposInativos"), [](TDados& d, Dialogos& g, QWidget* p) {
        auto* f = new TfrmGrupos(d, g, p);
        f->setWindowTitle(QStringLiteral("Grupos inativos"));
        return f;
    });
    TfrmPrincipal w(dados, dialogos, servicos);
    w.resize(1024, 768);
    w.show();
    ASSERT_TRUE(w.FormShow());
    w.Timer3()->stop();
    w.executar(QStringLiteral("MNProdutos"));
    w.executar(QStringLiteral("MnPessoas"));
    w.executar(QStringLiteral("MNProdutos"));
    ASSERT_NE(w.FTDI(), nullptr);
    ASSERT_EQ(w.FTDI()->count(), 2);
    EXPECT_EQ(w.FTDI()->currentIndex(), 0);
    auto* lista = static_cast<TfrmGrupos*>(w.FTDI()->Formulario(0));
    EXPECT_EQ(lista->DBGrid()->model()->rowCount(), 30);
    // Everything fits the 1024x768 screen: the last button is inside the window.
    QCoreApplication::processEvents();
    const QRect botao(lista->btnAtualizar()->mapTo(&w, QPoint(0, 0)), lista->btnAtualizar()->size());
    EXPECT_TRUE(w.rect().contains(botao)) << botao.x() << "," << botao.y();

    const QString pasta = qEnvironmentVariable("QUOREL_CAPTURA");
    const auto pausa = [&pasta](int ms) {
        if (pasta.isEmpty())
            return;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };
    if (!pasta.isEmpty()) {
        w.grab().save(pasta + QStringLiteral("/principal-abas.png"));
        pausa(4000);
    }
    quandoCadastroAbrir([&](TfrmDefaultCadastro* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Cadastro de Grupos - Alteração"));
        EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("edtDESCRICAO"))->text(), QStringLiteral("BEBIDAS"));
        if (!pasta.isEmpty())
            f->grab().save(pasta + QStringLiteral("/cadastro.png"));
        pausa(4000);
        f->btnCancelarClick();
    });
    tecla(lista->DBGrid(), Qt::Key_Return);
    removerTela(QStringLiteral("MNProdutos"));
    removerTela(QStringLiteral("MnPessoas"));
}
