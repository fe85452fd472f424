#include "finance/tela_lista_titulos.h"

namespace quorel::financeiro {

const TextosListaTitulos& textosListaReceber()
{
    static const TextosListaTitulos t = [] {
        TextosListaTitulos x;
        x.titulo = QStringLiteral("Contas à Receber");
        x.pessoa = QStringLiteral("Selecione Cliente:");
        x.nomePessoa = QStringLiteral("cbCliente");
        x.paginaLista = QStringLiteral("Dados da Conta");
        x.totalSaldo = QStringLiteral("TOTAL À RECEBER | ");
        x.totalBaixado = QStringLiteral("TOTAL RECEBIDO | ");
        x.nomeBaixas = QStringLiteral("gradeRecebimentos");
        x.pessoaDetalhe = QStringLiteral("Cliente");
        x.baixadoDetalhe = QStringLiteral("Valor Recebido");
        // The description and the customer share what is left; the document is sized to its text.
        x.livre1 = 3;
        x.livre2 = 5;
        x.numerador = 1;
        x.denominador = 2;
        x.colunaAmostra = 4;
        x.amostra = QStringLiteral("0000000/000");
        x.livreMinimo = 160;
        return x;
    }();
    return t;
}

const TextosListaTitulos& textosListaPagar()
{
    static const TextosListaTitulos t = [] {
        TextosListaTitulos x;
        x.titulo = QStringLiteral("Contas Pagar");
        x.pessoa = QStringLiteral("Selecione Fornecedor:");
        x.nomePessoa = QStringLiteral("cbFornecedor");
        x.paginaLista = QStringLiteral("Títulos");
        x.totalSaldo = QStringLiteral("TOTAL À PAGAR|");
        x.totalBaixado = QStringLiteral("TOTAL PAGO |");
        x.nomeBaixas = QStringLiteral("gradePagamentos");
        x.pessoaDetalhe = QStringLiteral("Fornecedor");
        x.baixadoDetalhe = QStringLiteral("Valor Pago");
        // The description and the supplier share what is left, the supplier two thirds; the
        // document is sized to its text.
        x.livre1 = 3;
        x.livre2 = 5;
        x.numerador = 1;
        x.denominador = 3;
        x.colunaAmostra = 4;
        x.amostra = QStringLiteral("NF 0000000");
        x.livreMinimo = 200;
        return x;
    }();
    return t;
}

} // namespace quorel::financeiro
