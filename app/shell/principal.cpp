/*
 * Starts the program's main window, loads the system for a user and turns menu commands into open
 * screens. PrincipalLogica does the work that needs no widgets of its own: it checks for a
 * company, runs the login, registers the menu, works out the rights and keeps the results.
 * TfrmPrincipal builds the menu with its items disabled, calls FormCreate, and after a complete
 * load copies those results to the menu, buttons and status bar. A command goes through executar,
 * which either handles it directly or checks the right and passes it to abrirTela, where it
 * becomes a report, a tab or a modal dialog. Both classes share one TDados, which carries the
 * current menu item and the flag that the program is ending, so that flag is tested after the
 * steps that may set it.
 */
#include "app/shell/principal.h"
#include "app/shell/gerador_dados.h"

#include "app/data/terminal.h"
#include "app/forms/dialogos.h"
#include "app/shell/login.h"
#include "app/shell/menu_comandos.h"
#include "app/shell/tabhost.h"
#include "app/shell/tradutor.h"
#include "app/shell/usuarios.h"
#include "base/errors.h"
#include "base/home.h"
#include "base/logwriter.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextBrowser>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace quorel {

namespace {

const QString kSemEmpresa = QStringLiteral("Não existe empresa cadastrada, sistema será finalizado!");

// Dates on screen the Brazilian way ("12/12/2026"), whatever the machine's locale.
QString dataBrasil(const QDate& d)
{
    return d.isValid() ? QLocale(QLocale::Portuguese, QLocale::Brazil).toString(d, QStringLiteral("dd/MM/yyyy")) : QString();
}

// An open query with rows may still stand before the first or after the last of them, so the
// cursor is tested too before a field is read.
bool temLinha(Dataset& ds)
{
    return ds.ativo() && !ds.vazio() && ds.posicao() >= 0 && ds.posicao() < ds.registros();
}

// The logged-in company's row of the shared company query.
Dataset& empresaAtual(TDados& d)
{
    Dataset& e = d.qry(QStringLiteral("qryEmpresa"));
    if (!e.ativo())
        e.abrir();
    // The query is shared, so its cursor may have been moved to another company. It is searched
    // again only when it is off the logged-in one; with idEmpresa 0 it stays where it is.
    if (d.idEmpresa != 0 && (!temLinha(e) || e.valor(QStringLiteral("CODIGO")).toInt() != d.idEmpresa))
        e.localizar(QStringLiteral("CODIGO"), d.idEmpresa);
    return e;
}

QString textoEmpresa(TDados& d, const char* campo)
{
    Dataset& e = empresaAtual(d);
    return temLinha(e) ? e.texto(QString::fromLatin1(campo)) : QString();
}

QString textoParametro(TDados& d, const char* campo)
{
    Dataset& p = d.qry(QStringLiteral("qryParametro"));
    if (!p.ativo())
        p.abrir();
    // Unlike the company, no particular row is wanted here: if the cursor is on none, the first is
    // taken. An empty table gives an empty text.
    if (!temLinha(p) && !p.vazio())
        p.primeiro();
    return temLinha(p) ? p.texto(QString::fromLatin1(campo)) : QString();
}

// Returns false when the file is missing, is a folder or cannot be started. The program is started
// detached, so it goes on running after this one ends.
bool iniciarPrograma(const QString& nome)
{
    const QString caminho = Home::caminho(nome);
    if (!QFileInfo(caminho).isFile())
        return false;
    return QProcess::startDetached(caminho, {}, Home::pasta());
}

// The row of tool buttons. It never sets the window's minimum width: the buttons that do not fit
// go into the "»" menu at its end, and "Sair" keeps its place at the right whatever the width.
// Whether a button shows at all stays the rights' business (its own visibility): a button out of
// room is only moved out of view and taken out of the tab order, never hidden.
class BarraBotoes : public QWidget {
public:
    explicit BarraBotoes(QWidget* pai)
        : QWidget(pai)
    {
        setObjectName(QStringLiteral("pnBotoes"));
        // The Ignored policy lets the layout make the bar narrower than its size hint, which is
        // what leaves room for arrumar to move buttons into the menu.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_mais = new QToolButton(this);
        m_mais->setObjectName(QStringLiteral("btnMaisBotoes"));
        m_mais->setText(QStringLiteral("»"));
        m_mais->setToolTip(QStringLiteral("Mais botões"));
        m_mais->setPopupMode(QToolButton::InstantPopup);
        m_mais->setMenu(new QMenu(m_mais));
        m_mais->setMinimumSize(32, kAltura);
        m_mais->hide();
    }
    // The button must already be a child of this bar, since arrumar places it in the bar's own
    // coordinates. The filter reports when its visibility changes.
    void adicionar(QToolButton* b, bool fixo)
    {
        (fixo ? m_fixos : m_botoes) << b;
        b->installEventFilter(this);
    }
    QToolButton* mais() const { return m_mais; }
    // The buttons in the "»" menu now.
    QList<QToolButton*> foraDeVista() const { return m_fora; }
    // isHidden() tells whether the button itself was hidden. isVisible() would be false for all of
    // them until the window is shown, and the hint would come out too small.
    QSize sizeHint() const override
    {
        int largura = 2 * kMargem;
        for (QToolButton* b : m_botoes + m_fixos)
            if (!b->isHidden())
                largura += b->sizeHint().width() + kEspaco;
        return {largura, kAltura + 2 * kMargem};
    }
    QSize minimumSizeHint() const override { return {2 * kMargem + m_mais->minimumWidth(), kAltura + 2 * kMargem}; }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        arrumar();
    }
    // These two events report a change of the button's own visibility, even while the window is
    // not on screen. The arrangement is queued, so it runs after the current code has finished
    // setting the buttons. The "»" button has no filter, so showing it does not start another
    // round.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent) {
            updateGeometry();
            QMetaObject::invokeMethod(
                this, [this] { arrumar(); }, Qt::QueuedConnection);
        }
        return QWidget::eventFilter(o, e);
    }

private:
    static constexpr int kMargem = 4;
    static constexpr int kEspaco = 2;
    static constexpr int kAltura = 48;

    static int largura(QToolButton* b) { return qMax(b->sizeHint().width(), b->minimumWidth()); }

    void arrumar()
    {
        QList<QToolButton*> visiveis, fixos;
        for (QToolButton* b : m_botoes)
            if (!b->isHidden())
                visiveis << b;
        for (QToolButton* b : m_fixos)
            if (!b->isHidden())
                fixos << b;
        // The fixed buttons from the right edge.
        int direita = width() - kMargem;
        // Walked from the end, so the fixed button added last stands furthest to the right.
        for (auto it = fixos.crbegin(); it != fixos.crend(); ++it) {
            direita -= largura(*it);
            (*it)->setGeometry(direita, kMargem, largura(*it), kAltura);
            direita -= kEspaco;
        }
        int total = 0;
        for (QToolButton* b : visiveis)
            total += largura(b) + kEspaco;
        // Room for "»" is set aside only when the row does not fit. With width 400 and one fixed
        // button of 72, direita ends at 322. Four buttons of 100 need 4 + 408 = 412, so limite
        // becomes 322 - 32 - 2 = 288. Two buttons end at 104 and 206; the third would end at 308,
        // so it and the fourth go to the menu.
        const bool cabe = kMargem + total <= direita;
        const int limite = cabe ? direita : direita - m_mais->minimumWidth() - kEspaco;
        int x = kMargem;
        m_fora.clear();
        // The menu is filled from nothing at each arrangement; otherwise a button out of view
        // would be listed once more after each resize.
        m_mais->menu()->clear();
        for (QToolButton* b : visiveis) {
            const int w = largura(b);
            // Once one button has not fitted, the later ones go to the menu too, even a narrow one
            // that would fit. This keeps the order of the row.
            if (m_fora.isEmpty() && x + w <= limite) {
                b->setGeometry(x, kMargem, w, kAltura);
                b->setFocusPolicy(Qt::TabFocus);
                x += w + kEspaco;
                continue;
            }
            // Out of room: out of view, reachable through "»".
            b->setGeometry(width() + kMargem, kMargem, w, kAltura);
            b->setFocusPolicy(Qt::NoFocus);
            m_fora << b;
            QAction* a = m_mais->menu()->addAction(b->text());
            QPointer<QToolButton> alvo(b);
            // click() sends the button's own signal, so the menu entry runs the same command that
            // montarBotoes connected.
            QObject::connect(a, &QAction::triggered, b, [alvo] {
                if (alvo)
                    alvo->click();
            });
        }
        m_mais->setVisible(!m_fora.isEmpty());
        if (!m_fora.isEmpty())
            m_mais->setGeometry(limite + kEspaco, kMargem, m_mais->minimumWidth(), kAltura);
    }

    QList<QToolButton*> m_botoes, m_fixos, m_fora;
    QToolButton* m_mais = nullptr;
};

// The screens of this subsystem that are built, registered once for the menu.
void registrarTelasDoShell()
{
    static bool feito = false;
    if (feito)
        return;
    // The flag is set before registering, and each key is tested as well, so a screen registered
    // earlier under the same key is kept.
    feito = true;
    if (!telaRegistrada(QStringLiteral("MnUsuarios")))
        registrarTela(QStringLiteral("MnUsuarios"), QStringLiteral("TFrmUsuarios"), [](TDados& d, Dialogos& g, QWidget* p) {
            auto* f = new TFrmUsuarios(d, g, p);
            d.aUsuario = QStringLiteral("Principal");
            return f;
        });
    if (!telaRegistrada(QStringLiteral("MMPermisses")))
        registrarTela(QStringLiteral("MMPermisses"), QStringLiteral("TfrmPermissoes"),
                      [](TDados& d, Dialogos& g, QWidget* p) { return new TfrmPermissoes(d, g, p); });
    if (!telaRegistrada(QStringLiteral("MnAlterarSenha")))
        registrarTela(QStringLiteral("MnAlterarSenha"), QStringLiteral("TFrmTrocaSenha"),
                      [](TDados& d, Dialogos& g, QWidget* p) { return new TFrmTrocaSenha(d, g, p); });
}

} // namespace

// --- logic -------------------------------------------------------------------------------------

PrincipalLogica::Servicos& PrincipalLogica::servicosPadrao()
{
    // One instance serves the whole program and is returned by reference, so a service set on it
    // is there for those who copy it later. Only login is filled in here; the code that uses the
    // others tests whether they are set.
    static Servicos s = [] {
        Servicos r;
        r.login = [](TDados& d, Dialogos& g, QWidget* p) { return ChamaLogin(d, g, p); };
        return r;
    }();
    return s;
}

const QString& PrincipalLogica::programaMensageiro()
{
    static const QString nome = QStringLiteral("WhatsAppServer");
    return nome;
}

const QString& PrincipalLogica::programaEnvioMensagem()
{
    static const QString nome = QStringLiteral("Whats");
    return nome;
}

PrincipalLogica::PrincipalLogica(TDados& dados, Dialogos& dialogos, Servicos servicos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_servicos(std::move(servicos))
{
}

// Runs from the window's constructor, before anybody has logged in, so it deals with what belongs
// to the machine: the tables, this computer's terminal row and the general parameters. The
// computer's name must be set as a parameter before the terminal query is opened.
void PrincipalLogica::FormCreate()
{
    m_dados.vRetaguarda = true;
    m_dados.vFechaPrograma = false;
    CarregaTabelas();
    Dataset& t = m_dados.qry(QStringLiteral("qryTerminal"));
    t.fechar();
    t.setParametro(QStringLiteral("NOME"), TDados::Getcomputer());
    t.abrir();
    m_dados.CriaTerminal();
    ConfiguraSistema();
}

void PrincipalLogica::CarregaTabelas()
{
    if (m_servicos.carregaTabelas)
        m_servicos.carregaTabelas(m_dados);
}

// Closing first makes the query read the parameters again, so a change made since the last opening
// is seen.
void PrincipalLogica::ConfiguraSistema()
{
    Dataset& p = m_dados.qry(QStringLiteral("qryParametro"));
    p.fechar();
    p.abrir();
}

// Returns false when the program has to end. The lambda asks the database at each call, so the
// second test sees a company that the assistant has just created.
bool PrincipalLogica::CriaEmpresa(QWidget* pai)
{
    const auto existe = [this] {
        return m_dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM EMPRESA")).isValid();
    };
    if (!existe()) {
        m_dados.LimpaTerminais();
        if (m_servicos.assistente)
            m_servicos.assistente(m_dados, m_dialogos, pai);
        // A finished wizard starts the program again and this instance ends.
        if (m_dados.vFechaPrograma)
            return false;
    }
    if (existe())
        return true;
    m_dialogos.mensagem(kSemEmpresa, Dialogos::Tipo::Aviso);
    m_dados.vFechaPrograma = true;
    // The program is ending at this point, so a failure to update the terminal row is dropped.
    try {
        m_dados.AtualizaTerminal();
    } catch (const std::exception&) {
    }
    return false;
}

// Runs at start-up and again when the user is changed, so its steps must bear being repeated.
// Panels and rights come after the login because they read the user and the company it sets. An
// error in these later steps is not caught here; the window's CarregaSistema shows it.
PrincipalLogica::Carga PrincipalLogica::CarregaSistema(QWidget* pai)
{
    if (!CriaEmpresa(pai)) {
        try {
            // A finished wizard has already let the database go for the new instance.
            if (m_dados.Conexao.aberta())
                m_dados.AtualizaTerminal();
        } catch (const std::exception&) {
        }
        m_dados.vFechaPrograma = true;
        return Carga::Encerrar;
    }
    // The request to close wins over the login's result. A true result ends the load as
    // PrimeiroUsuario, before the rights are worked out, so the menus keep the state they had.
    // Without a login service the load goes on.
    const bool semUsuario = m_servicos.login ? m_servicos.login(m_dados, m_dialogos, pai) : false;
    if (m_dados.vFechaPrograma)
        return Carga::Encerrar;
    if (semUsuario)
        return Carga::PrimeiroUsuario;

    preencherPaineis();
    permissoes();
    m_usaPdv = textoEmpresa(m_dados, "USA_PDV") == QLatin1String("S");

    // The fiscal item names the document the company issues at the counter.
    Dataset& cfg = m_dados.qry(QStringLiteral("qryConfig"));
    // Closing the query while it is being edited would lose the unsaved changes, so in that case
    // the open row is used as it is.
    if (!cfg.editando()) {
        cfg.fechar();
        cfg.setParametro(QStringLiteral("ID"), m_dados.idEmpresa);
        cfg.abrir();
    }
    // Without a configuration row the text is "NFC-e". It does more than label the item:
    // chaveDaTela also uses it to choose which screen opens.
    m_legendaFiscal = temLinha(cfg) && cfg.texto(QStringLiteral("TIPO_APLICATIVO")) == QLatin1String("S")
        ? QStringLiteral("SAT")
        : QStringLiteral("NFC-e");
    // Both read m_estados, so they must follow permissoes(). aplicarCarga later replaces them with
    // what the tool buttons show.
    vLiberaProduto = podeVer(QStringLiteral("MNProdutos"));
    vLiberaPessoa = podeVer(QStringLiteral("MnPessoas"));
    m_dados.AtualizaTerminal();
    return Carga::Pronta;
}

void PrincipalLogica::preencherPaineis()
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    // The last entry keeps its earlier text: value(6) is read from the old list before the
    // assignment, and gives an empty text on the first load. The fourth takes its date from the
    // program file itself.
    m_paineis = QStringList {
        QStringLiteral("Quorel"),
        QStringLiteral("Usuário: ") + m_dados.vUsuario,
        QStringLiteral("IP: ") + ipLocal(),
        QStringLiteral("Atualizado em: ") + dataBrasil(exe.lastModified().date()),
        QStringLiteral("Versão:") + TDados::GetBuildInfo(),
        QString(),
        m_paineis.value(6),
    };
}

// The three calls must keep this order: the screens are registered, then each user gets the
// missing rows, and then the states are read from them.
void PrincipalLogica::permissoes()
{
    const QList<ItemMenu> itens = itensDaTabela();
    InsereTela(m_dados, itens);
    m_dados.AjustaPermissoes();
    m_estados = HabilitaMenus(m_dados, itens, m_dados.idUsuario);
    // These depend on the company and not on the user, so they are kept apart from the rights. An
    // item shown by them is still disabled if the user lacks the right.
    m_visibilidade.clear();
    const bool semente = textoEmpresa(m_dados, "VENDA_SEMENTE") == QLatin1String("S");
    const bool roupa = textoEmpresa(m_dados, "LOJA_ROUPA") == QLatin1String("S");
    m_visibilidade.insert(QStringLiteral("MNPedidodeSementes"), semente);
    m_visibilidade.insert(QStringLiteral("MNPedidodeSal"), semente);
    m_visibilidade.insert(QStringLiteral("MNTipodeTecido"), roupa);
}

// Reads the right where HabilitaMenus put it: in visivel for a menu-bar menu, in habilitado for a
// deeper item. A name that is not listed is refused, and so is everything before the first load.
bool PrincipalLogica::podeVer(const QString& item) const
{
    for (const EstadoMenu& e : m_estados)
        if (e.nome == item)
            return e.nivel == 0 ? e.visivel : e.habilitado;
    return false;
}

// Title "A", subtitle "B" and company "C" give "A | B | C". A title of nothing but blanks falls
// back to the window's first caption and the company's name.
QString PrincipalLogica::TituloEmpresa(const QString& legendaInicial)
{
    const QString fantasia = textoEmpresa(m_dados, "FANTASIA");
    const QString titulo = textoParametro(m_dados, "TITULO_SISTEMA");
    if (!titulo.trimmed().isEmpty())
        return titulo + QStringLiteral(" | ") + textoParametro(m_dados, "SUB_TITULO_SISTEMA") + QStringLiteral(" | ")
            + fantasia;
    return legendaInicial + QStringLiteral(" | ") + fantasia;
}

// Returns true once the user has confirmed, even if the terminal row could not be updated: that
// error is shown but does not keep the program open. The window is closed by the caller.
bool PrincipalLogica::Sair()
{
    if (!m_dialogos.confirmar(QStringLiteral("Deseja Sair do Sistema?"), QStringLiteral("Confirmação")))
        return false;
    try {
        m_dados.AtualizaTerminal();
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
    }
    m_dados.vFechaPrograma = true;
    return true;
}

QString PrincipalLogica::dataDaVersao()
{
    // The terminal's name may still be blank, and then the computer's name is used. A failed query
    // gives an empty text, so the panel shows its label without a date.
    try {
        const QVariant v = m_dados.Conexao.valor(
            QStringLiteral("SELECT DT_VERSAO FROM VENDAS_TERMINAIS WHERE NOME = ?"),
            {m_dados.nometerminal.isEmpty() ? TDados::Getcomputer() : m_dados.nometerminal});
        return v.toString(); // text, as the updater wrote it
    } catch (const std::exception&) {
        return {};
    }
}

// Runs in the caller's thread and returns when the search is over; Timer3Timer takes its own way
// for the search at start-up. painel is called without a test, so it must be set. The version date
// is reported only after a search that did not fail.
void PrincipalLogica::AtualizaSistema(const std::function<void(const QString&)>& painel)
{
    painel(QStringLiteral("Buscando Atualizações"));
    try {
        if (m_servicos.atualizaSistema) {
            m_servicos.atualizaSistema(painel);
        } else {
            const QString t = QStringLiteral("Nenhum serviço de atualização configurado nesta instalação.");
            LogWriter::padrao().info(QStringLiteral("update"), t);
            painel(t);
        }
    } catch (const std::exception& e) {
        // The update never stops the program; it says why it did not finish.
        painel(QStringLiteral("A busca de atualizações falhou: ") + QString::fromUtf8(e.what()));
        return;
    } catch (...) {
        painel(QStringLiteral("A busca de atualizações falhou."));
        return;
    }
    painel(QStringLiteral("Data da versão: ") + dataDaVersao());
}

bool PrincipalLogica::iniciarMensageiro()
{
    return iniciarPrograma(programaMensageiro());
}

bool PrincipalLogica::iniciarEnvioMensagem()
{
    return iniciarPrograma(programaEnvioMensagem());
}

bool PrincipalLogica::multiIdioma()
{
    return textoEmpresa(m_dados, "MULTI_IDIOMA") == QLatin1String("S");
}

QString PrincipalLogica::AjustaCampos()
{
    // The document names still blank that the adjustment fills (their person or product is set).
    const auto embranco = [this] {
        // RDB$DATABASE is Firebird's table of exactly one row, so the eight counts come back added
        // up in a single value.
        return m_dados.Conexao
            .valor(QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM ORCAMENTO WHERE CLIENTE IS NULL AND FK_CLIENTE IS NOT NULL)"
                " + (SELECT COUNT(*) FROM ORCAMENTO_ITEM WHERE DESCRICAO IS NULL AND FK_PRODUTO IS NOT NULL)"
                " + (SELECT COUNT(*) FROM NFE_MASTER WHERE NOME IS NULL AND ID_CLIENTE IS NOT NULL)"
                " + (SELECT COUNT(*) FROM NFE_DETALHE WHERE DESCRICAO IS NULL AND ID_PRODUTO IS NOT NULL)"
                " + (SELECT COUNT(*) FROM OS_MASTER WHERE NOME IS NULL AND FK_CLIENTE IS NOT NULL)"
                " + (SELECT COUNT(*) FROM OS_DETALHE WHERE DISCRIMINACAO IS NULL AND FK_PRODUTO IS NOT NULL)"
                " + (SELECT COUNT(*) FROM COMPRA WHERE NOME IS NULL AND FORNECEDOR IS NOT NULL)"
                " + (SELECT COUNT(*) FROM COMPRA_ITENS WHERE DESCRICAO IS NULL AND FK_PRODUTO IS NOT NULL) FROM RDB$DATABASE"))
            .toInt();
    };
    // The result is the difference between two counts: 12 blank names before and 2 after are
    // reported as 10. Rows blanked by others in the meantime could make it negative, hence the
    // floor of 0.
    const int antes = embranco();
    for (const char* chave : {"orcamento", "nfe", "os", "compra"})
        m_dados.AjustaCamposNovos(QString::fromLatin1(chave));
    const int total = std::max(0, antes - embranco());
    const QString onde = QStringLiteral(" (orçamentos, NF-e, ordens de serviço e compras).");
    if (total == 0)
        return QStringLiteral("Campos ajustados: nenhum nome de cliente, fornecedor ou produto estava em branco") + onde;
    // The wording follows the number: 1 gives "1 registro em branco recebeu", 3 gives "3 registros
    // em branco receberam".
    return QStringLiteral("Campos ajustados: %1 %2 em branco %3 o nome atual do cliente, fornecedor ou produto")
               .arg(total)
               .arg(total == 1 ? QStringLiteral("registro") : QStringLiteral("registros"),
                    total == 1 ? QStringLiteral("recebeu") : QStringLiteral("receberam"))
        + onde;
}

// An empty text means that the program was started; any other text is the reason to show to the
// user.
QString PrincipalLogica::EnviarMensagem()
{
    if (iniciarEnvioMensagem())
        return {};
    return QStringLiteral("O envio de mensagens não está instalado: o programa \"%1\" não foi encontrado na pasta do "
                          "sistema (%2).")
        .arg(programaEnvioMensagem(), Home::pasta());
}

QString PrincipalLogica::linkTreinamento()
{
    return textoParametro(m_dados, "LINK_TREINAMENTO").trimmed();
}

QString PrincipalLogica::telaFundo()
{
    return textoParametro(m_dados, "TELA_FUNDO");
}

// Stores the path and not the picture, so the file has to stay where it is for CarregaImagem to
// find it later. It needs a parameter row to edit and throws when there is none.
void PrincipalLogica::gravarTelaFundo(const QString& arquivo)
{
    Dataset& p = m_dados.qry(QStringLiteral("qryParametro"));
    if (!p.ativo())
        p.abrir();
    if (p.vazio())
        throw Erro(QStringLiteral("As configurações do sistema não estão cadastradas."));
    if (!temLinha(p))
        p.primeiro();
    Transacao t(m_dados.Conexao);
    p.editar();
    p.definir(QStringLiteral("TELA_FUNDO"), arquivo);
    p.gravar();
    t.commit();
}

// --- window ------------------------------------------------------------------------------------

TfrmPrincipal::TfrmPrincipal(TDados& dados, Dialogos& dialogos, PrincipalLogica::Servicos servicos, QWidget* parent)
    : QMainWindow(parent)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_logica(dados, dialogos, std::move(servicos))
{
    abrirEndereco = [](const QUrl& u) { return QDesktopServices::openUrl(u); };
    // The screens must be registered before a command can run, since abrirTela finds them by their
    // key.
    registrarTelasDoShell();
    setObjectName(QStringLiteral("frmPrincipal"));
    m_legendaInicial = windowTitle();
    resize(1024, 700);

    montarMenu();

    auto* corpo = new QWidget(this);
    auto* layout = new QVBoxLayout(corpo);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* botoes = new BarraBotoes(corpo);
    montarBotoes(botoes);
    layout->addWidget(botoes);
    m_centro = new QStackedWidget(corpo);
    m_centro->setObjectName(QStringLiteral("pnCentral"));
    m_fundo = new QLabel(m_centro);
    m_fundo->setObjectName(QStringLiteral("imgBackground"));
    m_fundo->setAlignment(Qt::AlignCenter);
    m_fundo->setText(QStringLiteral("Quorel"));
    QFont f = m_fundo->font();
    f.setPointSize(36);
    f.setBold(true);
    m_fundo->setFont(f);
    m_fundo->installEventFilter(this);
    m_centro->addWidget(m_fundo);
    layout->addWidget(m_centro, 1);
    setCentralWidget(corpo);

    auto* barra = new QStatusBar(this);
    barra->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(barra);
    // The first five panels are filled from PrincipalLogica::paineis() by position, and the last
    // shows the update texts. The width 50 also marks the panel that takes the remaining room.
    for (int largura : {100, 170, 120, 180, 120, 192, 50}) {
        auto* painel = new QLabel(barra);
        painel->setMinimumWidth(largura);
        painel->setFrameShape(QFrame::StyledPanel);
        barra->addWidget(painel, largura == 50 ? 1 : 0);
        m_paineis << painel;
    }
    connect(this, &TfrmPrincipal::painelAtualizacao, m_paineis.last(), &QLabel::setText);

    // Both timers fire once. FormShow starts this one, and its handler starts the other, so the
    // messenger program is tried about 10 seconds after the window is ready.
    m_timer3 = new QTimer(this);
    m_timer3->setObjectName(QStringLiteral("Timer3"));
    m_timer3->setSingleShot(true);
    m_timer3->setInterval(5000);
    connect(m_timer3, &QTimer::timeout, this, &TfrmPrincipal::Timer3Timer);
    m_tmrWhats = new QTimer(this);
    m_tmrWhats->setObjectName(QStringLiteral("tmrWhatsServer"));
    m_tmrWhats->setSingleShot(true);
    m_tmrWhats->setInterval(5000);
    connect(m_tmrWhats, &QTimer::timeout, this, &TfrmPrincipal::tmrWhatsServerTimer);

    // Installed on the application, so the keys handled in eventFilter also work while a dialog or
    // a tab has the focus.
    qApp->installEventFilter(this);
    m_logica.FormCreate();
}

TfrmPrincipal::~TfrmPrincipal()
{
    // Taken off before the members are destroyed, so no event reaches eventFilter in a
    // half-destroyed window.
    qApp->removeEventFilter(this);
}

QStatusBar* TfrmPrincipal::StatusBar1() const
{
    return statusBar();
}

QMenu* TfrmPrincipal::menu(const QString& nome) const
{
    return m_menus.value(nome);
}

// A menu-bar menu has its action inside the QMenu, so the menus are tried first. An unknown name
// gives null.
QAction* TfrmPrincipal::acao(const QString& nome) const
{
    if (QMenu* m = m_menus.value(nome))
        return m->menuAction();
    return m_acoes.value(nome);
}

QToolButton* TfrmPrincipal::botao(const QString& nome) const
{
    return m_botoes.value(nome);
}

void TfrmPrincipal::montarMenu()
{
    QMenuBar* barra = menuBar();
    barra->setObjectName(QStringLiteral("MainMenu1"));
    // A menu must come before its items in the table, because the parent is looked up among the
    // menus already built; an entry whose parent is not there is skipped. Only menu-bar menus are
    // put in m_menus, so the items built here stand directly under them.
    for (const EntradaMenu& e : tabelaMenu()) {
        if (e.pai.isEmpty()) {
            QMenu* m = barra->addMenu(e.legenda);
            m->setObjectName(e.nome);
            m->menuAction()->setObjectName(e.nome);
            // Nothing is shown before the user's rights are applied.
            m->menuAction()->setVisible(false);
            m_menus.insert(e.nome, m);
            continue;
        }
        QMenu* pai = m_menus.value(e.pai);
        if (!pai)
            continue;
        if (e.legenda == QLatin1String("-")) {
            QAction* s = pai->addSeparator();
            s->setObjectName(e.nome);
            continue;
        }
        QAction* a = pai->addAction(e.legenda);
        a->setObjectName(e.nome);
        a->setVisible(e.visivel);
        // Items start disabled, which also keeps their shortcuts from firing, until aplicarMenus
        // enables those the user has a right to.
        a->setEnabled(false);
        if (!e.atalho.isEmpty())
            a->setShortcut(QKeySequence(e.atalho));
        // The name is copied for the lambda, which runs long after this loop has ended.
        const QString nome = e.nome;
        connect(a, &QAction::triggered, this, [this, nome] { executar(nome); });
        m_acoes.insert(e.nome, a);
    }
}

void TfrmPrincipal::montarBotoes(QWidget* painel)
{
    // The cast is unchecked, so the panel passed in must be a BarraBotoes, as the constructor's
    // is.
    auto* barra = static_cast<BarraBotoes*>(painel);
    for (const BotaoFerramenta& b : tabelaBotoes()) {
        auto* t = new QToolButton(painel);
        t->setObjectName(b.nome);
        t->setText(b.legenda);
        t->setMinimumSize(72, 48);
        t->setToolButtonStyle(Qt::ToolButtonTextOnly);
        const QString nome = b.nome;
        const QString item = b.item;
        // Two buttons have their own handler. The others act as if their menu item had been
        // chosen, and so pass the same checks in executar.
        connect(t, &QToolButton::clicked, this, [this, nome, item] {
            if (nome == QLatin1String("btnSair"))
                btnSairClick();
            else if (nome == QLatin1String("btnPDV"))
                comandoPdv();
            else
                executar(item);
        });
        // The buttons that follow a right stay hidden until the rights are applied; "Mobile" is
        // hidden at design and shown only by its right.
        const bool sempre = nome == QLatin1String("btnNFCe") || nome == QLatin1String("BtnFecharJanelas")
            || nome == QLatin1String("btnSair");
        t->setVisible(sempre);
        barra->adicionar(t, nome == QLatin1String("btnSair"));
        m_botoes.insert(b.nome, t);
    }
}

// Returns false when the program is ending, and then nothing below may run. After a load that
// stopped with an error, or without a first user, it still returns true unless closing was asked
// for. A failure in the pending fiscal documents is shown as a warning and start-up goes on.
bool TfrmPrincipal::FormShow()
{
    if (!CarregaSistema())
        return false;
    CarregaImagem();
    mostrarDashboard();
    if (const auto& resolver = m_logica.servicos().resolverPendenciasFiscais) {
        try {
            resolver(m_dados, m_dialogos, this);
        } catch (const std::exception& e) {
            m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Aviso);
        }
    }
    m_timer3->start();
    return true;
}

// Creates the dashboard at start-up if its screen is registered, it does not exist yet and the
// user's own flag is 'S'. If the factory throws, m_dashboard stays null, and abrirDashboard can
// try again later.
void TfrmPrincipal::mostrarDashboard()
{
    const TelaRegistrada* tela = telaRegistrada(QString::fromLatin1(kTelaDashboard));
    if (!tela || m_dashboard)
        return;
    try {
        // The flag column comes back padded to the connection's character width.
        if (m_dados.Conexao.valor(QStringLiteral("SELECT DASHBOARD FROM USUARIOS WHERE CODIGO = ?"), {m_dados.idUsuario}).toString().trimmed()
            != QLatin1String("S"))
            return;
        m_dashboard = tela->fabrica(m_dados, m_dialogos, m_centro);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
        return;
    }
    m_centro->addWidget(m_dashboard);
    // Brought to the front only over the background, so it does not cover a tab.
    if (m_centro->currentWidget() == m_fundo)
        m_centro->setCurrentWidget(m_dashboard);
}

// Opened by command, the dashboard depends on the right to its menu item and not on the user's
// flag read by mostrarDashboard. It is created once and afterwards just brought forward.
void TfrmPrincipal::abrirDashboard()
{
    const TelaRegistrada* tela = telaRegistrada(QString::fromLatin1(kTelaDashboard));
    if (!tela || !tela->fabrica) {
        emConstrucao(QStringLiteral("Dashboard"));
        return;
    }
    if (!m_logica.podeVer(QStringLiteral("MnDashboard"))) {
        m_dialogos.mensagem(QStringLiteral("Usuário sem permissão para acessar \"Dashboard\"."), Dialogos::Tipo::Aviso);
        return;
    }
    if (!m_dashboard) {
        m_dashboard = tela->fabrica(m_dados, m_dialogos, m_centro);
        m_centro->addWidget(m_dashboard);
    }
    m_centro->setCurrentWidget(m_dashboard);
}

// Returns whether the program goes on, which is not the same as a complete load: an error or a
// missing first user also gives true, with no new rights applied, unless closing was asked for.
bool TfrmPrincipal::CarregaSistema()
{
    PrincipalLogica::Carga carga;
    try {
        carga = m_logica.CarregaSistema(this);
    } catch (const std::exception& e) {
        // The load stops here; the menus stay as they were (hidden before the first load).
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
        return !m_dados.vFechaPrograma;
    }
    if (carga == PrincipalLogica::Carga::Encerrar) {
        encerrar();
        return false;
    }
    if (carga == PrincipalLogica::Carga::PrimeiroUsuario)
        return !m_dados.vFechaPrograma;
    aplicarCarga();
    return true;
}

// Later steps override earlier ones, so the order counts: first the rights, then the company's
// settings, then the sale-point switch. aplicarMenus may show the PDV button again at each load,
// which is why it is hidden after it.
void TfrmPrincipal::aplicarCarga()
{
    setWindowTitle(m_logica.TituloEmpresa(m_legendaInicial));
    const QStringList textos = m_logica.paineis();
    for (int i = 0; i < 5 && i < textos.size(); ++i)
        m_paineis[i]->setText(textos[i]);
    aplicarMenus(this, m_logica.estadosMenu());
    for (auto it = m_logica.visibilidadeEmpresa().cbegin(); it != m_logica.visibilidadeEmpresa().cend(); ++it)
        if (QAction* a = m_acoes.value(it.key()))
            a->setVisible(it.value());
    if (!m_logica.usaPdv()) {
        // The menu item stays hidden until the program starts again; the button follows the
        // rights at every load.
        if (QAction* a = m_acoes.value(QStringLiteral("MnPDV")))
            a->setVisible(false);
        m_botoes.value(QStringLiteral("btnPDV"))->setVisible(false);
    }
    if (QAction* a = m_acoes.value(QStringLiteral("MnNFCe")))
        a->setText(m_logica.legendaFiscal());
    // isHidden() gives the button's own state even if the window is not on screen yet. Both
    // buttons must exist in the toolbar's table.
    m_logica.vLiberaProduto = !m_botoes.value(QStringLiteral("btnProdutos"))->isHidden();
    m_logica.vLiberaPessoa = !m_botoes.value(QStringLiteral("btnPessoas"))->isHidden();
}

// A blank path, a missing file or an unreadable picture leaves the background as it was. A picture
// that loads takes the place of the label's text.
void TfrmPrincipal::CarregaImagem()
{
    const QString arquivo = m_logica.telaFundo();
    if (arquivo.isEmpty() || !QFileInfo::exists(arquivo))
        return;
    QPixmap p(arquivo);
    if (!p.isNull())
        m_fundo->setPixmap(p);
}

// m_saindo must be set before close(), so that closeEvent does not update the terminal row. exit()
// then ends the event loop even if another window is still open.
void TfrmPrincipal::encerrar()
{
    m_saindo = true;
    m_dados.vFechaPrograma = true;
    close();
    QCoreApplication::exit(0);
}

void TfrmPrincipal::emConstrucao(const QString& legenda)
{
    m_dialogos.mensagem(mensagemEmConstrucao(legenda), Dialogos::Tipo::Informacao);
}

void TfrmPrincipal::abrirAba(const QString& classe, const std::function<QWidget*(QWidget*)>& fabrica)
{
    if (!m_tdi) {
        // The host is created for the first tab screen, which becomes its default screen.
        m_tdi = new TTDI(m_centro);
        m_tdi->SetMostrarMenuPopup(true);
        // An error while reading the components of a screen is dropped, so the tab can still be
        // used.
        connect(m_tdi, &TTDI::telaAtivada, this, [this](QWidget* tela) {
            try {
                m_dados.GetComponentes(tela);
            } catch (const std::exception&) {
            }
        });
        // Esc on the last tab: the dashboard (or the background picture) comes back; the empty
        // host stays behind it for the next screen.
        connect(m_tdi, &TTDI::semAbas, this, [this] {
            m_centro->setCurrentWidget(m_dashboard ? m_dashboard : static_cast<QWidget*>(m_fundo));
        });
        m_centro->addWidget(m_tdi);
        m_centro->setCurrentWidget(m_tdi);
        m_tdi->SetFormPadrao(classe, fabrica);
        return;
    }
    // The dashboard or the background may be in front, so the host is brought forward before the
    // screen opens in it.
    m_centro->setCurrentWidget(m_tdi);
    m_tdi->MostrarFormulario(classe, fabrica);
}

// Gives the key in the screen registry. It can differ from the item's name: with "SAT" as fiscal
// caption, "MnNFCe" gets the SAT suffix. The right is still checked by the item's own name.
QString TfrmPrincipal::chaveDaTela(const EntradaMenu& e)
{
    // Two items open one of two screens by the company's settings.
    if (e.nome == QLatin1String("MnNFCe") && m_logica.legendaFiscal() == QLatin1String("SAT"))
        return e.nome + QLatin1String(kVarianteSat);
    if (e.nome == QLatin1String("MNServicos") && textoEmpresa(m_dados, "LOJA_ROUPA") == QLatin1String("S"))
        return e.nome + QLatin1String(kVarianteRoupa);
    return e.nome;
}

void TfrmPrincipal::abrirTela(const EntradaMenu& e)
{
    // These values are set before the screen is created, because it may read them while it is
    // being built; UpdateTela, for one, needs aMenu. An entry that gives no value leaves the
    // earlier one in place.
    if (e.aMenu)
        m_dados.aMenu = e.nome;
    if (e.aTag != 0)
        m_dados.aTag = e.aTag;
    if (!e.tela.isEmpty())
        m_dados.tela = e.tela;
    if (e.modo == ModoTela::Relatorio) {
        abrirRelatorio(m_dados, m_dialogos, e.nome, this);
        return;
    }
    const TelaRegistrada* tela = telaRegistrada(chaveDaTela(e));
    if (!tela || !tela->fabrica) {
        emConstrucao(e.legenda);
        return;
    }
    if (e.modo == ModoTela::Aba) {
        // The factory is copied into the lambda, so the host can call it without depending on the
        // registry entry.
        const FabricaTela fabrica = tela->fabrica;
        abrirAba(tela->classe, [this, fabrica](QWidget* pai) { return fabrica(m_dados, m_dialogos, pai); });
        return;
    }
    // Modal: created for this use and released afterwards, also after an error.
    std::unique_ptr<QWidget> w;
    // A screen that is no QDialog cannot run modally, so it gets the "under construction" message.
    // In either case the pointer releases it on leaving.
    try {
        w.reset(tela->fabrica(m_dados, m_dialogos, this));
        if (auto* d = qobject_cast<QDialog*>(w.get()))
            d->exec();
        else if (w)
            emConstrucao(e.legenda);
    } catch (const std::exception& ex) {
        m_dialogos.mensagem(QString::fromUtf8(ex.what()), Dialogos::Tipo::Erro);
    }
}

// Shows the refusal itself, so the caller has only to stop on false.
bool TfrmPrincipal::permitido(const EntradaMenu& e)
{
    // A screen opens only for a user who may see its item, whatever reached the command (a
    // tool button shown by default, a shortcut).
    if (e.modo == ModoTela::Acao || e.modo == ModoTela::Nenhum || m_logica.podeVer(e.nome))
        return true;
    m_dialogos.mensagem(QStringLiteral("Usuário sem permissão para acessar \"%1\".").arg(e.legenda.trimmed()),
                        Dialogos::Tipo::Aviso);
    return false;
}

void TfrmPrincipal::enviarSped()
{
    // Set by hand because this command does not go through abrirTela.
    m_dados.aMenu = QStringLiteral("MNEnviarSped");
    const EnvioSped envio = montarEnvioSped(m_dados, QDate::currentDate());
    if (!abridorEmail()) {
        emConstrucao(QStringLiteral("Enviar Sped"));
        return;
    }
    abridorEmail()(m_dados, m_dialogos, envio, this);
}

void TfrmPrincipal::comandoPdv(const QString& modo)
{
    // The "PDV" button and menu item: the terminal row decides the mode, whatever the menu item
    // asked for. "Delivery" and "Restaurante" ask for their own.
    try {
        // The mode asked for is written after this call, so that the terminal's own setting cannot
        // replace "DELIVERY" or "RESTAURANTE". If the check fails, the mode already in FTIpoPDV
        // stays.
        m_dados.ChecaPDV();
    } catch (const std::exception&) {
    }
    if (!modo.isEmpty())
        m_dados.FTIpoPDV = modo;
    m_dados.vRetaguarda = true;
    const EntradaMenu* e = entradaMenu(QStringLiteral("MnPDV"));
    abrirTela(*e);
}

void TfrmPrincipal::mostrarCorrecoes()
{
    QDialog d(this);
    d.setObjectName(QStringLiteral("frmCorrecoes"));
    d.setWindowTitle(QStringLiteral("Lista de Correções"));
    auto* l = new QVBoxLayout(&d);
    auto* texto = new QTextBrowser(&d);
    texto->setHtml(QStringLiteral("<h3>Versão %1</h3><ul><li>Janela principal com menu, abas e permissões.</li>"
                                  "<li>Assistente de configuração da primeira empresa.</li></ul>")
                       .arg(TDados::GetBuildInfo()));
    l->addWidget(texto);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Close, &d);
    // A Close button has the reject role, so the box answers it with rejected.
    connect(ok, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    l->addWidget(ok);
    d.resize(520, 380);
    d.exec();
}

// The commands with their own handling come first; what is left must pass permitido before a
// screen opens. An unknown name is ignored. The single catch turns an error into a message, since
// an exception must not leave a slot called by Qt.
void TfrmPrincipal::executar(const QString& item)
{
    const EntradaMenu* e = entradaMenu(item);
    if (!e)
        return;
    try {
        if (item == QLatin1String("MnSair")) {
            btnSairClick();
        } else if (item == QLatin1String("MnTroca")) {
            MnTrocaClick();
        } else if (item == QLatin1String("MnFecharJanelas")) {
            MnFecharJanelasClick();
        } else if (item == QLatin1String("MNAjustaMenu")) {
            AjustaMenu(m_dados, itensDaTabela());
        } else if (item == QLatin1String("mnEnviarMensagem")) {
            const QString porque = m_logica.EnviarMensagem();
            if (!porque.isEmpty())
                m_dialogos.mensagem(porque, Dialogos::Tipo::Aviso);
        } else if (item == QLatin1String("MnAjustaCampos")) {
            m_dados.aMenu = item;
            m_dialogos.mensagem(m_logica.AjustaCampos());
        } else if (item == QLatin1String("mnTabelasCampos")) {
            // The report says what was done; success is never announced for nothing done.
            if (const auto& atualiza = m_logica.servicos().atualizaTabelas) {
                m_dialogos.mensagem(atualiza(m_dados));
            } else {
                m_logica.CarregaTabelas();
                m_dialogos.mensagem(QStringLiteral("Nenhum comando a executar nesta instalação."));
            }
        } else if (item == QLatin1String("BuscaAtualizaes1")) {
            // Asked from the menu, the search says how it went (at start-up only the panel does).
            QStringList textos;
            // The lambda may hold references because AtualizaSistema calls it before returning.
            // The opening progress text goes to the panel but is left out of the final message.
            m_logica.AtualizaSistema([&](const QString& t) {
                m_paineis.last()->setText(t);
                if (t != QStringLiteral("Buscando Atualizações"))
                    textos << t;
            });
            m_dialogos.mensagem(textos.join(u'\n'), Dialogos::Tipo::Informacao, QStringLiteral("Busca Atualizações"));
        } else if (item == QLatin1String("MnListaCorrecoes")) {
            try {
                mostrarCorrecoes();
            } catch (...) {
            }
            m_dados.AtualizaTerminal();
        } else if (item == QLatin1String("MNTeinamentos")) {
            const QString link = m_logica.linkTreinamento();
            if (link.isEmpty())
                m_dialogos.mensagem(QStringLiteral("Nenhum endereço de treinamento configurado. Informe o \"Link "
                                                   "Treinamento\" em Configurações, aba \"Suporte e responsável técnico\"."),
                                    Dialogos::Tipo::Aviso, QStringLiteral("Treinamentos"));
            else if (!abrirEndereco(QUrl::fromUserInput(link)))
                m_dialogos.mensagem(QStringLiteral("Não foi possível abrir o endereço de treinamento (%1): nenhum "
                                                   "navegador respondeu neste computador.")
                                        .arg(link),
                                    Dialogos::Tipo::Aviso, QStringLiteral("Treinamentos"));
        } else if (item == QLatin1String("MnPDV")) {
            m_dados.FTIpoPDV = QStringLiteral("PDV");
            comandoPdv();
        } else if (item == QLatin1String("Delivery1") || item == QLatin1String("Restaurante1")) {
            // "Delivery" and "Restaurante" open the sale screen in their own mode, whatever mode
            // the terminal row starts the "PDV" button in; the screen's other tabs follow the row.
            comandoPdv(item == QLatin1String("Delivery1") ? QStringLiteral("DELIVERY") : QStringLiteral("RESTAURANTE"));
        } else if (item == QLatin1String("MnDashboard")) {
            abrirDashboard();
        } else if (item == QLatin1String("MNPedidosWeb")) {
            // The "Mobile" button: the web orders, modal, for a user with the item's right.
            EntradaMenu pedidos = *e;
            // Works on a copy, so the menu table keeps its own mode. Modal also makes permitido
            // check the right, which it does not do for the Acao and Nenhum modes.
            pedidos.modo = ModoTela::Modal;
            if (permitido(pedidos))
                abrirTela(pedidos);
        } else if (!permitido(*e)) {
            return;
        } else if (item == QLatin1String("MNEnviarSped")) {
            enviarSped();
        } else {
            abrirTela(*e);
        }
    } catch (const std::exception& ex) {
        m_dialogos.mensagem(QString::fromUtf8(ex.what()), Dialogos::Tipo::Erro);
    }
}

// Another page is brought forward before the host is taken out of the stack. Clearing the pointer
// makes abrirAba build a new host for the next tab screen.
void TfrmPrincipal::MnFecharJanelasClick()
{
    if (!m_tdi)
        return;
    m_tdi->Fechar(true);
    if (m_tdi->count() > 0)
        return; // a screen refused to close: its tab stays
    m_centro->setCurrentWidget(m_dashboard ? m_dashboard : static_cast<QWidget*>(m_fundo));
    m_centro->removeWidget(m_tdi);
    delete m_tdi;
    m_tdi = nullptr;
}

// The tabs are closed first, because they were opened with the previous user's rights. When the
// load reports that the program is ending, the parameters are not read again.
void TfrmPrincipal::MnTrocaClick()
{
    MnFecharJanelasClick();
    if (!CarregaSistema())
        return;
    m_logica.ConfiguraSistema();
}

void TfrmPrincipal::btnSairClick()
{
    if (!m_logica.Sair())
        return;
    encerrar();
}

// The search runs in a pool thread so that the window stays usable. The service is copied
// beforehand, because the window may be gone before the thread ends.
void TfrmPrincipal::Timer3Timer()
{
    m_timer3->stop();
    m_tmrWhats->start();
    emit painelAtualizacao(QStringLiteral("Buscando Atualizações"));
    const QPointer<TfrmPrincipal> eu(this);
    const auto servico = m_logica.servicos().atualizaSistema;
    // Progress texts go back to the window's thread; the database is read there too.
    const auto texto = [eu](const QString& t) {
        // Posted to the application object and not to the window. The guarded pointer is tested in
        // the main thread, where the window is destroyed, so it cannot vanish between the test and
        // the signal.
        QMetaObject::invokeMethod(
            qApp, [eu, t] { if (eu) emit eu->painelAtualizacao(t); }, Qt::QueuedConnection);
    };
    try {
        QThreadPool::globalInstance()->start([eu, servico, texto] {
            try {
                if (servico)
                    servico(texto);
                else
                    LogWriter::padrao().info(QStringLiteral("update"),
                                             QStringLiteral("Nenhum serviço de atualização configurado; verificação ignorada."));
            } catch (...) {
                // A failed search ends without a message: the date is not announced, and the panel
                // keeps the last text it got.
                return;
            }
            // Queued after the progress texts to the same receiver, so the version date is the
            // last thing shown.
            QMetaObject::invokeMethod(
                qApp, [eu] {
                    if (eu)
                        emit eu->painelAtualizacao(QStringLiteral("Data da versão: ") + eu->m_logica.dataDaVersao());
                },
                Qt::QueuedConnection);
        });
    } catch (...) {
    }
}

void TfrmPrincipal::tmrWhatsServerTimer()
{
    m_tmrWhats->stop();
    // The result is ignored: unlike EnviarMensagem, a messenger program that is not installed is
    // not reported.
    m_logica.iniciarMensageiro();
}

void TfrmPrincipal::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Errors are dropped here. A message box would itself change the activation, and closing
        // it would bring the same call again.
        try {
            m_dados.GetComponentes(this);
        } catch (const std::exception&) {
        }
    }
}

void TfrmPrincipal::keyPressEvent(QKeyEvent* e)
{
    QMainWindow::keyPressEvent(e);
}

// Handles a double click on the background, F1 and one key combination. Returning true consumes
// the event; false lets it go on to its receiver.
bool TfrmPrincipal::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_fundo && e->type() == QEvent::MouseButtonDblClick) {
        const auto arquivo = m_dialogos.abrirArquivo(QStringLiteral("Imagem de fundo"),
                                                     QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp)"));
        if (arquivo && !arquivo->trimmed().isEmpty()) {
            try {
                // The path is stored first, because CarregaImagem reads it back from the
                // parameters. A cancelled choice changes nothing.
                m_logica.gravarTelaFundo(*arquivo);
                CarregaImagem();
            } catch (const std::exception& ex) {
                m_dialogos.mensagem(QString::fromUtf8(ex.what()), Dialogos::Tipo::Erro);
            }
        }
        return true;
    }
    // Qt gives a key to the window object before the widget, and passes an unaccepted one on to
    // the parent widgets. This test and the next leave a single delivery, so a dialog does not
    // open twice.
    if (e->type() != QEvent::KeyPress || !o->isWidgetType())
        return false;
    // Seen once per key: at the widget the key is delivered to first.
    QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (o != alvo)
        return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_F1 && k->modifiers() == Qt::NoModifier) {
        bool ativo = false;
        // The setting is read from the database, so a failed read counts as switched off and the
        // key keeps its usual effect.
        try {
            ativo = m_logica.multiIdioma();
        } catch (const std::exception&) {
        }
        if (ativo) {
            QWidget* tela = QApplication::activeWindow() ? QApplication::activeWindow() : this;
            m_dados.SetComponentes(tela);
            TfrmTradutor t(m_dados, this);
            t.exec();
        }
        return false; // the key goes on as usual
    }
    const auto todos = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    // The mask ignores other modifiers, such as the keypad's, but all three must be held. The main
    // window itself has to be active, not a dialog over it.
    if (k->key() == Qt::Key_T && (k->modifiers() & todos) == todos && QApplication::activeWindow() == this) {
        TFDataGenerate gerador(m_dados, m_dialogos, this);
        gerador.exec();
        return true;
    }
    return false;
}

// Closing by the window's frame gets here without m_saindo, so the terminal row is updated now.
// After encerrar() this part is skipped. The event is accepted in either case, so a failed update
// does not keep the window open.
void TfrmPrincipal::closeEvent(QCloseEvent* e)
{
    if (!m_saindo) {
        try {
            m_dados.AtualizaTerminal();
        } catch (const std::exception&) {
        }
        m_dados.vFechaPrograma = true;
    }
    e->accept();
}

} // namespace quorel
