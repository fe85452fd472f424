#include "finance/banks/bancobrasil.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "apoio.h"

using namespace quorel;
using namespace quorel::bancos;
using teste::mensagemDe;

namespace {

const LayoutRegistro& exemplo()
{
    static const LayoutRegistro l("Exemplo", 20, {
        {1, 2, Formato::Literal, "AB"}, {3, 4, Formato::N, "Numero"}, {7, 5, Formato::A, "Texto"},
        {12, 3, Formato::R, "Direita"}, {15, 2, Formato::Zeros, ""},  {17, 4, Formato::T, "Nome"},
    });
    return l;
}

} // namespace

TEST(RegistroFixo, PreencheCadaFormatoNaLarguraExata)
{
    Registro r(exemplo());
    r.set("Numero", 42).set("Texto", "xy").set("Direita", "z").set("Nome", "Maria");
    const QString linha = r.montar();
    EXPECT_EQ(linha, QStringLiteral("AB0042xy     z00Mari"));
    EXPECT_EQ(linha.size(), 20);
    // Unset fields still take their width.
    EXPECT_EQ(Registro(exemplo()).montar(), QStringLiteral("AB0000        00    "));
}

TEST(RegistroFixo, ValorQueNaoCabeNomeiaOCampo)
{
    Registro r(exemplo());
    r.set("Numero", 12345);
    const QString m = mensagemDe([&] { r.montar(); });
    EXPECT_TRUE(m.contains(QStringLiteral("\"Numero\""))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("003-006"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("12345"))) << m.toStdString();
    Registro t(exemplo());
    t.set("Texto", "abcdef");
    EXPECT_TRUE(mensagemDe([&] { t.montar(); }).contains(QStringLiteral("\"Texto\"")));
}

TEST(RegistroFixo, CampoDesconhecidoELeitura)
{
    Registro r(exemplo());
    EXPECT_TRUE(mensagemDe([&] { r.set("Inexistente", "1"); }).contains(QStringLiteral("Inexistente")));
    EXPECT_EQ(exemplo().ler(QStringLiteral("AB0042xy     z00Mari"), "Numero"), u"0042");
    EXPECT_EQ(exemplo().lerTrim(QStringLiteral("AB0042xy     z00Mari"), "Texto"), QStringLiteral("xy"));
    // A short line reads as empty, never out of bounds.
    EXPECT_TRUE(exemplo().ler(QStringLiteral("AB"), "Nome").isEmpty());
}

TEST(RegistroFixo, TabelaComLacunaOuSobraERecusada)
{
    const auto lacuna = [] { LayoutRegistro l("Lacuna", 10, {{1, 3, Formato::N, "a"}, {5, 6, Formato::A, "b"}}); };
    EXPECT_TRUE(mensagemDe(lacuna).contains(QStringLiteral("esperada 4")));
    const auto curta = [] { LayoutRegistro l("Curta", 10, {{1, 3, Formato::N, "a"}, {4, 6, Formato::A, "b"}}); };
    EXPECT_TRUE(mensagemDe(curta).contains(QStringLiteral("cobrem 9")));
    const auto literal = [] { LayoutRegistro l("Literal", 3, {{1, 3, Formato::Literal, "AB"}}); };
    EXPECT_TRUE(mensagemDe(literal).contains(QStringLiteral("literal")));
}

// Every Banco do Brasil table covers its record exactly; the constructor checks it, so
// building them all is the test.
TEST(RegistroFixo, TabelasDoBancoDoBrasilCobremORegistro)
{
    const LayoutRegistro* tabelas[] = {
        &TVORaBancoBrasil::LayoutHeaderArquivo240(),      &TVORaBancoBrasil::LayoutHeaderLote240(),
        &TVORaBancoBrasil::LayoutSegmentoP(),             &TVORaBancoBrasil::LayoutSegmentoQ(),
        &TVORaBancoBrasil::LayoutSegmentoR(),             &TVORaBancoBrasil::LayoutSegmentoS(),
        &TVORaBancoBrasil::LayoutTrailerLote240(),        &TVORaBancoBrasil::LayoutTrailerArquivo240(),
        &TVORaBancoBrasil::LayoutRetornoSegmentoT(),      &TVORaBancoBrasil::LayoutRetornoSegmentoU(),
        &TVORaBancoBrasil::LayoutHeader400(),             &TVORaBancoBrasil::LayoutDetalhe400Convenio6(),
        &TVORaBancoBrasil::LayoutDetalhe400Convenio7(),   &TVORaBancoBrasil::LayoutMulta400(),
        &TVORaBancoBrasil::LayoutRetornoHeader400(),      &TVORaBancoBrasil::LayoutRetornoDetalhe400Convenio6(),
        &TVORaBancoBrasil::LayoutRetornoDetalhe400Convenio7(),
    };
    for (const LayoutRegistro* l : tabelas)
        EXPECT_EQ(Registro(*l).montar().size(), l->largura()) << l->nome().toStdString();
}

// Values are written into the line as they are set: setting a field again must leave no trace
// of the longer value before it, and a value refused once and then replaced by one that fits is
// no longer an error.
TEST(RegistroFixo, CampoRegravadoEValorSubstituido)
{
    Registro r(exemplo());
    r.set("Texto", "abcde").set("Texto", "z").set("Numero", 9999).set("Numero", -7).set("Direita", QStringView(u"ab"));
    EXPECT_EQ(r.montar(), QStringLiteral("AB00-7z     ab00    "));
    r.set("Numero", 123456);
    EXPECT_TRUE(mensagemDe([&] { r.montar(); }).contains(QStringLiteral("123456")));
    r.set("Numero", 1);
    EXPECT_EQ(r.montar(), QStringLiteral("AB0001z     ab00    "));
    // Of two fields that do not fit, the message names the first in the table's order.
    Registro d(exemplo());
    d.set("Direita", "wxyz").set("Numero", 12345);
    EXPECT_TRUE(mensagemDe([&] { d.montar(); }).contains(QStringLiteral("\"Numero\"")));
}

// Field names are remembered by the address of the text asked for; a name built at run time
// may reuse an address that held another name, and must still find its own field.
TEST(RegistroFixo, NomeMontadoNoMesmoEnderecoAchaSeuCampo)
{
    static const LayoutRegistro l("Linhas", 9, {
        {1, 3, Formato::A, "Linha1"}, {4, 3, Formato::A, "Linha2"}, {7, 3, Formato::A, "Linha3"},
    });
    char nome[8] = "Linha1";
    for (int volta = 0; volta < 3; ++volta) {
        Registro r(l);
        for (char n = '1'; n <= '3'; ++n) {
            nome[5] = n;
            r.set(nome, QString(3, QChar(u'a' + (n - '1'))));
        }
        EXPECT_EQ(r.montar(), QStringLiteral("aaabbbccc"));
        nome[5] = '2';
        EXPECT_EQ(l.ler(QStringLiteral("aaabbbccc"), nome), u"bbb");
    }
}

// The text helpers every record goes through, against what Qt itself gives: dates as
// QDate::toString writes them, accents as the Unicode decompositions take them off, upper case
// of the ASCII letters only, at every length around the eight-at-a-time blocks.
TEST(TextosDoRegistro, ConferemComAReferencia)
{
    const QDate datas[] = {QDate(2026, 1, 5), QDate(1999, 12, 31), QDate(2000, 2, 29), QDate(1899, 12, 30), QDate(2105, 7, 9)};
    const char* formatos[] = {"ddMMyy", "ddMMyyyy", "yyyyMMdd", "yy", "dd", "dd/MM/yyyy", "yyMMdd"};
    for (const QDate& d : datas)
        for (const char* f : formatos)
            EXPECT_EQ(dataNoFormato(d, QLatin1StringView(f)), d.toString(QString::fromLatin1(f))) << f;
    EXPECT_TRUE(dataNoFormato(QDate(), QLatin1StringView("ddMMyy")).isEmpty());
    EXPECT_EQ(data6(QDate()), QStringLiteral("301299"));
    EXPECT_EQ(data8(QDate(2026, 3, 4)), QStringLiteral("04032026"));

    const auto referenciaSemAcentos = [](const QString& s) {
        QString r;
        for (QChar c : s.normalized(QString::NormalizationForm_D))
            if (c.category() != QChar::Mark_NonSpacing)
                r.append(c);
        return r;
    };
    for (const QString& s : {QStringLiteral("JOSÉ DA CONCEIÇÃO"), QStringLiteral("Ângela Müller ñ ý ÿ Å ø ß"),
                             QStringLiteral("sem acento"), QStringLiteral("Łódź Řeka"), QString()})
        EXPECT_EQ(removerAcentos(s), referenciaSemAcentos(s)) << s.toStdString();

    for (int tamanho = 0; tamanho <= 40; ++tamanho) {
        for (int pos = 0; pos < std::max(tamanho, 1); ++pos) {
            QString s(tamanho, QChar(u'A'));
            if (tamanho > 0) {
                s[pos] = QChar(u'z');
                s[tamanho - 1 - pos] = QChar(u'é');
            }
            QString esperado = s;
            for (QChar& c : esperado)
                if (c >= u'a' && c <= u'z')
                    c = QChar(c.unicode() - 32);
            EXPECT_EQ(maiusculasAscii(s), esperado) << tamanho << " " << pos;
        }
    }
    EXPECT_EQ(maiusculasAscii(QStringLiteral("abc{`@[xyz")), QStringLiteral("ABC{`@[XYZ"));
    EXPECT_EQ(soDigitos(u"12.345.678/0001-90"), QStringLiteral("12345678000190"));
    EXPECT_TRUE(soDigitos(u"sem números").isEmpty());
}
