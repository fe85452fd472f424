// The register windows opened for real over a real database, from the menu's registry, and
// driven by their keys: F2 starts a row, Enter moves on, F5 saves or names what is missing, Esc
// asks before leaving; the vehicle window opened for an editor starts on the new vehicle.
#include "app/shell/menu.h"
#include "fiscal/transport/issuing/telas.h"
#include "ambiente_cte.h"
#include "people/tests/ambiente_pessoas.h"
#include "testsupport/captura.h"

#include <QApplication>
#include <QLineEdit>
#include <QStackedWidget>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::cte;
using namespace quorel::teste;

namespace {

// Each test gets the database of the base fixture and the screens put into the registry on top of
// it. The tests address whatever widget holds the focus rather than a named field, so they also
// prove where each key leaves the focus.
class TelasCTe : public AmbientePessoas {
protected:
    void SetUp() override
    {
        AmbientePessoas::SetUp();
        registrarTelas();
    }
    // Asked afresh at each use, because nearly every key sent moves the focus; a pointer kept from
    // before a key would address the previous field.
    QWidget* focado() { return QApplication::focusWidget(); }
};

} // namespace

TEST_F(TelasCTe, MenuAbreCadaCadastro)
{
    for (const char* item : { "MnRemetente", "MnDestinatario", "MnTomador", "MnVeiculos" }) {
        const TelaRegistrada* t = telaRegistrada(QString::fromLatin1(item));
        ASSERT_NE(t, nullptr) << item;
        // Built without a parent, so the unique_ptr is the sole owner and the window is gone
        // before the next item is tried.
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
    // F5 on the untouched form: the refusal names the first missing field and leaves the focus
    // there, which lets the next key act on PESSOA.
    tecla(focado(), Qt::Key_F5);
    EXPECT_EQ(dialogos.registros.last().texto, u"Digite o Tipo de Pessoa!");
    EXPECT_EQ(focado()->objectName(), u"PESSOA");
    tecla(focado(), Qt::Key_Down); // FÍSICA -> JURÍDICA
    tecla(focado(), Qt::Key_Return);
    EXPECT_EQ(focado()->objectName(), u"CNPJ");
    digitar(focado(), QStringLiteral("11222333000181"));
    // The message has moved on from the person type to NOME, so the type and the CNPJ just entered
    // were accepted.
    tecla(focado(), Qt::Key_F5);
    EXPECT_EQ(dialogos.registros.last().texto, u"Digite NOME!");
    // The answer is set before Esc is sent, since the question is asked while the key is being
    // handled.
    dialogos.confirmacoes = { true };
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
    // Typed in lower case on purpose: the row read at the end must hold "ALFA TRANSPORTES".
    digitar(focado(), QStringLiteral("alfa transportes"));
    tecla(focado(), Qt::Key_Return);
    EXPECT_EQ(focado()->objectName(), u"FANTASIA");
    digitar(focado(), QStringLiteral("alfa"));
    capturarJanela(&tela, "cte-tomador-edicao");
    tecla(focado(), Qt::Key_F5);
    EXPECT_EQ(tela.paginas()->currentIndex(), 0);
    EXPECT_EQ(valor("SELECT RAZAO FROM TOMADOR").toString(), u"ALFA TRANSPORTES");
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
        // The refused F5 left the focus on the missing field, so the typing lands there without
        // moving to it; the same holds for the description below.
        digitar(focado(), QStringLiteral("abc1234"));
        tecla(focado(), Qt::Key_F5);
        EXPECT_EQ(dialogos.registros.last().texto, u"Digite o Descrição!");
        digitar(focado(), QStringLiteral("carreta"));
        // F7 starts a trailer under the vehicle being edited; one F5 then saves both, the trailer
        // carrying the vehicle's plate in PLACA_CAVALO.
        tecla(focado(), Qt::Key_F7);
        digitar(focado(), QStringLiteral("reb0001"));
        capturarJanela(&tela, "cte-veiculos-edicao");
        tecla(focado(), Qt::Key_F5);
        EXPECT_EQ(tela.paginas()->currentIndex(), 0);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM VEICULOS_CAVALO WHERE PLACA = 'ABC1234' AND DESCRICAO = 'CARRETA'"), 1);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM VEICULOS_REBOQUE WHERE PLACA_CAVALO = 'ABC1234' AND PLACA = 'REB0001'"), 1);
        {
            // Ctrl+Delete on the list, with no confirmation prepared, must leave the vehicle in
            // place. sendEvent returns after delivery, so the count below already reflects the
            // key.
            QKeyEvent k(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
            QApplication::sendEvent(focado(), &k);
        }
        EXPECT_EQ(contar("SELECT COUNT(*) FROM VEICULOS_CAVALO"), 1);
    }
    // An editor's "F8 | Veículos": the window opens on the new vehicle.
    TfrmVeiculos tela(dados, dialogos);
    // Set before the window is shown, because showing it is what reads the flag; no F2 is sent
    // here.
    tela.logica().novoAoMostrar = true;
    ASSERT_TRUE(exibir(&tela));
    EXPECT_EQ(tela.paginas()->currentIndex(), 1);
    EXPECT_TRUE(tela.logica().veiculos().editando());
}
