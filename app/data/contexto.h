#pragma once
// The application context: creates the long-lived modules once, in start-up order, and hands
// them to whoever needs them. Tests build one on a test database.
//
// A module's global(dados) (TdmNFe, TDMSat, TDMImpressao, the fiscal printing) goes through
// moduloDe: the context's module when the program made it at start, otherwise one made on first use
// and kept by that TDados (guardarModulo), destroyed with it, newest first, while its connection is
// still open. The program makes the printing, NF-e, SAT and MDF-e modules so, on first use.
// So tests and tools never share a module between two TDados, and none is left to the process's
// exit.
#include "app/data/dados.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace quorel {

class Dialogos;

// A long-lived module created at start-up (TDadosSped, TDMImpressao, TdmNFe, ...).
class Modulo {
public:
    virtual ~Modulo() = default;
};

class Contexto {
public:
    // The order in which start-up creates the modules after TDados; a module a later part of the
    // program has not registered yet is simply skipped, and the ones marked in that table as made
    // on their first use are left to it.
    static const QStringList& ordemModulos();

    explicit Contexto(Dialogos& dialogos);
    ~Contexto();

    static Contexto* atual();
    TDados& Dados() { return *m_dados; }
    Dialogos& dialogos() { return m_dialogos; }

    // Registers the factory of a named module (called before iniciar()).
    static void registrar(const QString& nome, std::function<std::unique_ptr<Modulo>(Contexto&)> fabrica);
    // TDados first (it connects and migrates), then every registered module in order, but for
    // those made on first use (contexto.cpp).
    // Returns false when the program must end.
    bool iniciar();
    Modulo* modulo(const QString& nome) const;
    QStringList criados() const;

private:
    Dialogos& m_dialogos;
    std::unique_ptr<TDados> m_dados;
    std::vector<std::pair<QString, std::unique_ptr<Modulo>>> m_modulos;
};

// The module of that name: the application context's when one runs, otherwise one made for this
// TDados on first use and kept with it (tests and tools work without a context).
template <class M>
M& moduloDe(TDados& dados, const QString& nome)
{
    if (Contexto* c = Contexto::atual())
        if (auto* m = dynamic_cast<M*>(c->modulo(nome)))
            return *m;
    if (auto* m = dynamic_cast<M*>(dados.moduloAvulso(nome)))
        return *m;
    return static_cast<M&>(dados.guardarModulo(nome, std::make_unique<M>(dados)));
}

} // namespace quorel
