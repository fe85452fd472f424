/*
 * Builds the receivables list on top of TelaListaTitulos, either as a tab registered under "MnCR"
 * or inside a modal dialog in cash-register mode. The screen decides little itself: keys, buttons
 * and tab changes hand over to m_logica, which also answers what may be shown or done. The
 * constructor makes the widgets, ties F6 to F11 to their actions and finishes with ligarComuns;
 * atualizarBotoes then sets which buttons are visible and botoesDaLinha which are enabled.
 * Reversal takes its own path: F11 and the page's button call estornar() without asking the state
 * of the bar's button.
 */
#include "finance/receivables/telas_receber.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu.h"
#include "app/shell/supervisor.h"
#include "base/errors.h"
#include "finance/campos_tela.h"
#include "finance/tela_baixa_titulo.h"
#include "finance/receber_widget.h"
#include "finance/telas.h"
#include "finance/valores.h"
#include "report/ui/visualizacao.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

namespace quorel::financeiro {

using namespace tela;

namespace {

void mostrarNaTela(QWidget* pai, const QString& modelo, const relatorio::Dados& d, const relatorio::Variaveis& v)
{
    relatorio::visualizarRelatorio(pai, modelo, d, v);
}

} // namespace

// --- the list ------------------------------------------------------------------------------------

TfrmConsReceber::TfrmConsReceber(TDados& dados, Dialogos& dialogos, ModoCaixa caixa, QWidget* pai)
    : TelaListaTitulos(dados, dialogos, textosListaReceber(), pai, caixa)
{
    m_tipo = new QTabBar(this);
    m_tipo->setObjectName(QStringLiteral("abaTipo"));
    for (const char* t : {"Todos", "Carteira", "Cheques", "Cartão", "Boleto"})
        m_tipo->addTab(QString::fromUtf8(t));
    // A click on a tab leaves the keyboard focus where it was.
    m_tipo->setFocusPolicy(Qt::NoFocus);
    m_abas->addWidget(m_tipo);

    QWidget* pRec = m_baixas->parentWidget();
    QPushButton* estornarR = botaoAcao(pRec, m_botoesBaixas, QStringLiteral("F11 | Estornar"));
    QPushButton* reciboB = botaoAcao(pRec, m_botoesBaixas, QStringLiteral("Recibo"));
    QPushButton* extratoB = botaoAcao(pRec, m_botoesBaixas, QStringLiteral("Extrato"));

    m_painelCarne = new QGroupBox(QStringLiteral("Impressão | Carnê"), this);
    auto* lc = new QHBoxLayout(m_painelCarne);
    QPushButton* visualizarC = botaoAcao(m_painelCarne, lc, QStringLiteral("Visualizar"));
    QPushButton* bobinaC = botaoAcao(m_painelCarne, lc, QStringLiteral("Bobina"));
    QPushButton* sairC = botaoAcao(m_painelCarne, lc, QStringLiteral("Sair"));
    m_painelCarne->hide();
    m_layout->addWidget(m_painelCarne);

    m_layout->addLayout(barraDeBotoes({{Qt::Key_F6, "F6 | Carnê"}, {Qt::Key_F7, "F7 | Boleto"}, {Qt::Key_F8, "F8\nBaixar"}, {Qt::Key_F9, " F9 Baixa\nLote"}, {Qt::Key_F10, "F10\nCobrança"}, {Qt::Key_F11, "F11\nEstornar"}}));

    // The list is filtered again before its rows are counted, so the panel opens on fresh rows and
    // an empty list does not open it.
    ligar(Qt::Key_F6, [this] {
        if (!m_logica.podeCarne())
            return;
        m_logica.filtrar();
        if (m_logica.linhas() > 0)
            m_painelCarne->show();
    });
    ligar(Qt::Key_F7, [this] { m_logica.boleto(); });
    ligar(Qt::Key_F8, [this] { m_logica.baixar(); });
    ligar(Qt::Key_F9, [this] { m_logica.baixarLote(); });
    ligar(Qt::Key_F10, [this] { m_logica.cobranca(); });
    ligar(Qt::Key_F11, [this] { estornar(); });
    // The instalments page's button runs the same reversal, whatever the state of the bar's.
    connect(estornarR, &QPushButton::clicked, this, [this] {
        executar([this] { estornar(); });
        atualizar();
    });
    connect(reciboB, &QPushButton::clicked, this, [this] { executar([this] { m_logica.recibo(baixaSelecionada()); }); });
    connect(extratoB, &QPushButton::clicked, this, [this] { executar([this] { m_logica.extrato(); }); });
    connect(visualizarC, &QPushButton::clicked, this,
            [this] { executar([this] { mostrarNaTela(this, QStringLiteral("Carne.fr3"), m_logica.dadosCarne(), {}); }); });
    connect(bobinaC, &QPushButton::clicked, this,
            [this] { executar([this] { mostrarNaTela(this, QStringLiteral("CarneBobina.fr3"), m_logica.dadosCarne(), {}); }); });
    connect(sairC, &QPushButton::clicked, m_painelCarne, &QWidget::hide);
    // While m_sincronizando is set, a tab change stays on the screen and is not sent back to the
    // logic as if the user had chosen it.
    connect(m_tipo, &QTabBar::currentChanged, this, [this](int i) {
        if (!m_sincronizando)
            executar([this, i] { m_logica.setTipo(i); });
    });
    ligarComuns<TfrmCadReceber>(telaBaixaReceber(), telaLoteReceber(), QStringLiteral("RelReceber.fr3"));
}

// Visibility only; whether a visible button can be pressed for the current row is settled
// separately in botoesDaLinha. The keys looked up must be among those the constructor gave to
// barraDeBotoes.
void TfrmConsReceber::atualizarBotoes()
{
    m_botoes.value(Qt::Key_F6)->setVisible(m_logica.mostraBoletoCarne());
    m_botoes.value(Qt::Key_F7)->setVisible(m_logica.mostraBoleto());
    m_botoes.value(Qt::Key_F9)->setVisible(m_logica.mostraFlags());
    m_botoes.value(Qt::Key_F10)->setVisible(m_logica.mostraCobranca());
    m_dica->setVisible(!m_logica.modoCaixa());
}

void TfrmConsReceber::botoesDaLinha()
{
    m_botoes.value(Qt::Key_F8)->setEnabled(m_logica.podeBaixar());
    m_botoes.value(Qt::Key_F11)->setEnabled(m_logica.podeEstornar());
}

// Without a chosen receipt (r of 0 or less) the page of receipts is opened when there is a current
// title. The logic is called in either case, so it is the logic that answers for a missing choice.
void TfrmConsReceber::estornar()
{
    const int r = baixaSelecionada();
    if (r <= 0 && m_logica.corrente())
        m_paginas->setCurrentIndex(1); // the receipts to choose from
    m_logica.estornar(r);
}

void TfrmConsReceber::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F11) {
        // F11 answers on every receivable: the reversal, or why there is none to make.
        executar([this] { estornar(); });
        atualizar();
        return;
    }
    // Qt numbers the function keys consecutively, so a range test is enough. F11 has already
    // returned above, which leaves F2 to F10 for clicar; other keys go on to the base class.
    if (e->key() >= Qt::Key_F2 && e->key() <= Qt::Key_F11) {
        clicar(e->key());
        return;
    }
    TelaListaTitulos::keyPressEvent(e);
}

// --- registration --------------------------------------------------------------------------------

void registrarTelasReceber()
{
    registrarTela(QStringLiteral("MnCR"), QStringLiteral("TfrmConsReceber"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmConsReceber(d, g, {}, pai); });
}

// Blocks in exec() until the window is closed. The list is a child of the dialog, which lives on
// the stack, so both are gone when the function returns.
void abrirReceberCaixa(TDados& dados, Dialogos& dialogos, int lote, QWidget* pai)
{
    QDialog janela(pai);
    janela.setObjectName(QStringLiteral("TfrmConsReceberCaixa"));
    janela.setWindowTitle(QStringLiteral("Contas à Receber"));
    auto* l = new QVBoxLayout(&janela);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new TfrmConsReceber(dados, dialogos, ModoCaixa {true, lote}, &janela));
    janela.resize(1000, 700);
    janela.exec();
}

} // namespace quorel::financeiro
