/*
 * Registers and builds the dialog that imports an IBPT file and lists the table's rows. The window
 * copies its path field into an IBPTLogica before each action and takes the resulting texts back
 * through mostrar, while ModeloIBPT reads the grid straight from the database. The import runs
 * inside the button's handler, and the progress callback lets the window repaint between batches.
 * The grid is reloaded only after an import that wrote its rows.
 */
#include "desks/bookkeeping/ibpt_tela.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quorel {

// The factory captures nothing, so it depends only on the arguments it is called with.
void registrarTelasEscrituracao()
{
    registrarTela(QStringLiteral("MNIBPT"), QStringLiteral("TfrmIBPT"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmIBPT(d, g, pai); });
}

// The table's rows, read whole (some fifteen thousand short rows).
class ModeloIBPT : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(m_linhas.size()); }
    int columnCount(const QModelIndex& = {}) const override { return 8; }
    // Columns 4 to 7 hold the rates and are aligned right; roles not handled here get an empty
    // QVariant, which leaves the view its defaults.
    QVariant data(const QModelIndex& i, int papel) const override
    {
        if (papel == Qt::DisplayRole)
            return m_linhas.at(i.row()).value(i.column());
        if (papel == Qt::TextAlignmentRole && i.column() >= 4)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int s, Qt::Orientation o, int papel) const override
    {
        // The titles follow the column order of the SELECT in carregar, and their number is the 8
        // of columnCount; a new column has to change all of them. They are decoded as UTF-8
        // because "Descrição" is not plain ASCII.
        static const char* const titulos[] = {"NCM", "EX", "Tipo", "Descrição", "Nacional", "Importado", "Estadual", "Municipal"};
        if (o == Qt::Horizontal && papel == Qt::DisplayRole && s >= 0 && s < 8)
            return QString::fromUtf8(titulos[s]);
        return QAbstractTableModel::headerData(s, o, papel);
    }
    void carregar(TDados& dados)
    {
        // The reset brackets the whole replacement, so the view drops its old indexes and asks for
        // the row count again instead of using rows that are gone.
        beginResetModel();
        m_linhas.clear();
        QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT CODIGO, EX, TIPO, DESCRICAO, NACIONALFEDERAL, IMPORTADOSFEDERAL, "
                                                            "ESTADUAL, MUNICIPAL FROM IBPT ORDER BY CODIGO"));
        while (q.next()) {
            QStringList l;
            for (int c = 0; c < 8; ++c)
                l << q.value(c).toString().trimmed();
            m_linhas.push_back(l);
        }
        endResetModel();
    }

private:
    // One entry per table row, each with the eight trimmed texts in SELECT order; the position is
    // the model's row number.
    std::vector<QStringList> m_linhas;
};

// Builds the widgets first, then connects them, and only then calls mostrar and carregarGrade,
// which write into the labels, the error box and the grid created above.
TfrmIBPT::TfrmIBPT(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_dados(dados)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("frmIBPT"));
    setWindowTitle(QStringLiteral("IBPT"));
    resize(900, 600);
    auto* raiz = new QVBoxLayout(this);

    auto* grupo = new QGroupBox(QStringLiteral("Caminho do Arquivo"));
    auto* g = new QVBoxLayout(grupo);
    auto* linha = new QHBoxLayout;
    m_arquivo = new QLineEdit;
    m_arquivo->setObjectName(QStringLiteral("edtArquivo"));
    m_arquivo->setPlaceholderText(QStringLiteral("Tabela baixada do IBPT para a UF da loja (.csv)"));
    auto* escolher = new QPushButton(QStringLiteral("..."));
    escolher->setObjectName(QStringLiteral("btnArquivo"));
    escolher->setToolTip(QStringLiteral("F2 | Escolher o arquivo"));
    // Without this, Enter in the path field would also press a button of the dialog, besides
    // starting the import through returnPressed.
    escolher->setAutoDefault(false);
    m_atualizar = new QPushButton(QStringLiteral("F5 | Atualizar"));
    m_atualizar->setObjectName(QStringLiteral("btnAtualizar"));
    m_atualizar->setAutoDefault(false);
    linha->addWidget(m_arquivo, 1);
    linha->addWidget(escolher);
    linha->addWidget(m_atualizar);
    g->addLayout(linha);
    auto* rotulos = new QHBoxLayout;
    m_versao = new QLabel;
    m_vigencia = new QLabel;
    m_chave = new QLabel;
    m_fonte = new QLabel;
    m_quantidade = new QLabel;
    m_versao->setObjectName(QStringLiteral("lblVersao"));
    m_vigencia->setObjectName(QStringLiteral("lblVigencia"));
    m_chave->setObjectName(QStringLiteral("lblChave"));
    m_fonte->setObjectName(QStringLiteral("lblFonte"));
    m_quantidade->setObjectName(QStringLiteral("lblQuantidade"));
    for (QLabel* l : {m_versao, m_vigencia, m_chave, m_fonte, m_quantidade})
        rotulos->addWidget(l);
    rotulos->addStretch(1);
    g->addLayout(rotulos);
    m_progresso = new QProgressBar;
    m_progresso->setObjectName(QStringLiteral("pbProgresso"));
    m_progresso->setVisible(false);
    g->addWidget(m_progresso);
    raiz->addWidget(grupo);

    m_paginas = new QTabWidget;
    m_grade = new QTableView;
    m_grade->setObjectName(QStringLiteral("gridIBPT"));
    // setModel does not take ownership, so the grid is made the model's parent and deletes it with
    // itself.
    m_modelo = new ModeloIBPT(m_grade);
    m_grade->setModel(m_modelo);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->verticalHeader()->setVisible(false);
    m_grade->verticalHeader()->setDefaultSectionSize(22);
    // Column 3 is the description, which takes the width the other columns leave.
    m_grade->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    m_paginas->addTab(m_grade, QStringLiteral("Dados importados"));
    m_erros = new QPlainTextEdit;
    m_erros->setObjectName(QStringLiteral("mmErros"));
    m_erros->setReadOnly(true);
    m_paginas->addTab(m_erros, QStringLiteral("Erros"));
    raiz->addWidget(m_paginas, 1);
    auto* rodape = new QLabel(QStringLiteral("Enter ou F5: importar   F2: escolher o arquivo   Esc: sair"));
    raiz->addWidget(rodape);

    connect(escolher, &QPushButton::clicked, this, &TfrmIBPT::btnArquivoClick);
    connect(m_atualizar, &QPushButton::clicked, this, &TfrmIBPT::btnAtualizarClick);
    connect(m_arquivo, &QLineEdit::returnPressed, this, &TfrmIBPT::btnAtualizarClick);
    // The callback captures this and lives in a member of the window, so it does not outlive the
    // widgets it uses. A maximum of 0 would turn the bar into a busy indicator, hence at least 1.
    // processEvents lets the bar repaint, while clicks and keys wait until the import is over.
    m_logica.progresso = [this](int feitos, int total) {
        m_progresso->setMaximum(qMax(1, total));
        m_progresso->setValue(feitos);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    m_paginas->setCurrentIndex(0);
    mostrar();
    carregarGrade();
    m_arquivo->setFocus();
}

TfrmIBPT::~TfrmIBPT() = default;

// Before the first import these are the bare captions IBPTLogica starts with. The errors are
// joined by line breaks, and the empty third entry of each rejected line separates it from the
// next.
void TfrmIBPT::mostrar()
{
    m_versao->setText(m_logica.versao());
    m_vigencia->setText(m_logica.vigencia());
    m_chave->setText(m_logica.chave());
    m_fonte->setText(m_logica.fonte());
    m_quantidade->setText(m_logica.quantidade());
    m_erros->setPlainText(m_logica.erros().join(u'\n'));
}

void TfrmIBPT::carregarGrade()
{
    m_modelo->carregar(m_dados);
    // The width follows the codes just loaded, so it is set again after each load.
    m_grade->resizeColumnToContents(0);
}

void TfrmIBPT::btnArquivoClick()
{
    // The typed path goes in first, so the dialog opens in its folder; on a cancelled choice the
    // field keeps its text.
    m_logica.arquivo = m_arquivo->text();
    if (m_logica.escolherArquivo())
        m_arquivo->setText(m_logica.arquivo);
}

// Enter, F5 and the button all end here. The path is handed over first, the import then runs to
// its end, and the labels and grid are refreshed afterwards.
void TfrmIBPT::btnAtualizarClick()
{
    // Disabling the button does not stop Enter or F5, so this check is what refuses a second start
    // while events are processed during an import.
    if (m_logica.importando())
        return;
    m_logica.arquivo = m_arquivo->text().trimmed();
    m_atualizar->setEnabled(false);
    m_progresso->setValue(0);
    m_progresso->setVisible(true);
    // Override cursors are stacked by the application, so this one needs the matching restore
    // below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool gravou = m_logica.atualizar();
    QApplication::restoreOverrideCursor();
    m_progresso->setVisible(false);
    m_atualizar->setEnabled(true);
    mostrar();
    // After a failure the transaction has kept the old rows, which the grid already shows.
    if (gravou)
        carregarGrade();
    // Rejected lines do not make an import fail, so this page can come to the front after a
    // successful one too.
    if (!m_logica.erros().isEmpty())
        m_paginas->setCurrentIndex(1);
}

// Other keys go on to QDialog, whose handling of Esc closes the window.
void TfrmIBPT::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F2)
        btnArquivoClick();
    else if (e->key() == Qt::Key_F5)
        btnAtualizarClick();
    else
        QDialog::keyPressEvent(e);
}

} // namespace quorel
