/*
 * Shows a register as a dialog of two pages, a searchable grid and an edit form, with the
 * differences between registers taken from a DescricaoCadastro. The grid model and the bound
 * fields both ask m_logica for its dataset, so they work on the same current record. novo and
 * alterar prepare that record and open the form; gravar returns to the list once the logic accepts
 * it. Buttons, double click and function keys lead to the same methods, and most calls into the
 * logic go through pessoas::executar with the dialog helper.
 */
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "db/dataset.h"
#include "sales/telas.h"

#include <QCheckBox>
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

namespace quorel::vendas {

namespace {

// The register page's fields of each table, below "Código".
enum class TipoCampo {
    // Limited to the description's larguraNome; its edit becomes m_nome, which takes the focus
    // when the form opens or a save does not go through.
    Nome,
    Marca,
    Decimal
};
// Field names are read as Latin-1 and captions as UTF-8, since the captions carry accents.
struct CampoPagina {
    const char* campo;
    const char* rotulo;
    TipoCampo tipo;
};
// VENDEDORES is the one table tested for; any other name gets the description, active mark and
// surcharge fields, so a third register needs a branch of its own.
QList<CampoPagina> camposDaPagina(const QString& tabela)
{
    if (tabela == QLatin1String("VENDEDORES"))
        return {{"NOME", "Nome", TipoCampo::Nome},
                {"ATIVO", "Ativo", TipoCampo::Marca},
                {"CMA", "Comissão à vista", TipoCampo::Decimal},
                {"CMP", "Comissão à prazo", TipoCampo::Decimal}};
    return {{"DESCRICAO", "Descrição", TipoCampo::Nome},
            {"ATIVO", "Ativo", TipoCampo::Marca},
            {"ACRESCIMO", "Taxa de Acréscimo", TipoCampo::Decimal}};
}

// The rows of the register; a money-like column shown the Brazilian way, at the right.
class ModeloCadastro : public pessoas::ModeloDataset {
public:
    // colunaValor is a position in `colunas`, or -1 when the description's value column is not
    // among them; then no cell is formatted as money.
    ModeloCadastro(std::function<Dataset&()> dataset, const QList<pessoas::ColunaGrade>& colunas, int colunaValor, QObject* pai)
        : pessoas::ModeloDataset(std::move(dataset), colunas, pai)
        , m_colunaValor(colunaValor)
    {
    }
    QVariant data(const QModelIndex& i, int papel) const override
    {
        // Other columns, and rows the dataset does not have, are left to the base model, so
        // valorDaLinha is asked for existing rows only.
        if (i.column() != m_colunaValor || !temLinha(i.row()))
            return pessoas::ModeloDataset::data(i, papel);
        if (papel == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        // Only the displayed text is formatted; other roles still get what the base model returns.
        if (papel == Qt::DisplayRole)
            return dinheiroDe(valorDaLinha(i.row(), i.column())).toStringBR(2);
        return pessoas::ModeloDataset::data(i, papel);
    }

private:
    int m_colunaValor;
};

} // namespace

// Builds both pages first and connects the logic last, because aoAbrir leads to atualizarTela,
// which uses m_lista. The list is added to m_paginas before the form, and paginaEdicao relies on
// the form being index 1.
TfrmCadastroVendas::TfrmCadastroVendas(TDados& dados, Dialogos& dialogos, const DescricaoCadastro& descricao, QWidget* pai)
    : DialogoListaEdicao(pai)
    , m_logica(dados, dialogos, descricao)
    , m_dialogos(dialogos)
{
    setWindowTitle(descricao.titulo);
    auto* lista = new QWidget;
    auto* ll = new QVBoxLayout(lista);
    m_lista = new PesquisaGrade(this);
    m_pesquisa = m_lista->linha();
    ll->addWidget(m_lista->box());
    m_grade = new QTableView;
    pessoas::prepararGrade(m_grade);
    QList<pessoas::ColunaGrade> colunas;
    int colunaValor = -1;
    for (const auto& c : descricao.colunas) {
        // The size before the append is the index this column is about to get: with two columns
        // already in the list, it is 2.
        if (c.campo == descricao.colunaValor)
            colunaValor = colunas.size();
        colunas << pessoas::ColunaGrade {c.campo, c.titulo};
    }
    // The dataset is fetched through a function at each use, not kept as a reference in the model.
    m_modelo = new ModeloCadastro([this]() -> Dataset& { return m_logica.registros(); }, colunas, colunaValor, this);
    m_grade->setModel(m_modelo);
    m_grade->horizontalHeader()->setStretchLastSection(true);
    m_grade->setColumnWidth(0, 100);
    m_grade->setColumnWidth(1, 380);
    ll->addWidget(m_grade, 1);
    auto* bb = new QHBoxLayout;
    m_novo = botaoComando(QStringLiteral("F2 | Novo"), 32);
    m_alterar = botaoComando(QStringLiteral("F3 | Alterar"), 32);
    auto* imprimir = botaoComando(QStringLiteral("F4 | Imprimir"), 32);
    for (auto* b : {m_novo, m_alterar, imprimir})
        bb->addWidget(b);
    bb->addStretch();
    ll->addLayout(bb);
    m_paginas->addWidget(lista);

    auto* edicao = new QWidget;
    auto* el = new QVBoxLayout(edicao);
    auto* g = new QGridLayout;
    auto* codigo = new QLineEdit;
    codigo->setReadOnly(true);
    codigo->setFocusPolicy(Qt::NoFocus);
    codigo->setMaximumWidth(100);
    m_campos = new pessoas::VinculoCampos([this]() -> Dataset& { return m_logica.registros(); }, this);
    m_campos->texto(codigo, QStringLiteral("CODIGO"));
    g->addWidget(new QLabel(QStringLiteral("Código")), 0, 0);
    g->addWidget(codigo, 0, 1, Qt::AlignLeft);
    // Row 0 holds the code. Each field takes one row, so linha goes up once per pass: for
    // VENDEDORES, Nome is in row 1, Ativo in 2, CMA in 3 and CMP in 4.
    int linha = 1;
    for (const CampoPagina& c : camposDaPagina(descricao.tabela)) {
        const QString campo = QString::fromLatin1(c.campo), rotulo = QString::fromUtf8(c.rotulo);
        // A check box carries its own caption, so it skips the label made for the other kinds.
        if (c.tipo == TipoCampo::Marca) {
            auto* m = new QCheckBox(rotulo);
            m_campos->marca(m, campo);
            g->addWidget(m, linha++, 1);
            continue;
        }
        auto* e = new QLineEdit;
        if (c.tipo == TipoCampo::Nome) {
            e->setMaxLength(descricao.larguraNome);
            m_campos->texto(e, campo);
            m_nome = e;
        } else {
            e->setMaximumWidth(120);
            e->setAlignment(Qt::AlignRight);
            m_campos->decimal(e, campo);
        }
        g->addWidget(new QLabel(rotulo), linha, 0);
        g->addWidget(e, linha++, 1);
    }
    m_campos->aoRecusar = [this](const QString&, const QString& mensagem) { m_dialogos.mensagem(mensagem, Dialogos::Tipo::Aviso); };
    el->addLayout(g);
    el->addStretch();
    QPushButton *gravar = nullptr, *cancelar = nullptr;
    el->addLayout(botoesEdicao(gravar, cancelar, 32));
    m_paginas->addWidget(edicao);
    new pessoas::EnterComoTab(edicao);

    m_logica.aoAbrir = [this] { atualizarTela(); };
    m_lista->ligar(m_grade, m_modelo);
    m_lista->aoDigitar([this](const QString& t) { pessoas::executar(m_dialogos, [this, &t] { m_logica.setTexto(t); }); });
    m_lista->aoOrdenar([this](int c) { pessoas::executar(m_dialogos, [this, c] { m_logica.cliqueTitulo(c); }); });
    m_lista->aceita = [this](QChar c) { return m_logica.aceitaCaractere(c); };
    connect(m_grade, &QTableView::doubleClicked, this, [this] { alterar(); });
    connect(m_novo, &QPushButton::clicked, this, [this] { novo(); });
    connect(m_alterar, &QPushButton::clicked, this, [this] { alterar(); });
    connect(imprimir, &QPushButton::clicked, this, [this, imprimir] {
        // Disabled during the call, so that a second click cannot start another print if events
        // are processed meanwhile.
        imprimir->setEnabled(false);
        pessoas::executar(m_dialogos, [this] { m_logica.imprimir(this); });
        imprimir->setEnabled(true);
    });
    // `this->` is needed: the local button pointer `gravar` hides the method of the same name.
    connect(gravar, &QPushButton::clicked, this, [this] { this->gravar(); });
    connect(cancelar, &QPushButton::clicked, this, [this] { reject(); });
    // The focused widget gets a key before the dialog does, and a table view has its own use for
    // F2; the filter lets the screen's shortcuts come first.
    m_pesquisa->installEventFilter(this);
    m_grade->installEventFilter(this);
    resize(640, 480);
}

TfrmCadastroVendas::~TfrmCadastroVendas() = default;

// The description is what sets this register apart: its table name also decides the form's fields
// in camposDaPagina.
TfrmVendedor::TfrmVendedor(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : TfrmCadastroVendas(dados, dialogos, cadastroVendedores(), pai)
{
    setObjectName(QStringLiteral("frmVendedor"));
}

TfrmTabelaPreco::TfrmTabelaPreco(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : TfrmCadastroVendas(dados, dialogos, cadastroTabelaPreco(), pai)
{
    setObjectName(QStringLiteral("frmTabelaPreco"));
}

// The rights must be loaded before podeIncluir and podeEditar are read for the buttons. This runs
// at each show, and ends on the list page.
void TfrmCadastroVendas::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    pessoas::executar(m_dialogos, [this] {
        m_logica.carregarDireitos();
        m_logica.aoMostrar();
    });
    m_novo->setVisible(m_logica.podeIncluir);
    m_alterar->setVisible(m_logica.podeEditar);
    paginaLista();
}

// Runs through m_logica.aoAbrir and gives the search box the titles, the search column and the
// caption as the logic now has them.
void TfrmCadastroVendas::atualizarTela()
{
    m_lista->mostrar(m_logica.pesquisa().titulos(), m_logica.pesquisa().coluna(), m_logica.legendaPesquisa());
}

// The fields are loaded before the page is turned, so the form appears with the current record's
// values.
void TfrmCadastroVendas::paginaEdicao()
{
    m_campos->carregar();
    m_paginas->setCurrentIndex(1);
    if (m_nome)
        m_nome->setFocus();
}

void TfrmCadastroVendas::novo()
{
    // Starts false, so the list page stays unless the logic reports that the new record is ready.
    bool ok = false;
    pessoas::executar(m_dialogos, [this, &ok] { ok = m_logica.novo(); });
    if (ok)
        paginaEdicao();
}

void TfrmCadastroVendas::alterar()
{
    // The grid's selection and the dataset's position are separate, so the dataset is moved to the
    // selected row first. With no selection the row is -1 and the dataset stays where it is.
    if (m_grade->currentIndex().row() >= 0)
        m_modelo->irPara(m_grade->currentIndex().row());
    if (m_logica.alterar())
        paginaEdicao();
}

void TfrmCadastroVendas::gravar()
{
    bool ok = false;
    pessoas::executar(m_dialogos, [this, &ok] { ok = m_logica.gravar(); });
    // A save that does not go through keeps the form open with what was typed, and puts the focus
    // back on the name.
    if (ok)
        paginaLista();
    else if (m_nome)
        m_nome->setFocus();
}

// Drops the pending edit without asking here, and has no path that refuses to leave.
bool TfrmCadastroVendas::deixarEdicao()
{
    m_logica.cancelar();
    return true;
}

void TfrmCadastroVendas::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier))
        return; // the register has no delete
    // F2, F3, F4 and F6 act on the list only and F5 on the form only; a key with no use on the
    // current page goes on to QDialog.
    if (!naEdicao()) {
        switch (e->key()) {
        case Qt::Key_F2: novo(); return;
        case Qt::Key_F3: alterar(); return;
        case Qt::Key_F4: pessoas::executar(m_dialogos, [this] { m_logica.imprimir(this); }); return;
        case Qt::Key_F6: m_pesquisa->setFocus(); return;
        default: break;
        }
    } else if (e->key() == Qt::Key_F5) {
        gravar();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmCadastroVendas::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // The whole range from F2 to F6 is taken from the field or grid, even a key the current page
    // does not use. Returning true stops the widget from handling it a second time.
    if ((k->key() >= Qt::Key_F2 && k->key() <= Qt::Key_F6) || (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier))) {
        keyPressEvent(k);
        return true;
    }
    // Other keys typed in the search field are offered to m_lista, and go on to the field only
    // when it does not take them.
    if (o == m_pesquisa && m_lista->tecla(k))
        return true;
    return QDialog::eventFilter(o, e);
}

} // namespace quorel::vendas
