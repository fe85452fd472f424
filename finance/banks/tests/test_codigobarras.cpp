/*
 * Checks the numbers printed on a slip: the due-date factor, the bar code, the digitable line, and
 * Banco do Brasil's our number and free field. Expected check digits come from small modulus
 * functions written here, so the engine is not compared with itself. A bank class with a fixed
 * free field separates the generic bar code from the rules of a real bank. The last test gives due
 * dates and amounts to a Node library and rebuilds that library's bar codes from its bank number
 * and free field.
 */
#include "testsupport/fontes.h"
#include "testsupport/juizes.h"
#include "finance/banks/bancobrasil.h"
#include "apoio.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace quorel;
using namespace quorel::bancos;
using teste::mensagemDe;

namespace {

// A bank that only supplies its free field, to judge the generic bar code.
class BancoCampoLivre : public TVORaBancoClass {
public:
    // Numero is set after the base constructor has run; it supplies the first three digits of the
    // bar code.
    BancoCampoLivre(TVORaBanco* owner, int numero, QString livre)
        : TVORaBancoClass(owner)
        , m_livre(std::move(livre))
    {
        Numero = numero;
    }
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo&) override { return m_livre; }

private:
    QString m_livre;
};

// Written here independently of the engine: modulus 11 with weights 2..9 from the right,
// 0, 10 and 11 give 1.
QString digitoGeral(const QString& codigo43)
{
    int soma = 0, peso = 2;
    for (qsizetype i = codigo43.size() - 1; i >= 0; --i) {
        soma += codigo43.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    // Remainders 0 and 1 give 11 and 10, which have no single digit and become 1. For the 43
    // digits of MontagemGenericaELinhaDigitavel the sum is 670, the remainder 10 and the digit 1.
    const int d = 11 - soma % 11;
    return (d == 0 || d > 9) ? QStringLiteral("1") : QString::number(d);
}

// Modulus 10 with weights 2, 1, 2, ... from the right, digits of each product added.
int modulo10(const QString& s)
{
    int soma = 0, peso = 2;
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        const int p = s.at(i).digitValue() * peso;
        soma += p / 10 + p % 10;
        peso = 3 - peso;
    }
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten. Example:
    // 001912345 sums 26, so the digit is 4.
    return (10 - soma % 10) % 10;
}

// Banco do Brasil our-number remainder: weights 9 down to 2 from the right.
int restoBB(const QString& s)
{
    int soma = 0, peso = 9;
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        soma += s.at(i).digitValue() * peso;
        peso = peso == 2 ? 9 : peso - 1;
    }
    // The remainder itself is the result, from 0 to 10; 10 is printed as X. Example: 12340000056
    // sums 152, which leaves 9.
    return soma % 11;
}

} // namespace

TEST(CodigoDeBarras, FatorDeVencimentoComReinicio)
{
    TVORaBoleto b;
    TVORaBancoClass& banco = b.Banco().BancoClass();
    // One day adds one to the factor. After 9999 it restarts at 1000, not at 0, so a cycle has
    // 9000 days: 2025-02-22 is 1000 and 2025-07-01, 129 days later, is 1129. A null date, the base
    // day 1997-10-07 and earlier dates give 0000.
    const std::pair<QDate, const char*> casos[] = {
        {QDate(), "0000"},
        {QDate(2000, 7, 3), "1000"},
        {QDate(2025, 2, 21), "9999"},
        {QDate(2025, 2, 22), "1000"},
        {QDate(2025, 7, 1), "1129"},
        {QDate(1997, 10, 7), "0000"},
        {QDate(1997, 10, 8), "0001"},
        {QDate(2000, 7, 2), "0999"},
        {QDate(1990, 1, 1), "0000"},
        {QDate(2049, 10, 13), "9999"},
        {QDate(2049, 10, 14), "1000"},
    };
    for (const auto& [data, fator] : casos)
        EXPECT_EQ(banco.CalcularFatorVencimento(data), QLatin1StringView(fator)) << data.toString().toStdString();
}

TEST(CodigoDeBarras, MontagemGenericaELinhaDigitavel)
{
    TVORaBoleto b;
    TVORaTitulo& t = b.CriarTituloNaLista();
    t.setVencimento(QDate(2025, 7, 1));
    t.setValorDocumento(Currency::fromInt(100));
    const QString livre = QStringLiteral("1234567890123456789012345");
    BancoCampoLivre banco(&b.Banco(), 1, livre);
    const QString cb = banco.MontarCodigoBarras(t);
    ASSERT_EQ(cb.size(), 44);
    // The 43 digits without the general digit: bank 001, currency 9, factor 1129, 100.00 as ten
    // digits of cents, then the free field. The general digit is inserted at offset 4.
    const QString sem = QStringLiteral("001911290000010000") + livre;
    EXPECT_EQ(cb, sem.left(4) + digitoGeral(sem) + sem.mid(4));

    const QString linha = banco.MontarLinhaDigitavel(cb, nullptr);
    const QStringList grupos = linha.split(u' ');
    ASSERT_EQ(grupos.size(), 5);
    EXPECT_EQ(grupos[0].size(), 11);
    EXPECT_EQ(grupos[1].size(), 12);
    EXPECT_EQ(grupos[2].size(), 12);
    EXPECT_EQ(grupos[3], cb.mid(4, 1));
    EXPECT_EQ(grupos[4], cb.mid(5, 14));
    for (int g = 0; g < 3; ++g)
        EXPECT_EQ(grupos[g].at(5), u'.');
    // The first group joins bank and currency to the first five digits of the free field, skipping
    // the general digit, factor and amount between them. Here 001912345 with digit 4 is printed as
    // 00191.23454.
    const QString c1 = cb.left(3) + u'9' + cb.mid(19, 5);
    EXPECT_EQ(grupos[0], c1.left(5) + u'.' + c1.mid(5) + QString::number(modulo10(c1)));
    EXPECT_EQ(grupos[1], cb.mid(24, 5) + u'.' + cb.mid(29, 5) + QString::number(modulo10(cb.mid(24, 10))));
    const QString digitos = b.Banco().ConverterCodigoBarrasITF25ParaLinhaDigitavel(cb);
    EXPECT_EQ(digitos.size(), 47);
    EXPECT_EQ(digitos, QString(linha).remove(u' ').remove(u'.'));

    // Without a free field there is no bar code: a short one is refused, never printed.
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }),
              QStringLiteral("Não definido: o campo livre do código de barras tem 0 posições, são 25."));
}

TEST(CodigoDeBarras, NossoNumeroDoBancoDoBrasil)
{
    struct Caso {
        const char* convenio;
        const char* carteira;
        const char* numero;
        const char* armazenado;
        const char* campo; // printed our number
    };
    // The stored number is padded to 7, 5 or 10 digits for agreements of 4, 6 or 7, and the
    // agreement is put in front when printed. The 17-digit number of wallet 16 is printed alone;
    // wallet 11 keeps five digits of its eleven after the agreement.
    const Caso casos[] = {
        {"1234", "18", "56", "0000056", "12340000056-9"},
        {"123456", "18", "56", "00056", "12345600056-4"},
        {"1234567", "17", "56", "0000000056", "12345670000000056"},
        {"123456", "16", "12345678901234567", "12345678901234567", "12345678901234567"},
        {"123456", "11", "98765432109", "98765432109", "12345698765-"},
    };
    for (const Caso& c : casos) {
        TVORaBoleto b;
        teste::configurarBB(b, QLatin1StringView(c.convenio).toString());
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.setCarteira(QLatin1StringView(c.carteira).toString());
        t.setNossoNumero(QLatin1StringView(c.numero).toString());
        EXPECT_EQ(t.NossoNumero(), QLatin1StringView(c.armazenado)) << c.convenio;
        const QString campo = b.Banco().MontarCampoNossoNumero(t);
        EXPECT_TRUE(campo.startsWith(QLatin1StringView(c.campo))) << campo.toStdString();
        // An expected text that ends in a hyphen leaves the digit to restoBB. For 12345698765 the
        // sum is 332 and the digit 2.
        if (QLatin1StringView(c.campo).endsWith('-')) {
            // The digit is the plain remainder of the full number by 11.
            const QString cheio = campo.left(campo.size() - 2);
            EXPECT_EQ(campo.right(1), QString::number(restoBB(cheio)));
        }
    }
}

TEST(CodigoDeBarras, DigitoXEVarianteApi)
{
    TVORaBoleto b;
    teste::configurarBB(b, QStringLiteral("1234"));
    TVORaTitulo& t = b.CriarTituloNaLista();
    t.setCarteira(QStringLiteral("18"));
    int n = 1;
    // Looks for a number whose remainder is 10, the one that needs a letter. It stops at 2:
    // 12340000002 sums 76, and 76 modulo 11 is 10.
    while (restoBB(QStringLiteral("1234") + QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0'))) != 10)
        ++n;
    t.setNossoNumero(QString::number(n));
    EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), QStringLiteral("X"));

    t.setVencimento(QDate(2024, 6, 10));
    t.setValorDocumento(Currency::fromInt(50));
    const QString cb = b.Banco().MontarCodigoBarras(t);
    // The type of collection belongs to the bank object, not to the title, so it has to be set
    // back below before the ordinary payee code is checked.
    b.Banco().setTipoCobranca(cobBancoDoBrasilAPI);
    EXPECT_TRUE(b.Banco().MontarCampoNossoNumero(t).startsWith(QStringLiteral("00012340")));
    EXPECT_EQ(b.Banco().MontarCodigoBarras(t), cb) << "the API prefix never reaches the bar code";
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), QStringLiteral("1234/98765"));
    b.Banco().setTipoCobranca(cobBancoDoBrasil);
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), QStringLiteral("1234-5/98765-0"));
    EXPECT_EQ(b.Banco().MontarCampoCarteira(t), QStringLiteral("18/019"));
}

TEST(CodigoDeBarras, CampoLivreDoBancoDoBrasil)
{
    struct Caso {
        const char* convenio;
        const char* carteira;
        const char* numero;
        const char* livre;
    };
    const Caso casos[] = {
        // agreement of 7: six zeros, the 17-digit number, the wallet
        {"1234567", "17", "56", "0000001234567000000005617"},
        // agreement of 4: the 11-digit number, agency, account, wallet
        {"1234", "18", "56", "1234000005612340009876518"},
        // agreement of 6, wallet 16 with a 17-digit number: agreement, number, "21"
        {"123456", "16", "12345678901234567", "1234561234567890123456721"},
    };
    for (const Caso& c : casos) {
        TVORaBoleto b;
        teste::configurarBB(b, QLatin1StringView(c.convenio).toString());
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.setCarteira(QLatin1StringView(c.carteira).toString());
        t.setNossoNumero(QLatin1StringView(c.numero).toString());
        t.setVencimento(QDate(2025, 7, 1));
        t.setValorDocumento(Currency::fromInt(100));
        const QString cb = b.Banco().MontarCodigoBarras(t);
        ASSERT_EQ(cb.size(), 44) << c.convenio;
        EXPECT_EQ(cb.mid(19), QLatin1StringView(c.livre)) << c.convenio;
        EXPECT_EQ(cb.left(4), QStringLiteral("0019"));
        // Factor 1129 and 100.00 in cents. Date and amount are the same in all the cases, so only
        // the free field and the general digit vary.
        EXPECT_EQ(cb.mid(5, 14), QStringLiteral("11290000010000"));
        EXPECT_EQ(cb.mid(4, 1), digitoGeral(cb.left(4) + cb.mid(5)));
    }

    TVORaBoleto b;
    teste::configurarBB(b, QStringLiteral("12345678"));
    TVORaTitulo& t = b.CriarTituloNaLista();
    t.setCarteira(QStringLiteral("17"));
    t.setNossoNumero(QStringLiteral("1"));
    EXPECT_TRUE(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }).contains(QStringLiteral("não forma o código")));
    b.Cedente.Convenio.clear();
    EXPECT_EQ(mensagemDe([&] { t.setNossoNumero(QStringLiteral("1")); }),
              QStringLiteral("Banco do Brasil requer que o Convênio do Cedente seja informado."));
    // With the agreement back, the missing wallet is what is refused: the wallet must be set
    // before the number.
    b.Cedente.Convenio = QStringLiteral("1234");
    TVORaTitulo& semCarteira = b.CriarTituloNaLista();
    EXPECT_EQ(mensagemDe([&] { semCarteira.setNossoNumero(QStringLiteral("1")); }),
              QStringLiteral("Banco do Brasil requer que a carteira seja informada antes do Nosso Número."));
}

// The bank-independent parts (factor, general digit, digitable line) against an independent
// implementation from the npm registry, on that library's own bar codes. That library knows no
// Banco do Brasil free field, so the bank's own part is checked against the worked examples above.
TEST(CodigoDeBarras, ConfereComImplementacaoIndependente)
{
    QString modulos = qEnvironmentVariable("QUOREL_NPM_MODULES", QStringLiteral("/var/cache/quorel-npm/node_modules"));
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()
        || !QFileInfo::exists(modulos + QStringLiteral("/node-boleto")))
        QUOREL_JUIZ_AUSENTE() << "node ou a biblioteca de comparação ausentes";
    const QStringList entradas = {
        QStringLiteral("bradesco;2024-06-10;123456;1234567;1234;6404154;09"),
        QStringLiteral("santander;2025-02-21;1;123;1234;6404154;102"),
        QStringLiteral("santander;2025-02-22;999999999;99;1234;6404154;102"),
        QStringLiteral("bradesco;2010-03-01;5;1;1234;1;06"),
        QStringLiteral("bradesco;2000-07-03;100;77;4321;12345;09"),
        QStringLiteral("santander;2031-12-31;4567890;5555555;2222;7777777;101"),
        QStringLiteral("bradesco;2026-01-15;99;8888888;9999;123;09"),
    };
    QProcess node;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), modulos);
    node.setProcessEnvironment(env);
    node.start(QStringLiteral("node"), {caminhoFonte(u"/finance/banks/tests/par_boleto.js")});
    ASSERT_TRUE(node.waitForStarted());
    node.write(entradas.join(u'\n').toUtf8());
    // Closing the channel tells the script that its input has ended; a script that reads to the
    // end would otherwise wait forever, as would the call below.
    node.closeWriteChannel();
    ASSERT_TRUE(node.waitForFinished(-1)); // a hang is ended by the test runner's time limit
    const QStringList saidas = QString::fromUtf8(node.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(saidas.size(), entradas.size()) << node.readAllStandardError().toStdString();

    for (int i = 0; i < entradas.size(); ++i) {
        const QStringList e = entradas[i].split(u';');
        const QStringList s = saidas[i].split(u';');
        const QString cbPar = s[0];
        ASSERT_EQ(cbPar.size(), 44) << saidas[i].toStdString();
        TVORaBoleto b;
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.setVencimento(QDate::fromString(e[1], QStringLiteral("yyyy-MM-dd")));
        // The third input field is in cents and the raw value has four decimals: 123456 becomes
        // 12345600, that is 1234.56.
        t.setValorDocumento(Currency::fromRaw(e[2].toLongLong() * 100));
        // Bank number and free field are taken from the library's own bar code. Currency, general
        // digit, factor and amount remain for the engine to reproduce.
        BancoCampoLivre banco(&b.Banco(), cbPar.left(3).toInt(), cbPar.mid(19));
        EXPECT_EQ(banco.MontarCodigoBarras(t), cbPar) << entradas[i].toStdString();
        EXPECT_EQ(banco.MontarLinhaDigitavel(cbPar, nullptr), s[1]) << entradas[i].toStdString();
        EXPECT_EQ(b.Banco().ConverterCodigoBarrasITF25ParaLinhaDigitavel(cbPar), QString(s[1]).remove(u' ').remove(u'.'));
    }
}
