/*
 * Builds the NF-e (model 55) of one stored note in three stages. lerFonteNFe reads the note, its
 * items and the related rows into a FonteNFe, and preencherNFe copies that into the component's
 * TNFe without touching the database. GerarNFCe runs both, has the component generate the document
 * and stores the first key and XML. The filling steps share the FonteNFe and the TNFe and run in a
 * fixed order, because items read the recipient already filled. Rows travel as hashes keyed by
 * upper-case column name, so a missing column reads like an empty one; steps run through grupo
 * fail with the message of their part.
 */
#include "desks/nfe/montagem_nfe.h"

#include "app/data/dados.h"
#include "base/dinheiro.h"
#include "db/conexao.h"
#include "issuing/componentes_nfe.h"
#include "desks/nfe/calculo_nfe.h"
#include "fiscal/core/fiscalutil.h"
#include "issuing/registros_nfce.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/notasfiscais.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>

namespace quorel::issuing {

namespace {

// The query must already stand on a row. Keys are upper-cased because every lookup here uses
// upper-case literals, and when two columns share a name the later one wins.
QVariantHash lerLinha(const QSqlQuery& q)
{
    QVariantHash h;
    const QSqlRecord r = q.record();
    for (int k = 0; k < r.count(); ++k)
        h.insert(r.fieldName(k).toUpper(), q.value(k));
    return h;
}

// Advances the query to its first row; no row gives nullopt, which callers turn into an error or
// an empty hash as each case needs.
std::optional<QVariantHash> primeiraLinha(QSqlQuery q)
{
    if (!q.next())
        return std::nullopt;
    return lerLinha(q);
}

// A null or absent column gives empty text, so a misspelt column name raises no error and simply
// reads as empty.
QString txt(const QVariantHash& h, const char* coluna)
{
    return h.value(QString::fromLatin1(coluna)).toString();
}

// Null and absent columns count as zero, which lets totals and "greater than zero" tests work
// without checking first.
Currency din(const QVariantHash& h, const char* coluna)
{
    const QVariant v = h.value(QString::fromLatin1(coluna));
    return v.isNull() || !v.isValid() ? Currency() : dinheiroDe(v);
}

// A column read as an integer; `padrao` when it is empty or not a number.
int inteiro(const QVariantHash& h, const char* coluna, int padrao = 0)
{
    bool ok = false;
    // Only whole-number text converts: "5" and " 5 " give 5, while "5.0", blank text or a value
    // too large for int fall back to `padrao`.
    const int n = h.value(QString::fromLatin1(coluna)).toString().trimmed().toInt(&ok);
    return ok ? n : padrao;
}

// A column that must be an integer: a failure of the group otherwise.
int inteiroObrigatorio(const QString& texto, const char* campo)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok)
        throw Erro(QStringLiteral("%1: '%2' não é um número").arg(QString::fromLatin1(campo), texto));
    return n;
}

// A postal code in digits form as a number; an empty or non-numeric code fails.
int cepNumerico(const QString& cep)
{
    // Leading zeros are lost in the number: the digits 01001000 become 1001000, so whoever prints
    // the code has to pad it back to eight places.
    return inteiroObrigatorio(DigitosDoTexto(cep), "CEP");
}

// Blanks around the stored text are ignored, but the comparison is case-sensitive: "S " matches
// "S" and "s" does not.
bool eh(const QVariantHash& h, const char* coluna, const char* valor)
{
    return txt(h, coluna).trimmed() == QLatin1String(valor);
}

// Runs a group; any failure becomes the group's message with the cause as detail.
void grupo(const QString& mensagem, const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const ErroMontagemNFe&) {
        // An error that already carries a group's message passes unchanged, so the innermost group
        // is the one reported.
        throw;
    } catch (const Erro& e) {
        throw ErroMontagemNFe(mensagem, e.mensagem());
    } catch (const std::exception& e) {
        throw ErroMontagemNFe(mensagem, QString::fromUtf8(e.what()));
    }
}

// Exact comparison, with no trimming or padding: "1" does not match "01". Callers trim the column
// first.
bool umDe(const QString& codigo, std::initializer_list<const char*> lista)
{
    for (const char* c : lista)
        if (codigo == QLatin1String(c))
            return true;
    return false;
}

// A return issued as an exit declares its regime by its own ICMS.
bool devolucaoDeSaida(const QVariantHash& n)
{
    return eh(n, "FINALIDADE", "3") && eh(n, "MOVIMENTO", "S");
}

// Works on an item row and on the note's own row alike, since both are read through the same four
// column names.
Currency tributosAproximados(const QVariantHash& h)
{
    return din(h, "TRIB_MUN") + din(h, "TRIB_EST") + din(h, "TRIB_FED") + din(h, "TRIB_IMP");
}

void identificacao(const FonteNFe& f, const QString& numero, const QDateTime& momento, TNFe& nfe)
{
    // Issue and exit times in the shop's zone, as the authority's answer is: the DANFE prints
    // them side by side, whatever zone the machine's clock is kept in.
    const QString ufLoja = txt(f.empresa, "UF").trimmed();
    // From here on `agora` is the shop's local time; the zone offset is stored separately in
    // dEmiFuso and dSaiEntFuso, computed from the same instant.
    const QDateTime agora = HoraDaLoja(ufLoja, momento);
    const QVariantHash& n = f.nfe;
    TIde& ide = nfe.Ide;
    // The operation text is cut to 30 characters here, although lerFonteNFe keeps up to 100.
    ide.natOp = f.descricaoCfop.left(30);
    ide.indFinal = eh(n, "CONSUMIDOR_FINAL", "S") ? TpcnConsumidorFinal::cfConsumidorFinal : TpcnConsumidorFinal::cfNao;
    ide.indPres = TpcnPresencaComprador::pcPresencial;
    ide.indIntermed = TindIntermed::iiSemOperacao;
    ide.modelo = 55;
    ide.serie = inteiroObrigatorio(txt(n, "SERIE"), "SERIE");
    ide.nNF = inteiroObrigatorio(numero, "NUMERO");
    ide.cNF = inteiroObrigatorio(txt(n, "CNF"), "CNF");
    const QDate emissao = n.value(QStringLiteral("DATA_EMISSAO")).toDate();
    if (!emissao.isValid())
        throw Erro(QStringLiteral("Data de emissão vazia"));
    // The date comes from the note and the time from the moment of generation: a note dated on the
    // 10th and generated on the 12th at 14:30 is issued on the 10th at 14:30.
    ide.dEmi = QDateTime(emissao, agora.time());
    const QDate saida = n.value(QStringLiteral("DATA_SAIDA")).toDate();
    // Without an exit date the issue date is used, so the exit never stays empty.
    ide.dSaiEnt = QDateTime(saida.isValid() ? saida : emissao, agora.time());
    ide.hSaiEnt = agora;
    ide.dEmiFuso = ide.dSaiEntFuso = FusoDaLoja(ufLoja, momento);
    ide.tpNF = eh(n, "MOVIMENTO", "S") ? TpcnTipoNFe::tnSaida : TpcnTipoNFe::tnEntrada;
    // An empty column counts as 0, normal emission. The range is checked before the cast because
    // an int outside the enum would otherwise pass silently.
    const int forma = inteiro(f.parametros, "FORMAEMISSAO");
    if (forma < 0 || forma > 8)
        throw Erro(QStringLiteral("Forma de emissão %1 desconhecida").arg(forma));
    ide.tpEmis = static_cast<TpcnTipoEmissao>(forma);
    // Only a stored 0 selects production. An empty or unreadable AMBIENTE becomes -1 and therefore
    // homologation, so an incomplete setup does not issue a real document.
    ide.tpAmb = inteiro(f.parametros, "AMBIENTE", -1) == 0 ? TpcnTipoAmbiente::taProducao : TpcnTipoAmbiente::taHomologacao;
    ide.verProc = QStringLiteral("1.0");
    ide.cUF = inteiro(f.empresa, "ID_UF");
    ide.cMunFG = inteiro(f.empresa, "ID_CIDADE");
    const QString ufDest = f.destinatario ? txt(*f.destinatario, "UF").trimmed().toUpper() : QString();
    // Both states are trimmed and upper-cased before comparing, so "ba" and "BA " count as the
    // same state and give an internal operation.
    ide.idDest = ufDest != txt(f.empresa, "UF").trimmed().toUpper() ? TpcnDestinoOperacao::doInterestadual
                                                                    : TpcnDestinoOperacao::doInterna;
    const int finalidade = inteiro(n, "FINALIDADE");
    if (finalidade < 0 || finalidade > 3)
        throw Erro(QStringLiteral("Finalidade %1 desconhecida").arg(finalidade));
    ide.finNFe = static_cast<TpcnFinalidadeNFe>(finalidade);
    // The contingency date and reason are filled only when the emission form is not normal. The
    // date is the shop's current day at midnight, not the hour contingency began.
    if (forma != 0) {
        ide.dhCont = QDateTime(agora.date(), QTime(0, 0));
        ide.xJust = txt(n, "MOTIVO_CONTIGENCIA");
    }
    const int cfop = inteiro(n, "CFOP");
    // References are sent only for CFOP 5929 or 6929 or for purposes 1 and 3; on other notes the
    // rows that were read are left out.
    if (cfop == 5929 || cfop == 6929 || finalidade == 1 || finalidade == 3)
        for (const QString& r : f.referencias)
            ide.NFref.New().refNFe = r.trimmed();
}

void emitente(const FonteNFe& f, TNFe& nfe)
{
    const QVariantHash& e = f.empresa;
    TEmit& emitente = nfe.Emit;
    emitente.CNPJCPF = DigitosDoTexto(txt(e, "CNPJ"));
    emitente.IE = DigitosDoTexto(txt(e, "IE"));
    emitente.xNome = txt(e, "RAZAO");
    emitente.xFant = txt(e, "FANTASIA");
    TenderEmit& ee = emitente.EnderEmit;
    ee.fone = txt(e, "FONE");
    ee.CEP = cepNumerico(txt(e, "CEP"));
    ee.xLgr = txt(e, "ENDERECO");
    ee.nro = txt(e, "NUMERO");
    ee.xCpl = txt(e, "COMPLEMENTO");
    ee.xBairro = txt(e, "BAIRRO");
    ee.cMun = inteiro(e, "ID_CIDADE");
    ee.xMun = txt(e, "CIDADE");
    ee.UF = txt(e, "UF");
    ee.cPais = 1058;
    ee.xPais = QStringLiteral("BRASIL");
    emitente.IEST.clear();
    emitente.IM = txt(e, "IM");
    emitente.CNAE = DigitosDoTexto(txt(e, "CNAE"));
    if (devolucaoDeSaida(f.nfe)) {
        // On a return issued as an exit the company's own CRT is not consulted: a note with an
        // ICMS base above zero declares the normal regime, one without declares Simples Nacional.
        // preencherItem makes a matching choice per item by its ICMS rate.
        emitente.CRT = din(f.nfe, "BASEICMS") > Currency() ? TpcnCRT::crtRegimeNormal : TpcnCRT::crtSimplesNacional;
        return;
    }
    switch (inteiro(e, "CRT")) {
    case 1: emitente.CRT = TpcnCRT::crtSimplesNacional; break;
    case 2: emitente.CRT = TpcnCRT::crtSimplesExcessoReceita; break;
    case 3: emitente.CRT = TpcnCRT::crtRegimeNormal; break;
    // An empty or unknown CRT is declared as Simples Nacional.
    default: emitente.CRT = TpcnCRT::crtSimplesNacional; break;
    }
}

// Fails when the customer row is missing or its contributor type is empty. It must run before the
// items, because the fuel group copies the state written here.
void preencherDestinatario(const FonteNFe& f, TNFe& nfe)
{
    if (!f.destinatario)
        throw Erro(QStringLiteral("Destinatário %1 não encontrado").arg(txt(f.nfe, "ID_CLIENTE")));
    const QVariantHash& p = *f.destinatario;
    TDest& dest = nfe.Dest;
    dest.CNPJCPF = DigitosDoTexto(txt(p, "CNPJ"));
    dest.ISUF.clear();
    dest.xNome = txt(p, "RAZAO");
    // The default of 3 sends an empty column to the error below, so a contributor type is never
    // assumed. Type 2 also clears the IE, even if the customer has one stored.
    switch (inteiro(p, "ISENTO", 3)) {
    case 0:
        dest.indIEDest = TpcnindIEDest::inContribuinte;
        dest.IE = DigitosDoTexto(txt(p, "IE"));
        break;
    case 1:
        dest.indIEDest = TpcnindIEDest::inIsento;
        dest.IE = DigitosDoTexto(txt(p, "IE"));
        break;
    case 2:
        dest.indIEDest = TpcnindIEDest::inNaoContribuinte;
        dest.IE.clear();
        break;
    case 3: throw Erro(QStringLiteral("Tipo de contribuinte (ISENTO) não informado"));
    default: break;
    }
    TenderDest& ed = dest.EnderDest;
    QString fone = txt(p, "CELULAR2");
    // The first number that is not blank wins, in the order listed: with FONE1 blank and FONE2
    // filled, FONE2 is sent even if a mobile number exists.
    for (const char* c : {"FONE1", "FONE2", "CELULAR1", "CELULAR2"})
        if (!txt(p, c).trimmed().isEmpty()) {
            fone = txt(p, c);
            break;
        }
    ed.fone = DigitosDoTexto(fone);
    ed.CEP = cepNumerico(txt(p, "CEP"));
    ed.xLgr = txt(p, "ENDERECO");
    ed.nro = txt(p, "NUMERO");
    ed.xBairro = txt(p, "BAIRRO");
    ed.xCpl.clear();
    ed.cMun = inteiro(p, "CODMUN");
    ed.xMun = txt(p, "MUNICIPIO");
    ed.UF = txt(p, "UF");
    ed.cPais = 1058;
    ed.xPais = QStringLiteral("BRASIL");
}

// Wraps the library's text-to-enum converters, which report failure through the bool. Callers pass
// the field's present value as `padrao`, so an unconvertible code leaves the field as it was.
template <typename Enum>
Enum codigoPublicado(Enum (*deTexto)(bool&, const QString&), const QString& codigo, Enum padrao)
{
    bool ok = false;
    const Enum v = deTexto(ok, codigo);
    return ok ? v : padrao;
}

// Appends one item to nfe.Det and fills it from two rows: the note's item, which holds the
// amounts, and the product, which holds the registration data. Amounts are copied as stored and
// nothing is recalculated, so they must already agree with the note's totals.
void preencherItem(const FonteNFe& f, const ItemFonteNFe& fi, TNFe& nfe)
{
    const QVariantHash& n = f.nfe;
    const QVariantHash& i = fi.item;
    const QVariantHash& p = fi.produto;
    TDetCollectionItem& det = nfe.Det.New();
    TProd& prod = det.Prod;
    TImposto& imp = det.Imposto;
    TICMS& icms = imp.ICMS;

    // Product
    prod.nItem = inteiro(i, "ITEM");
    prod.xPed = txt(n, "NPEDIDO");
    prod.nItemPed = txt(i, "NPEDIDO");
    prod.cProd = txt(i, "ID_PRODUTO");
    const QString barra = txt(i, "COD_BARRA").trimmed();
    // The bar code is sent only when the company opts in and the code is real: blank, "SEM GTIN"
    // and "777" all end as "SEM GTIN" in both fields.
    const bool gtin = eh(f.empresa, "INFORMAR_GTIN", "S") && !barra.isEmpty() && barra != u"SEM GTIN" && barra != u"777";
    prod.cEAN = prod.cEANTrib = gtin ? barra : QStringLiteral("SEM GTIN");
    prod.xProd = txt(p, "DESCRICAO").left(50);
    // The item's own description stands in when the product is missing, inactive or has no text.
    if (prod.xProd.trimmed().isEmpty())
        prod.xProd = txt(i, "DESCRICAO").left(50);
    prod.NCM = txt(i, "NCM");
    prod.EXTIPI.clear();
    prod.CFOP = txt(i, "CFOP");
    prod.uCom = prod.uTrib = txt(i, "UNIDADE");
    prod.qCom = prod.qTrib = din(i, "QTD");
    prod.vUnCom = prod.vUnTrib = din(i, "PRECO").toDouble();
    prod.vProd = din(i, "TOTAL");
    prod.vOutro = din(i, "OUTROS");
    prod.vFrete = din(i, "FRETE");
    prod.vSeg = din(i, "SEGURO");
    prod.vDesc = din(i, "DESCONTO");

    // Product extras: an inactive or missing product gives nothing here.
    if (!p.isEmpty()) {
        prod.CEST = txt(p, "CEST");
        prod.cBenef = txt(p, "COD_BENEFICIO");
        const int motivo = inteiro(p, "MOTIVO_DESONERACAO");
        // The number is cast straight to the enum, so it must lie between 0 and the last reason
        // known to the component; an empty column gives 0.
        if (motivo < 0 || motivo > int(TpcnMotivoDesoneracaoICMS::mdiSolicitadoFisco))
            throw Erro(QStringLiteral("Motivo de desoneração %1 inválido").arg(motivo));
        icms.motDesICMS = TpcnMotivoDesoneracaoICMS(motivo);
    }
    det.infAdProd.clear();

    // Fuel
    const bool combustivel = eh(p, "COMBUSTIVEL", "S");
    if (combustivel) {
        prod.comb.cProdANP = inteiroObrigatorio(txt(p, "ANP"), "ANP");
        prod.comb.descANP = txt(p, "DESCRICAO");
        // Relies on preencherDestinatario having run: the state of consumption is the recipient's.
        prod.comb.UFcons = nfe.Dest.EnderDest.UF;
        prod.comb.pGLP = din(p, "GLP");
        prod.comb.pGNn = din(p, "GNN");
        prod.comb.pGNi = din(p, "GNI");
        prod.comb.vPart = din(p, "PESO_LIQ");
    }

    imp.vTotTrib = tributosAproximados(i);

    // ICMS reset
    icms.modBC = TpcnDeterminacaoBaseIcms::dbiValorOperacao;
    icms.modBCST = TpcnDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
    // The ICMS values start from zero and the blocks below fill only those that apply, so an item
    // without a rate carries no base or tax.
    icms.vBC = icms.pICMS = icms.vICMS = icms.pRedBC = icms.pMVAST = icms.pRedBCST = {};
    icms.vBCST = icms.pICMSST = icms.vICMSST = icms.vBCSTRet = icms.vICMSSTRet = icms.pST = icms.vICMSSubstituto = {};

    // Relief
    if (din(i, "VICMSDESON") > Currency()) {
        icms.vICMSDeson = din(i, "VICMSDESON");
        const int motivo = inteiro(i, "MOTDESICMS");
        if (motivo < 0 || motivo > int(TpcnMotivoDesoneracaoICMS::mdiSolicitadoFisco))
            throw Erro(QStringLiteral("Motivo de desoneração %1 inválido").arg(motivo));
        // An item with relief replaces the reason taken from the product above, so the reason
        // matches the amount sent.
        icms.motDesICMS = TpcnMotivoDesoneracaoICMS(motivo);
    }

    // ICMS code and origin
    const QString cst = txt(i, "CST").trimmed();
    // The CST is stored with three digits, the origin first: "060" gives "60". A two-digit "60"
    // would give "0" and match none of the lists below.
    const QString codigo = cst.mid(1, 2);
    const QString csosn = txt(i, "CSOSN").trimmed();
    // Chooses between CST and CSOSN. Normally any company CRT other than 1 uses the CST, so 2 does
    // too. On a return issued as an exit the item decides: a rate of 18 uses the CST, a rate of
    // zero the CSOSN.
    const bool listaNormal = devolucaoDeSaida(n) ? din(i, "ALIQ_ICMS") > Currency() : inteiro(f.empresa, "CRT") != 1;
    if (listaNormal) {
        // `combustivel` takes part in the choice of CST, and a code with no match leaves the
        // component's initial value.
        if (const auto c = CSTRegimeNormal(cst, combustivel))
            icms.CST = *c;
    } else if (const auto c = CSTRegimeSimples(csosn)) {
        icms.CSOSN = *c;
    }
    // The origin comes from the product, not from the first digit of the item's CST; without a
    // product it is read as 0.
    icms.orig = CSTOrigem(inteiro(p, "ORIGEM"));

    // Own ICMS
    if (din(i, "ALIQ_ICMS") > Currency()) {
        icms.modBC = TpcnDeterminacaoBaseIcms::dbiValorOperacao;
        icms.vBC = din(i, "BASE_ICMS");
        icms.pICMS = din(i, "ALIQ_ICMS");
        icms.vICMS = din(i, "VALOR_ICMS");
    }
    // ICMS-ST charged earlier
    if (!eh(n, "FINALIDADE", "3") && (csosn == u"500" || codigo == u"60")) {
        icms.vBCSTRet = din(i, "VBCSTRET");
        icms.vICMSSTRet = din(i, "VICMSSTRET");
        icms.vBCSTDest = din(i, "VBCSTDEST");
        icms.vICMSSTDest = din(i, "VICMSSTDEST");
    }
    // ICMS-ST
    if (umDe(codigo, {"10", "30", "70", "90"}) || umDe(csosn, {"201", "202", "900"})) {
        icms.modBCST = TpcnDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
        icms.pMVAST = din(p, "MVA");
        icms.pRedBCST = {};
        icms.vBCST = din(i, "BASE_ICMS_ST");
        // The rate lookup failed back in lerFonteNFe, but its error is raised only here, so notes
        // without ST items can still be issued.
        if (!f.erroAliquotaSt.isEmpty())
            throw Erro(f.erroAliquotaSt);
        icms.pICMSST = f.aliquotaStDestino;
        icms.vICMSST = din(i, "VALOR_ICMS_ST");
    }
    // Deferral
    if (codigo == u"51") {
        icms.pDif = din(i, "PICMSDEFERIDO");
        icms.vICMSDif = din(i, "VICMSDEFERIDO");
        icms.pRedBC = {};
    }
    // Interstate sharing to a final consumer
    if (eh(n, "CONSUMIDOR_FINAL", "S")
        && (umDe(csosn, {"102", "103", "400", "500"}) || umDe(codigo, {"00", "20", "40", "41", "60"}))
        && din(i, "VBCUFDEST") > Currency()) {
        TICMSUFDest& u = imp.ICMSUFDest;
        u.vBCUFDest = u.vBCFCPUFDest = din(i, "VBCUFDEST");
        u.pFCPUFDest = din(i, "VFCP");
        u.pICMSUFDest = din(i, "PICMSUFDEST");
        u.pICMSInter = din(i, "PICMSINTER");
        u.pICMSInterPart = din(i, "PICMSINTERPART");
        u.vFCPUFDest = din(i, "VFCPUFDEST");
        u.vICMSUFDest = din(i, "VICMSUFDEST");
        u.vICMSUFRemet = din(i, "VICMSUFREMET");
    }
    // IPI
    const QString cstIpi = txt(i, "CST_IPI").trimmed();
    // Codes outside the list, blank included, keep the component's initial CST, while the IPI
    // amounts below are still copied.
    if (umDe(cstIpi, {"00", "01", "02", "03", "04", "05", "49", "50", "51", "52", "53", "54", "55", "99"}))
        imp.IPI.CST = codigoPublicado(&StrToCSTIPI, cstIpi, imp.IPI.CST);
    // A return issued as an exit uses the classification code kept on the item; other notes use
    // the one registered on the product.
    const QVariant enq = devolucaoDeSaida(n) ? i.value(QStringLiteral("COD_ENQ_IPI")) : p.value(QStringLiteral("COD_ENQ_IPI"));
    imp.IPI.cEnq = enq.isNull() ? QString() : enq.toString();
    imp.IPI.clEnq = QStringLiteral("999");
    imp.IPI.CNPJProd.clear();
    imp.IPI.cSelo.clear();
    imp.IPI.qSelo = 0;
    imp.IPI.vBC = din(i, "BASE_IPI");
    imp.IPI.qUnid = din(i, "QTD");
    imp.IPI.vUnid = din(i, "PRECO");
    imp.IPI.pIPI = din(i, "ALIQ_IPI");
    imp.IPI.vIPI = din(i, "VALOR_IPI");
    // PIS and COFINS
    static const std::initializer_list<const char*> kPisCofins = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "99"};
    const QString cstPis = txt(i, "CST_PIS").trimmed();
    if (umDe(cstPis, kPisCofins))
        imp.PIS.CST = codigoPublicado(&StrToCSTPIS, cstPis, imp.PIS.CST);
    imp.PIS.vBC = din(i, "BASE_PIS_ICMS");
    imp.PIS.pPIS = din(i, "ALIQ_PIS_ICMS");
    imp.PIS.vPIS = din(i, "VALOR_PIS_ICMS");
    const QString cstCofins = txt(i, "CST_COFINS").trimmed();
    if (umDe(cstCofins, kPisCofins))
        imp.COFINS.CST = codigoPublicado(&StrToCSTCOFINS, cstCofins, imp.COFINS.CST);
    imp.COFINS.vBC = din(i, "BASE_COFINS_ICMS");
    imp.COFINS.pCOFINS = din(i, "ALIQ_COFINS_ICMS");
    imp.COFINS.vCOFINS = din(i, "VALOR_COFINS_ICMS");
    // Item text
    const QString complemento = txt(i, "DESCRICAO_COMPLEMENTAR");
    if (!complemento.trimmed().isEmpty())
        det.infAdProd = complemento;
}

// Copies the totals stored on the note and does not add up the items, so the note must have been
// totalled before this runs.
void totais(const FonteNFe& f, TNFe& nfe)
{
    const QVariantHash& n = f.nfe;
    TICMSTot& t = nfe.Total.ICMSTot;
    t.vBC = din(n, "BASEICMS");
    t.vICMS = din(n, "TOTALICMS");
    t.vBCST = din(n, "BASE_ICMS_ST");
    t.vST = din(n, "VALOR_ICMS_ST");
    t.vProd = din(n, "SUBTOTAL");
    t.vFrete = din(n, "FRETE");
    t.vSeg = din(n, "SEGURO");
    t.vDesc = din(n, "DESCONTO");
    t.vOutro = din(n, "OUTROS");
    t.vICMSDeson = din(n, "TOTAL_DESONERACAO");
    t.vII = {};
    t.vIPI = din(n, "TOTAL_IPI");
    t.vPIS = din(n, "TOTALICMSPIS");
    t.vCOFINS = din(n, "TOTALICMSCOFINS");
    t.vNF = din(n, "TOTAL");
    t.vTotTrib = eh(n, "FINALIDADE", "3") ? Currency() : tributosAproximados(n);
    // The sharing totals are filled only when the destination FCP total is above zero, which also
    // decides for the other two amounts.
    if (din(n, "VFCPUFDEST") > Currency()) {
        t.vFCPUFDest = din(n, "VFCPUFDEST");
        t.vICMSUFDest = din(n, "VICMSUFDEST");
        t.vICMSUFRemet = din(n, "VICMSUFREMET");
    }
}

void transporte(const FonteNFe& f, TNFe& nfe)
{
    const QVariantHash& n = f.nfe;
    // Indexed by TIPO_FRETE, so the order of the entries is the meaning of the stored number: 0 is
    // freight paid by the issuer, 5 is no freight. An empty column counts as 0.
    static const TpcnModalidadeFrete kModos[] = {TpcnModalidadeFrete::mfContaEmitente, TpcnModalidadeFrete::mfContaDestinatario,
                                                 TpcnModalidadeFrete::mfContaTerceiros, TpcnModalidadeFrete::mfProprioRemetente,
                                                 TpcnModalidadeFrete::mfProprioDestinatario, TpcnModalidadeFrete::mfSemFrete};
    const int tipo = inteiro(n, "TIPO_FRETE");
    if (tipo < 0 || tipo > 5)
        throw Erro(QStringLiteral("Modalidade de frete %1 desconhecida").arg(tipo));
    nfe.Transp.modFrete = kModos[tipo];
    const int transportador = inteiro(n, "ID_TRANSPORTADOR");
    // The default carrier stands for none: the freight mode is still sent, but no carrier data.
    // This test comes before the missing-carrier error, so neither the default nor mode 5 needs a
    // carrier row.
    if (transportador == inteiro(f.parametros, "TRANSPORTADOR_PADRAO") || tipo == 5)
        return;
    if (!f.transportadora)
        throw Erro(QStringLiteral("Transportador %1 não encontrado").arg(transportador));
    const QVariantHash& t = *f.transportadora;
    TTransporta& tr = nfe.Transp.Transporta;
    tr.CNPJCPF = txt(t, "CNPJ");
    tr.xNome = txt(t, "NOME");
    // For a natural person the IE is left out; any other PESSOA text, blank included, sends it.
    if (txt(t, "PESSOA").trimmed().toUpper() != QStringLiteral("FÍSICA"))
        tr.IE = txt(t, "IE");
    tr.xEnder = txt(t, "ENDERECO");
    tr.xMun = txt(t, "CIDADE");
    tr.UF = txt(t, "UF");
}

void pagamento(const FonteNFe& f, TNFe& nfe)
{
    const QVariantHash& n = f.nfe;
    TpagCollectionItem& pag = nfe.pag.New();
    // A return carries one payment entry of type "no payment" with value zero, and the rest of the
    // payment columns are ignored.
    if (eh(n, "FINALIDADE", "3")) {
        pag.tPag = TpcnFormaPagamento::fpSemPagamento;
        pag.vPag = {};
        return;
    }
    const int indPag = inteiro(n, "INDPAG");
    if (indPag >= 0 && indPag <= 3)
        pag.indPag = static_cast<TpcnIndicadorPagamento>(indPag);
    // TPPAG is a position in this table, not the published code: 3 gives "04" and 5 gives "10".
    // Inserting an entry in the middle would change the meaning of notes already stored.
    static const char* const kTPag[] = {"01", "02", "03", "04", "05", "10", "11", "12", "13", "14", "15", "90", "99"};
    const int tp = inteiro(n, "TPPAG");
    if (tp >= 0 && tp <= 12)
        pag.tPag = StrToFormaPagamento(QString::fromLatin1(kTPag[tp]));
    // Positions 2 and 3 are the codes "03" and "04", credit and debit card, the only ones that
    // carry the card data.
    if (tp == 2 || tp == 3) {
        pag.tpIntegra = inteiro(n, "TPINTEGRA") == 0 ? TtpIntegra::tiPagIntegrado : TtpIntegra::tiPagNaoIntegrado;
        pag.CNPJ = txt(n, "CNPJ_CARTAO");
        const int b = inteiro(n, "TPBANDEIRA");
        // The stored position is one below the published code: 0 gives "01" and 8 gives "09".
        // Anything outside 0 to 8 goes as "99", other.
        pag.tBand = StrToBandeiraCartao(b >= 0 && b <= 8 ? QStringLiteral("%1").arg(b + 1, 2, 10, QLatin1Char('0')) : QStringLiteral("99"));
        pag.cAut = txt(n, "NUMERO_AUTORIZACAO");
    }
}

void cobranca(const FonteNFe& f, TNFe& nfe)
{
    const QVariantHash& n = f.nfe;
    const int indPag = inteiro(n, "INDPAG");
    // The invoice and its instalments are sent only for INDPAG 1 or 2 and when receivables exist;
    // otherwise the group stays empty.
    if ((indPag != 1 && indPag != 2) || f.duplicatas.isEmpty())
        return;
    nfe.Cobr.Fat.nFat = txt(n, "NUMERO");
    nfe.Cobr.Fat.vOrig = nfe.Cobr.Fat.vLiq = din(n, "TOTAL");
    nfe.Cobr.Fat.vDesc = {};
    int k = 0;
    for (const DuplicataFonteNFe& d : f.duplicatas) {
        TDupCollectionItem& dup = nfe.Cobr.Dup.New();
        // Instalments are numbered by their position, with three digits: "001", "002" and so on,
        // in the order lerFonteNFe read them.
        dup.nDup = QStringLiteral("%1").arg(++k, 3, 10, QLatin1Char('0'));
        dup.dVenc = QDateTime(d.vencimento, QTime(0, 0));
        dup.vDup = d.valor;
    }
}

} // namespace

// Joins the Simples Nacional credit sentence, the approximate taxes, the note's own remarks and
// the vehicle plate. The credit sentence appears only when the company has a rate and some item
// grants credit.
QString informacoesComplementaresNFe(const FonteNFe& f)
{
    const QVariantHash& n = f.nfe;
    QString credito;
    const Currency aliquota = din(f.empresa, "ALIQUOTA_SIMPLES");
    Currency base;
    // Only items with CSOSN 101, 201 or 900 form the credit base; the rest of the note does not
    // count.
    for (const ItemFonteNFe& i : f.itens)
        if (umDe(txt(i.item, "CSOSN").trimmed(), {"101", "201", "900"}))
            base += din(i.item, "TOTAL");
    if (aliquota > Currency() && base > Currency()) {
        // The product keeps four places and only the division rounds to cents: a base of 1000.00
        // at 1.25 gives 1250.0000, and divided by 100 a credit of 12.50.
        const Currency creditoValor = dividir(multiplicar(base, aliquota, Arredondamento::MeioParaCima, 4), 100, Arredondamento::MeioParaCima, 2);
        credito = QStringLiteral("PERMITE O APROVEITAMENTO DE CRÉDITO NO VALOR DE  R$ ") + creditoValor.toStringBR(2)
            + QStringLiteral(" CORRESPONDENTE A ALÍQUOTA DE ") + aliquota.toStringBR(2) + QStringLiteral("% NOS TERMOS DO ARTIGO 23 DA LC 123");
    }
    const QString placa = txt(n, "PLACA");
    // A plate needs at least seven characters to be printed, so blank or partial ones are left
    // out.
    const QString textoPlaca = placa.size() > 6 ? QStringLiteral(" Placa Veículo:") + placa + u'-' + txt(n, "UFPLACA") : QString();
    return credito + QStringLiteral(" Fonte IBPT - Valor Aprox.Tributos R$") + tributosAproximados(n).toStringBR(2)
        + QStringLiteral("\r\n") + txt(n, "OBSCONTRIBUINTE") + QStringLiteral("\r\n") + textoPlaca;
}

// Fills the whole TNFe from data already read. The recipient comes before the items, which use its
// state. totais, pagamento and cobranca run outside grupo, so an error from them would arrive
// without a group message.
void preencherNFe(const FonteNFe& f, const QString& numero, const QDateTime& agora, TNFe& nfe)
{
    grupo(kErroIdentificacaoNFe, [&] { identificacao(f, numero, agora, nfe); });
    grupo(kErroEmitenteNFe, [&] { emitente(f, nfe); });
    grupo(kErroDestinatarioNFe, [&] { preencherDestinatario(f, nfe); });
    // Each item has its own group with its ITEM number in the message, so the user learns which
    // line stopped the note.
    for (const ItemFonteNFe& i : f.itens)
        grupo(kErroProdutoNFe + txt(i.item, "ITEM"), [&] { preencherItem(f, i, nfe); });
    totais(f, nfe);
    grupo(kErroTransportadorNFe, [&] { transporte(f, nfe); });
    if (eh(f.parametros, "UF", "BA"))
        nfe.autXML.New().CNPJCPF = kAutXmlBahia;
    // One volume is added to every note, with quantity and weights at zero when the columns are
    // empty.
    TVolCollectionItem& vol = nfe.Transp.Vol.New();
    vol.qVol = inteiro(f.nfe, "QVOL");
    vol.esp = txt(f.nfe, "ESPECIE");
    vol.marca = txt(f.nfe, "MARCA");
    vol.nVol = txt(f.nfe, "NUMERACAO");
    vol.pesoL = din(f.nfe, "PESOL");
    vol.pesoB = din(f.nfe, "PESOB");
    pagamento(f, nfe);
    cobranca(f, nfe);
    // The technical contact comes from CONFIG, not from the company, and is sent only when the
    // company asks for it.
    if (eh(f.empresa, "RESPONSAVEL_TECNICO", "S")) {
        nfe.infRespTec.CNPJ = DigitosDoTexto(txt(f.config, "CNPJ"));
        nfe.infRespTec.xContato = txt(f.config, "CONTATO");
        nfe.infRespTec.email = txt(f.config, "EMAIL_SUPORTE");
        nfe.infRespTec.fone = DigitosDoTexto(txt(f.config, "FONE1"));
        nfe.infRespTec.hashCSRT.clear();
    }
    nfe.InfAdic.infCpl = informacoesComplementaresNFe(f);
    nfe.InfAdic.infAdFisco = txt(f.nfe, "OBSFISCO");
    nfe.exporta.UFembarq.clear();
    nfe.exporta.xLocEmbarq.clear();
    nfe.compra.xNEmp.clear();
    nfe.compra.xCont.clear();
    nfe.compra.xPed = txt(f.nfe, "NPEDIDO");
}

// Gathers all that preencherNFe needs. A missing note or missing sales parameters stop it at once;
// missing company or CONFIG rows become empty hashes, and a missing recipient or carrier stays
// nullopt so that the group needing it reports it.
FonteNFe lerFonteNFe(TDados& dados, int codigo)
{
    Conexao& c = dados.Conexao;
    FonteNFe f;
    // The company is part of the condition, so a code that belongs to another company is treated
    // as not found.
    auto nfe = primeiraLinha(c.executar(QStringLiteral("SELECT * FROM NFE_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"), {codigo, dados.idEmpresa}));
    if (!nfe)
        throw Erro(QStringLiteral("NF-e não encontrada!"));
    f.nfe = *nfe;
    auto parametros = primeiraLinha(c.executar(QStringLiteral("SELECT * FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), {dados.idEmpresa}));
    if (!parametros)
        throw Erro(QStringLiteral("Configure os parametros para emissão do NF-e!"));
    f.parametros = *parametros;
    f.temParametros = true;
    f.empresa = primeiraLinha(c.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {dados.idEmpresa})).value_or(QVariantHash {});
    f.config = primeiraLinha(c.executar(QStringLiteral("SELECT FIRST 1 * FROM CONFIG"))).value_or(QVariantHash {});
    f.descricaoCfop = c.valor(QStringLiteral("SELECT DESCRICAO FROM CFOP WHERE CODIGO = ?"), {f.nfe.value(QStringLiteral("CFOP"))}).toString().left(100);
    const QVariant cliente = f.nfe.value(QStringLiteral("ID_CLIENTE"));
    if (!cliente.isNull())
        f.destinatario = primeiraLinha(c.executar(QStringLiteral("SELECT * FROM PESSOA WHERE CODIGO = ?"), {cliente}));
    const QString idTransp = f.nfe.value(QStringLiteral("ID_TRANSPORTADOR")).toString().trimmed();
    // A blank or non-numeric carrier is looked up as code 0; finding no row is not an error at
    // this point.
    f.transportadora = primeiraLinha(c.executar(QStringLiteral("SELECT * FROM TRANSPORTADORA WHERE CODIGO = ?"), {idTransp.isEmpty() ? 0 : idTransp.toInt()}));
    // The left join keeps items whose product is missing or inactive. Product columns carry the P_
    // prefix so that names present in both tables, such as DESCRICAO, do not overwrite each other.
    QSqlQuery qi = c.executar(QStringLiteral("SELECT D.*, P.CEST AS P_CEST, P.COD_BENEFICIO AS P_COD_BENEFICIO, P.MOTIVO_DESONERACAO AS P_MOTIVO_DESONERACAO, "
                                             "P.COD_ENQ_IPI AS P_COD_ENQ_IPI, P.ORIGEM AS P_ORIGEM, P.COMBUSTIVEL AS P_COMBUSTIVEL, P.ANP AS P_ANP, "
                                             "P.DESCRICAO AS P_DESCRICAO, P.GLP AS P_GLP, P.GNN AS P_GNN, P.GNI AS P_GNI, P.PESO_LIQ AS P_PESO_LIQ, "
                                             "P.MVA AS P_MVA, P.CODIGO AS P_CODIGO "
                                             "FROM NFE_DETALHE D LEFT JOIN PRODUTO P ON P.CODIGO = D.ID_PRODUTO AND P.ATIVO = 'S' "
                                             "WHERE D.FKNFE = ? ORDER BY D.ITEM, D.CODIGO"),
                              {codigo});
    while (qi.next()) {
        ItemFonteNFe it;
        const QVariantHash linha = lerLinha(qi);
        for (auto k = linha.cbegin(); k != linha.cend(); ++k) {
            // Splits the joined row: P_ORIGEM becomes ORIGEM in the product, while PRECO or
            // PICMSINTER, which lack the underscore, stay in the item. A new product column needs
            // the prefix to end up on the right side.
            if (k.key().startsWith(QLatin1String("P_")))
                it.produto.insert(k.key().mid(2), k.value());
            else
                it.item.insert(k.key(), k.value());
        }
        // A null product code means the join found nothing. Clearing the hash, which otherwise
        // holds null columns, lets preencherItem detect that with isEmpty.
        if (it.produto.value(QStringLiteral("CODIGO")).isNull())
            it.produto.clear();
        f.itens << it;
    }
    QSqlQuery qr = c.executar(QStringLiteral("SELECT REFERENCIA FROM NFE_REFERENCIA WHERE FK_NFE = ? ORDER BY CODIGO"), {codigo});
    while (qr.next())
        f.referencias << qr.value(0).toString();
    QSqlQuery qd = c.executar(QStringLiteral("SELECT DTVENCIMENTO, VALOR FROM CRECEBER WHERE FK_NFE = ? AND FKEMPRESA = ? ORDER BY CODIGO"),
                              {codigo, dados.idEmpresa});
    while (qd.next())
        f.duplicatas << DuplicataFonteNFe {qd.value(0).toDate(), dinheiroDe(qd.value(1))};
    if (f.destinatario) {
        const QString uf = f.destinatario->value(QStringLiteral("UF")).toString().trimmed().toUpper();
        try {
            // The recipient's state is passed on both sides, so the rate asked for is the one
            // inside that state.
            f.aliquotaStDestino = dados.BuscaIcms(QStringLiteral("ICMS"), uf, uf);
        } catch (const Erro& e) {
            // Only an item under ST needs the rate: its group reports it.
            f.erroAliquotaSt = e.mensagem();
        }
    }
    return f;
}

// Prepares the component with this one note and returns it. The reference points into the
// component's list, which the next call clears, so it must not be kept beyond that.
NotaFiscal& GerarNFCe(TDados& dados, ComponentesNFe& c, int codigo, const QDateTime& agora)
{
    const FonteNFe f = lerFonteNFe(dados, codigo);
    TNotasFiscais& notas = c.VORaNFe.NotasFiscais();
    notas.Clear();
    NotaFiscal& nota = notas.Add();
    // An invalid `agora` means the current time; a valid one fixes the issue time.
    const QDateTime momento = agora.isValid() ? agora : QDateTime::currentDateTime();
    preencherNFe(f, f.nfe.value(QStringLiteral("NUMERO")).toString(), momento, nota.NFe());
    if (TDANFeLigado* danfe = c.VORaNFe.DANFE())
        nota.NFe().Ide.tpImp = danfe->TipoDANFE();
    // The print type has to be set before this, and the key and XML are read from the note only
    // afterwards.
    notas.GerarNFe();
    // The key is stored the first time only: a later attempt keeps the key the NF-e was given.
    if (f.nfe.value(QStringLiteral("CHAVE")).toString().trimmed().isEmpty()) {
        Transacao t(dados.Conexao);
        // The condition repeats the blank-key test inside the database, so a key stored since the
        // note was read is not overwritten. The XML goes with the key: on later attempts neither
        // is updated here.
        dados.Conexao.executar(QStringLiteral("UPDATE NFE_MASTER SET CHAVE = ?, XML = ? WHERE CODIGO = ? AND FKEMPRESA = ? "
                                              "AND (CHAVE IS NULL OR TRIM(CHAVE) = '')"),
                               {nota.NumID(), nota.XML(), codigo, dados.idEmpresa});
        t.commit();
    }
    return nota;
}

} // namespace quorel::issuing
