#pragma once
// TDados: the shared data module. It owns the one database connection, the session state, the
// shared datasets and the helpers every subsystem uses (key numerator, cipher, look-ups).
//
// Whole-table keys come from the table's generator GEN_<TABLE> (GEN_ID is atomic), brought level
// with the table the first time a process uses it by reading only the keys above it, through the
// key's index. Slip numbers (RetornoNumeroBoleto) come from GEN_CRECEBER_NBOLETO, never below the
// highest slip plus one (or the configured first number), and the unique index
// UNQ_CRECEBER_NBOLETO (NBOLETO of the TIPO "B" rows) refuses a repeat; UpdateTipoBoleto draws
// another number when a hand-written one is in the way.
#include "base/currency.h"
#include "db/conexao.h"
#include "db/dataset.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

class QWidget; // screens handed to the translation helpers

namespace quorel {

class Dialogos;
using TConexao = Conexao;

// What a sale's reversal (TDados::EstornaFinanceiro) took back: the sum of its cash-book rows
// (CAIXA) and of its cash-session movements (CONTAS_MOVIMENTO), entries less exits, and the
// number of its receivables.
// The sentence a cancellation shows for the cash-book rows it removed, by their sum of entries
// less exits: "Estornada do caixa a entrada de R$ 500,00." or "... a saída de R$ 80,00."; empty
// for nothing. `onde` names the book ("caixa", "caixa do PDV").
QString textoEstornoCaixa(Currency entradasMenosSaidas, const QString& onde = QStringLiteral("caixa"));

struct EstornoVenda {
    Currency caixa, sessao;
    int receber = 0;
    // "Estornado do caixa: R$ 1.234,50." and the like, one sentence a line; empty when nothing
    // was taken back.
    QString texto() const;
};

struct TEmail {
    QString usuario, Senha, servidor, porta;
    bool SSL = false;
    bool TLS = false;
    void GetEmail(class TDados& dados);
};

class Modulo;

class TDados {
public:
    explicit TDados(Dialogos& dialogos);
    ~TDados();
    TDados(const TDados&) = delete;
    TDados& operator=(const TDados&) = delete;

    // The start-up steps (DataModuleCreate). Returns false when the program must end
    // (vFechaPrograma is then set and the user has been told why). servidorRodando, dormir and
    // janelaEspera below let tests stand in for the wait for the local server.
    bool DataModuleCreate();
    // Connects to an already known configuration without Banco.ini (tests, tools).
    void conectar(const ConfigBanco& config);

    TConexao Conexao;
    Dialogos& dialogos() { return m_dialogos; }

    // --- session state -------------------------------------------------------------------
    int idEmpresa = 0;
    int idUsuario = 0;
    QString vUsuario;
    bool eSupervisor = false;
    bool vAutorizar = false;
    QString nometerminal;
    bool TerminalCaixa = false;
    QString FTIpoPDV = QStringLiteral("PDV");
    QString tela;
    int idCaixa = 0;
    int Lote = 0;
    QString aMenu;
    QString vForm;
    int aTag = 0;
    // The product the product register saved last (0: the register closed without saving).
    int vCodProduto = 0;
    bool vRetaguarda = false;
    bool vFechaPrograma = false;
    QString ServidorAPP, UsuarioAPP, SenhaAPP, DatabaseAPP;

    // --- shared datasets (by the names the screens use: "qryEmpresa", "qryConfig", ...) --------
    Dataset& qry(const QString& nome);
    bool temQry(const QString& nome) const { return m_datasets.contains(nome.toUpper()); }

    // --- start-up services -----------------------------------------------------------------
    void ConexaoAfterConnect();
    void CriptografaSenha();
    static QString Getcomputer();
    static void CriaPasta(const QString& path);
    void CriaPastas();
    static QString GetBuildInfo(const QString& prog = {});
    static QString Crypt(const QString& action, const QString& src);

    // --- key numerator and shared look-ups ---------------------------------------------------
    // Next key of Tabela.Campo. filtra "N": over the whole table, from the table's generator kept
    // at or above the highest key, so two terminals never get the same key. filtra "S": the next
    // line number within one parent (where = parent column, Valor = parent key), bound as a
    // parameter.
    int Numerador(const QString& Tabela, const QString& Campo = QStringLiteral("CODIGO"),
                  const QVariant& Valor = {}, const QString& where = {}, const QString& filtra = QStringLiteral("N"));
    // A block of `quantos` consecutive keys at once, from the same generator. Unlike Numerador
    // it does not look for keys already held by rows written by hand: such a row makes the
    // insert fail as a duplicate, and the caller's transaction runs again with new keys.
    QList<int> Numeradores(const QString& Tabela, int quantos, const QString& Campo = QStringLiteral("CODIGO"));
    int buscacodigoProduto(const QString& sql, const QString& parametro);
    QString BuscaDescricaoProduto(int codigo);
    QString BuscaDescricaoProdutoBarra(const QString& barra);
    QString PegaNomePessoa(int codigo);
    QString buscaemailPessoa(int codigo);
    int BuscaCodigoIbge(const QString& cidade, const QString& uf);
    Currency BuscaIcms(const QString& tipo, const QString& origem, const QString& destino);
    bool BuscaPlanoConta(int codigo);
    int buscafpg(const QString& tipo);
    int GeraNumeroNFe(int empresa, int serie);
    bool checanfce(int venda, int* numero = nullptr);
    int RetornoNumeroBoleto();
    void UpdateTipoBoleto(int receber);
    void DeletaRemessa(const QString& arquivo, const QString& identificador);
    void InsereMensagemZap(const QString& anexo, const QString& fone, const QString& origem,
                           const QString& empresa, const QString& nome, const QString& padrao,
                           const QString& mensagem);
    void PassarServerPadrao();

    // --- cash book, reversals and instalments (app/dados_caixa.cpp) ---------------------------
    // Also the small text and number helpers (app/rotinas_dados.cpp).
    // Inserts one income row into CAIXA and returns its key. Runs inside the caller's
    // transaction (the caller commits); with none, the row is written at once.
    int InsereCaixa(int empresa, int receber, Currency valor, const QString& cartao, const QString& transferencia,
                    const QString& historico, const QString& documento, const QString& fpg,
                    const QString& tipoMovimento, int usuario, int conta, int plano);
    // Cancels the sale's bank remittances (and deletes their files) and deletes its cash,
    // receivable, customer-account and cash-session rows, all in one transaction (the caller's
    // when there is one). A remittance that also holds other sales' titles is kept with its
    // file. A sale without such rows changes nothing.
    EstornoVenda EstornaFinanceiro(int venda);
    void LimpaCaixa(int receber);
    void limpaFlagCR(int cliente);
    void limpaFlagCP(int fornecedor);
    // 0 while vencimento + carencia >= referencia, else the whole days from due date to reference.
    static int DiasAtraso(int carencia, const QDate& referencia, const QDate& vencimento);
    // Interest percentage of qryCR's current receivable: days overdue x EMPRESA.JUROS_DIA.
    Currency CalculaJuros();
    Currency CalculaJuros(const QDate& vencimento, const QDate& hoje = QDate::currentDate());
    // "dd/MM/yyyy 0,00" of each receivable of the sale, separated by single spaces.
    QString GetParcelas(int venda);
    int BuscaIntervalo(const QString& tipo);
    // Cost, cost with expenses, sale price, margin and last purchase after a purchase; stamps
    // DATA_PRECO when the sale price changed. Returns false (changing nothing) when the product
    // is missing or the prices cannot be worked out (a zero cost with expenses).
    bool AjustaPreco(int produto, int compra, Currency precoVenda, Currency custo);
    void AlteraDataPreco(int produto);
    void estornaserial(int serial);

    // Cuts (never rounds) to 1, 3 or 4 decimals; any other count cuts to 2.
    static Currency Truncar(int decimais, Currency valor);
    // The same for a value the caller computed in floating point; 0 when it cannot be cut.
    static double Truncar(int decimais, double valor);
    static bool EhNumero(const QString& texto);
    static QString Spaces(int quantidade);
    // direita true: spaces before the text up to the width; false: after it.
    static QString Alinha(const QString& texto, int largura, bool direita);
    template <typename T>
    static T iff(bool condicao, const T& seVerdadeiro, const T& seFalso) { return condicao ? seVerdadeiro : seFalso; }
    void BloqueiaCliente() { }
    // Fills the denormalised names and descriptions of documents left empty: "compra",
    // "orcamento", "os" or "nfe".
    void AjustaCamposNovos(const QString& chave);
    // --- end of cash book, reversals and instalments ----------------------------------------

    // --- terminal, users, login, screens and permissions, translation ------------------------
    // (app/terminal.cpp, app/permissoes.cpp, app/tradutor.cpp)
    // How the users screen was opened: "Novo" (first-user registration) or "Principal".
    QString aUsuario;
    // This computer's VENDAS_TERMINAIS row and the current company's VENDAS_PARAMETROS row
    // exist afterwards (new rows with their defaults); the address and program name are
    // refreshed. Errors are swallowed: whatever was written before stays committed.
    void CriaTerminal();
    // New-row defaults of qryTerminal (company, margins, roll width, font, spacing).
    void qryTerminalNewRecord(Dataset& ds);
    bool terminalPreparado = false; // qryTerminal's new-row event is hooked
    // Positions the open qryTerminal on this computer's row.
    void AbreTerminal();
    // Records idEmpresa as the company in use on this terminal. Errors reach the caller.
    void AtualizaTerminal();
    // Deletes every terminal row (only while the database has no company).
    void LimpaTerminais();
    // Reopens qryTerminal on this computer and sets FTIpoPDV from its mode flags.
    void ChecaPDV();
    // Creates the missing PEMISSOES rows of every user and screen ('S' when only one user
    // exists, 'N' otherwise).
    void AjustaPermissoes();
    // The row of the current user of qryUsuarios for the screen aTela (TELAS.CODIGO).
    void InserePermissoes(int aTela);
    // Records aForm as the form of the menu item aMenu and opens qryPermissoesBotao with the
    // logged-in user's rights on that form.
    void Habilitacoes(const QString& aMenu, const QString& aForm);
    void UpdateTela(const QString& aForm);
    // Screen translation. `form` is the active screen; vForm takes its object name.
    void GetComponentes(QWidget* form);
    void SetComponentes(QWidget* form);
    void CadastraObjeto(const QString& Formulario, const QString& objeto, const QString& texto);
    // --- end of terminal, users, login, screens and permissions, translation ------------------

    TEmail FEmail;

    // Hooks the later modules register (schema update from the update service, defaults of the
    // company settings row), so the shell does not depend on them.
    std::function<void(TDados&)> aoConectar; // runs the update-service migration
    std::function<void(Dataset&)> defaultsConfig; // TControllerConfiguracao.SetDefaultValues

    // Replaceable for tests: is the local server process running?
    std::function<bool()> servidorRodando;
    std::function<void(int)> dormir; // ms
    // The wait window while the local server is awaited: called with true the first time a check
    // fails, with false after the wait (only when it was shown).
    std::function<void(bool)> janelaEspera;
    // What the start is doing while it builds or brings up the database's schema: called with
    // the text to show before each step, and with an empty text when the schema is whole (only
    // when a step ran). Every ordinary start, on an up-to-date schema, calls it never.
    std::function<void(const QString&)> avisoEsquema;

    // Modules made on demand where no application context owns them (tests, tools): they live and
    // die with this TDados, never with the process, so none outlives its connection or is handed to
    // a later TDados that happens to reuse the address.
    Modulo* moduloAvulso(const QString& nome) const;
    Modulo& guardarModulo(const QString& nome, std::unique_ptr<Modulo> modulo);

private:
    void criarDatasets();
    Dataset& novo(const QString& nome, const QString& sql, const QString& tabela = {},
                  const QStringList& chaves = {QStringLiteral("CODIGO")});

    Dialogos& m_dialogos;
    QHash<QString, std::shared_ptr<Dataset>> m_datasets;
    QHash<QString, bool> m_geradorSincronizado;
    // Whether GEN_<tabela> exists, brought at or above the highest key on first use.
    bool geradorSincronizado(const QString& tabela, const QString& campo);
    std::vector<std::pair<QString, std::unique_ptr<Modulo>>> m_avulsos;
};

// True when a process of this computer has "fbserver" or the Linux server's name in its name.
bool IsFireBirdRunning();

} // namespace quorel
