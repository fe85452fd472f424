/*
 * Checks the CNAB 400 files and slip codes of three banks: Bic, Daycoval and Rendimento. Each has
 * a function that fills the payee; the tests add titles, compare our number and bar code, then
 * generate the remittance and check single columns before comparing the lines with a reference.
 * Returns are written by hand or derived from the remitted lines, and read into the same
 * TVORaBoleto. The reading replaces its titles, so whatever a test needs from the remitted ones
 * must be taken first. Altered payees, titles or headers must end in a named refusal.
 */
#include "finance/banks/bancobic.h"
#include "finance/banks/bancodaycoval.h"
#include "finance/banks/bancorendimento.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "testsupport/juizes.h"
#include "apoio_correspondentes.h"

#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::bancos;
using teste::brancos;
using teste::em;
using teste::gravarEm;
using teste::mensagemDe;
using teste::remessaRecusada;

namespace {

// The modality and the payee code are part of our number, and the transmission code goes to the
// header, where its length matters: five characters are refused below. The reference returned
// belongs to b.
TVORaCedente& configurarBic(TVORaBoleto& b)
{
    TVORaCedente& c = teste::configurarCedente(b, cobBicBanco, "1234", "5", "1234567", "8");
    c.CodigoCedente = QStringLiteral("123");
    c.Modalidade = QStringLiteral("045");
    c.CodigoTransmissao = QStringLiteral("1234567890");
    b.LayoutRemessa = c400;
    return c;
}

// Operacao fills seven digits of the free field. CodigoCedente goes to position 27 of the header,
// and a return must bring the same code back.
TVORaCedente& configurarDaycoval(TVORaBoleto& b)
{
    TVORaCedente& c = teste::configurarCedente(b, cobDaycoval, "0001", "9", "1234567", "8");
    c.CodigoCedente = QStringLiteral("7766554433");
    c.Operacao = QStringLiteral("1234567");
    b.LayoutRemessa = c400;
    return c;
}

TVORaCedente& configurarRendimento(TVORaBoleto& b)
{
    TVORaCedente& c = teste::configurarCedente(b, cobBancoRendimento, "1234", "5", "1234567", "8");
    c.CodigoCedente = QStringLiteral("889900");
    b.LayoutRemessa = c400;
    return c;
}

// The independent layout tables need both Node packages; with either missing the comparison cannot
// run.
bool juizDeTabelas()
{
    return teste::nodeCom("@banco-br/cnab_yaml") && teste::nodeCom("js-yaml");
}

} // namespace

// Seven titles give two records each, so title n has its detail at index 2n - 1 of the remittance
// and its second record right after it.
TEST(Bic, SlipDigitosERemessa)
{
    TVORaBoleto b;
    configurarBic(b);
    TVORaTitulo& t1 = teste::novoTitulo(b, 1, QStringLiteral("09"));
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t1), u"09/45123000001-" + b.Banco().CalcularDigitoVerificador(t1));
    // Free field of 25 digits: agency 1234, wallet 09, our number 45123000001, account 1234567 and
    // a zero. Our number joins modality 45, payee code 123 and six digits of the title's number.
    EXPECT_EQ(b.Banco().MontarCodigoBarras(t1).mid(19), u"1234094512300000112345670");
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t1), u"1234-5/1234567-8");
    for (int n = 2; n <= 7; ++n)
        teste::novoTitulo(b, n * 17, QStringLiteral("09"));
    teste::validarCodigosDosTitulos(b, QStringLiteral("237"));
    auto& bic = dynamic_cast<TVORaBancoBic&>(b.Banco().BancoClass());
    // Modality and our number weighed 2 to 9: 045000001 sums 2 + 40 + 36 = 78, remainder 1, digit 0.
    EXPECT_EQ(bic.CalcularDigitoVerificadorArquivo(t1), u"0");

    // t1 is used again after six more titles were created, so this relies on the list keeping its
    // references valid.
    t1.setVencimento(QDate(2024, 12, 31));
    t1.setDataProtesto(t1.Vencimento().addDays(5));
    t1.Sacado().setAvalista(QStringLiteral("Moinho Sul 06.157.250/0001-16"));
    t1.DataDesconto = QDate(1999, 12, 31);
    t1.PercentualMulta = 2;
    TVORaTitulo& t2 = b.ListadeBoletos[1];
    t2.OcorrenciaOriginal.Tipo = toRemessaOutrasOcorrencias;
    t2.DataDesconto = QDate(2000, 1, 1);
    TVORaTitulo& t3 = b.ListadeBoletos[2];
    t3.Instrucao1 = QStringLiteral("6");
    const QStringList l = teste::linhasDaRemessa(b, 400, 3);
    ASSERT_EQ(l.size(), 2 + 2 * 7);
    EXPECT_EQ(em(l[0], 1, 46), u"01REMESSA02COBRANCA       1234567890       045");
    // The header says bank 320, although the bar codes above and the refusal message below use
    // 237. The last seven positions are the remittance number.
    EXPECT_EQ(em(l[0], 77, 39), u"320BICBANCO       24052401600BPI0000003");
    EXPECT_EQ(em(l[1], 108, 1), u"4");
    // Six digits of the number and the digit of CalcularDigitoVerificadorArquivo, which is not the
    // one printed on the slip.
    EXPECT_EQ(em(l[1], 64, 7), u"0000010");
    EXPECT_EQ(em(l[1], 157, 4) + em(l[1], 392, 2), u"070005");
    EXPECT_EQ(em(l[3], 157, 4) + em(l[3], 392, 2), u"9999  ");
    EXPECT_EQ(em(l[5], 157, 4), u"0600");
    // The due date is 31/12/2024 and the file has 010125, the day after, so the step over the year
    // end is covered.
    EXPECT_EQ(em(l[1], 353, 7), u"2010125");
    // The discount date 31/12/1999 is written as zeros and 01/01/2000 as a date: the two sides of
    // the limit.
    EXPECT_EQ(em(l[1], 174, 6) + em(l[3], 174, 6), u"000000010100");
    // The guarantor's registration is picked out of the free text and padded to 15 digits after
    // the type 02.
    EXPECT_EQ(em(l[2], 148, 17), u"02006157250000116");
    EXPECT_EQ(em(l[4], 148, 2), u"  ");
    QStringList seq;
    for (const QString& x : l)
        seq << x.right(6);
    EXPECT_EQ(seq.mid(0, 6).join(u','), u"000001,000002,000003,000004,000005,000006");
    EXPECT_EQ(seq.last().toInt(), l.size());
    teste::conferirReferencia(l, "bic400.rem");

    if (juizDeTabelas()) {
        // The function names the table for a line; an empty name leaves the line out. Here just
        // the trailer is judged, against the number of records.
        const auto campos = teste::campos(l, [](const QString& linha) {
            return linha.startsWith(u'9') ? QStringLiteral("cnab400/generic/remessa/trailer_arquivo") : QString();
        });
        EXPECT_EQ(teste::campo(campos.back(), "numero_sequencial").toInt(), l.size());
    }

    // A wallet the bank has no code for, or a transmission code of another length, would shift the
    // detail: refused by name. CNAB 240 is not the bank's.
    teste::conferirMudancasRecusadas([](TVORaBoleto& x) { configurarBic(x); },
                                     {
                                         {[](TVORaBoleto& x) { x.ListadeBoletos[0].setCarteira(QStringLiteral("17")); }, "carteira (posição 108) \"17\""},
                                         {[](TVORaBoleto& x) { x.Cedente.CodigoTransmissao = QStringLiteral("12345"); }, "\"12345\" tem 5 caracteres"},
                                         {[](TVORaBoleto& x) { x.LayoutRemessa = c240; }, "CNAB 240 não implementado para o banco Bradesco (237)."},
                                     });
}

TEST(Bic, TabelasERetornoPeloLeitorGenerico)
{
    TVORaBoleto b;
    configurarBic(b);
    teste::conferirOcorrencias(b, "correspondentes", "Bic.TabelasERetornoPeloLeitorGenerico");
    teste::conferirMotivos(b, "correspondentes", "Bic.TabelasERetornoPeloLeitorGenerico");
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(19), toRemessaCancelarInstrucaoProtesto);

    // The payee gets the same code as the header below, there padded with zeros to 20 positions.
    b.Cedente.CodigoCedente = QStringLiteral("4455");
    QStringList ret {teste::linhaCom(400, {{1, QStringLiteral("02RETORNO01COBRANCA")}, {27, padEsquerda(QStringLiteral("4455"), 20)}, {77, QStringLiteral("237")}, {95, QStringLiteral("150624")}})};
    // A refused registration by position: payee registration from 2, our number at 71, occurrence
    // 03 and its date at 109, reason 48 at 319. That reason must come out as its text.
    ret << teste::linhaCom(400, {{1, QStringLiteral("10206157250000116")}, {26, QStringLiteral("12341234567")}, {71, QStringLiteral("000001")}, {109, QStringLiteral("03140624")}, {319, QStringLiteral("48")}});
    teste::fecharRetorno400(ret);
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 1);
    EXPECT_EQ(b.ListadeBoletos[0].OcorrenciaOriginal.Tipo, toRetornoRegistroRecusado);
    EXPECT_EQ(b.ListadeBoletos[0].NossoNumero(), u"000001");
    EXPECT_EQ(b.ListadeBoletos[0].DescricaoMotivoRejeicaoComando, QStringList {QStringLiteral("CEP invalido")});
}

TEST(Daycoval, DigitoNomeDoArquivoENotasFiscais)
{
    TVORaBoleto b;
    configurarDaycoval(b);
    TVORaTitulo& t = teste::novoTitulo(b, 12345, QStringLiteral("112"));
    // Wallet 112: wallet and our number only. 1120000012345 weighed 2,1 from the right sums 22.
    EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), u"8");
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"112/0000012345-8");
    t.setCarteira(QStringLiteral("101"));
    // Wallet 101: agency 0001 first; 00011010000012345 sums 20.
    EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), u"0");
    // Agency 0001, wallet 101, operation 1234567, our number in ten digits and its check digit 0
    // make up the 25 positions.
    EXPECT_EQ(b.Banco().MontarCodigoBarras(t).mid(19), u"0001101123456700000123450");
    for (int n = 2; n <= 7; ++n)
        teste::novoTitulo(b, n * 19, QStringLiteral("112"));
    teste::validarCodigosDosTitulos(b, QStringLiteral("707"));

    QTemporaryDir dir;
    b.DirArqRemessa = dir.path();
    // A fixed date makes the name predictable: prefix 2HQ, day 15, month 03 and a counter. The
    // counter takes the first number with no file in the folder, hence 3 once 1 and 2 exist.
    // Another prefix starts again at 1.
    b.DataHoraGeracao = QDateTime(QDate(2024, 3, 15), QTime(9, 0));
    auto& d = b.Banco().BancoClass();
    EXPECT_EQ(d.CalcularNomeArquivoRemessa(), dir.path() + u"/2HQ15031.txt");
    for (const char* existente : {"/2HQ15031.txt", "/2HQ15032.txt"}) {
        QFile f(dir.path() + QLatin1StringView(existente));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(d.CalcularNomeArquivoRemessa(), dir.path() + u"/2HQ15033.txt");
    b.PrefixArqRemessa = QStringLiteral("CB");
    EXPECT_EQ(d.CalcularNomeArquivoRemessa(), dir.path() + u"/CB15031.txt");
}

// Title 1 has four invoices, title 2 has two and title 3 none: header, three details, three
// invoice records and the trailer are the eight lines.
TEST(Daycoval, RemessaComNotasRetornoERecusas)
{
    TVORaBoleto b;
    configurarDaycoval(b);
    TVORaTitulo& t1 = teste::novoTitulo(b, 12345678, QStringLiteral("112"));
    for (int k = 1; k <= 4; ++k) {
        TVORaDadosNFe& n = t1.CriarNFeNaLista();
        n.NumNFe = QString::number(1000 + k);
        n.ValorNFe = Currency::fromInt(100 * k);
        n.EmissaoNFe = QDate(2024, 5, k);
        // QString::arg takes two digits for a marker, so %11 is replaced here and not %1. The key
        // is 32 digits, the 4 of the invoice number and the remaining 23456789: 44 in all, the
        // width of the field at position 38.
        n.ChaveNFe = QStringLiteral("41240506157250000116550010000000%1123456789").arg(1000 + k);
    }
    TVORaTitulo& t2 = teste::novoTitulo(b, 2, QStringLiteral("112"));
    for (int k = 1; k <= 2; ++k)
        t2.CriarNFeNaLista().NumNFe = QString::number(2000 + k);
    TVORaTitulo& t3 = teste::novoTitulo(b, 3, QStringLiteral("112"));
    t3.NumeroDocumento.clear();
    const QStringList l = teste::linhasDaRemessa(b, 400, 1);
    ASSERT_EQ(l.size(), 8);
    EXPECT_EQ(em(l[0], 27, 20), u"7766554433          ");
    EXPECT_EQ(em(l[0], 77, 18), u"707BANCO DAYCOVAL ");
    EXPECT_EQ(em(l[1], 63, 8) + em(l[1], 71, 13) + em(l[1], 108, 1), u"12345678" + brancos(13) + u"6");
    // Every invoice goes, three to a record: four give two records, two give one.
    ASSERT_TRUE(l[2].startsWith(u"41001 ") && l[3].startsWith(u"41004 ") && l[5].startsWith(u"42001 "));
    EXPECT_EQ(em(l[2], 82, 15).trimmed() + u',' + em(l[2], 162, 15).trimmed(), u"1002,1003");
    EXPECT_EQ(em(l[2], 17, 13) + em(l[2], 30, 8), u"000000001000001052024");
    EXPECT_EQ(em(l[2], 38, 44), t1.ListaDadosNFe()[0].ChaveNFe);
    EXPECT_EQ(em(l[3], 82, 80), brancos(80));
    // With NumeroDocumento cleared, the detail falls back on SeuNumero.
    EXPECT_EQ(em(l[6], 111, 10).trimmed(), t3.SeuNumero);
    for (int i = 0; i < l.size(); ++i)
        EXPECT_EQ(l[i].right(6).toInt(), i + 1);
    teste::conferirReferencia(l, "daycoval400.rem");

    b.Banco().setLayoutVersaoLote(4);
    // Layout version 4 moves our number: it now fills the 13 positions at 71 that were blank
    // before, and the code at 108 changes from 6 to 4. l keeps the earlier lines, and the return
    // below is built from them.
    const QStringList v4 = teste::linhasDaRemessa(b, 400, 1);
    EXPECT_EQ(em(v4[1], 71, 13) + em(v4[1], 108, 1), u"00000123456784");

    if (juizDeTabelas()) {
        const auto campos = teste::campos(l, [](const QString& linha) {
            return linha.startsWith(u'1') ? QStringLiteral("cnab400/generic/remessa/detalhe") : QString();
        },
                                          {QStringLiteral("agencia"), QStringLiteral("zeros01"), QStringLiteral("conta"), QStringLiteral("conta_dv"), QStringLiteral("codigo_instrucao"), QStringLiteral("qtde_moeda"), QStringLiteral("numero_carteira"), QStringLiteral("especie"), QStringLiteral("data_mora")});
        EXPECT_EQ(teste::campo(campos[1], "vencimento"), data6(t1.Vencimento()));
        EXPECT_EQ(teste::campo(campos[1], "valor_titulo").toLongLong(), t1.ValorDocumento().raw() / 100);
        EXPECT_EQ(teste::campo(campos[1], "codigo_banco"), u"707");
        EXPECT_EQ(teste::campo(campos[1], "cep"), u"80010000");
    } else {
        // Missing tools fail the test here instead of passing over the comparison.
        ADD_FAILURE() << "node ou as tabelas de leiaute independentes ausentes";
    }

    QStringList ret = teste::retornoDaFamilia(l, "707", padEsquerda(b.Cedente.CodigoCedente, 20), "06", 10, 378, QStringLiteral("  "));
    for (int i = 1; i <= 3; ++i)
        gravarEm(ret[i], 63, b.ListadeBoletos[i - 1].NossoNumero());
    gravarEm(ret[2], 378, QStringLiteral("14"));
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 3);
    EXPECT_EQ(b.ListadeBoletos[0].NossoNumero(), u"0012345678");
    EXPECT_EQ(b.ListadeBoletos[0].OcorrenciaOriginal.Tipo, toRetornoLiquidado);
    EXPECT_TRUE(b.ListadeBoletos[0].MotivoRejeicaoComando.isEmpty()) << "a blank reason is none";
    EXPECT_EQ(b.ListadeBoletos[1].MotivoRejeicaoComando, QStringList {QStringLiteral("14")});
    EXPECT_EQ(b.NumeroArquivo, 42);
    teste::conferirOcorrencias(b, "correspondentes", "Daycoval.RemessaComNotasRetornoERecusas");

    b.NomeArqRetorno = QStringLiteral("D.RET");
    QStringList outro = ret;
    gravarEm(outro[0], 77, QStringLiteral("237"));
    EXPECT_EQ(mensagemDe([&] { b.Banco().BancoClass().LerRetorno400(outro); }), u"D.RET não é um arquivo de retorno do Banco Daycoval");
    QStringList empresa = ret;
    gravarEm(empresa[0], 27, padEsquerda(QStringLiteral("1"), 20));
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(empresa)), u"Código da Empresa do arquivo inválido.");
    // With the payee taken from the file, the wrong company code is no longer what stops the
    // reading. The registration number altered in the first detail is, and the message names it.
    b.LeCedenteRetorno = true;
    gravarEm(empresa[1], 4, QStringLiteral("11111111111111"));
    EXPECT_TRUE(teste::lerRetorno(b, teste::arquivoDe(empresa)).contains(u"CNPJ"));

    TVORaBoleto x;
    configurarDaycoval(x);
    teste::novoTitulo(x, 1, QStringLiteral("112"));
    x.LayoutRemessa = c240;
    EXPECT_EQ(remessaRecusada(x), u"CNAB 240 não implementado para o banco Banco Daycoval (707).");
}

// Only the title with three message lines needs an extra record: header, eight details, that
// record and the trailer make eleven lines. Title 1 is at index 1, its messages at 2 and title 2
// at 3.
TEST(Rendimento, SlipRemessaERetorno)
{
    TVORaBoleto b;
    configurarRendimento(b);
    TVORaTitulo& t1 = teste::novoTitulo(b, 1, QStringLiteral("09"));
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t1), u"09/00000000001-" + b.Banco().CalcularDigitoVerificador(t1));
    EXPECT_EQ(b.Banco().MontarCodigoBarras(t1).mid(19), u"1234090000000000112345670");
    t1.setValorDocumento(Currency::fromInt(200));
    t1.PercentualMulta = 4;
    t1.MultaValorFixo = true;
    t1.Mensagem = {QStringLiteral("Primeira"), QStringLiteral("Segunda"), QStringLiteral("Terceira")};
    t1.setDataProtesto(t1.Vencimento().addDays(12));
    TVORaTitulo& t2 = teste::novoTitulo(b, 2, QStringLiteral("09"));
    t2.PercentualMulta = 2;
    t2.Mensagem = {QStringLiteral("Só uma")};
    t2.EspecieDoc = QStringLiteral("OU");
    TVORaTitulo& t3 = teste::novoTitulo(b, 3, QStringLiteral("09"));
    t3.setValorDocumento(Currency());
    t3.PercentualMulta = 5;
    t3.MultaValorFixo = true;
    for (int n = 4; n <= 8; ++n)
        teste::novoTitulo(b, n * 23, QStringLiteral("09"));
    // Title 3 is worth 1.00 just while the slip codes are checked. The zero is put back for the
    // remittance, where a fixed fine cannot be turned into a percentage of the value.
    t3.setValorDocumento(Currency::fromInt(1));
    teste::validarCodigosDosTitulos(b, QStringLiteral("633"));
    t3.setValorDocumento(Currency());
    b.ListadeBoletos[3].CaracTitulo = tcVinculada;
    const QStringList l = teste::linhasDaRemessa(b, 400, 1);
    ASSERT_EQ(l.size(), 1 + 8 + 1 + 1);
    EXPECT_EQ(em(l[0], 27, 14) + em(l[0], 77, 18), u"00000000889900633RENDIMENTO     ");
    // Fixed fines are sent as percentages with four decimals: 4.00 / 200.00 is 2 %, written 20000,
    // the same as the 2 % given directly on title 2.
    EXPECT_EQ(em(l[1], 90, 14), u"20000000020000") << "4.00 fixed over 200.00 is 2 %";
    EXPECT_EQ(em(l[3], 90, 14), u"20000000020000");
    EXPECT_EQ(em(l[4], 90, 14), u"20000000000000") << "a title of value zero";
    // Protest after 12 days at 392, a zero, then the record's sequence number in its last six
    // positions.
    EXPECT_EQ(em(l[1], 392, 9), u"120000002");
    // The second message line starts at position 3 and the third 80 positions later; a title with
    // one line gets no such record.
    EXPECT_TRUE(l[2].startsWith(u"20SEGUNDA"));
    EXPECT_EQ(em(l[2], 83, 10), u"TERCEIRA  ");
    EXPECT_EQ(em(l[2], 243, 80), brancos(80));
    EXPECT_EQ(em(l[2], 395, 6), u"000003");
    EXPECT_EQ(em(l[3], 394, 7), u"0000004");
    EXPECT_EQ(em(l[3], 148, 2), u"99");
    EXPECT_EQ(em(l[5], 108, 1), u"2");
    EXPECT_EQ(l.last().right(6), u"000011");
    teste::conferirReferencia(l, "rendimento400.rem");

    if (juizDeTabelas()) {
        const auto campos = teste::campos(l, [](const QString& linha) {
            return linha.startsWith(u'1') ? QStringLiteral("cnab400/generic/remessa/detalhe") : QString();
        },
                                          {QStringLiteral("agencia"), QStringLiteral("zeros01"), QStringLiteral("conta"), QStringLiteral("conta_dv"), QStringLiteral("codigo_instrucao"), QStringLiteral("qtde_moeda"), QStringLiteral("numero_carteira"), QStringLiteral("brancos04"), QStringLiteral("data_mora")});
        EXPECT_EQ(teste::campo(campos[1], "vencimento"), data6(t1.Vencimento()));
        EXPECT_EQ(teste::campo(campos[1], "valor_titulo").toLongLong(), 20000);
        EXPECT_EQ(teste::campo(campos[1], "codigo_banco"), u"633");
        EXPECT_EQ(teste::campo(campos[1], "prazo"), u"12");
    } else {
        ADD_FAILURE() << "node ou as tabelas de leiaute independentes ausentes";
    }

    QStringList ret = teste::retornoDaFamilia(l, "633", padEsquerda(b.Cedente.CodigoCedente, 14), "03", 9, 378, QStringLiteral("00000029"));
    // Eight zeros mean no reason and six zeros no credit date: the second title must have an empty
    // list and an invalid date, not a reason 0. The first keeps all eight digits of its reason,
    // while the description looks up 29.
    gravarEm(ret[2], 378, QStringLiteral("00000000"));
    gravarEm(ret[2], 296, QStringLiteral("000000"));
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 8);
    EXPECT_EQ(b.ListadeBoletos[0].MotivoRejeicaoComando, QStringList {QStringLiteral("00000029")});
    EXPECT_EQ(b.ListadeBoletos[0].DescricaoMotivoRejeicaoComando, QStringList {QStringLiteral("29-Nosso número inválido")});
    EXPECT_TRUE(b.ListadeBoletos[1].MotivoRejeicaoComando.isEmpty());
    EXPECT_FALSE(b.ListadeBoletos[1].DataCredito.isValid());
    teste::conferirOcorrencias(b, "correspondentes", "Rendimento.SlipRemessaERetorno");
    teste::conferirMotivos(b, "correspondentes", "Rendimento.SlipRemessaERetorno");

    b.NomeArqRetorno = QStringLiteral("R.RET");
    QStringList outro = ret;
    gravarEm(outro[0], 77, QStringLiteral("237"));
    EXPECT_EQ(mensagemDe([&] { b.Banco().BancoClass().LerRetorno400(outro); }), u"R.RET não é um arquivo de retorno do RENDIMENTO");
    QStringList empresa = ret;
    // The header code differs from the payee's 889900, so the file is refused although its bank is
    // right.
    gravarEm(empresa[0], 27, QStringLiteral("00000000000001"));
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(empresa)), u"Código da Empresa do arquivo inválido.");

    // No code at 108 for a pledged title; CNAB 240 is not the bank's: nothing is written.
    teste::conferirMudancasRecusadas([](TVORaBoleto& x) { configurarRendimento(x); },
                                     {
                                         {[](TVORaBoleto& x) { x.ListadeBoletos[0].CaracTitulo = tcCaucionada; }, "característica do título (posição 108)"},
                                         {[](TVORaBoleto& x) { x.LayoutRemessa = c240; }, "CNAB 240 não implementado para o banco RENDIMENTO (633)."},
                                     });
}
