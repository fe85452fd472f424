/*
 * Shows the rows given by the m_acoes callbacks in a table and hands edited rows back to them as
 * lists of texts. An edit marks its row in m_alteradas; leaving the row, Enter on the last column
 * or Insert then goes through gravarLinha, which on success rebuilds the table with recarregar.
 * The key kept in column 0 tells a stored row from a new one, whose key is 0. The flags m_lendo
 * and m_gravando keep the table's own signals from acting during a rebuild or a store. The
 * constructor makes no rows, so recarregar must run before anything shows.
 */
#include "desks/transport/grade_cte.h"

#include "app/forms/dialogos.h"
#include "base/errors.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTimer>

namespace quorel::cte {

namespace {

// A column of options is typed by picking one of them.
class DelegadoOpcoes : public QStyledItemDelegate {
public:
    DelegadoOpcoes(QStringList opcoes, QObject* pai)
        : QStyledItemDelegate(pai)
        , m_opcoes(std::move(opcoes))
    {
    }
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* cb = new QComboBox(pai);
        cb->addItems(m_opcoes);
        return cb;
    }
    void setEditorData(QWidget* editor, const QModelIndex& i) const override
    {
        auto* cb = static_cast<QComboBox*>(editor);
        // A text outside the list gives -1, which becomes 0: the first option is preselected, and
        // accepting the editor writes it to the cell.
        cb->setCurrentIndex(qMax(0, int(m_opcoes.indexOf(i.data().toString()))));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& i) const override
    {
        m->setData(i, static_cast<QComboBox*>(editor)->currentText());
    }

private:
    QStringList m_opcoes;
};

} // namespace

GradeCTe::GradeCTe(const QList<ColunaGrade>& colunas, Dialogos& dialogos, Acoes acoes, QWidget* pai)
    : QTableWidget(0, int(colunas.size()), pai)
    , m_colunas(colunas)
    , m_dialogos(dialogos)
    , m_acoes(std::move(acoes))
{
    QStringList titulos;
    for (int c = 0; c < m_colunas.size(); ++c) {
        titulos << QString::fromUtf8(m_colunas[c].titulo);
        if (m_colunas[c].tipo == ColunaGrade::Opcao)
            setItemDelegateForColumn(c, new DelegadoOpcoes(m_colunas[c].opcoes, this));
    }
    setHorizontalHeaderLabels(titulos);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    // Cells filled by recarregar also raise this signal; m_lendo keeps them from counting as
    // edits.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (!m_lendo)
            m_alteradas.insert(it->row());
    });
    // Leaving a changed row stores it; a refusal brings the cursor back to it.
    connect(this, &QTableWidget::currentCellChanged, this, [this](int linha, int, int anterior, int) {
        if (m_lendo || m_gravando || linha == anterior || anterior < 0 || !m_alteradas.contains(anterior))
            return;
        // The move back waits for the event loop, because this handler runs while the table is
        // still changing its current cell.
        if (!gravarLinha(anterior))
            QTimer::singleShot(0, this, [this, anterior] { setCurrentCell(anterior, 0); });
    });
}

int GradeCTe::codigoDaLinha(int linha) const
{
    const QTableWidgetItem* it = item(linha, 0);
    return it ? it->data(Qt::UserRole).toInt() : 0;
}

void GradeCTe::recarregar()
{
    m_lendo = true;
    const bool editavel = m_acoes.editavel();
    const QList<QVariantMap> linhas = m_acoes.linhas();
    setRowCount(int(linhas.size()) + (editavel ? 1 : 0));
    for (int r = 0; r < rowCount(); ++r) {
        const bool nova = r >= linhas.size();
        const QStringList textos = nova ? QStringList() : textosDaLinha(m_colunas, linhas[r]);
        for (int c = 0; c < m_colunas.size(); ++c) {
            auto* it = new QTableWidgetItem(textos.value(c));
            it->setData(Qt::UserRole, nova ? 0 : linhas[r].value(QStringLiteral("CODIGO")).toInt());
            if (m_colunas[c].tipo == ColunaGrade::Dinheiro || m_colunas[c].tipo == ColunaGrade::Inteiro)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            setItem(r, c, it);
        }
    }
    // F2 is the editor's save key, so it never starts typing in a cell.
    setEditTriggers(editavel ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                             : QAbstractItemView::NoEditTriggers);
    // The marks are row numbers, which lose their meaning once the rows are rebuilt.
    m_alteradas.clear();
    m_lendo = false;
}

bool GradeCTe::gravarLinha(int linha)
{
    if (!m_alteradas.contains(linha))
        return true;
    QStringList textos;
    bool vazia = true;
    for (int c = 0; c < m_colunas.size(); ++c) {
        textos << (item(linha, c) ? item(linha, c)->text() : QString());
        vazia = vazia && textos.last().trimmed().isEmpty();
    }
    const int codigo = codigoDaLinha(linha);
    // A new row left blank has nothing to store, so the cursor may leave it. A stored row whose
    // texts were all erased still goes to gravar, with its key.
    if (!codigo && vazia) {
        m_alteradas.remove(linha);
        return true;
    }
    // If the current cell moves while gravar or its message runs, the flag stops the signal
    // handler from starting a second store.
    m_gravando = true;
    int gravado = 0;
    try {
        gravado = m_acoes.gravar(codigo, textos);
    } catch (const Erro& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Erro);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
    }
    m_gravando = false;
    // After a refusal or an exception the row keeps its mark and its texts, so the next attempt to
    // leave it tries again.
    if (!gravado)
        return false;
    const int coluna = qMax(0, currentColumn());
    const int atual = currentRow();
    recarregar();
    // The cursor stays where it was going (a stored new row moves the blank row down).
    setCurrentCell(qMin(atual, rowCount() - 1), coluna);
    return true;
}

bool GradeCTe::gravarLinhaAtual()
{
    // With no current row there is nothing to store, which counts as success.
    return currentRow() < 0 || gravarLinha(currentRow());
}

void GradeCTe::avancar()
{
    const int linha = currentRow();
    const int coluna = currentColumn();
    if (linha < 0)
        return;
    if (coluna + 1 < columnCount()) {
        setCurrentCell(linha, coluna + 1);
        return;
    }
    // The last column: the row is stored and the cursor goes to the next row's first column.
    const bool nova = codigoDaLinha(linha) == 0;
    if (!gravarLinha(linha))
        return;
    // Storing the blank row 3 of a 4-row table makes 5 rows, so the cursor goes to the new blank
    // row 4; from stored row 1 it goes to row 2. An untouched blank row sends the cursor back to
    // its own first column.
    const int proxima = nova ? rowCount() - 1 : linha + 1;
    if (proxima < rowCount())
        setCurrentCell(proxima, 0);
}

void GradeCTe::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint dica)
{
    // The base call comes first, so the editor is closed before avancar moves the cell or rebuilds
    // the rows under it.
    QTableWidget::closeEditor(editor, dica);
    // Enter stored the cell: on to the next column, as Enter does outside a cell.
    if (dica == QAbstractItemDelegate::SubmitModelCache)
        avancar();
}

void GradeCTe::keyPressEvent(QKeyEvent* e)
{
    const int k = e->key();
    if ((k == Qt::Key_Return || k == Qt::Key_Enter) && state() != QAbstractItemView::EditingState) {
        avancar();
        return;
    }
    if (k == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        const int linha = currentRow();
        const int codigo = linha < 0 ? 0 : codigoDaLinha(linha);
        if (!m_acoes.editavel() || linha < 0)
            return;
        if (!codigo) {
            recarregar(); // the blank row: what was typed there is dropped
            setCurrentCell(rowCount() - 1, 0);
            return;
        }
        if (m_dialogos.confirmar(QStringLiteral("Tem certeza que Excluir Item?"), QStringLiteral("Confirmação"))) {
            m_acoes.excluir(codigo);
            recarregar();
            // Deleting row 2 of 3 stored rows leaves 3 rows with the blank one, so the cursor
            // lands on the blank row 2.
            setCurrentCell(qMin(linha, rowCount() - 1), 0);
        }
        return;
    }
    if (k == Qt::Key_Insert && m_acoes.editavel()) {
        // A refused row keeps the cursor; otherwise it jumps to the blank row, which is last while
        // the grid is editable.
        if (gravarLinhaAtual())
            setCurrentCell(rowCount() - 1, 0);
        return;
    }
    QTableWidget::keyPressEvent(e);
}

} // namespace quorel::cte
