#pragma once
// The editor's row grids (documents, insurers): rows typed in place. A key starts typing in the
// cell, Enter stores the cell and moves to the next column, and on the last column (or when the
// cursor leaves a changed row) the row is handed to the editor's logic, which checks and stores
// it; a refused row keeps what was typed and the cursor. The last row is a blank one for a new
// row. Delete (or Ctrl+Delete) asks "Tem certeza que Excluir Item?" and deletes the row under
// the cursor. Read-only while the CT-e cannot be changed.
#include "desks/transport/editor_cte.h"

#include <QSet>
#include <QTableWidget>
#include <functional>

namespace quorel {
class Dialogos;
}

namespace quorel::cte {

class GradeCTe : public QTableWidget {
public:
    struct Acoes {
        // The stored rows, in order (each with its CODIGO).
        std::function<QList<QVariantMap>()> linhas;
        // Stores a typed row (codigo 0: a new one); its key, 0 when refused.
        std::function<int(int codigo, const QStringList& textos)> gravar;
        std::function<void(int codigo)> excluir;
        std::function<bool()> editavel;
    };

    GradeCTe(const QList<ColunaGrade>& colunas, Dialogos& dialogos, Acoes acoes, QWidget* pai = nullptr);

    // The rows read again (a blank row last while the CT-e can be changed).
    void recarregar();
    // Stores the row under the cursor when it was changed; false when it was refused.
    bool gravarLinhaAtual();
    int codigoDaLinha(int linha) const;
    // A cell's editor is open.
    bool digitando() const { return state() == QAbstractItemView::EditingState; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint dica) override;

private:
    void avancar();
    bool gravarLinha(int linha);

    QList<ColunaGrade> m_colunas;
    Dialogos& m_dialogos;
    Acoes m_acoes;
    QSet<int> m_alteradas;
    bool m_lendo = false;
    bool m_gravando = false;
};

} // namespace quorel::cte
