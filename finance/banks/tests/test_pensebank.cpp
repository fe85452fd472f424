/*
 * Shows that Pense Bank behaves as Banco do Brasil under another name. One test spells out the
 * free field for different agreement lengths, and another has a separate Node implementation
 * compute the same barcodes. The third generates remittances for both bank kinds from equal data
 * through remessa and requires them to match, apart from the bank name in the 240-column file
 * header.
 */
#include "finance/banks/bancopensebank.h"
#include "finance/banks/registro.h"
#include "apoio.h"

using namespace quorel;
using namespace quorel::bancos;
using teste::em;
using teste::mensagemDe;

namespace {

// The agreement is a parameter because its length decides the layout of the free field. Agency
// 0567 and account 00012345 are repeated as literals in the Node comparison and must stay equal to
// it.
void configurar(TVORaBoleto& b, TVORaTipoCobranca tipo, const char* convenio)
{
    TVORaCedente& c = teste::configurarCedente(b, tipo, "0567", "5", "00012345", "0");
    c.Convenio = QLatin1StringView(convenio).toString();
    c.Modalidade = QStringLiteral("019");
}

QStringList remessa(TVORaTipoCobranca tipo, TVORaLayoutRemessa layout)
{
    TVORaBoleto b;
    configurar(b, tipo, "1234567");
    b.LayoutRemessa = layout;
    for (int n = 1; n <= 3; ++n)
        teste::novoTitulo(b, n).Mensagem = {QStringLiteral("Mensagem %1").arg(n)};
    return teste::linhasDaRemessa(b, layout == c240 ? 240 : 400);
}

} // namespace

TEST(PenseBank, CodigoDeBarrasNasFormasDoBancoDoBrasil)
{
    TVORaBoleto b;
    configurar(b, cobPenseBankAPI, "1234567");
    ASSERT_NE(dynamic_cast<TVORaBancoPenseBank*>(&b.Banco().BancoClass()), nullptr);
    EXPECT_EQ(b.Banco().Nome(), u"Pense Bank");
    EXPECT_EQ(b.Banco().Numero(), 1);
    EXPECT_EQ(b.Banco().Digito(), 9);
    TVORaTitulo& t = teste::novoTitulo(b, 12345, QStringLiteral("17"));
    // A seven-digit agreement gives six zeros, 1234567, the number in ten digits and wallet 17;
    // agency and account do not appear.
    EXPECT_EQ(b.Banco().MontarCodigoBarras(t).mid(19), u"0000001234567000001234517");

    b.Cedente.Convenio = QStringLiteral("1234");
    t.setNossoNumero(QStringLiteral("42"));
    // With four digits the number shrinks to seven places (0000042), making room for agency 0567
    // and account 00012345 before the wallet.
    EXPECT_EQ(b.Banco().MontarCodigoBarras(t).mid(19), u"12340000042056700012345" + QStringLiteral("17"));

    b.Cedente.Convenio = QStringLiteral("123456");
    t.setCarteira(QStringLiteral("18"));
    t.setNossoNumero(QStringLiteral("12345678901"));
    const QString livre = b.Banco().MontarCodigoBarras(t).mid(19);
    // Here the number fills seventeen places after the six-digit agreement, and the field ends in
    // 21 instead of wallet 18.
    EXPECT_EQ(livre, u"123456" + QStringLiteral("00000012345678901") + u"21");

    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"0567/12345");
    // The account is shown as a number, which drops the leading zeros of 00012345 and turns text
    // that is not numeric into 0.
    b.Cedente.setConta(QStringLiteral("ABC"));
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"0567/0");

    // The messages name the bank the payee chose.
    b.Cedente.Convenio.clear();
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }), u"Pense Bank requer que o Convênio do Cedente seja informado.");
    // Restored so that the wallet is the only thing missing from the bare title created next.
    b.Cedente.Convenio = QStringLiteral("1234567");
    TVORaTitulo& semCarteira = b.CriarTituloNaLista();
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(semCarteira); }),
              u"Pense Bank requer que a carteira seja informada antes do Nosso Número.");
}

// The free field judged by an independent Banco do Brasil implementation, and every code by the
// slip validator.
TEST(PenseBank, CamposLivresPeloModuloIndependente)
{
    if (!teste::nodeCom("gerar-boletos"))
        QUOREL_JUIZ_AUSENTE() << "node ou a biblioteca de comparação ausentes";
    struct Caso {
        const char* convenio;
        const char* nossoNumero;
        const char* carteira;
    };
    // The agreements have seven, four, six and five digits, so the different forms of the number
    // and free field are compared.
    const Caso casos[] = {{"1234567", "12345", "17"}, {"1234567", "9876543210", "18"}, {"1234", "42", "17"}, {"123456", "77", "11"}, {"12345", "5", "12"}};
    QStringList entradas, nossos;
    TVORaBoleto b;
    configurar(b, cobPenseBankAPI, "1234567");
    for (const Caso& c : casos) {
        b.Cedente.Convenio = QLatin1StringView(c.convenio).toString();
        TVORaTitulo& t = teste::novoTitulo(b, 1, QLatin1StringView(c.carteira).toString());
        t.setNossoNumero(QLatin1StringView(c.nossoNumero).toString());
        t.setVencimento(QDate(2023, 10, 6)); // the other side takes due dates before 2024 only
        // The barcode must be taken inside the loop, while the payee still holds this case's
        // agreement.
        nossos << b.Banco().MontarCodigoBarras(t);
        // The agreement is not sent as a field of its own; the other side gets the number as
        // FormataNossoNumero returns it. Currency keeps four decimals, so raw() / 100 gives cents:
        // 1.50 is raw 15000 and is sent as 150.
        entradas << QStringLiteral("BancoBrasil;%1;%2;%3;0567;00012345;%4")
                        .arg(t.Vencimento().toString(QStringLiteral("MM-dd-yyyy")))
                        .arg(t.ValorDocumento().raw() / 100)
                        .arg(dynamic_cast<TVORaBancoPenseBank&>(b.Banco().BancoClass()).FormataNossoNumero(t),
                             t.Carteira());
    }
    const QStringList saidas = teste::rodarNode(QStringLiteral("gerar_boleto.js"), entradas.join(u'\n').toUtf8())
                                   .split(u'\n', Qt::SkipEmptyParts);
    // Checked before the loop, because a missing output line would make saidas[i] run past the
    // end.
    ASSERT_EQ(saidas.size(), nossos.size()) << saidas.join(u'\n').toStdString();
    for (qsizetype i = 0; i < nossos.size(); ++i)
        EXPECT_EQ(saidas[i].section(u';', 0, 0), nossos[i]) << entradas[i].toStdString();
    teste::validarCodigosDosTitulos(b, QStringLiteral("001"));
}

TEST(PenseBank, ArquivosDoBancoDoBrasilComOutroNome)
{
    const QStringList bb400 = remessa(cobBancoDoBrasil, c400);
    EXPECT_EQ(remessa(cobPenseBankAPI, c400), bb400);
    const QStringList bb240 = remessa(cobBancoDoBrasil, c240);
    const QStringList pense240 = remessa(cobPenseBankAPI, c240);
    ASSERT_EQ(pense240.size(), bb240.size());
    EXPECT_EQ(em(pense240[0], 103, 30).trimmed(), u"PENSE BANK");
    EXPECT_EQ(em(bb240[0], 103, 30).trimmed(), u"BANCO DO BRASIL");
    QString cabecalho = pense240[0];
    // Index 102 is column 103. Once the name is swapped the whole header must match, which proves
    // that nothing else in it differs.
    cabecalho.replace(102, 30, em(bb240[0], 103, 30));
    EXPECT_EQ(cabecalho, bb240[0]);
    for (qsizetype i = 1; i < bb240.size(); ++i)
        EXPECT_EQ(pense240[i], bb240[i]) << i;
    teste::conferirReferencia(pense240, "pensebank_cnab240.rem");

    // Another bank's return: the file's name and this bank's.
    TVORaBoleto b;
    configurar(b, cobPenseBankAPI, "1234567");
    b.NomeArqRetorno = QStringLiteral("outro.ret");
    // Column 77 carries 237 while this bank's number is 1, so the reading stops at the bank check.
    QStringList r {teste::linhaCom(400, {{1, QStringLiteral("02RETORNO01COBRANCA")}, {77, QStringLiteral("237")}})};
    teste::fecharRetorno400(r);
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(r)), u"Arquivo de retorno de banco diferente do Cedente");
}
