// The SAT component driving an MF-e through the integrator client, with a stand-in integrator
// over temporary folders: the method and parameters of every command, one-line sale data, the
// session number, the log, the handlers taken over and given back, and the VFP-e messages.
#include "apoio_integrador.h"
#include "apoio_sat.h"

#include "fiscal/sat/sat_mfe.h"
#include "fiscal/sat/vfpe.h"
#include "report/tests/impressao_qt.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

using namespace quorel;
using namespace quorel::sat;
using namespace quorel::teste;
using namespace Qt::StringLiterals;

namespace {

// One request as the integrator reads it.
struct Pedido {
    // Both stay empty when the request does not match the first pattern of lerPedido, so a
    // malformed request shows up as a failed comparison on the component or the method.
    QString componente, metodo;
    QList<QPair<QString, QString>> parametros; // name, value (CDATA content as written)
    // The first parameter with that name wins, and an absent one gives an empty string. A missing
    // parameter and an empty one look alike here, so tests that care compare nomes() as well.
    QString valor(const QString& nome) const
    {
        for (const auto& p : parametros)
            if (p.first == nome) return p.second;
        return {};
    }
    // Document order is kept, so comparing this list also catches parameters that are extra,
    // missing or swapped.
    QStringList nomes() const
    {
        QStringList r;
        for (const auto& p : parametros)
            r << p.first;
        return r;
    }
};

// Reads the request with patterns instead of an XML parser, so values keep their CDATA markers and
// entities exactly as sent. The price is that the tags must be adjacent: a blank between
// Componente and Metodo would leave both names empty.
Pedido lerPedido(const QString& xml)
{
    Pedido p;
    static const QRegularExpression comp(QStringLiteral("<Componente Nome=\"([^\"]*)\"><Metodo Nome=\"([^\"]*)\">"));
    const auto m = comp.match(xml);
    p.componente = m.captured(1);
    p.metodo = m.captured(2);
    // The CDATA branch is tried first and is lazy, so a value may hold tags of its own and ends at
    // the first closing marker. Without the dot matching line breaks, a CDATA value spanning lines
    // would fit neither branch and the parameter would drop out of the list.
    static const QRegularExpression par(
        QStringLiteral("<Parametro><Nome>([^<]*)</Nome><Valor>((?:<!\\[CDATA\\[.*?\\]\\]>)|[^<]*)</Valor></Parametro>"),
        QRegularExpression::DotMatchesEverythingOption);
    for (auto it = par.globalMatch(xml); it.hasNext();) {
        const auto mp = it.next();
        p.parametros << qMakePair(mp.captured(1), mp.captured(2));
    }
    return p;
}

class SatMFe : public ::testing::Test {
protected:
    // The client gets its own handlers before the component is linked to it. The tests on giving
    // handlers back depend on that, since there must be something to restore.
    void SetUp() override
    {
        pastas.ligar(cliente);
        // A fixed, recognisable number: seeing 424242 later means the client's own handler ran and
        // not the one the component puts in its place.
        cliente.OnGetNumeroSessao = [](int& s) { s = 424242; };
        cliente.OnGravarLog = [this](const QString& l, bool& t) {
            logDoCliente << l;
            t = true;
        };
        // Each request is parsed and recorded first, then answered according to its method name.
        // Tests therefore script a reply by method in respostas and look at pedidos afterwards.
        pastas.aCadaPausa = [this] {
            pastas.atender([this](int sessao, const QString& xml) {
                const Pedido p = lerPedido(xml);
                pedidos << p;
                // A method without a script still gets a well-formed reply, with return code
                // 99999, so a test can run a command without preparing anything.
                const QString r = respostas.value(p.metodo, QStringLiteral("{sessao}|99999|sem roteiro|||"));
                if (r == u"nada") return QString(); // taken, never answered
                QString texto = r;
                // The session that came with the request is put into the reply, so the two match
                // unless a script writes a literal number in place of the marker.
                texto.replace(QStringLiteral("{sessao}"), QString::number(sessao));
                return respostaIntegrador(sessao, QStringLiteral("<retorno>") + texto + QStringLiteral("</retorno>"));
            });
        };
        sat.setIntegrador(&cliente);
        sat.setModelo(TVORaSATModelo::mfe_Integrador_XML);
    }

    // Members are destroyed in reverse order: cfg goes before the sat it was built on, and sat
    // before the client it is linked to. Keep this order when adding members.
    PastasIntegrador pastas;
    VIZUzOdezidivor cliente;
    TVORaSAT sat;
    SatConfigurado cfg {sat};
    QList<Pedido> pedidos;
    QHash<QString, QString> respostas; // method -> reply text ("{sessao}" replaced)
    QStringList logDoCliente;
};

} // namespace

// Runs the commands one by one against the default reply and compares what reached the integrator
// with a table of method, parameter names and values.
TEST_F(SatMFe, CadaComandoComSeuMetodoEParametros)
{
    sat.Inicializar();
    EXPECT_EQ(sat.ModeloStr(), u"MFe_Integrador_XML");
    const QString codigo = kCodigoAtivacao;
    // The log is written aside and renamed over its name: a device such as /dev/null would be replaced by a file.
    QTemporaryDir pastaLog;
    ASSERT_TRUE(pastaLog.isValid());
    const QString arquivoLog = pastaLog.filePath(QStringLiteral("sat.log"));
    // The command is a closure, so rows with different argument lists share one loop. The names
    // and values are parallel lists, matched by index.
    struct Caso {
        const char* nome;
        std::function<void()> comando;
        QString metodo;
        QStringList nomes; // after numeroSessao
        QStringList valores; // the same order ("*" = not checked)
    };
    // Arguments are given as a caller would write them and expected as they travel:
    // 16.716.114/0001-72 goes out as 16716114000172, the cancellation key loses its CFe prefix,
    // and blanks between tags disappear. An empty first argument to TrocarCodigoDeAtivacao sends
    // the configured code, while Emerg-99999 is sent as given. The closures capture locals by
    // reference, so they must run inside this test.
    const Caso casos[] = {
        {"AssociarAssinatura", [&] { sat.AssociarAssinatura(QStringLiteral("16.716.114/0001-72"), QStringLiteral("ASSIN")); }, QStringLiteral("AssociarAssinatura"), {u"codigoDeAtivacao"_s, u"cnpjValue"_s, u"assinaturaCNPJs"_s}, {codigo, u"16716114000172"_s, u"ASSIN"_s}},
        {"AtivarSAT", [&] { sat.AtivarSAT(2, QStringLiteral("11.222.333/0001-81"), 35); }, QStringLiteral("AtivarMFe"), {u"subComando"_s, u"codigoDeAtivacao"_s, u"CNPJ"_s, u"cUF"_s}, {u"2"_s, codigo, u"11222333000181"_s, u"35"_s}},
        {"AtualizarSoftwareSAT", [&] { sat.AtualizarSoftwareSAT(); }, QStringLiteral("AtualizarSoftwareMFe"), {u"codigoDeAtivacao"_s}, {codigo}},
        {"BloquearSAT", [&] { sat.BloquearSAT(); }, QStringLiteral("BloquearMFe"), {u"codigoDeAtivacao"_s}, {codigo}},
        {"CancelarUltimaVenda",
         [&] { sat.CancelarUltimaVenda(u"CFe"_s + kChaveVenda, QStringLiteral("<CFeCanc>\r\n   <infCFe/>\r\n</CFeCanc>")); },
         QStringLiteral("CancelarUltimaVenda"),
         {u"codigoDeAtivacao"_s, u"chave"_s, u"dadosCancelamento"_s},
         {codigo, kChaveVenda,
          u"<![CDATA[<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFeCanc><infCFe/></CFeCanc>]]>"_s}},
        {"ComunicarCertificadoICPBRASIL", [&] { sat.ComunicarCertificadoICPBRASIL(QStringLiteral("MIIB")); }, QStringLiteral("ComunicarCertificadoICPBRASIL"), {u"codigoDeAtivacao"_s, u"certificado"_s}, {codigo, u"MIIB"_s}},
        {"ConfigurarInterfaceDeRede", [&] { sat.ConfigurarInterfaceDeRede(); }, QStringLiteral("ConfigurarInterfaceDeRedeMFE"), {u"codigoDeAtivacao"_s, u"dadosConfiguracao"_s}, {codigo, u"<![CDATA[<?xml version=\"1.0\" encoding=\"UTF-8\"?><config><tipoInter>ETHE</tipoInter>"
                                                                                                                                                                                          u"<tipoLan>DHCP</tipoLan><proxy>0</proxy></config>|||]]>"_s}},
        {"ConsultarNumeroSessao", [&] { sat.ConsultarNumeroSessao(77); }, QStringLiteral("ConsultarNumeroSessao"), {u"codigoDeAtivacao"_s, u"cNumeroDeSessao"_s}, {codigo, u"77"_s}},
        {"ConsultarSAT", [&] { sat.ConsultarSAT(); }, QStringLiteral("ConsultarMFe"), {}, {}},
        {"ConsultarStatusOperacional", [&] { sat.ConsultarStatusOperacional(); }, QStringLiteral("ConsultarStatusOperacionalMFE"), {u"codigoDeAtivacao"_s}, {codigo}},
        {"DesbloquearSAT", [&] { sat.DesbloquearSAT(); }, QStringLiteral("DesbloquearMFe"), {u"codigoDeAtivacao"_s}, {codigo}},
        {"ExtrairLogs", [&] { sat.ExtrairLogs(arquivoLog); }, QStringLiteral("ExtrairLogs"), {u"codigoDeAtivacao"_s}, {codigo}},
        {"TesteFimAFim", [&] { sat.TesteFimAFim(QStringLiteral("<CFe>\n  <a/>  <b/>\n</CFe>")); }, QStringLiteral("TesteFimAFim"), {u"codigoDeAtivacao"_s, u"dadosVenda"_s}, {codigo, u"<![CDATA[<CFe><a/><b/></CFe>]]>"_s}},
        {"TrocarCodigoDeAtivacao (configurado)", [&] { sat.TrocarCodigoDeAtivacao({}, 1, QStringLiteral("Novo-123456")); }, QStringLiteral("TrocarCodigoDeAtivacao"), {u"codigoDeAtivacao"_s, u"opcao"_s, u"novoCodigo"_s, u"confNovoCodigo"_s}, {codigo, u"1"_s, u"Novo-123456"_s, u"Novo-123456"_s}},
        {"TrocarCodigoDeAtivacao (emergência)",
         [&] { sat.TrocarCodigoDeAtivacao(QStringLiteral("Emerg-99999"), 2, QStringLiteral("Novo-123456")); },
         QStringLiteral("TrocarCodigoDeAtivacao"),
         {u"codigoDeAtivacao"_s, u"opcao"_s, u"novoCodigo"_s, u"confNovoCodigo"_s},
         {u"Emerg-99999"_s, u"2"_s, u"Novo-123456"_s, u"Novo-123456"_s}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Emptied for each row so that a size of 1 means this command sent one request and nothing
        // else. A reply with a foreign session would add a ConsultarNumeroSessao request and fail
        // here.
        pedidos.clear();
        c.comando();
        ASSERT_EQ(pedidos.size(), 1);
        const Pedido& p = pedidos[0];
        EXPECT_EQ(p.componente, u"MF-e");
        EXPECT_EQ(p.metodo, c.metodo);
        // The session number leads the list for every command; the table leaves it out because its
        // value changes.
        EXPECT_EQ(p.nomes(), QStringList {u"numeroSessao"_s} + c.nomes);
        // The number is the component's, which shows that its handler has replaced the client's
        // while the two are linked.
        EXPECT_EQ(p.valor(QStringLiteral("numeroSessao")), QString::number(sat.numeroSessao()));
        // value(i) gives an empty string past the end, so a row with too few values fails a
        // comparison and does not read out of bounds.
        for (qsizetype i = 0; i < c.nomes.size(); ++i)
            EXPECT_EQ(p.valor(c.nomes[i]), c.valores.value(i)) << c.nomes[i].toStdString();
        EXPECT_EQ(sat.Resposta().numeroSessao, sat.numeroSessao());
        EXPECT_EQ(sat.Resposta().codigoDeRetorno, 99999);
    }
    // This command has no MF-e counterpart and is refused with an error. The section call keeps
    // the first two lines of the message, fields 0 and 1 of the split on line breaks, and ignores
    // what follows.
    EXPECT_EQ(mensagemDe([&] { sat.ConsultarUltimaSessaoFiscal(); }).section(u"\r\n"_s, 0, 1),
              u"Procedure: ConsultarUltimaSessaoFiscal \r\n não implementada para o SAT: MFe_Integrador_XML");
}

// Follows one sale from the filled CF-e to the stored file: the request has to be a single line
// even when the CF-e is set to be indented, and the reply brings the signed document back.
TEST_F(SatMFe, VendaEmUmaLinhaEResposta)
{
    sat.Inicializar();
    // The reply splits into seven fields with the signed CF-e in base64 as the last one, at index
    // 6. The code written 06000 is read as the number 6000.
    respostas[QStringLiteral("EnviarDadosVenda")] = QStringLiteral("{sessao}|06000|0000|Emitido com sucesso|||") + QString::fromLatin1(cfeAssinado().toBase64());
    preencherVenda(sat);
    // Indentation is switched on to give the flattening something to remove; without it the checks
    // on line breaks and blanks below would prove little.
    sat.CFe().IdentarXML = true; // line breaks and indentation, as a person would read it
    sat.EnviarDadosVenda();
    ASSERT_EQ(pedidos.size(), 1);
    const Pedido& p = pedidos[0];
    EXPECT_EQ(p.metodo, u"EnviarDadosVenda");
    EXPECT_EQ(p.nomes(), (QStringList {u"numeroSessao"_s, u"codigoDeAtivacao"_s, u"dadosVenda"_s, u"nrDocumento"_s}));
    // The document number sent with a sale is the session number again, not a value of the sale.
    EXPECT_EQ(p.valor(QStringLiteral("nrDocumento")), QString::number(sat.numeroSessao()));
    const QString dados = p.valor(QStringLiteral("dadosVenda"));
    // The declaration and the CFe tag must touch, inside the CDATA, with no line break between
    // them.
    EXPECT_TRUE(dados.startsWith(u"<![CDATA[<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe")) << dados.toStdString();
    EXPECT_FALSE(dados.contains(u'\n'));
    EXPECT_FALSE(dados.contains(u"> <"));
    EXPECT_FALSE(dados.contains(u"  "));
    EXPECT_EQ(sat.CFe().infCFe.ID, kChaveVenda);
    // The path combines the issuer's CNPJ, the year, the month and the AD prefix before the key:
    // 11222333000181/2024/05/AD, then the key and .xml.
    EXPECT_EQ(cfg.arquivos("Vendas"), QStringList {u"11222333000181/2024/05/AD" + kChaveVenda + u".xml"});
    // Line breaks go, a run of blanks shrinks to one, and a blank between two tags is dropped. The
    // blanks next to text stay as one each, so " x  y " becomes " x y " and the content is not
    // glued to its tags.
    EXPECT_EQ(TVORaSATMFe_integrador_XML::AjustaComando(QStringLiteral("<a>\r\n    <b> x  y </b>\r\n</a>")),
              u"<a><b> x y </b></a>");
}

// Covers three things that cross between client and component: the session number, the text
// encoding and the log lines, and ends with what happens when the two disagree on the session.
TEST_F(SatMFe, SessaoLogEAcentosDoIntegrador)
{
    sat.Inicializar();
    sat.Config().setEhUTF8(true);
    respostas[QStringLiteral("ConsultarMFe")] = QStringLiteral("{sessao}|08000|0000|MF-e em operação|0|");
    sat.ConsultarSAT();
    // The client numbers the request with the component's session; the reply's accents survive
    // whatever code page the component decodes with.
    EXPECT_EQ(pastas.vistos.size(), 1);
    EXPECT_EQ(sessaoDe(QStringLiteral("<Identificador><Valor>%1</Valor></Identificador>").arg(sat.numeroSessao())),
              sat.numeroSessao());
    EXPECT_EQ(sat.Resposta().numeroSessao, sat.numeroSessao());
    EXPECT_EQ(sat.Resposta().mensagemRetorno, u"MF-e em operação");

    // The client's log lines land in the component's log, and the code sent stays hidden there.
    EXPECT_TRUE(logDoCliente.isEmpty());
    EXPECT_TRUE(cfg.logContem(QStringLiteral("Criando arquivo: ")));
    // BloquearSAT is used because its request carries the activation code, which ConsultarMFe does
    // not send. That gives the log something to hide.
    sat.BloquearSAT();
    EXPECT_TRUE(cfg.logContem(QStringLiteral("<Nome>codigoDeAtivacao</Nome><Valor>********</Valor>")));
    // Scans the lines gathered since the start of the test, not just those of the last command.
    // as_const keeps the range loop from detaching the shared list.
    for (const QString& l : std::as_const(cfg.log))
        EXPECT_FALSE(l.contains(kCodigoAtivacao)) << l.toStdString();

    // With the component's session at 0 the client keeps its own number: the reply then carries
    // a foreign session, and the check consults the MF-e.
    sat.OnGetNumeroSessao = [](int& n) { n = 0; };
    // Session 0 is written out here so that the consult's reply agrees with the component's own
    // number and the exchange stops there, which the count of two requests confirms.
    respostas[QStringLiteral("ConsultarNumeroSessao")] = QStringLiteral("0|08000|0000|MF-e em operação|0|");
    pedidos.clear();
    sat.ConsultarSAT();
    ASSERT_EQ(pedidos.size(), 2);
    const QString propria = pedidos[0].valor(QStringLiteral("numeroSessao"));
    EXPECT_NE(propria, u"0");
    EXPECT_EQ(pedidos[1].metodo, u"ConsultarNumeroSessao");
    // The consult asks about 0, the number the component believes it sent, and not about the
    // number the client put in the request.
    EXPECT_EQ(pedidos[1].valor(QStringLiteral("cNumeroDeSessao")), u"0");
    EXPECT_TRUE(cfg.logContem(QStringLiteral("   ERRO: Sessao retornada pelo SAT [%1], diferente da enviada [0].").arg(propria)));
}

// While linked, the component replaces the client's handlers, so it has to put the former ones
// back when the driver goes away or another client takes over. The handlers are called directly
// here, with no command sent.
TEST_F(SatMFe, ManipuladoresDoClienteDevolvidos)
{
    int sessao = 0;
    // Dropping the driver is enough to restore the handlers; the client itself stays linked.
    sat.setModelo(TVORaSATModelo::satNenhum);
    cliente.OnGetNumeroSessao(sessao);
    EXPECT_EQ(sessao, 424242);
    bool tratado = false;
    cliente.OnGravarLog(QStringLiteral("linha"), tratado);
    // An exact one-entry list also shows that nothing reached the client's own log handler before
    // this call.
    EXPECT_EQ(logDoCliente, QStringList {QStringLiteral("linha")});

    // Another client linked while the driver lives: the first gets its handlers back.
    sat.setModelo(TVORaSATModelo::mfe_Integrador_XML);
    VIZUzOdezidivor outro;
    sat.setIntegrador(&outro);
    sessao = 0;
    cliente.OnGetNumeroSessao(sessao);
    EXPECT_EQ(sessao, 424242);
    // This client had no handler of its own, so finding one shows that the component installed it
    // on linking.
    ASSERT_TRUE(outro.OnGetNumeroSessao);
    // Linking the first client again takes the handler off the second, which goes back to having
    // none. It also leaves sat pointing at the fixture's client and not at a local that dies
    // before it.
    sat.setIntegrador(&cliente);
    EXPECT_FALSE(outro.OnGetNumeroSessao);
}

// Two ways to lose the integrator: it takes the request and stays silent, or the client object is
// destroyed. In both the command must end in an error and leave the component ready for another
// command.
TEST_F(SatMFe, IntegradorQueSomeOuNaoResponde)
{
    sat.Inicializar();
    respostas[QStringLiteral("ConsultarMFe")] = QStringLiteral("nada");
    EXPECT_EQ(mensagemDe([&] { sat.ConsultarSAT(); }), u"Sem Resposta do Integrador");
    // The waiting flag has to come down on the error path too; otherwise the component would still
    // look busy after a command that has ended.
    EXPECT_FALSE(sat.AguardandoResposta());
    EXPECT_TRUE(sat.RespostaComando().isEmpty());

    {
        // Destroyed while still linked. The component must notice and forget its pointer, so that
        // the next command reports a missing integrator and does not use a dead object.
        VIZUzOdezidivor efemero;
        sat.setIntegrador(&efemero);
    }
    EXPECT_EQ(sat.Integrador(), nullptr);
    EXPECT_EQ(mensagemDe([&] { sat.ConsultarSAT(); }), u"Componente VORaIntegrador não atribuido a VORaSAT");
    EXPECT_FALSE(sat.AguardandoResposta());
}

// Sends a payment message through the component's driver, not straight through the client, to
// check that the session, the reply and the log take the same path as a SAT command.
TEST_F(SatMFe, MensagensDoValidadorDePagamento)
{
    sat.Inicializar();
    // Replaces the hook from SetUp, so requests are no longer recorded in pedidos and each one
    // gets this same XML reply, whatever its method.
    pastas.aCadaPausa = [this] {
        pastas.atender([](int s, const QString&) {
            return respostaIntegrador(s, QStringLiteral("<retorno>\"1234\"</retorno><IdPagamento>1234</IdPagamento>"
                                                        "<Mensagem>Pagamento enviado</Mensagem>"));
        });
    };
    TEnviarPagamento pagamento;
    pagamento.ChaveAcessoValidador = QString::fromUtf16(kChaveAcessoValidadorPadrao);
    pagamento.ChaveRequisicao = QStringLiteral("26359854-5698-1365-9856-965478231456");
    pagamento.ValorTotalVenda = 10.5;
    // EnviarPagamento belongs to the MF-e driver, so the driver has to be cast to its concrete
    // type. The pointer form gives null for another driver, which the next line turns into a clean
    // test failure.
    auto* mfe = dynamic_cast<TVORaSATMFe_integrador_XML*>(&sat.SAT());
    ASSERT_NE(mfe, nullptr);
    const auto resposta = mfe->EnviarPagamento(pagamento);
    ASSERT_TRUE(resposta);
    // The request carries the component's session; its XML reply lands in Resposta and passes
    // the session check (no "|" fields: session 0).
    EXPECT_EQ(pagamento.Identificador, sat.numeroSessao());
    EXPECT_TRUE(resposta->XML().contains(u"<IdPagamento>1234</IdPagamento>"));
    EXPECT_EQ(sat.Resposta().numeroSessao, 0);
    EXPECT_TRUE(sat.RespostaComando().contains(u"Pagamento enviado"));
    EXPECT_TRUE(cfg.logContem(QStringLiteral("EnviarPagamento")));
    EXPECT_FALSE(cfg.logContem(QStringLiteral("ERRO: Sessao")));
    EXPECT_FALSE(sat.AguardandoResposta());
}
