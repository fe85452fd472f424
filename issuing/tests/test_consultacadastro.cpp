// The taxpayer-registry consult: the message judged by the official schema, the answer read,
// ConsultaIE over a fake and, end to end, against the tax-authority simulator on loopback.
#include "testsupport/fontes.h"
#include "app/tests/ambiente.h"
#include "fiscal/core/signing/dfessl.h"
#include "issuing/consultacadastro.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::issuing;
using namespace quorel::teste;

namespace {

// Both the schema of the first test and the simulator program of the last one are looked up below
// this directory, so moving either within the source tree means changing the paths built from
// here.
QString compartilhado()
{
    return caminhoFonte();
}

// Stands in for the web service under ConsultaIE: a test sets the answer or the failure beforehand
// and then reads in chamadas what was asked.
struct ConsultaFalsa : TConsultaCadastro {
    TRetConsCad resposta;
    bool falhar = false;
    QStringList chamadas;
    TRetConsCad Consultar(const QString& UF, const QString& CNPJ, const QString& CPF) override
    {
        // The call is noted before the failure is raised, so a failing consult still counts as
        // asked. Empty parts keep their bars: a CNPJ gives "SP|11222333000181|" and a CPF gives
        // "SP||52998224725", which shows which argument the document went into.
        chamadas << UF + u'|' + CNPJ + u'|' + CPF;
        // The same exception type a caller has to expect from the real service, so ConsultaIE's
        // handling of a failed consult can be tried without a network.
        if (falhar)
            throw Erro(QStringLiteral("Falha de comunicação"));
        return resposta;
    }
};

// Leaves a person row in the middle of an insert, the state in which ConsultaIE may write its
// findings. The row is never posted by these tests; they read the pending values straight from the
// dataset.
class ConsultaIETeste : public AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        sql("INSERT INTO EMPRESA (CODIGO, UF, ID_CIDADE, CIDADE) VALUES (1, 'SP', 3550308, 'SAO PAULO')");
        // Must be the CODIGO inserted just above, so that the company in use is one that exists.
        dados.idEmpresa = 1;
        Dataset& p = pessoas();
        p.abrir();
        p.inserir();
        // A marker no answer contains: finding "DIGITADA" later proves that the consult left the
        // typed value alone.
        p.definir(QStringLiteral("IE"), QStringLiteral("DIGITADA"));
        p.definir(QStringLiteral("REGIME_TRIBUTARIO"), QStringLiteral("SIMPLES"));
    }
    Dataset& pessoas() { return dados.qry(QStringLiteral("qryPessoas")); }
    ConsultaFalsa falsa;
};

} // namespace

TEST(ConsultaCadastroWS, PedidoValidoNoSchemaOficialERespostaLida)
{
    // The CNPJ goes in with its punctuation on purpose; the check further down expects the
    // fourteen digits alone in the message.
    const QByteArray envelope = TConsultaCadastroWS::montarEnvelope(QStringLiteral("SP"), QStringLiteral("11.222.333/0001-81"), {});
    // The schema describes the ConsCad element and not the SOAP envelope around it, so that
    // element is cut out first. The opening tag is searched without its ">" because attributes may
    // follow the name.
    const qsizetype ini = envelope.indexOf("<ConsCad");
    const qsizetype fim = envelope.indexOf("</ConsCad>");
    ASSERT_GE(ini, 0);
    // Also covers a missing closing tag: indexOf then gives -1, which is never greater than ini.
    ASSERT_GT(fim, ini);
    QTemporaryDir pasta;
    QFile f(pasta.filePath(QStringLiteral("cons.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The closing tag itself has to be included. sizeof counts the terminating null, so it gives
    // 11 for a tag of 10 characters; with ini at 100 and fim at 300, mid takes 210 bytes.
    f.write(envelope.mid(ini, fim - ini + int(sizeof("</ConsCad>")) - 1));
    // Closing flushes the buffered bytes; xmllint is another process and would otherwise find the
    // file empty or cut short.
    f.close();
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), compartilhado() + QStringLiteral("/fixtures/schemas/nfe/consCad_v2.00.xsd"), f.fileName()});
    ASSERT_TRUE(xmllint.waitForFinished(-1)); // a hang is ended by the test runner's time limit
    // xmllint ends with 0 when the file is valid against the schema; otherwise its error output,
    // shown here, names the element at fault.
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
    EXPECT_TRUE(envelope.contains("<CNPJ>11222333000181</CNPJ>"));
    EXPECT_TRUE(TConsultaCadastroWS::montarEnvelope(QStringLiteral("SP"), {}, QStringLiteral("529.982.247-25"))
                    .contains("<CPF>52998224725</CPF>"));

    // The sample has UF in three places: in infCons, in infCad and, as "XX", inside the address. A
    // reader that searched all descendants instead of direct children could end up with the wrong
    // one.
    const TRetConsCad r = TConsultaCadastroWS::lerResposta(
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg>"
        "<retConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCons><verAplic>SP</verAplic>"
        "<cStat>111</cStat><xMotivo>Consulta cadastro com uma ocorrência</xMotivo><UF>SP</UF><CNPJ>11222333000181</CNPJ>"
        "<dhCons>2026-01-01T10:00:00-03:00</dhCons><cUF>35</cUF><infCad><IE>110.042.490.114</IE><CNPJ>11222333000181</CNPJ>"
        "<UF>SP</UF><cSit>1</cSit><xNome>PADARIA</xNome><xRegApur>NORMAL</xRegApur>"
        "<ender><xLgr>RUA</xLgr><UF>XX</UF></ender></infCad></infCons></retConsCad></nfeResultMsg></soap:Body></soap:Envelope>");
    EXPECT_EQ(r.cStat, 111);
    EXPECT_EQ(r.UF, QStringLiteral("SP"));
    // Fatal on purpose, since the lines below index the first entry.
    ASSERT_EQ(r.InfCad.size(), 1);
    EXPECT_EQ(r.InfCad[0].IE, QStringLiteral("110.042.490.114"));
    EXPECT_EQ(r.InfCad[0].xRegApur, QStringLiteral("NORMAL"));
    EXPECT_EQ(r.InfCad[0].UF, QStringLiteral("SP")); // the address's UF is not the entry's
    // A page that is no consult answer at all has to raise an error; an empty result would look
    // like a real reply with no taxpayer in it.
    EXPECT_THROW(TConsultaCadastroWS::lerResposta("<html>erro</html>"), Erro);
    // A document type with an entity used inside cStat is an error too, and must not turn into a
    // status of 1.
    EXPECT_THROW(TConsultaCadastroWS::lerResposta("<!DOCTYPE r [<!ENTITY e \"1\">]><retConsCad><infCons><cStat>&e;</cStat>"
                                                  "</infCons></retConsCad>"),
                 Erro);
}

TEST_F(ConsultaIETeste, RespostaPreencheIEERegimeDaPessoaEmEdicao)
{
    falsa.resposta.cStat = 111;
    falsa.resposta.xMotivo = QStringLiteral("Consulta cadastro com uma ocorrência");
    // The values are given by position, so they depend on the field order of the struct: the first
    // is IE and the seventh is xRegApur. A field added in between shifts them.
    falsa.resposta.InfCad = {{QStringLiteral("110.042.490-114"), {}, {}, QStringLiteral("SP"), {}, {}, QStringLiteral("NORMAL"), {}, 1}};
    // The state is passed in lower case and the next check expects "SP", so ConsultaIE has to
    // convert it before asking.
    EXPECT_EQ(ConsultaIE(dados, &falsa, QStringLiteral("11222333000181"), QStringLiteral("sp")), falsa.resposta.xMotivo);
    EXPECT_EQ(falsa.chamadas, QStringList {QStringLiteral("SP|11222333000181|")});
    // The answer's "110.042.490-114" is stored as digits alone.
    EXPECT_EQ(pessoas().texto(QStringLiteral("IE")), QStringLiteral("110042490114"));
    EXPECT_EQ(pessoas().texto(QStringLiteral("REGIME_TRIBUTARIO")), QStringLiteral("NORMAL"));

    // Anything but exactly "NORMAL" is the simple regime; a short document goes as a CPF.
    falsa.resposta.InfCad[0].xRegApur = QStringLiteral("SIMPLES NACIONAL");
    // Eleven digits here against fourteen above: the length decides between CPF and CNPJ. The
    // regime was left at "NORMAL" by the first consult, so "SIMPLES" below is a real change.
    ConsultaIE(dados, &falsa, QStringLiteral("52998224725"), QStringLiteral("SP"));
    EXPECT_EQ(falsa.chamadas.last(), QStringLiteral("SP||52998224725"));
    EXPECT_EQ(pessoas().texto(QStringLiteral("REGIME_TRIBUTARIO")), QStringLiteral("SIMPLES"));
}

TEST_F(ConsultaIETeste, NadaMudaSemDocumentoSemRespostaOuComFalha)
{
    // A document made of blanks counts as none.
    EXPECT_EQ(ConsultaIE(dados, &falsa, QStringLiteral("  "), QStringLiteral("SP")), QString());
    EXPECT_EQ(ConsultaIE(dados, &falsa, QStringLiteral("11222333000181"), QString()), QString());
    // Both calls above must give up before reaching the component, not merely ignore its answer.
    EXPECT_TRUE(falsa.chamadas.isEmpty());

    // A rejection comes with a reason text, yet ConsultaIE returns an empty string: the reason is
    // handed back for a found taxpayer, not for status 259.
    falsa.resposta.cStat = 259;
    falsa.resposta.xMotivo = QStringLiteral("Rejeição: CNPJ da consulta não cadastrado como contribuinte na UF");
    EXPECT_EQ(ConsultaIE(dados, &falsa, QStringLiteral("11222333000181"), QStringLiteral("SP")), QString());
    // The exception raised by the fake must not leave ConsultaIE; the caller sees the same empty
    // string as for a rejection.
    falsa.falhar = true;
    EXPECT_EQ(ConsultaIE(dados, &falsa, QStringLiteral("11222333000181"), QStringLiteral("SP")), QString());
    // One check for all the calls above, since none of them may have written to the row.
    EXPECT_EQ(pessoas().texto(QStringLiteral("IE")), QStringLiteral("DIGITADA"));

    // With no consult configured nothing is asked.
    EXPECT_EQ(ConsultaIE(dados, QStringLiteral("11222333000181"), QStringLiteral("SP")), QString());

    // A row that is not being edited is not written, but the answer still comes back.
    falsa.falhar = false;
    falsa.resposta.cStat = 111;
    falsa.resposta.xMotivo = QStringLiteral("ok");
    falsa.resposta.InfCad = {TInfCad {QStringLiteral("123"), {}, {}, {}, {}, {}, {}, {}, 1}};
    // Cancelling ends the insert begun in SetUp, so ConsultaIE finds a dataset that is neither
    // inserting nor editing.
    pessoas().cancelar();
    EXPECT_EQ(ConsultaIE(dados, &falsa, QStringLiteral("11222333000181"), QStringLiteral("SP")), QStringLiteral("ok"));
}

// Against the tax-authority simulator: HTTPS with a client certificate, the answer 111 fills IE
// and regime; an unknown taxpayer (259) changes nothing.
TEST_F(ConsultaIETeste, SimuladorDaSefazRespondeOContribuinte)
{
    // Both runs of the simulator share this state directory, so the server works from the state in
    // which the client certificate was issued. Declared before the processes, it is destroyed
    // after them and is not removed under a running server.
    QTemporaryDir estado;
    const QString sim = compartilhado() + QStringLiteral("/tools/sefaz-sim/sefaz-sim");
    const QString pfx = estado.filePath(QStringLiteral("cliente.pfx"));
    QProcess emitir;
    emitir.start(sim, {QStringLiteral("--state"), estado.path(), QStringLiteral("--issue-cert"), QStringLiteral("06157250000116"), QStringLiteral("--out"), pfx, QStringLiteral("--password"), QStringLiteral("senha")});
    ASSERT_TRUE(emitir.waitForFinished(-1)); // a hang is ended by the test runner's time limit
    ASSERT_EQ(emitir.exitCode(), 0) << emitir.readAllStandardError().toStdString();

    QProcess servidor;
    // Port 0 leaves the choice of a free port to the system, so parallel runs do not collide. The
    // taxpayer is given as CNPJ, IE, state and name, separated by colons; these values come back
    // in the checks below.
    servidor.start(sim, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--control-port"), QStringLiteral("-1"), QStringLiteral("--state"), estado.path(), QStringLiteral("--taxpayer"), QStringLiteral("11222333000181:110042490114:SP:PADARIA PAO QUENTE")});
    ASSERT_TRUE(servidor.waitForStarted(10000));
    QByteArray linha;
    // The start line may arrive in pieces, so output is gathered until a line break appears, for
    // at most 300 rounds of 100 ms, about 30 seconds.
    for (int i = 0; i < 300 && !linha.contains('\n'); ++i) {
        servidor.waitForReadyRead(100);
        linha += servidor.readAllStandardOutput();
    }
    const QJsonObject inicio = QJsonDocument::fromJson(linha.left(linha.indexOf('\n'))).object();
    // Also catches a server that never wrote its line: the parsed object is then empty, and the
    // message shows what it did write.
    ASSERT_TRUE(inicio.contains(QStringLiteral("https_port"))) << linha.toStdString()
                                                               << servidor.readAllStandardError().toStdString();
    const QString url = QStringLiteral("https://127.0.0.1:%1/ws/CadConsultaCadastro4").arg(inicio.value(QStringLiteral("https_port")).toInt());

    TDFeSSL ssl;
    ssl.setSSLCryptLib(cryOpenSSL);
    ssl.setSSLHttpLib(httpOpenSSL);
    ssl.setArquivoPFX(pfx);
    ssl.setSenha("senha");
    // The simulator names its own certificate authority in the start line; without it the client
    // has no reason to accept the server's certificate.
    ssl.ArquivoCertificadosCA = inicio.value(QStringLiteral("ca")).toString();
    ssl.TimeOut = 20000;
    TConsultaCadastroWS ws(ssl, url);
    // The service is asked directly first, so a connection or certificate problem shows here with
    // its own error. ConsultaIE below would turn it into an empty string.
    const TRetConsCad r = ws.Consultar(QStringLiteral("SP"), QStringLiteral("11222333000181"), {});
    EXPECT_EQ(r.cStat, 111);
    ASSERT_EQ(r.InfCad.size(), 1);
    EXPECT_EQ(r.InfCad[0].xNome, QStringLiteral("PADARIA PAO QUENTE"));

    EXPECT_EQ(ConsultaIE(dados, &ws, QStringLiteral("11222333000181"), QStringLiteral("SP")),
              QStringLiteral("Consulta cadastro com uma ocorrência"));
    EXPECT_EQ(pessoas().texto(QStringLiteral("IE")), QStringLiteral("110042490114"));
    EXPECT_EQ(pessoas().texto(QStringLiteral("REGIME_TRIBUTARIO")), QStringLiteral("SIMPLES"));

    // The consult above replaced the marker, so it is put back before the next one is tried.
    pessoas().definir(QStringLiteral("IE"), QStringLiteral("DIGITADA"));
    // This CNPJ is not the one the server was started with, so the simulator does not know it.
    EXPECT_EQ(ConsultaIE(dados, &ws, QStringLiteral("34128745000152"), QStringLiteral("SP")), QString());
    EXPECT_EQ(pessoas().texto(QStringLiteral("IE")), QStringLiteral("DIGITADA"));

    // Ends the server in an orderly way. If a fatal check returns earlier, the destructor of
    // QProcess kills it instead.
    servidor.terminate();
    servidor.waitForFinished(10000);
}
