// The business-rule pass and the rules about the document as a whole: identification and
// emission, issuer, recipient, pick-up and delivery places, carrier, the rules of each model,
// invoice and instalments, authorised downloaders. The item, total and payment rules follow in
// regras_negocio_itens.cpp.
#include "fiscal/nfe/document/regras_negocio.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/nfe/document/regras_negocio_comum.h"

namespace quorel {

namespace regras {

using auxiliar::ValidarCNPJ;
using auxiliar::ValidarCNPJouCPF;
using auxiliar::ValidarCPF;
using auxiliar::ValidarIE;
using TE = TpcnTipoEmissao;
using TP = TpcnPresencaComprador;
using TD = TpcnDestinoOperacao;
using TF = TpcnFinalidadeNFe;

// Turns a date-time into milliseconds counted from 30 December 1899, so that the rules can compare
// and subtract dates as plain integers. An invalid date gives 0, which the rules read as "not
// informed". Date and time are taken as they stand in the value and its time zone does not enter,
// so two values with different offsets are compared by their wall clocks.
qint64 relogio(const QDateTime& d)
{
    if (!d.isValid())
        return 0;
    static const qint64 zero = QDate(1899, 12, 30).toJulianDay();
    // For 1 January 1900 at 06:00 the day difference is 2, so the result is two days plus 21600000
    // milliseconds.
    return (d.date().toJulianDay() - zero) * kDia + d.time().msecsSinceStartOfDay();
}

// Cuts a date-time back to midnight of its day, on the same scale as relogio and with the same 0
// for an invalid date. The instalment rules need it: a due date at midnight would otherwise count
// as earlier than an emission at 15:00 of the same day.
qint64 dataDe(const QDateTime& d)
{
    return d.isValid() ? relogio(QDateTime(d.date(), QTime(0, 0))) : 0;
}

// Drops masks and prefixes, so "12.345.678/0001-95" becomes "12345678000195" and the "NFe" in
// front of a key disappears. The rules count the remaining digits to tell a CPF from a CNPJ. A
// text without digits gives an empty string.
QString digitos(const QString& s)
{
    QString r;
    for (const QChar ch : s)
        if (ch.isDigit())
            r += ch;
    return r;
}

// The first two digits of a municipality code are its state's code: 3550308 gives 35. The rules
// compare this with the code found from the state's abbreviation. A code of 0 gives 0.
int prefixoUF(int codigoMunicipio)
{
    return QString::number(codigoMunicipio).left(2).toInt();
}

// Compares by digits alone, so a masked number equals the same number written plain. Two empty
// texts also count as equal, and an empty one differs from a filled one, which is why rule 269
// first checks that the referenced number is defined.
bool mesmoDocumento(const QString& a, const QString& b)
{
    return digitos(a) == digitos(b);
}

// Puts the numeric code in front, as in "872-Rejeição: ...", so that the code can be read from the
// start of the message.
QString mensagem(int codigo, const char16_t* texto)
{
    return QString::number(codigo) + u'-' + QStringView(texto);
}

namespace {

// Tests whether an emission type belongs to a short list, which keeps the contingency rules
// readable as sets of types.
bool algum(TE t, std::initializer_list<TE> valores)
{
    return std::find(valores.begin(), valores.end(), t) != valores.end();
}

// These short accessors return references into the document held by the context, so the rule
// tables can name a group without copying it. The references are valid only as long as that
// document is.
const TIde& ide(const Contexto& c) { return c.nfe.Ide; }
const TEmit& emitente(const Contexto& c) { return c.nfe.Emit; }
const QString& ufEmit(const Contexto& c) { return c.nfe.Emit.EnderEmit.UF; }
const TTransporta& transporta(const Contexto& c) { return c.nfe.Transp.Transporta; }
// It has the signature of a rule predicate on purpose of use: the NFC-e table calls it as a
// condition, while the NF-e table installs it directly as rule 794. A change of its parameters or
// of its meaning therefore affects both models.
bool entregaDomicilio(const Contexto& c) { return c.nfe.Ide.indPres == TP::pcEntregaDomicilio; }

// The key written in infNFe.ID must be made of the fields it stands for.
bool chaveDiverge(const Contexto& c)
{
    // Rebuilds the first 43 digits of the key from state, year and month, issuer, model, series,
    // number, emission type and numeric code. An issuer with an 11-digit CPF is padded with zeros
    // to 14 places. Without a valid emission date the month part is "9912", which is December
    // 1899, the month of the zero date used by relogio.
    const TIde& i = ide(c);
    const QString esperado = QStringLiteral("NFe") + IntToStrZero(i.cUF, 2)
        + (i.dEmi.isValid() ? i.dEmi.toString(QStringLiteral("yyMM")) : QStringLiteral("9912"))
        + digitos(c.nfe.Emit.CNPJCPF).rightJustified(14, u'0') + IntToStrZero(i.modelo, 2)
        + IntToStrZero(i.serie, 3) + IntToStrZero(i.nNF, 9) + TpEmisToStr(i.tpEmis) + IntToStrZero(i.cNF, 8);
    // Taking only the digits of the Id and putting the prefix back makes an Id with or without
    // "NFe" compare alike. The comparison stops at the length of the expected text, so the check
    // digit at the end of the key is left to rule 253.
    const QString chave = QStringLiteral("NFe") + digitos(c.nfe.infNFe.ID);
    return chave.left(esperado.size()) != esperado;
}

// Every predicate in these tables returns true when the document breaks the rule. This table
// applies to all models. The layout limit has a margin of 1e-9 because the version is a
// floating-point number and 3.10 has no exact binary form. Emission dates are measured against t5,
// five minutes after the current time, so a clock slightly ahead still passes rule 703. A missing
// emission date counts as 0 and so falls under rule 228 as too old.
const Regra kIdentificacao[] = {
    {701, u"Rejeição: Versão inválida", [](const Contexto& c) { return c.versao < 3.10 - 1e-9; }},
    {502, u"Rejeição: Erro na Chave de Acesso - Campo Id não corresponde à concatenação dos campos correspondentes",
     chaveDiverge},
    {897, u"Rejeição: Código numérico em formato inválido ",
     [](const Contexto& c) { return !ValidarCodigoDFe(ide(c).cNF, ide(c).nNF, 8); }},
    {226, u"Rejeição: Código da UF do Emitente diverge da UF autorizadora",
     [](const Contexto& c) {
    // Compared as text: the municipality 3550308 gives "35", which must equal the configured state
    // code written as a number.
    return QString::number(emitente(c).EnderEmit.cMun).left(2) != QString::number(c.param.UFCodigo);
     }},
    {703, u"Rejeição: Data-Hora de Emissão posterior ao horário de recebimento",
     [](const Contexto& c) { return relogio(ide(c).dEmi) > c.t5; }},
    {228, u"Rejeição: Data de Emissão muito atrasada",
     [](const Contexto& c) { return c.t5 - relogio(ide(c).dEmi) > 30 * kDia; }},
    {253, u"Rejeição: Digito Verificador da chave de acesso composta inválida",
     [](const Contexto& c) { return !ValidarChave(c.nfe.infNFe.ID); }},
    {270, u"Rejeição: Código Município do Fato Gerador: dígito inválido",
     [](const Contexto& c) { return !ValidarMunicipio(ide(c).cMunFG); }},
    {271, u"Rejeição: Código Município do Fato Gerador: difere da UF do emitente",
     [](const Contexto& c) { return prefixoUF(ide(c).cMunFG) != UFparaCodigo(ufEmit(c)); }},
    {570, u"Rejeição: Tipo de Emissão 3, 6 ou 7 só é válido nas contingências SCAN/SVC",
     [](const Contexto& c) {
    // The SCAN and SVC types are refused only while the configured emission form is normal. With
    // any other configured form this rule stays silent, and the next two check that the note's
    // type suits that form.
    return algum(ide(c).tpEmis, {TE::teSCAN, TE::teSVCAN, TE::teSVCRS}) && c.param.FormaEmissao == TE::teNormal;
     }},
            {571, u"Rejeição: Tipo de Emissão informado diferente de 3 para contingência SCAN", [](const Contexto& c) { return ide(c).tpEmis != TE::teSCAN && c.param.FormaEmissao == TE::teSCAN; }}, {713, u"Rejeição: Tipo de Emissão diferente de 6 ou 7 para contingência da SVC acessada", [](const Contexto& c) {
                                                                                                                                                                                                           // Either SVC type satisfies the rule whichever of
                                                                                                                                                                                                           // the two is configured: a note with teSVCRS passes
                                                                                                                                                                                                           // while teSVCAN is in use. Only a type outside the
                                                                                                                                                                                                           // pair is refused.
                                                                                                                                                                                                           return algum(c.param.FormaEmissao, {TE::teSVCAN, TE::teSVCRS})
                                                                                                                                                                                                               && !algum(ide(c).tpEmis, {TE::teSVCAN, TE::teSVCRS});
                                                                                                                                                                                                       }},
            {252, u"Rejeição: Ambiente informado diverge do Ambiente de recebimento (Tipo do ambiente da NF-e difere do "
                  u"ambiente do Web Service)",
             [](const Contexto& c) { return ide(c).tpAmb != c.param.Ambiente; }},
            {370, u"Rejeição: Nota Fiscal Avulsa com tipo de emissão inválido", [](const Contexto& c) {
                 // Both kinds of single-issue note, by the tax office or by the taxpayer on its
                 // site, must use normal emission. Other issuing processes are not restricted
                 // here.
                 const auto p = ide(c).procEmi;
                 return (p == TpcnProcessoEmissao::peAvulsaFisco || p == TpcnProcessoEmissao::peAvulsaContribuinte)
                     && ide(c).tpEmis != TE::teNormal;
             }},
            {556, u"Justificativa de entrada em contingência não deve ser informada para tipo de emissão normal", [](const Contexto& c) {
                 // One of the two is enough to break the rule: a reason or an entry date left over
                 // from an earlier contingency is refused when the note goes back to normal
                 // emission. A missing date gives 0 and does not count.
                 return ide(c).tpEmis == TE::teNormal && (preenchido(ide(c).xJust) || relogio(ide(c).dhCont) != 0);
             }},
            {557, u"A Justificativa de entrada em contingência deve ser informada", [](const Contexto& c) {
                 // Only these three types ask for a reason. SCAN and the two SVC types are not in
                 // the list, and the entry date is not demanded by this rule.
                 return algum(ide(c).tpEmis, {TE::teContingencia, TE::teFSDA, TE::teOffLine}) && ide(c).xJust.isEmpty();
             }},
            {558, u"Rejeição: Data de entrada em contingência posterior a data de recebimento", [](const Contexto& c) { return relogio(ide(c).dhCont) > c.t5; }}, {569, u"Rejeição: Data de entrada em contingência muito atrasada", [](const Contexto& c) {
                                                                                                                                                                       // The test for a value above 0 keeps notes without
                                                                                                                                                                       // contingency out. Their missing date would
                                                                                                                                                                       // otherwise be read as 1899 and raise the rule on
                                                                                                                                                                       // every normal note. Rule 558 needs no such test,
                                                                                                                                                                       // since 0 is not later than t5.
                                                                                                                                                                       const qint64 cont = relogio(ide(c).dhCont);
                                                                                                                                                                       return cont > 0 && c.t5 - cont > 30 * kDia;
                                                                                                                                                                   }},
            };

// Pick-up and delivery places share their three rules.
bool localExteriorSemCodigo(const TLocal& l) { return l.UF == u"EX" && l.cMun != 9999999; }
// A place without a municipality name is taken as not informed, so an empty pick-up or delivery
// group raises nothing. A place in "EX" is skipped because its code must be 9999999, which is what
// localExteriorSemCodigo checks.
bool localMunicipioInvalido(const TLocal& l)
{
    return l.UF != u"EX" && preenchido(l.xMun) && !ValidarMunicipio(l.cMun);
}
// A place abroad carries 9999999, which belongs to no state: only a Brazilian place is held to
// its state's prefix (otherwise no pick-up or delivery abroad could ever pass).
bool localForaDaUF(const TLocal& l)
{
    // A code of 0 is skipped as not informed. For 3550308 the prefix is 35: it passes with the
    // state SP, whose code is 35, and is refused with RJ, whose code is 33.
    return preenchido(l.UF) && l.UF != u"EX" && l.cMun > 0 && prefixoUF(l.cMun) != UFparaCodigo(l.UF);
}

// Rules about issuer, recipient, places and carrier that hold for all models. The issuer must be
// identified, while the other parties are checked only as far as they are filled in. Pick-up and
// delivery each use the same three helpers, so a change in a helper changes both groups and six
// rules at once.
const Regra kPartes[] = {
    {207, u"Rejeição: CNPJ do emitente inválido",
     [](const Contexto& c) { return !ValidarCNPJouCPF(emitente(c).CNPJCPF); }},
    {272, u"Rejeição: Código Município do Emitente: dígito inválido",
     [](const Contexto& c) { return !ValidarMunicipio(emitente(c).EnderEmit.cMun); }},
    {273, u"Rejeição: Código Município do Emitente: difere da UF do emitente",
     [](const Contexto& c) { return prefixoUF(emitente(c).EnderEmit.cMun) != UFparaCodigo(ufEmit(c)); }},
    {229, u"Rejeição: IE do emitente não informada", [](const Contexto& c) { return emitente(c).IE.isEmpty(); }},
    {209, u"Rejeição: IE do emitente inválida ", [](const Contexto& c) { return !ValidarIE(emitente(c).IE, ufEmit(c)); }},
    {208, u"Rejeição: CNPJ do destinatário inválido",
     [](const Contexto& c) {
    // The number of digits decides whether this is a CNPJ: one with 14 digits is validated, while
    // an 11-digit CPF or an empty recipient passes here. The recipient's CPF is checked by rule
    // 237, in the table for model 55.
    const QString& d = c.nfe.Dest.CNPJCPF;
    return digitos(d).size() > 13 && !ValidarCNPJ(d);
     }},
    {513, u"Rejeição: Código Município do Local de Retirada deve ser 9999999 para UF retirada = \"EX\"",
     [](const Contexto& c) { return localExteriorSemCodigo(c.nfe.Retirada); }},
    {276, u"Rejeição: Código Município do Local de Retirada: dígito inválido",
     [](const Contexto& c) { return localMunicipioInvalido(c.nfe.Retirada); }},
    {277, u"Rejeição: Código Município do Local de Retirada: difere da UF do Local de Retirada",
     [](const Contexto& c) { return localForaDaUF(c.nfe.Retirada); }},
    {515, u"Rejeição: Código Município do Local de Entrega deve ser 9999999 para UF entrega = \"EX\"",
     [](const Contexto& c) { return localExteriorSemCodigo(c.nfe.Entrega); }},
    {278, u"Rejeição: Código Município do Local de Entrega: dígito inválido",
     [](const Contexto& c) { return localMunicipioInvalido(c.nfe.Entrega); }},
    {279, u"Rejeição: Código Município do Local de Entrega: difere da UF do Local de Entrega",
     [](const Contexto& c) { return localForaDaUF(c.nfe.Entrega); }},
    {542, u"Rejeição: CNPJ do Transportador inválido",
     [](const Contexto& c) {
    // The carrier is optional, so an undefined number ends the rule at once. With 14 digits it is
    // held to the CNPJ check, and rule 543 takes the short numbers.
    const QString& d = transporta(c).CNPJCPF;
    return definido(d) && digitos(d).size() > 13 && !ValidarCNPJ(d);
     }},
            {543, u"Rejeição: CPF do Transportador inválido", [](const Contexto& c) {
                 // Any defined number with up to 11 digits is treated as a CPF, so a truncated one
                 // with 9 digits is validated too and not passed over. Digits are counted without
                 // the mask, but the validation receives the text as it was entered.
                 const QString& d = transporta(c).CNPJCPF;
                 return definido(d) && digitos(d).size() <= 11 && !ValidarCPF(d);
             }},
            {559, u"Rejeição: UF do Transportador não informada", [](const Contexto& c) { return definido(transporta(c).IE) && !definido(transporta(c).UF); }}, {544, u"Rejeição: IE do Transportador inválida", [](const Contexto& c) { return definido(transporta(c).IE) && !ValidarIE(transporta(c).IE, transporta(c).UF); }},
            };

// States that do not allow an NFC-e with home delivery: none yet, the entry only holds the place.
const char16_t* const kUFsSemEntregaDomicilio[] = {u"XX"};

// These rules run for model 65 only. Many of them refuse groups that a consumer receipt must not
// carry. Home delivery shifts several at once: rules 753 and 754 stop refusing freight and carrier
// data, while 786 and 787 begin to demand a carrier and an address. Changing the meaning of
// entregaDomicilio therefore moves all of them together, along with 717 and 785.
const Regra kNFCe[] = {
    {704, u"Rejeição: NFC-e com Data-Hora de emissão atrasada",
     [](const Contexto& c) {
    // The limit is ten minutes before t5, and t5 is already five minutes ahead, so a note may be
    // at most five minutes old. At 12:00 the limit is 11:55, and a note issued at 11:54 is
    // refused. Only the types sent online are listed; an offline note is transmitted later by
    // nature and is exempt.
    return relogio(ide(c).dEmi) < c.t5 - 10 * kMinuto
        && algum(ide(c).tpEmis, {TE::teNormal, TE::teSCAN, TE::teSVCAN, TE::teSVCRS});
     }},
    {705, u"Rejeição: NFC-e com data de entrada/saída", [](const Contexto& c) { return relogio(ide(c).dSaiEnt) != 0; }},
    {706, u"Rejeição: NFC-e para operação de entrada",
     [](const Contexto& c) { return ide(c).tpNF == TpcnTipoNFe::tnEntrada; }},
    {707, u"NFC-e para operação interestadual ou com o exterior",
     [](const Contexto& c) { return ide(c).idDest != TD::doInterna; }},
    {709, u"Rejeição: NFC-e com formato de DANFE inválido",
     [](const Contexto& c) {
    // Just two print formats are allowed here, the NFC-e one and the electronic message. Rule 710
    // refuses the same two for model 55, so a new format has to be considered in both places.
    return ide(c).tpImp != TpcnTipoImpressao::tiNFCe && ide(c).tpImp != TpcnTipoImpressao::tiMsgEletronica;
     }},
            {712, u"Rejeição: NF-e com contingência off-line", [](const Contexto& c) { return ide(c).tpEmis == TE::teOffLine && ufEmit(c) == u"SP"; }}, {782, u"Rejeição: NFC-e não é autorizada pelo SCAN", [](const Contexto& c) { return ide(c).tpEmis == TE::teSCAN; }}, {783, u"Rejeição: NFC-e não é autorizada pela SVC", [](const Contexto& c) { return algum(ide(c).tpEmis, {TE::teSVCAN, TE::teSVCRS}); }}, {715, u"Rejeição: Rejeição: NFC-e com finalidade inválida", [](const Contexto& c) { return ide(c).finNFe != TF::fnNormal; }}, {716, u"Rejeição: NFC-e em operação não destinada a consumidor final", [](const Contexto& c) { return ide(c).indFinal == TpcnConsumidorFinal::cfNao; }}, {717, u"Rejeição: NFC-e em operação não presencial", [](const Contexto& c) { return ide(c).indPres != TP::pcPresencial && !entregaDomicilio(c); }}, {785, u"Rejeição: NFC-e com entrega a domicílio não permitida pela UF", [](const Contexto& c) {
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                      // Without home delivery the state list does not
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                      // matter, so the rule ends before reading it.
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                      if (!entregaDomicilio(c))
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                          return false;
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                      // The issuer's state is what counts, not the
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                      // recipient's. Adding an abbreviation to the list is
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                      // enough to make the rule apply to that state. The
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                      // list keeps a placeholder because an array in C++
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                      // cannot be empty, and "XX" matches no state.
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                      for (const char16_t* uf : kUFsSemEntregaDomicilio)
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                          if (ufEmit(c) == QStringView(uf))
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                              return true;
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                      return false;
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                  }},
            {708, u"Rejeição: NFC-e não pode referenciar documento fiscal", [](const Contexto& c) { return !ide(c).NFref.isEmpty(); }}, {718, u"Rejeição: NFC-e não deve informar IE de Substituto Tributário", [](const Contexto& c) { return definido(emitente(c).IEST); }}, {787, u"Rejeição: NFC-e de entrega a domicílio sem a identificação do destinatário", [](const Contexto& c) {
                                                                                                                                                                                                                                                                                    // One street is enough, either in the delivery place
                                                                                                                                                                                                                                                                                    // or in the recipient's own address. The street
                                                                                                                                                                                                                                                                                    // stands for the whole address: the other address
                                                                                                                                                                                                                                                                                    // fields are not looked at here.
                                                                                                                                                                                                                                                                                    return entregaDomicilio(c) && !definido(c.nfe.Entrega.xLgr) && !definido(c.nfe.Dest.EnderDest.xLgr);
                                                                                                                                                                                                                                                                                }},
            {789, u"Rejeição: NFC-e para destinatário contribuinte de ICMS", [](const Contexto& c) { return c.nfe.Dest.indIEDest != TpcnindIEDest::inNaoContribuinte; }}, {729, u"Rejeição: NFC-e com informação da IE do destinatário", [](const Contexto& c) { return definido(c.nfe.Dest.IE); }}, {730, u"Rejeição: NFC-e com Inscrição Suframa", [](const Contexto& c) { return definido(c.nfe.Dest.ISUF); }}, {753, u"Rejeição: NFC-e com Frete", [](const Contexto& c) {
                                                                                                                                                                                                                                                                                                                                                                                                                        // Any freight mode other than "no freight" is
                                                                                                                                                                                                                                                                                                                                                                                                                        // refused, unless the goods are delivered to the
                                                                                                                                                                                                                                                                                                                                                                                                                        // buyer's home.
                                                                                                                                                                                                                                                                                                                                                                                                                        return c.nfe.Transp.modFrete != TpcnModalidadeFrete::mfSemFrete && !entregaDomicilio(c);
                                                                                                                                                                                                                                                                                                                                                                                                                    }},
            {754, u"Rejeição: NFC-e com dados do Transportador", [](const Contexto& c) {
                 // A single filled field of the carrier is enough to raise the rule. Vehicle,
                 // trailer, wagon and ferry data have rules of their own below, and those hold
                 // even with home delivery.
                 const TTransporta& t = transporta(c);
                 return !entregaDomicilio(c)
                     && (definido(t.CNPJCPF) || definido(t.xNome) || definido(t.IE) || definido(t.xEnder)
                         || definido(t.xMun) || definido(t.UF));
             }},
            {786, u"Rejeição: NFC-e de entrega a domicílio sem dados do Transportador", [](const Contexto& c) {
                 // The counterpart of rule 754: with home delivery both the carrier's number and
                 // its name are required. The two rules exclude each other, since each needs the
                 // opposite answer from entregaDomicilio.
                 return entregaDomicilio(c) && (!definido(transporta(c).CNPJCPF) || !definido(transporta(c).xNome));
             }},
            {755, u"Rejeição: NFC-e com dados de Retenção do ICMS no Transporte", [](const Contexto& c) {
                 // One positive amount, a defined CFOP or a municipality code above 0 is enough to
                 // show that the withholding group was used. Amounts of zero count as not
                 // informed.
                 const TretTransp& r = c.nfe.Transp.retTransp;
                 const Currency zero;
                 return r.vServ > zero || r.vBCRet > zero || r.pICMSRet > zero || r.vICMSRet > zero || definido(r.CFOP)
                     || r.cMunFG > 0;
             }},
            {756, u"Rejeição: NFC-e com dados do veículo de Transporte", [](const Contexto& c) {
                 // Plate, state and RNTC are tested one by one, so a partly filled vehicle is
                 // refused as well. Home delivery makes no exception here.
                 const TveicTransp& v = c.nfe.Transp.veicTransp;
                 return definido(v.placa) || definido(v.UF) || definido(v.RNTC);
             }},
            {757, u"Rejeição: NFC-e com dados de Reboque do veículo de Transporte", [](const Contexto& c) { return !c.nfe.Transp.Reboque.isEmpty(); }}, {758, u"Rejeição: NFC-e com dados do Vagão de Transporte", [](const Contexto& c) { return definido(c.nfe.Transp.vagao); }}, {759, u"Rejeição: NFC-e com dados da Balsa de Transporte", [](const Contexto& c) { return definido(c.nfe.Transp.balsa); }}, {760, u"Rejeição: NFC-e com dados de cobrança (Fatura, Duplicata)", [](const Contexto& c) {
                                                                                                                                                                                                                                                                                                                                                                                                                     // A receipt to a final consumer carries no invoice
                                                                                                                                                                                                                                                                                                                                                                                                                     // and no instalments. An invoice number, a positive
                                                                                                                                                                                                                                                                                                                                                                                                                     // amount or one instalment is enough to raise the
                                                                                                                                                                                                                                                                                                                                                                                                                     // rule, while an invoice group left at zero passes.
                                                                                                                                                                                                                                                                                                                                                                                                                     // How such figures must agree with each other is
                                                                                                                                                                                                                                                                                                                                                                                                                     // checked in regrasCobranca, which runs for model 55
                                                                                                                                                                                                                                                                                                                                                                                                                     // only.
                                                                                                                                                                                                                                                                                                                                                                                                                     const TCobr& k = c.nfe.Cobr;
                                                                                                                                                                                                                                                                                                                                                                                                                     const Currency zero;
                                                                                                                                                                                                                                                                                                                                                                                                                     return definido(k.Fat.nFat) || k.Fat.vOrig > zero || k.Fat.vDesc > zero || k.Fat.vLiq > zero
                                                                                                                                                                                                                                                                                                                                                                                                                         || !k.Dup.isEmpty();
                                                                                                                                                                                                                                                                                                                                                                                                                 }},
            {769, u"Rejeição: NFC-e deve possuir o grupo de Formas de Pagamento", [](const Contexto& c) { return c.nfe.pag.isEmpty(); }}, {762, u"Rejeição: NFC-e com dados de compras (Empenho, Pedido, Contrato)", [](const Contexto& c) {
                                                                                                                                               // The three texts are trimmed and joined, so blanks
                                                                                                                                               // alone do not count as purchase data, and one
                                                                                                                                               // filled text is enough to refuse the note.
                                                                                                                                               const TCompra& k = c.nfe.compra;
                                                                                                                                               return !QString(k.xNEmp.trimmed() + k.xPed.trimmed() + k.xCont.trimmed()).isEmpty();
                                                                                                                                           }},
            {763, u"Rejeição: NFC-e com dados de aquisição de Cana", [](const Contexto& c) {
                 // The harvest, its reference, the daily supplies and the deductions are tested
                 // separately, so any of them alone raises the rule.
                 const TCana& k = c.nfe.cana;
                 return definido(k.safra) || definido(k.ref) || !k.fordia.isEmpty() || !k.deduc.isEmpty();
             }},
            };

// Rules 269 and 678 read the first referenced document, and this guard makes sure that it exists.
// A complementary note without a reference is reported by rule 254 and one with several by rule
// 255, so those cases are left out here and not reported twice.
bool complementarComUmaReferencia(const Contexto& c)
{
    return ide(c).finNFe == TF::fnComplementar && ide(c).NFref.Count() == 1;
}

// These rules run for model 55 in all layouts; what depends on the layout is kept in the tables
// after this one. Rule 504 needs no test for a missing exit date, because 0 minus t5 is negative
// and cannot exceed 30 days.
const Regra kNFe[] = {
    {504, u"Rejeição: Data de Entrada/Saída posterior ao permitido",
     [](const Contexto& c) { return relogio(ide(c).dSaiEnt) - c.t5 > 30 * kDia; }},
    {505, u"Rejeição: Data de Entrada/Saída anterior ao permitido",
     [](const Contexto& c) {
    // The exit date is optional, so 0 has to be left out. Subtracted from t5 it would give more
    // than a century, and every note without an exit date would be refused as too old.
    const qint64 s = relogio(ide(c).dSaiEnt);
    return s != 0 && c.t5 - s > 30 * kDia;
     }},
    {506, u"Rejeição: Data de Saída menor que a Data de Emissão",
     [](const Contexto& c) {
    // The time of day counts as well: goods leaving at 08:00 on a note issued at 09:00 of the same
    // day are refused. Equal times pass, and so does a missing exit date.
    const qint64 s = relogio(ide(c).dSaiEnt);
    return s != 0 && s < relogio(ide(c).dEmi);
     }},
            {710, u"Rejeição: NF-e com formato de DANFE inválido", [](const Contexto& c) {
                 // The reverse of rule 709: the two formats reserved for the NFC-e are refused on
                 // an NF-e.
                 return ide(c).tpImp == TpcnTipoImpressao::tiNFCe || ide(c).tpImp == TpcnTipoImpressao::tiMsgEletronica;
             }},
            {711, u"Rejeição: NF-e com contingência off-line", [](const Contexto& c) { return ide(c).tpEmis == TE::teOffLine; }}, {254, u"Rejeição: NF-e complementar não possui NF referenciada", [](const Contexto& c) { return ide(c).finNFe == TF::fnComplementar && ide(c).NFref.isEmpty(); }}, {255, u"Rejeição: NF-e complementar possui mais de uma NF referenciada", [](const Contexto& c) { return ide(c).finNFe == TF::fnComplementar && ide(c).NFref.Count() > 1; }}, {269, u"Rejeição: CNPJ Emitente da NF Complementar difere do CNPJ da NF Referenciada", [](const Contexto& c) {
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                       // This has to come before the first reference is
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                       // read, since the list may be empty.
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                       if (!complementarComUmaReferencia(c))
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                           return false;
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                       const TNFrefCollectionItem& r = ide(c).NFref[0];
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                       const QString& cnpj = emitente(c).CNPJCPF;
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                       // Only the two paper kinds of reference carry an
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                       // issuer number to compare. If neither is defined,
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                       // as when the reference is made in another way, the
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                       // rule raises nothing. The comparison ignores masks.
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                       return (definido(r.RefNF.CNPJ) && !mesmoDocumento(r.RefNF.CNPJ, cnpj))
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                           || (definido(r.RefNFP.CNPJCPF) && !mesmoDocumento(r.RefNFP.CNPJCPF, cnpj));
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                   }},
            {678, u"Rejeição: NF referenciada com UF diferente da NF-e complementar", [](const Contexto& c) {
                 // Same guard as in rule 269, and for the same reason: the line below reads the
                 // first reference.
                 if (!complementarComUmaReferencia(c))
                     return false;
                 const TNFrefCollectionItem& r = ide(c).NFref[0];
                 const int uf = UFparaCodigo(ufEmit(c));
                 // A note number above 0 marks which kind of reference was filled in. Without this
                 // test the unused group, with its state code still unset, would differ from the
                 // issuer's state and raise the rule every time.
                 return (r.RefNF.nNF > 0 && r.RefNF.cUF != uf) || (r.RefNFP.nNF > 0 && r.RefNFP.cUF != uf);
             }},
            {321, u"Rejeição: NF-e devolução não possui NF referenciada", [](const Contexto& c) { return ide(c).finNFe == TF::fnDevolucao && ide(c).NFref.isEmpty(); }}, {794, u"Rejeição: NF-e com indicativo de NFC-e com entrega a domicílio", entregaDomicilio}, {237, u"Rejeição: CPF do destinatário inválido", [](const Contexto& c) {
                                                                                                                                                                                                                                                                          // Takes the numbers that rule 208 leaves out: up to
                                                                                                                                                                                                                                                                          // 11 digits is treated as a CPF and validated. An
                                                                                                                                                                                                                                                                          // empty recipient number passes here; rule 721
                                                                                                                                                                                                                                                                          // demands one for interstate operations.
                                                                                                                                                                                                                                                                          const QString d = digitos(c.nfe.Dest.CNPJCPF);
                                                                                                                                                                                                                                                                          return !d.isEmpty() && d.size() <= 11 && !ValidarCPF(c.nfe.Dest.CNPJCPF);
                                                                                                                                                                                                                                                                      }},
            {721, u"Rejeição: Operação interestadual deve informar CNPJ ou CPF", [](const Contexto& c) { return ide(c).idDest == TD::doInterestadual && !definido(c.nfe.Dest.CNPJCPF); }}, {723, u"Rejeição: Operação interna com idEstrangeiro informado deve ser para consumidor final", [](const Contexto& c) {
                                                                                                                                                                                                // A foreign identification in an operation inside
                                                                                                                                                                                                // the state is accepted only for a final consumer,
                                                                                                                                                                                                // such as a visitor buying for personal use.
                                                                                                                                                                                                return ide(c).idDest == TD::doInterna && definido(c.nfe.Dest.idEstrangeiro)
                                                                                                                                                                                                    && ide(c).indFinal != TpcnConsumidorFinal::cfConsumidorFinal;
                                                                                                                                                                                            }},
            {724, u"Rejeição: NF-e sem o nome do destinatário", [](const Contexto& c) { return !definido(c.nfe.Dest.xNome); }}, {726, u"Rejeição: NF-e sem a informação de endereço do destinatário", [](const Contexto& c) { return !definido(c.nfe.Dest.EnderDest.xLgr); }}, {509, u"Rejeição: Informado código de município diferente de \"9999999\" para operação com o exterior", [](const Contexto& c) { return c.nfe.Dest.EnderDest.UF == u"EX" && c.nfe.Dest.EnderDest.cMun != 9999999; }}, {727, u"Rejeição: Operação com Exterior e UF diferente de EX", [](const Contexto& c) { return ide(c).idDest == TD::doExterior && c.nfe.Dest.EnderDest.UF != u"EX"; }}, {771, u"Rejeição: Operação Interestadual e UF de destino com EX", [](const Contexto& c) { return ide(c).idDest == TD::doInterestadual && c.nfe.Dest.EnderDest.UF == u"EX"; }}, {773, u"Rejeição: Operação Interna e UF de destino difere da UF do emitente - não presencial", [](const Contexto& c) {
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                               // A buyer from another state may still take part in
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                               // an internal operation if present at the sale. An
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                               // issuer in SP with a recipient in RJ passes with
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                               // pcPresencial and is refused with any other kind of
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                               // presence.
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                               return ide(c).idDest == TD::doInterna && c.nfe.Dest.EnderDest.UF != ufEmit(c)
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                   && ide(c).indPres != TP::pcPresencial;
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                           }},
            {790, u"Rejeição: Operação com Exterior para destinatário Contribuinte de ICMS", [](const Contexto& c) {
                 // A recipient abroad cannot be an ICMS taxpayer, so only inNaoContribuinte is
                 // accepted. For the NFC-e, rule 789 asks the same of every recipient, whatever
                 // the destination.
                 return ide(c).idDest == TD::doExterior && c.nfe.Dest.indIEDest != TpcnindIEDest::inNaoContribuinte;
             }},
            };

// The payment group became compulsory with layout 4.00 and was refused before it.
const Regra kNFePagamentoAntes400[] = {
    {768, u"Rejeição: NF-e não deve possuir o grupo de Formas de Pagamento",
     [](const Contexto& c) { return !c.nfe.pag.isEmpty(); }},
};
// The opposite of the table above. regrasDocumento evaluates just one of the two, chosen by
// layout, because together they would refuse every note whether or not it has payments.
const Regra kNFePagamento400[] = {
    {769, u"Rejeição: NF-e deve possuir o grupo de Formas de Pagamento",
     [](const Contexto& c) { return c.nfe.pag.isEmpty(); }},
};

// Rules evaluated for model 55 only with layout 4.00, after the payment rule. A document in an
// older layout is not held to them.
const Regra kNFe400[] = {
    {864, u"Rejeição: NF-e com indicativo de Operação presencial, fora do estabelecimento e não informada NF "
          u"referenciada",
     [](const Contexto& c) { return ide(c).indPres == TP::pcPresencialForaEstabelecimento && ide(c).NFref.isEmpty(); }},
    {868, u"Rejeição: Grupos Veiculo Transporte e Reboque não devem ser informados",
     [](const Contexto& c) {
    // Applies to interstate operations only. One vehicle field or one trailer is enough to raise
    // it; in internal and foreign operations the same data is accepted.
    const TveicTransp& v = c.nfe.Transp.veicTransp;
    return ide(c).idDest == TD::doInterestadual
        && (definido(v.placa) || definido(v.UF) || definido(v.RNTC) || !c.nfe.Transp.Reboque.isEmpty());
     }},
};

// Checks the invoice figures against each other, independently of the instalments. An invoice left
// at zero passes both rules, since 0 is not below 0 and 0 equals 0 minus 0, so notes without an
// invoice need no separate test.
const Regra kFatura[] = {
    {895, u"Rejeição: Valor do Desconto da Fatura maior que Valor Original da Fatura",
     [](const Contexto& c) { return c.nfe.Cobr.Fat.vOrig < c.nfe.Cobr.Fat.vDesc; }},
    {896, u"Rejeição: Valor Liquido da Fatura difere do Valor Original menos o Valor do Desconto",
     [](const Contexto& c) {
    // The amounts are fixed-point with four decimals, so an exact comparison works without a
    // tolerance. An original of 100.00 with a discount of 10.00 requires a net value of 90.00;
    // 89.99 is refused.
    const TFat& f = c.nfe.Cobr.Fat;
    return f.vLiq != f.vOrig - f.vDesc;
     }},
};

// An instalment with the due date of the one before it (the emission date for the first).
struct Parcela {
    // Refers to the instalment in the document's own list and copies nothing, so a Parcela must
    // not outlive that list. It is built for a single evaluation only.
    const TDupCollectionItem& dup;
    // On the scale of relogio, so a previous instalment without a due date leaves 0 here.
    qint64 vencimentoAnterior;
};

// Both date rules use a strict comparison, so an instalment may fall due on the emission day or on
// the same day as the one before it. A missing due date counts as 0 and is therefore earlier than
// the emission date, which is how rule 894 also covers "not informed".
const RegraDe<Parcela> kParcelas[] = {
    {857, u"Rejeição: Número da parcela inválido ou não informado",
     [](const Contexto&, const Parcela& p) { return p.dup.nDup.isEmpty(); }},
    {894, u"Rejeição: Data de vencimento da parcela não informada ou menor que Data de Emissão",
     [](const Contexto& c, const Parcela& p) { return dataDe(ide(c).dEmi) > relogio(p.dup.dVenc); }},
    {867, u"Rejeição: Data de vencimento da parcela não informada ou menor que a Data de vencimento da parcela "
          u"anterior",
     [](const Contexto&, const Parcela& p) { return p.vencimentoAnterior > relogio(p.dup.dVenc); }},
};

// Checks the invoice first, then the instalments in the order of the document, and at last their
// sum. The order matters, because each instalment is compared with the one before it in the list;
// they are not sorted by date.
void regrasCobranca(const Contexto& c)
{
    avaliar(c, kFatura);
    const TCobr& cobr = c.nfe.Cobr;
    Currency soma;
    // The first instalment has no predecessor, so the emission day takes that place. It is cut to
    // midnight so that a due date on the same day is not refused.
    qint64 anterior = dataDe(ide(c).dEmi);
    for (const TDupCollectionItem& dup : cobr.Dup) {
        avaliar(c, kParcelas, Parcela {dup, anterior});
        // Must come after the evaluation. Moved before it, each instalment would be compared with
        // itself and rule 867 could not be raised.
        anterior = relogio(dup.dVenc);
        soma += dup.vDup;
    }
    // The rule looks for a shortfall, against the net value when that is positive and against
    // original minus discount in every case. With an original of 100.00, a discount of 10.00 and a
    // net value of 90.00, three instalments of 30.00 pass, while 30.00, 30.00 and 29.99 add up to
    // 89.99 and are refused. Without instalments there is nothing to add up and the sum is not
    // judged.
    const Currency zero;
    if (!cobr.Dup.isEmpty()
        && ((cobr.Fat.vLiq > zero && cobr.Fat.vLiq > soma) || soma < cobr.Fat.vOrig - cobr.Fat.vDesc))
        c.mensagens << mensagem(872, u"Rejeição: Soma do valor das parcelas difere do Valor Líquido da Fatura");
}

// Evaluated once for each authorised downloader. The number of digits sends an entry to exactly
// one of the two rules, so the limits in both must change together.
const RegraDe<TautXMLCollectionItem> kAutorizados[] = {
    {325, u"Rejeição: CPF autorizado para download inválido",
     [](const Contexto&, const TautXMLCollectionItem& a) {
    // Up to 11 digits is taken as a CPF. That includes an entry without digits, which is not
    // skipped but handed to the CPF check.
    return digitos(a.CNPJCPF.trimmed()).size() <= 11 && !ValidarCPF(a.CNPJCPF.trimmed());
     }},
    {323, u"Rejeição: CNPJ autorizado para download inválido",
     [](const Contexto&, const TautXMLCollectionItem& a) {
    // From 12 digits on the entry is taken as a CNPJ, so one with a digit missing is validated as
    // a CNPJ and not as a CPF.
    return digitos(a.CNPJCPF.trimmed()).size() > 11 && !ValidarCNPJ(a.CNPJCPF.trimmed());
     }},
                                     };

} // namespace

// Chooses the tables that fit the document. Identification, parties and authorised downloaders are
// evaluated for every model, the rest only for 65 or 55. A document with another model number gets
// just the common rules.
void regrasDocumento(const Contexto& c)
{
    avaliar(c, kIdentificacao);
    avaliar(c, kPartes);
    if (c.nfce)
        avaliar(c, kNFCe);
    // Inside model 55 the layout decides between two sets: 4.00 demands payments and adds its own
    // rules, while older layouts refuse payments. The general NF-e table comes first in both
    // cases.
    if (c.nfe55) {
        avaliar(c, kNFe);
        if (c.versao400()) {
            avaliar(c, kNFePagamento400);
            avaliar(c, kNFe400);
            // Only normal and complementary notes have their billing checked. For returns and the
            // other purposes, invoice and instalments are not looked at here.
            if (ide(c).finNFe == TF::fnNormal || ide(c).finNFe == TF::fnComplementar)
                regrasCobranca(c);
        } else {
            avaliar(c, kNFePagamentoAntes400);
        }
    }
    // An empty list of downloaders evaluates nothing, since authorising someone is optional.
    for (const TautXMLCollectionItem& a : c.nfe.autXML)
        avaliar(c, kAutorizados, a);
}

} // namespace regras

// Entry point of the rule pass. It prepares one context, runs the document rules and then the
// item, total and payment rules, and returns the messages of both in one list. An empty list means
// that no rule was raised. The document is taken as constant and is not altered.
QStringList RegrasdeNegociosNFe(const TNFe& ANFe, const TParametrosRegrasNegocio& AParametros)
{
    QStringList mensagens;
    // The values are matched to the fields by position, so a new or moved field in the context has
    // to be reflected here. The zeros and false values are only starting values, replaced below
    // before any rule runs. The list is shared with the context: rules receive the context as
    // constant and still add their messages to the list returned here.
    regras::Contexto c {ANFe, AParametros, 0, 0, false, false, 0, mensagens};
    // The current time comes from the parameters and not from the system clock, so the same
    // document and parameters give the same date results at any moment.
    c.agora = regras::relogio(AParametros.Agora);
    // Five minutes of tolerance for clocks that differ. With 12:00 as the current time, a note
    // issued at 12:04 passes rule 703 and one at 12:06 is refused.
    c.t5 = c.agora + 5 * regras::kMinuto;
    // Two separate flags, because a model other than 65 and 55 leaves both false and then gets
    // neither set of model rules.
    c.nfce = ANFe.Ide.modelo == 65;
    c.nfe55 = ANFe.Ide.modelo == 55;
    c.versao = ANFe.infNFe.Versao();
    // Both passes add to the same list, so the messages about the document as a whole come before
    // those about items, totals and payments.
    regras::regrasDocumento(c);
    regras::regrasItensTotaisPagamentos(c);
    return mensagens;
}

// Joins the messages into one text for display: a heading with the note number, then one message
// per line, each line closed with a carriage return and line feed. Two messages therefore give
// three lines.
QString TextoRegrasdeNegocios(int nNF, const QStringList& ARejeicoes)
{
    // Without messages the text stays empty and has no heading, so a caller can tell from the text
    // alone that nothing was raised.
    if (ARejeicoes.isEmpty())
        return {};
    QString texto = QStringLiteral("Erro(s) nas Regras de negócios da nota: ") + QString::number(nNF) + u"\r\n";
    for (const QString& m : ARejeicoes)
        texto += m + u"\r\n";
    return texto;
}

} // namespace quorel
