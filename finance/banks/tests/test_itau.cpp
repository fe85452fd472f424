/*
 * Checks the Itaú bank class from both ends: the strings it builds for slips (our number, free
 * field, bar code, digitable line) and the CNAB 240 and CNAB 400 files it writes and reads. Each
 * test fills its own TVORaBoleto with one payee and a few titles, generates a remittance as lines,
 * and compares fields by position or through the bank's own record layouts. The return tests have
 * no stored input: they take the remittance just written, rebuild its fields as return records and
 * feed them back through the reader, which replaces the title list. The last tests hold the same
 * output against implementations and layout tables run under Node.
 */
#include "finance/banks/bancoitau.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "testsupport/juizes.h"
#include "apoio.h"

using namespace quorel;
using namespace quorel::bancos;
using teste::mensagemDe;

namespace {

using F = Formato;

// Agency 0057, account 12345-6: the account digit is the bank's own check of agency and account.
void configurarItau(TVORaBoleto& b, TVORaLayoutRemessa layout = c400)
{
    // The empty argument is the agency digit, which this payee does not have. Several expected
    // strings below are built from 0057, 12345 and 6, so changing any of the three invalidates
    // them.
    teste::configurarCedente(b, cobItau, "0057", "", "12345", "6");
    b.LayoutRemessa = layout;
}

// The cast is to a reference, so a payee set up for another bank throws std::bad_cast here instead
// of yielding a null pointer. The object still belongs to the TVORaBoleto passed in.
TVORaBancoItau& itau(TVORaBoleto& b) { return dynamic_cast<TVORaBancoItau&>(b.Banco().BancoClass()); }

// Adds a new title to the list on every call, even for an n already used. The number shows up in
// the title's fields: n = 1 gives our number 00000001 and document number NF1. Wallet 109 is the
// default because it takes the ordinary path, with agency and account in the check digit.
TVORaTitulo& titulo(TVORaBoleto& b, int n, const char* carteira = "109")
{
    return teste::novoTitulo(b, n, QLatin1StringView(carteira).toString());
}

// The width goes to the helper beside the titles, but the layout itself comes from LayoutRemessa:
// callers must keep the two in step, 240 with c240 and 400 with c400.
QStringList remessa(TVORaBoleto& b, int largura, int numero = 7) { return teste::linhasDaRemessa(b, largura, numero); }

// Returns the text of the error raised while the remittance is generated. The bytes go to a buffer
// in memory and are dropped, but whatever the bank object counted before the failure stays in it,
// which one test relies on.
QString falhaDaRemessa(TVORaBoleto& b)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    return mensagemDe([&] { b.GerarRemessaStream(1, buf); });
}

// An Itaú CNAB 400 return built at the reader's positions from our own remittance: one line "1"
// per title with the occurrence given, and the lines `extras` after the title of the same index.
QByteArray retorno400De(TVORaBoleto& b, const std::vector<const char*>& ocorrencias,
                        const std::map<int, QString>& extras = {}, const char* banco = "341")
{
    // Generates a real remittance first, so the titles must already be in the list and be valid
    // for CNAB 400. Agency, account and the payee's data are written again below as literals that
    // match configurarItau.
    const QStringList rem = remessa(b, 400);
    const LayoutRegistro& d = TVORaBancoItau::LayoutDetalhe400();
    const LayoutRegistro& rh = TVORaBancoItau::LayoutRetornoHeader400();
    const LayoutRegistro& rd = TVORaBancoItau::LayoutRetornoDetalhe400();
    QStringList r;
    Registro h(rh);
    h.set("Inicio", "02RETORNO01COBRANCA").set("Agencia", "0057").set("Conta", "12345").set("DigitoConta", "6").set("NomeCedente", "PADARIA SAO JOAO LTDA").set("Banco", banco).set("NomeBanco", "BANCO ITAU SA").set("Data", "250524").set("Densidade", 1600).set("UnidadeDensidade", "BPI").set("NumeroArquivo", 812).set("DataCredito", "270524").set("Sequencia", 1);
    // The header goes in before any title because the sequence numbers are taken from the size of
    // this list.
    r.append(h.montar());
    QStringList registros1;
    for (const QString& l : rem)
        if (l.startsWith(u'1'))
            registros1.append(l);
    // There must be at least as many "1" lines as occurrences, since at() does not tolerate an
    // index past the end. Fewer occurrences are fine: the remaining titles are simply left out of
    // the return.
    for (std::size_t i = 0; i < ocorrencias.size(); ++i) {
        const QString& l = registros1.at(static_cast<qsizetype>(i));
        Registro x(rd);
        const QString nosso = d.ler(l, "NossoNumero").toString();
        // The sequence is the lines so far plus one: the first title gets 2 after the header, and
        // if an extra line follows it, the next title gets 4. ValorRecebido copies Valor, so the
        // title reads as paid in full. Tarifa 250 is in cents, 2,50. The our number fills all
        // three of its fields with the same value.
        x.set("TipoInscricao", "02").set("CNPJCPF", "06157250000116").set("Agencia", "0057").set("Conta", "12345").set("DigitoConta", "6").set("SeuNumero", d.ler(l, "SeuNumero").toString()).set("NossoNumero", nosso).set("Carteira", d.ler(l, "Carteira").toString()).set("NossoNumero2", nosso).set("DigitoNossoNumero", 0).set("CodigoCarteira", "I").set("Ocorrencia", ocorrencias[i]).set("DataOcorrencia", "250524").set("NumeroDocumento", d.ler(l, "NumeroDocumento").toString()).set("NossoNumero3", nosso).set("Vencimento", d.ler(l, "Vencimento").toString()).set("Valor", d.ler(l, "Valor").toString()).set("BancoCobrador", 237).set("AgenciaCobradora", "1467").set("Especie", d.ler(l, "Especie").toString()).set("Tarifa", 250).set("ValorIOF", 0).set("ValorAbatimento", 0).set("ValorDesconto", 0).set("ValorRecebido", d.ler(l, "Valor").toString()).set("ValorMora", 0).set("OutrosCreditos", 0).set("DataCredito", "270524").set("MotivoAlegacao", "0000").set("NomeSacado", d.ler(l, "NomeSacado").toString()).set("Motivos", "00000000").set("CodigoLiquidacao", "B1").set("Sequencia", static_cast<int>(r.size()) + 1);
        r.append(x.montar());
        // An extra line goes straight after its title, because the reader ties a PIX line to the
        // title read just before it.
        if (extras.contains(static_cast<int>(i)))
            r.append(extras.at(static_cast<int>(i)));
    }
    teste::fecharRetorno400(r);
    return teste::arquivoDe(r);
}

// Padded with blanks to the 400 positions of a record. leftJustified does not truncate here, so a
// payload of more than 399 characters would give an overlong line.
QString linhaPix(const QString& emv) { return QString(QStringLiteral("3") + emv).leftJustified(400, u' '); }

} // namespace

// Follows one number from the digits that are weighed to the finished bar code. The parts are
// checked separately first, so a wrong check digit shows up before the longer strings that contain
// it.
TEST(Itau, FabricaNossoNumeroCampoLivreECaixas)
{
    TVORaBoleto b;
    configurarItau(b);

    // One case: `docto` is the exact digit string that is weighed, `digito` the modulus-10 digit
    // expected from it.
    struct Caso {
        const char* carteira;
        const char* nossoNumero;
        const char* docto;
        const char* digito;
    };
    // Wallet 112 weighs only wallet and number; a sum that is a multiple of 10 gives 0, not 10.
    const Caso casos[] = {
        {"109", "12345", "00571234510900012345", "3"},
        {"112", "12345", "11200012345", "8"},
        {"109", "4", "00571234510900000004", "0"},
        {"9", "1", "00571234500900000001", "8"},
    };
    // For 109 and 12345 the string is agency 0057, account 12345, wallet 109 and number 00012345.
    // With weights 2, 1 from the right and the digits of each product added, the sum is 57, so the
    // digit is 3. For 112 the sum is 22, giving 8; for number 4 it is 50, giving 0. Wallet "9"
    // shows the wallet being filled to three digits.
    for (const Caso& c : casos) {
        TVORaTitulo& t = titulo(b, 1, c.carteira);
        t.setNossoNumero(QLatin1StringView(c.nossoNumero).toString());
        SCOPED_TRACE(c.docto);
        EXPECT_EQ(itau(b).DefineNumeroDocumentoModulo(t), QLatin1StringView(c.docto));
        EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), QLatin1StringView(c.digito));
    }
    // Wallet 112 is the same whatever the agency and account.
    TVORaTitulo& t112 = titulo(b, 1, "112");
    t112.setNossoNumero(QStringLiteral("12345"));
    // With wallet 109 this change would alter the digit, because the agency is part of the weighed
    // string. It is put back afterwards since the strings that follow contain 0057.
    b.Cedente.setAgencia(QStringLiteral("9999"));
    EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t112), u"8");
    b.Cedente.setAgencia(QStringLiteral("0057"));

    TVORaTitulo& t = titulo(b, 1, "109");
    t.setNossoNumero(QStringLiteral("12345"));
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"109/00012345-3");
    // The 25 digits are wallet 109, number 00012345, its digit 3, agency 0057, account 12345,
    // account digit 6 and three zeros.
    EXPECT_EQ(itau(b).DefineCampoLivreCodigoBarras(t), u"1090001234530057123456000");
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"0057/12345-6");
    // The free field starts at offset 19 of the 44-digit bar code, after bank (3), currency (1),
    // general digit (1), due factor (4) and amount (10).
    EXPECT_EQ(b.Banco().MontarCodigoBarras(t).mid(19), u"1090001234530057123456000");
    EXPECT_EQ(b.Banco().LocalPagamento(), u"Pagar preferencialmente nas agencias do BANCO ITAU SA");
    EXPECT_EQ(mensagemDe([&] { t.setNossoNumero(QStringLiteral("123456789")); }),
              QStringLiteral("Tamanho Máximo do Nosso Número é: 8"));
}

// Wallets 106, 107, 122, 142, 143, 195, 196 and 198 carry the payee's own number and the bank's client code
// where the others carry agency and account, closed by the modulus-10 digit of all that comes
// before and a zero: the bank reads another title from a free field built the other way, and no
// check digit of the bar code would say so.
TEST(Itau, CarteirasComSeuNumeroECodigoDoCliente)
{
    TVORaBoleto b;
    // Agency 0810 and account 53678-9 share no run of digits with the client code 12345, so a free
    // field built the ordinary way cannot match the expected ones by accident.
    teste::configurarCedente(b, cobItau, "0810", "", "53678", "9");
    b.Cedente.CodigoCedente = QStringLiteral("12345");
    struct Caso {
        const char* carteira;
        const char* nossoNumero;
        const char* seuNumero;
        const char* livre;
    };
    // Each string is wallet (3), our number (8), payee's number (7), client code (5), modulus-10
    // digit and a zero; short numbers are filled with zeros on the left. Traced for 106, 1 and 42:
    // 12345 contributes 15, 42 contributes 2 + 8, our number 2, and 106 contributes 3 + 2. The sum
    // 32 gives the digit 8.
    const Caso casos[] = {
        {"196", "258281", "1234567", "1960025828112345671234550"},
        {"198", "258281", "1234567", "1980025828112345671234510"},
        {"107", "1", "42", "1070000000100000421234560"},
        {"143", "42", "123", "1430000004200001231234570"},
        // Worked by hand: the modulus-10 digit of 106 00258281 1234567 12345 (weights 2, 1 from the
        // right, products' digits added) is 4; of 195 00258281 1234567 12345, 7; of
        // 106 00000001 0000042 12345, 8; of 195 00000042 0000123 12345, 7.
        {"106", "258281", "1234567", "1060025828112345671234540"},
        {"195", "258281", "1234567", "1950025828112345671234570"},
        {"106", "1", "42", "1060000000100000421234580"},
        {"195", "42", "123", "1950000004200001231234570"},
    };
    for (const Caso& c : casos) {
        TVORaTitulo& t = titulo(b, 1, c.carteira);
        t.setNossoNumero(QLatin1StringView(c.nossoNumero).toString());
        t.SeuNumero = QLatin1StringView(c.seuNumero).toString();
        SCOPED_TRACE(c.carteira);
        EXPECT_EQ(itau(b).DefineCampoLivreCodigoBarras(t), QLatin1StringView(c.livre));
        EXPECT_EQ(b.Banco().MontarCodigoBarras(t).mid(19), QLatin1StringView(c.livre));
    }
    // The other wallets keep agency and account.
    TVORaTitulo& comum = titulo(b, 1, "109");
    comum.setNossoNumero(QStringLiteral("258281"));
    comum.SeuNumero = QStringLiteral("1234567");
    // Offset 12 skips wallet, number and check digit, leaving agency 0810, account 53678, digit 9
    // and the three zeros. The payee's number set just above leaves no trace in this wallet.
    EXPECT_EQ(itau(b).DefineCampoLivreCodigoBarras(comum).mid(12), u"0810536789000");

    // Neither number is cut or guessed: another title's slip would come out.
    TVORaTitulo& t = titulo(b, 1, "196");
    // The messages identify the title by its document number, so it is set to a value that can be
    // recognised in them.
    t.NumeroDocumento = QStringLiteral("NF77");
    t.SeuNumero = QStringLiteral("REC1");
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }),
              u"BANCO ITAU SA: o seu número do título NF77 \"REC1\" deve ter só dígitos.");
    t.SeuNumero = QStringLiteral("12345678");
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }),
              u"BANCO ITAU SA: o seu número do título NF77 \"12345678\" não cabe nas 7 posições do campo.");
    // Ten characters, yet accepted: the limit of seven applies once leading zeros are dropped. The
    // number stays valid from here on, so the next two failures can come only from the client
    // code.
    t.SeuNumero = QStringLiteral("0001234567");
    EXPECT_EQ(itau(b).DefineCampoLivreCodigoBarras(t).mid(11, 7), u"1234567");
    b.Cedente.CodigoCedente = QStringLiteral("123456");
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }),
              u"BANCO ITAU SA: o código do cliente (código do cedente) \"123456\" não cabe nas 5 posições do campo.");
    // An empty client code is reported as not being digits; it is not filled with zeros to five
    // positions.
    b.Cedente.CodigoCedente.clear();
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }),
              u"BANCO ITAU SA: o código do cliente (código do cedente) \"\" deve ter só dígitos.");

    // Whole bar codes of wallets 106 and 195 worked by hand: due 11/06/2024 (factor 9744), R$ 123,46,
    // free field as above with our number 1 and payee's number 1007; the general digit, modulus 11
    // of the other 43 digits (weights 2 to 9 from the right), is 9 and 2.
    b.Cedente.CodigoCedente = QStringLiteral("12345");
    // Read the first string as 3419, 1, 9744, 0000012346 and the free field. The fifth digit is
    // the general one: the weighted sum of the other 43 is 572, an exact multiple of 11, which
    // gives 1. For 195 the sum is 624, remainder 8, so the digit is 3. The 9 and the 2 before the
    // last zero are the free fields' modulus-10 digits.
    for (const auto& [carteira, codigo] : {std::pair {"106", "34191974400000123461060000000100010071234590"},
                                           std::pair {"195", "34193974400000123461950000000100010071234520"}}) {
        b.ListadeBoletos.Clear();
        TVORaTitulo& x = titulo(b, 1, carteira);
        x.SeuNumero = QStringLiteral("1007");
        EXPECT_EQ(b.Banco().MontarCodigoBarras(x), QLatin1StringView(codigo)) << carteira;
    }

    // The whole bar codes and digitable lines pass the independent slip validator.
    b.ListadeBoletos.Clear();
    const char* const carteiras[] = {"196", "107", "106", "195"};
    // Eight titles go round the four wallets twice, with payee's numbers 1007, 2007 and so on up
    // to 8007, so each wallet is validated with two different numbers.
    for (int i = 1; i <= 8; ++i) {
        TVORaTitulo& x = titulo(b, i, carteiras[(i - 1) % 4]);
        x.SeuNumero = QString::number(1000 * i + 7);
    }
    teste::validarCodigosDosTitulos(b, QStringLiteral("341"));
}

// Covers small conversions that depend on the layout or on the title's state. The same title is
// reused throughout, with only the field under test changed before each call.
TEST(Itau, EspecieTipoDePagadorEProtesto)
{
    TVORaBoleto b;
    configurarItau(b);
    TVORaTitulo& t = titulo(b, 1);
    struct Especie {
        TVORaLayoutRemessa layout;
        const char* especie;
        const char* codigo;
    };
    // The two layouts match the text differently. In c240 case is ignored but blanks are not, so
    // "csg" is found and " DM" is not; in c400 blanks are trimmed but case counts, so " PS " is
    // found and "cs" is not. CS and CSG also trade places for code 07. A kind that is not found
    // becomes 99.
    const Especie especies[] = {
        {c240, "csg", "07"},
        {c240, "CS", "99"},
        {c240, "BDP", "18"},
        {c240, "cps", "17"},
        {c240, " DM", "99"},
        {c400, "CS", "07"},
        {c400, "cs", "99"},
        {c400, "CSG", "99"},
        {c400, " PS ", "17"},
        {c400, "BDP", "99"},
    };
    for (const Especie& e : especies) {
        b.LayoutRemessa = e.layout;
        t.EspecieDoc = QLatin1StringView(e.especie).toString();
        EXPECT_EQ(itau(b).DefineEspecieDoc(t), QLatin1StringView(e.codigo)) << e.especie;
    }
    for (const auto& [pessoa, codigo] : {std::pair {pFisica, "1"}, {pJuridica, "2"}, {pOutras, "9"}}) {
        t.Sacado().Pessoa = pessoa;
        EXPECT_EQ(itau(b).DefineTipoSacado(t), QLatin1StringView(codigo));
    }

    // Negativation takes its own date and days; "do not protest" clears both whatever the title holds.
    t.setDataProtesto(t.Vencimento().addDays(5));
    t.CodigoNegativacao = cnNegativar;
    t.setDataNegativacao(t.Vencimento().addDays(10));
    t.setDiasDeNegativacao(10);
    // This call returns nothing to the test: it stores the days and the date in the bank object,
    // and the two accessors read them from there. It has to run again after each change to the
    // title, or the accessors answer for the previous state.
    itau(b).DefineDataProtestoNegativacao(t);
    EXPECT_EQ(itau(b).DiasProtestoNegativacao(), u"10");
    EXPECT_EQ(itau(b).DataProtestoNegativacao(), t.Vencimento().addDays(10));
    // The protest and negativation dates set above are still in the title, so the "0" and the
    // invalid date below come from the code alone.
    t.CodigoNegativacao = cnNaoProtestar;
    itau(b).DefineDataProtestoNegativacao(t);
    EXPECT_EQ(itau(b).DiasProtestoNegativacao(), u"0");
    EXPECT_FALSE(itau(b).DataProtestoNegativacao().isValid());
}

// Segments numbered through the lot; segment R only for the codes 01, 31 and 49; the lot trailer
// counts the segments written, whatever the mix.
TEST(Itau, Cnab240ContagensDosSegmentosEDosTrailers)
{
    struct Caso {
        std::vector<TVORaTipoOcorrencia> titulos;
        const char* segmentos;
        int lote;
        int arquivo;
    };
    // `lote` is the segments plus the lot's header and trailer, and `arquivo` adds the file's own
    // two. For PQRPQ that is 5 + 2 = 7 and 7 + 2 = 9. A write-off, toRemessaBaixar, has code 02
    // and so gets no segment R.
    const Caso casos[] = {
        {{toRemessaRegistrar, toRemessaRegistrar}, "PQRPQR", 8, 10},
        {{toRemessaBaixar, toRemessaBaixar}, "PQPQ", 6, 8},
        {{toRemessaRegistrar, toRemessaBaixar}, "PQRPQ", 7, 9},
    };
    for (const Caso& c : casos) {
        TVORaBoleto b;
        configurarItau(b, c240);
        for (std::size_t i = 0; i < c.titulos.size(); ++i)
            titulo(b, static_cast<int>(i) + 1).OcorrenciaOriginal.Tipo = c.titulos[i];
        const QStringList l = remessa(b, 240);
        SCOPED_TRACE(c.segmentos);
        const int n = static_cast<int>(strlen(c.segmentos));
        // Four lines surround the segments: two headers before and two trailers after. This has to
        // stop the test, since the loop below indexes by position.
        ASSERT_EQ(l.size(), n + 4);
        for (int i = 0; i < n; ++i) {
            // Offsets are zero-based: the segment letter is position 14 and its number in the lot
            // positions 9 to 13. The numbering runs on from one title to the next.
            EXPECT_EQ(l[2 + i].mid(13, 1), QString(QLatin1Char(c.segmentos[i])));
            EXPECT_EQ(l[2 + i].mid(8, 5).toInt(), i + 1);
        }
        const QString& lote = l[l.size() - 2];
        EXPECT_EQ(lote.mid(17, 6).toInt(), c.lote);
        EXPECT_EQ(lote.mid(23, 6).toInt(), n);
        EXPECT_EQ(l.last().mid(23, 6).toInt(), c.arquivo);
        // The bank object keeps the code of the title written last, which is why the last case of
        // the list is compared.
        EXPECT_EQ(itau(b).TipoOcorrenciaRemessa(), itau(b).TipoOcorrenciaToCodRemessa(c.titulos.back()));
    }
}

TEST(Itau, Cnab240CamposDoTitulo)
{
    TVORaBoleto b;
    configurarItau(b, c240);
    b.Cedente.ContaDigito = QStringLiteral("X");
    TVORaTitulo& t = titulo(b, 1);
    // "Do not protest" has to win over the protest date and the five days set next, so the file
    // must show code 3 with 00 days.
    t.CodigoNegativacao = cnNaoProtestar;
    t.setDataProtesto(t.Vencimento().addDays(5));
    t.setDiasDeProtesto(5);
    t.DataBaixa = t.Vencimento().addDays(30);
    t.Sacado().CEP = QStringLiteral("12345-678");
    t.PercentualMulta = 2.5;
    t.DataMulta = t.Vencimento().addDays(1);
    t.ValorDesconto2 = Currency::fromInt(3);
    t.DataDesconto2 = QDate(2024, 6, 1);
    const QStringList l = remessa(b, 240);
    const LayoutRegistro& p = TVORaBancoItau::LayoutSegmentoP();
    const LayoutRegistro& q = TVORaBancoItau::LayoutSegmentoQ();
    const LayoutRegistro& r = TVORaBancoItau::LayoutSegmentoR();
    EXPECT_EQ(l[0].mid(58, 14), u"000000012345 X") << "account, a blank and the account digit";
    EXPECT_EQ(l[0].mid(57, 1), u" ") << "no agency digit";
    EXPECT_EQ(l[0].mid(32, 20), QString(20, u' '));
    EXPECT_EQ(p.ler(l[2], "DigitoConta"), u"X");
    // Wallet 109, number 00000001 and digit 6. The digit comes from the string
    // 00571234510900000001, whose weighted sum is 44; the account digit X takes no part in it.
    EXPECT_EQ(QString(p.ler(l[2], "Carteira") + p.ler(l[2], "NossoNumero") + p.ler(l[2], "DigitoNossoNumero")),
              u"109000000016");
    EXPECT_EQ(p.ler(l[2], "CodigoProtesto"), u"3");
    EXPECT_EQ(p.ler(l[2], "DiasProtesto"), u"00");
    // Code 1 followed by 30, the days between the due date and the write-off date.
    EXPECT_EQ(QString(p.ler(l[2], "CodigoBaixa") + p.ler(l[2], "DiasBaixa")), u"130");
    EXPECT_EQ(q.ler(l[3], "CEP"), u"12345678") << "the CEP as its digits";
    EXPECT_EQ(r.ler(l[4], "CodigoMulta"), u"2");
    // 2.5 percent with two implied decimals, so 250 filled with zeros to the width of the field.
    EXPECT_EQ(r.ler(l[4], "ValorMulta"), u"000000000000250");
    EXPECT_EQ(r.ler(l[4], "DataDesconto2"), u"01062024");
    // A date never set is written as zeros in this layout.
    EXPECT_EQ(r.ler(l[4], "DataDesconto3"), u"00000000");

    // A payee without an agency digit is accepted.
    EXPECT_TRUE(b.Cedente.AgenciaDigito.isEmpty());
}

// Days that do not fit their field stop the file naming it: 120 days are never written "12".
// The counters start afresh at the next header, so the failed file shifts nothing.
TEST(Itau, Cnab240ValorQueNaoCabeEContadoresDepoisDeUmaFalha)
{
    TVORaBoleto b;
    configurarItau(b, c240);
    titulo(b, 1);
    TVORaTitulo& t2 = titulo(b, 2);
    // The first title is valid and the second is not, so the failure comes after segments have
    // already been written and counted. 120 needs three digits where DiasBaixa has two.
    t2.DataBaixa = t2.Vencimento().addDays(120);
    const QString msg = falhaDaRemessa(b);
    EXPECT_TRUE(msg.contains(QStringLiteral("\"DiasBaixa\""))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("\"120\""))) << msg.toStdString();
    EXPECT_GT(itau(b).QtdRegsLote, 0) << "the failed file had written segments";

    // 99 is the largest number of days that fits, and the same objects are used again to show that
    // nothing is left over from the failed attempt.
    t2.DataBaixa = t2.Vencimento().addDays(99);
    const QStringList l = remessa(b, 240);
    EXPECT_EQ(l[2].mid(8, 5), u"00001");
    EXPECT_EQ(l[7].mid(8, 5), u"00006");
    EXPECT_EQ(l[8].mid(23, 6).toInt(), 6);
    // raw() holds four decimals, so dividing by 100 gives the cents that the trailer carries.
    EXPECT_EQ(l[8].mid(29, 17).toLongLong(),
              (b.ListadeBoletos[0].ValorDocumento() + b.ListadeBoletos[1].ValorDocumento()).raw() / 100);
    EXPECT_EQ(itau(b).QtdRegsLote, 0);
}

// Shows which records each kind of title produces in CNAB 400. Two titles use ordinary wallets and
// two use wallets 102 and 196, and the extra fields are chosen so that each optional record
// appears for one reason.
TEST(Itau, Cnab400RegistrosDoTitulo)
{
    TVORaBoleto b;
    configurarItau(b);
    TVORaTitulo& t = titulo(b, 1);
    t.PercentualMulta = 2;
    t.DataMulta = t.Vencimento().addDays(1);
    t.Sacado().Email = QStringLiteral("jose@exemplo.com.br");
    TVORaTitulo& direto = titulo(b, 2, "102");
    direto.PercentualMulta = 2;
    direto.Sacado().Email = QStringLiteral("x@y.z");
    direto.Mensagem = {QStringLiteral("Não receber após o vencimento"), QStringLiteral("Segunda linha")};
    direto.Sacado().SacadoAvalista.CNPJCPF = QStringLiteral("12345678901");
    direto.LocalPagamento = QStringLiteral("Pagável em qualquer agência");
    TVORaTitulo& avalista = titulo(b, 3);
    avalista.Sacado().SacadoAvalista.CNPJCPF = QStringLiteral("904.839.260-86");
    avalista.Sacado().SacadoAvalista.TipoPessoa = pFisica;
    TVORaTitulo& sete = titulo(b, 4, "196");
    for (int i = 1; i <= 7; ++i)
        sete.Mensagem.append(QStringLiteral("Mensagem %1").arg(i));

    // Line by line: 0 header; 1, 2 and 3 for the first title; 4 and 5 for the second; 6 and 7 for
    // the third, which has a guarantor but no fine and so no record 2; 8 and 9 for the fourth; 10
    // trailer. The indexes below depend on this order.
    const QStringList l = remessa(b, 400);
    QString tipos;
    for (const QString& x : l)
        tipos += x.left(x.startsWith(u'6') ? 2 : 1) + u' ';
    EXPECT_EQ(tipos, u"0 1 2 5 61 62 1 5 61 62 9 ");
    for (int i = 0; i < l.size(); ++i)
        EXPECT_EQ(l[i].right(6).toInt(), i + 1);

    const LayoutRegistro& m = TVORaBancoItau::LayoutMulta400();
    EXPECT_EQ(QString(m.ler(l[2], "CodigoMulta") + m.ler(l[2], "ValorMulta")), u"20000000000200");
    const LayoutRegistro& e = TVORaBancoItau::LayoutComplemento400();
    EXPECT_EQ(e.lerTrim(l[3], "Email"), u"JOSE@EXEMPLO.COM.BR");
    EXPECT_EQ(e.ler(l[3], "TipoAvalista"), u"00");
    // An unset date is blank here, where segment R of the 240 layout writes zeros.
    EXPECT_EQ(e.ler(l[3], "DataDesconto2"), u"      ");

    const LayoutRegistro& d61 = TVORaBancoItau::LayoutDetalhe61();
    EXPECT_EQ(d61.ler(l[4], "CNPJCPFAvalista"), u"123456789010000");
    EXPECT_EQ(d61.ler(l[4], "DigitoNossoNumero"), b.Banco().MontarCampoNossoNumero(direto).right(1));
    EXPECT_EQ(d61.lerTrim(l[4], "LocalPagamento"), u"PAGAVEL EM QUALQUER AGENCIA");
    const LayoutRegistro& m62 = TVORaBancoItau::LayoutMensagem62();
    EXPECT_EQ(m62.lerTrim(l[5], "Mensagem2"), u"SEGUNDA LINHA");
    EXPECT_EQ(m62.ler(l[5], "Mensagem3"), QString(69, u' '));

    EXPECT_EQ(e.ler(l[7], "Email"), QString(120, u' '));
    EXPECT_EQ(e.ler(l[7], "TipoAvalista"), u"01");
    EXPECT_EQ(e.ler(l[7], "CNPJCPFAvalista"), u"00090483926086");
    EXPECT_EQ(m62.lerTrim(l[9], "Mensagem5"), u"MENSAGEM 5");
    EXPECT_FALSE(l[9].contains(QStringLiteral("MENSAGEM 6")));
}

// Follows the instruction fields through several files made from the same title, since generating
// a file can change the title and so influence the next one.
TEST(Itau, Cnab400InstrucaoDeProtestoENegativacao)
{
    TVORaBoleto b;
    configurarItau(b);
    const LayoutRegistro& d = TVORaBancoItau::LayoutDetalhe400();
    TVORaTitulo& t = titulo(b, 1);
    t.setDataProtesto(t.Vencimento().addDays(5));
    t.setTipoDiasProtesto(diUteis);
    t.setDiasDeProtesto(5);
    EXPECT_EQ(d.ler(remessa(b, 400)[1], "Instrucao1"), u"35");
    // Generating twice is therefore not the same as starting anew: the second run finds 35 already
    // there and treats it like an instruction given by the user.
    EXPECT_EQ(t.Instrucao1, u"35") << "the instruction stays in the title";

    t.Instrucao1 = QStringLiteral("9");
    const QString l = remessa(b, 400)[1];
    EXPECT_EQ(d.ler(l, "Instrucao1"), u"09") << "the user's instruction is kept, as a number";
    EXPECT_EQ(d.ler(l, "DiasProtesto"), u"05");

    TVORaTitulo& n = titulo(b, 2);
    n.CodigoNegativacao = cnNegativar;
    n.setDataNegativacao(n.Vencimento().addDays(20));
    // The 15 set here is what the file carries, not the 20 days used just above for the date.
    // Negativation also chooses its own instruction, 66.
    n.setDiasDeNegativacao(15);
    const QStringList l2 = remessa(b, 400);
    EXPECT_EQ(d.ler(l2[2], "DiasProtesto"), u"15");
    EXPECT_EQ(d.ler(l2[2], "Instrucao1"), u"66");

    // An instruction longer than its two positions names the field.
    n.Instrucao2 = QStringLiteral("123");
    const QString msg = falhaDaRemessa(b);
    EXPECT_TRUE(msg.contains(QStringLiteral("\"Instrucao2\""))) << msg.toStdString();
}

// Checks the code tables in both directions and for both layouts. The lookups depend on
// LayoutRemessa at the moment of the call, so the layout is set before each group.
TEST(Itau, TabelasDeOcorrencias)
{
    TVORaBoleto b;
    configurarItau(b);
    TVORaBanco& k = b.Banco();
    teste::conferirOcorrencias(b, "itau", "Itau.TabelasDeOcorrencias");
    b.LayoutRemessa = c240;
    EXPECT_EQ(k.TipoOCorrenciaToCod(toRetornoLiquidadoParcialmente), u"") << "never passed off as 02";
    for (TVORaLayoutRemessa layout : {c240, c400})
        for (int codigo : {0, 1, 22, 31, 49, 50, 58, 66, 67, 68, 70, 81, 84, 95, 99}) {
            // Codes outside the table fall into "other occurrences" in either layout and raise no
            // error, so a return with a new code can still be read.
            b.LayoutRemessa = layout;
            EXPECT_EQ(k.CodOcorrenciaToTipo(codigo), toRetornoOutrasOcorrencias) << codigo;
        }

    // Remittance codes: read alike in both layouts, written by layout.
    EXPECT_EQ(k.CodOcorrenciaToTipoRemessa(10), toRemessaCancelarInstrucaoProtesto);
    EXPECT_EQ(k.CodOcorrenciaToTipoRemessa(49), toRemessaAlterarOutrosDados);
    EXPECT_EQ(k.CodOcorrenciaToTipoRemessa(50), toRemessaRegistrar);
    b.LayoutRemessa = c240;
    EXPECT_EQ(k.TipoOcorrenciaToCodRemessa(toRemessaCancelarInstrucaoProtesto), u"10");
    // A type with no code of its own in the layout is written as 01, the code for registering a
    // title.
    EXPECT_EQ(k.TipoOcorrenciaToCodRemessa(toRemessaProtestar), u"01");
    b.LayoutRemessa = c400;
    // Reading and writing are not mirror images in c400: code 10 is read as cancelling the protest
    // instruction, but it is toRemessaNaoProtestar that is written as 10, and cancelling is
    // written as 01.
    EXPECT_EQ(k.TipoOcorrenciaToCodRemessa(toRemessaCancelarInstrucaoProtesto), u"01");
    EXPECT_EQ(k.TipoOcorrenciaToCodRemessa(toRemessaNaoProtestar), u"10");
    EXPECT_EQ(k.TipoOcorrenciaToCodRemessa(toRemessaHibrido), u"71");

    // The same texts in both layouts.
    teste::conferirMotivos(b, "itau", "Itau.TabelasDeOcorrencias");
    EXPECT_TRUE(k.CodMotivoRejeicaoToDescricao(toRetornoChequeDevolvido, 35).contains(QStringLiteral("(\"CHEQUE UNIVERSAL\")")));
    // Blanks are trimmed and case is ignored before the lookup; a code not in the table gives an
    // empty text.
    EXPECT_EQ(TVORaBancoItau::CodigoLiquidacao_Descricao(QStringLiteral(" b1")), u"OUTROS BANCOS – PELO CÓDIGO DE BARRAS");
    EXPECT_EQ(TVORaBancoItau::CodigoLiquidacao_Descricao(QStringLiteral("ZZ")), u"");
    // An unknown code, such as 0, yields the text "99", while code 99 is a known kind and yields
    // "DV". The two should not be confused.
    for (const auto& [codigo, especie] : {std::pair {17, "PS"}, {0, "99"}, {99, "DV"}, {13, "ND"}})
        EXPECT_EQ(TVORaBancoItau::ConverteEspecieDoc(codigo), QLatin1StringView(especie));
}

// Compares whole files with stored ones, so a change in any position is caught, including
// positions no other test names. The four titles cover a plain one, a 112 with fine, interest and
// e-mail, a 102 with a message, and a write-off.
TEST(Itau, RemessasDeReferencia)
{
    for (TVORaLayoutRemessa layout : {c240, c400}) {
        TVORaBoleto b;
        configurarItau(b, layout);
        titulo(b, 11);
        TVORaTitulo& t = titulo(b, 12, "112");
        t.PercentualMulta = 2;
        t.DataMulta = t.Vencimento().addDays(1);
        // Raw amounts have four decimals: 1500 is 0,15 a day.
        t.ValorMoraJuros = Currency::fromRaw(1500);
        t.DataMoraJuros = t.Vencimento().addDays(1);
        t.Sacado().Email = QStringLiteral("cliente@exemplo.com.br");
        titulo(b, 13, "102").Mensagem = {QStringLiteral("Não receber após 30 dias")};
        titulo(b, 14).OcorrenciaOriginal.Tipo = toRemessaBaixar;
        teste::conferirReferencia(remessa(b, layout == c240 ? 240 : 400),
                                  layout == c240 ? "itau_cnab240.rem" : "itau_cnab400.rem");
    }
}

// Goes from a foreign file, which must leave the list alone, to a normal return and then to one
// with a misplaced PIX line. The list is rebuilt by each successful read, so expected values have
// to be saved beforehand.
TEST(Itau, Retorno400)
{
    TVORaBoleto b;
    configurarItau(b);
    for (int n = 1; n <= 2; ++n)
        titulo(b, n);
    // Copies, not references: the read below replaces the titles these numbers come from.
    std::vector<QString> nossos {b.ListadeBoletos[0].NossoNumero(), b.ListadeBoletos[1].NossoNumero()};

    // Another bank's file stops before the list is touched.
    b.NomeArqRetorno = QStringLiteral("retorno.ret");
    QByteArray outro = retorno400De(b, {"06"}, {}, "237");
    outro.replace(76, 3, "341"); // past the engine's own bank check, to reach the reader's
    QStringList linhas = QString::fromLatin1(outro).split(QStringLiteral("\r\n"));
    // The file ends in a line break, so the split leaves an empty last piece that is not a record.
    linhas.removeLast();
    linhas[0].replace(76, 3, QStringLiteral("237"));
    // Calls the bank's reader directly with the lines. Offset 76 of the header is its bank code,
    // positions 77 to 79, which now says 237.
    EXPECT_EQ(mensagemDe([&] { itau(b).LerRetorno400(linhas); }),
              QStringLiteral("retorno.retnão é um arquivo de retorno do BANCO ITAU SA"));
    EXPECT_EQ(b.ListadeBoletos.Count(), 2);

    const QString emv = QStringLiteral("00020101021226870014br.gov.bcb.pix2565qrcode.exemplo.com.br");
    // Occurrences 06 and 02 go to the first and second title, and the PIX line follows the second,
    // index 1. Only that title may end up with the payload.
    const QByteArray ret = retorno400De(b, {"06", "02"}, {{1, linhaPix(emv)}});
    ASSERT_EQ(teste::lerRetorno(b, ret), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 2);
    const TVORaTitulo& pago = b.ListadeBoletos[0];
    EXPECT_EQ(pago.NossoNumero(), nossos[0]);
    EXPECT_EQ(pago.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
    EXPECT_EQ(pago.ValorRecebido, pago.ValorDocumento());
    // The 250 cents of the return become 25000 raw, with four decimals.
    EXPECT_EQ(pago.ValorDespesaCobranca, Currency::fromRaw(25000));
    EXPECT_EQ(pago.CodigoLiquidacaoDescricao, u"OUTROS BANCOS – PELO CÓDIGO DE BARRAS");
    EXPECT_EQ(pago.Liquidacao.Banco, 237);
    EXPECT_EQ(pago.DataCredito, QDate(2024, 5, 27));
    // The write-off date is taken from the occurrence date, 25/05, and not from the credit date,
    // 27/05.
    EXPECT_EQ(pago.DataBaixa, QDate(2024, 5, 25));
    EXPECT_EQ(pago.EspecieDoc, u"DM") << "the kind code 01 the remittance wrote";
    EXPECT_TRUE(pago.QrCode().emv.isEmpty());
    EXPECT_EQ(b.ListadeBoletos[1].QrCode().emv, emv);
    EXPECT_EQ(b.NumeroArquivo, 812);
    EXPECT_EQ(b.DataArquivo, QDate(2024, 5, 25));
    EXPECT_EQ(b.DataCreditoLanc, QDate(2024, 5, 27));
    EXPECT_EQ(b.Cedente.Nome, u"PADARIA SAO JOAO LTDA");
    EXPECT_EQ(b.Cedente.AgenciaDigito, u"0");

    // A PIX line before any title has no title to go to: it is passed over, and the payee's
    // document is still read from the first title's line.
    for (int n = 1; n <= 2; ++n)
        titulo(b, n);
    QByteArray antes = retorno400De(b, {"02"});
    // 402 is the 400 characters of the header plus its line break, so the PIX line lands between
    // the header and the first title.
    antes.insert(402, (linhaPix(emv) + QStringLiteral("\r\n")).toLatin1());
    ASSERT_EQ(teste::lerRetorno(b, antes), u"<sem erro>");
    // One occurrence was given, so only one title comes back, however many the list held before
    // the read.
    ASSERT_EQ(b.ListadeBoletos.Count(), 1);
    EXPECT_TRUE(b.ListadeBoletos[0].QrCode().emv.isEmpty());
}

// Damages one field at a time in an otherwise valid return and checks what the reader makes of it:
// some bad values are read as absent, others stop the reading with a message.
TEST(Itau, Retorno400MotivosDatasEErros)
{
    TVORaBoleto b;
    configurarItau(b);
    const LayoutRegistro& rd = TVORaBancoItau::LayoutRetornoDetalhe400();
    const auto ler = [&](const char* ocorrencia, const std::function<void(QString&)>& mudar) {
        b.ListadeBoletos.Clear();
        titulo(b, 1);
        QStringList l = QString::fromLatin1(retorno400De(b, {ocorrencia})).split(QStringLiteral("\r\n"));
        l.removeLast();
        mudar(l[1]);
        return teste::lerRetorno(b, teste::arquivoDe(l));
    };
    // Field positions count from 1, hence the subtraction. The value must be exactly as long as
    // the field, or everything after it in the line would shift.
    const auto em = [&](QString& l, const char* campo, const char* valor) {
        const Campo& c = rd.campo(campo);
        l.replace(c.inicio - 1, c.tamanho, QLatin1StringView(valor));
    };
    // The field is read in pairs: 00, 17, 00, 09. A pair of zeros means no reason and is skipped,
    // wherever it stands, leaving 17 and 09.
    ASSERT_EQ(ler("03", [&](QString& l) { em(l, "Motivos", "00170009"); }), u"<sem erro>");
    // Good only until the next call of `ler`, which clears the list; the later checks index the
    // list again for that reason.
    const TVORaTitulo& t = b.ListadeBoletos[0];
    EXPECT_EQ(t.MotivoRejeicaoComando, QStringList({QStringLiteral("17"), QStringLiteral("09")}));
    EXPECT_EQ(t.DescricaoMotivoRejeicaoComando,
              QStringList({QStringLiteral("17 - Outros Motivos"), QStringLiteral("AGENCIA/CONTA -AGÊNCIA ENCERRADA")}));

    // Occurrence 25 has its own field with a single four-digit code. It is read whole as 1313, not
    // as two pairs, and the 17 in the usual reasons field is ignored.
    ASSERT_EQ(ler("25", [&](QString& l) { em(l, "MotivoAlegacao", "1313"); em(l, "Motivos", "17000000"); }),
              u"<sem erro>");
    EXPECT_EQ(b.ListadeBoletos[0].MotivoRejeicaoComando, QStringList({QStringLiteral("1313")}));
    EXPECT_EQ(b.ListadeBoletos[0].DescricaoMotivoRejeicaoComando,
              QStringList({QStringLiteral("SOLICITA A PRORROGAÇÃO DO VENCIMENTO PARA")}));
    // With the line unchanged the field holds 0000, which counts as no reason.
    ASSERT_EQ(ler("25", [&](QString&) {}), u"<sem erro>");
    EXPECT_TRUE(b.ListadeBoletos[0].MotivoRejeicaoComando.isEmpty());

    ASSERT_EQ(ler("06", [&](QString& l) {
                  em(l, "DataCredito", "000000");
                  // Month 13 does not exist. Like the zeros above, it gives an invalid date and no
                  // error, and the write-off date, taken from this one, is invalid too.
                  em(l, "DataOcorrencia", "311399");
                  em(l, "Especie", "17");
                  em(l, "CodigoLiquidacao", "XX");
              }),
              u"<sem erro>");
    EXPECT_FALSE(b.ListadeBoletos[0].DataCredito.isValid());
    EXPECT_FALSE(b.ListadeBoletos[0].DataOcorrencia.isValid());
    EXPECT_FALSE(b.ListadeBoletos[0].DataBaixa.isValid());
    EXPECT_EQ(b.ListadeBoletos[0].EspecieDoc, u"PS");
    EXPECT_EQ(b.ListadeBoletos[0].CodigoLiquidacaoDescricao, u"");

    // The our number is the eight characters from 63, read whole or not.
    b.LerNossoNumeroCompleto = true;
    // Only the first of the three our-number fields is altered, so the result also shows which of
    // them the reader uses.
    ASSERT_EQ(ler("06", [&](QString& l) { em(l, "NossoNumero", "87654321"); }), u"<sem erro>");
    EXPECT_EQ(b.ListadeBoletos[0].NossoNumero(), u"87654321");

    // A reason that is not a number names the line and the field.
    const QString msg = ler("03", [&](QString& l) { em(l, "Motivos", "00X70000"); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Linha 2 do arquivo de retorno, campo MotivoRejeicao (posições 380 a 381)")))
        << msg.toStdString();
}

// ---------------------------------------------------------------- independent judges

// The free field, our-number digit, bar code and line against an independent implementation.
TEST(Itau, CodigoDeBarrasConfereComImplementacaoIndependente)
{
    if (!teste::nodeCom("gerar-boletos"))
        QUOREL_JUIZ_AUSENTE() << "node ou a biblioteca de comparação ausentes";
    // One slip to compare. The amount is in cents and 64 bits wide because 9999999999, which fills
    // the bar code's ten amount digits, does not fit in 32.
    struct Caso {
        QDate vencimento;
        qint64 centavos;
        const char* nossoNumero;
        const char* agencia;
        const char* conta;
        const char* carteira;
    };
    // The account digit is the bank's check of agency and account, which the other side computes.
    const Caso casos[] = {
        {QDate(2019, 4, 2), 11000, "12345", "0057", "12345", "109"},
        {QDate(2023, 12, 31), 9999999999, "99999999", "9999", "99999", "175"},
        {QDate(2010, 1, 5), 1, "1", "1467", "19669", "157"},
        {QDate(2000, 7, 3), 4567, "42424242", "0810", "04219", "109"},
    };
    // One line of text per case; the first is "Itau;04-02-2019;11000;12345;0057;12345;109", with
    // the month before the day.
    QStringList entradas;
    for (const Caso& c : casos)
        entradas << QStringLiteral("Itau;%1;%2;%3;%4;%5;%6")
                        .arg(c.vencimento.toString(QStringLiteral("MM-dd-yyyy")))
                        .arg(c.centavos)
                        .arg(QLatin1StringView(c.nossoNumero), QLatin1StringView(c.agencia),
                             QLatin1StringView(c.conta), QLatin1StringView(c.carteira));
    const QStringList saidas = teste::rodarNode(QStringLiteral("gerar_boleto.js"), entradas.join(u'\n').toUtf8())
                                   .split(u'\n', Qt::SkipEmptyParts);
    // Answers are matched to cases by order alone, so a missing line would compare one case with
    // another's answer. It must stop the test before the loop.
    ASSERT_EQ(saidas.size(), std::size(casos)) << saidas.join(u'\n').toStdString();
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        const Caso& c = casos[i];
        const QStringList s = saidas[static_cast<qsizetype>(i)].split(u';');
        // The other side puts the account's check digit 22nd and the our number's 12th in the free field.
        const QString livre = s.value(0).mid(19);
        TVORaBoleto b;
        teste::configurarCedente(b, cobItau, c.agencia, "", c.conta, "0");
        // Replaces the "0" given just above with the digit the other side worked out. Offset 21
        // follows wallet (3), number (8), its digit (1), agency (4) and account (5).
        b.Cedente.ContaDigito = livre.mid(21, 1);
        TVORaTitulo& t = teste::tituloDoCaso(b, c.carteira, c.nossoNumero, c.vencimento, c.centavos);
        const QString cb = b.Banco().MontarCodigoBarras(t);
        SCOPED_TRACE(saidas[static_cast<qsizetype>(i)].toStdString());
        EXPECT_EQ(cb, s.value(0));
        // The digitable line is compared by its digits only; the two sides may space and dot it
        // differently.
        EXPECT_EQ(QString(b.Banco().MontarLinhaDigitavel(cb, &t)).remove(u' ').remove(u'.'),
                  s.value(1).remove(u' ').remove(u'.'));
        EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), livre.mid(11, 1));
    }
}

namespace {

// A name that is absent, or a value that is not text, gives an empty string. A misspelled field
// therefore fails its comparison and does not raise an error.
QString campo(const QJsonObject& o, const char* nome) { return o.value(QLatin1StringView(nome)).toString(); }

} // namespace

// The CNAB 400 remittance and the return built for it cut by the independent Itaú tables: the
// values each title carries stand where those tables put them. (Those tables give numeric pictures
// to a few stretches that are blank in the bank's layout: the account field runs one position into
// the blanks after it, and two blank fields are numbered.)
TEST(Itau, Cnab400ConfereComTabelasIndependentes)
{
    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    TVORaBoleto b;
    configurarItau(b);
    // Only the second title has a fine, so the lines are header, detail, detail, fine, detail,
    // trailer: six records, with the fine at index 3.
    for (int n = 1; n <= 3; ++n)
        titulo(b, n).PercentualMulta = n == 2 ? 2 : 0;
    b.ListadeBoletos[1].DataMulta = QDate(2024, 6, 15);
    const QStringList l = remessa(b, 400);
    const auto r = teste::camposPelasTabelas(l, [](const QString& linha) {
        switch (linha.at(0).unicode()) {
        case u'0': return QStringLiteral("cnab400/341/remessa/header_arquivo");
        case u'1': return QStringLiteral("cnab400/341/remessa/detalhe");
        case u'2': return QStringLiteral("cnab400/341/remessa/detalhe_multa");
        case u'9': return QStringLiteral("cnab400/341/remessa/trailer_arquivo");
        default: return QString();
        }
    },
                                             {QStringLiteral("codigo_convenio"), QStringLiteral("brancos02"), QStringLiteral("brancos03")});
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(campo(r[0], "codigo_convenio").left(12), u"005700123456");
    EXPECT_EQ(campo(r[0], "data_geracao"), u"240524");
    EXPECT_EQ(campo(r[0], "nome_empresa").trimmed(), u"PADARIA SãO JOãO LTDA");
    // Details are at 1, 2 and 4 because the second title's fine takes index 3; index 4 is
    // therefore the third title, number 2 in the list.
    for (const std::size_t i : {1u, 2u, 4u}) {
        const TVORaTitulo& t = b.ListadeBoletos[i == 4 ? 2 : static_cast<int>(i) - 1];
        SCOPED_TRACE(i);
        EXPECT_EQ(campo(r[i], "numero_inscricao"), u"0206157250000116");
        EXPECT_EQ(campo(r[i], "codigo_convenio").left(12), u"005700123456");
        EXPECT_EQ(campo(r[i], "uso_empresa").trimmed(), t.SeuNumero);
        // The bank's our number at 63-70; the document number at 111-120.
        EXPECT_EQ(campo(r[i], "numero_documento").left(8), t.NossoNumero());
        EXPECT_EQ(campo(r[i], "nosso_numero").trimmed(), t.NumeroDocumento.toUpper());
        EXPECT_EQ(campo(r[i], "codigo_ocorrencia"), u"01");
        EXPECT_EQ(campo(r[i], "vencimento"), t.Vencimento().toString(QStringLiteral("ddMMyy")));
        EXPECT_EQ(campo(r[i], "valor_titulo").toLongLong(), t.ValorDocumento().raw() / 100);
        EXPECT_EQ(campo(r[i], "codigo_banco"), u"341");
        EXPECT_EQ(campo(r[i], "sacado_numero_inscricao"), u"00090483926086");
        EXPECT_EQ(campo(r[i], "cep"), u"80010000");
        EXPECT_EQ(campo(r[i], "estado"), u"PR");
        EXPECT_EQ(campo(r[i], "numero_sequencial").toInt(), static_cast<int>(i) + 1);
    }
    EXPECT_EQ(campo(r[3], "codigo_multa"), u"2");
    EXPECT_EQ(campo(r[3], "data_multa"), u"15062024");
    EXPECT_EQ(campo(r[3], "valor_multa").toInt(), 200);
    EXPECT_EQ(campo(r[5], "numero_sequencial"), u"000006");

    // The return we read, cut by the bank's return tables.
    QStringList ret = QString::fromLatin1(retorno400De(b, {"06", "03", "02"})).split(QStringLiteral("\r\n"));
    ret.removeLast();
    // The bank's detail table stops at 394, before the sequence number.
    QStringList cortadas = ret;
    for (QString& x : cortadas)
        if (x.startsWith(u'1'))
            x.truncate(394);
    const auto v = teste::camposPelasTabelas(cortadas, [](const QString& linha) {
        switch (linha.at(0).unicode()) {
        case u'0': return QStringLiteral("cnab400/341/retorno/header_arquivo");
        case u'1': return QStringLiteral("cnab400/341/retorno/detalhe");
        default: return QString();
        }
    });
    // The reader gets the complete lines; the shortened copies were only for the tables. From here
    // the titles in the list are the ones read back, and both readings of the same text are
    // compared.
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    EXPECT_EQ(campo(v[0], "n_seq_arquivo_ret").toInt(), b.NumeroArquivo);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject& o = v[static_cast<std::size_t>(i) + 1];
        const TVORaTitulo& t = b.ListadeBoletos[i];
        EXPECT_EQ(campo(o, "nosso_numero"), t.NossoNumero());
        EXPECT_EQ(campo(o, "carteira"), t.Carteira());
        EXPECT_EQ(campo(o, "nome_do_sacado"), t.Sacado().NomeSacado);
        EXPECT_EQ(campo(o, "data_credito"), t.DataCredito.toString(QStringLiteral("ddMMyy")));
        EXPECT_EQ(campo(o, "codigo_liquidacao"), t.CodigoLiquidacao);
    }
}

// The CNAB 240 file cut by the generic tables: the engine's headers and trailers with Itaú's hook
// values, and Itaú's own segments. (Itaú leaves the agreement and the agency digit blank, and its
// our number is eight digits and a check digit where the generic table has eleven.)
TEST(Itau, Cnab240ConfereComTabelasGenericas)
{
    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    TVORaBoleto b;
    configurarItau(b, c240);
    titulo(b, 1).PercentualMulta = 2;
    // A write-off has no segment R, so the nine lines are two headers, P, Q, R, P, Q and two
    // trailers. The indexes below follow that order.
    titulo(b, 2).OcorrenciaOriginal.Tipo = toRemessaBaixar;
    const QStringList l = remessa(b, 240);
    const auto r = teste::camposPelasTabelas(l, [](const QString& linha) -> QString {
        const QString g = QStringLiteral("cnab240/generic/");
        // Offset 7 holds the record type. For type 3 the segment letter at offset 13 completes the
        // table's name, in lower case.
        switch (linha.at(7).unicode()) {
        case u'0': return g + QStringLiteral("header_arquivo");
        case u'1': return g + QStringLiteral("header_lote");
        case u'3': return g + QStringLiteral("remessa/detalhe_segmento_") + linha.at(13).toLower();
        case u'5': return g + QStringLiteral("trailer_lote");
        case u'9': return g + QStringLiteral("trailer_arquivo");
        default: return QString();
        }
    },
                                             {QStringLiteral("agencia_dv"), QStringLiteral("codigo_convenio"), QStringLiteral("codigo_cedente_dv"), QStringLiteral("uso_exclusivo_banco_01"), QStringLiteral("uso_reservado_banco"), QStringLiteral("forma_lancamento"), QStringLiteral("nosso_numero")});
    // The generic field starts inside Itaú's number, so its first three characters are the last
    // two of the eight digits and then the check digit: 01 and 6 for this title.
    EXPECT_EQ(campo(r[2], "nosso_numero").left(3), b.ListadeBoletos[0].NossoNumero().right(2) + b.Banco().CalcularDigitoVerificador(b.ListadeBoletos[0]));
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(campo(r[0], "codigo_banco"), u"341");
    EXPECT_EQ(campo(r[0], "agencia"), u"00057");
    EXPECT_EQ(campo(r[0], "codigo_cedente"), u"000000012345");
    EXPECT_EQ(campo(r[0], "agencia_mais_cedente_dv"), u"6");
    EXPECT_EQ(campo(r[0], "versao_layout_arquivo"), u"040");
    EXPECT_EQ(campo(r[1], "versao_layout_lote"), u"030");
    const TVORaTitulo& t = b.ListadeBoletos[0];
    EXPECT_EQ(campo(r[2], "numero_sequencial_lote"), u"00001");
    EXPECT_EQ(campo(r[2], "vencimento"), t.Vencimento().toString(QStringLiteral("ddMMyyyy")));
    EXPECT_EQ(campo(r[2], "valor_titulo").toLongLong(), t.ValorDocumento().raw() / 100);
    EXPECT_EQ(campo(r[2], "uso_empresa").trimmed(), t.SeuNumero);
    EXPECT_EQ(campo(r[3], "sacado_numero_inscricao"), u"000090483926086");
    EXPECT_EQ(campo(r[3], "cep"), u"80010000");
    EXPECT_EQ(campo(r[4], "codigo_multa"), u"2");
    EXPECT_EQ(campo(r[4], "valor_multa").toInt(), 200);
    EXPECT_EQ(campo(r[6], "codigo_ocorrencia"), u"02");
    // Five segments plus the lot's own header and trailer make 7; the file's header and trailer
    // bring the total to 9.
    EXPECT_EQ(campo(r[7], "qtde_registro_lote").toInt(), 7);
    EXPECT_EQ(campo(r[7], "qtde_titulo_cobranca_simples").toInt(), 5);
    EXPECT_EQ(campo(r[8], "qtde_registros").toInt(), 9);
}

// The engine's CNAB 240 reader with Itaú's positions: the return built from our remittance gives
// back the same titles, their occurrences and reasons through Itaú's tables.
TEST(Itau, Retorno240DaRemessaVoltaAosMesmosTitulos)
{
    TVORaBoleto b;
    configurarItau(b, c240);
    titulo(b, 1);
    titulo(b, 2, "112");
    const QStringList rem = remessa(b, 240);
    const LayoutRegistro& p = TVORaBancoItau::LayoutSegmentoP();
    // Writes over the line from a position counted from 1, as layouts state them; the line keeps
    // its length as long as the text fits in it.
    const auto em = [](QString& l, int pos, const QString& v) { l.replace(pos - 1, v.size(), v); };
    QStringList ret {rem[0], rem[1]};
    int seq = 0;
    // Each segment P stands for one title and has what is needed for a T and U pair. The other
    // segments and the four header and trailer lines are passed over.
    for (const QString& l : rem) {
        if (l.mid(7, 1) != u"3" || l.mid(13, 1) != u"P")
            continue;
        // Has to be read before the two increments below: `seq` is 0 only at the first title and
        // already 2 at the second.
        const bool primeiro = seq == 0;
        QString t(240, u' ');
        // For the first title this gives 3410001300001T: bank 341, lot 0001, record type 3,
        // segment number 00001 and the letter T.
        em(t, 1, QStringLiteral("34100013%1T ").arg(++seq, 5, 10, QLatin1Char('0')));
        em(t, 16, primeiro ? QStringLiteral("06") : QStringLiteral("03"));
        em(t, 38, p.ler(l, "Carteira").toString() + p.ler(l, "NossoNumero") + p.ler(l, "DigitoNossoNumero"));
        em(t, 58, QStringLiteral("1") + p.ler(l, "NumeroDocumento") + QStringLiteral("     ") + p.ler(l, "Vencimento") + p.ler(l, "Valor"));
        em(t, 106, p.ler(l, "SeuNumero").toString());
        // Fifteen digits from position 199 put the reasons at 214. The paid title has none; the
        // rejected one has 0810, which the reader must split into 08 and 10.
        em(t, 199, QStringLiteral("000000000000350") + (primeiro ? QStringLiteral("00") : QStringLiteral("0810")));
        QString u(240, u' ');
        em(u, 1, QStringLiteral("34100013%1U ").arg(++seq, 5, 10, QLatin1Char('0')));
        em(u, 18, QString(60, u'0') + p.ler(l, "Valor") + QString(45, u'0') + QStringLiteral("2505202427052024"));
        ret << t << u;
    }
    // The trailers are the remittance's own, so they still count its six segments while the lot
    // now has four. The read is expected to succeed all the same.
    ret << rem[rem.size() - 2] << rem.last();
    // Position 143 of the file header tells a remittance from a return; 2 marks a return.
    ret[0].replace(142, 1, QStringLiteral("2"));
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 2);
    const TVORaTitulo& pago = b.ListadeBoletos[0];
    EXPECT_EQ(pago.NossoNumero(), u"00000001");
    EXPECT_EQ(pago.Carteira(), u"109");
    EXPECT_EQ(pago.NumeroDocumento.trimmed(), u"NF1");
    EXPECT_EQ(pago.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
    EXPECT_EQ(pago.ValorRecebido, pago.ValorDocumento());
    EXPECT_EQ(pago.DataCredito, QDate(2024, 5, 27));
    const TVORaTitulo& recusado = b.ListadeBoletos[1];
    EXPECT_EQ(recusado.Carteira(), u"112");
    EXPECT_EQ(recusado.OcorrenciaOriginal.Descricao(), u"03-Entrada Rejeitada");
    EXPECT_EQ(recusado.MotivoRejeicaoComando, QStringList({QStringLiteral("08"), QStringLiteral("10")}));
    EXPECT_EQ(recusado.DescricaoMotivoRejeicaoComando,
              QStringList({QStringLiteral("NOME DO SACADO -NÃO INFORMADO OU DESLOCADO"),
                           QStringLiteral("LOGRADOURO -NÃO INFORMADO OU DESLOCADO")}));
}
