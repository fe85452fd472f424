// A new shop's first day on a new embedded database, through the program's own logic classes
// and nothing typed into the database: the wizard, the login, the fiscal settings and the
// terminal's printer through their screens' logic, the IBPT table imported, three products
// registered (one weighed), the drawer opened, a sale paid in cash and by debit card, F4
// authorised by the tax-authority simulator, and the receipt read back by the virtual printer
// with a QR code that decodes. What an installation puts in the data folder (the published
// schemas, the authority's addresses in VORaNFeServicos.ini) is put there as scripts/run.sh and
// the guide say.
#include "admin/assistente.h"
#include "admin/configuracao.h"
#include "admin/terminais.h"
#include "app/data/dados.h"
#include "app/data/estoque.h"
#include "app/shell/login.h"
#include "app/shell/principal.h"
#include "app/tests/ambiente.h"
#include "base/home.h"
#include "desks/bookkeeping/ibpt_importacao.h"
#include "fiscal/core/tables/chave.h"
#include "issuing/dmnfe.h"
#include "fiscal/nfe/componente_nfe.h"
#include "pos/payment/pagamento.h"
#include "pos/sale/itens.h"
#include "pos/sale/pdv.h"
#include "stock/cadproduto.h"
#include "testsupport/espera.h"
#include "testsupport/julgamento_recibo.h"
#include "testsupport/simulador_sefaz.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

namespace quorel::teste {
namespace {

// The same number typed with punctuation into the wizard. The simulator is started with it and the
// CSC is registered under it, so the three must stay equal.
const QString kCnpjPrimeiroDia = QStringLiteral("06157250000116");
// Used twice: in the simulator's --csc argument, and in the TOKEN field of the settings. If the
// two differed, the program and the authority would hold different codes.
const QString kCscPrimeiroDia = QStringLiteral("A1B2C3D4E5F60718293A4B5C6D7E8F901234");

// Depth first: a page's own fields, then its subpages, then the next page, so the first match in
// that order wins. The pointer leads to the field inside the pages passed in, so these must
// outlive it. Null when no page has the column.
const admin::Campo* campoPrimeiroDia(std::span<const admin::Pagina> paginas, const QString& coluna)
{
    for (const admin::Pagina& p : paginas) {
        for (const admin::Campo& c : p.campos)
            if (c.nome() == coluna)
                return &c;
        if (const admin::Campo* c = campoPrimeiroDia(p.subpaginas, coluna))
            return c;
    }
    return nullptr;
}

// Text added to failed assertions: the last message the logic showed usually says why a step was
// refused. The empty case is tested first because last() may not be called on an empty list.
QString ultimaPrimeiroDia(const DialogosRoteiro& d)
{
    return d.mensagens().isEmpty() ? QString() : d.mensagens().last();
}

// The published schemas where the settings read them (scripts/run.sh does the same).
void instalarEsquemas()
{
    const QString origem = SimuladorSefaz::pastaCompartilhada() + QStringLiteral("/fixtures/schemas/nfe");
    // Both folders receive the same set of files, because the one source folder is read again for
    // each.
    for (const char* pasta : {"Fiscal/DFe/Schemas/NFe", "Fiscal/DFe/Schemas/NFCe"}) {
        const QString destino = Home::caminho(QString::fromLatin1(pasta));
        // QFile::copy does not create folders, so the whole path must exist before the first copy.
        QDir().mkpath(destino);
        QDirIterator it(origem, QDir::Files);
        while (it.hasNext()) {
            it.next();
            QFile::copy(it.filePath(), destino + u'/' + it.fileName());
        }
    }
}

// The authority's addresses of the program's table moved to the simulator, in the data folder's
// VORaNFeServicos.ini, which replaces the table built into the program.
void servicosNoSimulador(const QString& url)
{
    TVORaNFe nfe;
    TWebServicesConf& ws = nfe.Configuracoes().WebServices();
    ws.Params.clear();
    ws.LerParams();
    // Matches from the equals sign to the first slash after the host, so the path behind it
    // survives: a value ending in host/ws/abc becomes the simulator's address followed by /ws/abc.
    // Lines with no https value, such as section titles, stay as they are.
    static const QRegularExpression host(QStringLiteral("=https://[^/\\s]+/"));
    // A copy, so the replacements go to the file and not into the component's own list.
    QStringList linhas = ws.Params;
    // The slash consumed by the pattern is put back here, so url must come without one at its end.
    for (QString& l : linhas)
        l.replace(host, QStringLiteral("=") + url + u'/');
    // The path is resolved through Home, so Home::definir must already have run; SetUp does it.
    QFile f(Home::caminho(QStringLiteral("VORaNFeServicos.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(linhas.join(QStringLiteral("\r\n")).toUtf8());
}

// Members are destroyed in reverse order: the simulator goes before the dialogs and the database,
// and the temporary home goes last. This also holds when a fatal assertion leaves the test
// halfway.
class PrimeiroDia : public ::testing::Test {
protected:
    QTemporaryDir home;
    BancoTeste banco;
    DialogosRoteiro dialogos;
    // Null until the test reaches the fiscal settings; the wizard and the login run without it.
    std::unique_ptr<SimuladorSefaz> sim;
    QString impressora;

    void SetUp() override
    {
        // Must come before anything that asks Home for a path, or files would land outside this
        // test's temporary folder.
        Home::definir(home.path());
        // The printer's port holds 50 characters: a short file name.
        impressora = QStringLiteral("%1/qpd-%2.prn").arg(QDir::tempPath()).arg(QCoreApplication::applicationPid()).toLower();
        // A file left by an earlier process with the same id would otherwise still be there when
        // the receipt is read back.
        QFile::remove(impressora);
    }
    void TearDown() override
    {
        QFile::remove(impressora);
        // The temporary home is deleted right after this, when the fixture is destroyed, so Home
        // must not keep pointing to it.
        Home::definir(QDir::tempPath());
    }

    // Sets a field by its column name, as both the settings and the terminal logic accept fields
    // through FonteCampos. The fatal assertion needs a void return and keeps a null field from
    // being dereferenced when the column is unknown.
    void definir(admin::FonteCampos& fonte, std::span<const admin::Pagina> paginas, const char* coluna, const QVariant& v)
    {
        const admin::Campo* c = campoPrimeiroDia(paginas, QString::fromLatin1(coluna));
        ASSERT_NE(c, nullptr) << coluna;
        fonte.definirCampo(*c, v);
    }
};

// One long test, because each step works on what the previous one left in the database: the login
// needs the wizard's user, the sale needs the products and the drawer. Fatal assertions stop it
// where the next steps would have nothing to work on.
TEST_F(PrimeiroDia, DoAssistenteANFCeAutorizadaEImpressa)
{
    if (!SimuladorSefaz::disponivel())
        GTEST_SKIP() << "simulador da SEFAZ indisponível";

    // --- the wizard, on a database without any company ---------------------------------------
    {
        // This connection lives only inside the block. The program below opens its own on the same
        // database, so it sees what the wizard stored and not what it held in memory.
        TDados inicio {dialogos};
        inicio.conectar(banco.config());
        ConsultaCNPJWeb semServico(QString(), 1000);
        AssistenteLogica a(inicio, dialogos, semServico);
        a.abrir();
        a.alterarCNPJ(QStringLiteral("06.157.250/0001-16"));
        // The CNPJ lookup does not finish inside alterarCNPJ, so the result is read only after
        // consultando() turns false. Here it must end in manual typing, which is why the company's
        // data is given by hand next.
        ASSERT_TRUE(teste::esperarAte([&] { return !a.consultando(); }));
        ASSERT_TRUE(a.digitacaoManual());
        a.definirEmpresa({QStringLiteral("MERCEARIA SAO JOAO LTDA"), QStringLiteral("MERCEARIA SAO JOAO"), QStringLiteral("RUA DAS FLORES"),
                          QStringLiteral("100"), QStringLiteral("CENTRO"), QStringLiteral("BELO HORIZONTE"), QStringLiteral("MG"),
                          QStringLiteral("30130000"), QStringLiteral("0623079040081")});
        // Each avancar() closes one page and returns false if the page is refused, so the data of
        // a page must be set before its call: company, then contact and tax regime, then user.
        ASSERT_TRUE(a.avancar()) << ultimaPrimeiroDia(dialogos).toStdString();
        a.definirContato(QStringLiteral("(31)3333-4444"), QStringLiteral("loja@exemplo.com.br"));
        a.definirRegime(1);
        ASSERT_TRUE(a.avancar()) << ultimaPrimeiroDia(dialogos).toStdString();
        a.definirUsuario(QStringLiteral("DONO"), QStringLiteral("segredo"), QStringLiteral("segredo"));
        ASSERT_TRUE(a.avancar()) << ultimaPrimeiroDia(dialogos).toStdString();
        EXPECT_TRUE(AssistenteLogica::proximosPassos().contains(QStringLiteral("Fiscal > IBPT")));
        ASSERT_TRUE(a.finalizar()) << ultimaPrimeiroDia(dialogos).toStdString();
    }

    // --- the program again: login with the password -------------------------------------------
    TDados dados {dialogos};
    dados.conectar(banco.config());
    // The main window's start: the back office, this computer registered as a terminal.
    PrincipalLogica principal(dados, dialogos, {});
    principal.FormCreate();
    {
        LoginLogica login(dados, dialogos);
        login.carregar();
        ASSERT_EQ(login.acessar(QStringLiteral("DONO"), QStringLiteral("segredo"), 1), LoginLogica::Resultado::Entrou)
            << ultimaPrimeiroDia(dialogos).toStdString();
        // The user created by the wizard must come in as supervisor, since nobody else exists to
        // grant rights.
        EXPECT_TRUE(dados.eSupervisor);
    }

    // --- settings: the certificate and CSC the authority gave, its chain; the printer ----------
    sim = std::make_unique<SimuladorSefaz>(kCnpjPrimeiroDia,
                                           QStringList {QStringLiteral("--csc"), kCnpjPrimeiroDia + QStringLiteral(":1:") + kCscPrimeiroDia});
    QString erro;
    // Started before its address is used: url() goes into the services file just below, and ca()
    // and pfx() into the settings.
    ASSERT_TRUE(sim->iniciar(&erro)) << erro.toStdString();
    instalarEsquemas();
    servicosNoSimulador(sim->url());
    {
        admin::ConfigLogica config(dados, dialogos);
        config.abrir();
        // Kept in a variable because the field pointers found by campoPrimeiroDia lead into these
        // pages.
        const auto paginas = admin::ConfigLogica::paginas();
        // The identifier must match the middle part of the simulator's --csc argument, which is
        // also 1.
        definir(config, paginas, "IDTOKEN", QStringLiteral("1"));
        definir(config, paginas, "TOKEN", kCscPrimeiroDia);
        definir(config, paginas, "SENHACERTIFICADO", SimuladorSefaz::senha());
        definir(config, paginas, "ARQUIVO_CA", sim->ca());
        // The scripted answer must be queued before acaoCampo runs, since the certificate is
        // chosen through the field's action and not set as a value.
        dialogos.respostas = {sim->pfx()};
        const admin::Campo* certificado = campoPrimeiroDia(paginas, QStringLiteral("CAMINHO_CERTIFICADO"));
        ASSERT_NE(certificado, nullptr);
        EXPECT_TRUE(config.acaoCampo(*certificado)) << ultimaPrimeiroDia(dialogos).toStdString();
        ASSERT_TRUE(config.gravar()) << ultimaPrimeiroDia(dialogos).toStdString();
    }
    {
        admin::TerminaisLogica t(dados, dialogos);
        t.abrir();
        const auto paginas = admin::TerminaisLogica::paginas();
        definir(t, paginas, "MODELO", QStringLiteral("EPSON"));
        // The prefix sends the print data to a file. The same path, without the prefix, is opened
        // at the end to read the receipt.
        definir(t, paginas, "PORTA", QString(QStringLiteral("file:") + impressora));
        // The same 48 is given to julgarRecibo below; change both together.
        definir(t, paginas, "COLUNAS", 48);
        definir(t, paginas, "VELOCIDADE", 9600);
        definir(t, paginas, "IMPRIME", QStringLiteral("N"));
        ASSERT_TRUE(t.gravar()) << ultimaPrimeiroDia(dialogos).toStdString();
    }

    // --- the IBPT table of the state, as downloaded ---------------------------------------------
    {
        const QString csv = home.filePath(QStringLiteral("TabelaIBPTaxMG26.1.B.csv"));
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A header and four rows, separated by semicolons and with decimal commas. The first three
        // codes are the NCMs of the products registered below; the fourth row is a service, with a
        // dotted code and type 1.
        f.write("codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;vigenciafim;chave;versao;fonte\r\n"
                "10063021;;0;Arroz semibranqueado;4,20;13,45;18,00;0,00;01/07/2026;31/12/2026;A1B2C3;26.1.B;IBPT/empresometro.com.br\r\n"
                "08039000;;0;Bananas frescas;4,20;13,45;0,00;0,00;01/07/2026;31/12/2026;A1B2C3;26.1.B;IBPT/empresometro.com.br\r\n"
                "22021000;;0;Refrigerantes;12,50;15,00;18,00;0,00;01/07/2026;31/12/2026;A1B2C3;26.1.B;IBPT/empresometro.com.br\r\n"
                "01.01;;1;Analise de sistemas;13,45;15,45;0;2,01;01/07/2026;31/12/2026;A1B2C3;26.1.B;IBPT/empresometro.com.br\r\n");
        // Closed before the import opens the file by name, so that no row is still in the write
        // buffer.
        f.close();
        IBPTLogica ibpt(dados, dialogos);
        ibpt.arquivo = csv;
        ASSERT_TRUE(ibpt.atualizar()) << ultimaPrimeiroDia(dialogos).toStdString();
        // The header is not counted and the service row is: 3 goods + 1 service = 4.
        EXPECT_EQ(ibpt.quantidade(), QStringLiteral("Quantidade de itens: 4"));
    }

    // --- three products through the register ----------------------------------------------------
    struct Novo {
        const char *descricao, *preco, *ncm, *unidade;
        bool pesado;
    };
    // The order matters: produtos and barras are filled in the same order, so index 1 is the
    // banana in all three. Each NCM has a row in the table imported above.
    const Novo novos[] = {{"ARROZ TIPO 1 5KG", "25.90", "10063021", "UN", false},
                          {"BANANA PRATA", "5.99", "08039000", "KG", true},
                          {"REFRIGERANTE COLA 2L", "9.00", "22021000", "UN", false}};
    QList<int> produtos;
    QStringList barras;
    for (const Novo& n : novos) {
        // A new object for each product, so nothing typed for one carries over to the next.
        estoque::CadProdutoLogica cad(dados, dialogos);
        // Replaces the bar code lookup with an empty answer, so the registration does not depend
        // on an outside service.
        cad.buscaGtin = [](const QString&) { return TProdutoGTIN(); };
        cad.novo();
        Dataset& p = cad.qryProdutos();
        p.definir(QStringLiteral("DESCRICAO"), QString::fromUtf8(n.descricao));
        p.definir(QStringLiteral("PR_VENDA"), QString::fromLatin1(n.preco));
        p.definir(QStringLiteral("NCM"), QString::fromLatin1(n.ncm));
        p.definir(QStringLiteral("UNIDADE"), QString::fromLatin1(n.unidade));
        p.definir(QStringLiteral("QTD_ATUAL"), 50);
        if (n.pesado)
            p.definir(QStringLiteral("PRODUTO_PESADO"), QStringLiteral("S"));
        // No screen exists to send focus events, so the field exit handlers are called by hand,
        // before saving.
        cad.saidaNcm();
        cad.saidaCodigoBarras(QString()); // leaving the bar code blank: the shop's own code
        ASSERT_EQ(cad.gravar(), estoque::CadProdutoLogica::Resultado::Salvo) << n.descricao << " " << ultimaPrimeiroDia(dialogos).toStdString();
        // Read after gravar(), when the product's code and the bar code made for the blank field
        // are in the record.
        produtos << p.inteiro(QStringLiteral("CODIGO"));
        barras << p.texto(QStringLiteral("CODBARRA")).trimmed();
    }

    // --- the counter: the drawer the wizard made, the sale, the payment ---------------------------
    TDMEstoque modEstoque(dados);
    // The counter and the item entry below share one stock module and must both be given this
    // object.
    pos::PDVLogica pdv(dados, dialogos, modEstoque);
    pdv.FormCreate();
    pdv.FormShow();
    {
        pos::AbreCaixaLogica abre(dados, dialogos, &pdv);
        const auto contas = abre.contas();
        ASSERT_EQ(contas.size(), 1);
        EXPECT_EQ(contas.first().descricao, QStringLiteral("CAIXA 01"));
        ASSERT_TRUE(abre.AbrePDV(abre.contaInicial(), QStringLiteral("0,00"))) << ultimaPrimeiroDia(dialogos).toStdString();
    }
    // Read after the drawer is opened. The item, payment, receivable and NFC-e checks below all
    // look up this code.
    const int venda = pdv.venda().codigo;
    ASSERT_GT(venda, 0);
    pos::ItensLogica itens(dados, dialogos, modEstoque, pdv);
    itens.carregarConfiguracao();
    // Follows the keyboard's order: code, Enter, quantity, price. Enter must answer Quantidade, or
    // the weight would be typed into a sale line that was not started. For the other products the
    // quantity stays as Enter left it.
    for (int i = 0; i < produtos.size(); ++i) {
        // Scanned; the bananas weighed: 750 g in the quantity field.
        itens.EdtProdutoPChange(barras[i]);
        const pos::AposEnter depois = itens.EdtProdutoPEnter();
        ASSERT_EQ(depois, pos::AposEnter::Quantidade) << ultimaPrimeiroDia(dialogos).toStdString();
        if (novos[i].pesado)
            itens.entrada.quantidade = QStringLiteral("0,750");
        itens.edtQtdPExit();
        ASSERT_TRUE(itens.edtPrecoPExit()) << novos[i].descricao << " " << ultimaPrimeiroDia(dialogos).toStdString();
    }
    ASSERT_EQ(dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS_DETALHE WHERE FKVENDA = ?"), {venda}).toInt(), 3)
        << ultimaPrimeiroDia(dialogos).toStdString();
    // The quantity is read as text to avoid a binary fraction, then written with three decimals,
    // so 0.75 and 0.750 compare equal. Text that does not parse becomes zero and fails the
    // comparison.
    EXPECT_EQ(Currency::parse(dados.Conexao.valor(QStringLiteral("SELECT CAST(QTD AS VARCHAR(30)) FROM VENDAS_DETALHE WHERE FKVENDA = ? "
                                                                 "AND ID_PRODUTO = ?"),
                                                  {venda, produtos[1]})
                                  .toString())
                  .value_or(Currency())
                  .toString(3),
              QStringLiteral("0.750"))
        << "the weighed item";

    pos::PagamentoLogica pagamento(dados, dialogos);
    ASSERT_TRUE(pagamento.abrir(venda)) << ultimaPrimeiroDia(dialogos).toStdString();
    // Taken from the payment and not computed here: 25.90 + 0.750 x 5.99 + 9.00 is 39.3925, and
    // the rounding belongs to the program.
    const Currency total = pagamento.venda().total;
    const Currency cartao = Currency::fromInt(10);
    // Every line is cleared first, so an amount already suggested on some payment form cannot add
    // to the two set below.
    for (int i = 0; i < pagamento.linhas().size(); ++i)
        pagamento.definirValor(i, Currency());
    // The card takes 10.00 and cash the rest, so the two lines add up to the total exactly, with
    // no change and nothing missing.
    for (int i = 0; i < pagamento.linhas().size(); ++i) {
        if (pagamento.linhas()[i].forma == 1)
            pagamento.definirValor(i, total - cartao);
        else if (pagamento.linhas()[i].forma == 6)
            pagamento.definirValor(i, cartao);
    }
    ASSERT_TRUE(pagamento.btnConcluirClick()) << ultimaPrimeiroDia(dialogos).toStdString();
    // One row for two payment forms: the cash part must not create a receivable.
    EXPECT_EQ(dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM CRECEBER WHERE FK_VENDA = ?"), {venda}).toInt(), 1)
        << "the debit card is one receivable, with no instalment dialog";
    pagamento.btnTransmitirClick();
    // The transmission's outcome is read from this flag, after the payment was concluded and the
    // sale sent.
    ASSERT_TRUE(pagamento.vFinalizou) << ultimaPrimeiroDia(dialogos).toStdString();

    QSqlQuery n = dados.Conexao.executar(QStringLiteral("SELECT SITUACAO, CHAVE, XML FROM NFCE_MASTER WHERE FK_VENDA = ?"), {venda});
    ASSERT_TRUE(n.next());
    EXPECT_EQ(n.value(0).toString().trimmed(), QStringLiteral("T")) << "authorised";
    const QString chave = n.value(1).toString();
    const QString xml = n.value(2).toString();
    // Checks that the element is there, not its amount, so the rates in the table above can change
    // without touching this line.
    EXPECT_TRUE(xml.contains(QStringLiteral("<vTotTrib>"))) << "the approximate taxes of the imported table";

    // The receipt as the printer got it, read back with its QR code.
    issuing::TdmNFe::global(dados).VORaPosPrinter1().Desativar();
    QFile prn(impressora);
    ASSERT_TRUE(prn.open(QIODevice::ReadOnly)) << impressora.toStdString();
    QTemporaryDir j;
    const ReciboJulgado r = julgarRecibo(prn.readAll(), j.path(), 48);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    const QString todo = r.linhas.join(u'\n');
    // The key is printed in its formatted form, while the QR code below carries the plain digits,
    // so the two checks search for different texts.
    EXPECT_TRUE(todo.contains(FormatarChaveAcesso(chave))) << todo.toStdString();
    EXPECT_TRUE(todo.contains(QStringLiteral("BANANA PRATA"))) << todo.toStdString();
    EXPECT_FALSE(r.codigos.isEmpty()) << "the QR code decodes";
    EXPECT_TRUE(r.codigos.contains(chave)) << r.codigos.toStdString();
    // Stops the simulator while the database and the home folder still exist.
    sim.reset();
}

} // namespace
} // namespace quorel::teste
