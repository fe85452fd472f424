/*
 * Builds the person registration dialog and keeps its widgets in step with the record held by
 * m_logica. Plain fields are tied to columns through VinculoCampos, one set for the person and one
 * for the contacts, while the document, postal code, city and photo are written and shown by
 * separate code. Contact actions and lookups run through executar, after which mostrarRegistro
 * reloads the widgets and moves the focus to the field the logic names. The layout has to be built
 * before the first load, because carregar uses the widgets created by montar.
 */
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/data/rotinas.h"
#include "db/dataset.h"
#include "people/comum.h"
#include "people/telas.h"
#include "people/telas_comum.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quorel::pessoas {

namespace {

// Makes a line edit without a parent; the layout it is added to gives it one. The width is a limit
// on the characters typed, not on the size on screen, and 0 leaves Qt's own limit in force.
QLineEdit* linha(int largura = 0)
{
    auto* e = new QLineEdit;
    if (largura > 0)
        e->setMaxLength(largura);
    return e;
}

QComboBox* combo(const QStringList& itens)
{
    auto* c = new QComboBox;
    c->addItems(itens);
    return c;
}

} // namespace

TfrmCadPessoa::TfrmCadPessoa(TDados& dados, Dialogos& dialogos, QWidget* pai, ServicosPessoa servicos)
    : DialogoRegistro(dialogos, pai)
    , m_logica(dados, dialogos, std::move(servicos))
{
    setObjectName(QStringLiteral("frmCadPessoa"));
    setWindowTitle(QStringLiteral("Cadastro de Pessoas"));
    // The bindings receive a function that returns the dataset, not the dataset itself. Both
    // objects must exist before montar, which dereferences them to register its fields.
    m_campos = std::make_unique<VinculoCampos>([this]() -> Dataset& { return m_logica.pessoa(); });
    m_camposContato = std::make_unique<VinculoCampos>([this]() -> Dataset& { return m_logica.contatos(); });
    montar();
    resize(900, 600);
}

TfrmCadPessoa::~TfrmCadPessoa() = default;

// Looks among the person's fields first, so a column name used in both sets yields the person's
// widget. CNPJ and CEP are registered in neither set, which is why aplicarFoco handles those two
// before asking here.
QWidget* TfrmCadPessoa::campo(const QString& nome) const
{
    if (QWidget* w = m_campos->widget(nome))
        return w;
    return m_camposContato->widget(nome);
}

void TfrmCadPessoa::montar()
{
    auto* raiz = new QVBoxLayout(this);
    m_abas = new QTabWidget;
    raiz->addWidget(m_abas);
    auto* enter = new EnterComoTab(this);
    VinculoCampos& v = *m_campos;
    // The column name passed along is not used, so the message text alone has to tell the user
    // which value was refused.
    v.aoRecusar = [this](const QString&, const QString& mensagem) { m_logica.dialogos().mensagem(mensagem, Dialogos::Tipo::Aviso); };

    // --- Dados Básicos ------------------------------------------------------------------------
    auto* basicos = new QWidget;
    auto* g = new QGridLayout(basicos);
    auto* codigo = linha();
    codigo->setReadOnly(true);
    // Read-only stops typing, and NoFocus also keeps Tab, and Enter acting as Tab, from stopping
    // on a field that cannot be filled in.
    codigo->setFocusPolicy(Qt::NoFocus);
    v.texto(codigo, QStringLiteral("CODIGO"));
    auto* tipo = combo({kFisica, kJuridica});
    v.combo(tipo, QStringLiteral("TIPO"), {kFisica, kJuridica});
    // The document is not registered with the binding. Its text is written by the textEdited
    // handler further down and shown by tipoAlterado, which must first choose the mask for the
    // type of person.
    m_documento = linha(20);
    m_documento->setToolTip(QStringLiteral("F2 consulta o CNPJ"));
    m_documento->setObjectName(QStringLiteral("edtCNPJ"));
    auto* ie = linha(20);
    v.texto(ie, QStringLiteral("IE"));
    auto* nome = linha(100);
    v.texto(nome, QStringLiteral("RAZAO"));
    auto* apelido = linha(50);
    v.texto(apelido, QStringLiteral("FANTASIA"));
    m_cep = linha();
    m_cep->setObjectName(QStringLiteral("edtCEP"));
    // The mask leaves its dot and hyphen in text(), so the handler strips them before storing:
    // 12345678 is shown as 12.345-678 and kept as 12345678. The underscore is only the blank sign.
    m_cep->setInputMask(QStringLiteral("99.999-999;_"));
    m_cep->setToolTip(QStringLiteral("F2 pesquisa o CEP"));
    auto* btnCep = new QPushButton(QStringLiteral("Pesquisar CEP"));
    auto* endereco = linha(50);
    v.texto(endereco, QStringLiteral("ENDERECO"));
    auto* numero = linha(10);
    v.texto(numero, QStringLiteral("NUMERO"));
    auto* complemento = linha(50);
    v.texto(complemento, QStringLiteral("COMPLEMENTO"));
    auto* bairro = linha(35);
    v.texto(bairro, QStringLiteral("BAIRRO"));
    auto* codmun = linha(7);
    codmun->setObjectName(QStringLiteral("edtCODMUN"));
    // The highest value has seven digits, like the length limit, and fits an int, which is the
    // type used to look the code up among the items of m_cidade.
    codmun->setValidator(new QIntValidator(0, 9999999, codmun));
    v.texto(codmun, QStringLiteral("CODMUN"));
    m_cidade = new QComboBox;
    m_cidade->setEditable(true);
    // Without NoInsert, pressing Enter on typed text would add an item that has no city code, and
    // both city handlers depend on the code kept as item data.
    m_cidade->setInsertPolicy(QComboBox::NoInsert);
    auto* uf = combo(QStringList {QString()} + QStringList {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"});
    {
        // The stored values are read back from the combo, so captions and values are the same list
        // in the same order. The leading empty item lets a person be kept without a state.
        QStringList ufs;
        for (int i = 0; i < uf->count(); ++i)
            ufs << uf->itemText(i);
        v.combo(uf, QStringLiteral("UF"), ufs);
    }
    auto* email = linha(60);
    v.texto(email, QStringLiteral("EMAIL1"));
    auto* fone1 = linha(14);
    v.texto(fone1, QStringLiteral("FONE1"));
    auto* fone2 = linha(14);
    v.texto(fone2, QStringLiteral("FONE2"));
    auto* cel1 = linha(14);
    v.texto(cel1, QStringLiteral("CELULAR1"));
    auto* cel2 = linha(14);
    v.texto(cel2, QStringLiteral("CELULAR2"));
    auto* zap = linha(14);
    v.texto(zap, QStringLiteral("WHATSAPP"));
    auto* regime = combo({QStringLiteral("SIMPLES"), QStringLiteral("NORMAL")});
    v.combo(regime, QStringLiteral("REGIME_TRIBUTARIO"), {QStringLiteral("SIMPLES"), QStringLiteral("NORMAL")});
    auto* isento = combo({QStringLiteral("CONTRIBUINTE"), QStringLiteral("ISENTO "), QStringLiteral("NÃO CONTRIBUINTE")});
    // Captions and stored values are paired by position: the third caption, NÃO CONTRIBUINTE,
    // stands for "2". Changing the order of one list alone would alter the meaning of records
    // already saved.
    v.combo(isento, QStringLiteral("ISENTO"), {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    auto* recebimento = combo({QString(), QStringLiteral("MENSALIDADE"), QStringLiteral("ANUIDADE")});
    v.combo(recebimento, QStringLiteral("TIPO_RECEBIMENTO"), {QString(), QStringLiteral("MENSALIDADE"), QStringLiteral("ANUIDADE")});
    auto* btnCnpj = new QPushButton(QStringLiteral("Pesquisar Pessoa Jurídica"));

    int l = 0;
    const auto rot = [](const char* t) { return new QLabel(QString::fromUtf8(t)); };
    g->addWidget(rot("Código"), l, 0);
    g->addWidget(codigo, l, 1);
    g->addWidget(rot("Pessoa"), l, 2);
    g->addWidget(tipo, l, 3);
    g->addWidget(rot("CPF/CNPJ"), l, 4);
    g->addWidget(m_documento, l, 5);
    ++l;
    g->addWidget(rot("RG/IE"), l, 0);
    g->addWidget(ie, l, 1);
    g->addWidget(btnCnpj, l, 4, 1, 2);
    ++l;
    g->addWidget(rot("Nome"), l, 0);
    g->addWidget(nome, l, 1, 1, 5);
    ++l;
    g->addWidget(rot("Apelido"), l, 0);
    g->addWidget(apelido, l, 1, 1, 5);
    ++l;
    g->addWidget(rot("CEP"), l, 0);
    g->addWidget(m_cep, l, 1);
    g->addWidget(btnCep, l, 2);
    ++l;
    g->addWidget(rot("Endereço"), l, 0);
    g->addWidget(endereco, l, 1, 1, 3);
    g->addWidget(rot("Número"), l, 4);
    g->addWidget(numero, l, 5);
    ++l;
    g->addWidget(rot("Complemento"), l, 0);
    g->addWidget(complemento, l, 1, 1, 3);
    g->addWidget(rot("Bairro"), l, 4);
    g->addWidget(bairro, l, 5);
    ++l;
    g->addWidget(rot("Cidade"), l, 0);
    g->addWidget(codmun, l, 1);
    g->addWidget(m_cidade, l, 2, 1, 2);
    g->addWidget(rot("UF"), l, 4);
    g->addWidget(uf, l, 5);
    ++l;
    g->addWidget(rot("Email"), l, 0);
    g->addWidget(email, l, 1, 1, 5);
    ++l;
    g->addWidget(rot("Fone 1 "), l, 0);
    g->addWidget(fone1, l, 1);
    g->addWidget(rot("Fone 2"), l, 2);
    g->addWidget(fone2, l, 3);
    g->addWidget(rot("WhatsApp"), l, 4);
    g->addWidget(zap, l, 5);
    ++l;
    g->addWidget(rot("Celular 1"), l, 0);
    g->addWidget(cel1, l, 1);
    g->addWidget(rot("Celular 2"), l, 2);
    g->addWidget(cel2, l, 3);
    ++l;
    g->addWidget(rot("Regime Trib."), l, 0);
    g->addWidget(regime, l, 1);
    g->addWidget(rot("Tipo de Cont."), l, 2);
    g->addWidget(isento, l, 3);
    g->addWidget(rot("Tipo de Recebimento"), l, 4);
    g->addWidget(recebimento, l, 5);
    ++l;
    auto* parametros = new QGroupBox(QStringLiteral("Parâmetros"));
    auto* pg = new QGridLayout(parametros);
    const std::pair<const char*, const char*> marcas[] = {
        {"Clientes", "CLI"},
        {"Funcionários", "FUN"},
        {"Fornecedores", "FORN"},
        {"Ativo", "ATIVO"},
        {"CCF/SPC", "CCF"},
        {"Administradoras", "ADM"},
        {"Parceiros", "PARC"},
        {"Laboratórios", "LABORATORIO"},
    };
    int i = 0;
    for (const auto& [legenda, coluna] : marcas) {
        auto* c = new QCheckBox(QString::fromUtf8(legenda));
        v.marca(c, QString::fromLatin1(coluna));
        // The employee box is kept in a member because tipoAlterado enables or disables it when
        // the type of person changes.
        if (QLatin1String(coluna) == QLatin1String("FUN"))
            m_funcionario = c;
        // Four boxes fill a row: the sixth one, with i = 5, goes to row 1, column 1.
        pg->addWidget(c, i / 4, i % 4);
        ++i;
    }
    g->addWidget(parametros, l, 0, 1, 6);
    // The empty row below the last group takes the spare height, so the fields stay together at
    // the top when the dialog grows.
    g->setRowStretch(l + 1, 1);
    m_abas->addTab(basicos, QStringLiteral("Dados Básicos"));

    // --- Adicionais ---------------------------------------------------------------------------
    auto* adicionais = new QWidget;
    auto* ga = new QGridLayout(adicionais);
    auto* pai = linha(50);
    v.texto(pai, QStringLiteral("PAI"));
    auto* mae = linha(50);
    v.texto(mae, QStringLiteral("MAE"));
    auto* nasc = linha();
    v.data(nasc, QStringLiteral("DT_NASC"));
    auto* civil = combo({QString(), QStringLiteral("CASADO"), QStringLiteral("SOLTEIRO"), QStringLiteral("DIVORCIADO"), QStringLiteral("VIÚVO")});
    v.combo(civil, QStringLiteral("ECIVIL"),
            {QString(), QStringLiteral("CASADO"), QStringLiteral("SOLTEIRO"), QStringLiteral("DIVORCIADO"), QStringLiteral("VIÚVO")});
    auto* sexo = combo({QString(), QStringLiteral("MASCULINO"), QStringLiteral("FEMININO")});
    v.combo(sexo, QStringLiteral("SEXO"), {QString(), QStringLiteral("MASCULINO"), QStringLiteral("FEMININO")});
    auto* salario = linha(18);
    v.decimal(salario, QStringLiteral("SALARIO"));
    auto* limite = linha(18);
    v.decimal(limite, QStringLiteral("LIMITE"));
    auto* admissao = linha();
    v.data(admissao, QStringLiteral("DT_ADMISSAO"));
    auto* demissao = linha();
    v.data(demissao, QStringLiteral("DT_DEMISSAO"));
    auto* obs = new QPlainTextEdit;
    v.memo(obs, QStringLiteral("OBS"));
    auto* atendente = new QCheckBox(QStringLiteral("Atendente"));
    v.marca(atendente, QStringLiteral("ATENDENTE"));
    auto* tecnico = new QCheckBox(QStringLiteral("Técnico"));
    v.marca(tecnico, QStringLiteral("TECNICO"));
    // Kept in a member because the caption of the date depends on the type of person; tipoAlterado
    // replaces it with the text the logic gives.
    m_rotuloData = new QLabel(QStringLiteral("DT.Nascimento"));
    l = 0;
    ga->addWidget(rot("Pai"), l, 0);
    ga->addWidget(pai, l, 1, 1, 3);
    ++l;
    ga->addWidget(rot("Mãe"), l, 0);
    ga->addWidget(mae, l, 1, 1, 3);
    ++l;
    ga->addWidget(m_rotuloData, l, 0);
    ga->addWidget(nasc, l, 1);
    ga->addWidget(rot("Estado Civil"), l, 2);
    ga->addWidget(civil, l, 3);
    ++l;
    ga->addWidget(rot("Sexo"), l, 0);
    ga->addWidget(sexo, l, 1);
    ga->addWidget(rot("Limite"), l, 2);
    ga->addWidget(limite, l, 3);
    ++l;
    ga->addWidget(rot("Salário"), l, 0);
    ga->addWidget(salario, l, 1);
    ga->addWidget(rot("Admissão"), l, 2);
    ga->addWidget(admissao, l, 3);
    ++l;
    ga->addWidget(rot("Demissão"), l, 0);
    ga->addWidget(demissao, l, 1);
    ga->addWidget(atendente, l, 2);
    ga->addWidget(tecnico, l, 3);
    ++l;
    ga->addWidget(rot("Observações"), l, 0);
    ga->addWidget(obs, l, 1, 1, 3);
    m_abas->addTab(adicionais, QStringLiteral("Adicionais"));

    // --- Contatos -----------------------------------------------------------------------------
    auto* contatos = new QWidget;
    auto* gc = new QVBoxLayout(contatos);
    m_gradeContatos = new QTableView;
    prepararGrade(m_gradeContatos);
    m_modeloContatos = new ModeloDataset([this]() -> Dataset& { return m_logica.contatos(); },
                                         {{QStringLiteral("DATA_HORA"), QStringLiteral("Data/Hora")},
                                          {QStringLiteral("DATA_RETORNO"), QStringLiteral("Data Retorno")},
                                          {QStringLiteral("PESSOA"), QStringLiteral("Pessoa")}},
                                         this);
    // A view does not take ownership of its model. The model was given the dialog as its parent,
    // and that is what deletes it.
    m_gradeContatos->setModel(m_modeloContatos);
    m_gradeContatos->horizontalHeader()->setStretchLastSection(true);
    gc->addWidget(m_gradeContatos, 1);
    auto* fc = new QGridLayout;
    auto* titulo = linha(200);
    m_camposContato->texto(titulo, QStringLiteral("TITULO"), false);
    auto* motivo = new QPlainTextEdit;
    m_camposContato->memo(motivo, QStringLiteral("MOTIVO"));
    auto* retorno = linha();
    m_camposContato->data(retorno, QStringLiteral("DATA_RETORNO"));
    fc->addWidget(rot("Motivo do Contato"), 0, 0);
    fc->addWidget(titulo, 0, 1);
    fc->addWidget(rot("Data do Retorno"), 0, 2);
    fc->addWidget(retorno, 0, 3);
    fc->addWidget(rot("Descrição do Contato"), 1, 0);
    fc->addWidget(motivo, 1, 1, 1, 3);
    gc->addLayout(fc);
    auto* nav = new QHBoxLayout;
    auto* cNovo = new QPushButton(QStringLiteral("Incluir"));
    auto* cExcluir = new QPushButton(QStringLiteral("Excluir"));
    auto* cGravar = new QPushButton(QStringLiteral("Gravar"));
    auto* cCancelar = new QPushButton(QStringLiteral("Cancelar"));
    for (auto* b : {cNovo, cExcluir, cGravar, cCancelar})
        nav->addWidget(b);
    nav->addStretch();
    gc->addLayout(nav);
    m_abas->addTab(contatos, QStringLiteral("Contatos"));

    // --- Foto ---------------------------------------------------------------------------------
    auto* fotoAba = new QWidget;
    auto* gf = new QVBoxLayout(fotoAba);
    m_foto = new QLabel;
    m_foto->setMinimumSize(240, 240);
    m_foto->setAlignment(Qt::AlignCenter);
    m_foto->setFrameShape(QFrame::Box);
    m_foto->setToolTip(QStringLiteral("Clique para escolher a foto"));
    // QLabel has no clicked signal, so the mouse press is caught in eventFilter, which needs this
    // registration to see it.
    m_foto->installEventFilter(this);
    auto* limpar = new QPushButton(QStringLiteral("Limpar Imagem"));
    gf->addWidget(m_foto, 1);
    gf->addWidget(limpar, 0, Qt::AlignLeft);
    m_abas->addTab(fotoAba, QStringLiteral("Foto"));

    // --- buttons ------------------------------------------------------------------------------
    auto* botoes = new QHBoxLayout;
    m_gravar = new QPushButton(QStringLiteral("F5 | Gravar"));
    auto* sair = new QPushButton(QStringLiteral("Esc | Sair"));
    botoes->addStretch();
    botoes->addWidget(m_gravar);
    botoes->addWidget(sair);
    raiz->addLayout(botoes);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field would
    // then press one of them. Here Enter is left to the EnterComoTab filter.
    for (auto* b : {m_gravar, sair, btnCep, btnCnpj, cNovo, cExcluir, cGravar, cCancelar, limpar})
        b->setAutoDefault(false);

    // --- wiring -------------------------------------------------------------------------------
    const auto ok = [this](const std::function<void()>& f) {
        // The reload follows the contact and photo actions wired below, so the widgets show what
        // the logic left in the datasets and the focus goes where it asks.
        executar(m_logica.dialogos(), f);
        mostrarRegistro();
    };
    connect(m_gravar, &QPushButton::clicked, this, [this] { gravar(); });
    connect(sair, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnCep, &QPushButton::clicked, this, [this] { pesquisarCEP(); });
    connect(btnCnpj, &QPushButton::clicked, this, [this] { pesquisarCNPJ(); });
    connect(cNovo, &QPushButton::clicked, this, [this, ok] { ok([this] { m_logica.novoContato(); }); });
    connect(cExcluir, &QPushButton::clicked, this, [this, ok] { ok([this] { m_logica.excluirContato(); }); });
    connect(cGravar, &QPushButton::clicked, this, [this, ok] { ok([this] { m_logica.gravarContato(); }); });
    connect(cCancelar, &QPushButton::clicked, this, [this, ok] { ok([this] { m_logica.cancelarContato(); }); });
    connect(limpar, &QPushButton::clicked, this, [this, ok] { ok([this] { m_logica.limparFoto(); }); });
    connect(m_gradeContatos, &QTableView::clicked, this, [this](const QModelIndex& indice) {
        // While a contact is being edited the click is ignored, since moving the dataset to
        // another row would take the edited row away from under the fields.
        if (!m_logica.contatos().editando()) {
            m_modeloContatos->irPara(indice.row());
            m_camposContato->carregar();
        }
    });
    // textEdited is emitted for typing but not for setText, so loading a contact into the title
    // does not count as an edit.
    connect(titulo, &QLineEdit::textEdited, this, [this] { m_logica.editarContato(); });
    connect(m_documento, &QLineEdit::textEdited, this, [this](const QString& t) {
        // An empty mask still returns its separators, "..-" for a CPF, so text without a digit is
        // stored as an empty string. With digits present, the text is stored with its punctuation.
        Dataset& p = m_logica.pessoa();
        if (p.editando())
            p.definir(QStringLiteral("CNPJ"), rotinas::SomenteNumero(t).isEmpty() ? QString() : t);
    });
    connect(m_cep, &QLineEdit::textEdited, this, [this](const QString& t) {
        Dataset& p = m_logica.pessoa();
        if (p.editando())
            p.definir(QStringLiteral("CEP"), rotinas::SomenteNumero(t));
    });
    // activated reports a choice made by the user and not setCurrentIndex, so the reload in
    // carregar does not come back here and write the city again.
    connect(m_cidade, &QComboBox::activated, this, [this](int indice) {
        Dataset& p = m_logica.pessoa();
        if (!p.editando() || indice < 0)
            return;
        escreverCidade(p, m_cidade, indice, QStringLiteral("CODMUN"), QStringLiteral("MUNICIPIO"), 35);
        carregar();
    });
    connect(codmun, &QLineEdit::editingFinished, this, [this] {
        Dataset& p = m_logica.pessoa();
        if (!p.editando())
            return;
        // The code typed by the user is looked up among the items to find its city. A code that is
        // not in the list leaves MUNICIPIO as it was.
        const int achado = m_cidade->findData(p.valor(QStringLiteral("CODMUN")).toInt());
        // No code column is passed, unlike in the handler above: CODMUN is already in the record
        // and the city name is what has to follow it.
        if (achado >= 0)
            escreverCidade(p, m_cidade, achado, QString(), QStringLiteral("MUNICIPIO"), 35);
        carregar();
    });
    connect(nome, &QLineEdit::editingFinished, this, [this] {
        // The logic may react to the finished name, so the fields are loaded again to show the
        // record as it is afterwards. The short name below goes through the same step.
        m_logica.saiuDoNome();
        carregar();
    });
    connect(apelido, &QLineEdit::editingFinished, this, [this] {
        m_logica.saiuDoNome();
        carregar();
    });
    // A new TIPO has to change the document mask, the employee box and the date caption at once;
    // other columns need no further work here.
    m_campos->aoAlterar = [this](const QString& c) {
        if (c == QLatin1String("TIPO"))
            tipoAlterado();
    };
    // This loop must run after the tabs are built, because findChildren sees only widgets already
    // in the dialog's tree. The QPlainTextEdit fields are not matched, so Enter still starts a new
    // line in them.
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w))
            w->installEventFilter(enter);
    // Qt calls the filter installed last first, so for these two fields the dialog sees F2 before
    // EnterComoTab sees the key.
    m_documento->installEventFilter(this);
    m_cep->installEventFilter(this);
}

void TfrmCadPessoa::tipoAlterado()
{
    const bool juridica = m_logica.pessoa().texto(QStringLiteral("TIPO")) == kJuridica;
    // The mask goes before the text because setText fits the text into the mask in force: an
    // 11-digit CPF or a 14-digit CNPJ. Taking the text from the record again also drops what was
    // fitted to the previous mask.
    m_documento->setInputMask(juridica ? QStringLiteral("99.999.999/9999-99;_") : QStringLiteral("999.999.999-99;_"));
    m_documento->setText(m_logica.pessoa().texto(QStringLiteral("CNPJ")));
    m_funcionario->setEnabled(m_logica.funcionarioHabilitado());
    m_rotuloData->setText(m_logica.rotuloData());
}

void TfrmCadPessoa::mostrarFoto()
{
    QPixmap foto;
    const QByteArray dados = m_logica.pessoa().ativo() ? m_logica.pessoa().valor(QStringLiteral("FOTO")).toByteArray() : QByteArray();
    // Bytes that cannot be loaded as an image are treated like an empty photo. setText replaces
    // the pixmap in the label, so the picture of the record shown before does not remain.
    if (!dados.isEmpty() && foto.loadFromData(dados))
        m_foto->setPixmap(foto.scaled(m_foto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        m_foto->setText(QStringLiteral("(sem foto)"));
}

// Shows the whole record again, including the fields the binding does not know. The document,
// postal code and city handlers listen to signals that setText and setCurrentIndex do not emit, so
// loading them does not write to the record.
void TfrmCadPessoa::carregar()
{
    m_campos->carregar();
    const QVariant cod = m_logica.pessoa().ativo() ? m_logica.pessoa().valor(QStringLiteral("CODMUN")) : QVariant();
    // A null code becomes 0. When no item carries the code, findData gives -1 and the combo is
    // left without a selected city.
    m_cidade->setCurrentIndex(m_cidade->findData(cod.toInt()));
    tipoAlterado();
    m_cep->setText(m_logica.pessoa().ativo() ? m_logica.pessoa().texto(QStringLiteral("CEP")) : QString());
    m_modeloContatos->recarregar();
    m_camposContato->carregar();
    mostrarFoto();
}

void TfrmCadPessoa::aplicarFoco()
{
    const QString alvo = m_logica.foco();
    QWidget* w = alvo == QLatin1String("CNPJ") ? m_documento : alvo == QLatin1String("CEP") ? m_cep
                                                                                            : campo(alvo);
    if (!w)
        return;
    // The tab holding the widget is opened first, since a field on a hidden page would get the
    // focus unseen. For OBS the match is index 1, so the dialog moves from the first tab to
    // "Adicionais". A name without a widget has already returned above.
    for (int i = 0; i < m_abas->count(); ++i)
        if (m_abas->widget(i)->isAncestorOf(w))
            m_abas->setCurrentIndex(i);
    w->setFocus();
}

void TfrmCadPessoa::pesquisarCNPJ()
{
    Dialogos& d = m_logica.dialogos();
    QString digitos;
    executar(d, [&] { digitos = m_logica.documentoParaConsulta(); });
    TPessoaCNPJ resposta;
    // digitos is still empty unless the logic supplied a number, and then no lookup is made. The
    // answer is applied only when consultarCNPJ reports success, while the reload below happens in
    // either case.
    if (!digitos.isEmpty() && consultarCNPJ(this, d, m_logica.servicos(), digitos, resposta))
        executar(d, [&] { m_logica.aplicarCNPJ(digitos, resposta); });
    mostrarRegistro();
}

void TfrmCadPessoa::pesquisarCEP()
{
    Dialogos& d = m_logica.dialogos();
    QList<TEnderecoCEP> enderecos;
    // The lookup is made only for a record in edit, because its answer is meant for that record.
    // It uses the stored CEP, which the field's handler has already reduced to digits.
    if (m_logica.pessoa().editando() && consultarCEP(this, d, m_logica.servicos(), m_logica.pessoa().texto(QStringLiteral("CEP")), enderecos))
        executar(d, [&] { m_logica.aplicarCEP(enderecos); });
    mostrarRegistro();
}

void TfrmCadPessoa::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The cities must be in the combo before carregar runs, because the city of the record is
    // found by item data. In the same way aoMostrar comes before carregar, so that the fields show
    // the state it prepares.
    carregarCidades(m_logica.dados(), m_cidade);
    m_logica.dados().GetComponentes(this);
    executar(m_logica.dialogos(), [this] { m_logica.aoMostrar(); });
    carregar();
    m_abas->setCurrentIndex(0);
    // montar registers TIPO without condition, so this lookup needs no check for null.
    campo(QStringLiteral("TIPO"))->setFocus();
}

void TfrmCadPessoa::mostrarRegistro()
{
    carregar();
    aplicarFoco();
}

bool TfrmCadPessoa::eventFilter(QObject* o, QEvent* e)
{
    // F2 belongs to the field it is pressed in: the postal code or the document. Returning true
    // ends the event, so neither the field nor another filter handles the key again.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F2) {
        if (o == m_cep || o == m_documento) {
            if (o == m_cep)
                pesquisarCEP();
            else
                pesquisarCNPJ();
            return true;
        }
    }
    if (o == m_foto && e->type() == QEvent::MouseButtonPress && m_logica.pessoa().editando()) {
        const auto arquivo = m_logica.dialogos().abrirArquivo(QStringLiteral("Foto"), QStringLiteral("Imagens JPEG (*.jpg *.jpeg)"));
        // Nothing is returned when the user picks no file; the record is then left alone and the
        // photo is simply drawn again.
        if (arquivo)
            executar(m_logica.dialogos(), [this, &arquivo] { m_logica.definirFoto(*arquivo); });
        mostrarFoto();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

} // namespace quorel::pessoas
