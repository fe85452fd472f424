#pragma once
// Service orders without their windows: one order being edited (TfrmCadOS, and TfrmCadOS_Roupa
// for a garment shop), its advances (TFOSAdiatamento) and the variant choice (TFrmGradeOS), and
// the lifecycle the list owns (new, reopen, cancel).
//
// Every user action is one transaction: a line is stored with its stock move and the order's
// totals, or nothing of it is; reopening stores 'A' together with the variant quantities given
// back; cancelling stores 'C' together with every stock move and the removal of its advances'
// cash-book lines; an advance is written with its cash-book line (naming the order, FK_OS). Keys (orders, lines, advances, prescriptions, pictures) come from generators
// through TDados::Numerador, so two terminals never draw the same one.
//
// Stock of a line follows what the line is, not which tab the grid shows: a product that is not
// a service takes its real stock (and its components') when the line is stored, gives the
// difference back when the quantity is lowered, and gives all back when the line is deleted or
// the order cancelled. A product flagged as a service never moves (the stock engine skips it).
// Variant quantities (PRODUTO_GRADE) leave once, when a general order is finalized.
#include "base/currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace quorel {

class Dialogos;
class TDados;

namespace pessoas {

// The line grid's tab: services ('S') or parts ('P').
enum class AbaOS {
    Servicos,
    Pecas
};
QString tipoDaAba(AbaOS aba);

struct LinhaOS {
    int codigo = 0; // 0: a line not stored yet
    int produto = 0;
    QString discriminacao;
    Quantidade qtd = Currency::fromInt(1);
    Currency preco;
    Currency total;
    int funcionario = 0;
    int grade = 0;
    QString tipo; // "S", "P"
    QString situacao; // service progress: "", "A", "F"
    QDate dataInicio, dataTermino;
    QTime horaInicio, horaTermino;
    // garment lines
    QString tamanho, numero, nome, detalhe, cor;
};

// The variant chosen in the picker: its key and price.
struct EscolhaGrade {
    int grade = 0;
    Currency preco;
};

// "Quantidade Inválida!", "Quantidade maior que o permitido!", "Valor Inválido!" and "Valor
// maior que o permitido!" (limits 9999 and 999999 allowed); empty when the line may be stored.
QString validaLinhaOS(Quantidade qtd, Currency preco);

// The eight colours of a garment line, "Preto" first (a new line's).
const QStringList& coresRoupa();

// Status letter as shown: "EM ABERTO", "CONCLUIDA", "CANCELADA".
QString situacaoOS(const QString& letra);

class OrdemServico {
public:
    OrdemServico(TDados& dados, Dialogos& dialogos);

    // --- the order row ---------------------------------------------------------------------
    // New order (NovaOS): a number drawn, the defaults of a new order in memory; nothing is
    // written until the row is stored. `roupa`: the garment order (no optical defaults).
    void nova(bool roupa = false);
    // Loads an order of the current company; false when there is none.
    bool abrir(int codigo);
    int codigo() const { return m_codigo; }
    bool gravada() const { return m_gravada; }
    bool roupa() const { return m_roupa; }
    QVariant valor(const QString& campo) const { return m_mestre.value(campo.toUpper()); }
    Currency dinheiro(const QString& campo) const;
    // Changes a column in memory (F2, F3 or a line store writes it).
    void definir(const QString& campo, const QVariant& valor);
    void definirDinheiro(const QString& campo, Currency valor) { definir(campo, valor.toString(4)); }
    QString situacao() const { return valor(QStringLiteral("SITUACAO")).toString(); }
    // Stores the order row (insert or update) in one statement; the customer's name is taken
    // from the register when FK_CLIENTE names one.
    void gravarMestre();
    // Chooses the customer: FK_CLIENTE, NOME (RAZAO), DOCUMENTO (IE), FONE1 (CELULAR1).
    bool escolherCliente(int pessoa);
    // F2: "Deseja salvar a Ordem de Serviço?" ("Deseja salvar OS?" for a garment order); the
    // prescription is stored with the order in a general order.
    bool salvar();

    // --- lines -----------------------------------------------------------------------------
    QList<LinhaOS> linhas(std::optional<AbaOS> aba = std::nullopt) const;
    // A new line's values (QTD 1, price 0; garment: size "M", colour "Preto").
    LinhaOS novaLinha(AbaOS aba = AbaOS::Pecas) const;
    // Sets the product: price from PR_VENDA, type from SERVICO; false when no product has it.
    bool escolherProduto(LinhaOS& linha, int produto) const;
    // Type-ahead: the first product (by description) of the tab matching the typed text (a
    // number: the code; otherwise any part of the description, bound as a parameter).
    std::optional<int> produtoPorTexto(AbaOS aba, const QString& texto) const;
    // Stores one line with its stock move and the order's totals in one transaction; an error
    // (a bad quantity or price, no description, the stock engine's refusal) is shown and
    // nothing is written. A new order row is stored first.
    bool gravarLinha(LinhaOS& linha, AbaOS aba = AbaOS::Pecas);
    // "Deseja Excluir Item?": the line, its stock given back and the totals in one transaction.
    bool excluirLinha(int codigo);
    // Service progress (F6 start/restart, F7 finish), with the Part's questions and messages.
    bool iniciarServico(int linha);
    bool finalizarServico(int linha);

    // --- totals and discounts ------------------------------------------------------------
    // From the lines (general: parts, services and their discounts; garment: one discount).
    void calculaTotais();
    void descontoPorPercentual();
    void descontoPorValor();

    // --- finishing ---------------------------------------------------------------------------
    // F3: "Informe os Itens da OS!", (garment) "Informe a data do témino do serviço!",
    // "Informe o cliente!", then "Tem certeza que FINALIZAR OS?"; the status and (general) the
    // variant quantities out in one transaction.
    bool finalizar();

    // --- optical prescription ----------------------------------------------------------------
    QVariantMap receita; // OS_RECEITA columns, upper case
    void novaReceita();
    void gravarReceita();

    // --- advances ----------------------------------------------------------------------------
    struct Adiantamento {
        int codigo = 0;
        int forma = 0;
        QString formaDescricao;
        Currency valor;
        QDate data;
    };
    QList<Adiantamento> adiantamentos() const;
    // "F5 | Gravar" of TFOSAdiatamento: the advance and its cash line "OS.<n>" (paid by the
    // advance's own method) in one transaction.
    bool receberAdiantamento(int forma, Currency valor, const QDate& data);
    // Total minus the advances received ("Valor à Receber:").
    Currency valorAReceber() const;

    // --- garment orders ------------------------------------------------------------------
    // "F6  Gerar": N lines numbered 1..N, size "M", colour "Preto", the order's product and its
    // price (a quantity text that is not a number generates one line).
    int gerarLinhas(const QString& quantidade);
    // A colour on one line, or "Branco" on every line ("F8  Limpar").
    bool corLinha(int linha, const QString& cor);
    void limparCores();
    struct Imagem {
        int codigo = 0;
        int item = 0;
        QString caminho;
    };
    QList<Imagem> imagens() const;
    bool adicionarImagem(const QString& caminho);
    bool trocarImagem(int codigo, const QString& caminho);
    bool excluirImagem(int codigo);

    // The variant picker (TFrmGradeOS), answered by the window or a test; nullopt: closed
    // without a choice.
    std::function<std::optional<EscolhaGrade>(int produto)> escolherGrade;

private:
    void carregar(int codigo);
    void gravarMestreSemTransacao();
    void calculaTotaisSemTransacao();
    bool mudarServico(int linha, const QString& pergunta, const QString& sucesso, bool iniciar);
    bool executar(const std::function<void()>& acao);
    TDados& m_dados;
    Dialogos& m_dialogos;
    int m_codigo = 0;
    bool m_gravada = false;
    bool m_roupa = false;
    QVariantMap m_mestre;
    QList<QString> m_colunas;
};

// The list's lifecycle on one order (TfrmConsOS / TfrmConsOS_Roupa): reopening and cancelling,
// with the supervisor for a finalized order.
class CicloOS {
public:
    CicloOS(TDados& dados, Dialogos& dialogos);
    // F3 on a finalized order: "Tem certeza que deseja REABRIR OS?", the supervisor, then 'A'
    // stored and the variant quantities given back in one transaction. A cancelled order is
    // refused with "Não é possível alterar OS Cancelada!". True when the editor may open.
    bool alterar(int codigo, bool roupa = false);
    // F4: "OS já está CANCELADO!", the supervisor for a finalized order, "Tem certeza que
    // CANCELAR OS?", then 'C' with every line's stock (and, when it was finalized, the variant
    // quantities) given back and its advances' cash-book rows removed, in one transaction;
    // "OS Cancelado Com Sucesso!" and the sum taken back from the cash book.
    bool cancelar(int codigo, bool roupa = false);
    std::function<bool()> supervisor; // TFrmSupervisor: sets TDados::vAutorizar

private:
    bool autorizado(const QString& situacao);
    TDados& m_dados;
    Dialogos& m_dialogos;
};

} // namespace pessoas
} // namespace quorel
