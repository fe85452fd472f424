#include "pos/cash/recibo_widget.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/supervisor.h"
#include "pos/printing/impressao.h"
#include "report/ui/visualizacao.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quorel::pos {

namespace {

QLineEdit* maiusculas(QLineEdit* e, int tamanho)
{
    e->setMaxLength(tamanho);
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        const int p = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(p);
    });
    return e;
}

QLineEdit* campoData(QWidget* pai)
{
    auto* e = new QLineEdit(pai);
    e->setInputMask(QStringLiteral("99/99/9999"));
    e->setMaximumWidth(100);
    return e;
}

} // namespace

// --- entry form -------------------------------------------------------------------------------

TfrmCadRecibo::TfrmCadRecibo(CadReciboLogica& logica, QWidget* parent)
    : QDialog(parent)
    , m_logica(logica)
{
    setObjectName(QStringLiteral("frmCadRecibo"));
    setWindowTitle(QStringLiteral("Cadastro de Recibo"));
    m_codigo = new QLineEdit(QString::number(logica.codigo), this);
    m_codigo->setReadOnly(true);
    m_codigo->setMaximumWidth(100);
    m_data = campoData(this);
    m_data->setText(logica.data);
    m_nominal = maiusculas(new QLineEdit(logica.nominal, this), 200);
    m_ref1 = maiusculas(new QLineEdit(logica.referente1, this), 150);
    m_ref2 = maiusculas(new QLineEdit(logica.referente2, this), 150);
    m_valor = new QLineEdit(logica.valor, this);
    m_valor->setMaximumWidth(160);
    m_extenso = new QLineEdit(logica.extenso(), this);
    m_extenso->setReadOnly(true);
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Código"), m_codigo);
    f->addRow(QStringLiteral("Emissão"), m_data);
    f->addRow(QStringLiteral("Recebi de"), m_nominal);
    f->addRow(QStringLiteral("Referente a"), m_ref1);
    f->addRow(QString(), m_ref2);
    f->addRow(QStringLiteral("Valor"), m_valor);
    f->addRow(QStringLiteral("Extenso"), m_extenso);
    connect(m_valor, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_logica.valor = t;
        m_extenso->setText(m_logica.extenso());
    });
    auto* gravar = new QPushButton(QStringLiteral("F5 | Gravar"), this);
    auto* cancelar = new QPushButton(QStringLiteral("Esc | Cancelar"), this);
    gravar->setAutoDefault(false);
    cancelar->setAutoDefault(false);
    connect(gravar, &QPushButton::clicked, this, &TfrmCadRecibo::btnGravarClick);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(gravar);
    b->addWidget(cancelar);
    auto* v = new QVBoxLayout(this);
    v->addLayout(f);
    v->addLayout(b);
    resize(640, 300);
    m_data->setFocus();
}

void TfrmCadRecibo::ler()
{
    m_logica.data = m_data->text();
    m_logica.nominal = m_nominal->text();
    m_logica.referente1 = m_ref1->text();
    m_logica.referente2 = m_ref2->text();
    m_logica.valor = m_valor->text();
}

void TfrmCadRecibo::btnGravarClick()
{
    ler();
    if (m_logica.btnGravarClick()) {
        accept();
        return;
    }
    using C = CadReciboLogica::Campo;
    switch (m_logica.foco) {
    case C::Data: m_data->setFocus(); break;
    case C::Nominal: m_nominal->setFocus(); break;
    case C::Referente: m_ref1->setFocus(); break;
    case C::Valor: m_valor->setFocus(); break;
    default: break;
    }
}

void TfrmCadRecibo::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F5: btnGravarClick(); return;
    case Qt::Key_Escape:
        if (m_logica.sair())
            reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: focusNextChild(); return;
    default: QDialog::keyPressEvent(e);
    }
}

// --- list -------------------------------------------------------------------------------------

TfrmRecibo::TfrmRecibo(TDados& dados, Dialogos& dialogos, QWidget* parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("frmRecibo"));
    setWindowTitle(QStringLiteral("Recibo"));
    auto* botoes = new QHBoxLayout;
    auto botao = [&](const char* t) {
        auto* b = new QPushButton(QString::fromUtf8(t), this);
        b->setFocusPolicy(Qt::NoFocus);
        botoes->addWidget(b);
        return b;
    };
    m_novo = botao("F2 | Novo");
    m_alterar = botao("F3 | Alterar");
    m_imprimir = botao("F4 | Imprimir");
    m_atualizar = botao("F5 | Atualizar");
    botoes->addStretch();

    auto* filtro = new QGroupBox(QStringLiteral("F12 Filtro"), this);
    auto* fl = new QHBoxLayout(filtro);
    m_inicio = campoData(filtro);
    m_fim = campoData(filtro);
    m_loc = maiusculas(new QLineEdit(filtro), 35);
    m_loc->setPlaceholderText(QStringLiteral("Digite aqui sua pesquisa"));
    m_loc->setToolTip(QStringLiteral("Digite aqui sua pesquisa"));
    m_legenda = new QLabel(filtro);
    m_filtrar = new QPushButton(QStringLiteral("Filtrar Período"), filtro);
    m_filtrar->setAutoDefault(false);
    fl->addWidget(new QLabel(QStringLiteral("Período de"), filtro));
    fl->addWidget(m_inicio);
    fl->addWidget(new QLabel(QStringLiteral("até"), filtro));
    fl->addWidget(m_fim);
    fl->addWidget(m_filtrar);
    auto* loc = new QVBoxLayout;
    loc->addWidget(m_legenda);
    loc->addWidget(m_loc);
    fl->addLayout(loc, 1);

    m_grade = new QTableWidget(this);
    m_grade->setColumnCount(4);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->setAlternatingRowColors(true);
    m_grade->verticalHeader()->hide();
    m_grade->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background: silver; color: black; font-weight: bold; }"));
    m_grade->horizontalHeader()->setStretchLastSection(true);
    m_grade->setColumnWidth(0, 90);
    m_grade->setColumnWidth(1, 100);
    m_grade->setColumnWidth(2, 520);

    m_total = new QLabel(this);
    QFont f = m_total->font();
    f.setBold(true);
    m_total->setFont(f);

    m_painel = new QGroupBox(QStringLiteral("Impressão | Recibo"), this);
    auto* pl = new QHBoxLayout(m_painel);
    auto* visualizar = new QPushButton(QStringLiteral("Visualizar"), m_painel);
    auto* bobina = new QPushButton(QStringLiteral("Bobina"), m_painel);
    auto* sair = new QPushButton(QStringLiteral("Sair"), m_painel);
    for (QPushButton* b : { visualizar, bobina, sair }) {
        b->setAutoDefault(false);
        pl->addWidget(b);
    }
    pl->addStretch();
    m_painel->hide();

    auto* v = new QVBoxLayout(this);
    v->addLayout(botoes);
    v->addWidget(filtro);
    v->addWidget(m_grade, 1);
    v->addWidget(m_total, 0, Qt::AlignRight);
    v->addWidget(m_painel);
    resize(900, 600);

    m_espera = new QTimer(this);
    m_espera->setSingleShot(true);
    m_espera->setInterval(250);
    connect(m_espera, &QTimer::timeout, this, &TfrmRecibo::pesquisar);
    connect(m_loc, &QLineEdit::textChanged, this, [this] { m_espera->start(); });
    connect(m_filtrar, &QPushButton::clicked, this, &TfrmRecibo::pesquisar);
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmRecibo::titulo);
    connect(m_grade, &QTableWidget::currentCellChanged, this, [this](int linha) { m_logica.atual = linha; });
    connect(m_grade, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_alterar->isVisible())
            m_alterar->click();
    });
    connect(m_novo, &QPushButton::clicked, this, [this] {
        m_novo->setEnabled(false);
        m_logica.bbNovoClick();
        m_novo->setEnabled(true);
        mostrar();
    });
    connect(m_alterar, &QPushButton::clicked, this, [this] {
        m_alterar->setEnabled(false);
        m_logica.bbAlterarClick();
        m_alterar->setEnabled(true);
        mostrar();
    });
    connect(m_atualizar, &QPushButton::clicked, this, [this] {
        m_espera->stop();
        m_logica.maskInicio = m_inicio->text();
        m_logica.maskFim = m_fim->text();
        m_logica.edtLoc = m_loc->text();
        m_atualizar->setEnabled(false);
        m_logica.btnAtualizarClick();
        m_atualizar->setEnabled(true);
        mostrar();
    });
    connect(m_imprimir, &QPushButton::clicked, this, [this] { m_painel->show(); });
    connect(visualizar, &QPushButton::clicked, this, [this] {
        m_imprimir->setEnabled(false);
        try {
            relatorio::visualizarRelatorio(this, QStringLiteral("RelRecibo.fr3"), m_logica.dadosRelatorio());
        } catch (const std::exception& e) {
            m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
        }
        m_imprimir->setEnabled(true);
    });
    connect(bobina, &QPushButton::clicked, this, [this] { m_logica.ImpRecido(TDMImpressao::global(m_dados)); });
    connect(sair, &QPushButton::clicked, m_painel, &QWidget::hide);
    m_loc->installEventFilter(this);
    m_grade->installEventFilter(this);

    m_logica.abrirCadastro = [this](CadReciboLogica& c) {
        TfrmCadRecibo formulario(c, this);
        formulario.exec();
    };
    m_logica.supervisor = [this] { return AutorizaSupervisor(m_dados, m_dialogos, this); };
    m_logica.FormCreate();
    m_novo->setVisible(m_logica.direitos().incluir);
    m_alterar->setVisible(m_logica.direitos().editar);
}

void TfrmRecibo::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_mostrado)
        return;
    m_mostrado = true;
    m_logica.FormShow();
    m_inicio->setText(m_logica.maskInicio);
    m_fim->setText(m_logica.maskFim);
    mostrar();
    m_loc->setFocus();
}

void TfrmRecibo::titulo(int coluna)
{
    m_espera->stop();
    m_logica.maskInicio = m_inicio->text();
    m_logica.maskFim = m_fim->text();
    m_logica.edtLoc = m_loc->text();
    m_logica.DBGrid1TitleClick(coluna);
    mostrar();
    if (coluna == ReciboLogica::Data)
        m_inicio->setFocus();
    else
        m_loc->setFocus();
}

void TfrmRecibo::pesquisar()
{
    m_espera->stop();
    m_logica.maskInicio = m_inicio->text();
    m_logica.maskFim = m_fim->text();
    m_logica.edtLoc = m_loc->text();
    if (m_logica.localiza())
        mostrar();
}

void TfrmRecibo::mostrar()
{
    m_grade->setHorizontalHeaderLabels(m_logica.titulos());
    m_legenda->setText(m_logica.legendaPesquisa());
    const auto& linhas = m_logica.linhas();
    m_grade->setRowCount(int(linhas.size()));
    for (int r = 0; r < linhas.size(); ++r) {
        const LinhaRecibo& l = linhas[r];
        const QStringList c { QString::number(l.codigo), l.data.toString(QStringLiteral("dd/MM/yyyy")), l.nominal, l.valor.toStringBR(2) };
        for (int k = 0; k < c.size(); ++k) {
            auto* it = new QTableWidgetItem(c[k]);
            if (k == 0 || k == 3)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grade->setItem(r, k, it);
        }
    }
    const int atual = m_logica.atual;
    if (atual >= 0)
        m_grade->setCurrentCell(atual, 0);
    m_logica.atual = atual;
    m_total->setText(QStringLiteral("TOTAL  | ") + m_logica.total().toStringBR(2));
}

bool TfrmRecibo::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (o == m_loc && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) && m_grade->rowCount() > 0) {
            const int r = qBound(0, m_grade->currentRow() + (k->key() == Qt::Key_Down ? 1 : -1), m_grade->rowCount() - 1);
            m_grade->setCurrentCell(r, 0);
            return true;
        }
        // The screen's keys work while the grid has the focus too.
        if (o == m_grade && k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F12) {
            keyPressEvent(k);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TfrmRecibo::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2:
        if (m_novo->isVisible())
            m_novo->click();
        return;
    case Qt::Key_F3:
        if (m_alterar->isVisible())
            m_alterar->click();
        return;
    case Qt::Key_F4: m_imprimir->click(); return;
    case Qt::Key_F5: m_atualizar->click(); return;
    case Qt::Key_F9: pesquisar(); return;
    case Qt::Key_F12: m_inicio->setFocus(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: focusNextChild(); return;
    default: QDialog::keyPressEvent(e);
    }
}

} // namespace quorel::pos
