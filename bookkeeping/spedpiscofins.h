#pragma once
// TVORaSPEDPisCofins: writes the EFD-Contribuições file (monthly PIS/Pasep and COFINS
// bookkeeping). The caller fills the registers of each block through the block writers' New
// operations (each appends under the last parent and raises when there is none), sets the
// opening register of every block it fills to imComDados, sets the period and the file and
// calls SaveFileTXT. Blocks are written in the order 0, A, C, D, F, I (from 2014), M, P, 1, 9;
// a block without data is its two lines. Every X990, 9900 and 9999 is the lines actually
// written; amounts always carry the decimal comma; the file is renamed over the target only
// when complete. Messages of the content checks go to OnError and never stop the file.
#include "bookkeeping/sped.h"
#include "bookkeeping/spedpiscofins_codigos.h"
#include "fiscal/core/listadona.h"

#include <QDate>
#include <QString>

#include <memory>

namespace quorel::spedpiscofins {

using sped::EVORaSPEDException;
using sped::TBlocoSoMoldura;
using sped::TVORaSPED;

// The base of every opening register (0001, A001, C001, ..., 9001).
struct TOpenBlocos {
    TVORaIndMov IND_MOV = TVORaIndMov::imComDados;
};

// ---- Block 0 ---------------------------------------------------------------------------------

struct TRegistro0000 {
    TVORaCodVer COD_VER = TVORaCodVer::vlVersao100;
    TVORaTipoEscrit TIPO_ESCRIT = TVORaTipoEscrit::tpEscrOriginal;
    TVORaIndSitEsp IND_SIT_ESP = TVORaIndSitEsp::indSitAbertura;
    QString NUM_REC_ANTERIOR;
    QDate DT_INI, DT_FIN;
    QString NOME, CNPJ, UF;
    int COD_MUN = 0;
    QString SUFRAMA;
    TVORaIndNatPJ IND_NAT_PJ = TVORaIndNatPJ::indNatPJSocEmpresariaGeral;
    TVORaIndAtiv IND_ATIV = TVORaIndAtiv::indAtivIndustrial;
};
struct TRegistro0035 { QString COD_SCP, DESC_SCP, INF_COMP; };
struct TRegistro0100 {
    QString NOME, CPF, CRC, CNPJ, CEP, ENDERECO, NUM, COMPL, BAIRRO, FONE, FAX, EMAIL;
    int COD_MUN = 0;
};
struct TRegistro0111 { Currency REC_BRU_NCUM_TRIB_MI, REC_BRU_NCUM_NT_MI, REC_BRU_NCUM_EXP, REC_BRU_CUM, REC_BRU_TOTAL; };
struct TRegistro0110 {
    TVORaCodIncTrib COD_INC_TRIB = TVORaCodIncTrib::codEscrOpIncNaoCumulativo;
    TVORaIndAproCred IND_APRO_CRED = TVORaIndAproCred::indMetodoApropriacaoDireta;
    TVORaCodTipoCont COD_TIPO_CONT = TVORaCodTipoCont::codIndTipoConExclAliqBasica;
    TVORaIndRegCum IND_REG_CUM = TVORaIndRegCum::codRegimeCaixa;
    TRegistro0111 Registro0111;
};
struct TRegistro0120 { QString MES_DISPENSA, INF_COMP; };
struct TRegistro0145 {
    QString COD_INC_TRIB;
    Currency VL_REC_TOT, VL_REC_ATIV, VL_REC_DEMAIS_ATIV;
    QString INFO_COMPL;
};
struct TRegistro0150 {
    QString COD_PART, NOME, COD_PAIS, CNPJ, CPF, IE;
    int COD_MUN = 0;
    QString SUFRAMA, ENDERECO, NUM, COMPL, BAIRRO;
};
struct TRegistro0190 { QString UNID, DESCR; };
struct TRegistro0205 { QString DESCR_ANT_ITEM; QDate DT_INI, DT_FIM; QString COD_ANT_ITEM; };
struct TRegistro0206 { QString COD_COMB; };
struct TRegistro0208 {
    TVORaIndCodIncidencia COD_TAB = TVORaIndCodIncidencia::codIndiTabNaoTem;
    QString COD_GRU, MARCA_COM;
};
struct TRegistro0200 {
    QString COD_ITEM, DESCR_ITEM, COD_BARRA, COD_ANT_ITEM, UNID_INV;
    TVORaTipoItem TIPO_ITEM = TVORaTipoItem::tiMercadoriaRevenda;
    QString COD_NCM, EX_IPI, COD_GEN, COD_LST;
    TNulavel ALIQ_ICMS;
    TListaDona<TRegistro0205> Registro0205;
    TRegistro0206 Registro0206;
    TRegistro0208 Registro0208;
};
struct TRegistro0400 { QString COD_NAT, DESCR_NAT; };
struct TRegistro0450 { QString COD_INF, TXT; };
struct TRegistro0140 {
    QString COD_EST, NOME, CNPJ, UF, IE;
    int COD_MUN = 0;
    QString IM, SUFRAMA;
    TRegistro0145 Registro0145;
    TListaDona<TRegistro0150> Registro0150;
    TListaDona<TRegistro0190> Registro0190;
    TListaDona<TRegistro0200> Registro0200;
    TListaDona<TRegistro0400> Registro0400;
    TListaDona<TRegistro0450> Registro0450;
};
struct TRegistro0500 {
    QDate DT_ALT;
    TVORaNaturezaConta COD_NAT_CC = TVORaNaturezaConta::ncgAtivo;
    TVORaIndCTA IND_CTA = TVORaIndCTA::indCTASintetica;
    QString NIVEL, COD_CTA, NOME_CTA, COD_CTA_REF, CNPJ_EST;
};
struct TRegistro0600 { QDate DT_ALT; QString COD_CCUS, CCUS; };
struct TRegistro0900 {
    double REC_TOTAL_BLOCO_A = 0;
    TNulavel REC_NRB_BLOCO_A;
    double REC_TOTAL_BLOCO_C = 0;
    TNulavel REC_NRB_BLOCO_C;
    double REC_TOTAL_BLOCO_D = 0;
    TNulavel REC_NRB_BLOCO_D;
    double REC_TOTAL_BLOCO_F = 0;
    TNulavel REC_NRB_BLOCO_F;
    double REC_TOTAL_BLOCO_I = 0;
    TNulavel REC_NRB_BLOCO_I;
    double REC_TOTAL_BLOCO_1 = 0;
    TNulavel REC_NRB_BLOCO_1;
    double REC_TOTAL_PERIODO = 0;
    TNulavel REC_TOTAL_NRB_PERIODO;
};
struct TRegistro0001 : TOpenBlocos {
    TListaDona<TRegistro0035> Registro0035;
    TListaDona<TRegistro0100> Registro0100;
    TRegistro0110 Registro0110;
    TListaDona<TRegistro0120> Registro0120;
    TListaDona<TRegistro0140> Registro0140;
    TListaDona<TRegistro0500> Registro0500;
    TListaDona<TRegistro0600> Registro0600;
    std::unique_ptr<TRegistro0900> Registro0900;   // absent until Registro0900New
};

// Searches of the block-0 lists (an item with that key exists). For participants a key of 14
// characters is a CNPJ, of 11 a CPF, any other the participant's code.
bool LocalizaRegistro(const TListaDona<TRegistro0150>& lista, const QString& chave);
bool LocalizaRegistro(const TListaDona<TRegistro0190>& lista, const QString& UNID);
bool LocalizaRegistro(const TListaDona<TRegistro0200>& lista, const QString& COD_ITEM);
bool LocalizaRegistro(const TListaDona<TRegistro0400>& lista, const QString& COD_NAT);
bool LocalizaRegistro(const TListaDona<TRegistro0500>& lista, const QString& COD_CTA);

// ---- Block C (establishments and goods documents) ----------------------------------------------

struct TRegistroC110 { QString COD_INF, TXT_COMPL; };
struct TRegistroC111 { QString NUM_PROC; TVORaOrigemProcesso IND_PROC = TVORaOrigemProcesso::opJusticaFederal; };
struct TRegistroC120 {
    TVORaDoctoImporta COD_DOC_IMP = TVORaDoctoImporta::diImportacao;
    QString NUM_DOC__IMP;
    Currency PIS_IMP, COFINS_IMP;
    QString NUM_ACDRAW;
};
struct TRegistroC170 {
    QString NUM_ITEM, COD_ITEM, DESCR_COMPL;
    TNulavel QTD;
    QString UNID;
    Currency VL_ITEM, VL_DESC;
    TVORaIndMovFisica IND_MOV = TVORaIndMovFisica::mfSim;
    TVORaCstIcms CST_ICMS = TVORaCstIcms::sticmsNenhum;
    QString CFOP, COD_NAT;
    Currency VL_BC_ICMS, ALIQ_ICMS, VL_ICMS, VL_BC_ICMS_ST, ALIQ_ST, VL_ICMS_ST;
    TVORaApuracaoIPI IND_APUR = TVORaApuracaoIPI::iaMensal;
    TVORaCstIpi CST_IPI = TVORaCstIpi::stipiEntradaRecuperacaoCredito;
    QString COD_ENQ;
    Currency VL_BC_IPI, ALIQ_IPI, VL_IPI;
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    TNulavel VL_BC_PIS, ALIQ_PIS_PERC, QUANT_BC_PIS, ALIQ_PIS_R, VL_PIS;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    TNulavel VL_BC_COFINS, ALIQ_COFINS_PERC, QUANT_BC_COFINS, ALIQ_COFINS_R, VL_COFINS;
    QString COD_CTA;
};
struct TRegistroC175 {
    QString CFOP;
    TNulavel VL_OPR, VL_DESC;
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    TNulavel VL_BC_PIS, ALIQ_PIS, QUANT_BC_PIS, ALIQ_PIS_QUANT, VL_PIS;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    TNulavel VL_BC_COFINS, ALIQ_COFINS, QUANT_BC_COFINS, ALIQ_COFINS_QUANT, VL_COFINS;
    QString COD_CTA, INFO_COMPL;
};
struct TRegistroC100 {
    TVORaIndTipoOper IND_OPER = TVORaIndTipoOper::tpEntradaAquisicao;
    TVORaEmitente IND_EMIT = TVORaEmitente::edEmissaoPropria;
    QString COD_PART, COD_MOD;
    TVORaCodSit COD_SIT = TVORaCodSit::sdfRegular;
    QString SER, NUM_DOC, CHV_NFE;
    QDate DT_DOC, DT_E_S;
    Currency VL_DOC;
    TVORaIndPgto IND_PGTO = TVORaIndPgto::tpVista;
    Currency VL_DESC, VL_ABAT_NT, VL_MERC;
    TVORaIndFrt IND_FRT = TVORaIndFrt::tfPorContaEmitente;
    Currency VL_FRT, VL_SEG, VL_OUT_DA, VL_BC_ICMS, VL_ICMS, VL_BC_ICMS_ST, VL_ICMS_ST, VL_IPI, VL_PIS, VL_COFINS,
        VL_PIS_ST, VL_COFINS_ST;
    TListaDona<TRegistroC110> RegistroC110;
    TListaDona<TRegistroC111> RegistroC111;
    TListaDona<TRegistroC120> RegistroC120;
    TListaDona<TRegistroC170> RegistroC170;
    TListaDona<TRegistroC175> RegistroC175;
};
// C181 (PIS) and C185 (COFINS) of a C180 share the shape.
template <typename CST>
struct TRegistroC18x {
    CST CST_PIS_COFINS{};
    QString CFOP;
    Currency VL_ITEM;
    TNulavel VL_DESC, VL_BC, ALIQ, QUANT_BC, ALIQ_QUANT, VL;
    QString COD_CTA;
};
using TRegistroC181 = TRegistroC18x<TVORaCstPis>;
using TRegistroC185 = TRegistroC18x<TVORaCstCofins>;
struct TRegistroC188 { QString NUM_PROC; TVORaOrigemProcesso IND_PROC = TVORaOrigemProcesso::opJusticaFederal; };
struct TRegistroC180 {
    QString COD_MOD;
    QDate DT_DOC_INI, DT_DOC_FIN;
    QString COD_ITEM, COD_NCM, EX_IPI;
    Currency VL_TOT_ITEM;
    TListaDona<TRegistroC181> RegistroC181;
    TListaDona<TRegistroC185> RegistroC185;
    TListaDona<TRegistroC188> RegistroC188;
};
// C191 (PIS) and C195 (COFINS) of a C190 share the shape; C195's VL_COFINS is a currency.
template <typename CST, typename VALOR>
struct TRegistroC19x {
    QString CNPJ_CPF_PART;
    CST CST_PIS_COFINS{};
    int CFOP = 0;
    Currency VL_ITEM;
    TNulavel VL_DESC, VL_BC, ALIQ, QUANT_BC, ALIQ_QUANT;
    VALOR VL{};
    QString COD_CTA;
};
using TRegistroC191 = TRegistroC19x<TVORaCstPis, TNulavel>;
using TRegistroC195 = TRegistroC19x<TVORaCstCofins, Currency>;
using TRegistroC198 = TRegistroC188;
struct TRegistroC199 {
    TVORaDoctoImporta COD_DOC_IMP = TVORaDoctoImporta::diImportacao;
    QString NUM_DOC__IMP;
    Currency VL_PIS_IMP, VL_COFINS_IMP;
    QString NUM_ACDRAW;
};
struct TRegistroC190 {
    QString COD_MOD;
    QDate DT_REF_INI, DT_REF_FIN;
    QString COD_ITEM, COD_NCM, EX_IPI;
    Currency VL_TOT_ITEM;
    TListaDona<TRegistroC191> RegistroC191;
    TListaDona<TRegistroC195> RegistroC195;
    TListaDona<TRegistroC198> RegistroC198;
    TListaDona<TRegistroC199> RegistroC199;
};
// SAT receipts of one device and day (from May 2015).
struct TRegistroC860 {
    QString COD_MOD;
    int NR_SAT = 0;
    QDate DT_DOC;
    int DOC_INI = 0, DOC_FIM = 0;
};
struct TRegistroC010 {
    QString CNPJ;
    TVORaIndEscrituracao IND_ESCRI = TVORaIndEscrituracao::IndEscriConsolidado;
    TListaDona<TRegistroC100> RegistroC100;
    TListaDona<TRegistroC180> RegistroC180;
    TListaDona<TRegistroC190> RegistroC190;
    TListaDona<TRegistroC860> RegistroC860;
};
struct TRegistroC001 : TOpenBlocos {
    TListaDona<TRegistroC010> RegistroC010;
};

// ---- Block writers ---------------------------------------------------------------------------

class TBloco_0 : public TVORaSPED {
public:
    TBloco_0() { CriaRegistros(); }
    TRegistro0000 Registro0000;
    TRegistro0001 Registro0001;

    TRegistro0000& Registro0000New() { return Registro0000; }
    TRegistro0001& Registro0001New() { return Registro0001; }
    TRegistro0035& Registro0035New() { return Registro0001.Registro0035.New(); }
    TRegistro0100& Registro0100New() { return Registro0001.Registro0100.New(); }
    TRegistro0110& Registro0110New() { return Registro0001.Registro0110; }
    TRegistro0111& Registro0111New() { return Registro0001.Registro0110.Registro0111; }
    TRegistro0120& Registro0120New() { return Registro0001.Registro0120.New(); }
    TRegistro0140& Registro0140New() { return Registro0001.Registro0140.New(); }
    TRegistro0145& Registro0145New();
    TRegistro0150& Registro0150New();
    TRegistro0190& Registro0190New();
    TRegistro0200& Registro0200New();
    TRegistro0205& Registro0205New();
    TRegistro0206& Registro0206New();
    TRegistro0208& Registro0208New();
    TRegistro0400& Registro0400New();
    TRegistro0450& Registro0450New();
    TRegistro0500& Registro0500New() { return Registro0001.Registro0500.New(); }
    TRegistro0600& Registro0600New() { return Registro0001.Registro0600.New(); }
    TRegistro0900& Registro0900New();

    void WriteRegistro0000();
    void WriteRegistro0001();
    void WriteRegistro0990();
    void LimpaRegistros() override;

private:
    void CriaRegistros();
    TRegistro0140& ultimo0140(const char* filho);
    TRegistro0200& ultimo0200(const char* filho);
    void escrever0140(TRegistro0140& r);
};

class TBloco_C : public TVORaSPED {
public:
    explicit TBloco_C(const TBloco_0& bloco0) : m_bloco0(bloco0) {}
    TRegistroC001 RegistroC001;

    TRegistroC001& RegistroC001New() { return RegistroC001; }
    TRegistroC010& RegistroC010New() { return RegistroC001.RegistroC010.New(); }
    TRegistroC100& RegistroC100New();
    TRegistroC110& RegistroC110New();
    TRegistroC111& RegistroC111New();
    TRegistroC120& RegistroC120New();
    TRegistroC170& RegistroC170New();
    TRegistroC175& RegistroC175New();
    TRegistroC180& RegistroC180New();
    TRegistroC181& RegistroC181New();
    TRegistroC185& RegistroC185New();
    TRegistroC188& RegistroC188New();
    TRegistroC190& RegistroC190New();
    TRegistroC191& RegistroC191New();
    TRegistroC195& RegistroC195New();
    TRegistroC198& RegistroC198New();
    TRegistroC199& RegistroC199New();
    TRegistroC860& RegistroC860New();

    // Writes C001 on the first call, then the establishments and documents added since the
    // previous call, and frees the documents written.
    void WriteRegistroC001();
    void WriteRegistroC990();
    void LimpaRegistros() override;

private:
    TRegistroC010& ultimoC010(const char* filho);
    TRegistroC100& ultimoC100(const char* filho);
    TRegistroC180& ultimoC180(const char* filho);
    TRegistroC190& ultimoC190(const char* filho);
    void escreverGrupos(TRegistroC010& r);
    void escreverC100(TRegistroC100& r);
    void escreverC170(const TRegistroC170& r);
    // The head line of the consolidations by item (C180 of sales, C190 of purchases).
    void consolidacao(const QString& reg, const QString& COD_MOD, const QDate& inicio, const QDate& fim,
                      const QString& COD_ITEM, const QString& COD_NCM, const QString& EX_IPI, const Currency& VL_TOT_ITEM);
    void escreverC180(const TRegistroC180& r);
    void escreverC190(const TRegistroC190& r);
    const TBloco_0& m_bloco0;
};

// The closing block: 9001, one 9900 per register type written, 9990 and 9999.
class TBloco_9 : public TVORaSPED {
public:
    TOpenBlocos Registro9001;
};

class TVORaSPEDPisCofins : public sped::TVORaSPEDComponente {
public:
    TVORaSPEDPisCofins();
    ~TVORaSPEDPisCofins() override;

    // An empty folder stays empty (and the next generation raises); any other gets a trailing
    // separator. A file name with a folder part also sets the folder.
    void SetPath(const QString& valor) override;
    void SetDelimitador(const QString& valor) { m_delimitador = valor; }
    void SetCurMascara(const QString& valor) { m_curMascara = valor; }

    TBloco_0 Bloco_0;
    TBlocoSoMoldura Bloco_A{QStringLiteral("A")};
    TBloco_C Bloco_C{Bloco_0};
    TBlocoSoMoldura Bloco_D{QStringLiteral("D")};
    TBlocoSoMoldura Bloco_F{QStringLiteral("F")};
    TBlocoSoMoldura Bloco_I{QStringLiteral("I")};
    TBlocoSoMoldura Bloco_M{QStringLiteral("M")};
    TBlocoSoMoldura Bloco_P{QStringLiteral("P")};
    TBlocoSoMoldura Bloco_1{QStringLiteral("1")};
    TBloco_9 Bloco_9;

    void IniciaGeracao();
    void SaveFileTXT();
    void LimpaRegistros();
    void WriteBloco_0();
    void WriteBloco_A(bool FechaBloco = true);
    void WriteBloco_C(bool FechaBloco = true);
    void WriteBloco_D();
    void WriteBloco_F();
    void WriteBloco_I();
    void WriteBloco_M();
    void WriteBloco_P();
    void WriteBloco_1();
    void WriteBloco_9();

protected:
    QList<TVORaSPED*> blocos() override;
    [[noreturn]] void falha(const QString& mensagem) const override;
    void periodoDoArquivo(const QDate& inicio, const QDate& fim) override;

private:
    void IniciaDados();
    void moldura(TBlocoSoMoldura& b);
};

} // namespace quorel::spedpiscofins
