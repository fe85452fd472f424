// The SAT component driving the stand-in manufacturer's library (satfalso/): start and binding,
// the sale and its signed copy, the session check and recovery, cancellation, status, device
// maintenance, logs, code pages, the receipt and mail links, batches and the schema check.
#include "apoio_sat.h"
#include "satfalso.h"

#include "fiscal/core/componente.h"
#include "fiscal/sat/cfecanc.h"
#include "fiscal/sat/sat_driver.h"
#include "fiscal/sat/sat_extrato.h"
#include "report/tests/impressao_qt.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>

using namespace quorel;
using namespace quorel::sat;
using namespace quorel::teste;

namespace {

// Returns an empty array when the file can't be opened, so a missing file and an empty one look
// the same; a comparison with real content fails in both cases.
QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Folder part for requests, which are filed under the current month. The signed documents are
// filed under 2024/05 instead, so their paths are written out in the tests.
QString anoMesAtual()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy/MM"));
}

// Member order matters: cfg is built from a reference to sat, so sat must be declared first.
// Destruction then runs in reverse, and sat outlives both helpers.
class SatBiblioteca : public ::testing::Test {
protected:
    // Only picks the model and the library and leaves the component stopped. Each test calls
    // Inicializar itself, because the model can't be changed once started and some tests need
    // other settings in place first.
    void SetUp() override
    {
        sat.setModelo(TVORaSATModelo::satDinamico_cdecl);
        sat.setNomeDLL(SatFalso::biblioteca());
    }

    // Session numbers the library received for a command, in order.
    QList<int> sessoes(const char* comando) const
    {
        // Callers read the result with value(0), which gives 0 when the command never reached the
        // library. No real session has that number, so a missing call shows up as a failed
        // comparison.
        QList<int> r;
        for (const ChamadaSat& c : falso.chamadas(comando))
            r << c.sessao;
        return r;
    }

    TVORaSAT sat;
    SatConfigurado cfg {sat};
    SatFalso falso;
};

} // namespace

TEST_F(SatBiblioteca, IniciaPelosDoisNomesDeModeloEConsulta)
{
    const struct {
        TVORaSATModelo modelo;
        const char16_t* nome;
    } casos[] = {{TVORaSATModelo::satDinamico_cdecl, u"Emulador_SAT_Dinamico_cdecl"},
                 {TVORaSATModelo::satDinamico_stdcall, u"Emulador_SAT_Dinamico"}};
    for (const auto& c : casos) {
        // The model can only change while stopped, so each round stops first. In the first round
        // nothing has been started yet, which also requires that stopping an idle component raises
        // nothing.
        sat.DesInicializar();
        sat.setModelo(c.modelo);
        EXPECT_EQ(sat.ModeloStr(), QString::fromUtf16(c.nome));
        sat.Inicializar();
        EXPECT_TRUE(sat.Inicializado());
        const QString r = sat.ConsultarSAT();
        // The reply is the session, the return code and the message separated by bars. The code
        // comes as text with a leading zero, "08000", and is parsed to the number 8000.
        EXPECT_EQ(r, QString::number(sat.numeroSessao()) + u"|08000|SAT em operacao");
        EXPECT_EQ(sat.Resposta().codigoDeRetorno, 8000);
        EXPECT_EQ(sat.RespostaComando(), r);
        // The waiting flag must be down again once a command returns; while it is up, further
        // commands are refused.
        EXPECT_FALSE(sat.AguardandoResposta());
        // ConsultarSAT sends the session alone, never the activation code.
        const ChamadaSat ultima = falso.chamadas("ConsultarSAT").constLast();
        EXPECT_EQ(ultima.sessao, sat.numeroSessao());
        EXPECT_TRUE(ultima.argumentos.isEmpty());
    }
    EXPECT_TRUE(cfg.logContem(QStringLiteral("VORaSAT.Inicializado")));
    EXPECT_TRUE(cfg.logContem(QStringLiteral("VORaSAT.DesInicializado")));
    EXPECT_TRUE(cfg.logContem(QStringLiteral(" - Comando: ConsultarSAT")));
    // Both bounds are exclusive: a session number runs from 1 to 999998. Zero is kept out because
    // a reply without a number reads as session 0.
    EXPECT_GT(sat.numeroSessao(), 0);
    EXPECT_LT(sat.numeroSessao(), 999999);
}

// Covers the ways a start can be refused, and checks that a refused start leaves the component
// stopped and its commands unusable.
TEST_F(SatBiblioteca, BibliotecaModeloEEstadoRecusados)
{
    struct Caso {
        const char* nome;
        QString dll;
        QString erro;
    };
    const QString semLogs = SatFalso::bibliotecaSemExtrairLogs();
    // Three different points of failure. A path with a folder is checked on disk and reported as
    // not found. A bare name is left to the system loader, so the failure appears at the first
    // function bound, AssociarAssinatura. The last library loads, but binding stops at the
    // function it lacks.
    const Caso casos[] = {
        {"arquivo inexistente", QStringLiteral("/nao/existe/libsat.so"),
         QStringLiteral("Arquivo não encontrado: /nao/existe/libsat.so")},
        {"nome sem pasta que o sistema não acha", QStringLiteral("libquorel-sat-inexistente.so"),
         QStringLiteral("Erro ao carregar a função: AssociarAssinatura na Biblioteca: libquorel-sat-inexistente.so")},
        {"sem uma função obrigatória", semLogs,
         QStringLiteral("Erro ao carregar a função: ExtrairLogs na Biblioteca: ") + semLogs},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        sat.setNomeDLL(c.dll);
        EXPECT_EQ(mensagemDe([&] { sat.Inicializar(); }), c.erro);
        EXPECT_FALSE(sat.Inicializado());
        // The failed start must not leave a half-bound driver in use: the next command is refused
        // with the general message, not with the loading error.
        EXPECT_EQ(mensagemDe([&] { sat.ConsultarSAT(); }), u"VORaSAT não foi inicializado corretamente");
    }

    // A name ending in a slash is taken as a folder, and the default file name libsat.so is
    // appended to it.
    sat.setNomeDLL(QStringLiteral("/opt/fabricante/sat/"));
    EXPECT_EQ(sat.NomeDLL(), u"/opt/fabricante/sat/libsat.so");

    // A fresh component has no model, so the start is refused before any library matters. The
    // integrator model is refused earlier still, by setModelo itself, because it depends on
    // another component being assigned.
    TVORaSAT semModelo;
    EXPECT_EQ(mensagemDe([&] { semModelo.Inicializar(); }), u"Modelo de SAT não definido");
    EXPECT_EQ(semModelo.ModeloStr(), u"Não Definido");
    EXPECT_EQ(mensagemDe([&] { semModelo.setModelo(TVORaSATModelo::mfe_Integrador_XML); }),
              u"Componente VORaIntegrador não atribuido a VORaSAT");

    sat.setNomeDLL(SatFalso::biblioteca());
    sat.Inicializar();
    // A model change would replace the driver in use, so it is refused until DesInicializar has
    // run. The stop in turn makes commands fail as they did before the first start.
    EXPECT_EQ(mensagemDe([&] { sat.setModelo(TVORaSATModelo::satDinamico_stdcall); }),
              u"Não é possível mudar o Modelo com o SAT Inicializado");
    sat.DesInicializar();
    EXPECT_EQ(mensagemDe([&] { sat.BloquearSAT(); }), u"VORaSAT não foi inicializado corretamente");

    // The base driver implements nothing and says so.
    sat.setModelo(TVORaSATModelo::satNenhum);
    // Calls the driver directly through SAT(), going round the component's own check that it was
    // started; otherwise that check would raise first and the driver's message would never be
    // seen.
    EXPECT_TRUE(mensagemDe([&] { sat.SAT().ConsultarSAT(); })
                    .startsWith(u"Procedure: ConsultarSAT \r\n não implementada para o SAT: Não Definido"));
}

// A library without ConsultarUltimaSessaoFiscal must still start and serve the other commands. The
// loading error is put off until that one function is called.
TEST_F(SatBiblioteca, FuncaoOpcionalAusenteSoFalhaAoSerUsada)
{
    sat.setNomeDLL(SatFalso::bibliotecaSemUltimaSessao());
    sat.Inicializar();
    EXPECT_EQ(sat.ConsultarSAT().section(u'|', 1, 1), u"08000");
    EXPECT_EQ(mensagemDe([&] { sat.ConsultarUltimaSessaoFiscal(); }),
              u"Erro ao carregar a função: ConsultarUltimaSessaoFiscal na Biblioteca: " + SatFalso::bibliotecaSemUltimaSessao());
    // The command failed by exception after it had been logged. The waiting flag must be lowered
    // on that path too, or every later command would be refused as busy.
    EXPECT_FALSE(sat.AguardandoResposta());
    EXPECT_TRUE(cfg.logContem(QStringLiteral(" - Comando: ConsultarUltimaSessaoFiscal")));

    // With the export, the last fiscal session's CF-e is read like a sale.
    sat.DesInicializar();
    sat.setNomeDLL(SatFalso::biblioteca());
    sat.Inicializar();
    falso.responder("ConsultarUltimaSessaoFiscal", SatFalso::respostaVenda(cfeAssinado()));
    sat.ConsultarUltimaSessaoFiscal();
    EXPECT_EQ(sat.CFe().infCFe.ID, kChaveVenda);
}

// Follows a sale from the filled CF-e to the library and back: the XML sent, the reply, the
// document read from it, and the two files written on the way.
TEST_F(SatBiblioteca, VendaEnviadaLidaEGravada)
{
    sat.Inicializar();
    preencherVenda(sat);
    falso.responder("EnviarDadosVenda", SatFalso::respostaVenda(cfeAssinado()));
    const QString r = sat.EnviarDadosVenda();

    const QList<ChamadaSat> chamadas = falso.chamadas("EnviarDadosVenda");
    ASSERT_EQ(chamadas.size(), 1);
    EXPECT_EQ(chamadas[0].sessao, sat.numeroSessao());
    // The session is recorded apart from the arguments, so a sale has two: the activation code,
    // then the XML.
    ASSERT_EQ(chamadas[0].argumentos.size(), 2);
    EXPECT_EQ(chamadas[0].argumentos[0], kCodigoAtivacao.toLatin1());
    const QByteArray enviado = chamadas[0].argumentos[1];
    EXPECT_TRUE(enviado.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe versaoDadosEnt=\"0.08\">"))
        << enviado.toStdString();
    EXPECT_TRUE(enviado.contains("<CNPJ>16716114000172</CNPJ><signAC>SGR-SAT SISTEMA"));
    EXPECT_TRUE(enviado.contains("<emit><CNPJ>11222333000181</CNPJ><IE>111111111111</IE>"));

    EXPECT_EQ(r.section(u'|', 0, 1), QString::number(sat.numeroSessao()) + u"|06000");
    // After the reply the component's CF-e is the signed document, no longer the one filled in by
    // preencherVenda. The key and the number 12 are read from the copy the library returned.
    EXPECT_EQ(sat.CFe().infCFe.ID, kChaveVenda);
    EXPECT_EQ(sat.CFe().Emit.xNome, u"Mercado Bom Preço");
    EXPECT_EQ(sat.CFe().ide.nCFe, 12);

    // The signed copy, byte for byte, in the emitter's year and month folder; the request as sent.
    EXPECT_EQ(cfg.arquivos("Vendas"), QStringList {u"11222333000181/2024/05/AD" + kChaveVenda + u".xml"});
    EXPECT_EQ(lerArquivo(cfg.pasta("Vendas") + u"/11222333000181/2024/05/AD" + kChaveVenda + u".xml"), cfeAssinado());
    const QStringList enviados = cfg.arquivos("Enviado");
    ASSERT_EQ(enviados.size(), 1);
    // The session is padded with zeros to six digits in the file name, so session 123 appears as
    // 000123.
    const QString sessao6 = QStringLiteral("%1").arg(sat.numeroSessao(), 6, 10, QLatin1Char('0'));
    // The request has no key when it is saved, since the key arrives with the reply. Its name is
    // therefore built from fourteen digits and the session, while the signed copy is named by its
    // key.
    EXPECT_TRUE(QRegularExpression(u"^11222333000181/" + anoMesAtual() + u"/AD\\d{14}-" + sessao6 + u"-env\\.xml$")
                    .match(enviados[0])
                    .hasMatch())
        << enviados[0].toStdString();
    // The file must hold the same bytes the library received, declaration included, so that it can
    // serve as a record of what was sent.
    EXPECT_EQ(lerArquivo(cfg.pasta("Enviado") + u'/' + enviados[0]), enviado);

    for (const char* linha : {"  Gravando XML Venda enviado: ", "  Inicio do Envio", "  Tempo de Processamento: ",
                              "  Gravando XML Venda recebido: ", " - Comando: EnviarDadosVenda( <?xml"})
        EXPECT_TRUE(cfg.logContem(QString::fromUtf8(linha))) << linha;
}

// The library must receive UTF-8 with a matching declaration whatever the caller passes. The
// accented text shows whether the bytes really were converted and not just relabelled.
TEST_F(SatBiblioteca, DadosDaVendaSempreEmUtf8)
{
    sat.Inicializar();
    const QByteArray decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // The first text already declares UTF-8, in lower case, and goes through untouched. The second
    // loses its outer blanks and line break and gains the declaration. In the third, the
    // ISO-8859-1 declaration is replaced, since keeping it would contradict the UTF-8 bytes that
    // follow.
    const struct {
        const char* nome;
        QString dados;
        QByteArray esperado;
    } casos[] = {
        {"já declarado UTF-8", QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><CFe>Ação</CFe>"),
         QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><CFe>Ação</CFe>").toUtf8()},
        {"sem declaração", QStringLiteral("  <CFe>Ação</CFe>\r\n"), decl + QStringLiteral("<CFe>Ação</CFe>").toUtf8()},
        {"outra codificação declarada", QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><CFe>Ação</CFe>"),
         decl + QStringLiteral("<CFe>Ação</CFe>").toUtf8()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        sat.EnviarDadosVenda(c.dados);
        EXPECT_EQ(falso.chamadas("EnviarDadosVenda").constLast().argumentos.value(1), c.esperado);
        // The library's default answer is a refusal: an error code raises nothing and reads no CF-e.
        EXPECT_EQ(sat.Resposta().codigoDeRetorno, 6099);
        EXPECT_EQ(sat.Resposta().codigoDeErro, 1999);
        EXPECT_TRUE(sat.CFe().infCFe.ID.isEmpty());
    }

    // Blank data are refused before anything is sent or logged.
    const int chamadasAntes = falso.chamadas().size();
    const qsizetype logAntes = cfg.log.size();
    EXPECT_EQ(mensagemDe([&] { sat.EnviarDadosVenda(QStringLiteral(" \r\n ")); }), u"Parâmetro: \"dadosVenda\" não informado");
    EXPECT_EQ(falso.chamadas().size(), chamadasAntes);
    EXPECT_EQ(cfg.log.size(), logAntes);
}

// The device answers a sale with another session's number. The component then asks for the session
// it sent, using ConsultarNumeroSessao, and loads the CF-e from that second reply.
TEST_F(SatBiblioteca, SessaoTrocadaRecuperadaPelaConsulta)
{
    sat.Inicializar();
    falso.responder("EnviarDadosVenda", "999|06000|0000|Emitido com sucesso|||");
    // The {consultada} mark makes this reply carry the number of the session asked about, not that
    // of the consult itself. That is what the component looks for to accept the recovery.
    falso.responder("ConsultarNumeroSessao", SatFalso::respostaVenda(cfeAssinado(), "{consultada}"));
    const QString r = sat.EnviarDadosVenda(QString::fromUtf8(cfeAssinado()));

    const int enviada = sessoes("EnviarDadosVenda").value(0);
    const QList<ChamadaSat> consultas = falso.chamadas("ConsultarNumeroSessao");
    ASSERT_EQ(consultas.size(), 1);
    EXPECT_EQ(consultas[0].argumentos.value(1), QByteArray::number(enviada));
    // The consult is a command of its own and takes a new session number; the number it looks for
    // travels as an argument.
    EXPECT_NE(consultas[0].sessao, enviada);
    // The caller gets its own reply; the CF-e comes from the consulted session's reply.
    EXPECT_EQ(r, u"999|06000|0000|Emitido com sucesso|||");
    EXPECT_EQ(sat.CFe().infCFe.ID, kChaveVenda);
    // Resposta keeps the recovered reply, so here it differs from the returned string: the string
    // says session 999, while Resposta has the number that was sent.
    EXPECT_EQ(sat.Resposta().numeroSessao, enviada);
    EXPECT_TRUE(cfg.logContem(QStringLiteral("   ERRO: Sessao retornada pelo SAT [999], diferente da enviada [%1].").arg(enviada)));
    EXPECT_TRUE(cfg.logContem(QStringLiteral("   Consultando Sessao [%1], tentativa: 1").arg(enviada)));
    EXPECT_TRUE(cfg.logContem(QStringLiteral("   Sessao [%1] recuperada com sucesso").arg(enviada)));
    EXPECT_EQ(cfg.arquivos("Vendas"), QStringList {u"11222333000181/2024/05/AD" + kChaveVenda + u".xml"});
}

TEST_F(SatBiblioteca, SessaoTrocadaAlemDasTentativas)
{
    sat.Inicializar();
    falso.responder("ConsultarSAT", "999|08000|SAT em operacao");
    falso.responder("ConsultarNumeroSessao", "888|11003|Sessao nao existe");
    // The command's 999 is the first mismatch and starts the first consult. Each 888 is another
    // mismatch: the second and third start a new consult, and the fourth ends the attempts. The
    // message therefore shows 888, the last number received.
    const QString erro = mensagemDe([&] { sat.ConsultarSAT(); });
    // Three consults of the first session, then the fourth mismatch raises.
    EXPECT_EQ(erro, QStringLiteral("ERRO: Sessao retornada pelo SAT [888], diferente da enviada [%1].").arg(sat.numeroSessao()));
    // Every consult must ask for the session of the original command. Asking for the previous
    // consult's number would never recover the lost reply.
    const int primeira = sessoes("ConsultarSAT").value(0);
    const QList<ChamadaSat> consultas = falso.chamadas("ConsultarNumeroSessao");
    ASSERT_EQ(consultas.size(), 3);
    for (const ChamadaSat& c : consultas)
        EXPECT_EQ(c.argumentos.value(1), QByteArray::number(primeira));
    EXPECT_TRUE(cfg.logContem(QStringLiteral("   Consultando Sessao [%1], tentativa: 3").arg(primeira)));
    EXPECT_FALSE(sat.AguardandoResposta());

    // The count stays above the limit: the next mismatch raises at once.
    EXPECT_TRUE(mensagemDe([&] { sat.ConsultarSAT(); }).startsWith(u"ERRO: Sessao retornada pelo SAT [999]"));
    EXPECT_EQ(falso.chamadas("ConsultarNumeroSessao").size(), 3);

    // A reply that matches resets it.
    falso.limparRoteiro();
    // With the script cleared, the library answers with the right session and the count returns to
    // zero. The next mismatch is allowed a consult again, which brings the total from 3 to 4.
    sat.ConsultarSAT();
    falso.responder("ConsultarSAT", "999|08000|SAT em operacao");
    falso.responder("ConsultarNumeroSessao", "{consultada}|08000|SAT em operacao");
    sat.ConsultarSAT();
    EXPECT_EQ(falso.chamadas("ConsultarNumeroSessao").size(), 4);
}

// Tells an unknown session from a mixed-up one. A consult that comes back under its own session
// number means the device has nothing for the session asked about, so the component gives up at
// once.
TEST_F(SatBiblioteca, SessaoQueOSatNaoConhece)
{
    sat.Inicializar();
    falso.responder("ConsultarSAT", "999|08000|SAT em operacao");
    // The library's default consult answers with its own session and 11003.
    const QString erro = mensagemDe([&] { sat.ConsultarSAT(); });
    EXPECT_EQ(erro, QStringLiteral("ERRO: SAT nao respondeu a sessao [%1]").arg(sessoes("ConsultarSAT").value(0)));
    // One consult only: this answer is final and doesn't use up the three attempts that a mismatch
    // gets.
    EXPECT_EQ(falso.chamadas("ConsultarNumeroSessao").size(), 1);
}

TEST_F(SatBiblioteca, SemVerificacaoDaSessaoOuSemSessaoNaResposta)
{
    sat.Inicializar();
    // With the check off, the difference is still written to the log, but the reply is accepted as
    // it came and no consult is sent.
    sat.ValidarNumeroSessaoResposta = false;
    falso.responder("ConsultarSAT", "999|08000|SAT em operacao");
    EXPECT_EQ(sat.ConsultarSAT(), u"999|08000|SAT em operacao");
    EXPECT_TRUE(cfg.logContem(QStringLiteral("   ERRO: Sessao retornada pelo SAT [999]")));
    EXPECT_TRUE(falso.chamadas("ConsultarNumeroSessao").isEmpty());

    // A reply without a session number reads as session 0, which is the session under
    // verification outside a consult: it passes without a word.
    sat.ValidarNumeroSessaoResposta = true;
    // The first half left an error line in the log. It has to go, or the search for "ERRO" below
    // would find that one.
    cfg.log.clear();
    falso.limparRoteiro();
    falso.responder("ConsultarSAT", "Falha de comunicação com o equipamento");
    sat.ConsultarSAT();
    EXPECT_FALSE(cfg.logContem(QStringLiteral("ERRO")));
    EXPECT_TRUE(falso.chamadas("ConsultarNumeroSessao").isEmpty());
}

// Tries to start a second command while the first is still waiting, using the change notice, which
// runs inside the first command.
TEST_F(SatBiblioteca, UmComandoDeCadaVez)
{
    sat.Inicializar();
    QString erro;
    int avisos = 0;
    sat.OnAguardandoRespostaChange = [&] {
        ++avisos;
        // The notice comes once when the wait starts and once when it ends. The attempt is limited
        // to the first; in the second the component is free, so ConsultarSAT would really run and
        // set off further notices.
        if (sat.AguardandoResposta()) erro = mensagemDe([&] { sat.ConsultarSAT(); });
    };
    sat.ConsultarStatusOperacional();
    // The message names the running command's session. It still equals numeroSessao() after the
    // command has ended, so the refused call took no new number.
    EXPECT_EQ(erro, QStringLiteral("SAT ocupado!\r\nAguardando resposta da sessão %1").arg(sat.numeroSessao()));
    EXPECT_EQ(avisos, 2);
    EXPECT_TRUE(falso.chamadas("ConsultarSAT").isEmpty());
    // The refused call must not disturb the running one, whose own reply, code 10000, is still the
    // one kept.
    EXPECT_EQ(sat.Resposta().codigoDeRetorno, 10000);
}

TEST_F(SatBiblioteca, CancelamentoDaUltimaVenda)
{
    sat.Inicializar();
    falso.responder("EnviarDadosVenda", SatFalso::respostaVenda(cfeAssinado()));
    preencherVenda(sat);
    // The sale has to come first: CancelarUltimaVenda without arguments builds its request from
    // the CF-e this call leaves in memory.
    sat.EnviarDadosVenda();

    falso.responder("CancelarUltimaVenda", SatFalso::respostaCancelamento(cfeCancAssinado()));
    sat.CancelarUltimaVenda();
    EXPECT_EQ(sat.CFeCanc().infCFe.chCanc, u"CFe" + kChaveVenda);

    const QList<ChamadaSat> chamadas = falso.chamadas("CancelarUltimaVenda");
    ASSERT_EQ(chamadas.size(), 1);
    ASSERT_EQ(chamadas[0].argumentos.size(), 3);
    EXPECT_EQ(chamadas[0].argumentos[0], kCodigoAtivacao.toLatin1());
    // The key is sent with the "CFe" prefix, both as an argument and inside the XML, whereas
    // kChaveVenda and the file names use it bare.
    EXPECT_EQ(chamadas[0].argumentos[1], (u"CFe" + kChaveVenda).toLatin1());
    const QByteArray pedido = chamadas[0].argumentos[2];
    const QByteArray inicio = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFeCanc><infCFe chCanc=\"CFe" + kChaveVenda.toLatin1();
    EXPECT_TRUE(pedido.startsWith(inicio))
        << pedido.toStdString();
    // These values come from the signed copy, which replaced the filled-in sale: signAC is "SGR"
    // here, while the sale request carried the longer "SGR-SAT SISTEMA" text. Till number 1 is
    // written with three digits, 001.
    EXPECT_TRUE(pedido.contains("<CNPJ>11222333000181</CNPJ><signAC>SGR</signAC><numeroCaixa>001</numeroCaixa>"));

    EXPECT_EQ(sat.CFeCanc().infCFe.ID, kChaveCanc);
    // The signed cancellation is filed under its own key and its own month, with the prefix ADC
    // where a sale has AD.
    EXPECT_EQ(cfg.arquivos("Cancelamentos"), QStringList {u"11222333000181/2024/05/ADC" + kChaveCanc + u".xml"});
    EXPECT_EQ(lerArquivo(cfg.pasta("Cancelamentos") + u"/11222333000181/2024/05/ADC" + kChaveCanc + u".xml"),
              cfeCancAssinado());
    // The request is named by the key of the sale being cancelled, because the cancellation's own
    // key only arrives with the reply. The folder also holds the sale's request, hence a search
    // and not a comparison of the whole list.
    EXPECT_TRUE(cfg.arquivos("Enviado").contains(u"11222333000181/" + anoMesAtual() + u"/ADC" + kChaveVenda + u"-env.xml"));
    EXPECT_TRUE(cfg.logContem(QStringLiteral("  Gravando XML Cancelamento recebido: ")));

    // Only the blank argument differs from a usable call in each case, so the message must name
    // that one: first the key, then the data.
    EXPECT_EQ(mensagemDe([&] { sat.CancelarUltimaVenda(QStringLiteral("  "), QStringLiteral("<CFeCanc/>")); }),
              u"Parâmetro: \"chave\" não informado");
    EXPECT_EQ(mensagemDe([&] { sat.CancelarUltimaVenda(QStringLiteral("CFe1"), QStringLiteral(" ")); }),
              u"Parâmetro: \"dadosCancelamento\" não informado");
}

// Neither step needs the library: a new CF-e is filled from Config alone, and a cancellation is
// derived from the CF-e in memory. That is why this test does without the fixture and never starts
// the component.
TEST(SatCFe, NovoCFeECancelamentoDaVenda)
{
    TVORaSAT sat;
    SatConfigurado cfg(sat);
    sat.Config().ide_tpAmb = TpcnTipoAmbiente::taProducao;
    sat.Config().emit_cRegTrib = TpcnRegTrib::RTRegimeNormal;
    // Adds an item on purpose, so that the zero count below proves InicializaCFe clears the
    // previous sale and doesn't just fill in the header.
    sat.CFe().Det.New();
    sat.InicializaCFe();
    const cfe::TCFe& c = sat.CFe();
    EXPECT_EQ(c.Det.Count(), 0);
    EXPECT_EQ(c.ide.modelo, 59);
    EXPECT_EQ(c.ide.CNPJ, u"16716114000172");
    EXPECT_EQ(c.ide.numeroCaixa, 1);
    EXPECT_EQ(c.ide.tpAmb, TpcnTipoAmbiente::taProducao);
    EXPECT_TRUE(c.ide.signAC.startsWith(u"SGR-SAT"));
    EXPECT_EQ(c.Emit.CNPJ, kCNPJEmit);
    EXPECT_EQ(c.Emit.cRegTrib, TpcnRegTrib::RTRegimeNormal);
    // Currency holds its value in ten-thousandths, so the raw number 800 is 0.0800, the layout
    // version 0.08.
    EXPECT_EQ(c.infCFe.versaoDadosEnt, Currency::fromRaw(800));

    sat.CFe().SetXMLString(cfeAssinado());
    // Copies what the cancellation needs from the signed sale: key, issue date and time, layout
    // version, signature text, till and customer. Loading the XML first is what gives it a key to
    // refer to.
    sat.CFe2CFeCanc();
    const cfe::TCFeCanc& k = sat.CFeCanc();
    EXPECT_EQ(k.infCFe.chCanc, u"CFe" + kChaveVenda);
    EXPECT_EQ(k.infCFe.dEmi(), QDate(2024, 5, 10));
    EXPECT_EQ(k.infCFe.hEmi(), QTime(9, 1, 2));
    EXPECT_DOUBLE_EQ(k.infCFe.versao, 0.08);
    EXPECT_EQ(k.ide.signAC, u"SGR");
    EXPECT_EQ(k.ide.numeroCaixa, 1);
    EXPECT_EQ(k.Dest.CNPJCPF, u"12345678909");
}

TEST_F(SatBiblioteca, StatusOperacionalEVersao)
{
    // With no layout version set, the start asks the device for it.
    sat.Config().infCFe_versaoDadosEnt = 0;
    sat.Inicializar();
    EXPECT_DOUBLE_EQ(sat.Config().infCFe_versaoDadosEnt, 0.08);
    // A single status query serves both purposes: it gives the layout version and fills Status and
    // Rede, which are read below without another command.
    ASSERT_EQ(falso.chamadas("ConsultarStatusOperacional").size(), 1);

    // A reference, not a copy: the checks after the second query read the same object once it has
    // been refilled.
    const TVORaSATStatus& s = sat.Status();
    EXPECT_EQ(s.NSERIE, u"900004019");
    EXPECT_EQ(s.LAN_MAC, u"00:11:22:33:44:55");
    EXPECT_EQ(s.STATUS_LAN, TVORaSATStatusLan::lanCONECTADO);
    EXPECT_EQ(s.NIVEL_BATERIA, TVORaSATNivelBateria::batALTO);
    EXPECT_EQ(s.MT_TOTAL, u"4 Gbytes");
    EXPECT_EQ(s.DH_ATUAL, QDateTime(QDate(2024, 5, 10), QTime(9, 0, 0)));
    EXPECT_EQ(s.VER_SB, u"01.00.00");
    EXPECT_EQ(s.LISTA_FINAL, u"35240511222333000181599000040190000120000012");
    EXPECT_EQ(s.DH_CFe, QDateTime(QDate(2024, 5, 10), QTime(8, 59, 59)));
    EXPECT_EQ(s.CERT_VENCIMENTO, QDateTime(QDate(2028, 1, 1), QTime(0, 0)));
    EXPECT_EQ(s.ESTADO_OPERACAO, TVORaSATEstadoOperacao::opDESBLOQUEADO);
    EXPECT_EQ(sat.Rede().tipoLan, TTipoLan::lanDHCP);
    EXPECT_EQ(sat.Rede().lanIP, u"192.168.0.50");
    EXPECT_EQ(sat.Rede().lanMask, u"255.255.255.0");
    EXPECT_EQ(sat.Rede().lanDNS2, u"8.8.4.4");

    // An older device without the last-list field, a state by name.
    falso.responder("ConsultarStatusOperacional",
                    "{sessao}|10000|Resposta com Sucesso|0||900000001|IPFIX|10.0.0.9|AA:BB|255.0.0.0|10.0.0.1|1.1.1.1|"
                    "1.0.0.1|NAO_CONECTADO|BAIXO|2 Gbytes|1 Gbytes|20240101120000|00.06.00|0.07|K1|K2|20231231235959|"
                    "20231231000000|20200101000000|20250101000000|BLOQUEIO_SEFAZ");
    // In this reply the dates follow K1 and K2 directly, where a newer device puts the last list
    // first. The fields after that point sit one place earlier, so reading them by fixed position
    // would take the list from a date and shift the rest.
    sat.ConsultarStatusOperacional();
    EXPECT_EQ(s.NSERIE, u"900000001");
    EXPECT_EQ(s.STATUS_LAN, TVORaSATStatusLan::lanNAO_CONECTADO);
    EXPECT_EQ(s.NIVEL_BATERIA, TVORaSATNivelBateria::batBAIXO);
    // This must be empty: the newer device's reply had filled it, so a leftover value would show
    // that the fields aren't reset between queries.
    EXPECT_TRUE(s.LISTA_FINAL.isEmpty());
    EXPECT_EQ(s.DH_CFe, QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)));
    EXPECT_EQ(s.CERT_VENCIMENTO, QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    EXPECT_EQ(s.ESTADO_OPERACAO, TVORaSATEstadoOperacao::opBLOQUEIO_SEFAZ);
    EXPECT_EQ(sat.Rede().tipoLan, TTipoLan::lanIPFIX);
    // The device reports 0.07. Asking for at least 0.06 succeeds and returns the device's version,
    // not the one asked for; asking for 0.08 raises, and the message writes the number with a
    // decimal comma.
    EXPECT_DOUBLE_EQ(sat.VerificarVersaoSAT(0.06), 0.07);
    EXPECT_EQ(mensagemDe([&] { sat.VerificarVersaoSAT(0.08); }), u"VerificarVersaoSAT: SAT não suporta a versão [0,08]");

    falso.limparRoteiro();
    falso.responder("ConsultarStatusOperacional", "{sessao}|10001|Codigo de ativacao invalido|||");
    // Asking for version 0 sets no minimum, so what is left to fail is the query itself, here
    // through a return code other than 10000.
    EXPECT_EQ(mensagemDe([&] { sat.VerificarVersaoSAT(0); }), u"VerificarVersaoSAT: Erro ao ConsultarStatusOperacional");
    falso.limparRoteiro();
    falso.responder("ConsultarStatusOperacional", "{sessao}|10000|Resposta|0||1|DHCP|||||||||||||x");
    // The query succeeds this time, but an "x" stands in the field where the earlier reply had
    // 0.07. Text that isn't a number must raise and not pass as version 0.
    EXPECT_EQ(mensagemDe([&] { sat.VerificarVersaoSAT(0); }), u"VerificarVersaoSAT: Falha ao ler versão do SAT");

    // Stopping forgets what was learned from the device, so that data from one device can't be
    // taken for another's after a new start.
    sat.DesInicializar();
    EXPECT_TRUE(sat.Status().NSERIE.isEmpty());
    EXPECT_TRUE(sat.Resposta().RetornoStr().isEmpty());
    EXPECT_TRUE(sat.Rede().lanIP.isEmpty());
}

// Runs the maintenance commands with recognisable codes and then checks two sides: the library
// must receive them in full, while the log file and the log event must show only the mask.
TEST_F(SatBiblioteca, ManutencaoDoAparelhoSemCodigosNoLog)
{
    QTemporaryDir dir;
    const QString arqLog = dir.filePath(QStringLiteral("VORALOG.TXT"));
    sat.ArqLOG = arqLog;
    QStringList linhasDoEvento;
    sat.OnGravarLog = [&](const QString& linha, bool&) { linhasDoEvento << linha; }; // not handled: the file too
    sat.Rede().tipoInter = TTipoInterface::infWIFI;
    sat.Rede().seg = TSegSemFio::segWPA_PERSONAL;
    sat.Rede().codigo = QStringLiteral("senha-do-wifi-77");
    // The reply repeats the activation code in its last field, so masking the outgoing arguments
    // alone wouldn't be enough.
    falso.responder("AtivarSAT", "{sessao}|04000|0000|Ativado corretamente|0|" + kCodigoAtivacao.toLatin1());
    sat.Inicializar();

    // With an empty first argument, the configured activation code is sent as the current one. The
    // second call passes an emergency code with option 2 instead. In both, the new code is sent
    // twice, as code and confirmation.
    sat.TrocarCodigoDeAtivacao({}, 1, QStringLiteral("NovoCodigo-987"));
    sat.TrocarCodigoDeAtivacao(QStringLiteral("Emergencia-555"), 2, QStringLiteral("NovoCodigo-987"));
    // The punctuation is removed before sending: 11.222.333/0001-81 reaches the library as
    // 11222333000181. AssociarAssinatura does the same with its CNPJ.
    sat.AtivarSAT(1, QStringLiteral("11.222.333/0001-81"), 35);
    sat.AssociarAssinatura(QStringLiteral("16.716.114/0001-72"), QStringLiteral("1671611400017211222333000181"));
    sat.ConsultarNumeroSessao(123);
    sat.ConfigurarInterfaceDeRede();
    sat.ComunicarCertificadoICPBRASIL(QStringLiteral("MIIB-certificado"));
    sat.AtualizarSoftwareSAT();
    sat.BloquearSAT();
    sat.DesbloquearSAT();

    // Reads with value(i), so a command that never arrived gives an empty argument list and a
    // failed comparison, where plain indexing would break the run.
    const auto args = [&](const char* comando, int i) { return falso.chamadas(comando).value(i).argumentos; };
    const QByteArray codigo = kCodigoAtivacao.toLatin1();
    EXPECT_EQ(args("TrocarCodigoDeAtivacao", 0), (QList<QByteArray> {codigo, "1", "NovoCodigo-987", "NovoCodigo-987"}));
    EXPECT_EQ(args("TrocarCodigoDeAtivacao", 1), (QList<QByteArray> {"Emergencia-555", "2", "NovoCodigo-987", "NovoCodigo-987"}));
    EXPECT_EQ(args("AtivarSAT", 0), (QList<QByteArray> {"1", codigo, "11222333000181", "35"}));
    EXPECT_EQ(args("AssociarAssinatura", 0), (QList<QByteArray> {codigo, "16716114000172", "1671611400017211222333000181"}));
    EXPECT_EQ(args("ConsultarNumeroSessao", 0), (QList<QByteArray> {codigo, "123"}));
    EXPECT_EQ(args("ConfigurarInterfaceDeRede", 0).value(1), sat.Rede().AsXMLString().toUtf8());
    EXPECT_EQ(args("ComunicarCertificadoICPBRASIL", 0), (QList<QByteArray> {codigo, "MIIB-certificado"}));
    for (const char* c : {"AtualizarSoftwareSAT", "BloquearSAT", "DesbloquearSAT"})
        EXPECT_EQ(args(c, 0), QList<QByteArray> {codigo}) << c;
    // Resposta reflects the last command only, which here is DesbloquearSAT. Adding a command to
    // the end of the list above changes this value.
    EXPECT_EQ(sat.Resposta().codigoDeRetorno, 17000);

    // Neither the activation codes nor the wireless pass phrase reach the log, even when the
    // device echoes a code back.
    const QString arquivo = QString::fromLatin1(lerArquivo(arqLog));
    // Both codes are replaced by a mask of fixed length, which doesn't reveal how long they are,
    // while the option number stays readable.
    EXPECT_TRUE(arquivo.contains(u"TrocarCodigoDeAtivacao(********, 1, ******** )"));
    EXPECT_TRUE(arquivo.contains(u"<codigo>********</codigo>"));
    // Without the multiline option, ^ matches only at the start of the text, so this also says
    // that the start message is the first line of the file. The stamp ends in milliseconds.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3} - VORaSAT.Inicializado\r\n"))
                    .match(arquivo)
                    .hasMatch());
    // One line break per event: the file gets each line the event got, and no command or reply
    // breaks across several lines.
    EXPECT_EQ(arquivo.count(u"\r\n"), linhasDoEvento.size());
    for (const QString& segredo : {kCodigoAtivacao, QStringLiteral("NovoCodigo-987"), QStringLiteral("Emergencia-555"),
                                   QStringLiteral("senha-do-wifi-77")}) {
        EXPECT_FALSE(arquivo.contains(segredo)) << segredo.toStdString();
        for (const QString& l : linhasDoEvento)
            EXPECT_FALSE(l.contains(segredo)) << l.toStdString();
    }
    EXPECT_TRUE(arquivo.contains(u"Ativado corretamente|0|********"));
}

// The device's log comes as Base64 in the last field of the reply. The three overloads decode the
// same text into a list, a stream and a file.
TEST_F(SatBiblioteca, ExtracaoDoLogDoAparelho)
{
    sat.Inicializar();
    const QByteArray conteudo = "20240510 09:00 Inicio\r\n20240510 09:01 Venda 12\r\n";
    falso.responder("ExtrairLogs", "{sessao}|15000|Transferencia completa|||" + conteudo.toBase64());

    QStringList linhas;
    sat.ExtrairLogs(linhas);
    // Two entries, not three: the line break at the end of the text must not add an empty line to
    // the list.
    EXPECT_EQ(linhas, (QStringList {QStringLiteral("20240510 09:00 Inicio"), QStringLiteral("20240510 09:01 Venda 12")}));

    QBuffer buffer;
    // Deliberately filled before the call. The stream has to be emptied first, or whatever part of
    // an older content outruns the new log would remain after it.
    buffer.setData("conteudo antigo que e mais longo que o log");
    buffer.open(QIODevice::ReadWrite);
    sat.ExtrairLogs(buffer);
    EXPECT_EQ(buffer.data(), conteudo);

    QTemporaryDir dir;
    sat.ExtrairLogs(dir.filePath(QStringLiteral("sat.log")));
    EXPECT_EQ(lerArquivo(dir.filePath(QStringLiteral("sat.log"))), conteudo);
    EXPECT_EQ(mensagemDe([&] { sat.ExtrairLogs(QString()); }), u"Nome para Arquivo de Log não especificado");

    // A refusal leaves the stream as it was.
    falso.limparRoteiro();
    // With the script gone, the library answers with its default refusal. Emptying the stream has
    // to wait until the reply is known to be good, or this text would be lost.
    buffer.buffer() = "intacto";
    sat.ExtrairLogs(buffer);
    EXPECT_EQ(buffer.data(), "intacto");
    EXPECT_EQ(sat.Resposta().codigoDeRetorno, 15099);
}

TEST_F(SatBiblioteca, TesteFimAFim)
{
    sat.Inicializar();
    // The signed document is in the field before last, followed by a time stamp, and is loaded
    // into CFe() as after a sale.
    falso.responder("TesteFimAFim", "{sessao}|09000|Emitido com sucesso|||" + cfeAssinado().toBase64() + "|20240510090102");
    const QString dados = QStringLiteral("<CFe><infCFe versaoDadosEnt=\"0.08\"/></CFe>");
    sat.TesteFimAFim(dados);
    // Sent exactly as given: no declaration added.
    EXPECT_EQ(falso.chamadas("TesteFimAFim").value(0).argumentos.value(1), dados.toUtf8());
    EXPECT_EQ(sat.CFe().infCFe.ID, kChaveVenda);
    // Test documents go to the same folders as real ones. The "-teste" suffix, in the received
    // file and the sent one, is all that tells them apart.
    EXPECT_EQ(cfg.arquivos("Vendas"), QStringList {u"11222333000181/2024/05/AD" + kChaveVenda + u"-teste.xml"});
    const QStringList enviados = cfg.arquivos("Enviado");
    ASSERT_EQ(enviados.size(), 1);
    EXPECT_TRUE(enviados[0].endsWith(u"-teste-env.xml"));
    EXPECT_TRUE(cfg.logContem(QStringLiteral("  Gravando XML TesteFimAFim recebido: ")));
}

TEST_F(SatBiblioteca, PaginaDeCodigoDaResposta)
{
    sat.Inicializar();
    // The same message in each encoding, with bytes that differ only in the two accented letters.
    // Page 0 gets the same bytes as 1252 and must read them the same way.
    const struct {
        quint16 pagina;
        QByteArray bytes;
    } casos[] = {{65001, QStringLiteral("Operação normal").toUtf8()}, {0, QByteArray("Opera\xe7\xe3o normal")}, {1252, QByteArray("Opera\xe7\xe3o normal")}, {850, QByteArray("Opera\x87\xc6o normal")}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pagina);
        sat.Config().PaginaDeCodigo = c.pagina;
        falso.limparRoteiro();
        // The reply is put together as bytes, not as a QString, so the accented letters reach the
        // component exactly as written in the table.
        falso.responder("ConsultarSAT", "{sessao}|08000|0000|" + c.bytes + "|0|");
        sat.ConsultarSAT();
        EXPECT_EQ(sat.Resposta().mensagemRetorno, u"Operação normal");
    }
}

TEST_F(SatBiblioteca, EventosRespondemNoLugarDoAparelho)
{
    sat.Inicializar();
    QString recebido;
    QList<QPair<int, QString>> mensagens;
    sat.OnEnviarDadosVenda = [&](const QString& dados, QString& r) {
        recebido = dados;
        // The session number is already assigned when the event runs, and the reply must begin
        // with it, or the session check would treat it as another session's.
        r = QString::number(sat.numeroSessao()) + u"|06001|1999|Erro na venda|55|Mensagem da SEFAZ";
    };
    sat.OnMensagemSEFAZ = [&](int cod, const QString& m) { mensagens << qMakePair(cod, m); };
    sat.EnviarDadosVenda(QStringLiteral("<CFe/>"));
    EXPECT_TRUE(falso.chamadas("EnviarDadosVenda").isEmpty());
    // The event gets the data as the library would, with the declaration already added, not as the
    // caller wrote them.
    EXPECT_EQ(recebido, u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe/>");
    EXPECT_EQ(sat.Resposta().codigoDeRetorno, 6001);
    // The last two fields of the reply, 55 and its text, go to OnMensagemSEFAZ, even though the
    // sale itself was refused.
    EXPECT_EQ(mensagens, (QList<QPair<int, QString>> {{55, QStringLiteral("Mensagem da SEFAZ")}}));

    // An event that leaves the reply empty lets the device answer.
    sat.OnConsultarSAT = [](QString&) {};
    sat.ConsultarSAT();
    EXPECT_EQ(falso.chamadas("ConsultarSAT").size(), 1);
    // Still one message: a reply without a SEFAZ text must not trigger the notice again.
    EXPECT_EQ(mensagens.size(), 1);
}

namespace {

// Notes which argument each print call receives. A null pointer stands for the document held by
// the component, recorded with "do SAT", so a test can tell whether a document was passed
// explicitly.
struct ExtratoFalso : TExtratoSAT {
    QStringList impressos;
    void ImprimirExtrato(cfe::TCFe* c) override { impressos << (c ? QStringLiteral("venda") : QStringLiteral("venda do SAT")); }
    void ImprimirExtratoResumido(cfe::TCFe* c) override
    {
        impressos << (c ? QStringLiteral("resumo") : QStringLiteral("resumo do SAT"));
    }
    void ImprimirExtratoCancelamento(cfe::TCFe* c, cfe::TCFeCanc* k) override
    {
        impressos << ((c || k) ? QStringLiteral("cancelamento") : QStringLiteral("cancelamento do SAT"));
    }
};

// Keeps what the component hands to a mail sender in place of sending it. Attachments given as
// bytes and those given as paths are kept in separate lists. Clear leaves the count of sent
// messages alone, so it covers the sender's whole life.
struct MailFalso : TDFeMail {
    QStringList para, copias, anexos;
    QString assunto, html, puro;
    QList<QPair<QString, QByteArray>> conteudos;
    int enviados = 0;
    void Clear() override
    {
        para.clear();
        copias.clear();
        anexos.clear();
        assunto.clear();
        html.clear();
        puro.clear();
        conteudos.clear();
    }
    void AddAddress(const QString& e) override { para << e; }
    void AddCC(const QString& e) override { copias << e; }
    void AddBCC(const QString&) override { }
    void AddReplyTo(const QString&) override { }
    void setSubject(const QString& a) override { assunto = a; }
    void setBody(const QString& h, const QString& p) override
    {
        html = h;
        puro = p;
    }
    void ClearAttachments() override { conteudos.clear(); }
    void AddAttachment(const QByteArray& c, const QString& n) override { conteudos << qMakePair(n, c); }
    void AddAttachmentFile(const QString& a) override { anexos << a; }
    void Send() override { ++enviados; }
};

} // namespace

// Each side of the link holds a pointer to the other. The test changes it from both ends and
// destroys each end first in turn, because a pointer left behind on either side would dangle.
TEST(SatLigacoes, ExtratoNosDoisSentidos)
{
    TVORaSAT sat;
    EXPECT_EQ(mensagemDe([&] { sat.ImprimirExtrato(); }), u"Nenhum componente \"VORaSATExtrato\" associado");
    {
        ExtratoFalso extrato;
        sat.setExtrato(&extrato);
        EXPECT_EQ(extrato.VORaSAT(), &sat);
        // The receipt is linked but no document is loaded. The check belongs to the component, so
        // the receipt isn't called and its list starts empty.
        EXPECT_EQ(mensagemDe([&] { sat.ImprimirExtrato(); }), u"Nenhum CFe carregado na memória");
        EXPECT_EQ(mensagemDe([&] { sat.ImprimirExtratoResumido(); }), u"Nenhum CFe carregado na memória");
        EXPECT_EQ(mensagemDe([&] { sat.ImprimirExtratoCancelamento(); }), u"Nenhum CFeCanc ou CFe carregado na memória");
        sat.CFe().SetXMLString(cfeAssinado());
        sat.ImprimirExtrato();
        sat.ImprimirExtratoResumido();
        // Only a sale is loaded, yet this passes: a cancellation receipt needs a CFeCanc or a CFe,
        // as the message above says, not both.
        sat.ImprimirExtratoCancelamento();
        EXPECT_EQ(extrato.impressos, (QStringList {QStringLiteral("venda do SAT"), QStringLiteral("resumo do SAT"), QStringLiteral("cancelamento do SAT")}));

        // A receipt serves one component.
        TVORaSAT outro;
        // Assigning the receipt to a second component must also clear the first one's pointer. The
        // calls after it do the same from the receipt's side, including unlinking with null.
        outro.setExtrato(&extrato);
        EXPECT_EQ(sat.Extrato(), nullptr);
        extrato.setVORaSAT(&sat);
        EXPECT_EQ(outro.Extrato(), nullptr);
        EXPECT_EQ(sat.Extrato(), &extrato);
        extrato.setVORaSAT(nullptr);
        EXPECT_EQ(sat.Extrato(), nullptr);
        // Links the receipt again just before the block ends, so that its destruction has a
        // pointer in sat to clear.
        sat.setExtrato(&extrato);
    }
    EXPECT_EQ(sat.Extrato(), nullptr); // the receipt went away first

    ExtratoFalso extrato;
    {
        // The opposite order: the component is destroyed while the receipt lives on, and the
        // receipt's pointer must be cleared.
        TVORaSAT efemero;
        efemero.setExtrato(&extrato);
    }
    EXPECT_EQ(extrato.VORaSAT(), nullptr);
}

TEST(SatLigacoes, EmailDoCFe)
{
    TVORaSAT sat;
    // No CF-e is loaded yet either, so the message shows that the mail component is checked first.
    EXPECT_EQ(mensagemDe([&] { sat.EnviarEmail(QStringLiteral("a@b.com"), QStringLiteral("CF-e")); }),
              u"Componente VORaMail não associado");
    sat.CFe().SetXMLString(cfeAssinado());
    {
        MailFalso mail;
        sat.setMAIL(&mail);
        // The lines are joined with line breaks to form the HTML body. The plain body is the same
        // text without tags, so "<b>Olá</b>" becomes "Olá".
        const QStringList mensagem {QStringLiteral("<b>Olá</b>"), QStringLiteral("Segue o CF-e.")};
        const QStringList copias {QStringLiteral("contador@b.com")};
        const QStringList anexos {QStringLiteral("/tmp/extrato.pdf")};
        sat.EnviarEmail(QStringLiteral("cliente@b.com"), QStringLiteral("Seu CF-e"), &mensagem, &copias, &anexos);
        EXPECT_EQ(mail.para, QStringList {QStringLiteral("cliente@b.com")});
        EXPECT_EQ(mail.assunto, u"Seu CF-e");
        EXPECT_EQ(mail.html, u"<b>Olá</b>\r\nSegue o CF-e.");
        EXPECT_EQ(mail.puro, u"Olá\r\nSegue o CF-e.");
        ASSERT_EQ(mail.conteudos.size(), 1);
        // The signed CF-e is attached from memory under its usual file name and byte for byte,
        // since any change would spoil its signature. Nothing has been saved to disk in this test.
        EXPECT_EQ(mail.conteudos[0].first, u"AD" + kChaveVenda + u".xml");
        EXPECT_EQ(mail.conteudos[0].second, cfeAssinado());
        EXPECT_EQ(mail.copias, copias);
        EXPECT_EQ(mail.anexos, anexos);
        EXPECT_EQ(mail.enviados, 1);
    }
    EXPECT_EQ(sat.MAIL(), nullptr); // the mail sender went away
}

TEST_F(SatBiblioteca, LoteDeCFeLidoEGravado)
{
    // Removes everything up to and including "?>", because a declaration may only appear at the
    // start of a file, not around each document in a batch. The text passed must have one.
    const auto semDeclaracao = [](const QByteArray& x) { return x.mid(x.indexOf("?>") + 2); };
    const QString outra = QStringLiteral("35240511222333000181599000040190000140000014");
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("lote.xml"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<LoteCFe>\r\n" + semDeclaracao(cfeAssinado()) + "\r\n"
                + semDeclaracao(cfeAssinado(outra)) + "\r\n</LoteCFe>");
    }
    // The second argument asks for each document to be saved in its folder as well. The library
    // isn't started: reading a batch doesn't involve the device.
    ASSERT_TRUE(sat.LerLoteCFe(arquivo, true));
    ASSERT_EQ(sat.LoteCFe().Count(), 2);
    EXPECT_EQ(sat.LoteCFe()[0].infCFe.ID, kChaveVenda);
    EXPECT_EQ(sat.LoteCFe()[1].infCFe.ID, outra);
    EXPECT_EQ(sat.LoteCFe()[1].Emit.xNome, u"Mercado Bom Preço");
    EXPECT_EQ(cfg.arquivos("Vendas"), (QStringList {u"11222333000181/2024/05/AD" + kChaveVenda + u".xml", u"11222333000181/2024/05/AD" + outra + u".xml"}));
    // Each document is saved as it stood inside the batch, without a declaration, and isn't
    // written anew from the parsed fields.
    EXPECT_EQ(lerArquivo(cfg.pasta("Vendas") + u"/11222333000181/2024/05/AD" + outra + u".xml"),
              semDeclaracao(cfeAssinado(outra)));

    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<LoteCFeCanc>" + semDeclaracao(cfeCancAssinado()) + "</LoteCFeCanc>");
    }
    ASSERT_TRUE(sat.LerLoteCFe(arquivo, true));
    // The root element decides which list is filled. Every read starts by emptying the earlier
    // result, so the two sales from the first file must be gone.
    EXPECT_EQ(sat.LoteCFe().Count(), 0);
    ASSERT_EQ(sat.LoteCFeCanc().Count(), 1);
    EXPECT_EQ(sat.LoteCFeCanc()[0].infCFe.chCanc, u"CFe" + kChaveVenda);
    EXPECT_EQ(cfg.arquivos("Cancelamentos"), QStringList {u"11222333000181/2024/05/ADC" + kChaveCanc + u".xml"});

    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(cfeAssinado());
    }
    // A single signed CF-e isn't a batch: the result is false, not an exception, and the
    // cancellation read before is dropped all the same.
    EXPECT_FALSE(sat.LerLoteCFe(arquivo, false));
    EXPECT_EQ(sat.LoteCFeCanc().Count(), 0);
}

TEST(SatValidacao, DadosDaVendaContraOSchema)
{
    TVORaSAT sat;
    QString msg;
    // The missing schema is a setup error and raises, unlike data that fail the check, which give
    // false and a message.
    EXPECT_EQ(mensagemDe([&] { sat.ValidarDadosVenda(QStringLiteral("<CFe/>"), msg); }), u"Config.ArqSchema não informado");
    QTemporaryDir dir;
    const QString xsd = dir.filePath(QStringLiteral("CfeDadosVendaAPL.xsd"));
    {
        QFile f(xsd);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A minimal schema is enough here: a CFe holding exactly one infCFe of plain text. The
        // test is about the call to the validator, not the real layout.
        f.write("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"CFe\"><xs:complexType>"
                "<xs:sequence><xs:element name=\"infCFe\" type=\"xs:string\"/></xs:sequence></xs:complexType></xs:element>"
                "</xs:schema>");
    }
    sat.Config().ArqSchema = xsd;
    sat.Config().setXmlSignLib(xsLibXml2);
    // Blank data raise as they do in EnviarDadosVenda, so false is kept for documents that were
    // really checked.
    EXPECT_EQ(mensagemDe([&] { sat.ValidarDadosVenda(QStringLiteral("  "), msg); }), u"Parâmetro: \"dadosVenda\" não informado");
    EXPECT_TRUE(sat.ValidarDadosVenda(QStringLiteral("<CFe><infCFe>Venda</infCFe></CFe>"), msg)) << msg.toStdString();
    // The element "outro" stands where the schema requires infCFe. The reason for the refusal must
    // come back in msg.
    EXPECT_FALSE(sat.ValidarDadosVenda(QStringLiteral("<CFe><outro/></CFe>"), msg));
    EXPECT_FALSE(msg.isEmpty());
}
