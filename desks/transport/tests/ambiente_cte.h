#pragma once
// What the road CT-e tests share: a company that holds the fixture certificate, its CT-e
// parameters (series 1 starting at 100, test environment, the shared schemas, folders of a
// temporary directory), a sender, a consignee, a tractor with a trailer, a carrier and an active
// outgoing CFOP; the outside judges of a built CT-e (xmllint, xmlsec1); and a stand-in authority
// whose answers the test sets.
#include "fiscal/transport/cte/eventos.h"
#include "desks/transport/autoridade_cte.h"
#include "desks/transport/dmcte.h"
#include "desks/transport/editor_cte.h"
#include "people/tests/ambiente_pessoas.h"

#include <QTemporaryDir>
#include <functional>

namespace quorel::teste {

QString pastaCompartilhada();
inline QString ultimaCTe(const DialogosRoteiro& d)
{
    return d.registros.isEmpty() ? QString() : d.registros.last().texto;
}
// With QUOREL_CAPTURA set, the window at the size it has on a 1024x768 screen, saved as nome.png.
void capturarJanela(QWidget* w, const char* nome);
// Complaints of xmllint against the CT-e schemas for the document and its road modal group
// (empty when valid); of xmlsec1 for the signature of infCte.
QString validarCTe(const QString& xml);
// The same for any document with a road modal group: xmllint against the document's schema and
// the modal's (full paths), the group taking the namespace 'espaco'; xmlsec1 on an element's Id.
QString validarDocumentoEModal(const QString& xml, const QString& esquemaDocumento, const QString& esquemaModal, const QString& espaco);
QString verificarAssinaturaDe(const QString& xml, const QString& elemento);
QString verificarAssinatura(const QString& xml);
// The same for a CT-e OS: its document schema and the road passenger modal's.
QString validarCTeOS(const QString& xml);
// Complaints of xmllint for a text against one schema of the shared CT-e schemas.
QString validarContra(const QString& xml, const QString& esquema);
bool juizesCTePresentes();

// An authority answering what the test says, recording the calls.
struct AutoridadeFalsa : cte::AutoridadeCTe {
    int cStatConsulta = 217;
    std::function<void(cte::TVORaCTe&)> aoEnviar; // default: authorised with protocol 135...
    QString erroEvento;
    QStringList chamadas;
    int consultar(cte::TVORaCTe& c) override;
    void enviar(cte::TVORaCTe& c) override;
    void enviarEvento(cte::TVORaCTe& c, cte::TEventoCTe& evento) override;
    // One line per event: type code, key, author, sequence, justification, protocol and the
    // corrections as group/field=value#item.
    QStringList eventos;
    void inutilizar(cte::TVORaCTe& c, const QString& cnpj, const QString& justificativa, int ano, int serie, int inicial,
                    int final) override;
};

class PkiTeste;
class SimuladorCTe;
// The one test PKI of the CT-e stand-ins, and the data module pointed at a stand-in: its CA
// trusted, a short time-out, every service address of the engine's table on the stand-in.
PkiTeste& pkiCTe();
void ligarAoSimulador(cte::TdmCTe& dm, SimuladorCTe& sim);
// The same, every address at 'base' (https://host:port), a proxy in front of the stand-in.
void ligarAoEndereco(cte::TdmCTe& dm, const QString& base);

class AmbienteCTe : public AmbientePessoas {
public:
    void SetUp() override;
    QTemporaryDir pastas;
    // A header filled to be transmitted, with one NF-e document row.
    void preencher(cte::EditorCTe& e);
    // The user's rights on the road CT-e screen ("S"/"N"), and the view right of the people
    // screen that shows the main window's people button.
    void direitosCTe(const char* incluir, const char* editar, bool pessoas);
};

} // namespace quorel::teste
