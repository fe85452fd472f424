/*
 * Implements the CT-e component over RAVOrIVi: it sets up and tears down the parts it owns, and
 * works out which service address, schema file, QR code address and contingency key apply. Address
 * lookups turn the issue mode and state into a section name and then ask the base class for the
 * entry. Schema lookups go from a text or a layout to a schema name and from there to a file. Much
 * of this is read from Configuracoes at the moment of the call, so a change of state, environment,
 * model or version affects later results. Unrecognised input gives an empty text or schErro,
 * whereas a contingency key without a service taker raises an exception.
 */
#include "fiscal/transport/cte/componente_cte.h"
#include "fiscal/core/xml/validadorutil.h"

#include "fiscal/core/tables/estados.h"
#include "fiscal/transport/cte/cte.h"
#include "fiscal/transport/cte/dacte.h"
#include "fiscal/transport/cte/excecao.h"
#include "fiscal/transport/cte/webservices_cte.h"

namespace quorel::cte {

TVORaCTe::TVORaCTe()
    : RAVOrIVi(Adiar {})
    , FConhecimentos(*this)
{
    // Runs here and not in the base constructor, where a virtual call would not yet reach this
    // class. The services created below receive the component itself, so they come after it.
    Inicializar();
    FEventoCTe = std::make_unique<TEventoCTe>();
    FInutCTe = std::make_unique<TinutCTe>();
    FWebServices = std::make_unique<TWebServices>(*this);
}

TVORaCTe::~TVORaCTe()
{
    // Dismantled by hand while all the members still exist: the documents first, then the
    // services, which were built on a reference to this component. The final SetDACTE(nullptr)
    // detaches a linked DACTE so that it does not keep pointing at a destroyed object; it is
    // detached, not deleted.
    FConhecimentos.Clear();
    FWebServices.reset();
    FInutCTe.reset();
    FEventoCTe.reset();
    SetDACTE(nullptr);
}

std::unique_ptr<TConfiguracoes> TVORaCTe::CreateConfiguracoes()
{
    return std::make_unique<TConfiguracoesCTe>(this);
}

void TVORaCTe::SetStatus(TStatusVORaCTe stNewStatus)
{
    // The handler hears of real changes only, and it runs after FStatus is updated, so it sees the
    // new value.
    if (stNewStatus == FStatus)
        return;
    FStatus = stNewStatus;
    if (OnStatusChange)
        OnStatusChange(*this);
}

QString TVORaCTe::GetNomeModeloDFe()
{
    return ModeloCTeToPrefixo(Configuracoes().Geral().ModeloDF());
}

QString TVORaCTe::GetNameSpaceURI()
{
    return kNamespaceCTe;
}

void TVORaCTe::SetDACTE(TVORaCTeDACTEClass* Value)
{
    if (Value == FDACTE)
        return;
    // FDACTE is replaced before either side is notified, so a call back into this method with the
    // same value ends at the test above instead of recursing. The old DACTE is told to let go only
    // if it still points here; one already linked to another component keeps that link.
    TVORaCTeDACTEClass* antigo = FDACTE;
    FDACTE = Value;
    if (antigo && antigo->VORaCTE() == this)
        antigo->Desligar();
    if (Value)
        Value->SetVORaCTE(this);
}

void TVORaCTe::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList* sMensagem,
                           const QStringList* sCC, const QStringList* Anexos, const QByteArray* StreamCTe,
                           const QString& NomeArq, const QStringList* sReplyTo, const QStringList* sBCC)
{
    SetStatus(TStatusVORaCTe::stCTeEmail);
    // Idle is restored on both paths, because a status left at stCTeEmail would outlive a failed
    // send. The exception goes on to the caller unchanged.
    try {
        RAVOrIVi::EnviarEmail(sPara, sAssunto, sMensagem, sCC, Anexos, StreamCTe, NomeArq, sReplyTo, sBCC);
    } catch (...) {
        SetStatus(TStatusVORaCTe::stCTeIdle);
        throw;
    }
    SetStatus(TStatusVORaCTe::stCTeIdle);
}

// ---- Service table -----------------------------------------------------------------------------

QString TVORaCTe::LugarFormaEmissao(TpcnTipoEmissao AForma, int AUFCodigo, const QString& AUF)
{
    switch (AForma) {
    case TpcnTipoEmissao::teDPEC:
        // EPEC goes to the contingency authoriser of the state's group.
        if (CUFtoUF(AUFCodigo).isEmpty())
            return {};
        // With teDPEC, code 35 gives SVC-RS and code 31 gives SVC-SP. The check above is needed
        // because an unknown code would otherwise fall into the default and get an authoriser.
        switch (AUFCodigo) {
        case 26:
        case 35:
        case 50:
        case 51: return QStringLiteral("SVC-RS");
        default: return QStringLiteral("SVC-SP");
        }
    case TpcnTipoEmissao::teSVCAN: return QStringLiteral("SVC-AN");
    case TpcnTipoEmissao::teSVCRS: return QStringLiteral("SVC-RS");
    case TpcnTipoEmissao::teSVCSP: return QStringLiteral("SVC-SP");
    default: return AUF;
    }
}

QString TVORaCTe::GetUFFormaEmissao()
{
    const TConfiguracoesCTe& c = Configuracoes();
    return LugarFormaEmissao(c.Geral().FormaEmissao, c.WebServices().UFCodigo(), c.WebServices().UF());
}

void TVORaCTe::LerServicoDeParams(TLayOutCTe LayOutServico, double& Versao, QString& URL)
{
    const TConfiguracoesCTe& c = Configuracoes();
    // The incoming Versao is ignored and replaced by the configured version. URL is emptied so
    // that a lookup that writes nothing leaves no earlier address behind.
    Versao = VersaoCTeToDbl(c.Geral().VersaoDF());
    URL.clear();
    RAVOrIVi::LerServicoDeParams(GetNomeModeloDFe(), GetUFFormaEmissao(), c.WebServices().Ambiente,
                                 LayOutToServico(LayOutServico), Versao, URL);
}

QString TVORaCTe::LerVersaoDeParams(TLayOutCTe LayOutServico)
{
    const TConfiguracoesCTe& c = Configuracoes();
    // Looks under the state itself, not under GetUFFormaEmissao as the address lookup does, so a
    // contingency mode does not alter the version found. The text has two decimals: 4.0 gives
    // "4.00".
    const double v = RAVOrIVi::LerVersaoDeParams(GetNomeModeloDFe(), c.WebServices().UF(), c.WebServices().Ambiente,
                                                 LayOutToServico(LayOutServico),
                                                 VersaoCTeToDbl(c.Geral().VersaoDF()));
    return QString::number(v, 'f', 2);
}

QString TVORaCTe::GetURLConsulta(int CUF, TpcnTipoAmbiente TipoAmbiente, double)
{
    return LerURLDeParams(QStringLiteral("CTe"), CUFtoUF(CUF), TipoAmbiente, QStringLiteral("URL-ConsultaCTe"), 0);
}

QString TVORaCTe::GetURLQRCode(int CUF, TpcnTipoAmbiente TipoAmbiente, TpcnTipoEmissao TipoEmissao,
                               const QString& AChaveCTe, double)
{
    QString lugar = CUFtoUF(CUF);
    // For these codes the test environment uses the contingency section instead of the state's
    // own. GetUFFormaEmissao follows the configured issue mode, not the TipoEmissao argument, so
    // the two have to agree for SVC-SP to be chosen.
    if (TipoAmbiente == TpcnTipoAmbiente::taHomologacao && TipoEmissao == TpcnTipoEmissao::teSVCSP
        && (CUF == 41 || CUF == 50 || CUF == 51))
        lugar = GetUFFormaEmissao();
    QString url = LerURLDeParams(QStringLiteral("CTe"), lugar, TipoAmbiente, QStringLiteral("URL-QRCode"), 0);
    if (!url.contains(u'?'))
        url += u'?';
    // Keeps the digits alone, dropping for instance a "CTe" prefix. The same string feeds chCTe
    // and the sign parameter, so both refer to one key.
    QString digitos;
    for (const QChar ch : AChaveCTe)
        if (ch.isDigit())
            digitos += ch;
    url += QStringLiteral("chCTe=") + digitos + QStringLiteral("&tpAmb=") + TpAmbToStr(TipoAmbiente);
    // These two modes add a value computed from the key through SSL(), so the certificate is
    // loaded first. Other modes build the address without needing one.
    if (TipoEmissao == TpcnTipoEmissao::teDPEC || TipoEmissao == TpcnTipoEmissao::teFSDA) {
        SSL().CarregarCertificadoSeNecessario();
        url += QStringLiteral("&sign=")
            + QString::fromLatin1(SSL().CalcHash(digitos.toLatin1(), dgstSHA1, outBase64, true));
    }
    return url;
}

// ---- Schemas -----------------------------------------------------------------------------------

QString TVORaCTe::NomeServicoToNomeSchema(const QString& NomeServico)
{
    bool ok = false;
    const TLayOutCTe layout = ServicoToLayOut(ok, NomeServico);
    return ok ? SchemaCTeToStr(LayOutToSchema(layout)) : QString();
}

TSchemaCTe TVORaCTe::IdentificaSchema(const QString& AXML)
{
    // Plain text search, first hit wins. The tag is left open so that attributes may follow it.
    // The model is not read from the text: the configured one decides, so it must match the
    // document being identified.
    if (AXML.contains(u"<infCte")) {
        switch (Configuracoes().Geral().ModeloDF()) {
        case TModeloCTe::moCTeOS: return TSchemaCTe::schCTeOS;
        case TModeloCTe::moGTVe: return TSchemaCTe::schGTVe;
        default: return TSchemaCTe::schCTe;
        }
    }
    if (AXML.contains(u"<infInut"))
        return TSchemaCTe::schInutCTe;
    if (AXML.contains(u"<infEvento")) {
        const qsizetype i = AXML.indexOf(u"<tpEvento>");
        const qsizetype f = AXML.indexOf(u"</tpEvento>");
        // A missing end tag is covered as well, since f is then -1 and below i.
        if (i < 0 || f < i)
            return TSchemaCTe::schErro;
        bool ok = false;
        // 10 is the length of "<tpEvento>". With the start tag at 100 and the end tag at 116, this
        // takes the 6 characters from 110.
        const TpcnTpEvento tipo = StrToTpEventoCTe(ok, AXML.mid(i + 10, f - i - 10).trimmed());
        if (!ok)
            return TSchemaCTe::schErro;
        // The listed events share one schema. A type that is recognised but not listed is refused,
        // so a new event needs a case here.
        switch (tipo) {
        case TpcnTpEvento::teCCe:
        case TpcnTpEvento::teCancelamento:
        case TpcnTpEvento::teEPEC:
        case TpcnTpEvento::teMultiModal:
        case TpcnTpEvento::tePrestDesacordo:
        case TpcnTpEvento::teGTV:
        case TpcnTpEvento::teComprEntrega:
        case TpcnTpEvento::teCancComprEntrega:
            return TSchemaCTe::schEventoCTe;
        default: return TSchemaCTe::schErro;
        }
    }
    return TSchemaCTe::schErro;
}

namespace {

// The modal elements in the order they are tested, with their schemas.
struct Modal {
    const char16_t* elemento;
    TSchemaCTe schema;
};
// Serves both directions, element to schema and schema to element, so a new modal needs one row.
// The search includes the closing ">", which keeps "<rodo>" from matching "<rodoOS>".
constexpr Modal kModais[] = {
    {u"rodo", TSchemaCTe::schcteModalRodoviario},
    {u"rodoOS", TSchemaCTe::schcteModalRodoviarioOS},
    {u"aereo", TSchemaCTe::schcteModalAereo},
    {u"aquav", TSchemaCTe::schcteModalAquaviario},
    {u"duto", TSchemaCTe::schcteModalDutoviario},
    {u"ferrov", TSchemaCTe::schcteModalFerroviario},
    {u"multimodal", TSchemaCTe::schcteMultiModal},
};

} // namespace

QString TextoModal(const QString& AXML)
{
    const qsizetype i = AXML.indexOf(u"<infModal");
    if (i < 0)
        return {};
    const qsizetype f = AXML.indexOf(u"</infModal>", i);
    // 9 is the length of "<infModal", so the result still begins with the rest of the start tag,
    // attributes included. That does no harm to IdentificaSchemaModal, which only searches inside
    // it.
    return f < 0 ? QString() : AXML.mid(i + 9, f - i - 9).trimmed();
}

QString ElementoModal(TSchemaCTe ASchema)
{
    for (const Modal& m : kModais)
        if (m.schema == ASchema)
            return QString::fromUtf16(m.elemento);
    return {};
}

TSchemaCTe TVORaCTe::IdentificaSchemaModal(const QString& AXML)
{
    const QString modal = TextoModal(AXML);
    for (const Modal& m : kModais)
        if (modal.contains(u'<' + QString::fromUtf16(m.elemento) + u'>'))
            return m.schema;
    return TSchemaCTe::schErro;
}

TSchemaCTe TVORaCTe::IdentificaSchemaEvento(const QString&)
{
    return TSchemaCTe::schErro;
}

QString TVORaCTe::GerarNomeArqSchema(TLayOutCTe ALayOut, double VersaoServico)
{
    // A layout whose service name is not recognised yields an empty schema name, and then no file
    // is looked for.
    const QString nome = NomeServicoToNomeSchema(LayOutToServico(ALayOut));
    if (nome.isEmpty())
        return {};
    double versao = VersaoServico;
    return AchaArquivoSchema(nome, versao);
}

QString TVORaCTe::GerarNomeArqSchemaModal(const QString& AXML, double VersaoServico)
{
    return GerarNomeArqSchemaEvento(IdentificaSchemaModal(AXML), VersaoServico);
}

QString TVORaCTe::GerarNomeArqSchemaEvento(TSchemaCTe ASchemaEventoCTe, double VersaoServico)
{
    // Version 0 means no file. Otherwise the path is put together without looking at the disk:
    // folder "/schemas" and version 4.0 give "/schemas/", the schema name and "_v4.00.xsd".
    if (VersaoServico == 0)
        return {};
    QString pasta = Configuracoes().Arquivos().PathSchemas();
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    return pasta + SchemaCTeToStr(ASchemaEventoCTe) + QStringLiteral("_v") + QString::number(VersaoServico, 'f', 2)
        + QStringLiteral(".xsd");
}

// ---- Contingency key ---------------------------------------------------------------------------

namespace {

// ender points into the TCTe it was taken from and is valid only as long as that document. Null
// means that no taker was found.
struct Tomador {
    QString CNPJCPF;
    const TEndereco* ender = nullptr;
};

Tomador tomadorDe(const TCTe& c)
{
    if (c.ide.modelo == 67)
        return {c.toma.CNPJCPF, &c.toma.enderToma};
    // A filled toma4 wins over the toma03 choice; a blank document number counts as absent.
    // tmOutros without toma4 therefore ends in the empty result, which GerarChaveContingencia
    // turns into an exception.
    if (!c.ide.toma4.CNPJCPF.trimmed().isEmpty())
        return {c.ide.toma4.CNPJCPF, &c.ide.toma4.enderToma};
    switch (c.ide.toma03.Toma) {
    case TpcteTomador::tmRemetente: return {c.rem.CNPJCPF, &c.rem.enderReme};
    case TpcteTomador::tmExpedidor: return {c.exped.CNPJCPF, &c.exped.enderExped};
    case TpcteTomador::tmRecebedor: return {c.receb.CNPJCPF, &c.receb.enderReceb};
    case TpcteTomador::tmDestinatario: return {c.dest.CNPJCPF, &c.dest.enderDest};
    case TpcteTomador::tmOutros: break;
    }
    return {};
}

} // namespace

QString DigitoChaveContingencia(const QString& A35)
{
    // Modulus 11 weights, running 2 to 9 from the right and repeating.
    static const QString pesos = QStringLiteral("43298765432987654329876543298765432");
    if (A35.size() < 35)
        return QStringLiteral("0");
    int soma = 0;
    for (int i = 0; i < 35; ++i) {
        // isDigit also accepts digits of other scripts, and subtracting '0' is right only for
        // ASCII ones.
        if (!A35[i].isDigit() || A35[i].unicode() > 127)
            return QStringLiteral("0");
        soma += (A35[i].unicode() - '0') * (pesos[i].unicode() - '0');
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so they become 0. For
    // 34 zeros followed by 5 the sum is 10 and the digit is 1.
    return QString::number(resto <= 1 ? 0 : 11 - resto);
}

QString TVORaCTe::GerarChaveContingencia(const TCTe& FCTe)
{
    const Tomador t = tomadorDe(FCTe);
    if (!t.ender)
        throw EVORaCTeException(QStringLiteral(
            "Tomador \"Outros\" sem o grupo toma4: informe o tomador do serviço para gerar a chave de contingência"));
    const bool exterior = t.ender->UF == u"EX";
    // The key is built as 2 + 1 + 14 + 14 + 1 + 1 + 2 = 35 digits, the length
    // DigitoChaveContingencia works on, plus the check digit. City code 3550308 gives "35" here.
    // rightJustified pads but does not cut, so longer parts would shift what follows.
    QString chave = exterior ? QStringLiteral("99") : QString::number(t.ender->cMun).left(2).rightJustified(2, u'0');
    switch (FCTe.ide.tpEmis) {
    case TpcnTipoEmissao::teContingencia:
    case TpcnTipoEmissao::teDPEC: chave += u'2'; break;
    case TpcnTipoEmissao::teFSDA: chave += u'5'; break;
    default: chave += u'0'; break;
    }
    chave += exterior ? QStringLiteral("00000000000000") : fiscal::detail::apenasDigitos(t.CNPJCPF).rightJustified(14, u'0');
    // The value in cents, from the fixed-point amount: no binary rounding on the way.
    const qint64 bruto = FCTe.vPrest.vTPrest.raw();
    // The sign is dropped and halves round up: raw 1234550 gives 12345, its remainder 50 adds 1,
    // and 12346 is padded to 14 digits.
    const qint64 centavos = (bruto < 0 ? -bruto : bruto) / 100 + ((bruto < 0 ? -bruto : bruto) % 100 >= 50 ? 1 : 0);
    chave += QString::number(centavos).rightJustified(14, u'0');
    // In both tax positions 1 marks a non-zero amount and 2 a zero one.
    chave += FCTe.imp.ICMS.ICMS00.vICMS.isZero() ? u'2' : u'1';
    chave += FCTe.imp.ICMS.ICMSOutraUF.vICMSOutraUF.isZero() ? u'2' : u'1';
    chave += QStringLiteral("%1").arg(FCTe.ide.dhEmi.date().day(), 2, 10, QLatin1Char('0'));
    return chave + DigitoChaveContingencia(chave);
}

} // namespace quorel::cte
