// The recipient manifest on a real database, its service answering from a script: the NSU that
// only moves forward, the rows a query inserts, the events and their states, the list's filters.
#include "desks/nfe/manifesto.h"
#include "desks/nfe/tests/ambiente_nfe.h"
#include "desks/nfe/tests/servico_manifesto_roteiro.h"

using namespace quorel;
using namespace quorel::issuing;
using namespace quorel::teste;

namespace {

class ManifestoBanco : public AmbienteNFe {
protected:
    void SetUp() override
    {
        AmbienteNFe::SetUp();
        sql("UPDATE EMPRESA SET CNPJ = '11.444.777/0001-61', ID_UF = 35, ULTIMONSU = NULL WHERE CODIGO = 1");
        m.aba = ManifestoLogica::Todas;
    }
    ServicoRoteiro servico;
    ManifestoLogica m {dados, dialogos, servico};
    QString ultimoNSU() { return valor("SELECT ULTIMONSU FROM EMPRESA WHERE CODIGO = 1").toString(); }
};

TEST_F(ManifestoBanco, ConsultaPorNSUInsereEAvancaSoParaFrente)
{
    servico.respostas = {{138, QStringLiteral("Documento(s) localizado(s)"), QStringLiteral("000000000000012"), {resumoManifesto("000000000000010", 1234, "SUPERMERCADO BOM PRECO", "150.00"), resumoManifesto("000000000000012", 1235, "ATACADO CENTRAL", "80.50")}}};
    ASSERT_TRUE(m.consultaLote());
    EXPECT_EQ(servico.pedidos.first(), QStringLiteral("nsu:000000000000000")); // empty: from zero
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000012"));
    EXPECT_EQ(m.aba, ManifestoLogica::Pendentes);
    ASSERT_EQ(m.linhas().size(), 2);
    EXPECT_EQ(m.total(), valorManifesto("230.50"));
    EXPECT_EQ(valor("SELECT SERIE || '/' || NUMERO || '/' || TRIM(SITUACAO) FROM NFE_MANIFESTO WHERE CHAVE = ?", {chaveManifesto(1234)}).toString(),
              QStringLiteral("001/000001234/P"));

    // The same summary again, with an answer whose ultNSU is behind: nothing doubled, the NSU
    // stays where it was.
    servico.respostas = {{138, QStringLiteral("ok"), QStringLiteral("000000000000011"), {resumoManifesto("000000000000010", 1234, "SUPERMERCADO BOM PRECO", "150.00")}}};
    m.consultaLote();
    EXPECT_EQ(servico.pedidos.last(), QStringLiteral("nsu:000000000000012"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_MANIFESTO"), 2);
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000012"));

    // Nothing new (137): the reason shown, the list unchanged; the answer's ultNSU still kept.
    servico.respostas = {{137, QStringLiteral("Nenhum documento localizado"), QStringLiteral("000000000000020"), {}}};
    EXPECT_FALSE(m.consultaLote());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Nenhum documento localizado"));
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000020"));

    // An NSU stored with other padding is read as the number it spells.
    sql("UPDATE EMPRESA SET ULTIMONSU = '0045' WHERE CODIGO = 1");
    m.consultaLote();
    EXPECT_EQ(servico.pedidos.last(), QStringLiteral("nsu:000000000000045"));

    // A failed exchange: the message, nothing written.
    servico.falhar = true;
    EXPECT_FALSE(m.consultaLote());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Retorno:\r\nErro:Falha de conexão"));
    EXPECT_EQ(ultimoNSU(), QStringLiteral("0045"));
}

TEST_F(ManifestoBanco, ConsultaPorChave)
{
    EXPECT_FALSE(m.consultaChave(QStringLiteral("123")));
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Chave Inválida"));
    EXPECT_TRUE(servico.pedidos.isEmpty());

    // A document that is not authorised inserts nothing.
    servico.respostas = {{138, QStringLiteral("ok"), QStringLiteral("000000000000099"), {resumoManifesto("000000000000099", 1300, "X", "1.00", false)}}};
    EXPECT_FALSE(m.consultaChave(chaveManifesto(1300)));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_MANIFESTO"), 0);
    servico.respostas = {{138, QStringLiteral("ok"), QStringLiteral("000000000000099"), {resumoManifesto("000000000000099", 1300, "X", "1.00")}}};
    EXPECT_TRUE(m.consultaChave(chaveManifesto(1300)));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_MANIFESTO"), 1);
    // A key query leaves the company's NSU sequence alone.
    EXPECT_TRUE(valor("SELECT ULTIMONSU FROM EMPRESA WHERE CODIGO = 1").isNull());
}

TEST_F(ManifestoBanco, EventosMudamASituacao)
{
    servico.respostas = {{138, QStringLiteral("ok"), QStringLiteral("000000000000003"), {resumoManifesto("000000000000001", 1, "A", "1.00"), resumoManifesto("000000000000002", 2, "B", "2.00"), resumoManifesto("000000000000003", 3, "C", "3.00")}}};
    ASSERT_TRUE(m.consultaLote());
    m.clicarTitulo(6); // by NSU, descending
    ASSERT_EQ(m.linhas().size(), 3);
    EXPECT_EQ(m.linhas()[0].nsu, QStringLiteral("000000000000003"));
    m.clicarTitulo(6); // again: ascending
    EXPECT_EQ(m.linhas()[0].nsu, QStringLiteral("000000000000001"));

    m.atual = 0;
    EXPECT_TRUE(m.podeManifestar());
    EXPECT_FALSE(m.podeLerXml());
    ASSERT_TRUE(m.confirmar());
    EXPECT_EQ(servico.pedidos.last(), QStringLiteral("evento:3:") + chaveManifesto(1));
    EXPECT_EQ(valor("SELECT SITUACAO FROM NFE_MANIFESTO WHERE CHAVE = ?", {chaveManifesto(1)}).toString().trimmed(), QStringLiteral("M"));
    // Confirming an older row never moves the last NSU back.
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000003"));

    m.aba = ManifestoLogica::Pendentes;
    m.localiza();
    ASSERT_EQ(m.linhas().size(), 2);
    m.atual = 0;
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(m.desconhecer());
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(m.desconhecer());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_MANIFESTO WHERE SITUACAO = 'D'"), 1);

    // An event the service refuses: the message, the row keeps its state.
    m.localiza();
    m.atual = 0;
    servico.falhar = true;
    EXPECT_FALSE(m.confirmar());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Rejeição: Duplicidade de evento"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_MANIFESTO WHERE SITUACAO = 'P'"), 1);
    servico.falhar = false;
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(m.confirmarTodos());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_MANIFESTO WHERE SITUACAO = 'M'"), 2);
}

TEST_F(ManifestoBanco, FiltrosDaLista)
{
    servico.respostas = {{138, QStringLiteral("ok"), QStringLiteral("000000000000002"), {resumoManifesto("000000000000001", 1, "SUPERMERCADO BOM PRECO", "10.00"), resumoManifesto("000000000000002", 2, "MERCADO O'BRIEN", "20.00")}}};
    ASSERT_TRUE(m.consultaLote());
    m.aba = ManifestoLogica::Todas;
    m.idx = 5;
    m.texto = QStringLiteral("mercado");
    sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'N' WHERE CODIGO = 1");
    m.localiza();
    EXPECT_EQ(m.linhas().size(), 1);
    sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'S' WHERE CODIGO = 1");
    m.localiza();
    EXPECT_EQ(m.linhas().size(), 2);
    m.texto = QStringLiteral("O'BRIEN");
    m.localiza();
    EXPECT_EQ(m.linhas().size(), 1);
    m.idx = 7;
    m.texto = QStringLiteral("15,5");
    m.localiza();
    EXPECT_EQ(m.linhas().size(), 1);
    m.texto = QStringLiteral("abc"); // not a value: no filter rather than a failure
    m.localiza();
    EXPECT_EQ(m.linhas().size(), 2);
    // Another company's rows never show.
    sql("UPDATE NFE_MANIFESTO SET FK_EMPRESA = 2 WHERE NUMERO = '000000001'");
    m.localiza();
    EXPECT_EQ(m.linhas().size(), 1);
}

TEST(NsuManifesto, QuinzeDigitosSempreParaFrente)
{
    EXPECT_EQ(nsu15(QString()), QStringLiteral("000000000000000"));
    EXPECT_EQ(nsu15(QStringLiteral("0045")), QStringLiteral("000000000000045"));
    EXPECT_EQ(maiorNSU(QStringLiteral("99"), QStringLiteral("000000000000100")), QStringLiteral("000000000000100"));
    EXPECT_EQ(maiorNSU(QStringLiteral("000000000000100"), QStringLiteral("99")), QStringLiteral("000000000000100"));
}

} // namespace
