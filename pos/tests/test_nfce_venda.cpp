// The sale's NFC-e on a real database: the copy into the fiscal records (taxes, approximate tax
// burden, numbering, similar products, refusals that write nothing), the fiscal stock check,
// and F4/F3 end to end against the tax-authority simulator of the shared tools with its fault
// injection: authorised, refused, duplicate, outage and time-out (contingency), the later
// transmission of the contingency document, and the receipt judged by the virtual printer.
#include "testsupport/juizes.h"
#include "base/logwriter.h"
#include "fiscal/core/tables/chave.h"
#include "issuing/nfce/nfce_tela.h"
#include "issuing/nfce/substituicao_nfce.h"
#include "issuing/preenchimento_nfce.h"
#include "issuing/retorno_nfce.h"
#include "fiscal/nfe/notasfiscais.h"
#include "fiscal/nfe/webservices/falhas_nfe.h"
#include "pos/payment/emissao_nfce.h"
#include "pos/payment/estoque_fiscal.h"
#include "pos/printing/impressao.h"
#include "pos/printing/impressao_reimprimir.h"
#include "pos/payment/nfce_copia.h"
#include "pos/tests/ambiente_nfce.h"
#include "testsupport/proxy_corte.h"
#include "fiscal/sat/tests/apoio_sat.h"
#include "fiscal/sat/tests/satfalso/satfalso.h"

#include <QDirIterator>
#include <QMap>
#include <QSet>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace quorel::teste {
namespace {

using pos::CopiaNFCe;
using pos::EstoqueFiscalLogica;

class NFCeVenda : public AmbienteNFCe {
protected:
    void SetUp() override
    {
        AmbienteNFCe::SetUp();
        dados.eSupervisor = true;
    }
    // A line of the copy as "column=value|..." for the columns asked.
    QString linha(int mestre, int item, const QStringList& colunas)
    {
        QStringList texto;
        for (const QString& c : colunas)
            texto << QStringLiteral("CAST(%1 AS VARCHAR(60))").arg(c);
        QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT %1 FROM NFCE_DETALHE WHERE FKVENDA = ? AND ITEM = ?").arg(texto.join(u',')),
                                             {mestre, item});
        if (!q.next())
            return QStringLiteral("(sem linha)");
        QStringList r;
        for (int i = 0; i < colunas.size(); ++i)
            r << q.value(i).toString().trimmed();
        return r.join(u'|');
    }
    // The first file of that name anywhere under the test's output folder.
    QString achar(const QString& nome)
    {
        QDirIterator it(pastaSaida, {nome}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }
    static QString entre(const QString& t, const QString& a, const QString& b)
    {
        const qsizetype i = t.indexOf(a);
        if (i < 0)
            return {};
        const qsizetype j = t.indexOf(b, i + a.size());
        return j < 0 ? QString() : t.mid(i + a.size(), j - i - a.size());
    }
    // xmllint against an official schema; empty when valid.
    static QString juizEsquema(const QString& xml, const QString& esquema)
    {
        QTemporaryDir d;
        QFile f(d.filePath(QStringLiteral("doc.xml")));
        f.open(QIODevice::WriteOnly);
        f.write(xml.toUtf8());
        f.close();
        QProcess p;
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), pastaFixtures() + QStringLiteral("/schemas/nfe/") + esquema, f.fileName()});
        if (!p.waitForFinished(60000))
            return QStringLiteral("xmllint não terminou");
        return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
    }
    Quantidade fiscal(int produto) { return Currency::fromDouble(valor("SELECT QTD_FISCAL FROM PRODUTO WHERE CODIGO = ?", {produto}).toDouble()); }
    // A consult the authority holds far past any time-out (its "timeout" fault) runs with a
    // short time-out of its own: it runs out all the same, still leaving the exchange the time to
    // reach the authority, and a test of twenty lost answers does not wait twenty times the sale's.
    void consultaSemResposta(TVORaNFe& nfe, const std::function<void(TVORaNFe&)>& operacao)
    {
        TWebServicesConf& ws = nfe.Configuracoes().WebServices();
        ws.setTimeOut(500);
        try {
            operacao(nfe);
        } catch (...) {
            ws.setTimeOut(timeoutMs);
            throw;
        }
        ws.setTimeOut(timeoutMs);
    }
    int autorizacoesNoSimulador()
    {
        int n = 0;
        for (const auto& e : sim->log())
            if (e.toObject().value(QStringLiteral("service")).toString() == QLatin1String("NFeAutorizacao4"))
                ++n;
        return n;
    }
};

// --- the copy -------------------------------------------------------------------------------------

TEST_F(NFCeVenda, CopiaComImpostosETributosAproximados)
{
    // Item 3 carries its share of a discount and of a surcharge: the bases use its TOTAL, the
    // document's product value stays VALOR_ITEM.
    sql("UPDATE VENDAS_DETALHE SET VDESCONTO = 1.00, ACRESCIMO = 0.50, TOTAL = 29.50 WHERE FKVENDA = ? AND ITEM = 3", {venda});
    const int mestre = CopiaNFCe(dados).ImportaPedido(venda);
    EXPECT_EQ(texto("SELECT SITUACAO || '|' || MODELO || '|' || SERIE || '|' || NUMERO FROM NFCE_MASTER WHERE CODIGO = ?", {mestre}),
              QStringLiteral("O|65|1|1"));
    const QString cnf = texto("SELECT CNF FROM NFCE_MASTER WHERE CODIGO = ?", {mestre});
    EXPECT_TRUE(ValidarCodigoDFe(cnf.toInt(), 1)) << cnf.toStdString();
    const QStringList colunas {QStringLiteral("ID_PRODUTO"), QStringLiteral("TIPO"), QStringLiteral("CST"),
                               QStringLiteral("QTD"), QStringLiteral("VALOR_ITEM"), QStringLiteral("BASE_ICMS"),
                               QStringLiteral("VALOR_ICMS"), QStringLiteral("VALOR_PIS_ICMS"), QStringLiteral("VALOR_COFINS_ICMS"),
                               QStringLiteral("TRIB_FED"), QStringLiteral("TRIB_IMP"), QStringLiteral("TRIB_EST"),
                               QStringLiteral("TRIB_MUN")};
    // PIS 1.65% of 10.00 is 0.165 and of 30.00 would be 0.495: halves go away from zero,
    // exactly (a double would give 0.49).
    EXPECT_EQ(linha(mestre, 1, colunas), QStringLiteral("1|00-MERCADORIA PARA REVENDA|000|1.000|10.00|10.00|1.80|0.17|0.76|0.42|0.00|1.80|0.00"));
    EXPECT_EQ(linha(mestre, 2, colunas), QStringLiteral("2|00-MERCADORIA PARA REVENDA|000|1.000|20.00|20.00|3.60|0.33|1.52|0.84|0.00|3.60|0.00"));
    EXPECT_EQ(linha(mestre, 3, colunas), QStringLiteral("3|00-MERCADORIA PARA REVENDA|000|1.000|30.00|29.50|5.31|0.49|2.24|1.24|0.00|5.31|0.00"));
    EXPECT_EQ(texto("SELECT SUBTOTAL || '|' || DESCONTO || '|' || TOTAL || '|' || BASEICMS || '|' || TOTALICMS || '|' || "
                    "TOTALICMSPIS || '|' || TOTALICMSCOFINS || '|' || TRIB_FED || '|' || TRIB_IMP || '|' || TRIB_EST || '|' || "
                    "TRIB_MUN FROM NFCE_MASTER WHERE CODIGO = ?",
                    {mestre}),
              QStringLiteral("60.00|1.00|59.50|59.50|10.71|0.99|4.52|2.50|0.00|10.71|0.00"));

    // The federal share is one of the table's two rates, chosen by the product's origin: an
    // imported product (origin 1) takes the imported rate alone, 20,00 x 13,45% = 2,69.
    sql("UPDATE PRODUTO SET ORIGEM = 1 WHERE CODIGO = 2");
    CopiaNFCe(dados).ImportaPedido(venda);
    EXPECT_EQ(linha(mestre, 2, {QStringLiteral("TRIB_FED"), QStringLiteral("TRIB_IMP"), QStringLiteral("TRIB_EST")}),
              QStringLiteral("0.00|2.69|3.60"));
    EXPECT_EQ(texto("SELECT TRIB_FED || '|' || TRIB_IMP FROM NFCE_MASTER WHERE CODIGO = ?", {mestre}), QStringLiteral("1.66|2.69"));
    sql("UPDATE PRODUTO SET ORIGEM = 0 WHERE CODIGO = 2");

    // Simples Nacional: no ICMS at all, PIS and COFINS still from the product's rates; under the
    // normal regime a product with ICMS rate 0 has base 0.
    sql("UPDATE EMPRESA SET CRT = 1");
    CopiaNFCe(dados).ImportaPedido(venda);
    EXPECT_EQ(linha(mestre, 1, {QStringLiteral("ALIQ_ICMS"), QStringLiteral("BASE_ICMS"), QStringLiteral("VALOR_ICMS"), QStringLiteral("VALOR_PIS_ICMS")}),
              QStringLiteral("0.00|0.00|0.00|0.17"));
    EXPECT_EQ(texto("SELECT BASEICMS || '|' || TOTALICMS FROM NFCE_MASTER WHERE CODIGO = ?", {mestre}), QStringLiteral("0.00|0.00"));
    sql("UPDATE EMPRESA SET CRT = 3");
    sql("UPDATE PRODUTO SET ALIQ_ICM = 0 WHERE CODIGO = 2");
    CopiaNFCe(dados).ImportaPedido(venda);
    EXPECT_EQ(linha(mestre, 2, {QStringLiteral("BASE_ICMS"), QStringLiteral("VALOR_ICMS")}), QStringLiteral("0.00|0.00"));
    // Every run rebuilt the same master's lines.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER WHERE FK_VENDA = ?", {venda}), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_DETALHE WHERE FKVENDA = ?", {mestre}), 3);
}

// The closing fills the document from the rows its copy has just written, without reading them
// back; the management screen fills it from the stored rows. Whatever the sale holds, both give
// the same document, byte for byte.
TEST_F(NFCeVenda, DocumentoDaCopiaIgualAoDasLinhasGravadas)
{
    auto pagamento = pagar(venda);
    modulo().ConfiguraNFCe();
    TNotasFiscais& notas = modulo().VORaNFe().NotasFiscais();
    struct Caso {
        const char* nome;
        std::function<void()> preparar;
        QStringList marcas; // pieces of the document the case is about
    };
    const Caso casos[] = {
        {"venda simples", [] {}, {"<xProd>"}},
        {"quantidade fracionada, desconto e acréscimo no item e na venda",
         [&] {
        sql("UPDATE VENDAS_DETALHE SET QTD = 1.2355, PRECO = 8.0999, VALOR_ITEM = 10.01, VDESCONTO = 0.37, ACRESCIMO = 0.12, "
            "TOTAL = 9.76 WHERE FKVENDA = ? AND ITEM = 1",
            {venda});
        sql("UPDATE VENDAS_MASTER SET ACRESCIMO = 0.12, DESCONTO = 0.37, DINHEIRO = 100, TROCO = 40.61 WHERE CODIGO = ?", {venda});
         },
         {"<qCom>1.2360</qCom>", "<vDesc>0.37</vDesc>", "<vOutro>0.12</vOutro>", "<vTroco>40.61</vTroco>"}},
        {"Simples Nacional com CSOSN",
         [&] {
        sql("UPDATE EMPRESA SET CRT = 1");
        sql("UPDATE PRODUTO SET CSOSN = '500' WHERE CODIGO = 2");
         },
         {"<CSOSN>500</CSOSN>"}},
               {"cliente identificado, CPF e observações", [&] {
                    sql("UPDATE EMPRESA SET CRT = 3, OBSNFCE = 'VOLTE SEMPRE'");
                    sql("UPDATE PESSOA SET CEP = '13010000', ENDERECO = 'RUA UM', NUMERO = '5', BAIRRO = 'CENTRO', MUNICIPIO = 'CAMPINAS', "
                        "UF = 'SP', CODMUN = 3509502, FONE1 = '(19) 3232-0000' WHERE CODIGO = 20");
                    sql("UPDATE VENDAS_MASTER SET ID_CLIENTE = 20, CPF_NOTA = '529.982.247-25', OBSERVACOES = 'ENTREGAR NA PORTA' "
                        "WHERE CODIGO = ?",
                        {venda});
                },
                {"<CPF>52998224725</CPF>", "VOLTE SEMPRE"}},
               {"benefício fiscal, combustível e GTIN", [&] {
                    sql("UPDATE EMPRESA SET INFORMAR_GTIN = 'S'");
                    sql("UPDATE PRODUTO SET COD_BENEFICIO = 'SP070001', MOTIVO_DESONERACAO = 9, ORIGEM = 2, CODBARRA = '7891234567895' "
                        "WHERE CODIGO = 1");
                    sql("UPDATE PRODUTO SET COMBUSTIVEL = 'S', ANP = '210203001', GLP = 12.5, GNN = 1.25, GNI = 0.5, PESO_LIQ = 13.25 "
                        "WHERE CODIGO = 3");
                },
                {"<cBenef>SP070001</cBenef>", "<cEAN>7891234567895</cEAN>", "<cProdANP>210203001</cProdANP>"}},
               {"responsável técnico e descrição com espaços no fim", [&] {
                    sql("UPDATE EMPRESA SET RESPONSAVEL_TECNICO = 'S'");
                    sql("UPDATE CONFIG SET CNPJ = '11.222.333/0001-81', CONTATO = 'SUPORTE', EMAIL_SUPORTE = 'suporte@quorel.com.br'");
                    sql("UPDATE PRODUTO SET DESCRICAO = 'FEIJAO PRETO  ' WHERE CODIGO = 2");
                },
                {"<infRespTec><CNPJ>11222333000181</CNPJ>", "<xProd>FEIJAO PRETO</xProd>"}},
               {"produto similar no lugar, com estoque fiscal à parte", [&] {
                    sql("UPDATE EMPRESA SET EXIBE_ESTOQUE_FISCAL = 'S'");
                    sql("UPDATE PRODUTO SET QTD_FISCAL = 100");
                    sql("UPDATE VENDAS_DETALHE SET QTD = 2, PRECO = 10.00, VALOR_ITEM = 20.00, TOTAL = 20.00, ID_PRODUTO_SIMILAR = 3 "
                        "WHERE FKVENDA = ? AND ITEM = 2",
                        {venda});
                },
                {"<cProd>3</cProd>"}},
               };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        caso.preparar();
        const QDateTime agora = QDateTime::currentDateTime().addSecs(-60);
        QString daCopia;
        CopiaNFCe copia(dados);
        copia.ImportaPedido(venda, [&](int) {
            issuing::EmissaoNFCe e = copia.emissao();
            e.agora = agora;
            issuing::FonteNFCe f = copia.fonte();
            issuing::completarFonteNFCe(dados, e, f);
            notas.Clear();
            daCopia = issuing::GerarNFCe(modulo().componentes(), e, f).XMLOriginal();
        });
        issuing::EmissaoNFCe e = issuing::emissaoDaVenda(dados, venda);
        e.agora = agora;
        notas.Clear();
        const QString relido = issuing::GerarNFCe(dados, modulo().componentes(), e).XMLOriginal();
        EXPECT_FALSE(daCopia.isEmpty());
        EXPECT_EQ(daCopia, relido);
        for (const QString& marca : caso.marcas)
            EXPECT_TRUE(daCopia.contains(marca)) << marca.toStdString() << "\n"
                                                 << daCopia.toStdString();
    }
}

TEST_F(NFCeVenda, NumeracaoDaSerieENumeroInicial)
{
    // The start number is used once and the flag goes off; the next sale follows the series.
    sql("UPDATE VENDAS_TERMINAIS SET USAR_NUMERO_INICIAL = 'S', NUMERACAO_INICIAL = 500");
    const int m1 = CopiaNFCe(dados).ImportaPedido(venda);
    EXPECT_EQ(contar("SELECT NUMERO FROM NFCE_MASTER WHERE CODIGO = ?", {m1}), 500);
    EXPECT_EQ(texto("SELECT USAR_NUMERO_INICIAL FROM VENDAS_TERMINAIS"), QStringLiteral("N"));
    const int v2 = novaVenda({"5.00"});
    const int m2 = CopiaNFCe(dados).ImportaPedido(v2);
    EXPECT_EQ(contar("SELECT NUMERO FROM NFCE_MASTER WHERE CODIGO = ?", {m2}), 501);

    // Copying again keeps number, numeric code and series, and renumbers the lines from 1.
    const QString antes = texto("SELECT NUMERO || '|' || CNF || '|' || SERIE FROM NFCE_MASTER WHERE CODIGO = ?", {m1});
    sql("DELETE FROM VENDAS_DETALHE WHERE FKVENDA = ? AND ITEM = 1", {venda});
    sql("UPDATE VENDAS_TERMINAIS SET SERIE = '2'");
    EXPECT_EQ(CopiaNFCe(dados).ImportaPedido(venda), m1);
    EXPECT_EQ(texto("SELECT NUMERO || '|' || CNF || '|' || SERIE FROM NFCE_MASTER WHERE CODIGO = ?", {m1}), antes);
    EXPECT_EQ(texto("SELECT LIST(ITEM || ':' || ID_PRODUTO) FROM (SELECT ITEM, ID_PRODUTO FROM NFCE_DETALHE WHERE FKVENDA = ? ORDER BY ITEM)",
                    {m1}),
              QStringLiteral("1:2,2:3"));

    // A series with no document yet starts at the terminal's first number; a start number
    // already used gives way to the next free one.
    const int v3 = novaVenda({"5.00"});
    sql("UPDATE VENDAS_TERMINAIS SET NUMERACAO_INICIAL = 40");
    EXPECT_EQ(contar("SELECT NUMERO FROM NFCE_MASTER WHERE CODIGO = ?", {CopiaNFCe(dados).ImportaPedido(v3)}), 40);
    const int v4 = novaVenda({"5.00"});
    sql("UPDATE VENDAS_TERMINAIS SET SERIE = '1', USAR_NUMERO_INICIAL = 'S', NUMERACAO_INICIAL = 501");
    EXPECT_EQ(contar("SELECT NUMERO FROM NFCE_MASTER WHERE CODIGO = ?", {CopiaNFCe(dados).ImportaPedido(v4)}), 502);

    // Nobody writes a number twice in a series, whatever path the row takes.
    EXPECT_THROW(sql("UPDATE NFCE_MASTER SET NUMERO = 501 WHERE CODIGO = ?", {m1}), ErroBanco);
}

TEST_F(NFCeVenda, ChavesEscritasAMaoNoCaminhoDoGeradorFazemACopiaRodarDeNovo)
{
    // The master's key and the lines' block come from their generators alone; rows written by
    // hand (an import, a repair) on the next master key and on the second key of the lines'
    // block end the first runs in duplicates, and the copy runs again past them with nothing of
    // those runs kept.
    const int outraVenda = novaVenda({"5.00"});
    const int outroMestre = CopiaNFCe(dados).ImportaPedido(outraVenda);
    const int proxima = contar("SELECT GEN_ID(GEN_NFCE_DETALHE, 0) FROM RDB$DATABASE") + 2;
    sql("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ITEM) VALUES (?, ?, 99)", {proxima, outroMestre});
    const int mestreAMao = contar("SELECT GEN_ID(GEN_NFCE_MASTER, 0) FROM RDB$DATABASE") + 1;
    sql("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SERIE, MODELO, SITUACAO, FKEMPRESA) VALUES (?, 900, '9', '65', 'C', 1)",
        {mestreAMao});
    const int mestre = CopiaNFCe(dados).ImportaPedido(venda);
    EXPECT_GT(mestre, mestreAMao);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_DETALHE WHERE FKVENDA = ?", {mestre}), 3);
    EXPECT_EQ(contar("SELECT MIN(CODIGO) FROM NFCE_DETALHE WHERE FKVENDA = ?", {mestre}) > proxima, true);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER WHERE FK_VENDA = ?", {venda}), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER WHERE SERIE = '1'"), 2);
    EXPECT_EQ(contar("SELECT MAX(NUMERO) FROM NFCE_MASTER WHERE SERIE = '1'"), 2);
    // Consecutive keys for the lines, in their order.
    EXPECT_EQ(contar("SELECT MAX(CODIGO) - MIN(CODIGO) FROM NFCE_DETALHE WHERE FKVENDA = ?", {mestre}), 2);
}

TEST_F(NFCeVenda, CopiaRecusadaNaoGravaNada)
{
    struct Caso {
        const char* preparo;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"DELETE FROM IBPT", "NCM do produto 1-PRODUTO 1\rNão foi encontrado!\rImporte a tabela do IBPT da sua UF no menu Fiscal > IBPT."},
        {"UPDATE VENDAS_TERMINAIS SET SERIE = 'A'",
         "Série da NFC-e inválida no cadastro do terminal: 'A'. Informe um número de 0 a 999."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.preparo);
        sql("DELETE FROM IBPT");
        sql("INSERT INTO IBPT (CODIGO, NACIONALFEDERAL, IMPORTADOSFEDERAL, ESTADUAL, MUNICIPAL) VALUES ('10063021', '4.2', '13.45', '18', '0')");
        sql("UPDATE VENDAS_TERMINAIS SET SERIE = '1'");
        sql(caso.preparo);
        try {
            CopiaNFCe(dados).ImportaPedido(venda);
            ADD_FAILURE() << "copiou";
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(caso.mensagem));
        }
        EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER"), 0);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_DETALHE"), 0);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_NUMERACAO"), 0);
    }
    // The IBPT rates read the same with a point or a comma.
    EXPECT_EQ(CopiaNFCe::aliquotaIBPT(QStringLiteral("4,20")), CopiaNFCe::aliquotaIBPT(QStringLiteral("4.20")));
    EXPECT_EQ(CopiaNFCe::aliquotaIBPT(QStringLiteral(" ")), Currency());
}

// A table imported before its lines were checked may hold a rate no sale can compute with ("nan"
// made every sale of the product fail at F4): the sale goes on, that line without its estimate,
// and the log says which product and which rate.
TEST_F(NFCeVenda, AliquotaIbptInvalidaNaoParaAVenda)
{
    const QString log = LogWriter::padrao().arquivo(QStringLiteral("nfce"));
    QFile::remove(log);
    for (const char* ruim : {"nan", "inf", "1e+308", "-5", "1234567,89", "dezoito"}) {
        SCOPED_TRACE(ruim);
        sql("DELETE FROM IBPT");
        sql("INSERT INTO IBPT (CODIGO, NACIONALFEDERAL, IMPORTADOSFEDERAL, ESTADUAL, MUNICIPAL) VALUES ('10063021', '4.2', '13.45', ?, '0')",
            {QString::fromLatin1(ruim)});
        const int mestre = CopiaNFCe(dados).ImportaPedido(venda);
        EXPECT_EQ(linha(mestre, 1, {QStringLiteral("VALOR_ICMS"), QStringLiteral("TRIB_FED"), QStringLiteral("TRIB_IMP"), QStringLiteral("TRIB_EST"), QStringLiteral("TRIB_MUN")}),
                  QStringLiteral("1.80|0.00|0.00|0.00|0.00"));
        EXPECT_EQ(texto("SELECT TOTAL || '|' || TRIB_FED || '|' || TRIB_EST FROM NFCE_MASTER WHERE CODIGO = ?", {mestre}),
                  QStringLiteral("60.00|0.00|0.00"));
    }
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << log.toStdString();
    const QString texto = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("NCM 10063021: a tabela IBPT tem uma alíquota inválida (ESTADUAL = \"nan\")")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("ESTADUAL = \"1234567,89\""))) << texto.toStdString();
}

TEST_F(NFCeVenda, ProdutoSimilarDeclaradoComoUmaUnidade)
{
    sql("UPDATE VENDAS_DETALHE SET QTD = 2, PRECO = 10.00, VALOR_ITEM = 20.00, TOTAL = 20.00, ID_PRODUTO_SIMILAR = 3 "
        "WHERE FKVENDA = ? AND ITEM = 2",
        {venda});
    sql("UPDATE PRODUTO SET CFOP = '5405', CSTICMS = '060' WHERE CODIGO = 3");
    // Without a separate fiscal stock the link is ignored.
    const int mestre = CopiaNFCe(dados).ImportaPedido(venda);
    const QStringList cols {QStringLiteral("ID_PRODUTO"), QStringLiteral("CFOP"), QStringLiteral("CST"), QStringLiteral("QTD"),
                            QStringLiteral("PRECO"), QStringLiteral("VALOR_ITEM")};
    EXPECT_EQ(linha(mestre, 2, cols), QStringLiteral("2|5102|000|2.000|10.00|20.00"));
    sql("UPDATE EMPRESA SET EXIBE_ESTOQUE_FISCAL = 'S'");
    CopiaNFCe(dados).ImportaPedido(venda);
    EXPECT_EQ(linha(mestre, 2, cols), QStringLiteral("3|5405|060|1.000|20.00|20.00"));
}

// --- the fiscal stock check -------------------------------------------------------------------------

TEST_F(NFCeVenda, EstoqueFiscalInsuficienteESimilaresQueCobrem)
{
    sql("UPDATE EMPRESA SET EXIBE_ESTOQUE_FISCAL = 'S'");
    // Items 1 and 2 sell 3 units each; item 3 sells one.
    sql("UPDATE VENDAS_DETALHE SET QTD = 3 WHERE FKVENDA = ? AND ITEM IN (1, 2)", {venda});
    sql("UPDATE PRODUTO SET QTD_FISCAL = 3 WHERE CODIGO = 1"); // exactly the quantity: enough
    sql("UPDATE PRODUTO SET QTD_FISCAL = 0 WHERE CODIGO IN (2, 3)");
    EXPECT_TRUE(EstoqueFiscalLogica::VerificaEstoqueFiscal(dados, venda));
    EstoqueFiscalLogica l(dados, dialogos);
    ASSERT_EQ(l.abrir(venda).size(), 2);
    EXPECT_EQ(l.itens()[0].item, 2);
    EXPECT_EQ(l.itens()[1].item, 3);

    // No product with fiscal balance above 1 that covers one more unit: nothing is linked.
    sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, QTD_FISCAL, EMPRESA) VALUES (40, 'SALDO UM', 1, 1)");
    EXPECT_FALSE(l.btnCorrigirClick());
    EXPECT_EQ(ultima(), QStringLiteral("Não existem produtos com Estoque Fiscal!"));
    EXPECT_FALSE(l.vMudouEstoque);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_DETALHE WHERE FKVENDA = ? AND ID_PRODUTO_SIMILAR IS NOT NULL", {venda}), 0);

    // Product 41 (balance 2, this sale already declares none of it) covers one unit; product 1
    // is left with 0 after this sale's own 3 units; so the first item gets 41 and so does the
    // second (2 - 1 = 1 still covers one), never the balance-1 product 40.
    sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, QTD_FISCAL, EMPRESA) VALUES (41, 'SALDO DOIS', 2, 1)");
    sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, QTD_FISCAL, EMPRESA) VALUES (39, 'OUTRA EMPRESA', 50, 2)");
    ASSERT_TRUE(l.btnCorrigirClick());
    EXPECT_EQ(ultima(), QStringLiteral("Produtos alterados com sucesso!"));
    EXPECT_TRUE(l.vMudouEstoque);
    EXPECT_EQ(texto("SELECT LIST(ITEM || ':' || ID_PRODUTO_SIMILAR) FROM (SELECT ITEM, ID_PRODUTO_SIMILAR FROM VENDAS_DETALHE "
                    "WHERE FKVENDA = ? AND ID_PRODUTO_SIMILAR IS NOT NULL ORDER BY ITEM)",
                    {venda}),
              QStringLiteral("2:41,3:41"));
    // A third short item needs another product: 41 is spent by the two units declared.
    sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, VDESCONTO, ACRESCIMO, TOTAL) "
        "VALUES (?, ?, 4, 2, 1, 5, 5, 0, 0, 5)",
        {venda * 100 + 4, venda});
    sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, QTD_FISCAL, EMPRESA) VALUES (43, 'SALDO CINCO', 5, 1)");
    l.abrir(venda);
    ASSERT_TRUE(l.btnCorrigirClick());
    EXPECT_EQ(texto("SELECT LIST(ITEM || ':' || ID_PRODUTO_SIMILAR) FROM (SELECT ITEM, ID_PRODUTO_SIMILAR FROM VENDAS_DETALHE "
                    "WHERE FKVENDA = ? AND ID_PRODUTO_SIMILAR IS NOT NULL ORDER BY ITEM)",
                    {venda}),
              QStringLiteral("2:41,3:41,4:43"));
}

// Every answer of the table, recorded by the one dispatcher: the letter, the columns each writes,
// the fiscal stock of an authorised document, and what records nothing.
TEST_F(NFCeVenda, CadaRespostaGravaSuaSituacao)
{
    using issuing::DesfechoNFCe;
    sql("UPDATE EMPRESA SET EXIBE_ESTOQUE_FISCAL = 'S'");
    const struct {
        int cStat;
        const char* motivo;
        bool consulta; // classified from a consult's status rather than from the send's refusal
        DesfechoNFCe desfecho;
        QChar letra;
    } casos[] = {
        {100, "Autorizado o uso da NF-e", true, DesfechoNFCe::Autorizada, u'T'},
        {101, "Cancelamento de NF-e homologado", false, DesfechoNFCe::Cancelada, u'C'},
        {110, "Uso Denegado", false, DesfechoNFCe::Denegada, u'X'},
        {302, "Uso Denegado: Irregularidade fiscal do destinatário", false, DesfechoNFCe::Denegada, u'X'},
        {204, "Rejeição: Duplicidade de NF-e [nProt:1][dhAut:2]", false, DesfechoNFCe::Duplicidade, u'D'},
        {539, "Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso", false, DesfechoNFCe::Duplicidade, u'D'},
        {999, "Rejeição: Erro não catalogado (DUPLICIDADE no texto)", false, DesfechoNFCe::Duplicidade, u'D'},
        {206, "Rejeição: NF-e já está inutilizada na Base de dados da SEFAZ", false, DesfechoNFCe::Inutilizada, u'D'},
        {563, "Rejeição: Já existe pedido de Inutilização com a mesma faixa de inutilização", false, DesfechoNFCe::Inutilizada, u'D'},
        {704, "Rejeição: NFC-e com Data-Hora de emissão atrasada", false, DesfechoNFCe::Rejeitada, QChar()},
        {217, "Rejeição: NF-e não consta na base de dados da SEFAZ", true, DesfechoNFCe::Rejeitada, QChar()},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.cStat);
        sql("DELETE FROM NFCE_DETALHE");
        sql("DELETE FROM NFCE_MASTER");
        sql("UPDATE PRODUTO SET QTD_FISCAL = 10");
        const int mestre = CopiaNFCe(dados).ImportaPedido(venda);
        sql("UPDATE NFCE_MASTER SET CHAVE = 'ANTIGA', XML = 'assinado' WHERE CODIGO = ?", {mestre});
        issuing::RespostaNFCe r;
        r.desfecho = caso.consulta ? issuing::desfechoDaConsulta(caso.cStat)
                                   : issuing::desfechoDaRejeicao(caso.cStat, QString::fromUtf8(caso.motivo));
        EXPECT_EQ(r.desfecho, caso.desfecho);
        r.cStat = caso.cStat;
        r.xMotivo = QString::fromUtf8(caso.motivo);
        r.chave = QStringLiteral("31261206157250000116650010000000011123456780");
        r.protocolo = QStringLiteral("131260000000001");
        r.xml = QStringLiteral("<nfeProc/>");
        EXPECT_EQ(issuing::RegistrarRespostaNFCe(dados, mestre, r), !caso.letra.isNull());
        EXPECT_EQ(issuing::textoRetornoNFCe(r), QStringLiteral("Retorno:%1 - %2").arg(caso.cStat).arg(QString::fromUtf8(caso.motivo)));
        const QString esperado = caso.letra.isNull() ? QStringLiteral("O") : QString(caso.letra);
        EXPECT_EQ(texto("SELECT SITUACAO FROM NFCE_MASTER WHERE CODIGO = ?", {mestre}), esperado);
        const bool comDocumento = caso.letra == u'T' || caso.letra == u'C';
        EXPECT_EQ(texto("SELECT CHAVE || '|' || COALESCE(PROTOCOLO, '') || '|' || CAST(XML AS VARCHAR(100)) FROM NFCE_MASTER WHERE CODIGO = ?",
                        {mestre}),
                  comDocumento ? QStringLiteral("31261206157250000116650010000000011123456780|131260000000001|<nfeProc/>")
                               : QStringLiteral("ANTIGA||assinado"));
        EXPECT_EQ(texto("SELECT COALESCE(FLAG, '-') || COALESCE(ABERTO, '-') FROM NFCE_MASTER WHERE CODIGO = ?", {mestre}),
                  caso.letra.isNull() ? QStringLiteral("--") : QStringLiteral("NN"));
        // Dates and times of the outcomes that carry them.
        const bool comHora = caso.letra == u'T' || caso.letra == u'X' || caso.letra == u'D';
        EXPECT_EQ(!valor("SELECT HORA_EMISSAO FROM NFCE_MASTER WHERE CODIGO = ?", {mestre}).isNull(), comHora);
        EXPECT_EQ(fiscal(1), Currency::fromInt(caso.letra == u'T' ? 9 : 10));
    }
    // An authorised document later answered as cancelled gives its fiscal stock back, once.
    const int mestre = contar("SELECT MAX(CODIGO) FROM NFCE_MASTER");
    issuing::RespostaNFCe r;
    r.desfecho = DesfechoNFCe::Autorizada;
    ASSERT_TRUE(issuing::RegistrarRespostaNFCe(dados, mestre, r));
    EXPECT_EQ(fiscal(1), Currency::fromInt(9));
    r.desfecho = DesfechoNFCe::Cancelada;
    for (int vez = 0; vez < 2; ++vez)
        ASSERT_TRUE(issuing::RegistrarRespostaNFCe(dados, mestre, r));
    EXPECT_EQ(fiscal(1), Currency::fromInt(10));

    // No document of that code in the company in use: refused, nothing written.
    r.desfecho = DesfechoNFCe::Autorizada;
    sql("UPDATE NFCE_MASTER SET FKEMPRESA = 2 WHERE CODIGO = ?", {mestre});
    for (const int codigo : {mestre, mestre + 1000}) {
        try {
            issuing::RegistrarRespostaNFCe(dados, codigo, r);
            ADD_FAILURE() << "resposta gravada na NFC-e " << codigo;
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("NFC-e de código %1 não encontrada.").arg(codigo));
        }
    }
    EXPECT_EQ(texto("SELECT SITUACAO FROM NFCE_MASTER WHERE CODIGO = ?", {mestre}), QStringLiteral("C"));
    EXPECT_EQ(fiscal(1), Currency::fromInt(10));
}

// --- F4 and F3 against the tax authority --------------------------------------------------------

#define SIMULADOR_OU_PULA()  \
    if (!iniciarSimulador()) \
    QUOREL_JUIZ_AUSENTE() << "simulador da SEFAZ indisponível"

TEST_F(NFCeVenda, F4AutorizadaGravaFechaMoveEstoqueFiscalEImprime)
{
    SIMULADOR_OU_PULA();
    sql("UPDATE EMPRESA SET EXIBE_ESTOQUE_FISCAL = 'S'");
    auto p = pagar(venda, "100.00");
    bool fechou = false;
    p->aoFinalizar = [&] { fechou = true; };
    p->btnTransmitirClick();
    ASSERT_TRUE(p->vFinalizou) << ultima().toStdString();
    EXPECT_TRUE(fechou);
    EXPECT_EQ(texto("SELECT SITUACAO || '|' || FLAG || '|' || ABERTO || '|' || NUMERO FROM NFCE_MASTER WHERE FK_VENDA = ?", {venda}),
              QStringLiteral("T|N|N|1"));
    const QString chave = nfce("CHAVE", venda).toString();
    const QString xml = nfce("XML", venda).toString();
    EXPECT_TRUE(ValidarChave(chave)) << chave.toStdString();
    EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(chave), 1);
    EXPECT_EQ(nfce("PROTOCOLO", venda).toString().size(), 15);
    EXPECT_FALSE(nfce("HORA_EMISSAO", venda).isNull());
    EXPECT_EQ(juizEsquema(xml, QStringLiteral("procNFe_v4.00.xsd")), QString());
    EXPECT_TRUE(xml.contains(QStringLiteral("<chNFe>") + chave + QStringLiteral("</chNFe>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<tpEmis>1</tpEmis>")));
    // The sale is closed with its document number, once, with its cash-session movement.
    EXPECT_EQ(texto("SELECT SITUACAO || '|' || FLAG_NFCE || '|' || NECF FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}),
              QStringLiteral("F|S|1"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CONTAS_MOVIMENTO WHERE FKVENDA = ?", {venda}), 1);
    EXPECT_EQ(autorizacoesNoSimulador(), 1);
    // Fiscal stock out once, also when the same answer is recorded again.
    for (int produto = 1; produto <= 3; ++produto)
        EXPECT_EQ(fiscal(produto), Currency::fromInt(9)) << produto;
    issuing::RespostaNFCe outra;
    outra.desfecho = issuing::DesfechoNFCe::Autorizada;
    outra.chave = chave;
    outra.xml = xml;
    issuing::RegistrarRespostaNFCe(dados, nfce("CODIGO", venda).toInt(), outra);
    EXPECT_EQ(fiscal(1), Currency::fromInt(9));
    // The authorised XML is saved under its key.
    // The NFC-e's file in the NFC-e's own folder of authorised documents.
    EXPECT_TRUE(achar(chave + QStringLiteral("-nfe.xml")).startsWith(pasta("enviadas") + u'/')) << achar(chave + QStringLiteral("-nfe.xml")).toStdString();

    // The receipt, as a printer prints it and a phone reads its QR code.
    QTemporaryDir j;
    const ReciboJulgado r = julgarRecibo(impresso(), j.path(), 48);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    const QString todo = r.linhas.join(u'\n');
    EXPECT_TRUE(todo.contains(QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"))) << todo.toStdString();
    EXPECT_TRUE(todo.contains(FormatarChaveAcesso(chave))) << todo.toStdString();
    EXPECT_TRUE(todo.contains(nfce("PROTOCOLO", venda).toString())) << todo.toStdString();
    EXPECT_TRUE(todo.contains(QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO"))) << todo.toStdString();
    EXPECT_FALSE(todo.contains(QStringLiteral("CONTINGÊNCIA")));
    const QString qr = entre(xml, QStringLiteral("<qrCode>"), QStringLiteral("</qrCode>")).remove(QStringLiteral("<![CDATA[")).remove(QStringLiteral("]]>"));
    EXPECT_TRUE(r.codigos.contains(qr)) << r.codigos.toStdString() << " / " << qr.toStdString();

    // The reprint screen prints the same document through the same layout.
    limparImpressora();
    pos::ReimprimirLogica reimp(dados, pos::impressaoFiscal(dados));
    const auto lista = reimp.pesquisar(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")),
                                       QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    ASSERT_EQ(lista.size(), 1);
    reimp.imprimir(lista[0]);
    const ReciboJulgado de_novo = julgarRecibo(impresso(), j.path(), 48);
    ASSERT_TRUE(de_novo.ok);
    EXPECT_TRUE(de_novo.linhas.join(u'\n').contains(FormatarChaveAcesso(chave)));
    EXPECT_TRUE(de_novo.codigos.contains(qr));

    // The terminal's closing action "N" runs F4 by itself after F10; with IMPRIME "S" the
    // question decides, and "Não" prints nothing.
    sql("UPDATE VENDAS_TERMINAIS SET FLAG = 'N', IMPRIME = 'S'");
    const int v2 = novaVenda({"5.00"});
    limparImpressora();
    dialogos.registros.clear();
    dialogos.confirmacoes = {false};
    auto q = pagar(v2);
    EXPECT_TRUE(q->vFinalizou) << ultima().toStdString();
    EXPECT_EQ(nfce("SITUACAO", v2).toString().trimmed(), QStringLiteral("T"));
    EXPECT_EQ(nfce("NUMERO", v2).toInt(), 2);
    ASSERT_FALSE(dialogos.registros.isEmpty());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Deseja Imprimir NFC-e?"));
    EXPECT_FALSE(julgarRecibo(impresso(), j.path(), 48).linhas.join(u'\n').contains(QStringLiteral("Documento Auxiliar")));
}

TEST_F(NFCeVenda, ArquivoDaAutorizadaQueNaoSeGravaEAvisadoEAVendaFecha)
{
    SIMULADOR_OU_PULA();
    // The folder of authorised documents is a file: the document's file cannot be written. The
    // sale still closes with its answer and the receipt prints; the operator is told.
    const QString bloqueio = pastaSaida + QStringLiteral("/bloqueio");
    {
        QFile f(bloqueio);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    sql("UPDATE VENDAS_PARAMETROS SET PATHNFE = ? WHERE EMPRESA = 1", {bloqueio});
    auto p = pagar(venda, "100.00");
    p->btnTransmitirClick();
    ASSERT_TRUE(p->vFinalizou) << ultima().toStdString();
    EXPECT_EQ(texto("SELECT SITUACAO FROM NFCE_MASTER WHERE FK_VENDA = ?", {venda}), QStringLiteral("T"));
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), QStringLiteral("F"));
    EXPECT_TRUE(ultima().startsWith(QStringLiteral("A NFC-e foi autorizada, mas o arquivo XML não foi gravado: ")))
        << ultima().toStdString();
    QTemporaryDir j;
    const ReciboJulgado r = julgarRecibo(impresso(), j.path(), 48);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_TRUE(r.linhas.join(u'\n').contains(FormatarChaveAcesso(nfce("CHAVE", venda).toString())));
}

TEST_F(NFCeVenda, RejeicaoDeixaAVendaAbertaENuncaVaiParaContingencia)
{
    SIMULADOR_OU_PULA();
    // The authority's clock runs ten minutes ahead: the document reads as issued late (704).
    ASSERT_TRUE(sim->avancarRelogio(600));
    auto p = pagar(venda);
    p->btnTransmitirClick();
    EXPECT_FALSE(p->vFinalizou);
    EXPECT_TRUE(ultima().startsWith(QStringLiteral("Retorno:704 - Rejeição: NFC-e com Data-Hora de emissão atrasada"))) << ultima().toStdString();
    EXPECT_FALSE(dialogos.mensagens().join(u'\n').contains(QStringLiteral("contingência")));
    EXPECT_EQ(situacaoVenda(venda), QStringLiteral("X"));
    EXPECT_EQ(nfce("SITUACAO", venda).toString().trimmed(), QStringLiteral("O"));
    const QString chave = nfce("CHAVE", venda).toString();
    EXPECT_TRUE(nfce("XML", venda).isNull());
    EXPECT_TRUE(impresso().isEmpty() || !julgarRecibo(impresso(), pastaSaida, 48).linhas.join(u'\n').contains(QStringLiteral("Protocolo")));

    // The clock set right, F4 again: the same number and key are authorised.
    ASSERT_TRUE(sim->avancarRelogio(-600));
    p->btnTransmitirClick();
    ASSERT_TRUE(p->vFinalizou) << ultima().toStdString();
    EXPECT_EQ(nfce("SITUACAO", venda).toString().trimmed(), QStringLiteral("T"));
    EXPECT_EQ(nfce("CHAVE", venda).toString(), chave);
    EXPECT_EQ(situacaoVenda(venda), QStringLiteral("F"));
}

// The schema check runs while the copy writes its rows: a document the schema refuses keeps
// nothing of the copy (no row, no number taken), is never sent, and the sale stays open; set
// right, the next F4 issues it.
TEST_F(NFCeVenda, DocumentoRecusadoPeloSchemaNaoGravaNemEnvia)
{
    SIMULADOR_OU_PULA();
    // An NCM of seven digits passes the copy (its approximate-tax row exists) and the filling,
    // but the schema asks for eight.
    sql("INSERT INTO IBPT (CODIGO, DESCRICAO, NACIONALFEDERAL, IMPORTADOSFEDERAL, ESTADUAL, MUNICIPAL) "
        "VALUES ('1006302', 'ARROZ', '4,20', '13.45', '18', '0')");
    sql("UPDATE PRODUTO SET NCM = '1006302' WHERE CODIGO = 2");
    auto p = pagar(venda);
    p->btnTransmitirClick();
    EXPECT_FALSE(p->vFinalizou);
    EXPECT_TRUE(dialogos.mensagens().join(u'\n').contains(QStringLiteral("Falha na validação dos dados da nota"))) << ultima().toStdString();
    EXPECT_EQ(situacaoVenda(venda), QStringLiteral("X"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER WHERE FK_VENDA = ?", {venda}), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_DETALHE"), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_NUMERACAO WHERE ULTIMO > 0"), 0);
    EXPECT_EQ(autorizacoesNoSimulador(), 0);

    sql("UPDATE PRODUTO SET NCM = '10063021' WHERE CODIGO = 2");
    p->btnTransmitirClick();
    ASSERT_TRUE(p->vFinalizou) << ultima().toStdString();
    EXPECT_EQ(nfce("SITUACAO", venda).toString().trimmed(), QStringLiteral("T"));
    EXPECT_EQ(nfce("NUMERO", venda).toInt(), 1);
    EXPECT_EQ(autorizacoesNoSimulador(), 1);
}

TEST_F(NFCeVenda, SemComunicacaoEmiteEmContingenciaQueDepoisEAutorizadaComAChaveImpressa)
{
    SIMULADOR_OU_PULA();
    timeoutMs = 2000;
    sql("UPDATE EMPRESA SET EXIBE_ESTOQUE_FISCAL = 'S'");
    const struct {
        const char* falha;
        bool consulta; // the send may have arrived: the key is consulted before another is issued
    } casos[] = {
        {"refuse,seconds=3", false},
        {"timeout,once,seconds=20,service=NFeAutorizacao4", true},
        {"cstat,once,code=108,service=NFeAutorizacao4", false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.falha);
        // Only the held answer needs a wait shorter than its delay; a busy machine must not turn
        // the faults answered at once into time-outs.
        timeoutMs = QByteArray(caso.falha).startsWith("timeout") ? 2000 : 8000;
        const int v = novaVenda({"12.00", "8.00"});
        auto p = pagar(v);
        ASSERT_TRUE(sim->falha(QString::fromLatin1(caso.falha)));
        const int antes = int(sim->log().size());
        limparImpressora();
        dialogos.registros.clear();
        p->btnTransmitirClick();
        ASSERT_TRUE(p->vFinalizou) << dialogos.mensagens().join(u'\n').toStdString();
        EXPECT_TRUE(dialogos.mensagens().contains(QStringLiteral("Falha na conexão com o servidor SEFAZ!\r\nNFCe será emitido em contingência!")))
            << dialogos.mensagens().join(u'\n').toStdString();
        const QString chave = nfce("CHAVE", v).toString();
        const QString xml = nfce("XML", v).toString();
        EXPECT_EQ(nfce("SITUACAO", v).toString().trimmed(), QStringLiteral("O"));
        EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(chave), 9);
        EXPECT_TRUE(xml.contains(QStringLiteral("<tpEmis>9</tpEmis>")));
        // The writer drops accents as the component is set up to.
        EXPECT_TRUE(xml.contains(QStringLiteral("<xJust>Problema de conexao Internet</xJust>"))) << entre(xml, QStringLiteral("<ide>"), QStringLiteral("</ide>")).toStdString();
        EXPECT_TRUE(xml.contains(QStringLiteral("<dhCont>")));
        EXPECT_TRUE(xml.contains(QStringLiteral("Id=\"NFe") + chave + u'"'));
        EXPECT_EQ(situacaoVenda(v), QStringLiteral("F"));
        // Not authorised yet: the fiscal stock waits.
        EXPECT_EQ(fiscal(1), Currency::fromInt(10));
        bool consultou = false;
        for (const auto& e : sim->log(antes))
            consultou = consultou || e.toObject().value(QStringLiteral("service")).toString() == QLatin1String("NFeConsultaProtocolo4");
        EXPECT_EQ(consultou, caso.consulta);
        // The receipt says contingency and carries the contingency key.
        QTemporaryDir j;
        const ReciboJulgado r = julgarRecibo(impresso(), j.path(), 48);
        ASSERT_TRUE(r.ok) << r.erro.toStdString();
        const QString todo = r.linhas.join(u'\n');
        EXPECT_TRUE(todo.contains(QStringLiteral("EMITIDA EM CONTINGÊNCIA"))) << todo.toStdString();
        EXPECT_TRUE(todo.contains(FormatarChaveAcesso(chave))) << todo.toStdString();

        // Later, with the authority back, the stored document goes as it is.
        sim->limparFalhas();
        // Lifting a refusal reopens the service port; wait for it rather than for the fault's time.
        if (QString::fromLatin1(caso.falha).startsWith(u"refuse")) {
            ASSERT_TRUE(sim->esperarAtendendo());
        }
        // Only the failing send needs the short time-out; the authority answering again gets the
        // usual one (a loaded machine may take longer than 2 s to sign and answer).
        timeoutMs = 8000;
        issuing::TdmNFe& m = modulo();
        m.ConfiguraNFCe();
        const int codigo = nfce("CODIGO", v).toInt();
        const issuing::RespostaNFCe resposta = issuing::TransmitirNFCeGravada(dados, m.componentes(), codigo);
        EXPECT_EQ(resposta.desfecho, issuing::DesfechoNFCe::Autorizada) << resposta.mensagem.toStdString();
        EXPECT_EQ(nfce("SITUACAO", v).toString().trimmed(), QStringLiteral("T"));
        EXPECT_EQ(nfce("CHAVE", v).toString(), chave);
        EXPECT_TRUE(nfce("XML", v).toString().contains(entre(xml, QStringLiteral("<DigestValue>"), QStringLiteral("</DigestValue>"))));
        EXPECT_EQ(fiscal(1), Currency::fromInt(9));
        // Sending it again is a duplicate of itself: consulted, recorded once more, stock untouched.
        const issuing::RespostaNFCe de_novo = issuing::TransmitirNFCeGravada(dados, m.componentes(), codigo);
        EXPECT_EQ(de_novo.desfecho, issuing::DesfechoNFCe::Autorizada) << de_novo.mensagem.toStdString();
        EXPECT_EQ(de_novo.cStat, 204);
        EXPECT_EQ(fiscal(1), Currency::fromInt(9));
        sql("UPDATE PRODUTO SET QTD_FISCAL = 10");
    }
}

// A connection that drops while the authorisation is under way, at each point of the exchange
// (a proxy between the counter and the authority cuts it). Once the request has left, the
// authority may have authorised it: the key is consulted before any other is issued, and the
// authorised document closes the sale (one authorisation, no contingency document, no second
// key for the number). Only a connection cut before the request left proves nothing arrived:
// the contingency document takes the same number, and is later authorised with the printed key.
TEST_F(NFCeVenda, ConexaoCortadaEmCadaPontoDaTrocaNuncaDeclaraAVendaDuasVezes)
{
    SIMULADOR_OU_PULA();
    ProxyCorte proxy(sim->porta());
    QString erro;
    ASSERT_TRUE(proxy.iniciar(&erro)) << erro.toStdString();
    modulo().aoConfigurar = [&](issuing::ComponentesNFe& c) {
        teste::apontarParaSimulador(c, proxy.url(), sim->ca(), timeoutMs);
        // With TLS 1.2 the proxy tells the answer from the handshake by its record type.
        c.VORaNFe.Configuracoes().WebServices().setSSLType(LT_TLSv1_2);
    };
    const struct {
        ProxyCorte::Ponto ponto;
        bool podeTerChegado;
    } casos[] = {
        {ProxyCorte::Ponto::AntesDoEnvio, false},
        {ProxyCorte::Ponto::DepoisDoEnvio, true},
        {ProxyCorte::Ponto::InicioDaResposta, true},
        {ProxyCorte::Ponto::MeioDaResposta, true},
    };
    int cortes = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(ProxyCorte::nome(caso.ponto));
        const int v = novaVenda({"12.00", "8.00"});
        auto p = pagar(v);
        const int autorizacoes = autorizacoesNoSimulador();
        const int antes = int(sim->log().size());
        proxy.armar(caso.ponto);
        limparImpressora();
        dialogos.registros.clear();
        p->btnTransmitirClick();
        ASSERT_TRUE(proxy.esperarCorte(++cortes)) << "o proxy não cortou a conexão";
        ASSERT_TRUE(p->vFinalizou) << dialogos.mensagens().join(u'\n').toStdString();
        EXPECT_EQ(situacaoVenda(v), QStringLiteral("F"));
        const QString chave = nfce("CHAVE", v).toString();
        const int numero = nfce("NUMERO", v).toInt();
        // One row for the sale, and no other number kept for it.
        EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER WHERE FK_VENDA = ?", {v}), 1);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER WHERE SUBSTITUIDA_POR = ?", {nfce("CODIGO", v)}), 0);
        bool consultou = false;
        for (const auto& e : sim->log(antes))
            consultou = consultou || e.toObject().value(QStringLiteral("service")).toString() == QLatin1String("NFeConsultaProtocolo4");
        EXPECT_EQ(consultou, caso.podeTerChegado);
        QTemporaryDir j;
        const ReciboJulgado recibo = julgarRecibo(impresso(), j.path(), 48);
        ASSERT_TRUE(recibo.ok) << recibo.erro.toStdString();
        EXPECT_TRUE(recibo.linhas.join(u'\n').contains(FormatarChaveAcesso(chave))) << recibo.linhas.join(u'\n').toStdString();
        if (caso.podeTerChegado) {
            // The authority authorised the request the connection carried: that key closes the sale.
            EXPECT_EQ(autorizacoesNoSimulador(), autorizacoes + 1);
            EXPECT_EQ(nfce("SITUACAO", v).toString().trimmed(), QStringLiteral("T"));
            EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(chave), 1) << chave.toStdString();
            EXPECT_FALSE(nfce("PROTOCOLO", v).toString().isEmpty());
            EXPECT_FALSE(recibo.linhas.join(u'\n').contains(QStringLiteral("EMITIDA EM CONTINGÊNCIA")));
        } else {
            // Nothing reached the authority: the contingency document keeps the number.
            EXPECT_EQ(autorizacoesNoSimulador(), autorizacoes);
            EXPECT_EQ(nfce("SITUACAO", v).toString().trimmed(), QStringLiteral("O"));
            EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(chave), 9) << chave.toStdString();
            issuing::TdmNFe& m = modulo();
            m.ConfiguraNFCe();
            const issuing::RespostaNFCe r = issuing::TransmitirNFCeGravada(dados, m.componentes(), nfce("CODIGO", v).toInt());
            EXPECT_EQ(r.desfecho, issuing::DesfechoNFCe::Autorizada) << r.mensagem.toStdString();
            EXPECT_EQ(nfce("CHAVE", v).toString(), chave);
            EXPECT_EQ(nfce("NUMERO", v).toInt(), numero);
        }
        // Whatever the point, the authority holds one document of this number, under the key
        // the row and the receipt carry.
        const issuing::RespostaNFCe consulta = [&] {
            issuing::TdmNFe& m = modulo();
            m.ConfiguraNFCe();
            issuing::CarregarNFCeGravada(dados, m.componentes(), nfce("CODIGO", v).toInt());
            return issuing::ConsultarNFCe(m.componentes().VORaNFe, {});
        }();
        EXPECT_EQ(consulta.desfecho, issuing::DesfechoNFCe::Autorizada) << consulta.mensagem.toStdString();
        EXPECT_EQ(consulta.chave, chave);
    }
}

// What an earlier version left after a dropped connection: the authority authorised the sale's
// document (emission type 1), and the row holds the contingency document of the same number and
// numeric code (type 9), printed. Sending it gets 539 naming the authorised key, and its own key is
// unknown: the key the authority holds is the sale's own, so it is the one recorded, with its
// protocol; the row never becomes a duplicate nor moves to another number, and the stored
// document is not rewritten.
TEST_F(NFCeVenda, DuplicidadeComAChaveDoProprioDocumentoGuardaAChaveAutorizada)
{
    SIMULADOR_OU_PULA();
    auto p = pagar(venda);
    p->btnOfflineClick();
    ASSERT_TRUE(p->vFinalizou) << ultima().toStdString();
    const int codigo = nfce("CODIGO", venda).toInt();
    const int numero = nfce("NUMERO", venda).toInt();
    const QString contingencia = nfce("CHAVE", venda).toString();
    const QString guardado = nfce("XML", venda).toString();
    ASSERT_EQ(ExtrairTipoEmissaoChaveAcesso(contingencia), 9);

    // The document of normal emission of the same row, built from its records and authorised.
    sql("UPDATE NFCE_MASTER SET XML = NULL, CHAVE = NULL WHERE CODIGO = ?", {codigo});
    issuing::TdmNFe& m = modulo();
    m.ConfiguraNFCe();
    issuing::CarregarNFCeGravada(dados, m.componentes(), codigo);
    const issuing::RespostaNFCe primeira = issuing::EnviarNFCe(m.componentes().VORaNFe);
    ASSERT_EQ(primeira.desfecho, issuing::DesfechoNFCe::Autorizada) << primeira.mensagem.toStdString();
    const QString autorizada = primeira.chave;
    ASSERT_EQ(ExtrairTipoEmissaoChaveAcesso(autorizada), 1);
    ASSERT_EQ(autorizada.mid(35, 8), contingencia.mid(35, 8)) << "the same numeric code";
    sql("UPDATE NFCE_MASTER SET XML = ?, CHAVE = ?, PROTOCOLO = NULL, SITUACAO = 'O' WHERE CODIGO = ?",
        {guardado, contingencia, codigo});

    m.ConfiguraNFCe();
    const issuing::RespostaNFCe r = issuing::TransmitirNFCeGravada(dados, m.componentes(), codigo);
    EXPECT_EQ(r.desfecho, issuing::DesfechoNFCe::Autorizada) << r.mensagem.toStdString();
    EXPECT_EQ(nfce("SITUACAO", venda).toString().trimmed(), QStringLiteral("T"));
    EXPECT_EQ(nfce("CHAVE", venda).toString(), autorizada);
    EXPECT_EQ(nfce("PROTOCOLO", venda).toString(), primeira.protocolo);
    EXPECT_EQ(nfce("NUMERO", venda).toInt(), numero);
    EXPECT_EQ(nfce("XML", venda).toString(), guardado);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER WHERE SUBSTITUIDA_POR = ?", {codigo}), 0);
    EXPECT_EQ(autorizacoesNoSimulador(), 2) << "the first document and the contingency one sent once";
}

TEST_F(NFCeVenda, RespostaPerdidaEConsultadaAntesDeQualquerOutraChave)
{
    SIMULADOR_OU_PULA();
    auto p = pagar(venda);
    p->btnTransmitirClick();
    ASSERT_TRUE(p->vFinalizou);
    const QString chave = nfce("CHAVE", venda).toString();
    const QString protocolo = nfce("PROTOCOLO", venda).toString();
    // As if the program had stopped after the send and before the answer was kept: the row
    // holds the signed document sent, the sale is still open.
    const QString enviado = nfce("XML", venda).toString();
    const QString assinado = enviado.mid(enviado.indexOf(QStringLiteral("<NFe")), enviado.indexOf(QStringLiteral("</NFe>")) + 6 - enviado.indexOf(QStringLiteral("<NFe")));
    sql("UPDATE NFCE_MASTER SET SITUACAO = 'O', PROTOCOLO = NULL, XML = ? WHERE FK_VENDA = ?", {assinado, venda});
    sql("UPDATE VENDAS_MASTER SET SITUACAO = 'X' WHERE CODIGO = ?", {venda});
    sql("UPDATE PRODUTO SET QTD_FISCAL = 10");
    sql("UPDATE EMPRESA SET EXIBE_ESTOQUE_FISCAL = 'S'");
    const int antes = autorizacoesNoSimulador();
    for (const char* acao : {"F3", "F4"}) {
        SCOPED_TRACE(acao);
        auto q = pagar(venda);
        if (QLatin1String(acao) == QLatin1String("F3"))
            q->btnOfflineClick();
        else
            q->btnTransmitirClick();
        ASSERT_TRUE(q->vFinalizou) << ultima().toStdString();
        EXPECT_EQ(nfce("SITUACAO", venda).toString().trimmed(), QStringLiteral("T"));
        EXPECT_EQ(nfce("CHAVE", venda).toString(), chave);
        EXPECT_EQ(nfce("PROTOCOLO", venda).toString(), protocolo);
        EXPECT_EQ(autorizacoesNoSimulador(), antes);
        EXPECT_EQ(fiscal(1), Currency::fromInt(9));
        sql("UPDATE NFCE_MASTER SET SITUACAO = 'O', PROTOCOLO = NULL, XML = ? WHERE FK_VENDA = ?", {assinado, venda});
        sql("UPDATE VENDAS_MASTER SET SITUACAO = 'X' WHERE CODIGO = ?", {venda});
        sql("UPDATE PRODUTO SET QTD_FISCAL = 10");
    }
}

// A sale taken up after a stop that came between the send of its NFC-e and its closing: the
// document the authority may hold is the one the sale closes with, so the sale keeps the value
// that document carries (another discount is refused with its reason); a sale whose copy was
// never signed takes the new discount, and its NFC-e is built from the sale as closed.
TEST_F(NFCeVenda, VendaRetomadaFechaComOValorDoDocumentoQueASefazPodeTer)
{
    SIMULADOR_OU_PULA();
    // The sale's value as closed, its NFC-e's total, the <vNF> of the document kept, and what
    // its lines add up to, as "venda|NFC-e|vNF|linhas".
    const auto valores = [&](int v) {
        const QString xml = nfce("XML", v).toString();
        return QStringList {texto("SELECT CAST(TOTAL AS VARCHAR(20)) FROM VENDAS_MASTER WHERE CODIGO = ?", {v}),
                            texto("SELECT CAST(TOTAL AS VARCHAR(20)) FROM NFCE_MASTER WHERE FK_VENDA = ?", {v}),
                            entre(xml, QStringLiteral("<vNF>"), QStringLiteral("</vNF>")),
                            texto("SELECT CAST(SUM(D.VALOR_ITEM - D.VDESCONTO + D.OUTROS) AS VARCHAR(20)) FROM NFCE_DETALHE D "
                                  "JOIN NFCE_MASTER M ON M.CODIGO = D.FKVENDA WHERE M.FK_VENDA = ?",
                                  {v})}
            .join(u'|')
            .toStdString();
    };
    const auto pagarEmDinheiro = [&](pos::PagamentoLogica& p) {
        AmbientePagamento::pagar(p, {{1, p.venda().total.toString(2).toLatin1().constData()}});
        ASSERT_TRUE(p.btnConcluirClick()) << ultima().toStdString();
        p.btnTransmitirClick();
        ASSERT_TRUE(p.vFinalizou) << ultima().toStdString();
    };
    {
        pos::PagamentoLogica p(dados, dialogos);
        ASSERT_TRUE(p.abrir(venda));
        EXPECT_TRUE(p.valoresLivres());
        p.edtDescontoExit(c("6.00"));
        pagarEmDinheiro(p);
    }
    ASSERT_EQ(valores(venda), "54.00|54.00|54.00|54.00");
    // As if the program had stopped after the authority's answer and before it was kept.
    const QString enviado = nfce("XML", venda).toString();
    const qsizetype i = enviado.indexOf(QStringLiteral("<NFe"));
    sql("UPDATE NFCE_MASTER SET SITUACAO = 'O', PROTOCOLO = NULL, XML = ? WHERE FK_VENDA = ?",
        {enviado.mid(i, enviado.indexOf(QStringLiteral("</NFe>")) + 6 - i), venda});
    sql("UPDATE VENDAS_MASTER SET SITUACAO = 'X' WHERE CODIGO = ?", {venda});
    sql("UPDATE PRODUTO SET QTD_FISCAL = 10");
    {
        pos::PagamentoLogica p(dados, dialogos);
        ASSERT_TRUE(p.abrir(venda));
        EXPECT_FALSE(p.valoresLivres());
        p.edtDescontoExit(c("6.00")); // the value it has is no change
        // Another discount last: taken, it would close the sale at 57.00 under a document of 54.00.
        const std::pair<const char*, std::function<void()>> mudancas[] = {
            {"percentual", [&] { p.edtPercenutalExit(c("20")); }},
            {"acréscimo", [&] { p.edtAcrescimoExit(c("1.00")); }},
            {"percentual de acréscimo", [&] { p.edtPercentualAcrescimoExit(c("5")); }},
            {"desconto", [&] { p.edtDescontoExit(c("3.00")); }},
        };
        for (const auto& [nome, mudar] : mudancas) {
            SCOPED_TRACE(nome);
            try {
                mudar();
                ADD_FAILURE() << "a mudança do valor foi aceita";
            } catch (const Erro& e) {
                EXPECT_EQ(e.mensagem(), QStringLiteral("A NFC-e desta venda já foi gerada e pode já estar autorizada pela SEFAZ: "
                                                       "o valor da venda não pode mais ser alterado."));
            }
            EXPECT_EQ(p.venda().total, c("54.00"));
        }
        pagarEmDinheiro(p);
    }
    EXPECT_EQ(valores(venda), "54.00|54.00|54.00|54.00");
    EXPECT_EQ(nfce("SITUACAO", venda).toString().trimmed(), QStringLiteral("T"));

    // Copied before the stop but never signed: the new discount goes, and the document with it.
    const int outra = novaVenda({"10.00", "20.00", "30.00"});
    {
        pos::PagamentoLogica p(dados, dialogos);
        ASSERT_TRUE(p.abrir(outra));
        p.edtDescontoExit(c("6.00"));
        AmbientePagamento::pagar(p, {{1, "54.00"}});
        ASSERT_TRUE(p.btnConcluirClick()) << ultima().toStdString();
        CopiaNFCe(dados).ImportaPedido(outra);
    }
    ASSERT_EQ(nfce("SITUACAO", outra).toString().trimmed(), QStringLiteral("O"));
    {
        pos::PagamentoLogica p(dados, dialogos);
        ASSERT_TRUE(p.abrir(outra));
        EXPECT_TRUE(p.valoresLivres());
        p.edtDescontoExit(c("3.00"));
        pagarEmDinheiro(p);
    }
    EXPECT_EQ(valores(outra), "57.00|57.00|57.00|57.00");
}

TEST_F(NFCeVenda, NumeroDeOutroBancoNuncaTomaAChaveEAvancaParaOProximoLivre)
{
    SIMULADOR_OU_PULA();
    // Another database on the same series (a restored backup) issued numbers 1 to 3: the authority
    // holds them under keys this database never issued (539 naming another key, its consult 217).
    QStringList outras;
    for (int i = 0; i < 3; ++i) {
        const int v = novaVenda({"5.00"});
        auto p = pagar(v);
        p->btnTransmitirClick();
        ASSERT_TRUE(p->vFinalizou) << ultima().toStdString();
        outras << nfce("CHAVE", v).toString();
    }
    sql("DELETE FROM NFCE_DETALHE");
    sql("DELETE FROM NFCE_MASTER");
    sql("UPDATE VENDAS_TERMINAIS SET USAR_NUMERO_INICIAL = 'S', NUMERACAO_INICIAL = 1");
    const int v2 = novaVenda({"7.00"});
    auto q = pagar(v2);
    dialogos.registros.clear();
    q->btnTransmitirClick();
    ASSERT_TRUE(q->vFinalizou) << dialogos.mensagens().join(u'\n').toStdString();
    // The sale's document went out on number 4, and the operator read why, once per number passed.
    EXPECT_EQ(nfce("SITUACAO", v2).toString().trimmed(), QStringLiteral("T"));
    EXPECT_EQ(nfce("NUMERO", v2).toInt(), 4);
    const QString chave = nfce("CHAVE", v2).toString();
    EXPECT_FALSE(outras.contains(chave));
    EXPECT_EQ(chave.mid(25, 9), QStringLiteral("000000004"));
    EXPECT_EQ(nfce("XML", v2).toString().count(QStringLiteral("<chNFe>")), 1);
    for (int i = 0; i < 3; ++i) {
        const QString esperado = issuing::mensagemNumeroTomado(i + 1, outras[i], i + 2);
        EXPECT_TRUE(dialogos.mensagens().contains(esperado)) << dialogos.mensagens().join(u'\n').toStdString();
        // No other document's key anywhere in this database.
        EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER WHERE CHAVE = ? OR XML CONTAINING ?", {outras[i], outras[i]}), 0);
    }
    EXPECT_EQ(situacaoVenda(v2), QStringLiteral("F"));

    // A row of this database already holding a taken number (a duplicate left by an older
    // version) goes out from the NFC-e screen on the next free number too.
    const int v3 = novaVenda({"3.00"});
    auto r = pagar(v3);
    const int codigo = CopiaNFCe(dados).ImportaPedido(v3);
    sql("UPDATE NFCE_MASTER SET SITUACAO = 'D', NUMERO = 2, CHAVE = NULL, XML = NULL WHERE CODIGO = ?", {codigo});
    issuing::NFCeLogica tela(dados, dialogos, modulo());
    modulo().ConfiguraNFCe();
    dialogos.registros.clear();
    EXPECT_TRUE(tela.TTransmitir(codigo, false)) << dialogos.mensagens().join(u'\n').toStdString();
    EXPECT_EQ(nfce("SITUACAO", v3).toString().trimmed(), QStringLiteral("T"));
    EXPECT_EQ(nfce("NUMERO", v3).toInt(), 5);
    EXPECT_FALSE(outras.contains(nfce("CHAVE", v3).toString()));
    EXPECT_TRUE(dialogos.mensagens().contains(issuing::mensagemNumeroTomado(2, outras[1], 5))) << dialogos.mensagens().join(u'\n').toStdString();
}

// --- a lost answer ------------------------------------------------------------------------------

TEST_F(NFCeVenda, RespostaPerdidaNuncaDeixaNoReciboUmaChaveQueNaoSeraAutorizada)
{
    SIMULADOR_OU_PULA();
    // Twenty sales whose send gets no answer and whose consult times out at the authority (the
    // simulator holds it past the client's time-out). In the even runs the send reached the
    // authority and was authorised, only its answer was lost; in the odd ones it was lost on the way.
    struct Impressa {
        int venda;
        QString chave;
    };
    QList<Impressa> impressas;
    timeoutMs = 1500;
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const int v = novaVenda({"12.00", "8.00"});
        auto p = pagar(v);
        const bool chegou = i % 2 == 0;
        int chamadas = 0;
        p->executarNFe = [&](TVORaNFe& nfe, const std::function<void(TVORaNFe&)>& operacao) {
            if (++chamadas == 1) {
                if (chegou)
                    operacao(nfe);
                throw EFalhaServicoNFe(TTipoFalhaNFe::TempoEsgotado, QStringLiteral("Tempo de resposta esgotado"));
            }
            consultaSemResposta(nfe, operacao);
        };
        ASSERT_TRUE(sim->falha(QStringLiteral("timeout,once,seconds=10,service=NFeConsultaProtocolo4")));
        limparImpressora();
        dialogos.registros.clear();
        p->btnTransmitirClick();
        ASSERT_TRUE(p->vFinalizou) << dialogos.mensagens().join(u'\n').toStdString();
        EXPECT_EQ(chamadas, 2) << "the send, then its consult";
        const QString chave = nfce("CHAVE", v).toString();
        EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(chave), 9);
        // The contingency document never takes the number the lost send may hold.
        EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER WHERE SUBSTITUIDA_POR = ? AND SITUACAO = 'O' AND NUMERO <> ?",
                         {nfce("CODIGO", v), nfce("NUMERO", v)}),
                  1);
        EXPECT_EQ(situacaoVenda(v), QStringLiteral("F"));
        QTemporaryDir j;
        const ReciboJulgado r = julgarRecibo(impresso(), j.path(), 48);
        ASSERT_TRUE(r.ok) << r.erro.toStdString();
        EXPECT_TRUE(r.linhas.join(u'\n').contains(FormatarChaveAcesso(chave)));
        impressas << Impressa {v, chave};
    }
    ASSERT_TRUE(sim->limparFalhas());

    // The link comes back: F5 on the NFC-e screen over every row still open.
    timeoutMs = 8000;
    issuing::NFCeLogica tela(dados, dialogos, modulo());
    modulo().ConfiguraNFCe();
    QList<int> abertas;
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT CODIGO FROM NFCE_MASTER WHERE SITUACAO = 'O' ORDER BY CODIGO"));
    while (q.next())
        abertas << q.value(0).toInt();
    EXPECT_EQ(abertas.size(), 40);
    for (const int codigo : std::as_const(abertas))
        EXPECT_TRUE(tela.TTransmitir(codigo, true)) << codigo << ": " << dialogos.mensagens().join(u'\n').toStdString();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER WHERE SITUACAO IN ('O', 'D', 'G')"), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER WHERE SUBSTITUIDA_POR IS NOT NULL AND SITUACAO = 'C'"), 10);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER WHERE SUBSTITUIDA_POR IS NOT NULL AND SITUACAO = 'I'"), 10);

    // The authority's own record judges: what it authorised, cancelled and voided.
    QSet<QString> autorizadas, canceladas;
    QMap<QString, int> porNumero;
    int inutilizacoes = 0;
    for (const auto& e : sim->log()) {
        const QJsonObject o = e.toObject();
        const QString servico = o.value(QStringLiteral("service")).toString();
        if (servico == QLatin1String("NFeInutilizacao4") && o.value(QStringLiteral("cStat")).toVariant().toInt() == 102)
            ++inutilizacoes;
        for (const auto& d : o.value(QStringLiteral("results")).toArray()) {
            const QJsonObject res = d.toObject();
            const QString k = res.value(QStringLiteral("chNFe")).toString();
            const int st = res.value(QStringLiteral("cStat")).toVariant().toInt();
            if (servico == QLatin1String("NFeAutorizacao4") && st == 100) {
                autorizadas << k;
                ++porNumero[k.mid(22, 12)];
            }
            if (servico == QLatin1String("NFeRecepcaoEvento4") && (st == 135 || st == 155))
                canceladas << k;
        }
    }
    EXPECT_EQ(inutilizacoes, 10);
    int autorizadasImpressas = 0;
    for (const Impressa& i : std::as_const(impressas)) {
        SCOPED_TRACE(i.venda);
        EXPECT_TRUE(autorizadas.contains(i.chave));
        EXPECT_FALSE(canceladas.contains(i.chave));
        EXPECT_EQ(nfce("SITUACAO", i.venda).toString().trimmed(), QStringLiteral("T"));
        EXPECT_EQ(nfce("CHAVE", i.venda).toString(), i.chave);
        autorizadasImpressas += autorizadas.contains(i.chave) && !canceladas.contains(i.chave) ? 1 : 0;
    }
    EXPECT_EQ(autorizadasImpressas, 20);
    for (auto it = porNumero.cbegin(); it != porNumero.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << "série e número " << it.key().toStdString();
    // Ten lost answers authorised and then cancelled, twenty contingency documents authorised.
    EXPECT_EQ(autorizadas.size(), 30);
    EXPECT_EQ(canceladas.size(), 10);
}

// A document replaced in contingency whose fate is only learnt after the authority's cancellation
// window (seven days from its authorisation). While the window is open, the counter and the NFC-e
// screen say how long is left. Past it, the cancel is either refused by the authority (501, its
// clock eight days on) or, when the authorisation time already says so, never sent: either way
// the kept row stays open ("O"), marked for the accountant with what the authority holds, listed
// and warned about as such, never counted as settled, and the month waits for the accountant.
TEST_F(NFCeVenda, SubstituidaAutorizadaForaDoPrazoFicaParaOContador)
{
    SIMULADOR_OU_PULA();
    timeoutMs = 1500;
    // Two sales whose sends were authorised with the answers lost, their consults unanswered.
    QList<int> vendas;
    for (int i = 0; i < 2; ++i) {
        const int v = novaVenda({"12.00"});
        auto p = pagar(v);
        int chamadas = 0;
        p->executarNFe = [&](TVORaNFe& nfe, const std::function<void(TVORaNFe&)>& operacao) {
            if (++chamadas == 1) {
                operacao(nfe);
                throw EFalhaServicoNFe(TTipoFalhaNFe::TempoEsgotado, QStringLiteral("Tempo de resposta esgotado"));
            }
            if (chamadas == 2)
                consultaSemResposta(nfe, operacao);
            else
                operacao(nfe);
        };
        ASSERT_TRUE(sim->falha(QStringLiteral("timeout,once,seconds=10,service=NFeConsultaProtocolo4")));
        p->btnTransmitirClick();
        ASSERT_TRUE(p->vFinalizou) << ultima().toStdString();
        vendas << v;
    }
    ASSERT_TRUE(sim->limparFalhas());
    timeoutMs = 8000;
    const auto guardada = [&](int v) {
        return valor("SELECT CODIGO FROM NFCE_MASTER WHERE SUBSTITUIDA_POR = ?", {nfce("CODIGO", v)}).toInt();
    };
    const auto numero = [&](int codigo) { return valor("SELECT NUMERO FROM NFCE_MASTER WHERE CODIGO = ?", {codigo}).toInt(); };
    const int a = guardada(vendas[0]);
    const int b = guardada(vendas[1]);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);

    // Within the window: the counter and the NFC-e screen show each with its deadline and the time left.
    const QDateTime agora = QDateTime::currentDateTime();
    ASSERT_EQ(issuing::NFCeSubstituidasPendentes(dados).size(), 2);
    pdv->lerAvisoFiscal(agora);
    EXPECT_TRUE(pdv->avisoFiscal().contains(QStringLiteral("NFC-e %1 (série 1): se a SEFAZ a autorizou, ainda pode ser cancelada até ")
                                                .arg(numero(a))))
        << pdv->avisoFiscal().toStdString();
    EXPECT_TRUE(pdv->avisoFiscal().contains(QStringLiteral("(faltam 6 dias e 23 h)"))) << pdv->avisoFiscal().toStdString();
    issuing::NFCeLogica tela(dados, dialogos, modulo());
    tela.FormCreate();
    tela.FormShow();
    EXPECT_EQ(tela.avisoSubstituidas(), issuing::AvisoNFCeSubstituidas(issuing::NFCeSubstituidasPendentes(dados), QDateTime::currentDateTime()));
    EXPECT_TRUE(tela.avisoSubstituidas().contains(QStringLiteral("F5"))) << tela.avisoSubstituidas().toStdString();

    const auto eventos = [&] {
        int n = 0;
        for (const auto& e : sim->log())
            if (e.toObject().value(QStringLiteral("service")).toString() == QLatin1String("NFeRecepcaoEvento4"))
                ++n;
        return n;
    };
    const auto contador = [&](int codigo) {
        return texto("SELECT SITUACAO || '|' || COALESCE(PRECISA_CONTADOR, 'N') FROM NFCE_MASTER WHERE CODIGO = ?", {codigo});
    };

    // B resolved with this computer's clock eight days on: the consult finds it authorised, the
    // time is past the window, so no cancel is sent at all.
    const int antes = eventos();
    const issuing::RespostaNFCe rb = issuing::ResolverNFCeSubstituida(dados, modulo(), b, agora.addDays(8));
    EXPECT_EQ(rb.desfecho, issuing::DesfechoNFCe::Falha);
    EXPECT_FALSE(rb.registra());
    EXPECT_TRUE(rb.mensagem.contains(QStringLiteral("Procure o contador"))) << rb.mensagem.toStdString();
    EXPECT_EQ(eventos(), antes);
    EXPECT_EQ(contador(b), QStringLiteral("O|S"));
    EXPECT_FALSE(texto("SELECT PROTOCOLO FROM NFCE_MASTER WHERE CODIGO = ?", {b}).isEmpty());
    EXPECT_TRUE(valor("SELECT AUTORIZADA_EM FROM NFCE_MASTER WHERE CODIGO = ?", {b}).toDateTime().isValid());

    // A resolved at the authority's clock eight days on (F5 on the NFC-e screen): the cancel is
    // refused as late, which the row records, never as done.
    ASSERT_TRUE(sim->avancarRelogio(8 * 24 * 3600));
    dialogos.registros.clear();
    EXPECT_FALSE(tela.TTransmitir(a, false));
    EXPECT_EQ(eventos(), antes + 1);
    EXPECT_TRUE(ultima().contains(QStringLiteral("prazo de cancelamento já passou"))) << ultima().toStdString();
    EXPECT_EQ(contador(a), QStringLiteral("O|S"));
    // Asked again, the authority is consulted (the accountant may have settled it) but no cancel goes.
    EXPECT_FALSE(tela.TTransmitir(a, false));
    EXPECT_EQ(eventos(), antes + 1);

    // Listed and warned about as waiting for the accountant; the contingency documents themselves
    // go as printed.
    tela.setAba(int(issuing::NFCeLogica::abas().indexOf(QStringLiteral("Contingência"))));
    tela.localiza();
    QStringList rotulos;
    for (const auto& l : tela.registros())
        if (l.codigo == a || l.codigo == b)
            rotulos << l.rotuloSituacao();
    EXPECT_EQ(rotulos, QStringList({QStringLiteral("PROCURE O CONTADOR"), QStringLiteral("PROCURE O CONTADOR")}));
    pdv->lerAvisoFiscal();
    EXPECT_EQ(pdv->avisoFiscal().count(QStringLiteral("Procure o contador")), 2) << pdv->avisoFiscal().toStdString();
    EXPECT_FALSE(pdv->avisoFiscal().contains(QStringLiteral("faltam")));
    modulo().ConfiguraNFCe();
    for (const int v : std::as_const(vendas))
        EXPECT_TRUE(tela.TTransmitir(nfce("CODIGO", v).toInt(), false)) << ultima().toStdString();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER WHERE SITUACAO = 'T'"), 2);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER WHERE SITUACAO IN ('C', 'I')"), 0) << "nothing is counted as settled";
}

// Open outcomes are resolved at the first chance: the counter's next authorised sale (the link is
// back) resolves every replaced document still open, and says so; so does the start-up, right
// after the login; with nothing open neither says anything.
TEST_F(NFCeVenda, SubstituidasResolvidasNaPrimeiraChance)
{
    SIMULADOR_OU_PULA();
    timeoutMs = 1500;
    // A sale whose send may have arrived (chegou: it was authorised, its answer lost), its consult
    // unanswered: contingency on a new number, the document sent kept open.
    const auto perdida = [&](bool chegou) {
        const int v = novaVenda({"12.00"});
        auto p = pagar(v);
        int chamadas = 0;
        p->executarNFe = [&](TVORaNFe& nfe, const std::function<void(TVORaNFe&)>& operacao) {
            if (++chamadas > 1 || chegou)
                operacao(nfe);
            if (chamadas == 1)
                throw EFalhaServicoNFe(TTipoFalhaNFe::TempoEsgotado, QStringLiteral("Tempo de resposta esgotado"));
        };
        EXPECT_TRUE(sim->falha(QStringLiteral("timeout,once,seconds=10,service=NFeConsultaProtocolo4")));
        p->btnTransmitirClick();
        EXPECT_TRUE(p->vFinalizou) << ultima().toStdString();
        EXPECT_TRUE(sim->limparFalhas());
        return valor("SELECT CODIGO FROM NFCE_MASTER WHERE SUBSTITUIDA_POR = ?", {nfce("CODIGO", v)}).toInt();
    };
    const int autorizada = perdida(true);
    const int naoChegou = perdida(false);
    timeoutMs = 8000;
    ASSERT_EQ(issuing::NFCeSubstituidasPendentes(dados).size(), 2);

    // The next sale is authorised: both are resolved at once and the operator is told.
    dialogos.registros.clear();
    const int v = novaVenda({"5.00"});
    auto p = pagar(v);
    p->btnTransmitirClick();
    ASSERT_TRUE(p->vFinalizou) << ultima().toStdString();
    EXPECT_EQ(nfce("SITUACAO", v).toString().trimmed(), QStringLiteral("T"));
    EXPECT_EQ(texto("SELECT SITUACAO FROM NFCE_MASTER WHERE CODIGO = ?", {autorizada}), QStringLiteral("C"));
    EXPECT_EQ(texto("SELECT SITUACAO FROM NFCE_MASTER WHERE CODIGO = ?", {naoChegou}), QStringLiteral("I"));
    EXPECT_TRUE(ultima().contains(QStringLiteral("estava autorizada e foi cancelada"))) << ultima().toStdString();
    EXPECT_TRUE(ultima().contains(QStringLiteral("a numeração foi inutilizada"))) << ultima().toStdString();
    EXPECT_TRUE(issuing::NFCeSubstituidasPendentes(dados).isEmpty());
    pdv->lerAvisoFiscal();
    EXPECT_TRUE(pdv->avisoFiscal().isEmpty());

    // Nothing open: the start-up's pass says nothing.
    dialogos.registros.clear();
    issuing::ResolverNFCeSubstituidasAoIniciar(dados, dialogos, modulo());
    EXPECT_TRUE(dialogos.mensagens().isEmpty());

    // One more left open; the next start resolves it right after the login.
    timeoutMs = 1500;
    const int outra = perdida(true);
    timeoutMs = 8000;
    dialogos.registros.clear();
    issuing::ResolverNFCeSubstituidasAoIniciar(dados, dialogos, modulo());
    EXPECT_EQ(texto("SELECT SITUACAO FROM NFCE_MASTER WHERE CODIGO = ?", {outra}), QStringLiteral("C"));
    ASSERT_EQ(dialogos.mensagens().size(), 1);
    EXPECT_TRUE(dialogos.mensagens().first().contains(QStringLiteral("foi cancelada"))) << dialogos.mensagens().first().toStdString();
}

TEST_F(NFCeVenda, F3EmiteEmContingenciaDepoisDasRegrasDeNegocio)
{
    SIMULADOR_OU_PULA();
    // A rate the rules refuse (a CFOP of an operation between states) stops the issue before
    // anything is kept: nothing stored, nothing printed, the sale open.
    sql("UPDATE PRODUTO SET CFOP = '6102' WHERE CODIGO = 2");
    auto p = pagar(venda);
    p->btnOfflineClick();
    EXPECT_FALSE(p->vFinalizou);
    EXPECT_TRUE(ultima().startsWith(QStringLiteral("Erros encontrados\r"))) << ultima().toStdString();
    EXPECT_TRUE(ultima().contains(QStringLiteral("Tempo: ")));
    EXPECT_EQ(situacaoVenda(venda), QStringLiteral("X"));
    EXPECT_TRUE(nfce("XML", venda).isNull());
    EXPECT_FALSE(julgarRecibo(impresso(), pastaSaida, 48).linhas.join(u'\n').contains(QStringLiteral("Documento Auxiliar")));

    sql("UPDATE PRODUTO SET CFOP = '5102' WHERE CODIGO = 2");
    sql("UPDATE VENDAS_TERMINAIS SET IMPRIME = 'S'");
    p->vImprime = true;
    dialogos.confirmacoes = {true};
    p->btnOfflineClick();
    ASSERT_TRUE(p->vFinalizou) << ultima().toStdString();
    bool perguntou = false;
    for (const auto& r : dialogos.registros)
        perguntou = perguntou || (r.tipo == QLatin1String("confirmar") && r.texto == QStringLiteral("Deseja Imprimir Contingência?"));
    EXPECT_TRUE(perguntou);
    EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(nfce("CHAVE", venda).toString()), 9);
    EXPECT_EQ(nfce("SITUACAO", venda).toString().trimmed(), QStringLiteral("O"));
    EXPECT_EQ(texto("SELECT SITUACAO || '|' || FLAG_NFCE FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), QStringLiteral("F|S"));
    EXPECT_EQ(autorizacoesNoSimulador(), 0);
    EXPECT_TRUE(julgarRecibo(impresso(), pastaSaida, 48).linhas.join(u'\n').contains(QStringLiteral("EMITIDA EM CONTINGÊNCIA")));

    // The next sale of the same run stores its own key, never the previous one's.
    const int v2 = novaVenda({"3.00"});
    auto q = pagar(v2);
    dialogos.confirmacoes = {true};
    q->btnOfflineClick();
    ASSERT_TRUE(q->vFinalizou);
    EXPECT_NE(nfce("CHAVE", v2).toString(), nfce("CHAVE", venda).toString());
    EXPECT_EQ(ExtrairNumeroChaveAcesso(nfce("CHAVE", v2).toString()), 2);

    // Closing the drawer with both still waiting for the authority: the operator is told first.
    EXPECT_EQ(pdv->nfcePendentesDoCaixa(), 2);
    dialogos.registros.clear();
    pdv->resumoCaixa = [] { return false; };
    pdv->FecharCaixa();
    ASSERT_FALSE(dialogos.mensagens().isEmpty());
    EXPECT_TRUE(dialogos.mensagens().first().startsWith(QStringLiteral("Atenção! 2 NFC-e deste caixa emitida(s) em contingência")))
        << dialogos.mensagens().first().toStdString();
    EXPECT_TRUE(dialogos.mensagens().first().contains(QStringLiteral("24 horas")));
    sql("UPDATE NFCE_MASTER SET SITUACAO = 'T'");
    EXPECT_EQ(pdv->nfcePendentesDoCaixa(), 0) << "authorised ones are not pending";
}

TEST_F(NFCeVenda, SemEstoqueFiscalAVendaParaEOSimilarVaiNoLugar)
{
    SIMULADOR_OU_PULA();
    sql("UPDATE EMPRESA SET EXIBE_ESTOQUE_FISCAL = 'S'");
    sql("UPDATE PRODUTO SET QTD_FISCAL = 0 WHERE CODIGO = 2");
    auto p = pagar(venda);
    // The form closed with Esc: nothing corrected, the issue stops before the copy.
    int formularios = 0;
    p->abrirEstoqueFiscal = [&](EstoqueFiscalLogica&) { ++formularios; };
    p->btnTransmitirClick();
    EXPECT_EQ(formularios, 1);
    EXPECT_EQ(ultima(), QStringLiteral("Existem produtos sem estoque fiscal!"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER"), 0);
    EXPECT_FALSE(p->vFinalizou);
    // F5 links product 1 (the first that covers one more unit) in place of product 2; the NFC-e
    // declares it twice and moves its stock; the sale order follows the receipt.
    p->abrirEstoqueFiscal = [&](EstoqueFiscalLogica& l) { EXPECT_TRUE(l.btnCorrigirClick()); };
    p->btnTransmitirClick();
    ASSERT_TRUE(p->vFinalizou) << ultima().toStdString();
    EXPECT_EQ(nfce("XML", venda).toString().count(QStringLiteral("<cProd>1</cProd>")), 2);
    EXPECT_EQ(fiscal(1), Currency::fromInt(8));
    EXPECT_EQ(fiscal(2), Currency());
    EXPECT_EQ(fiscal(3), Currency::fromInt(9));
    EXPECT_TRUE(impresso().contains("PRODUTO 2"));

    // The flag belongs to that sale: the next one, short again, is stopped.
    const int v2 = novaVenda({"4.00", "5.00"});
    auto q = pagar(v2);
    q->abrirEstoqueFiscal = [](EstoqueFiscalLogica&) {};
    q->btnTransmitirClick();
    EXPECT_FALSE(q->vFinalizou);
    EXPECT_EQ(ultima(), QStringLiteral("Existem produtos sem estoque fiscal!"));
}

// A SAT company: F4 sends the sale's fiscal copy to the device as a CF-e; its acceptance is
// recorded with the closing of the sale, and a refusal leaves the sale open with the device's
// answer. F3 has no contingency to offer.
TEST_F(NFCeVenda, EmpresaSatEmiteOCFeNoF4)
{
    SatFalso falso;
    sql("UPDATE VENDAS_PARAMETROS SET TIPO_APLICATIVO = 'S', CODIGO_ATIVACAO = ?, CODIGO_VINCULACAO = 'ASSINATURA DO AC', "
        "CFE_VERSAO = '0,08', PASTA_CFE_VENDA = ?, PASTA_CFE_CANCELAMENTO = ?, PASTA_CFE_ENVIO = ? WHERE EMPRESA = 1",
        {TDados::Crypt(QStringLiteral("C"), QStringLiteral("87654321")), pasta("cfe-vendas"), pasta("cfe-canc"), pasta("cfe-env")});
    sql("UPDATE VENDAS_TERMINAIS SET TIPO_SAT_DLL = 'satDinamico_cdecl', CAMINHO_SAT_DLL = ?, MODELO_SAT_DLL = 'Dimep' "
        "WHERE NOME = 'CAIXA01'",
        {SatFalso::biblioteca()});

    // Refused by the device: nothing recorded, the sale stays open, and F3 offers no contingency.
    falso.responder("EnviarDadosVenda", "{sessao}|06010|1010|Rejeicao: codigo de ativacao invalido||");
    auto p = pagar(venda, "100.00");
    p->btnTransmitirClick();
    EXPECT_FALSE(p->vFinalizou);
    EXPECT_EQ(ultima(), QStringLiteral("1010 - Rejeicao: codigo de ativacao invalido"));
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), QStringLiteral("X"));
    EXPECT_NE(nfce("SITUACAO", venda).toString().trimmed(), QStringLiteral("T"));
    p->btnOfflineClick();
    EXPECT_FALSE(p->vFinalizou);
    EXPECT_TRUE(ultima().startsWith(QStringLiteral("O CF-e não tem emissão em contingência")));

    // Accepted: the CF-e recorded, the sale closed once with its cash movement.
    falso.limparRoteiro();
    falso.responder("EnviarDadosVenda", SatFalso::respostaVenda(cfeAssinado()));
    p->btnTransmitirClick();
    ASSERT_TRUE(p->vFinalizou) << ultima().toStdString();
    EXPECT_EQ(texto("SELECT SITUACAO || '|' || CHAVE || '|' || SAT_NUMERO_CFE FROM NFCE_MASTER WHERE FK_VENDA = ?", {venda}),
              QStringLiteral("T|") + kChaveVenda + QStringLiteral("|12"));
    EXPECT_EQ(texto("SELECT SITUACAO || '|' || FLAG_NFCE FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), QStringLiteral("F|S"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CONTAS_MOVIMENTO WHERE FKVENDA = ?", {venda}), 1);
    EXPECT_EQ(falso.chamadas("EnviarDadosVenda").size(), 2);
}

} // namespace
} // namespace quorel::teste
