/*
 * Drives the BTG Pactual class through TVORaBoleto and compares what it prints, writes and reads
 * with text spelled out here. A typical test has configurarBTG set the layout and the beneficiary,
 * adds titles through titulo and only then asks for a code or a remittance, since both are made
 * from that state. Remittance lines come back as strings and are checked by position counted from
 * 1 with em, by segment letters with segmentos, or by a generic field table. The return test
 * closes the loop: it turns a remittance into a bank answer and reads that into a second object.
 */
#include "finance/banks/bancobtg.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "testsupport/juizes.h"
#include "apoio.h"

using namespace quorel;
using namespace quorel::bancos;
using teste::em;
using teste::mensagemDe;

namespace {

// Leaves the digits of agency 0050 and account 1234567 empty. It also sets LayoutRemessa to c240,
// so a test that wants another layout must change it after this call.
TVORaCedente& configurarBTG(TVORaBoleto& b)
{
    b.LayoutRemessa = c240;
    TVORaCedente& c = teste::configurarCedente(b, cobBTGPactual, "0050", "", "1234567", "");
    c.CodigoCedente = QStringLiteral("778899");
    c.Convenio = QStringLiteral("CONV123");
    return c;
}

TVORaTitulo& titulo(TVORaBoleto& b, int n) { return teste::novoTitulo(b, n, QStringLiteral("01")); }

// Works the check digit out apart from the bank class, so the two can be compared. Digits are
// weighted from the right with 2 to 7, starting again at 2. For 0100000000001 the sum is 1 times 2
// plus 1 times 7, which is 9, and the digit is 11 - 9 = 2. The text must hold digits only:
// digitValue gives -1 for other characters and would lower the sum.
QString digitoP(const QString& texto)
{
    int soma = 0;
    for (qsizetype i = 0; i < texto.size(); ++i)
        soma += texto.at(texto.size() - 1 - i).digitValue() * (2 + i % 6);
    // Remainders 1 and 0 would give 10 and 11, which do not fit in one position, hence the "P" and
    // the "0".
    const int r = soma % 11;
    return r == 1 ? QStringLiteral("P") : r == 0 ? QStringLiteral("0")
                                                 : QString::number(11 - r);
}

// Returns the message caught while generating, and hands back in escrito whatever had reached the
// buffer by then. Callers check both, because a refused remittance must also leave the stream
// empty.
QString erroDaRemessa(TVORaBoleto& b, QByteArray& escrito)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    const QString m = mensagemDe([&] { b.GerarRemessaStream(1, buf); });
    escrito = buf.data();
    return m;
}

// Index 7 is position 8, the record type. Type 3 is a detail and gives its segment letter from
// position 14; other lines give the type itself. Two plain titles read as 01PQPQ59.
QString segmentos(const QStringList& l)
{
    QString s;
    for (const QString& x : l)
        s += x.at(7) == u'3' ? x.at(13) : x.at(7);
    return s;
}

} // namespace

TEST(BTGPactual, FabricaDigitoCamposECodigoDeBarras)
{
    TVORaBoleto b;
    configurarBTG(b);
    EXPECT_EQ(NomeClasseBanco(cobBTGPactual), u"TVORaBancoBTGPactual");
    EXPECT_EQ(b.Banco().Numero(), 208);
    TVORaTitulo& t = titulo(b, 1);
    // Both special digits must turn up in the loop, or a class that never returned them could
    // pass. Wallet 01 adds a fixed 7 to the sum: number 2 makes 11 and the digit 0, number 8 makes
    // 23, remainder 1 and the digit P.
    bool viuP = false, viuZero = false;
    for (int n = 1; n <= 60; ++n) {
        t.setNossoNumero(QString::number(n));
        const QString d = digitoP(u"01" + t.NossoNumero());
        EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), d) << n;
        viuP |= d == u"P";
        viuZero |= d == u"0";
    }
    EXPECT_TRUE(viuP && viuZero);
    t.setNossoNumero(QStringLiteral("1"));
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"01/00000000001-" + digitoP(QStringLiteral("0100000000001")));
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"0050/778899");
    // From index 19 the code holds the bank's own 25 digits: agency 4, wallet 2, our number 11,
    // account 7 and a closing 0.
    EXPECT_EQ(b.Banco().MontarCodigoBarras(t).mid(19), u"0050"
                                                       u"01"
                                                       u"00000000001"
                                                       u"1234567"
                                                       u"0");
    // The agency and account digits are not required.
    EXPECT_EQ(mensagemDe([&] { b.ChecarDadosObrigatorios(); }), u"<sem erro>");

    // A wallet that is not a whole number of two digits has no place in the code: named, not cut.
    for (const char* carteira : {"A1", "123"}) {
        // "A1" has the right length but a letter, "123" is numeric but one digit too long, so both
        // halves of the rule are tried.
        t.setCarteira(QLatin1StringView(carteira).toString());
        EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }),
                  u"BTG Pactual: a carteira \"" + QLatin1StringView(carteira)
                      + u"\" do título NF1 não é um número de até dois dígitos; o código de barras não foi gerado.")
            << carteira;
    }

    // The title still has wallet 123, which cannot be coded, so it must go before the next titles
    // are validated. The reference t is not to be used after this.
    b.ListadeBoletos.Clear();
    for (int n : {2, 34, 567, 8901, 23456, 789012, 3456789})
        titulo(b, n);
    teste::validarCodigosDosTitulos(b, QStringLiteral("208"));
}

TEST(BTGPactual, Remessa240SegmentosETotais)
{
    TVORaBoleto b;
    configurarBTG(b);
    TVORaTitulo& t1 = titulo(b, 1);
    t1.setValorDocumento(Currency::fromInt(100));
    TVORaTitulo& t2 = titulo(b, 2);
    // The raw form of Currency has four decimals, so 505000 is 50.50. With the 100.00 of the first
    // title the lot trailer must show 150.50, written in cents as 15050.
    t2.setValorDocumento(Currency::fromRaw(505000));
    // Lower case on purpose of the check below: the species is still found and written as 33.
    t2.EspecieDoc = QStringLiteral("bda");
    t2.setDataProtesto(t2.Vencimento().addDays(30));
    const QStringList l = teste::linhasDaRemessa(b, 240, 7);
    EXPECT_EQ(segmentos(l), u"01PQPQ59");
    // The lot counts its own header and trailer: 1 + 4 segments + 1 = 6. The file trailer adds the
    // two file records and shows 8.
    EXPECT_EQ(em(l[6], 18, 6), u"000006");
    EXPECT_EQ(em(l[6], 30, 17), u"00000000000015050");
    EXPECT_EQ(em(l[7], 24, 6), u"000008");
    EXPECT_EQ(em(l[4], 107, 2), u"33");
    // Position 221 holds the protest code and 222-223 the days. A protest date 30 days after the
    // due date gives 1 and 30; the title without one gives 3 and 00.
    EXPECT_EQ(em(l[4], 221, 3), u"130");
    EXPECT_EQ(em(l[2], 221, 3), u"300");
    EXPECT_EQ(em(l[0], 158, 6), u"000007");
    EXPECT_EQ(em(l[0], 164, 8), u"103"
                                u"01600");
    EXPECT_EQ(em(l[1], 14, 3), u"060");

    // Fine, message lines and the segments they bring.
    b.ListadeBoletos.Clear();
    TVORaTitulo& m1 = titulo(b, 3);
    m1.PercentualMulta = 2;
    m1.DataMulta = QDate(2024, 7, 1);
    TVORaTitulo& m2 = titulo(b, 4);
    // Segment R has room for two message lines of 40 characters, so the third line is what brings
    // segment S. The title after this one has neither fine nor message and stays with P and Q.
    m2.Mensagem = {QStringLiteral("Linha 1"), QStringLiteral("Linha 2"), QStringLiteral("Linha 3")};
    m2.PercentualMulta = 10;
    m2.MultaValorFixo = true;
    m2.Sacado().SacadoAvalista.CNPJCPF = QStringLiteral("123");
    m2.Sacado().SacadoAvalista.TipoPessoa = pJuridica;
    m2.OcorrenciaOriginal.Tipo = toRemessaBaixar;
    TVORaTitulo& m3 = titulo(b, 5);
    m3.EspecieDoc = QStringLiteral("XX");
    m3.DataBaixa = m3.Vencimento().addDays(15);
    m3.ValorDesconto = Currency::fromInt(1);
    const QStringList r = teste::linhasDaRemessa(b, 240, 8);
    teste::conferirReferencia(r, "btg240.rem");
    EXPECT_EQ(segmentos(r), u"01PQRPQRSPQ59");
    // Numbering runs on through the three titles instead of starting again at each one: index 2
    // carries 1 and index 10 carries 9.
    for (int i = 2; i <= 10; ++i)
        EXPECT_EQ(em(r[i], 9, 5).toInt(), i - 1) << "segments numbered from 1 in the lot";
    // Code 2 is a percentage and code 1 a fixed amount, both with two decimals: 2% is written as
    // 200 and 10.00 as 1000. The fixed fine has no date set here, so its date is eight zeros.
    EXPECT_EQ(em(r[4], 66, 24), u"2"
                                u"01072024"
                                u"000000000000200");
    EXPECT_EQ(em(r[4], 100, 80), QString(80, u' ')) << "a fine alone: no message";
    EXPECT_EQ(em(r[7], 66, 24), u"1"
                                u"00000000"
                                u"000000000001000");
    EXPECT_EQ(em(r[7], 100, 80), teste::brancos(0) + u"Linha 1" + QString(33, u' ') + u"Linha 2" + QString(33, u' '));
    EXPECT_EQ(em(r[8], 18, 41), u"2"
                                u"Linha 3"
                  + QString(33, u' '));
    EXPECT_EQ(em(r[8], 59, 160).trimmed(), u"");
    EXPECT_EQ(em(r[5], 16, 2), u"02");
    // The guarantor's number is filled with zeros on the right, not on the left: 123 becomes
    // 123000000000000 after the type 2. The title without a guarantor has zeros in all sixteen
    // positions.
    EXPECT_EQ(em(r[6], 154, 16), u"2"
                                 u"123000000000000");
    EXPECT_EQ(em(r[3], 154, 16), u"0"
                                 u"000000000000000");
    // The species "XX" goes out as 99 and does not stop the remittance.
    EXPECT_EQ(em(r[9], 107, 2), u"99");
    // DataBaixa is written as a distance from the due date: 15 days later gives code 1 and 015.
    EXPECT_EQ(em(r[9], 224, 4), u"1"
                                u"015");
    EXPECT_EQ(em(r[9], 142, 9), u"3"
                                u"00000000");
    EXPECT_EQ(em(r[11], 18, 6), u"000011");
    EXPECT_EQ(em(r[12], 24, 6), u"000013");
}

// A remittance that stops half-way leaves nothing behind in the next one: each header starts
// the count and the sum afresh.
TEST(BTGPactual, TotalRecomecaACadaArquivo)
{
    TVORaBoleto b;
    configurarBTG(b);
    // If this title's amount or lines outlived the failure caused by the next one, the totals at
    // the end of the test would come out too high.
    titulo(b, 1).setValorDocumento(Currency::fromRaw(1000001));
    TVORaTitulo& ruim = titulo(b, 2);
    ruim.setDataProtesto(ruim.Vencimento().addDays(120));
    QByteArray escrito;
    EXPECT_EQ(erroDaRemessa(b, escrito),
              u"Registro \"BTG Pactual - segmento P\", campo \"DiasProtesto\" (posições 222-223): o valor \"120\" tem 3 "
              u"caracteres e o campo só comporta 2.");
    EXPECT_TRUE(escrito.isEmpty());
    b.ListadeBoletos.Clear();
    // Tenths of a cent summed over many titles stay exact.
    for (int i = 0; i < 1000; ++i)
        titulo(b, i + 1).setValorDocumento(Currency::fromRaw(1000));
    const QStringList l = teste::linhasDaRemessa(b, 240);
    // 1000 titles with a P and a Q each make 2000 lines, and the lot header and trailer bring them
    // to 2002. Raw 1000 is 0.10, so the sum is 100.00, or 10000 cents.
    EXPECT_EQ(em(l[l.size() - 2], 18, 6), u"002002");
    EXPECT_EQ(em(l[l.size() - 2], 30, 17).toLongLong(), 10000);
}

TEST(BTGPactual, Recusas)
{
    struct Caso {
        TVORaLayoutRemessa layout;
        std::function<void(TVORaBoleto&)> preparar;
        const char* mensagem;
    };
    const Caso casos[] = {
        {c400, [](TVORaBoleto&) {}, "Não permitido para o layout CNAB400 deste banco."},
        {c240, [](TVORaBoleto& b) { b.Cedente.TipoInscricao = pOutras; },
         "BTG Pactual: o layout do banco não tem código para o tipo de inscrição do beneficiário \"pOutras\"; a remessa "
         "não foi gerada."},
        {c240, [](TVORaBoleto& b) { b.Cedente.Convenio = QString(21, u'1'); },
         "Registro \"BTG Pactual - header de arquivo\", campo \"Convenio\" (posições 033-052): o valor \"111111111111111111111\" "
         "tem 21 caracteres e o campo só comporta 20."},
    };
    for (const Caso& c : casos) {
        TVORaBoleto b;
        configurarBTG(b);
        // Has to follow configurarBTG, which sets c240; the other way round the first case would
        // never meet the CNAB 400 refusal.
        b.LayoutRemessa = c.layout;
        titulo(b, 1);
        c.preparar(b);
        QByteArray escrito;
        // The expected texts are UTF-8 char literals with accents, so they need fromUtf8; read as
        // Latin-1, each accented letter would become two characters.
        EXPECT_EQ(erroDaRemessa(b, escrito), QString::fromUtf8(c.mensagem));
        EXPECT_TRUE(escrito.isEmpty());
    }
    TVORaBoleto b;
    configurarBTG(b);
    EXPECT_EQ(mensagemDe([&] { b.Banco().BancoClass().LerRetorno400({QString(400, u' ')}); }),
              u"Não permitido para o layout CNAB400 deste banco.");
}

TEST(BTGPactual, Remessa240ConfereComTabelasGenericas)
{
    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    TVORaBoleto b;
    configurarBTG(b);
    titulo(b, 1).Mensagem = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    titulo(b, 2).PercentualMulta = 2;
    const QStringList l = teste::linhasDaRemessa(b, 240, 5);
    // Field names of the generic tables, handed to teste::campos along with the lines. The
    // assertions below read none of them.
    const QStringList brancosDoLeiaute = {
        QStringLiteral("codigo_convenio"),
        QStringLiteral("forma_lancamento"),
        QStringLiteral("agencia_dv"),
        QStringLiteral("conta_dv"),
        QStringLiteral("codigo_cedente_dv"),
        QStringLiteral("agencia_mais_cedente_dv"),
        QStringLiteral("nosso_numero"),
        QStringLiteral("prazo_baixa"),
        QStringLiteral("agencia_cobradora"),
        QStringLiteral("agencia_cobradora_dv"),
        QStringLiteral("uso_exclusivo_febraban"),
        QStringLiteral("identificacao_titulo"),
        QStringLiteral("codigo_desconto3"),
        QStringLiteral("data_desconto3"),
        QStringLiteral("valor_desconto3"),
        QStringLiteral("codigo_ocorrencia_sacado"),
        QStringLiteral("banco_debito"),
        QStringLiteral("agencia_debito"),
        QStringLiteral("agencia_debito_dv"),
        QStringLiteral("conta_debito"),
        QStringLiteral("conta_debito_dv"),
        QStringLiteral("ag_conta_debito_dv"),
        QStringLiteral("aviso_debito_automatico"),
        QStringLiteral("tipo_impressao"),
    };
    // The independent collection has no segment S: its lines go unjudged.
    const auto c = teste::campos(
        l, [](const QString& x) {
            // The S line gets no table but keeps its place in the result, which is why the indexes
            // used on c below are those of l.
            return x.at(13) == u'S' ? QString() : teste::tabelaGenerica240(x, "remessa");
        },
        brancosDoLeiaute);
    using teste::campo;
    EXPECT_EQ(campo(c[0], "codigo_banco"), u"208");
    EXPECT_EQ(campo(c[0], "numero_sequencial_arquivo").toInt(), 5);
    EXPECT_EQ(segmentos(l), u"01PQRSPQR59");
    for (std::size_t i : {2u, 6u}) {
        const TVORaTitulo& t = b.ListadeBoletos[i == 2 ? 0 : 1];
        EXPECT_EQ(campo(c[i], "vencimento"), data8(t.Vencimento()));
        // The raw value has four decimals and the table's field is in cents, hence the division by
        // 100.
        EXPECT_EQ(campo(c[i], "valor_titulo").toLongLong(), t.ValorDocumento().raw() / 100);
        EXPECT_EQ(campo(c[i], "codigo_ocorrencia"), u"01");
        EXPECT_EQ(campo(c[i + 1], "estado"), u"PR");
    }
    EXPECT_EQ(campo(c[9], "qtde_registro_lote").toInt(), 9);
    EXPECT_EQ(campo(c[10], "qtde_registros").toInt(), 11);
}

// Remittance, the bank's return of it and the same titles, through the engine's reader with the
// bank's occurrence date.
TEST(BTGPactual, RetornoIdaEVolta)
{
    TVORaBoleto b;
    configurarBTG(b);
    for (int n : {5, 66, 777})
        titulo(b, n);
    const QStringList rem = teste::linhasDaRemessa(b, 240);
    // The bank's own description of segment P, used to take values by name out of the lines really
    // written, so the answer below repeats the remittance and not the title objects.
    const LayoutRegistro& p = TVORaBancoBTGPactual::LayoutSegmentoP();
    QStringList r {teste::linhaCom(240, {{1, QStringLiteral("20800000")}, {18, QStringLiteral("206157250000116")}, {143, QStringLiteral("215062024000042")}}),
                   teste::linhaCom(240, {{1, QStringLiteral("20800011T01")}})};
    int seq = 0;
    for (const QString& l : rem) {
        // Only P segments hold what the answer needs. Each yields a T and a U line, and seq runs
        // on across both: 1 and 2, then 3 and 4, then 5 and 6.
        if (l.mid(7, 1) != u"3" || l.at(13) != u'P')
            continue;
        const QString nn = p.ler(l, "NossoNumero").trimmed().toString();
        r << teste::linhaCom(240, {{1, QStringLiteral("20800013%1T 06").arg(++seq, 5, 10, QLatin1Char('0'))}, {39, QStringLiteral("01")}, {46, nn}, {58, QStringLiteral("1")}, {59, p.ler(l, "NumeroDocumento").toString()}, {74, p.ler(l, "Vencimento").toString() + p.ler(l, "Valor").toString()}, {214, QStringLiteral("0100")}});
        // The amount at 078 repeats the face value, so ValorRecebido must equal ValorDocumento.
        // Position 138 has only zeros, so the 14 June expected in DataOcorrencia has to come from
        // 158.
        r << teste::linhaCom(240, {{1, QStringLiteral("20800013%1U 06").arg(++seq, 5, 10, QLatin1Char('0'))}, {78, p.ler(l, "Valor").toString()}, {138, QStringLiteral("00000000")}, {146, QStringLiteral("17062024")}, {158, QStringLiteral("14062024")}});
    }
    r << teste::linhaCom(240, {{1, QStringLiteral("20800015")}}) << teste::linhaCom(240, {{1, QStringLiteral("20899999")}});
    TVORaBoleto x;
    configurarBTG(x);
    ASSERT_EQ(teste::lerRetorno(x, teste::arquivoDe(r)), u"<sem erro>");
    // An ASSERT, because the loop below indexes three titles.
    ASSERT_EQ(x.ListadeBoletos.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TVORaTitulo& a = b.ListadeBoletos[i];
        const TVORaTitulo& t = x.ListadeBoletos[i];
        EXPECT_EQ(t.NossoNumero(), a.NossoNumero());
        EXPECT_EQ(t.Carteira(), a.Carteira());
        // The bank's 20 positions from 059 run into the due date; the document comes first.
        EXPECT_TRUE(t.NumeroDocumento.startsWith(padDireita(a.NumeroDocumento, 15)));
        EXPECT_EQ(t.Vencimento(), a.Vencimento());
        EXPECT_EQ(t.ValorDocumento(), a.ValorDocumento());
        EXPECT_EQ(t.ValorRecebido, a.ValorDocumento());
        EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
        EXPECT_EQ(t.DataOcorrencia, QDate(2024, 6, 14)) << "the bank's occurrence date at 158";
        EXPECT_EQ(t.DataCredito, QDate(2024, 6, 17));
        // The four digits at 214 are two reasons of two digits: 01 gives this text and 00 adds
        // nothing to the list.
        EXPECT_EQ(t.DescricaoMotivoRejeicaoComando, QStringList {QStringLiteral("01-Por Saldo")});
    }
}

TEST(BTGPactual, TabelasDeOcorrenciasEMotivos)
{
    TVORaBoleto b;
    configurarBTG(b);
    // No occurrence has a text of the bank's.
    teste::conferirOcorrencias(b, "btg", "BTGPactual.TabelasDeOcorrenciasEMotivos");
    teste::conferirMotivos(b, "btg", "BTGPactual.TabelasDeOcorrenciasEMotivos");
}

TEST(BTGPactual, SementeDoFuzzDoLeitorELida)
{
    teste::conferirSementes({{"btg240.ret", cobBTGPactual, 2}});
}
