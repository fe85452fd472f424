// The SAT management screen: list, search and order; sending, cancelling and reprinting through
// the stand-in SAT library; the report; the month's closing with its files, ZIP and e-mail to a
// loopback SMTP server; the window driven by its keys.
#include "base/email/smtp.h"
#include "app/shell/menu.h"
#include "issuing/editor_produto.h"
#include "issuing/sat/registro_sat.h"
#include "issuing/sat/sat_tela.h"
#include "issuing/sat/sat_tela_widget.h"
#include "issuing/tests/apoio_sat_emissao.h"
#include "testsupport/servidor_smtp.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

using namespace quorel;
using namespace quorel::teste;
using namespace quorel::issuing;

namespace {

// The three keys share their first 35 characters, so a shorter prefix matches them all and the tab
// and period decide which are listed.
const QString kChave8 = QStringLiteral("35240506157250000116599000040190000080000088");
const QString kChave9 = QStringLiteral("35240506157250000116599000040190000090000099");
const QString kChave10 = QStringLiteral("35240506157250000116599000040190000100000010");

// Builds a month of documents around document 7, which the base environment supplies, and runs the
// screen's logic without a window. Each test calls FormShow itself, so it can change the data
// first.
class TelaSat : public AmbienteSat {
protected:
    std::unique_ptr<SatLogica> tela;

    void SetUp() override
    {
        // The base goes first, because the statements below need its database and update its
        // document 7.
        AmbienteSat::SetUp();
        sql("INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO) VALUES (7, 'MARIA', 'S')");
        sql("INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO) VALUES (8, 'JOAO', 'S')");
        sql("INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL, PAI) VALUES (1, 'MnNFCe', 'NFC-e', 1, 2)");
        sql("INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL, PAI) VALUES (2, 'MNProdutos', 'Produtos', 1, 2)");
        sql("INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (1, 7, 'S', 'S', 'S', 'S')");
        // No right at all on the products screen: ProdutoDoItem starts from this refusal and then
        // grants VISUALIZAR.
        sql("INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (2, 7, 'N', 'N', 'N', 'N')");
        sql("INSERT INTO VENDEDORES (CODIGO, NOME) VALUES (4, 'CARLOS')");
        // User and menu entry together select the first PEMISSOES row, the one with every right.
        // They are set before FormCreate, so that podeEditar() comes out true.
        dados.idUsuario = 7;
        dados.aMenu = QStringLiteral("MnNFCe");
        // May 2024: two transmitted, one cancelled, one of another company; the sale's document
        // in contingency in April.
        documento(8, "T", "10.50", 500, "1", kChave8, "2024-05-10");
        documento(9, "T", "30.00", 501, "2", kChave9, "2024-05-12");
        documento(10, "C", "7.00", 502, "1", kChave10, "2024-05-15");
        // The cancelled document needs its cancellation XML for the reprint and for the month's
        // closing.
        sql("UPDATE NFCE_MASTER SET XML_CANCELAMENTO = ? WHERE CODIGO = 10", {QString::fromUtf8(cfeCancAssinado())});
        // Document 9 alone gets a user, a seller and a CPF here, so searches by user or CPF in the
        // May list must return just that one.
        sql("UPDATE NFCE_MASTER SET FK_USUARIO = 7, FK_VENDEDOR = 4, CPF_NOTA = '111.222.333-96' WHERE CODIGO = 9");
        sql("INSERT INTO EMPRESA (CODIGO, CNPJ, RAZAO) VALUES (2, '11.222.333/0001-81', 'Outra loja')");
        documento(11, "T", "99.00", 600, "1", QStringLiteral("35240511222333000181599000040190000110000011"), "2024-05-11");
        // documento() takes no company, so 11 is created like the others and then moved. Its 99.00
        // would show up in the totals if the company filter failed.
        sql("UPDATE NFCE_MASTER SET FKEMPRESA = 2 WHERE CODIGO = 11");
        // Document 7 stays out of May until a test moves it there.
        sql("UPDATE NFCE_MASTER SET DATA_EMISSAO = '2024-04-20' WHERE CODIGO = 7");
        tela = std::make_unique<SatLogica>(dados, dialogos, sat());
        // A fixed date makes the period May 2024 whatever the clock says.
        tela->FormCreate(QDate(2024, 5, 31));
    }
    void TearDown() override
    {
        // The logic was built on dados, dialogos and sat(), so it is destroyed before the base
        // takes them down.
        tela.reset();
        AmbienteSat::TearDown();
    }

    // Adds a document and then fills in what the list and the closing read. The stored XML is
    // signed for the same key as the CHAVE column, so tests can compare exported files with
    // cfeAssinado(chave).
    void documento(int codigo, const char* situacao, const char* total, int numero, const char* serie, const QString& chave,
                   const char* data)
    {
        outroDocumento(codigo, situacao, total, numero);
        // The CF-e number is derived from the document number: 500 gives 20 and 501 gives 21.
        sql("UPDATE NFCE_MASTER SET SERIE = ?, CHAVE = ?, DATA_EMISSAO = ?, XML = ?, SAT_NUMERO_CFE = ? WHERE CODIGO = ?",
            {QString::fromLatin1(serie), chave, QDate::fromString(QString::fromLatin1(data), Qt::ISODate),
             QString::fromUtf8(cfeAssinado(chave)), numero - 480, codigo});
    }

    // Codes in the order of the rows, so comparing the result checks the sorting as well as the
    // filter.
    QList<int> codigos() const
    {
        QList<int> r;
        for (const LinhaSat& l : tela->linhas())
            r << l.codigo;
        return r;
    }
    // Makes the row with this code the current one. If the code is not in the present list nothing
    // changes, so the right tab must be set first.
    void selecionar(int codigo)
    {
        for (int i = 0; i < tela->linhas().size(); ++i)
            if (tela->linhas()[i].codigo == codigo)
                tela->setAtual(i);
    }
};

TEST_F(TelaSat, ListaPesquisaEOrdem)
{
    // FormShow loads the first list; it returns false when the terminal is not registered.
    ASSERT_TRUE(tela->FormShow());
    EXPECT_TRUE(tela->podeEditar());
    EXPECT_EQ(tela->inicio, QDate(2024, 5, 1));
    EXPECT_EQ(tela->titulos().first(), QStringLiteral(">>Série"));
    EXPECT_EQ(tela->legendaPesquisa(), QStringLiteral("Localizar <<Série>>"));
    // "Transmitidos" of this company in the period, by series and number, on the last row.
    EXPECT_EQ(codigos(), (QList<int> {8, 9}));
    EXPECT_EQ(tela->atual, 1);
    // 10.50 + 30.00 = 40.50. The cancelled 7.00 and the other company's 99.00 are left out.
    EXPECT_EQ(tela->textoTotal(), QStringLiteral("TOTAL DE NFC-E  |  40,50"));
    EXPECT_EQ(tela->textoChave(), QStringLiteral("CHAVE NFC-e: ") + kChave9);
    const LinhaSat& l9 = tela->linhas()[1];
    EXPECT_EQ(l9.usuario, QStringLiteral("MARIA"));
    EXPECT_EQ(l9.vendedor, QStringLiteral("CARLOS"));
    EXPECT_EQ(l9.caixa, QStringLiteral("CAIXA 01"));
    // The items belong to the current row, here document 9, whose single line carries the
    // document's whole 30.00.
    ASSERT_EQ(tela->itens().size(), 1);
    EXPECT_EQ(tela->itens()[0].descricao, QStringLiteral("Arroz tipo 1 5kg"));
    EXPECT_EQ(tela->totalItens(), *Currency::parse(u"30.00"));

    // Document 10 is also of series 1, but it is cancelled and so does not appear on this tab.
    tela->setPesquisa(QStringLiteral("1")); // series beginning with 1
    EXPECT_EQ(codigos(), (QList<int> {8}));
    tela->setPesquisa(QString());
    tela->tituloClicado(SatLogica::Total);
    EXPECT_EQ(tela->legendaPesquisa(), QStringLiteral("Localizar <<Total>>"));
    // On the total column the text is a minimum and not a prefix: 10,50 keeps both 10.50 and
    // 30.00, and one cent more drops the first.
    tela->setPesquisa(QStringLiteral("10,50"));
    EXPECT_EQ(codigos(), (QList<int> {8, 9}));
    tela->setPesquisa(QStringLiteral("10,51"));
    EXPECT_EQ(codigos(), (QList<int> {9}));
    // Text that is no number gives an empty list, not an error and not the whole list.
    tela->setPesquisa(QStringLiteral("DEZ"));
    EXPECT_TRUE(codigos().isEmpty());

    // Typed text is a value, never SQL.
    tela->tituloClicado(SatLogica::Chave);
    tela->setPesquisa(QStringLiteral("' OR 1=1 OR CHAVE LIKE '"));
    EXPECT_TRUE(codigos().isEmpty());
    // No message either: the quotes in the text did not break the statement.
    EXPECT_TRUE(dialogos.mensagens().isEmpty());
    // Thirty characters of the key are common to 8 and 9, so a prefix search has to return both.
    tela->setPesquisa(kChave9.left(30));
    EXPECT_EQ(codigos(), (QList<int> {8, 9}));
    tela->tituloClicado(SatLogica::Cpf);
    tela->setPesquisa(QStringLiteral("111.222"));
    EXPECT_EQ(codigos(), (QList<int> {9}));
    tela->setPesquisa(QString());
    tela->tituloClicado(SatLogica::Usuario);
    tela->setPesquisa(QStringLiteral("mar")); // upper case
    EXPECT_EQ(tela->pesquisa(), QStringLiteral("MAR"));
    EXPECT_EQ(codigos(), (QList<int> {9}));
    tela->setPesquisa(QString());

    // The same title again: descending; a third time ascending.
    tela->tituloClicado(SatLogica::Emissao);
    EXPECT_EQ(tela->ordem(), QStringLiteral(" ASC"));
    EXPECT_EQ(codigos(), (QList<int> {8, 9}));
    tela->tituloClicado(SatLogica::Emissao);
    EXPECT_EQ(tela->ordem(), QStringLiteral(" DESC"));
    EXPECT_EQ(codigos(), (QList<int> {9, 8}));
    tela->tituloClicado(SatLogica::Emissao);
    EXPECT_EQ(tela->ordem(), QStringLiteral(" ASC"));

    tela->setAba(SatLogica::Cancelados);
    EXPECT_EQ(codigos(), (QList<int> {10}));
    // Empty because document 7, the one in contingency, was issued on 20 April.
    tela->setAba(SatLogica::Contingencia);
    EXPECT_TRUE(codigos().isEmpty());
    tela->inicio = QDate(2024, 4, 1);
    // Assigning inicio does not query by itself; setAba and setPesquisa refresh the list, but a
    // changed period needs recarregar().
    tela->recarregar();
    EXPECT_EQ(codigos(), (QList<int> {7}));
    EXPECT_EQ(SatLogica::rotuloSituacao(QStringLiteral("O")), QStringLiteral("CONTINGÊNCIA"));
}

TEST_F(TelaSat, TerminalNaoCadastrado)
{
    // With no terminal row FormShow must stop with a message instead of opening the list.
    sql("DELETE FROM VENDAS_TERMINAIS");
    EXPECT_FALSE(tela->FormShow());
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Terminal não cadastrado!")});
}

TEST_F(TelaSat, EnviarIndividualETodos)
{
    ASSERT_TRUE(tela->FormShow());
    // F4 and F3 on "Transmitidos": refused.
    EXPECT_FALSE(tela->enviarIndividual());
    EXPECT_FALSE(tela->enviarTodos());
    // One message for each of the two refused calls.
    EXPECT_EQ(dialogos.mensagens(), (QStringList(2, QStringLiteral("Só é possivel enviar os documentos gravados ou em contingência!"))));
    EXPECT_TRUE(falso.chamadas().isEmpty());

    // Two documents in contingency: one state check before each send.
    sql("UPDATE NFCE_MASTER SET DATA_EMISSAO = '2024-05-20' WHERE CODIGO = 7");
    outroDocumento(12, "O", "15.00", 503);
    sql("UPDATE NFCE_MASTER SET DATA_EMISSAO = '2024-05-21' WHERE CODIGO = 12");
    // The two answers are queued, one for each sale that enviarTodos is about to send.
    falso.responder("EnviarDadosVenda", SatFalso::respostaVenda(cfeAssinado(QStringLiteral("35240506157250000116599000040190000070000077"))));
    falso.responder("EnviarDadosVenda", SatFalso::respostaVenda(cfeAssinado(QStringLiteral("35240506157250000116599000040190000120000012"))));
    tela->setAba(SatLogica::Contingencia);
    QList<int> listados = codigos();
    // Sorted before comparing, so this check does not depend on the order of the rows.
    std::sort(listados.begin(), listados.end());
    EXPECT_EQ(listados, (QList<int> {7, 12}));
    // Drops the two refusals above, so a failure message below shows just what this send produced.
    dialogos.registros.clear();
    QList<int> feitos;
    // The first argument is the number of documents done, counted from 1; the test ignores the
    // second.
    tela->progressoEnvio = [&](int f, int) { feitos << f; };
    EXPECT_TRUE(tela->enviarTodos()) << dialogos.mensagens().join(u'\n').toStdString();
    EXPECT_EQ(feitos, (QList<int> {1, 2}));
    // Other commands are filtered out, so what remains shows the strict alternation of check and
    // send.
    const QStringList cmds = comandosRecebidos().filter(QRegularExpression(QStringLiteral("ConsultarSAT|EnviarDadosVenda")));
    EXPECT_EQ(cmds, (QStringList {QStringLiteral("ConsultarSAT"), QStringLiteral("EnviarDadosVenda"), QStringLiteral("ConsultarSAT"), QStringLiteral("EnviarDadosVenda")}));
    EXPECT_EQ(situacao(7), QStringLiteral("T"));
    EXPECT_EQ(situacao(12), QStringLiteral("T"));
    // Both documents became 'T', and the list was refreshed by the send itself, so the contingency
    // tab is now empty.
    EXPECT_TRUE(codigos().isEmpty());

    // F4 with the device busy: its answer, nothing sent, the document as it was.
    outroDocumento(13, "G", "5.00", 504);
    sql("UPDATE NFCE_MASTER SET DATA_EMISSAO = '2024-05-22' WHERE CODIGO = 13");
    tela->setAba(SatLogica::Gravados);
    // Clears the earlier script before the busy answer is set up.
    falso.limparRoteiro();
    falso.responder("ConsultarSAT", "{sessao}|08098|Em processamento||");
    dialogos.registros.clear();
    EXPECT_FALSE(tela->enviarIndividual());
    ASSERT_EQ(dialogos.mensagens().size(), 1);
    EXPECT_TRUE(dialogos.mensagens().first().contains(QStringLiteral("08098|Em processamento")));
    EXPECT_EQ(situacao(13), QStringLiteral("G"));
    // Still the two sales from enviarTodos: the busy answer stopped this one before its data were
    // sent.
    EXPECT_EQ(vendasRecebidas().size(), 2);

    // Without the edit right F2, F3 and F4 do nothing.
    sql("UPDATE PEMISSOES SET EDITAR = 'N' WHERE FKTELA = 1");
    // A new object is created so that FormCreate runs with the changed right.
    SatLogica semDireito(dados, dialogos, sat());
    semDireito.FormCreate(QDate(2024, 5, 31));
    EXPECT_FALSE(semDireito.podeEditar());
    ASSERT_TRUE(semDireito.FormShow());
    // Document 13 is still 'G' and would be accepted here with the right, so the refusal below
    // comes from the missing right and not from the status.
    semDireito.setAba(SatLogica::Gravados);
    const auto antes = falso.chamadas().size();
    EXPECT_FALSE(semDireito.enviarIndividual());
    EXPECT_FALSE(semDireito.cancelar());
    EXPECT_EQ(falso.chamadas().size(), antes);
}

TEST_F(TelaSat, CancelamentoNoSat)
{
    ASSERT_TRUE(tela->FormShow());
    // Only a transmitted document.
    tela->setAba(SatLogica::Cancelados);
    // The current row is document 10, already cancelled.
    EXPECT_FALSE(tela->cancelar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Não é possível efetuar o cancelamento deste cupom eletrônico"));
    tela->setAba(SatLogica::Transmitidos);
    selecionar(8);

    // Not confirmed, or no supervisor's authorisation: nothing reaches the device.
    EXPECT_FALSE(tela->cancelar());
    dialogos.confirmacoes = {true};
    EXPECT_FALSE(tela->cancelar());
    EXPECT_TRUE(falso.chamadas().isEmpty());

    // The device refuses: its code and message; the document stays transmitted.
    int pedidos = 0;
    // Counts the requests for authorisation: each confirmed attempt below must ask again, which
    // makes two at the end.
    tela->autorizarSupervisor = [&] {
        ++pedidos;
        return true;
    };
    // The operator sees the fourth and third fields joined the other way round: 1007, a hyphen and
    // the text.
    falso.responder("CancelarUltimaVenda", "{sessao}|07007|1007|Cancelamento fora do prazo||");
    dialogos.confirmacoes = {true};
    // Selected again, so the attempt does not depend on which row the earlier calls left current.
    selecionar(8);
    EXPECT_FALSE(tela->cancelar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("1007 - Cancelamento fora do prazo"));
    EXPECT_EQ(situacao(8), QStringLiteral("T"));

    // 7000 and then no receipt can be printed (the receipt goes away while the device
    // answers): recorded 'C' with its XML all the same.
    sat().VORaSAT1.OnCancelarUltimaVenda = [&](const QString&, QString&) { sat().VORaSAT1.setExtrato(nullptr); };
    // Removes the scripted refusal, so the next answer is the acceptance.
    falso.limparRoteiro();
    falso.responder("CancelarUltimaVenda", SatFalso::respostaCancelamento(cfeCancAssinado(kChaveCanc, kChave8)));
    dialogos.confirmacoes = {true};
    dialogos.registros.clear();
    selecionar(8);
    // True even though printing fails: once the device has accepted, the cancellation has to be
    // recorded, whatever happens to the paper.
    EXPECT_TRUE(tela->cancelar());
    EXPECT_EQ(pedidos, 2);
    EXPECT_EQ(situacao(8), QStringLiteral("C"));
    EXPECT_EQ(valor("SELECT FLAG FROM NFCE_MASTER WHERE CODIGO = 8").toString().trimmed(), QStringLiteral("N"));
    EXPECT_EQ(valor("SELECT XML_CANCELAMENTO FROM NFCE_MASTER WHERE CODIGO = 8").toString().toUtf8(),
              cfeCancAssinado(kChaveCanc, kChave8));
    const auto canc = falso.chamadas("CancelarUltimaVenda");
    // The refused attempt and the accepted one; the attempts stopped earlier never got this far.
    ASSERT_EQ(canc.size(), 2);
    // The device wants the key with the prefix CFe, while the CHAVE column holds the bare digits.
    EXPECT_EQ(QString::fromUtf8(canc.last().argumentos.value(1)), QStringLiteral("CFe") + kChave8);
    const QStringList m = dialogos.mensagens();
    // The order matters: first the warning about the receipt, then the success message.
    ASSERT_EQ(m.size(), 2) << m.join(u'\n').toStdString();
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("O cancelamento foi registrado, mas o comprovante não pôde ser impresso")));
    EXPECT_EQ(m[1], QStringLiteral("Cancelamento realizado com sucesso!"));
    // The state was asked before each cancellation.
    EXPECT_EQ(falso.chamadas("ConsultarSAT").size(), 2);
}

TEST_F(TelaSat, Reimpressao)
{
    ASSERT_TRUE(tela->FormShow());
    selecionar(8);
    // With no scripted confirmation the question counts as answered no, and nothing is printed.
    EXPECT_FALSE(tela->reimprimir()); // not confirmed
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(tela->reimprimir()) << dialogos.mensagens().join(u'\n').toStdString();
    // The printer's output goes to a file in the tests, so the receipt can be read back as bytes.
    QFile prn(arquivoImpressora());
    ASSERT_TRUE(prn.open(QIODevice::ReadOnly));
    const QByteArray venda = prn.readAll();
    prn.close();
    EXPECT_TRUE(venda.contains("900.004.019"));
    EXPECT_FALSE(venda.contains("CANCELAMENTO"));

    // A cancelled document: the cancellation receipt, with the sale it cancels.
    QFile::remove(arquivoImpressora());
    tela->setAba(SatLogica::Cancelados);
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(tela->reimprimir()) << dialogos.mensagens().join(u'\n').toStdString();
    ASSERT_TRUE(prn.open(QIODevice::ReadOnly));
    const QByteArray cancelamento = prn.readAll();
    EXPECT_TRUE(cancelamento.contains("CANCELAMENTO")) << cancelamento.left(400).toStdString();
    EXPECT_TRUE(falso.chamadas().isEmpty()); // printing needs no device
}

TEST_F(TelaSat, RelatorioDoPeriodo)
{
    ASSERT_TRUE(tela->FormShow());
    relatorio::Dados recebidos;
    int vezes = 0;
    // Takes the place of the report viewer and keeps a copy of the data, to be examined after
    // relatorio() returns.
    tela->mostrarRelatorio = [&](const relatorio::Dados& d, const relatorio::Variaveis& v) {
        ++vezes;
        recebidos = d;
        EXPECT_EQ(v(QStringLiteral("PARAMETRO")).value_or(QString()), QStringLiteral("Período: 01/05/2024 a 31/05/2024"));
    };
    EXPECT_TRUE(tela->relatorio());
    ASSERT_EQ(vezes, 1);
    const relatorio::ConjuntoDados* c = recebidos.conjunto(QStringLiteral("frxDBSat"));
    ASSERT_NE(c, nullptr);
    // C sorts before T, so row 0 is document 10, row 1 is number 500 and row 2 is number 501.
    ASSERT_EQ(c->registros(), 3); // T and C of this company, by status and number
    EXPECT_EQ(c->valor(0, QStringLiteral("SITUACAO")).toString(), QStringLiteral("C"));
    EXPECT_EQ(c->valor(0, QStringLiteral("STATUS")).toString(), QStringLiteral("CANCELADO"));
    EXPECT_EQ(c->valor(2, QStringLiteral("CHAVE")).toString(), kChave9);
    tela->inicio = QDate(2023, 1, 1);
    tela->fim = QDate(2023, 1, 31);
    // An empty period returns false and does not open the viewer: the count stays at 1.
    EXPECT_FALSE(tela->relatorio());
    EXPECT_EQ(vezes, 1);
}

TEST_F(TelaSat, ProdutoDoItem)
{
    ASSERT_TRUE(tela->FormShow());
    // The argument is the row in the item list, not a product code; the item belongs to document
    // 9, current after FormShow.
    EXPECT_FALSE(tela->abrirProduto(0));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Usuário não tem permissão para alterar os dados cadastrais do produto!"));
    // The same object notices the change, so this right is read when the product is opened and not
    // when the screen is created.
    sql("UPDATE PEMISSOES SET VISUALIZAR = 'S' WHERE FKTELA = 2");
    // With no editor registered the call shows the notice and still returns true.
    definirEditorProduto({});
    EXPECT_TRUE(tela->abrirProduto(0));
    EXPECT_TRUE(dialogos.mensagens().last().contains(QStringLiteral("Em construção")));
    int aberto = 0;
    // This editor notes which product it was given and changes the barcode in the database behind
    // the screen's back, so the new code can appear in itens() just by reading again.
    definirEditorProduto([&](TDados&, Dialogos&, QWidget*, int produto) {
        aberto = produto;
        sql("UPDATE NFCE_DETALHE SET COD_BARRA = '7894900011517' WHERE FKVENDA = 9");
    });
    EXPECT_TRUE(tela->abrirProduto(0));
    // The editor is registered globally and captures locals of this test by reference, so it must
    // be taken out before the test returns.
    definirEditorProduto({});
    // Product 10 came from the item line, while the call passed row 0.
    EXPECT_EQ(aberto, 10);
    EXPECT_EQ(tela->itens()[0].codBarra, QStringLiteral("7894900011517")); // read again
}

// Adds the mail settings and the accountants for the closing, and opens the screen, so these tests
// start with the May list loaded.
class FechamentoMes : public TelaSat {
protected:
    // The server is a member and so exists before SetUp runs, which needs its port for the
    // settings.
    ServidorSmtpTeste servidor {ServidorSmtpTeste::Opcoes {.usuario = "loja@mercearia.test", .senha = "segredo"}};

    void SetUp() override
    {
        TelaSat::SetUp();
        // The password is stored encrypted, as the application expects to read it. The user name
        // has capitals, and the e-mail test expects it in lower case at the server.
        sql("UPDATE VENDAS_PARAMETROS SET EMAILHOST = '127.0.0.1', EMAILPORTA = ?, EMAILUSER = 'Loja@Mercearia.test', "
            "EMAILSENHA = ?, EMAILSSL = 'N', EMAILTLS = 'N'",
            {QString::number(servidor.porta()), TDados::Crypt(QStringLiteral("C"), QStringLiteral("segredo"))});
        sql("UPDATE EMPRESA SET EMAIL_CONTADOR = 'Contador@Escritorio.Test' WHERE CODIGO = 1");
        // Inserted out of alphabetical order, with a third accountant of company 2, so that both
        // the sorting by name and the company filter are visible in contadores.
        sql("INSERT INTO CONTADOR (CODIGO, NOME, EMAIL, FK_EMPRESA) VALUES (1, 'Zeca', 'zeca@contas.test', 1)");
        sql("INSERT INTO CONTADOR (CODIGO, NOME, EMAIL, FK_EMPRESA) VALUES (2, 'Ana', 'ana@contas.test', 1)");
        sql("INSERT INTO CONTADOR (CODIGO, NOME, EMAIL, FK_EMPRESA) VALUES (3, 'Outro', 'outro@contas.test', 2)");
        // A fatal failure here keeps the test body from running on a screen that did not open.
        ASSERT_TRUE(tela->FormShow());
    }

    // Runs an outside program and returns its standard output, waiting at most 60 seconds. A
    // program that cannot be started gives an empty string, so the comparisons fail instead of
    // passing unnoticed.
    static QString rodar(const QString& programa, const QStringList& argumentos)
    {
        QProcess p;
        p.start(programa, argumentos);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_F(FechamentoMes, PeriodoEPendencias)
{
    EXPECT_EQ(tela->contadores, (QStringList {QStringLiteral("ana@contas.test"), QStringLiteral("zeca@contas.test")}));
    ASSERT_TRUE(tela->abrirFechamento());
    // The folder is named after the company's CNPJ in digits and the year and month of the period.
    // Opening the closing creates it.
    const QString pasta = Home::caminho(QStringLiteral("CFe/Remessa/06157250000116/202405"));
    EXPECT_EQ(tela->pastaMes(), pasta);
    EXPECT_TRUE(QDir(pasta).exists());
    EXPECT_EQ(tela->emailContador, QStringLiteral("Contador@Escritorio.Test"));
    // The archive lies beside the month's folder and not inside it.
    EXPECT_EQ(tela->arquivo, pasta + QStringLiteral(".zip"));
    EXPECT_EQ(tela->caminhoRelatorio, pasta + u'/');

    struct Caso {
        QDate inicio, fim;
        bool valido;
    };
    // A period must run from the first to the last day of one month. The last case begins on a
    // first and ends on a last day of December, but a year apart, so comparing month numbers alone
    // would accept it.
    const Caso casos[] = {
        {QDate(2024, 1, 15), QDate(2024, 2, 15), false},
        {QDate(2024, 2, 1), QDate(2025, 1, 1), false},
        {QDate(2024, 12, 1), QDate(2025, 12, 31), false},
    };
    for (const Caso& c : casos) {
        // Cleared on each pass, so every case must produce its own single message.
        dialogos.registros.clear();
        tela->inicio = c.inicio;
        tela->fim = c.fim;
        EXPECT_FALSE(tela->gerar());
        EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Período Inválido")}) << c.inicio.toString().toStdString();
    }
    // 01/01 to 31/01 is a month (nothing issued in it).
    dialogos.registros.clear();
    tela->inicio = QDate(2024, 1, 1);
    tela->fim = QDate(2024, 1, 31);
    // The period is accepted and the next check refuses: another message than the one above,
    // though gerar() returns false in both cases.
    EXPECT_FALSE(tela->gerar());
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Nenhum CF-e transmitido ou cancelado no período.")});

    // A document still in contingency in the month refuses the closing.
    sql("UPDATE NFCE_MASTER SET DATA_EMISSAO = '2024-05-30' WHERE CODIGO = 7");
    dialogos.registros.clear();
    tela->inicio = QDate(2024, 5, 1);
    tela->fim = QDate(2024, 5, 31);
    EXPECT_FALSE(tela->gerar());
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Existem SATs não enviados!\r\nNão é Possivel Continuar!")});

    // A transmitted document without its XML stops the closing at it.
    sql("UPDATE NFCE_MASTER SET DATA_EMISSAO = '2024-04-30' WHERE CODIGO = 7");
    sql("UPDATE NFCE_MASTER SET XML = NULL WHERE CODIGO = 9");
    dialogos.registros.clear();
    EXPECT_FALSE(tela->gerar());
    // The message names the document by its number, 501, and not by its code, 9.
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("ERRO XML não encontrado NFCe.501")});
}

TEST_F(FechamentoMes, GeraListaZipEEnviaAoContador)
{
    ASSERT_TRUE(tela->abrirFechamento());
    QList<std::pair<int, int>> progresso;
    // The callback is given the position and the maximum. The three steps are documents 8, 9 and
    // 10: two transmitted and one cancelled.
    tela->progresso = [&](int p, int m) { progresso << std::make_pair(p, m); };
    ASSERT_TRUE(tela->gerar()) << dialogos.mensagens().join(u'\n').toStdString();
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Compactação concluída!")});
    EXPECT_EQ(progresso, (QList<std::pair<int, int>> {{1, 3}, {2, 3}, {3, 3}}));
    const QString pasta = tela->pastaMes();

    // Each CF-e as stored under its key; the cancelled one as its cancellation.
    QFile x10(pasta + u'/' + kChave10 + QStringLiteral(".xml"));
    ASSERT_TRUE(x10.open(QIODevice::ReadOnly));
    EXPECT_EQ(x10.readAll(), cfeCancAssinado());
    QFile x8(pasta + u'/' + kChave8 + QStringLiteral(".xml"));
    ASSERT_TRUE(x8.open(QIODevice::ReadOnly));
    EXPECT_EQ(x8.readAll(), cfeAssinado(kChave8));

    // The report, read back by an outside reader.
    const QString pdf = pasta + QStringLiteral("/Lista SAT.pdf");
    ASSERT_TRUE(QFile::exists(pdf));
    // The option keeps the columns as laid out, and the final hyphen sends the text to standard
    // output, where rodar() picks it up.
    const QString texto = rodar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(texto.contains(QStringLiteral("CUPONS FISCAIS ELETRÔNICOS"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(kChave9));
    EXPECT_TRUE(texto.contains(QStringLiteral("CANCELADO")));
    EXPECT_TRUE(texto.contains(QStringLiteral("40,50"))); // the transmitted ones' total

    // The archive, listed by an outside tool: the XML files, not the PDF.
    const QString zip = pasta + QStringLiteral(".zip");
    EXPECT_EQ(tela->arquivo, zip);
    const QString lista = rodar(QStringLiteral("zipinfo"), {QStringLiteral("-1"), zip});
    QStringList nomes = lista.split(u'\n', Qt::SkipEmptyParts);
    // Sorted as text, the key of document 10 comes last: at the first character that differs it
    // has 1 where the other two have 0.
    nomes.sort();
    EXPECT_EQ(nomes, (QStringList {kChave8 + QStringLiteral(".xml"), kChave9 + QStringLiteral(".xml"), kChave10 + QStringLiteral(".xml")}));
    const QString detalhes = rodar(QStringLiteral("zipinfo"), {zip});
    // Either form means the entries were compressed by deflate and not just stored.
    EXPECT_TRUE(detalhes.contains(QStringLiteral(" defX ")) || detalhes.contains(QStringLiteral(" defN "))) << detalhes.toStdString();
    // Unpacks one entry to standard output, to show that its content survived the compression
    // unchanged.
    EXPECT_EQ(rodar(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, kChave9 + QStringLiteral(".xml")}).toUtf8(),
              cfeAssinado(kChave9));

    // The e-mail, received by the loopback server.
    dialogos.registros.clear();
    // The callback set for gerar() also reports the sending, so its earlier values have to go
    // first.
    progresso.clear();
    QString status;
    tela->status = [&](const QString& s) { status = s; };
    selecionar(9);
    ASSERT_TRUE(tela->enviarEmail()) << dialogos.mensagens().join(u'\n').toStdString();
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("E-mail Enviado Com Sucesso!")});
    EXPECT_EQ(status, QStringLiteral("   XML SAT REF.202405"));
    ASSERT_FALSE(progresso.isEmpty());
    // The last report must have position equal to maximum, so that the bar ends full.
    EXPECT_EQ(progresso.last(), std::make_pair(11, 11));
    ASSERT_EQ(servidor.mensagens().size(), 1);
    const MensagemSmtp s = servidor.mensagens().first();
    EXPECT_EQ(s.usuario, QByteArray("loja@mercearia.test"));
    // The accountant and the shop's own address both receive it, in lower case although both were
    // stored with capitals.
    EXPECT_EQ(s.para, (QList<QByteArray> {"contador@escritorio.test", "loja@mercearia.test"}));
    const MimeDecodificado mime = decodificarMime(s.dados);
    // Checks the structure of the message before its parts are looked at one by one.
    EXPECT_TRUE(mime.defeitos.isEmpty()) << mime.defeitos.join(u'\n').toStdString();
    EXPECT_EQ(mime.cabecalho(QStringLiteral("Subject")), QStringLiteral("XML SAT REF.202405"));
    // The company name contains an ampersand and must arrive unchanged in the header.
    EXPECT_TRUE(mime.cabecalho(QStringLiteral("From")).contains(QStringLiteral("Mercearia & Cia")));
    EXPECT_EQ(mime.cabecalho(QStringLiteral("Disposition-Notification-To")), QStringLiteral("loja@mercearia.test"));
    EXPECT_EQ(mime.texto.trimmed(), QStringLiteral("SEGUE EM ANEXO ARQUIVOS SAT"));
    // The archive comes first and the report second, each under its file name without the folder.
    ASSERT_EQ(mime.anexos.size(), 2);
    EXPECT_EQ(mime.anexos[0].nome, QStringLiteral("202405.zip"));
    EXPECT_EQ(mime.anexos[1].nome, QStringLiteral("Lista SAT.pdf"));
    QFile z(zip);
    ASSERT_TRUE(z.open(QIODevice::ReadOnly));
    EXPECT_EQ(mime.anexos[0].conteudo, z.readAll());

    // Nothing to send without an address or an archive.
    dialogos.registros.clear();
    // Spaces alone count as no address.
    tela->emailContador = QStringLiteral("  ");
    EXPECT_FALSE(tela->enviarEmail());
    tela->emailContador = QStringLiteral("ana@contas.test");
    tela->arquivo = pasta + QStringLiteral("/nada.zip");
    EXPECT_FALSE(tela->enviarEmail());
    EXPECT_EQ(dialogos.mensagens(), (QStringList {QStringLiteral("Informe E-mail do Contador!"), QStringLiteral("Arquivo não existe")}));
    // Neither refusal reached the server: it still holds the one message sent before.
    EXPECT_EQ(servidor.mensagens().size(), 1);
}

TEST_F(FechamentoMes, EnvioAbandonado)
{
    ASSERT_TRUE(tela->abrirFechamento());
    ASSERT_TRUE(tela->gerar());
    // A server that never greets: the operator gives up and the window gets its answer back.
    ServidorSmtpTeste mudo {ServidorSmtpTeste::Opcoes {.faseSilencio = ServidorSmtpTeste::Fase::Saudacao}};
    sql("UPDATE VENDAS_PARAMETROS SET EMAILPORTA = ?", {QString::number(mudo.porta())});
    // The settings query is closed so that the next use reads the new port instead of the row
    // already loaded.
    dados.qry(QStringLiteral("qryConfig")).fechar();
    // Abandons from inside the progress callback, while enviarEmail() is still running, as an
    // operator would. This works because progress goes on being reported during the wait.
    tela->progresso = [&](int, int) {
        if (tela->enviandoEmail())
            tela->abandonarEmail();
    };
    dialogos.registros.clear();
    EXPECT_FALSE(tela->enviarEmail());
    // The sending flag must be down again afterwards, and giving up leaves exactly one message.
    EXPECT_FALSE(tela->enviandoEmail());
    ASSERT_EQ(dialogos.mensagens().size(), 1);
    EXPECT_EQ(dialogos.mensagens().first(), QStringLiteral("Envio de e-mail abandonado."));
    EXPECT_TRUE(mudo.mensagens().isEmpty());
}

// The fiscal documents' item opens this screen for a company that issues CF-e.
TEST_F(TelaSat, RegistradaNoMenu)
{
    registrarSat();
    // The registry key is the menu entry followed by the variant's suffix, so the SAT screen can
    // be registered apart from the plain entry.
    const TelaRegistrada* t = telaRegistrada(QStringLiteral("MnNFCe") + QLatin1String(kVarianteSat));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->classe, QStringLiteral("TfrmSat"));
    // Created without a parent, so the unique_ptr is its sole owner.
    std::unique_ptr<QWidget> w(t->fabrica(dados, dialogos, nullptr));
    EXPECT_NE(qobject_cast<TfrmSat*>(w.get()), nullptr);
    EXPECT_TRUE(Contexto::ordemModulos().contains(QStringLiteral("TDMSat")));
    // The registry outlives the test, so the entry is removed to leave other tests in the process
    // unaffected.
    removerTela(QStringLiteral("MnNFCe") + QLatin1String(kVarianteSat));
}

// The window itself, driven by its keys.
TEST_F(TelaSat, JanelaPorTeclado)
{
    TfrmSat janela(dados, dialogos, sat());
    // A fixed size, because the column checks below compare widths in pixels.
    janela.resize(1024, 768);
    ASSERT_TRUE(exibir(&janela));
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("SAT -  Cupom Fiscal Eletrônico"));
    EXPECT_EQ(janela.botao(Qt::Key_F4)->text(), QStringLiteral("F4 Enviar\nIndividual"));
    EXPECT_TRUE(janela.botao(Qt::Key_F2)->isVisible());
    EXPECT_EQ(janela.abasSituacao()->tabText(2), QStringLiteral("Contigência"));
    // The period opens on the current month; May 2024 is typed and filtered.
    const auto datas = janela.findChildren<QDateEdit*>();
    // Relies on the start date's editor being found before the end date's.
    datas[0]->setDate(QDate(2024, 5, 1));
    datas[1]->setDate(QDate(2024, 5, 31));
    // The filter button is found by its caption, so renaming it would leave the period unchanged
    // and the row count below would fail.
    for (QPushButton* b : janela.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Filtrar Período"))
            b->click();
    EXPECT_EQ(janela.grade()->rowCount(), 2);
    EXPECT_EQ(janela.rotuloTotal()->text(), QStringLiteral("TOTAL DE NFC-E  |  40,50"));
    EXPECT_EQ(janela.grade()->horizontalHeaderItem(0)->text(), QStringLiteral(">>Série"));
    // Rows alternate between two background colours.
    EXPECT_EQ(janela.grade()->item(0, 0)->background().color(), QColor(231, 236, 241));
    EXPECT_EQ(janela.grade()->item(1, 0)->background().color(), QColor(245, 248, 250));
    // Every column within the window: the key whole, no scroll bar.
    int soma = 0;
    for (int i = 0; i < janela.grade()->columnCount(); ++i)
        soma += janela.grade()->columnWidth(i);
    // On failure the lambda prints the widths of the ten columns, which shows the one that grew.
    EXPECT_LE(soma, janela.grade()->viewport()->width()) << [&] { QString w; for (int i = 0; i < 10; ++i) w += QString::number(janela.grade()->columnWidth(i)) + u' '; return w.toStdString(); }();
    // Column 3 holds the key and must be at least as wide as its text in the grid's font.
    EXPECT_GE(janela.grade()->columnWidth(3), janela.grade()->fontMetrics().horizontalAdvance(kChave8));

    // F9 to the search box; typing narrows the list; the arrows move it.
    tecla(&janela, Qt::Key_F9);
    EXPECT_EQ(QApplication::focusWidget(), janela.edtLoc());
    // The search is still on the series column, so 2 leaves document 9 alone and deleting it
    // brings both back.
    digitar(janela.edtLoc(), QStringLiteral("2"));
    EXPECT_EQ(janela.grade()->rowCount(), 1);
    tecla(janela.edtLoc(), Qt::Key_Backspace);
    EXPECT_EQ(janela.grade()->rowCount(), 2);
    // The key is sent to the search box and yet moves the grid, from the last row to the first;
    // the key label follows the selection.
    tecla(janela.edtLoc(), Qt::Key_Up);
    EXPECT_EQ(janela.grade()->currentRow(), 0);
    EXPECT_EQ(janela.rotuloChave()->text(), QStringLiteral("CHAVE NFC-e: ") + kChave8);

    // F4 on a transmitted document: the refusal.
    tecla(&janela, Qt::Key_F4);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Só é possivel enviar os documentos gravados ou em contingência!"));
    // F10: the month's panel; Esc hides it.
    tecla(&janela, Qt::Key_F10);
    EXPECT_TRUE(janela.painelMes()->isVisible());
    // No accountant is chosen when the panel opens, although the archive path is already filled
    // in.
    EXPECT_EQ(janela.cbContador()->currentText(), QStringLiteral(""));
    EXPECT_TRUE(janela.edtArquivo()->text().endsWith(QStringLiteral("/202405.zip")));

    // With this variable set the test also saves pictures of the window there; no check depends on
    // them.
    const QString pasta = qEnvironmentVariable("QUOREL_CAPTURA_TELAS");
    if (!pasta.isEmpty()) {
        janela.grab().save(pasta + QStringLiteral("/sat-fechamento.png"));
    }
    tecla(&janela, Qt::Key_Escape);
    EXPECT_FALSE(janela.painelMes()->isVisible());
    // A double click on a document shows its items.
    emit janela.grade()->cellDoubleClicked(0, 0);
    EXPECT_EQ(janela.paginas()->currentIndex(), 1);
    EXPECT_EQ(janela.gradeItens()->rowCount(), 1);
    EXPECT_EQ(janela.gradeItens()->item(0, 3)->text(), QStringLiteral("Arroz tipo 1 5kg"));
    if (!pasta.isEmpty())
        janela.grab().save(pasta + QStringLiteral("/sat-itens.png"));

    // Without the edit right F2, F3 and F4 are hidden and their keys do nothing.
    sql("UPDATE PEMISSOES SET EDITAR = 'N' WHERE FKTELA = 1");
    // A second window is needed, as the buttons are hidden according to the rights found when it
    // is set up.
    TfrmSat outra(dados, dialogos, sat());
    ASSERT_TRUE(exibir(&outra));
    EXPECT_FALSE(outra.botao(Qt::Key_F2)->isVisible());
    EXPECT_FALSE(outra.botao(Qt::Key_F3)->isVisible());
    // An unchanged number of dialog records shows that the keys raised neither a question nor a
    // message.
    const int antes = int(dialogos.registros.size());
    tecla(&outra, Qt::Key_F2);
    tecla(&outra, Qt::Key_F4);
    EXPECT_EQ(int(dialogos.registros.size()), antes);
}

} // namespace
