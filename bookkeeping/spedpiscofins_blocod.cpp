// Block D of the EFD-Contribuições file: the transport documents (bills of lading and CT-e,
// consolidated tickets, tickets of fiscal printers) and the communication documents of each
// establishment, written in one pass.
#include "bookkeeping/spedpiscofins_linha.h"

namespace quorel::spedpiscofins {

using sped::Linha;

namespace {

// First day on which the current freight codes apply. escreverTransporte compares the start of the
// period, DT_INI, with it, not the date of the single document, so one file uses one set of codes
// throughout.
const QDate k20120701(2012, 7, 1);

// Code tables are read by position through CodigoDoCampo, so the order of the entries has to
// follow the order of the enumerators. A new enumerator needs its entry at the same place, or the
// ones after it are written with a neighbour's code.
const char* const kEmit[] = {"0", "1"};
const char* const kOper[] = {"0", "1"};

} // namespace

// Puts a default-built D001 in place of the old one, which drops the establishments and everything
// stored under them. References handed out earlier by the New methods point into the old tree and
// must not be used after this call.
void TBloco_D::LimpaRegistros()
{
    TVORaSPED::LimpaRegistros();
    RegistroD001 = TRegistroD001();
}

// ---- New operations: each appends under the last parent ------------------------------------------

TRegistroD010& TBloco_D::ultimoD010(const char* filho) { return sped::UltimoPai(RegistroD001.RegistroD010, filho, "D010"); }

// Generates the New method of a register two levels below the establishment. D101 with parent
// D100, for example, becomes RegistroD101New: it takes the last D010, then the last D100 in it,
// and appends to that D100's RegistroD101. The parent must therefore be added before its children,
// and a child cannot be attached to an earlier document once a newer one exists. The names are
// pasted together, so the members must follow the Registro plus code pattern.
#define QUOREL_D_FILHO(REG, PAI)                                                                \
    TRegistro##REG& TBloco_D::Registro##REG##New()                                              \
    {                                                                                           \
        return sped::UltimoPai(ultimoD010(#PAI).Registro##PAI, #REG, #PAI).Registro##REG.New(); \
    }
// D100, D200, D300, D350, D500 and D600 hang directly from the establishment, so a single step to
// the last D010 is enough. Adding another D010 moves the target: documents created afterwards
// belong to the new establishment.
TRegistroD100& TBloco_D::RegistroD100New()
{
    return ultimoD010("D100").RegistroD100.New();
}
TRegistroD200& TBloco_D::RegistroD200New() { return ultimoD010("D200").RegistroD200.New(); }
TRegistroD300& TBloco_D::RegistroD300New() { return ultimoD010("D300").RegistroD300.New(); }
TRegistroD350& TBloco_D::RegistroD350New() { return ultimoD010("D350").RegistroD350.New(); }
TRegistroD500& TBloco_D::RegistroD500New() { return ultimoD010("D500").RegistroD500.New(); }
TRegistroD600& TBloco_D::RegistroD600New() { return ultimoD010("D600").RegistroD600.New(); }
// The second argument names the list searched for the parent, so it decides where the child is
// stored. D359 belongs to D350, not to D300, although both parents have process references of the
// same shape.
QUOREL_D_FILHO(D101, D100)
QUOREL_D_FILHO(D105, D100)
QUOREL_D_FILHO(D111, D100)
QUOREL_D_FILHO(D201, D200)
QUOREL_D_FILHO(D205, D200)
QUOREL_D_FILHO(D209, D200)
QUOREL_D_FILHO(D309, D300)
QUOREL_D_FILHO(D359, D350)
QUOREL_D_FILHO(D501, D500)
QUOREL_D_FILHO(D505, D500)
QUOREL_D_FILHO(D509, D500)
QUOREL_D_FILHO(D601, D600)
QUOREL_D_FILHO(D605, D600)
QUOREL_D_FILHO(D609, D600)
#undef QUOREL_D_FILHO

// ---- Writing ---------------------------------------------------------------------------------

void TBloco_D::checarModelo(const char* registro, const QString& COD_MOD, const char* modelos)
{
    // The model is looked for inside the list's text; an empty model is never accepted.
    Check(!COD_MOD.isEmpty() && QString::fromLatin1(modelos).contains(COD_MOD),
          QStringLiteral("(%1) O Modelo do Documento \"%2\" é inválido!").arg(QString::fromLatin1(registro), COD_MOD));
}

// Writes the opening line and then the tree, depth first: establishment, its transport documents,
// its communication documents, with the details of a document right after it. WriteRegistroD990
// has to run after this, since it closes the count that these lines build up.
void TBloco_D::WriteRegistroD001()
{
    TRegistroD001& r = RegistroD001;
    // The indicator goes out as the number of its enumerator, so the enumerator values are part of
    // the file format.
    escrever(Linha(*this, QStringLiteral("D001")).N(static_cast<int>(r.IND_MOV)));
    if (r.IND_MOV != TVORaIndMov::imComDados) return;
    // The test comes after D001 has been written, so when the exception leaves here the opening
    // line is already out and the block is incomplete.
    if (r.RegistroD010.isEmpty())
        throw EVORaSPEDException(
            QStringLiteral("(D-001) O bloco D foi marcado com dados, mas não há nenhum estabelecimento (D010)!"));
    escreverLista(r.RegistroD010, QStringLiteral("D010"), [&](const TRegistroD010& e) {
        // The CNPJ is checked before the D010 line is written, so the message about a bad number
        // precedes the output of that establishment.
        Check(funChecaCNPJ(e.CNPJ), QStringLiteral("(D-010) ESTABELECIMENTO: O CNPJ \"%1\" digitado é inválido!").arg(e.CNPJ));
        escrever(Linha(*this, QStringLiteral("D010")).T(e.CNPJ, 14));
        escreverTransporte(e);
        escreverComunicacao(e);
    });
}

void TBloco_D::escreverTransporte(const TRegistroD010& e)
{
    // Builds the callback that writes process references under a given register name. The inner
    // lambda copies reg because the parameter is gone once the outer one returns. D111, D209, D309
    // and D359 share the record type TRegistroC188 and differ just in that name.
    auto processo = [this](const QString& reg) {
        return [this, reg](const TRegistroC188& p) { escrever(LinhaProcesso(*this, reg, p)); };
    };
    // Before July 2012 the freight codes were others, and own freight had none.
    const bool freteAtual = sped::Desde(DT_INI, k20120701);
    // Old codes by position: position 0 is written as 1, position 1 as 2 and position 2 as 0. Null
    // marks a freight type without an old code, while the empty text at the end is a valid answer
    // that leaves the field blank.
    static const char* const kFreteAntigo[] = {"1", "2", "0", nullptr, nullptr, "9", ""};
    // The last entry breaks the run: position 6 is written as 9, so the enumerator's number cannot
    // be used as the code.
    static const char* const kNatFrete[] = {"0", "1", "2", "3", "4", "5", "9"};
    // Cancelled, denied and voided numbers have no code in D200.
    static const char* const kSitD200[] = {"00", "01", nullptr, nullptr, nullptr, nullptr, "06", "07", "08"};
    // Shared by D100 and D200, so a model added here is accepted in both. The codes are kept apart
    // by blanks because the check searches this text.
    static const char* const kModelosFrete = "07 08 8B 09 10 11 26 27 57";

    escreverLista(e.RegistroD100, QStringLiteral("D100"), [&](const TRegistroD100& r) {
        checarModelo("D-100", r.COD_MOD, kModelosFrete);
        // The status of the document decides once how its amounts are treated; the same flag is
        // handed to the six amounts below, so that they cannot disagree within one line.
        const bool vazio = SemValores(r.COD_SIT);
        Linha l(*this, QStringLiteral("D100"));
        // The order of the calls is the order of the fields in the line, and an inserted or
        // removed call shifts the ones after it. Unlike D200 and D500, the status passes through
        // CodSitToStr and no local table, so no status is excluded by a null entry here.
        l.T(r.IND_OPER)
            .T(CodigoDoCampo(*this, r.IND_EMIT, kEmit, "D-100", "IND_EMIT"))
            .T(r.COD_PART)
            .T(r.COD_MOD)
            .T(CodSitToStr(r.COD_SIT))
            .T(r.SER)
            .T(r.SUB)
            .T(r.NUM_DOC)
            .T(r.CHV_CTE)
            .Dt(r.DT_DOC)
            .Dt(r.DT_A_P)
            .T(r.TP_CT_e)
            .T(r.CHV_CTE_REF)
            .M(r.VL_DOC, vazio)
            .M(r.VL_DESC, vazio)
            .T(freteAtual ? IndFrtToStr(r.IND_FRT) : CodigoDoCampo(*this, r.IND_FRT, kFreteAntigo, "D-100", "IND_FRT"))
            .M(r.VL_SERV, vazio)
            .M(r.VL_BC_ICMS, vazio)
            .M(r.VL_ICMS, vazio)
            .M(r.VL_NT, vazio)
            .T(r.COD_INF)
            .T(r.COD_CTA);
        escrever(l);
        // D101 and D105: the PIS and the COFINS of the freight, each with its nature.
        auto detalhe = [this](const QString& reg, TVORaNaturezaFrtContratado nat, const Currency& VL_ITEM, const QString& cst,
                              TVORaNatBcCred credito, const Currency& bc, const Currency& aliq, const Currency& vl,
                              const QString& COD_CTA) {
            // One layout serves both taxes. The callers pass the values one by one because the
            // fields of D101 and D105 have different names, such as VL_BC_PIS and VL_BC_COFINS,
            // and the CST is already text since each tax has its own conversion.
            escrever(Linha(*this, reg)
                         .T(CodigoDoCampo(*this, nat, kNatFrete, "D-101", "IND_NAT_FRT"))
                         .M(VL_ITEM)
                         .T(cst)
                         .T(NatBcCredToStr(credito))
                         .M(bc)
                         .D(aliq.toDouble(), 4)
                         .M(vl)
                         .T(COD_CTA));
        };
        escreverLista(r.RegistroD101, QStringLiteral("D101"), [&](const TRegistroD101& c) {
            detalhe(QStringLiteral("D101"), c.IND_NAT_FRT, c.VL_ITEM, CstPisToStr(c.CST_PIS), c.NAT_BC_CRED, c.VL_BC_PIS,
                    c.ALIQ_PIS, c.VL_PIS, c.COD_CTA);
        });
        escreverLista(r.RegistroD105, QStringLiteral("D105"), [&](const TRegistroD105& c) {
            detalhe(QStringLiteral("D105"), c.IND_NAT_FRT, c.VL_ITEM, CstCofinsToStr(c.CST_COFINS), c.NAT_BC_CRED,
                    c.VL_BC_COFINS, c.ALIQ_COFINS, c.VL_COFINS, c.COD_CTA);
        });
        escreverLista(r.RegistroD111, QStringLiteral("D111"), processo(QStringLiteral("D111")));
    });

    escreverLista(e.RegistroD200, QStringLiteral("D200"), [&](const TRegistroD200& r) {
        checarModelo("D-200", r.COD_MOD, kModelosFrete);
        // D200 stands for a range of numbers, from NUM_DOC_INI to NUM_DOC_FIN, on one reference
        // date. It therefore has no participant or access key, unlike D100.
        escrever(Linha(*this, QStringLiteral("D200"))
                     .T(r.COD_MOD)
                     .T(CodigoDoCampo(*this, r.COD_SIT, kSitD200, "D-200", "COD_SIT"))
                     .T(r.SER)
                     .T(r.SUB)
                     .N(r.NUM_DOC_INI, 9)
                     .N(r.NUM_DOC_FIN, 9)
                     .N(r.CFOP, 4)
                     .Dt(r.DT_REF)
                     .M(r.VL_DOC)
                     .M(r.VL_DESC));
        escreverLista(r.RegistroD201, QStringLiteral("D201"), [&](const TRegistroD201& c) { escrever(LinhaContribuicao(*this, QStringLiteral("D201"), c)); });
        escreverLista(r.RegistroD205, QStringLiteral("D205"), [&](const TRegistroD205& c) { escrever(LinhaContribuicao(*this, QStringLiteral("D205"), c)); });
        escreverLista(r.RegistroD209, QStringLiteral("D209"), processo(QStringLiteral("D209")));
    });

    escreverLista(e.RegistroD300, QStringLiteral("D300"), [&](const TRegistroD300& r) {
        checarModelo("D-300", r.COD_MOD, "13 14 15 16 18");
        // The line needs a name here because TributosDe appends to an existing one. It must be
        // called after VL_DESC and before COD_CTA, since the tax fields lie between those two.
        Linha l(*this, QStringLiteral("D300"));
        l.T(r.COD_MOD)
            .T(r.SER)
            .N(r.SUB, 3)
            .N(r.NUM_DOC_INI, 6)
            .N(r.NUM_DOC_FIN, 6)
            .N(r.CFOP, 4)
            .Dt(r.DT_REF)
            .M(r.VL_DOC)
            .M(r.VL_DESC);
        escrever(TributosDe(l, r).T(r.COD_CTA));
        escreverLista(r.RegistroD309, QStringLiteral("D309"), processo(QStringLiteral("D309")));
    });

    escreverLista(e.RegistroD350, QStringLiteral("D350"), [&](const TRegistroD350& r) {
        checarModelo("D-350", r.COD_MOD, "2E 13 14 15 16");
        // The totals are written with two fixed decimals, while the tax fields use VL and VD,
        // which can leave a field empty. Each tax has a pair for value and rate and another for
        // quantity and unit rate, so the pair that does not apply need not show a zero.
        escrever(Linha(*this, QStringLiteral("D350"))
                     .T(r.COD_MOD)
                     .T(r.ECF_MOD)
                     .T(r.ECF_FAB)
                     .Dt(r.DT_DOC)
                     .N(r.CRO, 3)
                     .N(r.CRZ, 6)
                     .N(r.NUM_COO_FIN, 6)
                     .D(r.GT_FIN.toDouble(), 2)
                     .D(r.VL_BRT.toDouble(), 2)
                     .T(CstPisToStr(r.CST_PIS))
                     .VL(r.VL_BC_PIS)
                     .VD(r.ALIQ_PIS, 4)
                     .VL(r.QUANT_BC_PIS, 2, 3)
                     .VD(r.ALIQ_PIS_QUANT, 4)
                     .VL(r.VL_PIS)
                     .T(CstCofinsToStr(r.CST_COFINS))
                     .VL(r.VL_BC_COFINS)
                     .VD(r.ALIQ_COFINS, 4)
                     .VL(r.QUANT_BC_COFINS, 2, 3)
                     .VD(r.ALIQ_COFINS_QUANT, 4)
                     .VL(r.VL_COFINS)
                     .T(r.COD_CTA));
        escreverLista(r.RegistroD359, QStringLiteral("D359"), processo(QStringLiteral("D359")));
    });
}

// Runs after escreverTransporte for the same establishment, which keeps D500 and D600 behind D100
// to D350. It has its own copy of the process callback, for D509 and D609.
void TBloco_D::escreverComunicacao(const TRegistroD010& e)
{
    auto processo = [this](const QString& reg) {
        return [this, reg](const TRegistroC188& p) { escrever(LinhaProcesso(*this, reg, p)); };
    };
    // Denied and voided numbers have no code in D500.
    static const char* const kSitD500[] = {"00", "01", "02", "03", nullptr, nullptr, "06", "07", "08"};
    static const char* const kRec[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

    escreverLista(e.RegistroD500, QStringLiteral("D500"), [&](const TRegistroD500& r) {
        checarModelo("D-500", r.COD_MOD, "21 22");
        // Here the operation indicator is an enumerator looked up in kOper, whereas D100 holds it
        // as text. The PIS and COFINS on this line are the totals of the document; their breakdown
        // follows in D501 and D505.
        escrever(Linha(*this, QStringLiteral("D500"))
                     .T(CodigoDoCampo(*this, r.IND_OPER, kOper, "D-500", "IND_OPER"))
                     .T(CodigoDoCampo(*this, r.IND_EMIT, kEmit, "D-500", "IND_EMIT"))
                     .T(r.COD_PART)
                     .T(r.COD_MOD)
                     .T(CodigoDoCampo(*this, r.COD_SIT, kSitD500, "D-500", "COD_SIT"))
                     .T(r.SER)
                     .N(r.SUB, 3)
                     .N(r.NUM_DOC, 9)
                     .Dt(r.DT_DOC)
                     .Dt(r.DT_A_P)
                     .M(r.VL_DOC)
                     .M(r.VL_DESC)
                     .M(r.VL_SERV)
                     .M(r.VL_SERV_NT)
                     .M(r.VL_TERC)
                     .M(r.VL_DA)
                     .M(r.VL_BC_ICMS)
                     .M(r.VL_ICMS)
                     .T(r.COD_INF)
                     .M(r.VL_PIS)
                     .M(r.VL_COFINS));
        escreverLista(r.RegistroD501, QStringLiteral("D501"), [&](const TRegistroD501& c) { escrever(LinhaCredito(*this, QStringLiteral("D501"), c)); });
        escreverLista(r.RegistroD505, QStringLiteral("D505"), [&](const TRegistroD505& c) { escrever(LinhaCredito(*this, QStringLiteral("D505"), c)); });
        escreverLista(r.RegistroD509, QStringLiteral("D509"), processo(QStringLiteral("D509")));
    });

    escreverLista(e.RegistroD600, QStringLiteral("D600"), [&](const TRegistroD600& r) {
        checarModelo("D-600", r.COD_MOD, "21 22");
        Linha l(*this, QStringLiteral("D600"));
        l.T(r.COD_MOD)
            .N(r.COD_MUN, 7)
            .T(r.SER)
            .N(r.SUB, 3)
            .T(CodigoDoCampo(*this, r.IND_REC, kRec, "D-600", "IND_REC"))
            .N(r.QTD_CONS, 10)
            .Dt(r.DT_DOC_INI)
            .Dt(r.DT_DOC_FIN);
        // Ten consecutive amounts with the same format, listed by address to avoid copies. The
        // list's order is the field order. A field of another type, such as one that can be
        // unassigned, would not compile in this list and needs its own call.
        for (const Currency* v : {&r.VL_DOC, &r.VL_DESC, &r.VL_SERV, &r.VL_SERV_NT, &r.VL_TERC, &r.VL_DA,
                                  &r.VL_BC_ICMS, &r.VL_ICMS, &r.VL_PIS, &r.VL_COFINS})
            l.M(*v);
        escrever(l);
        // D601's contribution is a plain amount (unassigned is zero); D605's may be left empty.
        escreverLista(r.RegistroD601, QStringLiteral("D601"), [&](const TRegistroD601& c) {
            // Named because ValorDe takes the line as an argument instead of being chained. The
            // account must be added after it, or the contribution and COD_CTA would change places.
            Linha x(*this, QStringLiteral("D601"));
            x.N(c.COD_CLASS, 4).VL(c.VL_ITEM).VL(c.VL_DESC).T(CstPisToStr(c.CST_PIS)).VL(c.VL_BC_PIS).VD(c.ALIQ_PIS, 4);
            ValorDe(x, c.VL_PIS);
            escrever(x.T(c.COD_CTA));
        });
        escreverLista(r.RegistroD605, QStringLiteral("D605"), [&](const TRegistroD605& c) {
            escrever(Linha(*this, QStringLiteral("D605"))
                         .N(c.COD_CLASS, 4)
                         .VL(c.VL_ITEM)
                         .VL(c.VL_DESC)
                         .T(CstCofinsToStr(c.CST_COFINS))
                         .VL(c.VL_BC_COFINS)
                         .VD(c.ALIQ_COFINS, 4)
                         .VL(c.VL_COFINS)
                         .T(c.COD_CTA));
        });
        escreverLista(r.RegistroD609, QStringLiteral("D609"), processo(QStringLiteral("D609")));
    });
}

void TBloco_D::WriteRegistroD990()
{
    // The closing line counts itself, so the counter goes up before the text is built: with 41
    // lines so far, D990 reports 42. A second call would raise the count again.
    ++QTD_LIN;
    linha(Linha(*this, QStringLiteral("D990")).N(QTD_LIN));
}

} // namespace quorel::spedpiscofins
