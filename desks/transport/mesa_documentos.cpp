/*
 * Builds a transport desk's widgets from top to bottom and routes what the user does in them to
 * virtual operations a derived desk supplies. Typed text, a tab, a title or the period first
 * changes the list logic inside executarComAviso() and then calls atualizar() to show the result.
 * The montar functions append to one vertical layout, so the order of calls is the order on
 * screen. The filter and the grid must exist before the first showing, because showEvent() and
 * eventFilter() use them without a null test.
 */
#include "desks/transport/mesa_documentos.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/permissoes.h"
#include "db/conexao.h"
#include "db/dataset.h"
#include "desks/transport/telas_transporte.h"
#include "people/telas_comum.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace quorel::transporte {

// A null button is accepted at both ends. The pointer is not owned, so the button must outlive
// this guard.
BotaoOcupado::BotaoOcupado(QPushButton* botao)
    : m_botao(botao)
{
    if (m_botao)
        m_botao->setEnabled(false);
}

BotaoOcupado::~BotaoOcupado()
{
    if (m_botao)
        m_botao->setEnabled(true);
}

QTableView* gradeDeDocumentos(pessoas::ModeloDataset* modelo, QWidget* pai)
{
    auto* g = new QTableView(pai);
    g->setModel(modelo);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    return g;
}

void camposEmLinhas(QGridLayout* grade, const QList<QPair<QString, QWidget*>>& campos, int linha, QObject* filtro)
{
    QWidget* pai = grade->parentWidget();
    for (int k = 0; k < campos.size(); ++k) {
        // Pair k takes two columns of row linha + k / 3. With linha 2, the fifth pair (k = 4) has
        // its label in row 3, column 2 and its box in column 3.
        grade->addWidget(new QLabel(campos[k].first, pai), linha + k / 3, (k % 3) * 2);
        grade->addWidget(campos[k].second, linha + k / 3, (k % 3) * 2 + 1);
        campos[k].second->installEventFilter(filtro);
    }
}

std::pair<QPushButton*, QPushButton*> botoesDoPainel(QGridLayout* grade, int linha)
{
    QWidget* pai = grade->parentWidget();
    auto* enviar = new QPushButton(QStringLiteral("Enviar"), pai);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), pai);
    // In a dialog, an auto-default button would be pressed by Enter typed in a box.
    for (QPushButton* b : {enviar, fechar})
        b->setAutoDefault(false);
    // Columns 4 and 5 are the third pair's place in camposEmLinhas(), so this line has room for
    // two pairs of fields before the buttons.
    grade->addWidget(enviar, linha, 4);
    grade->addWidget(fechar, linha, 5);
    return {enviar, fechar};
}

MesaDocumentos::MesaDocumentos(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QWidget(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_raiz(new QVBoxLayout(this))
{
}

void MesaDocumentos::montarBotoes(const QList<BotaoMesa>& botoes, int altura)
{
    auto* barra = new QHBoxLayout;
    for (const auto& [tecla, legenda] : botoes) {
        QPushButton* b = botaoLegenda(legenda, this, altura);
        m_botoes.insert(tecla, b);
        barra->addWidget(b);
        // The key is copied into the lambda, which outlives the loop; a click then takes the same
        // path as the key in keyPressEvent().
        connect(b, &QPushButton::clicked, this, [this, t = tecla] { acao(t); });
    }
    m_raiz->addLayout(barra);
}

// F2 and each key in deEdicao must already have a button from montarBotoes(): value() gives null
// for a missing key, and it is used untested.
void MesaDocumentos::mostrarPorDireitos(const Direitos& d, std::initializer_list<int> deEdicao)
{
    m_botoes.value(Qt::Key_F2)->setVisible(d.incluir);
    for (int t : deEdicao)
        m_botoes.value(t)->setVisible(d.editar);
}

void MesaDocumentos::montarFiltro()
{
    auto* segunda = new QHBoxLayout;
    auto* filtro = new QGroupBox(QStringLiteral("F12 Filtro"), this);
    auto* lf = new QHBoxLayout(filtro);
    m_inicio = new QLineEdit(filtro);
    m_fim = new QLineEdit(filtro);
    for (QLineEdit* e : {m_inicio, m_fim}) {
        // The mask keeps the slashes, so an unfilled box reads "//" and not an empty text; judging
        // the date is left to definirPeriodo().
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        e->setFixedWidth(100);
        e->installEventFilter(this);
    }
    m_filtrar = new QPushButton(QStringLiteral("Filtrar Período"), filtro);
    m_filtrar->setAutoDefault(false);
    lf->addWidget(m_inicio);
    lf->addWidget(new QLabel(QStringLiteral("até"), filtro));
    lf->addWidget(m_fim);
    lf->addWidget(m_filtrar);
    segunda->addWidget(filtro);
    connect(m_filtrar, &QPushButton::clicked, this, [this] { filtrarPeriodo(); });

    auto* pesquisa = new QVBoxLayout;
    m_rotuloPesquisa = new QLabel(this);
    m_pesquisa = new QLineEdit(this);
    m_pesquisa->setMaxLength(35);
    m_pesquisa->setPlaceholderText(QStringLiteral("Digite aqui sua pesquisa"));
    m_pesquisa->installEventFilter(this);
    pesquisa->addWidget(m_rotuloPesquisa);
    pesquisa->addWidget(m_pesquisa);
    segunda->addLayout(pesquisa, 1);
    m_raiz->addLayout(segunda);
    // textEdited fires for the user's typing only, so the setText() inside does not call this
    // handler again, as it would with textChanged.
    connect(m_pesquisa, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_pesquisa->setText(t.toUpper());
        executarComAviso(m_dialogos, [&] { definirTexto(t); });
        atualizar();
    });
}

void MesaDocumentos::filtrarPeriodo()
{
    executarComAviso(m_dialogos, [this] { definirPeriodo(m_inicio->text(), m_fim->text()); });
    atualizar();
}

void MesaDocumentos::montarAbas(const QStringList& abas)
{
    m_abas = new QTabBar(this);
    m_abas->setExpanding(false);
    for (const QString& a : abas)
        m_abas->addTab(a);
    m_abas->setFocusPolicy(Qt::NoFocus);
    m_raiz->addWidget(m_abas);
    // Connected after the tabs are in: adding the first one already emits currentChanged, which
    // would run atualizar() on a half-built desk.
    connect(m_abas, &QTabBar::currentChanged, this, [this](int i) {
        executarComAviso(m_dialogos, [&] { definirAba(i); });
        aposAba();
        atualizar();
    });
}

void MesaDocumentos::montarGrade(pessoas::ModeloDataset* modelo)
{
    m_modelo = modelo;
    m_grade = gradeDeDocumentos(modelo, this);
    m_grade->installEventFilter(this);
    m_raiz->addWidget(m_grade, 1);
    // Focus goes to the search, ready for text on the chosen column; with
    // m_tituloDeDataVaiAoPeriodo, columns 1 and 2 send it to the initial date instead.
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        executarComAviso(m_dialogos, [&] { ordenarPor(c); });
        aposTitulo(c);
        atualizar();
        (m_tituloDeDataVaiAoPeriodo && (c == 1 || c == 2) ? static_cast<QWidget*>(m_inicio) : m_pesquisa)->setFocus();
    });
    connect(m_grade, &QTableView::doubleClicked, this, [this] { acao(Qt::Key_F3); });
    // The dataset's cursor moves before aposLinha(), so a desk reads the new row there.
    connect(m_grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        m_modelo->irPara(i.row());
        aposLinha();
    });
}

QLineEdit* MesaDocumentos::montarChave(const QString& rotulo)
{
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(rotulo, this));
    auto* chave = new QLineEdit(this);
    chave->setReadOnly(true);
    chave->setFocusPolicy(Qt::NoFocus);
    linha->addWidget(chave, 1);
    m_raiz->addLayout(linha);
    return chave;
}

qsizetype MesaDocumentos::relerLista(bool marcar)
{
    Dataset& l = listaDaMesa();
    const qsizetype posicao = l.ativo() ? l.posicao() : 0;
    const int coluna = colunaOrdenada();
    QStringList titulos = titulosDaLista();
    // The mark goes on a local copy of the titles, so repeated calls do not pile up marks; a
    // column outside the list leaves them plain.
    if (marcar && coluna >= 0 && coluna < titulos.size())
        titulos[coluna].prepend(QStringLiteral(">>"));
    m_modelo->setTitulos(titulos, coluna);
    m_modelo->recarregar();
    m_rotuloPesquisa->setText(legendaDaPesquisa());
    return posicao;
}

bool MesaDocumentos::selecionar(qsizetype posicao)
{
    Dataset& l = listaDaMesa();
    if (!l.ativo() || l.vazio())
        return false;
    // A position past the end falls on the last row: 7 in a list of 5 rows selects row 4. The
    // empty list has to be turned away above, since the upper bound would be -1.
    const int linha = int(qBound<qsizetype>(0, posicao, l.registros() - 1));
    m_grade->selectRow(linha);
    // selectRow() signals nothing when that row is already current, so the cursor is also moved
    // here.
    m_modelo->irPara(linha);
    return true;
}

void MesaDocumentos::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_mostrada)
        return;
    m_mostrada = true;
    executarComAviso(m_dialogos, [this] {
        if (m_avisaTerminal
            && !m_dados.Conexao.valor(QStringLiteral("SELECT 1 FROM VENDAS_TERMINAIS WHERE NOME = ?"), {m_dados.nometerminal}).isValid())
            m_dialogos.mensagem(QStringLiteral("Terminal não cadastrado!"));
        listarAoMostrar();
    });
    // Filled after listarAoMostrar(), so the boxes show the period the list logic holds once it
    // has listed.
    m_inicio->setText(inicioDoPeriodo().toString(QStringLiteral("dd/MM/yyyy")));
    m_fim->setText(fimDoPeriodo().toString(QStringLiteral("dd/MM/yyyy")));
    antesDaPrimeiraLista();
    atualizar();
    m_pesquisa->setFocus();
}

void MesaDocumentos::keyPressEvent(QKeyEvent* e)
{
    const int k = e->key();
    if (k == Qt::Key_F12) {
        m_inicio->setFocus();
        return;
    }
    if (m_botoes.contains(k)) {
        acao(k);
        return;
    }
    QWidget::keyPressEvent(e);
}

bool MesaDocumentos::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (o == m_pesquisa && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
            // With no current row the index is -1, so Down selects row 0 and Up gives -2, which is
            // ignored. Focus stays in the search box, and the key is consumed even at either end
            // of the list.
            const int r = m_grade->currentIndex().row() + (k->key() == Qt::Key_Down ? 1 : -1);
            if (r >= 0 && r < m_modelo->rowCount())
                m_grade->selectRow(r);
            return true;
        }
        if (o == m_grade && enter) {
            acao(Qt::Key_F3);
            return true;
        }
        if (o == m_inicio && enter) {
            m_fim->setFocus();
            return true;
        }
        if (o == m_fim && enter) {
            filtrarPeriodo();
            m_pesquisa->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

} // namespace quorel::transporte
