#pragma once
// Defaults of a company settings row (VENDAS_PARAMETROS) and the fiscal folder tree under the
// installation folder, per document kind (NF-e, NFC-e, MDF-e, CT-e).
//
// They live here, below the fiscal layer, because start-up (TDados::CriaPastas) and a new
// settings row (qryConfig) need them; the fiscal set-up (issuing) builds on these classes
// and adds the configuration of the components. Folders and column values are tables of data in
// configuracao_padrao.cpp.
//
// Folders are created one level at a time: a folder whose parent is missing is not created, and
// failures are ignored (a folder that cannot be made shows up when a document is saved there).
// Paths written into the settings row are the installation folder plus the relative path, with
// '/' separators.
#include "db/dataset.h"

#include <QString>
#include <QStringList>

namespace quorel {

class TDados;

// One document kind's folders and defaults.
class TModelFiscalDFeNFe {
public:
    static QStringList Pastas();
    static void CriarPastas();
    // Creates the kind's tree, then writes its columns into the row (in insert or edit).
    static void SetDefaultValues(TDados& dados, Dataset& config);
};

class TModelFiscalDFeNFCe {
public:
    static QStringList Pastas();
    static void CriarPastas();
    static void SetDefaultValues(TDados& dados, Dataset& config);
};

class TModelFiscalDFeMDFe {
public:
    static QStringList Pastas();
    static void CriarPastas();
    static void SetDefaultValues(TDados& dados, Dataset& config);
};

class TModelFiscalDFeCTe {
public:
    static QStringList Pastas();
    static void CriarPastas();
    static void SetDefaultValues(TDados& dados, Dataset& config);
};

class TModelFiscalDFe {
public:
    // "Fiscal", "Fiscal/DFe", "Fiscal/DFe/Schemas".
    static QStringList PastasRaiz();
    // The roots, then the four kinds' trees (NF-e, NFC-e, MDF-e, CT-e). The roots are made here
    // too, so a new settings row never points into folders that were not created.
    static void CriarPastas();
    // The folders, the four kinds' defaults, then the general ones: the current company and its
    // state, homologation, the stored library choices, time-outs and flags.
    static void SetDefaultValues(TDados& dados, Dataset& config);
};

// What the rest of the program calls; each forwards to its model. The fiscal set-up
// (issuing) adds Configura to the NF-e and NFC-e controllers.
class TControllerFiscalDFe {
public:
    // TModelFiscalDFe's folders.
    static void CriarPastas();
    // TControllerFiscalDFe.CriarPastas, then the four kinds' defaults (without the general ones).
    static void SetDefaultValues(TDados& dados, Dataset& config);
};

template <class Modelo>
class TControllerFiscalDFeTipo {
public:
    static void CriarPastas() { Modelo::CriarPastas(); }
    static void SetDefaultValues(TDados& dados, Dataset& config) { Modelo::SetDefaultValues(dados, config); }
};
using TControllerFiscalDFeNFeBase = TControllerFiscalDFeTipo<TModelFiscalDFeNFe>;
using TControllerFiscalDFeNFCeBase = TControllerFiscalDFeTipo<TModelFiscalDFeNFCe>;
using TControllerFiscalDFeMDFe = TControllerFiscalDFeTipo<TModelFiscalDFeMDFe>;
using TControllerFiscalDFeCTe = TControllerFiscalDFeTipo<TModelFiscalDFeCTe>;

class TModelConfiguracao {
public:
    static void SetDefaultValues(TDados& dados, Dataset& config);
};

class TControllerConfiguracao {
public:
    static void SetDefaultValues(TDados& dados, Dataset& config);
};

} // namespace quorel
