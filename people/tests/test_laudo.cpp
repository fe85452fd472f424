// Grain classification certificates on a real database: numbering, reopening and cancelling,
// the list's search, the prints read back from their PDFs, the e-mail read back from the
// loopback SMTP server, and two terminals numbering at once.
#include "app/forms/email.h"
#include "base/home.h"
#include "people/laudo.h"
#include "report/pintor.h"
#include "report/registro.h"
#include "people/tests/ambiente_pessoas.h"
#include "testsupport/juizes_pdf.h"
#include "testsupport/servidor_smtp.h"

#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <mutex>
#include <thread>

namespace quorel::teste {
namespace {

using pessoas::CadLaudo;
using pessoas::ListaLaudo;

// Adds what the certificate tests share: saving one through the editor, reading its state from the
// table and finding the last message shown.
class Laudos : public AmbientePessoas {
protected:
    // Searches the dialog record from the newest entry back and skips anything that is not a
    // message, such as a question asked later. Empty when no message was shown.
    QString ultimaMensagemLaudo() const
    {
        for (auto it = dialogos.registros.crbegin(); it != dialogos.registros.crend(); ++it)
            if (it->tipo == QLatin1String("mensagem"))
                return it->texto;
        return {};
    }
    // A certificate saved through the editor.
    int salvo(const char* cliente, const char* placa, const char* motorista, int nota = 0)
    {
        // Each call uses a new editor, so nothing typed for one certificate carries over to the
        // next.
        CadLaudo c(dados, dialogos);
        c.novo();
        c.campos.insert(QStringLiteral("CLIENTE"), QString::fromUtf8(cliente));
        c.campos.insert(QStringLiteral("PLACA"), QString::fromUtf8(placa));
        c.campos.insert(QStringLiteral("MOTORISTA"), QString::fromUtf8(motorista));
        c.campos.insert(QStringLiteral("CLASSIFICADOR"), QStringLiteral("ANA CLASSIFICADORA"));
        c.campos.insert(QStringLiteral("UMIDADE"), 13.5);
        // Zero means no invoice: the field is then left untouched instead of being stored as 0.
        if (nota)
            c.campos.insert(QStringLiteral("NOTA_FISCAL"), nota);
        // An ASSERT can only be used in a function returning void, so a failed save is reported
        // here and the helper still returns the code.
        EXPECT_TRUE(c.salvar()) << ultimaMensagemLaudo().toStdString();
        return c.codigo();
    }
    QString situacao(int codigo) { return valor("SELECT SITUACAO FROM LAUDO WHERE CODIGO = ?", {codigo}).toString().trimmed(); }
    // Keeps the order of the list, so comparing with {1, 2} checks the sorting as well as the
    // content.
    QList<int> codigosLaudo(const ListaLaudo& l)
    {
        QList<int> r;
        for (const auto& m : l.linhas())
            r << m.value(QStringLiteral("CODIGO")).toInt();
        return r;
    }
};

TEST_F(Laudos, NumeracaoPrimeiroEDozeMilEFinalizacao)
{
    // The number is padded to at least four digits: 7 gives BOM/0007, while 12345 further down is
    // neither padded nor cut.
    EXPECT_EQ(pessoas::numeroLaudo(7), QStringLiteral("BOM/0007"));
    const int primeiro = salvo("AGRO SOJA LTDA", "ABC1D23", "PEDRO");
    EXPECT_EQ(primeiro, 1);
    EXPECT_EQ(valor("SELECT LAUDO FROM LAUDO WHERE CODIGO = 1").toString(), QStringLiteral("BOM/0001"));
    EXPECT_EQ(ultimaMensagemLaudo(), QStringLiteral("Laudo Salvo com Sucesso!"));
    // The helper does not set INSETOS, so NÃO is a default of the editor.
    EXPECT_EQ(valor("SELECT INSETOS FROM LAUDO WHERE CODIGO = 1").toString().trimmed(), QStringLiteral("NÃO"));

    // Saving again keeps the number; a number typed by hand is overwritten.
    CadLaudo c(dados, dialogos);
    ASSERT_TRUE(c.abrir(1));
    c.campos.insert(QStringLiteral("LAUDO"), QStringLiteral("XYZ"));
    ASSERT_TRUE(c.salvar());
    EXPECT_EQ(valor("SELECT LAUDO FROM LAUDO WHERE CODIGO = 1").toString(), QStringLiteral("BOM/0001"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM LAUDO").toInt(), 1);

    // Certificate 12345.
    sql("ALTER SEQUENCE GEN_LAUDO RESTART WITH 12344");
    // With the sequence restarted at 12344, the next certificate saved gets 12345.
    const int grande = salvo("COOP GRAOS", "XYZ9A87", "JOAO");
    EXPECT_EQ(grande, 12345);
    EXPECT_EQ(valor("SELECT LAUDO FROM LAUDO WHERE CODIGO = 12345").toString(), QStringLiteral("BOM/12345"));

    // Finalising asks, stores 'F' and then asks to leave; No keeps the editor open.
    CadLaudo f(dados, dialogos);
    ASSERT_TRUE(f.abrir(1));
    // The scripted answers are used in order: yes to finalising, no to leaving. Hence finalizar()
    // returns false although F has been stored, as its result tells whether the editor closes and
    // not whether the state changed.
    dialogos.confirmacoes = {true, false};
    EXPECT_FALSE(f.finalizar());
    EXPECT_EQ(situacao(1), QStringLiteral("F"));
    // Read-only: F2 and F3 do nothing.
    CadLaudo v(dados, dialogos);
    ASSERT_TRUE(v.abrir(12345));
    v.somenteLeitura = true;
    EXPECT_FALSE(v.finalizar());
    // The state in the table is what proves that read-only blocked the change, since false alone
    // can also mean that the user chose to stay.
    EXPECT_EQ(situacao(12345), QStringLiteral("A"));
}

// Follows one certificate through its states, F and then C, counting how often the supervisor is
// asked, and ends with an open one that needs no permission.
TEST_F(Laudos, ReaberturaECancelamentoComSupervisor)
{
    const int a = salvo("AGRO SOJA LTDA", "ABC1D23", "PEDRO");
    CadLaudo f(dados, dialogos);
    ASSERT_TRUE(f.abrir(a));
    // Both answers are yes this time, so finalizar() stores F and also returns true.
    dialogos.confirmacoes = {true, true};
    ASSERT_TRUE(f.finalizar());

    ListaLaudo l(dados, dialogos);
    int pedidos = 0;
    bool aceita = false;
    // Stands in for the password prompt. It captures aceita by reference, so changing that
    // variable later changes the answer, and it sets vAutorizar to match the value it returns.
    l.supervisor = [&] {
        ++pedidos;
        dados.vAutorizar = aceita;
        return aceita;
    };
    l.aoMostrar();
    ASSERT_EQ(l.codigoAtual(), a);
    dialogos.confirmacoes = {true};
    EXPECT_FALSE(l.alterar()); // password refused
    EXPECT_EQ(pedidos, 1);
    aceita = true;
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(l.alterar());
    // Reopened, saved, still finalised.
    CadLaudo e(dados, dialogos);
    ASSERT_TRUE(e.abrir(a));
    e.campos.insert(QStringLiteral("LACRE"), QStringLiteral("L-99"));
    ASSERT_TRUE(e.salvar());
    // Saving a finalised certificate that was reopened must not turn it back into an open one.
    EXPECT_EQ(situacao(a), QStringLiteral("F"));

    aceita = false;
    EXPECT_FALSE(l.cancelar());
    // A refused password leaves the state as it was.
    EXPECT_EQ(situacao(a), QStringLiteral("F"));
    aceita = true;
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(l.cancelar());
    EXPECT_EQ(situacao(a), QStringLiteral("C"));
    // Cancelled is final: changing and cancelling again are both refused, each with its own
    // message.
    EXPECT_FALSE(l.alterar());
    EXPECT_EQ(ultimaMensagemLaudo(), QStringLiteral("Não é possível alterar Laudo Cancelado!"));
    EXPECT_FALSE(l.cancelar());
    EXPECT_EQ(ultimaMensagemLaudo(), QStringLiteral("Laudo já está CANCELADO!"));
    // An open certificate needs no supervisor.
    const int b = salvo("OUTRA", "QWE1234", "ZE");
    // The new certificate was saved outside this list, so the list has to be read again before it
    // can be selected.
    l.atualizar();
    l.setAba(1);
    ASSERT_EQ(l.codigoAtual(), b);
    // The counter still holds the earlier requests; it is cleared so that 0 below speaks for this
    // cancellation alone.
    pedidos = 0;
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(l.cancelar());
    EXPECT_EQ(pedidos, 0);
}

// Two certificates are enough to tell a match at the start from a match inside: SOJA opens one
// client name and sits in the middle of the other, and AB does the same with the plates.
TEST_F(Laudos, PesquisaPorParteCodigoPlacaEPeriodo)
{
    salvo("AGRO SOJA LTDA", "ABC1D23", "PEDRO", 55);
    salvo("SOJA FORTE", "XAB1111", "PAULO", 56);
    ListaLaudo l(dados, dialogos);
    l.aoMostrar();
    EXPECT_EQ(codigosLaudo(l), (QList<int> {1, 2}));
    // Clicking a title chooses the column that is searched, here the client. By default the text
    // must open the name, so soja finds SOJA FORTE but not AGRO SOJA LTDA; case makes no
    // difference.
    l.cliqueTitulo(2);
    l.setTexto(QStringLiteral("soja"));
    EXPECT_EQ(codigosLaudo(l), (QList<int> {2}));
    sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'S' WHERE CODIGO = 1");
    // A new list is created after the setting changes, and the same search now finds both clients.
    ListaLaudo parte(dados, dialogos);
    parte.aoMostrar();
    parte.cliqueTitulo(2);
    parte.setTexto(QStringLiteral("SOJA"));
    EXPECT_EQ(codigosLaudo(parte), (QList<int> {1, 2}));
    // The plate never matches inside, whatever the setting.
    parte.cliqueTitulo(5);
    // AB opens ABC1D23 but is only inside XAB1111, so just the first is listed even with search by
    // part switched on.
    parte.setTexto(QStringLiteral("AB"));
    EXPECT_EQ(codigosLaudo(parte), (QList<int> {1}));
    // Letters in the number: bound, an empty list.
    parte.cliqueTitulo(0);
    // The key filter refuses letters in this column, but setTexto does not go through the
    // keyboard, so the query has to cope with such text as well and match no row.
    EXPECT_FALSE(parte.consulta().aceitaCaractere(u'X'));
    parte.setTexto(QStringLiteral("1 OR 1=1"));
    EXPECT_TRUE(parte.linhas().isEmpty());
    // The date column: the text is ignored, the period rules.
    parte.cliqueTitulo(1);
    EXPECT_TRUE(parte.consulta().colunaData());
    parte.setTexto(QStringLiteral("QUALQUER"));
    EXPECT_EQ(codigosLaudo(parte).size(), 2);
    // A valid period with nothing in it returns true and an empty list; the false below is kept
    // for a date that cannot be read.
    EXPECT_TRUE(parte.filtrarPeriodo(QStringLiteral("01/01/2001"), QStringLiteral("31/01/2001")));
    EXPECT_TRUE(parte.linhas().isEmpty());
    // A period that is not a date: told, nothing listed.
    EXPECT_FALSE(parte.filtrarPeriodo(QStringLiteral("aa/bb/cccc"), QStringLiteral("31/01/2001")));
    EXPECT_EQ(ultimaMensagemLaudo(), QStringLiteral("'aa/bb/cccc' não é uma data válida"));
    EXPECT_TRUE(parte.linhas().isEmpty());
}

// Adds a loopback mail server and points the company's mail settings at it.
class LaudoEmail : public Laudos {
protected:
    // Being a member, the server is constructed before SetUp runs, so its port is already known
    // when the settings are written.
    ServidorSmtpTeste servidor {ServidorSmtpTeste::Opcoes {.usuario = "loja@graos.test", .senha = "segredo"}};
    void SetUp() override
    {
        Laudos::SetUp();
        // MATCHING (EMPRESA) updates the row of company 1 if there is one and inserts it
        // otherwise. The password is stored encrypted while the server is set up with the plain
        // one, so the sender has to decrypt it before logging in.
        sql("UPDATE OR INSERT INTO VENDAS_PARAMETROS (EMPRESA, EMAILHOST, EMAILPORTA, EMAILUSER, EMAILSENHA, EMAILSSL, EMAILTLS) "
            "VALUES (1, '127.0.0.1', ?, 'loja@graos.test', ?, 'N', 'N') MATCHING (EMPRESA)",
            {QString::number(servidor.porta()), TDados::Crypt(QStringLiteral("C"), QStringLiteral("segredo"))});
    }
};

// Follows one certificate from the list to the summary PDF, then the detailed one, and finally to
// the message received by the server with the first PDF attached.
TEST_F(LaudoEmail, PdfsResumidoEDetalhadoEEmailDoLaudo)
{
    // The printed text is checked by extracting it from the PDF, so without the tool the test is
    // skipped instead of failing.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext ausente (pacote poppler-utils)";
    salvo("AGRO SOJA LTDA", "ABC1D23", "PEDRO ALVES", 4321);
    ListaLaudo l(dados, dialogos);
    l.aoMostrar();
    const QString pdf = l.gerarPdf();
    ASSERT_EQ(pdf, Home::caminho(QStringLiteral("Temp/LAUDO.PDF")));
    const QString texto = textoDoPdf(pdf);
    for (const QString& t : {QStringLiteral("AGRO SOJA LTDA"), QStringLiteral("BOM/0001"), QStringLiteral("PEDRO ALVES"),
                             QStringLiteral("ABC1D23"), QStringLiteral("4321"), QStringLiteral("LOJA UM")})
        EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n"
                                       << texto.toStdString();
    const QString detalhado = home.filePath(QStringLiteral("detalhado.pdf"));
    // The detailed layout is filled from the same report data as the summary; the classifier's
    // name is looked for here only.
    relatorio::salvarPdf(relatorio::prepararRelatorio(QStringLiteral("RelLaudoD.fr3"), l.dadosRelatorio()), detalhado);
    EXPECT_TRUE(textoDoPdf(detalhado).contains(QStringLiteral("ANA CLASSIFICADORA")));

    EmailLogica e(dados, dialogos);
    l.prepararEmail(e, pdf);
    EXPECT_EQ(e.vNome, QStringLiteral("LOJA UM"));
    e.email = QStringLiteral("cliente@agro.test");
    // Sending on the calling thread means that enviar() returns with the outcome known, so the
    // server's messages can be read right after it.
    e.definirEnvioNoMesmoThread(true);
    e.aoMostrar();
    ASSERT_TRUE(e.enviar()) << ultimaMensagemLaudo().toStdString();
    const auto msgs = servidor.mensagens();
    ASSERT_EQ(msgs.size(), 1);
    EXPECT_EQ(msgs[0].para.value(0), QByteArray("cliente@agro.test"));
    const QByteArray corpo = msgs[0].dados;
    // The attachment is recognised by its file name and its content type; the body is printed only
    // on failure, cut to 2000 bytes.
    EXPECT_TRUE(corpo.contains("LAUDO.PDF")) << corpo.left(2000).toStdString();
    EXPECT_TRUE(corpo.contains("application/pdf")) << corpo.left(2000).toStdString();
}

TEST_F(Laudos, DoisTerminaisNumeramLaudosSemColidir)
{
    const ConfigBanco config = banco.config();
    std::mutex m;
    QList<int> codigos;
    // Each thread builds its own dialogs, data object and connection, as two separate terminals
    // would have, and does not touch the fixture's own.
    auto terminal = [&] {
        DialogosRoteiro d;
        TDados t(d);
        t.conectar(config);
        t.idEmpresa = 1;
        for (int i = 0; i < 10; ++i) {
            CadLaudo c(t, d);
            c.novo();
            c.campos.insert(QStringLiteral("CLIENTE"), QStringLiteral("CORRIDA"));
            const bool ok = c.salvar();
            // The lock is taken after salvar(), so the saves themselves can overlap, which is the
            // point of the test; it only guards the list of codes that both threads append to.
            std::lock_guard g(m);
            EXPECT_TRUE(ok);
            codigos << c.codigo();
        }
    };
    std::thread a(terminal), b(terminal);
    // Both threads must have finished before the list is read without the lock.
    a.join();
    b.join();
    // Two threads saving ten each make 20. The set drops repeats, so any code given out twice
    // would leave fewer.
    EXPECT_EQ(QSet<int>(codigos.begin(), codigos.end()).size(), 20);
    // The printed number is checked too, in the table, as distinct codes alone would not show that
    // the texts differ.
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT LAUDO) FROM LAUDO").toInt(), 20);
}

} // namespace
} // namespace quorel::teste
