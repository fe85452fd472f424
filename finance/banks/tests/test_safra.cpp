/*
 * Exercises the slips and files of Banco Safra, both in its own right and through Bradesco, by
 * building titles, writing a remittance and reading back a return made from it. The two setup
 * functions fix the payee, and many expected texts depend on its agency, account and company code.
 * Written lines are checked at 1-based positions, against stored references and partly by
 * independent layout tables run in node. Tests share no objects, but the order inside a test
 * matters: writing a remittance can change the titles, and reading a return replaces the list of
 * titles.
 */
#include "testsupport/fontes.h"
#include "finance/banks/bancosafra.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "testsupport/juizes.h"
#include "apoio_correspondentes.h"

using namespace quorel;
using namespace quorel::bancos;
using teste::brancos;
using teste::em;
using teste::gravarEm;
using teste::mensagemDe;
using teste::remessaRecusada;

namespace {

// The company code is typed, not derived: 1234, the account 5678 padded to eight places and the
// digit 9 make 1234000056789. Whoever changes the agency or account here must change it too, or
// the returns built from the header stop matching the payee. The header field has fourteen places,
// so the remittance test finds it with one more zero in front.
TVORaCedente& configurarSafra(TVORaBoleto& b, TVORaLayoutRemessa layout = c400)
{
    TVORaCedente& c = teste::configurarCedente(b, cobBancoSafra, "1234", "5", "5678", "9");
    // The company code the bank answers with: agency, account and digit, as the header sends them.
    c.CodigoCedente = QStringLiteral("1234000056789");
    b.LayoutRemessa = layout;
    return c;
}

// Here the code has fourteen characters and fills the header field without padding: 1234, the
// account as 01234567 and the digit in two places, 08. The last two characters are what the return
// test alters to make the company differ.
TVORaCedente& configurarSafraBradesco(TVORaBoleto& b)
{
    TVORaCedente& c = teste::configurarCedente(b, cobSafraBradesco, "1234", "5", "1234567", "8");
    // Agency, account and digit in the company code, as the return header gives them back.
    c.CodigoCedente = QStringLiteral("12340123456708");
    b.LayoutRemessa = c400;
    return c;
}

} // namespace

TEST(Safra, FabricaDigitoCodigoDeBarrasETabelas)
{
    struct Classe {
        TVORaTipoCobranca tipo;
        const char* nome;
        int numero;
    };
    // The bank number belongs to the class and not to the name: the classes for Safra through
    // Bradesco and for Bic both answer 237, the number their bar codes start with, while Safra on
    // its own answers 422.
    for (const Classe& c : {Classe {cobBancoSafra, "TVORaBancoSafra", 422}, Classe {cobSafraBradesco, "TVORaBancoSafraBradesco", 237},
                            Classe {cobBicBanco, "TVORaBancoBic", 237}, Classe {cobDaycoval, "TVORaBancoDaycoval", 707},
                            Classe {cobBancoRendimento, "TVORaBancoRendimento", 633}}) {
        TVORaBoleto b;
        b.Banco().setTipoCobranca(c.tipo);
        EXPECT_EQ(NomeClasseBanco(c.tipo), QLatin1StringView(c.nome));
        EXPECT_EQ(b.Banco().Numero(), c.numero) << c.nome;
        // A built layout, not the placeholder that refuses slips.
        b.Cedente.setAgencia(QStringLiteral("1234"));
        // Only the first fifteen characters are compared, which is the length of "Boleto não
        // impl". The payee is barely filled in, so another error would be acceptable here; the
        // test only excludes the placeholder's message.
        EXPECT_NE(mensagemDe([&] { b.Banco().MontarCodigoBarras(b.CriarTituloNaLista()); }).left(15),
                  u"Boleto não impl")
            << c.nome;
    }

    TVORaBoleto b;
    configurarSafra(b);
    // Weights run 2, 3, 4 and so on from the right. For 14 that is 4*2 + 1*3 = 11, remainder 0,
    // digit 1; for 28 it is 8*2 + 2*3 = 22, again 1; for 6 it is 12, remainder 1, digit 0; for 1
    // it is 2, and 11 - 2 = 9.
    TVORaTitulo& t = teste::novoTitulo(b, 1, QStringLiteral("1"));
    // Weighted sums 11 and 22 (multiples of 11) give "1"; 12 (remainder 1) gives "0"; 2 gives 9.
    for (const auto& [nn, dv] : {std::pair {"14", "1"}, std::pair {"28", "1"}, std::pair {"6", "0"}, std::pair {"1", "9"}}) {
        t.setNossoNumero(QLatin1StringView(nn).toString());
        EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), QLatin1StringView(dv)) << nn;
    }
    // The bank knows a title by the eight-digit sequence and its digit: the slip, the bar code and
    // the files carry both, never the sequence alone in nine places.
    t.setNossoNumero(QStringLiteral("123"));
    // The digit of 123 is 6: 3*2 + 2*3 + 1*4 = 16, remainder 5, and 11 - 5 = 6. The field is the
    // sequence padded to eight places followed by that digit.
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"000001236");
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"01234 / 000056789");
    const QString cb = b.Banco().MontarCodigoBarras(t);
    // The free field starts at index 19 and has 25 characters: a 7, the agency in five places
    // (01234), the account in eight with its digit (000056789), our number with its digit
    // (000001236) and a closing 2.
    EXPECT_EQ(cb.mid(19), u"7012340000567890000012362");
    // Eight significant digits fill the field exactly and use the weights 2 to 9. The sum is 2 +
    // 15 + 42 + 7 + 48 + 18 = 132, a multiple of 11, so the digit is 1.
    t.setNossoNumero(QStringLiteral("26173001"));
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"261730011");
    EXPECT_EQ(b.Banco().MontarCodigoBarras(t).right(10), u"2617300112");
    // A ninth significant digit is not a sequence of this bank: refused, not cut.
    t.NumeroDocumento = QStringLiteral("NF9");
    // The setter accepts nine digits; the refusal comes when the bar code is built.
    // NumeroDocumento is set first because the message names the title by it.
    t.setNossoNumero(QStringLiteral("126173001"));
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }),
              u"Banco Safra: o nosso número do título NF9 (8 dígitos e o dígito verificador) \"126173001\" não cabe nas 8 "
              u"posições do campo.");
    // Our number goes back to a valid one, since the title would otherwise still be refused and
    // the agency check below would not be reached.
    t.setNossoNumero(QStringLiteral("123"));
    b.Cedente.setAgencia(QStringLiteral("123456"));
    EXPECT_EQ(b.Banco().MontarCodigoBarras(t).mid(20, 5), u"23456") << "a six-character agency gives its last five";
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"23456 / 000056789");
    b.Cedente.setAgencia(QStringLiteral("1234"));
    // Eight more titles with our numbers 14, 21 and so on up to 63 give the validator a spread of
    // digits besides the title already in the list.
    for (int n = 2; n <= 9; ++n)
        teste::novoTitulo(b, n * 7, QStringLiteral("1"));
    teste::validarCodigosDosTitulos(b, QStringLiteral("422"));

    teste::conferirOcorrencias(b, "safra", "Safra.FabricaDigitoCodigoDeBarrasETabelas");
    teste::conferirMotivos(b, "safra", "Safra.FabricaDigitoCodigoDeBarrasETabelas");
    // Code 16 means interest on arrears in Safra's own table, while the class that goes through
    // Bradesco reads the same code as a plain registration, as checked further down. The two
    // tables must not be merged.
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(16), toRemessaCobrarJurosMora);
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(3), toRemessaRegistrar);

    TVORaBoleto sb;
    configurarSafraBradesco(sb);
    teste::conferirOcorrencias(sb, "safra", "Safra.FabricaDigitoCodigoDeBarrasETabelas cobSafraBradesco");
    teste::conferirMotivos(sb, "safra", "Safra.FabricaDigitoCodigoDeBarrasETabelas cobSafraBradesco");
    EXPECT_EQ(sb.Banco().CodOcorrenciaToTipoRemessa(16), toRemessaRegistrar) << "16 and 31 read back as entries";
    EXPECT_EQ(sb.Banco().CodOcorrenciaToTipoRemessa(11), toRemessaDispensarJuros);
}

// The three titles are chosen so that one field, positions 206 to 218, shows its two uses. The
// first is an entry with instruction 16 and writes its fine there although it also has a rebate;
// the third has the same fine and instruction but is a write-off, and writes the rebate.
TEST(Safra, Remessa400ComTotaisEMulta)
{
    TVORaBoleto b;
    configurarSafra(b);
    TVORaTitulo& t1 = teste::novoTitulo(b, 1, QStringLiteral("1"));
    // Raw amounts have four decimals, so 100000 is 10.00. The three titles are worth 1000, 2050
    // and 5 cents, which gives the 3055 expected in the trailer.
    t1.setValorDocumento(Currency::fromRaw(100000));
    t1.PercentualMulta = 2;
    t1.DataMulta = QDate(2024, 6, 12);
    t1.Instrucao2 = QStringLiteral("16");
    t1.ValorAbatimento = Currency::fromInt(3);
    t1.EspecieDoc = QStringLiteral("DMI");
    TVORaTitulo& t2 = teste::novoTitulo(b, 2, QStringLiteral("1"));
    t2.setValorDocumento(Currency::fromRaw(205000));
    t2.Instrucao3() = QStringLiteral("5");
    t2.Instrucao2 = QStringLiteral("06");
    t2.EspecieDoc = QStringLiteral("dm");
    TVORaTitulo& t3 = teste::novoTitulo(b, 3, QStringLiteral("1"));
    t3.setValorDocumento(Currency::fromRaw(500));
    t3.OcorrenciaOriginal.Tipo = toRemessaBaixar;
    t3.PercentualMulta = 2;
    t3.Instrucao2 = QStringLiteral("16");
    t3.ValorAbatimento = Currency::fromInt(3);
    // The third argument is the remittance number, which comes back as 007 in the header and again
    // in the trailer. The result has five lines: the header, one detail for each of the three
    // titles and the trailer.
    const QStringList l = teste::linhasDaRemessa(b, 400, 7);
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(em(l[0], 27, 14), u"01234000056789");
    EXPECT_EQ(em(l[0], 77, 18), u"422BANCO SAFRA    ");
    EXPECT_EQ(em(l[0], 392, 9), u"007000001");
    // Read it as 120624, the fine date in ddMMyy, then 0200 for 2 percent with two decimals, then
    // three zeros.
    EXPECT_EQ(em(l[1], 206, 13), u"1206240200000") << "the fine block for an entry whose instruction asks for it";
    EXPECT_EQ(em(l[3], 206, 13), u"0000000000300") << "a write-off carries the rebate";
    EXPECT_EQ(em(l[2], 106, 2) + em(l[2], 159, 2), u"0510");
    // DMI is written as DM, while the lower-case dm is not raised to capitals.
    EXPECT_EQ(em(l[1], 148, 2) + em(l[2], 148, 2), u"DMdm");
    EXPECT_EQ(em(l[3], 109, 2), u"02");
    EXPECT_EQ(em(l[1], 63, 9), u"000000019") << "the sequence 1 and its digit";
    // The block joins four fields: the count in eight places, the sum in cents in fifteen, the
    // remittance number 007 and the line number 000005.
    EXPECT_EQ(em(l[4], 369, 32), u"00000003000000000003055007000005");
    teste::conferirReferencia(l, "safra_cnab400.rem");

    // The count and sum belong to the remittance being written: a second one starts from zero.
    EXPECT_EQ(em(teste::linhasDaRemessa(b, 400, 8)[4], 369, 23), u"00000003000000000003055");

    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    // The function names a table for detail lines and returns an empty name for the header and
    // trailer. Results keep the index of their line, so entry i is line i and belongs to title i -
    // 1.
    const auto campos = teste::campos(l, [](const QString& linha) {
        return linha.startsWith(u'1') ? QStringLiteral("cnab400/generic/remessa/detalhe") : QString();
    },
                                      {QStringLiteral("codigo_carteira"), QStringLiteral("especie"), QStringLiteral("instrucao1"), QStringLiteral("instrucao2"), QStringLiteral("codigo_instrucao"), QStringLiteral("brancos01"), QStringLiteral("qtde_moeda"), QStringLiteral("numero_carteira"), QStringLiteral("data_mora")});
    for (int i = 1; i <= 3; ++i) {
        const QJsonObject& d = campos[static_cast<std::size_t>(i)];
        const TVORaTitulo& t = b.ListadeBoletos[i - 1];
        EXPECT_EQ(teste::campo(d, "uso_empresa").trimmed(), t.SeuNumero);
        EXPECT_EQ(teste::campo(d, "vencimento"), data6(t.Vencimento()));
        EXPECT_EQ(teste::campo(d, "valor_titulo").toLongLong(), t.ValorDocumento().raw() / 100);
        EXPECT_EQ(teste::campo(d, "codigo_banco"), u"422");
        EXPECT_EQ(teste::campo(d, "sacado_numero_inscricao"), u"00090483926086");
        EXPECT_EQ(teste::campo(d, "cep"), u"80010000");
        // The header takes sequence number 1, so the first detail is number 2.
        EXPECT_EQ(teste::campo(d, "numero_sequencial").toInt(), i + 1);
    }
}

TEST(Safra, Retorno400)
{
    TVORaBoleto b;
    configurarSafra(b);
    for (int n = 1; n <= 3; ++n)
        teste::novoTitulo(b, n, QStringLiteral("1"));
    const QStringList rem = teste::linhasDaRemessa(b, 400, 1);
    // The values are copied out before the return is read, because the read fills the same list
    // with new titles and nothing of those sent would be left to compare with.
    std::vector<std::tuple<QString, QString, Currency, QDate>> enviados;
    for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        enviados.emplace_back(t.NossoNumero(), t.SeuNumero, t.ValorDocumento(), t.Vencimento());
    }
    // The return is derived from our own remittance, with the company code taken from the header
    // just written. Occurrence 03 is a refusal, and 029 is its reason, placed at position 105.
    const QStringList ret = teste::retornoDaFamilia(rem, "422", em(rem[0], 27, 14), "03", 9, 105, QStringLiteral("029"));
    b.NomeArqRetorno = QStringLiteral("CB150624.RET");
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        EXPECT_EQ(std::tuple(t.NossoNumero(), t.SeuNumero.trimmed(), t.ValorDocumento(), t.Vencimento()),
                  enviados[static_cast<std::size_t>(i)]);
        EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoRegistroRecusado);
        EXPECT_EQ(t.MotivoRejeicaoComando, QStringList {QStringLiteral("029")});
        EXPECT_EQ(t.DescricaoMotivoRejeicaoComando,
                  QStringList {QStringLiteral("029 - NOSSO NÚMERO COM DÍGITO DE CONTROLE ERRADO")});
        EXPECT_EQ(t.DataCredito, QDate(2024, 6, 17));
    }
    EXPECT_EQ(b.NumeroArquivo, 42);

    QStringList liquidado = teste::retornoDaFamilia(rem, "422", em(rem[0], 27, 14), "06", 9, 105, QStringLiteral("029"));
    // Zeros in the due date at positions 147 to 152 must give an invalid date, not some day worked
    // out of zeros. Index 1 is the first detail, after the header.
    gravarEm(liquidado[1], 147, QStringLiteral("000000"));
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(liquidado)), u"<sem erro>");
    EXPECT_TRUE(b.ListadeBoletos[0].MotivoRejeicaoComando.isEmpty()) << "reasons go with a refusal only";
    EXPECT_FALSE(b.ListadeBoletos[0].Vencimento().isValid());

    // The copy leaves ret untouched for the check after it. The reader of the bank class is called
    // directly, so that it is its own test of the bank number at position 77 that answers, with
    // the file name from NomeArqRetorno.
    QStringList outro = ret;
    gravarEm(outro[0], 77, QStringLiteral("237"));
    EXPECT_EQ(mensagemDe([&] { b.Banco().BancoClass().LerRetorno400(outro); }),
              u"CB150624.RETnão é um arquivo de retorno do Banco Safra");
    // The payee's code now differs from the one in the header. The refusal also leaves the list
    // empty: the titles of the earlier read do not survive a file that was turned away.
    b.Cedente.CodigoCedente = QStringLiteral("99");
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"Código da Empresa do arquivo inválido");
    EXPECT_EQ(b.ListadeBoletos.Count(), 0);
}

TEST(Safra, Remessa240SegmentosContadoresERecusas)
{
    TVORaBoleto b;
    configurarSafra(b, c240);
    b.Cedente.CaracTitulo = tcSimples;
    TVORaTitulo& t1 = teste::novoTitulo(b, 1, QStringLiteral("1"));
    t1.Mensagem = {QStringLiteral("Não receber após 30 dias")};
    t1.DataBaixa = t1.Vencimento().addDays(10);
    // The protest date is seven days after the due date but the day count is set to 5. The file
    // must carry the 05, so the two values are kept different on purpose of telling them apart.
    t1.setDataProtesto(t1.Vencimento().addDays(7));
    t1.setDiasDeProtesto(5);
    t1.setTipoDiasProtesto(diUteis);
    t1.Instrucao1 = QStringLiteral("1");
    t1.PercentualMulta = 2;
    t1.DataMulta = t1.Vencimento().addDays(1);
    TVORaTitulo& t2 = teste::novoTitulo(b, 2, QStringLiteral("1"));
    t2.EspecieDoc = QStringLiteral("17");
    t2.Sacado().SacadoAvalista.CNPJCPF = QStringLiteral("06.157.250/0001-16");
    t2.Sacado().SacadoAvalista.TipoPessoa = pJuridica;
    t2.Sacado().SacadoAvalista.NomeAvalista = QStringLiteral("Moinho Sul Ltda");
    const QStringList l = teste::linhasDaRemessa(b, 240, 3);
    // Ten lines are two headers, the segments P, Q and R of each of the two titles, and two
    // trailers. The second title gets its segment R although no fine is set on it here.
    ASSERT_EQ(l.size(), 10);
    EXPECT_EQ(em(l[0], 1, 8), u"42200000");
    EXPECT_EQ(em(l[0], 53, 5), u"01234") << "the agency as the payee holds it, five places";
    EXPECT_EQ(em(l[0], 164, 8), u"08701600");
    EXPECT_EQ(em(l[1], 14, 3), u"045");
    QStringList sequencias;
    for (int i = 2; i < 8; ++i)
        sequencias << em(l[i], 9, 6);
    EXPECT_EQ(sequencias.join(u','), u"00001P,00002Q,00003R,00004P,00005Q,00006R");
    // Position 221 holds the protest code 1, then 05 days, a blank, and 010 for the write-off ten
    // days after the due date. Code 1 came from Instrucao1 and stays although the days are
    // business days.
    EXPECT_EQ(em(l[2], 221, 7), u"105 010") << "protest code kept, days and write-off days";
    EXPECT_EQ(t1.Instrucao1, u"1");
    EXPECT_EQ(em(l[5], 221, 3), u"300") << "no protest date: code 3, days 00";
    // Writing the remittance changes the title: the code 3 chosen for lack of a protest date is
    // put back into Instrucao1. A check of the title before that call would see another value.
    EXPECT_EQ(t2.Instrucao1, u"3");
    EXPECT_EQ(em(l[2], 107, 2) + em(l[5], 107, 2), u"0217");
    // The segment R field is a 2 for a percentage, the date in eight digits and the fine in
    // fifteen with two decimals, so 2 percent ends in 200.
    EXPECT_EQ(em(l[4], 66, 24), u"2" + data8(t1.DataMulta) + u"000000000000200");
    EXPECT_EQ(em(l[4], 100, 80), QStringLiteral("Não receber após 30 dias").leftJustified(80));
    // The guarantor's number was given with dots, slash and dash. The file holds its fourteen
    // digits padded to fifteen, after the 2 that marks a company.
    EXPECT_EQ(em(l[6], 154, 16), u"2006157250000116");
    // The lot trailer counts 8 lines, which are the six segments plus the lot's own header and
    // trailer, then 2 titles, then the sum in cents in seventeen places.
    EXPECT_EQ(em(l[8], 18, 29), u"000008000002" + padEsquerda(centavos(t1.ValorDocumento() + t2.ValorDocumento()), 17));
    EXPECT_EQ(em(l[9], 18, 18), u"000001000010000000");
    teste::conferirReferencia(l, "safra_cnab240.rem");

    // A write-off is one segment P; the counters start again with each file.
    TVORaTitulo& t3 = teste::novoTitulo(b, 3, QStringLiteral("1"));
    // The third title adds a single line, so the file grows from 10 to 11 and the lot from 8 to 9.
    // Its segment is number 7, right after the six of the first two titles; counters carried over
    // from the previous file would show here.
    t3.OcorrenciaOriginal.Tipo = toRemessaBaixar;
    const QStringList l2 = teste::linhasDaRemessa(b, 240, 4);
    ASSERT_EQ(l2.size(), 11);
    EXPECT_EQ(em(l2[8], 9, 9), u"00007P 02");
    EXPECT_EQ(em(l2[9], 18, 12), u"000009000003");

    if (teste::nodeCom("@banco-br/cnab_yaml") && teste::nodeCom("js-yaml")) {
        const auto campos = teste::campos(l, [](const QString& linha) { return teste::tabelaGenerica240(linha, "remessa"); },
                                          {QStringLiteral("codigo_carteira"), QStringLiteral("forma_cadastramento"),
                                           QStringLiteral("tipo_documento"), QStringLiteral("emissao_boleto"),
                                           QStringLiteral("distribuicao_boleto"), QStringLiteral("especie_titulo"),
                                           QStringLiteral("codigo_juros"), QStringLiteral("codigo_protesto"),
                                           QStringLiteral("codigo_baixa"), QStringLiteral("agencia_dv"),
                                           QStringLiteral("conta_dv"), QStringLiteral("agencia_conta_dv"),
                                           QStringLiteral("nosso_numero"), QStringLiteral("agencia_mais_cedente_dv"),
                                           QStringLiteral("forma_lancamento"), QStringLiteral("agencia_cobradora_dv")});
        EXPECT_EQ(teste::campo(campos[2], "vencimento"), data8(t1.Vencimento()));
        EXPECT_EQ(teste::campo(campos[2], "valor_titulo").toLongLong(), t1.ValorDocumento().raw() / 100);
        EXPECT_EQ(teste::campo(campos[3], "sacado_numero_inscricao"), u"000090483926086");
        EXPECT_EQ(teste::campo(campos[3], "cep"), u"80010000");
    } else {
        ADD_FAILURE() << "node ou as tabelas de leiaute independentes ausentes";
    }

    // Values the layout has no code for stop the remittance naming them; nothing is written.
    struct Recusa {
        // Each case changes one thing in a remittance that would otherwise be written, and names a
        // piece of the expected message. The pieces hold accented letters, so they are decoded as
        // UTF-8 before the search.
        std::function<void(TVORaBoleto&)> mudar;
        const char* trecho;
    };
    for (const Recusa& r : {
             Recusa {[](TVORaBoleto& x) { x.ListadeBoletos[0].EspecieDoc = QStringLiteral("XX"); },
                     "Espécie de documento informada incorretamente!"},
             Recusa {[](TVORaBoleto& x) { x.Cedente.CaracTitulo = tcVendor; }, "característica do título"},
             Recusa {[](TVORaBoleto& x) { x.ListadeBoletos[1].TipoDesconto = tdValorAntecipacaoDiaCorrido; },
                     "tipo de desconto (posição 142)"},
             Recusa {[](TVORaBoleto& x) { x.ListadeBoletos[0].Sacado().Pessoa = pNenhum; },
                     "tipo de pessoa do sacado (segmento Q, posição 018) \"nenhum\""},
             Recusa {[](TVORaBoleto& x) { x.ListadeBoletos[1].Sacado().SacadoAvalista.TipoPessoa = pNenhum; },
                     "sacador avalista (segmento Q, posição 154)"},
         }) {
        // A new object for each case keeps one change from hiding the next. The second title gets
        // a guarantor because the last case needs one whose kind of person can be taken away.
        TVORaBoleto x;
        configurarSafra(x, c240);
        teste::novoTitulo(x, 1, QStringLiteral("1"));
        TVORaTitulo& y = teste::novoTitulo(x, 2, QStringLiteral("1"));
        y.Sacado().SacadoAvalista.CNPJCPF = QStringLiteral("06157250000116");
        y.Sacado().SacadoAvalista.TipoPessoa = pJuridica;
        r.mudar(x);
        const QString msg = remessaRecusada(x);
        EXPECT_TRUE(msg.contains(QString::fromUtf8(r.trecho))) << msg.toStdString();
    }
}

TEST(Safra, Retorno240)
{
    TVORaBoleto b;
    configurarSafra(b, c240);
    for (int n = 1; n <= 2; ++n)
        teste::novoTitulo(b, n, QStringLiteral("1"));
    const QStringList rem = teste::linhasDaRemessa(b, 240, 1);
    // The file header is put together by hand over 240 blanks. Position 143 holds 2 for a return,
    // the date 15062024, the time 101112 and the file number 000009, which are read back below as
    // the date and number of the file.
    QString h = brancos(240);
    gravarEm(h, 1, QStringLiteral("42200000"));
    gravarEm(h, 18, QStringLiteral("206157250000116"));
    gravarEm(h, 33, QStringLiteral("000001234"));
    gravarEm(h, 53, QStringLiteral("12340 000000005678"));
    gravarEm(h, 73, QStringLiteral("PADARIA SAO JOAO"));
    gravarEm(h, 143, QStringLiteral("215062024101112000009"));
    QStringList ret = teste::semFim(teste::retorno240DaRemessa(rem, TVORaBancoSafra::LayoutSegmentoP(), h, "06", "  03"));
    // A segment U before any T belongs to no title.
    ret.insert(2, QStringLiteral("42200013") + QStringLiteral("00000U 06") + brancos(223));
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 2);
    const TVORaTitulo& t = b.ListadeBoletos[1];
    EXPECT_EQ(t.NossoNumero(), u"000000002");
    EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
    // The reasons given to the builder were two blanks and 03. The blank pair is dropped, and the
    // descriptions keep one entry for each reason left, here an empty text because a settlement is
    // not a refusal.
    EXPECT_EQ(t.MotivoRejeicaoComando, QStringList {QStringLiteral("03")}) << "blank reasons are none";
    EXPECT_EQ(t.DescricaoMotivoRejeicaoComando, QStringList {QString()}) << "reason texts go with a refusal only";
    EXPECT_EQ(t.ValorMoraJuros, Currency::fromRaw(15000));
    EXPECT_EQ(t.ValorPago, t.ValorDocumento());
    EXPECT_EQ(t.DataCredito, QDate(2024, 5, 27));
    EXPECT_EQ(b.NumeroArquivo, 9);
    EXPECT_EQ(b.DataArquivo, QDate(2024, 6, 15));

    b.NomeArqRetorno = QStringLiteral("R.RET");
    QStringList outro = ret;
    gravarEm(outro[0], 1, QStringLiteral("341"));
    EXPECT_EQ(mensagemDe([&] { b.Banco().BancoClass().LerRetorno240(outro); }), u"R.RETnão é um arquivo de retorno do Banco Safra");
    // With this flag the payee is filled in from the file. The agreement 000001234 of the header
    // loses its leading zeros, and the name comes from position 73.
    b.LeCedenteRetorno = true;
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    EXPECT_EQ(b.Cedente.Convenio, u"1234");
    EXPECT_EQ(b.Cedente.Nome, u"PADARIA SAO JOAO");
}

TEST(SafraBradesco, RemessaRetornoERecusas)
{
    TVORaBoleto b;
    configurarSafraBradesco(b);
    TVORaTitulo& t1 = teste::novoTitulo(b, 12345, QStringLiteral("09"));
    t1.DataDocumento = QDate(2023, 5, 20);
    // The 23 after the wallet is the year of DataDocumento, set just above to 2023. The year also
    // goes into the bar code below.
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t1), u"09/23 000012345-" + b.Banco().CalcularDigitoVerificador(t1));
    // A "P" digit: wallet, year and our number leaving remainder 1.
    bool p = false;
    // The search stops at the first number whose digit is P and leaves it in the title, so our
    // number must be set back to 12345 before the bar code is checked.
    for (int n = 1; n < 40 && !p; ++n) {
        t1.setNossoNumero(QString::number(n));
        p = b.Banco().CalcularDigitoVerificador(t1) == u"P";
    }
    EXPECT_TRUE(p);
    t1.setNossoNumero(QStringLiteral("12345"));
    // The free field is the agency 1234, the wallet 09, the year 23, our number in nine places,
    // the account 1234567 and a closing 0.
    EXPECT_EQ(b.Banco().MontarCodigoBarras(t1).mid(19), u"1234092300001234512345670");
    t1.Instrucao2 = QStringLiteral("10");
    t1.setVencimento(QDate(2024, 3, 10));
    t1.setDataProtesto(QDate(2024, 3, 15));
    // The rebate is 9.99, which becomes 999 and is the largest amount the three positions 216 to
    // 218 can hold. The refusal cases at the end try 10.00.
    t1.ValorAbatimento = Currency::fromRaw(99900);
    // A postal code that is too short is filled with zeros on the right: 1234 becomes 12340000 and
    // not 00001234.
    t1.Sacado().CEP = QStringLiteral("1234");
    TVORaTitulo& t2 = teste::novoTitulo(b, 2, QStringLiteral("09"));
    t2.Instrucao2 = QStringLiteral("06");
    t2.setDataProtesto(t2.Vencimento().addDays(5));
    t2.Sacado().Pessoa = pJuridica;
    for (int n = 3; n <= 8; ++n)
        teste::novoTitulo(b, n * 13, QStringLiteral("09"));
    teste::validarCodigosDosTitulos(b, QStringLiteral("237"));
    const QStringList l = teste::linhasDaRemessa(b, 400, 2);
    ASSERT_EQ(l.size(), 10);
    // The header names Safra as 422 while the details carry 237 at position 140. A reader of these
    // files therefore has to look for 422 in the header, which the return checks below rely on.
    EXPECT_EQ(em(l[0], 77, 14), u"422BANCO SAFRA");
    EXPECT_EQ(em(l[0], 27, 14), u"12340123456708");
    EXPECT_EQ(em(l[1], 2, 2) + em(l[2], 2, 2), u"0102") << "the payer's kind";
    EXPECT_EQ(em(l[1], 106, 2) + em(l[2], 106, 2), u"0500");
    EXPECT_EQ(em(l[1], 216, 3), u"999");
    EXPECT_EQ(em(l[1], 327, 8) + em(l[2], 327, 8), u"1234000080010000");
    EXPECT_EQ(em(l[1], 140, 8), u"23712345");
    EXPECT_EQ(em(l[1], 389, 6), u"422002");
    teste::conferirReferencia(l, "safra_bradesco400.rem");

    if (teste::nodeCom("@banco-br/cnab_yaml") && teste::nodeCom("js-yaml")) {
        // The details carry 237 as the collecting bank: Bradesco's table judges them.
        const auto campos = teste::campos(l, [](const QString& linha) {
            return linha.startsWith(u'1') ? QStringLiteral("cnab400/237/remessa/detalhe") : QString();
        },
                                          {QStringLiteral("digito_nosso_numero"), QStringLiteral("identificacao_empresa"), QStringLiteral("agencia_debito"), QStringLiteral("digito_agencia_debito"), QStringLiteral("razao_conta_corrente"), QStringLiteral("conta_corrente"), QStringLiteral("digito_conta_corrente"), QStringLiteral("codigo_inscricao"), QStringLiteral("conta"), QStringLiteral("conta_dv"), QStringLiteral("nosso_numero"), QStringLiteral("desconto_por_dia"), QStringLiteral("condicao_emissao")});
        for (int i = 1; i <= 2; ++i) {
            const TVORaTitulo& t = b.ListadeBoletos[i - 1];
            const QJsonObject& d = campos[static_cast<std::size_t>(i)];
            EXPECT_EQ(teste::campo(d, "vencimento"), data6(t.Vencimento()));
            EXPECT_EQ(teste::campo(d, "valor_titulo").toLongLong(), t.ValorDocumento().raw() / 100);
            EXPECT_EQ(teste::campo(d, "numero_sequencial").toInt(), i + 1);
        }
    } else {
        ADD_FAILURE() << "node ou as tabelas de leiaute independentes ausentes";
    }

    // The return carries 422; codes read back; reason 000 is none.
    QStringList ret = teste::retornoDaFamilia(l, "422", em(l[0], 27, 14), "03", 9, 105, QStringLiteral("029"));
    // Only the second title's reason is cleared. Its occurrence is still a refusal, so an empty
    // list of reasons shows that 000 itself was left out.
    gravarEm(ret[2], 105, QStringLiteral("000"));
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 8);
    EXPECT_EQ(b.ListadeBoletos[0].NossoNumero(), u"000012345");
    EXPECT_EQ(b.ListadeBoletos[0].DescricaoMotivoRejeicaoComando,
              QStringList {QStringLiteral("029-Nosso Numero Com Digito de Controle Errado")});
    EXPECT_TRUE(b.ListadeBoletos[1].MotivoRejeicaoComando.isEmpty());

    b.NomeArqRetorno = QStringLiteral("S.RET");
    QStringList bradesco = ret;
    gravarEm(bradesco[0], 77, QStringLiteral("237"));
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(bradesco)), u"S.RET não é um arquivo de retorno do Banco Safra");
    QStringList empresa = ret;
    gravarEm(empresa[0], 27, QStringLiteral("12340123456799"));
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(empresa)), u"Código da Empresa do arquivo inválido.");
    // Once the payee is read from the file, the wrong company code no longer stops the read. What
    // stops it now is the CNPJ in the first detail, whose last digit was changed from 6 to 7.
    b.LeCedenteRetorno = true;
    gravarEm(empresa[1], 4, QStringLiteral("06157250000117"));
    EXPECT_TRUE(teste::lerRetorno(b, teste::arquivoDe(empresa)).contains(u"CNPJ")) << "the validator's message";

    // A rebate above 9.99 does not fit 216-218; a characteristic without code has no place at 108;
    // CNAB 240 is not the bank's. None of them writes anything.
    teste::conferirMudancasRecusadas([](TVORaBoleto& x) { configurarSafraBradesco(x); },
                                     {
                                         {[](TVORaBoleto& x) { x.ListadeBoletos[0].ValorAbatimento = Currency::fromInt(10); }, "\"Abatimento\" (posições 216"},
                                         {[](TVORaBoleto& x) { x.ListadeBoletos[0].CaracTitulo = tcCaucionada; }, "característica do título (posição 108) \"caucionada\""},
                                         {[](TVORaBoleto& x) { x.LayoutRemessa = c240; }, "CNAB 240 não implementado para o banco Banco Safra (237)."},
                                     });
}

// The fuzzing seeds of these readers are files each reader takes whole.
TEST(Safra, SementesDoFuzzDosLeitores)
{
    teste::conferirSementes({
        {"safra400.ret", cobBancoSafra, 2},
        {"safra240.ret", cobBancoSafra, 2},
        {"daycoval400.ret", cobDaycoval, 2},
        {"rendimento400.ret", cobBancoRendimento, 2},
    });
    // Safra through Bradesco's files carry 422: the fuzzer reaches its reader by choosing the bank
    // (32 in the first byte), as here.
    QFile f(caminhoFonte(u"/fuzz/sementes/cnab/safra_bradesco400.ret"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray semente = f.readAll();
    // The value 33 is 32, which chooses the bank, plus 1, which asks for the payee to be read from
    // the file. The setup below repeats both choices, then passes the file without this first
    // byte.
    ASSERT_EQ(semente.at(0) & 33, 33);
    TVORaBoleto b;
    b.Banco().setTipoCobranca(cobSafraBradesco);
    b.LeCedenteRetorno = true;
    b.Cedente.setAgencia(QStringLiteral("1234"));
    b.Cedente.setConta(QStringLiteral("98765"));
    EXPECT_EQ(teste::lerRetorno(b, semente.mid(1)), u"<sem erro>");
    // The bank chosen before the read must still be in place afterwards, even though the 422 in
    // the file is also the number of Safra's own class.
    EXPECT_EQ(b.Banco().TipoCobranca(), cobSafraBradesco);
    ASSERT_EQ(b.ListadeBoletos.Count(), 2);
    EXPECT_EQ(b.ListadeBoletos[1].DescricaoMotivoRejeicaoComando,
              QStringList {QStringLiteral("029-Nosso Numero Com Digito de Controle Errado")});
}
