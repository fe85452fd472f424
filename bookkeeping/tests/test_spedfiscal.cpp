// EFD ICMS/IPI: the field formatter and validators, a small company month compared line by line
// with a file built by hand, the 9900/9999 counts recomputed from the file, and the block rules.
#include "bookkeeping/spedfiscal.h"
#include "bookkeeping/spedfiscal_linha.h"
#include "base/textcodec.h"
#include "bookkeeping/tests/conferencia_sped.h"
#include "bookkeeping/tests/empresa_spedfiscal.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::testes;
using namespace quorel::spedfiscal;

// Every field comes back with its delimiter in front, so a line is made by joining results. One
// formatter serves all the checks and its settings change along the way, which makes their order
// matter: each expectation holds for the mask and flags set last above it.
TEST(TxtFormatador, CamposDeTextoNumeroEData)
{
    TVORaTXTClass t;
    t.Delimitador = QStringLiteral("|");
    t.TrimString = true;
    // This is the mask used when a call passes an empty one, as the {} arguments below do.
    t.CurMascara = QStringLiteral("#0.00");
    // A width both cuts and pads: longer text keeps its first characters (ABCDEF at 3 gives ABC),
    // shorter text gets zeros on the left.
    EXPECT_EQ(t.LFill(QStringLiteral("ABCDEF"), 3), u"|ABC");
    EXPECT_EQ(t.LFill(QStringLiteral("7"), 3), u"|007");
    EXPECT_EQ(t.LFill(QString(), 3), u"|000");
    // The flag leaves an empty value as an empty field; without it, the line above, the width is
    // filled with zeros.
    EXPECT_EQ(t.LFill(QString(), 3, true), u"|");
    EXPECT_EQ(t.LFill(QStringLiteral("  x  ")), u"|x");
    // Blanks do not count as empty, even with the flag on: they are trimmed to nothing and then
    // padded, which gives 00 and not an empty field.
    EXPECT_EQ(t.LFill(QStringLiteral("   "), 2, true), u"|00");
    EXPECT_EQ(t.LFill(qint64(0)), u"|0");
    EXPECT_EQ(t.LFill(qint64(0), 0, true), u"|");
    // The sign is padded like any other character, so the zeros come before it.
    EXPECT_EQ(t.LFill(qint64(-5), 4), u"|00-5");
    // A number too long for its width loses its last digits without an error: 12345678 at 7
    // becomes 1234567.
    EXPECT_EQ(t.LFill(qint64(12345678), 7), u"|1234567");
    EXPECT_EQ(t.LFill(1234.5, 0, 2, false, u'0', {}), u"|1234,50");
    EXPECT_EQ(t.LFill(0.005, 0, 2, false, u'0', {}), u"|0,01");
    EXPECT_EQ(t.LFill(-2.0, 0, 2, false, u'0', {}), u"|-2,00");
    // The places come from the mask, not from the argument: 6 is asked for, yet #0.00 gives two.
    EXPECT_EQ(t.LFill(2.5, 0, 6, false, u'0', {}), u"|2,50");
    EXPECT_EQ(t.DFill(1234.5, 2), u"|1234,50");
    EXPECT_EQ(t.DFill(0, 3), u"|0,000");
    // Halves go away from zero. Both -0.125 and 1.125 are exact in binary, so these are true ties;
    // rounding to even would give -0,12 and 1,12.
    EXPECT_EQ(t.DFill(-0.125, 2), u"|-0,13");
    EXPECT_EQ(t.DFill(7.6, 0), u"|8");
    EXPECT_EQ(t.DFill(1.125, 2), u"|1,13");
    EXPECT_EQ(t.LFill(QDate(2023, 1, 31)), u"|31012023");
    EXPECT_EQ(t.LFill(QDate()), u"|");
    // With the flag off a null date is written as day zero of the date count, 30 December 1899,
    // instead of an empty field.
    EXPECT_EQ(t.LFill(QDate(), QStringLiteral("ddmmyyyy"), false), u"|30121899");
    EXPECT_EQ(t.VLFill(std::nullopt), u"|");
    // A mask without a decimal point writes the amount scaled by its two places and with no
    // separator: 12.5 becomes 1250, then 00001250 at width 8. At width 0 the flag decides whether
    // 0.5 keeps a leading zero, 050 or 50.
    t.CurMascara = QStringLiteral("#");
    EXPECT_EQ(t.LFill(0.5, 0, 2, false, u'0', {}), u"|050");
    EXPECT_EQ(t.LFill(0.5, 0, 2, true, u'0', {}), u"|50");
    EXPECT_EQ(t.LFill(12.5, 8, 2, false, u'0', {}), u"|00001250");
    EXPECT_EQ(t.LFill(-3.25, 6, 2, false, u'0', {}), u"|00-325");
    // The delimiter is taken out of the text, since A|B left as it is would read as two fields.
    t.ReplaceDelimitador = true;
    EXPECT_EQ(t.LFill(QStringLiteral("A|B")), u"|AB");

    // The separator set here holds for the whole process. Masked numbers follow it, while DFill
    // keeps its comma whatever the setting.
    SetSeparadorDecimalProcesso(u'.');
    t.CurMascara = QStringLiteral("#0.00");
    EXPECT_EQ(t.LFill(1234.5, 0, 2, false, u'0', {}), u"|1234.50");
    EXPECT_EQ(t.DFill(1234.5, 2), u"|1234,50");
    // Put back because later tests in this process expect the comma. The checks above are EXPECTs,
    // which carry on after a failure, so this line is still reached.
    SetSeparadorDecimalProcesso(u',');
}

// Follows lines from Add through the batch to the file, then tries the validators on values at the
// edge of what they accept.
TEST(TxtFormatador, LinhasEmLotesEValidadores)
{
    QTemporaryDir dir;
    TVORaTXTClass t;
    t.Delimitador = QStringLiteral("|");
    t.TrimString = true;
    t.NomeArquivo = dir.filePath(QStringLiteral("a.txt"));
    // The third stored line completes a batch, which goes to the file and leaves Conteudo empty.
    t.SetLinhasBuffer(3);
    // Empty and blank lines are refused with -1 and take no place in the batch; otherwise |C below
    // would not be the line that completes it.
    EXPECT_EQ(t.Add(QString()), -1);
    EXPECT_EQ(t.Add(QStringLiteral("  ")), -1);
    t.Add(QStringLiteral("|A"));
    t.Add(QStringLiteral("|B"));
    t.Add(QStringLiteral("|C"));
    EXPECT_TRUE(t.Conteudo.isEmpty());
    // The result is the index within the current batch, so the fourth line gets 0 again.
    EXPECT_EQ(t.Add(QStringLiteral("|D")), 0);
    // Writes the incomplete batch that is left, after the lines already in the file. Each line
    // there ends with the delimiter and CRLF, which the caller did not supply.
    t.WriteBuffer();
    QFile f(t.NomeArquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "|A|\r\n|B|\r\n|C|\r\n|D|\r\n");
    f.close();
    // Reset deletes the file from disk, so the reading handle is closed first; some platforms
    // refuse to delete an open file.
    t.Reset();
    EXPECT_FALSE(QFile::exists(t.NomeArquivo));
    // Without a name, Add still accepts a line; the error comes when the batch has to be written.
    t.NomeArquivo.clear();
    t.Add(QStringLiteral("|X"));
    EXPECT_THROW(t.WriteBuffer(), EVORaTXTClassErro);

    // An empty CNPJ or CPF passes, so a caller that requires one must test for emptiness itself;
    // an empty UF fails.
    EXPECT_TRUE(funChecaCNPJ(QString()));
    EXPECT_TRUE(funChecaCPF(QString()));
    EXPECT_FALSE(funChecaUF(QString()));
    EXPECT_TRUE(funChecaMUN(9999999));
    // 4106902 and 4106903 differ just in the last digit, the check digit of the municipality code,
    // so a range test would not tell them apart.
    EXPECT_TRUE(funChecaMUN(4106902));
    EXPECT_FALSE(funChecaMUN(0));
    EXPECT_FALSE(funChecaMUN(4106903));
    // The second code is judged against the first: 00 is refused under 06, and 99 is accepted
    // under 29.
    EXPECT_TRUE(funChecaCOD_CONS(QStringLiteral("06"), QStringLiteral("08")));
    EXPECT_FALSE(funChecaCOD_CONS(QStringLiteral("06"), QStringLiteral("00")));
    EXPECT_TRUE(funChecaCOD_CONS(QStringLiteral("29"), QStringLiteral("99")));
    EXPECT_FALSE(funChecaCOD_CONS(QStringLiteral("21"), QStringLiteral("01")));
    // The text is compared as given, with no zero added, so 7 is not taken for 07.
    EXPECT_FALSE(funChecaGENERO(QStringLiteral("7")));
    EXPECT_TRUE(funChecaGENERO(QStringLiteral("07")));
    // Unlike LFill with a width, this pads but does not cut: six digits at width 5 stay whole.
    EXPECT_EQ(funStrZero(QStringLiteral("12"), 5), u"00012");
    EXPECT_EQ(funStrZero(QStringLiteral("123456"), 5), u"123456");
}

// The line builder writes the usual fields itself; every one must come out as the formatter
// writes it, under each setting a file can have (delimiter, trimming, removed delimiters,
// decimal separator, default mask) and for the values where rounding and padding differ.
TEST(TxtFormatador, LinhaEscreveComoOFormatador)
{
    // The empty mask falls back to the formatter's CurMascara; the others run from no decimals to
    // six places.
    const QStringList mascaras = {QString(), QStringLiteral("#"), QStringLiteral("#0"), QStringLiteral("#0.00"),
                                  QStringLiteral("#0.000"), QStringLiteral("#0.0000"), QStringLiteral("#0.00000"),
                                  QStringLiteral("#0.000000")};
    // Chosen around rounding limits: 0.00001 and -0.00004 vanish when counted in ten-thousandths,
    // 2.675 has no exact binary form, and 99999999.99995 can carry through every digit.
    const double valores[] = {0.0, 0.00001, 0.00005, -0.00004, 0.005, -0.005, 0.015, 1.5, -1.5, 2.675, 12.345,
                              -12.3456, 1234567.89, 99999999.99995, 1e11 + 0.5};
    const QString textos[] = {QString(), QStringLiteral("ABC"), QStringLiteral("  x y "), QStringLiteral("A|B"),
                              QStringLiteral("ação")};
    // One combination of file settings; the default mask is varied separately in the loop below.
    struct Ajuste {
        QString delimitador;
        bool trim, substituir;
        QChar separador;
    };
    // The two-character and the empty delimiter are here because a builder that assumed a single
    // character would pass the first two rows and fail on these.
    const Ajuste ajustes[] = {{QStringLiteral("|"), false, false, u','},
                              {QStringLiteral("|"), true, false, u'.'},
                              {QStringLiteral("||"), true, true, u','},
                              {QString(), false, false, u','}};
    for (const Ajuste& a : ajustes) {
        for (const QString& padrao : {QStringLiteral("#0.00"), QString()}) {
            TVORaTXTClass t;
            t.Delimitador = a.delimitador;
            t.TrimString = a.trim;
            t.ReplaceDelimitador = a.substituir;
            t.CurMascara = padrao;
            t.SeparadorDecimal = a.separador;
            // Many combinations share the same expectations, so the settings go into the failure
            // message.
            const QString contexto = QStringLiteral("delim '%1' trim %2 subst %3 sep %4 padrão '%5'")
                                         .arg(a.delimitador)
                                         .arg(a.trim)
                                         .arg(a.substituir)
                                         .arg(a.separador)
                                         .arg(padrao);
            // Eight masks, fifteen values and both null flags make 240 cases for each formatter,
            // each tried as a double and as a Currency.
            for (const QString& m : mascaras)
                for (double v : valores)
                    for (bool nulo : {false, true}) {
                        const QString c = contexto + QStringLiteral(" máscara '%1' valor %2 nulo %3").arg(m).arg(v, 0, 'g', 17).arg(nulo);
                        // Up to four places the line reads a double as the four-place amount it
                        // is filed as, so one below 0.0001 is an empty zero there (the formatter
                        // tests the double itself); files have always been written that way.
                        const QString efetiva = m.isEmpty() ? padrao : m;
                        // The difference counts the point and the places after it: #0.0000 gives 7
                        // - 2 = 5 and qualifies, #0.00000 gives 6 and does not. #0 has no point,
                        // so indexOf is -1 and 2 + 1 = 3 qualifies; the size test leaves out # and
                        // the empty mask.
                        const bool ateQuatro = efetiva.size() > 1 && efetiva.size() - efetiva.indexOf(u'.') <= 5;
                        // Example: 0.00001 times 10000 is 0.1, which rounds to 0, so with the null
                        // flag the field is just its delimiter.
                        if (nulo && v != 0 && std::llrint(v * 10000.0) == 0 && ateQuatro)
                            EXPECT_EQ(sped::Linha(t, "R").M(v, nulo, m).texto(), t.LFill(QStringLiteral("R")) + t.Delimitador);
                        else
                            EXPECT_EQ(sped::Linha(t, QStringLiteral("R")).M(v, nulo, m).texto(),
                                      t.LFill(QStringLiteral("R")) + t.LFill(v, 0, 2, nulo, u'0', m))
                                << qPrintable(c);
                        // The raw value counts ten-thousandths: 1.5 is 15000. Both sides then get
                        // the same already rounded amount, so this comparison needs no exception
                        // for tiny values.
                        const Currency cv = Currency::fromRaw(std::llrint(v * 10000.0));
                        EXPECT_EQ(sped::Linha(t, "R").M(cv, nulo, m).texto(),
                                  t.LFill(QStringLiteral("R")) + t.LFill(cv, 0, 2, nulo, u'0', m))
                            << qPrintable(c);
                    }
            // Each text goes through twice, plain and with width 4 and the empty flag, so cutting,
            // padding and trimming are compared together.
            for (const QString& x : textos) {
                EXPECT_EQ(sped::Linha(t, "R").T(x).texto(), t.LFill(QStringLiteral("R")) + t.LFill(x)) << qPrintable(contexto);
                EXPECT_EQ(sped::Linha(t, "R").T(x, 4, true).texto(), t.LFill(QStringLiteral("R")) + t.LFill(x, 4, true))
                    << qPrintable(contexto);
            }
            // Three fields are chained so that an empty text stands between two numbers; a builder
            // that lost or doubled a delimiter there would differ. 12345678 also exceeds width 4.
            for (qint64 n : {qint64(0), qint64(7), qint64(-5), qint64(12345678)})
                EXPECT_EQ(sped::Linha(t, "R").N(n, 4).T(QString()).N(n, 0, true).texto(),
                          t.LFill(QStringLiteral("R")) + t.LFill(n, 4) + t.LFill(QString()) + t.LFill(n, 0, true))
                    << qPrintable(contexto);
            // The year 987 has three digits and so exercises the padding of the year; the null
            // date is tried with the flag on and off.
            for (const QDate& d : {QDate(2026, 11, 5), QDate(987, 3, 1), QDate()})
                EXPECT_EQ(sped::Linha(t, "R").Dt(d).Dt(d, false).texto(),
                          t.LFill(QStringLiteral("R")) + t.LFill(d) + t.LFill(d, QStringLiteral("ddmmyyyy"), false))
                    << qPrintable(contexto);
        }
    }
}

// The batch is written by narrowing plain lines in place; a line with accents or characters
// outside the code page must still come out as the code page writes it, and lines handed over
// by value are kept (trimmed only when they need it).
TEST(TxtFormatador, LoteComAcentosSaiComoAPaginaDeCodigo)
{
    QTemporaryDir dir;
    TVORaTXTClass t;
    t.Delimitador = QStringLiteral("|");
    t.TrimString = true;
    t.NomeArquivo = dir.filePath(QStringLiteral("a.txt"));
    // One line with accents and the euro sign, one plain and long, one with characters the code
    // page lacks and blanks around it, and one short: narrowing in place must cope with the
    // mixture in a single batch.
    const QStringList linhas = {QStringLiteral("|0000|AÇÃO É €"), QStringLiteral("|C170|") + QString(40, u'9'),
                                QStringLiteral("  |X|\u4E2D\U0001F600|  "), QStringLiteral("|Y|ok")};
    QByteArray esperado;
    for (const QString& l : linhas) {
        // Add takes this copy by move, so l stays intact for computing the expected bytes.
        QString copia = l;
        t.Add(std::move(copia));
        esperado += paraAnsi(l.trimmed() + u'|') + "\r\n";
    }
    // All the lines are still in memory here. The closing delimiter is added even though the
    // trimmed line already ends with one, hence the double bar.
    EXPECT_EQ(t.Conteudo.at(2), QStringLiteral("|X|\u4E2D\U0001F600||"));
    t.WriteBuffer();
    QFile f(t.NomeArquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), esperado);
}

// Exact decimals with a comma come out of the line builder as the formatter writes them, for
// random values of every kind: whole and decimal, negative, zero, halves at the last place,
// values with more places than the field, binary noise (0.1 + 0.2), large and tiny ones.
TEST(TxtFormatador, DecimaisDoConstrutorComoOFormatador)
{
    TVORaTXTClass t;
    t.Delimitador = QStringLiteral("|");
    // The seed is fixed, so a failure can be repeated, and it must not be zero: shifts and xors
    // alone would keep a zero state at zero.
    quint64 semente = 0x9E3779B97F4A7C15ull;
    const auto sorteio = [&]() {
        semente ^= semente << 13;
        semente ^= semente >> 7;
        semente ^= semente << 17;
        return semente;
    };
    // Powers of ten used as divisors or factors. Indexing by casas (0 to 6) reaches 1e6; the last
    // three entries come from the remainders by 10.
    static constexpr double escalas[] = {1, 10, 100, 1000, 1e4, 1e5, 1e6, 1e7, 1e9, 1e12};
    for (int i = 0; i < 200000; ++i) {
        // One draw supplies the places, the kind of value and the scale, from different bits, so
        // the three choices do not move together.
        const quint64 a = sorteio();
        const int casas = static_cast<int>(a % 7);
        double v = 0;
        switch ((a >> 3) % 6) {
        case 0: v = static_cast<double>(static_cast<qint64>(sorteio() % 2000001) - 1000000) / escalas[(a >> 8) % 10]; break;
        case 1: v = (static_cast<double>(sorteio() % 200001) - 100000 + 0.5) / escalas[casas]; break; // a half at the last place
        case 2: v = static_cast<double>(sorteio() % 1000) * 0.1 + static_cast<double>(sorteio() % 1000) * 0.01; break;
        // Shifting by 11 leaves 53 bits, the precision of a double; dividing by 2 to the 53rd
        // gives a fraction from 0 up to but not including 1, and subtracting 0.5 centres it on
        // zero.
        case 3: v = (static_cast<double>(sorteio() >> 11) / 9007199254740992.0 - 0.5) * escalas[(a >> 8) % 10]; break;
        case 4: v = static_cast<double>(static_cast<qint64>(sorteio() % 2000000000001ull) - 1000000000000) / escalas[(a >> 8) % 7]; break;
        // Gives about -1e-9, 0 or 1e-9, which all round to zero at up to six places, so a stray
        // minus sign would show.
        default: v = static_cast<double>(sorteio() % 3) * 1e-9 - 1e-9; break;
        }
        // ASSERT stops at the first difference, which keeps one fault from printing up to 200000
        // messages; the value is shown with 17 digits so that it can be reproduced exactly.
        ASSERT_EQ(sped::Linha(t, "X").D(v, casas).texto(), QString(QStringLiteral("|X") + t.DFill(v, casas, false)))
            << "valor " << QString::number(v, 'g', 17).toStdString() << ", casas " << casas;
    }
}

// Lines handed over as characters (AddLinha) end in the file exactly as the same lines given to
// Add: random mixes of both, accents and characters outside the code page, blanks a trim would
// take, empty lines, one- and two-character delimiters, every batch size and the batch-less mode.
TEST(TxtFormatador, LinhaDoConstrutorSaiComoAdd)
{
    QTemporaryDir dir;
    // The blank, tab and empty pieces can make up a whole line, which Add refuses or trims;
    // AddLinha has to treat it alike.
    const QStringList pecas = {QStringLiteral("|C170|1|001||1,50000|"), QStringLiteral("AÇÃO É €"), QStringLiteral("  "),
                               QStringLiteral("\u4E2D\U0001F600"), QStringLiteral("|0,00|-12,35"), QString(300, u'9'),
                               QStringLiteral("\t"), QString()};
    quint32 semente = 12345;
    // The low bits of this generator repeat in short cycles, so they are dropped before taking the
    // remainder.
    const auto sorteio = [&](quint32 n) {
        semente = semente * 1103515245u + 12345u;
        return (semente >> 8) % n;
    };
    for (int rodada = 0; rodada < 200; ++rodada) {
        const int lote = static_cast<int>(sorteio(5)); // 0: written only at the end
        const bool aparar = sorteio(2) == 1;
        const QString delim = sorteio(3) == 0 ? QStringLiteral("~|") : QStringLiteral("|");
        QStringList linhas;
        QList<bool> porCaracteres;
        // Up to 11 lines of up to three pieces; no pieces gives an empty line, and no lines gives
        // an empty run.
        for (quint32 n = sorteio(12); n > 0; --n) {
            QString l;
            for (quint32 k = sorteio(4); k > 0; --k)
                l += pecas.at(static_cast<qsizetype>(sorteio(static_cast<quint32>(pecas.size()))));
            linhas << l;
            // About three lines in four go through AddLinha, so the two ways of adding alternate
            // within the same batch.
            porCaracteres << (sorteio(4) != 0);
        }
        QByteArray arquivos[2];
        // Mode 0 gives every line to Add and is the reference; mode 1 uses the mixture drawn
        // above. Each has its own formatter and file, so nothing carries over.
        for (int modo = 0; modo < 2; ++modo) {
            TVORaTXTClass t;
            t.Delimitador = delim;
            t.TrimString = aparar;
            t.SetLinhasBuffer(lote);
            t.NomeArquivo = dir.filePath(QStringLiteral("r%1-%2.txt").arg(rodada).arg(modo));
            for (qsizetype i = 0; i < linhas.size(); ++i) {
                if (modo == 1 && porCaracteres.at(i))
                    t.AddLinha(linhas.at(i));
                else
                    t.Add(linhas.at(i));
            }
            // Writes what the last batch left over. With a batch size of 0 this is the sole write,
            // and a run without lines must still leave a file that opens.
            t.WriteBuffer();
            QFile f(t.NomeArquivo);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            arquivos[modo] = f.readAll();
        }
        ASSERT_EQ(arquivos[1], arquivos[0]) << "rodada " << rodada << ", lote " << lote;
    }
}

// Fills one company's month, saves it and compares every line, then saves the same object again to
// see what a run leaves behind.
TEST(SpedFiscal, MesDeUmaEmpresaIgualAoArquivoMontadoAMao)
{
    QTemporaryDir dir;
    TVORaSPEDFiscal s;
    QStringList erros;
    s.OnError = [&](const QString& m) { erros << m; };
    s.SetArquivo(dir.filePath(QStringLiteral("efd.txt")));
    // Arquivo gives back the bare name, without the folder passed to SetArquivo.
    EXPECT_EQ(s.Arquivo(), u"efd.txt");
    empresaDoMes(s);
    s.SaveFileTXT();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();

    const QString vazio15 = QString(15, u'|');
    // Each block's closing count includes the opening and closing lines: 0990 says 8 for seven
    // registers and itself.
    QStringList esperado = {
        "|0000|017|0|01112026|30112026|MERCADO TESTE LTDA|11222333000181||PR|1015495185|4106902|||A|1|",
        "|0001|0|",
        "|0005|MERCADO TESTE|80010000|RUA XV|100||CENTRO|4133334444|||",
        "|0100|CONTADOR|12345678909|PR-1||80010000|RUA A|1||CENTRO|||c@x.com|4106902|",
        "|0150|F1|FORNECEDOR|01058|76676436000167|||4106902||RUA B|2||CENTRO|",
        "|0190|UN|UNIDADE|",
        "|0200|001|CAFE|7891234567895||UN|00|09012100||09||18,00|1700100|",
        "|0990|8|",
        "|B001|1|",
        "|B990|2|",
        "|C001|0|",
        "|C100|0|1|F1|55|00|1|123|41190806117473000150550010000586251016759484|05112026|06112026|100,00|1|0,00|0,00|"
        "100,00|0|0,00|0,00|0,00|100,00|18,00|0,00|0,00|0,00|||||",
        QString("|C170|1|001||2,00000|UN|100,00|0,00|0|000|1102||100,00|18,00|18,00|0,00|0,00|0,00||||||")
            + vazio15,
        "|C190|000|1102|18,00|100,00|100,00|18,00|0,00|0,00|0,00|0,00||",
        "|C990|5|",
        "|D001|1|",
        "|D990|2|",
        "|E001|0|",
        "|E100|01112026|30112026|",
        "|E110|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
        "|E990|4|",
        "|G001|1|",
        "|G990|2|",
        "|H001|1|",
        "|H990|2|",
        "|K001|1|",
        "|K990|2|",
        "|1001|0|",
        "|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|",
        "|1990|3|",
        "|9001|0|",
    };
    // These are the 31 lines above, one for each register, so every count is 1.
    for (const char* r : {"0000", "0001", "0005", "0100", "0150", "0190", "0200", "0990", "B001", "B990", "C001", "C100",
                          "C170", "C190", "C990", "D001", "D990", "E001", "E100", "E110", "E990", "G001", "G990", "H001",
                          "H990", "K001", "K990", "1001", "1010", "1990", "9001"})
        esperado << QStringLiteral("|9900|%1|1|").arg(QString::fromLatin1(r));
    // With those 31 and the three for 9900, 9990 and 9999 there are 34 lines of 9900. Block 9 has
    // 9001, the 34, 9990 and 9999, which makes 37; the file has 31 + 34 + 2 = 67.
    esperado << "|9900|9900|34|"
             << "|9900|9990|1|"
             << "|9900|9999|1|"
             << "|9990|37|"
             << "|9999|67|";

    const QStringList linhas = linhasDoArquivo(dir.filePath(QStringLiteral("efd.txt")));
    // Must stop the test on a mismatch, because the loop indexes both lists by the size of one.
    ASSERT_EQ(linhas.size(), esperado.size());
    for (qsizetype k = 0; k < linhas.size(); ++k)
        EXPECT_EQ(linhas[k], esperado[k]) << "linha " << k + 1;
    conferirContagens(linhas);

    // A second run without filling anything: a new file, 0000 with empty dates unless set again.
    s.SaveFileTXT();
    const QStringList segunda = linhasDoArquivo(dir.filePath(QStringLiteral("efd.txt")));
    EXPECT_TRUE(segunda.first().startsWith(u"|0000|017|0|||"));
    // Saving emptied the blocks, so 0001 now carries 1, no data, where the first run had 0.
    EXPECT_EQ(segunda[1], u"|0001|1|");
    conferirContagens(segunda);
}

// Separates what stops a run (missing dates, a child without its parent, empty settings) from what
// is reported through OnError while the file is still written.
TEST(SpedFiscal, ChecagensIniciaisEErros)
{
    QTemporaryDir dir;
    TVORaSPEDFiscal s;
    EXPECT_THROW(s.SaveFileTXT(), EVORaSPEDFiscalException); // no dates
    QStringList erros;
    s.OnError = [&](const QString& m) { erros << m; };
    s.SetArquivo(dir.filePath(QStringLiteral("efd.txt")));
    // The 15th as both start and end breaks the first-day and the last-day rule at once, but equal
    // dates do not trigger the message about their order.
    s.SetDT_INI(QDate(2023, 3, 15));
    s.SetDT_FIN(QDate(2023, 3, 15));
    s.SaveFileTXT();
    const QString tudo = erros.join(u'\n');
    EXPECT_TRUE(tudo.contains(u"primeiro dia do mês"));
    EXPECT_TRUE(tudo.contains(u"último dia do mês"));
    EXPECT_FALSE(tudo.contains(u"deve se maior"));
    // Despite the messages the file is complete and its counts agree.
    conferirContagens(linhasDoArquivo(dir.filePath(QStringLiteral("efd.txt"))));

    // Caught by hand because the message is checked too; FAIL reports the case where nothing is
    // thrown.
    try {
        s.Bloco_0.Registro0205New();
        FAIL();
    } catch (const EVORaSPEDFiscalException& e) {
        EXPECT_EQ(e.mensagem(), u"O registro 0205 deve ser filho do registro 0200, e não existe nenhum 0200 pai!");
    }
    try {
        s.Bloco_H.RegistroH010New();
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), u"O registro H010 deve ser filho do registro H005, e não existe nenhum H005 pai!");
    }
    // An E100 alone is not enough for an E112, whose direct parent is missing.
    s.Bloco_E.RegistroE100New();
    EXPECT_THROW(s.Bloco_E.RegistroE112New(), Erro);
    EXPECT_THROW(s.SetPath(QString()), EVORaSPEDFiscalException);
    EXPECT_THROW(s.SetCurMascara(QString()), EVORaSPEDFiscalException);
}

// Starts from the ordinary month and moves it to December 2016 with an older layout, so fields and
// blocks introduced later must drop out.
TEST(SpedFiscal, RegrasDosBlocos)
{
    QTemporaryDir dir;
    TVORaSPEDFiscal s;
    QStringList erros;
    s.OnError = [&](const QString& m) { erros << m; };
    s.SetArquivo(dir.filePath(QStringLiteral("efd.txt")));
    empresaDoMes(s);
    // Period before block B and before the 0200 CEST field.
    s.SetDT_INI(QDate(2016, 12, 1));
    s.SetDT_FIN(QDate(2016, 12, 31));
    s.Bloco_0.Registro0000.COD_VER = TVORaVersaoLeiauteSPEDFiscal::vlVersao111;
    // A cancelled document without key, and a skipped one.
    TRegistroC100& cancelada = s.Bloco_C.RegistroC100New();
    cancelada.COD_MOD = QStringLiteral("55");
    cancelada.COD_SIT = TVORaCodSit::sdCancelado;
    cancelada.NUM_DOC = QStringLiteral("9");
    cancelada.DT_DOC = QDate(2016, 12, 2);
    TRegistroC100& pulada = s.Bloco_C.RegistroC100New();
    pulada.NUM_DOC = QStringLiteral("PULAR");
    // The check runs for each C100 and a true abortar leaves that record out; assigning the
    // comparison also sets false for the others.
    s.Bloco_C.OnCheckRegistroC100 = [](const TRegistroC100& r, bool& abortar) { abortar = r.NUM_DOC == u"PULAR"; };
    // Inventory with two layouts' rules.
    s.Bloco_H.RegistroH001New().IND_MOV = TVORaIndMov::imComDados;
    // Parents come before children: H010 attaches to an existing H005, and H020 follows its item.
    TRegistroH005& h5 = s.Bloco_H.RegistroH005New();
    h5.DT_INV = QDate(2016, 12, 31);
    h5.VL_INV = dec("10");
    TRegistroH010& h10 = s.Bloco_H.RegistroH010New();
    h10.COD_ITEM = QStringLiteral("001");
    h10.QTD = 2.5;
    h10.VL_ITEM = dec("1234.5");
    s.Bloco_H.RegistroH020New().CST_ICMS = QStringLiteral("000");
    s.SaveFileTXT();

    const QStringList linhas = linhasDoArquivo(dir.filePath(QStringLiteral("efd.txt")));
    conferirContagens(linhas);
    EXPECT_FALSE(linhas.join(u'\n').contains(u"|B001|"));
    const QString l0200 = *std::find_if(linhas.begin(), linhas.end(), [](const QString& l) { return l.startsWith(u"|0200|"); });
    // Bars stand at both ends, so 13 of them enclose 12 fields counting the code itself; a line
    // with CEST has 14.
    EXPECT_EQ(l0200.count(u'|'), 13); // 12 fields after the code, no CEST
    const QString lCanc = *std::find_if(linhas.begin(), linhas.end(), [](const QString& l) { return l.startsWith(u"|C100|0|0||55|02|"); });
    // The date was set on the record, yet the cancelled document is written without it.
    EXPECT_TRUE(lCanc.contains(u"|9|||||")); // dates and payment indicator empty
    EXPECT_FALSE(linhas.join(u'\n').contains(u"PULAR"));
    // The message still shows the date, since it describes the record and not the written line.
    EXPECT_TRUE(erros.join(u'\n').contains(u"(C-C100) Nota: 9\r\n         Série: \r\n         Emitida no dia: 02/12/2016"));
    const QString lC170 = *std::find_if(linhas.begin(), linhas.end(), [](const QString& l) { return l.startsWith(u"|C170|"); });
    EXPECT_EQ(lC170.count(u'|') - 1, 37); // layout 012: no VL_ABAT_NT
    EXPECT_TRUE(linhas.contains(u"|H005|31122016|10,00|01|"));
    // Places differ by field: the quantity 2.5 gets three, the unit value six and the item total
    // two.
    EXPECT_TRUE(linhas.contains(u"|H010|001||2,500|0,000000|1234,50|0||||0,00|"));
    EXPECT_TRUE(linhas.contains(u"|H020|000|0,00|0,00|"));
}

// Tries the write events, which receive the line by reference and may change it, and the searches
// over records already filled in.
TEST(SpedFiscal, EventosDeEscritaEBuscas)
{
    QTemporaryDir dir;
    TVORaSPEDFiscal s;
    s.SetArquivo(dir.filePath(QStringLiteral("efd.txt")));
    empresaDoMes(s);
    // Text put in l goes out as a line of its own just before the 0200, closed with the delimiter
    // like any other.
    s.Bloco_0.OnBeforeWriteRegistro0200 = [](QString& l) { l = QStringLiteral("|EXTRA"); };
    s.Bloco_0.OnWriteRegistro0200 = [](QString& l) { l.replace(QStringLiteral("CAFE"), QStringLiteral("CAFÉ")); };
    s.Bloco_C.OnWriteRegistroC170 = [](QString& l) { l.clear(); }; // emptied: not written, still counted
    // The participant is found by its CNPJ as well as by its code.
    EXPECT_TRUE(LocalizaRegistro(s.Bloco_0.Registro0001.Registro0150, QStringLiteral("76676436000167")));
    EXPECT_TRUE(LocalizaRegistro(s.Bloco_0.Registro0001.Registro0150, QStringLiteral("F1")));
    EXPECT_FALSE(LocalizaRegistro(s.Bloco_0.Registro0001.Registro0200, QStringLiteral("002")));
    s.Bloco_0.Registro0450New().COD_INF = QStringLiteral("X");
    // With the third argument the search returns text: 1 for the single 0450 just added, empty
    // when the list has no match.
    EXPECT_EQ(LocalizaRegistro(s.Bloco_0.Registro0001.Registro0450, QStringLiteral("X"), false), u"1");
    EXPECT_TRUE(LocalizaRegistro(s.Bloco_0.Registro0001.Registro0460, QStringLiteral("X"), false).isEmpty());
    s.SaveFileTXT();
    QFile f(dir.filePath(QStringLiteral("efd.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    EXPECT_TRUE(b.contains("|EXTRA|\r\n|0200|001|CAF\xC9|")); // the single-byte code page
    // The newline matters: the count line |9900|C170|1| also contains |C170|, and only the start
    // of a line marks the register itself.
    EXPECT_FALSE(b.contains("\n|C170|"));
    EXPECT_TRUE(b.contains("|9900|C170|1|"));
}
