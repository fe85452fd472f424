#pragma once
// The two abstract layout classes between the DANFE base and the concrete layouts:
// TVORaNFeDANFEClass (NF-e DANFE: receipt stub, invoice, ISSQN and payment switches, and the
// texts of the item's specific groups, referenced documents, contingency, protocol, payments and
// approximate taxes that fill the additional-data field) and TVORaNFeDANFCEClass (NFC-e: the
// receipt switches and the description of a payment).
#include "devices/printer/posprinter_tipos.h"
#include "fiscal/nfe/impressao/danfe_base.h"

namespace quorel {

enum class TDetVeiculo : std::uint8_t {
    dv_tpOp,
    dv_chassi,
    dv_cCor,
    dv_xCor,
    dv_pot,
    dv_cilin,
    dv_pesoL,
    dv_pesoB,
    dv_nSerie,
    dv_tpComb,
    dv_nMotor,
    dv_CMT,
    dv_dist,
    dv_anoMod,
    dv_anoFab,
    dv_tpPint,
    dv_tpVeic,
    dv_espVeic,
    dv_VIN,
    dv_condVeic,
    dv_cMod,
    dv_cCorDENATRAN,
    dv_lota,
    dv_tpRest
};
enum class TDetMedicamento : std::uint8_t {
    dm_nLote,
    dm_qLote,
    dm_dFab,
    dm_dVal,
    dm_vPMC
};
enum class TDetArmamento : std::uint8_t {
    da_tpArma,
    da_nSerie,
    da_nCano,
    da_descr
};
enum class TDetCombustivel : std::uint8_t {
    dc_cProdANP,
    dc_CODIF,
    dc_qTemp,
    dc_UFCons,
    dc_CIDE,
    dc_qBCProd,
    dc_vAliqProd,
    dc_vCIDE
};
enum class TDetRastro : std::uint8_t {
    dr_nLote,
    dr_qLote,
    dr_dFab,
    dr_dVal,
    dr_cAgreg
};
enum class TDescricaoPagamento : std::uint8_t {
    icaTipo,
    icaBandeira,
    icaAutorizacao
};

using TDetVeiculos = ConjuntoEnum<TDetVeiculo>;
using TDetMedicamentos = ConjuntoEnum<TDetMedicamento>;
using TDetArmamentos = ConjuntoEnum<TDetArmamento>;
using TDetCombustiveis = ConjuntoEnum<TDetCombustivel>;
using TDetRastros = ConjuntoEnum<TDetRastro>;
using TDescricaoPagamentos = ConjuntoEnum<TDescricaoPagamento>;

class TVORaNFeDANFEClass : public RAVOrIViDANFeReport {
public:
    QString NomeClasse() const override { return QStringLiteral("TVORaNFeDANFEClass"); }

    TImprimirUnidQtdeValor ImprimeValor = TImprimirUnidQtdeValor::iuComercial;
    bool ImprimeDescPorPercentual = false;
    bool ImprimeDetalhamentoEspecifico = true;
    TpcnImprimeDescAcrescItem ImprimeDescAcrescItem = TpcnImprimeDescAcrescItem::idaiSempre;
    TPosRecibo PosCanhoto = TPosRecibo::prCabecalho;
    TPosReciboLayout PosCanhotoLayout = TPosReciboLayout::prlPadrao;
    bool ExibeResumoCanhoto = true;
    QString TextoResumoCanhoto;
    bool ExibeCampoFatura = true;
    bool ExibeDadosISSQN = false;
    bool ExibeDadosDocReferenciados = true;
    bool ExibeDadosInscricaoSuframa = true;
    TDetVeiculos DetVeiculos {TDetVeiculo::dv_chassi, TDetVeiculo::dv_xCor, TDetVeiculo::dv_nSerie, TDetVeiculo::dv_tpComb,
                              TDetVeiculo::dv_nMotor, TDetVeiculo::dv_anoMod, TDetVeiculo::dv_anoFab};
    TDetMedicamentos DetMedicamentos {TDetMedicamento::dm_nLote, TDetMedicamento::dm_qLote, TDetMedicamento::dm_dFab,
                                      TDetMedicamento::dm_dVal, TDetMedicamento::dm_vPMC};
    TDetArmamentos DetArmamentos {TDetArmamento::da_tpArma, TDetArmamento::da_nSerie, TDetArmamento::da_nCano,
                                  TDetArmamento::da_descr};
    TDetCombustiveis DetCombustiveis {TDetCombustivel::dc_cProdANP, TDetCombustivel::dc_CODIF, TDetCombustivel::dc_qTemp,
                                      TDetCombustivel::dc_UFCons, TDetCombustivel::dc_CIDE, TDetCombustivel::dc_qBCProd,
                                      TDetCombustivel::dc_vAliqProd, TDetCombustivel::dc_vCIDE};
    TDetRastros DetRastros {TDetRastro::dr_nLote, TDetRastro::dr_qLote, TDetRastro::dr_dFab, TDetRastro::dr_dVal,
                            TDetRastro::dr_cAgreg};
    // Setting anything but ptPersonalizado clears the custom percentage.
    TpcnPercentualTributos TributosPercentual() const { return m_tributosPercentual; }
    void setTributosPercentual(TpcnPercentualTributos valor);
    // Kept only while TributosPercentual is ptPersonalizado (0 otherwise).
    double TributosPercentualPersonalizado() const { return m_percentualPersonalizado; }
    void setTributosPercentualPersonalizado(double valor);
    bool ExpandirDadosAdicionaisAuto = false;
    TpcnInformacoesDePagamento ExibeCampoDePagamento = TpcnInformacoesDePagamento::eipNunca;

    // Base text, approximate taxes and, with ImprimeDetalhamentoEspecifico, the item's vehicle,
    // medicine, traceability, weapon and fuel groups.
    QString ManterinfAdProd(const TNFe& aNFE, int inItem) override;
    virtual QString ManterVeiculos(const TNFe& aNFE, int inItem) const;
    virtual QString ManterMedicamentos(const TNFe& aNFE, int inItem) const;
    virtual QString ManterArma(const TNFe& aNFE, int inItem) const;
    virtual QString ManterCombustivel(const TNFe& aNFE, int inItem) const;
    virtual QString ManterRastro(const TNFe& aNFE, int inItem) const;
    virtual double ManterVDesc(double dvDesc, double dVUnCom, double dQCom) const;
    virtual QString ManterDocreferenciados(const TNFe& aNFE) const;
    virtual QString ManterContingencia(const TNFe& aNFE) const;
    virtual double ManterVTribPerc(double dVTotTrib, double dVProd, double dVNF) const;
    virtual QString ManterValAprox(const TNFe& aNFE, int inItem) const;
    bool ManterColunaDesconto(double Value) const;
    QString ManterProtocolo(const TNFe& aNFE) const;
    QString ManterSuframa(const TNFe& aNFE) const;
    QString ManterPagamentos(const TNFe& aNFE) const;
    // Protocol, SUFRAMA, payments, referenced documents, fiscal and taxpayer texts, processes,
    // complementary text and contingency, with every ";" turned into a line break.
    QString ManterInformacoesDadosAdicionais(const TNFe& aNFE);

private:
    TpcnPercentualTributos m_tributosPercentual = TpcnPercentualTributos::ptValorProdutos;
    double m_percentualPersonalizado = 0;
};

class TVORaNFeDANFCEClass : public RAVOrIViDANFeReport {
public:
    QString NomeClasse() const override { return QStringLiteral("TVORaNFeDANFCEClass"); }

    int LarguraBobina = 302;
    bool ImprimeDescAcrescItem = true;
    bool ImprimeItens = true;
    bool ImprimeQRCodeLateral = false;
    bool ImprimeLogoLateral = false;
    int EspacoFinal = 38;
    TDescricaoPagamentos DescricaoPagamentos {TDescricaoPagamento::icaTipo, TDescricaoPagamento::icaBandeira};
    // One-line and two-line item forms exclude each other.
    bool ImprimeEmUmaLinha() const { return m_umaLinha; }
    void setImprimeEmUmaLinha(bool valor);
    bool ImprimeEmDuasLinhas() const { return m_duasLinhas; }
    void setImprimeEmDuasLinhas(bool valor);

    // Change to print when the note carries none; the consumer's copy.
    Currency vTroco;
    bool ViaConsumidor = false;

    // Payment name, card brand and authorisation, as DescricaoPagamentos asks.
    virtual QString ManterDescricaoPagamentos(const TpagCollectionItem& aPagto) const;

private:
    bool m_umaLinha = false;
    bool m_duasLinhas = false;
};

} // namespace quorel
