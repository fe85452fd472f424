/*
 * Converts CF-e XML between bytes and text, moves signature values between the model and the
 * generic writer or reader, and handles whole files. declaraUtf8 decides in both directions:
 * whether a declaration must be added on writing, and which decoding applies on reading. The
 * functions keep no state between calls, and file failures surface as Erro.
 */
#include "fiscal/sat/cfe_comum.h"

#include "base/errors.h"
#include "base/textcodec.h"

#include <QFile>
#include <QSaveFile>
#include <QRegularExpression>

namespace quorel::cfe::detalhe {

bool declaraUtf8(const QByteArray& texto)
{
    static const QRegularExpression re(QStringLiteral("encoding.*utf-8"),
                                       QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so the cut at 50 bytes cannot break the decoding
    // whatever the real encoding is.
    return re.match(QString::fromLatin1(texto.left(50))).hasMatch();
}

QByteArray comDeclaracaoUtf8(const QString& xml)
{
    const QByteArray utf8 = xml.toUtf8();
    if (declaraUtf8(utf8)) return utf8;
    return kDeclaracaoUtf8.toUtf8() + utf8;
}

QString textoParaLeitura(const QByteArray& valor, bool removerDeclaracaoUtf8)
{
    if (!removerDeclaracaoUtf8 || !declaraUtf8(valor)) return deAnsi(valor);
    QString texto = QString::fromUtf8(valor);
    // The byte order mark has to go first, or the test for "<?xml" would fail and the declaration
    // would stay in the text.
    if (texto.startsWith(u'\xFEFF')) texto.remove(0, 1);
    if (texto.startsWith(u"<?xml")) {
        const qsizetype fim = texto.indexOf(u"?>");
        if (fim >= 0) texto.remove(0, fim + 2);
    }
    return texto;
}

// Compares with '0' to '9' rather than using isDigit, which also accepts digits of other scripts.
// A key such as "CFe3519" becomes "3519".
QString digitos(const QString& s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        if (c >= u'0' && c <= u'9') r.append(c);
    return r;
}

QString versaoTexto(const Currency& v)
{
    return v.toString(2);
}

void escreverAssinatura(TGerador& g, TSignature& assinatura, TpcnTagAssinatura quando, const QString& chave)
{
    // A signature with only some of its three values is neither complete nor empty, so both
    // conditional options leave it out; only taSempre writes it.
    const bool completa = !assinatura.DigestValue.isEmpty() && !assinatura.SignatureValue.isEmpty()
        && !assinatura.X509Certificate.isEmpty();
    const bool vazia = assinatura.DigestValue.isEmpty() && assinatura.SignatureValue.isEmpty()
        && assinatura.X509Certificate.isEmpty();
    bool escrever = false;
    switch (quando) {
    case TpcnTagAssinatura::taSempre: escrever = true; break;
    case TpcnTagAssinatura::taNunca: escrever = false; break;
    case TpcnTagAssinatura::taSomenteSeAssinada: escrever = completa; break;
    case TpcnTagAssinatura::taSomenteParaNaoAssinada: escrever = vazia; break;
    }
    if (!escrever) return;
    assinatura.URI = digitos(chave);
    assinatura.Gerador.Opcoes.IdentarXML = g.Opcoes.IdentarXML;
    // Problems found by the signature's own writer are passed on as alerts, and the text is still
    // appended.
    if (!assinatura.GerarXML()) g.ListaDeAlertas.append(assinatura.Gerador.ListaDeAlertas);
    g.wTexto(assinatura.Gerador.ArquivoFormatoXML);
}

void lerAssinatura(TLeitor& leitor, TSignature& assinatura)
{
    leitor.Grupo = leitor.Arquivo;
    assinatura.URI = leitor.rAtributo(QStringLiteral("Reference URI="));
    assinatura.DigestValue = leitor.rCampo(tcStr, QStringLiteral("DigestValue")).toString();
    assinatura.SignatureValue = leitor.rCampo(tcStr, QStringLiteral("SignatureValue")).toString();
    assinatura.X509Certificate = leitor.rCampo(tcStr, QStringLiteral("X509Certificate")).toString();
}

QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(caminho, f.errorString()));
    return f.readAll();
}

void gravarArquivo(const QString& caminho, const QByteArray& bytes)
{
    // Written aside and renamed over the target: a failure never leaves half a document.
    QSaveFile f(caminho);
    // The order matters: commit is reached only after every byte was accepted, and a QSaveFile
    // destroyed without commit leaves the existing target untouched.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(caminho, f.errorString()));
}

} // namespace quorel::cfe::detalhe
