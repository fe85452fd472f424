/*
 * Checks the Banco do Brasil CNAB 400 exchange in both directions. A test configures a payee with
 * an agreement of six or seven digits, adds titles, generates the remittance in memory and reads
 * its 400-position records field by field through the bank's own layout tables. For the return
 * direction, the remitted details are turned into a bank file that the same TVORaBoleto reads
 * again. The agreement held by that object selects the table at the moment of use, so the order of
 * changing it, generating and reading matters.
 */
#include "testsupport/fontes.h"
#include "finance/banks/bancobrasil.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "apoio.h"

#include <QBuffer>
#include <QFile>

using namespace quorel;
using namespace quorel::bancos;
using teste::mensagemDe;

namespace {

// Generates remittance number 3 in memory and returns its records without line ends. Latin-1 gives
// one character per byte, so the size check counts file positions. A wrong length is reported but
// does not stop the caller.
QStringList remessa400(TVORaBoleto& b)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    b.GerarRemessaStream(3, buf);
    QStringList r = QString::fromLatin1(buf.data()).split(QStringLiteral("\r\n"));
    // The file ends with a line break, so the split leaves an empty piece after the trailer; kept,
    // it would fail the size check and count as a record.
    r.removeLast();
    for (const QString& l : r)
        EXPECT_EQ(l.size(), 400) << l.toStdString();
    return r;
}

// Decides by the agreement held at the moment of the call: "1234567" takes the table of seven,
// "123456" the table of six. Lines generated before a change of agreement must be read before that
// change too.
const LayoutRegistro& detalhe(const TVORaBoleto& b)
{
    return b.Cedente.Convenio.trimmed().size() > 6 ? TVORaBancoBrasil::LayoutDetalhe400Convenio7()
                                                   : TVORaBancoBrasil::LayoutDetalhe400Convenio6();
}

} // namespace

// Title 2 is turned into a write-off, which gives header, detail, fine, detail and trailer at
// indexes 0 to 4. The assertions rely on those indexes.
TEST(Cnab400BancoDoBrasil, CabecalhoDetalheMultaETrailer)
{
    TVORaBoleto b;
    teste::configurarBB(b, QStringLiteral("1234567"));
    teste::novoTitulo(b, 1);
    teste::novoTitulo(b, 2).OcorrenciaOriginal.Tipo = toRemessaBaixar;
    const QStringList l = remessa400(b);
    ASSERT_EQ(l.size(), 5) << "header, detail + fine, detail (write-off has no fine), trailer";
    const LayoutRegistro& h = TVORaBancoBrasil::LayoutHeader400();
    EXPECT_EQ(h.ler(l[0], "Convenio6"), u"000000");
    EXPECT_EQ(h.ler(l[0], "Convenio7"), u"1234567");
    EXPECT_EQ(h.ler(l[0], "NomeCedente"), u"PADARIA SãO JOãO LTDA         ") << "ASCII letters upper-cased only";
    EXPECT_EQ(h.ler(l[0], "NumeroRemessa"), u"0000003");
    EXPECT_TRUE(l[1].startsWith(u'7'));
    EXPECT_TRUE(l[2].startsWith(QStringLiteral("599")));
    EXPECT_TRUE(l[3].startsWith(u'7'));
    EXPECT_EQ(detalhe(b).ler(l[3], "Instrucao"), u"02");
    EXPECT_EQ(detalhe(b).ler(l[1], "NossoNumero"), u"12345670000000001");
    EXPECT_TRUE(l[4].startsWith(u'9'));
    // The last six positions hold the 1-based place in the file. Fines are counted too: the first
    // detail is 000002 and its fine 000003.
    for (int i = 0; i < l.size(); ++i)
        EXPECT_EQ(l[i].right(6).toInt(), i + 1);

    const QString referencia = caminhoFonte(u"/finance/banks/tests/golden/bb_cnab400.rem");
    const QByteArray bytes = teste::arquivoDe(l);
    // With the variable set, the reference is rewritten from the current output and then compared
    // with itself. Such a run proves nothing about the format, so the changed golden file has to
    // be looked at.
    if (qEnvironmentVariableIsSet("QUOREL_REGRAVAR_REFERENCIAS")) {
        // The inner block matters: this QFile is flushed and closed by its destructor before the
        // second one opens the same path for reading.
        QFile g(referencia);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(bytes);
    }
    QFile g(referencia);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes, g.readAll());
}

// The payee's fields of the detail are written once a file: the next file carries its own agency
// in every detail, in either form of the detail (agreement of seven or of six), in capitals.
TEST(Cnab400BancoDoBrasil, CamposDoCedenteDeCadaArquivo)
{
    TVORaBoleto b;
    teste::configurarBB(b, QStringLiteral("1234567"));
    for (int i = 1; i <= 3; ++i)
        teste::novoTitulo(b, i);
    // Generates a new file from the same object at each call. A payee field kept from the previous
    // file would show here as the old agency or agreement.
    const auto conferir = [&](const char* agencia, const char* convenio) {
        int detalhes = 0;
        for (const QString& x : remessa400(b)) {
            if (!x.startsWith(u'7') && !x.startsWith(u'1'))
                continue;
            ++detalhes;
            EXPECT_EQ(detalhe(b).ler(x, "Agencia"), QLatin1StringView(agencia));
            EXPECT_EQ(detalhe(b).ler(x, "Convenio").trimmed(), QLatin1StringView(convenio));
            EXPECT_EQ(x, maiusculasAscii(x));
        }
        EXPECT_EQ(detalhes, 3);
    };
    conferir("1234", "1234567");
    b.Cedente.setAgencia(QStringLiteral("4321"));
    conferir("4321", "1234567");
    b.Cedente.Convenio = QStringLiteral("123456");
    conferir("4321", "123456");
    b.Cedente.setAgencia(QStringLiteral("1234"));
    b.Cedente.Convenio = QStringLiteral("1234567");
    conferir("1234", "1234567");
}

// Shows how two instruction codes and a protest date become the four digits of Instrucoes and the
// two of DiasProtesto.
TEST(Cnab400BancoDoBrasil, CampoDeInstrucoesEDiasDeProtesto)
{
    struct Caso {
        const char* i1;
        const char* i2;
        int diasProtesto; // calendar days after the due date, 0 for none
        TVORaTipoOcorrencia ocorrencia;
        const char* campo;
        const char* dias;
    };
    // Row by row: code 06 with 10 days gives 0606 and the days in their own field; 4 days without
    // a code become code 04 and blank days; an explicit 05 prevails over both 06 and the 10 days;
    // with nothing set, a write-off has 00 days where a registration has blanks; 88 drops the
    // second code.
    const Caso casos[] = {
        {"06", "", 10, toRemessaRegistrar, "0606", "10"},
        {"", "", 4, toRemessaRegistrar, "0400", "  "},
        {"05", "06", 10, toRemessaRegistrar, "0500", "  "},
        {"", "", 0, toRemessaRegistrar, "0000", "  "},
        {"", "", 0, toRemessaBaixar, "0000", "00"},
        {"88", "06", 0, toRemessaRegistrar, "8800", "00"},
    };
    for (const Caso& c : casos) {
        TVORaBoleto b;
        teste::configurarBB(b, QStringLiteral("123456"));
        TVORaTitulo& t = teste::novoTitulo(b, 1, QStringLiteral("18"));
        t.Instrucao1 = QLatin1StringView(c.i1).toString();
        t.Instrucao2 = QLatin1StringView(c.i2).toString();
        t.OcorrenciaOriginal.Tipo = c.ocorrencia;
        if (c.diasProtesto > 0)
            t.setDataProtesto(t.Vencimento().addDays(c.diasProtesto));
        const QStringList l = remessa400(b);
        EXPECT_EQ(detalhe(b).ler(l[1], "Instrucoes"), QLatin1StringView(c.campo)) << c.i1 << "/" << c.i2;
        EXPECT_EQ(detalhe(b).ler(l[1], "DiasProtesto"), QLatin1StringView(c.dias)) << c.i1 << "/" << c.i2;
    }
}

// Compares wallets 11 and 18 under one six-digit agreement. The first title's fine pushes the
// second detail to index 3.
TEST(Cnab400BancoDoBrasil, RegrasDoDetalhe)
{
    TVORaBoleto b;
    teste::configurarBB(b, QStringLiteral("123456"));
    b.Cedente.ResponEmissao = tbCliEmite;
    TVORaTitulo& t11 = teste::novoTitulo(b, 1, QStringLiteral("11"));
    t11.ValorDesconto = Currency::fromInt(1);
    t11.DataDesconto = QDate(1999, 12, 31);
    TVORaTitulo& t18 = teste::novoTitulo(b, 2, QStringLiteral("18"));
    t18.Sacado().SacadoAvalista.CNPJCPF = QStringLiteral("11222333000181");
    t18.Sacado().SacadoAvalista.TipoPessoa = pJuridica;
    t18.Sacado().SacadoAvalista.NomeAvalista = QStringLiteral("Distribuidora Boa Vista de Alimentos");
    const QStringList l = remessa400(b);
    const LayoutRegistro& d = detalhe(b);
    EXPECT_EQ(d.ler(l[1], "NossoNumero"), u"00000000000");
    EXPECT_EQ(d.ler(l[1], "DigitoNossoNumero"), u" ");
    EXPECT_EQ(d.ler(l[1], "DataDesconto"), u"777777");
    EXPECT_EQ(d.ler(l[3], "NossoNumero"), u"12345600002");
    EXPECT_EQ(d.ler(l[3], "IndicadorAvalista"), u"A");
    // Forty positions in all: 21 characters of the guarantor's name, a blank, "CNPJ" and 14 digits
    // (21 + 1 + 4 + 14). The name is cut so that the number stays whole.
    EXPECT_EQ(d.lerTrim(l[3], "Observacao"), QStringLiteral("DISTRIBUIDORA BOA VIS CNPJ11222333000181"));

    // The first two titles were accepted above, so the refusal comes from this third one, with 07
    // in both instructions.
    TVORaTitulo& igual = teste::novoTitulo(b, 3, QStringLiteral("18"));
    igual.Instrucao1 = igual.Instrucao2 = QStringLiteral("07");
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    EXPECT_EQ(mensagemDe([&] { b.GerarRemessaStream(1, buf); }), QStringLiteral("A Instrução1 não pode ser igual a Instrução2."));
}

namespace {

// A CNAB 400 return for the remitted details, built with the return tables.
QByteArray retorno400(const TVORaBoleto& b, const QStringList& rem, const char* ocorrencia, const char* motivo)
{
    // The same length test as in detalhe. b must still hold the agreement that rem was generated
    // with, or the remitted lines are read with the wrong table.
    const bool sete = b.Cedente.Convenio.trimmed().size() > 6;
    const LayoutRegistro& d = detalhe(b);
    const LayoutRegistro& rd = sete ? TVORaBancoBrasil::LayoutRetornoDetalhe400Convenio7()
                                    : TVORaBancoBrasil::LayoutRetornoDetalhe400Convenio6();
    const LayoutRegistro& h = TVORaBancoBrasil::LayoutHeader400();
    Registro rh(TVORaBancoBrasil::LayoutRetornoHeader400());
    // Agency, account and agreement are copied from the remitted header, not from b. A test can
    // change the payee afterwards and get a file that no longer matches it.
    rh.set("Agencia", h.ler(rem[0], "Agencia").toString()).set("DigitoAgencia", h.ler(rem[0], "DigitoAgencia").toString()).set("Conta", h.ler(rem[0], "Conta").toString()).set("DigitoConta", h.ler(rem[0], "DigitoConta").toString()).set("Convenio6", h.ler(rem[0], "Convenio6").toString()).set("Convenio7", h.ler(rem[0], "Convenio7").toString()).set("NomeCedente", h.ler(rem[0], "NomeCedente").toString()).set("Banco", 1).set("NomeBanco", "BANCO DO BRASIL").set("Data", "240524").set("NumeroArquivo", 15).set("Sequencia", 1);
    QStringList saida {rh.montar()};
    for (const QString& l : rem) {
        if (!(l.startsWith(u'1') || l.startsWith(u'7')))
            continue;
        Registro r(rd);
        const QString nn = d.ler(l, "NossoNumero").toString();
        // The return table of seven keeps the agreement apart from the number: 12345670000000001
        // is split into 0000000001 here and 1234567 in ConvenioNossoNumero below. The header is
        // already in saida, so the first detail gets sequence 2. Tarifa 250 is in cents: 2.50, raw
        // value 25000.
        r.set("TipoRegistro", l.left(1)).set("SeuNumero", d.ler(l, "SeuNumero").toString()).set("NossoNumero", sete ? nn.right(10) : nn).set("Motivo", motivo).set("Carteira", d.ler(l, "Carteira").toString()).set("Ocorrencia", ocorrencia).set("DataOcorrencia", "120624").set("NumeroDocumento", d.ler(l, "NumeroDocumento").toString()).set("Vencimento", d.ler(l, "Vencimento").toString()).set("Valor", d.ler(l, "Valor").toString()).set("DataCredito", "130624").set("Tarifa", "250").set("ValorRecebido", d.ler(l, "Valor").toString()).set("Sequencia", static_cast<int>(saida.size()) + 1);
        if (sete)
            r.set("ConvenioNossoNumero", nn.left(7));
        saida << r.montar();
    }
    teste::fecharRetorno400(saida);
    return teste::arquivoDe(saida);
}

} // namespace

TEST(Cnab400BancoDoBrasil, RetornoVoltaAosMesmosTitulos)
{
    for (const char* convenio : {"123456", "1234567"}) {
        TVORaBoleto b;
        teste::configurarBB(b, QLatin1StringView(convenio).toString());
        const QString carteira = QLatin1StringView(convenio).size() == 7 ? QStringLiteral("17") : QStringLiteral("18");
        for (int i = 1; i <= 3; ++i)
            teste::novoTitulo(b, i, carteira);
        const QStringList rem = remessa400(b);
        // Kept before reading because LerRetorno replaces the titles in the list: the count
        // afterwards is still 3, not 6.
        std::vector<std::pair<QString, Currency>> esperados;
        for (int i = 0; i < 3; ++i)
            esperados.emplace_back(b.ListadeBoletos[i].NossoNumero(), b.ListadeBoletos[i].ValorDocumento());

        QBuffer arquivo;
        // The content is set before the buffer is opened, since QBuffer ignores setData while it
        // is open.
        arquivo.setData(retorno400(b, rem, "06", "00"));
        arquivo.open(QIODevice::ReadOnly);
        b.LerRetorno(&arquivo);
        EXPECT_EQ(b.NumeroArquivo, 15);
        ASSERT_EQ(b.ListadeBoletos.Count(), 3) << convenio;
        for (int i = 0; i < 3; ++i) {
            const TVORaTitulo& t = b.ListadeBoletos[i];
            EXPECT_EQ(soDigitos(t.NossoNumero()).toLongLong(), esperados[i].first.toLongLong()) << convenio;
            EXPECT_EQ(t.ValorDocumento(), esperados[i].second);
            EXPECT_EQ(t.ValorRecebido, esperados[i].second);
            // The bank fills only the amount received: that is what a settlement takes.
            EXPECT_EQ(t.ValorPago, Currency());
            EXPECT_EQ(t.ValorPagoOuRecebido(), esperados[i].second);
            EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
            EXPECT_EQ(t.CodigoLiquidacaoDescricao, QStringLiteral("06-Liquidação Normal"));
            EXPECT_EQ(t.DataCredito, QDate(2024, 6, 13));
            EXPECT_EQ(t.ValorDespesaCobranca, Currency::fromRaw(25000));
            EXPECT_EQ(t.Carteira(), carteira);
        }
        // The settlement code keeps its leading zero with the agreement of seven and loses it with
        // that of six.
        EXPECT_EQ(b.ListadeBoletos[0].CodigoLiquidacao,
                  QLatin1StringView(convenio).size() == 7 ? QStringLiteral("06") : QStringLiteral("6"));
    }
}

TEST(Cnab400BancoDoBrasil, RetornoRecusadoComMotivo)
{
    TVORaBoleto b;
    teste::configurarBB(b, QStringLiteral("123456"));
    teste::novoTitulo(b, 1, QStringLiteral("18"));
    const QStringList rem = remessa400(b);
    QBuffer arquivo;
    arquivo.setData(retorno400(b, rem, "03", "21"));
    arquivo.open(QIODevice::ReadOnly);
    b.LerRetorno(&arquivo);
    ASSERT_EQ(b.ListadeBoletos.Count(), 1);
    EXPECT_EQ(b.ListadeBoletos[0].OcorrenciaOriginal.Tipo, toRetornoComandoRecusado);
    EXPECT_EQ(b.ListadeBoletos[0].DescricaoMotivoRejeicaoComando, QStringList {QStringLiteral("21-Carteira inválida")});

    // The header in rem still says agency 1234, so the next file no longer matches the payee. The
    // message quotes the file's values, not the payee's.
    b.Cedente.setAgencia(QStringLiteral("4321"));
    QBuffer outra;
    outra.setData(retorno400(b, rem, "02", "00"));
    outra.open(QIODevice::ReadOnly);
    EXPECT_EQ(mensagemDe([&] { b.LerRetorno(&outra); }),
              QStringLiteral("Agencia: 1234 \\ Conta: 00098765 do arquivo não correspondem aos dados do Cedente!"));
}

TEST(Cnab400BancoDoBrasil, ArquivosQueNaoSaoDoLayoutDizemLinhaECampo)
{
    TVORaBoleto b;
    teste::configurarBB(b, QStringLiteral("123456"));
    teste::novoTitulo(b, 1, QStringLiteral("18"));
    const QStringList rem = remessa400(b);
    b.NomeArqRetorno = QStringLiteral("ret.txt");

    // A line longer than the layout.
    QList<QByteArray> linhas = retorno400(b, rem, "06", "00").split('\n');
    linhas[1].insert(0, "X");
    EXPECT_EQ(teste::lerRetorno(b, linhas.join('\n')),
              QStringLiteral("ret.txt\r\nA linha 2 tem 401 posições, mais que as 400 do layout CNAB400: o arquivo não é "
                             "um retorno de cobrança válido"));

    // The header names bank 001, the lines are another layout: blanks where the layout has the
    // reason of a refused command, or the occurrence.
    EXPECT_EQ(teste::lerRetorno(b, retorno400(b, rem, "03", "  ")),
              QStringLiteral("Linha 2 do arquivo de retorno, campo Motivo (posições 81 a 82): \"  \" não é um número. "
                             "O arquivo não segue o layout CNAB 400 do Banco do Brasil."));
    linhas = retorno400(b, rem, "06", "00").split('\n');
    // Offset 108 counted from zero is position 109 of the message. Blanks are refused, not read as
    // code 0.
    linhas[1].replace(108, 2, "  ");
    EXPECT_EQ(teste::lerRetorno(b, linhas.join('\n')),
              QStringLiteral("Linha 2 do arquivo de retorno, campo Ocorrencia (posições 109 a 110): \"  \" não é um número. "
                             "O arquivo não segue o layout CNAB 400 do Banco do Brasil."));
}

// A payee whose agreement was typed with 6 digits, and a return written for its 7-digit
// agreement: the title records are there, but none is of the typed agreement's layout.
TEST(Cnab400BancoDoBrasil, ConvenioDiferenteDoArquivoNaoLeZeroTitulosCalado)
{
    TVORaBoleto b;
    teste::configurarBB(b, QStringLiteral("1234567"));
    for (int i = 1; i <= 3; ++i)
        teste::novoTitulo(b, i, QStringLiteral("17"));
    const QStringList rem = remessa400(b);
    // Built while b still holds the seven-digit agreement, because retorno400 chooses its tables
    // from it.
    const QByteArray arquivo = retorno400(b, rem, "06", "00");
    b.Cedente.Convenio = QStringLiteral("123456");
    EXPECT_EQ(teste::lerRetorno(b, arquivo),
              QStringLiteral("O arquivo de retorno tem registros de título (3), mas nenhum foi lido para o convênio "
                             "123456 do cedente: o arquivo é do convênio 1234567. Confira o convênio cadastrado "
                             "para a conta."));
    // The refused read also leaves the list without the three titles that were there for the
    // remittance.
    EXPECT_EQ(b.ListadeBoletos.Count(), 0);

    // A return with no title records at all is no error: nothing happened on the account.
    EXPECT_EQ(teste::lerRetorno(b, retorno400(b, {rem.first(), rem.last()}, "06", "00")), QStringLiteral("<sem erro>"));
    EXPECT_EQ(b.ListadeBoletos.Count(), 0);
}
