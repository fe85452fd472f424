/*
 * Turns the XML of a CT-e, CT-e OS or GTV-e into the TCTe object behind CTe. TCTeR::LerXml resets
 * that object, takes Id and layout version from infCte, then runs the group readers in a fixed
 * order; they share Leitor, whose current group changes with each extraction. Plain elements go
 * through constexpr tables that pair a tag with a member, and tables holding fields marked antes
 * or desde are read with versao(). Hand-written code covers the rest: tags that occur both in a
 * group and in its sub-group, choices between alternative groups, and values carried from one
 * group to another.
 */
#include "fiscal/transport/cte/leitura.h"

#include "base/errors.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/xml/leitor_campos.h"

#include <QRegularExpression>

namespace quorel::cte {

using namespace leitura;

namespace {

// Tags and attribute names are passed as narrow literals. fromLatin1 turns each byte into one
// character, so a name given here has to stay within Latin-1.
const QString s(const char* t) { return QString::fromLatin1(t); }

// The attribute of a group's own start tag, whatever its quotes, its place among the attributes
// and the blanks around "="; empty when the start tag has none.
QString atributoDoGrupo(const QString& grupo, const char* nome)
{
    // Stopping at the first ">" keeps an attribute of the same name on an inner element from being
    // taken. When there is no ">" the whole text is treated as the start tag.
    const qsizetype fim = grupo.indexOf(u'>');
    const QString inicio = fim < 0 ? grupo : grupo.left(fim);
    // Group 1 is the value with its quotes, group 2 the inside of double quotes and group 3 the
    // inside of single quotes. The name must stand at the start or after a blank, so a search for
    // Campo does not match the end of xCampo.
    static const QString padrao = QStringLiteral("(?:^|\\s)%1\\s*=\\s*(\"([^\"]*)\"|'([^']*)')");
    const QRegularExpression re(padrao.arg(QRegularExpression::escape(s(nome))));
    const QRegularExpressionMatch m = re.match(inicio);
    if (!m.hasMatch()) return {};
    // Only one of the two quote forms can capture, and Qt returns a null string for the other. For
    // xCampo='Lote 1', captured(2) is null and captured(3) gives Lote 1, already without its
    // quotes.
    return ReverterFiltroTextoXML(m.captured(2).isNull() ? m.captured(3) : m.captured(2));
}

// The text of a group with one of its sub-groups cut out (so the group's own elements are not
// taken from the sub-group's).
QString semSubgrupo(const QString& grupo, const char* sub)
{
    // The start is sought without the closing ">", so that a start tag with attributes, such as
    // protCTe with its versao, is found too. An element whose name merely begins with sub matches
    // as well, so a new caller needs a name that no earlier element of the group begins with.
    const qsizetype a = grupo.indexOf(u'<' + s(sub));
    if (a < 0) return grupo;
    const QString fecha = QStringLiteral("</") + s(sub) + u'>';
    const qsizetype f = grupo.indexOf(fecha, a);
    // A sub-group that is never closed takes everything after its start with it, so none of its
    // elements can pass for the group's own.
    if (f < 0) return grupo.left(a);
    // Only the first occurrence is cut. With sub "prop", a vehicle holding placa, then prop with
    // UF = SP, then UF = PR is reduced to placa and UF = PR, so a search for UF can meet only the
    // vehicle's own state.
    return grupo.left(a) + grupo.mid(f + fecha.size());
}

// The group's text before the start tag of a sub-group (the whole text when it has none).
QString antesDe(const QString& grupo, const char* sub)
{
    // Unlike semSubgrupo, this also drops what follows the sub-group, so it suits elements that
    // stand ahead of it. For a sender and "locColeta", the sender's own number and name remain and
    // those of the place are gone.
    const qsizetype a = grupo.indexOf(u'<' + s(sub));
    return a < 0 ? grupo : grupo.left(a);
}

// ---- The groups' tables, in the order the layout gives their elements ------------------------

constexpr Campo<TIde> kIde[] = {
    inteiro("cUF", &TIde::cUF),
    obrigatorio("cCT", &TIde::cCT),
    obrigatorio("CFOP", &TIde::CFOP),
    texto("natOp", &TIde::natOp),
    codigo<&TIde::forPag, StrTotpforPag>("forPag").antes(3),
    obrigatorio("mod", &TIde::modelo),
    inteiro("serie", &TIde::serie),
    inteiro("nCT", &TIde::nCT),
    dataHoraFuso("dhEmi", &TIde::dhEmi),
    codigo<&TIde::tpImp, StrToTpImp>("tpImp"),
    codigo<&TIde::tpEmis, StrToTpEmis>("tpEmis"),
    inteiro("cDV", &TIde::cDV),
    codigo<&TIde::tpAmb, StrToTpAmb>("tpAmb"),
    codigo<&TIde::tpCTe, StrTotpCTe>("tpCTe"),
    codigo<&TIde::procEmi, StrToprocEmi>("procEmi"),
    texto("verProc", &TIde::verProc),
    flag("indGlobalizado", &TIde::indGlobalizado).desde(3),
    texto("refCTE", &TIde::refCTe),
    inteiro("cMunEnv", &TIde::cMunEnv),
    texto("xMunEnv", &TIde::xMunEnv),
    texto("UFEnv", &TIde::UFEnv),
    codigo<&TIde::modal, StrToTpModal>("modal"),
    codigo<&TIde::tpServ, StrToTpServ>("tpServ"),
    inteiro("cMunIni", &TIde::cMunIni),
    texto("xMunIni", &TIde::xMunIni),
    texto("UFIni", &TIde::UFIni),
    inteiro("cMunFim", &TIde::cMunFim),
    texto("xMunFim", &TIde::xMunFim),
    texto("UFFim", &TIde::UFFim),
    codigo<&TIde::retira, StrToTpRetira>("retira"),
    texto("xDetRetira", &TIde::xDetRetira),
    dataHoraFuso("dhCont", &TIde::dhCont),
    texto("xJust", &TIde::xJust),
    codigo<&TIde::indIEToma, StrToindIEDest>("indIEToma").desde(3),
    dataHoraFuso("dhSaidaOrig", &TIde::dhSaidaOrig),
    dataHoraFuso("dhChegadaDest", &TIde::dhChegadaDest),
};
constexpr Campo<TinfPercursoCollectionItem> kPercurso[] = {texto("UFPer", &TinfPercursoCollectionItem::UFPer)};

// The elements of a party that every party group has.
template <typename P>
void lerParte(const Campos& c, P& p)
{
    // Being static in a template, the table exists once for each party type. P must have all five
    // members under these names; a party with further elements, such as xFant of the taker, has
    // them read by the caller.
    static constexpr Campo<P> campos[] = {cnpjcpf(&P::CNPJCPF), texto("IE", &P::IE), texto("xNome", &P::xNome),
                                          texto("fone", &P::fone), texto("email", &P::email)};
    lerCampos(c, p, campos);
}

// The other parts of the address come from LerLogradouro, which lerEndereco runs on the same
// group; this table adds postal code and country.
constexpr Campo<TEndereco> kEndereco[] = {inteiro("CEP", &TEndereco::CEP), inteiro("cPais", &TEndereco::cPais),
                                          texto("xPais", &TEndereco::xPais)};
// Here the phone takes the place of the country fields, which is why these addresses have their
// own table and function.
constexpr Campo<TEnderEmit> kEnderEmit[] = {inteiro("CEP", &TEnderEmit::CEP), texto("fone", &TEnderEmit::fone)};

// An address group (the current group) with its country.
void lerEndereco(const Campos& c, TEndereco& e)
{
    // Both reads work on the current group, so the caller must have just extracted the address
    // group. Otherwise elements of the party around it would be taken as the address.
    LerLogradouro(c, e);
    lerCampos(c, e, kEndereco);
}

// The issuer's address, and the GTV-e's places of departure and arrival, whose phone is read too
// so that a document written again keeps it.
void lerEnderEmit(const Campos& c, TEnderEmit& e)
{
    LerLogradouro(c, e);
    lerCampos(c, e, kEnderEmit);
}

// LerCompl applies this table before it goes down into fluxo, Entrega and the observations,
// because each of those extractions replaces the current group.
constexpr Campo<TCompl> kCompl[] = {texto("xCaracAd", &TCompl::xCaracAd), texto("xCaracSer", &TCompl::xCaracSer),
                                    texto("xEmi", &TCompl::xEmi), texto("origCalc", &TCompl::origCalc),
                                    texto("destCalc", &TCompl::destCalc), texto("xObs", &TCompl::xObs)};
constexpr Campo<TFluxo> kFluxo[] = {texto("xOrig", &TFluxo::xOrig), texto("xDest", &TFluxo::xDest), texto("xRota", &TFluxo::xRota)};
constexpr Campo<TPassCollectionItem> kPass[] = {texto("xPass", &TPassCollectionItem::xPass)};
// The six date and time tables store the document's own period code in tpPer or tpHor. That is
// separate from TipoData and TipoHora, which LerCompl sets from the tag of the group it finds.
constexpr Campo<TSemData> kSemData[] = {codigo<&TSemData::tpPer, StrToTpDataPeriodo>("tpPer")};
constexpr Campo<TComData> kComData[] = {codigo<&TComData::tpPer, StrToTpDataPeriodo>("tpPer"), dataDia("dProg", &TComData::dProg)};
constexpr Campo<TNoPeriodo> kNoPeriodo[] = {codigo<&TNoPeriodo::tpPer, StrToTpDataPeriodo>("tpPer"),
                                            dataDia("dIni", &TNoPeriodo::dIni), dataDia("dFim", &TNoPeriodo::dFim)};
constexpr Campo<TSemHora> kSemHora[] = {codigo<&TSemHora::tpHor, StrToTpHorarioIntervalo>("tpHor")};
constexpr Campo<TComHora> kComHora[] = {codigo<&TComHora::tpHor, StrToTpHorarioIntervalo>("tpHor"), hora("hProg", &TComHora::hProg)};
constexpr Campo<TNoInter> kNoInter[] = {codigo<&TNoInter::tpHor, StrToTpHorarioIntervalo>("tpHor"), hora("hIni", &TNoInter::hIni),
                                        hora("hFim", &TNoInter::hFim)};

constexpr Campo<TEmit> kEmit[] = {cnpjcpf(&TEmit::CNPJ), texto("IE", &TEmit::IE),
                                  texto("IEST", &TEmit::IEST), texto("xNome", &TEmit::xNome),
                                  texto("xFant", &TEmit::xFant), codigo<&TEmit::CRT, StrToCRTCTe>("CRT")};
// Number and name only; the lambda local in LerPartes adds the address of the place through
// LerLogradouro, from the same group.
constexpr Campo<TLocColeta> kLocal[] = {cnpjcpf(&TLocColeta::CNPJCPF), texto("xNome", &TLocColeta::xNome)};
// CNPJCPF and xNome are not in this table because locColeta, nested in the sender, has elements
// for the same two values. LerPartes reads them from the text that stands before the place.
constexpr Campo<TRem> kRem[] = {texto("IE", &TRem::IE), texto("xFant", &TRem::xFant), texto("fone", &TRem::fone),
                                texto("email", &TRem::email)};
// As with kRem, number and name are read apart, here because of the nested locEnt.
constexpr Campo<TDest> kDest[] = {texto("IE", &TDest::IE), texto("fone", &TDest::fone), texto("ISUF", &TDest::ISUF),
                                  texto("email", &TDest::email)};

// A carried note or other document: the elements its group holds in every layout and place.
constexpr Campo<TInfNFCollectionItem> kInfNF[] = {
    texto("nRoma", &TInfNFCollectionItem::nRoma),
    texto("nPed", &TInfNFCollectionItem::nPed),
    codigo<&TInfNFCollectionItem::modelo, StrToModeloNF>("mod"),
    texto("serie", &TInfNFCollectionItem::serie),
    bruto("nDoc", &TInfNFCollectionItem::nDoc),
    dataDia("dEmi", &TInfNFCollectionItem::dEmi),
    moeda("vBC", &TInfNFCollectionItem::vBC),
    moeda("vICMS", &TInfNFCollectionItem::vICMS),
    moeda("vBCST", &TInfNFCollectionItem::vBCST),
    moeda("vST", &TInfNFCollectionItem::vST),
    moeda("vProd", &TInfNFCollectionItem::vProd),
    moeda("vNF", &TInfNFCollectionItem::vNF),
    inteiro("nCFOP", &TInfNFCollectionItem::nCFOP),
    moeda("nPeso", &TInfNFCollectionItem::nPeso, tcDe3),
    texto("PIN", &TInfNFCollectionItem::PIN),
};
// This table, kInfNF and kInfOutros leave out dPrev because they serve two places. Under the
// sender, in layouts before 2.00, the date comes later from the road group; under infDoc,
// previsaoEUnidades reads it from the document itself.
constexpr Campo<TInfNFeCollectionItem> kInfNFe[] = {texto("chave", &TInfNFeCollectionItem::chave),
                                                    texto("PIN", &TInfNFeCollectionItem::PIN)};
constexpr Campo<TInfOutrosCollectionItem> kInfOutros[] = {
    codigo<&TInfOutrosCollectionItem::tpDoc, StrToTpDocumento>("tpDoc"),
    texto("descOutros", &TInfOutrosCollectionItem::descOutros),
    texto("nDoc", &TInfOutrosCollectionItem::nDoc),
    dataDia("dEmi", &TInfOutrosCollectionItem::dEmi),
    moeda("vDocFisc", &TInfOutrosCollectionItem::vDocFisc),
};

constexpr Campo<TinfEspecieCollectionItem> kEspecie[] = {
    codigo<&TinfEspecieCollectionItem::tpEspecie, StrToTEspecie>("tpEspecie"),
    decimal("vEspecie", &TinfEspecieCollectionItem::vEspecie),
    codigo<&TinfEspecieCollectionItem::tpNumerario, StrTotpNumerario>("tpNumerario"),
    texto("xMoedaEstr", &TinfEspecieCollectionItem::xMoedaEstr),
};
constexpr Campo<TinfVeiculoCollectionItem> kVeiculoGTV[] = {texto("placa", &TinfVeiculoCollectionItem::placa),
                                                            texto("UF", &TinfVeiculoCollectionItem::UF),
                                                            texto("RNTRC", &TinfVeiculoCollectionItem::RNTRC)};

// The tags share no name with those of the nested Comp groups (xNome, vComp), so reading them from
// the whole vPrest group cannot mix a component's value with the totals.
constexpr Campo<TVPrest> kVPrest[] = {moeda("vTPrest", &TVPrest::vTPrest), moeda("vRec", &TVPrest::vRec)};
constexpr Campo<TCompCollectionItem> kComp[] = {texto("xNome", &TCompCollectionItem::xNome), moeda("vComp", &TCompCollectionItem::vComp)};
constexpr Campo<TImp> kImp[] = {moeda("vTotTrib", &TImp::vTotTrib), texto("infAdFisco", &TImp::infAdFisco)};
constexpr Campo<TICMSUFFim> kICMSUFFim[] = {
    moeda("vBCUFFim", &TICMSUFFim::vBCUFFim),
    moeda("pFCPUFFim", &TICMSUFFim::pFCPUFFim),
    moeda("pICMSUFFim", &TICMSUFFim::pICMSUFFim),
    moeda("pICMSInter", &TICMSUFFim::pICMSInter),
    moeda("pICMSInterPart", &TICMSUFFim::pICMSInterPart),
    moeda("vFCPUFFim", &TICMSUFFim::vFCPUFFim),
    moeda("vICMSUFFim", &TICMSUFFim::vICMSUFFim),
    moeda("vICMSUFIni", &TICMSUFFim::vICMSUFIni),
};
constexpr Campo<TinfTribFed> kTribFed[] = {moeda("vPIS", &TinfTribFed::vPIS), moeda("vCOFINS", &TinfTribFed::vCOFINS),
                                           moeda("vIR", &TinfTribFed::vIR), moeda("vINSS", &TinfTribFed::vINSS),
                                           moeda("vCSLL", &TinfTribFed::vCSLL)};

// The situation tables read CST although LerICMS has looked at it already: LerICMS compares the
// raw text to decide whether the group is read at all, and the table then stores the converted
// code in the group's own member.
constexpr Campo<TCST00> kICMS00[] = {codigo<&TCST00::CST, StrToCSTICMS>("CST"), moeda("vBC", &TCST00::vBC),
                                     moeda("pICMS", &TCST00::pICMS), moeda("vICMS", &TCST00::vICMS)};
constexpr Campo<TCST20> kICMS20[] = {codigo<&TCST20::CST, StrToCSTICMS>("CST"), moeda("pRedBC", &TCST20::pRedBC),
                                     moeda("vBC", &TCST20::vBC), moeda("pICMS", &TCST20::pICMS), moeda("vICMS", &TCST20::vICMS)};
constexpr Campo<TCST45> kICMS45[] = {codigo<&TCST45::CST, StrToCSTICMS>("CST")};
constexpr Campo<TCST60> kICMS60[] = {codigo<&TCST60::CST, StrToCSTICMS>("CST"), moeda("vBCSTRet", &TCST60::vBCSTRet),
                                     moeda("vICMSSTRet", &TCST60::vICMSSTRet), moeda("pICMSSTRet", &TCST60::pICMSSTRet),
                                     moeda("vCred", &TCST60::vCred)};
constexpr Campo<TCST90> kICMS90[] = {codigo<&TCST90::CST, StrToCSTICMS>("CST"), moeda("pRedBC", &TCST90::pRedBC),
                                     moeda("vBC", &TCST90::vBC), moeda("pICMS", &TCST90::pICMS), moeda("vICMS", &TCST90::vICMS),
                                     moeda("vCred", &TCST90::vCred)};
// This group carries CST 90, just as ICMS90 does, so the code cannot tell the two apart. LerICMS
// goes by the tag and sets cstICMSOutraUF.
constexpr Campo<TICMSOutraUF> kICMSOutraUF[] = {
    codigo<&TICMSOutraUF::CST, StrToCSTICMS>("CST"), moeda("pRedBCOutraUF", &TICMSOutraUF::pRedBCOutraUF),
    moeda("vBCOutraUF", &TICMSOutraUF::vBCOutraUF), moeda("pICMSOutraUF", &TICMSOutraUF::pICMSOutraUF),
    moeda("vICMSOutraUF", &TICMSOutraUF::vICMSOutraUF)};
// CST is read from layout 3.00 on, so LerICMS cannot rely on the code here and settles this
// situation by the presence of the group.
constexpr Campo<TICMSSN> kICMSSN[] = {codigo<&TICMSSN::CST, StrToCSTICMS>("CST").desde(3), inteiro("indSN", &TICMSSN::indSN)};

// A cargo quantity, not an amount of money, so it is read with tcDe4, as are qCarga in kInfQ and
// in the GTV-e detail.
constexpr Campo<TinfServico> kServico[] = {texto("xDescServ", &TinfServico::xDescServ), moeda("qCarga", &TinfServico::qCarga, tcDe4)};
constexpr Campo<TinfDocRefCollectionItem> kDocRef[] = {
    bruto("nDoc", &TinfDocRefCollectionItem::nDoc), texto("serie", &TinfDocRefCollectionItem::serie),
    texto("subserie", &TinfDocRefCollectionItem::subserie), dataDia("dEmi", &TinfDocRefCollectionItem::dEmi),
    moeda("vDoc", &TinfDocRefCollectionItem::vDoc), texto("chBPe", &TinfDocRefCollectionItem::chBPe)};
constexpr Campo<TInfCarga> kCarga[] = {moeda("vCarga", &TInfCarga::vCarga), texto("proPred", &TInfCarga::proPred),
                                       texto("xOutCat", &TInfCarga::xOutCat), moeda("vCargaAverb", &TInfCarga::vCargaAverb)};
// cUnid is not in this table because its value must be checked against a range before it is cast;
// LerInfCTeNorm does that ahead of these fields.
constexpr Campo<TInfQCollectionItem> kInfQ[] = {texto("tpMed", &TInfQCollectionItem::tpMed),
                                                moeda("qCarga", &TInfQCollectionItem::qCarga, tcDe4)};
constexpr Campo<TSegCollectionItem> kSeg[] = {
    codigo<&TSegCollectionItem::respSeg, StrToTpRspSeguro>("respSeg"), texto("xSeg", &TSegCollectionItem::xSeg),
    texto("nApol", &TSegCollectionItem::nApol), texto("nAver", &TSegCollectionItem::nAver),
    moeda("vCarga", &TSegCollectionItem::vCarga)};
// This tariff is read with tcDe6, while the vTar of the air tariff in kTarifa uses the default
// format. The two share a tag but not a precision, so the tables are not interchangeable.
constexpr Campo<TDuto> kDuto[] = {moeda("vTar", &TDuto::vTar, tcDe6), dataDia("dIni", &TDuto::dIni), dataDia("dFim", &TDuto::dFim)};
constexpr Campo<TMultimodal> kMultimodal[] = {
    texto("COTM", &TMultimodal::COTM), codigo<&TMultimodal::indNegociavel, StrToindNegociavel>("indNegociavel"),
    texto("xSeg", &TMultimodal::xSeg), texto("CNPJ", &TMultimodal::CNPJ),
    texto("nApol", &TMultimodal::nApol), texto("nAver", &TMultimodal::nAver)};
constexpr Campo<TPeriCollectionItem> kPeri[] = {
    texto("nONU", &TPeriCollectionItem::nONU), texto("xNomeAE", &TPeriCollectionItem::xNomeAE),
    texto("xClaRisco", &TPeriCollectionItem::xClaRisco), texto("grEmb", &TPeriCollectionItem::grEmb),
    texto("qTotProd", &TPeriCollectionItem::qTotProd), texto("qVolTipo", &TPeriCollectionItem::qVolTipo),
    texto("pontoFulgor", &TPeriCollectionItem::pontoFulgor), texto("qTotEmb", &TPeriCollectionItem::qTotEmb),
    codigo<&TPeriCollectionItem::uniAP, StrToUniMed>("uniAP")};
constexpr Campo<TVeicNovosCollectionItem> kVeicNovos[] = {
    texto("chassi", &TVeicNovosCollectionItem::chassi), texto("cCor", &TVeicNovosCollectionItem::cCor),
    texto("xCor", &TVeicNovosCollectionItem::xCor), texto("cMod", &TVeicNovosCollectionItem::cMod),
    moeda("vUnit", &TVeicNovosCollectionItem::vUnit), moeda("vFrete", &TVeicNovosCollectionItem::vFrete)};
// The fields are taken from the whole cobr group, as LerInfCTeNorm does not extract a group for
// the invoice. That works because none of these four tags is used by dup, whose elements are nDup,
// dVenc and vDup.
constexpr Campo<TFat> kFat[] = {texto("nFat", &TFat::nFat), moeda("vOrig", &TFat::vOrig), moeda("vDesc", &TFat::vDesc),
                                moeda("vLiq", &TFat::vLiq)};
constexpr Campo<TDupCollectionItem> kDup[] = {texto("nDup", &TDupCollectionItem::nDup), dataDia("dVenc", &TDupCollectionItem::dVenc),
                                              moeda("vDup", &TDupCollectionItem::vDup)};
constexpr Campo<TinfGTVeCollectionItem> kGTVe[] = {texto("chCTe", &TinfGTVeCollectionItem::chCTe)};
constexpr Campo<TinfGTVeCompCollectionItem> kGTVeComp[] = {
    codigo<&TinfGTVeCompCollectionItem::tpComp, StrTotpComp>("tpComp"), moeda("vComp", &TinfGTVeCompCollectionItem::vComp),
    texto("xComp", &TinfGTVeCompCollectionItem::xComp)};
constexpr Campo<TinfCTeMultimodalCollectionItem> kMultimodalVinc[] = {
    texto("chCTeMultimodal", &TinfCTeMultimodalCollectionItem::chCTeMultimodal)};

constexpr Campo<TEmiDocAntCollectionItem> kEmiDocAnt[] = {
    cnpjcpf(&TEmiDocAntCollectionItem::CNPJCPF), texto("IE", &TEmiDocAntCollectionItem::IE),
    texto("UF", &TEmiDocAntCollectionItem::UF), texto("xNome", &TEmiDocAntCollectionItem::xNome)};
constexpr Campo<TIdDocAntPapCollectionItem> kDocAntPap[] = {
    codigo<&TIdDocAntPapCollectionItem::tpDoc, StrToTpDocumentoAnterior>("tpDoc"),
    texto("serie", &TIdDocAntPapCollectionItem::serie), texto("subser", &TIdDocAntPapCollectionItem::subser),
    texto("nDoc", &TIdDocAntPapCollectionItem::nDoc), dataDia("dEmi", &TIdDocAntPapCollectionItem::dEmi)};
// The electronic previous document's key: a different element from layout 3.00 on.
constexpr Campo<TIdDocAntEleCollectionItem> kDocAntEle[] = {texto("chave", &TIdDocAntEleCollectionItem::chave).antes(3),
                                                            texto("chCTe", &TIdDocAntEleCollectionItem::chCTe).desde(3)};

constexpr Campo<TRodo> kRodo[] = {texto("RNTRC", &TRodo::RNTRC), dataDia("dPrev", &TRodo::dPrev),
                                  codigo<&TRodo::lota, StrToTpLotacao>("lota"), texto("CIOT", &TRodo::CIOT)};
constexpr Campo<TOccCollectionItem> kOcc[] = {texto("serie", &TOccCollectionItem::serie), inteiro("nOcc", &TOccCollectionItem::nOcc),
                                              dataDia("dEmi", &TOccCollectionItem::dEmi)};
constexpr Campo<TEmiOCC> kEmiOcc[] = {texto("CNPJ", &TEmiOCC::CNPJ), texto("cInt", &TEmiOCC::cInt), texto("IE", &TEmiOCC::IE),
                                      texto("UF", &TEmiOCC::UF), texto("fone", &TEmiOCC::fone)};
constexpr Campo<TValePedCollectionItem> kValePed[] = {
    texto("CNPJForn", &TValePedCollectionItem::CNPJForn), texto("nCompra", &TValePedCollectionItem::nCompra),
    texto("CNPJPg", &TValePedCollectionItem::CNPJPg), moeda("vValePed", &TValePedCollectionItem::vValePed)};
// UF is left out because the owner's group prop, nested in veic, has a UF as well. LerRodo reads
// the vehicle's state from a text without prop.
constexpr Campo<TVeicCollectionItem> kVeic[] = {
    texto("cInt", &TVeicCollectionItem::cInt),
    texto("RENAVAM", &TVeicCollectionItem::RENAVAM),
    texto("placa", &TVeicCollectionItem::placa),
    inteiro("tara", &TVeicCollectionItem::tara),
    inteiro("capKG", &TVeicCollectionItem::capKG),
    inteiro("capM3", &TVeicCollectionItem::capM3),
    codigo<&TVeicCollectionItem::tpProp, StrToTpPropriedade>("tpProp"),
    codigo<&TVeicCollectionItem::tpVeic, StrToTpVeiculo>("tpVeic"),
    codigo<&TVeicCollectionItem::tpRod, StrToTpRodado>("tpRod"),
    codigo<&TVeicCollectionItem::tpCar, StrToTpCarroceria>("tpCar"),
};
constexpr Campo<TProp> kProp[] = {cnpjcpf(&TProp::CNPJCPF), texto("RNTRC", &TProp::RNTRC), texto("xNome", &TProp::xNome),
                                  texto("IE", &TProp::IE), texto("UF", &TProp::UF), codigo<&TProp::tpProp, StrToTpProp>("tpProp")};
constexpr Campo<TLacreCollectionItem> kLacre[] = {texto("nLacre", &TLacreCollectionItem::nLacre)};
constexpr Campo<TMotoCollectionItem> kMoto[] = {texto("xNome", &TMotoCollectionItem::xNome), texto("CPF", &TMotoCollectionItem::CPF)};

// TAF and NroRegEstadual occur again in the vehicle owner's group (see kPropOS), so LerRodoOS
// applies this table to a text from which veic has been cut.
constexpr Campo<TRodoOS> kRodoOS[] = {texto("TAF", &TRodoOS::TAF), texto("NroRegEstadual", &TRodoOS::NroRegEstadual)};
// UF is read apart, for the same reason as in kVeic.
constexpr Campo<TVeicOS> kVeicOS[] = {texto("placa", &TVeicOS::placa), texto("RENAVAM", &TVeicOS::RENAVAM)};
constexpr Campo<TPropOS> kPropOS[] = {cnpjcpf(&TPropOS::CNPJCPF), texto("TAF", &TPropOS::TAF),
                                      texto("NroRegEstadual", &TPropOS::NroRegEstadual), texto("xNome", &TPropOS::xNome),
                                      texto("IE", &TPropOS::IE), texto("UF", &TPropOS::UF),
                                      codigo<&TPropOS::tpProp, StrToTpProp>("tpProp")};
constexpr Campo<TinfFretamento> kFretamento[] = {codigo<&TinfFretamento::tpFretamento, StrToTpFretamento>("tpFretamento"),
                                                 dataHoraFuso("dhViagem", &TinfFretamento::dhViagem)};

constexpr Campo<TAereo> kAereo[] = {inteiro("nMinu", &TAereo::nMinu), texto("nOCA", &TAereo::nOCA),
                                    dataDia("dPrevAereo", &TAereo::dPrevAereo), texto("xLAgEmi", &TAereo::xLAgEmi),
                                    texto("IdT", &TAereo::IdT)};
constexpr Campo<TTarifa> kTarifa[] = {texto("CL", &TTarifa::CL), texto("cTar", &TTarifa::cTar), moeda("vTar", &TTarifa::vTar)};
constexpr Campo<TNatCarga> kNatCarga[] = {texto("xDime", &TNatCarga::xDime), texto("cIMP", &TNatCarga::cIMP)};

constexpr Campo<TAquav> kAquav[] = {
    moeda("vPrest", &TAquav::vPrest), moeda("vAFRMM", &TAquav::vAFRMM), texto("nBooking", &TAquav::nBooking),
    texto("nCtrl", &TAquav::nCtrl), texto("xNavio", &TAquav::xNavio), texto("nViag", &TAquav::nViag),
    codigo<&TAquav::direc, StrToTpDirecao>("direc"), texto("prtEmb", &TAquav::prtEmb), texto("prtTrans", &TAquav::prtTrans),
    texto("prtDest", &TAquav::prtDest), codigo<&TAquav::tpNav, StrToTpNavegacao>("tpNav"), texto("irin", &TAquav::irin)};
constexpr Campo<TBalsaCollectionItem> kBalsa[] = {texto("xBalsa", &TBalsaCollectionItem::xBalsa)};
constexpr Campo<TdetContCollectionItem> kDetCont[] = {texto("nCont", &TdetContCollectionItem::nCont)};
constexpr Campo<TInfNFAquavCollectionItem> kNFAquav[] = {texto("serie", &TInfNFAquavCollectionItem::serie),
                                                         texto("nDoc", &TInfNFAquavCollectionItem::nDoc),
                                                         decimal("unidRat", &TInfNFAquavCollectionItem::unidRat)};
constexpr Campo<TInfNFeAquavCollectionItem> kNFeAquav[] = {texto("chave", &TInfNFeAquavCollectionItem::chave),
                                                           decimal("unidRat", &TInfNFeAquavCollectionItem::unidRat)};

// The freight value sits in the railway group up to layout 2.00 and in the mutual traffic from 3.00.
constexpr Campo<TFerrov> kFerrov[] = {codigo<&TFerrov::tpTraf, StrToTpTrafego>("tpTraf"), texto("fluxo", &TFerrov::fluxo),
                                      texto("idTrem", &TFerrov::idTrem), moeda("vFrete", &TFerrov::vFrete).antes(3)};
// The freight value found in the mutual traffic is stored in TFerrov, not in TTrafMut, so it
// cannot be a row here. LerFerrov reads it right after this table, while trafMut is still the
// current group.
constexpr Campo<TTrafMut> kTrafMut[] = {codigo<&TTrafMut::respFat, StrToTrafegoMutuo>("respFat"),
                                        codigo<&TTrafMut::ferrEmi, StrToTrafegoMutuo>("ferrEmi"),
                                        texto("chCTeFerroOrigem", &TTrafMut::chCTeFerroOrigem).desde(3)};
constexpr Campo<TFerroEnvCollectionItem> kFerroEnv[] = {
    texto("CNPJ", &TFerroEnvCollectionItem::CNPJ), texto("cInt", &TFerroEnvCollectionItem::cInt),
    texto("IE", &TFerroEnvCollectionItem::IE), texto("xNome", &TFerroEnvCollectionItem::xNome)};
constexpr Campo<TEnderFerro> kEnderFerro[] = {inteiro("CEP", &TEnderFerro::CEP)};
constexpr Campo<TDetVagCollectionItem> kDetVag[] = {
    inteiro("nVag", &TDetVagCollectionItem::nVag), moeda("cap", &TDetVagCollectionItem::cap),
    texto("tpVag", &TDetVagCollectionItem::tpVag), moeda("pesoR", &TDetVagCollectionItem::pesoR),
    moeda("pesoBC", &TDetVagCollectionItem::pesoBC)};

constexpr Campo<TInfCteSub> kCteSub[] = {texto("chCte", &TInfCteSub::chCte), texto("refCteAnu", &TInfCteSub::refCteAnu).desde(3),
                                         codigo<&TInfCteSub::indAlteraToma, StrToTIndicador>("indAlteraToma").opcional()};
// A third kind of reference, refNF, is a group with several elements of its own; LerInfCteSub
// reads it one level further down with kRefNF.
constexpr Campo<TTomaICMS> kTomaICMS[] = {texto("refNFe", &TTomaICMS::refNFe), texto("refCte", &TTomaICMS::refCte)};
constexpr Campo<TRefNF> kRefNF[] = {cnpjcpf(&TRefNF::CNPJCPF), texto("mod", &TRefNF::modelo),
                                    inteiro("serie", &TRefNF::serie), inteiro("subserie", &TRefNF::subserie),
                                    inteiro("nro", &TRefNF::nro), moeda("valor", &TRefNF::valor),
                                    dataDia("dEmi", &TRefNF::dEmi)};

// The completed document's key: a different element from layout 3.00 on.
constexpr Campo<TInfCteComp> kCteComp[] = {texto("chave", &TInfCteComp::chave).antes(3), texto("chCTe", &TInfCteComp::chave).desde(3)};
constexpr Campo<TInfCteAnu> kCteAnu[] = {texto("chCte", &TInfCteAnu::chCTe), dataDia("dEmi", &TInfCteAnu::dEmi)};
// Id is missing here because it is an attribute of infProt and not an element; LerProtocolo takes
// it separately.
constexpr Campo<TProcCTe> kProtocolo[] = {
    codigo<&TProcCTe::tpAmb, StrToTpAmb>("tpAmb"), texto("verAplic", &TProcCTe::verAplic), texto("chCTe", &TProcCTe::chCTe),
    dataHoraFuso("dhRecbto", &TProcCTe::dhRecbto), texto("nProt", &TProcCTe::nProt), texto("digVal", &TProcCTe::digVal),
    inteiro("cStat", &TProcCTe::cStat), texto("xMotivo", &TProcCTe::xMotivo), inteiro("cMsg", &TProcCTe::cMsg),
    texto("xMsg", &TProcCTe::xMsg)};

} // namespace

// Puts the defaults back so that reading a second document into the same object keeps nothing of
// the first. The readers skip a group the new document does not have, so without this step its old
// values would stay. A member added to TCTe and filled by a reader has to be reset here too.
void TCTeR::RestaurarPadroes(TCTe& m)
{
    m.infCTe = TInfCTe {};
    m.ide = TIde {};
    m.Compl = TCompl {};
    m.Emit = TEmit {};
    m.toma = TToma {};
    m.rem = TRem {};
    m.exped = TExped {};
    m.receb = TReceb {};
    m.dest = TDest {};
    m.vPrest = TVPrest {};
    m.imp = TImp {};
    m.infCTeNorm = TInfCTeNorm {};
    m.infCteComp = TInfCteComp {};
    m.infCteAnu = TInfCteAnu {};
    m.autXML.Clear();
    m.infRespTec = TinfRespTec {};
    m.infCTeSupl = TinfCTeSupl {};
    m.origem = TEnderEmit {};
    m.destino = TEnderEmit {};
    m.detGTV = TdetGTV {};
    // The protocol is cleared member by member, so a field added to kProtocolo needs a line here
    // as well. Without it, a document that has no protCTe would keep the value of the document
    // read before.
    TProcCTe& p = m.procCTe;
    p.tpAmb = TpcnTipoAmbiente::taProducao;
    p.verAplic.clear();
    p.chCTe.clear();
    p.dhRecbto = QDateTime();
    p.nProt.clear();
    p.digVal.clear();
    p.cStat = 0;
    p.xMotivo.clear();
    p.Id.clear();
    p.cMsg = 0;
    p.xMsg.clear();
    m.signature.Clear();
}

// Returns true at the end; a missing Id or version leaves by exception, with the object already
// reset. The order of the readers matters: the version must be known before tables with antes or
// desde are used, and LerPartes must precede LerInfCTeNorm, because in layouts before 2.00 LerRodo
// puts dates on the documents that LerPartes has stored.
bool TCTeR::LerXml()
{
    TCTe& m = *CTe;
    const QString documento = Leitor.Arquivo;
    // Called ahead of the reset, so that a document stopped here by an exception leaves the object
    // with its earlier content.
    leitura::RecusarDeclaracoes(documento);
    RestaurarPadroes(m);
    Leitor.Grupo = documento;

    m.infCTe.Id = leitura::atributoApos(documento, QStringLiteral("infCte"), QStringLiteral("Id="));
    // An Id without a digit counts as missing, so both an empty attribute and a bare prefix such
    // as CTe end the reading here.
    if (!leitura::temDigito(m.infCTe.Id)) throw Erro(QStringLiteral("Não encontrei o atributo: Id"));
    QString v = leitura::atributoApos(documento, QStringLiteral("infCte"), QStringLiteral("versao="));
    v.replace(u',', u'.');
    bool ok = false;
    m.infCTe.versao = v.trimmed().toDouble(&ok);
    if (!ok) {
        m.infCTe.versao = -1;
        throw Erro(QStringLiteral("Não encontrei o atributo: versao"));
    }

    LerIde();
    LerCompl();
    LerPartes();
    LerGTV();
    LerValoresEImpostos();
    // The group is optional: a document that completes or annuls another can carry infCteComp or
    // infCteAnu instead, and LerFechamento reads those.
    if (!Leitor.rExtrai(1, QStringLiteral("infCTeNorm")).isEmpty()) LerInfCTeNorm();
    LerFechamento(documento);
    return true;
}

void TCTeR::LerIde()
{
    TCTe& m = *CTe;
    const Campos c {Leitor};
    bool ok = false;
    if (Leitor.rExtrai(1, QStringLiteral("ide")).isEmpty()) return;
    TIde& i = m.ide;
    lerCampos(c, i, kIde, versao());
    lerLista(c, 2, "infPercurso", i.infPercurso, kPercurso);

    // The taker by role: toma03 (older layouts), toma3, or toma (CT-e OS and GTV-e), whose code
    // element has the group's own name.
    bool porPapel = false;
    // The first of the three tags that is present decides, and the loop then stops. porPapel
    // remembers that a role was named, which the block for toma4 needs further down.
    for (const char* grupo : {"toma03", "toma3", "toma"}) {
        const QString g = Leitor.rExtrai(2, s(grupo));
        if (g.isEmpty()) continue;
        porPapel = true;
        if (qstrcmp(grupo, "toma") == 0) {
            TLeitor interno;
            // The group text opens with its own start tag, which has the same name as the code
            // element inside. Dropping the first character breaks that tag, so the search for toma
            // meets the inner element with the code. A separate reader holds the shortened text
            // and Leitor keeps its group.
            interno.Grupo = g.mid(1);
            i.toma03.Toma = StrToTpTomador(ok, interno.rCampo(tcStr, QStringLiteral("toma")).toString());
        } else {
            i.toma03.Toma = StrToTpTomador(ok, c.texto("toma"));
        }
        break;
    }
    // Both tags fill toma4, and the first one present is used. With toma4 alone, its code goes to
    // toma4.toma and to toma03.Toma; with toma3 also in the document, toma03.Toma keeps the role
    // read above.
    for (const char* grupo : {"toma4", "tomaTerceiro"}) {
        if (Leitor.rExtrai(2, s(grupo)).isEmpty()) continue;
        TToma4& t = i.toma4;
        t.toma = StrToTpTomador(ok, c.texto("toma"));
        // The other party's code stands for the taker unless the document also names one by role.
        if (!porPapel) i.toma03.Toma = t.toma;
        // The taker's number, name and xFant are read before enderToma is extracted, because from
        // then on c reads from the address group.
        lerParte(c, t);
        t.xFant = c.texto("xFant");
        if (!Leitor.rExtrai(3, QStringLiteral("enderToma")).isEmpty()) lerEndereco(c, t.enderToma);
        break;
    }
}

void TCTeR::LerCompl()
{
    TCompl& k = CTe->Compl;
    const Campos c {Leitor};
    // A document without delivery data has none: the writer's own defaults would otherwise add a
    // delivery group the document never had.
    k.Entrega.TipoData = TpcteTipoDataPeriodo::tdNaoInformado;
    // Both kinds are set ahead of the return below, so a document without compl is covered as well
    // as one whose compl has no Entrega.
    k.Entrega.TipoHora = TpcteTipoHorarioIntervalo::thNaoInformado;
    if (Leitor.rExtrai(1, QStringLiteral("compl")).isEmpty()) return;
    lerCampos(c, k, kCompl);

    if (lerGrupo(c, 2, "fluxo", k.fluxo, kFluxo)) lerLista(c, 3, "pass", k.fluxo.pass, kPass);

    // The delivery's date and time groups: the one present says which kind the document gives
    // (said before its elements are read, as a date that fails leaves it said).
    TEntrega& e = k.Entrega;
    if (!Leitor.rExtrai(2, QStringLiteral("Entrega")).isEmpty()) {
        auto grupo = [&](const char* tag, auto& tipo, auto qual, auto& destino, const auto& tabela) {
            if (Leitor.rExtrai(3, s(tag)).isEmpty()) return;
            tipo = qual;
            lerCampos(c, destino, tabela);
        };
        // A document with comData and noInter ends with tdNaData and thNoIntervalo. If neither of
        // the three groups for a side is present, that side stays not informed; if two were
        // present, the later call here would set the kind.
        grupo("semData", e.TipoData, TpcteTipoDataPeriodo::tdSemData, e.semData, kSemData);
        grupo("comData", e.TipoData, TpcteTipoDataPeriodo::tdNaData, e.comData, kComData);
        grupo("noPeriodo", e.TipoData, TpcteTipoDataPeriodo::tdNoPeriodo, e.noPeriodo, kNoPeriodo);
        grupo("semHora", e.TipoHora, TpcteTipoHorarioIntervalo::thSemHorario, e.semHora, kSemHora);
        grupo("comHora", e.TipoHora, TpcteTipoHorarioIntervalo::thNoHorario, e.comHora, kComHora);
        grupo("noInter", e.TipoHora, TpcteTipoHorarioIntervalo::thNoIntervalo, e.noInter, kNoInter);
    }

    // Each observation takes its field name from its own start tag.
    auto observacoes = [&](const char* grupo, TObsContCollection& lista) {
        // Occurrences are numbered from 1, and the loop ends at the first number for which nothing
        // is found. The extraction in the condition also makes that occurrence the current group,
        // which the body then relies on for both the attribute and the text.
        for (int n = 1; !Leitor.rExtrai(2, s(grupo), {}, n).isEmpty(); ++n) {
            auto& o = lista.New();
            o.xCampo = atributoDoGrupo(Leitor.Grupo, "xCampo");
            o.xTexto = c.texto("xTexto");
        }
    };
    observacoes("ObsCont", k.ObsCont);
    observacoes("ObsFisco", k.ObsFisco);
}

void TCTeR::LerPartes()
{
    TCTe& m = *CTe;
    const Campos c {Leitor};

    // The left side reads the issuer's own fields while emit is the current group, and tells
    // whether emit exists. Only then does the right side extract enderEmit, so an address is not
    // looked for without an issuer.
    if (lerGrupo(c, 1, "emit", m.Emit, kEmit) && !Leitor.rExtrai(2, QStringLiteral("enderEmit")).isEmpty())
        lerEnderEmit(c, m.Emit.enderEmit);

    // The CT-e OS taker; the writer gives it in every layout, so it is read in every layout.
    if (!Leitor.rExtrai(1, QStringLiteral("toma")).isEmpty()) {
        lerParte(c, m.toma);
        m.toma.xFant = c.texto("xFant");
        if (!Leitor.rExtrai(2, QStringLiteral("enderToma")).isEmpty()) lerEndereco(c, m.toma.enderToma);
    }

    auto local = [&](TLocColeta& l) {
        lerCampos(c, l, kLocal);
        LerLogradouro(c, l);
    };
    // Number and name of a party that also holds a place group: those of the place do not count.
    auto numeroENome = [&](const char* lugar, QString& cnpjcpf, QString& nome) {
        // A second reader gets the shortened text, so that Leitor keeps the full party group for
        // the kRem or kDest read that follows. A sender without a name of its own stays without
        // one instead of getting the name of the place.
        TLeitor antes;
        antes.Grupo = antesDe(Leitor.Grupo, lugar);
        cnpjcpf = antes.rCampoCNPJCPF();
        nome = antes.rCampo(tcStr, QStringLiteral("xNome")).toString();
    };

    if (!Leitor.rExtrai(1, QStringLiteral("rem")).isEmpty()) {
        TRem& r = m.rem;
        numeroENome("locColeta", r.CNPJCPF, r.xNome);
        lerCampos(c, r, kRem);
        if (!Leitor.rExtrai(2, QStringLiteral("enderReme")).isEmpty()) lerEndereco(c, r.enderReme);
        if (!Leitor.rExtrai(2, QStringLiteral("locColeta")).isEmpty()) local(r.locColeta);
        // The list of electronic notes is emptied here in every layout that has a sender;
        // LerDocumentosDoRemetente empties the other two lists itself. Its call must stay inside
        // this block, because the level 2 searches need rem as the enclosing group and exped is
        // extracted next.
        m.infCTeNorm.infDoc.infNFe.Clear();
        if (versao() < 2) LerDocumentosDoRemetente();
    }
    if (!Leitor.rExtrai(1, QStringLiteral("exped")).isEmpty()) {
        lerParte(c, m.exped);
        if (!Leitor.rExtrai(2, QStringLiteral("enderExped")).isEmpty()) lerEndereco(c, m.exped.enderExped);
    }
    if (!Leitor.rExtrai(1, QStringLiteral("receb")).isEmpty()) {
        lerParte(c, m.receb);
        if (!Leitor.rExtrai(2, QStringLiteral("enderReceb")).isEmpty()) lerEndereco(c, m.receb.enderReceb);
    }
    if (!Leitor.rExtrai(1, QStringLiteral("dest")).isEmpty()) {
        TDest& d = m.dest;
        numeroENome("locEnt", d.CNPJCPF, d.xNome);
        lerCampos(c, d, kDest);
        if (!Leitor.rExtrai(2, QStringLiteral("enderDest")).isEmpty()) lerEndereco(c, d.enderDest);
        if (!Leitor.rExtrai(2, QStringLiteral("locEnt")).isEmpty()) local(d.locEnt);
    }
    if (!Leitor.rExtrai(1, QStringLiteral("origem")).isEmpty()) lerEnderEmit(c, m.origem);
    if (!Leitor.rExtrai(1, QStringLiteral("destino")).isEmpty()) lerEnderEmit(c, m.destino);
}

// Stores the sender's documents in infCTeNorm.infDoc, the same lists LerInfDoc fills for documents
// that have that group, so code using the object finds them in one place. The expected delivery
// date is not read here; LerRodo supplies it.
void TCTeR::LerDocumentosDoRemetente()
{
    TInfDoc& d = CTe->infCTeNorm.infDoc;
    const Campos c {Leitor};
    d.infNF.Clear();
    d.infOutros.Clear();
    lerLista(c, 2, "infNFe", d.infNFe, kInfNFe);
    lerLista(c, 2, "infNF", d.infNF, kInfNF);
    lerLista(c, 2, "infOutros", d.infOutros, kInfOutros);
}

void TCTeR::LerGTV()
{
    TdetGTV& g = CTe->detGTV;
    const Campos c {Leitor};
    if (Leitor.rExtrai(1, QStringLiteral("detGTV")).isEmpty()) return;
    // Read first, while detGTV is still the current group; the two lists below move Leitor on to
    // their own items.
    g.qCarga = c.decimal("qCarga", tcDe4);
    lerLista(c, 2, "infEspecie", g.infEspecie, kEspecie);
    lerLista(c, 2, "infVeiculo", g.infVeiculo, kVeiculoGTV);
}

void TCTeR::LerValoresEImpostos()
{
    TCTe& m = *CTe;
    const Campos c {Leitor};
    if (lerGrupo(c, 1, "vPrest", m.vPrest, kVPrest)) lerLista(c, 2, "Comp", m.vPrest.Comp, kComp);
    // Without imp there is no tax to read, so the three sub-groups are not looked for and keep the
    // defaults from RestaurarPadroes.
    if (!lerGrupo(c, 1, "imp", m.imp, kImp)) return;
    if (!Leitor.rExtrai(2, QStringLiteral("ICMS")).isEmpty()) LerICMS();
    lerGrupo(c, 2, "ICMSUFFim", m.imp.ICMSUFFim, kICMSUFFim);
    lerGrupo(c, 2, "infTribFed", m.imp.infTribFed, kTribFed);
}

// Sets SituTrib from the tag and the CST text together. ICMS45 with CST 41 fills i.ICMS45 and
// gives cst41, while ICMSOutraUF with CST 90 gives cstICMSOutraUF and not cst90.
void TCTeR::LerICMS()
{
    TICMS& i = CTe->imp.ICMS;
    const Campos c {Leitor};
    // A situation group is read only when its CST is one the group carries; the situation is the
    // last group read.
    bool algum = false;
    // Gives back the CST text when it is in csts and the table was read, and an empty string when
    // the group is absent or has another code. algum is set by the presence of the group, before
    // the code is compared.
    auto grupo = [&](const char* tag, std::initializer_list<const char*> csts, auto& destino, const auto& tabela) -> QString {
        if (Leitor.rExtrai(3, s(tag)).isEmpty()) return {};
        algum = true;
        const QString cst = c.texto("CST");
        for (const char* aceito : csts)
            if (cst == QLatin1StringView(aceito)) {
                lerCampos(c, destino, tabela, versao());
                return cst;
            }
        return {};
    };
    if (!grupo("ICMS00", {"00"}, i.ICMS00, kICMS00).isEmpty()) i.SituTrib = TpcnCSTIcms::cst00;
    if (!grupo("ICMS20", {"20"}, i.ICMS20, kICMS20).isEmpty()) i.SituTrib = TpcnCSTIcms::cst20;
    // The one group that stands for several situations, so the returned text is needed and not
    // just the fact that it was read. The last branch can be cst51 without a test, as grupo lets
    // through nothing but 40, 41 and 51.
    if (const QString cst = grupo("ICMS45", {"40", "41", "51"}, i.ICMS45, kICMS45); !cst.isEmpty())
        i.SituTrib = cst == u"40" ? TpcnCSTIcms::cst40 : cst == u"41" ? TpcnCSTIcms::cst41
                                                                      : TpcnCSTIcms::cst51;
    if (!grupo("ICMS60", {"60"}, i.ICMS60, kICMS60).isEmpty()) i.SituTrib = TpcnCSTIcms::cst60;
    if (!grupo("ICMS90", {"90"}, i.ICMS90, kICMS90).isEmpty()) i.SituTrib = TpcnCSTIcms::cst90;
    if (!grupo("ICMSOutraUF", {"90"}, i.ICMSOutraUF, kICMSOutraUF).isEmpty()) i.SituTrib = TpcnCSTIcms::cstICMSOutraUF;
    if (lerGrupo(c, 3, "ICMSSN", i.ICMSSN, kICMSSN, versao())) {
        algum = true;
        i.SituTrib = TpcnCSTIcms::cstICMSSN;
    }
    // An ICMS group holding no situation group says no situation: it is not taken for the first.
    if (!algum) i.SituTrib = TpcnCSTIcms::cstVazio;
}

// Goes through the content of a normal document one level 2 group after another. refCTeCanc is an
// element of infCTeNorm itself and so is read first, while that group is current. infDoc has to
// come before rodo, because LerRodo may write dates into the document lists.
void TCTeR::LerInfCTeNorm()
{
    TInfCTeNorm& n = CTe->infCTeNorm;
    const Campos c {Leitor};
    n.refCTeCanc = c.texto("refCTeCanc");
    lerGrupo(c, 2, "infServico", n.infServico, kServico);
    n.infDocRef.Clear();
    lerLista(c, 2, "infDocRef", n.infDocRef, kDocRef);
    if (lerGrupo(c, 2, "infCarga", n.infCarga, kCarga)) {
        for (int k = 1; !Leitor.rExtrai(3, QStringLiteral("infQ"), {}, k).isEmpty(); ++k) {
            auto& q = n.infCarga.infQ.New();
            const int unidade = c.inteiroObrigatorio("cUnid");
            // The number is cast straight to TUnidMed below, so this test keeps anything outside 0
            // to 5 from being stored as a unit: "01" gives 1 and is accepted, "06" raises. The
            // cast also requires the values of TUnidMed to keep the numbering of the codes.
            if (unidade < 0 || unidade > 5)
                throw Erro(QStringLiteral("Unidade de medida inválida em cUnid: %1 (esperado de 00 a 05)")
                               .arg(c.texto("cUnid")));
            q.cUnid = static_cast<TUnidMed>(unidade);
            lerCampos(c, q, kInfQ);
        }
    }
    if (!Leitor.rExtrai(2, QStringLiteral("infDoc")).isEmpty()) LerInfDoc();
    if (!Leitor.rExtrai(2, QStringLiteral("docAnt")).isEmpty()) LerDocAnt();

    n.seg.Clear();
    lerLista(c, 2, "seg", n.seg, kSeg);

    // The groups for the transport modes are each tried on their own. The presence of the group
    // decides, not the modal code read into ide, so a document is read by what it holds even if
    // the two differ.
    if (!Leitor.rExtrai(2, QStringLiteral("rodo")).isEmpty()) LerRodo();
    if (!Leitor.rExtrai(2, QStringLiteral("rodoOS")).isEmpty()) LerRodoOS();
    if (!Leitor.rExtrai(2, QStringLiteral("aereo")).isEmpty()) LerAereo();
    if (!Leitor.rExtrai(2, QStringLiteral("aquav")).isEmpty()) LerAquav();
    if (!Leitor.rExtrai(2, QStringLiteral("ferrov")).isEmpty()) LerFerrov();
    lerGrupo(c, 2, "duto", n.duto, kDuto);
    lerGrupo(c, 2, "multimodal", n.multimodal, kMultimodal);

    n.peri.Clear();
    lerLista(c, 2, "peri", n.peri, kPeri);
    n.veicNovos.Clear();
    lerLista(c, 2, "veicNovos", n.veicNovos, kVeicNovos);
    if (lerGrupo(c, 2, "cobr", n.cobr.fat, kFat)) lerLista(c, 3, "dup", n.cobr.dup, kDup);
    n.infGTVe.Clear();
    // The callback runs while one infGTVe is the current group, so level 3 gives the components of
    // that item alone. The tag Comp is also used under vPrest, but its fields differ there, hence
    // the separate table.
    lerLista(c, 2, "infGTVe", n.infGTVe, kGTVe, 0,
             [&](TinfGTVeCollectionItem& g) { lerLista(c, 3, "Comp", g.Comp, kGTVeComp); });
    if (!Leitor.rExtrai(2, QStringLiteral("infCteSub")).isEmpty()) LerInfCteSub();
    if (!Leitor.rExtrai(2, QStringLiteral("infGlobalizado")).isEmpty()) n.infGlobalizado.xObs = c.texto("xObs");
    if (!Leitor.rExtrai(2, QStringLiteral("infServVinc")).isEmpty())
        lerLista(c, 3, "infCTeMultimodal", n.infServVinc.infCTeMultimodal, kMultimodalVinc);
}

void TCTeR::LerInfDoc()
{
    TInfDoc& d = CTe->infCTeNorm.infDoc;
    const Campos c {Leitor};
    // The expected delivery and the cargo units of one carried document (the current group):
    // transport units with their own cargo units, or, when it has none, cargo units directly in
    // the document.
    auto previsaoEUnidades = [&](auto& item) {
        item.dPrev = c.dataDia("dPrev");
        // The document's text is kept before any unit is read, because reading the transport units
        // may move Leitor to another group and the second reader still needs the whole text. Cargo
        // units are looked for only when no transport unit was found; otherwise those inside a
        // transport unit would be listed again directly under the document.
        const QString texto = Leitor.Grupo;
        if (leitura::LerUnidadesTransporte(Leitor, item.infUnidTransp, texto) == 0)
            leitura::LerUnidadesCarga(Leitor, item.infUnidCarga, texto);
    };
    // Emptying the three lists makes infDoc replace documents already taken from the sender, so
    // that nothing is listed twice.
    d.infNF.Clear();
    lerLista(c, 3, "infNF", d.infNF, kInfNF, 0, previsaoEUnidades);
    d.infNFe.Clear();
    lerLista(c, 3, "infNFe", d.infNFe, kInfNFe, 0, previsaoEUnidades);
    d.infOutros.Clear();
    lerLista(c, 3, "infOutros", d.infOutros, kInfOutros, 0, previsaoEUnidades);
}

void TCTeR::LerDocAnt()
{
    const Campos c {Leitor};
    // Three levels are nested: the earlier issuer at 3, its idDocAnt groups at 4, and the two
    // document lists at 5. The inner reads belong in the callback, because they need their issuer
    // to be the enclosing group, and the next item replaces it.
    lerLista(c, 3, "emiDocAnt", CTe->infCTeNorm.docAnt.emiDocAnt, kEmiDocAnt, 0, [&](TEmiDocAntCollectionItem& e) {
        for (int j = 1; !Leitor.rExtrai(4, QStringLiteral("idDocAnt"), {}, j).isEmpty(); ++j) {
            auto& id = e.idDocAnt.New();
            lerLista(c, 5, "idDocAntPap", id.idDocAntPap, kDocAntPap);
            // versao() selects the key: a 2.00 document has chave read, a 4.00 document has chCTe
            // read. The two are separate members, so code using the item must look at the one for
            // its layout.
            lerLista(c, 5, "idDocAntEle", id.idDocAntEle, kDocAntEle, versao());
        }
    });
}

void TCTeR::LerRodo()
{
    TRodo& r = CTe->infCTeNorm.rodo;
    TInfDoc& docs = CTe->infCTeNorm.infDoc;
    const Campos c {Leitor};
    lerCampos(c, r, kRodo);
    // Before layout 2.00 there is one expected date for the whole load, in the road group, so it
    // is copied to every document taken from the sender: three notes all get r.dPrev. If the road
    // group has no date, they get whatever r.dPrev then holds.
    if (versao() < 2) {
        for (qsizetype k = 0; k < docs.infNF.Count(); ++k)
            docs.infNF[k].dPrev = r.dPrev;
        for (qsizetype k = 0; k < docs.infNFe.Count(); ++k)
            docs.infNFe[k].dPrev = r.dPrev;
        for (qsizetype k = 0; k < docs.infOutros.Count(); ++k)
            docs.infOutros[k].dPrev = r.dPrev;
    }
    lerLista(c, 3, "occ", r.occ, kOcc, 0, [&](TOccCollectionItem& o) { lerGrupo(c, 4, "emiOcc", o.emiOcc, kEmiOcc); });
    lerLista(c, 3, "valePed", r.valePed, kValePed);
    lerLista(c, 3, "veic", r.veic, kVeic, 0, [&](TVeicCollectionItem& v) {
        // The vehicle's own state, not its owner's.
        TLeitor proprio;
        proprio.Grupo = semSubgrupo(Leitor.Grupo, "prop");
        v.UF = proprio.rCampo(tcStr, QStringLiteral("UF")).toString();
        // This search goes back to Leitor, whose current group is still the complete vehicle. The
        // text in proprio cannot be used, since prop has been cut from it.
        lerGrupo(c, 4, "prop", v.Prop, kProp);
    });
    lerLista(c, 3, "lacRodo", r.lacRodo, kLacre);
    lerLista(c, 3, "moto", r.moto, kMoto);
}

void TCTeR::LerRodoOS()
{
    TRodoOS& r = CTe->infCTeNorm.rodoOS;
    const Campos c {Leitor};
    {
        // The service's own registrations, not the vehicle owner's.
        TLeitor proprio;
        proprio.Grupo = semSubgrupo(Leitor.Grupo, "veic");
        // Campos {proprio} ties this one read to the shortened text. The searches below use c, and
        // so still find veic and infFretamento in the full rodoOS group.
        lerCampos(Campos {proprio}, r, kRodoOS);
    }
    if (lerGrupo(c, 3, "veic", r.veic, kVeicOS)) {
        TLeitor proprio;
        proprio.Grupo = semSubgrupo(Leitor.Grupo, "prop");
        r.veic.UF = proprio.rCampo(tcStr, QStringLiteral("UF")).toString();
        lerGrupo(c, 4, "prop", r.veic.prop, kPropOS);
    }
    lerGrupo(c, 3, "infFretamento", r.infFretamento, kFretamento);
}

void TCTeR::LerAereo()
{
    TAereo& a = CTe->infCTeNorm.aereo;
    const Campos c {Leitor};
    bool ok = false;
    lerCampos(c, a, kAereo);
    lerGrupo(c, 3, "tarifa", a.tarifa, kTarifa);
    if (lerGrupo(c, 3, "natCarga", a.natCarga, kNatCarga)) {
        // The handling codes changed their table in layout 3.00.
        for (int k = 1; !Leitor.rExtrai(4, QStringLiteral("cInfManu"), {}, k).isEmpty(); ++k) {
            // The extraction made the cInfManu element itself the current group, so its code is
            // read from there under the same name.
            const QString codigo = c.texto("cInfManu");
            a.natCarga.cinfManu.New().nInfManu = versao() < 3 ? StrToTpInfManuV2(ok, codigo) : StrToTpInfManu(ok, codigo);
        }
    }
}

void TCTeR::LerAquav()
{
    TAquav& a = CTe->infCTeNorm.aquav;
    const Campos c {Leitor};
    lerCampos(c, a, kAquav);
    lerLista(c, 3, "balsa", a.balsa, kBalsa);
    lerLista(c, 3, "detCont", a.detCont, kDetCont, 0, [&](TdetContCollectionItem& d) {
        lerLista(c, 4, "lacre", d.Lacre, kLacre);
        // This infDoc belongs to one container and is unrelated to the infDoc directly under
        // infCTeNorm. Its notes hold other fields, among them unidRat, and go to the container's
        // own lists, which is why LerInfDoc is not used.
        if (!Leitor.rExtrai(4, QStringLiteral("infDoc")).isEmpty()) {
            lerLista(c, 5, "infNF", d.infDoc.infNF, kNFAquav);
            lerLista(c, 5, "infNFe", d.infDoc.infNFe, kNFeAquav);
        }
    });
}

void TCTeR::LerFerrov()
{
    TFerrov& f = CTe->infCTeNorm.ferrov;
    const Campos c {Leitor};
    const bool v3 = versao() >= 3;
    lerCampos(c, f, kFerrov, versao());
    // The railways involved: in the mutual traffic from layout 3.00, in the railway group before.
    auto envolvidas = [&](int nivel) {
        lerLista(c, nivel, "ferroEnv", f.ferroEnv, kFerroEnv, 0, [&](TFerroEnvCollectionItem& e) {
            // The address is always one level below its railway, so it follows nivel: level 5 when
            // the railways are in trafMut, level 4 when they are directly in ferrov.
            if (!Leitor.rExtrai(nivel + 1, QStringLiteral("enderFerro")).isEmpty()) {
                LerLogradouro(c, e.enderFerro);
                lerCampos(c, e.enderFerro, kEnderFerro);
            }
        });
    };
    // v3 stands after the call so that trafMut itself is read in every layout; with the operands
    // swapped, older documents would lose respFat and ferrEmi. Freight and railways are taken from
    // it only from 3.00 on, as the older layouts have them directly in ferrov.
    if (lerGrupo(c, 3, "trafMut", f.trafMut, kTrafMut, versao()) && v3) {
        f.vFrete = c.moeda("vFrete");
        envolvidas(4);
    }
    // From 3.00 on the railways have been read above and the wagon list is not read. Older layouts
    // go on to read both at level 3.
    if (v3) return;
    envolvidas(3);
    lerLista(c, 3, "detVag", f.detVag, kDetVag);
}

void TCTeR::LerInfCteSub()
{
    TInfCteSub& sub = CTe->infCTeNorm.infCteSub;
    const Campos c {Leitor};
    lerCampos(c, sub, kCteSub, versao());
    // refNF lies inside tomaICMS, so it is sought at level 4 and only once tomaICMS has become the
    // enclosing group.
    if (lerGrupo(c, 3, "tomaICMS", sub.tomaICMS, kTomaICMS)) lerGrupo(c, 4, "refNF", sub.tomaICMS.refNF, kRefNF);
    if (!Leitor.rExtrai(3, QStringLiteral("tomaNaoICMS")).isEmpty())
        sub.tomaNaoICMS.refCteAnu = c.texto("refCteAnu");
}

void TCTeR::LerFechamento(const QString& documento)
{
    TCTe& m = *CTe;
    const Campos c {Leitor};
    lerGrupo(c, 1, "infCteComp", m.infCteComp, kCteComp, versao());
    lerGrupo(c, 1, "infCteAnu", m.infCteAnu, kCteAnu);
    for (int n = 1; !Leitor.rExtrai(1, QStringLiteral("autXML"), {}, n).isEmpty(); ++n)
        m.autXML.New().CNPJCPF = Leitor.rCampoCNPJCPF();
    if (!Leitor.rExtrai(1, QStringLiteral("infRespTec")).isEmpty()) leitura::LerRespTec(c, m.infRespTec);

    // The document's own signature: the protocol may carry the authority's, which is not it.
    const QString semProtocolo = semSubgrupo(documento, "protCTe");
    // Testing the shortened text matters for a processed document whose protocol is signed but
    // whose own body is not: no Signature is left after the cut, so m.signature stays cleared. The
    // whole document is searched, since the signature is not one of the elements of infCte.
    if (semProtocolo.contains(u"<Signature")) leitura::LerAssinatura(semProtocolo, m.signature);

    // The QR code text can stand in a CDATA section; the wrapping is removed so that the member
    // holds just the text.
    if (!Leitor.rExtrai(1, QStringLiteral("infCTeSupl")).isEmpty())
        m.infCTeSupl.qrCodCTe = leitura::semCDATA(c.texto("qrCodCTe"));
    if (!Leitor.rExtrai(1, QStringLiteral("protCTe")).isEmpty()) LerProtocolo(Leitor, m.procCTe);
}

// Reads from the group the reader currently holds, so the caller must first extract protCTe or
// otherwise set a text that contains infProt. It clears nothing beforehand; when called from
// LerFechamento, RestaurarPadroes has already emptied the protocol.
void LerProtocolo(TLeitor& leitor, TProcCTe& p)
{
    p.Id = leitura::atributoApos(leitor.Grupo, QStringLiteral("infProt"), QStringLiteral("Id="));
    lerCampos(Campos {leitor}, p, kProtocolo);
}

} // namespace quorel::cte
