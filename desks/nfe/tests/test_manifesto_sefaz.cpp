// Two companies of one database on both sides of the tax-authority simulator, each with its own
// certificate: the first issues an NF-e to the second's CNPJ; the second finds it by its last
// NSU, confirms the operation (210200), downloads the full nfeProc and turns it into a purchase.
#include "issuing/dmnfe.h"
#include "desks/nfe/manifesto.h"
#include "desks/nfe/nfe_entrada.h"
#include "desks/nfe/transmissao_nfe.h"
#include "issuing/tests/apoio_sefaz_nfce.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

using namespace quorel;
using namespace quorel::issuing;
using namespace quorel::teste;

namespace {

class ManifestoSefaz : public AmbienteSefazNFCe {
protected:
    void SetUp() override
    {
        AmbienteSefazNFCe::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        dados.idUsuario = 1;
        sql("UPDATE VENDAS_PARAMETROS SET FORMAEMISSAO = 0, TRANSPORTADOR_PADRAO = NULL");
        sql("UPDATE EMPRESA SET CNAE = '4711-3/02', ID_PLANO_VENDA = 3, ID_CAIXA_GERAL = 1, COD_FPG_DINHEIRO = 1 WHERE CODIGO = 1");
        sql("UPDATE OR INSERT INTO TABELA_ICMS (ORIGEM, MG, SP) VALUES ('MG', 18, 12) MATCHING (ORIGEM)");
        // The recipient: the second company of this database, a customer of the first.
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, ISENTO, IE, FONE1, CEP, ENDERECO, NUMERO, BAIRRO, CODMUN, MUNICIPIO, UF, EMPRESA) "
            "VALUES (3, 'FORNECEDOR TESTE', '11.222.333/0001-81', '0', '110042490114', '(11) 3222-1111', '01001000', 'Rua C', '15', "
            "'Centro', 3550308, 'SAO PAULO', 'SP', 1)");
        sql("UPDATE PRODUTO SET QTD_ATUAL = 100, COD_ENQ_IPI = '999', ATIVO = 'S', EMPRESA = 1");
        sql("INSERT INTO NFE_MASTER (CODIGO, NUMERO, SERIE, CNF, MODELO, FKEMPRESA, ID_CLIENTE, NOME, DATA_EMISSAO, DATA_SAIDA, MOVIMENTO, "
            "FINALIDADE, CFOP, CONSUMIDOR_FINAL, TIPO_FRETE, INDPAG, TPPAG, SUBTOTAL, TOTAL, BASEICMS, TOTALICMS, TOTALICMSPIS, "
            "TOTALICMSCOFINS, TRIB_FED, TRIB_EST, SITUACAO, QVOL, ESPECIE, PESOL, PESOB, DINHEIRO, DESCONTO, FRETE, SEGURO, OUTROS, "
            "TOTAL_IPI, BASE_ICMS_ST, VALOR_ICMS_ST, TOTAL_DESONERACAO) VALUES (50, 1, '1', '58203917', '55', 1, 3, 'FORNECEDOR TESTE', "
            "CURRENT_DATE, CURRENT_DATE, 'S', '0', 6102, 'N', '5', 0, 0, 30.00, 30.00, 30.00, 3.60, 0.50, 2.28, 4.04, 5.40, '1', 1, "
            "'CAIXA', 2.000, 2.100, 30.00, 0, 0, 0, 0, 0, 0, 0, 0)");
        sql("INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ITEM, ID_PRODUTO, COD_BARRA, NCM, CFOP, UNIDADE, QTD, PRECO, TOTAL, CST, CSOSN, "
            "ALIQ_ICMS, BASE_ICMS, VALOR_ICMS, CST_IPI, CST_PIS, CST_COFINS, BASE_PIS_ICMS, ALIQ_PIS_ICMS, VALOR_PIS_ICMS, "
            "BASE_COFINS_ICMS, ALIQ_COFINS_ICMS, VALOR_COFINS_ICMS, GERA_ES, SITUACAO, TRIB_FED, TRIB_EST, DESCONTO, FRETE, SEGURO, OUTROS) "
            "VALUES (1, 50, 1, 10, 'SEM GTIN', '10063021', '6102', 'UN', 2, 15, 30.00, '000', '102', 12, 30.00, 3.60, '99', '01', '01', "
            "30.00, 1.65, 0.50, 30.00, 7.60, 2.28, 'S', '1', 4.04, 5.40, 0, 0, 0, 0)");

        // The second company: its own row, its settings copied from the first, its own certificate.
        sql("INSERT INTO EMPRESA (CODIGO, CNPJ, IE, RAZAO, FANTASIA, UF, ID_UF, CRT, ULTIMONSU, RATEAR_FRETE, AUTO_CADASTRO_PRODUTO) "
            "VALUES (2, '11.222.333/0001-81', '110042490114', 'FORNECEDOR TESTE', 'FORNECEDOR TESTE', 'SP', 35, 3, '0', 'N', 'S')");
        QStringList colunas;
        QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE "
                                                            "RDB$RELATION_NAME = 'VENDAS_PARAMETROS' AND RDB$FIELD_NAME <> 'EMPRESA'"));
        while (q.next())
            colunas << q.value(0).toString();
        const QString lista = colunas.join(QStringLiteral(", "));
        dados.Conexao.executar(QStringLiteral("INSERT INTO VENDAS_PARAMETROS (EMPRESA, %1) SELECT 2, %1 FROM VENDAS_PARAMETROS WHERE EMPRESA = 1")
                                   .arg(lista));
        const QString pfx = saida.caminho(QStringLiteral("destinatario.pfx"));
        ASSERT_TRUE(sim->emitirCertificado(QStringLiteral("11222333000181"), pfx));
        QFile f(pfx);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        sql("UPDATE VENDAS_PARAMETROS SET CERTFICADO_DADOS_PFX = ?, SENHACERTIFICADO = ?, UF = 'SP' WHERE EMPRESA = 2",
            {f.readAll(), TDados::Crypt(QStringLiteral("C"), SimuladorSefaz::senha())});
    }
};

TEST_F(ManifestoSefaz, DestinatarioManifestaBaixaEGeraCompra)
{
    TransmissaoNFe emissao(dados, dialogos, modulo());
    ASSERT_EQ(emissao.transmitir(50), ResultadoTransmissaoNFe::Autorizada) << emissao.resposta().mensagem.toStdString();
    const QString chave = valor("SELECT CHAVE FROM NFE_MASTER WHERE CODIGO = 50").toString();
    ASSERT_EQ(chave.size(), 44);

    // The terminal now works for the second company (the shared company query follows it).
    dados.idEmpresa = 2;
    if (dados.temQry(QStringLiteral("qryEmpresa")))
        dados.qry(QStringLiteral("qryEmpresa")).fechar();
    auto servico = servicoManifestoNFe(dados);
    ManifestoLogica m(dados, dialogos, *servico);
    ASSERT_TRUE(m.consultaLote()) << (dialogos.registros.isEmpty() ? std::string() : dialogos.registros.last().texto.toStdString());
    ASSERT_EQ(m.linhas().size(), 1);
    EXPECT_EQ(m.linhas()[0].chave, chave);
    EXPECT_EQ(m.linhas()[0].cnpj, kCNPJEmitente);
    EXPECT_EQ(m.linhas()[0].valor, Currency::fromInt(30));
    const QString nsu = valor("SELECT ULTIMONSU FROM EMPRESA WHERE CODIGO = 2").toString();
    EXPECT_EQ(nsu.size(), 15);
    EXPECT_GT(nsu.toLongLong(), 0);
    // Nothing new the second time: 137, the NSU where it was.
    EXPECT_FALSE(m.consultaLote());
    EXPECT_TRUE(dialogos.registros.last().texto.contains(QStringLiteral("Nenhum documento"))) << dialogos.registros.last().texto.toStdString();
    EXPECT_EQ(valor("SELECT ULTIMONSU FROM EMPRESA WHERE CODIGO = 2").toString(), nsu);

    m.atual = 0;
    ASSERT_TRUE(m.confirmar()) << dialogos.registros.last().texto.toStdString();
    EXPECT_EQ(valor("SELECT SITUACAO FROM NFE_MANIFESTO WHERE CHAVE = ?", {chave}).toString().trimmed(), QStringLiteral("M"));

    m.aba = ManifestoLogica::Aceitas;
    m.localiza();
    ASSERT_EQ(m.linhas().size(), 1);
    m.importarXml = [this](const QString& xml) {
        EntradaNFe e(dados, dialogos);
        e.abrir();
        e.importarXml(xml);
        EXPECT_EQ(e.cabecalho().cfop, QStringLiteral("2102")); // the issuer is in MG
        dialogos.confirmacoes = {true};
        ASSERT_TRUE(e.cadastrarTodos());
        e.abrirCompra = [](int, const QString&) {};
        EXPECT_GT(e.finalizar(), 0);
    };
    ASSERT_TRUE(m.lerXml()) << dialogos.registros.last().texto.toStdString();
    EXPECT_TRUE(valor("SELECT XML FROM NFE_MANIFESTO WHERE CHAVE = ?", {chave}).toString().contains(QStringLiteral("<nfeProc")));
    EXPECT_EQ(valor("SELECT SITUACAO FROM NFE_MANIFESTO WHERE CHAVE = ?", {chave}).toString().trimmed(), QStringLiteral("C"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM COMPRA WHERE CHAVE = ? AND EMPRESA = 2 AND TOTAL = 30", {chave}).toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM COMPRA_ITENS i JOIN COMPRA c ON c.ID = i.FK_COMPRA WHERE c.CHAVE = ?", {chave}).toInt(), 1);
    // The issuer became a supplier, by its punctuated CNPJ.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PESSOA WHERE CNPJ = '06.157.250/0001-16' AND FORN = 'S'").toInt(), 1);
    // Every exchange of the second company went out under its own certificate, none under the
    // first's (a kept connection or TLS session of the first company is never reused).
    int destinatario = 0;
    for (const QJsonValue v : sim->log()) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("party")).toString() == QLatin1String("11222333000181") || o.value(QStringLiteral("service")).toString() == QLatin1String("NFeRecepcaoEvento4")) {
            ++destinatario;
            EXPECT_EQ(o.value(QStringLiteral("client_cnpj")).toString(), QStringLiteral("11222333000181")) << o.value(QStringLiteral("service")).toString().toStdString();
        }
    }
    EXPECT_GE(destinatario, 4); // two queries by NSU, the event, the download
}

} // namespace
