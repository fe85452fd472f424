// The register windows opened for real over a real database, from the menu's registry, and
// driven by their keys: F2 starts a row, Enter moves on, F5 saves or names what is missing, Esc
// asks before leaving; the vehicle window opened for an editor starts on the new vehicle.
#include "app/shell/menu.h"
#include "app/shell/menu_comandos.h"
#include "desks/transport/telas.h"
#include "ambiente_cte.h"
#include "people/tests/ambiente_pessoas.h"
#include "testsupport/captura.h"

#include <QApplication>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::cte;
using namespace quorel::teste;

namespace {

// Each test builds its windows over the fixture's database and scripted dialogs, sends keys to
// whichever widget has the focus, then checks the page shown, the recorded dialog texts and the
// stored rows. Rights are granted before a window is constructed, and answers are queued before
// the key that asks for them. In the windows' page stack, index 0 is the list and index 1 the edit
// page.
class TelasCTe : public AmbientePessoas {
protected:
    // The base environment comes first; registering the windows then lets the menu test look them
    // up by menu item name.
    void SetUp() override
    {
        AmbientePessoas::SetUp();
        registrarTelas();
    }
    // Looked up afresh at every call, so a key lands wherever the previous one moved the focus. Qt
    // returns null when no window has the focus, which is why each test asserts exibir() before
    // using it.
    QWidget* focado() { return QApplication::focusWidget(); }
};

} // namespace

TEST_F(TelasCTe, MenuAbreCadaCadastro)
{
    for (const char* item : {"MnRemetente", "MnDestinatario", "MnTomador", "MnVeiculos"}) {
        const TelaRegistrada* t = telaRegistrada(QString::fromLatin1(item));
        ASSERT_NE(t, nullptr) << item;
        // Built with no parent, so the unique_ptr is the only owner and destroys the window at the
        // end of each pass.
        std::unique_ptr<QWidget> w(t->fabrica(dados, dialogos, nullptr));
        ASSERT_TRUE(w) << item;
    }
}

TEST_F(TelasCTe, RemetentePeloTeclado)
{
    direitos("MnRemetente", "S", "S"); // one screen's rights at a time
    TfrmParte tela(dados, dialogos, Parte::Remetente, nullptr, falsos.servicos());
    ASSERT_TRUE(exibir(&tela));
    EXPECT_EQ(tela.windowTitle(), u"Remetente");
    capturarJanela(&tela, "cte-remetente-lista");
    tecla(focado(), Qt::Key_F2);
    ASSERT_EQ(tela.paginas()->currentIndex(), 1);
    EXPECT_EQ(focado()->objectName(), u"PESSOA");
    capturarJanela(&tela, "cte-remetente-edicao");
    // Nothing is chosen yet: F5 stays on the edit page, names the person type and leaves the focus
    // on that field.
    tecla(focado(), Qt::Key_F5);
    EXPECT_EQ(dialogos.registros.last().texto, u"Digite o Tipo de Pessoa!");
    EXPECT_EQ(focado()->objectName(), u"PESSOA");
    tecla(focado(), Qt::Key_Down); // FÍSICA -> JURÍDICA
    tecla(focado(), Qt::Key_Return);
    EXPECT_EQ(focado()->objectName(), u"CNPJ");
    digitar(focado(), QStringLiteral("11222333000181"));
    // Pressed with the cursor still in CNPJ. The complaint has moved on from the person type to
    // the name, so the type chosen with the arrow key was taken.
    tecla(focado(), Qt::Key_F5);
    EXPECT_EQ(dialogos.registros.last().texto, u"Digite NOME!");
    // Queued first because Esc asks while the key is still being handled; the yes brings the
    // window back to the list.
    dialogos.confirmacoes = {true};
    tecla(focado(), Qt::Key_Escape);
    EXPECT_EQ(dialogos.registros.last().texto, u"Tem Certeza de que deseja sair do cadastro de Remetente?");
    EXPECT_EQ(tela.paginas()->currentIndex(), 0);
}

TEST_F(TelasCTe, TomadorGravaComF5)
{
    direitos("MnTomador", "S", "S");
    TfrmParte tela(dados, dialogos, Parte::Tomador, nullptr, falsos.servicos());
    ASSERT_TRUE(exibir(&tela));
    tecla(focado(), Qt::Key_F2);
    ASSERT_EQ(tela.paginas()->currentIndex(), 1);
    EXPECT_EQ(focado()->objectName(), u"RAZAO");
    digitar(focado(), QStringLiteral("alfa transportes"));
    tecla(focado(), Qt::Key_Return);
    EXPECT_EQ(focado()->objectName(), u"FANTASIA");
    digitar(focado(), QStringLiteral("alfa"));
    capturarJanela(&tela, "cte-tomador-edicao");
    // F5 is pressed without leaving FANTASIA. The save returns to the list, and the name typed in
    // lower case is stored in capitals.
    tecla(focado(), Qt::Key_F5);
    EXPECT_EQ(tela.paginas()->currentIndex(), 0);
    EXPECT_EQ(valor("SELECT RAZAO FROM TOMADOR").toString(), u"ALFA TRANSPORTES");
}

TEST_F(TelasCTe, CtrlDeleteNaListaDoRemetenteMasNaoNaDoTomador)
{
    // The event is built by hand to carry the Ctrl modifier. sendEvent delivers it before
    // returning, so the result can be checked on the next line.
    const auto ctrlDelete = [this] {
        QKeyEvent k(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
        QApplication::sendEvent(focado(), &k);
    };
    // Two senders, so that the name left afterwards proves the selected row was deleted and not
    // simply the first.
    sql("INSERT INTO CTE_REMETENTE (CODIGO, NOME, FK_EMPRESA) VALUES (1, 'ALFA', 1)");
    sql("INSERT INTO CTE_REMETENTE (CODIGO, NOME, FK_EMPRESA) VALUES (2, 'BRAVO', 1)");
    sql("INSERT INTO TOMADOR (CODIGO, RAZAO, FKEMPRESA) VALUES (1, 'ALFA', 1)");
    {
        // The block destroys the sender window before the rights change to the payer screen
        // further down.
        direitos("MnRemetente", "S", "S");
        TfrmParte tela(dados, dialogos, Parte::Remetente, nullptr, falsos.servicos());
        ASSERT_TRUE(exibir(&tela));
        ASSERT_EQ(focado(), tela.pesquisa());
        tecla(focado(), Qt::Key_Down); // the search line moves the list to BRAVO
        dialogos.confirmacoes = {true};
        ctrlDelete();
        EXPECT_EQ(dialogos.registros.last().texto, u"Excluir registro?");
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CTE_REMETENTE"), 1);
        EXPECT_EQ(valor("SELECT NOME FROM CTE_REMETENTE").toString(), u"ALFA");
        EXPECT_EQ(tela.grade()->model()->rowCount(), 1);
        capturarJanela(&tela, "cte-remetente-excluido");
        // On the edit page the key deletes nothing.
        tecla(focado(), Qt::Key_F3);
        ASSERT_EQ(tela.paginas()->currentIndex(), 1);
        // The number of recorded dialogs must not grow: on this page the key does not even ask.
        const qsizetype antes = dialogos.registros.size();
        ctrlDelete();
        EXPECT_EQ(dialogos.registros.size(), antes);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CTE_REMETENTE"), 1);
    }
    direitos("MnTomador", "S", "S");
    TfrmParte tela(dados, dialogos, Parte::Tomador, nullptr, falsos.servicos());
    ASSERT_TRUE(exibir(&tela));
    const qsizetype antes = dialogos.registros.size();
    // A yes is waiting, so a deletion offered here would go through; the unchanged dialog and row
    // counts show that the key is ignored.
    dialogos.confirmacoes = {true};
    ctrlDelete();
    EXPECT_EQ(dialogos.registros.size(), antes);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM TOMADOR"), 1);
}

TEST_F(TelasCTe, F4ImprimeAListaDeCadaParte)
{
    sql("INSERT INTO CTE_REMETENTE (CODIGO, NOME, FK_EMPRESA) VALUES (1, 'ALFA', 1)");
    sql("INSERT INTO CTE_DESTINATARIO (CODIGO, NOME, FK_EMPRESA) VALUES (1, 'ALFA', 1)");
    sql("INSERT INTO TOMADOR (CODIGO, RAZAO, FKEMPRESA) VALUES (1, 'ALFA', 1)");
    QStringList abertos;
    // Replaces the report opener with one that only notes the report's file name, so F4 can be
    // checked without opening a report.
    definirAbridorRelatorio([&abertos](TDados&, Dialogos&, const RelatorioMenu& r, QWidget*) { abertos << r.arquivo; });
    for (Parte p : {Parte::Remetente, Parte::Destinatario, Parte::Tomador}) {
        // The Latin-1 bytes last until the end of this statement, long enough for the call.
        direitos(tipoParte(p).menu.toLatin1().constData(), "S", "S");
        TfrmParte tela(dados, dialogos, p, nullptr, falsos.servicos());
        ASSERT_TRUE(exibir(&tela));
        tecla(focado(), Qt::Key_F4);
    }
    // The opener holds a reference to the local list, so it is removed before that list goes out
    // of scope.
    definirAbridorRelatorio({});
    EXPECT_EQ(abertos, (QStringList {QStringLiteral("RelRemetente"), QStringLiteral("RelDestinatario"), QStringLiteral("RelTomador")}));
    // An empty list says so instead.
    sql("DELETE FROM CTE_REMETENTE");
    // The loop ended with the payer's rights, so the sender's are granted again.
    direitos("MnRemetente", "S", "S");
    TfrmParte tela(dados, dialogos, Parte::Remetente, nullptr, falsos.servicos());
    ASSERT_TRUE(exibir(&tela));
    tecla(focado(), Qt::Key_F4);
    EXPECT_EQ(dialogos.registros.last().texto, u"Informações não encontradas!");
}

TEST_F(TelasCTe, VeiculosPeloTecladoEPeloEditor)
{
    direitos("MnVeiculos", "S", "S");
    {
        TfrmVeiculos tela(dados, dialogos);
        ASSERT_TRUE(exibir(&tela));
        capturarJanela(&tela, "cte-veiculos-lista");
        tecla(focado(), Qt::Key_F2);
        ASSERT_EQ(tela.paginas()->currentIndex(), 1);
        tecla(focado(), Qt::Key_F5);
        EXPECT_EQ(dialogos.registros.last().texto, u"Digite a Placa!");
        // Typed without moving the cursor: the refused F5 has put the focus on the field it named.
        // The description below relies on the same.
        digitar(focado(), QStringLiteral("abc1234"));
        tecla(focado(), Qt::Key_F5);
        EXPECT_EQ(dialogos.registros.last().texto, u"Digite o Descrição!");
        digitar(focado(), QStringLiteral("carreta"));
        // F7 starts a trailer row and focuses its plate. The single F5 that follows stores both
        // records, the trailer linked to the tractor by PLACA_CAVALO = 'ABC1234'.
        tecla(focado(), Qt::Key_F7);
        digitar(focado(), QStringLiteral("reb0001"));
        capturarJanela(&tela, "cte-veiculos-edicao");
        tecla(focado(), Qt::Key_F5);
        EXPECT_EQ(tela.paginas()->currentIndex(), 0);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM VEICULOS_CAVALO WHERE PLACA = 'ABC1234' AND DESCRICAO = 'CARRETA'"), 1);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM VEICULOS_REBOQUE WHERE PLACA_CAVALO = 'ABC1234' AND PLACA = 'REB0001'"), 1);
        {
            // The save returned to the list, where Ctrl+Delete must leave the vehicle in place.
            QKeyEvent k(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
            QApplication::sendEvent(focado(), &k);
        }
        EXPECT_EQ(contar("SELECT COUNT(*) FROM VEICULOS_CAVALO"), 1);
    }
    // An editor's "F8 | Veículos": the window opens on the new vehicle.
    TfrmVeiculos tela(dados, dialogos);
    // Set before the window is shown, since showing it is what starts the new row; no F2 is sent
    // here.
    tela.logica().novoAoMostrar = true;
    ASSERT_TRUE(exibir(&tela));
    EXPECT_EQ(tela.paginas()->currentIndex(), 1);
    // The page alone would not prove it: the vehicle dataset must really be in editing state.
    EXPECT_TRUE(tela.logica().veiculos().editando());
}
