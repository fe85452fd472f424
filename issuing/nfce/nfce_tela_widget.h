#pragma once
// "NFC-e" management screen (TfrmNFCe): the thin window over NFCeLogica, a tab of the main
// window. Keys (seen before the controls): F2 cancel, F3 void, F4 recover, F5 transmit, F6
// print, F7 report, F8 e-mail, F9 batch coupon, F11 month's archive, Ctrl+E WhatsApp (F2 to F5
// and F9 only with the edit right), F10 the search box, F12 the start date; Enter from the start
// date to the end date and on to "Filtrar Período"; Up and Down in the search box move the list;
// Ctrl+Tab and Ctrl+PgDn (Ctrl+Shift+Tab, Ctrl+PgUp) walk the status tabs; Enter or a double
// click on a document shows its lines, Esc goes back to the list and, from the list, asks before
// closing. A double click on a line opens its product.
#include "issuing/lista_fiscal.h"
#include "issuing/nfce/nfce_tela.h"

class QTabWidget;

namespace quorel::issuing {

class TfrmNFCe : public ListaFiscalDe<NFCeLogica> {
    Q_OBJECT
public:
    TfrmNFCe(TDados& dados, Dialogos& dialogos, TdmNFe& nfe, QWidget* parent = nullptr);

    QPushButton* btnFiltrar() const { return m_filtrar; }
    QPushButton* btnRecuperarNFCe() const { return m_recuperar; }
    QTabWidget* paginas() const { return m_paginas; }
    QLabel* rotuloAviso() const { return m_aviso; }
    QLineEdit* edtChave() const { return m_chave; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void executar(int acao) override;
    void mostrarItens() override;
    void enterNaLista() override;
    bool voltar() override;
    bool outraTecla(int tecla, bool ctrl) override;

private:
    void mostrar();
    void titulo(int coluna);
    void ajustarColunas();

    bool m_mostrado = false;
    QLabel *m_totalItens = nullptr, *m_totalDoc = nullptr, *m_aviso = nullptr;
    QPushButton* m_recuperar = nullptr;
    QTabWidget* m_paginas = nullptr;
};

} // namespace quorel::issuing
