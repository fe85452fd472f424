// The road CT-e windows opened for real over a real database and driven by their keys: the
// browser from the menu's registry ("MNCTe"), F2 opening the editor on a new numbered CT-e, the
// editor's F2 naming what is missing and F3 sending through the stand-in authority, the voiding
// panel refusing a non-numeric year, the import switching to "Ler XML".
#include "ambiente_cte.h"

#include "app/shell/menu.h"
#include "desks/transport/telas.h"
#include "desks/transport/telas_cte.h"
#include "desks/transport/dmcte.h"
#include "desks/transport/espera_cte.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "db/dataset.h"
#include "fiscal/core/webservices/falhas_dfe.h"
#include "testsupport/captura.h"
#include "testsupport/espera.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::cte;
using namespace quorel::teste;

namespace {

class TelasCTeRodo : public AmbienteCTe {
protected:
    void SetUp() override
    {
        AmbienteCTe::SetUp();
        registrarTelas();
        direitos("MNCTe", "S", "S");
        auto a = std::make_unique<AutoridadeFalsa>();
        autoridade = a.get();
        definirAutoridadeCTe(std::move(a));
    }
    void TearDown() override { definirAutoridadeCTe(nullptr); }
    AutoridadeFalsa* autoridade = nullptr;
};

} // namespace

TEST_F(TelasCTeRodo, NavegadorEditorPeloTeclado)
{
    const TelaRegistrada* t = telaRegistrada("MNCTe");
    ASSERT_NE(t, nullptr);
    std::unique_ptr<QWidget> w(t->fabrica(dados, dialogos, nullptr));
    auto* tela = dynamic_cast<TfrmConsCTe_Rodo*>(w.get());
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->windowTitle(), "CTe");
    ASSERT_TRUE(exibir(tela));
    capturarJanela(tela, "cte-rodo-lista");

    bool abriu = false;
    tela->aoAbrirEditor = [&](TfrmCadCTe& ed) {
        abriu = true;
        EXPECT_EQ(ed.windowTitle(), "Emissao de CTe");
        EXPECT_EQ(ed.logica().valor("NUMERO").toInt(), 100);
        ASSERT_TRUE(exibir(&ed));
        capturarJanela(&ed, "cte-rodo-editor-novo");
        tecla(&ed, Qt::Key_F2);
        EXPECT_EQ(dialogos.registros.last().texto, "Informe a Placa");
        // Filled through the logic, then F2 and F3 from the keyboard.
        ed.logica().novo();
        preencher(ed.logica());
        ed.carregar();
        tecla(&ed, Qt::Key_F2);
        EXPECT_TRUE(ed.logica().podeTransmitir());
        tecla(&ed, Qt::Key_F3);
        EXPECT_EQ(ed.logica().situacao(), "T");
        capturarJanela(&ed, "cte-rodo-editor-transmitido");
        ed.hide();
    };
    tecla(tela, Qt::Key_F2);
    ASSERT_TRUE(abriu);
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) FROM CTE_MASTER WHERE NUMERO = 101").toString(), "T");
    EXPECT_EQ(tela->logica().lista().registros(), 1);
    capturarJanela(tela, "cte-rodo-lista-transmitida");

    // The voiding panel: a year that is not a number stops it before anything is sent.
    tecla(tela, Qt::Key_F5);
    ASSERT_TRUE(tela->painelInutilizar()->isVisible());
    // Year, series, first and last number, justification, in the order they were made.
    auto campos = tela->painelInutilizar()->findChildren<QLineEdit*>();
    ASSERT_GE(campos.size(), 5);
    EXPECT_EQ(campos[1]->text(), "1");
    EXPECT_EQ(campos[4]->text(), "QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO");
    campos[0]->setText("20X6");
    campos[2]->setText("1");
    campos[3]->setText("2");
    capturarJanela(tela, "cte-rodo-inutilizar");
    campos[4]->setFocus();
    tecla(campos[4], Qt::Key_Return);
    EXPECT_EQ(dialogos.registros.last().texto, "'20X6' não é um número inteiro válido");
    EXPECT_FALSE(autoridade->chamadas.contains(QStringLiteral("inutilizar")));
    tecla(tela, Qt::Key_Escape);
    EXPECT_FALSE(tela->painelInutilizar()->isVisible());
}

TEST_F(TelasCTeRodo, ImportacaoAlternaParaXml)
{
    EditorCTe e(dados, dialogos);
    e.novo();
    e.definir("CFOP", 5353);
    TfrmImportarCTe imp(dados, dialogos, e);
    ASSERT_TRUE(exibir(&imp));
    EXPECT_EQ(imp.windowTitle(), " CTe - Importar");
    capturar(&imp, "cte-rodo-importar"); // a small dialog, at its own size
    imp.lerXml()->setChecked(true);
    auto* caminho = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(caminho, nullptr);
    caminho->setText(pastaCompartilhada() + "/fixtures/xml/nfe/35180834128745000152550010000474281920007498-nfe.xml");
    capturar(&imp, "cte-rodo-importar-xml");
    tecla(&imp, Qt::Key_F2);
    EXPECT_EQ(imp.result(), QDialog::Accepted);
    EXPECT_EQ(e.documentos().size(), 1);
}

namespace {

// An authority that answers at once, or one whose consult hangs until the engine is abandoned.
class AutoridadeLenta : public AutoridadeFalsa {
public:
    bool lenta = true;
    int consultar(TVORaCTe& cte) override
    {
        TVORaCTe::Operacao op(cte);
        cte.SetStatus(TStatusVORaCTe::stCTeConsulta);
        if (lenta)
            cte.Aguardar(120000);
        cte.SetStatus(TStatusVORaCTe::stCTeIdle);
        return 100;
    }
    void enviar(TVORaCTe&) override { throw Erro(QStringLiteral("Rejeição: 999 de teste")); }
};

} // namespace

TEST_F(TelasCTeRodo, JanelaDeEsperaEscAbandona)
{
    TdmCTe dm(dados);
    AutoridadeLenta lenta;
    QWidget pai;
    pai.resize(1024, 768);
    pai.show();
    AutoridadeComEspera a(&pai, dm, lenta);

    // The window shows the data module's status text; Esc there abandons the exchange.
    QString visto;
    int janelasVistas = 0;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "JanelaEsperaCTe" && w->isVisible()) {
                auto* texto = w->findChild<QLabel*>("texto");
                if (!texto || texto->text() != "Consultando CTe...")
                    return;
                visto = texto->text();
                ++janelasVistas;
                capturarJanela(&pai, "cte-espera");
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(w, &esc);
                vigia.stop();
            }
    });
    vigia.start(20);
    try {
        a.consultar(dm.VORaCTe);
        ADD_FAILURE() << "the abandoned consult returned";
    } catch (const EFalhaServicoDFe& e) {
        EXPECT_EQ(e.Tipo(), TTipoFalhaDFe::Abandonado);
    }
    vigia.stop();
    EXPECT_EQ(visto, "Consultando CTe...");
    EXPECT_EQ(janelasVistas, 1);
    // The abandonment does not outlive its exchange, and the hooks are the module's again.
    EXPECT_FALSE(dm.VORaCTe.Abandonado());
    EXPECT_FALSE(dm.mostrarEspera);

    // A quick answer returns its value and never shows the window; a failure comes back on this
    // thread as it was raised.
    lenta.lenta = false;
    bool apareceu = false;
    QTimer outro;
    QObject::connect(&outro, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            apareceu = apareceu || (w->objectName() == "JanelaEsperaCTe" && w->isVisible());
    });
    outro.start(1);
    EXPECT_EQ(a.consultar(dm.VORaCTe), 100);
    EXPECT_FALSE(apareceu);
    try {
        a.enviar(dm.VORaCTe);
        ADD_FAILURE() << "the refusal was lost";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), "Rejeição: 999 de teste");
    }
}

// The editor: the tractor's trailers beside its plate; a register opened from the editor leaves
// its new rows choosable at once.
TEST_F(TelasCTeRodo, ReboquesAoLadoDaPlacaEListasRecarregadas)
{
    sql("INSERT INTO VEICULOS_REBOQUE (CODIGO, PLACA, PLACA_CAVALO) VALUES (2, 'REB2B33', 'ABC1D23')");
    sql("INSERT INTO VEICULOS_CAVALO (PLACA, DESCRICAO, ATIVO) VALUES ('SOZ1N00', 'SEM REBOQUE', 'S')");
    TfrmCadCTe ed(dados, dialogos);
    ed.logica().novo();
    ed.carregar();
    ASSERT_TRUE(exibir(&ed));
    QComboBox* veiculo = nullptr;
    QComboBox* destinatario = nullptr;
    for (QComboBox* cb : ed.findChildren<QComboBox*>()) {
        if (cb->findData("ABC1D23") >= 0)
            veiculo = cb;
        if (cb->findText("COMERCIO DESTINO LTDA") >= 0)
            destinatario = cb;
    }
    ASSERT_NE(veiculo, nullptr);
    ASSERT_NE(destinatario, nullptr);
    auto* reboques = ed.findChild<QListWidget*>("reboques");
    ASSERT_NE(reboques, nullptr);
    const auto placas = [&] {
        QStringList r;
        for (int i = 0; i < reboques->count(); ++i)
            r << reboques->item(i)->text();
        return r;
    };
    EXPECT_TRUE(placas().isEmpty());
    veiculo->setCurrentIndex(veiculo->findData("ABC1D23"));
    EXPECT_EQ(placas(), (QStringList {"REB1A22", "REB2B33"}));
    EXPECT_EQ(ed.logica().reboques(), placas());
    capturarJanela(&ed, "cte-rodo-editor-reboques");
    veiculo->setCurrentIndex(veiculo->findData("SOZ1N00"));
    EXPECT_TRUE(placas().isEmpty());

    // F6 (consignees), F9 (senders), F8 (vehicles): the list is read again, the choice kept.
    destinatario->setCurrentIndex(destinatario->findText("COMERCIO DESTINO LTDA"));
    ed.abrirCadastro = [&](int tecla) {
        if (tecla == Qt::Key_F6)
            sql("INSERT INTO CTE_DESTINATARIO (CODIGO, NOME, FK_EMPRESA) VALUES (50, 'NOVO DESTINO', 1)");
        if (tecla == Qt::Key_F9)
            sql("INSERT INTO CTE_REMETENTE (CODIGO, NOME, FK_EMPRESA) VALUES (60, 'NOVO REMETENTE', 1)");
        if (tecla == Qt::Key_F8)
            sql("INSERT INTO VEICULOS_CAVALO (PLACA, DESCRICAO, ATIVO) VALUES ('NOV0A11', 'NOVO', 'S')");
    };
    for (const auto& [tecla, texto] : QList<QPair<int, QString>> {{Qt::Key_F6, "NOVO DESTINO"}, {Qt::Key_F9, "NOVO REMETENTE"}, {Qt::Key_F8, "NOV0A11 - NOVO"}}) {
        bool achou = false;
        for (QComboBox* cb : ed.findChildren<QComboBox*>())
            achou = achou || cb->findText(texto) >= 0;
        EXPECT_FALSE(achou) << texto.toStdString();
        QKeyEvent k(QEvent::KeyPress, tecla, Qt::NoModifier);
        QApplication::sendEvent(&ed, &k);
        for (QComboBox* cb : ed.findChildren<QComboBox*>())
            achou = achou || cb->findText(texto) >= 0;
        EXPECT_TRUE(achou) << texto.toStdString();
    }
    EXPECT_EQ(destinatario->currentText(), "COMERCIO DESTINO LTDA");
    EXPECT_EQ(ed.logica().valor("FK_VEICULO").toString(), "SOZ1N00");
    EXPECT_EQ(veiculo->currentData().toString(), "SOZ1N00");
}

// The editor from the keyboard: a document typed in the grid (a key starts the cell, Enter moves
// to the next column, the last one stores the row), a refused row kept as typed, Delete asking
// first; F6 closed to a user who does not see the people button; F7 a new carrier of the company
// through the carrier register, choosable at once.
TEST_F(TelasCTeRodo, EditorGradeDigitadaETeclasDeCadastro)
{
    direitosCTe("S", "S", false);
    TfrmCadCTe ed(dados, dialogos);
    ed.logica().novo();
    ed.logica().definir("CFOP", 5353);
    ed.carregar();
    ASSERT_TRUE(exibir(&ed));
    GradeCTe* g = ed.documentos();
    ASSERT_EQ(g->rowCount(), 1);
    g->setFocus();
    g->setCurrentCell(0, 0);
    const auto celula = [&](const QString& texto) {
        if (!texto.isEmpty()) {
            digitar(g, texto.left(1));
            // The editor of the cell just started: the previous cell's may still wait for its
            // deletion (on a busy machine), hidden but still a child of the view.
            auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()));
            ASSERT_NE(editor, nullptr) << texto.toStdString();
            digitar(editor, texto.mid(1));
            tecla(editor, Qt::Key_Return);
            // The cell is stored (and the cursor moved on) once the view has its editor closed.
            ASSERT_TRUE(esperarAte([&] { return !g->digitando(); }));
        } else {
            tecla(g, Qt::Key_Return);
        }
    };
    // A key that is not one: refused, the row stays as typed and nothing is stored.
    for (const char* t : {"4471", "pecas", "123", "12500", "2", ""})
        celula(t);
    EXPECT_EQ(ultimaCTe(dialogos), "Chave de NFe inválida");
    EXPECT_EQ(g->item(0, 1)->text(), "pecas");
    EXPECT_FALSE(ed.logica().gravado());
    g->setCurrentCell(0, 2);
    celula("35180834128745000152550010000474281920007498");
    for (int c = 3; c < 6; ++c)
        celula(QString());
    capturarJanela(&ed, "cte-rodo-editor-grade");
    ASSERT_EQ(ed.logica().documentos().size(), 1);
    EXPECT_EQ(dinheiroDe(ed.logica().documentos().first().value("TOTAL")).toString(2), "25000.00");
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->item(0, 5)->text(), "25.000,00");
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_FALSE(ed.botao(Qt::Key_F3)->isEnabled());

    // Delete asks; No keeps the row, Yes deletes it.
    g->setCurrentCell(0, 0);
    tecla(g, Qt::Key_Delete);
    EXPECT_EQ(dialogos.registros.last().texto, "Tem certeza que Excluir Item?");
    EXPECT_EQ(ed.logica().documentos().size(), 1);
    dialogos.confirmacoes = {true};
    tecla(g, Qt::Key_Delete);
    EXPECT_TRUE(ed.logica().documentos().isEmpty());
    EXPECT_EQ(g->rowCount(), 1);

    // The insurers' grid is typed the same way.
    ed.seguradoras()->setCurrentCell(0, 1);
    ed.seguradoras()->item(0, 1)->setText("SEGURADORA BOA");
    EXPECT_TRUE(ed.seguradoras()->gravarLinhaAtual());
    ASSERT_EQ(ed.logica().seguradoras().size(), 1);
    EXPECT_EQ(ed.logica().seguradoras().first().value("RESPONSAVEL").toString(), "Emitente do CT-e");
    if (auto* paginas = ed.findChild<QTabWidget*>()) {
        paginas->setCurrentWidget(ed.seguradoras());
        capturarJanela(&ed, "cte-rodo-editor-seguradora");
        paginas->setCurrentIndex(0);
    }

    // F6 is neither shown nor acting; F7 opens the carrier register on a new carrier.
    EXPECT_TRUE(ed.botao(Qt::Key_F6)->isHidden());
    QList<int> abertos;
    ed.abrirCadastro = [&](int t) {
        abertos << t;
        if (t != Qt::Key_F7)
            return;
        EXPECT_FALSE(ed.botao(Qt::Key_F7)->isEnabled());
        Dataset& tr = dados.qry("qryTransp");
        ASSERT_TRUE(tr.editando());
        EXPECT_EQ(tr.texto("ATIVO"), "S");
        EXPECT_EQ(tr.inteiro("EMPRESA"), 1);
        EXPECT_EQ(tr.texto("UF"), "SP");
        tr.definir("NOME", "NOVO TRANSPORTADOR");
        tr.gravar();
    };
    tecla(&ed, Qt::Key_F6);
    EXPECT_TRUE(abertos.isEmpty());
    tecla(&ed, Qt::Key_F7);
    EXPECT_EQ(abertos, QList<int> {Qt::Key_F7});
    EXPECT_TRUE(ed.botao(Qt::Key_F7)->isEnabled());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TRANSPORTADORA WHERE NOME = 'NOVO TRANSPORTADOR' AND EMPRESA = 1").toInt(), 1);
    bool achou = false;
    for (QComboBox* cb : ed.findChildren<QComboBox*>())
        achou = achou || cb->findText("NOVO TRANSPORTADOR") >= 0;
    EXPECT_TRUE(achou);

    // With the people screen's right the consignee register opens.
    direitosCTe("S", "S", true);
    TfrmCadCTe outro(dados, dialogos);
    outro.logica().novo();
    outro.carregar();
    ASSERT_TRUE(exibir(&outro));
    EXPECT_FALSE(outro.botao(Qt::Key_F6)->isHidden());
    abertos.clear();
    outro.abrirCadastro = [&](int t) { abertos << t; };
    tecla(&outro, Qt::Key_F6);
    EXPECT_EQ(abertos, QList<int> {Qt::Key_F6});
}

// F7 for real: the people desk's carrier register opens on the new carrier of the company; left
// without saving, nothing is stored and the shared carrier query is not left half inserted.
TEST_F(TelasCTeRodo, F7AbreOCadastroDeTransportadora)
{
    TfrmCadCTe ed(dados, dialogos);
    ed.logica().novo();
    ed.carregar();
    ASSERT_TRUE(exibir(&ed));
    QString titulo;
    int codigo = 0;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QDialog* janela = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d != &ed && d->isVisible())
                janela = d;
        if (!janela)
            return;
        titulo = janela->windowTitle();
        codigo = dados.qry("qryTransp").inteiro("CODIGO");
        capturarJanela(janela, "cte-rodo-editor-transportadora");
        vigia.stop();
        // Leaving the register asks first; Yes.
        dialogos.confirmacoes = {true};
        janela->reject();
    });
    vigia.start(20);
    const qint64 antes = contar("SELECT COUNT(*) FROM TRANSPORTADORA");
    tecla(&ed, Qt::Key_F7);
    vigia.stop();
    EXPECT_EQ(titulo, "Cadastro de Transportadora / Motorista");
    EXPECT_GT(codigo, 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM TRANSPORTADORA"), antes);
    EXPECT_FALSE(dados.qry("qryTransp").editando());
    EXPECT_TRUE(ed.botao(Qt::Key_F7)->isEnabled());
}
