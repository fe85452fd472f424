#pragma once
// The CT-e data module: the one CT-e engine of the program and its DACTE printer, loaded from the
// database before every operation that talks to the tax authority or prints (ConfiguraCTe), so a
// settings change takes effect at the next operation without a restart. The engine's progress
// becomes the texts of the wait window (textoStatus); the window itself belongs to the screens.
#include "fiscal/transport/cte/componente_cte.h"
#include "fiscal/transport/impressao/dacte_rl.h"
#include "desks/transport/linhas.h"

#include <QString>
#include <QVariantMap>
#include <functional>

namespace quorel {
class Conexao;
class TDados;
} // namespace quorel

namespace quorel::cte {

using transporte::ambienteDoParametro;
using transporte::atualizarLinha;
using transporte::inserirLinha;
using transporte::lerLinha;
using transporte::lerLinhas;
using transporte::TiraPontos;

// The text of the wait window for an engine status; empty for the statuses that show none.
QString textoStatus(TStatusVORaCTe s);

class TdmCTe {
public:
    explicit TdmCTe(TDados& dados);
    TdmCTe(const TdmCTe&) = delete;
    TdmCTe& operator=(const TdmCTe&) = delete;

    TVORaCTe VORaCTe;
    TVORaCTeDACTeRL VORaCTeDACTeRL1;

    // Loads the company's fiscal parameters and the installation row into the engine and its
    // printer. The certificate password is stored enciphered and deciphered here; one that does
    // not decipher is refused with a message saying where to type it again. The road CT-e and
    // the CT-e OS share this one engine: each operation names its document model, which decides
    // the element signed, the reception service and the model of a voiding.
    void ConfiguraCTe(TModeloCTe modelo = TModeloCTe::moCTe);

    // Run at the end of every set-up: where a test points the engine at its stand-in.
    std::function<void(TVORaCTe&)> aposConfigurar;

    // The wait window's hooks: shown with a text, hidden when the engine goes idle.
    std::function<void(const QString&)> mostrarEspera;
    std::function<void()> esconderEspera;
    void VORaCTeStatusChange();

    TDados& dados() { return m_dados; }

private:
    TDados& m_dados;
};

} // namespace quorel::cte
