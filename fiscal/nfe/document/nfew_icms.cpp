// NF-e writer: the ICMS group of an item. One inner group, chosen by the issuer's regime and the
// item's situation code (the single-phase fuel codes win over the regime), written from the rows
// of its form in the ICMS table (nfe_campos_itens.h).
#include "fiscal/nfe/document/nfe_campos_itens.h"
#include "fiscal/nfe/document/nfew.h"
#include "fiscal/nfe/document/nfew_comum.h"

#include <array>
#include <bit>
#include <span>
#include <utility>

namespace quorel {

using namespace nfew_detalhe;

namespace {

// Group suffix of a regular-regime or fuel situation code.
QString BuscaTag(TpcnCSTIcms cst, int v100)
{
    using enum TpcnCSTIcms;
    switch (cst) {
    case cst00: return QStringLiteral("00");
    case cst10: return QStringLiteral("10");
    case cst20: return QStringLiteral("20");
    case cst30: return QStringLiteral("30");
    case cst40:
    case cst41:
    case cst50: return QStringLiteral("40");
    case cst51: return QStringLiteral("51");
    case cst60: return QStringLiteral("60");
    case cst70: return QStringLiteral("70");
    case cst80: return QStringLiteral("80");
    case cst81: return QStringLiteral("81");
    case cst90: return QStringLiteral("90");
    case cstPart10:
    case cstPart90: return QStringLiteral("Part");
    case cstRep41: return QStringLiteral("ST");
    case cstRep60: return v100 < 400 ? QStringLiteral("60") : QStringLiteral("ST");
    case cst02: return QStringLiteral("02");
    case cst15: return QStringLiteral("15");
    case cst53: return QStringLiteral("53");
    case cst61: return QStringLiteral("61");
    default: return {};
    }
}

using namespace nfe_campos::icms;

// The form of a regular-regime or fuel situation code.
quint32 formaCST(TpcnCSTIcms cst)
{
    using enum TpcnCSTIcms;
    switch (cst) {
    case cst00: return F00;
    case cst10: return F10;
    case cstPart10: return FPart10;
    case cst20: return F20;
    case cst30: return F30;
    case cst40:
    case cst41:
    case cst50: return F40;
    case cst51: return F51;
    case cst60: return F60;
    case cst70: return F70;
    case cst90: return F90;
    case cstPart90: return FPart90;
    case cstRep41:
    case cstRep60: return FST;
    case cst02: return F02;
    case cst15: return F15;
    case cst53: return F53;
    case cst61: return F61;
    default: return FOutra; // codes without fields of their own: the head alone
    }
}

// The form of a simple-regime code.
quint32 formaCSOSN(TpcnCSOSNIcms csosn)
{
    using enum TpcnCSOSNIcms;
    switch (csosn) {
    case csosn101: return SN101;
    case csosn201: return SN201;
    case csosn202:
    case csosn203: return SN202;
    case csosn500: return SN500;
    case csosn900: return SN900;
    default: return SNOutra; // 102, 103, 300, 400 and the empty code: the head alone
    }
}

// The inner group's start and end tags and its id, made once for each code (and, for the ST
// variant of the 60, for each side of 4.00) rather than for each item.
struct TextosGrupo {
    QString abre, fecha, id;
};

const TextosGrupo& textosCST(TpcnCSTIcms cst, int v100)
{
    constexpr int kCodigos = static_cast<int>(TpcnCSTIcms::cst61) + 1;
    static const auto kTextos = [] {
        std::array<std::array<TextosGrupo, 2>, kCodigos> t;
        for (int c = 0; c < kCodigos; ++c)
            for (int lado = 0; lado < 2; ++lado) {
                const auto codigo = static_cast<TpcnCSTIcms>(c);
                const QString grupo = QStringLiteral("ICMS") + BuscaTag(codigo, lado ? 400 : 200);
                t[c][lado] = {grupo, QString(u'/' + grupo), QString(u'N' + CSTICMSToStrTagPos(codigo))};
            }
        return t;
    }();
    return kTextos[static_cast<int>(cst)][v100 >= 400 ? 1 : 0];
}

const TextosGrupo& textosCSOSN(TpcnCSOSNIcms csosn)
{
    constexpr int kCodigos = static_cast<int>(TpcnCSOSNIcms::csosn900) + 1;
    static const auto kTextos = [] {
        std::array<TextosGrupo, kCodigos> t;
        for (int c = 0; c < kCodigos; ++c) {
            const auto codigo = static_cast<TpcnCSOSNIcms>(c);
            const QString grupo = QStringLiteral("ICMSSN") + CSOSNToStrTagPos(codigo);
            t[c] = {grupo, QString(u'/' + grupo), QString(u'N' + CSOSNToStrID(codigo))};
        }
        return t;
    }();
    return kTextos[static_cast<int>(csosn)];
}

// Each form's rows, picked from the table once, at compile time.
template <std::size_t Indice>
inline constexpr auto kLinhasDaForma = leitura::linhasDaForma<nfe_campos::kICMS, 1u << Indice>();
template <std::size_t... Indice>
constexpr auto linhasPorForma(std::index_sequence<Indice...>)
{
    return std::array<std::span<const leitura::Campo<TICMS>>, sizeof...(Indice)> {kLinhasDaForma<Indice>...};
}
constexpr auto kPorForma = linhasPorForma(std::make_index_sequence<kFormas>());

qint16 ocorrenciaForcada(TForcarGeracaoTag opcao, TpcnTipoAmbiente amb)
{
    switch (opcao) {
    case TForcarGeracaoTag::fgtSempre: return 1;
    case TForcarGeracaoTag::fgtSomenteProducao: return amb == TpcnTipoAmbiente::taProducao ? 1 : 0;
    case TForcarGeracaoTag::fgtSomenteHomologacao: return amb == TpcnTipoAmbiente::taHomologacao ? 1 : 0;
    case TForcarGeracaoTag::fgtNunca: break;
    }
    return 0;
}

} // namespace

void TNFeW::GerarDetImpostoICMS(int i)
{
    TGerador& g = Gerador;
    const TICMS& m = NFe.Det[i].Imposto.ICMS;
    const Currency zero;
    const int ver = v();

    // Retained-ST fields and the effective-ICMS block may be forced in even when zero.
    const qint16 r938 = ocorrenciaForcada(Opcoes.ForcarGerarTagRejeicao938, NFe.Ide.tpAmb);
    const qint16 r906 = NFe.Ide.indFinal == TpcnConsumidorFinal::cfConsumidorFinal
        ? ocorrenciaForcada(Opcoes.ForcarGerarTagRejeicao906, NFe.Ide.tpAmb)
        : 0;

    const bool FCP = ver >= 400 && (m.vBCFCP > zero || m.pFCP > zero || m.vFCP > zero);
    const bool FCPST = ver >= 400 && (m.vBCFCPST > zero || m.pFCPST > zero || m.vFCPST > zero);
    const bool FCPSTRet = m.vBCFCPSTRet > zero || m.pFCPSTRet > zero || m.vFCPSTRet > zero;
    const bool Ret = m.vBCSTRet > zero || m.pST > zero || m.vICMSSubstituto > zero || m.vICMSSTRet > zero || r938 == 1;
    const bool Efet = m.pRedBCEfet > zero || m.vBCEfet > zero || m.pICMSEfet > zero || m.vICMSEfet > zero || r906 == 1;
    const bool Deson = m.vICMSDeson > zero;
    const bool STDeson = ver >= 400 && m.vICMSSTDeson > zero;
    const bool Own = m.vBC > zero || m.vICMS > zero;
    const bool ST = m.vBCST > zero || m.vICMSST > zero;

    const bool combustivel = m.CST == TpcnCSTIcms::cst02 || m.CST == TpcnCSTIcms::cst15 || m.CST == TpcnCSTIcms::cst53
        || m.CST == TpcnCSTIcms::cst61;
    const bool regular = combustivel || NFe.Emit.CRT != TpcnCRT::crtSimplesNacional;
    const quint32 forma = regular ? formaCST(m.CST) : formaCSOSN(m.CSOSN);

    // The blocks of the group the form writes: the 90 and the 900 write the own operation and the
    // tax substitution only when they have a value; the 00 its FCP when the rate or the value is
    // given; the ST variant its retention always.
    const bool seHouver = (forma & kProprioSeHouver) != 0;
    const bool retencaoAnterior = forma == FST ? FCPSTRet : ver >= 400 && FCPSTRet;
    quint32 condicoes = r938 == 1 ? k938 : kSem938;
    const auto se = [&condicoes](bool vale, quint32 condicao) {
        if (vale) condicoes |= condicao;
    };
    se(!seHouver || Own, kProprio);
    se((!seHouver || Own) && (forma != F51 || m.modBC != TpcnDeterminacaoBaseIcms::dbiNenhum), kModBC);
    se(forma == F00 ? ver >= 400 && (m.pFCP > zero || m.vFCP > zero) : FCP, kFCP);
    se(ver >= 400 && (m.pFCPDif > zero || m.vFCPDif > zero || m.vFCPEfet > zero), kFCPDif);
    se(!seHouver || ST, kST);
    se(FCPST, kFCPST);
    se(Deson && ver >= (forma == F70 ? 300 : 310), kDeson);
    se(STDeson, kSTDeson);
    se(!m.UFST.isEmpty() || m.pBCOp != zero, kBCOp);
    se(forma == FST || (Ret && (forma != F60 || ver >= 200)), kRet);
    se(retencaoAnterior, kFCPSTRet);
    se(forma == FST ? Efet : ver >= 400 && Efet, kEfet);
    se(m.pRedAdRem != zero, kAdRem);
    se(m.vICMS > zero, kMotDes);
    se(forma != SN900 || m.pCredSN > zero, kCredito);

    g.wGrupo(u"ICMS", u"N01");
    const TextosGrupo& grupo = regular ? textosCST(m.CST, ver) : textosCSOSN(m.CSOSN);
    g.wGrupo(grupo.abre, grupo.id);
    const std::span<const leitura::Campo<TICMS>> linhas = kPorForma[static_cast<std::size_t>(std::countr_zero(forma))];
    leitura::escreverLinhas(g, m, linhas.data(), linhas.size(), versao(), nullptr, {tipoTaxa(), maxTaxa()}, condicoes);
    g.wGrupo(grupo.fecha);
    g.wGrupo(u"/ICMS");
}

} // namespace quorel
