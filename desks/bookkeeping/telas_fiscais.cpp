/*
 * Builds the bookkeeping dialogs for the Sintegra file, the ICMS rates, the service list and the
 * fiscal reports, and ties the Sintegra, ICMS and report ones to their menu names. Each dialog
 * owns an m_logica that holds the data and the rules: the window copies its fields into it, calls
 * it, and then shows what it holds. Grid rows are drawn in the order of m_logica.linhas(), so the
 * row number is what goes back to the logic. Shortcut keys and buttons lead to the same methods,
 * and buttons never take the focus.
 */
#include "desks/bookkeeping/telas_fiscais.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu.h"
#include "desks/bookkeeping/pasta_fiscal.h"
#include "base/errors.h"
#include "db/conexao.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"
#include "report/ui/visualizacao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel {

namespace {

// Without focus, a click leaves the cursor in the field being typed, so that field's
// editingFinished does not fire; handlers must read the fields themselves. With autoDefault off,
// Enter in the dialog does not press the button.
QPushButton* botaoFiscal(const QString& texto, const char* nome)
{
    auto* b = new QPushButton(texto);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(30);
    return b;
}

QLineEdit* campoDataTela(const char* nome)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(nome));
    // Each 9 is a required digit. An untouched field returns "//" from text(), not an empty
    // string, so test it by parsing the date and not with isEmpty().
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    e->setMaximumWidth(110);
    return e;
}

// Tries the project's two error types for their own message and falls back to what(), read as
// UTF-8. The pointer form of dynamic_cast gives null on a mismatch instead of throwing.
QString mensagemFiscal(const std::exception& e)
{
    if (const auto* erro = dynamic_cast<const Erro*>(&e))
        return erro->mensagem();
    if (const auto* banco = dynamic_cast<const ErroBanco*>(&e))
        return banco->mensagem();
    return QString::fromUtf8(e.what());
}

} // namespace

// Registers a factory for each menu name; a window is built only when its factory is called, with
// the caller's parent widget and today's date by default.
void registrarTelasFiscais()
{
    registrarTela(QStringLiteral("MNSintegra"), QStringLiteral("TfrmSintegra"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmSintegra(d, g, pai); });
    registrarTela(QStringLiteral("MNTabelaICMS"), QStringLiteral("TFrmICMS"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TFrmICMS(d, g, pai); });
    // One dialog class serves these menu entries. The enum value decides which fields it shows,
    // and classeDe gives the class name each is registered under.
    const std::pair<const char*, RelatorioFiscal> relatorios[] = {
        {"MnRelEstoqueFiscal", RelatorioFiscal::EstoqueFiscal},
        {"InventrioporCSOSNCST1", RelatorioFiscal::InventarioCsosnCst},
        {"MNRelVendasCFOPCSOSN1", RelatorioFiscal::VendasCfop},
        {"RelaVdProdMono", RelatorioFiscal::ProdutoMonofasico},
    };
    for (const auto& [menu, tipo] : relatorios) {
        // C++17 does not let a lambda capture a structured binding, so the type is first copied to
        // a plain local and then captured by value.
        const RelatorioFiscal t = tipo;
        registrarTela(QString::fromLatin1(menu), RelatorioFiscalLogica::classeDe(t),
                      [t](TDados& d, Dialogos&, QWidget* pai) -> QWidget* { return new TfrmParRelatorioFiscal(d, t, pai); });
    }
}

// --- Sintegra ------------------------------------------------------------------------------------

TfrmSintegra::TfrmSintegra(TDados& dados, Dialogos& dialogos, QWidget* pai, const QDate& hoje)
    : QDialog(pai)
    , m_logica(dados, dialogos)
    , m_hoje(hoje)
{
    setObjectName(QStringLiteral("frmSintegra"));
    setWindowTitle(QStringLiteral("Sintegra"));
    resize(900, 640);
    // Must come before the fields are built: the CNPJ, the period and the inventory date below are
    // filled from what m_logica holds after this call.
    m_logica.aoMostrar(hoje);
    auto* raiz = new QVBoxLayout(this);

    auto* cab = new QGroupBox(QStringLiteral(" Cabeçalho do Arquivo "));
    auto* fc = new QFormLayout(cab);
    auto* cnpj = new QLineEdit(m_logica.cnpj);
    cnpj->setObjectName(QStringLiteral("edtCNPJ"));
    cnpj->setReadOnly(true);
    cnpj->setFocusPolicy(Qt::NoFocus);
    auto* ie = new QLineEdit(m_logica.ie);
    ie->setObjectName(QStringLiteral("edtIE"));
    ie->setReadOnly(true);
    ie->setFocusPolicy(Qt::NoFocus);
    // Agreement and nature are shown disabled and never read back; of the three lists in this box
    // only the purpose reaches m_logica.
    auto* convenio = new QComboBox;
    convenio->addItems(SintegraLogica::convenios());
    convenio->setCurrentIndex(m_logica.convenio);
    convenio->setEnabled(false);
    auto* natureza = new QComboBox;
    natureza->addItems(SintegraLogica::naturezas());
    natureza->setCurrentIndex(m_logica.natureza);
    natureza->setEnabled(false);
    m_finalidade = new QComboBox;
    m_finalidade->setObjectName(QStringLiteral("cbFinalidade"));
    m_finalidade->addItems(SintegraLogica::finalidades());
    fc->addRow(QStringLiteral("CNPJ"), cnpj);
    fc->addRow(QStringLiteral("IE"), ie);
    fc->addRow(QStringLiteral("Convênio"), convenio);
    fc->addRow(QStringLiteral("Natureza das Operações Informadas"), natureza);
    fc->addRow(QStringLiteral("Finalidade"), m_finalidade);
    raiz->addWidget(cab);
    // Which files the company's regime delivers.
    if (QLabel* aviso = avisoDoRegime(dados, dados.idEmpresa))
        raiz->addWidget(aviso);

    auto* linha = new QHBoxLayout;
    auto* per = new QGroupBox(QStringLiteral(" Período "));
    auto* fp = new QHBoxLayout(per);
    m_inicial = campoDataTela("edtInicial");
    m_final = campoDataTela("edtFinal");
    m_inicial->setText(m_logica.inicial);
    m_final->setText(m_logica.final_);
    fp->addWidget(new QLabel(QStringLiteral("Inicial")));
    fp->addWidget(m_inicial);
    fp->addWidget(new QLabel(QStringLiteral("Final")));
    fp->addWidget(m_final);
    linha->addWidget(per);
    auto* inv = new QGroupBox(QStringLiteral("Inventário"));
    auto* fi = new QHBoxLayout(inv);
    // Starts unticked although the date beside it is already filled; btnGerarClick passes both on
    // and leaves the choice to the logic.
    m_gerarInventario = new QCheckBox(QStringLiteral("Gerar Inventário"));
    m_gerarInventario->setObjectName(QStringLiteral("ckInventario"));
    m_inventario = campoDataTela("edtInventario");
    m_inventario->setText(m_logica.dataInventario);
    fi->addWidget(m_gerarInventario);
    fi->addWidget(m_inventario);
    linha->addWidget(inv);
    auto* gerar = botaoFiscal(QStringLiteral("F2 | Gerar"), "btnGerar");
    linha->addWidget(gerar);
    linha->addStretch(1);
    raiz->addLayout(linha);
    // Where the file goes, and the folder opened for the owner.
    auto* local = new QHBoxLayout;
    local->addWidget(new QLabel(QStringLiteral("Arquivo")));
    m_caminho = new QLineEdit;
    m_caminho->setObjectName(QStringLiteral("edArquivo"));
    m_caminho->setReadOnly(true);
    m_caminho->setFocusPolicy(Qt::NoFocus);
    local->addWidget(m_caminho, 1);
    auto* abrir = botaoFiscal(QStringLiteral("F8 | Abrir Pasta"), "btnAbrirPasta");
    local->addWidget(abrir);
    raiz->addLayout(local);
    // The folder is asked for at each click, not remembered from when the window opened.
    connect(abrir, &QPushButton::clicked, this, [] { abrirPasta(pastaArquivosFiscais()); });
    // The logic may move the final date when the initial one changes, so the field is filled again
    // from final_. With an input mask Qt emits editingFinished only for a complete entry, so a
    // half-typed date does not get here.
    connect(m_inicial, &QLineEdit::editingFinished, this, [this] {
        m_logica.inicial = m_inicial->text();
        m_logica.aoSairInicial(m_hoje);
        m_final->setText(m_logica.final_);
        mostrarCaminho();
    });
    // Needs both m_caminho and the text of m_inicial, so it can only run once those fields exist.
    mostrarCaminho();

    m_memo = new QPlainTextEdit;
    m_memo->setObjectName(QStringLiteral("mmSintegra"));
    m_memo->setReadOnly(true);
    // With no wrapping and a fixed-width font, each record stays on one line and its positions
    // line up from row to row.
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setFocusPolicy(Qt::ClickFocus);
    QFont mono(QStringLiteral("Liberation Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(9);
    m_memo->setFont(mono);
    raiz->addWidget(m_memo, 1);
    raiz->addWidget(new QLabel(QStringLiteral("Enter: próximo campo   F2: gerar o arquivo   F8: abrir a pasta dos arquivos   Esc: sair")));
    connect(gerar, &QPushButton::clicked, this, &TfrmSintegra::btnGerarClick);
    m_finalidade->setFocus();
}

// Copies every field again because F2 can arrive while the cursor is still in a date, before its
// editingFinished has run. The lines and the path are refreshed whether or not the run succeeded.
void TfrmSintegra::btnGerarClick()
{
    m_logica.finalidade = m_finalidade->currentIndex();
    m_logica.inicial = m_inicial->text();
    m_logica.final_ = m_final->text();
    m_logica.gerarInventario = m_gerarInventario->isChecked();
    m_logica.dataInventario = m_inventario->text();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Emptied first, so that the lines of an earlier run are not on show while the new one works.
    m_memo->clear();
    const bool ok = m_logica.gerar(m_hoje);
    QApplication::restoreOverrideCursor();
    m_memo->setPlainText(m_logica.linhas().join(u'\n'));
    mostrarCaminho();
    // After a refusal foco() says which date to correct; for any other reason the focus stays
    // where it was.
    if (!ok && m_logica.foco() == SintegraLogica::Foco::Inicial)
        m_inicial->setFocus();
    else if (!ok && m_logica.foco() == SintegraLogica::Foco::Final)
        m_final->setFocus();
}

void TfrmSintegra::mostrarCaminho()
{
    // The file of the period on the window (the one just written, or the one a new start would
    // write: a path left from an earlier run would name a month the window no longer shows).
    const QDate de = QDate::fromString(m_inicial->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
    // A start of 01/03/2024 gives 032024.txt in the fiscal folder. The final date plays no part,
    // and a date that does not parse leaves the folder alone on show.
    m_caminho->setText(de.isValid() ? QDir(pastaArquivosFiscais()).filePath(de.toString(QStringLiteral("MMyyyy")) + QStringLiteral(".txt"))
                                    : pastaArquivosFiscais());
}

// Receives the keys that the focused field did not use. The ones handled here return before
// QDialog sees them.
void TfrmSintegra::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2:
        btnGerarClick();
        return;
    case Qt::Key_F8:
        abrirPasta(pastaArquivosFiscais());
        return;
    case Qt::Key_Escape:
        reject();
        return;
    // Moves along the tab order, which skips the read-only fields because their focus policy is
    // NoFocus.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextPrevChild(true);
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

// --- ICMS rate table -----------------------------------------------------------------------------

TFrmICMS::TFrmICMS(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_logica(dados)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("FrmICMS"));
    setWindowTitle(QStringLiteral("Tabela de ICMS"));
    resize(1000, 700);
    auto* raiz = new QVBoxLayout(this);
    // One column more than the rates: column 0 is the origin, so rate i sits in grid column i + 1
    // throughout this class.
    m_grade = new QTableWidget(0, IcmsLogica::colunas().size() + 1);
    m_grade->setObjectName(QStringLiteral("gridICMS"));
    QStringList titulos {QStringLiteral("UF>>")};
    for (const QString& c : IcmsLogica::colunas())
        titulos << IcmsLogica::titulo(c);
    m_grade->setHorizontalHeaderLabels(titulos);
    m_grade->horizontalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The 27 destinations fit the width of a 1024-pixel screen without scrolling sideways.
    QFont fonte = m_grade->font();
    fonte.setPointSize(8);
    m_grade->setFont(fonte);
    m_grade->horizontalHeader()->setFont(fonte);
    m_grade->horizontalHeader()->setMinimumSectionSize(20);
    // The origin's 38 pixels and 27 columns of 35 make 983, inside the 1000 the window asks for.
    m_grade->horizontalHeader()->setDefaultSectionSize(35);
    m_grade->verticalHeader()->setVisible(false);
    m_grade->verticalHeader()->setDefaultSectionSize(20);
    m_grade->setColumnWidth(0, 38);
    // With the right, a click or a key opens the cell at once. Without it nothing does, and
    // pesquisar also takes the editable flag off each rate.
    m_grade->setEditTriggers(m_logica.podeEditar() ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    m_grade->installEventFilter(this);
    raiz->addWidget(m_grade, 1);
    auto* grupo = new QGroupBox(QStringLiteral("F6 | Localizar  <<UF>>"));
    auto* g = new QHBoxLayout(grupo);
    m_pesquisa = new QLineEdit;
    m_pesquisa->setObjectName(QStringLiteral("edtLocalizar"));
    m_pesquisa->setMaxLength(35);
    m_pesquisa->installEventFilter(this);
    g->addWidget(m_pesquisa);
    raiz->addWidget(grupo);
    raiz->addWidget(new QLabel(m_logica.podeEditar() ? QStringLiteral("Enter: próxima coluna   F6: localizar   Esc: sair")
                                                     : QStringLiteral("Somente leitura (sem permissão de alterar)   F6: localizar   Esc: sair")));

    // textEdited fires for typing only, so the setText below does not call this again. setText
    // sends the cursor to the end; saving the position lets the user go on typing in the middle of
    // the text.
    connect(m_pesquisa, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int c = m_pesquisa->cursorPosition();
        m_pesquisa->setText(t.toUpper());
        m_pesquisa->setCursorPosition(c);
        pesquisar();
    });
    // The rows are always ordered by origin, so a click on a heading does not sort; it only leads
    // to the search box.
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int) { m_pesquisa->setFocus(); });
    // itemChanged also fires when the program fills a cell. m_carregando tells the two apart;
    // without it, drawing the grid would write rates to the database.
    connect(m_grade, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (m_carregando || it->column() == 0)
            return;
        const QString texto = it->text().trimmed().replace(u'.', QString()).replace(u',', u'.');
        // Caught here because Qt does not support an exception leaving a slot and passing through
        // its event loop.
        try {
            m_logica.gravar(it->row(), it->column() - 1, texto.isEmpty() ? QVariant() : QVariant(texto));
        } catch (const std::exception& e) {
            m_dialogos.mensagem(mensagemFiscal(e), Dialogos::Tipo::Erro);
        }
        // Runs after success and refusal alike. The cell is set again from m_logica, so a typed
        // "17,5" turns into "17,50" and a refused value gives way to the stored one. The flag
        // keeps this setText from starting another write.
        m_carregando = true;
        const QVariant atual = m_logica.linhas().at(it->row()).aliquotas.at(it->column() - 1);
        it->setText(atual.isNull() ? QString() : QLocale(QLocale::Portuguese, QLocale::Brazil).toString(atual.toDouble(), 'f', 2));
        m_carregando = false;
    });
    pesquisar();
    m_pesquisa->setFocus();
}

// Draws the grid anew from the logic's list. m_carregando stays on for the whole fill, so that
// setting items is not taken for typing.
void TFrmICMS::pesquisar()
{
    m_logica.pesquisar(m_pesquisa->text());
    m_carregando = true;
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // Rows beyond the new count are dropped with their items; in the ones that remain, setItem
    // deletes the old item and the table owns the new one.
    m_grade->setRowCount(m_logica.linhas().size());
    for (int r = 0; r < m_logica.linhas().size(); ++r) {
        const IcmsLogica::Linha& l = m_logica.linhas().at(r);
        const QColor fundo = r % 2 == 1 ? QColor(0xE7, 0xEC, 0xF1) : QColor(Qt::white);
        auto* origem = new QTableWidgetItem(l.origem);
        // Leaves out ItemIsEditable, so the origin cannot be changed even by a user who may edit
        // rates; it is the key that gravar updates by.
        origem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        origem->setBackground(fundo);
        m_grade->setItem(r, 0, origem);
        for (int c = 0; c < l.aliquotas.size(); ++c) {
            const QVariant& v = l.aliquotas.at(c);
            // A missing rate is drawn blank and a stored zero as "0,00", so the two can be told
            // apart.
            auto* it = new QTableWidgetItem(v.isNull() ? QString() : br.toString(v.toDouble(), 'f', 2));
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            it->setBackground(fundo);
            if (!m_logica.podeEditar())
                it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_grade->setItem(r, c + 1, it);
        }
    }
    m_carregando = false;
}

// Watches the search box and the grid. Returning true consumes the key, so the widget itself does
// not act on it.
bool TFrmICMS::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (o == m_pesquisa && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
            // The arrows move the grid while the focus stays in the search box. With no current
            // row (-1), Down gives 0 and Up gives -2, which is bounded to 0.
            const int linha = qBound(0, m_grade->currentRow() + (k->key() == Qt::Key_Down ? 1 : -1), m_grade->rowCount() - 1);
            // Column 1 at the lowest, so the current cell lands on a rate and not on the origin.
            m_grade->setCurrentCell(linha, qMax(1, m_grade->currentColumn()));
            return true;
        }
        if (o == m_grade && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            // Enter walks the rates as if reading: from column 27, the last, it goes to column 1
            // of the next row, skipping the origin. On the last cell of the last row it stays.
            const int c = m_grade->currentColumn() + 1;
            if (c < m_grade->columnCount())
                m_grade->setCurrentCell(m_grade->currentRow(), c);
            else if (m_grade->currentRow() + 1 < m_grade->rowCount())
                m_grade->setCurrentCell(m_grade->currentRow() + 1, 1);
            return true;
        }
        if (o == m_grade && (k->key() == Qt::Key_Insert || k->key() == Qt::Key_Delete))
            return true; // no origin is added or removed
    }
    return QDialog::eventFilter(o, e);
}

// Covers the keys the grid and the search box let through; Enter on the grid is already used up by
// eventFilter.
void TFrmICMS::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F6) {
        m_pesquisa->setFocus();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

// --- service list --------------------------------------------------------------------------------

TfrmLCP::TfrmLCP(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("frmLCP"));
    setWindowTitle(QStringLiteral("Lista de Serviços"));
    resize(900, 620);
    auto* raiz = new QVBoxLayout(this);
    // Page 0 is the list and page 1 the register. keyPressEvent picks its keys by this index, so
    // the order of the two addWidget calls on m_paginas matters.
    m_paginas = new QStackedWidget;
    raiz->addWidget(m_paginas);

    auto* lista = new QWidget;
    auto* l = new QVBoxLayout(lista);
    auto* botoes = new QHBoxLayout;
    auto* bNovo = botaoFiscal(QStringLiteral("F2 | Novo"), "btnNovo");
    auto* bAlterar = botaoFiscal(QStringLiteral("F3 | Alterar"), "btnAlterar");
    m_imprimir = botaoFiscal(QStringLiteral("F4 | Imprimir"), "btnImprimir");
    auto* sair = botaoFiscal(QStringLiteral("Esc | Sair"), "btnSair");
    for (QPushButton* b : {bNovo, bAlterar, m_imprimir, sair})
        botoes->addWidget(b);
    botoes->addStretch(1);
    l->addLayout(botoes);
    m_grade = new QTableWidget(0, 2);
    m_grade->setObjectName(QStringLiteral("gridLCP"));
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->verticalHeader()->setVisible(false);
    m_grade->verticalHeader()->setDefaultSectionSize(22);
    m_grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grade->setColumnWidth(0, 100);
    m_grade->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background: #808080; color: white; }"));
    l->addWidget(m_grade, 1);
    m_grupoPesquisa = new QGroupBox;
    auto* gp = new QHBoxLayout(m_grupoPesquisa);
    m_pesquisa = new QLineEdit;
    m_pesquisa->setObjectName(QStringLiteral("edtLocalizar"));
    m_pesquisa->setMaxLength(35);
    m_pesquisa->installEventFilter(this);
    gp->addWidget(m_pesquisa);
    l->addWidget(m_grupoPesquisa);
    m_paginas->addWidget(lista);

    auto* cadastro = new QWidget;
    auto* c = new QVBoxLayout(cadastro);
    auto* form = new QFormLayout;
    m_codigo = new QLineEdit;
    m_codigo->setObjectName(QStringLiteral("edtCodigo"));
    // Display only: an existing code comes from the list, and a new one is not known until the
    // logic saves the row.
    m_codigo->setReadOnly(true);
    m_codigo->setFocusPolicy(Qt::NoFocus);
    m_codigo->setMaximumWidth(100);
    m_nome = new QLineEdit;
    m_nome->setObjectName(QStringLiteral("edtNome"));
    m_nome->setMaxLength(100);
    m_ativo = new QCheckBox(QStringLiteral("Ativo"));
    m_ativo->setObjectName(QStringLiteral("ckAtivo"));
    form->addRow(QStringLiteral("Código"), m_codigo);
    form->addRow(QStringLiteral("Nome"), m_nome);
    form->addRow(QString(), m_ativo);
    c->addLayout(form);
    auto* bc = new QHBoxLayout;
    auto* bGravar = botaoFiscal(QStringLiteral("F5 | Gravar"), "btnGravar");
    auto* bCancelar = botaoFiscal(QStringLiteral("Esc | Cancelar"), "btnCancelar");
    bc->addWidget(bGravar);
    bc->addWidget(bCancelar);
    bc->addStretch(1);
    c->addLayout(bc);
    c->addStretch(1);
    m_paginas->addWidget(cadastro);

    // The preview is kept in a member that imprimir calls, so the step that shows the report can
    // be exchanged without touching the one that gathers its data.
    mostrar = [this](const QString& modelo, const relatorio::Dados& d) {
        relatorio::visualizarRelatorio(this, modelo, d);
    };
    connect(bNovo, &QPushButton::clicked, this, &TfrmLCP::novo);
    connect(bAlterar, &QPushButton::clicked, this, &TfrmLCP::alterar);
    connect(m_imprimir, &QPushButton::clicked, this, &TfrmLCP::imprimir);
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(bGravar, &QPushButton::clicked, this, &TfrmLCP::gravar);
    connect(bCancelar, &QPushButton::clicked, this, &TfrmLCP::cancelar);
    // The first click of the pair has already made the row current, which is where alterar looks
    // for it.
    connect(m_grade, &QTableWidget::cellDoubleClicked, this, [this] { alterar(); });
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int s) {
        // Emptied before anything searches: text typed for one column would otherwise be looked
        // for in the other. clear() does not emit textEdited, so it starts no search of its own.
        m_pesquisa->clear();
        m_logica.clicarTitulo(s == 0 ? LcpLogica::Codigo : LcpLogica::Descricao);
        titulos();
        // clicarTitulo has already searched, but only inside the logic; this call is what redraws
        // the grid.
        pesquisar();
        m_pesquisa->setFocus();
    });
    // The text is set in capitals before the search, which reads it from the box. As textEdited
    // ignores program changes, setText does not call this again.
    connect(m_pesquisa, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int p = m_pesquisa->cursorPosition();
        m_pesquisa->setText(t.toUpper());
        m_pesquisa->setCursorPosition(p);
        pesquisar();
    });
    connect(m_nome, &QLineEdit::returnPressed, m_ativo, [this] { m_ativo->setFocus(); });
    titulos();
    pesquisar();
    m_pesquisa->setFocus();
}

// Run after every change of column or direction, since the ">>" mark, the bold title and the
// search caption all come from the logic's state.
void TfrmLCP::titulos()
{
    m_grade->setHorizontalHeaderLabels({m_logica.tituloColuna(LcpLogica::Codigo), m_logica.tituloColuna(LcpLogica::Descricao)});
    for (int i = 0; i < 2; ++i) {
        QFont f = m_grade->horizontalHeader()->font();
        // Compares a grid position with the enum, which works because Codigo is 0 and Descricao is
        // 1, the same as the grid's columns.
        f.setBold(i == m_logica.coluna());
        if (QTableWidgetItem* h = m_grade->horizontalHeaderItem(i))
            h->setFont(f);
    }
    m_grupoPesquisa->setTitle(m_logica.legendaPesquisa());
}

// Each call searches the database again with the text in the box, then rebuilds the rows so that
// their numbers agree with m_logica.linhas().
void TfrmLCP::pesquisar()
{
    m_logica.pesquisar(m_pesquisa->text());
    m_grade->setRowCount(m_logica.linhas().size());
    for (int r = 0; r < m_logica.linhas().size(); ++r) {
        const LcpLogica::Linha& l = m_logica.linhas().at(r);
        const QColor fundo = r % 2 == 1 ? QColor(0xE7, 0xEC, 0xF1) : QColor(0xF5, 0xF8, 0xFA);
        auto* a = new QTableWidgetItem(l.codigo);
        auto* b = new QTableWidgetItem(l.descricao);
        a->setBackground(fundo);
        b->setBackground(fundo);
        m_grade->setItem(r, 0, a);
        m_grade->setItem(r, 1, b);
    }
    // The first row is selected after every search, so Enter in the search box and F3 have a
    // record to open. The earlier selection is not kept, not even after a save.
    if (m_grade->rowCount() > 0)
        m_grade->selectRow(0);
}

// The code box is emptied because the code is drawn on saving; a cancelled new row therefore uses
// up no code.
void TfrmLCP::novo()
{
    m_logica.novo();
    m_codigo->clear();
    m_nome->clear();
    m_ativo->setChecked(true);
    m_paginas->setCurrentIndex(1);
    m_nome->setFocus();
}

void TfrmLCP::alterar()
{
    // With nothing selected currentRow() is -1; the logic refuses it and the list page stays.
    if (!m_logica.alterar(m_grade->currentRow()))
        return;
    m_codigo->setText(m_logica.registro.codigo);
    m_nome->setText(m_logica.registro.descricao);
    // Any flag but "N" shows as active, the same reading that the logic uses when it saves.
    m_ativo->setChecked(m_logica.registro.ativo != QLatin1String("N"));
    m_paginas->setCurrentIndex(1);
    m_nome->setFocus();
}

// Moves the fields into registro and lets the logic decide. The page changes only on success; a
// blank description or a database error leaves the register open with what was typed.
void TfrmLCP::gravar()
{
    if (!m_logica.editando())
        return;
    m_logica.registro.descricao = m_nome->text();
    m_logica.registro.ativo = m_ativo->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    try {
        // False means the logic has already shown its message, so only the cursor is put back on
        // the description.
        if (!m_logica.gravar()) {
            m_nome->setFocus();
            return;
        }
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemFiscal(e), Dialogos::Tipo::Erro);
        return;
    }
    // The save has made the logic read its list again, which may shift the rows. The grid does not
    // follow by itself and must be drawn again before a row number is used.
    pesquisar();
    m_paginas->setCurrentIndex(0);
    m_pesquisa->setFocus();
}

// The list was not touched while the register was open, so the grid needs no new search.
void TfrmLCP::cancelar()
{
    m_logica.cancelar();
    m_paginas->setCurrentIndex(0);
    m_pesquisa->setFocus();
}

// Prints the rows of the last search in the order on screen: with a search typed, only the matches
// come out.
void TfrmLCP::imprimir()
{
    if (!m_logica.podeImprimir())
        return;
    // Off until mostrar returns, so a second click cannot start another print meanwhile.
    m_imprimir->setEnabled(false);
    relatorio::Dados d;
    QSqlQuery empresa = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    d.adicionar(relatorio::conjuntoDeConsulta(relatorio::ConjuntoEmpresa, empresa));
    // The values added below go by position, so they must keep the order of these column names.
    relatorio::ConjuntoDados lista(QStringLiteral("frxDBLCP"), {QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("ATIVO")});
    for (const LcpLogica::Linha& l : m_logica.linhas())
        lista.adicionar({l.codigo, l.descricao, l.ativo});
    d.adicionar(lista);
    mostrar(QStringLiteral("RelLCP.fr3"), d);
    m_imprimir->setEnabled(true);
}

// Applies the logic's character rule to the search box and lets the list be used without leaving
// it.
bool TfrmLCP::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_pesquisa && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QString t = k->text();
        // Only printable characters are tested, so Backspace, Enter and the arrows pass. While
        // searching by code, "A" is swallowed and "7" goes through.
        if (!t.isEmpty() && t.at(0).isPrint() && !m_logica.aceitaCaractere(t.at(0)))
            return true;
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            const int linha = qBound(0, m_grade->currentRow() + (k->key() == Qt::Key_Down ? 1 : -1), m_grade->rowCount() - 1);
            // selectRow also makes the row current, so alterar finds it through currentRow().
            m_grade->selectRow(linha);
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            alterar();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TfrmLCP::keyPressEvent(QKeyEvent* e)
{
    // Stops here on both pages, before the page's own keys are looked at.
    if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier))
        return;
    // The keys depend on the page in view. F2 and F3 do nothing on the register, so they cannot
    // replace a record that is being filled in.
    if (m_paginas->currentIndex() == 0) {
        switch (e->key()) {
        case Qt::Key_F2:
            novo();
            return;
        case Qt::Key_F3:
            alterar();
            return;
        case Qt::Key_F4:
            imprimir();
            return;
        case Qt::Key_F6:
            m_pesquisa->setFocus();
            return;
        case Qt::Key_Escape:
            reject();
            return;
        default:
            break;
        }
    } else {
        if (e->key() == Qt::Key_F5) {
            gravar();
            return;
        }
        // On the register Esc asks first and then goes back to the list instead of closing the
        // window. The cancel button calls cancelar directly, without the question.
        if (e->key() == Qt::Key_Escape) {
            if (m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair de Lista de Serviços?")))
                cancelar();
            return;
        }
        // Taken here so that Enter goes to the next field and does not reach QDialog's own
        // handling.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            focusNextPrevChild(true);
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

// --- fiscal report screens -----------------------------------------------------------------------

TfrmParRelatorioFiscal::TfrmParRelatorioFiscal(TDados& dados, RelatorioFiscal tipo, QWidget* pai, const QDate& hoje)
    : QDialog(pai)
    , m_logica(dados, tipo, hoje)
{
    // Drops the first letter of the class name, as in the other windows here: TfrmSintegra has the
    // object name frmSintegra.
    setObjectName(m_logica.classe().mid(1));
    setWindowTitle(m_logica.legenda());
    auto* raiz = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Fields are built only if this report uses them. The pointers of the others stay null, and
    // ler relies on that to leave their values in m_logica alone.
    if (m_logica.temProduto()) {
        m_referencia = new QComboBox;
        m_codigo = new QComboBox;
        m_produto = new QComboBox;
        m_referencia->setObjectName(QStringLiteral("cbReferencia"));
        m_codigo->setObjectName(QStringLiteral("cbCodigo"));
        m_produto->setObjectName(QStringLiteral("cbProduto"));
        m_produto->setMinimumWidth(380);
        // The three lists are filled in one pass, so the same index means the same product in
        // each, and every item carries the product's code as its data.
        for (const RelatorioFiscalLogica::Produto& p : m_logica.produtos()) {
            m_referencia->addItem(p.codigo == 0 ? p.referencia : p.referencia, p.codigo);
            m_codigo->addItem(QString::number(p.codigo), p.codigo);
            m_produto->addItem(p.descricao, p.codigo);
        }
        for (QComboBox* c : {m_referencia, m_codigo, m_produto})
            c->setEditable(false);
        // Choosing in one list moves the other two to the same index. activated fires for the
        // user's choice only, so the setCurrentIndex calls do not set each other off. The inner
        // lambda copies origem because it outlives this call.
        const auto ligar = [this](QComboBox* origem) {
            connect(origem, &QComboBox::activated, this, [this, origem](int i) {
                for (QComboBox* c : {m_referencia, m_codigo, m_produto})
                    if (c != origem)
                        c->setCurrentIndex(i);
            });
        };
        ligar(m_referencia);
        ligar(m_codigo);
        ligar(m_produto);
        form->addRow(QStringLiteral("Referência"), m_referencia);
        form->addRow(QStringLiteral("Código"), m_codigo);
        form->addRow(QStringLiteral("Selecione Produto"), m_produto);
    }
    // An empty list from the logic means that the report has no such choice; the options below
    // follow the same rule.
    if (!m_logica.tipos().isEmpty()) {
        m_tipo = new QComboBox;
        m_tipo->setObjectName(QStringLiteral("cbTipo"));
        m_tipo->addItems(m_logica.tipos());
        form->addRow(QStringLiteral("Tipo"), m_tipo);
    }
    if (!m_logica.opcoes().isEmpty()) {
        m_opcao = new QComboBox;
        m_opcao->setObjectName(QStringLiteral("cbOpcao"));
        m_opcao->addItems(m_logica.opcoes());
        form->addRow(QStringLiteral("Opção"), m_opcao);
    }
    if (m_logica.temPeriodo()) {
        // Nested in the period block: the tick box exists only together with the two dates.
        if (m_logica.temInformarPeriodo()) {
            m_informar = new QCheckBox(QStringLiteral("Informar Periodo"));
            m_informar->setObjectName(QStringLiteral("ckPeriodo"));
            form->addRow(QString(), m_informar);
        }
        auto* linha = new QHBoxLayout;
        m_inicio = new QDateEdit(m_logica.inicio);
        m_fim = new QDateEdit(m_logica.fim);
        m_inicio->setObjectName(QStringLiteral("dtInicio"));
        m_fim->setObjectName(QStringLiteral("dtFim"));
        for (QDateEdit* d : {m_inicio, m_fim}) {
            d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            d->setCalendarPopup(true);
        }
        linha->addWidget(m_inicio);
        linha->addWidget(new QLabel(QStringLiteral("até")));
        linha->addWidget(m_fim);
        linha->addStretch(1);
        form->addRow(QStringLiteral("Período"), linha);
        // Only reports with the tick box adjust the end when the start is left. The new start has
        // to be in m_logica before sairInicio runs, and the end it leaves is then copied back to
        // the field.
        if (m_informar)
            connect(m_inicio, &QDateEdit::editingFinished, this, [this] {
                m_logica.inicio = m_inicio->date();
                m_logica.sairInicio();
                m_fim->setDate(m_logica.fim);
            });
    }
    raiz->addLayout(form);
    auto* botoes = new QHBoxLayout;
    auto* bImprimir = botaoFiscal(QStringLiteral("F4 | Imprimir"), "btnImprimir");
    auto* sair = botaoFiscal(QStringLiteral("Esc | Sair"), "btnSair");
    botoes->addStretch(1);
    botoes->addWidget(bImprimir);
    botoes->addWidget(sair);
    raiz->addLayout(botoes);
    raiz->addWidget(new QLabel(QStringLiteral("Enter: próximo campo   F4: imprimir   Esc: sair")));
    connect(bImprimir, &QPushButton::clicked, this, &TfrmParRelatorioFiscal::imprimir);
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    // The report is handed on through this member, with spreadsheet export switched on for these
    // reports.
    mostrar = [this](const RelatorioFiscalLogica::Pedido& p) {
        relatorio::OpcoesVisualizacao op;
        op.exportaPlanilha = true;
        relatorio::visualizarRelatorio(this, p.modelo, p.dados, p.variaveis(), op);
    };
    // The height follows the fields this report has, so it is taken after the whole layout is in
    // place.
    resize(560, sizeHint().height());
    // A combo box opens its list on F4 and a date field takes Enter: the screen's keys come first.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// Sends the window's four keys straight to keyPressEvent and consumes them, so the focused child
// does not act on them too. It is installed when the constructor ends and reaches the widgets that
// exist by then; one added later would need its own installEventFilter.
bool TfrmParRelatorioFiscal::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_F4 || k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter) {
            keyPressEvent(static_cast<QKeyEvent*>(e));
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TfrmParRelatorioFiscal::ler()
{
    // One list is enough, since the other two are kept on the same product.
    if (m_produto)
        m_logica.produto = m_produto->currentData().toInt();
    if (m_tipo)
        m_logica.tipoRelatorio = m_tipo->currentIndex();
    if (m_opcao)
        m_logica.opcao = m_opcao->currentIndex();
    if (m_informar)
        m_logica.informarPeriodo = m_informar->isChecked();
    // Start and end are created together, so testing one pointer covers both.
    if (m_inicio) {
        m_logica.inicio = m_inicio->date();
        m_logica.fim = m_fim->date();
    }
}

void TfrmParRelatorioFiscal::imprimir()
{
    // Must come before preparar, which works from the values in m_logica and not from the fields.
    ler();
    mostrar(m_logica.preparar());
}

// Called by Qt for unhandled keys and by eventFilter for keys typed in a child, so a new shortcut
// that a child would use itself must also be added to the filter's list.
void TfrmParRelatorioFiscal::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        imprimir();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextPrevChild(true);
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

} // namespace quorel
