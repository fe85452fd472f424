// NF-e writer: the ICMS group of an item. One inner group, chosen by the issuer's regime and the
// item's situation code; the single-phase fuel codes win over the regime.
#include "fiscal/nfe/document/nfew.h"
#include "fiscal/nfe/document/nfew_comum.h"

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
    using enum TpcnCSTIcms;
    using enum TpcnCSOSNIcms;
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

    auto valor = [&g](Rotulo id, Rotulo tag, Currency c, Rotulo d, qint16 occ = 1) {
        g.wCampo(tcDe2, id, tag, 1, 15, occ, c, d);
    };
    auto quantidade = [&g](Rotulo id, Rotulo tag, qint16 max, Currency c, Rotulo d, qint16 occ) {
        g.wCampo(tcDe4, id, tag, 1, max, occ, c, d);
    };
    auto modBC = [&] {
        g.wCampo(tcStr, u"N13", u"modBC", 1, 1, 1, modBCToStr(m.modBC), u"Modalidade de determinação da BC do ICMS");
    };
    auto vBC = [&] { valor(u"N15", u"vBC", m.vBC, u"Valor da BC do ICMS"); };
    auto pICMS = [&] { taxa(u"N16", u"pICMS", m.pICMS, u"Alíquota do imposto"); };
    auto vICMS = [&] { valor(u"N17", u"vICMS", m.vICMS, u"Valor do ICMS"); };
    auto pRedBCTaxa = [&](qint16 occ) { taxa(u"N14", u"pRedBC", m.pRedBC, u"Percentual da Redução de BC", occ); };
    auto fcp = [&](Rotulo ida, Rotulo idb, Rotulo idc, qint16 occ) {
        valor(ida, u"vBCFCP", m.vBCFCP, u"Valor da Base de Cálculo do FCP", occ);
        taxa(idb, u"pFCP", m.pFCP, u"Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)", occ);
        valor(idc, u"vFCP", m.vFCP, u"Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)", occ);
    };
    auto st = [&](bool pMVASTDuasCasas) {
        g.wCampo(tcStr, u"N18", u"modBCST", 1, 1, 1, modBCSTToStr(m.modBCST),
                 u"Modalidade de determinação da BC do ICMS ST");
        if (pMVASTDuasCasas)
            g.wCampo(tcDe2, u"N19", u"pMVAST", 1, 5, 0, m.pMVAST, u"Percentual da margem de valor Adicionado do ICMS ST");
        else
            taxa(u"N19", u"pMVAST", m.pMVAST, u"Percentual da margem de valor Adicionado do ICMS ST", 0);
        taxa(u"N20", u"pRedBCST", m.pRedBCST, u"Percentual da Redução de BC do ICMS ST", 0);
        valor(u"N21", u"vBCST", m.vBCST, u"Valor da BC do ICMS ST");
        taxa(u"N22", u"pICMSST", m.pICMSST, u"Alíquota do imposto do ICMS ST");
        valor(u"N23", u"vICMSST", m.vICMSST, u"Valor do ICMS Substituição Tributaria");
    };
    auto fcpst = [&](qint16 occ) {
        if (!FCPST) return;
        valor(u"N23a", u"vBCFCPST", m.vBCFCPST, u"Valor da Base de Cálculo do FCP por Substituição Tributária", occ);
        taxa(u"N23b", u"pFCPST", m.pFCPST, u"Percentual do FCP retido por Substituição Tributária", occ);
        valor(u"N23d", u"vFCPST", m.vFCPST, u"Valor do FCP retido por Substituição Tributária", occ);
    };
    auto deson = [&](Rotulo idv, Rotulo idm) {
        valor(idv, u"vICMSDeson", m.vICMSDeson, u"Valor do ICMS Desoneração");
        g.wCampo(tcStr, idm, u"motDesICMS", 1, 2, 1, motDesICMSToStr(m.motDesICMS), u"Motivo da desoneração do ICMS");
    };
    auto stDeson = [&] {
        if (!STDeson) return;
        valor(u"N33a", u"vICMSSTDeson", m.vICMSSTDeson, u"Valor do ICMS- ST desonerado");
        g.wCampo(tcStr, u"N33b", u"motDesICMSST", 1, 2, 1, motDesICMSToStr(m.motDesICMSST),
                 u"Motivo da desoneração do ICMS- ST");
    };
    auto bcOp = [&] {
        if (m.UFST.isEmpty() && m.pBCOp == zero) return;
        taxa(u"N25", u"pBCOp", m.pBCOp, u"Percentual da BC operação própria");
        g.wCampo(tcStr, u"N24", u"UFST", 2, 2, 1, m.UFST, u"UF para qual é devido o ICMS ST");
    };
    auto efetivo = [&] {
        taxa(u"N34", u"pRedBCEfet", m.pRedBCEfet, u"Percentual de redução da base de cálculo efetiva");
        valor(u"N35", u"vBCEfet", m.vBCEfet, u"Valor da base de cálculo efetiva");
        taxa(u"N36", u"pICMSEfet", m.pICMSEfet, u"Alíquota do ICMS efetiva");
        valor(u"N37", u"vICMSEfet", m.vICMSEfet, u"Valor do ICMS efetivo");
    };
    auto fcpSTRetAnterior = [&](Rotulo idBase) {
        valor(idBase, u"vBCFCPSTRet", m.vBCFCPSTRet, u"Valor da Base de Cálculo do FCP por Substituição Tributária");
        taxa(u"N27b", u"pFCPSTRet", m.pFCPSTRet, u"Percentual do FCP retido anteriormente por Substituição Tributária");
        valor(u"N27d", u"vFCPSTRet", m.vFCPSTRet, u"Valor do FCP retido por Substituição Tributária");
    };
    auto credito = [&] {
        taxa(u"N29", u"pCredSN", m.pCredSN, u"Alíquota aplicável de cálculo do crédito (Simples Nacional).");
        valor(u"N30", u"vCredICMSSN", m.vCredICMSSN,
              u"Valor crédito do ICMS que pode ser aproveitado nos termos do art. 23 da LC 123 (Simples Nacional)");
    };
    auto cabecalhoCST = [&] {
        g.wCampo(tcStr, u"N11", u"orig", 1, 1, 1, OrigToStr(m.orig), u"Origem da mercadoria");
        g.wCampo(tcStr, u"N12", u"CST", 2, 2, 1, CSTICMSToStr(m.CST), u"Código da situação tributária ");
    };

    g.wGrupo(u"ICMS", u"N01");
    const bool combustivel = m.CST == cst02 || m.CST == cst15 || m.CST == cst53 || m.CST == cst61;
    if (combustivel || NFe.Emit.CRT != TpcnCRT::crtSimplesNacional) {
        const QString grupo = QStringLiteral("ICMS") + BuscaTag(m.CST, ver);
        g.wGrupo(grupo, QString(u'N' + CSTICMSToStrTagPos(m.CST)));
        cabecalhoCST();
        switch (m.CST) {
        case cst02:
            quantidade(u"N15", u"qBCMono", 15, m.qBCMono, u"Quantidade tributada", 0);
            quantidade(u"N15", u"adRemICMS", 5, m.adRemICMS, u"Alíquota ad rem do imposto", 1);
            valor(u"N17", u"vICMSMono", m.vICMSMono, u"Valor do ICMS próprio");
            break;
        case cst15:
            quantidade(u"N15", u"qBCMono", 15, m.qBCMono, u"Quantidade tributada", 0);
            quantidade(u"N15", u"adRemICMS", 5, m.adRemICMS, u"Alíquota ad rem do imposto", 1);
            valor(u"N17", u"vICMSMono", m.vICMSMono, u"Valor do ICMS próprio");
            quantidade(u"N15", u"qBCMonoReten", 15, m.qBCMonoReten, u"Quantidade tributada sujeita a retenção", 0);
            quantidade(u"N15", u"adRemICMSReten", 5, m.adRemICMSReten, u"Alíquota ad rem do imposto com retenção ", 1);
            valor(u"N17", u"vICMSMonoReten", m.vICMSMonoReten, u"Valor do ICMS com retenção");
            if (m.pRedAdRem != zero) {
                g.wCampo(tcDe2, u"N17", u"pRedAdRem", 1, 5, 1, m.pRedAdRem,
                         u"Percentual de redução do valor da alíquota adrem do ICMS");
                g.wCampo(tcStr, u"N33b", u"motRedAdRem", 1, 1, 1, motRedAdRemToStr(m.motRedAdRem),
                         u"Motivo da redução do adrem");
            }
            break;
        case cst53:
            // The published layout puts the deferred value before the deferred quantity and rate;
            // written in that order so the authority's schema accepts the document.
            valor(u"N17", u"vICMSMonoDif", m.vICMSMonoDif, u"Valor do ICMS diferido", 0);
            quantidade(u"N15", u"qBCMonoDif", 15, m.qBCMonoDif, u"Quantidade tributada diferida", 0);
            quantidade(u"N15", u"adRemICMSDif", 5, m.adRemICMSDif, u"Alíquota ad rem do imposto diferido", 0);
            break;
        case cst61:
            quantidade(u"N15", u"qBCMonoRet", 15, m.qBCMonoRet, u"Quantidade tributada retida anteriormente", 0);
            quantidade(u"N15", u"adRemICMSRet", 5, m.adRemICMSRet, u"Alíquota ad rem do imposto retido anteriormente", 1);
            valor(u"N17", u"vICMSMonoRet", m.vICMSMonoRet, u"Valor do ICMS retido anteriormente");
            break;
        case cst00:
            modBC();
            vBC();
            pICMS();
            vICMS();
            if (ver >= 400 && (m.pFCP > zero || m.vFCP > zero)) {
                taxa(u"N17b", u"pFCP", m.pFCP, u"Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
                valor(u"N17c", u"vFCP", m.vFCP, u"Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
            }
            break;
        case cst10:
        case cstPart10: {
            const bool part = m.CST == cstPart10;
            modBC();
            vBC();
            if (part) g.wCampo(tcDe2, u"N14", u"pRedBC", 1, 5, 0, m.pRedBC, u"Percentual da Redução de BC");
            pICMS();
            vICMS();
            if (!part && FCP) fcp(u"N17a", u"N17b", u"N17c", 1);
            st(false);
            fcpst(1);
            if (part)
                bcOp();
            else
                stDeson();
            break;
        }
        case cst20:
            modBC();
            pRedBCTaxa(1);
            vBC();
            pICMS();
            vICMS();
            if (FCP) fcp(u"N17a", u"N17b", u"N17c", 1);
            if (ver >= 310 && Deson) deson(u"N27a", u"N28");
            break;
        case cst30:
            st(false);
            fcpst(1);
            if (ver >= 310 && Deson) deson(u"N27a", u"N28");
            break;
        case cst40:
        case cst41:
        case cst50:
            if (ver < 310) {
                valor(u"N17", u"vICMS", m.vICMS, u"Valor do ICMS", 0);
                if (m.vICMS > zero)
                    g.wCampo(tcStr, u"N28", u"motDesICMS", 1, 1, 0, motDesICMSToStr(m.motDesICMS),
                             u"Motivo da desoneração do ICMS");
            } else if (Deson) {
                deson(u"N13a", u"N13b");
            }
            break;
        case cst51:
            if (m.modBC != TpcnDeterminacaoBaseIcms::dbiNenhum) modBC();
            pRedBCTaxa(1);
            vBC();
            pICMS();
            valor(u"N16a", u"vICMSOp", m.vICMSOp, u"Valor do ICMS");
            taxa(u"N16b", u"pDif", m.pDif, u"Alíquota do imposto");
            valor(u"N16c", u"vICMSDif", m.vICMSDif, u"Valor do ICMS");
            vICMS();
            if (FCP) fcp(u"N17a", u"N17b", u"N17c", 1);
            if (ver >= 400 && (m.pFCPDif > zero || m.vFCPDif > zero || m.vFCPEfet > zero)) {
                taxa(u"N17d", u"pFCPDif", m.pFCPDif,
                     u"Percentual do diferimento do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
                valor(u"N17e", u"vFCPDif", m.vFCPDif, u"Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP) diferido");
                valor(u"N17f", u"vFCPEfet", m.vFCPEfet,
                      u"Valor efetivo do ICMS relativo ao Fundo de Combate à Pobreza (FCP)", 0);
            }
            break;
        case cst60:
            if (ver < 200) {
                valor(u"N21", u"vBCST", m.vBCST, u"Valor da BC do ICMS ST");
                valor(u"N23", u"vICMSST", m.vICMSST, u"Valor do ICMS Substituição Tributaria");
                break;
            }
            if (Ret) {
                valor(u"N26", u"vBCSTRet", m.vBCSTRet, u"Valor da BC do ICMS ST Retido");
                if (ver >= 400) {
                    taxa(u"N26a", u"pST", m.pST, u"Alíquota suportada pelo Consumidor Final");
                    valor(u"N26b", u"vICMSSubstituto", m.vICMSSubstituto, u"Valor do ICMS Substituto", r938);
                }
                valor(u"N27", u"vICMSSTRet", m.vICMSSTRet, u"Valor do ICMS Substituição Tributaria Retido");
            }
            if (ver >= 400 && FCPSTRet) fcpSTRetAnterior(u"N23a");
            if (ver >= 400 && Efet) efetivo();
            break;
        case cst70:
            modBC();
            pRedBCTaxa(1);
            vBC();
            pICMS();
            vICMS();
            if (FCP) fcp(u"N23a", u"N23b", u"N23d", 1);
            st(false);
            fcpst(1);
            if (ver >= 300 && Deson) deson(u"N27a", u"N28");
            stDeson();
            break;
        case cst90:
        case cstPart90: {
            const bool part = m.CST == cstPart90;
            if (Own) {
                modBC();
                vBC();
                pRedBCTaxa(0);
                pICMS();
                vICMS();
            }
            if (!part && FCP) fcp(u"N17a", u"N17b", u"N17c", 0);
            if (ST) st(true);
            fcpst(0);
            if (!part && ver >= 310 && Deson) deson(u"N27a", u"N28");
            if (part)
                bcOp();
            else
                stDeson();
            break;
        }
        case cstRep41:
        case cstRep60:
            valor(u"N26", u"vBCSTRet", m.vBCSTRet, u"BC do ICMS ST retido");
            if (ver >= 400) {
                taxa(u"N26a", u"pST", m.pST, u"Alíquota suportada pelo Consumidor Final", r938);
                valor(u"N26b", u"vICMSSubstituto", m.vICMSSubstituto, u"Valor do ICMS Substituto", r938);
            }
            valor(u"N27", u"vICMSSTRet", m.vICMSSTRet, u"Valor do ICMS Substituição Tributaria Retido");
            if (FCPSTRet) {
                valor(u"N27a", u"vBCFCPSTRet", m.vBCFCPSTRet, u"Valor da Base de Cálculo do FCP", 0);
                taxa(u"N27b", u"pFCPSTRet", m.pFCPSTRet,
                     u"Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)", 0);
                valor(u"N27c", u"vFCPSTRet", m.vFCPSTRet,
                      u"Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)", 0);
            }
            valor(u"N31", u"vBCSTDest", m.vBCSTDest, u"BC do ICMS ST da UF de destino");
            valor(u"N32", u"vICMSSTDest", m.vICMSSTDest, u"BC do ICMS ST da UF de destino");
            if (Efet) efetivo();
            break;
        default:
            // Codes without fields of their own: the head alone.
            break;
        }
        g.wGrupo(QString(u'/' + grupo));
    } else {
        const QString grupo = QStringLiteral("ICMSSN") + CSOSNToStrTagPos(m.CSOSN);
        g.wGrupo(grupo, QString(u'N' + CSOSNToStrID(m.CSOSN)));
        g.wCampo(tcStr, u"N11", u"orig", 1, 1, 1, OrigToStr(m.orig), u"Origem da mercadoria");
        g.wCampo(tcStr, u"N12a", u"CSOSN", 3, 3, 1, CSOSNIcmsToStr(m.CSOSN),
                 u"Código de Situação da Operação – Simples Nacional");
        switch (m.CSOSN) {
        case csosn101:
            credito();
            break;
        case csosn201:
            st(false);
            fcpst(1);
            credito();
            break;
        case csosn202:
        case csosn203:
            st(false);
            fcpst(1);
            break;
        case csosn500:
            if (Ret) {
                valor(u"N26", u"vBCSTRet", m.vBCSTRet, u"Valor da BC do ICMS ST Retido");
                if (ver >= 400) {
                    taxa(u"N26.1", u"pST", m.pST, u"Alíquota suportada pelo Consumidor Final");
                    valor(u"N26b", u"vICMSSubstituto", m.vICMSSubstituto, u"Valor do ICMS Substituto", r938);
                }
                valor(u"N27", u"vICMSSTRet", m.vICMSSTRet, u"Valor do ICMS Substituição Tributaria Retido");
            }
            if (ver >= 400 && FCPSTRet) fcpSTRetAnterior(u"N27a");
            if (ver >= 400 && Efet) efetivo();
            break;
        case csosn900:
            if (Own) {
                modBC();
                vBC();
                pRedBCTaxa(0);
                pICMS();
                vICMS();
            }
            if (ST) st(false);
            fcpst(1);
            if (m.pCredSN > zero) credito();
            break;
        default:
            // 102, 103, 300, 400 and the empty code: the head alone.
            break;
        }
        g.wGrupo(QString(u'/' + grupo));
    }
    g.wGrupo(u"/ICMS");
}

} // namespace quorel
