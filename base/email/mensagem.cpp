/*
 * Checks an e-mail and writes it out as one block of MIME text. prepararMensagem trims and
 * validates the addresses and loads attachment files; montarMime relies on that and only formats.
 * Headers are folded by dobrar or cabecalhoComParametros, text goes through quotedPrintable and
 * attachments through base64EmLinhas. multipart wraps from the inside out: first the text and HTML
 * alternatives, then that body together with the attachments. Nothing is remembered between calls,
 * so the same message, date and seed give the same bytes.
 */
#include "base/email/mensagem.h"

#include "base/errors.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

namespace quorel::email {

namespace {

constexpr int kColunas = 78;
// Raw bytes of one encoded word: 39 bytes are 52 Base64 characters, 64 with "=?UTF-8?B?" and
// "?=", so a folded line stays within the 76 columns encoded words may use.
constexpr int kBytesPorPalavra = 39;

bool asciiImprimivel(const QString& s)
{
    // An empty string passes. Tabs and line breaks do not, since they lie below 0x20.
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return true;
}

// Line breaks and other controls would end a header early (and let a typed text add headers).
QString semControles(const QString& s)
{
    QString r;
    r.reserve(s.size());
    // Each control becomes one blank, so CR LF in the middle of a text leaves two blanks and the
    // words around it stay apart.
    for (QChar c : s)
        r += (c.unicode() < 0x20 || c.unicode() == 0x7F) ? QChar(u' ') : c;
    return r.trimmed();
}

// One header, its pieces separated by blanks, a new line begun where the next piece would pass
// the column limit.
QByteArray dobrar(const QByteArray& nome, const QList<QByteArray>& partes)
{
    QByteArray r = nome + ':';
    qsizetype coluna = r.size();
    bool primeira = true;
    for (const QByteArray& p : partes) {
        // At column 70 a piece of 7 still fits (70 + 1 + 7 = 78), while one of 8 starts a new
        // line. The first piece stays beside the header name whatever its length, and a piece is
        // never cut.
        if (!primeira && coluna + 1 + p.size() > kColunas) {
            r += "\r\n";
            coluna = 0;
        }
        // This blank does two jobs: it separates pieces on one line and, after a CR LF, marks the
        // new line as a continuation of the same header.
        r += ' ' + p;
        coluna += 1 + p.size();
        primeira = false;
    }
    return r + "\r\n";
}

// RFC 2047 words of a text, each holding whole characters.
QList<QByteArray> palavrasCodificadas(const QString& texto)
{
    QList<QByteArray> r;
    QByteArray atual;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        qsizetype n = 1;
        // A character outside the basic plane takes two UTF-16 units. Both must be converted
        // together, or each half would be encoded as an invalid character.
        if (texto[i].isHighSurrogate() && i + 1 < texto.size()) n = 2;
        const QByteArray car = texto.mid(i, n).toUtf8();
        i += n - 1;
        // Measured in UTF-8 bytes: with 38 collected, a two-byte letter would make 40, so the word
        // closes at 38 and the letter opens the next one.
        if (atual.size() + car.size() > kBytesPorPalavra) {
            r << "=?UTF-8?B?" + atual.toBase64() + "?=";
            atual.clear();
        }
        atual += car;
    }
    // An empty text still gives one word with no content, so the result always has at least one
    // piece.
    if (!atual.isEmpty() || r.isEmpty()) r << "=?UTF-8?B?" + atual.toBase64() + "?=";
    return r;
}

// A display name as a phrase: quoted ASCII, or encoded words.
QList<QByteArray> frase(const QString& nome)
{
    const QString n = semControles(nome);
    if (asciiImprimivel(n)) {
        QString q = n;
        // Back-slashes are doubled first. In the other order, those added in front of the quotes
        // would be doubled too and the quotes would end the phrase.
        q.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        return {'"' + q.toLatin1() + '"'};
    }
    return palavrasCodificadas(n);
}

QByteArray cabecalhoEnderecos(const QByteArray& nome, const QStringList& enderecos)
{
    QList<QByteArray> partes;
    for (qsizetype i = 0; i < enderecos.size(); ++i)
        partes << enderecos[i].trimmed().toLatin1() + (i + 1 < enderecos.size() ? "," : "");
    return dobrar(nome, partes);
}

// A file name fit for a header parameter: no controls, quotes or back-slashes.
QString nomeSeguro(const QString& nome)
{
    QString r = semControles(nome);
    // With quotes and back-slashes gone, parametro can put the name between quotes without
    // escaping anything.
    r.replace(u'"', u'_').replace(u'\\', u'_');
    return r.isEmpty() ? QStringLiteral("anexo") : r;
}

// A parameter of Content-Type or Content-Disposition, as one or more "; name=value" pieces for
// folded lines: a short ASCII value quoted, anything else in RFC 2231 form (UTF-8, %XX escapes),
// continued over several pieces when long.
QList<QByteArray> parametro(const QByteArray& nome, const QString& valor)
{
    if (asciiImprimivel(valor) && valor.size() <= 60) return {nome + "=\"" + valor.toLatin1() + '"'};
    QList<QByteArray> pedacos {QByteArray()};
    for (const char c : valor.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        const bool livre = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || QByteArrayView("!#$&+-.^_`|~").contains(c);
        // Works byte by byte on the UTF-8 form: a letter encoded as the bytes C3 A3 becomes
        // %C3%A3.
        const QByteArray esc = livre ? QByteArray(1, c) : '%' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
        // The whole escape is measured before it is added, so a %XX is never split: a segment of
        // 46 plus 3 would be 49, and the escape opens a new segment.
        if (pedacos.last().size() + esc.size() > 48) pedacos << QByteArray();
        pedacos.last() += esc;
    }
    // A value that fits one segment uses the plain extended form, name*=, without a segment
    // number.
    if (pedacos.size() == 1) return {nome + "*=UTF-8''" + pedacos[0]};
    QList<QByteArray> r;
    // Segments are numbered from zero (name*0*=, name*1*=), and only the first carries the
    // character set; the receiver joins them in number order.
    for (qsizetype i = 0; i < pedacos.size(); ++i)
        r << nome + '*' + QByteArray::number(i) + "*=" + (i == 0 ? "UTF-8''" : "") + pedacos[i];
    return r;
}

// "Name: value;" then each parameter on a line of its own.
QByteArray cabecalhoComParametros(const QByteArray& nome, const QByteArray& valor, const QList<QByteArray>& parametros)
{
    QByteArray r = nome + ": " + valor;
    for (const QByteArray& p : parametros)
        r += ";\r\n " + p;
    return r + "\r\n";
}

QByteArray parteTexto(const QString& texto, const char* subtipo)
{
    return QByteArray("Content-Type: text/") + subtipo + "; charset=UTF-8\r\n"
        + "Content-Transfer-Encoding: quoted-printable\r\n\r\n" + quotedPrintable(texto.toUtf8());
}

QByteArray parteAnexo(const Anexo& a)
{
    const QString nome = nomeSeguro(a.nome);
    // A type given by the caller wins. Otherwise it comes from the cleaned name's extension, so
    // the type and the name sent always agree.
    const QByteArray tipo = a.tipo.isEmpty() ? tipoMimeDoNome(nome) : a.tipo.toLatin1();
    QByteArray r = cabecalhoComParametros("Content-Type", tipo, parametro("name", nome));
    r += "Content-Transfer-Encoding: base64\r\n";
    r += cabecalhoComParametros("Content-Disposition", a.embutido ? "inline" : "attachment", parametro("filename", nome));
    if (!a.titulo.trimmed().isEmpty()) r += codificarCabecalho("Content-Description", a.titulo);
    return r + "\r\n" + base64EmLinhas(a.conteudo);
}

QByteArray multipart(const QByteArray& subtipo, const QByteArray& limite, const QList<QByteArray>& partes)
{
    // The result opens with its own Content-Type header and the blank line that ends the headers.
    // That lets it serve both as a nested part and as the tail of the message's own headers.
    QByteArray r = cabecalhoComParametros("Content-Type", "multipart/" + subtipo, {"boundary=\"" + limite + '"'}) + "\r\n";
    for (const QByteArray& p : partes) {
        r += "--" + limite + "\r\n" + p;
        // A boundary counts only at the start of a line, so a part without a final line break gets
        // one here.
        if (!r.endsWith("\r\n")) r += "\r\n";
    }
    // The two extra hyphens mark the last boundary; without them a reader would expect another
    // part.
    return r + "--" + limite + "--\r\n";
}

QString dominio(const QString& endereco)
{
    const qsizetype p = endereco.lastIndexOf(u'@');
    return p < 0 ? QStringLiteral("localhost") : endereco.mid(p + 1);
}

} // namespace

bool enderecoValido(const QString& endereco)
{
    // Exactly one "@" is possible. The domain may not begin with a dot but needs none, so a bare
    // host name passes. The printable test below also stops a final line feed, which "$" alone
    // would let through.
    static const QRegularExpression forma(QStringLiteral(R"(^[^@\s<>(),;:"\[\]\\]+@[^@\s<>(),;:"\[\]\\.][^@\s<>(),;:"\[\]\\]*$)"));
    return asciiImprimivel(endereco) && forma.match(endereco).hasMatch() && !endereco.endsWith(u'.');
}

QStringList destinatariosEnvelope(const Mensagem& m)
{
    QStringList r;
    for (const QStringList* lista : {&m.para, &m.cc, &m.cco})
        for (const QString& e : *lista) {
            const QString t = e.trimmed();
            // The first place an address appears wins, so one present in both To and Cc is kept at
            // its To position and gets the message once.
            if (!t.isEmpty() && !r.contains(t, Qt::CaseInsensitive)) r << t;
        }
    return r;
}

Mensagem prepararMensagem(Mensagem m)
{
    auto limpar = [](QStringList& lista) {
        QStringList r;
        for (const QString& e : lista)
            if (!e.trimmed().isEmpty()) r << e.trimmed();
        lista = r;
    };
    // Must run before the checks below: a list holding only blanks then counts as empty, and what
    // is validated is exactly what montarMime writes.
    limpar(m.para);
    limpar(m.cc);
    limpar(m.cco);
    limpar(m.responderPara);
    m.remetente = m.remetente.trimmed();
    if (m.remetente.isEmpty()) throw Erro(QStringLiteral("Informe o endereço do remetente do e-mail."));
    if (!enderecoValido(m.remetente))
        throw Erro(QStringLiteral("Endereço de e-mail do remetente inválido: \"%1\".").arg(m.remetente));
    // Reply-To does not count here, since it receives nothing.
    if (destinatariosEnvelope(m).isEmpty()) throw Erro(QStringLiteral("Informe ao menos um destinatário do e-mail."));
    for (const QStringList* lista : {&m.para, &m.cc, &m.cco, &m.responderPara})
        for (const QString& e : *lista)
            if (!enderecoValido(e)) throw Erro(QStringLiteral("Endereço de e-mail inválido: \"%1\".").arg(e));
    for (Anexo& a : m.anexos) {
        // Bytes already present win over the path. The file is read into this function's own copy
        // of the message, so the caller's attachment stays unread.
        if (a.conteudo.isEmpty() && !a.arquivo.isEmpty()) {
            QFile f(a.arquivo);
            if (!f.exists()) throw Erro(QStringLiteral("Arquivo anexo não encontrado: %1").arg(a.arquivo));
            if (!f.open(QIODevice::ReadOnly))
                throw Erro(QStringLiteral("Não foi possível ler o arquivo anexo: %1").arg(a.arquivo));
            a.conteudo = f.readAll();
        }
        if (a.nome.trimmed().isEmpty()) a.nome = a.arquivo.isEmpty() ? QStringLiteral("anexo") : QFileInfo(a.arquivo).fileName();
    }
    return m;
}

QByteArray codificarCabecalho(const QByteArray& nome, const QString& valor)
{
    // Cleaned before the ASCII test, so a plain subject with a line break in it stays readable
    // text instead of becoming encoded words.
    const QString v = semControles(valor);
    if (asciiImprimivel(v)) {
        QList<QByteArray> partes;
        // Split at every blank, so runs of blanks come back as they were.
        for (const QString& p : v.split(u' '))
            partes << p.toLatin1();
        return dobrar(nome, partes);
    }
    return dobrar(nome, palavrasCodificadas(v));
}

QByteArray quotedPrintable(const QByteArray& utf8)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray texto = utf8;
    // CR LF pairs go first; otherwise the second replacement would turn each pair into two line
    // breaks.
    texto.replace("\r\n", "\n").replace('\r', '\n');
    const QList<QByteArray> linhas = texto.split('\n');
    QByteArray r;
    r.reserve(texto.size() * 11 / 10 + 16);
    for (qsizetype n = 0; n < linhas.size(); ++n) {
        const QByteArray& linha = linhas[n];
        QByteArray saida;
        qsizetype coluna = 0;
        for (qsizetype i = 0; i < linha.size(); ++i) {
            const auto c = static_cast<unsigned char>(linha[i]);
            // A blank or tab at the end of a line is written as =20 or =09, because mail systems
            // may strip trailing blanks.
            const bool ultimo = i + 1 == linha.size();
            QByteArray pedaco;
            // A dot opening a line is encoded, so no transport's dot handling can touch it.
            const bool literal = (c >= 33 && c <= 126 && c != '=' && !(c == '.' && coluna == 0))
                || ((c == ' ' || c == '\t') && !ultimo);
            if (literal)
                pedaco = QByteArray(1, static_cast<char>(c));
            else
                pedaco = QByteArray("=") + hex[c >> 4] + hex[c & 15];
            // 76 columns at most, the soft break's "=" included.
            if (coluna + pedaco.size() > (ultimo ? 76 : 75)) {
                // At column 73 a three-character escape would reach 76, leaving no room for the
                // soft break's "=", so it moves to the next line. As the last character of the
                // line it needs no such mark and may fill column 76.
                saida += "=\r\n";
                coluna = 0;
                // This dot was judged when it was not at column 0; the soft break has just put it
                // there.
                if (c == '.') pedaco = "=2E";
            }
            saida += pedaco;
            coluna += pedaco.size();
        }
        r += saida;
        if (n + 1 < linhas.size()) r += "\r\n";
    }
    // The last line gets its CR LF here, so even an empty text gives one line break.
    return r + "\r\n";
}

QByteArray base64EmLinhas(const QByteArray& dados)
{
    const QByteArray b = dados.toBase64();
    QByteArray r;
    r.reserve(b.size() + b.size() / 76 * 2 + 2);
    // 76 is a multiple of 4, so no Base64 group is split between lines. Empty input gives no lines
    // at all.
    for (qsizetype i = 0; i < b.size(); i += 76)
        r += b.mid(i, 76) + "\r\n";
    return r;
}

QByteArray dataRfc5322(const QDateTime& data)
{
    static const char* const dias[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const meses[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Qt counts weekdays from Monday = 1 and months from 1, hence the "- 1" below. The date must
    // be valid, as an invalid one yields 0 for both.
    const QDate d = data.date();
    const QTime t = data.time();
    const int deslocamento = data.offsetFromUtc() / 60;
    // The sign is written apart from the digits: an offset of -12600 seconds is -210 minutes,
    // printed as "-", 210 / 60 = "03" and 210 % 60 = "30".
    const int abs = deslocamento < 0 ? -deslocamento : deslocamento;
    return QStringLiteral("%1, %2 %3 %4 %5:%6:%7 %8%9%10")
        .arg(QString::fromLatin1(dias[d.dayOfWeek() - 1]))
        .arg(d.day(), 2, 10, QChar(u'0'))
        .arg(QString::fromLatin1(meses[d.month() - 1]))
        .arg(d.year())
        .arg(t.hour(), 2, 10, QChar(u'0'))
        .arg(t.minute(), 2, 10, QChar(u'0'))
        .arg(t.second(), 2, 10, QChar(u'0'))
        .arg(QChar(deslocamento < 0 ? u'-' : u'+'))
        .arg(abs / 60, 2, 10, QChar(u'0'))
        .arg(abs % 60, 2, 10, QChar(u'0'))
        .toLatin1();
}

QByteArray tipoMimeDoNome(const QString& nome)
{
    static const QList<std::pair<const char*, const char*>> tipos = {
        {"xml", "application/xml"},
        {"pdf", "application/pdf"},
        {"zip", "application/zip"},
        {"txt", "text/plain"},
        {"csv", "text/csv"},
        {"htm", "text/html"},
        {"html", "text/html"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"rem", "text/plain"},
        {"ret", "text/plain"},
    };
    // Only the text after the last dot counts, in lower case, so "nota.v2.XML" is found as xml. A
    // name without a known extension falls through to the generic binary type.
    const QString ext = QFileInfo(nome).suffix().toLower();
    for (const auto& [e, t] : tipos)
        if (ext == QLatin1String(e)) return t;
    return "application/octet-stream";
}

QByteArray montarMime(const Mensagem& m, const QDateTime& data, const QByteArray& semente)
{
    // The digest is 40 hex digits: the first 20 go into the boundaries and the last 20 into the
    // Message-ID.
    const QByteArray marca = QCryptographicHash::hash(QByteArray(semente + dataRfc5322(data)), QCryptographicHash::Sha1).toHex();
    // "=_" cannot occur in quoted-printable or Base64 output, so an encoded body can never contain
    // a boundary. The final letter keeps the nested boundary distinct from the outer one.
    const QByteArray limiteMisto = "=_quorel_" + marca.left(20) + "_m";
    const QByteArray limiteAlternativo = "=_quorel_" + marca.left(20) + "_a";

    QByteArray r;
    r += "Date: " + dataRfc5322(data) + "\r\n";
    QList<QByteArray> de;
    if (!m.nomeRemetente.trimmed().isEmpty()) de << frase(m.nomeRemetente);
    // The angle brackets are needed only when a display name stands in front of the address.
    de << (m.nomeRemetente.trimmed().isEmpty() ? m.remetente.toLatin1() : "<" + m.remetente.toLatin1() + ">");
    r += dobrar("From", de);
    // No header is written for cco: those recipients appear only in the envelope, so the others
    // cannot see them.
    if (!m.para.isEmpty()) r += cabecalhoEnderecos("To", m.para);
    if (!m.cc.isEmpty()) r += cabecalhoEnderecos("Cc", m.cc);
    if (!m.responderPara.isEmpty()) r += cabecalhoEnderecos("Reply-To", m.responderPara);
    r += codificarCabecalho("Subject", m.assunto);
    r += "Message-ID: <" + marca.mid(20, 20) + "." + QByteArray::number(data.toMSecsSinceEpoch()) + "@"
        + dominio(m.remetente).toLatin1() + ">\r\n";
    if (m.prioridadeAlta) r += "X-Priority: 1 (Highest)\r\nImportance: high\r\n";
    if (m.confirmarLeitura) r += "Disposition-Notification-To: " + m.remetente.toLatin1() + "\r\n";
    r += "MIME-Version: 1.0\r\n";

    QByteArray corpo;
    // With neither body filled in, an empty plain-text part is sent, so the message always has a
    // body.
    const bool temHtml = !m.html.isEmpty();
    if (temHtml && !m.texto.isEmpty())
        corpo = multipart("alternative", limiteAlternativo, {parteTexto(m.texto, "plain"), parteTexto(m.html, "html")});
    else if (temHtml)
        corpo = parteTexto(m.html, "html");
    else
        corpo = parteTexto(m.texto, "plain");

    // corpo begins with its own Content-Type header, so it follows directly on the headers above,
    // with no blank line between.
    if (m.anexos.isEmpty()) return r + corpo;
    QList<QByteArray> partes {corpo};
    for (const Anexo& a : m.anexos)
        partes << parteAnexo(a);
    return r + multipart("mixed", limiteMisto, partes);
}

} // namespace quorel::email
