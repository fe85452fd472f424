#pragma once
// The NF-e groups outside the items as field tables: each row is read by TNFeR and, where it
// carries the writer's rule, written by TNFeW from the same row (as the item groups are, in
// nfe_campos_itens.h). Rows are in the layout's order; trecho() marks the place of a sub-group
// the reader reads apart and the writer writes by hand there, escritaAMao() an element it writes
// by hand in its place. What depends on more than a group's own values is a condition the writer
// computes once for the group (exigindo(), obrigatoriaSob(): the layout, its options, which of
// several groups a table writes), and an attribute of a group's start tag is a row that leads
// its table (atributo(), written by escreverGrupoComAtributos).
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/xml/escrita_campos.h"
#include "fiscal/nfe/document/nfe.h"
#include "fiscal/nfe/document/nfew.h"
#include "fiscal/nfe/document/nfew_comum.h"

namespace quorel::nfe_campos {

using namespace leitura;

namespace conferencias {
// The writer's checks and conditions of these groups' elements.
inline void ufTransporta(TGerador& g, const TTransporta& t)
{
    if (!ValidarUF(t.UF)) g.wAlerta(u"X10", u"UF", u"Sigla da UF", nfew_detalhe::kInvalido);
}
inline bool temIM(const TEmit& e) { return !e.IM.isEmpty(); }
inline void ufAvulsa(TGerador& g, const TAvulsa& a)
{
    if (!ValidarUF(a.UF)) g.wAlerta(u"D07", u"UF", u"Sigla da UF", nfew_detalhe::kInvalido);
}
inline bool temUF(const TTransporta& t) { return !nfew_detalhe::branco(t.UF); }
inline bool temRegTrib(const TISSQNtot& s) { return s.cRegTrib != TpcnRegTribISSQN::RTISSNenhum; }
inline bool atoDaSEFAZ(const TprocRefCollectionItem& p) { return p.indProc == TpcnIndicadorProcesso::ipSEFAZ; }
inline constexpr char16_t kUFEmbarque[] = u"Sigla da UF onde ocorrerá o embarque dos produtos";
inline constexpr char16_t kLocalEmbarque[] = u"Local onde ocorrerá o embarque dos produtos";
inline void UFEmbarq(TGerador& g, const TExporta& e)
{
    if (!ValidarUF(e.UFembarq)) g.wAlerta(u"ZA02", u"UFEmbarq", kUFEmbarque, nfew_detalhe::kInvalido);
}
inline void UFSaidaPais(TGerador& g, const TExporta& e)
{
    if (!ValidarUF(e.UFSaidaPais)) g.wAlerta(u"ZA02", u"UFSaidaPais", kUFEmbarque, nfew_detalhe::kInvalido);
}
inline void cUF(TGerador& g, const TIde& i)
{
    if (!ValidarCodigoUF(i.cUF)) g.wAlerta(u"B02", u"cUF", u"Código do UF (Unidade da Federação)", nfew_detalhe::kInvalido);
}
inline void cMunFG(TGerador& g, const TIde& i)
{
    if (!ValidarMunicipio(i.cMunFG)) g.wAlerta(u"B12", u"cMunFG", u"Código do Município FG", nfew_detalhe::kInvalido);
}
inline bool temSaida(const TIde& i) { return i.dSaiEnt.isValid(); }
inline bool emContingencia(const TIde& i) { return i.dhCont.isValid() || !i.xJust.isEmpty(); }
// The referenced documents' keys and codes.
inline bool temRefNFe(const TNFrefCollectionItem& r) { return !r.refNFe.isEmpty(); }
inline bool soRefNFeSig(const TNFrefCollectionItem& r) { return r.refNFe.isEmpty() && !r.refNFeSig.isEmpty(); }
inline bool temRefCTe(const TNFrefCollectionItem& r) { return !r.refCTe.isEmpty(); }
inline void refNFe(TGerador& g, const TNFrefCollectionItem& r)
{
    if (!ValidarChave(r.refNFe)) g.wAlerta(u"B13", u"refNFe", u"Chave de acesso das NF-e referenciadas", nfew_detalhe::kInvalido);
}
inline void refCTe(TGerador& g, const TNFrefCollectionItem& r)
{
    if (!ValidarChave(r.refCTe)) g.wAlerta(u"B20i", u"refCTe", u"Chave de acesso do CT-e referenciado", nfew_detalhe::kInvalido);
}
inline void cUFRef(TGerador& g, int cUF, Rotulo id)
{
    if (!ValidarCodigoUF(cUF)) g.wAlerta(id, u"cUF", u"Código do UF (Unidade da Federação)", nfew_detalhe::kInvalido);
}
inline void cUFRefNF(TGerador& g, const TRefNF& r) { cUFRef(g, r.cUF, u"B15"); }
inline void cUFRefNFP(TGerador& g, const TRefNFP& r) { cUFRef(g, r.cUF, u"B20b"); }
inline void AAMMRef(TGerador& g, const QString& AAMM, Rotulo id)
{
    if (!ValidarAAMM(AAMM)) g.wAlerta(id, u"AAMM", u"Ano e Mês", u"Periodo inválido");
}
inline void AAMMRefNF(TGerador& g, const TRefNF& r) { AAMMRef(g, r.AAMM, u"B16"); }
inline void AAMMRefNFP(TGerador& g, const TRefNFP& r) { AAMMRef(g, r.AAMM, u"B20c"); }
} // namespace conferencias

// The identification, in the layout's order: the code that the access key holds, the date-times
// with their offsets and the contingency entry are written by the writer's code in their places,
// and so are the referenced documents (before 3.00 after the municipality, from 3.00 at the end).
inline constexpr Campo<TIde> kIde[] = {
    inteiro("cUF", &TIde::cUF).escrita(u"B02", 2, 2, 1, u"Código do UF (Unidade da Federação)").conferida(conferencias::cUF),
    inteiro("cNF", &TIde::cNF).escritaAMao(),
    texto("natOp", &TIde::natOp).escrita(u"B04", 1, 60, 1, u"Descrição da Natureza da Operação"),
    codigo<&TIde::indPag, StrToIndpag, IndpagToStr>("indPag")
        .escritaAntes(4)
        .escrita(u"B05", 1, 1, 1, u"Indicador da forma de pagamento"),
    inteiro("mod", &TIde::modelo).escrita(u"B06", 2, 2, 1, u"Modelo"),
    inteiro("serie", &TIde::serie).escrita(u"B07", 1, 3, 1, u"Série do Documento Fiscal"),
    inteiro("nNF", &TIde::nNF).escrita(u"B08", 1, 9, 1, u"Número do Documento Fiscal"),
    dataDia("dEmi", &TIde::dEmi).antes(3).escrita(u"B09", 10, 10, 1, u"Data de emissão"),
    dataDia("dSaiEnt", &TIde::dSaiEnt).antes(3).escrita(u"B10", 10, 10, 0, u"Data de saída ou entrada da mercadoria/produto"),
    hora("hSaiEnt", &TIde::hSaiEnt)
        .opcional()
        .antes(3)
        .quando(conferencias::temSaida)
        .escrita(u"B10a", 8, 8, 0, u"Hora de saída ou entrada da mercadoria/produto"),
    dataHora("dhEmi", &TIde::dEmi).desde(3).escritaAMao(),
    fuso("dhEmi", &TIde::dEmiFuso).desde(3),
    dataHora("dhSaiEnt", &TIde::dSaiEnt).desde(3).escritaAMao(),
    fuso("dhSaiEnt", &TIde::dSaiEntFuso).desde(3),
    codigo<&TIde::tpNF, StrToTpNF, tpNFToStr>("tpNF").escrita(u"B11", 1, 1, 1, u"Tipo do Documento Fiscal"),
    codigo<&TIde::idDest, StrToDestinoOperacao, DestinoOperacaoToStr>("idDest")
        .desde(3)
        .escrita(u"B11a", 1, 1, 1, u"Destino da Operação"),
    inteiro("cMunFG", &TIde::cMunFG).escrita(u"B12", 7, 7, 1, u"Código do Município FG").conferida(conferencias::cMunFG),
    trecho<TIde>("NFref").escritaAntes(3),
    codigo<&TIde::tpImp, StrToTpImp, TpImpToStr>("tpImp").escrita(u"B21", 1, 1, 1, u"Formato de Impressão do Documento Auxiliar"),
    codigo<&TIde::tpEmis, StrToTpEmis, TpEmisToStr>("tpEmis").escrita(u"B22", 1, 1, 1, u"Forma de Emissão do DF-e"),
    inteiro("cDV", &TIde::cDV).escrita(u"B23", 1, 1, 1, u"Digito Verificador"),
    codigo<&TIde::tpAmb, StrToTpAmb, TpAmbToStr>("tpAmb").escrita(u"B24", 1, 1, 1, u"Identificação do Ambiente"),
    codigo<&TIde::finNFe, StrToFinNFe, FinNFeToStr>("finNFe").escrita(u"B25", 1, 1, 1, u"Finalidade de emissão da NFe"),
    codigo<&TIde::indFinal, StrToConsumidorFinal, ConsumidorFinalToStr>("indFinal")
        .desde(3)
        .escrita(u"B25a", 1, 1, 1, u"Indicador de Operação com Consumidor Final"),
    codigo<&TIde::indPres, StrToPresencaComprador, PresencaCompradorToStr>("indPres")
        .desde(3)
        .escrita(u"B25b", 1, 1, 1, u"Indicador de Presença do Consumidor Final"),
    codigo<&TIde::indIntermed, StrToIndIntermed, IndIntermedToStr>("indIntermed")
        .desde(4)
        .escrita(u"B25b", 1, 1, 0, u"Indicador de Intermediador/marketplace"),
    codigo<&TIde::procEmi, StrToprocEmi, procEmiToStr>("procEmi").escrita(u"B26", 1, 1, 1, u"Processo de emissão do DF-e"),
    texto("verProc", &TIde::verProc).escrita(u"B27", 1, 20, 1, u"Versão do Processo de emissão do DF-e"),
    dataHora("dhCont", &TIde::dhCont).escritaAMao(),
    texto("xJust", &TIde::xJust)
        .quando(conferencias::emContingencia)
        .escrita(u"B29", 1, 256, 1, u"Justificativa de entrada em contingencia"),
    trecho<TIde>("NFref").escritaDesde(3),
};
// A referenced document: an NF-e's key (or, without one, the signed key), an NF, a producer's NF,
// a CT-e's key or a receipt; the groups are written by the writer's code in their places, when
// they hold a number.
inline constexpr Campo<TNFrefCollectionItem> kNFref[] = {
    bruto("refNFe", &TNFrefCollectionItem::refNFe)
        .soDigitos()
        .quando(conferencias::temRefNFe)
        .escrita(u"B13", 44, 44, 1, u"Chave de acesso das NF-e referenciadas")
        .conferida(conferencias::refNFe),
    bruto("refNFeSig", &TNFrefCollectionItem::refNFeSig)
        .soDigitos()
        .quando(conferencias::soRefNFeSig)
        .escrita(u"B13", 44, 44, 1, u"Chave de acesso das NF-e referenciadas"),
    trecho<TNFrefCollectionItem>("refNF"),
    trecho<TNFrefCollectionItem>("refNFP"),
    bruto("refCTe", &TNFrefCollectionItem::refCTe)
        .soDigitos()
        .quando(conferencias::temRefCTe)
        .escrita(u"B20i", 44, 44, 1, u"Chave de acesso do CT-e referenciado")
        .conferida(conferencias::refCTe),
    trecho<TNFrefCollectionItem>("refECF"),
};
// The CNPJ is written by its document's rule, and the model is checked against the layout by the
// writer's code.
inline constexpr Campo<TRefNF> kRefNF[] = {
    inteiro("cUF", &TRefNF::cUF)
        .escrita(u"B15", 2, 2, 1, u"Código do UF (Unidade da Federação)")
        .conferida(conferencias::cUFRefNF),
    bruto("AAMM", &TRefNF::AAMM).escrita(u"B16", 4, 4, 1, u"Ano e Mês").conferida(conferencias::AAMMRefNF),
    bruto("CNPJ", &TRefNF::CNPJ).escritaAMao(),
    inteiro("mod", &TRefNF::modelo).escrita(u"B18", 2, 2, 1, u"Modelo").conferidaAMao(),
    inteiro("serie", &TRefNF::serie).escrita(u"B19", 1, 3, 1, u"Série do Documento Fiscal"),
    inteiro("nNF", &TRefNF::nNF).escrita(u"B20", 1, 9, 1, u"Número do Documento Fiscal"),
};
// The producer's NF: its document and its model (a text the reader makes of the number) are
// written by the writer's code.
inline constexpr Campo<TRefNFP> kRefNFP[] = {
    inteiro("cUF", &TRefNFP::cUF)
        .escrita(u"B20b", 2, 2, 1, u"Código do UF (Unidade da Federação)")
        .conferida(conferencias::cUFRefNFP),
    bruto("AAMM", &TRefNFP::AAMM)
        .escrita(u"B20c", 4, 4, 1, u"Ano e Mês")
        .conferida(conferencias::AAMMRefNFP),
    cnpjcpf(&TRefNFP::CNPJCPF).escritaAMao(),
    bruto("IE", &TRefNFP::IE),
    texto("IE", &TRefNFP::IE).soEscrita().escrita(u"B20f", 1, 14, 1, u"Inscrição Estadual"),
    trecho<TRefNFP>("mod"),
    inteiro("serie", &TRefNFP::serie).escrita(u"B20g", 1, 3, 1, u"Série do Documento Fiscal"),
    inteiro("nNF", &TRefNFP::nNF).escrita(u"B20h", 1, 9, 1, u"Número do Documento Fiscal"),
};
// The receipt's model is read apart (it is checked against the receipt-printer table only here);
// its numbers are texts written as integers by the writer's code.
inline constexpr Campo<TRefECF> kRefECF[] = {
    trecho<TRefECF>("mod"),
    texto("nECF", &TRefECF::nECF).escritaAMao(),
    texto("nCOO", &TRefECF::nCOO).escritaAMao(),
};
// The issuer: its document and its registration are written by the writer's code (the
// registration's check follows its options), its address in its place.
inline constexpr Campo<TEmit> kEmit[] = {
    cnpjcpf(&TEmit::CNPJCPF).escritaAMao(),
    texto("xNome", &TEmit::xNome).escrita(u"C03", 2, 60, 1, u"Razão Social ou Nome"),
    texto("xFant", &TEmit::xFant).escrita(u"C04", 1, 60, 0, u"Nome de Fantasia"),
    trecho<TEmit>("enderEmit"),
    texto("IE", &TEmit::IE).escritaAMao(),
    texto("IEST", &TEmit::IEST).escrita(u"C18", 2, 14, 0, u"Inscrição Estadual do Substituto tributário"),
    texto("IM", &TEmit::IM).escrita(u"C19", 1, 15, 0, u"Inscrição Municipal"),
    texto("CNAE", &TEmit::CNAE)
        .quando(conferencias::temIM)
        .escrita(u"C20", 7, 7, 0, u"Classificação Nacional de Atividades Econômicas"),
    codigo<&TEmit::CRT, StrToCRT, CRTToStr>("CRT").escritaDesde(2).escrita(u"C21", 1, 1, 1, u"Código de Regime Tributário"),
};
// An address: the issuer's, the recipient's (the same type) and the pick-up's and delivery's (inside
// TLocal), in the layout's order, under the issuer's ids (the others' letter and numbering are the
// writer's, leitura::IdsDoGrupo). The issuer's differs in a few sizes and occurrences; the code,
// the state and the country (not the issuer's: always Brazil) are checked by the writer's code,
// under the group's ids.
namespace endereco {
inline constexpr quint32 kEmitente = 1u << 0, kOutro = 1u << 1;
} // namespace endereco
template <typename E>
inline constexpr Campo<E> kEndereco[] = {
    texto("xLgr", &E::xLgr).escrita(u"C06", 2, 60, 1, u"Logradouro"),
    texto("nro", &E::nro).escrita(u"C07", 1, 60, 1, u"Número"),
    texto("xCpl", &E::xCpl).escrita(u"C08", 1, 60, 0, u"Complemento (Endereço)"),
    texto("xBairro", &E::xBairro).exigindo(endereco::kEmitente).escrita(u"C09", 2, 60, 1, u"Bairro"),
    texto("xBairro", &E::xBairro).soEscrita().exigindo(endereco::kOutro).escrita(u"C09", 1, 60, 1, u"Bairro"),
    inteiro("cMun", &E::cMun).escrita(u"C10", 1, 7, 1, u"Código do Município").conferidaAMao(),
    texto("xMun", &E::xMun).escrita(u"C11", 2, 60, 1, u"Nome do Município"),
    texto("UF", &E::UF).escrita(u"C12", 2, 2, 1, u"Sigla da UF").conferidaAMao(),
    inteiro("CEP", &E::CEP).exigindo(endereco::kEmitente).escrita(u"C13", 8, 8, 1, u"CEP"),
    inteiro("CEP", &E::CEP).soEscrita().exigindo(endereco::kOutro).escrita(u"C13", 8, 8, 0, u"CEP"),
    inteiro("cPais", &E::cPais).exigindo(endereco::kEmitente).escrita(u"C14", 4, 4, 0, u"Código do País"),
    inteiro("cPais", &E::cPais)
        .soEscrita()
        .exigindo(endereco::kOutro)
        .escrita(u"C14", 2, 4, 0, u"Código do País")
        .conferidaAMao(),
    texto("xPais", &E::xPais).exigindo(endereco::kEmitente).escrita(u"C15", 1, 60, 0, u"Nome do País"),
    texto("xPais", &E::xPais).soEscrita().exigindo(endereco::kOutro).escrita(u"C15", 2, 60, 0, u"Nome do País"),
    texto("fone", &E::fone).soDigitos().escrita(u"C16", 6, 14, 0, u"Telefone"),
};
inline constexpr Campo<TAvulsa> kAvulsa[] = {
    texto("CNPJ", &TAvulsa::CNPJ).escrita(u"D02", 14, 14, 1, u"CNPJ(MF)"),
    texto("xOrgao", &TAvulsa::xOrgao).escrita(u"D03", 1, 60, 1, u"Orgão emitente"),
    texto("matr", &TAvulsa::matr).escrita(u"D04", 1, 60, 1, u"Matrícula do agente"),
    texto("xAgente", &TAvulsa::xAgente).escrita(u"D05", 1, 60, 1, u"Nome do agente"),
    texto("fone", &TAvulsa::fone).soDigitos().escrita(u"D06", 6, 14, 0, u"Telefone"),
    texto("UF", &TAvulsa::UF).escrita(u"D07", 2, 2, 1, u"Sigla da UF").conferida(conferencias::ufAvulsa),
    texto("nDAR", &TAvulsa::nDAR).escrita(u"D08", 1, 60, 0, u"Número do Documento Arrecadação de Receita"),
    dataDia("dEmi", &TAvulsa::dEmi).escrita(u"D09", 10, 10, 0, u"Data de emissão"),
    moeda("vDAR", &TAvulsa::vDAR).escrita(u"D10", 1, 15, 0, u"Valor total constante no Documento de arrecadação de Receita"),
    texto("repEmi", &TAvulsa::repEmi).escrita(u"D11", 1, 60, 1, u"Repartição Fiscal emitente"),
    dataDia("dPag", &TAvulsa::dPag).escrita(u"D12", 10, 10, 0, u"Data de pagamento do Documento de Arrecadação"),
};
// The recipient, in the layout's order: the writer's code writes in their places its document
// (or, from 3.00, a foreigner's identification), its name (replaced in homologation, required in
// an NF-e alone), its address and its registration (which follows the indicator and the
// model); the check of the SUFRAMA registration follows the writer's options.
inline constexpr Campo<TDest> kDest[] = {
    cnpjcpf(&TDest::CNPJCPF).escritaAMao(),
    texto("idEstrangeiro", &TDest::idEstrangeiro).desde(3),
    texto("xNome", &TDest::xNome).escritaAMao(),
    trecho<TDest>("enderDest"),
    codigo<&TDest::indIEDest, StrToindIEDest, indIEDestToStr>("indIEDest")
        .desde(3)
        .escritaDesde(3.1)
        .escrita(u"E16a", 1, 1, 1, u"Indicador da IE do Destinatário"),
    texto("IE", &TDest::IE).escritaAMao(),
    texto("ISUF", &TDest::ISUF).escrita(u"E18", 8, 9, 0, u"Inscrição na SUFRAMA").conferidaAMao(),
    texto("IM", &TDest::IM).lidaDesde(3).escrita(u"E18a", 1, 15, 0, u"Inscrição Municipal"),
    texto("email", &TDest::Email).escrita(u"E19", 1, 60, 0, u"Endereço de Email"),
};
// The pick-up and delivery places (under the pick-up's ids): the document and the registration
// are written by the writer's code, the address (kEndereco) from its first element on.
inline constexpr Campo<TLocal> kLocal[] = {
    cnpjcpf(&TLocal::CNPJCPF).escritaAMao(),
    texto("xNome", &TLocal::xNome).escrita(u"F02b", 2, 60, 0, u"Razão Social ou Nome"),
    trecho<TLocal>("xLgr"),
    texto("email", &TLocal::Email).escrita(u"F14", 1, 60, 0, u"Endereço de Email"),
    texto("IE", &TLocal::IE).escritaAMao(),
};
inline constexpr Campo<TautXMLCollectionItem> kAutXML[] = {cnpjcpf(&TautXMLCollectionItem::CNPJCPF)};
// The totals: the elements a layout adds are written from it on (the reader reads whatever is
// there).
inline constexpr Campo<TICMSTot> kICMSTot[] = {
    moeda("vBC", &TICMSTot::vBC).escrita(u"W03", 1, 15, 1, u"Valor da BC do ICMS"),
    moeda("vICMS", &TICMSTot::vICMS).escrita(u"W04", 1, 15, 1, u"Valor do ICMS"),
    moeda("vICMSDeson", &TICMSTot::vICMSDeson).escritaDesde(3.1).escrita(u"W04a", 1, 15, 1, u"Valor do ICMS Desoneração"),
    moeda("vFCPUFDest", &TICMSTot::vFCPUFDest).escritaDesde(3.1).escrita(u"W04c", 1, 15, 0, u"Valor do ICMS"),
    moeda("vICMSUFDest", &TICMSTot::vICMSUFDest).escritaDesde(3.1).escrita(u"W04e", 1, 15, 0, u"Valor do ICMS"),
    moeda("vICMSUFRemet", &TICMSTot::vICMSUFRemet).escritaDesde(3.1).escrita(u"W04g", 1, 15, 0, u"Valor do ICMS"),
    moeda("vFCP", &TICMSTot::vFCP)
        .escritaDesde(4)
        .escrita(u"W04h", 1, 15, 1, u"Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"),
    moeda("vBCST", &TICMSTot::vBCST).escrita(u"W05", 1, 15, 1, u"Valor da BC do ICMS ST"),
    moeda("vST", &TICMSTot::vST).escrita(u"W06", 1, 15, 1, u"Valor TOTAL Icms substituição Tributária"),
    moeda("vFCPST", &TICMSTot::vFCPST)
        .escritaDesde(4)
        .escrita(u"W06a", 1, 15, 1, u"Valor do FCP retido por Substituição Tributária"),
    moeda("vFCPSTRet", &TICMSTot::vFCPSTRet)
        .escritaDesde(4)
        .escrita(u"W06b", 1, 15, 1, u"Valor do FCP retido por Substituição Tributária"),
    moeda("qBCMono", &TICMSTot::qBCMono).escritaDesde(4).escrita(u"W06b1", 1, 15, 0, u"Quantidade tributada"),
    moeda("vICMSMono", &TICMSTot::vICMSMono).escritaDesde(4).escrita(u"W06c", 1, 15, 0, u"Valor do ICMS próprio"),
    moeda("qBCMonoReten", &TICMSTot::qBCMonoReten)
        .escritaDesde(4)
        .escrita(u"W06c1", 1, 15, 0, u"Quantidade tributada sujeita a retenção"),
    moeda("vICMSMonoReten", &TICMSTot::vICMSMonoReten)
        .escritaDesde(4)
        .escrita(u"W06d", 1, 15, 0, u"Valor do ICMS com retenção"),
    moeda("qBCMonoRet", &TICMSTot::qBCMonoRet)
        .escritaDesde(4)
        .escrita(u"W06d1", 1, 15, 0, u"Quantidade tributada retida anteriormente"),
    moeda("vICMSMonoRet", &TICMSTot::vICMSMonoRet)
        .escritaDesde(4)
        .escrita(u"W06e", 1, 15, 0, u"Valor do ICMS retido anteriormente"),
    moeda("vProd", &TICMSTot::vProd).escrita(u"W07", 1, 15, 1, u"Valor Total Bruto dos Produtos ou Serviços"),
    moeda("vFrete", &TICMSTot::vFrete).escrita(u"W08", 1, 15, 1, u"Valor Total do Frete"),
    moeda("vSeg", &TICMSTot::vSeg).escrita(u"W09", 1, 15, 1, u"Valor Total do Seguro"),
    moeda("vDesc", &TICMSTot::vDesc).escrita(u"W10", 1, 15, 1, u"Valor do desconto"),
    moeda("vII", &TICMSTot::vII).escrita(u"W11", 1, 15, 1, u"Valor do Imposto de Importação"),
    moeda("vIPI", &TICMSTot::vIPI).escrita(u"W12", 1, 15, 1, u"Valor do Imposto sobre Produtos Industrializados"),
    moeda("vIPIDevol", &TICMSTot::vIPIDevol).escritaDesde(4).escrita(u"W12a", 1, 15, 1, u"Valor do IPI Devolvido"),
    moeda("vPIS", &TICMSTot::vPIS).escrita(u"W13", 1, 15, 1, u"Valor do PIS"),
    moeda("vCOFINS", &TICMSTot::vCOFINS).escrita(u"W14", 1, 15, 1, u"Valor do COFINS"),
    moeda("vOutro", &TICMSTot::vOutro).escrita(u"W15", 1, 15, 1, u"Outras Despesas Acessórias"),
    moeda("vNF", &TICMSTot::vNF).escrita(u"W16", 1, 15, 1, u"Valor Total do DF-e"),
    moeda("vTotTrib", &TICMSTot::vTotTrib).escrita(u"W16a", 1, 15, 0, u"Valor Aproximado Total de Tributos"),
};
// The service tax's totals: the reader reads the date and the deductions from 3.00, the writer
// writes them from 3.10.
inline constexpr Campo<TISSQNtot> kISSQNtot[] = {
    moeda("vServ", &TISSQNtot::vServ)
        .escrita(u"W18", 1, 15, 0,
                 u"Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do Serviço"),
    moeda("vBC", &TISSQNtot::vBC).escrita(u"W19", 1, 15, 0, u"Valor da BC do ICMS"),
    moeda("vISS", &TISSQNtot::vISS).escrita(u"W20", 1, 15, 0, u"Valor do Imposto sobre Serviço"),
    moeda("vPIS", &TISSQNtot::vPIS).escrita(u"W21", 1, 15, 0, u"Valor do PIS"),
    moeda("vCOFINS", &TISSQNtot::vCOFINS).escrita(u"W22", 1, 15, 0, u"Valor do COFINS"),
    dataDia("dCompet", &TISSQNtot::dCompet).desde(3).escritaDesde(3.1).escrita(u"W22a", 10, 10, 1, u"Data da Prestação do Serviço"),
    moeda("vDeducao", &TISSQNtot::vDeducao).desde(3).escritaDesde(3.1).escrita(u"W22b", 1, 15, 0, u"Valor da Dedução"),
    moeda("vOutro", &TISSQNtot::vOutro).desde(3).escritaDesde(3.1).escrita(u"W22c", 1, 15, 0, u"Valor Outras Deduções"),
    moeda("vDescIncond", &TISSQNtot::vDescIncond)
        .desde(3)
        .escritaDesde(3.1)
        .escrita(u"W22d", 1, 15, 0, u"Valor Desconto Incondicionado"),
    moeda("vDescCond", &TISSQNtot::vDescCond)
        .desde(3)
        .escritaDesde(3.1)
        .escrita(u"W22e", 1, 15, 0, u"Valor Desconto Condicionado"),
    moeda("vISSRet", &TISSQNtot::vISSRet).desde(3).escritaDesde(3.1).escrita(u"W22f", 1, 15, 0, u"Valor Retenção ISS"),
    codigo<&TISSQNtot::cRegTrib, StrToRegTribISSQN, RegTribISSQNToStr>("cRegTrib")
        .desde(3)
        .escritaDesde(3.1)
        .quando(conferencias::temRegTrib)
        .escrita(u"W22g", 1, 1, 0, u"Código do Regime Especial de Tributação"),
};
inline constexpr Campo<TretTrib> kRetTrib[] = {
    moeda("vRetPIS", &TretTrib::vRetPIS).escrita(u"W24", 1, 15, 0, u"Valor Retido do PIS"),
    moeda("vRetCOFINS", &TretTrib::vRetCOFINS).escrita(u"W25", 1, 15, 0, u"Valor Retido do COFINS"),
    moeda("vRetCSLL", &TretTrib::vRetCSLL)
        .escrita(u"W26", 1, 15, 0, u"Valor Retido da CONTRIBUIÇÃO SOCIAL SOBRE O LUCRO LÍQUIDO"),
    moeda("vBCIRRF", &TretTrib::vBCIRRF).escrita(u"W27", 1, 15, 0, u"Base de Cálculo do IRRF"),
    moeda("vIRRF", &TretTrib::vIRRF).escrita(u"W28", 1, 15, 0, u"Valor do Imposto de Renda Retido na Fonte"),
    moeda("vBCRetPrev", &TretTrib::vBCRetPrev)
        .escrita(u"W29", 1, 15, 0, u"Base de Cálculo da Retenção da Previdência Social"),
    moeda("vRetPrev", &TretTrib::vRetPrev).escrita(u"W30", 1, 15, 0, u"Valor da Retenção da Previdência Social"),
};
// The transport: the carrier's document and registration and the vehicles are written by the
// writer's own code (the registration's check follows its options, the vehicles' ids their group).
inline constexpr Campo<TTransp> kTransp[] = {
    codigo<&TTransp::modFrete, StrTomodFrete, modFreteToStr>("modFrete").escrita(u"X02", 1, 1, 1, u"Modalidade do Frete"),
    trecho<TTransp>("transporta"),
    trecho<TTransp>("retTransp"),
    trecho<TTransp>("veicTransp"),
    trecho<TTransp>("reboque"),
    texto("vagao", &TTransp::vagao).escrita(u"X25a", 1, 20, 0, u"Identificação do vagão"),
    texto("balsa", &TTransp::balsa).escrita(u"X25b", 1, 20, 0, u"Identificação da balsa"),
    trecho<TTransp>("vol"),
};
inline constexpr Campo<TTransporta> kTransporta[] = {
    cnpjcpf(&TTransporta::CNPJCPF).escritaAMao(),
    texto("xNome", &TTransporta::xNome).escrita(u"X06", 1, 60, 0, u"Razão Social ou Nome"),
    texto("IE", &TTransporta::IE).escritaAMao(),
    texto("xEnder", &TTransporta::xEnder).escrita(u"X08", 1, 60, 0, u"Endereço Completo"),
    texto("xMun", &TTransporta::xMun).escrita(u"X09", 1, 60, 0, u"Nome do Município"),
    texto("UF", &TTransporta::UF)
        .quando(conferencias::temUF)
        .escrita(u"X10", 1, 2, 0, u"Sigla da UF")
        .conferida(conferencias::ufTransporta),
};
// The municipality is read and written apart (it must be an integer, and is written as text).
inline constexpr Campo<TretTransp> kRetTransp[] = {
    moeda("vServ", &TretTransp::vServ)
        .escrita(u"X12", 1, 15, 1,
                 u"Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do Serviço"),
    moeda("vBCRet", &TretTransp::vBCRet).escrita(u"X13", 1, 15, 1, u"BC da Retenção do ICMS"),
    moeda("pICMSRet", &TretTransp::pICMSRet).escrita(u"X14", 1, 5, 1, u"Alíquota da Retenção"),
    moeda("vICMSRet", &TretTransp::vICMSRet).escrita(u"X15", 1, 15, 1, u"Valor do ICMS Retido"),
    bruto("CFOP", &TretTransp::CFOP).soDigitos().escrita(u"X16", 4, 4, 1, u"CFOP"),
    trecho<TretTransp>("cMunFG"),
};
// A vehicle: the towing one's ids (a trailer's are four further on, leitura::IdsDoGrupo); the
// state is checked by the writer's code under the group's id.
inline constexpr Campo<TveicTransp> kVeiculo[] = {
    texto("placa", &TveicTransp::placa).escrita(u"X19", 6, 7, 1, u"Placa do Veículo"),
    texto("UF", &TveicTransp::UF).escrita(u"X20", 2, 2, 0, u"Sigla da UF").conferidaAMao(),
    texto("RNTC", &TveicTransp::RNTC).escrita(u"X21", 1, 20, 0, u"Registro Nacional de Transportador de Carga (ANTT)"),
};
inline constexpr Campo<TVolCollectionItem> kVol[] = {
    inteiro("qVol", &TVolCollectionItem::qVol).escrita(u"X27", 1, 15, 1, u"Quantidade de volumes transportados"),
    texto("esp", &TVolCollectionItem::esp).escrita(u"X28", 1, 60, 0, u"Espécie dos volumes transportados"),
    texto("marca", &TVolCollectionItem::marca).escrita(u"X29", 1, 60, 0, u"Marca dos volumes transportados"),
    texto("nVol", &TVolCollectionItem::nVol).escrita(u"X30", 1, 60, 0, u"Numeração dos volumes transportados"),
    moeda("pesoL", &TVolCollectionItem::pesoL, tcDe3).escrita(u"X31", 1, 15, 0, u"Peso Líquido (em kg)"),
    moeda("pesoB", &TVolCollectionItem::pesoB, tcDe3).escrita(u"X32", 1, 15, 0, u"Peso Bruto (em kg)"),
    trecho<TVolCollectionItem>("lacres"),
};
inline constexpr Campo<TLacresCollectionItem> kLacre[] = {
    texto("nLacre", &TLacresCollectionItem::nLacre).escrita(u"X34", 1, 60, 1, u"Número dos Lacres"),
};
// The bill: its elements are required when the writer's option asks for them, from 4.00 (the
// writer's condition cobranca::kFatObrigatoria), optional otherwise.
namespace cobranca {
inline constexpr quint32 kFatObrigatoria = 1u << 0;
} // namespace cobranca
inline constexpr Campo<TFat> kFat[] = {
    texto("nFat", &TFat::nFat).escrita(u"Y03", 1, 60, 1, u"Número da fatura").obrigatoriaSob(cobranca::kFatObrigatoria),
    moeda("vOrig", &TFat::vOrig).escrita(u"Y04", 1, 15, 1, u"Valor Original da Fatura").obrigatoriaSob(cobranca::kFatObrigatoria),
    moeda("vDesc", &TFat::vDesc).escrita(u"Y05", 1, 15, 1, u"Valor do desconto").obrigatoriaSob(cobranca::kFatObrigatoria),
    moeda("vLiq", &TFat::vLiq).escrita(u"Y06", 1, 15, 1, u"Valor Líquido da Fatura").obrigatoriaSob(cobranca::kFatObrigatoria),
};
// A duplicate's number and due date are required from 4.00.
inline constexpr Campo<TDupCollectionItem> kDup[] = {
    texto("nDup", &TDupCollectionItem::nDup).escritaAntes(4).escrita(u"Y08", 1, 60, 0, u"Número da duplicata"),
    texto("nDup", &TDupCollectionItem::nDup).soEscrita().escritaDesde(4).escrita(u"Y08", 1, 60, 1, u"Número da duplicata"),
    dataDia("dVenc", &TDupCollectionItem::dVenc).escritaAntes(4).escrita(u"Y09", 10, 10, 0, u"Data de vencimento"),
    dataDia("dVenc", &TDupCollectionItem::dVenc)
        .soEscrita()
        .escritaDesde(4)
        .escrita(u"Y09", 10, 10, 1, u"Data de vencimento"),
    moeda("vDup", &TDupCollectionItem::vDup).escrita(u"Y10", 1, 15, 1, u"Valor da duplicata"),
};
// A payment (detPag from 4.00, when its indicator comes in; pag before) and its card.
inline constexpr Campo<TpagCollectionItem> kPag[] = {
    codigo<&TpagCollectionItem::indPag, StrToIndpag, IndpagToStr>("indPag")
        .escritaDesde(4)
        .escrita(u"YA01b", 1, 1, 0, u"Indicador da forma de pagamento"),
    codigo<&TpagCollectionItem::tPag, StrToFormaPagamento, FormaPagamentoToStr>("tPag")
        .escrita(u"YA02", 2, 2, 1, u"Forma de Pagamento"),
    texto("xPag", &TpagCollectionItem::xPag).escrita(u"YA02a", 2, 60, 0, u"Descrição da forma de Pagamento"),
    moeda("vPag", &TpagCollectionItem::vPag).escrita(u"YA03", 1, 15, 1, u"Valor do Pagamento"),
    trecho<TpagCollectionItem>("card"),
};
// The change, after the payments (from 4.00, in the group that holds them).
inline constexpr Campo<TpagCollection> kTroco[] = {
    moeda("vTroco", &TpagCollection::vTroco).escrita(u"YA09", 1, 15, 0, u"Valor do Pagamento"),
};
inline constexpr Campo<TpagCollectionItem> kCartao[] = {
    codigo<&TpagCollectionItem::tpIntegra, StrTotpIntegra, tpIntegraToStr>("tpIntegra")
        .escrita(u"YA04a", 1, 1, 1, u"Tipo de Integração para pagamento"),
    texto("CNPJ", &TpagCollectionItem::CNPJ).escrita(u"YA05", 14, 14, 0, u"CNPJ(MF)"),
    codigo<&TpagCollectionItem::tBand, StrToBandeiraCartao, BandeiraCartaoToStr>("tBand")
        .escrita(u"YA06", 2, 2, 0, u"Bandeira da Operadora de Cartão"),
    texto("cAut", &TpagCollectionItem::cAut).escrita(u"YA07", 1, 20, 0, u"Número da Autorização"),
};
// The observations' field names are attributes, read and written with their groups.
inline constexpr Campo<TInfAdic> kInfAdic[] = {
    texto("infAdFisco", &TInfAdic::infAdFisco).escrita(u"Z02", 1, 2000, 0, u"Informações adicionais de interesse do Fisco"),
    texto("infCpl", &TInfAdic::infCpl).escrita(u"Z03", 1, 5000, 0, u"Informações complementares de interesse do contribuinte"),
    trecho<TInfAdic>("obsCont"),
    trecho<TInfAdic>("obsFisco"),
    trecho<TInfAdic>("procRef"),
};
// An observation, of the document or of an item, to the taxpayer or to the tax authority: the
// field's name is the group's attribute (up to 20 characters, required), the text its element;
// each of the four groups has its own ids (the writer's condition names the group), and only
// the document's observation to the authority is written with its field's name trimmed.
namespace observacao {
inline constexpr quint32 kContribuinte = 1u << 0, kFisco = 1u << 1, kItemContribuinte = 1u << 2, kItemFisco = 1u << 3;
inline constexpr char16_t kCampo[] = u"Identificação do Campo";
inline constexpr char16_t kTexto[] = u"Conteúdo do Campo";
} // namespace observacao
inline constexpr Campo<TobsContCollectionItem> kObs[] = {
    atributo("xCampo", &TobsContCollectionItem::xCampo)
        .exigindo(observacao::kContribuinte)
        .escritaComoEsta()
        .escrita(u"ZO5", 1, 20, 1, observacao::kCampo),
    atributo("xCampo", &TobsContCollectionItem::xCampo).soEscrita().exigindo(observacao::kFisco).escrita(u"ZO8", 1, 20, 1, observacao::kCampo),
    atributo("xCampo", &TobsContCollectionItem::xCampo)
        .soEscrita()
        .exigindo(observacao::kItemContribuinte)
        .escritaComoEsta()
        .escrita(u"VA03", 1, 20, 1, observacao::kCampo),
    atributo("xCampo", &TobsContCollectionItem::xCampo)
        .soEscrita()
        .exigindo(observacao::kItemFisco)
        .escritaComoEsta()
        .escrita(u"VA06", 1, 20, 1, observacao::kCampo),
    texto("xTexto", &TobsContCollectionItem::xTexto).exigindo(observacao::kContribuinte).escrita(u"Z06", 1, 60, 1, observacao::kTexto),
    texto("xTexto", &TobsContCollectionItem::xTexto).soEscrita().exigindo(observacao::kFisco).escrita(u"Z09", 1, 60, 1, observacao::kTexto),
    texto("xTexto", &TobsContCollectionItem::xTexto)
        .soEscrita()
        .exigindo(observacao::kItemContribuinte)
        .escrita(u"VA04", 1, 60, 1, observacao::kTexto),
    texto("xTexto", &TobsContCollectionItem::xTexto)
        .soEscrita()
        .exigindo(observacao::kItemFisco)
        .escrita(u"VA07", 1, 60, 1, observacao::kTexto),
};
inline constexpr Campo<TprocRefCollectionItem> kProcRef[] = {
    texto("nProc", &TprocRefCollectionItem::nProc).escrita(u"Z11", 1, 60, 1, u"Identificador do processo ou ato concessório"),
    codigo<&TprocRefCollectionItem::indProc, StrToindProc, indProcToStr>("indProc")
        .escrita(u"Z12", 1, 1, 1, u"Indicador da origem do processo"),
    codigo<&TprocRefCollectionItem::tpAto, StrTotpAto, tpAtoToStr>("tpAto")
        .quando(conferencias::atoDaSEFAZ)
        .escrita(u"Z13", 2, 2, 0, u"Tipo do Ato Concessório"),
};
inline constexpr Campo<TinfIntermed> kIntermed[] = {
    texto("CNPJ", &TinfIntermed::CNPJ).escrita(u"YB02", 14, 14, 1, u"CNPJ do Intermediador da Transação"),
    texto("idCadIntTran", &TinfIntermed::idCadIntTran)
        .escrita(u"YB03", 2, 60, 1, u"Nome do usuário ou identificação do perfil do vendedor no site do intermediador"),
};
// The export: before 3.10 the state and place of shipment, from 3.10 the state and place the goods
// leave the country by and the place of dispatch.
inline constexpr Campo<TExporta> kExporta[] = {
    texto("UFEmbarq", &TExporta::UFembarq)
        .escritaAntes(3.1)
        .escrita(u"ZA02", 2, 2, 1, conferencias::kUFEmbarque)
        .conferida(conferencias::UFEmbarq),
    texto("xLocEmbarq", &TExporta::xLocEmbarq).escritaAntes(3.1).escrita(u"ZA03", 1, 60, 1, conferencias::kLocalEmbarque),
    texto("UFSaidaPais", &TExporta::UFSaidaPais)
        .escritaDesde(3.1)
        .escrita(u"ZA02", 2, 2, 1, conferencias::kUFEmbarque)
        .conferida(conferencias::UFSaidaPais),
    texto("xLocExporta", &TExporta::xLocExporta).escritaDesde(3.1).escrita(u"ZA03", 1, 60, 1, conferencias::kLocalEmbarque),
    texto("xLocDespacho", &TExporta::xLocDespacho).escritaDesde(3.1).escrita(u"ZA04", 1, 60, 0, u"Local de Despacho"),
};
inline constexpr Campo<TCompra> kCompra[] = {
    texto("xNEmp", &TCompra::xNEmp).escrita(u"ZB02", 1, 22, 0, u"Nota de Empenho"),
    texto("xPed", &TCompra::xPed).escrita(u"ZB03", 1, 60, 0, u"Pedido"),
    texto("xCont", &TCompra::xCont).escrita(u"ZB04", 1, 60, 0, u"Contrato"),
};
// The sugar cane supply: the daily supplies (their day an attribute) and the deductions are
// written in their places by the writer's code.
inline constexpr Campo<TCana> kCana[] = {
    texto("safra", &TCana::safra).escrita(u"ZC02", 4, 9, 0, u"Identificação da safra"),
    texto("ref", &TCana::ref).escrita(u"ZC03", 4, 9, 0, u"Mês e ano de referência"),
    trecho<TCana>("forDia"),
    decimal("qTotMes", &TCana::qTotMes, tcDe10).escrita(u"ZC07", 1, 21, 1, u"Quantidade Total do Mês"),
    decimal("qTotAnt", &TCana::qTotAnt, tcDe10).escrita(u"ZC08", 1, 21, 1, u"Quantidade Total Anterior"),
    decimal("qTotGer", &TCana::qTotGer, tcDe10).escrita(u"ZC09", 1, 21, 1, u"Quantidade Total Geral"),
    trecho<TCana>("deduc"),
    moeda("vFor", &TCana::vFor).escrita(u"ZC13", 1, 15, 1, u"Valor dos Fornecimentos"),
    moeda("vTotDed", &TCana::vTotDed).escrita(u"ZC14", 1, 15, 1, u"Valor Total da Dedução"),
    moeda("vLiqFor", &TCana::vLiqFor).escrita(u"ZC15", 1, 15, 1, u"Valor Líquido dos Fornecimentos"),
};
// A day's supply: the day is the group's attribute.
inline constexpr Campo<TForDiaCollectionItem> kForDia[] = {
    atributoInteiro("dia", &TForDiaCollectionItem::dia).comRotulo("cana/forDia/dia"),
    moeda("qtde", &TForDiaCollectionItem::qtde, tcDe10).escrita(u"ZC06", 11, 21, 1, u"Quantidade"),
};
inline constexpr Campo<TDeducCollectionItem> kDeduc[] = {
    texto("xDed", &TDeducCollectionItem::xDed).escrita(u"ZC11", 1, 60, 1, u"Descrição da Dedução"),
    moeda("vDed", &TDeducCollectionItem::vDed).escrita(u"ZC12", 1, 15, 1, u"Valor da Dedução"),
};
// The technical responsible: its CNPJ is written by the document's own rule, and the security code's
// id and hash come from the writer's settings, not from the group (written in the hash's place).
inline constexpr Campo<TinfRespTec> kRespTec[] = {
    texto("CNPJ", &TinfRespTec::CNPJ).escritaAMao(),
    texto("xContato", &TinfRespTec::xContato).escrita(u"#083", 2, 60, 1, u"Nome do Contato"),
    texto("email", &TinfRespTec::email).escrita(u"#084", 6, 60, 1, u"Endereço de Email"),
    texto("fone", &TinfRespTec::fone).escrita(u"#085", 7, 12, 1, u"Telefone"),
    texto("hashCSRT", &TinfRespTec::hashCSRT).escritaAMao(),
    inteiro("idCSRT", &TinfRespTec::idCSRT),
};
inline constexpr Campo<TinfNFeSupl> kSupl[] = {texto("qrCode", &TinfNFeSupl::qrCode), texto("urlChave", &TinfNFeSupl::urlChave)};
inline constexpr Campo<TSignature> kAssinatura[] = {
    texto("DigestValue", &TSignature::DigestValue),
    texto("SignatureValue", &TSignature::SignatureValue),
    texto("X509Certificate", &TSignature::X509Certificate),
};
inline constexpr Campo<TProcNFe> kProtocolo[] = {
    codigo<&TProcNFe::tpAmb, StrToTpAmb>("tpAmb"),
    texto("verAplic", &TProcNFe::verAplic),
    texto("chNFe", &TProcNFe::chNFe),
    dataHora("dhRecbto", &TProcNFe::dhRecbto),
    fuso("dhRecbto", &TProcNFe::dhRecbtoFuso),
    texto("nProt", &TProcNFe::nProt),
    texto("digVal", &TProcNFe::digVal),
    inteiro("cStat", &TProcNFe::cStat),
    texto("xMotivo", &TProcNFe::xMotivo),
    inteiro("cMsg", &TProcNFe::cMsg),
    texto("xMsg", &TProcNFe::xMsg),
};

} // namespace quorel::nfe_campos
