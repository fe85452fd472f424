// F4 and F5 of the NF-e editor against the tax-authority simulator, on a real database: the
// documents built (held against the official schema by xmllint and, signed, by xmlsec1), the
// authorisation recorded in one transaction with its stock and cash, each answer the simulator
// gives through its fault injection, a lost answer consulted before the document is built
// again, and contingency.
#include "issuing/dmnfe.h"
#include "desks/nfe/montagem_nfe.h"
#include "desks/nfe/registro_nfe.h"
#include "desks/nfe/tela_nfe.h"
#include "desks/nfe/transmissao_nfe.h"
#include "desks/nfe/tests/ambiente_sefaz_nfe.h"
#include "fiscal/nfe/notasfiscais.h"
#include "testsupport/juizes_pdf.h"
#include "testsupport/proxy_corte.h"
#include "testsupport/servidor_smtp.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <latch>
#include <thread>

using namespace quorel;
using namespace quorel::issuing;
using namespace quorel::teste;

namespace {

// Adds the signature check to the transmission fixture. It is static and needs nothing but the
// text, so a test can hand it a deliberately altered document as easily as the real one.
class TransmissaoNFeSefaz : public AmbienteTransmissaoNFe {
protected:
    // xmlsec1's verdict on the document's signature (the certificate inside it, not its chain);
    // empty when valid.
    static QString errosAssinatura(const QString& xml)
    {
        // The document goes through a temporary file because xmlsec1 is given a path. The folder
        // is removed when the function returns, whichever return is taken.
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("nfe.xml"));
        QFile f(arquivo);
        // A failure of the check itself also comes back as non-empty text, so a caller comparing
        // with an empty string fails instead of taking the document for valid.
        if (!f.open(QIODevice::WriteOnly))
            return QStringLiteral("não gravou");
        f.write(xml.toUtf8());
        // Closed before the process starts: QFile buffers its writes, and xmlsec1 could otherwise
        // read a short or empty file.
        f.close();
        QProcess p;
        // --id-attr names Id on infNFe as an XML identifier. Without a DTD, xmlsec1 could not
        // resolve the signature's "#..." reference to that element. --insecure leaves the
        // certificate chain out of the verdict.
        p.start(QStringLiteral("xmlsec1"), {QStringLiteral("--verify"), QStringLiteral("--insecure"), QStringLiteral("--id-attr:Id"), QStringLiteral("infNFe"), arquivo});
        // Waits up to 60 seconds. waitForFinished also returns false when the program could not be
        // started, so that case ends with this same text.
        if (!p.waitForFinished(60000))
            return QStringLiteral("xmlsec1 não terminou");
        return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
    }
};

// Runs a table of row changes through assembly, signing, schema check and signature check without
// transmitting. Each entry pairs a name for the trace with a function that alters note 50 and the
// records around it.
TEST_F(TransmissaoNFeSefaz, DocumentosDaTabelaValidosEAssinados)
{
    // Checked first so that a machine without the tool fails here with a clear cause, not once per
    // case with what looks like a signature error.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xmlsec1")).isEmpty());
    // The order of the entries matters. What a case writes to NFE_MASTER, NFE_DETALHE and PESSOA
    // stays for the ones after it; the loop puts back just the references, the receivables, UF,
    // FORMAEMISSAO and CRT. An entry placed in the middle starts from what the earlier ones left.
    const QList<std::pair<const char*, std::function<void()>>> casos {
        {"venda sem frete", [] {}},
        {"transportador, volumes, responsável técnico e texto do contribuinte", [this] {
             sql("UPDATE NFE_MASTER SET TIPO_FRETE = '1', ID_TRANSPORTADOR = 7, PLACA = 'ABC1234', UFPLACA = 'MG', "
                 "OBSCONTRIBUINTE = 'Entrega no balcão' WHERE CODIGO = 50");
         }},
        {"a prazo em três parcelas com duplicatas", [this] {
             sql("UPDATE NFE_MASTER SET INDPAG = 1, TPPAG = 9, DINHEIRO = 0 WHERE CODIGO = 50");
             // Three receivables of 10 make up the note's 30. They are numbered 1/001 to 1/003 and
             // fall due 30, 60 and 90 days from today.
             for (int i = 1; i <= 3; ++i)
                 sql("INSERT INTO CRECEBER (CODIGO, FK_NFE, FKEMPRESA, DOC, DTVENCIMENTO, VALOR) VALUES (?, 50, 1, ?, ?, 10)",
                     {i, QStringLiteral("1/%1").arg(i, 3, 10, QLatin1Char('0')), QDate::currentDate().addDays(30 * i)});
         }},
        {"cartão de crédito", [this] {
             sql("UPDATE NFE_MASTER SET TPPAG = 2, TPINTEGRA = 1, TPBANDEIRA = 1, CNPJ_CARTAO = '01027058000191', "
                 "NUMERO_AUTORIZACAO = '998877' WHERE CODIGO = 50");
         }},
        {"ST com alíquota interna do destino", [this] {
             // Item and header carry the same ST figures, and the total takes the tax in: 30.00 +
             // 2.16 = 32.16. Changing one of these values means changing the others with it.
             sql("UPDATE NFE_DETALHE SET CST = '010', BASE_ICMS_ST = 42.00, VALOR_ICMS_ST = 2.16 WHERE CODIGO = 1");
             sql("UPDATE NFE_MASTER SET BASE_ICMS_ST = 42.00, VALOR_ICMS_ST = 2.16, TOTAL = 32.16 WHERE CODIGO = 50");
         }},
        {"DIFAL ao consumidor final de São Paulo", [this] {
             // The recipient moves to another state, which goes with the interstate CFOP 6102 set
             // below. UF, city code and CEP change together so that the address stays consistent.
             sql("UPDATE PESSOA SET UF = 'SP', CODMUN = 3550308, MUNICIPIO = 'SAO PAULO', CEP = '01001000' WHERE CODIGO = 3");
             sql("UPDATE NFE_MASTER SET CFOP = 6102, CONSUMIDOR_FINAL = 'S', VFCPUFDEST = 0.60, VICMSUFDEST = 1.80, VICMSUFREMET = 0, "
                 "BASEICMS = 30, TOTALICMS = 3.60 WHERE CODIGO = 50");
             // The amounts follow from the base of 30: 12% interstate gives 3.60, the 2% FCP gives
             // 0.60, and the difference 18 - 12 = 6% gives 1.80. With PICMSINTERPART at 100 the
             // whole difference goes to the destination, so VICMSUFREMET is 0. The header repeats
             // the item's sums.
             sql("UPDATE NFE_DETALHE SET CFOP = '6102', ALIQ_ICMS = 12, VALOR_ICMS = 3.60, VBCUFDEST = 30, VFCP = 2, PICMSUFDEST = 18, "
                 "PICMSINTER = 12, PICMSINTERPART = 100, VFCPUFDEST = 0.60, VICMSUFDEST = 1.80, VICMSUFREMET = 0 WHERE CODIGO = 1");
         }},
        {"devolução referenciada de empresa do Simples", [this] {
             // The company's CRT changes here together with the item's CSOSN below. It is a
             // company-wide setting, so the end of the loop returns it to 3 for the cases that
             // follow.
             sql("UPDATE EMPRESA SET CRT = 1 WHERE CODIGO = 1");
             sql("UPDATE NFE_MASTER SET FINALIDADE = '3', CFOP = 5202, BASEICMS = 0, TOTALICMS = 0 WHERE CODIGO = 50");
             sql("UPDATE NFE_DETALHE SET CFOP = '5202', ALIQ_ICMS = 0, BASE_ICMS = 0, VALOR_ICMS = 0, CSOSN = '900' WHERE CODIGO = 1");
             sql("INSERT INTO NFE_REFERENCIA (CODIGO, FK_NFE, REFERENCIA) VALUES (1, 50, '31261206157250000116550010000000091582039170')");
         }},
        {"Bahia autoriza a leitura do XML", [this] { sql("UPDATE VENDAS_PARAMETROS SET UF = 'BA'"); }},
        {"contingência SVC", [this] {
             sql("UPDATE VENDAS_PARAMETROS SET FORMAEMISSAO = 6");
             sql("UPDATE NFE_MASTER SET MOTIVO_CONTIGENCIA = 'SEFAZ DE MINAS FORA DO AR DESDE AS OITO' WHERE CODIGO = 50");
         }},
    };
    int n = 0;
    for (const auto& [nome, preparar] : casos) {
        SCOPED_TRACE(nome);
        // Each case from the same rows, a number of its own.
        sql("DELETE FROM NFE_REFERENCIA");
        sql("DELETE FROM CRECEBER");
        preparar();
        // The number is raised before use, so the cases are numbered from 1. Clearing CHAVE and
        // XML matters because an assembly that finds them filled keeps them, as the end of this
        // loop checks, and the case would then be judged under the previous key.
        sql("UPDATE NFE_MASTER SET NUMERO = ?, CHAVE = NULL, XML = NULL WHERE CODIGO = 50", {++n});
        modulo().configurar(QStringLiteral("NFe"));
        NotaFiscal* nota = nullptr;
        try {
            nota = &GerarNFCe(dados, modulo().componentes(), 50);
        } catch (const ErroMontagemNFe& e) {
            // FAIL returns from the test body, so an assembly error in one case ends the table
            // there and nota is never used while null.
            FAIL() << e.mensagem().toStdString() << " / " << e.detalhe().toStdString();
        }
        const QString chave = nfe("CHAVE");
        // Compared before Assinar: what the assembly stores in the row is the key and the still
        // unsigned XML of the note it returns.
        EXPECT_EQ(chave, nota->NumID());
        EXPECT_EQ(nfe("XML"), nota->XML());
        nota->Assinar();
        EXPECT_EQ(errosSchema(nota->XMLAssinado()), QString());
        EXPECT_EQ(errosAssinatura(nota->XMLAssinado()), QString());
        // Proves that the empty results above mean something: one letter added inside natOp after
        // signing must make xmlsec1 complain. Once is enough, so it is done in the first case.
        if (n == 1) { // the judge does refuse a document changed after signing
            EXPECT_NE(errosAssinatura(QString(nota->XMLAssinado()).replace(QStringLiteral("<natOp>"), QStringLiteral("<natOp>X"))), QString());
        }
        // A second assembly keeps the key stored the first time.
        sql("UPDATE NFE_MASTER SET XML = 'primeiro' WHERE CODIGO = 50");
        // The word "primeiro" stands in the XML column as a marker. If the second assembly wrote
        // the document again the marker would be gone, so both checks below show that a filled row
        // is left as it is.
        GerarNFCe(dados, modulo().componentes(), 50);
        EXPECT_EQ(nfe("CHAVE"), chave);
        EXPECT_EQ(nfe("XML"), QStringLiteral("primeiro"));
        // Undoes the settings that the Bahia, contingency and Simples cases change outside the
        // note's own rows.
        sql("UPDATE VENDAS_PARAMETROS SET UF = 'MG', FORMAEMISSAO = 0");
        sql("UPDATE EMPRESA SET CRT = 3 WHERE CODIGO = 1");
    }
}

// Follows one authorisation through everything it writes: status, protocol, processed XML, item
// status, stock, cash book and file on disk. It then repeats the recording to show that the
// movements do not happen twice.
TEST_F(TransmissaoNFeSefaz, AutorizadaGravaTudoUmaVez)
{
    sql("UPDATE EMPRESA SET EXIBE_ESTOQUE_FISCAL = 'S' WHERE CODIGO = 1");
    ASSERT_EQ(f4(), ResultadoTransmissaoNFe::Autorizada) << ultimo.mensagem.toStdString();
    EXPECT_EQ(nfe("SITUACAO"), QStringLiteral("2"));
    EXPECT_EQ(nfe("FLAG"), QStringLiteral("N"));
    EXPECT_EQ(nfe("CHAVE").size(), 44);
    EXPECT_FALSE(nfe("PROTOCOLO").isEmpty());
    EXPECT_TRUE(nfe("XML").contains(QStringLiteral("<nfeProc"))) << nfe("XML").left(200).toStdString();
    EXPECT_TRUE(nfe("XML").contains(nfe("PROTOCOLO")));
    EXPECT_FALSE(nfe("HORA_EMISSAO").isEmpty());
    EXPECT_EQ(valor("SELECT SITUACAO FROM NFE_DETALHE WHERE CODIGO = 1").toString().trimmed(), QStringLiteral("2"));
    // The note sells 2 units: the stock of 100 that the refused transmissions leave untouched goes
    // to 98. The fiscal stock is a separate figure and moves as well.
    EXPECT_EQ(qtdAtual(), c("98"));
    EXPECT_EQ(estoqueFiscal(10), c("48"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA WHERE FK_NFE = 50").toInt(), 1);
    EXPECT_EQ(Currency::fromDouble(valor("SELECT ENTRADA FROM CAIXA WHERE FK_NFE = 50").toDouble()), c("30"));
    EXPECT_EQ(dialogos.mensagens().value(0), QStringLiteral("Nota Transmitida com sucesso!!"));
    // The XML file of the authorised document where the settings keep them.
    bool achou = false;
    // The file is looked for by key at any depth under the output folder, so the test does not
    // depend on the subfolders in use.
    QDirIterator it(saida.caminho(QString()), {QStringLiteral("*%1*.xml").arg(nfe("CHAVE"))}, QDir::Files, QDirIterator::Subdirectories);
    achou = it.hasNext();
    EXPECT_TRUE(achou);

    // Recorded again (another terminal's F4 consulting the same key): nothing moves twice.
    sql("UPDATE NFE_MASTER SET SITUACAO = '1' WHERE CODIGO = 50");
    // With the status forced back to "1" the note counts as not yet transmitted and is recorded as
    // authorised again. Stock and cash must recognise that note 50 has already moved them.
    ASSERT_EQ(f4(), ResultadoTransmissaoNFe::Autorizada) << ultimo.mensagem.toStdString();
    EXPECT_EQ(qtdAtual(), c("98"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA WHERE FK_NFE = 50").toInt(), 1);
    // An authorised NF-e is not transmitted again.
    dialogos.registros.clear();
    // An unchanged log position means no request reached the simulator, so the refusal was decided
    // at the desk. This local hides the helper function pedidos for the rest of the test.
    const int pedidos = posicaoLog();
    EXPECT_EQ(f4(), ResultadoTransmissaoNFe::Recusada);
    EXPECT_EQ(posicaoLog(), pedidos);
}

// Maps each answer of the authorisation service to the result returned and the status stored. None
// of them is an authorisation, so stock stays at 100 and the cash book stays empty throughout.
// Code 656 and an HTTP 500 settle nothing about the note: it stays at "1" with no final answer.
TEST_F(TransmissaoNFeSefaz, RespostasDaSefaz)
{
    const struct {
        const char* falha;
        ResultadoTransmissaoNFe resultado;
        const char* situacao;
    } casos[] = {
        {"cstat,once,code=110,service=NFeAutorizacao4", ResultadoTransmissaoNFe::Denegada, "6"},
        {"cstat,once,code=302,service=NFeAutorizacao4", ResultadoTransmissaoNFe::Denegada, "6"},
        {"cstat,once,code=563,service=NFeAutorizacao4", ResultadoTransmissaoNFe::Inutilizada, "5"},
        {"cstat,once,code=101,service=NFeAutorizacao4", ResultadoTransmissaoNFe::Cancelada, "3"},
        {"cstat,once,code=225,service=NFeAutorizacao4", ResultadoTransmissaoNFe::Rejeitada, "1"},
        {"cstat,once,code=656,service=NFeAutorizacao4", ResultadoTransmissaoNFe::SemResposta, "1"},
        {"http500,once,service=NFeAutorizacao4", ResultadoTransmissaoNFe::SemResposta, "1"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.falha);
        // The row is emptied for each answer. A signed document left by an unanswered attempt
        // would make the next F4 consult the authority first, and the injected answer would not be
        // met in the same way.
        sql("UPDATE NFE_MASTER SET SITUACAO = '1', CHAVE = NULL, XML = NULL, PROTOCOLO = NULL WHERE CODIGO = 50");
        ASSERT_TRUE(sim->falha(QString::fromLatin1(k.falha)));
        dialogos.registros.clear();
        EXPECT_EQ(f4(), k.resultado) << ultimo.mensagem.toStdString();
        EXPECT_EQ(nfe("SITUACAO"), QString::fromLatin1(k.situacao));
        EXPECT_EQ(qtdAtual(), c("100"));
        EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA").toInt(), 0);
        if (k.resultado == ResultadoTransmissaoNFe::Rejeitada) {
            ASSERT_EQ(dialogos.mensagens().size(), 1);
            EXPECT_TRUE(dialogos.mensagens()[0].startsWith(QStringLiteral("Retorno:225 - "))) << dialogos.mensagens()[0].toStdString();
            EXPECT_TRUE(dialogos.mensagens()[0].contains(QStringLiteral("\r\nErro:")));
            // Refused as sent: nothing of the signed document is kept.
            EXPECT_FALSE(nfe("XML").contains(QStringLiteral("<Signature")));
            EXPECT_EQ(nfe("CHAVE").size(), 44);
        }
        // Clears the injected fault even if it was not used up, so that it cannot answer for the
        // next case.
        ASSERT_TRUE(sim->limparFalhas());
    }
}

// Splits sending from its answer: the batch is accepted, but the query for its receipt runs out of
// time. The signed XML kept in the row is what tells the next F4 that a document may already be
// with the authority.
TEST_F(TransmissaoNFeSefaz, RespostaPerdidaConsultaAntesDeMontarDeNovo)
{
    // The authority takes the lote; the receipt query never comes back.
    tempoLimiteMs = 2000;
    // The simulator holds the receipt for 6 seconds against a limit of 2, so the desk gives up
    // first. The limit rises to 8 seconds before the second F4.
    ASSERT_TRUE(sim->falha(QStringLiteral("timeout,seconds=6,service=NFeRetAutorizacao4")));
    EXPECT_EQ(f4(), ResultadoTransmissaoNFe::SemResposta);
    EXPECT_EQ(nfe("SITUACAO"), QStringLiteral("1"));
    EXPECT_TRUE(nfe("XML").contains(QStringLiteral("<Signature")));
    const QString chave = nfe("CHAVE");
    ASSERT_TRUE(sim->limparFalhas());
    tempoLimiteMs = 8000;

    // Marks the log so that the counts below cover the second F4 alone; the first one did send an
    // authorisation request.
    const int desde = posicaoLog();
    ASSERT_EQ(f4(), ResultadoTransmissaoNFe::Autorizada) << ultimo.mensagem.toStdString();
    EXPECT_EQ(nfe("SITUACAO"), QStringLiteral("2"));
    EXPECT_EQ(nfe("CHAVE"), chave);
    EXPECT_EQ(pedidos(QStringLiteral("NFeConsultaProtocolo4"), desde).size(), 1);
    EXPECT_TRUE(pedidos(QStringLiteral("NFeAutorizacao4"), desde).isEmpty()) << "consulted, not sent again";
    EXPECT_EQ(qtdAtual(), c("98"));
}

// The connection cut at each point of the authorisation's exchange (a proxy between the desk and
// the authority). The desk keeps the signed document and its key whatever the point; the next F4
// asks the authority first and, when the request had arrived, records the authorisation without
// sending the document again; one document of the number reaches the authority under one key.
class TransmissaoNFeCortada : public TransmissaoNFeSefaz, public ::testing::WithParamInterface<ProxyCorte::Ponto> { };

// Runs once per cut point. The first F4 loses its connection and the second goes through the same
// proxy, now letting it pass. Key, stock and total number of authorisation requests must come out
// the same wherever the cut fell.
TEST_P(TransmissaoNFeCortada, SegundoF4ConsultaEGuardaAMesmaChave)
{
    const ProxyCorte::Ponto ponto = GetParam();
    // Cut before sending, the request cannot have arrived. At the other three points it has, and
    // all that is lost is some or all of the answer.
    const bool podeTerChegado = ponto != ProxyCorte::Ponto::AntesDoEnvio;
    ProxyCorte proxy(sim->porta());
    QString erro;
    ASSERT_TRUE(proxy.iniciar(&erro)) << erro.toStdString();
    // Sends the components through the proxy instead of straight to the simulator. The function
    // holds a reference to the local proxy, so it must not be called after this test body ends.
    modulo().aoConfigurar = [&](issuing::ComponentesNFe& c) {
        apontarParaSimulador(c, proxy.url(), sim->ca(), tempoLimiteMs);
        c.VORaNFe.Configuracoes().WebServices().setSSLType(LT_TLSv1_2);
    };
    proxy.armar(ponto);
    EXPECT_EQ(f4(), ResultadoTransmissaoNFe::SemResposta) << ultimo.mensagem.toStdString();
    ASSERT_TRUE(proxy.esperarCorte(1));
    EXPECT_EQ(nfe("SITUACAO"), QStringLiteral("1"));
    EXPECT_TRUE(nfe("XML").contains(QStringLiteral("<Signature")));
    const QString chave = nfe("CHAVE");
    // One side of a sum that is always 1. Cut before sending: 0 requests now and 1 on the second
    // F4. Cut later: 1 now and 0 then. The total is checked at the end.
    EXPECT_EQ(pedidos(QStringLiteral("NFeAutorizacao4")).size(), podeTerChegado ? 1 : 0);

    const int desde = posicaoLog();
    ASSERT_EQ(f4(), ResultadoTransmissaoNFe::Autorizada) << ultimo.mensagem.toStdString();
    EXPECT_EQ(nfe("SITUACAO"), QStringLiteral("2"));
    EXPECT_EQ(nfe("CHAVE"), chave);
    // The consult is made even when nothing had arrived, because the desk cannot tell the cut
    // points apart. The authority's answer decides whether the document is sent.
    EXPECT_EQ(pedidos(QStringLiteral("NFeConsultaProtocolo4"), desde).size(), 1);
    EXPECT_EQ(pedidos(QStringLiteral("NFeAutorizacao4"), desde).size(), podeTerChegado ? 0 : 1)
        << "a request that may have arrived is consulted, not sent again";
    EXPECT_EQ(pedidos(QStringLiteral("NFeAutorizacao4")).size(), 1);
    EXPECT_EQ(qtdAtual(), c("98"));
}

INSTANTIATE_TEST_SUITE_P(PontosDaTroca, TransmissaoNFeCortada,
                         ::testing::Values(ProxyCorte::Ponto::AntesDoEnvio, ProxyCorte::Ponto::DepoisDoEnvio,
                                           ProxyCorte::Ponto::InicioDaResposta, ProxyCorte::Ponto::MeioDaResposta),
                         [](const ::testing::TestParamInfo<ProxyCorte::Ponto>& i) {
    // Names the instances after the cut point instead of an index. GoogleTest wants these names
    // unique and without spaces or punctuation. Nenhum is not among the values run; it is listed
    // so that the switch covers the enumeration.
    switch (i.param) {
    case ProxyCorte::Ponto::AntesDoEnvio: return std::string("AntesDoEnvio");
    case ProxyCorte::Ponto::DepoisDoEnvio: return std::string("DepoisDoEnvio");
    case ProxyCorte::Ponto::InicioDaResposta: return std::string("InicioDaResposta");
    case ProxyCorte::Ponto::MeioDaResposta: return std::string("MeioDaResposta");
    case ProxyCorte::Ponto::Nenhum: break;
    }
    return std::string("Nenhum");
});

// Shows the two meanings of a duplicate answer. The consult that follows decides: a key unknown to
// the authority ends in "4", and a key it holds as authorised is recorded as a normal
// authorisation.
TEST_F(TransmissaoNFeSefaz, DuplicidadeConsultada)
{
    // 539 for another key of the same number: the consult of ours says unknown, so "4".
    ASSERT_TRUE(sim->falha(QStringLiteral("cstat,once,code=539,service=NFeAutorizacao4")));
    EXPECT_EQ(f4(), ResultadoTransmissaoNFe::Duplicidade) << ultimo.mensagem.toStdString();
    EXPECT_EQ(nfe("SITUACAO"), QStringLiteral("4"));
    EXPECT_FALSE(nfe("HORA_EMISSAO").isEmpty());
    ASSERT_TRUE(sim->limparFalhas());

    // 204 while the authority holds it authorised: recorded as authorised by the consult.
    sql("UPDATE NFE_MASTER SET SITUACAO = '1', XML = NULL WHERE CODIGO = 50");
    // From here the note is assembled, signed and sent through the components directly, bypassing
    // the code that records results. The authority ends up holding an authorised note while the
    // row still says "1".
    modulo().configurar(QStringLiteral("NFe"));
    NotaFiscal& nota = GerarNFCe(dados, modulo().componentes(), 50);
    nota.Assinar();
    {
        // The signed text is copied out before Clear empties the list, and nota is not used after
        // that. Loading the copy sends exactly the document that was signed.
        const QString assinado = nota.XMLAssinado();
        TNotasFiscais& notas = modulo().VORaNFe().NotasFiscais();
        notas.Clear();
        notas.LoadFromString(assinado);
        modulo().VORaNFe().WebServices().Envia(QStringLiteral("1"), true, false);
        ASSERT_EQ(notas.Items(0).cStat(), 100);
    }
    // The row knows nothing of it; F4 builds it again under the same key: 204.
    sql("UPDATE NFE_MASTER SET XML = NULL WHERE CODIGO = 50");
    EXPECT_EQ(f4(), ResultadoTransmissaoNFe::Autorizada) << ultimo.mensagem.toStdString();
    EXPECT_EQ(nfe("SITUACAO"), QStringLiteral("2"));
    EXPECT_FALSE(nfe("PROTOCOLO").isEmpty());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA WHERE FK_NFE = 50").toInt(), 1);
}

// Contingency has two stages: F4 first signs and stores the document without sending it, then,
// once normal emission is back, sends that same document. In between, another F4 is refused.
TEST_F(TransmissaoNFeSefaz, ContingenciaAssinaGuardaEDepoisEnviaOMesmo)
{
    sql("UPDATE VENDAS_PARAMETROS SET FORMAEMISSAO = 6");
    sql("UPDATE NFE_MASTER SET MOTIVO_CONTIGENCIA = 'SEFAZ DE MINAS FORA DO AR DESDE AS OITO' WHERE CODIGO = 50");
    const int antes = posicaoLog();
    EXPECT_EQ(f4(), ResultadoTransmissaoNFe::Contingencia);
    EXPECT_EQ(posicaoLog(), antes) << "nothing is sent in contingency";
    EXPECT_EQ(nfe("SITUACAO"), QStringLiteral("7"));
    const QString chave = nfe("CHAVE"), xml = nfe("XML");
    // Index 34 is the 35th digit of the key, the emission type, after state (2), year and month
    // (4), CNPJ (14), model (2), series (3) and number (9). The setting uses 6 where the key
    // carries 7: the two codes are not the same scale.
    EXPECT_EQ(chave.mid(34, 1), QStringLiteral("7")) << chave.toStdString(); // SVC-RS
    EXPECT_TRUE(xml.contains(QStringLiteral("<Signature")));
    dialogos.registros.clear();
    EXPECT_EQ(f4(), ResultadoTransmissaoNFe::Recusada);
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Nota já foi transmitida em modo de CONTINGÊNCIA!!!")});

    // Back to normal emission: the document printed goes as it is, under its key.
    sql("UPDATE VENDAS_PARAMETROS SET FORMAEMISSAO = 0");
    ASSERT_EQ(f4(), ResultadoTransmissaoNFe::Autorizada) << ultimo.mensagem.toStdString();
    EXPECT_EQ(nfe("SITUACAO"), QStringLiteral("2"));
    EXPECT_EQ(nfe("CHAVE"), chave);
    // An equal signature value shows that the stored document was sent as it stood. Rebuilding it
    // with any changed content would have altered the signature, and the printed copy would no
    // longer match.
    EXPECT_TRUE(nfe("XML").contains(trecho(xml, QStringLiteral("<SignatureValue>"), QStringLiteral("</SignatureValue>"))));

    // F5 prints "2" and "7" only.
    TransmissaoNFe t(dados, dialogos, modulo());
    sql("UPDATE NFE_MASTER SET SITUACAO = '4' WHERE CODIGO = 50");
    EXPECT_FALSE(t.imprimir(50));
}

// Feeds one bad record at a time, repairing the previous one first, so that each message can be
// traced to a single cause. Assembly errors must leave CHAVE empty and send nothing.
TEST_F(TransmissaoNFeSefaz, EntradaRuimNaoGuardaNada)
{
    sql("UPDATE PESSOA SET ISENTO = NULL WHERE CODIGO = 3");
    EXPECT_EQ(f4(), ResultadoTransmissaoNFe::ErroMontagem);
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Erro no cadastro de destinatário!")});
    EXPECT_FALSE(dialogos.detalhes.value(0).isEmpty());
    EXPECT_TRUE(nfe("CHAVE").isEmpty());
    EXPECT_EQ(posicaoLog(), 0);

    // The CEP here has a letter O among its digits: the right length, but not a number.
    sql("UPDATE PESSOA SET ISENTO = '2', CEP = '3013O000' WHERE CODIGO = 3");
    dialogos.registros.clear();
    EXPECT_EQ(f4(), ResultadoTransmissaoNFe::ErroMontagem);
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Erro no cadastro de destinatário!")});

    sql("UPDATE PESSOA SET CEP = '30130000' WHERE CODIGO = 3");
    sql("UPDATE NFE_MASTER SET ID_TRANSPORTADOR = 99, TIPO_FRETE = '1' WHERE CODIGO = 50");
    dialogos.registros.clear();
    EXPECT_EQ(f4(), ResultadoTransmissaoNFe::ErroMontagem);
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Erro no cadastro de transportador")});
    EXPECT_TRUE(nfe("CHAVE").isEmpty());

    // Missing settings are caught before assembly, so the result is Recusada and not ErroMontagem.
    sql("DELETE FROM VENDAS_PARAMETROS");
    dialogos.registros.clear();
    EXPECT_EQ(f4(), ResultadoTransmissaoNFe::Recusada);
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Configure os parametros para emissão do NF-e!")});
}

TEST_F(TransmissaoNFeSefaz, EmailAoDestinatarioQuandoAEmpresaPede)
{
    ServidorSmtpTeste servidor {ServidorSmtpTeste::Opcoes {.usuario = "loja@mercearia.test", .senha = "segredo"}};
    // The port comes from the running test server, so it cannot be fixed in the SQL. The password
    // is stored as TDados::Crypt returns it, while the server is given the plain one: delivery
    // also shows that the stored form can be turned back.
    sql("UPDATE VENDAS_PARAMETROS SET EMAILHOST = '127.0.0.1', EMAILPORTA = ?, EMAILUSER = 'loja@mercearia.test', "
        "EMAILSENHA = ?, EMAILSSL = 'N', EMAILTLS = 'N'",
        {QString::number(servidor.porta()), TDados::Crypt(QStringLiteral("C"), QStringLiteral("segredo"))});
    sql("UPDATE EMPRESA SET EMAIL = 'contato@mercearia.test', ENVIAR_EMAIL_NFE = 'S' WHERE CODIGO = 1");
    ASSERT_EQ(f4(), ResultadoTransmissaoNFe::Autorizada) << ultimo.mensagem.toStdString();
    const QList<MensagemSmtp> msgs = servidor.mensagens();
    ASSERT_EQ(msgs.size(), 1) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(msgs[0].para, QList<QByteArray> {"compras@supermercado.test"});
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Nota Transmitida com sucesso!!")});
}

TEST_F(TransmissaoNFeSefaz, EmailRecusadoEhSoUmAviso)
{
    ServidorSmtpTeste servidor {ServidorSmtpTeste::Opcoes {.recusarMensagem = true}};
    sql("UPDATE VENDAS_PARAMETROS SET EMAILHOST = '127.0.0.1', EMAILPORTA = ?, EMAILUSER = 'loja@mercearia.test', "
        "EMAILSENHA = ?, EMAILSSL = 'N', EMAILTLS = 'N'",
        {QString::number(servidor.porta()), TDados::Crypt(QStringLiteral("C"), QStringLiteral("segredo"))});
    sql("UPDATE EMPRESA SET EMAIL = 'contato@mercearia.test', ENVIAR_EMAIL_NFE = 'S', EXIBE_ESTOQUE_FISCAL = 'S' WHERE CODIGO = 1");
    // The server refuses the message, yet the result is still an authorisation with its status,
    // stock and cash entry. The refusal may add a warning after the success message but must not
    // undo the recording.
    ASSERT_EQ(f4(), ResultadoTransmissaoNFe::Autorizada) << ultimo.mensagem.toStdString();
    EXPECT_EQ(nfe("SITUACAO"), QStringLiteral("2"));
    EXPECT_EQ(qtdAtual(), c("98"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA WHERE FK_NFE = 50").toInt(), 1);
    ASSERT_EQ(dialogos.mensagens().size(), 2);
    EXPECT_EQ(dialogos.mensagens()[0], QStringLiteral("Nota Transmitida com sucesso!!"));
    EXPECT_TRUE(dialogos.mensagens()[1].startsWith(QStringLiteral("O e-mail da NF-e não foi enviado: "))) << dialogos.mensagens()[1].toStdString();
}

namespace {

// With QUOREL_CAPTURA set (a folder) the window is saved there, to be looked at from a run under Xvfb.
void capturarTransmissao(QWidget* w, const char* nome)
{
    const QString pasta = qEnvironmentVariable("QUOREL_CAPTURA");
    if (pasta.isEmpty())
        return;
    // Lets pending layout and paint events run, so the picture shows the window's current state.
    QCoreApplication::processEvents();
    w->window()->grab().save(pasta + u'/' + QString::fromLatin1(nome) + QStringLiteral(".png"));
}

} // namespace

// Runs `acao`; a modal window it opens (a preview) is saved as `captura` and closed once it
// shows. True when one showed.
bool fecharModalDe(QWidget* tela, const std::function<void()>& acao, const char* captura)
{
    bool abriu = false;
    // A modal window runs an event loop of its own inside acao, which does not return until the
    // window closes. The timer fires within that loop, which is why it has to be started before
    // the call. If acao opens nothing, the result stays false.
    QTimer fechar;
    fechar.setInterval(50);
    QObject::connect(&fechar, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        // Leaves the screen under test alone should it be the modal one, and waits for the window
        // to be visible before saving and closing it.
        if (m && m != tela && m->isVisible()) {
            abriu = true;
            capturarTransmissao(m, captura);
            m->close();
        }
    });
    fechar.start();
    acao();
    fechar.stop();
    return abriu;
}

// Takes a credit sale through the editor by keyboard: instalments, save, preview, transmission and
// printing. The steps build on one another, since F4 needs the saved note and F5 the authorised
// one.
TEST_F(TransmissaoNFeSefaz, EditorPeloTecladoParcelasF4EF5)
{
    sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, INTERVALO) VALUES (40, 'CREDIARIO', 'F', 30)");
    sql("UPDATE NFE_MASTER SET INDPAG = 1, TPPAG = 9, DINHEIRO = 0 WHERE CODIGO = 50");
    TfrmCadNFe tela(dados, dialogos);
    tela.abrir(50);
    tela.resize(1000, 720);
    ASSERT_TRUE(exibir(&tela));

    // "Pagamento", "À Prazo": 3 in "Parcelas", Enter generates after the question.
    QTabWidget* p = tela.paginas();
    for (int i = 0; i < p->count(); ++i)
        if (p->tabText(i) == QStringLiteral("Pagamento"))
            p->setCurrentIndex(i);
    tela.quantidadeParcelas()->setFocus();
    tela.quantidadeParcelas()->selectAll();
    digitar(tela.quantidadeParcelas(), QStringLiteral("3"));
    // The answer is queued before Enter because the question is asked while the key is being
    // handled.
    dialogos.confirmacoes = {true};
    tecla(tela.quantidadeParcelas(), Qt::Key_Return);
    ASSERT_EQ(tela.gradeParcelas()->rowCount(), 3) << dialogos.mensagens().join(u'|').toStdString();
    // The 30 of the note split in three gives 10,00 each. With an interval of 30 days the third
    // falls due on day 90.
    EXPECT_EQ(tela.gradeParcelas()->item(0, 0)->text(), QStringLiteral("1/001"));
    EXPECT_EQ(tela.gradeParcelas()->item(0, 2)->text(), QStringLiteral("10,00"));
    EXPECT_EQ(tela.gradeParcelas()->item(2, 1)->text(), QDate::currentDate().addDays(90).toString(QStringLiteral("dd/MM/yyyy")));
    capturarTransmissao(&tela, "nfe-pagamento");

    // F2 saves (taxes and totals again), F4: authorised, its instalments in the document, the
    // editor stays with F4 off and F5 on.
    tecla(&tela, Qt::Key_F2);
    ASSERT_TRUE(tela.botao(QStringLiteral("F4"))->isEnabled()) << dialogos.mensagens().join(u'|').toStdString();
    // F3: the same document shown through the DANFE's preview; its key is stored then.
    registrarNFe();
    EXPECT_TRUE(fecharModalDe(
        &tela, [&] { tecla(&tela, Qt::Key_F3); }, "nfe-preview"))
        << dialogos.mensagens().join(u'|').toStdString();
    // The preview assembles the note and so fixes its key, but the status stays "1": nothing has
    // been transmitted yet.
    EXPECT_EQ(nfe("CHAVE").size(), 44);
    EXPECT_EQ(nfe("SITUACAO"), QStringLiteral("1"));
    dialogos.registros.clear();
    tecla(&tela, Qt::Key_F4);
    EXPECT_EQ(nfe("SITUACAO"), QStringLiteral("2")) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_TRUE(nfe("XML").contains(QStringLiteral("<nDup>003</nDup>")));
    EXPECT_TRUE(tela.isVisible());
    EXPECT_FALSE(tela.botao(QStringLiteral("F4"))->isEnabled());
    EXPECT_TRUE(tela.botao(QStringLiteral("F5"))->isEnabled());
    EXPECT_EQ(dialogos.mensagens().value(0), QStringLiteral("Nota Transmitida com sucesso!!"));
    capturarTransmissao(&tela, "nfe-transmitida");

    // F5 on A4 writes the DANFE's PDF.
    sql("UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = '1'");
    dialogos.registros.clear();
    // The DANFE's preview opens modally: it is looked at and closed once it shows.
    EXPECT_TRUE(fecharModalDe(
        &tela, [&] { tecla(&tela, Qt::Key_F5); }, "nfe-danfe"));
    EXPECT_TRUE(dialogos.mensagens().isEmpty()) << dialogos.mensagens().join(u'|').toStdString();
    QDirIterator pdfs(saida.caminho(QString()), {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(pdfs.hasNext());
    const QString pdf = pdfs.next();
    EXPECT_TRUE(textoDoPdf(pdf).contains(QStringLiteral("DANFE"))) << textoDoPdf(pdf).left(400).toStdString();
}

// Two terminals (threads with connections and NF-e modules of their own) press F4 on the same
// contingency NF-e at the same moment: the authority takes it once (the other send, if any, is a
// duplicate, consulted to authorised), and the stock and the cash book move once.
TEST_F(TransmissaoNFeSefaz, DoisTerminaisTransmitemAMesmaNota)
{
    // The note is first signed in contingency, then the setting returns to normal. Both terminals
    // therefore start from the same stored document and key, not from two assemblies of their own.
    sql("UPDATE EMPRESA SET EXIBE_ESTOQUE_FISCAL = 'S' WHERE CODIGO = 1");
    sql("UPDATE VENDAS_PARAMETROS SET FORMAEMISSAO = 6");
    sql("UPDATE NFE_MASTER SET MOTIVO_CONTIGENCIA = 'SEFAZ DE MINAS FORA DO AR DESDE AS OITO' WHERE CODIGO = 50");
    ASSERT_EQ(f4(), ResultadoTransmissaoNFe::Contingencia);
    sql("UPDATE VENDAS_PARAMETROS SET FORMAEMISSAO = 0");
    const QString chave = nfe("CHAVE");
    // Copied out before the threads start, so that they do not touch the fixture's connection or
    // simulator object. A Qt database connection may be used only in the thread that created it.
    const ConfigBanco config = dados.Conexao.config();
    const QString url = sim->url();
    const QString ca = sim->ca();
    std::latch prontos(2);
    QMutex trava;
    QStringList erros;
    QList<ResultadoTransmissaoNFe> resultados;
    std::vector<std::thread> terminais;
    for (int t = 1; t <= 2; ++t)
        terminais.emplace_back([&, t] {
            try {
                DialogosRoteiro d;
                TDados outro(d);
                outro.conectar(config);
                outro.idEmpresa = 1;
                outro.idUsuario = 1;
                outro.nometerminal = kTerminal;
                TdmNFe modulo(outro);
                modulo.aoConfigurar = [&](ComponentesNFe& c) { apontarParaSimulador(c, url, ca, 8000); };
                TransmissaoNFe transmissao(outro, d, modulo);
                // Holds each terminal until both are connected and configured, so the
                // transmissions start together and not one after the other's setup.
                prontos.arrive_and_wait();
                const ResultadoTransmissaoNFe r = transmissao.transmitir(50);
                // The lock covers the two lists shared by the threads. Assertions are left to the
                // main thread after the joins.
                QMutexLocker l(&trava);
                resultados << r;
                for (const auto& reg : d.registros)
                    if (reg.texto != QStringLiteral("Nota Transmitida com sucesso!!"))
                        erros << QStringLiteral("terminal %1: %2").arg(t).arg(reg.texto);
            } catch (const std::exception& e) {
                // An exception leaving a thread's function would end the whole program, so it is
                // turned into an error line that the main thread reports.
                QMutexLocker l(&trava);
                erros << QStringLiteral("terminal %1: %2").arg(t).arg(QString::fromUtf8(e.what()));
            }
        });
    // Both must finish before the lists are read, and before the locals the threads refer to go
    // out of scope.
    for (auto& t : terminais)
        t.join();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    QStringList respostas;
    for (const QJsonObject& o : pedidos(QStringLiteral("NFeAutorizacao4")))
        respostas << o.value(QStringLiteral("results")).toArray().at(0).toObject().value(QStringLiteral("cStat")).toString();
    // The authority took the note once. The second terminal either sent it too and got the
    // duplicate's answer, or (on a busy machine, when the first one had already finished) found
    // it authorised and sent nothing.
    respostas.sort();
    EXPECT_EQ(respostas.count(QStringLiteral("100")), 1) << respostas.join(u',').toStdString();
    // With one request there are 1 - 1 = 0 duplicates, with two there is 2 - 1 = 1. Both timings
    // pass, while a second 100 or any other code fails.
    EXPECT_EQ(respostas.count(QStringLiteral("204")), respostas.size() - 1) << respostas.join(u',').toStdString();
    EXPECT_LE(respostas.size(), 2);
    EXPECT_EQ(resultados, (QList<ResultadoTransmissaoNFe> {ResultadoTransmissaoNFe::Autorizada, ResultadoTransmissaoNFe::Autorizada}));
    EXPECT_EQ(nfe("SITUACAO"), QStringLiteral("2"));
    EXPECT_EQ(nfe("CHAVE"), chave);
    EXPECT_EQ(qtdAtual(), c("98"));
    EXPECT_EQ(estoqueFiscal(10), c("48"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA WHERE FK_NFE = 50").toInt(), 1);
}

} // namespace
