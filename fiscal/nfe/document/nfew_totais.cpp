// NF-e writer: totals, transport, billing, payment and the closing groups of infNFe.
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/nfe/document/nfew.h"
#include "fiscal/nfe/document/nfew_comum.h"
#include "fiscal/nfe/document/procnfe.h"

namespace quorel {

using namespace nfew_detalhe;

void TNFeW::GerarTotal()
{
    TGerador& g = Gerador;
    const TICMSTot& t = NFe.Total.ICMSTot;
    auto valor = [&g](Rotulo id, Rotulo tag, Currency c, Rotulo d, qint16 occ = 1) {
        g.wCampo(tcDe2, id, tag, 1, 15, occ, c, d);
    };
    g.wGrupo(u"total", u"W01");
    g.wGrupo(u"ICMSTot", u"W02");
    valor(u"W03", u"vBC", t.vBC, u"Valor da BC do ICMS");
    valor(u"W04", u"vICMS", t.vICMS, u"Valor do ICMS");
    if (v() >= 310) {
        valor(u"W04a", u"vICMSDeson", t.vICMSDeson, u"Valor do ICMS Desoneração");
        valor(u"W04c", u"vFCPUFDest", t.vFCPUFDest, u"Valor do ICMS", 0);
        valor(u"W04e", u"vICMSUFDest", t.vICMSUFDest, u"Valor do ICMS", 0);
        valor(u"W04g", u"vICMSUFRemet", t.vICMSUFRemet, u"Valor do ICMS", 0);
    }
    if (v() >= 400) valor(u"W04h", u"vFCP", t.vFCP, u"Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
    valor(u"W05", u"vBCST", t.vBCST, u"Valor da BC do ICMS ST");
    valor(u"W06", u"vST", t.vST, u"Valor TOTAL Icms substituição Tributária");
    if (v() >= 400) {
        valor(u"W06a", u"vFCPST", t.vFCPST, u"Valor do FCP retido por Substituição Tributária");
        valor(u"W06b", u"vFCPSTRet", t.vFCPSTRet, u"Valor do FCP retido por Substituição Tributária");
        valor(u"W06b1", u"qBCMono", t.qBCMono, u"Quantidade tributada", 0);
        valor(u"W06c", u"vICMSMono", t.vICMSMono, u"Valor do ICMS próprio", 0);
        valor(u"W06c1", u"qBCMonoReten", t.qBCMonoReten, u"Quantidade tributada sujeita a retenção", 0);
        valor(u"W06d", u"vICMSMonoReten", t.vICMSMonoReten, u"Valor do ICMS com retenção", 0);
        valor(u"W06d1", u"qBCMonoRet", t.qBCMonoRet, u"Quantidade tributada retida anteriormente", 0);
        valor(u"W06e", u"vICMSMonoRet", t.vICMSMonoRet, u"Valor do ICMS retido anteriormente", 0);
    }
    valor(u"W07", u"vProd", t.vProd, u"Valor Total Bruto dos Produtos ou Serviços");
    valor(u"W08", u"vFrete", t.vFrete, u"Valor Total do Frete");
    valor(u"W09", u"vSeg", t.vSeg, u"Valor Total do Seguro");
    valor(u"W10", u"vDesc", t.vDesc, u"Valor do desconto");
    valor(u"W11", u"vII", t.vII, u"Valor do Imposto de Importação");
    valor(u"W12", u"vIPI", t.vIPI, u"Valor do Imposto sobre Produtos Industrializados");
    if (v() >= 400) valor(u"W12a", u"vIPIDevol", t.vIPIDevol, u"Valor do IPI Devolvido");
    valor(u"W13", u"vPIS", t.vPIS, u"Valor do PIS");
    valor(u"W14", u"vCOFINS", t.vCOFINS, u"Valor do COFINS");
    valor(u"W15", u"vOutro", t.vOutro, u"Outras Despesas Acessórias");
    valor(u"W16", u"vNF", t.vNF, u"Valor Total do DF-e");
    valor(u"W16a", u"vTotTrib", t.vTotTrib, u"Valor Aproximado Total de Tributos", 0);
    g.wGrupo(u"/ICMSTot");

    const Currency zero;
    const TISSQNtot& s = NFe.Total.ISSQNtot;
    if (s.vServ > zero || s.vBC > zero || s.vISS > zero || s.vPIS > zero || s.vCOFINS > zero) {
        g.wGrupo(u"ISSQNtot", u"W17");
        valor(u"W18", u"vServ", s.vServ,
              u"Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do Serviço", 0);
        valor(u"W19", u"vBC", s.vBC, u"Valor da BC do ICMS", 0);
        valor(u"W20", u"vISS", s.vISS, u"Valor do Imposto sobre Serviço", 0);
        valor(u"W21", u"vPIS", s.vPIS, u"Valor do PIS", 0);
        valor(u"W22", u"vCOFINS", s.vCOFINS, u"Valor do COFINS", 0);
        if (v() >= 310) {
            g.wCampo(tcDat, u"W22a", u"dCompet", 10, 10, 1, s.dCompet, u"Data da Prestação do Serviço");
            valor(u"W22b", u"vDeducao", s.vDeducao, u"Valor da Dedução", 0);
            valor(u"W22c", u"vOutro", s.vOutro, u"Valor Outras Deduções", 0);
            valor(u"W22d", u"vDescIncond", s.vDescIncond, u"Valor Desconto Incondicionado", 0);
            valor(u"W22e", u"vDescCond", s.vDescCond, u"Valor Desconto Condicionado", 0);
            valor(u"W22f", u"vISSRet", s.vISSRet, u"Valor Retenção ISS", 0);
            if (s.cRegTrib != TpcnRegTribISSQN::RTISSNenhum)
                g.wCampo(tcStr, u"W22g", u"cRegTrib", 1, 1, 0, RegTribISSQNToStr(s.cRegTrib),
                         u"Código do Regime Especial de Tributação");
        }
        g.wGrupo(u"/ISSQNtot");
    }

    const TretTrib& r = NFe.Total.retTrib;
    if (r.vRetPIS > zero || r.vRetCOFINS > zero || r.vRetCSLL > zero || r.vBCIRRF > zero || r.vIRRF > zero
        || r.vBCRetPrev > zero || r.vRetPrev > zero) {
        g.wGrupo(u"retTrib", u"W23");
        valor(u"W24", u"vRetPIS", r.vRetPIS, u"Valor Retido do PIS", 0);
        valor(u"W25", u"vRetCOFINS", r.vRetCOFINS, u"Valor Retido do COFINS", 0);
        valor(u"W26", u"vRetCSLL", r.vRetCSLL, u"Valor Retido da CONTRIBUIÇÃO SOCIAL SOBRE O LUCRO LÍQUIDO", 0);
        valor(u"W27", u"vBCIRRF", r.vBCIRRF, u"Base de Cálculo do IRRF", 0);
        valor(u"W28", u"vIRRF", r.vIRRF, u"Valor do Imposto de Renda Retido na Fonte", 0);
        valor(u"W29", u"vBCRetPrev", r.vBCRetPrev, u"Base de Cálculo da Retenção da Previdência Social", 0);
        valor(u"W30", u"vRetPrev", r.vRetPrev, u"Valor da Retenção da Previdência Social", 0);
        g.wGrupo(u"/retTrib");
    }
    g.wGrupo(u"/total");
}

// ---- transp ---------------------------------------------------------------------------------

void TNFeW::GerarTransp()
{
    Gerador.wGrupo(u"transp", u"X01");
    Gerador.wCampo(tcStr, u"X02", u"modFrete", 1, 1, 1, modFreteToStr(NFe.Transp.modFrete), u"Modalidade do Frete");
    GerarTranspTransporta();
    GerarTranspRetTransp();
    GerarTranspVeicTransp();
    GerarTranspReboque();
    Gerador.wCampo(tcStr, u"X25a", u"vagao", 1, 20, 0, NFe.Transp.vagao, u"Identificação do vagão");
    Gerador.wCampo(tcStr, u"X25b", u"balsa", 1, 20, 0, NFe.Transp.balsa, u"Identificação da balsa");
    GerarTranspVol();
    Gerador.wGrupo(u"/transp");
}

void TNFeW::GerarTranspTransporta()
{
    const TTransporta& t = NFe.Transp.Transporta;
    if (branco(t.CNPJCPF) && branco(t.xNome) && branco(t.IE) && branco(t.xEnder) && branco(t.xMun) && branco(t.UF))
        return;
    TGerador& g = Gerador;
    g.wGrupo(u"transporta", u"X03");
    if (!branco(t.CNPJCPF)) g.wCampoCNPJCPF(u"X04", u"X05", t.CNPJCPF, true, true);
    g.wCampo(tcStr, u"X06", u"xNome", 1, 60, 0, t.xNome, u"Razão Social ou Nome");
    if (t.IE.trimmed() == u"ISENTO") {
        g.wCampo(tcStr, u"X07", u"IE", 2, 14, 0, t.IE, u"Inscrição Estadual");
    } else {
        g.wCampo(tcStr, u"X07", u"IE", 2, 14, 0, somenteDigitos(t.IE), u"Inscrição Estadual");
        if (Opcoes.ValidarInscricoes() && !t.IE.isEmpty() && !auxiliar::ValidarIE(t.IE, t.UF))
            g.wAlerta(u"X07", u"IE", u"Inscrição Estadual", kInvalido);
    }
    g.wCampo(tcStr, u"X08", u"xEnder", 1, 60, 0, t.xEnder, u"Endereço Completo");
    g.wCampo(tcStr, u"X09", u"xMun", 1, 60, 0, t.xMun, u"Nome do Município");
    if (!branco(t.UF)) {
        g.wCampo(tcStr, u"X10", u"UF", 1, 2, 0, t.UF, u"Sigla da UF");
        if (!ValidarUF(t.UF)) g.wAlerta(u"X10", u"UF", u"Sigla da UF", kInvalido);
    }
    g.wGrupo(u"/transporta");
}

void TNFeW::GerarTranspRetTransp()
{
    const TretTransp& r = NFe.Transp.retTransp;
    const Currency zero;
    if (!(r.vServ > zero || r.vBCRet > zero || r.pICMSRet > zero || r.vICMSRet > zero || !branco(r.CFOP) || r.cMunFG > 0))
        return;
    TGerador& g = Gerador;
    g.wGrupo(u"retTransp", u"X11");
    g.wCampo(tcDe2, u"X12", u"vServ", 1, 15, 1, r.vServ,
             u"Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do Serviço");
    g.wCampo(tcDe2, u"X13", u"vBCRet", 1, 15, 1, r.vBCRet, u"BC da Retenção do ICMS");
    g.wCampo(tcDe2, u"X14", u"pICMSRet", 1, 5, 1, r.pICMSRet, u"Alíquota da Retenção");
    g.wCampo(tcDe2, u"X15", u"vICMSRet", 1, 15, 1, r.vICMSRet, u"Valor do ICMS Retido");
    g.wCampo(tcEsp, u"X16", u"CFOP", 4, 4, 1, somenteDigitos(r.CFOP), u"CFOP");
    g.wCampo(tcStr, u"X17", u"cMunFG", 7, 7, 1, QString::number(r.cMunFG), u"Código do Município FG");
    if (!ValidarMunicipio(r.cMunFG)) g.wAlerta(u"X17", u"cMunFG", u"Código do Município FG", kInvalido);
    g.wGrupo(u"/retTransp");
}

namespace {
void gerarVeiculo(TGerador& g, const TveicTransp& v, QStringView grupo, QStringView id, QStringView idPlaca,
                  QStringView idUF, QStringView idRNTC)
{
    g.wGrupo(grupo, id);
    g.wCampo(tcStr, idPlaca, u"placa", 6, 7, 1, v.placa, u"Placa do Veículo");
    g.wCampo(tcStr, idUF, u"UF", 2, 2, 0, v.UF, u"Sigla da UF");
    if (!v.UF.isEmpty() && !ValidarUF(v.UF)) g.wAlerta(idUF, u"UF", u"Sigla da UF", kInvalido);
    g.wCampo(tcStr, idRNTC, u"RNTC", 1, 20, 0, v.RNTC, u"Registro Nacional de Transportador de Carga (ANTT)");
    g.wGrupo(QString(u'/' + grupo.toString()));
}
} // namespace

void TNFeW::GerarTranspVeicTransp()
{
    const TveicTransp& v = NFe.Transp.veicTransp;
    if (branco(v.placa) && branco(v.UF) && branco(v.RNTC)) return;
    gerarVeiculo(Gerador, v, u"veicTransp", u"X18", u"X19", u"X20", u"X21");
}

void TNFeW::GerarTranspReboque()
{
    if (NFe.Transp.Reboque.Count() > 5) alertaMaximo(u"X22", u"reboque", u"Reboque", 5);
    for (const TreboqueCollectionItem& r : NFe.Transp.Reboque)
        gerarVeiculo(Gerador, r, u"reboque", u"X22", u"X23", u"X24", u"X25");
}

void TNFeW::GerarTranspVol()
{
    TGerador& g = Gerador;
    for (const TVolCollectionItem& vol : NFe.Transp.Vol) {
        g.wGrupo(u"vol", u"X26");
        g.wCampo(tcInt, u"X27", u"qVol", 1, 15, 1, vol.qVol, u"Quantidade de volumes transportados");
        g.wCampo(tcStr, u"X28", u"esp", 1, 60, 0, vol.esp, u"Espécie dos volumes transportados");
        g.wCampo(tcStr, u"X29", u"marca", 1, 60, 0, vol.marca, u"Marca dos volumes transportados");
        g.wCampo(tcStr, u"X30", u"nVol", 1, 60, 0, vol.nVol, u"Numeração dos volumes transportados");
        g.wCampo(tcDe3, u"X31", u"pesoL", 1, 15, 0, vol.pesoL, u"Peso Líquido (em kg)");
        g.wCampo(tcDe3, u"X32", u"pesoB", 1, 15, 0, vol.pesoB, u"Peso Bruto (em kg)");
        for (const TLacresCollectionItem& l : vol.Lacres) {
            g.wGrupo(u"lacres", u"X33");
            g.wCampo(tcStr, u"X34", u"nLacre", 1, 60, 1, l.nLacre, u"Número dos Lacres");
            g.wGrupo(u"/lacres");
        }
        g.wGrupo(u"/vol");
    }
}

// ---- cobr, pag, infIntermed -------------------------------------------------------------------

void TNFeW::GerarCobr()
{
    const TCobr& c = NFe.Cobr;
    const Currency zero;
    const bool fat = !branco(c.Fat.nFat) || c.Fat.vOrig > zero || c.Fat.vDesc > zero || c.Fat.vLiq > zero;
    if (!fat && c.Dup.isEmpty()) return;
    TGerador& g = Gerador;
    g.wGrupo(u"cobr", u"Y01");
    if (fat) {
        const qint16 occ = Opcoes.CamposFatObrigatorios && v() >= 400 ? 1 : 0;
        g.wGrupo(u"fat", u"Y02");
        g.wCampo(tcStr, u"Y03", u"nFat", 1, 60, occ, c.Fat.nFat, u"Número da fatura");
        g.wCampo(tcDe2, u"Y04", u"vOrig", 1, 15, occ, c.Fat.vOrig, u"Valor Original da Fatura");
        g.wCampo(tcDe2, u"Y05", u"vDesc", 1, 15, occ, c.Fat.vDesc, u"Valor do desconto");
        g.wCampo(tcDe2, u"Y06", u"vLiq", 1, 15, occ, c.Fat.vLiq, u"Valor Líquido da Fatura");
        g.wGrupo(u"/fat");
    }
    const qint16 occDup = v() >= 400 ? 1 : 0;
    for (const TDupCollectionItem& d : c.Dup) {
        g.wGrupo(u"dup", u"Y07");
        g.wCampo(tcStr, u"Y08", u"nDup", 1, 60, occDup, d.nDup, u"Número da duplicata");
        g.wCampo(tcDat, u"Y09", u"dVenc", 10, 10, occDup, d.dVenc, u"Data de vencimento");
        g.wCampo(tcDe2, u"Y10", u"vDup", 1, 15, 1, d.vDup, u"Valor da duplicata");
        g.wGrupo(u"/dup");
    }
    if (c.Dup.Count() > 120) alertaMaximo(u"Y07", u"dup", u"Numero do item", 120);
    g.wGrupo(u"/cobr");
}

void TNFeW::Gerarpag()
{
    TGerador& g = Gerador;
    const bool v4 = v() >= 400;
    if (v4) g.wGrupo(u"pag", u"YA01");
    for (const TpagCollectionItem& p : NFe.pag) {
        if (v4) {
            g.wGrupo(u"detPag", u"YA01a");
            g.wCampo(tcStr, u"YA01b", u"indPag", 1, 1, 0, IndpagToStr(p.indPag), u"Indicador da forma de pagamento");
        } else {
            g.wGrupo(u"pag", u"YA01");
        }
        g.wCampo(tcStr, u"YA02", u"tPag", 2, 2, 1, FormaPagamentoToStr(p.tPag), u"Forma de Pagamento");
        g.wCampo(tcStr, u"YA02a", u"xPag", 2, 60, 0, p.xPag, u"Descrição da forma de Pagamento");
        g.wCampo(tcDe2, u"YA03", u"vPag", 1, 15, 1, p.vPag, u"Valor do Pagamento");
        const bool cartao = p.tPag == TpcnFormaPagamento::fpCartaoCredito || p.tPag == TpcnFormaPagamento::fpCartaoDebito;
        if (cartao && (!p.CNPJ.isEmpty() || p.tpIntegra != TtpIntegra::tiNaoInformado)) {
            g.wGrupo(u"card", u"YA04");
            g.wCampo(tcStr, u"YA04a", u"tpIntegra", 1, 1, 1, tpIntegraToStr(p.tpIntegra), u"Tipo de Integração para pagamento");
            g.wCampo(tcStr, u"YA05", u"CNPJ", 14, 14, 0, p.CNPJ, u"CNPJ(MF)");
            g.wCampo(tcStr, u"YA06", u"tBand", 2, 2, 0, BandeiraCartaoToStr(p.tBand), u"Bandeira da Operadora de Cartão");
            g.wCampo(tcStr, u"YA07", u"cAut", 1, 20, 0, p.cAut, u"Número da Autorização");
            g.wGrupo(u"/card");
        }
        g.wGrupo(v4 ? u"/detPag" : u"/pag");
    }
    if (v4) {
        g.wCampo(tcDe2, u"YA09", u"vTroco", 1, 15, 0, NFe.pag.vTroco, u"Valor do Pagamento");
        g.wGrupo(u"/pag");
    }
    if (NFe.pag.Count() > 100) alertaMaximo(u"YA01", u"pag", {}, 100);
}

void TNFeW::GerarInfIntermed()
{
    const TinfIntermed& i = NFe.infIntermed;
    if (branco(i.CNPJ) && branco(i.idCadIntTran)) return;
    Gerador.wGrupo(u"infIntermed", u"YB01");
    Gerador.wCampo(tcStr, u"YB02", u"CNPJ", 14, 14, 1, i.CNPJ, u"CNPJ do Intermediador da Transação");
    Gerador.wCampo(tcStr, u"YB03", u"idCadIntTran", 2, 60, 1, i.idCadIntTran,
                   u"Nome do usuário ou identificação do perfil do vendedor no site do intermediador");
    Gerador.wGrupo(u"/infIntermed");
}

// ---- infAdic, exporta, compra, cana, infRespTec ---------------------------------------------------

void TNFeW::GerarInfAdic()
{
    const TInfAdic& a = NFe.InfAdic;
    if (branco(a.infAdFisco) && branco(a.infCpl) && a.obsCont.isEmpty() && a.obsFisco.isEmpty() && a.procRef.isEmpty())
        return;
    TGerador& g = Gerador;
    g.wGrupo(u"infAdic", u"Z01");
    g.wCampo(tcStr, u"Z02", u"infAdFisco", 1, 2000, 0, a.infAdFisco, u"Informações adicionais de interesse do Fisco");
    g.wCampo(tcStr, u"Z03", u"infCpl", 1, 5000, 0, a.infCpl, u"Informações complementares de interesse do contribuinte");

    auto observacoes = [&g](const TLista<TobsContCollectionItem>& lista, QStringView grupo, QStringView id,
                            QStringView idAlerta, QStringView idTexto, QStringView descricao, bool aparar) {
        if (lista.Count() > 10)
            g.wAlerta(id, grupo, descricao, u"Número de ocorrências maior que o máximo permitido - Máximo 10");
        for (const TobsContCollectionItem& o : lista) {
            const QString campo = aparar ? o.xCampo.trimmed() : o.xCampo;
            g.wGrupo(QString(grupo.toString() + QStringLiteral(" xCampo=\"") + EscaparTextoXML(campo) + u'"'), id);
            if (o.xCampo.trimmed().size() > 20)
                g.wAlerta(idAlerta, u"xCampo", u"Identificação do Campo", u"Tamanho maior que o máximo permitido");
            else if (o.xCampo.trimmed().isEmpty())
                g.wAlerta(idAlerta, u"xCampo", u"Identificação do Campo", u"Nenhum valor informado");
            g.wCampo(tcStr, idTexto, u"xTexto", 1, 60, 1, o.xTexto, u"Conteúdo do Campo");
            g.wGrupo(QString(u'/' + grupo.toString()));
        }
    };
    observacoes(a.obsCont, u"obsCont", u"Z04", u"ZO5", u"Z06", u"Observações de interesse do contribuite", false);
    observacoes(a.obsFisco, u"obsFisco", u"Z07", u"ZO8", u"Z09", u"Observações de interesse do fisco", true);

    for (const TprocRefCollectionItem& p : a.procRef) {
        g.wGrupo(u"procRef", u"Z10");
        g.wCampo(tcStr, u"Z11", u"nProc", 1, 60, 1, p.nProc, u"Identificador do processo ou ato concessório");
        g.wCampo(tcStr, u"Z12", u"indProc", 1, 1, 1, indProcToStr(p.indProc), u"Indicador da origem do processo");
        if (p.indProc == TpcnIndicadorProcesso::ipSEFAZ)
            g.wCampo(tcStr, u"Z13", u"tpAto", 2, 2, 0, tpAtoToStr(p.tpAto), u"Tipo do Ato Concessório");
        g.wGrupo(u"/procRef");
    }
    if (a.procRef.Count() > 100) alertaMaximo(u"Z10", u"procRef", {}, 100);
    g.wGrupo(u"/infAdic");
}

void TNFeW::GerarExporta()
{
    const TExporta& e = NFe.exporta;
    TGerador& g = Gerador;
    const QStringView descUF = u"Sigla da UF onde ocorrerá o embarque dos produtos";
    const QStringView descLocal = u"Local onde ocorrerá o embarque dos produtos";
    if (v() < 310) {
        if (branco(e.UFembarq) && branco(e.xLocEmbarq)) return;
        g.wGrupo(u"exporta", u"ZA01");
        g.wCampo(tcStr, u"ZA02", u"UFEmbarq", 2, 2, 1, e.UFembarq, descUF);
        if (!ValidarUF(e.UFembarq)) g.wAlerta(u"ZA02", u"UFEmbarq", descUF, kInvalido);
        g.wCampo(tcStr, u"ZA03", u"xLocEmbarq", 1, 60, 1, e.xLocEmbarq, descLocal);
    } else {
        if (branco(e.UFSaidaPais) && branco(e.xLocExporta)) return;
        g.wGrupo(u"exporta", u"ZA01");
        g.wCampo(tcStr, u"ZA02", u"UFSaidaPais", 2, 2, 1, e.UFSaidaPais, descUF);
        if (!ValidarUF(e.UFSaidaPais)) g.wAlerta(u"ZA02", u"UFSaidaPais", descUF, kInvalido);
        g.wCampo(tcStr, u"ZA03", u"xLocExporta", 1, 60, 1, e.xLocExporta, descLocal);
        g.wCampo(tcStr, u"ZA04", u"xLocDespacho", 1, 60, 0, e.xLocDespacho, u"Local de Despacho");
    }
    g.wGrupo(u"/exporta");
}

void TNFeW::GerarCompra()
{
    const TCompra& c = NFe.compra;
    if (branco(c.xNEmp) && branco(c.xPed) && branco(c.xCont)) return;
    Gerador.wGrupo(u"compra", u"ZB01");
    Gerador.wCampo(tcStr, u"ZB02", u"xNEmp", 1, 22, 0, c.xNEmp, u"Nota de Empenho");
    Gerador.wCampo(tcStr, u"ZB03", u"xPed", 1, 60, 0, c.xPed, u"Pedido");
    Gerador.wCampo(tcStr, u"ZB04", u"xCont", 1, 60, 0, c.xCont, u"Contrato");
    Gerador.wGrupo(u"/compra");
}

void TNFeW::GerarCana()
{
    const TCana& c = NFe.cana;
    if (branco(c.safra) && branco(c.ref) && c.fordia.isEmpty() && c.deduc.isEmpty()) return;
    TGerador& g = Gerador;
    g.wGrupo(u"cana", u"ZC01");
    g.wCampo(tcStr, u"ZC02", u"safra", 4, 9, 0, c.safra, u"Identificação da safra");
    g.wCampo(tcStr, u"ZC03", u"ref", 4, 9, 0, c.ref, u"Mês e ano de referência");
    if (c.fordia.Count() >= 32)
        alertaMaximo(u"ZC04", u"forDia", u"Grupo de Fornecimento diário de cana", 31);
    for (const TForDiaCollectionItem& f : c.fordia) {
        g.wGrupo(QString(QStringLiteral("forDia dia=\"") + QString::number(f.dia) + u'"'), u"ZC04");
        g.wCampo(tcDe10, u"ZC06", u"qtde", 11, 21, 1, f.qtde, u"Quantidade");
        g.wGrupo(u"/forDia");
    }
    g.wCampo(tcDe10, u"ZC07", u"qTotMes", 1, 21, 1, c.qTotMes, u"Quantidade Total do Mês");
    g.wCampo(tcDe10, u"ZC08", u"qTotAnt", 1, 21, 1, c.qTotAnt, u"Quantidade Total Anterior");
    g.wCampo(tcDe10, u"ZC09", u"qTotGer", 1, 21, 1, c.qTotGer, u"Quantidade Total Geral");
    if (c.deduc.Count() > 10)
        alertaMaximo(u"ZC10", u"deduc", u"Grupo de Deduções – Taxas e Contribuições", 10);
    for (const TDeducCollectionItem& d : c.deduc) {
        g.wGrupo(u"deduc", u"ZC10");
        g.wCampo(tcStr, u"ZC11", u"xDed", 1, 60, 1, d.xDed, u"Descrição da Dedução");
        g.wCampo(tcDe2, u"ZC12", u"vDed", 1, 15, 1, d.vDed, u"Valor da Dedução");
        g.wGrupo(u"/deduc");
    }
    g.wCampo(tcDe2, u"ZC13", u"vFor", 1, 15, 1, c.vFor, u"Valor dos Fornecimentos");
    g.wCampo(tcDe2, u"ZC14", u"vTotDed", 1, 15, 1, c.vTotDed, u"Valor Total da Dedução");
    g.wCampo(tcDe2, u"ZC15", u"vLiqFor", 1, 15, 1, c.vLiqFor, u"Valor Líquido dos Fornecimentos");
    g.wGrupo(u"/cana");
}

void TNFeW::GerarinfRespTec()
{
    const TinfRespTec& r = NFe.infRespTec;
    if (r.CNPJ.isEmpty()) return;
    TGerador& g = Gerador;
    g.wGrupo(u"infRespTec", u"#081");
    g.wCampoCNPJ(u"#82", r.CNPJ, 1058, true);
    g.wCampo(tcStr, u"#083", u"xContato", 2, 60, 1, r.xContato, u"Nome do Contato");
    g.wCampo(tcStr, u"#084", u"email", 6, 60, 1, r.email, u"Endereço de Email");
    g.wCampo(tcStr, u"#085", u"fone", 7, 12, 1, r.fone, u"Telefone");
    if (IdCSRT != 0 && !CSRT.isEmpty()) {
        g.wCampo(tcInt, u"#086", u"idCSRT", 2, 2, 1, IdCSRT,
                 u"Identificador CSRT - Código de Segurança do Responsável Técnico");
        g.wCampo(tcStr, u"#087", u"hashCSRT", 28, 28, 1, CalcularHashCSRT(CSRT, ChaveNFe),
                 u"Hash do CSRT - Código de Segurança do Responsável Técnico");
    }
    g.wGrupo(u"/infRespTec");
}

} // namespace quorel
