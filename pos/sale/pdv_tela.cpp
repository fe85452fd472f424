// The sale screen's frame: modes, the show sequence, buttons and panels, keys and column layout.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu.h"
#include "base/errors.h"
#include "issuing/nfce/substituicao_nfce.h"
#include "pos/payment/tef.h"
#include "pos/sale/pdv.h"

#include <QtMath>

namespace quorel::pos {

// Keeps the sale screen's state as plain data: maps of visible and enabled controls by name,
// hints, captions and flags that a view can read. FormCreate checks the terminal and goes through
// cbTelaPDVChange to FormShow, which settles the cash session before any sale is opened. Keys take
// two steps: acaoDaTecla turns a key into an action according to those maps, and executar carries
// it out or hands it to a callback. The mode is stored only as text in m_dados.FTIpoPDV, so
// changing it means writing that text and running FormShow again.
QString textoModo(Modo m)
{
    switch (m) {
    case Modo::Restaurante:
        return QStringLiteral("RESTAURANTE");
    case Modo::Delivery:
        return QStringLiteral("DELIVERY");
    case Modo::PDV:
        break;
    }
    return QStringLiteral("PDV");
}

// Reverses textoModo, ignoring case and outer spaces. Empty or unknown text falls back to PDV, so
// the screen always has a mode.
Modo modoDoTexto(const QString& texto)
{
    const QString t = texto.trimmed().toUpper();
    if (t == QLatin1String("RESTAURANTE"))
        return Modo::Restaurante;
    if (t == QLatin1String("DELIVERY"))
        return Modo::Delivery;
    return Modo::PDV;
}

QString mensagemIndisponivel(const QString& tela)
{
    return QStringLiteral("%1: não disponível nesta versão.").arg(tela);
}

// Gives the callbacks a default, so the class can run before a screen supplies its own. The
// lambdas capture this, so they must not outlive the object.
PDVLogica::PDVLogica(TDados& dados, Dialogos& dialogos, TDMEstoque& estoque)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_estoque(estoque)
{
    // False reports that no payment was made.
    pagamento = [this](int) {
        m_dialogos.mensagem(mensagemIndisponivel(QStringLiteral("Forma de Pagamento")), Dialogos::Tipo::Aviso);
        return false;
    };
    // FecharCaixa takes this false as a refusal, so a session cannot be closed until a real
    // summary callback is assigned.
    resumoCaixa = [this] {
        m_dialogos.mensagem(mensagemIndisponivel(QStringLiteral("Resumo Caixa")), Dialogos::Tipo::Aviso);
        return false;
    };
    // A pre-sale takes no payment, so a plain confirmation stands in for it. The total is read
    // when the callback runs, not when it is created.
    pagamentoPrevenda = [this](int venda) {
        return m_dialogos.confirmar(QStringLiteral("Gravar o Pedido de Venda nº %1 no valor de R$ %2?")
                                        .arg(venda)
                                        .arg(m_venda.total.toStringBR(2)),
                                    QStringLiteral("Confirmação"));
    };
    // The labels of the restaurant and delivery pages start hidden until a mode shows them.
    definirVisivel({QStringLiteral("btnTef"), QStringLiteral("btnAtualizaMesa"), QStringLiteral("btnTransferirMesa"),
                    QStringLiteral("btnImprimirPedidos"), QStringLiteral("btnImprimeItem"), QStringLiteral("btnAbrirMesa")},
                   false);
}

// A column name cannot be bound as a parameter, so campo goes into the SQL text itself and must be
// a name fixed in the code, never typed input. The same holds for terminal and parametro.
QVariant PDVLogica::empresa(const QString& campo) const
{
    return m_dados.Conexao.valor(QStringLiteral("SELECT %1 FROM EMPRESA WHERE CODIGO = ?").arg(campo), {m_dados.idEmpresa});
}

// Trimmed so that padding does not spoil the comparison with "S" or "N". A missing value gives an
// empty text, which callers testing for "S" read as no.
QString PDVLogica::flagEmpresa(const QString& campo) const
{
    return empresa(campo).toString().trimmed();
}

// The row is found by the station's name. PesquisaTipoTerminal relies on an invalid result to tell
// an unregistered station from one whose field merely holds another value.
QVariant PDVLogica::terminal(const QString& campo) const
{
    return m_dados.Conexao.valor(QStringLiteral("SELECT %1 FROM VENDAS_TERMINAIS WHERE NOME = ?").arg(campo),
                                 {m_dados.nometerminal});
}

QVariant PDVLogica::parametro(const QString& campo) const
{
    return m_dados.Conexao.valor(QStringLiteral("SELECT %1 FROM VENDAS_PARAMETROS WHERE EMPRESA = ?").arg(campo),
                                 {m_dados.idEmpresa});
}

// Only the names given are changed and the last call wins, so the order of calls matters wherever
// lists overlap, as in habilitacampos.
void PDVLogica::definirVisivel(const QStringList& nomes, bool v)
{
    for (const QString& n : nomes)
        m_visivel.insert(n, v);
}

void PDVLogica::definirHabilitado(const QStringList& nomes, bool v)
{
    for (const QString& n : nomes)
        m_habilitado.insert(n, v);
}

Modo PDVLogica::modo() const
{
    return modoDoTexto(m_dados.FTIpoPDV);
}

QString PDVLogica::operador() const
{
    return m_dados.vUsuario;
}

QString PDVLogica::loja() const
{
    return empresa(QStringLiteral("FANTASIA")).toString();
}

// Ends in FormShow by way of cbTelaPDVChange, so a caller need not show the screen's state
// separately the first time.
void PDVLogica::FormCreate()
{
    if (!m_dados.aMenu.isEmpty())
        m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TFrmPDV"));
    m_abas.clear();
    if (!PesquisaTipoTerminal()) {
        // An unregistered station gets no further; m_fechar tells the screen to close.
        m_fechar = true;
        return;
    }
    const Modo m = modo();
    const auto flag = [this](const char* c) { return terminal(QString::fromLatin1(c)).toString().trimmed() == QLatin1String("S"); };
    if (m == Modo::Delivery) {
        // The terminal's own mode always has its page, and the other two depend on its flags. In
        // PDV mode nothing is inserted and m_abas stays empty.
        m_abas.insert(static_cast<int>(Modo::Delivery), true);
        m_abas.insert(static_cast<int>(Modo::PDV), flag("PDV"));
        m_abas.insert(static_cast<int>(Modo::Restaurante), flag("RESTAURANTE"));
    } else if (m == Modo::Restaurante) {
        m_abas.insert(static_cast<int>(Modo::Restaurante), true);
        m_abas.insert(static_cast<int>(Modo::PDV), flag("PDV"));
        m_abas.insert(static_cast<int>(Modo::Delivery), flag("DELIVERY"));
    }
    // Has to be read before the mode change below, because FormShow calls ConfiguraTipodecaixa,
    // which uses it.
    m_caixaRapido = flagEmpresa(QStringLiteral("CAIXA_RAPIDO"));
    cbTelaPDVChange(m);
}

// Reruns the whole show sequence, so switching page repeats the terminal, session and day checks
// too.
void PDVLogica::cbTelaPDVChange(Modo m)
{
    m_dados.FTIpoPDV = textoModo(m);
    FormShow();
}

// Separates three cases: no row means unregistered and gives false, "S" is a cash terminal, and
// any other value is a pre-sale terminal. It runs at creation and again at each show, so a changed
// registration is picked up.
bool PDVLogica::PesquisaTipoTerminal()
{
    const QVariant caixa = terminal(QStringLiteral("EH_CAIXA"));
    if (!caixa.isValid()) {
        m_dados.TerminalCaixa = false;
        m_dialogos.mensagem(QStringLiteral("Terminal não cadastrado!"), Dialogos::Tipo::Aviso);
        return false;
    }
    m_dados.TerminalCaixa = caixa.toString().trimmed() == QLatin1String("S");
    return true;
}

void PDVLogica::ConfiguraTipodecaixa()
{
    // Only an exact "N" turns quick checkout off; an empty or missing setting counts as on. The
    // company's price lock is consulted only in quick checkout.
    if (m_caixaRapido == QLatin1String("N")) {
        m_roQtd = false;
        m_roPreco = false;
    } else {
        // Quick checkout: quantities are typed in the product field as "quantity*code".
        m_roQtd = true;
        m_roPreco = flagEmpresa(QStringLiteral("BLOQUEAR_PRECO")) == QLatin1String("S");
    }
}

void PDVLogica::lerAvisoFiscal(const QDateTime& agora)
{
    // A warning that cannot be read never stops the counter.
    try {
        m_avisoFiscal = issuing::AvisoNFCeSubstituidas(issuing::NFCeSubstituidasPendentes(m_dados), agora);
    } catch (const std::exception&) {
        // Cleared so that a failed reading does not leave an older warning on the screen.
        m_avisoFiscal.clear();
    }
}

// Order matters: the terminal type decides whether a session is needed, the session decides
// whether the fields are enabled, and only then is a sale opened. CaixaHoje may throw from here,
// which also skips the sale.
void PDVLogica::FormShow()
{
    // AbrePDV refuses to open a session unless this name is set.
    m_dados.tela = QStringLiteral("PDV");
    m_pesquisaProduto = true;
    m_visivel.insert(QStringLiteral("btnTef"), terminal(QStringLiteral("USA_TEF")).toString().trimmed() == QLatin1String("S"));
    m_visivel.insert(QStringLiteral("btnDesconto"), flagEmpresa(QStringLiteral("DESCONTO_ITEM_PDV")) == QLatin1String("S"));
    m_visivel.insert(QStringLiteral("colEstoqueFiscal"), flagEmpresa(QStringLiteral("EXIBE_ESTOQUE_FISCAL")) == QLatin1String("S"));
    m_visivel.insert(QStringLiteral("btnResumo"), flagEmpresa(QStringLiteral("EXIBE_RESUMO_CAIXA")) == QLatin1String("S"));
    ConfiguraTipodecaixa();
    if (!PesquisaTipoTerminal()) {
        m_fechar = true;
        return;
    }
    if (modo() == Modo::Restaurante && aoMostrarRestaurante)
        aoMostrarRestaurante();
    lerAvisoFiscal();
    // Whatever happens below, the caption is written and the closed-cash reminder armed.
    struct Final {
        PDVLogica& p;
        ~Final()
        {
            // An exception leaving a destructor ends the program, so a caption that cannot be read
            // is dropped and the timer is still armed.
            try {
                p.MostraCaixa();
            } catch (...) {
            }
            p.m_timer = true;
        }
    } final {*this};

    if (m_dados.TerminalCaixa) {
        // Enabled before the session is looked up, because F2 is needed in both states: to open
        // when closed and to close when open.
        m_habilitado.insert(QStringLiteral("btnCaixa"), true);
        m_caixaAberto = SituacaoCaixa();
        if (m_caixaAberto) {
            CaixaHoje();
            if (m_fechar)
                return; // the old session was closed from the day check: the screen closes
            habilitacampos(true);
        } else {
            m_dicaProduto = QStringLiteral("CAIXA FECHADO");
            m_tagCaixa = 1;
            // Hides the sale buttons as well as disabling the panels, so the function keys tied to
            // them do nothing while the session is closed.
            habilitacampos(false);
            // No sale is found or created before a session is open: the screen only opens one.
            m_venda = Venda();
            m_itens.clear();
            return;
        }
    } else {
        // A pre-sale terminal takes orders; the cash buttons have nothing to do here.
        m_caixaAberto = false;
        HabilitaPreVenda();
    }
    AbreVendaDoModo();
}

// Rebuilds the controls from the session state and the current mode. The mode switch at the end
// must come last, because it overrides the visibility set at the top: btnImportar, shown by the
// first call, is hidden again in delivery and restaurant modes.
void PDVLogica::habilitacampos(bool valor)
{
    definirVisivel({QStringLiteral("btnAvancada"), QStringLiteral("BtnSuprimento"), QStringLiteral("btnSangria"),
                    QStringLiteral("btnImportar"), QStringLiteral("btnBuscaPreco"), QStringLiteral("btnDelItem"),
                    QStringLiteral("btnRemoveProduto"), QStringLiteral("btnFinaliza"), QStringLiteral("btnCancVenda"),
                    QStringLiteral("btnReceber")},
                   valor);
    // The summary button also follows the company's choice to show it at all.
    m_visivel.insert(QStringLiteral("btnResumo"), valor && flagEmpresa(QStringLiteral("EXIBE_RESUMO_CAIXA")) == QLatin1String("S"));
    // The panels carry the real lock here. acaoDaTecla also looks at pnDelivery before F1 may move
    // to the phone field.
    definirHabilitado({QStringLiteral("PanelPDV"), QStringLiteral("pnRestaurante"), QStringLiteral("pnDelivery")}, valor);
    // Buttons a refused day check disabled come back with an enabled screen.
    definirHabilitado({QStringLiteral("btnImportar"), QStringLiteral("BtnSuprimento"), QStringLiteral("btnSangria"),
                       QStringLiteral("btnDelItem"), QStringLiteral("btnRemoveProduto"), QStringLiteral("btnCancVenda"),
                       QStringLiteral("btnAvancada"), QStringLiteral("btnFinaliza"), QStringLiteral("btnReceber")},
                      true);

    // btnAtualizaMesa belongs to this list for visibility only; the enabling below leaves it
    // untouched.
    const QStringList rotulosMesa {QStringLiteral("btnTransferirMesa"), QStringLiteral("btnAtualizaMesa"),
                                   QStringLiteral("btnAbrirMesa")};
    const QStringList rotulosImpressao {QStringLiteral("btnImprimeItem"), QStringLiteral("btnImprimirPedidos")};
    // Tables are opened and moved, and orders printed, only while a sale can exist.
    definirHabilitado({QStringLiteral("btnTransferirMesa"), QStringLiteral("btnAbrirMesa"), QStringLiteral("btnImprimeItem"),
                       QStringLiteral("btnImprimirPedidos")},
                      valor);
    const QStringList soPDV {QStringLiteral("btnImportar"), QStringLiteral("btnAvancada"), QStringLiteral("btnRemoveProduto")};
    // The buttons of the PDV page follow the enabling too: with no open session they would
    // search and remove items of a sale that cannot exist yet.
    switch (modo()) {
    case Modo::PDV:
        definirVisivel(soPDV, valor);
        definirVisivel(rotulosMesa + rotulosImpressao, false);
        break;
    case Modo::Delivery:
        // Visible even with no session, but disabled by the call above when valor is false, so
        // Ctrl+S and Ctrl+E do nothing then.
        definirVisivel(rotulosImpressao, true);
        definirVisivel(rotulosMesa + soPDV, false);
        break;
    case Modo::Restaurante:
        definirVisivel(rotulosMesa + rotulosImpressao, true);
        definirVisivel(soPDV, false);
        break;
    }
}

// Disables without hiding, unlike habilitacampos(false). btnCaixa is left out so that the operator
// can still close the old session, and a later habilitacampos(true) enables these names again.
void PDVLogica::desabilitarVenda()
{
    definirHabilitado({QStringLiteral("btnImportar"), QStringLiteral("BtnSuprimento"), QStringLiteral("btnSangria"),
                       QStringLiteral("btnDelItem"), QStringLiteral("btnRemoveProduto"), QStringLiteral("btnCancVenda"),
                       QStringLiteral("btnAvancada"), QStringLiteral("btnFinaliza"), QStringLiteral("btnReceber"),
                       QStringLiteral("PanelPDV"), QStringLiteral("pnRestaurante"), QStringLiteral("pnDelivery"),
                       QStringLiteral("btnTransferirMesa"), QStringLiteral("btnAbrirMesa"), QStringLiteral("btnImprimeItem"),
                       QStringLiteral("btnImprimirPedidos")},
                      false);
}

// Turns the screen width into whole-pixel columns for the item and search grids, and into label
// positions for the item grid. Only a width of exactly 1024 uses the narrower item fractions.
LayoutColunas PDVLogica::tamanho(int larguraTela)
{
    static const QList<double> itens1024 {0.04, 0.05, 0.30, 0.05, 0.03, 0.06, 0.06};
    static const QList<double> itensOutras {0.04, 0.05, 0.33, 0.05, 0.06, 0.07, 0.07};
    static const QList<double> busca {0.04, 0.30, 0.08, 0.05, 0.03, 0.10};
    // Must have as many entries as the item fractions, since the loop below indexes both with the
    // same i.
    static const QStringList titulos {QStringLiteral("Item"), QStringLiteral("Código"), QStringLiteral("Descrição"),
                                      QStringLiteral("Qtde"), QStringLiteral("Und"), QStringLiteral("Preço"),
                                      QStringLiteral("Total")};
    LayoutColunas l;
    for (double f : (larguraTela == 1024 ? itens1024 : itensOutras))
        l.itens << qRound(larguraTela * f);
    for (double f : busca)
        l.busca << qRound(larguraTela * f);
    int soma = 0;
    for (int i = 0; i < l.itens.size(); ++i) {
        // Each label starts at the sum of the columns before it plus half of what its title leaves
        // free. At 1024 the first column is 41 wide and "Item" has 4 characters, so its label is
        // at 18; the second is 51 wide and "Código" has 6, so its label is at 41 + 22 = 63.
        l.rotulos << soma + (l.itens[i] - static_cast<int>(titulos[i].size())) / 2;
        soma += l.itens[i];
    }
    return l;
}

// Drops spaces and mask punctuation and keeps everything else, letters included: "12.345-6/7"
// becomes "1234567".
QString PDVLogica::TiraPontos(const QString& texto)
{
    QString r;
    for (const QChar c : texto)
        if (!QStringLiteral(" (),-./_").contains(c))
            r += c;
    return r;
}

// Only chooses an action and changes nothing, so the result has to be passed to executar. A key
// whose button is hidden or disabled gives Nenhuma, which keeps the keyboard in step with what
// habilitacampos and desabilitarVenda set.
Acao PDVLogica::acaoDaTecla(int key, int modificadores, const Foco& foco) const
{
    const auto pode = [this](const char* nome) {
        const QString n = QString::fromLatin1(nome);
        return visivel(n) && habilitado(n);
    };
    // Tested as a bit, so Ctrl+Shift+D works like Ctrl+D. Each branch returns, so a function key
    // pressed with Ctrl never reaches the plain keys below.
    if (modificadores & Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_D:
            return pode("btnDesconto") ? Acao::Desconto : Acao::Nenhuma;
        case Qt::Key_I:
            return Acao::Reimprimir;
        case Qt::Key_T:
            return pode("btnTef") ? Acao::Tef : Acao::Nenhuma;
        case Qt::Key_S:
            return pode("btnImprimirPedidos") ? Acao::ImprimirPedido : Acao::Nenhuma;
        case Qt::Key_E:
            // The item ticket answers whenever its label is enabled, in every mode.
            return habilitado(QStringLiteral("btnImprimeItem")) ? Acao::ImprimirItem : Acao::Nenhuma;
        case Qt::Key_B:
            return pode("btnTransferirMesa") ? Acao::TransferirMesa : Acao::Nenhuma;
        case Qt::Key_M:
            return pode("btnAtualizaMesa") ? Acao::AtualizarMesas : Acao::Nenhuma;
        case Qt::Key_N:
            return pode("btnAbrirMesa") ? Acao::AbrirMesa : Acao::Nenhuma;
        default:
            // Ctrl+A, Ctrl+R, Ctrl+P, Ctrl+L and Ctrl+C are named by hints but do nothing.
            return Acao::Nenhuma;
        }
    }
    switch (key) {
    case Qt::Key_Escape:
        // With the search list showing, Escape must not leave the sale screen.
        return foco.buscaVisivel ? Acao::Nenhuma : Acao::Sair;
    case Qt::Key_F1:
        return modo() == Modo::Delivery && habilitado(QStringLiteral("pnDelivery")) ? Acao::FocoTelefone : Acao::Nenhuma;
    case Qt::Key_F2:
        if (!habilitado(QStringLiteral("btnCaixa")))
            return Acao::Nenhuma;
        // One key serves both ways. The tag is 2 while a session is open, even one refused by the
        // day check, and 1 after a closing or when none was found.
        return m_tagCaixa == 2 ? Acao::FecharCaixa : Acao::AbrirCaixa;
    case Qt::Key_F3:
        return pode("btnVendedor") ? Acao::Vendedor : Acao::Nenhuma;
    case Qt::Key_F4:
        return pode("btnAvancada") ? Acao::BuscaAvancada : Acao::Nenhuma;
    case Qt::Key_F5:
        return pode("btnImportar") ? Acao::Importar : Acao::Nenhuma;
    case Qt::Key_F6:
        return pode("btnCancVenda") ? Acao::CancelarVenda : Acao::Nenhuma;
    case Qt::Key_F7:
        return pode("btnFinaliza") ? Acao::ConcluirVenda : Acao::Nenhuma;
    case Qt::Key_F8:
        return pode("btnResumo") ? Acao::Resumo : Acao::Nenhuma;
    case Qt::Key_F9:
        return pode("btnSangria") ? Acao::Retirada : Acao::Nenhuma;
    case Qt::Key_F10:
        return pode("BtnSuprimento") ? Acao::Suprimento : Acao::Nenhuma;
    case Qt::Key_F11:
        return pode("btnRemoveProduto") ? Acao::RemoverItem : Acao::Nenhuma;
    case Qt::Key_F12:
        // Needs no button, so it answers in every mode and session state.
        return Acao::FocoProduto;
    case Qt::Key_Delete:
        // In the product field only while it is empty: Del there is not a text edit.
        if (pode("btnDelItem") && (foco.emGradeItens || (foco.emCampoProduto && foco.campoProdutoPVazio)))
            return Acao::DeletarItem;
        return Acao::Nenhuma;
    default:
        return Acao::Nenhuma;
    }
}

// True means that the action is finished, even if it only showed a message or was refused. False
// hands it back to the caller, who has the windows and fields it needs. A case that breaks instead
// of returning ends in the unavailable message.
bool PDVLogica::executar(Acao acao)
{
    // Titles for that message. An action missing from the table would show an empty name.
    static const QHash<Acao, QString> indisponiveis {
        {Acao::Vendedor, QStringLiteral("Seleciona Vendedor")},
        {Acao::BuscaAvancada, QStringLiteral("Busca avançada de produtos")},
        {Acao::Importar, QStringLiteral("Importar Pedido\\Orçamento\\O.S")},
        {Acao::Resumo, QStringLiteral("Resumo do Caixa")},
        {Acao::Retirada, QStringLiteral("Retirada\\Sangria do caixa")},
        {Acao::Suprimento, QStringLiteral("Suprimento do caixa")},
        {Acao::RemoverItem, QStringLiteral("Remove Item")},
        {Acao::DeletarItem, QStringLiteral("Deleta Item")},
        {Acao::Desconto, QStringLiteral("Desconto no Item")},
        {Acao::Reimprimir, QStringLiteral("Reimprimir NFCe")},
        {Acao::Tef, QStringLiteral("Administrativo TEF")},
        {Acao::ImprimirPedido, QStringLiteral("Imprimir Pedido")},
        {Acao::ImprimirItem, QStringLiteral("Imprimir Item")},
        {Acao::TransferirMesa, QStringLiteral("Transferir Mesa")},
        {Acao::AtualizarMesas, QStringLiteral("Atualizar Mesas")},
        {Acao::AbrirMesa, QStringLiteral("Abrir Mesa")},
    };
    switch (acao) {
    case Acao::Nenhuma:
        return true;
    case Acao::CancelarVenda:
        btnCancVendaClick();
        return true;
    case Acao::ConcluirVenda:
        btnFinalizaClick();
        // Read again because finishing a sale may change which documents are pending.
        lerAvisoFiscal();
        return true;
    case Acao::FecharCaixa:
        FecharCaixa();
        return true;
    case Acao::Retirada:
    case Acao::Suprimento:
        // Checked before the authorisation, so nobody is asked for a supervisor when the operation
        // cannot run anyway.
        if (!suprimentoSangria)
            break;
        // A company may require a supervisor for the drawer's money.
        if (flagEmpresa(QStringLiteral("EXCLUI_PDV")) == QLatin1String("S")) {
            // A supervisor keeps this true. For anyone else it goes back to false, and only the
            // supervisor callback can grant it; with no callback set the request ends there
            // without a message.
            m_dados.vAutorizar = true;
            if (!m_dados.eSupervisor) {
                m_dados.vAutorizar = false;
                if (supervisor)
                    supervisor();
            }
            if (!m_dados.vAutorizar)
                return true;
        }
        // The callback tells the two operations apart by this text, "1" for a withdrawal and "2"
        // for a supply.
        suprimentoSangria(acao == Acao::Retirada ? QStringLiteral("1") : QStringLiteral("2"));
        return true;
    case Acao::Resumo:
        if (!resumoVisualizar)
            break;
        resumoVisualizar();
        return true;
    case Acao::Reimprimir:
        if (!reimprimir)
            break;
        reimprimir();
        return true;
    case Acao::Vendedor:
        btnVendedorClick();
        return true;
    case Acao::Importar:
        if (!importar)
            break;
        importar();
        return true;
    case Acao::Tef:
        // Without a callback the shared TEF object is used directly, so this action never shows
        // the unavailable message.
        if (administrativoTef)
            administrativoTef();
        else
            TFrmTEF::global(m_dados).Administrativo();
        return true;
    case Acao::AbrirMesa:
    case Acao::TransferirMesa:
    case Acao::AtualizarMesas:
    case Acao::ImprimirItem:
    case Acao::ImprimirPedido:
        if (!acaoRestaurante)
            break;
        // The five table and printing actions share one callback, which receives the action to
        // tell them apart.
        acaoRestaurante(acao);
        return true;
    case Acao::Sair:
    case Acao::FocoTelefone:
    case Acao::FocoProduto:
    case Acao::AbrirCaixa:
        // Leaving, moving the focus and showing the opening dialog belong to the window, not to
        // this class.
        return false;
    default:
        break;
    }
    m_dialogos.mensagem(mensagemIndisponivel(indisponiveis.value(acao)), Dialogos::Tipo::Aviso);
    return true;
}

} // namespace quorel::pos
