/*
 * Checks how the CrediSIS bank class numbers titles, builds barcodes, writes CNAB 400 and CNAB 240
 * remittances and reads the bank's returns. Most cases follow one path: configure a payee, add
 * titles, generate the remittance as a list of fixed-width lines, then check fields through the
 * bank's own record layouts or by raw column. The return cases turn that same remittance into a
 * bank reply and read it back into the same object, which replaces its titles, so expected values
 * have to be copied beforehand. Reference files and independent Node tables give a second opinion
 * that does not rest on the bank's layouts.
 */
#include "finance/banks/bancocredisis.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "testsupport/juizes.h"
#include "apoio.h"

using namespace quorel;
using namespace quorel::bancos;
using teste::falhaDaRemessa;
using teste::linhaCom;
using teste::mensagemDe;
using teste::semFim;

namespace {

// Agency 1234-5, account 98765-0; the agreement's length chooses the CNAB 400 form.
TVORaCedente& configurarCredisis(TVORaBoleto& b, const char* convenio = "123456", TVORaLayoutRemessa layout = c400)
{
    TVORaCedente& c = teste::configurarCedente(b, cobCrediSIS, "1234", "5", "98765", "0");
    // An agreement of up to six characters gives details of type 1, a longer one type 7. That is
    // why the tests pass "123456" and "1234567" to run the same steps through both forms.
    c.Convenio = QLatin1StringView(convenio).toString();
    b.LayoutRemessa = layout;
    return c;
}

// The cast is to a reference, so a bank class of another type throws std::bad_cast instead of
// yielding a null pointer. It is needed where a test hands lines straight to LerRetorno400 or
// LerRetorno240.
TVORaBancoCredisis& credisis(TVORaBoleto& b) { return dynamic_cast<TVORaBancoCredisis&>(b.Banco().BancoClass()); }

// The returned reference is kept and used after further titles are added, so it relies on the list
// not moving its titles as it grows. Clearing the list or reading a return replaces the titles,
// after which an older reference must not be used.
TVORaTitulo& titulo(TVORaBoleto& b, int n, const char* carteira = "09")
{
    return teste::novoTitulo(b, n, QLatin1StringView(carteira).toString());
}

// Whatever does not start with 7 gets the type 1 layout, headers and fine records included, so
// callers first pick out the lines that start with 1 or 7.
const LayoutRegistro& detalhe(const QString& linha)
{
    return linha.startsWith(u'7') ? TVORaBancoCredisis::LayoutDetalhe400Tipo7() : TVORaBancoCredisis::LayoutDetalhe400Tipo1();
}

// The bank's CNAB 400 return for our remittance, in the form of the remittance's details: one
// detail a title with the occurrence and reason given, the values the title was sent with.
QByteArray retorno400De(const QStringList& rem, const char* ocorrencia, const char* motivo = "00")
{
    const bool tipo7 = rem.at(1).startsWith(u'7');
    QStringList r;
    // The pairs are a column counted from 1 and its text. The agreement goes to column 41 in the
    // type 1 form and to column 150 in the type 7 form, the other place being left without text.
    // The 0000031 at column 101 is what the tests expect back as NumeroArquivo 31.
    r.append(linhaCom(400, {{1, QStringLiteral("02RETORNO01COBRANCA")}, {27, QStringLiteral("1234")}, {31, QStringLiteral("5")}, {32, QStringLiteral("00098765")}, {40, QStringLiteral("0")}, {41, tipo7 ? QString() : QStringLiteral("123456")}, {47, QStringLiteral("PADARIA SAO JOAO LTDA")}, {77, QStringLiteral("097")}, {95, QStringLiteral("250524")}, {101, QStringLiteral("0000031")}, {150, tipo7 ? QStringLiteral("1234567") : QString()}}));
    for (const QString& l : rem) {
        // Fine records, header and trailer of the remittance have no counterpart in the reply;
        // only details are answered.
        if (!l.startsWith(u'1') && !l.startsWith(u'7'))
            continue;
        const LayoutRegistro& d = detalhe(l);
        const QString nn = d.ler(l, "NossoNumero").trimmed().toString();
        // The two forms put the same data in different columns: the our number is at 63 whole in
        // type 1, and at 71 with only its last ten digits in type 7; the reason is at 81 or 87.
        // From column 107 on both share their positions. The amount is written twice, at 147 after
        // the due date as the face value and at 254 as the value received, so a title reads as
        // paid in full.
        r.append(linhaCom(400, {{1, l.left(1)}, {tipo7 ? 39 : 38, d.ler(l, "SeuNumero").toString()}, {tipo7 ? 71 : 63, tipo7 ? nn.right(10) : nn}, {tipo7 ? 87 : 81, QLatin1StringView(motivo).toString()}, {107, d.ler(l, "Carteira").toString()}, {109, QLatin1StringView(ocorrencia).toString()}, {111, QStringLiteral("250524")}, {117, d.ler(l, "NumeroDocumento").toString()}, {147, d.ler(l, "Vencimento").toString() + d.ler(l, "Valor").toString()}, {176, QStringLiteral("270524")}, {182, QStringLiteral("0000250")}, {254, d.ler(l, "Valor").toString()}}));
        r.append(linhaCom(400, {{1, QStringLiteral("5")}, {109, QStringLiteral("06")}}));
    }
    teste::fecharRetorno400(r);
    return teste::arquivoDe(r);
}

// The bank's CNAB 240 return for our remittance: segments T and U of each title.
QByteArray retorno240De(const QStringList& rem, const char* ocorrencia, const char* motivos = "",
                        const QString& documento = QString())
{
    // Column 143 holds 2 followed by the file date 25052024, and column 158 the file number
    // 000077; the tests expect both back as DataArquivo and NumeroArquivo. Column 19 holds the
    // payee's CNPJ, which the reader compares with the configured one. A null documento, the
    // default, keeps each title's own document number, while a string of blanks blanks the field.
    return teste::retorno240DaRemessa(rem, TVORaBancoCredisis::LayoutSegmentoP(),
                                      linhaCom(240, {{1, QStringLiteral("09700000")}, {18, QStringLiteral("2")}, {19, QStringLiteral("06157250000116")}, {33, QStringLiteral("00012345600000000000")}, {53, QStringLiteral("01234")}, {59, QStringLiteral("000000098765")}, {71, QStringLiteral("0")}, {73, QStringLiteral("PADARIA SAO JOAO LTDA")}, {143, QStringLiteral("225052024")}, {158, QStringLiteral("000077")}}),
                                      ocorrencia, motivos, documento);
}

} // namespace

// ---------------------------------------------------------------- identity, our number, slip

TEST(CrediSIS, FabricaNossoNumeroEDigito)
{
    TVORaBoleto b;
    configurarCredisis(b);

    // Modulus 11 under weights 2 to 9: remainder 0 gives 1, 1 gives 0, any other R gives 11 - R.
    struct Digito {
        const char* nossoNumero;
        const char* digito;
    };
    // With the weights starting at 2 on the rightmost digit: 0 sums to 0 and gives 1; 6 gives 12,
    // remainder 1, digit 0; 1 gives 2, digit 9; 123 gives 3x2 + 2x3 + 1x4 = 16, remainder 5, digit
    // 6.
    for (const Digito& d : {Digito {"0", "1"}, Digito {"6", "0"}, Digito {"1", "9"}, Digito {"123", "6"}}) {
        TVORaTitulo& t = titulo(b, 1);
        t.setNossoNumero(QLatin1StringView(d.nossoNumero).toString());
        EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), QLatin1StringView(d.digito)) << d.nossoNumero;
    }
    TVORaTitulo& t = titulo(b, 123);
    EXPECT_EQ(t.NossoNumero(), u"000123");
    // The field has 20 digits: 097, one digit, the agency 1234, the agreement 123456 and the
    // number padded to six places.
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"09761234123456000123");
    // Of a longer agreement its first six; of a longer agency its first four.
    b.Cedente.Convenio = QStringLiteral("7654321");
    b.Cedente.setAgencia(QStringLiteral("12345"));
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"09761234765432000123");
    // This title is made without the helper because the helper would give it a number. The
    // document number is set since the message names the title by it.
    TVORaTitulo& semNumero = b.CriarTituloNaLista();
    semNumero.NumeroDocumento = QStringLiteral("NF9");
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(semNumero); }), u"CrediSIS: o título NF9 não tem Nosso Número.");
    EXPECT_EQ(mensagemDe([&] { t.setNossoNumero(QStringLiteral("1234567")); }), u"Tamanho Máximo do Nosso Número é: 6");

    // The agency goes back to four digits because the payee code shown on the slip is built from
    // it; the five-digit value served only the cut checked above.
    b.Cedente.setAgencia(QStringLiteral("1234"));
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"1234-5/98765-0");
    EXPECT_EQ(b.Banco().MontarCampoCarteira(t), u"09");
    b.Cedente.Modalidade = QStringLiteral("019");
    EXPECT_EQ(b.Banco().MontarCampoCarteira(t), u"09/019");
}

// The free field is five zeros and the our-number field; every code and line through the
// slip validator.
TEST(CrediSIS, CodigoDeBarras)
{
    TVORaBoleto b;
    configurarCredisis(b);
    struct Caso {
        int nossoNumero;
        QDate vencimento;
        qint64 centavos;
    };
    // The numbers and amounts take in the extremes: one cent and 99,999,999.99, the most that ten
    // digits of cents can hold, and 999999, the largest six-digit number. The due dates lie on
    // both sides of the restart of the barcode's due-date factor after 9999.
    const Caso casos[] = {{123, QDate(2025, 3, 10), 12345}, {1, QDate(2024, 12, 31), 1}, {999999, QDate(2026, 1, 2), 9999999999}};
    QStringList codigos;
    for (const Caso& c : casos) {
        TVORaTitulo& t = titulo(b, c.nossoNumero);
        t.setVencimento(c.vencimento);
        // Raw currency units are ten-thousandths, so cents are multiplied by 100: 12345 cents
        // become 1234500, that is 123.45.
        t.setValorDocumento(Currency::fromRaw(c.centavos * 100));
        const QString cb = b.Banco().MontarCodigoBarras(t);
        ASSERT_EQ(cb.size(), 44);
        EXPECT_EQ(cb.left(3), u"097");
        // The free field starts at index 19 and fills the last 25 of the 44 digits: five zeros and
        // the 20-digit our-number field.
        EXPECT_EQ(cb.mid(19), u"00000" + b.Banco().MontarCampoNossoNumero(t));
        // Each barcode is followed by its typeable line reduced to digits, so the validator gets
        // the two in pairs.
        codigos << cb << soDigitos(b.Banco().MontarLinhaDigitavel(cb, &t));
    }
    // The fixed checks come before this point, so they run whether or not Node and the validator
    // are installed.
    if (!teste::nodeCom("@mrmgomes/boleto-utils"))
        QUOREL_JUIZ_AUSENTE() << "node ou o validador de boletos ausentes";
    teste::conferirPeloValidador(codigos);
}

// ---------------------------------------------------------------- CNAB 400

TEST(CrediSIS, Cnab400Tipo1Referencia)
{
    TVORaBoleto b;
    configurarCredisis(b);
    b.Cedente.Modalidade = QStringLiteral("19");
    TVORaTitulo& t1 = titulo(b, 123);
    t1.PercentualMulta = 2;
    // This date, not a separate fine date, is the one expected in the fine record that follows the
    // detail.
    t1.DataMoraJuros = t1.Vencimento().addDays(1);
    t1.Instrucao2 = QStringLiteral("1");
    // Five days to protest are turned into instruction 05 with the day count left blank; together
    // with Instrucao2 "1" this gives the 0501 checked below.
    t1.setDataProtesto(t1.Vencimento().addDays(5));
    t1.Mensagem = {QStringLiteral("Após o vencimento, juros")};
    TVORaTitulo& t2 = titulo(b, 45, "11");
    t2.ValorDesconto = Currency::fromInt(3);
    const QStringList l = teste::linhasDaRemessa(b, 400, 12);
    // Header, two details with a fine record each, and trailer make six lines, so the details sit
    // at indexes 1 and 3.
    ASSERT_EQ(l.size(), 6) << "each detail is followed by its fine record";
    EXPECT_EQ(l[0].left(26), u"01REMESSA01COBRANCA       ");
    EXPECT_EQ(l[0].mid(26, 20), u"12345000987650123456") << "agency, digit, account, digit, agreement";
    EXPECT_EQ(l[0].mid(76, 18), u"097097CENTRALCRED ");
    EXPECT_EQ(l[0].mid(100, 7), u"0000012");
    // The last six columns number the lines of the whole file from 1, fine records included; a
    // record added or dropped by the writer has to shift the numbers after it.
    for (int i = 0; i < l.size(); ++i)
        EXPECT_EQ(l[i].right(6).toInt(), i + 1);
    const LayoutRegistro& d = TVORaBancoCredisis::LayoutDetalhe400Tipo1();
    EXPECT_EQ(l[1].at(0), u'1');
    EXPECT_EQ(d.ler(l[1], "Convenio"), u"123456");
    // The field has eleven places: six for the agreement and five for the number, so 123 becomes
    // 00123 after 123456.
    EXPECT_EQ(d.ler(l[1], "NossoNumero"), u"12345600123") << "never 00012: the number whole in five places";
    EXPECT_EQ(d.ler(l[1], "DigitoNossoNumero"), u"6");
    EXPECT_EQ(d.ler(l[1], "Modalidade"), u"019");
    EXPECT_EQ(QString(d.ler(l[1], "Instrucoes") + d.ler(l[1], "DiasProtesto")), u"0501  ");
    // The record is 5, 99, the fine code 2 for a percentage and the date, followed by the value
    // with two decimals: 2 percent is written 200.
    EXPECT_EQ(l[2].left(10), u"5992" + data6(t1.DataMoraJuros));
    EXPECT_EQ(l[2].mid(10, 12), u"000000000200");
    EXPECT_EQ(QString(d.ler(l[3], "NossoNumero") + d.ler(l[3], "DigitoNossoNumero")), u"00000000000 ")
        << "wallet 11: the bank numbers the title";
    EXPECT_EQ(d.ler(l[3], "DataDesconto"), u"777777") << "a discount without its date";
    EXPECT_EQ(QString(d.ler(l[3], "Instrucoes") + d.ler(l[3], "DiasProtesto")), u"0700  ");
    EXPECT_EQ(t2.Instrucao1, u"07") << "no protest: the title keeps instruction 07";
    EXPECT_EQ(l[4].left(22), u"5999000000000000000000") << "no fine: code 9, no date";
    teste::conferirReferencia(l, "credisis_cnab400_tipo1.rem");
}

TEST(CrediSIS, Cnab400Tipo7Referencia)
{
    TVORaBoleto b;
    // Seven characters select the type 7 detail.
    configurarCredisis(b, "1234567");
    TVORaTitulo& t = titulo(b, 123, "17");
    // Ten days give instruction 06 and, unlike the five-day case of type 1, the count itself is
    // written: 06, then 02 from Instrucao2, then 10.
    t.setDataProtesto(t.Vencimento().addDays(10));
    t.Instrucao2 = QStringLiteral("2");
    t.EspecieDoc = QStringLiteral("DMI");
    titulo(b, 5, "17");
    // With the client printing the slip, wallet 17 carries our own number. The setting is read
    // when the remittance is written, so it may follow the creation of the titles.
    b.Cedente.ResponEmissao = tbCliEmite;
    const QStringList l = teste::linhasDaRemessa(b, 400);
    ASSERT_EQ(l.size(), 6);
    // A seven-character agreement does not fit the six columns that hold it in the type 1 form, so
    // they are zeroed and the agreement moves to column 130.
    EXPECT_EQ(l[0].mid(40, 6), u"000000");
    EXPECT_EQ(l[0].mid(129, 7), u"1234567");
    const LayoutRegistro& d = TVORaBancoCredisis::LayoutDetalhe400Tipo7();
    EXPECT_EQ(l[1].at(0), u'7');
    EXPECT_EQ(d.ler(l[1], "Convenio"), u"1234567");
    // The 17 places hold four zeros, the agreement 1234567 and the number in all its six digits,
    // so this form has no five-place limit.
    EXPECT_EQ(d.ler(l[1], "NossoNumero"), u"00001234567000123");
    EXPECT_EQ(QString(d.ler(l[1], "Instrucoes") + d.ler(l[1], "DiasProtesto")), u"060210");
    EXPECT_EQ(d.ler(l[1], "Especie"), u"03");
    EXPECT_EQ(t.EspecieDoc, u"DMI") << "the CNAB 400 writer leaves the title's species";
    teste::conferirReferencia(l, "credisis_cnab400_tipo7.rem");

    // Wallet 17 is numbered by the bank when the bank prints the slip.
    b.Cedente.ResponEmissao = tbBancoEmite;
    // Writing a remittance can leave an instruction in the title, so it is emptied to let the
    // second writing derive it from the protest date again.
    t.Instrucao1.clear();
    EXPECT_EQ(d.ler(teste::linhasDaRemessa(b, 400)[1], "NossoNumero"), u"00000000000000000");
}

// What the record cannot say stops the file with the thing named, never a record cut short or a
// number cut to fit.
TEST(CrediSIS, Cnab400Recusas)
{
    struct Caso {
        const char* convenio;
        std::function<void(TVORaTitulo&)> preparar;
        const char* mensagem;
    };
    // A protest date implies an instruction: ten days ask for 06 and four days for 04. A different
    // instruction already in the title is refused rather than overwritten, as is a number wider
    // than the five places left by an agreement of five or six characters.
    const Caso casos[] = {
        {"123456", [](TVORaTitulo& t) { t.setNossoNumero(QStringLiteral("123456")); },
         "CrediSIS: o Nosso Número 123456 do título NF1 não cabe nas 5 posições do registro tipo 1 (convênio de 6 "
         "caracteres)."},
        {"12345", [](TVORaTitulo& t) { t.setNossoNumero(QStringLiteral("100000")); },
         "CrediSIS: o Nosso Número 100000 do título NF1 não cabe nas 5 posições do registro tipo 1 (convênio de 5 "
         "caracteres)."},
        {"123456", [](TVORaTitulo& t) { t.setCarteira(QStringLiteral("X9")); },
         "CrediSIS: a carteira \"X9\" do título NF1 não é um número."},
        {"123456", [](TVORaTitulo& t) {
             t.Instrucao1 = QStringLiteral("03");
             t.setDataProtesto(t.Vencimento().addDays(10));
         },
         "CrediSIS: a instrução 1 \"03\" do título NF1 difere da instrução de protesto \"06\" que os 10 dias até o protesto "
         "pedem."},
        {"1234567", [](TVORaTitulo& t) {
             t.Instrucao1 = QStringLiteral("06");
             t.setDataProtesto(t.Vencimento().addDays(4));
         },
         "CrediSIS: a instrução 1 \"06\" do título NF1 difere da instrução de protesto \"04\" que os 4 dias até o protesto "
         "pedem."},
    };
    for (const Caso& c : casos) {
        // A fresh object for each case keeps a refused title from reaching the next remittance.
        TVORaBoleto b;
        configurarCredisis(b, c.convenio);
        c.preparar(titulo(b, 1));
        EXPECT_EQ(falhaDaRemessa(b), QString::fromUtf8(c.mensagem));
    }

    // Within five places the number is written whole; an instruction equal to the count's passes.
    TVORaBoleto b;
    configurarCredisis(b, "12345");
    TVORaTitulo& t = titulo(b, 99999);
    t.Instrucao1 = QStringLiteral("04");
    t.setDataProtesto(t.Vencimento().addDays(4));
    const QString l = teste::linhasDaRemessa(b, 400)[1];
    // A five-character agreement is padded to six places, 012345, so the number still has five
    // places and 99999 just fits.
    EXPECT_EQ(TVORaBancoCredisis::LayoutDetalhe400Tipo1().ler(l, "NossoNumero"), u"01234599999");
    EXPECT_EQ(TVORaBancoCredisis::LayoutDetalhe400Tipo1().ler(l, "Instrucoes"), u"0400");
    configurarCredisis(b, "1234");
    // The reads below take the first detail, which would still be title 99999 if the list were not
    // emptied.
    b.ListadeBoletos.Clear();
    titulo(b, 123456);
    // A four-character agreement is not padded to six places: 1234 is followed by seven places for
    // the number, 0123456, so all six digits fit.
    EXPECT_EQ(TVORaBancoCredisis::LayoutDetalhe400Tipo1().ler(teste::linhasDaRemessa(b, 400)[1], "NossoNumero"),
              u"12340123456");
}

TEST(CrediSIS, Cnab400RetornosDasDuasFormas)
{
    for (const char* convenio : {"123456", "1234567"}) {
        SCOPED_TRACE(convenio);
        TVORaBoleto b;
        configurarCredisis(b, convenio);
        for (int n = 1; n <= 3; ++n)
            titulo(b, n * 11).setValorDocumento(Currency::fromRaw(100000 * n));
        const QStringList rem = teste::linhasDaRemessa(b, 400);
        // The our numbers are taken from the remittance lines and the amounts from the titles
        // before the first reading, because reading replaces the list. The amounts are 10.00,
        // 20.00 and 30.00.
        QStringList nossos;
        for (const QString& l : rem)
            if (l.startsWith(u'1') || l.startsWith(u'7'))
                nossos << detalhe(l).ler(l, "NossoNumero").trimmed().toString();
        std::vector<Currency> valores;
        for (int i = 0; i < 3; ++i)
            valores.push_back(b.ListadeBoletos[i].ValorDocumento());

        ASSERT_EQ(teste::lerRetorno(b, retorno400De(rem, "06", "  ")), u"<sem erro>");
        ASSERT_EQ(b.ListadeBoletos.Count(), 3) << "lines starting with 5 are no titles";
        const bool tipo7 = QByteArray(convenio).size() > 6;
        for (int i = 0; i < 3; ++i) {
            const TVORaTitulo& t = b.ListadeBoletos[i];
            // The return of type 7 brings only ten digits, which the reader pads with zeros to 20;
            // the type 1 form keeps its eleven as they stand.
            EXPECT_EQ(t.NossoNumero(), tipo7 ? nossos[i].right(10).rightJustified(20, u'0') : nossos[i])
                << "the our number of the form's width";
            EXPECT_EQ(t.ValorDocumento(), valores[static_cast<std::size_t>(i)]);
            EXPECT_EQ(t.ValorRecebido, t.ValorDocumento());
            // Occurrence 06 comes out with its zero in the type 7 form and without it in the type
            // 1 form, while the description is the same for both.
            EXPECT_EQ(t.CodigoLiquidacao, tipo7 ? u"06" : u"6");
            EXPECT_EQ(t.CodigoLiquidacaoDescricao, u"06-Liquidação Normal");
            EXPECT_TRUE(t.MotivoRejeicaoComando.isEmpty()) << "a blank reason is none";
            EXPECT_EQ(t.DataCredito, QDate(2024, 5, 27));
            // The 0000250 at column 182 is 2.50, that is 25000 raw units.
            EXPECT_EQ(t.ValorDespesaCobranca, Currency::fromRaw(25000));
        }
        EXPECT_EQ(b.NumeroArquivo, 31);
        // The return's our numbers are wider than the six digits a payee may assign, so the limit
        // has to be raised while reading and put back afterwards. Left raised, it would let the
        // seven-digit number below through; the same check is repeated after each kind of failed
        // reading.
        EXPECT_EQ(b.Banco().TamanhoMaximoNossoNum(), 6) << "the payee's width again after the reading";
        EXPECT_EQ(mensagemDe([&] { titulo(b, 1234567); }), u"Tamanho Máximo do Nosso Número é: 6");

        ASSERT_EQ(teste::lerRetorno(b, retorno400De(rem, "03", "23")), u"<sem erro>");
        const TVORaTitulo& recusado = b.ListadeBoletos[0];
        EXPECT_EQ(recusado.OcorrenciaOriginal.Tipo, toRetornoComandoRecusado);
        EXPECT_EQ(recusado.OcorrenciaOriginal.CodigoBanco(), u"03") << "never passed off as an entry confirmed";
        EXPECT_EQ(recusado.DescricaoMotivoRejeicaoComando, QStringList({QStringLiteral("23-Faixa nosso número excedida")}));

        // A reason that is no number stops the reading, naming it, in both forms; the width comes back.
        const QString msg = teste::lerRetorno(b, retorno400De(rem, "02", "0X"));
        // The message gives the line counted from 1 and the columns of the form in use, so the
        // expected positions differ between the two.
        EXPECT_TRUE(msg.startsWith(QStringLiteral("Linha 2 do arquivo de retorno, campo MotivoRejeicao (posições %1 a %2): \"0X\"")
                                       .arg(tipo7 ? 87 : 81)
                                       .arg(tipo7 ? 88 : 82)))
            << msg.toStdString();
        EXPECT_EQ(b.Banco().TamanhoMaximoNossoNum(), 6);

        QStringList outro = semFim(retorno400De(rem, "06"));
        // Index 76 is column 77, where the header carries the bank's code. Another bank's code
        // must stop the reading before the our-number limit is left changed.
        outro[0].replace(76, 3, QStringLiteral("085"));
        b.NomeArqRetorno = QStringLiteral("cob.ret");
        EXPECT_EQ(mensagemDe([&] { credisis(b).LerRetorno400(outro); }), u"cob.retnão é um arquivo de retorno do CrediSIS");
        EXPECT_EQ(b.Banco().TamanhoMaximoNossoNum(), 6);
    }

    // The type 7 form takes details starting with 1 as well as 7.
    TVORaBoleto b;
    configurarCredisis(b, "1234567");
    titulo(b, 1);
    QStringList l = semFim(retorno400De(teste::linhasDaRemessa(b, 400), "02", "00"));
    // A copy of the type 7 detail with only its first character changed is inserted after the
    // original, so both must be read by the type 7 columns and give two titles.
    QString um = l[1];
    um[0] = u'1';
    l.insert(2, um);
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(l)), u"<sem erro>");
    EXPECT_EQ(b.ListadeBoletos.Count(), 2);
    EXPECT_EQ(b.ListadeBoletos[0].DescricaoMotivoRejeicaoComando, QStringList({QStringLiteral("00-Por meio magnético")}));
}

// A detail whose values no title can hold is refused by its line and field, never booked: no
// occurrence code (columns 109-110 blank), an amount or a date that is not one, an IOF, rebate or
// discount above the face value (other columns read as amounts give such values).
TEST(CrediSIS, Cnab400RetornoComValoresImpossiveisRecusado)
{
    for (const char* convenio : {"123456", "1234567"}) {
        SCOPED_TRACE(convenio);
        TVORaBoleto b;
        configurarCredisis(b, convenio);
        titulo(b, 11).setValorDocumento(Currency::fromInt(1000));
        titulo(b, 22);
        const QStringList rem = teste::linhasDaRemessa(b, 400);
        // The unchanged file must read without error first; only then does a refusal below come
        // from the one field overwritten.
        const QStringList bom = semFim(retorno400De(rem, "06"));
        ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(bom)), u"<sem erro>");
        ASSERT_EQ(b.ListadeBoletos.Count(), 2);

        struct Caso {
            int linha, inicio;
            const char* valor;
            const char* mensagem;
        };
        // The discount 0000000100001 is 1000.01, one cent above the face value of 1000.00, so it
        // tests the limit itself. The date 310224 has the right shape but names 31 February.
        const Caso casos[] = {
            {4, 109, "  ", "Linha 4 do arquivo de retorno, campo Ocorrencia (posições 109 a 110): \"  \" não tem código de ocorrência."},
            {2, 215, "1000010000052",
             "Linha 2 do arquivo de retorno, campo ValorIOF (posições 215 a 227): \"1000010000052\" passa do valor do "
             "título (R$ 1.000,00)."},
            {2, 241, "0000000100001",
             "Linha 2 do arquivo de retorno, campo ValorDesconto (posições 241 a 253): \"0000000100001\" passa do valor do "
             "título (R$ 1.000,00)."},
            {2, 254, "00000001234,5",
             "Linha 2 do arquivo de retorno, campo ValorRecebido (posições 254 a 266): \"00000001234,5\" não é um valor."},
            {4, 176, "310224", "Linha 4 do arquivo de retorno, campo DataCredito (posições 176 a 181): \"310224\" não é uma data."},
            // Eight blanks at one end and anything else at the other: neither blank nor one run of digits.
            {2, 267, "        12,50",
             "Linha 2 do arquivo de retorno, campo ValorMoraJuros (posições 267 a 279): \"        12,50\" não é um valor."},
            {2, 280, "00000000 0001",
             "Linha 2 do arquivo de retorno, campo ValorOutrosCreditos (posições 280 a 292): \"00000000 0001\" não é um valor."},
        };
        for (const Caso& c : casos) {
            // Each case damages its own copy, so the faults do not add up and the first error
            // found is the one meant.
            QStringList l = bom;
            teste::gravarEm(l[c.linha - 1], c.inicio, QLatin1StringView(c.valor).toString());
            EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(l)),
                      QString::fromUtf8(c.mensagem) + QStringLiteral(" O arquivo não segue o layout do CrediSIS."));
            EXPECT_EQ(b.Banco().TamanhoMaximoNossoNum(), 6);
        }
        // An IOF within the face value, blank amounts and zero dates are read as they are.
        QStringList l = bom;
        // The IOF field has two decimals: 1050 is 10.50, or 105000 raw units, well under 1000.00.
        // The zero credit date becomes an invalid QDate instead of an error, unlike the impossible
        // date above.
        teste::gravarEm(l[1], 215, QStringLiteral("0000000001050"));
        teste::gravarEm(l[3], 176, QStringLiteral("000000"));
        ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(l)), u"<sem erro>");
        EXPECT_EQ(b.ListadeBoletos[0].ValorIOF, Currency::fromRaw(105000));
        EXPECT_FALSE(b.ListadeBoletos[1].DataCredito.isValid());
    }
}

// ---------------------------------------------------------------- CNAB 240

TEST(CrediSIS, Cnab240Referencia)
{
    TVORaBoleto b;
    configurarCredisis(b, "123456", c240);
    b.Cedente.Nome = QStringLiteral("Padaria Pão Doce");
    TVORaTitulo& t1 = titulo(b, 1);
    t1.ValorMoraJuros = Currency::fromRaw(15000);
    t1.DataMoraJuros = t1.Vencimento().addDays(1);
    t1.Sacado().CEP = QStringLiteral("12345-678");
    t1.setVencimento(QDate(2024, 6, 12));
    t1.setTipoDiasProtesto(diUteis);
    t1.setDataProtesto(QDate(2024, 6, 17));
    t1.EspecieDoc = QStringLiteral("DMI");
    TVORaTitulo& t2 = titulo(b, 2);
    t2.ValorDesconto = Currency::fromInt(2);
    t2.PercentualMulta = 2;
    t2.DataMulta = t2.Vencimento().addDays(1);
    t2.Instrucao1 = QStringLiteral("Não receber após 30 dias");
    TVORaTitulo& t3 = titulo(b, 3);
    t3.TipoDesconto2 = tdValorFixoAteDataInformada;
    // The second discount is given both a type and a date; without them the segment R block stays
    // empty, as the first title shows.
    t3.ValorDesconto2 = Currency::fromInt(1);
    t3.DataDesconto2 = QDate(2024, 6, 1);
    t3.OcorrenciaOriginal.Tipo = toRemessaBaixar;
    const QStringList l = teste::linhasDaRemessa(b, 240, 8);
    // File header, batch header, three segments for each of three titles, batch trailer and file
    // trailer make 13 lines. The segments of the titles therefore start at indexes 2, 5 and 8,
    // each in the order P, Q, R.
    ASSERT_EQ(l.size(), 13);
    for (int i = 0; i < 9; ++i) {
        // The sequence in columns 9 to 13 counts the segments of the batch from 1, leaving out the
        // two headers before them.
        EXPECT_EQ(l[2 + i].mid(8, 5).toInt(), i + 1);
        EXPECT_EQ(l[2 + i].at(13), QLatin1Char("PQR"[i % 3]));
    }
    // The batch counts its nine segments plus its own header and trailer, 11 in all; the file
    // trailer counts all 13 records.
    EXPECT_EQ(l[11].mid(17, 6), u"000011") << "3 x 4 - 1";
    EXPECT_EQ(l[12].mid(23, 6), u"000013");
    // The file header takes the payee's name in capitals without accents, while the batch header
    // keeps it as typed.
    EXPECT_EQ(l[0].mid(72, 30).trimmed(), u"PADARIA PAO DOCE");
    EXPECT_EQ(l[0].mid(102, 15), u"097CENTRALCREDI");
    EXPECT_EQ(l[0].mid(222, 3), u"CSP");
    EXPECT_EQ(l[1].mid(73, 30).trimmed(), u"Padaria Pão Doce");
    const LayoutRegistro& p = TVORaBancoCredisis::LayoutSegmentoP();
    const LayoutRegistro& q = TVORaBancoCredisis::LayoutSegmentoQ();
    const LayoutRegistro& r = TVORaBancoCredisis::LayoutSegmentoR();
    EXPECT_EQ(p.ler(l[2], "NossoNumero"), b.Banco().MontarCampoNossoNumero(t1));
    EXPECT_EQ(q.ler(l[3], "NossoNumero"), b.Banco().MontarCampoNossoNumero(t1));
    // Interest is written with four decimals: 1.50 a day becomes 15000 after code 1. With no
    // interest the code is 3 and the value zero.
    EXPECT_EQ(QString(p.ler(l[2], "CodigoMora") + p.ler(l[2], "ValorMora")), u"1000000000015000");
    EXPECT_EQ(QString(p.ler(l[5], "CodigoMora") + p.ler(l[5], "ValorMora")), u"3000000000000000");
    EXPECT_EQ(QString(p.ler(l[5], "CodigoDesconto") + p.ler(l[5], "DataDesconto")), u"300000000") << "discount without date";
    EXPECT_EQ(QString(p.ler(l[2], "CodigoProtesto") + p.ler(l[2], "DiasProtesto")), u"205");
    EXPECT_EQ(QString(p.ler(l[5], "CodigoProtesto") + p.ler(l[5], "DiasProtesto")), u"300");
    EXPECT_EQ(p.ler(l[2], "Especie"), u"03");
    // Unlike the CNAB 400 writer, this one replaces the species in the title itself, so DMI is
    // gone once the file has been written.
    EXPECT_EQ(t1.EspecieDoc, u"03") << "the bank's code stays in the title";
    EXPECT_EQ(p.ler(l[5], "Especie"), u"DM");
    EXPECT_EQ(QString(q.ler(l[3], "CEP") + u'-' + q.ler(l[3], "SufixoCEP")), u"12345-678");
    EXPECT_EQ(l[4].mid(17, 24), u"000000000" + QString(15, u' ')) << "no second discount";
    EXPECT_EQ(l[4].mid(65, 24), u"1" + QString(8, u' ') + QString(15, u'0')) << "no fine";
    // The percentage has four decimals here, so 2 percent is 20000, whereas the second discount of
    // 1.00 checked below has two and is written 100.
    EXPECT_EQ(l[7].mid(65, 24), u"2" + data8(t2.DataMulta) + QStringLiteral("000000000020000"));
    EXPECT_EQ(r.ler(l[7], "Instrucao1").trimmed(), u"Não receber após 30 dias");
    EXPECT_EQ(l[10].mid(17, 24), u"101062024000000000000100");
    EXPECT_EQ(p.ler(l[8], "Movimento"), u"50");
    teste::conferirReferencia(l, "credisis_cnab240.rem");

    // The setting changes only after the reference comparison, since this way of issuing makes the
    // writer refuse the whole file.
    b.Cedente.ResponEmissao = tbBancoPreEmite;
    EXPECT_EQ(falhaDaRemessa(b),
              u"CrediSIS: a emissão do boleto \"pré-emitido pelo banco\" não tem código no arquivo CNAB 240 (título NF1).");
}

TEST(CrediSIS, Cnab240RetornoDaNossaRemessa)
{
    TVORaBoleto b;
    configurarCredisis(b, "123456", c240);
    for (int n = 1; n <= 3; ++n)
        titulo(b, n * 7);
    const QStringList rem = teste::linhasDaRemessa(b, 240);
    // Copied now because the readings below replace the titles these values come from.
    QStringList nossos, documentos;
    for (int i = 0; i < 3; ++i) {
        nossos << b.ListadeBoletos[i].NossoNumero();
        documentos << b.ListadeBoletos[i].NumeroDocumento;
    }

    // The reasons are read two characters at a time: 02, 13 and a blank pair, which adds no
    // description, so two are expected.
    ASSERT_EQ(teste::lerRetorno(b, retorno240De(rem, "28", "0213  ")), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        EXPECT_EQ(t.NossoNumero(), nossos[i]);
        EXPECT_EQ(t.NumeroDocumento.trimmed(), documentos[i]);
        EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoDebitoTarifas);
        EXPECT_EQ(t.DescricaoMotivoRejeicaoComando,
                  QStringList({QStringLiteral("02-Tarifa de Manutenção de Título Vencido"),
                               QStringLiteral("13-Tarifa Sobre Registro Cobrada na Baixa/Liquidação")}));
        EXPECT_EQ(t.ValorRecebido, t.ValorDocumento());
        EXPECT_EQ(t.ValorMoraJuros, Currency::fromRaw(15000));
        EXPECT_EQ(t.ValorOutrasDespesas, Currency::fromRaw(2000));
        EXPECT_EQ(t.DataCredito, QDate(2024, 5, 27));
    }
    EXPECT_EQ(b.NumeroArquivo, 77);
    EXPECT_EQ(b.DataArquivo, QDate(2024, 5, 25));

    // A blank document number takes the our number.
    ASSERT_EQ(teste::lerRetorno(b, retorno240De(rem, "06", "", QString(15, u' '))), u"<sem erro>");
    EXPECT_EQ(b.ListadeBoletos[1].NumeroDocumento, nossos[1]);

    // This CNPJ differs from the one in the return's header, which is refused unless
    // LeCedenteRetorno is set; then the header's CNPJ replaces the payee's.
    b.Cedente.setCNPJCPF(QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(teste::lerRetorno(b, retorno240De(rem, "06")), u"CNPJ\\CPF do arquivo inválido");
    b.LeCedenteRetorno = true;
    ASSERT_EQ(teste::lerRetorno(b, retorno240De(rem, "06")), u"<sem erro>");
    EXPECT_EQ(b.Cedente.CNPJCPF(), u"06.157.250/0001-16");
    EXPECT_EQ(b.Cedente.Convenio, u"123456");

    QStringList outro = semFim(retorno240De(rem, "06"));
    // In CNAB 240 the bank's code opens the line, so the replacement is at index 0 instead of 76.
    outro[0].replace(0, 3, QStringLiteral("085"));
    b.NomeArqRetorno = QStringLiteral("c.ret");
    EXPECT_EQ(mensagemDe([&] { credisis(b).LerRetorno240(outro); }), u"c.retnão é um arquivo de retorno do CrediSIS");
}

TEST(CrediSIS, TabelasDeOcorrenciasEMotivos)
{
    TVORaBoleto b;
    configurarCredisis(b);
    // The last argument is this test's full name, suite included, so a rename has to change the
    // string as well.
    teste::conferirOcorrencias(b, "credisis", "CrediSIS.TabelasDeOcorrenciasEMotivos");
    // Occurrence codes depend on the layout in force, so it is set just before each lookup. A kind
    // the layout lacks gives an empty code.
    b.LayoutRemessa = c400;
    EXPECT_EQ(b.Banco().TipoOCorrenciaToCod(toRetornoDespesasSustacaoProtesto), u"97");
    b.LayoutRemessa = c240;
    EXPECT_EQ(b.Banco().TipoOCorrenciaToCod(toRetornoLiquidadoPorConta), u"")
        << "a kind of the other layout is never an entry confirmed";

    teste::conferirMotivos(b, "credisis", "CrediSIS.TabelasDeOcorrenciasEMotivos");
}

// ---------------------------------------------------------------- independent tables

TEST(CrediSIS, Cnab240ConfereComTabelasGenericas)
{
    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    TVORaBoleto b;
    configurarCredisis(b, "123456", c240);
    titulo(b, 1).PercentualMulta = 2;
    titulo(b, 2).ValorMoraJuros = Currency::fromInt(1);
    const QStringList l = teste::linhasDaRemessa(b, 240, 5);
    // The fields are cut by independent layout tables, chosen line by line by the lambda. None of
    // the names in the list is used by the checks below.
    const auto r = teste::camposPelasTabelas(l, [](const QString& x) { return teste::tabelaGenerica240(x, "remessa"); },
                                             {QStringLiteral("agencia_dv"), QStringLiteral("agencia_mais_cedente_dv"),
                                              QStringLiteral("forma_lancamento"), QStringLiteral("codigo_carteira"),
                                              QStringLiteral("forma_cadastramento"), QStringLiteral("tipo_documento"),
                                              QStringLiteral("agencia_cobradora_dv"), QStringLiteral("valor_iof"),
                                              QStringLiteral("valor_abatimento"), QStringLiteral("prazo_baixa"),
                                              QStringLiteral("codigo_moeda"), QStringLiteral("uso_exclusivo_banco_01"),
                                              QStringLiteral("sacador_tipo_inscricao"), QStringLiteral("sacador_numero_inscricao"),
                                              QStringLiteral("codigo_banco_correspondente"), QStringLiteral("valor_desconto_2"),
                                              QStringLiteral("data_multa"), QStringLiteral("codigo_desconto_3"),
                                              QStringLiteral("data_desconto_3"), QStringLiteral("valor_desconto_3"),
                                              QStringLiteral("codigo_ocorrencia_sacado"), QStringLiteral("codigo_banco_conta_debito"),
                                              QStringLiteral("codigo_agencia_debito"), QStringLiteral("agencia_dv_debito"),
                                              QStringLiteral("conta_corrente_debito"), QStringLiteral("conta_dv_debito"),
                                              QStringLiteral("agencia_conta_dv_debito"), QStringLiteral("aviso_debito_automatico"),
                                              QStringLiteral("nosso_numero"), QStringLiteral("conta_dv"),
                                              QStringLiteral("qtde_titulo_cobranca_simples"),
                                              QStringLiteral("valor_total_titulo_simples"),
                                              QStringLiteral("densidade_gravacao_arquivo"), QStringLiteral("data_credito"),
                                              QStringLiteral("especie"), QStringLiteral("codigo_baixa"),
                                              QStringLiteral("uso_exclusivo_banco_03"), QStringLiteral("sacador_codigo_inscricao"),
                                              QStringLiteral("uso_exclusivo_febraban_03"),
                                              QStringLiteral("qtde_titulo_cobranca_caucionada"),
                                              QStringLiteral("valor_total_titulo_caucionada"),
                                              QStringLiteral("qtde_titulo_cobranca_descontada"),
                                              QStringLiteral("valor_total_titulo_descontada")});
    // Two headers, three segments for each of two titles and two trailers. Segment P of the titles
    // is at indexes 2 and 5, Q follows at i + 1, and index 4 is segment R of the first title, the
    // one with the fine.
    ASSERT_EQ(r.size(), 10u);
    EXPECT_EQ(teste::campo(r[0], "codigo_banco"), u"097");
    EXPECT_EQ(teste::campo(r[0], "numero_inscricao"), u"06157250000116");
    EXPECT_EQ(teste::campo(r[0], "numero_sequencial_arquivo").toInt(), 5);
    for (const std::size_t i : {2u, 5u}) {
        const TVORaTitulo& t = b.ListadeBoletos[i == 2 ? 0 : 1];
        EXPECT_EQ(teste::campo(r[i], "vencimento"), data8(t.Vencimento()));
        // Rounding is needed because an amount times 100 as a double may fall just short of the
        // whole number of cents.
        EXPECT_EQ(teste::campo(r[i], "valor_titulo").toLongLong(), qRound64(t.ValorDocumento().toDouble() * 100));
        EXPECT_EQ(teste::campo(r[i], "uso_empresa").trimmed(), t.SeuNumero);
        EXPECT_EQ(teste::campo(r[i + 1], "sacado_numero_inscricao"), u"000090483926086");
        EXPECT_EQ(teste::campo(r[i + 1], "cep") + teste::campo(r[i + 1], "sufixo_cep"), u"80010000");
    }
    EXPECT_EQ(teste::campo(r[5], "codigo_juros_mora"), u"1");
    EXPECT_EQ(teste::campo(r[4], "codigo_multa"), u"2");
    // Six segments plus the batch's header and trailer make 8, and the file's own two records
    // bring the total to 10.
    EXPECT_EQ(teste::campo(r[8], "qtde_registro_lote").toInt(), 8);
    EXPECT_EQ(teste::campo(r[9], "qtde_registros").toInt(), 10);
}

TEST(CrediSIS, SementesDoFuzzDosLeitoresSaoLidas)
{
    teste::conferirSementes({
        {"credisis400_pos6.ret", cobCrediSIS, 3},
        {"credisis400_pos7.ret", cobCrediSIS, 3},
        {"credisis240.ret", cobCrediSIS, 3},
    });
}

// Both CNAB 400 detail forms cut by the generic tables: what the collection calls the due date,
// amount, payer and sequence lands where the detail writes them.
TEST(CrediSIS, Cnab400ConfereComTabelasGenericas)
{
    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    for (const char* convenio : {"123456", "1234567"}) {
        SCOPED_TRACE(convenio);
        TVORaBoleto b;
        configurarCredisis(b, convenio);
        TVORaTitulo& t = titulo(b, 12);
        t.PercentualMulta = 2;
        t.DataMoraJuros = t.Vencimento().addDays(1);
        const QStringList l = teste::linhasDaRemessa(b, 400);
        // The return type is spelled out because the default branch returns empty braces, from
        // which a lambda cannot deduce one.
        const auto r = teste::camposPelasTabelas(l, [](const QString& x) -> QString {
            switch (x.at(0).unicode()) {
            case u'0': return QStringLiteral("cnab400/generic/remessa/header_arquivo");
            case u'1':
            case u'7': return QStringLiteral("cnab400/generic/remessa/detalhe");
            case u'9': return QStringLiteral("cnab400/generic/remessa/trailer_arquivo");
            // The fine record, starting with 5, has no table in this collection's list here. It
            // still keeps its place in the result, so the trailer is at index 3.
            default: return {};
            }
        },
                                                 {QStringLiteral("tipo_registro"), QStringLiteral("codigo_instrucao"), QStringLiteral("nosso_numero"), QStringLiteral("qtde_moeda"), QStringLiteral("numero_carteira"), QStringLiteral("agencia_cobradora"), QStringLiteral("zeros01"), QStringLiteral("conta"), QStringLiteral("data_mora"), QStringLiteral("prazo"), QStringLiteral("especie")});
        ASSERT_EQ(r.size(), 4u);
        EXPECT_EQ(teste::campo(r[0], "codigo_banco"), u"097");
        EXPECT_EQ(teste::campo(r[0], "numero_sequencial").toInt(), 1);
        EXPECT_EQ(teste::campo(r[1], "numero_inscricao"), u"06157250000116");
        EXPECT_EQ(teste::campo(r[1], "vencimento"), data6(t.Vencimento()));
        EXPECT_EQ(teste::campo(r[1], "valor_titulo").toLongLong(), qRound64(t.ValorDocumento().toDouble() * 100));
        // The payer's document fills 14 places in this layout, one zero fewer than in CNAB 240.
        EXPECT_EQ(teste::campo(r[1], "sacado_numero_inscricao"), u"00090483926086");
        EXPECT_EQ(teste::campo(r[1], "cep"), u"80010000");
        EXPECT_EQ(teste::campo(r[1], "numero_sequencial").toInt(), 2);
        EXPECT_EQ(teste::campo(r[3], "numero_sequencial").toInt(), 4) << "after the fine record";
    }
}
