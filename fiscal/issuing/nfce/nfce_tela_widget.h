#pragma once
// "NFC-e" management screen (TfrmNFCe): the thin window over NFCeLogica, a tab of the main
// window. Keys (seen before the controls): F2 cancel, F3 void, F4 recover, F5 transmit, F6
// print, F7 report, F8 e-mail, F9 batch coupon, F11 month's archive, Ctrl+E WhatsApp (F2 to F5
// and F9 only with the edit right), F10 the search box, F12 the start date; Enter from the start
// date to the end date and on to "Filtrar Período"; Up and Down in the search box move the list;
// Ctrl+Tab and Ctrl+PgDn (Ctrl+Shift+Tab, Ctrl+PgUp) walk the status tabs; Enter or a double
// click on a document shows its lines, Esc goes back to the list and, from the list, asks before
// closing. A double click on a line opens its product.
#include "fiscal/issuing/nfce/nfce_tela.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTableWidget;

namespace quorel::issuing {

class TfrmNFCe : public QWidget {
    Q_OBJECT
public:
    TfrmNFCe(TDados& dados, Dialogos& dialogos, TdmNFe& nfe, QWidget* parent = nullptr);
    ~TfrmNFCe() override;
    NFCeLogica& logica() { return m_logica; }

    QTableWidget* grade() const { return m_grade; }
    QTableWidget* gradeItens() const { return m_itens; }
    QLineEdit* edtLoc() const { return m_loc; }
    QDateEdit* dataInicio() const { return m_inicio; }
    QDateEdit* dataFim() const { return m_fim; }
    QPushButton* btnFiltrar() const { return m_filtrar; }
    QPushButton* btnRecuperarNFCe() const { return m_recuperar; }
    QTabBar* abasSituacao() const { return m_situacoes; }
    QTabWidget* paginas() const { return m_paginas; }
    QPushButton* botao(NFCeLogica::Acao a) const;
    QLabel* rotuloTotal() const { return m_total; }
    QLabel* rotuloAviso() const { return m_aviso; }
    QLineEdit* edtChave() const { return m_chave; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostrar();
    void mostrarItens();
    void titulo(int coluna);
    void executar(NFCeLogica::Acao a);
    void ajustarColunas();
    bool tecla(QKeyEvent* k);

    TDados& m_dados;
    Dialogos& m_dialogos;
    NFCeLogica m_logica;
    bool m_mostrado = false;
    QDateEdit *m_inicio = nullptr, *m_fim = nullptr;
    QLineEdit *m_loc = nullptr, *m_chave = nullptr;
    QLabel *m_legenda = nullptr, *m_total = nullptr, *m_totalItens = nullptr, *m_totalDoc = nullptr, *m_aviso = nullptr;
    QPushButton *m_filtrar = nullptr, *m_recuperar = nullptr;
    QTabBar* m_situacoes = nullptr;
    QTabWidget* m_paginas = nullptr;
    QTableWidget *m_grade = nullptr, *m_itens = nullptr;
    QList<QPair<NFCeLogica::Acao, QPushButton*>> m_botoes;
};

} // namespace quorel::issuing
