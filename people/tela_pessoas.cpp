#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "db/dataset.h"
#include "people/telas.h"
#include "people/telas_comum.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace quorel::pessoas {

TfrmPessoas::TfrmPessoas(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QWidget(pai)
    , m_logica(dados, dialogos)
    , m_dados(dados)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("frmPessoas"));
    setWindowTitle(QStringLiteral("Pessoas"));
    auto* raiz = new QVBoxLayout(this);
    m_papeis = new QTabBar;
    for (const QString& p : PessoasLogica::papeis())
        m_papeis->addTab(p);
    m_situacoes = new QTabBar;
    for (const QString& s : PessoasLogica::situacoes())
        m_situacoes->addTab(s);
    auto* abas = new QHBoxLayout;
    abas->addWidget(m_papeis);
    abas->addStretch();
    abas->addWidget(m_situacoes);
    raiz->addLayout(abas);
    m_box = new QGroupBox(QStringLiteral("F6 | Localizar "));
    auto* bl = new QHBoxLayout(m_box);
    m_pesquisa = new QLineEdit;
    m_pesquisa->setMaxLength(35);
    m_pesquisa->setPlaceholderText(QStringLiteral("Digite aqui sua pesquisa"));
    m_pesquisa->setToolTip(QStringLiteral("Digite aqui sua pesquisa"));
    bl->addWidget(m_pesquisa);
    raiz->addWidget(m_box);
    m_grade = new QTableView;
    prepararGrade(m_grade);
    m_modelo = new ModeloDataset([this]() -> Dataset& { return m_logica.pessoas(); }, colunasGrade(m_logica.pesquisa()), this);
    m_grade->setModel(m_modelo);
    raiz->addWidget(m_grade, 1);
    auto* botoes = new QHBoxLayout;
    m_novo = new QPushButton(QStringLiteral("F2 | Novo"));
    m_alterar = new QPushButton(QStringLiteral("F3 | Alterar"));
    m_imprimir = new QPushButton(QStringLiteral("F4 | Imprimir"));
    m_atualizar = new QPushButton(QStringLiteral("F5 | Atualizar"));
    for (auto* b : { m_novo, m_alterar, m_imprimir, m_atualizar }) {
        b->setFocusPolicy(Qt::NoFocus);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    raiz->addLayout(botoes);

    m_logica.aoAbrir = [this] { atualizarTela(); };
    executar(m_dialogos, [this] { m_logica.carregarDireitos(); });
    m_novo->setVisible(m_logica.podeNovo());
    m_alterar->setVisible(m_logica.direitosEditar());

    connect(m_pesquisa, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString maiusculo = t.toUpper();
        if (maiusculo != t)
            m_pesquisa->setText(maiusculo);
        executar(m_dialogos, [this] { m_logica.setTexto(m_pesquisa->text()); });
    });
    connect(m_papeis, &QTabBar::currentChanged, this, [this](int i) {
        if (m_mostrado)
            executar(m_dialogos, [this, i] { m_logica.setPapel(i); });
    });
    connect(m_situacoes, &QTabBar::tabBarClicked, this, [this](int i) {
        if (i >= 0)
            executar(m_dialogos, [this, i] { m_logica.setSituacao(i); });
    });
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        m_pesquisa->clear();
        executar(m_dialogos, [this, c] { m_logica.cliqueTitulo(c); });
        m_pesquisa->setFocus();
    });
    connect(m_grade, &QTableView::clicked, this, [this](const QModelIndex& i) { m_modelo->irPara(i.row()); });
    connect(m_grade, &QTableView::doubleClicked, this, [this] { abrirEditor(false); });
    connect(m_novo, &QPushButton::clicked, this, [this] { abrirEditor(true); });
    connect(m_alterar, &QPushButton::clicked, this, [this] { abrirEditor(false); });
    connect(m_imprimir, &QPushButton::clicked, this, [this] { executar(m_dialogos, [this] { m_logica.imprimir(this); }); });
    connect(m_atualizar, &QPushButton::clicked, this, [this] {
        m_atualizar->setEnabled(false);
        executar(m_dialogos, [this] { m_logica.atualizar(); });
        m_atualizar->setEnabled(true);
    });
    m_pesquisa->installEventFilter(this);
    m_grade->installEventFilter(this);
}

TfrmPessoas::~TfrmPessoas() = default;

void TfrmPessoas::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    m_dados.GetComponentes(this);
    if (m_mostrado)
        return;
    m_mostrado = true;
    executar(m_dialogos, [this] { m_logica.aoMostrar(); });
    larguras(m_grade, m_logica.pesquisa());
    m_pesquisa->setFocus();
}

void TfrmPessoas::atualizarTela()
{
    m_modelo->setTitulos(m_logica.pesquisa().titulos(), m_logica.pesquisa().coluna());
    m_box->setTitle(m_logica.legendaPesquisa());
    m_modelo->recarregar();
    const int atual = m_modelo->linhaAtual();
    if (atual >= 0)
        m_grade->selectRow(atual);
}

void TfrmPessoas::abrirEditor(bool novo)
{
    QPushButton* botao = novo ? m_novo : m_alterar;
    if (!botao->isVisible() || !botao->isEnabled())
        return;
    bool pronto = false;
    executar(m_dialogos, [&] {
        if (!novo) {
            const int linha = m_grade->currentIndex().row();
            if (linha >= 0)
                m_modelo->irPara(linha);
        }
        pronto = novo ? m_logica.prepararNovo() : m_logica.prepararAlteracao();
    });
    if (!pronto)
        return;
    botao->setEnabled(false);
    {
        TfrmCadPessoa editor(m_dados, m_dialogos, this);
        if (mostrarEditor)
            mostrarEditor(editor);
        else
            editor.exec();
        // Whatever way the dialog went, the shared row is not left being edited.
        editor.logica().fechar();
    }
    botao->setEnabled(true);
    executar(m_dialogos, [this] { m_logica.editorFechado(); });
    atualizarTela();
    m_pesquisa->setFocus();
}

void TfrmPessoas::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2: abrirEditor(true); return;
    case Qt::Key_F3: abrirEditor(false); return;
    case Qt::Key_F4: m_imprimir->click(); return;
    case Qt::Key_F5: m_atualizar->click(); return;
    case Qt::Key_F6: m_pesquisa->setFocus(); return;
    default: break;
    }
    QWidget::keyPressEvent(e);
}

bool TfrmPessoas::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() >= Qt::Key_F2 && k->key() <= Qt::Key_F6) {
        keyPressEvent(k);
        return true;
    }
    if (o == m_pesquisa) {
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            const int linha = m_modelo->linhaAtual() + (k->key() == Qt::Key_Up ? -1 : 1);
            if (linha >= 0 && linha < m_modelo->rowCount()) {
                m_modelo->irPara(linha);
                m_grade->selectRow(linha);
            }
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            m_grade->setFocus();
            return true;
        }
        const QString t = k->text();
        if (!t.isEmpty() && t.at(0).isPrint() && !m_logica.pesquisa().aceitaCaractere(t.at(0)))
            return true;
    }
    return QWidget::eventFilter(o, e);
}

} // namespace quorel::pessoas
