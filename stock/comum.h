#pragma once
// What the stock screens share: a report the logic puts together and the window shows, the
// company row every report prints in its heading, and the company's search setting.
#include "report/dados.h"

#include <QHash>
#include <QString>
#include <functional>

namespace quorel {
class TDados;
}

namespace quorel::estoque {

// A report ready to be shown: its template, its datasets (the company's included) and the
// variables it prints.
struct PedidoRelatorio {
    QString modelo;
    relatorio::Dados dados;
    QHash<QString, QString> variaveis;
    relatorio::Variaveis respostas() const
    {
        return [v = variaveis](const QString& nome) -> std::optional<QString> {
            if (v.contains(nome))
                return v.value(nome);
            return std::nullopt;
        };
    }
};
// How a logic class hands a report to its window (tests keep it instead).
using MostrarRelatorio = std::function<void(const PedidoRelatorio&)>;

// The current company's row as the dataset "frxDBEmpresa".
relatorio::ConjuntoDados conjuntoEmpresa(TDados& dados);
// A flag of the current company's row ('S' = true).
bool flagEmpresa(TDados& dados, const QString& coluna);

} // namespace quorel::estoque
