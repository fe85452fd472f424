#pragma once
// The receivables list (TfrmConsReceber, with its keys), a tab of the main window or, from the
// sale screen, a modal window in cash-register mode. The settlement dialogs are the titles' own
// on the receivables' captions (tela_baixa_titulo.h).
#include "finance/receivables/cons_receber.h"
#include "finance/tela_lista_titulos.h"

namespace quorel::financeiro {

class TfrmConsReceber : public TelaListaTitulos<ConsReceberLogica> {
    Q_OBJECT
public:
    // botao(): Qt::Key_F2 ... Qt::Key_F11
    TfrmConsReceber(TDados& dados, Dialogos& dialogos, ModoCaixa caixa = {}, QWidget* pai = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void atualizarBotoes() override;
    void botoesDaLinha() override;

private:
    // F11: the receipt chosen on the instalments page reversed, or the reason there is none.
    void estornar();
    QTabBar* m_tipo = nullptr;
    QWidget* m_painelCarne = nullptr;
};

// Registers "MnCR": the list as a tab of the main window.
void registrarTelasReceber();

} // namespace quorel::financeiro
