// The supplier NF-e import on a real database: staging, links, the quantity and price rules, the
// apportioning, registration of products and the purchase with its payables.
#include "testsupport/fontes.h"
#include "desks/nfe/nfe_entrada.h"
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "desks/nfe/tests/ambiente_nfe.h"
#include "desks/nfe/tests/nfe_fornecedor_assinada.h"
#include "stock/cadproduto.h"
#include "stock/purchases/compra.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

using namespace quorel;
using namespace quorel::issuing;
using namespace quorel::teste;

namespace {

QString documentoReal(const char* nome)
{
    QFile f(caminhoFonte(u"/fixtures/xml/nfe/") + QString::fromLatin1(nome));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

Currency C(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

ItemXml itemXml(const char* cProd, const char* xProd, const char* qCom, const char* vUnCom, const char* vProd, const char* cEAN = "SEM GTIN")
{
    ItemXml i;
    i.cProd = QString::fromLatin1(cProd);
    i.xProd = QString::fromLatin1(xProd);
    i.qCom = QString::fromLatin1(qCom);
    i.vUnCom = QString::fromLatin1(vUnCom);
    i.vProd = QString::fromLatin1(vProd);
    i.cEAN = QString::fromLatin1(cEAN);
    return i;
}

class EntradaBanco : public AmbienteNFe {
protected:
    void SetUp() override
    {
        AmbienteNFe::SetUp();
        sql("UPDATE EMPRESA SET RATEAR_FRETE = 'N', LUCRO_PADRAO = 0, AUTO_CADASTRO_PRODUTO = 'S', CFOP = '5102', CSOSN = '102', "
            "CST_ICMS = '000' WHERE CODIGO = 1");
        sql("UPDATE PRODUTO SET PR_CUSTO = 5, MARGEM = 50");
        entrada.abrir();
    }
    // Stages a document, failing the test on a refusal.
    void estagiar(const NFeXml& n)
    {
        entrada.importarXml(nfeFornecedorAssinada(n));
        ASSERT_TRUE(entrada.temDocumento());
    }
    QString ultimaPergunta() const
    {
        for (auto r = dialogos.registros.crbegin(); r != dialogos.registros.crend(); ++r)
            if (r->tipo == QLatin1String("confirmar"))
                return r->texto;
        return {};
    }
    EntradaNFe entrada {dados, dialogos};
};

// --- the rules of one item, without the database -------------------------------------------------

TEST(RegrasItemEntrada, QuantidadesDaEmbalagemDaoOCustoPorUnidadeDeVenda)
{
    struct Caso {
        const char* embalagens;
        const char* vlItem;
        const char* porEmbalagem;
        const char* total;
        const char* custo;
    };
    const Caso casos[] = {
        {"5", "60.00", "12", "60.0000", "1.0000"}, // 5 boxes of 12 for 60.00
        {"2", "96.00", "24", "48.0000", "2.0000"},
        {"3", "10.00", "1", "3.0000", "3.3333"}, // quotient cut to the column's four places
        {"3", "20.00", "1", "3.0000", "6.6667"}, // half to even at the fifth place
    };
    EmpresaEntrada e;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.porEmbalagem);
        ItemEntrada it;
        it.embalagem = C(c.embalagens);
        it.vlItem = C(c.vlItem);
        it.definirQuantS(C(c.porEmbalagem), e);
        EXPECT_EQ(it.qtdTotal, C(c.total));
        EXPECT_EQ(it.precoS, C(c.custo));
    }
}

TEST(RegrasItemEntrada, ZeroNaEmbalagemZeraAQuantidadeEMantemOCusto)
{
    EmpresaEntrada e;
    ItemEntrada it;
    it.embalagem = C("5");
    it.vlItem = C("60");
    it.definirQuantS(C("12"), e);
    it.definirQuantS(C("0"), e);
    EXPECT_EQ(it.qtdTotal, Currency());
    EXPECT_EQ(it.precoS, C("1"));
}

TEST(RegrasItemEntrada, PrecoSugeridoPelaMargemComESemRateio)
{
    EmpresaEntrada sem;
    ItemEntrada it;
    it.prMargem = C("25");
    it.definirPrecoS(C("10"), sem);
    EXPECT_EQ(it.prSugestao, C("12.5"));
    EXPECT_EQ(it.prVenda, C("12.50"));
    it.definirMargem(C("40"));
    EXPECT_EQ(it.prVenda, C("14.00"));

    // Apportioning: the cost change counts the extra cost, the margin change does not.
    EmpresaEntrada com;
    com.ratearFrete = true;
    ItemEntrada r;
    r.precoCusto = C("1");
    r.prMargem = C("10");
    r.definirPrecoS(C("10"), com);
    EXPECT_EQ(r.prSugestao, C("12.1"));
    r.definirMargem(C("20"));
    EXPECT_EQ(r.prSugestao, C("12"));
    // PR_VENDA takes the four-place suggestion rounded to two, half to even.
    ItemEntrada h;
    h.prMargem = C("50");
    h.definirPrecoS(C("0.0083"), sem); // 0.01245 -> 0.0125 (4 places, even) -> 0.01 (2 places, even)
    EXPECT_EQ(h.prSugestao, C("0.0124"));
    EXPECT_EQ(h.prVenda, C("0.01"));
}

TEST(RegrasItemEntrada, VincularTomaMargemDaEmpresaOuDoProduto)
{
    EmpresaEntrada e;
    ItemEntrada it;
    it.precoS = C("10");
    it.vincular(7, C("8"), C("30"), C("13"), e);
    EXPECT_EQ(it.prMargem, C("30"));
    EXPECT_EQ(it.prAnterior, C("8"));
    EXPECT_EQ(it.prVendaAnterior, C("13"));
    EXPECT_EQ(it.prVenda, C("13.00"));
    e.lucroPadrao = C("35");
    it.vincular(7, C("8"), C("30"), C("13"), e);
    EXPECT_EQ(it.prMargem, C("35"));
    EXPECT_EQ(it.prVenda, C("13.50"));
}

TEST(RegrasItemEntrada, SituacaoDoIcmsECfopDeEntrada)
{
    struct Caso {
        bool simples;
        const char* cst;
        const char* vIcms;
        const char* cstE;
        const char* cstIcms;
    };
    const Caso casos[] = {
        {false, "00", "18.00", "000", "000"},
        {false, "00", "0.00", "000", "041"}, // nothing to credit
        {false, "60", "0.00", "060", "060"},
        {true, "00", "0.00", "041", "041"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cstE);
        const auto s = situacaoIcmsEntrada(c.simples, QStringLiteral("0"), QString::fromLatin1(c.cst), QStringLiteral("102"), C(c.vIcms));
        EXPECT_EQ(s.cstE, QString::fromLatin1(c.cstE));
        EXPECT_EQ(s.cstIcms, QString::fromLatin1(c.cstIcms));
        EXPECT_EQ(s.csosn, c.simples ? QStringLiteral("102") : QString());
    }
    EXPECT_EQ(cfopEntrada(QStringLiteral("SP"), QStringLiteral("SP")), QStringLiteral("1102"));
    EXPECT_EQ(cfopEntrada(QStringLiteral("SC"), QStringLiteral("SP")), QStringLiteral("2102"));
}

// --- staging ------------------------------------------------------------------------------------

// The real documents of the fixtures: staged whole, their supplier found or created, then every
// item registered automatically and the document turned into a purchase with its payables.
TEST_F(EntradaBanco, DocumentosReaisEstagiadosEFinalizados)
{
    struct Caso {
        const char* arquivo;
        int itens;
        int duplicatas;
        const char* serie;
        const char* cfop;
        const char* cnpj;
        const char* cstE; // of the first item
    };
    const Caso casos[] = {
        {"2017protocoled.xml", 1, 1, "1", "1102", "58.716.523/0001-19", "100"}, // a foreign good: origin 1
        {"35180834128745000152550010000474281920007498-nfe.xml", 6, 1, "1", "1102", "34.128.745/0001-52", "000"},
        {"42210775277525000178550030000266631762885493-procNFe.xml", 3, 0, "3", "2102", "75.277.525/0001-78", "200"},
        {"NFe35200159594315000157550010000000012062777161.xml", 1, 0, "1", "1102", "59.594.315/0001-57", "041"},
    };
    // The published 35180834... sample was changed after it was signed (xmlsec1 refuses it too):
    // as published it is refused; without its signature, and like the two published without
    // one, it comes in when the owner says so.
    const QString alterada = documentoReal(casos[1].arquivo);
    EXPECT_FALSE(entrada.importar(true, alterada));
    EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("A assinatura digital desta NF-e não confere")))
        << dialogos.mensagens().last().toStdString();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        QString xml = documentoReal(c.arquivo);
        ASSERT_FALSE(xml.isEmpty());
        // The first keeps its issuer's signature (pretty-printed after signing).
        if (&c != &casos[0])
            xml.remove(QRegularExpression(QStringLiteral("<Signature.*</Signature>"), QRegularExpression::DotMatchesEverythingOption));
        dialogos.confirmacoes = {true};
        ASSERT_TRUE(entrada.importarXml(xml));
        const auto& h = entrada.cabecalho();
        EXPECT_EQ(entrada.itens().size(), c.itens);
        EXPECT_EQ(entrada.duplicatas().size(), c.duplicatas);
        EXPECT_EQ(h.serie, QString::fromLatin1(c.serie));
        EXPECT_EQ(h.cfop, QString::fromLatin1(c.cfop));
        EXPECT_EQ(h.cnpjFornecedor, QString::fromLatin1(c.cnpj));
        EXPECT_EQ(entrada.itens()[0].cstE, QString::fromLatin1(c.cstE));
        Currency somaPis;
        for (const auto& it : entrada.itens())
            somaPis += it.basePis;
        EXPECT_EQ(h.basePis, somaPis);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM PESSOA WHERE CNPJ = ?", {QString::fromLatin1(c.cnpj)}), 1);

        const Currency total = h.total;
        dialogos.confirmacoes = {true};
        ASSERT_TRUE(entrada.cadastrarTodos());
        int aberta = 0;
        entrada.abrirCompra = [&](int id, const QString&) { aberta = id; };
        const int compra = entrada.finalizar();
        ASSERT_GT(compra, 0) << dialogos.registros.size();
        EXPECT_EQ(aberta, compra);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA_ITENS WHERE FK_COMPRA = ?", {compra}), c.itens);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CPAGAR WHERE FK_COMPRA = ? AND SITUACAO = 'A'", {compra}), c.duplicatas);
        EXPECT_EQ(valor("SELECT TOTAL FROM COMPRA WHERE ID = ?", {compra}).toDouble(), total.toDouble());
        EXPECT_EQ(contar("SELECT COUNT(*) FROM XML_MASTER"), 0);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM XML_DETAIL"), 0);
        EXPECT_FALSE(entrada.temDocumento());
    }
    // The Simples issuer's item reached the purchase as ICMS situation "041"; every purchase
    // unit was registered by its first two letters.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA_ITENS WHERE CST_ICM = '041'"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM UNIDADE WHERE CODIGO IN ('KG', 'UN', 'PC')"), 3);
}

TEST_F(EntradaBanco, EstagioGuardadoPorEmpresaEUsuario)
{
    NFeXml n;
    n.serie = QStringLiteral("920");
    n.itens = {itemXml("A1", "PARAFUSO SEXTAVADO DE ACO INOXIDAVEL COM ROSCA SOBERBA E CABECA CHATA 10MM", "5", "12.00", "60.00")};
    n.itens[0].uCom = QStringLiteral("CX12");
    n.dups = {{QStringLiteral("001"), QStringLiteral("2024-02-10"), QStringLiteral("30.00")},
              {QStringLiteral("002"), QStringLiteral("2024-03-10"), QStringLiteral("30.00")}};
    estagiar(n);
    EXPECT_EQ(entrada.cabecalho().serie, QStringLiteral("920"));
    const ItemEntrada& it = entrada.itens()[0];
    EXPECT_EQ(it.descricaoLocal.size(), 50);
    EXPECT_EQ(it.descricaoFornecedor.size(), 74);
    EXPECT_EQ(it.undE, QStringLiteral("CX1"));
    EXPECT_EQ(valor("SELECT DESCRICAO FROM UNIDADE WHERE CODIGO = 'CX'").toString(), QStringLiteral("CX12"));
    EXPECT_EQ(it.prMargem, Currency());

    // Another screen of the same user and company sees it; another user does not.
    EntradaNFe mesma(dados, dialogos);
    mesma.abrir();
    ASSERT_TRUE(mesma.temDocumento());
    EXPECT_EQ(mesma.duplicatas().size(), 2);
    dados.idUsuario = 2;
    EntradaNFe outro(dados, dialogos);
    outro.abrir();
    EXPECT_FALSE(outro.temDocumento());
}

TEST_F(EntradaBanco, EntradaRecusadaNaoEstagiaNada)
{
    NFeXml n;
    n.itens = {itemXml("A1", "ITEM", "1", "1.00", "1.00")};
    estagiar(n);
    const int antes = entrada.cabecalho().codigo;
    NFeXml comDoctype = n;
    comDoctype.doctype = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE nfeProc [<!ENTITY x \"y\">]>");
    const QString ruins[] = {QStringLiteral("<html><body>não é nota</body></html>"), QStringLiteral("texto solto"),
                             nfeFornecedorAssinada(comDoctype)};
    for (const QString& r : ruins) {
        SCOPED_TRACE(r.left(30).toStdString());
        dialogos.registros.clear();
        EXPECT_FALSE(entrada.importar(true, r));
        ASSERT_FALSE(dialogos.registros.isEmpty());
        EXPECT_TRUE(dialogos.registros.last().texto.startsWith(QStringLiteral("O arquivo não é uma NF-e válida!")))
            << dialogos.registros.last().texto.toStdString();
        EXPECT_EQ(contar("SELECT COUNT(*) FROM XML_MASTER"), 1);
        EXPECT_EQ(valor("SELECT CODIGO FROM XML_MASTER").toInt(), antes);
    }
    // No file chosen.
    dialogos.confirmacoes = {true};
    dialogos.registros.clear();
    EXPECT_FALSE(entrada.importar(false));
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Arquivo inválido!"));
}

TEST_F(EntradaBanco, VinculoLembradoPorFornecedorEItem)
{
    NFeXml n;
    n.itens = {itemXml("CX-CANETA", "CANETA CX 12", "5", "12.00", "60.00"), itemXml("B2", "BORRACHA", "2", "1.00", "2.00")};
    estagiar(n);
    entrada.vincularItem(0, 1, 3, C("2.50"));
    entrada.definirQuantS(0, C("12"));
    entrada.definirUnidadeVenda(0, QStringLiteral("un"));
    entrada.definirCfop(0, QStringLiteral("1403"));
    EXPECT_EQ(entrada.itens()[0].precoS, C("1"));
    EXPECT_EQ(valor("SELECT QTD_S FROM XMLPRODUTO WHERE ID_PRODUTO_FORN = 'CX-CANETA'").toDouble(), 12.0);

    // The next document of the supplier: 3 boxes for 45.00 come linked, in the link's units.
    NFeXml m = n;
    m.nNF = QStringLiteral("1235");
    m.itens = {itemXml("CX-CANETA", "CANETA CAIXA", "3", "15.00", "45.00")};
    estagiar(m);
    const ItemEntrada& it = entrada.itens()[0];
    EXPECT_EQ(it.idProdutoLoc, 1);
    EXPECT_EQ(it.descricaoLocal, QStringLiteral("CANETA AZUL"));
    EXPECT_EQ(it.undS, QStringLiteral("UN"));
    EXPECT_EQ(it.fkGrupo, 3);
    EXPECT_EQ(it.cfopE, QStringLiteral("1403"));
    EXPECT_EQ(it.quantS, C("12"));
    EXPECT_EQ(it.qtdTotal, C("36"));
    EXPECT_EQ(it.precoS, C("1.25"));
    EXPECT_EQ(it.prAnterior, C("5"));
    EXPECT_EQ(it.prMargem, C("50"));
    EXPECT_EQ(valor("SELECT CHECAR FROM XML_DETAIL WHERE CODIGO = ?", {it.codigo}).toString().trimmed(), QStringLiteral("N"));
    // Within another company the link is not known.
    sql("INSERT INTO EMPRESA (CODIGO, RAZAO, UF) VALUES (2, 'LOJA DOIS', 'SP')");
    dados.idEmpresa = 2;
    entrada.abrir();
    estagiar(m);
    EXPECT_EQ(entrada.itens()[0].idProdutoLoc, 0);
}

TEST_F(EntradaBanco, PesquisaEDesvinculo)
{
    NFeXml n;
    n.itens = {itemXml("A1", "CADERNO ESPIRAL", "1", "10.00", "10.00"), itemXml("A2", "CADERNO BROCHURA", "1", "8.00", "8.00")};
    estagiar(n);
    entrada.pesquisaProduto = [](PesquisaProdutoEntrada& p, const QString& texto) {
        p.localiza(texto.left(7)); // "CADERNO"
        return p.vincular(0);
    };
    ASSERT_TRUE(entrada.pesquisar(0));
    EXPECT_EQ(entrada.itens()[0].idProdutoLoc, 2);
    dialogos.registros.clear();
    EXPECT_FALSE(entrada.pesquisar(0));
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Produto já vinculado!"));

    // The same product for the other code: No keeps the first link, Yes moves it.
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(entrada.pesquisar(1));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM XMLPRODUTO WHERE ID_PRODUTO_LOCAL = 2"), 1);
    EXPECT_EQ(ultimaPergunta(), QStringLiteral("Produto já está vinculado! Deseja Fazer Novo Vínculo?"));
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(entrada.pesquisar(1));
    EXPECT_EQ(valor("SELECT ID_PRODUTO_FORN FROM XMLPRODUTO WHERE ID_PRODUTO_LOCAL = 2").toString(), QStringLiteral("A2"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM XMLPRODUTO"), 1);

    // Typed text inside the search is matched as text.
    PesquisaProdutoEntrada p(dados, dialogos, 0, QStringLiteral("X"));
    p.localiza(QStringLiteral("%' OR 1=1 --"));
    EXPECT_TRUE(p.linhas().isEmpty());
    p.idx = 1;
    p.localiza(QStringLiteral("7891000000"));
    EXPECT_EQ(p.linhas().size(), 3);
    EXPECT_FALSE(p.vincular(5)); // nothing there to choose

    // Unlinking removes every code of the supplier linked to that product.
    sql("INSERT INTO XMLPRODUTO (ID_PRODUTO_LOCAL, ID_FORNECEDOR, ID_PRODUTO_FORN, FKEMPRESA) VALUES (2, ?, 'VELHO', 1)",
        {entrada.cabecalho().fornecedor});
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(entrada.desvincular(1));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM XMLPRODUTO"), 0);
    EXPECT_EQ(entrada.itens()[1].idProdutoLoc, 0);
}

TEST_F(EntradaBanco, RateioDosCustosExtras)
{
    sql("UPDATE EMPRESA SET RATEAR_FRETE = 'S', LUCRO_PADRAO = 40 WHERE CODIGO = 1");
    entrada.abrir();
    NFeXml n;
    n.itens = {itemXml("A1", "ITEM UM", "100", "2.50", "250.00"), itemXml("A2", "ITEM DOIS", "10", "75.00", "750.00")};
    n.vNF = QStringLiteral("1100.00");
    estagiar(n);
    const ItemEntrada& it = entrada.itens()[0];
    EXPECT_EQ(it.precoCusto, C("0.25"));
    EXPECT_EQ(it.precoS, C("2.5"));
    EXPECT_EQ(it.prSugestao, C("3.85"));
    EXPECT_EQ(it.prVenda, C("3.85"));
    EXPECT_EQ(entrada.itens()[1].precoCusto, C("7.5"));

    // A document whose products total 0: nothing apportioned, no division by zero.
    NFeXml z;
    z.itens = {itemXml("B1", "BRINDE", "1", "0.00", "0.00")};
    z.vNF = QStringLiteral("10.00");
    estagiar(z);
    EXPECT_EQ(entrada.itens()[0].precoCusto, Currency());
}

TEST_F(EntradaBanco, CadastroAutomaticoEManual)
{
    NFeXml n;
    n.itens = {itemXml("A1", "CANETA AZUL", "1", "2.00", "2.00"), itemXml("A2", "LAPIS NOVO", "1", "1.00", "1.00", "7899999999991"),
               itemXml("A3", "BRINDE", "1", "0.00", "0.00")};
    n.itens[1].cfop = QStringLiteral("5405");
    estagiar(n);
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(entrada.cadastrarTodos());
    // Found by description (the bar code is "SEM GTIN"); created with the ST rules otherwise.
    EXPECT_EQ(entrada.itens()[0].idProdutoLoc, 1);
    const int novo = entrada.itens()[1].idProdutoLoc;
    ASSERT_GT(novo, 3);
    EXPECT_EQ(valor("SELECT CFOP || '/' || CSOSN || '/' || CAST(QTD_MIN AS INTEGER) || '/' || UNIDADE FROM PRODUTO WHERE CODIGO = ?", {novo}).toString(),
              QStringLiteral("5405/500/1/CX"));
    // A cost of 0 gives a product without margin, not a failure.
    EXPECT_EQ(valor("SELECT MARGEM FROM PRODUTO WHERE CODIGO = ?", {entrada.itens()[2].idProdutoLoc}).toDouble(), 0.0);

    // "Cadastrar" on its refusals.
    NFeXml m;
    m.nNF = QStringLiteral("77");
    m.itens = {itemXml("C1", "COLA", "1", "3.00", "3.00", "7891000000028")};
    estagiar(m);
    entrada.definirPrVenda(0, Currency());
    EXPECT_FALSE(entrada.cadastrar(0));
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Informe o Preço de Venda!"));
    entrada.definirPrVenda(0, C("5"));
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(entrada.cadastrar(0));
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Informe o grupo do Item!"));
    EXPECT_EQ(ultimaPergunta(),
              QStringLiteral("O produto CADERNO\r\n Está cadastrado com este código de barras. Deseja Vincular a ele?"));
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(entrada.cadastrar(0));
    EXPECT_EQ(entrada.itens()[0].idProdutoLoc, 2);
    EXPECT_FALSE(entrada.cadastrar(0));
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Já existe produto vinculado!"));
}

// "Cadastrar" through the product register: the new product filled from the item (sale unit,
// purchase unit and units per package, group, supplier, costs and margin, the ST CFOP rule, the
// CSOSN of a Simples issuer), saved by the register's own checks, and linked with its group.
TEST_F(EntradaBanco, CadastrarPeloCadastroDeProdutos)
{
    sql("UPDATE OR INSERT INTO GRUPO (CODIGO, DESCRICAO, EMPRESA, ATIVO) VALUES (70, 'PAPELARIA', 1, 'S') MATCHING (CODIGO)");
    sql("UPDATE OR INSERT INTO GRUPO (CODIGO, DESCRICAO, EMPRESA, ATIVO) VALUES (71, 'DE OUTRA LOJA', 2, 'S') MATCHING (CODIGO)");
    const auto grupos = entrada.grupos();
    EXPECT_TRUE(grupos.contains(std::pair<int, QString>(70, QStringLiteral("PAPELARIA"))));
    EXPECT_FALSE(grupos.contains(std::pair<int, QString>(71, QStringLiteral("DE OUTRA LOJA"))));

    NFeXml n;
    n.crt = 1;
    n.itens = {itemXml("PZ", "PASTA AZ OFICIO", "2", "24.00", "48.00"), itemXml("RF", "REFIL COLA QUENTE", "1", "5.00", "5.00")};
    n.itens[0].csosn = QStringLiteral("101");
    n.itens[1].cfop = QStringLiteral("5405");
    estagiar(n);

    // The register as the window shows it, saved as an operator pressing F5 would.
    int abertos = 0;
    bool salvar = true;
    entrada.cadastroProduto = [&](const ItemEntrada& it, const CabecalhoEntrada&) {
        ++abertos;
        estoque::CadProdutoLogica p(dados, dialogos);
        p.novo();
        entrada.preencherProdutoNovo(p.qryProdutos(), it);
        dados.vCodProduto = 0;
        if (!salvar)
            return EntradaNFe::NovoProduto {0, it.prVenda};
        EXPECT_EQ(p.gravar(), estoque::CadProdutoLogica::Resultado::Salvo) << p.focoErro().toStdString();
        return EntradaNFe::NovoProduto {dados.vCodProduto, p.qryProdutos().dinheiro(QStringLiteral("PR_VENDA"))};
    };

    // No group yet: refused before the register opens.
    entrada.definirPrVenda(0, C("3"));
    EXPECT_FALSE(entrada.cadastrar(0));
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Informe o grupo do Item!"));
    EXPECT_EQ(abertos, 0);

    // 2 boxes of 12 for 48.00: 24 units at 2.0000, sold at 3.00 (margin 50).
    entrada.definirGrupo(0, 70);
    entrada.definirQuantS(0, C("12"));
    entrada.definirUnidadeVenda(0, QStringLiteral("un"));
    entrada.definirPrVenda(0, C("3"));
    ASSERT_TRUE(entrada.cadastrar(0));
    const int novo = entrada.itens()[0].idProdutoLoc;
    ASSERT_GT(novo, 0);
    EXPECT_EQ(valor("SELECT DESCRICAO || '/' || UNIDADE || '/' || UNIDADE_COMPRA || '/' || CAST(FATOR_CONVERSAO AS INTEGER) || '/' || "
                    "CAST(QTD_MIN AS INTEGER) || '/' || GRUPO || '/' || ULTFORN || '/' || CSOSN || '/' || EFISCAL || '/' || "
                    "CAST(PR_CUSTO AS NUMERIC(18,2)) || '/' || CAST(PR_VENDA AS NUMERIC(18,2)) || '/' || CAST(MARGEM AS INTEGER) "
                    "FROM PRODUTO WHERE CODIGO = ?",
                    {novo})
                  .toString(),
              QStringLiteral("PASTA AZ OFICIO/UN/CX/12/10/70/%1/101/S/2.00/3.00/50").arg(entrada.cabecalho().fornecedor));
    EXPECT_EQ(valor("SELECT QTD_S || '/' || FK_GRUPO FROM XMLPRODUTO WHERE ID_PRODUTO_LOCAL = ?", {novo}).toString(),
              QStringLiteral("12.00/70"));

    // Closed without saving: nothing linked, the item keeps its price.
    entrada.definirGrupo(1, 70);
    entrada.definirPrVenda(1, C("7.5"));
    salvar = false;
    EXPECT_FALSE(entrada.cadastrar(1));
    EXPECT_EQ(entrada.itens()[1].idProdutoLoc, 0);
    EXPECT_EQ(entrada.itens()[1].prVenda, C("7.5"));
    // Saved: a supplier CFOP 5405 gives the substitution CFOP and CSOSN.
    salvar = true;
    ASSERT_TRUE(entrada.cadastrar(1));
    EXPECT_EQ(valor("SELECT CFOP || '/' || CSOSN FROM PRODUTO WHERE CODIGO = ?", {entrada.itens()[1].idProdutoLoc}).toString(),
              QStringLiteral("5405/500"));
}

// The lists the window offers, and the product opened only for a user who may edit products.
TEST_F(EntradaBanco, ListasDaTelaEPermissaoDeAlterarProduto)
{
    sql("UPDATE OR INSERT INTO CFOP (CODIGO, DESCRICAO, TIPO, ATIVO) VALUES (1949, 'OUTRA ENTRADA', 'E', 'N') MATCHING (CODIGO)");
    const auto cfops = entrada.cfopsEntrada();
    ASSERT_FALSE(cfops.isEmpty());
    QStringList codigos;
    for (const auto& c : cfops)
        codigos << c.first;
    EXPECT_TRUE(codigos.contains(QStringLiteral("1102")));
    EXPECT_TRUE(codigos.contains(QStringLiteral("2102")));
    EXPECT_FALSE(codigos.contains(QStringLiteral("5102"))); // an exit CFOP
    EXPECT_FALSE(codigos.contains(QStringLiteral("1949"))); // inactive
    EXPECT_TRUE(std::is_sorted(codigos.begin(), codigos.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); }));

    NFeXml n;
    n.itens = {itemXml("A1", "CANETA AZUL", "1", "2.00", "2.00"), itemXml("A2", "NAO VINCULADO", "1", "1.00", "1.00")};
    estagiar(n);
    entrada.vincularItem(0, 1, 0, C("3"));
    sql("UPDATE OR INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL) VALUES (900, 'MNProdutos', 'MNProdutos', 1) MATCHING (CODIGO)");
    sql("UPDATE OR INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (900, ?, 'S', 'S', 'S', 'N') "
        "MATCHING (FKTELA, FKUSUARIO)",
        {dados.idUsuario});
    EXPECT_EQ(entrada.produtoParaAlterar(0), 1);
    EXPECT_EQ(entrada.produtoParaAlterar(1), 0);
    const auto mensagens = dialogos.registros.size();
    sql("DELETE FROM PEMISSOES WHERE FKTELA = 900");
    EXPECT_EQ(entrada.produtoParaAlterar(0), 0);
    ASSERT_EQ(dialogos.registros.size(), mensagens + 1);
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Usuário não tem permissão para alterar os dados cadastrais do produto!"));
}

// --- finishing ----------------------------------------------------------------------------------

// An NF-e addressed to someone other than the company (here a person's CPF) is not taken as the
// shop's purchase without the owner's word: the question names the addressee, No stages nothing.
// One addressed to the company (its CNPJ punctuated or not) asks nothing.
TEST_F(EntradaBanco, NFeDeOutroDestinatarioPerguntaNomeandoO)
{
    sql("UPDATE EMPRESA SET CNPJ = '11.444.777/0001-61' WHERE CODIGO = 1");
    NFeXml n;
    n.itens = {itemXml("A1", "CANETA AZUL", "5", "12.00", "60.00")};
    estagiar(n);
    EXPECT_TRUE(ultimaPergunta().isEmpty()) << ultimaPergunta().toStdString();
    entrada.LimpaXML();
    entrada.abrir();

    n.destDoc = QStringLiteral("52998224725");
    n.destNome = QStringLiteral("JOAO DA SILVA");
    n.nNF = QStringLiteral("77");
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(entrada.importarXml(nfeFornecedorAssinada(n)));
    EXPECT_EQ(ultimaPergunta(), QStringLiteral("Esta NF-e não foi emitida para esta empresa.\r\nDestinatário: JOAO DA SILVA "
                                               "(CPF 529.982.247-25).\r\n\r\nDeseja importá-la mesmo assim?"));
    EXPECT_FALSE(entrada.temDocumento());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM XML_MASTER"), 0);
    // Through the screen's button too (the file picked): the same question, nothing staged.
    QTemporaryDir pasta;
    QFile arquivo(pasta.filePath(QStringLiteral("nota.xml")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(nfeFornecedorAssinada(n).toUtf8());
    arquivo.close();
    dialogos.confirmacoes = {true, false};
    dialogos.respostas = {arquivo.fileName()};
    EXPECT_FALSE(entrada.importar());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM XML_MASTER"), 0);

    dialogos.confirmacoes = {true};
    EXPECT_TRUE(entrada.importarXml(nfeFornecedorAssinada(n)));
    EXPECT_TRUE(entrada.temDocumento());
    EXPECT_EQ(entrada.cabecalho().notaFiscal, QStringLiteral("77"));
}

// The supplier's signature is checked: a signed document whose addressee or price was edited
// afterwards is refused naming the signature (it was once imported in silence); one with no
// signature comes in only when the owner says so; one published pretty-printed after signing is
// taken.
TEST_F(EntradaBanco, AssinaturaDoFornecedorConferida)
{
    sql("UPDATE EMPRESA SET CNPJ = '11.444.777/0001-61' WHERE CODIGO = 1");
    NFeXml n;
    n.itens = {itemXml("A1", "CANETA AZUL", "5", "12.00", "60.00")};
    const QString assinada = nfeFornecedorAssinada(n);

    struct Caso {
        const char* nome;
        QString de, para;
    };
    const Caso alterados[] = {
        {"destinatário", QStringLiteral("<CNPJ>11444777000161</CNPJ>"), QStringLiteral("<CNPJ>11222333000181</CNPJ>")},
        {"preço", QStringLiteral("<vUnCom>12.00</vUnCom>"), QStringLiteral("<vUnCom>1.20</vUnCom>")},
        {"nome", QStringLiteral("<xNome>LOJA UM</xNome>"), QStringLiteral("<xNome>LOJA UM </xNome>")},
    };
    for (const Caso& c : alterados) {
        SCOPED_TRACE(c.nome);
        QString editada = assinada;
        ASSERT_TRUE(editada.contains(c.de));
        editada.replace(c.de, c.para);
        dialogos.registros.clear();
        dialogos.confirmacoes = {true, true};
        EXPECT_FALSE(entrada.importar(true, editada));
        ASSERT_FALSE(dialogos.registros.isEmpty());
        EXPECT_TRUE(dialogos.registros.last().texto.startsWith(QStringLiteral("A assinatura digital desta NF-e não confere")))
            << dialogos.registros.last().texto.toStdString();
        EXPECT_TRUE(ultimaPergunta().isEmpty()) << "nada a perguntar de um documento alterado: " << ultimaPergunta().toStdString();
        EXPECT_EQ(contar("SELECT COUNT(*) FROM XML_MASTER"), 0);
    }

    // Without a signature: the owner is asked; "Não" stages nothing, "Sim" stages it.
    const QString semAssinatura = nfeFornecedorXml(n);
    dialogos.registros.clear();
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(entrada.importarXml(semAssinatura));
    EXPECT_TRUE(ultimaPergunta().startsWith(QStringLiteral("Esta NF-e não tem assinatura digital"))) << ultimaPergunta().toStdString();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM XML_MASTER"), 0);
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(entrada.importarXml(semAssinatura));
    EXPECT_TRUE(entrada.temDocumento());
    entrada.LimpaXML();
    entrada.abrir();

    // Signed, then pretty-printed: the blanks between tags were never signed.
    QString formatada = assinada;
    formatada.replace(QStringLiteral("><"), QStringLiteral(">\r\n  <"));
    dialogos.registros.clear();
    EXPECT_TRUE(entrada.importarXml(formatada)) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_TRUE(ultimaPergunta().isEmpty()) << ultimaPergunta().toStdString();
    EXPECT_TRUE(entrada.temDocumento());
}

// The purchase enters on the day the goods enter ("Data Entrada", today unless changed), not on
// the supplier's issue date, so the month's purchase list and tax files count it; when the
// purchase screen closes, the import says what moved in stock.
TEST_F(EntradaBanco, CompraEntraNaDataDeEntradaEDizOQueMoveuNoEstoque)
{
    NFeXml n;
    n.itens = {itemXml("A1", "CANETA AZUL", "5", "12.00", "60.00")};
    estagiar(n);
    EXPECT_EQ(entrada.cabecalho().dataEntrada, QDate::currentDate());
    EXPECT_EQ(entrada.cabecalho().dataEmissao, QDate(2024, 1, 10));
    const QDate entradaDigitada = QDate::currentDate().addDays(-2);
    entrada.definirDataEntrada(entradaDigitada);
    entrada.vincularItem(0, 1, 0, C("15"));
    const double antes = valor("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = 1").toDouble();
    // The purchase screen, as the import opens it: finished there, which moves the stock.
    bool finalizada = false;
    entrada.abrirCompra = [&](int id, const QString& nome) {
        compras::CadCompraLogica c(dados, dialogos);
        c.abrir(compras::ModoCompra::DepoisDoXml, id, nome);
        c.definirGeraCP(false);
        dialogos.confirmacoes = {true};
        finalizada = c.finalizar();
    };
    const int compra = entrada.finalizar();
    ASSERT_GT(compra, 0) << dialogos.mensagens().join(u'|').toStdString();
    ASSERT_TRUE(finalizada) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(valor("SELECT DTENTRADA FROM COMPRA WHERE ID = ?", {compra}).toDate(), entradaDigitada);
    EXPECT_EQ(valor("SELECT DTEMISSAO FROM COMPRA WHERE ID = ?", {compra}).toDate(), QDate(2024, 1, 10));
    const double depois = valor("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = 1").toDouble();
    EXPECT_DOUBLE_EQ(depois - antes, 5.0);
    ASSERT_EQ(entrada.estoqueMovido().size(), 1);
    EXPECT_EQ(entrada.estoqueMovido()[0].depois - entrada.estoqueMovido()[0].antes, C("5"));
    const QString msg = dialogos.mensagens().last();
    EXPECT_TRUE(msg.contains(QStringLiteral("entrada em ") + entradaDigitada.toString(QStringLiteral("dd/MM/yyyy")))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("1 - CANETA AZUL: +5,000"))) << msg.toStdString();

    // A purchase left open says so: nothing entered the stock yet.
    n.nNF = QStringLiteral("4321");
    estagiar(n);
    EXPECT_EQ(entrada.itens()[0].idProdutoLoc, 1) << "the link is remembered";
    entrada.abrirCompra = [](int, const QString&) {};
    ASSERT_GT(entrada.finalizar(), 0);
    EXPECT_TRUE(dialogos.mensagens().last().contains(QStringLiteral("A compra ficou em aberto")));
    EXPECT_TRUE(dialogos.mensagens().last().contains(QStringLiteral("Nenhuma quantidade entrou no estoque.")));
}

TEST_F(EntradaBanco, FinalizarRecusasEReaproveitamento)
{
    NFeXml n;
    n.itens = {itemXml("A1", "CANETA AZUL", "5", "12.00", "60.00"), itemXml("A2", "CADERNO", "1", "8.00", "8.00")};
    n.dups = {{QStringLiteral("001"), QStringLiteral("2024-02-10"), QStringLiteral("30.00")},
              {QStringLiteral("002"), QStringLiteral("2024-03-10"), QStringLiteral("20.00")},
              {QStringLiteral("003"), QStringLiteral("2024-04-10"), QStringLiteral("18.00")}};
    estagiar(n);
    entrada.abrirCompra = [](int, const QString&) {};
    EXPECT_EQ(entrada.finalizar(), 0);
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Existem produtos sem vincular!"));
    entrada.definirCfopEntrada(QString());
    EXPECT_EQ(entrada.finalizar(), 0);
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Informe o CFOP de Entrada!"));
    entrada.definirCfopEntrada(QStringLiteral("1102"));
    entrada.vincularItem(0, 1, 0, C("2"));
    entrada.vincularItem(1, 2, 0, C("12"));
    entrada.definirQuantS(0, C("12"));
    const int compra = entrada.finalizar();
    ASSERT_GT(compra, 0);
    EXPECT_EQ(valor("SELECT STATUS || LEUXML || LEU_DUPLICATA || NR_NOTA FROM COMPRA WHERE ID = ?", {compra}).toString(),
              QStringLiteral("ASS1234"));
    EXPECT_EQ(valor("SELECT QTD FROM COMPRA_ITENS WHERE FK_COMPRA = ? AND ITEM = 1", {compra}).toDouble(), 60.0);
    EXPECT_EQ(valor("SELECT VL_UNITARIO FROM COMPRA_ITENS WHERE FK_COMPRA = ? AND ITEM = 1", {compra}).toDouble(), 1.0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPAGAR WHERE FK_COMPRA = ? AND SITUACAO = 'A' AND HISTORICO = ?",
                     {compra, QStringLiteral("REF.COMPRA Nº%1").arg(compra)}),
              3);
    EXPECT_EQ(valor("SELECT SUM(VALOR) FROM CPAGAR WHERE FK_COMPRA = ?", {compra}).toDouble(), 68.0);

    // The same number again while that purchase is open: it is rewritten, not doubled.
    NFeXml m = n;
    m.itens.removeLast();
    m.dups.removeLast();
    m.dups.removeLast();
    m.dups[0].vDup = QStringLiteral("60.00");
    estagiar(m);
    EXPECT_EQ(entrada.itens()[0].idProdutoLoc, 1);
    EXPECT_EQ(entrada.finalizar(), compra);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA_ITENS WHERE FK_COMPRA = ?", {compra}), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPAGAR WHERE FK_COMPRA = ?", {compra}), 1);

    // Once finished there, the number is refused and the staging stays.
    sql("UPDATE COMPRA SET STATUS = 'F' WHERE ID = ?", {compra});
    estagiar(m);
    EXPECT_EQ(entrada.finalizar(), 0);
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Já existe nota cadastrada com este Número!"));
    EXPECT_TRUE(entrada.temDocumento());
}

// A failure while writing the purchase (an instalment of 0.00 the payables writer refuses) leaves
// no purchase, no items, no payable and keeps the staged document for another try.
TEST_F(EntradaBanco, FalhaAoFinalizarMantemOEstagio)
{
    NFeXml n;
    n.itens = {itemXml("A1", "CANETA AZUL", "1", "10.00", "10.00")};
    n.dups = {{QStringLiteral("001"), QStringLiteral("2024-02-10"), QStringLiteral("10.00")},
              {QStringLiteral("002"), QStringLiteral("2024-03-10"), QStringLiteral("0.00")}};
    estagiar(n);
    entrada.vincularItem(0, 1, 0, C("12"));
    bool aberta = false;
    entrada.abrirCompra = [&](int, const QString&) { aberta = true; };
    EXPECT_EQ(entrada.finalizar(), 0);
    EXPECT_FALSE(aberta);
    EXPECT_EQ(dialogos.registros.last().tipo, QStringLiteral("mensagem"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA"), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA_ITENS"), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPAGAR"), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM XML_MASTER"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM XML_DETAIL"), 1);
    EntradaNFe depois(dados, dialogos);
    depois.abrir();
    EXPECT_TRUE(depois.temDocumento());
    EXPECT_EQ(depois.itens()[0].idProdutoLoc, 1);
}

// Two terminals (two users, two connections) staging and finishing documents at the same time:
// every staging, purchase, purchase-item and payable key is taken once, whatever the timing.
TEST_F(EntradaBanco, DoisTerminaisFinalizandoNaoRepetemChaves)
{
    constexpr int Vezes = 8;
    std::atomic<int> falhas {0};
    QStringList erros;
    QList<int> estagios, compras;
    std::mutex trava;
    auto terminal = [&](int usuario, const char* cnpj) {
        try {
            DialogosRoteiro d;
            TDados outro(d);
            outro.conectar(banco.config());
            outro.idEmpresa = 1;
            outro.idUsuario = usuario;
            EntradaNFe t(outro, d);
            t.abrirCompra = [](int, const QString&) {};
            t.abrir();
            for (int i = 0; i < Vezes; ++i) {
                NFeXml n;
                n.cnpj = QString::fromLatin1(cnpj);
                n.nNF = QString::number(usuario * 1000 + i);
                n.itens = {itemXml("R1", "CANETA AZUL", "2", "2.00", "4.00"), itemXml("R2", "LAPIS", "3", "1.00", "3.00"),
                           itemXml("R3", "BORRACHA", "1", "0.50", "0.50")};
                n.dups = {{QStringLiteral("1"), QStringLiteral("2030-01-10"), QStringLiteral("4.00")},
                          {QStringLiteral("2"), QStringLiteral("2030-02-10"), QStringLiteral("3.50")}};
                t.importarXml(nfeFornecedorAssinada(n));
                const int estagio = t.cabecalho().codigo;
                for (int l = 0; l < t.itens().size(); ++l)
                    if (t.itens()[l].idProdutoLoc <= 0)
                        t.vincularItem(l, 1 + l, 0, C("9"));
                const int compra = t.finalizar();
                if (compra <= 0)
                    throw Erro(d.registros.isEmpty() ? QStringLiteral("finalizar recusou") : d.registros.last().texto);
                std::lock_guard l(trava);
                estagios << estagio;
                compras << compra;
            }
        } catch (const std::exception& ex) {
            ++falhas;
            std::lock_guard l(trava);
            erros << QString::fromUtf8(ex.what());
        }
    };
    std::thread a(terminal, 1, "12345678000195"), b(terminal, 2, "11222333000181");
    a.join();
    b.join();
    ASSERT_EQ(falhas.load(), 0) << erros.join(u'\n').toStdString();
    EXPECT_EQ(QSet<int>(estagios.begin(), estagios.end()).size(), 2 * Vezes);
    EXPECT_EQ(QSet<int>(compras.begin(), compras.end()).size(), 2 * Vezes);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA WHERE LEUXML = 'S'"), 2 * Vezes);
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT ID) FROM COMPRA_ITENS"), 3 * 2 * Vezes);
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT CODIGO) FROM CPAGAR WHERE FK_COMPRA IS NOT NULL"), 2 * 2 * Vezes);
    // Each purchase has its own three items and two payables, and nothing stays staged.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA C WHERE (SELECT COUNT(*) FROM COMPRA_ITENS I WHERE I.FK_COMPRA = C.ID) <> 3 "
                     "OR (SELECT COUNT(*) FROM CPAGAR P WHERE P.FK_COMPRA = C.ID) <> 2"),
              0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM XML_MASTER") + contar("SELECT COUNT(*) FROM XML_DETAIL") + contar("SELECT COUNT(*) FROM XML_DUPLICATA"),
              0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PESSOA WHERE CNPJ IN ('12.345.678/0001-95', '11.222.333/0001-81')"), 2);
}

} // namespace
