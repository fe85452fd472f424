/*
 * Fills a freshly migrated database with the simulated shop: the company and its issuing settings,
 * the terminals, the products with their opening stock, the customers, and what the back office
 * needs. The entry point reads the certificate and makes the output folders first, then runs the
 * five builders in one transaction, in a fixed order, because later ones update or refer to rows
 * of earlier ones. Most codes and quantities come from the formulas in loja.h, so other parts of
 * the program can work them out without reading these tables. The rows use fixed codes and mostly
 * plain INSERTs, so the shop is meant to be built once per database.
 */
#include "program/dia/montagem.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "program/dia/loja.h"

#include <QDir>
#include <QFile>

namespace quorel::dia {

// Digits only, as the suppliers' XML needs it. The company row in montarEmpresa holds the same
// number with punctuation, written as a literal; the two must change together.
QString cnpjLoja()
{
    return QStringLiteral("06157250000116");
}

namespace {

// Expects the 11 bare digits that cpfCliente returns: customer 1 has 12345600110, stored as
// 123.456.001-10. Nothing checks the length; a shorter text would leave gaps between the
// separators.
QString formatarCpf(const QString& c)
{
    return QStringLiteral("%1.%2.%3-%4").arg(c.mid(0, 3), c.mid(3, 3), c.mid(6, 3), c.mid(9, 2));
}

// Cuts the 14 digits into groups of 2, 3, 3, 4 and 2: supplier 1 has 33100207000197, stored as
// 33.100.207/0001-97. The XML of the same supplier carries the bare digits.
QString formatarCnpj(const QString& c)
{
    return QStringLiteral("%1.%2.%3/%4-%5").arg(c.mid(0, 2), c.mid(2, 3), c.mid(5, 3), c.mid(8, 4), c.mid(12, 2));
}

// Writes the rows that the rest of the shop hangs on, with company code 1 repeated as a literal in
// the other builders. The payment methods here are cash, cards and store credit; the bank slip is
// added by montarRetaguarda, which also completes the company row.
void montarEmpresa(TDados& d, const OpcoesMontagem& o, const QByteArray& pfx)
{
    TConexao& c = d.Conexao;
    // The values 10, 5, 6 and 13 name the general cash account and the chart entries for opening,
    // sales and card fee, all inserted further down. Renumbering one of those rows means changing
    // it here as well.
    c.executar(QStringLiteral(
        "INSERT INTO EMPRESA (CODIGO, FANTASIA, RAZAO, CNPJ, IE, FONE, CEP, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CIDADE, ID_CIDADE, UF, "
        "ID_UF, CRT, INFORMAR_GTIN, RESPONSAVEL_TECNICO, ID_CAIXA_GERAL, ID_PLANO_ABERTURA, ID_PLANO_VENDA, ID_PLANO_TAXA_CARTAO, "
        "EXCLUI_PDV, CAIXA_RAPIDO, BLOQUEAR_PRECO, DESCONTO_ITEM_PDV, EXIBE_RESUMO_CAIXA, EXIBE_ESTOQUE_FISCAL, PAGAMENTO_DINHEIRO, "
        "HABILITA_DESCONTO_PDV, HABILITA_ACRESCIMO, LANCAR_CARTAO_CR, TIPO, BLOQUEAR_ESTOQUE_NEGATIVO) "
        "VALUES (1, 'MERCEARIA SAO JOAO', 'MERCEARIA SAO JOAO LTDA', '06.157.250/0001-16', '062.307.904/0081', '(31) 3333-4444', "
        "'30130000', 'RUA DAS FLORES', '100', 'LOJA 2', 'CENTRO', 'BELO HORIZONTE', 3106200, 'MG', 31, 3, 'N', 'N', 10, 5, 6, 13, "
        "'N', 'N', 'N', 'S', 'S', 'S', 'S', 'S', 'N', 'N', 'JURÍDICA', 'S')"));
    // The 14 placeholders are filled by position, so a column added with a placeholder needs its
    // value at the same place in the list. The CSC and the certificate's password pass through
    // TDados::Crypt before they are stored, while the certificate goes in as the bytes read from
    // the file. The folders are the ones montarLoja creates, with a separate set for NF-e. Default
    // customer 1 and default seller 2 are inserted below.
    c.executar(QStringLiteral(
                   "INSERT INTO VENDAS_PARAMETROS (EMPRESA, CLIENTE_PADRAO, VENDEDOR_PADRAO, AMBIENTE, TIPO_EMISSAO, CRYPTLIB, HTTPLIB, "
                   "XMLSIGN, SSL_TIPO, VERSAONFE, VERSAOQRCODE, VERSAODF, IDTOKEN, TOKEN, UF, FORMATOALERTA, AGUARDAR, TENTATIVAS, "
                   "INTERVALO, TIPO_APLICATIVO, LITERAL, VISUALIZAR, SALVARSOAP, AJUSTARAUTO, PATHSCHEMAS, PATHSALVAR, "
                   "PATHNFE, PATHINUTI, PATHEVENTO, PATHPDF, CERTFICADO_DADOS_PFX, SENHACERTIFICADO, "
                   "PATHSCHEMAS_NFE, PATHSALVARNFE, PATHENVIADA_NFE, PATHINUTI_NFE, PATHEVENTO_NFE, FORMAEMISSAO) "
                   "VALUES (1, 1, 2, 1, 4, '3', '2', '4', 5, 3, 2, 3, '1', ?, 'MG', "
                   "'TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.', 0, 3, 1, 'N', 'N', 'N', 'N', 'N', ?, ?, ?, ?, ?, ?, ?, ?, "
                   "?, ?, ?, ?, ?, 0)"),
               {TDados::Crypt(QStringLiteral("C"), o.csc), o.schemas, QString(o.pastaSaida + QStringLiteral("/xml")),
                QString(o.pastaSaida + QStringLiteral("/enviadas")), QString(o.pastaSaida + QStringLiteral("/inutilizacao")),
                QString(o.pastaSaida + QStringLiteral("/evento")), QString(o.pastaSaida + QStringLiteral("/pdf")), pfx,
                TDados::Crypt(QStringLiteral("C"), o.senhaPfx), o.schemas, QString(o.pastaSaida + QStringLiteral("/nfe-xml")),
                QString(o.pastaSaida + QStringLiteral("/nfe-enviadas")), QString(o.pastaSaida + QStringLiteral("/nfe-inutilizacao")),
                QString(o.pastaSaida + QStringLiteral("/nfe-evento"))});
    // An UPDATE without a condition: it changes the rows the database already has, and does
    // nothing if CONFIG is empty.
    c.executar(QStringLiteral("UPDATE CONFIG SET FONE1 = '(11)4000-1234', SITE = 'www.quorel.com.br'"));
    // The code is the NCM that montarProdutos gives to every product and that the suppliers' notes
    // carry, so one row covers all the goods.
    c.executar(QStringLiteral("INSERT INTO IBPT (CODIGO, DESCRICAO, NACIONALFEDERAL, IMPORTADOSFEDERAL, ESTADUAL, MUNICIPAL) "
                              "VALUES ('10063021', 'ARROZ', '4,20', '13.45', '18', '0')"));
    // The descriptions are read as UTF-8 because one has an accented letter; Latin-1 would garble
    // it. Codes 8, 9, 11, 12 and 14 to 16 are taken by montarRetaguarda, so a new entry here must
    // avoid them.
    for (const auto& [codigo, descricao, dc] : {std::tuple {5, "ABERTURA DE CAIXA", "C"}, std::tuple {6, "VENDAS DE MERCADORIA", "C"},
                                                std::tuple {7, "SANGRIA E SUPRIMENTO", "D"}, std::tuple {13, "TAXA DE CARTÃO", "D"}})
        c.executar(QStringLiteral("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (?, ?, ?)"),
                   {codigo, QString::fromUtf8(descricao), QString::fromLatin1(dc)});
    // The literal 10 is kContaGeral, and the cash payment method below names it again as its
    // destination account.
    c.executar(QStringLiteral("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, SITUACAO, LOTE, EMPRESA) "
                              "VALUES (10, 'CAIXA GERAL', 'C', 'S', NULL, 0, 1)"));
    c.executar(QStringLiteral("INSERT INTO VENDEDORES (CODIGO, NOME) VALUES (2, 'BALCAO')"));
    // Card fees are zero: a card's receivable is then the amount paid with it.
    c.executar(QStringLiteral("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, ATIVO, GERACR, FKCONTADESTINO) "
                              "VALUES (?, 'DINHEIRO', 'D', 'S', 'X', 10)"),
               {kDinheiro});
    c.executar(QStringLiteral("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO, PARCELAS, INTERVALO, TAXA, DIAS) "
                              "VALUES (?, 'CARTAO CREDITO', 'C', 'R', 'S', 3, 30, 0, 30)"),
               {kCartaoCredito});
    // Like the credit card, store credit splits into three instalments 30 days apart, but this row
    // sets no fee and no DIAS.
    c.executar(QStringLiteral("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO, PARCELAS, INTERVALO) "
                              "VALUES (?, 'CREDIARIO', 'F', 'R', 'S', 3, 30)"),
               {kCrediario});
    c.executar(QStringLiteral("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO, PARCELAS, INTERVALO, TAXA, DIAS) "
                              "VALUES (?, 'CARTAO DEBITO', 'E', 'R', 'S', 1, 0, 0, 1)"),
               {kCartaoDebito});
    // Person 1 is the default customer set in VENDAS_PARAMETROS. The other people start at 501,
    // 1001 and 1101, so the codes do not meet.
    c.executar(QStringLiteral("INSERT INTO PESSOA (CODIGO, RAZAO, CLI, ATIVO, EMPRESA) VALUES (1, 'CONSUMIDOR FINAL', 'S', 'S', 1)"));
}

// Each terminal gets a user, a cash account and a settings row, with codes worked out from its
// number: terminal 3 has user 103, account 33 and the name CAIXA03. Numbers must stay below 100,
// since user 200 belongs to the back office. The printer port adds 12 characters to the output
// folder for a one-digit terminal, which leaves 38 for the folder.
void montarTerminais(TDados& d, const OpcoesMontagem& o)
{
    // With zero terminals the loop does not run and the shop is built without a counter.
    for (int n = 1; n <= o.terminais; ++n) {
        d.Conexao.executar(QStringLiteral("INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO) VALUES (?, ?, 'S')"),
                           {operadorDoTerminal(n), QStringLiteral("OPERADOR%1").arg(n)});
        d.Conexao.executar(QStringLiteral("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, SITUACAO, LOTE, EMPRESA) "
                                          "VALUES (?, ?, 'S', 'S', 'F', 0, 1)"),
                           {contaDoTerminal(n), QStringLiteral("CAIXA %1").arg(n, 2, 10, QLatin1Char('0'))});
        // The printer's port holds 50 characters: the folder must be short.
        d.Conexao.executar(
            QStringLiteral("INSERT INTO VENDAS_TERMINAIS (NOME, EH_CAIXA, PDV, RESTAURANTE, DELIVERY, USA_TEF, SERIE, TIPOIMPRESSORA, MODELO, "
                           "PORTA, VELOCIDADE, PAGINA_CODIGO, COLUNAS, L1, L2, L3, L4, QRCODE_LATERAL, LARGURA_BOBINA, IMPRIME, USAGAVETA, "
                           "NUMERACAO_INICIAL, USAR_NUMERO_INICIAL, FLAG, EXIBE_F3, EXIBE_F4, EXIBE_F5, EXIBE_F6, NVIAS) "
                           "VALUES (?, 'S', 'S', 'N', 'N', 'N', '1', '2', 'EPSON', ?, 9600, 'pc850', 48, 32, 32, 1, 1, 'N', 576, 'N', "
                           "'N', 1, 'N', NULL, 'S', 'S', 'S', 'S', 1)"),
            {nomeTerminal(n), QStringLiteral("file:%1/p%2.prn").arg(o.pastaSaida.toLower()).arg(n)});
    }
}

// Letters only: a code typed at the counter must not also match descriptions by their digits.
QString nomeDoProduto(int p)
{
    QString r;
    // Base 26 with A as zero, built from the last letter to the first: 1 is B, 26 is BA and 2000
    // is CYY. The first letter is never A, so no two products share a name. Zero would give an
    // empty name, but product codes start at 1.
    for (int n = p; n > 0; n /= 26)
        r.prepend(QChar(u'A' + n % 26));
    return r;
}

// Goes through the products in code order, and tipoProduto and tributacaoProduto decide from the
// code alone how each is sold and taxed. Each product gets its row and a matching stock document;
// kits and products sold by variant get further rows.
void montarProdutos(TDados& d)
{
    // The document numbers are reserved in one call before the loop, and product p uses entry p -
    // 1, so the list must hold kProdutos numbers.
    const QList<int> acertos = d.Numeradores(QStringLiteral("ACERTA_ESTOQUE"), kProdutos);
    for (int p = 1; p <= kProdutos; ++p) {
        const TipoProduto tipo = tipoProduto(p);
        const TributacaoProduto trib = tributacaoProduto(p);
        // Prices run from 1.00 (product 200) to 40.99 (product 199). Product 1 gets 2 * 10000 + 1
        // * 100 = 20100, which is 2.01. The last two digits are zero, so the price has whole
        // cents. The cost below is 60 % of it cut down to the cent: 1.20 for product 1.
        const Currency preco = Currency::fromRaw((1 + p % 40) * 10000 + (p % 100) * 100);
        d.Conexao.executar(
            QStringLiteral("INSERT INTO PRODUTO (CODIGO, DESCRICAO, CODBARRA, PR_VENDA, PR_CUSTO, QTD_ATUAL, QTD_FISCAL, UNIDADE, SERVICO, "
                           "ATIVO, EMPRESA, NCM, CFOP, CSTICMS, CSOSN, CSTS, CSTE, ALIQ_ICM, ALIQ_PIS, ALIQ_COF, TIPO, ORIGEM, "
                           "PRODUTO_PESADO, COMPOSICAO, GRADE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'N', 'S', 1, '10063021', ?, ?, '102', ?, "
                           "'50', ?, 1.65, 7.6, '00-MERCADORIA PARA REVENDA', 0, ?, ?, ?)"),
            {p, QString(QStringLiteral("PRODUTO ") + nomeDoProduto(p)), codigoBarras(p), preco.toString(2),
             Currency::fromRaw(preco.raw() * 6 / 10 / 100 * 100).toString(2), estoqueInicial(p).toString(3),
             estoqueInicial(p).toString(3), tipo == TipoProduto::Pesado ? QStringLiteral("KG") : QStringLiteral("UN"),
             QString::fromLatin1(trib.cfop), QString::fromLatin1(trib.cst), QString::fromLatin1(kCstPisCofins), trib.aliquota,
             tipo == TipoProduto::Pesado ? QStringLiteral("S") : QStringLiteral("N"),
             tipo == TipoProduto::Kit ? QStringLiteral("S") : QStringLiteral("N"),
             tipo == TipoProduto::Variantes ? QStringLiteral("S") : QStringLiteral("N")});
        // The opening inventory as a document: the balance a rebuild from the documents finds.
        d.Conexao.executar(QStringLiteral("INSERT INTO ACERTA_ESTOQUE (CODIGO, FKPRODUTO, E_S, DATA, QTD_A, QTD_F, TIPO, OBERVACAO, "
                                          "UNITARIO, TOTAL) VALUES (?, ?, 'E', CURRENT_DATE, ?, ?, 'A', 'ESTOQUE INICIAL', 0, 0)"),
                           {acertos.at(p - 1), p, estoqueInicial(p).toString(3), estoqueInicial(p).toString(3)});
        // Kit 50 holds one unit of product 49 and two of product 48. Components have lower codes,
        // so their rows already exist. They end in 9 or 8 and so are neither kits nor weighed, but
        // they can be sold by variant: 148 is 4 * 37 and belongs to kit 150.
        if (tipo == TipoProduto::Kit) {
            for (const auto& [componente, quantidade] : {std::pair {p - 1, 1}, std::pair {p - 2, 2}})
                d.Conexao.executar(QStringLiteral("INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE, PRECO, TOTAL) "
                                                  "VALUES (?, ?, ?, 0, 0)"),
                                   {p, componente, quantidade});
        }
        // Product 37 gets variants 371, 372 and 373 at the product's own price. Each holds 300
        // units, counted apart from the 437 on the product row. Product 1850 is a multiple of both
        // 37 and 50, but tipoProduto tests for kits first, so it has no variants.
        if (tipo == TipoProduto::Variantes) {
            for (int i = 1; i <= kVariantesPorProduto; ++i)
                d.Conexao.executar(QStringLiteral("INSERT INTO PRODUTO_GRADE (CODIGO, DESCRICAO, FK_PRODUTO, PRECO, QTD) VALUES (?, ?, ?, ?, ?)"),
                                   {codigoVariante(p, i), QStringLiteral("TAM %1").arg(i), p, preco.toString(2),
                                    estoqueInicialVariante().toString(3)});
        }
    }
    // Services take codes 3001 to 3003, at 30.00, 45.00 and 60.00. They have no stock and no
    // opening document. Products must not grow past 3000, because both live in PRODUTO.
    for (int i = 0; i < kServicos; ++i)
        d.Conexao.executar(QStringLiteral("INSERT INTO PRODUTO (CODIGO, DESCRICAO, PR_VENDA, QTD_ATUAL, QTD_FISCAL, UNIDADE, SERVICO, "
                                          "ATIVO, EMPRESA, NCM, CFOP, CSTICMS, CSOSN, CSTS, ALIQ_ICM, TIPO, ORIGEM) VALUES (?, ?, ?, 0, 0, "
                                          "'UN', 'S', 'S', 1, '00', '5933', '041', '102', '01', 0, '09-SERVIÇOS', 0)"),
                           {kPrimeiroServico + i, QStringLiteral("SERVICO DE MONTAGEM %1").arg(QChar(u'A' + i)),
                            Currency::fromInt(30 + 15 * i).toString(2)});
}

// Customers and firms with the address a bank slip and an NF-e carry.
void montarClientes(TDados& d)
{
    // Codes run from 1001 to 1050. The firms below start at 1101, so there is room for 100
    // customers before the two ranges meet.
    for (int n = 1; n <= kClientes; ++n)
        d.Conexao.executar(QStringLiteral("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, CLI, ATIVO, EMPRESA, LIMITE, ENDERECO, NUMERO, BAIRRO, "
                                          "CEP, CODMUN, MUNICIPIO, UF, ISENTO, FONE1) VALUES (?, ?, ?, 'S', 'S', 1, 1000000, "
                                          "'RUA DOS CLIENTES', ?, 'CENTRO', '30130000', 3106200, 'BELO HORIZONTE', 'MG', '9', "
                                          "'(31) 3333-0000')"),
                           {kPrimeiroCliente + n, QStringLiteral("CLIENTE CREDIARIO %1").arg(n, 3, 10, QLatin1Char('0')),
                            formatarCpf(cpfCliente(n)), QString::number(n)});
    // The firms take codes 1101 to 1105. Unlike the customers above they carry a CNPJ, a trade
    // name and an e-mail address.
    for (int n = 1; n <= kEmpresasClientes; ++n)
        d.Conexao.executar(QStringLiteral("INSERT INTO PESSOA (CODIGO, RAZAO, FANTASIA, CNPJ, CLI, ATIVO, EMPRESA, LIMITE, ENDERECO, "
                                          "NUMERO, BAIRRO, CEP, CODMUN, MUNICIPIO, UF, ISENTO, IE, FONE1, EMAIL1) VALUES (?, ?, ?, ?, "
                                          "'S', 'S', 1, 1000000, 'AVENIDA DAS EMPRESAS', ?, 'SAVASSI', '30140000', 3106200, 'BELO HORIZONTE', "
                                          "'MG', '2', '', '(31) 3222-0000', 'compras@cliente.test')"),
                           {kPrimeiraEmpresaCliente + n, QStringLiteral("EMPRESA CLIENTE %1 LTDA").arg(n),
                            QStringLiteral("EMPRESA CLIENTE %1").arg(n), formatarCnpj(cnpjEmpresaCliente(n)), QString::number(100 + n)});
}

// What the back office works with: suppliers, the bank account and the general cash, the chart of
// accounts, the bank of the slips, the accountant, the CFOPs of its documents.
void montarRetaguarda(TDados& d, const OpcoesMontagem& o)
{
    // Runs after montarEmpresa, whose company row it updates: without that row the UPDATE below
    // would match nothing and raise no error.
    TConexao& c = d.Conexao;
    c.executar(QStringLiteral("INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO) VALUES (?, 'RETAGUARDA', 'S')"), {kOperadorRetaguarda});
    // The back office's user may do everything on the screens it works through.
    int tela = 9000;
    // Each menu name becomes a screen numbered from 9000 up, followed by a permission row with
    // every right for user 200. Both rows use the same number, so it may only advance after the
    // second insert. The terminals' users get no such rows here.
    for (const char* menu : {"MNAcerta", "MNSaldo", "MnCR", "MNCP", "MnNFe", "MNServicos", "MNDevoluodeMercadoria", "MnCompra",
                             "MNNotasFornecedorLerXML", "MnImportaXMLCo", "MnTransfConta", "MNProdutos", "MnPessoas", "Remessa1",
                             "Retorno1"}) {
        c.executar(QStringLiteral("INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL) VALUES (?, ?, ?, 1)"),
                   {tela, QString::fromLatin1(menu), QString::fromLatin1(menu)});
        c.executar(QStringLiteral("INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR, VISIVEL) "
                                  "VALUES (?, ?, 'S', 'S', 'S', 'S', 'S')"),
                   {tela, kOperadorRetaguarda});
        ++tela;
    }
    // Odd suppliers are in Minas Gerais and even ones in São Paulo, as in escreverNotaFornecedor.
    // The name, CNPJ, city code, postcode and street number match what that function writes as the
    // issuer, so a change to one belongs in the other. Letters start at A for supplier 1, which
    // allows for 26 suppliers.
    for (int n = 1; n <= kFornecedores; ++n)
        c.executar(QStringLiteral("INSERT INTO PESSOA (CODIGO, RAZAO, FANTASIA, CNPJ, FORN, CLI, ATIVO, EMPRESA, UF, ENDERECO, NUMERO, "
                                  "BAIRRO, CEP, CODMUN, MUNICIPIO, ISENTO, IE) VALUES (?, ?, ?, ?, 'S', 'N', 'S', 1, ?, "
                                  "'RODOVIA DOS FORNECEDORES', ?, 'DISTRITO INDUSTRIAL', ?, ?, ?, '2', '')"),
                   {kPrimeiroFornecedor + n, QStringLiteral("DISTRIBUIDORA %1 LTDA").arg(QChar(u'A' + n - 1)),
                    QStringLiteral("DISTRIBUIDORA %1").arg(QChar(u'A' + n - 1)), formatarCnpj(cnpjFornecedor(n)), ufFornecedor(n),
                    QString::number(1000 + n), ufFornecedor(n) == QLatin1String("MG") ? QStringLiteral("32000000") : QStringLiteral("01001000"),
                    ufFornecedor(n) == QLatin1String("MG") ? 3118601 : 3550308,
                    ufFornecedor(n) == QLatin1String("MG") ? QStringLiteral("CONTAGEM") : QStringLiteral("SAO PAULO")});
    c.executar(QStringLiteral("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, SITUACAO, LOTE, EMPRESA) "
                              "VALUES (?, 'BANCO DO BRASIL', 'B', 'S', NULL, 0, 1)"),
               {kContaBanco});
    // These codes fill the gaps left by the entries of montarEmpresa. The UPDATE that follows ties
    // 8, 12, 14, 15 and 16 to the company by literal number, so the two lists must stay in step.
    for (const auto& [codigo, descricao, dc] : {std::tuple {8, "COMPRAS DE MERCADORIA", "D"}, std::tuple {9, "RECEBIMENTOS", "C"},
                                                std::tuple {11, "PAGAMENTOS A FORNECEDORES", "D"},
                                                std::tuple {12, "BOLETOS", "C"}, std::tuple {14, "TRANSFERENCIA - SAIDA", "D"},
                                                std::tuple {15, "TRANSFERENCIA - ENTRADA", "C"},
                                                std::tuple {16, "DEVOLUCOES DE VENDA", "D"}})
        c.executar(QStringLiteral("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (?, ?, ?)"),
                   {codigo, QString::fromUtf8(descricao), QString::fromLatin1(dc)});
    c.executar(QStringLiteral("UPDATE EMPRESA SET ID_PLANO_COMPRA = 8, ID_PLANO_BOLETO = 12, ID_PLANO_TRANSFERENCIA_D = 14, "
                              "ID_PLANO_TRANSFERENCIA_C = 15, ID_PLANO_CONTA_DEVOLUCAO = 16, COD_FPG_DINHEIRO = ?, CNAE = '4711-3/02' "
                              "WHERE CODIGO = 1"),
               {kDinheiro});
    // Kept apart from the other payment methods because it belongs to the bank slips set up below:
    // two instalments, 30 days apart.
    c.executar(QStringLiteral("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO, PARCELAS, INTERVALO) "
                              "VALUES (?, 'BOLETO', 'B', 'R', 'S', 2, 30)"),
               {kBoleto});
    // The first digit of a CFOP gives the direction: 1 and 2 are entries, marked E, while 5 and 6
    // are exits, marked S. UPDATE OR INSERT overwrites a code the table already has instead of
    // adding it twice.
    for (const auto& [cfop, descricao, tipo] : {
             std::tuple {5102, "VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS", "S"},
             std::tuple {5405, "VENDA DE MERCADORIA COM ICMS COBRADO POR SUBSTITUICAO TRIBUTARIA", "S"},
             std::tuple {5202, "DEVOLUCAO DE COMPRA PARA COMERCIALIZACAO", "S"},
             std::tuple {6202, "DEVOLUCAO DE COMPRA PARA COMERCIALIZACAO", "S"},
             std::tuple {1102, "COMPRA PARA COMERCIALIZACAO", "E"},
             std::tuple {2102, "COMPRA PARA COMERCIALIZACAO", "E"},
             std::tuple {1202, "DEVOLUCAO DE VENDA DE MERCADORIA", "E"},
             std::tuple {5933, "PRESTACAO DE SERVICO TRIBUTADO PELO ISSQN", "S"}})
        c.executar(QStringLiteral("UPDATE OR INSERT INTO CFOP (CODIGO, DESCRICAO, TIPO, MOV_ES, ATIVO) VALUES (?, ?, ?, 'S', 'S') "
                                  "MATCHING (CODIGO)"),
                   {cfop, QString::fromLatin1(descricao), QString::fromLatin1(tipo)});
    // The row is the state of origin and the column the destination. Goods from São Paulo to the
    // shop in Minas Gerais therefore pay 12 %, and goods within the state 18 %, the same rates the
    // suppliers' notes use.
    c.executar(QStringLiteral("UPDATE OR INSERT INTO TABELA_ICMS (ORIGEM, MG, SP) VALUES ('MG', 18, 12) MATCHING (ORIGEM)"));
    c.executar(QStringLiteral("UPDATE OR INSERT INTO TABELA_ICMS (ORIGEM, MG, SP) VALUES ('SP', 12, 18) MATCHING (ORIGEM)"));
    // The bank of the slips: Banco do Brasil, CNAB 400, an agreement of seven digits.
    QDir().mkpath(o.pastaSaida + QStringLiteral("/remessa"));
    QDir().mkpath(o.pastaSaida + QStringLiteral("/retorno"));
    // The last two parameters are the outgoing and return folders made just above, and slip
    // numbering starts at 1.
    c.executar(QStringLiteral("INSERT INTO CBR_CONFIG (ID_EMPRESA, TIPOCOBRANCA, CODBANCO, AGENCIA, AGENCIAD, CONTA, CONTADIG, CONVENIO, "
                              "CARTEIRA, MODALIDADE, ESPECIEDOC, COBMOEDA, LOCALPAGTO, INSTRUCAO1, INSTRUCAO2, CNAB, DIRENVIA, DIRRECEBE, "
                              "NUMERO_BOLETO) VALUES (1, 'cobBancoDoBrasil', 1, 1234, '5', '12345', '6', '1234567', '17', '19', 'DM', "
                              "'R$', 'PAGAVEL EM QUALQUER BANCO', '', '', 'CNAB 400', ?, ?, 1)"),
               {QString(o.pastaSaida + QStringLiteral("/remessa")), QString(o.pastaSaida + QStringLiteral("/retorno"))});
    c.executar(QStringLiteral("INSERT INTO CONTADOR (CODIGO, NOME, CPF, CRC, CEP, ENDERECO, NUMERO, BAIRRO, FONE, EMAIL, COD_MUN, UF, "
                              "FK_EMPRESA) VALUES (1, 'CONTADORA DA LOJA', '52998224725', 'MG012345O', '30130000', 'RUA DOS CONTADORES', "
                              "'10', 'CENTRO', '3133335555', 'contadora@loja.test', 3106200, 'MG', 1)"));
    // The SPED settings of a shop of the normal regime on real profit: PIS/COFINS non-cumulative
    // (1.65 % and 7.6 %), credits taken directly, the basic rates; the ICMS paid on the state's due
    // day of the next month under the revenue codes the accountant gave.
    c.executar(QStringLiteral("INSERT INTO SPED_CONFIG (FK_EMPRESA, IND_PERFIL, IND_ATIV, COD_INC_TRIB, IND_APRO_CRED, COD_TIPO_CONT, "
                              "DIA_VENC_ICMS, COD_REC_ICMS, DIA_VENC_ICMS_ST, COD_REC_ICMS_ST) VALUES (1, 'A', 'C', '1', '1', '1', 10, '0121', 10, "
                              "'0317')"));
}

} // namespace

// Needs a connected database whose tables exist. Folders are made outside the transaction, so they
// stay on disk even if a later insert fails.
void montarLoja(TDados& dados, const OpcoesMontagem& o)
{
    // The certificate is read before anything is created, so a wrong path stops the build with no
    // folder made and no row written.
    QFile f(o.pfx);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Certificado não encontrado: %1").arg(o.pfx));
    const QByteArray pfx = f.readAll();
    // These names are repeated in the paths montarEmpresa stores; a folder renamed here alone
    // would leave the settings pointing to one that was not made.
    for (const char* sub : {"xml", "enviadas", "inutilizacao", "evento", "pdf", "nfe-xml", "nfe-enviadas", "nfe-inutilizacao", "nfe-evento"})
        QDir().mkpath(o.pastaSaida + u'/' + QString::fromLatin1(sub));
    // Statements prepared once: the products are thousands of the same insert.
    dados.Conexao.emTransacao([&] {
        // The company comes first because the later builders write rows for company 1, and the
        // back office comes last because it completes that company row.
        montarEmpresa(dados, o, pfx);
        montarTerminais(dados, o);
        montarProdutos(dados);
        montarClientes(dados);
        montarRetaguarda(dados, o);
    },
                              5, ModoTransacao::Preparadas);
}

} // namespace quorel::dia
