// The program's menu as the program wires it (registrarTudo): every menu item and tool button run
// through the real main window, offscreen, on a new company. What still answers "Em construção"
// (or that its report is not available) must be exactly the short list below, each with its
// reason: an item a subsystem forgot to register, or a new item with no screen, fails here.
#include "app/shell/gerador_dados.h"
#include "app/shell/menu.h"
#include "app/shell/menu_comandos.h"
#include "app/shell/principal.h"
#include "app/tests/ambiente.h"
#include "app/tests/janela_principal.h"
#include "issuing/editor_produto.h"
#include "desks/transport/telas_mdfe.h"
#include "program/registro.h"
#include "stock/purchases/lista_compras.h"
#include "testsupport/captura.h"

#include "app/shell/tabhost.h"

#include <QApplication>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace quorel::teste {
namespace {

// The items whose screen is truly not built, each with the reason. Every item of the menu opens
// its screen today, so the list is empty: an item added to the menu without a screen, or a
// registration dropped from the program's wiring, shows up here.
const QMap<QString, QString>& itensNaoConstruidos()
{
    static const QMap<QString, QString> itens {};
    return itens;
}

// While it lives, every modal window that opens gets one Esc, as a user would press it (a question
// the screen asks on leaving is answered Yes). A window still open on the next tick did not close
// with Esc: its title is kept and it is closed by force, so the run goes on.
class FechaComEsc {
public:
    explicit FechaComEsc(DialogosRoteiro& dialogos)
        : m_dialogos(dialogos)
    {
        m_timer.setInterval(15);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { passo(); });
        m_timer.start();
    }
    const QStringList& naoFecharam() const { return m_naoFecharam; }

private:
    void passo()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            return;
        if (w == m_ultima) {
            m_naoFecharam << w->windowTitle();
            if (auto* d = qobject_cast<QDialog*>(w))
                d->done(QDialog::Rejected);
            else
                w->close();
            return;
        }
        m_ultima = w;
        m_dialogos.confirmacoes = {true, true, true};
        QWidget* alvo = w->focusWidget() ? w->focusWidget() : w;
        tecla(alvo, Qt::Key_Escape);
    }

    DialogosRoteiro& m_dialogos;
    QTimer m_timer;
    QPointer<QWidget> m_ultima;
    QStringList m_naoFecharam;
};

// The windows on screen besides the main window (and the menus and tips, which close themselves).
QStringList janelasVisiveis(const QWidget* principal)
{
    QStringList r;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != principal && w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
            r << (w->windowTitle().isEmpty() ? w->objectName() : w->windowTitle());
    return r;
}

class MenuDoPrograma : public AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        registrarTudo();
        empresaEUsuarioDaJanela(*this, servicos);
        janela = std::make_unique<TfrmPrincipal>(dados, dialogos, servicos);
        janela->resize(1024, 768);
        ASSERT_TRUE(janela->FormShow()) << dialogos.mensagens().join(u'|').toStdString();
        janela->Timer3()->stop();
    }
    void TearDown() override { janela.reset(); }

    // Runs a command; true when it answered that its screen or report is not built.
    bool semTela(const EntradaMenu& e, const std::function<void()>& comando)
    {
        const qsizetype antes = dialogos.registros.size();
        EXPECT_NO_THROW(comando()) << e.nome.toStdString();
        QCoreApplication::processEvents();
        const RelatorioMenu* rel = relatorioDoMenu(e.nome);
        for (qsizetype i = antes; i < dialogos.registros.size(); ++i) {
            const QString& t = dialogos.registros[i].texto;
            if (t == mensagemEmConstrucao(e.legenda) || (rel && t == mensagemRelatorioIndisponivel(rel->arquivo)))
                return true;
        }
        return false;
    }

    // Every menu item and tool button run once; the items (name, caption) that answered that
    // their screen is not built. "Sair" would end the window.
    QMap<QString, QString> itensSemTela()
    {
        FechaModais fecha;
        QMap<QString, QString> achados;
        for (const EntradaMenu& e : tabelaMenu()) {
            if (e.pai.isEmpty() || e.legenda == QLatin1String("-") || e.nome == QLatin1String("MnSair"))
                continue;
            if (semTela(e, [&] { janela->executar(e.nome); }))
                achados.insert(e.nome, e.legenda);
        }
        for (const BotaoFerramenta& b : tabelaBotoes()) {
            if (b.nome == QLatin1String("btnSair"))
                continue;
            const EntradaMenu* e = entradaMenu(b.item);
            EXPECT_NE(e, nullptr) << b.nome.toStdString();
            if (e && semTela(*e, [&] { janela->botao(b.nome)->click(); }))
                achados.insert(e->nome, e->legenda);
        }
        return achados;
    }

    void conferir(const QMap<QString, QString>& achados)
    {
        QStringList sobrando, faltando;
        for (auto it = achados.cbegin(); it != achados.cend(); ++it)
            if (!itensNaoConstruidos().contains(it.key()))
                sobrando << it.key() + QStringLiteral(" (") + it.value() + u')';
        for (auto it = itensNaoConstruidos().cbegin(); it != itensNaoConstruidos().cend(); ++it)
            if (!achados.contains(it.key()))
                faltando << it.key();
        EXPECT_TRUE(sobrando.isEmpty()) << "answer that their screen is not built, and are not listed: "
                                        << sobrando.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(faltando.isEmpty()) << "listed as not built, yet open a screen: "
                                        << faltando.join(QStringLiteral(", ")).toStdString();
    }

    PrincipalLogica::Servicos servicos;
    std::unique_ptr<TfrmPrincipal> janela;
};

TEST_F(MenuDoPrograma, SoOsItensSemTelaConstruidaRespondemEmConstrucao)
{
    janela->show();
    capturar(janela.get(), QStringLiteral("programa-principal"));
    conferir(itensSemTela());
}

// Every screen a menu item opens closes with Esc, as the user leaves it, and leaves no window on the
// screen: a modal window with one Esc (answering Yes to a question on leaving), a tab screen with
// one Esc to the control that has its focus.
TEST_F(MenuDoPrograma, EscFechaCadaTelaSemDeixarJanela)
{
    janela->show();
    QStringList naoFecham, sobram;
    for (const EntradaMenu& e : tabelaMenu()) {
        if (e.pai.isEmpty() || e.legenda == QLatin1String("-") || (e.modo != ModoTela::Aba && e.modo != ModoTela::Modal))
            continue;
        const QString nome = e.nome + QStringLiteral(" (") + e.legenda + u')';
        {
            FechaComEsc esc(dialogos);
            EXPECT_NO_THROW(janela->executar(e.nome)) << nome.toStdString();
            QCoreApplication::processEvents();
            for (const QString& t : esc.naoFecharam())
                naoFecham << nome + QStringLiteral(": ") + t;
        }
        dialogos.confirmacoes.clear();
        if (e.modo == ModoTela::Aba && janela->FTDI() && janela->FTDI()->count() > 0) {
            TTDI* abas = janela->FTDI();
            QWidget* tela = abas->Formulario(abas->currentIndex());
            const int antes = abas->count();
            dialogos.confirmacoes = {true, true, true};
            FechaComEsc esc(dialogos); // a question in a window of its own
            tecla(tela && tela->focusWidget() ? tela->focusWidget() : tela, Qt::Key_Escape);
            QCoreApplication::processEvents();
            dialogos.confirmacoes.clear();
            if (abas->count() >= antes) {
                naoFecham << nome;
                abas->Fechar(true);
            }
        }
        if (const QStringList v = janelasVisiveis(janela.get()); !v.isEmpty()) {
            sobram << nome + QStringLiteral(": ") + v.join(QStringLiteral(", "));
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != janela.get() && w->isVisible())
                    w->close();
        }
    }
    EXPECT_TRUE(naoFecham.isEmpty()) << "do not close with Esc: " << naoFecham.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(sobram.isEmpty()) << "leave a window behind: " << sobram.join(QStringLiteral("; ")).toStdString();
}

// Two items open another screen by the company's settings (a company that issues CF-e, a garment
// shop): the other screen is wired too.
TEST_F(MenuDoPrograma, AsVariantesDaEmpresaTambemTemTela)
{
    sql("UPDATE VENDAS_PARAMETROS SET TIPO_APLICATIVO = 'S'");
    sql("UPDATE EMPRESA SET LOJA_ROUPA = 'S'");
    janela->executar(QStringLiteral("MnTroca")); // the settings are read at the next load
    ASSERT_EQ(janela->acao(QStringLiteral("MnNFCe"))->text(), QStringLiteral("SAT"));
    conferir(itensSemTela());
}

// The hooks the screens call, which answer "Em construção" (or do nothing) while unset, are set by
// the program's wiring: the product register of the fiscal screens, the supplier XML import of the
// purchases list, the document import of the MDF-e editor, the e-mail of "Enviar Sped", the menu's
// report opener, the dashboard, and the people and the schema update of the data generator.
TEST_F(MenuDoPrograma, GanchosDasTelasDefinidosPeloPrograma)
{
    EXPECT_TRUE(static_cast<bool>(servicosGerador().pessoas));
    EXPECT_TRUE(static_cast<bool>(servicosGerador().atualizar));
    EXPECT_TRUE(issuing::temEditorProduto());
    EXPECT_TRUE(static_cast<bool>(compras::importacaoXmlCompra()));
    EXPECT_TRUE(static_cast<bool>(mdfe::TfrmCadMDFe::importacao()));
    EXPECT_TRUE(static_cast<bool>(abridorEmail()));
    EXPECT_TRUE(temAbridorRelatorio());
    const TelaRegistrada* painel = telaRegistrada(QString::fromLatin1(kTelaDashboard));
    ASSERT_NE(painel, nullptr);
    EXPECT_TRUE(static_cast<bool>(painel->fabrica));
}

} // namespace
} // namespace quorel::teste
