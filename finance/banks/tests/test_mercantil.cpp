/*
 * Drives the slip and CNAB 400 code of bank 389 through its public calls: our-number block, bar
 * code, remittance records and instruction codes, and last a return made from the bank's own
 * remittance. A helper fills the payee of a TVORaBoleto, titles are added to its list, and the
 * results are compared with fixed texts or, for a whole remittance, with a stored reference. The
 * payee comes first, because its agency, modality and code become part of the blocks and records.
 */
#include "finance/banks/bancomercantil.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "apoio.h"

using namespace quorel;
using namespace quorel::bancos;
using teste::mensagemDe;

namespace {

// Agency 1234 and payee code 12345 show up inside the expected texts of the tests below, so a
// change here changes those texts and the reference file too.
void configurarMercantil(TVORaBoleto& b)
{
    TVORaCedente& c = teste::configurarCedente(b, cobBancoMercantil, "1234", "5", "0012345", "6");
    c.CodigoCedente = QStringLiteral("12345");
}

// A dynamic_cast to a reference throws std::bad_cast when b holds another bank's class, so
// configurarMercantil has to run before this.
TVORaBancoMercantil& mercantil(TVORaBoleto& b) { return dynamic_cast<TVORaBancoMercantil&>(b.Banco().BancoClass()); }

TVORaTitulo& titulo(TVORaBoleto& b, int n) { return teste::novoTitulo(b, n, QStringLiteral("01")); }

} // namespace

TEST(BancoMercantil, FabricaNossoNumeroECodigoDeBarras)
{
    TVORaBoleto b;
    configurarMercantil(b);

    TVORaTitulo& t = titulo(b, 1);
    t.setNossoNumero(QStringLiteral("123456"));
    struct Caso {
        const char* modalidade;
        const char* bloco;
    };
    // A modality that is not two characters long is 22.
    for (const Caso& c : {Caso {"", "123422011234569"}, Caso {"123", "123422011234569"}, Caso {"1", "123422011234569"},
                          Caso {" 22 ", "123422011234569"}}) {
        b.Cedente.Modalidade = QLatin1StringView(c.modalidade).toString();
        // The block is agency 1234, modality 22, then 01, our number 123456 and check digit 9. The
        // 9 agrees with a modulo 11 sum over the fourteen digits before it, weights 2 to 9 from
        // the right: 145 leaves 2, and 11 - 2 = 9.
        EXPECT_EQ(mercantil(b).FormataNossoNumero(t), QLatin1StringView(c.bloco)) << c.modalidade;
    }
    b.Cedente.Modalidade = QStringLiteral("14");
    EXPECT_EQ(mercantil(b).FormataNossoNumero(t).mid(4, 2), u"14");
    // An empty modality brings 22 back, which the expected texts below rely on.
    b.Cedente.Modalidade.clear();
    EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), u"9");
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"22011234569");
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"1234-5/12345");

    // The payee code is filled on the right inside the bar code; a discount flags its last digit.
    const QString cb = b.Banco().MontarCodigoBarras(t);
    ASSERT_EQ(cb.size(), 44);
    EXPECT_EQ(cb.left(4), u"3899");
    // Twenty-five digits: the fifteen of the our-number block, 12345 filled with zeros to nine
    // (123450000) and the discount flag, 0 here and 2 once ValorDesconto is set.
    EXPECT_EQ(cb.mid(19), u"1234220112345691234500000");
    t.ValorDesconto = Currency::fromInt(1);
    EXPECT_EQ(b.Banco().MontarCodigoBarras(t).right(1), u"2");
    // 47 digits, three dots and four spaces make the 54 characters.
    EXPECT_EQ(b.Banco().MontarLinhaDigitavel(cb, &t).size(), 54);

    // A weighted sum whose remainder is 0 or 1 gives the digit 0.
    int zeros = 0;
    // Taking such a remainder from 11 would give 11 or 10, too long for one digit. Forty numbers
    // are tried so that at least one meets the case.
    for (int n = 1; n <= 40; ++n) {
        t.setNossoNumero(QString::number(n));
        const QString d = b.Banco().CalcularDigitoVerificador(t);
        ASSERT_EQ(d.size(), 1);
        zeros += d == u"0";
    }
    EXPECT_GT(zeros, 0);
    EXPECT_EQ(mensagemDe([&] { t.setNossoNumero(QStringLiteral("1234567")); }),
              QStringLiteral("Tamanho Máximo do Nosso Número é: 6"));
}

TEST(BancoMercantil, Cnab400Remessa)
{
    TVORaBoleto b;
    configurarMercantil(b);
    TVORaTitulo& t1 = titulo(b, 1);
    t1.PercentualMulta = 2.5;
    // A date set on purpose that must not reach the file: the record's DataMulta is expected to
    // follow the due date instead.
    t1.DataMulta = QDate(2024, 12, 31);
    t1.Instrucao1 = QStringLiteral("9");
    t1.Aceite = atSim;
    TVORaTitulo& t2 = titulo(b, 2);
    t2.OcorrenciaOriginal.Tipo = toRemessaCancelarInstrucaoProtesto;
    t2.Sacado().Pessoa = pJuridica;
    t2.Sacado().setAvalista(QStringLiteral("Avalista Ltda"));

    const QStringList l = teste::linhasDaRemessa(b, 400, 42);
    // Header, one record for each of the two titles, and trailer.
    ASSERT_EQ(l.size(), 4);
    const LayoutRegistro& h = TVORaBancoMercantil::LayoutHeader400();
    const LayoutRegistro& d = TVORaBancoMercantil::LayoutDetalhe400();
    EXPECT_EQ(h.ler(l[0], "NumeroRemessa"), u"00042");
    EXPECT_EQ(l[0].mid(76, 18), u"389BANCO MERCANTIL");
    EXPECT_EQ(l[0].mid(381, 8), u"01600   ");
    EXPECT_EQ(h.ler(l[0], "CNPJCPF"), u"006157250000116");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(l[i].right(6).toInt(), i + 1);
    EXPECT_EQ(l[3].left(1), u"9");

    // The fine is written in hundredths, so 2.5 per cent ends in 250. The second title has no fine
    // and gets sixteen zeros in the same place.
    EXPECT_EQ(l[1].mid(1, 16), u"0920000000000250");
    EXPECT_EQ(d.ler(l[1], "DataMulta"), data6(t1.Vencimento().addDays(1))) << "the day after the due date, always";
    // Here the payee code is filled with zeros on the left, unlike in the bar code, where the
    // zeros follow it.
    EXPECT_EQ(d.ler(l[1], "CodigoCedente"), u"000012345");
    EXPECT_EQ(d.ler(l[1], "NossoNumero"), mercantil(b).FormataNossoNumero(t1));
    EXPECT_EQ(d.ler(l[1], "Instrucao1"), u"09") << "instruction 9 is 09, never 90";
    EXPECT_EQ(d.ler(l[1], "Aceite"), u"S");
    EXPECT_EQ(d.ler(l[1], "Ocorrencia"), u"01");
    EXPECT_EQ(d.ler(l[1], "TipoSacado"), u"01");
    EXPECT_EQ(d.lerTrim(l[1], "Endereco"), u"RUA DAS FLORES100");
    // Currency keeps four decimals in its raw value, so dividing by 100 gives the cents that the
    // record holds.
    EXPECT_EQ(d.ler(l[1], "ValorTitulo").toLongLong(), t1.ValorDocumento().raw() / 100);
    EXPECT_EQ(l[2].mid(1, 16), u"0000000000000000");
    EXPECT_EQ(d.ler(l[2], "Ocorrencia"), u"19");
    EXPECT_EQ(d.ler(l[2], "TipoSacado"), u"02");
    EXPECT_EQ(d.lerTrim(l[2], "NomeAvalista"), u"AVALISTA LTDA");

    // An instruction that does not fit its two positions stops the file, naming the field.
    t2.Instrucao2 = QStringLiteral("123");
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    const QString msg = mensagemDe([&] { b.GerarRemessaStream(1, buf); });
    EXPECT_TRUE(msg.contains(QStringLiteral("\"Instrucao2\""))) << msg.toStdString();
    // The same b writes the reference file next, and with the long instruction still in place that
    // would be refused again.
    t2.Instrucao2.clear();

    teste::conferirReferencia(teste::linhasDaRemessa(b, 400, 42), "mercantil_cnab400.rem");
}

TEST(BancoMercantil, CodigosDeInstrucaoECnab240Recusado)
{
    struct Caso {
        TVORaTipoOcorrencia tipo;
        int codigo;
    };
    const Caso casos[] = {
        {toRemessaBaixar, 2},
        {toRemessaConcederAbatimento, 4},
        {toRemessaCancelarAbatimento, 5},
        {toRemessaAlterarVencimento, 6},
        {toRemessaAlterarNumeroControle, 8},
        {toRemessaProtestar, 9},
        {toRemessaCancelarInstrucaoProtestoBaixa, 18},
        {toRemessaCancelarInstrucaoProtesto, 19},
        {toRemessaOutrasOcorrencias, 31},
    };
    TVORaBoleto b;
    configurarMercantil(b);
    for (const Caso& c : casos) {
        // The number is padded to two digits, 2 becoming 02. Each pair is checked in both
        // directions, so a code changed on one side alone fails here.
        EXPECT_EQ(TVORaBancoMercantil::CodigoInstrucao(c.tipo), QStringLiteral("%1").arg(c.codigo, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(c.codigo), c.tipo);
    }
    // A type outside the table falls back to 01, and an unlisted number such as 7 falls back to
    // toRemessaRegistrar.
    EXPECT_EQ(TVORaBancoMercantil::CodigoInstrucao(toRemessaSustarProtesto), u"01");
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(7), toRemessaRegistrar);
    EXPECT_EQ(b.Banco().TipoOcorrenciaToCodRemessa(toRemessaBaixar), u"01") << "the engine's own view keeps the base";

    // The bank has no CNAB 240 layout: generic headers around empty lines are never written.
    titulo(b, 1);
    EXPECT_EQ(teste::recusaDaRemessa(b, c240), QStringLiteral("CNAB 240 não implementado para o banco Banco Mercantil (389)."));
}

// The bank's returns go through the engine's generic CNAB 400 reader: the answer to our remittance
// at that reader's positions (wallet at 022, the six digits of the number at 071) gives back the same
// titles. The bank's codes are not known here, so none of them reads as an entry confirmed.
TEST(BancoMercantil, Retorno400DaRemessaVoltaAosMesmosTitulos)
{
    TVORaBoleto b;
    configurarMercantil(b);
    for (int n = 1; n <= 3; ++n)
        titulo(b, n).setNossoNumero(QString::number(100 * n + 7));
    const QStringList rem = teste::linhasDaRemessa(b, 400, 42);
    QStringList ret = teste::retorno400De(rem, QStringLiteral("389"), QStringLiteral("12345"), QStringLiteral("02"));
    for (QString& l : ret)
        if (l.startsWith(u'1'))
            teste::gravarEm(l, 22, QStringLiteral("001") + teste::brancos(16)); // wallet; agency and account left blank
    // Noted before the reading, because lerRetorno works on the same b whose titles are compared
    // afterwards.
    const std::vector<teste::Enviado> enviados = teste::enviadosDe(b);
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    // A fatal failure inside a helper ends just the helper. The macro ends the test as well,
    // before the loop below indexes enviados by the list's count.
    ASSERT_NO_FATAL_FAILURE(teste::conferirDevolvidos(b, enviados, true));
    for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        EXPECT_EQ(t.Carteira(), u"01");
        EXPECT_EQ(t.NumeroDocumento.trimmed(), enviados[static_cast<std::size_t>(i)].documento);
        EXPECT_NE(t.OcorrenciaOriginal.Tipo, toRetornoRegistroConfirmado);
        EXPECT_TRUE(t.OcorrenciaOriginal.Descricao().isEmpty()) << t.OcorrenciaOriginal.Descricao().toStdString();
        // The title read back prints the same our-number box and bar-code block.
        EXPECT_EQ(mercantil(b).FormataNossoNumero(t), TVORaBancoMercantil::LayoutDetalhe400().ler(rem[i + 1], "NossoNumero"));
    }
}
