/*
 * Checks HSBC's two wallets, CSB and CNR, which differ in the length of our number, its check
 * digits and the barcode, and then the files exchanged with the bank. Remittances are written by
 * the bank class and read back field by field. Returns are made here, the 400 ones from two record
 * layouts and the 240 ones by placing text at offsets, then handed to the reader, which fills the
 * titles and the payee. Most tests reuse one TVORaBoleto through several steps, so a change to the
 * payee or a title carries on to the steps after it.
 */
#include "finance/banks/bancohsbc.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "apoio.h"

#include <QBuffer>
#include <QFile>

using namespace quorel;
using namespace quorel::bancos;
using teste::mensagemDe;

namespace {

using F = Formato;

// The numbers expected further down come from these values. Agency 0123, account 45678 and its
// two-character digit 90 appear in the CSB barcode as 01234567890, and agreement 123, filled to
// 00123, opens the CSB number. The seven-digit CodigoCedente opens the CNR barcode.
void configurarHSBC(TVORaBoleto& b)
{
    TVORaCedente& c = teste::configurarCedente(b, cobHSBC, "0123", "0", "45678", "90");
    c.CodigoCedente = QStringLiteral("3512345");
    c.Convenio = QStringLiteral("123");
    c.ResponEmissao = tbCliEmite;
}

// The wallet has to reach the title before its number, because HSBC takes the allowed length from
// it. CSB is the default here.
TVORaTitulo& tituloHSBC(TVORaBoleto& b, int n, const char* carteira = "CSB")
{
    return teste::novoTitulo(b, n, QLatin1StringView(carteira).toString());
}

QStringList remessaHSBC(TVORaBoleto& b) { return teste::linhasDaRemessa(b, 400); }

// HSBC's CNAB 400 return at the positions its reader reads.
const LayoutRegistro& hsbcRetornoHeader()
{
    // Each row gives position, width, format and field name, with positions counted from 1. A row
    // must start where the one before it ends, as 12 + 15 = 27, and the last one closes the
    // record: 395 + 6 - 1 = 400. The layout is built once and shared by reference.
    static const LayoutRegistro l("teste - HSBC, header de retorno", 400, {
                                                                              {1, 11, F::Literal, "02RETORNO01"},
                                                                              {12, 15, F::A, "Servico"},
                                                                              {27, 1, F::Brancos, ""},
                                                                              {28, 4, F::N, "Agencia"},
                                                                              {32, 6, F::Brancos, ""},
                                                                              {38, 5, F::N, "Conta"},
                                                                              {43, 2, F::A, "DigitoConta"},
                                                                              {45, 2, F::Brancos, ""},
                                                                              {47, 30, F::T, "Nome"},
                                                                              {77, 3, F::N, "Banco"},
                                                                              {80, 15, F::A, "NomeBanco"},
                                                                              {95, 6, F::N, "Data"},
                                                                              {101, 8, F::Brancos, ""},
                                                                              {109, 11, F::N, "Cedente"},
                                                                              {120, 6, F::N, "DataCredito"},
                                                                              {126, 263, F::Brancos, ""},
                                                                              {389, 5, F::N, "NumeroArquivo"},
                                                                              {394, 1, F::Brancos, ""},
                                                                              {395, 6, F::N, "Sequencia"},
                                                                          });
    return l;
}

const LayoutRegistro& hsbcRetornoDetalhe()
{
    // Our number has two places: thirteen positions from 63 for CNR and eleven from 127 for CSB.
    // CNR also has its own credit date at 83. Ocorrencia is a text field, so that a test can leave
    // it blank or write a code the bank does not have.
    static const LayoutRegistro l("teste - HSBC, detalhe de retorno", 400, {
                                                                               {1, 1, F::Literal, "1"},
                                                                               {2, 2, F::N, "Inscricao"},
                                                                               {4, 14, F::N, "CNPJ"},
                                                                               {18, 20, F::Brancos, ""},
                                                                               {38, 25, F::A, "SeuNumero"},
                                                                               {63, 13, F::A, "NossoNumeroCNR"},
                                                                               {76, 7, F::Brancos, ""},
                                                                               {83, 6, F::A, "DataCreditoCNR"},
                                                                               {89, 19, F::Brancos, ""},
                                                                               {108, 1, F::A, "Carteira"},
                                                                               {109, 2, F::A, "Ocorrencia"},
                                                                               {111, 6, F::N, "DataOcorrencia"},
                                                                               {117, 10, F::A, "NumeroDocumento"},
                                                                               {127, 11, F::A, "NossoNumeroCSB"},
                                                                               {138, 9, F::Brancos, ""},
                                                                               {147, 6, F::N, "Vencimento"},
                                                                               {153, 13, F::N, "Valor"},
                                                                               {166, 10, F::Brancos, ""},
                                                                               {176, 13, F::N, "Tarifa"},
                                                                               {189, 65, F::Zeros, ""},
                                                                               {254, 13, F::N, "Recebido"},
                                                                               {267, 28, F::Zeros, ""},
                                                                               {295, 1, F::A, "Aceite19"},
                                                                               {296, 23, F::Brancos, ""},
                                                                               {319, 10, F::A, "Motivos"},
                                                                               {329, 66, F::Brancos, ""},
                                                                               {395, 6, F::N, "Sequencia"},
                                                                           });
    return l;
}

// What varies from one detail to the next, given as the text the record carries. motivos holds up
// to five reason codes of two digits side by side, and nossoNumero goes to the CSB or the CNR
// place according to the file's service.
struct LinhaHSBC {
    const char* ocorrencia;
    const char* motivos;
    const char* aceite;
    const char* nossoNumero;
};

QByteArray retornoHSBC(const char* servico, const std::vector<LinhaHSBC>& linhas, const char* cedente = "3512345")
{
    QStringList r;
    Registro h(hsbcRetornoHeader());
    h.set("Servico", servico).set("Agencia", "0123").set("Conta", "45678").set("DigitoConta", "90").set("Nome", "PADARIA SAO JOAO").set("Banco", 399).set("NomeBanco", "HSBC").set("Data", "250524").set("Cedente", cedente).set("DataCredito", "270524").set("NumeroArquivo", 42).set("Sequencia", 1);
    r.append(h.montar());
    // The service name in the header decides the kind of the whole file: it selects the field for
    // our number, the wallet digit and whether the detail carries a credit date of its own.
    const bool cnr = QLatin1StringView(servico) == u"COBRANCA CNR";
    for (const LinhaHSBC& x : linhas) {
        Registro d(hsbcRetornoDetalhe());
        // Amounts are in cents, so 12345 is 123.45. The record number is the list's size plus one:
        // the header is already in the list, so the first detail gets 2.
        d.set("Inscricao", "14").set("CNPJ", "06157250000116").set("SeuNumero", "REC1").set(cnr ? "NossoNumeroCNR" : "NossoNumeroCSB", x.nossoNumero).set("DataCreditoCNR", cnr ? "280524" : "").set("Carteira", cnr ? "2" : "1").set("Ocorrencia", x.ocorrencia).set("DataOcorrencia", "250524").set("NumeroDocumento", "NF1").set("Vencimento", "100624").set("Valor", 12345).set("Tarifa", 150).set("Recebido", 12345).set("Aceite19", x.aceite).set("Motivos", x.motivos).set("Sequencia", static_cast<int>(r.size()) + 1);
        r.append(d.montar());
    }
    // Must come after the last detail, since it closes the list with the file's final record.
    teste::fecharRetorno400(r);
    return teste::arquivoDe(r);
}

} // namespace

TEST(HSBC, FabricaETamanhoDoNossoNumeroPelaCarteira)
{
    TVORaBoleto b;
    configurarHSBC(b);
    TVORaBancoClass& k = b.Banco().BancoClass();
    EXPECT_EQ(k.TamanhoConta, 5);
    EXPECT_EQ(k.TamanhoCarteira, 3);

    TVORaTitulo& cnr1 = tituloHSBC(b, 1, "CNR");
    cnr1.setNossoNumero(QStringLiteral("1234567890123"));
    TVORaTitulo& csb = tituloHSBC(b, 2, "CSB");
    // CSB numbers have five places: 2 is kept as 00002, and the six digits tried next are refused
    // instead of cut.
    EXPECT_EQ(csb.NossoNumero(), u"00002");
    EXPECT_EQ(mensagemDe([&] { csb.setNossoNumero(QStringLiteral("123456")); }),
              QStringLiteral("Tamanho Máximo do Nosso Número é: 5"));
    // After a CSB title, a CNR title still takes its own thirteen digits.
    TVORaTitulo& cnr2 = tituloHSBC(b, 3, "CNR");
    EXPECT_EQ(mensagemDe([&] { cnr2.setNossoNumero(QStringLiteral("9876543210123")); }), u"<sem erro>");
    EXPECT_EQ(cnr2.NossoNumero(), u"9876543210123");

    // A title straight from CriarTituloNaLista has no wallet, so the bank can't tell whether five
    // or thirteen digits apply and refuses even a number of one digit.
    TVORaTitulo& semCarteira = b.CriarTituloNaLista();
    EXPECT_EQ(mensagemDe([&] { semCarteira.setNossoNumero(QStringLiteral("1")); }),
              QStringLiteral("Banco HSBC requer que a carteira seja informada antes do Nosso Número."));
}

TEST(HSBC, NossoNumeroCodigoDeBarrasEDataJuliana)
{
    TVORaBoleto b;
    configurarHSBC(b);
    TVORaTitulo& csb = tituloHSBC(b, 42, "CSB");
    // Agreement 123 filled to five places, title 42 filled to five, then the check digit 0: 00123,
    // 00042, 0.
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(csb), u"00123000420");
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(csb), u"0123-3512345");
    const QString cbCsb = b.Banco().MontarCodigoBarras(csb);
    ASSERT_EQ(cbCsb.size(), 44);
    EXPECT_EQ(cbCsb.mid(19), u"0012300042001234567890001") << "our number with digit, agency, account, digit, 00, 1";

    TVORaTitulo& cnr = tituloHSBC(b, 42, "CNR");
    cnr.setVencimento(QDate(2025, 3, 10));
    // CNR has three characters after the number where CSB has one. The steps below change one
    // input at a time and watch the last of them go from 0 to 4 and to 8, while the leading 64
    // stays.
    EXPECT_EQ(b.Banco().CalcularDigitoVerificador(cnr), u"640");
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(cnr), u"0000000000042-640");
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(cnr), u"3512345");
    const QString cbCnr = b.Banco().MontarCodigoBarras(cnr);
    ASSERT_EQ(cbCnr.size(), 44);
    // The free field's 25 digits: payee 3512345, our number in thirteen places, the due date as
    // 0695 and a closing 2. 10 March 2025 is day 31 + 28 + 10 = 69, written 069, followed by the
    // year's last digit, 5.
    EXPECT_EQ(cbCnr.mid(19), u"3512345000000000004206952");
    // 47 digits plus three dots and four spaces make the 54 characters.
    EXPECT_EQ(b.Banco().MontarLinhaDigitavel(cbCnr, &cnr).size(), 54);
    // The second digit follows the due date and the payee; the first, the number alone.
    cnr.setVencimento(QDate(2025, 3, 11));
    EXPECT_EQ(b.Banco().CalcularDigitoVerificador(cnr), u"644");
    b.Cedente.CodigoCedente = QStringLiteral("3512346");
    // The due date goes back to 10 March so that the payee's code is the one difference from the
    // first result, 640.
    cnr.setVencimento(QDate(2025, 3, 10));
    EXPECT_EQ(b.Banco().CalcularDigitoVerificador(cnr), u"648");
    // A code with a letter can't enter the check digit sum, and the error names the field at
    // fault. The payee keeps this value to the end of the test; the last check still expects the
    // wallet error, so the wallet is judged first.
    b.Cedente.CodigoCedente = QStringLiteral("35A");
    EXPECT_TRUE(mensagemDe([&] { b.Banco().CalcularDigitoVerificador(cnr); }).contains(QStringLiteral("CodigoCedente")));

    struct Juliana {
        QDate data;
        const char* texto;
    };
    // Three digits for the day of the year, then the year's last digit. 31 December 2024 is day
    // 366 of a leap year, hence 3664, and 1 January 2025 is 0015. A null date gives four zeros.
    for (const Juliana& j : {Juliana {QDate(2024, 12, 31), "3664"}, Juliana {QDate(2025, 1, 1), "0015"}, Juliana {QDate(), "0000"}})
        EXPECT_EQ(TVORaBancoHSBC::DataToJuliano(j.data), QLatin1StringView(j.texto));

    // "1" through the setter is held as "001": neither wallet.
    TVORaTitulo& um = tituloHSBC(b, 7, "1");
    EXPECT_EQ(um.Carteira(), u"001");
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(um); }),
              QStringLiteral("Carteira Inválida.\r\nUtilize \"CSB\", \"CNR\", \"1\" ou \"2\""));
}

TEST(HSBC, TabelasDeOcorrencias)
{
    TVORaBoleto b;
    configurarHSBC(b);
    teste::conferirOcorrencias(b, "hsbc", "HSBC.TabelasDeOcorrencias");
    TVORaBanco& k = b.Banco();
    EXPECT_EQ(k.TipoOCorrenciaToCod(toRetornoTituloPagoEmCheque), u"16");
    // A code that names no particular command falls back to the general "other occurrences" type
    // instead of failing.
    EXPECT_EQ(k.CodOcorrenciaToTipoRemessa(31), toRemessaOutrasOcorrencias);
    // A reason is looked up together with the occurrence, as the same number can mean something
    // else under another one. The number 0 is printed with two digits.
    EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(toRetornoLiquidado, 0), u"00-Titulo pago com dinheiro");
}

TEST(HSBC, Cnab400Remessa)
{
    TVORaBoleto b;
    configurarHSBC(b);
    TVORaTitulo& t = tituloHSBC(b, 42);
    // The occurrence grants a rebate, yet no rebate amount is set. That leaves the shared field
    // AbatimentoOuMulta free for the fine, which instruction 24 and the 2 percent on 100 supply.
    t.OcorrenciaOriginal.Tipo = toRemessaConcederAbatimento;
    t.Instrucao1 = QStringLiteral("24");
    t.PercentualMulta = 2;
    t.setValorDocumento(Currency::fromInt(100));
    t.EspecieDoc = QStringLiteral("DP");
    t.Sacado().CEP = QStringLiteral("01310-100");
    t.Sacado().Complemento = QStringLiteral("apto 2");
    t.Sacado().setAvalista(QStringLiteral("Maria Souza"));
    // Seven days after the due date, which the detail carries as the count 07 and not as a date.
    t.setDataProtesto(t.Vencimento().addDays(7));

    const QStringList l = remessaHSBC(b);
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0].right(6), u"000001");
    EXPECT_EQ(l[1].right(6), u"000002");
    EXPECT_EQ(l[2].right(6), u"000003");
    // Reading through the bank's own layouts checks what each field holds, not where it lies: a
    // field moved in the layout would move here as well.
    const LayoutRegistro& h = TVORaBancoHSBC::LayoutHeader400();
    const LayoutRegistro& d = TVORaBancoHSBC::LayoutDetalhe400();
    EXPECT_EQ(h.ler(l[0], "Agencia"), h.ler(l[0], "Agencia2"));
    EXPECT_EQ(h.ler(l[0], "ContaEDigito"), u"4567890");
    EXPECT_EQ(d.ler(l[1], "Agencia"), u"0123");
    EXPECT_EQ(d.ler(l[1], "Agencia2"), u"0123");
    EXPECT_EQ(d.ler(l[1], "NossoNumero"), u"00123000420");
    // Three dates of six places each. The title has no discount, so all eighteen are zeros.
    EXPECT_EQ(QString(d.ler(l[1], "DataDesconto") + d.ler(l[1], "DataDesconto2") + d.ler(l[1], "DataDesconto3")),
              QString(18, u'0'));
    // The 04 goes with the occurrence set above; Instrucao1 holds 24.
    EXPECT_EQ(d.ler(l[1], "Instrucao"), u"04");
    EXPECT_EQ(d.ler(l[1], "AbatimentoOuMulta"), u"0000000200000") << "no rebate: the fine of instruction 24";
    EXPECT_EQ(d.ler(l[1], "Especie"), u"01");
    // The hyphen is dropped and the eight digits are split over two fields, the second being the
    // suffix.
    EXPECT_EQ(QString(d.ler(l[1], "CEP") + d.ler(l[1], "SufixoCEP")), u"01310100");
    EXPECT_EQ(d.lerTrim(l[1], "Endereco"), u"RUA DAS FLORES 100 APTO 2");
    EXPECT_EQ(d.lerTrim(l[1], "Avalista"), u"MARIA SOUZA");
    EXPECT_EQ(d.ler(l[1], "EmissaoBanco"), u" ");
    EXPECT_EQ(d.ler(l[1], "DiasProtesto"), u"07");

    // A CNR number with its three digits does not fit the eleven positions.
    TVORaBoleto b2;
    // Thirteen digits of number plus three check characters make sixteen, too many for the field.
    // The writer raises an error instead of cutting the number, and the buffer must still be empty
    // afterwards: a refused title leaves no partial file.
    configurarHSBC(b2);
    tituloHSBC(b2, 1, "CNR");
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    const QString msg = mensagemDe([&] { b2.GerarRemessaStream(1, buf); });
    EXPECT_TRUE(msg.contains(QStringLiteral("NossoNumero"))) << msg.toStdString();
    EXPECT_EQ(buf.size(), 0);

    // No CNAB 240 layout of its own: refused rather than headers around empty lines.
    b2.LayoutRemessa = c240;
    EXPECT_EQ(mensagemDe([&] { b2.GerarRemessaStream(1, buf); }),
              QStringLiteral("CNAB 240 não implementado para o banco HSBC (399)."));

    TVORaBoleto ref;
    configurarHSBC(ref);
    // Titles 1 and 2 are registrations and title 3 is a write-off, so the reference file covers
    // both commands.
    for (int n = 1; n <= 3; ++n)
        tituloHSBC(ref, n).OcorrenciaOriginal.Tipo = n == 3 ? toRemessaBaixar : toRemessaRegistrar;
    teste::conferirReferencia(remessaHSBC(ref), "hsbc_cnab400.rem");
}

TEST(HSBC, Cnab400Retorno)
{
    TVORaBoleto b;
    configurarHSBC(b);
    // Four details for four paths of the reader: a paid title, a blank occurrence with blank
    // reasons, occurrence 19 with its acceptance letter, and occurrence 03 with two reasons packed
    // together as 0848.
    const QByteArray csb = retornoHSBC("COBRANCA", {{"06", "00        ", " ", "00123000420"}, {"  ", "          ", " ", "00123000431"}, {"19", "          ", "A", "00123000442"}, {"03", "0848      ", " ", "00123000453"}});
    ASSERT_EQ(teste::lerRetorno(b, csb), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 4);
    const TVORaTitulo& pago = b.ListadeBoletos[0];
    // The record holds the wallet as "1". The title's setter fills it to three places, and the
    // eleven digits of our number are likewise filled to thirteen.
    EXPECT_EQ(pago.Carteira(), u"001");
    EXPECT_EQ(pago.NossoNumero(), u"0000123000420");
    EXPECT_EQ(pago.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
    // 12345 cents become raw 1234500, as Currency keeps four decimals.
    EXPECT_EQ(pago.ValorDocumento(), Currency::fromRaw(1234500));
    EXPECT_EQ(pago.SeuNumero.trimmed(), u"REC1");
    EXPECT_EQ(pago.DescricaoMotivoRejeicaoComando, QStringList({QStringLiteral("00-Titulo pago com dinheiro")}));
    const TVORaTitulo& branco = b.ListadeBoletos[1];
    // A blank occurrence is not an error: the title is kept under "other occurrences" with the
    // reason 00, described as having no reason.
    EXPECT_EQ(branco.OcorrenciaOriginal.Tipo, toRetornoOutrasOcorrencias);
    EXPECT_EQ(branco.MotivoRejeicaoComando, QStringList({QStringLiteral("00")}));
    EXPECT_EQ(branco.DescricaoMotivoRejeicaoComando, QStringList({QStringLiteral("Sem Motivo")}));
    // For occurrence 19 the description comes from the letter at position 295, not from the reason
    // codes, which are blank in this record.
    EXPECT_EQ(b.ListadeBoletos[2].DescricaoMotivoRejeicaoComando, QStringList({QStringLiteral("A - Aceito")}));
    EXPECT_EQ(b.ListadeBoletos[3].DescricaoMotivoRejeicaoComando,
              QStringList({QStringLiteral("Nosso numero invalido"), QStringLiteral("CEP invalido")}));
    EXPECT_EQ(b.NumeroArquivo, 42);
    // The header's credit date, 27 May, goes to the file as a whole. The CNR file below puts 28
    // May in its detail, so the two sources can't be confused.
    EXPECT_EQ(b.DataCreditoLanc, QDate(2024, 5, 27));
    EXPECT_EQ(b.Cedente.Nome, u"PADARIA SAO JOAO");

    // A CNR file: our number of thirteen digits and the credit date from the detail.
    const QByteArray cnr = retornoHSBC("COBRANCA CNR", {{"06", "00        ", " ", "1234567890123"}});
    ASSERT_EQ(teste::lerRetorno(b, cnr), u"<sem erro>");
    // Index 0 is the new file's title although the same TVORaBoleto has just read four others: a
    // second reading does not add to the first.
    EXPECT_EQ(b.ListadeBoletos[0].NossoNumero(), u"1234567890123");
    EXPECT_EQ(b.ListadeBoletos[0].DataCredito, QDate(2024, 5, 28));

    // Another payee's file, and a code that is not a number.
    EXPECT_EQ(teste::lerRetorno(b, retornoHSBC("COBRANCA", {{"06", "", " ", "1"}}, "999")),
              QStringLiteral("Cedente do arquivo inválido\r\rInformado = 3512345\rEsperado = 00000000999"));
    QByteArray ruim = csb;
    // The first record takes 400 characters plus CR LF, so the second begins at byte 402. Offset
    // 108 within it is position 109, the first character of Ocorrencia, and the code becomes "?6".
    ruim[402 + 108] = '?';
    EXPECT_TRUE(teste::lerRetorno(b, ruim).startsWith(QStringLiteral("Linha 2 do arquivo de retorno, campo Ocorrencia")));
}

TEST(HSBC, Cnab240Retorno)
{
    TVORaBoleto b;
    configurarHSBC(b);
    b.Cedente.CodigoCedente = QStringLiteral("456789"); // the account and its digit
    // Fills a record with spaces to 240. The replacements that follow use offsets from 0, one less
    // than the position in the layout, and put in exactly as many characters as they take out; any
    // other length would shift every field after it.
    const auto linha = [](const QString& inicio) { return inicio + QString(240 - inicio.size(), u' '); };
    QString header = linha(QStringLiteral("39900000"));
    // The account 45678 and its digit 9 are what the reader sets against CodigoCedente. At offset
    // 142 the 2 marks a return file, and the date 25 May 2024 follows it.
    header.replace(52, 5, QStringLiteral("00123")).replace(58, 12, QStringLiteral("000000045678")).replace(70, 1, QStringLiteral("9")).replace(72, 30, QStringLiteral("PADARIA SAO JOAO              ")).replace(142, 9, QStringLiteral("225052024")).replace(157, 6, QStringLiteral("000077"));
    QString lote = linha(QStringLiteral("39900011R01  030 2006157250000116"));
    lote.replace(199, 8, QStringLiteral("27052024"));
    // Each argument must have the full width of its field: thirteen characters for our number,
    // three for the settlement bank, ten for the reasons.
    const auto segT = [&](const char* oc, const char* nn, const char* banco, const char* motivos) {
        QString t = linha(QStringLiteral("3990001300001T ") + QLatin1StringView(oc));
        t.replace(37, 13, QLatin1StringView(nn)).replace(57, 1, QStringLiteral("2")).replace(58, 15, QStringLiteral("NF1            ")).replace(73, 8, QStringLiteral("10062024")).replace(81, 15, QStringLiteral("000000000012345")).replace(96, 3, QLatin1StringView(banco)).replace(213, 10, QLatin1StringView(motivos));
        return t;
    };
    const auto segU = [&](const char* recebido) {
        QString u = linha(QStringLiteral("3990001300002U 06"));
        u.replace(92, 15, QLatin1StringView(recebido)).replace(145, 8, QStringLiteral("28052024"));
        return u;
    };
    // A T segment opens a title and the U segments after it complete that title. The first title
    // has two U segments and the second one, so five detail records give two titles.
    const QStringList linhas = {header, lote,
                                segT("06", "0000000000042", "000", "03        "), segU("000000000012345"),
                                segU("000000000099999"),
                                segT("02", "0000000000043", "   ", "          "), segU("000000000000000"),
                                linha(QStringLiteral("39900015")), linha(QStringLiteral("39999999"))};
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(linhas)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 2);
    const TVORaTitulo& t1 = b.ListadeBoletos[0];
    EXPECT_EQ(t1.NossoNumero(), u"0000000000042");
    EXPECT_EQ(t1.Liquidacao.Banco, 399) << "settlement bank 000 is HSBC itself";
    // The ten positions are read in pairs and blank pairs are left out, so one reason remains.
    EXPECT_EQ(t1.MotivoRejeicaoComando, QStringList({QStringLiteral("03")}));
    EXPECT_EQ(t1.DescricaoMotivoRejeicaoComando, QStringList({QStringLiteral("03 - Outros Motivos")}));
    EXPECT_EQ(t1.ValorRecebido, Currency::fromRaw(9999900)) << "a second U replaces the first";
    EXPECT_EQ(t1.DataCredito, QDate(2024, 5, 28));
    // A blank settlement bank means that none was given and is kept as -1, unlike the 000 of the
    // first title.
    EXPECT_EQ(b.ListadeBoletos[1].Liquidacao.Banco, -1);
    EXPECT_EQ(b.NumeroArquivo, 77);
    // This date comes from the lot header, 27 May; the 28 May on the title comes from its U
    // segment.
    EXPECT_EQ(b.DataCreditoLanc, QDate(2024, 5, 27));

    // The same lines again, now with a payee code that does not match the account in the header:
    // the file is refused with a message that opens with the agency.
    b.Cedente.CodigoCedente = QStringLiteral("1111111");
    EXPECT_TRUE(teste::lerRetorno(b, teste::arquivoDe(linhas)).startsWith(QStringLiteral("Agencia:")));
}
