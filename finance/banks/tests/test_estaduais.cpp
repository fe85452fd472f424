// The state banks' layouts: Banrisul, Banese and Banestes. Each closes its ASBACE key by its own
// rule; the keys of the banks' own examples, their bar codes judged by an independent validator,
// golden remittances cut by independent layout tables, returns read back into the same titles,
// and the faults of unfit data stopped by name.
#include "testsupport/fontes.h"
#include "finance/banks/bancobanese.h"
#include "finance/banks/bancobanestes.h"
#include "finance/banks/bancobanrisul.h"
#include "finance/banks/estaduais.h"
#include "finance/banks/util.h"
#include "testsupport/juizes.h"
#include "apoio.h"

using namespace quorel;
using namespace quorel::bancos;
using teste::campo;
using teste::mensagemDe;

namespace {

// Fills the payee of `b` for Banrisul and hands back a reference into `b` itself, so a caller can
// adjust it afterwards but must not keep it longer than `b` lives. The agreement 1102900015046 is
// the agency 1102 followed by the nine-digit code 900015046. The header, detail and return checks
// below compare against that joined value, so the two settings have to change together.
TVORaCedente& banrisul(TVORaBoleto& b)
{
    TVORaCedente& c = teste::configurarCedente(b, cobBanrisul, "1102", "", "12345678", "9");
    c.CodigoCedente = QStringLiteral("900015046");
    c.Convenio = QStringLiteral("1102900015046");
    return c;
}

// The account 1234567 and its digit 8 are given apart because Banese's key wants them joined as
// nine digits, 012345678. The agency has two digits here, the length the bank's key insists on.
// One return test replaces the payee code with 123456 to match the header it builds.
TVORaCedente& banese(TVORaBoleto& b)
{
    TVORaCedente& c = teste::configurarCedente(b, cobBanese, "01", "", "1234567", "8");
    c.CodigoCedente = QStringLiteral("0012345678");
    c.Convenio = QStringLiteral("123456");
    return c;
}

// Nothing is set beyond the common payee, since the Banestes expectations rest on agency 123,
// account 123456 and digit 7 alone. The key and the payee field use the account without the digit
// (00000123456), whereas the CNAB 400 records carry it with the digit (00001234567).
TVORaCedente& banestes(TVORaBoleto& b)
{
    return teste::configurarCedente(b, cobBanestes, "123", "", "123456", "7");
}

// Overwrites part of a fixed-width record in place. `pos` counts from 1, as bank layouts do, while
// QString counts from 0, hence the subtraction. As many characters leave as enter, so the record
// keeps its length as long as the value ends inside it; a longer value would stretch the line and
// spoil its record size. An empty value changes nothing, which is how the optional reasons of the
// returns stay blank.
void em(QString& linha, int pos, const QString& valor) { linha.replace(pos - 1, valor.size(), valor); }
// Records start as blanks at full width so that `em` has characters to replace at any column, and
// so that a field no builder sets reads as blank, not as zeros.
QString brancos(int n) { return QString(n, u' '); }

// The bar code and line of each title through the independent validator, each code's free
// field being the bank's key.
void julgarCodigos(TVORaBoleto& b)
{
    if (!teste::nodeCom("@mrmgomes/boleto-utils"))
        QUOREL_JUIZ_AUSENTE() << "node ou o validador de boletos ausentes";
    QStringList codigos;
    // Each title adds two entries side by side, its bar code and then the typeable line made from
    // that same code. The line is derived from `cb`, so both must come from the same title in the
    // same pass.
    for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        const QString cb = b.Banco().MontarCodigoBarras(t);
        codigos << cb << b.Banco().MontarLinhaDigitavel(cb, &t);
    }
    teste::conferirPeloValidador(codigos);
}

} // namespace

// ---------------------------------------------------------------- the three banks together

TEST(BancosEstaduais, FabricaCriaCadaBancoComSuaIdentidade)
{
    // One row per bank: the engine's type, the expected class name, the bank number and its digit,
    // then the lengths of our number, agency and account, and the printed name.
    struct Caso {
        TVORaTipoCobranca tipo;
        const char* classe;
        int numero, digito, nossoNumero, agencia, conta;
        const char* nome;
    };
    const Caso casos[] = {
        {cobBanrisul, "TVORaBanrisul", 41, 8, 8, 4, 12, "Banrisul"},
        {cobBanese, "TVORaBancoBanese", 47, 7, 9, 2, 9, "Banese"},
        {cobBanestes, "TVORaBancoBanestes", 21, 3, 8, 3, 11, "Banestes"},
    };
    for (const Caso& c : casos) {
        // A fresh object for each row keeps a setting of one bank from leaking into the next.
        // Choosing the type is the only set-up, so what is read below comes from the bank class
        // and not from a payee.
        TVORaBoleto b;
        b.Banco().setTipoCobranca(c.tipo);
        const TVORaBanco& k = b.Banco();
        EXPECT_EQ(NomeClasseBanco(c.tipo), QLatin1StringView(c.classe));
        EXPECT_EQ(k.Numero(), c.numero);
        EXPECT_EQ(k.Digito(), c.digito);
        EXPECT_EQ(k.Nome(), QLatin1StringView(c.nome));
        EXPECT_EQ(k.TamanhoMaximoNossoNum(), c.nossoNumero);
        EXPECT_EQ(k.TamanhoAgencia(), c.agencia);
        EXPECT_EQ(k.TamanhoConta(), c.conta);
        // The two sides are both truth values: for Banrisul the right side is false, so its
        // guidance must not be empty; for the other two it is true, so theirs must be.
        EXPECT_EQ(k.OrientacoesBanco().isEmpty(), c.tipo != cobBanrisul);
    }
    // The guidance text is a single list entry holding two lines joined by a carriage return and
    // line feed, not two entries. A comparison by count of lines would therefore see one.
    TVORaBoleto b;
    b.Banco().setTipoCobranca(cobBanrisul);
    EXPECT_EQ(b.Banco().OrientacoesBanco(),
              QStringList {QStringLiteral("SAC       BANRISUL - 0800 646 1515\r\nOUVIDORIA BANRISUL - 0800 644 2200")});
}

// The control digits and keys of the banks' own examples, the raise of the first digit on a
// remainder of 1 (and its wrap from 9 to 0) included.
TEST(BancosEstaduais, DigitosEChavesDosExemplos)
{
    // Pairs of a key and its two control digits. Take 00009194: doubling every other digit from
    // the right sums to 28, so the first digit is 2. Weighing 000091942 from the right with 2, 3,
    // 4 and so on gives 111, which leaves 1 over 11, so the first digit rises to 3; the sum is
    // then 113, the remainder 3 and the second digit 8, giving 38. For 00000265 the first digit 9
    // rises to 0 and the result is 06.
    const std::pair<const char*, const char*> digitos[] = {
        {"00000001", "83"},
        {"00009194", "38"},
        {"00000016", "78"},
        {"00000265", "06"},
        {"00000000", "00"},
        {"01012345678000012341047", "55"},
        {"01012345678000000017047", "48"},
        {"00012345000001234564021", "75"},
        {"00000003000001234564021", "68"},
        {"00000009000001234564021", "06"},
    };
    for (const auto& [chave, esperado] : digitos)
        EXPECT_EQ(digitosASBACE(QString::fromLatin1(chave)), QLatin1StringView(esperado)) << chave;

    // The Banrisul part changes the payee step by step on one object, so the order of these
    // statements matters: the code is short and the layout the default one until the lines that
    // change them.
    TVORaBoleto r;
    banrisul(r).ResponEmissao = tbCliEmite;
    TVORaTitulo& tr = teste::novoTitulo(r, 9194, QStringLiteral("1"));
    // The cast is not checked at run time. It holds because `banrisul` has already set the type to
    // Banrisul, so the type must be chosen before this line.
    auto& br = static_cast<TVORaBanrisul&>(r.Banco().BancoClass());
    EXPECT_EQ(r.Banco().MontarCampoNossoNumero(tr), u"00009194.38");
    EXPECT_EQ(r.Banco().MontarCampoCodigoCedente(tr), u"1102/900015.0.46");
    // The 25 digits read as 2 for a slip issued by the payee, 1, the agency 1102, the first seven
    // digits of the payee code 9000150, our number 00009194, the constant 40 and the control
    // digits 23 over the 23 before them.
    EXPECT_EQ(br.DefineCampoLivreCodigoBarras(tr), u"2111029000150000091944023");
    // The leading digit follows who issues the slip: 2 with `tbCliEmite` above, 1 with
    // `tbBancoEmite`. The rest of the key is not compared here because its control digits move
    // with that first digit.
    r.Cedente.ResponEmissao = tbBancoEmite;
    EXPECT_TRUE(br.DefineCampoLivreCodigoBarras(tr).startsWith(u'1'));
    // A 13-character payee code is cut to its characters 5 to 13 in the newer layout only.
    r.Cedente.CodigoCedente = QStringLiteral("1102900015046");
    // Position 6 is where the payee code starts, after the two leading digits and the agency. With
    // the longer code and the default layout the first seven characters are taken as they stand,
    // so 1102900 includes the agency a second time.
    EXPECT_EQ(br.DefineCampoLivreCodigoBarras(tr).mid(6, 7), u"1102900");
    // From here the same title is built under layout 103. Characters 5 to 13 of 1102900015046 are
    // 900015046, and their first seven, 9000150, enter the key. The printed payee field, in
    // contrast, shows the long code whole.
    r.Banco().setLayoutVersaoArquivo(103);
    EXPECT_EQ(br.DefineCampoLivreCodigoBarras(tr).mid(6, 7), u"9000150");
    EXPECT_EQ(r.Banco().MontarCampoCodigoCedente(tr), u"1102900015046");

    TVORaBoleto s;
    banese(s);
    TVORaTitulo& ts = teste::novoTitulo(s, 1234, QStringLiteral("01"));
    auto& bs = static_cast<TVORaBancoBanese&>(s.Banco().BancoClass());
    // Our number 1234 takes one control digit, 1, and the two are written together as 00001234 and
    // 1. The same pair appears inside the key below.
    EXPECT_EQ(s.Banco().CalcularDigitoVerificador(ts), u"1");
    EXPECT_EQ(s.Banco().MontarCampoNossoNumero(ts), u"000012341");
    EXPECT_EQ(s.Banco().MontarCampoCodigoCedente(ts), u"01/012345678");
    // Read from the left: agency 01, account with digit 012345678, our number with its digit
    // 000012341, bank 047 and the control digits 55. That is 2 + 9 + 9 + 3 + 2 = 25 positions, the
    // whole free field.
    EXPECT_EQ(bs.CalcularCampoASBACE(ts), u"0101234567800001234104755");
    // The returned bar code is dropped on purpose. `ASBACE()` takes no title and shows the key
    // held by the bank object, so a bar code is built first and the key is then read in groups of
    // four.
    s.Banco().MontarCodigoBarras(ts);
    EXPECT_EQ(bs.ASBACE(), u"0101 2345 6780 0001 2341 0475 5");
    // A smaller number shows the zeros on the left are kept: 1 becomes 00000001 with the digit 7,
    // and the control digits of the key change from 55 to 48.
    ts.setNossoNumero(QStringLiteral("1"));
    EXPECT_EQ(bs.CalcularCampoASBACE(ts), u"0101234567800000001704748");

    TVORaBoleto e;
    banestes(e);
    TVORaTitulo& te = teste::novoTitulo(e, 12345, QStringLiteral("11"));
    auto& be = static_cast<TVORaBancoBanestes&>(e.Banco().BancoClass());
    // The second digit weighs the nine digits of number and first digit with weights 2 to 10:
    // 96656701 gives 31 (weights 2 to 9 starting again would give 37).
    for (const auto& [nn, dv] : {std::pair {"00012345", "52"}, {"12345678", "90"}, {"00000001", "91"}, {"96656701", "31"}}) {
        // Both digits are weighed modulo 11. For 00012345 the first sum is 50, which leaves 6, so
        // the digit is 5; the nine digits 000123455 then sum to 75, which leaves 9, so the second
        // is 2. For 96656701 the sums are 261 and 307, leaving 8 and 10, hence 3 and 1. The
        // leading 9 is the ninth digit from the right, where the weight 10 makes the difference.
        te.setNossoNumero(QLatin1StringView(nn).toString());
        EXPECT_EQ(e.Banco().CalcularDigitoVerificador(te), QLatin1StringView(dv)) << nn;
    }
    te.setNossoNumero(QStringLiteral("12345"));
    EXPECT_EQ(e.Banco().MontarCampoNossoNumero(te), u"00012345-52");
    // An agency digit is given just before the payee field is built to show that it stays out of
    // it, as does the account digit 7: the field is 123/00000123456.
    e.Cedente.AgenciaDigito = QStringLiteral("9");
    EXPECT_EQ(e.Banco().MontarCampoCodigoCedente(te), u"123/00000123456");
    // `ASBACE()` reads what this call leaves in the bank object. The key is our number 00012345
    // without its control digits, the account on eleven digits, 4 for this title of wallet 11, the
    // bank 021 and the digits 75.
    e.Banco().MontarCodigoBarras(te);
    EXPECT_EQ(be.ASBACE(), u"0001 2345 0000 0123 4564 0217 5");
    // The smallest account and number prove the padding: 00000001, then 00000000001, then the
    // modality 4 set here, 021 and 90. Losing one zero would shift the fields after it and change
    // the control digits.
    e.Cedente.setConta(QStringLiteral("1"));
    e.Cedente.Modalidade = QStringLiteral("4");
    te.setNossoNumero(QStringLiteral("1"));
    EXPECT_EQ(be.CalcularCampoASBACE(te), u"0000000100000000001402190");
}

// Every bar code and line of the three banks through the independent validator, from the smallest
// value to the largest the code holds, and the key as the code's free field.
TEST(BancosEstaduais, CodigosDeBarrasELinhasPeloValidador)
{
    // Each bank goes with a wallet that its title accepts; Banrisul writes it with one character
    // and the other two with two.
    const std::pair<TVORaTipoCobranca, const char*> bancos[] = {{cobBanrisul, "1"}, {cobBanese, "01"}, {cobBanestes, "11"}};
    for (const auto& [tipo, carteira] : bancos) {
        TVORaBoleto b;
        // The conditional is used for its side effect: exactly one of the three functions runs and
        // the reference it returns is dropped. A fourth bank added to the table would fall into
        // the Banestes branch.
        tipo == cobBanrisul ? banrisul(b) : tipo == cobBanese ? banese(b)
                                                              : banestes(b);
        for (int n : {1, 265, 9194, 4567890}) {
            TVORaTitulo& t = teste::novoTitulo(b, n, QLatin1StringView(carteira).toString());
            // Raw currency counts ten-thousandths, so `n * 100` is n cents: 1 gives 0.01 and 9194
            // gives 91.94. The last title gets 99,999,999.99, which is 9999999999 cents and fills
            // the ten value positions of the bar code.
            t.setValorDocumento(n == 4567890 ? Currency::fromRaw(999999999900) : Currency::fromRaw(n * 100));
        }
        // Index 2 is the title numbered 9194, a middle case whose first control digit is raised in
        // the ASBACE sum. The checks below look at it alone; the others are judged by the
        // validator.
        const TVORaTitulo& t = b.ListadeBoletos[2];
        const QString cb = b.Banco().MontarCodigoBarras(t);
        EXPECT_EQ(cb.size(), 44);
        EXPECT_EQ(cb.left(3).toInt(), b.Banco().Numero());
        // A bar code has 44 digits and the first 19 hold bank, currency, check digit, due date
        // factor and value. What remains is the 25-digit free field, where these banks put their
        // key.
        const QString chave = cb.mid(19);
        // The key proves itself: its last two digits must be what the weighing of its first 23
        // gives. This holds for the three banks although their fields differ.
        EXPECT_EQ(digitosASBACE(chave.left(23)), chave.right(2)) << cb.toStdString();
        julgarCodigos(b);
    }
}

// A key on data it cannot weigh is refused by name before any weighing: never a digit over a
// hyphen, a short key or a key read beyond its end.
TEST(BancosEstaduais, ChaveComDadoInaptoRecusadaPeloNome)
{
    // A row spoils one thing of an otherwise sound payee. `estragar` receives the payee after the
    // bank's set-up, so it states only the fault, and `mensagem` is the whole refusal, not a part
    // of it.
    struct Caso {
        TVORaTipoCobranca tipo;
        std::function<void(TVORaCedente&)> estragar;
        const char* mensagem;
    };
    // The values shown in the messages are those the key was about to use. " 1 2" loses its outer
    // blank but keeps the inner one. Without its digit the Banese account is 01234567, eight
    // digits padded on the left, one short of the nine needed. A modality is a single digit, so 12
    // is refused even though it is numeric.
    const Caso casos[] = {
        {cobBanrisul, [](TVORaCedente& c) { c.setAgencia(QStringLiteral("11-0")); }, "Banrisul: a agência \"11-0\" deve ter só dígitos."},
        {cobBanrisul, [](TVORaCedente& c) { c.setAgencia(QStringLiteral(" 1 2")); }, "Banrisul: a agência \"1 2\" deve ter só dígitos."},
        {cobBanese, [](TVORaCedente& c) { c.setAgencia(QStringLiteral("123")); }, "Banese: a agência \"123\" deve ter 2 dígitos."},
        {cobBanese, [](TVORaCedente& c) { c.ContaDigito.clear(); }, "Banese: a conta com o dígito \"01234567\" deve ter 9 dígitos."},
        {cobBanese, [](TVORaCedente& c) { c.setConta(QStringLiteral("12.345")); }, "Banese: a conta \"12.345\" deve ter só dígitos."},
        {cobBanestes, [](TVORaCedente& c) { c.setConta(QStringLiteral("123-45")); }, "Banestes: a conta \"123-45\" deve ter só dígitos."},
        {cobBanestes, [](TVORaCedente& c) { c.Modalidade = QStringLiteral("12"); }, "Banestes: a modalidade \"12\" deve ter um dígito."},
    };
    for (const Caso& c : casos) {
        TVORaBoleto b;
        c.tipo == cobBanrisul ? banrisul(b) : c.tipo == cobBanese ? banese(b)
                                                                  : banestes(b);
        TVORaTitulo& t = teste::novoTitulo(b, 7, c.tipo == cobBanestes ? QStringLiteral("11") : QStringLiteral("1"));
        // The title is created on sound data first and the payee is spoiled afterwards. The
        // refusal compared below therefore comes from building the bar code, which is the step
        // under test.
        c.estragar(b.Cedente);
        EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }), QString::fromUtf8(c.mensagem));
    }
}

// ---------------------------------------------------------------- Banrisul

namespace {

// The remittance's bytes, or nothing when it is refused: a refused remittance writes nothing.
QByteArray remessaOuNada(TVORaBoleto& b, QString& erro)
{
    // A memory buffer stands for the file so that the bytes can be examined after a refusal as
    // well as after a success.
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    // The message is caught here and not thrown on, otherwise the buffer would be lost with the
    // error. A remittance that goes through leaves the text "<sem erro>" in `erro`, which callers
    // compare before they trust the bytes.
    erro = mensagemDe([&] { b.GerarRemessaStream(1, buf); });
    return buf.data();
}

// Picks the field table for one line of Banrisul's CNAB 240 remittance. Column 8 (index 7) tells
// headers and trailers apart; any other value is a detail, named by the letter in column 14 (index
// 13). Segment R is described by the generic table, the others by the bank's own, in lower case: a
// P gives detalhe_segmento_p. The line must have at least 14 characters.
QString tabela041(const QString& linha)
{
    switch (linha.at(7).unicode()) {
    case u'0': return QStringLiteral("cnab240/041/remessa/header_arquivo");
    case u'1': return QStringLiteral("cnab240/041/remessa/header_lote");
    case u'5': return QStringLiteral("cnab240/041/remessa/trailer_lote");
    case u'9': return QStringLiteral("cnab240/041/remessa/trailer_arquivo");
    default: break;
    }
    return linha.at(13) == u'R' ? QStringLiteral("cnab240/generic/remessa/detalhe_segmento_r")
                                : QStringLiteral("cnab240/041/remessa/detalhe_segmento_") + linha.at(13).toLower();
}

} // namespace

// Two titles of different shape make the count worth checking. The first yields segments P and Q,
// the second also an R because of its fine, so the file is a file header, a lot header, five
// segments and two trailers: nine lines. Indices 2 and 3 belong to the first title, 4 to 6 to the
// second.
TEST(Banrisul, Remessa240NumeraOsSegmentosNoTrailer)
{
    TVORaBoleto b;
    banrisul(b);
    b.LayoutRemessa = c240;
    TVORaTitulo& t1 = teste::novoTitulo(b, 1, QStringLiteral("1"));
    t1.setValorDocumento(Currency::fromRaw(12345000));
    TVORaTitulo& t2 = teste::novoTitulo(b, 2, QStringLiteral("1"));
    t2.setValorDocumento(Currency::fromRaw(1509900));
    t2.PercentualMulta = 2;
    // With a fixed amount asked for, the 2 percent is turned into money before it is written. The
    // case table further down leaves this flag alone and finds the percentage itself, 2.00 as 200.
    t2.MultaValorFixo = true;
    t2.DataMulta = t2.Vencimento().addDays(1);
    t2.setDataProtesto(t2.Vencimento().addDays(5));
    t2.DataBaixa = t2.Vencimento().addDays(10);
    const QStringList l = teste::linhasDaRemessa(b, 240, 3);
    teste::conferirReferencia(l, "banrisul240.rem");
    // The size is asserted, not merely expected, because the lines below index up to 8 and would
    // read past the end of a shorter list.
    ASSERT_EQ(l.size(), 9);
    // The five segments carry 00001 to 00005 in columns 9 to 13. The numbering runs on through
    // both titles and does not start again at the second.
    for (int i = 2; i <= 6; ++i)
        EXPECT_EQ(l[i].mid(8, 5), QStringLiteral("%1").arg(i - 1, 5, 10, QLatin1Char('0')));
    EXPECT_EQ(l[7].mid(17, 6), u"000007"); // 2 x 3 items + 1 segment R
    EXPECT_EQ(l[7].mid(23, 6), u"000002");
    // 1,234.50 and 150.99 add up to 1,385.49, written in cents on 17 positions.
    EXPECT_EQ(l[7].mid(29, 17), u"00000000000138549");
    EXPECT_EQ(l[8].mid(23, 6), u"000009");
    // The count of R segments lives in the bank object between records. It must be back at zero
    // once the file is made, or the next remittance would begin with this one's count in its
    // trailer.
    EXPECT_EQ(static_cast<TVORaBanrisul&>(b.Banco().BancoClass()).FiQtdSegmentoR, 0);
    EXPECT_EQ(l[2].mid(85, 15), u"000000000123450");
    EXPECT_EQ(l[2].mid(37, 10), u"0000000183"); // our number and its control digits
    EXPECT_EQ(l[2].mid(220, 7), u"000    "); // no protest, no write-off: blank code and days
    // Writing the remittance also changes the title: the write-off code the record carried is
    // stored back in `Instrucao2`, a blank here and 1 for the second title. These checks therefore
    // have to come after the lines are generated.
    EXPECT_EQ(t1.Instrucao2, u" ");
    // The seven characters are protest code 1 with 05 days, then write-off code 1 with 010 days,
    // the distances set above from the due date.
    EXPECT_EQ(l[4].mid(220, 7), u"1051010");
    EXPECT_EQ(t2.Instrucao2, u"1");
    EXPECT_EQ(l[6].mid(74, 15), u"000000000000301"); // 2% of 150.99 cut to the cent
    // A positive width in `arg` pads on the left, so the payee's name of 21 characters is expected
    // after nine blanks, with its accents and lower case kept.
    EXPECT_EQ(l[1].mid(73, 30), QStringLiteral("%1").arg(QStringLiteral("Padaria São João Ltda"), 30));

    // What precedes needs nothing outside the program and has already run by this point; only the
    // comparison with the layout tables depends on node and its packages.
    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    // Where the bank's own tables and this layout part ways: the agreement is 13 digits and blanks,
    // the older layout's blanks, and the document and the payee's own number, which are text.
    const auto c = teste::campos(l, tabela041,
                                 {QStringLiteral("codigo_convenio"), QStringLiteral("controle_vans"),
                                  QStringLiteral("numero_documento"), QStringLiteral("uso_empresa"), QStringLiteral("codigo_cedente_zero"),
                                  QStringLiteral("conta_corrente"), QStringLiteral("identificacao_distribuicao"),
                                  QStringLiteral("prazo_baixa"), QStringLiteral("codigo_baixa"),
                                  QStringLiteral("uso_exclusivo_febraban_02"), QStringLiteral("uso_exclusivo_febraban_04"),
                                  QStringLiteral("codigo_inscricao_sacador"), QStringLiteral("sacador_codigo_inscricao"),
                                  QStringLiteral("sacador_numero_inscricao"), QStringLiteral("qtde_titulo_cobranca_caucionada"),
                                  QStringLiteral("valor_total_titulo_caucionada"), QStringLiteral("qtde_titulo_cobranca_descontada"),
                                  QStringLiteral("valor_total_titulo_descontada"), QStringLiteral("uso_exclusivo_febraban_03")});
    EXPECT_EQ(campo(c[0], "codigo_banco"), u"041");
    EXPECT_EQ(campo(c[0], "numero_sequencial_arquivo").toInt(), 3);
    EXPECT_EQ(campo(c[1], "agencia").toInt(), 1102);
    for (int i = 0; i < 2; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        // Titles are reached with a stride of two, P at 2 and 4 and Q one line later. That works
        // because the only R comes after the last title's Q; an R on the first title would shift
        // the second.
        const QJsonObject& p = c[static_cast<std::size_t>(2 + 2 * i)];
        // The printed form 00000001.83 has a point that the record does not, so only its digits
        // are compared.
        EXPECT_EQ(campo(p, "nosso_numero"), soDigitos(b.Banco().MontarCampoNossoNumero(t)));
        EXPECT_EQ(campo(p, "vencimento"), data8(t.Vencimento()));
        // Dividing the raw value by 100 gives cents, the unit of the record: 12345000 becomes
        // 123450.
        EXPECT_EQ(campo(p, "valor_titulo").toLongLong(), t.ValorDocumento().raw() / 100);
        const QJsonObject& q = c[static_cast<std::size_t>(3 + 2 * i)];
        EXPECT_EQ(campo(q, "cep"), u"80010000");
        // The payer's number has eleven digits and does not fit a 32-bit integer, hence the long
        // long on both sides. Reading it as a number also drops the zeros on its left.
        EXPECT_EQ(campo(q, "sacado_numero_inscricao").toLongLong(), 90483926086LL);
    }
    EXPECT_EQ(campo(c[7], "qtde_registro_lote").toInt(), 7);
    EXPECT_EQ(campo(c[8], "qtde_registros").toInt(), 9);
}

// Each case a remittance of one title: what it writes, or the refusal that writes nothing.
TEST(Banrisul, Remessa240CasosDeBorda)
{
    // `inicio` counts columns from 1. Two conventions are packed into the numbers: a `tamanho` of
    // 0 announces a refusal, whose text starts with `esperado`, and an `inicio` above 1000 points
    // to segment R, with 1000 taken off before use. So 1075 is column 75 of the R line.
    struct Caso {
        const char* nome;
        std::function<void(TVORaBoleto&, TVORaTitulo&)> preparar;
        int inicio, tamanho;
        const char* esperado; // the field, or the start of the refusal
    };
    // The protest rows sit on the edges of a two-digit field: on the due date there is no protest
    // (000), 99 days still fit (199), and 120 days are refused. Write-off code 2 passes and 3 does
    // not. The last rows switch to layout 103, where "do not protest" is code 3 with no days and a
    // contract number is written from column 230.
    const Caso casos[] = {
        {"protesto no vencimento", [](TVORaBoleto&, TVORaTitulo& t) { t.setDataProtesto(t.Vencimento()); }, 221, 3, "000"},
        {"protesto de 99 dias", [](TVORaBoleto&, TVORaTitulo& t) { t.setDataProtesto(t.Vencimento().addDays(99)); }, 221, 3, "199"},
        {"protesto de 120 dias", [](TVORaBoleto&, TVORaTitulo& t) { t.setDataProtesto(t.Vencimento().addDays(120)); }, 0, 0,
         "Registro \"Banrisul - segmento P\", campo \"DiasProtesto\""},
        {"baixa 3", [](TVORaBoleto&, TVORaTitulo& t) { t.Instrucao2 = QStringLiteral("3"); }, 0, 0,
         "Código de Baixa/Devolução informado incorretamente!"},
        {"baixa 2 informada", [](TVORaBoleto&, TVORaTitulo& t) { t.Instrucao2 = QStringLiteral("2"); }, 224, 1, "2"},
        {"multa percentual", [](TVORaBoleto&, TVORaTitulo& t) { t.PercentualMulta = 2; }, 1000 + 75, 15, "000000000000200"},
        {"pagador sem tipo", [](TVORaBoleto&, TVORaTitulo& t) { t.Sacado().Pessoa = pOutras; }, 0, 0,
         "Banrisul: o layout do banco não tem código para o tipo de pagador \"pOutras\""},
        {"juros", [](TVORaBoleto&, TVORaTitulo& t) {
             // The raw value 12345 is 1.2345, chosen to show that the part below a cent is cut
             // off: the record must say 123. The expected text "1" in this row is not what is
             // compared; the date depends on the title, so the loop has a branch of its own.
             t.DataMoraJuros = t.Vencimento().addDays(1);
             t.ValorMoraJuros = Currency::fromRaw(12345);
         },
         118, 24, "1"},
        {"layout novo: não protestar e contrato", [](TVORaBoleto& b, TVORaTitulo& t) {
             b.Banco().setLayoutVersaoArquivo(103);
             t.CodigoNegativacao = cnNaoProtestar;
         },
         221, 3, "300"},
        {"layout novo: contrato da carteira simples", [](TVORaBoleto& b, TVORaTitulo&) { b.Banco().setLayoutVersaoArquivo(103); }, 230, 11, "00008050761"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TVORaBoleto b;
        banrisul(b);
        b.LayoutRemessa = c240;
        TVORaTitulo& t = teste::novoTitulo(b, 5, QStringLiteral("1"));
        // Preparation comes after the common title is made, so a row states just its difference
        // and may touch the bank's layout as well as the title.
        c.preparar(b, t);
        QString erro;
        const QByteArray bytes = remessaOuNada(b, erro);
        // A refusal must leave the buffer empty as well as give its message: half a file handed to
        // the bank would be worse than none. `continue` then skips the column checks, which need
        // lines to look at.
        if (c.tamanho == 0) {
            EXPECT_TRUE(erro.startsWith(QString::fromUtf8(c.esperado))) << erro.toStdString();
            EXPECT_TRUE(bytes.isEmpty());
            continue;
        }
        ASSERT_EQ(erro, u"<sem erro>");
        // One byte becomes one character in Latin-1, so columns of the file and positions in the
        // string agree even when a name has accents.
        const QStringList l = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
        // The single title's lines are file header, lot header, P, Q and R at indices 0 to 4. R is
        // there only in the row that sets a fine, and only that row uses the offset of 1000.
        const QString& linha = c.inicio > 1000 ? l[4] : l[2];
        const int inicio = c.inicio > 1000 ? c.inicio - 1000 : c.inicio;
        // Interest is checked as one run of 24 characters: the code 1, the eight digits of the
        // date and fifteen of the value.
        if (QLatin1StringView(c.nome) == QLatin1StringView("juros"))
            EXPECT_EQ(linha.mid(117, 24), u"1" + data8(t.DataMoraJuros) + u"000000000000123");
        else
            EXPECT_EQ(linha.mid(inicio - 1, c.tamanho), QString::fromUtf8(c.esperado));
    }
}

// The same object makes the remittance more than once, and the trailer's sum of values is the
// state under watch. The figures are 100.00 and 50.50, so 15050 cents each time; a sum carried
// over would show 30100 at the second run.
TEST(Banrisul, Remessa400ComSomaNoTrailer)
{
    TVORaBoleto b;
    banrisul(b);
    TVORaTitulo& t1 = teste::novoTitulo(b, 1, QStringLiteral("1"));
    t1.setValorDocumento(Currency::fromInt(100));
    // The first title gives an instruction but no protest date, and gets a postal code one digit
    // short. The second has a protest date, a fine and interest and no instruction. Together they
    // cover both ways the instruction columns are filled.
    t1.Instrucao1 = QStringLiteral("05");
    t1.Sacado().CEP = QStringLiteral("1234567");
    t1.Mensagem = {QStringLiteral("Não receber após o vencimento")};
    TVORaTitulo& t2 = teste::novoTitulo(b, 2, QStringLiteral("1"));
    t2.setValorDocumento(Currency::fromRaw(505000));
    t2.setDataProtesto(t2.Vencimento().addDays(10));
    t2.PercentualMulta = 2.5;
    t2.ValorMoraJuros = Currency::fromRaw(1500);
    t2.DataMoraJuros = t2.Vencimento().addDays(3);
    const QStringList l = teste::linhasDaRemessa(b, 400);
    teste::conferirReferencia(l, "banrisul400.rem");
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[0].mid(26, 13), u"1102900015046");
    EXPECT_EQ(l[1].mid(17, 13), u"1102900015046");
    EXPECT_EQ(l[1].mid(62, 10), u"0000000183");
    EXPECT_EQ(l[1].mid(156, 4), u"23  ");
    // Generation writes back into the title: instruction 05 has become 23 and the interest code 0.
    // A second remittance thus starts from the changed title, and its trailer is still expected to
    // match.
    EXPECT_EQ(t1.Instrucao1, u"23");
    EXPECT_EQ(t1.CodigoMora(), u"0");
    // A postal code of seven digits is completed with a zero on the right: 1234567 is sent as
    // 12345670.
    EXPECT_EQ(l[1].mid(326, 8), u"12345670");
    // Two instructions stand side by side, 09 for the protest and 18 for the fine. The protest
    // days are in another field, near the end of the record, checked below as 10.
    EXPECT_EQ(l[2].mid(156, 4), u"0918");
    // The fine of 2.5 percent is held with one decimal, 025, and followed by 03, which agrees with
    // the three days between the due date and the interest date.
    EXPECT_EQ(l[2].mid(321, 5), u"02503");
    EXPECT_EQ(l[2].mid(369, 2), u"10");
    EXPECT_EQ(l[3].mid(27, 13), u"0000000015050");
    EXPECT_EQ(l[3].right(6), u"000004");
    // A new header starts the sum again.
    EXPECT_EQ(teste::linhasDaRemessa(b, 400)[3].mid(27, 13), u"0000000015050");
    // A protest of 120 days is refused by name, never written as 12.
    t2.setDataProtesto(t2.Vencimento().addDays(120));
    EXPECT_TRUE(mensagemDe([&] { teste::linhasDaRemessa(b, 400); }).contains(u"\"DiasProtesto\""));

    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    // In CNAB 400 the first character alone gives the kind of record: 0 for the header, 1 for a
    // detail, and anything else here is the trailer.
    const auto c = teste::campos(l, [](const QString& linha) {
        return linha.startsWith(u'0') ? QStringLiteral("cnab400/041/remessa/header_arquivo")
            : linha.startsWith(u'1')  ? QStringLiteral("cnab400/041/remessa/detalhe")
                                      : QStringLiteral("cnab400/041/remessa/trailer_arquivo");
    });
    EXPECT_EQ(campo(c[0], "codigo_convenio"), u"1102900015046");
    EXPECT_EQ(campo(c[1], "codigo_ocorrencia"), u"01");
    EXPECT_EQ(campo(c[1], "valor_titulo").toLongLong(), 10000);
    EXPECT_EQ(campo(c[1], "vencimento"), data6(t1.Vencimento()));
    EXPECT_EQ(campo(c[1], "cep"), u"12345670");
    EXPECT_EQ(campo(c[3], "valor_total").toLongLong(), 15050);
}

namespace {

// A Banrisul CNAB 400 return of the titles, settled (06) or as `codigo` says.
QStringList retornoBanrisul400(const TVORaBoleto& b, const QString& codigo = QStringLiteral("06"),
                               const QString& motivos = QString())
{
    // The return is written from the titles in `b`, so the reader can be compared with data the
    // test knows. Build it before reading: this bank's CNAB 400 reader gives back numbers of ten
    // digits, and adding control digits to those would overrun the field.
    QString h = brancos(400);
    em(h, 1, QStringLiteral("02RETORNO01COBRANCA"));
    em(h, 27, QStringLiteral("1102900015046"));
    em(h, 47, QStringLiteral("PADARIA SAO JOAO LTDA"));
    em(h, 77, QStringLiteral("041BANRISUL"));
    em(h, 95, QStringLiteral("250524"));
    // The fifteen digits are the file number 17 on nine positions and the record number 000001 on
    // the last six. The test looks for 17 in `NumeroArquivo`.
    em(h, 386, QStringLiteral("000000017000001"));
    QStringList r {h};
    for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        QString x = brancos(400);
        em(x, 1, QStringLiteral("10206157250000116"));
        em(x, 38, t.SeuNumero);
        em(x, 166, QStringLiteral("0411102001"));
        em(x, 215, QString(39, u'0'));
        // Record numbers start at 1 with the header, so the first detail is 2.
        em(x, 395, QStringLiteral("%1").arg(i + 2, 6, 10, QLatin1Char('0')));
        // Eight digits and two control digits fill columns 63 to 72, the same place and form the
        // remittance uses: 1 is written as 0000000183.
        em(x, 63, t.NossoNumero() + digitosASBACE(t.NossoNumero()));
        em(x, 108, QStringLiteral("1") + codigo + QStringLiteral("250524") + t.NumeroDocumento);
        em(x, 147, data6(t.Vencimento()) + padEsquerda(centavos(t.ValorDocumento()), 13));
        // The first 13 digits are the collection expense, 250 cents. The caller expects it as raw
        // 25000.
        em(x, 176, QStringLiteral("0000000000250") + QString(13, u'0'));
        em(x, 267, QString(26, u'0'));
        em(x, 254, padEsquerda(centavos(t.ValorDocumento()), 13));
        em(x, 296, QStringLiteral("270524"));
        // Reasons are read two characters at a time from column 383. With none given nothing is
        // written and the columns stay blank, which must come back as an empty list.
        em(x, 383, motivos);
        r << x;
    }
    teste::fecharRetorno400(r);
    return r;
}

} // namespace

TEST(Banrisul, Retorno400DevolveOsTitulosEMantemOCedente)
{
    TVORaBoleto b;
    TVORaCedente& c = banrisul(b);
    // The file has no agency digit, so this one is planted to see that the reader does not clear
    // it.
    c.AgenciaDigito = QStringLiteral("5");
    for (int n : {1, 9194})
        teste::novoTitulo(b, n, QStringLiteral("1"));
    // The remittance is made first so that its bytes can be set against the numbers the return
    // brings back; both must name the same title in the same ten characters.
    const QStringList remessa = teste::linhasDaRemessa(b, 400);
    const QStringList ret = retornoBanrisul400(b);
    // Reading refills the list of titles, so the sent values are copied out beforehand. References
    // to the old titles would not serve for the comparison.
    std::vector<std::tuple<QString, QString, Currency, QDate>> enviados;
    for (int i = 0; i < 2; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        enviados.emplace_back(t.NossoNumero(), t.SeuNumero, t.ValorDocumento(), t.Vencimento());
    }
    b.NomeArqRetorno = QStringLiteral("cb2505.ret");
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        const auto& [nn, seu, valor, venc] = enviados[static_cast<std::size_t>(i)];
        // The eight digits sent come back as ten, with the control digits attached. The CNAB 240
        // reader of this bank cuts them off, so callers cannot expect one length from both.
        EXPECT_EQ(t.NossoNumero(), nn + digitosASBACE(nn)); // the control digits come back too
        EXPECT_EQ(remessa[1 + i].mid(62, 10), t.NossoNumero());
        EXPECT_EQ(t.SeuNumero.trimmed(), seu);
        EXPECT_EQ(t.ValorDocumento(), valor);
        EXPECT_EQ(t.ValorRecebido, valor);
        EXPECT_EQ(t.Vencimento(), venc);
        EXPECT_EQ(t.ValorDespesaCobranca, Currency::fromRaw(25000));
        EXPECT_EQ(t.DataCredito, QDate(2024, 5, 27));
        EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
        EXPECT_TRUE(t.MotivoRejeicaoComando.isEmpty());
    }
    EXPECT_EQ(b.NumeroArquivo, 17);
    // The file names the payee by agency and code only: what it does not carry stays.
    EXPECT_EQ(c.CNPJCPF(), u"06.157.250/0001-16");
    EXPECT_EQ(c.Convenio, u"1102900015046");
    EXPECT_EQ(c.AgenciaDigito, u"5");
    EXPECT_EQ(c.ContaDigito, u"9");
    // The next remittance's titles keep the bank's 8 digits.
    EXPECT_EQ(b.Banco().TamanhoMaximoNossoNum(), 8);
    // The reader put ten characters into titles while the setter still refuses them. The limit of
    // 8 must survive the reading, or a new title could take a number that no longer fits the key.
    // The printed form of 77 has 11 characters: eight digits, a point and two control digits.
    TVORaTitulo& novo = b.CriarTituloNaLista();
    EXPECT_EQ(mensagemDe([&] { novo.setNossoNumero(QStringLiteral("1234567890")); }), u"Tamanho Máximo do Nosso Número é: 8");
    novo.setNossoNumero(QStringLiteral("77"));
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(novo).size(), 11);

    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    // Details use two tables joined by a plus sign, the generic one and the bank's own. The
    // trailer is given an empty name because no table is named for it here.
    const auto v = teste::campos(ret, [](const QString& linha) {
        return linha.startsWith(u'0') ? QStringLiteral("cnab400/041/retorno/header_arquivo")
            : linha.startsWith(u'1')  ? QStringLiteral("cnab400/generic/retorno/detalhe+cnab400/041/retorno/detalhe")
                                      : QString();
    },
                                 {QStringLiteral("especie_cobranca"), QStringLiteral("numero_contrato_blu"), QStringLiteral("nosso_numero_dup"), QStringLiteral("agencia_cobradora"), QStringLiteral("zeros01")});
    EXPECT_EQ(campo(v[0], "codigo_cedente"), u"1102900015046");
    for (int i = 0; i < 2; ++i) {
        const QJsonObject& d = v[static_cast<std::size_t>(1 + i)];
        EXPECT_EQ(campo(d, "nosso_numero"), b.ListadeBoletos[i].NossoNumero().left(8));
        EXPECT_EQ(lerData6(campo(d, "data_credito")), b.ListadeBoletos[i].DataCredito);
    }
}

// Column 108 of a detail holds the wallet the title was registered in ("1", simple collection).
TEST(Banrisul, Retorno400LeACarteira)
{
    TVORaBoleto b;
    banrisul(b);
    // This return is a stored file and not one built from a title, so the wallet cannot come from
    // anything the test set. The check that it is not empty separates a file that could not be
    // found from one that was read wrongly.
    const QByteArray arquivo = teste::arquivoDeRetorno("banrisul400_carteira.ret");
    ASSERT_FALSE(arquivo.isEmpty());
    ASSERT_EQ(teste::lerRetorno(b, arquivo), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 1);
    const TVORaTitulo& t = b.ListadeBoletos[0];
    EXPECT_EQ(t.Carteira(), u"1");
    EXPECT_EQ(t.NossoNumero(), u"0000000183");
    EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoRegistroConfirmado);
    EXPECT_EQ(t.LinhaArquivo, 2);
}

TEST(Banrisul, Retorno400RecusasEMotivos)
{
    TVORaBoleto b;
    banrisul(b);
    teste::novoTitulo(b, 3, QStringLiteral("1"));
    b.NomeArqRetorno = QStringLiteral("cb2505.ret");
    // The two reasons have a blank pair between them. The reader must step over it and still find
    // 45, so the result is two entries and not three. The lines are kept in a variable because
    // they are read several times and damaged at the end.
    QStringList ret = retornoBanrisul400(b, QStringLiteral("03"), QStringLiteral("01  45"));
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    const TVORaTitulo& t = b.ListadeBoletos[0];
    EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoRegistroRecusado);
    EXPECT_EQ(t.MotivoRejeicaoComando, (QStringList {QStringLiteral("01"), QStringLiteral("45")}));
    EXPECT_EQ(t.DescricaoMotivoRejeicaoComando.first(), u"01-Código do Banco inválido");

    // The file still says agency 1102, so the payee no longer matches and the reading stops. With
    // `LeCedenteRetorno` on, the same bytes pass and the payee takes the agency from the file.
    b.Cedente.setAgencia(QStringLiteral("2000"));
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"Agência\\Conta do arquivo inválido");
    b.LeCedenteRetorno = true;
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    EXPECT_EQ(b.Cedente.Agencia(), u"1102");

    em(ret[0], 77, QStringLiteral("237"));
    // The reader is called on the bank class directly, with the lines in hand. Reading a whole
    // file may first choose the bank from the file itself, and then this bank's own check of the
    // code would not be reached.
    EXPECT_EQ(mensagemDe([&] { b.Banco().BancoClass().LerRetorno400(ret); }),
              u"\"cb2505.ret\" não é um arquivo de retorno do(a) BANRISUL");
}

namespace {

// Each title gives a segment T and a segment U. T identifies the title and carries the occurrence
// in columns 16 and 17, U the amounts and dates; the reader has to join them into one title. As in
// the CNAB 400 builder, the numbers in `b` must still have eight digits.
QStringList retornoBanrisul240(const TVORaBoleto& b, const QString& codigo = QStringLiteral("06"),
                               const QString& motivos = QString())
{
    QString h = brancos(240);
    em(h, 1, QStringLiteral("04100000"));
    em(h, 18, QStringLiteral("206157250000116"));
    em(h, 73, QStringLiteral("PADARIA SAO JOAO LTDA"));
    // Column 143 starts the kind of file, 2 for a return, then the date 25/05/2024, the time and
    // the file number 000042.
    em(h, 143, QStringLiteral("225052024101112000042"));
    QString lote = brancos(240);
    em(lote, 1, QStringLiteral("04100011T01  020 2006157250000116"));
    em(lote, 34, QStringLiteral("1102900015046"));
    em(lote, 54, QStringLiteral("01102 0000123456789"));
    // The credit date of the whole lot, which the reader is expected to keep in `DataCreditoLanc`,
    // apart from the date each title has in its segment U.
    em(lote, 200, QStringLiteral("27052024"));
    QStringList r {h, lote};
    // One counter serves both segments and runs on through the titles: 1 and 2 for the first, 3
    // and 4 for the second.
    int seq = 0;
    for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        QString x = brancos(240);
        em(x, 1, QStringLiteral("04100013%1T %2").arg(++seq, 5, 10, QLatin1Char('0')).arg(codigo));
        em(x, 38, t.NossoNumero() + digitosASBACE(t.NossoNumero()));
        em(x, 58, QStringLiteral("1") + padDireita(t.NumeroDocumento, 15) + data8(t.Vencimento()) + padEsquerda(centavos(t.ValorDocumento()), 15));
        em(x, 106, t.SeuNumero);
        em(x, 133, QStringLiteral("1000090483926086") + t.Sacado().NomeSacado);
        em(x, 214, motivos);
        QString u = brancos(240);
        em(u, 1, QStringLiteral("04100013%1U %2").arg(++seq, 5, 10, QLatin1Char('0')).arg(codigo));
        // Two amounts of 15 positions stand next to each other from column 78; repeating the same
        // text fills both with the title's value, so paid and document value must agree.
        em(u, 78, padEsquerda(centavos(t.ValorDocumento()), 15).repeated(2));
        em(u, 138, QStringLiteral("2505202427052024"));
        r << x << u;
    }
    // Trailers carry eight characters of identity and 232 blanks, which makes the 240 a record
    // needs. Their counts are left out and the reader has to accept that.
    r << QStringLiteral("04100015") + brancos(232) << QStringLiteral("04199999") + brancos(232);
    return r;
}

} // namespace

TEST(Banrisul, Retorno240DevolveOsTitulos)
{
    TVORaBoleto b;
    banrisul(b);
    for (int n : {1, 2})
        teste::novoTitulo(b, n, QStringLiteral("1"));
    const QStringList ret = retornoBanrisul240(b);
    QStringList nossos;
    for (int i = 0; i < 2; ++i)
        nossos << b.ListadeBoletos[i].NossoNumero();
    b.NomeArqRetorno = QStringLiteral("ret.ret");
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        // The control digits were in the file but not in the number read: eight digits go out and
        // the same eight come back.
        EXPECT_EQ(t.NossoNumero(), nossos[i]);
        EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
        EXPECT_EQ(t.SeuNumero.trimmed(), QStringLiteral("REC%1").arg(i + 1));
        EXPECT_EQ(t.Sacado().CNPJCPF, u"90483926086");
        EXPECT_EQ(t.ValorPago, t.ValorDocumento());
        EXPECT_EQ(t.DataCredito, QDate(2024, 5, 27));
    }
    EXPECT_EQ(b.NumeroArquivo, 42);
    EXPECT_EQ(b.DataCreditoLanc, QDate(2024, 5, 27));

    // "AB": in transit; a rejection's reasons with their texts.
    TVORaBoleto a;
    banrisul(a);
    teste::novoTitulo(a, 1, QStringLiteral("1"));
    // The argument is evaluated before the reading starts, so the return is written from the title
    // just created even though that reading then refills the list.
    ASSERT_EQ(teste::lerRetorno(a, teste::arquivoDe(retornoBanrisul240(a, QStringLiteral("AB")))), u"<sem erro>");
    EXPECT_EQ(a.ListadeBoletos[0].OcorrenciaOriginal.Tipo, toRetornoEmTransito);
    // The list still holds the title read a moment ago, so this second return has two titles with
    // the same number. Only the first is looked at.
    teste::novoTitulo(a, 1, QStringLiteral("1"));
    ASSERT_EQ(teste::lerRetorno(a, teste::arquivoDe(retornoBanrisul240(a, QStringLiteral("03"), QStringLiteral("08  99")))),
              u"<sem erro>");
    EXPECT_EQ(a.ListadeBoletos[0].MotivoRejeicaoComando, (QStringList {QStringLiteral("08"), QStringLiteral("99")}));
    EXPECT_EQ(a.ListadeBoletos[0].DescricaoMotivoRejeicaoComando,
              (QStringList {QStringLiteral("08-Nosso Número inválido"), QStringLiteral("99 - Outros Motivos")}));
}

// The single reading error names the file and keeps what the failing step said.
TEST(Banrisul, Retorno240ErroUnicoGuardaAMensagemDoPasso)
{
    TVORaBoleto b;
    TVORaCedente& c = banrisul(b);
    teste::novoTitulo(b, 1, QStringLiteral("1"));
    const QStringList ret = retornoBanrisul240(b);
    // The agency is changed after the return was built, so the file names 1102 and the object
    // 2000. The reader checks the payee at that step and wraps the failure in its general message,
    // the cause following on the next line.
    c.setAgencia(QStringLiteral("2000"));
    b.NomeArqRetorno = QStringLiteral("ret.ret");
    const QString m = teste::lerRetorno(b, teste::arquivoDe(ret));
    EXPECT_TRUE(m.startsWith(u"Não foi possível realizar a leitura do arquivo de retorno \"ret.ret\" do(a) BANRISUL\r\n"))
        << m.toStdString();
    EXPECT_TRUE(m.contains(u"não correspondem aos dados do Cedente")) << m.toStdString();
    // A failed reading must not leave the file's data behind: the name keeps its accents, where
    // the file has PADARIA SAO JOAO LTDA, and no title is left in the list.
    EXPECT_EQ(c.Nome, u"Padaria São João Ltda");
    EXPECT_EQ(b.ListadeBoletos.Count(), 0);
    QStringList outro = ret;
    em(outro[0], 1, QStringLiteral("237"));
    EXPECT_EQ(mensagemDe([&] { b.Banco().BancoClass().LerRetorno240(outro); }),
              u"\"ret.ret\" não é um arquivo de retorno do(a) BANRISUL");
}

TEST(Banrisul, OcorrenciasEMotivosPorLayout)
{
    TVORaBoleto b;
    banrisul(b);
    teste::conferirOcorrencias(b, "estaduais", "Banrisul.OcorrenciasEMotivosPorLayout");
    TVORaBancoClass& k = b.Banco().BancoClass();
    // The same reason code means different things under different occurrences. 08 is an invalid
    // number for a refused title and has no text of its own for a protested one, where it gives
    // "08 - Outros Motivos". A code with letters and no entry, such as AB, is reported as 00,
    // while AA and A4 have texts under their own occurrences.
    const std::tuple<TVORaTipoOcorrencia, const char*, const char*> motivos[] = {
        {toRetornoRegistroRecusado, "08", "08-Nosso Número inválido"},
        {toRetornoInstrucaoRejeitada, "37", "37-Código para protesto inválido - rejeita o título se o campo for diferente de branco,0,1 ou 3"},
        {toRetornoRegistroRecusado, "99", "99 - Outros Motivos"},
        {toRetornoRegistroRecusado, "AB", "00 - Outros Motivos"},
        {toRetornoBaixado, "AA", "Baixa por pagamento"},
        {toRetornoBaixado, "00", "00 - Outros Motivos"},
        {toRetornoLiquidado, "00", "00 - Outros Motivos"},
        {toRetornoLiquidadoAposBaixaOuNaoRegistro, "03", "No próprio banco"},
        {toRetornoDebitoTarifas, "AA", "Tarifa de formulário Pré-Impresso"},
        {toRetornoRegistroConfirmado, "A4", "Sacado DDA"},
        {toRetornoTituloEmSer, "97", "Título em cartório"},
        {toRetornoProtestado, "08", "08 - Outros Motivos"},
    };
    for (const auto& [tipo, codigo, texto] : motivos)
        EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(tipo, QLatin1StringView(codigo).toString()), QString::fromUtf8(texto)) << codigo;
    // Code 18 is read as a registration and not as an error, while 16 has a type of its own.
    EXPECT_EQ(k.CodOcorrenciaToTipoRemessa(18), toRemessaRegistrar);
    EXPECT_EQ(k.CodOcorrenciaToTipoRemessa(16), toRemessaAlterarNumeroDiasProtesto);
}

// ---------------------------------------------------------------- Banese

namespace {

// The counterpart of `tabela041` for the two banks checked against generic tables. Segment S gets
// an empty name because no table is used for it; headers, trailers and the other segments are
// chosen by columns 8 and 14 in the same way.
QString tabelaGenerica240(const QString& linha)
{
    switch (linha.at(7).unicode()) {
    case u'0': return QStringLiteral("cnab240/generic/header_arquivo");
    case u'1': return QStringLiteral("cnab240/generic/header_lote");
    case u'5': return QStringLiteral("cnab240/generic/trailer_lote");
    case u'9': return QStringLiteral("cnab240/generic/trailer_arquivo");
    default: break;
    }
    const QChar s = linha.at(13).toLower();
    return s == u's' ? QString() : QStringLiteral("cnab240/generic/remessa/detalhe_segmento_") + s;
}

} // namespace

// Banese writes P, Q and R for each title, with or without a fine, so two titles give six segments
// and ten lines. The second title therefore begins at index 5. One title has a protest and a
// guarantor, the other a fine and a document kind in lower case, so each field is seen both used
// and unused.
TEST(Banese, Remessa240ComPQRPorTitulo)
{
    TVORaBoleto b;
    banese(b);
    b.LayoutRemessa = c240;
    // The test flag changes only the text at the end of the file header as far as these checks go.
    // It is turned off for the second remittance to see the other wording, both aligned to the
    // right on 20 positions.
    b.Homologacao = true;
    TVORaTitulo& t1 = teste::novoTitulo(b, 1234567, QStringLiteral("01"));
    t1.setDataProtesto(t1.Vencimento().addDays(5));
    t1.Sacado().SacadoAvalista.NomeAvalista = QStringLiteral("Maria Avalista");
    t1.Sacado().SacadoAvalista.TipoPessoa = pJuridica;
    t1.Sacado().SacadoAvalista.CNPJCPF = QStringLiteral("06.157.250/0001-16");
    TVORaTitulo& t2 = teste::novoTitulo(b, 123456789, QStringLiteral("01"));
    t2.setValorDocumento(Currency::fromInt(250));
    t2.PercentualMulta = 2;
    t2.EspecieDoc = QStringLiteral("np");
    const QStringList l = teste::linhasDaRemessa(b, 240, 7);
    teste::conferirReferencia(l, "banese240.rem");
    ASSERT_EQ(l.size(), 10);
    // Every record of the lot numbered in turn, as the trailer counts them.
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(l[i].mid(8, 5).toInt(), i - 1) << l[i].left(14).toStdString();
    EXPECT_EQ(l[0].mid(191, 20), u"       REMESSA-TESTE");
    EXPECT_EQ(l[2].mid(37, 20), u"00000000000001234567");
    EXPECT_EQ(l[5].mid(37, 20), u"00000000000003456789");
    EXPECT_EQ(l[2].mid(220, 7), u"1052060"); // protest of 5 days, no write-off: code 2, 60 days
    // No protest gives code 3 with 00 days, and the write-off code then becomes 1, still with 060
    // days. Compare the title above, where a protest makes it 2.
    EXPECT_EQ(l[5].mid(220, 7), u"3001060");
    EXPECT_EQ(l[5].mid(106, 2), u"12"); // "np" read without regard to case
    // The guarantor's kind, 2 for a company, is followed by the document on 15 positions with its
    // punctuation removed.
    EXPECT_EQ(l[3].mid(153, 16), u"2006157250000116");
    // No fine date was set, and the record is expected to say the day after the due date. The 2 in
    // front goes with a percentage, written with two decimals: 200 for 2.00.
    EXPECT_EQ(l[7].mid(65, 24), u"2" + data8(t2.Vencimento().addDays(1)) + u"000000000000200");
    // Eight records are the two ends of the lot and its six segments; the 000002 after them counts
    // the titles.
    EXPECT_EQ(l[8].mid(17, 12), u"000008000002");
    EXPECT_EQ(l[8].mid(29, 17), padEsquerda(centavos(t1.ValorDocumento() + t2.ValorDocumento()), 17));
    EXPECT_EQ(l[9].mid(23, 6), u"000010");
    // The next remittance of the same object starts its counts again.
    b.Homologacao = false;
    const QStringList outra = teste::linhasDaRemessa(b, 240, 8);
    EXPECT_EQ(outra[2].mid(8, 5), u"00001");
    EXPECT_EQ(outra[8].mid(17, 6), u"000008");
    EXPECT_EQ(outra[0].mid(191, 20), u"    REMESSA-PRODUCAO");

    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    // The layout's blanks and text where the generic tables expect digits.
    const auto c = teste::campos(l, tabelaGenerica240,
                                 {QStringLiteral("agencia_cobradora_dv"), QStringLiteral("agencia_mais_cedente_dv"),
                                  QStringLiteral("forma_lancamento"),
                                  QStringLiteral("uso_exclusivo_febraban_02"), QStringLiteral("codigo_convenio"),
                                  QStringLiteral("uso_empresa")});
    EXPECT_EQ(campo(c[0], "codigo_banco"), u"047");
    EXPECT_EQ(campo(c[0], "numero_sequencial_arquivo").toInt(), 7);
    for (int i = 0; i < 2; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        // Three lines per title put the P segments at 2 and 5 and the Q segments at 3 and 6. The
        // sequence numbers on the P lines are accordingly 1 and 4.
        const QJsonObject& p = c[static_cast<std::size_t>(2 + 3 * i)];
        EXPECT_EQ(campo(p, "numero_sequencial_lote").toInt(), 3 * i + 1);
        EXPECT_EQ(campo(p, "vencimento"), data8(t.Vencimento()));
        EXPECT_EQ(campo(p, "valor_titulo").toLongLong(), t.ValorDocumento().raw() / 100);
        EXPECT_EQ(campo(c[static_cast<std::size_t>(3 + 3 * i)], "cep"), u"80010000");
    }
    EXPECT_EQ(campo(c[8], "qtde_registro_lote").toInt(), 8);
}

// Values the layouts have no code for stop the remittance by name; nothing is written.
TEST(Banese, ValoresSemCodigoRecusados)
{
    // The layout is part of each row because the two record formats make their own checks: an
    // unsupported kind of payee is tried in both, an unsupported slip issuer in CNAB 400.
    struct Caso {
        TVORaLayoutRemessa layout;
        std::function<void(TVORaBoleto&)> preparar;
        const char* mensagem;
    };
    const Caso casos[] = {
        {c240, [](TVORaBoleto& b) { b.Cedente.TipoInscricao = pOutras; },
         "Banese: o layout do banco não tem código para o tipo de inscrição do beneficiário \"pOutras\"; a remessa não foi gerada."},
        {c400, [](TVORaBoleto& b) { b.Cedente.TipoInscricao = pNenhum; },
         "Banese: o layout do banco não tem código para o tipo de inscrição do beneficiário \"pNenhum\"; a remessa não foi gerada."},
        {c400, [](TVORaBoleto& b) { b.Cedente.ResponEmissao = tbBancoPreEmite; },
         "Banese: o layout do banco não tem código para o emissor do boleto \"tbBancoPreEmite\"; a remessa não foi gerada."},
    };
    for (const Caso& c : casos) {
        TVORaBoleto b;
        banese(b);
        b.LayoutRemessa = c.layout;
        teste::novoTitulo(b, 1, QStringLiteral("01"));
        // The unsupported value is planted after the title exists, so the failure falls in the
        // generation and can be seen to leave no bytes. An enumerator that is valid in the program
        // may still have no code at the bank, and the message names it.
        c.preparar(b);
        QString erro;
        EXPECT_TRUE(remessaOuNada(b, erro).isEmpty());
        EXPECT_EQ(erro, QString::fromUtf8(c.mensagem));
    }
}

// The first title has a fine and a protest and no interest; the second an instruction, interest
// and another occurrence. Comparing their lines column by column shows what each setting changes.
TEST(Banese, Remessa400)
{
    TVORaBoleto b;
    banese(b);
    TVORaTitulo& t1 = teste::novoTitulo(b, 1234, QStringLiteral("01"));
    t1.PercentualMulta = 2;
    t1.setDataProtesto(t1.Vencimento().addDays(10));
    t1.Sacado().CEP = QStringLiteral("49000-000");
    TVORaTitulo& t2 = teste::novoTitulo(b, 2, QStringLiteral("01"));
    t2.Instrucao1 = QStringLiteral("1");
    t2.Sacado().Logradouro = QStringLiteral("Rua A");
    t2.ValorMoraJuros = Currency::fromRaw(2500);
    t2.OcorrenciaOriginal.Tipo = toRemessaCancelarInstrucaoProtestoBaixa;
    const QStringList l = teste::linhasDaRemessa(b, 400);
    teste::conferirReferencia(l, "banese400.rem");
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[0].mid(26, 11), u"00001234567");
    EXPECT_EQ(l[0].mid(79, 8), u"BANESE  ");
    EXPECT_EQ(l[1].mid(1, 16), u"0206157250000116");
    // Our number 00001234 is followed by its control digit 1, the same digit the key uses, and
    // then a 0 that fills the tenth position.
    EXPECT_EQ(l[1].mid(62, 10), u"0000123410");
    EXPECT_EQ(l[1].mid(72, 10), u"1000000200");
    EXPECT_EQ(l[1].mid(108, 2), u"01");
    // With a protest date the instruction is P6 and the 10 days. The other title has none, so its
    // own instruction 1 is padded to 01 and the days are 00.
    EXPECT_EQ(l[1].mid(156, 4), u"P610");
    // Without interest the field starts with a 9 and zeros. The second title's raw 2500 is 0.25,
    // so its field is 25 cents in plain digits.
    EXPECT_EQ(l[1].mid(160, 13), u"9000000000000");
    EXPECT_EQ(l[1].mid(326, 8), u"49000000");
    EXPECT_EQ(l[2].mid(108, 2), u"20");
    EXPECT_EQ(l[2].mid(156, 4), u"0100");
    EXPECT_EQ(l[2].mid(160, 13), u"0000000000025");
    // Street and house number are joined with no blank between them and put in capitals, then
    // padded.
    EXPECT_EQ(l[2].mid(274, 10), u"RUA A100  ");
    // The trailer has no totals: a 9, 393 blanks and the six-digit record number make up the 400
    // columns.
    EXPECT_EQ(l[3], u"9" + brancos(393) + u"000004");
}

namespace {

// Works like Banrisul's builder but with this bank's columns. `complemento` goes to column 214,
// right after the 15 digits of the expense: for a settled title two digits of channel and two of
// payment form, for a refused one the reason. A `motivoW` adds a third segment to each title.
QStringList retornoBanese240(const TVORaBoleto& b, const QString& codigo, const QString& complemento = QString(),
                             const QString& motivoW = QString())
{
    QString h = brancos(240);
    em(h, 1, QStringLiteral("04700000"));
    em(h, 18, QStringLiteral("206157250000116"));
    em(h, 53, QStringLiteral("00001 123456"));
    em(h, 73, QStringLiteral("PADARIA SAO JOAO LTDA"));
    em(h, 143, QStringLiteral("225052024101112000042"));
    QString lote = brancos(240);
    em(lote, 1, QStringLiteral("04700011T01  060 2006157250000116"));
    em(lote, 192, QStringLiteral("2505202427052024"));
    QStringList r {h, lote};
    int seq = 0;
    for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        QString x = brancos(240);
        em(x, 1, QStringLiteral("04700013%1T %2").arg(++seq, 5, 10, QLatin1Char('0')).arg(codigo));
        em(x, 40, QStringLiteral("01") + t.NossoNumero()); // left-aligned, blanks after it
        em(x, 59, padDireita(t.NumeroDocumento, 15) + data8(t.Vencimento()) + padEsquerda(centavos(t.ValorDocumento()), 15) + QStringLiteral("00001234"));
        em(x, 106, t.SeuNumero);
        em(x, 133, QStringLiteral("1000090483926086") + t.Sacado().NomeSacado);
        em(x, 199, QStringLiteral("000000000000250") + complemento);
        QString u = brancos(240);
        em(u, 1, QStringLiteral("04700013%1U %2").arg(++seq, 5, 10, QLatin1Char('0')).arg(codigo));
        em(u, 78, padEsquerda(centavos(t.ValorDocumento()), 15).repeated(2));
        em(u, 138, QStringLiteral("2505202427052024"));
        r << x << u;
        // Segment W is optional, as it is in a real lot here: with no reason the title ends at U.
        // It takes the next number of the same counter, so the numbering has no gaps in either
        // case.
        if (!motivoW.isEmpty()) {
            QString w = brancos(240);
            em(w, 1, QStringLiteral("04700013%1W %2").arg(++seq, 5, 10, QLatin1Char('0')).arg(codigo));
            em(w, 29, motivoW);
            r << w;
        }
    }
    r << QStringLiteral("04700015") + brancos(232) << QStringLiteral("04799999") + brancos(232);
    return r;
}

} // namespace

TEST(Banese, Retorno240ComCanaisDeLiquidacaoESegmentoW)
{
    TVORaBoleto b;
    // The header built for this bank carries the code 123456, so the payee's ten-character code
    // from the set-up is replaced to match. The mismatch is tested on purpose at the end.
    banese(b).CodigoCedente = QStringLiteral("123456");
    for (int n : {1234, 5678})
        teste::novoTitulo(b, n, QStringLiteral("01"));
    std::vector<std::pair<QString, Currency>> enviados;
    for (int i = 0; i < 2; ++i)
        enviados.emplace_back(b.ListadeBoletos[i].NossoNumero(), b.ListadeBoletos[i].ValorDocumento());
    // Both returns are made before either is read, so they are written from the titles as created
    // and not from what the first reading left in the list.
    const QStringList liquidados = retornoBanese240(b, QStringLiteral("06"), QStringLiteral("0401"));
    const QStringList recusados = retornoBanese240(b, QStringLiteral("03"), QStringLiteral("08"), QStringLiteral("09"));
    b.NomeArqRetorno = QStringLiteral("ret.ret");
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(liquidados)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        EXPECT_EQ(t.NossoNumero(), enviados[static_cast<std::size_t>(i)].first);
        EXPECT_EQ(t.ValorDocumento(), enviados[static_cast<std::size_t>(i)].second);
        EXPECT_EQ(t.ValorRecebido, t.ValorDocumento());
        EXPECT_EQ(t.SeuNumero, QStringLiteral("REC%1").arg(i == 0 ? 1234 : 5678));
        EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
        // The text 0401 splits into 04, the channel with its description, and 01, paid in cash.
        // The next reading shows that the same columns mean something else under a refusal.
        EXPECT_EQ(t.CodigoLiquidacao, u"04");
        EXPECT_EQ(t.CodigoLiquidacaoDescricao, u"Compensação Eletrônica");
        EXPECT_EQ(t.Liquidacao.FormaPagto, u"Dinheiro");
        EXPECT_EQ(t.Liquidacao.Banco, 104);
        EXPECT_EQ(t.DataOcorrencia, QDate(2024, 5, 25));
        EXPECT_EQ(t.DataCredito, QDate(2024, 5, 27));
    }
    EXPECT_EQ(b.DataCreditoLanc, QDate(2024, 5, 27));
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(recusados)), u"<sem erro>");
    const TVORaTitulo& r = b.ListadeBoletos[0];
    // The first reason comes from segment T, where it is kept as a number and loses its zero; the
    // second from segment W, kept as it was written. Both still find their text.
    EXPECT_EQ(r.MotivoRejeicaoComando, (QStringList {QStringLiteral("8"), QStringLiteral("09")}));
    EXPECT_EQ(r.DescricaoMotivoRejeicaoComando,
              (QStringList {QStringLiteral("NOSSO NUMERO INVALIDO"), QStringLiteral("NOSSO NUMERO DUPLICADO")}));
    // The columns that gave the channel for a settled title hold a reason now, so no channel may
    // be left from them.
    EXPECT_TRUE(r.CodigoLiquidacao.isEmpty());

    b.Cedente.CodigoCedente = QStringLiteral("999");
    EXPECT_TRUE(teste::lerRetorno(b, teste::arquivoDe(liquidados)).contains(u"não correspondem aos dados do Cedente"));
    QStringList outro = liquidados;
    em(outro[0], 1, QStringLiteral("237"));
    EXPECT_EQ(mensagemDe([&] { b.Banco().BancoClass().LerRetorno240(outro); }), u"ret.retnão é um arquivo de retorno do Banese");
}

namespace {

// A CNAB 400 return of Banese or Banestes: the payee's document and account in the header and
// the first detail, the reasons at `posMotivos`.
QStringList retornoEstadual400(const TVORaBoleto& b, const char* banco, const QString& conta, int posMotivos,
                               const QString& motivos = QString(), const QString& dataOcorrencia = QStringLiteral("250524"))
{
    // Shared by two banks whose CNAB 400 returns differ, for these tests, in the bank code, the
    // account text and the column of the reasons: 378 for Banese and 319 for Banestes. The account
    // is passed already laid out, blanks or zeros on the left included, because it is compared
    // with the payee's.
    QString h = brancos(400);
    em(h, 1, QStringLiteral("02RETORNO01COBRANCA"));
    em(h, 27, conta);
    em(h, 47, QStringLiteral("PADARIA SAO JOAO LTDA"));
    em(h, 77, QLatin1StringView(banco).toString());
    em(h, 95, QStringLiteral("250524"));
    QStringList r {h};
    for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        QString x = brancos(400);
        em(x, 1, QStringLiteral("10206157250000116"));
        em(x, 38, t.SeuNumero);
        // The column takes eight characters, so a longer number loses its left end. The readers
        // must still give back the number as the title had it.
        em(x, 63, t.NossoNumero().right(8));
        em(x, 83, QStringLiteral("04"));
        // One text covers the wallet 1, the occurrence 06, the date and the document number, from
        // column 108 on. A date of 000000 is passed to see that no date is made of it.
        em(x, 108, QStringLiteral("106") + dataOcorrencia + t.NumeroDocumento);
        em(x, 147, data6(t.Vencimento()) + QStringLiteral("047") + padEsquerda(centavos(t.ValorDocumento()), 10));
        // The document kind 02 and then the expense of 250 cents. Banese reads that kind as NP.
        em(x, 174, QStringLiteral("020000000000250"));
        em(x, 254, padEsquerda(centavos(t.ValorDocumento()), 13));
        em(x, posMotivos, motivos);
        r << x;
    }
    teste::fecharRetorno400(r);
    return r;
}

} // namespace

TEST(Banese, Retorno400)
{
    TVORaBoleto b;
    banese(b);
    for (int n : {1234, 99})
        teste::novoTitulo(b, n, QStringLiteral("01"));
    // The remittance is kept to compare its number columns with what comes back, so that the two
    // directions cannot drift apart unnoticed.
    const QStringList remessa = teste::linhasDaRemessa(b, 400);
    QStringList nossos;
    for (int i = 0; i < 2; ++i)
        nossos << b.ListadeBoletos[i].NossoNumero();
    const QStringList ret = retornoEstadual400(b, "047", QStringLiteral("  001234567"), 378);
    b.NomeArqRetorno = QStringLiteral("ret.ret");
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        // The our number the remittance wrote comes back as the same title's.
        EXPECT_EQ(t.NossoNumero(), nossos[i]);
        EXPECT_EQ(remessa[1 + i].mid(62, 8), t.NossoNumero().right(8));
        EXPECT_EQ(t.ValorRecebido, t.ValorDocumento());
        EXPECT_EQ(t.EspecieDoc, u"NP");
        EXPECT_EQ(t.CodigoLiquidacao, u"04");
        EXPECT_EQ(t.DataBaixa, QDate(2024, 5, 25));
        // Four reason columns left blank are read as four times 00, and a 00 has no description.
        // The list of codes and the list of texts can thus differ in length.
        EXPECT_EQ(t.MotivoRejeicaoComando, QStringList(4, QStringLiteral("00")));
        EXPECT_TRUE(t.DescricaoMotivoRejeicaoComando.isEmpty());
    }
    EXPECT_EQ(b.DataArquivo, QDate(2024, 5, 25));

    // One mismatch at a time: the document is put back before the account is changed, so that each
    // message can be tied to its cause.
    b.Cedente.setCNPJCPF(QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"CNPJ\\CPF do arquivo inválido");
    b.Cedente.setCNPJCPF(QStringLiteral("06157250000116"));
    b.Cedente.setConta(QStringLiteral("7654321"));
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"Agencia\\Conta do arquivo inválido");
    QStringList outro = ret;
    em(outro[0], 77, QStringLiteral("XYZ"));
    EXPECT_EQ(mensagemDe([&] { b.Banco().BancoClass().LerRetorno400(outro); }), u"ret.retnão é um arquivo de retorno do Banese");
}

TEST(Banese, OcorrenciasMotivosECanais)
{
    TVORaBoleto b;
    banese(b);
    teste::conferirOcorrencias(b, "estaduais", "Banese.OcorrenciasMotivosECanais");
    b.LayoutRemessa = c400;
    // An occurrence with no code in this layout gives an empty text, not an error. The layout is
    // set on the line before because the answer can depend on it.
    EXPECT_EQ(b.Banco().TipoOCorrenciaToCod(toRetornoDesagendamentoDebitoAutomatico), u"");
    teste::conferirMotivos(b, "estaduais", "Banese.OcorrenciasMotivosECanais");
    // The channel is passed as a number, so the 04 of a return is 4 here. A number outside the
    // table gives an empty description.
    EXPECT_EQ(TVORaBancoBanese::CodigoLiquidacao_Descricao(4), u"Compensação Eletrônica");
    EXPECT_EQ(TVORaBancoBanese::CodigoLiquidacao_Descricao(9), u"");
}

// ---------------------------------------------------------------- Banestes

TEST(Banestes, Remessa240QuatroSegmentosETotaisPorCarteira)
{
    TVORaBoleto b;
    banestes(b);
    b.LayoutRemessa = c240;
    TVORaTitulo& t1 = teste::novoTitulo(b, 1, QStringLiteral("01"));
    t1.setValorDocumento(Currency::fromInt(100));
    t1.setCodigoMora(QStringLiteral("3"));
    t1.DataMoraJuros = t1.Vencimento().addDays(1);
    t1.DataBaixa = t1.Vencimento();
    t1.Mensagem = {QStringLiteral("Não receber após o vencimento")};
    TVORaTitulo& t2 = teste::novoTitulo(b, 2, QStringLiteral("13"));
    t2.DataBaixa = t2.Vencimento().addDays(10);
    t2.EspecieDoc = QStringLiteral("dm");
    TVORaTitulo& t3 = teste::novoTitulo(b, 3, QStringLiteral("03"));
    t3.setCodigoMora(QStringLiteral("1"));
    t3.DataMoraJuros = t3.Vencimento().addDays(1);
    TVORaTitulo& t4 = teste::novoTitulo(b, 4, QStringLiteral("11"));
    t4.OcorrenciaOriginal.Tipo = toRemessaConcederDesconto;
    const QStringList l = teste::linhasDaRemessa(b, 240, 9);
    teste::conferirReferencia(l, "banestes240.rem");
    ASSERT_EQ(l.size(), 20);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(l[2 + i].mid(8, 5).toInt(), i + 1);
        // The letters must repeat in the order P, Q, R, S for each title; a remainder of 4 walks
        // through them.
        EXPECT_EQ(l[2 + i].at(13), QLatin1Char("PQRS"[i % 4]));
    }
    // The wallet is reduced to one digit: 01 and 11 both give 1 and 13 gives 3. The trailer still
    // keeps 01 and 11 apart, so its totals cannot be rebuilt from this digit.
    EXPECT_EQ(l[2].mid(57, 1), u"1");
    EXPECT_EQ(l[6].mid(57, 1), u"3");
    EXPECT_EQ(l[14].mid(57, 1), u"1");
    EXPECT_EQ(l[2].mid(117, 9), u"300000000"); // interest code 3: no interest date
    EXPECT_EQ(l[10].mid(117, 9), u"1" + data8(t3.Vencimento().addDays(1)));
    EXPECT_EQ(l[2].mid(223, 4), u"2000"); // write-off on the due date: none
    EXPECT_EQ(l[6].mid(223, 4), u"1010");
    EXPECT_EQ(l[6].mid(106, 2), u"99"); // "dm" is not the table's "DM"
    EXPECT_EQ(l[14].mid(15, 2), u"07"); // discount instruction in CNAB 240
    // The title's message is written twice, in segment R and again in S, and a title without one
    // leaves blanks in the same columns.
    EXPECT_EQ(l[4].mid(99, 40).trimmed(), u"Não receber após o vencimento");
    EXPECT_EQ(l[5].mid(18, 40).trimmed(), u"Não receber após o vencimento");
    EXPECT_EQ(l[5].mid(58, 160).trimmed(), u"");
    EXPECT_EQ(l[8].mid(99, 80).trimmed(), u"");
    // The lot counts 16 segments and its own two ends, 18. Then come pairs of a quantity on six
    // positions and a value on 17: the one title of wallet 11, the two of wallets 13 and 03
    // together, and the title of wallet 01 with its 100.00, written 10000 in cents.
    const QString& lote = l[18];
    EXPECT_EQ(lote.mid(17, 6), u"000018");
    EXPECT_EQ(lote.mid(23, 6), u"000001");
    EXPECT_EQ(lote.mid(29, 17), padEsquerda(centavos(t4.ValorDocumento()), 17));
    EXPECT_EQ(lote.mid(75, 6), u"000002");
    EXPECT_EQ(lote.mid(81, 17), padEsquerda(centavos(t2.ValorDocumento() + t3.ValorDocumento()), 17));
    EXPECT_EQ(lote.mid(101, 23), u"00000100000000000010000");
    // The file trailer counts its one lot and every line of the file.
    EXPECT_EQ(l[19].mid(17, 18), u"000001000020000000");
    // A new header starts the counts again.
    EXPECT_EQ(teste::linhasDaRemessa(b, 240, 10)[18].mid(17, 6), u"000018");

    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    const auto c = teste::campos(l, tabelaGenerica240,
                                 {QStringLiteral("agencia_dv"), QStringLiteral("agencia_mais_cedente_dv"),
                                  QStringLiteral("codigo_convenio"), QStringLiteral("forma_lancamento"),
                                  QStringLiteral("tipo_documento"), QStringLiteral("agencia_cobradora_dv"),
                                  QStringLiteral("uso_empresa"), QStringLiteral("identificacao_cobranca_sem_papel"),
                                  QStringLiteral("densidade_gravacao_arquivo"), QStringLiteral("uso_reservado_banco"),
                                  QStringLiteral("uso_exclusivo_febraban_02"), QStringLiteral("uso_exclusivo_febraban_03"),
                                  // The generic tables put the our number eleven positions to the right.
                                  QStringLiteral("nosso_numero")});
    for (int i = 0; i < 4; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        const QJsonObject& p = c[static_cast<std::size_t>(2 + 4 * i)];
        // The number is checked straight on the line, as eight digits and two control digits,
        // because its field is among those left out of the table comparison.
        EXPECT_EQ(l[2 + 4 * i].mid(37, 10), t.NossoNumero() + b.Banco().CalcularDigitoVerificador(t));
        EXPECT_EQ(campo(p, "vencimento"), data8(t.Vencimento()));
        EXPECT_EQ(campo(p, "valor_titulo").toLongLong(), t.ValorDocumento().raw() / 100);
        EXPECT_EQ(campo(c[static_cast<std::size_t>(3 + 4 * i)], "cep"), u"80010000");
    }
    EXPECT_EQ(campo(c[18], "qtde_registro_lote").toInt(), 18);
}

TEST(Banestes, Remessa400)
{
    TVORaBoleto b;
    banestes(b);
    TVORaTitulo& t1 = teste::novoTitulo(b, 12345, QStringLiteral("01"));
    // Both titles have instruction 1, but only this one has a protest date, which takes its place:
    // P6 with 05 days against 01 with 00. The last of the five characters is 0 here and 1 for the
    // title with a monthly interest rate.
    t1.setDataProtesto(t1.Vencimento().addDays(5));
    t1.Instrucao1 = QStringLiteral("1");
    t1.OcorrenciaOriginal.Tipo = toRemessaConcederDesconto;
    TVORaTitulo& t2 = teste::novoTitulo(b, 2, QStringLiteral("13"));
    t2.Instrucao1 = QStringLiteral("1");
    t2.CodigoMoraJuros = cjTaxaMensal;
    t2.Sacado().SacadoAvalista.NomeAvalista = QStringLiteral("Sem documento");
    const QStringList l = teste::linhasDaRemessa(b, 400);
    teste::conferirReferencia(l, "banestes400.rem");
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[0].mid(26, 11), u"00001234567");
    EXPECT_EQ(l[0].mid(76, 11), u"021BANESTES");
    EXPECT_EQ(l[1].mid(17, 11), u"00001234567");
    EXPECT_EQ(l[1].mid(62, 10), u"0001234552");
    EXPECT_EQ(l[1].mid(107, 3), u"112"); // wallet 01 as "1"; a discount is 12 in CNAB 400
    EXPECT_EQ(l[1].mid(156, 5), u"P6050");
    EXPECT_EQ(l[1].mid(173, 6), u"000000");
    // A guarantor's name without a document must not leave a stray code or blanks: the kind and
    // number are zeros throughout.
    EXPECT_EQ(l[2].mid(92, 15), u"0" + QString(14, u'0'));
    EXPECT_EQ(l[2].mid(107, 1), u"1");
    EXPECT_EQ(l[2].mid(156, 5), u"01001");
    EXPECT_EQ(l[2].mid(391, 3), u"000");

    // A payee with a CPF: "01" and the 11 digits followed by "000".
    b.Cedente.TipoInscricao = pFisica;
    b.Cedente.setCNPJCPF(QStringLiteral("904.839.260-86"));
    // Without a wallet the column is expected to be 0. This is changed on the same titles, after
    // the first set of lines was taken, so those remain valid.
    t2.setCarteira(QString());
    const QStringList f = teste::linhasDaRemessa(b, 400);
    EXPECT_EQ(f[1].mid(1, 16), u"0190483926086000");
    EXPECT_EQ(f[2].mid(107, 1), u"0");
    // A slip issuer the layout has no code for stops the remittance by name.
    b.Cedente.ResponEmissao = tbBancoPreEmite;
    QString erro;
    // The call also fills `erro`, so the message is compared in a statement of its own afterwards.
    EXPECT_TRUE(remessaOuNada(b, erro).isEmpty());
    EXPECT_EQ(erro, u"Banestes: o layout do banco não tem código para o emissor do boleto \"tbBancoPreEmite\"; a remessa não foi gerada.");
    // A protest of more than 99 days does not fit its two positions.
    b.Cedente.ResponEmissao = tbCliEmite;
    t1.setDataProtesto(t1.Vencimento().addDays(120));
    EXPECT_TRUE(mensagemDe([&] { teste::linhasDaRemessa(b, 400); }).contains(u"\"Instrucoes\""));
}

namespace {

// Here the numbers go out with eight digits and no control digits, and the reader returns eight as
// well, so this builder can be run again on titles that were already read. `pessoa` is the payer's
// kind: 1 for a person, and the tests pass 3 for neither person nor company.
QStringList retornoBanestes240(const TVORaBoleto& b, const QString& pessoa = QStringLiteral("1"))
{
    QString h = brancos(240);
    em(h, 1, QStringLiteral("02100000"));
    em(h, 18, QStringLiteral("206157250000116"));
    em(h, 59, QStringLiteral("000000123456"));
    em(h, 73, QStringLiteral("PADARIA SAO JOAO LTDA"));
    em(h, 143, QStringLiteral("225052024"));
    QString lote = brancos(240);
    em(lote, 1, QStringLiteral("02100011T01"));
    QStringList r {h, lote};
    for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        QString x = brancos(240);
        em(x, 1, QStringLiteral("0210001300001T 06"));
        em(x, 38, t.NossoNumero());
        em(x, 58, QStringLiteral("1") + padDireita(t.NumeroDocumento, 15) + data8(t.Vencimento()) + padEsquerda(centavos(t.ValorDocumento()), 15));
        em(x, 106, t.SeuNumero);
        em(x, 133, pessoa + QStringLiteral("  0090483926086") + t.Sacado().NomeSacado);
        // After the expense of 250 cents, column 214 holds the reason 03 and, six blanks later,
        // column 222 the value 02.
        em(x, 199, QStringLiteral("000000000000250") + QStringLiteral("03      02"));
        QString u = brancos(240);
        em(u, 1, QStringLiteral("0210001300002U 06"));
        em(u, 78, padEsquerda(centavos(t.ValorDocumento()), 15).repeated(2));
        em(u, 138, QStringLiteral("25052024"));
        r << x << u;
    }
    r << QStringLiteral("02100015") + brancos(232) << QStringLiteral("02199999") + brancos(232);
    return r;
}

} // namespace

TEST(Banestes, Retorno240)
{
    TVORaBoleto b;
    banestes(b);
    for (int n : {1, 2})
        teste::novoTitulo(b, n, QStringLiteral("11"));
    const QStringList ret = retornoBanestes240(b);
    b.NomeArqRetorno = QStringLiteral("ret.ret");
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        EXPECT_EQ(t.NossoNumero(), QStringLiteral("0000000%1").arg(i + 1));
        // The titles were sent in wallet 11, yet the file has the single digit 1, which is read as
        // 01. The wallet is not restored from the title that was sent.
        EXPECT_EQ(t.Carteira(), u"01");
        EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
        EXPECT_EQ(t.Sacado().Pessoa, pFisica);
        EXPECT_EQ(t.Sacado().CNPJCPF, u"90483926086");
        EXPECT_EQ(t.EspecieDoc, u"DM");
        EXPECT_EQ(t.MotivoRejeicaoComando, QStringList {QStringLiteral("03")});
        EXPECT_EQ(t.DescricaoMotivoRejeicaoComando, QStringList {QStringLiteral("NO PROPRIO BANCO")});
        EXPECT_EQ(t.ValorPago, t.ValorDocumento());
        EXPECT_EQ(t.DataOcorrencia, QDate(2024, 5, 25));
        // Two header lines come first and each title takes a T and a U, so the T lines are 3 and
        // 5, counted from 1.
        EXPECT_EQ(t.LinhaArquivo, 3 + 2 * i) << "the line of the title's segment T";
    }
    // A payer neither person nor company keeps the trimmed field.
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(retornoBanestes240(b, QStringLiteral("3")))), u"<sem erro>");
    EXPECT_EQ(b.ListadeBoletos[0].Sacado().Pessoa, pOutras);
    EXPECT_EQ(b.ListadeBoletos[0].Sacado().CNPJCPF, u"0090483926086");

    // From here the reader is called with lists of lines, so that damaged input reaches it without
    // being filtered on the way.
    TVORaBancoClass& k = b.Banco().BancoClass();
    EXPECT_EQ(mensagemDe([&] { k.LerRetorno240({}); }), u"ret.ret está vazio.");
    // Lines that are not 240 characters are no records: not even a header is checked.
    QStringList curtas = ret;
    em(curtas[0], 1, QStringLiteral("237"));
    // One character less makes 239. The wrong bank code was put in first on purpose: if the header
    // were still examined, the error for another bank would appear and the check below would fail.
    curtas[0].chop(1);
    EXPECT_EQ(mensagemDe([&] { k.LerRetorno240(curtas); }), u"<sem erro>");
    QStringList outro = ret;
    em(outro[0], 1, QStringLiteral("237"));
    EXPECT_EQ(mensagemDe([&] { k.LerRetorno240(outro); }), u"ret.ret não é um arquivo do Banestes");
    QStringList remessa = ret;
    // Column 9 of the lot header tells a return (T) from a remittance (R), which is otherwise
    // alike enough to pass the bank check.
    em(remessa[1], 9, QStringLiteral("R"));
    EXPECT_EQ(mensagemDe([&] { k.LerRetorno240(remessa); }), u"ret.ret não é um arquivo de retorno.");
    // A segment U before any T changes nothing.
    QStringList soU = ret;
    // Index 2 is the first title's T, so its U now follows the lot header with no title open. It
    // is passed over, and the second title's pair gives the one title counted.
    soU.removeAt(2);
    ASSERT_EQ(mensagemDe([&] { k.LerRetorno240(soU); }), u"<sem erro>");
    EXPECT_EQ(b.ListadeBoletos.Count(), 1);
    // These failures build on each other. The account stays wrong while the document is changed
    // too, and the message turns to the document, so that check comes before the account's. With
    // the payee read from the file both are replaced and the reading succeeds.
    b.Cedente.setConta(QStringLiteral("999"));
    EXPECT_EQ(mensagemDe([&] { k.LerRetorno240(ret); }), u"Conta do arquivo inválida.");
    b.Cedente.setCNPJCPF(QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(mensagemDe([&] { k.LerRetorno240(ret); }), u"CNPJ\\CPF do arquivo inválido.");
    b.LeCedenteRetorno = true;
    ASSERT_EQ(mensagemDe([&] { k.LerRetorno240(ret); }), u"<sem erro>");
    EXPECT_EQ(b.Cedente.Conta(), u"00000123456");
    EXPECT_EQ(b.Cedente.CNPJCPF(), u"06.157.250/0001-16");
}

TEST(Banestes, Retorno400)
{
    TVORaBoleto b;
    banestes(b);
    for (int n : {12345, 2})
        teste::novoTitulo(b, n, QStringLiteral("11"));
    QStringList nossos;
    for (int i = 0; i < 2; ++i)
        nossos << b.ListadeBoletos[i].NossoNumero();
    const QStringList ret = retornoEstadual400(b, "021", QStringLiteral("00000123456"), 319, QStringLiteral("03"));
    b.NomeArqRetorno = QStringLiteral("ret.ret");
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        EXPECT_EQ(t.NossoNumero(), nossos[i]);
        EXPECT_EQ(t.ValorPago, t.ValorDocumento());
        // Paid and received differ in this format: the expense of 2.50 is taken off what was
        // received and left in what was paid.
        EXPECT_EQ(t.ValorRecebido, t.ValorDocumento() - Currency::fromRaw(25000)); // less the collection expense
        // Five pairs are read from column 319. The first is 03 and the four blank ones become 00,
        // which count as codes but have no description.
        EXPECT_EQ(t.MotivoRejeicaoComando, (QStringList {QStringLiteral("03"), QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("00")}));
        EXPECT_EQ(t.DescricaoMotivoRejeicaoComando, QStringList {QStringLiteral("NO PROPRIO BANCO")});
        EXPECT_EQ(t.DataCredito, QDate(2024, 5, 25));
    }
    // An occurrence date of zeros leaves the dates alone.
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(retornoEstadual400(b, "021", QStringLiteral("00000123456"), 319, QString(), QStringLiteral("000000")))),
              u"<sem erro>");
    EXPECT_FALSE(b.ListadeBoletos[0].DataOcorrencia.isValid());
    EXPECT_FALSE(b.ListadeBoletos[0].DataBaixa.isValid());
    EXPECT_EQ(b.ListadeBoletos[0].MotivoRejeicaoComando, QStringList(5, QStringLiteral("00")));
    // A return of its header alone holds no titles: said so, never an index error.
    EXPECT_EQ(mensagemDe([&] { b.Banco().BancoClass().LerRetorno400({ret.first()}); }),
              u"O Arquivo de Retorno:\r\nret.ret\r\nnão tem registros de títulos.");
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe({ret.first()})),
              u"O Arquivo de Retorno:\r\nret.ret\r\nnão tem registros de títulos.");
}

TEST(Banestes, CodigosDeRemessaOcorrenciasEMotivos)
{
    TVORaBoleto b;
    banestes(b);
    TVORaBanco& k = b.Banco();
    // Each row gives a type and its code in CNAB 240 and in CNAB 400. A discount is 07 in one and
    // 12 in the other, so using the wrong layout would send the bank a different instruction
    // without any error.
    const std::tuple<TVORaTipoOcorrencia, const char*, const char*> remessa[] = {
        {toRemessaRegistrar, "01", "01"},
        {toRemessaAlterarUsoEmpresa, "01", "07"},
        {toRemessaConcederDesconto, "07", "12"},
        {toRemessaCancelarInstrucaoProtestoBaixa, "10", "20"},
        {toRemessaPedidoDesagendamentoDebietoAutom, "35", "01"},
    };
    for (const auto& [tipo, c240, c400] : remessa) {
        // The names `c240` and `c400` in this loop are the expected codes from the row and hide
        // the layouts of the same name, so the layouts need their namespace in front. The layout
        // must be set before each question, since it decides the code.
        b.LayoutRemessa = bancos::c240;
        EXPECT_EQ(k.TipoOcorrenciaToCodRemessa(tipo), QLatin1StringView(c240));
        b.LayoutRemessa = bancos::c400;
        EXPECT_EQ(k.TipoOcorrenciaToCodRemessa(tipo), QLatin1StringView(c400));
    }
    teste::conferirOcorrencias(b, "estaduais", "Banestes.CodigosDeRemessaOcorrenciasEMotivos");
    teste::conferirMotivos(b, "estaduais", "Banestes.CodigosDeRemessaOcorrenciasEMotivos");
}

// ---------------------------------------------------------------- fuzzing seeds

// A seed per reader, set up as the fuzzer sets up the engine from its first byte (here: payee
// read from the file), so the fuzzer starts deep inside each reader. QUOREL_REGRAVAR_REFERENCIAS
// writes them again from the returns these tests build.
TEST(BancosEstaduais, SementesDoFuzzSaoLidas)
{
    // `retorno` builds the file from the titles of the object it is given and is called only when
    // the seeds are being rewritten; otherwise the stored file is what gets tested.
    struct Semente {
        const char* arquivo;
        TVORaTipoCobranca banco;
        std::function<QStringList(TVORaBoleto&)> retorno;
    };
    // The rows ask for refusals with reasons, a settlement with its channel and a segment W, so
    // that the stored files take the readers into those branches as well.
    const Semente sementes[] = {
        {"banrisul240.ret", cobBanrisul, [](TVORaBoleto& b) { return retornoBanrisul240(b, QStringLiteral("03"), QStringLiteral("0809")); }},
        {"banrisul400.ret", cobBanrisul, [](TVORaBoleto& b) { return retornoBanrisul400(b, QStringLiteral("03"), QStringLiteral("01  45")); }},
        {"banese240.ret", cobBanese, [](TVORaBoleto& b) { return retornoBanese240(b, QStringLiteral("06"), QStringLiteral("0401"), QStringLiteral("09")); }},
        {"banese400.ret", cobBanese, [](TVORaBoleto& b) { return retornoEstadual400(b, "047", QStringLiteral("  001234567"), 378, QStringLiteral("0809")); }},
        {"banestes240.ret", cobBanestes, [](TVORaBoleto& b) { return retornoBanestes240(b); }},
        {"banestes400.ret", cobBanestes, [](TVORaBoleto& b) { return retornoEstadual400(b, "021", QStringLiteral("00000123456"), 319, QStringLiteral("03")); }},
    };
    for (const Semente& s : sementes) {
        const QString caminho = caminhoFonte(u"/fuzz/sementes/cnab/") + QLatin1StringView(s.arquivo);
        if (qEnvironmentVariableIsSet("QUOREL_REGRAVAR_REFERENCIAS")) {
            TVORaBoleto b;
            s.banco == cobBanrisul ? banrisul(b) : s.banco == cobBanese ? banese(b)
                                                                        : banestes(b);
            // Three titles are written because the reading below counts three. Changing the number
            // here means changing it there and rewriting the stored files.
            for (int n : {1, 2, 3})
                teste::novoTitulo(b, n, s.banco == cobBanrisul ? QStringLiteral("1") : QStringLiteral("01"));
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The first byte is not part of the return. Its lowest bit, set here, becomes
            // `LeCedenteRetorno` when the seed is read. The file object goes out of scope with
            // this block, which closes it and writes out its data before the same path is opened
            // for reading.
            f.write(QByteArray(1, '\x01') + teste::arquivoDe(s.retorno(b)));
        }
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << s.arquivo;
        const QByteArray semente = f.readAll();
        TVORaBoleto b;
        // The object starts as another bank with an unrelated agency and account. The reading can
        // succeed only if the bank and the payee are taken from the file, which the check of the
        // type afterwards confirms.
        b.Banco().setTipoCobranca(cobBancoDoBrasil);
        b.LeCedenteRetorno = (semente.at(0) & 1) != 0;
        b.Cedente.setAgencia(QStringLiteral("1234"));
        b.Cedente.setConta(QStringLiteral("98765"));
        // The set-up byte is skipped, so the reader sees the header from its first column; leaving
        // it in would shift the first line by one.
        EXPECT_EQ(teste::lerRetorno(b, semente.mid(1)), u"<sem erro>") << s.arquivo;
        EXPECT_EQ(b.Banco().TipoCobranca(), s.banco) << s.arquivo;
        EXPECT_EQ(b.ListadeBoletos.Count(), 3) << s.arquivo;
    }
}
