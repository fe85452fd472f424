/*
 * Checks the Caixa bank class against fixed values, hand-worked digits, reference files and, where
 * Node libraries are present, independent implementations. Most tests start with configurarCaixa,
 * which chooses the bank and fills the payee, then add titles with titulo and ask the class for a
 * bar code, a printed field or a remittance. Return files are built as lists of fixed-width lines
 * whose headers repeat the configured payee, then read back into a TVORaBoleto whose titles are
 * compared. The round-trip tests join both halves, turning remittance lines into the bank's
 * answer. Positions in the checks count from 0 unless a table says otherwise.
 */
#include "testsupport/fontes.h"
#include "finance/banks/bancocaixa.h"
#include "finance/banks/bancocitibank.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "testsupport/juizes.h"
#include "apoio.h"

#include <QTemporaryDir>

#include <cstring>

using namespace quorel;
using namespace quorel::bancos;
using teste::mensagemDe;

namespace {

// Compared as a whole, so the CRLF in the middle and the quotes around both wallets are part of
// the expected text.
const QString kCarteiraInvalida = QStringLiteral("Carteira Inválida.\r\nUtilize \"RG\" ou \"SR\"");

// The agency 01234 and the payee code 123456 are repeated in the headers that retorno240 and
// retorno400 write; change one without the others and the readers refuse the file as another
// payee's. The reference returned is the payee inside `b`, so a caller can alter it after the
// common set-up.
TVORaCedente& configurarCaixa(TVORaBoleto& b, TVORaLayoutRemessa layout = c240)
{
    b.LayoutRemessa = layout;
    TVORaCedente& c = teste::configurarCedente(b, cobCaixaEconomica, "01234", "", "123456", "0");
    // Six digits is the usual case here. Tests of a seven-digit code set the layout version and
    // replace this code after the set-up.
    c.CodigoCedente = QStringLiteral("123456");
    return c;
}

// `n` ends up as the our number: title 123 formats as 14000000000000123. With the default wallet
// and the issuer set below, the modality is 14. The reference points into the title list of `b`,
// so changes made through it reach the remittance.
TVORaTitulo& titulo(TVORaBoleto& b, int n, const QString& carteira = QStringLiteral("RG"))
{
    TVORaTitulo& t = teste::novoTitulo(b, n, carteira);
    // Fixes the second digit of the modality at 4. Tests of bank-issued titles overwrite it and
    // get 1.
    t.CarteiraEnvio = tceCedente;
    return t;
}

// The cast is unchecked, so the bank must already have been set to cobCaixaEconomica, as
// configurarCaixa does; with another bank class behind it the behaviour is undefined. The factory
// test proves the real type with a dynamic_cast.
TVORaCaixaEconomica& caixa(TVORaBoleto& b) { return static_cast<TVORaCaixaEconomica&>(b.Banco().BancoClass()); }

// Weights 9, 8 ... 2 from the right, then 9 again; the remainder by 11 is the digit, 10 gives 0.
int restoCaixa(const QString& digitos)
{
    int soma = 0;
    // `i` counts from the right, and i % 8 starts the weights again after eight digits: i = 0
    // weighs 9, i = 7 weighs 2, i = 8 weighs 9. For "12" the sum is 2x9 + 1x8 = 26, remainder 4.
    for (qsizetype i = 0; i < digitos.size(); ++i)
        soma += digitos.at(digitos.size() - 1 - i).digitValue() * (9 - i % 8);
    // This is the raw remainder, 0 to 10. Turning 10 into 0 is left to the callers, because one
    // test has to tell the two remainders apart.
    return soma % 11;
}

// A return file of Caixa's CNAB 240: the file header, the lot header, `detalhes` and the trailers.
QStringList retorno240(const QStringList& detalhes, const QString& banco = QStringLiteral("104"))
{
    // The fields stand by offset, so each leftJustified must be given the start of the next one:
    // agency at 52, its digit at 57, payee code at 58, name at 72. The payee code is what the
    // reader compares with the configured payee.
    QString h = banco + QStringLiteral("00000         2") + QStringLiteral("06157250000116").rightJustified(14, u'0');
    h = h.leftJustified(52, u'0') + QStringLiteral("01234") + QStringLiteral("0") + QStringLiteral("123456");
    h = h.leftJustified(72, u' ') + QStringLiteral("PADARIA SAO JOAO LTDA").leftJustified(30) + QStringLiteral("CAIXA ECONOMICA FEDERAL");
    // Offset 142 holds "2", the mark of a return; a "1" there makes it a remittance. Then follow
    // the date 24052024, the time, the file number 000042 and the layout version 050, which the
    // tests expect back as 24 May 2024 and 42.
    h = h.leftJustified(142, u' ') + QStringLiteral("224052024101112000042050");
    QString lote = banco + QStringLiteral("00011T01  030 2") + QStringLiteral("06157250000116").rightJustified(15, u'0');
    // Two dates from offset 191: 24 May and 27 May 2024. The second is the one that comes back as
    // DataCreditoLanc, apart from the credit date each title gets from its own U segment.
    lote = lote.leftJustified(191, u' ') + QStringLiteral("2405202427052024");
    QStringList l {h.leftJustified(240), lote.leftJustified(240)};
    l << detalhes;
    // Character 7 is the record type, 5 for the lot trailer and 9 for the file trailer. The totals
    // stay blank, and the reader takes the file all the same.
    l << QString(banco + QStringLiteral("00015")).leftJustified(240) << QString(banco + QStringLiteral("99999")).leftJustified(240);
    return l;
}

// Builds a T segment from the same layout table the class reads with, so fields are given by name.
// Writer and reader share that table, and a column wrong in it would agree with itself here; the
// comparison with independent tables further down is what ties the positions to the bank's.
// Amounts are in cents: "12345" is 123.45, which Currency holds as raw 1234500, with four
// decimals.
QString segmentoT(int seq, const char* ocorrencia, const char* modalidade, const char* nossoNumero, const char* motivo,
                  const char* forma = "  ")
{
    Registro t(TVORaCaixaEconomica::LayoutRetornoT());
    t.set("Sequencia", seq)
        .set("Movimento", ocorrencia)
        .set("Modalidade", modalidade)
        .set("NossoNumero", nossoNumero)
        .set("NumeroDocumento", "NF1")
        .set("Vencimento", "10062024")
        .set("Valor", "12345")
        .set("BancoCobrador", "000")
        .set("AgenciaCobradora", "01234")
        .set("SeuNumero", "REC1")
        .set("TipoSacado", "1")
        .set("CNPJCPFSacado", "90483926086")
        .set("NomeSacado", "JOSE DA SILVA")
        .set("Tarifa", "250")
        .set("Motivo", motivo)
        .set("FormaPagto", forma);
    return t.montar();
}

// Gives the payment part of the title opened by the T before it; it carries no our number of its
// own here. The amounts fit together: 123.45 plus 1.00 of interest is 124.45 paid, and less the
// 2.50 charge of the T segment it is 121.95 received.
QString segmentoU(int seq)
{
    Registro u(TVORaCaixaEconomica::LayoutRetornoU());
    u.set("Sequencia", seq)
        .set("Movimento", "06")
        .set("Juros", "100")
        .set("Pago", "12445")
        .set("Recebido", "12195")
        .set("DataOcorrencia", "12062024")
        .set("DataCredito", "13062024");
    return u.montar();
}

// A further reason for the title of the T before it, written by offset. The prefix takes 8
// characters, the sequence 5, "W" and a blank 2, the occurrence 2 and the filler 11, so the reason
// starts after 28 characters, at position 29. The message expected for a reason that is not a
// number names positions 29 to 30.
QString segmentoW(int seq, const char* ocorrencia, const char* motivo)
{
    const QString w = QStringLiteral("10400013%1W ").arg(seq, 5, 10, QLatin1Char('0')) + QLatin1StringView(ocorrencia)
        + QString(11, u' ') + QLatin1StringView(motivo);
    return w.leftJustified(240);
}

} // namespace

TEST(Caixa, FabricaCriaAsClassesComSuasIdentidades)
{
    struct Caso {
        TVORaTipoCobranca tipo;
        const char* classe;
        int numero;
        int tamanhoNossoNumero;
    };
    // Both Caixa classes answer with number 104, so the number alone can't tell them apart; the
    // class name and the length of the our number do.
    const Caso casos[] = {
        {cobCaixaEconomica, "TVORaCaixaEconomica", 104, 15},
        {cobCaixaSicob, "TVORaCaixaEconomicaSICOB", 104, 0},
        {cobCitiBank, "TVORaBancoCitiBank", 745, 11},
    };
    for (const Caso& c : casos) {
        TVORaBoleto b;
        b.Banco().setTipoCobranca(c.tipo);
        EXPECT_EQ(NomeClasseBanco(c.tipo), QLatin1StringView(c.classe));
        EXPECT_EQ(b.Banco().Numero(), c.numero);
        EXPECT_EQ(b.Banco().TamanhoMaximoNossoNum(), c.tamanhoNossoNumero);
    }
    TVORaBoleto b;
    b.Banco().setTipoCobranca(cobCaixaEconomica);
    // This is the guarantee the static_cast in `caixa` stands on.
    EXPECT_NE(dynamic_cast<TVORaCaixaEconomica*>(&b.Banco().BancoClass()), nullptr);
    EXPECT_EQ(b.Banco().Nome(), u"Caixa Economica Federal");
    EXPECT_EQ(b.Banco().LocalPagamento(), u"Preferencialmente nas Casas Lotéricas até o valor limite");
    ASSERT_EQ(b.Banco().OrientacoesBanco().size(), 1);
    // The guidance is one string with CRLF between its lines. The blank at the end of the first
    // two lines is part of what is compared, and the last line is checked only by its beginning.
    const QStringList linhas = b.Banco().OrientacoesBanco().first().split(QStringLiteral("\r\n"));
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[0], u"SAC CAIXA: 0800 726 0101 (informações, reclamações, sugestões e elogios) ");
    EXPECT_EQ(linhas[1], u"Para pessoas com deficiência auditiva ou de fala: 0800 726 2492 ");
    EXPECT_TRUE(linhas[2].startsWith(u"Ouvidoria: 0800 725 7474 - www.")) << linhas[2].toStdString();
    // The acceptance box says "A" where other banks print "S".
    TVORaTitulo& t = titulo(b, 1);
    t.Aceite = atSim;
    EXPECT_EQ(b.Banco().BancoClass().DefineAceiteImpressao(t), u"A");
    // The agency digit is not required.
    b.Cedente.Nome = QStringLiteral("Loja");
    b.Cedente.setAgencia(QStringLiteral("1234"));
    b.Cedente.setConta(QStringLiteral("1"));
    b.Cedente.ContaDigito = QStringLiteral("0");
    // mensagemDe gives the text of the error raised by the call, and "<sem erro>" when it ends
    // without one. The payee above has name, agency, account and account digit but no agency
    // digit, so asking for it would show here.
    EXPECT_EQ(mensagemDe([&] { b.ChecarDadosObrigatorios(); }), u"<sem erro>");
}

// Wallet and issuer give the modality; the our number is the modality and 15 digits, and its digit
// the remainder by 11 with weights 9 down to 2.
TEST(Caixa, ModalidadeNossoNumeroEDigitos)
{
    struct Caso {
        const char* carteira;
        TVORaCarteiraEnvio envio;
        const char* nossoNumero;
        const char* formatado;
    };
    // The first digit is the wallet, 1 for "RG" and 2 for "SR"; the second is the issuer, 4 for
    // the payee and 1 for the bank. An empty number is filled with zeros like any short one, and
    // is not an error at this point.
    const Caso casos[] = {
        {"RG", tceCedente, "123", "14000000000000123"},
        {"RG", tceBanco, "123", "11000000000000123"},
        {"SR", tceCedente, "9", "24000000000000009"},
        {"SR", tceBancoEmail, "9", "21000000000000009"}, // e-mail issued by the bank: issuer 1
        {"RG", tceCedente, "", "14000000000000000"},
        {"RG", tceCedente, "12.345-6", "14000000000123456"}, // separators dropped
    };
    for (const Caso& c : casos) {
        TVORaBoleto b;
        configurarCaixa(b);
        TVORaTitulo& t = titulo(b, 1, QLatin1StringView(c.carteira).toString());
        t.CarteiraEnvio = c.envio;
        t.setNossoNumero(QLatin1StringView(c.nossoNumero).toString());
        const QString esperado = QLatin1StringView(c.formatado).toString();
        EXPECT_EQ(caixa(b).FormataNossoNumero(t), esperado) << c.nossoNumero;
        // The digit is taken over all 17 digits, modality included, so the same our number has a
        // different sum under another wallet or issuer.
        const int resto = restoCaixa(esperado);
        EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), QString::number(resto == 10 ? 0 : resto)) << c.nossoNumero;
        EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), esperado + u'-' + b.Banco().CalcularDigitoVerificador(t));
    }
    // The worked example: 3x9 + 2x8 + 1x7 + 4x2 + 1x9 = 67, remainder 1.
    TVORaBoleto b;
    configurarCaixa(b);
    TVORaTitulo& t = titulo(b, 123);
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"14000000000000123-1");
    // Remainders 10 and 0 both give "0".
    bool dez = false, zero = false;
    // Every number adds to the 17 that the modality 14 gives (4x2 + 1x9). Number 3 makes 27 + 17 =
    // 44, remainder 0, and number 9 makes 81 + 17 = 98, remainder 10, so the search ends after 9.
    for (int n = 1; n < 200 && !(dez && zero); ++n) {
        t.setNossoNumero(QString::number(n));
        const int resto = restoCaixa(caixa(b).FormataNossoNumero(t));
        if (resto == 10 || resto == 0) {
            EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), u"0") << n;
            (resto == 10 ? dez : zero) = true;
        }
    }
    // Without this check the loop could run out without meeting one of the remainders, and the
    // test would pass having proved nothing about it.
    EXPECT_TRUE(dez && zero);
    // The payee code: 6x9 + 5x8 + 4x7 + 3x6 + 2x5 + 1x4 = 154, remainder 0; shown as stored.
    EXPECT_EQ(caixa(b).CalcularDVCedente(t), u"0");
    // One digit short on purpose: the formatted code is filled to six digits, while the printed
    // field shows the five as stored.
    b.Cedente.CodigoCedente = QStringLiteral("12345");
    EXPECT_EQ(caixa(b).DefineCodigoCedente(b.Cedente), u"012345");
    // 5x9 + 4x8 + 3x7 + 2x6 + 1x5 = 115, remainder 5: the digit is over the zero-filled code.
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"1234/12345-5");
    // With file version 107 and lot version 67 the same stored code is filled to seven digits
    // instead of six. The versions stay set on this object, so the checks that need six digits
    // have to come before.
    b.Banco().setLayoutVersaoArquivo(107);
    b.Banco().setLayoutVersaoLote(67);
    EXPECT_EQ(caixa(b).DefineCodigoCedente(b.Cedente), u"0012345");
    // The way back from modality to wallet. 21 gives "SR", but 12 is refused, since 2 is not an
    // issuer digit. A return file with modality 12 stops with this same message.
    EXPECT_EQ(caixa(b).ConverteModalidadeEmCodCarteira(21), u"SR");
    EXPECT_EQ(mensagemDe([&] { caixa(b).ConverteModalidadeEmCodCarteira(12); }),
              u"Código de Modalidade Inválido para Carteira \"RG\" ou \"SR\"");
    // The setter itself refuses 16 digits, before any formatting, so a title can't take in a
    // number that would overflow its 15 positions.
    EXPECT_EQ(mensagemDe([&] { t.setNossoNumero(QStringLiteral("1234567890123456")); }), u"Tamanho Máximo do Nosso Número é: 15");
}

// A wallet other than "RG" or "SR", in any case or with a blank, is refused by every road: slip,
// bar code and both remittances; nothing of the refused remittance is written.
TEST(Caixa, CarteiraInvalidaRecusadaEmTodoCaminho)
{
    for (const char* carteira : {"rg", "RG ", "sr", "CS", ""}) {
        for (TVORaLayoutRemessa layout : {c240, c400}) {
            // A new folder each round, so that a file left by one wallet or layout can't be taken
            // for the output of another.
            QTemporaryDir pasta;
            TVORaBoleto b;
            configurarCaixa(b, layout);
            b.DirArqRemessa = pasta.path();
            // The valid title comes first on purpose: a writer that sent records to the file title
            // by title would leave this one behind when it met the second, and the folder would
            // not be empty.
            titulo(b, 1);
            TVORaTitulo& t = titulo(b, 2, QLatin1StringView(carteira).toString());
            EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }), kCarteiraInvalida) << carteira;
            EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCampoNossoNumero(t); }), kCarteiraInvalida);
            EXPECT_EQ(mensagemDe([&] { b.GerarRemessa(1); }), kCarteiraInvalida);
            EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty()) << carteira;
        }
    }
}

// Bar code positions: payee block (code and its digit, or a 7-digit code alone), the our number
// split around the wallet and issuer digits, and the free field's own digit.
TEST(Caixa, CodigoDeBarras)
{
    TVORaBoleto b;
    configurarCaixa(b);
    TVORaTitulo& t = titulo(b, 123);
    t.setVencimento(QDate(2024, 6, 10));
    // Raw 1005000 is 100.50, which the bar code carries as ten digits of cents from offset 9.
    t.setValorDocumento(Currency::fromRaw(1005000));
    const QString cb = b.Banco().MontarCodigoBarras(t);
    ASSERT_EQ(cb.size(), 44);
    EXPECT_EQ(cb.left(4), u"1049");
    EXPECT_EQ(cb.mid(9, 10), u"0000010050");
    // The 24 digits before the last one. The free field fills positions 20 to 44 of the bar code,
    // and its own digit is the final character, checked apart below.
    const QString livre = cb.mid(19, 24);
    // Code 123456 with its digit 0, the first three of the 15 number digits, wallet 1, the next
    // three, issuer 4, and the last nine digits. That is 7 + 3 + 1 + 3 + 1 + 9 = 24.
    EXPECT_EQ(livre, u"1234560"
                     u"000"
                     u"1"
                     u"000"
                     u"4"
                     u"000000123");
    // Here the weighted sum of the 24 digits is 198, which 11 divides, so the bar code ends in 0.
    EXPECT_EQ(cb.right(1), QString::number(restoCaixa(livre) == 10 ? 0 : restoCaixa(livre)));

    // A seven-digit code takes the whole first block, including the place where a six-digit code
    // has its check digit.
    b.Banco().setLayoutVersaoArquivo(7);
    b.Cedente.CodigoCedente = QStringLiteral("7654321");
    EXPECT_EQ(b.Banco().MontarCodigoBarras(t).mid(19, 7), u"7654321");
}

// The free field, digits and line against two independent implementations: one builds the Caixa
// bar code (it takes the modality as its wallet and only due dates before 2024), the other checks
// every digit, the due date and the value of bar code and line.
TEST(Caixa, CodigosConferemComImplementacoesIndependentes)
{
    if (!teste::nodeCom("gerar-boletos") || !teste::nodeCom("@mrmgomes/boleto-utils"))
        QUOREL_JUIZ_AUSENTE() << "node ou as bibliotecas de comparação ausentes";
    struct Caso {
        const char* carteira;
        TVORaCarteiraEnvio envio;
        const char* nossoNumero;
        QDate vencimento;
        qint64 centavos;
    };
    // The due dates all lie before 2024 because the first implementation takes no later ones. The
    // second case fills all 15 digits of the our number and has the smallest value, one cent; the
    // third has the largest value that ten digits can hold.
    const Caso casos[] = {
        {"RG", tceCedente, "123", QDate(2023, 10, 6), 10050},
        {"SR", tceCedente, "987654321012345", QDate(2023, 1, 31), 1},
        {"RG", tceBanco, "42", QDate(2023, 12, 29), 9999999999},
        {"SR", tceBanco, "5", QDate(2022, 7, 7), 123456},
    };
    QString entrada, validar;
    QStringList nossos, todos;
    for (const Caso& c : casos) {
        TVORaBoleto b;
        configurarCaixa(b);
        TVORaTitulo& t = titulo(b, 1, QLatin1StringView(c.carteira).toString());
        t.CarteiraEnvio = c.envio;
        t.setNossoNumero(QLatin1StringView(c.nossoNumero).toString());
        t.setVencimento(c.vencimento);
        // Cents times 100 gives the four decimals of Currency. The largest case becomes
        // 999999999900, beyond 32 bits, so the field has to stay a qint64.
        t.setValorDocumento(Currency::fromRaw(c.centavos * 100));
        const QString cb = b.Banco().MontarCodigoBarras(t);
        // Each case puts in two lines, first the bar code and then the typed line made from it.
        // The validation loop below relies on this order to find its case again.
        validar += cb + u'\n' + b.Banco().MontarLinhaDigitavel(cb, &t) + u'\n';
        todos << cb;
        if (c.envio != tceCedente) // the first implementation knows only the payee-issued modalities
            continue;
        nossos << cb;
        // The first implementation takes the modality as a wallet of its own, so it is cut off the
        // formatted number: 14000000000000123 goes over as 000000000000123 and 14.
        entrada += QStringLiteral("%1;%2;%3;%4\n")
                       .arg(c.vencimento.toString(QStringLiteral("MM-dd-yyyy")))
                       .arg(c.centavos)
                       .arg(caixa(b).FormataNossoNumero(t).mid(2))
                       .arg(caixa(b).RetornaModalidade(t));
    }
    // The script reads one title a line from standard input and prints one bar code a line, in the
    // same order, so the two lists can be compared whole.
    const QStringList gerados = teste::rodarNode(QStringLiteral(R"(
const { Bancos, Boletos } = require('gerar-boletos')
const endereco = { logradouro: 'Rua das Flores', bairro: 'Centro', cidade: 'Curitiba', estadoUF: 'PR', cep: '80010000' }
for (const l of require('fs').readFileSync(0, 'utf8').split('\n').filter(x => x.trim())) {
  const [venc, centavos, nossoNumero, carteira] = l.split(';')
  const banco = new Bancos.Caixa()
  const b = new Boletos({ banco, instrucoes: [],
    pagador: { nome: 'Cliente', RegistroNacional: '90483926086', endereco },
    beneficiario: { nome: 'Padaria', cnpj: '06157250000116', endereco,
      dadosBancarios: { carteira, agencia: '1234', agenciaDigito: '0', conta: '123456', contaDigito: '0', nossoNumero,
                        nossoNumeroDigito: '0' } },
    boleto: { numeroDocumento: '1', especieDocumento: 'DM', valor: Number(centavos) / 100,
              datas: { vencimento: venc, processamento: venc, documentos: venc } } })
  b.gerarBoleto()
  console.log(banco.geraCodigoDeBarrasPara(b.boletoInfo))
})"),
                                                 entrada.toUtf8())
                                    .split(u'\n', Qt::SkipEmptyParts);
    // A title missing from the output or out of order fails here too, not only a wrong digit.
    EXPECT_EQ(gerados, nossos);

    const std::vector<QJsonObject> validados = teste::validarBoletos(validar.split(u'\n', Qt::SkipEmptyParts));
    // Fatal on purpose: the loop below uses the position of an answer to index the cases, so the
    // count has to be right first.
    ASSERT_EQ(validados.size(), static_cast<std::size_t>(2 * todos.size()));
    for (std::size_t i = 0; i < validados.size(); ++i) {
        const QJsonObject& r = validados[i];
        // Answers 0 and 1 belong to case 0, answers 2 and 3 to case 1, and so on.
        const qsizetype k = static_cast<qsizetype>(i / 2);
        EXPECT_TRUE(r.value(QStringLiteral("sucesso")).toBool()) << todos[k].toStdString();
        // For the odd answers the bar code was worked back from the typed line, so this also
        // proves that MontarLinhaDigitavel loses nothing.
        EXPECT_EQ(r.value(QStringLiteral("codigoBarras")).toString(), todos[k]);
        // The value comes as a floating-point amount in reais; it is rounded to cents, since a
        // plain cast could cut 0.29 x 100 down to 28.
        EXPECT_EQ(qRound64(r.value(QStringLiteral("valor")).toDouble() * 100), casos[k].centavos);
    }
}

// ---------------------------------------------------------------- CNAB 240 remittance

TEST(Caixa, Remessa240Referencia)
{
    TVORaBoleto b;
    configurarCaixa(b);
    TVORaTitulo& t1 = titulo(b, 1);
    t1.Mensagem = {QStringLiteral("Não receber após 30 dias"), QStringLiteral("Multa de 2%")};
    t1.PercentualMulta = 2;
    t1.ValorMoraJuros = Currency::fromRaw(1500);
    t1.Sacado().Email = QStringLiteral("jose@exemplo.com.br");
    TVORaTitulo& t2 = titulo(b, 2, QStringLiteral("SR"));
    t2.CarteiraEnvio = tceBanco;
    t2.ValorDesconto = Currency::fromInt(5);
    t2.DataDesconto = QDate(2024, 6, 1);
    t2.TipoDesconto = tdPercentualAteDataInformada;
    t2.Sacado().SacadoAvalista.NomeAvalista = QStringLiteral("Comercial Avalista Ltda");
    t2.Sacado().SacadoAvalista.TipoPessoa = pJuridica;
    t2.Sacado().SacadoAvalista.CNPJCPF = QStringLiteral("11.222.333/0001-81");
    // The 7 is the file number, which goes into the header.
    const QStringList l = teste::linhasDaRemessa(b, 240, 7);
    teste::conferirReferencia(l, "caixa240.rem");

    // P1 Q2 R3 S4 P5 Q6 R7: the lot counts 9 records and 2 titles, the file 11.
    ASSERT_EQ(l.size(), 11);
    const char* segmentos = "PQRSPQR";
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(l[2 + i].at(13), QLatin1Char(segmentos[i]));
        EXPECT_EQ(l[2 + i].mid(8, 5).toInt(), i + 1);
    }
    // The lot counts its own header and trailer with the seven segments, 7 + 2 = 9; the file adds
    // its two, giving 11.
    EXPECT_EQ(l[9].mid(17, 6), u"000009");
    EXPECT_EQ(l[9].mid(23, 6), u"000002");
    // raw() has four decimals and the file two, hence the division by 100.
    EXPECT_EQ(l[9].mid(29, 17).toLongLong(), (t1.ValorDocumento() + t2.ValorDocumento()).raw() / 100);
    EXPECT_EQ(l[10].mid(23, 6), u"000011");
    EXPECT_EQ(l[5].mid(20, 140).trimmed(), u"Não receber após 30 dias / Multa de 2%");
    // A fine with no date of its own is dated the day after the due date.
    EXPECT_EQ(l[4].mid(65, 24), u"2" + t1.Vencimento().addDays(1).toString(QStringLiteral("ddMMyyyy")) + u"000000000000200");
    // The class object outlives the file, so its counter and total must be back at zero once the
    // remittance is done, or the next file would start from them.
    EXPECT_EQ(caixa(b).QtRegLote, 0);
    EXPECT_EQ(caixa(b).ValorTotalDocs, Currency());
}

// Single columns of segment P and the S record for many message lines.
TEST(Caixa, Remessa240Colunas)
{
    struct Caso {
        const char* nome;
        // Changes a plain title just before the remittance is made, so each row shows the effect
        // of one setting.
        std::function<void(TVORaTitulo&)> preparar;
        // Counted from 1, unlike the offsets used elsewhere in the tests; the check takes 1 off.
        int inicio;
        const char* esperado;
    };
    // This has to be the due date that titulo gives title 1, or the cases before, on and after it
    // lose their meaning. The lambdas hold it by reference, so it must also outlive the table.
    const QDate venc(2024, 6, 11);
    // Interest at position 118: a code set by hand is kept; otherwise zero interest gives 3 and an
    // amount gives 1. Write-off at 224: 1 when the protest date is not after the due date, 2 when
    // it is, and a write-off date 30 days after the due date wins over the protest with 1030, code
    // 1 and 030 days.
    const Caso casos[] = {
        {"juros 0 com código 2", [](TVORaTitulo& t) { t.setCodigoMora(QStringLiteral("2")); }, 118, "2"},
        {"juros 0 sem código", [](TVORaTitulo&) {}, 118, "3"},
        {"juros sem código", [](TVORaTitulo& t) { t.ValorMoraJuros = Currency::fromInt(1); }, 118, "1"},
        {"protesto antes do vencimento", [&](TVORaTitulo& t) { t.setDataProtesto(venc.addDays(-1)); }, 224, "1"},
        {"protesto no vencimento", [&](TVORaTitulo& t) { t.setDataProtesto(venc); }, 224, "1"},
        {"protesto depois", [&](TVORaTitulo& t) { t.setDataProtesto(venc.addDays(5)); }, 224, "2"},
        {"baixa depois", [&](TVORaTitulo& t) { t.setDataProtesto(venc.addDays(5)); t.DataBaixa = venc.addDays(30); }, 224, "1030"},
        {"espécie em minúsculas", [](TVORaTitulo& t) { t.EspecieDoc = QStringLiteral("npr"); }, 107, "13"},
        {"espécie desconhecida", [](TVORaTitulo& t) { t.EspecieDoc = QStringLiteral("XX"); }, 107, "99"},
        {"instrução de baixa", [](TVORaTitulo& t) { t.OcorrenciaOriginal.Tipo = toRemessaBaixar; }, 16, "02"},
        {"valor mínimo vai como registro", [](TVORaTitulo& t) { t.OcorrenciaOriginal.Tipo = toRemessaAlterarValorMinimo; }, 16, "01"},
        {"nosso número zero", [](TVORaTitulo& t) { t.setNossoNumero(QStringLiteral("0")); }, 41, "14000000000000000"},
    };
    for (const Caso& c : casos) {
        TVORaBoleto b;
        configurarCaixa(b);
        TVORaTitulo& t = titulo(b, 1);
        c.preparar(t);
        const QString p = teste::linhasDaRemessa(b, 240)[2];
        EXPECT_EQ(p.mid(c.inicio - 1, static_cast<qsizetype>(std::strlen(c.esperado))), QLatin1StringView(c.esperado)) << c.nome;
    }

    // Five message lines: S kind 3 with lines 3 to 5 and two blank slots; lines 1 and 2 not written.
    TVORaBoleto b;
    configurarCaixa(b);
    titulo(b, 1).Mensagem = {QStringLiteral("um"), QStringLiteral("dois"), QStringLiteral("três"), QStringLiteral("quatro"),
                             QStringLiteral("cinco")};
    const QString s = teste::linhasDaRemessa(b, 240)[5];
    EXPECT_EQ(s.mid(17, 1), u"3");
    EXPECT_EQ(s.mid(18, 40).trimmed(), u"três");
    EXPECT_EQ(s.mid(98, 40).trimmed(), u"cinco");
    EXPECT_EQ(s.mid(138, 80).trimmed(), QString());
    EXPECT_FALSE(s.contains(u"dois"));

    // A 7-digit payee code fills the header, lot header and P whole; the lot's 6-digit slot is zeros.
    b.Banco().setLayoutVersaoArquivo(107);
    b.Banco().setLayoutVersaoLote(67);
    b.Cedente.CodigoCedente = QStringLiteral("7654321");
    const QStringList l = teste::linhasDaRemessa(b, 240);
    EXPECT_EQ(l[0].mid(58, 7), u"7654321");
    EXPECT_EQ(l[1].mid(33, 7), u"7654321");
    EXPECT_EQ(l[1].mid(59, 6), u"000000");
    EXPECT_EQ(l[2].mid(23, 7), u"7654321");
    EXPECT_EQ(l[0].mid(163, 3), u"107");
}

// Counters belong to one file: a remittance refused on its second title leaves nothing to the next.
TEST(Caixa, RemessaRecusadaNaoDeslocaASeguinte)
{
    TVORaBoleto b;
    configurarCaixa(b);
    titulo(b, 1);
    // The reference stays good after the refusal, which lets the test mend this same title and
    // send the same object again.
    TVORaTitulo& ruim = titulo(b, 2, QStringLiteral("XX"));
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    EXPECT_EQ(mensagemDe([&] { b.GerarRemessaStream(1, buf); }), kCarteiraInvalida);
    // The first title was valid, yet nothing of it reaches the stream: the content is handed over
    // only when the whole remittance has succeeded.
    EXPECT_TRUE(buf.data().isEmpty());
    ruim.setCarteira(QStringLiteral("SR"));
    const QStringList l = teste::linhasDaRemessa(b, 240);
    EXPECT_EQ(l[2].mid(8, 5), u"00001");
    // Two titles of three segments plus the lot's header and trailer make 8. Counters left over
    // from the refused attempt would make this number, the sequence above or the total below too
    // large.
    EXPECT_EQ(l[8].mid(17, 6), u"000008");
    EXPECT_EQ(l[8].mid(29, 17).toLongLong(),
              (b.ListadeBoletos[0].ValorDocumento() + b.ListadeBoletos[1].ValorDocumento()).raw() / 100);
}

// Values the layouts have no code for stop the remittance with the value named, in both formats.
TEST(Caixa, SemCodigoNoLeiauteRecusaARemessa)
{
    struct Caso {
        std::function<void(TVORaCedente&)> preparar;
        const char* mensagem;
        bool so240;
    };
    const Caso casos[] = {
        {[](TVORaCedente& c) { c.TipoInscricao = pOutras; }, "tipo de inscrição do beneficiário \"pOutras\"", false},
        {[](TVORaCedente& c) { c.TipoInscricao = pNenhum; }, "tipo de inscrição do beneficiário \"pNenhum\"", false},
        {[](TVORaCedente& c) { c.ResponEmissao = tbBancoPreEmite; }, "emissor do boleto \"tbBancoPreEmite\"", false},
        {[](TVORaCedente& c) { c.ResponEmissao = tbBancoReemite; }, "emissor do boleto \"tbBancoReemite\"", false},
    };
    for (const Caso& c : casos) {
        for (TVORaLayoutRemessa layout : {c240, c400}) {
            TVORaBoleto b;
            c.preparar(configurarCaixa(b, layout));
            titulo(b, 1);
            QBuffer buf;
            buf.open(QIODevice::WriteOnly);
            const QString m = mensagemDe([&] { b.GerarRemessaStream(1, buf); });
            // Caixa's CNAB 240 has a code for re-issue; its CNAB 400 does not.
            if (layout == c240 && QLatin1StringView(c.mensagem).contains(QLatin1StringView("Reemite"))) {
                EXPECT_EQ(m, u"<sem erro>");
                continue;
            }
            // The accents in the message need fromUtf8; read as Latin-1 they would never match.
            // The quoted part is the name of the refused enum value, so the user can see which
            // setting to change.
            EXPECT_EQ(m, u"Caixa Economica Federal: o layout do banco não tem código para o " + QString::fromUtf8(c.mensagem) + u"; a remessa não foi gerada.");
            EXPECT_TRUE(buf.data().isEmpty());
        }
    }
}

// ---------------------------------------------------------------- CNAB 240 return

TEST(Caixa, Retorno240)
{
    // Six lines make three titles, since only a T opens one: U 3 completes the title of T 2, and W
    // 5 adds a reason to the title of T 4. A U that comes first has no title to fill, and must
    // neither create one nor stop the reading.
    const QStringList detalhes = {
        segmentoU(1), // before any T: skipped
        segmentoT(2, "06", "14", "000000000000123", "03", "02"),
        segmentoU(3),
        segmentoT(4, "03", "24", "000000000000009", "09"),
        segmentoW(5, "03", "63"),
        segmentoT(6, "02", "00", "000000000000005", "00"),
    };
    TVORaBoleto b;
    configurarCaixa(b);
    // An old date, to prove that the one checked below was read from the file and not left as it
    // was.
    b.DataArquivo = QDate(2000, 1, 1);
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(retorno240(detalhes))), u"<sem erro>");
    EXPECT_EQ(b.NumeroArquivo, 42);
    EXPECT_EQ(b.DataArquivo, QDate(2024, 5, 24));
    EXPECT_EQ(b.DataCreditoLanc, QDate(2024, 5, 27));
    ASSERT_EQ(b.ListadeBoletos.Count(), 3);

    const TVORaTitulo& liquidado = b.ListadeBoletos[0];
    EXPECT_EQ(liquidado.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
    EXPECT_EQ(liquidado.Carteira(), u"RG");
    EXPECT_EQ(liquidado.NossoNumero(), u"000000000000123");
    // For a settlement the reason field of the T tells where the title was paid, so "03" lands
    // here and the rejection list stays empty.
    EXPECT_EQ(liquidado.CodigoLiquidacao, u"03");
    EXPECT_EQ(liquidado.CodigoLiquidacaoDescricao, u"Agências CAIXA");
    EXPECT_EQ(liquidado.Liquidacao.FormaPagto, u"Cheque");
    EXPECT_EQ(liquidado.Liquidacao.Banco, 104); // "000" reads as Caixa itself
    EXPECT_EQ(liquidado.Vencimento(), QDate(2024, 6, 10));
    EXPECT_EQ(liquidado.ValorDocumento(), Currency::fromRaw(1234500));
    EXPECT_EQ(liquidado.ValorDespesaCobranca, Currency::fromRaw(25000));
    // The received amount comes from the U segment and the charge above from the T, so this title
    // shows both halves joined.
    EXPECT_EQ(liquidado.ValorRecebido, Currency::fromRaw(1219500));
    EXPECT_EQ(liquidado.ValorPago, Currency::fromRaw(1244500));
    EXPECT_EQ(liquidado.DataCredito, QDate(2024, 6, 13));
    EXPECT_EQ(liquidado.SeuNumero, u"REC1");
    EXPECT_TRUE(liquidado.MotivoRejeicaoComando.isEmpty());

    // A T reason is written without leading zeros, a W reason as read.
    const TVORaTitulo& recusado = b.ListadeBoletos[1];
    EXPECT_EQ(recusado.OcorrenciaOriginal.Tipo, toRetornoRegistroRecusado);
    EXPECT_EQ(recusado.Carteira(), u"SR");
    EXPECT_EQ(recusado.MotivoRejeicaoComando, (QStringList {QStringLiteral("9"), QStringLiteral("63")}));
    EXPECT_EQ(recusado.DescricaoMotivoRejeicaoComando,
              (QStringList {QStringLiteral("09-Nosso Número Duplicado"), QStringLiteral("63-Entrada para Título já Cadastrado")}));
    EXPECT_TRUE(b.ListadeBoletos[2].MotivoRejeicaoComando.isEmpty()); // reason 00
    // Modality 00 leaves the wallet empty and is accepted, unlike an unknown one such as 12, which
    // stops the reading.
    EXPECT_EQ(b.ListadeBoletos[2].Carteira(), QString());
}

TEST(Caixa, Retorno240Recusado)
{
    struct Caso {
        const char* nome;
        QStringList linhas;
        QString mensagem;
    };
    QStringList outroBanco = retorno240({segmentoT(1, "06", "14", "1", "00")}, QStringLiteral("237"));
    QStringList remessa = retorno240({});
    // Only the character that tells a remittance from a return changes; the rest is still a
    // well-formed return.
    remessa[0][142] = u'1';
    const Caso casos[] = {
        {"remessa", remessa, QString()},
        {"modalidade desconhecida", retorno240({segmentoT(1, "06", "12", "1", "00")}),
         QStringLiteral("Código de Modalidade Inválido para Carteira \"RG\" ou \"SR\"")},
        {"motivo W não numérico", retorno240({segmentoT(1, "03", "14", "1", "00"), segmentoW(2, "03", "A1")}),
         QStringLiteral("Linha 4 do arquivo de retorno, campo Motivo do segmento W (posições 29 a 30): \"A1\" não é um número. "
                        "O arquivo não segue o layout do Caixa Economica Federal.")},
    };
    for (const Caso& c : casos) {
        TVORaBoleto b;
        configurarCaixa(b);
        // The file name is set because the message for a wrong file quotes it.
        b.NomeArqRetorno = QStringLiteral("retorno.ret");
        const QString m = teste::lerRetorno(b, teste::arquivoDe(c.linhas));
        if (c.mensagem.isEmpty())
            EXPECT_TRUE(m.contains(u"é de uma remessa")) << m.toStdString();
        else
            EXPECT_EQ(m, c.mensagem) << c.nome;
    }
    // Read by the Caixa class itself, another bank's file names the file and the bank.
    TVORaBoleto b;
    configurarCaixa(b);
    b.NomeArqRetorno = QStringLiteral("retorno.ret");
    EXPECT_EQ(mensagemDe([&] { caixa(b).LerRetorno240(outroBanco); }),
              u"retorno.retnão é um arquivo de retorno do Caixa Economica Federal");
    // And a payee that is not ours is refused.
    b.Cedente.CodigoCedente = QStringLiteral("999999");
    // The header still says 123456, so the changed code on our side is enough for the refusal.
    // Only the start of the message is fixed here.
    EXPECT_TRUE(mensagemDe([&] { caixa(b).LerRetorno240(retorno240({})); }).startsWith(u"Agencia: "));
}

// What the remittance wrote comes back as the same titles when the bank answers segment by segment.
TEST(Caixa, Retorno240DevolveOsTitulosDaRemessa)
{
    TVORaBoleto b;
    configurarCaixa(b);
    for (int n = 1; n <= 3; ++n)
        titulo(b, n, n == 2 ? QStringLiteral("SR") : QStringLiteral("RG"));
    const QStringList rem = teste::linhasDaRemessa(b, 240);
    QStringList detalhes;
    for (const QString& p : rem) {
        // The P segment alone holds all that the bank repeats in its T; the headers, the other
        // segments and the trailers are passed over.
        if (p.at(13) != u'P')
            continue;
        // The fields are cut from the P by offset: modality at 40, our number at 42, document at
        // 62, due date at 77, value at 85 and the payee's own reference at 195. A column that
        // moves in the remittance therefore breaks this test.
        Registro t(TVORaCaixaEconomica::LayoutRetornoT());
        t.set("Movimento", "02")
            .set("Modalidade", p.mid(40, 2))
            .set("NossoNumero", p.mid(42, 15))
            .set("NumeroDocumento", p.mid(62, 11))
            .set("Vencimento", p.mid(77, 8))
            .set("Valor", p.mid(85, 15))
            .set("SeuNumero", p.mid(195, 25));
        detalhes << t.montar();
    }
    // Everything to be compared is copied first, because reading the return into the same object
    // replaces its titles: there are three afterwards, not six.
    const QList<QDate> vencimentos {b.ListadeBoletos[0].Vencimento(), b.ListadeBoletos[1].Vencimento(), b.ListadeBoletos[2].Vencimento()};
    const QStringList documentos {b.ListadeBoletos[0].NumeroDocumento, b.ListadeBoletos[1].NumeroDocumento, b.ListadeBoletos[2].NumeroDocumento};
    std::vector<Currency> valores;
    QStringList nossos, carteiras, seus;
    for (int i = 0; i < 3; ++i) {
        valores.push_back(b.ListadeBoletos[i].ValorDocumento());
        nossos << b.ListadeBoletos[i].NossoNumero();
        carteiras << b.ListadeBoletos[i].Carteira();
        seus << b.ListadeBoletos[i].SeuNumero;
    }
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(retorno240(detalhes))), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        EXPECT_EQ(t.NossoNumero(), nossos[i]);
        EXPECT_EQ(t.Carteira(), carteiras[i]);
        EXPECT_EQ(t.SeuNumero, seus[i]);
        // The field comes back with its fill of blanks, so it is trimmed before it is compared
        // with what was sent.
        EXPECT_EQ(t.NumeroDocumento.trimmed(), documentos[i]);
        EXPECT_EQ(t.Vencimento(), vencimentos[i]);
        EXPECT_EQ(t.ValorDocumento(), valores[i]);
        EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoRegistroConfirmado);
    }
}

// ---------------------------------------------------------------- CNAB 400

TEST(Caixa, Remessa400Referencia)
{
    TVORaBoleto b;
    configurarCaixa(b, c400);
    TVORaTitulo& t1 = titulo(b, 1);
    // Eight lines, two more than the message record has room for, to show what becomes of the
    // surplus.
    t1.Mensagem = {QStringLiteral("l1"), QStringLiteral("l2"), QStringLiteral("l3"), QStringLiteral("l4"),
                   QStringLiteral("l5"), QStringLiteral("l6"), QStringLiteral("l7"), QStringLiteral("l8")};
    t1.PercentualMulta = 2;
    t1.setValorDocumento(Currency::fromInt(150));
    t1.Instrucao1 = QStringLiteral("99");
    t1.Instrucao2 = QStringLiteral("98");
    TVORaTitulo& t2 = titulo(b, 2);
    t2.CarteiraEnvio = tceBanco; // modality 11: the bank numbers the title
    t2.ValorDesconto = Currency::fromInt(5);
    t2.DataDesconto = QDate(1999, 12, 31);
    // In lower case on purpose. The CNAB 240 remittance takes "npr" and finds its code, but this
    // layout writes "00" for "dm".
    t2.EspecieDoc = QStringLiteral("dm");
    t2.setDataProtesto(t2.Vencimento().addDays(3));
    const QStringList l = teste::linhasDaRemessa(b, 400, 7);
    teste::conferirReferencia(l, "caixa400.rem");
    // Header, detail and message record of the first title, detail of the second, trailer. A title
    // without messages gets no record of type 2.
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(l[1].left(1), u"1");
    EXPECT_EQ(l[2].left(1), u"2");
    EXPECT_EQ(l[2].right(6), u"000003");
    EXPECT_EQ(l[2].mid(142, 40).trimmed(), u"L1");
    EXPECT_EQ(l[2].mid(342, 40).trimmed(), u"L6");
    EXPECT_FALSE(l[2].contains(u"L7"));
    // The fine goes as an amount here, not as a rate: 2% of 150.00 is 3.00, written as 300 cents.
    // The six zeros before it are the fine's date, which the title does not set.
    EXPECT_EQ(l[1].mid(357, 10), u"0000000300");
    EXPECT_EQ(l[1].mid(351, 6), u"000000");
    EXPECT_EQ(l[1].mid(58, 15), u"000000000000001");
    // Making the remittance writes to the title itself: the "99" and "98" set above are replaced
    // by 02 and 00. A title with a protest date gets 01 in its first instruction, and the detail
    // carries the days, here 3. A caller must not count on its own instructions surviving.
    EXPECT_EQ(t1.Instrucao1, u"02");
    EXPECT_EQ(t1.Instrucao2, u"00");
    // Modality 11 writes zeros for the number; the discount before 2000 is "777777"; "dm" has no code.
    EXPECT_EQ(l[3].mid(56, 17), u"11000000000000000");
    EXPECT_EQ(l[3].mid(173, 6), u"777777");
    EXPECT_EQ(l[3].mid(147, 2), u"00");
    EXPECT_EQ(l[3].mid(391, 2), u"03");
    EXPECT_EQ(t2.Instrucao1, u"01");
    // The record sequence covers every line of the file, so the trailer's number is also the
    // number of lines.
    EXPECT_EQ(l[4].right(6), u"000005");

    // A 7-digit code: "000" and the code in the detail, agency and code in the message record.
    TVORaBoleto s;
    configurarCaixa(s, c400);
    s.Banco().setLayoutVersaoArquivo(7);
    s.Cedente.CodigoCedente = QStringLiteral("7654321");
    titulo(s, 1).Mensagem = {QStringLiteral("m")};
    const QStringList l7 = teste::linhasDaRemessa(s, 400);
    EXPECT_EQ(l7[0].mid(100, 3), u"007");
    EXPECT_EQ(l7[1].mid(17, 10), u"0007654321");
    EXPECT_EQ(l7[2].mid(17, 11), u"12347654321");
}

namespace {

// Puts the header before the details and closes the file. Agency 1234 and payee code 123456 have
// to match configurarCaixa, and the bank's number at offset 76 is what the reader checks. The
// header is record 1, so the details passed in are numbered from 2.
QStringList retorno400(const QStringList& detalhes)
{
    QString h = QStringLiteral("02RETORNO01COBRANCA       1234123456 ");
    h = h.leftJustified(46) + QStringLiteral("PADARIA SAO JOAO LTDA").leftJustified(30) + QStringLiteral("104C ECON FEDERAL ")
        + QStringLiteral("240524");
    // File number 00042 followed by record number 000001, which together fill the line to exactly
    // 400 characters.
    h = h.leftJustified(389) + QStringLiteral("00042000001");
    QStringList l {h};
    l << detalhes;
    // Works on the list itself and must come last, after the details are in.
    teste::fecharRetorno400(l);
    return l;
}

// Builds one detail from the layout the reader uses. The amounts are larger than in the T segment
// above: "1234500" cents is 12345.00, and 1219500 is 12195.00. Dates have a two-digit year.
QString detalhe400(char tipo, const char* ocorrencia, const char* modalidade, const char* nossoNumero, const char* motivo,
                   int seq)
{
    Registro r(TVORaCaixaEconomica::LayoutRetorno400());
    r.set("Tipo", QString(QLatin1Char(tipo)))
        .set("TipoInscricao", "02")
        .set("CNPJCPF", "06157250000116")
        .set("SeuNumero", "REC1")
        .set("Modalidade", modalidade)
        .set("NossoNumero", nossoNumero)
        .set("Motivo", motivo)
        .set("Ocorrencia", ocorrencia)
        .set("DataOcorrencia", "120624")
        .set("NumeroDocumento", "NF1")
        .set("Vencimento", "100624")
        .set("Valor", "1234500")
        .set("Tarifa", "250")
        .set("Recebido", "1219500")
        .set("Juros", "100")
        .set("DataCredito", "130624")
        .set("Sequencia", seq);
    return r.montar();
}

} // namespace

TEST(Caixa, Retorno400)
{
    // The line of type 3 is neither a title nor an error, but it still counts as record 4, so the
    // last detail is number 5. That last one is an accepted entry carrying a reason code, to show
    // that the code is not taken for a rejection.
    const QStringList l = retorno400({
        detalhe400('1', "21", "14", "000000000000123", "00", 2),
        detalhe400('7', "99", "24", "000000000000009", "17", 3),
        QStringLiteral("3").leftJustified(400),
        detalhe400('1', "01", "00", "000000000000005", "25", 5),
    });
    TVORaBoleto b;
    configurarCaixa(b, c400);
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(l)), u"<sem erro>");
    EXPECT_EQ(b.NumeroArquivo, 42);
    EXPECT_EQ(b.DataArquivo, QDate(2024, 5, 24));
    ASSERT_EQ(b.ListadeBoletos.Count(), 3);
    const TVORaTitulo& t = b.ListadeBoletos[0];
    EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
    EXPECT_EQ(t.Carteira(), u"RG");
    EXPECT_EQ(t.NossoNumero(), u"000000000000123");
    EXPECT_EQ(t.ValorRecebido, Currency::fromInt(12195));
    EXPECT_EQ(t.ValorDocumento(), Currency::fromInt(12345));
    EXPECT_EQ(t.ValorDespesaCobranca, Currency::fromRaw(25000));
    EXPECT_EQ(t.DataCredito, QDate(2024, 6, 13));
    EXPECT_EQ(t.DataOcorrencia, QDate(2024, 6, 12));
    // A "7" line is a title too; a rejection takes its reason without leading zeros.
    EXPECT_EQ(b.ListadeBoletos[1].OcorrenciaOriginal.Tipo, toRetornoRegistroRecusado);
    EXPECT_EQ(b.ListadeBoletos[1].MotivoRejeicaoComando, QStringList {QStringLiteral("17")});
    EXPECT_EQ(b.ListadeBoletos[1].DescricaoMotivoRejeicaoComando,
              QStringList {QStringLiteral("Identificação na CAIXA inválida (Nosso Número)")});
    EXPECT_TRUE(b.ListadeBoletos[2].MotivoRejeicaoComando.isEmpty()); // reasons only for rejections
    // Reading a return must leave the limit at 15, or later titles on the same object would be
    // held to another length.
    EXPECT_EQ(caixa(b).TamanhoMaximoNossoNum, 15);

    TVORaBoleto outro;
    configurarCaixa(outro, c400);
    outro.NomeArqRetorno = QStringLiteral("x.ret");
    QStringList bradesco = l;
    // Only the bank's number in the header changes. Payee and details still match, so the refusal
    // can come from nothing else.
    bradesco[0].replace(76, 3, QStringLiteral("237"));
    EXPECT_EQ(mensagemDe([&] { caixa(outro).LerRetorno400(bradesco); }), u"x.retnão é um arquivo de retorno do Caixa Economica Federal");
}

// The independent EDI reader takes the CNAB 400 return of our test to the same titles.
TEST(Caixa, Retorno400ConfereComLeitorIndependente)
{
    if (!teste::nodeCom("node-boleto"))
        QUOREL_JUIZ_AUSENTE() << "node ou o leitor de retornos independente ausentes";
    const QStringList l = retorno400({
        detalhe400('1', "21", "14", "000000000000123", "00", 2),
        detalhe400('1', "21", "24", "000000000000456", "00", 3),
    });
    TVORaBoleto b;
    configurarCaixa(b, c400);
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(l)), u"<sem erro>");
    const QString saida = teste::rodarNode(
        QStringLiteral("const p = require('node-boleto').EdiParser;"
                       "console.log(JSON.stringify(p.parse('caixa', require('fs').readFileSync(0, 'latin1'))))"),
        teste::arquivoDe(l));
    const QJsonObject o = QJsonDocument::fromJson(saida.toUtf8()).object();
    const QJsonArray boletos = o.value(QStringLiteral("boletos")).toArray();
    ASSERT_EQ(boletos.size(), b.ListadeBoletos.Count()) << saida.toStdString();
    for (int i = 0; i < boletos.size(); ++i) {
        const QJsonObject j = boletos[i].toObject();
        const TVORaTitulo& t = b.ListadeBoletos[i];
        SCOPED_TRACE(QJsonDocument(j).toJson(QJsonDocument::Compact).toStdString());
        // Compared as numbers, because the two readers need not keep the same leading zeros.
        EXPECT_EQ(j.value(QStringLiteral("nosso_numero")).toString().toLongLong(), t.NossoNumero().toLongLong());
        // That reader gives amounts in cents.
        EXPECT_EQ(qRound64(j.value(QStringLiteral("valor")).toVariant().toDouble()), t.ValorDocumento().raw() / 100);
        EXPECT_EQ(qRound64(j.value(QStringLiteral("valor_pago")).toVariant().toDouble()), t.ValorRecebido.raw() / 100);
    }
}

// The CNAB 400 remittance comes back as the same titles when the bank answers each detail at the
// reader's positions (the "1" of a six-digit code and the "7" of a seven-digit one alike), and the
// independent EDI reader takes that file to the same titles.
TEST(Caixa, Retorno400DevolveOsTitulosDaRemessa)
{
    TVORaBoleto b;
    configurarCaixa(b, c400);
    for (int n = 1; n <= 3; ++n)
        titulo(b, n, n == 2 ? QStringLiteral("SR") : QStringLiteral("RG")).Mensagem = {QStringLiteral("Mensagem %1").arg(n)};
    const QStringList rem = teste::linhasDaRemessa(b, 400);
    // Fields are read from the remittance by name and written to the return by name, so the two
    // layouts may put them at different positions.
    const LayoutRegistro& d = TVORaCaixaEconomica::LayoutDetalhe400();
    QStringList detalhes;
    for (const QString& l : rem) {
        // Takes the detail records only; the header, the message records of type 2 and the trailer
        // are skipped.
        if (!l.startsWith(u'1'))
            continue;
        Registro r(TVORaCaixaEconomica::LayoutRetorno400());
        // The second title as a line "7", as the bank answers a seven-digit payee code.
        r.set("Tipo", detalhes.size() == 1 ? "7" : "1")
            .set("TipoInscricao", "02")
            .set("CNPJCPF", d.ler(l, "CNPJCPF").toString())
            .set("SeuNumero", d.ler(l, "SeuNumero").toString())
            .set("Modalidade", d.ler(l, "Modalidade").toString())
            .set("NossoNumero", d.ler(l, "NossoNumero").toString())
            .set("Ocorrencia", "21")
            .set("DataOcorrencia", "120624")
            .set("NumeroDocumento", d.ler(l, "NumeroDocumento").toString())
            .set("Vencimento", d.ler(l, "Vencimento").toString())
            .set("Valor", d.ler(l, "Valor").toString())
            .set("Tarifa", "250")
            .set("Recebido", d.ler(l, "Valor").toString())
            .set("DataCredito", "130624")
            .set("Sequencia", static_cast<int>(detalhes.size()) + 2);
        detalhes << r.montar();
    }
    ASSERT_EQ(detalhes.size(), 3) << "one detail a title, the message records aside";
    // Taken before the return is read, since the reading replaces the titles of the same object.
    const std::vector<teste::Enviado> enviados = teste::enviadosDe(b);
    const QStringList ret = retorno400(detalhes);
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    // A fatal failure inside a helper ends only the helper. This wrapper ends the test as well,
    // before the loop below indexes both lists side by side.
    ASSERT_NO_FATAL_FAILURE(teste::conferirDevolvidos(b, enviados, true));
    for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        const teste::Enviado& e = enviados[static_cast<std::size_t>(i)];
        EXPECT_EQ(t.Carteira(), e.carteira);
        EXPECT_EQ(t.SeuNumero.trimmed(), e.seuNumero);
        EXPECT_EQ(t.NumeroDocumento.trimmed(), e.documento);
        EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
    }

    if (!teste::nodeCom("node-boleto"))
        QUOREL_JUIZ_AUSENTE() << "node ou o leitor de retornos independente ausentes";
    const QString saida = teste::rodarNode(
        QStringLiteral("const p = require('node-boleto').EdiParser;"
                       "console.log(JSON.stringify(p.parse('caixa', require('fs').readFileSync(0, 'latin1'))))"),
        teste::arquivoDe(ret));
    const QJsonArray boletos = QJsonDocument::fromJson(saida.toUtf8()).object().value(QStringLiteral("boletos")).toArray();
    ASSERT_EQ(boletos.size(), 3) << saida.toStdString();
    for (int i = 0; i < 3; ++i) {
        const QJsonObject j = boletos[i].toObject();
        const teste::Enviado& e = enviados[static_cast<std::size_t>(i)];
        SCOPED_TRACE(QJsonDocument(j).toJson(QJsonDocument::Compact).toStdString());
        EXPECT_EQ(j.value(QStringLiteral("nosso_numero")).toString().toLongLong(), e.nossoNumero.toLongLong());
        EXPECT_EQ(qRound64(j.value(QStringLiteral("valor")).toVariant().toDouble()), e.valor.raw() / 100);
        // Occurrence 21 is a settlement for the independent reader too.
        EXPECT_TRUE(j.value(QStringLiteral("paid")).toBool());
    }
}

// ---------------------------------------------------------------- code tables

TEST(Caixa, TabelasDeOcorrenciaNosDoisSentidos)
{
    TVORaBoleto b;
    configurarCaixa(b);
    teste::conferirOcorrencias(b, "caixa", "Caixa.TabelasDeOcorrenciaNosDoisSentidos");
    // The layout decides which table the codes belong to: a settlement is 06 in the CNAB 240
    // returns above and 21 in the CNAB 400 ones. The codes checked from here on are those of CNAB
    // 240.
    b.LayoutRemessa = c240;
    // Code 17 reads as a settlement after write-off, which has no code (nor text) on the way back.
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipo(17), toRetornoLiquidadoAposBaixaOuNaoRegistro);
    EXPECT_EQ(b.Banco().TipoOCorrenciaToCod(toRetornoLiquidadoAposBaixaOuNaoRegistro), QString());
    EXPECT_EQ(b.Banco().TipoOcorrenciaToDescricao(toRetornoLiquidadoAposBaixaOuNaoRegistro), QString());
    // An unknown code is no occurrence at all, never an entry confirmed.
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipo(10), toTipoOcorrenciaNenhum);
    // Remittance codes: minimum value is read as itself but written as a registration.
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(48), toRemessaAlterarValorMinimo);
    EXPECT_EQ(b.Banco().TipoOcorrenciaToCodRemessa(toRemessaAlterarValorMinimo), u"01");
    EXPECT_EQ(b.Banco().TipoOcorrenciaToCodRemessa(toRemessaAlterarValorTitulo), u"47");
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(47), toRemessaAlterarValorTitulo);
    // The two directions treat an unknown code differently: a remittance code such as 99 falls
    // back to a registration, while an unknown return code gives no occurrence.
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(99), toRemessaRegistrar);
}

TEST(Caixa, TextosDosMotivos)
{
    TVORaBoleto b;
    configurarCaixa(b);
    teste::conferirMotivos(b, "caixa", "Caixa.TextosDosMotivos");
    // Code 2 and code 14 have a text, while their neighbours 1 and 15 give an empty string and not
    // an error.
    EXPECT_EQ(TVORaCaixaEconomica::CodigoLiquidacao_Descricao(2), u"Casa Lotérica");
    EXPECT_EQ(TVORaCaixaEconomica::CodigoLiquidacao_Descricao(14), u"Protestado");
    EXPECT_EQ(TVORaCaixaEconomica::CodigoLiquidacao_Descricao(1), QString());
    EXPECT_EQ(TVORaCaixaEconomica::CodigoLiquidacao_Descricao(15), QString());
}

// ---------------------------------------------------------------- independent layout tables

namespace {

// Names the table for one line, first by the record type at character 7 and then, for details, by
// the segment letter at 13. The order matters, because headers and trailers have other content at
// 13. A "+" joins the generic table with Caixa's own; segment Q is cut by the generic one alone.
QString tabelaCaixa240(const QString& linha)
{
    const auto juntas = [](const QString& nome) -> QString {
        return QStringLiteral("cnab240/generic/") + nome + QStringLiteral("+cnab240/104/sigcb/") + nome;
    };
    switch (linha.at(7).unicode()) {
    case u'0': return juntas(QStringLiteral("header_arquivo"));
    case u'1': return juntas(QStringLiteral("header_lote"));
    case u'5': return juntas(QStringLiteral("trailer_lote"));
    case u'9': return QStringLiteral("cnab240/generic/trailer_arquivo");
    default: break;
    }
    // Put in lower case because it becomes part of the table's name.
    const QChar s = linha.at(13).toLower();
    if (s == u'p' || s == u'r')
        return juntas(QStringLiteral("remessa/detalhe_segmento_") + s);
    if (s == u'q')
        return QStringLiteral("cnab240/generic/remessa/detalhe_segmento_q");
    if (s == u't' || s == u'u')
        return QStringLiteral("cnab240/generic/retorno/detalhe_segmento_") + s + QStringLiteral("+cnab240/104/sigcb/retorno/detalhe_segmento_") + s;
    return {}; // segment S has no table of its own there
}

} // namespace

// The Caixa CNAB 240 remittance cut by the independent Caixa tables: no field breaks its picture
// and each title's fields stand where the bank reads them; the return's T and U the same way.
TEST(Caixa, Cnab240ConfereComTabelasIndependentes)
{
    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    TVORaBoleto b;
    configurarCaixa(b);
    titulo(b, 1).PercentualMulta = 2;
    TVORaTitulo& sr = titulo(b, 2, QStringLiteral("SR"));
    sr.ValorDesconto = Currency::fromInt(5);
    sr.Sacado().SacadoAvalista.NomeAvalista = QStringLiteral("Avalista");
    sr.Sacado().SacadoAvalista.CNPJCPF = QStringLiteral("11222333000181");
    sr.Sacado().SacadoAvalista.TipoPessoa = pJuridica;
    const QStringList l = teste::linhasDaRemessa(b, 240, 7);
    const auto c = teste::campos(l, tabelaCaixa240);
    using teste::campo;
    EXPECT_EQ(campo(c[0], "codigo_cedente"), u"123456");
    EXPECT_EQ(campo(c[0], "codigo_remessa_retorno"), u"1");
    EXPECT_EQ(campo(c[0], "numero_sequencial_arquivo").toInt(), 7);
    EXPECT_EQ(campo(c[1], "codigo_convenio"), u"123456");
    for (int i = 0; i < 2; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        // Without messages each title has exactly P, Q and R, so title `i` has its P at 2 + 3i,
        // its Q at 3 + 3i and its R at 4 + 3i. A message on either title would add an S and shift
        // everything after it.
        const QJsonObject& p = c[static_cast<std::size_t>(2 + 3 * i)];
        EXPECT_EQ(campo(p, "modalidade_carteira"), caixa(b).RetornaModalidade(t));
        EXPECT_EQ(campo(p, "nosso_numero"), t.NossoNumero());
        EXPECT_EQ(campo(p, "vencimento"), t.Vencimento().toString(QStringLiteral("ddMMyyyy")));
        EXPECT_EQ(campo(p, "valor_titulo").toLongLong(), t.ValorDocumento().raw() / 100);
        EXPECT_EQ(campo(p, "numero_documento").trimmed(), t.NumeroDocumento);
        const QJsonObject& q = c[static_cast<std::size_t>(3 + 3 * i)];
        EXPECT_EQ(campo(q, "cep"), u"80010000");
        EXPECT_EQ(campo(q, "sacado_numero_inscricao").toLongLong(), 90483926086LL);
    }
    // The second title's Q. Its guarantor is a company, which the layout codes as 2.
    EXPECT_EQ(campo(c[3 + 3], "sacador_codigo_inscricao"), u"2");
    EXPECT_EQ(campo(c[4], "valor_multa").toLongLong(), 200);
    EXPECT_EQ(campo(c[5], "codigo_desconto_1"), u"1");
    // Six segments and the lot's two records make 8; the file's header and trailer make 10.
    EXPECT_EQ(campo(c[8], "qtde_registro_lote").toInt(), 8);
    EXPECT_EQ(campo(c[8], "qtde_titulo_cobranca_simples").toInt(), 2);
    EXPECT_EQ(campo(c[9], "qtde_registros").toInt(), 10);

    // The return our tests read, cut the same way.
    const QStringList r = retorno240({segmentoT(1, "06", "14", "000000000000123", "03", "02"), segmentoU(2)});
    // The test file leaves blank what the reader does not take.
    const QStringList naoLidos = {
        QStringLiteral("agencia_mantenedora"),
        QStringLiteral("agencia_dv"),
        QStringLiteral("codigo_cedente"),
        QStringLiteral("codigo_cedente_dv"),
        QStringLiteral("agencia_dv_mais_cedente_dv"),
        QStringLiteral("codigo_carteira"),
        QStringLiteral("agencia_cobradora_dac"),
        QStringLiteral("codigo_moeda"),
        QStringLiteral("ocorrencia_sacado_valor"),
        QStringLiteral("codigo_banco_correspondente"),
        QStringLiteral("nosso_numero_banco_correspondente"),
        QStringLiteral("uso_exclusivo_febraban_02"),
        QStringLiteral("data_debito_tarifa"),
    };
    // Only the T and the U, which come from the class's own layouts, are cut; the two headers
    // before them are left out.
    const auto cr = teste::campos(r.mid(2, 2), tabelaCaixa240, naoLidos);
    EXPECT_EQ(campo(cr[0], "nosso_numero").right(15), u"000000000000123");
    EXPECT_EQ(campo(cr[0], "codigo_movimento"), u"06");
    EXPECT_EQ(campo(cr[0], "valor_titulo").toLongLong(), 12345);
    EXPECT_EQ(campo(cr[0], "data_vencimento"), u"10062024");
    // The settlement channel stands in the field that these tables name for rejections, which is
    // why the reader must look at the occurrence before it gives the field a meaning.
    EXPECT_EQ(campo(cr[0], "identificacao_rejeicao").left(2), u"03");
    EXPECT_EQ(campo(cr[1], "valor_liquido").toLongLong(), 12195);
    EXPECT_EQ(campo(cr[1], "data_credito"), u"13062024");
}

// The fuzzing seeds of the four readers are files the readers take whole, under the fuzzer's own
// set-up (the first byte: payee read from the file, SICOB chosen), so the fuzzer starts deep in them.
TEST(Caixa, SementesDoFuzzLidas)
{
    struct Caso {
        const char* arquivo;
        int titulos;
        TVORaTipoOcorrencia primeiro;
    };
    const Caso casos[] = {
        {"caixa240.ret", 2, toRetornoLiquidado},
        {"caixa400.ret", 2, toRetornoLiquidado},
        {"caixa_sicob240.ret", 2, toRetornoLiquidado},
        {"caixa_sicob400.ret", 3, toRetornoAlteracaoUsoCedente},
    };
    for (const Caso& c : casos) {
        QFile f(caminhoFonte(u"/fuzz/sementes/cnab/") + QLatin1StringView(c.arquivo));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.arquivo;
        const QByteArray semente = f.readAll();
        // The first byte of a seed is not part of the return: bit 16 chooses SICOB and bit 1 has
        // the payee read from the file. It is cut off again before the reading.
        const int modo = static_cast<unsigned char>(semente.at(0));
        TVORaBoleto b;
        // Seeds without the SICOB bit start from Banco do Brasil, yet number 104 is expected
        // afterwards: the reader has to find the bank in the file and change to it.
        b.Banco().setTipoCobranca((modo & 16) ? cobCaixaSicob : cobBancoDoBrasil);
        b.LeCedenteRetorno = (modo & 1) != 0;
        b.Cedente.setAgencia(QStringLiteral("1234"));
        b.Cedente.setConta(QStringLiteral("98765"));
        ASSERT_EQ(teste::lerRetorno(b, semente.mid(1)), u"<sem erro>") << c.arquivo;
        EXPECT_EQ(b.Banco().Numero(), 104);
        // Fatal, because the checks below take the first title of the list.
        ASSERT_EQ(b.ListadeBoletos.Count(), c.titulos) << c.arquivo;
        EXPECT_EQ(b.ListadeBoletos[0].OcorrenciaOriginal.Tipo, c.primeiro) << c.arquivo;
        // A title with an empty number would mean that the lines were counted but not really read.
        EXPECT_FALSE(b.ListadeBoletos[0].NossoNumero().isEmpty()) << c.arquivo;
    }
}

// The CNAB 400 return of our tests cut by the independent Caixa tables: the fields the reader
// takes stand where those tables put them.
TEST(Caixa, Retorno400ConfereComTabelasIndependentes)
{
    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    const QStringList l = retorno400({detalhe400('1', "21", "14", "000000000000123", "00", 2)});
    TVORaBoleto b;
    configurarCaixa(b, c400);
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(l)), u"<sem erro>");
    // The test file leaves blank what the reader does not take.
    const QStringList naoLidos = {
        QStringLiteral("codigo_do_banco"),
        QStringLiteral("agencia_cobradora"),
        QStringLiteral("agencia_cobradora_dac"),
        QStringLiteral("especie"),
        QStringLiteral("codigo_rejeicao"),
        QStringLiteral("carteira"),
        QStringLiteral("tipo_de_liquidacao"),
        QStringLiteral("forma_de_pagamento"),
        QStringLiteral("float"),
        QStringLiteral("data_debito_tarifa"),
        QStringLiteral("valor_multa"),
        QStringLiteral("moeda"),
    };
    // Only the detail line is cut, so one table name serves whatever line is passed in.
    const auto c = teste::campos(
        l.mid(1, 1),
        [](const QString&) { return QStringLiteral("cnab400/generic/retorno/detalhe+cnab400/104/retorno/detalhe"); },
        naoLidos);
    using teste::campo;
    const TVORaTitulo& t = b.ListadeBoletos[0];
    // These tables give the our number 11 digits, so it is compared with the last 11 of the 15
    // that the reader keeps.
    EXPECT_EQ(campo(c[0], "nosso_numero"), t.NossoNumero().right(11));
    // Goes round through the class: the 21 in the file became toRetornoLiquidado, and the type
    // must turn into 21 again under the CNAB 400 layout. Comparing as numbers leaves leading zeros
    // out of it.
    EXPECT_EQ(campo(c[0], "codigo_de_ocorrencia").toInt(), b.Banco().TipoOCorrenciaToCod(t.OcorrenciaOriginal.Tipo).toInt());
    EXPECT_EQ(campo(c[0], "numero_do_documento").trimmed(), t.NumeroDocumento.trimmed());
    EXPECT_EQ(campo(c[0], "data_vencimento"), t.Vencimento().toString(QStringLiteral("ddMMyy")));
    EXPECT_EQ(campo(c[0], "valor_do_titulo").toLongLong(), t.ValorDocumento().raw() / 100);
    EXPECT_EQ(campo(c[0], "valor_tarifa").toLongLong(), t.ValorDespesaCobranca.raw() / 100);
    EXPECT_EQ(campo(c[0], "valor_principal").toLongLong(), t.ValorRecebido.raw() / 100);
    EXPECT_EQ(campo(c[0], "valor_juros").toLongLong(), t.ValorMoraJuros.raw() / 100);
    EXPECT_EQ(campo(c[0], "data_credito"), t.DataCredito.toString(QStringLiteral("ddMMyy")));
}
