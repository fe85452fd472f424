#pragma once
// The outside services the people and carrier registers call: the company-registry lookup, the
// postal-code lookup and the taxpayer-registry consult at the tax authority. Each is a function
// so tests put fakes in their place; padrao() gives the installation's own.
#include "app/web/consultaweb.h"

#include <QList>
#include <QString>
#include <functional>

namespace quorel {

class Dialogos;
class TDados;

namespace pessoas {

struct ServicosPessoa {
    // Digits of a CNPJ -> the registry's record (empty when the lookup failed).
    std::function<TPessoaCNPJ(const QString& cnpj)> buscaCNPJ;
    // The CEP as typed -> the addresses found; throws Erro with the service's message.
    std::function<QList<TEnderecoCEP>(const QString& cep)> buscaCEP;
    // Document digits and state -> the registry's reason text. On an answer it writes IE and
    // REGIME_TRIBUTARIO into the shared people query when that row is being edited.
    std::function<QString(TDados& dados, const QString& documento, const QString& uf)> consultaIE;

    // The web lookups configured in Banco.ini and the tax authority's consult of the fiscal
    // module (nothing happens while no consult is configured).
    static ServicosPessoa padrao();

    // buscaCNPJ, its failure thrown as an Erro with the service's message.
    TPessoaCNPJ buscarCNPJ(const QString& digitos) const;
    // buscaCEP, its failure told as a warning: false, nothing found.
    bool buscarCEP(const QString& cep, Dialogos& dialogos, QList<TEnderecoCEP>& enderecos) const;
};

} // namespace pessoas
} // namespace quorel
