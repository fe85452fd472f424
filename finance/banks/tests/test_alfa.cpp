/*
 * Checks the Banco Alfa rules from check digit and bar code through the CNAB 400 remittance to the
 * return read back from it. Each test builds its own TVORaBoleto, sets the payee with
 * configurarAlfa, adds titles with titulo and compares what b.Banco() or the file helpers produce
 * with literal values. The payee comes first because its agency and account feed the bar code and
 * the records. Steps inside a test share that one object, so a changed agency, wallet or issuer
 * stays in force for the checks below it until it is set again.
 */
#include "finance/banks/bancoalfa.h"
#include "finance/banks/registro.h"
#include "apoio.h"

using namespace quorel;
using namespace quorel::bancos;
using teste::em;
using teste::mensagemDe;

namespace {

// Agency and account carry leading zeros on purpose: the bar code has room for 0123 and 0123456
// only, while the remittance writes 00123 and 00123456, so the checks show where each form drops a
// zero.
void configurarAlfa(TVORaBoleto& b)
{
    TVORaCedente& c = teste::configurarCedente(b, cobBancoAlfa, "00123", "0", "0012345", "6");
    c.CodigoCedente = QStringLiteral("12345678");
    c.Operacao = QStringLiteral("OP1");
}

TVORaTitulo& titulo(TVORaBoleto& b, int n, const char* carteira = "12")
{
    return teste::novoTitulo(b, n, QLatin1StringView(carteira).toString());
}

} // namespace

TEST(BancoAlfa, NossoNumeroCampoLivreECodigos)
{
    TVORaBoleto b;
    configurarAlfa(b);
    TVORaBancoClass& k = b.Banco().BancoClass();
    ASSERT_NE(dynamic_cast<TVORaBancoAlfa*>(&k), nullptr);
    EXPECT_EQ(k.Numero, 25);
    EXPECT_EQ(k.Digito, 2);
    EXPECT_EQ(k.Nome, u"BANCO ALFA S.A.");
    EXPECT_EQ(b.Banco().LocalPagamento(), u"Pagável em qualquer Banco, mesmo após o vencimento.");

    TVORaTitulo& t = titulo(b, 123, "11");
    // Wallets 11, 21, 31 and 41 weigh as "00".
    EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), u"6");
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"0000000123-6");
    t.setCarteira(QStringLiteral("12"));
    // Wallet 12 does enter the sum, so the same number 123 that had digit 6 under wallet 11 now
    // has digit 1.
    EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), u"1");
    const QString cb = b.Banco().MontarCodigoBarras(t);
    ASSERT_EQ(cb.size(), 44);
    EXPECT_EQ(cb.left(4), u"0259");
    // The 25 places of the free field are agency 0123, wallet 12, number 0000000123, its digit 1,
    // account with digit 0123456 and a closing 0.
    EXPECT_EQ(cb.mid(19), u"0123120000000123101234560");
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"0123/00123456");

    // A bank-issued slip carries no number of the payee's.
    b.Cedente.ResponEmissao = tbBancoEmite;
    // Index 25 follows 19 fixed places, four of agency and two of wallet, so these eleven
    // characters are the ten-digit number and its check digit.
    EXPECT_EQ(b.Banco().MontarCodigoBarras(t).mid(25, 11), u"00000000000");
    b.Cedente.ResponEmissao = tbCliEmite;

    // Numbers that do not fit their places stop the slip naming the field, never cut or zeroed.
    t.setNossoNumero(QStringLiteral("2147483648"));
    // 2147483648 is one above the largest signed 32-bit integer but still has ten digits, so the
    // limit is on the value and not on the length. The printed form refuses it as well.
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }),
              QStringLiteral("BANCO ALFA S.A.: Nosso Número \"02147483648\" acima de 2147483647 não cabe no boleto."));
    EXPECT_TRUE(mensagemDe([&] { b.Banco().MontarCampoNossoNumero(t); }).contains(u"2147483647"));
    t.setNossoNumero(QStringLiteral("2147483647"));
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t).left(10), u"2147483647");
    // The number is valid again from the step above, so the message below can only come from the
    // agency.
    b.Cedente.setAgencia(QStringLiteral("1234-5"));
    EXPECT_TRUE(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }).contains(u"Agência \"1234-5\""));
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"0000/00123456") << "printed as the bank prints a non-number";
    b.Cedente.setAgencia(QStringLiteral("12345"));
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }),
              QStringLiteral("BANCO ALFA S.A.: Agência \"12345\" não cabe nas 4 posições do campo."));

    teste::conferirOcorrencias(b, "alfa", "BancoAlfa.NossoNumeroCampoLivreECodigos");
    teste::conferirMotivos(b, "alfa", "BancoAlfa.NossoNumeroCampoLivreECodigos");
    // Each pair is checked in both directions: code 2 must be written as "02" and the integer 2
    // must lead back to the same type.
    for (const auto& [tipo, codigo] : std::initializer_list<std::pair<TVORaTipoOcorrencia, int>> {
             {toRemessaBaixar, 2}, {toRemessaAlterarExclusivoCliente, 7}, {toRemessaAlterarNumeroTituloBeneficiario, 8}, {toRemessaNaoProtestar, 10}, {toRemessaSustarProtestoManterCarteira, 19}, {toRemessaAlterarOutrosDados, 31}}) {
        EXPECT_EQ(b.Banco().TipoOcorrenciaToCodRemessa(tipo), QStringLiteral("%1").arg(codigo, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(codigo), tipo);
    }
    EXPECT_EQ(b.Banco().TipoOcorrenciaToCodRemessa(toRemessaRegistrar), u"01");
    // A code outside the table reads as a registration instead of raising an error.
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(99), toRemessaRegistrar);
}

TEST(BancoAlfa, Remessa400)
{
    TVORaBoleto b;
    configurarAlfa(b);
    TVORaTitulo& t1 = titulo(b, 1, "11");
    // A single message line produces no message record, which is why this title adds one line to
    // the file and the next title adds two.
    t1.Mensagem = {QStringLiteral("Só no boleto")};
    TVORaTitulo& t2 = titulo(b, 2);
    t2.Mensagem = {QStringLiteral("Primeira"), QStringLiteral("Não receber após o vencimento"), QStringLiteral("Terceira")};
    t2.EspecieDoc = QStringLiteral("CH");
    t2.Sacado().SacadoAvalista.NomeAvalista = QStringLiteral("Avalista Ltda");
    t2.Sacado().SacadoAvalista.CNPJCPF = QStringLiteral("06.157.250/0001-16");
    t2.OcorrenciaOriginal.Tipo = toRemessaSustarProtestoBaixarTitulo;
    titulo(b, 3).EspecieDoc = QStringLiteral("XX");

    const QStringList l = teste::linhasDaRemessa(b, 400, 7);
    ASSERT_EQ(l.size(), 6) << "header, three details, one message record, trailer";
    EXPECT_EQ(em(l[0], 77, 18), u"025BANCO ALFA S.A.");
    EXPECT_EQ(em(l[0], 108, 3), u" 32");
    const LayoutRegistro& d = TVORaBancoAlfa::LayoutDetalhe400();
    // Wallet 011, agency 00123 and account with digit 00123456 stand side by side in these sixteen
    // positions.
    EXPECT_EQ(em(l[1], 22, 16), u"0110012300123456");
    EXPECT_EQ(em(l[1], 63, 8), u"02500000");
    EXPECT_EQ(d.ler(l[1], "NossoNumero"), u"00000000001");
    EXPECT_EQ(d.ler(l[1], "Especie"), u"01");
    EXPECT_EQ(d.ler(l[2], "Ocorrencia"), u"18");
    // Species are translated to the bank's codes: CH gives 05, and the unknown XX of the third
    // title gives 99.
    EXPECT_EQ(d.ler(l[2], "Especie"), u"05");
    EXPECT_EQ(d.ler(l[2], "CNPJCPFAvalista"), u"006157250000116");
    EXPECT_EQ(d.lerTrim(l[2], "NomeAvalista"), u"AVALISTA LTDA");
    EXPECT_EQ(d.ler(l[2], "CEP"), u"80010000");
    EXPECT_EQ(d.lerTrim(l[2], "Endereco"), u"RUA DAS FLORES 100");
    // The message record holds lines two and three, then blanks for four and five.
    const LayoutRegistro& m = TVORaBancoAlfa::LayoutMensagem400();
    EXPECT_TRUE(l[3].startsWith(u"2NAO RECEBER APOS O VENCIMENTO"));
    EXPECT_EQ(m.lerTrim(l[3], "Linha3"), u"TERCEIRA");
    // The record type takes position 1 and each message line takes 80, so lines two and three end
    // at 161 and the last two fill 162 to 321.
    EXPECT_EQ(em(l[3], 162, 160), teste::brancos(160));
    // The message record repeats the number and digit of the detail before it, which ties the two
    // lines together.
    EXPECT_EQ(QString(m.ler(l[3], "NossoNumero") + m.ler(l[3], "DigitoNossoNumero")), QString(d.ler(l[2], "NossoNumero") + d.ler(l[2], "DigitoNossoNumero")));
    EXPECT_EQ(d.ler(l[4], "Especie"), u"99");
    for (int i = 0; i < l.size(); ++i)
        EXPECT_EQ(em(l[i], 395, 6).toInt(), i + 1);

    // The generic tables of the independent collection read the frame where the engine wrote it.
    if (teste::nodeCom("@banco-br/cnab_yaml")) {
        // Only the header and the trailer name a table. The details get an empty name, so the
        // checks below look at the first and last results alone.
        const auto c = teste::campos(l, [](const QString& x) {
            return x.startsWith(u'0') ? QStringLiteral("cnab400/generic/remessa/header_arquivo")
                : x.startsWith(u'9')  ? QStringLiteral("cnab400/generic/remessa/trailer_arquivo")
                                      : QString();
        });
        EXPECT_EQ(teste::campo(c.front(), "codigo_banco"), u"025");
        EXPECT_EQ(teste::campo(c.front(), "data_geracao"), u"240524");
        EXPECT_EQ(teste::campo(c.back(), "numero_sequencial").toInt(), l.size());
    }
    teste::conferirReferencia(l, "alfa_cnab400.rem");

    // Protest days the field cannot hold stop the file naming it.
    TVORaTitulo& t3 = b.ListadeBoletos[2];
    t3.setDataProtesto(t3.Vencimento().addDays(120));
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    EXPECT_TRUE(mensagemDe([&] { b.GerarRemessaStream(1, buf); }).contains(u"\"Instrucoes\""));

    // No CNAB 240 layout of its own: generic headers around empty lines are never written.
    EXPECT_EQ(teste::recusaDaRemessa(b, c240), QStringLiteral("CNAB 240 não implementado para o banco BANCO ALFA S.A. (025)."));
}

TEST(BancoAlfa, CodigosDeBarrasPeloValidador)
{
    TVORaBoleto b;
    configurarAlfa(b);
    // Numbers from 7919 to 95028 vary several digits at once, and the wallets alternate so that
    // both ways of weighing the check digit are validated.
    for (int n = 1; n <= 12; ++n)
        titulo(b, n * 7919, n % 2 ? "11" : "12");
    teste::validarCodigosDosTitulos(b, QStringLiteral("025"));
}

TEST(BancoAlfa, RetornoComAgenciaDeQuatroPosicoes)
{
    TVORaBoleto b;
    configurarAlfa(b);
    b.Cedente.setAgencia(QStringLiteral("1234"));
    titulo(b, 1);
    titulo(b, 2);
    const QStringList rem = teste::linhasDaRemessa(b, 400);
    // The return is derived from the remittance just written. One 15 is the occurrence, settled at
    // a notary, and the other is the reason, paid by cheque.
    QStringList ret = teste::retorno400De(rem, QStringLiteral("025"), b.Cedente.CodigoCedente, QStringLiteral("15"),
                                          QStringLiteral("15"));
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    // Two titles and not four: reading does not append to the titles that were already in the
    // list.
    ASSERT_EQ(b.ListadeBoletos.Count(), 2);
    const TVORaTitulo& t = b.ListadeBoletos[1];
    EXPECT_EQ(t.NossoNumero(), u"00000000002");
    EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoLiquidadoEmCartorio);
    EXPECT_EQ(t.DescricaoMotivoRejeicaoComando.value(0), u"15- Pago com cheque");
    EXPECT_EQ(b.Banco().TamanhoAgencia(), 5) << "the remittance's width comes back";

    // A failed reading puts the width back too.
    teste::gravarEm(ret[1], 109, QStringLiteral("XX"));
    EXPECT_TRUE(teste::lerRetorno(b, teste::arquivoDe(ret)).contains(u"Ocorrencia"));
    EXPECT_EQ(b.Banco().TamanhoAgencia(), 5);
    // The detail above still holds XX, so this message also shows that the bank code in the header
    // is checked before the details are read.
    teste::gravarEm(ret[0], 77, QStringLiteral("341"));
    b.NomeArqRetorno = QStringLiteral("ret.txt");
    b.LeCedenteRetorno = false;
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"Arquivo de retorno de banco diferente do Cedente");
}
