/*
 * Builds the sales list with its item grid, the returns list, and the modal editor for one return,
 * all as widgets over a logic object in m_logica. In the lists, localizar() starts a search from
 * the filter fields and tabs, and mostrar() turns rows into cell texts. The returns list opens the
 * editor through abrirEditor(), which must open the logic before it fills and shows the window.
 * Inside the editor the cycle is lerCabecalho(), a logic call, then a redraw from the logic, with
 * m_carregando separating the window's own cell writes from the user's edits.
 */
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/forms/email.h"
#include "app/forms/tela_registro.h"
#include "people/telas_comum.h"
#include "pos/printing/impressao.h"
#include "sales/telas_lista.h"
#include "sales/telas_vendas.h"
#include "stock/telas_comum.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace quorel::vendas {

// --- the sales list --------------------------------------------------------------------------

TfrmPedidoVenda::TfrmPedidoVenda(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : ListaVendasDe(dados, dialogos, pai, dados, dialogos)
{
    setObjectName(QStringLiteral("frmPedidoVenda"));
    setWindowTitle(QStringLiteral("Pedido de Vendas"));
    // Column indexes here and in the next two lists follow the order of the texts built in
    // mostrar(): 0 is the number, 4 the total, 5 the status. The six shares add up to 0.75 and the
    // seventh column, the type, has none.
    m_partes = {0.07, 0.07, 0.30, 0.15, 0.08, 0.08};
    m_direita = {0, 4};
    // Number, date and status whole, however narrow the screen.
    m_inteiras = {0, 1, 5};
    // Each text repeats the start of a button caption created further down, line break included,
    // so a changed caption needs the same change here.
    m_teclas = {{Qt::Key_F4, QStringLiteral("F4\n")},
                {Qt::Key_F5, QStringLiteral("F5\n")},
                {Qt::Key_F6, QStringLiteral("F6\n")},
                {Qt::Key_F9, QStringLiteral("F9\n")}};
    QVBoxLayout* raiz = montarFiltro(m_logica.inicio, m_logica.fim);

    auto* abas = new QHBoxLayout;
    m_situacao = new QTabBar;
    // Tab order is part of the contract with the logic: localizar() casts the tab index straight
    // to AbaSituacaoVenda, so "Gravado" is value 2. Moving or inserting a tab means changing the
    // enum too. The same holds for the type tabs and AbaTipoVenda.
    for (const char* a : {"Todos", "Aberto", "Gravado", "Fechado", "Cancelado"})
        m_situacao->addTab(QString::fromUtf8(a));
    m_tipo = new QTabBar;
    for (const char* a : {"Pedidos", "Cupom", "Todos"})
        m_tipo->addTab(QString::fromUtf8(a));
    for (auto* t : {m_situacao, m_tipo})
        t->setFocusPolicy(Qt::NoFocus);
    abas->addWidget(m_situacao);
    abas->addStretch();
    abas->addWidget(m_tipo);
    raiz->addLayout(abas);

    montarGrade(raiz, 7, 3);
    m_total = linhaTotal(raiz, QStringLiteral("TOTAL  |"), new QLabel(QStringLiteral("Itens")));
    m_itens = novaGrade(8);
    m_itens->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Qtd"),
                                        QStringLiteral("Preço"), QStringLiteral("Valor Item"), QStringLiteral("Desconto"),
                                        QStringLiteral("Total")});
    m_itens->setFocusPolicy(Qt::NoFocus);
    raiz->addWidget(m_itens, 2);

    m_cancelar = botaoComando(QStringLiteral("F4\nCancelar"), 44);
    m_atualizar = botaoComando(QStringLiteral("F5\nAtualizar"), 44);
    m_imprimir = botaoComando(QStringLiteral("F6\nImprimir"), 44);
    auto* email = botaoComando(QStringLiteral("F9\nEmail"), 44);
    linhaBotoes(raiz, {m_cancelar, m_atualizar, m_imprimir, email});

    // The panel shows this box, but its state is read only when a print button is clicked, so both
    // the roll print and the preview use the choice as it stands at that moment.
    m_entrega = new QCheckBox(QStringLiteral("Imprime Endereço do Cliente"));
    const PainelImpressao painel = painelImpressao(this, QStringLiteral("Impressão | Pedido de Venda"), m_entrega);
    m_painel = painel.painel;

    ligar({m_situacao, m_tipo}, true);
    acao(m_cancelar, [this] { m_logica.cancelar(); });
    acao(m_atualizar, [this] { m_logica.atualizar(); });
    // This button only opens the panel; the printing itself starts from the panel's own buttons,
    // wired below.
    connect(m_imprimir, &QPushButton::clicked, this, [this] { mostrarPainel(m_painel); });
    acaoDoPainel(painel.bobina, false,
                 [this] { m_logica.imprimirBobina(pos::TDMImpressao::global(m_dados), m_entrega->isChecked()); });
    acaoDoPainel(painel.visualizar, true, [this] { m_logica.visualizar(m_entrega->isChecked()); });
    // While the e-mail is prepared and sent neither it nor the print can start again.
    connect(email, &QPushButton::clicked, this, [this, email] {
        email->setEnabled(false);
        m_imprimir->setEnabled(false);
        pessoas::executar(m_dialogos, [this] { m_logica.enviarEmail(); });
        email->setEnabled(true);
        m_imprimir->setEnabled(true);
    });
}

TfrmPedidoVenda::~TfrmPedidoVenda() = default;

void TfrmPedidoVenda::abrir()
{
    m_dados.CriaPastas();
    // The logic opens first, and only then is podeCancelar read to show or hide the cancel button.
    pessoas::executar(m_dialogos, [this] { m_logica.abrir(); });
    m_cancelar->setVisible(m_logica.podeCancelar);
    const int largura = larguraUtil();
    // Seven shares for eight columns, 0.84 in all; the last column, Total, is not sized here. With
    // 1000 usable pixels the product column gets 380, and the cast drops any fraction.
    const double partesItens[] = {0.05, 0.07, 0.38, 0.07, 0.09, 0.09, 0.09};
    for (int i = 0; i < 7; ++i)
        m_itens->setColumnWidth(i, static_cast<int>(largura * partesItens[i]));
}

void TfrmPedidoVenda::localizar()
{
    // A refused period ends the search here, before the tabs are copied, so the logic keeps its
    // earlier tab choices and the list is not searched again.
    if (!m_logica.definirPeriodo(m_inicio->date().toString(QStringLiteral("dd/MM/yyyy")),
                                 m_fim->date().toString(QStringLiteral("dd/MM/yyyy"))))
        return;
    m_logica.abaSituacao = static_cast<AbaSituacaoVenda>(m_situacao->currentIndex());
    m_logica.abaTipo = static_cast<AbaTipoVenda>(m_tipo->currentIndex());
    pesquisar();
}

// The second function gives the base each row's status next to its texts. The item grid is redrawn
// afterwards because a new set of rows can leave it showing items of another sale.
void TfrmPedidoVenda::mostrar()
{
    preencherCom(
        [](const LinhaPedidoVenda& l) {
        return QStringList {QString::number(l.codigo), l.data.toString(QStringLiteral("dd/MM/yyyy")), l.cliente, l.vendedor,
                            l.total.toStringBR(2), textoSituacaoVenda(l.situacao), textoTipoVenda(l.tipo)};
        },
        [](const LinhaPedidoVenda& l) { return l.situacao; });
    mostrarItens();
}

void TfrmPedidoVenda::linhaEscolhida(int linha)
{
    // The base handles the new row first, since itens() takes no row argument and answers from
    // what the logic already holds.
    ListaVendasDe::linhaEscolhida(linha);
    mostrarItens();
}

void TfrmPedidoVenda::mostrarItens()
{
    // Starts empty, so when the fetch assigns nothing the grid drops to zero rows and does not
    // keep the items of the sale shown before.
    QList<ItemPedidoVenda> itens;
    pessoas::executar(m_dialogos, [&] { itens = m_logica.itens(); });
    m_itens->setRowCount(itens.size());
    for (int i = 0; i < itens.size(); ++i) {
        const ItemPedidoVenda& it = itens[i];
        const QStringList v {QString::number(it.item), QString::number(it.produto), it.descricao, it.qtd.toStringBR(3),
                             it.preco.toStringBR(2), it.valorItem.toStringBR(2), it.desconto.toStringBR(2), it.total.toStringBR(2)};
        for (int c = 0; c < v.size(); ++c)
            m_itens->setItem(i, c, celulaDaLista(v[c], c != 2));
    }
}

// --- the return editor -------------------------------------------------------------------------

TfrmCadDevolucao::TfrmCadDevolucao(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("frmCadDevolucao"));
    setWindowTitle(QStringLiteral("Devolução de Venda"));
    resize(1000, 640);
    auto* raiz = new QVBoxLayout(this);
    m_situacao = rotuloGrande(QString());
    m_situacao->setAlignment(Qt::AlignCenter);
    raiz->addWidget(m_situacao);
    auto* cab = new QGridLayout;
    m_venda = new QLineEdit;
    m_importar = botaoComando(QStringLiteral("Importar Venda"), 28);
    m_data = campoData(QDate::currentDate());
    m_cliente = new QLineEdit;
    m_vendedor = new QLineEdit;
    // Both fields are filled by carregar() alone. Without focus they are also skipped when Enter
    // moves on to the next field.
    for (auto* l : {m_cliente, m_vendedor}) {
        l->setReadOnly(true);
        l->setFocusPolicy(Qt::NoFocus);
    }
    m_tipo = new QComboBox;
    // The blank entry at index 0 stands for no type chosen, and carregar() falls back to it when
    // the logic's type is not in the list.
    m_tipo->addItem(QString());
    m_tipo->addItems(DevolucaoLogica::tipos());
    m_obs = new QLineEdit;
    m_obs->setMaxLength(50);
    cab->addWidget(new QLabel(QStringLiteral("Venda nº")), 0, 0);
    cab->addWidget(m_venda, 0, 1);
    cab->addWidget(m_importar, 0, 2);
    cab->addWidget(new QLabel(QStringLiteral("Data")), 0, 3);
    cab->addWidget(m_data, 0, 4);
    cab->addWidget(new QLabel(QStringLiteral("Cliente")), 1, 0);
    cab->addWidget(m_cliente, 1, 1, 1, 2);
    cab->addWidget(new QLabel(QStringLiteral("Vendedor")), 1, 3);
    cab->addWidget(m_vendedor, 1, 4);
    cab->addWidget(new QLabel(QStringLiteral("Tipo de Devolução")), 2, 0);
    cab->addWidget(m_tipo, 2, 1, 1, 2);
    cab->addWidget(new QLabel(QStringLiteral("Observação")), 2, 3);
    cab->addWidget(m_obs, 2, 4);
    cab->setColumnStretch(1, 1);
    cab->setColumnStretch(4, 1);
    raiz->addLayout(cab);

    m_grade = novaGrade(8, true);
    // Columns 3 and 6 both show the line's price, but only column 3 can be edited; column 5 is the
    // returned quantity. mostrarLinhas() and celulaAlterada() rely on these positions.
    m_grade->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Preço"),
                                        QStringLiteral("Qtd.Vendida"), QStringLiteral("Qtd.Devolvida"), QStringLiteral("Preço"),
                                        QStringLiteral("Total Devolvido")});
    m_grade->setColumnWidth(0, 50);
    m_grade->setColumnWidth(1, 70);
    m_grade->setColumnWidth(2, 330);
    raiz->addWidget(m_grade, 1);
    auto* dica = new QLabel(QStringLiteral("     Clique nas teclas CTRL + Delete para excluir ITEM"));
    m_total = linhaTotal(raiz, QStringLiteral("TOTAL  |"), dica);
    m_gravar = botaoComando(QStringLiteral("F2 | Gravar"), 36);
    m_finalizar = botaoComando(QStringLiteral("F3 - Finalizar"), 36);
    m_sair = botaoComando(QStringLiteral("F12 | Sair"), 36);
    linhaBotoes(raiz, {m_gravar, m_finalizar, m_sair});

    connect(m_importar, &QPushButton::clicked, this, [this] {
        // The typed sale number has to reach the logic before the import runs, because carregar()
        // then overwrites the fields with the logic's values.
        lerCabecalho();
        pessoas::executar(m_dialogos, [this] { m_logica.importarVenda(); });
        carregar();
        if (m_grade->rowCount() > 0) {
            m_grade->setFocus();
            // Column 5 is the returned quantity, so the user can start typing at once. With no
            // lines imported the focus is left alone.
            m_grade->setCurrentCell(0, 5);
        }
    });
    connect(m_gravar, &QPushButton::clicked, this, [this] {
        lerCabecalho();
        pessoas::executar(m_dialogos, [this] { m_logica.gravar(); });
        carregar();
    });
    connect(m_finalizar, &QPushButton::clicked, this, [this] {
        // Taking the focus away from the grid closes an open cell editor and commits its text,
        // which runs celulaAlterada() and saves that line before the return is finalized.
        m_obs->setFocus();
        lerCabecalho();
        bool feito = false;
        pessoas::executar(m_dialogos, [&] { feito = m_logica.finalizar(); });
        // The window closes only when the logic reports success; otherwise it stays open and shows
        // the state the logic is left in.
        if (feito)
            accept();
        else
            carregar();
    });
    connect(m_sair, &QPushButton::clicked, this, [this] {
        if (m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair da tela?")))
            reject();
    });
    connect(m_grade, &QTableWidget::cellChanged, this, &TfrmCadDevolucao::celulaAlterada);
    for (QWidget* w : std::initializer_list<QWidget*> {m_venda, m_data, m_tipo, m_obs, m_grade})
        w->installEventFilter(this);
}

TfrmCadDevolucao::~TfrmCadDevolucao() = default;

// Copies the header fields into the logic. It must run before a logic call that is followed by
// carregar(), or whatever the user typed since the last load would be replaced by the old values.
void TfrmCadDevolucao::lerCabecalho()
{
    m_logica.vendaDigitada = m_venda->text();
    m_logica.data = m_data->date();
    m_logica.tipo = m_tipo->currentText();
    m_logica.obs = m_obs->text().toUpper();
}

void TfrmCadDevolucao::carregar()
{
    // Filling the grid emits cellChanged for the cells it sets; the flag makes celulaAlterada()
    // ignore those signals.
    m_carregando = true;
    const bool editavel = m_logica.editavel();
    m_venda->setText(m_logica.vendaDigitada);
    // An invalid date in the logic is shown as today, and the next lerCabecalho() passes that date
    // back.
    m_data->setDate(m_logica.data.isValid() ? m_logica.data : QDate::currentDate());
    m_cliente->setText(m_logica.nomeCliente);
    m_vendedor->setText(m_logica.nomeVendedor);
    // findText() gives -1 for a type that is not listed, and max() turns it into 0, the blank
    // entry.
    m_tipo->setCurrentIndex(std::max(0, m_tipo->findText(m_logica.tipo)));
    m_obs->setText(m_logica.obs);
    m_situacao->setText(m_logica.textoSituacao());
    for (QWidget* w : std::initializer_list<QWidget*> {m_venda, m_data, m_tipo, m_obs, m_importar})
        w->setEnabled(editavel);
    m_gravar->setEnabled(editavel);
    m_finalizar->setEnabled(editavel);
    mostrarLinhas();
    m_carregando = false;
}

void TfrmCadDevolucao::mostrarLinhas()
{
    // Restores the earlier value at the end instead of plain false, because carregar() calls this
    // while its own flag is set and a nested call must not clear it early.
    const bool anterior = m_carregando;
    m_carregando = true;
    const auto& ls = m_logica.linhas();
    m_grade->setRowCount(ls.size());
    for (int i = 0; i < ls.size(); ++i) {
        const LinhaDevolucao& l = ls[i];
        const QStringList v {QString::number(l.item), QString::number(l.produto), l.descricao, l.preco.toStringBR(2),
                             l.qtdVendida.toStringBR(3), l.qtd.toStringBR(3), l.preco.toStringBR(2), l.total.toStringBR(2)};
        for (int c = 0; c < v.size(); ++c) {
            auto* it = celulaDaLista(v[c], c != 2);
            // Only price and returned quantity open for typing, and only while the logic allows
            // editing. Item flags are set before setItem(), which hands the cell to the grid and
            // deletes the one it replaces.
            if ((c == 3 || c == 5) && m_logica.editavel())
                it->setFlags(it->flags() | Qt::ItemIsEditable);
            m_grade->setItem(i, c, it);
        }
    }
    m_total->setText(m_logica.total.toStringBR(2));
    m_carregando = anterior;
}

// Saves one edited cell. Signals raised by a redraw, from other columns or for rows the logic does
// not have are dropped first, so the index into linhas() is valid below.
void TfrmCadDevolucao::celulaAlterada(int linha, int coluna)
{
    if (m_carregando || (coluna != 3 && coluna != 5) || linha < 0 || linha >= m_logica.linhas().size())
        return;
    // A copy, not a reference, so the untouched value of the pair stays the same whatever
    // salvarLinha() does to the list.
    const LinhaDevolucao l = m_logica.linhas()[linha];
    // Reads Brazilian notation: "1.234,50" loses its dot, then the comma becomes a dot, giving
    // "1234.50". A dot is therefore taken as a thousands mark, never as the decimal point.
    const std::optional<Currency> v = Currency::parse(QString(m_grade->item(linha, coluna)->text()).remove(u'.').replace(u',', u'.'));
    // Text that is not a number is discarded by redrawing, which puts the logic's value back in
    // the cell.
    if (!v) {
        mostrarLinhas();
        return;
    }
    lerCabecalho();
    pessoas::executar(m_dialogos, [&] {
        // salvarLinha() takes quantity and price together, so the edited one comes from the cell
        // and the other from the line as it was.
        if (coluna == 5)
            m_logica.salvarLinha(linha, *v, l.preco);
        else
            m_logica.salvarLinha(linha, l.qtd, *v);
    });
    // Runs whether or not the save went through: the grid and the total show what the logic now
    // holds, not what was typed.
    mostrarLinhas();
}

void TfrmCadDevolucao::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2: clicarSeHabilitado(m_gravar); return;
    case Qt::Key_F3: clicarSeHabilitado(m_finalizar); return;
    case Qt::Key_F12:
    // Escape goes through the exit button as F12 does, so it asks for confirmation; left to
    // QDialog it would close the window at once.
    case Qt::Key_Escape: m_sair->click(); return;
    default: break;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmCadDevolucao::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const int t = k->key();
    if (o == m_grade) {
        // Plain Delete is not caught and goes on to the grid; only with Ctrl, and while editing is
        // allowed, does it remove the current line.
        if (t == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier) && m_logica.editavel()) {
            const int linha = m_grade->currentRow();
            pessoas::executar(m_dialogos, [&] { m_logica.excluirLinha(linha); });
            mostrarLinhas();
            return true;
        }
        if (t == Qt::Key_F12)
            return true; // the grid keeps F12 from closing the editor
        // F2 is normally the grid's own key for opening a cell editor. Passing both keys to the
        // window and swallowing them here makes them save and finalize from inside the grid too.
        if (t == Qt::Key_F2 || t == Qt::Key_F3) {
            keyPressEvent(k);
            return true;
        }
        return QDialog::eventFilter(o, e);
    }
    if (t == Qt::Key_F2 || t == Qt::Key_F3 || t == Qt::Key_F12) {
        keyPressEvent(k);
        return true;
    }
    // In the sale number Enter imports the sale; in the other header fields it moves to the next
    // one. Swallowing the key also keeps the dialog from pressing one of its buttons in response.
    if (t == Qt::Key_Return || t == Qt::Key_Enter) {
        if (o == m_venda) {
            m_importar->click();
            return true;
        }
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// --- the returns list ----------------------------------------------------------------------------

TfrmDevolucao::TfrmDevolucao(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : ListaVendasDe(dados, dialogos, pai, dados, dialogos)
{
    setObjectName(QStringLiteral("frmDevolucao"));
    setWindowTitle(QStringLiteral("Devolução de Venda"));
    // Seven shares for seven columns, in the order mostrar() builds the texts: return number, sale
    // number, date, client, salesperson, type, total.
    m_partes = {0.063, 0.082, 0.082, 0.25, 0.15, 0.13, 0.08};
    m_direita = {0, 1, 6};
    m_inteiras = {0, 1, 2, 5};
    m_teclas = {{Qt::Key_F2, QStringLiteral("F2 |")},
                {Qt::Key_F3, QStringLiteral("F3 |")},
                {Qt::Key_F4, QStringLiteral("F4 |")},
                {Qt::Key_F5, QStringLiteral("F5 |")},
                {Qt::Key_F7, QStringLiteral("F7 |")}};
    QVBoxLayout* raiz = montarFiltro(m_logica.inicio, m_logica.fim);
    m_abas = new QTabBar;
    for (const char* a : {"Todas", "Aberta", "Fechada"})
        m_abas->addTab(QString::fromUtf8(a));
    m_abas->setFocusPolicy(Qt::NoFocus);
    m_abas->setExpanding(false);
    raiz->addWidget(m_abas);
    montarGrade(raiz, 7, 1);
    m_grade->setStyleSheet(QStringLiteral("QTableWidget { background: rgb(245, 248, 250); alternate-background-color: rgb(231, 236, 241); } "
                                          "QTableWidget::item:selected { background: silver; color: black; font-weight: bold; }"));
    m_total = linhaTotal(raiz, QStringLiteral("TOTAL DE DEVOLUÇÕES |"));
    m_novo = botaoComando(QStringLiteral("F2 | Novo"), 36);
    m_alterar = botaoComando(QStringLiteral("F3 | Alterar"), 36);
    auto* ver = botaoComando(QStringLiteral("F4 | Visualizar"), 36);
    auto* atualizar = botaoComando(QStringLiteral("F5 | Atualizar"), 36);
    auto* imprimir = botaoComando(QStringLiteral("F7 | Imprimir"), 36);
    linhaBotoes(raiz, {m_novo, m_alterar, ver, atualizar, imprimir});

    ligar({m_abas}, true);
    connect(m_grade, &QTableWidget::cellDoubleClicked, this, [this] {
        // abrir() hides this button when podeEditar is false, so the check stops a double click
        // from editing where the button is not offered.
        if (m_alterar->isVisible())
            m_alterar->click();
    });
    connect(m_novo, &QPushButton::clicked, this, [this] { abrirEditor(DevolucaoLogica::Modo::Novo); });
    connect(m_alterar, &QPushButton::clicked, this, [this] { abrirEditor(DevolucaoLogica::Modo::Alterar); });
    connect(ver, &QPushButton::clicked, this, [this] { abrirEditor(DevolucaoLogica::Modo::Visualizar); });
    connect(atualizar, &QPushButton::clicked, this, [this] { localizar(); });
    const PainelImpressao painel = painelImpressao(this, QStringLiteral("Impressão | Devolução"));
    m_painel = painel.painel;
    connect(imprimir, &QPushButton::clicked, this, [this] { mostrarPainel(m_painel); });
    // One loop wires both buttons: the preview calls imprimir(false) and the roll imprimir(true).
    // The flag is captured by value because the loop variable is gone by the time of the click.
    for (auto [botao, bobina] : {std::pair {painel.visualizar, false}, std::pair {painel.bobina, true}})
        acaoDoPainel(botao, true, [this, bobina] { m_logica.imprimir(bobina); });
}

TfrmDevolucao::~TfrmDevolucao() = default;

void TfrmDevolucao::abrirEditor(DevolucaoLogica::Modo modo)
{
    const LinhaListaDevolucao* c = m_logica.corrente();
    // Editing and viewing need a current row and quietly do nothing without one. A new return can
    // start from an empty list, in which case the code passed on is 0.
    if (modo != DevolucaoLogica::Modo::Novo && !c)
        return;
    const int codigo = c ? c->codigo : 0;
    TfrmCadDevolucao editor(m_dados, m_dialogos, this);
    bool aberto = false;
    // The logic opens before anything is shown. If it refuses or fails, aberto stays false and the
    // editor is destroyed without appearing.
    pessoas::executar(m_dialogos, [&] { aberto = editor.logica().abrir(modo, codigo); });
    if (!aberto)
        return;
    editor.carregar();
    // When set, the hook receives the filled editor in place of the modal exec(). The editor lives
    // on this stack frame, so the hook must not keep the reference after it returns.
    if (aoAbrirEditor)
        aoAbrirEditor(editor);
    else
        editor.exec();
    // Searches again however the editor was closed, since Gravar can save without closing it and
    // leaving by the exit button may still follow a save. Viewing skips the search.
    if (modo != DevolucaoLogica::Modo::Visualizar)
        localizar();
}

void TfrmDevolucao::abrir()
{
    // The rights are loaded first because the two visibility lines read podeIncluir and
    // podeEditar.
    carregarDireitos();
    m_novo->setVisible(m_logica.podeIncluir);
    m_alterar->setVisible(m_logica.podeEditar);
}

void TfrmDevolucao::localizar()
{
    pesquisarNoPeriodo(m_abas);
}

void TfrmDevolucao::mostrar()
{
    preencherCom([](const LinhaListaDevolucao& l) {
        return QStringList {QString::number(l.codigo), QString::number(l.venda), l.data.toString(QStringLiteral("dd/MM/yyyy")), l.cliente,
                            l.vendedor, l.tipo, l.total.toStringBR(2)};
    });
}

void TfrmDevolucao::keyPressEvent(QKeyEvent* e)
{
    // F8 searches and then leaves the cursor in the search box, ready for the next text; other
    // keys go to the base list.
    if (e->key() == Qt::Key_F8) {
        localizar();
        m_pesquisa->setFocus();
        return;
    }
    ListaVendasDe::keyPressEvent(e);
}

} // namespace quorel::vendas
