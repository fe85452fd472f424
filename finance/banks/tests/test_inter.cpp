/*
 * Checks the Inter and BS2 bank classes through the slip component: our number and bar code, the
 * 400-column remittance, the reading of returns, and the occurrence tables. Each test configures a
 * fresh payee, adds titles and compares fixed columns of the lines produced. For the returns, the
 * test's own remittance is turned into the bank's answer and read into a second component, so a
 * column that moves in the writer also moves what the reader is fed. Columns count from 1, as in
 * bank layouts, while positions inside a bar code count from 0.
 */
#include "finance/banks/bancointer.h"
#include "finance/banks/util.h"
#include "testsupport/juizes.h"
#include "apoio.h"

using namespace quorel;
using namespace quorel::bancos;
using teste::em;
using teste::mensagemDe;

namespace {

// The values come back literally in the expected texts: agency 0001 with digit 9 gives "00019",
// and the seven digits of CodigoCedente fill their place in the bar code exactly. Changing one
// here means changing those texts and the reference file.
TVORaCedente& configurarInter(TVORaBoleto& b)
{
    TVORaCedente& c = teste::configurarCedente(b, cobBancoInter, "0001", "9", "123456789", "0");
    c.CodigoCedente = QStringLiteral("1234567");
    return c;
}

// The payee code has six digits on purpose: the bar code has to fill it with zeros to ten, while
// the printed field shows it as it is.
TVORaCedente& configurarBS2(TVORaBoleto& b)
{
    TVORaCedente& c = teste::configurarCedente(b, cobBS2, "0001", "1", "12345678", "9");
    c.CodigoCedente = QStringLiteral("987654");
    return c;
}

// Modulus 11 with weights 2 to 9 from the right; remainders 0 and 1 give `baixo`.
QString digito11(const QString& numero, const char* baixo)
{
    // The weight follows the distance from the right end and starts again at 2 on the ninth digit,
    // so zeros filled in on the left change nothing. For "12" the sum is 2*2 + 1*3 = 7.
    int soma = 0;
    for (qsizetype i = 0; i < numero.size(); ++i)
        soma += numero.at(numero.size() - 1 - i).digitValue() * (2 + i % 8);
    // Remainder 7 gives digit 4. Remainders 0 and 1 would give 11 and 10, which do not fit in one
    // digit, hence the replacement chosen by the caller.
    const int r = soma % 11;
    return r < 2 ? QLatin1StringView(baixo).toString() : QString::number(11 - r);
}

// Generates the remittance into memory, returns the file name the component chose and hands the
// lines back through `linhas`. If generation throws, `linhas` keeps its earlier content, because
// it is assigned last.
QString remessaComNome(TVORaBoleto& b, int numero, QStringList& linhas)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    const QString nome = b.GerarRemessaStream(numero, buf);
    linhas = teste::semFim(buf.data());
    return nome;
}

// Inter's return for the titles of a remittance: each detail answered with `ocorrencia`, paid on
// 14/06/2024, credited on 17/06/2024.
QStringList retornoInter(const TVORaBoleto& b, const QStringList& remessa, const QString& ocorrencia,
                         const QString& banco = QStringLiteral("077"))
{
    // The bank code at column 77 is what marks the file as Inter's, and it is a parameter so that
    // a test can forge another bank's file. The date at 95 has six digits, and the reader takes it
    // as the file's date.
    QStringList r {teste::linhaCom(400, {{1, QStringLiteral("02RETORNO01COBRANCA")}, {47, QStringLiteral("PADARIA SAO JOAO LTDA")}, {77, banco}, {95, QStringLiteral("150624")}})};
    // Counts details, not lines, since header and trailer are skipped. It requires the remittance
    // to hold its details in the order of the title list, one for each title.
    int i = 0;
    for (const QString& l : remessa) {
        if (!l.startsWith(u'1'))
            continue;
        const TVORaTitulo& t = b.ListadeBoletos[i++];
        // Moves remittance columns to their return places. The text at 87 is three digits of
        // wallet, then the occurrence at 90 and its date at 92. The amount from 127 is used twice,
        // after the due date as face value and at 160 as the amount paid, followed by the credit
        // date. The reason text at 241 is in every detail, even a paid one, so the tests can tell
        // when the reader ignores it.
        r << teste::linhaCom(400, {{1, QStringLiteral("1")}, {24, QStringLiteral("0001") + em(l, 28, 10)}, {38, em(l, 38, 25)}, {71, t.NossoNumero()}, {87, QStringLiteral("112") + ocorrencia + QStringLiteral("140624")}, {98, em(l, 111, 10)}, {119, em(l, 121, 6) + em(l, 127, 13)}, {160, em(l, 127, 13) + QStringLiteral("170624")}, {182, em(l, 237, 40)}, {227, em(l, 223, 14)}, {241, QStringLiteral("CEP DO PAGADOR INVALIDO")}});
    }
    teste::fecharRetorno400(r);
    return r;
}

} // namespace

// Covers what identifies an Inter title on paper, from the class name to the bar code.
TEST(Inter, FabricaCamposECodigoDeBarras)
{
    TVORaBoleto b;
    configurarInter(b);
    EXPECT_EQ(NomeClasseBanco(cobBancoInter), u"TVORaBancoInter");
    EXPECT_EQ(b.Banco().Numero(), 77);
    EXPECT_EQ(b.Banco().LocalPagamento(), u"Pagavel em qualquer banco até o vencimento.");
    TVORaTitulo& t = teste::novoTitulo(b, 123456, QStringLiteral("112"));
    // The our number is filled to eleven digits, 00000123456, and the last one is set apart: ten
    // digits, a hyphen and the 6. The agency carries its check digit here, though not in the bar
    // code.
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"00019/112/0000012345-6");
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"00019/123456789");
    // The first four positions are the bank in three digits and the currency 9. From position 19
    // on come 25 free ones: agency 4, wallet 3, payee code 7 and our number 11.
    const QString cb = b.Banco().MontarCodigoBarras(t);
    EXPECT_EQ(cb.left(4), u"0779");
    EXPECT_EQ(cb.mid(19), u"0001"
                          u"112"
                          u"1234567"
                          u"00000123456");

    // No our number, no bar code: the slip could not be told from any other.
    for (const char* n : {"", "0", "00000000000"}) {
        // A number made only of zeros counts as missing, just like an empty one.
        t.setNossoNumero(QLatin1StringView(n).toString());
        EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }), u"Banco INTER Nosso Número não Informado") << n;
    }
    // Twelve characters are refused as soon as the number is set, before any field is built from
    // it.
    EXPECT_EQ(mensagemDe([&] { t.setNossoNumero(QStringLiteral("123456789012")); }),
              u"Tamanho Máximo do Nosso Número é: 11");

    for (int n : {1, 77, 4567, 99999, 12345678})
        teste::novoTitulo(b, n, QStringLiteral("112"));
    // `t` refers to a title of this list, so it must not be used from here on.
    b.ListadeBoletos.Clear();
    // From one digit to eight, so that the zero filling varies from title to title.
    for (int n : {1, 77, 4567, 99999, 12345678, 98765432})
        teste::novoTitulo(b, n, QStringLiteral("112"));
    teste::validarCodigosDosTitulos(b, QStringLiteral("077"));
}

TEST(BS2, DigitoPelaVersaoCamposECodigoDeBarras)
{
    TVORaBoleto b;
    configurarBS2(b);
    EXPECT_EQ(NomeClasseBanco(cobBS2), u"TVORaBancoBS2");
    EXPECT_EQ(b.Banco().Numero(), 218);
    TVORaTitulo& t = teste::novoTitulo(b, 1, QStringLiteral("1"));
    // Every remainder, and the version that decides the digit of remainders 0 and 1.
    int baixos = 0;
    // The version is state of the bank object, so it is set before each calculation. With n = 6
    // the sum is 12 and the remainder 1; with n = 14 it is 11 and the remainder 0. Those are the
    // cases where the two versions must differ.
    for (int n = 1; n <= 40; ++n) {
        t.setNossoNumero(QString::number(n));
        b.Banco().setLayoutVersaoArquivo(1);
        EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), digito11(t.NossoNumero(), "1")) << n;
        b.Banco().setLayoutVersaoArquivo(6);
        EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), digito11(t.NossoNumero(), "0")) << n;
        // The "x" is only a marker: digito11 returns it for remainders 0 and 1 and a real digit
        // otherwise, so this counts the cases that tell the versions apart.
        baixos += digito11(t.NossoNumero(), "x") == u"x";
    }
    EXPECT_GT(baixos, 0) << "some remainder 0 or 1 among the cases";
    // Back to version 1, since the expected digit below is worked out with "1" for the low
    // remainders.
    b.Banco().setLayoutVersaoArquivo(1);

    t.setNossoNumero(QStringLiteral("2345678901"));
    // The weighted sum of 2345678901 is 250, which leaves 8 over 11, so the digit is 3 and the
    // printed field reads 23456789013.
    const QString d = digito11(t.NossoNumero(), "1");
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"2345678901" + d);
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"0001/987654");
    const QString cb = b.Banco().MontarCodigoBarras(t);
    // The 25 free positions: agency in three digits, payee code filled to ten, our number in ten,
    // its check digit and a closing 8.
    EXPECT_EQ(cb.mid(19), u"001"
                          u"0000987654"
                          u"2345678901"
                  + d + u"8");
    // A payee code of more than ten characters keeps its first ten.
    b.Cedente.CodigoCedente = QStringLiteral("12345678901234");
    // Position 22 is 19 plus the three digits of the agency.
    EXPECT_EQ(b.Banco().MontarCodigoBarras(t).mid(22, 10), u"1234567890");

    // Eleven significant digits would lose the first one in every field: refused.
    t.setNossoNumero(QStringLiteral("12345678901"));
    // Setting eleven digits raises nothing; the refusal comes when a field is built, so both
    // builders are asked.
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCampoNossoNumero(t); }), u"Tamanho Máximo do Nosso Número é: 10");
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }), u"Tamanho Máximo do Nosso Número é: 10");

    // The fourteen-digit code is still in the payee and is replaced before the general check of
    // the codes.
    b.Cedente.CodigoCedente = QStringLiteral("987654");
    b.ListadeBoletos.Clear();
    for (int n : {3, 21, 567, 12345, 987654, 1234567890})
        teste::novoTitulo(b, n, QStringLiteral("1"));
    teste::validarCodigosDosTitulos(b, QStringLiteral("218"));
}

// Columns of the Inter detail, case by case.
TEST(Inter, DetalheCasoACaso)
{
    // `preparar` changes one thing in an otherwise ordinary title. `inicio` is the first column
    // compared, and the length compared is that of `esperado`, so a case says nothing about the
    // columns after it.
    struct Caso {
        const char* nome;
        std::function<void(TVORaTitulo&)> preparar;
        int inicio;
        const char* esperado;
    };
    // Amounts carry two implied decimals: a penalty of 2.5% is kind 2, thirteen zeros and 0250,
    // while a fixed 10.00 is kind 1 with 0000000001000 and a zero percentage. Currency raw values
    // have four decimals, so 15000 is 1.5 and prints as 0150. A penalty date without a penalty
    // prints as zeros. Of the payment limits tried, 30 and 60 days are written and 31 and 286 give
    // "00". Message lines are joined by a space before the cut at 70: 50 letters, the space and 19
    // more.
    const Caso casos[] = {
        {"DM vira 99", [](TVORaTitulo& t) { t.EspecieDoc = QStringLiteral("DM"); }, 148, "99"},
        {"DS fica", [](TVORaTitulo& t) { t.EspecieDoc = QStringLiteral("DS"); }, 148, "DS"},
        {"espécie de uma letra", [](TVORaTitulo& t) { t.EspecieDoc = QStringLiteral("X"); }, 148, " X"},
        {"limite de 30 dias", [](TVORaTitulo& t) { t.DataLimitePagto = t.Vencimento().addDays(30); }, 140, "30"},
        {"limite de 60 dias", [](TVORaTitulo& t) { t.DataLimitePagto = t.Vencimento().addDays(60); }, 140, "60"},
        {"limite de 31 dias", [](TVORaTitulo& t) { t.DataLimitePagto = t.Vencimento().addDays(31); }, 140, "00"},
        {"limite de 286 dias", [](TVORaTitulo& t) { t.DataLimitePagto = t.Vencimento().addDays(286); }, 140, "00"},
        {"sem limite", [](TVORaTitulo&) {}, 140, "00"},
        {"multa de 2,5%", [](TVORaTitulo& t) { t.PercentualMulta = 2.5; }, 66, "2"
                                                                               "0000000000000"
                                                                               "0250"},
        {"multa fixa de 10,00", [](TVORaTitulo& t) { t.PercentualMulta = 10; t.MultaValorFixo = true; }, 66,
         "1"
         "0000000001000"
         "0000"},
        {"data da multa", [](TVORaTitulo& t) { t.PercentualMulta = 2; t.DataMulta = QDate(2024, 7, 1); }, 84, "010724"},
        {"sem multa", [](TVORaTitulo& t) { t.DataMulta = QDate(2024, 7, 1); }, 66, "0"
                                                                                   "0000000000000"
                                                                                   "0000"
                                                                                   "000000"},
        {"juros de 1,5% ao mês", [](TVORaTitulo& t) { t.ValorMoraJuros = Currency::fromRaw(15000); t.CodigoMoraJuros = cjTaxaMensal; },
         160, "2"
              "0000000000000"
              "0150"},
        {"juros de 0,33 ao dia", [](TVORaTitulo& t) { t.ValorMoraJuros = Currency::fromRaw(3300); t.CodigoMoraJuros = cjValorDia; },
         160, "1"
              "0000000000033"
              "0000"},
        {"desconto percentual", [](TVORaTitulo& t) {
             // The 5 is expected with two decimals in the thirteen-digit place, 0000000000500,
             // with the four-digit place after it at zero and the date at the end.
             t.TipoDesconto = tdPercentualAteDataInformada;
             t.ValorDesconto = Currency::fromInt(5);
             t.DataDesconto = QDate(2024, 6, 5);
         },
         184, "4"
              "0000000000500"
              "0000"
              "050624"},
        {"mensagem de várias linhas", [](TVORaTitulo& t) { t.Mensagem = {QStringLiteral("Linha um"), QStringLiteral("Linha dois")}; }, 325, "LINHA UM LINHA DOIS"},
        {"mensagem cortada em 70", [](TVORaTitulo& t) { t.Mensagem = {QString(50, u'a'), QString(50, u'b')}; }, 325, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA BBBBBBBBBBBBBBBBBBB"},
        {"pessoa de outro tipo", [](TVORaTitulo& t) { t.Sacado().Pessoa = pOutras; }, 221, "99"},
    };
    // A new component for each case, so that no setting reaches the next one.
    for (const Caso& c : casos) {
        TVORaBoleto b;
        configurarInter(b);
        TVORaTitulo& t = teste::novoTitulo(b, 5, QStringLiteral("112"));
        c.preparar(t);
        const QStringList l = teste::linhasDaRemessa(b, 400);
        // Header, one detail and trailer; it stops the test before l[1] is read from a shorter
        // list.
        ASSERT_EQ(l.size(), 3) << c.nome;
        const QString esperado = QString::fromUtf8(c.esperado);
        EXPECT_EQ(em(l[1], c.inicio, static_cast<int>(esperado.size())), esperado) << c.nome;
    }
}

TEST(Inter, RemessaNomeReferenciaETabelasGenericas)
{
    TVORaBoleto b;
    configurarInter(b);
    b.NomeArqRemessa = QStringLiteral("outro.rem");
    for (int n : {1, 2, 3})
        teste::novoTitulo(b, n, QStringLiteral("112"));
    // The three titles differ on purpose: the second payer is a company, and the third has an
    // address complement that makes its address overflow.
    b.ListadeBoletos[1].Sacado().Pessoa = pJuridica;
    b.ListadeBoletos[1].Sacado().CNPJCPF = QStringLiteral("06.157.250/0001-16");
    b.ListadeBoletos[2].Sacado().Complemento = QStringLiteral("Apto 3");
    QStringList l;
    // The file is named after the remittance number, whatever name was set before.
    EXPECT_TRUE(remessaComNome(b, 15, l).endsWith(u"/CI400_001_0000015.rem"));
    for (const QString& x : l)
        EXPECT_EQ(x.size(), 400);
    // The whole file is compared with a stored one, so any change to the titles above or to the
    // shared setup also calls for a new reference.
    teste::conferirReferencia(l, "inter400.rem");
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(em(l[0], 111, 7), u"0000015");
    // Record type 9 followed by the number of titles in six digits. The line number at 395 is 5
    // because it counts header and trailer too.
    EXPECT_EQ(em(l[4], 1, 7), u"9000003");
    EXPECT_EQ(em(l[4], 395, 6), u"000005");
    // The address is joined and cut at 40 columns, which here drops the last letter of the city.
    EXPECT_EQ(em(l[3], 277, 40).trimmed(), u"RUA DAS FLORES 100 APTO 3 CENTRO CURITIB");
    EXPECT_TRUE(remessaComNome(b, 1234567, l).endsWith(u"/CI400_001_1234567.rem"));
    // The file name has seven places as a minimum, not a limit: an eight-digit number goes in
    // whole.
    b.NumeroArquivo = 12345678;
    EXPECT_TRUE(b.Banco().BancoClass().CalcularNomeArquivoRemessa().endsWith(u"/CI400_001_12345678.rem"));
    // The header's seven places do not take it: refused by name, never cut.
    EXPECT_TRUE(mensagemDe([&] { remessaComNome(b, 12345678, l); }).contains(u"\"NumeroRemessa\""));

    // This stands after the other checks because only the comparison below needs node and the
    // independent tables.
    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    // `l` still holds the lines of remittance 1234567, since the refused call left it untouched,
    // so the file is generated again.
    remessaComNome(b, 15, l);
    // Inter's own columns where the generic detail has numbers: account, our number, wallet.
    const auto c = teste::campos(l, [](const QString& x) -> QString {
        // The first column is the record type and selects the layout table. The lines have been
        // checked to be 400 long, so at(0) is valid.
        switch (x.at(0).unicode()) {
        case u'0': return QStringLiteral("cnab400/generic/remessa/header_arquivo");
        case u'1': return QStringLiteral("cnab400/generic/remessa/detalhe");
        case u'9': return QStringLiteral("cnab400/generic/remessa/trailer_arquivo");
        default: return {};
        }
    },
                                 {QStringLiteral("agencia"), QStringLiteral("conta"), QStringLiteral("conta_dv"), QStringLiteral("zeros01"), QStringLiteral("codigo_inscricao"), QStringLiteral("numero_inscricao"), QStringLiteral("codigo_instrucao"), QStringLiteral("nosso_numero"), QStringLiteral("qtde_moeda"), QStringLiteral("numero_carteira"), QStringLiteral("codigo_carteira"), QStringLiteral("codigo_banco"), QStringLiteral("agencia_cobradora"), QStringLiteral("especie"), QStringLiteral("aceite"), QStringLiteral("data_emissao"), QStringLiteral("instrucao1"), QStringLiteral("instrucao2"), QStringLiteral("sacado_codigo_inscricao"), QStringLiteral("sacado_numero_inscricao"), QStringLiteral("valor_iof"), QStringLiteral("data_mora"), QStringLiteral("prazo"), QStringLiteral("desconto_ate"), QStringLiteral("cep")});
    using teste::campo;
    EXPECT_EQ(campo(c[0], "codigo_banco"), u"077");
    EXPECT_EQ(campo(c[0], "data_geracao"), u"240524");
    for (int i = 0; i < 3; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        // Index 0 is the header, so title i is at i + 1, and its line number, counted from 1, is i
        // + 2.
        const QJsonObject& d = c[static_cast<std::size_t>(i + 1)];
        EXPECT_EQ(campo(d, "codigo_ocorrencia"), u"01");
        EXPECT_EQ(campo(d, "vencimento"), data6(t.Vencimento()));
        // The raw value has four decimals and the field two, hence the division by 100.
        EXPECT_EQ(campo(d, "valor_titulo").toLongLong(), t.ValorDocumento().raw() / 100);
        EXPECT_EQ(campo(d, "numero_documento").trimmed(), t.NumeroDocumento);
        EXPECT_EQ(campo(d, "numero_sequencial").toInt(), i + 2);
    }
    EXPECT_EQ(campo(c[4], "numero_sequencial").toInt(), 5);
}

TEST(BS2, RemessaNomeReferenciaETrailer)
{
    TVORaBoleto b;
    configurarBS2(b);
    b.DataHoraGeracao = QDateTime(QDate(2024, 2, 1), QTime(9, 0));
    for (int n : {1, 2, 3})
        teste::novoTitulo(b, n, QStringLiteral("1"));
    // Each title shows one variation: the first asks for cancellation, the second has a discount
    // and the third a penalty. Columns one title fills can thus be checked as zeros in another.
    b.ListadeBoletos[0].OcorrenciaOriginal.Tipo = toRemessaBaixar;
    b.ListadeBoletos[1].ValorDesconto = Currency::fromInt(2);
    b.ListadeBoletos[1].DataDesconto = QDate(2024, 6, 1);
    b.ListadeBoletos[2].PercentualMulta = 2;
    // This number, not the 99 passed to the generation, appears in the file name and in the
    // header.
    b.NumeroArquivo = 12;
    QStringList l;
    EXPECT_TRUE(remessaComNome(b, 99, l).endsWith(u"/BS2_REM_01022024_12.rem"));
    for (const QString& x : l)
        EXPECT_EQ(x.size(), 400);
    teste::conferirReferencia(l, "bs2_400.rem");
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(em(l[0], 390, 5), u"00012") << "the component's file number, not the remittance's";
    EXPECT_EQ(em(l[0], 95, 8), u"01022024");
    EXPECT_EQ(em(l[1], 110, 2), u"09");
    EXPECT_EQ(em(l[2], 110, 2), u"01");
    EXPECT_EQ(em(l[2], 174, 8), u"01062024");
    EXPECT_EQ(em(l[1], 174, 8), u"00000000");
    // 2% with two implied decimals, filled to eleven digits.
    EXPECT_EQ(em(l[3], 195, 11), u"00000000200");
    EXPECT_EQ(em(l[1], 206, 8), data8(b.ListadeBoletos[0].Vencimento().addDays(20)));
    // Eleven columns: the ten digits of the our number and its check digit.
    EXPECT_EQ(em(l[1], 60, 11), b.Banco().MontarCampoNossoNumero(b.ListadeBoletos[0]));
    // The count of titles has five digits here, against six in Inter's trailer.
    EXPECT_EQ(em(l[4], 1, 6), u"900003");
    EXPECT_EQ(em(l[4], 395, 6), u"000005");
    // The name, once set, stays for the component's next remittance.
    b.NumeroArquivo = 13;
    // Neither the new file number 13 nor remittance 100 changes the name, unlike Inter, which
    // builds it again for every remittance.
    EXPECT_TRUE(remessaComNome(b, 100, l).endsWith(u"/BS2_REM_01022024_12.rem"));
}

// Refusals stop the remittance before a byte is written.
TEST(InterBS2, Recusas)
{
    // One refusal for each row: bank and layout choose the path, `preparar` spoils the data and
    // `mensagem` is the full text expected.
    struct Caso {
        TVORaTipoCobranca banco;
        TVORaLayoutRemessa layout;
        std::function<void(TVORaBoleto&)> preparar;
        const char* mensagem;
    };
    const Caso casos[] = {
        {cobBancoInter, c240, [](TVORaBoleto&) {}, "Não permitido para o layout deste banco."},
        {cobBS2, c240, [](TVORaBoleto&) {}, "Não permitido para o layout deste banco."},
        {cobBS2, c400, [](TVORaBoleto& b) { b.Cedente.TipoInscricao = pOutras; },
         "Banco Bs2: o layout do banco não tem código para o tipo de inscrição do beneficiário \"pOutras\"; a remessa não "
         "foi gerada."},
        {cobBS2, c400, [](TVORaBoleto& b) { b.ListadeBoletos[0].setNossoNumero(QStringLiteral("12345678901")); },
         "Tamanho Máximo do Nosso Número é: 10"},
    };
    for (const Caso& c : casos) {
        TVORaBoleto b;
        c.banco == cobBS2 ? configurarBS2(b) : configurarInter(b);
        b.LayoutRemessa = c.layout;
        // The title comes before `preparar`, since one of the cases changes the first title of the
        // list.
        teste::novoTitulo(b, 1, QStringLiteral("1"));
        c.preparar(b);
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        EXPECT_EQ(mensagemDe([&] { b.GerarRemessaStream(1, buf); }), QString::fromUtf8(c.mensagem));
        // The buffer must still be empty, so the refusal has to come before the header is written,
        // even when the fault lies in a title.
        EXPECT_TRUE(buf.data().isEmpty());
    }
}

// Writes a remittance with `b`, answers it as the bank would and reads the answer into `r`, a
// separate component, so that no value can match merely because it was already there.
TEST(Inter, RetornoIdaEVolta)
{
    TVORaBoleto b;
    configurarInter(b);
    for (int n : {11, 22, 33})
        teste::novoTitulo(b, n, QStringLiteral("112"));
    const QStringList rem = teste::linhasDaRemessa(b, 400);
    QStringList ret = retornoInter(b, rem, QStringLiteral("06"));
    // A line of another record between the details is not a title.
    ret.insert(2, teste::linhaCom(400, {{1, QStringLiteral("4")}}));
    TVORaBoleto r;
    configurarInter(r);
    r.NomeArqRetorno = QStringLiteral("ret.ret");
    ASSERT_EQ(teste::lerRetorno(r, teste::arquivoDe(ret)), u"<sem erro>");
    // Three, not four: the record of type 4 inserted above was passed over.
    ASSERT_EQ(r.ListadeBoletos.Count(), 3);
    EXPECT_EQ(r.DataArquivo, QDate(2024, 6, 15));
    for (int i = 0; i < 3; ++i) {
        const TVORaTitulo& a = b.ListadeBoletos[i];
        const TVORaTitulo& t = r.ListadeBoletos[i];
        EXPECT_EQ(t.NossoNumero(), a.NossoNumero());
        EXPECT_EQ(t.SeuNumero.trimmed(), a.SeuNumero);
        EXPECT_EQ(t.NumeroDocumento.trimmed(), a.NumeroDocumento);
        EXPECT_EQ(t.Vencimento(), a.Vencimento());
        EXPECT_EQ(t.ValorDocumento(), a.ValorDocumento());
        // The amount paid equals the face value because retornoInter repeats the same columns for
        // both.
        EXPECT_EQ(t.ValorRecebido, a.ValorDocumento());
        EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
        EXPECT_EQ(t.DataOcorrencia, QDate(2024, 6, 14));
        EXPECT_EQ(t.DataCredito, QDate(2024, 6, 17));
        // No cell written by retornoInter holds a document kind, so this value comes from the
        // reader itself.
        EXPECT_EQ(t.EspecieDoc, u"DM");
        EXPECT_EQ(t.Sacado().CNPJCPF, u"00090483926086");
        // The line does carry a reason text at 241; with occurrence 06 it must not be taken as a
        // refusal.
        EXPECT_TRUE(t.DescricaoMotivoRejeicaoComando.isEmpty());
    }
    // A refused entry carries the bank's reason text from 241-380.
    ASSERT_EQ(teste::lerRetorno(r, teste::arquivoDe(retornoInter(b, rem, QStringLiteral("03")))), u"<sem erro>");
    // `r` is read into again without being cleared: reading replaces the titles of the earlier
    // file.
    EXPECT_EQ(r.ListadeBoletos[0].OcorrenciaOriginal.Tipo, toRetornoRegistroRecusado);
    EXPECT_EQ(r.ListadeBoletos[0].DescricaoMotivoRejeicaoComando, QStringList {QStringLiteral("CEP DO PAGADOR INVALIDO")});
    // The payee from the file, when asked.
    r.LeCedenteRetorno = true;
    ASSERT_EQ(teste::lerRetorno(r, teste::arquivoDe(retornoInter(b, rem, QStringLiteral("02")))), u"<sem erro>");
    EXPECT_EQ(r.Cedente.Nome, u"PADARIA SAO JOAO LTDA");

    // Header and trailer alone: no titles; another bank's file: the list is left as it was.
    QStringList vazio {ret.first()};
    teste::fecharRetorno400(vazio);
    ASSERT_EQ(teste::lerRetorno(r, teste::arquivoDe(vazio)), u"<sem erro>");
    EXPECT_EQ(r.ListadeBoletos.Count(), 0);
}

TEST(InterBS2, RetornoDeOutroBancoE240SaoRecusados)
{
    // Both banks get the same Inter-shaped file, because only the bank code 341 in its header
    // matters for this refusal.
    for (TVORaTipoCobranca tipo : {cobBancoInter, cobBS2}) {
        TVORaBoleto b;
        tipo == cobBS2 ? configurarBS2(b) : configurarInter(b);
        teste::novoTitulo(b, 1, QStringLiteral("1"));
        QStringList outro = retornoInter(b, teste::linhasDaRemessa(b, 400), QStringLiteral("06"),
                                         QStringLiteral("341"));
        // The message begins with this file name, so it has to be set before reading.
        b.NomeArqRetorno = QStringLiteral("itau.ret");
        // The engine sends a file to the bank it names; the bank's own reader is asked directly.
        EXPECT_EQ(mensagemDe([&] { b.Banco().BancoClass().LerRetorno400(outro); }),
                  u"itau.retnão é um arquivo de retorno do " + b.Banco().Nome());
        // The title added above is still there: the refusal comes before the list is touched.
        EXPECT_EQ(b.ListadeBoletos.Count(), 1);
        EXPECT_EQ(mensagemDe([&] { b.Banco().BancoClass().LerRetorno240(outro); }),
                  u"Não permitido para o layout deste banco.");
    }
}

TEST(BS2, RetornoIdaEVolta)
{
    TVORaBoleto b;
    configurarBS2(b);
    for (int n : {5, 66, 777})
        teste::novoTitulo(b, n, QStringLiteral("1"));
    const QStringList rem = teste::linhasDaRemessa(b, 400);
    // Dates have eight digits in this layout, against Inter's six.
    QStringList ret {teste::linhaCom(400, {{1, QStringLiteral("02RETORNO01COBRANCA")}, {77, QStringLiteral("218")}, {95, QStringLiteral("15062024")}})};
    // Paired by position with the types in `tipos` further down; the two lists must keep the same
    // order.
    const char* codigos[] = {"02", "09", "10"};
    for (int i = 0; i < 3; ++i) {
        const QString& l = rem[i + 1];
        // Column 108 receives two fixed digits, so the occurrence code falls at 110 and its date
        // at 112. The due date takes eight columns from 146, which puts the face value at 154; the
        // same amount goes again at 253 as the amount paid.
        ret << teste::linhaCom(400, {{1, QStringLiteral("1")}, {60, em(l, 60, 11)}, {81, QStringLiteral("17062024")}, {108, QStringLiteral("21") + QLatin1StringView(codigos[i]) + QStringLiteral("14062024")}, {120, em(l, 112, 10)}, {146, em(l, 122, 8) + em(l, 130, 13)}, {253, em(l, 130, 13)}});
    }
    // A fourth detail with no title behind it: our number 1 with its digit 9, as 1*2 leaves 2 and
    // 11 - 2 = 9, an unknown code and a zeroed due date.
    ret << teste::linhaCom(400, {{1, QStringLiteral("1")}, {60, QStringLiteral("00000000019")}, {110, QStringLiteral("77")}, {146, QStringLiteral("00000000")}});
    teste::fecharRetorno400(ret);
    TVORaBoleto r;
    configurarBS2(r);
    ASSERT_EQ(teste::lerRetorno(r, teste::arquivoDe(ret)), u"<sem erro>");
    // The detail with the unknown code also becomes a title; it is not dropped.
    ASSERT_EQ(r.ListadeBoletos.Count(), 4);
    EXPECT_EQ(r.DataArquivo, QDate(2024, 6, 15));
    const TVORaTipoOcorrencia tipos[] = {toRetornoRegistroConfirmado, toRetornoBaixaManualConfirmada,
                                         toRetornoBaixaAutomatica};
    for (int i = 0; i < 3; ++i) {
        const TVORaTitulo& a = b.ListadeBoletos[i];
        const TVORaTitulo& t = r.ListadeBoletos[i];
        EXPECT_EQ(t.NossoNumero(), a.NossoNumero()) << "the our number comes back whole, without its digit";
        EXPECT_EQ(t.NumeroDocumento.toLongLong(), 0);
        EXPECT_EQ(t.Vencimento(), a.Vencimento());
        EXPECT_EQ(t.ValorDocumento(), a.ValorDocumento());
        EXPECT_EQ(t.ValorRecebido, a.ValorDocumento());
        EXPECT_EQ(t.DataCredito, QDate(2024, 6, 17));
        EXPECT_EQ(t.OcorrenciaOriginal.Tipo, tipos[i]);
        EXPECT_EQ(t.EspecieDoc, u"DM");
    }
    // Zeros at the due date leave it unset; an unknown code is no occurrence.
    EXPECT_FALSE(r.ListadeBoletos[3].Vencimento().isValid());
    EXPECT_EQ(r.ListadeBoletos[3].OcorrenciaOriginal.Tipo, toTipoOcorrenciaNenhum);
}

TEST(InterBS2, TabelasDeOcorrenciasEMotivos)
{
    TVORaBoleto b;
    configurarInter(b);
    teste::conferirOcorrencias(b, "inter", "InterBS2.TabelasDeOcorrenciasEMotivos");
    TVORaBanco& k = b.Banco();
    // A type may have a code and still no description: the text is then empty.
    EXPECT_EQ(k.TipoOCorrenciaToCod(toRetornoChequeDevolvido), u"69");
    EXPECT_EQ(k.TipoOcorrenciaToDescricao(toRetornoChequeDevolvido), u"");
    EXPECT_EQ(k.TipoOCorrenciaToCod(toRetornoTarifaMensalExclusaoNegativacaoExpressaPorLiquidacao), u"93");
    EXPECT_EQ(k.CodOcorrenciaToTipoRemessa(47), toRemessaCedenteSolicitaDispensaJuros);
    EXPECT_EQ(k.CodOcorrenciaToTipoRemessa(3), toRemessaRegistrar);
    // This table gives Inter 01 for a cancellation, the code its details carry for an ordinary
    // entry, while BS2's detail writes 09.
    EXPECT_EQ(k.TipoOcorrenciaToCodRemessa(toRemessaBaixar), u"01");
    teste::conferirMotivos(b, "inter", "InterBS2.TabelasDeOcorrenciasEMotivos");

    TVORaBoleto s;
    configurarBS2(s);
    // BS2 is compared with the same "inter" table, so a change to the occurrences of one bank has
    // to hold for the other.
    teste::conferirOcorrencias(s, "inter", "InterBS2.TabelasDeOcorrenciasEMotivos cobBS2");
    EXPECT_EQ(s.Banco().TipoOCorrenciaToCod(toRetornoBaixaSimples), u"09");
    EXPECT_EQ(s.Banco().TipoOcorrenciaToDescricao(toRetornoLiquidadoParcialmente), u"07-Baixa Simples");
}

TEST(InterBS2, SementesDoFuzzDosLeitoresSaoLidas)
{
    // Each row ties a stored return file to the bank that has to read it; a change to a reader's
    // columns may call for new files here.
    teste::conferirSementes({
        {"inter400.ret", cobBancoInter, 2},
        {"bs2_400.ret", cobBS2, 2},
    });
}
