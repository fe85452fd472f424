#pragma once
// What the MDF-e desk tests share over the MDF-e company of the data module's tests: an engine
// of its own configured from the database and pointed at the loopback MDF-e stand-in (which keeps what it authorised, cancelled and closed),
// manifests authorised there and stored as this program stores them, and xmllint as the judge
// of the events built (mdfe_teste::validar).
#include "ambiente_mdfe.h"

#include "desks/transport/motor_mdfe.h"
#include "testsupport/simulador_mdfe.h"

#include <memory>

namespace quorel::teste {

class MesaMDFe : public AmbienteMDFe {
public:
    void SetUp() override;
    void TearDown() override;

    // An engine configured by the program's routine, then pointed at the stand-in.
    std::unique_ptr<mdfe::MotorMDFeProprio> motor(bool separarPorCNPJ = true);
    // A manifest of the company authorised by the stand-in (number nMDF, code cMDF); its key,
    // protocol and processed XML.
    struct Autorizado {
        QString chave, protocolo, xml;
    };
    Autorizado autorizar(int nMDF, int cMDF);
    // An MDFE_MASTER row; with an authorised manifest, its key, protocol and XML.
    void manifesto(int codigo, int numero, const char* situacao, const Autorizado& a = {}, QDate data = {}, int empresa = 1,
                   const char* valor = "0", int destino = 0);

    std::unique_ptr<SimuladorMDFe> sim;
    QString servicos;
};

// The first element of that name with everything inside it, the namespace declared on it.
QString elementoMDFe(const QString& xml, const QString& nome);
// The names of the elements under infEvento, in document order.
QStringList estruturaEvento(const QString& xml);

} // namespace quorel::teste
