/*
 * Adds up a month's ICMS line by line and turns the totals into the records of block E. `somar` is
 * called once per analytic line and only feeds running sums: the own debits and credits, and the
 * substitution tax in a map by state. `preencher` then reads those sums, the balance brought
 * forward and the two payment settings, so all of them must be in place before it runs. It offsets
 * debits against credits, writes the obligations that have an amount to pay and gathers missing
 * settings in `faltas`. The sums are not cleared afterwards, so one object serves one period.
 */
#include "bookkeeping/apuracao_icms.h"

#include <QSet>

#include <algorithm>

namespace quorel::spedfiscal {

namespace {

// Returns with substitution (the tax withheld on the original exit comes back as a credit of
// the substitution's assessment) and reimbursements of it.
bool devolucaoSt(const QString& cfop)
{
    // The codes come in pairs that differ only in the first digit, 1 within the state and 2 from
    // another one. The reimbursement codes 1603 and 2603 are not here: `somar` tests them by
    // itself.
    static const QSet<QString> cfops {"1410", "1411", "1414", "1415", "1660", "1661", "1662",
                                      "2410", "2411", "2414", "2415", "2660", "2661", "2662"};
    return cfops.contains(cfop);
}

// Two decimals with a comma and no thousands separator: 1234.5 reads 1234,50.
QString dinheiroIcms(Currency v) { return v.toString(2).replace(u'.', u','); }

} // namespace

void ApuracaoIcms::somar(const QString& cfop, Currency icms, Currency icmsSt, const QString& ufDestino, const QString& codSit)
{
    // An extemporaneous document is assessed through an adjustment, not with the month's documents.
    if (codSit == u"01" || codSit == u"07")
        return;
    // An empty CFOP gives a null character, which matches none of the digits below, so its line
    // counts neither as debit nor as credit.
    const QChar c = cfop.isEmpty() ? QChar() : cfop[0];
    const bool saida = c == u'5' || c == u'6' || c == u'7';
    // A transfer of credit balance (5605 out, 1605 in) and an exit already recorded by a fiscal
    // printer (5929, 6929) count the other way or not at all.
    if (cfop == u"1605")
        m_debitos += icms;
    else if (cfop == u"5605")
        m_creditos += icms;
    else if (saida && cfop != u"5929" && cfop != u"6929")
        m_debitos += icms;
    else if (c == u'1' || c == u'2' || c == u'3')
        m_creditos += icms;
    // Leaving here for a zero amount also keeps the map free of empty entries, each of which would
    // become an E200 of zeros.
    if (icmsSt <= Currency())
        return;
    // The substitution is due to the state of destination: the company's own for an internal
    // operation, the other party's for an interstate one.
    const QString uf = c == u'6' || c == u'2' ? ufDestino : QString();
    // An entry outside the return and reimbursement codes adds nothing, even when its line carries
    // substitution tax.
    if (c == u'5' || c == u'6')
        m_st[uf].retencao += icmsSt;
    else if (devolucaoSt(cfop))
        m_st[uf].devolucao += icmsSt;
    else if (cfop == u"1603" || cfop == u"2603")
        m_st[uf].ressarcimento += icmsSt;
}

template <class R>
void ApuracaoIcms::recolhimento(R& o, const Recolhimento& r, const QDate& fim, const char* imposto)
{
    // Both fields are required in E116 and E250: a missing setting stops the file, never a guess.
    const QString nome = QString::fromLatin1(imposto);
    // Both settings are checked before leaving, so one run names everything that is missing.
    if (r.diaVencimento < 1 || r.diaVencimento > 31)
        faltas << QStringLiteral("Dia do vencimento do %1").arg(nome);
    if (r.codigoReceita.trimmed().isEmpty())
        faltas << QStringLiteral("Código de receita do %1").arg(nome);
    const QDate mes = fim.addMonths(1);
    // The day is cut to the length of the month: day 31 for a period ending on 31 January falls on
    // the last day of February. An invalid `fim` leaves the date unset.
    if (r.diaVencimento >= 1 && r.diaVencimento <= 31 && mes.isValid())
        o.DT_VCTO = QDate(mes.year(), mes.month(), std::min(r.diaVencimento, mes.daysInMonth()));
    o.COD_REC = r.codigoReceita.trimmed();
}

void ApuracaoIcms::preencher(TBloco_E& e, const QDate& inicio, const QDate& fim, const QString& ufEmpresa)
{
    // Both lists hold the texts of this run only.
    pendencias.clear();
    faltas.clear();
    // Month and year without a separator: March 2024 gives 032024.
    const QString mesRef = inicio.toString(QStringLiteral("MMyyyy"));
    e.RegistroE001New().IND_MOV = TVORaIndMov::imComDados;
    TRegistroE100& periodo = e.RegistroE100New();
    periodo.DT_INI = inicio;
    periodo.DT_FIN = fim;
    TRegistroE110& a = e.RegistroE110New();
    // Every field goes back to its default, so the adjustment and deduction fields summed below
    // hold no leftover.
    a = TRegistroE110 {};
    a.VL_TOT_DEBITOS = m_debitos;
    a.VL_TOT_CREDITOS = m_creditos;
    a.VL_SLD_CREDOR_ANT = saldoCredorAnterior;
    const Currency deb = a.VL_TOT_DEBITOS + a.VL_AJ_DEBITOS + a.VL_TOT_AJ_DEBITOS + a.VL_ESTORNOS_CRED;
    const Currency cred = a.VL_TOT_CREDITOS + a.VL_AJ_CREDITOS + a.VL_TOT_AJ_CREDITOS + a.VL_ESTORNOS_DEB + a.VL_SLD_CREDOR_ANT;
    // Only one of the two balances can be above zero. Debits of 1000 against credits of 700 and
    // 100 brought forward leave 200 to pay and nothing to carry; with debits of 600, 200 is
    // carried instead.
    a.VL_SLD_APURADO = deb > cred ? deb - cred : Currency();
    a.VL_ICMS_RECOLHER = a.VL_SLD_APURADO - a.VL_TOT_DED;
    a.VL_SLD_CREDOR_TRANSPORTAR = cred > deb ? cred - deb : Currency();
    m_aRecolher = a.VL_ICMS_RECOLHER;
    m_saldoCredor = a.VL_SLD_CREDOR_TRANSPORTAR;
    // No amount, no E116: the payment settings of the own operations are then not asked for
    // either.
    if (a.VL_ICMS_RECOLHER + a.DEB_ESP > Currency()) {
        TRegistroE116& o = e.RegistroE116New();
        o.COD_OR = QStringLiteral("000");
        o.VL_OR = a.VL_ICMS_RECOLHER + a.DEB_ESP;
        o.IND_PROC = TVORaOrigemProcesso::opNenhum;
        o.MES_REF = mesRef;
        recolhimento(o, proprio, fim, "ICMS");
    }
    // The internal operations' substitution is the company's state's.
    QMap<QString, PorUf> porUf;
    for (auto it = m_st.cbegin(); it != m_st.cend(); ++it) {
        // The company's state may already have an entry under its own key when the empty key is
        // turned into it, so the values are added, giving one E200 per state.
        PorUf& p = porUf[it.key().isEmpty() ? ufEmpresa : it.key()];
        p.retencao += it.value().retencao;
        p.devolucao += it.value().devolucao;
        p.ressarcimento += it.value().ressarcimento;
    }
    for (auto it = porUf.cbegin(); it != porUf.cend(); ++it) {
        const PorUf& p = it.value();
        const QString uf = it.key();
        if (uf.isEmpty()) {
            pendencias << QStringLiteral("ICMS retido por substituição de R$ %1 numa operação interestadual sem a UF do destinatário: "
                                         "o registro E200 dessa UF fica para o contador.")
                              .arg(dinheiroIcms(p.retencao + p.devolucao + p.ressarcimento));
            continue;
        }
        TRegistroE200& s = e.RegistroE200New();
        s.UF = uf;
        s.DT_INI = inicio;
        s.DT_FIN = fim;
        TRegistroE210& r = e.RegistroE210New();
        r.IND_MOV_ST = TVORaMovimentoST::mstComOperacaoST;
        r.VL_DEVOL_ST = p.devolucao;
        r.VL_RESSARC_ST = p.ressarcimento;
        r.VL_RETENCAO_ST = p.retencao;
        // The same offset as in E110, made state by state: 500 withheld, 80 returned and 20
        // reimbursed leave 400 to pay. A credit in one state never lowers the tax due to another.
        const Currency debST = r.VL_RETENCAO_ST + r.VL_OUT_DEB_ST + r.VL_AJ_DEBITOS_ST;
        const Currency credST = r.VL_SLD_CRED_ANT_ST + r.VL_DEVOL_ST + r.VL_RESSARC_ST + r.VL_OUT_CRED_ST + r.VL_AJ_CREDITOS_ST;
        r.VL_SLD_DEV_ANT_ST = debST > credST ? debST - credST : Currency();
        r.VL_ICMS_RECOL_ST = r.VL_SLD_DEV_ANT_ST - r.VL_DEDUCOES_ST;
        r.VL_SLD_CRED_ST_TRANSPORTAR = credST > debST ? credST - debST : Currency();
        if (r.VL_ICMS_RECOL_ST + r.DEB_ESP_ST > Currency()) {
            TRegistroE250& o = e.RegistroE250New();
            // The obligation's code tells tax due to the company's own state from tax due to
            // another one.
            o.COD_OR = uf == ufEmpresa ? QStringLiteral("002") : QStringLiteral("999");
            o.VL_OR = r.VL_ICMS_RECOL_ST + r.DEB_ESP_ST;
            o.IND_PROC = TVORaOrigemProcesso::opNenhum;
            o.MES_REF = mesRef;
            recolhimento(o, substituicao, fim, "ICMS ST");
        }
    }
    // Each state with an amount to pay reports the same missing settings again; one mention is
    // enough.
    faltas.removeDuplicates();
}

} // namespace quorel::spedfiscal
