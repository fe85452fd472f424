/*
 * Builds the text of an NFC-e QR code and the numeric contingency key of a note. The QR text
 * starts as a parameter string whose layout depends on the QR version. A SHA-1 over that string,
 * the token id and the CSC is then appended, and the result goes behind the state's address. The
 * caller is expected to settle the version with AjustarVersaoQRCode first, since anything other
 * than version 2 takes the older named-parameter layout. The contingency key shares only the digit
 * filter with this path: it is read straight from the note and closed with its own check digit.
 * Nothing is kept between calls.
 */
#include "fiscal/nfe/document/qrcode_nfce.h"

#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/xml/gerador_excecao.h"

#include <QCryptographicHash>

namespace quorel {

namespace {

QString somenteDigitos(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'9')
            r += c;
    return r;
}

// Each character taken as one 8-bit code, written as two hexadecimal digits.
QString hexa8Bits(const QString& texto, bool minusculas)
{
    QString r = QString::fromLatin1(texto.toLatin1().toHex().toUpper());
    return minusculas ? r.toLower() : r;
}

// These states' consult pages compare the date and digest fields in lower case.
bool ufHexaMinusculo(int CUF)
{
    return CUF == 35 || CUF == 41 || CUF == 50;
}

QString dataHoraComFuso(int CUF, const QDateTime& dataHora)
{
    return dataHora.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + GetUTC(CUFtoUF(CUF), dataHora);
}

} // namespace

TpcnVersaoQrCode AjustarVersaoQRCode(TpcnVersaoQrCode AVersaoQRCode, TpcnVersaoDF AVersaoXML)
{
    if (AVersaoXML != TpcnVersaoDF::ve400)
        return TpcnVersaoQrCode::veqr000;
    return AVersaoQRCode == TpcnVersaoQrCode::veqr000 ? TpcnVersaoQrCode::veqr100 : AVersaoQRCode;
}

QString MensagemSemCSC()
{
    return QStringLiteral("NFC-e sem CSC configurado: informe o Código de Segurança do Contribuinte (CSC) "
                          "e o seu identificador antes de assinar.");
}

QString MontarQRCodeNFCe(const QString& AURLBase, TpcnVersaoQrCode AVersaoQR, int CUF,
                         TpcnTipoAmbiente TipoAmbiente, const QString& AChaveNFe, const QString& Destinatario,
                         const QDateTime& DataHoraEmissao, Currency ValorTotalNF, Currency ValorTotalICMS,
                         const QString& DigestValue, const TTokenCSC& Token)
{
    const QString csc = Token.CSC.trimmed();
    if (csc.isEmpty())
        throw VIROrEZoZevuverev(MensagemSemCSC());

    const bool versao2 = AVersaoQR == TpcnVersaoQrCode::veqr200;
    const QString chave = somenteDigitos(AChaveNFe);
    const QString dest = Destinatario.trimmed();
    const QString ambiente = TpAmbToStr(TipoAmbiente);
    // The total and the digest in hexadecimal enter version 2 only offline: worked out where used.
    const auto vNF = [&] { return ValorTotalNF.toString(2); };
    const auto digest = [&] { return hexa8Bits(DigestValue, ufHexaMinusculo(CUF)); };

    bool ok = false;
    const int idToken = Token.IdCSC.trimmed().toInt(&ok);
    // Version 2 writes the id without leading zeros and the older layout pads it to six digits, so
    // "000001" becomes "1" and "1" becomes "000001". An id that is not a number counts as 0.
    const QString token = versao2 ? QString::number(ok ? idToken : 0)
                                  : QStringLiteral("%1").arg(ok ? idToken : 0, 6, 10, QChar(u'0'));

    QString p;
    if (versao2) {
        p = chave + u"|2|" + ambiente + u'|';
        // Offline contingency (emission type 9) carries what the consult cannot look up yet.
        if (chave.size() >= 35 && chave.at(34) == u'9')
            p += DataHoraEmissao.toString(QStringLiteral("dd")) + u'|' + vNF() + u'|' + digest() + u'|';
    } else {
        p = u"chNFe=" + chave + u"&nVersao=100&tpAmb=" + ambiente;
        if (!dest.isEmpty())
            p += u"&cDest=" + dest;
        p += u"&dhEmi=" + hexa8Bits(dataHoraComFuso(CUF, DataHoraEmissao), ufHexaMinusculo(CUF)) + u"&vNF=" + vNF()
            + u"&vICMS=" + ValorTotalICMS.toString(2) + u"&digVal=" + digest() + u"&cIdToken=";
    }

    // The CSC enters the hash only and never the returned text. It follows the token id with no
    // separator, so p and token must be hashed exactly as they are written into the address below.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash((p + token + csc).toLatin1(), QCryptographicHash::Sha1).toHex().toUpper());

    if (versao2) {
        // A configured address may already end in the parameter name; adding it twice would break
        // the link.
        const QString separador = AURLBase.contains(u"?p=") ? QString() : QStringLiteral("?p=");
        return AURLBase + separador + p + token + u'|' + hash;
    }
    const QChar separador = AURLBase.contains(u'?') ? u'&' : u'?';
    return AURLBase + separador + p + token + u"&cHashQRCode=" + hash;
}

QString GerarChaveContingencia(const TNFe& FNFe)
{
    const bool exterior = FNFe.Dest.EnderDest.UF == u"EX";
    QString chave;

    if (exterior)
        chave = QStringLiteral("99");
    else if (FNFe.Ide.tpNF == TpcnTipoNFe::tnSaida)
        chave = QString::number(FNFe.Dest.EnderDest.cMun).left(2);
    else
        chave = QString::number(FNFe.Emit.EnderEmit.cMun).left(2);

    switch (FNFe.Ide.tpEmis) {
    case TpcnTipoEmissao::teContingencia: chave += u'2'; break;
    case TpcnTipoEmissao::teFSDA: chave += u'5'; break;
    case TpcnTipoEmissao::teSVCAN: chave += u'6'; break;
    case TpcnTipoEmissao::teSVCRS: chave += u'7'; break;
    default: chave += u'0'; break;
    }

    chave += exterior ? QString(14, u'0') : FNFe.Dest.CNPJCPF.trimmed().rightJustified(14, u'0');
    // The total in cents: Currency holds four decimals, so two more places are rounded half up.
    const qint64 centavos = (FNFe.Total.ICMSTot.vNF.raw() + (FNFe.Total.ICMSTot.vNF.raw() >= 0 ? 50 : -50)) / 100;
    // A total of 1234.56 is held as 12345600, becomes 123456 cents and enters the key as
    // 00000000123456.
    chave += QString::number(centavos).rightJustified(14, u'0');
    chave += FNFe.Total.ICMSTot.vICMS.raw() != 0 ? u'1' : u'2';
    chave += FNFe.Total.ICMSTot.vST.raw() != 0 ? u'1' : u'2';
    chave += FNFe.Ide.dEmi.toString(QStringLiteral("dd"));

    const QString digitos = somenteDigitos(chave);
    static const char pesos[] = "43298765432987654329876543298765432";
    int dv = 0;
    // The weights cover exactly 35 digits, so a shorter key skips the sum and keeps 0.
    if (digitos.size() >= 35) {
        int soma = 0;
        for (int i = 0; i < 35; ++i)
            soma += (digitos.at(i).unicode() - u'0') * (pesos[i] - '0');
        const int r = soma % 11;
        // A sum of 350 leaves 9 and gives the digit 2. Remainders 0 and 1 would give 11 and 10,
        // which do not fit in one digit, so both become 0.
        dv = (r == 0 || r == 1) ? 0 : 11 - r;
    }
    return chave + QString::number(dv);
}

} // namespace quorel
