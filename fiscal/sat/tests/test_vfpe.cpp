// VFP-e payment messages: the request documents as written, and the four exchanges through the
// integrator client with a stand-in integrator, replies read into their objects.
#include "apoio_integrador.h"
#include "fiscal/sat/vfpe.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>

using namespace quorel;
using namespace quorel::teste;

namespace {
// Builds the start of an expected request and leaves its last Parametros open: tests append the
// parameters in order and close with kFim. The validator key sits in the Construtor block, apart
// from the method's own parameters.
QString cabecalho(int id, const char* metodo, const QString& chave)
{
    return u"<Integrador><Identificador><Valor>" + QString::number(id) + u"</Valor></Identificador>"
        + u"<Componente Nome=\"VFP-e\"><Metodo Nome=\"" + QLatin1StringView(metodo) + u"\"><Construtor><Parametros>"
        + u"<Parametro><Nome>chaveAcessoValidador</Nome><Valor>" + chave + u"</Valor></Parametro></Parametros></Construtor>"
        + u"<Parametros>";
}

// The value goes in as it is, without escaping, so a test has to pass the text already escaped.
// That keeps the expected document independent of the code being tested.
QString p(const char* nome, const QString& valor)
{
    return u"<Parametro><Nome>" + QLatin1StringView(nome) + u"</Nome><Valor>" + valor + u"</Valor></Parametro>";
}

// Closes the four elements that cabecalho leaves open, innermost first.
const QString kFim = QStringLiteral("</Parametros></Metodo></Componente></Integrador>");

// Reads the document to its end. A syntax error also makes atEnd() true, so the loop stops and
// hasError() tells the two endings apart.
bool xmlBemFormado(const QString& xml)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        r.readNext();
    return !r.hasError();
}
} // namespace

// Compares the whole payment request as text, which pins the order of the parameters, the spelling
// of their names and the format of each value.
TEST(VFPe, PedidoDePagamento)
{
    TEnviarPagamento pg;
    pg.Identificador = 9;
    pg.ChaveAcessoValidador = QStringLiteral("25CFE38D-3B92-46C0-91CA-CFF751A82D3D");
    pg.ChaveRequisicao = QStringLiteral("26359854-5698-1365-9856-965478231456");
    pg.Estabelecimento = QStringLiteral("10");
    pg.SerialPOS = QStringLiteral("ABC123");
    pg.CNPJ = QStringLiteral("11222333000181");
    // Amounts are written with a point and two decimals, so 1.7 becomes 1.70. Flags that were not
    // set are still sent, as false.
    pg.IcmsBase = 1.7;
    pg.ValorTotalVenda = 10.5;
    pg.HabilitarMultiplosPagamentos = true;
    pg.CodigoMoeda = QStringLiteral("BRL");
    pg.OrigemPagamento = QStringLiteral("Loja & <Cia>");
    const QString esperado = cabecalho(9, "EnviarPagamento", pg.ChaveAcessoValidador)
        + p("ChaveRequisicao", pg.ChaveRequisicao) + p("Estabelecimento", QStringLiteral("10"))
        + p("SerialPos", QStringLiteral("ABC123")) + p("Cnpj", QStringLiteral("11222333000181"))
        + p("IcmsBase", QStringLiteral("1.70")) + p("ValorTotalVenda", QStringLiteral("10.50"))
        + p("HabilitarMultiplosPagamentos", QStringLiteral("true"))
        + p("HabilitarControleAntiFraude", QStringLiteral("false")) + p("CodigoMoeda", QStringLiteral("BRL"))
        + p("EmitirCupomNFCE", QStringLiteral("false"))
        + p("OrigemPagamento", QStringLiteral("Loja &amp; &lt;Cia&gt;")) + kFim;
    EXPECT_EQ(pg.AsXMLString(), esperado);
    EXPECT_TRUE(xmlBemFormado(pg.AsXMLString()));

    // With the default validator key the total goes in the validator's own decimal form.
    pg.ChaveAcessoValidador = QString::fromUtf16(kChaveAcessoValidadorPadrao);
    // A decimal comma and no padding: 10.5 becomes 10,5 here, against 10.50 with another key. A
    // whole amount such as 1234.0 loses its decimals altogether.
    EXPECT_TRUE(pg.AsXMLString().contains(p("ValorTotalVenda", QStringLiteral("10,5"))));
    pg.ValorTotalVenda = 1234.0;
    EXPECT_TRUE(pg.AsXMLString().contains(p("ValorTotalVenda", QStringLiteral("1234"))));

    // Clear leaves the flags, the currency and the origin alone.
    pg.Clear();
    EXPECT_EQ(pg.Identificador, 0);
    EXPECT_TRUE(pg.ChaveRequisicao.isEmpty());
    // A request object that is cleared and reused carries this flag into the next payment unless
    // the caller sets it again.
    EXPECT_TRUE(pg.HabilitarMultiplosPagamentos);
    EXPECT_EQ(pg.CodigoMoeda, u"BRL");
}

// The other three requests, each compared in full. Nearly every field has its own value, so most
// swapped parameters would show.
TEST(VFPe, DemaisPedidos)
{
    TStatusPagamento st;
    st.Identificador = 1;
    st.ChaveAcessoValidador = QStringLiteral("K");
    st.CodigoAutorizacao = QStringLiteral("20551");
    st.Bin = QStringLiteral("123456");
    st.DonoCartao = QStringLiteral("TESTE");
    st.DataExpiracao = QStringLiteral("01/01");
    st.InstituicaoFinanceira = QStringLiteral("STONE");
    st.Parcelas = 2;
    st.CodigoPagamento = QStringLiteral("12846");
    // Goes out as 1530.00, while whole-number fields such as the queue number and the instalments
    // are written without decimals.
    st.ValorPagamento = 1530;
    st.IDFila = 1674068;
    st.Tipo = QStringLiteral("1");
    st.UltimosQuatroDigitos = 1234;
    EXPECT_EQ(st.AsXMLString(),
              cabecalho(1, "EnviarStatusPagamento", QStringLiteral("K")) + p("CodigoAutorizacao", QStringLiteral("20551"))
                  + p("Bin", QStringLiteral("123456")) + p("DonoCartao", QStringLiteral("TESTE"))
                  + p("DataExpiracao", QStringLiteral("01/01")) + p("InstituicaoFinanceira", QStringLiteral("STONE"))
                  + p("Parcelas", QStringLiteral("2")) + p("CodigoPagamento", QStringLiteral("12846"))
                  + p("ValorPagamento", QStringLiteral("1530.00")) + p("idFila", QStringLiteral("1674068"))
                  + p("Tipo", QStringLiteral("1")) + p("UltimosQuatroDigitos", QStringLiteral("1234")) + kFim);

    TVerificarStatusValidador vs;
    vs.Identificador = 2;
    vs.ChaveAcessoValidador = QStringLiteral("K");
    vs.IDFila = 77;
    vs.CNPJ = QStringLiteral("11222333000181");
    // Parameter names differ in case between messages: cnpj here, Cnpj in the payment and CNPJ in
    // the fiscal reply. The texts are compared exactly, so making the spelling uniform would fail
    // these tests.
    EXPECT_EQ(vs.AsXMLString(), cabecalho(2, "VerificarStatusValidador", QStringLiteral("K")) + p("idFila", QStringLiteral("77")) + p("cnpj", QStringLiteral("11222333000181")) + kFim);

    TRespostaFiscal rf;
    rf.Identificador = 3;
    rf.ChaveAcessoValidador = QStringLiteral("K");
    rf.IDFila = 5;
    rf.ChaveAcesso = QStringLiteral("CFe35");
    rf.Nsu = QStringLiteral("1");
    rf.NumerodeAprovacao = QStringLiteral("2");
    rf.Bandeira = QStringLiteral("VISA");
    rf.Adquirente = QStringLiteral("X");
    rf.CNPJ = QStringLiteral("C");
    rf.ImpressaoFiscal = QStringLiteral("I");
    rf.NumeroDocumento = QStringLiteral("N");
    EXPECT_EQ(rf.AsXMLString(),
              cabecalho(3, "RespostaFiscal", QStringLiteral("K")) + p("idFila", QStringLiteral("5")) + p("ChaveAcesso", QStringLiteral("CFe35"))
                  + p("Nsu", QStringLiteral("1")) + p("NumerodeAprovacao", QStringLiteral("2")) + p("Bandeira", QStringLiteral("VISA"))
                  + p("Adquirente", QStringLiteral("X")) + p("CNPJ", QStringLiteral("C")) + p("ImpressaoFiscal", QStringLiteral("I"))
                  + p("NumeroDocumento", QStringLiteral("N")) + kFim);
}

// Reads a plain document, one element per field, and not the Integrador layout that AsXMLString
// writes. Names match without regard to case: identificador fills Identificador.
TEST(VFPe, PedidoPlanoLidoDeTexto)
{
    TEnviarPagamento pg;
    pg.setAsXMLString(QStringLiteral("<x><identificador>12</identificador><chaveAcessoValidador>K</chaveAcessoValidador>"
                                     "<chaveRequisicao>R</chaveRequisicao><ValorTotalVenda>10.5</ValorTotalVenda></x>"));
    EXPECT_EQ(pg.Identificador, 12);
    EXPECT_EQ(pg.ChaveAcessoValidador, u"K");
    EXPECT_EQ(pg.ChaveRequisicao, u"R");
    EXPECT_DOUBLE_EQ(pg.ValorTotalVenda, 10.5);
    // A number that cannot be read raises an error and is not quietly taken as 0.
    EXPECT_THROW(pg.setAsXMLString(QStringLiteral("<identificador>doze</identificador>")), Erro);
}

// Runs each exchange through a real client over temporary folders. A test must set resposta before
// sending, since calling an empty std::function throws; it may replace it between two exchanges to
// script the next reply.
class TrocaVFPe : public ::testing::Test {
protected:
    void SetUp() override
    {
        pastas.ligar(cliente);
        // Counts up before handing out the number, so the first exchange of a test gets 101 and
        // the second 102.
        cliente.OnGetNumeroSessao = [this](int& s) { s = ++sessao; };
        pastas.aCadaPausa = [this] {
            pastas.atender([this](int s, const QString& xml) {
                // The raw text is kept, unlike the parsed requests of the SAT fixture, so tests
                // can read the session straight from the document.
                pedidos << xml;
                return resposta(s);
            });
        };
    }
    PastasIntegrador pastas;
    VIZUzOdezidivor cliente;
    int sessao = 100;
    QStringList pedidos;
    std::function<QString(int)> resposta;
};

// Follows a payment and then a status message, checking the session given to each, the name of the
// request file and the fields read from the reply.
TEST_F(TrocaVFPe, PagamentoEStatus)
{
    resposta = [](int s) -> QString {
        return respostaIntegrador(s, QStringLiteral("<IDPagamento>4051</IDPagamento><Mensagem>Pagamento recebido</Mensagem>"
                                                    "<StatusPagamento>Pendente</StatusPagamento><retorno>ok</retorno>"));
    };
    TEnviarPagamento pg;
    // A deliberately wrong identifier: the exchange must overwrite it with the session it takes,
    // not send 999.
    pg.Identificador = 999;
    pg.ChaveAcessoValidador = QStringLiteral("K");
    auto r = cliente.EnviarPagamento(pg);
    // A fresh session, which becomes the request's identifier and part of its file name.
    EXPECT_EQ(pg.Identificador, 101);
    ASSERT_EQ(pastas.vistos.size(), 1);
    // The file name is the method in lower case, a hyphen and the session, so two exchanges do not
    // share a name.
    EXPECT_EQ(pastas.vistos.first(), u"enviarpagamento-101.xml");
    EXPECT_EQ(sessaoDe(pedidos.first()), 101);
    EXPECT_EQ(r->IDPagamento, 4051);
    EXPECT_EQ(r->Mensagem, u"Pagamento recebido");
    EXPECT_EQ(r->StatusPagamento, u"Pendente");
    // Filled from the element written retorno in lower case.
    EXPECT_EQ(r->Retorno, u"ok");
    EXPECT_EQ(r->IntegradorResposta.Identificador, 101);
    EXPECT_TRUE(r->XML().startsWith(QStringLiteral("<?xml")));
    // The client's own call is left untouched.
    EXPECT_TRUE(cliente.Parametros().isEmpty());
    EXPECT_TRUE(cliente.Respostas().isEmpty());

    // A bare message is the status answer itself.
    resposta = [](int s) -> QString {
        return QStringLiteral("<Integrador><Identificador><Valor>") + QString::number(s) + QStringLiteral("</Valor></Identificador></Integrador>");
    };
    TStatusPagamento st;
    auto rs = cliente.EnviarStatusPagamento(st);
    EXPECT_TRUE(rs->Retorno.isEmpty()); // a document: retorno read, absent
    // The counter went on from 101 to 102, so each exchange takes a number of its own.
    EXPECT_EQ(pastas.vistos.last(), u"enviarstatuspagamento-102.xml");
}

// Sets three outcomes side by side: a reply with an error code is returned, a normal one is read
// into its fields, and no reply at all throws.
TEST_F(TrocaVFPe, RespostaComErroEStatusDoValidador)
{
    resposta = [](int s) -> QString { return respostaIntegrador(s, QStringLiteral("Chave inválida"), QStringLiteral("EE")); };
    TRespostaFiscal rf;
    auto r = cliente.RespostaFiscal(rf);
    EXPECT_EQ(r->IntegradorResposta.Codigo, u"EE"); // handed back; the caller looks at the code
    // The error text does not end up in the identifier, so an empty value here goes together with
    // the error code.
    EXPECT_TRUE(r->IdRespostaFiscal.isEmpty());

    resposta = [](int s) -> QString {
        return respostaIntegrador(s, QStringLiteral("<CodigoAutorizacao>A1</CodigoAutorizacao><Bin>123456</Bin>"
                                                    "<DonoCartao>FULANO</DonoCartao><Parcelas>3</Parcelas>"
                                                    "<UltimosQuatroDigitos>4321</UltimosQuatroDigitos>"
                                                    "<ValorPagamento>25.9</ValorPagamento><idFila>88</idFila>"
                                                    "<Tipo>credito</Tipo><retorno>ok</retorno>"));
    };
    // Sent with its default values, because the scripted reply does not depend on what was asked.
    TVerificarStatusValidador vs;
    auto v = cliente.VerificarStatusValidador(vs);
    EXPECT_EQ(v->CodigoAutorizacao, u"A1");
    EXPECT_EQ(v->Bin, u"123456");
    EXPECT_EQ(v->DonoCartao, u"FULANO");
    EXPECT_EQ(v->Parcelas, 3);
    EXPECT_EQ(v->UltimosQuatroDigitos, 4321);
    EXPECT_DOUBLE_EQ(v->ValorPagamento, 25.9);
    EXPECT_EQ(v->IDFila, 88);
    EXPECT_EQ(v->Tipo, u"credito");
    EXPECT_EQ(v->Retorno, u"ok");
    // An element absent from the reply leaves its field empty and is not an error.
    EXPECT_TRUE(v->InstituicaoFinanceira.isEmpty());

    // No reply at all: the exchange error goes up and no reply object is made.
    resposta = [](int) { return QString(); };
    EXPECT_THROW(cliente.VerificarStatusValidador(vs), EComandoIntegradorException);
}

// Some replies are bare text and not XML. Such a text goes whole into the main field of each
// record: Retorno for the payment status, IdRespostaFiscal for the fiscal reply.
TEST(VFPe, RespostaDeStatusEmTextoPuro)
{
    TRespostaStatusPagamento r;
    r.setXML(QStringLiteral("Pagamento registrado"));
    EXPECT_EQ(r.Retorno, u"Pagamento registrado");
    TRetornoRespostaFiscal f;
    f.setXML(QStringLiteral("778899"));
    EXPECT_EQ(f.IdRespostaFiscal, u"778899");
}
