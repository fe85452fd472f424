#pragma once
// The logic of the sale screen's small item dialogs: the price check ("Busca Preço") and the
// detailed product search ("Pesquisa Detalhada"). The price change and the removal by bar code
// act on the sale through ItensLogica (itens.h).
#include "base/currency.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace quorel {

class TDados;

namespace pos {

class BuscaPrecoLogica {
public:
    struct Resultado {
        int codigo = 0;
        QString descricao;
        QString preco; // "R$ 1.234,56"
        QString estoque; // "12,50"
        QByteArray foto;
    };
    explicit BuscaPrecoLogica(TDados& dados);
    // The first product of the company whose bar code, description or reference begins with the
    // text (a scale label: with its first six characters). nullopt for a blank text or no match.
    std::optional<Resultado> consultar(const QString& texto) const;

private:
    TDados& m_dados;
};

class PesquisaLogica {
public:
    struct Filtro {
        QString codigo, descricao, referencia, aplicacao, marca, codbarra;
    };
    struct Linha {
        int codigo = 0;
        QString codbarra, descricao, marca;
        Currency preco;
        Quantidade estoque;
    };
    explicit PesquisaLogica(TDados& dados);
    // Active products (with stock above zero when the company does not check the fiscal stock)
    // matching every field that is not blank, by description. Typed text is always bound.
    QList<Linha> pesquisar(const Filtro& f) const;

private:
    TDados& m_dados;
};

} // namespace pos
} // namespace quorel
