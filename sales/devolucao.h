#pragma once
// The sale return editor (TfrmCadDevolucao, without its window): a return opened new, for a
// change or to be viewed; the import of a finished sale of the login company; the returned
// quantity of each line, kept in step with VENDAS_DETALHE.QTD_DEVOLVIDA; saving; and finishing,
// which puts the goods back (real stock, variant, components) and settles the money as an
// exchange ("TROCA MERCADORIA"), a cash refund ("DEVOLVE DINHEIRO", a "DE" row in the cash book)
// or a reversal of the sale's open instalments ("ESTORNA PARCELA").
//
// Every user action is one transaction: an import, a line, a deletion, the finish. A refusal
// (a refund above the cash the customer paid less the earlier refunds of the same sale, a
// reversal above the sale's open instalments) is found before anything moves.
#include "base/currency.h"
#include "sales/lista_pesquisa.h"
#include "stock/comum.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorel {

class Dialogos;
class TDados;

namespace vendas {

inline const QString kTrocaMercadoria = QStringLiteral("TROCA MERCADORIA");
inline const QString kDevolveDinheiro = QStringLiteral("DEVOLVE DINHEIRO");
inline const QString kEstornaParcela = QStringLiteral("ESTORNA PARCELA");

struct LinhaDevolucao {
    int codigo = 0;
    int item = 0;
    int produto = 0;
    int grade = 0;
    int itemVenda = 0; // VENDAS_DETALHE.CODIGO
    QString descricao;
    Quantidade qtdVendida; // still returnable when imported
    Quantidade qtd;
    Currency preco, total;
};

class DevolucaoLogica {
public:
    DevolucaoLogica(TDados& dados, Dialogos& dialogos);

    enum class Modo {
        Novo,
        Alterar,
        Visualizar
    };
    // Novo: a new number, status 'A', today, total 0 (nothing written until the first import
    // or save). Alterar refuses a finished return. False when refused or not found.
    bool abrir(Modo modo, int codigo = 0);
    Modo modo() const { return m_modo; }
    bool editavel() const { return m_modo != Modo::Visualizar; }

    // Header.
    int codigo = 0;
    QString vendaDigitada; // "Venda nº"
    int venda = 0;
    int cliente = 0, vendedor = 0, empresa = 0;
    QString nomeCliente, nomeVendedor;
    QDate data;
    QString obs;
    QString tipo;
    QString situacao;
    Currency total;
    static QStringList tipos() { return {kTrocaMercadoria, kDevolveDinheiro, kEstornaParcela}; }
    // "ABERTO", "FECHADA" or "CANCELADA".
    QString textoSituacao() const;

    const QList<LinhaDevolucao>& linhas() const { return m_linhas; }

    // "Importar Venda": the sale typed in vendaDigitada.
    bool importarVenda();
    // A line saved after its quantity or price was typed; refused above the returnable quantity.
    bool salvarLinha(int indice, Quantidade qtd, Currency preco);
    bool salvarLinha(int indice, Quantidade qtd) { return salvarLinha(indice, qtd, m_linhas.value(indice).preco); }
    // Ctrl+Delete.
    bool excluirLinha(int indice);
    // F2.
    bool gravar();
    // F3: the checks, the question, then everything in one transaction.
    bool finalizar();

private:
    void gravarCabecalho();
    void recarregar();
    void recalcularDevolvido(int itemVenda);
    void recalcularTotal();
    bool recusar(const QString& mensagem);

    TDados& m_dados;
    Dialogos& m_dialogos;
    Modo m_modo = Modo::Novo;
    QList<LinhaDevolucao> m_linhas;
};

// The returns list (TfrmDevolucao, "MNDevoluodeMercadoria"): the login company's returns of a
// period (the month so far when it opens), by status tab and a search on the chosen column.
enum class AbaDevolucao {
    Todas = 0,
    Aberta,
    Fechada
};

struct LinhaListaDevolucao {
    int codigo = 0, venda = 0;
    QDate data;
    QString cliente, vendedor, tipo, situacao;
    Currency total;
};

class DevolucoesLogica : public ListaPesquisa<LinhaListaDevolucao> {
public:
    DevolucoesLogica(TDados& dados, Dialogos& dialogos);
    static QStringList titulosBase();
    QDate inicio, fim;
    AbaDevolucao aba = AbaDevolucao::Todas;
    void setTexto(const QString& texto) { m_texto = texto.trimmed().toUpper(); }
    bool aceitaCaractere(QChar c) const;
    void cliqueTitulo(int coluna);
    void localiza();
    // INCLUIR: "Novo"; EDITAR: "Alterar".
    void carregarDireitos();
    bool podeIncluir = true, podeEditar = true;

    // The print panel's "Visualizar" (A4, "RelDevolucao") and "Bobina" (80 mm,
    // "RelDevolucao80mm"): frxDBPV (the selected return as listed), frxDBItens (its lines with the
    // product's description and unit) and frxDBEmpresa. Only a finished return prints.
    estoque::PedidoRelatorio relatorio(bool bobina) const;
    estoque::MostrarRelatorio mostrarRelatorio;
    bool imprimir(bool bobina);

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    QString m_texto;
};

} // namespace vendas
} // namespace quorel
