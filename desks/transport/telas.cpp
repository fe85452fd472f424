/*
 * Builds the Qt windows for the transport parties and the vehicles and registers them, with the
 * other transport screens, under their menu entries. Each window stacks a list page and an edit
 * page over a logic object that holds the datasets and the rules; table models and field bindings
 * read the rows from it. CadastroCTe takes the keys both windows share and leaves the actions to
 * the derived window. The logic changes datasets, not widgets, so after a call that changes rows
 * the window has to refresh its list or reload its fields.
 */
#include "desks/transport/telas.h"

#include "desks/transport/telas_mdfe.h"
#include "desks/transport/telas_mdfe2.h"
#include "desks/transport/telas_cte.h"
#include "desks/transport/telas_cteos.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu.h"
#include "db/dataset.h"
#include "people/telas_comum.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quorel::cte {

using pessoas::executar;

namespace {

// Enter moves to the next field on every line, list and check box of the window.
void enterComoTab(QWidget* janela)
{
    // findChildren sees only the widgets that exist at this moment, so this is called once the
    // edit page is complete; a field added later would not get the Enter handling.
    auto* enter = new pessoas::EnterComoTab(janela);
    for (QWidget* w : janela->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w))
            w->installEventFilter(enter);
}

QPushButton* botao(const QString& texto, QHBoxLayout* l)
{
    // Without focus and without auto-default, a click leaves the cursor in the field being typed,
    // and Enter in a field does not press the button.
    auto* b = new QPushButton(texto);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    l->addWidget(b);
    return b;
}

QLineEdit* linhaRotulada(QGridLayout* g, int lin, int col, const QString& rotulo, int maximo, int span = 1)
{
    // A field takes two grid rows, the label in lin and the box in lin + 1, which is why callers
    // advance by 2; span widens only the box. The object name made here is a default that callers
    // replace where a field is recognised by name.
    auto* e = new QLineEdit;
    e->setMaxLength(maximo);
    e->setObjectName(QStringLiteral("edt") + rotulo);
    g->addWidget(new QLabel(rotulo), lin, col);
    g->addWidget(e, lin + 1, col, 1, span);
    return e;
}

// The list page every register shares: the search box over the grid, the command buttons below.
QWidget* montarLista(PesquisaGrade* pesquisa, QTableView* grade, QPushButton*& novo, QPushButton*& alterar, QPushButton*& imprimir)
{
    // The three button pointers are outputs: the buttons are created here, but the caller connects
    // them and decides which are visible.
    auto* lista = new QWidget;
    auto* ll = new QVBoxLayout(lista);
    ll->addWidget(pesquisa->box());
    ll->addWidget(grade, 1);
    auto* bb = new QHBoxLayout;
    novo = botao(QStringLiteral("F2 | Novo"), bb);
    alterar = botao(QStringLiteral("F3 | Alterar"), bb);
    imprimir = botao(QStringLiteral("F4 | Imprimir"), bb);
    bb->addStretch();
    ll->addLayout(bb);
    return lista;
}

bool ctrlDelete(const QKeyEvent* k)
{
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+Delete is not taken for a delete.
    return k->key() == Qt::Key_Delete && k->modifiers() == Qt::ControlModifier;
}

} // namespace

// --- what both windows share ---------------------------------------------------------------------

void CadastroCTe::keyPressEvent(QKeyEvent* e)
{
    // The key is consumed on both pages but acts on the list page only, so a row cannot be deleted
    // from under its own edit fields.
    if (ctrlDelete(e)) {
        if (!naEdicao())
            excluir();
        return;
    }
    if (!naEdicao()) {
        switch (e->key()) {
        // F2 and F3 depend on the button being visible, and the constructors set that from the
        // user's rights. With the button hidden the key does nothing, yet it still ends here.
        case Qt::Key_F2: m_novo->isVisible() ? m_novo->click() : void(); return;
        case Qt::Key_F3: m_alterar->isVisible() ? m_alterar->click() : void(); return;
        case Qt::Key_F4: imprimir(); return;
        case Qt::Key_F6: m_pesquisa->setFocus(); return;
        default: break;
        }
    } else if (e->key() == Qt::Key_F5) {
        gravar();
        return;
    } else if (teclaPropria(this, e)) {
        return;
    }
    // What nobody claimed goes to QDialog, which turns Esc into reject().
    QDialog::keyPressEvent(e);
}

bool CadastroCTe::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // The window's own keys come first while editing. F2 in the CNPJ or CEP box would otherwise
    // fall into the range below, and keyPressEvent hands teclaPropria the window instead of the
    // box, so the lookup would not be found.
    if (naEdicao() && teclaPropria(o, k))
        return true;
    // These keys are passed to the window's handler and stopped here, so a child cannot use them
    // for itself and they are not handled a second time on their way up to the window.
    if ((k->key() >= Qt::Key_F2 && k->key() <= Qt::Key_F7) || ctrlDelete(k)) {
        keyPressEvent(k);
        return true;
    }
    // The remaining keys of the search box are offered to the list helper; those it does not use
    // go on as normal typing.
    if (o == m_pesquisa && m_lista->tecla(k))
        return true;
    return QDialog::eventFilter(o, e);
}

// --- parties --------------------------------------------------------------------------------------

TfrmParte::TfrmParte(TDados& dados, Dialogos& dialogos, Parte parte, QWidget* pai, pessoas::ServicosPessoa servicos)
    : CadastroCTe(dialogos, pai)
    , m_logica(dados, dialogos, parte, std::move(servicos))
{
    const TipoParte& t = m_logica.tipo();
    // Drops the four characters "Tfrm" and puts "frm" in front: TfrmRemetente becomes
    // frmRemetente.
    setObjectName(QStringLiteral("frm") + t.formulario.mid(4));
    setWindowTitle(t.titulo);

    m_lista = new PesquisaGrade(this);
    m_pesquisa = m_lista->linha();
    m_grade = new QTableView;
    pessoas::prepararGrade(m_grade);
    m_modelo = new pessoas::ModeloDataset([this]() -> Dataset& { return m_logica.lista(); },
                                          {{QStringLiteral("CODIGO"), QStringLiteral("Código")}, {t.colunaNome, t.tituloNome}}, this);
    m_grade->setModel(m_modelo);
    m_grade->horizontalHeader()->setStretchLastSection(true);
    QPushButton* imprimir = nullptr;
    m_paginas->addWidget(montarLista(m_lista, m_grade, m_novo, m_alterar, imprimir));
    // Only the takers show their print button; the others answer F4 all the same.
    imprimir->setVisible(parte == Parte::Tomador);

    auto* edicao = new QWidget;
    auto* el = new QVBoxLayout(edicao);
    auto* g = new QGridLayout;
    m_campos = new pessoas::VinculoCampos([this]() -> Dataset& { return m_logica.lista(); }, this);
    auto* codigo = linhaRotulada(g, 0, 0, QStringLiteral("Código"), 10);
    // The code is shown but not typed; without focus it also stays out of the Tab and Enter order.
    codigo->setReadOnly(true);
    codigo->setFocusPolicy(Qt::NoFocus);
    codigo->setObjectName(QStringLiteral("CODIGO"));
    auto* tipo = new QComboBox;
    tipo->addItems({pessoas::kFisica, pessoas::kJuridica});
    tipo->setObjectName(t.colunaTipo);
    g->addWidget(new QLabel(QStringLiteral("Pessoa")), 0, 1);
    g->addWidget(tipo, 1, 1);
    auto* documento = linhaRotulada(g, 0, 2, QStringLiteral("F2 | CPF/CNPJ"), 20);
    // teclaPropria recognises this box and the CEP box by their object names, so a name changed
    // here has to change there too, or F2 stops asking for the lookup.
    documento->setObjectName(QStringLiteral("CNPJ"));
    auto* ie = linhaRotulada(g, 0, 3, QStringLiteral("IE"), 20);
    ie->setObjectName(QStringLiteral("IE"));
    auto* nome = linhaRotulada(g, 2, 0, parte == Parte::Tomador ? QStringLiteral("Razão") : QStringLiteral("Nome / Proprietário"), 50, 4);
    nome->setObjectName(t.colunaNome);
    // From here the row is counted, because the takers' Fantasia field pushes the rest down by
    // two: the CEP label is in row 4 for senders and consignees and in row 6 for takers.
    int lin = 4;
    QLineEdit* fantasia = nullptr;
    if (parte == Parte::Tomador) {
        fantasia = linhaRotulada(g, lin, 0, QStringLiteral("Fantasia"), 50, 4);
        fantasia->setObjectName(QStringLiteral("FANTASIA"));
        lin += 2;
    }
    auto* cep = linhaRotulada(g, lin, 0, QStringLiteral("F2 | CEP"), 10);
    cep->setObjectName(QStringLiteral("CEP"));
    // With the mask the box holds eight digits and two separators, the ten characters allowed
    // above, and shows an underscore for each gap. Without it up to ten characters are typed
    // freely.
    if (t.mascaraCEP)
        cep->setInputMask(QStringLiteral("99.999-999;_"));
    auto* endereco = linhaRotulada(g, lin, 1, QStringLiteral("Endereço"), 50, 2);
    endereco->setObjectName(QStringLiteral("ENDERECO"));
    auto* numero = linhaRotulada(g, lin, 3, QStringLiteral("Número"), 10);
    numero->setObjectName(QStringLiteral("NUMERO"));
    lin += 2;
    auto* bairro = linhaRotulada(g, lin, 0, QStringLiteral("Bairro"), 35, 2);
    bairro->setObjectName(QStringLiteral("BAIRRO"));
    auto* codCidade = linhaRotulada(g, lin, 2, QStringLiteral("Cidade"), 7);
    codCidade->setObjectName(t.colunaCodigoCidade);
    auto* uf = linhaRotulada(g, lin, 3, QStringLiteral("UF"), 2);
    uf->setObjectName(QStringLiteral("UF"));
    lin += 2;
    auto* cidade = linhaRotulada(g, lin, 0, QStringLiteral("Município"), t.parte == Parte::Tomador ? 40 : 35, 3);
    cidade->setObjectName(t.colunaCidade);
    QCheckBox* contribuinte = nullptr;
    // Senders alone have this box. It sits beside the Município box, in the fourth column, which
    // that field's span of three leaves free.
    if (parte == Parte::Remetente) {
        contribuinte = new QCheckBox(QStringLiteral("Contribuinte"));
        g->addWidget(contribuinte, lin + 1, 3);
    }
    el->addLayout(g);
    auto* consultas = new QHBoxLayout;
    auto* buscaCnpj = new QPushButton(QStringLiteral("Pesquisar Pessoa Jurídica"));
    auto* buscaCep = new QPushButton(QStringLiteral("Pesquisar CEP"));
    for (auto* b : {buscaCnpj, buscaCep}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        consultas->addWidget(b);
    }
    consultas->addStretch();
    el->addLayout(consultas);
    el->addStretch();
    QPushButton *gravar = nullptr, *cancelar = nullptr;
    el->addLayout(botoesEdicao(gravar, cancelar, 32));
    m_paginas->addWidget(edicao);

    m_campos->texto(codigo, QStringLiteral("CODIGO"));
    m_campos->combo(tipo, t.colunaTipo, {pessoas::kFisica, pessoas::kJuridica});
    // The type, name, city and city code columns come from the party's table row, which lets this
    // one window edit three tables that name them differently. A column missing from the binding
    // would be neither shown nor edited here.
    for (auto [e, campo] : {std::pair {documento, QStringLiteral("CNPJ")}, {ie, QStringLiteral("IE")}, {nome, t.colunaNome}, {cep, QStringLiteral("CEP")}, {endereco, QStringLiteral("ENDERECO")}, {numero, QStringLiteral("NUMERO")}, {bairro, QStringLiteral("BAIRRO")}, {codCidade, t.colunaCodigoCidade}, {uf, QStringLiteral("UF")}, {cidade, t.colunaCidade}})
        m_campos->texto(e, campo);
    // Both pointers stay null for the parties that do not have the field, and the column is then
    // left unbound.
    if (fantasia)
        m_campos->texto(fantasia, QStringLiteral("FANTASIA"));
    if (contribuinte)
        m_campos->marca(contribuinte, QStringLiteral("CONTRIBUINTE"));
    // A change of person type changes the document mask. The logic writes masks with #, which Qt
    // reads as an optional digit or sign, so each becomes 9, a digit: ##.### turns into 99.999.
    m_campos->aoAlterar = [this, documento](const QString& campo) {
        if (campo == m_logica.tipo().colunaTipo)
            documento->setInputMask(m_logica.mascaraDocumento().replace(u'#', u'9'));
    };
    enterComoTab(edicao);

    m_lista->ligar(m_grade, m_modelo);
    // The refresh is inside the guarded step and after the search, so a search that throws leaves
    // the headings and the caption as they were.
    m_lista->aoDigitar([this](const QString& texto) { executar(m_dialogos, [this, &texto] { m_logica.setTexto(texto); atualizarTela(); }); });
    m_lista->aoOrdenar([this](int c) { executar(m_dialogos, [this, c] { m_logica.cliqueTitulo(c); atualizarTela(); }); });
    m_lista->aceita = [this](QChar c) { return m_logica.pesquisa().aceitaCaractere(c); };
    // A run without error is not enough to open the edit page: novo() also returns quietly when
    // the right is missing, so the page is turned only if a row is really being edited.
    auto novo = [this] {
        if (executar(m_dialogos, [this] { m_logica.novo(); }) && m_logica.lista().editando())
            paginaEdicao();
    };
    auto alterar = [this] {
        // The grid's highlight and the dataset's cursor are separate, so the cursor is moved to
        // the highlighted row before editing. With nothing highlighted the row is -1 and the
        // cursor stays where it is.
        if (m_grade->currentIndex().row() >= 0)
            m_modelo->irPara(m_grade->currentIndex().row());
        if (m_logica.alterar())
            paginaEdicao();
    };
    connect(m_novo, &QPushButton::clicked, this, novo);
    connect(m_alterar, &QPushButton::clicked, this, alterar);
    // A double click works even when the button is hidden, so here it is the logic's own check of
    // the right in alterar() that keeps the edit page closed.
    connect(m_grade, &QTableView::doubleClicked, this, alterar);
    connect(imprimir, &QPushButton::clicked, this, [this] { TfrmParte::imprimir(); });
    connect(gravar, &QPushButton::clicked, this, [this] { TfrmParte::gravar(); });
    connect(cancelar, &QPushButton::clicked, this, [this] { reject(); });
    connect(buscaCnpj, &QPushButton::clicked, this, [this] {
        executar(m_dialogos, [this] { m_logica.consultarCNPJ(); });
        // The lookup writes into the dataset, so the boxes are filled again from it; after a
        // failed lookup this simply shows the row as it stands.
        m_campos->carregar();
    });
    connect(buscaCep, &QPushButton::clicked, this, [this] {
        executar(m_dialogos, [this] { m_logica.consultarCEP(); });
        m_campos->carregar();
    });
    // The document and CEP boxes are watched for F2, the search box and the grid for the list
    // keys. Keys that the other fields do not use reach keyPressEvent through the window.
    for (QWidget* w : {static_cast<QWidget*>(m_pesquisa), static_cast<QWidget*>(m_grade), static_cast<QWidget*>(documento),
                       static_cast<QWidget*>(cep)})
        w->installEventFilter(this);
    // The rights have to be loaded before the two visibility lines, which decide both what is
    // shown and whether F2 and F3 respond.
    m_logica.carregarDireitos();
    m_novo->setVisible(m_logica.podeNovo());
    m_alterar->setVisible(m_logica.podeAlterar());
    resize(900, 560);
}

void TfrmParte::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Each show loads the list again and ends on the list page; the reload comes before
    // atualizarTela, which reads the titles, the sort column and the caption from the search.
    executar(m_dialogos, [this] { m_logica.aoMostrar(); });
    atualizarTela();
    paginaLista();
}

void TfrmParte::atualizarTela()
{
    m_lista->mostrar(m_logica.pesquisa().titulos(), m_logica.pesquisa().coluna(), m_logica.legendaPesquisa());
}

void TfrmParte::paginaEdicao()
{
    // The boxes are filled before the page is turned. The focus then starts on the name for takers
    // and on the person type for the others, where that choice decides the document mask.
    m_campos->carregar();
    m_paginas->setCurrentIndex(1);
    focar(m_logica.tipo().parte == Parte::Tomador ? m_logica.tipo().colunaNome : m_logica.tipo().colunaTipo);
}

void TfrmParte::focar(const QString& campo)
{
    // A name without a bound widget moves nothing, as when a save fails without naming a field.
    if (QWidget* w = m_campos->widget(campo))
        w->setFocus();
}

void TfrmParte::gravar()
{
    // ok becomes true only when the logic returns normally with success. Otherwise the edit page
    // stays open with its contents, and the focus goes to the field the logic named.
    bool ok = false;
    executar(m_dialogos, [this, &ok] { ok = m_logica.gravar(); });
    if (ok) {
        atualizarTela();
        paginaLista();
    } else {
        focar(m_logica.foco());
    }
}

bool TfrmParte::deixarEdicao()
{
    return m_logica.sair();
}

void TfrmParte::imprimir()
{
    executar(m_dialogos, [this] { m_logica.imprimir(this); });
}

void TfrmParte::excluir()
{
    // The logic deletes the dataset's current row, so the cursor first follows the highlight;
    // without this the row deleted could be another than the one the user sees selected.
    if (m_grade->currentIndex().row() >= 0)
        m_modelo->irPara(m_grade->currentIndex().row());
    bool excluido = false;
    executar(m_dialogos, [this, &excluido] { excluido = m_logica.excluir(); });
    if (excluido)
        atualizarTela();
}

bool TfrmParte::teclaPropria(QObject* o, QKeyEvent* k)
{
    // F2 in the document box asks the company registry, in the CEP box the postal service.
    if (k->key() != Qt::Key_F2 || (o->objectName() != u"CNPJ" && o->objectName() != u"CEP"))
        return false;
    const bool documento = o->objectName() == u"CNPJ";
    executar(m_dialogos, [this, documento] { documento ? m_logica.consultarCNPJ() : m_logica.consultarCEP(); });
    m_campos->carregar();
    // The key counts as handled whatever the lookup found, so it does not travel on to the window.
    return true;
}

// --- vehicles -------------------------------------------------------------------------------------

TfrmVeiculos::TfrmVeiculos(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : CadastroCTe(dialogos, pai)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("frmVeiculos"));
    setWindowTitle(QStringLiteral("Veículos"));
    m_lista = new PesquisaGrade(this, 35);
    m_pesquisa = m_lista->linha();
    m_grade = new QTableView;
    pessoas::prepararGrade(m_grade);
    m_modelo = new pessoas::ModeloDataset([this]() -> Dataset& { return m_logica.veiculos(); },
                                          {{QStringLiteral("PLACA"), QStringLiteral("Placa")},
                                           {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")},
                                           {QStringLiteral("RENAVAM"), QStringLiteral("RENAVAM")},
                                           {QStringLiteral("RNTC"), QStringLiteral("RNTC")}},
                                          this);
    m_grade->setModel(m_modelo);
    m_grade->horizontalHeader()->setStretchLastSection(true);
    QPushButton* imprimir = nullptr;
    m_paginas->addWidget(montarLista(m_lista, m_grade, m_novo, m_alterar, imprimir));

    auto* edicao = new QWidget;
    auto* el = new QVBoxLayout(edicao);
    auto* g = new QGridLayout;
    m_campos = new pessoas::VinculoCampos([this]() -> Dataset& { return m_logica.veiculos(); }, this);
    auto* descricao = linhaRotulada(g, 0, 0, QStringLiteral("Descrição"), 30, 3);
    auto* ativo = new QCheckBox(QStringLiteral("Ativo"));
    g->addWidget(ativo, 1, 3);
    auto* placa = linhaRotulada(g, 2, 0, QStringLiteral("Placa"), 7);
    auto* renavam = linhaRotulada(g, 2, 1, QStringLiteral("RENAVAM"), 20);
    auto* rntc = linhaRotulada(g, 2, 2, QStringLiteral("RNTC"), 8);
    auto* tara = linhaRotulada(g, 2, 3, QStringLiteral("Tara"), 15);
    auto* peso = linhaRotulada(g, 4, 0, QStringLiteral("Peso"), 15);
    auto* municipio = linhaRotulada(g, 4, 1, QStringLiteral("Município"), 40, 2);
    auto* uf = linhaRotulada(g, 4, 3, QStringLiteral("UF"), 2);
    m_tipo = new QComboBox;
    m_carroceria = new QComboBox;
    g->addWidget(new QLabel(QStringLiteral("Tipo")), 6, 0);
    g->addWidget(m_tipo, 7, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Carroceria")), 6, 2);
    g->addWidget(m_carroceria, 7, 2, 1, 2);
    el->addLayout(g);
    auto* reboques = new QGroupBox(QStringLiteral("Reboques (F7 | Novo reboque)"));
    auto* rl = new QVBoxLayout(reboques);
    auto* rg = new QGridLayout;
    // The trailers need a binding of their own: PLACA, MUNICIPIO, UF, RNTC and RENAVAM exist in
    // both datasets, and these boxes must write to the current trailer and not to the vehicle.
    m_camposReboque = new pessoas::VinculoCampos([this]() -> Dataset& { return m_logica.reboques(); }, this);
    auto* rPlaca = linhaRotulada(rg, 0, 0, QStringLiteral("Placa"), 8);
    // Without its own name this box would be called edtPlaca, the same as the vehicle's plate.
    rPlaca->setObjectName(QStringLiteral("REBOQUE_PLACA"));
    auto* rMun = linhaRotulada(rg, 0, 1, QStringLiteral("Município"), 40);
    auto* rUf = linhaRotulada(rg, 0, 2, QStringLiteral("UF"), 2);
    auto* rRntc = linhaRotulada(rg, 0, 3, QStringLiteral("RNTC"), 8);
    auto* rRenavam = linhaRotulada(rg, 0, 4, QStringLiteral("RENAVAM"), 10);
    rl->addLayout(rg);
    m_reboques = new QTableView;
    pessoas::prepararGrade(m_reboques);
    m_modeloReboques = new pessoas::ModeloDataset([this]() -> Dataset& { return m_logica.reboques(); },
                                                  {{QStringLiteral("PLACA"), QStringLiteral("Placa")},
                                                   {QStringLiteral("MUNICIPIO"), QStringLiteral("Município")},
                                                   {QStringLiteral("UF"), QStringLiteral("UF")},
                                                   {QStringLiteral("RNTC"), QStringLiteral("RNTC")},
                                                   {QStringLiteral("RENAVAM"), QStringLiteral("RENAVAM")}},
                                                  this);
    m_reboques->setModel(m_modeloReboques);
    m_reboques->horizontalHeader()->setStretchLastSection(true);
    rl->addWidget(m_reboques, 1);
    el->addWidget(reboques, 1);
    QPushButton *gravar = nullptr, *cancelar = nullptr;
    el->addLayout(botoesEdicao(gravar, cancelar, 32));
    m_paginas->addWidget(edicao);

    for (auto [e, campo] : {std::pair {descricao, QStringLiteral("DESCRICAO")}, {placa, QStringLiteral("PLACA")}, {renavam, QStringLiteral("RENAVAM")}, {rntc, QStringLiteral("RNTC")}, {municipio, QStringLiteral("MUNICIPIO")}, {uf, QStringLiteral("UF")}})
        m_campos->texto(e, campo);
    // Tara and Peso are bound as decimals, apart from the text fields in the loop above.
    m_campos->decimal(tara, QStringLiteral("TARA"));
    m_campos->decimal(peso, QStringLiteral("PESO"));
    m_campos->marca(ativo, QStringLiteral("ATIVO"));
    for (auto [e, campo] : {std::pair {rPlaca, QStringLiteral("PLACA")}, {rMun, QStringLiteral("MUNICIPIO")}, {rUf, QStringLiteral("UF")}, {rRntc, QStringLiteral("RNTC")}, {rRenavam, QStringLiteral("RENAVAM")}})
        m_camposReboque->texto(e, campo);
    enterComoTab(edicao);

    m_lista->ligar(m_grade, m_modelo);
    m_lista->aoDigitar([this](const QString& texto) { executar(m_dialogos, [this, &texto] { m_logica.setTexto(texto); atualizarTela(); }); });
    m_lista->aoOrdenar([this](int c) { executar(m_dialogos, [this, c] { m_logica.cliqueTitulo(c); atualizarTela(); }); });
    auto novo = [this] {
        // Same rule as for the parties: the edit page opens only if a vehicle row is in edit after
        // the call.
        if (executar(m_dialogos, [this] { m_logica.novo(); }) && m_logica.veiculos().editando())
            paginaEdicao();
    };
    auto alterar = [this] {
        if (m_grade->currentIndex().row() >= 0)
            m_modelo->irPara(m_grade->currentIndex().row());
        if (m_logica.alterar())
            paginaEdicao();
    };
    connect(m_novo, &QPushButton::clicked, this, novo);
    connect(m_alterar, &QPushButton::clicked, this, alterar);
    connect(m_grade, &QTableView::doubleClicked, this, alterar);
    connect(imprimir, &QPushButton::clicked, this, [this] { TfrmVeiculos::imprimir(); });
    connect(gravar, &QPushButton::clicked, this, [this] { TfrmVeiculos::gravar(); });
    connect(cancelar, &QPushButton::clicked, this, [this] { reject(); });
    // The two combos are outside the field binding and write the chosen item's code straight to
    // the row. activated fires only on a choice by the user, so the setCurrentIndex calls in
    // paginaEdicao do not write anything back.
    connect(m_tipo, &QComboBox::activated, this, [this](int i) {
        if (m_logica.veiculos().editando())
            m_logica.veiculos().definir(QStringLiteral("TIPO"), m_tipo->itemData(i));
    });
    connect(m_carroceria, &QComboBox::activated, this, [this](int i) {
        if (m_logica.veiculos().editando())
            m_logica.veiculos().definir(QStringLiteral("CARROCERIA"), m_carroceria->itemData(i));
    });
    // Qt calls the filter installed last first, so on the trailer's RENAVAM box this window sees a
    // key before the Enter handling installed by enterComoTab.
    for (QWidget* w : {static_cast<QWidget*>(m_pesquisa), static_cast<QWidget*>(m_grade), static_cast<QWidget*>(rRenavam)})
        w->installEventFilter(this);
    m_logica.carregarDireitos();
    m_novo->setVisible(m_logica.podeNovo());
    m_alterar->setVisible(m_logica.podeAlterar());
    resize(900, 600);
}

void TfrmVeiculos::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    executar(m_dialogos, [this] { m_logica.aoMostrar(); });
    // The combos are refilled on each show, with the description as text and the code as item
    // data. This has to come before paginaEdicao, which looks the row's codes up in that data.
    for (auto [combo, ds] : {std::pair {m_tipo, &m_logica.tipos()}, {m_carroceria, &m_logica.carrocerias()}}) {
        combo->clear();
        for (ds->primeiro(); !ds->eof(); ds->proximo())
            combo->addItem(ds->texto(QStringLiteral("DESCRICAO")), ds->valor(QStringLiteral("CODIGO")));
    }
    atualizarTela();
    // If a vehicle is already in edit at this point, the window opens on it instead of hiding it
    // behind the list.
    if (m_logica.veiculos().editando())
        paginaEdicao();
    else
        paginaLista();
}

void TfrmVeiculos::atualizarTela()
{
    QStringList titulos = VeiculosLogica::titulos();
    // The mark is put on a local copy of the titles, so it does not pile up from one refresh to
    // the next; the sort column must be a valid index into that list.
    titulos[m_logica.coluna()] = QStringLiteral(">>") + titulos[m_logica.coluna()];
    m_lista->mostrar(titulos, m_logica.coluna(), m_logica.legendaPesquisa());
    m_modeloReboques->recarregar();
}

void TfrmVeiculos::paginaEdicao()
{
    m_campos->carregar();
    m_camposReboque->carregar();
    Dataset& v = m_logica.veiculos();
    // findData gives -1 for a code that is not in the list, and the combo then shows no selection
    // instead of a wrong type or body.
    m_tipo->setCurrentIndex(m_tipo->findData(v.valor(QStringLiteral("TIPO"))));
    m_carroceria->setCurrentIndex(m_carroceria->findData(v.valor(QStringLiteral("CARROCERIA"))));
    m_modeloReboques->recarregar();
    m_paginas->setCurrentIndex(1);
    if (QWidget* w = m_campos->widget(QStringLiteral("DESCRICAO")))
        w->setFocus();
}

void TfrmVeiculos::gravar()
{
    bool ok = false;
    executar(m_dialogos, [this, &ok] {
        // The trailer in the boxes is stored before the vehicle. If that throws, the vehicle's
        // save is not reached, ok stays false and the edit page remains open.
        m_logica.gravarReboque();
        ok = m_logica.gravar();
    });
    if (ok) {
        atualizarTela();
        paginaLista();
    } else if (QWidget* w = m_campos->widget(m_logica.foco())) {
        w->setFocus();
    }
}

void TfrmVeiculos::novoReboque()
{
    executar(m_dialogos, [this] {
        // A false result is answered as a missing plate; both the trailer boxes and the trailer
        // grid are then reloaded, whether or not a new row was opened.
        if (!m_logica.novoReboque())
            m_dialogos.mensagem(QStringLiteral("Digite a Placa!"));
    });
    m_camposReboque->carregar();
    m_modeloReboques->recarregar();
    // The focus moves to the trailer's plate only when a trailer row is in edit; otherwise it
    // stays where the user was.
    if (m_logica.reboques().editando())
        if (QWidget* w = m_camposReboque->widget(QStringLiteral("PLACA")))
            w->setFocus();
}

bool TfrmVeiculos::deixarEdicao()
{
    return m_logica.sair();
}

void TfrmVeiculos::imprimir()
{
    executar(m_dialogos, [this] { m_logica.imprimir(this); });
}

bool TfrmVeiculos::teclaPropria(QObject*, QKeyEvent* k)
{
    // The object is ignored, so F7 starts a trailer from whichever field of the edit page has the
    // focus.
    if (k->key() != Qt::Key_F7)
        return false;
    novoReboque();
    return true;
}

void registrarTelas()
{
    // One window class serves three menu entries. The factory captures p by value because it runs
    // when the screen is opened, long after this loop variable is gone.
    for (Parte p : {Parte::Remetente, Parte::Destinatario, Parte::Tomador}) {
        const TipoParte& t = tipoParte(p);
        registrarTela(t.menu, t.formulario, [p](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmParte(d, g, p, pai); });
    }
    registrarTela(QStringLiteral("MnVeiculos"), QStringLiteral("TfrmVeiculos"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmVeiculos(d, g, pai); });
    registrarTelasCTe();
    mdfe::registrarTelasMDFe();
    mdfe::registrarNavegadorMDFe();
    registrarTelasCTeOS();
}

} // namespace quorel::cte
