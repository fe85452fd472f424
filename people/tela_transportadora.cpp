/*
 * Holds the carrier editor, with its drivers, and the carrier list that opens it. In the editor
 * most inputs are tied to a column by VinculoCampos, one set for the carrier and one for the
 * drivers, while the document, the CEP and the city are handled by hand. Edits go into the
 * datasets of m_logica, and carregar() brings the whole window back in line with them after a
 * lookup, a driver action or a change made by the logic. The list supplies its hooks to the
 * TfrmListaComEditor base, which does the searching, the keys and the opening of the editor.
 */
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/data/rotinas.h"
#include "db/dataset.h"
#include "people/telas.h"
#include "people/telas_comum.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace quorel::pessoas {

namespace {

// The leading blank lets a carrier have no state. The same list serves as the combo's texts and as
// its stored values, so position 0 is empty in both and the two cannot drift apart.
QStringList ufs()
{
    return {QString(), QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"),
            QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"),
            QStringLiteral("MA"), QStringLiteral("MG"), QStringLiteral("MS"), QStringLiteral("MT"), QStringLiteral("PA"),
            QStringLiteral("PB"), QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("RJ"),
            QStringLiteral("RN"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"),
            QStringLiteral("SE"), QStringLiteral("SP"), QStringLiteral("TO")};
}

} // namespace

// --- editor --------------------------------------------------------------------------------------

TfrmCadTransp::TfrmCadTransp(TDados& dados, Dialogos& dialogos, QWidget* pai, ServicosPessoa servicos)
    : DialogoRegistro(dados.dialogos(), pai)
    , m_logica(dados, dialogos, std::move(servicos))
{
    setObjectName(QStringLiteral("frmCadTransp"));
    setWindowTitle(QStringLiteral("Cadastro de Transportadora / Motorista"));
    // Both sets receive a function that returns the dataset, not the dataset itself. The carrier's
    // inputs and the drivers' inputs are kept apart because each set writes to its own dataset,
    // and both have a NOME column.
    m_campos = std::make_unique<VinculoCampos>([this]() -> Dataset& { return m_logica.transportadora(); });
    m_camposMotorista = std::make_unique<VinculoCampos>([this]() -> Dataset& { return m_logica.motoristas(); });
    VinculoCampos& v = *m_campos;
    auto* raiz = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    raiz->addLayout(g);
    // The labels are plain char literals with accents, so they must be read as UTF-8.
    const auto rot = [](const char* t) { return new QLabel(QString::fromUtf8(t)); };
    auto* codigo = new QLineEdit;
    codigo->setReadOnly(true);
    codigo->setFocusPolicy(Qt::NoFocus);
    v.texto(codigo, QStringLiteral("CODIGO"));
    auto* tipo = new QComboBox;
    tipo->addItems({QStringLiteral("FÍSICA"), QStringLiteral("JURÍDICA")});
    // The stored value is also what carregar() compares to pick the document mask, so JURÍDICA
    // must be spelled the same in both places.
    v.combo(tipo, QStringLiteral("PESSOA"), {QStringLiteral("FÍSICA"), QStringLiteral("JURÍDICA")});
    // Not tied through VinculoCampos, as its mask changes with the kind of person: carregar()
    // fills it and the textEdited slot below writes it. The CEP and the city combo are treated the
    // same way.
    m_documento = new QLineEdit;
    auto* ie = new QLineEdit;
    ie->setMaxLength(20);
    v.texto(ie, QStringLiteral("IE"));
    auto* nome = new QLineEdit;
    nome->setMaxLength(50);
    v.texto(nome, QStringLiteral("NOME"));
    auto* apelido = new QLineEdit;
    apelido->setMaxLength(40);
    v.texto(apelido, QStringLiteral("APELIDO"));
    m_cep = new QLineEdit;
    // The mask shows the punctuation, but the column receives digits only: 12.345-678 is stored as
    // 12345678.
    m_cep->setInputMask(QStringLiteral("99.999-999;_"));
    auto* endereco = new QLineEdit;
    endereco->setMaxLength(50);
    v.texto(endereco, QStringLiteral("ENDERECO"));
    auto* numero = new QLineEdit;
    numero->setMaxLength(10);
    v.texto(numero, QStringLiteral("NUMERO"));
    auto* bairro = new QLineEdit;
    bairro->setMaxLength(35);
    v.texto(bairro, QStringLiteral("BAIRRO"));
    auto* codCidade = new QLineEdit;
    // Takes whole numbers of at most seven digits. The field owns the validator and deletes it.
    codCidade->setValidator(new QIntValidator(0, 9999999, codCidade));
    v.texto(codCidade, QStringLiteral("COD_CIDADE"));
    m_cidade = new QComboBox;
    // The user may type to find a city, but NoInsert keeps typed text from becoming a new entry;
    // the choices remain those loaded by carregarCidades().
    m_cidade->setEditable(true);
    m_cidade->setInsertPolicy(QComboBox::NoInsert);
    auto* uf = new QComboBox;
    uf->addItems(ufs());
    v.combo(uf, QStringLiteral("UF"), ufs());
    auto* btnCep = new QPushButton(QStringLiteral("Pesquisar CEP"));
    auto* btnCnpj = new QPushButton(QStringLiteral("Pesquisar Pessoa Jurídica"));
    // Row counter of the grid: raise it between rows, and the rows after an inserted one move down
    // by themselves.
    int l = 0;
    g->addWidget(rot("Código"), l, 0);
    g->addWidget(codigo, l, 1);
    g->addWidget(rot("Pessoa"), l, 2);
    g->addWidget(tipo, l, 3);
    ++l;
    g->addWidget(rot("F2 | CPF/CNPJ"), l, 0);
    g->addWidget(m_documento, l, 1);
    g->addWidget(rot("RG/IE"), l, 2);
    g->addWidget(ie, l, 3);
    ++l;
    g->addWidget(rot("Proprietário"), l, 0);
    g->addWidget(nome, l, 1, 1, 3);
    ++l;
    g->addWidget(rot("Apelido"), l, 0);
    g->addWidget(apelido, l, 1, 1, 3);
    ++l;
    g->addWidget(rot("F2 | CEP"), l, 0);
    g->addWidget(m_cep, l, 1);
    g->addWidget(btnCep, l, 2);
    g->addWidget(btnCnpj, l, 3);
    ++l;
    g->addWidget(rot("Endereço"), l, 0);
    g->addWidget(endereco, l, 1);
    g->addWidget(rot("Número"), l, 2);
    g->addWidget(numero, l, 3);
    ++l;
    g->addWidget(rot("Bairro"), l, 0);
    g->addWidget(bairro, l, 1, 1, 3);
    ++l;
    g->addWidget(rot("Cidade"), l, 0);
    auto* cidades = new QHBoxLayout;
    cidades->addWidget(codCidade, 1);
    cidades->addWidget(m_cidade, 3);
    g->addLayout(cidades, l, 1);
    g->addWidget(rot("UF"), l, 2);
    g->addWidget(uf, l, 3);

    auto* grupo = new QGroupBox(QStringLiteral("Motoristas"));
    auto* gm = new QVBoxLayout(grupo);
    m_gradeMotoristas = new QTableView;
    prepararGrade(m_gradeMotoristas);
    m_modeloMotoristas = new ModeloDataset([this]() -> Dataset& { return m_logica.motoristas(); },
                                           {{QStringLiteral("NOME"), QStringLiteral("Nome")},
                                            {QStringLiteral("CPF"), QStringLiteral("CPF")}},
                                           this);
    m_gradeMotoristas->setModel(m_modeloMotoristas);
    m_gradeMotoristas->horizontalHeader()->setStretchLastSection(true);
    gm->addWidget(m_gradeMotoristas, 1);
    auto* fm = new QHBoxLayout;
    auto* mNome = new QLineEdit;
    mNome->setMaxLength(50);
    m_camposMotorista->texto(mNome, QStringLiteral("NOME"));
    auto* mCpf = new QLineEdit;
    // Room for the 11 digits alone; a CPF written with its punctuation, as in 999.999.999-99, has
    // 14 characters and would be cut.
    mCpf->setMaxLength(11);
    m_camposMotorista->texto(mCpf, QStringLiteral("CPF"));
    fm->addWidget(rot("Nome"));
    fm->addWidget(mNome, 3);
    fm->addWidget(rot("CPF"));
    fm->addWidget(mCpf, 1);
    auto* mNovo = new QPushButton(QStringLiteral("Incluir"));
    auto* mGravar = new QPushButton(QStringLiteral("Gravar"));
    auto* mExcluir = new QPushButton(QStringLiteral("Excluir"));
    for (auto* b : {mNovo, mGravar, mExcluir})
        fm->addWidget(b);
    gm->addLayout(fm);
    raiz->addWidget(grupo, 1);

    auto* botoes = new QHBoxLayout;
    auto* gravarBtn = new QPushButton(QStringLiteral("F5 | Gravar"));
    auto* cancelar = new QPushButton(QStringLiteral("Esc | Cancelar"));
    botoes->addStretch();
    botoes->addWidget(gravarBtn);
    botoes->addWidget(cancelar);
    raiz->addLayout(botoes);
    // No button may answer Enter by default, since Enter in the inputs is meant to move on like
    // Tab.
    for (auto* b : {gravarBtn, cancelar, btnCep, btnCnpj, mNovo, mGravar, mExcluir})
        b->setAutoDefault(false);

    // Runs a driver action and then shows the result, whether or not the action went through. The
    // slots copy this lambda because it is a local of the constructor and is gone by the time they
    // run.
    const auto acao = [this](const std::function<void()>& f) {
        executar(m_logica.dados().dialogos(), f);
        mostrarRegistro();
    };
    connect(gravarBtn, &QPushButton::clicked, this, [this] { gravar(); });
    connect(cancelar, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnCep, &QPushButton::clicked, this, [this] { pesquisarCEP(); });
    connect(btnCnpj, &QPushButton::clicked, this, [this] { pesquisarCNPJ(); });
    connect(mNovo, &QPushButton::clicked, this, [this, acao, mNome] {
        acao([this] { m_logica.novoMotorista(); });
        // Comes after acao, whose mostrarRegistro() may have moved the focus. The name gets it
        // only if a driver row really is being edited.
        if (m_logica.motoristas().editando())
            mNome->setFocus();
    });
    connect(mGravar, &QPushButton::clicked, this, [this, acao] { acao([this] { m_logica.gravarMotorista(); }); });
    connect(mExcluir, &QPushButton::clicked, this, [this, acao] { acao([this] { m_logica.excluirMotorista(); }); });
    connect(m_gradeMotoristas, &QTableView::clicked, this, [this](const QModelIndex& i) {
        // While a driver is being inserted or changed, a click on the grid must not move the
        // dataset off that row, so it is ignored.
        if (!m_logica.motoristas().editando()) {
            m_modeloMotoristas->irPara(i.row());
            m_camposMotorista->carregar();
        }
    });
    connect(m_documento, &QLineEdit::textEdited, this, [this](const QString& t) {
        Dataset& tr = m_logica.transportadora();
        // With the mask on, an empty field still reads as its separators, for example ..- for a
        // CPF. Those are stored as an empty string, while anything with a digit keeps its
        // punctuation: 12..- is stored as typed.
        if (tr.editando())
            tr.definir(QStringLiteral("CNPJ"), rotinas::SomenteNumero(t).isEmpty() ? QString() : t);
    });
    connect(m_cep, &QLineEdit::textEdited, this, [this](const QString& t) {
        Dataset& tr = m_logica.transportadora();
        if (tr.editando())
            tr.definir(QStringLiteral("CEP"), rotinas::SomenteNumero(t));
    });
    // activated comes only from the user's choice, so the setCurrentIndex() in carregar() does not
    // write the city back. The reload afterwards brings the code field in line with the chosen
    // city.
    connect(m_cidade, &QComboBox::activated, this, [this](int i) {
        Dataset& tr = m_logica.transportadora();
        if (!tr.editando() || i < 0)
            return;
        escreverCidade(tr, m_cidade, i, QStringLiteral("COD_CIDADE"), QStringLiteral("CIDADE"), 45);
        carregar();
    });
    // Fires on Enter and on loss of focus. It calls carregar() and not mostrarRegistro(), which
    // could pull the focus away from the field the user has just entered.
    connect(apelido, &QLineEdit::editingFinished, this, [this] {
        m_logica.saiuDoApelido();
        carregar();
    });
    // The kind of person selects the document mask, so changing it reloads the window.
    m_campos->aoAlterar = [this](const QString& c) {
        if (c == QLatin1String("PESSOA"))
            carregar();
    };
    auto* enter = new EnterComoTab(this);
    // Must stay after the layouts are attached, since only then are the inputs children of this
    // dialog. The search is recursive and so also finds the line edit inside the editable city
    // combo.
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w))
            w->installEventFilter(enter);
    // Qt runs the filter installed last first, so F2 on these two fields reaches the dialog before
    // the Enter filter.
    m_documento->installEventFilter(this);
    m_cep->installEventFilter(this);
    resize(820, 560);
}

TfrmCadTransp::~TfrmCadTransp() = default;

// Finds the input for a column name. The document and the CEP are named here because m_campos does
// not hold them; callers with a name from outside must be ready for null, as mostrarRegistro() is.
QWidget* TfrmCadTransp::campo(const QString& nome) const
{
    if (nome == QLatin1String("CNPJ"))
        return m_documento;
    if (nome == QLatin1String("CEP"))
        return m_cep;
    return m_campos->widget(nome);
}

void TfrmCadTransp::carregar()
{
    m_campos->carregar();
    Dataset& t = m_logica.transportadora();
    // The mask is set before the text, so the text is laid out by the right one: 12345678901 shows
    // as 123.456.789-01 for a person. Any value other than JURÍDICA, an empty one included, gets
    // the CPF mask.
    m_documento->setInputMask(t.texto(QStringLiteral("PESSOA")) == QStringLiteral("JURÍDICA") ? QStringLiteral("99.999.999/9999-99;_")
                                                                                              : QStringLiteral("999.999.999-99;_"));
    m_documento->setText(t.ativo() ? t.texto(QStringLiteral("CNPJ")) : QString());
    m_cep->setText(t.ativo() ? t.texto(QStringLiteral("CEP")) : QString());
    // A code missing from the list makes findData() return -1, which leaves the combo with no city
    // selected.
    m_cidade->setCurrentIndex(m_cidade->findData(t.ativo() ? t.valor(QStringLiteral("COD_CIDADE")).toInt() : -1));
    m_modeloMotoristas->recarregar();
    m_camposMotorista->carregar();
}

// Works in three steps: the logic gives the digits to look up, consultarCNPJ() fills the answer,
// and the logic applies it. If the first step gives nothing, digitos stays empty and no lookup is
// made. The window is reloaded in every case.
void TfrmCadTransp::pesquisarCNPJ()
{
    Dialogos& d = m_logica.dados().dialogos();
    QString digitos;
    executar(d, [&] { digitos = m_logica.documentoParaConsulta(); });
    TPessoaCNPJ resposta;
    if (!digitos.isEmpty() && consultarCNPJ(this, d, m_logica.servicos(), digitos, resposta))
        executar(d, [&] { m_logica.aplicarCNPJ(resposta); });
    carregar();
}

void TfrmCadTransp::pesquisarCEP()
{
    Dialogos& d = m_logica.dados().dialogos();
    QList<TEnderecoCEP> enderecos;
    // Tested before the lookup, so nothing is asked of the service when the answer could not be
    // written to the row. The CEP comes from the dataset, where the textEdited slot has already
    // put the digits.
    if (m_logica.transportadora().editando()
        && consultarCEP(this, d, m_logica.servicos(), m_logica.transportadora().texto(QStringLiteral("CEP")), enderecos))
        executar(d, [&] { m_logica.aplicarCEP(enderecos); });
    mostrarRegistro();
}

void TfrmCadTransp::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    executar(m_logica.dados().dialogos(), [this] {
        // The cities must be in the combo before carregar() looks for the carrier's code among
        // them. Both calls share one executar, so an exception while loading them also skips
        // aoMostrar().
        carregarCidades(m_logica.dados(), m_cidade);
        m_logica.aoMostrar();
    });
    m_logica.dados().GetComponentes(this);
    carregar();
    campo(QStringLiteral("PESSOA"))->setFocus();
}

// Reloads the window and then puts the focus on the column named by the logic. When campo() finds
// no input for that name, the focus stays where it is.
void TfrmCadTransp::mostrarRegistro()
{
    carregar();
    if (QWidget* w = campo(m_logica.foco()))
        w->setFocus();
}

bool TfrmCadTransp::eventFilter(QObject* o, QEvent* e)
{
    // F2 starts a lookup only from the two fields whose labels announce it; returning true keeps
    // the key from the field itself.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F2 && (o == m_cep || o == m_documento)) {
        if (o == m_cep)
            pesquisarCEP();
        else
            pesquisarCNPJ();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// --- list ----------------------------------------------------------------------------------------

TfrmTransportadora::TfrmTransportadora(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : TfrmListaComEditor(dados, dialogos, pai)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("frmTransportadora"));
    setWindowTitle(QStringLiteral("Transportadores"));
    auto* raiz = new QVBoxLayout(this);
    m_situacoes = new QTabBar;
    m_situacoes->setExpanding(false);
    // The tab's position is what setSituacao() receives, so the order of situacoes() must be kept.
    for (const QString& s : TransportadorasLogica::situacoes())
        m_situacoes->addTab(s);
    raiz->addWidget(m_situacoes, 0, Qt::AlignLeft);
    GanchosLista g;
    // Ties the hooks to m_logica and to the mostrarEditor member by reference, so both must live
    // as long as the window. dataset and atualizar are left for the lines below.
    ligarLogica(g, m_logica, m_dados, m_dialogos, this, mostrarEditor);
    g.dataset = [this]() -> Dataset& { return m_logica.transportadoras(); };
    g.atualizar = [this] {
        executar(m_dialogos, [this] { m_logica.atualizar(); });
        // Runs after executar returns, so the user can go on typing a search whatever the refresh
        // gave.
        m_pesquisa->setFocus();
    };
    // With false, Enter in the search line is not turned into a move to the grid but is offered to
    // m_lista->tecla().
    montar(raiz, std::move(g), false);

    m_logica.aoAbrir = [this] { atualizarTela(); };
    // The rights are loaded before the two buttons are shown or hidden by them. A hidden button
    // also shuts off its key and, for Alterar, the double click, because abrirEditor() tests
    // visibility.
    executar(m_dialogos, [this] { m_logica.carregarDireitos(m_dados.aMenu); });
    m_novo->setVisible(m_logica.podeNovo());
    m_alterar->setVisible(m_logica.direitosEditar());

    connect(m_situacoes, &QTabBar::tabBarClicked, this, [this](int i) {
        if (i >= 0)
            executar(m_dialogos, [this, i] { m_logica.setSituacao(i); });
    });
}

TfrmTransportadora::~TfrmTransportadora() = default;

} // namespace quorel::pessoas
