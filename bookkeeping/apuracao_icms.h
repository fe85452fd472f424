#pragma once
// The month's ICMS assessment of the EFD ICMS/IPI file (block E), kept as running totals while
// the documents' analytic lines (C190) are written: the own operations' debits and credits by
// the first digit of the CFOP (E110, with E116 for what is left to pay) and the tax withheld by
// substitution on the exits, by the state it is due to (E200/E210, E250). Only the totals by
// UF are kept, never the lines, so a month of any size costs the same memory.
//
// The due date and the state's revenue code of each obligation (E116, E250) come from the
// company's settings: the file needs both, so a missing one is named in `faltas` and the file is
// not to be written. What only the accountant knows (adjustments of the assessment) is left for
// the accountant: `pendencias` lists each.
#include "bookkeeping/spedfiscal.h"

#include <QDate>
#include <QMap>
#include <QStringList>

namespace quorel::spedfiscal {

class ApuracaoIcms {
public:
    // One C190 of a document: its CFOP, the ICMS and the ICMS withheld by substitution, the
    // state of the recipient (for an interstate exit) and the document's situation code.
    void somar(const QString& cfop, Currency icms, Currency icmsSt, const QString& ufDestino, const QString& codSit);

    // The credit balance carried from the previous month (E110 VL_SLD_CREDOR_ANT).
    Currency saldoCredorAnterior;

    // How an obligation is paid: the due day of the month after the period and the state's revenue
    // code; 0 and empty when not set.
    struct Recolhimento {
        int diaVencimento = 0;
        QString codigoReceita;
    };
    Recolhimento proprio; // the own operations (E116)
    Recolhimento substituicao; // the tax withheld by substitution (E250)

    // Block E: E001 with data, E100 of the period with its E110 (and E116), one E200/E210 per
    // state with substitution (and E250). `ufEmpresa` is the company's state (internal exits).
    void preencher(TBloco_E& e, const QDate& inicio, const QDate& fim, const QString& ufEmpresa);

    // The figures of the last `preencher`.
    Currency debitos() const { return m_debitos; }
    Currency creditos() const { return m_creditos; }
    Currency aRecolher() const { return m_aRecolher; }
    Currency saldoCredorATransportar() const { return m_saldoCredor; }
    // What was left for the accountant, one text each.
    QStringList pendencias;
    // The settings an obligation of the month needs and misses, each named as the settings screen
    // names it; the file cannot be written while any is missing.
    QStringList faltas;

private:
    // The obligation's due date and revenue code, or its missing settings named in `faltas`.
    template <class R>
    void recolhimento(R& o, const Recolhimento& r, const QDate& fim, const char* imposto);
    Currency m_debitos, m_creditos, m_aRecolher, m_saldoCredor;
    struct PorUf {
        Currency retencao, devolucao, ressarcimento;
    };
    QMap<QString, PorUf> m_st; // by the state of destination, empty for an internal operation
};

} // namespace quorel::spedfiscal
