#pragma once
// The windows of the NFC-e screen's actions over AcoesNFCe, CupomLote and ArquivoMensal: the
// panel "Inutilizar NFC-e" (F3), the working list "Importar Documentos" (F9) and the page
// "Gerar PDF / XML" (F11). `instalarAcoesNFCe` hands the screen every action it does not run
// itself (F2, F3, F4, F6, F8, F9, F11, Ctrl+E).
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::issuing {

class AcoesNFCe;
class ArquivoMensal;
class CupomLote;
class TfrmNFCe;
class TdmNFe;
struct LinhaListaNFCe;

void instalarAcoesNFCe(TfrmNFCe& tela, TDados& dados, Dialogos& dialogos, TdmNFe& nfe);

// "Inutilizar NFC-e": year (read only), model, series, first and last number (digits only),
// reason; Enter moves on, F5 or "Enviar" sends, Esc or "Fechar" closes.
class TfrmInutilizarNFCe : public QDialog {
    Q_OBJECT
public:
    TfrmInutilizarNFCe(AcoesNFCe& acoes, const LinhaListaNFCe* linha, QWidget* pai = nullptr);
    void enviar();
    QLineEdit *ano, *modelo, *serie, *inicial, *final, *justificativa;
    QPushButton *btnEnviar, *btnFechar;

private:
    AcoesNFCe& m_acoes;
};

// "Importar Documentos": kind, number, "Adicionar" (Enter), the list (Delete removes a row),
// its total, F5 "Transmitir", Esc "Sair".
class TfrmLoteNFCe : public QDialog {
    Q_OBJECT
public:
    TfrmLoteNFCe(CupomLote& lote, QWidget* pai = nullptr);
    void adicionar();
    void transmitir();
    void mostrar();
    QComboBox* tipo;
    QLineEdit* numero;
    QTableWidget* grade;
    QLabel* total;
    QPushButton *btnAdicionar, *btnTransmitir, *btnSair;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    CupomLote& m_lote;
};

// "Gerar PDF / XML": the accountant's address, the ZIP, the report folder, "Gerar" (F5),
// "Enviar E-mail" (F6), "Sair" (Esc) and the progress bar.
class TfrmArquivoMensal : public QDialog {
    Q_OBJECT
public:
    TfrmArquivoMensal(ArquivoMensal& arquivo, QWidget* pai = nullptr);
    void gerar();
    void enviar();
    QComboBox* contador;
    QLineEdit *arquivo, *caminho;
    QPushButton *btnGerar, *btnEnviar, *btnSair;
    QProgressBar* progresso;

private:
    void ler();
    ArquivoMensal& m_arquivo;
};

} // namespace quorel::issuing
