#pragma once
// "NF-e" browser (TfrmConsNFe): the thin window over ConsNFeLogica, a tab of the main window.
// Keys (seen before the controls): F1 the period start, F2 new, F3 alter (also a double click),
// F4 cancel, F5 the voiding panel, F6 recover, F7 print, F8 the correction-letter panel, F9 e-mail, F10 the list report, F11
// clone, F12 the month-close panel, Ctrl+E WhatsApp; each key works on every tab, its button shows only on its tabs. Enter
// goes from the period start to its end and on to "Filtrar Período"; Up and Down in the search
// box move the list; Ctrl+Tab / Ctrl+Shift+Tab walk the status tabs; Ctrl+Delete on the list is
// swallowed; Esc closes the open panel, else asks before closing the screen.
#include "issuing/lista_fiscal.h"
#include "desks/nfe/nfe_consulta.h"
#include "desks/nfe/nfe_fechamento.h"

#include <QHash>

class QComboBox;
class QProgressBar;
class QPlainTextEdit;
class QStackedWidget;

namespace quorel::issuing {

class TfrmConsNFe : public ListaFiscalDe<ConsNFeLogica> {
    Q_OBJECT
public:
    TfrmConsNFe(TDados& dados, Dialogos& dialogos, TdmNFe& nfe, QWidget* parent = nullptr);
    ~TfrmConsNFe() override;

    // The utility area (hidden until F5, F8 or F12) and its fields.
    QStackedWidget* utilitarios() const { return m_util; }
    QLineEdit* campoInutilizacao(const QString& nome) const;
    QPlainTextEdit* textoCarta() const { return m_carta; }
    FechamentoMesNFe& fechamento() { return m_fechamento; }
    // Opens the editor for the NF-e (0: a new one); tests replace it.
    std::function<void(int codigo)> abrirEditor;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void executar(int acao) override;
    void mostrarItens() override;
    void enterNaLista() override { executar(int(ConsNFeLogica::Acao::Alterar)); }
    bool voltar() override;
    // Ctrl+Delete on the list is swallowed: no NF-e is ever deleted from it.
    bool outraTecla(int tecla, bool ctrl) override { return ctrl && tecla == Qt::Key_Delete; }

private:
    void mostrar();
    void titulo(int coluna);
    bool outraAcao(ConsNFeLogica::Acao a);
    void ajustarColunas();
    QWidget* montarInutilizacao();
    QWidget* montarCarta();
    QWidget* montarFechamento();
    void editor(int codigo);

    TdmNFe& m_nfe;
    bool m_mostrado = false;
    QStackedWidget* m_util = nullptr;
    QHash<QString, QLineEdit*> m_inut;
    QPlainTextEdit* m_carta = nullptr;
    FechamentoMesNFe m_fechamento;
    QComboBox* m_contador = nullptr;
    QLineEdit *m_arquivoZip = nullptr, *m_caminhoRelatorio = nullptr;
    QProgressBar* m_progresso = nullptr;
};

} // namespace quorel::issuing
