// The quick customer registration, the couriers register and the salesperson pick dialog.
#include "pos/restaurant/cadastros_pdv_widget.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "db/dataset.h"
#include "people/telas_comum.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quorel::pos {

namespace {

// Keeps the digits and drops the mask's punctuation: "01310-100" becomes "01310100".
QString digitosDe(const QString& t)
{
    QString r;
    for (const QChar c : t)
        if (c.isDigit())
            r += c;
    return r;
}

} // namespace

// --- TfrmCadPessoaRapido ------------------------------------------------------------------------

TfrmCadPessoaRapido::TfrmCadPessoaRapido(TDados& dados, Dialogos& dialogos, QWidget* parent, pessoas::ServicosPessoa servicos)
    : DialogoRegistro(dialogos, parent)
    , m_logica(dados, dialogos, std::move(servicos))
    , m_campos(std::make_unique<pessoas::VinculoCampos>([this]() -> Dataset& { return m_logica.pessoa(); }))
{
    setObjectName(QStringLiteral("frmCadPessoaRapido"));
    setWindowTitle(QStringLiteral("Cadastro de Cliente"));
    auto* raiz = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    raiz->addLayout(g);
    // Makes a field whose object name is also its dataset column, the name campo() and focar()
    // search by. A `maximo` of 0 sets no length limit. The event filter is what brings F5, F2 and
    // Enter from the field to this dialog.
    const auto edit = [this](const QString& nome, int maximo) {
        auto* e = new QLineEdit;
        e->setObjectName(nome);
        if (maximo > 0)
            e->setMaxLength(maximo);
        e->installEventFilter(this);
        return e;
    };
    // Grid row of the current block: captions go on row `l` and widgets on `l + 1`, which is why
    // `l` grows by 2 after each block. The helper captures it by reference and so sees each step.
    int l = 0;
    const auto rotulo = [&](const QString& texto, int coluna, QWidget* w, int span = 1) {
        g->addWidget(new QLabel(texto), l, coluna);
        g->addWidget(w, l + 1, coluna, 1, span);
    };
    m_codigo = edit(QStringLiteral("CODIGO"), 0);
    m_codigo->setReadOnly(true);
    // Without focus the code is skipped when Enter moves through the fields.
    m_codigo->setFocusPolicy(Qt::NoFocus);
    rotulo(QStringLiteral("Código"), 0, m_codigo);
    auto* razao = edit(QStringLiteral("RAZAO"), 100);
    rotulo(QStringLiteral("Nome"), 1, razao, 3);
    l += 2;
    auto* endereco = edit(QStringLiteral("ENDERECO"), 50);
    rotulo(QStringLiteral("Endereço"), 0, endereco, 3);
    auto* numero = edit(QStringLiteral("NUMERO"), 10);
    rotulo(QStringLiteral("Número"), 3, numero);
    l += 2;
    auto* complemento = edit(QStringLiteral("COMPLEMENTO"), 50);
    rotulo(QStringLiteral("Complemento"), 0, complemento, 2);
    auto* bairro = edit(QStringLiteral("BAIRRO"), 35);
    rotulo(QStringLiteral("Bairro"), 2, bairro, 2);
    l += 2;
    m_cep = edit(QStringLiteral("CEP"), 0);
    // The mask fixes the length, so no maximum was given above. It displays the hyphen itself,
    // while the dataset receives digits alone.
    m_cep->setInputMask(QStringLiteral("00000-000;_"));
    auto* cepLinha = new QHBoxLayout;
    cepLinha->addWidget(m_cep);
    auto* btnCep = new QPushButton(QStringLiteral("..."));
    btnCep->setObjectName(QStringLiteral("btnCep"));
    // Neither a default button for Enter nor a stop in the focus chain, so going on from the CEP
    // leads to the city code.
    btnCep->setAutoDefault(false);
    btnCep->setFocusPolicy(Qt::NoFocus);
    btnCep->setMaximumWidth(30);
    cepLinha->addWidget(btnCep);
    g->addWidget(new QLabel(QStringLiteral("F2 | CEP")), l, 0);
    g->addLayout(cepLinha, l + 1, 0);
    m_codmun = edit(QStringLiteral("CODMUN"), 7);
    m_cidade = new QComboBox;
    m_cidade->setObjectName(QStringLiteral("cbCidade"));
    // Has to come before the completer calls: a combo box that is not editable has no completer
    // and returns null.
    m_cidade->setEditable(true);
    // Typed text is not added to the list, so the entries stay those loaded from the cities, each
    // with its code as data.
    m_cidade->setInsertPolicy(QComboBox::NoInsert);
    m_cidade->completer()->setCompletionMode(QCompleter::PopupCompletion);
    m_cidade->completer()->setFilterMode(Qt::MatchStartsWith);
    m_cidade->installEventFilter(this);
    auto* cidadeLinha = new QHBoxLayout;
    cidadeLinha->addWidget(m_codmun, 1);
    cidadeLinha->addWidget(m_cidade, 4);
    g->addWidget(new QLabel(QStringLiteral("Cidade")), l, 1);
    g->addLayout(cidadeLinha, l + 1, 1, 1, 2);
    auto* uf = new QComboBox;
    uf->setObjectName(QStringLiteral("UF"));
    uf->addItems(CadPessoaRapidoLogica::ufs());
    uf->installEventFilter(this);
    rotulo(QStringLiteral("UF"), 3, uf);
    l += 2;
    m_apelido = edit(QStringLiteral("FANTASIA"), 50);
    rotulo(QStringLiteral("Apelido"), 0, m_apelido, 2);
    m_celular = edit(QStringLiteral("CELULAR1"), 0);
    m_celular->setInputMask(QStringLiteral("(00)0 0000-0000;_"));
    rotulo(QStringLiteral("Celular"), 2, m_celular, 2);
    l += 2;
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);
    raiz->addStretch(1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    // This local hides the method of the same name, hence the `this->gravar()` in the click
    // handler below.
    auto* gravar = botaoComando(QStringLiteral("F5 | Gravar"), 32);
    gravar->setObjectName(QStringLiteral("btnGravar"));
    auto* sair = botaoComando(QStringLiteral("Esc | Sair"), 32);
    sair->setObjectName(QStringLiteral("btnSair"));
    botoes->addWidget(gravar);
    botoes->addWidget(sair);
    raiz->addLayout(botoes);

    // These fields go through the generic binding, which reaches the record by the lambda given to
    // m_campos. CEP, mobile number and city are wired by hand below, because their values are
    // converted or have to keep two widgets in step.
    m_campos->texto(m_codigo, QStringLiteral("CODIGO"), false);
    m_campos->texto(razao, QStringLiteral("RAZAO"));
    m_campos->texto(endereco, QStringLiteral("ENDERECO"));
    m_campos->texto(numero, QStringLiteral("NUMERO"));
    m_campos->texto(complemento, QStringLiteral("COMPLEMENTO"));
    m_campos->texto(bairro, QStringLiteral("BAIRRO"));
    m_campos->texto(m_apelido, QStringLiteral("FANTASIA"));
    m_campos->combo(uf, QStringLiteral("UF"), CadPessoaRapidoLogica::ufs());
    // textEdited fires for typing and not for setText, so carregar() can fill the field without
    // writing back to the record. Outside edit mode the typed text is not stored.
    connect(m_cep, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (m_logica.pessoa().editando())
            m_logica.pessoa().definir(QStringLiteral("CEP"), digitosDe(t));
    });
    connect(m_celular, &QLineEdit::textEdited, this, [this](const QString& t) { m_logica.definirCelular(t); });
    // Runs on Enter or when the field loses focus. A code found in the list selects the city and
    // is passed to the record; an unknown or non-numeric one changes neither.
    connect(m_codmun, &QLineEdit::editingFinished, this, [this] {
        const int codigo = m_codmun->text().trimmed().toInt();
        const int i = m_cidade->findData(codigo);
        if (i >= 0) {
            // Setting the index from code does not emit activated, so the record has to be told
            // separately on the next line.
            m_cidade->setCurrentIndex(i);
            m_logica.escolherCidade(codigo);
        }
    });
    // The other direction: a city picked by the user goes to the record and its code is shown
    // beside it.
    connect(m_cidade, &QComboBox::activated, this, [this](int i) {
        if (i >= 0) {
            m_logica.escolherCidade(m_cidade->itemData(i).toInt());
            m_codmun->setText(m_cidade->itemData(i).toString());
        }
    });
    connect(btnCep, &QPushButton::clicked, this, [this] { pesquisarCEP(); });
    connect(gravar, &QPushButton::clicked, this, [this] { this->gravar(); });
    // The pending record is cancelled before the dialog closes. The qualified call goes straight
    // to QDialog's reject, past any override, with m_fechando already set.
    connect(sair, &QPushButton::clicked, this, [this] {
        m_logica.cancelar();
        m_fechando = true;
        QDialog::reject();
    });
    resize(720, 330);
}

TfrmCadPessoaRapido::~TfrmCadPessoaRapido() = default;

// Finds a child by object name and gives null when there is none. The city combo is called
// "cbCidade", not after a column.
QWidget* TfrmCadPessoaRapido::campo(const QString& nome) const
{
    return findChild<QWidget*>(nome);
}

// May run before the dialog is shown, when the city list is still empty; showEvent loads the
// fields again once the list is filled.
void TfrmCadPessoaRapido::abrir(int codigo)
{
    m_logica.abrir(codigo);
    carregar();
}

// Copies the record to the widgets. The setters used here emit neither textEdited nor activated,
// so the hand-wired handlers do not write anything back.
void TfrmCadPessoaRapido::carregar()
{
    m_campos->carregar();
    Dataset& p = m_logica.pessoa();
    m_cep->setText(p.texto(QStringLiteral("CEP")));
    m_celular->setText(p.texto(QStringLiteral("CELULAR1")));
    const int codmun = p.valor(QStringLiteral("CODMUN")).toInt();
    // A missing or zero code shows as an empty field instead of "0".
    m_codmun->setText(codmun > 0 ? QString::number(codmun) : QString());
    // A code that is not in the list gives index -1, which clears the selection and lets the step
    // below show the name instead.
    if (m_cidade->count() > 0)
        m_cidade->setCurrentIndex(m_cidade->findData(codmun));
    // With no city selected, the record's MUNICIPIO still appears as free text, so an address with
    // an unknown code does not look empty.
    if (m_cidade->currentIndex() < 0)
        m_cidade->setEditText(p.texto(QStringLiteral("MUNICIPIO")));
}

void TfrmCadPessoaRapido::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The cities are loaded on the first showing and kept for later ones.
    if (m_cidade->count() == 0)
        pessoas::carregarCidades(m_logica.dados(), m_cidade);
    // The shop's own texts for this dialog; the sale screen's menu item stays its own.
    const QString menu = m_logica.dados().aMenu;
    m_logica.dados().GetComponentes(this);
    m_logica.dados().aMenu = menu;
    // Comes after the city list is filled, since carregar() can select a city just when the list
    // has entries.
    carregar();
    focar(QStringLiteral("RAZAO"));
}

// Selects the whole text of a line edit, so typing replaces it. A combo box just gets the focus,
// and an unknown name is ignored.
void TfrmCadPessoaRapido::focar(const QString& nome)
{
    QWidget* w = nome == QLatin1String("CODMUN") ? m_codmun : campo(nome);
    if (w) {
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->selectAll();
    }
}

void TfrmCadPessoaRapido::pesquisarCEP()
{
    // The address found would be written into the record, so outside edit mode the search does not
    // start.
    if (!m_logica.pessoa().editando())
        return;
    Dialogos& d = m_logica.dialogos();
    QList<TEnderecoCEP> enderecos;
    // Stays false when the lookup fails or no address is applied, and then the focus returns to
    // the CEP field for another try.
    bool achou = false;
    if (pessoas::consultarCEP(this, d, m_logica.servicos(), m_logica.pessoa().texto(QStringLiteral("CEP")), enderecos))
        pessoas::executar(d, [&] { achou = m_logica.aplicarCEP(enderecos); });
    // Refreshes the widgets after either outcome, so they show what the record holds now.
    carregar();
    if (achou)
        focar(QStringLiteral("ENDERECO"));
    else
        m_cep->setFocus();
}

// Handles keys and focus changes of the fields that installed it. Returning true ends the event
// here; the focus cases fall through to the base so that the widget still sees them.
bool TfrmCadPessoaRapido::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_F5) {
            gravar();
            return true;
        }
        if (k->key() == Qt::Key_F2 && o == m_cep) {
            pesquisarCEP();
            return true;
        }
        // Swallowing the key also keeps Enter from reaching the dialog, where it would press a
        // default button.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild(); // Enter moves to the next field, the city lookup included
            return true;
        }
    }
    if (e->type() == QEvent::FocusOut) {
        if (o == m_apelido) {
            // The logic may change the nickname on leaving, so the field is read back from the
            // record.
            m_logica.sairApelido();
            m_apelido->setText(m_logica.pessoa().texto(QStringLiteral("FANTASIA")));
        } else if (o == m_cidade && m_cidade->currentIndex() >= 0 && m_logica.pessoa().editando()) {
            // Leaving the lookup: the city under its cursor names MUNICIPIO.
            const int codigo = m_cidade->currentData().toInt();
            // Just a real change is passed on; tabbing through the combo with the same city leaves
            // the record untouched.
            if (codigo != m_logica.pessoa().valor(QStringLiteral("CODMUN")).toInt()) {
                m_logica.escolherCidade(codigo);
                m_codmun->setText(QString::number(codigo));
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

// --- TfrmEntregador ---------------------------------------------------------------------------------

TfrmEntregador::TfrmEntregador(TDados& dados, Dialogos& dialogos, QWidget* parent)
    : DialogoListaEdicao(parent)
    , m_logica(dados, dialogos)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("frmEntregador"));
    setWindowTitle(QStringLiteral("Entregador"));

    auto* lista = new QWidget;
    auto* ll = new QVBoxLayout(lista);
    m_lista = new PesquisaGrade(this);
    m_pesquisa = m_lista->linha();
    m_pesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    ll->addWidget(m_lista->box());
    m_grade = new QTableView;
    pessoas::prepararGrade(m_grade);
    // The model asks for the dataset through the function each time, rather than holding a
    // reference taken here.
    m_modelo = new pessoas::ModeloDataset([this]() -> Dataset& { return m_logica.entregadores(); },
                                          {{QStringLiteral("CODIGO"), QStringLiteral("Código")},
                                           {QStringLiteral("NOME"), QStringLiteral("Nome")}},
                                          this);
    m_grade->setModel(m_modelo);
    m_grade->setColumnWidth(0, 67);
    m_grade->horizontalHeader()->setStretchLastSection(true);
    ll->addWidget(m_grade, 1);
    auto* bb = new QHBoxLayout;
    m_novo = botaoComando(QStringLiteral("F2 | Novo"), 32);
    m_alterar = botaoComando(QStringLiteral("F3 | Alterar"), 32);
    m_imprimir = botaoComando(QStringLiteral("F4 | Imprimir"), 32);
    auto* sair = botaoComando(QStringLiteral("Esc | Sair"), 32);
    sair->setObjectName(QStringLiteral("btnSair"));
    for (auto* b : {m_novo, m_alterar, m_imprimir})
        bb->addWidget(b);
    bb->addStretch();
    bb->addWidget(sair);
    ll->addLayout(bb);
    // The list has to be page 0, because paginaEdicao() switches to index 1 for the form built
    // next.
    m_paginas->addWidget(lista);

    QPushButton *gravarB = nullptr, *cancelar = nullptr;
    // Builds the edit page and hands back its fields and two buttons through the arguments, which
    // are connected further down.
    paginaCodigoNome(m_codigo, m_nome, gravarB, cancelar, 32);
    m_codigo->setReadOnly(true);
    m_codigo->setFocusPolicy(Qt::NoFocus);
    m_nome->setMaxLength(50);

    // Redraws the search header whenever the logic reports an opened list; it is set here, before
    // showEvent starts the logic.
    m_logica.aoAbrir = [this] { atualizarTela(); };
    m_lista->ligar(m_grade, m_modelo);
    m_lista->aoDigitar([this](const QString& t) { pessoas::executar(m_dialogos, [this, &t] { m_logica.setTexto(t); }); });
    m_lista->aoOrdenar([this](int c) { pessoas::executar(m_dialogos, [this, c] { m_logica.cliqueTitulo(c); }); });
    m_lista->aceita = [this](QChar c) { return m_logica.aceitaCaractere(c); };
    // Names are kept in capitals. setText moves the cursor to the end, so its place is saved and
    // restored, which lets the user type in the middle of a name. setText does not emit
    // textEdited, so the handler does not call itself.
    connect(m_nome, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int cursor = m_nome->cursorPosition();
        m_nome->setText(t.toUpper());
        m_nome->setCursorPosition(cursor);
        m_logica.definirNome(m_nome->text());
    });
    connect(m_grade, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        // The dataset is moved to the clicked row first, since the logic edits its current record
        // and not the grid's selection.
        m_modelo->irPara(i.row());
        alterar();
    });
    connect(m_novo, &QPushButton::clicked, this, [this] { novo(); });
    connect(m_alterar, &QPushButton::clicked, this, [this] { alterar(); });
    connect(m_imprimir, &QPushButton::clicked, this, [this] { imprimir(); });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(gravarB, &QPushButton::clicked, this, [this] { gravar(); });
    // The unsaved row is dropped before the list comes back.
    connect(cancelar, &QPushButton::clicked, this, [this] {
        m_logica.cancelar();
        paginaLista();
    });
    // These three widgets would take key presses for themselves; the filter lets the dialog see
    // its shortcuts first.
    m_pesquisa->installEventFilter(this);
    m_grade->installEventFilter(this);
    m_nome->installEventFilter(this);
    resize(560, 460);
}

TfrmEntregador::~TfrmEntregador()
{
    // The shared query is left browsing, never half-edited.
    try {
        // An exception leaving a destructor would end the program, so any failure of the cancel is
        // swallowed here.
        m_logica.cancelar();
    } catch (...) {
    }
}

void TfrmEntregador::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Has to run before the two lines that ask for the rights. A hidden button also switches off
    // its key, because keyPressEvent checks visibility.
    m_logica.carregarDireitos();
    m_novo->setVisible(m_logica.podeIncluir());
    m_alterar->setVisible(m_logica.podeAlterar());
    pessoas::executar(m_dialogos, [this] { m_logica.aoMostrar(); });
    paginaLista();
}

void TfrmEntregador::atualizarTela()
{
    m_lista->mostrar(m_logica.pesquisa().titulos(), m_logica.pesquisa().coluna(), m_logica.legendaPesquisa());
}

// Fills the form from the current record before showing it. setText leaves the capitals handler
// out, so opening a courier changes nothing.
void TfrmEntregador::paginaEdicao()
{
    Dataset& t = m_logica.entregadores();
    m_codigo->setText(t.texto(QStringLiteral("CODIGO")));
    m_nome->setText(t.texto(QStringLiteral("NOME")));
    m_paginas->setCurrentIndex(1);
    m_nome->setFocus();
}

void TfrmEntregador::novo()
{
    // Starts false, so an insert that does not succeed leaves the user on the list.
    bool ok = false;
    pessoas::executar(m_dialogos, [&] { ok = m_logica.novo(); });
    if (ok)
        paginaEdicao();
}

void TfrmEntregador::alterar()
{
    // Brings the dataset to the grid's current row. Without a selected row the index is -1 and the
    // dataset stays where it is.
    if (m_grade->currentIndex().row() >= 0)
        m_modelo->irPara(m_grade->currentIndex().row());
    if (m_logica.alterar())
        paginaEdicao();
}

void TfrmEntregador::gravar()
{
    bool ok = false;
    pessoas::executar(m_dialogos, [&] { ok = m_logica.gravar(); });
    // A refused save stays on the edit page with the name focused, and the typed text is kept.
    if (ok)
        paginaLista();
    else
        m_nome->setFocus();
}

void TfrmEntregador::imprimir()
{
    // One printout at a time: the button stays off while the preview is up.
    m_imprimir->setEnabled(false);
    pessoas::executar(m_dialogos, [this] { m_logica.imprimir(this); });
    m_imprimir->setEnabled(true);
}

// Drops the unsaved row without asking and answers true in all cases.
bool TfrmEntregador::deixarEdicao()
{
    m_logica.cancelar();
    return true;
}

// The same keys mean different things on the two pages: the function keys and Esc act on the list,
// F5 and Enter save on the form. What is not handled here goes on to QDialog.
void TfrmEntregador::keyPressEvent(QKeyEvent* e)
{
    const bool edicao = naEdicao();
    if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier))
        return; // couriers are not deleted here
    if (!edicao) {
        switch (e->key()) {
        // The key is used up even when the button is hidden, so without the right F2 simply does
        // nothing.
        case Qt::Key_F2:
            if (m_novo->isVisible())
                novo();
            return;
        case Qt::Key_F3:
            if (m_alterar->isVisible())
                alterar();
            return;
        case Qt::Key_F4:
            imprimir();
            return;
        case Qt::Key_F6:
            m_pesquisa->setFocus();
            return;
        case Qt::Key_Escape:
            // Leaves the register, as every screen does (on the detail page Esc cancels the row).
            reject();
            return;
        default:
            break;
        }
    } else if (e->key() == Qt::Key_F5 || ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter))) {
        gravar();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmEntregador::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // Key codes F2 to F6 are consecutive, so one range covers them. They go straight to
    // keyPressEvent and stop here; otherwise the focused widget would get them first, and F2 is an
    // edit key in a table view.
    if ((k->key() >= Qt::Key_F2 && k->key() <= Qt::Key_F6)
        || (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier))) {
        keyPressEvent(k);
        return true;
    }
    // Returning true matters: a line edit lets Enter travel on to the dialog, whose keyPressEvent
    // would save a second time.
    if (o == m_nome && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
        gravar();
        return true;
    }
    if (o == m_pesquisa) {
        // Enter in the search field opens the current courier for editing.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            alterar();
            return true;
        }
        // Other keys are offered to the search helper, and those it does not use are typed as
        // usual.
        if (m_lista->tecla(k))
            return true;
    }
    return QDialog::eventFilter(o, e);
}

// --- TFrmConsVendedor ---------------------------------------------------------------------------------

TFrmConsVendedor::TFrmConsVendedor(TDados& dados, QWidget* parent)
    : QDialog(parent)
    , m_logica(dados)
{
    setObjectName(QStringLiteral("FrmConsVendedor"));
    setWindowTitle(QStringLiteral("Lista de Vendedores"));
    auto* l = new QVBoxLayout(this);
    m_pesquisa = new QLineEdit;
    m_pesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    m_pesquisa->setPlaceholderText(QStringLiteral("Digite o nome do vendedor"));
    m_pesquisa->setMaxLength(40);
    l->addWidget(m_pesquisa);
    m_lista = new QListWidget;
    m_lista->setObjectName(QStringLiteral("DBGrid1"));
    m_lista->setAlternatingRowColors(true);
    // The focus stays in the search field; the arrow keys reach the list through eventFilter, so
    // the user can type and move without switching.
    m_lista->setFocusPolicy(Qt::NoFocus);
    l->addWidget(m_lista, 1);
    l->addWidget(new QLabel(QStringLiteral("Enter | Selecionar     Esc | Sair")));
    // Rewrites the text just when it has lower-case letters, since setText sends the cursor to the
    // end. The search then gets the capitals shown in the field.
    connect(m_pesquisa, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.toUpper() != t)
            m_pesquisa->setText(t.toUpper());
        m_logica.pesquisar(m_pesquisa->text());
        mostrar();
    });
    // Reports a row picked with the mouse to the logic, which holds the current salesperson for
    // the whole dialog.
    connect(m_lista, &QListWidget::currentRowChanged, this, [this](int r) { m_logica.setAtual(r); });
    connect(m_lista, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    m_pesquisa->installEventFilter(this);
    resize(380, 420);
}

void TFrmConsVendedor::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Searches with whatever the field holds, so the list is filled on opening before anything is
    // typed.
    m_logica.pesquisar(m_pesquisa->text());
    mostrar();
    m_pesquisa->setFocus();
}

void TFrmConsVendedor::mostrar()
{
    // Clearing and refilling change the current row, and each change would reach setAtual and
    // overwrite the position that the last line of this method reads. The blocker lasts until the
    // method returns.
    const QSignalBlocker b(m_lista);
    m_lista->clear();
    for (const auto& v : m_logica.vendedores())
        m_lista->addItem(v.nome);
    m_lista->setCurrentRow(m_logica.atual());
}

bool TFrmConsVendedor::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_pesquisa && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The logic moves first and the list then shows its position, so the logic decides what
        // happens at either end. Signals are blocked because the logic already knows the row.
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            m_logica.mover(k->key() == Qt::Key_Up ? -1 : 1);
            const QSignalBlocker b(m_lista);
            m_lista->setCurrentRow(m_logica.atual());
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Accepts the current row, and the true below keeps the same Enter from going on to
            // the dialog.
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// QDialog's accept and reject both end in done, so this one override covers Enter, double click
// and Esc. The logic is closed first, before the dialog's result reaches the caller.
void TFrmConsVendedor::done(int r)
{
    // Every close, Esc included, answers the row under the cursor.
    m_logica.fechar();
    QDialog::done(r);
}

} // namespace quorel::pos
