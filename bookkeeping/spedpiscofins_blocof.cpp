// Block F of the EFD-Contribuições file: per establishment, the operations outside the
// documents of blocks A, C and D, written in one pass. The presumed-profit registers exist from
// 2012 on; the real-estate cost register F205 only outside the purely cumulative regime. Every
// process reference that the block holds is written under its parent and counted.
#include "bookkeeping/spedpiscofins_linha.h"

namespace quorel::spedpiscofins {

using sped::Linha;

namespace {

// First period start for which F500, F510, F525 and F550 are written; escreverPresumido compares
// DT_INI with it.
const QDate k20120101(2012, 1, 1);

// The tables are read by position, and the last code here does not continue the run: position 5
// gives 99, not 06. An enumerator added before the last one needs its code inserted at the same
// place.
const char* const kIndRec[] = {"01", "02", "03", "04", "05", "99"};
// Has the same codes as kIndRec but belongs to the retention nature of F600, while the other
// serves the receipts of F525. They are separate fields, so a change in one must not be carried
// over to the other.
const char* const kIndNatRet[] = {"01", "02", "03", "04", "05", "99"};
// Indexed by the layout's digit: 0, 1 and 9 (none, an empty field).
const char* const kIndNatRec[] = {"0", "1", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ""};
const char* const kIndOriDed[] = {"01", "02", "03", "04", "99"};
const char* const kIndNatDed[] = {"0", "1"};
// Position and code cannot be derived from one another, because the three groups have gaps and
// different lengths. Counting from zero, position 8 is 199, position 9 is 201 and position 17 is
// 301. A code inserted in the first group moves all later ones, so the enumerators must move with
// them.
const char* const kCodCred[] = {"101", "102", "103", "104", "105", "106", "108", "109", "199",
                                "201", "202", "203", "204", "205", "206", "208", "299",
                                "301", "302", "303", "304", "305", "306", "307", "308", "399"};

} // namespace

// Replaces the whole tree with a default-built F001. References returned by earlier New calls,
// including the one from RegistroF205New, refer to the old tree and must not be used afterwards.
void TBloco_F::LimpaRegistros()
{
    TVORaSPED::LimpaRegistros();
    RegistroF001 = TRegistroF001();
}

// ---- New operations: each appends under the last parent ------------------------------------------

TRegistroF010& TBloco_F::ultimoF010(const char* filho) { return sped::UltimoPai(RegistroF001.RegistroF010, filho, "F010"); }

// For registers directly under the establishment: the new record goes into the last F010, which
// must have been added first.
#define QUOREL_F_DIRETO(REG) \
    TRegistro##REG& TBloco_F::Registro##REG##New() { return ultimoF010(#REG).Registro##REG.New(); }
// For registers under a document: F111 with parent F100 goes to the last F100 of the last F010.
// When a new F010 has been opened but has no F100 yet, the search does not go back to the previous
// establishment's F100.
#define QUOREL_F_FILHO(REG, PAI)                                                                \
    TRegistro##REG& TBloco_F::Registro##REG##New()                                              \
    {                                                                                           \
        return sped::UltimoPai(ultimoF010(#PAI).Registro##PAI, #REG, #PAI).Registro##REG.New(); \
    }
// The order of these lines has no effect on the file; the output order comes from the writing
// methods below.
QUOREL_F_DIRETO(F100)
QUOREL_F_DIRETO(F120)
QUOREL_F_DIRETO(F130)
QUOREL_F_DIRETO(F150)
QUOREL_F_DIRETO(F200)
QUOREL_F_DIRETO(F500)
QUOREL_F_DIRETO(F510)
QUOREL_F_DIRETO(F525)
QUOREL_F_DIRETO(F550)
QUOREL_F_DIRETO(F560)
QUOREL_F_DIRETO(F600)
QUOREL_F_DIRETO(F700)
QUOREL_F_DIRETO(F800)
QUOREL_F_FILHO(F111, F100)
QUOREL_F_FILHO(F129, F120)
QUOREL_F_FILHO(F139, F130)
QUOREL_F_FILHO(F210, F200)
QUOREL_F_FILHO(F211, F200)
QUOREL_F_FILHO(F509, F500)
QUOREL_F_FILHO(F519, F510)
QUOREL_F_FILHO(F559, F550)
QUOREL_F_FILHO(F569, F560)
#undef QUOREL_F_DIRETO
#undef QUOREL_F_FILHO

TRegistroF205& TBloco_F::RegistroF205New()
{
    // F205 is a single member of F200 and not a list, so nothing is appended. A second call for
    // the same F200 returns the same object, with the values set before still in it.
    return sped::UltimoPai(ultimoF010("F200").RegistroF200, "F205", "F200").RegistroF205;
}

// ---- Writing ---------------------------------------------------------------------------------

void TBloco_F::WriteRegistroF001()
{
    // Writes the opening line and then one establishment after another through escreverF010.
    // Without data the block consists of F001 and the closing line, whatever the tree still holds.
    TRegistroF001& r = RegistroF001;
    escrever(Linha(*this, QStringLiteral("F001")).N(static_cast<int>(r.IND_MOV)));
    if (r.IND_MOV != TVORaIndMov::imComDados) return;
    escreverLista(r.RegistroF010, QStringLiteral("F010"), [&](const TRegistroF010& e) { escreverF010(e); });
}

// Writes the process references of F111, F129, F139 and F211. These lists share one record type,
// so the records do not know their register: the name passed here decides both the code on the
// line and the name given to escreverLista.
void TBloco_F::escreverProcessos(const TListaDona<TRegistroF111>& lista, const char* registro)
{
    const QString reg = QString::fromLatin1(registro);
    escreverLista(lista, reg, [&](const TRegistroF111& p) { escrever(LinhaProcesso(*this, reg, p)); });
}

// Writes an establishment with everything under it, in ascending register order. That order rests
// on the sequence of the statements, including the two calls in the middle that supply F200 to
// F211 and F500 to F569 before F600.
void TBloco_F::escreverF010(const TRegistroF010& e)
{
    Check(funChecaCNPJ(e.CNPJ), QStringLiteral("(F-010) ESTABELECIMENTO: O CNPJ \"%1\" digitado é inválido!").arg(e.CNPJ));
    escrever(Linha(*this, QStringLiteral("F010")).T(e.CNPJ, 14));
    // Four-decimal mask for the bases and rates of F100. The operation value and the contributions
    // there keep the default format of M.
    const QString mascara4 = QStringLiteral("0.0000");
    // The fixed asset's nature, identification, origin and use (F120, F130).
    auto bem = [](Linha& l, const TCamposBem& r) -> Linha& {
        // The explicit reference return type matters. Without it the lambda would return a copy,
        // the fields chained after the call would go to that copy, and the line passed on to
        // TributosDe would lack them.
        return l.T(NatBcCredToStr(r.NAT_BC_CRED))
            .T(IdentBemImobToStr(r.IDENT_BEM_IMOB))
            .T(IndOrigCredToStr(r.IND_ORIG_CRED))
            .T(IndUtilBemImobToStr(r.IND_UTIL_BEM_IMOB));
    };
    escreverLista(e.RegistroF100, QStringLiteral("F100"), [&](const TRegistroF100& r) {
        escrever(Linha(*this, QStringLiteral("F100"))
                     .T(IndTpOperacaoReceitaToStr(r.IND_OPER))
                     .T(r.COD_PART)
                     .T(r.COD_ITEM)
                     .Dt(r.DT_OPER)
                     .M(r.VL_OPER)
                     .T(CstPisToStr(r.CST_PIS))
                     .M(r.VL_BC_PIS, false, mascara4)
                     .M(r.ALIQ_PIS, false, mascara4)
                     .M(r.VL_PIS)
                     .T(CstCofinsToStr(r.CST_COFINS))
                     .M(r.VL_BC_COFINS, false, mascara4)
                     .M(r.ALIQ_COFINS, false, mascara4)
                     .M(r.VL_COFINS)
                     .T(NatBcCredToStr(r.NAT_BC_CRED))
                     .T(IndOrigCredToStr(r.IND_ORIG_CRED))
                     .T(r.COD_CTA)
                     .T(r.COD_CCUS)
                     .T(r.DESC_DOC_OPER));
        escreverProcessos(r.RegistroF111, "F111");
    });
    escreverLista(e.RegistroF120, QStringLiteral("F120"), [&](const TRegistroF120& r) {
        Linha l(*this, QStringLiteral("F120"));
        // After the common asset fields come the depreciation charge and the part of it that gives
        // no credit; TributosDe then continues the same line with the taxes, so these statements
        // cannot be swapped.
        bem(l, r).M(r.VL_OPER_DEP).M(r.PARC_OPER_NAO_BC_CRED);
        escrever(TributosDe(l, r).T(r.COD_CTA).T(r.COD_CCUS).T(r.DESC_BEM_IMOB));
        escreverProcessos(r.RegistroF129, "F129");
    });
    escreverLista(e.RegistroF130, QStringLiteral("F130"), [&](const TRegistroF130& r) {
        Linha l(*this, QStringLiteral("F130"));
        // Same opening as F120, but based on the acquisition: month, value, part without credit,
        // resulting base and number of instalments. The flag on PARC_OPER_NAO_BC_CRED is the one
        // D100 uses for amounts of documents without values; F120 writes its field of that name
        // without it.
        bem(l, r)
            .T(r.MES_OPER_AQUIS)
            .M(r.VL_OPER_AQUIS)
            .M(r.PARC_OPER_NAO_BC_CRED, true)
            .M(r.VL_BC_CRED)
            .T(IndNrParcToStr(r.IND_NR_PARC));
        escrever(TributosDe(l, r).T(r.COD_CTA).T(r.COD_CCUS).T(r.DESC_BEM_IMOB));
        escreverProcessos(r.RegistroF139, "F139");
    });
    escreverLista(e.RegistroF150, QStringLiteral("F150"), [&](const TRegistroF150& r) {
        escrever(Linha(*this, QStringLiteral("F150"))
                     .T(NatBcCredToStr(r.NAT_BC_CRED))
                     .M(r.VL_TOT_EST)
                     .M(r.EST_IMP)
                     .M(r.VL_BC_EST)
                     .M(r.VL_BC_MEN_EST)
                     .T(CstPisToStr(r.CST_PIS))
                     .D(r.ALIQ_PIS.toDouble(), 4)
                     .M(r.VL_CRED_PIS)
                     .T(CstCofinsToStr(r.CST_COFINS))
                     .D(r.ALIQ_COFINS.toDouble(), 4)
                     .M(r.VL_CRED_COFINS)
                     .T(r.DESC_EST)
                     .T(r.COD_CTA));
    });
    escreverImobiliaria(e);
    escreverPresumido(e);
    // The nature of the revenue uses a sparse table: digits 0 and 1 are written as they are, and 9
    // leaves the field blank. The positions between have no code.
    escreverLista(e.RegistroF600, QStringLiteral("F600"), [&](const TRegistroF600& r) {
        escrever(Linha(*this, QStringLiteral("F600"))
                     .T(CodigoDoCampo(*this, r.IND_NAT_RET, kIndNatRet, "F-600", "IND_NAT_RET"))
                     .Dt(r.DT_RET)
                     .D(r.VL_BC_RET.toDouble(), 4)
                     .M(r.VL_RET)
                     .T(r.COD_REC)
                     .T(CodigoDoCampo(*this, r.IND_NAT_REC, kIndNatRec, "F-600", "IND_NAT_REC"))
                     .T(r.CNPJ)
                     .M(r.VL_RET_PIS)
                     .M(r.VL_RET_COFINS)
                     .T(r.IND_DEC));
    });
    escreverLista(e.RegistroF700, QStringLiteral("F700"), [&](const TRegistroF700& r) {
        escrever(Linha(*this, QStringLiteral("F700"))
                     .T(CodigoDoCampo(*this, r.IND_ORI_DED, kIndOriDed, "F-700", "IND_ORI_DED"))
                     .T(CodigoDoCampo(*this, r.IND_NAT_DED, kIndNatDed, "F-700", "IND_NAT_DED"))
                     .M(r.VL_DED_PIS)
                     .M(r.VL_DED_COFINS)
                     .M(r.VL_BC_OPER)
                     .T(r.CNPJ)
                     .T(r.INF_COMP));
    });
    escreverLista(e.RegistroF800, QStringLiteral("F800"), [&](const TRegistroF800& r) {
        // The credit code comes from kCodCred, so COD_CRED holds a position in that table and not
        // the three-digit code itself: position 0 is written as 101.
        escrever(Linha(*this, QStringLiteral("F800"))
                     .T(r.IND_NAT_EVEN)
                     .Dt(r.DT_EVEN)
                     .T(r.CNPJ_SUCED)
                     .T(r.PA_CONT_CRED)
                     .T(CodigoDoCampo(*this, r.COD_CRED, kCodCred, "F-800", "COD_CRED"))
                     .M(r.VL_CRED_PIS)
                     .M(r.VL_CRED_COFINS)
                     .M(r.PER_CRED_CIS));
    });
}

// Writes the real-estate sales, with cost, budget and process references under each unit sold. It
// reads the regime from register 0110 of block 0, so that register has to be filled before block F
// is written, or the choice about F205 rests on its default value.
void TBloco_F::escreverImobiliaria(const TRegistroF010& e)
{
    // The cost incurred (F205) is a credit of the non-cumulative regime only.
    const bool comCusto = m_bloco0.Registro0001.Registro0110.COD_INC_TRIB != TVORaCodIncTrib::codEscrOpIncCumulativo;
    escreverLista(e.RegistroF200, QStringLiteral("F200"), [&](const TRegistroF200& r) {
        Linha l(*this, QStringLiteral("F200"));
        l.T(r.IND_OPER)
            .T(r.UNID_IMOB)
            .T(r.IDENT_EMP)
            .T(r.DESC_UNID_IMOB)
            .T(r.NUM_CONT)
            .T(r.CPF_CNPJ_ADQU)
            .Dt(r.DT_OPER)
            .M(r.VL_TOT_VEND)
            .M(r.VL_REC_ACUM)
            .M(r.VL_TOT_REC);
        // The percentage of revenue received follows the tax fields, so it is added after
        // TributosDe has extended the line.
        escrever(TributosDe(l, r).M(r.PERC_REC_RECEB).T(r.IND_NAT_EMP).T(r.INF_COMP));
        if (comCusto) {
            // The record exists in each F200 whether or not RegistroF205New was called. Outside
            // the purely cumulative regime an F205 line is thus written for every F200, with
            // default values if nobody filled it.
            const TRegistroF205& c = r.RegistroF205;
            escrever(Linha(*this, QStringLiteral("F205"))
                         .M(c.VL_CUS_INC_ACUM_ANT)
                         .M(c.VL_CUS_INC_PER_ESC)
                         .M(c.VL_CUS_INC_ACUM)
                         .M(c.VL_EXC_BC_CUS_INC_ACUM)
                         .M(c.VL_BC_CUS_INC)
                         .T(CstPisToStr(c.CST_PIS))
                         .D(c.ALIQ_PIS.toDouble(), 4)
                         .M(c.VL_CRED_PIS_ACUM)
                         .M(c.VL_CRED_PIS_DESC_ANT)
                         .M(c.VL_CRED_PIS_DESC)
                         .M(c.VL_CRED_PIS_DESC_FUT)
                         .T(CstCofinsToStr(c.CST_COFINS))
                         .D(c.ALIQ_COFINS.toDouble(), 4)
                         .M(c.VL_CRED_COFINS_ACUM)
                         .M(c.VL_CRED_COFINS_DESC_ANT)
                         .M(c.VL_CRED_COFINS_DESC)
                         .M(c.VL_CRED_COFINS_DESC_FUT));
            // F205 does not pass through escreverLista, which receives the register name for the
            // other registers under F200, so its count is added by hand. It stays inside the
            // condition because a skipped line must not be counted.
            contar(QStringLiteral("F205"));
        }
        // The budgeted cost comes after F205 and is a list, so a unit may have several. It does
        // not depend on the regime test above.
        escreverLista(r.RegistroF210, QStringLiteral("F210"), [&](const TRegistroF210& c) {
            escrever(Linha(*this, QStringLiteral("F210"))
                         .M(c.VL_CUS_ORC)
                         .M(c.VL_EXC)
                         .M(c.VL_CUS_ORC_AJU)
                         .M(c.VL_BC_CRED)
                         .T(CstPisToStr(c.CST_PIS))
                         .D(c.ALIQ_PIS.toDouble(), 4)
                         .M(c.VL_CRED_PIS_UTIL)
                         .T(CstCofinsToStr(c.CST_COFINS))
                         .D(c.ALIQ_COFINS.toDouble(), 4)
                         .M(c.VL_CRED_COFINS_UTIL));
        });
        escreverProcessos(r.RegistroF211, "F211");
    });
}

// Writes F500 to F569 through three local helpers: one for process references, one for receipts
// taxed by value and one for receipts taxed by quantity. The helpers emit lines at once, so a
// parent must be written before its references.
void TBloco_F::escreverPresumido(const TRegistroF010& e)
{
    // The process references of the presumed-profit registers carry a fixed-width number.
    auto processos = [&](const TListaDona<TRegistroF111>& lista, const char* registro) {
        const QString reg = QString::fromLatin1(registro);
        escreverLista(lista, reg, [&](const TRegistroF111& p) {
            // Differs from escreverProcessos in the widths passed: 20 for the process number and 1
            // for its origin. F509, F519, F559 and F569 use this form.
            escrever(Linha(*this, reg).T(p.NUM_PROC, 20).T(OrigemProcessoToStr(p.IND_PROC), 1));
        });
    };
    // Serves F500 and F550, which share the fields of TCamposF500. The receipts come as a separate
    // argument because their field has another name in each: VL_REC_CAIXA in F500, VL_REC_COMP in
    // F550. The flag on the CFOP lets it go out empty when there is none.
    auto valor = [&](const char* registro, const Currency& VL_REC, const TCamposF500& r) {
        escrever(Linha(*this, QString::fromLatin1(registro))
                     .M(VL_REC)
                     .T(CstPisToStr(r.CST_PIS))
                     .M(r.VL_DESC_PIS)
                     .D(r.VL_BC_PIS.toDouble(), 2)
                     .D(r.ALIQ_PIS.toDouble(), 4)
                     .M(r.VL_PIS)
                     .T(CstCofinsToStr(r.CST_COFINS))
                     .M(r.VL_DESC_COFINS)
                     .D(r.VL_BC_COFINS.toDouble(), 2)
                     .D(r.ALIQ_COFINS.toDouble(), 4)
                     .M(r.VL_COFINS)
                     .T(r.COD_MOD)
                     .N(r.CFOP, 4, true)
                     .T(r.COD_CTA)
                     .T(r.INFO_COMPL));
    };
    // F510 writes its quantity and unit rate through the mask and never an empty CFOP; F560
    // writes three and four exact decimals.
    auto quantidade = [&](const char* registro, const Currency& VL_REC, const TCamposF510& r, bool exatas) {
        Linha l(*this, QString::fromLatin1(registro));
        // With exatas set, a quantity is written with the given number of decimals, 3 for the
        // quantity and 4 for the unit rate. Otherwise casas is ignored and the value takes the
        // default format of M.
        auto q = [&](const Currency& v, int casas) {
            if (exatas)
                l.D(v.toDouble(), casas);
            else
                l.M(v);
        };
        l.M(VL_REC).T(CstPisToStr(r.CST_PIS)).M(r.VL_DESC_PIS);
        q(r.QUANT_BC_PIS, 3);
        q(r.ALIQ_PIS_QUANT, 4);
        l.M(r.VL_PIS).T(CstCofinsToStr(r.CST_COFINS)).M(r.VL_DESC_COFINS);
        q(r.QUANT_BC_COFINS, 3);
        q(r.ALIQ_COFINS_QUANT, 4);
        // The same flag also governs the CFOP: F560 passes true and may leave it empty, F510
        // passes false and writes it even when it is zero.
        l.M(r.VL_COFINS).T(r.COD_MOD).N(r.CFOP, 4, exatas).T(r.COD_CTA).T(r.INFO_COMPL);
        escrever(l);
    };
    // For a period that starts before 2012 these four lists are skipped with their process
    // references, even if they were filled, and no error is raised here.
    if (sped::Desde(DT_INI, k20120101)) {
        escreverLista(e.RegistroF500, QStringLiteral("F500"), [&](const TRegistroF500& r) {
            valor("F500", r.VL_REC_CAIXA, r);
            processos(r.RegistroF509, "F509");
        });
        escreverLista(e.RegistroF510, QStringLiteral("F510"), [&](const TRegistroF510& r) {
            quantidade("F510", r.VL_REC_CAIXA, r, false);
            processos(r.RegistroF519, "F519");
        });
        escreverLista(e.RegistroF525, QStringLiteral("F525"), [&](const TRegistroF525& r) {
            // F525 details the receipts and has no process references. It carries both CSTs but no
            // base, rate or contribution, which are on the F500 and F510 lines.
            escrever(Linha(*this, QStringLiteral("F525"))
                         .M(r.VL_REC)
                         .T(CodigoDoCampo(*this, r.IND_REC, kIndRec, "F-525", "IND_REC"))
                         .T(r.CNPJ_CPF)
                         .T(r.NUM_DOC)
                         .T(r.COD_ITEM)
                         .M(r.VL_REC_DET)
                         .T(CstPisToStr(r.CST_PIS))
                         .T(CstCofinsToStr(r.CST_COFINS))
                         .T(r.INFO_COMPL)
                         .T(r.COD_CTA));
        });
        escreverLista(e.RegistroF550, QStringLiteral("F550"), [&](const TRegistroF550& r) {
            valor("F550", r.VL_REC_COMP, r);
            processos(r.RegistroF559, "F559");
        });
    }
    escreverLista(e.RegistroF560, QStringLiteral("F560"), [&](const TRegistroF560& r) {
        // Shares the quantity layout with F510 but takes its receipts from VL_REC_COMP and asks
        // for exact decimals.
        quantidade("F560", r.VL_REC_COMP, r, true);
        processos(r.RegistroF569, "F569");
    });
}

// Closes the block and must run last. The counter is raised first so that F990 includes itself:
// after 9 lines it reports 10.
void TBloco_F::WriteRegistroF990()
{
    ++QTD_LIN;
    linha(Linha(*this, QStringLiteral("F990")).N(QTD_LIN));
}

} // namespace quorel::spedpiscofins
