#pragma once
// Payment methods (FORMA_PAGAMENTO): the two letter lists every money screen reads (the kind of
// payment, TIPO, and the movement it generates, GERACR) and the register "Formas de
// Pagamento" (TfrmFPG) over CadastroListaLogica.
#include "finance/cadastro_lista.h"
#include "report/dados.h"

#include <QList>
#include <QString>
#include <optional>

namespace quorel::financeiro {

struct LetraRotulo {
    QString letra;
    QString rotulo;
};

// TIPO as the register stores it: D "DINHEIRO", Q "CHEQUE", F "CRÉDITO LOJA", X "DEPÓSITO",
// C "CARTÃO DE CRÉDITO", E "CARTÃO DE DÉBITO", B "BOLETO BANCÁRIO", N "NOTINHA", T "OUTROS".
const QList<LetraRotulo>& tiposPagamento();
// GERACR: X "Caixa", R "Contas à Receber", C "Ficha Cliente", T "Troca", D "Depósito", N "Nenhum".
const QList<LetraRotulo>& movimentosPagamento();
QString rotuloTipoPagamento(const QString& letra);

// What choosing a kind does to the record (the type rule) and to the two controls (the control
// rule). Empty letters and unset flags mean "kept as it was".
struct RegraTipoPagamento {
    QString letra;
    QString geracr; // GERACR becomes this (empty: kept)
    bool zeraAdministradora = false; // FK_PESSOA := 0
    std::optional<bool> movimentoEditavel;
    std::optional<bool> administradoraHabilitada;
};
const RegraTipoPagamento* regraTipoPagamento(const QString& letra);

// Before a method is written: an empty interval is 0, empty instalments 1, and an empty card term
// takes the interval. A card term that was typed is kept.
void normalizarFormaPagamento(Dataset& ds);

struct OpcaoCodigo {
    int codigo = 0;
    QString texto;
};

// Code and text of each row of a look-up query (first two columns).
QList<OpcaoCodigo> opcoesDaConsulta(TDados& dados, const QString& sql, const QVariantList& parametros = {});
// The look-ups of every receipt form: credit chart entries, money accounts that are not drawers
// and payment methods that are neither 'F' nor 'N', each by its description.
QList<OpcaoCodigo> planosCredito(TDados& dados);
// The debit entries of the chart (DC 'D'): where payments out are booked.
QList<OpcaoCodigo> planosDebito(TDados& dados);
QList<OpcaoCodigo> contasDestino(TDados& dados);
QList<OpcaoCodigo> formasRecebimento(TDados& dados);

class FormaPagamentoLogica : public CadastroListaLogica {
public:
    FormaPagamentoLogica(TDados& dados, Dialogos& dialogos);

    // Creation and show: menu item "MNFPG", the rights, the two look-up lists, the list sorted
    // on the code column.
    void abrir();

    // "Conta de Destino": accounts whose TIPO is not 'S', by description.
    const QList<OpcaoCodigo>& contas() const { return m_contas; }
    // "Administradora": 0 " <todos os clientes>", then every card administrator as
    // RAZAO | CNPJ, all ordered by the text shown.
    const QList<OpcaoCodigo>& administradoras() const { return m_administradoras; }

    // State of the two controls of the control rule.
    bool movimentoEditavel() const { return m_movimentoEditavel; }
    bool administradoraHabilitada() const { return m_administradoraHabilitada; }
    // The list's current row changed (browsing also runs the control rule).
    void linhaAtualMudou();

    // "F4 | Imprimir": the listed methods and the company for "RelFPG.fr3"; nothing (after
    // "Informações não encontradas!") when the list is empty.
    std::optional<relatorio::Dados> dadosRelatorio();

protected:
    void aoNovo(Dataset& ds) override;
    std::optional<Recusa> checar(const Dataset& ds) override;
    void campoAlterado(const QString& campo) override;
    void prepararGravacao(Dataset& ds) override;

private:
    void regraControles(const QString& letra);
    void carregarListas();

    QList<OpcaoCodigo> m_contas, m_administradoras;
    bool m_movimentoEditavel = false;
    bool m_administradoraHabilitada = true;
};

} // namespace quorel::financeiro
