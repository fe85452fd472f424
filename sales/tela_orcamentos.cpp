/*
 * Shows the quotes list: a period filter, status tabs, a seven-column grid, a total and a row of
 * command buttons, with a small print panel laid over the list when asked for. The commands end in
 * m_logica, and the logic calls back through abrirEditor when an editor has to open. abrir fits
 * the buttons to the user's rights, and mostrar turns the logic's rows into text.
 */
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "pos/printing/impressao.h"
#include "sales/telas.h"
#include "sales/telas_lista.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::vendas {

TfrmOrcamento::TfrmOrcamento(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : ListaVendasDe(dados, dialogos, pai, dados, dialogos)
{
    setObjectName(QStringLiteral("frmOrcamento"));
    setWindowTitle(QStringLiteral("Orçamento"));
    // The widths cut to the pixel, a wider gap before the search and the platform's alternate row
    // colour: this list has always looked so. The number's column leaves room for the ordering mark.
    m_partes = {0.075, 0.09, 0.285, 0.21, 0.16, 0.05, 0.09};
    m_partesArredondadas = false;
    // Columns count from 0 in the order of mostrar's row, so 0 is the quote's number and 6 its
    // total. Moving a column there means changing this list, m_partes and m_tituloDoPeriodo too.
    m_direita = {0, 6};
    m_teclas = {{Qt::Key_F2, QStringLiteral("F2 | Novo")}, {Qt::Key_F3, QStringLiteral("F3 | Alterar")}, {Qt::Key_F4, QStringLiteral("F4 - Cancelar")}, {Qt::Key_F5, QStringLiteral("F5 | Atualizar")}, {Qt::Key_F6, QStringLiteral("F6 | Imprimir")}, {Qt::Key_F7, QStringLiteral("F7 | Visualizar")}, {Qt::Key_F9, QStringLiteral("F9 | Email")}, {Qt::Key_F10, QStringLiteral("F10 Enviar")}};
    // A click on the date's title: the date is searched through the period.
    m_tituloDoPeriodo = 1;
    QVBoxLayout* raiz = montarFiltro(m_logica.inicio, m_logica.fim, 20);
    m_abas = new QTabBar;
    for (const char* a : {"Todos", "Aberto", "Fechado", "Cancelado", "Importado"})
        m_abas->addTab(QString::fromUtf8(a));
    m_abas->setFocusPolicy(Qt::NoFocus);
    raiz->addWidget(m_abas);
    montarGrade(raiz, 7, 1);
    m_grade->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background: silver; color: black; font-weight: bold; }"));
    m_total = linhaTotal(raiz, QStringLiteral("TOTAL  |"));

    m_novo = botaoComando(QStringLiteral("F2 | Novo"), 34);
    m_alterar = botaoComando(QStringLiteral("F3 | Alterar"), 34);
    m_cancelar = botaoComando(QStringLiteral("F4 - Cancelar"), 34);
    auto* atualizar = botaoComando(QStringLiteral("F5 | Atualizar"), 34);
    auto* imprimir = botaoComando(QStringLiteral("F6 | Imprimir"), 34);
    auto* visualizar = botaoComando(QStringLiteral("F7 | Visualizar"), 34);
    auto* email = botaoComando(QStringLiteral("F9 | Email"), 34);
    auto* whats = botaoComando(QStringLiteral("F10 Enviar"), 34);
    linhaBotoes(raiz, {m_novo, m_alterar, m_cancelar, atualizar, imprimir, visualizar, email, whats});

    // The print panel, over the list while shown: a smaller box, its title in the plain size.
    const PainelImpressao painel = vendas::painelImpressao(this, QStringLiteral("Impressão | Orçamento"));
    m_painel = painel.painel;
    QFont ft = m_painel->font();
    ft.setBold(true);
    painel.titulo->setFont(ft);
    m_painel->resize(360, 110);

    m_logica.abrirEditor = [this](OrcamentosLogica::ModoEditor m, int c) { abrirEditor(m, c); };
    ligar({m_abas}, false);
    // A double click presses the F3 button instead of calling the logic, so it follows the
    // button's state: when abrir has hidden it for lack of the edit right, the double click does
    // nothing.
    connect(m_grade, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_alterar->isVisible())
            m_alterar->click();
    });
    acao(m_novo, [this] { m_logica.novo(); });
    acao(m_alterar, [this] { m_logica.alterar(); });
    acao(m_cancelar, [this] { m_logica.cancelar(); });
    acao(atualizar, [this] { m_logica.atualizar(); });
    acao(visualizar, [this] { m_logica.visualizar(); });
    acao(email, [this] { m_logica.enviarEmail(); });
    acao(whats, [this] { m_logica.enviarWhatsApp(); });
    connect(imprimir, &QPushButton::clicked, this, [this] {
        // Centred across, and a little above the middle: in a window 710 high with the panel's
        // 110, half of the free 600 is 300, and 0.7 of that puts the top at 210. Worked out at
        // each click, so a resized window is followed.
        m_painel->move((width() - m_painel->width()) / 2, static_cast<int>((height() - m_painel->height()) / 2 * 0.7));
        m_painel->show();
        m_painel->raise();
    });
    // The list is shown again after either; the preview closes the panel, the roll keeps it.
    acao(painel.visualizar, [this] {
        m_logica.visualizarRelatorio();
        m_painel->hide();
    });
    acao(painel.bobina, [this] { m_logica.imprimirBobina(pos::TDMImpressao::global(m_dados)); });
}

TfrmOrcamento::~TfrmOrcamento() = default;

// A new quote ignores codigo; otherwise the quote is loaded first, and if that fails no window is
// shown. The editor lives on this stack frame, so aoAbrirEditor, which replaces exec when set,
// must not keep the reference after it returns.
void TfrmOrcamento::abrirEditor(OrcamentosLogica::ModoEditor modo, int codigo)
{
    TfrmCadOrcamento editor(m_dados, m_dialogos, this);
    OrcamentoEditorLogica& e = editor.logica();
    if (modo == OrcamentosLogica::ModoEditor::Novo)
        e.novo();
    else if (!e.abrir(codigo, modo == OrcamentosLogica::ModoEditor::Alterar))
        return;
    e.setModo(modo == OrcamentosLogica::ModoEditor::Visualizar ? OrcamentoEditorLogica::Modo::Visualizacao
                                                               : OrcamentoEditorLogica::Modo::Edicao);
    editor.carregar();
    if (aoAbrirEditor)
        aoAbrirEditor(editor);
    else
        editor.exec();
}

// The rights are loaded first because the three buttons depend on them. Cancelling has no right of
// its own here and follows the edit right.
void TfrmOrcamento::abrir()
{
    carregarDireitos();
    m_novo->setVisible(m_logica.podeIncluir);
    m_alterar->setVisible(m_logica.podeEditar);
    m_cancelar->setVisible(m_logica.podeEditar);
}

void TfrmOrcamento::localizar()
{
    pesquisarNoPeriodo(m_abas);
}

void TfrmOrcamento::mostrar()
{
    preencherCom([](const LinhaListaOrcamento& l) {
        return QStringList {QString::number(l.codigo), l.data.toString(QStringLiteral("dd/MM/yyyy")), l.cliente, l.vendedor, l.cidade,
                            l.uf, l.total.toStringBR(2)};
    });
}

} // namespace quorel::vendas
