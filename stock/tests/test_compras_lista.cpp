// The purchase list on a real database: the search (bound text, period on the issue or entry
// date, tabs, order, footer), reopening and cancelling (refusals, supervisor, one transaction,
// two terminals racing), printing, and the month's supplier XML archive judged by zipinfo and
// read back from a loopback SMTP server.
#include "app/data/rotinas.h"
#include "base/home.h"
#include "report/pintor.h"
#include "report/registro.h"
#include "stock/purchases/arquivo_compras.h"
#include "stock/purchases/lista_compras.h"
#include "stock/tests/ambiente_compra.h"
#include "testsupport/texto_pdf.h"
#include "testsupport/servidor_smtp.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <thread>

using namespace quorel;
using namespace quorel::compras;
using namespace quorel::teste;

// Builds finished purchases on a real database and then checks how the purchase list searches,
// reopens, cancels, prints and archives them. The base environment supplies the connection, the
// seeded products and scripted dialogs: a test queues its yes and no answers before the call that
// asks, then reads the last message shown. The fixture finishes a purchase through the entry
// logic, opens a list with the cursor on it, and the tests compare status, payables, cash-book
// rows and stock before and after. The archive tests extend the same fixture with fixed months of
// purchases and a local mail server.
class ListaCompras : public AmbienteCompra {
public:
    void SetUp() override
    {
        AmbienteCompra::SetUp();
        direitos("MnCompra", "S", "S");
    }
    // A typed purchase finished through the entry screen's logic: 10 of product 1 at 10.00 and
    // 10 of product 2 split 4 + 6 over its variants, three instalments after 10.00 down.
    int compraFinalizada(const QString& nota = QStringLiteral("1234"))
    {
        CadCompraLogica c(dados, dialogos);
        novaCompra(c, 10, nota);
        int linhaGrade = 0;
        // The callback just notes which line asked for the split. The answer is given further
        // down, once the line has been typed, so the note must outlive this call.
        c.abrirGrade = [&](int linha) { linhaGrade = linha; };
        EXPECT_TRUE(linhaDigitada(c, 1, "10", "10"));
        EXPECT_TRUE(linhaDigitada(c, 2, "10", "5"));
        // The split must add up to the line's quantity: 4 + 6 + 0 = 10. Variant 21 starts at 1 and
        // so ends at 5, and variant 22 goes from 1 to 7.
        responderGrade(linhaGrade, {{"4", "0"}, {"6", "0"}, {"0", "0"}});
        c.abrirParcelas = parcelas("3", "30", "10,00");
        // One yes is queued for the question asked on finishing; it has to be in place before the
        // call.
        dialogos.confirmacoes = {true};
        EXPECT_TRUE(c.finalizar());
        return c.compra().id;
    }
    // Trimmed so that a status padded by the database still compares equal to its single letter.
    QString status(int id) { return valor("SELECT STATUS FROM COMPRA WHERE ID = ?", {id}).toString().trimmed(); }
    qint64 pagar(int id) { return contar("SELECT COUNT(*) FROM CPAGAR WHERE FK_COMPRA = ?", {id}); }
    // Counts the down payment's row in the cash book: 1 after finishing, 0 once the purchase is
    // cancelled.
    qint64 entrada(int id) { return contar("SELECT COUNT(*) FROM CAIXA WHERE FKCOMPRA = ? AND TIPO_MOVIMENTO = 'CO'", {id}); }
    QString ultima() const { return dialogos.registros.isEmpty() ? QString() : dialogos.registros.last().texto; }

    // The list opened on the period that holds today, cursor on purchase `id`.
    std::unique_ptr<ComprasLogica> lista(int id)
    {
        auto l = std::make_unique<ComprasLogica>(dados, dialogos);
        l->abrir();
        // Reopening, cancelling and printing act on the row under the cursor, so a purchase
        // missing from the period fails here rather than in a later, less clear check.
        EXPECT_TRUE(l->localizar(id));
        return l;
    }
};

TEST_F(ListaCompras, ReabrirOuCancelarRecusadoComASegundaDeTresParcelasPaga)
{
    const int id = compraFinalizada();
    ASSERT_EQ(status(id), QStringLiteral("F"));
    ASSERT_EQ(pagar(id), 3);
    // The product had 10 in stock and the purchase brought 10 more; the tests below use 20 as
    // "still in" and 10 as "taken out once".
    EXPECT_EQ(saldo(1), d("20"));
    // The second instalment (by due date) partly paid.
    sql("UPDATE CPAGAR SET VLPAGO = 5 WHERE FK_COMPRA = ? AND DTVENCIMENTO = (SELECT MIN(DTVENCIMENTO) FROM CPAGAR WHERE FK_COMPRA = ? "
        "AND DTVENCIMENTO > (SELECT MIN(DTVENCIMENTO) FROM CPAGAR WHERE FK_COMPRA = ?))",
        {id, id, id});
    // The update picks its row by due date, so this makes sure exactly one instalment was touched
    // and the first one is still unpaid.
    ASSERT_EQ(contar("SELECT COUNT(*) FROM CPAGAR WHERE FK_COMPRA = ? AND VLPAGO > 0", {id}), 1);
    auto l = lista(id);
    int abertas = 0;
    l->abrirCompra = [&](ModoCompra, int, const QString&) { return ++abertas > 0; };
    // Supervisor rights and two yes answers are ready, which leaves the paid instalment as the
    // reason for both refusals.
    dados.eSupervisor = true;
    dialogos.confirmacoes = {true, true};
    EXPECT_FALSE(l->alterar());
    EXPECT_EQ(ultima(), QStringLiteral("Alteração não pode ser realizado!\nExistem contas baixadas no contas a pagar, para esta compra!"));
    EXPECT_FALSE(l->cancelar());
    EXPECT_EQ(ultima(), QStringLiteral("Compra não pode ser cancelada!\nExistem contas baixadas no contas a pagar, para esta compra!"));
    // Directly, as another caller would: refused inside the transaction too, nothing moved.
    EXPECT_THROW(reabrirCompra(dados, id), Erro);
    EXPECT_THROW(cancelarCompra(dados, id), Erro);
    EXPECT_EQ(abertas, 0);
    EXPECT_EQ(status(id), QStringLiteral("F"));
    EXPECT_EQ(pagar(id), 3);
    EXPECT_EQ(entrada(id), 1);
    EXPECT_EQ(saldo(1), d("20"));
}

TEST_F(ListaCompras, ReabrirPedeConfirmacaoESupervisorETiraOEstoqueUmaVez)
{
    const int id = compraFinalizada();
    // 1 in stock before plus the 4 split to this variant.
    EXPECT_EQ(grade(21), d("5"));
    auto l = lista(id);
    QList<ModoCompra> modos;
    l->abrirCompra = [&](ModoCompra m, int aberta, const QString& vpessoa) {
        EXPECT_EQ(aberta, id);
        EXPECT_EQ(vpessoa, QStringLiteral("ALIMENTOS LTDA"));
        modos << m;
        return true;
    };
    // A user who is not a supervisor, whose supervisor refuses: nothing changes.
    dados.eSupervisor = false;
    int pedidos = 0;
    // The increment is always above zero, so the result is whatever the authorisation flag holds;
    // the left side is there to count how often the supervisor was asked.
    l->supervisor = [&] { return ++pedidos > 0 && dados.vAutorizar; };
    dialogos.confirmacoes = {true};
    EXPECT_FALSE(l->alterar());
    EXPECT_EQ(pedidos, 1);
    EXPECT_TRUE(modos.isEmpty());
    EXPECT_EQ(status(id), QStringLiteral("F"));
    // No at the question: not even the supervisor is asked.
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(l->alterar());
    EXPECT_EQ(pedidos, 1);
    // Authorised: back to 'A', goods and variants out, payables and down payment kept.
    l->supervisor = [&] {
        // Authorisation is given by setting the flag as well as by returning true. This callback
        // replaces the counting one, so the request count stops at 1.
        dados.vAutorizar = true;
        return true;
    };
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(l->alterar());
    // The question is still the last dialog recorded, so a successful reopening shows no message
    // after it.
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Tem certeza que deseja REABRIR COMPRA?"));
    EXPECT_EQ(modos, QList<ModoCompra> {ModoCompra::Reabrir});
    EXPECT_EQ(status(id), QStringLiteral("A"));
    // Each figure drops by what the purchase had added: product 1 from 20 to 10, product 2 from 10
    // to 0, variant 21 from 5 to 1 and variant 22 from 7 to 1.
    EXPECT_EQ(saldo(1), d("10"));
    EXPECT_EQ(saldo(2), d("0"));
    EXPECT_EQ(grade(21), d("1"));
    EXPECT_EQ(grade(22), d("1"));
    // Reopening leaves the three payables in place; it is cancelling that deletes them.
    EXPECT_EQ(pagar(id), 3);
    // An open purchase opens at once, without a question; cancelling it then moves no stock.
    dialogos.confirmacoes.clear();
    EXPECT_TRUE(l->alterar());
    EXPECT_EQ(modos.size(), 2);
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(l->cancelar());
    // The down payment's cash-book row goes, and the message says which way its money went.
    EXPECT_EQ(ultima(), QStringLiteral("Compra Cancelada com Sucesso!\n\nEstornada do caixa a saída de R$ 10,00."));
    // The goods already left when the purchase was reopened. Taking them out again on cancelling
    // would bring this to 0.
    EXPECT_EQ(saldo(1), d("10"));
    EXPECT_EQ(pagar(id), 0);
    EXPECT_EQ(entrada(id), 0);
    EXPECT_FALSE(l->alterar());
    EXPECT_EQ(ultima(), QStringLiteral("Compra Cancelada não pode ser Alterada!"));
    EXPECT_FALSE(l->cancelar());
    EXPECT_EQ(ultima(), QStringLiteral("Compra já está Cancelada!"));
}

TEST_F(ListaCompras, CancelarFinalizadaEmUmaTransacao)
{
    const int id = compraFinalizada(QStringLiteral("777"));
    auto l = lista(id);
    dados.eSupervisor = true;
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(l->cancelar());
    EXPECT_EQ(status(id), QStringLiteral("C"));
    // Cancelling also clears the note number on the header, and the next check shows that the
    // items are marked 'C' along with it.
    EXPECT_TRUE(valor("SELECT NR_NOTA FROM COMPRA WHERE ID = ?", {id}).isNull());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA_ITENS WHERE FK_COMPRA = ? AND SITUACAO <> 'C'", {id}), 0);
    EXPECT_EQ(pagar(id), 0);
    EXPECT_EQ(entrada(id), 0);
    EXPECT_EQ(saldo(1), d("10"));
    EXPECT_EQ(grade(21), d("1"));
    // A stock move refused by the database (a variant row that will not change) undoes the whole
    // cancel: payables, down payment, status and real stock stay.
    const int outra = compraFinalizada(QStringLiteral("778"));
    sql("CREATE EXCEPTION QUOREL_TESTE_TRAVA 'estoque travado'");
    // Created after the second purchase is finished, because finishing updates the variant rows
    // too and would be stopped by the same trigger. The exception has to exist before the trigger
    // that names it.
    sql("CREATE TRIGGER QUOREL_TESTE_TRAVA FOR PRODUTO_GRADE BEFORE UPDATE AS BEGIN EXCEPTION QUOREL_TESTE_TRAVA; END");
    EXPECT_THROW(cancelarCompra(dados, outra), std::exception);
    EXPECT_EQ(status(outra), QStringLiteral("F"));
    EXPECT_EQ(pagar(outra), 3);
    EXPECT_EQ(entrada(outra), 1);
    // The first cancel brought product 1 back to 10 and the second purchase raised it to 20. The
    // trigger blocks variant rows, not this product, so 20 here means its stock did not move on
    // its own.
    EXPECT_EQ(saldo(1), d("20"));
}

TEST_F(ListaCompras, DoisTerminaisReabrindoAMesmaCompraTiramOEstoqueUmaVez)
{
    const int id = compraFinalizada();
    DialogosRoteiro outros;
    // The second terminal gets its own connection and its own dialogs, so the two threads meet in
    // the database and not in shared objects.
    TDados segundo {outros};
    segundo.conectar(banco.config());
    segundo.idEmpresa = 1;
    // Both threads write these counters, hence atomics.
    std::atomic<int> certos {0}, recusados {0};
    const auto reabrir = [&](TDados& d) {
        try {
            reabrirCompra(d, id);
            ++certos;
        } catch (const std::exception&) {
            // Any exception counts as a refusal: the loser may find the status already changed or
            // hit a conflict in the database, depending on timing.
            ++recusados;
        }
    };
    std::thread a([&] { reabrir(dados); });
    std::thread b([&] { reabrir(segundo); });
    // Both threads must end before the checks, which read the counters and use the first
    // connection again.
    a.join();
    b.join();
    EXPECT_EQ(certos.load(), 1);
    EXPECT_EQ(recusados.load(), 1);
    EXPECT_EQ(status(id), QStringLiteral("A"));
    // Stock was 20; one reopening gives 10, while two would give 0.
    EXPECT_EQ(saldo(1), d("10"));
    EXPECT_EQ(grade(22), d("1"));
}

TEST_F(ListaCompras, PesquisaComTextoLigadoPeriodoAbasOrdemERodape)
{
    const QDate hoje = QDate::currentDate();
    const QDate primeiro(hoje.year(), hoje.month(), 1);
    // 501 and 502 issued this month; 503 issued last month but entered this month; 504 another
    // company's.
    const auto compra = [&](int id, const QDate& emissao, const QDate& entrada, const char* status, const char* total, int empresa = 1) {
        // The note number is the id times ten, so purchase 502 has note 5020. The search on "502"
        // below relies on this to match one row.
        sql("INSERT INTO COMPRA (ID, EMPRESA, DTEMISSAO, DTENTRADA, FORNECEDOR, NOME, NR_NOTA, CHAVE, TOTAL, STATUS) "
            "VALUES (?, ?, ?, ?, 10, 'ALIMENTOS LTDA', ?, ?, ?, ?)",
            {id, empresa, emissao, entrada, QString::number(id * 10), chaveDe(CnpjSP, id), QString::fromLatin1(total), QString::fromLatin1(status)});
    };
    compra(501, primeiro, primeiro, "F", "10.50");
    compra(502, hoje, hoje, "A", "99.99");
    compra(503, primeiro.addDays(-3), primeiro, "C", "5.00");
    compra(504, hoje, hoje, "F", "1000", 2);
    ComprasLogica l(dados, dialogos);
    l.abrir(hoje);
    const auto ids = [&] {
        QList<int> r;
        for (qsizetype i = 0; i < l.linhas(); ++i)
            r << l.linha(i).id;
        return r;
    };
    // The period is the entry date's: 503, entered this month of a note issued last month, is in.
    EXPECT_EQ(ids(), (QList<int> {501, 502, 503}));
    // 10.50 + 99.99 + 5.00 = 115.49: the cancelled 503 counts in this tab, and the 1000 of the
    // other company does not.
    EXPECT_EQ(l.totalCompras(), d("115.49"));
    EXPECT_EQ(l.titulos().first(), QStringLiteral(">>Número"));
    EXPECT_EQ(l.legendaPesquisa(), QStringLiteral("Localizar <<Número>>"));
    // The number is already the search column, so clicking its title again reverses the order.
    l.cliqueTitulo(CcNumero);
    EXPECT_EQ(ids(), (QList<int> {503, 502, 501}));
    l.cliqueTitulo(CcEntrada);
    // 501 and 503 entered on the first of the month and 502 today; rows with the same date come in
    // id order.
    EXPECT_EQ(ids(), (QList<int> {501, 503, 502}));
    // "Dt.Emissão" as the search column: the period is the issue date's.
    l.cliqueTitulo(CcEmissao);
    // 503 was issued three days before this month began, so it leaves the list once the period
    // applies to the issue date.
    EXPECT_EQ(ids(), (QList<int> {501, 502}));
    l.cliqueTitulo(CcEntrada);
    l.setAba(FiltroCompra::Fechada);
    EXPECT_EQ(ids(), (QList<int> {501}));
    EXPECT_EQ(l.totalCompras(), d("10.5"));
    l.setAba(FiltroCompra::Todas);
    // Typed text never reaches the SQL: letters on a number, two commas on a value, quotes.
    struct Caso {
        int coluna;
        const char* texto;
        QList<int> esperado;
    };
    // The value search works as a minimum: "10,5" finds 10.50 and 99.99 but not 5.00. Text that is
    // no valid number for its column gives an empty list, not an error or an unfiltered one.
    const QList<Caso> casos = {
        {CcNumero, "50", {501, 502, 503}},
        {CcNumero, "ABC", {}},
        {CcTotal, "10,5", {501, 502}},
        {CcTotal, "10,5,3", {}},
        {CcNota, "502", {502}},
        {CcFornecedor, "ALI", {501, 502, 503}},
        {CcFornecedor, "' OR 1=1 --", {}},
        {CcChave, "35", {501, 502, 503}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        // Clicking the current column would reverse the order and break the expected lists, so the
        // title is clicked just when the column changes between cases.
        if (l.filtro.idx != c.coluna)
            l.cliqueTitulo(c.coluna);
        l.setTexto(QString::fromUtf8(c.texto));
        EXPECT_EQ(ids(), c.esperado) << c.texto;
    }
    // The statement holds no quote at all, so no value is written into it as a text literal.
    EXPECT_FALSE(l.consulta().sql.contains(u'\''));
    EXPECT_FALSE(l.filtrarPeriodo(QStringLiteral("31/02/2024"), QStringLiteral("01/03/2024")));
    EXPECT_EQ(ultima(), QStringLiteral("'31/02/2024' não é uma data válida"));
    EXPECT_TRUE(l.aceitaCaractere(u'7'));
    l.cliqueTitulo(CcNumero);
    EXPECT_FALSE(l.aceitaCaractere(u'A'));
}

TEST_F(ListaCompras, ImprimeODanfeDoXmlOuORelatorioDaCompra)
{
    const int id = compraFinalizada(QStringLiteral("4321"));
    auto l = lista(id);
    QString xmlImpresso;
    l->imprimirDanfe = [&](const QString& xml) { xmlImpresso = xml; };
    estoque::PedidoRelatorio pedido;
    l->mostrarRelatorio = [&](const estoque::PedidoRelatorio& p) { pedido = p; };
    ASSERT_TRUE(l->imprimir());
    // No XML is stored for this purchase yet, so printing takes the report path and the DANFE
    // callback is not called.
    EXPECT_TRUE(xmlImpresso.isEmpty());
    ASSERT_EQ(pedido.modelo, QStringLiteral("RelCompra"));
    const QString texto = textoDoPdf(relatorio::prepararRelatorio(pedido.modelo, pedido.dados, pedido.respostas()));
    // The total comes from the two lines: 10 x 10.00 + 10 x 5.00 = 150,00.
    for (const char* t : {"COMPRA", "Fornecedor:", "4321", "ARROZ TIPO 1 5KG", "CAMISETA BASICA", "SubTotal", "150,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n"
                                                          << texto.toStdString();
    sql("UPDATE COMPRA SET XML = '<nfeProc>x</nfeProc>' WHERE ID = ?", {id});
    // The list was opened before the XML was stored, yet printing now picks the DANFE, so the
    // choice does not depend on what was there at opening.
    ASSERT_TRUE(l->imprimir());
    EXPECT_EQ(xmlImpresso, QStringLiteral("<nfeProc>x</nfeProc>"));
    // F6 without the supplier XML import: "Em construção", nothing else.
    EXPECT_FALSE(l->lerXml());
    EXPECT_EQ(ultima(), QStringLiteral("Em construção"));
}

// --- month's archive --------------------------------------------------------------------------------

class ArquivoCompras : public ListaCompras {
protected:
    // Being a member, the server exists before the set-up runs, which needs its port for the mail
    // settings.
    ServidorSmtpTeste servidor {ServidorSmtpTeste::Opcoes {.usuario = "loja@mercearia.test", .senha = "segredo"}};

    void SetUp() override
    {
        ListaCompras::SetUp();
        sql("UPDATE OR INSERT INTO VENDAS_PARAMETROS (EMPRESA, EMAILHOST, EMAILPORTA, EMAILUSER, EMAILSENHA, EMAILSSL, EMAILTLS) "
            "VALUES (1, '127.0.0.1', ?, 'Loja@Mercearia.test', ?, 'N', 'N') MATCHING (EMPRESA)",
            {QString::number(servidor.porta()), TDados::Crypt(QStringLiteral("C"), QStringLiteral("segredo"))});
        sql("UPDATE EMPRESA SET EMAIL_CONTADOR = 'Contador@Escritorio.Test' WHERE CODIGO = 1");
        sql("INSERT INTO CONTADOR (CODIGO, NOME, EMAIL, FK_EMPRESA) VALUES (1, 'Zeca', 'zeca@contas.test', 1)");
        // March 2023: two archived (one of them with accents in its text), one open, one without
        // key, one of the other company; April: one.
        const auto compra = [&](int id, const QDate& entrada, const char* status, bool chave, int empresa = 1) {
            sql("INSERT INTO COMPRA (ID, EMPRESA, DTEMISSAO, DTENTRADA, FORNECEDOR, NOME, NR_NOTA, CHAVE, XML, TOTAL, STATUS) "
                "VALUES (?, ?, ?, ?, 10, 'ALIMENTOS LTDA', ?, ?, ?, 10, ?)",
                {id, empresa, entrada, entrada, QString::number(id), chave ? QVariant(chaveDe(CnpjSP, id)) : QVariant(),
                 QStringLiteral("<?xml version=\"1.0\"?><nfeProc><xNome>AÇÚCAR %1</xNome></nfeProc>").arg(id), QString::fromLatin1(status)});
        };
        // The dates sit on the edges of the period: 602 enters on the last day of March and must
        // be packed, 606 on the first of April and must not.
        compra(601, QDate(2023, 3, 2), "F", true);
        compra(602, QDate(2023, 3, 31), "F", true);
        compra(603, QDate(2023, 3, 10), "A", true);
        compra(604, QDate(2023, 3, 11), "F", false);
        compra(605, QDate(2023, 3, 12), "F", true, 2);
        compra(606, QDate(2023, 4, 1), "F", true);
    }
    QString xml(int id) { return valor("SELECT XML FROM COMPRA WHERE ID = ?", {id}).toString(); }
};

TEST_F(ArquivoCompras, MarcoArquivadoSemAbrilNemArquivosAntigosEEnviadoAoContador)
{
    ArquivoXmlCompra a(dados, dialogos);
    a.abrir(QDate(2023, 3, 1), QDate(2023, 3, 31));
    EXPECT_EQ(a.emailContador, QStringLiteral("Contador@Escritorio.Test"));
    EXPECT_EQ(a.contadores, QStringList {QStringLiteral("zeca@contas.test")});
    // The file name carries the month without a leading zero, 3_2023, while the mail's subject
    // uses year and two-digit month, 202303.
    EXPECT_EQ(a.arquivo, Home::caminho(QStringLiteral("Xml_Compra/3_2023.zip")));
    // A file left in the month's folder by an earlier run is not packed again.
    QDir().mkpath(a.pastaXml());
    {
        // The stale file follows the same "-nfe.xml" naming as the real ones, so packing by folder
        // content or by name pattern would let it in.
        QFile velho(a.pastaXml() + QStringLiteral("/35230299999999999999550010000009991000000000-nfe.xml"));
        ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
        velho.write("<velho/>");
    }
    QList<std::pair<int, int>> passos;
    a.progresso = [&](int p, int m) { passos << std::pair {p, m}; };
    ASSERT_TRUE(a.gerar(QStringLiteral("01/03/2023"), QStringLiteral("31/03/2023")));
    EXPECT_EQ(ultima(), QStringLiteral("Compactação concluída!"));
    // Progress is reported as position and total: two purchases qualify in March, so (1, 2) and
    // then (2, 2).
    EXPECT_EQ(passos, (QList<std::pair<int, int>> {{1, 2}, {2, 2}}));
    QProcess zi;
    zi.start(QStringLiteral("zipinfo"), {QStringLiteral("-1"), a.arquivo});
    ASSERT_TRUE(zi.waitForFinished(-1)); // a hang is ended by the test runner's time limit
    QStringList nomes = QString::fromUtf8(zi.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Sorted because the order of entries inside the archive is not part of what is checked.
    nomes.sort();
    EXPECT_EQ(nomes, (QStringList {chaveDe(CnpjSP, 601) + QStringLiteral("-nfe.xml"), chaveDe(CnpjSP, 602) + QStringLiteral("-nfe.xml")}));
    QTemporaryDir fora;
    ASSERT_TRUE(rotinas::ZipFileDecompress(a.arquivo, fora.path()));
    // The text holds accented letters, so a wrong encoding on writing or packing would show up as
    // a difference from the database.
    for (int id : {601, 602})
        EXPECT_EQ(lerArquivo(fora.filePath(chaveDe(CnpjSP, id) + QStringLiteral("-nfe.xml"))), xml(id)) << id;

    ASSERT_TRUE(a.enviarEmail());
    EXPECT_EQ(ultima(), QStringLiteral("E-mail Enviado Com Sucesso!"));
    const QList<MensagemSmtp> recebidas = servidor.mensagens();
    ASSERT_EQ(recebidas.size(), 1);
    // The addresses were stored in mixed case and reach the server in lower case, the sender's
    // included.
    EXPECT_EQ(recebidas[0].para, QList<QByteArray> {"contador@escritorio.test"});
    EXPECT_EQ(recebidas[0].de, QByteArray("loja@mercearia.test"));
    const MimeDecodificado m = decodificarMime(recebidas[0].dados);
    EXPECT_EQ(m.cabecalho(QStringLiteral("Subject")), QStringLiteral("XML REF.202303"));
    EXPECT_EQ(m.cabecalho(QStringLiteral("Disposition-Notification-To")).contains(QLatin1String("loja@mercearia.test")), true);
    EXPECT_EQ(m.texto.trimmed(), QStringLiteral("SEGUE EM ANEXO ARQUIVOS XML DE COMPRA"));
    ASSERT_EQ(m.anexos.size(), 1);
    EXPECT_EQ(m.anexos[0].nome, QStringLiteral("3_2023.zip"));
    QFile zip(a.arquivo);
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    // The attachment must equal the archive on disk byte for byte, which also covers its encoding
    // for the mail.
    EXPECT_EQ(m.anexos[0].conteudo, zip.readAll());
}

TEST_F(ArquivoCompras, PeriodoDatasEEnvioRecusados)
{
    ArquivoXmlCompra a(dados, dialogos);
    a.abrir(QDate(2023, 3, 1), QDate(2023, 3, 31));
    struct Caso {
        const char *inicio, *fim, *mensagem;
    };
    for (const Caso& c : {Caso {"01/03/2023", "01/04/2023", "Período Inválido"},
                          // 12 + 2023 equals 11 + 2024, yet it is a year: refused.
                          Caso {"01/12/2023", "30/11/2024", "Período Inválido"}, Caso {"31/03/2023", "01/03/2023", "Período Inválido"},
                          Caso {"32/03/2023", "31/03/2023", "'32/03/2023' não é uma data válida"},
                          Caso {"01/05/2023", "31/05/2023", "Nenhuma compra finalizada com XML no período."}}) {
        EXPECT_FALSE(a.gerar(QString::fromLatin1(c.inicio), QString::fromLatin1(c.fim))) << c.inicio;
        EXPECT_EQ(ultima(), QString::fromUtf8(c.mensagem)) << c.inicio;
    }
    // None of the refused periods may leave an archive behind, not even the valid one that found
    // no purchases.
    EXPECT_FALSE(QFileInfo::exists(a.arquivo));
    // April archived in another month's session still gets April's names.
    ASSERT_TRUE(a.gerar(QStringLiteral("01/04/2023"), QStringLiteral("30/04/2023")));
    // The archive's name and the subject follow the period just generated, not the March period
    // the session was opened with.
    EXPECT_EQ(a.arquivo, Home::caminho(QStringLiteral("Xml_Compra/4_2023.zip")));
    EXPECT_EQ(a.assunto(), QStringLiteral("XML REF.202304"));
    EXPECT_EQ(a.xmlsGerados.size(), 1);
    // An address made of spaces counts as missing.
    a.emailContador = QStringLiteral("   ");
    EXPECT_FALSE(a.enviarEmail());
    EXPECT_EQ(ultima(), QStringLiteral("Informe E-mail do Contador!"));
    // With a usable address in place, the missing file is what stops the sending.
    a.emailContador = QStringLiteral("zeca@contas.test");
    a.arquivo = Home::caminho(QStringLiteral("Xml_Compra/nao_existe.zip"));
    EXPECT_FALSE(a.enviarEmail());
    EXPECT_EQ(ultima(), QStringLiteral("Arquivo não existe"));
    EXPECT_TRUE(servidor.mensagens().isEmpty());
}
