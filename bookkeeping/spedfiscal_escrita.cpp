// The codes the table-driven registers write for their enumerations.
#include "bookkeeping/spedfiscal_escrita.h"

namespace quorel::spedfiscal::escrita {

namespace {
// Turns enumeration values into the short text codes written in the register fields. Each overload
// of codigo pairs its enumeration with a constant table and hands both to codigoDe, along with the
// enumeration's name as text. The tables hold no keys, so an entry's position is its only link to
// an enumerator: reordering either side alone changes the codes written without a compile error.
// Enumerations whose codes are just "0" and "1" share one table, so an edit to it reaches all of
// them. The context matters only for the freight payer, whose table depends on a date.
const char* const kOrdinal2[] = {"0", "1"};
} // namespace

QString codigo(const Ctx&, TVORaIndOper e) { return codigoDe(e, kOrdinal2, "TVORaIndOper"); }
QString codigo(const Ctx&, TVORaIndEmit e) { return codigoDe(e, kOrdinal2, "TVORaIndEmit"); }
QString codigo(const Ctx&, TVORaCodSit e)
{
    // Codes are kept as text because the leading zero is part of them: position 2 gives "02",
    // which a plain number would lose.
    static const char* const t[] = {"00", "01", "02", "03", "04", "05", "06", "07", "08"};
    return codigoDe(e, t, "TVORaCodSit");
}
QString codigo(const Ctx&, TVORaOrigemProcesso e)
{
    // Several positions may share a code. Positions 3, 4 and 5 all give "9", so the enumerator
    // can't be recovered from the written value.
    static const char* const t[] = {"0", "1", "2", "9", "9", "9"};
    return codigoDe(e, t, "TVORaOrigemProcesso");
}
QString codigo(const Ctx&, TVORaIndOperST e) { return codigoDe(e, kOrdinal2, "TVORaIndOperST"); }
QString codigo(const Ctx&, TVORaTipoTransporte e)
{
    // The last code breaks the run: position 6 gives "9", so casting the enumerator to a number
    // would not do here.
    static const char* const t[] = {"0", "1", "2", "3", "4", "5", "9"};
    return codigoDe(e, t, "TVORaTipoTransporte");
}
QString codigo(const Ctx&, TVORaTipoTitulo e)
{
    static const char* const t[] = {"00", "01", "02", "03", "99"};
    return codigoDe(e, t, "TVORaTipoTitulo");
}
QString codigo(const Ctx&, TVORaIndVeicOper e)
{
    static const char* const t[] = {"0", "1", "2", "3", "9"};
    return codigoDe(e, t, "TVORaIndVeicOper");
}
QString codigo(const Ctx&, TVORaDoctoArrecada e) { return codigoDe(e, kOrdinal2, "TVORaDoctoArrecada"); }
QString codigo(const Ctx&, TVORaDoctoImporta e) { return codigoDe(e, kOrdinal2, "TVORaDoctoImporta"); }
QString codigo(const Ctx&, TVORaTipoBaseMedicamento e)
{
    static const char* const t[] = {"0", "1", "2", "3", "4"};
    return codigoDe(e, t, "TVORaTipoBaseMedicamento");
}
QString codigo(const Ctx&, TVORaTipoProduto e)
{
    static const char* const t[] = {"0", "1", "2"};
    return codigoDe(e, t, "TVORaTipoProduto");
}
QString codigo(const Ctx&, TVORaTipoArmaFogo e) { return codigoDe(e, kOrdinal2, "TVORaTipoArmaFogo"); }
QString codigo(const Ctx&, TVORaMotivoRessarcimento e)
{
    // The empty first entry holds position 0, which keeps codes "1" to "6" at the positions of the
    // same number. Position 7 then jumps to "9".
    static const char* const t[] = {"", "1", "2", "3", "4", "5", "6", "9"};
    return codigoDe(e, t, "TVORaMotivoRessarcimento");
}
QString codigo(const Ctx&, TVORaFinalidadeEmissaoDocumentoEletronico e)
{
    static const char* const t[] = {"", "1", "2", "3"};
    return codigoDe(e, t, "TVORaFinalidadeEmissaoDocumentoEletronico");
}
QString codigo(const Ctx&, TVORaIndicadorDestinatarioAcessante e)
{
    // No placeholder here, so the codes run one ahead of the positions: 0 gives "1" and 1 gives
    // "2", while 2 gives "9".
    static const char* const t[] = {"1", "2", "9"};
    return codigoDe(e, t, "TVORaIndicadorDestinatarioAcessante");
}
QString codigo(const Ctx&, TVORaTpLigacao e)
{
    static const char* const t[] = {"", "1", "2", "3"};
    return codigoDe(e, t, "TVORaTpLigacao");
}
QString codigo(const Ctx&, TVORaGrupoTensao e)
{
    static const char* const t[] = {"", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13", "14"};
    return codigoDe(e, t, "TVORaGrupoTensao");
}
QString codigo(const Ctx&, TVORaIndRec e) { return codigoDe(e, kOrdinal2, "TVORaIndRec"); }
// The freight payer's code changed in July 2012.
QString codigo(const Ctx& c, TVORaIndFrt e)
{
    // Both tables must list the same enumerators in the same order, since the date alone picks
    // between them. Position 0 gives "0" here but "1" in the older table, and position 2 gives "2"
    // here but "0" there. Positions 3 and 4 repeat the codes of 0 and 1 in both, and the last two
    // entries are the same in both.
    static const char* const novo[] = {"0", "1", "2", "0", "1", "9", ""};
    static const char* const antigo[] = {"1", "2", "0", "1", "2", "9", ""};
    return c.desde(QDate(2012, 7, 1)) ? codigoDe(e, novo, "TVORaIndFrt") : codigoDe(e, antigo, "TVORaIndFrt");
}
QString codigo(const Ctx&, TVORaTipoFreteRedespacho e)
{
    static const char* const t[] = {"0", "1", "2", "9", ""};
    return codigoDe(e, t, "TVORaTipoFreteRedespacho");
}
QString codigo(const Ctx&, TVORaTipoVeiculo e) { return codigoDe(e, kOrdinal2, "TVORaTipoVeiculo"); }
QString codigo(const Ctx&, TVORaTipoNavegacao e) { return codigoDe(e, kOrdinal2, "TVORaTipoNavegacao"); }
QString codigo(const Ctx&, TVORaTipoTarifa e)
{
    static const char* const t[] = {"0", "1", "2", "9"};
    return codigoDe(e, t, "TVORaTipoTarifa");
}
QString codigo(const Ctx&, TVORaNaturezaFrete e) { return codigoDe(e, kOrdinal2, "TVORaNaturezaFrete"); }
QString codigo(const Ctx&, TVORaTpAssinante e)
{
    static const char* const t[] = {"", "1", "2", "3", "4", "5", "6"};
    return codigoDe(e, t, "TVORaTpAssinante");
}
QString codigo(const Ctx&, TVORaIndReceita e)
{
    static const char* const t[] = {"0", "1", "2", "3", "4", "5", "9"};
    return codigoDe(e, t, "TVORaIndReceita");
}
QString codigo(const Ctx&, TVORaServicoPrestado e)
{
    static const char* const t[] = {"0", "1", "2", "3", "4", "9"};
    return codigoDe(e, t, "TVORaServicoPrestado");
}
QString codigo(const Ctx&, TVORaFinEmissaoFaturaEletronica e)
{
    // Position and code differ throughout: 1 gives "0", 2 gives "3" and 3 gives "4". Dropping the
    // empty first entry would shift each later code by one position.
    static const char* const t[] = {"", "0", "3", "4"};
    return codigoDe(e, t, "TVORaFinEmissaoFaturaEletronica");
}
QString codigo(const Ctx&, TVORaTipoFaturamentoDocumentoEletronico e)
{
    static const char* const t[] = {"0", "1", "2"};
    return codigoDe(e, t, "TVORaTipoFaturamentoDocumentoEletronico");
}
QString codigo(const Ctx&, TVORaIndicadorFormaPagto e) { return codigoDe(e, kOrdinal2, "TVORaIndicadorFormaPagto"); }
QString codigo(const Ctx&, TVORaDispositivo e)
{
    static const char* const t[] = {"00", "01", "02", "03", "04", "05"};
    return codigoDe(e, t, "TVORaDispositivo");
}
QString codigo(const Ctx&, TVORaIndEstoque e)
{
    static const char* const t[] = {"0", "1", "2"};
    return codigoDe(e, t, "TVORaIndEstoque");
}
QString codigo(const Ctx&, TVORaIndicadorDeducao e)
{
    static const char* const t[] = {"0", "1", "2", "9"};
    return codigoDe(e, t, "TVORaIndicadorDeducao");
}
QString codigo(const Ctx&, TVORaIndicadorProcesso e)
{
    static const char* const t[] = {"0", "1", "2", "9"};
    return codigoDe(e, t, "TVORaIndicadorProcesso");
}
QString codigo(const Ctx&, TVORaIndicadorObrigacao e)
{
    static const char* const t[] = {"0", "1", "2"};
    return codigoDe(e, t, "TVORaIndicadorObrigacao");
}
QString codigo(const Ctx&, TVORaMovimentoBens e)
{
    // Letter codes follow the enumeration's order, not the alphabet, so sorting them would break
    // the pairing. Position 0 gives "SI" and position 8 gives "OT".
    static const char* const t[] = {"SI", "IM", "IA", "CI", "MC", "BA", "AT", "PE", "OT"};
    return codigoDe(e, t, "TVORaMovimentoBens");
}

} // namespace quorel::spedfiscal::escrita
