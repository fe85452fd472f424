/*
 * Checks the Sicredi bank class through the public boleto objects: number and bar code, remittance
 * file names, the CNAB 400 and CNAB 240 remittances, the returns in both layouts and the code
 * tables. A test configures a payee, adds titles with fixed dates, then generates lines or reads
 * hand-built ones and compares fixed columns. Column numbers inside mid() and replace() count from
 * zero, while the layout positions quoted in messages count from one. LayoutRemessa steers both
 * the line width and the tables consulted, so it is set before anything is generated or read. Some
 * tests also compare against node scripts that work the same values out independently.
 */
#include "finance/banks/bancosicredi.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "testsupport/juizes.h"
#include "apoio.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::bancos;
using teste::mensagemDe;

namespace {

// The example of the bank's manual: cooperative 0100, station 02, payee 12345.
void configurarSicredi(TVORaBoleto& b, TVORaLayoutRemessa layout = c400)
{
    b.LayoutRemessa = layout;
    TVORaCedente& c = teste::configurarCedente(b, cobSicred, "0100", "02", "12345", "6");
    c.CodigoCedente = QStringLiteral("12345");
    c.Modalidade.clear();
}

// The fixed document date matters: its year becomes the first two digits of the bank's number, so
// the expected values that begin with 23 depend on 2023 here. The reference returned points into
// the boleto's list, and several tests go on using it after adding further titles.
TVORaTitulo& titulo(TVORaBoleto& b, int n)
{
    TVORaTitulo& t = teste::novoTitulo(b, n, QStringLiteral("1"));
    t.DataDocumento = QDate(2023, 5, 20);
    return t;
}

// The line width follows the layout already set in the boleto, so configurarSicredi has to run
// first; a layout other than c240 is taken as 400 columns.
QStringList remessa(TVORaBoleto& b) { return teste::linhasDaRemessa(b, b.LayoutRemessa == c240 ? 240 : 400, 7); }

// An unchecked cast: it is valid only while the boleto is configured for Sicredi. It gives access
// to the class itself, so a test can hand lines straight to a reader or look at the class's own
// size field.
TVORaBancoSicredi& sicredi(TVORaBoleto& b) { return static_cast<TVORaBancoSicredi&>(b.Banco().BancoClass()); }

} // namespace

// The number "23/200001-7" is year 23, generation code 2, sequence 00001 and check digit 7. The
// payee field joins agency 0100, station 02 and payee 12345 with dots.
TEST(Sicredi, NossoNumeroECampoLivreDoManual)
{
    TVORaBoleto b;
    configurarSicredi(b);
    EXPECT_EQ(NomeClasseBanco(cobSicred), u"TVORaBancoSicredi");
    EXPECT_EQ(b.Banco().Numero(), 748);
    EXPECT_EQ(b.Banco().LocalPagamento(), u"Pagável preferencialmente nas cooperativas de crédito do Sicredi");
    TVORaTitulo& t = titulo(b, 1);
    t.setCodigoGeracao(QStringLiteral("2"));
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"23/200001-7");
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"0100.02.12345");
    // The free field is the last 25 of the 44 digits, from index 19. It splits into 1, 1, the
    // number 23200001 with its digit 7, agency 0100, station 02, payee 12345 and the closing 109:
    // 1+1+8+1+4+2+5+3 = 25.
    EXPECT_EQ(b.Banco().MontarCodigoBarras(t).mid(19), u"1123200001701000212345109");
    // The kind of collection is the modality's first character.
    b.Cedente.Modalidade = QStringLiteral("3XYZ");
    EXPECT_EQ(b.Banco().MontarCodigoBarras(t).at(19), u'3');
}

// A title the bank numbers has no bar code until it has its number: never a code short of 44 digits.
TEST(Sicredi, EmissaoPeloBancoSemNossoNumeroRecusada)
{
    // Sequence 0 together with issue by the bank leaves the title without a number. The printed
    // number is then simply empty, while the bar code is refused with a message, since a caller
    // could otherwise print an unusable code.
    TVORaBoleto b;
    configurarSicredi(b);
    b.Cedente.ResponEmissao = tbBancoEmite;
    TVORaTitulo& t = titulo(b, 0);
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), QString());
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }),
              u"Título sem nosso número: com emissão pelo banco, o código de barras só pode ser gerado depois que o "
              u"Sicredi informar o nosso número.");
    // The title receives a number first, otherwise the refusal above would come up again and hide
    // the one wanted here: an agency with a letter in it is refused with a message that quotes the
    // agency.
    b.Cedente.setAgencia(QStringLiteral("01A0"));
    t.setNossoNumero(QStringLiteral("5"));
    EXPECT_TRUE(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }).startsWith(u"Sicredi: \"01A0"));
}

// Builds the bar code and digitable line for several payees, dates and amounts, sends the same
// data to a node script in one batch and compares the answers line by line. The number and its
// check digit are sent as our code computed them, so the comparison is about how the code and the
// line are assembled around them.
TEST(Sicredi, CodigoDeBarrasConfereComImplementacaoIndependente)
{
    if (!teste::nodeCom("gerar-boletos"))
        QUOREL_JUIZ_AUSENTE() << "node ou a biblioteca de comparação ausentes";
    struct Caso {
        QDate vencimento, emissao;
        qint64 centavos;
        const char* nossoNumero;
        const char* geracao;
        const char* agencia;
        const char* posto;
        const char* cedente;
    };
    // The cases cover the extremes: one cent, and 9999999999 cents, which fills the ten digits a
    // bar code has for the amount. The third is issued in one year and due in the next. The last
    // gives agency, station and payee as a single digit, so they must be padded to 4, 2 and 5
    // digits.
    const Caso casos[] = {
        {QDate(2023, 10, 25), QDate(2023, 5, 20), 12345, "1", "2", "0100", "02", "12345"},
        {QDate(2019, 4, 2), QDate(2019, 1, 1), 1, "99999", "9", "9999", "99", "99999"},
        {QDate(2021, 7, 1), QDate(2020, 12, 31), 9999999999, "42", "5", "0710", "15", "00321"},
        {QDate(2015, 8, 13), QDate(2015, 8, 1), 200, "8", "3", "1", "1", "1"},
    };
    QByteArray entrada;
    std::vector<QString> nossos;
    for (const Caso& c : casos) {
        TVORaBoleto b;
        configurarSicredi(b);
        b.Cedente.setAgencia(QLatin1StringView(c.agencia).toString());
        b.Cedente.AgenciaDigito = QLatin1StringView(c.posto).toString();
        b.Cedente.CodigoCedente = QLatin1StringView(c.cedente).toString();
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.setNossoNumero(QLatin1StringView(c.nossoNumero).toString());
        t.setCodigoGeracao(QLatin1StringView(c.geracao).toString());
        t.DataDocumento = c.emissao;
        t.setVencimento(c.vencimento);
        // Currency keeps four decimals in its raw value, so cents are multiplied by 100: 12345
        // cents, that is 123.45, becomes 1234500.
        t.setValorDocumento(Currency::fromRaw(c.centavos * 100));
        const QString cb = b.Banco().MontarCodigoBarras(t);
        // The pair is joined with a semicolon because that is the form of the script's output
        // lines, which are compared whole.
        nossos.push_back(cb + u';' + b.Banco().MontarLinhaDigitavel(cb, &t));
        // Without its punctuation "23/200001-7" becomes "232000017"; the first eight digits go out
        // as the number and the ninth as its check digit.
        const QString nn = soDigitos(b.Banco().MontarCampoNossoNumero(t));
        entrada += QStringLiteral("sicredi;%1;%2;%3;%4;%5;%6;%7;1\n")
                       .arg(c.vencimento.toString(QStringLiteral("MM-dd-yyyy")))
                       .arg(c.centavos)
                       .arg(nn.left(8), nn.right(1), b.Cedente.Agencia(), padEsquerda(b.Cedente.AgenciaDigito, 2),
                            padEsquerda(b.Cedente.CodigoCedente, 5))
                       .toUtf8();
    }
    // The whole batch goes through a single node run. Output line i belongs to case i, so the
    // script must keep the order; empty parts are skipped so that the final line break does not
    // count as an answer.
    const QStringList saidas = teste::rodarNode(QStringLiteral("gerar_cooperativas.js"), entrada).split(u'\n', Qt::SkipEmptyParts);
    // Has to be an ASSERT: with fewer lines than cases, the loop below would index past the end of
    // the list.
    ASSERT_EQ(saidas.size(), static_cast<qsizetype>(nossos.size())) << saidas.join(u'\n').toStdString();
    for (std::size_t i = 0; i < nossos.size(); ++i)
        EXPECT_EQ(nossos[i], saidas[static_cast<qsizetype>(i)]) << saidas[static_cast<qsizetype>(i)].toStdString();
}

// The name is the payee, one character for the month and two digits for the day. October, November
// and December are written O, N and D, so the month stays one character wide: 25 October gives
// "12345O25". The directory is temporary, so files left by other runs cannot alter the extension.
TEST(Sicredi, NomesDoArquivoDeRemessa)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    TVORaBoleto b;
    configurarSicredi(b);
    b.DirArqRemessa = pasta.path();
    const struct {
        QDate dia;
        const char* nome;
    } meses[] = {{QDate(2025, 1, 5), "12345105.crm"}, {QDate(2025, 9, 30), "12345930.crm"}, {QDate(2025, 10, 25), "12345O25.crm"}, {QDate(2025, 11, 1), "12345N01.crm"}, {QDate(2025, 12, 31), "12345D31.crm"}};
    // No file is created in this loop, so each of these days still gets the first extension, .crm.
    for (const auto& m : meses) {
        b.DataHoraGeracao = QDateTime(m.dia, QTime(9, 0));
        EXPECT_EQ(QFileInfo(b.Banco().BancoClass().CalcularNomeArquivoRemessa()).fileName(), QLatin1StringView(m.nome));
    }
    // The day's files follow .crm, .rm2 ... .rm9, .rm0; an eleventh is refused.
    b.DataHoraGeracao = QDateTime(QDate(2025, 10, 25), QTime(9, 0));
    const char* esperados[] = {".crm", ".rm2", ".rm3", ".rm4", ".rm5", ".rm6", ".rm7", ".rm8", ".rm9", ".rm0"};
    for (const char* e : esperados) {
        const QString nome = b.Banco().BancoClass().CalcularNomeArquivoRemessa();
        EXPECT_TRUE(nome.endsWith(QLatin1StringView(e))) << nome.toStdString();
        QFile f(nome);
        // The empty file has to exist on disk: the next call finds that name taken and moves to
        // the next extension. After ten rounds all the extensions of the day are used up, which is
        // what the refusal below needs.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(mensagemDe([&] { b.Banco().BancoClass().CalcularNomeArquivoRemessa(); }),
              u"Número máximo de 10 arquivos de remessa alcançado");
}

// ---------------------------------------------------------------- CNAB 400

// A title with every companion record: messages, informative text (two records), guarantor,
// second discount and PIX.
TEST(Sicredi, Remessa400ComRegistrosComplementares)
{
    TVORaBoleto b;
    configurarSicredi(b);
    b.Cedente.PIX.Chave = QStringLiteral("06157250000116");
    // This reference is read again after a second title has been added and the remittance
    // generated, so it relies on the list not moving its titles when it grows.
    TVORaTitulo& t = titulo(b, 1);
    t.EspecieDoc = QStringLiteral("DMI");
    t.setCodigoMora(QStringLiteral("1"));
    t.setDataProtesto(t.Vencimento().addDays(3));
    t.Mensagem = {QStringLiteral("Não receber após o vencimento")};
    // Five entries are one more than a record of type 5 holds, which forces a second record that
    // carries the fifth.
    t.Informativo() = {QStringLiteral("um"), QStringLiteral("dois"), QStringLiteral("três"), QStringLiteral("quatro"),
                       QStringLiteral("cinco")};
    TVORaSacadoAvalista& av = t.Sacado().SacadoAvalista;
    av.NomeAvalista = QStringLiteral("Maria Souza");
    av.CNPJCPF = QStringLiteral("904.839.260-86");
    av.Logradouro = QStringLiteral("Rua B");
    av.CEP = QStringLiteral("80010-000");
    av.UF = QStringLiteral("PR");
    av.Cidade = QStringLiteral("Curitiba");
    t.ValorDesconto2 = Currency::fromInt(3);
    t.DataDesconto2 = t.Vencimento().addDays(-2);
    t.QrCode().txId = QStringLiteral("abc123");
    // A write-off is not a registration, so the message set on the next line must not produce a
    // type 2 record. The title is also given no discount, guarantor or txId of its own.
    titulo(b, 2).OcorrenciaOriginal.Tipo = toRemessaBaixar;
    b.ListadeBoletos[1].Mensagem = {QStringLiteral("não vai")};
    const QStringList l = remessa(b);
    teste::conferirReferencia(l, "sicredi400.rem");

    // Header, the first title's detail and its six companions, the second's detail with its PIX
    // record only (no messages with a write-off), trailer.
    ASSERT_EQ(l.size(), 11);
    const char* tipos[] = {"0", "1", "2", "5E", "5E", "6", "7", "8", "1", "8", "9"};
    for (int i = 0; i < l.size(); ++i) {
        EXPECT_TRUE(l[i].startsWith(QLatin1StringView(tipos[i]))) << i;
        EXPECT_EQ(l[i].mid(394).toInt(), i + 1) << "sequence without gaps";
    }
    EXPECT_EQ(l[1].mid(5, 1), u"H");
    EXPECT_EQ(l[1].mid(18, 1), u"A") << "a mora code 1 is written A";
    // Generating the remittance writes the converted codes back into the title: the mora code 1
    // and the species DMI set above are both A afterwards. Code that reads a title after
    // generation sees the bank's codes.
    EXPECT_EQ(t.CodigoMora(), u"A");
    EXPECT_EQ(l[1].mid(148, 1), u"A");
    EXPECT_EQ(t.EspecieDoc, u"A");
    // 06 is the protest instruction and 03 the days between the due date and the protest date,
    // which was set to three days after it.
    EXPECT_EQ(l[1].mid(156, 4), u"0603");
    EXPECT_EQ(l[4].mid(18, 1), u"A");
    EXPECT_EQ(l[4].mid(19, 2), u"05");
    EXPECT_EQ(l[4].mid(101, 2), u"06");
    EXPECT_EQ(l[4].mid(183, 84).trimmed(), QString()) << "lines 7 and 8 absent";
    // The txId is upper-cased and pushed to the right end of its 35 columns.
    EXPECT_EQ(l[7].mid(40, 35), QStringLiteral("ABC123").rightJustified(35, u' '));
    // The trailer opens with 9, 1, the bank's 748 and the payee 12345.
    EXPECT_EQ(l.last().left(10), u"9174812345");
}

TEST(Sicredi, Remessa400CasosDeBorda)
{
    struct Caso {
        const char* nome;
        std::function<void(TVORaBoleto&, TVORaTitulo&)> preparar;
        // A position counted from 1, as in the layout's description; the check subtracts 1 to get
        // the index.
        int inicio;
        const char* esperado;
    };
    // Each case changes one aspect of an otherwise plain title or payee and looks at one stretch
    // of the detail record. A protest two days after the due date writes 0000, against the 0603
    // that three days give in the test above; an unknown species falls back to A; instalment 2 of
    // 5 is written 0205.
    const Caso casos[] = {
        {"protesto 2 dias após", [](TVORaBoleto&, TVORaTitulo& t) { t.setDataProtesto(t.Vencimento().addDays(2)); }, 157, "0000"},
        {"espécie desconhecida", [](TVORaBoleto&, TVORaTitulo& t) { t.EspecieDoc = QStringLiteral("XYZ"); }, 149, "A"},
        {"nota promissória", [](TVORaBoleto&, TVORaTitulo& t) { t.EspecieDoc = QStringLiteral("NP"); }, 149, "C"},
        {"modalidade X é cobrança A", [](TVORaBoleto& b, TVORaTitulo&) { b.Cedente.Modalidade = QStringLiteral("X"); }, 2, "A"},
        {"modalidade 3: cobrança C", [](TVORaBoleto& b, TVORaTitulo&) { b.Cedente.Modalidade = QStringLiteral("3"); }, 57,
         " B             "},
        {"cobrança C escreve cidade e UF", [](TVORaBoleto& b, TVORaTitulo&) { b.Cedente.Modalidade = QStringLiteral("3"); },
         335, "CURITIBA                 PR00000"},
        {"desconto percentual", [](TVORaBoleto&, TVORaTitulo& t) { t.TipoDesconto = tdPercentualAteDataInformada; }, 18, "B"},
        {"carnê", [](TVORaBoleto&, TVORaTitulo& t) { t.TipoImpressao = tipCarne; t.setParcela(2); t.setTotalParcelas(5); }, 75, "0205"},
        {"outros dados: complemento", [](TVORaBoleto&, TVORaTitulo& t) {
             t.OcorrenciaOriginal.Tipo = toRemessaOutrasOcorrencias;
             t.OcorrenciaOriginal.ComplementoOutrosDados = TCompDataLimiteDesconto;
         },
         71, "D"},
    };
    for (const Caso& c : casos) {
        TVORaBoleto b;
        configurarSicredi(b);
        TVORaTitulo& t = titulo(b, 1);
        c.preparar(b, t);
        const QStringList l = remessa(b);
        EXPECT_EQ(l[1].mid(c.inicio - 1, static_cast<int>(qstrlen(c.esperado))), QLatin1StringView(c.esperado)) << c.nome;
    }
    // Without the guarantor's city there is no guarantor record.
    TVORaBoleto b;
    configurarSicredi(b);
    TVORaSacadoAvalista& av = titulo(b, 1).Sacado().SacadoAvalista;
    av.NomeAvalista = QStringLiteral("Maria Souza");
    av.CNPJCPF = QStringLiteral("90483926086");
    av.Logradouro = QStringLiteral("Rua B");
    av.CEP = QStringLiteral("80010000");
    av.UF = QStringLiteral("PR");
    // Header, detail and trailer. The guarantor has the same name, document and address as in the
    // test with all the companion records, and lacks only the city.
    EXPECT_EQ(remessa(b).size(), 3);
}

namespace {

// Builds a header with file date 24 May 2024 and file number 42. QString::replace puts in the
// whole new text whatever its length, so the bank must have three characters and the payee five;
// any other length would shift the columns after it and change the 400 of the line.
QString retornoHeader(const char* banco = "748", const char* cedente = "12345")
{
    QString h = QStringLiteral("02RETORNO01COBRANCA").leftJustified(400, u' ');
    h.replace(26, 5, QLatin1StringView(cedente));
    h.replace(31, 14, QStringLiteral("06157250000116"));
    h.replace(76, 3, QLatin1StringView(banco));
    h.replace(94, 8, QStringLiteral("20240524"));
    h.replace(110, 7, QStringLiteral("0000042"));
    return h;
}

// Builds a detail due on 10 June 2024 for 123.45, with a charge of 1.70 and credit on 28 May 2024.
// The occurrence must have two characters, as it is joined to 16 fixed ones to fill 18 columns,
// and the reasons ten; otherwise the later fields move. The number is padded to 15 columns, which
// is also the most it may have.
QString retornoDetalhe(const char* ocorrencia, const char* motivos, const char* nossoNumero = "232000017")
{
    QString d(400, u' ');
    d.replace(0, 1, u'1');
    d.replace(13, 1, u'A');
    d.replace(47, 15, QLatin1StringView(nossoNumero).toString().leftJustified(15, u' '));
    d.replace(108, 18, QLatin1StringView(ocorrencia) + QStringLiteral("270524NF1       "));
    d.replace(146, 19, QStringLiteral("1006240000000012345"));
    d.replace(174, 1, u'A');
    d.replace(175, 13, QStringLiteral("0000000000170"));
    d.replace(253, 13, QStringLiteral("0000000012345"));
    d.replace(318, 10, QLatin1StringView(motivos));
    d.replace(328, 8, QStringLiteral("20240528"));
    return d;
}

} // namespace

TEST(Sicredi, Retorno400)
{
    QString pix(400, u' ');
    pix.replace(0, 1, u'8');
    pix.replace(20, 6, QStringLiteral("TXID01"));
    // The order is the point here: a PIX record belongs to the detail before it. The first has no
    // detail to attach to, the second gives its txId to the title settled with 06. For occurrence
    // 19 the reason is a single letter at index 294 and the usual reason columns are left blank.
    const QStringList linhas = {retornoHeader(), pix, retornoDetalhe("06", "00        "), pix,
                                retornoDetalhe("19", "          ").replace(294, 1, u'D'),
                                retornoDetalhe("03", "A4C3000000"), QStringLiteral("9").leftJustified(400, u' ')};
    TVORaBoleto b;
    configurarSicredi(b);
    b.Cedente.Nome = QStringLiteral("Padaria");
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(linhas)), u"<sem erro>");
    EXPECT_EQ(b.NumeroArquivo, 42);
    EXPECT_EQ(b.DataArquivo, QDate(2024, 5, 24));
    // Name, agency and account are not in the header: the configured ones stay.
    EXPECT_EQ(b.Cedente.Nome, u"Padaria");
    EXPECT_EQ(b.Cedente.Agencia(), u"0100");
    ASSERT_EQ(b.ListadeBoletos.Count(), 3) << "the PIX record before any title is skipped";
    const TVORaTitulo& t = b.ListadeBoletos[0];
    EXPECT_EQ(t.NossoNumero(), u"232000017");
    EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
    EXPECT_EQ(t.Vencimento(), QDate(2024, 6, 10));
    EXPECT_EQ(t.EspecieDoc, u"DMI");
    EXPECT_EQ(t.ValorRecebido, Currency::fromRaw(1234500));
    // The thirteen digits hold cents: 170 is 1.70, or 17000 in Currency's raw value with four
    // decimals.
    EXPECT_EQ(t.ValorDespesaCobranca, Currency::fromRaw(17000));
    EXPECT_EQ(t.DataCredito, QDate(2024, 5, 28));
    EXPECT_EQ(t.QrCode().txId, u"TXID01");
    EXPECT_EQ(t.DescricaoMotivoRejeicaoComando, QStringList {QStringLiteral("00-Ocorrência aceita, liquidação normal")});
    EXPECT_EQ(b.ListadeBoletos[1].MotivoRejeicaoComando, QStringList {QStringLiteral("D")});
    EXPECT_EQ(b.ListadeBoletos[1].DescricaoMotivoRejeicaoComando, QStringList {QStringLiteral("D - Desprezado")});
    // The ten reason columns are read in pairs: "A4C3000000" gives A4 and C3, and the 00 pairs
    // that fill the rest are dropped.
    EXPECT_EQ(b.ListadeBoletos[2].MotivoRejeicaoComando, (QStringList {QStringLiteral("A4"), QStringLiteral("C3")}));
    EXPECT_TRUE(b.ListadeBoletos[2].DescricaoMotivoRejeicaoComando.value(1).startsWith(u"C3-Campo alterado"));
    // Numbers in the file have nine digits, so the reader works with a larger limit while it
    // reads. The limit of 5 used for issuing must be back afterwards, or later titles would be
    // numbered with the wrong length.
    EXPECT_EQ(b.Banco().TamanhoMaximoNossoNum(), 5);
}

TEST(Sicredi, Retorno400Recusado)
{
    TVORaBoleto b;
    configurarSicredi(b);
    b.NomeArqRetorno = QStringLiteral("ret.txt");
    const QString trailer = QStringLiteral("9").leftJustified(400, u' ');
    // The reader is called directly with lines instead of a file, so the message takes its file
    // name from NomeArqRetorno, set above. Bank 756 in the header is enough to refuse the file.
    EXPECT_EQ(mensagemDe([&] { sicredi(b).LerRetorno400({retornoHeader("756"), trailer}); }),
              u"ret.txtnão é um arquivo de retorno do Sicredi");
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe({retornoHeader("748", "54321"), trailer})),
              u"Agencia\\Conta do arquivo inválido");
    // A detail with an our number too long stops the reading; the sizes come back all the same.
    const QString longo = retornoDetalhe("06", "00        ", "1234567890");
    // Ten digits against the nine allowed during the reading. The failure happens halfway through,
    // so this also exercises the restoring of the sizes on the error path.
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe({retornoHeader(), longo, trailer})),
              u"Tamanho Máximo do Nosso Número é: 9");
    EXPECT_EQ(b.Banco().TamanhoMaximoNossoNum(), 5);
    EXPECT_EQ(sicredi(b).TamanhoMaximoNossoNum, 5);
    // A letter where the occurrence code is: a message naming the field.
    QString letra = retornoDetalhe("0X", "00        ");
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe({retornoHeader(), letra, trailer})),
              u"Linha 2 do arquivo de retorno, campo Ocorrencia (posições 109 a 110): \"0X\" não é um número. O arquivo "
              u"não segue o layout do Sicredi.");
}

// The same kind has different codes and texts in the two layouts, so the tables are checked first
// as CNAB 240 and then as CNAB 400. The lookups must also be told apart when they find nothing:
// depending on the table, the answer is empty, a fixed text, or the code itself followed by a
// general reason.
TEST(Sicredi, TabelasDeOcorrenciasEMotivos)
{
    TVORaBoleto b;
    configurarSicredi(b, c240);
    TVORaBanco& k = b.Banco();
    // In CNAB 240 the code is 91 in both directions although the description begins with 07, so
    // the code cannot be recovered from the text.
    EXPECT_EQ(k.CodOcorrenciaToTipo(91), toRetornoIntensaoPagamento);
    EXPECT_EQ(k.TipoOcorrenciaToDescricao(toRetornoIntensaoPagamento), u"07-Intenção de pagamento");
    EXPECT_EQ(k.TipoOCorrenciaToCod(toRetornoIntensaoPagamento), u"91");
    EXPECT_EQ(k.CodOcorrenciaToTipo(10), toRetornoBaixadoInstAgencia);
    // A kind the bank does not name in this layout is not passed off as an entry confirmed.
    EXPECT_EQ(k.TipoOcorrenciaToDescricao(toRetornoBaixadoInstAgencia), u"Ocorrência não identificada");
    EXPECT_EQ(k.TipoOcorrenciaToDescricao(toRetornoOutrasOcorrencias), u"Ocorrência não identificada");
    // An unknown reason gives an empty text in this layout, while CNAB 400 below answers ZZ with
    // "ZZ - Outros Motivos".
    EXPECT_EQ(k.BancoClass().CodMotivoRejeicaoToDescricao(toRetornoRegistroRecusado, QStringLiteral("A9")), QString());
    EXPECT_EQ(k.BancoClass().CodMotivoRejeicaoToDescricao(toRetornoRegistroRecusado, QStringLiteral("65")), u"65 - Outros motivos");
    EXPECT_EQ(k.BancoClass().CodMotivoRejeicaoToDescricao(toRetornoBaixado, QStringLiteral("14")), u"14 - Protestado");
    // The blank at the end belongs to the table's text, and the comparison is exact.
    EXPECT_EQ(k.BancoClass().CodMotivoRejeicaoToDescricao(toRetornoLiquidado, QStringLiteral("61")), u"61 - Liquidação PIX ");
    EXPECT_EQ(k.BancoClass().TipoDescontoToString(tdCancelamentoDesconto), u"7");

    // Only the field changes; k still refers to the same bank object. The lookups follow the new
    // layout at once: the payment intention goes from 91 to 07 and the cancelled discount from 7
    // to A.
    b.LayoutRemessa = c400;
    EXPECT_EQ(k.CodOcorrenciaToTipo(7), toRetornoIntensaoPagamento);
    EXPECT_EQ(k.TipoOCorrenciaToCod(toRetornoIntensaoPagamento), u"07");
    EXPECT_EQ(k.TipoOcorrenciaToDescricao(toRetornoBaixadoInstAgencia), u"10-Baixado Conforme Instruções da Cooperativa de Crédito");
    EXPECT_EQ(k.BancoClass().TipoDescontoToString(tdCancelamentoDesconto), u"A");
    EXPECT_EQ(k.BancoClass().CodMotivoRejeicaoToDescricao(toRetornoRegistroRecusado, QStringLiteral("J4")),
              u"J4-Falta endossodo favorecido para o apresentante");
    EXPECT_EQ(k.BancoClass().CodMotivoRejeicaoToDescricao(toRetornoRegistroRecusado, QStringLiteral("ZZ")), u"ZZ - Outros Motivos");
    // A reason of one digit is padded to two before it is shown, so 5 becomes 05.
    EXPECT_EQ(k.BancoClass().CodMotivoRejeicaoToDescricao(toRetornoTituloEmSer, QStringLiteral("5")), u"05 - Motivos não identificados");
    EXPECT_EQ(k.BancoClass().CodMotivoRejeicaoToDescricao(toRetornoEntradaNegativacaoRejeitada, QStringLiteral("S2")),
              u"S2 - Motivos não identificados");
    EXPECT_EQ(k.BancoClass().CompOcorrenciaOutrosDadosToCodigo(TCompCarteiraCobranca), u"F");
    EXPECT_EQ(k.BancoClass().CompOcorrenciaOutrosDadosToDescricao(TCompDescontoDiasAntecipacao), u"Desconto por dia de antecipação ");
    EXPECT_EQ(k.CodOcorrenciaToTipoRemessa(18), toRemessaCancelarInstrucaoProtestoBaixa);
    EXPECT_EQ(k.CodOcorrenciaToTipoRemessa(45), toRemessaRegistrar);
}

// ---------------------------------------------------------------- CNAB 240

TEST(Sicredi, Remessa240)
{
    TVORaBoleto b;
    configurarSicredi(b, c240);
    b.Cedente.ContaDigito = QStringLiteral("X");
    // The title must exist before its due date is read from position 0 of the list. C++17
    // guarantees this: the object expression, which adds the title, is evaluated before the
    // argument.
    titulo(b, 1).setDataProtesto(b.ListadeBoletos[0].Vencimento().addDays(1));
    TVORaTitulo& t2 = titulo(b, 2);
    t2.setDataNegativacao(t2.Vencimento().addDays(3));
    t2.Mensagem = {QStringLiteral("uma linha só")};
    titulo(b, 3).OcorrenciaOriginal.Tipo = toRemessaExcluirNegativacaoSerasa;
    const QStringList l = remessa(b);
    teste::conferirReferencia(l, "sicredi240.rem");
    // Two header lines, three segments for each of the three titles, and two trailer lines: 13 in
    // all. The titles therefore begin at indexes 2, 5 and 8.
    ASSERT_EQ(l.size(), 2 + 3 * 3 + 2);
    for (int i = 2; i < 11; ++i)
        EXPECT_EQ(l[i].mid(8, 5).toInt(), i - 1);
    EXPECT_EQ(l[0].mid(70, 1), u"X");
    EXPECT_EQ(l[2].mid(35, 1), u"X");
    // Eight digits, the check digit and eleven zeros fill the 20 columns of the field.
    EXPECT_EQ(l[2].mid(37, 20), u"23200001" + b.Banco().CalcularDigitoVerificador(b.ListadeBoletos[0]) + QString(11, u'0'));
    EXPECT_EQ(l[2].mid(106, 2), u"99") << "the default species DM";
    // One digit for the action and two for the days: 101 is the protest one day after the due
    // date, 803 further down the negativation after three days, and 900 its removal, which has no
    // days.
    EXPECT_EQ(l[2].mid(220, 3), u"101");
    EXPECT_EQ(l[5].mid(220, 3), u"803");
    EXPECT_EQ(l[8].mid(220, 3), u"900");
    // Upper-casing leaves the accented letter as it is, so the last word ends in a small ó. Twelve
    // characters of text and 68 blanks make the 80 columns.
    EXPECT_EQ(l[7].mid(99, 80), u"UMA LINHA Só" + QString(68, u' ')) << "upper-cased without a PIX key";
    // The batch trailer counts the nine segments plus the batch's own header and trailer, 11; the
    // file trailer counts all 13 lines.
    EXPECT_EQ(l[11].mid(17, 6), u"000011");
    EXPECT_EQ(l[12].mid(23, 6), u"000013");
}

TEST(Sicredi, Remessa240ComPix)
{
    TVORaBoleto b;
    configurarSicredi(b, c240);
    b.Cedente.PIX.Chave = QStringLiteral("loja@exemplo.com.br");
    titulo(b, 1).QrCode().txId = QStringLiteral("TxId0001abc");
    titulo(b, 2);
    const QStringList l = remessa(b);
    // With a PIX key each title has a fourth segment, the Y, even the second one, which has no
    // txId. The second title's first segment is therefore number 5 in the batch, at index 6.
    ASSERT_EQ(l.size(), 2 + 2 * 4 + 2);
    EXPECT_EQ(l[6].mid(8, 6), u"00005P");
    EXPECT_EQ(l[5].mid(13, 6), u"Y 0104");
    EXPECT_EQ(l[5].mid(81, 77).trimmed(), u"loja@exemplo.com.br") << "the key keeps its case";
    EXPECT_EQ(l[5].mid(158, 35).trimmed(), u"TxId0001abc");
    EXPECT_EQ(l[10].mid(17, 6), u"000010");
    EXPECT_EQ(l[11].mid(23, 6), u"000012");
}

namespace {

QString linha240(const QString& inicio) { return inicio.leftJustified(240, u' '); }

// Overwrites text at a position counted from 1, as the layouts count. The line is taken by value,
// so the caller's copy stays unchanged and the result has to be assigned. Nothing else moves as
// long as the new text fits inside the line.
QString em(QString l, int posicao, const QString& v) { return l.replace(posicao - 1, v.size(), v); }

// Builds a complete return: file header, batch header, segments T, U and Y of a first title, T and
// U of a second, and the two trailers. Other tests rely on these indexes, 0 for the header and 2
// and 5 for the T segments, so a line inserted here would break them.
QStringList retorno240Sicredi()
{
    QString h = linha240(QStringLiteral("74800000         206157250000116"));
    h = em(h, 33, QStringLiteral("12345"));
    h = em(h, 54, QStringLiteral("01000"));
    h = em(h, 59, QStringLiteral("0000000123456"));
    h = em(h, 73, QStringLiteral("PADARIA SAO JOAO"));
    h = em(h, 143, QStringLiteral("224052024101112000042"));
    QString lote = em(linha240(QStringLiteral("74800011T01")), 200, QStringLiteral("27052024"));
    QString t = linha240(QStringLiteral("7480001300001T 06"));
    t = em(t, 38, QStringLiteral("232000017"));
    t = em(t, 58, QStringLiteral("1NF1            10062024000000000012345"));
    t = em(t, 106, QStringLiteral("REC1"));
    t = em(t, 133, QStringLiteral("1000090483926086JOSE DA SILVA"));
    t = em(t, 199, QStringLiteral("000000000000170"));
    t = em(t, 214, QStringLiteral("0061      "));
    QString u = linha240(QStringLiteral("7480001300002U 06"));
    u = em(u, 78, QStringLiteral("000000000012345000000000012345"));
    u = em(u, 138, QStringLiteral("2705202428052024"));
    QString y = linha240(QStringLiteral("7480001300003Y 0104"));
    y = em(y, 82, QStringLiteral("pix.exemplo.com.br/qr/v2/abc"));
    y = em(y, 159, QStringLiteral("TXID0001"));
    // The second title is a copy of the first with its own sequence, number and reason, so
    // whatever is not overwritten here, such as due date, amount and payer, is the same in both.
    QString t2 = em(em(t, 9, QStringLiteral("00004")), 38, QStringLiteral("232000025"));
    t2 = em(t2, 214, QStringLiteral("A9        "));
    QString u2 = em(u, 9, QStringLiteral("00005"));
    // Blanks out the credit date, the second of the two dates written from column 138: eight
    // columns further is 146.
    u2 = em(u2, 146, QStringLiteral("        "));
    return {h, lote, t, u, y, t2, u2, linha240(QStringLiteral("74800015")), linha240(QStringLiteral("74899999"))};
}

} // namespace

TEST(Sicredi, Retorno240)
{
    TVORaBoleto b;
    configurarSicredi(b, c240);
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(retorno240Sicredi())), u"<sem erro>");
    EXPECT_EQ(b.NumeroArquivo, 42);
    EXPECT_EQ(b.DataArquivo, QDate(2024, 5, 24));
    EXPECT_EQ(b.DataCreditoLanc, QDate(2024, 5, 27));
    EXPECT_EQ(b.Cedente.Nome, u"PADARIA SAO JOAO");
    ASSERT_EQ(b.ListadeBoletos.Count(), 2);
    const TVORaTitulo& t = b.ListadeBoletos[0];
    // The file holds 232000017, whose last digit is the check digit. It is left out here, while
    // the CNAB 400 reader returns the nine digits as they are, so the same title comes back with a
    // different text depending on the layout.
    EXPECT_EQ(t.NossoNumero(), u"023200001") << "8 characters read, zero-padded to 9";
    EXPECT_EQ(t.NumeroDocumento, u"NF1");
    EXPECT_EQ(t.SeuNumero, u"REC1");
    EXPECT_EQ(t.Vencimento(), QDate(2024, 6, 10));
    EXPECT_EQ(t.ValorDocumento(), Currency::fromRaw(1234500));
    EXPECT_EQ(t.ValorPago, Currency::fromRaw(1234500));
    EXPECT_EQ(t.DataCredito, QDate(2024, 5, 28));
    EXPECT_EQ(t.Sacado().NomeSacado, u"JOSE DA SILVA");
    EXPECT_EQ(t.Sacado().CNPJCPF, u"90483926086");
    EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
    // The ten reason columns "0061      " are cut into pairs and the blank ones are left out.
    EXPECT_EQ(t.MotivoRejeicaoComando, (QStringList {QStringLiteral("00"), QStringLiteral("61")}));
    EXPECT_EQ(t.DescricaoMotivoRejeicaoComando.value(1), u"61 - Liquidação PIX ");
    EXPECT_EQ(t.QrCode().txId, u"TXID0001");
    const TVORaTitulo& t2 = b.ListadeBoletos[1];
    EXPECT_TRUE(t2.QrCode().txId.isEmpty()) << "no Y after its U";
    EXPECT_FALSE(t2.DataCredito.isValid()) << "blank credit date: no credit";
    EXPECT_EQ(b.Banco().TamanhoMaximoNossoNum(), 5);

    // Another bank's file, and another payee's.
    TVORaBoleto outro;
    configurarSicredi(outro, c240);
    outro.NomeArqRetorno = QStringLiteral("ret.txt");
    QStringList linhas = retorno240Sicredi();
    linhas[0].replace(0, 3, QStringLiteral("756"));
    EXPECT_EQ(mensagemDe([&] { sicredi(outro).LerRetorno240(linhas); }), u"\"ret.txt\" não é um arquivo de retorno do(a) SICREDI");
    // The file is built afresh, so its bank code is 748 again and the only thing that differs is
    // the configured payee.
    outro.Cedente.CodigoCedente = QStringLiteral("54321");
    EXPECT_EQ(teste::lerRetorno(outro, teste::arquivoDe(retorno240Sicredi())),
              u"Agencia: 0100 \\ Conta: 12345 do arquivo não correspondem aos dados do Cedente!");
}

// An entry confirmed (02) with the credit date blank (146-153): no money was credited, and the
// date stays blank; nothing in the title says it was paid.
TEST(Sicredi, Retorno240EntradaConfirmadaSemDataDeCredito)
{
    TVORaBoleto b;
    configurarSicredi(b, c240);
    const QByteArray arquivo = teste::arquivoDeRetorno("sicredi240_entrada_confirmada.ret");
    // Stops here if the sample file could not be loaded, instead of reporting a misleading reading
    // error.
    ASSERT_FALSE(arquivo.isEmpty());
    ASSERT_EQ(teste::lerRetorno(b, arquivo), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 1);
    const TVORaTitulo& t = b.ListadeBoletos[0];
    EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoRegistroConfirmado);
    EXPECT_EQ(t.DataOcorrencia, QDate(2024, 5, 27));
    EXPECT_FALSE(t.DataCredito.isValid());
    EXPECT_EQ(t.ValorPagoOuRecebido(), Currency());
    EXPECT_EQ(t.ValorDocumento(), Currency::fromRaw(1234500));
    EXPECT_EQ(t.LinhaArquivo, 3) << "the segment T's line";
}

// The header's payee number (032-045) is a CNPJ or a CPF after three zeros. The shop's own number
// read back is the shop's, whether or not it checks as a CNPJ (a CPF never does); any other is
// taken when it checks and otherwise refused naming the field, never put into the payee.
TEST(Sicredi, Retorno400InscricaoDoBeneficiarioNoCabecalho)
{
    const QString trailer = QStringLiteral("9").leftJustified(400, u' ');
    // Swaps the payee's document in an otherwise valid file. The text must have exactly 14
    // characters, which is why the number without its leading zero ends in a blank.
    const auto comInscricao = [&](const char* inscricao) {
        QString h = retornoHeader();
        h.replace(31, 14, QLatin1StringView(inscricao));
        return teste::arquivoDe({h, retornoDetalhe("06", "00        "), trailer});
    };
    // The same boleto goes through all the CNAB 400 readings, and each one starts from the payee
    // the previous one left. The order of the steps is therefore part of the test: the CNPJ
    // without its zero is recognised only because the reading before it made that CNPJ the
    // payee's.
    TVORaBoleto b;
    configurarSicredi(b);
    b.Cedente.TipoInscricao = pFisica;
    b.Cedente.setCNPJCPF(QStringLiteral("904.839.260-86"));
    ASSERT_EQ(teste::lerRetorno(b, comInscricao("00090483926086")), u"<sem erro>");
    EXPECT_EQ(b.ListadeBoletos.Count(), 1);
    EXPECT_EQ(b.Cedente.TipoInscricao, pFisica);
    EXPECT_EQ(soDigitos(b.Cedente.CNPJCPF()), u"90483926086");

    // Another valid number is the file's payee, as the header gives it.
    ASSERT_EQ(teste::lerRetorno(b, comInscricao("06157250000116")), u"<sem erro>");
    EXPECT_EQ(b.Cedente.TipoInscricao, pJuridica);
    EXPECT_EQ(soDigitos(b.Cedente.CNPJCPF()), u"06157250000116");
    // The shop's own number written without its leading zero checks as neither a CNPJ nor a CPF,
    // yet it is the shop's: the file is read and the payee kept.
    ASSERT_EQ(teste::lerRetorno(b, comInscricao("6157250000116 ")), u"<sem erro>");
    EXPECT_EQ(b.Cedente.TipoInscricao, pJuridica);
    EXPECT_EQ(soDigitos(b.Cedente.CNPJCPF()), u"06157250000116");
    // The CPF is taken from the file again, which puts a payee in place that differs from the CNPJ
    // refused next; only then can the check after the refusal tell a kept payee from a replaced
    // one.
    ASSERT_EQ(teste::lerRetorno(b, comInscricao("00090483926086")), u"<sem erro>");
    EXPECT_EQ(b.Cedente.TipoInscricao, pFisica);

    // Neither the shop's nor a number that checks: the field is named and the payee kept.
    EXPECT_EQ(teste::lerRetorno(b, comInscricao("06157250000199")),
              u"Sicredi: o CNPJ/CPF do beneficiário no cabeçalho do retorno (posições 032 a 045) não é válido nem é o "
              u"do cedente configurado: \"06157250000199\".");
    EXPECT_EQ(soDigitos(b.Cedente.CNPJCPF()), u"90483926086");

    // CNAB 240: the same at 019-032.
    TVORaBoleto c;
    configurarSicredi(c, c240);
    c.Cedente.TipoInscricao = pFisica;
    c.Cedente.setCNPJCPF(QStringLiteral("904.839.260-86"));
    QStringList linhas = retorno240Sicredi();
    // Only the number changes. The digit before it, in column 18, still says 2 as for a CNPJ, and
    // yet the payee stays a natural person.
    linhas[0].replace(18, 14, QStringLiteral("00090483926086"));
    ASSERT_EQ(teste::lerRetorno(c, teste::arquivoDe(linhas)), u"<sem erro>");
    EXPECT_EQ(c.Cedente.TipoInscricao, pFisica);
    EXPECT_EQ(soDigitos(c.Cedente.CNPJCPF()), u"90483926086");
    // A CPF alone, blanks before it, is read as the CPF it is.
    linhas[0].replace(18, 14, QStringLiteral("   52998224725"));
    ASSERT_EQ(teste::lerRetorno(c, teste::arquivoDe(linhas)), u"<sem erro>");
    EXPECT_EQ(c.Cedente.TipoInscricao, pFisica);
    EXPECT_EQ(soDigitos(c.Cedente.CNPJCPF()), u"52998224725");
    // The configured CPF with its last two digits changed from 86 to 00, so it matches neither the
    // payee nor its own check digits.
    linhas[0].replace(18, 14, QStringLiteral("00090483926000"));
    EXPECT_EQ(teste::lerRetorno(c, teste::arquivoDe(linhas)),
              u"Sicredi: o CNPJ/CPF do beneficiário no cabeçalho do retorno (posições 019 a 032) não é válido nem é o "
              u"do cedente configurado: \"00090483926000\".");
}

// The independent tables of the Sicredi CNAB 240 return (over the generic ones) read our test
// file's segment T where our reader does.
TEST(Sicredi, Retorno240ConfereComTabelasIndependentes)
{
    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    const QStringList linhas = retorno240Sicredi();
    QByteArray entrada;
    // Indexes 2 and 5 are the two T segments. An input line is the names of the tables, a tab and
    // the segment; Latin-1 keeps one byte per character, so positions stay the same for the
    // script.
    for (int i : {2, 5})
        entrada += (QStringLiteral("cnab240/generic/retorno/detalhe_segmento_t+cnab240/748/retorno/detalhe_segmento_t\t")
                    + linhas[i] + u'\n')
                       .toLatin1();
    const QStringList saidas = teste::rodarNode(QStringLiteral("campos_cnab.js"), entrada).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(saidas.size(), 2) << saidas.join(u'\n').toStdString();
    TVORaBoleto b;
    configurarSicredi(b, c240);
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(linhas)), u"<sem erro>");
    // Title k of our reader belongs to answer k of the script, as both follow the order of the T
    // segments in the file.
    for (int k = 0; k < 2; ++k) {
        const QJsonObject c = QJsonDocument::fromJson(saidas[k].toUtf8()).object().value(QStringLiteral("campos")).toObject();
        const TVORaTitulo& t = b.ListadeBoletos[k];
        const auto campo = [&c](const char* n) { return c.value(QLatin1StringView(n)).toString(); };
        // Only the last five digits are compared: our reader returns 023200001, with year and
        // generation code in front, and the sequence is 00001.
        EXPECT_EQ(campo("nosso_numero"), t.NossoNumero().right(5));
        EXPECT_EQ(campo("data_vencimento"), t.Vencimento().toString(QStringLiteral("ddMMyyyy")));
        // Dividing the raw value by 100 gives cents, 1234500 becoming 12345, and converting the
        // script's text to a number drops its leading zeros. The payer's document is compared as a
        // number for the same reason.
        EXPECT_EQ(campo("valor_titulo").toLongLong(), t.ValorDocumento().raw() / 100);
        EXPECT_EQ(campo("codigo_movimento"), u"06");
        EXPECT_EQ(campo("codigo_carteira"), t.Carteira());
        EXPECT_EQ(campo("numero_documento").trimmed(), t.NumeroDocumento);
        EXPECT_EQ(campo("uso_empresa").trimmed(), t.SeuNumero);
        EXPECT_EQ(campo("numero_inscricao").toLongLong(), t.Sacado().CNPJCPF.toLongLong());
        EXPECT_EQ(campo("nome_sacado").trimmed(), t.Sacado().NomeSacado);
        EXPECT_EQ(campo("valor_tarifa").toLongLong(), t.ValorDespesaCobranca.raw() / 100);
        // The first pair is enough to tell the titles apart: 00 for the first and A9 for the
        // second.
        EXPECT_EQ(campo("identificacao_rejeicao").left(2), t.MotivoRejeicaoComando.value(0));
    }
}
