#pragma once
// Money accounts (CONTAS, "Contas") and the chart of accounts (PLANO, "Plano de Contas"): two
// registers shared by every company, over CadastroListaLogica.
#include "finance/cadastro_lista.h"
#include "finance/formas_pagamento.h"
#include "report/dados.h"

#include <optional>

namespace quorel::financeiro {

// CONTAS.TIPO: B "BANCO", X "CAIXA", S "SUBCAIXA", C "COFRE".
const QList<LetraRotulo>& tiposConta();
// PLANO.DC: C "CRÉDITO", D "DÉBITO".
const QList<LetraRotulo>& tiposPlano();

class ContasLogica : public CadastroListaLogica {
public:
    ContasLogica(TDados& dados, Dialogos& dialogos);
    // Menu item "MNContas": rights, the list on the code column.
    void abrir();
    // "F5 | Imprimir" on the list: "RelContas.fr3" over the listed accounts and the company.
    std::optional<relatorio::Dados> dadosRelatorio();

protected:
    void aoNovo(Dataset& ds) override;
    void antesDeAlterar(const QVariant& chave) override;
    std::optional<Recusa> checar(const Dataset& ds) override;
};

class PlanoLogica : public CadastroListaLogica {
public:
    PlanoLogica(TDados& dados, Dialogos& dialogos);
    void abrir();
    // Ctrl+Del on the list: "Confirma a exclusão do registro?", then the entry is deleted. An
    // entry that money rows already name is refused with a message (its rows would lose what
    // they were for). True when deleted.
    bool excluir();
    std::optional<relatorio::Dados> dadosRelatorio();

protected:
    std::optional<Recusa> checar(const Dataset& ds) override;
};

// The rows of a list and the company, for a register's printout.
relatorio::Dados dadosListaEmpresa(TDados& dados, const QString& conjunto, Dataset& lista);

} // namespace quorel::financeiro
