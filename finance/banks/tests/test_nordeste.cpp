/*
 * Tests the Banco do Nordeste rules through TVORaBoleto: check digit, bar code, occurrence tables,
 * the CNAB 400 remittance and the reading of the bank's return. Each test configures a payee, adds
 * titles to the list and compares formatted fields or fixed-width lines with literal expectations.
 * For the return, a remittance is generated first and its fields are copied into lines built from
 * two layouts declared here, so what is read back can be compared with what was sent. Payee data,
 * titles and configuration all live in the one TVORaBoleto of each test, so the order of changes
 * and of generated files matters.
 */
#include "finance/banks/banconordeste.h"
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

// The agency, account and digit given here are repeated as literals in the return header built by
// retornoNordeste. Change both together, or the reader will refuse the return as another payee's.
void configurarNordeste(TVORaBoleto& b)
{
    teste::configurarCedente(b, cobBancoDoNordeste, "1234", "0", "0012345", "6").ResponEmissao = tbCliEmite;
}

// The number n ends up in the title's own fields: title 1 has bank number 0000001 and title 11 has
// document number NF11. Tests rely on this when they compare lines and titles read back.
TVORaTitulo& tituloNordeste(TVORaBoleto& b, int n)
{
    return teste::novoTitulo(b, n, QStringLiteral("01"));
}

QStringList remessaNordeste(TVORaBoleto& b) { return teste::linhasDaRemessa(b, 400, 3); }

// The bank's return, at the positions its reader reads.
const LayoutRegistro& nordesteRetornoHeader()
{
    static const LayoutRegistro l("teste - Banco do Nordeste, header de retorno", 400, {
                                                                                           {1, 26, F::Literal, "02RETORNO01COBRANCA       "},
                                                                                           {27, 4, F::N, "Agencia"},
                                                                                           {31, 2, F::Literal, "00"},
                                                                                           {33, 7, F::N, "Conta"},
                                                                                           {40, 1, F::A, "DigitoConta"},
                                                                                           {41, 6, F::Brancos, ""},
                                                                                           {47, 30, F::T, "Nome"},
                                                                                           {77, 3, F::N, "Banco"},
                                                                                           {80, 15, F::A, "NomeBanco"},
                                                                                           {95, 6, F::N, "Data"},
                                                                                           {101, 8, F::Brancos, ""},
                                                                                           {109, 5, F::N, "NumeroArquivo"},
                                                                                           {114, 6, F::Brancos, ""},
                                                                                           {120, 6, F::N, "DataCredito"},
                                                                                           {126, 269, F::Brancos, ""},
                                                                                           {395, 6, F::N, "Sequencia"},
                                                                                       });
    return l;
}

// Mirrors a return detail line with the same gapless positions 1 to 400. The bank number takes
// only its seven digits at 63 to 69, with blanks from 70 on, so no check digit is supplied. The 77
// flags run from 280 to 356, one column per rejection reason.
const LayoutRegistro& nordesteRetornoDetalhe()
{
    static const LayoutRegistro l("teste - Banco do Nordeste, detalhe de retorno", 400, {
                                                                                            {1, 1, F::A, "Tipo"},
                                                                                            {2, 2, F::N, "Inscricao"},
                                                                                            {4, 14, F::N, "CNPJ"},
                                                                                            {18, 20, F::Brancos, ""},
                                                                                            {38, 25, F::A, "SeuNumero"},
                                                                                            {63, 7, F::N, "NossoNumero"},
                                                                                            {70, 38, F::Brancos, ""},
                                                                                            {108, 1, F::A, "Carteira"},
                                                                                            {109, 2, F::A, "Ocorrencia"},
                                                                                            {111, 6, F::N, "DataOcorrencia"},
                                                                                            {117, 10, F::A, "NumeroDocumento"},
                                                                                            {127, 20, F::Brancos, ""},
                                                                                            {147, 6, F::N, "Vencimento"},
                                                                                            {153, 13, F::N, "Valor"},
                                                                                            {166, 10, F::Brancos, ""},
                                                                                            {176, 13, F::N, "Tarifa"},
                                                                                            {189, 26, F::Zeros, ""},
                                                                                            {215, 39, F::Zeros, ""},
                                                                                            {254, 13, F::N, "Recebido"},
                                                                                            {267, 13, F::N, "Juros"},
                                                                                            {280, 77, F::A, "Colunas"},
                                                                                            {357, 38, F::Brancos, ""},
                                                                                            {395, 6, F::N, "Sequencia"},
                                                                                        });
    return l;
}

// One detail line of a simulated return, holding just what differs between cases. The rest is
// copied from the remittance or fixed in retornoNordeste.
struct DetalheRetorno {
    const char* tipo;
    const char* ocorrencia;
    QString colunas; // flags from column 280
};

// Generates a remittance from the titles now in b and answers its details one by one, in order.
// There must be at least as many titles as entries in detalhes, since entry i takes its data from
// remittance line i + 1. The date is written as ddmmyy, so the default is 25 May 2024.
QByteArray retornoNordeste(TVORaBoleto& b, const std::vector<DetalheRetorno>& detalhes, const char* data = "250524")
{
    const LayoutRegistro& d = TVORaBancoNordeste::LayoutDetalhe400();
    const QStringList rem = remessaNordeste(b);
    QStringList r;
    Registro h(nordesteRetornoHeader());
    h.set("Agencia", "1234").set("Conta", "0012345").set("DigitoConta", "6").set("Nome", "PADARIA SAO JOAO LTDA").set("Banco", 4).set("NomeBanco", "B. DO NORDESTE").set("Data", data).set("NumeroArquivo", 55).set("DataCredito", "270524").set("Sequencia", 1);
    r.append(h.montar());
    for (std::size_t i = 0; i < detalhes.size(); ++i) {
        const QString& l = rem.at(static_cast<int>(i) + 1);
        Registro x(nordesteRetornoDetalhe());
        // Valor is also used as Recebido, which makes the title paid in full. Tarifa 250 means
        // 2.50. The sequence is the count of lines so far plus one: the header is 1, so the first
        // detail is 2.
        x.set("Tipo", detalhes[i].tipo).set("Inscricao", "02").set("CNPJ", "06157250000116").set("SeuNumero", d.ler(l, "SeuNumero").toString()).set("NossoNumero", d.ler(l, "NossoNumero").toString()).set("Carteira", "4").set("Ocorrencia", detalhes[i].ocorrencia).set("DataOcorrencia", "250524").set("NumeroDocumento", d.lerTrim(l, "NumeroDocumento")).set("Vencimento", d.ler(l, "Vencimento").toString()).set("Valor", d.ler(l, "Valor").toString()).set("Tarifa", 250).set("Recebido", d.ler(l, "Valor").toString()).set("Colunas", detalhes[i].colunas).set("Sequencia", static_cast<int>(r.size()) + 1);
        r.append(x.montar());
    }
    teste::fecharRetorno400(r);
    return teste::arquivoDe(r);
}

// Builds the text for columns 280 to 356 with '1' at the given columns and '0' elsewhere. Column
// 300 becomes index 20. The arguments must stay within 280 to 356, because the column minus 280 is
// used directly as an index into 77 characters.
QString flags(std::initializer_list<int> colunas)
{
    QString s(77, u'0');
    for (int c : colunas)
        s[c - 280] = u'1';
    return s;
}

} // namespace

TEST(BancoDoNordeste, FabricaDigitoCodigoDeBarrasECaixas)
{
    TVORaBoleto b;
    configurarNordeste(b);
    TVORaBancoClass& k = b.Banco().BancoClass();
    // These sizes drive the zero padding expected below: bank number 1 becomes 0000001 and wallet
    // 1 becomes 01.
    EXPECT_EQ(k.TamanhoMaximoNossoNum, 7);
    EXPECT_EQ(k.TamanhoConta, 7);
    EXPECT_EQ(k.TamanhoCarteira, 2);

    struct Caso {
        const char* nn;
        const char* digito;
    };
    // The digits agree with modulus 11, weights from 2 upwards starting at the right. For 5: 5 x 2
    // = 10 and 11 - 10 = 1. For 6: 12 leaves 1, and 11 - 1 = 10 is written as 0. For 14: 4 x 2 + 1
    // x 3 = 11 leaves 0, which also gives 0. For 1234567 the sum is 112, which leaves 2 and gives
    // 9.
    for (const Caso& c : {Caso {"1", "9"}, Caso {"5", "1"}, Caso {"6", "0"}, Caso {"14", "0"}, Caso {"1234567", "9"}}) {
        TVORaTitulo& t = tituloNordeste(b, 1);
        t.setNossoNumero(QLatin1StringView(c.nn).toString());
        EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), QLatin1StringView(c.digito)) << c.nn;
    }
    // Eight digits are refused by the setter itself, so the error comes before any file or bar
    // code is made.
    EXPECT_EQ(mensagemDe([&] { tituloNordeste(b, 1).setNossoNumero(QStringLiteral("12345678")); }),
              QStringLiteral("Tamanho Máximo do Nosso Número é: 7"));

    TVORaTitulo& t = b.CriarTituloNaLista();
    t.setCarteira(QStringLiteral("1"));
    t.setNossoNumero(QStringLiteral("1"));
    // This date has due-date factor 1000, which makes that part of the bar code easy to recognise.
    t.setVencimento(QDate(2000, 7, 3));
    t.setValorDocumento(Currency::fromInt(100));
    const QString cb = b.Banco().MontarCodigoBarras(t);
    // Reads as 004 bank, 9 currency, 9 check digit, 1000 due factor, 0000010000 value in cents,
    // 1234 agency, 0012345 and 6 account, 0000001 and 9 bank number, 21 operation, then 000. That
    // is 19 + 25 = 44 digits.
    EXPECT_EQ(cb, u"00499100000000100001234001234560000001921000");
    // 47 digits plus three dots and four spaces.
    EXPECT_EQ(b.Banco().MontarLinhaDigitavel(cb, &t).size(), 54);
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"0000001-9");
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"1234 / 0012345-6");
    EXPECT_EQ(b.Banco().MontarCampoCarteira(t), u"21") << "wallet 1 is held as 01";

    struct Carteira {
        const char* carteira;
        const char* operacao;
    };
    for (const Carteira& c : {Carteira {"02", "41"}, Carteira {"06", "31"}, Carteira {"I", "51"}, Carteira {"03", "03"}}) {
        t.setCarteira(QLatin1StringView(c.carteira).toString());
        EXPECT_EQ(b.Banco().MontarCampoCarteira(t), QLatin1StringView(c.operacao));
        EXPECT_EQ(b.Banco().MontarCodigoBarras(t).size(), 44) << c.carteira;
    }
    // A wallet outside the table that is not two characters would shift the bar code.
    t.setCarteira(QStringLiteral("ABC"));
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }),
              QStringLiteral("Banco do Nordeste: a carteira \"ABC\" não tem tipo de operação de duas posições (campo "
                             "TipoOperacao do código de barras)."));
}

TEST(BancoDoNordeste, TabelasDeOcorrencias)
{
    TVORaBoleto b;
    configurarNordeste(b);
    // The same codes in both layouts.
    teste::conferirOcorrencias(b, "nordeste", "BancoDoNordeste.TabelasDeOcorrencias");
    TVORaBanco& k = b.Banco();
    // In a remittance detail the same occurrence is written as 02, which Cnab400Remessa checks, so
    // this table must not be taken as the source of the detail's instruction.
    EXPECT_EQ(k.TipoOcorrenciaToCodRemessa(toRemessaBaixar), u"01") << "the detail has its own list";
    EXPECT_EQ(k.CodOcorrenciaToTipoRemessa(18), toRemessaCancelarInstrucaoProtestoBaixa);
    EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(toRetornoComandoRecusado, 48), u"48-CEP Inválido");
    // The reason number is the column minus 279: 280 gives 01 and 356 gives 77. Column 279 lies
    // just before the range and gives an empty text instead of an error.
    EXPECT_EQ(TVORaBancoNordeste::MotivoRejeicaoColuna(280), u"01-Falta valor do IOC.");
    EXPECT_EQ(TVORaBancoNordeste::MotivoRejeicaoColuna(356), u"77-Dias vencidos superior ao prazo de devolução.");
    EXPECT_EQ(TVORaBancoNordeste::MotivoRejeicaoColuna(279), u"");
}

TEST(BancoDoNordeste, Cnab400Remessa)
{
    TVORaBoleto b;
    configurarNordeste(b);
    b.Cedente.CaracTitulo = tcSimples;
    TVORaTitulo& t1 = tituloNordeste(b, 1);
    t1.EspecieDoc = QStringLiteral("dm");
    t1.Instrucao1 = QStringLiteral("6");
    // With a fixed amount, PercentualMulta holds money, not a rate. The file wants a percentage,
    // so 5 on a value of 250 must come out as 02.
    t1.MultaValorFixo = true;
    t1.PercentualMulta = 5;
    t1.setValorDocumento(Currency::fromInt(250));
    // Seven digits once the hyphen is dropped; the field is filled with a zero on the left, giving
    // 01234567.
    t1.Sacado().CEP = QStringLiteral("12345-67");
    t1.Mensagem = {QStringLiteral("Pagável em qualquer banco")};
    TVORaTitulo& t2 = tituloNordeste(b, 2);
    t2.OcorrenciaOriginal.Tipo = toRemessaBaixar;
    t2.setDiasDeProtesto(5);
    t2.PercentualMulta = 2.9;
    t2.ValorDesconto = Currency::fromInt(4);
    t2.DataDesconto = QDate(2024, 6, 1);

    const QStringList l = remessaNordeste(b);
    // One header, two details and a trailer, whose line starts with 9.
    ASSERT_EQ(l.size(), 4);
    const LayoutRegistro& h = TVORaBancoNordeste::LayoutHeader400();
    const LayoutRegistro& d = TVORaBancoNordeste::LayoutDetalhe400();
    EXPECT_EQ(h.ler(l[0], "NomeBanco"), u"B. DO NORDESTE ");
    EXPECT_EQ(QString(h.ler(l[0], "Agencia") + h.ler(l[0], "Conta") + h.ler(l[0], "DigitoConta")), u"123400123456");
    EXPECT_EQ(remessaNordeste(b).first(), l[0]) << "the header carries no remittance number";
    EXPECT_EQ(d.ler(l[1], "Especie"), u"DM") << "lower case is no known species: written as typed";
    EXPECT_EQ(d.ler(l[1], "TipoCobranca"), u"4");
    EXPECT_EQ(d.ler(l[1], "Instrucao"), u"01");
    // Two instruction codes of two positions each: 6 becomes 06 and the second, not set here,
    // becomes 00.
    EXPECT_EQ(d.ler(l[1], "Instrucoes"), u"0600");
    EXPECT_EQ(d.ler(l[1], "Multa"), u"02");
    // No protest days were set on this title, and the field then carries 99 rather than 00. The
    // second title, with 5 days, carries 05.
    EXPECT_EQ(d.ler(l[1], "DiasProtesto"), u"99");
    EXPECT_EQ(d.ler(l[1], "CEP"), u"01234567");
    // Upper-casing changes the plain letters and leaves the accented one as it was.
    EXPECT_EQ(d.lerTrim(l[1], "Mensagem"), u"PAGáVEL EM QUALQUER BANCO");
    EXPECT_EQ(QString(d.ler(l[1], "NossoNumero") + d.ler(l[1], "DigitoNossoNumero")), u"00000019");
    EXPECT_EQ(d.ler(l[2], "Instrucao"), u"02");
    EXPECT_EQ(d.ler(l[2], "Especie"), u"01");
    EXPECT_EQ(d.ler(l[2], "Instrucoes"), u"0000");
    EXPECT_EQ(d.ler(l[2], "DiasProtesto"), u"05");
    EXPECT_EQ(d.ler(l[2], "Multa"), u"02") << "2.9% written as its whole part";
    EXPECT_EQ(d.ler(l[2], "ValorDescontoAntes"), d.ler(l[2], "ValorDesconto"));
    EXPECT_EQ(d.ler(l[2], "DataDesconto"), u"010624");
    EXPECT_EQ(l[3].left(1), u"9");

    b.Cedente.CaracTitulo = tcCaucionada;
    EXPECT_EQ(d.ler(remessaNordeste(b)[1], "TipoCobranca"), u"I");
    b.Cedente.CaracTitulo = tcVinculada;
    b.Cedente.ResponEmissao = tbBancoEmite;
    EXPECT_EQ(d.ler(remessaNordeste(b)[1], "TipoCobranca"), u"2");

    // Protest days that do not fit their two positions stop the file, naming the field.
    t2.setDiasDeProtesto(100);
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    const QString msg = mensagemDe([&] { b.GerarRemessaStream(3, buf); });
    EXPECT_TRUE(msg.contains(QStringLiteral("DiasProtesto"))) << msg.toStdString();
}

// The refusal is expected as an error text naming the bank, even though a valid title is in the
// list.
TEST(BancoDoNordeste, Cnab240EOutrosFormatosRecusados)
{
    TVORaBoleto b;
    configurarNordeste(b);
    tituloNordeste(b, 1);
    EXPECT_EQ(teste::recusaDaRemessa(b, c240), QStringLiteral("CNAB 240 não implementado para o banco Banco do Nordeste (004)."));
}

TEST(BancoDoNordeste, RemessaDeReferenciaERetorno)
{
    TVORaBoleto b;
    configurarNordeste(b);
    // Titles 11, 22 and 33 are the input behind the reference file; changing their numbers or
    // fields changes the lines compared with it.
    for (int n = 1; n <= 3; ++n)
        tituloNordeste(b, n * 11);
    const QStringList rem = remessaNordeste(b);
    teste::conferirReferencia(rem, "nordeste_cnab400.rem");

    // Reading a return replaces the titles in the list, so the bank numbers are copied out first
    // to be compared afterwards.
    std::vector<QString> nossos;
    for (int i = 0; i < 3; ++i)
        nossos.push_back(b.ListadeBoletos[i].NossoNumero());
    b.LeCedenteRetorno = false;
    // A paid title, a line whose type is not 1, and a rejected title. As the middle one is
    // skipped, the second title read back matches the third one sent.
    const QByteArray ret = retornoNordeste(b, {{"1", "06", flags({280, 300})}, {"7", "02", flags({})}, {"1", "51", flags({285, 320})}});
    ASSERT_EQ(teste::lerRetorno(b, ret), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 2) << "the line of type 7 is passed over";
    const TVORaTitulo& pago = b.ListadeBoletos[0];
    EXPECT_EQ(pago.NossoNumero(), nossos[0]);
    EXPECT_EQ(pago.NumeroDocumento.trimmed(), u"NF11");
    EXPECT_EQ(pago.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
    EXPECT_EQ(pago.ValorRecebido, pago.ValorDocumento());
    // The 250 in the file has two decimals and the raw currency value has four, so 2.50 is 25000.
    EXPECT_EQ(pago.ValorDespesaCobranca, Currency::fromRaw(25000));
    // Written as the single character 4 in the return and padded to the wallet size of two on
    // reading.
    EXPECT_EQ(pago.Carteira(), u"04");
    EXPECT_EQ(pago.DescricaoMotivoRejeicaoComando, QStringList({QStringLiteral("01-Falta valor do IOC.")}))
        << "columns 296-301 of a paid title hold its credit date";
    const TVORaTitulo& recusado = b.ListadeBoletos[1];
    EXPECT_EQ(recusado.NossoNumero(), nossos[2]);
    EXPECT_EQ(recusado.OcorrenciaOriginal.Descricao(), u"51-Entrada Rejeitada");
    // Column 285 is reason 285 - 279 = 06 and column 320 is reason 41. For a rejected title every
    // flag set here counts, unlike the paid one above.
    EXPECT_EQ(recusado.DescricaoMotivoRejeicaoComando,
              QStringList({QStringLiteral("06-Espécie Documento Inválida."), QStringLiteral("41-Dígito Nosso Número com Erro.")}));
    // Reasons given as flags fill the descriptions only; the list of reason codes stays empty.
    EXPECT_TRUE(recusado.MotivoRejeicaoComando.isEmpty());
    EXPECT_EQ(b.DataArquivo, QDate(2024, 5, 25));
    EXPECT_EQ(b.NumeroArquivo, 55);
    EXPECT_EQ(b.Cedente.Nome, u"PADARIA SAO JOAO LTDA") << "the payee is taken from the file";
    EXPECT_EQ(b.Cedente.AgenciaDigito, u"0");

    // A header with a zero date leaves the file date alone; another payee's file is refused
    // before the payee is overwritten.
    b.DataArquivo = QDate(2020, 1, 1);
    for (int n = 1; n <= 3; ++n)
        tituloNordeste(b, n);
    // The return is built from b as an argument, so its remittance is complete before the reader
    // starts to replace the list.
    ASSERT_EQ(teste::lerRetorno(b, retornoNordeste(b, {{"1", "02", flags({})}}, "000000")), u"<sem erro>");
    EXPECT_EQ(b.DataArquivo, QDate(2020, 1, 1));
    // The bytes in ret still name account 0012345, so changing the configured account is enough to
    // make it a foreign file.
    b.Cedente.setConta(QStringLiteral("7654321"));
    EXPECT_TRUE(teste::lerRetorno(b, ret).startsWith(QStringLiteral("Agencia: 1234 \\ Conta: 0012345")));
    EXPECT_EQ(b.Cedente.Conta(), u"7654321");

    // A code that is not a number names the line and the field.
    b.Cedente.setConta(QStringLiteral("0012345"));
    QByteArray ruim = ret;
    // The header takes 400 characters plus a two-character line end, so index 402 starts the
    // second line. Adding 108 reaches position 109, the first character of Ocorrencia, and 06
    // becomes X6.
    ruim[402 + 108] = 'X';
    EXPECT_TRUE(teste::lerRetorno(b, ruim).startsWith(QStringLiteral("Linha 2 do arquivo de retorno, campo Ocorrencia")));
}
