/*
 * Exercises the SICOOB bank class and its two correspondents, Banco do Brasil and Bradesco,
 * through the public slip object: digits, bar code, CNAB 240 and 400 remittances, returns, and
 * occurrence tables. A typical test builds a TVORaBoleto, sets up the payee first, adds titles,
 * has the file written, and checks fixed columns of the resulting lines. Return tests go the other
 * way: they assemble or load lines, feed them to the reader and check the titles it adds to the
 * list. Some remittances are also compared with stored reference files or with independent tools
 * run through node, so an error shared by writer and reader can still show.
 */
#include "testsupport/fontes.h"
#include "finance/banks/bancosicoob.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "testsupport/juizes.h"
#include "apoio.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace quorel;
using namespace quorel::bancos;
using teste::mensagemDe;

namespace {

// Must run before titles are added or the bank class is reached, since it selects the bank along
// with the layout. The values reappear in later expectations: agency 3039, account 48981 with
// digit 6, and payee code 123456, which is printed as 3039/12345-6.
void configurarSicoob(TVORaBoleto& b, TVORaLayoutRemessa layout = c240)
{
    b.LayoutRemessa = layout;
    TVORaCedente& c = teste::configurarCedente(b, cobBancoob, "3039", "0", "48981", "6");
    c.CodigoCedente = QStringLiteral("123456");
    c.Modalidade = QStringLiteral("01");
    c.Convenio = QStringLiteral("123456");
    c.Operacao = QStringLiteral("12");
}

// Adds a title to the list of b and returns a reference into it, so a test can go on changing the
// title before the file is written. The number n also becomes the our number: 3 gives 0000003.
TVORaTitulo& titulo(TVORaBoleto& b, int n)
{
    TVORaTitulo& t = teste::novoTitulo(b, n, QStringLiteral("1"));
    t.Mensagem = {QStringLiteral("Não receber após o vencimento")};
    return t;
}

// The cast is unchecked, so b must already be configured for cobBancoob. It gives tests access to
// members of the concrete class, such as its running totals and its record-by-record methods.
TVORaBancoob& sicoob(TVORaBoleto& b) { return static_cast<TVORaBancoob&>(b.Banco().BancoClass()); }

// The 7 is the file sequence number; the test against the independent 240 tables reads it back
// from the file header. The width must match the layout set on b, 240 or 400.
QStringList remessa(TVORaBoleto& b, int largura) { return teste::linhasDaRemessa(b, largura, 7); }

} // namespace

TEST(Sicoob, FabricaCriaAsClassesDosTresLeiautes)
{
    TVORaBoleto b;
    b.Banco().setTipoCobranca(cobBancoob);
    EXPECT_EQ(NomeClasseBanco(cobBancoob), u"TVORaBancoob");
    EXPECT_EQ(b.Banco().Numero(), 756);
    EXPECT_EQ(b.Banco().Nome(), u"SICOOB");
    EXPECT_EQ(b.Banco().TamanhoMaximoNossoNum(), 7);
    // A dynamic_cast proves the object's real type, which the class name and number checked above
    // could not: sibling classes may share a bank number.
    EXPECT_NE(dynamic_cast<TVORaBancoob*>(&b.Banco().BancoClass()), nullptr);
}

// The our-number digit: modulus 11 weighted 3, 1, 9, 7 over agency, payee code and our number.
TEST(Sicoob, DigitoDoNossoNumero)
{
    struct Caso {
        const char* agencia;
        const char* cedente;
        const char* nossoNumero;
        const char* digito;
    };
    // The 21 weighted digits are 4 of agency, 10 of payee code and 7 of our number, each part
    // filled with zeros on the left. The fourth case sums 99 for the agency, 152 for 0012345678
    // and 24 for the 8: 275 is 25 x 11, remainder 0, so the digit is 0.
    const Caso casos[] = {
        {"1", "2", "3", "4"}, // 1x7 + 2x1 + 3x3 = 18, remainder 7
        {"1", "0", "1", "1"}, // 7 + 3 = 10: remainder 10, digit 11 - 10 = 1
        {"0", "0", "0", "0"}, // remainder 0 gives 0
        {"3039", "12345678", "8", "0"}, // the whole payee code (8 digits) is weighed
        {"0", "0", "4", "0"}, // 4x3 = 12, remainder 1 gives 0
    };
    for (const Caso& c : casos) {
        TVORaBoleto b;
        configurarSicoob(b);
        b.Cedente.setAgencia(QLatin1StringView(c.agencia).toString());
        b.Cedente.CodigoCedente = QLatin1StringView(c.cedente).toString();
        TVORaTitulo& t = b.CriarTituloNaLista();
        // The parts are set unpadded here, as short as "1", so the class has to pad them itself
        // before it weighs them; the text built below does the same padding independently.
        t.setNossoNumero(QLatin1StringView(c.nossoNumero).toString());
        // Worked out by hand from the weights.
        QString texto = QStringLiteral("%1%2%3").arg(QLatin1StringView(c.agencia), 4, QLatin1Char('0')).arg(QLatin1StringView(c.cedente), 10, QLatin1Char('0')).arg(QLatin1StringView(c.nossoNumero), 7, QLatin1Char('0'));
        int soma = 0;
        // The weight string repeats 3197 from the first agency digit, so it ends in 3 under the
        // last digit of our number. Changing the width of one part shifts the weights of the parts
        // after it.
        for (int i = 0; i < 21; ++i)
            soma += texto.at(i).digitValue() * QStringLiteral("319731973197319731973").at(i).digitValue();
        // Remainders 0 and 1 would give 11 and 10, which are not single digits; both become 0. A
        // remainder of 7 gives 11 - 7 = 4.
        const int esperado = 11 - soma % 11 >= 10 ? 0 : 11 - soma % 11;
        // Checks the table's own expected digit against the hand calculation first, so a mistyped
        // case is told apart from a wrong result of the class on the next line.
        EXPECT_EQ(QString::number(esperado), QLatin1StringView(c.digito)) << c.nossoNumero;
        EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), QLatin1StringView(c.digito)) << c.nossoNumero;
    }
    TVORaBoleto b;
    configurarSicoob(b);
    TVORaTitulo& t = titulo(b, 3);
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"0000003-" + b.Banco().CalcularDigitoVerificador(t));
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"3039/12345-6");
    // A payee code typed with letters is named, never a conversion error.
    b.Cedente.CodigoCedente = QStringLiteral("12A45");
    // The quoted code is already padded to ten places, which shows that the digit check happens on
    // the padded text, before it is weighed.
    EXPECT_EQ(mensagemDe([&] { b.Banco().CalcularDigitoVerificador(t); }),
              u"SICOOB: Código do beneficiário \"0000012A45\" não é numérico; informe só algarismos.");
}

TEST(Sicoob, CodigoDeBarras)
{
    TVORaBoleto b;
    configurarSicoob(b);
    TVORaTitulo& t = titulo(b, 3);
    t.setVencimento(QDate(2015, 8, 13));
    t.setValorDocumento(Currency::fromInt(2));
    // Instalment 0 must come out as 001 in the bar code, the lowest value the field may hold.
    t.setParcela(0);
    const QString cb = b.Banco().MontarCodigoBarras(t);
    // The checks below cut the code at fixed offsets, so a wrong length stops the test here. The
    // 25 digits from offset 19 are 1 + 4 + 2 + 7 + 7 + 1 + 3, in the order given in the next
    // comment.
    ASSERT_EQ(cb.size(), 44);
    // wallet, agency, modality, payee code (7), our number and digit, instalment (at least 1)
    EXPECT_EQ(cb.mid(19), u"1303901" + QStringLiteral("0123456") + u"0000003" + b.Banco().CalcularDigitoVerificador(t) + u"001");
    // Wallet 2 is refused with an exception rather than written into the code; mensagemDe returns
    // the text of that exception, line break included.
    t.setCarteira(QStringLiteral("2"));
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }), u"Carteira Inválida.\r\nUtilize \"1\" ou \"3\".");
}

// The free field, bar code and line against an independent implementation (which writes the wallet
// as the modality and instalment 001).
TEST(Sicoob, CodigoDeBarrasConfereComImplementacaoIndependente)
{
    // The comparison depends on node and a library that a machine may not have, so their presence
    // is checked before anything is built.
    if (!teste::nodeCom("gerar-boletos"))
        QUOREL_JUIZ_AUSENTE() << "node ou a biblioteca de comparação ausentes";
    struct Caso {
        QDate vencimento;
        qint64 centavos;
        const char* nossoNumero;
        const char* agencia;
        const char* cedente;
        const char* carteira;
    };
    // The cases go to both ends of the fields: 9999999999 cents fills the ten digits of the
    // amount, and 9999999 fills both our number and the payee code, while agency 1, payee code 1
    // and one cent force zero padding.
    const Caso casos[] = {
        {QDate(2015, 8, 13), 200, "8", "3039", "48981", "1"},
        {QDate(2023, 10, 25), 12345, "3", "1", "2", "1"},
        {QDate(2021, 1, 4), 9999999999, "9999999", "9999", "9999999", "3"},
        {QDate(2019, 4, 2), 1, "1234567", "1", "1", "3"},
    };
    // Two parallel sequences: line i of the script's input and element i of codigos describe the
    // same case. The final loop pairs them by position, so both must be filled in the same pass.
    QByteArray entrada;
    std::vector<QString> codigos;
    for (const Caso& c : casos) {
        TVORaBoleto b;
        configurarSicoob(b);
        b.Cedente.setAgencia(QLatin1StringView(c.agencia).toString());
        b.Cedente.CodigoCedente = QLatin1StringView(c.cedente).toString();
        // The modality follows the wallet, 3 giving "03", because the other implementation takes
        // no separate modality; a fixed "01" would make the free fields differ for the wallet 3
        // cases.
        b.Cedente.Modalidade = QStringLiteral("0") + QLatin1StringView(c.carteira);
        TVORaTitulo& t = teste::tituloDoCaso(b, c.carteira, c.nossoNumero, c.vencimento, c.centavos);
        const QString cb = b.Banco().MontarCodigoBarras(t);
        // Bar code and typeable line are joined with a semicolon to match one output line of the
        // script, so a single comparison covers both.
        codigos.push_back(cb + u';' + QString(b.Banco().MontarLinhaDigitavel(cb, &t)));
        // The first two arg calls fill %1 and %2; the last one fills %3 to %7 together. The empty
        // field between %5 and %6 is part of the script's input format and must stay, or the
        // values after it move one place.
        entrada += QStringLiteral("sicoob;%1;%2;%3;%4;%5;;%6;%7\n")
                       .arg(c.vencimento.toString(QStringLiteral("MM-dd-yyyy")))
                       .arg(c.centavos)
                       .arg(t.NossoNumero(), b.Banco().CalcularDigitoVerificador(t), QLatin1StringView(c.agencia),
                            QLatin1StringView(c.cedente), QLatin1StringView(c.carteira))
                       .toUtf8();
    }
    // Skipping empty parts drops the piece after the last line break, which would otherwise count
    // as an extra result.
    const QStringList saidas = teste::rodarNode(QStringLiteral("gerar_cooperativas.js"), entrada).split(u'\n', Qt::SkipEmptyParts);
    // Equal sizes are asserted before indexing; if the script failed for a case, the joined output
    // is shown instead of an access past the end.
    ASSERT_EQ(saidas.size(), static_cast<qsizetype>(codigos.size())) << saidas.join(u'\n').toStdString();
    for (std::size_t i = 0; i < codigos.size(); ++i)
        EXPECT_EQ(codigos[i], saidas[static_cast<qsizetype>(i)]);
}

// ---------------------------------------------------------------- CNAB 240

TEST(Sicoob, Remessa240ConfereComAReferencia)
{
    TVORaBoleto b;
    configurarSicoob(b);
    titulo(b, 1);
    TVORaTitulo& t = titulo(b, 2);
    // A raw Currency counts ten-thousandths, so 3300 is 0.33. The segment carries cents, which is
    // why the interest field checked further down ends in 033.
    t.ValorMoraJuros = Currency::fromRaw(3300);
    t.DataMoraJuros = t.Vencimento().addDays(1);
    t.CodigoMoraJuros = cjTaxaMensal;
    t.ValorDesconto = Currency::fromInt(5);
    t.DataDesconto = t.Vencimento().addDays(-5);
    t.TipoDesconto = tdValorFixoAteDataInformada;
    t.PercentualMulta = 2;
    t.DataMulta = t.Vencimento().addDays(1);
    t.setDiasDeProtesto(10);
    t.Sacado().CNPJCPF = QStringLiteral("06.157.250/0001-16");
    t.Sacado().SacadoAvalista.CNPJCPF = QStringLiteral("90483926086");
    t.Sacado().SacadoAvalista.TipoPessoa = pFisica;
    t.Sacado().SacadoAvalista.NomeAvalista = QStringLiteral("Maria Souza");
    t.Mensagem = {QStringLiteral("Primeira linha da mensagem ao pagador, com mais de quarenta letras"),
                  QStringLiteral("Segunda linha")};
    // A write-off among registrations: it still takes four segments and still counts in the lot's
    // quantity and total, as the trailer checks below require.
    titulo(b, 3).OcorrenciaOriginal.Tipo = toRemessaBaixar;
    const QStringList l = remessa(b, 240);
    teste::conferirReferencia(l, "sicoob240.rem");

    ASSERT_EQ(l.size(), 4 + 3 * 4);
    // The record number within the lot runs on across titles, from 1 at the first P to 12 at the
    // last S; it does not restart with each title.
    for (int i = 2; i < 14; ++i)
        EXPECT_EQ(l[i].mid(8, 5).toInt(), i - 1) << "registro " << i + 1;
    EXPECT_EQ(l[14].mid(17, 6), u"000014") << "lot: 3 titles of 4 segments and the two lot records";
    EXPECT_EQ(l[14].mid(23, 6), u"000003");
    // The total is compared in cents: raw() holds four decimals, so dividing by 100 leaves two.
    EXPECT_EQ(l[14].mid(29, 17).toLongLong(), (t.ValorDocumento() + b.ListadeBoletos[0].ValorDocumento() + b.ListadeBoletos[2].ValorDocumento()).raw() / 100);
    // The file trailer counts the 14 records of the lot plus the file's own header and trailer.
    EXPECT_EQ(l[15].mid(23, 6), u"000016");
    // The interest code stays on the title; the company payer is a company whatever it was.
    EXPECT_EQ(t.CodigoMora(), u"2");
    EXPECT_EQ(t.Sacado().Pessoa, pJuridica);
    EXPECT_EQ(l[6].mid(117, 24), u"2" + t.DataMoraJuros.toString(QStringLiteral("ddMMyyyy")) + u"000000000000033");
    // Protest code 1 followed by the two digits of days, from setDiasDeProtesto(10).
    EXPECT_EQ(l[6].mid(220, 3), u"110");
    EXPECT_EQ(l[9].mid(18, 200).trimmed(), u"Primeira linha da mensagem ao pagador, com mais de quarenta letrasSegunda linha");
}

// Each case changes one thing on an otherwise ordinary title and checks one stretch of one
// segment, whose length is that of the expected text.
TEST(Sicoob, Remessa240CasosDeBorda)
{
    struct Caso {
        const char* nome;
        std::function<void(TVORaTitulo&)> preparar;
        int registro; // 0 P, 1 Q, 2 R, 3 S
        // Position counted from 1, as in layout tables; it is reduced by one where the line is
        // cut.
        int inicio;
        const char* esperado;
    };
    // Codes and days share a field: "830" is code 8 with 30 days, and "300" is code 3 with none
    // given. In the CPF case the title claims to be a company, but eleven digits win and type 1 is
    // written, followed by the zeros that pad the document to fifteen. Missing interest or
    // guarantor gives zeros, not blanks.
    const Caso casos[] = {
        {"nosso número zerado", [](TVORaTitulo& t) { t.setNossoNumero(QStringLiteral("0")); }, 0, 38, "0000000000"},
        {"sem juros", [](TVORaTitulo&) {}, 0, 118, "000000000000000000000000"},
        {"negativação", [](TVORaTitulo& t) { t.CodigoNegativacao = cnNegativar; t.setDiasDeNegativacao(30); }, 0, 221, "830"},
        {"protesto sem dias", [](TVORaTitulo& t) { t.CodigoNegativacao = cnProtestarUteis; }, 0, 221, "300"},
        {"CPF de 11 dígitos", [](TVORaTitulo& t) { t.Sacado().Pessoa = pJuridica; }, 1, 18, "1000"},
        {"sem avalista", [](TVORaTitulo&) {}, 1, 154, "0000000000000000"},
        {"multa em valor", [](TVORaTitulo& t) { t.PercentualMulta = 1.5; t.MultaValorFixo = true; }, 2, 66, "1"},
        {"mensagem de 230 letras",
         [](TVORaTitulo& t) { t.Mensagem = {QString(230, u'x')}; }, 3, 19, ""},
    };
    for (const Caso& c : casos) {
        TVORaBoleto b;
        configurarSicoob(b);
        TVORaTitulo& t = titulo(b, 5);
        // Runs after the common set-up and before the file is written, so the case overrides the
        // defaults of titulo.
        c.preparar(t);
        const QStringList l = remessa(b, 240);
        const QString& registro = l[2 + c.registro];
        // This case spans two segments, so it is checked apart and its empty expected text is not
        // used. Segment S keeps 5 x 40 = 200 of the 230 letters and drops the rest, while segment
        // R repeats the first 40.
        if (QLatin1StringView(c.nome) == QLatin1StringView("mensagem de 230 letras")) {
            EXPECT_EQ(registro.mid(18, 200), QString(200, u'x'));
            EXPECT_EQ(l[4].mid(99, 40), QString(40, u'x'));
            continue;
        }
        EXPECT_EQ(registro.mid(c.inicio - 1, static_cast<int>(qstrlen(c.esperado))), QLatin1StringView(c.esperado)) << c.nome;
        if (QLatin1StringView(c.nome) == QLatin1StringView("sem juros")) {
            EXPECT_EQ(t.CodigoMora(), u"0");
        }
    }
}

// Counters and totals belong to one file: a remittance abandoned after its titles were written
// leaves nothing to the next one.
TEST(Sicoob, RemessaAbandonadaNaoContaNaSeguinte)
{
    TVORaBoleto b;
    configurarSicoob(b);
    titulo(b, 1);
    TVORaBancoob& k = sicoob(b);
    // Calls two steps of the writer by hand and stops before the trailers, as a failure in
    // mid-file would. The class is left with a record count and a total that the next file must
    // not inherit.
    k.GerarRegistroHeader240(1);
    k.GerarRegistroTransacao240(b.ListadeBoletos[0]);
    EXPECT_GT(k.ValorTotalDocs, Currency());
    const QStringList l = remessa(b, 240);
    // With stale counters the first segment would not be record 1, and the lot total below would
    // hold the same title twice.
    EXPECT_EQ(l[2].mid(8, 5), u"00001");
    EXPECT_EQ(l[6].mid(29, 17).toLongLong(), b.ListadeBoletos[0].ValorDocumento().raw() / 100);
    // After a complete file the total is zero again, so the class is clean for the next one
    // whichever way the previous one ended.
    EXPECT_EQ(k.ValorTotalDocs, Currency());
}

using teste::campo;
using teste::campos;

// The CNAB 240 remittance cut by the independent SICOOB tables: the fields each title carries
// stand where the bank reads them.
TEST(Sicoob, Remessa240ConfereComTabelasIndependentes)
{
    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    TVORaBoleto b;
    configurarSicoob(b);
    titulo(b, 1);
    titulo(b, 2).PercentualMulta = 2;
    const QStringList l = remessa(b, 240);
    // The function names the table that cuts each line, chosen from the line's own text. Two names
    // joined by a plus sign are used together, for example
    // cnab240/generic/header_lote+cnab240/756/header_lote.
    const auto c = campos(l, [](const QString& linha) -> QString {
        // The bank's tables name only what differs from the generic ones.
        const auto juntas = [](const QString& nome) -> QString {
            return QStringLiteral("cnab240/generic/") + nome + QStringLiteral("+cnab240/756/") + nome;
        };
        // Offset 7 holds the record type. Type 3, the details, falls through to the segment letter
        // at offset 13.
        switch (linha.at(7).unicode()) {
        case u'0': return juntas(QStringLiteral("header_arquivo"));
        case u'1': return juntas(QStringLiteral("header_lote"));
        case u'5': return juntas(QStringLiteral("trailer_lote"));
        case u'9': return QStringLiteral("cnab240/generic/trailer_arquivo");
        default: break;
        }
        // Their segment S is the one of printing kinds 1 and 2 (a line number and 140 letters); the
        // bank's remittance writes kind 3, five messages of 40.
        const QChar s = linha.at(13).toLower();
        // An empty name means that the line has no table to be cut by. It still takes a place in
        // the result, as the size check below confirms, so the index arithmetic by title keeps
        // working.
        return s == u's' ? QString() : juntas(QStringLiteral("remessa/detalhe_segmento_") + s);
    },
                          // The write-off days the bank leaves blank.
                          {QStringLiteral("prazo_baixa")});
    ASSERT_EQ(c.size(), static_cast<std::size_t>(l.size()));
    EXPECT_EQ(campo(c[0], "codigo_banco"), u"756");
    EXPECT_EQ(campo(c[0], "agencia").toInt(), 3039);
    EXPECT_EQ(campo(c[0], "numero_sequencial_arquivo").toInt(), 7);
    EXPECT_EQ(campo(c[1], "versao_layout_lote"), u"040");
    for (int i = 0; i < 2; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        // Offsets 2 and 3 from each group of four are segments P and Q; the independent tables are
        // asked only about fields whose values the title itself can confirm.
        const QJsonObject& p = c[static_cast<std::size_t>(2 + 4 * i)];
        EXPECT_EQ(campo(p, "vencimento"), t.Vencimento().toString(QStringLiteral("ddMMyyyy")));
        EXPECT_EQ(campo(p, "valor_titulo").toLongLong(), t.ValorDocumento().raw() / 100);
        EXPECT_EQ(campo(p, "numero_documento").trimmed(), t.NumeroDocumento);
        const QJsonObject& q = c[static_cast<std::size_t>(3 + 4 * i)];
        EXPECT_EQ(campo(q, "cep"), u"80010000");
        EXPECT_EQ(campo(q, "estado"), u"PR");
    }
    // The count may stand under either of two field names, so both are read and added. Two titles
    // of four segments plus the lot's header and trailer make 10; the file trailer below adds its
    // own two records for 12.
    EXPECT_EQ(campo(c[c.size() - 2], "quantidade_registros").toInt() + campo(c[c.size() - 2], "qtde_registro_lote").toInt(), 10);
    EXPECT_EQ(campo(c.back(), "qtde_registros").toInt(), 12);
}

// A real return that lost its trailing blanks and 17 positions of its header.
TEST(Sicoob, RetornoRealComCabecalhoCurto)
{
    QFile f(teste::compartilhado(QStringLiteral("fixtures/cnab/CNAB240SICOOB.RET")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    const QByteArray arquivo = f.readAll();
    TVORaBoleto b;
    configurarSicoob(b);
    // The reader compares this number with the one in the file and refuses the file when they
    // differ, so the default payee document would not do here.
    b.Cedente.setCNPJCPF(QStringLiteral("82991308000100"));
    ASSERT_EQ(teste::lerRetorno(b, arquivo), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 3);
    const char* documentos[] = {"1", "12", "13"};
    const char* nossos[] = {"0000008", "0000011", "0000012"};
    for (int i = 0; i < 3; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        SCOPED_TRACE(documentos[i]);
        // Document numbers are compared as numbers, so padding in the file's field does not
        // matter.
        EXPECT_EQ(paraInteiro(t.NumeroDocumento), QByteArrayView(documentos[i]).toInt());
        EXPECT_EQ(t.NossoNumero(), QLatin1StringView(nossos[i]));
        EXPECT_EQ(t.Vencimento(), QDate(2015, 8, 13));
        EXPECT_EQ(t.ValorDocumento(), Currency::fromInt(2));
        EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
        EXPECT_EQ(t.ValorPago, Currency::fromInt(2));
        EXPECT_EQ(t.DataOcorrencia, QDate(2015, 8, 10));
        EXPECT_EQ(t.DataCredito, QDate(2015, 8, 10));
        // 17000 ten-thousandths are 1.70, the fee charged by the bank.
        EXPECT_EQ(t.ValorDespesaCobranca, Currency::fromRaw(17000));
        EXPECT_EQ(t.Carteira(), u"1");
    }
    // The header fields the short line lacks are left empty, not read from shifted positions.
    EXPECT_EQ(b.NumeroArquivo, 0);
    EXPECT_FALSE(b.DataArquivo.isValid());
    EXPECT_EQ(paraInteiro(b.Cedente.Conta()), 48981);
}

TEST(Sicoob, RetornoRecusadoComMensagem)
{
    QFile f(teste::compartilhado(QStringLiteral("fixtures/cnab/CNAB240SICOOB.RET")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray real = f.readAll();
    struct Caso {
        const char* nome;
        std::function<void(TVORaCedente&)> preparar;
        const char* mensagem;
    };
    // The cases follow the order of the reader's checks: document first, then agency, then
    // account. Each later case must therefore satisfy the earlier checks, which is why the last
    // three set the document number. In the account case the configured side shows the digit
    // joined on: 48981 and 7 give 489817.
    const Caso casos[] = {
        {"CNPJ", [](TVORaCedente&) {}, "CNPJ\\CPF do arquivo inválido"},
        {"agência", [](TVORaCedente& c) { c.setCNPJCPF(QStringLiteral("82991308000100")); c.setAgencia(QStringLiteral("3040")); },
         "Agencia do arquivo 03039 inválida, config 3040"},
        {"conta", [](TVORaCedente& c) { c.setCNPJCPF(QStringLiteral("82991308000100")); c.ContaDigito = QStringLiteral("7"); },
         "Conta do arquivo 000000048981 inválida, config 0000000489817"},
        {"agência com letras", [](TVORaCedente& c) { c.setCNPJCPF(QStringLiteral("82991308000100")); c.setAgencia(QStringLiteral("30A9")); },
         "Agência do beneficiário \"30A9\" não é numérica"},
    };
    for (const Caso& c : casos) {
        TVORaBoleto b;
        configurarSicoob(b);
        c.preparar(b.Cedente);
        // The second reading belongs to the failure message and runs only when the comparison
        // fails.
        EXPECT_EQ(teste::lerRetorno(b, real), QString::fromUtf8(c.mensagem)) << c.nome << teste::lerRetorno(b, real).toStdString();
        // A refused file must leave no titles behind, so the payee checks have to come before the
        // first title is created.
        EXPECT_EQ(b.ListadeBoletos.Count(), 0) << c.nome;
    }
    // Another bank's return, read by this class.
    TVORaBoleto b;
    configurarSicoob(b);
    b.NomeArqRetorno = QStringLiteral("ret.txt");
    QStringList linhas = QString::fromLatin1(real).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    linhas[0].replace(0, 3, QStringLiteral("237"));
    // LerRetorno240 is called directly with lines here, and this file's lines are short; they are
    // filled to 240 so that the bank code is what gets the file refused.
    for (QString& l : linhas)
        l = l.leftJustified(240, u' ');
    EXPECT_EQ(mensagemDe([&] { sicoob(b).LerRetorno240(linhas); }), u"ret.txtnão é um arquivo de retorno do SICOOB");
}

// The remittance read back as the bank would answer it (T and U at the positions the reader
// takes), and a U segment before any T ignored.
TEST(Sicoob, RetornoDaPropriaRemessaDevolveOsMesmosTitulos)
{
    TVORaBoleto b;
    configurarSicoob(b);
    for (int n = 1; n <= 3; ++n)
        titulo(b, n);
    const QStringList rem = remessa(b, 240);
    QStringList ret;
    QString h = rem[0];
    // Position 143 of the file header tells a return, 2, from a remittance, 1; the rest of the
    // remittance's header is reused as it is.
    h.replace(142, 1, u'2');
    ret << h << rem[1];
    // A segment U carries amounts and dates for the T before it. This one has no T, so it must
    // neither create a title nor fail; the count of 3 below would reveal it.
    ret << QStringLiteral("75600013%1U 06").arg(0, 5, 10, QLatin1Char('0')).leftJustified(240, u' ');
    for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
        const QString& p = rem[2 + 4 * i];
        QString t(240, u' ');
        t.replace(0, 17, QStringLiteral("7560001300000T 06"));
        // Takes the seven digits of our number from segment P without the check digit, and places
        // them where the reader expects them in T.
        t.replace(39, 7, p.mid(39, 7));
        t.replace(57, 1, u'1');
        t.replace(58, 15, p.mid(62, 15));
        // Rebuilds the due date as day, month, a fixed century "20" and the last two digits of the
        // year, so the test holds only for due dates from 2000 to 2099.
        t.replace(73, 8, p.mid(77, 2) + p.mid(79, 2) + QStringLiteral("20") + p.mid(83, 2));
        t.replace(81, 15, p.mid(85, 15));
        t.replace(198, 15, QStringLiteral("000000000000170"));
        // Five reasons of two digits. Only the 04 is reported; the four pairs of zeros that follow
        // add nothing to the title's list of reasons.
        t.replace(213, 10, QStringLiteral("0400000000"));
        QString u(240, u' ');
        u.replace(0, 17, QStringLiteral("7560001300000U 06"));
        u.replace(77, 15, p.mid(85, 15));
        // Occurrence on 10/08/2015 and credit on 11/08/2015. The dates differ on purpose, so that
        // reading one field in place of the other would be noticed.
        u.replace(137, 16, QStringLiteral("1008201511082015"));
        ret << t << u;
    }
    // The trailers still carry the remittance's record counts, which do not match these lines; the
    // reader accepts the file all the same.
    ret << rem.at(rem.size() - 2) << rem.last();

    TVORaBoleto lido;
    configurarSicoob(lido);
    ASSERT_EQ(teste::lerRetorno(lido, teste::arquivoDe(ret)), u"<sem erro>");
    ASSERT_EQ(lido.ListadeBoletos.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TVORaTitulo& a = b.ListadeBoletos[i];
        const TVORaTitulo& t = lido.ListadeBoletos[i];
        EXPECT_EQ(t.NossoNumero(), a.NossoNumero());
        EXPECT_EQ(t.NumeroDocumento.trimmed(), a.NumeroDocumento);
        EXPECT_EQ(t.Vencimento(), a.Vencimento());
        EXPECT_EQ(t.ValorDocumento(), a.ValorDocumento());
        EXPECT_EQ(t.ValorPago, a.ValorDocumento());
        EXPECT_EQ(t.DataCredito, QDate(2015, 8, 11));
        EXPECT_EQ(t.CodigoLiquidacao, u"04");
        EXPECT_EQ(t.MotivoRejeicaoComando, QStringList {QStringLiteral("04")});
        EXPECT_EQ(t.DescricaoMotivoRejeicaoComando, QStringList {QStringLiteral("Compensação Eletrônica")});
    }
}

// ---------------------------------------------------------------- CNAB 400

TEST(Sicoob, Remessa400ConfereComAReferencia)
{
    TVORaBoleto b;
    configurarSicoob(b, c400);
    // A payee who is a person has an eleven-digit document, which shows the two ways of filling a
    // fourteen-place field: blanks for the payee, zeros for the payer.
    b.Cedente.TipoInscricao = pFisica;
    b.Cedente.setCNPJCPF(QStringLiteral("90483926086"));
    // The blanks around each message line are removed before the lines are joined, so these two
    // become ABCDEF.
    titulo(b, 1).Mensagem = {QStringLiteral("ABC "), QStringLiteral(" DEF")};
    TVORaTitulo& t = titulo(b, 2);
    t.ValorDesconto = Currency::fromInt(5);
    t.ValorMoraJuros = Currency::fromRaw(3300);
    t.PercentualMulta = 2;
    t.EspecieDoc = QStringLiteral("NP");
    const QStringList l = remessa(b, 400);
    teste::conferirReferencia(l, "sicoob400.rem");
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[0].mid(11, 8), u"COBRANÇA");
    // Letters a to z only are upper-cased.
    EXPECT_EQ(l[0].mid(46, 30), QStringLiteral("PADARIA SãO JOãO LTDA").rightJustified(30, u' '));
    EXPECT_EQ(l[1].mid(3, 14), u"   90483926086") << "the payee's CPF is filled with blanks";
    EXPECT_EQ(l[1].mid(220, 14), u"00090483926086") << "the payer's with zeros";
    EXPECT_EQ(l[1].mid(351, 40), u"ABCDEF" + QString(34, u' '));
    EXPECT_EQ(l[2].mid(173, 6), u"000000") << "a discount without its date";
    EXPECT_EQ(l[2].mid(147, 2), u"02");
    // Each rate takes six digits with the last four as decimals: 0.33 becomes 003300 and 2 becomes
    // 020000.
    EXPECT_EQ(l[2].mid(160, 12), u"003300020000") << "interest and fine with four decimals";
    EXPECT_EQ(l[3].mid(394), u"000004");

    TVORaBoleto semCarteira;
    configurarSicoob(semCarteira, c400);
    titulo(semCarteira, 1).setCarteira(QString());
    // A title without a wallet stops the whole remittance with an exception.
    EXPECT_EQ(mensagemDe([&] { remessa(semCarteira, 400); }), u"Carteira Inválida.\r\n");
}

TEST(Sicoob, Remessa400ConfereComTabelasIndependentes)
{
    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    TVORaBoleto b;
    configurarSicoob(b, c400);
    titulo(b, 1);
    titulo(b, 2).OcorrenciaOriginal.Tipo = toRemessaBaixar;
    const QStringList l = remessa(b, 400);
    // In this layout the first character alone gives the record type, and each title is a single
    // line, so title i stands at index i + 1.
    const auto c = campos(l, [](const QString& linha) {
        switch (linha.at(0).unicode()) {
        case u'0': return QStringLiteral("cnab400/756/remessa/header_arquivo");
        case u'1': return QStringLiteral("cnab400/756/remessa/detalhe");
        default: return QStringLiteral("cnab400/756/remessa/trailer_arquivo");
        }
    },
                          // The document number is the shop's text.
                          {QStringLiteral("numero_documento")});
    ASSERT_EQ(c.size(), 4u);
    for (int i = 0; i < 2; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        const QJsonObject& d = c[static_cast<std::size_t>(i + 1)];
        SCOPED_TRACE(i);
        EXPECT_EQ(campo(d, "vencimento"), t.Vencimento().toString(QStringLiteral("ddMMyy")));
        EXPECT_EQ(campo(d, "valor_titulo").toLongLong(), t.ValorDocumento().raw() / 100);
        EXPECT_EQ(campo(d, "comando_movimento"), i == 0 ? u"01" : u"02");
        // Seven digits of our number plus the check digit make eight, filled on the left up to the
        // field's twelve.
        EXPECT_EQ(campo(d, "nosso_numero"), padEsquerda(t.NossoNumero() + b.Banco().CalcularDigitoVerificador(t), 12));
        EXPECT_EQ(campo(d, "numero_inscricao"), u"06157250000116");
        // The header is record 1, so the first title carries 2 and the second 3.
        EXPECT_EQ(campo(d, "numero_sequencial").toInt(), i + 2);
    }
}

TEST(Sicoob, Retorno400)
{
    QString h = QStringLiteral("02RETORNO01COBRANÇA").leftJustified(400, u' ');
    h.replace(31, 8, QStringLiteral("12345678"));
    h.replace(46, 30, QStringLiteral("PADARIA SAO JOAO"));
    h.replace(76, 3, QStringLiteral("756"));
    // Six digits of file date followed by seven of file number: 24/05/2024 and 42.
    h.replace(94, 13, QStringLiteral("2405240000042"));
    QString d(400, u' ');
    // Record type 1, document type 02 and its fourteen digits, then agency 3039 with digit 0 and
    // account 00048981 with digit 6.
    d.replace(0, 31, QStringLiteral("1020615725000011630390000489816"));
    // The field has eleven digits but the title keeps the bank's seven, giving 0000123.
    d.replace(62, 11, QStringLiteral("00000000123"));
    d.replace(85, 3, QStringLiteral("001"));
    // Occurrence 06, its date 270524, then the document number. That date is found nowhere else in
    // these lines, so the credit date kept on the slip object, checked below, comes from this
    // detail and not from the header.
    d.replace(108, 18, QStringLiteral("06270524NF1       "));
    d.replace(146, 19, QStringLiteral("1006240000000012345"));
    // The credit date and a fee of seven digits, 170 cents.
    d.replace(175, 13, QStringLiteral("2805240000170"));
    d.replace(253, 13, QStringLiteral("0000000012345"));
    const QStringList linhas = {h, d, QStringLiteral("9").leftJustified(400, u' ')};
    TVORaBoleto b;
    configurarSicoob(b, c400);
    // Asks the reader to take the payee's data from the file. That is how the payee code 12345678
    // in the header replaces the 123456 set by configurarSicoob.
    b.LeCedenteRetorno = true;
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(linhas)), u"<sem erro>") << teste::lerRetorno(b, teste::arquivoDe(linhas)).toStdString();
    EXPECT_EQ(b.NumeroArquivo, 42);
    EXPECT_EQ(b.DataArquivo, QDate(2024, 5, 24));
    EXPECT_EQ(b.DataCreditoLanc, QDate(2024, 5, 27));
    EXPECT_EQ(b.Cedente.CodigoCedente, u"12345678");
    ASSERT_EQ(b.ListadeBoletos.Count(), 1);
    const TVORaTitulo& t = b.ListadeBoletos[0];
    EXPECT_EQ(t.NossoNumero(), u"0000123");
    EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
    EXPECT_EQ(t.Vencimento(), QDate(2024, 6, 10));
    EXPECT_EQ(t.ValorDocumento(), Currency::fromRaw(1234500));
    EXPECT_EQ(t.ValorRecebido, Currency::fromRaw(1234500));
    EXPECT_EQ(t.DataCredito, QDate(2024, 5, 28));
    EXPECT_EQ(t.ValorDespesaCobranca, Currency::fromRaw(17000));
}

TEST(Sicoob, TabelasDeOcorrencias)
{
    TVORaBoleto b;
    configurarSicoob(b);
    TVORaBanco& k = b.Banco();
    struct Caso {
        int codigo;
        TVORaTipoOcorrencia tipo;
        const char* descricao;
    };
    // Going from code to kind to description need not return to the same number: 99 is read as a
    // refusal, which is described under 03, and 21 is described under 19. Kinds without a text of
    // their own share the "não identificada" answer.
    const Caso casos[] = {
        {2, toRetornoRegistroConfirmado, "02-CONFIRMAÇÃO ENTRADA TÍTULO"},
        {99, toRetornoRegistroRecusado, "03-COMANDO RECUSADO"},
        {21, toRetornoRecebimentoInstrucaoProtestar, "19-CONFIRMAÇÃO INSTRUÇÃO PROTESTO"},
        {6, toRetornoLiquidado, "06-LIQUIDAÇÃO NORMAL"},
        {17, toRetornoLiquidadoAposBaixaOuNaoRegistro, "Ocorrência não identificada"},
        {55, toRetornoOutrasOcorrencias, "Ocorrência não identificada"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(k.CodOcorrenciaToTipo(c.codigo), c.tipo) << c.codigo;
        EXPECT_EQ(k.TipoOcorrenciaToDescricao(c.tipo), QString::fromUtf8(c.descricao)) << c.codigo;
    }
    EXPECT_EQ(k.TipoOCorrenciaToCod(toRetornoBaixaTransferenciaParaDesconto), u"07");
    EXPECT_EQ(k.TipoOcorrenciaToDescricao(toRetornoBaixaTransferenciaParaDesconto), QString());
    EXPECT_EQ(k.TipoOCorrenciaToCod(toRetornoDebitoEmConta), u"20");
    // Code 20 means one thing when read and is also what a different kind is written as, so the
    // two directions are separate tables and must not be derived from each other.
    EXPECT_EQ(k.CodOcorrenciaToTipo(20), toRetornoRecebimentoInstrucaoSustarProtesto);
    // The reason text depends on the kind of occurrence as well as on the number. A number missing
    // from the refusal table is still reported, with "Outros Motivos" after it, while a kind
    // without a table gives an empty text.
    EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(toRetornoRegistroRecusado, 8), u"Nosso Número Inválido");
    EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(toRetornoRegistroRecusado, 90), u"90 - Outros Motivos");
    EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(toRetornoRegistroRecusado, 105), u"Registro Rejeitado – Título já Liquidado");
    EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(toRetornoRegistroRecusado, 100), u"10 - Outros Motivos");
    EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(toRetornoDebitoTarifas, 21), u"21 - Outros Motivos");
    EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(toRetornoTituloEmSer, 1), QString());
    EXPECT_EQ(k.CodOcorrenciaToTipoRemessa(34), toRemessaBaixaporPagtoDiretoCedente);
    // An instruction code that is not known falls back to a plain registration.
    EXPECT_EQ(k.CodOcorrenciaToTipoRemessa(77), toRemessaRegistrar);
}

// ---------------------------------------------------------------- correspondents

TEST(SicoobCorrespondentes, FabricaNumerosENossoNumero)
{
    TVORaBoleto bb;
    bb.Banco().setTipoCobranca(cobBancoDoBrasilSICOOB);
    EXPECT_NE(dynamic_cast<TVORaBancoBrasilSICOOB*>(&bb.Banco().BancoClass()), nullptr);
    EXPECT_EQ(bb.Banco().Numero(), 1);
    EXPECT_EQ(bb.Banco().NumeroCorrespondente(), 756);
    bb.Cedente.Convenio = QStringLiteral("1");
    bb.Cedente.setAgencia(QStringLiteral("1234"));
    bb.Cedente.AgenciaDigito = QStringLiteral("5");
    bb.Cedente.setConta(QStringLiteral("987"));
    bb.Cedente.ContaDigito = QStringLiteral("0");
    TVORaTitulo& t = bb.CriarTituloNaLista();
    t.setNossoNumero(QStringLiteral("3"));
    // 3 x 9 + 1 x 2 = 29, remainder 7
    EXPECT_EQ(bb.Banco().CalcularDigitoVerificador(t), u"7");
    // The printed number is the agreement in ten digits followed by our number in seven; the digit
    // above is weighed over these seventeen, 9 down to 2 from the right, which puts the
    // agreement's 1 under the weight 2.
    EXPECT_EQ(bb.Banco().MontarCampoNossoNumero(t), u"00000000010000003");
    EXPECT_EQ(bb.Banco().MontarCampoCodigoCedente(t), u"1234-5/00000987-0");

    TVORaBoleto br;
    br.Banco().setTipoCobranca(cobBradescoSICOOB);
    EXPECT_NE(dynamic_cast<TVORaBancoBradescoSICOOB*>(&br.Banco().BancoClass()), nullptr);
    EXPECT_EQ(br.Banco().Numero(), 237);
    EXPECT_EQ(br.Banco().NumeroCorrespondente(), 756);
    br.Cedente.Convenio = QStringLiteral("1");
    TVORaTitulo& u = br.CriarTituloNaLista();
    u.setNossoNumero(QStringLiteral("1"));
    // The document's year is part of the number for this correspondent, 23 here, so the date must
    // be set before the digit is calculated.
    u.DataDocumento = QDate(2023, 3, 1);
    // 9, 23, 001, 000001 weighted 2 to 7 from the right: 94, remainder 6, digit 5
    EXPECT_EQ(br.Banco().CalcularDigitoVerificador(u), u"5");
    // Year 23, agreement 001, our number 000001 and digit 5. The leading 9 takes part in the
    // weighing but is not printed here.
    EXPECT_EQ(br.Banco().MontarCampoNossoNumero(u), u"230010000015");
}

// The formats whose records are not built are refused by name before anything is written: the
// engine's generic records around empty details would be a file neither bank takes.
TEST(SicoobCorrespondentes, ArquivosRecusados)
{
    for (const TVORaTipoCobranca tipo : {cobBancoDoBrasilSICOOB, cobBradescoSICOOB}) {
        for (const TVORaLayoutRemessa layout : {c240, c400}) {
            TVORaBoleto b;
            b.LayoutRemessa = layout;
            teste::configurarCedente(b, tipo, "1234", "5", "987", "0").Convenio = QStringLiteral("1");
            // The title is filled with ordinary values so that the refusal comes from the layout
            // and not from missing data.
            TVORaTitulo& t = b.CriarTituloNaLista();
            t.setCarteira(QStringLiteral("1"));
            t.setNossoNumero(QStringLiteral("1"));
            t.setVencimento(QDate(2024, 6, 10));
            t.setValorDocumento(Currency::fromInt(10));
            // Each correspondent has one layout it can write, 240 for Banco do Brasil and 400 for
            // Bradesco; only the opposite pairs must be refused.
            if ((tipo == cobBancoDoBrasilSICOOB && layout == c240) || (tipo == cobBradescoSICOOB && layout == c400))
                continue; // written: below
            const QString m = mensagemDe([&] { remessa(b, layout == c240 ? 240 : 400); });
            EXPECT_TRUE(m.startsWith(layout == c240 ? u"CNAB 240 não implementado" : u"CNAB 400 não implementado"))
                << m.toStdString();
        }
    }
}

TEST(SicoobCorrespondentes, BancoDoBrasilCnab240)
{
    TVORaBoleto b;
    b.LayoutRemessa = c240;
    TVORaCedente& c = teste::configurarCedente(b, cobBancoDoBrasilSICOOB, "3039", "0", "48981", "6");
    c.Convenio = QStringLiteral("1234567");
    c.CodigoTransmissao = QStringLiteral("55");
    for (int n = 1; n <= 3; ++n) {
        TVORaTitulo& t = teste::novoTitulo(b, n, QStringLiteral("1"));
        t.DataProcessamento = QDateTime(QDate(2024, 5, 24), QTime(8, 0));
    }
    // The writer turns the protest date into days after the due date: 30 days later gives code 1
    // and 30, the "130" checked below, while a title without protest gives "000".
    b.ListadeBoletos[1].setDataProtesto(b.ListadeBoletos[1].Vencimento().addDays(30));
    b.ListadeBoletos[2].PercentualMulta = 2;
    const QStringList l = remessa(b, 240);
    teste::conferirReferencia(l, "sicoob_bb240.rem");
    ASSERT_EQ(l.size(), 1 + 3 * 2 + 1);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(l[i].mid(8, 5).toInt(), i);
    EXPECT_EQ(l.last().mid(17, 6), u"000008");
    EXPECT_EQ(l[0].mid(70, 30).trimmed(), u"PADARIA SAO JOAO LTDA") << "accents taken off before upper-casing";
    // The agreement fills ten digits and our number seven, the same seventeen digits that the
    // digit is calculated from.
    EXPECT_EQ(l[1].mid(40, 17), u"0001234567" + b.ListadeBoletos[0].NossoNumero());
    EXPECT_EQ(l[1].mid(58, 2), u"02");
    EXPECT_EQ(b.ListadeBoletos[0].EspecieDoc, u"02") << "the title keeps the bank's species code";
    EXPECT_EQ(l[1].mid(220, 3), u"000");
    EXPECT_EQ(l[3].mid(220, 3), u"130");
    // Code 3 and fifteen digits with two decimals, so a fine of 2 is written as 200.
    EXPECT_EQ(l[5].mid(117, 16), u"3000000000000200") << "fine before interest";
    // Written again, the species stays the code.
    EXPECT_EQ(remessa(b, 240)[1].mid(58, 2), u"02");

    // The bank's return: T and U for the first title; our numbers of 20 digits while it is read.
    QStringList ret;
    ret << QStringLiteral("75600001R").leftJustified(240, u' ').replace(70, 16, QStringLiteral("PADARIA SAO JOAO")).replace(188, 8, QStringLiteral("27052024"));
    QString t(240, u' ');
    t.replace(0, 17, QStringLiteral("00000003     T 06"));
    // Twenty digits, well over the seven this class normally allows. The reader has to widen the
    // limit while it reads, or the number could not be kept whole, and restore it afterwards,
    // which is checked at the end.
    t.replace(37, 20, QStringLiteral("00000001234567000001"));
    t.replace(57, 2, QStringLiteral("01"));
    t.replace(74, 23, QStringLiteral("10062024000000000012345"));
    t.replace(133, 16, QStringLiteral("0206157250000116"));
    t.replace(214, 2, QStringLiteral("01"));
    QString u(240, u' ');
    u.replace(0, 17, QStringLiteral("00000003     U 06"));
    u.replace(62, 15, QStringLiteral("000000000012345"));
    // Occurrence on 28/05/2024, then credit on 29/05/2024; the title's credit date must be the
    // second.
    u.replace(137, 16, QStringLiteral("2805202429052024"));
    ret << t << u << QStringLiteral("00000005").leftJustified(240, u' ');
    // Completes the header: bank 756, record type 0, and the 2 at position 143 that marks a
    // return.
    ret[0].replace(0, 3, QStringLiteral("756"));
    ret[0].replace(7, 1, u'0');
    ret[0].replace(142, 1, u'2');
    TVORaBoleto lido;
    lido.LayoutRemessa = c240;
    teste::configurarCedente(lido, cobBancoDoBrasilSICOOB, "3039", "0", "48981", "6");
    ASSERT_EQ(teste::lerRetorno(lido, teste::arquivoDe(ret)), u"<sem erro>");
    ASSERT_EQ(lido.ListadeBoletos.Count(), 1);
    const TVORaTitulo& r = lido.ListadeBoletos[0];
    EXPECT_EQ(r.NossoNumero(), u"00000001234567000001");
    EXPECT_EQ(r.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
    EXPECT_EQ(r.DescricaoMotivoRejeicaoComando, QStringList {QStringLiteral("01-Liquidação normal")});
    EXPECT_EQ(r.ValorRecebido, Currency::fromRaw(1234500));
    EXPECT_EQ(r.DataCredito, QDate(2024, 5, 29));
    EXPECT_EQ(lido.DataArquivo, QDate(2024, 5, 27));
    EXPECT_EQ(lido.Cedente.Nome, u"PADARIA SAO JOAO");
    EXPECT_EQ(lido.Banco().TamanhoMaximoNossoNum(), 7) << "the layout's size again after the return";
    EXPECT_EQ(lido.Banco().TipoOcorrenciaToDescricao(toRetornoOutrasOcorrencias), u"Ocorrência não identificada");
}

namespace {

// The agreement "1" appears as 001 inside the printed numbers, and agency and account must match
// those in cabecalhoRetornoBradescoSicoob, or the reader refuses the file.
void configurarBradescoSicoob(TVORaBoleto& b)
{
    b.LayoutRemessa = c400;
    TVORaCedente& c = teste::configurarCedente(b, cobBradescoSICOOB, "3039", "0", "48981", "6");
    c.CodigoCedente = QStringLiteral("123456");
    c.Convenio = QStringLiteral("1");
}

// Three titles: interest and two instructions; three message lines, a guarantor, protest ten days
// after the due date and a discount; "other occurrences" with the protest on the due date, an
// old discount date and the species "OU". Our number 7 has the digit "P".
void titulosBradescoSicoob(TVORaBoleto& b)
{
    TVORaTitulo& a = teste::novoTitulo(b, 1, QStringLiteral("1"));
    a.Mensagem = {QStringLiteral("Não receber após o vencimento")};
    a.Instrucao1 = QStringLiteral("5");
    a.Instrucao2 = QStringLiteral("12");
    a.ValorMoraJuros = Currency::fromRaw(3300);
    TVORaTitulo& m = teste::novoTitulo(b, 2, QStringLiteral("1"));
    m.Mensagem = {QStringLiteral("Linha um"), QStringLiteral("Segunda linha da mensagem"), QStringLiteral("Terceira linha")};
    m.setDataProtesto(m.Vencimento().addDays(10));
    m.DataDesconto = QDate(2024, 6, 1);
    m.ValorDesconto = Currency::fromInt(5);
    m.Sacado().SacadoAvalista.TipoPessoa = pJuridica;
    m.Sacado().SacadoAvalista.CNPJCPF = QStringLiteral("11.222.333/0001-81");
    m.Sacado().SacadoAvalista.NomeAvalista = QStringLiteral("Distribuidora Boa Vista");
    // The P comes from the weighing: 9, 24, 001 and 000007 give 63 + 12 + 20 + 2 + 14 = 111,
    // remainder 1, where 11 - 1 would be 10 and does not fit in one character.
    TVORaTitulo& o = teste::novoTitulo(b, 7, QStringLiteral("1"));
    o.Mensagem = {QStringLiteral("Uma")};
    o.OcorrenciaOriginal.Tipo = toRemessaOutrasOcorrencias;
    o.setDataProtesto(o.Vencimento());
    o.DataDesconto = QDate(1999, 12, 31);
    o.EspecieDoc = QStringLiteral("OU");
}

// A return line of the correspondent: blanks with the given texts at their 1-based positions.
QString linhaRetorno(std::initializer_list<std::pair<int, QString>> campos)
{
    QString l(400, u' ');
    // Each text overwrites as many characters as it has, so the line keeps its 400 positions as
    // long as the text ends inside them. Where two entries overlap, the later one wins.
    for (const auto& [inicio, texto] : campos)
        l.replace(inicio - 1, texto.size(), texto);
    return l;
}

QString cabecalhoRetornoBradescoSicoob()
{
    return linhaRetorno({{1, QStringLiteral("02RETORNO01COBRANCA")},
                         {47, QStringLiteral("PADARIA SAO JOAO LTDA")},
                         {77, QStringLiteral("756BANCOOB")},
                         {95, QStringLiteral("270524")},
                         {101, QStringLiteral("3039")},
                         {105, QStringLiteral("0")},
                         {106, QStringLiteral("0048981")},
                         {113, QStringLiteral("6")}});
}

} // namespace

TEST(SicoobCorrespondentes, BradescoRemessa400ConfereComAReferencia)
{
    TVORaBoleto b;
    configurarBradescoSicoob(b);
    titulosBradescoSicoob(b);
    const QStringList l = remessa(b, 400);
    // The reference is built position by position from the layout, independently of the writer.
    teste::conferirReferencia(l, "sicoob_bradesco400.rem");
    ASSERT_EQ(l.size(), 6);
    // Year 24, agreement 001, our number 000001 and its digit: 63 + 12 + 20 + 2 + 2 = 99 is a
    // multiple of 11, so the digit is 0.
    EXPECT_EQ(l[1].mid(70, 12), u"240010000010");
    EXPECT_EQ(l[1].mid(156, 4), u"0512") << "the two instructions";
    EXPECT_EQ(l[2].mid(156, 4), u"0610") << "protest ten days after the due date";
    EXPECT_EQ(l[2].mid(173, 6), u"010624");
    EXPECT_EQ(l[2].mid(335, 16), u"1122233300018102");
    EXPECT_EQ(l[3].left(1), u"2") << "three message lines add a message record";
    // The message record begins with the second line, since the first one travels in the title's
    // own record. Each line has a slot of 80, and the unused ones stay blank.
    EXPECT_EQ(l[3].mid(1, 80).trimmed(), u"SEGUNDA LINHA DA MENSAGEM");
    EXPECT_EQ(l[3].mid(81, 80).trimmed(), u"TERCEIRA LINHA");
    EXPECT_EQ(l[3].mid(161, 160).trimmed(), u"");
    EXPECT_EQ(l[3].mid(394), u"000004");
    EXPECT_EQ(l[4].at(81), u'P') << "a remainder of 1 is the digit P";
    EXPECT_EQ(l[4].mid(108, 2), u"31");
    EXPECT_EQ(l[4].mid(156, 4), u"9999") << "protest on the due date: no protest instruction";
    EXPECT_EQ(l[4].mid(173, 6), u"000000") << "a discount date before 2000";
    EXPECT_EQ(l[4].mid(147, 2), u"99");
    EXPECT_EQ(l[4].mid(394), u"000005") << "one line, no message record";
    EXPECT_EQ(l[5].mid(394), u"000006");
    EXPECT_EQ(l[1].mid(326, 8), u"80010000") << "the CEP as digits, not cut inside the hyphen";

    // CNAB 240 stays refused: the correspondent has no layout of its own.
    b.LayoutRemessa = c240;
    EXPECT_TRUE(mensagemDe([&] { remessa(b, 240); }).startsWith(u"CNAB 240 não implementado"));
}

TEST(SicoobCorrespondentes, BradescoFatorDeVencimento)
{
    TVORaBoleto b;
    configurarBradescoSicoob(b);
    const struct {
        // The factor grows by one each day from 1000 on 03/07/2000 and has four digits. After 9999
        // on 21/02/2025 it starts again at 1000 instead of reaching 10000, and a missing date
        // gives 0000.
        QDate data;
        const char* fator;
    } casos[] = {{QDate(2000, 7, 3), "1000"}, {QDate(2025, 2, 21), "9999"}, {QDate(2025, 2, 22), "1000"}, {QDate(2025, 2, 23), "1001"}, {QDate(), "0000"}};
    for (const auto& c : casos)
        EXPECT_EQ(b.Banco().BancoClass().CalcularFatorVencimento(c.data), QLatin1StringView(c.fator)) << c.data.toString().toStdString();
}

// The titles of a remittance come back from a return built at the return's positions out of the
// remittance's own fields.
TEST(SicoobCorrespondentes, BradescoRetornoDaPropriaRemessa)
{
    TVORaBoleto b;
    configurarBradescoSicoob(b);
    titulosBradescoSicoob(b);
    const QStringList rem = remessa(b, 400);

    QStringList ret {cabecalhoRetornoBradescoSicoob()};
    for (const QString& d : rem) {
        // Only title records are answered; the header, the message record and the trailer have no
        // counterpart among the return's details.
        if (!d.startsWith(u'1'))
            continue;
        // Remittance fields are cut at offsets from 0 and placed at positions from 1. Only the six
        // digits of our number itself are copied, not the year, agreement and digit around them,
        // since that is what the title gets back. Every title is answered as settled, whatever it
        // asked for.
        QString l = linhaRetorno({{1, QStringLiteral("102")},
                                  {4, QStringLiteral("06157250000116")},
                                  {38, d.mid(37, 25)},
                                  {76, d.mid(75, 6)},
                                  {108, QStringLiteral("1")},
                                  {109, QStringLiteral("06")},
                                  {111, QStringLiteral("280524")},
                                  {117, d.mid(110, 10)},
                                  {147, d.mid(120, 6)},
                                  {153, d.mid(126, 13)},
                                  {176, QStringLiteral("0000000000170")},
                                  {254, d.mid(126, 13)},
                                  {296, QStringLiteral("290524")},
                                  {319, QStringLiteral("0000000000")}});
        ret << l;
    }
    ret << linhaRetorno({{1, QStringLiteral("9")}});
    TVORaBoleto lido;
    configurarBradescoSicoob(lido);
    ASSERT_EQ(teste::lerRetorno(lido, teste::arquivoDe(ret)), u"<sem erro>");
    ASSERT_EQ(lido.ListadeBoletos.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TVORaTitulo& o = b.ListadeBoletos[i];
        const TVORaTitulo& r = lido.ListadeBoletos[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.SeuNumero.trimmed(), o.SeuNumero);
        EXPECT_EQ(r.NossoNumero(), o.NossoNumero());
        EXPECT_EQ(r.NumeroDocumento.trimmed(), o.NumeroDocumento);
        EXPECT_EQ(r.Vencimento(), o.Vencimento());
        EXPECT_EQ(r.ValorDocumento(), o.ValorDocumento());
        EXPECT_EQ(r.ValorRecebido, o.ValorDocumento());
        EXPECT_EQ(r.ValorDespesaCobranca, Currency::fromRaw(17000));
        EXPECT_EQ(r.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
        EXPECT_EQ(r.DataCredito, QDate(2024, 5, 29));
        EXPECT_EQ(r.DataOcorrencia, QDate(2024, 5, 28));
        // Settlement with reasons all zero: the first one once, under the settlement kind.
        EXPECT_EQ(r.MotivoRejeicaoComando, QStringList {QStringLiteral("00")});
        EXPECT_EQ(r.DescricaoMotivoRejeicaoComando, QStringList {QStringLiteral("00 - Outros Motivos")});
    }
    EXPECT_EQ(lido.Cedente.Nome, u"PADARIA SAO JOAO LTDA");
    EXPECT_EQ(lido.Cedente.Conta(), u"0048981");
    EXPECT_EQ(lido.Cedente.ContaDigito, u"6");
    EXPECT_EQ(lido.Cedente.TipoInscricao, pJuridica);
    EXPECT_EQ(lido.DataArquivo, QDate(2024, 5, 27));
    EXPECT_EQ(lido.NumeroArquivo, 89816) << "the file number shares 109-113 with the account and its digit";
}

TEST(SicoobCorrespondentes, BradescoRetornoMotivosEErros)
{
    const QString h = cabecalhoRetornoBradescoSicoob();
    const QString fim = linhaRetorno({{1, QStringLiteral("9")}});
    // Builds a detail with only what the reader needs to find the title and its reasons. The
    // acceptance letter stands at position 295, just before the credit date, and up to five
    // two-character reasons start at 319.
    const auto detalhe = [](const char* ocorrencia, const char* motivos, const char* aceite) {
        return linhaRetorno({{1, QStringLiteral("102")},
                             {4, QStringLiteral("06157250000116")},
                             {76, QStringLiteral("000001")},
                             {109, QLatin1StringView(ocorrencia).toString()},
                             {147, QStringLiteral("000000")},
                             {295, QLatin1StringView(aceite).toString()},
                             {296, QStringLiteral("000000")},
                             {319, QLatin1StringView(motivos).toString()}});
    };
    // Reasons are read in pairs: 0913000074 gives 09, 13 and 74, since zeros after the first pair
    // are skipped. A first pair of zeros or blanks is kept as "00", so the list is not empty.
    // Occurrence 19 ignores the pairs and uses the acceptance letter, where anything but A reads
    // as refused. An occurrence that is not a number, XX, counts as "other" instead of stopping
    // the file.
    const struct {
        const char* ocorrencia;
        const char* motivos;
        const char* aceite;
        TVORaTipoOcorrencia tipo;
        QStringList codigos;
        QStringList textos;
    } casos[] = {
        {"19", "0000000000", "A", toRetornoRecebimentoInstrucaoProtestar, {"A"}, {"A - Aceito"}},
        {"19", "0000000000", "X", toRetornoRecebimentoInstrucaoProtestar, {"X"}, {"D - Desprezado"}},
        {"03", "0000000000", " ", toRetornoRegistroRecusado, {"00"}, {"Sem Motivo"}},
        {"03", "0913000074", " ", toRetornoRegistroRecusado, {"09", "13", "74"}, {"Nosso numero duplicado", "13 - Outros Motivos", "Debito nao agendado - Conforme seu pedido titulo nao registrado"}},
        {"10", "00", " ", toRetornoBaixadoInstAgencia, {"00"}, {"00-Baixa Comandada"}},
        {"17", "00", " ", toRetornoLiquidadoAposBaixaOuNaoRegistro, {"00"}, {"00 - Outros Motivos"}},
        {"09", "0010", " ", toRetornoBaixadoViaArquivo, {"00", "10"}, {"00 - Outros Motivos", "10=Baixa comandada pelo cliente"}},
        {"27", "77", " ", toRetornoBaixaRejeitada, {"77"}, {"70-Transferencia para desconto nao permitido para a carteira"}},
        {"28", "0812", " ", toRetornoDebitoTarifas, {"08", "12"}, {"08-Custas de protesto", "12 - Outros Motivos"}},
        {"99", "02", " ", toRetornoRegistroRecusado, {"02"}, {"02-Codigo do registro detalhe invalido"}},
        {"45", "  ", " ", toRetornoOutrasOcorrencias, {"00"}, {"Sem Motivo"}},
        {"XX", "01", " ", toRetornoOutrasOcorrencias, {"01"}, {"01 - Outros Motivos"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.ocorrencia) + " " + c.motivos);
        TVORaBoleto b;
        configurarBradescoSicoob(b);
        ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe({h, detalhe(c.ocorrencia, c.motivos, c.aceite), fim})), u"<sem erro>");
        ASSERT_EQ(b.ListadeBoletos.Count(), 1);
        const TVORaTitulo& t = b.ListadeBoletos[0];
        EXPECT_EQ(t.OcorrenciaOriginal.Tipo, c.tipo);
        EXPECT_EQ(t.MotivoRejeicaoComando, c.codigos);
        EXPECT_EQ(t.DescricaoMotivoRejeicaoComando, c.textos);
        EXPECT_FALSE(t.Vencimento().isValid()) << "a due date of zeros is not read";
        EXPECT_FALSE(t.DataCredito.isValid());
    }

    // A reason that is not a number stops at its line with a message, the titles before it kept.
    {
        TVORaBoleto b;
        configurarBradescoSicoob(b);
        const QString m = teste::lerRetorno(b, teste::arquivoDe({h, detalhe("06", "00", " "), detalhe("06", "00A1", " "), fim}));
        EXPECT_TRUE(m.startsWith(u"Linha 3 do arquivo de retorno") && m.contains(u"\"A1\"")) << m.toStdString();
        EXPECT_EQ(b.ListadeBoletos.Count(), 1);
    }
    // Another bank's file, and a payee that is not this shop, change nothing.
    {
        TVORaBoleto b;
        configurarBradescoSicoob(b);
        b.NomeArqRetorno = QStringLiteral("CB270524.RET ");
        // The header of this correspondent carries SICOOB's code 756, so a file with 237,
        // Bradesco's own number, is a foreign one even though the class answers to number 237.
        QString outro = h;
        outro.replace(76, 3, QStringLiteral("237"));
        const QString m = teste::lerRetorno(b, teste::arquivoDe({outro, detalhe("06", "00", " "), fim}));
        // Either text is accepted, because the refusal may come from the general reader or from
        // the bank class, whichever looks at the code first.
        EXPECT_TRUE(m.contains(u"não é um arquivo de retorno do Bradesco") || m == u"Arquivo de retorno de banco diferente do Cedente")
            << m.toStdString();
        QString conta = h;
        conta.replace(105, 7, QStringLiteral("0011111"));
        EXPECT_TRUE(teste::lerRetorno(b, teste::arquivoDe({conta, detalhe("06", "00", " "), fim})).contains(u"não correspondem"));
        // The file's payee name differs from this one, so finding it unchanged shows that the
        // checks run before payee data is copied.
        EXPECT_EQ(b.Cedente.Nome, u"Padaria São João Ltda");
        EXPECT_EQ(b.ListadeBoletos.Count(), 0);
    }
}

TEST(SicoobCorrespondentes, BradescoTabelasDeOcorrencias)
{
    TVORaBoleto b;
    configurarBradescoSicoob(b);
    TVORaBancoClass& k = b.Banco().BancoClass();
    EXPECT_EQ(k.TipoOCorrenciaToCod(toRetornoLiquidado), u"06");
    EXPECT_EQ(k.TipoOcorrenciaToDescricao(toRetornoLiquidado), u"06-Liquidação normal");
    EXPECT_EQ(k.TipoOcorrenciaToDescricao(toRetornoBaixadoInstAgencia), u"10-Baixado conforme instruções da Agência");
    EXPECT_EQ(k.TipoOCorrenciaToCod(toRetornoRegistroRecusado), u"03") << "99 is read, 03 is written";
    // A kind this bank never reports is never passed off as an entry confirmed.
    EXPECT_EQ(k.TipoOCorrenciaToCod(toRetornoProtestoSustado), u"");
    EXPECT_EQ(k.TipoOcorrenciaToDescricao(toRetornoProtestoSustado), u"Ocorrência não identificada");
    for (int codigo = 0; codigo <= 99; ++codigo) {
        const TVORaTipoOcorrencia t = k.CodOcorrenciaToTipo(codigo);
        // Codes without a kind of their own fall into "other occurrences" and have no single way
        // back. Code 99 is left out because it shares its kind with 03, which is the code written.
        if (t == toRetornoOutrasOcorrencias || codigo == 99)
            continue;
        EXPECT_EQ(k.TipoOCorrenciaToCod(t).toInt(), codigo) << "code and kind go both ways";
    }
    const struct {
        int codigo;
        TVORaTipoOcorrencia tipo;
    } remessa[] = {{2, toRemessaBaixar}, {8, toRemessaAlterarNumeroControle}, {18, toRemessaCancelarInstrucaoProtestoBaixa}, {31, toRemessaOutrasOcorrencias}, {7, toRemessaRegistrar}, {1, toRemessaRegistrar}};
    for (const auto& r : remessa)
        EXPECT_EQ(k.CodOcorrenciaToTipoRemessa(r.codigo), r.tipo) << r.codigo;
    // The same number has different texts under different kinds, and a number missing from the
    // kind's table falls back to "Outros Motivos" with the number kept.
    EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(toRetornoComandoRecusado, 28), u"28-Código de desconto via Telebradesco inválido");
    EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(toRetornoComandoRecusado, 94), u"94 - Outros Motivos");
    EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(toRetornoRegistroConfirmado, 67), u"67-Débito automático agendado");
    EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(toRetornoLiquidado, 15), u"15 - Outros Motivos");
}

// The fuzzing seed of this reader is a file the reader takes whole, so the fuzzer starts deep in it.
TEST(SicoobCorrespondentes, BradescoSementeDoFuzzLida)
{
    QFile f(caminhoFonte(u"/fuzz/sementes/cnab/sicoob_bradesco400.ret"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray semente = f.readAll();
    ASSERT_EQ(semente.at(0) & 8, 8) << "the first byte chooses this bank";
    TVORaBoleto b;
    configurarBradescoSicoob(b);
    // The first byte belongs to the fuzzer, not to the file, so it is cut off before reading; left
    // in place, it would shift each column of the header by one.
    ASSERT_EQ(teste::lerRetorno(b, semente.mid(1)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 2);
    EXPECT_EQ(b.ListadeBoletos[0].ValorRecebido, Currency::fromRaw(1234600));
    EXPECT_EQ(b.ListadeBoletos[1].DescricaoMotivoRejeicaoComando, QStringList {QStringLiteral("A - Aceito")});
}
