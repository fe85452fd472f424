#include "fiscal/core/fiscalutil.h"

#include "base/errors.h"
#include "base/textcodec.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/xml/gerador_excecao.h"
#include "fiscal/core/xml/validador.h"

#include <QCryptographicHash>

#include <algorithm>
#include <array>

namespace quorel {

namespace {

QStringView aparar(QStringView s)
{
    qsizetype i = 0, f = s.size();
    while (i < f && s[i].unicode() <= 0x20)
        ++i;
    while (f > i && s[f - 1].unicode() <= 0x20)
        --f;
    return s.mid(i, f - i);
}

bool umDe(QStringView uf, std::initializer_list<const char16_t*> lista)
{
    for (const char16_t* e : lista)
        if (uf == QStringView(e)) return true;
    return false;
}

const QString kExemplo = QStringLiteral(". Ex: -03:00");

QDateTime meiaNoite(QDate d)
{
    // A missing date counts as the zero date (30 December 1899).
    return QDateTime(d.isValid() ? d : QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
}

QDateTime semZona(const QDateTime& dt)
{
    return QDateTime(dt.date(), dt.time(), Qt::UTC);
}

QString somenteDigitos(QStringView s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        if (c >= u'0' && c <= u'9') r.append(c);
    return r;
}

int digito(QChar c) { return c.unicode() - u'0'; }

int anoCorrente2Digitos() { return QDate::currentDate().year() % 100; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Time zone

void TTimeZoneConf::setModoDeteccao(TTimeZoneModoDeteccao modo)
{
    if (modo == m_modo) return;
    m_modo = modo;
    if (m_modo != tzManual)
        m_timeZoneStr.clear();
    else if (m_timeZoneStr.isEmpty())
        m_timeZoneStr = GetUTCSistema();
}

void TTimeZoneConf::setTimeZoneStr(const QString& AValue)
{
    if (AValue == m_timeZoneStr) return;
    if (m_modo != tzManual) {
        m_timeZoneStr.clear();
        return;
    }
    if (aparar(AValue).isEmpty()) {
        m_timeZoneStr = GetUTCSistema();
        return;
    }
    if (AValue.size() != 6)
        throw Erro(QStringLiteral("Tamanho de TimeZone deve ser 6") + kExemplo);
    if (AValue[0] != u'+' && AValue[0] != u'-')
        throw Erro(QStringLiteral("Primeiro caractere deve ser \"+,-\"") + kExemplo);
    if (AValue[3] != u':')
        throw Erro(QStringLiteral("Quarto caractere deve ser \":\"") + kExemplo);
    bool ok = false;
    int hora = QStringView(AValue).mid(1, 2).toInt(&ok);
    if (!ok || !AValue[1].isDigit() || !AValue[2].isDigit()) hora = 99;
    if (AValue[0] == u'-') hora = -hora;
    if (hora < -11 || hora > 14)
        throw Erro(QStringLiteral("Hora deve estar entre -11 a +14") + kExemplo);
    int minuto = QStringView(AValue).mid(4, 2).toInt(&ok);
    if (!ok || !AValue[4].isDigit() || !AValue[5].isDigit()) minuto = 99;
    if (minuto < 0 || minuto > 59)
        throw Erro(QStringLiteral("Minuto deve estar entre 0 a 59") + kExemplo);
    m_timeZoneStr = AValue;
}

void TTimeZoneConf::Assign(const TTimeZoneConf& Source)
{
    m_modo = Source.m_modo;
    m_timeZoneStr = Source.m_timeZoneStr;
}

TTimeZoneConf& TimeZoneConf()
{
    static TTimeZoneConf conf;
    return conf;
}

QString DateTimeTodh(const QDateTime& DataHora)
{
    const QDate d = DataHora.date();
    const QTime t = DataHora.time();
    return IntToStrZero(d.year(), 4) + u'-' + IntToStrZero(d.month(), 2) + u'-' + IntToStrZero(d.day(), 2) + u'T'
        + IntToStrZero(t.hour(), 2) + u':' + IntToStrZero(t.minute(), 2) + u':' + IntToStrZero(t.second(), 2);
}

QString GetUTCSistema()
{
    const int segundos = QDateTime::currentDateTime().offsetFromUtc();
    const int minutos = (segundos < 0 ? -segundos : segundos) / 60;
    return QString(segundos < 0 ? u'-' : u'+') + IntToStrZero(minutos / 60, 2) + u':' + IntToStrZero(minutos % 60, 2);
}

namespace {

QString fusoDaTabela(const QString& UF, const QDateTime& dataHora)
{
    QString uf = aparar(UF).toString().toUpper();
    if (uf.isEmpty() || uf == u"90" || uf == u"91") uf = QStringLiteral("DF");
    const bool verao = IsHorarioDeVerao(uf, dataHora);
    if (umDe(uf, {u"AM", u"RR", u"RO", u"MT", u"MS"}))
        return verao ? QStringLiteral("-03:00") : QStringLiteral("-04:00");
    if (umDe(uf, {u"AP", u"PA", u"MA", u"PI", u"TO", u"GO", u"CE", u"RN", u"PB", u"PE", u"AL", u"SE", u"BA", u"MG", u"ES", u"RJ", u"SP", u"PR", u"SC", u"RS", u"DF"}))
        return verao ? QStringLiteral("-02:00") : QStringLiteral("-03:00");
    if (uf == u"AC") return QStringLiteral("-05:00");
    return QStringLiteral("-03:00");
}

} // namespace

QString GetUTC(const QString& UF, const QDateTime& dataHora)
{
    switch (TimeZoneConf().ModoDeteccao()) {
    case tzSistema: return GetUTCSistema();
    case tzManual: return TimeZoneConf().TimeZoneStr();
    case tzPCN: break;
    }
    return fusoDaTabela(UF, dataHora);
}

QString FusoDaLoja(const QString& UF, const QDateTime& instante)
{
    if (TimeZoneConf().ModoDeteccao() == tzManual && !TimeZoneConf().TimeZoneStr().isEmpty())
        return TimeZoneConf().TimeZoneStr();
    // Daylight saving is decided on the shop's date, close enough from the UTC moment.
    return fusoDaTabela(UF, instante.toUTC());
}

QDateTime HoraDaLoja(const QString& UF, const QDateTime& instante)
{
    const QString fuso = FusoDaLoja(UF, instante);
    const int sinal = fuso.startsWith(u'-') ? -1 : 1;
    const int segundos = sinal * (fuso.mid(1, 2).toInt() * 3600 + fuso.mid(4, 2).toInt() * 60);
    return instante.toOffsetFromUtc(segundos);
}

bool IsHorarioDeVerao(const QString& UF, const QDateTime& dataHora)
{
    const int ano = dataHora.date().year();
    const int mes = dataHora.date().month();
    QDate inicio, fim;
    if (mes < 10) {
        inicio = GetInicioDoHorarioDeVerao(ano - 1);
        fim = GetFimDoHorarioDeVerao(ano);
    } else {
        inicio = GetInicioDoHorarioDeVerao(ano);
        fim = GetFimDoHorarioDeVerao(ano + 1);
    }
    const QDateTime momento = semZona(dataHora);
    const QString uf = aparar(UF).toString().toUpper();
    return momento >= meiaNoite(inicio) && momento <= meiaNoite(fim)
        && umDe(uf, {u"MT", u"MS", u"GO", u"MG", u"ES", u"RJ", u"SP", u"PR", u"SC", u"RS", u"DF"});
}

QDate GetInicioDoHorarioDeVerao(int ano)
{
    if (ano > 2018) return {};
    if (ano == 2018) return GetPrimeiroDomingoDoMes(ano, 11);
    return GetTerceiroDomingoDoMes(ano, 10);
}

QDate GetFimDoHorarioDeVerao(int ano)
{
    if (ano >= 2020) return {};
    QDate fim = GetTerceiroDomingoDoMes(ano, 2);
    if (fim == GetDataDoCarnaval(ano).addDays(-2)) fim = fim.addDays(7);
    return fim;
}

QDate GetPrimeiroDomingoDoMes(int ano, int mes)
{
    for (int dia = 1; dia <= 7; ++dia) {
        QDate d(ano, mes, dia);
        if (d.dayOfWeek() == Qt::Sunday) return d;
    }
    return {};
}

QDate GetTerceiroDomingoDoMes(int ano, int mes)
{
    return GetPrimeiroDomingoDoMes(ano, mes).addDays(14);
}

QDate GetDataDoCarnaval(int ano)
{
    return GetDataDaPascoa(ano).addDays(-47);
}

QDate GetDataDaPascoa(int ano)
{
    const int d = (19 * (ano % 19) + 24) % 30;
    const int e = (2 * (ano % 4) + 4 * (ano % 7) + 6 * d + 5) % 7;
    if (d + e < 10) return QDate(ano, 3, 22 + d + e);
    return QDate(ano, 4, d + e - 9);
}

// ---------------------------------------------------------------------------------------------
// Text

QString ReverterFiltroTextoXML(const QString& aTexto)
{
    QString t = aTexto;
    const qsizetype cdata = t.indexOf(QLatin1StringView("<![CDATA["));
    if (cdata >= 0) {
        t.remove(cdata, 9);
        const qsizetype fim = t.indexOf(QLatin1StringView("]]>"));
        if (fim >= 0) t.remove(fim, 3);
        return aparar(t).toString();
    }
    if (!t.contains(u'&')) return aparar(t).toString();

    // One pass: text produced by a reference is never read again, so an escaped ampersand
    // followed by "lt;" stays "&lt;" instead of turning into "<".
    struct Ref {
        QLatin1StringView nome;
        QChar c;
    };
    static const Ref refs[] = {{QLatin1StringView("&amp;"), u'&'}, {QLatin1StringView("&lt;"), u'<'}, {QLatin1StringView("&gt;"), u'>'}, {QLatin1StringView("&quot;"), u'"'}, {QLatin1StringView("&#39;"), u'\''}};
    QString r;
    r.reserve(t.size());
    const QStringView v(t);
    qsizetype i = 0;
    while (i < v.size()) {
        if (v[i] != u'&') {
            r.append(v[i++]);
            continue;
        }
        bool feito = false;
        for (const Ref& ref : refs) {
            if (v.mid(i).startsWith(ref.nome)) {
                r.append(ref.c);
                i += ref.nome.size();
                feito = true;
                break;
            }
        }
        if (feito) continue;
        if (v.mid(i).startsWith(u"&#x")) {
            qsizetype fim = v.indexOf(u';', i + 3);
            const qsizetype fimHex = fim < 0 ? v.size() : fim;
            QStringView hex = v.mid(i + 3, fimHex - i - 3);
            bool ok = !hex.isEmpty();
            const uint codigo = ok ? hex.toUInt(&ok, 16) : 0;
            if (ok && codigo > 0 && codigo <= 0x10FFFF && !(codigo >= 0xD800 && codigo <= 0xDFFF)) {
                const char32_t cp = codigo;
                r.append(QString::fromUcs4(&cp, 1));
            } else {
                r.append(hex);
            }
            i = fim < 0 ? v.size() : fim + 1;
            continue;
        }
        r.append(v[i++]);
    }
    return aparar(r).toString();
}

QString ExecutarAjusteTagNro(bool Corrigir, const QString& Nro)
{
    QString r = aparar(Nro).toString();
    if (Corrigir && ValidarNumeros(r)) {
        if (r.size() == 1)
            r.prepend(QLatin1StringView("00"));
        else if (r.size() == 2)
            r.prepend(u'0');
    }
    return r;
}

QString IntToStrZero(qint64 Numero, int tamanho)
{
    if (tamanho <= 0) return {};
    const QString s = QString(tamanho, u'0') + QString::number(Numero);
    return s.right(tamanho);
}

bool SubStrEmSubStr(QStringView SubStr1, QStringView SubStr2)
{
    if (SubStr2.isEmpty()) return false;
    const QString alvo = u'|' + SubStr1.toString();
    qsizetype i = 0;
    while (i < SubStr2.size()) {
        if (SubStr2[i] != u'|') {
            ++i;
            continue;
        }
        qsizetype f = SubStr2.indexOf(u'|', i + 1);
        if (f < 0) f = SubStr2.size();
        QStringView entrada = SubStr2.mid(i + 1, f - i - 1);
        if (!entrada.isEmpty() && alvo.contains(u'|' + entrada.toString())) return true;
        i = f;
    }
    return false;
}

qsizetype RetornarPosEx(QStringView SubStr, QStringView S, qsizetype Offset)
{
    if (Offset < 1 || SubStr.isEmpty()) return 0;
    const qsizetype p = S.indexOf(SubStr, Offset - 1);
    return p < 0 ? 0 : p + 1;
}

// ---------------------------------------------------------------------------------------------
// Checks

bool ValidarNumeros(QStringView s)
{
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

namespace auxiliar {
bool ValidarCNPJ(const QString& numero) { return quorel::fiscal::ValidarCNPJ(numero).isEmpty(); }
bool ValidarCPF(const QString& numero) { return quorel::fiscal::ValidarCPF(numero).isEmpty(); }
bool ValidarGTIN(const QString& numero) { return quorel::fiscal::ValidarGTIN(numero).isEmpty(); }
bool ValidarPrefixoGTIN(const QString& numero) { return quorel::fiscal::ValidarPrefixoGTIN(numero).isEmpty(); }
bool ValidarCNPJouCPF(const QString& numero) { return quorel::fiscal::ValidarCNPJouCPF(numero).isEmpty(); }
bool ValidarIE(const QString& IE, const QString& UF) { return quorel::fiscal::ValidarIE(IE, UF).isEmpty(); }
} // namespace auxiliar

namespace {
constexpr std::array<int, 254> kPaises = {
    9946, 132, 7560, 175, 230, 370, 400, 418, 434, 477, 531, 590, 639, 647, 655, 698, 728, 736, 779, 809,
    9950, 817, 833, 850, 876, 884, 2291, 906, 973, 990, 981, 1015, 1058, 1082, 1112, 310, 1155, 1198, 1279,
    1457, 1414, 1490, 1511, 1546, 1376, 1538, 7889, 1589, 1600, 1635, 5118, 7412, 1651, 1694, 1732, 1775,
    8885, 1830, 1872, 1902, 1937, 1961, 1988, 1953, 1996, 2003, 2321, 7838, 2356, 2402, 6874, 2445, 2399,
    2437, 2470, 2461, 2453, 2496, 2518, 7544, 2534, 2550, 2593, 8702, 2674, 2712, 1619, 2755, 2810, 2852,
    2895, 2917, 2933, 2976, 3018, 3050, 3093, 3131, 3174, 1504, 3379, 3255, 3298, 3344, 3310, 3417, 3450,
    3514, 3557, 3573, 3611, 3654, 3727, 3697, 3751, 3794, 3832, 3867, 3913, 3999, 1508, 3964, 4030, 4111,
    4200, 4235, 4260, 4278, 4316, 4340, 4383, 4405, 4421, 4456, 4472, 4499, 4502, 4525, 4553, 4588, 4618,
    4642, 4677, 3595, 4723, 4740, 4766, 4774, 4855, 4880, 4885, 4936, 930, 4995, 4901, 5053, 4944, 4952,
    4979, 4985, 5010, 5070, 5088, 5177, 5215, 5258, 5282, 5312, 5355, 5380, 5428, 5487, 5568, 9970, 5665,
    5738, 5754, 5780, 5800, 5452, 5762, 5860, 5894, 5932, 5991, 6033, 6114, 6076, 9903, 6238, 6254, 6289,
    6408, 6475, 6602, 6700, 6750, 6769, 6858, 6781, 6777, 6904, 6912, 6971, 7102, 7153, 6955, 6980, 6998,
    699, 7005, 7200, 7056, 7285, 7358, 7370, 7315, 7447, 7480, 7501, 7595, 7600, 7641, 7676, 7706, 7722,
    7765, 7803, 7919, 7820, 7951, 8001, 8109, 8052, 8150, 8206, 8230, 8249, 8273, 8281, 8311, 8338, 8451,
    8478, 5517, 8486, 8508, 8583, 8630, 8664, 8737, 8907, 6653, 8958};

constexpr std::array<int, 193> kServicos = {
    101, 102, 103, 104, 105, 106, 107, 108, 201, 302, 303, 304, 305, 401, 402, 403, 404, 405, 406, 407, 408,
    409, 410, 411, 412, 413, 414, 415, 416, 417, 418, 419, 420, 421, 422, 423, 501, 502, 503, 504, 505, 506,
    507, 508, 509, 601, 602, 603, 604, 605, 701, 702, 703, 704, 705, 706, 707, 708, 709, 710, 711, 712, 713,
    716, 717, 718, 719, 720, 721, 722, 801, 802, 901, 902, 903, 1001, 1002, 1003, 1004, 1005, 1006, 1007,
    1008, 1009, 1010, 1101, 1102, 1103, 1104, 1201, 1202, 1203, 1204, 1205, 1206, 1207, 1208, 1209, 1210,
    1211, 1212, 1213, 1214, 1215, 1216, 1217, 1302, 1303, 1304, 1305, 1401, 1402, 1403, 1404, 1405, 1406,
    1407, 1408, 1409, 1410, 1411, 1412, 1413, 1501, 1502, 1503, 1504, 1505, 1506, 1507, 1508, 1509, 1510,
    1511, 1512, 1513, 1514, 1515, 1516, 1517, 1518, 1601, 1701, 1702, 1703, 1704, 1705, 1706, 1708, 1709,
    1710, 1711, 1712, 1713, 1714, 1715, 1716, 1717, 1718, 1719, 1720, 1721, 1722, 1723, 1724, 1801, 1901,
    2001, 2002, 2003, 2101, 2201, 2301, 2401, 2501, 2502, 2503, 2504, 2601, 2701, 2801, 2901, 3001, 3101,
    3201, 3301, 3401, 3501, 3601, 3701, 3801, 3901, 4001};

// Municipality codes whose check digit does not follow the rule and is accepted as listed.
constexpr std::array<int, 9> kMunicipiosExcecao = {2201919, 2202251, 2201988, 2611533, 3117836,
                                                   3152131, 4305871, 5203939, 5203962};

// The modulus-11 digit of the calculator with weights peso..base (text, as the calculator gives it).
int modulo11(const QString& documento, int peso, int base)
{
    bool ok = false;
    const int d = fiscal::Modulo11(documento, peso, base).toInt(&ok);
    return ok ? d : -1;
}
} // namespace

int ValidarCodigoPais(int iPais)
{
    if (std::find(kPaises.begin(), kPaises.end(), iPais) != kPaises.end()) return 1;
    const QString s = IntToStrZero(iPais, 4);
    if (!ValidarNumeros(s)) return -1;
    const int soma = digito(s[0]) * 4 + digito(s[1]) * 3 + digito(s[2]) * 2;
    const int r = soma % 11;
    const int dv = r < 2 ? 0 : 11 - r;
    return dv == digito(s[3]) ? 0 : -1;
}

bool ValidarCListServ(int cListServ)
{
    return std::find(kServicos.begin(), kServicos.end(), cListServ) != kServicos.end();
}

bool ValidarMod(int modelo, double versao)
{
    if (versao < 4.0) return modelo == 1;
    return modelo == 1 || modelo == 2;
}

bool ValidarMunicipio(int Municipio)
{
    if (Municipio == 9999999) return true;
    const int prefixo = Municipio / 10;
    for (int e : kMunicipiosExcecao)
        if (e / 10 == prefixo)
            return std::find(kMunicipiosExcecao.begin(), kMunicipiosExcecao.end(), Municipio)
                != kMunicipiosExcecao.end();
    if (Municipio < 1000000 || Municipio > 9999999) return false;
    const QString s = QString::number(Municipio);
    if (!ValidarCodigoUF(s.left(2).toInt())) return false;
    if (s.mid(2, 4) == u"0000") return false;
    int soma = 0;
    for (int i = 0; i < 6; ++i) {
        int p = digito(s[i]) * (i % 2 == 0 ? 1 : 2);
        if (p > 9) p = p / 10 + p % 10;
        soma += p;
    }
    const int dv = soma % 10 == 0 ? 0 : 10 - soma % 10;
    return dv == digito(s[6]);
}

bool ValidarISUF(const QString& ISUF)
{
    const QString s = aparar(ISUF).toString();
    if (s.size() <= 8 || !ValidarNumeros(QStringView(s).left(9))) return false;
    int soma = 0;
    for (int i = 0; i < 8; ++i)
        soma += digito(s[i]) * (9 - i);
    const int r = soma % 11;
    const int dv = r < 2 ? 0 : 11 - r;
    return dv == digito(s[8]);
}

bool ValidaRE(const QString& AValue)
{
    const QString s = aparar(AValue).toString();
    if (s.isEmpty() || s == u"000000000000") return true;
    if (s.size() != 12 || !ValidarNumeros(s)) return false;
    const int ano = QStringView(s).left(2).toInt();
    const int serie = QStringView(s).right(3).toInt();
    return std::abs(ano - anoCorrente2Digitos()) <= 1 && serie >= 1 && serie <= 999;
}

bool ValidaDrawback(const QString& AValue)
{
    QString s = somenteDigitos(AValue);
    if (s.size() == 11) s.remove(0, 2);
    if (s.size() != 9) return false;
    const int ano = QStringView(s).left(2).toInt();
    if (std::abs(ano - anoCorrente2Digitos()) > 2) return false;
    return modulo11(s.left(8), 2, 9) == digito(s[8]);
}

bool ValidaRECOPI(const QString& AValue)
{
    const QString s = aparar(AValue).toString();
    if (s.size() != 20 || !ValidarNumeros(s)) return false;
    return modulo11(s.left(18), 1, 18) == digito(s[18]) && modulo11(s.left(19), 1, 19) == digito(s[19]);
}

bool ValidaNVE(const QString& AValue)
{
    const QString s = aparar(AValue).toString();
    if (s.size() != 6) return false;
    auto letra = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    return letra(s[0]) && letra(s[1]) && ValidarNumeros(QStringView(s).mid(2));
}

// ---------------------------------------------------------------------------------------------
// XML and signature

bool XmlEstaAssinado(const QString& AXML)
{
    return AXML.contains(QLatin1StringView("<signature"), Qt::CaseInsensitive);
}

QString SignatureElement(const QString& URI, bool AddX509Data, const QString& IdSignature, TSSLDgst Digest)
{
    QLatin1StringView metodoAssinatura("http://www.w3.org/2000/09/xmldsig#rsa-sha1");
    QLatin1StringView metodoDigest("http://www.w3.org/2000/09/xmldsig#sha1");
    if (Digest == dgstSHA256) {
        metodoAssinatura = QLatin1StringView("http://www.w3.org/2001/04/xmldsig-more#rsa-sha256");
        metodoDigest = QLatin1StringView("http://www.w3.org/2001/04/xmlenc#sha256");
    } else if (Digest == dgstSHA512) {
        metodoAssinatura = QLatin1StringView("http://www.w3.org/2001/04/xmldsig-more#rsa-sha512");
        metodoDigest = QLatin1StringView("http://www.w3.org/2001/04/xmlenc#sha512");
    }
    const QLatin1StringView c14n("http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    QString r;
    r.reserve(1024);
    r += QLatin1StringView("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"") + IdSignature + u'>';
    r += QLatin1StringView("<SignedInfo>");
    r += QLatin1StringView("<CanonicalizationMethod Algorithm=\"") + c14n + QLatin1StringView("\" />");
    r += QLatin1StringView("<SignatureMethod Algorithm=\"") + metodoAssinatura + QLatin1StringView("\" />");
    r += QLatin1StringView("<Reference URI=\"") + (URI.isEmpty() ? QString() : u'#' + URI) + QLatin1StringView("\">");
    r += QLatin1StringView("<Transforms>");
    r += QLatin1StringView("<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />");
    r += QLatin1StringView("<Transform Algorithm=\"") + c14n + QLatin1StringView("\" />");
    r += QLatin1StringView("</Transforms>");
    r += QLatin1StringView("<DigestMethod Algorithm=\"") + metodoDigest + QLatin1StringView("\" />");
    r += QLatin1StringView("<DigestValue></DigestValue>");
    r += QLatin1StringView("</Reference>");
    r += QLatin1StringView("</SignedInfo>");
    r += QLatin1StringView("<SignatureValue></SignatureValue>");
    r += QLatin1StringView("<KeyInfo>");
    if (AddX509Data) r += QLatin1StringView("<X509Data><X509Certificate></X509Certificate></X509Data>");
    r += QLatin1StringView("</KeyInfo>");
    r += QLatin1StringView("</Signature>");
    return r;
}

QString EncontrarURI(const QString& AXML, const QString& docElement, const QString& IdAttr)
{
    const QString atributo = IdAttr.isEmpty() ? QStringLiteral("Id") : IdAttr;
    qsizetype inicio = 0;
    if (!docElement.isEmpty()) {
        inicio = AXML.indexOf(u'<' + docElement);
        if (inicio < 0) return {};
    }
    const qsizetype p = AXML.indexOf(atributo + u'=', inicio);
    if (p < 0) return {};
    const qsizetype aspas1 = AXML.indexOf(u'"', p);
    if (aspas1 < 0) throw VIROrEZoZevuverev(QStringLiteral("Não encontrei inicio do URI: aspas inicial"));
    const qsizetype aspas2 = AXML.indexOf(u'"', aspas1 + 1);
    if (aspas2 < 0) throw VIROrEZoZevuverev(QStringLiteral("Não encontrei inicio do URI: aspas final"));
    return AXML.mid(aspas1 + 1, aspas2 - aspas1 - 1);
}

QString CalcularHashCSRT(const QString& ACSRT, const QString& AChave)
{
    const QByteArray bytes = codificar(ACSRT + AChave, "windows-1252");
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toBase64());
}

namespace {
// Inner text of the first element named 'nome' (case-insensitive, with or without a namespace prefix).
QString conteudoElemento(const QString& xml, const QString& nome)
{
    auto procurar = [&](const QString& abertura, const QString& fechamento) -> QString {
        qsizetype p = 0;
        while ((p = xml.indexOf(abertura, p, Qt::CaseInsensitive)) >= 0) {
            const qsizetype depois = p + abertura.size();
            if (depois < xml.size() && (xml[depois] == u'>' || xml[depois] == u' ' || xml[depois] == u'/')) {
                const qsizetype fimTag = xml.indexOf(u'>', depois);
                if (fimTag < 0) return {};
                if (xml[fimTag - 1] == u'/') return {};
                const qsizetype fim = xml.indexOf(fechamento, fimTag, Qt::CaseInsensitive);
                if (fim < 0) return {};
                return xml.mid(fimTag + 1, fim - fimTag - 1);
            }
            p = depois;
        }
        return {};
    };
    QString r = procurar(u'<' + nome, QStringLiteral("</") + nome + u'>');
    if (!r.isEmpty()) return r;
    // With a prefix: "<prefixo:nome".
    const QString comDoisPontos = u':' + nome;
    qsizetype p = 0;
    while ((p = xml.indexOf(comDoisPontos, p, Qt::CaseInsensitive)) >= 0) {
        qsizetype i = p;
        while (i > 0 && xml[i - 1] != u'<' && xml[i - 1] != u'/' && !xml[i - 1].isSpace() && xml[i - 1] != u'>')
            --i;
        if (i > 0 && xml[i - 1] == u'<' && i < p) {
            const QString prefixo = xml.mid(i, p - i);
            r = procurar(u'<' + prefixo + comDoisPontos, QStringLiteral("</") + prefixo + comDoisPontos + u'>');
            if (!r.isEmpty()) return r;
        }
        p += comDoisPontos.size();
    }
    return {};
}
} // namespace

QString ObterDFeXML(const QString& AXML, const QString& Grupo, const QString& NameSpace)
{
    QString declaracao;
    const qsizetype d = AXML.indexOf(QLatin1StringView("<?xml"));
    if (d >= 0) {
        const qsizetype f = AXML.indexOf(QLatin1StringView("?>"), d);
        if (f >= 0) declaracao = AXML.mid(d, f + 2 - d);
    }
    QString resultado;
    const QString abertura = u'<' + Grupo + QLatin1StringView(" xmlns");
    const QString fechamento = QStringLiteral("</") + Grupo + u'>';
    const qsizetype ini = AXML.indexOf(abertura);
    const qsizetype fim = ini >= 0 ? AXML.indexOf(fechamento, ini + abertura.size()) : -1;
    if (ini >= 0 && fim >= 0) {
        resultado = abertura + AXML.mid(ini + abertura.size(), fim - ini - abertura.size()) + fechamento;
    } else {
        const QString conteudo = conteudoElemento(AXML, Grupo);
        if (!conteudo.isEmpty())
            resultado = u'<' + Grupo + QLatin1StringView(" xmlns=\"") + NameSpace + QLatin1StringView("\">") + conteudo
                + fechamento;
    }
    if (!resultado.isEmpty()) resultado.prepend(declaracao);
    return resultado;
}

} // namespace quorel
