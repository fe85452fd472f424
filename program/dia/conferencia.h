#pragma once
// The day's accounts of the simulated shop, read only from the database and from the
// tax-authority simulator's request log: a table of checks, each a name and a function that
// returns how many things it looked at and the rows that differ. A new check (the month's tax
// files written from the same day, say) is one more entry in conferenciasDoDia().
#include "base/currency.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace quorel {
class TDados;
}

namespace quorel::dia {

// What the simulator's log says about keys and numbers.
struct RegistrosAutoridade {
    QHash<QString, int> autorizadas;        // key -> number, authorised (100/150)
    QSet<QString> canceladas;               // keys with a registered cancellation (135/155)
    QHash<int, QSet<QString>> chavesPorNumero; // number -> authorised keys

    // Reads the JSON lines of the log (requests.jsonl).
    static RegistrosAutoridade doLog(const QByteArray& jsonl);
    void acrescentar(const QJsonArray& entradas);
};

struct FontesConferencia {
    TDados& dados;
    RegistrosAutoridade autoridade;
    // Opening stock of a product (real and fiscal) and of a variant.
    std::function<Currency(int produto)> estoqueInicial;
    std::function<Currency(int variante)> estoqueInicialVariante;
};

struct ResultadoConferencia {
    int conferidos = 0;
    QStringList diferencas;
};

struct Conferencia {
    QString nome;
    std::function<ResultadoConferencia(FontesConferencia&)> conferir;
};

QList<Conferencia> conferenciasDoDia();

// Runs every check and writes one table (and then the rows of every difference, at most
// `limite` per check) to `saida`. True when no check found a difference.
bool conferirDia(FontesConferencia& f, QString* saida, int limite = 30);

} // namespace quorel::dia
