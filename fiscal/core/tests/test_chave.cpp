// Access key: building, check digit, validation, formatting, taking apart; state codes.
#include "testsupport/fontes.h"
#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/estados.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

using namespace quorel;

// Readable failure messages (internal linkage, found through the argument's namespace).
[[maybe_unused]] static void PrintTo(const QString& texto, std::ostream* saida)
{
    *saida << '"' << texto.toStdString() << '"';
}

namespace {

// The folder that the fixture paths below are appended to, for the XML documents as well as the
// table of states.
QString pastaShared()
{
    return caminhoFonte();
}

// A key of a real authorised NF-e, and the fields it was built from.
const QString ChaveReal = QStringLiteral("35180834128745000152550010000474281920007498");

// Tells whether an 8-digit code is one digit repeated or a rising run. It is written apart from
// ValidarCodigoDFe so that the drawn codes are not judged by the code under test. The number is
// padded first, so 1234567 is judged as 01234567.
bool codigoProibido8(int codigo)
{
    const QString texto = QString::number(codigo).rightJustified(8, QLatin1Char('0'));
    bool repetido = true;
    bool sequencia = true;
    // Both flags start true and one pair of neighbours that breaks the pattern clears them for
    // good. The run wraps from 9 to 0, so 90123456 is still a run: after 9 comes (9 + 1) % 10 = 0.
    // Falling runs do not count.
    for (int i = 1; i < texto.size(); ++i) {
        const int anterior = texto[i - 1].unicode() - '0';
        const int atual = texto[i].unicode() - '0';
        repetido = repetido && atual == anterior;
        sequencia = sequencia && atual == (anterior + 1) % 10;
    }
    return repetido || sequencia;
}

// The identifier of the document's information group and the fields of its identification
// (ide) and issuer (emit) groups.
struct Identificacao {
    // The Id attribute as written, with its letters in front, such as "NFe" and the 44 digits.
    // Empty when the XML has no such group, which is how the caller recognises a reply.
    QString id;
    // Text of the fields by tag name. The first occurrence of a tag is kept, and the issuer's CNPJ
    // is stored next to the fields of ide.
    std::map<QString, QString> campos;
};

// Reads the XML in one pass, keeping the names of the open elements in a stack so that a field is
// recognised by its parent and not by its name alone. It expects at most one document per XML,
// since fields of a second one would be ignored or mixed in.
Identificacao lerIdentificacao(const QString& xml)
{
    Identificacao resultado;
    QXmlStreamReader leitor(xml);
    QStringList pilha;
    // atEnd is also true after a parsing error, so a malformed file ends the loop and returns what
    // had been read up to there.
    while (!leitor.atEnd()) {
        const auto token = leitor.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // Matches the append at the bottom of the loop. An element enters the stack only if
            // its end will be seen here, otherwise the parents would be wrong from then on.
            pilha.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QString tag = leitor.name().toString();
        const QString pai = pilha.isEmpty() ? QString() : pilha.last();
        if ((tag == QLatin1String("infNFe") || tag == QLatin1String("infCte") || tag == QLatin1String("infMDFe"))
            && resultado.id.isEmpty()) {
            resultado.id = leitor.attributes().value(QLatin1String("Id")).toString();
        } else if ((pai == QLatin1String("ide") || (pai == QLatin1String("emit") && tag == QLatin1String("CNPJ")))
                   && !resultado.campos.count(tag)) {
            // Reads up to and including the end tag. A field of ide that is itself a group is thus
            // consumed whole, and the tags inside it are not taken for fields of the document.
            resultado.campos[tag] = leitor.readElementText(QXmlStreamReader::SkipChildElements);
            continue; // the end element was consumed
        }
        pilha.append(tag);
    }
    return resultado;
}

} // namespace

// The first key splits as 35, 1808, 34128745000152, 55, 001, 000047428, 1, 92000749 and the check
// digit 8: state, year and month, issuer, model, series, number, kind of issue and code. The day
// is not part of it, nor is the time when a QDateTime is given.
TEST(ChaveAcesso, BuildsTheKeyOfARealDocumentFromItsFields)
{
    EXPECT_EQ(GerarChaveAcesso(35, QDate(2018, 8, 7), QStringLiteral("34.128.745/0001-52"), 1, 47428, 1, 92000749, 55),
              ChaveReal);
    // Other models and series of real documents.
    EXPECT_EQ(GerarChaveAcesso(42, QDateTime(QDate(2021, 7, 22), QTime(15, 5, 23)), QStringLiteral("75277525000178"), 3,
                               26663, 1, 76288549, 55),
              QStringLiteral("42210775277525000178550030000266631762885493"));
    // The code 43755 is shorter than its field and comes out as 00043755, just before the final 8.
    EXPECT_EQ(GerarChaveAcesso(41, QDate(2019, 8, 16), QStringLiteral("76676436000167"), 1, 50000, 1, 43755, 58),
              QStringLiteral("41190876676436000167580010000500001000437558"));
}

TEST(ChaveAcesso, FieldsArePaddedCutAndPlacedAsTheLayoutSays)
{
    // A CPF issuer: three zeros and the 11 digits; December 2024 gives 2412.
    const QString chave = GerarChaveAcesso(43, QDate(2024, 12, 31), QStringLiteral("123.456.789-09"), 920, 7, 1, 5, 55);
    // The slices below count from fixed offsets, so a key of another length would make them all
    // meaningless.
    ASSERT_EQ(chave.size(), 44);
    EXPECT_EQ(chave.mid(0, 2), QStringLiteral("43"));
    EXPECT_EQ(chave.mid(2, 4), QStringLiteral("2412"));
    EXPECT_EQ(chave.mid(6, 14), QStringLiteral("00012345678909"));
    EXPECT_EQ(chave.mid(20, 2), QStringLiteral("55"));
    EXPECT_EQ(chave.mid(22, 3), QStringLiteral("920"));
    EXPECT_EQ(chave.mid(25, 9), QStringLiteral("000000007"));
    EXPECT_EQ(chave.mid(34, 1), QStringLiteral("1"));
    EXPECT_EQ(chave.mid(35, 8), QStringLiteral("00000005"));
    // The key validates with a CPF in the issuer field because its series is 920. The same issuer
    // under series 1 is refused, as a later test shows.
    EXPECT_TRUE(ValidarChave(chave)) << qPrintable(chave);

    // Values wider than their field are cut to their first digits.
    const QString cortada = GerarChaveAcesso(353, QDate(2024, 1, 2), QStringLiteral("341287450001529"), 1234, 1234567890,
                                             12, 123456789, 555);
    // The excess is dropped on the right: 353 gives 35, series 1234 gives 123 and kind 12 gives 1.
    // An oversized value therefore does not push the next fields out of place, but it does turn
    // into another value without an error.
    EXPECT_EQ(cortada.mid(0, 2), QStringLiteral("35"));
    EXPECT_EQ(cortada.mid(6, 14), QStringLiteral("34128745000152"));
    EXPECT_EQ(cortada.mid(20, 2), QStringLiteral("55"));
    EXPECT_EQ(cortada.mid(22, 3), QStringLiteral("123"));
    EXPECT_EQ(cortada.mid(25, 9), QStringLiteral("123456789"));
    EXPECT_EQ(cortada.mid(34, 1), QStringLiteral("1"));
    EXPECT_EQ(cortada.mid(35, 8), QStringLiteral("12345678"));

    // The authorising-site variant: its digit at 36 and a 7-digit code.
    const QString comSite = GerarChaveAcesso(35, QDate(2024, 5, 1), QStringLiteral("34128745000152"), 1, 10, 1, 1234567, 55, 3);
    // The site digit and the code share the usual eight positions: 3 and 1234567 give 31234567.
    // The key keeps its 44 digits.
    EXPECT_EQ(comSite.mid(35, 8), QStringLiteral("31234567"));
    EXPECT_TRUE(ValidarChave(comSite));

    // A code of -2 or less is written as zeros, without drawing one.
    const QString zerada = GerarChaveAcesso(35, QDate(2024, 5, 1), QStringLiteral("34128745000152"), 1, 10, 1, -5, 55);
    EXPECT_EQ(zerada.mid(35, 8), QStringLiteral("00000000"));
}

// Both -1 and 0 ask for a drawn code. As the result is random, each is tried 300 times, and an
// ASSERT stops at the first bad code and prints it.
TEST(ChaveAcesso, DrawnCodesAreNeverTheNumberNorARepeatedDigitNorARun)
{
    for (const int pedido : {-1, 0}) {
        for (int i = 0; i < 300; ++i) {
            // Eight digits long, like the code, so that the two could be equal. With a short
            // number a coincidence would be much rarer and the check for it weaker.
            const int numero = 10000000 + i;
            const QString chave = GerarChaveAcesso(35, QDate(2024, 5, 1), QStringLiteral("34128745000152"), 1, numero, 1, pedido, 55);
            // The code is read back from the finished key, where it starts at offset 35; toInt
            // drops the leading zeros, which codigoProibido8 puts back.
            const int codigo = chave.mid(35, 8).toInt();
            ASSERT_NE(codigo, numero);
            ASSERT_FALSE(codigoProibido8(codigo)) << codigo;
            ASSERT_TRUE(ValidarChave(chave)) << qPrintable(chave);
        }
    }
    // Only the draw is random: a document number that is itself a valid code is skipped.
    for (int i = 0; i < 300; ++i)
        ASSERT_NE(GerarCodigoDFe(5, 1), 5);
}

// A code is refused when it equals the document number, or when at the given width it is a
// repeated digit or a rising run. The document number is 1 in the rows that do not test equality.
TEST(ChaveAcesso, ForbiddenNumericCodes)
{
    struct Caso {
        // digitos is the width the code is padded to before it is judged, and it can change the
        // answer: 123456 is refused at 7 digits, as 0123456, and accepted at 8, as 00123456.
        int codigo, numero, digitos;
        bool valido;
    };
    const Caso casos[] = {
        {0, 1, 8, false},
        {11111111, 1, 8, false},
        {99999999, 1, 8, false},
        {12345678, 1, 8, false},
        {90123456, 1, 8, false},
        {1234567, 1, 8, false}, // 01234567
        {123456, 1, 7, false},
        {7777777, 1, 7, false},
        {9012345, 1, 7, false},
        {4242, 4242, 8, false},
        {4242, 4243, 8, true},
        {12345679, 1, 8, true},
        {1234567, 1, 7, false},
        {123456, 1, 8, true},
        {11111111, 1, 7, true},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ValidarCodigoDFe(c.codigo, c.numero, c.digitos), c.valido)
            << c.codigo << " / " << c.numero << " / " << c.digitos;
}

// The weights run 2 to 9 from the right and start again. For the first 43 digits of ChaveReal the
// sum is 740, the remainder by 11 is 3, and 11 - 3 gives the 8 that ends the key. Remainders 0 and
// 1 both give the digit 0.
TEST(ChaveAcesso, CheckDigitIsModulus11WithWeights2To9)
{
    struct Caso {
        QString texto;
        int digito;
        // Expected return value: true when the text has exactly 43 digits once blanks are gone. It
        // says nothing about the digit, which is still worked out for the row with 44.
        bool completo;
    };
    const QString zeros38 = QString(38, QLatin1Char('0'));
    const Caso casos[] = {
        {ChaveReal.left(43), 8, true},
        {QString(42, QLatin1Char('0')) + QLatin1String("1"), 9, true}, // sum 2, remainder 2
        {QString(41, QLatin1Char('0')) + QLatin1String("31"), 0, true}, // 3*3 + 1*2 = 11, remainder 0
        {zeros38 + QLatin1String("20000"), 0, true}, // 2*6 = 12, remainder 1
        {ChaveReal, 8, false}, // 44 digits: first 43 still counted
        {ChaveReal.left(42), 0, false}, // too short
        {FormatarChaveAcesso(ChaveReal.left(43)), 8, true}, // blanks are ignored
    };
    for (const Caso& c : casos) {
        // Starts at a value that no check digit can have, so the row that is too short proves that
        // the function writes 0 and does not leave the variable alone.
        int digito = -1;
        EXPECT_EQ(GerarDigito(digito, c.texto), c.completo) << qPrintable(c.texto);
        EXPECT_EQ(digito, c.digito) << qPrintable(c.texto);
    }
}

TEST(ChaveAcesso, ValidationCatchesEveryChangedDigit)
{
    ASSERT_TRUE(ValidarChave(ChaveReal));
    // Raises one digit at a time by one, with 9 going to 0. No weight from 2 to 9 shares a factor
    // with 11, so a single change always moves the remainder away from 3, and the digit 8 no
    // longer fits. At the last position the 8 itself becomes 9.
    for (int i = 0; i < 44; ++i) {
        QString alterada = ChaveReal;
        alterada[i] = QChar('0' + (ChaveReal[i].unicode() - '0' + 1) % 10);
        EXPECT_FALSE(ValidarChave(alterada)) << "digit " << i + 1 << ": " << qPrintable(alterada);
    }
}

TEST(ChaveAcesso, ValidationRulesBeyondTheCheckDigit)
{
    // Punctuation, blanks and the element prefix do not matter.
    EXPECT_TRUE(ValidarChave(FormatarChaveAcesso(ChaveReal)));
    EXPECT_TRUE(ValidarChave(QLatin1String("NFe") + ChaveReal));
    // One digit short and, in the next line, one too many: the length must be exactly 44 after the
    // marks are dropped.
    EXPECT_FALSE(ValidarChave(ChaveReal.left(43)));
    EXPECT_FALSE(ValidarChave(ChaveReal + QLatin1Char('1')));
    EXPECT_FALSE(ValidarChave(QString()));

    // The month and issuer shared by the keys below. GerarChaveAcesso works out a correct check
    // digit even for bad fields, so each refusal comes from the one field that was changed.
    const QDate maio(2024, 5, 1);
    const QString cnpj = QStringLiteral("34128745000152");
    // Keys whose check digit is right but whose content is not.
    EXPECT_FALSE(ValidarChave(GerarChaveAcesso(99, maio, cnpj, 1, 1, 1, 10, 55))) << "state code";
    EXPECT_TRUE(ValidarChave(GerarChaveAcesso(91, maio, cnpj, 1, 1, 1, 10, 55))) << "national code";
    EXPECT_FALSE(ValidarChave(GerarChaveAcesso(35, maio, QStringLiteral("34128745000153"), 1, 1, 1, 10, 55)))
        << "CNPJ digits";
    // Fourteen zeros satisfy the sums of the CNPJ check digits, since both come to 0, so this
    // value has to be refused by a rule of its own.
    EXPECT_FALSE(ValidarChave(GerarChaveAcesso(35, maio, QStringLiteral("00000000000000"), 1, 1, 1, 10, 55)))
        << "empty CNPJ";
    // A CPF issuer is checked as a CPF when the series says so, as a CNPJ otherwise.
    EXPECT_TRUE(ValidarChave(GerarChaveAcesso(35, maio, QStringLiteral("12345678909"), 920, 1, 1, 10, 55)));
    // Read as a CNPJ, 00012345678909 has a first weighted sum of 202 and a remainder of 4, so its
    // first check digit would have to be 7 and not 0.
    EXPECT_FALSE(ValidarChave(GerarChaveAcesso(35, maio, QStringLiteral("12345678909"), 1, 1, 1, 10, 55)));
    EXPECT_FALSE(ValidarChave(GerarChaveAcesso(35, maio, QStringLiteral("12345678900"), 920, 1, 1, 10, 55)));
    // A negative number keeps its sign inside the field; such a key is not valid.
    const QString negativa = GerarChaveAcesso(35, maio, cnpj, 1, -5, 1, 10, 55);
    // The sign is placed after the padding: seven zeros, then "-5", fill the nine positions. The
    // key therefore has the right length but not 44 digits.
    EXPECT_EQ(negativa.mid(25, 9), QStringLiteral("0000000-5"));
    EXPECT_FALSE(ValidarChave(negativa));

    // Month check.
    QString mes13 = ChaveReal;
    // The month stands at offset 4, after the state and the two digits of the year.
    mes13.replace(4, 2, QStringLiteral("13"));
    int digito = 0;
    // The check digit is worked out again for the altered text, so the key can be refused for its
    // month and for nothing else.
    GerarDigito(digito, mes13.left(43));
    mes13[43] = QChar('0' + digito);
    EXPECT_FALSE(ValidarChave(mes13));
    // Two digits of year, which may be 00, and a month from 01 to 12. Three characters or a sign
    // among the digits are refused as well.
    EXPECT_TRUE(ValidarAAMM(QStringLiteral("2412")));
    EXPECT_TRUE(ValidarAAMM(QStringLiteral("0001")));
    EXPECT_FALSE(ValidarAAMM(QStringLiteral("2400")));
    EXPECT_FALSE(ValidarAAMM(QStringLiteral("2413")));
    EXPECT_FALSE(ValidarAAMM(QStringLiteral("241")));
    EXPECT_FALSE(ValidarAAMM(QStringLiteral("24-1")));
}

TEST(ChaveAcesso, Formatting)
{
    // Groups of four from the left, 11 of them for a full key. A digit left over makes a shorter
    // last group, and no blank is added at the end.
    EXPECT_EQ(FormatarChaveAcesso(ChaveReal),
              QStringLiteral("3518 0834 1287 4500 0152 5500 1000 0474 2819 2000 7498"));
    EXPECT_EQ(FormatarChaveAcesso(ChaveReal + QLatin1Char('5')),
              QStringLiteral("3518 0834 1287 4500 0152 5500 1000 0474 2819 2000 7498 5"));
    // Formatting first keeps just the digits, so letters and hyphens go. It does not check the
    // length: eight digits come out as two groups.
    EXPECT_EQ(FormatarChaveAcesso(QStringLiteral("NFe 3518-0834")), QStringLiteral("3518 0834"));
    EXPECT_EQ(FormatarChaveAcesso(QString()), QString());

    // The number is padded to nine digits and split in threes: 47428 becomes 000047428 and then
    // 000.047.428. With ten digits the last one is lost, and an empty text reads as zero.
    EXPECT_EQ(FormatarNumeroDocumentoFiscal(QStringLiteral("47428")), QStringLiteral("000.047.428"));
    EXPECT_EQ(FormatarNumeroDocumentoFiscal(QStringLiteral("  12 ")), QStringLiteral("000.000.012"));
    EXPECT_EQ(FormatarNumeroDocumentoFiscal(QStringLiteral("1234567890")), QStringLiteral("123.456.789"));
    EXPECT_EQ(FormatarNumeroDocumentoFiscal(QString()), QStringLiteral("000.000.000"));
}

// The model decides how the rest of a key is laid out, so the same positions are read differently
// for NF-e, CF-e and model 66. The functions read the positions without asking whether the key is
// valid.
TEST(ChaveAcesso, TakingKeysApartByModel)
{
    // NF-e.
    EXPECT_EQ(ExtrairUFChaveAcesso(ChaveReal), 35);
    EXPECT_EQ(ExtrairModeloChaveAcesso(ChaveReal), QStringLiteral("55"));
    EXPECT_EQ(ExtrairSerieChaveAcesso(ChaveReal), 1);
    EXPECT_EQ(ExtrairNumeroChaveAcesso(ChaveReal), 47428);
    EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(ChaveReal), 1);
    EXPECT_EQ(ExtrairCodigoChaveAcesso(ChaveReal), 92000749);
    EXPECT_EQ(ExtrairDigitoChaveAcesso(ChaveReal), 8);
    EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(ChaveReal), QStringLiteral("34128745000152"));
    // The same key formatted or prefixed reads the same.
    const QString formatada = QLatin1String("NFe ") + FormatarChaveAcesso(ChaveReal);
    EXPECT_EQ(ExtrairModeloChaveAcesso(formatada), QStringLiteral("55"));
    EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(formatada), QStringLiteral("34128745000152"));
    EXPECT_EQ(ExtrairCodigoChaveAcesso(formatada), 92000749);

    // CF-e: SAT serial number as series, 6-digit number and code, no kind of issue.
    const QString cfe = QStringLiteral("3524013412874500015259900001234000123654321") + QLatin1Char('0');
    // After the model, 59, come 900001234, 000123, 654321 and a last 0: nine digits for the series
    // and six each for the number and the code. The 0 just completes the 44 positions, since the
    // key is not validated here.
    EXPECT_EQ(ExtrairModeloChaveAcesso(cfe), QStringLiteral("59"));
    EXPECT_EQ(ExtrairSerieChaveAcesso(cfe), 900001234);
    EXPECT_EQ(ExtrairNumeroChaveAcesso(cfe), 123);
    EXPECT_EQ(ExtrairCodigoChaveAcesso(cfe), 654321);
    EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(cfe), 0);
    EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(cfe), QStringLiteral("34128745000152"));

    // Model 66 carries a 7-digit code after the site digit.
    const QString m66 = GerarChaveAcesso(35, QDate(2024, 5, 1), QStringLiteral("34128745000152"), 1, 10, 1, 1234567, 66, 2);
    // The eight positions hold 21234567: the 2 is the site and is left out of the code.
    EXPECT_EQ(ExtrairCodigoChaveAcesso(m66), 1234567);

    // Issuers with a CPF, by model, kind of issue and series.
    const QString cpf = QStringLiteral("12345678909");
    // Builds a key for the same CPF with the given model, series, kind of issue and number, and
    // reads the issuer back. The result has 11 digits when the rules take it for a CPF, and 14
    // with the leading zeros otherwise.
    auto emitente = [&](int modelo, int serie, int tpEmis, int numero = 10) {
        return ExtrairCNPJCPFChaveAcesso(
            GerarChaveAcesso(35, QDate(2024, 5, 1), cpf, serie, numero, tpEmis, 10, modelo));
    };
    // For kind of issue 1, models 55 and 65 accept series 920 to 969 as those of a CPF issuer; 909
    // and 970 lie outside that range.
    EXPECT_EQ(emitente(55, 920, 1), cpf);
    EXPECT_EQ(emitente(65, 969, 1), cpf);
    EXPECT_EQ(emitente(55, 970, 1), QStringLiteral("000") + cpf);
    EXPECT_EQ(emitente(55, 909, 1), QStringLiteral("000") + cpf);
    // With kind of issue 3 the series no longer decides for model 55. The number 20000 fills its
    // field as 000020000, and its fifth digit, the 30th character of the key, is 2. With 10000
    // that character is 1, and even series 920 does not make it a CPF.
    EXPECT_EQ(emitente(55, 1, 3, 20000), cpf); // character 30 is 2
    EXPECT_EQ(emitente(55, 920, 3, 10000), QStringLiteral("000") + cpf);
    // Model 57 goes by the kind of issue and not by the series, while model 58, in the lines after
    // it, goes by the series: 920 is taken for a CPF and 910 is not.
    EXPECT_EQ(emitente(57, 1, 3), cpf);
    EXPECT_EQ(emitente(57, 920, 1), QStringLiteral("000") + cpf);
    EXPECT_EQ(emitente(58, 920, 1), cpf);
    EXPECT_EQ(emitente(58, 910, 1), QStringLiteral("000") + cpf);

    // Too short: missing fields read as 0 or empty.
    EXPECT_EQ(ExtrairCodigoChaveAcesso(QStringLiteral("3518")), 0);
    EXPECT_EQ(ExtrairModeloChaveAcesso(QStringLiteral("3518")), QString());
}

// Marks around and between the digits (upper-case prefixes, punctuation, blanks) are dropped: the key
// reads as its digits alone, and a key of digits alone reads as itself.
TEST(ChaveAcesso, MarksAroundTheDigitsAreDropped)
{
    const QString marcadas[] = {
        ChaveReal,
        QLatin1String("NFE") + ChaveReal,
        QLatin1String("ID:") + ChaveReal,
        QLatin1String("CFE=") + ChaveReal + QLatin1String(";"),
        QLatin1String("NFe ") + FormatarChaveAcesso(ChaveReal),
        QStringLiteral("3518.0834.1287.4500.0152.5500.1000.0474.2819.2000.7498"),
        QStringLiteral("3518/0834-1287@4500<0152>5500?1000[0474]2819\\2000^7498"),
    };
    // Both sides are formatted before they are compared, so equality means that the same digits
    // were kept in the same order. The fields are read too, because each function has to drop the
    // marks by itself.
    for (const QString& chave : marcadas) {
        EXPECT_TRUE(ValidarChave(chave)) << chave.toStdString();
        EXPECT_EQ(FormatarChaveAcesso(chave), FormatarChaveAcesso(ChaveReal)) << chave.toStdString();
        EXPECT_EQ(ExtrairCodigoChaveAcesso(chave), 92000749) << chave.toStdString();
        EXPECT_EQ(ExtrairDigitoChaveAcesso(chave), 8) << chave.toStdString();
        EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(chave), QStringLiteral("34128745000152")) << chave.toStdString();
    }
}

// Real documents and replies: every key they carry validates (or not, for the two samples
// whose check digit is wrong) and its fields agree with the document's own fields.
TEST(ChaveAcesso, KeysOfRealDocuments)
{
    // What a key from the fixtures must give. digito is the digit written in the key, not the one
    // its other digits call for, and the two differ in the rows where valida is false.
    struct Esperado {
        bool valida;
        int uf;
        const char* cnpj;
        const char* modelo;
        int serie, numero, tpEmis, codigo, digito;
    };
    const std::map<QString, Esperado> esperados = {
        {QStringLiteral("35180834128745000152550010000474281920007498"), {true, 35, "34128745000152", "55", 1, 47428, 1, 92000749, 8}},
        {QStringLiteral("35170358716523000119550010000000301000000300"), {true, 35, "58716523000119", "55", 1, 30, 1, 30, 0}},
        {QStringLiteral("42210775277525000178550030000266631762885493"), {true, 42, "75277525000178", "55", 3, 26663, 1, 76288549, 3}},
        {QStringLiteral("41190806117473000150550010000586251016759484"), {true, 41, "06117473000150", "55", 1, 58625, 1, 1675948, 4}},
        {QStringLiteral("35200159594315000157550010000000012062777161"), {true, 35, "59594315000157", "55", 1, 1, 2, 6277716, 1}},
        {QStringLiteral("35110310290739000139550010000000011051128041"), {true, 35, "10290739000139", "55", 1, 1, 1, 5112804, 1}},
        {QStringLiteral("41190876676436000167580010000500001000437558"), {true, 41, "76676436000167", "58", 1, 50000, 1, 43755, 8}},
        // Sample documents whose check digit does not match their 43 digits.
        {QStringLiteral("43211105730928000145650010000002401717268120"), {false, 43, "05730928000145", "65", 1, 240, 1, 71726812, 0}},
        {QStringLiteral("43120178408960000182570010000000041000000047"), {false, 43, "78408960000182", "57", 1, 4, 1, 4, 7}},
    };

    const QDir pasta(pastaShared() + QStringLiteral("/fixtures/xml"));
    // Without the folder the loops below would find no file and report missing keys, hiding the
    // real cause.
    ASSERT_TRUE(pasta.exists()) << qPrintable(pasta.path());
    // Takes 44 digits after an Id attribute, with or without the document prefix, or inside a
    // chNFe, chCTe or chMDFe element. The look-ahead refuses a longer run of digits, which would
    // otherwise be cut into a false key.
    const QRegularExpression padrao(QStringLiteral(R"((?:Id="(?:NFe|CTe|MDFe)?|<ch(?:NFe|CTe|MDFe)>)(\d{44})(?!\d))"));

    std::map<QString, int> encontradas;
    int documentos = 0;
    for (const QString& sub : {QStringLiteral("nfe"), QStringLiteral("cte"), QStringLiteral("mdfe")}) {
        const QDir dir(pasta.filePath(sub));
        for (const QString& nome : dir.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
            QFile arquivo(dir.filePath(nome));
            ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
            const QString xml = QString::fromUtf8(arquivo.readAll());
            // Searches the raw text and not the parsed document, so the keys that replies carry
            // and those of other documents mentioned in it are collected as well.
            auto it = padrao.globalMatch(xml);
            while (it.hasNext())
                ++encontradas[it.next().captured(1)];

            // The key of a document agrees with its identification fields.
            const Identificacao ident = lerIdentificacao(xml);
            // No identification group, as in a reply: its keys have been collected above, but
            // there are no fields to compare them with.
            if (ident.id.isEmpty())
                continue;
            // A copy that can be changed, because operator[] on a map inserts an empty text for a
            // tag that is absent. A missing field then compares as 0 or empty and shows as a
            // failed expectation.
            std::map<QString, QString> campos = ident.campos;
            const QString id = ident.id;
            SCOPED_TRACE(qPrintable(nome));
            ++documentos;
            const QString chave = QString(id).remove(QRegularExpression(QStringLiteral("^[A-Za-z]+")));
            // The tag of the number depends on the kind of document. Exactly the first one present
            // is used, and nMDF is the fallback; the tag of the code is chosen in the same way
            // below.
            const QString numeroTag = campos.count(QStringLiteral("nNF")) ? QStringLiteral("nNF")
                : campos.count(QStringLiteral("nCT"))                     ? QStringLiteral("nCT")
                                                                          : QStringLiteral("nMDF");
            const QString codigoTag = campos.count(QStringLiteral("cNF")) ? QStringLiteral("cNF")
                : campos.count(QStringLiteral("cCT"))                     ? QStringLiteral("cCT")
                                                                          : QStringLiteral("cMDF");
            EXPECT_EQ(ExtrairUFChaveAcesso(chave), campos[QStringLiteral("cUF")].toInt());
            EXPECT_EQ(ExtrairModeloChaveAcesso(chave), campos[QStringLiteral("mod")]);
            EXPECT_EQ(ExtrairSerieChaveAcesso(chave), campos[QStringLiteral("serie")].toInt());
            EXPECT_EQ(ExtrairNumeroChaveAcesso(chave), campos[numeroTag].toInt());
            // Compared as numbers, so the leading zeros of the field do not matter: 01675948 in
            // the key agrees with 1675948.
            EXPECT_EQ(ExtrairCodigoChaveAcesso(chave), campos[codigoTag].toInt());
            EXPECT_EQ(ExtrairDigitoChaveAcesso(chave), campos[QStringLiteral("cDV")].toInt());
            EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(chave), campos[QStringLiteral("CNPJ")]);
        }
    }

    EXPECT_EQ(documentos, 7) << "documents whose key was compared with their fields";
    // The sizes are equal and, in the loop below, each expected key is found, so together they
    // prove that the fixtures hold no key outside the table. A new fixture needs a row here and
    // perhaps a new count of documents above.
    ASSERT_EQ(encontradas.size(), esperados.size());
    for (const auto& [chave, e] : esperados) {
        SCOPED_TRACE(qPrintable(chave));
        EXPECT_TRUE(encontradas.count(chave)) << "key not found in the fixtures";
        EXPECT_EQ(ValidarChave(chave), e.valida);
        int digito = 0;
        EXPECT_TRUE(GerarDigito(digito, chave.left(43)));
        // Ties the two functions together: the computed digit matches the written one exactly for
        // the keys that validate. The two refused samples therefore fail by their check digit,
        // while their fields are still read correctly.
        EXPECT_EQ(digito == e.digito, e.valida);
        EXPECT_EQ(ExtrairUFChaveAcesso(chave), e.uf);
        EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(chave), QLatin1String(e.cnpj));
        EXPECT_EQ(ExtrairModeloChaveAcesso(chave), QLatin1String(e.modelo));
        EXPECT_EQ(ExtrairSerieChaveAcesso(chave), e.serie);
        EXPECT_EQ(ExtrairNumeroChaveAcesso(chave), e.numero);
        EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(chave), e.tpEmis);
        EXPECT_EQ(ExtrairCodigoChaveAcesso(chave), e.codigo);
        EXPECT_EQ(ExtrairDigitoChaveAcesso(chave), e.digito);
        EXPECT_EQ(CodigoParaUF(e.uf).isEmpty(), false);
    }
}

// Checks both ways of converting, and both sets of functions, against a table read from a file and
// not against values repeated in the code.
TEST(Estados, TableMatchesTheOfficialStateCodes)
{
    QFile arquivo(pastaShared() + QStringLiteral("/fixtures/ibge/estados.csv"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly | QIODevice::Text));
    std::map<QString, int> oficiais;
    const QStringList linhas = QString::fromUtf8(arquivo.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Skips the header line. The first column is the numeric code and the second the two-letter
    // abbreviation.
    for (const QString& linha : linhas.mid(1)) {
        const QStringList colunas = linha.split(QLatin1Char(','));
        ASSERT_GE(colunas.size(), 2);
        oficiais[colunas[1].trimmed()] = colunas[0].trimmed().toInt();
    }
    // 26 states and the Federal District. A table cut short would otherwise make the loop pass
    // with fewer comparisons.
    ASSERT_EQ(oficiais.size(), 27u);
    for (const auto& [uf, codigo] : oficiais) {
        SCOPED_TRACE(qPrintable(uf));
        EXPECT_EQ(UFparaCodigo(uf), codigo);
        EXPECT_EQ(UFtoCUF(uf), codigo);
        EXPECT_EQ(CodigoParaUF(codigo), uf);
        EXPECT_EQ(CUFtoUF(codigo), uf);
        EXPECT_TRUE(ValidarCodigoUF(codigo));
        EXPECT_TRUE(ValidarUF(uf));
    }
    // The stored order: alphabetical by state name, as the tables were published.
    EXPECT_EQ(DFeUF.front(), QStringLiteral("AC"));
    // This position tells the two orders apart: by name, Amapá (AP) comes before Amazonas (AM),
    // whereas by abbreviation AM would come before AP and stand at index 2.
    EXPECT_EQ(DFeUF[3], QStringLiteral("AM"));
    EXPECT_EQ(DFeUF.back(), QStringLiteral("TO"));
}

// Two views of the same states with different answers for what they do not know: the first returns
// 0 or an empty text, the second -1 or an empty text.
TEST(Estados, NationalCodesAbroadAndUnknowns)
{
    // 90 and 91 both lead to DF, but only in this direction: converting DF back gives the code
    // from the official table.
    EXPECT_EQ(CodigoParaUF(90), QStringLiteral("DF"));
    EXPECT_EQ(CodigoParaUF(91), QStringLiteral("DF"));
    EXPECT_TRUE(ValidarCodigoUF(90));
    EXPECT_TRUE(ValidarCodigoUF(91));
    EXPECT_EQ(CodigoParaUF(99), QString());
    EXPECT_EQ(CodigoParaUF(0), QString());
    EXPECT_FALSE(ValidarCodigoUF(99));
    EXPECT_FALSE(ValidarCodigoUF(0));

    // "EX" is a valid abbreviation without a state code, so a result of 0 does not by itself mean
    // that the abbreviation is wrong. ValidarUF has to be asked for that.
    EXPECT_EQ(UFparaCodigo(QStringLiteral("EX")), 0);
    EXPECT_TRUE(ValidarUF(QStringLiteral("EX")));
    // The comparison is exact: lower case and a trailing blank are refused, so callers have to
    // trim and convert the text first.
    EXPECT_FALSE(ValidarUF(QStringLiteral("ex")));
    EXPECT_FALSE(ValidarUF(QStringLiteral("XX")));
    EXPECT_FALSE(ValidarUF(QStringLiteral("SP ")));
    EXPECT_EQ(UFparaCodigo(QStringLiteral("sp")), 0);

    // The code-table view knows neither the national codes nor "EX".
    EXPECT_EQ(UFtoCUF(QStringLiteral("SP")), 35);
    EXPECT_EQ(UFtoCUF(QStringLiteral("sp")), -1);
    EXPECT_EQ(UFtoCUF(QStringLiteral("EX")), -1);
    EXPECT_EQ(CUFtoUF(90), QString());
    EXPECT_EQ(CUFtoUF(91), QString());
}
