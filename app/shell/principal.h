#pragma once
// The main window and its logic: terminal registration at creation, the system load (company
// check with the first-run wizard, login, title, status texts, screen registration and rights,
// company switches), the user switch, the exit, the background update check and the start of
// the messaging helper. The logic runs without a window; TfrmPrincipal only shows its results.
//
// The tool buttons sit in a row that moves what does not fit into a "»" menu, so the window works
// from 1024x768 up.
#include "app/data/dados.h"
#include "app/shell/menu.h"
#include "app/shell/permissoes.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <functional>

class QLabel;
class QMenu;
class QStackedWidget;
class QStatusBar;
class QTimer;
class QToolButton;

namespace quorel {

class Dialogos;
class TTDI;

class PrincipalLogica {
public:
    // What the shell reaches of later subsystems. Each is optional: an empty one is skipped.
    struct Servicos {
        // TfrmExecute: the start-up maintenance.
        std::function<void(TDados&)> carregaTabelas;
        // TFEmpresaReduzido: the first-run wizard, shown modally over `pai`.
        std::function<void(TDados&, Dialogos&, QWidget* pai)> assistente;
        // The login (or the first-user form); true when there was no user. Default: ChamaLogin.
        std::function<bool(TDados&, Dialogos&, QWidget* pai)> login;
        // The update service: runs the automatic update, reporting progress texts. Empty: no
        // update service is configured (one "update" log line says so).
        std::function<void(const std::function<void(const QString&)>& progresso)> atualizaSistema;
        // "Atualiza Tabelas e Campos": runs the pending schema steps and returns what they did.
        std::function<QString(TDados&)> atualizaTabelas;
        // After each load that ends logged in: fiscal outcomes left open (NFC-e replaced in
        // contingency) are resolved at this first chance, and what still waits is said.
        std::function<void(TDados&, Dialogos&, QWidget* pai)> resolverPendenciasFiscais;
    };
    // The services start-up registers for the real program.
    static Servicos& servicosPadrao();

    enum class Carga {
        Pronta, // logged in; title, status texts and rights set
        PrimeiroUsuario, // the first-user form was shown: the load stopped there
        Encerrar, // the program must end (vFechaPrograma is set)
    };

    PrincipalLogica(TDados& dados, Dialogos& dialogos, Servicos servicos = servicosPadrao());

    // Creation: back office on, start-up maintenance, this computer's terminal row (and the
    // company's settings row), the installation settings.
    void FormCreate();
    void CarregaTabelas();
    void ConfiguraSistema();
    // True when a company exists; with none, the terminal rows are removed and the wizard runs.
    bool CriaEmpresa(QWidget* pai = nullptr);
    Carga CarregaSistema(QWidget* pai = nullptr);
    // The window caption of the loaded company; `legendaInicial` is the caption the window had
    // before its first system load.
    QString TituloEmpresa(const QString& legendaInicial);

    // Results of the last system load.
    QStringList paineis() const { return m_paineis; } // the seven status panels
    const QList<EstadoMenu>& estadosMenu() const { return m_estados; }
    bool usaPdv() const { return m_usaPdv; }
    QString legendaFiscal() const { return m_legendaFiscal; } // "NFC-e" or "SAT"
    // Items shown or hidden by the company's line of business.
    const QHash<QString, bool>& visibilidadeEmpresa() const { return m_visibilidade; }
    // The view right of a menu item after the last load (false when unknown).
    bool podeVer(const QString& item) const;
    bool vLiberaProduto = false;
    bool vLiberaPessoa = false;

    // "Deseja Sair do Sistema?": true when the program must end.
    bool Sair();
    // The update check: "Buscando Atualizações", the service's texts, then the version date.
    // `painel` receives each text of status panel 6, in order.
    void AtualizaSistema(const std::function<void(const QString&)>& painel);
    QString dataDaVersao();
    // Starts the messaging helper when its program is in the installation folder.
    bool iniciarMensageiro();
    // "Enviar Mensagem": the message sender, when present.
    bool iniciarEnvioMensagem();
    bool multiIdioma();
    // "Ajusta Campos": the names still blank in the documents filled; answers what was done.
    QString AjustaCampos();
    // "Enviar Mensagem": starts the message sender; answers why it could not (empty: started).
    QString EnviarMensagem();
    // "Treinamentos": the training link of the installation settings (empty when none).
    QString linkTreinamento();
    // Stores a new background picture in CONFIG.TELA_FUNDO.
    void gravarTelaFundo(const QString& arquivo);
    QString telaFundo();

    TDados& dados() { return m_dados; }
    Dialogos& dialogos() { return m_dialogos; }
    Servicos& servicos() { return m_servicos; }

    // Program files beside the installation.
    static const QString& programaMensageiro(); // "WhatsAppServer"
    static const QString& programaEnvioMensagem(); // "Whats"

private:
    void preencherPaineis();
    void permissoes();

    TDados& m_dados;
    Dialogos& m_dialogos;
    Servicos m_servicos;
    QStringList m_paineis;
    QList<EstadoMenu> m_estados;
    QHash<QString, bool> m_visibilidade;
    bool m_usaPdv = true;
    QString m_legendaFiscal = QStringLiteral("NFC-e");
};

// The main window.
class TfrmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    TfrmPrincipal(TDados& dados, Dialogos& dialogos, PrincipalLogica::Servicos servicos = PrincipalLogica::servicosPadrao(),
                  QWidget* parent = nullptr);
    ~TfrmPrincipal() override;

    PrincipalLogica& logica() { return m_logica; }
    // The first show: the system load, the background picture, then the update timer. False
    // when the program must end.
    bool FormShow();
    bool CarregaSistema();
    void CarregaImagem();
    // The dashboard in place of the background picture, for a user whose DASHBOARD is 'S' (when
    // a subsystem registered it under kTelaDashboard).
    void mostrarDashboard();
    // "Dashboard" (menu Movimento): the dashboard brought to the centre for a user with the item's
    // view right, whatever the user's DASHBOARD flag; opening a screen brings the tabs back.
    void abrirDashboard();
    QWidget* dashboard() const { return m_dashboard; }
    // The commands of the menu and the tool buttons, by item name.
    void executar(const QString& item);
    void MnTrocaClick();
    void MnFecharJanelasClick();
    void btnSairClick();
    // The update check that Timer3 starts in the background.
    void Timer3Timer();
    void tmrWhatsServerTimer();

    TTDI* FTDI() const { return m_tdi; }
    QStatusBar* StatusBar1() const;
    // Opens an address in the desktop's browser; false when nothing took it (tests replace it).
    std::function<bool(const QUrl&)> abrirEndereco;
    QTimer* Timer3() const { return m_timer3; }
    QTimer* tmrWhatsServer() const { return m_tmrWhats; }
    QLabel* imgBackground() const { return m_fundo; }
    QMenu* menu(const QString& nome) const;
    QAction* acao(const QString& nome) const;
    QToolButton* botao(const QString& nome) const;

signals:
    void painelAtualizacao(const QString& texto);

protected:
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void montarMenu();
    void montarBotoes(QWidget* painel);
    void aplicarCarga();
    void abrirTela(const EntradaMenu& e);
    void abrirAba(const QString& classe, const std::function<QWidget*(QWidget*)>& fabrica);
    // The registration an item opens: its own, or its variant by the company's settings.
    QString chaveDaTela(const EntradaMenu& e);
    bool permitido(const EntradaMenu& e);
    void enviarSped();
    void emConstrucao(const QString& legenda);
    // Opens the sale screen; `modo` ("DELIVERY", "RESTAURANTE") overrides the terminal row's mode.
    void comandoPdv(const QString& modo = {});
    void mostrarCorrecoes();
    void encerrar();

    TDados& m_dados;
    Dialogos& m_dialogos;
    PrincipalLogica m_logica;
    QString m_legendaInicial;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QAction*> m_acoes;
    QHash<QString, QToolButton*> m_botoes;
    QStackedWidget* m_centro = nullptr;
    QLabel* m_fundo = nullptr;
    QWidget* m_dashboard = nullptr;
    TTDI* m_tdi = nullptr;
    QList<QLabel*> m_paineis;
    QTimer* m_timer3 = nullptr;
    QTimer* m_tmrWhats = nullptr;
    bool m_saindo = false;
};

} // namespace quorel
