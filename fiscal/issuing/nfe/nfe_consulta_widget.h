#pragma once
// "NF-e" browser (TfrmConsNFe): the thin window over ConsNFeLogica, a tab of the main window.
// Keys (seen before the controls): F1 the period start, F2 new, F3 alter (also a double click),
// F4 cancel, F5 the voiding panel, F6 recover, F7 print, F8 the correction-letter panel, F9 e-mail, F10 the list report, F11
// clone, F12 the month-close panel, Ctrl+E WhatsApp; each key works on every tab, its button shows only on its tabs. Enter
// goes from the period start to its end and on to "Filtrar Período"; Up and Down in the search
// box move the list; Ctrl+Tab / Ctrl+Shift+Tab walk the status tabs; Ctrl+Delete on the list is
// swallowed; Esc closes the open panel, else asks before closing the screen.
#include "fiscal/issuing/nfe/nfe_consulta.h"
#include "fiscal/issuing/nfe/nfe_fechamento.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QProgressBar;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableWidget;

namespace quorel::issuing {

class TfrmConsNFe : public QWidget {
    Q_OBJECT
public:
    TfrmConsNFe(TDados& dados, Dialogos& dialogos, TdmNFe& nfe, QWidget* parent = nullptr);
    ~TfrmConsNFe() override;

    ConsNFeLogica& logica() { return m_logica; }
    QTableWidget* grade() const { return m_grade; }
    QTableWidget* gradeItens() const { return m_itens; }
    QLineEdit* edtLoc() const { return m_loc; }
    QDateEdit* dataInicio() const { return m_inicio; }
    QDateEdit* dataFim() const { return m_fim; }
    QTabBar* abasSituacao() const { return m_situacoes; }
    QPushButton* botao(ConsNFeLogica::Acao a) const;
    QLabel* rotuloTotal() const { return m_total; }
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
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostrar();
    void mostrarItens();
    void titulo(int coluna);
    void executar(ConsNFeLogica::Acao a);
    bool outraAcao(ConsNFeLogica::Acao a);
    void ajustarColunas();
    bool tecla(QKeyEvent* k);
    QWidget* montarInutilizacao();
    QWidget* montarCarta();
    QWidget* montarFechamento();
    void editor(int codigo);

    TDados& m_dados;
    Dialogos& m_dialogos;
    TdmNFe& m_nfe;
    ConsNFeLogica m_logica;
    bool m_mostrado = false;
    QDateEdit *m_inicio = nullptr, *m_fim = nullptr;
    QLineEdit *m_loc = nullptr, *m_chave = nullptr;
    QLabel *m_legenda = nullptr, *m_total = nullptr;
    QPushButton* m_filtrar = nullptr;
    QTabBar* m_situacoes = nullptr;
    QTableWidget *m_grade = nullptr, *m_itens = nullptr;
    QStackedWidget* m_util = nullptr;
    QHash<QString, QLineEdit*> m_inut;
    QPlainTextEdit* m_carta = nullptr;
    FechamentoMesNFe m_fechamento;
    QComboBox* m_contador = nullptr;
    QLineEdit *m_arquivoZip = nullptr, *m_caminhoRelatorio = nullptr;
    QProgressBar* m_progresso = nullptr;
    QList<QPair<ConsNFeLogica::Acao, QPushButton*>> m_botoes;
};

} // namespace quorel::issuing
