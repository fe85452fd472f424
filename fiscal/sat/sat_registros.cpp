/*
 * Converts between the component's records and the texts it exchanges: enumeration codes, the
 * bar-separated device reply, and the network settings XML. The code tables are indexed by
 * enumeration value and serve both directions through paraTexto and deTexto, so a table and its
 * enumeration must be changed together. Parsing is lenient: bad numbers become 0 and most unknown
 * codes become the first value, with a flag where the caller can see it. The reply and network
 * parsers clear their record first, so nothing from an earlier text survives.
 */
#include "fiscal/sat/sat_registros.h"

#include "fiscal/core/xml/leitor.h"

#include <QRegularExpression>

#include <array>

namespace quorel::sat {

namespace {

// Text codes of the enumerations, in ordinal order.
constexpr std::array<const char16_t*, 4> kModelos = {u"satNenhum", u"satDinamico_cdecl", u"satDinamico_stdcall",
                                                     u"mfe_Integrador_XML"};
constexpr std::array<const char16_t*, 2> kStatusLan = {u"CONECTADO", u"NAO_CONECTADO"};
constexpr std::array<const char16_t*, 3> kNivelBateria = {u"ALTO", u"MEDIO", u"BAIXO"};
constexpr std::array<const char16_t*, 5> kEstadoOperacao = {u"DESBLOQUEADO", u"BLOQUEIO_SEFAZ",
                                                            u"BLOQUEIO_CONTRIBUINTE", u"BLOQUEIO_AUTONOMO",
                                                            u"BLOQUEIO_DESATIVACAO"};
constexpr std::array<const char16_t*, 2> kTipoInter = {u"ETHE", u"WIFI"};
constexpr std::array<const char16_t*, 4> kSeg = {u"NONE", u"WEP", u"WPA-PERSONAL", u"WPA-ENTERPRISE"};
constexpr std::array<const char16_t*, 3> kTipoLan = {u"DHCP", u"IPFIX", u"PPPoE"};

template <typename E, std::size_t N>
QString paraTexto(const std::array<const char16_t*, N>& tabela, E valor)
{
    // A negative value becomes a huge unsigned one, so the single test below catches both ends and
    // gives an empty text.
    const auto i = static_cast<std::size_t>(valor);
    return i < N ? QString::fromUtf16(tabela[i]) : QString();
}

template <typename E, std::size_t N>
E deTexto(const std::array<const char16_t*, N>& tabela, bool& ok, const QString& s)
{
    // Blanks around the text and letter case are ignored: " wifi " matches WIFI at index 1 of
    // kTipoInter. No match sets ok to false and still returns value 0, which is also the first
    // valid code, so only ok tells the two apart.
    const QString t = s.trimmed();
    for (std::size_t i = 0; i < N; ++i)
        if (t.compare(QString::fromUtf16(tabela[i]), Qt::CaseInsensitive) == 0) {
            ok = true;
            return static_cast<E>(i);
        }
    ok = false;
    return static_cast<E>(0);
}

int numeroOuZero(const QString& s)
{
    // Empty, non-numeric and overflowing text all give 0: "06000" gives 6000, "12a" gives 0. A
    // caller cannot tell a failure from a real zero.
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString escapar(const QString& s)
{
    // Replaces the characters that would break element content, such as "&" and "<", so a password
    // or SSID containing them keeps the XML well formed.
    return s.toHtmlEscaped();
}

} // namespace

QString ModeloToStr(TVORaSATModelo modelo)
{
    return paraTexto(kModelos, modelo);
}

bool StrToModelo(const QString& texto, TVORaSATModelo& modelo)
{
    // Unlike deTexto, the match is exact in case and blanks, and modelo is left untouched when
    // nothing matches.
    for (std::size_t i = 0; i < kModelos.size(); ++i)
        if (texto == QString::fromUtf16(kModelos[i])) {
            modelo = static_cast<TVORaSATModelo>(i);
            return true;
        }
    return false;
}

// ---- Reply -----------------------------------------------------------------------------------

void TVORaSATResposta::Clear()
{
    numeroSessao = 0;
    codigoDeRetorno = 0;
    codigoDeErro = 0;
    mensagemRetorno.clear();
    codigoSEFAZ = 0;
    mensagemSEFAZ.clear();
    RetornoLst.clear();
    m_retorno.clear();
}

// Splits a reply at its bars. For "123|6000|0000|OK|100|Feito" the session is 123, the return code
// 6000 and the error code 0; i becomes 3, and six fields are more than 5, so the message is "OK",
// codigoSEFAZ 100 and mensagemSEFAZ "Feito". Without the "0000" field i stays 2 and the same
// values are found one place earlier.
void TVORaSATResposta::setRetornoStr(const QString& valor)
{
    Clear();
    m_retorno = valor;
    if (valor.isEmpty()) return;
    RetornoLst = valor.split(u'|');
    const qsizetype n = RetornoLst.size();
    if (n < 2) {
        // Text without a bar is not a structured reply; it is kept whole as the message and the
        // codes stay 0.
        mensagemRetorno = valor;
        return;
    }
    numeroSessao = numeroOuZero(RetornoLst.at(0));
    codigoDeRetorno = numeroOuZero(RetornoLst.at(1));
    qsizetype i = 2;
    if (n >= 3) {
        // The error code field is optional and is recognised only by its form, exactly four digits
        // after trimming; anything else in that place is taken as the start of the message.
        static const QRegularExpression quatroDigitos(QStringLiteral("^[0-9]{4}$"));
        const QString campo = RetornoLst.at(2).trimmed();
        if (quatroDigitos.match(campo).hasMatch()) {
            codigoDeErro = campo.toInt();
            i = 3;
        }
    }
    // Message, SEFAZ code and SEFAZ message must all be present from i on. With fewer fields the
    // whole reply becomes the message, while the session, return and error codes already read are
    // kept.
    if (n > i + 2) {
        mensagemRetorno = RetornoLst.at(i).trimmed();
        codigoSEFAZ = numeroOuZero(RetornoLst.at(i + 1));
        mensagemSEFAZ = RetornoLst.at(i + 2).trimmed();
    } else {
        mensagemRetorno = valor;
    }
}

// ---- Status ----------------------------------------------------------------------------------

void TVORaSATStatus::Clear()
{
    NSERIE.clear();
    LAN_MAC.clear();
    // A cleared record reads as connected, battery high and unlocked, so these values alone do not
    // show that a status was received.
    STATUS_LAN = TVORaSATStatusLan::lanCONECTADO;
    NIVEL_BATERIA = TVORaSATNivelBateria::batALTO;
    MT_TOTAL.clear();
    MT_USADA.clear();
    DH_ATUAL = {};
    VER_SB.clear();
    VER_LAYOUT.clear();
    ULTIMO_CFe.clear();
    LISTA_INICIAL.clear();
    LISTA_FINAL.clear();
    DH_CFe = {};
    DH_ULTIMA = {};
    CERT_EMISSAO = {};
    CERT_VENCIMENTO = {};
    ESTADO_OPERACAO = TVORaSATEstadoOperacao::opDESBLOQUEADO;
}

TVORaSATStatusLan TVORaSATStatus::StrToStatusLan(bool& ok, const QString& s)
{
    // Never reports a failure: any text other than CONECTADO, even an empty one, counts as not
    // connected. deTexto would instead fall back to the first code, which is CONECTADO.
    ok = true;
    return s.trimmed().toUpper() == u"CONECTADO" ? TVORaSATStatusLan::lanCONECTADO
                                                 : TVORaSATStatusLan::lanNAO_CONECTADO;
}

TVORaSATNivelBateria TVORaSATStatus::StrToNivelBateria(bool& ok, const QString& s)
{
    // Unknown text returns the same value as ALTO, so ok has to be checked before the level is
    // used; the operating state below behaves likewise with DESBLOQUEADO.
    return deTexto<TVORaSATNivelBateria>(kNivelBateria, ok, s);
}

TVORaSATEstadoOperacao TVORaSATStatus::StrToEstadoOperacao(bool& ok, const QString& s)
{
    return deTexto<TVORaSATEstadoOperacao>(kEstadoOperacao, ok, s);
}

QString TVORaSATStatus::StatusLanToStr(TVORaSATStatusLan t)
{
    return paraTexto(kStatusLan, t);
}

QString TVORaSATStatus::NivelBateriaToStr(TVORaSATNivelBateria t)
{
    return paraTexto(kNivelBateria, t);
}

QString TVORaSATStatus::EstadoOperacaoToStr(TVORaSATEstadoOperacao t)
{
    return paraTexto(kEstadoOperacao, t);
}

// ---- Network settings ------------------------------------------------------------------------

void TRede::Clear()
{
    tipoInter = TTipoInterface::infETHE;
    SSID.clear();
    seg = TSegSemFio::segNONE;
    codigo.clear();
    tipoLan = TTipoLan::lanDHCP;
    lanIP.clear();
    lanMask.clear();
    lanGW.clear();
    lanDNS1.clear();
    lanDNS2.clear();
    usuario.clear();
    senha.clear();
    proxy = TTipoProxy::proxNenhum;
    proxy_ip.clear();
    proxy_porta = 0;
    proxy_user.clear();
    proxy_senha.clear();
}

QString TRede::TipoLanToStr(TTipoLan t)
{
    return paraTexto(kTipoLan, t);
}

TTipoLan TRede::StrToTipoLan(bool& ok, const QString& s)
{
    return deTexto<TTipoLan>(kTipoLan, ok, s);
}

QString TRede::AsXMLString() const
{
    // Fields are written only when the chosen modes use them: a wired DHCP setup without proxy
    // yields just tipoInter, tipoLan and proxy. Values held for other modes, such as an SSID on a
    // wired interface, are left out. The UTF-8 declaration also makes bytesDoXml encode the text
    // as UTF-8.
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><config>");
    const auto campo = [&x](const char16_t* tag, const QString& valor) {
        const QString t = QString::fromUtf16(tag);
        // Only the value is escaped, so tag must be a plain element name; an empty value still
        // writes its element.
        x += u'<' + t + u'>' + escapar(valor) + QStringLiteral("</") + t + u'>';
    };
    campo(u"tipoInter", paraTexto(kTipoInter, tipoInter));
    if (tipoInter == TTipoInterface::infWIFI) {
        campo(u"SSID", SSID);
        campo(u"seg", paraTexto(kSeg, seg));
        // An open wireless network has no key, so the element is omitted for NONE.
        if (seg != TSegSemFio::segNONE) campo(u"codigo", codigo);
    }
    campo(u"tipoLan", paraTexto(kTipoLan, tipoLan));
    if (tipoLan == TTipoLan::lanIPFIX) {
        campo(u"lanIP", lanIP);
        campo(u"lanMask", lanMask);
        campo(u"lanGW", lanGW);
        campo(u"lanDNS1", lanDNS1);
        campo(u"lanDNS2", lanDNS2);
    } else if (tipoLan == TTipoLan::lanPPPoE) {
        campo(u"usuario", usuario);
        campo(u"senha", senha);
    }
    // Unlike the other choices, the proxy type travels as its ordinal number, so renumbering
    // TTipoProxy would change the XML.
    campo(u"proxy", QString::number(static_cast<int>(proxy)));
    if (proxy != TTipoProxy::proxNenhum) {
        campo(u"proxy_ip", proxy_ip);
        campo(u"proxy_porta", QString::number(proxy_porta));
        campo(u"proxy_user", proxy_user);
        campo(u"proxy_senha", proxy_senha);
    }
    x += QStringLiteral("</config>");
    return x;
}

void TRede::setAsXMLString(const QString& xml)
{
    Clear();
    TLeitor l;
    l.Arquivo = xml;
    // Without a config element the record stays at the cleared defaults, and the caller gets no
    // error.
    if (l.rExtrai(1, QStringLiteral("config")).isEmpty()) return;
    // Every value is trimmed, passwords included.
    const auto texto = [&l](const char* tag) { return l.rCampo(tcStr, QString::fromLatin1(tag)).toString().trimmed(); };
    // Only satisfies deTexto and is not read: an unknown or empty code silently selects the first
    // choice, ETHE, NONE or DHCP.
    bool ok = false;
    tipoInter = deTexto<TTipoInterface>(kTipoInter, ok, texto("tipoInter"));
    SSID = texto("SSID");
    seg = deTexto<TSegSemFio>(kSeg, ok, texto("seg"));
    codigo = texto("codigo");
    tipoLan = deTexto<TTipoLan>(kTipoLan, ok, texto("tipoLan"));
    // Fields are read whatever the modes say, so a text carrying lanIP together with DHCP still
    // fills lanIP, though AsXMLString would not write it back.
    lanIP = texto("lanIP");
    lanMask = texto("lanMask");
    lanGW = texto("lanGW");
    lanDNS1 = texto("lanDNS1");
    lanDNS2 = texto("lanDNS2");
    usuario = texto("usuario");
    senha = texto("senha");
    const int p = numeroOuZero(texto("proxy"));
    // The range is tested before the cast so that no undefined enumeration value is stored: 2 is
    // accepted, 7 becomes proxNenhum.
    proxy = (p >= 0 && p <= 2) ? static_cast<TTipoProxy>(p) : TTipoProxy::proxNenhum;
    proxy_ip = texto("proxy_ip");
    proxy_porta = numeroOuZero(texto("proxy_porta"));
    proxy_user = texto("proxy_user");
    proxy_senha = texto("proxy_senha");
}

} // namespace quorel::sat
