/*
 * Edits one NF-e: header, items, taxes, payment and totals, with function keys for saving,
 * transmitting, printing and importing. The logic object is the source of what is shown:
 * lerCabecalho() copies the typed header into it, an action changes it, and mostrarCabecalho() and
 * mostrarItens() redraw from it, so redrawing without reading first loses what was typed.
 * m_preenchendo is set during those redraws to keep the change handlers from answering them.
 * Header widgets are found by column name in m_campos. Instalments and transmission work on the
 * stored row, so pending changes are saved before them.
 */
#include "desks/nfe/tela_nfe.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "db/conexao.h"
#include "db/dataset.h"
#include "issuing/dmnfe.h"
#include "desks/nfe/nfe_importar_widget.h"
#include "issuing/editor_produto.h"
#include "desks/nfe/financeiro_nfe.h"
#include "desks/nfe/montagem_nfe.h"
#include "desks/nfe/transmissao_nfe.h"
#include "people/telas.h"
#include "stock/telas.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::issuing {

namespace {

// A function-local static is built on first use, so the preview can be registered at any point of
// the start-up. It is empty until definirPreviewNFe() fills it, and F3 then answers with a
// message.
PreviewNFe& previewRegistrado()
{
    static PreviewNFe p;
    return p;
}

QString U(const char* t)
{
    return QString::fromUtf8(t);
}

// Item grid columns.
enum ColunaGrade {
    // The values are the grid's column indexes, counted from 0, so NColunas comes out as 10, the
    // number of columns. The heading labels in montar() and the cells in mostrarItens() and
    // itemEditado() rely on this order.
    CCodigo,
    CDescricao,
    CCfop,
    CCst,
    CCsosn,
    CQtd,
    CPreco,
    CUnd,
    CTotal,
    CPedido,
    NColunas
};

} // namespace

void definirPreviewNFe(PreviewNFe preview)
{
    previewRegistrado() = std::move(preview);
}

// Builds the widgets without loading a note: the caller has to run novaNFe() or abrir() before
// showing the window, since those fill the fields.
TfrmCadNFe::TfrmCadNFe(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_logica(dados, dialogos)
    , m_dialogos(dialogos)
    , m_dados(dados)
{
    setObjectName(QStringLiteral("frmCadNFe"));
    montar();
}

TfrmCadNFe::~TfrmCadNFe() = default;

// The key is the label's text before the first space, such as F2 or Esc; an unknown key gives a
// null pointer.
QPushButton* TfrmCadNFe::botao(const QString& tecla) const
{
    return m_botoes.value(tecla);
}

QWidget* TfrmCadNFe::campo(const QString& coluna) const
{
    return m_campos.value(coluna);
}

// Runs once from the constructor. The items page has to stay at index 0 and the totals page last,
// because other methods jump to them by position, and the event filter is installed at the end so
// that it reaches the widgets created before.
void TfrmCadNFe::montar()
{
    auto* raiz = new QVBoxLayout(this);
    // --- header panel
    m_cabecalho = new QWidget;
    auto* g = new QGridLayout(m_cabecalho);
    g->setContentsMargins(0, 0, 0, 0);
    const auto rot = [](const char* t) { return new QLabel(QString::fromUtf8(t)); };
    // Makes a line edit and registers it under its column, which is what makes mostrarCabecalho()
    // fill it and lerCabecalho() consider it. A max of 0 leaves Qt's own length limit.
    const auto texto = [this](const char* coluna, int max = 0) {
        auto* e = new QLineEdit;
        if (max > 0)
            e->setMaxLength(max);
        m_campos.insert(QString::fromLatin1(coluna), e);
        return e;
    };
    // As texto, for a choice. The entry's index is what gets stored or translated, so inserting or
    // moving an entry changes the meaning of notes already saved.
    const auto combo = [this](const char* coluna, const QStringList& itens) {
        auto* c = new QComboBox;
        c->addItems(itens);
        m_campos.insert(QString::fromLatin1(coluna), c);
        return c;
    };
    m_numero = texto("NUMERO");
    m_numero->setValidator(new QIntValidator(1, 999999999, m_numero));
    m_cfop = texto("CFOP", 4);
    // With a validator, QLineEdit holds back editingFinished until the text is acceptable, so a
    // half-typed CFOP of two digits is not applied.
    m_cfop->setValidator(new QIntValidator(1000, 7999, m_cfop));
    m_cfop->setMaximumWidth(60);
    m_cfops = new QComboBox;
    // The CFOP descriptions are long: the list is as wide as the window gives it, not as its longest line.
    m_cfops->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cfops->setMinimumContentsLength(30);
    auto* pedido = texto("NPEDIDO", 15);
    auto* emissao = new QDateEdit;
    auto* saida = new QDateEdit;
    for (QDateEdit* d : {emissao, saida}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    m_campos.insert(QStringLiteral("DATA_EMISSAO"), emissao);
    m_campos.insert(QStringLiteral("DATA_SAIDA"), saida);
    auto* consumidor = new QCheckBox(U("Cliente é Consumidor Final"));
    m_campos.insert(QStringLiteral("CONSUMIDOR_FINAL"), consumidor);
    combo("FINALIDADE", {U("NORMAL"), U("COMPLEMENTAR"), U("AJUSTE"), U("DEVOLUÇÃO")});
    combo("MOVIMENTO", {U("ENTRADA"), U("SAÍDA")});
    combo("INDPAG", {U("À VISTA"), U("À PRAZO"), U("OUTRAS"), U("NENHUM")});
    combo("TPPAG", {U("DINHEIRO"), U("CHEQUE"), U("CARTÃO CRÉDITO"), U("CARTÃO DÉBITO"), U("CRÉDITO LOJA"), U("VALE ALIMENTAÇÃO"), U("VALE REFEIÇÃO"), U("VALE PRESENTE"), U("VALE COMBUSTÍVEL"), U("DUPLICATA"), U("BOLETO"), U("SEM PAGAMENTO"), U("OUTROS")});
    m_nome = texto("NOME", 100);
    m_nome->setPlaceholderText(U("Razão Social ou CNPJ"));
    // The suggestions float over the window under the name, as a child of the window (not a window
    // of their own, which the desktop may keep from taking clicks): typing stays in the name, and
    // a click chooses.
    m_resultados = new QListWidget(this);
    m_resultados->setObjectName(QStringLiteral("lstDestinatarios"));
    m_resultados->setFocusPolicy(Qt::NoFocus);
    m_resultados->hide();
    m_uf = new QLabel;
    m_cnpj = new QLabel;
    m_situacao = new QLabel;
    m_situacao->setStyleSheet(QStringLiteral("font-weight: bold"));
    g->addWidget(rot("Nº Nota"), 0, 0);
    g->addWidget(m_numero, 1, 0);
    g->addWidget(rot("Natureza da Operação"), 0, 1, 1, 2);
    auto* cfops = new QHBoxLayout;
    cfops->addWidget(m_cfop);
    cfops->addWidget(m_cfops, 1);
    g->addLayout(cfops, 1, 1, 1, 2);
    g->addWidget(rot("Nº Pedido"), 0, 3);
    g->addWidget(pedido, 1, 3);
    g->addWidget(rot("Data Emissão"), 0, 4);
    g->addWidget(emissao, 1, 4);
    g->addWidget(rot("Data Saída"), 0, 5);
    g->addWidget(saida, 1, 5);
    g->addWidget(m_situacao, 1, 6);
    g->addWidget(rot("Finalidade"), 2, 0);
    g->addWidget(campo(QStringLiteral("FINALIDADE")), 3, 0);
    g->addWidget(rot("Movimento"), 2, 1);
    g->addWidget(campo(QStringLiteral("MOVIMENTO")), 3, 1);
    g->addWidget(rot("Forma de Pgto"), 2, 2);
    g->addWidget(campo(QStringLiteral("INDPAG")), 3, 2);
    g->addWidget(rot("Meio de Pgto"), 2, 3);
    g->addWidget(campo(QStringLiteral("TPPAG")), 3, 3);
    g->addWidget(consumidor, 3, 4, 1, 3);
    g->addWidget(rot("Razão Social ou CNPJ"), 4, 0, 1, 4);
    g->addWidget(m_nome, 5, 0, 1, 4);
    g->addWidget(rot("UF"), 4, 4);
    g->addWidget(m_uf, 5, 4);
    g->addWidget(rot("CNPJ"), 4, 5);
    g->addWidget(m_cnpj, 5, 5, 1, 2);
    raiz->addWidget(m_cabecalho);

    // --- pages
    m_paginas = new QTabWidget;
    auto* itens = new QWidget;
    auto* li = new QVBoxLayout(itens);
    auto* grupoBarras = new QGroupBox(U("F11 | Passe o Código de Barras para Adicionar Item"));
    auto* lb = new QHBoxLayout(grupoBarras);
    m_barras = new QLineEdit;
    m_barras->setMaxLength(40);
    m_barras->setObjectName(QStringLiteral("edtCodigoBarras"));
    lb->addWidget(m_barras);
    li->addWidget(grupoBarras);
    m_grade = new QTableWidget(0, NColunas);
    m_grade->setHorizontalHeaderLabels({U("Cód."), U("Pesquisar por Código ou Descrição"), U("CFOP"), U("CST"), U("CSOSN"), U("Qtd."),
                                        U("Preço"), U("Und."), U("Total"), U("Pedido")});
    m_grade->horizontalHeader()->setSectionResizeMode(CDescricao, QHeaderView::Stretch);
    m_grade->verticalHeader()->setVisible(false);
    m_grade->setToolTip(U("Dê Duplo Click para Alterar os Dados Produto"));
    m_grade->setAlternatingRowColors(true);
    li->addWidget(m_grade, 1);
    li->addWidget(new QLabel(U("     Clique na tecla [DELETE] para excluir ITEM")));
    m_paginas->addTab(itens, U("Itens"));

    m_impostos = new QTableWidget(0, 14);
    m_impostos->setHorizontalHeaderLabels({U("Item"), U("Total"), U("Seguro"), U("Frete"), U("Outros"), U("Desconto"), U("CST"), U("Base ICMS"),
                                           U("% ICMS"), U("Valor ICMS"), U("% IPI"), U("Valor IPI"), U("Base ST"), U("Valor ST")});
    m_impostos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_impostos->verticalHeader()->setVisible(false);
    m_paginas->addTab(m_impostos, U("Impostos  / Outros"));

    // Builds a page of label and field rows. The stretch on the row after the last one takes the
    // spare height and keeps the fields together at the top.
    const auto pagina = [this](const char* titulo, const QList<QPair<const char*, QWidget*>>& linhas) {
        auto* p = new QWidget;
        auto* f = new QGridLayout(p);
        int l = 0;
        for (const auto& [r, w] : linhas) {
            f->addWidget(new QLabel(QString::fromUtf8(r)), l, 0);
            f->addWidget(w, l++, 1);
        }
        f->setRowStretch(l, 1);
        f->setColumnStretch(1, 1);
        m_paginas->addTab(p, QString::fromUtf8(titulo));
    };
    montarPagamento(texto("DINHEIRO"));
    pagina("Volumes", {{"Quantidade", texto("QVOL")}, {"Espécie", texto("ESPECIE", 40)}, {"Marca", texto("MARCA", 40)}, {"Numeração", texto("NUMERACAO", 10)}});
    auto* fisco = new QPlainTextEdit;
    m_campos.insert(QStringLiteral("OBSFISCO"), fisco);
    m_paginas->addTab(fisco, U("Informações do Fisco"));
    auto* contribuinte = new QPlainTextEdit;
    m_campos.insert(QStringLiteral("OBSCONTRIBUINTE"), contribuinte);
    m_paginas->addTab(contribuinte, U("Informações do Contribuinte"));
    m_transportador = new QComboBox;
    m_transportador->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_transportador->setMinimumContentsLength(30);
    pagina("Transportadora", {{"Transportador", m_transportador}, {"Modalidade do Frete", combo("TIPO_FRETE", {U("EMITENTE"), U("DESTINÁRIO"), U("TERCEIRO"), U("REMETENTE"), U("SEM FRETE")})}, {"Placa", texto("PLACA", 7)}, {"UF da Placa", texto("UFPLACA", 2)}, {"RNTC", texto("RNTC", 8)}});
    m_referencias = new QTableWidget(0, 1);
    m_referencias->setHorizontalHeaderLabels({U("Referência")});
    m_referencias->horizontalHeader()->setStretchLastSection(true);
    m_paginas->addTab(m_referencias, U("Referência"));
    pagina("Contingência", {{"Motivo", texto("MOTIVO_CONTIGENCIA", 100)}});
    pagina("Cartão de Crédito", {{"CNPJ da Credenciadora", texto("CNPJ_CARTAO", 20)}, {"Bandeira", combo("TPBANDEIRA", {U("Visa"), U("Mastercard"), U("American Express"), U("Sorocred"), U("Diners Club"), U("Elo"), U("Hipercard"), U("Aura"), U("Cabal"), U("Outros")})}, {"Nº Autorização", texto("NUMERO_AUTORIZACAO", 50)}});
    QList<QPair<const char*, QWidget*>> totais;
    for (const auto& [r, c] : QList<QPair<const char*, const char*>> {
             {"Base de ICMS", "BASEICMS"}, {"Valor ICMS", "TOTALICMS"}, {"Base ICMS ST", "BASE_ICMS_ST"}, {"Valor ICMS ST", "VALOR_ICMS_ST"}, {"Total IPI", "TOTAL_IPI"}, {"Total PIS", "TOTALICMSPIS"}, {"Total COFINS", "TOTALICMSCOFINS"}, {"Subtotal", "SUBTOTAL"}, {"Frete", "FRETE"}, {"Seguro", "SEGURO"}, {"Outras", "OUTROS"}, {"Desconto %", "PERC_DESCONTO"}, {"Desconto R$", "DESCONTO"}, {"Total", "TOTAL"}}) {
        QLineEdit* e = texto(c);
        e->setAlignment(Qt::AlignRight);
        static const QStringList editaveis {QStringLiteral("FRETE"), QStringLiteral("SEGURO"), QStringLiteral("OUTROS"),
                                            QStringLiteral("PERC_DESCONTO"), QStringLiteral("DESCONTO"), QStringLiteral("TOTAL")};
        // lerCabecalho() skips read-only fields, so the tax sums and the subtotal are shown here
        // and not written back.
        e->setReadOnly(!editaveis.contains(QString::fromLatin1(c)));
        totais.append({r, e});
    }
    // Added last: an Enter in the empty bar-code field goes to page count() - 1 to reach these
    // totals.
    pagina("Totais", totais);
    raiz->addWidget(m_paginas, 1);

    // --- buttons
    auto* botoes = new QGridLayout;
    int nBotao = 0;
    for (const char* b : {"F2 | Gravar", "F3 | Preview", "F4 | Transmitir", "F5 | Imprimir", "F6 | Importar", "F8 | Produtos", "F9 | Pessoas",
                          "F10 | Transportador", "Esc | Sair"}) {
        auto* p = new QPushButton(QString::fromUtf8(b));
        p->setFocusPolicy(Qt::NoFocus);
        // "F2 | Gravar" is stored under "F2", the part before the first space; keyPressEvent looks
        // the buttons up by it.
        m_botoes.insert(QString::fromUtf8(b).section(u' ', 0, 0), p);
        botoes->addWidget(p, nBotao / 5, nBotao % 5);
        ++nBotao;
    }
    raiz->addLayout(botoes);

    connect(botao(QStringLiteral("F2")), &QPushButton::clicked, this, [this] { gravar(); });
    connect(botao(QStringLiteral("F3")), &QPushButton::clicked, this, [this] {
        if (!previewRegistrado()) {
            m_dialogos.mensagem(mensagemEmConstrucao(U("Preview")));
            return;
        }
        if (!salvoParaAcao())
            return;
        try {
            previewRegistrado()(m_logica, this);
        } catch (const ErroMontagemNFe& e) {
            // A failure to build the document carries a detail text besides the message, which the
            // general handler below would not show.
            m_dialogos.mensagemDetalhada(e.mensagem(), e.detalhe());
        } catch (const std::exception& e) {
            erro(e);
        }
        // aplicarSituacao() leaves F4 alone, so it is decided here: on for an open note (1) and
        // for one in contingency (7).
        botao(QStringLiteral("F4"))->setEnabled(m_logica.situacao() == kNFeAberta || m_logica.situacao() == u'7');
    });
    connect(botao(QStringLiteral("F4")), &QPushButton::clicked, this, [this] { transmitir(); });
    connect(botao(QStringLiteral("F5")), &QPushButton::clicked, this, [this] { imprimir(); });
    connect(botao(QStringLiteral("F6")), &QPushButton::clicked, this, [this] { importar(); });
    connect(botao(QStringLiteral("F8")), &QPushButton::clicked, this, [this] { abrirProdutos(); });
    connect(botao(QStringLiteral("F9")), &QPushButton::clicked, this, [this] { abrirPessoas(); });
    connect(botao(QStringLiteral("F10")), &QPushButton::clicked, this, [this] { abrirTransportador(); });
    connect(botao(QStringLiteral("Esc")), &QPushButton::clicked, this, [this] { reject(); });

    // textEdited is emitted for typing alone, so filling the name from mostrarCabecalho() starts
    // no search.
    connect(m_nome, &QLineEdit::textEdited, this, [this](const QString& t) { pesquisarDestinatario(t); });
    // A click on a suggestion chooses it, as Enter does on the highlighted one.
    connect(m_resultados, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        m_resultados->setCurrentItem(item);
        escolherDestinatario();
    });
    // activated comes from the user's choice and not from setCurrentIndex, so a redraw does not
    // get here. The code field is updated by hand because this path does not redraw the header.
    connect(m_cfops, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        try {
            m_logica.definirCfop(m_cfops->itemData(i).toInt(), false);
            m_cfop->setText(QString::number(m_cfops->itemData(i).toInt()));
        } catch (const std::exception& e) {
            erro(e);
        }
    });
    connect(m_cfop, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field loses focus unchanged; comparing with the CFOP
        // in the logic avoids applying it again, with its redraw of the items.
        if (m_preenchendo || m_cfop->text().toInt() == m_logica.campo(QStringLiteral("CFOP")).toInt())
            return;
        try {
            m_logica.definirCfop(m_cfop->text().toInt());
            mostrarCabecalho();
            mostrarItens();
        } catch (const std::exception& e) {
            erro(e);
            m_cfop->setText(m_logica.campo(QStringLiteral("CFOP")).toString());
        }
    });
    connect(m_transportador, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        m_logica.escolherTransportador(m_transportador->itemData(i).toInt());
        mostrarCabecalho();
    });
    connect(m_grade, &QTableWidget::cellChanged, this, [this](int l, int c) { itemEditado(l, c); });
    connect(m_grade, &QTableWidget::currentCellChanged, this, [this] { limparPesquisa(); });
    connect(m_grade, &QTableWidget::cellDoubleClicked, this, [this](int l, int c) {
        // A cell that takes typing (quantity, price, CFOP...) is edited in place by the double
        // click; only the item's fixed cells open its product.
        const QTableWidgetItem* celula = m_grade->item(l, c);
        if (celula && (celula->flags() & Qt::ItemIsEditable) && m_grade->editTriggers() != QAbstractItemView::NoEditTriggers)
            return;
        if (l < m_logica.itens().size()) {
            abrirProdutoComPermissao(m_dados, m_dialogos, this, m_logica.itens().at(l).produto);
        }
    });
    for (const char* c : {"FRETE", "SEGURO", "OUTROS", "DESCONTO", "PERC_DESCONTO"}) {
        auto* e = qobject_cast<QLineEdit*>(campo(QString::fromLatin1(c)));
        connect(e, &QLineEdit::editingFinished, this, [this, c, e] {
            if (m_preenchendo)
                return;
            const QString col = QString::fromLatin1(c);
            // Text that does not parse counts as zero. The value goes in before the matching
            // aoSair call, which gets no argument and has to find it in the logic; insurance and
            // other costs have no such call here.
            m_logica.definir(col, Currency::parse(e->text()).value_or(Currency()));
            if (col == QLatin1String("PERC_DESCONTO"))
                m_logica.aoSairDescontoPercentual();
            else if (col == QLatin1String("DESCONTO"))
                m_logica.aoSairDescontoValor();
            else if (col == QLatin1String("FRETE"))
                m_logica.aoSairFrete();
            mostrarCabecalho();
        });
    }
    connect(m_referencias, &QTableWidget::cellChanged, this, [this](int l, int) {
        // Just the blank last row adds a reference; the redraw after it lists the stored ones and
        // appends a new blank row.
        if (m_preenchendo || l != m_referencias->rowCount() - 1)
            return;
        const QString chave = m_referencias->item(l, 0) ? m_referencias->item(l, 0)->text().trimmed() : QString();
        if (chave.isEmpty())
            return;
        try {
            lerCabecalho();
            m_logica.adicionarReferencia(chave);
        } catch (const std::exception& e) {
            erro(e);
        }
        mostrarCabecalho();
    });
    // Enter moves on through the whole form, but adds the item in the bar-code field.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    resize(1000, 700);
}

// Builds the payment page with its instalment and cash tabs around the dinheiro field, which
// montar() has already registered as a header field. The tab signals are connected after the tabs
// are added, because adding the first tab to a QTabWidget already emits currentChanged.
void TfrmCadNFe::montarPagamento(QLineEdit* dinheiro)
{
    auto* pagina = new QWidget;
    auto* v = new QVBoxLayout(pagina);
    m_formas = new QTabWidget;
    v->addWidget(m_formas);
    m_paginas->addTab(pagina, U("Pagamento"));

    auto* prazo = new QWidget;
    auto* pv = new QVBoxLayout(prazo);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(U("Parcelas")));
    m_qtdParcelas = new QLineEdit(QStringLiteral("1"));
    m_qtdParcelas->setObjectName(QStringLiteral("Parcelas"));
    m_qtdParcelas->setMaxLength(3);
    m_qtdParcelas->setMaximumWidth(60);
    linha->addWidget(m_qtdParcelas);
    m_gerar = new QPushButton(U("&Gerar"));
    m_boleto = new QPushButton(U("&Boleto"));
    m_gerar->setAutoDefault(false);
    m_boleto->setAutoDefault(false);
    linha->addWidget(m_gerar);
    linha->addWidget(m_boleto);
    linha->addStretch(1);
    pv->addLayout(linha);
    m_parcelas = new QTableWidget(0, 3);
    m_parcelas->setHorizontalHeaderLabels({U("Número"), U("Vencimento"), U("Valor")});
    m_parcelas->horizontalHeader()->setStretchLastSection(true);
    m_parcelas->setColumnWidth(0, 160);
    m_parcelas->setColumnWidth(1, 140);
    pv->addWidget(m_parcelas, 1);
    auto* rodape = new QHBoxLayout;
    m_totalParcelas = new QLabel;
    m_totalNota = new QLabel;
    rodape->addWidget(m_totalParcelas);
    rodape->addStretch(1);
    rodape->addWidget(m_totalNota);
    pv->addLayout(rodape);
    m_formas->addTab(prazo, U("À Prazo"));

    auto* vista = new QWidget;
    auto* g = new QGridLayout(vista);
    g->addWidget(new QLabel(U("Valor R$")), 0, 0);
    g->addWidget(dinheiro, 0, 1);
    g->setRowStretch(1, 1);
    g->setColumnStretch(1, 1);
    m_formas->addTab(vista, U("À Vista"));

    connect(m_gerar, &QPushButton::clicked, this, [this] { gerarParcelas(); });
    connect(m_boleto, &QPushButton::clicked, this, [this] { boletos(); });
    // The instalments are read again when the payment page or one of its tabs comes up, since they
    // come from FinanceiroNFe and not from m_logica.
    connect(m_formas, &QTabWidget::currentChanged, this, [this] { mostrarParcelas(); });
    connect(m_paginas, &QTabWidget::currentChanged, this, [this, pagina](int i) {
        if (m_paginas->widget(i) == pagina)
            mostrarParcelas();
    });
    connect(m_parcelas, &QTableWidget::cellChanged, this, [this](int l, int) {
        // Row l of the table is entry l of m_listaParcelas, which supplies the code of the
        // instalment to change.
        if (m_preenchendo || l >= m_listaParcelas.size())
            return;
        const auto* venc = m_parcelas->item(l, 1);
        const auto* valor = m_parcelas->item(l, 2);
        const QDate d = QDate::fromString(venc ? venc->text().trimmed() : QString(), QStringLiteral("dd/MM/yyyy"));
        // Brazilian notation is turned into a plain number first: "1.234,56" loses the point and
        // becomes "1234.56".
        const auto lido = Currency::parse(valor ? valor->text().trimmed().remove(u'.').replace(u',', u'.') : QString());
        if (!d.isValid() || !lido) {
            m_dialogos.mensagem(U("Informe uma data (dd/mm/aaaa) e um valor válidos."), Dialogos::Tipo::Aviso);
        } else {
            try {
                FinanceiroNFe(m_dados, m_dialogos).alterarParcela(m_listaParcelas.at(l).codigo, d, *lido);
            } catch (const std::exception& e) {
                erro(e);
            }
        }
        // Shows the stored instalments again, so a refused date or amount disappears from the
        // cell.
        mostrarParcelas();
    });
}

// Lists the stored instalments and their sum beside the note's total, for comparison. A note not
// yet saved has none; when reading fails, the table is left as it was.
void TfrmCadNFe::mostrarParcelas()
{
    if (!m_logica.gravada()) {
        m_listaParcelas.clear();
    } else {
        try {
            m_listaParcelas = FinanceiroNFe(m_dados, m_dialogos).parcelas(m_logica.codigo());
        } catch (const std::exception& e) {
            erro(e);
            return;
        }
    }
    // Set before the rows are filled, or the new cells would reach the cellChanged handler and be
    // saved as edits.
    m_preenchendo = true;
    m_parcelas->setRowCount(static_cast<int>(m_listaParcelas.size()));
    Currency soma;
    for (int l = 0; l < m_listaParcelas.size(); ++l) {
        const ParcelaNFe& p = m_listaParcelas.at(l);
        auto* doc = new QTableWidgetItem(p.doc);
        doc->setFlags(doc->flags() & ~Qt::ItemIsEditable);
        m_parcelas->setItem(l, 0, doc);
        m_parcelas->setItem(l, 1, new QTableWidgetItem(p.vencimento.toString(QStringLiteral("dd/MM/yyyy"))));
        auto* valor = new QTableWidgetItem(p.valor.toStringBR(2));
        valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_parcelas->setItem(l, 2, valor);
        soma += p.valor;
    }
    m_totalParcelas->setText(U("Total das Parcelas: ") + soma.toStringBR(2));
    m_totalNota->setText(U("Total da Nota: ") + m_logica.dinheiro(QStringLiteral("TOTAL")).toStringBR(2));
    m_preenchendo = false;
}

// Opens the import dialog on the editor's own logic object, so what it imports is already there
// when it closes and the redraw shows it. The typed header is read first, so that recusa() judges,
// and the redraw keeps, what is on the screen.
void TfrmCadNFe::importar()
{
    if (!m_logica.permissoes().editar)
        return;
    try {
        lerCabecalho();
        if (const std::optional<QString> recusa = ImportarNFeLogica::recusa(m_dados, m_logica)) {
            m_dialogos.mensagem(*recusa, Dialogos::Tipo::Aviso);
            return;
        }
        TfrmImportarNFe dialogo(m_dados, m_dialogos, m_logica, this);
        dialogo.exec();
    } catch (const std::exception& e) {
        erro(e);
    }
    mostrarCabecalho();
    mostrarItens();
}

// True when the note is stored and the logic has no pending change. Otherwise it saves; gravar()
// gives false while F2 is disabled, so a changed note that cannot be saved stops the action.
bool TfrmCadNFe::salvoParaAcao()
{
    if (m_logica.gravada() && !m_logica.alterada())
        return true;
    return gravar();
}

// Unlike salvoParaAcao(), it does not go through the F2 button: a note whose situation forbids
// saving skips the save and passes as long as it is stored.
bool TfrmCadNFe::gravadaParaPagamento()
{
    // The instalments and slips are made from the stored note: what the header shows now (the
    // payment form chosen after the last save, above all) is stored first, or "Gerar" would
    // answer by the form the row held before.
    try {
        lerCabecalho();
        if (m_logica.permissoes().gravar && m_logica.alterada() && !m_logica.gravarNFe()) {
            mostrarCabecalho();
            mostrarItens();
            return false;
        }
    } catch (const std::exception& e) {
        erro(e);
        return false;
    }
    mostrarCabecalho();
    mostrarItens();
    return m_logica.gravada();
}

void TfrmCadNFe::gerarParcelas()
{
    if (!gravadaParaPagamento())
        return;
    // Off while the instalments are made, so a second click cannot start the same work again; it
    // comes back on after a reported failure too.
    m_gerar->setEnabled(false);
    try {
        if (FinanceiroNFe(m_dados, m_dialogos).gerarParcelas(m_logica.codigo(), m_qtdParcelas->text())) {
            // The cash part was stored with the instalments: the header shows it.
            m_logica.abrir(m_logica.codigo());
            mostrarCabecalho();
        }
    } catch (const std::exception& e) {
        erro(e);
    }
    m_gerar->setEnabled(true);
    mostrarParcelas();
}

void TfrmCadNFe::boletos()
{
    if (!gravadaParaPagamento())
        return;
    m_boleto->setEnabled(false);
    try {
        FinanceiroNFe f(m_dados, m_dialogos);
        f.boletos(m_logica.codigo());
    } catch (const std::exception& e) {
        erro(e);
    }
    m_boleto->setEnabled(true);
    mostrarParcelas();
}

// Saves if needed, transmits the stored note, reloads it and closes the editor when
// fechaEditorNFe() says so for the result.
void TfrmCadNFe::transmitir()
{
    if (!botao(QStringLiteral("F4"))->isEnabled())
        return;
    if (!salvoParaAcao())
        return;
    m_paginas->setCurrentIndex(0);
    // This has to follow salvoParaAcao(), because a successful gravar() switches F4 and F3 on.
    // processEvents() lets the disabled buttons be painted before the transmission holds the
    // thread.
    botao(QStringLiteral("F4"))->setEnabled(false);
    botao(QStringLiteral("F3"))->setEnabled(false);
    QApplication::processEvents();
    // Starts as refused, so an exception during the transmission leaves a defined result for
    // fechaEditorNFe().
    ResultadoTransmissaoNFe r = ResultadoTransmissaoNFe::Recusada;
    try {
        TransmissaoNFe t(m_dados, m_dialogos, TdmNFe::global(m_dados));
        r = t.transmitir(m_logica.codigo());
    } catch (const std::exception& e) {
        erro(e);
    }
    // The transmission may have changed the stored note, even when it ended in an exception, so
    // the note is read again before the redraw.
    try {
        m_logica.abrir(m_logica.codigo());
    } catch (const std::exception& e) {
        erro(e);
    }
    mostrarCabecalho();
    mostrarItens();
    const bool aberta = m_logica.situacao() == kNFeAberta;
    botao(QStringLiteral("F4"))->setEnabled(aberta);
    botao(QStringLiteral("F3"))->setEnabled(aberta);
    QApplication::processEvents();
    // The base class's reject() closes directly; this class's own would read the header and go
    // through sair() first.
    if (fechaEditorNFe(r))
        QDialog::reject();
}

// Prints the stored note. F5 is off during the printing and then follows the permission of the
// situation, and not a plain true, so that it stays in step with aplicarSituacao().
void TfrmCadNFe::imprimir()
{
    QPushButton* b = botao(QStringLiteral("F5"));
    if (!b->isEnabled())
        return;
    b->setEnabled(false);
    try {
        TransmissaoNFe(m_dados, m_dialogos, TdmNFe::global(m_dados)).imprimir(m_logica.codigo());
    } catch (const std::exception& e) {
        erro(e);
    }
    b->setEnabled(m_logica.permissoes().imprimir);
}

void TfrmCadNFe::erro(const std::exception& e)
{
    m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
}

void TfrmCadNFe::novaNFe()
{
    m_logica.novaNFe();
    mostrarCabecalho();
    mostrarItens();
}

// An exception from the logic is not caught here and reaches the caller, with the widgets not yet
// redrawn.
void TfrmCadNFe::abrir(int codigo)
{
    m_logica.abrir(codigo);
    mostrarCabecalho();
    mostrarItens();
}

// F4 and F3 get their starting state here because aplicarSituacao() does not set them; afterwards
// saving, previewing and transmitting switch them. The caption is read now, so the note has to be
// loaded before the window is shown.
void TfrmCadNFe::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    setWindowTitle(m_logica.legenda());
    m_paginas->setCurrentIndex(0);
    botao(QStringLiteral("F4"))->setEnabled(m_logica.permissoes().transmitir);
    botao(QStringLiteral("F3"))->setEnabled(m_logica.permissoes().transmitir);
    m_nome->setFocus();
}

// Fills the registered header fields from the logic, converting by widget class, then the lists,
// the recipient and the references. It ends with aplicarSituacao(), which resets the buttons: a
// caller that wants another button state, as gravar() does for F2, has to set it afterwards.
void TfrmCadNFe::mostrarCabecalho()
{
    m_preenchendo = true;
    const auto dinheiro = [this](const QString& c, int dec) { return m_logica.dinheiro(c).toStringBR(dec); };
    static const QHash<QString, int> decimais {{QStringLiteral("PERC_DESCONTO"), 2}};
    for (auto it = m_campos.cbegin(); it != m_campos.cend(); ++it) {
        const QString& c = it.key();
        const QVariant v = m_logica.campo(c);
        if (auto* e = qobject_cast<QLineEdit*>(it.value())) {
            static const QStringList dinheiros {QStringLiteral("BASEICMS"), QStringLiteral("TOTALICMS"), QStringLiteral("BASE_ICMS_ST"),
                                                QStringLiteral("VALOR_ICMS_ST"), QStringLiteral("TOTAL_IPI"), QStringLiteral("TOTALICMSPIS"),
                                                QStringLiteral("TOTALICMSCOFINS"), QStringLiteral("SUBTOTAL"), QStringLiteral("FRETE"),
                                                QStringLiteral("SEGURO"), QStringLiteral("OUTROS"), QStringLiteral("PERC_DESCONTO"),
                                                QStringLiteral("DESCONTO"), QStringLiteral("TOTAL"), QStringLiteral("DINHEIRO")};
            e->setText(dinheiros.contains(c) ? dinheiro(c, decimais.value(c, 2)) : v.toString());
        } else if (auto* cb = qobject_cast<QComboBox*>(it.value())) {
            // Without a rule below, the stored number is the index. MOVIMENTO gives 0 for E and 1
            // for other values; TIPO_FRETE 5 becomes index 4, and its other numbers stand for
            // themselves.
            int i = v.toInt();
            if (c == QLatin1String("MOVIMENTO"))
                i = v.toString().trimmed() == QLatin1String("E") ? 0 : 1;
            else if (c == QLatin1String("TIPO_FRETE"))
                i = v.toString().toInt() == 5 ? 4 : v.toString().toInt();
            cb->setCurrentIndex(i);
        } else if (auto* k = qobject_cast<QCheckBox*>(it.value())) {
            k->setChecked(v.toString().trimmed() == QLatin1String("S"));
        } else if (auto* d = qobject_cast<QDateEdit*>(it.value())) {
            d->setDate(v.toDate());
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(it.value())) {
            p->setPlainText(v.toString());
        }
    }
    const int cfop = m_logica.campo(QStringLiteral("CFOP")).toInt();
    if (m_cfops->count() == 0)
        for (const auto& [codigo, descricao] : m_logica.cfopsAtivos())
            m_cfops->addItem(QStringLiteral("%1 - %2").arg(codigo).arg(descricao), codigo);
    // findData gives -1 for a CFOP not in the list, which leaves the combo without a choice.
    m_cfops->setCurrentIndex(m_cfops->findData(cfop));
    // An empty combo is the signal to load the carriers; abrirTransportador() clears it for that
    // reason. The blank entry with code 0 comes first, and an unknown carrier falls back to it
    // through max(0, -1).
    if (m_transportador->count() == 0) {
        m_transportador->addItem(QString(), 0);
        for (const auto& [codigo, nome] : m_logica.transportadores())
            m_transportador->addItem(nome, codigo);
    }
    m_transportador->setCurrentIndex(std::max(0, m_transportador->findData(m_logica.campo(QStringLiteral("ID_TRANSPORTADOR")).toInt())));
    m_uf->setText(m_logica.destinatario().uf);
    m_cnpj->setText(m_logica.destinatario().cnpj);
    m_situacao->setText(m_logica.rotuloSituacao());
    // The references are rebuilt from the stored ones, and an unsaved note shows none. The blank
    // row appended below is where the next one is typed.
    m_referencias->setRowCount(0);
    if (m_logica.gravada())
        for (const QString& r : m_logica.referencias()) {
            m_referencias->insertRow(m_referencias->rowCount());
            m_referencias->setItem(m_referencias->rowCount() - 1, 0, new QTableWidgetItem(r));
        }
    m_referencias->insertRow(m_referencias->rowCount());
    m_preenchendo = false;
    aplicarSituacao();
}

// Turns the situation's permissions into enabled widgets. F3 and F4 are left out, as saving,
// previewing and transmitting change them separately.
void TfrmCadNFe::aplicarSituacao()
{
    const PermissoesSituacao p = m_logica.permissoes();
    botao(QStringLiteral("F2"))->setEnabled(p.gravar);
    botao(QStringLiteral("F5"))->setEnabled(p.imprimir);
    botao(QStringLiteral("F6"))->setEnabled(p.editar);
    m_cabecalho->setEnabled(p.editar);
    // Starts at 1: the items page stays enabled, which keeps a closed note's items scrollable,
    // while its grid and bar-code field are locked separately below.
    for (int i = 1; i < m_paginas->count(); ++i)
        m_paginas->widget(i)->setEnabled(p.editar);
    // Searching by part, the description column takes its letters in the grid itself: a cell
    // editor opened on entering it would swallow them (other columns open theirs on the first key).
    QAbstractItemView::EditTriggers gatilhos = QAbstractItemView::AllEditTriggers;
    if (m_logica.pesquisaPorParte())
        gatilhos &= ~QAbstractItemView::CurrentChanged;
    m_grade->setEditTriggers(p.editar ? gatilhos : QAbstractItemView::NoEditTriggers);
    m_barras->setEnabled(p.editar);
    // The cash field needs both: dinheiro alone does not open it on a note that may not be edited.
    if (QWidget* d = campo(QStringLiteral("DINHEIRO")))
        d->setEnabled(p.dinheiro && p.editar);
    // CRT 1 is the Simples Nacional regime, whose items carry a CSOSN in place of a CST, so one of
    // the two columns is shown and the other hidden.
    const bool simples = m_dados.Conexao.valor(QStringLiteral("SELECT CRT FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}).toInt() == 1;
    m_grade->setColumnHidden(CCst, simples);
    m_grade->setColumnHidden(CCsosn, !simples);
}

// Rebuilds both grids from the logic's items: row l is item l, and one blank row follows in the
// item grid. setItem deletes the cell it replaces, so a QTableWidgetItem pointer taken before this
// call must not be used after it.
void TfrmCadNFe::mostrarItens()
{
    m_preenchendo = true;
    const QList<ItemNFe>& itens = m_logica.itens();
    m_grade->setRowCount(static_cast<int>(itens.size()) + 1);
    m_impostos->setRowCount(static_cast<int>(itens.size()));
    const auto celula = [](const QString& t, bool editavel = true) {
        auto* i = new QTableWidgetItem(t);
        if (!editavel)
            i->setFlags(i->flags() & ~Qt::ItemIsEditable);
        return i;
    };
    for (int l = 0; l < itens.size(); ++l) {
        const ItemNFe& i = itens.at(l);
        m_grade->setItem(l, CCodigo, celula(QString::number(i.produto), false));
        m_grade->setItem(l, CDescricao, celula(i.descricao));
        m_grade->setItem(l, CCfop, celula(i.cfop));
        m_grade->setItem(l, CCst, celula(i.imp.cst));
        m_grade->setItem(l, CCsosn, celula(i.imp.csosn));
        m_grade->setItem(l, CQtd, celula(i.qtd.toStringBR(3)));
        m_grade->setItem(l, CPreco, celula(i.preco.toStringBR(3)));
        m_grade->setItem(l, CUnd, celula(i.unidade, false));
        m_grade->setItem(l, CTotal, celula(i.imp.total.toStringBR(2)));
        m_grade->setItem(l, CPedido, celula(i.npedido ? QString::number(i.npedido) : QString()));
        // Same order as the headings of the tax page.
        const QList<QString> imp {QString::number(i.item), i.imp.total.toStringBR(2), i.imp.seguro.toStringBR(2), i.imp.frete.toStringBR(2),
                                  i.imp.outros.toStringBR(2), i.imp.desconto.toStringBR(2), i.imp.cst, i.imp.baseIcms.toStringBR(2),
                                  i.imp.aliqIcms.toStringBR(2), i.imp.valorIcms.toStringBR(2), i.imp.aliqIpi.toStringBR(2),
                                  i.imp.valorIpi.toStringBR(2), i.imp.baseIcmsSt.toStringBR(2), i.imp.valorIcmsSt.toStringBR(2)};
        for (int c = 0; c < imp.size(); ++c)
            m_impostos->setItem(l, c, celula(imp.at(c), false));
    }
    // The last row takes a new item: a product code in "Cód." or a description to search.
    const int nova = static_cast<int>(itens.size());
    for (int c = 0; c < NColunas; ++c)
        m_grade->setItem(nova, c, celula(QString(), c == CCodigo || c == CDescricao));
    m_preenchendo = false;
}

// The reverse of mostrarCabecalho(): copies the registered widgets into the logic without saving
// the note. Its callers run it inside their try blocks, so that an exception from the logic is
// shown as an error.
void TfrmCadNFe::lerCabecalho()
{
    for (auto it = m_campos.cbegin(); it != m_campos.cend(); ++it) {
        const QString& c = it.key();
        if (auto* e = qobject_cast<QLineEdit*>(it.value())) {
            // CFOP and the recipient's name have effects beyond their own column, so they enter
            // through definirCfop() and escolherDestinatario() instead.
            if (e->isReadOnly() || c == QLatin1String("CFOP") || c == QLatin1String("NOME"))
                continue;
            // The order of the tests matters. NUMERO and QVOL are whole numbers; a column whose
            // current value is a text that reads as a number is taken for an amount and parsed as
            // one. The columns named as exceptions hold digits that are kept as written, such as
            // the CNPJ on the card page.
            if (c == QLatin1String("NUMERO"))
                m_logica.definirNumero(e->text().toInt());
            else if (c == QLatin1String("QVOL"))
                m_logica.definir(c, e->text().toInt());
            else if (m_logica.campo(c).typeId() == QMetaType::QString && Currency::parse(m_logica.campo(c).toString()).has_value()
                     && c != QLatin1String("NPEDIDO") && c != QLatin1String("RNTC") && c != QLatin1String("NUMERACAO")
                     && c != QLatin1String("CNPJ_CARTAO") && c != QLatin1String("NUMERO_AUTORIZACAO"))
                m_logica.definir(c, Currency::parse(e->text()).value_or(Currency()));
            else if (e->text() != m_logica.campo(c).toString())
                m_logica.definir(c, e->text());
        } else if (auto* cb = qobject_cast<QComboBox*>(it.value())) {
            // The index is stored as it stands, except that MOVIMENTO becomes E or S, FINALIDADE
            // the index as text, and TIPO_FRETE turns index 4 into 5.
            const int i = cb->currentIndex();
            if (c == QLatin1String("MOVIMENTO"))
                m_logica.definir(c, i == 0 ? QStringLiteral("E") : QStringLiteral("S"));
            else if (c == QLatin1String("FINALIDADE"))
                m_logica.definir(c, QString::number(i));
            else if (c == QLatin1String("TIPO_FRETE"))
                m_logica.definir(c, QString::number(i == 4 ? 5 : i));
            else
                m_logica.definir(c, i);
        } else if (auto* k = qobject_cast<QCheckBox*>(it.value())) {
            m_logica.definir(c, k->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
        } else if (auto* d = qobject_cast<QDateEdit*>(it.value())) {
            m_logica.definir(c, d->date());
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(it.value())) {
            m_logica.definir(c, p->toPlainText());
        }
    }
}

// Runs at each edit of the name. m_achados and the rows of m_resultados are filled in the same
// order, so a row number identifies the recipient; when the search throws, both stay as they were.
void TfrmCadNFe::pesquisarDestinatario(const QString& texto)
{
    try {
        m_achados = m_logica.pesquisarDestinatarios(texto);
    } catch (const std::exception& e) {
        erro(e);
        return;
    }
    m_resultados->clear();
    for (const DestinatarioNFe& d : std::as_const(m_achados))
        m_resultados->addItem(d.razao + QStringLiteral("   ") + d.cnpj);
    if (m_achados.isEmpty()) {
        m_resultados->hide();
        return;
    }
    m_resultados->setCurrentRow(0);
    m_resultados->setFixedWidth(m_nome->width());
    // 22 pixels a row plus 6, up to 160: three hits give 72, seven give exactly 160, and more than
    // that share the 160.
    m_resultados->setFixedHeight(std::min(160, 22 * static_cast<int>(m_achados.size()) + 6));
    m_resultados->move(m_nome->mapTo(this, QPoint(0, m_nome->height())));
    m_resultados->show();
    m_resultados->raise();
}

void TfrmCadNFe::escolherDestinatario()
{
    const int l = m_resultados->currentRow();
    m_resultados->hide();
    if (l < 0 || l >= m_achados.size())
        return;
    try {
        // Read before the choice, because the redraw below rewrites the header from the logic and
        // would drop fields typed so far.
        lerCabecalho();
        m_logica.escolherDestinatario(m_achados.at(l).codigo);
    } catch (const std::exception& e) {
        erro(e);
    }
    mostrarCabecalho();
}

// Adds an item from the text in the bar-code field and returns the focus there for the next
// reading. With an empty field it adds nothing and moves on to the totals page.
void TfrmCadNFe::adicionarPorCodigoBarras()
{
    const QString texto = m_barras->text().trimmed();
    if (texto.isEmpty()) {
        m_paginas->setCurrentIndex(m_paginas->count() - 1);
        if (QWidget* w = campo(QStringLiteral("BASEICMS")))
            w->setFocus();
        return;
    }
    try {
        lerCabecalho();
        m_logica.inserirPorCodigoBarras(texto);
        // Reached when the insertion threw nothing; a refused text stays in the field to be
        // corrected.
        m_barras->clear();
    } catch (const std::exception& e) {
        erro(e);
    }
    mostrarCabecalho();
    mostrarItens();
    m_grade->scrollToBottom();
    m_barras->setFocus();
}

// Handles a cell changed by the user, either completing the blank row into a new item or changing
// one field of an existing one. The item is worked on as a copy and reaches the note through
// salvarItem(), so an exception before that leaves the stored item alone; the redraw then puts the
// old cell text back.
void TfrmCadNFe::itemEditado(int linha, int coluna)
{
    if (m_preenchendo)
        return;
    const QString texto = m_grade->item(linha, coluna) ? m_grade->item(linha, coluna)->text().trimmed() : QString();
    try {
        lerCabecalho();
        ItemNFe item;
        if (linha >= m_logica.itens().size()) {
            // A new item: by product code, or by the first product whose description holds the text.
            if (texto.isEmpty())
                return;
            item = m_logica.novoItem();
            if (coluna == CCodigo) {
                item.produto = texto.toInt();
            } else {
                const QList<ProdutoListaNFe> achados = m_logica.pesquisarProdutos(texto);
                if (achados.isEmpty())
                    throw Erro(U("Produto não encontrado!"));
                item.produto = achados.first().codigo;
                item.descricao = achados.first().descricao;
            }
            item.descricao = item.descricao.isEmpty() ? m_dados.BuscaDescricaoProduto(item.produto) : item.descricao;
            m_logica.BuscaProduto(item);
            // An item left without both unit and description is taken as a product that does not
            // exist.
            if (item.unidade.isEmpty() && item.descricao.isEmpty())
                throw Erro(U("Produto não encontrado!"));
        } else {
            item = m_logica.itens().at(linha);
            switch (coluna) {
            case CDescricao:
                item.descricao = texto;
                break;
            case CCfop:
                item.cfop = texto;
                break;
            case CCst:
                item.imp.cst = texto;
                break;
            case CCsosn:
                item.imp.csosn = texto;
                break;
            case CQtd:
                // Quantity and price are rounded to three decimals and recompute the total; an
                // amount that does not parse counts as zero.
                item.qtd = RoundHalfEven(Currency::parse(texto).value_or(Currency()), 3);
                item.recalcularTotal();
                break;
            case CPreco:
                item.preco = RoundHalfEven(Currency::parse(texto).value_or(Currency()), 3);
                item.recalcularTotal();
                break;
            case CTotal:
                // A total typed by hand is taken with two decimals, and quantity and price are not
                // changed here.
                item.imp.total = RoundHalfEven(Currency::parse(texto).value_or(Currency()), 2);
                break;
            case CPedido:
                item.npedido = texto.toInt();
                break;
            default:
                return;
            }
        }
        m_logica.salvarItem(item);
    } catch (const std::exception& e) {
        erro(e);
    }
    mostrarCabecalho();
    mostrarItens();
}

// Handles a key on the grid for the search by part; true means the key is used up. Typing P and
// then A searches for "P" and then "PA", shows the text in the column heading and puts the first
// product found in the row. Nothing is saved until Enter runs itemDaPesquisa().
bool TfrmCadNFe::teclaNaPesquisa(QKeyEvent* k)
{
    // Keys reach the grid itself only while no cell editor has the focus.
    if (!m_logica.pesquisaPorParte() || !m_logica.permissoes().editar)
        return false;
    const int linha = m_grade->currentRow();
    // The search belongs to the description column; a key in another column drops it and goes its
    // normal way.
    if (linha < 0 || m_grade->currentColumn() != CDescricao) {
        limparPesquisa();
        return false;
    }
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (enter) {
        if (m_letras.texto().isEmpty())
            return false;
        itemDaPesquisa();
        return true;
    }
    const bool backspace = k->key() == Qt::Key_Backspace;
    // Control combinations and keys without a printable character, such as the arrows, stay with
    // the grid.
    if (!backspace && (k->text().isEmpty() || !k->text().at(0).isPrint() || (k->modifiers() & Qt::ControlModifier)))
        return false;
    // A refused character, or Backspace with nothing typed, changes nothing but is still used up,
    // so it does not open a cell editor.
    if (!m_letras.tecla(backspace, k->text()))
        return true;
    if (m_letras.texto().isEmpty()) {
        limparPesquisa();
        return true;
    }
    // The first product found goes into the row being edited; Enter keeps it.
    const QList<ProdutoListaNFe> achados = m_logica.pesquisarProdutos(m_letras.texto());
    m_produtoPesquisa = !achados.isEmpty() && achados.first().codigo > 0 ? achados.first() : ProdutoListaNFe {};
    m_grade->horizontalHeaderItem(CDescricao)->setText(U("Pesquisar: ") + m_letras.texto());
    if (m_produtoPesquisa.codigo > 0) {
        // These cells just display the hit: without the flag, cellChanged would have itemEditado()
        // save them.
        m_preenchendo = true;
        m_grade->item(linha, CCodigo)->setText(QString::number(m_produtoPesquisa.codigo));
        m_grade->item(linha, CDescricao)->setText(m_produtoPesquisa.descricao);
        m_preenchendo = false;
    }
    return true;
}

// Ends a search without keeping its product. It runs at each change of cell and of the grid's
// focus, so it returns at once when no search is pending.
void TfrmCadNFe::limparPesquisa()
{
    if (m_letras.texto().isEmpty() && m_produtoPesquisa.codigo == 0)
        return;
    // Read before m_produtoPesquisa is cleared: the redraw is needed when a found product had
    // overwritten the row's cells.
    const bool mostrada = m_produtoPesquisa.codigo > 0;
    m_letras.limpar();
    m_produtoPesquisa = {};
    m_grade->horizontalHeaderItem(CDescricao)->setText(U("Pesquisar por Código ou Descrição"));
    if (mostrada) {
        // The row shows again what is stored.
        const int l = m_grade->currentRow(), c = m_grade->currentColumn();
        // Without the blocker, setCurrentCell could emit currentCellChanged and call this method
        // again in the middle of the redraw.
        const QSignalBlocker bloqueio(m_grade);
        mostrarItens();
        m_grade->setCurrentCell(l, c);
    }
}

// Saves the product found by the search into the current row, as a new item or in place of the
// row's product, and moves to the next row.
void TfrmCadNFe::itemDaPesquisa()
{
    const int linha = m_grade->currentRow();
    const ProdutoListaNFe produto = m_produtoPesquisa;
    m_letras.limpar();
    m_produtoPesquisa = {};
    m_grade->horizontalHeaderItem(CDescricao)->setText(U("Pesquisar por Código ou Descrição"));
    if (produto.codigo > 0) {
        try {
            lerCabecalho();
            ItemNFe item = linha >= m_logica.itens().size() ? m_logica.novoItem() : m_logica.itens().at(linha);
            item.produto = produto.codigo;
            item.descricao = produto.descricao;
            m_logica.BuscaProduto(item);
            m_logica.salvarItem(item);
        } catch (const std::exception& e) {
            erro(e);
        }
    }
    const QSignalBlocker bloqueio(m_grade);
    mostrarCabecalho();
    mostrarItens();
    // Moves one row down, at most to the last: with three items and the blank row 3 just filled,
    // the grid has five rows and the cursor goes to row 4, the new blank one.
    m_grade->setCurrentCell(std::min(linha + 1, m_grade->rowCount() - 1), CDescricao);
}

void TfrmCadNFe::excluirItemAtual()
{
    const int l = m_grade->currentRow();
    if (l < 0 || l >= m_logica.itens().size())
        return;
    try {
        m_logica.excluirItem(m_logica.itens().at(l).codigo);
    } catch (const std::exception& e) {
        erro(e);
    }
    mostrarCabecalho();
    mostrarItens();
}

// Reads the header and saves the note; true means the logic reported it saved. An exception is
// shown and counts as not saved.
bool TfrmCadNFe::gravar()
{
    if (!botao(QStringLiteral("F2"))->isEnabled())
        return false;
    m_paginas->setCurrentIndex(0);
    bool ok = false;
    try {
        lerCabecalho();
        ok = m_logica.gravarNFe();
    } catch (const std::exception& e) {
        erro(e);
    }
    if (!ok && m_logica.campo(QStringLiteral("NOME")).toString().trimmed().isEmpty())
        m_nome->setFocus();
    mostrarCabecalho();
    mostrarItens();
    if (ok) {
        // Has to follow the redraw, since aplicarSituacao() in mostrarCabecalho() switches F2 on
        // again for an open note. F2 then stays off until the next header redraw.
        botao(QStringLiteral("F2"))->setEnabled(false);
        botao(QStringLiteral("F4"))->setEnabled(true);
        botao(QStringLiteral("F3"))->setEnabled(true);
    }
    return ok;
}

// Runs for Esc, for its button and for closing the window, which QDialog also sends through
// reject(). The header is read first so that sair() sees what was typed, except on a note that may
// not be edited; sair() answering false keeps the editor open.
void TfrmCadNFe::reject()
{
    try {
        if (m_logica.permissoes().editar)
            lerCabecalho();
        if (!m_logica.sair())
            return;
    } catch (const std::exception& e) {
        erro(e);
    }
    QDialog::reject();
}

void TfrmCadNFe::abrirProdutos()
{
    estoque::TFrmCadProduto editor(m_dados, m_dialogos, this);
    try {
        editor.logica().novo();
    } catch (const std::exception& e) {
        erro(e);
        return;
    }
    editor.exec();
}

// The new record is started on the shared qryPessoas before the editor opens, and one still being
// edited when it closes is cancelled, so the shared query is not left in the middle of an edit.
void TfrmCadNFe::abrirPessoas()
{
    botao(QStringLiteral("F9"))->setEnabled(false);
    Dataset& p = m_dados.qry(QStringLiteral("qryPessoas"));
    try {
        if (!p.ativo())
            p.abrir();
        p.inserir();
        pessoas::TfrmCadPessoa editor(m_dados, m_dialogos, this);
        editor.exec();
    } catch (const std::exception& e) {
        erro(e);
    }
    if (p.editando())
        p.cancelar();
    botao(QStringLiteral("F9"))->setEnabled(true);
    // Runs the search again with an empty text, which renews m_achados, and hides the list that
    // this may have opened.
    pesquisarDestinatario(QString());
    m_resultados->hide();
}

void TfrmCadNFe::abrirTransportador()
{
    botao(QStringLiteral("F10"))->setEnabled(false);
    try {
        // A new carrier of the company, in the company's town, on the shared carrier query.
        Dataset& t = m_dados.qry(QStringLiteral("qryTransp"));
        if (!t.ativo())
            t.abrir();
        t.inserir();
        t.definir(QStringLiteral("CODIGO"), m_dados.Numerador(QStringLiteral("TRANSPORTADORA")));
        t.definir(QStringLiteral("ATIVO"), QStringLiteral("S"));
        t.definir(QStringLiteral("EMPRESA"), m_dados.idEmpresa);
        QSqlQuery e = m_dados.Conexao.executar(QStringLiteral("SELECT UF, ID_CIDADE, CIDADE FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
        if (e.next()) {
            t.definir(QStringLiteral("UF"), e.value(0));
            t.definir(QStringLiteral("COD_CIDADE"), e.value(1));
            t.definir(QStringLiteral("CIDADE"), e.value(2));
        }
        pessoas::TfrmCadTransp editor(m_dados, m_dialogos, this);
        editor.exec();
        if (t.editando())
            t.cancelar();
    } catch (const std::exception& e) {
        erro(e);
    }
    botao(QStringLiteral("F10"))->setEnabled(true);
    // Emptied so that mostrarCabecalho() loads the carriers again, with a newly registered one
    // among them.
    m_transportador->clear();
    mostrarCabecalho();
}

// Turns function keys into clicks on their buttons. A key whose button is disabled is used up
// without effect, and Esc goes through this class's reject() and so through sair().
void TfrmCadNFe::keyPressEvent(QKeyEvent* e)
{
    static const QHash<int, QString> teclas {{Qt::Key_F2, QStringLiteral("F2")}, {Qt::Key_F3, QStringLiteral("F3")}, {Qt::Key_F4, QStringLiteral("F4")}, {Qt::Key_F5, QStringLiteral("F5")}, {Qt::Key_F6, QStringLiteral("F6")}, {Qt::Key_F8, QStringLiteral("F8")}, {Qt::Key_F9, QStringLiteral("F9")}, {Qt::Key_F10, QStringLiteral("F10")}};
    if (teclas.contains(e->key())) {
        QPushButton* b = botao(teclas.value(e->key()));
        if (b && b->isEnabled())
            b->click();
        return;
    }
    if (e->key() == Qt::Key_F11) {
        m_paginas->setCurrentIndex(0);
        m_barras->setFocus();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Sees the events of the form's widgets before they do; returning true stops the event. The order
// of the tests is the rule: product search, recipient suggestions, bar code, Delete, buttons,
// instalment count, and last the general Enter that moves on.
bool TfrmCadNFe::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_grade && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
        limparPesquisa();
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if ((o == m_grade || o == m_grade->viewport()) && teclaNaPesquisa(k))
        return true;
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (o == m_nome && m_resultados->isVisible()) {
        if (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up) {
            const int n = m_resultados->count();
            // The list is visible with at least one hit, so n - 1 is not negative and the clamp
            // range is valid; the highlight stops at both ends.
            m_resultados->setCurrentRow(std::clamp(m_resultados->currentRow() + (k->key() == Qt::Key_Down ? 1 : -1), 0, n - 1));
            return true;
        }
        if (enter) {
            escolherDestinatario();
            focusNextChild();
            return true;
        }
    }
    if (o == m_barras && enter) {
        adicionarPorCodigoBarras();
        return true;
    }
    // Delete removes the item when no cell is being edited; in an open cell editor the focus is on
    // a QLineEdit, and the key has to erase a character there.
    if ((o == m_grade || o == m_grade->viewport()) && k->key() == Qt::Key_Delete && k->modifiers() == Qt::NoModifier) {
        if (!m_grade->isPersistentEditorOpen(m_grade->currentIndex()) && QApplication::focusWidget() != nullptr
            && !qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
            excluirItemAtual();
            return true;
        }
    }
    if (enter && qobject_cast<QPushButton*>(o)) {
        // Covers the buttons that can take the focus, such as those of the payment page, where
        // Enter would otherwise move on.
        static_cast<QPushButton*>(o)->click();
        return true;
    }
    if (o == m_qtdParcelas && enter) {
        m_gerar->click();
        return true;
    }
    // Not from a grid: Enter there confirms the cell being typed (a cell's editor hands the key on
    // to the grid's viewport), and moving on would leave the grid for the form's first field.
    const bool daGrade = qobject_cast<QAbstractItemView*>(o)
        || (o->isWidgetType() && qobject_cast<QAbstractItemView*>(static_cast<QWidget*>(o)->parentWidget()));
    // The plain text pages keep Enter for a new line.
    if (enter && !daGrade && !qobject_cast<QPlainTextEdit*>(o)) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

} // namespace quorel::issuing
