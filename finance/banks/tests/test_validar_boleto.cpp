/*
 * Checks bar codes and digitable lines of many banks against two judges outside the library: the
 * modulo 11 rule worked out here by restoGeral and digitoGeral, and a validator from npm run
 * through node. The judges differ when the remainder is 0 or 1, so the first test covers that case
 * by the rule alone and the second keeps to titles that avoid it. The second test sends all its
 * texts to node in one run and pairs answers with cases by position, so the order of the lists
 * matters.
 */
#include "finance/banks/banco.h"
#include "testsupport/juizes.h"
#include "apoio.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace quorel;
using namespace quorel::bancos;

// The bar code's general digit by the rule itself, on the 43 other digits: weights 2 to 9 from the
// right, 11 less the remainder by 11; 10 and 11 (remainders 1 and 0) are written as 1.
int restoGeral(const QString& codigo)
{
    // Index 4 is the general digit itself and has to be left out, or the digit would enter its own
    // sum. The walk then goes from the last character back, and i % 8 brings the weight back to 2
    // at the ninth digit.
    const QString outros = codigo.left(4) + codigo.mid(5);
    int soma = 0;
    for (int i = 0; i < outros.size(); ++i)
        soma += outros.at(outros.size() - 1 - i).digitValue() * (2 + i % 8);
    return soma % 11;
}

int digitoGeral(const QString& codigo)
{
    const int d = 11 - restoGeral(codigo);
    return d == 10 || d == 11 ? 1 : d;
}

// The general digit where the rule writes 1 for remainders 0 and 1, the case where the
// independent validator below disagrees with the rule.
TEST(ValidadorIndependente, DigitoGeralQuandoORestoDa0Ou1)
{
    TVORaBoleto b;
    b.Banco().setTipoCobranca(cobBradesco);
    b.Cedente.setAgencia(QStringLiteral("1467"));
    b.Cedente.setConta(QStringLiteral("19669"));
    TVORaTitulo& t = b.CriarTituloNaLista();
    t.setCarteira(QStringLiteral("09"));
    t.setNossoNumero(QStringLiteral("51350000004"));
    t.setVencimento(QDate(2025, 3, 10));
    bool viuOCasoDoUm = false;
    // The last digit of the amount has weight 3 in the sum, so ten amounts in a row that differ
    // only there give ten different remainders out of eleven. Every such run therefore meets
    // remainder 0 or 1 at least once.
    for (qint64 centavos = 100; centavos < 160; ++centavos) {
        t.setValorDocumento(Currency::fromRaw(centavos * 100));
        const QString cb = b.Banco().MontarCodigoBarras(t);
        EXPECT_EQ(cb.at(4).digitValue(), digitoGeral(cb)) << cb.toStdString();
        // Without this mark the test could pass without having met the case it exists for.
        viuOCasoDoUm = viuOCasoDoUm || restoGeral(cb) <= 1;
    }
    EXPECT_TRUE(viuOCasoDoUm) << "nenhum valor levou ao resto 0 ou 1";
}

// Every bank's bar codes and digitable lines through an independent validator from the npm
// registry: check digits, due date (with the factor's restart of 22/02/2025) and value.
// The validator writes 0 where the rule writes 1 (remainder 0 or 1, tested above), so no case here falls there.
TEST(ValidadorIndependente, CodigosDeBarrasELinhasDeTodosOsBancos)
{
    if (!teste::nodeCom("@mrmgomes/boleto-utils"))
        QUOREL_JUIZ_AUSENTE() << "node ou o validador de boletos ausentes";

    struct Caso {
        TVORaTipoCobranca tipo;
        const char* carteira;
        const char* nossoNumero;
        QDate vencimento;
        qint64 centavos;
    };
    // The dates 21 and 22/02/2025 stand on the two sides of the factor's restart, 9999 and then
    // 1000. The amounts go from one cent to 9999999999, which fills the ten digits of the field
    // and needs 64 bits. A new case must not lead to remainder 0 or 1, or the validator will
    // disagree.
    const Caso casos[] = {
        {cobBradesco, "09", "51350000004", QDate(2025, 2, 21), 145000},
        {cobBradesco, "19", "2", QDate(2025, 2, 22), 1},
        {cobMoneyPlus, "09", "99999999999", QDate(2031, 12, 31), 9999999999},
        {cobBancoDoNordeste, "01", "1234567", QDate(2024, 6, 10), 12345},
        {cobBancoDoNordeste, "I", "5", QDate(2026, 1, 2), 78},
        {cobHSBC, "CSB", "42", QDate(2025, 3, 10), 250000},
        {cobHSBC, "CNR", "1234567890123", QDate(2025, 3, 10), 250001},
        {cobHSBC, "CNR", "7", QDate(2024, 12, 31), 101},
        {cobSicred, "1", "42", QDate(2025, 5, 5), 15050},
        {cobBancoob, "1", "1234567", QDate(2024, 8, 13), 200},
        {cobBancoob, "3", "8", QDate(2026, 3, 1), 987654},
        {cobBancoDoBrasilSICOOB, "1", "7654321", QDate(2025, 7, 7), 31415},
        {cobBradescoSICOOB, "09", "123456", QDate(2024, 9, 9), 27182},
        {cobItau, "109", "12345", QDate(2025, 3, 10), 145000},
        {cobItau, "112", "99999999", QDate(2024, 11, 30), 7},
        {cobBancoMercantil, "01", "123456", QDate(2025, 6, 1), 98765},
        {cobBancoDaAmazonia, "002", "42", QDate(2025, 4, 4), 123456},
        {cobBancoDaAmazonia, "001", "7654321", QDate(2024, 10, 10), 5050},
    };
    QStringList entradas;
    std::vector<std::pair<QString, QString>> nossos;
    for (const Caso& c : casos) {
        // A new object for each case keeps one bank's settings from reaching the next.
        TVORaBoleto b;
        b.Banco().setTipoCobranca(c.tipo);
        b.Cedente.setAgencia(QStringLiteral("1467"));
        b.Cedente.setConta(QStringLiteral("19669"));
        b.Cedente.ContaDigito = QStringLiteral("7");
        b.Cedente.CodigoCedente = QStringLiteral("3512345");
        b.Cedente.Convenio = QStringLiteral("123");
        TVORaTitulo& t = teste::tituloDoCaso(b, c.carteira, c.nossoNumero, c.vencimento, c.centavos);
        const QString cb = b.Banco().MontarCodigoBarras(t);
        ASSERT_EQ(cb.size(), 44) << c.nossoNumero;
        const QString linha = b.Banco().MontarLinhaDigitavel(cb, &t);
        // remove changes the text in place, so it works on a copy: the validator is sent the line
        // with its dots and blanks and must answer with the digits alone.
        nossos.emplace_back(cb, QString(linha).remove(u' ').remove(u'.'));
        // Two entries for each case, bar code first: answers 2k and 2k + 1 both belong to case k,
        // which is why i / 2 is the index below.
        entradas << cb << linha;
    }

    const QStringList saidas = teste::rodarNode(QStringLiteral("const u = require('@mrmgomes/boleto-utils');"
                                                               "for (const l of require('fs').readFileSync(0, 'utf8').split('\\n').filter(x => x))"
                                                               "  console.log(JSON.stringify(u.validarBoleto(l)))"),
                                                entradas.join(u'\n').toUtf8())
                                   .split(u'\n', Qt::SkipEmptyParts);
    // One answer for each entry is what makes the pairing by position valid, so a different count
    // stops the test before any index is used.
    ASSERT_EQ(saidas.size(), entradas.size()) << saidas.join(u'\n').toStdString();

    for (int i = 0; i < saidas.size(); ++i) {
        const Caso& c = casos[i / 2];
        const QJsonObject r = QJsonDocument::fromJson(saidas[i].toUtf8()).object();
        SCOPED_TRACE(entradas[i].toStdString());
        EXPECT_TRUE(r.value(QStringLiteral("sucesso")).toBool()) << saidas[i].toStdString();
        EXPECT_EQ(r.value(QStringLiteral("codigoBarras")).toString(), nossos[i / 2].first);
        EXPECT_EQ(r.value(QStringLiteral("linhaDigitavel")).toString(), nossos[i / 2].second);
        // The value comes back as a floating-point number of reais; rounding keeps a tiny binary
        // error from losing a cent.
        EXPECT_EQ(qRound64(r.value(QStringLiteral("valor")).toDouble() * 100), c.centavos);
        // The factor starts again at 1000 on 22/02/2025: the validator gives both readings.
        const QString chave = c.vencimento >= QDate(2025, 2, 22) ? QStringLiteral("vencimentoComNovoFator2025")
                                                                 : QStringLiteral("vencimento");
        EXPECT_EQ(r.value(chave).toString().left(10), c.vencimento.toString(Qt::ISODate));
    }
}
