/*
 * Composes the texts a DANFE prints around its fixed fields: the details under each item, the
 * additional information block, and the discount, tax and payment figures. ManterinfAdProd gathers
 * the item pieces and ManterInformacoesDadosAdicionais the note pieces, and a piece that does not
 * apply comes back empty, so they can be concatenated without tests. Display options and the
 * contents of the note together decide what appears. Semicolons act as line-break marks in the
 * note texts and are converted once, after everything has been joined. The setters at the end and
 * those for the tax percentage keep dependent options consistent with each other.
 */
#include "fiscal/nfe/impressao/danfe_texto.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/tables/formatacao.h"
#include "fiscal/impressao/textos.h"

#include <functional>

namespace quorel {

using namespace impressao;

namespace {

QString dinheiro(Currency v)
{
    return Dinheiro(v.toDouble());
}

// Guards Det[i]: the index is zero-based, so with three items 0 to 2 pass and -1 or 3 do not. The
// item methods here test it before touching the item and return an empty text when it fails.
bool itemValido(const TNFe& nfe, int i)
{
    return i >= 0 && i < nfe.Det.Count();
}

// The vehicle fields, in the order they print: member, label and the value's text.
struct CampoVeiculo {
    TDetVeiculo membro;
    // Holds UTF-8 bytes, since the labels have accents; ManterVeiculos converts it with
    // QString::fromUtf8.
    const char* rotulo;
    // Returns the text for one vehicle, so codes, numbers and plain strings can share a single
    // table.
    std::function<QString(const TveicProd&)> valor;
};

const QList<CampoVeiculo>& camposVeiculo()
{
    // Built on the first call and shared afterwards. A new vehicle field needs an entry here as
    // well as its TDetVeiculo member, because ManterVeiculos prints nothing that is not in this
    // table.
    static const QList<CampoVeiculo> tabela = {
        {TDetVeiculo::dv_tpOp, "TIPO DA OPERAÇÃO: ", [](const TveicProd& v) { return VeiculosTipoOperStr(v.tpOP); }},
        {TDetVeiculo::dv_chassi, "CHASSI: ", [](const TveicProd& v) { return v.chassi; }},
        {TDetVeiculo::dv_cCor, "CÓDIGO DA COR: ", [](const TveicProd& v) { return v.cCor; }},
        {TDetVeiculo::dv_xCor, "NOME DA COR: ", [](const TveicProd& v) { return v.xCor; }},
        {TDetVeiculo::dv_pot, "POTÊNCIA DO MOTOR: ", [](const TveicProd& v) { return v.pot; }},
        {TDetVeiculo::dv_cilin, "CILINDRADAS: ", [](const TveicProd& v) { return v.Cilin; }},
        {TDetVeiculo::dv_pesoL, "PESO LÍQUIDO: ", [](const TveicProd& v) { return v.pesoL; }},
        {TDetVeiculo::dv_pesoB, "PESO BRUTO: ", [](const TveicProd& v) { return v.pesoB; }},
        {TDetVeiculo::dv_nSerie, "NÚMERO DE SÉRIE: ", [](const TveicProd& v) { return v.nSerie; }},
        {TDetVeiculo::dv_tpComb, "COMBUSTÍVEL: ", [](const TveicProd& v) { return VeiculosCombustivelStr(v.tpComb); }},
        {TDetVeiculo::dv_nMotor, "NÚMERO DO MOTOR: ", [](const TveicProd& v) { return v.nMotor; }},
        {TDetVeiculo::dv_CMT, "CAP. MÁX. TRAÇÃO: ", [](const TveicProd& v) { return v.CMT; }},
        {TDetVeiculo::dv_dist, "DISTÂNCIA ENTRE EIXOS: ", [](const TveicProd& v) { return v.dist; }},
        {TDetVeiculo::dv_anoMod, "ANO DO MODELO: ", [](const TveicProd& v) { return QString::number(v.anoMod); }},
        {TDetVeiculo::dv_anoFab, "ANO DE FABRICAÇÃO: ", [](const TveicProd& v) { return QString::number(v.anoFab); }},
        {TDetVeiculo::dv_tpPint, "TIPO DE PINTURA: ", [](const TveicProd& v) { return v.tpPint; }},
        {TDetVeiculo::dv_tpVeic, "TIPO DE VEÍCULO: ", [](const TveicProd& v) { return VeiculosTipoStr(v.tpVeic); }},
        {TDetVeiculo::dv_espVeic, "ESPÉCIE DO VEÍCULO: ", [](const TveicProd& v) { return VeiculosEspecieStr(v.espVeic); }},
        {TDetVeiculo::dv_VIN, "VIN (CHASSI): ", [](const TveicProd& v) { return VeiculosVinStr(v.VIN); }},
        {TDetVeiculo::dv_condVeic, "CONDIÇÃO DO VEÍCULO: ", [](const TveicProd& v) { return VeiculosCondicaoStr(v.condVeic); }},
        {TDetVeiculo::dv_cMod, "CÓDIGO MARCA MODELO: ", [](const TveicProd& v) { return v.cMod; }},
        {TDetVeiculo::dv_cCorDENATRAN, "CÓDIGO COR DENATRAN: ",
         [](const TveicProd& v) { return VeiculosCorDENATRANStr(v.cCorDENATRAN); }},
        {TDetVeiculo::dv_lota, "CAPACIDADE MÁXIMA DE LOTAÇÃO: ", [](const TveicProd& v) { return QString::number(v.lota); }},
        {TDetVeiculo::dv_tpRest, "RESTRIÇÃO: ", [](const TveicProd& v) { return VeiculosRestricaoStr(v.tpRest); }},
    };
    return tabela;
}

// Joins the references of one kind side by side: the first of a kind opens with its prefix,
// the next ones follow after ", ", each in parentheses.
QString montaLadoALado(bool executa, const QString& resultado, const QString& inicio, const QString& texto)
{
    // Lets the caller pass the test for a reference along with its text: when it is false, the
    // accumulated text comes back unchanged.
    if (!executa)
        return resultado;
    // For example, NFe A, NFe B and CTe C in that order give "NFe Ref.:(A)", then "NFe Ref.:(A),
    // (B)", then "NFe Ref.:(A), (B), CTe Ref.:(C)". The prefix is looked for anywhere in the
    // accumulated text.
    QString r;
    if (resultado.isEmpty())
        r = inicio;
    else if (resultado.contains(inicio))
        r = resultado + QStringLiteral(", ");
    else
        r = resultado + QStringLiteral(", ") + inicio;
    return r + QLatin1Char('(') + texto + QLatin1Char(')');
}

QString montaLadoALado(const QString& resultado, const QString& inicio, const QString& texto)
{
    // Same joining without parentheses around each entry. The payment prefix itself opens one
    // parenthesis for the whole list, so entries X and Y give "Pagamento(s): (X, Y" and the caller
    // must close it.
    QString r;
    if (resultado.isEmpty())
        r = inicio;
    else if (resultado.contains(inicio))
        r = resultado + QStringLiteral(", ");
    else
        r = resultado + QStringLiteral(", ") + inicio;
    return r + texto;
}

} // namespace

void TVORaNFeDANFEClass::setTributosPercentual(TpcnPercentualTributos valor)
{
    // Leaving the custom mode clears the custom percentage, so an old figure cannot come back when
    // that mode is chosen again.
    m_tributosPercentual = valor;
    if (valor != TpcnPercentualTributos::ptPersonalizado)
        m_percentualPersonalizado = 0;
}

void TVORaNFeDANFEClass::setTributosPercentualPersonalizado(double valor)
{
    // Takes effect in custom mode only; in the other modes the value is replaced by 0. Select the
    // mode first and then set the percentage.
    m_percentualPersonalizado = m_tributosPercentual == TpcnPercentualTributos::ptPersonalizado ? valor : 0;
}

// Appends to the inherited text the approximate taxes, which have a switch of their own, and then
// the product-specific blocks, which all depend on ImprimeDetalhamentoEspecifico. The order of the
// calls is the order on paper.
QString TVORaNFeDANFEClass::ManterinfAdProd(const TNFe& aNFE, int inItem)
{
    QString r = RAVOrIViDANFeReport::ManterinfAdProd(aNFE, inItem) + ManterValAprox(aNFE, inItem);
    if (ImprimeDetalhamentoEspecifico)
        r += ManterVeiculos(aNFE, inItem) + ManterMedicamentos(aNFE, inItem) + ManterRastro(aNFE, inItem)
            + ManterArma(aNFE, inItem) + ManterCombustivel(aNFE, inItem);
    return r;
}

QString TVORaNFeDANFEClass::ManterValAprox(const TNFe& aNFE, int inItem) const
{
    if (!ExibeTotalTributosItem || !itemValido(aNFE, inItem))
        return QString();
    const TDetCollectionItem& det = aNFE.Det[inItem];
    // An item with no total tax gets no text at all, rather than a line showing zero.
    if (det.Imposto.vTotTrib.isZero())
        return QString();
    const TProd& p = det.Prod;
    // The percentage is taken over the product value, except in ptValorNF mode, where freight,
    // other costs, insurance, IPI and ICMS-ST are added. Taxes of 18 on a product of 100 show 18%;
    // with freight of 20 in that mode the base is 120 and they show 15%.
    Currency base = p.vProd;
    if (m_tributosPercentual == TpcnPercentualTributos::ptValorNF)
        base = p.vProd + p.vFrete + p.vOutro + p.vSeg + det.Imposto.IPI.vIPI + det.Imposto.ICMS.vICMSST;
    QString r = SeparadorDetalhamentos() + QStringLiteral("Val Aprox Tributos: ") + dinheiro(det.Imposto.vTotTrib);
    // A zero base would divide by zero, so the amount is then printed without its percentage.
    if (!base.isZero())
        r += QStringLiteral(" (") + Dinheiro(det.Imposto.vTotTrib.toDouble() * 100.0 / base.toDouble()) + QStringLiteral("%)");
    return r;
}

QString TVORaNFeDANFEClass::ManterVeiculos(const TNFe& aNFE, int inItem) const
{
    if (!itemValido(aNFE, inItem))
        return QString();
    const TveicProd& v = aNFE.Det[inItem].Prod.veicProd;
    // The chassis number marks an item as a vehicle: while it is empty the other vehicle fields
    // are not looked at.
    if (v.chassi.isEmpty())
        return QString();
    const QString sep = SeparadorDetalhamentos();
    // The block opens with a separator to set it off from the text before it, and each field then
    // closes with one. The other detail blocks follow the same pattern.
    QString r = sep;
    for (const CampoVeiculo& c : camposVeiculo())
        if (DetVeiculos.contem(c.membro))
            r += QString::fromUtf8(c.rotulo) + c.valor(v) + sep;
    return r;
}

QString TVORaNFeDANFEClass::ManterMedicamentos(const TNFe& aNFE, int inItem) const
{
    if (!itemValido(aNFE, inItem) || aNFE.Det[inItem].Prod.med.Count() == 0)
        return QString();
    const QString sep = SeparadorDetalhamentos();
    QString r = sep;
    // Notes below version 4.0 carry batch, quantity and dates in the medicine group itself. From
    // 4.0 on, this group gives the ANVISA code, and batches are printed by ManterRastro from the
    // rastro group.
    const bool antigo = aNFE.infNFe.Versao() < 4.0;
    for (const TmedCollectionItem& m : aNFE.Det[inItem].Prod.med) {
        if (antigo) {
            if (DetMedicamentos.contem(TDetMedicamento::dm_nLote))
                r += QStringLiteral("LOTE: ") + m.nLote + sep;
            if (DetMedicamentos.contem(TDetMedicamento::dm_qLote))
                r += QStringLiteral("QTD: ") + FormatarNumero(QStringLiteral(",0.000"), m.qLote.toDouble()) + sep;
            if (DetMedicamentos.contem(TDetMedicamento::dm_dFab))
                r += QStringLiteral("FAB: ") + DataBR(m.dFab) + sep;
            if (DetMedicamentos.contem(TDetMedicamento::dm_dVal))
                r += QStringLiteral("VAL: ") + DataBR(m.dVal) + sep;
        } else {
            // Printed for every medicine of a 4.0 note; no DetMedicamentos option turns it off.
            r += QStringLiteral("C.P. ANVISA ") + m.cProdANVISA + sep;
        }
        // Applies to both versions, and a maximum price of zero is left out even when the option
        // is on.
        if (DetMedicamentos.contem(TDetMedicamento::dm_vPMC) && m.vPMC > Currency())
            r += QStringLiteral("PMC: R$") + dinheiro(m.vPMC) + sep;
    }
    return r;
}

QString TVORaNFeDANFEClass::ManterArma(const TNFe& aNFE, int inItem) const
{
    if (!itemValido(aNFE, inItem) || aNFE.Det[inItem].Prod.arma.Count() == 0)
        return QString();
    const QString sep = SeparadorDetalhamentos();
    QString r = sep;
    // One item may list several weapons; their fields follow one another in a single block, with
    // only the separators between them.
    for (const TarmaCollectionItem& a : aNFE.Det[inItem].Prod.arma) {
        if (DetArmamentos.contem(TDetArmamento::da_tpArma))
            r += QStringLiteral("TIPO DE ARMA: ") + ArmaTipoStr(a.tpArma) + sep;
        if (DetArmamentos.contem(TDetArmamento::da_nSerie))
            r += QStringLiteral("No. SÉRIE ARMA: ") + a.nSerie + sep;
        if (DetArmamentos.contem(TDetArmamento::da_nCano))
            r += QStringLiteral("No. SÉRIE CANO: ") + a.nCano + sep;
        if (DetArmamentos.contem(TDetArmamento::da_descr))
            r += QStringLiteral("DESCRIÇÃO ARMA: ") + a.descr + sep;
    }
    return r;
}

QString TVORaNFeDANFEClass::ManterCombustivel(const TNFe& aNFE, int inItem) const
{
    if (!itemValido(aNFE, inItem))
        return QString();
    const TComb& c = aNFE.Det[inItem].Prod.comb;
    // A positive ANP product code marks the item as fuel; without one the whole block is skipped,
    // whatever the other fuel fields hold.
    if (c.cProdANP <= 0)
        return QString();
    const QString sep = SeparadorDetalhamentos();
    const QString quatro = QStringLiteral(",0.0000");
    const QString tres = QStringLiteral(",0.000");
    QString r = sep;
    if (DetCombustiveis.contem(TDetCombustivel::dc_cProdANP))
        r += QStringLiteral("CÓD. PRODUTO ANP: ") + QString::number(c.cProdANP) + sep;
    // Optional data needs both the display option and a value, so an absent CODIF or temperature
    // quantity leaves no bare label behind.
    if (DetCombustiveis.contem(TDetCombustivel::dc_CODIF) && !c.CODIF.isEmpty())
        r += QStringLiteral("AUTORIZAÇÃO/CODIF: ") + c.CODIF + sep;
    if (DetCombustiveis.contem(TDetCombustivel::dc_qTemp) && c.qTemp > Currency())
        r += QStringLiteral("QTD. FATURADA TEMP. AMBIENTE: ") + FormatarNumero(quatro, c.qTemp.toDouble()) + sep;
    if (DetCombustiveis.contem(TDetCombustivel::dc_UFCons))
        r += QStringLiteral("UF DE CONSUMO: ") + c.UFcons + sep;
    // The three CIDE lines depend on the calculation base: when it is zero, neither the rate nor
    // the amount is printed, even if their options are on.
    if (c.CIDE.qBCProd > Currency()) {
        if (DetCombustiveis.contem(TDetCombustivel::dc_qBCProd))
            r += QStringLiteral("BASE DE CÁLCULO CIDE: ") + FormatarNumero(quatro, c.CIDE.qBCProd.toDouble()) + sep;
        if (DetCombustiveis.contem(TDetCombustivel::dc_vAliqProd))
            r += QStringLiteral("ALÍQUOTA CIDE: ") + FormatarNumero(quatro, c.CIDE.vAliqProd.toDouble()) + sep;
        if (DetCombustiveis.contem(TDetCombustivel::dc_vCIDE))
            r += QStringLiteral("VALOR CIDE: ") + dinheiro(c.CIDE.vCIDE) + sep;
    }
    const Tencerrante& e = c.encerrante;
    // The meter readings of the pump print when there is a nozzle number, with no display option
    // involved. The pump number may be absent and is skipped at 0, while the tank and both
    // readings are always part of the block.
    if (e.nBico > 0) {
        r += QStringLiteral("ENCERRANTE") + sep;
        r += QStringLiteral("BICO: ") + QString::number(e.nBico) + sep;
        if (e.nBomba > 0)
            r += QStringLiteral("BOMBA: ") + QString::number(e.nBomba) + sep;
        r += QStringLiteral("TANQUE: ") + QString::number(e.nTanque) + sep;
        r += QStringLiteral("NO INÍCIO: ") + FormatarNumero(tres, e.vEncIni.toDouble()) + sep;
        r += QStringLiteral("NO FINAL: ") + FormatarNumero(tres, e.vEncFin.toDouble()) + sep;
    }
    return r;
}

QString TVORaNFeDANFEClass::ManterRastro(const TNFe& aNFE, int inItem) const
{
    // An empty selection is tested first, so that not even the opening separator is printed when
    // no batch field is wanted.
    if (DetRastros.vazio() || !itemValido(aNFE, inItem) || aNFE.Det[inItem].Prod.rastro.Count() == 0)
        return QString();
    const QString sep = SeparadorDetalhamentos();
    QString r = sep;
    for (const TRastroCollectionItem& x : aNFE.Det[inItem].Prod.rastro) {
        if (DetRastros.contem(TDetRastro::dr_nLote))
            r += QStringLiteral("LOTE: ") + x.nLote + sep;
        if (DetRastros.contem(TDetRastro::dr_qLote))
            r += QStringLiteral("QTD: ") + dinheiro(x.qLote) + sep;
        if (DetRastros.contem(TDetRastro::dr_dFab))
            r += QStringLiteral("FAB: ") + DataBR(x.dFab) + sep;
        if (DetRastros.contem(TDetRastro::dr_dVal))
            r += QStringLiteral("VAL: ") + DataBR(x.dVal) + sep;
        if (DetRastros.contem(TDetRastro::dr_cAgreg) && !x.cAgreg.isEmpty())
            r += QStringLiteral("C.AGREGAÇÃO: ") + x.cAgreg + sep;
    }
    return r;
}

double TVORaNFeDANFEClass::ManterVDesc(double dvDesc, double dVUnCom, double dQCom) const
{
    // The result is an amount or a percentage depending on this option, so the caller has to label
    // and format it accordingly.
    if (!ImprimeDescPorPercentual)
        return dvDesc;
    // Written as negated comparisons so that NaN is rejected along with zero and negative values,
    // which keeps the division below well defined. A discount of 10 on 4 units at 25 gives 10 *
    // 100 / 100, that is 10%.
    if (!(dvDesc > 0) || !(dVUnCom > 0) || !(dQCom > 0))
        return 0;
    // A percentage for display, computed in floating point on purpose.
    return dvDesc * 100.0 / (dVUnCom * dQCom);
}

bool TVORaNFeDANFEClass::ManterColunaDesconto(double Value) const
{
    // In idaiComValor mode the answer depends on the value passed in: 0 hides the column and
    // anything above it shows it. The return after the switch shows the column for a value outside
    // the enumeration.
    switch (ImprimeDescAcrescItem) {
    case TpcnImprimeDescAcrescItem::idaiSempre: return true;
    case TpcnImprimeDescAcrescItem::idaiNunca: return false;
    case TpcnImprimeDescAcrescItem::idaiComValor: return Value > 0;
    }
    return true;
}

double TVORaNFeDANFEClass::ManterVTribPerc(double dVTotTrib, double dVProd, double dVNF) const
{
    // Uses the totals of the note, where ManterValAprox works on one item. Taxes of 30 on products
    // of 200 give 15, and on a note total of 250 they give 12. A base of zero or less gives 0
    // instead of a division, and the custom mode ignores all three arguments.
    switch (m_tributosPercentual) {
    case TpcnPercentualTributos::ptValorProdutos: return dVProd > 0 ? dVTotTrib * 100.0 / dVProd : 0;
    case TpcnPercentualTributos::ptValorNF: return dVNF > 0 ? dVTotTrib * 100.0 / dVNF : 0;
    case TpcnPercentualTributos::ptPersonalizado: return m_percentualPersonalizado;
    }
    return 0;
}

QString TVORaNFeDANFEClass::ManterDocreferenciados(const TNFe& aNFE) const
{
    if (!ExibeDadosDocReferenciados || aNFE.Ide.NFref.Count() == 0)
        return QString();
    QString r;
    // Each kind of reference is tested on its own, and the text grows through r, so entries keep
    // the order of the note's list.
    for (const TNFrefCollectionItem& ref : aNFE.Ide.NFref) {
        if (!ref.refNFe.isEmpty()) {
            // In the access key the model follows the state (2 digits), year and month (4) and
            // CNPJ (14), which puts it at zero-based offset 20. Models 59 and 65 get their own
            // prefix and any other value is labelled NFe.
            const QString modelo = SoDigitos(ref.refNFe).mid(20, 2);
            const QString prefixo = modelo == u"59" ? QStringLiteral("CFe-SAT Ref.:")
                : modelo == u"65"                   ? QStringLiteral("NFCe Ref.:")
                                                    : QStringLiteral("NFe Ref.:");
            r = montaLadoALado(true, r, prefixo, FormatarChaveAcesso(ref.refNFe));
        }
        // The text argument is built before the call even when the flag is false, so the
        // formatting functions in these calls also run on empty fields.
        r = montaLadoALado(!ref.refCTe.isEmpty(), r, QStringLiteral("CTe Ref.:"), FormatarChaveAcesso(ref.refCTe));
        r = montaLadoALado(ref.RefECF.modelo != TpcnECFModRef::ECFModRefVazio, r, QStringLiteral("ECF Ref.:"),
                           QStringLiteral("modelo: ") + ECFModRefToStr(ref.RefECF.modelo) + QStringLiteral(" ECF: ")
                               + ref.RefECF.nECF + QStringLiteral(" COO: ") + ref.RefECF.nCOO);
        r = montaLadoALado(!ref.RefNF.CNPJ.isEmpty(), r, QStringLiteral("NF Ref.:"),
                           QStringLiteral("série: ") + QString::number(ref.RefNF.serie) + QStringLiteral(" número: ")
                               + QString::number(ref.RefNF.nNF) + QStringLiteral(" emit: ")
                               + fiscal::FormatarCNPJouCPF(ref.RefNF.CNPJ) + QStringLiteral(" modelo: ")
                               + QString::number(ref.RefNF.modelo));
        r = montaLadoALado(ref.RefNFP.nNF > 0, r, QStringLiteral("NFP Ref.:"),
                           QStringLiteral("série: ") + QString::number(ref.RefNFP.serie) + QStringLiteral(" número: ")
                               + QString::number(ref.RefNFP.nNF) + QStringLiteral(" modelo: ") + ref.RefNFP.modelo
                               + QStringLiteral(" emit: ") + fiscal::FormatarCNPJouCPF(ref.RefNFP.CNPJCPF)
                               + QStringLiteral(" IE: ") + ref.RefNFP.IE + QStringLiteral(" UF: ")
                               + CUFtoUF(ref.RefNFP.cUF));
    }
    // The closing separator is added only if some reference was printed, so a list of blank
    // entries still yields an empty text.
    if (!r.isEmpty())
        r += SeparadorDetalhamentos();
    return r;
}

QString TVORaNFeDANFEClass::ManterContingencia(const TNFe& aNFE) const
{
    using E = TpcnTipoEmissao;
    // Normal emission adds nothing and DPEC gets its own wording with start time and reason; every
    // other emission type falls to the general notice. The semicolons in the texts become line
    // breaks in ManterInformacoesDadosAdicionais.
    switch (aNFE.Ide.tpEmis) {
    case E::teNormal: return QString();
    case E::teDPEC:
        // A missing start time or reason is replaced by one blank, so its label still prints, with
        // nothing after it.
        return QStringLiteral("DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO BRASIL;")
            + QStringLiteral("DATA/HORA INÍCIO: ")
            + (aNFE.Ide.dhCont.isValid() ? DataHoraPadrao(aNFE.Ide.dhCont) : QStringLiteral(" ")) + QLatin1Char(';')
            + QStringLiteral("MOTIVO CONTINGÊNCIA: ") + (aNFE.Ide.xJust.isEmpty() ? QStringLiteral(" ") : aNFE.Ide.xJust)
            + QLatin1Char(';');
    default:
        return QStringLiteral("DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS;");
    }
}

QString TVORaNFeDANFEClass::ManterProtocolo(const TNFe& aNFE) const
{
    // The protocol line belongs to notes issued as teContingencia or teFSDA, and it waits until
    // the note's protocol has status 100. For any other emission type or status the text is empty.
    const bool contingencia = aNFE.Ide.tpEmis == TpcnTipoEmissao::teContingencia || aNFE.Ide.tpEmis == TpcnTipoEmissao::teFSDA;
    if (!contingencia || aNFE.procNFe.cStat != 100)
        return QString();
    return QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO: ") + aNFE.procNFe.nProt + QLatin1Char(' ')
        + DataHoraCompleta(aNFE.procNFe.dhRecbto) + QLatin1Char(';');
}

QString TVORaNFeDANFEClass::ManterSuframa(const TNFe& aNFE) const
{
    // Needs both a registration number on the recipient and the display option.
    if (aNFE.Dest.ISUF.isEmpty() || !ExibeDadosInscricaoSuframa)
        return QString();
    return QStringLiteral("INSCRIÇÃO SUFRAMA: ") + aNFE.Dest.ISUF + QLatin1Char(';');
}

QString TVORaNFeDANFEClass::ManterPagamentos(const TNFe& aNFE) const
{
    // Payments go into the additional information only when that place is the one selected for
    // them; with any other setting this text is empty.
    if (ExibeCampoDePagamento != TpcnInformacoesDePagamento::eipAdicionais || aNFE.pag.Count() == 0)
        return QString();
    QString r;
    for (const TpagCollectionItem& p : aNFE.pag)
        r = montaLadoALado(r, QStringLiteral("Pagamento(s): ("),
                           FormaPagamentoToDescricao(p.tPag, p.xPag) + QStringLiteral(" R$") + dinheiro(p.vPag));
    // Closes the parenthesis opened by the prefix in the loop above. Change the two together, or
    // the list prints unbalanced.
    if (!r.isEmpty())
        r += QLatin1Char(')') + SeparadorDetalhamentos();
    return r;
}

QString TVORaNFeDANFEClass::ManterInformacoesDadosAdicionais(const TNFe& aNFE)
{
    // This order is the printing order, from the protocol down to the contingency notice.
    QString r = ManterProtocolo(aNFE) + ManterSuframa(aNFE) + ManterPagamentos(aNFE) + ManterDocreferenciados(aNFE)
        + ManterInfAdFisco(aNFE) + ManterObsFisco(aNFE) + ManterProcreferenciado(aNFE) + ManterInfContr(aNFE)
        + ManterInfCompl(aNFE) + ManterContingencia(aNFE);
    // Done last so that one pass covers every piece. It also means that a semicolon typed in the
    // note's own texts starts a new line.
    r.replace(QLatin1Char(';'), QuebraDeLinha());
    return r;
}

// ---------------------------------------------------------------------------------------------

void TVORaNFeDANFCEClass::setImprimeEmUmaLinha(bool valor)
{
    // The one-line and two-line modes exclude each other: turning one on turns the other off.
    // Turning one off leaves the other alone, so both can be off at once.
    m_umaLinha = valor;
    if (valor)
        m_duasLinhas = false;
}

void TVORaNFeDANFCEClass::setImprimeEmDuasLinhas(bool valor)
{
    m_duasLinhas = valor;
    if (valor)
        m_umaLinha = false;
}

QString TVORaNFeDANFCEClass::ManterDescricaoPagamentos(const TpagCollectionItem& aPagto) const
{
    QString bandeira, autorizacao;
    const bool cartao = aPagto.tPag == TpcnFormaPagamento::fpCartaoCredito || aPagto.tPag == TpcnFormaPagamento::fpCartaoDebito;
    // Brand and authorisation are filled in for credit and debit cards only, and then only if the
    // payment was integrated or has an authorisation code. In all other cases both stay empty.
    if (cartao && (aPagto.tpIntegra == TtpIntegra::tiPagIntegrado || !aPagto.cAut.isEmpty())) {
        bandeira = BandeiraCartaoToDescStr(aPagto.tBand);
        autorizacao = QStringLiteral("- Aut: ") + aPagto.cAut;
    }
    // With every option on, a card payment of type X, brand Y and code 123 gives "X Y - Aut: 123".
    // The type and the brand each bring their own trailing blank, so a payment in cash ends with
    // one.
    QString r;
    if (DescricaoPagamentos.contem(TDescricaoPagamento::icaTipo))
        r += FormaPagamentoToDescricao(aPagto.tPag, aPagto.xPag) + QLatin1Char(' ');
    // A payment without a brand adds no blank of its own.
    if (DescricaoPagamentos.contem(TDescricaoPagamento::icaBandeira) && !bandeira.isEmpty())
        r += bandeira + QLatin1Char(' ');
    // Needs no test for emptiness, unlike the brand: an empty authorisation adds nothing, and it
    // brings no blank of its own.
    if (DescricaoPagamentos.contem(TDescricaoPagamento::icaAutorizacao))
        r += autorizacao;
    return r;
}

} // namespace quorel
