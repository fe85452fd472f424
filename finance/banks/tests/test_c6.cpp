/*
 * Checks C6, Pefisa and Fibra side by side, since their CNAB 400 files are alike enough to share
 * one set of helpers. configurar fills in the beneficiary, carteiraDe picks the wallet for the
 * charge type, and results are compared with digits worked out here, stored reference files and
 * positions read with em. Checks common to the three banks loop over the charge types with a fresh
 * TVORaBoleto on each turn, while Pefisa's longer detail and Fibra's invoice records have tests of
 * their own. retorno400 turns the titles of one object into a bank answer, which a second object
 * then reads back.
 */
#include "finance/banks/bancoc6.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "testsupport/juizes.h"
#include "apoio.h"

#include <QLocale>

#include <clocale>

using namespace quorel;
using namespace quorel::bancos;
using teste::em;
using teste::mensagemDe;

namespace {

// Sets more than any one bank uses. The transmission code reaches Pefisa's detail at 018, the
// operation becomes 0004321 in Fibra's barcode, and the address and postcode are printed in
// Pefisa's detail beyond position 400. A change to one of these values has to be followed in the
// texts expected by those tests.
TVORaCedente& configurar(TVORaBoleto& b, TVORaTipoCobranca tipo)
{
    TVORaCedente& c = teste::configurarCedente(b, tipo, "0001", "9", "1234567", "8");
    c.CodigoCedente = QStringLiteral("1234567");
    c.CodigoTransmissao = QStringLiteral("TRANSM01");
    c.Operacao = QStringLiteral("4321");
    c.Logradouro = QStringLiteral("Av. Brasil");
    c.NumeroRes = QStringLiteral("10");
    c.Cidade = QStringLiteral("Curitiba");
    c.UF = QStringLiteral("PR");
    c.CEP = QStringLiteral("80020-000");
    return c;
}

// Fibra's wallet has three digits and the others' two, so digitoP works over 13 characters for
// Fibra and 12 for C6 and Pefisa.
QString carteiraDe(TVORaTipoCobranca tipo) { return tipo == cobBancoFibra ? QStringLiteral("110") : QStringLiteral("10"); }

// Modulus 11 with weights 2 to 7 over wallet and our number: "P" for remainder 1, "0" for 0.
QString digitoP(const QString& texto)
{
    int soma = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(texto.size() - 1 - i);
        // A character that is not a digit adds nothing but still uses up its weight, so the digits
        // to its left keep theirs.
        soma += (c.isDigit() ? c.digitValue() : 0) * (2 + i % 6);
    }
    // Wallet 10 with number 1 gives 1 times 2 plus 1 times 7, which is 9, and so the digit 11 - 9
    // = 2.
    const int r = soma % 11;
    return r == 1 ? QStringLiteral("P") : r == 0 ? QStringLiteral("0")
                                                 : QString::number(11 - r);
}

// escrito may be left null when only the message matters. Otherwise it receives what got to the
// buffer, also when the generation failed.
QString erroDaRemessa(TVORaBoleto& b, QByteArray* escrito = nullptr)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    const QString m = mensagemDe([&] { b.GerarRemessaStream(1, buf); });
    if (escrito)
        *escrito = buf.data();
    return m;
}

// A return in the engine's CNAB 400 form answering each title with `ocorrencia` and `motivo`.
QStringList retorno400(const TVORaBoleto& b, const QString& banco, const QString& ocorrencia, const QString& motivo)
{
    QStringList r {teste::linhaCom(400, {{1, QStringLiteral("02RETORNO01COBRANCA")}, {27, padEsquerda(b.Cedente.CodigoCedente, 20)}, {47, QStringLiteral("PADARIA")}, {77, banco}, {95, QStringLiteral("150624")}})};
    for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        // The same 13 positions in cents serve as face value after the due date and as amount paid
        // at 254, so a correct reader must end with ValorRecebido equal to ValorDocumento.
        const QString valor = padEsquerda(centavos(t.ValorDocumento()), 13);
        // Three positions of wallet, a zero and the four of the agency fill 022 to 029, so the
        // account starts right behind them at 030.
        r << teste::linhaCom(400, {{1, QStringLiteral("10206157250000116")}, {22, padEsquerda(t.Carteira(), 3) + QStringLiteral("0") + QStringLiteral("0001")}, {38, t.SeuNumero},
                                   // The account in the bank's width (Pefisa's twelve run into 038-041).
                                   {30, b.Cedente.Conta()},
                                   {71, t.NossoNumero()},
                                   {109, ocorrencia + QStringLiteral("140624")},
                                   {117, t.NumeroDocumento},
                                   {147, data6(t.Vencimento()) + valor},
                                   {254, valor},
                                   {296, QStringLiteral("170624")},
                                   {319, motivo}});
    }
    teste::fecharRetorno400(r);
    return r;
}

} // namespace

TEST(C6PefisaFibra, FabricaDigitoCamposECodigoDeBarras)
{
    struct Banco {
        TVORaTipoCobranca tipo;
        const char* classe;
        int numero;
        const char* nome;
    };
    for (const Banco& k : {Banco {cobBancoC6, "TVORaBancoC6", 336, "C6BANK"}, Banco {cobBancoPefisa, "TVORaBancoPefisa", 174, "PEFISA"},
                           Banco {cobBancoFibra, "TVORaBancoFibra", 224, "FIBRA"}}) {
        SCOPED_TRACE(k.classe);
        TVORaBoleto b;
        configurar(b, k.tipo);
        EXPECT_EQ(NomeClasseBanco(k.tipo), QLatin1StringView(k.classe));
        EXPECT_EQ(b.Banco().Numero(), k.numero);
        EXPECT_EQ(b.Banco().LocalPagamento(), u"Pagar preferencialmente nas agencias do " + QLatin1StringView(k.nome));
        TVORaTitulo& t = teste::novoTitulo(b, 1, carteiraDe(k.tipo));
        // Guards against a loop that never meets the special digits. Wallet 10 adds 7 to the sum:
        // number 2 makes 11 and the digit 0, number 8 makes 23 and P. Wallet 110 adds 2 + 7 = 9:
        // number 1 makes 11 and 0, number 7 makes 23 and P.
        bool viuP = false, viuZero = false;
        for (int n = 1; n <= 60; ++n) {
            t.setNossoNumero(QString::number(n));
            const QString d = digitoP(t.Carteira() + t.NossoNumero());
            EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), d) << n;
            viuP |= d == u"P";
            viuZero |= d == u"0";
        }
        EXPECT_TRUE(viuP && viuZero);
        t.setNossoNumero(QStringLiteral("123"));
        // Number 123 adds 6 + 6 + 4 = 16. In wallet 10 the sum is 23 and the digit P; in wallet
        // 110 it is 25, remainder 3, and the digit 8.
        const QString d = digitoP(t.Carteira() + t.NossoNumero());
        const QString cb = b.Banco().MontarCodigoBarras(t);
        // The comparisons from index 19 on need a code of full length: 44 less 19 leaves the
        // bank's 25 positions.
        ASSERT_EQ(cb.size(), 44);
        switch (k.tipo) {
        case cobBancoC6:
            EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"0"
                                                           u"10"
                                                           u"0000000123"
                          + d);
            // The beneficiary code takes 12 positions, our number 10 and the wallet 2. The last
            // digit depends on who issues the slip: 4 as configured here, 3 when ResponEmissao is
            // tbBancoEmite.
            EXPECT_EQ(cb.mid(19), u"000001234567"
                                  u"0000000123"
                                  u"10"
                                  u"4");
            // Not put back afterwards, so the C6 titles validated at the end of this turn are
            // coded with the final 3 as well.
            b.Cedente.ResponEmissao = tbBancoEmite;
            EXPECT_EQ(b.Banco().MontarCodigoBarras(t).right(1), u"3");
            break;
        case cobBancoPefisa:
            // The same digits as for C6, but with a blank between our number and its check digit.
            EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"0"
                                                           u"10"
                                                           u"0000000123 "
                          + d);
            EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"1234567");
            EXPECT_EQ(cb.mid(19), u"000001234567"
                                  u"0000000123"
                                  u"10"
                                  u"4");
            break;
        default:
            EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"0001/110/0000000123-" + d);
            // Agency, wallet, operation, our number and its digit: 25 positions.
            EXPECT_EQ(cb.mid(19), u"0001"
                                  u"110"
                                  u"0004321"
                                  u"0000000123"
                          + d);
            // "D" stands for wallet 110: both the printed field and the barcode must show 110 for
            // it, not the letter.
            t.setCarteira(QStringLiteral("D"));
            EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t).mid(5, 3), u"110");
            EXPECT_EQ(b.Banco().MontarCodigoBarras(t).mid(23, 3), u"110");
            t.setCarteira(QStringLiteral("110"));
            break;
        }
        b.ListadeBoletos.Clear();
        for (int n : {2, 45, 678, 9012, 34567, 890123, 4567890})
            teste::novoTitulo(b, n, carteiraDe(k.tipo));
        teste::validarCodigosDosTitulos(b, QStringLiteral("%1").arg(k.numero, 3, 10, QLatin1Char('0')));
    }
}

TEST(C6, RemessaReferenciaMensagemEMulta)
{
    TVORaBoleto b;
    configurar(b, cobBancoC6);
    TVORaTitulo& t1 = teste::novoTitulo(b, 1, QStringLiteral("10"));
    // A single line brings no message record, because C6 writes messages from the second line on.
    // Of the three titles only t2 and t3 are followed by a record of type 2.
    t1.Mensagem = {QStringLiteral("Primeira linha nunca vai")};
    t1.PercentualMulta = 10;
    // Turns the 10 into an amount. The detail has room only for a percentage, so the class has to
    // work it out from the face value of 200.00.
    t1.MultaValorFixo = true;
    t1.setValorDocumento(Currency::fromInt(200));
    TVORaTitulo& t2 = teste::novoTitulo(b, 2, QStringLiteral("10"));
    t2.Mensagem = {QStringLiteral("Um"), QStringLiteral("Dois")};
    t2.PercentualMulta = 2.5;
    t2.DataMulta = QDate(2024, 7, 1);
    t2.OcorrenciaOriginal.Tipo = toRemessaOutrasOcorrencias;
    TVORaTitulo& t3 = teste::novoTitulo(b, 3, QStringLiteral("10"));
    t3.Mensagem = {QStringLiteral("Um"), QStringLiteral("Dois"), QStringLiteral("Três"), QStringLiteral("Quatro"),
                   QStringLiteral("Cinco"), QStringLiteral("Seis")};
    t3.PercentualMulta = 10;
    t3.MultaValorFixo = true;
    // Leaves the fixed fine with a face value of zero to be divided by; the percentage must then
    // come out as 00 and the generation must go on.
    t3.setValorDocumento(Currency());
    // In wallet 10 the number 8 gives 16 + 7 = 23, remainder 1, and so the "P" expected at the end
    // of the field at 063.
    t3.setNossoNumero(QStringLiteral("8"));
    const QStringList l = teste::linhasDaRemessa(b, 400, 42);
    teste::conferirReferencia(l, "c6_400.rem");
    ASSERT_EQ(l.size(), 7) << "header, three details, two message records, trailer";
    EXPECT_EQ(em(l[0], 77, 3), u"336");
    EXPECT_EQ(em(l[0], 387, 8), u"00000042");
    EXPECT_EQ(em(l[0], 109, 12), u"000001234567");
    // The fine as a percentage: 10.00 on 200.00 is 5%; 2.5% goes to the even 2; on a value of 0, 0.
    EXPECT_EQ(em(l[1], 382, 3), u"205");
    EXPECT_EQ(em(l[2], 382, 3), u"202");
    EXPECT_EQ(em(l[4], 382, 3), u"200");
    // Dates not set are zeros; a set one is written.
    EXPECT_EQ(em(l[1], 174, 6), u"000000");
    EXPECT_EQ(em(l[1], 193, 6), u"000000");
    EXPECT_EQ(em(l[2], 193, 6), u"010724");
    EXPECT_EQ(em(l[2], 157, 4), u"9999");
    EXPECT_EQ(em(l[2], 109, 2), u"31");
    // The message record follows its detail: line 2 and three blank areas.
    EXPECT_EQ(em(l[3], 1, 1), u"2");
    EXPECT_EQ(em(l[3], 2, 80).trimmed(), u"DOIS");
    EXPECT_EQ(em(l[3], 82, 240).trimmed(), u"");
    EXPECT_EQ(em(l[3], 366, 10).trimmed(), u"REC2");
    // A message record takes a sequence number of its own, so the detail after it moves on by one
    // and the trailer ends at 7.
    EXPECT_EQ(em(l[3], 395, 6), u"000004");
    EXPECT_EQ(em(l[5], 162, 80).trimmed(), u"QUATRO");
    EXPECT_EQ(em(l[5], 242, 80).trimmed(), u"CINCO");
    // Remainder 1 prints "P" in the detail.
    EXPECT_EQ(em(l[4], 63, 12), u"0" + t3.NossoNumero() + u"P");
    EXPECT_EQ(em(l[6], 395, 6), u"000007");
}

TEST(C6, Remessa400ConfereComTabelasGenericas)
{
    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    for (TVORaTipoCobranca tipo : {cobBancoC6, cobBancoPefisa, cobBancoFibra}) {
        TVORaBoleto b;
        configurar(b, tipo);
        for (int n : {1, 2})
            teste::novoTitulo(b, n, carteiraDe(tipo));
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        // Written to a buffer by hand because Pefisa mixes line widths, while linhasDaRemessa is
        // given a single width for the whole file.
        b.GerarRemessaStream(1, buf);
        // Pefisa's details run on to 710: the generic tables judge their first 400 positions.
        QStringList l = teste::semFim(buf.data());
        for (QString& x : l)
            x.truncate(400);
        const auto c = teste::campos(l, [](const QString& x) -> QString {
            // Position 1 is the record type. A type without a table here, such as the message
            // record 2, gets an empty name.
            switch (x.at(0).unicode()) {
            case u'0': return QStringLiteral("cnab400/generic/remessa/header_arquivo");
            case u'1': return QStringLiteral("cnab400/generic/remessa/detalhe");
            case u'9': return QStringLiteral("cnab400/generic/remessa/trailer_arquivo");
            default: return {};
            }
        },
                                     {QStringLiteral("agencia"), QStringLiteral("conta"), QStringLiteral("conta_dv"), QStringLiteral("zeros01"), QStringLiteral("codigo_instrucao"), QStringLiteral("nosso_numero"), QStringLiteral("qtde_moeda"), QStringLiteral("numero_carteira"), QStringLiteral("codigo_carteira"), QStringLiteral("codigo_banco"), QStringLiteral("agencia_cobradora"), QStringLiteral("data_mora"), QStringLiteral("prazo"), QStringLiteral("valor_iof")});
        using teste::campo;
        SCOPED_TRACE(b.Banco().Nome().toStdString());
        EXPECT_EQ(campo(c[0], "codigo_banco").toInt(), b.Banco().Numero());
        for (int i = 0; i < 2; ++i) {
            const TVORaTitulo& t = b.ListadeBoletos[i];
            // The titles have no messages or invoices, so the detail of title i comes straight
            // after the header at index i + 1. As the header is number 1, the detail itself
            // carries i + 2.
            const QJsonObject& d = c[static_cast<std::size_t>(i + 1)];
            EXPECT_EQ(campo(d, "codigo_inscricao"), u"02");
            EXPECT_EQ(campo(d, "numero_inscricao"), u"06157250000116");
            EXPECT_EQ(campo(d, "codigo_ocorrencia"), u"01");
            EXPECT_EQ(campo(d, "numero_documento").trimmed(), t.SeuNumero);
            EXPECT_EQ(campo(d, "vencimento"), data6(t.Vencimento()));
            EXPECT_EQ(campo(d, "valor_titulo").toLongLong(), t.ValorDocumento().raw() / 100);
            EXPECT_EQ(campo(d, "especie"), u"01");
            EXPECT_EQ(campo(d, "sacado_numero_inscricao"), u"00090483926086");
            EXPECT_EQ(campo(d, "cep"), u"80010000");
            EXPECT_EQ(campo(d, "estado"), u"PR");
            EXPECT_EQ(campo(d, "numero_sequencial").toInt(), i + 2);
        }
    }
}

TEST(Pefisa, Detalhe710ReferenciaEPagamentoParcial)
{
    TVORaBoleto b;
    configurar(b, cobBancoPefisa);
    TVORaTitulo& t1 = teste::novoTitulo(b, 1, QStringLiteral("10"));
    t1.TipoPagamento = tpNao_Aceita_Valor_Divergente;
    t1.ValorMinPagamento() = Currency::fromRaw(1505000);
    t1.ValorMaxPagamento() = Currency::fromRaw(2000000);
    t1.QtdePagamentoParcial = 3;
    t1.Sacado().Email = QStringLiteral("jose@exemplo.com.br");
    t1.ValorDesconto2 = Currency::fromInt(3);
    t1.DataDesconto2 = QDate(2024, 6, 2);
    t1.Aceite = atSim;
    TVORaTitulo& t2 = teste::novoTitulo(b, 2, QStringLiteral("10"));
    // A minimum given as a percentage instead of a value: raw 125000 is 12.5. The record marks it
    // with "P", where the minimum value of t1 has "V".
    t2.PercentualMinPagamento() = Currency::fromRaw(125000);
    t2.Mensagem = {QStringLiteral("a"), QStringLiteral("b")};
    t2.EspecieDoc = QStringLiteral("cps");

    // The amounts take a decimal comma whatever the machine's locale.
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The pointer from setlocale may be overwritten by the next call, so the name is copied into a
    // string before the locale changes.
    const std::string cAntes = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C");
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    b.GerarRemessaStream(1, buf);
    // Both locales go back before the first assertion: a failing ASSERT leaves the function at
    // once and would carry the changed locale into later tests.
    QLocale::setDefault(antes);
    std::setlocale(LC_NUMERIC, cAntes.c_str());
    const QStringList l = teste::semFim(buf.data());
    teste::conferirReferencia(l, "pefisa400.rem");
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(l[1].size(), 710);
    EXPECT_EQ(l[2].size(), 710);
    EXPECT_EQ(l[3].size(), 400) << "the message record";
    // The sequence number stays at 395 in a line of 710 too; the extra fields follow it and do not
    // push it to the end of the line.
    EXPECT_EQ(em(l[1], 395, 6), u"000002");
    EXPECT_EQ(em(l[2], 395, 6), u"000003");
    EXPECT_EQ(em(l[3], 395, 6), u"000004");
    EXPECT_EQ(em(l[1], 18, 12), u"TRANSM01    ");
    EXPECT_EQ(em(l[1], 63, 12), t1.NossoNumero() + u"  ");
    EXPECT_EQ(em(l[1], 150, 1), u"A");
    EXPECT_EQ(em(l[2], 148, 2), u"17");
    EXPECT_EQ(em(l[1], 417, 40).trimmed(), u"PADARIA SãO JOãO LTDA") << "upper case of a to z only";
    EXPECT_EQ(em(l[1], 457, 40).trimmed(), u"AV. BRASIL 10");
    EXPECT_EQ(em(l[1], 514, 8), u"80020000");
    EXPECT_EQ(em(l[1], 522, 120).trimmed(), u"JOSE@EXEMPLO.COM.BR");
    // The second discount, as a six-digit date and 3.00 in cents over 13 positions.
    EXPECT_EQ(em(l[1], 642, 19), u"020624"
                                 u"0000000000300");
    EXPECT_EQ(em(l[1], 680, 2), u"3V");
    // Minimum and maximum take 13 positions each and are not in cents. The comma uses one of them:
    // 150.50 becomes 00000000150,5 and 200.00 becomes 0000000000200.
    EXPECT_EQ(em(l[1], 682, 26), u"00000000150,5"
                                 u"0000000000200");
    EXPECT_EQ(em(l[1], 708, 3), u" 03");
    // The second title sets a minimum of 12.5 percent and no maximum, so the last 13 positions are
    // zeros.
    EXPECT_EQ(em(l[2], 680, 28), u"1P"
                                 u"00000000012,5"
                                 u"0000000000000");
}

TEST(Pefisa, ValoresDecimaisSemDependerDoLocal)
{
    struct Caso {
        qint64 bruto;
        const char* texto;
    };
    // With four decimals in the raw form, 12345 is 1.2345 and keeps them all. Zeros at the end are
    // dropped, as in 1505000 giving 150,5, and the comma goes too when nothing is left after it,
    // as in 10000 giving 1.
    for (const Caso& c : {Caso {1505000, "150,5"}, Caso {0, "0"}, Caso {10000, "1"}, Caso {12345, "1,2345"},
                          Caso {99999990000, "9999999"}})
        EXPECT_EQ(TVORaBancoPefisa::valorDecimal(Currency::fromRaw(c.bruto)), QLatin1StringView(c.texto));
}

TEST(Fibra, RemessaNotasAvalistaEMensagem)
{
    TVORaBoleto b;
    configurar(b, cobBancoFibra);
    TVORaTitulo& t1 = teste::novoTitulo(b, 1, QStringLiteral("110"));
    t1.PercentualMulta = 2;
    t1.DataMulta = t1.Vencimento().addDays(5);
    // An invoice record has room for three, so the fourth invoice forces a second record of type
    // 4.
    for (int i = 1; i <= 4; ++i)
        t1.ListaDadosNFe().push_back({QStringLiteral("%1").arg(i, 44, 10, QLatin1Char('3')), QDate(2024, 5, i),
                                      QStringLiteral("NF%1").arg(i), Currency::fromInt(100 * i)});
    TVORaTitulo& t2 = teste::novoTitulo(b, 2, QStringLiteral("D"));
    t2.Sacado().Email = QStringLiteral("cliente@exemplo.com");
    t2.PercentualMulta = 2;
    t2.MultaValorFixo = true;
    t2.DataMulta = t2.Vencimento();
    t2.Mensagem = {QStringLiteral("Não receber após 30 dias")};
    TVORaTitulo& t3 = teste::novoTitulo(b, 3, QStringLiteral("110"));
    t3.Sacado().SacadoAvalista.CNPJCPF = QStringLiteral("90483926086");
    t3.Sacado().SacadoAvalista.TipoPessoa = pFisica;
    t3.Sacado().SacadoAvalista.NomeAvalista = QStringLiteral("Maria");
    t3.Sacado().SacadoAvalista.CEP = QStringLiteral("80010-000");
    const QStringList l = teste::linhasDaRemessa(b, 400);
    teste::conferirReferencia(l, "fibra400.rem");
    ASSERT_EQ(l.size(), 10) << "header; detail and two invoice records; detail, message and record 5; detail and "
                               "record 5; trailer";
    QString tipos;
    for (const QString& x : l)
        tipos += x.at(0);
    // The first title gives 1, 4, 4; the second 1, 2, 5; the third 1, 5. Record 5 follows the
    // title with an e-mail and the one with a guarantor; the first title, where neither is set
    // here, goes without it.
    EXPECT_EQ(tipos, u"0144125159");
    for (int i = 0; i < l.size(); ++i)
        EXPECT_EQ(em(l[i], 395, 6).toInt(), i + 1);
    // The detail has one position for the wallet, so "110" and "D" are both written as "D".
    EXPECT_EQ(em(l[1], 108, 1), u"D");
    EXPECT_EQ(em(l[4], 108, 1), u"D");
    // Here 1 is the percentage and 2 the fixed amount, the reverse of BTG's segment R. The last
    // two positions count the days from the due date to DataMulta: 5 for the first title and 0 for
    // the second.
    EXPECT_EQ(em(l[1], 90, 16), u"1"
                                u"0000000000200"
                                u"05");
    EXPECT_EQ(em(l[4], 90, 16), u"2"
                                u"0000000000200"
                                u"00");
    EXPECT_EQ(em(l[2], 2, 15).trimmed(), u"NF1");
    EXPECT_EQ(em(l[2], 17, 13), u"0000000010000");
    EXPECT_EQ(em(l[2], 30, 8), u"01052024");
    EXPECT_EQ(em(l[3], 2, 15).trimmed(), u"NF4");
    // Each invoice takes 80 positions: 15 for the number, 13 for the amount, 8 for the date and 44
    // for the key. The two unused places still have to be filled, with 15 blanks and then 13 + 8 +
    // 44 = 65 zeros.
    EXPECT_EQ(em(l[3], 82, 160), QString(15, u' ') + QString(65, u'0') + QString(15, u' ') + QString(65, u'0'));
    EXPECT_EQ(em(l[5], 1, 2), u"20");
    // Unlike C6, Fibra writes the first message line, so one line is enough for a record. Upper
    // case is applied to a to z only, and the accented letters stay small.
    EXPECT_EQ(em(l[5], 3, 69).trimmed(), u"NãO RECEBER APóS 30 DIAS");
    EXPECT_EQ(em(l[6], 2, 120).trimmed(), u"");
    EXPECT_EQ(em(l[6], 122, 16), u"00" + QString(14, u'0'));
    // Type 01 is a natural person, and the eleven digits of the number are filled with zeros on
    // the left up to 14. In the record of the title without a guarantor, type and number are all
    // zeros.
    EXPECT_EQ(em(l[8], 122, 16), u"01"
                                 u"00090483926086");
    EXPECT_EQ(em(l[8], 190, 8), u"80010000");
    // The guarantor's name goes into the detail itself, while the number and postcode checked
    // above are in record 5.
    EXPECT_EQ(em(l[7], 352, 30).trimmed(), u"MARIA");
}

// Each bank's refusals stop the remittance before a byte is written, naming what is wrong.
TEST(C6PefisaFibra, Recusas)
{
    struct Caso {
        TVORaTipoCobranca banco;
        TVORaLayoutRemessa layout;
        std::function<void(TVORaTitulo&)> preparar;
        const char* mensagem;
    };
    // The Pefisa species case expects the record name "C6 - detalhe CNAB 400", the same as in C6's
    // own case, so a new name for that record touches both. Wallet 112 is refused by Fibra because
    // only a known wallet is turned into its one-letter code, and three characters do not fit in
    // position 108.
    const Caso casos[] = {
        {cobBancoC6, c240, [](TVORaTitulo&) {}, "CNAB 240 não implementado para o banco C6BANK (336)."},
        {cobBancoPefisa, c240, [](TVORaTitulo&) {}, "Não implementado CNAB240"},
        {cobBancoFibra, c240, [](TVORaTitulo&) {}, "Não implementado CNAB240"},
        // A species outside the table would shift every later column by one.
        {cobBancoPefisa, c400, [](TVORaTitulo& t) { t.EspecieDoc = QStringLiteral("DMI"); },
         "Registro \"C6 - detalhe CNAB 400\", campo \"Especie\" (posições 148-149): o valor \"DMI\" tem 3 caracteres e o "
         "campo só comporta 2."},
        {cobBancoFibra, c400, [](TVORaTitulo& t) { t.EspecieDoc = QStringLiteral("DMI"); },
         "Registro \"FIBRA - detalhe CNAB 400\", campo \"Especie\" (posições 148-149): o valor \"DMI\" tem 3 caracteres e "
         "o campo só comporta 2."},
        // A protest of 120 days is never written as 12.
        {cobBancoC6, c400, [](TVORaTitulo& t) { t.setDataProtesto(t.Vencimento().addDays(120)); },
         "Registro \"C6 - detalhe CNAB 400\", campo \"Protesto\" (posições 157-160): o valor \"06120\" tem 5 caracteres e "
         "o campo só comporta 4."},
        {cobBancoFibra, c400, [](TVORaTitulo& t) { t.setCarteira(QStringLiteral("112")); },
         "Registro \"FIBRA - detalhe CNAB 400\", campo \"Carteira\" (posições 108-108): o valor \"112\" tem 3 caracteres "
         "e o campo só comporta 1."},
    };
    for (const Caso& c : casos) {
        TVORaBoleto b;
        configurar(b, c.banco);
        // The layout is set after configurar and the title is altered last, so each case differs
        // from a valid remittance in one thing only.
        b.LayoutRemessa = c.layout;
        c.preparar(teste::novoTitulo(b, 1, carteiraDe(c.banco)));
        QByteArray escrito;
        EXPECT_EQ(erroDaRemessa(b, &escrito), QString::fromUtf8(c.mensagem));
        // A refusal found in a detail comes after the header, yet nothing of the header may have
        // reached the stream.
        EXPECT_TRUE(escrito.isEmpty());
    }
}

TEST(C6PefisaFibra, TabelasDeOcorrenciasEMotivos)
{
    TVORaBoleto b;
    configurar(b, cobBancoC6);
    teste::conferirOcorrencias(b, "c6", "C6PefisaFibra.TabelasDeOcorrenciasEMotivos");
    EXPECT_EQ(b.Banco().TipoOcorrenciaToCodRemessa(toRemessaNaoProtestar), u"10");
    EXPECT_EQ(b.Banco().TipoOcorrenciaToCodRemessa(toRemessaOutrasAlteracoes), u"90");
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(34), toRemessaBaixaporPagtoDiretoCedente);
    teste::conferirMotivos(b, "c6", "C6PefisaFibra.TabelasDeOcorrenciasEMotivos");

    TVORaBoleto p;
    configurar(p, cobBancoPefisa);
    // Pefisa is held against the same stored table as C6. Its outgoing codes are checked by hand
    // below, where they part from C6's: 31 instead of 90 and 01 instead of 10.
    teste::conferirOcorrencias(p, "c6", "C6PefisaFibra.TabelasDeOcorrenciasEMotivos cobBancoPefisa");
    EXPECT_EQ(p.Banco().TipoOcorrenciaToCodRemessa(toRemessaOutrasAlteracoes), u"31");
    EXPECT_EQ(p.Banco().TipoOcorrenciaToCodRemessa(toRemessaNaoProtestar), u"01");

    TVORaBoleto f;
    configurar(f, cobBancoFibra);
    // Fibra has no stored table here, so sample codes are checked one by one. For a settled title
    // it returns empty strings as code and description, and callers must be ready for that.
    EXPECT_EQ(f.Banco().CodOcorrenciaToTipo(74), toRetornoConfirmacaoCancelamentoBaixaAutomatica);
    EXPECT_EQ(f.Banco().TipoOCorrenciaToCod(toRetornoLiquidado), u"");
    EXPECT_EQ(f.Banco().TipoOcorrenciaToDescricao(toRetornoLiquidado), u"");
    EXPECT_EQ(f.Banco().CodMotivoRejeicaoToDescricao(toRetornoRegistroRecusado, 9021), u"");
    EXPECT_EQ(f.Banco().TipoOcorrenciaToCodRemessa(toRemessaCancelarAbatimento), u"01");
    EXPECT_EQ(f.Banco().TipoOcorrenciaToCodRemessa(toRemessaCancelarInstrucaoProtestoBaixa), u"18");
}

// Remittance, the bank's return of it and the same titles back, through the engine's reader.
TEST(C6PefisaFibra, RetornoIdaEVolta)
{
    for (TVORaTipoCobranca tipo : {cobBancoC6, cobBancoPefisa, cobBancoFibra}) {
        TVORaBoleto b;
        configurar(b, tipo);
        for (int n : {7, 88, 999})
            teste::novoTitulo(b, n, carteiraDe(tipo));
        const QString banco = QStringLiteral("%1").arg(b.Banco().Numero(), 3, 10, QLatin1Char('0'));
        TVORaBoleto r;
        configurar(r, tipo);
        // Occurrence 03 must be read as a refused registration and 05 kept as its reason. The
        // object r starts without titles, so the three found below come from the file alone.
        ASSERT_EQ(teste::lerRetorno(r, teste::arquivoDe(retorno400(b, banco, QStringLiteral("03"), QStringLiteral("05")))),
                  u"<sem erro>");
        ASSERT_EQ(r.ListadeBoletos.Count(), 3);
        for (int i = 0; i < 3; ++i) {
            const TVORaTitulo& a = b.ListadeBoletos[i];
            const TVORaTitulo& t = r.ListadeBoletos[i];
            EXPECT_EQ(t.NossoNumero(), a.NossoNumero());
            EXPECT_EQ(t.Carteira(), a.Carteira());
            EXPECT_EQ(t.Vencimento(), a.Vencimento());
            EXPECT_EQ(t.ValorDocumento(), a.ValorDocumento());
            EXPECT_EQ(t.ValorRecebido, a.ValorDocumento());
            EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoRegistroRecusado);
            EXPECT_EQ(t.MotivoRejeicaoComando, QStringList {QStringLiteral("05")});
        }
        // value(0) returns an empty string when the list has no entry, so the Fibra case passes
        // without indexing past the end.
        EXPECT_EQ(r.ListadeBoletos[0].DescricaoMotivoRejeicaoComando.value(0),
                  tipo == cobBancoFibra ? u"" : u"0005 - Outros Motivos");
        // Another bank's file.
        r.NomeArqRetorno = QStringLiteral("x.ret");
        EXPECT_EQ(mensagemDe([&] {
                      r.Banco().BancoClass().LerRetorno400(retorno400(b, QStringLiteral("341"), QStringLiteral("06"),
                                                                      QStringLiteral("00")));
                  }),
                  u"x.retnão é um arquivo de retorno do " + r.Banco().Nome());
    }
}

TEST(C6PefisaFibra, SementesDoFuzzDosLeitoresSaoLidas)
{
    // One row for each charge type. A bank added to this group needs a row here and a place in the
    // loops above, which name the three types one by one.
    teste::conferirSementes({
        {"c6_400.ret", cobBancoC6, 2},
        {"pefisa400.ret", cobBancoPefisa, 2},
        {"fibra400.ret", cobBancoFibra, 2},
    });
}
