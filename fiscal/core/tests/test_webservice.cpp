// The web-service exchange cycle end to end: a status service over the loopback HTTPS server
// (client certificate of the test authority) with canned replies, the saved request and reply
// files, the transmit-error hook and its bound, the program's own transmit handler and the MF-e
// integrator as transports.
#include "testsupport/juizes.h"
#include "apoio_componente.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/webservices/webservice.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::teste;

namespace {

// The reply uses the prefix "soap" while the request is written with "soap12"; both name the same
// SOAP 1.2 namespace, so the reader must not depend on the request's prefix.
const QByteArray kResposta107 = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
                                "<soap:Body><nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">"
                                "<retConsStatServ versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                                "<cStat>107</cStat><xMotivo>Serviço em Operação</xMotivo><cUF>35</cUF></retConsStatServ></nfeResultMsg></soap:Body></soap:Envelope>";
const QByteArray kFalhaSoap = "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><soap:Fault><soap:Code>"
                              "<soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason><soap:Text xml:lang=\"pt\">Erro interno</soap:Text>"
                              "</soap:Reason></soap:Fault></soap:Body></soap:Envelope>";
// Compared character by character inside the sent envelope, so spacing and attribute order matter
// here.
const QString kMsg = QStringLiteral("<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                    "<tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>");

// The status service as a document family would write it.
class StatusTeste : public TDFeWebService {
public:
    // Inside a constructor the virtual call stops at this class: the base constructor cannot reach
    // this Clear, and a class derived from this one does not get its own override called here
    // either.
    explicit StatusTeste(RAVOrIVi* dono)
        : TDFeWebService(dono)
    {
        Clear();
    }
    // The base clears first, so the file names set afterwards stay in place whatever it resets.
    void Clear() override
    {
        TDFeWebService::Clear();
        FPArqEnv = QStringLiteral("ped-sta");
        FPArqResp = QStringLiteral("sta");
        cStat = 0;
    }
    int cStat = 0;
    // Not reset by Clear, so it adds up over several Executar calls on one object; tests that
    // expect 1 use a new object.
    int finalizacoes = 0;

protected:
    QString NomeClasse() const override { return QStringLiteral("TStatusTeste"); }
    void DefinirURL() override
    {
        double v = 4.00;
        const TWebServicesConf& ws = FPConfiguracoes->WebServices();
        FPDFeOwner->LerServicoDeParams(QStringLiteral("NFe"), ws.UF(), ws.Ambiente, QStringLiteral("NFeStatusServico"), v,
                                       FPURL, FPServico, FPSoapAction);
        // Two fixed decimals turn 4.0 into "4.00", the form that versaoDados carries in the
        // header.
        FPVersaoServico = QString::number(v, 'f', 2);
    }
    void DefinirServicoEAction() override
    {
        // Fills in just what the parameter table left blank, so a service or action given there
        // wins. The service comes first because the default action is built from it.
        if (FPServico.isEmpty()) FPServico = GetUrlWsd() + QStringLiteral("NFeStatusServico4");
        if (FPSoapAction.isEmpty()) FPSoapAction = FPServico + QStringLiteral("/nfeStatusServicoNF");
    }
    QString GerarVersaoDadosSoap() override { return u"<versaoDados>" + FPVersaoServico + u"</versaoDados>"; }
    void DefinirDadosMsg() override { FPDadosMsg = kMsg; }
    bool TratarResposta() override
    {
        TLeitor l;
        l.Arquivo = FPRetornoWS;
        // FPRetWS must hold the extracted group before VerificarSemResposta runs, and the two
        // fields below are then read from that group.
        FPRetWS = l.rExtrai(1, QStringLiteral("retConsStatServ"));
        VerificarSemResposta();
        // toInt gives 0 for a missing or non-numeric code, which ends as false just like any
        // status other than 107.
        cStat = l.rCampo(tcStr, QStringLiteral("cStat")).toString().toInt();
        FPMsg = l.rCampo(tcStr, QStringLiteral("xMotivo")).toString();
        return cStat == 107;
    }
    QString GerarMsgLog() override { return u"Status: " + QString::number(cStat); }
    // Becomes the first line of the raised message; the failure tests look for it followed by a
    // line break and the cause.
    QString GerarMsgErro(const std::exception&) override { return QStringLiteral("WebService Consulta Status serviço:"); }
    void FinalizarServico() override { ++finalizacoes; }
};

class Troca : public ::testing::Test {
protected:
    // Leaves each test with a working exchange: a reply of 107, a client certificate, an empty
    // folder and a table pointing at the loopback server. A test then changes just the part it is
    // about.
    void SetUp() override
    {
        homeTeste();
        servidor = std::make_unique<ServidorTlsTeste>(pki());
        servidor->responder({200, kResposta107});
        TConfiguracoes& c = comp.Configuracoes();
        c.Geral().setSSLLib(libOpenSSL);
        c.Certificados().setDadosPFX(clienteEmpresa().pfx);
        c.Certificados().setSenha("1234");
        c.Arquivos().setPathSalvar(pasta.path());
        // Governs the envelope files (-soap.xml); the plain message files follow Geral().Salvar,
        // which SalvarApenasEnvelopesOuNada switches off on its own.
        c.WebServices().Salvar = true;
        // The loopback server's certificate comes from the test authority, so that authority has
        // to be named here for the client to accept it.
        comp.SSL().ArquivoCertificadosCA = pki().caPem();
        tabela(servidor->url(QStringLiteral("/ws/NFeStatusServico4.asmx")));
        log.ligar(comp);
    }
    // Writes the parameter table as INI lines and has the component read it again. The lines of
    // extra follow the URL entry, so the first ones still belong to [NFe_SP_H] until they open a
    // section of their own; an empty extra adds nothing.
    void tabela(const QString& url, const QString& extra = {})
    {
        comp.Configuracoes().WebServices().Params = QStringList {QStringLiteral("[NFe_SP_H]"), u"NFeStatusServico_4.00=" + url} + extra.split(u'\n', Qt::SkipEmptyParts);
        comp.LerParamsIni(false);
    }
    QStringList arquivos() const { return QDir(pasta.path()).entryList(QDir::Files, QDir::Name); }

    // Members are destroyed in reverse order: the log and the server go before the component, and
    // the folder is removed last.
    QTemporaryDir pasta;
    ComponenteTeste comp;
    std::unique_ptr<ServidorTlsTeste> servidor;
    LogCapturado log;
};

// Cuts up to the first hyphen, so "123-ped-sta.xml" gives "ped-sta.xml" with its own hyphen kept.
// A name without a hyphen comes back whole, since indexOf gives -1 and mid starts at 0.
QString semPrefixo(const QString& nome)
{
    return nome.mid(nome.indexOf(u'-') + 1);
}

} // namespace

TEST_F(Troca, StatusEmOperacaoDePontaAPonta)
{
    StatusTeste s(&comp);
    ASSERT_TRUE(s.Executar());
    EXPECT_EQ(s.cStat, 107);
    EXPECT_EQ(s.FPMsg, u"Serviço em Operação");
    EXPECT_EQ(s.finalizacoes, 1);

    const auto reqs = servidor->requisicoes();
    // Stops the test here when nothing arrived, because first() below needs an element.
    ASSERT_EQ(reqs.size(), 1);
    const QString ns = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4");
    // The whole body is compared as text, so a change in namespace order, prefix or spacing of the
    // envelope fails here even if the XML stays equivalent.
    const QString esperado = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             u"<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                             u"xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Header><nfeCabecMsg xmlns=\""
        + ns + u"\">"
               u"<cUF>35</cUF><versaoDados>4.00</versaoDados></nfeCabecMsg></soap12:Header><soap12:Body><nfeDadosMsg xmlns=\""
        + ns
        + u"\">" + kMsg + u"</nfeDadosMsg></soap12:Body></soap12:Envelope>";
    EXPECT_EQ(QString::fromUtf8(reqs.first().corpo), esperado);
    EXPECT_EQ(reqs.first().alvo, "/ws/NFeStatusServico4.asmx");
    // The subject seen by the server shows that the client certificate was really presented in the
    // handshake.
    EXPECT_TRUE(reqs.first().sujeitoCliente.contains(QStringLiteral("EMPRESA TESTE LTDA")));

    // Request and reply, each as message and as envelope, under a time-stamp prefix.
    QStringList nomes;
    for (const QString& a : arquivos())
        nomes << semPrefixo(a);
    // Sorted again once the prefixes are gone, as the folder order depended on them. The hyphen
    // sorts before the dot, so "ped-sta-soap.xml" precedes "ped-sta.xml".
    nomes.sort();
    EXPECT_EQ(nomes, (QStringList {QStringLiteral("ped-sta-soap.xml"), QStringLiteral("ped-sta.xml"), QStringLiteral("sta-soap.xml"), QStringLiteral("sta.xml")}));
    for (const QString& a : arquivos())
        if (semPrefixo(a) == u"sta.xml") {
            EXPECT_TRUE(lerArquivo(pasta.filePath(a)).contains("<cStat>107</cStat>"));
        }
    EXPECT_TRUE(log.linhas.contains(QStringLiteral("Inicio TStatusTeste")));
    EXPECT_TRUE(log.linhas.contains(QStringLiteral("Status: 107")));
}

TEST_F(Troca, SalvarApenasEnvelopesOuNada)
{
    comp.Configuracoes().Geral().Salvar = false;
    StatusTeste s(&comp);
    ASSERT_TRUE(s.Executar());
    QStringList nomes;
    for (const QString& a : arquivos())
        nomes << semPrefixo(a);
    nomes.sort();
    EXPECT_EQ(nomes, (QStringList {QStringLiteral("ped-sta-soap.xml"), QStringLiteral("sta-soap.xml")}));

    // A new folder keeps the files of the first run out of the second check.
    QTemporaryDir outra;
    comp.Configuracoes().Arquivos().setPathSalvar(outra.path());
    s.FPArqEnv.clear();
    s.FPArqResp.clear();
    struct SemArquivos : StatusTeste {
        using StatusTeste::StatusTeste;
        // Takes effect when Clear is called after construction: the constructor of StatusTeste
        // runs its own version and sets the names. With both names empty, not even the envelopes
        // are written, although their flag is still on.
        void Clear() override
        {
            StatusTeste::Clear();
            FPArqEnv.clear();
            FPArqResp.clear();
        }
    } semArquivos(&comp);
    ASSERT_TRUE(semArquivos.Executar());
    EXPECT_TRUE(QDir(outra.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(Troca, FalhasDoTransporteEDaResposta)
{
    struct Caso {
        const char* nome;
        RespostaTeste resposta;
        const char* trecho; // expected inside the message
        // Whether a reply file is expected: a body received with status 200 is saved before it is
        // found not to be XML, while an HTTP 500 or a dropped connection leaves none.
        bool salvaResposta;
    };
    // The closed connection has an empty fragment, which any text contains, so that case checks
    // the prefix of the message and not the transport's own wording.
    const Caso casos[] = {
        {"falha SOAP", {500, kFalhaSoap}, "500", false},
        {"corpo não XML", {200, QByteArray("Servidor em manutenção"), "text/plain"}, "Erro ao obter resposta do webservice.\r\nServidor em manutenção", true},
        {"conexão fechada", {200, {}, {}, 0, true}, "", false},
    };
    for (const Caso& k : casos) {
        QTemporaryDir dir;
        comp.Configuracoes().Arquivos().setPathSalvar(dir.path());
        servidor->responder(k.resposta);
        // A new object per case starts the counter at 0, so the check for 1 shows that
        // FinalizarServico also runs once when the exchange fails.
        StatusTeste s(&comp);
        const QString msg = mensagemDe([&] { s.Executar(); });
        EXPECT_TRUE(msg.startsWith(QStringLiteral("WebService Consulta Status serviço:\r\n"))) << k.nome << qPrintable(msg);
        EXPECT_TRUE(msg.contains(QString::fromUtf8(k.trecho))) << k.nome << qPrintable(msg);
        EXPECT_EQ(s.finalizacoes, 1) << k.nome;
        bool resposta = false;
        // Request files do not match: without the time stamp they begin with "ped-sta", not "sta".
        for (const QString& a : QDir(dir.path()).entryList(QDir::Files))
            if (semPrefixo(a).startsWith(u"sta")) resposta = true;
        EXPECT_EQ(resposta, k.salvaResposta) << k.nome;
        // The log is shared by all the cases and keeps growing, so the last line is the one to
        // look at.
        EXPECT_TRUE(log.linhas.last().startsWith(QStringLiteral("ERRO: WebService Consulta Status serviço:"))) << k.nome;
    }
}

TEST_F(Troca, TempoEsgotadoComUmaNovaTentativaPedida)
{
    comp.Configuracoes().WebServices().setTimeOut(300);
    // The reply is held for 3000 ms against a limit of 300 ms, so the first attempt and the retry
    // both time out.
    servidor->responder({200, kResposta107, "application/soap+xml", 3000});
    int chamadas = 0;
    comp.OnTransmitError = [&](int, int, const QString& url, const QString& dados, const QString&, bool& retentar, bool&) {
        ++chamadas;
        EXPECT_TRUE(url.endsWith(QStringLiteral("NFeStatusServico4.asmx")));
        EXPECT_TRUE(dados.contains(QStringLiteral("<consStatServ")));
        // True on the first call and false on the second: two attempts reach the server, then the
        // error is raised.
        retentar = chamadas == 1;
    };
    StatusTeste s(&comp);
    EXPECT_FALSE(mensagemDe([&] { s.Executar(); }).isEmpty());
    EXPECT_EQ(chamadas, 2);
    EXPECT_EQ(servidor->requisicoes().size(), 2);
}

TEST_F(Troca, NovasTentativasSaoLimitadas)
{
    servidor->responder({500, kFalhaSoap});
    int chamadas = 0;
    comp.OnTransmitError = [&](int http, int, const QString&, const QString&, const QString&, bool& retentar, bool&) {
        ++chamadas;
        EXPECT_EQ(http, 500);
        retentar = true; // a handler that never gives up
    };
    StatusTeste s(&comp);
    // The bound counts retries, not attempts: the first request plus two retries makes three. The
    // hook is called after each failure, the last one included, where its wish to retry no longer
    // counts.
    s.MaxRetentativas = 2;
    EXPECT_TRUE(mensagemDe([&] { s.Executar(); }).contains(QStringLiteral("500")));
    EXPECT_EQ(servidor->requisicoes().size(), 3);
    EXPECT_EQ(chamadas, 3);
}

TEST_F(Troca, ErroTratadoSegueComRespostaVaziaEGanchoQueSilenciaDevolveFalso)
{
    servidor->responder({500, kFalhaSoap});
    comp.OnTransmitError = [](int, int, const QString&, const QString&, const QString&, bool&, bool& tratado) { tratado = true; };
    StatusTeste s(&comp);
    // Marking the error as handled lets the exchange go on with an empty reply, so the message now
    // comes from the check of the reply and not from the HTTP 500.
    EXPECT_TRUE(mensagemDe([&] { s.Executar(); }).contains(QStringLiteral("Erro ao obter resposta do webservice.")));

    // With the error silenced by this hook, the same failure raises nothing and shows up just as a
    // false result.
    log.tratar = true;
    EXPECT_FALSE(s.Executar());
}

TEST_F(Troca, CertificadoVencido)
{
    TConfiguracoes& c = comp.Configuracoes();
    c.Certificados().setDadosPFX(lerArquivo(certFixture("expired_certificate.pfx")));
    c.Certificados().setSenha("associacao");
    StatusTeste s(&comp);
    const QString msg = mensagemDe([&] { s.Executar(); });
    EXPECT_TRUE(msg.contains(QStringLiteral("Data de Validade do Certificado já expirou: "))) << qPrintable(msg);
    // The expiry check stops the exchange before anything is transmitted.
    EXPECT_TRUE(servidor->requisicoes().isEmpty());
    EXPECT_EQ(arquivos().size(), 2); // the request files are saved before sending

    // Not checked: the transport is tried (and fails here on that old certificate).
    c.Certificados().VerificarValidade = false;
    const QString outra = mensagemDe([&] { s.Executar(); });
    EXPECT_FALSE(outra.contains(QStringLiteral("Data de Validade"))) << qPrintable(outra);
    EXPECT_TRUE(outra.contains(QStringLiteral("URL: https://127.0.0.1"))) << qPrintable(outra);
}

TEST_F(Troca, TransmissaoPeloProgramaSemCabecalhoEAcaoAsterisco)
{
    // The keys WSDL and SoapAction name the sections W and S, where the entry for this service and
    // version is looked up. That gives the service "urn:status" and the action "*". Since "*" is
    // not blank, DefinirServicoEAction does not put its default there, and the handler finally
    // receives an empty action.
    tabela(QStringLiteral("https://nao.usado/ws"),
           QStringLiteral("WSDL=W\nSoapAction=S\n[W]\nNFeStatusServico_4.00=urn:status\n[S]\nNFeStatusServico_4.00=*"));
    QString enviado, acao;
    // Captured by reference, so changing it later makes the same handler report a failure.
    int codigo = 0;
    // Takes the place of the HTTP transport: the reply, the HTTP status and the internal code go
    // back through the last three arguments, and the address in the table is never contacted.
    comp.OnTransmit = [&](const QString& dados, const QString& url, const QString& soapAction, const QString&,
                          QString& resposta, int& http, int& interno) {
        enviado = dados;
        acao = soapAction;
        EXPECT_EQ(url, u"https://nao.usado/ws");
        resposta = QString::fromUtf8(kResposta107);
        http = 200;
        interno = codigo;
    };
    struct SemCabecalho : StatusTeste {
        using StatusTeste::StatusTeste;
        void DefinirEnvelopeSoap() override
        {
            // Has to be emptied before the base method builds the envelope, which then leaves out
            // the Header element altogether.
            FPHeaderElement.clear();
            StatusTeste::DefinirEnvelopeSoap();
        }
    } s(&comp);
    ASSERT_TRUE(s.Executar());
    EXPECT_EQ(acao, u"");
    EXPECT_FALSE(enviado.contains(QStringLiteral("Header")));
    EXPECT_TRUE(enviado.contains(QStringLiteral("<soap12:Body><nfeDadosMsg xmlns=\"urn:status\"><consStatServ")));
    EXPECT_TRUE(servidor->requisicoes().isEmpty());

    // The HTTP status stays 200 and the reply is still good, so the internal code alone must be
    // enough to fail the exchange.
    codigo = 12;
    EXPECT_TRUE(mensagemDe([&] { s.Executar(); }).endsWith(QStringLiteral("Erro ao Transmitir")));
}

namespace {
// Stands in for the integrator client: records the call and answers a canned field list.
struct IntegradorFalso : TDFeIntegrador {
    // The web service fills params with "nome=valor" entries through the reference that Parametros
    // returns; respostas is a member because Respostas also hands out a reference.
    QStringList params, respostas;
    QString resposta, componente, metodo;
    int envios = 0;
    void Clear() override { params.clear(); }
    void setNomeComponente(const QString& n) override { componente = n; }
    void SetNomeMetodo(const QString& n, bool h) override { metodo = h ? u'H' + n : n; }
    QStringList& Parametros() override { return params; }
    QString Enviar(bool) override
    {
        ++envios;
        // Splits the canned text at each bar, so "1|0|ok" gives three fields and a text without
        // bars gives one.
        respostas = resposta.split(u'|');
        return resposta;
    }
    const QStringList& Respostas() const override { return respostas; }
};
} // namespace

TEST_F(Troca, PeloIntegrador)
{
    IntegradorFalso integrador;
    comp.setIntegrador(&integrador);
    StatusTeste s(&comp);

    // The seventh field carries the service's reply in Base64, whose alphabet has no bar that
    // could upset the split.
    integrador.resposta = QStringLiteral("1|0|ok|x|y|z|") + QString::fromLatin1(kResposta107.toBase64());
    ASSERT_TRUE(s.Executar());
    EXPECT_TRUE(servidor->requisicoes().isEmpty());
    QString dados;
    // Skips the six characters of "dados=" and keeps the rest, which must decode to exactly the
    // envelope the service built.
    for (const QString& p : integrador.params)
        if (p.startsWith(QStringLiteral("dados="))) dados = p.mid(6);
    EXPECT_TRUE(integrador.params.contains(QStringLiteral("versaoDados=4.00")));
    EXPECT_TRUE(integrador.params.contains(QStringLiteral("cUF=35")));
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(dados.toLatin1())), s.FPEnvelopeSoap);

    // In the first reply the second field, EE, marks an error and the third holds the text to
    // show. The second reply has a single field, too few to be an answer. The messages are
    // compared at the end because the service's own prefix comes first.
    const struct {
        const char* resposta;
        const char* mensagem;
    } erros[] = {
        {"1|EE|Sessão recusada pelo integrador|x", "Sessão recusada pelo integrador"},
        {"lixo", "Resposta do Integrador inválida"},
    };
    for (const auto& e : erros) {
        integrador.resposta = QString::fromUtf8(e.resposta);
        EXPECT_TRUE(mensagemDe([&] { s.Executar(); }).endsWith(QString::fromUtf8(e.mensagem))) << e.resposta;
    }
    // A reply that is not Base64 is taken as it is.
    integrador.resposta = QStringLiteral("1|0|ok|x|y|z|") + QString::fromUtf8(kResposta107);
    EXPECT_TRUE(s.Executar());
}

namespace {
// The tax-authority simulator as an outside judge: it checks the envelope's SOAP version,
// namespaces, content type, SOAP action and the message against the official schema, and asks
// for a client certificate. Started on free ports in a folder of its own.
class Simulador {
public:
    // Each failed step returns early and leaves porta at 0, which ativo reports as false; the
    // caller must check it before using url or ca.
    explicit Simulador(const QStringList& extras = {})
    {
        const QString programa = compartilhado(QStringLiteral("tools/sefaz-sim/sefaz-sim"));
        if (!QFileInfo::exists(programa)) return;
        const QString estado = pasta.filePath(QStringLiteral("estado"));
        pfx = pasta.filePath(QStringLiteral("cliente.pfx"));
        // Runs to its end before the server starts and uses the same state folder, so the client
        // certificate and the server share one authority.
        if (QProcess::execute(programa, {QStringLiteral("--state"), estado, QStringLiteral("--issue-cert"), QStringLiteral("11222333000181"), QStringLiteral("--out"), pfx, QStringLiteral("--password"), QStringLiteral("senha")})
            != 0)
            return;
        // Port 0 lets the system choose a free one, so the real number has to be read from the
        // first line the program prints.
        processo.start(programa, QStringList {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--control-port"), QStringLiteral("-1"), QStringLiteral("--state"), estado} + extras);
        if (!processo.waitForStarted(10000) || !processo.waitForReadyRead(30000)) return;
        const QByteArray linha = processo.readLine();
        const int i = linha.indexOf("\"https_port\":");
        if (i < 0) return;
        // Skips the 13 characters of the searched key and takes the text up to the next comma:
        // from " 8443, ..." it reads 8443. Text that is not a plain number gives 0, which counts
        // as not started.
        porta = linha.mid(i + 13).trimmed().split(',').first().trimmed().toInt();
        ca = estado + QStringLiteral("/ca.pem");
    }
    // Asks the process to end, waits up to five seconds, then kills it. This runs before the
    // members are destroyed, so the process is stopped before its state folder is deleted.
    ~Simulador()
    {
        if (processo.state() != QProcess::NotRunning) {
            processo.terminate();
            if (!processo.waitForFinished(5000)) processo.kill();
            processo.waitForFinished(2000);
        }
    }
    bool ativo() const { return porta > 0; }
    QString url(const QString& caminho) const { return u"https://127.0.0.1:" + QString::number(porta) + caminho; }

    // Declared before processo and so destroyed after it, which keeps the state folder in place
    // while the process object still exists.
    QTemporaryDir pasta;
    QProcess processo;
    QString pfx, ca;
    int porta = 0;
};
} // namespace

TEST_F(Troca, SimuladorDaAutoridadeAceitaOEnvelopeERespondeOStatus)
{
    // A missing program is reported as an absent judge, while one that is present but does not
    // start fails the test below.
    if (!QFileInfo::exists(compartilhado(QStringLiteral("tools/sefaz-sim/sefaz-sim"))))
        QUOREL_JUIZ_AUSENTE() << "simulador da autoridade ausente";
    Simulador sim({QStringLiteral("--fault"), QStringLiteral("soapfault,once,service=NFeStatusServico4")});
    ASSERT_TRUE(sim.ativo()) << qPrintable(QString::fromUtf8(sim.processo.readAllStandardError()));

    TConfiguracoes& c = comp.Configuracoes();
    // Replaces the certificate and authority set in SetUp: the simulator has an authority of its
    // own and would not know the one of the loopback server.
    c.Certificados().setDadosPFX(lerArquivo(sim.pfx));
    c.Certificados().setSenha("senha");
    comp.SSL().ArquivoCertificadosCA = sim.ca;
    tabela(sim.url(QStringLiteral("/ws/NFeStatusServico4.asmx")));

    // The first call meets the injected fault; the handler's one retry reaches the service.
    int falhas = 0;
    comp.OnTransmitError = [&](int http, int, const QString&, const QString&, const QString&, bool& retentar, bool&) {
        ++falhas;
        EXPECT_EQ(http, 500);
        // Can stay true on each call because the fault is injected once: the retry succeeds, the
        // hook is not called again and falhas ends at 1.
        retentar = true;
    };
    StatusTeste s(&comp);
    ASSERT_TRUE(s.Executar()) << qPrintable(s.FPRetornoWS);
    EXPECT_EQ(falhas, 1);
    EXPECT_EQ(s.cStat, 107);
    EXPECT_EQ(s.FPMsg, u"Serviço em Operação");
    EXPECT_TRUE(s.FPRetWS.contains(QStringLiteral("<cUF>35</cUF>")));
}
