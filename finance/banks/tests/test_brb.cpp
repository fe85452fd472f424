/*
 * Checks the boleto rules for BRB, bank 070, in three stages: the 25-digit ASBACE key with its
 * printed forms, the 400-column remittance, and the reading of the bank's return. Each test
 * configures its own TVORaBoleto, so nothing carries over between tests. Inside a test the same
 * assignor and titles are changed step by step, so the order of the statements matters. The return
 * test writes a file from one object's titles, reads it into a second object and compares the two.
 */
#include "finance/banks/bancobrb.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "apoio.h"
#include "testsupport/juizes.h"

#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::bancos;
using teste::mensagemDe;

namespace {

// The key shows these values padded: agency 1 becomes "001", account 12345 with digit 6 becomes
// "0123456", and modality "1" follows them.
void configurarBRB(TVORaBoleto& b)
{
    TVORaCedente& c = teste::configurarCedente(b, cobBRB, "1", "", "12345", "6");
    c.Modalidade = QStringLiteral("1");
    b.LayoutRemessa = c400;
}

// The cast is to a reference, so it throws std::bad_cast unless the object was configured for BRB
// first. It gives access to the bank class for the key and for reading return lines directly.
TVORaBancoBRB& brb(TVORaBoleto& b) { return dynamic_cast<TVORaBancoBRB&>(b.Banco().BancoClass()); }

TVORaTitulo& titulo(TVORaBoleto& b, int n) { return teste::novoTitulo(b, n, QStringLiteral("1")); }

// Takes the 1-based columns of a layout, so column 77 is index 76. It replaces as many characters
// as it writes, which keeps later columns in place as long as the value ends inside the line.
void por(QString& linha, int inicio, const QString& valor) { linha.replace(inicio - 1, valor.size(), valor); }

} // namespace

TEST(BRB, ChaveAsbaceDigitosECaixas)
{
    TVORaBoleto b;
    configurarBRB(b);
    EXPECT_EQ(b.Banco().LocalPagamento(), u"Pagar preferencialmente nas agencias do BRB");

    TVORaTitulo& t = titulo(b, 1);
    struct Caso {
        int nossoNumero;
        const char* digitos;
    };
    // 6: the second digit's remainder is 1, the first goes from 1 to 2; 263: from 9 to 0.
    for (const Caso& c : {Caso {123, "97"}, Caso {6, "28"}, Caso {263, "06"}}) {
        t.setNossoNumero(QString::number(c.nossoNumero));
        // The body is 23 digits: "000", agency "001", account "0123456", modality "1", the number
        // in six digits and bank "070". The two check digits bring it to 25.
        const QString corpo = QStringLiteral("00000101234561") + QStringLiteral("%1").arg(c.nossoNumero, 6, 10, QLatin1Char('0')) + u"070";
        // For 6 the first digit is 1. Weights 2 to 7 from the right then sum to 166, remainder 1
        // by 11, which gives no second digit. With the first raised to 2 the sum is 168, remainder
        // 3, and 11 - 3 = 8, hence "28".
        EXPECT_EQ(TVORaBancoBRB::CalculaDigitosChaveASBACE(corpo), QLatin1StringView(c.digitos)) << c.nossoNumero;
        EXPECT_EQ(brb(b).MontarChaveASBACE(t), corpo + QLatin1StringView(c.digitos));
    }
    // Without the last flag a remainder of 0 comes out as 1. With it the remainder itself is
    // returned, even in two characters: 5 times 2 is 10.
    EXPECT_EQ(TVORaBancoBRB::Modulo11(QStringLiteral("0"), 9, false), u"1");
    EXPECT_EQ(TVORaBancoBRB::Modulo11(QStringLiteral("5"), 9, true), u"10");

    t.setNossoNumero(QStringLiteral("123"));
    t.setVencimento(QDate(2024, 6, 10));
    t.setValorDocumento(Currency::fromRaw(1500000));
    const QString cb = b.Banco().MontarCodigoBarras(t);
    ASSERT_EQ(cb.size(), 44);
    EXPECT_EQ(cb.left(4), u"0709");
    // The free field starts at index 19 and is the whole key. The printed number in the next check
    // is its last 12 digits: modality, number, bank and check digits.
    EXPECT_EQ(cb.mid(19), u"0000010123456100012307097");
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"100012307097");
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"000-001.012.345-6");

    // What the key cannot be built from stops with a message naming it.
    b.Cedente.Modalidade = QStringLiteral(" ");
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }), u"Campo Modalidade não informado, impossivel continuar.");
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCampoNossoNumero(t); }), u"Campo Modalidade não informado, impossivel continuar.");
    // Each bad value is put right before the next is tried, otherwise the earlier message would
    // keep hiding the later one.
    b.Cedente.Modalidade = QStringLiteral("2");
    b.Cedente.setConta(QStringLiteral("12A45"));
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }), u"BRB: a conta do beneficiário \"12A45\" não é um número.");
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCampoCodigoCedente(t); }), u"BRB: a conta do beneficiário \"12A45\" não é um número.");
    b.Cedente.setConta(QStringLiteral("12345"));
    t.setNossoNumero(QStringLiteral("1234567"));
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }),
              u"BRB: o nosso número \"1234567\" não cabe nas 6 posições da chave ASBACE.");

    // The outside validator needs node and its package, so it comes last, after the checks that
    // need neither.
    if (!teste::nodeCom("@mrmgomes/boleto-utils"))
        QUOREL_JUIZ_AUSENTE() << "node ou o validador de boletos ausentes";
    // The validator writes 0 where the bank-slip rule writes 1 for remainders 0 and 1 of the bar-code
    // digit: the cases here keep clear of those.
    QStringList codigos;
    for (int n : {123, 6, 263, 987654}) {
        t.setNossoNumero(QString::number(n));
        // The raw amount counts ten-thousandths, so 123 gives 12.30 and 987654 gives 98,765.40, a
        // product that still fits a 32-bit int.
        t.setValorDocumento(Currency::fromRaw(n * 1000));
        const QString codigo = b.Banco().MontarCodigoBarras(t);
        // Each bar code is followed by its own typeable line, so the list holds pairs.
        codigos << codigo << b.Banco().MontarLinhaDigitavel(codigo, &t);
    }
    teste::conferirPeloValidador(codigos);
}

TEST(BRB, RemessaDCB)
{
    TVORaBoleto b;
    configurarBRB(b);
    b.Cedente.Convenio.clear();
    // This reference is read again after two more titles are added and the file is generated, so
    // the list must not move its titles.
    TVORaTitulo& t1 = titulo(b, 1);
    t1.ValorMoraJuros = Currency::fromRaw(1500);
    t1.PercentualMulta = 2;
    t1.setDataProtesto(t1.Vencimento().addDays(5));
    t1.Sacado().Complemento = QStringLiteral("ap 3");
    t1.EspecieDoc = QStringLiteral("dm");
    TVORaTitulo& t2 = titulo(b, 2);
    t2.DataLimitePagto = t2.Vencimento();
    t2.EspecieDoc = QStringLiteral("DS");
    t2.ValorDesconto = Currency::fromInt(1);
    t2.DataDesconto = t2.Vencimento().addDays(-3);
    t2.Sacado().Pessoa = pJuridica;
    TVORaTitulo& t3 = titulo(b, 3);
    t3.DataLimitePagto = t3.Vencimento().addDays(15);
    t3.ValorMoraJuros = Currency::fromRaw(100);

    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    b.GerarRemessaStream(1, buf);
    QStringList l = QString::fromLatin1(buf.data()).split(QStringLiteral("\r\n"));
    // The file ends in a line break, so the split leaves an empty last piece that would spoil the
    // line count.
    l.removeLast();
    teste::conferirReferencia(l, "brb_dcb400.rem");
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(l[0], u"DCB001075001012345620240524101112000004");
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(l[i].size(), 400) << i;
    EXPECT_EQ(l[4], u"9" + QString(393, u' ') + u"000005");

    const QString d1 = l[1];
    EXPECT_EQ(d1.left(12), u"010010123456");
    EXPECT_EQ(d1.mid(61, 35).trimmed(), u"RUA DAS FLORES, 100 AP 3");
    EXPECT_EQ(d1.mid(121, 1), u"1");
    EXPECT_EQ(d1.mid(144, 2), u"21");
    EXPECT_EQ(d1.mid(153, 4), u"0050");
    EXPECT_EQ(d1.mid(209, 12), b.Banco().MontarCampoNossoNumero(b.ListadeBoletos[0]));
    EXPECT_EQ(d1.mid(221, 2), u"50");
    // Interest 01 moved over the fine by the protest, 5 calendar days after the due date.
    EXPECT_EQ(d1.mid(275, 13), u"0905"
                               u"0100"
                               u"00200");
    // The codes end up in the title itself as well as in the line, so the later generations in
    // this test start from them.
    EXPECT_EQ(t1.Instrucao1, u"09");
    EXPECT_EQ(t1.Instrucao2, u"01");
    const QString d2 = l[2];
    EXPECT_EQ(d2.mid(121, 1), u"2");
    EXPECT_EQ(d2.mid(144, 2), u"39");
    EXPECT_EQ(d2.mid(251, 10), u"53" + t2.DataDesconto.toString(QStringLiteral("ddMMyyyy")));
    // A limit date equal to the due date gives 13 with no days. The third title's limit is 15 days
    // later and gives 94 with 15, in the second slot because its one cent of interest takes the
    // first with 01.
    EXPECT_EQ(d2.mid(275, 8), u"1300"
                              u"0000");
    const QString d3 = l[3];
    EXPECT_EQ(d3.mid(275, 8), u"0100"
                              u"9415");

    struct Caso {
        const char* modalidade;
        bool chave;
    };
    // Modality 2 still sends the number with its key digits, while modality 3 sends twelve zeros
    // in their place.
    for (const Caso& c : {Caso {"2", true}, Caso {"3", false}}) {
        b.Cedente.Modalidade = QLatin1StringView(c.modalidade).toString();
        QBuffer o;
        o.open(QIODevice::WriteOnly);
        b.GerarRemessaStream(1, o);
        const QString d = QString::fromLatin1(o.data()).split(QStringLiteral("\r\n")).at(1);
        EXPECT_EQ(d.mid(209, 12), c.chave ? b.Banco().MontarCampoNossoNumero(b.ListadeBoletos[0]) : QStringLiteral("000000000000"))
            << c.modalidade;
    }
    b.Cedente.Convenio = QStringLiteral("123456");
    QBuffer o;
    o.open(QIODevice::WriteOnly);
    b.GerarRemessaStream(1, o);
    // The field takes the first four digits of the agreement; when that was empty, the same
    // columns held 0050.
    EXPECT_EQ(QString::fromLatin1(o.data()).split(QStringLiteral("\r\n")).at(1).mid(153, 4), u"1234");

    // The bank has no CNAB 240 layout: refused before any file, never generic headers around
    // empty lines.
    b.LayoutRemessa = c240;
    QTemporaryDir pasta;
    // GerarRemessa writes to this folder and name, unlike the stream calls above, so a file left
    // behind by a refusal would show up here.
    b.DirArqRemessa = pasta.path();
    b.NomeArqRemessa = QStringLiteral("brb.rem");
    EXPECT_EQ(mensagemDe([&] { b.GerarRemessa(1); }), u"CNAB 240 não implementado para o banco BRB (070).");
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("brb.rem"))));
    // A refused title writes no file either.
    b.LayoutRemessa = c400;
    // Modality 1 makes the detail line carry the key digits again, and those are worked out from
    // the account.
    b.Cedente.Modalidade = QStringLiteral("1");
    b.Cedente.setConta(QStringLiteral("12A45"));
    EXPECT_EQ(mensagemDe([&] { b.GerarRemessa(1); }), u"BRB: a conta do beneficiário \"12A45\" não é um número.");
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("brb.rem"))));
}

namespace {

// The bank's return of the given titles: header "02RETORNO", one detail per title, trailer.
QByteArray retornoBRB(const TListadeBoletos& titulos, const QStringList& codigos, const QString& cabecalho = QStringLiteral("02RETORNO"))
{
    QString h(400, u' ');
    por(h, 1, cabecalho);
    por(h, 77, QStringLiteral("070BRB"));
    por(h, 95, QStringLiteral("24052024"));
    QStringList l {h};
    for (int i = 0; i < codigos.size(); ++i) {
        const TVORaTitulo& t = titulos[i];
        QString d(400, u' ');
        por(d, 1, QStringLiteral("1"));
        por(d, 71, t.NossoNumero());
        por(d, 93, t.SeuNumero);
        por(d, 109, codigos[i] + QStringLiteral("25062024"));
        por(d, 129, t.NumeroDocumento);
        // Only the first title gets a due date of zeros, so one file covers both the empty and the
        // filled field.
        por(d, 149, i == 0 ? QStringLiteral("00000000") : t.Vencimento().toString(QStringLiteral("ddMMyyyy")));
        por(d, 157, padEsquerda(centavos(t.ValorDocumento()), 13));
        por(d, 180, QStringLiteral("0000000000350"));
        // Amounts are 13 digits in cents: interest 1.50 at column 206, IOF 0.10 at 219, 26 zeros,
        // and the received 124.95 at 258. The reader's raw values are a hundred times the cents,
        // so 12495 becomes 1249500.
        por(d, 206, QStringLiteral("0000000000150") + QStringLiteral("0000000000010") + QString(26, u'0') + QStringLiteral("0000000012495"));
        por(d, 300, QStringLiteral("26062024"));
        l.append(d);
    }
    teste::fecharRetorno400(l);
    return teste::arquivoDe(l);
}

} // namespace

TEST(BRB, RetornoIdaEVolta)
{
    TVORaBoleto origem;
    configurarBRB(origem);
    for (int n = 1; n <= 4; ++n)
        titulo(origem, n);
    TVORaBoleto b;
    configurarBRB(b);
    ASSERT_EQ(teste::lerRetorno(b, retornoBRB(origem.ListadeBoletos, {QStringLiteral("02"), QStringLiteral("06"), QStringLiteral("00"), QStringLiteral("47")})),
              u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 4);
    EXPECT_EQ(b.DataArquivo, QDate(2024, 5, 24));
    for (int i = 0; i < 4; ++i) {
        const TVORaTitulo& o = origem.ListadeBoletos[i];
        const TVORaTitulo& r = b.ListadeBoletos[i];
        EXPECT_EQ(r.NossoNumero(), o.NossoNumero());
        // Text fields come back with the blanks of their fixed width, so they are trimmed before
        // comparing.
        EXPECT_EQ(r.SeuNumero.trimmed(), o.SeuNumero);
        EXPECT_EQ(r.NumeroDocumento.trimmed(), o.NumeroDocumento);
        EXPECT_EQ(r.ValorDocumento(), o.ValorDocumento());
        EXPECT_EQ(r.DataOcorrencia, QDate(2024, 6, 25));
        EXPECT_EQ(r.DataBaixa, QDate(2024, 6, 26));
        EXPECT_EQ(r.ValorMoraJuros, Currency::fromRaw(15000));
        EXPECT_EQ(r.ValorIOF, Currency::fromRaw(1000));
        EXPECT_EQ(r.ValorRecebido, Currency::fromRaw(1249500));
        EXPECT_EQ(r.ValorDespesaCobranca, Currency::fromRaw(35000));
        if (i > 0) {
            EXPECT_EQ(r.Vencimento(), o.Vencimento());
        }
    }
    // A due date of zeros leaves the title's unset.
    EXPECT_FALSE(b.ListadeBoletos[0].Vencimento().isValid());
    EXPECT_EQ(b.ListadeBoletos[0].OcorrenciaOriginal.Tipo, toRetornoRegistroConfirmado);
    EXPECT_EQ(b.ListadeBoletos[1].OcorrenciaOriginal.Tipo, toRetornoLiquidado);
    EXPECT_EQ(b.ListadeBoletos[2].OcorrenciaOriginal.Tipo, toRetornoBaixadoPorDevolucao);
    // An unknown code is never passed off as an entry confirmed.
    EXPECT_EQ(b.ListadeBoletos[3].OcorrenciaOriginal.Tipo, toRetornoOutrasOcorrencias);
    EXPECT_NE(b.ListadeBoletos[3].OcorrenciaOriginal.CodigoBanco(), u"02");

    // Each occurrence of the DCB return shows its code and text; 09 is a settlement shown as 06.
    // The layout gives no credit date: none is made up.
    teste::conferirOcorrencias(b, "brb", "BRB.RetornoIdaEVolta");
    // The same object is read into again, so index 0 must now describe this file and not the 02
    // from the first reading.
    ASSERT_EQ(teste::lerRetorno(b, retornoBRB(origem.ListadeBoletos, {QStringLiteral("05")})), u"<sem erro>");
    EXPECT_EQ(b.ListadeBoletos[0].OcorrenciaOriginal.CodigoBanco(), u"05");
    EXPECT_EQ(b.ListadeBoletos[0].OcorrenciaOriginal.Descricao(), u"05-Liquidado sem registro");
    EXPECT_FALSE(b.ListadeBoletos[0].DataCredito.isValid());

    // "RETORNO" at 3-9 or not this bank's return.
    b.NomeArqRetorno = QStringLiteral("brb.ret");
    QStringList linhas = QString::fromLatin1(retornoBRB(origem.ListadeBoletos, {QStringLiteral("02")}))
                             .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    por(linhas[0], 3, QStringLiteral("REMESSA"));
    EXPECT_EQ(mensagemDe([&] { brb(b).LerRetorno400(linhas); }), u"brb.retnão é um arquivo de retorno do BRB");
    // The word is accepted in lower case too, so the comparison ignores case.
    por(linhas[0], 3, QStringLiteral("retorno"));
    EXPECT_EQ(mensagemDe([&] { brb(b).LerRetorno400(linhas); }), u"<sem erro>");
    // A code that is not a number stops the reading with the line and field.
    linhas = QString::fromLatin1(retornoBRB(origem.ListadeBoletos, {QStringLiteral("X2")})).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_TRUE(mensagemDe([&] { brb(b).LerRetorno400(linhas); }).startsWith(u"Linha 2 do arquivo de retorno, campo Ocorrencia"));
}
