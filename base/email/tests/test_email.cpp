// The mail sender against a loopback SMTP server, its MIME text judged by Python's e-mail parser.
#include "base/email/smtp.h"
#include "base/email/tarefa.h"
#include "base/libcurl.h"
#include "testsupport/espera.h"
#include "testsupport/servidor_smtp.h"
#include "testsupport/servidor_tls.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <QTimer>

#include <memory>

using namespace quorel;
using namespace quorel::email;
using quorel::teste::decodificarMime;
using quorel::teste::MimeDecodificado;
using quorel::teste::ServidorSmtpTeste;

namespace {

using Seg = ServidorSmtpTeste::Seguranca;
using Fase = ServidorSmtpTeste::Fase;

// Builds an account for the loopback server on whatever port it took. Both TLS boxes stay unticked
// and the three default attempts stand; the limit drops from 60 s to 5 s so that a stuck send
// fails its test soon.
ContaSmtp contaPara(const ServidorSmtpTeste& s, const QString& usuario = {}, const QString& senha = {})
{
    ContaSmtp c;
    c.servidor = QStringLiteral("127.0.0.1");
    c.porta = QString::number(s.porta());
    c.usuario = usuario;
    c.senha = senha;
    c.tempoLimiteMs = 5000;
    return c;
}

// A valid message with one recipient, which each test then changes for its own case. Sender name,
// subject and body all carry accents, so even the plainest send goes through the header and body
// encoding.
Mensagem mensagemSimples()
{
    Mensagem m;
    m.remetente = QStringLiteral("loja@quorel.test");
    m.nomeRemetente = QStringLiteral("Padaria São João");
    m.para << QStringLiteral("cliente@exemplo.test");
    m.assunto = QStringLiteral("NFE-Açougue e Padaria Ltda");
    m.texto = QStringLiteral("SEGUE EM ANEXO XML e DANFE NFE nº 123");
    return m;
}

// What the send reported, in order.
struct Etapas {
    QList<EtapaEmail> lista;
    // The function returned holds a pointer to this object, so the Etapas must outlive the send
    // and must not be copied or moved in between.
    ProgressoEmail funcao()
    {
        return [this](EtapaEmail e) { lista << e; };
    }
};

// Runs f and returns a copy of the ErroEmail it raised, for the caller to examine. Another kind of
// exception passes through and fails the test. When nothing is raised the failure is recorded and
// an empty Local error returned, so the caller's remaining checks still run.
ErroEmail erroDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ErroEmail& e) {
        return e;
    }
    ADD_FAILURE() << "nenhum ErroEmail";
    return ErroEmail(ErroEmail::Tipo::Local, {});
}

std::shared_ptr<teste::PkiTeste> pki()
{
    // Made at the first call and kept until the program ends: the TLS servers and the accounts
    // that must accept them have to share one authority, or caPem() would not match the server's
    // certificate.
    static std::shared_ptr<teste::PkiTeste> p = std::make_shared<teste::PkiTeste>();
    return p;
}

} // namespace

// ---- The MIME text, read back by an independent parser ----

TEST(MimeEmail, CabecalhosCorposEAnexosLidosPorOutroLeitor)
{
    Mensagem m = mensagemSimples();
    m.cc << QStringLiteral("gerente@exemplo.test");
    m.cco << QStringLiteral("arquivo@quorel.test");
    m.responderPara << QStringLiteral("fiscal@quorel.test");
    // Long enough to need folding over several lines, with accents and a dash beyond Latin-1, so
    // the parser must join the encoded pieces back into exactly this text.
    m.assunto = QStringLiteral("Nota fiscal eletrônica nº 000.123 – emitida por Padaria São João & Cia, "
                               "com acentuação suficiente para dobrar o cabeçalho em várias linhas");
    // Each line is a trap for the body encoding: a leading dot, which SMTP treats specially, a
    // line far over 76 columns, a literal equals sign, which quoted-printable uses as its escape,
    // and spaces at the end of a line, which transport may strip.
    m.texto = QStringLiteral("Olá, João!\nSegue a nota.\n.linha que começa com ponto\n"
                             "uma linha muito longa que passa de setenta e seis colunas e obriga a quebras suaves "
                             "no quoted-printable = com sinal de igual e acentuação: ç ã õ é\n"
                             "espaço no fim   \n");
    m.html = QStringLiteral("<p>Olá, <b>João</b>!</p>");
    m.confirmarLeitura = true;
    m.prioridadeAlta = true;
    // 768 bytes, every byte value three times over. NUL, CR and LF are among them, so the
    // attachment survives only if its encoding treats it as binary and not as text.
    QByteArray binario;
    for (int i = 0; i < 256 * 3; ++i)
        binario += static_cast<char>(i % 256);
    m.anexar(QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe>ç</NFe>"), QStringLiteral("3524-nfe.xml"));
    m.anexar(binario, QStringLiteral("relatório de vendas – março.pdf"));
    QTemporaryDir dir;
    // An attachment with no content at all: it must still appear in the message as a part of its
    // own, with its name, and not vanish for being empty.
    const QString vazio = dir.filePath(QStringLiteral("vazio.txt"));
    QFile(vazio).open(QIODevice::WriteOnly);
    m.anexarArquivo(vazio, QStringLiteral("Título do anexo"), true);
    m = prepararMensagem(m);

    // A fixed date, zone and seed make the text repeatable. The offset of -3 * 3600 = -10800
    // seconds is what the Date header must show as -0300, whatever the zone of the machine running
    // the test.
    const QDateTime data(QDate(2024, 3, 5), QTime(14, 3, 9), QTimeZone(-3 * 3600));
    const QByteArray texto = montarMime(m, data, "semente");
    // The same message twice is the same text (boundaries and id come from the seed and date).
    EXPECT_EQ(texto, montarMime(m, data, "semente"));
    // Every line within 78 columns; nothing but 7-bit text.
    for (const QByteArray& l : texto.split('\n')) {
        // Splitting at LF leaves the CR at the end of each line, and the 1 taken off is that CR.
        // The empty piece after the last LF gives -1 and passes.
        EXPECT_LE(l.size() - 1, 78) << l.constData();
        // The cast matters where char is signed: a byte of 128 or more would be negative there and
        // slip under the limit.
        for (char c : l)
            EXPECT_LT(static_cast<unsigned char>(c), 128);
    }
    EXPECT_FALSE(texto.contains("arquivo@quorel.test")) << "a cópia oculta não vai nos cabeçalhos";

    const MimeDecodificado d = decodificarMime(texto);
    // The parser lists here what it found malformed. It is checked first, since a tolerant parser
    // could still return plausible fields from a broken message.
    EXPECT_TRUE(d.defeitos.isEmpty()) << d.defeitos.join(u',').toStdString();
    EXPECT_EQ(d.cabecalho(QStringLiteral("Subject")), m.assunto);
    EXPECT_EQ(d.cabecalho(QStringLiteral("From")), QStringLiteral("Padaria São João <loja@quorel.test>"));
    EXPECT_EQ(d.cabecalho(QStringLiteral("To")), QStringLiteral("cliente@exemplo.test"));
    EXPECT_EQ(d.cabecalho(QStringLiteral("Cc")), QStringLiteral("gerente@exemplo.test"));
    EXPECT_EQ(d.cabecalho(QStringLiteral("Reply-To")), QStringLiteral("fiscal@quorel.test"));
    EXPECT_EQ(d.cabecalho(QStringLiteral("Date")), QStringLiteral("Tue, 05 Mar 2024 14:03:09 -0300"));
    // The read receipt asked for with confirmarLeitura goes to the sender's bare address, without
    // the display name that From carries.
    EXPECT_EQ(d.cabecalho(QStringLiteral("Disposition-Notification-To")), QStringLiteral("loja@quorel.test"));
    EXPECT_EQ(d.cabecalho(QStringLiteral("X-Priority")), QStringLiteral("1 (Highest)"));
    EXPECT_TRUE(d.cabecalho(QStringLiteral("Message-ID")).endsWith(QStringLiteral("@quorel.test>")));
    EXPECT_EQ(d.tipo, QStringLiteral("multipart/mixed"));
    QString esperado = m.texto;
    EXPECT_EQ(d.texto, esperado.replace(u'\n', QStringLiteral("\n")));
    EXPECT_EQ(d.html.trimmed(), m.html);
    // Fatal, unlike the checks around it: the indexes below would run past the end of the list if
    // an attachment were lost. The order is that in which they were added.
    ASSERT_EQ(d.anexos.size(), 3);
    EXPECT_EQ(d.anexos[0].nome, QStringLiteral("3524-nfe.xml"));
    EXPECT_EQ(d.anexos[0].tipo, QStringLiteral("application/xml"));
    EXPECT_EQ(d.anexos[0].conteudo, m.anexos[0].conteudo);
    EXPECT_EQ(d.anexos[1].nome, QStringLiteral("relatório de vendas – março.pdf"));
    EXPECT_EQ(d.anexos[1].tipo, QStringLiteral("application/pdf"));
    EXPECT_EQ(d.anexos[1].disposicao, QStringLiteral("attachment"));
    EXPECT_EQ(d.anexos[1].conteudo, binario);
    EXPECT_EQ(d.anexos[2].nome, QStringLiteral("vazio.txt"));
    // The third argument of anexarArquivo above was true, which makes this part inline, while the
    // PDF, added without it, is an ordinary attachment. The second argument comes back as the
    // description and does not replace the file name.
    EXPECT_EQ(d.anexos[2].disposicao, QStringLiteral("inline"));
    EXPECT_EQ(d.anexos[2].descricao, QStringLiteral("Título do anexo"));
    EXPECT_TRUE(d.anexos[2].conteudo.isEmpty());
}

TEST(MimeEmail, TextoSimplesSemAnexosEControlesNoAssunto)
{
    Mensagem m = mensagemSimples();
    // A typed line break must not open a header of its own.
    m.assunto = QStringLiteral("Pedido 12\r\nBcc: intruso@mal.test");
    m.nomeRemetente.clear();
    m = prepararMensagem(m);
    const QByteArray texto = montarMime(m, QDateTime::currentDateTime(), "x");
    // The address may stay in the subject as words; what must not occur is a line of the message
    // starting with Bcc, which a mail reader would take as a header.
    EXPECT_FALSE(texto.contains("\r\nBcc:"));
    const MimeDecodificado d = decodificarMime(texto);
    EXPECT_EQ(d.tipo, QStringLiteral("text/plain"));
    // CR and LF each turn into one space, hence the two spaces after 12.
    EXPECT_EQ(d.cabecalho(QStringLiteral("Subject")), QStringLiteral("Pedido 12  Bcc: intruso@mal.test"));
    // With no sender name the header is the bare address, without angle brackets.
    EXPECT_EQ(d.cabecalho(QStringLiteral("From")), QStringLiteral("loja@quorel.test"));
    // The body gained a final line break, because this text had none. The text of the previous
    // test already ends in one and comes back without a second.
    EXPECT_EQ(d.texto, m.texto + u'\n');
    EXPECT_TRUE(d.anexos.isEmpty());
}

TEST(MimeEmail, MensagemQueNaoPodeSerEnviada)
{
    struct Caso {
        const char* nome;
        // Spoils one thing in an otherwise valid message, so the error can only come from that
        // change.
        std::function<void(Mensagem&)> mudar;
        QString mensagem;
    };
    // An entry of nothing but spaces counts as no recipient. The copies are checked like the main
    // recipients: the address with spaces in it is in cc. The messages are compared whole, since
    // they are shown to the user.
    const QList<Caso> casos = {
        {"sem destinatário", [](Mensagem& m) { m.para = {QStringLiteral("  ")}; },
         QStringLiteral("Informe ao menos um destinatário do e-mail.")},
        {"sem remetente", [](Mensagem& m) { m.remetente.clear(); },
         QStringLiteral("Informe o endereço do remetente do e-mail.")},
        {"destinatário inválido", [](Mensagem& m) { m.cc << QStringLiteral("joao da silva@x.test"); },
         QStringLiteral("Endereço de e-mail inválido: \"joao da silva@x.test\".")},
        {"sem domínio", [](Mensagem& m) { m.para = {QStringLiteral("joao@")}; },
         QStringLiteral("Endereço de e-mail inválido: \"joao@\".")},
        {"anexo que não existe", [](Mensagem& m) { m.anexarArquivo(QStringLiteral("/nao/existe.pdf")); },
         QStringLiteral("Arquivo anexo não encontrado: /nao/existe.pdf")},
    };
    for (const Caso& c : casos) {
        Mensagem m = mensagemSimples();
        c.mudar(m);
        try {
            // prepararMensagem alone is called, with no server: these messages are rejected before
            // a connection is needed. Reaching the line after it means the bad message was
            // accepted.
            prepararMensagem(m);
            ADD_FAILURE() << c.nome;
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), c.mensagem) << c.nome;
        }
    }
}

// ---- Sending ----

TEST(EnvioEmail, LoginComCopiasEEtapas)
{
    // The password has characters outside ASCII, so the login succeeds only if the client sends
    // them in the same encoding as the bytes the server was given.
    ServidorSmtpTeste s({.usuario = "loja@quorel.test", .senha = "s3nh@ção"});
    Mensagem m = mensagemSimples();
    m.cc << QStringLiteral("gerente@exemplo.test");
    // The second blind copy repeats the main recipient in capitals. Four addresses are given and
    // three must reach the envelope, so duplicates are recognised regardless of case.
    m.cco << QStringLiteral("arquivo@quorel.test") << QStringLiteral("CLIENTE@exemplo.test");
    m.responderPara << QStringLiteral("fiscal@quorel.test");
    m.anexar(QByteArrayLiteral("%PDF-1.4 teste"), QStringLiteral("danfe.pdf"));
    Etapas etapas;
    enviarEmail(contaPara(s, QStringLiteral("loja@quorel.test"), QStringLiteral("s3nh@ção")), m, etapas.funcao());

    const auto recebidas = s.mensagens();
    // Fatal, because recebidas[0] is read next.
    ASSERT_EQ(recebidas.size(), 1);
    const teste::MensagemSmtp& r = recebidas[0];
    EXPECT_EQ(r.usuario, "loja@quorel.test");
    EXPECT_FALSE(r.tls);
    EXPECT_EQ(r.de, "loja@quorel.test");
    // Each address once in the envelope, the blind copy included.
    EXPECT_EQ(r.para, (QList<QByteArray> {"cliente@exemplo.test", "gerente@exemplo.test", "arquivo@quorel.test"}));
    const MimeDecodificado d = decodificarMime(r.dados);
    EXPECT_EQ(d.cabecalho(QStringLiteral("Subject")), m.assunto);
    EXPECT_EQ(d.texto.trimmed(), m.texto);
    ASSERT_EQ(d.anexos.size(), 1);
    EXPECT_EQ(d.anexos[0].conteudo, QByteArrayLiteral("%PDF-1.4 teste"));
    // The whole sequence, once each and in the order of the enum, for a message that has copies,
    // blind copies and a reply address and goes through at the first attempt.
    EXPECT_EQ(etapas.lista,
              (QList<EtapaEmail> {EtapaEmail::Inicio, EtapaEmail::Cabecalho, EtapaEmail::PartesMime, EtapaEmail::Login,
                                  EtapaEmail::InicioEnvios, EtapaEmail::Destinatarios, EtapaEmail::CC, EtapaEmail::BCC,
                                  EtapaEmail::ResponderPara, EtapaEmail::EnviandoDados, EtapaEmail::Logout,
                                  EtapaEmail::Concluido}));
    EXPECT_EQ(textoEtapa(EtapaEmail::Login), QStringLiteral("Enviar Email: Logando no servidor de e-mail."));
}

TEST(EnvioEmail, StartTlsEConexaoSeguraDesdeOInicio)
{
    for (Seg seg : {Seg::StartTls, Seg::TlsImplicito}) {
        ServidorSmtpTeste s({.seguranca = seg, .pki = pki().get(), .usuario = "u@quorel.test", .senha = "p"});
        ContaSmtp c = contaPara(s, QStringLiteral("u@quorel.test"), QStringLiteral("p"));
        // Exactly one of the two boxes is ticked in each round, matching how the server expects
        // TLS to start.
        c.tls = seg == Seg::StartTls;
        c.ssl = seg == Seg::TlsImplicito;
        // The test authority is unknown to the system, so the account has to name it for the
        // certificate to be accepted.
        c.arquivoCertificadosCA = pki()->caPem();
        enviarEmail(c, mensagemSimples());
        ASSERT_EQ(s.mensagens().size(), 1);
        EXPECT_TRUE(s.mensagens()[0].tls);
        EXPECT_EQ(s.mensagens()[0].usuario, "u@quorel.test");

        // A server whose certificate no known authority signed is refused, and not tried again.
        c.arquivoCertificadosCA.clear();
        const ErroEmail e = erroDe([&] { enviarEmail(c, mensagemSimples()); });
        EXPECT_EQ(e.tipo(), ErroEmail::Tipo::Seguranca) << e.mensagem().toStdString();
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Falha na conexão segura com o servidor de e-mail")));
        // One connection for the accepted send and one for the refused. With three attempts
        // allowed, a retried certificate error would have brought the count to 4.
        EXPECT_EQ(s.conexoes(), 2);
    }
}

// Neither box ticked: a server that offers STARTTLS gets the login and the message over TLS;
// one that does not still gets them, in clear (the settings say so beside the boxes).
TEST(EnvioEmail, SemSslNemTlsUsaStartTlsQuandoOServidorOferece)
{
    {
        ServidorSmtpTeste s({.seguranca = Seg::StartTls, .pki = pki().get(), .usuario = "u@quorel.test", .senha = "p"});
        ContaSmtp c = contaPara(s, QStringLiteral("u@quorel.test"), QStringLiteral("p"));
        // The test rests on the defaults of ContaSmtp; should they change, it stops here instead
        // of passing for the wrong reason.
        ASSERT_FALSE(c.tls || c.ssl);
        // verificarCertificado is left on, so the test authority is named here too, although
        // neither TLS box is ticked.
        c.arquivoCertificadosCA = pki()->caPem();
        enviarEmail(c, mensagemSimples());
        ASSERT_EQ(s.mensagens().size(), 1);
        EXPECT_TRUE(s.mensagens()[0].tls) << "the password went in clear to a server offering STARTTLS";
        EXPECT_EQ(s.mensagens()[0].usuario, "u@quorel.test");
    }
    {
        // Without a seguranca option this server offers no STARTTLS, and the same account settings
        // must still deliver.
        ServidorSmtpTeste s({.usuario = "u@quorel.test", .senha = "p"});
        ContaSmtp c = contaPara(s, QStringLiteral("u@quorel.test"), QStringLiteral("p"));
        enviarEmail(c, mensagemSimples());
        ASSERT_EQ(s.mensagens().size(), 1);
        EXPECT_FALSE(s.mensagens()[0].tls);
    }
}

TEST(EnvioEmail, TlsExigidoEServidorSemStartTls)
{
    ServidorSmtpTeste s;
    ContaSmtp c = contaPara(s);
    // Ticking the box turns STARTTLS from something used when offered into a requirement: the send
    // has to fail and not fall back to clear text, so the server must end with no message.
    c.tls = true;
    const ErroEmail e = erroDe([&] { enviarEmail(c, mensagemSimples()); });
    EXPECT_EQ(e.tipo(), ErroEmail::Tipo::Seguranca);
    EXPECT_EQ(e.mensagem(), QStringLiteral("O servidor de e-mail 127.0.0.1:%1 não oferece conexão segura (STARTTLS).").arg(s.porta()));
    EXPECT_TRUE(s.mensagens().isEmpty());
}

TEST(EnvioEmail, RecusasNaoSaoRepetidas)
{
    struct Caso {
        const char* nome;
        ServidorSmtpTeste::Opcoes opcoes;
        QString senha;
        ErroEmail::Tipo tipo;
        QString inicio;
    };
    // In the first case the server knows the password "certa" and the account sends "errada". The
    // other two leave the password empty, which below means an account without login, so the
    // refusal comes from the recipient or the message.
    const QList<Caso> casos = {
        {"senha errada", {.usuario = "u@quorel.test", .senha = "certa"}, QStringLiteral("errada"), ErroEmail::Tipo::Login, QStringLiteral("O servidor de e-mail recusou o usuário ou a senha.")},
        {"destinatário", {.recusarDestinatarios = {"cliente@exemplo.test"}}, {}, ErroEmail::Tipo::Recusa, QStringLiteral("O servidor de e-mail recusou o destinatário cliente@exemplo.test.")},
        {"mensagem", {.recusarMensagem = true}, {}, ErroEmail::Tipo::Recusa, QStringLiteral("O servidor de e-mail recusou a mensagem.")},
    };
    for (const Caso& c : casos) {
        ServidorSmtpTeste s(c.opcoes);
        const ErroEmail e = erroDe([&] {
            enviarEmail(contaPara(s, c.senha.isEmpty() ? QString() : QStringLiteral("u@quorel.test"), c.senha),
                        mensagemSimples());
        });
        EXPECT_EQ(e.tipo(), c.tipo) << c.nome;
        // Only the beginning is compared, so the error may go on with further detail after it.
        EXPECT_TRUE(e.mensagem().startsWith(c.inicio)) << c.nome << ": " << e.mensagem().toStdString();
        // A first digit of 5 is SMTP's permanent refusal, as opposed to the temporary 4xx, which
        // is tried again.
        EXPECT_TRUE(e.respostaServidor().startsWith(u'5')) << c.nome;
        // The account allows three attempts, so a single connection shows that the refusal itself
        // ended the send.
        EXPECT_EQ(s.conexoes(), 1) << c.nome;
        EXPECT_TRUE(s.mensagens().isEmpty()) << c.nome;
    }
}

TEST(EnvioEmail, ConexaoDerrubadaOuOcupadaETentadaDeNovo)
{
    struct Caso {
        const char* nome;
        ServidorSmtpTeste::Opcoes opcoes;
        int conexoes;
        bool entregue;
    };
    // With three attempts allowed, conexoes is the number of failed connections plus the one that
    // delivers: two drops give 3, one drop or one busy answer gives 2. Three drops use up all the
    // attempts, so the count is again 3 but nothing is delivered.
    const QList<Caso> casos = {
        {"derrubada nos dados duas vezes", {.derrubarConexoes = 2, .faseDerrubar = Fase::DuranteDados}, 3, true},
        {"derrubada na saudação", {.derrubarConexoes = 1, .faseDerrubar = Fase::Saudacao}, 2, true},
        {"ocupado uma vez", {.ocupadoConexoes = 1}, 2, true},
        {"derrubada nas três tentativas", {.derrubarConexoes = 3, .faseDerrubar = Fase::AposMail}, 3, false},
    };
    for (const Caso& c : casos) {
        ServidorSmtpTeste s(c.opcoes);
        Etapas etapas;
        if (c.entregue) {
            enviarEmail(contaPara(s), mensagemSimples(), etapas.funcao());
            ASSERT_EQ(s.mensagens().size(), 1) << c.nome;
            // Login is reported again for each connection, even one dropped at the greeting,
            // before any login could take place. A progress display must therefore expect the
            // steps to go back.
            EXPECT_EQ(etapas.lista.count(EtapaEmail::Login), c.conexoes) << c.nome;
            EXPECT_EQ(etapas.lista.last(), EtapaEmail::Concluido) << c.nome;
        } else {
            const ErroEmail e = erroDe([&] { enviarEmail(contaPara(s), mensagemSimples(), etapas.funcao()); });
            EXPECT_EQ(e.tipo(), ErroEmail::Tipo::Conexao) << c.nome;
            EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("A conexão com o servidor de e-mail 127.0.0.1:%1 foi interrompida.")
                                                    .arg(s.porta())))
                << e.mensagem().toStdString();
            EXPECT_TRUE(s.mensagens().isEmpty());
            // Erro is the last step reported on failure, as Concluido is on success, so a listener
            // gets a final step either way.
            EXPECT_EQ(etapas.lista.last(), EtapaEmail::Erro);
        }
        EXPECT_EQ(s.conexoes(), c.conexoes) << c.nome;
    }
}

TEST(EnvioEmail, ServidorQueNaoRespondeEsgotaOTempo)
{
    // Silence is tried at both ends of the conversation: before the greeting, and after the data,
    // when the client waits for the message to be accepted.
    for (Fase f : {Fase::Saudacao, Fase::AposDados}) {
        ServidorSmtpTeste s({.faseSilencio = f});
        ContaSmtp c = contaPara(s);
        c.tempoLimiteMs = 1000;
        c.tentativas = 2;
        QElapsedTimer relogio;
        relogio.start();
        const ErroEmail e = erroDe([&] { enviarEmail(c, mensagemSimples()); });
        EXPECT_EQ(e.tipo(), ErroEmail::Tipo::TempoEsgotado);
        EXPECT_EQ(e.mensagem(), QStringLiteral("O servidor de e-mail 127.0.0.1:%1 não respondeu a tempo.").arg(s.porta()));
        // A time-out is transitory, so both attempts allowed above are used.
        EXPECT_EQ(s.conexoes(), 2);
        // Two waits of about a second and the pause between them; never the default minute.
        EXPECT_LT(relogio.elapsed(), 15000);
    }
}

TEST(EnvioEmail, SemServidorNaPorta)
{
    quint16 porta = 0;
    {
        ServidorSmtpTeste s;
        // The server is destroyed at the end of this block and only its port number is kept, which
        // gives a port on which it no longer listens.
        porta = s.porta();
    }
    ContaSmtp c;
    c.porta = QString::number(porta);
    c.tentativas = 2;
    const ErroEmail e = erroDe([&] { enviarEmail(c, mensagemSimples()); });
    EXPECT_EQ(e.tipo(), ErroEmail::Tipo::Conexao);
    // This text differs from that of a link dropped midway, though both errors are of kind
    // Conexao: here no connection was made at all.
    EXPECT_EQ(e.mensagem(), QStringLiteral("Não foi possível conectar ao servidor de e-mail 127.0.0.1:%1.").arg(porta));
}

TEST(EnvioEmail, AbandonadoDeOutraLinha)
{
    ServidorSmtpTeste s({.faseSilencio = Fase::Saudacao});
    ContaSmtp c = contaPara(s);
    // Raised from the 5 s of contaPara so that the time limit cannot be what ends the send:
    // anything under the 30 s checked below must come from the flag.
    c.tempoLimiteMs = 60000;
    std::atomic<bool> abandonar {false};
    // Abandoned once the server holds the connection, whatever time that takes.
    std::thread t([&] {
        teste::esperarAte([&] { return s.conexoes() >= 1; });
        abandonar = true;
    });
    QElapsedTimer relogio;
    relogio.start();
    const ErroEmail e = erroDe([&] { enviarEmail(c, mensagemSimples(), {}, &abandonar); });
    // erroDe has already caught the exception, so the join is reached; a std::thread destroyed
    // while joinable would terminate the whole test program.
    t.join();
    EXPECT_EQ(e.tipo(), ErroEmail::Tipo::Abandonado);
    EXPECT_EQ(e.mensagem(), QStringLiteral("Envio de e-mail abandonado."));
    EXPECT_LT(relogio.elapsed(), 30000) << "ended by the abandon, not by the 60 s time limit";
    // Abandonado is not transitory, so no second attempt follows although three are allowed.
    EXPECT_EQ(s.conexoes(), 1);
}

// Without libcurl the send fails at once, as one that could not start, and says why.
TEST(EnvioEmail, SemLibcurlOErroDizPorQue)
{
    // The name put in place of libcurl's matches no library, so loading fails; the error checked
    // below must carry this very name.
    BibliotecaDoProcesso::Substituta semCurl(libcurl::biblioteca(), "libquorel-nao-existe.so.1");
    ServidorSmtpTeste s;
    Etapas etapas;
    const ErroEmail e = erroDe([&] { enviarEmail(contaPara(s), mensagemSimples(), etapas.funcao()); });
    EXPECT_EQ(e.tipo(), ErroEmail::Tipo::Local);
    EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Não foi possível iniciar o envio de e-mail.\r\n"
                                                       "A biblioteca libquorel-nao-existe.so.1 não pôde ser carregada: ")))
        << e.mensagem().toStdString();
    EXPECT_EQ(s.conexoes(), 0);
}

TEST(EnvioEmail, PortaPadraoPorSeguranca)
{
    ContaSmtp c;
    EXPECT_EQ(c.portaEfetiva(), 25);
    c.tls = true;
    EXPECT_EQ(c.portaEfetiva(), 587);
    // tls is still ticked here, so this also shows that ssl wins when both boxes are on: 465 and
    // not 587.
    c.ssl = true;
    EXPECT_EQ(c.portaEfetiva(), 465);
    // A port that was typed in beats both boxes, and the spaces around it are ignored.
    c.porta = QStringLiteral(" 2525 ");
    EXPECT_EQ(c.portaEfetiva(), 2525);
}

// ---- Off the window's thread ----

TEST(EnvioEmailSemBloquear, EtapasChegamNaLinhaDoDonoEnquantoEleSegueVivo)
{
    // Busy at first: the send takes the pause before its second connection.
    ServidorSmtpTeste s({.usuario = "u@quorel.test", .senha = "p", .ocupadoConexoes = 1});
    const QThread* principal = QThread::currentThread();
    QList<EtapaEmail> etapas;
    bool foraDaLinha = false;
    int batidas = 0;
    QTimer relogio;
    // The timer belongs to this thread, so it can tick only while enviarAguardando processes
    // events. Had the send blocked the thread, batidas would still be 0 on return.
    QObject::connect(&relogio, &QTimer::timeout, [&] { ++batidas; });
    relogio.start(5);
    enviarAguardando(contaPara(s, QStringLiteral("u@quorel.test"), QStringLiteral("p")), mensagemSimples(),
                     [&](EtapaEmail e) {
        etapas << e;
        // Accumulated with |= so that one step delivered on the worker thread is remembered, even
        // if later ones arrive on the right thread.
        foraDaLinha |= QThread::currentThread() != principal;
    });
    EXPECT_EQ(s.mensagens().size(), 1);
    EXPECT_FALSE(foraDaLinha);
    EXPECT_EQ(etapas.first(), EtapaEmail::Inicio);
    EXPECT_EQ(etapas.last(), EtapaEmail::Concluido);
    // The loop kept running while the worker sent.
    EXPECT_GT(batidas, 0);

    // A failure comes back to the caller as the same exception.
    ServidorSmtpTeste recusa({.recusarMensagem = true});
    const ErroEmail e = erroDe([&] { enviarAguardando(contaPara(recusa), mensagemSimples()); });
    EXPECT_EQ(e.tipo(), ErroEmail::Tipo::Recusa);
}

TEST(EnvioEmailSemBloquear, TarefaAvisaOFimEPodeSerAbandonada)
{
    ServidorSmtpTeste s({.faseSilencio = Fase::Saudacao});
    // Declared after the server and so destroyed before it: the destructor joins the worker while
    // the server it talks to still exists.
    TarefaEmail tarefa;
    QStringList textos;
    QEventLoop laco;
    bool terminou = false;
    QObject::connect(&tarefa, &TarefaEmail::etapa, [&](int, const QString& t) { textos << t; });
    QObject::connect(&tarefa, &TarefaEmail::terminou, [&] {
        terminou = true;
        laco.quit();
    });
    ContaSmtp c = contaPara(s);
    c.tempoLimiteMs = 60000;
    ASSERT_TRUE(tarefa.iniciar(c, mensagemSimples()));
    // This does not depend on timing: the running mark is cleared by an event of this thread, and
    // no event loop has run since the first iniciar.
    EXPECT_FALSE(tarefa.iniciar(c, mensagemSimples())) << "uma de cada vez";
    // Abandoned while the server keeps silent after accepting the connection.
    ASSERT_TRUE(teste::esperarAte([&] { return s.conexoes() >= 1 || terminou; }));
    tarefa.abandonar();
    // If terminou had already come, its quit() would have been spent on a loop not yet running,
    // and exec() would then wait with nothing left to end it.
    if (!terminou)
        laco.exec();
    // The mark falls before terminou is emitted, so it is already false once the loop has ended.
    EXPECT_FALSE(tarefa.emAndamento());
    EXPECT_THROW(tarefa.verificarErro(), ErroEmail);
    // The steps are posted before the end, so their texts are all in the list by the time terminou
    // stops the loop.
    EXPECT_TRUE(textos.contains(QStringLiteral("Enviar Email: Logando no servidor de e-mail.")));
}
