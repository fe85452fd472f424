#pragma once
// What the MDF-e desk tests share, over the road CT-e desk's company (the fixture certificate, a
// tractor with a trailer, a carrier, a consignee in Curitiba): the MDF-e parameters (series 1,
// test environment, the shared schemas, folders of a temporary directory), a driver of the
// carrier, and the judges of a built manifest (xmllint against the manifest's and the road
// modal's schemas, xmlsec1 on infMDFe).
#include "ambiente_cte.h"
#include "desks/transport/autoridade_mdfe.h"
#include "desks/transport/dmmdfe.h"
#include "desks/transport/editor_mdfe.h"

#include <ostream>

// QString and its lists printed as text in the failures of these tests.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << l.join(QStringLiteral(" | ")).toStdString();
}

namespace quorel::teste {

// Complaints of xmllint for the manifest and its road modal group (empty when valid); of
// xmlsec1 for the signature of infMDFe.
QString validarMDFe(const QString& xml);
QString verificarAssinaturaMDFe(const QString& xml);

// A 44-digit access key of model 55 (NF-e) or 57 (CT-e) with its check digit.
QString chaveDocumento(int modelo, int numero);

// An authority answering what the test says, recording the calls.
struct AutoridadeMDFeFalsa : mdfe::AutoridadeMDFe {
    int cStatConsulta = 217;
    // Sending: by default authorised with protocol 958...; set to refuse.
    int cStatRetorno = 100;
    QString motivo;
    // Set: the connection breaks after the request left, with no answer (the authority may hold
    // the manifest).
    bool quedaAposEnvio = false;
    QStringList chamadas;
    int consultar(mdfe::TVORaMDFe& m) override;
    void enviar(mdfe::TVORaMDFe& m) override;
};

class AmbienteMDFe : public AmbienteCTe {
public:
    void SetUp() override;
    // A manifest of the given kind ("NFE" or "CTE") filled to be transmitted, with one document
    // for the consignee of Curitiba and one route state; stored.
    void preencher(mdfe::EditorMDFe& e, const QString& tipo = QStringLiteral("NFE"));
};

} // namespace quorel::teste
