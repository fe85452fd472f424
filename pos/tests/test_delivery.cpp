// The delivery page, the quick customer registration, the couriers register and the salesperson
// pick dialog, on a real database.
#include "app/shell/menu_comandos.h"
#include "app/shell/relatorios_menu.h"
#include "db/dataset.h"
#include "pos/restaurant/cadpessoarapido.h"
#include "pos/restaurant/delivery.h"
#include "pos/restaurant/entregador.h"
#include "pos/tests/ambiente_pedidos.h"
#include "pos/sale/vendedor.h"
#include "report/pintor.h"
#include "report/registro.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::pos;
using quorel::teste::erroDe;
using quorel::teste::OutroTerminal;

namespace {

class Delivery : public teste::AmbientePedidos {
protected:
    std::unique_ptr<DeliveryLogica> delivery;
    QList<int> cadastros; // the person codes the quick registration was opened for

    void SetUp() override
    {
        AmbientePedidos::SetUp();
        sql("UPDATE VENDAS_TERMINAIS SET DELIVERY = 'S' WHERE NOME = 'CAIXA01'");
        pessoa(10, "ANA SOUZA", "ANA", "11987654321");
        pessoa(11, "BRUNO LIMA", "BRUNO", "21987654321");
        pessoa(12, "CARLA DIAS", "CARLA", "11 98765-1111");
        pessoa(13, "DANIEL ROCHA", "DANIEL", "31955554444");
        dados.FTIpoPDV = QStringLiteral("DELIVERY");
        novaTela();
        pdv->FormCreate();
        ASSERT_TRUE(abrirCaixa());
        pdv->FormCreate();
        ASSERT_EQ(pdv->modo(), Modo::Delivery);
        novaPagina();
    }
    DeliveryLogica& novaPagina()
    {
        delivery = std::make_unique<DeliveryLogica>(dados, dialogos, *pdv);
        delivery->cadastroRapido = [this](int codigo) { cadastros << codigo; };
        return *delivery;
    }
    void pessoa(int codigo, const char* razao, const char* fantasia, const char* celular)
    {
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, FANTASIA, CELULAR1, ENDERECO, NUMERO, BAIRRO, COMPLEMENTO, CLI, ATIVO, EMPRESA) "
            "VALUES (?, ?, ?, ?, 'RUA DAS FLORES', '12', 'CENTRO', 'CASA 2', 'S', 'S', 1)",
            {codigo, QString::fromLatin1(razao), QString::fromLatin1(fantasia), QString::fromLatin1(celular)});
    }
    int vendasAbertas() { return contar("SELECT COUNT(*) FROM VENDAS_MASTER WHERE SITUACAO = 'X'"); }
};

} // namespace

// A known number: while typing both people whose mobile holds the digits are listed; leaving the
// field gives the order to the first by trade name, on the order already on the screen. Leaving
// again with the same number reopens that order; another attendant's call reopens it too.
TEST_F(Delivery, FoneConhecidoAbreOPedidoDoCliente)
{
    const int pedido = pdv->venda().codigo;
    EXPECT_EQ(delivery->exibicao().cliente, QStringLiteral("CLIENTE NÃO FOI LOCALIZADO"));
    delivery->edtFoneChange(QStringLiteral("9 8765-4"));
    EXPECT_TRUE(delivery->gradeVisivel());
    delivery->edtFoneChange(QStringLiteral("9 8765-4321"));
    ASSERT_EQ(delivery->encontrados().size(), 2);
    EXPECT_EQ(delivery->encontrados()[0].fantasia, QStringLiteral("ANA"));
    EXPECT_EQ(delivery->encontrados()[1].fantasia, QStringLiteral("BRUNO"));
    delivery->edtFoneChange(QStringLiteral("_ ____-____"));
    EXPECT_FALSE(delivery->gradeVisivel()) << "no digit, no grid";

    delivery->edtFoneExit(QStringLiteral("9 8765-4321"));
    EXPECT_FALSE(delivery->gradeVisivel());
    EXPECT_TRUE(cadastros.isEmpty());
    EXPECT_EQ(pdv->venda().codigo, pedido) << "the order on the screen takes the caller";
    EXPECT_EQ(texto("SELECT ID_CLIENTE || '|' || TIPO || '|' || TELA FROM VENDAS_MASTER WHERE CODIGO = ?", {pedido}),
              QStringLiteral("10|D|DELIVERY"));
    const DeliveryLogica::Exibicao e = delivery->exibicao();
    EXPECT_FALSE(e.padrao);
    EXPECT_EQ(e.cliente, QStringLiteral("ANA SOUZA | 11987654321"));
    EXPECT_EQ(e.endereco, QStringLiteral("RUA DAS FLORES,12 | CENTRO | CASA 2"));

    delivery->edtFoneExit(QStringLiteral("9 8765-4321"));
    EXPECT_EQ(pdv->venda().codigo, pedido);
    EXPECT_EQ(vendasAbertas(), 1);

    // Another attendant, on their own connection and screen, takes ANA's next call.
    OutroTerminal outro(banco.config(), "CAIXA01", 8, "JOAO");
    outro.dados.FTIpoPDV = QStringLiteral("DELIVERY");
    outro.dados.tela = QStringLiteral("PDV");
    DeliveryLogica d2(outro.dados, outro.dialogos, *outro.pdv);
    d2.edtFoneExit(QStringLiteral("987654321"));
    EXPECT_EQ(outro.pdv->venda().codigo, pedido);
}

// A second caller while the first one's order is on the screen gets a new order of their own;
// a customer whose only open sale belongs to the PDV page also gets a delivery order.
TEST_F(Delivery, OutroClienteGanhaPedidoProprio)
{
    const int pedidoAna = pdv->venda().codigo;
    delivery->edtFoneExit(QStringLiteral("987654321"));
    ASSERT_EQ(pdv->venda().cliente, 10);

    sql("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, FKEMPRESA, ID_CLIENTE, TELA, TIPO, FK_USUARIO) "
        "VALUES (900, 'X', 1, 13, 'PDV', 'V', 8)");
    delivery->edtFoneExit(QStringLiteral("9 5555-4444"));
    const int pedidoDaniel = pdv->venda().codigo;
    EXPECT_NE(pedidoDaniel, pedidoAna);
    EXPECT_NE(pedidoDaniel, 900) << "a counter sale is not a delivery order";
    EXPECT_EQ(texto("SELECT ID_CLIENTE || '|' || TIPO || '|' || TELA || '|' || SITUACAO || '|' || FK_USUARIO FROM VENDAS_MASTER "
                    "WHERE CODIGO = ?",
                    {pedidoDaniel}),
              QStringLiteral("13|D|DELIVERY|X|7"));
    EXPECT_EQ(delivery->exibicao().cliente, QStringLiteral("DANIEL ROCHA | 31955554444"));

    // ANA calls back: her order comes back with what was typed on it.
    item(pedidoAna, 1, 20, "1");
    delivery->edtFoneExit(QStringLiteral("9 8765-4321"));
    EXPECT_EQ(pdv->venda().codigo, pedidoAna);
    EXPECT_EQ(pdv->itens().size(), 1);
}

// An unknown number of nine digits opens the quick registration (code 0) and starts no order; a
// number of other than nine digits is refused. A mobile stored with punctuation is not found.
TEST_F(Delivery, FoneDesconhecidoOuInvalido)
{
    const int pedido = pdv->venda().codigo;
    const int vendas = contar("SELECT COUNT(*) FROM VENDAS_MASTER");
    delivery->edtFoneExit(QStringLiteral("9 8765-1111")); // CARLA, stored as "11 98765-1111"
    EXPECT_EQ(cadastros, QList<int> {0});
    EXPECT_EQ(pdv->venda().codigo, pedido);
    EXPECT_EQ(pdv->venda().cliente, 1);

    for (const char* fone : {"9 1111-222_", "12345", "1122223333"}) {
        SCOPED_TRACE(fone);
        EXPECT_EQ(erroDe([&] { delivery->edtFoneExit(QString::fromLatin1(fone)); }), QStringLiteral("Número de Telefone Inválido!"));
    }
    EXPECT_EQ(cadastros.size(), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_MASTER"), vendas);
    delivery->edtFoneExit(QStringLiteral("_ ____-____"));
    EXPECT_EQ(cadastros.size(), 1) << "an empty field does nothing";

    // "Clientes" on the delivery page: the first match's registration, nine digits required.
    EXPECT_EQ(erroDe([&] { delivery->btnClientesClick(QStringLiteral("98765")); }), QStringLiteral("Número de Telefone Inválido!"));
    delivery->btnClientesClick(QStringLiteral("9 8765-4321"));
    EXPECT_EQ(cadastros, (QList<int> {0, 10}));
}

// The item note of the delivery page: upper case, 200 characters typed, the first 150 kept by the
// item (never a failed write). The order's notes keep 580 characters.
TEST_F(Delivery, NotasDoItemEDoPedido)
{
    delivery->edtFoneExit(QStringLiteral("987654321"));
    const int pedido = pdv->venda().codigo;
    ItensLogica itens(dados, dialogos, *estoque, *pdv);
    itens.carregarConfiguracao();
    const QString nota = DeliveryLogica::notaItem(QStringLiteral("sem cebola, ") + QString(250, u'x'));
    EXPECT_EQ(nota.size(), 200);
    EXPECT_TRUE(nota.startsWith(QStringLiteral("SEM CEBOLA, XXX")));
    itens.entrada.observacao = nota;
    digitarItem(itens, QStringLiteral("21"));
    EXPECT_EQ(dialogos.mensagens(), QStringList());
    EXPECT_EQ(texto("SELECT OBSERVACAO FROM VENDAS_DETALHE WHERE FKVENDA = ?", {pedido}), nota.left(150));

    delivery->gravarObservacoes(QStringLiteral("Portão azul, tocar a campainha. ") + QString(600, u'.'));
    const QString obs = delivery->observacoes();
    EXPECT_EQ(obs.size(), DeliveryLogica::MaxObservacoes);
    EXPECT_TRUE(obs.startsWith(QStringLiteral("Portão azul, tocar a campainha.")));
    delivery->gravarObservacoes(QString());
    EXPECT_TRUE(valor("SELECT OBSERVACOES FROM VENDAS_MASTER WHERE CODIGO = ?", {pedido}).isNull());
}

// --- quick customer registration -----------------------------------------------------------------

namespace {

class CadastroRapido : public teste::AmbientePedidos {
protected:
    QList<TEnderecoCEP> resposta;
    QString falha;
    int consultas = 0;
    std::unique_ptr<CadPessoaRapidoLogica> cad;

    void SetUp() override
    {
        AmbientePedidos::SetUp();
        sql("UPDATE EMPRESA SET UF = 'MG', ID_CIDADE = 3106200, CIDADE = 'BELO HORIZONTE' WHERE CODIGO = 1");
        pessoas::ServicosPessoa s;
        s.buscaCEP = [this](const QString&) {
            ++consultas;
            if (!falha.isEmpty())
                throw Erro(falha);
            return resposta;
        };
        cad = std::make_unique<CadPessoaRapidoLogica>(dados, dialogos, s);
    }
    Dataset& p() { return cad->pessoa(); }
    void preencher()
    {
        p().definir(QStringLiteral("RAZAO"), QStringLiteral("ELISA MOURA"));
        p().definir(QStringLiteral("ENDERECO"), QStringLiteral("RUA A"));
        p().definir(QStringLiteral("NUMERO"), QStringLiteral("5"));
        p().definir(QStringLiteral("BAIRRO"), QStringLiteral("SAVASSI"));
        p().definir(QStringLiteral("CEP"), QStringLiteral("30140000"));
        cad->definirCelular(QStringLiteral("(31)9 7777-6666"));
    }
};

} // namespace

// A new person: the defaults, the postal-code lookup (a city the table knows and one it does
// not), the nickname copied from the name, the required fields in order, and the saved row, which
// the delivery page then finds by its nine digits.
TEST_F(CadastroRapido, NovoComPadroesCEPEGravacao)
{
    cad->abrir(0);
    ASSERT_TRUE(cad->novo());
    EXPECT_EQ(p().texto(QStringLiteral("TIPO")), QStringLiteral("FÍSICA"));
    EXPECT_EQ(p().texto(QStringLiteral("CNPJ")), QStringLiteral("000.000.000-00"));
    EXPECT_EQ(p().texto(QStringLiteral("UF")), QStringLiteral("MG"));
    EXPECT_EQ(p().valor(QStringLiteral("CODMUN")).toInt(), 3106200);
    EXPECT_EQ(p().texto(QStringLiteral("MUNICIPIO")), QStringLiteral("BELO HORIZONTE"));
    EXPECT_EQ(p().valor(QStringLiteral("DT_CADASTRO")).toDate(), QDate::currentDate());
    EXPECT_EQ(p().valor(QStringLiteral("EMPRESA")).toInt(), 1);
    for (const char* c : {"ATIVO", "CLI"})
        EXPECT_EQ(p().texto(QString::fromLatin1(c)), QStringLiteral("S")) << c;
    for (const char* c : {"FORN", "FAB", "FUN", "ADM", "CCF", "SPC", "TRAN", "FATURA", "CHEQUE"})
        EXPECT_EQ(p().texto(QString::fromLatin1(c)), QStringLiteral("N")) << c;
    EXPECT_EQ(p().texto(QStringLiteral("ISENTO")), QStringLiteral("2"));

    // The lookup: a failure is shown and changes nothing; no address says so; an address fills
    // the row and the local city code replaces the service's.
    p().definir(QStringLiteral("CEP"), QStringLiteral("01001000"));
    falha = QStringLiteral("Serviço de CEP indisponível");
    cad->consultarCEP();
    EXPECT_EQ(dialogos.mensagens().last(), falha);
    EXPECT_TRUE(p().texto(QStringLiteral("ENDERECO")).isEmpty());
    falha.clear();
    cad->consultarCEP();
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Nenhum Endereço encontrado"));
    resposta = {{QStringLiteral("01001000"), QStringLiteral("Praça"), QStringLiteral("da Sé"), QStringLiteral("lado ímpar"),
                 QStringLiteral("Sé"), QStringLiteral("São Paulo"), QStringLiteral("sp"), QStringLiteral("9999999")}};
    cad->consultarCEP();
    EXPECT_EQ(p().texto(QStringLiteral("ENDERECO")), QStringLiteral("PRAÇA DA SÉ"));
    EXPECT_EQ(p().texto(QStringLiteral("BAIRRO")), QStringLiteral("SÉ"));
    EXPECT_EQ(p().texto(QStringLiteral("COMPLEMENTO")), QStringLiteral("LADO ÍMPAR"));
    EXPECT_EQ(p().texto(QStringLiteral("UF")), QStringLiteral("SP"));
    EXPECT_EQ(p().valor(QStringLiteral("CODMUN")).toInt(), 3550308);
    resposta[0].Municipio = QStringLiteral("Cidade Nova do Norte");
    cad->consultarCEP();
    EXPECT_EQ(p().valor(QStringLiteral("CODMUN")).toInt(), 0) << "a city missing from the table has no code";
    EXPECT_EQ(p().texto(QStringLiteral("MUNICIPIO")), QStringLiteral("CIDADE NOVA DO NORTE"));
    EXPECT_EQ(consultas, 4);

    // Required fields, in order, each naming the field to focus.
    struct Caso {
        const char* campo;
        const char* mensagem;
        const char* foco;
    };
    const Caso casos[] = {
        {"RAZAO", "Digite o NOME!", "RAZAO"},
        {"ENDERECO", "Digite o ENDEREÇO!", "ENDERECO"},
        {"NUMERO", "Digite o NÚMERO!", "NUMERO"},
        {"BAIRRO", "Digite o BAIRRO!", "BAIRRO"},
        {"MUNICIPIO", "Digite o MUNICIPIO!", "CODMUN"},
        {"CEP", "Digite o CEP!", "CEP"},
        {"UF", "Digite o UF!", "UF"},
    };
    cad->escolherCidade(3106200);
    EXPECT_EQ(p().texto(QStringLiteral("MUNICIPIO")), QStringLiteral("BELO HORIZONTE"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        preencher();
        p().definir(QStringLiteral("MUNICIPIO"), QStringLiteral("BELO HORIZONTE"));
        p().definir(QStringLiteral("UF"), QStringLiteral("MG"));
        p().definir(QString::fromLatin1(c.campo), QStringLiteral("   "));
        EXPECT_FALSE(cad->gravar());
        EXPECT_EQ(dialogos.mensagens().last(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(cad->campoFoco(), QString::fromLatin1(c.foco));
        EXPECT_TRUE(p().editando());
    }
    preencher();
    p().definir(QStringLiteral("UF"), QStringLiteral("MG"));
    p().definir(QStringLiteral("FANTASIA"), QString());
    cad->sairApelido();
    EXPECT_EQ(p().texto(QStringLiteral("FANTASIA")), QStringLiteral("ELISA MOURA"));

    // Another terminal registers someone meanwhile: the code is taken again at the save.
    const int mostrado = p().valor(QStringLiteral("CODIGO")).toInt();
    OutroTerminal outro(banco.config(), "CAIXA01", 8, "JOAO");
    const int doOutro = outro.dados.Numerador(QStringLiteral("PESSOA"));
    outro.dados.Conexao.executar(QStringLiteral("INSERT INTO PESSOA (CODIGO, RAZAO) VALUES (?, 'OUTRO TERMINAL')"), {doOutro});
    ASSERT_TRUE(cad->gravar());
    const int codigo = contar("SELECT CODIGO FROM PESSOA WHERE RAZAO = 'ELISA MOURA'");
    EXPECT_NE(codigo, doOutro);
    EXPECT_GT(codigo, mostrado);
    EXPECT_EQ(texto("SELECT CELULAR1 || '|' || CLI || '|' || TIPO FROM PESSOA WHERE CODIGO = ?", {codigo}),
              QStringLiteral("31977776666|S|FÍSICA"));

    // The delivery page finds the new customer by the nine digits typed.
    sql("UPDATE VENDAS_TERMINAIS SET DELIVERY = 'S' WHERE NOME = 'CAIXA01'");
    dados.FTIpoPDV = QStringLiteral("DELIVERY");
    novaTela().FormCreate();
    ASSERT_TRUE(abrirCaixa());
    pdv->FormCreate();
    DeliveryLogica d(dados, dialogos, *pdv);
    d.edtFoneExit(QStringLiteral("9 7777-6666"));
    EXPECT_EQ(pdv->venda().cliente, codigo);
}

// Correcting a registered person: no question for the person's own name, a question for a name
// another person has ("Não" keeps editing); Esc asks before dropping the edits.
TEST_F(CadastroRapido, AlteracaoNomeRepetidoESair)
{
    sql("INSERT INTO PESSOA (CODIGO, RAZAO, FANTASIA, ENDERECO, NUMERO, BAIRRO, MUNICIPIO, CEP, UF, CELULAR1) "
        "VALUES (30, 'FABIO NUNES', 'FABIO', 'RUA B', '7', 'CENTRO', 'BELO HORIZONTE', '30000000', 'MG', '31911112222')");
    sql("INSERT INTO PESSOA (CODIGO, RAZAO) VALUES (31, 'GABRIELA REIS')");
    cad->abrir(30);
    ASSERT_FALSE(cad->novo());
    EXPECT_TRUE(p().editando());
    p().definir(QStringLiteral("NUMERO"), QStringLiteral("70"));
    EXPECT_TRUE(cad->gravar());
    EXPECT_TRUE(dialogos.registros.isEmpty()) << "the person's own name asks nothing";
    EXPECT_EQ(texto("SELECT NUMERO FROM PESSOA WHERE CODIGO = 30"), QStringLiteral("70"));

    cad->abrir(30);
    p().definir(QStringLiteral("RAZAO"), QStringLiteral("gabriela reis"));
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(cad->gravar());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Já existe pessoa cadastrada com este NOME!\r\nDeseja Continuar?"));
    EXPECT_TRUE(p().editando());
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(cad->sair());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Tem Certeza de que deseja sair da tela?"));
    EXPECT_TRUE(p().editando()) << "\"Não\" keeps what was typed";
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(cad->sair());
    EXPECT_FALSE(p().editando());
    EXPECT_EQ(texto("SELECT RAZAO FROM PESSOA WHERE CODIGO = 30"), QStringLiteral("FABIO NUNES"));

    cad->abrir(30);
    p().definir(QStringLiteral("RAZAO"), QStringLiteral("GABRIELA REIS"));
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(cad->gravar());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PESSOA WHERE RAZAO = 'GABRIELA REIS'"), 2);
}

// --- couriers --------------------------------------------------------------------------------------

namespace {

QString rodar(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// New couriers, a blank name refused, the search by name (any part or the start, as the company
// says) and by code, and the printout of the listed couriers, judged by the PDF's text.
TEST_F(Delivery, EntregadoresCadastroPesquisaEImpressao)
{
    EntregadorLogica e(dados, dialogos);
    e.aoMostrar();
    EXPECT_TRUE(e.entregadores().vazio());
    EXPECT_FALSE(e.imprimir());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informações não encontradas!"));

    ASSERT_TRUE(e.novo());
    e.definirNome(QStringLiteral("   "));
    EXPECT_FALSE(e.gravar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Digite o Nome!"));
    EXPECT_TRUE(e.editando());
    e.definirNome(QStringLiteral("carlos moto"));
    EXPECT_TRUE(e.gravar());
    for (const char* nome : {"MARCOS BIKE", "ANA ENTREGAS"}) {
        ASSERT_TRUE(e.novo());
        e.definirNome(QString::fromLatin1(nome));
        ASSERT_TRUE(e.gravar());
    }
    // Codes from the numerator, in the order typed.
    EXPECT_EQ(texto("SELECT LIST(NOME, ',') FROM (SELECT NOME FROM ENTREGADOR ORDER BY CODIGO)"),
              QStringLiteral("CARLOS MOTO,MARCOS BIKE,ANA ENTREGAS"));
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT CODIGO) FROM ENTREGADOR"), 3);
    const int codigoAna = contar("SELECT CODIGO FROM ENTREGADOR WHERE NOME = 'ANA ENTREGAS'");
    ASSERT_TRUE(e.entregadores().localizar(QStringLiteral("NOME"), QStringLiteral("MARCOS BIKE")));
    ASSERT_TRUE(e.alterar());
    e.definirNome(QStringLiteral("MARCOS BICICLETA"));
    ASSERT_TRUE(e.gravar());

    const auto nomes = [&] {
        QStringList r;
        Dataset& d = e.entregadores();
        for (d.primeiro(); !d.eof(); d.proximo())
            r << d.texto(QStringLiteral("NOME"));
        return r;
    };
    e.cliqueTitulo(1);
    EXPECT_EQ(nomes(), (QStringList {"ANA ENTREGAS", "CARLOS MOTO", "MARCOS BICICLETA"}));
    sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'S' WHERE CODIGO = 1");
    e.setTexto(QStringLiteral("MOTO"));
    EXPECT_EQ(nomes(), QStringList {"CARLOS MOTO"});
    sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'N' WHERE CODIGO = 1");
    e.setTexto(QStringLiteral("MOTO"));
    EXPECT_TRUE(nomes().isEmpty());
    e.setTexto(QStringLiteral("MAR"));
    EXPECT_EQ(nomes(), QStringList {"MARCOS BICICLETA"});
    e.setTexto(QStringLiteral("X' OR 1=1 --"));
    EXPECT_TRUE(nomes().isEmpty()) << "typed text is bound";
    e.cliqueTitulo(0);
    EXPECT_FALSE(e.aceitaCaractere(u'A'));
    e.setTexto(QString::number(codigoAna));
    EXPECT_EQ(nomes(), QStringList {"ANA ENTREGAS"});
    e.setTexto(QString());

    RelatorioMenu aberto;
    definirAbridorRelatorio([&aberto](TDados&, Dialogos&, const RelatorioMenu& r, QWidget*) { aberto = r; });
    EXPECT_TRUE(e.imprimir());
    definirAbridorRelatorio({});
    EXPECT_EQ(aberto.arquivo, QStringLiteral("RelEntregador"));
    ASSERT_EQ(aberto.consultas.size(), 2);
    EXPECT_EQ(aberto.consultas[0].dataset, QStringLiteral("frxDBEmpresa"));
    EXPECT_EQ(aberto.consultas[1].dataset, QStringLiteral("frxDBEntregador"));
    // The printout for real: the report layer's layout written as PDF and read back.
    QTemporaryDir pasta;
    const relatorio::Documento doc = relatorio::prepararRelatorio(QStringLiteral("RelEntregador.fr3"), dadosDoRelatorio(dados, aberto),
                                                                  {}, pasta.path());
    const QString pdf = pasta.filePath(QStringLiteral("entregadores.pdf"));
    relatorio::salvarPdf(doc, pdf);
    const QString textoPdf = rodar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(textoPdf.contains(QStringLiteral("ENTREGAS POR ENTREGADOR"))) << textoPdf.toStdString();
    EXPECT_TRUE(textoPdf.contains(QStringLiteral("LOJA CENTRO")));
    for (const char* nome : {"CARLOS MOTO", "MARCOS BICICLETA", "ANA ENTREGAS"})
        EXPECT_TRUE(textoPdf.contains(QString::fromLatin1(nome))) << nome;
    EXPECT_LT(textoPdf.indexOf(QStringLiteral("CARLOS MOTO")), textoPdf.indexOf(QStringLiteral("ANA ENTREGAS")))
        << "in the list's order (by code)";
}

// --- salesperson pick dialog -----------------------------------------------------------------------

TEST_F(Delivery, ListaDeVendedoresFiltroCursorEResposta)
{
    sql("INSERT INTO VENDEDORES (CODIGO, NOME) VALUES (5, 'JOANA')");
    sql("INSERT INTO VENDEDORES (CODIGO, NOME, EMPRESA) VALUES (6, 'PEDRO', 2)");
    ConsVendedorLogica v(dados);
    v.idVendedor = 4;
    v.vNome = QStringLiteral("JOAO VENDEDOR");
    v.pesquisar(QString());
    ASSERT_EQ(v.vendedores().size(), 4) << "every salesperson";
    EXPECT_EQ(v.vendedores()[v.atual()].codigo, 4) << "the preset one";
    v.pesquisar(QStringLiteral("jo"));
    ASSERT_EQ(v.vendedores().size(), 2);
    EXPECT_EQ(v.vendedores()[v.atual()].codigo, 4) << "still selected while it matches";
    v.pesquisar(QStringLiteral("PE"));
    EXPECT_EQ(v.vendedores()[v.atual()].codigo, 6) << "not listed: the first row";
    v.pesquisar(QString());
    v.mover(-1);
    v.fechar();
    EXPECT_EQ(v.idVendedor, 5);
    EXPECT_EQ(v.vNome, QStringLiteral("JOANA"));
    v.pesquisar(QStringLiteral("ZZZ"));
    v.fechar();
    EXPECT_EQ(v.idVendedor, 0);
    EXPECT_TRUE(v.vNome.isEmpty());
}

// The mode tabs run the show sequence again: the PDV page has its own open sale, and going back
// to the delivery page shows the delivery order of the attendant again.
TEST_F(Delivery, AbasDeModoTrocamDeVenda)
{
    delivery->edtFoneExit(QStringLiteral("987654321"));
    const int pedido = pdv->venda().codigo;
    sql("UPDATE VENDAS_TERMINAIS SET PDV = 'S' WHERE NOME = 'CAIXA01'");
    pdv->cbTelaPDVChange(Modo::PDV);
    EXPECT_EQ(dados.FTIpoPDV, QStringLiteral("PDV"));
    const int balcao = pdv->venda().codigo;
    EXPECT_NE(balcao, pedido);
    EXPECT_EQ(texto("SELECT TELA || '|' || TIPO FROM VENDAS_MASTER WHERE CODIGO = ?", {balcao}), QStringLiteral("PDV|V"));
    pdv->cbTelaPDVChange(Modo::Delivery);
    EXPECT_EQ(pdv->venda().codigo, pedido);
    EXPECT_EQ(delivery->exibicao().cliente, QStringLiteral("ANA SOUZA | 11987654321"));
}
