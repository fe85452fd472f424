#pragma once
// The card-payment service ("TEF"): the one object through which a sale's card rows are charged
// before the sale closes, and the administrative menu of Ctrl+T. The service speaks to a card
// manager (the card networks' program on the terminal) through `GerenciadorTEF`; which one is
// the terminal's TEF_GERENCIADOR.
//
// No card manager's protocol is spoken by this version: every manager the terminal settings
// offer is refused by name ("TEF: gerenciador <nome> não suportado nesta versão.") when the
// service is activated, before anything is charged. The interface below is what a manager must
// give; tests drive the whole cycle through a loopback manager that approves, declines, fails
// and hands back receipt text.
//
// A sale's card cycle: configure, activate, one payment per card row (an approval is written on
// its VENDAS_FPG row and committed at once), then finish (the receipts of the pending
// transactions, which confirms them) or cancel (the manager undoes the pending transactions and
// their rows read unpaid again).
#include "app/data/contexto.h"
#include "base/currency.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace quorel {

class Dialogos;
class TDados;

namespace pos {

// VENDAS_TERMINAIS' TEF columns as the service takes them.
struct ConfiguracaoTEF {
    QString arquivoLog;
    bool viaReduzida = false;
    QString versao, aplicacao, registro, softHouse;
    int maxCartoes = 0;
    bool multiplosCartoes = false;
    Currency trocoMaximo;
};

// One operation handed to the manager.
struct OperacaoTEF {
    enum class Tipo {
        Cartao,
        Cheque
    };
    Tipo tipo = Tipo::Cartao;
    Currency valor;
    QString indicePagamento = QStringLiteral("01");
    QString tipoPessoa; // cheque: "F"
    QMap<int, QString> parametros; // the manager's additional parameters (41, 59)
};

// What the manager answers about the last transaction.
struct RespostaTEF {
    QString nsu, rede, redeCnpj;
};

class GerenciadorTEF {
public:
    virtual ~GerenciadorTEF() = default;
    virtual void inicializar(const ConfiguracaoTEF& configuracao) = 0;
    // True when the card network approved; an Erro when the manager failed.
    virtual bool executar(const OperacaoTEF& operacao) = 0;
    virtual RespostaTEF ultimaResposta() const = 0;
    // Undoes the transactions approved and not yet confirmed.
    virtual void cancelarPendentes() = 0;
    // The receipts of the pending transactions (which confirms them); an Erro when they cannot
    // be printed.
    virtual QStringList imprimirPendentes(bool viaReduzida) = 0;
    // The customer's CPF typed on the keypad; empty when nothing.
    virtual QString solicitarCPF(const QString& tipoPessoa) = 0;
    // The manager's administrative menu; an Erro when it reports one.
    virtual void administrativo() = 0;
};

// The managers a terminal may name, by TEF_GERENCIADOR (0 Nenhum .. 17 PayGo).
QString nomeGerenciadorTEF(int numero);

class TFrmTEF : public Modulo {
public:
    enum Etapa {
        Nenhuma = 0,
        Pagamento = 2,
        Cancelada = 3,
        Administrativa = 5,
        Finalizada = 6
    };
    struct Venda {
        int FCOLUNAS = 0;
        QDateTime FDHINICIO;
        int FNUMERACAO = 0;
        Currency FVALORINICIAL, FVALORVENDA, FVALORTROCO, FVALORACRESCIMO, FVALORDESCONTO, FVALORPAGO;
    };
    struct Item {
        int FVENDA = 0;
        QString REDE;
        Currency VALORPAGO;
        QString TIPOPAGAMENTO, DESCRICAOPAGAMENTO;
        int COLUNAS = 0;
    };

    explicit TFrmTEF(TDados& dados);
    ~TFrmTEF() override;
    static TFrmTEF& global(TDados& dados);

    // The manager of a number; unset or null: not supported by this version.
    std::function<std::unique_ptr<GerenciadorTEF>(int numero)> criarGerenciador;

    void ConfigurarTEF(const ConfiguracaoTEF& configuracao);
    // Raises Erro "TEF: gerenciador <nome> não suportado nesta versão." for a manager this
    // version cannot speak to, and another for none named.
    void AtivarTEF(int gerenciador);
    void VerificarTestePayGo();
    void StatusPagamento();
    // The totals handed over before each payment: all the card rows, and those approved.
    void definirTotais(Currency totalCartao, Currency totalAprovado);
    // "02" cheque, "03" credit, "04" debit, "05" other card operation. True when approved (then
    // written and committed on the row `codigo`).
    bool AdicionarPagamento(const QString& tipo, int codigo, Currency valor);
    void CancelarVenda();
    void TVenda(int venda, int colunas, Currency aprovado, Currency totalCartao);
    void TPagamento(int venda, const QString& tipo, int colunas, const QString& rede, Currency valor, const QString& descricao);
    // Receipts of the pending transactions into mImpressao; a failure cancels them (and raises).
    void FinalizarVenda();
    QString SolicitaCPF();
    // Ctrl+T: the manager's administrative menu over the terminal's settings; ends at stage 6
    // whatever happens, an error told to the operator.
    void Administrativo();

    // The terminal row's settings and manager number.
    ConfiguracaoTEF configuracaoDoTerminal(int* gerenciador = nullptr) const;

    QStringList mLog;
    QStringList mImpressao;
    Venda FVenda;
    QList<Item> FItens;
    int etapa() const { return m_etapa; }
    int testePayGo() const { return m_testePayGo; }
    // Rows approved in this cycle and not yet confirmed.
    const QList<int>& pendentes() const { return m_pendentes; }

private:
    GerenciadorTEF& gerenciador();
    TDados& m_dados;
    Dialogos& m_dialogos;
    ConfiguracaoTEF m_config;
    std::unique_ptr<GerenciadorTEF> m_gerenciador;
    int m_numero = 0;
    int m_etapa = Nenhuma;
    int m_testePayGo = -1;
    QString m_tipo;
    Currency m_totalCartao, m_totalAprovado;
    QList<int> m_pendentes;
};

class PagamentoLogica;

// The sale closing's card call points (F10 of the payment screen).
class CartaoTEFVenda {
public:
    CartaoTEFVenda(PagamentoLogica& pagamento, TFrmTEF& tef);
    // Sum of the card rows whose method goes through the service, and of the rows approved.
    Currency TotalCartaoTEF() const;
    Currency TotalTEF() const;
    // Charges the rows still to be charged; true when the last one was approved, and also when
    // every card row was approved before (nothing left to charge: the closing goes on).
    bool ChamaTEF();
    // The sale's receipts: to "tef.txt" in the installation folder, and printed.
    void FechaTef();

private:
    void cancelar();
    PagamentoLogica& m_pag;
    TFrmTEF& m_tef;
};

} // namespace pos
} // namespace quorel
