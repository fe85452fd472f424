/*
 * Holds the constant tables that describe an NF-e item's product, import, export, batch, vehicle,
 * medicine, weapon and fuel data and its taxes, along with the small functions their rows point
 * to. A row can point to a condition, which takes the group and decides whether or how the row is
 * written, or to a check, which also takes the TGerador and reports through wAlerta without
 * changing the value. Where an element has two forms, opposite conditions or bits of a mask pick
 * the row, and a repeat marked soEscrita is left to the writer. The fuel and ICMS bits are only
 * named here: the writer must set them before it walks the table, or the rows that ask for them
 * stay out.
 */
#pragma once
// The NF-e item groups as field tables: each row is read by TNFeR and, where it carries the
// writer's rule, written by TNFeW from the same row, so that an item element is described once.
// Rows are in the layout's order. A row's writer's rule may hold only from a layout version on
// (desde/antes: one row per version where sizes differ), only when a condition of the group holds
// (quando), with the digits alone (soDigitos) and with the checks made once it is written
// (conferida), under a condition the writer computes for the group (exigindo: the layout, or an
// older form of the group), with places and occurrence that follow its value (casasPeloValor,
// obrigatoriaQuando): a new element of such a group is one row here. What the writer still writes
// by hand (a text replaced in homologation, a sub-group) is marked in its place by trecho() or
// escritaAMao().
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/xml/escrita_campos.h"
#include "fiscal/core/xml/validador.h"
#include "fiscal/nfe/document/nfe.h"
#include "fiscal/nfe/document/nfew.h"
#include "fiscal/nfe/document/nfew_comum.h"

namespace quorel::nfe_campos {

using namespace leitura;

namespace conferencias {
// The writer's checks of the product's elements, made once each element is written.
inline constexpr QStringView kInvalido = u"Conteúdo inválido";
// The literal that stands for an item without a barcode. It is compared exactly, so "sem gtin" or
// a padded "SEM GTIN " does not match and goes on to ValidarGTIN like any other code.
inline const QString kSemGtin = QStringLiteral("SEM GTIN");
// Shared by the commercial and the taxable barcode. The caller passes the id, tag and description
// of its own element, so that the alert names the element that was written and not the other one.
inline void gtin(TGerador& g, const QString& codigo, Rotulo id, Rotulo tag, Rotulo descricao)
{
    // An item may have no barcode: an empty code and the literal both leave without an alert, so
    // ValidarGTIN sees nothing but text that claims to be a real code.
    if (codigo.isEmpty() || codigo == kSemGtin) return;
    // ValidarGTIN answers with the text of the error, and an empty answer means that the code
    // passed. That text goes into the alert, which is why this check does not use kInvalido as the
    // others do.
    const QString erro = fiscal::ValidarGTIN(codigo);
    if (!erro.isEmpty()) g.wAlerta(id, tag, descricao, erro);
}
// A row's check takes the generator and the whole group, so this wrapper picks the field out of
// TProd and repeats the id, tag and description of the cEAN row. Change them here when they change
// there.
inline void cEAN(TGerador& g, const TProd& p) { gtin(g, p.cEAN, u"I03", u"cEAN", u"Código de Barra do Item"); }
// The same check for the barcode of the taxable unit. It is made separately because the two codes
// are separate fields: cEAN can be "SEM GTIN" while cEANTrib holds a code that has to pass.
inline void cEANTrib(TGerador& g, const TProd& p)
{
    // The id I12 and the description match those of the cEANTrib row in kProd.
    gtin(g, p.cEANTrib, u"I12", u"cEANTrib", u"Código de Barra do Item Tributação");
}
// Checks the length of the NCM alone, not whether the code exists. Both NCM rows of kProd use it,
// the optional one before 2.00 and the required one from 2.00 on.
inline void NCM(TGerador& g, const TProd& p)
{
    // Punctuation is dropped before counting, so "8471.30.12" counts as 8 digits and passes, while
    // "8471.30" counts as 6 and raises the alert.
    const qsizetype n = leitura::detalhe::soOsDigitos(p.NCM).size();
    // The row's own size rule lets through anything from 2 to 8 characters; this narrows it to
    // exactly 2 or exactly 8 digits. An empty code counts 0 digits and is alerted as well.
    if (n != 2 && n != 8) g.wAlerta(u"I05", u"NCM", u"Código NCM", kInvalido);
}
// The RECOPI number is optional in its row (occurrence 0), so a blank one has to pass here too. A
// value made only of spaces counts as blank because it is trimmed before the test.
inline void nRECOPI(TGerador& g, const TProd& p)
{
    // The trimmed text serves the blank test alone: ValidaRECOPI receives the field as it is
    // stored, with any spaces around it.
    if (!p.nRECOPI.trimmed().isEmpty() && !ValidaRECOPI(p.nRECOPI))
        g.wAlerta(u"L109", u"nRECOPI", u"Número do RECOPI", kInvalido);
}
// From 4.00 the tax substitution code and the elements that go with it only when there is one.
inline bool temCEST(const TProd& p) { return !leitura::detalhe::soOsDigitos(p.CEST).isEmpty(); }

// The import declaration's and the export's checks and conditions.
inline void UFDesemb(TGerador& g, const TDICollectionItem& di)
{
    // There is no way out for a blank state, unlike in UFTerceiro: the UFDesemb row is required,
    // so an empty value is handed to ValidarUF like any other.
    if (!ValidarUF(di.UFDesemb))
        g.wAlerta(u"I22", u"UFDesemb", u"Sigla da UF onde ocorreu o Desembaraço Aduaneiro", kInvalido);
}
// Checks the state of the third party in the import declaration, an optional element that its row
// writes from 3.00 on.
inline void UFTerceiro(TGerador& g, const TDICollectionItem& di)
{
    // The blank test comes first so that an import without a third party raises no alert;
    // ValidarUF is reached only when there is a state to judge.
    if (!nfew_detalhe::branco(di.UFTerceiro) && !ValidarUF(di.UFTerceiro))
        g.wAlerta(u"I23e", u"UFTerceiro", u"Sigla da UF", kInvalido);
}
// The merchant navy fee is required when the goods came by sea.
inline bool maritima(const TDICollectionItem& di) { return di.tpViaTransp == TpcnTipoViaTransp::tvMaritima; }
// The drawback number appears in two groups with the same tag and description but different ids,
// so the id is the one label the caller supplies. A blank number passes, as both rows are
// optional.
inline void drawback(TGerador& g, const QString& nDraw, Rotulo id)
{
    // The order matters: a blank number ends the test before ValidaDrawback is called, so leaving
    // the optional element out raises no alert.
    if (!nfew_detalhe::branco(nDraw) && !ValidaDrawback(nDraw)) g.wAlerta(id, u"nDraw", u"Número do Drawback", kInvalido);
}
// Binds the shared check to the addition of an import declaration, whose nDraw row in kAdi has the
// id I29a.
inline void drawbackAdi(TGerador& g, const TAdiCollectionItem& a) { drawback(g, a.nDraw, u"I29a"); }
// Binds the same check to the export detail, whose nDraw row in kDetExport has the id I51. Two
// functions are needed because the groups are different types and a row's check receives its own
// group.
inline void drawbackExport(TGerador& g, const TdetExportCollectionItem& e) { drawback(g, e.nDraw, u"I51"); }
// The registration number of an indirect export. It belongs to kExportInd, so it is checked with
// the elements of that inner group and not with the drawback number of kDetExport.
inline void nRE(TGerador& g, const TdetExportCollectionItem& e)
{
    // No exemption for a blank number: within the indirect export group the element is required,
    // so ValidaRE judges whatever the field holds.
    if (!ValidaRE(e.nRE)) g.wAlerta(u"I53", u"nRE", u"Número do Registro de Exportação", kInvalido);
}
// Checks the access key of the invoice that an indirect export refers to. Like nRE it is required
// inside its group, so a blank key is not let off before the validation.
inline void chNFeExport(TGerador& g, const TdetExportCollectionItem& e)
{
    // The key is passed as stored, with no filtering of digits here. The chNFe row likewise
    // combines soDigitos with escritaComoEsta, so do not assume that this function sees a
    // normalised value.
    if (!ValidarChave(e.chNFe)) g.wAlerta(u"I54", u"chNFe", u"Chave de acesso das NF-e referenciadas", kInvalido);
}
// The registration code of a medicine, used by a row that is written from 4.00 on. Documents of
// earlier layouts carry the batch elements in its place, so this check does not concern them.
inline void cProdANVISA(TGerador& g, const TmedCollectionItem& m)
{
    // The row's size rule accepts 6 to 13 characters; the content is left to ValidacProdANVISA.
    // This alert has its own wording, so a search for kInvalido will not find it.
    if (!ValidacProdANVISA(m.cProdANVISA))
        g.wAlerta(u"K01a", u"cProdANVISA", u"Código de Produto da ANVISA", u"Valor inválido.");
}
// Checks the state of consumption inside the older ICMSCons group. The newer layout keeps the same
// element directly under the fuel, where comb::UFCons does the same work on TComb with the same id
// L120.
inline void UFcons(TGerador& g, const TICMSCons& c)
{
    // A blank state is not exempted, because UFCons is a required row of kICMSCons.
    if (!ValidarUF(c.UFcons)) g.wAlerta(u"L120", u"UFcons", u"Sigla da UF de consumo", kInvalido);
}
// Checks the municipality where the service tax is due. The row asks for exactly 7 digits; this
// adds the validation of the code itself.
inline void cMunFG(TGerador& g, const TISSQN& s)
{
    // cMunFG is required in kISSQN, so there is no exemption for a field left unset. The optional
    // cMun of the same table has no such check.
    if (!ValidarMunicipio(s.cMunFG)) g.wAlerta(u"U05", u"cMunFG", u"Código do Município FG", kInvalido);
}
// PIS and COFINS under tax substitution: by a rate on a base, or by a value per unit; the
// indicator of their sum into the total, from 4.00, only when there is one.
inline bool percentualPISST(const TPISST& p) { return p.vBc + p.pPis > Currency(); }
// The exact opposite of percentualPISST, so one form is chosen and never both. With all values at
// zero the sum is not above zero, and the group takes the per unit rows; PIS proper with code 99
// falls back to the rate instead.
inline bool porUnidadePISST(const TPISST& p) { return !percentualPISST(p); }
// ispNenhum means that the indicator was not given. The row is marked as required, so without this
// condition a group that has no indicator would still be asked for the element.
inline bool temIndSomaPISST(const TPISST& p) { return p.indSomaPISST != TIndSomaPISST::ispNenhum; }
// The sum stands for "a base or a rate was given" and relies on neither being negative. A rate of
// 7.60 with a base of 0.00 gives 7.60, above zero, so the group is written by rate.
inline bool percentualCOFINSST(const TCOFINSST& c) { return c.vBC + c.pCOFINS > Currency(); }
// The opposite of the rate form, so COFINS under tax substitution also falls to the per unit rows
// when nothing is filled in.
inline bool porUnidadeCOFINSST(const TCOFINSST& c) { return !percentualCOFINSST(c); }
// Keeps the required indSomaCOFINSST row out while the field holds iscNenhum, just as its PIS
// counterpart does.
inline bool temIndSomaCOFINSST(const TCOFINSST& c) { return c.indSomaCOFINSST != TIndSomaCOFINSST::iscNenhum; }
// Checks one entry of the product's NVE list. The function gets the entry and not the product, so
// each alert concerns a single code.
inline void NVE(TGerador& g, const TNVECollectionItem& n)
{
    // The row already limits the code to exactly 6 characters; ValidaNVE judges what they are.
    if (!ValidaNVE(n.NVE)) g.wAlerta(u"I05a", u"NVE", u"Nomenclatura de Valor Aduaneiro e Estatística", kInvalido);
}
// The IPI: taxed by a rate on a base, or by a value per unit when a quantity or that value is given.
inline bool porUnidadeIPI(const TIPI& i) { return i.qUnid + i.vUnid > Currency(); }
// Defined as the negation so that exactly one pair of rows in kIPITrib applies. With qUnid and
// vUnid both zero the rate form wins, even when vBC and pIPI are zero too.
inline bool percentualIPI(const TIPI& i) { return !porUnidadeIPI(i); }
// PIS and COFINS by their situation code, in the order they share (01..09, 49..99): by a rate (01,
// 02), by a quantity (03), not taxed (04 to 09), or other (49 on), by a quantity when one is
// given and by a rate otherwise.
enum class FaixaCST : quint8 {
    // Codes 01 and 02: the rate rows are written whatever qBCProd and vAliqProd hold.
    Aliq,
    // Code 03: the quantity rows are written even when the quantity is zero, since the code alone
    // decides.
    Qtde,
    // Neither contribuicaoPercentual nor contribuicaoPorUnidade accepts this range, which is how a
    // code from 04 to 09 ends up with the CST row alone.
    NT,
    // The one range where the values, and not just the code, choose between the two forms.
    Outr
};
// Takes the position of the code in its enumeration, not the code itself. PIS and COFINS can share
// it because their enumerations keep the same order; inserting or moving an enumerator in either
// one shifts these limits without any compile error.
inline FaixaCST faixa(int ordinal)
{
    // Positions start at 0, so code 01 is 0 and code 02 is 1.
    if (ordinal <= 1) return FaixaCST::Aliq;
    // Position 2 is code 03, the only one that is by quantity whatever the values are.
    if (ordinal == 2) return FaixaCST::Qtde;
    // Positions 3 to 8 are codes 04 to 09. Positions 0 to 2 have already returned, so only the
    // upper limit is tested.
    if (ordinal <= 8) return FaixaCST::NT;
    // Position 9 is code 49, since the codes jump from 09 to 49. Everything from there on is
    // treated alike, so a code added at the end needs no change here.
    return FaixaCST::Outr;
}
// Works on any group that has CST, qBCProd and vAliqProd, here TPIS and TCOFINS. It answers
// whether the quantity rows apply and must stay the counterpart of contribuicaoPercentual: both
// true would write the tax's value twice.
template <typename G>
bool contribuicaoPorUnidade(const G& c)
{
    // The cast gives the enumerator's position, which is what faixa expects.
    const FaixaCST f = faixa(static_cast<int>(c.CST));
    // With code 99, a quantity of 10 and a value of 0.50 add up to 10.50, above zero, so the
    // quantity form applies. With code 01 the same values are ignored, because the range has
    // already settled the form.
    return f == FaixaCST::Qtde || (f == FaixaCST::Outr && c.qBCProd + c.vAliqProd > Currency());
}
// Answers whether the rate rows apply. For a range that is not taxed it is false, as is its
// counterpart, so false here does not by itself mean "by quantity".
template <typename G>
bool contribuicaoPercentual(const G& c)
{
    // The same classification as in contribuicaoPorUnidade; the two functions exclude each other
    // because both start from it.
    const FaixaCST f = faixa(static_cast<int>(c.CST));
    // For codes from 49 on this negates the same sum, so code 99 with no quantity and no unit
    // value is written by rate, even if the base is zero too.
    return f == FaixaCST::Aliq || (f == FaixaCST::Outr && !(c.qBCProd + c.vAliqProd > Currency()));
}
} // namespace conferencias

// The product, in the layout's order: the places marked trecho() are the groups and elements the
// reader reads apart and the writer writes by hand (xProd is read here but written by hand: the
// homologation text replaces it).
inline constexpr Campo<TProd> kProd[] = {
    texto("cProd", &TProd::cProd).escrita(u"I02", 1, 60, 1, u"Código do produto ou serviço"),
    texto("cEAN", &TProd::cEAN).escrita(u"I03", 0, 14, 1, u"Código de Barra do Item").conferida(conferencias::cEAN),
    texto("cBarra", &TProd::cBarra).escrita(u"I03a", 3, 30, 0, u"Código de Barras próprio ou de terceiros"),
    texto("xProd", &TProd::xProd).escritaAMao(),
    texto("NCM", &TProd::NCM).antes(2).escrita(u"I05", 2, 8, 0, u"Código NCM").conferida(conferencias::NCM),
    texto("NCM", &TProd::NCM).desde(2).escrita(u"I05", 2, 8, 1, u"Código NCM").conferida(conferencias::NCM),
    trecho<TProd>("NVE"),
    texto("CEST", &TProd::CEST).antes(4).soDigitos().escrita(u"I05w", 7, 7, 0, u"Código Identificador da Substitução Tributária"),
    texto("CEST", &TProd::CEST)
        .desde(4)
        .soDigitos()
        .quando(conferencias::temCEST)
        .escrita(u"I05c", 7, 7, 1, u"Código Identificador da Substitução Tributária"),
    codigo<&TProd::indEscala, StrToIndEscala, IndEscalaToStr>("indEscala")
        .desde(4)
        .quando(conferencias::temCEST)
        .escrita(u"I05d", 1, 1, 0, u"Indicador de Escala de Produção"),
    texto("CNPJFab", &TProd::CNPJFab)
        .desde(4)
        .quando(conferencias::temCEST)
        .escrita(u"I05e", 14, 14, 0, u"CNPJ do Fabricante da Mercadoria"),
    texto("cBenef", &TProd::cBenef).desde(4).escrita(u"I05f", 8, 10, 0, u"Código de Benefício Fiscal na UF aplicado ao item"),
    texto("EXTIPI", &TProd::EXTIPI).escrita(u"I06", 2, 3, 0, u"EX_TIPI"),
    bruto("CFOP", &TProd::CFOP).soDigitos().escrita(u"I08", 4, 4, 1, u"CFOP"),
    texto("uCom", &TProd::uCom).escrita(u"I09", 1, 6, 1, u"Unidade Comercial"),
    moeda("qCom", &TProd::qCom, tcDe4).escrita(u"I10", 0, 15, 1, u"Quantidade Comercial"),
    decimal("vUnCom", &TProd::vUnCom, tcDe10).desde(2).escrita(u"I10a", 0, 21, 1, u"Valor Unitário de Comercialização"),
    decimal("vUnCom", &TProd::vUnCom, tcDe4).antes(2).escrita(u"I10a", 0, 21, 1, u"Valor Unitário de Comercialização"),
    moeda("vProd", &TProd::vProd).escrita(u"I11", 0, 15, 1, u"Valor Total Bruto dos Produtos ou Serviços"),
    texto("cEANTrib", &TProd::cEANTrib)
        .escrita(u"I12", 0, 14, 1, u"Código de Barra do Item Tributação")
        .conferida(conferencias::cEANTrib),
    texto("cBarraTrib", &TProd::cBarraTrib)
        .escrita(u"I12a", 3, 30, 0, u"Código de Barras próprio ou de terceiros (Tributação)"),
    texto("uTrib", &TProd::uTrib).escrita(u"I13", 1, 6, 1, u"Unidade Tributável"),
    moeda("qTrib", &TProd::qTrib, tcDe4).escrita(u"I14", 0, 15, 1, u"Quantidade Tributável"),
    decimal("vUnTrib", &TProd::vUnTrib, tcDe10).desde(2).escrita(u"I14a", 0, 21, 1, u"Valor unitário de Tributação"),
    decimal("vUnTrib", &TProd::vUnTrib, tcDe4).antes(2).escrita(u"I14a", 0, 21, 1, u"Valor unitário de Tributação"),
    moeda("vFrete", &TProd::vFrete).escrita(u"I15", 0, 15, 0, u"Valor Total do Frete"),
    moeda("vSeg", &TProd::vSeg).escrita(u"I16", 0, 15, 0, u"Valor Total do Seguro"),
    moeda("vDesc", &TProd::vDesc).escrita(u"I17", 0, 15, 0, u"Valor do desconto"),
    moeda("vOutro", &TProd::vOutro).escrita(u"I17a", 0, 15, 0, u"Outras Despesas Acessórias"),
    trecho<TProd>("indTot"),
    trecho<TProd>("DI"),
    trecho<TProd>("detExport"),
    texto("xPed", &TProd::xPed).escrita(u"I30", 1, 15, 0, u"Pedido"),
    texto("nItemPed", &TProd::nItemPed).soDigitos().escrita(u"I31", 1, 6, 0, u"Item do Pedido de Compra da DI – adição"),
    texto("nFCI", &TProd::nFCI).escrita(u"I70", 36, 36, 0, u"Número de Controle da FCI"),
    trecho<TProd>("rastro"),
    trecho<TProd>("veicProd"),
    trecho<TProd>("med"),
    trecho<TProd>("arma"),
    trecho<TProd>("comb"),
    texto("nRECOPI", &TProd::nRECOPI).escrita(u"L109", 20, 20, 0, u"Número do RECOPI").conferida(conferencias::nRECOPI),
};
// Describes one entry of the list whose place in the product is held by trecho("NVE") in kProd,
// between NCM and CEST. The code has a fixed length of 6.
inline constexpr Campo<TNVECollectionItem> kNVE[] = {
    texto("NVE", &TNVECollectionItem::NVE)
        .escrita(u"I05a", 6, 6, 0, u"Nomenclatura de Valor Aduaneiro e Estatística")
        .conferida(conferencias::NVE),
};
// One import declaration; its additions are in kAdi. vAFRMM shows how the occurrence can follow
// another field: the row says 0, optional, but obrigatoriaQuando makes it required when
// tpViaTransp is tvMaritima. The transport, intermediation and third party rows are written from
// 3.00 on, while cExportador, which comes after them, has no version limit.
inline constexpr Campo<TDICollectionItem> kDI[] = {
    texto("nDI", &TDICollectionItem::nDi).escrita(u"I19", 1, 15, 1, u"Numero do Documento de Importação DI/DSI/DA"),
    dataDia("dDI", &TDICollectionItem::dDi).escrita(u"I20", 10, 10, 1, u"Data de registro da DI/DSI/DA"),
    texto("xLocDesemb", &TDICollectionItem::xLocDesemb).escrita(u"I21", 1, 60, 1, u"Local de Desembaraço"),
    texto("UFDesemb", &TDICollectionItem::UFDesemb)
        .escrita(u"I22", 2, 2, 1, u"Sigla da UF onde ocorreu o Desembaraço Aduaneiro")
        .conferida(conferencias::UFDesemb),
    dataDia("dDesemb", &TDICollectionItem::dDesemb).escrita(u"I23", 10, 10, 1, u"Data do Desembaraço Aduaneiro"),
    codigoInteiro<&TDICollectionItem::tpViaTransp, StrToTipoViaTransp, TipoViaTranspToStr>("tpViaTransp")
        .escritaDesde(3)
        .escrita(u"I23a", 1, 2, 1, u"Via de Transporte Internacional"),
    moeda("vAFRMM", &TDICollectionItem::vAFRMM)
        .escritaDesde(3)
        .obrigatoriaQuando(conferencias::maritima)
        .escrita(u"I23b", 0, 15, 0, u"Valor da AFRMM"),
    codigoInteiro<&TDICollectionItem::tpIntermedio, StrToTipoIntermedio, TipoIntermedioToStr>("tpIntermedio")
        .escritaDesde(3)
        .escrita(u"I23c", 1, 1, 1, u"Forma de Importação"),
    cnpjcpf(&TDICollectionItem::CNPJ).escritaDesde(3).escrita(u"I23d", 14, 14, 0, u"CNPJ(MF)"),
    texto("UFTerceiro", &TDICollectionItem::UFTerceiro)
        .escritaDesde(3)
        .escrita(u"I23e", 2, 2, 0, u"Sigla da UF")
        .conferida(conferencias::UFTerceiro),
    texto("cExportador", &TDICollectionItem::cExportador).escrita(u"I24", 1, 60, 1, u"Código do exportador"),
};
// One addition of an import declaration. The addition's number is optional while its sequence
// number is required, so a declaration can list sequences without an addition number. The drawback
// check receives the addition, not the declaration around it.
inline constexpr Campo<TAdiCollectionItem> kAdi[] = {
    inteiro("nAdicao", &TAdiCollectionItem::nAdicao).escrita(u"I26", 1, 3, 0, u"Numero da Adição"),
    inteiro("nSeqAdic", &TAdiCollectionItem::nSeqAdi).escrita(u"I27", 1, 5, 1, u"Numero seqüencial do item dentro da adição"),
    texto("cFabricante", &TAdiCollectionItem::cFabricante).escrita(u"I28", 1, 60, 1, u"Fabricante"),
    moeda("vDescDI", &TAdiCollectionItem::vDescDI).escrita(u"I29", 0, 15, 0, u"Valor do desconto do item da DI – adição"),
    texto("nDraw", &TAdiCollectionItem::nDraw)
        .escrita(u"I29a", 1, 20, 0, u"Número do Drawback")
        .conferida(conferencias::drawbackAdi),
};
// Has a single row because the rest of TdetExportCollectionItem sits one element deeper and is
// described by kExportInd. Both tables work on the same struct, so a new field must go into the
// table of the element that contains it.
inline constexpr Campo<TdetExportCollectionItem> kDetExport[] = {
    texto("nDraw", &TdetExportCollectionItem::nDraw)
        .escrita(u"I51", 1, 20, 0, u"Número do Drawback")
        .conferida(conferencias::drawbackExport),
};
// The indirect export, inside detExport.
inline constexpr Campo<TdetExportCollectionItem> kExportInd[] = {
    texto("nRE", &TdetExportCollectionItem::nRE)
        .escrita(u"I53", 0, 12, 1, u"Número do Registro de Exportação")
        .conferida(conferencias::nRE),
    texto("chNFe", &TdetExportCollectionItem::chNFe)
        .soDigitos()
        .escritaComoEsta()
        .escrita(u"I54", 44, 44, 1, u"Chave de acesso das NF-e referenciadas")
        .conferida(conferencias::chNFeExport),
    moeda("qExport", &TdetExportCollectionItem::qExport, tcDe4).escrita(u"I55", 0, 15, 1, u"Qtde Exportada"),
};
// One batch of the product. It covers the same data as the nLote, qLote, dFab and dVal rows of
// kMed, which are limited to layouts before 4.00, but under ids of its own (I81 to I84). The
// quantity has three decimal places in both tables.
inline constexpr Campo<TRastroCollectionItem> kRastro[] = {
    texto("nLote", &TRastroCollectionItem::nLote).escrita(u"I81", 1, 20, 1, u"Número do Lote do medicamento"),
    moeda("qLote", &TRastroCollectionItem::qLote, tcDe3)
        .escrita(u"I82", 0, 11, 1, u"Quantidade de produto no Lote do medicamento"),
    dataDia("dFab", &TRastroCollectionItem::dFab).escrita(u"I83", 10, 10, 1, u"Data de fabricação"),
    dataDia("dVal", &TRastroCollectionItem::dVal).escrita(u"I84", 10, 10, 1, u"Data de validade"),
    texto("cAgreg", &TRastroCollectionItem::cAgreg).escrita(u"I85", 1, 20, 0, u"Código de Agregação"),
};
// A new vehicle. Two fields change their tag with the layout: Cilin is "cilin" from 2.00 and "CM3"
// before it, and CMT is "CMT" from 2.00 and "CMKG" before it. The older rows also demand an exact
// size: 4 characters for CM3, where cilin takes 1 to 4, and 9 for CMKG, where CMT takes 1 to 9.
// The colour code, the capacity and the restriction exist from 2.00 on.
inline constexpr Campo<TveicProd> kVeicProd[] = {
    codigo<&TveicProd::tpOP, StrTotpOP, tpOPToStr>("tpOp").escrita(u"J02", 1, 1, 1, u"Tipo da operação"),
    texto("chassi", &TveicProd::chassi).escrita(u"J03", 17, 17, 1, u"Número do chassi"),
    texto("cCor", &TveicProd::cCor).escrita(u"J04", 1, 4, 1, u"Cor do Veículo"),
    texto("xCor", &TveicProd::xCor).escrita(u"J05", 1, 40, 1, u"Descrição da Cor"),
    texto("pot", &TveicProd::pot).escrita(u"J06", 1, 4, 1, u"Potência Motor"),
    texto("cilin", &TveicProd::Cilin).desde(2).escrita(u"J07", 1, 4, 1, u"Cilindradas"),
    texto("CM3", &TveicProd::Cilin).antes(2).escrita(u"J07", 4, 4, 1, u"Cilindradas"),
    texto("pesoL", &TveicProd::pesoL).escrita(u"J08", 0, 9, 1, u"Peso Líquido (em kg)"),
    texto("pesoB", &TveicProd::pesoB).escrita(u"J09", 0, 9, 1, u"Peso Bruto (em kg)"),
    texto("nSerie", &TveicProd::nSerie).escrita(u"J10", 0, 9, 1, u"Número de série"),
    texto("tpComb", &TveicProd::tpComb).escrita(u"J11", 1, 2, 1, u"Tipo de combustível"),
    texto("nMotor", &TveicProd::nMotor).escrita(u"J12", 0, 21, 1, u"Número de Motor"),
    texto("CMT", &TveicProd::CMT).desde(2).escrita(u"J13", 1, 9, 1, u"Capacidade Máxima de Tração"),
    texto("CMKG", &TveicProd::CMT).antes(2).escrita(u"J13", 9, 9, 1, u"Capacidade Máxima de Tração"),
    texto("dist", &TveicProd::dist).escrita(u"J14", 0, 4, 1, u"Distância entre os eixos"),
    inteiro("anoMod", &TveicProd::anoMod).escrita(u"J16", 0, 4, 1, u"Ano do Modelo de Fabricação"),
    inteiro("anoFab", &TveicProd::anoFab).escrita(u"J17", 0, 4, 1, u"Ano de Fabricação"),
    texto("tpPint", &TveicProd::tpPint).escrita(u"J18", 0, 1, 1, u"Tipo de Pintura"),
    inteiro("tpVeic", &TveicProd::tpVeic).escrita(u"J19", 0, 2, 1, u"Tipo de Veículo"),
    inteiro("espVeic", &TveicProd::espVeic).escrita(u"J20", 0, 1, 1, u"Espécie de veículo"),
    texto("VIN", &TveicProd::VIN).escrita(u"J21", 0, 1, 1, u"Condição do VIN"),
    codigo<&TveicProd::condVeic, StrTocondVeic, condVeicToStr>("condVeic").escrita(u"J22", 0, 1, 1, u"Condições do Veículo"),
    texto("cMod", &TveicProd::cMod).escrita(u"J23", 0, 6, 1, u"Modelo do Veículo"),
    texto("cCorDENATRAN", &TveicProd::cCorDENATRAN).desde(2).escrita(u"J24", 0, 2, 1, u"Código da Cor DENATRAN"),
    inteiro("lota", &TveicProd::lota).desde(2).escrita(u"J25", 1, 3, 1, u"Indicador de lotação"),
    inteiro("tpRest", &TveicProd::tpRest).desde(2).escrita(u"J26", 1, 1, 1, u"Restrição"),
};
// A medicine: from 4.00 its registration code, before it its batch (the batch went to rastro).
inline constexpr Campo<TmedCollectionItem> kMed[] = {
    texto("cProdANVISA", &TmedCollectionItem::cProdANVISA)
        .escritaDesde(4)
        .escrita(u"K01a", 6, 13, 1, u"Código de Produto da ANVISA")
        .conferida(conferencias::cProdANVISA),
    texto("xMotivoIsencao", &TmedCollectionItem::xMotivoIsencao)
        .escritaDesde(4)
        .escrita(u"K01b", 1, 255, 0, u"Código de Produto da ANVISA"),
    texto("nLote", &TmedCollectionItem::nLote).escritaAntes(4).escrita(u"K02", 1, 20, 1, u"Número do Lote do medicamento"),
    moeda("qLote", &TmedCollectionItem::qLote, tcDe3)
        .escritaAntes(4)
        .escrita(u"K03", 0, 11, 1, u"Quantidade de produto no Lote do medicamento"),
    dataDia("dFab", &TmedCollectionItem::dFab).escritaAntes(4).escrita(u"K04", 10, 10, 1, u"Data de fabricação"),
    dataDia("dVal", &TmedCollectionItem::dVal).escritaAntes(4).escrita(u"K05", 10, 10, 1, u"Data de validade"),
    moeda("vPMC", &TmedCollectionItem::vPMC).escrita(u"K06", 0, 15, 1, u"Preço Máximo ao Consumidor"),
};
// One firearm. All its rows are required and none depends on the layout or on another field;
// tpArma is converted by the pair StrTotpArma and tpArmaToStr, for reading and writing.
inline constexpr Campo<TarmaCollectionItem> kArma[] = {
    codigo<&TarmaCollectionItem::tpArma, StrTotpArma, tpArmaToStr>("tpArma")
        .escrita(u"L02", 1, 1, 1, u"Indicador do tipo de arma de fogo"),
    texto("nSerie", &TarmaCollectionItem::nSerie).escrita(u"L03", 1, 15, 1, u"Número de série"),
    texto("nCano", &TarmaCollectionItem::nCano).escrita(u"L04", 1, 15, 1, u"Numero de série do cano"),
    texto("descr", &TarmaCollectionItem::descr).escrita(u"L05", 1, 256, 1, u"Descrição completa"),
};
// The fuel, in the layout's order: the mix of natural gas before 4.00, from 4.00 the description
// and, for LPG alone, its shares and starting value (a share of exactly 100 written with two
// places and optional, any other with four and required). From 2.00, or in an older document
// without values of its own taxes (the writer's condition comb::kAtual), the state of consumption
// and the groups that came with it; otherwise those taxes' groups (comb::kAntigo). The
// sub-groups are written by the writer's code in their places.
namespace comb {
// Bits the writer sets for the fuel group and exigindo tests. kAtual admits UFCons, encerrante,
// pBio and origComb; kAntigo admits ICMSComb, ICMSInter and ICMSCons. Rows without exigindo, such
// as cProdANP and CIDE, belong to both forms. If the writer set neither bit, the state of
// consumption would be missing from both places.
inline constexpr quint32 kAtual = 1u << 0, kAntigo = 1u << 1;
// The one cProdANP value that brings in the shares and the starting value. It is compared as a
// whole number with the field, so a related product with another code does not count.
inline constexpr int kGLP = 210203001;
// The condition of the three shares and of vPart. For any other product those rows stay out,
// although they are marked as required.
inline bool glp(const TComb& c) { return c.cProdANP == kGLP; }
// The places follow from the size limit of 7 characters: 45.5 becomes "45.5000", which is exactly
// 7, but 100 with four places would be "100.0000", which is 8. So 100 is written as "100.00". The
// comparison is exact: 99.9999 keeps its four places.
inline TpcnTipoCampo casasDaParcela(Currency v) { return v == Currency::fromInt(100) ? tcDe2 : tcDe4; }
// A condition receives the whole fuel group, so the share it is about is fixed by a template
// argument, giving one function per share. With shares of 60, 40 and 0 all three are required, so
// the zero share is not treated as an omitted optional element.
template <Currency TComb::*Parcela>
bool parcelaObrigatoria(const TComb& c)
{
    // Must test the same limit as casasDaParcela: the two places and the optional occurrence
    // belong together, both for a share of exactly 100.
    return c.*Parcela != Currency::fromInt(100);
}
// One of the LPG's shares.
template <Currency TComb::*Parcela>
constexpr Campo<TComb> parcela(const char* tag, const char16_t* id, const char16_t* descricao)
{
    // The fixed arguments are starting values: tcDe4 gives way to casasDaParcela and the
    // occurrence 1 to parcelaObrigatoria when the row is written. The size stays at 1 to 7 for
    // both forms. Building all three shares here keeps their rules from drifting apart.
    return moeda(tag, Parcela, tcDe4)
        .escritaDesde(4)
        .quando(glp)
        .casasPeloValor(casasDaParcela)
        .obrigatoriaQuando(parcelaObrigatoria<Parcela>)
        .escrita(id, 1, 7, 1, descricao);
}
// The row is marked as required, so this condition is what makes the CODIF optional in practice:
// blank, the row is skipped; filled in, it is written.
inline bool temCODIF(const TComb& c) { return !nfew_detalhe::branco(c.CODIF); }
// Works like temCODIF: a zero quantity at ambient temperature skips the row instead of writing a
// required zero.
inline bool temQTemp(const TComb& c) { return c.qTemp != Currency(); }
// Checks the state of consumption held by the fuel itself, which is written under kAtual. In the
// older form the element sits in ICMSCons and conferencias::UFcons checks it; the names differ
// only in case and namespace.
inline void UFCons(TGerador& g, const TComb& c)
{
    // The alert text comes from the conferencias namespace, so it must be qualified here. A blank
    // state gets no exemption, as the row is required when kAtual is set.
    if (!ValidarUF(c.UFcons)) g.wAlerta(u"L120", u"UFcons", u"Sigla da UF de consumo", conferencias::kInvalido);
}
} // namespace comb
inline constexpr Campo<TComb> kComb[] = {
    inteiro("cProdANP", &TComb::cProdANP).escrita(u"L102", 9, 9, 1, u"Código do produto ANP"),
    moeda("pMixGN", &TComb::pMixGN, tcDe4).escritaAntes(4).escrita(u"L102a", 0, 6, 0, u"Percentual de Gás Natural"),
    texto("descANP", &TComb::descANP).escritaDesde(4).escrita(u"LA03", 2, 95, 1, u"Descrição do produto conforme ANP"),
    comb::parcela<&TComb::pGLP>("pGLP", u"LA03a", u"Percentual do GLP derivado do petróleo no produto GLP"),
    comb::parcela<&TComb::pGNn>("pGNn", u"LA03b", u"Percentual de Gás Natural Nacional – GLGNn para o produto GLP"),
    comb::parcela<&TComb::pGNi>("pGNi", u"LA03c", u"Percentual de Gás Natural Importado – GLGNi para o produto GLP"),
    moeda("vPart", &TComb::vPart).escritaDesde(4).quando(comb::glp).escrita(u"LA03d", 1, 15, 1, u"Valor de partida"),
    bruto("CODIF", &TComb::CODIF).quando(comb::temCODIF).escrita(u"L103", 0, 21, 1, u"Código de autorização / registro do CODIF"),
    moeda("qTemp", &TComb::qTemp, tcDe4)
        .quando(comb::temQTemp)
        .escrita(u"L104", 1, 16, 1, u"Quantidade de combustível faturada à temperatura ambiente."),
    texto("UFCons", &TComb::UFcons).exigindo(comb::kAtual).escrita(u"L120", 2, 2, 1, u"Sigla da UF de consumo").conferida(comb::UFCons),
    trecho<TComb>("CIDE"),
    trecho<TComb>("encerrante").exigindo(comb::kAtual),
    // Size up to 7: a percentage with four places ("12.5000") must not be refused by its own rule.
    moeda("pBio", &TComb::pBio, tcDe4)
        .exigindo(comb::kAtual)
        .casasPeloValor(TNFeW::ObterTipoCampo_TDec_0304Max100Opc)
        .escrita(u"LA17", 1, 7, 0, u"Percentual do índice de mistura do Biodiesel"),
    trecho<TComb>("origComb").exigindo(comb::kAtual),
    trecho<TComb>("ICMSComb").exigindo(comb::kAntigo),
    trecho<TComb>("ICMSInter").exigindo(comb::kAntigo),
    trecho<TComb>("ICMSCons").exigindo(comb::kAntigo),
};
// One origin of the fuel. The state is given by its two digit number, not by its letters as in
// UFCons. The share takes its decimal places from the same function as pBio, and its size goes up
// to 7 so that four places fit: "12.5000" has 7 characters.
inline constexpr Campo<TorigCombCollectionItem> kOrigComb[] = {
    codigo<&TorigCombCollectionItem::indImport, StrToindImport, indImportToStr>("indImport")
        .escrita(u"LA19", 1, 1, 1, u"indicador de importação"),
    inteiro("cUFOrig", &TorigCombCollectionItem::cUFOrig).escrita(u"LA20", 2, 2, 1, u"Código do UF (Unidade da Federação)"),
    moeda("pOrig", &TorigCombCollectionItem::pOrig, tcDe4)
        .casasPeloValor(TNFeW::ObterTipoCampo_TDec_0304Max100Opc)
        .escrita(u"LA21", 1, 7, 1, u"Percentual originário para a UF"),
};
// The CIDE on the fuel, by quantity: quantity, value per unit and resulting value, all required.
// Its place in kComb has no exigindo, so the group is not tied to either form of the fuel.
inline constexpr Campo<TCIDE> kCIDE[] = {
    moeda("qBCProd", &TCIDE::qBCProd, tcDe4).escrita(u"L106", 1, 16, 1, u"BC da CIDE"),
    moeda("vAliqProd", &TCIDE::vAliqProd, tcDe4).escrita(u"L107", 1, 15, 1, u"Valor da alíquota (em reais)"),
    moeda("vCIDE", &TCIDE::vCIDE).escrita(u"L108", 1, 15, 1, u"Valor da CIDE"),
};
// The pump readings of a fuel sale, placed in kComb under kAtual. The pump number is the only
// optional row; nozzle, tank and both readings are required. The readings have three decimal
// places, unlike the two or four of the other fuel values.
inline constexpr Campo<Tencerrante> kEncerrante[] = {
    inteiro("nBico", &Tencerrante::nBico).escrita(u"LA12", 1, 3, 1, u"Número de identificação do bico"),
    inteiro("nBomba", &Tencerrante::nBomba).escrita(u"LA13", 1, 3, 0, u"Número de identificação da bomba"),
    inteiro("nTanque", &Tencerrante::nTanque).escrita(u"LA14", 1, 3, 1, u"Número de identificação do tanque"),
    moeda("vEncIni", &Tencerrante::vEncIni, tcDe3).escrita(u"LA15", 1, 15, 1, u"Valor do Encerrante no início do abastecimento"),
    moeda("vEncFin", &Tencerrante::vEncFin, tcDe3).escrita(u"LA16", 1, 15, 1, u"Valor do Encerrante no final do abastecimento"),
};
// The fuel's own ICMS values in the older form of the group. Its place in kComb asks for kAntigo,
// so it does not appear together with the UFCons row of the newer form.
inline constexpr Campo<TICMSComb> kICMSComb[] = {
    moeda("vBCICMS", &TICMSComb::vBCICMS).escrita(u"L110", 1, 15, 1, u"BC do ICMS"),
    moeda("vICMS", &TICMSComb::vICMS).escrita(u"L111", 1, 15, 1, u"Valor do ICMS"),
    moeda("vBCICMSST", &TICMSComb::vBCICMSST).escrita(u"L112", 1, 15, 1, u"BC do ICMS ST retido"),
    moeda("vICMSST", &TICMSComb::vICMSST).escrita(u"L113", 1, 15, 1, u"Valor do ICMS Substituição Tributaria"),
};
// The destination state's share of the retained tax in the older form. It has no element for the
// state itself; that one comes in kICMSCons.
inline constexpr Campo<TICMSInter> kICMSInter[] = {
    moeda("vBCICMSSTDest", &TICMSInter::vBCICMSSTDest).escrita(u"L115", 1, 15, 1, u"BC do ICMS ST da UF de destino"),
    moeda("vICMSSTDest", &TICMSInter::vICMSSTDest)
        .escrita(u"L116", 1, 15, 1, u"Valor do ICMS Substituição Tributaria da UF de Destino"),
};
// The consumption state's values in the older form. Its UFCons is a field of TICMSCons, apart from
// the field of the same name in TComb, so filling in one does not fill in the other.
inline constexpr Campo<TICMSCons> kICMSCons[] = {
    moeda("vBCICMSSTCons", &TICMSCons::vBCICMSSTCons).escrita(u"L118", 1, 15, 1, u"Valor do ICMS ST da UF de consumo"),
    moeda("vICMSSTCons", &TICMSCons::vICMSSTCons)
        .escrita(u"L119", 1, 15, 1, u"Valor do ICMS Substituição Tributaria da UF de Consumo"),
    texto("UFCons", &TICMSCons::UFcons).escrita(u"L120", 2, 2, 1, u"Sigla da UF de consumo").conferida(conferencias::UFcons),
};
// The share of the interstate sale's ICMS between the states (rates in the writer's form).
inline constexpr Campo<TICMSUFDest> kICMSUFDest[] = {
    moeda("vBCUFDest", &TICMSUFDest::vBCUFDest).escrita(u"NA03", 1, 15, 1, u"Valor da BC do ICMS na UF do destinatário"),
    moeda("vBCFCPUFDest", &TICMSUFDest::vBCFCPUFDest)
        .escritaDesde(4)
        .escrita(u"NA04", 1, 15, 1, u"Valor da BC do ICMS na UF do destinatário"),
    moeda("pFCPUFDest", &TICMSUFDest::pFCPUFDest)
        .comoTaxa()
        .escrita(u"NA05", 1, 7, 1, u"Alíquota do ICMS realtivo ao Fundo de Combate à Pobreza"),
    moeda("pICMSUFDest", &TICMSUFDest::pICMSUFDest)
        .comoTaxa()
        .escrita(u"NA07", 1, 7, 1, u"Alíquota interna da UF do destinatário"),
    moeda("pICMSInter", &TICMSUFDest::pICMSInter).escrita(u"NA09", 1, 5, 1, u"Alíquota interestadual das UF envolvidas"),
    moeda("pICMSInterPart", &TICMSUFDest::pICMSInterPart)
        .comoTaxa()
        .escrita(u"NA11", 1, 7, 1, u"Percentual provisório de partilha entre os Estados"),
    moeda("vFCPUFDest", &TICMSUFDest::vFCPUFDest)
        .escrita(u"NA13", 1, 15, 1, u"Valor do ICMS realtivo ao Fundo de Combate à Pobreza"),
    moeda("vICMSUFDest", &TICMSUFDest::vICMSUFDest)
        .escrita(u"NA15", 1, 15, 1, u"Valor do ICMS de partilha para a UF do destinatário"),
    moeda("vICMSUFRemet", &TICMSUFDest::vICMSUFRemet)
        .escrita(u"NA17", 1, 15, 1, u"Valor do ICMS de partilha para a UF do remetente"),
};
// The IPI: the class of framing only before 4.00; the framing code the writer completes; the taxed
// group or the untaxed one, each with the situation code, in their places.
inline constexpr Campo<TIPI> kIPI[] = {
    texto("clEnq", &TIPI::clEnq).escritaAntes(4).escrita(u"O02", 1, 5, 0, u"Classe de enquadramento do IPI para Cigarros e Bebidas"),
    texto("CNPJProd", &TIPI::CNPJProd)
        .escrita(u"O03", 14, 14, 0, u"CNPJ do produtor da mercadoria, quando diferente do emitente"),
    texto("cSelo", &TIPI::cSelo).escrita(u"O04", 1, 60, 0, u"Código do selo"),
    inteiro("qSelo", &TIPI::qSelo).escrita(u"O05", 1, 12, 0, u"Quantidade de selo de controle"),
    texto("cEnq", &TIPI::cEnq).escrita(u"O06", 3, 3, 1, u"Código de Enquadramento Legal do IPI"),
    trecho<TIPI>("IPITrib"),
    trecho<TIPI>("IPINT"),
};
// The taxed form of the IPI. The code comes first and vIPI closes the group without a condition;
// between them either vBC and pIPI or qUnid and vUnid are written. A quantity of 100 with a unit
// value of 0.25 selects the second pair, and the base and rate are then left out even if they are
// set.
inline constexpr Campo<TIPI> kIPITrib[] = {
    codigo<&TIPI::CST, StrToCSTIPI, CSTIPIToStr>("CST").comRotulo("IPI/CST").escrita(u"O09", 2, 2, 1, u"Código da situação tributária "),
    moeda("vBC", &TIPI::vBC).quando(conferencias::percentualIPI).escrita(u"O10", 1, 15, 1, u"Valor da BC do ICMS"),
    moeda("pIPI", &TIPI::pIPI).quando(conferencias::percentualIPI).comoTaxa().escrita(u"O13", 1, 7, 1, u"Alíquota do IPI"),
    moeda("qUnid", &TIPI::qUnid, tcDe4)
        .quando(conferencias::porUnidadeIPI)
        .escrita(u"O11", 1, 16, 1,
                 u"Quantidade total na unidade padrão para tributação (somente para os produtos tributados por unidade)"),
    moeda("vUnid", &TIPI::vUnid, tcDe4).quando(conferencias::porUnidadeIPI).escrita(u"O12", 1, 15, 1, u"Valor por Unidade Tributável"),
    moeda("vIPI", &TIPI::vIPI).escrita(u"O14", 1, 15, 1, u"Valor do Imposto sobre Produtos Industrializados"),
};
// The untaxed form, which is the situation code alone. It uses the same CST field of TIPI as
// kIPITrib, so a document must carry one of the two groups, not both; the table does not choose,
// as each group is a trecho in kIPI.
inline constexpr Campo<TIPI> kIPINT[] = {
    codigo<&TIPI::CST, StrToCSTIPI, CSTIPIToStr>("CST").comRotulo("IPI/CST").escrita(u"O09", 2, 2, 1, u"Código da situação tributária "),
};
// The import tax. All four rows are required and unconditional, so once the group is written a
// zero value, such as an IOF of 0.00, still has its element.
inline constexpr Campo<TII> kII[] = {
    moeda("vBC", &TII::vBc).escrita(u"P02", 1, 15, 1, u"Valor da BC do ICMS"),
    moeda("vDespAdu", &TII::vDespAdu).escrita(u"P03", 1, 15, 1, u"Valor das despesas aduaneiras"),
    moeda("vII", &TII::vII).escrita(u"P04", 1, 15, 1, u"Valor do Imposto de Importação"),
    moeda("vIOF", &TII::vIOF).escrita(u"P04", 1, 15, 1, u"Valor do Imposto sobre operações Financeiras"),
};
// PIS and COFINS: the situation code, then by a rate or by a quantity as the code and the values
// say (the value of the tax closes either form; nothing more for a code not taxed).
inline constexpr Campo<TPIS> kPIS[] = {
    codigo<&TPIS::CST, StrToCSTPIS, CSTPISToStr>("CST").comRotulo("PIS/CST").escrita(u"Q06", 2, 2, 1, u"Código da situação tributária "),
    moeda("vBC", &TPIS::vBC).quando(conferencias::contribuicaoPercentual<TPIS>).escrita(u"Q07", 1, 15, 1, u"Valor da BC do ICMS"),
    moeda("pPIS", &TPIS::pPIS)
        .quando(conferencias::contribuicaoPercentual<TPIS>)
        .comoTaxa()
        .escrita(u"Q08", 1, 7, 1, u"Alíquota do PIS (em percentual)"),
    moeda("vPIS", &TPIS::vPIS).quando(conferencias::contribuicaoPercentual<TPIS>).escrita(u"Q09", 1, 15, 1, u"Valor do PIS"),
    moeda("qBCProd", &TPIS::qBCProd, tcDe4).quando(conferencias::contribuicaoPorUnidade<TPIS>).escrita(u"Q10", 1, 16, 1, u"BC da CIDE"),
    moeda("vAliqProd", &TPIS::vAliqProd, tcDe4)
        .quando(conferencias::contribuicaoPorUnidade<TPIS>)
        .escrita(u"Q11", 1, 15, 1, u"Valor da alíquota (em reais)"),
    moeda("vPIS", &TPIS::vPIS)
        .soEscrita()
        .quando(conferencias::contribuicaoPorUnidade<TPIS>)
        .escrita(u"Q09", 1, 15, 1, u"Valor do PIS"),
};
// Unlike kPIS there is no situation code, so the values alone choose the form. vPIS stands after
// both pairs and has no condition, so one row serves both forms and no soEscrita repeat is needed.
// The indicator needs both the 4.00 layout and a value other than ispNenhum.
inline constexpr Campo<TPISST> kPISST[] = {
    moeda("vBC", &TPISST::vBc).quando(conferencias::percentualPISST).escrita(u"R02", 1, 15, 1, u"Valor da BC do ICMS"),
    moeda("pPIS", &TPISST::pPis)
        .quando(conferencias::percentualPISST)
        .comoTaxa()
        .escrita(u"R03", 1, 7, 1, u"Alíquota do PIS (em percentual)"),
    moeda("qBCProd", &TPISST::qBCProd, tcDe4).quando(conferencias::porUnidadePISST).escrita(u"R04", 1, 16, 1, u"BC da CIDE"),
    moeda("vAliqProd", &TPISST::vAliqProd, tcDe4)
        .quando(conferencias::porUnidadePISST)
        .escrita(u"R05", 1, 15, 1, u"Valor da alíquota (em reais)"),
    moeda("vPIS", &TPISST::vPIS).escrita(u"R06", 1, 15, 1, u"Valor do PIS"),
    codigo<&TPISST::indSomaPISST, StrToindSomaPISST, indSomaPISSTToStr>("indSomaPISST")
        .escritaDesde(4)
        .quando(conferencias::temIndSomaPISST)
        .escrita(u"R07", 1, 1, 1, u"Indica se o valor do PIS ST compõe o valor total da NF-e"),
};
// vCOFINS has two rows because it closes each form: after vBC and pCOFINS, or after qBCProd and
// vAliqProd. Their conditions exclude each other, so it is written once, and soEscrita keeps the
// second row from being read again. With code 04 neither condition holds and only the CST is
// written. Keep it in step with kPIS, which follows the same rules.
inline constexpr Campo<TCOFINS> kCOFINS[] = {
    codigo<&TCOFINS::CST, StrToCSTCOFINS, CSTCOFINSToStr>("CST")
        .comRotulo("COFINS/CST")
        .escrita(u"S06", 2, 2, 1, u"Código da situação tributária "),
    moeda("vBC", &TCOFINS::vBC).quando(conferencias::contribuicaoPercentual<TCOFINS>).escrita(u"S07", 1, 15, 1, u"Valor da BC do ICMS"),
    moeda("pCOFINS", &TCOFINS::pCOFINS)
        .quando(conferencias::contribuicaoPercentual<TCOFINS>)
        .comoTaxa()
        .escrita(u"S08", 1, 7, 1, u"Alíquota da COFINS (em percentual)"),
    moeda("vCOFINS", &TCOFINS::vCOFINS)
        .quando(conferencias::contribuicaoPercentual<TCOFINS>)
        .escrita(u"S11", 1, 15, 1, u"Valor do COFINS"),
    moeda("qBCProd", &TCOFINS::qBCProd, tcDe4)
        .quando(conferencias::contribuicaoPorUnidade<TCOFINS>)
        .escrita(u"S09", 1, 16, 1, u"BC da CIDE"),
    moeda("vAliqProd", &TCOFINS::vAliqProd, tcDe4)
        .quando(conferencias::contribuicaoPorUnidade<TCOFINS>)
        .escrita(u"S10", 1, 15, 1, u"Valor da alíquota (em reais)"),
    moeda("vCOFINS", &TCOFINS::vCOFINS)
        .soEscrita()
        .quando(conferencias::contribuicaoPorUnidade<TCOFINS>)
        .escrita(u"S11", 1, 15, 1, u"Valor do COFINS"),
};
// Built like kPISST: one of two pairs by the values, then the tax's value in a single row for both
// forms, then the indicator from 4.00 on. A base of 500.00 selects vBC and pCOFINS; with base and
// rate at zero the required qBCProd and vAliqProd rows apply instead.
inline constexpr Campo<TCOFINSST> kCOFINSST[] = {
    moeda("vBC", &TCOFINSST::vBC).quando(conferencias::percentualCOFINSST).escrita(u"T02", 1, 15, 1, u"Valor da BC do ICMS"),
    moeda("pCOFINS", &TCOFINSST::pCOFINS)
        .quando(conferencias::percentualCOFINSST)
        .comoTaxa()
        .escrita(u"T03", 1, 7, 1, u"Alíquota da COFINS (em percentual)"),
    moeda("qBCProd", &TCOFINSST::qBCProd, tcDe4)
        .quando(conferencias::porUnidadeCOFINSST)
        .escrita(u"T04", 1, 16, 1, u"BC da CIDE"),
    moeda("vAliqProd", &TCOFINSST::vAliqProd, tcDe4)
        .quando(conferencias::porUnidadeCOFINSST)
        .escrita(u"T05", 1, 15, 1, u"Valor da alíquota (em reais)"),
    moeda("vCOFINS", &TCOFINSST::vCOFINS).escrita(u"T06", 1, 15, 1, u"Valor do COFINS"),
    codigo<&TCOFINSST::indSomaCOFINSST, StrToindSomaCOFINSST, indSomaCOFINSSTToStr>("indSomaCOFINSST")
        .escritaDesde(4)
        .quando(conferencias::temIndSomaCOFINSST)
        .escrita(u"T07", 1, 1, 1, u"Indica se o valor da COFINS ST compõe o valor total da NF-e"),
};
// The service tax: before 3.10 its list item is "dddd" and, in 2.00, the tax situation goes with
// it; from 3.10 the list item is "dd.dd" and the deductions and indicators follow. The list item
// is checked by the writer's own code (its option says whether).
inline constexpr Campo<TISSQN> kISSQN[] = {
    moeda("vBC", &TISSQN::vBC).escrita(u"U02", 1, 15, 1, u"Valor da Base de Cálculo do ISSQN"),
    moeda("vAliq", &TISSQN::vAliq).comoTaxa().escrita(u"U03", 1, 7, 1, u"Alíquota"),
    moeda("vISSQN", &TISSQN::vISSQN).escrita(u"U04", 1, 15, 1, u"Valor do Imposto sobre Serviço de Qualquer Natureza"),
    inteiro("cMunFG", &TISSQN::cMunFG).escrita(u"U05", 7, 7, 1, u"Código do Município FG").conferida(conferencias::cMunFG),
    texto("cListServ", &TISSQN::cListServ)
        .escritaAntes(3.1)
        .escrita(u"U06", 3, 4, 1, u"Lista Prestação de Serviços")
        .conferidaAMao(),
    texto("cListServ", &TISSQN::cListServ)
        .soEscrita()
        .escritaDesde(3.1)
        .escrita(u"U06", 5, 5, 1, u"Lista Prestação de Serviços")
        .conferidaAMao(),
    codigo<&TISSQN::cSitTrib, StrToISSQNcSitTrib, ISSQNcSitTribToStr>("cSitTrib")
        .escritaDesde(2)
        .escritaAntes(3)
        .escrita(u"U07", 1, 1, 1, u"Código de Tributação do ISSQN"),
    moeda("vDeducao", &TISSQN::vDeducao).escritaDesde(3.1).escrita(u"U07", 1, 15, 0, u"Valor da Dedução"),
    moeda("vOutro", &TISSQN::vOutro).escritaDesde(3.1).escrita(u"U08", 1, 15, 0, u"Valor Outras Deduções"),
    moeda("vDescIncond", &TISSQN::vDescIncond).escritaDesde(3.1).escrita(u"U09", 1, 15, 0, u"Valor Desconto Incondicionado"),
    moeda("vDescCond", &TISSQN::vDescCond).escritaDesde(3.1).escrita(u"U10", 1, 15, 0, u"Valor Desconto Condicionado"),
    moeda("vISSRet", &TISSQN::vISSRet).escritaDesde(3.1).escrita(u"U12", 1, 15, 0, u"Valor Retenção ISS"),
    codigo<&TISSQN::indISS, StrToindISS, indISSToStr>("indISS")
        .escritaDesde(3.1)
        .escrita(u"U13", 1, 1, 1, u"Indicador da Exigibilidade do ISS"),
    texto("cServico", &TISSQN::cServico).escritaDesde(3.1).escrita(u"U14", 1, 20, 0, u"Código do Serviço"),
    inteiro("cMun", &TISSQN::cMun).escritaDesde(3.1).escrita(u"U15", 1, 7, 0, u"Código do Município"),
    inteiro("cPais", &TISSQN::cPais).escritaDesde(3.1).escrita(u"U16", 1, 4, 0, u"Código do País"),
    texto("nProcesso", &TISSQN::nProcesso).escritaDesde(3.1).escrita(u"U17", 1, 30, 0, u"Número do Processo"),
    codigo<&TISSQN::indIncentivo, StrToindIncentivo, indIncentivoToStr>("indIncentivo")
        .escritaDesde(3.1)
        .escrita(u"U18", 1, 1, 1, u"Indicador de Incentivo Fiscal"),
};
// The item's own elements around its groups: the additional information, and the approximate
// taxes at the head of its tax group.
inline constexpr Campo<TDetCollectionItem> kDet[] = {
    texto("infAdProd", &TDetCollectionItem::infAdProd).escrita(u"V01", 1, 500, 0, u"Informações adicionais do Produto"),
};
// Holds the one element of the tax group that does not belong to a particular tax. It is optional,
// and the ICMS, IPI, PIS and the other groups have tables of their own.
inline constexpr Campo<TImposto> kImposto[] = {
    moeda("vTotTrib", &TImposto::vTotTrib).escrita(u"M02", 1, 15, 0, u"Valor Aproximado Total de Tributos"),
};
// The share of returned goods and the IPI returned with them (its own group inside).
inline constexpr Campo<TDetCollectionItem> kIPIDevol[] = {
    moeda("vIPIDevol", &TDetCollectionItem::vIPIDevol).escrita(u"U61", 1, 15, 1, u"Valor do IPI Devolvido"),
};
// A table apart from kIPIDevol, although both use TDetCollectionItem, because the two elements sit
// at different depths: pDevol directly in the group of returned goods and vIPIDevol inside the IPI
// element within it. Joined in one table they would be written side by side.
inline constexpr Campo<TDetCollectionItem> kImpostoDevol[] = {
    moeda("pDevol", &TDetCollectionItem::pDevol).escrita(u"U51", 1, 5, 1, u"Percentual da Mercadoria Devolvida"),
};
// The ICMS's variants, each written as the forms of one table: the form of an item (its situation
// code, or its CSOSN under the simple regime) and the conditions the writer computes once for it
// (values across a block of the group, the layout, its options) pick its rows.
namespace icms {
// One bit per form, so that a row can name several with an "or" while an item has a single one.
// The bits run from 0 to 22 without gaps, which kFormas relies on. FOutra and SNOutra are named by
// no row directly: such an item gets only the rows open to all its regime, the origin and then CST
// or CSOSN.
inline constexpr quint32 F00 = 1u << 0, F10 = 1u << 1, FPart10 = 1u << 2, F20 = 1u << 3, F30 = 1u << 4, F40 = 1u << 5,
                         F51 = 1u << 6, F60 = 1u << 7, F70 = 1u << 8, F90 = 1u << 9, FPart90 = 1u << 10, FST = 1u << 11,
                         F02 = 1u << 12, F15 = 1u << 13, F53 = 1u << 14, F61 = 1u << 15, FOutra = 1u << 16,
                         SN101 = 1u << 17, SN201 = 1u << 18, SN202 = 1u << 19, SN500 = 1u << 20, SN900 = 1u << 21,
                         SNOutra = 1u << 22;
// The number of form bits, one more than the highest position, 22. A new form must raise it:
// kRegular is cut off at this width, so a regular form on bit 23 would otherwise be left out and
// lose its CST row.
inline constexpr int kFormas = 23;
// The forms that write CSOSN in place of CST. The list is kept by hand: a simple regime form left
// out of it would fall into kRegular and be written with the wrong kind of code.
inline constexpr quint32 kSimples = SN101 | SN201 | SN202 | SN500 | SN900 | SNOutra;
// Everything that is not in kSimples. The shift gives bits 0 to 22, and removing bits 17 to 22
// leaves 0 to 16, that is F00 to FOutra. The two sets therefore never overlap, and an item gets
// either CST or CSOSN.
inline constexpr quint32 kRegular = ((1u << kFormas) - 1) & ~kSimples;
// The own operation (modBC to vICMS), its FCP, the tax substitution and its FCP, the relief.
inline constexpr quint32 kComProprio = F00 | F10 | FPart10 | F20 | F51 | F70;
// Forms whose own operation depends on there being a value. They share the vBC, pICMS and vICMS
// rows with kComProprio, and those rows ask for kProprio in both sets, so the writer must set that
// bit for forms like F00 as well, or their base, rate and value go missing.
inline constexpr quint32 kProprioSeHouver = F90 | FPart90 | SN900;
// Forms with tax substitution rows, all subject to kST. In the FCP rows the set is split: F90 and
// FPart90 are taken out and have repeats with occurrence 0, while the rest, SN900 included, keep
// the required rows. A form added here gets the required ones unless it is excluded there too.
inline constexpr quint32 kComST = F10 | FPart10 | F30 | F70 | F90 | FPart90 | SN201 | SN202 | SN900;
// Forms that report tax retained earlier, plus the effective ICMS under kEfet. For vICMSSubstituto
// they have two rows, required with k938 and optional with kSem938; the writer must set exactly
// one of these bits along with kRet, since with neither the element is left out and with both it
// is written twice.
inline constexpr quint32 kRetido = F60 | SN500 | FST;

// The writer's conditions.
inline constexpr quint32 kProprio = 1u << 0, kModBC = 1u << 1, kFCP = 1u << 2, kFCPDif = 1u << 3, kST = 1u << 4,
                         kFCPST = 1u << 5, kDeson = 1u << 6, kSTDeson = 1u << 7, kBCOp = 1u << 8, kRet = 1u << 9,
                         kFCPSTRet = 1u << 10, kEfet = 1u << 11, kAdRem = 1u << 12, kMotDes = 1u << 13,
                         kCredito = 1u << 14, k938 = 1u << 15, kSem938 = 1u << 16;

// Label shared by the pFCP rows of all forms and by the retained pFCPSTRet of the ST form.
// Rewording it changes the messages for both elements.
inline constexpr char16_t kFCPRotulo[] = u"Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)";
// Label of the vFCP rows, also used by vFCPSTRet in the ST form alone; in F60 and SN500 that
// element takes kVFCPST instead.
inline constexpr char16_t kFCPValor[] = u"Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)";
// Serves the base of the substitution's FCP and, in F60 and SN500, the base retained earlier.
// Since the text is the same, the id tells the two apart in F30 or F60 no more than the tag does:
// vBCFCPST and vBCFCPSTRet both use N23a there.
inline constexpr char16_t kBCFCPST[] = u"Valor da Base de Cálculo do FCP por Substituição Tributária";
// Shared by vFCPST and, in F60 and SN500, by vFCPSTRet. Here the ids do differ, N23d for the first
// and N27d for the second.
inline constexpr char16_t kVFCPST[] = u"Valor do FCP retido por Substituição Tributária";
} // namespace icms

// The ICMS of every variant, in the layout's order, which all variants share: the reader reads
// each field from whichever variant element is present (a second row of an element is the
// writer's alone), the writer writes the rows of the item's form (nasFormas: none, every form)
// whose conditions hold (exigindo). The rates are in the writer's form.
inline constexpr Campo<TICMS> kICMS[] = {
    codigo<&TICMS::orig, StrToOrig, OrigToStr>("orig").escrita(u"N11", 1, 1, 1, u"Origem da mercadoria"),
    codigo<&TICMS::CST, StrToCSTICMS, CSTICMSToStr>("CST")
        .comRotulo("ICMS/CST")
        .nasFormas(icms::kRegular)
        .escrita(u"N12", 2, 2, 1, u"Código da situação tributária "),
    codigoInteiro<&TICMS::CSOSN, StrToCSOSNIcms, CSOSNIcmsToStr>("CSOSN")
        .nasFormas(icms::kSimples)
        .escrita(u"N12a", 3, 3, 1, u"Código de Situação da Operação – Simples Nacional"),
    // The single-phase fuels.
    moeda("qBCMono", &TICMS::qBCMono, tcDe4).nasFormas(icms::F02 | icms::F15).escrita(u"N15", 1, 15, 0, u"Quantidade tributada"),
    moeda("adRemICMS", &TICMS::adRemICMS, tcDe4)
        .nasFormas(icms::F02 | icms::F15)
        .escrita(u"N15", 1, 5, 1, u"Alíquota ad rem do imposto"),
    moeda("vICMSMono", &TICMS::vICMSMono).nasFormas(icms::F02 | icms::F15).escrita(u"N17", 1, 15, 1, u"Valor do ICMS próprio"),
    moeda("qBCMonoReten", &TICMS::qBCMonoReten, tcDe4)
        .nasFormas(icms::F15)
        .escrita(u"N15", 1, 15, 0, u"Quantidade tributada sujeita a retenção"),
    moeda("adRemICMSReten", &TICMS::adRemICMSReten, tcDe4)
        .nasFormas(icms::F15)
        .escrita(u"N15", 1, 5, 1, u"Alíquota ad rem do imposto com retenção "),
    moeda("vICMSMonoReten", &TICMS::vICMSMonoReten).nasFormas(icms::F15).escrita(u"N17", 1, 15, 1, u"Valor do ICMS com retenção"),
    moeda("pRedAdRem", &TICMS::pRedAdRem, tcDe4),
    moeda("pRedAdRem", &TICMS::pRedAdRem)
        .soEscrita()
        .nasFormas(icms::F15)
        .exigindo(icms::kAdRem)
        .escrita(u"N17", 1, 5, 1, u"Percentual de redução do valor da alíquota adrem do ICMS"),
    codigo<&TICMS::motRedAdRem, StrTomotRedAdRem, motRedAdRemToStr>("motRedAdRem")
        .nasFormas(icms::F15)
        .exigindo(icms::kAdRem)
        .escrita(u"N33b", 1, 1, 1, u"Motivo da redução do adrem"),
    // The published layout puts the deferred value before the deferred quantity and rate; written
    // in that order so the authority's schema accepts the document.
    moeda("vICMSMonoDif", &TICMS::vICMSMonoDif).nasFormas(icms::F53).escrita(u"N17", 1, 15, 0, u"Valor do ICMS diferido"),
    moeda("qBCMonoDif", &TICMS::qBCMonoDif, tcDe4)
        .nasFormas(icms::F53)
        .escrita(u"N15", 1, 15, 0, u"Quantidade tributada diferida"),
    moeda("adRemICMSDif", &TICMS::adRemICMSDif, tcDe4)
        .nasFormas(icms::F53)
        .escrita(u"N15", 1, 5, 0, u"Alíquota ad rem do imposto diferido"),
    moeda("qBCMonoRet", &TICMS::qBCMonoRet, tcDe4)
        .nasFormas(icms::F61)
        .escrita(u"N15", 1, 15, 0, u"Quantidade tributada retida anteriormente"),
    moeda("adRemICMSRet", &TICMS::adRemICMSRet, tcDe4)
        .nasFormas(icms::F61)
        .escrita(u"N15", 1, 5, 1, u"Alíquota ad rem do imposto retido anteriormente"),
    moeda("vICMSMonoRet", &TICMS::vICMSMonoRet)
        .nasFormas(icms::F61)
        .escrita(u"N17", 1, 15, 1, u"Valor do ICMS retido anteriormente"),
    // The own operation; the 51 adds the deferral, the 90 and the simple regime's 900 write it
    // only when it has a value.
    codigo<&TICMS::modBC, StrTomodBC, modBCToStr>("modBC")
        .nasFormas(icms::kComProprio | icms::kProprioSeHouver)
        .exigindo(icms::kModBC)
        .escrita(u"N13", 1, 1, 1, u"Modalidade de determinação da BC do ICMS"),
    moeda("pRedBC", &TICMS::pRedBC)
        .nasFormas(icms::F20 | icms::F51 | icms::F70)
        .comoTaxa()
        .escrita(u"N14", 1, 5, 1, u"Percentual da Redução de BC"),
    moeda("vBC", &TICMS::vBC)
        .nasFormas(icms::kComProprio | icms::kProprioSeHouver)
        .exigindo(icms::kProprio)
        .escrita(u"N15", 1, 15, 1, u"Valor da BC do ICMS"),
    moeda("pRedBC", &TICMS::pRedBC).soEscrita().nasFormas(icms::FPart10).escrita(u"N14", 1, 5, 0, u"Percentual da Redução de BC"),
    moeda("pRedBC", &TICMS::pRedBC)
        .soEscrita()
        .nasFormas(icms::kProprioSeHouver)
        .exigindo(icms::kProprio)
        .comoTaxa()
        .escrita(u"N14", 1, 5, 0, u"Percentual da Redução de BC"),
    moeda("pICMS", &TICMS::pICMS)
        .nasFormas(icms::kComProprio | icms::kProprioSeHouver)
        .exigindo(icms::kProprio)
        .comoTaxa()
        .escrita(u"N16", 1, 5, 1, u"Alíquota do imposto"),
    moeda("vICMSOp", &TICMS::vICMSOp).nasFormas(icms::F51).escrita(u"N16a", 1, 15, 1, u"Valor do ICMS"),
    moeda("pDif", &TICMS::pDif, tcDe4).nasFormas(icms::F51).comoTaxa().escrita(u"N16b", 1, 5, 1, u"Alíquota do imposto"),
    moeda("vICMSDif", &TICMS::vICMSDif).nasFormas(icms::F51).escrita(u"N16c", 1, 15, 1, u"Valor do ICMS"),
    moeda("vICMS", &TICMS::vICMS)
        .nasFormas(icms::kComProprio | icms::kProprioSeHouver)
        .exigindo(icms::kProprio)
        .escrita(u"N17", 1, 15, 1, u"Valor do ICMS"),
    // Before 3.10 the 40, 41 and 50 carry the value and its reason.
    moeda("vICMS", &TICMS::vICMS).soEscrita().nasFormas(icms::F40).escritaAntes(3.1).escrita(u"N17", 1, 15, 0, u"Valor do ICMS"),
    codigo<&TICMS::motDesICMS, StrTomotDesICMS, motDesICMSToStr>("motDesICMS")
        .nasFormas(icms::F40)
        .escritaAntes(3.1)
        .exigindo(icms::kMotDes)
        .escrita(u"N28", 1, 1, 0, u"Motivo da desoneração do ICMS"),
    moeda("vBCFCP", &TICMS::vBCFCP)
        .nasFormas(icms::F10 | icms::F20 | icms::F51)
        .exigindo(icms::kFCP)
        .escrita(u"N17a", 1, 15, 1, u"Valor da Base de Cálculo do FCP"),
    moeda("vBCFCP", &TICMS::vBCFCP)
        .soEscrita()
        .nasFormas(icms::F90)
        .exigindo(icms::kFCP)
        .escrita(u"N17a", 1, 15, 0, u"Valor da Base de Cálculo do FCP"),
    moeda("vBCFCP", &TICMS::vBCFCP)
        .soEscrita()
        .nasFormas(icms::F70)
        .exigindo(icms::kFCP)
        .escrita(u"N23a", 1, 15, 1, u"Valor da Base de Cálculo do FCP"),
    moeda("pFCP", &TICMS::pFCP, tcDe4)
        .nasFormas(icms::F00 | icms::F10 | icms::F20 | icms::F51)
        .exigindo(icms::kFCP)
        .comoTaxa()
        .escrita(u"N17b", 1, 5, 1, icms::kFCPRotulo),
    moeda("pFCP", &TICMS::pFCP, tcDe4)
        .soEscrita()
        .nasFormas(icms::F90)
        .exigindo(icms::kFCP)
        .comoTaxa()
        .escrita(u"N17b", 1, 5, 0, icms::kFCPRotulo),
    moeda("pFCP", &TICMS::pFCP, tcDe4)
        .soEscrita()
        .nasFormas(icms::F70)
        .exigindo(icms::kFCP)
        .comoTaxa()
        .escrita(u"N23b", 1, 5, 1, icms::kFCPRotulo),
    moeda("vFCP", &TICMS::vFCP)
        .nasFormas(icms::F00 | icms::F10 | icms::F20 | icms::F51)
        .exigindo(icms::kFCP)
        .escrita(u"N17c", 1, 15, 1, icms::kFCPValor),
    moeda("vFCP", &TICMS::vFCP).soEscrita().nasFormas(icms::F90).exigindo(icms::kFCP).escrita(u"N17c", 1, 15, 0, icms::kFCPValor),
    moeda("vFCP", &TICMS::vFCP).soEscrita().nasFormas(icms::F70).exigindo(icms::kFCP).escrita(u"N23d", 1, 15, 1, icms::kFCPValor),
    moeda("pFCPDif", &TICMS::pFCPDif, tcDe4)
        .nasFormas(icms::F51)
        .exigindo(icms::kFCPDif)
        .comoTaxa()
        .escrita(u"N17d", 1, 5, 1, u"Percentual do diferimento do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"),
    moeda("vFCPDif", &TICMS::vFCPDif)
        .nasFormas(icms::F51)
        .exigindo(icms::kFCPDif)
        .escrita(u"N17e", 1, 15, 1, u"Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP) diferido"),
    moeda("vFCPEfet", &TICMS::vFCPEfet)
        .nasFormas(icms::F51)
        .exigindo(icms::kFCPDif)
        .escrita(u"N17f", 1, 15, 0, u"Valor efetivo do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"),
    // Before 2.00 the 60 carries the tax substitution's base and value alone.
    moeda("vBCST", &TICMS::vBCST).nasFormas(icms::F60).escritaAntes(2).escrita(u"N21", 1, 15, 1, u"Valor da BC do ICMS ST"),
    moeda("vICMSST", &TICMS::vICMSST)
        .nasFormas(icms::F60)
        .escritaAntes(2)
        .escrita(u"N23", 1, 15, 1, u"Valor do ICMS Substituição Tributaria"),
    // The tax substitution (in the 90 and the 900 only when it has a value) and its FCP.
    codigo<&TICMS::modBCST, StrTomodBCST, modBCSTToStr>("modBCST")
        .nasFormas(icms::kComST)
        .exigindo(icms::kST)
        .escrita(u"N18", 1, 1, 1, u"Modalidade de determinação da BC do ICMS ST"),
    moeda("pMVAST", &TICMS::pMVAST)
        .nasFormas(icms::kComST & ~(icms::F90 | icms::FPart90))
        .exigindo(icms::kST)
        .comoTaxa()
        .escrita(u"N19", 1, 5, 0, u"Percentual da margem de valor Adicionado do ICMS ST"),
    moeda("pMVAST", &TICMS::pMVAST)
        .soEscrita()
        .nasFormas(icms::F90 | icms::FPart90)
        .exigindo(icms::kST)
        .escrita(u"N19", 1, 5, 0, u"Percentual da margem de valor Adicionado do ICMS ST"),
    moeda("pRedBCST", &TICMS::pRedBCST)
        .nasFormas(icms::kComST)
        .exigindo(icms::kST)
        .comoTaxa()
        .escrita(u"N20", 1, 5, 0, u"Percentual da Redução de BC do ICMS ST"),
    moeda("vBCST", &TICMS::vBCST)
        .soEscrita()
        .nasFormas(icms::kComST)
        .exigindo(icms::kST)
        .escrita(u"N21", 1, 15, 1, u"Valor da BC do ICMS ST"),
    moeda("pICMSST", &TICMS::pICMSST)
        .nasFormas(icms::kComST)
        .exigindo(icms::kST)
        .comoTaxa()
        .escrita(u"N22", 1, 5, 1, u"Alíquota do imposto do ICMS ST"),
    moeda("vICMSST", &TICMS::vICMSST)
        .soEscrita()
        .nasFormas(icms::kComST)
        .exigindo(icms::kST)
        .escrita(u"N23", 1, 15, 1, u"Valor do ICMS Substituição Tributaria"),
    moeda("vBCFCPST", &TICMS::vBCFCPST)
        .nasFormas(icms::kComST & ~(icms::F90 | icms::FPart90))
        .exigindo(icms::kFCPST)
        .escrita(u"N23a", 1, 15, 1, icms::kBCFCPST),
    moeda("vBCFCPST", &TICMS::vBCFCPST)
        .soEscrita()
        .nasFormas(icms::F90 | icms::FPart90)
        .exigindo(icms::kFCPST)
        .escrita(u"N23a", 1, 15, 0, icms::kBCFCPST),
    moeda("pFCPST", &TICMS::pFCPST, tcDe4)
        .nasFormas(icms::kComST & ~(icms::F90 | icms::FPart90))
        .exigindo(icms::kFCPST)
        .comoTaxa()
        .escrita(u"N23b", 1, 5, 1, u"Percentual do FCP retido por Substituição Tributária"),
    moeda("pFCPST", &TICMS::pFCPST, tcDe4)
        .soEscrita()
        .nasFormas(icms::F90 | icms::FPart90)
        .exigindo(icms::kFCPST)
        .comoTaxa()
        .escrita(u"N23b", 1, 5, 0, u"Percentual do FCP retido por Substituição Tributária"),
    moeda("vFCPST", &TICMS::vFCPST)
        .nasFormas(icms::kComST & ~(icms::F90 | icms::FPart90))
        .exigindo(icms::kFCPST)
        .escrita(u"N23d", 1, 15, 1, icms::kVFCPST),
    moeda("vFCPST", &TICMS::vFCPST)
        .soEscrita()
        .nasFormas(icms::F90 | icms::FPart90)
        .exigindo(icms::kFCPST)
        .escrita(u"N23d", 1, 15, 0, icms::kVFCPST),
    // The relief of the ICMS (from 3.10 in the 40, 41 and 50, under ids of their own) and of the
    // tax substitution.
    moeda("vICMSDeson", &TICMS::vICMSDeson)
        .nasFormas(icms::F20 | icms::F30 | icms::F70 | icms::F90)
        .exigindo(icms::kDeson)
        .escrita(u"N27a", 1, 15, 1, u"Valor do ICMS Desoneração"),
    moeda("vICMSDeson", &TICMS::vICMSDeson)
        .soEscrita()
        .nasFormas(icms::F40)
        .exigindo(icms::kDeson)
        .escrita(u"N13a", 1, 15, 1, u"Valor do ICMS Desoneração"),
    codigo<&TICMS::motDesICMS, StrTomotDesICMS, motDesICMSToStr>("motDesICMS")
        .soEscrita()
        .nasFormas(icms::F20 | icms::F30 | icms::F70 | icms::F90)
        .exigindo(icms::kDeson)
        .escrita(u"N28", 1, 2, 1, u"Motivo da desoneração do ICMS"),
    codigo<&TICMS::motDesICMS, StrTomotDesICMS, motDesICMSToStr>("motDesICMS")
        .soEscrita()
        .nasFormas(icms::F40)
        .exigindo(icms::kDeson)
        .escrita(u"N13b", 1, 2, 1, u"Motivo da desoneração do ICMS"),
    moeda("vICMSSTDeson", &TICMS::vICMSSTDeson)
        .nasFormas(icms::F10 | icms::F70 | icms::F90)
        .exigindo(icms::kSTDeson)
        .escrita(u"N33a", 1, 15, 1, u"Valor do ICMS- ST desonerado"),
    codigo<&TICMS::motDesICMSST, StrTomotDesICMS, motDesICMSToStr>("motDesICMSST")
        .nasFormas(icms::F10 | icms::F70 | icms::F90)
        .exigindo(icms::kSTDeson)
        .escrita(u"N33b", 1, 2, 1, u"Motivo da desoneração do ICMS- ST"),
    // The share between the states.
    moeda("pBCOp", &TICMS::pBCOp)
        .nasFormas(icms::FPart10 | icms::FPart90)
        .exigindo(icms::kBCOp)
        .comoTaxa()
        .escrita(u"N25", 1, 5, 1, u"Percentual da BC operação própria"),
    texto("UFST", &TICMS::UFST)
        .nasFormas(icms::FPart10 | icms::FPart90)
        .exigindo(icms::kBCOp)
        .escrita(u"N24", 2, 2, 1, u"UF para qual é devido o ICMS ST"),
    // The tax substitution retained before, its FCP and, in the ST variant, the destination's.
    moeda("vBCSTRet", &TICMS::vBCSTRet)
        .nasFormas(icms::F60 | icms::SN500)
        .exigindo(icms::kRet)
        .escrita(u"N26", 1, 15, 1, u"Valor da BC do ICMS ST Retido"),
    moeda("vBCSTRet", &TICMS::vBCSTRet)
        .soEscrita()
        .nasFormas(icms::FST)
        .exigindo(icms::kRet)
        .escrita(u"N26", 1, 15, 1, u"BC do ICMS ST retido"),
    moeda("pST", &TICMS::pST, tcDe4)
        .nasFormas(icms::F60)
        .escritaDesde(4)
        .exigindo(icms::kRet)
        .comoTaxa()
        .escrita(u"N26a", 1, 5, 1, u"Alíquota suportada pelo Consumidor Final"),
    moeda("pST", &TICMS::pST, tcDe4)
        .soEscrita()
        .nasFormas(icms::SN500)
        .escritaDesde(4)
        .exigindo(icms::kRet)
        .comoTaxa()
        .escrita(u"N26.1", 1, 5, 1, u"Alíquota suportada pelo Consumidor Final"),
    moeda("pST", &TICMS::pST, tcDe4)
        .soEscrita()
        .nasFormas(icms::FST)
        .escritaDesde(4)
        .exigindo(icms::kRet | icms::k938)
        .comoTaxa()
        .escrita(u"N26a", 1, 5, 1, u"Alíquota suportada pelo Consumidor Final"),
    moeda("pST", &TICMS::pST, tcDe4)
        .soEscrita()
        .nasFormas(icms::FST)
        .escritaDesde(4)
        .exigindo(icms::kRet | icms::kSem938)
        .comoTaxa()
        .escrita(u"N26a", 1, 5, 0, u"Alíquota suportada pelo Consumidor Final"),
    moeda("vICMSSubstituto", &TICMS::vICMSSubstituto)
        .nasFormas(icms::kRetido)
        .escritaDesde(4)
        .exigindo(icms::kRet | icms::k938)
        .escrita(u"N26b", 1, 15, 1, u"Valor do ICMS Substituto"),
    moeda("vICMSSubstituto", &TICMS::vICMSSubstituto)
        .soEscrita()
        .nasFormas(icms::kRetido)
        .escritaDesde(4)
        .exigindo(icms::kRet | icms::kSem938)
        .escrita(u"N26b", 1, 15, 0, u"Valor do ICMS Substituto"),
    moeda("vICMSSTRet", &TICMS::vICMSSTRet)
        .nasFormas(icms::kRetido)
        .exigindo(icms::kRet)
        .escrita(u"N27", 1, 15, 1, u"Valor do ICMS Substituição Tributaria Retido"),
    moeda("vBCFCPSTRet", &TICMS::vBCFCPSTRet)
        .nasFormas(icms::F60)
        .exigindo(icms::kFCPSTRet)
        .escrita(u"N23a", 1, 15, 1, icms::kBCFCPST),
    moeda("vBCFCPSTRet", &TICMS::vBCFCPSTRet)
        .soEscrita()
        .nasFormas(icms::SN500)
        .exigindo(icms::kFCPSTRet)
        .escrita(u"N27a", 1, 15, 1, icms::kBCFCPST),
    moeda("vBCFCPSTRet", &TICMS::vBCFCPSTRet)
        .soEscrita()
        .nasFormas(icms::FST)
        .exigindo(icms::kFCPSTRet)
        .escrita(u"N27a", 1, 15, 0, u"Valor da Base de Cálculo do FCP"),
    moeda("pFCPSTRet", &TICMS::pFCPSTRet, tcDe4)
        .nasFormas(icms::F60 | icms::SN500)
        .exigindo(icms::kFCPSTRet)
        .comoTaxa()
        .escrita(u"N27b", 1, 5, 1, u"Percentual do FCP retido anteriormente por Substituição Tributária"),
    moeda("pFCPSTRet", &TICMS::pFCPSTRet, tcDe4)
        .soEscrita()
        .nasFormas(icms::FST)
        .exigindo(icms::kFCPSTRet)
        .comoTaxa()
        .escrita(u"N27b", 1, 5, 0, icms::kFCPRotulo),
    moeda("vFCPSTRet", &TICMS::vFCPSTRet)
        .nasFormas(icms::F60 | icms::SN500)
        .exigindo(icms::kFCPSTRet)
        .escrita(u"N27d", 1, 15, 1, icms::kVFCPST),
    moeda("vFCPSTRet", &TICMS::vFCPSTRet)
        .soEscrita()
        .nasFormas(icms::FST)
        .exigindo(icms::kFCPSTRet)
        .escrita(u"N27c", 1, 15, 0, icms::kFCPValor),
    moeda("vBCSTDest", &TICMS::vBCSTDest).nasFormas(icms::FST).escrita(u"N31", 1, 15, 1, u"BC do ICMS ST da UF de destino"),
    moeda("vICMSSTDest", &TICMS::vICMSSTDest).nasFormas(icms::FST).escrita(u"N32", 1, 15, 1, u"BC do ICMS ST da UF de destino"),
    // The effective ICMS.
    moeda("pRedBCEfet", &TICMS::pRedBCEfet, tcDe4)
        .nasFormas(icms::kRetido)
        .exigindo(icms::kEfet)
        .comoTaxa()
        .escrita(u"N34", 1, 5, 1, u"Percentual de redução da base de cálculo efetiva"),
    moeda("vBCEfet", &TICMS::vBCEfet)
        .nasFormas(icms::kRetido)
        .exigindo(icms::kEfet)
        .escrita(u"N35", 1, 15, 1, u"Valor da base de cálculo efetiva"),
    moeda("pICMSEfet", &TICMS::pICMSEfet, tcDe4)
        .nasFormas(icms::kRetido)
        .exigindo(icms::kEfet)
        .comoTaxa()
        .escrita(u"N36", 1, 5, 1, u"Alíquota do ICMS efetiva"),
    moeda("vICMSEfet", &TICMS::vICMSEfet)
        .nasFormas(icms::kRetido)
        .exigindo(icms::kEfet)
        .escrita(u"N37", 1, 15, 1, u"Valor do ICMS efetivo"),
    // The simple regime's credit.
    moeda("pCredSN", &TICMS::pCredSN)
        .nasFormas(icms::SN101 | icms::SN201 | icms::SN900)
        .exigindo(icms::kCredito)
        .comoTaxa()
        .escrita(u"N29", 1, 5, 1, u"Alíquota aplicável de cálculo do crédito (Simples Nacional)."),
    moeda("vCredICMSSN", &TICMS::vCredICMSSN)
        .nasFormas(icms::SN101 | icms::SN201 | icms::SN900)
        .exigindo(icms::kCredito)
        .escrita(u"N30", 1, 15, 1,
                 u"Valor crédito do ICMS que pode ser aproveitado nos termos do art. 23 da LC 123 (Simples Nacional)"),
};

} // namespace quorel::nfe_campos
