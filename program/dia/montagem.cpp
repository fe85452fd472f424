#include "program/dia/montagem.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "program/dia/loja.h"

#include <QDir>
#include <QFile>

namespace quorel::dia {

QString cnpjLoja()
{
    return QStringLiteral("06157250000116");
}

namespace {

QString formatarCpf(const QString& c)
{
    return QStringLiteral("%1.%2.%3-%4").arg(c.mid(0, 3), c.mid(3, 3), c.mid(6, 3), c.mid(9, 2));
}

void montarEmpresa(TDados& d, const OpcoesMontagem& o, const QByteArray& pfx)
{
    TConexao& c = d.Conexao;
    c.executar(QStringLiteral(
        "INSERT INTO EMPRESA (CODIGO, FANTASIA, RAZAO, CNPJ, IE, FONE, CEP, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CIDADE, ID_CIDADE, UF, "
        "ID_UF, CRT, INFORMAR_GTIN, RESPONSAVEL_TECNICO, ID_CAIXA_GERAL, ID_PLANO_ABERTURA, ID_PLANO_VENDA, ID_PLANO_TAXA_CARTAO, "
        "EXCLUI_PDV, CAIXA_RAPIDO, BLOQUEAR_PRECO, DESCONTO_ITEM_PDV, EXIBE_RESUMO_CAIXA, EXIBE_ESTOQUE_FISCAL, PAGAMENTO_DINHEIRO, "
        "HABILITA_DESCONTO_PDV, HABILITA_ACRESCIMO, LANCAR_CARTAO_CR, TIPO, BLOQUEAR_ESTOQUE_NEGATIVO) "
        "VALUES (1, 'MERCEARIA SAO JOAO', 'MERCEARIA SAO JOAO LTDA', '06.157.250/0001-16', '062.307.904/0081', '(31) 3333-4444', "
        "'30130000', 'RUA DAS FLORES', '100', 'LOJA 2', 'CENTRO', 'BELO HORIZONTE', 3106200, 'MG', 31, 3, 'N', 'N', 10, 5, 6, 13, "
        "'N', 'N', 'N', 'S', 'S', 'S', 'S', 'S', 'N', 'N', 'JURÍDICA', 'S')"));
    c.executar(QStringLiteral(
                   "INSERT INTO VENDAS_PARAMETROS (EMPRESA, CLIENTE_PADRAO, VENDEDOR_PADRAO, AMBIENTE, TIPO_EMISSAO, CRYPTLIB, HTTPLIB, "
                   "XMLSIGN, SSL_TIPO, VERSAONFE, VERSAOQRCODE, VERSAODF, IDTOKEN, TOKEN, UF, FORMATOALERTA, AGUARDAR, TENTATIVAS, "
                   "INTERVALO, TIPO_APLICATIVO, LITERAL, VISUALIZAR, SALVARSOAP, AJUSTARAUTO, PATHSCHEMAS_NFE, PATHSALVARNFE, "
                   "PATHENVIADA_NFE, PATHINUTI_NFE, PATHEVENTO_NFE, PATHPDF_NFE, CERTFICADO_DADOS_PFX, SENHACERTIFICADO) "
                   "VALUES (1, 1, 2, 1, 4, '3', '2', '4', 5, 3, 2, 3, '1', ?, 'MG', "
                   "'TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.', 0, 3, 1, 'N', 'N', 'N', 'N', 'N', ?, ?, ?, ?, ?, ?, ?, ?)"),
               { TDados::Crypt(QStringLiteral("C"), o.csc), o.schemas, QString(o.pastaSaida + QStringLiteral("/xml")),
                 QString(o.pastaSaida + QStringLiteral("/enviadas")), QString(o.pastaSaida + QStringLiteral("/inutilizacao")),
                 QString(o.pastaSaida + QStringLiteral("/evento")), QString(o.pastaSaida + QStringLiteral("/pdf")), pfx,
                 TDados::Crypt(QStringLiteral("C"), o.senhaPfx) });
    c.executar(QStringLiteral("UPDATE CONFIG SET FONE1 = '(11)4000-1234', SITE = 'www.quorel.com.br'"));
    c.executar(QStringLiteral("INSERT INTO IBPT (CODIGO, DESCRICAO, NACIONALFEDERAL, IMPORTADOSFEDERAL, ESTADUAL, MUNICIPAL) "
                              "VALUES ('10063021', 'ARROZ', '4,20', '13.45', '18', '0')"));
    for (const auto& [codigo, descricao, dc] : { std::tuple { 5, "ABERTURA DE CAIXA", "C" }, std::tuple { 6, "VENDAS DE MERCADORIA", "C" },
                                                 std::tuple { 7, "SANGRIA E SUPRIMENTO", "D" }, std::tuple { 13, "TAXA DE CARTÃO", "D" } })
        c.executar(QStringLiteral("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (?, ?, ?)"),
                   { codigo, QString::fromUtf8(descricao), QString::fromLatin1(dc) });
    c.executar(QStringLiteral("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, SITUACAO, LOTE, EMPRESA) "
                              "VALUES (10, 'CAIXA GERAL', 'C', 'S', NULL, 0, 1)"));
    c.executar(QStringLiteral("INSERT INTO VENDEDORES (CODIGO, NOME) VALUES (2, 'BALCAO')"));
    // Card fees are zero: a card's receivable is then the amount paid with it.
    c.executar(QStringLiteral("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, ATIVO, GERACR, FKCONTADESTINO) "
                              "VALUES (?, 'DINHEIRO', 'D', 'S', 'X', 10)"),
               { kDinheiro });
    c.executar(QStringLiteral("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO, PARCELAS, INTERVALO, TAXA, DIAS) "
                              "VALUES (?, 'CARTAO CREDITO', 'C', 'R', 'S', 3, 30, 0, 30)"),
               { kCartaoCredito });
    c.executar(QStringLiteral("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO, PARCELAS, INTERVALO) "
                              "VALUES (?, 'CREDIARIO', 'F', 'R', 'S', 3, 30)"),
               { kCrediario });
    c.executar(QStringLiteral("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO, PARCELAS, INTERVALO, TAXA, DIAS) "
                              "VALUES (?, 'CARTAO DEBITO', 'E', 'R', 'S', 1, 0, 0, 1)"),
               { kCartaoDebito });
    c.executar(QStringLiteral("INSERT INTO PESSOA (CODIGO, RAZAO, CLI, ATIVO, EMPRESA) VALUES (1, 'CONSUMIDOR FINAL', 'S', 'S', 1)"));
}

void montarTerminais(TDados& d, const OpcoesMontagem& o)
{
    for (int n = 1; n <= o.terminais; ++n) {
        d.Conexao.executar(QStringLiteral("INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO) VALUES (?, ?, 'S')"),
                           { operadorDoTerminal(n), QStringLiteral("OPERADOR%1").arg(n) });
        d.Conexao.executar(QStringLiteral("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, SITUACAO, LOTE, EMPRESA) "
                                          "VALUES (?, ?, 'S', 'S', 'F', 0, 1)"),
                           { contaDoTerminal(n), QStringLiteral("CAIXA %1").arg(n, 2, 10, QLatin1Char('0')) });
        // The printer's port holds 50 characters: the folder must be short.
        d.Conexao.executar(
            QStringLiteral("INSERT INTO VENDAS_TERMINAIS (NOME, EH_CAIXA, PDV, RESTAURANTE, DELIVERY, USA_TEF, SERIE, TIPOIMPRESSORA, MODELO, "
                           "PORTA, VELOCIDADE, PAGINA_CODIGO, COLUNAS, L1, L2, L3, L4, QRCODE_LATERAL, LARGURA_BOBINA, IMPRIME, USAGAVETA, "
                           "NUMERACAO_INICIAL, USAR_NUMERO_INICIAL, FLAG, EXIBE_F3, EXIBE_F4, EXIBE_F5, EXIBE_F6, NVIAS) "
                           "VALUES (?, 'S', 'S', 'N', 'N', 'N', '1', '2', 'EPSON', ?, 9600, 'pc850', 48, 32, 32, 1, 1, 'N', 576, 'N', "
                           "'N', 1, 'N', NULL, 'S', 'S', 'S', 'S', 1)"),
            { nomeTerminal(n), QStringLiteral("file:%1/p%2.prn").arg(o.pastaSaida.toLower()).arg(n) });
    }
}

// Letters only: a code typed at the counter must not also match descriptions by their digits.
QString nomeDoProduto(int p)
{
    QString r;
    for (int n = p; n > 0; n /= 26)
        r.prepend(QChar(u'A' + n % 26));
    return r;
}

void montarProdutos(TDados& d)
{
    for (int p = 1; p <= kProdutos; ++p) {
        const TipoProduto tipo = tipoProduto(p);
        const Currency preco = Currency::fromRaw((1 + p % 40) * 10000 + (p % 100) * 100);
        d.Conexao.executar(
            QStringLiteral("INSERT INTO PRODUTO (CODIGO, DESCRICAO, CODBARRA, PR_VENDA, QTD_ATUAL, QTD_FISCAL, UNIDADE, SERVICO, ATIVO, "
                           "EMPRESA, NCM, CFOP, CSTICMS, CSOSN, CSTS, ALIQ_ICM, ALIQ_PIS, ALIQ_COF, TIPO, ORIGEM, PRODUTO_PESADO, "
                           "COMPOSICAO, GRADE) VALUES (?, ?, ?, ?, ?, ?, ?, 'N', 'S', 1, '10063021', '5102', '000', '102', '01', 18, "
                           "1.65, 7.6, '00-MERCADORIA PARA REVENDA', 0, ?, ?, ?)"),
            { p, QString(QStringLiteral("PRODUTO ") + nomeDoProduto(p)), codigoBarras(p), preco.toString(2),
              estoqueInicial(p).toString(3), estoqueInicial(p).toString(3),
              tipo == TipoProduto::Pesado ? QStringLiteral("KG") : QStringLiteral("UN"),
              tipo == TipoProduto::Pesado ? QStringLiteral("S") : QStringLiteral("N"),
              tipo == TipoProduto::Kit ? QStringLiteral("S") : QStringLiteral("N"),
              tipo == TipoProduto::Variantes ? QStringLiteral("S") : QStringLiteral("N") });
        if (tipo == TipoProduto::Kit) {
            for (const auto& [componente, quantidade] : { std::pair { p - 1, 1 }, std::pair { p - 2, 2 } })
                d.Conexao.executar(QStringLiteral("INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE, PRECO, TOTAL) "
                                                  "VALUES (?, ?, ?, 0, 0)"),
                                   { p, componente, quantidade });
        }
        if (tipo == TipoProduto::Variantes) {
            for (int i = 1; i <= kVariantesPorProduto; ++i)
                d.Conexao.executar(QStringLiteral("INSERT INTO PRODUTO_GRADE (CODIGO, DESCRICAO, FK_PRODUTO, PRECO, QTD) VALUES (?, ?, ?, ?, ?)"),
                                   { codigoVariante(p, i), QStringLiteral("TAM %1").arg(i), p, preco.toString(2),
                                     estoqueInicialVariante().toString(3) });
        }
    }
}

void montarClientes(TDados& d)
{
    for (int n = 1; n <= kClientes; ++n)
        d.Conexao.executar(QStringLiteral("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, CLI, ATIVO, EMPRESA, LIMITE) "
                                          "VALUES (?, ?, ?, 'S', 'S', 1, 1000000)"),
                           { kPrimeiroCliente + n, QStringLiteral("CLIENTE CREDIARIO %1").arg(n, 3, 10, QLatin1Char('0')),
                             formatarCpf(cpfCliente(n)) });
}

} // namespace

void montarLoja(TDados& dados, const OpcoesMontagem& o)
{
    QFile f(o.pfx);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Certificado não encontrado: %1").arg(o.pfx));
    const QByteArray pfx = f.readAll();
    for (const char* sub : { "xml", "enviadas", "inutilizacao", "evento", "pdf" })
        QDir().mkpath(o.pastaSaida + u'/' + QString::fromLatin1(sub));
    // Statements prepared once: the products are thousands of the same insert.
    dados.Conexao.emTransacao([&] {
        montarEmpresa(dados, o, pfx);
        montarTerminais(dados, o);
        montarProdutos(dados);
        montarClientes(dados);
    }, 5, ModoTransacao::Preparadas);
}

} // namespace quorel::dia
