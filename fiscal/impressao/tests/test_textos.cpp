// The printouts' text helpers and the document-printer base: wrap, justify, masks, the PDF
// folder and name rules and the number formats of quantities and unit values.
#include "base/home.h"
#include "fiscal/impressao/relatorio_dfe.h"
#include "fiscal/impressao/textos.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::impressao;

namespace {

struct CasoTexto {
    const char* entrada;
    int n;
    const char* esperado;
};

} // namespace

TEST(TextosImpressao, QuebraLinhasCortaNoUltimoBrancoOuNoLimite)
{
    const CasoTexto casos[] = {
        {"abc def ghi", 7, "abc def \r\nghi"},
        // The blank at position n + 1 stays at the end of its line.
        {"abcde fgh", 5, "abcde \r\nfgh"},
        // No blank: cut after exactly n characters.
        {"abcdefghij", 4, "abcd\r\nefgh\r\nij"},
        // A line break already there ends a line; blanks opening a cut line are dropped.
        {"um dois\r\ntres   quatro", 6, "um \r\ndois\r\ntres   \r\nquatro"},
        {"<n>Nome</n> CNPJ", 11, "<n>Nome</n> \r\nCNPJ"},
        {"sem corte", 0, "sem corte"},
        {"", 10, ""},
    };
    for (const CasoTexto& c : casos)
        EXPECT_EQ(QuebraLinhas(QString::fromUtf8(c.entrada), c.n).toStdString(), std::string(c.esperado)) << c.entrada;
}

TEST(TextosImpressao, QuebraEnderecoCortaNaBarraOuNoPonto)
{
    const CasoTexto casos[] = {
        // The consult address of Minas Gerais on a 42-column line: a cut at the width splits "portalnfce".
        {"https://portalsped.fazenda.mg.gov.br/portalnfce/sistema/consultaarg.xhtml", 42,
         "https://portalsped.fazenda.mg.gov.br/\r\nportalnfce/sistema/consultaarg.xhtml"},
        {"www.fazenda.pr.gov.br/nfce/consulta", 20, "www.fazenda.pr.gov.\r\nbr/nfce/consulta"},
        {"curto.gov.br", 48, "curto.gov.br"},
        // No separator that fits: cut at the width.
        {"abcdefghij/k", 4, "abcd\r\nefgh\r\nij/k"},
        {"", 10, ""},
    };
    for (const CasoTexto& c : casos)
        EXPECT_EQ(QuebraEndereco(QString::fromUtf8(c.entrada), c.n).toStdString(), std::string(c.esperado)) << c.entrada;
}

TEST(TextosImpressao, PadSpaceDistribuiBrancosNosSeparadores)
{
    const CasoTexto casos[] = {
        {"Troco R$|5,00", 20, "Troco R$        5,00"},
        // Three separators, 9 blanks to spread: 3 each.
        {"a|b|c|d", 13, "a   b   c   d"},
        // Ten blanks over three separators: the last one gets the remainder.
        {"a|b|c|d", 14, "a   b   c    d"},
        {"a|b|c|d", 15, "a   b    c    d"},
        // No separator: padded on the right; cut to the width first.
        {"Desconto", 12, "Desconto    "},
        {"abcdefghij", 4, "abcd"},
        {"  x|y  ", 6, "x    y"},
    };
    for (const CasoTexto& c : casos) {
        const QString r = PadSpace(QString::fromUtf8(c.entrada), c.n);
        EXPECT_EQ(r.toStdString(), std::string(c.esperado)) << c.entrada;
        EXPECT_EQ(r.size(), c.n) << c.entrada;
    }
    EXPECT_EQ(PadCenter(QStringLiteral(" Pendente "), 20, QLatin1Char('=')), QStringLiteral("===== Pendente ====="));
    EXPECT_EQ(PadLeft(QStringLiteral("-1,00"), 8), QStringLiteral("   -1,00"));
    EXPECT_EQ(PadRight(QStringLiteral("UN"), 6), QStringLiteral("UN    "));
}

TEST(TextosImpressao, MascarasNumericasAManeiraBrasileira)
{
    struct Caso {
        const char* mascara;
        double valor;
        const char* esperado;
    };
    const Caso casos[] = {
        {",0.00", 1234.5, "1.234,50"},
        {",0.00", 1234567.891, "1.234.567,89"},
        {",0.00", 0.005, "0,01"}, // half away from zero on the decimal value
        {",0.00", 1.005, "1,01"},
        {",0.00", -2.345, "-2,35"},
        {"-,0.00", 5, "-5,00"},
        {"+,0.00", 3.5, "+3,50"},
        {"000,000,000", 1234, "000.001.234"},
        {",0", 1234567, "1.234.567"},
        {"000", 1, "001"},
        {"0", 1234.4, "1234"},
        {",0.000", 2, "2,000"},
        {",0.0000", 1.23456, "1,2346"},
        {"R$ ,0.00;R$ -,0.00", -12.5, "R$ -12,50"},
        {"R$ ,0.00;R$ -,0.00", 12.5, "R$ 12,50"},
        {"0.##", 2.5, "2,5"},
        {",0.00", 999.995, "1.000,00"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FormatarNumero(QString::fromLatin1(c.mascara), c.valor).toStdString(), std::string(c.esperado))
            << c.mascara << " " << c.valor;
    EXPECT_EQ(NumeroCurto(3), QStringLiteral("3"));
    EXPECT_EQ(NumeroCurto(2.5), QStringLiteral("2,5"));
}

TEST(RelatorioDFe, PastaENomeDoPdf)
{
    RAVOrIViReport r;
    r.setPathPDF(QStringLiteral("/tmp/Docs/nota.pdf"));
    EXPECT_EQ(r.PathPDFArmazenado(), QStringLiteral("/tmp/Docs/"));
    EXPECT_EQ(r.NomeDocumento(), QStringLiteral("nota.pdf"));
    r.setPathPDF(QStringLiteral("  /tmp/Outros  "));
    EXPECT_EQ(r.PathPDFArmazenado(), QStringLiteral("/tmp/Outros/"));
    r.setPathPDF(QStringLiteral("   "));
    EXPECT_EQ(r.PathPDFArmazenado(), QStringLiteral("/tmp/Outros/"));
    // The Windows form of a folder is kept with forward slashes.
    r.setPathPDF(QStringLiteral("C:\\Docs\\nota2.pdf"));
    EXPECT_EQ(r.PathPDFArmazenado(), QStringLiteral("C:/Docs/"));
    EXPECT_EQ(r.NomeDocumento(), QStringLiteral("nota2.pdf"));

    RAVOrIViReport n;
    n.setNomeDocumento(QStringLiteral("nota"));
    EXPECT_EQ(n.NomeDocumento(), QStringLiteral("nota.pdf"));
    n.setNomeDocumento(QStringLiteral("/tmp/X/nota.txt"));
    EXPECT_EQ(n.PathPDFArmazenado(), QStringLiteral("/tmp/X/"));
    EXPECT_EQ(n.NomeDocumento(), QStringLiteral("nota.txt"));
    // An empty name clears it: the next PDFs get their own default names again.
    n.setNomeDocumento(QString());
    EXPECT_TRUE(n.NomeDocumento().isEmpty());
}

TEST(RelatorioDFe, PastaPadraoFicaNaPastaDoPrograma)
{
    QTemporaryDir home;
    const QString anterior = Home::pasta();
    Home::definir(home.path());
    RAVOrIViReport r;
    EXPECT_EQ(r.PathPDF(), Home::pasta() + QStringLiteral("pdf/"));
    r.setPathPDF(QStringLiteral("/tmp/pdfs"));
    EXPECT_EQ(r.PathPDF(), QStringLiteral("/tmp/pdfs/"));
    Home::definir(anterior);
}

TEST(RelatorioDFe, QuantidadesEValoresUnitarios)
{
    RAVOrIViReport r;
    EXPECT_EQ(r.FormatarQuantidade(3, false), QStringLiteral("3"));
    EXPECT_EQ(r.FormatarQuantidade(2.5, false), QStringLiteral("2,50"));
    EXPECT_EQ(r.FormatarQuantidade(3, true), QStringLiteral("3,00"));
    r.CasasDecimais().setqCom(3);
    EXPECT_EQ(r.FormatarQuantidade(1234.5, true), QStringLiteral("1.234,500"));
    r.CasasDecimais().setqCom(0);
    EXPECT_EQ(r.FormatarQuantidade(1234.4, true), QStringLiteral("1234"));
    r.CasasDecimais().setqCom(9);
    EXPECT_EQ(r.CasasDecimais().qCom(), 4);
    r.CasasDecimais().setvUnCom(-1);
    EXPECT_EQ(r.CasasDecimais().vUnCom(), 0);
    r.CasasDecimais().setvUnCom(11);
    EXPECT_EQ(r.CasasDecimais().vUnCom(), 10);
    r.CasasDecimais().setvUnCom(3);
    EXPECT_EQ(r.FormatarValorUnitario(5.25), QStringLiteral("5,250"));
    r.CasasDecimais().Formato = TDetFormato::tdetMascara;
    r.CasasDecimais().MaskvUnCom = QStringLiteral(",0.0000");
    r.CasasDecimais().MaskqCom = QStringLiteral("0.000");
    EXPECT_EQ(r.FormatarValorUnitario(1234.5), QStringLiteral("1.234,5000"));
    EXPECT_EQ(r.FormatarQuantidade(2, true), QStringLiteral("2,000"));

    r.setNumCopias(3);
    r.setNumCopias(-2);
    EXPECT_EQ(r.NumCopias(), 3);
}

TEST(RelatorioDFe, AplicarAtributoTexto)
{
    EXPECT_EQ(RAVOrIViReport::AplicarAtributoTexto(QStringLiteral("TOTAL: 10 TOTAL"), QStringLiteral("TOTAL"), QStringLiteral("<n>")),
              QStringLiteral("<n>TOTAL</n>: 10 <n>TOTAL</n>"));
    EXPECT_EQ(RAVOrIViReport::AplicarAtributoTexto(QStringLiteral("total"), QStringLiteral("TOTAL"), QStringLiteral("<n>")),
              QStringLiteral("total"));
}

#include "fiscal/impressao/dfe_report.h"

TEST(RelatorioDFe, GeometriaDoLogoExpandido)
{
    QRectF caixa(2, 14, 268, 101);
    bool dimensionar = true, esticar = false;
    TExpandeLogoMarcaConfig config;
    TDFeReportFortes::AjustarLogo(caixa, dimensionar, esticar, config);
    // All four at 0: only the flags change.
    EXPECT_EQ(caixa, QRectF(2, 14, 268, 101));
    EXPECT_FALSE(dimensionar);
    EXPECT_TRUE(esticar);
    config.Topo = 10;
    TDFeReportFortes::AjustarLogo(caixa, dimensionar, esticar, config);
    EXPECT_EQ(caixa, QRectF(0, 10, 0, 0));
}
