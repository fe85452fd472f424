/*
 * Edits one sales quote: a header, a grid of items, notes and totals, all kept by m_logica and
 * mirrored on the screen. carregar() writes the whole quote to the widgets and lerCabecalho()
 * brings the typed header back, so it runs before steps that save, change items or reload the
 * form. Grid edits go through celulaAlterada() to m_logica, and the rows and totals are then
 * redrawn from there. m_carregando is set while code fills the widgets, so that their signals are
 * not taken for user input. eventFilter() handles the keys of single fields, and keyPressEvent()
 * the function keys.
 */
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "db/dataset.h"
#include "people/telas.h"
#include "pos/sale/precos.h"
#include "sales/telas.h"
#include "stock/purchases/telas_compra.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::vendas {

namespace {

// Column positions of the item grid. The header labels in the constructor follow the same order,
// and NumColunas stays last because it is the column count.
enum ColunaItem {
    ColCodigo,
    ColDescricao,
    ColQtd,
    ColUnidade,
    ColPreco,
    ColTotal,
    ColGrade,
    ColLocal,
    NumColunas
};

QString moeda(Currency v)
{
    return v.toStringBR(2);
}

// Strips the punctuation of masks: "12.345-678" becomes "12345678". An unfilled CEP field, whose
// text is just the mask's separators, becomes an empty string.
QString soDigitos(QString t)
{
    static const QRegularExpression naoDigito(QStringLiteral("\\D"));
    return t.remove(naoDigito);
}

// Items are editable by default, so the flag is removed where it is not wanted. The caller passes
// the new item to setItem(), which takes ownership of it.
QTableWidgetItem* celula(const QString& t, bool editavel, bool direita = false)
{
    auto* i = new QTableWidgetItem(t);
    if (!editavel)
        i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    if (direita)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

} // namespace

// Only builds the empty form and its connections. The values, the list of sellers and the enabled
// state come from carregar().
TfrmCadOrcamento::TfrmCadOrcamento(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_dados(dados)
    , m_logica(dados, dialogos)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("frmCadOrcamento"));
    setWindowTitle(QStringLiteral("Lançamento de Orçamento"));
    auto* raiz = new QVBoxLayout(this);

    m_cabecalho = new QWidget;
    auto* g = new QGridLayout(m_cabecalho);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(2);
    // Puts the label at `linha` and its field on the row below, so a line of fields takes two grid
    // rows and the calls use 0, 2, 4 and 6.
    auto campo = [&](const QString& rotulo, int linha, int coluna, int maximo, int span = 1) {
        auto* e = new QLineEdit;
        e->setMaxLength(maximo);
        g->addWidget(new QLabel(rotulo), linha, coluna);
        g->addWidget(e, linha + 1, coluna, 1, span);
        return e;
    };
    m_numero = campo(QStringLiteral("Número"), 0, 0, 10);
    m_numero->setReadOnly(true);
    m_numero->setFocusPolicy(Qt::NoFocus);
    m_cliente = campo(QStringLiteral("Razão Social ou CNPJ"), 0, 1, 50, 3);
    m_cnpj = campo(QStringLiteral("CPF/CNPJ"), 0, 4, 20);
    m_endereco = campo(QStringLiteral("Endereço"), 2, 0, 50, 2);
    m_num = campo(QStringLiteral("Número"), 2, 2, 10);
    m_bairro = campo(QStringLiteral("Bairro"), 2, 3, 35);
    m_cep = campo(QStringLiteral("CEP"), 2, 4, 10);
    m_cep->setInputMask(QStringLiteral("99.999-999;_"));
    m_cidade = campo(QStringLiteral("Cidade"), 4, 0, 35, 2);
    m_uf = new QComboBox;
    // The blank first entry stands for no state; carregar() falls back on index 0 when the stored
    // one is not in the list.
    m_uf->addItem(QString());
    m_uf->addItems(QStringLiteral("AC AL AM AP BA CE DF ES GO MA MG MS MT PA PB PE PI PR RJ RN RO RR RS SC SE SP TO").split(u' '));
    g->addWidget(new QLabel(QStringLiteral("UF")), 4, 2);
    g->addWidget(m_uf, 5, 2);
    m_telefone = campo(QStringLiteral("Fone Fixo"), 4, 3, 14);
    m_celular = campo(QStringLiteral("WhatsApp"), 4, 4, 16);
    m_vendedor = new QComboBox;
    g->addWidget(new QLabel(QStringLiteral("Vendedor")), 6, 0);
    g->addWidget(m_vendedor, 7, 0, 1, 2);
    m_forma = campo(QStringLiteral("Forma de Pagamento"), 6, 2, 60, 2);
    m_validade = campo(QStringLiteral("Validade (dias)"), 6, 4, 4);
    for (int c = 0; c < 5; ++c)
        g->setColumnStretch(c, c == 1 || c == 3 ? 2 : 1);
    raiz->addWidget(m_cabecalho);

    // The customer suggestions open below the name while it differs from the quote's own.
    m_sugestoes = new QTableWidget(0, 2, this);
    m_sugestoes->setHorizontalHeaderLabels({QStringLiteral("Razão Social"), QStringLiteral("CPF/CNPJ")});
    m_sugestoes->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_sugestoes->setColumnWidth(1, 180);
    m_sugestoes->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_sugestoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table takes no focus, so a click on it leaves the cursor in the name. Otherwise FocusOut
    // would choose a suggestion before the double click could. The keys reach it through
    // eventFilter().
    m_sugestoes->setFocusPolicy(Qt::NoFocus);
    m_sugestoes->verticalHeader()->hide();
    m_sugestoes->setFixedHeight(114);
    m_sugestoes->hide();
    raiz->addWidget(m_sugestoes);

    m_paginas = new QTabWidget;
    auto* itens = new QWidget;
    auto* il = new QVBoxLayout(itens);
    il->addWidget(new QLabel(QStringLiteral("     Clique na tecla [DELETE] para excluir ITEM")));
    m_grade = new QTableWidget(0, NumColunas);
    m_grade->setHorizontalHeaderLabels({QStringLiteral("Cód."), QStringLiteral("Pesquisar por Código ou Descrição"), QStringLiteral("Quant."),
                                        QStringLiteral("Un."), QStringLiteral("Preço"), QStringLiteral("Total"), QStringLiteral("Grade"),
                                        QStringLiteral("Local")});
    m_grade->setToolTip(QStringLiteral("Dê Duplo Click para Alterar os Dados Produto"));
    m_grade->horizontalHeader()->setSectionResizeMode(ColDescricao, QHeaderView::Stretch);
    for (auto [c, w] : {std::pair {ColCodigo, 60}, {ColQtd, 70}, {ColUnidade, 40}, {ColPreco, 80}, {ColTotal, 90}, {ColGrade, 90}, {ColLocal, 70}})
        m_grade->setColumnWidth(c, w);
    m_grade->verticalHeader()->setDefaultSectionSize(24);
    il->addWidget(m_grade, 1);
    auto* caixa = new QGroupBox(QStringLiteral("F11 | Passe o Código de Barras para Adicionar Item"));
    auto* cl = new QHBoxLayout(caixa);
    m_barras = new QLineEdit;
    m_barras->setMaxLength(40);
    cl->addWidget(m_barras);
    il->addWidget(caixa);
    m_paginas->addTab(itens, QStringLiteral("Itens"));
    m_obs = new QPlainTextEdit;
    m_paginas->addTab(m_obs, QStringLiteral("Observações"));
    raiz->addWidget(m_paginas, 1);

    auto* totais = new QHBoxLayout;
    auto rotulo = [](const QString& t) {
        auto* l = new QLabel(t);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    m_subtotal = rotulo(QStringLiteral("0,00"));
    m_total = rotulo(QStringLiteral("0,00"));
    m_percentual = new QLineEdit;
    m_desconto = new QLineEdit;
    for (auto* e : {m_percentual, m_desconto}) {
        e->setMaximumWidth(100);
        e->setAlignment(Qt::AlignRight);
    }
    totais->addWidget(rotulo(QStringLiteral("SUBTOTAL  |")));
    totais->addWidget(m_subtotal);
    totais->addSpacing(20);
    totais->addWidget(rotulo(QStringLiteral("DESCONTO %")));
    totais->addWidget(m_percentual);
    totais->addWidget(rotulo(QStringLiteral("R$")));
    totais->addWidget(m_desconto);
    totais->addSpacing(20);
    totais->addWidget(rotulo(QStringLiteral("TOTAL  |")));
    totais->addWidget(m_total);
    totais->addStretch();
    raiz->addLayout(totais);

    auto* botoes = new QHBoxLayout;
    m_salvar = botaoComando(QStringLiteral("F2 - Salvar"), 34);
    m_finalizar = botaoComando(QStringLiteral("F3 - Finalizar"), 34);
    m_produtos = botaoComando(QStringLiteral("F6 | Produtos"), 34);
    m_pessoas = botaoComando(QStringLiteral("F7 | Pessoas"), 34);
    m_sair = botaoComando(QStringLiteral("Esc | Sair"), 34);
    for (auto* b : {m_salvar, m_finalizar, m_produtos, m_pessoas, m_sair})
        botoes->addWidget(b);
    botoes->addStretch();
    raiz->addLayout(botoes);

    new pessoas::EnterComoTab(m_cabecalho);
    // `textEdited` fires for typing but not for setText(), so the change to capitals does not call
    // this again, and carregar() does not open the suggestions. setText() sends the cursor to the
    // end, so its position is put back for edits in the middle of the name.
    connect(m_cliente, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int cursor = m_cliente->cursorPosition();
        m_cliente->setText(t.toUpper());
        m_cliente->setCursorPosition(cursor);
        m_logica.cabecalho().nomeCliente = m_cliente->text();
        pessoas::executar(m_dialogos, [this] { atualizarSugestoes(m_cliente->text()); });
    });
    connect(m_sugestoes, &QTableWidget::cellDoubleClicked, this, [this] { escolherSugestao(); });
    connect(m_grade, &QTableWidget::cellChanged, this, [this](int l, int c) { celulaAlterada(l, c); });
    connect(m_salvar, &QPushButton::clicked, this, [this] {
        // Disabled during the save, so a second click or F2 cannot start another one while a
        // message is open. It is enabled again before carregar(), which has the last word and
        // disables it if the quote is no longer editable.
        m_salvar->setEnabled(false);
        lerCabecalho();
        pessoas::executar(m_dialogos, [this] { m_logica.btnSalvarClick(); });
        m_salvar->setEnabled(true);
        carregar();
    });
    connect(m_finalizar, &QPushButton::clicked, this, [this] {
        m_finalizar->setEnabled(false);
        lerCabecalho();
        // Stays false if the step is cut short by an error, which leaves the dialog open. accept()
        // does not pass through reject(), so btnSairClick() is not called on this way out.
        bool fechar = false;
        pessoas::executar(m_dialogos, [this, &fechar] { fechar = m_logica.btnFinalizarClick(); });
        m_finalizar->setEnabled(true);
        if (fechar)
            accept();
    });
    connect(m_produtos, &QPushButton::clicked, this, [this] { compras::abrirNovoProduto(m_dados, m_dialogos, this); });
    connect(m_pessoas, &QPushButton::clicked, this, [this] {
        // This is the query held by m_dados, not a private one. If it is already in editing, the
        // button does nothing, so the record in progress is left alone.
        Dataset& p = m_dados.qry(QStringLiteral("qryPessoas"));
        if (p.editando())
            return;
        // The editor opens only on a record that was inserted and marked without error.
        const bool pronto = pessoas::executar(m_dialogos, [&p] {
            if (!p.ativo())
                p.abrir();
            p.inserir();
            // Registered from a quote: a customer.
            p.definir(QStringLiteral("CLI"), QStringLiteral("S"));
        });
        if (!pronto)
            return;
        pessoas::TfrmCadPessoa editor(m_dados, m_dialogos, this);
        editor.exec();
        editor.logica().fechar();
    });
    connect(m_sair, &QPushButton::clicked, this, [this] { reject(); });
    // `editingFinished` comes with Enter and also when the field loses focus. Text that gives no
    // number counts as zero, which passes the range test and is stored as a zero percentage.
    connect(m_percentual, &QLineEdit::editingFinished, this, [this] {
        if (m_carregando || !m_logica.editavel())
            return;
        const Currency p = pos::lerNumero(m_percentual->text()).value_or(Currency());
        // 0 and 100 are both accepted. On a refusal mostrarTotais() writes the stored percentage
        // back over the typed one.
        if (p < Currency() || p > Currency::fromInt(100)) {
            m_dialogos.mensagem(QStringLiteral("Valor Inválido!"), Dialogos::Tipo::Aviso);
            mostrarTotais();
            return;
        }
        m_logica.definirPercentual(p);
        mostrarTotais();
    });
    connect(m_desconto, &QLineEdit::editingFinished, this, [this] {
        if (m_carregando || !m_logica.editavel())
            return;
        const Currency d = pos::lerNumero(m_desconto->text()).value_or(Currency());
        // The discount may equal the subtotal but not pass it, so the total cannot go below zero:
        // with a subtotal of 80,00, 80,00 is accepted and 80,01 refused.
        if (d < Currency() || d > m_logica.cabecalho().subtotal) {
            m_dialogos.mensagem(QStringLiteral("Valor Inválido!"), Dialogos::Tipo::Aviso);
            mostrarTotais();
            return;
        }
        m_logica.definirDesconto(d);
        mostrarTotais();
    });
    // Qt calls the filter installed last first, so for these fields eventFilter() sees a key
    // before a filter set on them earlier.
    for (QWidget* w : std::initializer_list<QWidget*> {m_cliente, m_barras, m_grade, m_validade, m_percentual, m_desconto})
        w->installEventFilter(this);
    resize(1000, 720);
}

TfrmCadOrcamento::~TfrmCadOrcamento() = default;

void TfrmCadOrcamento::carregar()
{
    // Besides the signals of the widgets filled here, this holds back `editingFinished` from a
    // discount field that loses focus when it is disabled further down.
    m_carregando = true;
    const CabecalhoOrcamento& c = m_logica.cabecalho();
    m_numero->setText(QString::number(c.codigo));
    m_cliente->setText(c.nomeCliente);
    m_cnpj->setText(c.cnpj);
    m_endereco->setText(c.endereco);
    m_num->setText(c.numero);
    m_bairro->setText(c.bairro);
    m_cep->setText(c.cep);
    m_cidade->setText(c.cidade);
    // findText() gives -1 for a state that is not in the list, and max() turns that into the blank
    // entry at 0.
    m_uf->setCurrentIndex(std::max(0, m_uf->findText(c.uf)));
    m_telefone->setText(c.telefone);
    m_celular->setText(c.celular);
    m_forma->setText(c.formaPagamento);
    // Zero days is shown as an empty field, and lerCabecalho() reads an empty field back as 0, so
    // the value survives the round trip.
    m_validade->setText(c.validade ? QString::number(c.validade) : QString());
    m_obs->setPlainText(c.obs);
    m_vendedor->clear();
    // The blank entry carries code 0, for no seller. A stored code missing from the list also
    // falls back on it, and the next lerCabecalho() then writes 0 to the header.
    m_vendedor->addItem(QString(), 0);
    for (const auto& [codigo, nome] : m_logica.vendedores())
        m_vendedor->addItem(nome, codigo);
    m_vendedor->setCurrentIndex(std::max(0, m_vendedor->findData(c.vendedor)));
    const bool e = m_logica.editavel();
    m_cabecalho->setEnabled(e);
    m_obs->setReadOnly(!e);
    // m_sair is not in the list: a quote that cannot be edited must still be possible to close,
    // and the focus goes to that button.
    for (QWidget* w : std::initializer_list<QWidget*> {m_barras, m_percentual, m_desconto, m_salvar, m_finalizar, m_produtos, m_pessoas})
        w->setEnabled(e);
    m_grade->setEditTriggers(e ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               : QAbstractItemView::NoEditTriggers);
    m_carregando = false;
    mostrarLinhas();
    mostrarTotais();
    if (e)
        m_cliente->setFocus();
    else
        m_sair->setFocus();
}

// Copies the typed header to m_logica, and does nothing when the quote is not editable. A
// carregar() without this call first would overwrite what was typed since the last one. The
// discount fields are not read here, as their own handlers store them once checked.
void TfrmCadOrcamento::lerCabecalho()
{
    if (!m_logica.editavel())
        return;
    CabecalhoOrcamento& c = m_logica.cabecalho();
    c.nomeCliente = m_cliente->text().trimmed();
    c.cnpj = m_cnpj->text().trimmed();
    c.endereco = m_endereco->text().trimmed().toUpper();
    c.numero = m_num->text().trimmed();
    c.bairro = m_bairro->text().trimmed().toUpper();
    // CEP and both phones are kept as bare digits, whatever punctuation was typed or came from the
    // mask.
    c.cep = soDigitos(m_cep->text());
    c.cidade = m_cidade->text().trimmed().toUpper();
    c.uf = m_uf->currentText();
    c.telefone = soDigitos(m_telefone->text());
    c.celular = soDigitos(m_celular->text());
    c.formaPagamento = m_forma->text().trimmed().toUpper();
    c.validade = m_validade->text().toInt();
    c.obs = m_obs->toPlainText().toUpper();
    c.vendedor = m_vendedor->currentData().toInt();
}

void TfrmCadOrcamento::mostrarLinhas()
{
    // The earlier value is put back at the end instead of a plain false, so a caller that is
    // already loading keeps its own guard.
    const bool antes = m_carregando;
    m_carregando = true;
    const QList<LinhaOrcamento> ls = m_logica.linhas();
    const bool e = m_logica.editavel();
    // An editable quote gets one row more than it has items: with three items there are four rows,
    // and row 3 is the empty one.
    m_grade->setRowCount(ls.size() + (e ? 1 : 0));
    for (int i = 0; i < ls.size(); ++i) {
        const LinhaOrcamento& l = ls[i];
        m_grade->setItem(i, ColCodigo, celula(QString::number(l.produto), e, true));
        // The first column shows the product's code but carries the quote line's own code as
        // hidden data. Edits and deletions find the line by that value, so it has to be set on
        // each redraw.
        m_grade->item(i, ColCodigo)->setData(Qt::UserRole, l.codigo);
        m_grade->setItem(i, ColDescricao, celula(l.descricao, e));
        m_grade->setItem(i, ColQtd, celula(pos::textoCurto(l.qtd), e, true));
        m_grade->setItem(i, ColUnidade, celula(l.unidade, false));
        m_grade->setItem(i, ColPreco, celula(moeda(l.preco), e, true));
        m_grade->setItem(i, ColTotal, celula(moeda(l.total), false, true));
        m_grade->setItem(i, ColGrade, celula(l.descricaoGrade, e));
        m_grade->setItem(i, ColLocal, celula(l.local, false));
    }
    if (e) {
        // The empty line at the foot: a code or a description typed there adds a line.
        const int n = ls.size();
        // These cells get no hidden line code, so reading it gives 0; celulaAlterada() takes that
        // as a new line, and the Delete key as nothing to remove.
        for (int c = 0; c < NumColunas; ++c)
            m_grade->setItem(n, c, celula(QString(), c == ColCodigo || c == ColDescricao));
    }
    m_numero->setText(QString::number(m_logica.cabecalho().codigo));
    m_carregando = antes;
}

void TfrmCadOrcamento::mostrarTotais()
{
    const bool antes = m_carregando;
    m_carregando = true;
    const CabecalhoOrcamento& c = m_logica.cabecalho();
    m_subtotal->setText(moeda(c.subtotal));
    m_percentual->setText(moeda(c.percentual));
    m_desconto->setText(moeda(c.desconto));
    // The total is worked out here from the two stored amounts; the percentage plays no part in
    // it.
    m_total->setText(moeda(c.subtotal - c.desconto));
    m_carregando = antes;
}

// Runs when a cell's content changes, by the user or by code; the guard drops the changes made
// while the grid is being filled. The row's hidden line code decides between adding a product and
// changing an existing line.
void TfrmCadOrcamento::celulaAlterada(int linha, int coluna)
{
    if (m_carregando || !m_logica.editavel())
        return;
    QTableWidgetItem* chave = m_grade->item(linha, ColCodigo);
    const int codigoLinha = chave ? chave->data(Qt::UserRole).toInt() : 0;
    const QString t = m_grade->item(linha, coluna) ? m_grade->item(linha, coluna)->text() : QString();
    // Taken before the item changes, so that m_logica works with the header as it is on the
    // screen.
    lerCabecalho();
    pessoas::executar(m_dialogos, [&] {
        if (codigoLinha == 0) {
            // The new line: a product by code or by the start of its description.
            if (const int produto = m_logica.produtoPorTexto(t); produto > 0)
                m_logica.adicionarLinha(produto);
            else if (!t.trimmed().isEmpty())
                m_dialogos.mensagem(QStringLiteral("Produto não encontrado!"), Dialogos::Tipo::Aviso);
            return;
        }
        // The line is copied out of the list, since the list returned by linhas() is gone after
        // the loop. If no line has the code any more, the edit is dropped.
        std::optional<LinhaOrcamento> l;
        for (const LinhaOrcamento& x : m_logica.linhas())
            if (x.codigo == codigoLinha)
                l = x;
        if (!l)
            return;
        switch (coluna) {
        case ColCodigo:
        case ColDescricao:
            // Typing the same product again changes nothing. A new product is passed with grade 0,
            // because the old grade belonged to the old product. Unknown text brings no message;
            // the redraw below restores the old content.
            if (const int p = m_logica.produtoPorTexto(t); p > 0 && p != l->produto)
                m_logica.trocarProduto(codigoLinha, p, 0);
            break;
        case ColQtd:
            // Quantities are rounded to three decimals with halves going up, so 1.2345 becomes
            // 1.235. The price is passed as nullopt because only the quantity was edited; ColPreco
            // does the reverse, with two decimals.
            if (const auto q = pos::lerNumero(t))
                m_logica.alterarLinha(codigoLinha, arredondar(*q, 3, Arredondamento::MeioParaCima), std::nullopt);
            else
                m_dialogos.mensagem(QStringLiteral("Quantidade Inválida!"), Dialogos::Tipo::Aviso);
            break;
        case ColPreco:
            if (const auto p = pos::lerNumero(t))
                m_logica.alterarLinha(codigoLinha, std::nullopt, arredondar(*p, 2, Arredondamento::MeioParaCima));
            else
                m_dialogos.mensagem(QStringLiteral("Valor Inválido!"), Dialogos::Tipo::Aviso);
            break;
        case ColGrade:
            // The text is looked up among the grades of the line's product. Without a match the
            // line keeps its grade.
            if (const int gr = m_logica.gradePorTexto(l->produto, t); gr > 0)
                m_logica.trocarProduto(codigoLinha, l->produto, gr);
            break;
        default: break;
        }
    });
    // The grid is redrawn once the edit that changed it has ended.
    QMetaObject::invokeMethod(
        this,
        [this, linha] {
        mostrarLinhas();
        mostrarTotais();
        // The cursor goes to the quantity, the usual next thing to type. With three items, a
        // product typed in row 3 becomes the fourth item and the cursor lands on it; min() holds
        // the row inside the grid if it did not grow.
        m_grade->setCurrentCell(std::min(linha, m_grade->rowCount() - 1), ColQtd);
        },
        Qt::QueuedConnection);
}

void TfrmCadOrcamento::atualizarSugestoes(const QString& texto)
{
    // No search is made for a blank name or for one equal to m_logica.vpessoa; the empty list then
    // clears and hides the table.
    const QList<SugestaoCliente> s
        = texto.trimmed().isEmpty() || texto == m_logica.vpessoa ? QList<SugestaoCliente> {} : m_logica.clientes(texto);
    m_sugestoes->setRowCount(s.size());
    for (int i = 0; i < s.size(); ++i) {
        m_sugestoes->setItem(i, 0, celula(s[i].razao, false));
        m_sugestoes->item(i, 0)->setData(Qt::UserRole, s[i].codigo);
        m_sugestoes->setItem(i, 1, celula(s[i].cnpj, false));
    }
    m_sugestoes->setVisible(!s.isEmpty());
    // The first row is made current, so Enter, or leaving the field, takes the first match unless
    // the user moved to another.
    if (!s.isEmpty())
        m_sugestoes->setCurrentCell(0, 0);
}

void TfrmCadOrcamento::escolherSugestao()
{
    const int l = m_sugestoes->currentRow();
    // Hidden before anything else: carregar() and the setFocus() at the end move the focus out of
    // the name, and eventFilter() would choose a suggestion again if the table were still visible.
    m_sugestoes->hide();
    if (l < 0 || !m_sugestoes->item(l, 0))
        return;
    // What was typed in the other fields stays unless the register brings it.
    lerCabecalho();
    m_logica.GetCliente(m_sugestoes->item(l, 0)->data(Qt::UserRole).toInt());
    carregar();
    m_cnpj->setFocus();
}

void TfrmCadOrcamento::keyPressEvent(QKeyEvent* e)
{
    // A shortcut works only while its button does, so the function keys follow the enabled state
    // set by carregar().
    auto clicar = [](QPushButton* b) {
        if (b->isVisible() && b->isEnabled())
            b->click();
    };
    switch (e->key()) {
    case Qt::Key_F2: clicar(m_salvar); return;
    case Qt::Key_F3: clicar(m_finalizar); return;
    case Qt::Key_F6: clicar(m_produtos); return;
    case Qt::Key_F7: clicar(m_pessoas); return;
    case Qt::Key_F11:
        if (m_barras->isEnabled()) {
            // The barcode field is on the items page, which has to be in front before the field
            // can take the focus.
            m_paginas->setCurrentIndex(0);
            m_barras->setFocus();
        }
        return;
    default: break;
    }
    // Esc ends up here too: QDialog turns it into reject(), which is overridden below.
    QDialog::keyPressEvent(e);
}

bool TfrmCadOrcamento::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusOut && o == m_cliente && m_logica.editavel()) {
        // Leaving the name: the current suggestion's register copied, the grid closed.
        if (m_sugestoes->isVisible() && m_sugestoes->rowCount() > 0)
            escolherSugestao();
        m_sugestoes->hide();
        // The event is not consumed, because the line edit still has to handle its own loss of
        // focus.
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (o == m_cliente && m_sugestoes->isVisible()) {
        // While the table is open it gets the first chance at the key; a key it used goes no
        // further.
        if (moverNaTabela(k, m_sugestoes))
            return true;
        if (enter) {
            escolherSugestao();
            return true;
        }
    }
    if (o == m_barras && enter) {
        // Enter on an empty field ends the scanning and moves on to the discount.
        if (m_barras->text().trimmed().isEmpty()) {
            m_percentual->setFocus();
            return true;
        }
        lerCabecalho();
        pessoas::executar(m_dialogos, [this] { m_logica.InsereItem(m_barras->text()); });
        // Cleared even if the insertion failed, so the next scan does not join the old code.
        m_barras->clear();
        mostrarLinhas();
        mostrarTotais();
        m_grade->scrollToBottom();
        // Consumed, since an Enter passed on to the dialog could press its default button.
        return true;
    }
    if (o == m_validade && (enter || k->key() == Qt::Key_Tab)) {
        // Leaving "Validade": the items page and the grid.
        m_paginas->setCurrentIndex(0);
        m_grade->setFocus();
        // The last row is the empty one, ready for a new product.
        m_grade->setCurrentCell(m_grade->rowCount() - 1, ColCodigo);
        return true;
    }
    // Handled here on the grid itself; while a cell is being edited, Delete goes to the cell's
    // editor and removes text, not the item.
    if (o == m_grade && k->key() == Qt::Key_Delete && m_logica.editavel()) {
        if (k->modifiers() & Qt::ControlModifier)
            return true; // Ctrl+Delete is ignored
        QTableWidgetItem* chave = m_grade->item(m_grade->currentRow(), ColCodigo);
        // The empty row at the foot gives 0, so nothing is deleted there.
        if (const int linha = chave ? chave->data(Qt::UserRole).toInt() : 0; linha > 0) {
            lerCabecalho();
            pessoas::executar(m_dialogos, [this, linha] { m_logica.excluirLinha(linha); });
            mostrarLinhas();
            mostrarTotais();
        }
        return true;
    }
    if ((o == m_percentual || o == m_desconto) && enter) {
        // Moving the focus makes the field emit `editingFinished`, which checks and stores the
        // value. As Enter itself is consumed, that happens once.
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// Reached from the Sair button, from Esc and from closing the window. btnSairClick() decides, and
// a false keeps the dialog open.
void TfrmCadOrcamento::reject()
{
    if (m_logica.btnSairClick())
        QDialog::reject();
}

} // namespace quorel::vendas
