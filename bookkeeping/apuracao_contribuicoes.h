#pragma once
// The month's PIS/Pasep and COFINS assessment of the EFD-Contribuições file (block M), kept as
// running totals while the documents' lines are written (C170, C175): each line adds its base
// to the contribution of its code and rate (M210/M610), its base of credit to the credit of its
// nature (M105/M505 under M100/M500), or its revenue to the revenue not subject to the
// contribution (M400/M800). Only totals keyed by code and rate are kept, never the lines.
//
// The regime of the company (0110 COD_INC_TRIB) decides the contribution codes: the basic rates
// of the non-cumulative regime (1,65 % and 7,6 %) give code 01 and the other rates 02; in the
// cumulative regime 0,65 % and 3 % give 51 and the others 52; a taxable substitution (CST 05
// with a base) 31. The credits of the period are used against the non-cumulative contribution in
// the order of their codes; what is left stays in SLD_CRED. In the cumulative regime a sale
// returned in the month reduces the base of its rate (M215/M615, code 02).
//
// What the documents cannot say is left for the accountant, listed in `pendencias`: the nature
// of the revenue not subject to the contributions (M410/M810, a code the product register does
// not keep), credits that must be shared among kinds of revenue (CST 53 to 56) and presumed
// credits (CST 60 to 67), a returned sale whose rate has no contribution in the month.
#include "bookkeeping/spedpiscofins_bloco1.h"
#include "bookkeeping/spedpiscofins_blocom.h"

#include <QMap>
#include <QStringList>

namespace quorel::spedpiscofins {

class ApuracaoContribuicoes {
public:
    enum class Tributo {
        Pis,
        Cofins
    };
    explicit ApuracaoContribuicoes(TVORaCodIncTrib regime)
        : m_regime(regime)
    {
    }

    // One document line for one contribution: its two-digit code, CFOP, revenue (value less
    // discount), base and rate in percent, as the file declares them.
    void somar(Tributo t, const QString& cst, const QString& cfop, Currency receita, Currency base, Currency aliquota);
    // A sale returned in the month (an entry of a returned sale): its base and rate as the sale
    // was taxed, which in the cumulative regime reduce that rate's base.
    void somarDevolucao(Tributo t, Currency base, Currency aliquota);

    // A credit of an earlier month with a balance left (what `creditosAoFim` gave that month).
    struct CreditoGuardado {
        Tributo tributo = Tributo::Pis;
        QDate periodo; // the first day of the month it was assessed
        QString codigo; // COD_CRED
        Currency apurado; // the credit available in its month
        Currency usado; // what the months up to the last one used of it
        Currency saldo; // what is left
    };
    void creditoAnterior(const CreditoGuardado& c) { m_anteriores.push_back(c); }

    // Block M from the totals (M001 with data); the month's own credits are used first, then
    // the earlier ones, oldest first. `periodo` is the month's first day.
    void preencher(TBloco_M& m, const QDate& periodo);
    // Block 1: the control of every earlier credit (1100, 1500) as this month leaves it.
    void preencherControle(TBloco_1& b) const;
    // Every credit with a balance after this month: the month's own and the earlier ones.
    QList<CreditoGuardado> creditosAoFim() const { return m_aoFim; }

    // The figures of the last `preencher`: the contribution to pay (M200/M600 VL_TOT_CONT_REC)
    // and the credit left for the next months (the sum of SLD_CRED).
    Currency aRecolher(Tributo t) const { return m_aRecolher[indice(t)]; }
    Currency saldoDeCredito(Tributo t) const { return m_saldo[indice(t)]; }
    QStringList pendencias;

    // The amount of a base at a rate in percent, to the cent (half away from zero).
    static Currency valorDaAliquota(Currency base, Currency aliquota);
    // The code of a contribution of a rate in a regime ("01", "02", "03", "31", "51", ...).
    static QString codigoContribuicao(TVORaCodIncTrib regime, Tributo t, const QString& cst, Currency aliquota);
    // The nature of the base of a credit by the entry's CFOP ("01" goods for resale, "02" inputs,
    // "12" returned sales, "13" other operations with credit).
    static TVORaNatBcCred naturezaDoCredito(const QString& cfop);

private:
    static int indice(Tributo t) { return t == Tributo::Pis ? 0 : 1; }
    struct Contribuicao {
        Currency receita, base;
    };
    struct Credito {
        QMap<std::pair<int, QString>, Currency> bases; // by nature (ordinal) and CST
    };
    TVORaCodIncTrib m_regime;
    // By contribution code and rate (hundredths of a percent, as the raw Currency).
    QMap<std::pair<QString, qint64>, Contribuicao> m_contribuicao[2];
    // By credit code and rate.
    QMap<std::pair<QString, qint64>, Credito> m_credito[2];
    // Revenue not subject to the contribution, by CST.
    QMap<QString, Currency> m_naoTributada[2];
    // Returned sales by rate (cumulative regime).
    QMap<qint64, Currency> m_devolucao[2];
    // Bases of credits the file cannot assess alone, by CST.
    QMap<QString, Currency> m_creditoPendente[2];
    Currency m_aRecolher[2], m_saldo[2];
    QList<CreditoGuardado> m_anteriores;
    // The earlier credits with what this month used of each, in the order of m_anteriores.
    QList<Currency> m_usadoAgora;
    QList<CreditoGuardado> m_aoFim;
};

} // namespace quorel::spedpiscofins
