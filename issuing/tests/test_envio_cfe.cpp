// The CF-e of a stored document sent to the stand-in SAT library and its answer recorded: the
// management screen's send and the sale closing's, on a real database.
#include "issuing/sat/preenchimento_cfe.h"
#include "issuing/tests/apoio_sat_emissao.h"
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/tests/apoio_integrador.h"

#include <QFile>
#include <atomic>
#include <thread>

using namespace quorel;
using namespace quorel::teste;
using namespace quorel::issuing;

namespace {

// Most tests here send document 7, which belongs to sale 100. It begins in situation O and ends in
// T once the device has accepted it. Each test scripts the device's reply, starts the device with
// pronto, calls EnviarCFe or EmitirCFeDaVenda, and then compares the stored row with what the
// device received.
class EnvioCFe : public AmbienteSat {
protected:
    // Returns the message of the Erro that f raises, or an empty text when it raises none.
    // Exceptions of another type are not caught and fail the test.
    QString erroDe(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const Erro& e) {
            return e.mensagem();
        }
        return {};
    }
    QVariant coluna(const char* nome, int nfce = 7)
    {
        // A column name cannot be bound as a parameter, so it is put into the text and must be a
        // fixed name from the test. The document code is bound.
        return valor((QStringLiteral("SELECT %1 FROM NFCE_MASTER WHERE CODIGO = ?").arg(QLatin1String(nome))).toUtf8().constData(),
                     {nfce});
    }
};

TEST_F(EnvioCFe, AceitoGravaOCFeDoSat)
{
    // The rate is stored as a percentage. 1.65 divided by 100 is the 0.0165 looked for in the XML
    // further down.
    sql("UPDATE NFCE_DETALHE SET ALIQ_PIS_ICMS = 1.65, BASE_PIS_ICMS = 18.00 WHERE CODIGO = 1");
    falso.responder("EnviarDadosVenda", SatFalso::respostaVenda(cfeAssinado()));
    pronto();
    // EnviarCFe does not ask for the device's state, as the count of zero ConsultarSAT calls below
    // shows. A caller that wants the check makes it first.
    const CFeGravado g = EnviarCFe(dados, sat(), emissaoCFeDoRegistro(dados, 7));

    EXPECT_EQ(g.chave, kChaveVenda);
    EXPECT_EQ(g.nCFe, 12);
    EXPECT_EQ(g.serieSAT, QStringLiteral("900004019"));
    // Date and time come from the CF-e the device returned, and the columns below must hold the
    // same moment, split into date and hour.
    EXPECT_EQ(g.emissao, QDateTime(QDate(2024, 5, 10), QTime(9, 1, 2)));
    EXPECT_EQ(situacao(7), QStringLiteral("T"));
    EXPECT_EQ(coluna("CHAVE").toString(), kChaveVenda);
    EXPECT_EQ(coluna("SAT_NUMERO_CFE").toInt(), 12);
    EXPECT_EQ(coluna("SAT_NUMERO_SERIE").toString(), QStringLiteral("900004019"));
    EXPECT_EQ(coluna("DATA_EMISSAO").toDate(), QDate(2024, 5, 10));
    EXPECT_EQ(coluna("DATA_SAIDA").toDate(), QDate(2024, 5, 10));
    EXPECT_EQ(coluna("HORA_EMISSAO").toTime(), QTime(9, 1, 2));
    // Trimmed because a fixed-width text column may come back padded with blanks.
    EXPECT_EQ(coluna("FLAG").toString().trimmed(), QStringLiteral("N"));
    EXPECT_EQ(coluna("ABERTO").toString().trimmed(), QStringLiteral("N"));
    EXPECT_TRUE(coluna("PROTOCOLO").toString().isEmpty());
    EXPECT_EQ(coluna("FK_VENDA").toInt(), 100);
    // The signed CF-e as the device returned it.
    EXPECT_EQ(coluna("XML").toString().toUtf8(), cfeAssinado());

    // What the device received: the state asked once before, the rate as a fraction, no bar code
    // for "SEM GTIN", the line discounts once, the cash handed over.
    EXPECT_EQ(comandosRecebidos().filter(QStringLiteral("ConsultarSAT")).size(), 0);
    const QStringList vendas = vendasRecebidas();
    ASSERT_EQ(vendas.size(), 1);
    const QString& x = vendas.first();
    EXPECT_TRUE(x.contains(QStringLiteral("<pPIS>0.0165</pPIS>"))) << x.toStdString();
    EXPECT_TRUE(x.contains(QStringLiteral("<vBC>18.00</vBC>")));
    EXPECT_TRUE(x.contains(QStringLiteral("<cEAN>7891234567895</cEAN>")));
    // Exactly one tag, so the line marked SEM GTIN sends no cEAN at all, not even an empty one.
    EXPECT_EQ(x.count(QStringLiteral("<cEAN>")), 1);
    EXPECT_FALSE(x.contains(QStringLiteral("DescAcrEntr")));
    EXPECT_TRUE(x.contains(QStringLiteral("<MP><cMP>01</cMP><vMP>50.00</vMP></MP>")));
    // The register number is padded to three digits. It is 003 here and 005 when the same sale
    // goes through EmitirCFeDaVenda.
    EXPECT_TRUE(x.contains(QStringLiteral("<numeroCaixa>003</numeroCaixa>")));
    EXPECT_TRUE(x.contains(QStringLiteral("<xNome>CONSUMIDOR FINAL</xNome>")));
}

// A refused or unreadable reply leaves the document in O, so it can be sent again. Once it is
// accepted, another send is refused.
TEST_F(EnvioCFe, RecusadoNaoMudaODocumento)
{
    // The message shown is made of the third and fourth fields, 1010 and the text; the 06010
    // before them is left out.
    falso.responder("EnviarDadosVenda", "{sessao}|06010|1010|Rejeicao: codigo de ativacao invalido||");
    pronto();
    EXPECT_EQ(erroDe([&] { EnviarCFe(dados, sat(), emissaoCFeDoRegistro(dados, 7)); }),
              QStringLiteral("1010 - Rejeicao: codigo de ativacao invalido"));
    EXPECT_EQ(situacao(7), QStringLiteral("O"));
    EXPECT_TRUE(coluna("XML").isNull());
    EXPECT_TRUE(coluna("CHAVE").toString().isEmpty());

    // A reply the component cannot read is told with the device's code and message.
    falso.limparRoteiro();
    // The return code is that of a success, but the signed CF-e is missing, so the document must
    // not be taken as sent.
    falso.responder("EnviarDadosVenda", "{sessao}|06000|0000|Emitido com sucesso||");
    const QString erro = erroDe([&] { EnviarCFe(dados, sat(), emissaoCFeDoRegistro(dados, 7)); });
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Ocorreu o seguinte erro ao tentar enviar o CF-e:\r\n"))) << erro.toStdString();
    // The code 0000 is shown as a number, hence the single 0.
    EXPECT_TRUE(erro.endsWith(QStringLiteral("\r\n\r\n0 - Emitido com sucesso"))) << erro.toStdString();
    EXPECT_EQ(situacao(7), QStringLiteral("O"));

    // Sent again once the device accepts it.
    falso.limparRoteiro();
    falso.responder("EnviarDadosVenda", SatFalso::respostaVenda(cfeAssinado()));
    EnviarCFe(dados, sat(), emissaoCFeDoRegistro(dados, 7));
    EXPECT_EQ(situacao(7), QStringLiteral("T"));
    // ... and never a second time.
    EXPECT_FALSE(erroDe([&] { EnviarCFe(dados, sat(), emissaoCFeDoRegistro(dados, 7)); }).isEmpty());
    // Three sales for four attempts: the refused one, the unreadable one and the accepted one. The
    // fourth stopped before reaching the device.
    EXPECT_EQ(vendasRecebidas().size(), 3);
}

TEST_F(EnvioCFe, SemLinhasNadaEnviado)
{
    sql("DELETE FROM NFCE_DETALHE WHERE FKVENDA = 7");
    pronto();
    // The lines are checked before the device is called, so no reply has to be scripted here.
    EXPECT_EQ(erroDe([&] { EnviarCFe(dados, sat(), emissaoCFeDoRegistro(dados, 7)); }), kSemProdutoCFe);
    EXPECT_TRUE(vendasRecebidas().isEmpty());
    EXPECT_EQ(situacao(7), QStringLiteral("O"));
}

TEST_F(EnvioCFe, DocumentoSemVendaPagoEmDinheiro)
{
    // A stored document of its own (a batch coupon has no sale) is found by its own code.
    outroDocumento(8, "G", "15.00", 400);
    // The reply carries a key of its own, different from that of document 7.
    falso.responder("EnviarDadosVenda", SatFalso::respostaVenda(cfeAssinado(QStringLiteral("35240511222333000181599000040190000140000014"))));
    pronto();
    EnviarCFe(dados, sat(), emissaoCFeDoRegistro(dados, 8));
    EXPECT_EQ(situacao(8), QStringLiteral("T"));
    // The send changes only the row of the document it was given.
    EXPECT_EQ(situacao(7), QStringLiteral("O"));
    ASSERT_EQ(vendasRecebidas().size(), 1);
    // The whole 15.00 goes as a single payment of type 01, the same code as the cash of document
    // 7.
    EXPECT_TRUE(vendasRecebidas().first().contains(QStringLiteral("<MP><cMP>01</cMP><vMP>15.00</vMP></MP>")));
}

// An MF-e: the same document through the integrator's folders.
TEST_F(EnvioCFe, MFePeloIntegrador)
{
    PastasIntegrador pastas;
    // Both rows are changed before ConfiguraSAT, which reads the driver type and the two folders
    // from them.
    sql("UPDATE VENDAS_TERMINAIS SET TIPO_SAT_DLL = 'mfe_Integrador_XML'");
    sql("UPDATE VENDAS_PARAMETROS SET TIPO_APLICATIVO = 'M', MFE_INPUT = ?, MFE_OUTPUT = ?", {pastas.entrada(), pastas.saida()});
    QStringList pedidos;
    pastas.aCadaPausa = [&] {
        pastas.atender([&](int s, const QString& xml) -> QString {
            pedidos << xml;
            // One hook answers both kinds of request. The sale gets the signed CF-e in base64 as
            // the last field; the other request gets the ready state, which VerificarSAT needs.
            const QString texto = xml.contains(QStringLiteral("EnviarDadosVenda"))
                ? QStringLiteral("%1|06000|0000|Emitido com sucesso|||").arg(s) + QString::fromLatin1(cfeAssinado().toBase64())
                : QStringLiteral("%1|08000|SAT em operacao").arg(s);
            return respostaIntegrador(s, QStringLiteral("<retorno>") + texto + QStringLiteral("</retorno>"));
        });
    };
    sat().ConfiguraSAT();
    ASSERT_EQ(sat().VORaSAT1.Integrador(), &sat().VORaIntegrador1);
    pastas.ligar(sat().VORaIntegrador1);
    sat().Inicializar();
    sat().VerificarSAT();
    EnviarCFe(dados, sat(), emissaoCFeDoRegistro(dados, 7));
    EXPECT_EQ(situacao(7), QStringLiteral("T"));
    EXPECT_EQ(valor("SELECT CHAVE FROM NFCE_MASTER WHERE CODIGO = 7").toString(), kChaveVenda);
    // One request from VerificarSAT and one from the send, in that order, which is why the sale is
    // at index 1.
    ASSERT_EQ(pedidos.size(), 2);
    // The rate is not changed in this test, so 0.0065 stands for 0.65 percent. The CF-e may travel
    // inside the request escaped or as plain XML, and either form is accepted.
    EXPECT_TRUE(pedidos[1].contains(QStringLiteral("&lt;pPIS&gt;0.0065&lt;/pPIS&gt;")) || pedidos[1].contains(QStringLiteral("<pPIS>0.0065</pPIS>")));
    EXPECT_TRUE(falso.chamadas().isEmpty()); // no library involved
}

// Two terminals sending the same document: the second waits for the first's lock and then finds
// it sent; the device gets one sale.
TEST_F(EnvioCFe, DoisTerminaisUmaVenda)
{
    falso.responder("EnviarDadosVenda", SatFalso::respostaVenda(cfeAssinado()));
    pronto();
    std::thread outro;
    // Read by one thread while the other writes it, so it is atomic. The two variables after it
    // are plain because they are read only after the join.
    std::atomic<bool> pronto2 {false};
    QString erroOutro;
    bool enviouOutro = false;
    // Runs in the middle of this terminal's send, when the document is already locked and the
    // device has not answered yet.
    sat().VORaSAT1.OnEnviarDadosVenda = [&](const QString&, QString&) {
        // While this terminal is with the device, the other one tries.
        outro = std::thread([&] {
            DialogosRoteiro d;
            // The other terminal has its own data object, connection and module. The lock works
            // between two database sessions, and a Qt connection may be used only in the thread
            // that created it.
            TDados b(d);
            b.conectar(banco.config());
            b.idEmpresa = 1;
            b.nometerminal = kTerminal;
            TDMSat m(b);
            m.ConfiguraSAT();
            m.Inicializar();
            // Set before the send, not after it. The other send cannot end while this one holds
            // the lock, so waiting for its end here would block both.
            pronto2 = true;
            try {
                EnviarCFe(b, m, emissaoCFeDoRegistro(b, 7));
                enviouOutro = true;
            } catch (const Erro& e) {
                erroOutro = e.mensagem();
            }
        });
        // Waits at most 400 times 25 ms, which is 10 seconds, for the other terminal to be set up.
        for (int i = 0; i < 400 && !pronto2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        // Gives the other thread time to reach the lock before this send goes on.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    QString erroEste;
    // The error is kept instead of leaving the test, because destroying a thread that was not
    // joined ends the whole program.
    try {
        EnviarCFe(dados, sat(), emissaoCFeDoRegistro(dados, 7));
    } catch (const Erro& e) {
        erroEste = e.mensagem();
    }
    // The hook refers to local variables of this test and must not outlive them.
    sat().VORaSAT1.OnEnviarDadosVenda = nullptr;
    // The thread was never started if the send failed before the hook ran.
    if (outro.joinable())
        outro.join();
    EXPECT_TRUE(erroEste.isEmpty()) << erroEste.toStdString();
    EXPECT_FALSE(enviouOutro);
    EXPECT_TRUE(erroOutro.startsWith(QStringLiteral("Este documento já foi enviado ao SAT"))) << erroOutro.toStdString();
    EXPECT_EQ(vendasRecebidas().size(), 1);
    EXPECT_EQ(situacao(7), QStringLiteral("T"));
}

TEST_F(EnvioCFe, FechamentoDaVenda)
{
    falso.responder("EnviarDadosVenda", SatFalso::respostaVenda(cfeAssinado()));
    pronto();
    QList<int> passos;
    QStringList avisos;
    // The first function closes the sale, the second receives warnings and the third receives the
    // progress, which is expected to be 50 and then 100.
    const CFeGravado g = EmitirCFeDaVenda(
        dados, sat(), 100, [&] { sql("UPDATE VENDAS_MASTER SET SITUACAO = 'F' WHERE CODIGO = 100"); },
        [&](const QString& a) { avisos << a; }, [&](int p) { passos << p; });
    EXPECT_EQ(g.chave, kChaveVenda);
    EXPECT_EQ(situacao(7), QStringLiteral("T"));
    EXPECT_EQ(valor("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = 100").toString().trimmed(), QStringLiteral("F"));
    EXPECT_EQ(passos, (QList<int> {50, 100}));
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    // Restarted, state asked, then the sale.
    const QStringList cmds = comandosRecebidos();
    ASSERT_GE(cmds.size(), 2);
    // Only the last two commands are compared, since starting the device may leave others before
    // them.
    EXPECT_EQ(cmds.mid(cmds.size() - 2), (QStringList {QStringLiteral("ConsultarSAT"), QStringLiteral("EnviarDadosVenda")}));
    // The open session's cash account and the sale's listed row.
    EXPECT_TRUE(vendasRecebidas().first().contains(QStringLiteral("<numeroCaixa>005</numeroCaixa>")));
    // The receipt went to the terminal's printer.
    QFile prn(arquivoImpressora());
    ASSERT_TRUE(prn.open(QIODevice::ReadOnly));
    // The serial number 900004019 is printed in groups of three digits.
    EXPECT_TRUE(prn.readAll().contains("900.004.019")) << "o extrato não traz a série do SAT";
}

TEST_F(EnvioCFe, FechamentoComImpressoraFalhandoGuardaOCFe)
{
    falso.responder("EnviarDadosVenda", SatFalso::respostaVenda(cfeAssinado()));
    pronto();
    // Without a receipt component the printing fails after the CF-e has been accepted. That must
    // end as a warning and not as an error, with both the document and the sale closed.
    sat().VORaSAT1.setExtrato(nullptr);
    QStringList avisos;
    EmitirCFeDaVenda(
        dados, sat(), 100, [&] { sql("UPDATE VENDAS_MASTER SET SITUACAO = 'F' WHERE CODIGO = 100"); },
        [&](const QString& a) { avisos << a; });
    EXPECT_EQ(situacao(7), QStringLiteral("T"));
    EXPECT_EQ(valor("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = 100").toString().trimmed(), QStringLiteral("F"));
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.first().startsWith(QStringLiteral("CF-e emitido, mas o extrato não pôde ser impresso")));
}

TEST_F(EnvioCFe, FechamentoRecusadoNaoFechaAVenda)
{
    falso.responder("EnviarDadosVenda", "{sessao}|06098|0000|SAT em processamento||");
    pronto();
    bool fechou = false;
    // The closing function only sets a flag, which shows whether it was called at all after a
    // refusal.
    const QString erro = erroDe([&] { EmitirCFeDaVenda(dados, sat(), 100, [&] { fechou = true; }); });
    EXPECT_EQ(erro, QStringLiteral("0 - SAT em processamento"));
    EXPECT_FALSE(fechou);
    EXPECT_EQ(situacao(7), QStringLiteral("O"));

    // The device accepts, the sale's closing fails: the CF-e is still recorded, never sent twice.
    falso.limparRoteiro();
    falso.responder("EnviarDadosVenda", SatFalso::respostaVenda(cfeAssinado()));
    const QString erro2 = erroDe([&] {
        EmitirCFeDaVenda(dados, sat(), 100, [&] {
            sql("UPDATE VENDAS_MASTER SET SITUACAO = 'F' WHERE CODIGO = 100");
            // Raised after the update, so the check at the end can tell whether the sale's change
            // was undone while the CF-e stayed recorded.
            throw Erro(QStringLiteral("Conta do caixa fechada"));
        });
    });
    // The error carries the key of the accepted CF-e, followed by the reason the closing failed.
    EXPECT_TRUE(erro2.contains(kChaveVenda)) << erro2.toStdString();
    EXPECT_TRUE(erro2.endsWith(QStringLiteral("Conta do caixa fechada")));
    EXPECT_EQ(situacao(7), QStringLiteral("T"));
    EXPECT_NE(valor("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = 100").toString().trimmed(), QStringLiteral("F"));
}

} // namespace
