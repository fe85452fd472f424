/*
 * Checks how a Banco do Brasil remittance in the CNAB 240 layout is written, and how a bank return
 * in the same layout is read back. A test sets up a TVORaBoleto, adds titles, writes the
 * remittance to a memory buffer and cuts it into records, which it reads through the bank's layout
 * tables or by fixed zero-based columns. For the reading side, retornoDe turns such a remittance
 * into a return, and LerRetorno then replaces the title list with what it finds there. The payee
 * has to be configured before the remittance is written, and anything to be compared after a read
 * has to be copied out before it.
 */
#include "testsupport/fontes.h"
#include "finance/banks/bancobrasil.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "apoio.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::bancos;
using teste::mensagemDe;

namespace {

// An error raised while generating passes straight through to the caller, which is what lets
// mensagemDe catch it. The default number 7 is the NumeroArquivo that the round-trip test expects
// to read back from the header.
QByteArray remessa(TVORaBoleto& b, int numero = 7)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    b.GerarRemessaStream(numero, buf);
    return buf.data();
}

// Latin-1 turns each byte into one character, so a line's size is its width in columns. Text that
// ends in CR LF splits with an empty last piece; that piece is checked and dropped, so the last
// element is the file trailer.
QStringList linhas(const QByteArray& bytes)
{
    QStringList r = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(r.last().isEmpty()) << "the last record ends with CR LF too";
    r.removeLast();
    return r;
}

// A file that cannot be opened gives empty bytes, so a missing reference file shows up as a failed
// comparison.
QByteArray ler(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// With the default agreement of 7 digits, the bank's number in a record is the agreement followed
// by 10 digits, 17 in all. The layout is set after configurarBB so that c240 is what stands when
// the file is generated.
void configurar240(TVORaBoleto& b, const QString& convenio = QStringLiteral("1234567"))
{
    teste::configurarBB(b, convenio);
    b.LayoutRemessa = c240;
}

} // namespace

TEST(Cnab240BancoDoBrasil, SequenciasEContagensDoLote)
{
    // A title takes three segments, or four when the bank sends it by e-mail. The lot count adds
    // the lot's header and trailer, and the file count adds the file's own two: for {false, true,
    // false} that is 3 + 4 + 3 = 10 segments, 12 in the lot and 14 in the file.
    struct Caso {
        std::vector<bool> email;
        int loteEsperado, arquivoEsperado;
    };
    const Caso casos[] = {
        {{false, false}, 8, 10},
        {{true}, 6, 8},
        {{false, true, false}, 12, 14},
    };
    for (const Caso& c : casos) {
        TVORaBoleto b;
        configurar240(b);
        for (std::size_t i = 0; i < c.email.size(); ++i) {
            TVORaTitulo& t = teste::novoTitulo(b, static_cast<int>(i) + 1);
            if (c.email[i]) {
                t.CarteiraEnvio = tceBancoEmail;
                t.Sacado().Email = QStringLiteral("cliente@example.com");
            }
        }
        const QStringList l = linhas(remessa(b));
        for (const QString& linha : l)
            ASSERT_EQ(linha.size(), 240) << linha.toStdString();
        // Lot sequence runs over every segment of the remittance, in writing order.
        int seq = 0;
        // The segment letters are gathered only to be shown if the count below fails.
        QString letras;
        // The first two records are the file and lot headers and the last two are the trailers, so
        // only segments are walked here.
        for (int i = 2; i < l.size() - 2; ++i) {
            EXPECT_EQ(l[i].mid(8, 5).toInt(), ++seq);
            letras += l[i].at(13);
        }
        EXPECT_EQ(l[l.size() - 2].mid(17, 6).toInt(), c.loteEsperado) << letras.toStdString();
        EXPECT_EQ(l.last().mid(23, 6).toInt(), c.arquivoEsperado);
        EXPECT_EQ(l.size(), c.arquivoEsperado) << "the file count is the number of records";
    }
}

TEST(Cnab240BancoDoBrasil, CamposDoTitulo)
{
    TVORaBoleto b;
    configurar240(b);
    TVORaTitulo& t = teste::novoTitulo(b, 5);
    t.EspecieDoc = QStringLiteral("DM");
    // Zero days of protest must come out as code 3 with days 00, read together as "300" below; the
    // second title's 10 days give code 1 and "110".
    t.setDiasDeProtesto(0);
    // A raw Currency counts ten-thousandths, so 1500 is 0.15 and the field in cents ends in 15.
    t.ValorMoraJuros = Currency::fromRaw(1500);
    t.DataMoraJuros = QDate(2024, 6, 16);
    // The percentage is written with two decimals and no separator: 2.5 becomes 250.
    t.PercentualMulta = 2.5;
    t.DataMulta = QDate(2024, 6, 16);
    t.Mensagem << QStringLiteral("Não aceitar após 30 dias");
    // The first title's reference is read again after this second one is added, so the test relies
    // on the list not moving its titles as it grows.
    TVORaTitulo& u = teste::novoTitulo(b, 6);
    // The match on the kind of document is case-sensitive: "DM" is turned into "02", while "dm" is
    // not recognised and goes out as it stands.
    u.EspecieDoc = QStringLiteral("dm");
    u.setDiasDeProtesto(10);
    // The write-off days are counted from the due date to the payment limit, so 20 days later
    // gives "020".
    u.DataLimitePagto = u.Vencimento().addDays(20);

    const QStringList l = linhas(remessa(b));
    const LayoutRegistro& p = TVORaBancoBrasil::LayoutSegmentoP();
    const LayoutRegistro& r = TVORaBancoBrasil::LayoutSegmentoR();
    // Neither title goes by e-mail, so each takes three records after the two headers: P, Q and R
    // of the first at 2 to 4, and P of the second at 5.
    const QString& p1 = l[2];
    // Agreement 1234567 and number 0000000005 make 17 digits, filled with three blanks to the
    // field's 20 columns.
    EXPECT_EQ(p.ler(p1, "NossoNumero"), u"12345670000000005   ");
    EXPECT_EQ(p.ler(p1, "Especie"), u"02");
    EXPECT_EQ(t.EspecieDoc, QStringLiteral("02")) << "the code is kept in the title";
    EXPECT_EQ(p.ler(p1, "Valor"), u"000000000012350");
    EXPECT_EQ(p.ler(p1, "Vencimento"), data8(t.Vencimento()));
    EXPECT_EQ(p.ler(p1, "CodigoMora"), u"1");
    EXPECT_EQ(p.ler(p1, "DataMora"), u"16062024");
    EXPECT_EQ(p.ler(p1, "ValorMora"), u"000000000000015");
    EXPECT_EQ(p.ler(p1, "CodigoProtesto") + p.ler(p1, "DiasProtesto"), QStringLiteral("300"));
    EXPECT_EQ(p.ler(p1, "TipoCobranca"), u"7") << "wallet 17 with a simple title";
    const QString& r1 = l[4];
    EXPECT_EQ(r.ler(r1, "CodigoMulta"), u"2");
    EXPECT_EQ(r.ler(r1, "ValorMulta"), u"000000000000250");
    EXPECT_EQ(r.lerTrim(r1, "Mensagem"), QStringLiteral("Não aceitar após 30 dias"));
    const QString& p2 = l[5];
    EXPECT_EQ(p.ler(p2, "Especie"), u"dm");
    EXPECT_EQ(p.ler(p2, "CodigoProtesto") + p.ler(p2, "DiasProtesto"), QStringLiteral("110"));
    EXPECT_EQ(p.ler(p2, "DiasBaixa"), u"020");
    // No interest was given for this title, which is code 3 rather than the code 1 of a daily
    // amount.
    EXPECT_EQ(p.ler(p2, "CodigoMora"), u"3");
}

TEST(Cnab240BancoDoBrasil, ArquivoDeReferenciaEmWindows1252)
{
    TVORaBoleto b;
    configurar240(b);
    TVORaTitulo& t = teste::novoTitulo(b, 1);
    t.Sacado().NomeSacado = QStringLiteral("Conceição Araújo");
    t.Sacado().Pessoa = pFisica;
    teste::novoTitulo(b, 2).CarteiraEnvio = tceBancoEmail;
    QTemporaryDir dir;
    b.DirArqRemessa = dir.path();
    const QString nome = b.GerarRemessa(42);
    // The name holds day and month, 2405 for 24 May, and then the day's running number 01. The
    // remittance number 42 takes no part in it.
    EXPECT_EQ(nome, dir.filePath(QStringLiteral("cb240501.rem")));
    const QByteArray bytes = ler(nome);
    // Either letter case is accepted, but each accented letter has to be a single byte; in UTF-8
    // it would take two.
    EXPECT_TRUE(bytes.contains("CONCEI\xc7\xc3O") || bytes.contains("Concei\xe7\xe3o Ara\xfajo"))
        << "single-byte text, not UTF-8";
    EXPECT_FALSE(bytes.startsWith("\xef\xbb\xbf"));
    const QString referencia = caminhoFonte(u"/finance/banks/tests/golden/bb_cnab240.rem");
    // With this variable set, the reference is overwritten by the bytes just made, so the
    // comparison below then passes by construction. Check the difference in the stored file before
    // keeping it. The QFile closes at the end of the block, which flushes it before it is read
    // again.
    if (qEnvironmentVariableIsSet("QUOREL_REGRAVAR_REFERENCIAS")) {
        QFile g(referencia);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(bytes);
    }
    EXPECT_EQ(bytes, ler(referencia));

    // The next remittance of the day takes the next name.
    EXPECT_EQ(b.GerarRemessa(43), dir.filePath(QStringLiteral("cb240502.rem")));
    // This is switched on only after the reference comparison, because it changes the bytes of the
    // names.
    b.RemoveAcentosArqRemessa = true;
    const QByteArray semAcentos = remessa(b);
    EXPECT_TRUE(semAcentos.contains("Conceicao Araujo"));
}

TEST(Cnab240BancoDoBrasil, ValorQueNaoCabeNaoGeraArquivo)
{
    TVORaBoleto b;
    configurar240(b);
    TVORaTitulo& t = teste::novoTitulo(b, 1);
    // The number is one character too long for its field. The error has to name both the field and
    // the segment, so that the user can find the value to correct.
    t.NumeroDocumento = QStringLiteral("1234567890123456"); // 16 in a field of 15
    QTemporaryDir dir;
    b.DirArqRemessa = dir.path();
    const QString m = mensagemDe([&] { b.GerarRemessa(1); });
    EXPECT_TRUE(m.contains(QStringLiteral("NumeroDocumento"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("segmento P"))) << m.toStdString();
    // The folder exists and is writable, so an empty listing means that the failed remittance left
    // no file behind, not even a partial one.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "nothing half-written";

    TVORaBoleto vazio;
    configurar240(vazio);
    EXPECT_EQ(mensagemDe([&] { vazio.GerarRemessa(1); }), QStringLiteral("Lista de Boletos está vazia"));

    // A missing folder is created; no folder at all is refused rather than writing at the root.
    t.NumeroDocumento = QStringLiteral("1");
    // Neither of the two levels exists yet, so the whole path has to be created.
    b.DirArqRemessa = dir.filePath(QStringLiteral("remessas/2024"));
    EXPECT_TRUE(QFileInfo::exists(b.GerarRemessa(1)));
    b.DirArqRemessa.clear();
    EXPECT_EQ(mensagemDe([&] { b.GerarRemessa(1); }), QStringLiteral("Diretório inválido:\r\n"));
}

// A remittance that stopped halfway must not leave its count to the next file.
TEST(Cnab240BancoDoBrasil, ContadoresRecomecamACadaArquivo)
{
    TVORaBoleto b;
    configurar240(b);
    TVORaTitulo& t = teste::novoTitulo(b, 1);
    t.CarteiraEnvio = tceBancoEmail;
    TVORaTitulo& ruim = teste::novoTitulo(b, 2);
    // The bad value sits in the second title on purpose: the first one's four segments have been
    // made by the time the error comes, so there is a count that could be left over.
    ruim.SeuNumero = QString(30, u'9');
    EXPECT_NE(mensagemDe([&] { remessa(b); }), QStringLiteral("<sem erro>"));
    ruim.SeuNumero = QStringLiteral("ok");
    // The second attempt uses the same object. Four segments and three make 7, with 9 in the lot
    // and 11 in the file; a count left from the failed run would raise these and move the first
    // sequence off 00001.
    const QStringList l = linhas(remessa(b));
    EXPECT_EQ(l[2].mid(8, 5), QStringLiteral("00001"));
    EXPECT_EQ(l[l.size() - 2].mid(17, 6).toInt(), 9);
    EXPECT_EQ(l.last().mid(23, 6).toInt(), 11);
}

// The payee's fields are written once a file and kept for its other titles: the next file, of
// another agency and account, carries its own in every segment, and a payee's value that does not
// fit is refused again on the next file.
TEST(Cnab240BancoDoBrasil, CamposDoCedenteDeCadaArquivo)
{
    TVORaBoleto b;
    configurar240(b);
    for (int i = 1; i <= 3; ++i)
        teste::novoTitulo(b, i);
    const LayoutRegistro& p = TVORaBancoBrasil::LayoutSegmentoP();
    // Generates a new file from the same object and checks it whole. Column 7 holds '3' in segment
    // records and column 13 their letter; the bank code is checked in every segment, and agency
    // and account in the P ones.
    const auto conferir = [&](const char* agencia, const char* conta) {
        const QStringList l = linhas(remessa(b));
        int segmentosP = 0;
        for (const QString& x : l) {
            if (x.at(7) != u'3')
                continue;
            EXPECT_EQ(x.left(3), QStringLiteral("001")) << x.toStdString();
            if (x.at(13) != u'P')
                continue;
            ++segmentosP;
            EXPECT_EQ(p.ler(x, "Agencia"), QLatin1StringView(agencia));
            EXPECT_EQ(p.ler(x, "Conta"), QLatin1StringView(conta));
        }
        // Without this count the checks above would pass unnoticed on a file in which no P segment
        // was found.
        EXPECT_EQ(segmentosP, 3);
    };
    conferir("01234", "000000098765");
    b.Cedente.setAgencia(QStringLiteral("4321"));
    b.Cedente.setConta(QStringLiteral("55555"));
    conferir("04321", "000000055555");
    // Six digits do not fit the agency's five columns.
    b.Cedente.setAgencia(QStringLiteral("123456"));
    // The second attempt shows that a refused value is not taken as already written: it has to
    // fail again instead of going out with an earlier agency.
    for (int vez = 0; vez < 2; ++vez) {
        const QString m = mensagemDe([&] { remessa(b); });
        EXPECT_TRUE(m.contains(QStringLiteral("\"Agencia\""))) << m.toStdString();
    }
    // The first values again, to show that the failed attempts leave nothing behind in the next
    // file.
    b.Cedente.setAgencia(QStringLiteral("1234"));
    b.Cedente.setConta(QStringLiteral("98765"));
    conferir("01234", "000000098765");
}

namespace {

// Builds a bank return from a remittance through the same tables: a T and a U segment for
// every P segment, with the occurrence, reasons and settlement given.
QByteArray retornoDe(const QStringList& rem, const QString& ocorrencia, const QString& motivos, Currency pago)
{
    const LayoutRegistro& p = TVORaBancoBrasil::LayoutSegmentoP();
    const LayoutRegistro& lt = TVORaBancoBrasil::LayoutRetornoSegmentoT();
    const LayoutRegistro& lu = TVORaBancoBrasil::LayoutRetornoSegmentoU();
    QString header = rem.first();
    // This column tells the two directions apart in the file header: 1 is a remittance and 2 a
    // return.
    header[142] = u'2';
    // Both headers are taken from the remittance, so the payee's document, the file number and the
    // date in the return are those the remittance was made with.
    QStringList saida {header, rem.at(1)};
    // One sequence runs through both kinds of segment: the first title gets 1 for T and 2 for U,
    // the next 3 and 4.
    int seq = 0;
    for (const QString& l : rem) {
        // The length is tested first because at() must not be called beyond the end of a short
        // line.
        if (l.size() < 14 || l.at(13) != u'P' || l.at(7) != u'3')
            continue;
        Registro t(lt);
        // The fields that identify the title are copied from its P segment exactly as written,
        // padding included. The fee is in cents, so "350" is read back as 3.50, or 35000 raw.
        t.set("Banco", 1).set("Lote", 1).set("Sequencia", ++seq).set("Ocorrencia", ocorrencia).set("NossoNumero", p.ler(l, "NossoNumero").toString()).set("Carteira", "7").set("NumeroDocumento", p.ler(l, "NumeroDocumento").toString()).set("Vencimento", p.ler(l, "Vencimento").toString()).set("Valor", p.ler(l, "Valor").toString()).set("SeuNumero", p.ler(l, "SeuNumero").toString()).set("Tarifa", "350").set("Motivos", motivos);
        Registro u(lu);
        // Interest of "100" is 1.00. The paid and the received amount are the same, and the dates
        // are day, month and year without separators.
        u.set("Banco", 1).set("Lote", 1).set("Sequencia", ++seq).set("CodigoLiquidacao", "04").set("Juros", "100").set("ValorPago", centavos(pago)).set("ValorRecebido", centavos(pago)).set("DataOcorrencia", "12062024").set("DataCredito", "13062024");
        saida << t.montar() << u.montar();
    }
    // The trailers still carry the remittance's counts. For three titles they say 11 records where
    // the return has 8, so no test built on this function checks a return's totals.
    saida << rem.at(rem.size() - 2) << rem.last();
    return teste::arquivoDe(saida);
}

} // namespace

TEST(Cnab240BancoDoBrasil, RetornoConstruidoDaRemessaVoltaAosMesmosTitulos)
{
    TVORaBoleto b;
    configurar240(b);
    for (int i = 1; i <= 3; ++i)
        teste::novoTitulo(b, i);
    const QStringList rem = linhas(remessa(b));
    struct Esperado {
        QString nosso, doc, seu;
        QDate venc;
        Currency valor;
    };
    std::vector<Esperado> esperados;
    // The expected values are copied out because LerRetorno replaces the list these titles live
    // in.
    for (int i = 0; i < 3; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        esperados.push_back({t.NossoNumero(), t.NumeroDocumento, t.SeuNumero, t.Vencimento(), t.ValorDocumento()});
    }

    QBuffer arquivo;
    arquivo.setData(retornoDe(rem, QStringLiteral("06"), QString(), Currency::fromInt(99)));
    arquivo.open(QIODevice::ReadOnly);
    b.LayoutRemessa = c400; // the reader takes the layout from the file
    b.LerRetorno(&arquivo);
    EXPECT_EQ(b.LayoutRemessa, c240);
    EXPECT_EQ(b.NumeroArquivo, 7);
    EXPECT_EQ(b.DataArquivo, QDate(2024, 5, 24));
    ASSERT_EQ(b.ListadeBoletos.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        // Only the last 10 digits are compared, so the agreement in front of the number in the
        // record does not matter here.
        EXPECT_EQ(t.NossoNumero().right(10), esperados[i].nosso);
        EXPECT_EQ(t.NumeroDocumento.trimmed(), esperados[i].doc);
        EXPECT_EQ(t.SeuNumero.trimmed(), esperados[i].seu);
        EXPECT_EQ(t.Vencimento(), esperados[i].venc);
        EXPECT_EQ(t.ValorDocumento(), esperados[i].valor);
        // The record has the one-digit wallet 7, which the reader gives back with two digits.
        EXPECT_EQ(t.Carteira(), QStringLiteral("07"));
        EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
        EXPECT_EQ(t.OcorrenciaOriginal.Descricao(), QStringLiteral("06 – Liquidação"));
        EXPECT_EQ(t.ValorPago, Currency::fromInt(99));
        EXPECT_EQ(t.ValorPagoOuRecebido(), Currency::fromInt(99));
        EXPECT_EQ(t.ValorMoraJuros, Currency::fromInt(1));
        EXPECT_EQ(t.ValorDespesaCobranca, Currency::fromRaw(35000));
        EXPECT_EQ(t.CodigoLiquidacao, QStringLiteral("04"));
        EXPECT_EQ(t.DataCredito, QDate(2024, 6, 13));
        EXPECT_EQ(t.DataOcorrencia, QDate(2024, 6, 12));
    }
    EXPECT_EQ(b.Banco().TamanhoMaximoNossoNum(), 10) << "the reader puts the width back";
}

// Every two-character occurrence code a T segment may carry (each of 00-99, blanks, a letter),
// the same code again further on, read as the bank's table gives it for that code.
TEST(Cnab240BancoDoBrasil, CadaCodigoDeOcorrenciaLidoComoATabela)
{
    TVORaBoleto b;
    configurar240(b);
    QStringList codigos;
    for (int k = 0; k < 100; ++k)
        codigos << QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
    // After 00 to 99 come codes that are not plain two-digit numbers, and then repeats, so that a
    // code met earlier in the file is read again later.
    codigos << QStringLiteral("  ") << QStringLiteral("A1") << QStringLiteral(" 6") << QStringLiteral("06")
            << QStringLiteral("03") << QStringLiteral("97");
    for (int i = 1; i <= codigos.size(); ++i)
        teste::novoTitulo(b, i);
    QStringList saida = linhas(retornoDe(linhas(remessa(b)), QStringLiteral("06"), QString(), Currency::fromInt(1)));
    // The position comes from the layout table, and the code is put straight into the finished
    // line, so that blanks and letters arrive exactly as listed.
    const LayoutRegistro::Lugar ocorrencia = TVORaBancoBrasil::LayoutRetornoSegmentoT().lugar("Ocorrencia");
    qsizetype k = 0;
    for (QString& l : saida)
        if (l.size() > 13 && l.at(13) == u'T' && l.at(7) == u'3') {
            ASSERT_LT(k, codigos.size());
            l.replace(ocorrencia.inicio, 2, codigos.at(k++));
        }
    // Ensures that every code found a T segment, so none is left out of the comparison below.
    ASSERT_EQ(k, codigos.size());
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(saida)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), codigos.size());
    b.LayoutRemessa = c240;
    for (int i = 0; i < codigos.size(); ++i) {
        // The expected kind is worked out from the number the code converts to, which also covers
        // " 6" and the codes that are not numbers.
        const qint64 codigo = paraInteiro(QStringView(codigos.at(i)));
        EXPECT_EQ(b.ListadeBoletos[i].OcorrenciaOriginal.Tipo, b.Banco().CodOcorrenciaToTipo(static_cast<int>(codigo)))
            << codigos.at(i).toStdString();
    }
    // Not all read as one kind: the file's codes reach different entries of the table.
    EXPECT_NE(b.ListadeBoletos[3].OcorrenciaOriginal.Tipo, b.ListadeBoletos[6].OcorrenciaOriginal.Tipo);
}

TEST(Cnab240BancoDoBrasil, RetornoLidoOutraVezDeBufferOuTextoTrazOsMesmosTitulos)
{
    TVORaBoleto b;
    configurar240(b);
    for (int i = 1; i <= 40; ++i)
        teste::novoTitulo(b, i);
    const QByteArray arquivo = retornoDe(linhas(remessa(b)), QStringLiteral("06"), QString(), Currency::fromInt(99));
    // Puts what matters of each title into one line, so that two readings can be compared as plain
    // lists.
    const auto resumo = [&b] {
        QStringList r;
        for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
            const TVORaTitulo& t = b.ListadeBoletos[i];
            EXPECT_FALSE(t.temRaros()) << "a return fills nothing of the seldom-held part";
            EXPECT_TRUE(t.Sacado().NomeSacado.isEmpty());
            r << t.NossoNumero() + u'|' + t.SeuNumero + u'|' + t.Vencimento().toString(Qt::ISODate) + u'|'
                    + t.ValorDocumento().toString() + u'|' + t.ValorPago.toString() + u'|' + t.CodigoLiquidacao;
        }
        return r;
    };

    QBuffer buffer;
    buffer.setData(arquivo);
    buffer.open(QIODevice::ReadOnly);
    b.LerRetorno(&buffer);
    EXPECT_EQ(buffer.pos(), buffer.size()) << "the buffer ends read, as reading it all leaves it";
    const QStringList primeira = resumo();
    ASSERT_EQ(primeira.size(), 40);
    // The text fields keep the blanks of their column, so the padding after REC1 is part of the
    // expected value.
    EXPECT_EQ(primeira.first(), QStringLiteral("0000000001|REC1                     |2024-06-11|123.46|99.00|04"));

    // What the previous list held never shows in the next one, made in the same memory.
    b.ListadeBoletos[0].Sacado().NomeSacado = QStringLiteral("do arquivo anterior");
    b.ListadeBoletos[39].SeuNumero = QStringLiteral("do arquivo anterior");
    // The buffer was left at its end and is not rewound here, so the reader itself has to go back
    // to the start.
    b.LerRetorno(&buffer);
    EXPECT_EQ(resumo(), primeira);

    // Text mode hands over LF for CR LF: the same titles.
    QBuffer texto;
    texto.setData(arquivo);
    // In this mode Qt drops the CR on reading, so fewer characters arrive than the buffer's size
    // in bytes.
    texto.open(QIODevice::ReadOnly | QIODevice::Text);
    b.LerRetorno(&texto);
    EXPECT_EQ(resumo(), primeira);

    // The agreement's length is fixed only while the file is read.
    b.Cedente.Convenio = QStringLiteral("123456");
    // With a 6-digit agreement and wallet 18, the width follows the number given: 17 for one of 17
    // digits, and 5 for one of 5.
    EXPECT_EQ(b.Banco().CalcularTamMaximoNossoNumero(QStringLiteral("18"), QStringLiteral("12345678901234567"), QString()), 17);
    EXPECT_EQ(b.Banco().CalcularTamMaximoNossoNumero(QStringLiteral("18"), QStringLiteral("12345"), QString()), 5);
    // Blanks around the agreement, the wallet and the number do not count: the agreement has four
    // digits here, which gives a width of 7.
    b.Cedente.Convenio = QStringLiteral(" 1234 ");
    EXPECT_EQ(b.Banco().CalcularTamMaximoNossoNumero(QStringLiteral(" 17 "), QStringLiteral(" 123 "), QString()), 7);
}

TEST(Cnab240BancoDoBrasil, RetornoComConvenioEmBrancoRecusaOPrimeiroTitulo)
{
    TVORaBoleto b;
    configurar240(b);
    teste::novoTitulo(b, 1);
    const QByteArray arquivo = retornoDe(linhas(remessa(b)), QStringLiteral("06"), QString(), Currency::fromInt(99));
    // The agreement is blanked only now, because the return had to be built from a remittance with
    // a valid one.
    b.Cedente.Convenio = QStringLiteral("   ");
    EXPECT_EQ(teste::lerRetorno(b, arquivo),
              QStringLiteral("Banco do Brasil requer que o Convênio do Cedente seja informado."));
}

TEST(Cnab240BancoDoBrasil, RetornoComRejeicoesEErros)
{
    TVORaBoleto b;
    configurar240(b);
    teste::novoTitulo(b, 1);
    const QStringList rem = linhas(remessa(b));

    QBuffer rejeitado;
    // The reasons field is cut into pairs: "A508  " gives A5 and 08, and the blank pair is
    // dropped.
    rejeitado.setData(retornoDe(rem, QStringLiteral("03"), QStringLiteral("A508  "), Currency()));
    rejeitado.open(QIODevice::ReadOnly);
    b.LerRetorno(&rejeitado);
    ASSERT_EQ(b.ListadeBoletos.Count(), 1);
    // This reference points into the list, so it must not be used after the next LerRetorno, which
    // rebuilds the list.
    const TVORaTitulo& t = b.ListadeBoletos[0];
    EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoRegistroRecusado);
    EXPECT_EQ(t.MotivoRejeicaoComando, QStringList({QStringLiteral("A5"), QStringLiteral("08")}));
    EXPECT_EQ(t.DescricaoMotivoRejeicaoComando,
              QStringList({QStringLiteral("Registro Rejeitado – Título já Liquidado"), QStringLiteral("08-Nosso numero invalido")}));

    // A U segment before any T is skipped; an occurrence the bank does not list is not
    // described as a confirmed entry.
    QStringList linhasRet = QString::fromLatin1(retornoDe(rem, QStringLiteral("77"), QString(), Currency()))
                                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    linhasRet.move(3, 2);
    QBuffer trocado;
    trocado.setData(linhasRet.join(QStringLiteral("\r\n")).toLatin1());
    trocado.open(QIODevice::ReadOnly);
    b.LerRetorno(&trocado);
    ASSERT_EQ(b.ListadeBoletos.Count(), 1);
    EXPECT_EQ(b.ListadeBoletos[0].ValorPago, Currency()) << "the U before the T was skipped";
    EXPECT_EQ(b.ListadeBoletos[0].OcorrenciaOriginal.Tipo, toRetornoOutrasOcorrencias);
    EXPECT_FALSE(b.ListadeBoletos[0].OcorrenciaOriginal.Descricao().contains(QStringLiteral("Entrada confirmada")));

    // Another payee's document is refused.
    b.Cedente.setCNPJCPF(QStringLiteral("11.222.333/0001-81"));
    QBuffer outro;
    outro.setData(retornoDe(rem, QStringLiteral("02"), QString(), Currency()));
    outro.open(QIODevice::ReadOnly);
    EXPECT_EQ(mensagemDe([&] { b.LerRetorno(&outro); }),
              QStringLiteral("CNPJ\\CPF: 06157250000116 do arquivo não corresponde aos dados do Cedente!"));
}

TEST(Cnab240BancoDoBrasil, NossoNumeroDe17DigitosComConvenioDe6)
{
    TVORaBoleto b;
    configurar240(b, QStringLiteral("123456"));
    teste::novoTitulo(b, 1, QStringLiteral("16"));
    QStringList rem = linhas(remessa(b));
    // The bank answers with a 17-digit number and wallet 7, whose width is 11.
    rem[2].replace(37, 20, QStringLiteral("12345612345678901   "));
    QBuffer arquivo;
    arquivo.setData(retornoDe(rem, QStringLiteral("02"), QString(), Currency()));
    arquivo.open(QIODevice::ReadOnly);
    EXPECT_EQ(mensagemDe([&] { b.LerRetorno(&arquivo); }), QStringLiteral("Tamanho Máximo do Nosso Número é: 11"));
    // The width is put back even though the reading ended in an error.
    EXPECT_EQ(b.Banco().TamanhoMaximoNossoNum(), 10);
}

// Several banks' returns arrive with the trailing blanks of every line stripped (191 columns
// instead of 240): padded back, the same file reads every title as the full one does.
TEST(Cnab240BancoDoBrasil, RetornoSemBrancosNoFimDasLinhasLeOsMesmosTitulos)
{
    TVORaBoleto b;
    configurar240(b);
    for (int i = 1; i <= 3; ++i)
        teste::novoTitulo(b, i);
    const QByteArray inteiro = retornoDe(linhas(remessa(b)), QStringLiteral("06"), QString(), Currency::fromInt(99));
    // Splitting on LF leaves the CR at the end of each piece, so it is taken off before the blanks
    // and put back afterwards. The empty piece after the last LF also gets a CR, so the trimmed
    // file ends in a lone CR that must not be read as a record.
    QList<QByteArray> linhasAparadas = inteiro.split('\n');
    QSet<qsizetype> larguras;
    for (QByteArray& l : linhasAparadas) {
        l.chop(l.endsWith('\r') ? 1 : 0);
        while (l.endsWith(' '))
            l.chop(1);
        if (!l.isEmpty())
            larguras.insert(l.size());
        l.append('\r');
    }
    ASSERT_FALSE(larguras.contains(240)) << "every line lost its trailing blanks";
    const QByteArray aparado = linhasAparadas.join('\n');

    // Inside this test the name hides the file-reading function above: here it reads a return and
    // gives one line of text for each title.
    const auto ler = [&b](const QByteArray& conteudo) {
        QBuffer arquivo;
        arquivo.setData(conteudo);
        arquivo.open(QIODevice::ReadOnly);
        b.LerRetorno(&arquivo);
        QStringList titulos;
        for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
            const TVORaTitulo& t = b.ListadeBoletos[i];
            titulos << QStringLiteral("%1|%2|%3|%4|%5|%6")
                           .arg(t.NossoNumero(), t.SeuNumero, t.Vencimento().toString(Qt::ISODate),
                                t.ValorDocumento().toStringBR(), t.ValorPago.toStringBR(), t.CodigoLiquidacao);
        }
        return titulos;
    };
    const QStringList completos = ler(inteiro);
    ASSERT_EQ(completos.size(), 3);
    EXPECT_EQ(ler(aparado), completos);
    EXPECT_EQ(b.DataArquivo, QDate(2024, 5, 24));

    // A line longer than the layout is no record of it: refused, naming the line.
    QList<QByteArray> longo = inteiro.split('\n');
    longo[2].insert(0, "0");
    b.NomeArqRetorno = QStringLiteral("ret.txt");
    QBuffer arquivo;
    arquivo.setData(longo.join('\n'));
    arquivo.open(QIODevice::ReadOnly);
    EXPECT_EQ(mensagemDe([&] { b.LerRetorno(&arquivo); }),
              QStringLiteral("ret.txt\r\nA linha 3 tem 241 posições, mais que as 240 do layout CNAB240: o arquivo não é "
                             "um retorno de cobrança válido"));
}

// The file takes each title's records as the bank makes them; the title's records as one text,
// still offered to other callers, must be the same records in the same order.
TEST(Cnab240BancoDoBrasil, RegistrosDoTituloComoTextoSaoOsDoArquivo)
{
    TVORaBoleto b;
    configurar240(b);
    teste::novoTitulo(b, 1).Sacado().NomeSacado = QStringLiteral("Conceição Araújo");
    TVORaTitulo& e = teste::novoTitulo(b, 2);
    e.CarteiraEnvio = tceBancoEmail;
    e.Sacado().Email = QStringLiteral("cliente@example.com");
    const QStringList l = linhas(remessa(b));
    ASSERT_EQ(l.size(), 11);
    // The trailer closed the lot: its count starts again, as in the file.
    TVORaBancoClass& banco = b.Banco().BancoClass();
    // The order of these two calls matters, because the sequence goes on from one title to the
    // next. The first gives three records and the second four, which are the seven after the two
    // headers.
    const QString primeiro = banco.GerarRegistroTransacao240(b.ListadeBoletos[0]);
    const QString segundo = banco.GerarRegistroTransacao240(b.ListadeBoletos[1]);
    EXPECT_EQ(primeiro.split(u'\n') + segundo.split(u'\n'), l.mid(2, 7));
}

// Amounts and dates of a title are written as stack texts: the same digits as the heap ones.
TEST(Cnab240BancoDoBrasil, CentavosEDatasCurtos)
{
    // The amounts are raw ten-thousandths, and casas is the number of decimals kept. The largest
    // case, 92233720368.5477, rounds to 92233720368.55 and has to come through without
    // overflowing. Zero gives a single digit, as padding is left to the field.
    struct Caso {
        qint64 bruto;
        int casas;
        const char16_t* esperado;
    };
    const Caso casos[] = {
        {0, 2, u"0"},
        {1234567, 2, u"12346"}, // 123.4567 -> 123.46
        {1234550, 2, u"12346"}, // half to even: 123.455 -> 123.46
        {1234450, 2, u"12344"}, // 123.445 -> 123.44
        {-1234567, 2, u"12346"}, // the sign is the field's business, not the digits'
        {1234567, 0, u"123"},
        {1234567, 4, u"1234567"},
        {Q_INT64_C(922337203685477), 2, u"9223372036855"},
    };
    for (const Caso& c : casos) {
        const Currency v = Currency::fromRaw(c.bruto);
        // The short form and the QString form are held to the same text, so a change to the
        // rounding of one has to be made in the other.
        EXPECT_EQ(QStringView(centavosCurto(v, c.casas)), QStringView(c.esperado)) << c.bruto;
        EXPECT_EQ(centavos(v, c.casas), QStringView(c.esperado).toString()) << c.bruto;
    }
    EXPECT_EQ(QStringView(data8Curto(QDate(2026, 2, 3))), u"03022026");
    EXPECT_EQ(QStringView(data8Curto(QDate())), u"30121899") << "the zero date of a date never set";
    EXPECT_EQ(data6(QDate(2026, 2, 3)), u"030226");
    // Digits already alone are given back as they are; others are taken out.
    EXPECT_EQ(soDigitos(QStringLiteral("90483926086")), u"90483926086");
    EXPECT_EQ(soDigitos(QStringLiteral("904.839.260-86")), u"90483926086");
    // A null string gives empty text and not an error.
    EXPECT_EQ(soDigitos(QString()), u"");
}
