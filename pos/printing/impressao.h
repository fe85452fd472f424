#pragma once
// TDMImpressao: the shared print service for the non-fiscal texts of the terminal's roll printer
// (restaurant tickets, cash supply and withdrawal vouchers, money receipts, order prints). It keeps
// no settings of its own: every job sets the printer up again from this computer's
// VENDAS_TERMINAIS row, so a change on the terminal settings screen applies to the next job.
//
// Also here: what the sale screen asks of the fiscal module's printing (its receipt printer, on
// which the cash drawer hangs, and the reprint of a stored NFC-e), behind ImpressaoFiscal.
//
// Only a terminal that prints on a roll (TIPOIMPRESSORA "2") prints these jobs. Ports from the row
// are lower-cased; ports a caller passes (the bar, the kitchen) are used as given.
#include "app/data/contexto.h"
#include "base/currency.h"
#include "devices/printer/posprinter.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace quorel {

class TDados;

namespace pos {

// The printer settings of a terminal row, already converted (defaults where a column is empty or
// not a whole number).
struct ConfigTerminalImpressora {
    QString tipoImpressora; // TIPOIMPRESSORA: '1' A4, '2' roll ("Bobina")
    QString modelo; // MODELO, as stored
    QString porta; // PORTA, as stored
    int velocidade = 0;
    int colunas = 42;
    int linhasEntreCupom = 5;
    int espacoEntreLinhas = 0;
    int logoKC1 = 32, logoKC2 = 32, logoFatorX = 1, logoFatorY = 1;
    QString logomarca; // VENDAS_PARAMETROS.LOGOMARCA of the company: a monochrome bitmap file
    bool bobina() const { return tipoImpressora == QLatin1String("2"); }
};

// This computer's terminal row (TDados::nometerminal, exact match) and the company's logo file.
// A terminal without a row reads as not printing on a roll.
ConfigTerminalImpressora lerConfigTerminal(TDados& dados);

// The brand text of the terminal row to the printer model: exact, case-sensitive; anything else
// prints as plain text.
TVORaPosPrinterModelo modeloDoTexto(const QString& modelo);

// Closes the printer, sets it up from the settings and opens it on `porta` (empty: the terminal's
// own port, lower-cased). Errors opening the port propagate.
void configurarImpressora(TVORaPosPrinter& impressora, const ConfigTerminalImpressora& cfg, const QString& porta = {});

class TDMImpressao : public Modulo {
public:
    explicit TDMImpressao(TDados& dados);

    // The one shared receipt printer of the service.
    TVORaPosPrinter VORaPosPrinter1;

    // Sets the printer up from the terminal row and opens it; does nothing unless the terminal
    // prints on a roll. `Tipo`: a port string (the bar and kitchen printers), empty = the
    // terminal's own port.
    void ConfiguraImpressora(const QString& Tipo = {});
    // Prints a job in the receipt tag language (lines separated by line breaks). The printer
    // must be active: an inactive one refuses with its own error.
    void ImprimeTexto(const QString& sl);
    // The company's logo, centred, when the terminal prints on a roll and the file exists.
    void ImprimeLogo();

    // The job protocol of every producer: set-up, the trace file `arquivoTraco` in the program's
    // folder (Windows-1252, CR LF, rewritten by each job), then logo and text when the printer is
    // active. Returns false, without printing, when it is not ("Erro ao imprimir!" is the
    // producer's to tell). Set-up errors propagate before the trace file is written.
    bool imprimirTrabalho(const QStringList& linhas, const QString& arquivoTraco, const QString& porta = {});

    // The instance start-up created, else one of the process's own over `dados`.
    static TDMImpressao& global(TDados& dados);

private:
    TDados& m_dados;
    ConfigTerminalImpressora m_cfg;
};

// What the sale screen asks of the fiscal module's printing.
class ImpressaoFiscal {
public:
    virtual ~ImpressaoFiscal() = default;
    // The fiscal receipt printer (may be inactive). The drawer opens through it.
    virtual TVORaPosPrinter& impressora() = 0;
    // Prints a stored NFC-e: its XML, status letter, document kind ("NFCe") and approximate tax
    // amounts (federal, municipal, state).
    virtual void ImprimirNFe(const QString& xml, const QString& situacao, const QString& tipo, Currency tribFed,
                             Currency tribMun, Currency tribEst)
        = 0;
};

// The fiscal printing in use: the one registered with definirImpressaoFiscal (tests), else the
// NFC-e module's (ImpressaoFiscalNFCe).
ImpressaoFiscal& impressaoFiscal(TDados& dados);
void definirImpressaoFiscal(std::function<ImpressaoFiscal*()> fornecedor);

// The NFC-e module's printing (TdmNFe): its receipt printer, and a stored NFC-e printed with the
// terminal's layout (the NFC-e receipt on the roll, the DANFE on A4).
class ImpressaoFiscalNFCe : public ImpressaoFiscal, public Modulo {
public:
    explicit ImpressaoFiscalNFCe(TDados& dados);
    // The module's receipt printer. Until an NFC-e set-up activated it, it is set up once from
    // the terminal row (no logo printed); a terminal that does not print on a roll, or whose port
    // does not open, leaves it inactive.
    TVORaPosPrinter& impressora() override;
    void ImprimirNFe(const QString& xml, const QString& situacao, const QString& tipo, Currency tribFed, Currency tribMun,
                     Currency tribEst) override;

private:
    TDados& m_dados;
    bool m_configurada = false;
};

// "Abrir Gaveta": opens drawer 1 on the fiscal printer when it is active; otherwise nothing, without
// a message. Returns whether the pulse was sent.
bool abrirGaveta(ImpressaoFiscal& fiscal);

// Writes the lines as a trace file (Windows-1252, CR LF).
void gravarTraco(const QStringList& linhas, const QString& caminho);

} // namespace pos
} // namespace quorel
