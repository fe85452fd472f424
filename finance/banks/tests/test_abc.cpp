/*
 * Exercises the ABC Brasil engine end to end: bar code and code tables, the CNAB 400 and CNAB 240
 * remittances, the CNAB 240 return, and the refusal of a CNAB 400 return. Each test builds its own
 * TVORaBoleto, sets the payee through one shared helper, adds titles, then compares slices of the
 * produced lines by 1-based position and length. Whole remittances are also compared with stored
 * reference files. Error cases reuse the same component, changing a field and expecting the exact
 * message, so an earlier fault has to be undone before the next one is tried.
 */
#include "finance/banks/bancoabc.h"
#include "finance/banks/registro.h"
#include "apoio.h"

using namespace quorel;
using namespace quorel::bancos;
using teste::em;
using teste::mensagemDe;

namespace {

// The expected strings below are built from these values, so changing one breaks several tests.
// Convenio 0123121 is the agency 0123 followed by the modality 121, and CodigoTransmissao has 11
// digits, which shows on which side a 20-position field is padded.
void configurarABC(TVORaBoleto& b, TVORaLayoutRemessa layout = c400)
{
    TVORaCedente& c = teste::configurarCedente(b, cobBancoABCBrasil, "0123", "4", "12345678", "9");
    c.Modalidade = QStringLiteral("121");
    c.Operacao = QStringLiteral("1234567");
    c.Convenio = QStringLiteral("0123121");
    c.CodigoTransmissao = QStringLiteral("33330000123");
    b.LayoutRemessa = layout;
}

// The number n becomes the our number, so title 1 is 0000000001 in ten digits. The default wallet
// 101 has a one-position code in CNAB 400, which some other wallets lack.
TVORaTitulo& titulo(TVORaBoleto& b, int n, const char* carteira = "101")
{
    return teste::novoTitulo(b, n, QLatin1StringView(carteira).toString());
}

} // namespace

TEST(BancoABCBrasil, NossoNumeroCodigoDeBarrasETabelas)
{
    TVORaBoleto b;
    configurarABC(b);
    ASSERT_NE(dynamic_cast<TVORaBancoABCBrasil*>(&b.Banco().BancoClass()), nullptr);
    EXPECT_EQ(b.Banco().Numero(), 246);
    TVORaTitulo& t = titulo(b, 1);
    // Both digits expected in this test agree with modulo 10 over agency, modality and ten-digit
    // number, with weights 2 and 1 from the right. For 0123 121 0000000001 the sum is 16, giving
    // 4; for number 12345 it is 29, giving 1.
    EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), u"4");
    const QString cb = b.Banco().MontarCodigoBarras(t);
    ASSERT_EQ(cb.size(), 44);
    // The 25 digits after the first 19 are agency 0123, modality 121, operation 1234567, our
    // number 0000000001 and its digit 4, which completes the 44.
    EXPECT_EQ(cb.mid(19), u"0123121123456700000000014");
    t.setNossoNumero(QStringLiteral("12345"));
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"121/0000012345-1");
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"0123-4/12345678-9");
    // The hyphen weighs nothing in the digit but the free field takes the agency's digits.
    b.Cedente.setAgencia(QStringLiteral("01-23"));
    EXPECT_EQ(b.Banco().MontarCodigoBarras(t).mid(19, 4), u"0123");
    b.Cedente.setAgencia(QStringLiteral("0123"));

    // A modality or operation of another length is refused before the bar code: always 44 digits.
    b.Cedente.Modalidade = QStringLiteral("12");
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }), u"ABC Brasil: Modalidade \"12\" deve ter 3 dígitos.");
    b.Cedente.Modalidade = QStringLiteral("121");
    b.Cedente.Operacao = QStringLiteral("12345678");
    EXPECT_TRUE(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }).startsWith(u"ABC Brasil: Operação \"12345678\""));
    b.Cedente.Operacao = QStringLiteral("1234567");

    teste::conferirOcorrencias(b, "abc", "BancoABCBrasil.NossoNumeroCodigoDeBarrasETabelas");
    b.LayoutRemessa = c240;
    EXPECT_EQ(mensagemDe([&] { b.Banco().TipoOCorrenciaToCod(toRetornoCustasCartorio); }),
              u"Tipo de Ocorrência de Retorno não suportada!")
        << "a kind that is not this bank's";
    TVORaBancoClass& k = b.Banco().BancoClass();
    // The same reason code is looked up per occurrence, and what is not found differs too: a
    // settlement gives an empty text, while other occurrences fall back to the code followed by
    // "Outros Motivos".
    EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(toRetornoLiquidado, QStringLiteral("16")), u"");
    EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(toRetornoLiquidado, QStringLiteral("04")), u"Compensação Eletrônica");
    EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(toRetornoTituloNaoExiste, QStringLiteral("05")), u"05 - Outros Motivos");
    EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(toRetornoDebitoTarifas, QStringLiteral("99")),
              u"Tarifa Sobre Instruções de Protesto/Sustação – Mês anterior");
    EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(toRetornoRegistroRecusado, QStringLiteral("AB")),
              u"SERVIÇO DE \"0\" OU \"5\" E BANCO COBRADOR <> ZEROS");
    EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(toRetornoProtestado, QStringLiteral("01")), u"01 - Outros Motivos");
}

TEST(BancoABCBrasil, Remessa400)
{
    TVORaBoleto b;
    configurarABC(b);
    b.Cedente.TipoInscricao = pFisica;
    b.Cedente.setCNPJCPF(QStringLiteral("904.839.260-86"));
    TVORaTitulo& t1 = titulo(b, 1);
    t1.Mensagem = {QStringLiteral("Nao receber apos 30 dias"), QStringLiteral("Multa de 2%")};
    t1.PercentualMulta = 2;
    // The protest date alone drives the protest fields: five days after the due date becomes
    // instruction 06 at 157 and the term 05 at 392.
    t1.setDataProtesto(t1.Vencimento().addDays(5));
    t1.Sacado().NomeSacado = QStringLiteral("jose minusculo");
    t1.Sacado().SacadoAvalista.NomeAvalista = QStringLiteral("Avalista");
    TVORaTitulo& t2 = titulo(b, 2, "109");
    t2.Instrucao1 = QStringLiteral("6");
    t2.OcorrenciaOriginal.Tipo = toRemessaNaoProtestar;
    t2.setCarteira(QStringLiteral("102"));

    const QStringList l = teste::linhasDaRemessa(b, 400);
    ASSERT_EQ(l.size(), 6);
    // In CNAB 400 the file goes out under the correspondent 033, although Numero() is 246; the
    // CNAB 240 file carries 246 itself.
    EXPECT_EQ(em(l[0], 77, 18), u"033SANTANDER      ");
    // The same 11-digit transmission code is filled with zeros on the left here in the header, but
    // on the right in the detail.
    EXPECT_EQ(em(l[0], 27, 20), u"00000000033330000123");
    EXPECT_EQ(em(l[1], 2, 2), u"02") << "a CPF stored with its punctuation is longer than 12";
    EXPECT_EQ(em(l[1], 18, 20), u"33330000123000000000");
    EXPECT_EQ(em(l[1], 63, 8), u"00000014");
    EXPECT_EQ(em(l[1], 78, 5), u"40200");
    // One position of wallet and two of occurrence: wallet 101 becomes 5 with occurrence 01. Title
    // 2 gives 498, wallet 102 as 4 and the do-not-protest order as 98.
    EXPECT_EQ(em(l[1], 108, 3), u"501");
    EXPECT_EQ(em(l[1], 140, 8), u"03301234");
    EXPECT_EQ(em(l[1], 157, 4), u"0600");
    EXPECT_EQ(t1.Instrucao1, u"06") << "the title keeps the protest instruction";
    EXPECT_EQ(em(l[1], 392, 2), u"05");
    EXPECT_EQ(em(l[1], 235, 14), u"JOSE MINUSCULO");
    EXPECT_EQ(em(l[1], 352, 30).trimmed(), u"AVALISTA");
    // The 89 is the last digit of account 12345678 followed by the account's check digit 9.
    EXPECT_EQ(em(l[1], 382, 4), u" I89");
    EXPECT_EQ(em(l[2], 395, 6), u"000003");
    EXPECT_EQ(em(l[2], 50, 24), u"NAO RECEBER APOS 30 DIAS");
    EXPECT_EQ(em(l[3], 395, 6), u"000004");
    EXPECT_EQ(em(l[4], 108, 3), u"498");
    EXPECT_EQ(em(l[4], 143, 5), u"00000");
    EXPECT_EQ(em(l[4], 157, 4), u"6000") << "the bank's instruction field fills on the right";
    // The trailer holds 9, the six records of the file, and the sum of both titles in cents over
    // 13 digits.
    EXPECT_EQ(em(l[5], 1, 20), u"9000006" + padEsquerda(centavos(t1.ValorDocumento() + t2.ValorDocumento()), 13));
    EXPECT_EQ(em(l[5], 395, 6), u"000006");
    teste::conferirReferencia(l, "abc_cnab400.rem");

    // What does not fit a place of one or two characters stops the file naming the field.
    t2.setCarteira(QStringLiteral("109"));
    EXPECT_EQ(teste::falhaDaRemessa(b), u"ABC Brasil: a carteira \"109\" não tem código de uma posição no CNAB 400.");
    t2.setCarteira(QStringLiteral("102"));
    t2.EspecieDoc = QStringLiteral("DMI");
    EXPECT_EQ(teste::falhaDaRemessa(b), u"ABC Brasil: Espécie do documento \"DMI\" deve ter 2 caracteres.");
    t2.EspecieDoc = QStringLiteral("DM");
    b.Cedente.ContaDigito = QStringLiteral("10");
    EXPECT_EQ(teste::falhaDaRemessa(b), u"ABC Brasil: Dígito da conta \"10\" deve ter 1 caracteres.");
    b.Cedente.ContaDigito = QStringLiteral("9");
    // A term of 120 days needs three digits, and the detail has two positions for it, so the file
    // stops instead of cutting the number.
    t2.setDataProtesto(t2.Vencimento().addDays(120));
    EXPECT_TRUE(teste::falhaDaRemessa(b).contains(u"\"DiasProtesto\""));
}

TEST(BancoABCBrasil, Retorno400EhRecusado)
{
    TVORaBoleto b;
    configurarABC(b);
    // A well-formed header with the bank's own number still ends in the refusal, so the message
    // comes from the missing reader and not from a bank mismatch.
    QStringList ret {teste::linhaCom(400, {{1, QStringLiteral("02RETORNO01COBRANCA")}, {77, QStringLiteral("246")}}),
                     teste::linhaCom(400, {{1, QStringLiteral("1")}})};
    teste::fecharRetorno400(ret);
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"Retorno CNAB 400 não implementado para o banco ABC Brasil (246).");
}

TEST(BancoABCBrasil, Remessa240)
{
    TVORaBoleto b;
    configurarABC(b, c240);
    TVORaTitulo& t1 = titulo(b, 1);
    t1.CaracTitulo = tcCaucionada;
    t1.setValorDocumento(Currency::fromInt(100));
    t1.setDataProtesto(t1.Vencimento().addDays(10));
    t1.PercentualMulta = 2;
    t1.DataMulta = t1.Vencimento().addDays(1);
    t1.Mensagem = {QStringLiteral("Uma linha")};
    for (int i = 1; i <= 3; ++i) {
        TVORaDadosNFe& n = t1.CriarNFeNaLista();
        n.NumNFe = QString::number(i);
        n.ValorNFe = Currency::fromInt(i);
        n.EmissaoNFe = QDate(2024, 5, i);
        n.ChaveNFe = QString(44, QChar(u'0' + i));
    }
    TVORaTitulo& t2 = titulo(b, 2);
    t2.setValorDocumento(Currency::fromInt(50));
    // This value does not survive: title 2 has no protest date, so generating the file replaces
    // the 9 with 3, as checked further down.
    t2.Instrucao1 = QStringLiteral("9");

    const QStringList l = teste::linhasDaRemessa(b, 240, 3);
    ASSERT_EQ(l.size(), 11);
    EXPECT_EQ(em(l[0], 103, 30).trimmed(), u"BANCO ABC BRASIL");
    EXPECT_EQ(em(l[0], 73, 30).trimmed(), u"PADARIA SAO JOAO LTDA");
    EXPECT_EQ(em(l[2], 9, 6), u"00001P");
    // Modality 121, the ten-digit our number and its digit 4 fill the 14 positions.
    EXPECT_EQ(em(l[2], 44, 14), u"12100000000014");
    EXPECT_EQ(em(l[2], 58, 5), u"31222");
    // Protest code 1 with the 10 days between due date and protest date.
    EXPECT_EQ(em(l[2], 221, 3), u"110");
    EXPECT_EQ(em(l[4], 66, 24), u"2" + data8(t1.DataMulta) + u"000000000020000");
    EXPECT_EQ(em(l[4], 100, 80), u"Uma linha" + teste::brancos(71)) << "the segments keep the text as typed";
    EXPECT_EQ(em(l[5], 14, 1), u"Y");
    EXPECT_EQ(em(l[5], 20, 15).trimmed(), u"1");
    EXPECT_EQ(em(l[5], 102, 15).trimmed(), u"2") << "only the first two invoices";
    EXPECT_EQ(em(l[6], 9, 6), u"00005P");
    EXPECT_EQ(em(l[6], 221, 3), u"300") << "no protest date: code 3, no days";
    EXPECT_EQ(t2.Instrucao1, u"3");
    EXPECT_EQ(em(l[9], 18, 6), u"000009");
    // Totals are split by kind of collection, each a six-digit count and 17 digits of cents: title
    // 2 with 50.00 here, the pledged title 1 with 100.00 at 70, and nothing in the group between
    // them.
    EXPECT_EQ(em(l[9], 24, 23), u"00000100000000000005000");
    EXPECT_EQ(em(l[9], 70, 23), u"00000100000000000010000");
    EXPECT_EQ(em(l[9], 47, 23), QString(23, u'0'));
    EXPECT_EQ(em(l[10], 24, 6), u"000011");
    teste::conferirReferencia(l, "abc_cnab240.rem");

    // The independent generic tables read the frame and the segments P and Q at their places.
    if (teste::nodeCom("@banco-br/cnab_yaml")) {
        const auto c = teste::campos(l, [](const QString& x) {
            if (x.at(7) == u'3' && x.at(13) != u'P' && x.at(13) != u'Q')
                return QString();
            return teste::tabelaGenerica240(x, "remessa");
        },
                                     {QStringLiteral("codigo_convenio"), QStringLiteral("codigo_cedente"), QStringLiteral("codigo_cedente_dv"), QStringLiteral("agencia_mais_cedente_dv"), QStringLiteral("forma_lancamento")});
        EXPECT_EQ(teste::campo(c[2], "codigo_banco"), u"246");
        EXPECT_EQ(teste::campo(c[3], "codigo_banco"), u"246");
    }

    // Protest and write-off codes the bank does not have stop the file.
    t1.Instrucao1 = QStringLiteral("5");
    EXPECT_EQ(teste::falhaDaRemessa(b), u"Código de protesto informado incorretamente!");
    t1.Instrucao1 = QStringLiteral("1");
    t1.Instrucao2 = QStringLiteral("7");
    EXPECT_EQ(teste::falhaDaRemessa(b), u"Código de Baixa/Devolução informado incorretamente!");
    t1.Instrucao2.clear();
    t2.CaracTitulo = tcVendor;
    EXPECT_TRUE(teste::falhaDaRemessa(b).contains(u"característica do título"));
}

TEST(BancoABCBrasil, Retorno240)
{
    TVORaBoleto b;
    configurarABC(b, c240);
    b.Cedente.CodigoCedente = QStringLiteral("CODIGO");
    // Builds a segment T with the our number at 47 and the reasons at 214 as five pairs of
    // characters. Pairs of zeros or blanks are dropped, so "00  0800AA" leaves 08 and AA.
    const auto t = [](int seq, const char* ocorrencia, const char* nn, const char* motivos) {
        return teste::linhaCom(240, {{1, QStringLiteral("24600013%1T ").arg(seq, 5, 10, QLatin1Char('0'))}, {16, QLatin1StringView(ocorrencia).toString()}, {47, QLatin1StringView(nn).toString()}, {58, QStringLiteral("1REC1")}, {74, QStringLiteral("10062024000000000012345")}, {133, QStringLiteral("1000090483926086JOSE DA SILVA")}, {199, QStringLiteral("000000000000350")}, {214, QLatin1StringView(motivos).toString()}});
    };
    // Builds the segment U that completes the T before it: interest at 18, amount at 78, then
    // occurrence and credit dates at 138.
    const auto u = [](int seq) {
        return teste::linhaCom(240, {{1, QStringLiteral("24600013%1U ").arg(seq, 5, 10, QLatin1Char('0'))}, {18, QStringLiteral("000000000000150")}, {78, QStringLiteral("000000000012345")}, {138, QStringLiteral("2505202427052024")}});
    };
    QStringList r {teste::linhaCom(240, {{1, QStringLiteral("24600000")}, {18, QStringLiteral("206157250000116")}, {33, QStringLiteral("0123121")}, {73, QStringLiteral("PADARIA SAO JOAO LTDA")}, {143, QStringLiteral("215062024")}, {158, QStringLiteral("000042")}}),
                   teste::linhaCom(240, {{1, QStringLiteral("24600011R01")}}),
                   u(0), // a U before any T belongs to no title
                   t(1, "03", "0000000001", "00  0800AA"), u(2), t(3, "06", "0000000002", "0000000000"), u(4),
                   teste::linhaCom(240, {{1, QStringLiteral("24600015")}}),
                   teste::linhaCom(240, {{1, QStringLiteral("24699999")}})};
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(r)), u"<sem erro>");
    EXPECT_EQ(b.Cedente.CodigoCedente, u"CODIGO") << "the payee's code is never blanked";
    EXPECT_EQ(b.NumeroArquivo, 42);
    EXPECT_EQ(b.DataArquivo, QDate(2024, 6, 15));
    ASSERT_EQ(b.ListadeBoletos.Count(), 2);
    const TVORaTitulo& a = b.ListadeBoletos[0];
    EXPECT_EQ(a.NossoNumero(), u"0000000001");
    EXPECT_EQ(a.OcorrenciaOriginal.Tipo, toRetornoRegistroRecusado);
    EXPECT_EQ(a.MotivoRejeicaoComando, (QStringList {QStringLiteral("08"), QStringLiteral("AA")}));
    EXPECT_EQ(a.DescricaoMotivoRejeicaoComando.value(0), u"NOSSO NÚMERO INVÁLIDO/DV INVÁLIDO");
    EXPECT_EQ(a.Sacado().NomeSacado, u"JOSE DA SILVA");
    // The U carries 150 cents; a raw Currency counts ten-thousandths, so 1.50 is 15000.
    EXPECT_EQ(a.ValorMoraJuros, Currency::fromRaw(15000));
    EXPECT_EQ(a.DataCredito, QDate(2024, 5, 27));
    EXPECT_EQ(b.ListadeBoletos[1].OcorrenciaOriginal.Tipo, toRetornoLiquidado);
    EXPECT_TRUE(b.ListadeBoletos[1].MotivoRejeicaoComando.isEmpty());

    // The bytes are the same as before; only the payee differs now from the CNPJ in the file's
    // header, which is enough to refuse it.
    b.Cedente.setCNPJCPF(QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(r)), u"CNPJ\\CPF do arquivo inválido");
}

TEST(BancoABCBrasil, CodigosDeBarrasPeloValidador)
{
    TVORaBoleto b;
    configurarABC(b);
    // Multiples of 6661 run from 6661 to 79932, so the twelve bar codes carry varied digits rather
    // than near-identical numbers.
    for (int n = 1; n <= 12; ++n)
        titulo(b, n * 6661);
    teste::validarCodigosDosTitulos(b, QStringLiteral("246"));
}
