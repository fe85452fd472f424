#include "people/servicos.h"

#include "fiscal/issuing/consultacadastro.h"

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

} // namespace quorel::pessoas
