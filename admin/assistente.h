#pragma once
// First run: TfrmExecute, the start-up maintenance run each time the main window is created, and
// the wizard TFEmpresaReduzido that creates the first company and its first user on a database
// without any company, then has the program start again.
//
// The wizard's company-registry lookup runs on a worker thread; its answer comes back through the
// event loop and is dropped when the CNPJ changed or the operator abandoned the wait. "Finalizar"
// commits, closes the connection and asks for the restart (reiniciarPrograma); the program ends
// this run and re-executes itself.
#include "admin/empresa.h"
#include "app/data/dados.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace quorel {

class Dialogos;

// Start-up maintenance. Its creation stamps CONFIG.DATA_ATUALIZACAO when it is empty or older
// than the program file, so the stamp changes once per newer executable. The company's scale
// prefix (VENDAS_PARAMETROS.PREFIXO_BALANCA) is never touched here. Errors are swallowed:
// maintenance never stops the start.
class TfrmExecute {
public:
    explicit TfrmExecute(TDados& dados, const QDateTime& dataPrograma = {});
};

class AssistenteLogica {
public:
    enum class Pagina {
        CNPJ = 0,
        Contato = 1,
        Usuario = 2,
        Final = 3
    };
    // The company fields of the first page: looked up, or typed when the lookup found nothing.
    struct DadosEmpresa {
        QString razao, fantasia, endereco, numero, bairro, cidade, uf, cep, ie;
    };

    AssistenteLogica(TDados& dados, Dialogos& dialogos, ConsultaCNPJWeb& servico);
    ~AssistenteLogica();

    // Showing the wizard: a new company and a new user, both only in memory until the finish.
    void abrir();
    Pagina pagina() const { return m_pagina; }

    // --- CNPJ page ---
    // Every change of the CNPJ text: 14 digits of a valid CNPJ start the lookup, which runs in
    // the background; its answer arrives through the event loop (aoMudar is called then). An
    // answer for a text that has changed since, or for an abandoned lookup, is dropped.
    void alterarCNPJ(const QString& texto);
    bool consultando() const { return m_consultando; }
    // The operator stops waiting: the company's data is typed by hand.
    void abandonarConsulta();
    // Called when a background answer changed what the page shows.
    std::function<void()> aoMudar;
    bool painelVisivel() const { return m_painel; }
    bool avancarVisivel() const { return m_completa; }
    bool paginaCompleta() const { return m_completa; }
    // The lookup found nothing (service not configured, unreachable, or no answer): the operator
    // types the company's data.
    bool digitacaoManual() const { return m_manual; }
    QString aviso() const { return m_aviso; }
    DadosEmpresa empresa() const;
    void definirEmpresa(const DadosEmpresa& d);

    // --- contact page ---
    // 10 digits: "(00)0000-0000"; any other count: "(00)00000-0000".
    static QString formatarTelefone(const QString& texto);
    void definirContato(const QString& fone, const QString& email);
    QString fone() const;
    QString email() const;
    // The tax regime (CRT 1, 2 or 3; 0 not chosen yet), asked on this page: every default that
    // depends on it (the regime stated on the documents, the ICMS and PIS/COFINS situations, the
    // Simples Nacional statement) follows from this one answer.
    void definirRegime(int crt);
    int regime() const { return m_regime; }

    // --- user page ---
    void definirUsuario(const QString& login, const QString& senha, const QString& confirma);
    QString login() const;

    // "&Avançar>" / "< &Voltar": false when a check refused (its message was shown).
    bool avancar();
    void voltar();
    // "&Finalizar": saves the company with its default taxes, the user with the enciphered
    // password and the rights, in one transaction; then starts the program again. False (and the
    // wizard stays on the last page) when saving failed.
    bool finalizar();
    bool finalizado() const { return m_finalizado; }
    // What the last page tells the owner to do before the first NFC-e (the IBPT table, the
    // certificate and CSC, the products' NCM) and the rows the finish creates.
    static QString proximosPassos();

    // Starts the program again; the program then ends this instance (vFechaPrograma).
    std::function<void()> reiniciar;

    Dataset& qryEmpresa() { return *m_empresa; }

private:
    void concluirConsulta(quint64 geracao, const TPessoaCNPJ& resposta);
    void semConsulta(const QString& aviso);
    bool validarCNPJ();
    bool validarContato();
    bool validarUsuario();
    void restaurar();

    TDados& m_dados;
    Dialogos& m_dialogos;
    ConsultaCNPJWeb& m_servico;
    std::unique_ptr<Dataset> m_empresa;
    Pagina m_pagina = Pagina::CNPJ;
    bool m_painel = false;
    bool m_completa = false;
    bool m_manual = false;
    bool m_finalizado = false;
    bool m_consultando = false;
    quint64 m_geracao = 0; // which lookup an answer belongs to
    // Shared with the lookups in flight: cleared when the wizard goes, so late answers are dropped.
    std::shared_ptr<AssistenteLogica*> m_ponte;
    QString m_aviso;
    QString m_senha, m_confirma;
    int m_regime = 0;
    QHash<QString, QVariant> m_copiaEmpresa, m_copiaUsuario;
};

// "Bem vindo ao Quorel.": the four pages over AssistenteLogica.
class TFEmpresaReduzido : public QDialog {
    Q_OBJECT
public:
    TFEmpresaReduzido(TDados& dados, Dialogos& dialogos, ConsultaCNPJWeb& servico, QWidget* parent = nullptr);
    AssistenteLogica& logica() { return m_logica; }
    QStackedWidget* paginas() const { return m_paginas; }
    QLineEdit* campo(const QString& nome) const;
    // "Regime Tributário" on the contact page.
    QComboBox* regime() const { return m_regime; }
    QPushButton* btnVoltar() const { return m_voltar; }
    QPushButton* btnAvancar() const { return m_avancar; }
    QPushButton* btnFinalizar() const { return m_finalizar; }
    QPushButton* btnCancelar() const { return m_cancelar; }
    QPushButton* btnExibir() const { return m_exibir; }
    QPushButton* btnAbandonar() const { return m_abandonar; }
    QWidget* painelEspera() const { return m_espera; }
    QLabel* subtitulo() const { return m_subtitulo; }

    void avancar();
    void voltar();
    void finalizar();
    void exibir();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void enter();

private:
    QLineEdit* novoCampo(QWidget* pai, const QString& nome, bool leitura = false);
    void mostrarPagina();
    void mostrarEmpresa();
    void lerPagina();

    AssistenteLogica m_logica;
    QStackedWidget* m_paginas = nullptr;
    QLabel* m_subtitulo = nullptr;
    QWidget* m_painelEmpresa = nullptr;
    QLabel* m_aviso = nullptr;
    QWidget* m_espera = nullptr;
    QPushButton* m_abandonar = nullptr;
    QHash<QString, QLineEdit*> m_campos;
    QComboBox* m_regime = nullptr;
    QPushButton *m_voltar = nullptr, *m_avancar = nullptr, *m_finalizar = nullptr, *m_cancelar = nullptr,
                *m_exibir = nullptr;
    bool m_aberto = false;
};

// The finished wizard's restart, asked here and carried out by the program once this run has let
// everything go: it re-executes its own image with the same arguments (and "--reiniciado"), in the
// same process, so that whatever waits for the program (a terminal, a session script, xvfb-run)
// keeps waiting and sees the login. A new process started beside it would leave such a wrapper to
// end, and take the display down with it.
struct Reinicio {
    bool pedido = false;
};
Reinicio& reinicioPadrao();
// Closes this run's connection (everything is committed) and asks for the restart.
void reiniciarPrograma(TDados& dados);

// Hands the shell its first-run pieces: the start-up maintenance and the wizard (which starts the
// program again when it finishes).
void registrarPrimeiraExecucao();

} // namespace quorel
