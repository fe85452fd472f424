// The stored NFC-e records: the status letters with their labels, what the database refuses,
// the line total it computes and the readers, scoped to the company in use.
#include "apoio_fiscal.h"
#include "issuing/registros_nfce.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::issuing;
using namespace quorel::teste;

namespace {

// Each row gives a letter with its label, its tab title, its report label and whether it may be
// sent again. The order of the rows is free, since each is looked up by letter.
TEST(RegistrosNFCe, SituacoesComRotulosEAbas)
{
    const struct {
        const char* letra;
        const char* rotulo;
        const char* aba;
        const char* relatorio;
        bool reenvia;
    } casos[] = {
        {"G", "GRAVADO", "Gravados", "GRAVADO", true},
        {"O", "OFF Line", "Contingência", "OFF LINE", true},
        {"T", "TRANSMITIDO", "Transmitidos", "TRANSMITIDO", false},
        {"D", "DUPLICIDADE", "Duplicidade", "DUPLICIDADE", true},
        {"C", "CANCELADO", "Cancelados", "CANCELADO", false},
        {"I", "INUTILIZADO", "Inutilizados", "INUTILIZADO", false},
        {"X", "DENEGADO", "Denegado", "DENEGADO", false},
    };
    // Comparing the sizes first means that a status added to the code without a row here fails the
    // test.
    ASSERT_EQ(situacoesNFCe().size(), std::size(casos));
    for (const auto& k : casos) {
        const QString letra = QString::fromLatin1(k.letra);
        const SituacaoNFCe* s = situacaoNFCe(letra);
        ASSERT_NE(s, nullptr) << k.letra;
        EXPECT_EQ(s->rotulo, QString::fromUtf8(k.rotulo));
        EXPECT_EQ(s->aba, QString::fromUtf8(k.aba));
        EXPECT_EQ(s->rotuloRelatorio, QString::fromUtf8(k.relatorio));
        EXPECT_EQ(podeReenviarNFCe(letra), k.reenvia) << k.letra;
        EXPECT_EQ(impedeArquivamentoNFCe(letra), k.reenvia) << k.letra;
    }
    // The lookup is case-sensitive, and a null string finds no status instead of a default one.
    EXPECT_EQ(situacaoNFCe(QStringLiteral("t")), nullptr);
    EXPECT_EQ(situacaoNFCe(QString()), nullptr);
}

TEST(RegistrosNFCe, DigitosDoTexto)
{
    // Dots, slash and hyphen go while the leading zero stays, so the result is text and not a
    // number.
    EXPECT_EQ(DigitosDoTexto(QStringLiteral("06.157.250/0001-16")), QStringLiteral("06157250000116"));
    EXPECT_EQ(DigitosDoTexto(QStringLiteral("(11) 3333-4444")), QStringLiteral("1133334444"));
    EXPECT_EQ(DigitosDoTexto(QStringLiteral("1,2 3")), QStringLiteral("123"));
    // Only those signs go: other characters stay, as the document's fields require.
    EXPECT_EQ(DigitosDoTexto(QStringLiteral("ISENTO")), QStringLiteral("ISENTO"));
}

class RegistrosNFCeBanco : public AmbienteFiscal { };

TEST_F(RegistrosNFCeBanco, SoAsSeteLetrasSaoGravadas)
{
    for (const SituacaoNFCe& s : situacoesNFCe())
        EXPECT_NO_THROW(sql("UPDATE NFCE_MASTER SET SITUACAO = ? WHERE CODIGO = 7", {QString(s.letra)})) << s.rotulo.toStdString();
    // NULL is accepted as well, so a row may have no status at all.
    EXPECT_NO_THROW(sql("UPDATE NFCE_MASTER SET SITUACAO = NULL WHERE CODIGO = 7"));
    // These are plain UPDATE statements, so the refusal comes from the database and not from the
    // readers or the status table.
    EXPECT_THROW(sql("UPDATE NFCE_MASTER SET SITUACAO = 'Z' WHERE CODIGO = 7"), std::exception);
    EXPECT_THROW(sql("UPDATE NFCE_MASTER SET SITUACAO = 't' WHERE CODIGO = 7"), std::exception);
}

TEST_F(RegistrosNFCeBanco, TotalDaLinhaCalculadoPeloBanco)
{
    QList<LinhaNFCe> linhas = lerLinhasNFCe(dados, 7);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0].item, 1);
    EXPECT_EQ(linhas[0].descricao, QStringLiteral("Arroz tipo 1 5kg"));
    EXPECT_EQ(linhas[0].total, *Currency::parse(u"18.00"));
    // The statement changes OUTROS alone. The next read gives 18.00 + 1.25 = 19.25, so the total
    // follows its parts without being written.
    sql("UPDATE NFCE_DETALHE SET OUTROS = 1.25 WHERE CODIGO = 1");
    EXPECT_EQ(lerLinhasNFCe(dados, 7)[0].total, *Currency::parse(u"19.25"));
}

TEST_F(RegistrosNFCeBanco, LeitoresSoVeemAEmpresaEmUso)
{
    const MestreNFCe m = lerMestreNFCe(dados, 7);
    EXPECT_EQ(m.numero, 321);
    EXPECT_EQ(m.total, *Currency::parse(u"42.00"));
    EXPECT_EQ(m.troco, *Currency::parse(u"8.00"));
    EXPECT_EQ(m.observacoes, QStringLiteral("Pedido 55"));
    EXPECT_EQ(lerMestreNFCeDaVenda(dados, 100).codigo, 7);

    // The company is taken from dados at each read, so the same codes 7 and 100 that were found
    // above are now reported as not found.
    dados.idEmpresa = 2;
    try {
        lerMestreNFCe(dados, 7);
        // Without this line a reader that returned normally would let the test pass, because the
        // expectation sits in the catch block.
        ADD_FAILURE() << "documento de outra empresa lido";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("NFC-e de código 7 não encontrada."));
    }
    try {
        lerMestreNFCeDaVenda(dados, 100);
        ADD_FAILURE();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Nenhuma NFC-e gravada para a venda 100."));
    }
}

} // namespace
