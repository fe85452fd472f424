#include "finance/banks/bancobrasil.h"
#include "finance/banks/registro.h"
#include "apoio.h"

using namespace quorel;
using namespace quorel::bancos;
using teste::mensagemDe;

namespace {

const LayoutRegistro& exemplo()
{
    static const LayoutRegistro l("Exemplo", 20, {
        {1, 2, Formato::Literal, "AB"}, {3, 4, Formato::N, "Numero"}, {7, 5, Formato::A, "Texto"},
        {12, 3, Formato::R, "Direita"}, {15, 2, Formato::Zeros, ""},  {17, 4, Formato::T, "Nome"},
    });
    return l;
}

} // namespace

TEST(RegistroFixo, PreencheCadaFormatoNaLarguraExata)
{
    Registro r(exemplo());
    r.set("Numero", 42).set("Texto", "xy").set("Direita", "z").set("Nome", "Maria");
    const QString linha = r.montar();
    EXPECT_EQ(linha, QStringLiteral("AB0042xy     z00Mari"));
    EXPECT_EQ(linha.size(), 20);
    // Unset fields still take their width.
    EXPECT_EQ(Registro(exemplo()).montar(), QStringLiteral("AB0000        00    "));
}

TEST(RegistroFixo, ValorQueNaoCabeNomeiaOCampo)
{
    Registro r(exemplo());
    r.set("Numero", 12345);
    const QString m = mensagemDe([&] { r.montar(); });
    EXPECT_TRUE(m.contains(QStringLiteral("\"Numero\""))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("003-006"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("12345"))) << m.toStdString();
    Registro t(exemplo());
    t.set("Texto", "abcdef");
    EXPECT_TRUE(mensagemDe([&] { t.montar(); }).contains(QStringLiteral("\"Texto\"")));
}

TEST(RegistroFixo, CampoDesconhecidoELeitura)
{
    Registro r(exemplo());
    EXPECT_TRUE(mensagemDe([&] { r.set("Inexistente", "1"); }).contains(QStringLiteral("Inexistente")));
    EXPECT_EQ(exemplo().ler(QStringLiteral("AB0042xy     z00Mari"), "Numero"), u"0042");
    EXPECT_EQ(exemplo().lerTrim(QStringLiteral("AB0042xy     z00Mari"), "Texto"), QStringLiteral("xy"));
    // A short line reads as empty, never out of bounds.
    EXPECT_TRUE(exemplo().ler(QStringLiteral("AB"), "Nome").isEmpty());
}

TEST(RegistroFixo, TabelaComLacunaOuSobraERecusada)
{
    const auto lacuna = [] { LayoutRegistro l("Lacuna", 10, {{1, 3, Formato::N, "a"}, {5, 6, Formato::A, "b"}}); };
    EXPECT_TRUE(mensagemDe(lacuna).contains(QStringLiteral("esperada 4")));
    const auto curta = [] { LayoutRegistro l("Curta", 10, {{1, 3, Formato::N, "a"}, {4, 6, Formato::A, "b"}}); };
    EXPECT_TRUE(mensagemDe(curta).contains(QStringLiteral("cobrem 9")));
    const auto literal = [] { LayoutRegistro l("Literal", 3, {{1, 3, Formato::Literal, "AB"}}); };
    EXPECT_TRUE(mensagemDe(literal).contains(QStringLiteral("literal")));
}

// Every Banco do Brasil table covers its record exactly; the constructor checks it, so
// building them all is the test.
TEST(RegistroFixo, TabelasDoBancoDoBrasilCobremORegistro)
{
    const LayoutRegistro* tabelas[] = {
        &TVORaBancoBrasil::LayoutHeaderArquivo240(),      &TVORaBancoBrasil::LayoutHeaderLote240(),
        &TVORaBancoBrasil::LayoutSegmentoP(),             &TVORaBancoBrasil::LayoutSegmentoQ(),
        &TVORaBancoBrasil::LayoutSegmentoR(),             &TVORaBancoBrasil::LayoutSegmentoS(),
        &TVORaBancoBrasil::LayoutTrailerLote240(),        &TVORaBancoBrasil::LayoutTrailerArquivo240(),
        &TVORaBancoBrasil::LayoutRetornoSegmentoT(),      &TVORaBancoBrasil::LayoutRetornoSegmentoU(),
        &TVORaBancoBrasil::LayoutHeader400(),             &TVORaBancoBrasil::LayoutDetalhe400Convenio6(),
        &TVORaBancoBrasil::LayoutDetalhe400Convenio7(),   &TVORaBancoBrasil::LayoutMulta400(),
        &TVORaBancoBrasil::LayoutRetornoHeader400(),      &TVORaBancoBrasil::LayoutRetornoDetalhe400Convenio6(),
        &TVORaBancoBrasil::LayoutRetornoDetalhe400Convenio7(),
    };
    for (const LayoutRegistro* l : tabelas)
        EXPECT_EQ(Registro(*l).montar().size(), l->largura()) << l->nome().toStdString();
}
