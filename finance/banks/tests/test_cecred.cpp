/*
 * Checks another bank's our number, bar code, CNAB 400 and CNAB 240 files and code tables. A small
 * helper sets up the payee, titles are added to the same slip object, and the generated lines are
 * compared with written-out values, reference files, independent validators and generic tables.
 * For the way back, the return builders cut a generated remittance by the bank's own field layout
 * and write its values at the reader's positions. Reading puts the returned titles in place of
 * those sent, so a test copies what it wants to compare beforehand.
 */
#include "finance/banks/bancocecred.h"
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

// Agency 0101-5, account 01234567-8, agreement 123456: the payee of the examples.
TVORaCedente& configurarCecred(TVORaBoleto& b, TVORaLayoutRemessa layout = c400)
{
    // The account is given with seven digits and kept with eight. Together with its digit it is
    // the number 12345678, which begins the our numbers below.
    TVORaCedente& c = teste::configurarCedente(b, cobBancoCECRED, "0101", "5", "1234567", "8");
    c.Convenio = QStringLiteral("123456");
    c.Modalidade = QStringLiteral("1");
    b.LayoutRemessa = layout;
    return c;
}

// The cast to a reference throws std::bad_cast when another bank's class is behind the slip
// object, so a wrong setup shows at once.
TVORaBancoCecred& cecred(TVORaBoleto& b) { return dynamic_cast<TVORaBancoCecred&>(b.Banco().BancoClass()); }

// n ends up as the sequence in the our number: titulo(b, 1) is formatted as 12345678000000001.
TVORaTitulo& titulo(TVORaBoleto& b, int n, const char* carteira = "01")
{
    return teste::novoTitulo(b, n, QLatin1StringView(carteira).toString());
}

// The bank's CNAB 400 return for our remittance: one detail a title with the occurrence and reason
// given, the title's own values at the positions the reader reads.
QByteArray retorno400De(const QStringList& rem, const char* ocorrencia, const char* motivo = "00")
{
    QStringList r;
    // Positions count from 1. Agency and account with their digits, at 27 to 40, are what the
    // reader compares with the payee. The 000042 at 41 is expected later both as payee code and as
    // file number, and the date at 95 as DataArquivo.
    r.append(linhaCom(400, {{1, QStringLiteral("02RETORNO01COBRANCA")}, {27, QStringLiteral("0101")}, {31, QStringLiteral("5")}, {32, QStringLiteral("01234567")}, {40, QStringLiteral("8")}, {41, QStringLiteral("000042")}, {47, QStringLiteral("PADARIA SAO JOAO LTDA")}, {77, QStringLiteral("085")}, {95, QStringLiteral("250524")}}));
    const LayoutRegistro& d = TVORaBancoCecred::LayoutDetalhe400();
    for (const QString& l : rem) {
        // The details of the remittance begin with 7; its header, its fine records beginning with
        // 5 and its trailer have no counterpart here.
        if (!l.startsWith(u'7'))
            continue;
        // The amount is written twice, after the due date and again at 306 as the sum received, so
        // ValorRecebido must equal ValorDocumento. The 0000250 at 182 is a charge of 2.50, and the
        // credit date stands at 176.
        r.append(linhaCom(400, {{1, QStringLiteral("7")}, {39, d.ler(l, "SeuNumero").toString()}, {64, d.ler(l, "NossoNumero").toString()}, {87, QLatin1StringView(motivo).toString()}, {107, d.ler(l, "Carteira").toString()}, {109, QLatin1StringView(ocorrencia).toString()}, {111, QStringLiteral("250524")}, {117, d.ler(l, "NumeroDocumento").toString()}, {147, d.ler(l, "Vencimento").toString() + d.ler(l, "Valor").toString()}, {176, QStringLiteral("270524")}, {182, QStringLiteral("0000250")}, {306, d.ler(l, "Valor").toString()}}));
        // The bank's message lines between details are no titles.
        r.append(linhaCom(400, {{1, QStringLiteral("5")}, {109, QStringLiteral("06")}}));
    }
    teste::fecharRetorno400(r);
    return teste::arquivoDe(r);
}

// The bank's CNAB 240 return for our remittance: segments T and U of each title.
QByteArray retorno240De(const QStringList& rem, const char* ocorrencia, const char* motivos = "")
{
    // The shared builder finds each title's fields in the remittance through the P layout passed
    // here. In the header the 2 at 143 marks a return and is followed by the date 25/05/2024;
    // 000077 at 158 is the file number.
    return teste::retorno240DaRemessa(rem, TVORaBancoCecred::LayoutSegmentoP(),
                                      linhaCom(240, {{1, QStringLiteral("08500000")}, {18, QStringLiteral("2")}, {19, QStringLiteral("06157250000116")}, {53, QStringLiteral("00101")}, {58, QStringLiteral("5")}, {59, QStringLiteral("000001234567")}, {71, QStringLiteral("8")}, {73, QStringLiteral("PADARIA SAO JOAO LTDA")}, {143, QStringLiteral("225052024")}, {158, QStringLiteral("000077")}}),
                                      ocorrencia, motivos);
}

} // namespace

// ---------------------------------------------------------------- identity, our number, slip

TEST(BancoCecred, FabricaNossoNumeroEDigito)
{
    TVORaBoleto b;
    configurarCecred(b);
    EXPECT_EQ(b.Banco().LocalPagamento(), u"Pagar preferencialmente nas cooperativas do Sistema Ailos.");
    EXPECT_EQ(b.Cedente.Conta(), u"01234567") << "a seven-digit account is kept at eight";

    // Sum mod 11 under weights 9 to 2 is the digit itself; 10 is written 1.
    struct Caso {
        int sequencia;
        const char* nossoNumero;
        // Null for a sequence whose digit is not checked.
        const char* digito;
    };
    // The account part 12345678 contributes 212 to the sum. Sequence 1 adds 9, and 221 leaves 1.
    // Sequence 2 adds 18, and 230 leaves 10, written as 1. Sequence 7 adds 63, and 275 leaves 0.
    // The digits 1 for sequences 1 and 2 therefore come about in different ways.
    for (const Caso& c : {Caso {1, "12345678000000001", "1"}, Caso {2, "12345678000000002", "1"},
                          Caso {7, "12345678000000007", "0"}, Caso {123456789, "12345678123456789", nullptr}}) {
        TVORaTitulo& t = titulo(b, c.sequencia);
        EXPECT_EQ(t.NossoNumero().size(), 17);
        EXPECT_EQ(cecred(b).FormataNossoNumero(t), QLatin1StringView(c.nossoNumero));
        EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), QLatin1StringView(c.nossoNumero)) << "printed without digit";
        if (c.digito) {
            EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), QLatin1StringView(c.digito)) << c.sequencia;
        }
    }
    // The titles made in the loop stay in the list, so index 0 is the one with sequence 1.
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(b.ListadeBoletos[0]), u"0101-5/01234567-8");

    // Without an account digit the our number takes the account alone.
    b.Cedente.ContaDigito.clear();
    // This bank does not insist on an account digit, so asking for it must not throw; the account
    // 01234567 then fills the eight places by itself.
    EXPECT_NO_THROW(b.Banco().BancoClass().EhObrigatorioContaDV());
    EXPECT_EQ(cecred(b).FormataNossoNumero(b.ListadeBoletos[0]), u"01234567000000001");

    // Seventeen for any wallet and agreement once the account is known; none before it.
    for (const char* carteira : {"", "01", "17"})
        EXPECT_EQ(b.Banco().CalcularTamMaximoNossoNumero(QLatin1StringView(carteira).toString(), QString(),
                                                         QStringLiteral("9999999")),
                  17);
    // The length of the our number depends on the account, so without one the creation of a title
    // already fails. That is why the lambda wraps titulo itself.
    b.Cedente.setConta(QString());
    EXPECT_EQ(mensagemDe([&] { titulo(b, 1); }), u"Banco Cecred requer que a Conta seja informada.");
}

// A value that does not fit its place in the our number is refused by name, never cut to fit:
// cut, two titles (or two payees) would share one number.
TEST(BancoCecred, NumerosQueNaoCabemSaoRecusados)
{
    // Each case spoils a sound title or payee in preparar and gives the whole message, so a change
    // of wording fails here too.
    struct Caso {
        std::function<void(TVORaBoleto&, TVORaTitulo&)> preparar;
        const char* mensagem;
    };
    // The sequence has nine places and the account with its digit eight. 1234567890 has ten
    // digits, and 12345678 with the digit 9 makes nine. ABCX holds no digit at all and gets a
    // message of its own. The message shows the long sequence padded to seventeen, as the title
    // stores it.
    const Caso casos[] = {
        {[](TVORaBoleto&, TVORaTitulo& t) { t.setNossoNumero(QStringLiteral("1234567890")); },
         "Banco Cecred: a sequência do Nosso Número do título NF1 \"00000001234567890\" passa de 9 dígitos e não cabe no "
         "Nosso Número."},
        {[](TVORaBoleto& b, TVORaTitulo&) {
        b.Cedente.setConta(QStringLiteral("12345678"));
        b.Cedente.ContaDigito = QStringLiteral("9");
         },
         "Banco Cecred: a conta com dígito do cedente \"123456789\" passa de 8 dígitos e não cabe no Nosso Número."},
        {[](TVORaBoleto& b, TVORaTitulo&) {
        b.Cedente.setConta(QStringLiteral("ABC"));
        b.Cedente.ContaDigito = QStringLiteral("X");
         },
         "Banco Cecred: a conta com dígito do cedente \"ABCX\" não tem dígitos."},
               {[](TVORaBoleto& b, TVORaTitulo&) { b.Cedente.Convenio = QStringLiteral("1234567"); }, "Banco Cecred: o convênio do cedente \"1234567\" passa de 6 dígitos e não cabe no código de barras."},
               };
    for (const Caso& c : casos) {
        for (TVORaLayoutRemessa layout : {c400, c240}) {
            TVORaBoleto b;
            configurarCecred(b, layout);
            // The title is created while the payee is still sound, because creating one already
            // needs the account; preparar does its damage afterwards.
            TVORaTitulo& t = titulo(b, 1);
            c.preparar(b, t);
            const QString esperado = QString::fromUtf8(c.mensagem);
            EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }), esperado);
            // The agreement is part of the bar code but not of the our number, so that case is
            // checked on the bar code alone. In the other cases the remittance and the check digit
            // depend on the same number and must give the same refusal.
            if (!esperado.contains(u"convênio")) {
                EXPECT_EQ(falhaDaRemessa(b), esperado) << layout;
                EXPECT_EQ(mensagemDe([&] { b.Banco().CalcularDigitoVerificador(t); }), esperado);
            }
        }
    }
}

// The free field is 6 digits of agreement, 8 of account with digit, 9 of sequence and 2 of wallet,
// 25 in all. Neither the agency nor the digit of the our number appears in it.
TEST(BancoCecred, CodigoDeBarrasCampoLivre)
{
    TVORaBoleto b;
    configurarCecred(b);
    TVORaTitulo& t = titulo(b, 1);
    t.setVencimento(QDate(2025, 3, 10));
    const QString cb = b.Banco().MontarCodigoBarras(t);
    ASSERT_EQ(cb.size(), 44);
    EXPECT_EQ(cb.left(3), u"085");
    EXPECT_EQ(cb.mid(19), u"1234561234567800000000101") << "agreement, account with digit, sequence, wallet";
    b.Cedente.Convenio.clear();
    EXPECT_EQ(b.Banco().MontarCodigoBarras(t).mid(19, 6), u"000000") << "no agreement: zeros";
}

// Every bar code and line through the slip validator, and the free field through a second
// implementation of bank 085. (The validator takes 0 for the check digit where the weighted sum
// leaves no remainder, and the interbank rule and the second implementation 1: the cases steer
// clear of that sum.)
TEST(BancoCecred, CodigosDeBarrasConferemComJuizes)
{
    // Both judges are needed, so the test stops here, before generating anything, when either is
    // absent.
    if (!teste::nodeCom("@mrmgomes/boleto-utils") || !teste::nodeCom("gerar-boletos"))
        QUOREL_JUIZ_AUSENTE() << "node ou os validadores de boleto independentes ausentes";
    TVORaBoleto b;
    configurarCecred(b);
    struct Caso {
        int sequencia;
        QDate vencimento;
        qint64 centavos;
        const char* carteira;
    };
    // The amounts include one cent and 9999999999 cents, the smallest and largest that the
    // ten-digit amount field of a bar code can show, and 987654321 fills all nine places of the
    // sequence. The last row gives the wallet with a single digit.
    const Caso casos[] = {{2, QDate(2023, 6, 10), 12345, "01"},
                          {7, QDate(2023, 12, 30), 1, "17"},
                          {987654321, QDate(2023, 1, 3), 9999999999, "11"},
                          {42, QDate(2023, 7, 3), 100000, "1"}};
    QStringList codigos, esperados;
    QByteArray entrada;
    for (const Caso& c : casos) {
        TVORaTitulo& t = titulo(b, c.sequencia, c.carteira);
        t.setVencimento(c.vencimento);
        // Cents times 100 gives raw ten-thousandths: 12345 becomes 1234500, which is 123.45.
        t.setValorDocumento(Currency::fromRaw(c.centavos * 100));
        const QString cb = b.Banco().MontarCodigoBarras(t);
        const QString linha = b.Banco().MontarLinhaDigitavel(cb, &t);
        // The validator gets the typed line reduced to digits, while esperados keeps it as
        // printed.
        codigos << cb << soDigitos(linha);
        esperados << cb + u';' + linha;
        // One input line per title for the script. The date goes month first, the amount in cents,
        // and the place between agency and agreement stays empty.
        entrada += QStringLiteral("cecred;%1;%2;%3;%4;%5;;%6;%7\n")
                       .arg(c.vencimento.toString(QStringLiteral("MM-dd-yyyy")))
                       .arg(c.centavos)
                       .arg(cecred(b).FormataNossoNumero(t), b.Banco().CalcularDigitoVerificador(t), b.Cedente.Agencia(),
                            b.Cedente.Convenio, t.Carteira())
                       .toUtf8();
    }
    for (const QJsonObject& o : teste::validarBoletos(codigos))
        EXPECT_TRUE(o.value(QStringLiteral("sucesso")).toBool()) << QJsonDocument(o).toJson().toStdString();
    const QStringList saidas = teste::rodarNode(QStringLiteral("gerar_cooperativas.js"), entrada).split(u'\n', Qt::SkipEmptyParts);
    // One answer per title is required first, since a dropped one would shift the pairs compared
    // below.
    ASSERT_EQ(saidas.size(), esperados.size()) << saidas.join(u'\n').toStdString();
    // The part before the first semicolon, the bar code, is what both implementations must agree
    // on; the typed line is judged by the validator above.
    for (qsizetype i = 0; i < saidas.size(); ++i)
        EXPECT_EQ(saidas[i].section(u';', 0, 0), esperados[i].section(u';', 0, 0)) << saidas[i].toStdString();
}

// ---------------------------------------------------------------- CNAB 400

TEST(BancoCecred, Cnab400Referencia)
{
    TVORaBoleto b;
    configurarCecred(b);
    TVORaTitulo& t1 = titulo(b, 1);
    // A fine brings a record of type 5 right after the title's detail. Fines on the first and
    // third of three titles therefore give seven lines, with details at 1, 3 and 4 and fines at 2
    // and 5.
    t1.PercentualMulta = 2.5;
    // The fine record takes this interest date as its own, as the check on l[2] shows.
    t1.DataMoraJuros = t1.Vencimento().addDays(1);
    t1.ValorMoraJuros = Currency::fromRaw(1500);
    t1.Mensagem = {QStringLiteral("Não receber após 30 dias"), QStringLiteral("segunda linha")};
    // Thirty days after the due date, which the detail shows as instruction 06 with 30 in the days
    // field.
    t1.setDataProtesto(t1.Vencimento().addDays(30));
    titulo(b, 2, "17").Sacado().Pessoa = pJuridica;
    TVORaTitulo& t3 = titulo(b, 3);
    t3.OcorrenciaOriginal.Tipo = toRemessaBaixar;
    t3.PercentualMulta = 1;
    const QStringList l = teste::linhasDaRemessa(b, 400, 7);
    ASSERT_EQ(l.size(), 7);
    const LayoutRegistro& d = TVORaBancoCecred::LayoutDetalhe400();
    EXPECT_EQ(l[0].left(19), u"01REMESSA01COBRANCA");
    EXPECT_EQ(l[0].mid(76, 18), u"085CECRED         ");
    EXPECT_EQ(l[0].mid(26, 14), u"01015012345678") << "agency and account as numbers, with their digits";
    EXPECT_EQ(l[0].mid(129, 7), u"0123456");
    // Detail, fine record with the next sequence, detail without fine, detail and fine, trailer.
    EXPECT_EQ(QString(l[1].at(0)) + l[2].at(0) + l[3].at(0) + l[4].at(0) + l[5].at(0) + l[6].at(0), u"757759");
    // The sequence at the end of the line runs through all records, fine records and trailer
    // included, so a number left out or used twice fails here.
    for (int i = 0; i < l.size(); ++i)
        EXPECT_EQ(l[i].right(6).toInt(), i + 1) << i;
    EXPECT_EQ(l[2].mid(1, 3), u"992");
    EXPECT_EQ(l[2].mid(4, 6), data6(t1.DataMoraJuros));
    // 2.5 per cent, with two implied decimals.
    EXPECT_EQ(l[2].mid(10, 12), u"000000000250");
    EXPECT_EQ(d.ler(l[1], "NossoNumero"), u"12345678000000001");
    EXPECT_EQ(d.ler(l[1], "Convenio"), u"0123456");
    EXPECT_EQ(d.ler(l[1], "Modalidade"), u"001");
    EXPECT_EQ(QString(d.ler(l[1], "Instrucao") + d.ler(l[1], "DiasProtesto")), u"0630");
    EXPECT_EQ(d.ler(l[1], "Mensagem").trimmed(), u"NãO RECEBER APóS 30 DIAS") << "ASCII letters upper-cased only";
    EXPECT_EQ(d.ler(l[1], "Endereco").trimmed(), u"RUA DAS FLORES, 100");
    EXPECT_EQ(d.ler(l[3], "TipoSacado"), u"02");
    // The write-off goes out with occurrence 02 and instruction 44, and leaves the protest days
    // blank, not zero.
    EXPECT_EQ(QString(d.ler(l[4], "Ocorrencia") + d.ler(l[4], "Instrucao") + d.ler(l[4], "DiasProtesto")), u"0244  ");
    teste::conferirReferencia(l, "cecred_cnab400.rem");
}

// Each case alters a standard title and reads one field of its detail by name, so the expectations
// do not depend on positions. An occurrence without a code here, such as granting a discount,
// falls back to 01, and both ways of cancelling a protest share the code 10. A protest dated on
// the due date itself counts no days and gives instruction 00.
TEST(BancoCecred, Cnab400CamposPorCaso)
{
    struct Caso {
        const char* nome;
        std::function<void(TVORaTitulo&)> preparar;
        // Name of the field in LayoutDetalhe400, used to cut the value out of the line.
        const char* campo;
        const char* esperado;
    };
    const Caso casos[] = {
        {"cancelar protesto e baixa", [](TVORaTitulo& t) { t.OcorrenciaOriginal.Tipo = toRemessaCancelarInstrucaoProtestoBaixa; },
         "Ocorrencia", "10"},
        {"cancelar protesto", [](TVORaTitulo& t) { t.OcorrenciaOriginal.Tipo = toRemessaCancelarInstrucaoProtesto; },
         "Ocorrencia", "10"},
        {"conceder desconto não tem código", [](TVORaTitulo& t) { t.OcorrenciaOriginal.Tipo = toRemessaConcederDesconto; },
         "Ocorrencia", "01"},
        {"cancelar desconto", [](TVORaTitulo& t) { t.OcorrenciaOriginal.Tipo = toRemessaCancelarDesconto; }, "Ocorrencia", "32"},
        {"espécie DMI", [](TVORaTitulo& t) { t.EspecieDoc = QStringLiteral("DMI"); }, "Especie", "00"},
        {"espécie DS", [](TVORaTitulo& t) { t.EspecieDoc = QStringLiteral("DS"); }, "Especie", "12"},
        {"carteira 11 caucionada", [](TVORaTitulo& t) { t.setCarteira(QStringLiteral("11")); t.CaracTitulo = tcCaucionada; },
         "Caracteristica", "     "},
        {"carteira 17 vendor", [](TVORaTitulo& t) { t.setCarteira(QStringLiteral("17")); t.CaracTitulo = tcVendor; },
         "Caracteristica", "08VDR"},
        {"carteira 01 vinculada", [](TVORaTitulo& t) { t.CaracTitulo = tcVinculada; }, "Caracteristica", "     "},
        {"CEP com pontuação", [](TVORaTitulo& t) { t.Sacado().CEP = QStringLiteral("88.010-400"); }, "CEP", "88010400"},
        {"CEP de 5 dígitos", [](TVORaTitulo& t) { t.Sacado().CEP = QStringLiteral("88010"); }, "CEP", "   88010"},
        {"aceite", [](TVORaTitulo& t) { t.Aceite = atSim; }, "Aceite", "A"},
        {"protesto na mesma data", [](TVORaTitulo& t) { t.setDataProtesto(t.Vencimento()); }, "Instrucao", "00"},
        {"protesto com instrução 09", [](TVORaTitulo& t) {
             // With the occurrence for protest set as well, the five days must still reach
             // DiasProtesto, padded to 05.
             t.OcorrenciaOriginal.Tipo = toRemessaProtestar;
             t.setDataProtesto(t.Vencimento().addDays(5));
         },
         "DiasProtesto", "05"},
    };
    // Each case has its own slip object and a single title, and none sets a fine. Header, detail
    // and trailer are then the whole file, with the detail at l[1].
    for (const Caso& c : casos) {
        TVORaBoleto b;
        configurarCecred(b);
        c.preparar(titulo(b, 1));
        const QStringList l = teste::linhasDaRemessa(b, 400);
        EXPECT_EQ(TVORaBancoCecred::LayoutDetalhe400().ler(l[1], c.campo), QLatin1StringView(c.esperado)) << c.nome;
        EXPECT_EQ(l.size(), 3) << c.nome << ": no fine, no record 5";
    }
}

// What the layout cannot write stops the file with the thing named: a wallet that is no number,
// protest days the two-digit field cannot hold (never their first two digits).
TEST(BancoCecred, Cnab400Recusas)
{
    TVORaBoleto b;
    configurarCecred(b);
    TVORaTitulo& t = titulo(b, 1);
    t.setCarteira(QStringLiteral("AB"));
    EXPECT_EQ(falhaDaRemessa(b), u"Banco Cecred: a carteira \"AB\" do título NF1 não é um número.");
    // The wallet is put right before the protest date is spoilt, so each refusal has one cause.
    t.setCarteira(QStringLiteral("01"));
    t.setDataProtesto(t.Vencimento().addDays(120));
    const QString msg = falhaDaRemessa(b);
    EXPECT_TRUE(msg.contains(u"campo \"DiasProtesto\" (posições 392-393)") && msg.contains(u"\"120\"")) << msg.toStdString();
    // 99 is the largest count that two digits hold; it must pass where 120 was refused.
    t.setDataProtesto(t.Vencimento().addDays(99));
    EXPECT_EQ(teste::linhasDaRemessa(b, 400)[1].mid(391, 2), u"99");
}

TEST(BancoCecred, Cnab400RetornoDaNossaRemessa)
{
    TVORaBoleto b;
    configurarCecred(b);
    // Sequences 11, 22 and 33 with amounts of 10.00, 20.00 and 30.00 all differ, so titles
    // returned in the wrong order would show.
    for (int n = 1; n <= 3; ++n)
        titulo(b, n * 11).setValorDocumento(Currency::fromRaw(100000 * n));
    const QStringList rem = teste::linhasDaRemessa(b, 400);
    // Numbers and amounts are copied before the reading, because the return is read into the same
    // slip object and its titles replace the ones sent.
    std::vector<std::pair<QString, Currency>> enviados;
    for (int i = 0; i < 3; ++i)
        enviados.emplace_back(cecred(b).FormataNossoNumero(b.ListadeBoletos[i]), b.ListadeBoletos[i].ValorDocumento());

    // An account other than the header's stops the reading, and the message gives agency and
    // account as they stand in the file.
    b.Cedente.setConta(QStringLiteral("999"));
    b.Cedente.CodigoCedente.clear();
    ASSERT_EQ(teste::lerRetorno(b, retorno400De(rem, "06", "01")),
              u"Agencia: 0101 \\ Conta: 01234567 do arquivo não correspondem aos dados do Cedente!");
    // Seven digits are enough to match the header's 01234567, since the payee keeps the account
    // with eight.
    b.Cedente.setConta(QStringLiteral("1234567"));
    ASSERT_EQ(teste::lerRetorno(b, retorno400De(rem, "06", "01")), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 3) << "the lines starting with 5 are no titles";
    for (int i = 0; i < 3; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        EXPECT_EQ(t.NossoNumero(), enviados[static_cast<std::size_t>(i)].first) << "the 17 digits as written";
        EXPECT_EQ(t.ValorDocumento(), enviados[static_cast<std::size_t>(i)].second);
        EXPECT_EQ(t.ValorRecebido, t.ValorDocumento());
        EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
        // The settlement code is the occurrence 06, not the reason 01. The reason is described
        // separately, with a text of its own.
        EXPECT_EQ(t.CodigoLiquidacao, u"06");
        EXPECT_EQ(t.CodigoLiquidacaoDescricao, u"06-Liquidação Normal");
        EXPECT_EQ(t.DescricaoMotivoRejeicaoComando, QStringList({QStringLiteral("01-Liquidação normal")}));
        EXPECT_EQ(t.DataCredito, QDate(2024, 5, 27));
        EXPECT_EQ(t.ValorDespesaCobranca, Currency::fromRaw(25000));
        EXPECT_EQ(t.Carteira(), u"01");
    }
    // The code was cleared above, so this value can only have come from the file's header.
    EXPECT_EQ(b.Cedente.CodigoCedente, u"000042");
    EXPECT_EQ(b.NumeroArquivo, 42);
    EXPECT_EQ(b.DataArquivo, QDate(2024, 5, 25));
    EXPECT_EQ(b.Banco().TamanhoMaximoNossoNum(), 17);

    // Reasons: code 09 with "15" reads "15-Protestado"; a blank one is none; one that is no number
    // stops the reading naming the line and the field.
    ASSERT_EQ(teste::lerRetorno(b, retorno400De(rem, "09", "15")), u"<sem erro>");
    EXPECT_EQ(b.ListadeBoletos[0].DescricaoMotivoRejeicaoComando, QStringList({QStringLiteral("15-Protestado")}));
    // Occurrence 09 is no settlement, so the settlement code is empty; nothing of the earlier
    // reading stays behind.
    EXPECT_TRUE(b.ListadeBoletos[0].CodigoLiquidacao.isEmpty());
    ASSERT_EQ(teste::lerRetorno(b, retorno400De(rem, "02", "  ")), u"<sem erro>");
    EXPECT_TRUE(b.ListadeBoletos[0].MotivoRejeicaoComando.isEmpty());
    const QString msg = teste::lerRetorno(b, retorno400De(rem, "03", "X1"));
    EXPECT_TRUE(msg.startsWith(u"Linha 2 do arquivo de retorno, campo MotivoRejeicao (posições 87 a 88): \"X1\" não é um número."))
        << msg.toStdString();

    // Another bank's file names the file and this bank.
    QStringList outro = semFim(retorno400De(rem, "06"));
    // Columns 77 to 79 of the header hold the bank's number, and a different one there is enough
    // for the refusal.
    outro[0].replace(76, 3, QStringLiteral("748"));
    b.NomeArqRetorno = QStringLiteral("ret.txt");
    EXPECT_EQ(mensagemDe([&] { cecred(b).LerRetorno400(outro); }), u"ret.txtnão é um arquivo de retorno do Banco Cecred");
}

// ---------------------------------------------------------------- CNAB 240

TEST(BancoCecred, Cnab240Referencia)
{
    TVORaBoleto b;
    configurarCecred(b, c240);
    // The accent matters: the file header is expected to show PaO, because the upper-casing leaves
    // ã alone and the accent removal then turns it into a small a. The lot header keeps the name
    // as given.
    b.Cedente.Nome = QStringLiteral("Padaria Pão Doce");
    TVORaTitulo& t1 = titulo(b, 1);
    t1.PercentualMulta = 2;
    t1.CodigoMulta = cmPercentual;
    t1.DataMoraJuros = t1.Vencimento().addDays(1);
    t1.ValorMoraJuros = Currency::fromRaw(1500);
    t1.CodigoNegativacao = cnProtestarCorrido;
    t1.setDiasDeProtesto(10);
    // This title has no fine, so no R record follows its P and Q.
    titulo(b, 2).CodigoNegativacao = cnNaoProtestar;
    const QStringList l = teste::linhasDaRemessa(b, 240, 3);
    ASSERT_EQ(l.size(), 9);
    // Gives one character per line, the segment letter for details (record type 3) and the record
    // type for the others, so the order of the whole file can be compared as one string.
    const QString tipos = [&] {
        QString s;
        for (const QString& x : l)
            s += x.at(7) == u'3' ? x.at(13) : x.at(7);
        return s;
    }();
    EXPECT_EQ(tipos, u"01PQRPQ59");
    for (int i = 2; i <= 6; ++i)
        EXPECT_EQ(l[i].mid(8, 5).toInt(), i - 1) << "P, Q, R of the first; P, Q of the second";
    EXPECT_EQ(l[0].mid(72, 30), u"PADARIA PaO DOCE              ") << "upper case first, accents removed after";
    EXPECT_EQ(l[1].mid(73, 30).trimmed(), u"Padaria Pão Doce");
    EXPECT_EQ(l[0].mid(102, 6), u"CEDRED");
    EXPECT_EQ(l[0].mid(163, 3), u"087");
    EXPECT_EQ(l[1].mid(13, 3), u"045");
    const LayoutRegistro& p = TVORaBancoCecred::LayoutSegmentoP();
    // Seventeen digits in a field of twenty, aligned left and filled with blanks, not zeros.
    EXPECT_EQ(p.ler(l[2], "NossoNumero"), u"12345678000000001   ");
    // Protest code 1 with ten days. The second title, marked cnNaoProtestar, gives code 3 with 00
    // days.
    EXPECT_EQ(QString(p.ler(l[2], "CodigoProtesto") + p.ler(l[2], "DiasProtesto")), u"110");
    EXPECT_EQ(QString(p.ler(l[5], "CodigoProtesto") + p.ler(l[5], "DiasProtesto")), u"300");
    EXPECT_EQ(p.ler(l[2], "Especie"), u"02");
    // Generating the file changes the title, so one that is used again for the other layout needs
    // its species set anew, as ArquivosConferemComTabelasGenericas does.
    EXPECT_EQ(b.ListadeBoletos[0].EspecieDoc, u"02") << "the bank's code stays in the title";
    EXPECT_EQ(l[4].mid(65, 24), u"2" + data8(t1.DataMoraJuros) + QStringLiteral("000000000000200"));
    // Lot: 2 titles, 1 segment R: 2*2 + 1 + 2 records; file: two more.
    EXPECT_EQ(l[7].mid(17, 12), u"000007000002");
    EXPECT_EQ(l[7].mid(29, 17).toLongLong(), (b.ListadeBoletos[0].ValorDocumento() + b.ListadeBoletos[1].ValorDocumento()).raw() / 100);
    EXPECT_EQ(l[8].mid(17, 12), u"000001000009");
    teste::conferirReferencia(l, "cecred_cnab240.rem");

    // A second file by the same layout counts and sums only its own titles.
    b.ListadeBoletos.Clear();
    // One title without a fine: lot header, P, Q and lot trailer make four records, and the two of
    // the file make six. The total of 10.00 appears as 1000 cents.
    titulo(b, 5).setValorDocumento(Currency::fromInt(10));
    const QStringList segunda = teste::linhasDaRemessa(b, 240, 4);
    ASSERT_EQ(segunda.size(), 6);
    EXPECT_EQ(segunda[4].mid(17, 29), u"000004000001"
                                      u"00000000000001000");
    EXPECT_EQ(segunda[5].mid(23, 6), u"000006");

    // Titles without a fine before one with it: the segments follow one another with no number
    // kept for an R never written (the bank refuses a gap as a missing record).
    b.ListadeBoletos.Clear();
    titulo(b, 6);
    titulo(b, 7);
    titulo(b, 8).PercentualMulta = 2;
    const QStringList terceira = teste::linhasDaRemessa(b, 240, 5);
    // Two records for each of three titles and one R make seven details, so nine records in the
    // lot and eleven in the file.
    ASSERT_EQ(terceira.size(), 11);
    QString segmentos;
    for (int i = 2; i <= 8; ++i) {
        segmentos += terceira[i].at(13);
        EXPECT_EQ(terceira[i].mid(8, 5).toInt(), i - 1) << terceira[i].left(14).toStdString();
    }
    EXPECT_EQ(segmentos, u"PQPQPQR");
    EXPECT_EQ(terceira[9].mid(17, 12), u"000009000003");
    EXPECT_EQ(terceira[10].mid(17, 12), u"000001000011");
}

// Each case alters a standard title and compares a stretch of one record, from inicio and as long
// as the expected text. The cases that look at the R record also set a fine, because without one
// the line in that place would be the lot trailer.
TEST(BancoCecred, Cnab240CamposPorCaso)
{
    struct Caso {
        const char* nome;
        std::function<void(TVORaTitulo&)> preparar;
        // Offset from the P record at l[2]; the Q record lies between P and R.
        int segmento; // 0 P, 2 R
        // Counted from 1, as in a bank layout, hence the minus 1 when the line is cut.
        int inicio;
        const char* esperado;
    };
    const Caso casos[] = {
        {"multa fixa sobre 150,00", [](TVORaTitulo& t) {
             t.CodigoMulta = cmValorFixo;
             t.PercentualMulta = 2;
             t.setValorDocumento(Currency::fromInt(150));
         },
         2, 66, "1"},
        {"valor da multa fixa", [](TVORaTitulo& t) {
             // A fixed fine is still given as a percentage and turned into money for the file: 2
             // per cent of 150.00 is 3.00, written as 300.
             t.CodigoMulta = cmValorFixo;
             t.PercentualMulta = 2;
             t.setValorDocumento(Currency::fromInt(150));
         },
         2, 75, "000000000000300"},
        {"multa sem data de juros", [](TVORaTitulo& t) { t.PercentualMulta = 2; }, 2, 67, "30121899"},
        {"juros sem data", [](TVORaTitulo& t) { t.ValorMoraJuros = Currency::fromInt(1); }, 0, 118, "300000000000000000000100"},
        {"juros com data e taxa mensal", [](TVORaTitulo& t) {
             // With a date and a monthly rate the record shows code 2 and that date. The case
             // before it has no date and expects code 3 with a date of zeros, although the amount
             // of 1.00 is still written.
             t.ValorMoraJuros = Currency::fromInt(1);
             t.DataMoraJuros = QDate(2024, 7, 1);
             t.CodigoMoraJuros = cjTaxaMensal;
         },
         0, 118, "201072024"},
        {"negativação", [](TVORaTitulo& t) {
             // The expected 205 is code 2 followed by the five days as 05.
             t.CodigoNegativacao = cnNegativar;
             t.setDiasDeNegativacao(5);
         },
         0, 221, "205"},
        {"desconto", [](TVORaTitulo& t) {
             // Discount code 1, the date 01/06/2024 and 2.00 in cents, all in one stretch.
             t.CodigoDesconto = cdValorFixo;
             t.ValorDesconto = Currency::fromInt(2);
             t.DataDesconto = QDate(2024, 6, 1);
         },
         0, 142, "101062024000000000000200"},
        {"espécie que não é DM", [](TVORaTitulo& t) { t.EspecieDoc = QStringLiteral("NP"); }, 0, 107, "04"},
        {"baixa", [](TVORaTitulo& t) { t.OcorrenciaOriginal.Tipo = toRemessaBaixar; }, 0, 16, "02"},
        {"exclusão da negativação", [](TVORaTitulo& t) { t.OcorrenciaOriginal.Tipo = toRemessaExcluirNegativacaoSerasa; }, 0, 16, "94"},
        {"título descontado", [](TVORaTitulo& t) { t.CaracTitulo = tcDescontada; }, 0, 58, "4"},
    };
    for (const Caso& c : casos) {
        TVORaBoleto b;
        configurarCecred(b, c240);
        c.preparar(titulo(b, 1));
        const QStringList l = teste::linhasDaRemessa(b, 240);
        const QString esperado = QString::fromUtf8(c.esperado);
        EXPECT_EQ(l[2 + c.segmento].mid(c.inicio - 1, esperado.size()), esperado) << c.nome;
    }

    TVORaBoleto b;
    configurarCecred(b, c240);
    titulo(b, 1);
    // The refusal names the title and puts the kind of issuing into words.
    b.Cedente.ResponEmissao = tbBancoPreEmite;
    EXPECT_EQ(falhaDaRemessa(b),
              u"Banco Cecred: a emissão do boleto \"pré-emitido pelo banco\" não tem código no arquivo CNAB 240 (título NF1).");
}

TEST(BancoCecred, Cnab240RetornoDaNossaRemessa)
{
    TVORaBoleto b;
    configurarCecred(b, c240);
    // One title of the three has a fine, so the remittance is uneven: the second title alone has
    // an R record after its P and Q.
    for (int n = 1; n <= 3; ++n)
        titulo(b, n * 7).PercentualMulta = n == 2 ? 2 : 0;
    const QStringList rem = teste::linhasDaRemessa(b, 240);
    QStringList nossos;
    for (int i = 0; i < 3; ++i)
        nossos << cecred(b).FormataNossoNumero(b.ListadeBoletos[i]);

    // Reasons stand as pairs of characters in a row: 0863 followed by blanks gives 08 and 63, and
    // the blank pair adds no reason.
    ASSERT_EQ(teste::lerRetorno(b, retorno240De(rem, "03", "0863  ")), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        EXPECT_EQ(t.NossoNumero(), nossos[i]) << "read as written: the 17 digits";
        EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoRegistroRecusado);
        EXPECT_EQ(t.MotivoRejeicaoComando, QStringList({QStringLiteral("08"), QStringLiteral("63")}));
        EXPECT_EQ(t.DescricaoMotivoRejeicaoComando,
                  QStringList({QStringLiteral("08-Nosso Número Inválido"), QStringLiteral("63-Entrada para Título já Cadastrado")}));
        // These amounts come from the shared return builder, not from the titles sent: raw 15000,
        // 2000 and 35000 are 1.50, 0.20 and 3.50.
        EXPECT_EQ(t.ValorMoraJuros, Currency::fromRaw(15000));
        EXPECT_EQ(t.ValorOutrosCreditos, Currency::fromRaw(2000));
        EXPECT_EQ(t.ValorDespesaCobranca, Currency::fromRaw(35000));
        EXPECT_EQ(t.DataOcorrencia, QDate(2024, 5, 25));
        EXPECT_EQ(t.DataCredito, QDate(2024, 5, 27));
    }
    EXPECT_EQ(b.NumeroArquivo, 77);
    EXPECT_EQ(b.DataArquivo, QDate(2024, 5, 25));

    // A U before any T is skipped; a T without its U keeps zero amounts.
    QStringList l = semFim(retorno240De(rem, "06"));
    // The details start as T1 U1 T2 U2 T3 U3 from index 2. The move puts U1 before T1, and
    // removing index 5 then takes out U2, leaving U1 T1 T2 T3 U3. The third title alone has its U
    // after it and so keeps its amount.
    l.move(3, 2);
    l.removeAt(5);
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(l)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 3);
    EXPECT_EQ(b.ListadeBoletos[0].ValorRecebido, Currency());
    EXPECT_EQ(b.ListadeBoletos[1].ValorRecebido, Currency()) << "its U was taken out";
    EXPECT_EQ(b.ListadeBoletos[2].ValorRecebido, b.ListadeBoletos[2].ValorDocumento());

    const QString msg = teste::lerRetorno(b, retorno240De(rem, "03", "0A"));
    EXPECT_TRUE(msg.contains(u"campo MotivoRejeicao (posições 214 a 215): \"0A\" não é um número")) << msg.toStdString();

    QStringList outro = semFim(retorno240De(rem, "06"));
    // The first three columns of the header hold the bank's number.
    outro[0].replace(0, 3, QStringLiteral("097"));
    b.NomeArqRetorno = QStringLiteral("r.ret");
    EXPECT_EQ(mensagemDe([&] { cecred(b).LerRetorno240(outro); }), u"r.retnão é um arquivo de retorno do Banco Cecred");

    // The payee now has another registration number than the header, which stops the reading while
    // LeCedenteRetorno is not set.
    b.Cedente.setCNPJCPF(QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(teste::lerRetorno(b, retorno240De(rem, "06")),
              u"CNPJ\\CPF: 06157250000116 do arquivo não corresponde aos dados do Cedente!");
    // With this set, the reader takes the payee's data from the header where it would otherwise
    // refuse the difference.
    b.LeCedenteRetorno = true;
    ASSERT_EQ(teste::lerRetorno(b, retorno240De(rem, "06")), u"<sem erro>");
    EXPECT_EQ(b.Cedente.CNPJCPF(), u"06.157.250/0001-16");
    EXPECT_EQ(b.Cedente.Conta(), u"00001234567") << "the header's account from its second character";
    // The account now has eleven characters, but its leading zeros do not count: as a number, with
    // its digit, it still fits the eight places.
    EXPECT_EQ(cecred(b).FormataNossoNumero(titulo(b, 3)), u"12345678000000003") << "the same account as a number";
    EXPECT_EQ(b.Cedente.TipoInscricao, pJuridica);
}

TEST(BancoCecred, TabelasDeOcorrenciasEMotivos)
{
    TVORaBoleto b;
    configurarCecred(b);
    teste::conferirOcorrencias(b, "cecred", "BancoCecred.TabelasDeOcorrenciasEMotivos");
    TVORaBanco& k = b.Banco();
    // A kind may have a code in one layout and none in the other, and the look-up follows
    // LayoutRemessa at the time of the call. Having no code gives an empty string.
    b.LayoutRemessa = c240;
    EXPECT_EQ(k.TipoOCorrenciaToCod(toRetornoComandoRecusado), u"");
    b.LayoutRemessa = c400;
    EXPECT_EQ(k.TipoOCorrenciaToCod(toRetornoRegistroRecusado), u"");
    // Of these seven codes, 17 alone is expected to give toRemessaRegistrar.
    for (int codigo : {2, 4, 6, 9, 12, 17, 31})
        EXPECT_EQ(k.CodOcorrenciaToTipoRemessa(codigo) == toRemessaRegistrar, codigo == 4 ? false : codigo == 17) << codigo;

    teste::conferirMotivos(b, "cecred", "BancoCecred.TabelasDeOcorrenciasEMotivos");
}

// ---------------------------------------------------------------- independent tables

// Both remittances and the CNAB 240 return cut by the collection's generic tables: the fields they
// name hold what the titles say.
TEST(BancoCecred, ArquivosConferemComTabelasGenericas)
{
    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    TVORaBoleto b;
    configurarCecred(b, c240);
    titulo(b, 1).PercentualMulta = 2;
    titulo(b, 2).ValorMoraJuros = Currency::fromInt(1);
    const QStringList l = teste::linhasDaRemessa(b, 240, 5);
    const auto r = teste::camposPelasTabelas(l, [](const QString& x) { return teste::tabelaGenerica240(x, "remessa"); },
                                             {QStringLiteral("nosso_numero"), QStringLiteral("codigo_convenio"),
                                              QStringLiteral("agencia_mais_cedente_dv"), QStringLiteral("uso_exclusivo_banco_01"),
                                              QStringLiteral("forma_lancamento"), QStringLiteral("agencia_cobradora_dv"),
                                              QStringLiteral("prazo_baixa")});
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(teste::campo(r[0], "codigo_banco"), u"085");
    EXPECT_EQ(teste::campo(r[0], "numero_inscricao"), u"06157250000116");
    EXPECT_EQ(teste::campo(r[0], "agencia"), u"00101");
    EXPECT_EQ(teste::campo(r[0], "numero_sequencial_arquivo").toInt(), 5);
    // The fine on the first title gives it P, Q and R at 2 to 4, so the second title's P stands at
    // 5 and has sequence 4 in the lot.
    for (const std::size_t i : {2u, 5u}) {
        const TVORaTitulo& t = b.ListadeBoletos[i == 2 ? 0 : 1];
        EXPECT_EQ(teste::campo(r[i], "numero_sequencial_lote").toInt(), i == 2 ? 1 : 4);
        EXPECT_EQ(teste::campo(r[i], "vencimento"), data8(t.Vencimento()));
        EXPECT_EQ(teste::campo(r[i], "valor_titulo").toLongLong(), t.ValorDocumento().raw() / 100);
        EXPECT_EQ(teste::campo(r[i], "uso_empresa").trimmed(), t.SeuNumero);
        EXPECT_EQ(teste::campo(r[i + 1], "sacado_numero_inscricao"), u"000090483926086");
        EXPECT_EQ(teste::campo(r[i + 1], "cep"), u"80010000");
    }
    EXPECT_EQ(teste::campo(r[4], "codigo_multa"), u"1");
    // No CodigoMulta is set, and the file shows code 1 with the fine as money. Two per cent of an
    // amount, in cents, is the amount times 2: 150.00 would give 300.
    EXPECT_EQ(teste::campo(r[4], "valor_multa").toLongLong(), qRound64(b.ListadeBoletos[0].ValorDocumento().toDouble() * 2));
    // Five details plus the lot's header and trailer.
    EXPECT_EQ(teste::campo(r[7], "qtde_registro_lote").toInt(), 7);
    EXPECT_EQ(teste::campo(r[8], "qtde_registros").toInt(), 9);

    b.LayoutRemessa = c400;
    // The CNAB 240 run has left the bank's species code in this title, so wallet and species are
    // given afresh before the same titles go out as CNAB 400.
    b.ListadeBoletos[0].setCarteira(QStringLiteral("01"));
    b.ListadeBoletos[0].EspecieDoc = QStringLiteral("DM");
    const QStringList l4 = teste::linhasDaRemessa(b, 400);
    // The first character of a line is its record type and chooses the table; for a type not
    // listed the name is empty.
    const auto q = teste::camposPelasTabelas(l4, [](const QString& x) -> QString {
        switch (x.at(0).unicode()) {
        case u'0': return QStringLiteral("cnab400/generic/remessa/header_arquivo");
        case u'7': return QStringLiteral("cnab400/generic/remessa/detalhe");
        case u'5': return QStringLiteral("cnab400/generic/remessa/detalhe_multa");
        case u'9': return QStringLiteral("cnab400/generic/remessa/trailer_arquivo");
        default: return {};
        }
    },
                                             {QStringLiteral("nosso_numero"), QStringLiteral("numero_carteira"), QStringLiteral("agencia_cobradora"), QStringLiteral("data_mora"), QStringLiteral("prazo"), QStringLiteral("valor_multa")});
    // Header, detail and fine record of the first title, detail of the second, trailer.
    ASSERT_EQ(q.size(), 5u);
    EXPECT_EQ(teste::campo(q[0], "codigo_banco"), u"085");
    EXPECT_EQ(teste::campo(q[0], "numero_sequencial").toInt(), 1);
    EXPECT_EQ(teste::campo(q[1], "vencimento"), data6(b.ListadeBoletos[0].Vencimento()));
    EXPECT_EQ(teste::campo(q[1], "valor_titulo").toLongLong(), b.ListadeBoletos[0].ValorDocumento().raw() / 100);
    EXPECT_EQ(teste::campo(q[1], "cep"), u"80010000");
    EXPECT_EQ(teste::campo(q[4], "numero_sequencial").toInt(), 5);
}

// Hands one seed file for each of the two return layouts to the shared check, both under this
// bank's code.
TEST(BancoCecred, SementesDoFuzzDosLeitoresSaoLidas)
{
    teste::conferirSementes({
        {"cecred400.ret", cobBancoCECRED, 3},
        {"cecred240.ret", cobBancoCECRED, 3},
    });
}
