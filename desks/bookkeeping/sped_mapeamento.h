#pragma once
// The register mappings of the two SPED files: the run's registers of block 0 (its work rows), the
// month's documents read from their sources (TDadosSped::LerDocumentos), the company, its
// accountant and its SPED settings fill the writers' registers. The EFD ICMS/IPI
// file gets blocks 0, C, E, H and 1, its ICMS assessment (E110, E116, E200) computed from the
// analytic lines as they are written; the EFD-Contribuições file blocks 0, C (the NFC-e
// consolidated in C175), M computed from the lines as they are written, and 1 with the credits
// of earlier months.
#include "base/errors.h"
#include "bookkeeping/apuracao_contribuicoes.h"
#include "bookkeeping/spedfiscal.h"
#include "bookkeeping/spedpiscofins.h"

#include <QDate>
#include <QString>

#include <functional>

namespace quorel {

class TDados;

// What the screen holds for a run.
struct CamposSped {
    int Empresa = 0;
    int Contador = 1;
    QDate dtIni, dtFim;
    QString Tipo = QStringLiteral("ORIGINAL"); // "ORIGINAL" or "SUBSTITUTO"
    bool SemMovimento = false;
    bool Inventario = false;
    QString Recibo; // the replaced file's receipt (EFD-Contribuições)
    int CodSped = 0;
    // The documents whose registers go to the file at a time: a run holds one page's registers,
    // whatever the month's size.
    int documentosPorPagina = 500;
    bool substituto() const { return Tipo == u"SUBSTITUTO"; }
};

// The EFD ICMS/IPI layout of a period: the one in force at its last day, from a table by the day
// each layout applies from. A period past the table's last year takes its last layout and says so
// (`alemDaTabela`), for the screen to tell.
struct LeiauteSpedFiscal {
    spedfiscal::TVORaVersaoLeiauteSPEDFiscal versao;
    bool alemDaTabela = false;
};
LeiauteSpedFiscal LeiauteDoPeriodo(const QDate& dtFin);
spedfiscal::TVORaVersaoLeiauteSPEDFiscal VersaoSpedFiscal(const QDate& dtFin);
// The EFD-Contribuições layout of a period, from its first day.
spedpiscofins::TVORaCodVer VersaoSpedContribuicoes(const QDate& dtIni);

// The tax-situation codes of an EFD-Contribuições item line, by their text.
spedpiscofins::TVORaCstIcms CstIcmsContribuicoes(const QString& cst);
spedpiscofins::TVORaCstIpi CstIpiContribuicoes(const QString& cst);
int OrdinalCstPisCofins(const QString& cst);

// How a message names a document, by its source ("COMPRA", "NFE_E", "NFCE", "NFE_S"), number and series.
QString NomeDoDocumento(const QString& tabela, qint64 numero, const QString& serie);

// The text with each accented letter replaced by its plain letter (ç by c).
QString SemAcento(const QString& texto);

// What a mapping computed besides the registers: the figures the screen reports, what it left for
// the accountant and the balances the next month's file starts from.
struct ApuracaoSped {
    // In: the ICMS credit balance and the PIS/COFINS credits the previous month left.
    Currency saldoCredorIcmsAnterior;
    QList<spedpiscofins::ApuracaoContribuicoes::CreditoGuardado> creditosAnteriores;
    // Out: the documents whose total, ICMS base or ICMS is not the sum of their lines, and what is
    // left for the accountant.
    QStringList erros;
    QStringList pendencias;
    // The lines' faults (ConferenciaDasLinhas), for the conference to list before the rest.
    QStringList faltasDasLinhas;
    Currency icmsARecolher, saldoCredorIcms, pisARecolher, cofinsARecolher;
    QList<spedpiscofins::ApuracaoContribuicoes::CreditoGuardado> creditos;
};

// The company's SPED settings a month's file needs and misses (the due day and revenue code of the
// ICMS to pay): the file is not written, and the screen names each setting.
class ConfiguracaoSpedIncompleta : public Erro {
public:
    explicit ConfiguracaoSpedIncompleta(const QStringList& faltas);
    const QStringList& faltas() const noexcept { return m_faltas; }

private:
    QStringList m_faltas;
};

// Each begins the writer's file and writes block C to it a page of documents at a time (the
// registers of one page held at most; each document's analytic lines, the lines' conference and
// the assessment kept as running totals); SaveFileTXT then writes the rest. `progresso` hears the
// documents written and the month's count, at the start and after each page.
void MapearSpedFiscal(spedfiscal::TVORaSPEDFiscal& s, TDados& dados, const CamposSped& c, ApuracaoSped& apuracao,
                      const std::function<void(int, int)>& progresso = {});
void MapearSpedContribuicoes(spedpiscofins::TVORaSPEDPisCofins& s, TDados& dados, const CamposSped& c, ApuracaoSped& apuracao,
                             const std::function<void(int, int)>& progresso = {});

} // namespace quorel
