#pragma once
// The register mappings of the two SPED files: the run's work rows (read in their order), the
// company, its accountant and its SPED settings fill the writers' registers. The EFD ICMS/IPI
// file gets blocks 0, C, E, H and 1; the EFD-Contribuições file blocks 0 and C. The ICMS
// assessment (E110) is written with zeros: it is not computed from the documents.
#include "bookkeeping/spedfiscal.h"
#include "bookkeeping/spedpiscofins.h"

#include <QDate>
#include <QString>

namespace quorel {

class TDados;

// What the screen holds for a run.
struct CamposSped {
    int Empresa = 0;
    int Contador = 1;
    QDate dtIni, dtFim;
    QString Tipo = QStringLiteral("ORIGINAL");   // "ORIGINAL" or "SUBSTITUTO"
    bool SemMovimento = false;
    bool Inventario = false;
    QString Recibo;                               // the replaced file's receipt (EFD-Contribuições)
    int CodSped = 0;
    bool substituto() const { return Tipo == u"SUBSTITUTO"; }
};

// The layout version of a period, from its first day.
spedfiscal::TVORaVersaoLeiauteSPEDFiscal VersaoSpedFiscal(const QDate& dtIni);
spedpiscofins::TVORaCodVer VersaoSpedContribuicoes(const QDate& dtIni);

// The tax-situation codes of an EFD-Contribuições item line, by their text.
spedpiscofins::TVORaCstIcms CstIcmsContribuicoes(const QString& cst);
spedpiscofins::TVORaCstIpi CstIpiContribuicoes(const QString& cst);
int OrdinalCstPisCofins(const QString& cst);

// The text with each accented letter replaced by its plain letter (ç by c).
QString SemAcento(const QString& texto);

void MapearSpedFiscal(spedfiscal::TVORaSPEDFiscal& s, TDados& dados, const CamposSped& c);
void MapearSpedContribuicoes(spedpiscofins::TVORaSPEDPisCofins& s, TDados& dados, const CamposSped& c);

} // namespace quorel
