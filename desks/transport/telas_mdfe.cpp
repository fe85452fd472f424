/*
 * Builds and runs the editing dialog of one MDF-e, and keeps the engine that talks to the
 * authority. Header edits go at once through definirCampo into m_logica, and carregar brings the
 * row back to the widgets, with m_carregando raised so that loading is not mistaken for typing.
 * Items, insurers, endorsements and route states are child rows: Enter on an entry line adds one,
 * Ctrl+Delete on a list removes one, both caught in eventFilter. Function keys arrive in acao,
 * which ends by loading the whole window again. After construction, abrir has to run to put a row
 * behind the boxes.
 */
#include "desks/transport/telas_mdfe.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "db/dataset.h"
#include "desks/transport/espera_mdfe.h"
#include "desks/transport/telas.h"
#include "desks/transport/telas_transporte.h"
#include "people/telas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::mdfe {

namespace {

// Shared by all editors in the process and owned here. Null means that the next call of
// autoridadeMDFe builds the default one.
std::unique_ptr<AutoridadeMDFe> g_autoridade;

using transporte::executarComAviso;
using transporte::listaDeCodigos;
using Opcoes = QList<QPair<QString, QString>>;

const QString kCidades = QStringLiteral("SELECT CODIGO, DESCRICAO || ' - ' || UF FROM CIDADE ORDER BY DESCRICAO");
const QString kTransportadoras = QStringLiteral("SELECT CODIGO, NOME FROM TRANSPORTADORA ORDER BY NOME");
// COALESCE is needed because || with a NULL description gives NULL, which would lose the plate
// from the caption as well.
const QString kPlacas = QStringLiteral("SELECT PLACA, PLACA || ' - ' || COALESCE(DESCRICAO, '') FROM VEICULOS_CAVALO ORDER BY PLACA");
// The only one of the four queries with a placeholder: it takes the company code, so recipients of
// other companies stay out of the list.
const QString kDestinatarios = QStringLiteral("SELECT CODIGO, NOME FROM CTE_DESTINATARIO WHERE FK_EMPRESA = ? ORDER BY NOME");

// Both texts are read as Latin-1, so the tables must not hold UTF-8 accents: each accented letter
// would show as two characters.
Opcoes deTabela(const QList<OpcaoMDFe>& t)
{
    Opcoes r;
    for (const OpcaoMDFe& o : t)
        r << qMakePair(QString::fromLatin1(o.valor), QString::fromLatin1(o.rotulo));
    return r;
}

// Each text serves as both stored value and caption. With vazio a blank row comes first, which
// gives the user a way to clear the column and is also where escolher lands for an unknown value.
Opcoes deTextos(const QStringList& t, bool vazio)
{
    Opcoes r;
    if (vazio)
        r << qMakePair(QString(), QString());
    for (const QString& s : t)
        r << qMakePair(s, s);
    return r;
}

void encher(QComboBox* cb, const Opcoes& opcoes)
{
    // Signals are held because clear() moves the index to -1 and the first addItem moves it to 0.
    // Either change would otherwise reach definirCampo and write the first option into the row.
    const QSignalBlocker b(cb);
    cb->clear();
    for (const auto& [v, t] : opcoes)
        cb->addItem(t, v);
}

// Shows a stored value without writing it back, since signals are held. Values are compared
// trimmed, so padding from a fixed-width column does not matter. A value that is not in the list
// shows the first option, and the row keeps what it had.
void escolher(QComboBox* cb, const QVariant& valor)
{
    const QSignalBlocker b(cb);
    const int i = cb->findData(valor.toString().trimmed());
    cb->setCurrentIndex(i < 0 ? 0 : i);
}

// Turns typed Brazilian notation into text with casas decimals: "1.234,56" loses its dot, the
// comma becomes a point, and "1234.56" is parsed. A dot is always taken as a thousands separator,
// so "12.50" reads as 1250. Text that does not parse, such as letters, gives a null string.
QString dinheiroDigitado(const QString& texto, int casas)
{
    const std::optional<Currency> v = Currency::parse(QString(texto).remove(u'.').replace(u',', u'.'));
    return v ? v->toString(casas) : QString();
}

// Captions in this file are UTF-8 literals with accents, so they are decoded as such. The label
// belongs to pai.
QLabel* rotulo(const char* texto, QWidget* pai)
{
    return new QLabel(QString::fromUtf8(texto), pai);
}

} // namespace

// The default authority is made on the first call and kept. The reference holds only until
// definirAutoridadeMDFe replaces the object, so callers fetch it when they need it and do not
// store it.
AutoridadeMDFe& autoridadeMDFe()
{
    if (!g_autoridade)
        g_autoridade = std::make_unique<AutoridadeMotorMDFe>();
    return *g_autoridade;
}

// Takes ownership and destroys the previous authority, so no transmission may still be using that
// one. Passing null brings the default back at the next call of autoridadeMDFe.
void definirAutoridadeMDFe(std::unique_ptr<AutoridadeMDFe> autoridade)
{
    g_autoridade = std::move(autoridade);
}

// One hook for all editors, empty until someone assigns it through the returned reference. F5 in
// acao tests it before calling. Being a local static, it exists from the first use, whatever the
// initialization order of other files.
std::function<void(TfrmCadMDFe&)>& TfrmCadMDFe::importacao()
{
    static std::function<void(TfrmCadMDFe&)> f;
    return f;
}

// montar already asks m_logica for the carrier and the driver while it fills the lists, so
// m_logica has to be constructed before the body runs and must answer valor() with no row open
// yet.
TfrmCadMDFe::TfrmCadMDFe(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : EditorDaMesa(dados, dialogos, pai)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("TfrmCadMDFe"));
    setWindowTitle(QStringLiteral("Emissao de MDFe"));
    montar();
    resize(1000, 700);
    // The engine set up for the company in use before anything is built or sent.
    executarComAviso(m_dialogos, [this] { TDmMDFe::global(m_dados).ConfiguraMDFe(); });
}

// Creates the widgets once and connects them. What matters for a change is the registration: a
// widget in m_campos is loaded by carregar under its column name, while those in m_novoItem and
// m_novaSeguradora are entry lines that stay out of the header row.
void TfrmCadMDFe::montar()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(montarTeclas(false));

    // ---- header ----
    m_cabecalho = new QWidget(this);
    auto* g = new QGridLayout(m_cabecalho);
    g->setContentsMargins(0, 0, 0, 0);
    // Ties a widget to a header column: the filter makes Enter move on, and the entry in m_campos
    // makes carregar fill it.
    auto linha = [this](const QString& col, QWidget* w) {
        w->installEventFilter(this);
        m_campos.insert(col, w);
        return w;
    };
    // No edit signal is connected here, so these boxes only display. Read-only ones refuse focus
    // too, and Enter and Tab pass over them.
    auto texto = [&](const char* col, bool soLeitura) {
        auto* e = new QLineEdit(m_cabecalho);
        e->setReadOnly(soLeitura);
        if (soLeitura)
            e->setFocusPolicy(Qt::NoFocus);
        return static_cast<QLineEdit*>(linha(QString::fromLatin1(col), e));
    };
    auto lista = [&](const char* col, QWidget* pai) {
        auto* cb = new QComboBox(pai);
        // Sized by a minimum of characters and not by the longest entry, otherwise a long city
        // name would widen the whole header.
        cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        cb->setMinimumContentsLength(8);
        const QString coluna = QString::fromLatin1(col);
        connect(cb, &QComboBox::currentIndexChanged, this, [this, cb, coluna] {
            // A blank choice is stored as a null value and not as an empty string, which matters
            // for the key columns. While carregar or a list reload runs, nothing is written.
            if (!m_carregando)
                definirCampo(coluna, cb->currentData().toString().isEmpty() ? QVariant() : cb->currentData());
        });
        return static_cast<QComboBox*>(linha(coluna, cb));
    };
    // A code box beside its list: either one chooses.
    auto codigoELista = [&](const char* col) {
        auto* caixa = new QWidget(m_cabecalho);
        auto* h = new QHBoxLayout(caixa);
        h->setContentsMargins(0, 0, 0, 0);
        auto* cod = new QLineEdit(caixa);
        cod->setMaximumWidth(70);
        cod->installEventFilter(this);
        const QString coluna = QString::fromLatin1(col);
        // The code box gets its own key, for example FK_MOTORISTA_CODIGO, because the plain column
        // name belongs to the list. carregar and definirCampo rely on this suffix.
        m_campos.insert(coluna + QStringLiteral("_CODIGO"), cod);
        QComboBox* cb = lista(col, caixa);
        // Only the list writes a chosen code to the row, through its index change. With codes 1
        // and 12, typing "12" first selects 1 and then 12; a code that is not in the list leaves
        // the last match chosen. Emptying the box clears the column directly when the list has no
        // blank entry to select.
        connect(cod, &QLineEdit::textEdited, this, [this, cb, coluna](const QString& t) {
            const int i = cb->findData(t.trimmed());
            if (i >= 0)
                cb->setCurrentIndex(i);
            else if (t.trimmed().isEmpty())
                definirCampo(coluna, QVariant());
        });
        h->addWidget(cod);
        h->addWidget(cb, 1);
        return caixa;
    };
    // The states are fixed and filled here once, with a blank first. The city list stays empty
    // until recarregarListas reads it from the database.
    auto cidadeEUf = [&](const char* colCidade, const char* colUf) {
        auto* caixa = new QWidget(m_cabecalho);
        auto* h = new QHBoxLayout(caixa);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(lista(colCidade, caixa), 1);
        QComboBox* uf = lista(colUf, caixa);
        uf->setMinimumContentsLength(3);
        encher(uf, deTextos(ufsMDFe(), true));
        h->addWidget(uf);
        return caixa;
    };
    g->addWidget(rotulo("Nº MDFe", m_cabecalho), 0, 0);
    g->addWidget(texto("NUMERO_MDFE", true), 0, 1);
    g->addWidget(rotulo("Emitente", m_cabecalho), 0, 2);
    g->addWidget(texto("VIRTUAL_EMPRESA", true), 0, 3);
    g->addWidget(rotulo("Transportadora", m_cabecalho), 1, 0);
    g->addWidget(codigoELista("FK_TRANSPORTADOR"), 1, 1);
    g->addWidget(rotulo("Motorista", m_cabecalho), 1, 2);
    g->addWidget(codigoELista("FK_MOTORISTA"), 1, 3);
    g->addWidget(rotulo("Origem do Carregamento", m_cabecalho), 2, 0);
    g->addWidget(cidadeEUf("ID_ORIGEM", "UF_INICIO"), 2, 1);
    g->addWidget(rotulo("Destino Final do Carregamento", m_cabecalho), 2, 2);
    g->addWidget(cidadeEUf("ID_DESTINO", "UF_FIM"), 2, 3);
    g->addWidget(rotulo("Placa Principal", m_cabecalho), 3, 0);
    g->addWidget(lista("PLACA", m_cabecalho), 3, 1);
    auto* tipos = new QWidget(m_cabecalho);
    auto* ht = new QHBoxLayout(tipos);
    ht->setContentsMargins(0, 0, 0, 0);
    QComboBox* origem = lista("TIPO_MDFE", tipos);
    encher(origem, {{QStringLiteral("NFE"), QStringLiteral("NFE")}, {QStringLiteral("CTE"), QStringLiteral("CTE")}});
    QComboBox* tipo = lista("TIPO", tipos);
    encher(tipo, deTextos({QStringLiteral("NENHUM"), QStringLiteral("TAC"), QStringLiteral("CTC"), QStringLiteral("ETC")}, false));
    auto* propria = new QCheckBox(QStringLiteral("Carga Própria"), tipos);
    // Stored as the letters S and N; carregar ticks the box only for exactly "S".
    connect(propria, &QCheckBox::toggled, this, [this](bool v) {
        if (!m_carregando)
            definirCampo(QStringLiteral("CARGA_PROPRIA"), v ? QStringLiteral("S") : QStringLiteral("N"));
    });
    linha(QStringLiteral("CARGA_PROPRIA"), propria);
    ht->addWidget(rotulo("Doc.Origem", tipos));
    ht->addWidget(origem, 1);
    ht->addWidget(rotulo("Tipo", tipos));
    ht->addWidget(tipo, 1);
    ht->addWidget(propria);
    g->addWidget(tipos, 3, 2, 1, 2);
    m_situacao = new QLabel(m_cabecalho);
    m_situacao->setObjectName(QStringLiteral("situacao"));
    QFont fs = m_situacao->font();
    fs.setBold(true);
    fs.setPointSize(fs.pointSize() + 2);
    m_situacao->setFont(fs);
    g->addWidget(m_situacao, 0, 4, 2, 1, Qt::AlignCenter);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    raiz->addWidget(m_cabecalho);

    // ---- tabs ----
    m_paginas = new QTabWidget(this);
    // Rows can be selected one at a time and never edited in place: a row is changed by deleting
    // it and entering it again. The filter is what lets Ctrl+Delete reach eventFilter.
    auto grade = [this](QWidget* pai, const QStringList& titulos) {
        auto* t = new QTableWidget(0, int(titulos.size()), pai);
        t->setHorizontalHeaderLabels(titulos);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->verticalHeader()->setVisible(false);
        t->installEventFilter(this);
        return t;
    };
    // Like linha, but into the map of an entry line. Keeping these out of m_campos means that
    // carregar does not wipe a half-typed row.
    auto entrada = [this](QHash<QString, QWidget*>& mapa, const char* col, QWidget* w) {
        w->installEventFilter(this);
        mapa.insert(QString::fromLatin1(col), w);
        return w;
    };

    auto* itens = new QWidget(m_paginas);
    auto* li = new QVBoxLayout(itens);
    auto* novo = new QHBoxLayout;
    auto* num = new QLineEdit(itens);
    num->setMaximumWidth(90);
    auto* chave = new QLineEdit(itens);
    chave->setMaxLength(44);
    // Eleven groups of four make the 44 digits of an access key. The ten separating blanks stay in
    // text() even when nothing is typed, so novoItem has to strip them before testing for an empty
    // key. text() also returns a key that is only partly typed.
    chave->setInputMask(QStringLiteral("9999 9999 9999 9999 9999 9999 9999 9999 9999 9999 9999;_"));
    auto* dest = new QComboBox(itens);
    dest->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    dest->setMinimumContentsLength(14);
    auto* val = new QLineEdit(itens);
    val->setMaximumWidth(100);
    auto* peso = new QLineEdit(itens);
    peso->setMaximumWidth(100);
    // The casts give all tuples the same type, which the braced list requires. The order here is
    // the order of focus, so the weight comes last, and eventFilter takes Enter there as the end
    // of the row.
    for (auto [t, col, w] : {std::tuple {"Número", "NUMERO", static_cast<QWidget*>(num)}, std::tuple {"Chave", "CHAVE", static_cast<QWidget*>(chave)},
                             std::tuple {"Destinatário", "FK_DESTINATARIO", static_cast<QWidget*>(dest)},
                             std::tuple {"Valor", "VALOR", static_cast<QWidget*>(val)}, std::tuple {"Peso", "PESO", static_cast<QWidget*>(peso)}}) {
        novo->addWidget(rotulo(t, itens));
        // The key box gets three parts of the spare width against one for each of the others.
        novo->addWidget(entrada(m_novoItem, col, w), qstrcmp(col, "CHAVE") == 0 ? 3 : 1);
    }
    li->addLayout(novo);
    m_itens = grade(itens, {QStringLiteral("Número"), QStringLiteral("Chave"), QStringLiteral("Destinatário"), QStringLiteral("Valor"), QStringLiteral("Peso")});
    m_itens->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_itens->setColumnWidth(1, 330);
    li->addWidget(m_itens);
    li->addWidget(new QLabel(QStringLiteral("     Clique nas teclas [CTRL + Delete] para excluir ITEM"), itens));
    m_paginas->addTab(itens, QStringLiteral("Itens"));

    for (const auto& [col, titulo] : QList<QPair<const char*, const char*>> {{"INFADFISCO", "Informações do Fisco"},
                                                                             {"INFCPL", "Informações do Contribuinte"}}) {
        auto* m = new QPlainTextEdit(m_paginas);
        const QString coluna = QString::fromLatin1(col);
        // These memos have no event filter, so Enter makes a new line in them. textChanged also
        // fires on setPlainText, which is why the m_carregando test is needed here.
        connect(m, &QPlainTextEdit::textChanged, this, [this, m, coluna] {
            if (!m_carregando)
                definirCampo(coluna, m->toPlainText());
        });
        m_campos.insert(coluna, m);
        m_paginas->addTab(m, QString::fromUtf8(titulo));
    }

    auto* seg = new QWidget(m_paginas);
    auto* ls = new QVBoxLayout(seg);
    auto* ns = new QHBoxLayout;
    auto* resp = new QComboBox(seg);
    encher(resp, {{QStringLiteral("Emitente"), QStringLiteral("Emitente")}, {QStringLiteral("Tomador"), QStringLiteral("Tomador")}});
    ns->addWidget(rotulo("Responsável", seg));
    ns->addWidget(entrada(m_novaSeguradora, "RESPONSAVEL", resp));
    ns->addWidget(rotulo("CNPJ/CPF", seg));
    ns->addWidget(entrada(m_novaSeguradora, "CNPJ", new QLineEdit(seg)), 1);
    ns->addWidget(rotulo("Nome", seg));
    ns->addWidget(entrada(m_novaSeguradora, "NOME", new QLineEdit(seg)), 2);
    ns->addWidget(rotulo("Apolice", seg));
    ns->addWidget(entrada(m_novaSeguradora, "APOLICE", new QLineEdit(seg)), 1);
    ls->addLayout(ns);
    m_seguradoras = grade(seg, {QStringLiteral("Responsável"), QStringLiteral("CNPJ/CPF"), QStringLiteral("Nome"), QStringLiteral("Apolice")});
    m_seguradoras->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_seguradoras->setColumnWidth(1, 170);
    // Endorsements belong to one insurer, so moving to another row here refills the list on the
    // next tab.
    connect(m_seguradoras, &QTableWidget::currentCellChanged, this, [this] { lerAverbacoes(); });
    ls->addWidget(m_seguradoras);
    m_paginas->addTab(seg, QStringLiteral("Seguradora"));

    auto* av = new QWidget(m_paginas);
    auto* la = new QVBoxLayout(av);
    m_tituloAverbacao = new QLabel(av);
    m_tituloAverbacao->setObjectName(QStringLiteral("tituloAverbacao"));
    QFont ft = m_tituloAverbacao->font();
    ft.setBold(true);
    m_tituloAverbacao->setFont(ft);
    la->addWidget(m_tituloAverbacao);
    auto* na = new QHBoxLayout;
    na->addWidget(rotulo("Averbação", av));
    m_novaAverbacao = new QLineEdit(av);
    m_novaAverbacao->installEventFilter(this);
    na->addWidget(m_novaAverbacao, 1);
    la->addLayout(na);
    m_averbacoes = new QListWidget(av);
    m_averbacoes->installEventFilter(this);
    la->addWidget(m_averbacoes);
    m_paginas->addTab(av, QStringLiteral("Averbação"));

    auto* per = new QWidget(m_paginas);
    auto* lp = new QVBoxLayout(per);
    auto* np = new QHBoxLayout;
    np->addWidget(rotulo("UF", per));
    m_novoPercurso = new QLineEdit(per);
    m_novoPercurso->setObjectName(QStringLiteral("novoPercurso"));
    m_novoPercurso->setMaxLength(2);
    m_novoPercurso->setMaximumWidth(60);
    // textEdited fires for typing only, so the setText inside does not call this slot again.
    connect(m_novoPercurso, &QLineEdit::textEdited, this, [this](const QString& t) { m_novoPercurso->setText(t.toUpper()); });
    m_novoPercurso->installEventFilter(this);
    np->addWidget(m_novoPercurso);
    np->addStretch(1);
    lp->addLayout(np);
    m_percurso = new QListWidget(per);
    m_percurso->installEventFilter(this);
    lp->addWidget(m_percurso);
    m_paginas->addTab(per, QStringLiteral("Percurso"));

    // Each keystroke stores the parsed amount, while the box keeps the text as typed until
    // carregar formats it. casas must agree with the decimals carregar uses for the same column: 3
    // for QTD_CARGA, 2 for VALOR_CARGA.
    auto dinheiro = [this](const char* col, QWidget* pai, int casas) {
        auto* e = new QLineEdit(pai);
        const QString coluna = QString::fromLatin1(col);
        connect(e, &QLineEdit::textEdited, this, [this, e, coluna, casas] {
            if (!m_carregando)
                definirCampo(coluna, dinheiroDigitado(e->text(), casas));
        });
        e->installEventFilter(this);
        m_campos.insert(coluna, e);
        return e;
    };
    auto* tot = new QWidget(m_paginas);
    auto* gt = new QGridLayout(tot);
    gt->addWidget(rotulo("Quantidade Carga", tot), 0, 0);
    gt->addWidget(dinheiro("QTD_CARGA", tot, 3), 0, 1);
    gt->addWidget(rotulo("Unidade Carga", tot), 0, 2);
    QComboBox* unidade = lista("UNIDADE_CARGA", tot);
    encher(unidade, deTabela(unidadesCarga()));
    gt->addWidget(unidade, 0, 3);
    gt->addWidget(rotulo("Valor da Carga", tot), 1, 0);
    gt->addWidget(dinheiro("VALOR_CARGA", tot, 2), 1, 1);
    gt->addWidget(rotulo("Qtd. Documento", tot), 1, 2);
    auto* qtd = new QLineEdit(tot);
    connect(qtd, &QLineEdit::textEdited, this, [this](const QString& t) {
        // An empty box clears the column, whereas text that is not a whole number is stored as 0.
        if (!m_carregando)
            definirCampo(QStringLiteral("QTD_CTE"), t.trimmed().isEmpty() ? QVariant() : QVariant(t.toInt()));
    });
    gt->addWidget(linha(QStringLiteral("QTD_CTE"), qtd), 1, 3);
    gt->setRowStretch(2, 1);
    gt->setColumnStretch(4, 1);
    m_paginas->addTab(tot, QStringLiteral("Totais"));

    auto* prod = new QWidget(m_paginas);
    auto* gp = new QGridLayout(prod);
    gp->addWidget(rotulo("Tipo de Carga", prod), 0, 0);
    QComboBox* tipoCarga = lista("TIPO_CARGA", prod);
    encher(tipoCarga, deTabela(tiposCarga()));
    gp->addWidget(tipoCarga, 0, 1);
    const QList<QPair<const char*, const char*>> textos {{"PRODUTO_PREDOMINANTE", "Produto"}, {"COD_BARRA", "Código de Barra"}, {"NCM", "NCM"}};
    int r = 1;
    for (const auto& [col, titulo] : textos) {
        auto* e = new QLineEdit(prod);
        const QString coluna = QString::fromLatin1(col);
        e->setMaxLength(coluna == QLatin1String("COD_BARRA") ? 13 : coluna == QLatin1String("NCM") ? 8
                                                                                                   : 100);
        // The row gets upper case at once; the box shows it only after the next carregar.
        connect(e, &QLineEdit::textEdited, this, [this, e, coluna] {
            if (!m_carregando)
                definirCampo(coluna, e->text().toUpper());
        });
        gp->addWidget(rotulo(titulo, prod), r, 0);
        gp->addWidget(linha(coluna, e), r++, 1);
    }
    // r has gone from 1 to 4 after the three boxes, so the stretch falls on the empty row below
    // them and keeps them at the top.
    gp->setRowStretch(r, 1);
    gp->setColumnStretch(2, 1);
    m_paginas->addTab(prod, QStringLiteral("Produto Predominante"));
    raiz->addWidget(m_paginas, 1);
    // Each field named by its column (tests and the import find them so).
    for (auto it = m_campos.cbegin(); it != m_campos.cend(); ++it)
        if (it.value()->objectName().isEmpty())
            it.value()->setObjectName(it.key());
    // Has to come last: the reload looks its combo boxes up by column name and uses them without a
    // null test.
    recarregarListas();
}

// Reads the lists again after a registration or an import. Refilling leaves each list on its first
// option without telling the row, so carregar must follow to show the stored choices again; acao
// ends with it for this reason. The recipient on the item entry line is not restored, as it is not
// a header column.
void TfrmCadMDFe::recarregarListas()
{
    Conexao& c = m_dados.Conexao;
    m_carregando = true;
    encher(qobject_cast<QComboBox*>(m_campos.value(QStringLiteral("FK_TRANSPORTADOR"))), listaDeCodigos(c, kTransportadoras, m_dados.idEmpresa));
    encher(qobject_cast<QComboBox*>(m_campos.value(QStringLiteral("PLACA"))), listaDeCodigos(c, kPlacas, m_dados.idEmpresa));
    const Opcoes cidades = listaDeCodigos(c, kCidades, m_dados.idEmpresa);
    encher(qobject_cast<QComboBox*>(m_campos.value(QStringLiteral("ID_ORIGEM"))), cidades);
    encher(qobject_cast<QComboBox*>(m_campos.value(QStringLiteral("ID_DESTINO"))), cidades);
    encher(qobject_cast<QComboBox*>(m_novoItem.value(QStringLiteral("FK_DESTINATARIO"))), listaDeCodigos(c, kDestinatarios, m_dados.idEmpresa));
    m_carregando = false;
    // Called after the flag is lowered because it raises and lowers the flag itself.
    recarregarMotoristas();
}

void TfrmCadMDFe::recarregarMotoristas()
{
    // The drivers of the carrier chosen in the header.
    auto* cb = qobject_cast<QComboBox*>(m_campos.value(QStringLiteral("FK_MOTORISTA")));
    // Callers that are in the middle of loading must raise the flag again afterwards, because this
    // method always leaves it false.
    m_carregando = true;
    // The blank entry allows a manifest without a driver. It is also what shows when the stored
    // driver is not among those of the present carrier. A null carrier matches no row in the
    // query, which leaves only this entry.
    Opcoes motoristas {{QString(), QString()}};
    for (const QVariantMap& m : lerLinhas(m_dados.Conexao,
                                          QStringLiteral("SELECT CODIGO, NOME FROM TRANSPORTADORA_MOTORISTA WHERE FK_TRANSPORTADORA = ? ORDER BY NOME"),
                                          {m_logica.valor(QStringLiteral("FK_TRANSPORTADOR"))}))
        motoristas << qMakePair(m.value(QStringLiteral("CODIGO")).toString(), m.value(QStringLiteral("NOME")).toString());
    encher(cb, motoristas);
    escolher(cb, m_logica.valor(QStringLiteral("FK_MOTORISTA")));
    m_carregando = false;
}

// A positive code opens that manifest; zero or a negative number starts a new one.
void TfrmCadMDFe::abrir(int codigo)
{
    executarComAviso(m_dialogos, [&] {
        if (codigo > 0)
            m_logica.abrir(codigo);
        else
            m_logica.novo();
    });
    carregar();
}

// The path of header edits from the widgets to the row. The value must be set first, since the
// driver list below is read for the carrier that m_logica holds. Buttons are refreshed on each
// edit because what is allowed may depend on the row.
void TfrmCadMDFe::definirCampo(const QString& coluna, const QVariant& valor)
{
    m_logica.definir(coluna, valor);
    if (coluna == QLatin1String("FK_TRANSPORTADOR") || coluna == QLatin1String("FK_MOTORISTA")) {
        // The code box follows the list unless the user is typing in it: rewriting it in mid-entry
        // would move the cursor and disturb the code.
        if (auto* cod = qobject_cast<QLineEdit*>(m_campos.value(coluna + QStringLiteral("_CODIGO"))))
            if (!cod->hasFocus())
                cod->setText(m_logica.valor(coluna).toString());
        if (coluna == QLatin1String("FK_TRANSPORTADOR"))
            recarregarMotoristas();
    }
    atualizarBotoes();
}

// Copies the row to every widget in m_campos by widget type, then refills the child lists and the
// buttons. It runs after each action, whether or not something was changed, so the window shows
// what m_logica holds.
void TfrmCadMDFe::carregar()
{
    m_carregando = true;
    recarregarMotoristas();
    // Raised a second time because recarregarMotoristas has just lowered it. Without this, setting
    // the memos and the check box below would write back into the row.
    m_carregando = true;
    // VIRTUAL_EMPRESA is not read from the manifest; its box shows the trade name of the company
    // in use.
    const QString fantasia = m_dados.Conexao.valor(QStringLiteral("SELECT FANTASIA FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}).toString();
    for (auto it = m_campos.cbegin(); it != m_campos.cend(); ++it) {
        QString col = it.key();
        if (col.endsWith(QLatin1String("_CODIGO"))) {
            // Seven is the length of "_CODIGO": FK_MOTORISTA_CODIGO becomes FK_MOTORISTA, and the
            // box shows that column.
            col.chop(7);
            qobject_cast<QLineEdit*>(it.value())->setText(m_logica.valor(col).toString());
            continue;
        }
        const QVariant v = col == QLatin1String("VIRTUAL_EMPRESA") ? QVariant(fantasia) : m_logica.valor(col);
        if (auto* cb = qobject_cast<QComboBox*>(it.value())) {
            escolher(cb, v);
        } else if (auto* e = qobject_cast<QLineEdit*>(it.value())) {
            if (col == QLatin1String("VALOR_CARGA"))
                e->setText(dinheiroDe(v).toStringBR(2));
            else if (col == QLatin1String("QTD_CARGA"))
                e->setText(dinheiroDe(v).toStringBR(3));
            else
                e->setText(v.toString().trimmed());
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(it.value())) {
            m->setPlainText(v.toString());
        } else if (auto* ch = qobject_cast<QCheckBox*>(it.value())) {
            ch->setChecked(v.toString() == QLatin1String("S"));
        }
    }
    // Lowered before the grids are read, since they have no connection that writes to the header.
    m_carregando = false;
    lerGrades();
    atualizarBotoes();
}

// Refills the child lists from m_logica. A manifest not stored yet has no child rows to ask for,
// so its lists are simply emptied.
void TfrmCadMDFe::lerGrades()
{
    const bool gravado = m_logica.gravado();
    auto preencher = [](QTableWidget* t, const QList<QVariantMap>& linhas, const QList<std::function<QString(const QVariantMap&)>>& colunas) {
        t->setRowCount(int(linhas.size()));
        for (int r = 0; r < linhas.size(); ++r)
            for (int k = 0; k < colunas.size(); ++k) {
                auto* it = new QTableWidgetItem(colunas[k](linhas[r]));
                // Each cell carries the CODIGO of its record, so deletion and the endorsement
                // lookup can take it from column 0 without a hidden column.
                it->setData(Qt::UserRole, linhas[r].value(QStringLiteral("CODIGO")));
                t->setItem(r, k, it);
            }
    };
    // Makes a reader for one column. It keeps only the pointer, which is fine for the literals
    // passed below.
    auto campo = [](const char* c) { return [c](const QVariantMap& m) { return m.value(QString::fromLatin1(c)).toString(); }; };
    preencher(m_itens, gravado ? m_logica.itens() : QList<QVariantMap>(),
              {campo("NUMERO"), campo("CHAVE"), campo("VIRTUAL_DESTINATARIO"),
               [](const QVariantMap& m) { return dinheiroDe(m.value(QStringLiteral("VALOR"))).toStringBR(2); },
               [](const QVariantMap& m) { return dinheiroDe(m.value(QStringLiteral("PESO"))).toStringBR(3); }});
    // Remembered before the refill so that the same insurer position stays current. If the last of
    // five rows (index 4) was deleted, the bound gives 3; if none was current, -1 becomes 0.
    const int atual = m_seguradoras->currentRow();
    preencher(m_seguradoras, gravado ? m_logica.seguradoras() : QList<QVariantMap>(),
              {campo("RESPONSAVEL"), campo("CNPJ"), campo("NOME"), campo("APOLICE")});
    if (m_seguradoras->rowCount() > 0)
        m_seguradoras->setCurrentCell(qBound(0, atual, m_seguradoras->rowCount() - 1), 0);
    m_percurso->clear();
    if (gravado)
        for (const QVariantMap& p : m_logica.percursos()) {
            auto* it = new QListWidgetItem(p.value(QStringLiteral("UF")).toString(), m_percurso);
            it->setData(Qt::UserRole, p.value(QStringLiteral("CODIGO")));
        }
    // Called outright because the current cell may not have moved, in which case no signal fires
    // although the rows behind it are new.
    lerAverbacoes();
}

void TfrmCadMDFe::lerAverbacoes()
{
    m_averbacoes->clear();
    const int r = m_seguradoras->currentRow();
    // A row can be current before its cells are set, while the grid is being filled, so the name
    // cell is tested as well as the row number.
    if (r < 0 || !m_seguradoras->item(r, 2)) {
        m_tituloAverbacao->setText(QStringLiteral("Escolha a seguradora na aba Seguradora"));
        return;
    }
    m_tituloAverbacao->setText(m_seguradoras->item(r, 2)->text());
    for (const QVariantMap& a : m_logica.averbacoes(m_seguradoras->item(r, 0)->data(Qt::UserRole).toInt())) {
        auto* it = new QListWidgetItem(a.value(QStringLiteral("AVERBACAO")).toString(), m_averbacoes);
        it->setData(Qt::UserRole, a.value(QStringLiteral("CODIGO")));
    }
}

// Asks m_logica what is allowed and sets the window accordingly. The buttons are used without a
// null test, so F2 to F5 must exist in m_botoes before the first call.
void TfrmCadMDFe::atualizarBotoes()
{
    const bool aberto = m_logica.aberto();
    m_botoes.value(Qt::Key_F2)->setEnabled(m_logica.podeGravar());
    m_botoes.value(Qt::Key_F3)->setEnabled(m_logica.podeTransmitir());
    m_botoes.value(Qt::Key_F4)->setEnabled(m_logica.podeImprimir());
    m_botoes.value(Qt::Key_F5)->setEnabled(m_logica.podeImportar());
    m_cabecalho->setEnabled(aberto);
    // Tabs are told apart by caption, so a renamed tab has to be renamed here too. The four named
    // ones stay enabled on a closed manifest, which keeps their lists open to scrolling and
    // selection; the rest are disabled whole.
    for (int i = 0; i < m_paginas->count(); ++i) {
        const QString t = m_paginas->tabText(i);
        // The captions are UTF-8 text: a Latin-1 view of "Averbação" would never match it.
        if (t != u"Itens" && t != u"Averbação" && t != u"Percurso" && t != u"Produto Predominante")
            m_paginas->widget(i)->setEnabled(aberto);
    }
    // The entry lines on the tabs left enabled are switched off one by one, so that no rows are
    // typed into a closed manifest.
    for (QWidget* w : m_novoItem)
        w->setEnabled(aberto);
    m_novaAverbacao->setEnabled(aberto);
    m_novoPercurso->setEnabled(aberto);
    m_situacao->setText(m_logica.textoSituacao());
}

// Sends the entry line to m_logica as a new item. Without a key nothing is sent and the cursor
// goes to the key box.
void TfrmCadMDFe::novoItem()
{
    auto texto = [this](const char* c) { return qobject_cast<QLineEdit*>(m_novoItem.value(QString::fromLatin1(c))); };
    const QString chave = texto("CHAVE")->text().remove(u' ');
    if (chave.isEmpty()) {
        texto("CHAVE")->setFocus();
        return;
    }
    auto* dest = qobject_cast<QComboBox*>(m_novoItem.value(QStringLiteral("FK_DESTINATARIO")));
    // Number text that does not parse counts as 0. Value and weight go through dinheiroDigitado
    // with 2 and 3 decimals, the same as the grid shows.
    QVariantMap campos {{QStringLiteral("NUMERO"), texto("NUMERO")->text().toInt()},
                        {QStringLiteral("CHAVE"), chave},
                        {QStringLiteral("VALOR"), dinheiroDigitado(texto("VALOR")->text(), 2)},
                        {QStringLiteral("PESO"), dinheiroDigitado(texto("PESO")->text(), 3)}};
    // The recipient is left out of the map when none is chosen, so no empty string is passed as a
    // key.
    if (!dest->currentData().toString().isEmpty())
        campos.insert(QStringLiteral("FK_DESTINATARIO"), dest->currentData());
    // The boxes are cleared only when a positive code comes back. Otherwise the typed row stays
    // for correction.
    if (m_logica.novoItem(campos) > 0) {
        for (const char* c : {"NUMERO", "CHAVE", "VALOR", "PESO"})
            texto(c)->clear();
        dest->setCurrentIndex(0);
        texto("NUMERO")->setFocus();
    }
    carregar();
}

// Only the insurer's name is required here. The name is put in upper case, the other texts are
// just trimmed, and the boxes keep their content if no positive code comes back.
void TfrmCadMDFe::novaSeguradora()
{
    auto texto = [this](const char* c) { return qobject_cast<QLineEdit*>(m_novaSeguradora.value(QString::fromLatin1(c)))->text().trimmed(); };
    if (texto("NOME").isEmpty()) {
        m_novaSeguradora.value(QStringLiteral("NOME"))->setFocus();
        return;
    }
    auto* resp = qobject_cast<QComboBox*>(m_novaSeguradora.value(QStringLiteral("RESPONSAVEL")));
    if (m_logica.novaSeguradora({{QStringLiteral("RESPONSAVEL"), resp->currentData()},
                                 {QStringLiteral("CNPJ"), texto("CNPJ")},
                                 {QStringLiteral("NOME"), texto("NOME").toUpper()},
                                 {QStringLiteral("APOLICE"), texto("APOLICE")}})
        > 0) {
        for (const char* c : {"CNPJ", "NOME", "APOLICE"})
            qobject_cast<QLineEdit*>(m_novaSeguradora.value(QString::fromLatin1(c)))->clear();
        m_seguradoras->setCurrentCell(m_seguradoras->rowCount(), 0);
    }
    carregar();
    // lerGrades kept the earlier position, so the last row is selected here instead; the
    // endorsement tab then follows that insurer.
    if (m_seguradoras->rowCount() > 0)
        m_seguradoras->setCurrentCell(m_seguradoras->rowCount() - 1, 0);
    resp->setFocus();
}

// Runs the command of one function key. The reload stands after the switch, so every key, even one
// with no case here, ends with the window in step with the row.
void TfrmCadMDFe::acao(int tecla)
{
    executarComAviso(m_dialogos, [&] {
        TDmMDFe& dm = TDmMDFe::global(m_dados);
        switch (tecla) {
        case Qt::Key_F2: {
            // The state still typed on the route line is handed over with the save. It is cleared
            // if the save succeeds or the manifest is already stored, and otherwise kept for the
            // next try.
            if (m_logica.gravar(m_novoPercurso->text()) || m_logica.gravado())
                m_novoPercurso->clear();
            break;
        }
        case Qt::Key_F3: {
            // Disabled first so that the button cannot be pressed twice during a transmission.
            // atualizarBotoes, reached through the final carregar, sets it again from
            // podeTransmitir.
            m_botoes.value(Qt::Key_F3)->setEnabled(false);
            // Wraps the current authority for this one transmission, with the dialog as its
            // window, and is gone when the case ends.
            AutoridadeMDFeComEspera a(this, dm, autoridadeMDFe());
            m_logica.transmitir(dm, a);
            break;
        }
        case Qt::Key_F4: m_logica.imprimir(dm); break;
        case Qt::Key_F5:
            // Tested here as well, so the rule does not rest on the button being disabled.
            if (!m_logica.podeImportar())
                break;
            if (importacao())
                importacao()(*this);
            else
                m_dialogos.mensagem(QStringLiteral("Em construção"));
            // Read again so that carriers, vehicles or recipients added by an import can be found
            // in the lists when carregar selects them.
            recarregarListas();
            break;
        case Qt::Key_F6:
            // F6, F7 and F8 share this pattern: if the abrirCadastro hook is set it receives the
            // key and replaces the built-in dialog. The lists are read again either way, so a new
            // record can be chosen at once.
            if (abrirCadastro) {
                abrirCadastro(tecla);
            } else {
                cte::TfrmParte r(m_dados, m_dialogos, cte::Parte::Destinatario, this);
                r.exec();
            }
            recarregarListas();
            break;
        case Qt::Key_F7:
            if (abrirCadastro) {
                abrirCadastro(tecla);
            } else {
                pessoas::TfrmCadTransp t(m_dados, m_dialogos, this);
                // Prepares the carrier dialog to show a new record. The dataset is closed, given
                // its query and company filter, reopened and only then put into insert, because
                // the fields below need a row to go into.
                Dataset& d = t.logica().transportadora();
                d.fechar();
                d.setSql(QStringLiteral("select * from TRANSPORTADORA where codigo>=0 /*where*/  "));
                d.setWhere(QStringLiteral(" AND EMPRESA = :EMPRESA"));
                d.setParametro(QStringLiteral("EMPRESA"), m_dados.idEmpresa);
                d.abrir();
                d.inserir();
                // The company's own state and city serve as the starting address of the new
                // carrier, and the user can change them in the dialog.
                const QVariantMap emp = lerLinha(m_dados.Conexao, QStringLiteral("SELECT UF, ID_CIDADE, CIDADE FROM EMPRESA WHERE CODIGO = ?"),
                                                 {m_dados.idEmpresa});
                d.definir(QStringLiteral("CODIGO"), m_dados.Numerador(QStringLiteral("TRANSPORTADORA")));
                d.definir(QStringLiteral("ATIVO"), QStringLiteral("S"));
                d.definir(QStringLiteral("EMPRESA"), m_dados.idEmpresa);
                d.definir(QStringLiteral("UF"), emp.value(QStringLiteral("UF")));
                // The city code has a different name in each table: ID_CIDADE in EMPRESA,
                // COD_CIDADE in TRANSPORTADORA.
                d.definir(QStringLiteral("COD_CIDADE"), emp.value(QStringLiteral("ID_CIDADE")));
                d.definir(QStringLiteral("CIDADE"), emp.value(QStringLiteral("CIDADE")));
                t.exec();
            }
            recarregarListas();
            break;
        case Qt::Key_F8:
            if (abrirCadastro) {
                abrirCadastro(tecla);
            } else {
                cte::TfrmVeiculos v(m_dados, m_dialogos, this);
                // Has to be set before exec, since it is read when the dialog is shown.
                v.logica().novoAoMostrar = true;
                v.exec();
            }
            recarregarListas();
            break;
        default: break;
        }
    });
    carregar();
}

// Sees the keys of the watched widgets before they do. Returning true swallows the key, and
// returning the base result lets the widget handle it.
bool TfrmCadMDFe::eventFilter(QObject* o, QEvent* e)
{
    // Drivers are read afresh when their list gets the focus, so ones registered meanwhile appear.
    // The event is not consumed and goes on to the list.
    if (e->type() == QEvent::FocusIn && o == m_campos.value(QStringLiteral("FK_MOTORISTA")))
        recarregarMotoristas();
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    const bool ctrlDelete = k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier);
    // Works only while the manifest is open. The key is consumed on every watched widget, even if
    // none of the four lists matches or no row is current.
    if (ctrlDelete && m_logica.aberto()) {
        executarComAviso(m_dialogos, [&] {
            if (o == m_itens && m_itens->currentRow() >= 0) {
                // Items are the only child rows that ask for confirmation; the other three kinds
                // are deleted at once.
                if (m_dialogos.confirmar(QStringLiteral("Tem certeza que Excluir Item?"), QStringLiteral("Confirmação")))
                    m_logica.excluirItem(m_itens->item(m_itens->currentRow(), 0)->data(Qt::UserRole).toInt());
            } else if (o == m_seguradoras && m_seguradoras->currentRow() >= 0) {
                m_logica.excluirSeguradora(m_seguradoras->item(m_seguradoras->currentRow(), 0)->data(Qt::UserRole).toInt());
            } else if (o == m_averbacoes && m_averbacoes->currentItem()) {
                m_logica.excluirAverbacao(m_averbacoes->currentItem()->data(Qt::UserRole).toInt());
            } else if (o == m_percurso && m_percurso->currentItem()) {
                m_logica.excluirPercurso(m_percurso->currentItem()->data(Qt::UserRole).toInt());
            }
        });
        carregar();
        return true;
    }
    if (!enter)
        return QDialog::eventFilter(o, e);
    // Enter adds the row typed on a tab's entry line at its last field, and otherwise moves on.
    if (o == m_novoItem.value(QStringLiteral("PESO"))) {
        executarComAviso(m_dialogos, [this] { novoItem(); });
        return true;
    }
    if (o == m_novaSeguradora.value(QStringLiteral("APOLICE"))) {
        executarComAviso(m_dialogos, [this] { novaSeguradora(); });
        return true;
    }
    if (o == m_novaAverbacao) {
        executarComAviso(m_dialogos, [this] {
            // An endorsement is stored under the insurer selected on the Seguradora tab, so
            // without a selected row the user is sent there and the typed text is kept.
            const int r = m_seguradoras->currentRow();
            if (r < 0) {
                m_dialogos.mensagem(QStringLiteral("Escolha a seguradora na aba Seguradora"));
                return;
            }
            if (m_logica.novaAverbacao(m_seguradoras->item(r, 0)->data(Qt::UserRole).toInt(), m_novaAverbacao->text()) > 0)
                m_novaAverbacao->clear();
        });
        carregar();
        return true;
    }
    if (o == m_novoPercurso) {
        executarComAviso(m_dialogos, [this] {
            // As with the other entry lines, the box is emptied only when a positive code comes
            // back, so a refused state can be corrected.
            if (m_logica.novoPercurso(m_novoPercurso->text()) > 0)
                m_novoPercurso->clear();
        });
        carregar();
        return true;
    }
    // Memos and lists keep their own use of Enter; the remaining widgets use it to move on.
    if (qobject_cast<QPlainTextEdit*>(o) || qobject_cast<QAbstractItemView*>(o))
        return QDialog::eventFilter(o, e);
    // Enter acts like Tab here. Consuming it also keeps it from reaching the dialog, where it
    // would press the default button.
    focusNextChild();
    return true;
}

// A single entry point for start-up code; the registration itself is done by TDmMDFe.
void registrarTelasMDFe()
{
    TDmMDFe::registrar();
}

} // namespace quorel::mdfe
