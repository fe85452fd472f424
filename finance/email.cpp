#include "finance/email.h"

#include "app/dados.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <curl/curl.h>
#include <thread>

namespace quorel::financeiro {

namespace {

// The headers and the text, read by libcurl through its MIME builder.
QByteArray cabecalho(const QString& nome, const QString& valor)
{
    return (nome + QStringLiteral(": ") + valor).toUtf8();
}

// "=?UTF-8?B?...?=" when the text is not plain ASCII.
QString codificado(const QString& texto)
{
    for (const QChar c : texto)
        if (c.unicode() > 127)
            return QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(texto.toUtf8().toBase64()) + QStringLiteral("?=");
    return texto;
}

QString enviarAgora(const TEmail& conta, const MensagemEmail& m, int segundos)
{
    CURL* curl = curl_easy_init();
    if (!curl)
        return QStringLiteral("Não foi possível iniciar o envio de e-mail.");
    const QString porta = conta.porta.trimmed().isEmpty() ? (conta.SSL ? QStringLiteral("465") : QStringLiteral("587")) : conta.porta.trimmed();
    const QByteArray url = ((conta.SSL ? QStringLiteral("smtps://") : QStringLiteral("smtp://")) + conta.servidor.trimmed() + u':' + porta).toUtf8();
    const QByteArray usuario = conta.usuario.trimmed().toUtf8();
    const QByteArray senha = conta.Senha.toUtf8();
    const QByteArray de = QByteArray("<") + usuario + '>';
    const QByteArray para = QByteArray("<") + m.para.trimmed().toUtf8() + '>';
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, usuario.constData());
    if (!senha.isEmpty())
        curl_easy_setopt(curl, CURLOPT_PASSWORD, senha.constData());
    if (conta.TLS)
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, de.constData());
    curl_slist* destinatarios = curl_slist_append(nullptr, para.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, destinatarios);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(segundos));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(segundos * 2));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);

    QList<QByteArray> guardados { cabecalho(QStringLiteral("From"), conta.usuario.trimmed()),
                                  cabecalho(QStringLiteral("To"), m.para.trimmed()),
                                  cabecalho(QStringLiteral("Subject"), codificado(m.assunto)),
                                  cabecalho(QStringLiteral("Date"), QDateTime::currentDateTime().toString(Qt::RFC2822Date)) };
    curl_slist* cab = nullptr;
    for (const QByteArray& h : guardados)
        cab = curl_slist_append(cab, h.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, cab);
    curl_mime* mime = curl_mime_init(curl);
    curl_mimepart* texto = curl_mime_addpart(mime);
    const QByteArray corpo = m.texto.toUtf8();
    curl_mime_data(texto, corpo.constData(), size_t(corpo.size()));
    curl_mime_type(texto, "text/plain; charset=UTF-8");
    curl_mime_encoder(texto, "quoted-printable");
    QList<QByteArray> nomes;
    for (const AnexoEmail& a : m.anexos) {
        curl_mimepart* p = curl_mime_addpart(mime);
        curl_mime_data(p, a.dados.constData(), size_t(a.dados.size()));
        nomes << a.nome.toUtf8() << a.tipo.toUtf8();
        curl_mime_filename(p, nomes[nomes.size() - 2].constData());
        curl_mime_type(p, nomes.last().constData());
        curl_mime_encoder(p, "base64");
    }
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    const CURLcode r = curl_easy_perform(curl);
    QString erro;
    if (r != CURLE_OK)
        erro = QStringLiteral("Não foi possível enviar o e-mail: ") + QString::fromUtf8(curl_easy_strerror(r));
    curl_mime_free(mime);
    curl_slist_free_all(cab);
    curl_slist_free_all(destinatarios);
    curl_easy_cleanup(curl);
    return erro;
}

} // namespace

bool emailConfigurado(const TEmail& conta)
{
    return !conta.servidor.trimmed().isEmpty() && !conta.usuario.trimmed().isEmpty();
}

QString enviarEmail(const TEmail& conta, const MensagemEmail& mensagem, int segundos)
{
    if (!emailConfigurado(conta))
        return QStringLiteral("O e-mail da empresa não está configurado.");
    // The exchange runs on its own thread; the window keeps painting meanwhile.
    std::atomic<bool> pronto { false };
    QString erro;
    std::thread t([&] {
        erro = enviarAgora(conta, mensagem, segundos);
        pronto = true;
    });
    while (!pronto) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(5);
    }
    t.join();
    return erro;
}

} // namespace quorel::financeiro
