/*
 * Gathers the registers of one file as a tree of plain structs and declares the blocks that write
 * them out. A block keeps one opening register, such as C001, whose lists hold the parent
 * registers, which hold their own children. The New operations return references that the caller
 * fills in place; those for deeper registers take no parent argument, so a parent has to be added
 * before its children. The later blocks keep a reference to block 0, where the company, the layout
 * version and the profile are held. TVORaSPEDFiscal owns the blocks and writes them in turn, block
 * 9 last because it counts the others.
 */
#pragma once
// TVORaSPEDFiscal: writes the EFD ICMS/IPI file (monthly ICMS and IPI bookkeeping). The caller
// fills the registers of each block through the block writers' RegistroXXXXNew operations, sets
// the period and the file, and calls SaveFileTXT. Blocks are written in the order 0, B, C, D, E,
// G, H, K, 1, 9; every X990 and the 9900/9999 counts are the lines actually written.
#include "bookkeeping/sped.h"
#include "bookkeeping/txt.h"
#include "base/listadona.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorel::spedfiscal {

using sped::EVORaSPEDException;
using sped::TBlocoSoMoldura;
using sped::TVORaIndMov;
using sped::TVORaSPED;
using sped::TWriteRegistroEvent;

// A handler for EVORaSPEDException catches this type too, so where both are caught the handler for
// this one has to come first.
class EVORaSPEDFiscalException : public EVORaSPEDException {
public:
    using EVORaSPEDException::EVORaSPEDException;
};

// pfNenhum comes last, so a value-initialised TVORaIndPerfil is pfPerfilA and not "none". Code
// that needs "no profile" has to assign pfNenhum itself.
enum class TVORaIndPerfil {
    pfPerfilA,
    pfPerfilB,
    pfPerfilC,
    pfPerfilD,
    pfNenhum
};
enum class TVORaIndAtiv {
    atIndustrial,
    atOutros
};
// Declared from the oldest layout to the newest, so comparing two values compares their age. The
// underlying numbers count from 0 (vlVersao100 is 0, vlVersao116 is 16) and are not the code that
// goes to the file. Add new layouts at the end: one inserted in the middle would shift the later
// values.
enum class TVORaVersaoLeiauteSPEDFiscal {
    vlVersao100,
    vlVersao101,
    vlVersao102,
    vlVersao103,
    vlVersao104,
    vlVersao105,
    vlVersao106,
    vlVersao107,
    vlVersao108,
    vlVersao109,
    vlVersao110,
    vlVersao111,
    vlVersao112,
    vlVersao113,
    vlVersao114,
    vlVersao115,
    vlVersao116,
    vlVersao117,
    vlVersao118,
    vlVersao119
};
enum class TVORaCodFin {
    raOriginal,
    raSubstituto
};
enum class TVORaTipoItem {
    tiMercadoriaRevenda,
    tiMateriaPrima,
    tiEmbalagem,
    tiProdutoProcesso,
    tiProdutoAcabado,
    tiSubproduto,
    tiProdutoIntermediario,
    tiMaterialConsumo,
    tiAtivoImobilizado,
    tiServicos,
    tiOutrosInsumos,
    tiOutras
};
enum class TVORaIndOper {
    tpEntradaAquisicao,
    tpSaidaPrestacao
};
enum class TVORaIndEmit {
    edEmissaoPropria,
    edTerceiros
};
// tpSemPagamento and tpNenhum are two different answers: the first states that there is no
// payment, the second that no indicator applies. Neither is the default of C100, which starts at
// tpVista.
enum class TVORaIndPgto {
    tpVista,
    tpPrazo,
    tpOutros,
    tpSemPagamento,
    tpNenhum
};
enum class TVORaIndFrt {
    tfPorContaEmitente,
    tfPorContaDestinatario,
    tfPorContaTerceiros,
    tfProprioPorContaRemetente,
    tfProprioPorContaDestinatario,
    tfSemCobrancaFrete,
    tfNenhum
};
enum class TVORaCodSit {
    sdRegular,
    sdExtempRegular,
    sdCancelado,
    sdCanceladoExtemp,
    sdDoctoDenegado,
    sdDoctoNumInutilizada,
    sdFiscalCompl,
    sdExtempCompl,
    sdRegimeEspecNEsp
};
enum class TVORaIndMovFisica {
    mfSim,
    mfNao
};
enum class TVORaApuracaoIPI {
    iaMensal,
    iaDecendial,
    iaNenhum
};
enum class TVORaOrigemProcesso {
    opSefaz,
    opJusticaFederal,
    opJusticaEstadual,
    opSecexRFB,
    opOutros,
    opNenhum
};
enum class TVORaMovimentoST {
    mstSemOperacaoST,
    mstComOperacaoST
};
enum class TVORaMovimentoDIFAL {
    mDifalSemOperacaoICMS,
    mDifalComOperacaoICMS
};
enum class TVORaTipoAjuste {
    ajDebito,
    ajCredito
};
enum class TVORaOrigemDocto {
    odPorcessoJudicial,
    odProcessoAdminist,
    odPerDcomp,
    odDocumentoFiscal,
    odOutros
};
enum class TVORaIndProp {
    piInformante,
    piInformanteNoTerceiro,
    piTerceiroNoInformante
};
enum class TVORaMotInv {
    miFinalPeriodo,
    miMudancaTributacao,
    miBaixaCadastral,
    miRegimePagamento,
    miDeterminacaoFiscos,
    miControleMercadoriaSujeitaST
};
enum class TVORaTipoDocto {
    docDeclaracaoExportacao,
    docDeclaracaoSimplesExportacao,
    docDeclaracaoUnicaExportacao
};
enum class TVORaExportacao {
    exDireta,
    exIndireta
};
enum class TVORaConhecEmbarque {
    ceAWB,
    ceMAWB,
    ceHAWB,
    ceCOMAT,
    ceRExpressas,
    ceEtiqREspressas,
    ceHrExpressas,
    ceAV7,
    ceBL,
    ceMBL,
    ceHBL,
    ceCTR,
    ceDSIC,
    ceComatBL,
    ceRWB,
    ceHRWB,
    ceTifDta,
    ceCP2,
    ceNaoIATA,
    ceMNaoIATA,
    ceHNaoIATA,
    ceCOutros
};
enum class TVORaMedicao {
    medAnalogico,
    medDigital
};
enum class TVORaClasseConsumo {
    ccComercial,
    ccConsumoProprio,
    ccIluminacaoPublica,
    ccIndustrial,
    ccPoderPublico,
    ccResidencial,
    ccRural,
    ccServicoPublico
};
// The "none" value comes first here and in TVORaGrupoTensao, so a zeroed value means "not given".
// In TVORaIndPgto, TVORaIndFrt, TVORaApuracaoIPI and TVORaOrigemProcesso it comes last, and zero
// is a real answer there.
enum class TVORaTpLigacao {
    tlNenhum,
    tlMonofasico,
    tlBifasico,
    tlTrifasico
};
enum class TVORaGrupoTensao {
    gtNenhum,
    gtA1,
    gtA2,
    gtA3,
    gtA3a,
    gtA4,
    gtAS,
    gtB107,
    gtB108,
    gtB209,
    gtB2Rural,
    gtB2Irrigacao,
    gtB3,
    gtB4a,
    gtB4b
};
enum class TVORaIndRec {
    trPropria,
    trTerceiro
};

// Scoped enums convert neither to text nor to int by themselves, so a value needs an explicit
// conversion before it can go into a line. A new enumerator in one of these six types also needs
// its text in the matching function.
QString CodVerToStr(TVORaVersaoLeiauteSPEDFiscal v);
QString IndPerfilToStr(TVORaIndPerfil p);
QString CodSitToStr(TVORaCodSit s);
QString GrupoTensaoToStr(TVORaGrupoTensao g);
QString IndOperToStr(TVORaIndOper o);
QString IndEmitToStr(TVORaIndEmit e);

// ---- Block 0 ---------------------------------------------------------------------------------

struct TRegistro0000 {
    // The default is not the newest layout in the enum: vlVersao117 to vlVersao119 have to be
    // chosen by the caller. Blocks G and K change what they accept or write with the version, so
    // set it before anything is written.
    TVORaVersaoLeiauteSPEDFiscal COD_VER = TVORaVersaoLeiauteSPEDFiscal::vlVersao116;
    TVORaCodFin COD_FIN = TVORaCodFin::raOriginal;
    // A default QDate is null, so a period that was not set can be told from a real one with
    // isNull. The same holds for the dates of the other registers.
    QDate DT_INI, DT_FIN;
    QString NOME, CNPJ, CPF, UF, IE;
    int COD_MUN = 0;
    QString IM, SUFRAMA;
    TVORaIndPerfil IND_PERFIL = TVORaIndPerfil::pfPerfilA;
    TVORaIndAtiv IND_ATIV = TVORaIndAtiv::atOutros;
};
// Held once by 0001 and not in a list, so a file has room for a single one.
struct TRegistro0005 {
    QString FANTASIA, CEP, ENDERECO, NUM, COMPL, BAIRRO, FONE, FAX, EMAIL;
};
struct TRegistro0015 {
    QString UF_ST, IE_ST;
};
struct TRegistro0100 {
    QString NOME, CPF, CRC, CNPJ, CEP, ENDERECO, NUM, COMPL, BAIRRO, FONE, FAX, EMAIL;
    int COD_MUN = 0;
};
struct TRegistro0175 {
    QDate DT_ALT;
    QString NR_CAMPO, CONT_ANT;
};
// COD_PART, CNPJ and CPF are the three keys by which LocalizaRegistro finds a participant. The
// 0175 changes live inside their participant, so they move and vanish with it.
struct TRegistro0150 {
    QString COD_PART, NOME, COD_PAIS, CNPJ, CPF, IE;
    int COD_MUN = 0;
    QString SUFRAMA, ENDERECO, NUM, COMPL, BAIRRO;
    TListaDona<TRegistro0175> Registro0175;
};
struct TRegistro0190 {
    QString UNID, DESCR;
};
struct TRegistro0205 {
    QString DESCR_ANT_ITEM;
    QDate DT_INI, DT_FIN;
    QString COD_ANT_ITEM;
};
struct TRegistro0206 {
    QString COD_COMB;
};
struct TRegistro0210 {
    QString COD_ITEM_COMP;
    double QTD_COMP = 0, PERDA = 0;
};
struct TRegistro0220 {
    QString UNID_CONV;
    double FAT_CONV = 0;
    QString COD_BARRA;
};
struct TRegistro0221 {
    QString COD_ITEM_ATOMICO;
    double QTDE_CONTIDA = 0;
};
// The item register with the most child lists of block 0. The children are found through the last
// parent, not through COD_ITEM, so finish the children of one item before adding the next.
// ALIQ_ICMS set to 0 is a given rate and differs from an unset one.
struct TRegistro0200 {
    QString COD_ITEM, DESCR_ITEM, COD_BARRA, COD_ANT_ITEM, UNID_INV;
    TVORaTipoItem TIPO_ITEM = TVORaTipoItem::tiMercadoriaRevenda;
    QString COD_NCM, EX_IPI, COD_GEN, COD_LST;
    std::optional<double> ALIQ_ICMS; // unset: an empty field
    QString CEST;
    TListaDona<TRegistro0205> Registro0205;
    TListaDona<TRegistro0206> Registro0206;
    TListaDona<TRegistro0210> Registro0210;
    TListaDona<TRegistro0220> Registro0220;
    TListaDona<TRegistro0221> Registro0221;
};
struct TRegistro0305 {
    QString COD_CCUS, FUNC;
    int VIDA_UTIL = 0;
};
// Room for exactly one 0305, held by value. Unlike a list child it exists from the start with
// empty texts and a VIDA_UTIL of 0, so its mere presence does not show that the caller filled it.
struct TRegistro0300 {
    QString COD_IND_BEM;
    int IDENT_MERC = 0;
    QString DESCR_ITEM, COD_PRNC, COD_CTA;
    double NR_PARC = 0;
    TRegistro0305 Registro0305;
};
struct TRegistro0400 {
    QString COD_NAT, DESCR_NAT;
};
struct TRegistro0450 {
    QString COD_INF, TXT;
};
struct TRegistro0460 {
    QString COD_OBS, TXT;
};
struct TRegistro0500 {
    QDate DT_ALT;
    QString COD_NAT_CC, IND_CTA, NIVEL, COD_CTA, NOME_CTA;
};
struct TRegistro0600 {
    QDate DT_ALT;
    QString COD_CCUS, CCUS;
};
// Root of the lists of block 0. 0005 and 0100 are single members and exist even when never filled,
// while an unused list is simply empty. IND_MOV starts as imSemDados, so an untouched block begins
// marked as having no data.
struct TRegistro0001 {
    TVORaIndMov IND_MOV = TVORaIndMov::imSemDados;
    TRegistro0005 Registro0005;
    TListaDona<TRegistro0015> Registro0015;
    TRegistro0100 Registro0100;
    TListaDona<TRegistro0150> Registro0150;
    TListaDona<TRegistro0190> Registro0190;
    TListaDona<TRegistro0200> Registro0200;
    TListaDona<TRegistro0300> Registro0300;
    TListaDona<TRegistro0400> Registro0400;
    TListaDona<TRegistro0450> Registro0450;
    TListaDona<TRegistro0460> Registro0460;
    TListaDona<TRegistro0500> Registro0500;
    TListaDona<TRegistro0600> Registro0600;
};
// Kept by the block itself beside 0001, not inside it, so clearing or replacing Registro0001
// leaves this one as it was.
struct TRegistro0002 {
    QString CLAS_ESTAB_IND;
};

} // namespace quorel::spedfiscal
#include "bookkeeping/spedfiscal_blococ2.h"
#include "bookkeeping/spedfiscal_blocod.h"
#include "bookkeeping/spedfiscal_bloco1b.h"
#include "bookkeeping/spedfiscal_blocobg.h"
#include "bookkeeping/spedfiscal_blocok.h"
namespace quorel::spedfiscal {

// ---- Block C (documents of goods: C100, C170, C190) --------------------------------------------

struct TRegistroC170 {
    QString NUM_ITEM, COD_ITEM, DESCR_COMPL;
    double QTD = 0;
    QString UNID;
    Currency VL_ITEM, VL_DESC;
    // This IND_MOV tells whether the goods physically moved. It has another type than the IND_MOV
    // of the opening registers, which tells whether a block has data, so the two cannot be mixed
    // up without a compile error.
    TVORaIndMovFisica IND_MOV = TVORaIndMovFisica::mfSim;
    QString CST_ICMS, CFOP, COD_NAT;
    Currency VL_BC_ICMS, ALIQ_ICMS, VL_ICMS, VL_BC_ICMS_ST, ALIQ_ST, VL_ICMS_ST;
    TVORaApuracaoIPI IND_APUR = TVORaApuracaoIPI::iaMensal;
    QString CST_IPI, COD_ENQ;
    Currency VL_BC_IPI, ALIQ_IPI, VL_IPI;
    QString CST_PIS;
    // PIS has two sets of fields, and COFINS repeats them: a base value with a percentage rate,
    // and a base quantity with a rate in money. VL_PIS is stored on its own; filling a base and a
    // rate does not compute it.
    Currency VL_BC_PIS, ALIQ_PIS_PERC;
    double QUANT_BC_PIS = 0, ALIQ_PIS_R = 0;
    Currency VL_PIS;
    QString CST_COFINS;
    Currency VL_BC_COFINS, ALIQ_COFINS_PERC;
    double QUANT_BC_COFINS = 0, ALIQ_COFINS_R = 0;
    Currency VL_COFINS;
    QString COD_CTA;
    Currency VL_ABAT_NT;
    // Adds the child lists named by the macro. The macro comes from the headers included above,
    // which is why they are included halfway, with the namespace closed around them: they have to
    // follow the enums and block 0 and precede this struct.
    QSPED_FILHOS_C170(QSPED_LISTA_DECL)
};
// One analytic line for a combination of CST_ICMS, CFOP and ALIQ_ICMS. Its amounts are not summed
// from the C170 items here, so the caller has to supply totals that agree with them. For example,
// two items of 100.00 and 50.00 under the same three keys belong in one line with 150.00.
struct TRegistroC190 {
    QString CST_ICMS, CFOP;
    Currency ALIQ_ICMS, VL_OPR, VL_BC_ICMS, VL_ICMS, VL_BC_ICMS_ST, VL_ICMS_ST, VL_RED_BC, VL_IPI;
    QString COD_OBS;
    TListaDona<TRegistroC191> RegistroC191;
};
// The defaults are real answers, not "unset": an untouched document is an acquisition, issued by
// the company itself, regular, paid at sight, with freight for the issuer's account. A sale
// therefore has to set IND_OPER, and a supplier's invoice has to set IND_EMIT.
struct TRegistroC100 {
    TVORaIndOper IND_OPER = TVORaIndOper::tpEntradaAquisicao;
    TVORaIndEmit IND_EMIT = TVORaIndEmit::edEmissaoPropria;
    QString COD_PART, COD_MOD;
    TVORaCodSit COD_SIT = TVORaCodSit::sdRegular;
    QString SER, NUM_DOC, CHV_NFE;
    QDate DT_DOC, DT_E_S;
    Currency VL_DOC;
    TVORaIndPgto IND_PGTO = TVORaIndPgto::tpVista;
    Currency VL_DESC, VL_ABAT_NT, VL_MERC;
    TVORaIndFrt IND_FRT = TVORaIndFrt::tfPorContaEmitente;
    Currency VL_FRT, VL_SEG, VL_OUT_DA, VL_BC_ICMS, VL_ICMS, VL_BC_ICMS_ST, VL_ICMS_ST, VL_IPI, VL_PIS, VL_COFINS,
        VL_PIS_ST, VL_COFINS_ST;
    TListaDona<TRegistroC170> RegistroC170;
    TListaDona<TRegistroC190> RegistroC190;
    // These lists are written around C170 and C190 in three stages, so the order of the members
    // here is not the order of the lines in the file.
    QSPED_FILHOS_C100(QSPED_LISTA_DECL)
};
// RegistroC100 holds just the documents waiting to be written, since WriteRegistroC001 drops them
// afterwards. Its size is not the number of documents in the file when the block is written in
// portions.
struct TRegistroC001 {
    TVORaIndMov IND_MOV = TVORaIndMov::imSemDados;
    TListaDona<TRegistroC100> RegistroC100;
    QSPED_FILHOS_C001(QSPED_LISTA_DECL)
};

// ---- Block E ---------------------------------------------------------------------------------

struct TRegistroE112 {
    // E230 and E312 are aliases of this struct, so a field added here appears in all three
    // registers. Being one type, they also cannot have separate overloads of a function.
    QString NUM_DA, NUM_PROC;
    TVORaOrigemProcesso IND_PROC = TVORaOrigemProcesso::opSefaz;
    QString PROC, TXT_COMPL;
};
// Also serves as E240. E313 has its own struct because it carries CHV_DOCe in place of CHV_NFE.
struct TRegistroE113 {
    QString COD_PART, COD_MOD, SER, SUB, NUM_DOC;
    QDate DT_DOC;
    QString COD_ITEM;
    Currency VL_AJ_ITEM;
    QString CHV_NFE;
};
struct TRegistroE111 {
    QString COD_AJ_APUR, DESCR_COMPL_AJ;
    Currency VL_AJ_APUR;
    TListaDona<TRegistroE112> RegistroE112;
    TListaDona<TRegistroE113> RegistroE113;
};
struct TRegistroE115 {
    QString COD_INF_ADIC;
    Currency VL_INF_ADIC;
    QString DESCR_COMPL_AJ;
};
// Obligations to pay (E116, E250, E316 share the shape).
struct TRegistroObrigacao {
    QString COD_OR;
    Currency VL_OR;
    QDate DT_VCTO;
    QString COD_REC, NUM_PROC;
    TVORaOrigemProcesso IND_PROC = TVORaOrigemProcesso::opSefaz;
    // MES_REF is text, so the caller supplies the month already in the form the file needs; no
    // date type checks it.
    QString PROC, TXT_COMPL, MES_REF;
};
using TRegistroE116 = TRegistroObrigacao;
using TRegistroE250 = TRegistroObrigacao;
using TRegistroE316 = TRegistroObrigacao;
// The assessment as the caller computed it: the struct ties no total to its parts. Adding an E111
// with VL_AJ_APUR of 30.00 does not raise any adjustment total above it, so both have to be set to
// agree.
struct TRegistroE110 {
    Currency VL_TOT_DEBITOS, VL_AJ_DEBITOS, VL_TOT_AJ_DEBITOS, VL_ESTORNOS_CRED, VL_TOT_CREDITOS, VL_AJ_CREDITOS,
        VL_TOT_AJ_CREDITOS, VL_ESTORNOS_DEB, VL_SLD_CREDOR_ANT, VL_SLD_APURADO, VL_TOT_DED, VL_ICMS_RECOLHER,
        VL_SLD_CREDOR_TRANSPORTAR, DEB_ESP;
    TListaDona<TRegistroE111> RegistroE111;
    TListaDona<TRegistroE115> RegistroE115;
    TListaDona<TRegistroE116> RegistroE116;
};
// One assessment period with exactly one E110, held by value. The E111, E115 and E116 registers
// hang from that E110, not from the period.
struct TRegistroE100 {
    QDate DT_INI, DT_FIN;
    TRegistroE110 RegistroE110;
};
using TRegistroE230 = TRegistroE112;
using TRegistroE240 = TRegistroE113;
// Has the same three fields as E111 but is a separate type with other child lists. A change to the
// fields of one does not reach the other.
struct TRegistroE220 {
    QString COD_AJ_APUR, DESCR_COMPL_AJ;
    Currency VL_AJ_APUR;
    TListaDona<TRegistroE230> RegistroE230;
    TListaDona<TRegistroE240> RegistroE240;
};
struct TRegistroE210 {
    TVORaMovimentoST IND_MOV_ST = TVORaMovimentoST::mstSemOperacaoST;
    Currency VL_SLD_CRED_ANT_ST, VL_DEVOL_ST, VL_RESSARC_ST, VL_OUT_CRED_ST, VL_AJ_CREDITOS_ST, VL_RETENCAO_ST,
        VL_OUT_DEB_ST, VL_AJ_DEBITOS_ST, VL_SLD_DEV_ANT_ST, VL_DEDUCOES_ST, VL_ICMS_RECOL_ST,
        VL_SLD_CRED_ST_TRANSPORTAR, DEB_ESP_ST;
    TListaDona<TRegistroE220> RegistroE220;
    TListaDona<TRegistroE250> RegistroE250;
};
// One entry for a state and period. E210 is a list here, while E100 has a single E110, so code
// written for one cannot be copied to the other unchanged.
struct TRegistroE200 {
    QString UF;
    QDate DT_INI, DT_FIN;
    TListaDona<TRegistroE210> RegistroE210;
};
using TRegistroE312 = TRegistroE112;
struct TRegistroE313 {
    QString COD_PART, COD_MOD, SER, SUB, NUM_DOC, CHV_DOCe;
    QDate DT_DOC;
    QString COD_ITEM;
    Currency VL_AJ_ITEM;
};
struct TRegistroE311 {
    QString COD_AJ_APUR, DESCR_COMPL_AJ;
    Currency VL_AJ_APUR;
    TListaDona<TRegistroE312> RegistroE312;
    TListaDona<TRegistroE313> RegistroE313;
};
// Holds two parallel sets of amounts, DIFAL and FCP, plus VL_RECOL and VL_SLD_CRED_TRANSPORTAR,
// which carry neither suffix. Setting the suffixed amounts does not fill those two, nor the other
// way round.
struct TRegistroE310 {
    TVORaMovimentoDIFAL IND_MOV_DIFAL = TVORaMovimentoDIFAL::mDifalSemOperacaoICMS;
    Currency VL_SLD_CRED_ANT_DIF, VL_TOT_DEBITOS_DIFAL, VL_OUT_DEB_DIFAL, VL_TOT_CREDITOS_DIFAL, VL_OUT_CRED_DIFAL,
        VL_SLD_DEV_ANT_DIFAL, VL_DEDUCOES_DIFAL, VL_RECOL_DIFAL, VL_SLD_CRED_TRANSPORTAR_DIFAL, DEB_ESP_DIFAL,
        VL_SLD_CRED_ANT_FCP, VL_TOT_DEB_FCP, VL_OUT_DEB_FCP, VL_TOT_CRED_FCP, VL_OUT_CRED_FCP, VL_SLD_DEV_ANT_FCP,
        VL_DEDUCOES_FCP, VL_RECOL_FCP, VL_SLD_CRED_TRANSPORTAR_FCP, DEB_ESP_FCP, VL_RECOL, VL_SLD_CRED_TRANSPORTAR;
    TListaDona<TRegistroE311> RegistroE311;
    TListaDona<TRegistroE316> RegistroE316;
};
struct TRegistroE300 {
    QString UF;
    QDate DT_INI, DT_FIN;
    TListaDona<TRegistroE310> RegistroE310;
};
struct TRegistroE510 {
    QString CFOP, CST_IPI;
    Currency VL_CONT_IPI, VL_BC_IPI, VL_IPI;
};
// Field for field the same as E113, yet a type of its own and not an alias, so a change to E113
// has to be repeated here if it concerns both.
struct TRegistroE531 {
    QString COD_PART, COD_MOD, SER, SUB, NUM_DOC;
    QDate DT_DOC;
    QString COD_ITEM;
    Currency VL_AJ_ITEM;
    QString CHV_NFE;
};
// Starts as a debit that comes from a court case. A credit has to set IND_AJ, because the
// direction is carried by that field and not by the type of VL_AJ.
struct TRegistroE530 {
    TVORaTipoAjuste IND_AJ = TVORaTipoAjuste::ajDebito;
    Currency VL_AJ;
    QString COD_AJ;
    TVORaOrigemDocto IND_DOC = TVORaOrigemDocto::odPorcessoJudicial;
    QString NUM_DOC, DESCR_AJ;
    TListaDona<TRegistroE531> RegistroE531;
};
struct TRegistroE520 {
    Currency VL_SD_ANT_IPI, VL_DEB_IPI, VL_CRED_IPI, VL_OD_IPI, VL_OC_IPI, VL_SC_IPI, VL_SD_IPI;
    TListaDona<TRegistroE530> RegistroE530;
};
// The period stands on the register, so a month assessed in ten-day parts takes one entry per
// part, each with its own dates and its own E510 and E520 lists. IND_APUR starts as monthly.
struct TRegistroE500 {
    TVORaApuracaoIPI IND_APUR = TVORaApuracaoIPI::iaMensal;
    QDate DT_INI, DT_FIN;
    TListaDona<TRegistroE510> RegistroE510;
    TListaDona<TRegistroE520> RegistroE520;
};
// The four lists are independent assessments; filling one neither needs nor creates another.
struct TRegistroE001 {
    TVORaIndMov IND_MOV = TVORaIndMov::imSemDados;
    TListaDona<TRegistroE100> RegistroE100;
    TListaDona<TRegistroE200> RegistroE200;
    TListaDona<TRegistroE300> RegistroE300;
    TListaDona<TRegistroE500> RegistroE500;
};

// ---- Block H ---------------------------------------------------------------------------------

struct TRegistroH011 {
    QString CNPJ;
};
struct TRegistroH020 {
    QString CST_ICMS;
    Currency BC_ICMS, VL_ICMS;
};
// Its four amounts are double and not Currency as in H020, so conversions and rounding differ
// between the two. Keep that in mind when copying a value from one to the other.
struct TRegistroH030 {
    double VL_ICMS_OP = 0, VL_BC_ICMS_ST = 0, VL_ICMS_ST = 0, VL_FCP = 0;
};
// VL_ITEM is Currency while QTD and VL_UNIT are double, and nothing here multiplies them: 3 units
// at 2.50 need VL_ITEM set to 7.50 by the caller. IND_PROP starts as stock owned and held by the
// informant; COD_PART goes with stock that involves a third party.
struct TRegistroH010 {
    QString COD_ITEM, UNID;
    double QTD = 0, VL_UNIT = 0;
    Currency VL_ITEM;
    TVORaIndProp IND_PROP = TVORaIndProp::piInformante;
    QString COD_PART, TXT_COMPL, COD_CTA;
    double VL_ITEM_IR = 0;
    TListaDona<TRegistroH011> RegistroH011;
    TListaDona<TRegistroH020> RegistroH020;
    TListaDona<TRegistroH030> RegistroH030;
};
// One inventory with its date and reason. VL_INV is not added up from the H010 items, so the
// caller has to keep it equal to their sum. A file can hold several inventories with different
// reasons.
struct TRegistroH005 {
    QDate DT_INV;
    Currency VL_INV;
    TVORaMotInv MOT_INV = TVORaMotInv::miFinalPeriodo;
    TListaDona<TRegistroH010> RegistroH010;
};
struct TRegistroH001 {
    TVORaIndMov IND_MOV = TVORaIndMov::imSemDados;
    TListaDona<TRegistroH005> RegistroH005;
};

// ---- Block 1 ---------------------------------------------------------------------------------

// The lists of 1001 written after 1500 (spedfiscal_bloco1b.h).
#define QSPED_FILHOS_1001B(F) F(1600) F(1601) F(1700) F(1800) F(1900) F(1960) F(1970) F(1980)

// The indicators are free text and start empty, not as "no". Nothing in the struct derives them
// from the lists of 1001, so filling a list does not set the indicator that announces it.
struct TRegistro1010 {
    QString IND_EXP, IND_CCRF, IND_COMB, IND_USINA, IND_VA, IND_EE, IND_CART, IND_FORM, IND_AER, IND_GIAF1, IND_GIAF3,
        IND_GIAF4, IND_REST_RESSARC_COMPL_ICMS;
};
// Third level under 1100 and 1105. It belongs to one exported item, so it has to be added while
// that item is the latest 1105.
struct TRegistro1110 {
    QString COD_PART, COD_MOD, SER, NUM_DOC;
    QDate DT_DOC;
    QString CHV_NFE, NR_MEMO;
    double QTD = 0;
    QString UNID;
};
struct TRegistro1105 {
    QString COD_MOD, SERIE, NUM_DOC, CHV_NFE;
    QDate DT_DOC;
    QString COD_ITEM;
    TListaDona<TRegistro1110> Registro1110;
};
struct TRegistro1100 {
    TVORaTipoDocto IND_DOC = TVORaTipoDocto::docDeclaracaoExportacao;
    QString NRO_DE;
    QDate DT_DE;
    TVORaExportacao NAT_EXP = TVORaExportacao::exDireta;
    QString NRO_RE;
    QDate DT_RE;
    QString CHC_EMB;
    QDate DT_CHC, DT_AVB;
    TVORaConhecEmbarque TP_CHC = TVORaConhecEmbarque::ceAWB;
    QString PAIS;
    TListaDona<TRegistro1105> Registro1105;
};
struct TRegistro1210 {
    QString TIPO_UTIL, NR_DOC;
    Currency VL_CRED_UTIL;
    QString CHV_DOCe;
};
struct TRegistro1200 {
    QString COD_AJ_APUR;
    Currency SLD_CRED, CRED_APR, CRED_RECEB, CRED_UTIL, SLD_CRED_FIM;
    TListaDona<TRegistro1210> Registro1210;
};
// Splits the parent 1250 by reason: its five amounts are those of 1250 with the suffix _MOT. The
// parent is not summed from these, so two reasons of 40.00 and 60.00 need 100.00 on the parent as
// well.
struct TRegistro1255 {
    QString COD_MOT_REST_COMPL;
    Currency VL_CREDITO_ICMS_OP_MOT, VL_ICMS_ST_REST_MOT, VL_FCP_ST_REST_MOT, VL_ICMS_ST_COMPL_MOT, VL_FCP_ST_COMPL_MOT;
};
struct TRegistro1250 {
    Currency VL_CREDITO_ICMS_OP, VL_ICMS_ST_REST, VL_FCP_ST_REST, VL_ICMS_ST_COMPL, VL_FCP_ST_COMPL;
    TListaDona<TRegistro1255> Registro1255;
};
struct TRegistro1320 {
    QString NUM_BICO, NR_INTERV, MOT_INTERV, NOM_INTERV, CNPJ_INTERV, CPF_INTERV;
    double VAL_FECHA = 0, VAL_ABERT = 0, VOL_AFERI = 0, VOL_VENDAS = 0;
};
// Repeats the eight measures of 1300 for one tank, with the sales of its nozzles in 1320. The tank
// figures do not flow up to the parent; both levels are filled by the caller and have to agree.
struct TRegistro1310 {
    QString NUM_TANQUE;
    double ESTQ_ABERT = 0, VOL_ENTR = 0, VOL_DISP = 0, VOL_SAIDAS = 0, ESTQ_ESCR = 0, VAL_AJ_PERDA = 0, VAL_AJ_GANHO = 0,
           FECH_FISICO = 0;
    TListaDona<TRegistro1320> Registro1320;
};
struct TRegistro1300 {
    QString COD_ITEM;
    QDate DT_FECH;
    double ESTQ_ABERT = 0, VOL_ENTR = 0, VOL_DISP = 0, VOL_SAIDAS = 0, ESTQ_ESCR = 0, VAL_AJ_PERDA = 0, VAL_AJ_GANHO = 0,
           FECH_FISICO = 0;
    TListaDona<TRegistro1310> Registro1310;
};
struct TRegistro1360 {
    QString NUM_LACRE;
    QDate DT_APLICACAO;
};
struct TRegistro1370 {
    QString NUM_BICO, COD_ITEM, NUM_TANQUE;
};
// Seals and nozzles hang from the same pump in two separate lists, so a 1370 may be added before
// or after a 1360 of that pump.
struct TRegistro1350 {
    QString SERIE, FABRICANTE, MODELO;
    TVORaMedicao TIPO_MEDICAO = TVORaMedicao::medAnalogico;
    TListaDona<TRegistro1360> Registro1360;
    TListaDona<TRegistro1370> Registro1370;
};
// Quantities use Currency here and not double as in 1300 and 1310, so they follow the decimals of
// that type.
struct TRegistro1391 {
    QDate DT_REGISTRO;
    Currency QTD_MOID, ESTQ_INI, QTD_PRODUZ, ENT_ANID_HID, OUTR_ENTR, PERDA, CONS, SAI_ANI_HID, SAIDAS, ESTQ_FIN,
        ESTQ_INI_MEL, PROD_DIA_MEL, UTIL_MEL, PROD_ALC_MEL;
    QString OBS, COD_ITEM;
    int TP_RESIDUO = 0;
    Currency QTD_RESIDUO;
};
struct TRegistro1390 {
    QString COD_PROD;
    TListaDona<TRegistro1391> Registro1391;
};
struct TRegistro1400 {
    QString COD_ITEM, MUN;
    Currency VALOR;
};
struct TRegistro1510 {
    QString NUM_ITEM, COD_ITEM, COD_CLASS;
    double QTD = 0;
    QString UNID;
    Currency VL_ITEM, VL_DESC;
    QString CST_ICMS, CFOP;
    Currency VL_BC_ICMS, ALIQ_ICMS, VL_ICMS, VL_BC_ICMS_ST, ALIQ_ST, VL_ICMS_ST;
    TVORaIndRec IND_REC = TVORaIndRec::trPropria;
    QString COD_PART;
    Currency VL_PIS, VL_COFINS;
    QString COD_CTA;
};
// IND_OPER and IND_EMIT are text here, unlike the enums of C100, so the caller supplies the file's
// own codes; IndOperToStr and IndEmitToStr give text from the enums. TP_LIGACAO and
// COD_GRUPO_TENSAO start at "none".
struct TRegistro1500 {
    QString IND_OPER, IND_EMIT, COD_PART, COD_MOD;
    TVORaCodSit COD_SIT = TVORaCodSit::sdRegular;
    QString SER, SUB;
    TVORaClasseConsumo COD_CONS = TVORaClasseConsumo::ccComercial;
    QString NUM_DOC;
    QDate DT_DOC, DT_E_S;
    Currency VL_DOC, VL_DESC, VL_FORN, VL_SERV_NT, VL_TERC, VL_DA, VL_BC_ICMS, VL_ICMS, VL_BC_ICMS_ST, VL_ICMS_ST;
    QString COD_INF;
    Currency VL_PIS, VL_COFINS;
    TVORaTpLigacao TP_LIGACAO = TVORaTpLigacao::tlNenhum;
    TVORaGrupoTensao COD_GRUPO_TENSAO = TVORaGrupoTensao::gtNenhum;
    TListaDona<TRegistro1510> Registro1510;
};
struct TRegistro1001 {
    TVORaIndMov IND_MOV = TVORaIndMov::imSemDados;
    TListaDona<TRegistro1010> Registro1010;
    TListaDona<TRegistro1100> Registro1100;
    TListaDona<TRegistro1200> Registro1200;
    TListaDona<TRegistro1250> Registro1250;
    TListaDona<TRegistro1300> Registro1300;
    TListaDona<TRegistro1350> Registro1350;
    TListaDona<TRegistro1390> Registro1390;
    TListaDona<TRegistro1400> Registro1400;
    TListaDona<TRegistro1500> Registro1500;
    // Hands the eight codes of the macro to QSPED_LISTA_DECL. A register added to the macro gets
    // its list here, but its struct has to be declared in a header included above.
    QSPED_FILHOS_1001B(QSPED_LISTA_DECL)
};

// ---- Writers ---------------------------------------------------------------------------------

// Searches of the block-0 lists (an item with that key exists). For participants a key of 14
// characters is a CNPJ, of 11 a CPF, any other the participant's code.
bool LocalizaRegistro(const TListaDona<TRegistro0150>& lista, const QString& chave);
// The list type picks the overload, so the same text can be searched in several lists without
// confusion. These give a plain yes or no, while the searches in 0450 and 0460 give a position as
// text.
bool LocalizaRegistro(const TListaDona<TRegistro0190>& lista, const QString& UNID);
bool LocalizaRegistro(const TListaDona<TRegistro0200>& lista, const QString& COD_ITEM);
bool LocalizaRegistro(const TListaDona<TRegistro0400>& lista, const QString& COD_NAT);
// The 1-based position of the first item whose code (or text, with buscaTexto) matches; empty
// when there is none.
QString LocalizaRegistro(const TListaDona<TRegistro0450>& lista, const QString& valor, bool buscaTexto);
// The result is text, so "none" is tested with isEmpty and not against 0. With the codes A, B, B,
// a search for B gives "2", the first of the two. With buscaTexto the comparison uses TXT in place
// of COD_OBS.
QString LocalizaRegistro(const TListaDona<TRegistro0460>& lista, const QString& valor, bool buscaTexto);

// Feeds the whole file: the other blocks read it while they write, so its header has to stay
// filled until the last of them is done.
class TBloco_0 : public TVORaSPED {
public:
    TBloco_0();
    TRegistro0000 Registro0000;
    TRegistro0001 Registro0001;
    TRegistro0002 Registro0002;
    // The handlers are plain members set by the caller. They exist for some registers of the block
    // and not for others.
    TWriteRegistroEvent OnBeforeWriteRegistro0000, OnWriteRegistro0000, OnAfterWriteRegistro0000;
    TWriteRegistroEvent OnBeforeWriteRegistro0200, OnWriteRegistro0200, OnAfterWriteRegistro0200;
    TWriteRegistroEvent OnBeforeWriteRegistro0206, OnWriteRegistro0206, OnAfterWriteRegistro0206;
    TWriteRegistroEvent OnBeforeWriteRegistro0500, OnWriteRegistro0500, OnAfterWriteRegistro0500;
    TWriteRegistroEvent OnBeforeWriteRegistro0600, OnWriteRegistro0600, OnAfterWriteRegistro0600;
    TWriteRegistroEvent OnBeforeWriteRegistro0990, OnWriteRegistro0990, OnAfterWriteRegistro0990;

    // Returns the existing member and neither creates nor resets anything. A second call gives the
    // same object with the values of the first still in it. The same goes for 0001, 0002, 0005 and
    // 0100.
    TRegistro0000& Registro0000New() { return Registro0000; }
    TRegistro0001& Registro0001New() { return Registro0001; }
    TRegistro0002& Registro0002New() { return Registro0002; }
    TRegistro0005& Registro0005New() { return Registro0001.Registro0005; }
    TRegistro0100& Registro0100New() { return Registro0001.Registro0100; }
    // Goes through the list's New, so unlike the single registers above, two calls leave two
    // entries. Do not call it again just to reach an entry already added; keep the reference.
    TRegistro0015& Registro0015New() { return Registro0001.Registro0015.New(); }
    TRegistro0150& Registro0150New() { return Registro0001.Registro0150.New(); }
    // Not inline like its neighbours, because it first has to find the participant that receives
    // the change. A 0150 has to exist by then.
    TRegistro0175& Registro0175New();
    TRegistro0190& Registro0190New() { return Registro0001.Registro0190.New(); }
    TRegistro0200& Registro0200New() { return Registro0001.Registro0200.New(); }
    TRegistro0205& Registro0205New();
    TRegistro0206& Registro0206New();
    TRegistro0210& Registro0210New();
    TRegistro0220& Registro0220New();
    TRegistro0221& Registro0221New();
    TRegistro0300& Registro0300New() { return Registro0001.Registro0300.New(); }
    // The 0300 it belongs to holds one 0305, so calling it twice for the same asset cannot give
    // two.
    TRegistro0305& Registro0305New();
    TRegistro0400& Registro0400New() { return Registro0001.Registro0400.New(); }
    TRegistro0450& Registro0450New() { return Registro0001.Registro0450.New(); }
    TRegistro0460& Registro0460New() { return Registro0001.Registro0460.New(); }
    TRegistro0500& Registro0500New() { return Registro0001.Registro0500.New(); }
    TRegistro0600& Registro0600New() { return Registro0001.Registro0600.New(); }

    void WriteRegistro0000();
    void WriteRegistro0001();
    // Closes the block with its line count, so it has to come after the last register of the block
    // has been written.
    void WriteRegistro0990();
    // References obtained from the New operations of the lists must not be used after this call,
    // since the items they point to are gone.
    void LimpaRegistros() override;

private:
    // Common lookup for the children of an item, with filho naming the child being added. The
    // result is a reference, so it cannot report "no item" by value; a 0200 has to be added before
    // its children.
    TRegistro0200& ultimo0200(const char* filho);
};

// The one block that can be written in portions, which keeps memory low with many documents: fill
// some, write, fill more, write again, then close it once.
class TBloco_C : public TBlocoRegistros {
public:
    TBloco_C(const TBloco_0& bloco0)
        : m_bloco0(bloco0)
    {
    }
    TRegistroC001 RegistroC001;
    // Setting the flag skips the document (nothing of it is written).
    std::function<void(const TRegistroC100& ARegistro, bool& AAbortar)> OnCheckRegistroC100;
    TWriteRegistroEvent OnBeforeWriteRegistroC170, OnWriteRegistroC170, OnAfterWriteRegistroC170;

    TRegistroC001& RegistroC001New() { return RegistroC001; }
    TRegistroC100& RegistroC100New() { return RegistroC001.RegistroC100.New(); }
    TRegistroC170& RegistroC170New();
    TRegistroC190& RegistroC190New();
// Turns a code into a declaration: for 1600 it gives TRegistro1600& Registro1600New(). A macro
// ignores class scope, and the blocks D, 1, B, G and K below use it too, so it has to stay defined
// and ahead of them.
#define QSPED_NEW_DECL(cod) TRegistro##cod& Registro##cod##New();
    QSPED_REGISTROS_C2(QSPED_NEW_DECL)
    TRegistroC810& RegistroC810New();
    // C870, like C810 before it, is declared by hand and so has to stay out of QSPED_REGISTROS_C2:
    // a member function cannot be declared twice in its class.
    TRegistroC870& RegistroC870New();
    // Read access to the header and the lists of block 0 for code that is not a member. The const
    // reference keeps such code from changing block 0 while the file is being written.
    const TBloco_0& Bloco0() const { return m_bloco0; }
    TWriteRegistroEvent OnBeforeWriteRegistroC111, OnWriteRegistroC111, OnAfterWriteRegistroC111;
    TWriteRegistroEvent OnBeforeWriteRegistroC120, OnWriteRegistroC120, OnAfterWriteRegistroC120;
    // C460 has just the middle event, with no before or after handler to attach.
    TWriteRegistroEvent OnWriteRegistroC460;
    TWriteRegistroEvent OnBeforeWriteRegistroC465, OnWriteRegistroC465, OnAfterWriteRegistroC465;
    TWriteRegistroEvent OnBeforeWriteRegistroC470, OnWriteRegistroC470, OnAfterWriteRegistroC470;
    TWriteRegistroEvent OnBeforeWriteRegistroC510, OnWriteRegistroC510, OnAfterWriteRegistroC510;
    // The registers of this block in file order (the 9900 entries), and the counters named there.
    static const QStringList& Registros();

    // Writes C001 on the first call and the documents filled since the last call, then drops them.
    void WriteRegistroC001();
    // Belongs after the last portion: it counts the lines of the whole block, so documents written
    // later would not be in the count.
    void WriteRegistroC990();
    void LimpaRegistros() override;

private:
    // The complements of an invoice (stage 1: before its items; 2: between items and analytic
    // lines; 3: after them), of an item, of an analytic line; the lists of C001 after C100.
    void escreverComplementosC100(TRegistroC100& d, int etapa);
    // Stages and items interleave. An invoice with two items and one analytic line gives stage 1,
    // the first item and its complements, the second item and its complements, stage 2, the
    // analytic line and its complements, then stage 3. The document is const here, while the item
    // can be changed.
    void escreverComplementosC170(const TRegistroC100& d, TRegistroC170& item);
    void escreverComplementosC190(const TRegistroC100& d, TRegistroC190& analitico);
    // Has to run after the documents, because these lists follow C100 in the file.
    void escreverListasC001();
    // A reference, not a copy: a header changed after construction is seen here. Block 0 has to
    // outlive this block, and a block with such a member cannot be assigned.
    const TBloco_0& m_bloco0;
};

// Block D: transport, passenger and communication services.
class TBloco_D : public TBlocoRegistros {
public:
    TBloco_D(const TBloco_0& bloco0)
        : m_bloco0(bloco0)
    {
    }
    TRegistroD001 RegistroD001;
    TRegistroD990 RegistroD990;
    TWriteRegistroEvent OnBeforeWriteRegistroD100, OnWriteRegistroD100, OnAfterWriteRegistroD100;
    TWriteRegistroEvent OnBeforeWriteRegistroD110, OnWriteRegistroD110, OnAfterWriteRegistroD110;
    TWriteRegistroEvent OnBeforeWriteRegistroD510, OnWriteRegistroD510, OnAfterWriteRegistroD510;

    TRegistroD001& RegistroD001New() { return RegistroD001; }
    // Declares the New operations of the remaining registers of the block from one table, so a new
    // register needs an entry in that table and a definition of its operation.
    QSPED_REGISTROS_D(QSPED_NEW_DECL)

    // With data as soon as any register of the block was filled.
    bool ComDados() const;
    void WriteRegistroD001();
    void WriteRegistroD990();
    void LimpaRegistros() override;
    static const QStringList& Registros();
    const TBloco_0& Bloco0() const { return m_bloco0; }

private:
    const TBloco_0& m_bloco0;
};

// Derives straight from TVORaSPED, as blocks 0 and H do, and has no Registros list of its own.
class TBloco_E : public TVORaSPED {
public:
    TBloco_E(const TBloco_0& bloco0)
        : m_bloco0(bloco0)
    {
    }
    TRegistroE001 RegistroE001;
    TWriteRegistroEvent OnBeforeWriteRegistroE990, OnWriteRegistroE990, OnAfterWriteRegistroE990;

    TRegistroE001& RegistroE001New() { return RegistroE001; }
    TRegistroE100& RegistroE100New() { return RegistroE001.RegistroE100.New(); }
    // Leads to the single E110 of a period, so it adds no second one; E111, E115 and E116 then
    // hang from it.
    TRegistroE110& RegistroE110New();
    TRegistroE111& RegistroE111New();
    TRegistroE112& RegistroE112New();
    TRegistroE113& RegistroE113New();
    TRegistroE115& RegistroE115New();
    TRegistroE116& RegistroE116New();
    TRegistroE200& RegistroE200New() { return RegistroE001.RegistroE200.New(); }
    TRegistroE210& RegistroE210New();
    TRegistroE220& RegistroE220New();
    // Returns the type shared with E112. The operation called, not the type, decides which list
    // the entry goes to.
    TRegistroE230& RegistroE230New();
    TRegistroE240& RegistroE240New();
    TRegistroE250& RegistroE250New();
    TRegistroE300& RegistroE300New() { return RegistroE001.RegistroE300.New(); }
    TRegistroE310& RegistroE310New();
    TRegistroE311& RegistroE311New();
    TRegistroE312& RegistroE312New();
    TRegistroE313& RegistroE313New();
    TRegistroE316& RegistroE316New();
    TRegistroE500& RegistroE500New() { return RegistroE001.RegistroE500.New(); }
    TRegistroE510& RegistroE510New();
    TRegistroE520& RegistroE520New();
    TRegistroE530& RegistroE530New();
    TRegistroE531& RegistroE531New();

    void WriteRegistroE001();
    void WriteRegistroE990();
    void LimpaRegistros() override;

private:
    const TBloco_0& m_bloco0;
};

class TBloco_H : public TVORaSPED {
public:
    TBloco_H(const TBloco_0& bloco0)
        : m_bloco0(bloco0)
    {
    }
    TRegistroH001 RegistroH001;
    TRegistroH001& RegistroH001New() { return RegistroH001; }
    TRegistroH005& RegistroH005New() { return RegistroH001.RegistroH005.New(); }
    TRegistroH010& RegistroH010New();
    TRegistroH011& RegistroH011New();
    TRegistroH020& RegistroH020New();
    TRegistroH030& RegistroH030New();
    void WriteRegistroH001();
    void WriteRegistroH990();
    void LimpaRegistros() override;

private:
    // Shared lookup for H011, H020 and H030, with filho naming the child. An H010 has to be added
    // first, which itself needs an H005.
    TRegistroH010& ultimoH010(const char* filho);
    const TBloco_0& m_bloco0;
};

class TBloco_1 : public TBlocoRegistros {
public:
    TBloco_1(const TBloco_0& bloco0)
        : m_bloco0(bloco0)
    {
    }
    TRegistro1001 Registro1001;
    TRegistro1001& Registro1001New() { return Registro1001; }
    TRegistro1010& Registro1010New() { return Registro1001.Registro1010.New(); }
    TRegistro1100& Registro1100New() { return Registro1001.Registro1100.New(); }
    TRegistro1105& Registro1105New();
    TRegistro1110& Registro1110New();
    TRegistro1200& Registro1200New() { return Registro1001.Registro1200.New(); }
    TRegistro1210& Registro1210New();
    TRegistro1250& Registro1250New() { return Registro1001.Registro1250.New(); }
    TRegistro1255& Registro1255New();
    TRegistro1300& Registro1300New() { return Registro1001.Registro1300.New(); }
    TRegistro1310& Registro1310New();
    TRegistro1320& Registro1320New();
    TRegistro1350& Registro1350New() { return Registro1001.Registro1350.New(); }
    TRegistro1360& Registro1360New();
    TRegistro1370& Registro1370New();
    TRegistro1390& Registro1390New() { return Registro1001.Registro1390.New(); }
    TRegistro1391& Registro1391New();
    TRegistro1400& Registro1400New() { return Registro1001.Registro1400.New(); }
    TRegistro1500& Registro1500New() { return Registro1001.Registro1500.New(); }
    TRegistro1510& Registro1510New();
    // The New operations of the registers written after 1500, with the macro defined inside
    // TBloco_C. The operations up to 1510 are written out above.
    QSPED_REGISTROS_1B(QSPED_NEW_DECL)
    void WriteRegistro1001();
    void WriteRegistro1990();
    void LimpaRegistros() override;
    // The registers after 1500, in file order (their 9900 entries).
    static const QStringList& Registros1B();

private:
    // Kept apart from the registers up to 1500 and has to run after them, since the file order of
    // Registros1B begins there.
    void escreverRegistros1B();
    const TBloco_0& m_bloco0;
};

// Block B: the service tax of companies of the Federal District (children only for "DF").
class TBloco_B : public TBlocoRegistros {
public:
    TBloco_B(const TBloco_0& bloco0)
        : m_bloco0(bloco0)
    {
    }
    TRegistroB001 RegistroB001;
    TRegistroB990 RegistroB990;
    TRegistroB001& RegistroB001New() { return RegistroB001; }
    QSPED_REGISTROS_B(QSPED_NEW_DECL)
    // B001 on the first call; for a company of "DF" with data, every list (B020 and B030 are
    // emptied once written). Elsewhere B001 ends without data.
    void WriteRegistroB001();
    void WriteRegistroB990();
    // Needed to empty the lists other than B020 and B030, which WriteRegistroB001 leaves filled
    // after writing.
    void LimpaRegistros() override;
    static const QStringList& Registros();

private:
    const TBloco_0& m_bloco0;
};

// Block G: the ledger of ICMS credits on fixed assets; its shape follows the layout version.
class TBloco_G : public TBlocoRegistros {
public:
    TBloco_G(const TBloco_0& bloco0)
        : m_bloco0(bloco0)
    {
    }
    TRegistroG001 RegistroG001;
    TRegistroG990 RegistroG990;
    TRegistroG001& RegistroG001New() { return RegistroG001; }
    // The operations do not know the layout, so a G110 can be filled under any version. The
    // refusal for "001" and "002" comes when the block is written, not here.
    QSPED_REGISTROS_G(QSPED_NEW_DECL)
    // Layouts "001" and "002" have no G110 nor G125: a block with data is refused there.
    void WriteRegistroG001();
    void WriteRegistroG990();
    void LimpaRegistros() override;
    static const QStringList& Registros();

private:
    const TBloco_0& m_bloco0;
};

// Block K: production and stock control. A broken rule raises at the item being written.
class TBloco_K : public TBlocoRegistros {
public:
    TBloco_K(const TBloco_0& bloco0)
        : m_bloco0(bloco0)
    {
    }
    TRegistroK001 RegistroK001;
    TRegistroK990 RegistroK990;
    TRegistroK001& RegistroK001New() { return RegistroK001; }
    // K010 is a single member, so one layout type holds for the whole block and TipoLeiaute reads
    // it from here. With a simplified type, ValidacaoVersaoeLeiaute is true for layout "018" and
    // false for "017"; with the complete type it is false for both.
    TRegistroK010& RegistroK010New() { return RegistroK001.RegistroK010; }
    QSPED_REGISTROS_K(QSPED_NEW_DECL)
    TVORaIndTipoLeiaute TipoLeiaute() const { return RegistroK001.RegistroK010.IND_TIPO_LEIAUTE; }
    // True only for a layout after "017" with a layout type other than the complete one: the
    // registers of the complete layout are then left out.
    bool ValidacaoVersaoeLeiaute() const;
    void WriteRegistroK001();
    void WriteRegistroK990();
    void LimpaRegistros() override;
    static const QStringList& Registros();
    const TBloco_0& Bloco0() const { return m_bloco0; }

private:
    const TBloco_0& m_bloco0;
};

// Owns the blocks by value, so they live and die with this object and pointers to them must not
// outlast it.
class TVORaSPEDFiscal : public sped::TVORaSPEDComponente {
public:
    TVORaSPEDFiscal();
    ~TVORaSPEDFiscal() override;

    void SetPath(const QString& valor) override;
    void SetDelimitador(const QString& valor);
    void SetCurMascara(const QString& valor);

    // Has to stay ahead of the other blocks. Members are built in the order declared, and each
    // block below takes a reference to this one. Destruction runs in reverse, so block 0 is also
    // the last of them to go.
    TBloco_0 Bloco_0;
    TBloco_B Bloco_B {Bloco_0};
    TBloco_C Bloco_C {Bloco_0};
    TBloco_D Bloco_D {Bloco_0};
    TBloco_E Bloco_E {Bloco_0};
    TBloco_G Bloco_G {Bloco_0};
    TBloco_H Bloco_H {Bloco_0};
    TBloco_K Bloco_K {Bloco_0};
    TBloco_1 Bloco_1 {Bloco_0};

    void IniciaGeracao();
    void CancelaGeracao();
    void SaveFileTXT();
    void WriteBloco_0();
    void WriteBloco_B();
    // Takes a flag that the other blocks do not, because block C may be written in several calls.
    // Pass false while more documents are to come and true with the last portion: two portions
    // need false, then true, and C001 still appears once.
    void WriteBloco_C(bool FechaBloco);
    void WriteBloco_D();
    void WriteBloco_E();
    void WriteBloco_G();
    void WriteBloco_H();
    void WriteBloco_K();
    void WriteBloco_1();
    // Has to run last: its 9900 and 9999 registers count lines already written, so a block written
    // afterwards would be missing from the totals.
    void WriteBloco_9();

protected:
    // The pointers refer to members of this object, so the receiver does not own them and must not
    // delete them.
    QList<TVORaSPED*> blocos() override;
    // Has to leave by an exception. Returning from a noreturn function is undefined behaviour, and
    // callers have no code for that case.
    [[noreturn]] void falha(const QString& mensagem) const override;
    void periodoDoArquivo(const QDate& inicio, const QDate& fim) override;

private:
    // One block written from its opening and closing writers, or left out of a period before
    // `desde`; the 9900 entries of its registers when it ends with data.
    void escreverBloco(TBlocoRegistros& b, const QString& letra, const QDate& desde, const QStringList& registros,
                       const std::function<void()>& abertura, const std::function<void()>& fecho,
                       const std::function<bool()>& comDados);
    // Ends the use of references to list items that the caller obtained while filling, in any
    // block.
    void limparTudo();

    // A plain TVORaSPED and not a class of its own: block 9 has no registers for the caller to
    // fill, just lines derived from the other blocks.
    TVORaSPED m_bloco9;
};

} // namespace quorel::spedfiscal
