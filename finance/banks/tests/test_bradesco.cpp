/*
 * Checks how the Bradesco and MoneyPlus bank classes compute bar codes, write CNAB 400 and CNAB
 * 240 remittances and read returns. Helpers configure a boleto object with one fixed company, add
 * titles to its list and turn that list into remittance lines, which the tests cut by column
 * through the bank's own record layouts. Return files come from a shared fixture or are built from
 * a fresh remittance, then read back into the same kind of object. Expected values come from
 * literals, reference files and Node libraries that compute the same things independently. Most
 * tests set up a new boleto object for each case, since bank, layout and titles all live in it.
 */
#include "finance/banks/bancobradesco.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "testsupport/juizes.h"
#include "apoio.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

using namespace quorel;
using namespace quorel::bancos;
using teste::mensagemDe;

namespace {

using F = Formato;

// The agency, account and company code set here reappear as literals in many expected columns
// (12345, 0012345, 6, 4540691) and in the reference files, so changing one breaks tests far from
// this helper. The defaults give Bradesco in CNAB 400; MoneyPlus or CNAB 240 is asked for by
// argument.
void configurarBradesco(TVORaBoleto& b, TVORaTipoCobranca tipo = cobBradesco, TVORaLayoutRemessa layout = c400)
{
    b.LayoutRemessa = layout;
    TVORaCedente& c = teste::configurarCedente(b, tipo, "1234", "5", "0012345", "6");
    c.CodigoCedente = QStringLiteral("4540691");
    c.Convenio = QStringLiteral("4540691");
    // With the client as issuer the title's own number is written to the remittance; with
    // tbBancoEmite the CNAB 400 columns are zeros, as Cnab400NossoNumeroDeQuemEmite checks.
    c.ResponEmissao = tbCliEmite;
}

// Wallet 09 enters the check digit of the own number, so the digits expected elsewhere hold for
// this wallet only. Tests keep the returned reference while they add more titles, so the list must
// not move titles it already holds.
TVORaTitulo& titulo(TVORaBoleto& b, int n) { return teste::novoTitulo(b, n, QStringLiteral("09")); }

// The 7 is the remittance's file number, which the tests look for in the headers, for example as
// 0000007 after MX in CNAB 400. The titles of b are left as they were, so a test can write the
// same list twice and compare.
QStringList remessa(TVORaBoleto& b, int largura) { return teste::linhasDaRemessa(b, largura, 7); }

// A title that exercises every column: fine, discounts, interest, protest, write-off, messages.
TVORaTitulo& tituloCompleto(TVORaBoleto& b, int n)
{
    // Dates are all taken from the due date, so the day counts in the records stay fixed: protest
    // after 10 days, write-off after 30. The expected columns and the reference files depend on
    // these exact amounts.
    TVORaTitulo& t = titulo(b, n);
    t.PercentualMulta = 2;
    // Raw currency units are ten-thousandths, so 3300 is 0.33 and appears in the remittance as 33
    // centavos of interest a day.
    t.ValorMoraJuros = Currency::fromRaw(3300);
    t.DataMoraJuros = t.Vencimento().addDays(1);
    t.ValorDesconto = Currency::fromInt(5);
    t.DataDesconto = t.Vencimento().addDays(-5);
    // The second discount needs its type as well as its amount and date. Bradesco's CNAB 240
    // segment R then carries type 1 and 300 centavos, while MoneyPlus writes zeros for the same
    // title.
    t.TipoDesconto2 = tdValorFixoAteDataInformada;
    t.ValorDesconto2 = Currency::fromInt(3);
    t.DataDesconto2 = t.Vencimento().addDays(-2);
    t.setDataProtesto(t.Vencimento().addDays(10));
    t.setDiasDeProtesto(10);
    t.DataBaixa = t.Vencimento().addDays(30);
    // Two messages are the least that makes CNAB 400 add a type 2 record: the first goes in the
    // detail record and the second in the extra one.
    t.Mensagem = {QStringLiteral("Não receber após 30 dias"), QStringLiteral("Juros de 1% ao mês")};
    t.Sacado().SacadoAvalista.NomeAvalista = QStringLiteral("Maria Souza");
    t.Sacado().SacadoAvalista.CNPJCPF = QStringLiteral("12345678901");
    return t;
}

// Return files built from the positions the return readers read (a bank's CNAB 400 return and
// the CNAB 240 T and U segments).
const LayoutRegistro& retornoHeader400()
{
    // Each row gives the first column, counted from 1, the width, the format and the field name.
    // The rows must leave no gap or overlap: 1 + 11 = 12 starts the next field, and the last one,
    // 395 + 6, ends at column 400. Being static, the layout is built on the first call and
    // outlives the records made from it.
    static const LayoutRegistro l("teste - header de retorno CNAB 400", 400, {
                                                                                 {1, 11, F::Literal, "02RETORNO01"},
                                                                                 {12, 15, F::A, "Servico"},
                                                                                 {27, 20, F::N, "CodigoEmpresa"},
                                                                                 {47, 30, F::T, "NomeEmpresa"},
                                                                                 {77, 3, F::N, "Banco"},
                                                                                 {80, 15, F::A, "NomeBanco"},
                                                                                 {95, 6, F::N, "Data"},
                                                                                 {101, 8, F::Brancos, ""},
                                                                                 {109, 5, F::N, "NumeroArquivo"},
                                                                                 {114, 266, F::Brancos, ""},
                                                                                 {380, 6, F::N, "DataCredito"},
                                                                                 {386, 9, F::Brancos, ""},
                                                                                 {395, 6, F::N, "Sequencia"},
                                                                             });
    return l;
}

const LayoutRegistro& retornoDetalhe400()
{
    // These columns have to agree with the ones the bank class reads, not with those of the
    // remittance detail, which places the same data elsewhere. The own number takes columns 71 to
    // 81 and its digit column 82, so the tests slice both with mid(70, 12). Motivos is ten columns
    // wide, room for five two-character reason codes.
    static const LayoutRegistro l("teste - detalhe de retorno CNAB 400", 400, {
                                                                                  {1, 1, F::Literal, "1"},
                                                                                  {2, 2, F::N, "TipoInscricao"},
                                                                                  {4, 14, F::N, "CNPJ"},
                                                                                  {18, 4, F::Zeros, ""},
                                                                                  {22, 3, F::N, "Carteira"},
                                                                                  {25, 5, F::N, "Agencia"},
                                                                                  {30, 7, F::N, "Conta"},
                                                                                  {37, 1, F::A, "DigitoConta"},
                                                                                  {38, 25, F::A, "SeuNumero"},
                                                                                  {63, 8, F::Zeros, ""},
                                                                                  {71, 11, F::N, "NossoNumero"},
                                                                                  {82, 1, F::A, "Digito"},
                                                                                  {83, 26, F::Brancos, ""},
                                                                                  {109, 2, F::A, "Ocorrencia"},
                                                                                  {111, 6, F::N, "DataOcorrencia"},
                                                                                  {117, 10, F::A, "NumeroDocumento"},
                                                                                  {127, 20, F::Brancos, ""},
                                                                                  {147, 6, F::N, "Vencimento"},
                                                                                  {153, 13, F::N, "Valor"},
                                                                                  {166, 3, F::N, "BancoCobrador"},
                                                                                  {169, 5, F::N, "AgenciaCobradora"},
                                                                                  {174, 2, F::Brancos, ""},
                                                                                  {176, 13, F::N, "Tarifa"},
                                                                                  {189, 13, F::N, "OutrasDespesas"},
                                                                                  {202, 13, F::Zeros, ""},
                                                                                  {215, 13, F::N, "IOF"},
                                                                                  {228, 13, F::N, "Abatimento"},
                                                                                  {241, 13, F::N, "Desconto"},
                                                                                  {254, 13, F::N, "ValorPago"},
                                                                                  {267, 13, F::N, "Juros"},
                                                                                  {280, 13, F::N, "OutrosCreditos"},
                                                                                  {293, 3, F::Brancos, ""},
                                                                                  {296, 6, F::N, "DataCredito"},
                                                                                  {302, 17, F::Brancos, ""},
                                                                                  {319, 10, F::A, "Motivos"},
                                                                                  {329, 66, F::Brancos, ""},
                                                                                  {395, 6, F::N, "Sequencia"},
                                                                              });
    return l;
}

// The CNAB 400 return a bank would send for the titles of a remittance written by `b`.
QByteArray retorno400De(TVORaBoleto& b, const char* ocorrencia, const char* motivos = "")
{
    // Two layouts are at work: this one cuts the remittance lines and retornoDetalhe400 places the
    // values in the return. Some names differ between them, such as DigitoNossoNumero here and
    // Digito there.
    const LayoutRegistro& d = TVORaBancoBradesco::LayoutDetalhe400();
    const QStringList rem = remessa(b, 400);
    QStringList r;
    Registro h(retornoHeader400());
    // Dates are ddMMyy, so the file is dated 25/05/2024 and credited on 27/05/2024. CodigoEmpresa
    // must be the code of the boleto object that will read the file, or the reader refuses it.
    h.set("Servico", "COBRANCA").set("CodigoEmpresa", b.Cedente.CodigoCedente).set("NomeEmpresa", b.Cedente.Nome).set("Banco", b.Banco().Numero()).set("NomeBanco", b.Banco().Nome()).set("Data", "250524").set("NumeroArquivo", 12).set("DataCredito", "270524").set("Sequencia", 1);
    r.append(h.montar());
    for (const QString& l : rem) {
        // Only type 1 records describe a title. The header, the type 2 messages and the trailer of
        // the remittance are passed over, so a title with several messages still gives one return
        // line.
        if (!l.startsWith(u'1'))
            continue;
        // The amount paid copies the face value, which lets callers expect ValorRecebido to equal
        // ValorDocumento. The sequence is the lines so far plus one: with only the header in r,
        // the first title gets 2.
        Registro x(retornoDetalhe400());
        x.set("TipoInscricao", "02")
            .set("CNPJ", soDigitos(b.Cedente.CNPJCPF()))
            .set("Carteira", d.ler(l, "Carteira").toString())
            .set("Agencia", d.ler(l, "Agencia").toString())
            .set("Conta", d.ler(l, "Conta").toString())
            .set("DigitoConta", d.ler(l, "DigitoConta").toString())
            .set("SeuNumero", d.ler(l, "SeuNumero").toString())
            .set("NossoNumero", d.ler(l, "NossoNumero").toString())
            .set("Digito", d.ler(l, "DigitoNossoNumero").toString())
            .set("Ocorrencia", ocorrencia)
            .set("DataOcorrencia", "250524")
            .set("NumeroDocumento", d.lerTrim(l, "NumeroDocumento"))
            .set("Vencimento", d.ler(l, "Vencimento").toString())
            .set("Valor", d.ler(l, "Valor").toString())
            .set("BancoCobrador", 237)
            .set("AgenciaCobradora", 4157)
            .set("Tarifa", 160)
            .set("ValorPago", d.ler(l, "Valor").toString())
            .set("DataCredito", "270524")
            .set("Motivos", motivos)
            .set("Sequencia", static_cast<int>(r.size()) + 1);
        r.append(x.montar());
    }
    // The closing record goes in last, once the title lines are in place, because the file ends
    // with it.
    teste::fecharRetorno400(r, QStringLiteral("9201237"));
    return teste::arquivoDe(r);
}

} // namespace

// MoneyPlus shares Bradesco's sizes, layout versions and movement code, and differs in number,
// digit, name and initial multiplier. A change to a shared value in one class is therefore caught
// for both banks.
TEST(Bradesco, FabricaCriaAsClassesComSeusValores)
{
    struct Caso {
        TVORaTipoCobranca tipo;
        const char* classe;
        int numero, digito;
        const char* nome;
        int inicialModulo;
    };
    const Caso casos[] = {
        {cobBradesco, "TVORaBancoBradesco", 237, 2, "BRADESCO", 0},
        {cobMoneyPlus, "TVORaBancoBradescoMoneyPlus", 274, 7, "MONEYPLUS", 2},
    };
    for (const Caso& c : casos) {
        TVORaBoleto b;
        b.Banco().setTipoCobranca(c.tipo);
        TVORaBancoClass& k = b.Banco().BancoClass();
        EXPECT_EQ(NomeClasseBanco(c.tipo), QLatin1StringView(c.classe));
        // MoneyPlus must be a TVORaBancoBradesco too, because the tests read its records with
        // Bradesco's layouts.
        EXPECT_NE(dynamic_cast<TVORaBancoBradesco*>(&k), nullptr) << c.classe;
        EXPECT_EQ(k.Numero, c.numero);
        EXPECT_EQ(k.Digito, c.digito);
        EXPECT_EQ(k.Nome, QLatin1StringView(c.nome));
        EXPECT_EQ(k.TamanhoMaximoNossoNum, 11);
        EXPECT_EQ(k.TamanhoAgencia, 4);
        EXPECT_EQ(k.TamanhoConta, 7);
        EXPECT_EQ(k.TamanhoCarteira, 2);
        EXPECT_EQ(k.LayoutVersaoArquivo, 84);
        EXPECT_EQ(k.LayoutVersaoLote, 42);
        EXPECT_EQ(k.DensidadeGravacao, u"06250");
        EXPECT_EQ(k.ModuloMultiplicadorInicial, c.inicialModulo);
        EXPECT_EQ(k.ModuloMultiplicadorFinal, 7);
        EXPECT_EQ(k.CodParametroMovimento, u"MX");
        EXPECT_EQ(b.Banco().LocalPagamento(), QStringLiteral("Pagar preferencialmente nas agencias do ") + QLatin1StringView(c.nome));
    }
}

// Both banks must give the same check digit for the same wallet and number, even though their
// initial multipliers differ. Only the bank number and the general check digit change in the bar
// code.
TEST(Bradesco, NossoNumeroDigitoPCodigoDeBarrasELinha)
{
    struct Caso {
        TVORaTipoCobranca tipo;
        const char* carteira;
        const char* nossoNumero;
        const char* conta;
        const char* digito;
        const char* campo;
        const char* codigo; // with due date 03/07/2000 and 100.00, empty when not checked
    };
    // The digit is modulus 11 over wallet and number, with weights 2 to 7 from the right. For 09
    // and 2 the sum is 2×2 + 9×7 = 67, remainder 1, and 11 - 1 = 10 is written as P. Wallet 19
    // adds 1×2, giving 69, remainder 3 and digit 8. For 09 and 7 the sum is 77, remainder 0, digit
    // 0.
    const Caso casos[] = {
        {cobBradesco, "19", "2", "0012345", "8", "19/00000000002-8", ""},
        {cobBradesco, "09", "2", "0012345", "P", "09/00000000002-P", "23796100000000100001234090000000000200123450"},
        {cobBradesco, "09", "7", "0012345", "0", "09/00000000007-0", ""},
        {cobBradesco, "9", "2", "99912345", "P", "09/00000000002-P", "23797100000000100001234090000000000299123450"},
        {cobBradesco, "09", "2", "45", "P", "09/00000000002-P", "23797100000000100001234090000000000200000450"},
        {cobMoneyPlus, "09", "2", "0012345", "P", "09/00000000002-P", "27491100000000100001234090000000000200123450"},
        {cobMoneyPlus, "19", "2", "0012345", "8", "19/00000000002-8", ""},
    };
    for (const Caso& c : casos) {
        // A new object for each case keeps the bank, the account and any calculator state of one
        // row from reaching the next.
        TVORaBoleto b;
        configurarBradesco(b, c.tipo);
        // The account fills seven places of the free field: 99912345 keeps its last seven digits,
        // 9912345, and 45 becomes 0000045. The wallet is padded in the same way, so 9 gives the
        // same own-number field as 09.
        b.Cedente.setConta(QLatin1StringView(c.conta).toString());
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.setCarteira(QLatin1StringView(c.carteira).toString());
        t.setNossoNumero(QLatin1StringView(c.nossoNumero).toString());
        // The due-date factor counts days from 07/10/1997, so 03/07/2000 gives exactly 1000. In
        // the expected codes it follows the fifth digit, and the value 0000010000 comes right
        // after it.
        t.setVencimento(QDate(2000, 7, 3));
        t.setValorDocumento(Currency::fromInt(100));
        EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), QLatin1StringView(c.digito)) << c.carteira << c.nossoNumero;
        EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), QLatin1StringView(c.campo));
        if (*c.codigo) {
            // The code is 44 digits: bank, currency 9, check digit, factor, ten-digit value, then
            // agency, wallet, own number, account and a final 0. The first full row splits as 237
            // 9 6 1000 0000010000 1234 09 00000000002 0012345 0.
            const QString cb = b.Banco().MontarCodigoBarras(t);
            EXPECT_EQ(cb, QLatin1StringView(c.codigo)) << c.conta;
            // The digitable line has 47 digits, plus three dots and four spaces, which makes 54
            // characters.
            EXPECT_EQ(b.Banco().MontarLinhaDigitavel(cb, &t).size(), 54);
        }
    }
    // The digit survives a digitable line left in between (the calculator is reset each time).
    TVORaBoleto b;
    configurarBradesco(b);
    TVORaTitulo& t = titulo(b, 2);
    // The result is dropped on purpose: the call matters for what it leaves in the calculator,
    // which the check digit below must not inherit.
    b.Banco().MontarLinhaDigitavel(b.Banco().MontarCodigoBarras(t), &t);
    EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), u"P");
}

TEST(Bradesco, EntradaInvalida)
{
    TVORaBoleto b;
    configurarBradesco(b);
    TVORaTitulo& t = titulo(b, 1);
    // The own number has room for 11 digits, and the setter itself refuses the twelfth. An
    // overlong number is thus stopped when it is assigned, before a record or bar code is made
    // from it.
    EXPECT_EQ(mensagemDe([&] { t.setNossoNumero(QStringLiteral("123456789012")); }),
              QStringLiteral("Tamanho Máximo do Nosso Número é: 11"));
    // A value the ten positions of the bar code cannot hold stops the slip, never a 45-digit code.
    t.setValorDocumento(Currency::fromInt(123456789));
    EXPECT_TRUE(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }).startsWith(QStringLiteral("Valor do título grande demais")));

    // Another bank's return names the file and the bank it is not from.
    QFile f(teste::compartilhado(QStringLiteral("fixtures/cnab/CNAB400BRADESCO.RET")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray deOutro = f.readAll();
    // Offset 76 counted from zero is column 77 of the first line, where the header holds the bank
    // number. The replacement is also three bytes long, so the columns after it stay in place.
    deOutro.replace(76, 3, "001");
    // The name is only text for the message checked at the end of this test; the bytes are handed
    // to the reader directly.
    b.NomeArqRetorno = QStringLiteral("/tmp/outro.ret");
    // The helper returns the error text, and "<sem erro>" when the reading succeeds. Here the
    // general reader compares the header's bank with the configured one and stops before the bank
    // class sees the lines.
    EXPECT_EQ(teste::lerRetorno(b, deOutro), u"Arquivo de retorno de banco diferente do Cedente");
    // The bank class's own check, for a caller that hands it the lines.
    const QStringList linhas = QString::fromLatin1(deOutro).split(QStringLiteral("\r\n"));
    const QString msg = mensagemDe([&] { b.Banco().BancoClass().LerRetorno400(linhas); });
    EXPECT_EQ(msg, QStringLiteral("/tmp/outro.retnão é um arquivo de retorno do BRADESCO"));
}

TEST(Bradesco, TabelasDeOcorrencias)
{
    for (TVORaTipoCobranca tipo : {cobBradesco, cobMoneyPlus}) {
        TVORaBoleto b;
        configurarBradesco(b, tipo);
        SCOPED_TRACE(NomeTipoCobranca(tipo).toStdString());
        // Both banks are checked against the same set of occurrence tables, so a MoneyPlus entry
        // that drifts from Bradesco's shows up here.
        teste::conferirOcorrencias(b, "bradesco", "Bradesco.TabelasDeOcorrencias");
    }

    struct Remessa {
        TVORaTipoOcorrencia tipo;
        const char* c240;
        const char* c400;
    };
    // The code depends on the operation and on the layout. Cancelling a protest is 11 in CNAB 240
    // and 19 in CNAB 400. The code 01 stands for registration but also for operations such as
    // toRemessaConcederDesconto in CNAB 400, so it can't be turned back into one single type.
    const Remessa remessas[] = {
        {toRemessaRegistrar, "01", "01"},
        {toRemessaConcederDesconto, "07", "01"},
        {toRemessaCancelarInstrucaoProtesto, "11", "19"},
        {toRemessaCancelarInstrucaoProtestoBaixa, "10", "18"},
        {toRemessaAlterarValorTitulo, "01", "20"},
        {toRemessaNegativacaoSemProtesto, "45", "01"},
        {toRemessaOutrasOcorrencias, "01", "31"},
    };
    for (const Remessa& r : remessas) {
        TVORaBoleto b;
        configurarBradesco(b, cobBradesco, c240);
        EXPECT_EQ(b.Banco().TipoOcorrenciaToCodRemessa(r.tipo), QLatin1StringView(r.c240));
        // The layout is changed on the same object because the code has to follow the current
        // layout at each call, not the one in force when the bank was chosen.
        b.LayoutRemessa = c400;
        EXPECT_EQ(b.Banco().TipoOcorrenciaToCodRemessa(r.tipo), QLatin1StringView(r.c400));
    }
    TVORaBoleto b;
    configurarBradesco(b);
    // In CNAB 400 the code 20 is written for toRemessaAlterarValorTitulo, yet reading 20 gives
    // toRemessaRegistrar. Code 19 does survive the trip both ways.
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(20), toRemessaRegistrar) << "written, never read back";
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(68), toRemessaAcertarRateioCredito);
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(19), toRemessaCancelarInstrucaoProtesto);
}

// A reason code means nothing without its occurrence: 7 has its own text under a refused
// registration and falls to the general text under a settlement. The general text starts with the
// code in two digits, so 3 gives "03 - Outros Motivos". The same rows must hold for both banks and
// both layouts.
TEST(Bradesco, MotivosDeRejeicao)
{
    for (TVORaTipoCobranca tipo : {cobBradesco, cobMoneyPlus})
        for (TVORaLayoutRemessa layout : {c240, c400}) {
            TVORaBoleto b;
            configurarBradesco(b, tipo, layout);
            SCOPED_TRACE(NomeTipoCobranca(tipo).toStdString());
            teste::conferirMotivos(b, {
                                          {layout, toRetornoLiquidado, 0, "00-Titulo pago com dinheiro"},
                                          {layout, toRetornoLiquidado, 42, "42-Rateio nao efetuado"},
                                          {layout, toRetornoLiquidado, 7, "07 - Outros Motivos"},
                                          {layout, toRetornoLiquidado, 3, "03 - Outros Motivos"},
                                          {layout, toRetornoRegistroRecusado, 7, "Agencia\\Conta\\Digito invalido"},
                                          {layout, toRetornoBaixaRejeitada, 77, "70-Transferencia para desconto nao permitido para a carteira"},
                                          {layout, toRetornoBaixadoViaArquivo, 10, "10=Baixa comandada pelo cliente"},
                                          {layout, toRetornoTituloEmSer, 1, "01 - Outros Motivos"},
                                          {layout, toRetornoDebitoTarifas, 110, "110-Tarifa reg/pagto Bradesco Expresso"},
                                          {layout, toRetornoOcorrenciasDoSacado, 116, "116-Sacado aceita/reconhece o faturamento"},
                                          {layout, toRetornoComandoRecusado, 94, "94-Título Penhorado – Instrução Não Liberada pela Agência"},
                                          {layout, toRetornoDebitoTarifas, 123, "12 - Outros Motivos"},
                                          // Bradesco's own row: the DDA payer, only under an entry confirmed.
                                          {layout, toRetornoRegistroConfirmado, 76, "76-Pagador Eletrônico DDA (NOVO)- Esse motivo somente será disponibilizado no "
                                                                                    "arquivo retorno para as empresas cadastradas nessa condição"},
                                          {layout, toRetornoRegistroRecusado, 76, "76 - Outros Motivos"},
                                      });
        }
}

// The three titles cover different record counts and edge values: one with three messages, which
// needs a type 2 record, one with a single message and one with none. The line indexes used below
// depend on that order: l[1] and l[2] are the first title, l[3] the second, l[4] the third.
TEST(Bradesco, Cnab400DetalheEMensagens)
{
    TVORaBoleto b;
    configurarBradesco(b);
    // Agency and digit come in as one text, and the five agency columns of the record must hold
    // both as 12345, without the hyphen.
    b.Cedente.setAgencia(QStringLiteral("1234-5"));
    TVORaTitulo& t1 = tituloCompleto(b, 1);
    t1.Mensagem.append(QStringLiteral("Terceira linha"));
    // Seven digits typed with a hyphen: the hyphen is dropped and a zero goes in front to fill
    // eight columns, so 01234567 is expected.
    t1.Sacado().CEP = QStringLiteral("12345-67");
    TVORaTitulo& t2 = titulo(b, 2);
    // The fine is given as an amount here, while the record carries a percentage: 5.00 of 250.00
    // is 2%, written 0200 with two decimals after the code 2.
    t2.MultaValorFixo = true;
    t2.PercentualMulta = 5;
    t2.setValorDocumento(Currency::fromInt(250));
    // The first day of 2000 is still written, as 010100. The third title has the day before and no
    // discount amount, and its column is zeros.
    t2.DataDesconto = QDate(2000, 1, 1);
    t2.ValorDesconto = Currency::fromInt(1);
    t2.Mensagem = {QStringLiteral("Uma linha só")};
    t2.Sacado().SacadoAvalista.NomeAvalista = QStringLiteral("Não vai ao arquivo");
    TVORaTitulo& t3 = titulo(b, 3);
    t3.PercentualMulta = 2.5;
    t3.DataDesconto = QDate(1999, 12, 31);

    const QStringList l = remessa(b, 400);
    ASSERT_EQ(l.size(), 6) << "header, 1 + 2, 1, 1, trailer";
    for (int i = 0; i < l.size(); ++i)
        EXPECT_EQ(l[i].right(6).toInt(), i + 1);
    // The bank's name is padded to 15 columns after its three-digit number, so an exact comparison
    // also catches a shift in the fields after it.
    EXPECT_EQ(l[0].mid(76, 18), u"237BRADESCO       ");
    EXPECT_EQ(l[0].mid(107, 10), u" MX0000007");
    EXPECT_EQ(l[0].mid(26, 20), u"00000000000004540691");

    const LayoutRegistro& d = TVORaBancoBradesco::LayoutDetalhe400();
    const LayoutRegistro& m = TVORaBancoBradesco::LayoutMensagem400();
    EXPECT_EQ(d.ler(l[1], "Carteira"), u"009");
    EXPECT_EQ(d.ler(l[1], "Agencia"), u"12345");
    EXPECT_EQ(d.ler(l[1], "Conta"), u"0012345");
    EXPECT_EQ(QString(d.ler(l[1], "CodigoMulta") + d.ler(l[1], "PercentualMulta")), u"20200");
    // The own number 1 gives 1×2 + 9×7 = 65, remainder 10, and so digit 1: eleven columns of
    // number followed by that digit.
    EXPECT_EQ(QString(d.ler(l[1], "NossoNumero") + d.ler(l[1], "DigitoNossoNumero")), u"000000000011");
    EXPECT_EQ(d.ler(l[1], "CNPJCPFSacado"), u"00090483926086");
    EXPECT_EQ(d.ler(l[1], "CEP"), u"01234567") << "the CEP's digits zero-filled, never as typed";
    // Upper-casing touches the unaccented letters only, so "Não" comes out as "NãO". The same
    // holds for the other messages of this test.
    EXPECT_EQ(d.lerTrim(l[1], "Mensagem"), QStringLiteral("NãO RECEBER APóS 30 DIAS"));
    // The column pairs instruction 06 with the title's ten days of protest.
    EXPECT_EQ(d.ler(l[1], "Instrucoes"), u"0610");
    ASSERT_TRUE(l[2].startsWith(u'2'));
    EXPECT_EQ(m.lerTrim(l[2], "Mensagem2"), u"JUROS DE 1% AO MêS");
    EXPECT_EQ(m.lerTrim(l[2], "Mensagem3"), u"TERCEIRA LINHA");
    EXPECT_EQ(m.lerTrim(l[2], "Mensagem4"), u"");
    EXPECT_EQ(m.ler(l[2], "ValorDesconto2"), u"0000000000300");
    EXPECT_EQ(m.ler(l[2], "DataDesconto2"), data6(t1.Vencimento().addDays(-2)));
    EXPECT_EQ(m.ler(l[2], "DataDesconto3"), u"000000");
    // The message record repeats wallet, agency, account and account digit. They must match the
    // detail line before it: 009, 12345, 0012345 and 6.
    EXPECT_EQ(QString(m.ler(l[2], "Carteira") + m.ler(l[2], "Agencia") + m.ler(l[2], "Conta") + m.ler(l[2], "DigitoConta")),
              u"0091234500123456");
    EXPECT_EQ(QString(m.ler(l[2], "NossoNumero") + m.ler(l[2], "DigitoNossoNumero")), u"000000000011");

    EXPECT_EQ(QString(d.ler(l[3], "CodigoMulta") + d.ler(l[3], "PercentualMulta")), u"20200") << "fixed 5.00 of 250.00 is 2%";
    EXPECT_EQ(d.ler(l[3], "DataDesconto"), u"010100");
    EXPECT_EQ(d.lerTrim(l[3], "Mensagem"), u"UMA LINHA Só");
    // The search text leaves out the first word of the name because its accented letter would keep
    // its lower case, so only the plain upper-case part is looked for.
    EXPECT_FALSE(l.join(QString()).contains(QStringLiteral("VAI AO ARQUIVO"))) << "no guarantor in CNAB 400";
    EXPECT_EQ(d.ler(l[4], "PercentualMulta"), u"0250");
    EXPECT_EQ(d.ler(l[4], "DataDesconto"), u"000000");
    EXPECT_TRUE(l[5].startsWith(u'9'));
}

// Who issues the slip decides whether the own number goes to the bank at all. The same title is
// written under both settings, and the digit must follow the number: both are zeros, or both are
// present.
TEST(Bradesco, Cnab400NossoNumeroDeQuemEmite)
{
    for (TVORaTipoCobranca tipo : {cobBradesco, cobMoneyPlus}) {
        TVORaBoleto b;
        configurarBradesco(b, tipo);
        b.Cedente.ResponEmissao = tbBancoEmite;
        TVORaTitulo& t = titulo(b, 12345);
        // The second message is there to bring in the type 2 record, which repeats the own number
        // in columns 383 to 394. Without it l[2] would be the trailer.
        t.Mensagem = {QStringLiteral("a"), QStringLiteral("b")};
        QStringList l = remessa(b, 400);
        EXPECT_EQ(l[1].mid(70, 12), QString(12, u'0'));
        EXPECT_EQ(l[2].mid(382, 12), QString(12, u'0'));
        b.Cedente.ResponEmissao = tbCliEmite;
        l = remessa(b, 400);
        EXPECT_EQ(l[1].mid(70, 12), QStringLiteral("00000012345") + b.Banco().CalcularDigitoVerificador(t));
        // Bradesco's own message record carries the second and third discounts; the engine's,
        // which MoneyPlus writes, zeros there.
        t.TipoDesconto2 = tdValorFixoAteDataInformada;
        // 10.00 is expected as 1000 centavos in Bradesco's type 2 record. No discount date is set,
        // so the amount must appear on the strength of type and value alone.
        t.ValorDesconto2 = Currency::fromInt(10);
        l = remessa(b, 400);
        EXPECT_EQ(TVORaBancoBradesco::LayoutMensagem400().ler(l[2], "ValorDesconto2"),
                  tipo == cobBradesco ? u"0000000001000" : u"0000000000000");
    }
}

// Segment R is written only for the title with a fine and a second discount, so three titles give
// PQ, PQR and PQ. Segment numbers run on across titles within the batch and don't restart at each
// title.
TEST(Bradesco, Cnab240SegmentosESequencia)
{
    TVORaBoleto b;
    configurarBradesco(b, cobBradesco, c240);
    TVORaTitulo& t1 = titulo(b, 1);
    t1.Sacado().CEP = QStringLiteral("01310-100");
    t1.setDataProtesto(t1.Vencimento().addDays(5));
    t1.setDiasDeProtesto(5);
    t1.DataBaixa = t1.Vencimento().addDays(10);
    t1.SeuNumero.clear();
    TVORaTitulo& t2 = tituloCompleto(b, 2);
    // A short CEP is filled with zeros on the left before it is split between its two fields, so
    // 12345 becomes 00012345, that is 00012 and 345.
    t2.Sacado().CEP = QStringLiteral("12345");
    t2.Sacado().Pessoa = pOutras;
    TVORaTitulo& t3 = titulo(b, 3);
    t3.setNossoNumero(QStringLiteral("2")); // digit P
    t3.setDataProtesto(t3.Vencimento().addDays(5));
    t3.setDiasDeProtesto(0); // days cleared: the date goes with them
    // A write-off on the due date is zero days away and is written as code 2 with 000 days,
    // whereas the first title's ten days give code 1 with 010.
    t3.DataBaixa = t3.Vencimento();

    const QStringList l = remessa(b, 240);
    // Two headers, seven segments and two trailers. The assertion stops the test here if the count
    // is wrong, because the lines below are reached by fixed index.
    ASSERT_EQ(l.size(), 2 + 7 + 2);
    const LayoutRegistro& p = TVORaBancoBradesco::LayoutSegmentoP();
    const LayoutRegistro& q = TVORaBancoBradesco::LayoutSegmentoQ();
    const LayoutRegistro& r = TVORaBancoBradesco::LayoutSegmentoR();
    const QString segmentos = QStringLiteral("PQPQRPQ");
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(l[2 + i].at(13), segmentos.at(i));
        EXPECT_EQ(l[2 + i].mid(8, 5).toInt(), i + 1);
        EXPECT_EQ(l[2 + i].mid(15, 2), u"01");
    }
    EXPECT_EQ(l[9].mid(17, 6), u"000009") << "lot trailer: header, 7 segments, trailer";
    EXPECT_EQ(l[10].mid(23, 6), u"000011");
    // File layout version 084 followed by density 06250, the two values the bank class holds as
    // LayoutVersaoArquivo and DensidadeGravacao.
    EXPECT_EQ(l[0].mid(163, 8), u"08406250");
    EXPECT_EQ(l[1].mid(13, 3), u"042");
    EXPECT_EQ(l[0].mid(102, 30).trimmed(), u"BRADESCO");

    // Code and days are joined for the comparison: code 1 with 05 days here. The third title,
    // whose days were set to 0, gives code 3 with 00 instead.
    EXPECT_EQ(QString(p.ler(l[2], "CodigoProtesto") + p.ler(l[2], "DiasProtesto")), u"105");
    EXPECT_EQ(QString(p.ler(l[2], "CodigoBaixa") + p.ler(l[2], "DiasBaixa")), u"1010");
    EXPECT_EQ(p.lerTrim(l[2], "SeuNumero"), u"NF1") << "document number when there is no own number";
    EXPECT_EQ(QString(p.ler(l[2], "Carteira") + p.ler(l[2], "NossoNumero")), u"00900000000001");
    EXPECT_EQ(QString(q.ler(l[3], "CEP") + q.ler(l[3], "SufixoCEP")), u"01310100");
    EXPECT_EQ(q.ler(l[3], "CNPJCPFAvalista"), QString(15, u'0'));
    EXPECT_EQ(QString(q.ler(l[5], "CEP") + q.ler(l[5], "SufixoCEP")), u"00012345");
    EXPECT_EQ(q.ler(l[5], "TipoSacado"), u"1");
    EXPECT_EQ(q.ler(l[5], "CNPJCPFAvalista"), u"000012345678901");
    // The name keeps its capital and small letters in CNAB 240, unlike the texts of the CNAB 400
    // records.
    EXPECT_EQ(q.lerTrim(l[5], "NomeAvalista"), u"Maria Souza");
    // The percentage has two decimals in a fifteen-digit field, so 2% is 200 after the code 2. The
    // second discount on the next line follows the same pattern: type 1 and 300 centavos for 3.00.
    EXPECT_EQ(QString(r.ler(l[6], "CodigoMulta") + r.ler(l[6], "ValorMulta")), u"2000000000000200");
    EXPECT_EQ(QString(r.ler(l[6], "TipoDesconto2") + r.ler(l[6], "ValorDesconto2")), u"1000000000000300");
    EXPECT_EQ(r.ler(l[6], "UsoBanco"), u"00000000");
    EXPECT_EQ(p.ler(l[7], "DigitoNossoNumero"), u"P");
    EXPECT_EQ(QString(p.ler(l[7], "CodigoProtesto") + p.ler(l[7], "DiasProtesto")), u"300") << "a date without days";
    EXPECT_EQ(QString(p.ler(l[7], "CodigoBaixa") + p.ler(l[7], "DiasBaixa")), u"2000");

    // A new file numbers its segments from 1 again.
    const QStringList outra = remessa(b, 240);
    EXPECT_EQ(outra[2].mid(8, 5), u"00001");
    EXPECT_EQ(outra, l);
}

// MoneyPlus writes segment R even for a title without a fine, filling it with zeros. It also
// leaves out data that Bradesco sends for the same title: the guarantor in segment Q and the
// second discount in segment R.
TEST(Bradesco, MoneyPlusCnab240SempreTresSegmentos)
{
    TVORaBoleto b;
    configurarBradesco(b, cobMoneyPlus, c240);
    titulo(b, 1).Sacado().CEP = QStringLiteral("12345");
    TVORaTitulo& t2 = tituloCompleto(b, 2);
    const QStringList l = remessa(b, 240);
    // Two titles of three segments each, so title one is at l[2] to l[4], title two at l[5] to
    // l[7], and the batch trailer at l[8].
    ASSERT_EQ(l.size(), 2 + 6 + 2);
    const LayoutRegistro& q = TVORaBancoBradesco::LayoutSegmentoQ();
    const LayoutRegistro& r = TVORaBancoBradesco::LayoutSegmentoR();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(l[2 + i].left(3), u"274");
        EXPECT_EQ(l[2 + i].at(13), QStringLiteral("PQR").at(i % 3));
        EXPECT_EQ(l[2 + i].mid(8, 5).toInt(), i + 1) << "second title: 4, 5, 6";
    }
    EXPECT_EQ(QString(q.ler(l[3], "CEP") + q.ler(l[3], "SufixoCEP")), u"00012345");
    // The second title does have a guarantor. The fifteen zeros alone show that neither the
    // document nor the name reaches the file.
    EXPECT_EQ(QString(q.ler(l[6], "CNPJCPFAvalista") + q.ler(l[6], "NomeAvalista").trimmed()), QString(15, u'0'));
    EXPECT_EQ(QString(r.ler(l[4], "CodigoMulta") + r.ler(l[4], "ValorMulta")), QString(16, u'0'));
    EXPECT_EQ(QString(r.ler(l[7], "CodigoMulta") + r.ler(l[7], "ValorMulta")), u"2000000000000200");
    EXPECT_EQ(QString(r.ler(l[7], "TipoDesconto2") + r.ler(l[7], "ValorDesconto2")), QString(16, u'0'))
        << "no second discount: " << t2.ValorDesconto2.toStringBR().toStdString();
    // Bradesco fills this field with zeros and MoneyPlus with blanks, although both are read
    // through the same layout.
    EXPECT_EQ(r.ler(l[7], "UsoBanco"), u"        ");
    EXPECT_EQ(l[8].mid(17, 6), u"000008") << "three records per title, header and trailer";
}

// Whole files are compared, so a change of one column anywhere in a record is seen. The content
// comes from configurarBradesco, titulo and tituloCompleto, and changing a value in those helpers
// makes the reference files out of date.
TEST(Bradesco, RemessasDeReferencia)
{
    struct Caso {
        TVORaTipoCobranca tipo;
        TVORaLayoutRemessa layout;
        const char* arquivo;
    };
    const Caso casos[] = {
        {cobBradesco, c400, "bradesco_cnab400.rem"},
        {cobBradesco, c240, "bradesco_cnab240.rem"},
        {cobMoneyPlus, c400, "moneyplus_cnab400.rem"},
        {cobMoneyPlus, c240, "moneyplus_cnab240.rem"},
    };
    for (const Caso& c : casos) {
        TVORaBoleto b;
        configurarBradesco(b, c.tipo, c.layout);
        titulo(b, 1);
        tituloCompleto(b, 2);
        // A write-off request, so the files also hold a title whose operation isn't a
        // registration.
        titulo(b, 3).OcorrenciaOriginal.Tipo = toRemessaBaixar;
        teste::conferirReferencia(remessa(b, c.layout == c240 ? 240 : 400), c.arquivo);
    }
}

TEST(Bradesco, RetornoRealDoBanco)
{
    QFile f(teste::compartilhado(QStringLiteral("fixtures/cnab/CNAB400BRADESCO.RET")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    const QByteArray bytes = f.readAll();
    TVORaBoleto b;
    configurarBradesco(b);
    // The bank's file carries its own company data. With the flag off, a file whose company code
    // differs from the configured one is refused, as the end of IdaEVoltaCnab400 shows.
    b.LeCedenteRetorno = true;
    ASSERT_EQ(teste::lerRetorno(b, bytes), u"<sem erro>");
    EXPECT_EQ(b.DataArquivo, QDate(2015, 5, 15));
    ASSERT_EQ(b.ListadeBoletos.Count(), 6);
    struct Esperado {
        const char* documento;
        const char* nossoNumero;
        const char* digito;
        qint64 centavos;
        int ocorrencia;
    };
    // The rows follow the order of the titles in the file, because the loop pairs them by index.
    // Amounts are in centavos, so 145000 is 1,450.00.
    const Esperado e[] = {
        {"0030", "00000000030", "3", 145000, 2},
        {"1146", "51350000004", "P", 18000, 2},
        {"1142", "51350000007", "4", 72000, 2},
        {"1145", "51350000009", "0", 20000, 2},
        {"1144", "51350000011", "2", 18000, 2},
        {"1053", "50980000002", "8", 20000, 10},
    };
    const QStringList linhas = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    for (int i = 0; i < 6; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        EXPECT_EQ(t.NumeroDocumento.trimmed(), QLatin1StringView(e[i].documento));
        EXPECT_EQ(t.NossoNumero(), QLatin1StringView(e[i].nossoNumero));
        // The wallet isn't set on the titles by this test; 09 has to come from the file.
        EXPECT_EQ(t.Carteira(), u"09");
        // Our digit agrees with the bank's on the numbers the bank gave; the first title's number
        // came with a digit of its own, and the reader keeps what is written, never recomputing.
        EXPECT_EQ(linhas[i + 1].mid(70, 12), QLatin1StringView(e[i].nossoNumero) + QLatin1StringView(e[i].digito));
        // For number 30 the usual sum is 3×3 + 9×7 = 72, remainder 6, digit 5, but the file has 3.
        // That is why the first title is left out of the comparison.
        if (i > 0) {
            EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), QLatin1StringView(e[i].digito)) << e[i].nossoNumero;
        }
        // Raw units are ten-thousandths and the table has centavos, hence the factor of 100. The
        // cost on the line for ValorDespesaCobranca follows the same scale: 16000 is 1.60.
        EXPECT_EQ(t.ValorDocumento(), Currency::fromRaw(e[i].centavos * 100));
        EXPECT_EQ(b.Banco().TipoOCorrenciaToCod(t.OcorrenciaOriginal.Tipo).toInt(), e[i].ocorrencia);
        EXPECT_EQ(t.ValorDespesaCobranca, Currency::fromRaw(i < 5 ? 16000 : 0));
    }
    EXPECT_EQ(b.ListadeBoletos[0].OcorrenciaOriginal.Descricao(), u"02-Entrada Confirmada");
    EXPECT_EQ(b.ListadeBoletos[5].OcorrenciaOriginal.Tipo, toRetornoBaixadoInstAgencia);

    // A code that is not a number names the line and the field, never a bare conversion error.
    QByteArray ruim = bytes;
    const int p = ruim.indexOf("\r\n") + 2 + 108; // line 2, occurrence code
    ruim[p] = 'X';
    // A second object, so that the titles already read into the first can't affect the failing
    // read.
    TVORaBoleto b2;
    configurarBradesco(b2);
    b2.LeCedenteRetorno = true;
    const QString msg = teste::lerRetorno(b2, ruim);
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Linha 2 do arquivo de retorno, campo Ocorrencia (posições 109 a 110)")))
        << msg.toStdString();
}

// The remittance, then the return the bank would send for it: the same titles come back.
TEST(Bradesco, IdaEVoltaCnab400)
{
    for (TVORaTipoCobranca tipo : {cobBradesco, cobMoneyPlus}) {
        TVORaBoleto b;
        configurarBradesco(b, tipo);
        // Own numbers 7, 14, 21 and 28, spaced so that a reader that filled in a running count
        // instead of the file's number would fail.
        for (int n = 1; n <= 4; ++n)
            titulo(b, n * 7);
        // The return has to be built before the reading, as it is made from the titles still in
        // the list. Its reasons are read in pairs of characters: 00, a blank pair, 15 and two more
        // blanks.
        const QByteArray ret = retorno400De(b, "06", "00  15    ");
        struct Copia {
            QString nn, doc;
            Currency valor;
            QDate vencimento;
        };
        // Reading a return replaces the contents of the list: there are still four titles
        // afterwards, not eight. The values sent are therefore copied first, since comparing with
        // the list itself would prove nothing.
        std::vector<Copia> enviados;
        for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
            const TVORaTitulo& t = b.ListadeBoletos[i];
            enviados.push_back({t.NossoNumero(), t.NumeroDocumento, t.ValorDocumento(), t.Vencimento()});
        }
        ASSERT_EQ(teste::lerRetorno(b, ret), u"<sem erro>");
        ASSERT_EQ(b.ListadeBoletos.Count(), 4);
        for (int i = 0; i < 4; ++i) {
            const TVORaTitulo& t = b.ListadeBoletos[i];
            EXPECT_EQ(t.NossoNumero(), enviados[i].nn);
            EXPECT_EQ(t.NumeroDocumento.trimmed(), enviados[i].doc);
            EXPECT_EQ(t.ValorDocumento(), enviados[i].valor);
            EXPECT_EQ(t.ValorRecebido, enviados[i].valor);
            EXPECT_EQ(t.Vencimento(), enviados[i].vencimento);
            EXPECT_EQ(t.DataCredito, QDate(2024, 5, 27));
            EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
            // Blank pairs add no entry, so 15 moves up to index 1 although it stood third in the
            // column. The descriptions keep the same order as the codes.
            EXPECT_EQ(t.MotivoRejeicaoComando, QStringList({QStringLiteral("00"), QStringLiteral("15")}));
            EXPECT_EQ(t.DescricaoMotivoRejeicaoComando.value(1), u"15-Titulo pago com cheque");
        }
        // A file from another company is refused.
        b.Cedente.CodigoCedente = QStringLiteral("999");
        EXPECT_EQ(teste::lerRetorno(b, ret), u"Código da Empresa do arquivo inválido");
    }
}

TEST(Bradesco, IdaEVoltaCnab240)
{
    TVORaBoleto b;
    configurarBradesco(b, cobBradesco, c240);
    titulo(b, 5);
    tituloCompleto(b, 6);
    const QStringList rem = remessa(b, 240);
    const LayoutRegistro& p = TVORaBancoBradesco::LayoutSegmentoP();
    // Segments T and U at the positions the return reader reads.
    QStringList ret;
    // The two headers of the remittance serve for the return, and its two trailers close it below.
    // Only the file header needs a change to make it a return.
    ret.append(rem[0]);
    ret.append(rem[1]);
    int n = 0;
    for (const QString& l : rem) {
        // Type 3 in column 8 marks a segment, and P opens each title, so every title yields one T
        // and one U whatever other segments its remittance had.
        if (l.mid(7, 1) != u"3" || l.at(13) != u'P')
            continue;
        // The eight fixed characters, five of sequence and four of segment and occurrence make 17,
        // and 223 blanks complete the 240. The counter runs on through both segments, so the first
        // title takes 1 and 2, the second 3 and 4.
        QString t = QStringLiteral("23700013") + QStringLiteral("%1").arg(++n, 5, 10, QLatin1Char('0'))
            + QStringLiteral("T 06") + QString(223, u' ');
        // Offsets start at 0, and each replacement must be exactly as long as the stretch it
        // replaces, or the columns after it shift. The wallet is three digits in segment P and two
        // here, hence the last two characters.
        t.replace(38, 2, p.ler(l, "Carteira").right(2).toString());
        t.replace(45, 11, p.ler(l, "NossoNumero").toString());
        t.replace(57, 1, QStringLiteral("1"));
        t.replace(58, 15, p.ler(l, "NumeroDocumento").toString());
        t.replace(73, 8, p.ler(l, "Vencimento").toString());
        t.replace(81, 15, p.ler(l, "Valor").toString());
        t.replace(105, 25, p.ler(l, "SeuNumero").toString());
        t.replace(198, 15, QStringLiteral("000000000000160"));
        t.replace(213, 10, QStringLiteral("0015      "));
        ret.append(t);
        QString u = QStringLiteral("23700013") + QStringLiteral("%1").arg(++n, 5, 10, QLatin1Char('0'))
            + QStringLiteral("U 06") + QString(223, u' ');
        u.replace(77, 15, p.ler(l, "Valor").toString());
        // Two eight-digit dates side by side: the occurrence on 25/05/2024 and the credit on
        // 27/05/2024. Only the second is checked after the reading.
        u.replace(137, 16, QStringLiteral("2505202427052024"));
        ret.append(u);
    }
    ret.append(rem[rem.size() - 2]);
    ret.append(rem.last());
    // Column 143 tells a remittance, 1, from a return, 2.
    ret[0].replace(142, 1, QStringLiteral("2")); // a return file
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 2);
    EXPECT_EQ(b.ListadeBoletos[0].NossoNumero(), u"00000000005");
    EXPECT_EQ(b.ListadeBoletos[1].NossoNumero(), u"00000000006");
    EXPECT_EQ(b.ListadeBoletos[1].Carteira(), u"09");
    EXPECT_EQ(b.ListadeBoletos[1].OcorrenciaOriginal.Tipo, toRetornoLiquidado);
    // The reasons sent were 00 and 15, and only 15 leaves a description in this layout. In CNAB
    // 400 the list also has an entry for 00, so the index of a reason differs between the two.
    EXPECT_EQ(b.ListadeBoletos[1].DescricaoMotivoRejeicaoComando, QStringList({QStringLiteral("15-Titulo pago com cheque")}));
    EXPECT_EQ(b.ListadeBoletos[1].DataCredito, QDate(2024, 5, 27));
    EXPECT_EQ(b.ListadeBoletos[1].ValorRecebido, b.ListadeBoletos[1].ValorDocumento());
}

namespace {

// Cases are written as plain brace lists, so the order of the fields matters: swapping agency and
// account would still compile. Both are given as typed, some shorter than their columns, to test
// the padding as well.
struct CasoCodigo {
    QDate vencimento;
    qint64 centavos;
    const char* nossoNumero;
    const char* agencia;
    const char* conta;
    const char* carteira;
};

// Our bar code and digitable line of each Bradesco title against those a judge prints ("bar
// code;line", a line a case) for the input `entradaDe` writes for each case.
void conferirCodigos(std::initializer_list<CasoCodigo> casos, const QString& script,
                     const std::function<QString(const CasoCodigo&)>& entradaDe)
{
    // The cases go to Node in a single run, one line each, and answers are matched by position
    // alone. The script must print one line for each input line, in the same order.
    QByteArray entrada;
    for (const CasoCodigo& c : casos)
        entrada += (entradaDe(c) + u'\n').toUtf8();
    const QStringList saidas = teste::rodarNode(script, entrada).split(u'\n', Qt::SkipEmptyParts);
    // This guards the indexing of saidas below. A failed ASSERT leaves the function with a plain
    // return, so a helper that uses it has to be void, and the calling test goes on afterwards.
    ASSERT_EQ(saidas.size(), static_cast<qsizetype>(casos.size())) << saidas.join(u'\n').toStdString();
    int i = 0;
    for (const CasoCodigo& c : casos) {
        TVORaBoleto b;
        configurarBradesco(b);
        b.Cedente.setAgencia(QLatin1StringView(c.agencia).toString());
        b.Cedente.setConta(QLatin1StringView(c.conta).toString());
        TVORaTitulo& t = teste::tituloDoCaso(b, c.carteira, c.nossoNumero, c.vencimento, c.centavos);
        // Reading the parts with value() gives an empty text when the judge prints no second
        // field, so a malformed answer fails the comparison instead of reading past the list.
        const QStringList s = saidas[i++].split(u';');
        const QString cb = b.Banco().MontarCodigoBarras(t);
        EXPECT_EQ(cb, s.value(0)) << c.nossoNumero;
        EXPECT_EQ(b.Banco().MontarLinhaDigitavel(cb, &t), s.value(1)) << c.nossoNumero;
    }
}

// Zeros go on the left up to the width, so 61 at width 11 becomes 00000000061. The width is a
// minimum: a longer text comes back whole, not cut.
QString preenchido(const char* s, int largura) { return QStringLiteral("%1").arg(QLatin1StringView(s), largura, QLatin1Char('0')); }

} // namespace

// Bar codes and digitable lines against an independent implementation from the npm registry.
TEST(Bradesco, CodigoDeBarrasConfereComImplementacaoIndependente)
{
    if (!teste::nodeCom("node-boleto"))
        QUOREL_JUIZ_AUSENTE() << "node ou a biblioteca de comparação ausentes";
    // The dates sit around the end of the four-digit factor: 21/02/2025 is 9999 and the next day
    // starts again at 1000. The other values go to extremes too, from one centavo to a own number
    // of eleven nines, and an agency and account of a single digit.
    conferirCodigos({{QDate(2000, 7, 3), 10000, "2", "1234", "0012345", "09"},
                     {QDate(2025, 2, 21), 1, "51350000004", "1467", "19669", "09"},
                     {QDate(2025, 2, 22), 99999999, "99999999999", "9999", "9999999", "19"},
                     {QDate(2031, 12, 31), 4567890, "7", "1", "1", "26"}},
                    QStringLiteral("par_boleto.js"), [](const CasoCodigo& c) {
                        // Numbers go out just as typed, without padding, so the judge does its own
                        // filling, and the bank's name comes first on the line. The date is in ISO
                        // form, year first.
                        return QStringLiteral("bradesco;%1;%2;%3;%4;%5;%6")
                            .arg(c.vencimento.toString(Qt::ISODate))
                            .arg(c.centavos)
                            .arg(QLatin1StringView(c.nossoNumero), QLatin1StringView(c.agencia),
                                 QLatin1StringView(c.conta), QLatin1StringView(c.carteira));
                    });
}

// The free field, bar code and line against a second independent implementation (it takes due
// dates up to 2023 only, and writes the due-date factor without padding, so from 03/07/2000).
TEST(Bradesco, CodigoDeBarrasConfereComSegundaImplementacao)
{
    if (!teste::nodeCom("gerar-boletos"))
        QUOREL_JUIZ_AUSENTE() << "node ou a segunda biblioteca de comparação ausentes";
    // The third case puts 9999999999 centavos in the code, the largest amount its ten digits can
    // hold, on the last day this judge accepts.
    conferirCodigos({{QDate(2000, 7, 3), 10000, "2", "1234", "0012345", "09"},
                     {QDate(2019, 4, 2), 11000, "61", "101", "326446", "09"},
                     {QDate(2023, 12, 31), 9999999999, "99999999999", "9999", "9999999", "19"},
                     {QDate(2010, 1, 5), 1, "51350000004", "1467", "19669", "26"}},
                    QStringLiteral("gerar_boleto.js"), [](const CasoCodigo& c) {
                        // Unlike the other judge, this one is given the number, agency and account
                        // already filled to 11, 4 and 7 digits, and the date with the month first.
                        // The comparison here therefore doesn't test the padding on the judge's
                        // side.
                        return QStringLiteral("%1;%2;%3;%4;%5;%6")
                            .arg(c.vencimento.toString(QStringLiteral("MM-dd-yyyy")))
                            .arg(c.centavos)
                            .arg(preenchido(c.nossoNumero, 11), preenchido(c.agencia, 4), preenchido(c.conta, 7),
                                 QLatin1StringView(c.carteira));
                    });
}

// Our reading of Bradesco CNAB 400 returns (the real one and one built from our remittance)
// against the independent implementation's reader.
TEST(Bradesco, RetornoConfereComImplementacaoIndependente)
{
    if (!teste::nodeCom("node-boleto"))
        QUOREL_JUIZ_AUSENTE() << "node ou a biblioteca de comparação ausentes";
    // The script reads the return from standard input as Latin-1, which keeps one character per
    // byte, and prints number, value, occurrence and amount paid for each title, in that order.
    // The s.value() indexes below rely on it.
    const QString script = QStringLiteral(
        "const r = require('node-boleto').EdiParser.parse('bradesco', require('fs').readFileSync(0, 'latin1'));"
        "for (const t of r.boletos) console.log([t.nosso_numero, t.valor, t.codigo_ocorrencia, t.valor_pago].join(';'))");
    QFile f(teste::compartilhado(QStringLiteral("fixtures/cnab/CNAB400BRADESCO.RET")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TVORaBoleto proprio;
    configurarBradesco(proprio);
    for (int n = 1; n <= 3; ++n)
        titulo(proprio, 1000 + n);
    // The real file brings the bank's own data, and the built one brings titles 1001 to 1003 with
    // occurrence 06. Both readers get exactly the same bytes.
    const QByteArray arquivos[] = {f.readAll(), retorno400De(proprio, "06")};
    for (const QByteArray& arquivo : arquivos) {
        TVORaBoleto b;
        configurarBradesco(b);
        b.LeCedenteRetorno = true;
        ASSERT_EQ(teste::lerRetorno(b, arquivo), u"<sem erro>");
        const QStringList saidas = teste::rodarNode(script, arquivo).split(u'\n', Qt::SkipEmptyParts);
        // An equal count is needed before the titles are paired by index, and it also shows that
        // neither reader skipped or added one.
        ASSERT_EQ(saidas.size(), b.ListadeBoletos.Count()) << saidas.join(u'\n').toStdString();
        for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
            const TVORaTitulo& t = b.ListadeBoletos[i];
            const QStringList s = saidas[i].split(u';');
            // Numbers are compared as integers, so leading zeros kept by one reader and dropped by
            // the other don't matter. Amounts are divided by 100 to go from raw ten-thousandths to
            // centavos.
            EXPECT_EQ(paraInteiro(t.NossoNumero()), s.value(0).toLongLong()) << saidas[i].toStdString();
            EXPECT_EQ(t.ValorDocumento().raw() / 100, s.value(1).toLongLong());
            EXPECT_EQ(b.Banco().TipoOCorrenciaToCod(t.OcorrenciaOriginal.Tipo), s.value(2));
            EXPECT_EQ(t.ValorRecebido.raw() / 100, s.value(3).toLongLong());
        }
    }
}

namespace {

using teste::campo;
// Text that isn't a number gives 0, so a blank column can't be told from a zero one here. Where
// that matters, compare the text from campo instead.
qint64 numero(const QJsonObject& o, const char* nome) { return campo(o, nome).toLongLong(); }
// Trimming and upper-casing both sides hides padding and the bank's change of case, leaving only
// the content and its position to be compared.
QString texto(const QJsonObject& o, const char* nome) { return campo(o, nome).trimmed().toUpper(); }

} // namespace

// The CNAB 400 remittance of Bradesco (and MoneyPlus, which writes Bradesco's records) cut by an
// independent collection of layout tables: the values each title carries stand where it puts them.
TEST(Bradesco, Remessa400ConfereComTabelasIndependentes)
{
    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    for (const TVORaTipoCobranca tipo : {cobBradesco, cobMoneyPlus}) {
        TVORaBoleto b;
        configurarBradesco(b, tipo, c400);
        titulo(b, 1);
        tituloCompleto(b, 2);
        titulo(b, 3).OcorrenciaOriginal.Tipo = toRemessaBaixar;
        const QStringList l = remessa(b, 400);
        SCOPED_TRACE(b.Banco().Nome().toStdString());
        // The messages record (type 2) has no table there. The bank's own-number digit may be "P".
        const auto campos = teste::camposPelasTabelas(l, [](const QString& linha) {
            switch (linha.at(0).unicode()) {
            case u'0': return QStringLiteral("cnab400/237/remessa/header_arquivo");
            case u'1': return QStringLiteral("cnab400/237/remessa/detalhe");
            case u'9': return QStringLiteral("cnab400/237/remessa/trailer_arquivo");
            default: return QString();
            }
        },
                                                      {QStringLiteral("digito_nosso_numero")});

        const QJsonObject& h = campos.front();
        EXPECT_EQ(numero(h, "codigo_banco"), b.Banco().Numero());
        EXPECT_EQ(campo(h, "literal_remessa"), u"REMESSA");
        EXPECT_EQ(texto(h, "literal_servico"), u"COBRANCA");
        EXPECT_EQ(numero(h, "codigo_cedente"), 4540691);
        // The expected name is wrapped in a small object so that it goes through the same trimming
        // and upper-casing as the one cut from the file.
        EXPECT_EQ(texto(h, "razao_social"), texto(QJsonObject {{"n", b.Cedente.Nome}}, "n"));
        EXPECT_EQ(campo(h, "data_geracao"), u"240524");
        EXPECT_EQ(campo(h, "numero_aviso_bancario"), u"MX");
        EXPECT_EQ(numero(h, "sequencial_remessa"), 7);
        // The trailer's sequence number is the number of lines in the file, message record
        // included.
        EXPECT_EQ(numero(campos.back(), "numero_sequencial"), l.size());

        int n = 0;
        for (int i = 0; i < l.size(); ++i) {
            if (!l[i].startsWith(u'1'))
                continue;
            // The index moves on as the title is fetched, so in the rest of the loop n is the
            // title's number counted from 1: n == 2 is the complete title and n == 3 the
            // write-off.
            const TVORaTitulo& t = b.ListadeBoletos[n++];
            const QJsonObject& d = campos[static_cast<std::size_t>(i)];
            SCOPED_TRACE(t.NumeroDocumento.toStdString());
            EXPECT_EQ(numero(d, "numero_carteira"), 9);
            EXPECT_EQ(numero(d, "agencia"), 1234);
            EXPECT_EQ(campo(d, "conta") + campo(d, "conta_dv"), u"00123456");
            EXPECT_EQ(texto(d, "uso_empresa"), t.SeuNumero);
            EXPECT_EQ(numero(d, "nosso_numero"), t.NossoNumero().toLongLong());
            // The third title asks for a write-off, code 02, while the other two are
            // registrations, code 01.
            EXPECT_EQ(campo(d, "codigo_ocorrencia"), n == 3 ? u"02" : u"01");
            EXPECT_EQ(texto(d, "numero_documento"), t.NumeroDocumento);
            EXPECT_EQ(campo(d, "vencimento"), t.Vencimento().toString(QStringLiteral("ddMMyy")));
            EXPECT_EQ(numero(d, "valor_titulo"), t.ValorDocumento().raw() / 100);
            EXPECT_EQ(campo(d, "data_emissao"), u"200524");
            EXPECT_EQ(campo(d, "sacado_codigo_inscricao"), u"01");
            EXPECT_EQ(numero(d, "sacado_numero_inscricao"), 90483926086);
            EXPECT_EQ(texto(d, "nome"), t.Sacado().NomeSacado.toUpper());
            EXPECT_EQ(campo(d, "cep"), u"80010000");
            EXPECT_EQ(numero(d, "numero_sequencial"), i + 1);
            if (n == 2) { // the title with fine, interest and discount
                EXPECT_EQ(campo(d, "multa") + campo(d, "valor_multa"), u"20200");
                // The 0.33 a day set in tituloCompleto, in centavos. The discount of 5.00 below
                // becomes 500 in the same way.
                EXPECT_EQ(numero(d, "juros_um_dia"), 33);
                EXPECT_EQ(campo(d, "desconto_ate"), t.Vencimento().addDays(-5).toString(QStringLiteral("ddMMyy")));
                EXPECT_EQ(numero(d, "valor_desconto"), 500);
            }
        }
        // Without this count, a file with no type 1 records would skip the loop's checks and still
        // pass.
        EXPECT_EQ(n, 3);
    }
}

// Bradesco's CNAB 240 remittance cut by the independent collection's generic 240 tables: the
// fields where the bank keeps the common layout.
TEST(Bradesco, Remessa240ConfereComTabelasGenericas)
{
    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    TVORaBoleto b;
    configurarBradesco(b, cobBradesco, c240);
    titulo(b, 1);
    tituloCompleto(b, 2);
    const QStringList l = remessa(b, 240);
    const auto campos = teste::camposPelasTabelas(l, [](const QString& linha) {
        // Column 8 gives the kind of record. A segment, type 3, leaves the switch and gets its
        // table from the letter in column 14, so a segment other than P, Q or R has no table.
        switch (linha.at(7).unicode()) {
        case u'0': return QStringLiteral("cnab240/generic/header_arquivo");
        case u'1': return QStringLiteral("cnab240/generic/header_lote");
        case u'5': return QStringLiteral("cnab240/generic/trailer_lote");
        case u'9': return QStringLiteral("cnab240/generic/trailer_arquivo");
        default: break;
        }
        const QChar s = linha.at(13);
        return s == u'P' || s == u'Q' || s == u'R' ? QStringLiteral("cnab240/generic/remessa/detalhe_segmento_") + s.toLower()
                                                   : QString();
    },
                                                  // The bank's own-number digit may be "P"; it leaves blank the agency-and-account digit, and the
                                                  // entry form, which a collection batch does not have.
                                                  {QStringLiteral("nosso_numero"), QStringLiteral("agencia_mais_cedente_dv"), QStringLiteral("forma_lancamento")});

    const QJsonObject& ha = campos.front();
    EXPECT_EQ(campo(ha, "codigo_inscricao") + campo(ha, "numero_inscricao"), u"206157250000116");
    EXPECT_EQ(numero(ha, "agencia"), 1234);
    EXPECT_EQ(campo(ha, "agencia_dv"), u"5");
    EXPECT_EQ(campo(ha, "codigo_remessa_retorno"), u"1");
    EXPECT_EQ(campo(ha, "data_geracao") + campo(ha, "hora_geracao"), u"24052024101112");
    EXPECT_EQ(numero(ha, "numero_sequencial_arquivo"), 7);
    // The expected version is taken from the bank class, so what is tested is its position in the
    // header; its value is fixed in the first test.
    EXPECT_EQ(numero(ha, "versao_layout_arquivo"), b.Banco().BancoClass().LayoutVersaoArquivo);
    EXPECT_EQ(numero(ha, "densidade_gravacao_arquivo"), 6250);
    const QJsonObject& hl = campos[1];
    EXPECT_EQ(campo(hl, "tipo_operacao") + campo(hl, "tipo_servico"), u"R01");
    EXPECT_EQ(numero(hl, "versao_layout_lote"), b.Banco().BancoClass().LayoutVersaoLote);
    EXPECT_EQ(campo(hl, "numero_inscricao"), u"006157250000116");
    EXPECT_EQ(numero(hl, "numero_sequencial_arquivo"), 7);
    EXPECT_EQ(campo(hl, "data_geracao"), u"24052024");

    // The second counter takes in the batch header, the segments and the batch trailer, the same
    // records the trailer's total has to count.
    int titulos = 0, registrosDoLote = 0;
    for (int i = 0; i < l.size(); ++i) {
        const QJsonObject& c = campos[static_cast<std::size_t>(i)];
        EXPECT_EQ(numero(c, "codigo_banco"), 237) << i + 1;
        const QChar tipo = l[i].at(7);
        if (tipo != u'0' && tipo != u'9') {
            ++registrosDoLote;
            EXPECT_EQ(campo(c, "lote_servico"), u"0001") << i + 1;
        }
        if (tipo != u'3')
            continue;
        // The batch header has been counted already, so the first segment brings the counter to 2
        // and must carry number 1.
        EXPECT_EQ(numero(c, "numero_sequencial_lote"), registrosDoLote - 1) << i + 1;
        EXPECT_EQ(campo(c, "codigo_ocorrencia"), u"01");
        const QString segmento = campo(c, "codigo_segmento");
        if (segmento == u"P") {
            // Segment P opens a title and moves the index on. The Q that follows belongs to the
            // same title and looks it up with titulos - 1, which needs a P before it.
            const TVORaTitulo& t = b.ListadeBoletos[titulos++];
            SCOPED_TRACE(t.NumeroDocumento.toStdString());
            EXPECT_EQ(numero(c, "agencia"), 1234);
            EXPECT_EQ(texto(c, "numero_documento"), t.NumeroDocumento);
            EXPECT_EQ(campo(c, "vencimento"), t.Vencimento().toString(QStringLiteral("ddMMyyyy")));
            EXPECT_EQ(numero(c, "valor_titulo"), t.ValorDocumento().raw() / 100);
            EXPECT_EQ(campo(c, "data_emissao"), u"20052024");
            EXPECT_EQ(campo(c, "codigo_moeda"), u"09");
        } else if (segmento == u"Q") {
            const TVORaTitulo& t = b.ListadeBoletos[titulos - 1];
            EXPECT_EQ(campo(c, "sacado_codigo_inscricao") + campo(c, "sacado_numero_inscricao"), u"1000090483926086");
            EXPECT_EQ(texto(c, "nome"), t.Sacado().NomeSacado.toUpper());
            EXPECT_EQ(texto(c, "bairro"), u"CENTRO");
            EXPECT_EQ(campo(c, "cep"), u"80010000");
            EXPECT_EQ(texto(c, "cidade"), u"CURITIBA");
            EXPECT_EQ(campo(c, "estado"), u"PR");
        } else if (segmento == u"R") {
            // Only the complete title produces an R for this bank, so its fine of 2% can be
            // expected without looking at which title it is.
            EXPECT_EQ(campo(c, "codigo_multa"), u"2");
            EXPECT_EQ(numero(c, "valor_multa"), 200);
        }
    }
    EXPECT_EQ(titulos, 2);
    // The batch trailer is the last line but one. With PQ and PQR the batch has 7 records, and the
    // file trailer counts 9, its own header and itself included.
    const QJsonObject& tl = campos[static_cast<std::size_t>(l.size() - 2)];
    EXPECT_EQ(numero(tl, "qtde_registro_lote"), registrosDoLote);
    const QJsonObject& ta = campos.back();
    EXPECT_EQ(numero(ta, "qtde_lotes"), 1);
    EXPECT_EQ(numero(ta, "qtde_registros"), l.size());
}
