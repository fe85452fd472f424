/*
 * Turns a filled CF-e model into XML text, group by group, through the one generator Gerador.
 * GerarXml fixes the form first, empties the output buffers and then calls the Gerar methods in
 * the order the groups stand in the text, since each appends to the same output. Within them
 * inteiro() tells the whole layout from the sale data, often by giving wCampo an occurrence of -1
 * for a field that sale data leaves out. PIS and COFINS share one writing function and their ST
 * groups another, told apart by small label tables.
 */
#include "fiscal/sat/cfe_escrita.h"

#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"

namespace quorel::cfe {

using detalhe::digitos;

namespace {

constexpr Currency kVersao007 = Currency::fromRaw(700);
constexpr Currency kVersao008 = Currency::fromRaw(800);

// Zero and negative amounts both count as not given. The guards that leave out a whole group rest
// on this test.
bool positivo(Currency c) { return c.raw() > 0; }

// A two-digit situation code as a number ("01" gives 1); -1 when it is not one.
int numeroDoCodigo(const QString& codigo)
{
    bool ok = false;
    const int n = codigo.toInt(&ok);
    // The -1 lies outside all the ranges tested in escreverPisCofins, so a code that is no number
    // opens no form there.
    return ok ? n : -1;
}

// Builds a field id from the group letter and a number filled with zeros to two places: 'Q' with 7
// gives "Q07", 'Q' with 10 gives "Q10".
QString idCom(QChar letra, int numero)
{
    return letra + QString::number(numero).rightJustified(2, u'0');
}

// The tag names and ids that tell the PIS groups from the COFINS ones.
struct RotulosPisCofins {
    QChar letra; // 'Q' (PIS) or 'S' (COFINS); the group is letra01, its forms 02..06
    QString grupo; // "PIS"
    QString aliquota; // "pPIS"
    QString valor; // "vPIS"
    int minValorAliq; // vPIS of PISAliq may be 1 long
    int minQtdeQtde; // qBCProd of PISQtde may be 1 long
};

// Filled by position in GerarPIS and GerarCOFINS. The five amounts have the same type, so a
// swapped pair still compiles: the tax value comes third among them, ahead of the quantity and its
// rate.
struct ValoresPisCofins {
    QString cst;
    Currency vBC, aliquota, valor, qBCProd, vAliqProd;
};

// The ST groups of PIS and COFINS.
struct RotulosST {
    QChar letra; // 'R' or 'T'
    QString grupo; // "PISST"
    QString aliquota; // "pPIS"
    QString valor; // "vPIS"
    // Minimum lengths handed to wCampo for qBCProd and vAliqProd. They differ between the two
    // taxes, so they belong to the table and not to escreverST.
    int minQtde, minAliqProd;
    int minValor;
    int ocorrenciaValor; // R06 always, T06 only when set
};

} // namespace

// Keeps a pointer to the caller's model and makes no copy. The model must outlive the writer, and
// GerarProd changes it.
TCFeW::TCFeW(TCFe& AOwner)
    : CFe(&AOwner)
{
    Gerador.IgnorarTagNivel = QStringLiteral("|?xml version|CFe xmlns|infCFe versao|obsCont|obsFisco|");
}

QString TCFeW::ObterNomeArquivo() const
{
    // With no digits in the ID, the name is the bare suffix.
    return digitos(CFe->infCFe.ID) + QStringLiteral("-cfe.xml");
}

bool TCFeW::GerarXml(bool apenasTagsAplicacao)
{
    // Must be set before any Gerar method runs, as inteiro() reads it and each choice between the
    // two forms depends on it.
    ApenasTagsAplicacao = apenasTagsAplicacao;
    // Gerador is a member and its output is appended to, so text left from an earlier call would
    // otherwise stand before the new document.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ArquivoFormatoTXT.clear();
    Gerador.LayoutArquivoTXT.clear();

    Gerador.wGrupo(u"CFe");
    // Opens infCFe and leaves it open. The groups from ide to the observations are its children,
    // and the closing tag is written further down in this method.
    GerarInfCFe();
    GerarIde();
    GerarEmit();
    GerarDest();
    GerarEntrega();
    GerarDet();
    GerarTotal();
    GerarPgto();
    GerarInfAdic();
    // From 0.08 the observations come from the model's own list and stand directly in infCFe. Up
    // to 0.07 GerarInfAdic writes the list held by InfAdic inside infAdic instead. Sale data has
    // them in neither place.
    if (CFe->infCFe.versaoDadosEnt >= kVersao008 && inteiro())
        detalhe::escreverObsFisco(Gerador, CFe->obsFisco, QStringLiteral("ZA01"), QStringLiteral("ZA02"),
                                  QStringLiteral("ZA03"));
    Gerador.wGrupo(u"/infCFe");
    // The signature is a sibling of infCFe inside CFe, so it comes after that group is closed. It
    // is given the ID of the group, and GerarTagAssinatura is passed along to govern whether it is
    // written.
    detalhe::escreverAssinatura(Gerador, CFe->signature, Opcoes.GerarTagAssinatura, CFe->infCFe.ID);
    Gerador.wGrupo(u"/CFe");
    return Gerador.ListaDeAlertas.isEmpty();
}

// Builds the start tag as one string with its attributes and hands it to wGrupo as if it were a
// tag name. Sale data gets versaoDadosEnt alone; the whole layout also gets versao, versaoSB and
// Id. The group is not closed here but in GerarXml.
void TCFeW::GerarInfCFe()
{
    const TInfCFe& inf = CFe->infCFe;
    QString tag = QStringLiteral("infCFe");
    // Adds one attribute to the tag captured by reference, with a leading blank, so the order of
    // the calls is the order of the attributes.
    auto atributo = [&tag](QStringView nome, const QString& valor) {
        tag += u' ' + nome.toString() + QStringLiteral("=\"") + valor + u'"';
    };
    if (inteiro()) atributo(u"versao", detalhe::versaoTexto(inf.versao));
    atributo(u"versaoDadosEnt", detalhe::versaoTexto(inf.versaoDadosEnt));
    if (inteiro()) {
        // The number is filled with zeros to six places, so 10103 goes as "010103".
        atributo(u"versaoSB", IntToStrZero(inf.versaoSB, 6));
        atributo(u"Id", inf.ID);
    }
    Gerador.wGrupo(tag);
}

// Writes the identification. Most of its fields are known once the device has issued the document,
// so they take somenteInteiro and are absent from sale data.
void TCFeW::GerarIde()
{
    const Tide& ide = CFe->ide;
    const int somenteInteiro = inteiro() ? 0 : -1; // "if set", in the whole layout only
    Gerador.wGrupo(u"ide", u"B01");
    Gerador.wCampo(tcInt, u"B02", u"cUF", 2, 2, somenteInteiro, ide.cUF, u"Código IBGE da UF");
    // Zero means the code was not set and draws no alert here; any other number has to be in the
    // table of state codes. The check is skipped for sale data, where cUF is not written.
    if (inteiro() && ide.cUF != 0 && !ValidarCodigoUF(ide.cUF))
        Gerador.wAlerta(u"B02", u"cUF", u"Código IBGE da UF", u"Conteúdo inválido");
    Gerador.wCampo(tcInt, u"B03", u"cNF", 6, 6, somenteInteiro, ide.cNF, u"Código numérico");
    Gerador.wCampo(tcInt, u"B04", u"mod", 2, 2, somenteInteiro, ide.modelo, u"Modelo do documento fiscal");
    Gerador.wCampo(tcInt, u"B05", u"nserieSAT", 9, 9, somenteInteiro, ide.nserieSAT, u"Número de série do SAT");
    Gerador.wCampo(tcInt, u"B06", u"nCFe", 6, 6, somenteInteiro, ide.nCFe, u"Número do cupom fiscal");
    // An invalid date is replaced by 30 December 1899, the zero day of Delphi and OLE dates, so
    // that the generator is handed a valid QDate.
    Gerador.wCampo(tcDatCFe, u"B07", u"dEmi", 8, 8, somenteInteiro, ide.dEmi().isValid() ? ide.dEmi() : QDate(1899, 12, 30),
                   u"Data de emissão");
    Gerador.wCampo(tcHorCFe, u"B08", u"hEmi", 6, 6, somenteInteiro, ide.hEmi(), u"Hora de emissão");
    Gerador.wCampo(tcInt, u"B09", u"cDV", 1, 1, somenteInteiro, ide.cDV, u"Dígito verificador");
    Gerador.wCampo(tcStr, u"B10", u"tpAmb", 1, 1, somenteInteiro, TpAmbToStr(ide.tpAmb), u"Ambiente");
    // The CNPJ, signAC and numeroCaixa do not take somenteInteiro: they are the part of this group
    // that goes in both forms.
    Gerador.wCampoCNPJCPF(u"B11", u"B11", ide.CNPJ, true, true);
    Gerador.wCampo(tcStr, u"B12", u"signAC", 1, 344, 1, ide.signAC, u"Assinatura do aplicativo comercial");
    Gerador.wCampo(tcStr, u"B13", u"assinaturaQRCODE", 344, 344, somenteInteiro, ide.assinaturaQRCODE,
                   u"Assinatura do QR Code");
    Gerador.wCampo(tcInt, u"B14", u"numeroCaixa", 3, 3, 1, ide.numeroCaixa, u"Número do caixa");
    Gerador.wGrupo(u"/ide");
}

// Writes the issuer. Names and address belong to the whole layout, while the registrations and
// indRatISSQN go in both forms.
void TCFeW::GerarEmit()
{
    const TEmit& emitente = CFe->Emit;
    Gerador.wGrupo(u"emit", u"C01");
    Gerador.wCampoCNPJCPF(u"C02", u"C02", emitente.CNPJ, true, true);
    if (inteiro()) {
        Gerador.wCampo(tcStr, u"C03", u"xNome", 1, 60, 0, emitente.xNome, u"Razão social do emitente");
        Gerador.wCampo(tcStr, u"C04", u"xFant", 1, 60, 0, emitente.xFant, u"Nome fantasia do emitente");
        const TenderEmit& e = emitente.EnderEmit;
        Gerador.wGrupo(u"enderEmit", u"C05");
        Gerador.wCampo(tcStr, u"C06", u"xLgr", 2, 60, 0, e.xLgr, u"Logradouro");
        Gerador.wCampo(tcStr, u"C07", u"nro", 1, 60, 0, ExecutarAjusteTagNro(Opcoes.AjustarTagNro, e.nro), u"Número");
        Gerador.wCampo(tcStr, u"C08", u"xCpl", 1, 60, 0, e.xCpl, u"Complemento");
        Gerador.wCampo(tcStr, u"C09", u"xBairro", 2, 60, 0, e.xBairro, u"Bairro");
        Gerador.wCampo(tcStr, u"C10", u"xMun", 2, 60, 0, e.xMun, u"Município");
        Gerador.wCampo(tcInt, u"C11", u"CEP", 8, 8, 0, e.CEP, u"CEP");
        Gerador.wGrupo(u"/enderEmit");
    }
    // The registration goes as its digits; blanks to 12 make an empty one an open and a close tag.
    QString ie = digitos(emitente.IE);
    // A registration of 9 digits gets 3 blanks at its end, while one of 12 or more is left as it
    // is. The field is written as tcStrOrig, unlike the other texts of this group.
    if (ie.size() < 12) ie = ie.leftJustified(12, u' ');
    Gerador.wCampo(tcStrOrig, u"C12", u"IE", 2, 14, 1, ie, u"Inscrição estadual do emitente");
    // One test serves both municipal fields: without an IM the special ISSQN regime is not written
    // either, even when the model has one.
    const bool temIM = !emitente.IM.trimmed().isEmpty();
    if (temIM) Gerador.wCampo(tcStr, u"C13", u"IM", 1, 15, 1, emitente.IM, u"Inscrição municipal do emitente");
    // Although the regime is not written in sale data, GerarICMS chooses its groups by it in both
    // forms, so the model must have it set either way.
    if (inteiro())
        Gerador.wCampo(tcInt, u"C14", u"cRegTrib", 1, 1, 1, RegTribToStr(emitente.cRegTrib), u"Regime tributário");
    if (temIM && emitente.cRegTribISSQN != TpcnRegTribISSQN::RTISSNenhum)
        Gerador.wCampo(tcInt, u"C15", u"cRegTribISSQN", 1, 1, 1, RegTribISSQNToStr(emitente.cRegTribISSQN),
                       u"Regime especial de tributação do ISSQN");
    Gerador.wCampo(tcStr, u"C16", u"indRatISSQN", 1, 1, 1, indRatISSQNToStr(emitente.indRatISSQN),
                   u"Indicador de rateio do desconto sobre subtotal entre itens sujeitos ao ISSQN");
    Gerador.wGrupo(u"/emit");
}

// The group is written even when the customer is not identified, in which case its fields are
// empty. Compare GerarEntrega, which drops an empty group altogether.
void TCFeW::GerarDest()
{
    Gerador.wGrupo(u"dest", u"E01");
    // Punctuation is taken out first, so a document number typed with dots and dashes goes as bare
    // digits.
    Gerador.wCampoCNPJCPF(u"E02", u"E03", digitos(CFe->Dest.CNPJCPF), false, true);
    Gerador.wCampo(tcStr, u"E04", u"xNome", 1, 60, 0, CFe->Dest.xNome, u"Nome do destinatário");
    Gerador.wGrupo(u"/dest");
}

void TCFeW::GerarEntrega()
{
    const TEntrega& e = CFe->Entrega;
    // Once an address is given, its required fields are asked for, so an empty one has to leave
    // before the group is opened.
    if (e.vazia()) return;
    Gerador.wGrupo(u"entrega", u"G01");
    Gerador.wCampo(tcStr, u"G02", u"xLgr", 2, 60, 1, e.xLgr, u"Logradouro");
    Gerador.wCampo(tcStr, u"G03", u"nro", 1, 60, 1, ExecutarAjusteTagNro(Opcoes.AjustarTagNro, e.nro), u"Número");
    Gerador.wCampo(tcStr, u"G04", u"xCpl", 1, 60, 0, e.xCpl, u"Complemento");
    Gerador.wCampo(tcStr, u"G05", u"xBairro", 1, 60, 1, e.xBairro, u"Bairro");
    Gerador.wCampo(tcStr, u"G06", u"xMun", 2, 60, 1, e.xMun, u"Município");
    Gerador.wCampo(tcStr, u"G07", u"UF", 2, 2, 1, e.UF, u"Sigla da UF");
    if (!ValidarUF(e.UF)) Gerador.wAlerta(u"G07", u"UF", u"Sigla da UF", u"Conteúdo inválido");
    Gerador.wGrupo(u"/entrega");
}

// Writes the items in the order of the collection. The number in the tag is the model's nItem and
// not the loop index, so numbering is the caller's duty.
void TCFeW::GerarDet()
{
    for (qsizetype i = 0; i < CFe->Det.Count(); ++i) {
        // Taken by non-const reference because GerarProd stores the calculation rule in the item.
        TDetCollectionItem& item = CFe->Det.Items(i);
        Gerador.wGrupo(QString(QStringLiteral("det nItem=\"") + QString::number(item.nItem) + u'"'), u"H01");
        GerarProd(item);
        GerarImposto(item);
        Gerador.wCampo(tcStr, u"V01", u"infAdProd", 1, 500, 0, item.infAdProd, u"Informações adicionais do produto");
        Gerador.wGrupo(u"/det");
    }
    // The items past the limit have been written by now. The alert makes the result of GerarXml
    // false but cuts nothing off.
    if (CFe->Det.Count() > 500)
        Gerador.wAlerta(u"H02", u"det", u"Itens", u"Número de ocorrências maior que o máximo permitido - Máximo 500");
}

// Writes the product data of one item. Calculated amounts such as vProd and vItem go in the whole
// layout alone; quantity, unit price, discount and other charges go in both forms.
void TCFeW::GerarProd(TDetCollectionItem& item)
{
    TProd& p = item.Prod;
    // The rule is derived from the fuel flag before field I11 is written, so a value the caller
    // put in indRegra is overwritten.
    p.indRegra = p.EhCombustivel ? TpcnindRegra::irTruncamento : TpcnindRegra::irArredondamento;
    // True for 0.08 itself as well as later layouts. It lets CEST in, a tag that is not written
    // for earlier ones.
    const bool depois008 = CFe->infCFe.versaoDadosEnt >= kVersao008;
    // Two grades for fields of the whole layout: the first makes a field required there, the
    // second writes it when set. Both turn to -1 for sale data.
    const int somenteInteiroSempre = inteiro() ? 1 : -1;
    const int somenteInteiroSeHouver = inteiro() ? 0 : -1;
    Gerador.wGrupo(u"prod", u"I01");
    Gerador.wCampo(tcStr, u"I02", u"cProd", 1, 60, 1, p.cProd, u"Código do produto");
    Gerador.wCampo(tcStr, u"I03", u"cEAN", 8, 14, 0, p.cEAN, u"GTIN do produto");
    Gerador.wCampo(tcStr, u"I04", u"xProd", 1, 120, 1, p.xProd, u"Descrição do produto");
    Gerador.wCampo(tcStr, u"I05", u"NCM", 2, 8, 0, p.NCM, u"Código NCM");
    if (depois008) Gerador.wCampo(tcStr, u"I05w", u"CEST", 7, 7, 0, p.CEST, u"Código CEST");
    Gerador.wCampo(tcEsp, u"I06", u"CFOP", 4, 4, 1, digitos(p.CFOP), u"CFOP");
    Gerador.wCampo(tcStr, u"I07", u"uCom", 1, 6, 1, p.uCom, u"Unidade comercial");
    Gerador.wCampo(tcDe4, u"I08", u"qCom", 5, 15, 1, p.qCom, u"Quantidade comercial");
    // Fuel prices carry three decimal places and other prices two. With fuel at 5.899 a unit, two
    // places could not hold the price.
    Gerador.wCampo(p.EhCombustivel ? tcDe3 : tcDe2, u"I09", u"vUnCom", 3, 15, 1, p.vUnCom,
                   u"Valor unitário de comercialização");
    Gerador.wCampo(tcDe2, u"I10", u"vProd", 3, 15, somenteInteiroSempre, p.vProd, u"Valor bruto do produto");
    Gerador.wCampo(tcStr, u"I11", u"indRegra", 1, 1, 1, indRegraToStr(p.indRegra), u"Regra de cálculo");
    Gerador.wCampo(tcDe2, u"I12", u"vDesc", 3, 15, 0, p.vDesc, u"Valor do desconto");
    Gerador.wCampo(tcDe2, u"I13", u"vOutro", 3, 15, 0, p.vOutro, u"Outras despesas acessórias");
    Gerador.wCampo(tcDe2, u"I14", u"vItem", 3, 15, somenteInteiroSempre, p.vItem, u"Valor líquido do item");
    Gerador.wCampo(tcDe2, u"I15", u"vRatDesc", 3, 15, somenteInteiroSeHouver, p.vRatDesc,
                   u"Rateio do desconto sobre subtotal");
    Gerador.wCampo(tcDe2, u"I16", u"vRatAcr", 3, 15, somenteInteiroSeHouver, p.vRatAcr,
                   u"Rateio do acréscimo sobre subtotal");
    // Each observation is a group of its own, with the field name as an attribute of the start tag
    // and the text as its child. The closing tag is the name without the attribute.
    for (qsizetype i = 0; i < p.obsFiscoDet.Count(); ++i) {
        const TobsFiscoDetCollectionItem& obs = p.obsFiscoDet.Items(i);
        Gerador.wGrupo(QString(QStringLiteral("obsFiscoDet xCampoDet=\"") + obs.xCampoDet + u'"'), u"I18");
        Gerador.wCampo(tcStr, u"I19", u"xTextoDet", 1, 60, 1, obs.xTextoDet, u"Conteúdo do campo");
        Gerador.wGrupo(u"/obsFiscoDet");
    }
    Gerador.wGrupo(u"/prod");
}

// Writes the taxes of one item, ICMS or ISSQN first and then PIS, PISST, COFINS and COFINSST.
void TCFeW::GerarImposto(const TDetCollectionItem& item)
{
    const TImposto& imp = item.Imposto;
    Gerador.wGrupo(u"imposto", u"M01");
    Gerador.wCampo(tcDe2, u"M02", u"vItem12741", 3, 15, 0, imp.vItem12741, u"Valor aproximado dos tributos do item");
    // The nature of operation tells a service from goods: a cNatOp above zero sends the item to
    // ISSQN, while zero or less sends it to ICMS. The two are not written together.
    if (imp.ISSQN.cNatOp <= 0)
        GerarICMS(imp.ICMS);
    else
        GerarISSQN(imp.ISSQN);
    GerarPIS(imp.PIS);
    GerarPISST(imp.PISST);
    GerarCOFINS(imp.COFINS);
    GerarCOFINSST(imp.COFINSST);
    Gerador.wGrupo(u"/imposto");
}

// Picks the group by the issuer's tax regime and then by the situation code. The normal regime
// uses CST; all other regimes use CSOSN. A code that no case lists leaves ICMS open and closed
// with nothing inside, and no alert is raised here.
void TCFeW::GerarICMS(const TICMS& icms)
{
    using enum TpcnCSTIcms;
    using enum TpcnCSOSNIcms;
    const int somenteInteiro = inteiro() ? 1 : -1;
    auto origem = [&] { Gerador.wCampo(tcStr, u"N06", u"Orig", 1, 1, 1, OrigToStr(icms.orig), u"Origem da mercadoria"); };
    // The rate goes in both forms, but the amount belongs to the whole layout.
    auto aliquotaEValor = [&] {
        Gerador.wCampo(tcDe2, u"N08", u"pICMS", 3, 5, 1, icms.pICMS, u"Alíquota efetiva do imposto");
        Gerador.wCampo(tcDe2, u"N09", u"vICMS", 3, 15, somenteInteiro, icms.vICMS, u"Valor do ICMS");
    };
    auto cst = [&] { Gerador.wCampo(tcStr, u"N07", u"CST", 2, 2, 1, CSTICMSToStr(icms.CST), u"Tributação do ICMS"); };
    auto csosn = [&] {
        Gerador.wCampo(tcStr, u"N10", u"CSOSN", 3, 3, 1, CSOSNIcmsToStr(icms.CSOSN), u"Código de situação da operação");
    };

    Gerador.wGrupo(u"ICMS", u"N01");
    if (CFe->Emit.cRegTrib == TpcnRegTrib::RTRegimeNormal) {
        switch (icms.CST) {
        // Three situations share the group with rate and amount. The CST inside it, and not the
        // group name, says which one applies: cst20 also goes in ICMS00.
        case cst00:
        case cst20:
        case cst90:
            Gerador.wGrupo(u"ICMS00", u"N02");
            origem();
            cst();
            aliquotaEValor();
            Gerador.wGrupo(u"/ICMS00");
            break;
        // These situations carry origin and code alone, so a rate or an amount left in the model
        // is not written.
        case cst40:
        case cst41:
        case cst50:
        case cst60:
            Gerador.wGrupo(u"ICMS40", u"N03");
            origem();
            cst();
            Gerador.wGrupo(u"/ICMS40");
            break;
        default: break;
        }
    } else {
        switch (icms.CSOSN) {
        case csosn102:
        case csosn300:
        case csosn400:
        case csosn500:
            Gerador.wGrupo(u"ICMSSN102", u"N04");
            origem();
            csosn();
            Gerador.wGrupo(u"/ICMSSN102");
            break;
        // Among the CSOSN codes handled here, this is the one that carries rate and amount, so it
        // has its own group.
        case csosn900:
            Gerador.wGrupo(u"ICMSSN900", u"N05");
            origem();
            csosn();
            aliquotaEValor();
            Gerador.wGrupo(u"/ICMSSN900");
            break;
        default: break;
        }
    }
    Gerador.wGrupo(u"/ICMS");
}

namespace {

// PIS and COFINS: the form follows the situation code.
void escreverPisCofins(TGerador& g, const RotulosPisCofins& r, const ValoresPisCofins& v, bool inteiro)
{
    // Applies to the tax amount. Base, rate and quantity are inputs and are required in both
    // forms.
    const int somenteInteiro = inteiro ? 1 : -1;
    const int n = numeroDoCodigo(v.cst);
    // The field ids do not depend on the form: CST is number 7 in each of them, so for PIS it is
    // Q07 under PISAliq as well as under PISNT.
    auto cst = [&] { g.wCampo(tcStr, idCom(r.letra, 7), u"CST", 2, 2, 1, v.cst, u"Código de situação tributária"); };
    auto base = [&] {
        g.wCampo(tcDe2, idCom(r.letra, 8), u"vBC", 3, 15, 1, v.vBC, u"Valor da base de cálculo");
        g.wCampo(tcDe4, idCom(r.letra, 9), r.aliquota, 5, 5, 1, v.aliquota, u"Alíquota");
    };
    auto valor = [&](int min) { g.wCampo(tcDe2, idCom(r.letra, 10), r.valor, min, 15, somenteInteiro, v.valor, u"Valor"); };
    auto quantidade = [&](int min) {
        g.wCampo(tcDe4, idCom(r.letra, 11), u"qBCProd", min, 16, 1, v.qBCProd, u"Quantidade vendida");
        g.wCampo(tcDe4, idCom(r.letra, 12), u"vAliqProd", 5, 15, 1, v.vAliqProd, u"Alíquota em valor");
    };
    // Opens the form and returns its full name, for example "PISAliq" from "PIS" and "Aliq", which
    // the caller keeps to close the same group.
    auto grupo = [&](const char16_t* sufixo, int id) {
        const QString nome = r.grupo + QStringView(sufixo);
        g.wGrupo(nome, idCom(r.letra, id));
        return nome;
    };

    g.wGrupo(r.grupo, idCom(r.letra, 1));
    // Stays empty when no form fits the code, as for -1 or for numbers from 10 to 48. The outer
    // group is then written with nothing in it.
    QString aberto;
    // The situation code alone chooses the form: 1, 2 and 5 are taxed by base and rate, 3 by
    // quantity, 4 and 6 to 9 carry just the code, as does 49, and 50 upwards may go by either way.
    if (n == 1 || n == 2 || n == 5) {
        aberto = grupo(u"Aliq", 2);
        cst();
        base();
        valor(r.minValorAliq);
    } else if (n == 3) {
        aberto = grupo(u"Qtde", 3);
        cst();
        quantidade(r.minQtdeQtde);
        valor(3);
    } else if (n == 4 || (n >= 6 && n <= 9)) {
        aberto = grupo(u"NT", 4);
        cst();
    } else if (n == 49) {
        aberto = grupo(u"SN", 5);
        cst();
    } else if (n >= 50) {
        aberto = grupo(u"Outr", 6);
        // Each sum asks whether at least one of its two amounts was given, on the footing that
        // amounts are not negative.
        const bool porBase = (v.vBC + v.aliquota).raw() > 0;
        const bool porQuantidade = (v.qBCProd + v.vAliqProd).raw() > 0;
        // Giving both ways is an alert, yet one of them is still written. With vBC 100.00 and
        // qBCProd 2 both flags are true, so the quantity fields go and the base fields do not.
        if (porBase && porQuantidade)
            g.wAlerta(idCom(r.letra, 6), aberto, u"",
                      QString(QStringLiteral("As TAG <vBC> e <") + r.aliquota
                              + QStringLiteral("> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>")));
        cst();
        // The quantity wins whenever it is given. With neither way filled in, base and rate are
        // written, as both are required fields, and they go as zeros.
        if (!porQuantidade)
            base();
        else
            quantidade(5);
        valor(3);
    }
    // The inner form has to be closed before the outer group. The test avoids a stray closing tag
    // when no form was opened.
    if (!aberto.isEmpty()) g.wGrupo(QString(u'/' + aberto));
    g.wGrupo(QString(u'/' + r.grupo));
}

// Writes PISST or COFINSST. There is no situation code here, so the amounts themselves decide
// whether the group exists and which pair of fields it holds. The five amounts are passed by
// position and share one type, so their order at the call matters.
void escreverST(TGerador& g, const RotulosST& r, const Currency& vBC, const Currency& aliquota,
                const Currency& qBCProd, const Currency& vAliqProd, const Currency& valor, bool inteiro)
{
    // One positive amount is enough to open the group. The tax amount counts even for sale data,
    // where it is not written.
    if (!positivo(vBC) && !positivo(aliquota) && !positivo(qBCProd) && !positivo(vAliqProd) && !positivo(valor))
        return;
    g.wGrupo(r.grupo, idCom(r.letra, 1));
    // Quantity and its rate take precedence over base and rate. Unlike escreverPisCofins, nothing
    // is reported when both pairs are filled; the base pair is just not written.
    if ((qBCProd + vAliqProd).raw() <= 0) {
        g.wCampo(tcDe2, idCom(r.letra, 2), u"vBC", 3, 15, 0, vBC, u"Valor da base de cálculo");
        g.wCampo(tcDe4, idCom(r.letra, 3), r.aliquota, 5, 5, 0, aliquota, u"Alíquota");
    } else {
        g.wCampo(tcDe4, idCom(r.letra, 4), u"qBCProd", r.minQtde, 16, 0, qBCProd, u"Quantidade vendida");
        g.wCampo(tcDe4, idCom(r.letra, 5), u"vAliqProd", r.minAliqProd, 15, 0, vAliqProd, u"Alíquota em valor");
    }
    if (inteiro) g.wCampo(tcDe2, idCom(r.letra, 6), r.valor, r.minValor, 15, r.ocorrenciaValor, valor, u"Valor");
    g.wGrupo(QString(u'/' + r.grupo));
}

} // namespace

void TCFeW::GerarPIS(const TPIS& pis)
{
    // Built on the first call and kept, so its strings are not made again for each item. The last
    // two numbers are the minimum lengths used in the Aliq and Qtde forms.
    static const RotulosPisCofins r {u'Q', QStringLiteral("PIS"), QStringLiteral("pPIS"), QStringLiteral("vPIS"), 1, 1};
    escreverPisCofins(Gerador, r, {CSTPISToStr(pis.CST), pis.vBC, pis.pPIS, pis.vPIS, pis.qBCProd, pis.vAliqProd},
                      inteiro());
}

void TCFeW::GerarCOFINS(const TCOFINS& cofins)
{
    // The same ids as PIS under the letter S, but with minimum lengths of 3 and 5 where PIS has 1
    // and 1.
    static const RotulosPisCofins r {u'S', QStringLiteral("COFINS"), QStringLiteral("pCOFINS"), QStringLiteral("vCOFINS"), 3, 5};
    escreverPisCofins(Gerador, r,
                      {CSTCOFINSToStr(cofins.CST), cofins.vBC, cofins.pCOFINS, cofins.vCOFINS, cofins.qBCProd,
                       cofins.vAliqProd},
                      inteiro());
}

void TCFeW::GerarPISST(const TPISST& st)
{
    // The tax amount has occurrence 1 here, so the whole layout shows vPIS even at zero once the
    // group is open.
    static const RotulosST r {u'R', QStringLiteral("PISST"), QStringLiteral("pPIS"), QStringLiteral("vPIS"), 5, 5, 3, 1};
    escreverST(Gerador, r, st.vBc, st.pPis, st.qBCProd, st.vAliqProd, st.vPIS, inteiro());
}

void TCFeW::GerarCOFINSST(const TCOFINSST& st)
{
    // The tax amount has occurrence 0, so unlike vPIS in the PISST group it is written when set.
    static const RotulosST r {u'T', QStringLiteral("COFINSST"), QStringLiteral("pCOFINS"), QStringLiteral("vCOFINS"), 4, 4, 1, 0};
    escreverST(Gerador, r, st.vBC, st.pCOFINS, st.qBCProd, st.vAliqProd, st.vCOFINS, inteiro());
}

void TCFeW::GerarISSQN(const TISSQN& iss)
{
    // The group is dropped when all four amounts are zero or less, even though cNatOp has already
    // turned the item away from ICMS. Base and tax amount take part in this test for sale data
    // too, where they are not written.
    if (!positivo(iss.vDeducISSQN) && !positivo(iss.vBC) && !positivo(iss.vAliq) && !positivo(iss.vISSQN)) return;
    const int somenteInteiro = inteiro() ? 1 : -1;
    Gerador.wGrupo(u"ISSQN", u"U01");
    Gerador.wCampo(tcDe2, u"U02", u"vDeducISSQN", 3, 15, 1, iss.vDeducISSQN, u"Valor das deduções para ISSQN");
    Gerador.wCampo(tcDe2, u"U03", u"vBC", 3, 15, somenteInteiro, iss.vBC, u"Valor da base de cálculo do ISSQN");
    Gerador.wCampo(tcDe2, u"U04", u"vAliq", 5, 5, 1, iss.vAliq, u"Alíquota do ISSQN");
    Gerador.wCampo(tcDe2, u"U05", u"vISSQN", 3, 15, somenteInteiro, iss.vISSQN, u"Valor do ISSQN");
    Gerador.wCampo(tcInt, u"U06", u"cMunFG", 7, 7, 0, iss.cMunFG, u"Município do fato gerador");
    // Zero means no municipality was given, which the field allows, so the table is consulted for
    // other values alone.
    if (iss.cMunFG != 0 && !ValidarMunicipio(iss.cMunFG))
        Gerador.wAlerta(u"U06", u"cMunFG", u"Município do fato gerador", u"Conteúdo inválido");
    Gerador.wCampo(tcStr, u"U07", u"cListServ", 5, 5, 0, iss.cListServ, u"Item da lista de serviços");
    // The table is keyed by the item without its dot: "14.01" is looked up as 1401 and "07.02" as
    // 702. The check runs when the option asks for it and an item is present.
    if (Opcoes.ValidarListaServicos && !iss.cListServ.trimmed().isEmpty()
        && !ValidarCListServ(digitos(iss.cListServ).toInt()))
        Gerador.wAlerta(u"U07", u"cListServ", u"Item da lista de serviços", u"Conteúdo inválido");
    Gerador.wCampo(tcStr, u"U08", u"cServTribMun", 20, 20, 0, iss.cServTribMun, u"Código de tributação municipal");
    Gerador.wCampo(tcInt, u"U09", u"cNatOp", 2, 2, 1, iss.cNatOp, u"Natureza da operação de ISSQN");
    Gerador.wCampo(tcStr, u"U10", u"indIncFisc", 1, 1, 1, indIncentivoToStr(iss.indIncFisc), u"Indicador de incentivo fiscal");
    Gerador.wGrupo(u"/ISSQN");
}

// Writes the totals. The sums for goods and services and vCFe belong to the whole layout, while
// the discount or surcharge on the subtotal and the approximate tax go in both forms.
void TCFeW::GerarTotal()
{
    const TTotal& t = CFe->Total;
    Gerador.wGrupo(u"total", u"W01");
    if (inteiro()) {
        const TICMSTot& i = t.ICMSTot;
        // One positive sum brings in the whole group, and then its fields are all required: a sale
        // with nothing but vProd still shows the other seven as zeros.
        if (positivo(i.vICMS) || positivo(i.vProd) || positivo(i.vDesc) || positivo(i.vPIS) || positivo(i.vCOFINS)
            || positivo(i.vPISST) || positivo(i.vCOFINSST) || positivo(i.vOutro)) {
            Gerador.wGrupo(u"ICMSTot", u"W02");
            Gerador.wCampo(tcDe2, u"W03", u"vICMS", 3, 15, 1, i.vICMS, u"Valor total do ICMS");
            Gerador.wCampo(tcDe2, u"W04", u"vProd", 3, 15, 1, i.vProd, u"Valor total dos produtos");
            Gerador.wCampo(tcDe2, u"W05", u"vDesc", 3, 15, 1, i.vDesc, u"Valor total dos descontos");
            Gerador.wCampo(tcDe2, u"W06", u"vPIS", 3, 15, 1, i.vPIS, u"Valor total do PIS");
            Gerador.wCampo(tcDe2, u"W07", u"vCOFINS", 3, 15, 1, i.vCOFINS, u"Valor total da COFINS");
            Gerador.wCampo(tcDe2, u"W08", u"vPISST", 3, 15, 1, i.vPISST, u"Valor total do PIS ST");
            Gerador.wCampo(tcDe2, u"W09", u"vCOFINSST", 3, 15, 1, i.vCOFINSST, u"Valor total da COFINS ST");
            Gerador.wCampo(tcDe2, u"W10", u"vOutro", 3, 15, 1, i.vOutro, u"Outras despesas acessórias");
            Gerador.wGrupo(u"/ICMSTot");
        }
        Gerador.wCampo(tcDe2, u"W11", u"vCFe", 3, 15, 1, t.vCFe, u"Valor total do CF-e");
        const TISSQNtot& s = t.ISSQNtot;
        // Follows the same rule as ICMSTot, so a document with goods alone has no ISSQNtot.
        if (positivo(s.vBC) || positivo(s.vISS) || positivo(s.vPIS) || positivo(s.vCOFINS) || positivo(s.vPISST)
            || positivo(s.vCOFINSST)) {
            Gerador.wGrupo(u"ISSQNtot", u"W12");
            Gerador.wCampo(tcDe2, u"W13", u"vBC", 3, 15, 1, s.vBC, u"Base de cálculo do ISSQN");
            Gerador.wCampo(tcDe2, u"W14", u"vISS", 3, 15, 1, s.vISS, u"Valor total do ISSQN");
            Gerador.wCampo(tcDe2, u"W15", u"vPIS", 3, 15, 1, s.vPIS, u"Valor total do PIS sobre serviços");
            Gerador.wCampo(tcDe2, u"W16", u"vCOFINS", 3, 15, 1, s.vCOFINS, u"Valor total da COFINS sobre serviços");
            Gerador.wCampo(tcDe2, u"W17", u"vPISST", 3, 15, 1, s.vPISST, u"Valor total do PIS ST sobre serviços");
            Gerador.wCampo(tcDe2, u"W18", u"vCOFINSST", 3, 15, 1, s.vCOFINSST, u"Valor total da COFINS ST sobre serviços");
            Gerador.wGrupo(u"/ISSQNtot");
        }
    }
    const TDescAcrEntr& d = t.DescAcrEntr;
    // Within the group each field goes when set, so a discount without a surcharge shows
    // vDescSubtot alone.
    if (positivo(d.vDescSubtot) || positivo(d.vAcresSubtot)) {
        Gerador.wGrupo(u"DescAcrEntr", u"W19");
        Gerador.wCampo(tcDe2, u"W20", u"vDescSubtot", 3, 15, 0, d.vDescSubtot, u"Desconto sobre subtotal");
        Gerador.wCampo(tcDe2, u"W21", u"vAcresSubtot", 3, 15, 0, d.vAcresSubtot, u"Acréscimo sobre subtotal");
        Gerador.wGrupo(u"/DescAcrEntr");
    }
    Gerador.wCampo(tcDe2, u"W22", u"vCFeLei12741", 3, 15, 1, t.vCFeLei12741, u"Valor aproximado dos tributos do CF-e");
    Gerador.wGrupo(u"/total");
}

void TCFeW::GerarPgto()
{
    const TMPCollection& pg = CFe->Pagto;
    Gerador.wGrupo(u"pgto", u"WA01");
    // The limit is checked before the loop, but all the payments are written even when it is
    // passed.
    if (pg.Count() > 10)
        Gerador.wAlerta(u"WA02", u"MP", u"Meios de pagamento", u"Número de ocorrências maior que o máximo permitido - Máximo 10");
    for (qsizetype i = 0; i < pg.Count(); ++i) {
        const TMPCollectionItem& mp = pg.Items(i);
        Gerador.wGrupo(u"MP", u"WA02");
        Gerador.wCampo(tcStr, u"WA03", u"cMP", 2, 2, 0, CodigoMPToStr(mp.cMP), u"Código do meio de pagamento");
        Gerador.wCampo(tcDe2, u"WA04", u"vMP", 3, 15, 1, mp.vMP, u"Valor do meio de pagamento");
        Gerador.wCampo(tcInt, u"WA05", u"cAdmC", 3, 3, 0, mp.cAdmC, u"Credenciadora de cartão");
        Gerador.wGrupo(u"/MP");
    }
    // The change belongs to the collection as a whole and not to one payment, so it follows the
    // last MP. Sale data leaves it out.
    if (inteiro()) Gerador.wCampo(tcDe2, u"WA06", u"vTroco", 3, 15, 1, pg.vTroco, u"Valor do troco");
    Gerador.wGrupo(u"/pgto");
}

void TCFeW::GerarInfAdic()
{
    const TInfAdic& inf = CFe->InfAdic;
    // The group needs a text or an observation in InfAdic's own list. Observations held directly
    // by the model do not count here, because GerarXml writes those outside infAdic.
    if (inf.infCpl.trimmed().isEmpty() && inf.obsFisco.isEmpty()) return;
    Gerador.wGrupo(u"infAdic", u"Z01");
    {
        // The customer's text keeps its own spacing.
        detalhe::EspacosPreservados espacos(Gerador);
        Gerador.wCampo(tcStr, u"Z02", u"infCpl", 1, 5000, 0, inf.infCpl, u"Informações complementares");
    }
    // The scope above ends before this point, so the kept spacing applies to infCpl and not to the
    // observations.
    if (CFe->infCFe.versaoDadosEnt <= kVersao007 && inteiro())
        detalhe::escreverObsFisco(Gerador, inf.obsFisco, QStringLiteral("Z03"), QStringLiteral("Z04"), QStringLiteral("Z05"));
    Gerador.wGrupo(u"/infAdic");
}

} // namespace quorel::cfe
