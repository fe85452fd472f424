/*
 * Sends one message over SMTP with libcurl, trying again after passing failures. enviarEmail
 * checks the message and builds its text once, then umaConexao makes one connection per attempt.
 * During it libcurl calls back: aoLer hands over the text, aoDepurar reads commands and answers to
 * report progress and keep the first refusal, and aoProgredir stops the transfer when asked. All
 * of them share one Sessao, whose per-connection fields are reset before each attempt. falhar
 * turns a failed transfer into an ErroEmail, whose transitorio() decides whether another attempt
 * follows.
 */
#include "base/email/smtp.h"

#include "base/libcurl.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace quorel::email {

// Text that is not a number from 1 to 65535 falls back to the usual port. ssl is looked at first,
// so with both boxes ticked the answer is 465.
int ContaSmtp::portaEfetiva() const
{
    bool ok = false;
    const int p = porta.trimmed().toInt(&ok);
    if (ok && p > 0 && p < 65536) return p;
    return ssl ? 465 : (tls ? 587 : 25);
}

QString textoEtapa(EtapaEmail etapa)
{
    // The two steps without a text give an empty string, so a caller showing these texts has to
    // expect that.
    switch (etapa) {
    case EtapaEmail::Inicio: return QStringLiteral("Enviar Email: Iniciando processo de envio.");
    case EtapaEmail::Cabecalho: return QStringLiteral("Enviar Email: Configurando o cabeçalho do e-mail.");
    case EtapaEmail::Login: return QStringLiteral("Enviar Email: Logando no servidor de e-mail.");
    case EtapaEmail::InicioEnvios: return QStringLiteral("Enviar Email: Iniciando os envios.");
    case EtapaEmail::Destinatarios: return QStringLiteral("Enviar Email: Processando lista de destinatários.");
    case EtapaEmail::CC: return QStringLiteral("Enviar Email: Processando lista CC.");
    case EtapaEmail::BCC: return QStringLiteral("Enviar Email: Processando lista BCC.");
    case EtapaEmail::ResponderPara: return QStringLiteral("Enviar Email: Processando lista ReplyTo.");
    case EtapaEmail::EnviandoDados: return QStringLiteral("Enviar Email: Enviando dados.");
    case EtapaEmail::Logout: return QStringLiteral("Enviar Email: Fazendo Logout no servidor de e-mail.");
    case EtapaEmail::Concluido: return QStringLiteral("Enviar Email");
    case EtapaEmail::PartesMime:
    case EtapaEmail::Erro: break;
    }
    return {};
}

namespace {

// The name we greet the server with: this computer's, when it is a plain host name.
QByteArray nomeSaudacao()
{
    const QString n = QSysInfo::machineHostName();
    // A name with an underscore or accents does not match and gives "localhost". The result goes
    // into the URL's path, so it must hold nothing that needs escaping there.
    static const QRegularExpression valido(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    return valido.match(n).hasMatch() ? n.toLatin1() : QByteArray("localhost");
}

// What one connection saw: the commands it sent and the server's answers, turned into steps.
struct Sessao {
    // The pointers are borrowed and must outlive the connection. comando reads mensagem without a
    // null test, so it has to be set before connecting.
    const Mensagem* mensagem = nullptr;
    const ProgressoEmail* progresso = nullptr;
    const std::atomic<bool>* abandonar = nullptr;
    QByteArray dados;
    // How much of dados has been handed over; only a new attempt sets it back to 0.
    qsizetype lidos = 0;
    QByteArray ultimoComando; // "MAIL", "RCPT", "DATA", "EHLO", ... (never the credentials)
    QByteArray ultimoDestinatario;
    QByteArray ultimaResposta; // the last complete answer line
    bool dadosEnviados = false; // the end of the data was sent
    // The first refusal (4xx/5xx) of the connection and what it answered: the library goes on
    // to say goodbye, so the last answer is not the one that matters.
    QByteArray respostaErro, comandoErro, destinatarioErro;
    bool dadosErro = false;
    int etapa = -1;

    // Steps only move forward in enum order, so ten To recipients report their step once. Going
    // back for a new attempt means lowering etapa by hand, as enviarEmail does.
    void avancar(EtapaEmail e)
    {
        if (static_cast<int>(e) <= etapa) return;
        etapa = static_cast<int>(e);
        if (progresso && *progresso) (*progresso)(e);
    }

    void comando(const QByteArray& linha)
    {
        const QByteArray palavra = linha.split(' ').value(0).toUpper();
        if (palavra.isEmpty()) return;
        ultimoComando = palavra.startsWith("RCPT") ? QByteArray("RCPT") : palavra;
        if (palavra == "MAIL") {
            avancar(EtapaEmail::InicioEnvios);
        } else if (palavra == "RCPT") {
            // Takes what stands between the first "<" and the last ">". Without both brackets the
            // address is left empty.
            const qsizetype a = linha.indexOf('<'), b = linha.lastIndexOf('>');
            ultimoDestinatario = a >= 0 && b > a ? linha.mid(a + 1, b - a - 1) : QByteArray();
            const QString d = QString::fromLatin1(ultimoDestinatario);
            // The same order as destinatariosEnvelope, so an address in both lists reports as To.
            // One found in neither visible list is taken as a blind copy.
            if (mensagem->para.contains(d, Qt::CaseInsensitive))
                avancar(EtapaEmail::Destinatarios);
            else if (mensagem->cc.contains(d, Qt::CaseInsensitive))
                avancar(EtapaEmail::CC);
            else
                avancar(EtapaEmail::BCC);
        } else if (palavra == "DATA") {
            // SMTP has no command for Reply-To, so its step is reported just before the data.
            if (!mensagem->responderPara.isEmpty()) avancar(EtapaEmail::ResponderPara);
            avancar(EtapaEmail::EnviandoDados);
        } else if (palavra == "QUIT") {
            avancar(EtapaEmail::Logout);
        }
    }
};

int aoDepurar(CURL*, curl_infotype tipo, char* dados, size_t tamanho, void* usuario)
{
    auto* s = static_cast<Sessao*>(usuario);
    // Message content and libcurl's own notes are skipped; only protocol lines matter. The return
    // value must be 0 for libcurl.
    if (tipo != CURLINFO_HEADER_OUT && tipo != CURLINFO_HEADER_IN) return 0;
    // The buffer has no ending zero, so its length must be passed on.
    const QByteArray texto(dados, static_cast<qsizetype>(tamanho));
    for (const QByteArray& l : texto.split('\n')) {
        const QByteArray linha = l.trimmed();
        if (linha.isEmpty()) continue;
        if (tipo == CURLINFO_HEADER_OUT) {
            s->comando(linha);
        } else {
            s->ultimaResposta = linha;
            const char c = linha.at(0);
            // The command and recipient are copied at this moment, because the QUIT that follows a
            // refusal overwrites ultimoComando. Later refusals and the further lines of a long one
            // are ignored.
            if ((c == '4' || c == '5') && s->respostaErro.isEmpty()) {
                s->respostaErro = linha;
                s->comandoErro = s->ultimoComando;
                s->destinatarioErro = s->ultimoDestinatario;
                s->dadosErro = s->dadosEnviados;
            }
        }
    }
    return 0;
}

size_t aoLer(char* destino, size_t tamanho, size_t n, void* usuario)
{
    auto* s = static_cast<Sessao*>(usuario);
    const qsizetype resta = s->dados.size() - s->lidos;
    // libcurl may offer less room than the text needs, so it calls again and lidos marks where to
    // go on. Once everything is handed over this gives 0, which libcurl takes as the end of the
    // upload.
    const qsizetype copia = std::min<qsizetype>(resta, static_cast<qsizetype>(tamanho * n));
    if (copia > 0) std::memcpy(destino, s->dados.constData() + s->lidos, static_cast<size_t>(copia));
    s->lidos += copia;
    // Set together with the last bytes, so a refusal arriving from then on is known to concern the
    // message itself.
    if (s->lidos == s->dados.size()) s->dadosEnviados = true;
    return static_cast<size_t>(copia);
}

int aoProgredir(void* usuario, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* s = static_cast<const Sessao*>(usuario);
    // Any value but 0 makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which falhar reports as
    // abandoned.
    return s->abandonar && s->abandonar->load() ? 1 : 0;
}

int codigoResposta(const QByteArray& linha)
{
    bool ok = false;
    // "550 5.1.1 ..." gives 550. An empty or unnumbered line gives 0, which falhar treats as no
    // refusal.
    const int c = linha.left(3).toInt(&ok);
    return ok ? c : 0;
}

[[noreturn]] void falhar(const Sessao& s, CURLcode rc, const char* detalhe, const ContaSmtp& conta)
{
    using T = ErroEmail::Tipo;
    // The first refusal is preferred, since the last line may merely be the server's answer to
    // QUIT.
    const QString resposta = QString::fromUtf8(s.respostaErro.isEmpty() ? s.ultimaResposta : s.respostaErro);
    const QString servidor = QStringLiteral("%1:%2").arg(conta.servidor.trimmed()).arg(conta.portaEfetiva());
    const QString extra = resposta.isEmpty() ? QString() : QStringLiteral("\r\nResposta do servidor: ") + resposta;
    // Causes that libcurl names exactly are settled first; the rest fall through to the server's
    // reply code.
    switch (rc) {
    case CURLE_ABORTED_BY_CALLBACK:
        throw ErroEmail(T::Abandonado, QStringLiteral("Envio de e-mail abandonado."));
    case CURLE_LOGIN_DENIED:
        throw ErroEmail(T::Login, QStringLiteral("O servidor de e-mail recusou o usuário ou a senha.") + extra, resposta);
    case CURLE_OPERATION_TIMEDOUT:
        throw ErroEmail(T::TempoEsgotado,
                        QStringLiteral("O servidor de e-mail %1 não respondeu a tempo.").arg(servidor), resposta);
    case CURLE_COULDNT_RESOLVE_HOST:
        throw ErroEmail(T::Conexao, QStringLiteral("Servidor de e-mail não encontrado: %1.").arg(conta.servidor.trimmed()));
    case CURLE_COULDNT_CONNECT:
        throw ErroEmail(T::Conexao, QStringLiteral("Não foi possível conectar ao servidor de e-mail %1.").arg(servidor));
    case CURLE_USE_SSL_FAILED:
        throw ErroEmail(T::Seguranca,
                        QStringLiteral("O servidor de e-mail %1 não oferece conexão segura (STARTTLS).").arg(servidor),
                        resposta);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
        throw ErroEmail(T::Seguranca,
                        QStringLiteral("Falha na conexão segura com o servidor de e-mail %1: %2")
                            .arg(servidor, QString::fromUtf8(detalhe)));
    default: break;
    }
    // Read from respostaErro and not from resposta, so a connection lost after ordinary answers
    // gives 0 and reaches the last throw.
    const int codigo = codigoResposta(s.respostaErro);
    if (codigo >= 500) {
        QString m;
        // The command refused decides the wording. MAIL and RCPT are tested before dadosErro, so
        // the text names the address whenever one was at fault.
        if (s.comandoErro == "RCPT")
            m = QStringLiteral("O servidor de e-mail recusou o destinatário %1.").arg(QString::fromLatin1(s.destinatarioErro));
        else if (s.comandoErro == "MAIL")
            m = QStringLiteral("O servidor de e-mail recusou o remetente %1.").arg(s.mensagem->remetente);
        else if (s.dadosErro)
            m = QStringLiteral("O servidor de e-mail recusou a mensagem.");
        else
            m = QStringLiteral("O servidor de e-mail recusou o envio.");
        throw ErroEmail(T::Recusa, m + extra, resposta);
    }
    // A 4xx is a refusal for the moment, so it shares the type Conexao with broken connections,
    // while a 5xx is a Recusa.
    if (codigo >= 400)
        throw ErroEmail(T::Conexao, QStringLiteral("O servidor de e-mail recusou o envio por ora.") + extra, resposta);
    throw ErroEmail(T::Conexao,
                    QStringLiteral("A conexão com o servidor de e-mail %1 foi interrompida.").arg(servidor)
                        + (detalhe && *detalhe ? QStringLiteral("\r\n") + QString::fromUtf8(detalhe) : QString()),
                    resposta);
}

// libcurl keeps only a pointer to this list, so it has to live until easy_perform returns. The
// strings themselves are copied by slist_append, so temporaries may be added.
struct Lista {
    curl_slist* l = nullptr;
    ~Lista() { libcurl::slist_free_all(l); }
    void add(const QByteArray& v) { l = libcurl::slist_append(l, v.constData()); }
};

void umaConexao(const ContaSmtp& conta, Sessao& s)
{
    CURL* c = libcurl::easy_init();
    if (!c) {
        const QString motivo = libcurl::erro();
        throw ErroEmail(ErroEmail::Tipo::Local, QStringLiteral("Não foi possível iniciar o envio de e-mail.") + (motivo.isEmpty() ? QString() : QStringLiteral("\r\n") + motivo));
    }
    struct Fim {
        CURL* c;
        ~Fim() { libcurl::easy_cleanup(c); }
    } fim {c};

    QString host = conta.servidor.trimmed();
    // An IPv6 address needs brackets in a URL, or its colons would be read as the port separator:
    // ::1 becomes [::1].
    if (host.contains(u':') && !host.startsWith(u'[')) host = u'[' + host + u']';
    // smtps encrypts from the first byte, while smtp starts in clear and may be upgraded by
    // STARTTLS. In an SMTP URL the path is the name used in the greeting.
    const QByteArray url = (conta.ssl ? QByteArray("smtps://") : QByteArray("smtp://")) + host.toUtf8() + ':'
        + QByteArray::number(conta.portaEfetiva()) + '/' + nomeSaudacao();
    const QByteArray de = '<' + s.mensagem->remetente.toLatin1() + '>';
    Lista rcpt;
    for (const QString& d : destinatariosEnvelope(*s.mensagem))
        rcpt.add('<' + d.toLatin1() + '>');
    const QByteArray usuario = conta.usuario.trimmed().toUtf8();
    const QByteArray senha = conta.senha.toUtf8();
    const QByteArray ca = conta.arquivoCertificadosCA.toLocal8Bit();
    // Some options take whole seconds, so the limit is rounded up: 1500 ms gives 2. The minimum of
    // 1 matters because a low-speed time of 0 would switch that check off.
    const long segundos = std::max(1L, static_cast<long>((conta.tempoLimiteMs + 999) / 1000));
    // Starts empty so that falhar can tell whether libcurl wrote a detail.
    char erro[CURL_ERROR_SIZE] = {};

    libcurl::easy_setopt(c, CURLOPT_URL, url.constData());
    libcurl::easy_setopt(c, CURLOPT_MAIL_FROM, de.constData());
    libcurl::easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.l);
    libcurl::easy_setopt(c, CURLOPT_UPLOAD, 1L);
    libcurl::easy_setopt(c, CURLOPT_READFUNCTION, aoLer);
    libcurl::easy_setopt(c, CURLOPT_READDATA, &s);
    libcurl::easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(s.dados.size()));
    // STARTTLS required when ticked; with neither box ticked it is still used whenever the
    // server offers it, so the password never goes in clear to a server that could protect it.
    libcurl::easy_setopt(c, CURLOPT_USE_SSL, conta.ssl ? static_cast<long>(CURLUSESSL_NONE) : conta.tls ? static_cast<long>(CURLUSESSL_ALL)
                                                                                                        : static_cast<long>(CURLUSESSL_TRY));
    // Without a user name no login is attempted, even when a password is filled in.
    if (!usuario.isEmpty()) {
        libcurl::easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        libcurl::easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
    }
    // These two go together: one checks who signed the certificate, the other that it belongs to
    // this host. 2 is the value that demands a matching name.
    libcurl::easy_setopt(c, CURLOPT_SSL_VERIFYPEER, conta.verificarCertificado ? 1L : 0L);
    libcurl::easy_setopt(c, CURLOPT_SSL_VERIFYHOST, conta.verificarCertificado ? 2L : 0L);
    if (!ca.isEmpty()) libcurl::easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    // 0 would select libcurl's default wait, hence the minimum of 1.
    libcurl::easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1, conta.tempoLimiteMs)));
    libcurl::easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, segundos);
    // Together with the next line this ends a transfer that stays below 1 byte per second for the
    // whole period. No total time is set, so a large attachment on a slow line may take longer
    // than tempoLimiteMs.
    libcurl::easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    libcurl::easy_setopt(c, CURLOPT_LOW_SPEED_TIME, segundos);
    // Keeps libcurl from using signals for its timeouts, which would not suit a program with
    // several threads.
    libcurl::easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    libcurl::easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    libcurl::easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    // The debug hook is how the steps are seen: the commands sent and the answers received.
    libcurl::easy_setopt(c, CURLOPT_VERBOSE, 1L);
    libcurl::easy_setopt(c, CURLOPT_DEBUGFUNCTION, aoDepurar);
    libcurl::easy_setopt(c, CURLOPT_DEBUGDATA, &s);
    // libcurl calls the progress function only when this is 0; without it a transfer could not be
    // abandoned midway.
    libcurl::easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    libcurl::easy_setopt(c, CURLOPT_XFERINFOFUNCTION, aoProgredir);
    libcurl::easy_setopt(c, CURLOPT_XFERINFODATA, &s);

    const CURLcode rc = libcurl::easy_perform(c);
    if (rc != CURLE_OK) falhar(s, rc, erro, conta);
}

} // namespace

void enviarEmail(const ContaSmtp& conta, const Mensagem& mensagem, const ProgressoEmail& progresso,
                 const std::atomic<bool>* abandonar)
{
    Sessao s;
    s.progresso = &progresso;
    s.abandonar = abandonar;
    // Everything runs inside this block, so a bad address or an unreadable attachment reports the
    // Erro step just as a network failure does.
    try {
        s.avancar(EtapaEmail::Inicio);
        Mensagem m = mensagem;
        // Must come before prepararMensagem, which rejects an empty sender.
        if (m.remetente.trimmed().isEmpty()) m.remetente = conta.usuario.trimmed();
        m = prepararMensagem(std::move(m));
        if (conta.servidor.trimmed().isEmpty())
            throw ErroEmail(ErroEmail::Tipo::Local, QStringLiteral("Informe o servidor de e-mail (SMTP)."));
        s.avancar(EtapaEmail::Cabecalho);
        // Built once, outside the loop: each attempt sends the same bytes with the same
        // Message-ID, so a message delivered twice can be recognised.
        const QByteArray texto = montarMime(m, QDateTime::currentDateTime(), QUuid::createUuid().toRfc4122());
        s.avancar(EtapaEmail::PartesMime);
        s.mensagem = &m;
        s.dados = texto;
        // Zero or a negative setting still gives one attempt.
        const int tentativas = std::max(1, conta.tentativas);
        for (int tentativa = 1;; ++tentativa) {
            if (abandonar && abandonar->load())
                throw ErroEmail(ErroEmail::Tipo::Abandonado, QStringLiteral("Envio de e-mail abandonado."));
            // Each connection reports its steps again from the login.
            s.etapa = static_cast<int>(EtapaEmail::PartesMime);
            s.avancar(EtapaEmail::Login);
            // Without going back to 0, a second attempt would find all the text already read and
            // send an empty message.
            s.lidos = 0;
            s.dadosEnviados = false;
            s.ultimaResposta.clear();
            s.ultimoComando.clear();
            // comandoErro and destinatarioErro can stay as they are: falhar reads them only when
            // respostaErro holds a refusal, and they are written together with it.
            s.respostaErro.clear();
            s.dadosErro = false;
            try {
                umaConexao(conta, s);
                break;
            } catch (const ErroEmail& e) {
                // With 3 attempts, the first two may lead to another try and the third passes its
                // error on. Exceptions of other types leave at once.
                if (!e.transitorio() || tentativa >= tentativas) throw;
            }
            // A short pause before the next connection, cut short by abandoning.
            const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(500 * tentativa);
            // The pause grows with each failure: 500 ms after the first, 1000 ms after the second.
            // It looks at the flag every 20 ms, and the test at the top of the loop then raises
            // the abandonment.
            while (std::chrono::steady_clock::now() < fim && !(abandonar && abandonar->load()))
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Does nothing when the QUIT command was already seen; otherwise it fills the gap before
        // the final step.
        s.avancar(EtapaEmail::Logout);
        s.avancar(EtapaEmail::Concluido);
    } catch (...) {
        // Called directly and not through avancar, so the error is reported whatever step was
        // reached.
        if (progresso) progresso(EtapaEmail::Erro);
        throw;
    }
}

} // namespace quorel::email
