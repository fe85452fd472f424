#pragma once
// The import menu (TfrmImportarPDV: "F2 Pedido", "F3 Orçamento", "F4 Ordem de Serviço") and the
// import form (TfrmImportar: the period, the list of the chosen kind, the import button). Thin
// windows over ImportarLogica.
#include "pos/sale/importar.h"

#include <QDialog>
#include <functional>

class QDateEdit;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace quorel::pos {

class TfrmImportar : public QDialog {
    Q_OBJECT
public:
    TfrmImportar(TDados& dados, Dialogos& dialogos, TDMEstoque& estoque, PDVLogica& pdv, PaginaImportar pagina,
                 QWidget* parent = nullptr);
    ImportarLogica& logica() { return m_logica; }
    QDateEdit* maskInicio() const { return m_inicio; }
    QDateEdit* maskFim() const { return m_fim; }
    QTableWidget* grade() const;
    QPushButton* botaoImportar() const;

    void btnFiltrarClick();
    void importar();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void mostrarLista();
    void protegido(const std::function<void()>& fn);

    Dialogos& m_dialogos;
    ImportarLogica m_logica;
    QDateEdit* m_inicio;
    QDateEdit* m_fim;
    QStackedWidget* m_paginas;
    QList<QTableWidget*> m_grades;
    QList<QPushButton*> m_botoes;
    PaginaImportar m_paginaInicial = PaginaImportar::Pedido;
};

class TfrmImportarPDV : public QDialog {
    Q_OBJECT
public:
    TfrmImportarPDV(TDados& dados, Dialogos& dialogos, TDMEstoque& estoque, PDVLogica& pdv, QWidget* parent = nullptr);
    // Runs the import form (tests replace it); exec() by default.
    std::function<int(QDialog&)> executarModal;
    // Opens the import form on a page, then closes the menu.
    void abrir(PaginaImportar pagina);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    TDMEstoque& m_estoque;
    PDVLogica& m_pdv;
};

} // namespace quorel::pos
