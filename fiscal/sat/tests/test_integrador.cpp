// The MF-e integrator client over temporary folders with a stand-in integrator: the request
// document and its file names, session matching, other sessions' files, withdrawal and re-issue
// of a request not taken, error replies, the minimum wait, backups and the log.
#include "apoio_integrador.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <atomic>
#include <thread>

using namespace quorel;
using namespace quorel::teste;

namespace {
template <typename F>
QString mensagemDoErro(F&& f)
{
    try {
        f();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return {};
}
} // namespace

namespace {
class Integrador : public ::testing::Test {
protected:
    void SetUp() override { pastas.ligar(cliente); }

    // Clear comes first because some tests send several times with one client, and parameters are
    // appended. Each parameter is name=value: the CDATA value must arrive untouched, while "Açúcar
    // & <cia>" must arrive as "Acucar &amp; &lt;cia&gt;".
    void prepararVenda()
    {
        cliente.Clear();
        cliente.NomeComponente = QStringLiteral("MF-e");
        cliente.NomeMetodo = QStringLiteral("EnviarDadosVenda");
        cliente.Parametros() << QStringLiteral("dadosVenda=<![CDATA[<CFe><infCFe/></CFe>]]>")
                             << QStringLiteral("codigoDeAtivacao=Açúcar & <cia>");
    }

    // Declared before the client and so destroyed after it, since the client works on these
    // folders.
    PastasIntegrador pastas;
    VIZUzOdezidivor cliente;
};
} // namespace

TEST_F(Integrador, PedidoRespostaDaSessaoEArquivosDeOutrasSessoes)
{
    // A fixed session number lets the expected XML and file names be written out in full.
    cliente.OnGetNumeroSessao = [](int& s) { s = 4242; };
    // A reply of another program's session is already waiting.
    gravarAnsi(pastas.saida() + u"outra.xml", respostaIntegrador(777, QStringLiteral("nao e minha")));
    QString pedido;
    QStringList visto;
    // Extensions are noted before atender runs, because answering takes the request out of the
    // folder.
    pastas.aCadaPausa = [&] {
        // Never a half-written request: the integrator only ever sees ".xml" files.
        for (const QString& n : pastas.pedidos())
            visto << n.section(u'.', -1);
        pastas.atender([&](int sessao, const QString& xml) {
            pedido = xml;
            return respostaIntegrador(sessao, QStringLiteral("<retorno>123|06000|0000|Emitido com sucesso|</retorno>"));
        });
    };
    prepararVenda();
    const QString r = cliente.Enviar(true);

    EXPECT_EQ(r, u"123|06000|0000|Emitido com sucesso|");
    // The reply ends in a bar, so its four bars give five parts and the last is empty.
    EXPECT_EQ(cliente.Respostas(), (QStringList {QStringLiteral("123"), QStringLiteral("06000"), QStringLiteral("0000"), QStringLiteral("Emitido com sucesso"), QString()}));
    EXPECT_EQ(cliente.NumeroSessao(), 4242);
    EXPECT_EQ(cliente.ComandoIntegrador().IntegradorResposta.Codigo, u"AP");
    EXPECT_EQ(cliente.ComandoIntegrador().IntegradorResposta.Identificador, 4242);
    // numeroSessao was not among the parameters given: the client puts it first, with the same
    // number as Identificador.
    EXPECT_EQ(pedido,
              u"<Integrador><Identificador><Valor>4242</Valor></Identificador><Componente Nome=\"MF-e\">"
              u"<Metodo Nome=\"EnviarDadosVenda\"><Parametros>"
              u"<Parametro><Nome>numeroSessao</Nome><Valor>4242</Valor></Parametro>"
              u"<Parametro><Nome>dadosVenda</Nome><Valor><![CDATA[<CFe><infCFe/></CFe>]]></Valor></Parametro>"
              u"<Parametro><Nome>codigoDeAtivacao</Nome><Valor>Acucar &amp; &lt;cia&gt;</Valor></Parametro>"
              u"</Parametros></Metodo></Componente></Integrador>");
    ASSERT_EQ(pastas.vistos.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^enviardadosvenda-\\d{14}-4242\\.xml$")).match(pastas.vistos.first()).hasMatch())
        << qPrintable(pastas.vistos.first());
    EXPECT_FALSE(visto.contains(QStringLiteral("tmp")));
    // Its own reply is gone; the other session's file stays.
    EXPECT_EQ(QDir(pastas.saida()).entryList(QDir::Files), QStringList {QStringLiteral("outra.xml")});
}

TEST_F(Integrador, EsperaMinimaETempoEsgotado)
{
    // 25 s is the least the client waits: a timeout of 10 still takes 25, while 30 is above that
    // and is used as it is.
    const struct {
        int timeout, esperaSegundos;
    } casos[] = {{10, 25}, {30, 30}};
    for (const auto& k : casos) {
        cliente.setTimeout(k.timeout);
        QSet<QString> nomes;
        QSet<int> sessoes;
        // Only records the requests and never answers, which forces the timeout.
        pastas.aCadaPausa = [&] {
            for (const QString& n : pastas.pedidos()) {
                nomes << n;
                sessoes << sessaoDe(lerAnsi(pastas.entrada() + n));
            }
        };
        // Taken from the simulated clock, which runs on from one case to the next, so each wait is
        // measured from its own start.
        const QDateTime inicio = pastas.agora;
        prepararVenda();
        EXPECT_EQ(mensagemDoErro([&] { cliente.Enviar(true); }), u"Sem Resposta do Integrador");
        EXPECT_TRUE(cliente.ErroTimeout());
        const qint64 esperou = inicio.msecsTo(pastas.agora);
        // The wait must end within one second of the limit: from 25000 to below 26000 ms, then
        // from 30000 to below 31000 ms.
        EXPECT_GE(esperou, k.esperaSegundos * 1000) << k.timeout;
        EXPECT_LT(esperou, (k.esperaSegundos + 1) * 1000) << k.timeout;
        // Withdrawn and written again every 5 s, always the same session; nothing left behind.
        EXPECT_GE(nomes.size(), k.esperaSegundos / 5) << k.timeout;
        EXPECT_EQ(sessoes.size(), 1);
        EXPECT_TRUE(pastas.pedidos().isEmpty());
    }
}

TEST_F(Integrador, PedidoNaoRetiradoEReemitidoComAHoraNoNome)
{
    pastas.aCadaPausa = [&] {
        // The clock starts at 09:00:00. The first request is withdrawn and issued again at
        // 09:00:05, and the integrator takes one only from 09:00:07 on, so the name it sees ends
        // in 090005.
        if (pastas.agora < QDateTime(QDate(2024, 5, 10), QTime(9, 0, 7))) return; // busy for 7 s
        pastas.atender([](int s, const QString&) { return respostaIntegrador(s, QStringLiteral("<retorno>ok</retorno>")); });
    };
    prepararVenda();
    EXPECT_EQ(cliente.Enviar(true), u"ok");
    ASSERT_EQ(pastas.vistos.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^enviardadosvenda-\\d{14}-\\d+-090005\\.xml$")).match(pastas.vistos.first()).hasMatch())
        << qPrintable(pastas.vistos.first());
}

TEST_F(Integrador, RespostasDeErroESemRetorno)
{
    // resultado has a special value besides empty: "*inteira*" stands for the whole reply, which
    // can't be written beforehand because it contains the session number.
    struct Caso {
        const char* nome;
        QString miolo;
        QString codigo;
        QString resultado; // empty: an error is expected
        QString erro;
    };
    // Code EE returns the whole reply although it has content. The second case closes Resposta and
    // opens it again, so that Erro lies beside it and not inside. In the third, the escaped quote
    // at the start is dropped but the one at the end stays: \"10|20" gives 10|20".
    const Caso casos[] = {
        {"erro do integrador", QStringLiteral("falhou"), QStringLiteral("EE"), QStringLiteral("*inteira*"), {}},
        {"só o elemento Erro", QStringLiteral("</Resposta><Erro><Codigo>1</Codigo></Erro><Resposta>"), QStringLiteral("AP"), {}, QStringLiteral("<Erro><Codigo>1</Codigo></Erro>")},
        {"aspas escapadas no início", QStringLiteral("\\\"10|20\""), QStringLiteral("AP"), QStringLiteral("10|20\""), {}},
    };
    for (const Caso& k : casos) {
        QString inteira;
        // The reply is stored as it is built, so that the result can be compared with the exact
        // text sent.
        pastas.aCadaPausa = [&] {
            pastas.atender([&](int s, const QString&) {
                inteira = respostaIntegrador(s, k.miolo, k.codigo);
                return inteira;
            });
        };
        prepararVenda();
        if (k.resultado.isEmpty()) {
            EXPECT_EQ(mensagemDoErro([&] { cliente.Enviar(true); }), k.erro) << k.nome;
            // The text thrown also stays readable in the client after the exception.
            EXPECT_EQ(cliente.ErroResposta(), k.erro) << k.nome;
        } else if (k.resultado == u"*inteira*") {
            EXPECT_EQ(cliente.Enviar(true), inteira) << k.nome;
            EXPECT_EQ(cliente.Respostas(), inteira.split(u'|')) << k.nome;
            EXPECT_EQ(cliente.ComandoIntegrador().IntegradorResposta.Codigo, u"EE");
        } else {
            EXPECT_EQ(cliente.Enviar(true), k.resultado) << k.nome;
        }
    }
    // Neither retorno, Resposta nor Erro: the whole reply.
    QString inteira;
    pastas.aCadaPausa = [&] {
        pastas.atender([&](int s, const QString&) {
            // Written by hand because no Resposta may appear, but the session must still be there
            // for the client to accept the reply as its own.
            inteira = QStringLiteral("<Integrador><Identificador><Valor>") + QString::number(s)
                + QStringLiteral("</Valor></Identificador><Outro>x</Outro></Integrador>");
            return inteira;
        });
    };
    prepararVenda();
    EXPECT_EQ(cliente.Enviar(true), inteira);
}

TEST_F(Integrador, NomeDoMetodoPastasEHomologacao)
{
    cliente.NomeComponente = QStringLiteral("MF-e");
    // The missing method name is refused before anything is written, hence the empty folder
    // checked next.
    EXPECT_EQ(mensagemDoErro([&] { cliente.Enviar(true); }), u"NomeMetodo não definido");
    EXPECT_TRUE(pastas.pedidos().isEmpty());

    // True puts an H before the name and false leaves it plain; each call replaces the name set
    // earlier.
    cliente.SetNomeMetodo(QStringLiteral("NFeAutorizacao"), true);
    EXPECT_EQ(cliente.NomeMetodo, u"HNFeAutorizacao");
    cliente.SetNomeMetodo(QStringLiteral("NFeAutorizacao"), false);
    EXPECT_EQ(cliente.NomeMetodo, u"NFeAutorizacao");

    // Outer spaces are trimmed and a closing slash is added. An empty folder stays empty and does
    // not turn into "/", which would be the root.
    cliente.setPastaInput(QStringLiteral(" /tmp/In "));
    EXPECT_EQ(cliente.PastaInput(), u"/tmp/In/");
    cliente.setPastaInput(QString());
    EXPECT_EQ(cliente.PastaInput(), u"");

    // The default folders are under the installation, not a fixed drive.
    VIZUzOdezidivor novo;
    EXPECT_TRUE(novo.PastaInput().endsWith(QStringLiteral("Integrador/Input/")));
    EXPECT_FALSE(novo.PastaInput().contains(u'\\'));
}

TEST_F(Integrador, CopiasDeSegurancaELog)
{
    QTemporaryDir backup, logs;
    cliente.setPastaBackup(backup.path());
    cliente.ArqLOG = logs.filePath(QStringLiteral("LOG.TXT"));
    cliente.OnGetNumeroSessao = [](int& s) { s = 55; };
    pastas.aCadaPausa = [&] {
        pastas.atender([](int s, const QString&) { return respostaIntegrador(s, QStringLiteral("<retorno>ok</retorno>")); });
    };
    prepararVenda();
    cliente.Enviar(true);
    // Copies go into a folder named after the day, here 2024-05-10 on the simulated clock.
    const QString dia = backup.path() + u"/20240510/";
    // Sorting by name is case-sensitive, so the reply's copy, with its capital E, comes before the
    // request's, whose name is all lower case. first() and last() below rely on that.
    const QStringList copias = QDir(dia).entryList(QDir::Files, QDir::Name);
    // ASSERT, since first() and last() are not valid on an empty list.
    ASSERT_EQ(copias.size(), 2) << qPrintable(copias.join(u','));
    EXPECT_TRUE(copias.first().startsWith(QStringLiteral("EnviarDadosVenda-")) && copias.first().endsWith(u"-resposta-55.xml"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^enviardadosvenda-\\d{14}-55\\.xml$")).match(copias.last()).hasMatch());
    EXPECT_TRUE(lerAnsi(dia + copias.first()).contains(QStringLiteral("<retorno>ok</retorno>")));

    const QString log = lerAnsi(cliente.ArqLOG);
    EXPECT_TRUE(log.startsWith(QStringLiteral("10/05/24 09:00:00:000 - Sessão: 55, Dados: <Integrador>"))) << qPrintable(log.left(80));
    EXPECT_TRUE(log.contains(QStringLiteral(" - AguardaArqResposta, sessao: 55\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral(" - Sessão: 55, Resposta: ok\r\n")));

    // A hook that takes the lines keeps them out of the file.
    QFile::remove(cliente.ArqLOG);
    cliente.OnGravarLog = [](const QString&, bool& tratado) { tratado = true; };
    prepararVenda();
    cliente.Enviar(true);
    EXPECT_FALSE(QFile::exists(cliente.ArqLOG));
}

TEST_F(Integrador, ConsultaDoNumeroDeSessao)
{
    QString pedido;
    pastas.aCadaPausa = [&] {
        pastas.atender([&](int s, const QString& xml) {
            pedido = xml;
            return respostaIntegrador(s, QStringLiteral("<retorno>31|sessão encontrada</retorno>"));
        });
    };
    // 31 is the session being asked about, sent as the method's parameter.
    EXPECT_EQ(cliente.ConsultarNumeroSessaoIntegrador(31), u"31|sessão encontrada");
    EXPECT_TRUE(pedido.contains(QStringLiteral("<Componente Nome=\"ConsultaNumeroSessao\"><Metodo Nome=\"numeroSessao\">"
                                               "<Parametros><Parametro><Nome>numeroSessao</Nome><Valor>31</Valor>")));
    // Unlike an ordinary send, the client must not add a numeroSessao of its own, or the request
    // would carry two.
    EXPECT_EQ(pedido.count(QStringLiteral("numeroSessao</Nome>")), 1);
}

TEST(IntegradorProcesso, IntegradorEmOutraThreadComRelogioReal)
{
    PastasIntegrador pastas;
    VIZUzOdezidivor cliente;
    // Only the folders are set here; without the fixture's ligar the client pauses and times
    // itself by the real clock.
    cliente.setPastaInput(pastas.entrada());
    cliente.setPastaOutput(pastas.saida());
    // Written by the test and read by the other thread, so it has to be atomic.
    std::atomic<bool> parar {false};
    std::thread integrador([&] {
        while (!parar) {
            pastas.atender([](int s, const QString&) { return respostaIntegrador(s, QStringLiteral("<retorno>pronto</retorno>")); });
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    cliente.NomeComponente = QStringLiteral("MF-e");
    cliente.NomeMetodo = QStringLiteral("ConsultarSAT");
    const QString r = cliente.Enviar(true);
    // Must come before join: the thread leaves its loop only on this flag, and join would
    // otherwise wait forever.
    parar = true;
    integrador.join();
    EXPECT_EQ(r, u"pronto");
    EXPECT_TRUE(QDir(pastas.saida()).entryList(QDir::Files).isEmpty());
}
