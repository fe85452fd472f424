#pragma once
// The CT-e data module: the one CT-e engine of the program and its DACTE printer, loaded from the
// database before every operation that talks to the tax authority or prints (ConfiguraCTe), so a
// settings change takes effect at the next operation without a restart. The engine's progress
// becomes the texts of the wait window (textoStatus); the window itself belongs to the screens.
#include "fiscal/transport/cte/componente_cte.h"
#include "fiscal/transport/impressao/dacte_rl.h"

#include <QString>
#include <QVariantMap>
#include <functional>

namespace quorel {
class Conexao;
class TDados;
}

namespace quorel::cte {

// One row of a query as column name (upper case) to value; empty when there is none.
QVariantMap lerLinha(Conexao& c, const QString& sql, const QVariantList& parametros = {});
QList<QVariantMap> lerLinhas(Conexao& c, const QString& sql, const QVariantList& parametros = {});

// A row written from column name to value: inserted, or updated by its CODIGO.
void inserirLinha(Conexao& c, const QString& tabela, const QVariantMap& campos);
void atualizarLinha(Conexao& c, const QString& tabela, int codigo, const QVariantMap& campos);

// The text with every blank, "(", ")", ",", "-", "." and "/" taken out.
QString TiraPontos(const QString& texto);

// The text of the wait window for an engine status; empty for the statuses that show none.
QString textoStatus(TStatusVORaCTe s);

// Only AMBIENTE 0 selects production: an empty value is the test environment, so a company
// whose settings were never filled in cannot issue real documents by accident.
TpcnTipoAmbiente ambienteDoParametro(const QVariant& ambiente);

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
