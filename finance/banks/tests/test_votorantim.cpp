/*
 * Covers one bank, number 655, from the our number's check digit to the files it exchanges. The
 * tests share configurarVotorantim and titulo, and each starts from its own TVORaBoleto. Fields of
 * a remittance detail are read by name through the bank's layout, and fixed columns and a
 * reference file hold the positions themselves. Only the 400-column layout exists for this bank:
 * both directions of CNAB 240 are refused with the same message.
 */
#include "finance/banks/bancovotorantim.h"
#include "finance/banks/registro.h"
#include "apoio.h"

using namespace quorel;
using namespace quorel::bancos;
using teste::em;
using teste::mensagemDe;

namespace {

void configurarVotorantim(TVORaBoleto& b)
{
    TVORaCedente& c = teste::configurarCedente(b, cobBancoVotorantim, "00321", "0", "1234567", "8");
    c.Convenio = QStringLiteral("987654");
    c.CodigoCedente = QStringLiteral("4455");
}

TVORaTitulo& titulo(TVORaBoleto& b, int n) { return teste::novoTitulo(b, n, QStringLiteral("1")); }

} // namespace

TEST(BancoVotorantim, NossoNumeroCodigoDeBarrasETabelas)
{
    TVORaBoleto b;
    configurarVotorantim(b);
    // The concrete class matters because later checks call its static members directly; a failed
    // cast stops the test here.
    ASSERT_NE(dynamic_cast<TVORaBancoVotorantim*>(&b.Banco().BancoClass()), nullptr);
    EXPECT_EQ(b.Banco().Numero(), 655);
    TVORaTitulo& t = titulo(b, 1);
    // Remainder 0 gives 1 and remainder 1 gives 0: both occur among the first numbers.
    bool viuUm = false, viuZero = false;
    for (int n = 1; n <= 60; ++n) {
        t.setNossoNumero(QString::number(n));
        fiscal::TVORaCalcDigito m;
        m.CalculoPadrao();
        // The number is read back from the title, so the remainder is worked out on the same text
        // the bank's own calculation receives, whatever setNossoNumero did to it.
        m.setDocumento(t.NossoNumero());
        m.Calcular();
        const QString d = b.Banco().CalcularDigitoVerificador(t);
        if (m.ModuloFinal() == 0) {
            EXPECT_EQ(d, u"1");
            viuUm = true;
        } else if (m.ModuloFinal() == 1) {
            EXPECT_EQ(d, u"0");
            viuZero = true;
        } else {
            // Remainders 2 to 10 give 9 to 1: a remainder of 4, for instance, gives 7.
            EXPECT_EQ(d, QString::number(11 - m.ModuloFinal()));
        }
    }
    EXPECT_TRUE(viuUm && viuZero);
    t.setNossoNumero(QStringLiteral("123456789"));
    const QString cb = b.Banco().MontarCodigoBarras(t);
    ASSERT_EQ(cb.size(), 44);
    // The free field holds the agreement padded to ten places (0000987654), then 5000, the our
    // number in nine places (123456789) and 00: 10 + 4 + 9 + 2 = 25 digits.
    EXPECT_EQ(cb.mid(19), u"0000987654500012345678900");
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"123456789");
    // Account 1234567 and its digit 8 are joined with no dash and padded to nine places.
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"00321 / 012345678");

    // Ten significant digits do not fit the nine places: refused, never cut to another title's number.
    t.setNossoNumero(QStringLiteral("1123456789"));
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }),
              QStringLiteral("Banco Votorantim: Nosso Número \"1123456789\" não cabe nas 9 posições do campo."));
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCampoNossoNumero(t); }),
              QStringLiteral("Banco Votorantim: Nosso Número \"1123456789\" não cabe nas 9 posições do campo."));
    b.Cedente.Convenio = QStringLiteral("12345678901");
    // The our number goes back to one that fits, so the refusal can only come from the agreement,
    // whose eleven digits exceed its ten places.
    t.setNossoNumero(QStringLiteral("5"));
    EXPECT_TRUE(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }).contains(u"Convênio \"12345678901\""));

    teste::conferirOcorrencias(b, "votorantim", "BancoVotorantim.NossoNumeroCodigoDeBarrasETabelas");
    EXPECT_EQ(b.Banco().TipoOCorrenciaToCod(toRetornoConfInstrucaoAlteracaoDiasBaixaAutomatica), u"18");
    teste::conferirMotivos(b, "votorantim", "BancoVotorantim.NossoNumeroCodigoDeBarrasETabelas");
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(9), toRemessaCancelarInstrucaoProtestoBaixa);
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(8), toRemessaAlterarVencimento);
    EXPECT_EQ(b.Banco().TipoOcorrenciaToCodRemessa(toRemessaBaixar), u"01") << "the engine's view; the detail has its own";
    // The detail's codes come from a table of its own, which parts from the engine's: 09 means do
    // not write off automatically here, while the engine reads 9 as cancelling protest and
    // write-off. The two must not be merged or used for one another.
    EXPECT_EQ(TVORaBancoVotorantim::CodigoOcorrenciaRemessa(toRemessaAlterarVencimento), u"08");
    EXPECT_EQ(TVORaBancoVotorantim::CodigoOcorrenciaRemessa(toRemessaProrrogarVencimento), u"06");
    EXPECT_EQ(TVORaBancoVotorantim::CodigoOcorrenciaRemessa(toRemessaNaoBaixarAutomaticamente), u"09");
    EXPECT_EQ(TVORaBancoVotorantim::CodigoOcorrenciaRemessa(toRemessaRegistrar), u"01");
}

TEST(BancoVotorantim, Remessa400)
{
    TVORaBoleto b;
    configurarVotorantim(b);
    TVORaTitulo& t1 = titulo(b, 1);
    t1.NumeroDocumento = QStringLiteral("123");
    t1.OcorrenciaOriginal.Tipo = toRemessaAlterarVencimento;
    t1.Sacado().NomeSacado = QStringLiteral("José da silva");
    TVORaTitulo& t2 = titulo(b, 2);
    t2.EspecieDoc = QStringLiteral("CC");
    t2.setDiasDeProtesto(5);
    // A payer who is neither a person nor a company still needs a type in the file: 03.
    t2.Sacado().Pessoa = pNenhum;

    const QStringList l = teste::linhasDaRemessa(b, 400, 1234);
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(em(l[0], 77, 23), u"655BANCO VOTORANTIM S/A");
    EXPECT_EQ(em(l[0], 390, 5), u"CL234") << "the last three digits of 1234, as the count continues";
    const LayoutRegistro& d = TVORaBancoVotorantim::LayoutDetalhe400();
    // The same number 123 is written twice in different forms: aligned right among blanks in the
    // 25 columns from 38, and filled with zeros to ten digits in Documento.
    EXPECT_EQ(em(l[1], 38, 25), teste::brancos(22) + u"123");
    EXPECT_EQ(d.ler(l[1], "Documento"), u"0000000123");
    EXPECT_EQ(d.ler(l[1], "Ocorrencia"), u"08");
    EXPECT_EQ(d.ler(l[1], "Convenio"), u"0000987654");
    EXPECT_EQ(d.ler(l[1], "Agencia"), u"00321");
    EXPECT_EQ(d.ler(l[1], "Carteira"), u"001");
    EXPECT_EQ(d.lerTrim(l[1], "NomeSacado"), u"José da silva") << "the detail keeps its letters as they are";
    EXPECT_EQ(d.ler(l[2], "Especie"), u"31");
    EXPECT_EQ(d.ler(l[2], "TipoSacado"), u"03");
    EXPECT_EQ(d.ler(l[2], "DiasProtesto"), u"05");
    // The trailer is the type, blanks and its sequence number, 1 + 393 + 6 = 400 columns; being
    // the fourth record, it carries 000004.
    EXPECT_EQ(l[3], QStringLiteral("9") + teste::brancos(393) + QStringLiteral("000004"));
    teste::conferirReferencia(l, "votorantim_cnab400.rem");

    // No CNAB 240 at all: refused before anything is written.
    EXPECT_EQ(teste::recusaDaRemessa(b, c240), u"CNAB 240 não implementado.");
}

TEST(BancoVotorantim, CodigosDeBarrasPeloValidador)
{
    TVORaBoleto b;
    configurarVotorantim(b);
    // The factor spreads the numbers over eight and nine digits, from 15485863 to 185830356,
    // within the nine places the bar code has.
    for (int n = 1; n <= 12; ++n)
        titulo(b, n * 15485863 % 999999999);
    teste::validarCodigosDosTitulos(b, QStringLiteral("655"));
}

TEST(BancoVotorantim, Retorno400)
{
    TVORaBoleto b;
    configurarVotorantim(b);
    QString h = teste::linhaCom(400, {{1, QStringLiteral("02RETORNO01COBRANCA")}, {27, QStringLiteral("0000004455")}, {77, QStringLiteral("655")}, {100, QStringLiteral("150624")}, {395, QStringLiteral("000042")}});
    // Column 101 holds the occurrence, 16, a refused instruction. From 147 come the due date and
    // the amount in cents, and 367 holds four reason places, 36, 00, 00 and 37, of which the zeros
    // are skipped.
    QString d1 = teste::linhaCom(400, {{1, QStringLiteral("10206157250000116")}, {38, QStringLiteral("REC1")}, {63, QStringLiteral("0000000007")}, {99, QStringLiteral("01")}, {101, QStringLiteral("16")}, {111, QStringLiteral("140624NF1")}, {147, QStringLiteral("1006240000000012345")}, {174, QStringLiteral("08")}, {254, QStringLiteral("0000000012345")}, {296, QStringLiteral("170624")}, {367, QStringLiteral("36000037")}});
    QString d2 = d1;
    teste::gravarEm(d2, 101, QStringLiteral("06"));
    // Only the day is overwritten, leaving 000624: a day 00 is no date, so the due date must come
    // out null while the rest of the record is still read.
    teste::gravarEm(d2, 147, QStringLiteral("00"));
    QStringList ret {h, d1, d2};
    teste::fecharRetorno400(ret);
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    EXPECT_EQ(b.NumeroArquivo, 42);
    EXPECT_EQ(b.DataArquivo, QDate(2024, 6, 15));
    ASSERT_EQ(b.ListadeBoletos.Count(), 2);
    const TVORaTitulo& r = b.ListadeBoletos[0];
    EXPECT_EQ(r.OcorrenciaOriginal.Tipo, toRetornoInstrucaoRejeitada);
    EXPECT_EQ(r.MotivoRejeicaoComando, (QStringList {QStringLiteral("36"), QStringLiteral("37")}));
    EXPECT_EQ(r.DescricaoMotivoRejeicaoComando.value(0), u"036-ABATIMENTO: VALOR DE ABATIMENTO INVÁLIDO");
    EXPECT_EQ(r.EspecieDoc, u"DS");
    EXPECT_EQ(r.Vencimento(), QDate(2024, 6, 10));
    // 12345 cents are 123.45, held as 1234500 ten-thousandths.
    EXPECT_EQ(r.ValorPago, Currency::fromRaw(1234500));
    const TVORaTitulo& p = b.ListadeBoletos[1];
    EXPECT_EQ(p.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
    // The second record still has 36 and 37 in its reason columns, but a paid title takes no
    // refusal reasons from them.
    EXPECT_TRUE(p.MotivoRejeicaoComando.isEmpty());
    EXPECT_FALSE(p.Vencimento().isValid());
    EXPECT_EQ(p.DataCredito, QDate(2024, 6, 17));

    b.Cedente.CodigoCedente = QStringLiteral("9");
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"Código do Cedente do arquivo inválido 0000004455");
    b.LeCedenteRetorno = true;
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    // The code is taken as the header has it, with its ten digits and leading zeros, where
    // configurarVotorantim had set 4455.
    EXPECT_EQ(b.Cedente.CodigoCedente, u"0000004455");

    // A CNAB 240 return is refused as the remittance is.
    QStringList r240 {teste::linhaCom(240, {{1, QStringLiteral("65500000")}, {143, QStringLiteral("2")}}),
                      teste::linhaCom(240, {{1, QStringLiteral("65599999")}})};
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(r240)), u"CNAB 240 não implementado.");
}
