/*
 * Covers two ways of issuing the same bank's slips: directly as 643 and through a correspondent as
 * 237. configurarPine and titulo prepare the payee and titles; the tests check the numbers,
 * generate 400-column remittances and build returns from those lines with detalheRetorno. The
 * direct kind adds message, guarantor and invoice records after a detail. The correspondent kind
 * changes the check digit, free field and number field and writes no guarantor record, yet its
 * file header and returns still carry 643.
 */
#include "finance/banks/bancopine.h"
#include "finance/banks/registro.h"
#include "apoio.h"

using namespace quorel;
using namespace quorel::bancos;
using teste::em;
using teste::mensagemDe;

namespace {

// The operation has three digits on purpose of the free field, which pads it to seven places.
void configurarPine(TVORaBoleto& b, TVORaTipoCobranca tipo = cobBancoPine)
{
    TVORaCedente& c = teste::configurarCedente(b, tipo, "0001", "0", "123456", "7");
    c.CodigoCedente = QStringLiteral("PINE123");
    c.Operacao = QStringLiteral("123");
}

TVORaTitulo& titulo(TVORaBoleto& b, int n, const char* carteira = "110")
{
    return teste::novoTitulo(b, n, QLatin1StringView(carteira).toString());
}

// A return detail of Pine's layout for a detail of the remittance.
QString detalheRetorno(const QString& rem, const char* ocorrencia, const char* motivos = "0000000000")
{
    // The amount is copied to 153 and again to 254, and 267 adds 1.50, so the sum received must
    // exceed the sum paid by that much. Column 95 holds the correspondent's number, which the 237
    // test expects back. Column 108 set to 2 is read as tcVinculada and species 12 as DS.
    return teste::linhaCom(400, {{1, rem.left(37)}, {38, rem.mid(37, 25)}, {63, rem.mid(62, 10)}, {83, QStringLiteral("110")}, {95, QStringLiteral("00000012345")}, {108, QStringLiteral("2")}, {109, QLatin1StringView(ocorrencia) + QStringLiteral("140624")}, {117, rem.mid(110, 10)}, {147, rem.mid(120, 6) + rem.mid(126, 13)}, {174, QStringLiteral("12")}, {254, rem.mid(126, 13)}, {267, QStringLiteral("0000000000150")}, {378, QLatin1StringView(motivos).toString()}});
}

} // namespace

TEST(BancoPine, NossoNumeroCodigoDeBarrasETabelas)
{
    TVORaBoleto b;
    configurarPine(b);
    auto& pine = dynamic_cast<TVORaBancoPine&>(b.Banco().BancoClass());
    EXPECT_EQ(pine.Numero, 643);
    EXPECT_EQ(b.Banco().LocalPagamento(), u"Canais eletrônicos, agências ou correspondentes bancários de todo o BRASIL");
    TVORaTitulo& t = titulo(b, 123);
    // The 6 agrees with modulo 10 over agency, wallet and number, 0001 110 0000000123: the
    // weighted digits add up to 14, and 20 - 14 = 6.
    EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), u"6");
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"0000000123-6");
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"0001/PINE123");
    const QString cb = b.Banco().MontarCodigoBarras(t);
    ASSERT_EQ(cb.size(), 44);
    EXPECT_EQ(cb.left(4), u"6439");
    // Agency 0001, wallet 110, operation 0000123, number 0000000123 and check digit 6 fill the 25
    // places.
    EXPECT_EQ(cb.mid(19), u"0001110000012300000001236");
    b.Cedente.Operacao = QStringLiteral("987654321");
    // An operation longer than seven digits is not refused: its last seven are used. They start at
    // index 26, after the 19 leading digits, the agency and the wallet.
    EXPECT_EQ(b.Banco().MontarCodigoBarras(t).mid(26, 7), u"7654321");

    EXPECT_EQ(pine.CalcularNossoNumero(t), u"00000001236" + teste::brancos(16));
    EXPECT_EQ(pine.CalcularCarteira(t), u"D");
    b.Cedente.ResponEmissao = tbBancoEmite;
    // When the bank issues the slip, zeros take the place of number and digit, and the wallet code
    // changes from D to 1. The field stays 27 characters wide in both cases.
    EXPECT_EQ(pine.CalcularNossoNumero(t), QString(11, u'0') + teste::brancos(16));
    EXPECT_EQ(pine.CalcularCarteira(t), u"1");

    teste::conferirOcorrencias(b, "pine", "BancoPine.NossoNumeroCodigoDeBarrasETabelas");
    teste::conferirMotivos(b, "pine", "BancoPine.NossoNumeroCodigoDeBarrasETabelas");
}

TEST(BancoPine, Remessa400ComMensagensAvalistaENotas)
{
    TVORaBoleto b;
    configurarPine(b);
    TVORaTitulo& t1 = titulo(b, 1);
    t1.PercentualMulta = 2;
    t1.CodigoMulta = cmPercentual;
    t1.DataMulta = t1.Vencimento().addDays(1);
    t1.Instrucao1 = QStringLiteral("94");
    t1.Mensagem = {QStringLiteral("Primeira linha"), QStringLiteral("Segunda linha")};
    t1.Sacado().SacadoAvalista.NomeAvalista = QStringLiteral("Avalista Ltda");
    t1.Sacado().SacadoAvalista.TipoPessoa = pJuridica;
    t1.Sacado().SacadoAvalista.CNPJCPF = QStringLiteral("06157250000116");
    t1.Sacado().SacadoAvalista.UF = QStringLiteral("SC");
    t1.Sacado().SacadoAvalista.CEP = QStringLiteral("88010-000");
    TVORaTitulo& t2 = titulo(b, 2);
    t2.PercentualMulta = 5.5;
    t2.CodigoMulta = cmValorFixo;
    t2.Instrucao1 = QStringLiteral("94");
    t2.Mensagem = {QStringLiteral("Uma linha")};
    // With its own number empty, the title falls back on NumeroDocumento, which is cut to ten
    // characters.
    t2.SeuNumero.clear();
    t2.NumeroDocumento = QStringLiteral("DOC-2-ABCDEFGH");
    t2.setDataProtesto(t2.Vencimento().addDays(10));
    for (int i = 1; i <= 7; ++i) {
        TVORaDadosNFe& n = t2.CriarNFeNaLista();
        n.NumNFe = QString::number(1000 + i);
        n.ValorNFe = Currency::fromInt(i);
        n.EmissaoNFe = QDate(2024, 5, i);
        // The fixed part has 31 digits and the padded counter 13, together the 44 digits of an
        // invoice key.
        n.ChaveNFe = QStringLiteral("4124050615725000011655001000000%1").arg(1000 + i, 13, 10, QLatin1Char('0'));
    }

    const QStringList l = teste::linhasDaRemessa(b, 400);
    // Header; t1: detail, message, guarantor; t2: detail, three invoice records; trailer.
    ASSERT_EQ(l.size(), 9);
    EXPECT_EQ(em(l[0], 77, 18), u"643BANCO PINE     ");
    // A percentage is written with four decimals, 0000000020000 for 2, while the fixed fine of the
    // second title has two, 0000000000550 for 5.50. The last two digits are the days from due date
    // to DataMulta: 01 here, 00 where no date is given.
    EXPECT_EQ(em(l[1], 90, 16), u"2000000002000001");
    EXPECT_EQ(em(l[1], 352, 40).trimmed(), u"PRIMEIRA LINHA");
    EXPECT_EQ(em(l[1], 108, 3), u"D01");
    EXPECT_EQ(em(l[1], 140, 3), u"643");
    EXPECT_TRUE(l[2].startsWith(u"20SEGUNDA LINHA")) << "instruction 94: the first line is in the detail";
    // The first message line is already in the detail at 352, so the record holds only the second
    // and its other four slots of 69 columns stay blank. The second title has a single line and
    // therefore gets no message record.
    EXPECT_EQ(em(l[2], 72, 276), teste::brancos(276));
    EXPECT_TRUE(l[3].startsWith(u'5'));
    EXPECT_EQ(em(l[3], 122, 16), u"0206157250000116");
    EXPECT_EQ(em(l[3], 190, 8), u"88010000");
    EXPECT_EQ(em(l[4], 90, 16), u"1000000000055000");
    EXPECT_EQ(em(l[4], 111, 10), u"DOC-2-ABCD") << "no own number: the document's, cut to its place";
    EXPECT_EQ(em(l[4], 392, 2), u"10");
    EXPECT_EQ(em(l[4], 327, 8), u"80010000");
    for (int i = 5; i <= 7; ++i)
        EXPECT_TRUE(l[i].startsWith(u'4'));
    EXPECT_EQ(em(l[5], 2, 15).trimmed(), u"1001");
    EXPECT_EQ(em(l[5], 17, 13), u"0000000000100");
    EXPECT_EQ(em(l[5], 30, 8), u"01052024");
    // An invoice slot takes 80 columns: number 15, amount 13, date 8 and key 44. The second slot
    // starts at 82, and an unused one has a blank number and zeros in the other 65.
    EXPECT_EQ(em(l[7], 82, 80), teste::brancos(15) + QString(65, u'0')) << "seven invoices: the last record has one";
    for (int i = 0; i < l.size(); ++i)
        EXPECT_EQ(em(l[i], 395, 6).toInt(), i + 1);
    teste::conferirReferencia(l, "pine_cnab400.rem");

    // Species and state of other widths stop the file naming the field.
    t2.EspecieDoc = QStringLiteral("DMI");
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    EXPECT_EQ(mensagemDe([&] { b.GerarRemessaStream(1, buf); }), u"Pine: Espécie do documento \"DMI\" deve ter 2 caracteres.");
    // Each wrong value is put right before the next is set, so a message can only come from the
    // field under test.
    t2.EspecieDoc = QStringLiteral("DM");
    t2.Sacado().UF = QStringLiteral("P");
    EXPECT_EQ(mensagemDe([&] { b.GerarRemessaStream(1, buf); }), u"Pine: UF do sacado \"P\" deve ter 2 caracteres.");
    t2.Sacado().UF = QStringLiteral("PR");
    t2.setDataProtesto(t2.Vencimento().addDays(100));
    EXPECT_TRUE(mensagemDe([&] { b.GerarRemessaStream(1, buf); }).contains(u"\"DiasProtesto\""));

    b.LayoutRemessa = c240;
    // The second title still has its 100 protest days, yet the layout message appears, so the
    // layout is refused before that field is written.
    EXPECT_EQ(mensagemDe([&] { b.GerarRemessaStream(1, buf); }), u"CNAB 240 não implementado para o banco Pine (643).");
}

TEST(BancoPine, Retorno400)
{
    TVORaBoleto b;
    configurarPine(b);
    titulo(b, 1);
    titulo(b, 2);
    const QStringList rem = teste::linhasDaRemessa(b, 400);
    QString h = teste::linhaCom(400, {{1, QStringLiteral("02RETORNO01COBRANCA")}, {27, QStringLiteral("PINE123")}, {77, QStringLiteral("643")}, {95, QStringLiteral("150624")}, {109, QStringLiteral("00042")}});
    // Reasons are read in pairs, 05, AA, 00, blank and 14; only 05 and 14 are kept, and the
    // descriptions line up with the kept codes, so index 1 belongs to 14.
    QStringList ret {h, detalheRetorno(rem[1], "06"), detalheRetorno(rem[2], "03", "05AA00  14")};
    teste::fecharRetorno400(ret);
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    EXPECT_EQ(b.NumeroArquivo, 42);
    ASSERT_EQ(b.ListadeBoletos.Count(), 2);
    const TVORaTitulo& a = b.ListadeBoletos[0];
    EXPECT_EQ(a.NossoNumero(), u"0000000001");
    EXPECT_EQ(a.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
    EXPECT_EQ(a.ValorRecebido, a.ValorPago + Currency::fromRaw(15000));
    EXPECT_EQ(a.CaracTitulo, tcVinculada);
    EXPECT_EQ(a.EspecieDoc, u"DS");
    const TVORaTitulo& r = b.ListadeBoletos[1];
    EXPECT_EQ(r.MotivoRejeicaoComando, (QStringList {QStringLiteral("05"), QStringLiteral("14")}));
    EXPECT_EQ(r.DescricaoMotivoRejeicaoComando.value(1), u"14-Registro em duplicidade");

    // The header's PINE123 is compared with the payee's code, so a file of another customer is
    // turned away.
    b.Cedente.CodigoCedente = QStringLiteral("OUTRO");
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"Código da Empresa do arquivo inválido PINE123 c:OUTRO");
    b.NomeArqRetorno = QStringLiteral("r.ret");
    b.LeCedenteRetorno = true;
    teste::gravarEm(ret[0], 77, QStringLiteral("237"));
    // This kind has number 237 itself, yet a header with 237 is refused, because its returns must
    // carry 643.
    b.Banco().setTipoCobranca(cobBancoPineBradesco);
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"r.retnão é um arquivo de retorno do Banco Pine");
}

TEST(BancoPineBradesco, OQueMudaDoPine)
{
    TVORaBoleto b;
    configurarPine(b, cobBancoPineBradesco);
    auto& k = dynamic_cast<TVORaBancoPineBradesco&>(b.Banco().BancoClass());
    EXPECT_EQ(k.Numero, 237);
    EXPECT_EQ(k.Digito, 2);
    EXPECT_EQ(b.Banco().LocalPagamento(), u"Pagável preferencialmente na Rede Bradesco ou Bradesco Expresso");
    TVORaTitulo& t = titulo(b, 1, "09");
    // The digits agree with modulo 11 over wallet and eleven-digit number, weights 2 to 7 from the
    // right. Wallet 09 contributes 63: number 1 gives 65, remainder 10, digit 1; number 10 gives
    // 66, remainder 0, digit 0; number 2 gives 67, remainder 1, for which P is written.
    EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), u"1");
    t.setNossoNumero(QStringLiteral("10"));
    EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), u"0");
    t.setNossoNumero(QStringLiteral("2"));
    EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), u"P");
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"09/00000000002-P");
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"0001-0/123456-7");
    const QString cb = b.Banco().MontarCodigoBarras(t);
    ASSERT_EQ(cb.size(), 44);
    // Agency 0001, wallet 09, the number in eleven places, account 0123456 and a closing 0. The
    // check digit is left out, so the letter P never reaches the barcode.
    EXPECT_EQ(cb.mid(19), u"0001090000000000201234560");
    EXPECT_EQ(k.CalcularNossoNumero(t), QString(11, u'0') + u"000000000002P" + teste::brancos(3));
    EXPECT_EQ(k.CalcularCarteira(t), u"4");
    b.Cedente.ResponEmissao = tbBancoEmite;
    EXPECT_EQ(k.CalcularNossoNumero(t), QString(24, u'0') + teste::brancos(3));
    EXPECT_EQ(k.CalcularCarteira(t), u"7");
    // Set back so that the remittance below carries the real number and wallet code 4 instead of
    // zeros and 7.
    b.Cedente.ResponEmissao = tbCliEmite;

    t.Sacado().SacadoAvalista.NomeAvalista = QStringLiteral("Avalista Ltda");
    const QStringList l = teste::linhasDaRemessa(b, 400);
    ASSERT_EQ(l.size(), 3) << "no guarantor record through Bradesco";
    EXPECT_EQ(em(l[0], 77, 3), u"643");
    EXPECT_EQ(em(l[1], 63, 27), QString(11, u'0') + u"000000000002P" + teste::brancos(3));
    EXPECT_EQ(em(l[1], 108, 1), u"4");
    EXPECT_EQ(em(l[1], 140, 3), u"237");
    teste::conferirReferencia(l, "pine_bradesco_cnab400.rem");

    // Its returns still come as Pine's (643): the correspondent's number is read beside ours.
    QString h = teste::linhaCom(400, {{1, QStringLiteral("02RETORNO01COBRANCA")}, {27, QStringLiteral("PINE123")}, {77, QStringLiteral("643")}});
    QStringList ret {h, detalheRetorno(l[1], "02")};
    // The remittance has zeros at column 63 for this kind, so the copied detail has no number
    // there; ten digits are written in and come back padded to eleven.
    teste::gravarEm(ret[1], 63, QStringLiteral("0000012345"));
    teste::fecharRetorno400(ret);
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 1);
    EXPECT_EQ(b.ListadeBoletos[0].NossoNumero(), u"00000012345");
    EXPECT_EQ(b.ListadeBoletos[0].NossoNumeroCorrespondente(), u"00000012345");
}

TEST(BancoPine, CodigosDeBarrasPeloValidador)
{
    for (const TVORaTipoCobranca tipo : {cobBancoPine, cobBancoPineBradesco}) {
        TVORaBoleto b;
        configurarPine(b, tipo);
        // A new slip holder is made for each kind, so the two wallets and bank numbers never mix
        // in one validation.
        for (int n = 1; n <= 12; ++n)
            titulo(b, n * 7877, tipo == cobBancoPine ? "110" : "09");
        teste::validarCodigosDosTitulos(b, tipo == cobBancoPine ? QStringLiteral("643") : QStringLiteral("237"));
    }
}
