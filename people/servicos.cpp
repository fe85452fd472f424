/*
 * Supplies the default web and tax-authority lookups, and wraps the two web ones so that a failure
 * reaches the screens as an Erro or as a warning with a false result.
 */
#include "people/servicos.h"

#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "issuing/consultacadastro.h"

namespace quorel::pessoas {

ServicosPessoa ServicosPessoa::padrao()
{
    ServicosPessoa s;
    s.buscaCNPJ = [](const QString& cnpj) { return ConsultaCNPJWeb().BuscaCNPJ(cnpj); };
    s.buscaCEP = [](const QString& cep) { return ConsultaCEPWeb().BuscarPorCEP(cep); };
    s.consultaIE = [](TDados& dados, const QString& documento, const QString& uf) {
        return issuing::ConsultaIE(dados, documento, uf);
    };
    return s;
}

TPessoaCNPJ ServicosPessoa::buscarCNPJ(const QString& digitos) const
{
    // A standard exception of another type leaves here as Erro with its text kept, so callers have
    // one type to catch.
    try {
        return buscaCNPJ(digitos);
    } catch (const std::exception& e) {
        throw Erro(QString::fromUtf8(e.what()));
    }
}

bool ServicosPessoa::buscarCEP(const QString& cep, Dialogos& dialogos, QList<TEnderecoCEP>& enderecos) const
{
    try {
        // The list is assigned only after the lookup returns, so a failure leaves it as it was; an
        // answer without addresses still gives true.
        enderecos = buscaCEP(cep);
    } catch (const std::exception& e) {
        dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Aviso);
        return false;
    }
    return true;
}

} // namespace quorel::pessoas
