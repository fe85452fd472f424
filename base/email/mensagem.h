#pragma once
// An e-mail message and its MIME text (RFC 5322 headers, RFC 2045-2047 bodies, RFC 2231 file
// names). Everything is UTF-8: subject, names and file names outside ASCII travel as encoded
// words, text bodies as quoted-printable, attachments as Base64. The text is built whole before
// the connection opens, so what the server receives is exactly what montarMime returned.
//
// Lines stay within 78 columns, and a line break typed in a subject or a name never opens a header.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorel::email {

struct Anexo {
    QString nome; // the name the recipient sees; empty: the file name of `arquivo`
    QByteArray conteudo; // the bytes; when empty and `arquivo` is set, the file is read at send time
    QString arquivo; // full path of a file to attach
    QString titulo; // Content-Description, optional
    bool embutido = false; // Content-Disposition "inline" instead of "attachment"
    QString tipo; // MIME type; empty: taken from the name's extension
};

struct Mensagem {
    QString remetente; // sender address; empty: the account's user
    QString nomeRemetente; // sender display name
    QStringList para, cc, cco, responderPara;
    QString assunto;
    QString texto; // plain-text body
    QString html; // HTML body; with `texto` too, both go as alternatives
    QList<Anexo> anexos;
    bool confirmarLeitura = false; // Disposition-Notification-To the sender
    bool prioridadeAlta = false;

    void anexar(const QByteArray& conteudo, const QString& nome) { anexos.append({nome, conteudo, {}, {}, false, {}}); }
    void anexarArquivo(const QString& caminho, const QString& titulo = {}, bool embutido = false)
    {
        anexos.append({{}, {}, caminho, titulo, embutido, {}});
    }
};

// Addresses: "user@domain", without blanks, angle brackets or line breaks. Display names are
// never part of an address here.
bool enderecoValido(const QString& endereco);

// The recipients of the envelope: To, Cc and Bcc in that order, each address once (compared
// without case), trimmed.
QStringList destinatariosEnvelope(const Mensagem& m);

// Checks the message (a valid sender, at least one recipient, every address valid) and reads
// the attachment files; raises quorel::Erro with the Portuguese reason.
Mensagem prepararMensagem(Mensagem m);

// The whole message, CR LF line ends, ready for the DATA phase (no dot-stuffing: the transport
// does it). `data` goes into the Date header; `semente` makes the MIME boundaries and the
// Message-ID (tests pass a fixed one). Attachments must have been read (prepararMensagem).
QByteArray montarMime(const Mensagem& m, const QDateTime& data, const QByteArray& semente);

// Encoders, exposed for the tests.
// A header value: ASCII text as it is, anything else as RFC 2047 "=?UTF-8?B?...?=" words
// (each at most 75 characters, never splitting a character), folded to 78-column lines.
QByteArray codificarCabecalho(const QByteArray& nome, const QString& valor);
QByteArray quotedPrintable(const QByteArray& utf8);
// Base64 in lines of 76 characters, each ended by CR LF.
QByteArray base64EmLinhas(const QByteArray& dados);
// RFC 5322 date: "Tue, 05 Mar 2024 14:03:09 -0300" (English names whatever the locale).
QByteArray dataRfc5322(const QDateTime& data);
// MIME type from a file name's extension (xml, pdf, zip, txt, csv, html, png, jpg...).
QByteArray tipoMimeDoNome(const QString& nome);

} // namespace quorel::email
