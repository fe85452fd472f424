/*
 * Checks the Banco da Amazônia rules for our number, bar code, file name, CNAB 240 remittance, and
 * the CNAB 240 and CNAB 400 returns. The agreement and the wallet decide how wide our number is,
 * and that width runs through nearly everything here, so configurarAmazonia has to run before
 * titulo creates a title. CNAB 240 returns are built from a remittance the test has just written,
 * and CNAB 400 returns from literal entries, because this bank has no CNAB 400 remittance. Reading
 * a return replaces the title list, so tests copy the numbers they need beforehand or create the
 * titles again. The last tests set the same files against independent tables and read the fuzzing
 * seeds.
 */
#include "finance/banks/bancoamazonia.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "testsupport/juizes.h"
#include "apoio.h"

#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::bancos;
using teste::falhaDaRemessa;
using teste::linhaCom;
using teste::mensagemDe;
using teste::semFim;

namespace {

// The default agreement has four characters, which gives wallet 002 a 16-digit number. Changing
// the agreement later does not resize titles that already exist; their numbers have to be set
// again.
void configurarAmazonia(TVORaBoleto& b, const char* convenio = "1234", TVORaLayoutRemessa layout = c240)
{
    TVORaCedente& c = teste::configurarCedente(b, cobBancoDaAmazonia, "123", "4", "0012345", "6");
    c.Convenio = QLatin1StringView(convenio).toString();
    c.CodigoCedente = QStringLiteral("123");
    b.LayoutRemessa = layout;
}

// Gives access to members that only this bank's class has. The cast is to a reference, so it
// throws std::bad_cast if the factory built another class.
TVORaBancoAmazonia& amazonia(TVORaBoleto& b) { return dynamic_cast<TVORaBancoAmazonia&>(b.Banco().BancoClass()); }

TVORaTitulo& titulo(TVORaBoleto& b, int n, const char* carteira = "002")
{
    return teste::novoTitulo(b, n, QLatin1StringView(carteira).toString());
}

// The 5 is the file's sequence number, which the generic tables later find in the header.
QStringList remessa(TVORaBoleto& b) { return teste::linhasDaRemessa(b, 240, 5); }

// The bank's CNAB 240 return for our remittance: segments T and U of each title, our number as
// the title holds it (without the check digit), at position `posNosso`.
QByteArray retorno240De(TVORaBoleto& b, const QStringList& rem, const char* ocorrencia, int posNosso = 38,
                        const char* cnpj = "06157250000116")
{
    // The titles are taken from the list of b, so it must still hold those of the remittance in
    // the same order. Build the return before reading one, since reading replaces the list.
    QStringList r;
    // The file header. Position 143 holds the return mark 2 followed by the date 25/05/2024, and
    // 158 holds file number 77; both values are checked after the reading.
    r.append(linhaCom(240, {{1, QStringLiteral("00300000")}, {18, QStringLiteral("2")}, {19, QLatin1StringView(cnpj).toString()}, {33, QStringLiteral("00000000000000001234")}, {53, QStringLiteral("00123")}, {58, QStringLiteral("4")}, {59, QStringLiteral("000000012345")}, {71, QStringLiteral("6")}, {73, QStringLiteral("PADARIA SAO JOAO LTDA")}, {143, QStringLiteral("225052024")}, {158, QStringLiteral("000077")}}));
    r.append(linhaCom(240, {{1, QStringLiteral("00300011T")}}));
    const LayoutRegistro& p = TVORaBancoAmazonia::LayoutSegmentoP();
    int n = 0;
    for (const QString& l : rem) {
        // Only segment P carries the fields echoed below, and there is one for each title, so n
        // counts titles and not lines.
        if (l.mid(13, 1) != u"P")
            continue;
        const TVORaTitulo& t = b.ListadeBoletos[n];
        // Each title takes two numbers in the lot: title 0 has T as 00001 and U as 00002, title 1
        // has 00003 and 00004.
        const QString seq = QStringLiteral("%1").arg(2 * n + 1, 5, 10, QLatin1Char('0'));
        // Carteira, dates and amounts are copied from segment P, so a return always agrees with
        // its remittance. The fee 350 means 3.50, and "0233" holds two reasons, 02 and 33.
        r.append(linhaCom(240, {{1, QStringLiteral("00300013") + seq + QStringLiteral("T ")}, {16, QLatin1StringView(ocorrencia).toString()}, {posNosso, t.NossoNumero()}, {58, p.ler(l, "Carteira").toString()}, {59, p.ler(l, "NumeroDocumento").toString()}, {74, p.ler(l, "Vencimento").toString()}, {82, p.ler(l, "Valor").toString()}, {106, p.ler(l, "SeuNumero").toString()}, {199, QStringLiteral("000000000000350")}, {214, QStringLiteral("0233          ")}}));
        // The amount at 18 is 1.50 of interest. The paid amount is the title's own value, and the
        // two dates at 138 are the occurrence, 25/05/2024, and the credit, 27/05/2024.
        r.append(linhaCom(240, {{1, QStringLiteral("00300013") + QStringLiteral("%1").arg(2 * n + 2, 5, 10, QLatin1Char('0')) + QStringLiteral("U ")}, {16, QLatin1StringView(ocorrencia).toString()}, {18, QStringLiteral("000000000000150")}, {78, p.ler(l, "Valor").toString()}, {138, QStringLiteral("2505202427052024")}}));
        ++n;
    }
    r.append(linhaCom(240, {{1, QStringLiteral("00300015")}}));
    r.append(linhaCom(240, {{1, QStringLiteral("00399999")}}));
    return teste::arquivoDe(r);
}

// A CNAB 400 return: header and one detail per entry (first character, occurrence, reason field).
struct Detalhe400 {
    const char* tipo;
    const char* ocorrencia;
    const char* motivo;
};

QByteArray retorno400(bool pos7, const std::vector<Detalhe400>& detalhes, const char* carteira = "01")
{
    // pos7 selects the form for a seven-character agreement. It moves the agreement in the header
    // from 41 to 150, our number from 63 to 71 and the reason from 81 to 87, and shortens the
    // number from eleven digits to ten.
    QStringList r;
    r.append(linhaCom(400, {{1, QStringLiteral("02RETORNO01COBRANCA")}, {27, QStringLiteral("0123")}, {31, QStringLiteral("4")}, {32, QStringLiteral("0012345")}, {40, QStringLiteral("6")}, {41, pos7 ? QString() : QStringLiteral("123456")}, {47, QStringLiteral("PADARIA SAO JOAO LTDA")}, {77, QStringLiteral("003")}, {95, QStringLiteral("250524")}, {101, QStringLiteral("0000031")}, {150, pos7 ? QStringLiteral("1234567") : QString()}}));
    int n = 0;
    for (const Detalhe400& d : detalhes) {
        ++n;
        // Details are numbered from 1 whatever their first character, so a line the reader skips
        // still uses up a number.
        const QString nn = QStringLiteral("%1").arg(n, pos7 ? 10 : 11, 10, QLatin1Char('0'));
        // Amounts are in cents: 12345 is 123.45 and the fee 250 is 2.50. The credit date at 176 is
        // 27/05/2024.
        r.append(linhaCom(400, {{1, QLatin1StringView(d.tipo).toString()}, {pos7 ? 39 : 38, QStringLiteral("REC%1").arg(n)}, {pos7 ? 71 : 63, nn}, {pos7 ? 87 : 81, QLatin1StringView(d.motivo).toString()}, {107, QLatin1StringView(carteira).toString()}, {109, QLatin1StringView(d.ocorrencia).toString()}, {111, QStringLiteral("250524")}, {117, QStringLiteral("NF%1").arg(n)}, {147, QStringLiteral("100624")}, {153, QStringLiteral("0000000012345")}, {176, QStringLiteral("270524")}, {182, QStringLiteral("0000250")}, {254, QStringLiteral("0000000012345")}}));
    }
    // Adds the closing line. The reader never takes the last line for a detail, so without it the
    // last entry would be lost.
    teste::fecharRetorno400(r);
    return teste::arquivoDe(r);
}

} // namespace

TEST(BancoDaAmazonia, FabricaLarguraDigitoECaixas)
{
    TVORaBoleto b;
    configurarAmazonia(b);

    struct Largura {
        const char* convenio;
        const char* carteira;
        int largura;
    };
    // Blanks around the agreement do not count, so "  1234  " gives 16 just as "1234" does. With
    // six characters the wallet decides: 10 places for 002 and 20 for 001.
    for (const Largura& c : {Largura {"1234", "002", 16}, Largura {"  1234  ", "002", 16}, Largura {"123456", "002", 10},
                             Largura {"123456", "001", 20}, Largura {"1", "1", 20}}) {
        b.Cedente.Convenio = QLatin1StringView(c.convenio).toString();
        TVORaTitulo& t = titulo(b, 1, c.carteira);
        EXPECT_EQ(t.NossoNumero().size(), c.largura) << c.convenio << " " << c.carteira;
    }
    b.Cedente.Convenio.clear();
    // Without an agreement there is no width to fill the number to, so creating the title already
    // stops.
    EXPECT_EQ(mensagemDe([&] { titulo(b, 1); }),
              QStringLiteral("Banco da Amazonia requer que o número do convênio seja informado."));

    b.Cedente.Convenio = QStringLiteral("1234");
    TVORaTitulo& t = titulo(b, 42);
    EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), u"0") << "the first eleven of sixteen digits are zeros";
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"0000000000000042.0");
    b.Cedente.Convenio = QStringLiteral("123456");
    // The title was made at width 16. Setting the number again fills it to the ten places of the
    // new agreement.
    t.setNossoNumero(QStringLiteral("42"));
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"0000000042") << "no digit shown beyond four characters";

    // Remainders: 0 gives 0, 1 gives X, any other R gives 11 - R; wallet 001 weighs the number
    // as typed, filled with blanks on the right.
    EXPECT_EQ(TVORaBancoAmazonia::Modulo11BB(QStringLiteral("10000000000")), u"7");
    // The blank and the letter add nothing to the sum, and neither stops the calculation.
    EXPECT_EQ(TVORaBancoAmazonia::Modulo11BB(QStringLiteral("1 A")), u"7");
    // The first eleven characters of the number at the current width are weighed.
    b.Cedente.Convenio = QStringLiteral("1234");
    struct Digito {
        const char* carteira;
        const char* nn;
        const char* digito;
    };
    // The first three rows agree with a weight of 7 on the first digit. 1 leaves 7 and gives 11 -
    // 7 = 4; 8 makes 56, leaves 1 and gives X; 2 makes 14, leaves 3 and gives 8. In the fourth row
    // the nines stand after the eleventh place, so they do not count.
    for (const Digito& d : {Digito {"002", "1000000000000000", "4"}, Digito {"002", "8000000000000000", "X"},
                            Digito {"002", "2000000000000000", "8"}, Digito {"002", "0000000000099999", "0"},
                            Digito {"001", "12345678901234567890", "1"}}) {
        TVORaTitulo& x = titulo(b, 1, d.carteira);
        x.setNossoNumero(QLatin1StringView(d.nn).toString());
        EXPECT_EQ(b.Banco().CalcularDigitoVerificador(x), QLatin1StringView(d.digito)) << d.nn;
    }
    TVORaTitulo& avulso = titulo(b, 1, "001");
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(avulso), u"00000000000000000001") << "wallet 001 shows no digit";

    b.Cedente.setConta(QStringLiteral("0001234"));
    b.Cedente.ContaDigito = QStringLiteral("5");
    // The account is printed without its leading zeros: 0001234 becomes 1234.
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"123-4 / 1234-5");
}

TEST(BancoDaAmazonia, CodigoDeBarrasEALarguraDepoisDeUmRetorno)
{
    TVORaBoleto b;
    configurarAmazonia(b);
    TVORaTitulo& t = titulo(b, 42);
    // The due date is part of the bar code, so it is fixed here and repeated below wherever two
    // codes are compared.
    t.setVencimento(QDate(2025, 3, 10));
    const QString cb = b.Banco().MontarCodigoBarras(t);
    ASSERT_EQ(cb.size(), 44);
    EXPECT_EQ(cb.mid(19), u"1234123400000000000000428") << "agency, its digit, agreement, 16-digit number, 8";
    TVORaTitulo& avulso = titulo(b, 7654321, "001");
    avulso.setVencimento(QDate(2025, 3, 10));
    // Wallet 001 has a free field of its own: agency and digit 1234, the number 7654321 without
    // its zeros, the due date as 100325 and eight zeros.
    EXPECT_EQ(b.Banco().MontarCodigoBarras(avulso).mid(19), u"1234765432110032500000000");

    // Reading a return leaves the width the payee's titles have: the bar code is the same after.
    const QStringList rem = remessa(b);
    // The titles of b are still the ones in rem at this point, which retorno240De relies on.
    ASSERT_EQ(teste::lerRetorno(b, retorno240De(b, rem, "06")), u"<sem erro>");
    EXPECT_EQ(b.Banco().TamanhoMaximoNossoNum(), 16);
    TVORaTitulo& depois = titulo(b, 42);
    depois.setVencimento(QDate(2025, 3, 10));
    EXPECT_EQ(b.Banco().MontarCodigoBarras(depois), cb);
    configurarAmazonia(b, "123456", c400);
    ASSERT_EQ(teste::lerRetorno(b, retorno400(false, {{"1", "02", "00"}})), u"<sem erro>");
    // The six-character agreement alone would give 10, and the reader fills numbers to 20. The 16
    // is the width left by the last title created, put back after the reading.
    EXPECT_EQ(b.Banco().TamanhoMaximoNossoNum(), 16);
}

TEST(BancoDaAmazonia, NomeDoArquivoDeRemessa)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TVORaBoleto b;
    configurarAmazonia(b);
    b.DataHoraGeracao = QDateTime(QDate(2025, 3, 5), QTime(9, 0));
    b.DirArqRemessa = dir.path();
    // The name joins the date 20250305, the payee's code filled with zeros to ten places and the
    // layout. The hour takes no part.
    const QString esperado = dir.path() + QStringLiteral("/VAN_AMZ202503050000000123_CNAB240REM");
    EXPECT_EQ(b.Banco().BancoClass().CalcularNomeArquivoRemessa(), esperado + QStringLiteral(".001"));
    // The empty file left on disk makes .001 taken, so the next name has to move on to .002.
    QFile(esperado + QStringLiteral(".001")).open(QIODevice::WriteOnly);
    EXPECT_EQ(b.Banco().BancoClass().CalcularNomeArquivoRemessa(), esperado + QStringLiteral(".002"));
    b.LayoutRemessa = c400;
    // A code longer than ten characters keeps its first ten: 123456789012 gives 1234567890.
    b.Cedente.CodigoCedente = QStringLiteral("123456789012");
    EXPECT_EQ(b.Banco().BancoClass().CalcularNomeArquivoRemessa(),
              dir.path() + QStringLiteral("/VAN_AMZ202503051234567890_CNAB400REM.001"));
    // A name given by the caller is used as it stands, with neither date nor sequence, inside the
    // same directory.
    b.NomeArqRemessa = QStringLiteral("meu.rem");
    EXPECT_EQ(b.Banco().BancoClass().CalcularNomeArquivoRemessa(), dir.path() + QStringLiteral("/meu.rem"));
}

// The trailers count the lines written: 3N + 2 in the lot, 3N + 4 in the file.
TEST(BancoDaAmazonia, Cnab240SegmentosETrailers)
{
    for (int n : {1, 2, 5}) {
        TVORaBoleto b;
        configurarAmazonia(b);
        for (int i = 1; i <= n; ++i)
            titulo(b, i);
        const QStringList l = remessa(b);
        // The four extra lines are the header and trailer of the file and of the lot. Two titles
        // therefore give ten lines, eight of them in the lot.
        ASSERT_EQ(l.size(), 3 * n + 4);
        for (int i = 0; i < 3 * n; ++i) {
            // The count runs through the segments of the whole lot and does not restart at each
            // title, so the second title's P is number 4.
            EXPECT_EQ(l[2 + i].mid(8, 5).toInt(), i + 1);
            EXPECT_EQ(l[2 + i].mid(13, 1), QString(QLatin1Char("PQR"[i % 3])));
        }
        EXPECT_EQ(l[l.size() - 2].mid(17, 6).toInt(), 3 * n + 2) << n;
        EXPECT_EQ(l.last().mid(23, 6).toInt(), 3 * n + 4) << n;
        EXPECT_EQ(remessa(b)[2].mid(8, 5), u"00001") << "a second file numbers afresh";
    }
}

TEST(BancoDaAmazonia, Cnab240CamposDoTitulo)
{
    TVORaBoleto b;
    configurarAmazonia(b);
    TVORaTitulo& semDesconto = titulo(b, 42);
    semDesconto.EspecieDoc = QStringLiteral("DM");
    // The distance from the due date also chooses the protest code: three days write code 2 with
    // 03, and ten days write code 1 with 10.
    semDesconto.setDataProtesto(semDesconto.Vencimento().addDays(3));
    TVORaTitulo& comDesconto = titulo(b, 2);
    comDesconto.ValorDesconto = Currency::fromInt(10);
    comDesconto.setDataProtesto(comDesconto.Vencimento().addDays(10));
    comDesconto.Sacado().NomeSacado = QStringLiteral("Ana");
    comDesconto.Sacado().Pessoa = pJuridica;
    TVORaTitulo& avulso = titulo(b, 7654321, "001");
    avulso.PercentualMulta = 2;
    avulso.ValorMoraJuros = Currency::fromInt(1);
    avulso.DataMoraJuros = avulso.Vencimento().addDays(1);
    avulso.DataBaixa = avulso.Vencimento().addDays(40);

    // After the two headers each title has three lines, so the segments P are at 2, 5 and 8, each
    // followed by its Q and R.
    const QStringList l = remessa(b);
    const LayoutRegistro& p = TVORaBancoAmazonia::LayoutSegmentoP();
    const LayoutRegistro& q = TVORaBancoAmazonia::LayoutSegmentoQ();
    const LayoutRegistro& r = TVORaBancoAmazonia::LayoutSegmentoR();
    EXPECT_EQ(p.ler(l[2], "NossoNumero"), u"420                 ") << "leading zeros out, the check digit after";
    EXPECT_EQ(p.ler(l[2], "Carteira"), u"2");
    EXPECT_EQ(p.ler(l[2], "Especie"), u"02");
    EXPECT_EQ(semDesconto.EspecieDoc, u"02") << "the bank's code stays in the title";
    // With no discount, the code, the eight-digit date and the fifteen-digit amount are all zeros
    // and not blanks.
    EXPECT_EQ(QString(p.ler(l[2], "CodigoDesconto") + p.ler(l[2], "DataDesconto") + p.ler(l[2], "ValorDesconto")),
              u"000000000000000000000000");
    EXPECT_EQ(QString(p.ler(l[2], "CodigoProtesto") + p.ler(l[2], "DiasProtesto")), u"203");
    EXPECT_EQ(q.ler(l[3], "TipoSacado"), u"1");
    // Code 3, a date of zeros because the title has none, and 1000 cents for the discount of 10.
    EXPECT_EQ(QString(p.ler(l[5], "CodigoDesconto") + p.ler(l[5], "DataDesconto") + p.ler(l[5], "ValorDesconto")),
              u"300000000000000000001000");
    EXPECT_EQ(QString(p.ler(l[5], "CodigoProtesto") + p.ler(l[5], "DiasProtesto")), u"110");
    EXPECT_EQ(q.ler(l[6], "TipoSacado"), u"2");
    // The payer's name is aligned to the right in its 40 positions and keeps its own case.
    EXPECT_EQ(l[6].mid(33, 40), QString(37, u' ') + QStringLiteral("ANA").left(0) + QStringLiteral("Ana"));
    EXPECT_EQ(p.ler(l[8], "NossoNumero"), u"7654321             ") << "wallet 001: as typed, no digit";
    EXPECT_EQ(p.ler(l[8], "Carteira"), u"1");
    // Code 1 followed by the days in three places: a write-off 40 days after the due date gives
    // 1040.
    EXPECT_EQ(QString(p.ler(l[8], "CodigoBaixa") + p.ler(l[8], "DiasBaixa")), u"1040");
    // The fine is written as a percentage, code 2, and takes its date from the interest date. Its
    // two decimals make 2% read as 200.
    EXPECT_EQ(QString(r.ler(l[10], "CodigoMulta") + r.ler(l[10], "DataMulta")), u"2" + data8(avulso.DataMoraJuros));
    EXPECT_EQ(r.ler(l[10], "ValorMulta").toInt(), 200);
    EXPECT_EQ(l.last().mid(29, 6), u"      ") << "the file trailer's lot field is blank at width 16";
}

// What the layout has no code for stops the file, naming the value: a line one or two
// characters short would shift every field after it.
TEST(BancoDaAmazonia, Cnab240ValoresSemCodigoECnab400Recusado)
{
    TVORaBoleto b;
    configurarAmazonia(b);
    titulo(b, 1);
    b.Cedente.TipoInscricao = pOutras;
    EXPECT_EQ(falhaDaRemessa(b), QStringLiteral("Banco da Amazônia: o tipo de inscrição do cedente (Outras) não tem código "
                                                "no arquivo CNAB 240; informe pessoa física ou jurídica."));
    // Each refused value is replaced by a valid one before the next is tried, so every message has
    // a single cause.
    b.Cedente.TipoInscricao = pFisica;
    b.Cedente.ResponEmissao = tbBancoPreEmite;
    EXPECT_EQ(falhaDaRemessa(b), QStringLiteral("Banco da Amazônia: a emissão do boleto \"pré-emitido pelo banco\" não tem "
                                                "código no arquivo CNAB 240 (título NF1)."));
    b.Cedente.ResponEmissao = tbBancoEmite;
    TVORaTitulo& doBanco = titulo(b, 0, "011");
    // titulo always sets a number, so it has to be emptied to stand for a title the bank will
    // number.
    doBanco.setNossoNumero(QString());
    const QStringList l = remessa(b);
    EXPECT_EQ(TVORaBancoAmazonia::LayoutSegmentoP().ler(l[5], "NossoNumero"), u"0                   ")
        << "the bank numbers the title";

    b.LayoutRemessa = c400;
    EXPECT_EQ(falhaDaRemessa(b), u"CNAB 400 não implementado.");
    // The lambda puts the layout back to CNAB 240 before the remittance is written. The reference
    // file therefore describes the payee as left above: an individual, slips issued by the bank,
    // and a second title with no number.
    teste::conferirReferencia(remessa([&]() -> TVORaBoleto& {
                                  b.LayoutRemessa = c240;
                                  return b;
                              }()),
                              "amazonia_cnab240.rem");
}

TEST(BancoDaAmazonia, Retorno240)
{
    TVORaBoleto b;
    configurarAmazonia(b);
    for (int n = 1; n <= 2; ++n)
        titulo(b, n * 7);
    // Copied now because reading replaces the titles these numbers are compared with.
    std::vector<QString> nossos {b.ListadeBoletos[0].NossoNumero(), b.ListadeBoletos[1].NossoNumero()};
    const QStringList rem = remessa(b);
    b.NomeArqRetorno = QStringLiteral("ret.txt");

    QStringList outro = semFim(retorno240De(b, rem, "06"));
    outro[0].replace(0, 3, QStringLiteral("237"));
    // Calls the bank's reader directly, so the refusal tested is the reader's own.
    EXPECT_EQ(mensagemDe([&] { amazonia(b).LerRetorno240(outro); }),
              QStringLiteral("ret.txtnão é um arquivo de retorno do Banco da Amazônia"));
    EXPECT_EQ(teste::lerRetorno(b, retorno240De(b, rem, "06", 38, "11111111111111")), u"CNPJ\\CPF do arquivo inválido");

    for (int n = 1; n <= 2; ++n)
        titulo(b, n * 7); // the refused reading cleared the list
    QStringList linhas = semFim(retorno240De(b, rem, "03"));
    // A second segment U overwrites the first; a due date of zeros leaves none.
    linhas.insert(4, QString(linhas[3]).replace(17, 15, QStringLiteral("000000000000999")));
    linhas[2].replace(73, 8, QStringLiteral("00000000"));
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(linhas)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 2) << "lot header and trailer are no titles";
    const TVORaTitulo& t = b.ListadeBoletos[0];
    EXPECT_EQ(t.NossoNumero(), nossos[0]);
    EXPECT_EQ(t.Carteira(), u"002");
    EXPECT_FALSE(t.Vencimento().isValid());
    // Currency keeps four decimals, so 9.99 is 99900 in raw form.
    EXPECT_EQ(t.ValorMoraJuros, Currency::fromRaw(99900));
    EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoRegistroRecusado);
    EXPECT_EQ(t.MotivoRejeicaoComando, QStringList({QStringLiteral("02"), QStringLiteral("33")}));
    // Each reason still gets an entry, even an empty one, which keeps codes and descriptions in
    // step.
    EXPECT_EQ(t.DescricaoMotivoRejeicaoComando, QStringList({QString(), QString()}))
        << "the bank lists no reasons under a refused entry";
    const TVORaTitulo& t2 = b.ListadeBoletos[1];
    EXPECT_EQ(t2.NossoNumero(), nossos[1]);
    EXPECT_EQ(t2.ValorRecebido, t2.ValorDocumento());
    EXPECT_EQ(t2.DataOcorrencia, QDate(2024, 5, 25));
    EXPECT_EQ(t2.DataCredito, QDate(2024, 5, 27));
    EXPECT_EQ(t2.ValorDespesaCobranca, Currency::fromRaw(35000));
    EXPECT_EQ(b.NumeroArquivo, 77);
    EXPECT_EQ(b.DataArquivo, QDate(2024, 5, 25));

    // A six-character agreement reads the our number from 44.
    b.Cedente.Convenio = QStringLiteral("123456");
    // The old titles hold 16-digit numbers, so they are created again at the ten digits of the new
    // agreement. Sixteen digits from 38 and ten from 44 both end at position 53.
    b.ListadeBoletos.Clear();
    for (int n = 1; n <= 2; ++n)
        titulo(b, n * 7);
    ASSERT_EQ(teste::lerRetorno(b, retorno240De(b, remessa(b), "06", 44)), u"<sem erro>");
    EXPECT_EQ(b.ListadeBoletos[0].NossoNumero(), u"0000000007");
}

TEST(BancoDaAmazonia, Retorno400AsDuasFormas)
{
    {
        TVORaBoleto b;
        configurarAmazonia(b, "123456", c400);
        ASSERT_EQ(teste::lerRetorno(b, retorno400(false, {{"1", "06", "  "}, {"7", "02", "00"}, {"1", "02", "00"}})),
                  u"<sem erro>");
        ASSERT_EQ(b.ListadeBoletos.Count(), 2) << "lines 7 are not details in this form";
        const TVORaTitulo& pago = b.ListadeBoletos[0];
        // This form keeps the settlement code without its zero, "6", while the seven-character
        // form below keeps "06".
        EXPECT_EQ(pago.CodigoLiquidacao, u"6");
        EXPECT_EQ(pago.CodigoLiquidacaoDescricao, u"06-Liquidação Normal");
        EXPECT_TRUE(pago.MotivoRejeicaoComando.isEmpty()) << "a blank reason is none";
        // The eleven digits of the file are filled to 20 places, whatever width the agreement
        // would give a title.
        EXPECT_EQ(pago.NossoNumero(), QStringLiteral("00000000001").right(20).rightJustified(20, u'0'));
        EXPECT_EQ(pago.SeuNumero.trimmed(), u"REC1");
        EXPECT_EQ(pago.DataCredito, QDate(2024, 5, 27));
        EXPECT_EQ(pago.ValorDespesaCobranca, Currency::fromRaw(25000));
        const TVORaTitulo& confirmado = b.ListadeBoletos[1];
        EXPECT_EQ(confirmado.MotivoRejeicaoComando, QStringList({QStringLiteral("00")}));
        EXPECT_EQ(confirmado.DescricaoMotivoRejeicaoComando, QStringList({QStringLiteral("00-Por meio magnético")}));
        EXPECT_EQ(b.NumeroArquivo, 31);

        const QString msg = teste::lerRetorno(b, retorno400(false, {{"1", "02", "00"}, {"1", "03", "A1"}}));
        EXPECT_TRUE(msg.startsWith(QStringLiteral("Linha 3 do arquivo de retorno, campo MotivoRejeicao (posições 81 a 82)")))
            << msg.toStdString();
        EXPECT_EQ(b.ListadeBoletos.Count(), 2) << "the titles read up to the stop stay";
    }
    // The agreement is trimmed before it is measured, so the blanks must not push the second case
    // into the other form.
    for (const char* convenio : {"1234567", " 1234567 "}) {
        TVORaBoleto b;
        configurarAmazonia(b, convenio, c400);
        // In this form both 7 and 1 open a detail, and each entry becomes a title.
        ASSERT_EQ(teste::lerRetorno(b, retorno400(true, {{"7", "06", "  "}, {"1", "05", "01"}}, "02")), u"<sem erro>");
        ASSERT_EQ(b.ListadeBoletos.Count(), 2) << convenio;
        EXPECT_EQ(b.ListadeBoletos[0].CodigoLiquidacao, u"06");
        EXPECT_EQ(b.ListadeBoletos[1].CodigoLiquidacao, u"05");
        EXPECT_EQ(b.ListadeBoletos[1].DescricaoMotivoRejeicaoComando,
                  QStringList({QStringLiteral("01-Liquidação normal")}));
        EXPECT_EQ(b.ListadeBoletos[0].NossoNumero(), u"0000000001");
    }
    // First and last lines are never details, whatever they begin with.
    TVORaBoleto b;
    configurarAmazonia(b, "123456", c400);
    b.LeCedenteRetorno = true;
    QStringList l = semFim(retorno400(false, {{"1", "02", "00"}}));
    // The closing line now looks like a detail, yet the count below stays at one.
    l.last().replace(0, 1, QStringLiteral("1"));
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(l)), u"<sem erro>");
    EXPECT_EQ(b.ListadeBoletos.Count(), 1);
    // With LeCedenteRetorno on, the payee's code comes from the header and replaces the 123 set by
    // configurarAmazonia.
    EXPECT_EQ(b.Cedente.CodigoCedente, u"123456");
    EXPECT_EQ(b.Cedente.Convenio, u"123456");
}

TEST(BancoDaAmazonia, TabelasDeOcorrenciasEMotivos)
{
    TVORaBoleto b;
    configurarAmazonia(b);
    TVORaBanco& k = b.Banco();
    teste::conferirOcorrencias(b, "amazonia", "BancoDaAmazonia.TabelasDeOcorrenciasEMotivos");
    // The description depends on the layout, so it is set here and not left to what the helper did
    // before.
    b.LayoutRemessa = c240;
    EXPECT_EQ(k.TipoOcorrenciaToDescricao(toRetornoLiquidadoPorConta), u"Ocorrência não identificada")
        << "an occurrence the layout does not report is never an entry confirmed";

    teste::conferirMotivos(b, "amazonia", "BancoDaAmazonia.TabelasDeOcorrenciasEMotivos");
}

// ---------------------------------------------------------------- independent judges

namespace {

// A field that is missing or is not text gives an empty string, so a wrong name shows up as a
// failed comparison and not as an error.
QString campo(const QJsonObject& o, const char* nome) { return o.value(QLatin1StringView(nome)).toString(); }

} // namespace

// The CNAB 240 remittance and the return read from it cut by the generic tables. (The bank writes
// its our number left-aligned among blanks where the generic table has digits, and the file
// trailer's lot count blank.)
TEST(BancoDaAmazonia, Cnab240ConfereComTabelasGenericas)
{
    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    TVORaBoleto b;
    configurarAmazonia(b);
    titulo(b, 1).PercentualMulta = 2;
    titulo(b, 2).ValorMoraJuros = Currency::fromInt(1);
    const QStringList l = remessa(b);
    // The list names fields treated apart from the generic tables, such as our number and the lot
    // count. They can still be read from the result, as the check of nosso_numero on the return
    // does.
    const auto r = teste::camposPelasTabelas(l, [](const QString& x) { return teste::tabelaGenerica240(x, "remessa"); },
                                             {QStringLiteral("nosso_numero"), QStringLiteral("uso_exclusivo_banco_01"),
                                              QStringLiteral("agencia_mais_cedente_dv"),
                                              QStringLiteral("qtde_lotes"), QStringLiteral("forma_lancamento"),
                                              QStringLiteral("codigo_convenio")});
    ASSERT_EQ(r.size(), 10u);
    EXPECT_EQ(campo(r[0], "codigo_banco"), u"003");
    EXPECT_EQ(campo(r[0], "numero_inscricao"), u"06157250000116");
    EXPECT_EQ(campo(r[0], "agencia"), u"00123");
    EXPECT_EQ(campo(r[0], "codigo_cedente"), u"000000012345");
    EXPECT_EQ(campo(r[0], "nome_banco").trimmed(), u"BANCO DA AMAZONIA");
    EXPECT_EQ(campo(r[0], "numero_sequencial_arquivo").toInt(), 5);
    EXPECT_EQ(campo(r[0], "uso_reservado_empresa").trimmed(), u"REMESSA-PRODUCAO");
    for (const std::size_t i : {2u, 5u}) {
        const TVORaTitulo& t = b.ListadeBoletos[i == 2 ? 0 : 1];
        EXPECT_EQ(campo(r[i], "numero_sequencial_lote").toInt(), static_cast<int>(i) - 1);
        EXPECT_EQ(campo(r[i], "vencimento"), t.Vencimento().toString(QStringLiteral("ddMMyyyy")));
        // The raw value has four decimals and the file has two, hence the division by 100.
        EXPECT_EQ(campo(r[i], "valor_titulo").toLongLong(), t.ValorDocumento().raw() / 100);
        EXPECT_EQ(campo(r[i], "uso_empresa").trimmed(), t.SeuNumero);
        EXPECT_EQ(campo(r[i], "codigo_carteira"), u"2");
        EXPECT_EQ(campo(r[i + 1], "sacado_numero_inscricao"), u"000090483926086");
        EXPECT_EQ(campo(r[i + 1], "cep").trimmed(), u"80010000");
    }
    EXPECT_EQ(campo(r[5], "codigo_juros_mora"), u"1");
    EXPECT_EQ(campo(r[4], "codigo_multa"), u"2");
    EXPECT_EQ(campo(r[4], "valor_multa").toInt(), 200);
    EXPECT_EQ(campo(r[8], "qtde_registro_lote").toInt(), 8);
    EXPECT_EQ(campo(r[9], "qtde_registros").toInt(), 10);

    // The return: the title is read back with the values the generic return tables find.
    const QStringList ret = semFim(retorno240De(b, l, "06"));
    const auto v = teste::camposPelasTabelas(ret, [](const QString& x) { return teste::tabelaGenerica240(x, "retorno"); },
                                             {QStringLiteral("nosso_numero"), QStringLiteral("agencia_mantenedora"),
                                              QStringLiteral("codigo_cedente"), QStringLiteral("numero_banco"),
                                              QStringLiteral("agencia_cobradora"), QStringLiteral("tipo_inscricao"),
                                              QStringLiteral("numero_inscricao"), QStringLiteral("valor_acrescimos"),
                                              QStringLiteral("valor_desconto"), QStringLiteral("valor_abatimento"),
                                              QStringLiteral("valor_iof"), QStringLiteral("valor_liquido"),
                                              QStringLiteral("valor_outras_despesas"), QStringLiteral("valor_outros_creditos"),
                                              QStringLiteral("ocorrencia_sacado_codigo"), QStringLiteral("ocorrencia_sacado_data"),
                                              QStringLiteral("ocorrencia_sacado_valor"), QStringLiteral("codigo_banco_correspondente"),
                                              QStringLiteral("nosso_numero_banco_correspondente"), QStringLiteral("codigo_moeda"),
                                              QStringLiteral("agencia_dv"), QStringLiteral("codigo_cedente_dv"),
                                              QStringLiteral("agencia_dv_mais_cedente_dv"), QStringLiteral("agencia_cobradora_dac"),
                                              QStringLiteral("codigo_convenio"), QStringLiteral("versao_layout_arquivo"),
                                              QStringLiteral("densidade_gravacao_arquivo"), QStringLiteral("hora_geracao"),
                                              QStringLiteral("codigo_remessa_retorno"), QStringLiteral("data_geracao"),
                                              QStringLiteral("versao_layout_lote"), QStringLiteral("data_credito"),
                                              QStringLiteral("numero_sequencial_arquivo"), QStringLiteral("qtde_registro_lote"),
                                              QStringLiteral("qtde_titulo_cobranca_simples"), QStringLiteral("valor_total_titulo_simples"),
                                              QStringLiteral("qtde_titulo_cobranca_caucionada"), QStringLiteral("valor_total_titulo_caucionada"),
                                              QStringLiteral("qtde_titulo_cobranca_descontada"), QStringLiteral("valor_total_titulo_descontada"),
                                              QStringLiteral("qtde_lotes"), QStringLiteral("qtde_registros"),
                                              QStringLiteral("codigo_inscricao"), QStringLiteral("agencia"),
                                              QStringLiteral("tipo_operacao"), QStringLiteral("tipo_servico"),
                                              QStringLiteral("forma_lancamento"), QStringLiteral("numero_sequencial_lote"),
                                              QStringLiteral("agencia_mais_cedente_dv"), QStringLiteral("uso_exclusivo_febraban_02"),
                                              QStringLiteral("uso_exclusivo_febraban_03")});
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        // A return has two lines for each title after the two headers, so T and U are at 2 and 3
        // for the first title and at 4 and 5 for the second.
        const QJsonObject& segT = v[static_cast<std::size_t>(2 + 2 * i)];
        const QJsonObject& segU = v[static_cast<std::size_t>(3 + 2 * i)];
        EXPECT_EQ(campo(segT, "codigo_movimento").toInt(), 6);
        // The generic field is wider than the 16 digits the bank writes, so the blanks around them
        // are removed before comparing.
        EXPECT_EQ(soDigitos(campo(segT, "nosso_numero")), t.NossoNumero());
        EXPECT_EQ(campo(segT, "valor_titulo").toLongLong(), t.ValorDocumento().raw() / 100);
        EXPECT_EQ(campo(segT, "data_vencimento"), t.Vencimento().toString(QStringLiteral("ddMMyyyy")));
        EXPECT_EQ(campo(segT, "uso_empresa").trimmed(), t.SeuNumero.trimmed());
        EXPECT_EQ(campo(segU, "valor_pago").toLongLong(), t.ValorRecebido.raw() / 100);
        EXPECT_EQ(campo(segU, "data_ocorrencia"), t.DataOcorrencia.toString(QStringLiteral("ddMMyyyy")));
    }
}

// The fuzzing seeds of these readers are files each reader takes whole, set up as the fuzzer sets
// up the engine from the first byte, so the fuzzer starts deep inside them.
TEST(BancoDaAmazonia, SementesDoFuzzDosLeitoresNovosSaoLidas)
{
    // If a reader changes and refuses one of these files, its seed has to be renewed too, or the
    // fuzzer would stop at the first checks.
    teste::conferirSementes({
        {"itau400.ret", cobItau, 3},
        {"itau240.ret", cobItau, 2},
        {"amazonia240.ret", cobBancoDaAmazonia, 2},
        {"amazonia400_pos6.ret", cobBancoDaAmazonia, 3},
        {"amazonia400_pos7.ret", cobBancoDaAmazonia, 3},
    });
}
