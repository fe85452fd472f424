/*
 * Fills the blocks of a TVORaSPEDFiscal in memory with one small month whose codes and amounts
 * agree with each other. Each New call returns a reference to the register, which is then filled
 * in place. No call names a parent, so the order of the calls follows the register tree: C100
 * before C170 and C190, E100 before E110. Saving the file is left to the caller.
 */
#pragma once
// The company month of the EFD ICMS/IPI tests: block 0 of a shop in Paraná, one incoming
// invoice with its item and analytic line, the E110 assessment and the block-1 indicators.
#include "bookkeeping/spedfiscal.h"
#include "bookkeeping/tests/conferencia_sped.h"

namespace quorel::testes {

using namespace quorel::spedfiscal;

// The result is unwrapped without testing for a failed parse, so pass well-formed number text.
inline Currency dec(const char* s) { return Currency::parse(QString::fromLatin1(s)).value(); }

inline void empresaDoMes(TVORaSPEDFiscal& s)
{
    // The E100 period below repeats these two dates and the invoice dates fall between them; move
    // them together.
    s.SetDT_INI(QDate(2026, 11, 1));
    s.SetDT_FIN(QDate(2026, 11, 30));
    TRegistro0000& r = s.Bloco_0.Registro0000New();
    r.COD_VER = TVORaVersaoLeiauteSPEDFiscal::vlVersao116;
    r.NOME = QStringLiteral("MERCADO TESTE LTDA");
    r.CNPJ = QStringLiteral("11222333000181");
    r.UF = QStringLiteral("PR");
    r.IE = QStringLiteral("1015495185");
    r.COD_MUN = 4106902;
    r.IND_PERFIL = TVORaIndPerfil::pfPerfilA;
    r.IND_ATIV = TVORaIndAtiv::atOutros;
    s.Bloco_0.Registro0001New().IND_MOV = TVORaIndMov::imComDados;
    TRegistro0005& e = s.Bloco_0.Registro0005New();
    e.FANTASIA = QStringLiteral("MERCADO TESTE");
    e.CEP = QStringLiteral("80010000");
    e.ENDERECO = QStringLiteral("RUA XV");
    e.NUM = QStringLiteral("100");
    e.BAIRRO = QStringLiteral("CENTRO");
    e.FONE = QStringLiteral("4133334444");
    contadorDeTeste(s.Bloco_0.Registro0100New());
    fornecedorDeTeste(s.Bloco_0.Registro0150New());
    TRegistro0190& u = s.Bloco_0.Registro0190New();
    TRegistro0200& i = s.Bloco_0.Registro0200New();
    // Sets unit "UN" and item "001", the keys that the C170 line uses again, so they must stay
    // equal in both places.
    itemDeTeste(u, i, QStringLiteral("CAFE"), QStringLiteral("9"));
    i.CEST = QStringLiteral("1700100");

    s.Bloco_C.RegistroC001New().IND_MOV = TVORaIndMov::imComDados;
    TRegistroC100& n = s.Bloco_C.RegistroC100New();
    n.IND_OPER = TVORaIndOper::tpEntradaAquisicao;
    n.IND_EMIT = TVORaIndEmit::edTerceiros;
    // The supplier code that fornecedorDeTeste gave to the 0150 register.
    n.COD_PART = QStringLiteral("F1");
    n.COD_MOD = QStringLiteral("55");
    n.SER = QStringLiteral("1");
    n.NUM_DOC = QStringLiteral("123");
    n.CHV_NFE = QStringLiteral("41190806117473000150550010000586251016759484");
    n.DT_DOC = QDate(2026, 11, 5);
    n.DT_E_S = QDate(2026, 11, 6);
    n.VL_DOC = dec("100");
    n.IND_PGTO = TVORaIndPgto::tpPrazo;
    n.VL_MERC = dec("100");
    // Base 100 at 18% gives the 18 of ICMS; the item and the C190 line repeat these figures, so
    // change all three together.
    n.VL_BC_ICMS = dec("100");
    n.VL_ICMS = dec("18");
    TRegistroC170& it = s.Bloco_C.RegistroC170New();
    it.NUM_ITEM = QStringLiteral("1");
    it.COD_ITEM = QStringLiteral("001");
    it.QTD = 2;
    it.UNID = QStringLiteral("UN");
    it.VL_ITEM = dec("100");
    it.CST_ICMS = QStringLiteral("000");
    it.CFOP = QStringLiteral("1102");
    it.VL_BC_ICMS = dec("100");
    it.ALIQ_ICMS = dec("18");
    it.VL_ICMS = dec("18");
    // Sums the items by CST, CFOP and rate; with a single item it equals that item.
    TRegistroC190& a = s.Bloco_C.RegistroC190New();
    a.CST_ICMS = QStringLiteral("000");
    a.CFOP = QStringLiteral("1102");
    a.ALIQ_ICMS = dec("18");
    a.VL_OPR = dec("100");
    a.VL_BC_ICMS = dec("100");
    a.VL_ICMS = dec("18");

    s.Bloco_E.RegistroE001New().IND_MOV = TVORaIndMov::imComDados;
    TRegistroE100& ap = s.Bloco_E.RegistroE100New();
    ap.DT_INI = QDate(2026, 11, 1);
    ap.DT_FIN = QDate(2026, 11, 30);
    s.Bloco_E.RegistroE110New();

    s.Bloco_1.Registro1001New().IND_MOV = TVORaIndMov::imComDados;
    TRegistro1010& ind = s.Bloco_1.Registro1010New();
    // The list holds pointers so that the assignment reaches the register's own fields; a list of
    // QString values would change copies. An indicator left out of it keeps its default instead of
    // "N".
    for (QString* x : {&ind.IND_EXP, &ind.IND_CCRF, &ind.IND_COMB, &ind.IND_USINA, &ind.IND_VA, &ind.IND_EE, &ind.IND_CART,
                       &ind.IND_FORM, &ind.IND_AER, &ind.IND_GIAF1, &ind.IND_GIAF3, &ind.IND_GIAF4,
                       &ind.IND_REST_RESSARC_COMPL_ICMS})
        *x = QStringLiteral("N");
}

} // namespace quorel::testes
