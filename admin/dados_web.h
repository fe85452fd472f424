#pragma once
// The exchange with the salespeople's web application, whose MySQL database the shop fills and
// whose orders come back as quotes. TDadosWeb holds the connection settings (CONFIG, enciphered)
// and the connection "ConexaoAPP"; SincronizacaoWeb runs the two exchanges without a window:
//  - upload ("Executar"): the ticked sets of customers (matched by their digits-only CPF/CNPJ),
//    cities (only added), products and salespeople (updated or inserted) of company 1;
//  - download ("F6 | Baixar"): customers created in the web application become people of
//    company 1, open web orders become quotes (an order reopened there updates its quote).
// A downloaded row is flagged in the web database only after its local transaction committed;
// a download repeated after a failure finds the person or quote by its web number (CODIGO_WEB)
// and never writes a second one. Keys come from generators.
#include "admin/conexao_app.h"
#include "base/currency.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::admin {

// A CPF/CNPJ of the web database (digits only, as the upload writes it) with punctuation: empty
// or blank gives "00000000000000"; 11 characters ddd.ddd.ddd-dd; any other length
// dd.ddd.ddd/dddd-dd from the characters as they are.
QString cnpjDaWeb(const QString& valor);
// Blank, "(", ")", ",", "-", "." and "/" removed.
QString semPontuacao(const QString& valor);

class TDadosWeb {
public:
    TDadosWeb(TDados& dados, Dialogos& dialogos);
    ~TDadosWeb();
    TDadosWeb(const TDadosWeb&) = delete;
    TDadosWeb& operator=(const TDadosWeb&) = delete;

    // Reads the settings from CONFIG. A failure is reported and the stored settings stay as they
    // are (they may be entered again on the settings screen); false then.
    bool lerConfiguracao();
    const ParametrosConexaoApp& parametros() const { return m_parametros; }
    void setParametros(const ParametrosConexaoApp& p) { m_parametros = p; }

    // Closes and opens "ConexaoAPP" again; throws Erro with the driver's message.
    QSqlDatabase reabrir();
    QSqlDatabase conexao() const;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    ParametrosConexaoApp m_parametros;
    QString m_nome;
};

struct PedidoWeb {
    int codigo = 0;
    QDate data;
    QString cliente;
    Currency total;
};

class SincronizacaoWeb {
public:
    SincronizacaoWeb(TDados& dados, Dialogos& dialogos, TDadosWeb& web);

    // --- upload ("Sincronizar") ------------------------------------------------------------------
    enum Passo {
        Clientes,
        Cidades,
        Produtos,
        Vendedores
    };
    bool marcado[4] = {false, false, false, false};
    // The step running (bold on the screen); -1 at the end.
    std::function<void(int passo)> passoAtual;
    // Progress 0..100.
    std::function<void(int valor)> progresso;
    // "Executar": true after "Sincronização Conluida!"; a connection or step error is reported as
    // "Erro de conexão com o banco de dados do servidor " and the driver's text.
    bool executar();

    // --- download ("Pedidos Web") ----------------------------------------------------------------
    const QList<PedidoWeb>& pedidos() const { return m_pedidos; }
    // "F5 | Atualizar": the open web orders by date.
    bool atualizar();
    // "F6 | Baixar": customers, then orders, the message, then the refresh.
    bool baixar();
    // How many customers failed and were skipped in the last download.
    int clientesComFalha() const { return m_falhasClientes; }

private:
    template <typename F>
    bool exchange(F&& passo);
    void enviarClientes(QSqlDatabase& w);
    void enviarCidades(QSqlDatabase& w);
    void enviarProdutos(QSqlDatabase& w);
    void enviarVendedores(QSqlDatabase& w);
    void baixarClientes(QSqlDatabase& w);
    void baixarPedidos(QSqlDatabase& w);
    void listar(QSqlDatabase& w);

    TDados& m_dados;
    Dialogos& m_dialogos;
    TDadosWeb& m_web;
    QList<PedidoWeb> m_pedidos;
    int m_falhasClientes = 0;
};

} // namespace quorel::admin
