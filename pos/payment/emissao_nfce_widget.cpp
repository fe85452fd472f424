/*
 * Shows the sale items that lack fiscal stock in a read-only grid and lets the operator start
 * their correction. The rows are read from the logic object once, while the dialog is built, and
 * the correction itself is left to that same object. The dialog ends accepted only when the
 * correction reports success; closing it otherwise rejects it, so the caller can tell the two
 * apart by the result.
 */
#include "pos/payment/emissao_nfce_widget.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::pos {

TfrmEstoque_FI_Insuficiente::TfrmEstoque_FI_Insuficiente(EstoqueFiscalLogica& logica, QWidget* pai)
    : QDialog(pai)
    , m_logica(logica)
{
    // The logic object is held by reference and must outlive the dialog.
    setObjectName(QStringLiteral("frmEstoque_FI_Insuficiente"));
    setWindowTitle(QStringLiteral("Lista de Produtos com Estoque Fiscal Insuficiente"));
    resize(900, 420);
    auto* l = new QVBoxLayout(this);
    m_grade = new QTableWidget(this);
    m_grade->setObjectName(QStringLiteral("DBGrid1"));
    const QStringList titulos {QStringLiteral("Cód. Item"), QStringLiteral("Item"), QStringLiteral("Cód. Produto"),
                               QStringLiteral("Descrição"), QStringLiteral("Qtd."), QStringLiteral("Estoque Fiscal"),
                               QStringLiteral("Preço"), QStringLiteral("Total")};
    m_grade->setColumnCount(int(titulos.size()));
    m_grade->setHorizontalHeaderLabels(titulos);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->verticalHeader()->hide();
    // Column 3 is the description: it takes the spare width and, in the loop below, is the one
    // column left out of the right alignment.
    m_grade->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    const auto& itens = m_logica.itens();
    // The rows must exist before the loop, since setItem does not add them; an empty list leaves
    // just the headers.
    m_grade->setRowCount(int(itens.size()));
    for (int r = 0; r < itens.size(); ++r) {
        const auto& i = itens[r];
        const QStringList valores {QString::number(i.codigo), QString::number(i.item), QString::number(i.produto), i.descricao,
                                   i.qtd.toStringBR(3), i.qtdFiscal.toStringBR(3), i.preco.toStringBR(2), i.total.toStringBR(2)};
        for (int c = 0; c < valores.size(); ++c) {
            auto* it = new QTableWidgetItem(valores[c]);
            if (c != 3)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The grid takes ownership of the item.
            m_grade->setItem(r, c, it);
        }
    }
    l->addWidget(m_grade);
    auto* barra = new QHBoxLayout;
    barra->addStretch();
    m_corrigir = new QPushButton(QStringLiteral("F5  Corrigir Produtos"), this);
    m_corrigir->setObjectName(QStringLiteral("btnCorrigir"));
    m_corrigir->setMinimumHeight(40);
    // Push buttons in a QDialog are auto-default, so without this Enter in the grid could trigger
    // one.
    m_corrigir->setAutoDefault(false);
    barra->addWidget(m_corrigir);
    auto* sair = new QPushButton(QStringLiteral("Esc | Fechar"), this);
    sair->setMinimumHeight(40);
    sair->setAutoDefault(false);
    barra->addWidget(sair);
    l->addLayout(barra);
    connect(m_corrigir, &QPushButton::clicked, this, [this] { btnCorrigirClick(); });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    m_grade->setFocus();
}

void TfrmEstoque_FI_Insuficiente::btnCorrigirClick()
{
    m_corrigir->setEnabled(false);
    const bool ok = m_logica.btnCorrigirClick();
    m_corrigir->setEnabled(true);
    // On failure the dialog stays open with the rows it was built with; they are not read again.
    if (ok)
        accept();
}

void TfrmEstoque_FI_Insuficiente::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        btnCorrigirClick();
        return;
    }
    // The base class must still get the other keys: it is what turns Esc into reject.
    QDialog::keyPressEvent(e);
}

} // namespace quorel::pos
