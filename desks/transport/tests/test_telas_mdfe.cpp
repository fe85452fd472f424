// The MDF-e editor window opened for real over a real database and driven by its keys: F2 naming
// what is missing, a document typed on the item line and added with Enter, the header chosen by
// typing in its boxes, F2 saving and F3 sending through a stand-in authority; after it the window
// leaves nothing writable. The wait window of its exchanges abandons on Esc.
#include "ambiente_mdfe.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "fiscal/core/webservices/falhas_dfe.h"
#include "desks/transport/espera_mdfe.h"
#include "desks/transport/telas.h"
#include "desks/transport/telas_mdfe.h"
#include "testsupport/captura.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::mdfe;
using namespace quorel::teste;

namespace {

class TelasMDFe : public AmbienteMDFe {
protected:
    void SetUp() override
    {
        AmbienteMDFe::SetUp();
        cte::registrarTelas();
        auto a = std::make_unique<AutoridadeMDFeFalsa>();
        // The raw pointer is taken before the move, which leaves the unique_ptr empty. The test
        // only borrows the object, so the pointer must not be used once TearDown has replaced the
        // authority.
        autoridade = a.get();
        definirAutoridadeMDFe(std::move(a));
    }
    void TearDown() override { definirAutoridadeMDFe(nullptr); }
    AutoridadeMDFeFalsa* autoridade = nullptr;
};

// Searches all descendants of type W and returns the first whose "coluna" property or object name
// matches. A widget without the property yields an empty string there, so it can only match by
// object name. No match gives nullptr, which most callers dereference unchecked: a renamed column
// crashes the test instead of failing it.
template <class W>
W* filho(QWidget* pai, const char* nome)
{
    for (W* w : pai->findChildren<W*>())
        if (w->property("coluna").toString() == QLatin1String(nome) || w->objectName() == QLatin1String(nome))
            return w;
    return nullptr;
}

// Focus moves first, so the box filled before loses it, as when a user goes from field to field.
void escrever(QWidget* w, const QString& texto)
{
    w->setFocus();
    digitar(w, texto);
}

} // namespace

TEST_F(TelasMDFe, EditorPeloTeclado)
{
    TfrmCadMDFe ed(dados, dialogos);
    // Code 0 opens a new manifest: the checks below find it numbered 1 and "ABERTO".
    ed.abrir(0);
    EXPECT_EQ(ed.windowTitle(), "Emissao de MDFe");
    ASSERT_TRUE(exibir(&ed));
    capturarJanela(&ed, "mdfe-editor-novo");
    auto* numero = filho<QLineEdit>(&ed, "NUMERO_MDFE");
    ASSERT_NE(numero, nullptr);
    EXPECT_EQ(numero->text(), "1");
    EXPECT_FALSE(numero->hasFocus());
    EXPECT_EQ(filho<QLineEdit>(&ed, "VIRTUAL_EMPRESA")->text(), "QUOREL");
    EXPECT_EQ(filho<QLabel>(&ed, "situacao")->text(), "ABERTO");

    // The header is still unfilled too, but the missing documents are what gets named.
    tecla(&ed, Qt::Key_F2);
    EXPECT_EQ(ultimaCTe(dialogos), "Informe os itens da NF-e");
    EXPECT_TRUE(ed.logica().gravado());

    // The header by the keyboard: code boxes and lists chosen by typing.
    escrever(filho<QLineEdit>(&ed, "FK_TRANSPORTADOR_CODIGO"), "1");
    escrever(filho<QLineEdit>(&ed, "FK_MOTORISTA_CODIGO"), "1");
    escrever(filho<QComboBox>(&ed, "PLACA"), "ABC");
    escrever(filho<QComboBox>(&ed, "ID_ORIGEM"), "SAO PAULO");
    escrever(filho<QComboBox>(&ed, "UF_INICIO"), "SP");
    escrever(filho<QComboBox>(&ed, "ID_DESTINO"), "CURITIBA");
    escrever(filho<QComboBox>(&ed, "UF_FIM"), "PR");
    escrever(filho<QLineEdit>(&ed, "PRODUTO_PREDOMINANTE"), "pecas automotivas");
    // Read from the logic, not the boxes, to prove that typing reached the record: "ABC" completes
    // to plate ABC1D23, the city name becomes its code 3550308 and the product is stored in
    // capitals.
    EXPECT_EQ(ed.logica().valor("FK_TRANSPORTADOR").toInt(), 1);
    EXPECT_EQ(ed.logica().valor("FK_MOTORISTA").toInt(), 1);
    EXPECT_EQ(ed.logica().valor("PLACA").toString(), "ABC1D23");
    EXPECT_EQ(ed.logica().valor("ID_ORIGEM").toInt(), 3550308);
    EXPECT_EQ(ed.logica().valor("UF_FIM").toString(), "PR");
    EXPECT_EQ(ed.logica().valor("PRODUTO_PREDOMINANTE").toString(), "PECAS AUTOMOTIVAS");

    // A document typed on the item line; Enter on its last field adds it.
    auto* paginas = ed.findChild<QTabWidget*>();
    ASSERT_NE(paginas, nullptr);
    paginas->setCurrentIndex(0);
    QWidget* itens = paginas->widget(0);
    // Boxes are addressed by their position on the page, so a box inserted among them shifts these
    // indexes. The size check protects the access, not the meaning of each position.
    const QList<QLineEdit*> linha = itens->findChildren<QLineEdit*>();
    ASSERT_GE(linha.size(), 4);
    escrever(linha[0], "4471");
    // The key is built for the same number typed in the first box, 4471.
    escrever(linha[1], chaveDocumento(55, 4471));
    escrever(itens->findChild<QComboBox*>(), "COM");
    escrever(linha[2], "25000,00");
    escrever(linha[3], "1200,000");
    tecla(linha[3], Qt::Key_Return);
    auto* grade = itens->findChild<QTableWidget*>();
    ASSERT_EQ(grade->rowCount(), 1);
    EXPECT_EQ(grade->item(0, 1)->text(), chaveDocumento(55, 4471));
    EXPECT_EQ(grade->item(0, 2)->text(), "COMERCIO DESTINO LTDA");
    // Typed as "25000,00", shown with the thousands separator.
    EXPECT_EQ(grade->item(0, 3)->text(), "25.000,00");
    capturarJanela(&ed, "mdfe-editor-itens");

    tecla(&ed, Qt::Key_F2);
    EXPECT_EQ(ultimaCTe(dialogos), "MDFe gravado com sucesso!");
    // Buttons are also found by position; this one is enabled by the save and disabled again after
    // the transmission below.
    EXPECT_TRUE(ed.findChildren<QPushButton*>()[1]->isEnabled());
    paginas->setCurrentIndex(int(paginas->count() - 1));
    capturarJanela(&ed, "mdfe-editor-produto");
    tecla(&ed, Qt::Key_F3);
    EXPECT_EQ(ultimaCTe(dialogos), " MDFe transmitido com sucesso!");
    // Comparing the whole list proves a single call; the same comparison after the second F3 shows
    // that it never reached the authority.
    EXPECT_EQ(autoridade->chamadas, QStringList {"enviar"});
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) FROM MDFE_MASTER WHERE CODIGO = ?", {ed.logica().codigo()}).toString(), "T");
    paginas->setCurrentIndex(0);
    capturarJanela(&ed, "mdfe-editor-transmitido");
    EXPECT_EQ(filho<QLabel>(&ed, "situacao")->text(), "TRANSMITIDO");
    // Transmitted: saving, sending, the import and the header are closed; F3 again asks nothing.
    const QList<QPushButton*> botoes = ed.findChildren<QPushButton*>();
    EXPECT_FALSE(botoes[0]->isEnabled());
    EXPECT_FALSE(botoes[1]->isEnabled());
    EXPECT_TRUE(botoes[2]->isEnabled());
    EXPECT_FALSE(botoes[3]->isEnabled());
    EXPECT_FALSE(filho<QComboBox>(&ed, "PLACA")->isEnabled());
    // This box is disabled on its own account, since its page "Itens" stays enabled.
    EXPECT_FALSE(linha[0]->isEnabled());
    // The pages that list what the document holds stay readable, their entry fields closed; the
    // others close whole.
    for (int i = 0; i < paginas->count(); ++i) {
        const QString t = paginas->tabText(i);
        // A new page that must stay readable after transmission has to be added here, or the loop
        // expects it disabled.
        const bool lista = t == u"Itens" || t == u"Averbação" || t == u"Percurso" || t == u"Produto Predominante";
        EXPECT_EQ(paginas->widget(i)->isEnabled(), lista) << t.toStdString();
    }
    tecla(&ed, Qt::Key_F3);
    EXPECT_EQ(autoridade->chamadas, QStringList {"enviar"});
    // F12 closes without asking.
    tecla(&ed, Qt::Key_F12);
    EXPECT_FALSE(ed.isVisible());
}

TEST_F(TelasMDFe, PercursoSeguradoraEAverbacaoPeloTeclado)
{
    TfrmCadMDFe ed(dados, dialogos);
    ed.abrir(0);
    ASSERT_TRUE(exibir(&ed));
    auto* paginas = ed.findChild<QTabWidget*>();
    // Brings the page with that title to the front, so its boxes are visible for the keys, and
    // returns it. The cast on the last return keeps the lambda's deduced return type the same on
    // both paths.
    auto aba = [&](const char* titulo) {
        for (int i = 0; i < paginas->count(); ++i)
            if (paginas->tabText(i) == QString::fromUtf8(titulo)) {
                paginas->setCurrentIndex(i);
                return paginas->widget(i);
            }
        return static_cast<QWidget*>(nullptr);
    };
    QWidget* percurso = aba("Percurso");
    ASSERT_NE(percurso, nullptr);
    auto* uf = percurso->findChild<QLineEdit*>("novoPercurso");
    escrever(uf, "sc");
    tecla(uf, Qt::Key_Return);
    escrever(uf, "PR");
    tecla(uf, Qt::Key_Return);
    // No state: named, nothing stored.
    escrever(uf, "XX");
    tecla(uf, Qt::Key_Return);
    EXPECT_EQ(ultimaCTe(dialogos), "UF do Percurso inválida: \"XX\"");
    uf->clear();
    auto* lista = percurso->findChild<QListWidget*>();
    // Three entries were typed and two stored: "sc" in capitals and "PR", with "XX" refused.
    ASSERT_EQ(lista->count(), 2);
    EXPECT_EQ(lista->item(0)->text(), "SC");
    capturarJanela(&ed, "mdfe-editor-percurso");
    lista->setCurrentRow(0);
    // Built by hand to carry the Ctrl modifier. sendEvent delivers it before returning and does
    // not take ownership, so a stack object works and the count can be checked at once.
    QKeyEvent ctrlDel(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
    QCoreApplication::sendEvent(lista, &ctrlDel);
    ASSERT_EQ(lista->count(), 1);
    EXPECT_EQ(lista->item(0)->text(), "PR");

    QWidget* seg = aba("Seguradora");
    const QList<QLineEdit*> campos = seg->findChildren<QLineEdit*>();
    ASSERT_EQ(campos.size(), 3);
    escrever(campos[0], "33.164.021/0001-00");
    escrever(campos[1], "seguradora um sa");
    escrever(campos[2], "AP-1");
    tecla(campos[2], Qt::Key_Return);
    auto* grade = seg->findChild<QTableWidget*>();
    ASSERT_EQ(grade->rowCount(), 1) << ultimaCTe(dialogos).toStdString();
    // "Emitente" was not typed; the line is added with it already chosen.
    EXPECT_EQ(grade->item(0, 0)->text(), "Emitente");
    EXPECT_EQ(grade->item(0, 2)->text(), "SEGURADORA UM SA");
    capturarJanela(&ed, "mdfe-editor-seguradora");

    QWidget* av = aba("Averbação");
    // The title comes from the insurer added above, so this page depends on that step.
    EXPECT_EQ(av->findChild<QLabel*>("tituloAverbacao")->text(), "SEGURADORA UM SA");
    auto* nova = av->findChild<QLineEdit*>();
    for (const char* a : {"AV-001", "AV-002"}) {
        escrever(nova, QString::fromLatin1(a));
        tecla(nova, Qt::Key_Return);
    }
    EXPECT_EQ(av->findChild<QListWidget*>()->count(), 2);
    capturarJanela(&ed, "mdfe-editor-averbacao");
    // F2 was not pressed in this test, so Enter alone wrote both rows.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM MDFE_AVERBACAO").toInt(), 2);
}

namespace {

// An authority whose sending hangs until the engine is abandoned.
class AutoridadeMDFeLenta : public AutoridadeMDFeFalsa {
public:
    void enviar(TVORaMDFe& m) override
    {
        TVORaMDFe::Operacao op(m);
        m.SetStatus(TStatusVORaMDFe::stMDFeRecepcao);
        // The wait is meant to end by abandonment, long before this limit. The status is set first
        // because the test's timer looks for the sending text while the wait runs.
        m.Aguardar(120000);
        m.SetStatus(TStatusVORaMDFe::stMDFeIdle);
    }
};

} // namespace

TEST_F(TelasMDFe, JanelaDeEsperaEscAbandonaOEnvio)
{
    TDmMDFe& dm = TDmMDFe::global(dados);
    AutoridadeMDFeLenta lenta;
    QWidget pai;
    pai.resize(1024, 768);
    pai.show();
    AutoridadeMDFeComEspera a(&pai, dm, lenta);
    EditorMDFe e(dados, dialogos);
    preencher(e);
    ASSERT_TRUE(e.gravar());
    QString visto;
    QTimer vigia;
    // transmitir blocks until the sending ends, so Esc has to come from a timer started before it
    // and served by the events processed during the wait.
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "JanelaEsperaMDFe" && w->isVisible()) {
                auto* texto = w->findChild<QLabel*>("texto");
                // Any other text means the sending is not yet under way; the next tick looks
                // again.
                if (!texto || texto->text() != "Enviando dados do MDFe...")
                    return;
                visto = texto->text();
                capturarJanela(&pai, "mdfe-espera");
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(w, &esc);
                vigia.stop();
            }
    });
    vigia.start(20);
    EXPECT_FALSE(e.transmitir(dm, a));
    // Covers the case where the window never appeared and the timer is still running.
    vigia.stop();
    EXPECT_EQ(visto, "Enviando dados do MDFe...");
    EXPECT_TRUE(ultimaCTe(dialogos).startsWith("ERRO:")) << ultimaCTe(dialogos).toStdString();
    // Abandoning leaves the manifest open and ready to send again, with the engine's abandoned
    // flag cleared for the next attempt.
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) FROM MDFE_MASTER WHERE CODIGO = ?", {e.codigo()}).toString(), "A");
    EXPECT_TRUE(e.podeTransmitir());
    EXPECT_FALSE(dm.VORaMDFe.Abandonado());
}
