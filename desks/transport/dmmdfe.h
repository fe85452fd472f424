#pragma once
// The MDF-e data module: the one MDF-e engine of the desk (TVORaMDFe) and its DAMDFE printer,
// with the manifest numbering.
//
//   TDmMDFe& dm = TDmMDFe::global(dados);   // the start-up module (DmMDFe), one per TDados
//   dm.ConfiguraMDFe();              // before every operation that talks to the authority or prints:
//                                    // the company's current parameters into the engine and printer
//   dm.VORaMDFe.Manifestos() ...     // the engine's lists and web services
//   dm.DAMDFE()                      // the printer linked to the engine (VORaMDFeDAMDFeRL1)
//   dm.mostrarEspera / esconderEspera   hooks of the wait window, fed with textoStatusMDFe()
//   dm.aposConfigurar                run at the end of every set-up (tests point it at a stand-in)
//
//   serieMDFe(dados)                 the series of new manifests (VENDAS_PARAMETROS.MDFE_SERIE)
//   proximoNumeroMDFe(dados, serie)  the number shown on a new manifest: highest + 1, or 1
//   numerarMDFe(dados, serie, fn)    runs fn(numero) inside one transaction that holds the lock row
//                                    of the company's series (MDFE_NUMERACAO): fn writes the row
//                                    with that number; two terminals never get the same one
//
// MDFE_MASTER.SITUACAO: 'A' open, 'T' transmitted, 'D' duplicity, 'C' cancelled, 'E' closed.
#include "app/data/contexto.h"
#include "desks/transport/linhas.h"
#include "fiscal/transport/mdfe/componente_mdfe.h"
#include "fiscal/transport/mdfe/damdfe.h"

#include <QString>
#include <functional>
#include <memory>

namespace quorel {
class TDados;
}

namespace quorel::mdfe {

using transporte::atualizarLinha;
using transporte::inserirLinha;
using transporte::lerLinha;
using transporte::lerLinhas;
using transporte::TiraPontos;

// The wait window's text for an engine status; empty for the statuses that show none.
QString textoStatusMDFe(TStatusVORaMDFe s);
// The status text of a manifest row ("ABERTO", "TRANSMITIDO", ...); empty for an unknown letter.
QString situacaoMDFe(const QString& letra);

// The series of new manifests of the company in use; 0 when none is configured.
int serieMDFe(TDados& dados);
// The highest number of the company's series plus one; 1 for a series without manifests.
int proximoNumeroMDFe(TDados& dados, int serie);
// Takes the next number of the series under its lock row and hands it to 'gravar', which writes
// the manifest in the same transaction; committed together. A concurrent terminal waits on the
// lock row, so the number is never shared; the unique index on the series guards the rest.
int numerarMDFe(TDados& dados, int serie, const std::function<void(int numero)>& gravar);

// The company's fiscal parameters loaded into an MDF-e engine (and its linked DAMDFE, if any):
// the data module's, or the closing window's own, which keeps its files apart from the CNPJ. The
// certificate password is deciphered first; one that does not decipher is refused before
// anything is changed.
void configurarComponenteMDFe(TDados& dados, TVORaMDFe& mdfe, bool separarPorCNPJ);

class TDmMDFe : public Modulo {
public:
    explicit TDmMDFe(TDados& dados);
    ~TDmMDFe() override;

    // The module of the running program (created at start-up), or one kept by this TDados.
    static TDmMDFe& global(TDados& dados);
    // Registers the start-up module with the application context.
    static void registrar();
    TDmMDFe(const TDmMDFe&) = delete;
    TDmMDFe& operator=(const TDmMDFe&) = delete;

    TVORaMDFe VORaMDFe;
    // The DAMDFE printer linked to VORaMDFe (the A4 portrait TVORaMDFeDAMDFeRL).
    TVORaMDFeDAMDFeClass& DAMDFE() { return *m_damdfe; }

    // Loads the company's fiscal parameters into the engine and its printer. The certificate
    // password is stored enciphered and deciphered here; one that does not decipher is refused
    // with a message saying where to type it again, before anything is changed.
    void ConfiguraMDFe();

    // Run at the end of every set-up.
    std::function<void(TVORaMDFe&)> aposConfigurar;

    // The wait window's hooks: shown with a text, hidden when the engine goes idle.
    std::function<void(const QString&)> mostrarEspera;
    std::function<void()> esconderEspera;
    void VORaMDFeStatusChange();

    TDados& dados() { return m_dados; }

private:
    TDados& m_dados;
    std::unique_ptr<TVORaMDFeDAMDFeClass> m_damdfe;
};

} // namespace quorel::mdfe
