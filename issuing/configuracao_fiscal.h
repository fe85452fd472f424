#pragma once
// The fiscal set-up from the database: before every NF-e or NFC-e action (issue, reprint,
// cancellation, voiding, consult) the company's fiscal parameters (VENDAS_PARAMETROS), this
// computer's terminal row (VENDAS_TERMINAIS) and the company row become the settings of the NF-e
// component, of the DANFE printer it prints through and of the receipt printer.
//
// Model "65" (NFC-e) reads the folder columns with the "_NFE" suffix and model "55" (NF-e) the
// plain ones; the default values put the NF-e tree into the suffixed columns, so with untouched
// defaults NFC-e files live under Fiscal/DFe/NFe and NF-e files under Fiscal/DFe/NFCe. Files
// already saved, and the screens that find them through the component's folders, rely on this
// pairing: it is kept.
//
// The certificate password, the security code (CSC) and the proxy password are stored
// enciphered with the stored-credential cipher (TDados::Crypt) and deciphered here.
//
// The stored SSL-library choices name the original platform's libraries; here every crypto
// choice runs on OpenSSL, every HTTP choice on libcurl and every signature choice on libxml2
// with xmlsec. The ordinals stay in the row as stored.
//
// TControllerFiscalDFeNFCe::Configura (and ...NFe::Configura) runs before every action; the
// environment is production only when AMBIENTE is 0. To keep a sale's F4 short, the rows are read
// again only when their RDB$RECORD_VERSIONs (with their count, the company, the terminal and the
// attachment) changed since the last read (ComponentesNFe::leituraAjustes); the component is still
// set from them on every action, so whatever an action changed in it is set back. A certificate
// file renewed under the same name (time or size) is handed over again.
#include "app/data/configuracao_padrao.h"
#include "fiscal/core/configuracao.h"
#include "issuing/componentes_nfe.h"

#include <QString>
#include <optional>

namespace quorel {
class TDados;
}

namespace quorel::issuing {

// The back ends that the stored choices select on this platform.
struct BibliotecasSSL {
    TSSLLib lib = libOpenSSL;
    TSSLCryptLib cripto = cryOpenSSL;
    TSSLHttpLib http = httpOpenSSL;
    TSSLXmlSignLib xml = xsLibXml2;
};
// TIPO_EMISSAO (0 none, 1 OpenSSL, 2 Capicom, 3 Capicom with SOAP, 4 WinCrypt, 5 custom),
// CRYPTLIB (0 none, 1 OpenSSL, 2 Capicom, 3 WinCrypt), HTTPLIB (0 none, 1 WinINet, 2 WinHTTP,
// 3 OpenSSL, 4 Indy), XMLSIGN (0 none, 1 XmlSec, 2 MSXML, 3 MSXML with Capicom, 4 libxml2).
BibliotecasSSL bibliotecasDaPlataforma(int tipoEmissao, int cryptLib, int httpLib, int xmlSign);

// AGUARDAR and INTERVALO: above 999 the value is milliseconds, otherwise seconds.
unsigned milissegundosDoParametro(int valor);

// The receipt printer's code page by its enumeration name ("pc850", ...): exact; an empty or
// unknown name gives the printer's usual pc850.
TVORaPosPaginaCodigo paginaCodigoDoTerminal(const QString& nome);

// The texts at the foot of every receipt: "Quorel - Gestão Comercial | " and the maker's
// telephone, and the maker's web address, from the installation row (CONFIG FONE1 and SITE).
QString textoSistema(TDados& dados);
QString textoSite(TDados& dados);

// The folders, defaults and set-up of the NF-e family. The folders and defaults come from the
// application's classes (app/data/configuracao_padrao.h).
class TModelFiscalDFe : public quorel::TModelFiscalDFe {
public:
    // Configures the NF-e component for model "65" or "55". Throws "Configure os parâmetros para
    // emissão do NFe/NFCe!" when the company has no parameter row (nothing changed then). Any
    // other model text sets neither folders nor security code, so the previous set-up's remain.
    static void ConfiguraDFe(TDados& dados, ComponentesNFe& c, const QString& pModelo);
    // Chooses the DANFE printer and configures it; for an NFC-e on a receipt printer also the
    // receipt printer (which prints the logo it holds in memory and is left active). Errors of
    // the receipt printer end the set-up.
    static void ConfiguraImpressao(TDados& dados, ComponentesNFe& c, const QString& pModelo);
    static void ConfiguraPosPrinter() { }
};

class TControllerFiscalDFeNFCe : public quorel::TControllerFiscalDFeNFCeBase {
public:
    // ConfiguraDFe("65"), then ConfiguraImpressao("65").
    static void Configura(TDados& dados, ComponentesNFe& c);
};

class TControllerFiscalDFeNFe : public quorel::TControllerFiscalDFeNFeBase {
public:
    // The same with "55".
    static void Configura(TDados& dados, ComponentesNFe& c);
};

using quorel::TControllerFiscalDFe;
using quorel::TControllerFiscalDFeCTe;
using quorel::TControllerFiscalDFeMDFe;

} // namespace quorel::issuing
