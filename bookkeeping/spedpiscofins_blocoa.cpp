// Block A of the EFD-Contribuições file: the service documents (ISS) of each establishment. It
// can be written in portions like block C: every write adds the establishments and documents
// filled since the previous one and frees the documents written.
#include "bookkeeping/spedpiscofins_linha.h"

namespace quorel::spedpiscofins {

using sped::Linha;

// Empties the block. The base class resets its own state, then the record tree is replaced by a
// default A001, which drops the establishments and documents still held. References returned
// earlier by the New methods must not be used after this.
void TBloco_A::LimpaRegistros()
{
    TVORaSPED::LimpaRegistros();
    RegistroA001 = TRegistroA001();
}

// Both lookups work on the newest record of their level. ultimoA100 goes through ultimoA010, so a
// document is looked for in the last establishment alone. UltimoPai receives the code of the child
// being added and the code of the parent it needs.
TRegistroA010& TBloco_A::ultimoA010(const char* filho) { return sped::UltimoPai(RegistroA001.RegistroA010, filho, "A010"); }
TRegistroA100& TBloco_A::ultimoA100(const char* filho) { return sped::UltimoPai(ultimoA010("A100").RegistroA100, filho, "A100"); }

// Records have to be added from the top down, because no call names its parent: A100, A170, A170,
// A100 puts both items in the first document. A write empties the document list, so after it a new
// A100 has to come before its children.
TRegistroA100& TBloco_A::RegistroA100New() { return ultimoA010("A100").RegistroA100.New(); }
TRegistroA110& TBloco_A::RegistroA110New() { return ultimoA100("A110").RegistroA110.New(); }
TRegistroA111& TBloco_A::RegistroA111New() { return ultimoA100("A111").RegistroA111.New(); }
TRegistroA120& TBloco_A::RegistroA120New() { return ultimoA100("A120").RegistroA120.New(); }
TRegistroA170& TBloco_A::RegistroA170New() { return ultimoA100("A170").RegistroA170.New(); }

void TBloco_A::WriteRegistroA001()
{
    TRegistroA001& r = RegistroA001;
    // Later portions find lines already counted and skip this, so the block is opened once.
    if (QTD_LIN == 0) escrever(Linha(*this, QStringLiteral("A001")).N(static_cast<int>(r.IND_MOV)));
    if (r.IND_MOV != TVORaIndMov::imComDados) return;
    // Written establishments stay in the list, and their count tells where the new ones begin.
    // With two written and a third added, escritos is 2 and total is 3, so the loop below handles
    // index 2 alone.
    const int escritos = Contagem(QStringLiteral("A010"));
    const int total = static_cast<int>(r.RegistroA010.Count());
    if (escritos >= total) {
        // No new establishment: the documents added go under the last one written.
        if (total == 0)
            throw EVORaSPEDException(
                QStringLiteral("(A-001) O bloco A foi marcado com dados, mas não há nenhum estabelecimento (A010)!"));
        escreverA100(r.RegistroA010[total - 1]);
        return;
    }
    for (int i = escritos; i < total; ++i) {
        TRegistroA010& e = r.RegistroA010[i];
        Check(funChecaCNPJ(e.CNPJ),
              QStringLiteral("(A-010) ESTABELECIMENTO: O CNPJ \"%1\" digitado é inválido!").arg(e.CNPJ));
        escrever(Linha(*this, QStringLiteral("A010")).T(e.CNPJ, 14));
        escreverA100(e);
    }
    // Registered after the loop, because the next portion takes this count as its starting index.
    contar(QStringLiteral("A010"), total - escritos);
}

void TBloco_A::escreverA100(TRegistroA010& e)
{
    static const char* const kOper[] = {"0", "1"};
    static const char* const kEmit[] = {"0", "1"};
    // Only regular and cancelled documents have a code in this block.
    static const char* const kSit[] = {"00", nullptr, "02"};
    static const char* const kPgto[] = {"0", "1", "9", ""};
    static const char* const kLocal[] = {"0", "1"};
    escreverLista(e.RegistroA100, QStringLiteral("A100"), [&](TRegistroA100& r) {
        // The fields are blanked in the record itself, which is why the lambda takes it by
        // non-const reference. The amounts are not reset: they keep their values, and cancelado
        // goes to ValorDe with each one.
        const bool cancelado = r.COD_SIT == TVORaCodSit::sdfCancelado;
        if (cancelado) {
            r.CHV_NFSE.clear();
            r.DT_DOC = QDate();
            r.DT_EXE_SERV = QDate();
            r.IND_PGTO = TVORaIndPgto::tpNenhum;
        }
        Linha l(*this, QStringLiteral("A100"));
        l.T(CodigoDoCampo(*this, r.IND_OPER, kOper, "A-100", "IND_OPER"))
            .T(CodigoDoCampo(*this, r.IND_EMIT, kEmit, "A-100", "IND_EMIT"))
            .T(r.COD_PART)
            .T(CodigoDoCampo(*this, r.COD_SIT, kSit, "A-100", "COD_SIT"))
            .T(r.SER)
            .T(r.SUB)
            .T(r.NUM_DOC)
            .T(r.CHV_NFSE)
            .Dt(r.DT_DOC)
            .Dt(r.DT_EXE_SERV);
        ValorDe(l, r.VL_DOC, cancelado);
        l.T(CodigoDoCampo(*this, r.IND_PGTO, kPgto, "A-100", "IND_PGTO"));
        // The order of these pointers is the order of the fields in the line. Moving one shifts
        // amounts into the wrong columns without any error.
        for (const TNulavel* v : {&r.VL_DESC, &r.VL_BC_PIS, &r.VL_PIS, &r.VL_BC_COFINS, &r.VL_COFINS, &r.VL_PIS_RET,
                                  &r.VL_COFINS_RET, &r.VL_ISS})
            ValorDe(l, *v, cancelado);
        escrever(l);

        // The document's line is already out at this point. Its children must follow it directly,
        // grouped by register, before the next A100 begins.
        escreverLista(r.RegistroA110, QStringLiteral("A110"), [&](const TRegistroA110& c) {
            escrever(Linha(*this, QStringLiteral("A110")).T(c.COD_INF).T(c.TXT_COMPL));
        });
        escreverLista(r.RegistroA111, QStringLiteral("A111"),
                      [&](const TRegistroA111& c) { escrever(LinhaProcesso(*this, QStringLiteral("A111"), c)); });
        escreverLista(r.RegistroA120, QStringLiteral("A120"), [&](const TRegistroA120& c) {
            Linha x(*this, QStringLiteral("A120"));
            ValorDe(x, c.VL_TOT_SERV);
            ValorDe(x, c.VL_BC_PIS);
            ValorDe(x, c.VL_PIS_IMP);
            x.Dt(c.DT_PAG_PIS);
            ValorDe(x, c.VL_BC_COFINS);
            ValorDe(x, c.VL_COFINS_IMP);
            x.Dt(c.DT_PAG_COFINS).T(CodigoDoCampo(*this, c.LOC_EXE_SERV, kLocal, "A-120", "LOC_EXE_SERV"));
            escrever(x);
        });
        escreverLista(r.RegistroA170, QStringLiteral("A170"), [&](const TRegistroA170& c) {
            Linha x(*this, QStringLiteral("A170"));
            x.N(c.NUM_ITEM).T(c.COD_ITEM).T(c.DESCR_COMPL);
            ValorDe(x, c.VL_ITEM);
            ValorDe(x, c.VL_DESC);
            x.T(NatBcCredToStr(c.NAT_BC_CRED)).T(IndOrigCredToStr(c.IND_ORIG_CRED)).T(CstPisToStr(c.CST_PIS));
            ValorDe(x, c.VL_BC_PIS);
            ValorDe(x, c.ALIQ_PIS, false, 4);
            ValorDe(x, c.VL_PIS);
            x.T(CstCofinsToStr(c.CST_COFINS));
            ValorDe(x, c.VL_BC_COFINS);
            ValorDe(x, c.ALIQ_COFINS, false, 4);
            ValorDe(x, c.VL_COFINS);
            escrever(x.T(c.COD_CTA).T(c.COD_CCUS));
        });
    });
    // The documents written are freed: a caller can write a large block page by page.
    e.RegistroA100.Clear();
}

void TBloco_A::WriteRegistroA990()
{
    // The closing line counts itself, so the counter is raised before the line is built: after 41
    // lines the field says 42. Call this once, after the last portion.
    ++QTD_LIN;
    linha(Linha(*this, QStringLiteral("A990")).N(QTD_LIN));
}

} // namespace quorel::spedpiscofins
