#include "finance/banks/bancobrasil.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "apoio.h"

#include <map>
#include <random>
#include <vector>

using namespace quorel;
using namespace quorel::bancos;
using teste::mensagemDe;

namespace {

const LayoutRegistro& exemplo()
{
    static const LayoutRegistro l("Exemplo", 20, {
                                                     {1, 2, Formato::Literal, "AB"},
                                                     {3, 4, Formato::N, "Numero"},
                                                     {7, 5, Formato::A, "Texto"},
                                                     {12, 3, Formato::R, "Direita"},
                                                     {15, 2, Formato::Zeros, ""},
                                                     {17, 4, Formato::T, "Nome"},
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

// A bank's record made from a standard one: each departure takes the places of the standard fields
// it overlaps (one field or several), the rest stays, and a departure that leaves part of a standard
// field uncovered is refused when the layout is built.
TEST(RegistroFixo, DesviosDoRegistroPadrao)
{
    static const Campo padrao[] = {
        {1, 2, Formato::Literal, "AB"},
        {3, 4, Formato::N, "Numero"},
        {7, 2, Formato::A, "X"},
        {9, 2, Formato::A, "Y"},
    };
    const LayoutPadrao p {10, padrao};
    const LayoutRegistro l("Desvio", p, {{1, 2, Formato::Literal, "CD"}, {7, 4, Formato::R, "XY"}});
    EXPECT_EQ(l.campos().size(), 3U);
    EXPECT_EQ(l.campo("Numero").inicio, 3);
    EXPECT_EQ(l.indice("X"), -1);
    Registro r(l);
    r.set("Numero", 7).set("XY", "z");
    EXPECT_EQ(r.montar(), QStringLiteral("CD0007   z"));
    EXPECT_EQ(Registro(LayoutRegistro("Igual", p, {})).set("X", "x").montar(), QStringLiteral("AB0000x   "));
    const auto parcial = [&] { LayoutRegistro d("Parcial", p, {{3, 2, Formato::N, "Curto"}}); };
    EXPECT_TRUE(mensagemDe(parcial).contains(QStringLiteral("esperada 5")));
}

// Every standard record is a whole record: built alone, with no departure, each covers its width.
TEST(RegistroFixo, RegistrosPadraoCobremOsRegistros)
{
    for (const LayoutPadrao* p : {&kPadraoHeaderArquivo240, &kPadraoHeaderLote240, &kPadraoSegmentoP, &kPadraoSegmentoQ,
                                  &kPadraoSegmentoR, &kPadraoSegmentoS, &kPadraoSegmentoY, &kPadraoTrailerLote240,
                                  &kPadraoTrailerArquivo240, &kPadraoHeader400, &kPadraoDetalhe400, &kPadraoMensagem400,
                                  &kPadraoTrailer400}) {
        const LayoutRegistro l("Padrão", *p, {});
        EXPECT_EQ(Registro(l).montar().size(), p->largura);
    }
}

// Every Banco do Brasil table covers its record exactly; the constructor checks it, so
// building them all is the test.
TEST(RegistroFixo, TabelasDoBancoDoBrasilCobremORegistro)
{
    const LayoutRegistro* tabelas[] = {
        &TVORaBancoBrasil::LayoutHeaderArquivo240(),
        &TVORaBancoBrasil::LayoutHeaderLote240(),
        &TVORaBancoBrasil::LayoutSegmentoP(),
        &TVORaBancoBrasil::LayoutSegmentoQ(),
        &TVORaBancoBrasil::LayoutSegmentoR(),
        &TVORaBancoBrasil::LayoutSegmentoS(),
        &TVORaBancoBrasil::LayoutTrailerLote240(),
        &TVORaBancoBrasil::LayoutTrailerArquivo240(),
        &TVORaBancoBrasil::LayoutRetornoSegmentoT(),
        &TVORaBancoBrasil::LayoutRetornoSegmentoU(),
        &TVORaBancoBrasil::LayoutHeader400(),
        &TVORaBancoBrasil::LayoutDetalhe400Convenio6(),
        &TVORaBancoBrasil::LayoutDetalhe400Convenio7(),
        &TVORaBancoBrasil::LayoutMulta400(),
        &TVORaBancoBrasil::LayoutRetornoHeader400(),
        &TVORaBancoBrasil::LayoutRetornoDetalhe400Convenio6(),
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
                                                   {1, 3, Formato::A, "Linha1"},
                                                   {4, 3, Formato::A, "Linha2"},
                                                   {7, 3, Formato::A, "Linha3"},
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

namespace {

// The record as the tables describe it, written the plain way: every value fills its whole
// field (padding included) over the line as it stands; a value that does not fit (free text
// aside) leaves the field as unset and is reported, the first in the table's order.
struct RegistroDeReferencia {
    const LayoutRegistro& layout;
    QString linha = layout.modelo();
    std::map<std::size_t, QString> recusas;

    void set(std::size_t i, const QString& valor)
    {
        const Campo& c = layout.campos()[i];
        QString v = valor;
        recusas.erase(i);
        if (v.size() > c.tamanho) {
            if (c.formato == Formato::T) {
                v.truncate(c.tamanho);
            } else {
                recusas[i] = v;
                v.clear();
            }
        }
        QString campo;
        if (c.formato == Formato::N)
            campo = QString(c.tamanho - v.size(), u'0') + v;
        else if (c.formato == Formato::R)
            campo = QString(c.tamanho - v.size(), u' ') + v;
        else
            campo = v + QString(c.tamanho - v.size(), u' ');
        linha.replace(c.inicio - 1, c.tamanho, campo);
    }
};

} // namespace

// A record made again in the same memory (a writer's thousands of titles) gives, value for value,
// what the plain way of filling every field gives: fields set in any order, set twice, shorter,
// longer, refused and then replaced, accented, and the line kept by montar() untouched by the next.
TEST(RegistroFixo, RegistroReaproveitadoIgualAoPreenchidoCampoACampo)
{
    std::mt19937 sorte(20261214);
    const LayoutRegistro& l = exemplo();
    std::vector<std::size_t> ajustaveis;
    for (std::size_t i = 0; i < l.campos().size(); ++i)
        if (l.campos()[i].formato != Formato::Literal && l.campos()[i].formato != Formato::Zeros)
            ajustaveis.push_back(i);
    const QString letras = QStringLiteral("09azAZ ãÇé-");
    Registro reaproveitado(l);
    QString anterior;
    QString anteriorEsperado;
    for (int volta = 0; volta < 3000; ++volta) {
        reaproveitado.reiniciar();
        RegistroDeReferencia ref {l};
        const int quantos = static_cast<int>(sorte() % 8);
        for (int k = 0; k < quantos; ++k) {
            const std::size_t i = ajustaveis[sorte() % ajustaveis.size()];
            QString v;
            const int tamanho = static_cast<int>(sorte() % 7);
            for (int j = 0; j < tamanho; ++j)
                v += letras.at(static_cast<qsizetype>(sorte() % static_cast<unsigned>(letras.size())));
            reaproveitado.set(l.campos()[i].nome, v);
            ref.set(i, v);
        }
        if (ref.recusas.empty()) {
            const QString linha = reaproveitado.montar();
            ASSERT_EQ(linha, ref.linha) << volta;
            ASSERT_EQ(reaproveitado.linha(), ref.linha) << volta;
            // The line handed out before is a text of its own.
            if (!anterior.isNull()) {
                ASSERT_EQ(anterior, anteriorEsperado) << volta;
            }
            anterior = linha;
            anteriorEsperado = ref.linha;
        } else {
            const Campo& c = l.campos()[ref.recusas.begin()->first];
            const QString m = mensagemDe([&] { reaproveitado.linha(); });
            ASSERT_TRUE(m.contains(QStringLiteral("\"%1\"").arg(QString::fromLatin1(c.nome)))) << volta << m.toStdString();
            ASSERT_TRUE(m.contains(ref.recusas.begin()->second)) << volta;
        }
    }
}

// The numbers and dates a return reads and a remittance writes on every title, against Qt's own
// reading and writing: digits of every length around the four-at-a-time blocks, blanks, signs and
// letters among them; dates repeated and changed (the last one is kept); amounts whole in cents
// and not.
TEST(TextosDoRegistro, NumerosEDatasConferemComAReferenciaAoAcaso)
{
    std::mt19937 sorte(14122026);
    const QString caracteres = QStringLiteral("0123456789 -+a9");
    for (int volta = 0; volta < 20000; ++volta) {
        QString s;
        const int tamanho = static_cast<int>(sorte() % 22);
        const bool soDigitos = sorte() % 2 == 0;
        for (int j = 0; j < tamanho; ++j)
            s += soDigitos ? QChar(static_cast<char16_t>(u'0' + sorte() % 10)) : caracteres.at(static_cast<qsizetype>(sorte() % static_cast<unsigned>(caracteres.size())));
        bool ok = false;
        const qint64 esperado = s.trimmed().toLongLong(&ok);
        bool lido = false;
        ASSERT_EQ(paraInteiro(s, &lido, -3), ok ? esperado : -3) << s.toStdString();
        ASSERT_EQ(lido, ok) << s.toStdString();
        if (s.size() <= 15) { // an amount field's width: wider ones would overflow the cents
            ASSERT_EQ(lerValor(s), ok ? Currency::fromRaw(esperado * (Currency::Escala / 100)) : Currency()) << s.toStdString();
        }
    }
    QDate d(2026, 12, 1);
    for (int volta = 0; volta < 5000; ++volta) {
        if (sorte() % 3 == 0)
            d = d.addDays(static_cast<int>(sorte() % 4000) - 2000);
        const QDate x = sorte() % 17 == 0 ? QDate() : d;
        const QString oito = x.isValid() ? x.toString(QStringLiteral("ddMMyyyy")) : QStringLiteral("30121899");
        ASSERT_EQ(data8(x), oito);
        ASSERT_EQ(QStringView(data8Curto(x)), oito);
        ASSERT_EQ(data6(x), x.isValid() ? x.toString(QStringLiteral("ddMMyy")) : QStringLiteral("301299"));
        ASSERT_EQ(lerData8(oito), x.isValid() ? x : QDate(1899, 12, 30));
        // Digits that are no date read as none, and do not stand for the last date read.
        ASSERT_FALSE(lerData8(u"32132026").isValid());
        const qint64 bruto = static_cast<qint64>(sorte() % 2000000) - 1000000;
        const Currency v = Currency::fromRaw(sorte() % 2 == 0 ? bruto * 100 : bruto);
        const qint64 cents = RoundHalfEven(v, 2).raw() / 100;
        ASSERT_EQ(centavos(v), QString::number(cents < 0 ? -cents : cents)) << bruto;
    }
}

// A record in capitals and the digits of a typed document, against the plain text of the same
// line: letters at the edges of the ASCII ranges ('`' and '{' around the small letters, '@' and '['
// around the capitals) in every place of the line, across the sixteen-byte blocks and the tail.
TEST(RegistroFixo, MaiusculasESoDigitosIguaisAoTextoDaLinha)
{
    std::mt19937 sorte(20261217);
    const QString letras = QStringLiteral("az`{@[AZmq09 -./");
    const auto aoAcaso = [&](int tamanho) {
        QString v;
        for (int j = 0; j < tamanho; ++j)
            v += letras.at(static_cast<qsizetype>(sorte() % static_cast<unsigned>(letras.size())));
        return v;
    };
    const auto maiusculasDoTexto = [](QString s) {
        for (QChar& c : s)
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - 0x20);
        return s;
    };
    Registro r(exemplo());
    // The same values in a record that writes each field in capitals as it is set.
    Registro sempre(exemplo());
    sempre.sempreMaiusculas();
    for (int volta = 0; volta < 500; ++volta) {
        const QString texto = aoAcaso(5), direita = aoAcaso(3), nome = aoAcaso(4);
        r.reiniciar().set("Texto", texto).set("Direita", direita).set("Nome", nome);
        const QString antes = r.montar();
        ASSERT_EQ(r.maiusculas().montar(), maiusculasDoTexto(antes)) << antes.toStdString();
        sempre.reiniciar().set("Texto", texto).set("Direita", direita).set("Nome", nome);
        ASSERT_EQ(sempre.maiusculas().montar(), maiusculasDoTexto(antes)) << antes.toStdString();
    }
    // A character outside ASCII turns the line into text: its ASCII letters still in capitals.
    sempre.reiniciar().set("Texto", u"ação").set("Nome", "bc");
    EXPECT_EQ(sempre.maiusculas().montar(), QStringLiteral("AB0000AçãO    00BC  "));
    // Digits picked out of what was typed: as set() writes soDigitos() of it, refusals included.
    for (const QString& digitado : {QStringLiteral("12.3"), QStringLiteral("a-b"), QString(), QStringLiteral("1/2/3/4/5"),
                                    QString(70, u'7'), QStringLiteral("٣4")}) {
        Registro a(exemplo());
        Registro b(exemplo());
        a.setSoDigitos("Numero", digitado);
        b.set("Numero", soDigitos(digitado));
        const QString ma = mensagemDe([&] { a.montar(); });
        ASSERT_EQ(ma, mensagemDe([&] { b.montar(); })) << digitado.toStdString();
        if (ma == QLatin1StringView("<sem erro>")) {
            EXPECT_EQ(a.montar(), b.montar()) << digitado.toStdString();
        }
    }
}

// A field set again on the same title (a longer value, then a shorter, a zero or an empty one) is
// padded again whole, whichever way it is written and whether the line came from the model or from a
// file's kept line; one set once takes only its value's bytes beside the padding already there. The
// record against the reference, written text by text.
TEST(RegistroFixo, CampoEscritoDeNovoNoTituloIgualAoDeReferencia)
{
    std::mt19937 sorte(20261218);
    const LayoutRegistro& l = exemplo();
    const auto indice = [&l](const char* nome) { return static_cast<std::size_t>(l.indice(nome)); };
    const QString letras = QStringLiteral("09azAZ -");
    const auto aoAcaso = [&](int maximo) {
        QString v;
        for (int j = static_cast<int>(sorte() % static_cast<unsigned>(maximo + 1)); j > 0; --j)
            v += letras.at(static_cast<qsizetype>(sorte() % static_cast<unsigned>(letras.size())));
        return v;
    };
    Registro r(l);
    r.sempreMaiusculas();
    Registro semMaiusculas(l);
    for (int volta = 0; volta < 3000; ++volta) {
        const bool emMaiusculas = volta % 3 == 0;
        Registro& x = emMaiusculas ? r : semMaiusculas;
        RegistroDeReferencia ref {l};
        if (volta % 2 == 1) {
            if (!x.reiniciarNoArquivo(5))
                x.set("Texto", "fixo").fixar(5);
            ref.set(indice("Texto"), QStringLiteral("fixo"));
        } else {
            x.reiniciar();
        }
        for (int k = 0; k < 6; ++k) {
            switch (sorte() % 5) {
            case 0: {
                const qint64 n = sorte() % 3 == 0 ? 0 : sorte() % 10000;
                x.set(l.alvo("Numero"), n);
                ref.set(indice("Numero"), QString::number(n));
                break;
            }
            case 1: {
                const Currency v = Currency::fromRaw(sorte() % 3 == 0 ? 0 : static_cast<qint64>(sorte() % 10000) * 100);
                x.setCentavos(l.alvo("Numero"), v);
                ref.set(indice("Numero"), centavos(v));
                break;
            }
            case 2: {
                const QString digitado = aoAcaso(3);
                x.setSoDigitos(l.alvo("Direita"), digitado);
                ref.set(indice("Direita"), soDigitos(digitado));
                break;
            }
            default: {
                const char* nome = sorte() % 2 == 0 ? "Texto" : "Nome";
                const QString v = aoAcaso(5);
                x.set(l.alvo(nome), v);
                ref.set(indice(nome), v);
                break;
            }
            }
        }
        QString esperado = ref.linha;
        if (emMaiusculas)
            esperado = esperado.toUpper();
        ASSERT_EQ(x.montar(), esperado) << volta;
    }
}

// A file's line is kept only for the file it was made for, and only without a refusal: a value
// that does not fit is refused for every record, never kept as the unset field.
TEST(RegistroFixo, LinhaDoArquivoGuardadaSoParaOMesmoArquivoESemRecusa)
{
    Registro r(exemplo());
    EXPECT_FALSE(r.reiniciarNoArquivo(7));
    r.set("Texto", "fixo").fixar(7);
    for (int titulo = 1; titulo <= 2; ++titulo) {
        EXPECT_TRUE(r.reiniciarNoArquivo(7));
        EXPECT_EQ(r.set("Numero", titulo).montar(), QStringLiteral("AB000%1fixo    00    ").arg(titulo));
    }
    // Another file, or none, starts from the layout's model.
    EXPECT_FALSE(r.reiniciarNoArquivo(8));
    EXPECT_EQ(r.montar(), Registro(exemplo()).montar());
    r.set("Texto", "x").fixar(0);
    EXPECT_FALSE(r.reiniciarNoArquivo(0));

    EXPECT_FALSE(r.reiniciarNoArquivo(9));
    r.set("Numero", 123456).fixar(9);
    for (int titulo = 1; titulo <= 2; ++titulo) {
        ASSERT_FALSE(r.reiniciarNoArquivo(9));
        r.set("Numero", 123456).fixar(9);
        EXPECT_TRUE(mensagemDe([&] { r.montar(); }).contains(QStringLiteral("\"Numero\"")));
    }
}

// A field resolved once (LayoutRegistro::alvo) and the typed values (numbers, dates, cents) write
// what set() by name writes with the texts those values are made into: in every format, too long
// (refused, with the same message), over a line already turned into text, after a refusal, in
// capitals and on a file's kept line.
TEST(RegistroFixo, CampoResolvidoEValoresTipadosIguaisAoTexto)
{
    const LayoutRegistro& l = exemplo();
    const char* const nomes[] = {"Numero", "Texto", "Direita", "Nome"};
    std::mt19937 sorte(20261217);
    QDate d(2026, 12, 1);
    const auto mesmo = [](const Registro& a, const Registro& b, int volta) {
        const QString ma = mensagemDe([&] { a.montar(); });
        ASSERT_EQ(ma, mensagemDe([&] { b.montar(); })) << volta;
        if (ma == QLatin1StringView("<sem erro>")) {
            ASSERT_EQ(a.montar(), b.montar()) << volta;
        }
    };
    for (int volta = 0; volta < 4000; ++volta) {
        Registro porAlvo(l), porNome(l);
        if (volta % 5 == 1) { // both in capitals, from a kept line
            porAlvo.sempreMaiusculas();
            porNome.sempreMaiusculas();
        }
        if (volta % 7 == 2) { // a line already turned into text
            porAlvo.set("Texto", u"é");
            porNome.set("Texto", u"é");
        }
        if (volta % 11 == 3) { // a refusal pending on another field
            porAlvo.set("Nome", "").set("Direita", "long");
            porNome.set("Nome", "").set("Direita", "long");
        }
        for (int k = 0; k < 3; ++k) {
            const char* nome = nomes[sorte() % 4];
            const LayoutRegistro::Alvo a = l.alvo(nome);
            switch (sorte() % 5) {
            case 0: {
                const qint64 v = static_cast<qint64>(sorte() % 200000) - 100000;
                const qint64 n = sorte() % 3 == 0 ? v : v % 100;
                porAlvo.set(a, n);
                porNome.set(nome, QString::number(n));
                break;
            }
            case 1: {
                if (sorte() % 3 == 0)
                    d = d.addDays(static_cast<int>(sorte() % 200) - 100);
                const QDate x = sorte() % 9 == 0 ? QDate() : d;
                if (sorte() % 2 == 0) {
                    porAlvo.setData8(a, x);
                    porNome.set(nome, data8(x));
                } else {
                    porAlvo.setData6(a, x);
                    porNome.set(nome, data6(x));
                }
                break;
            }
            case 2: {
                const qint64 bruto = static_cast<qint64>(sorte() % 2000000) - 1000000;
                const Currency v = Currency::fromRaw(sorte() % 2 == 0 ? bruto * 100 : bruto);
                porAlvo.setCentavos(a, v);
                porNome.set(nome, centavos(v));
                break;
            }
            case 3: {
                const QString digitado = sorte() % 2 == 0 ? QStringLiteral("1.2-3") : QStringLiteral("a9/8 7 6");
                porAlvo.setSoDigitos(a, digitado);
                porNome.setSoDigitos(nome, digitado);
                break;
            }
            default: {
                const QString v = QStringLiteral("xYz é").left(static_cast<qsizetype>(sorte() % 6));
                porAlvo.set(a, v);
                porNome.set(nome, v);
                break;
            }
            }
            mesmo(porAlvo, porNome, volta);
        }
        // The same through a file's kept line, for the next title.
        porAlvo.fixar(100 + static_cast<quint64>(volta));
        porNome.fixar(100 + static_cast<quint64>(volta));
        ASSERT_EQ(porAlvo.reiniciarNoArquivo(100 + static_cast<quint64>(volta)),
                  porNome.reiniciarNoArquivo(100 + static_cast<quint64>(volta)));
        porAlvo.set(l.alvo("Numero"), 7);
        porNome.set("Numero", 7);
        mesmo(porAlvo, porNome, volta);
        // A field the kept line holds (or one just written) emptied: written, as any value is.
        const char* nome = nomes[sorte() % 4];
        porAlvo.set(l.alvo(nome), QStringView()).setCentavos(l.alvo("Numero"), Currency());
        porNome.set(nome, QString()).set("Numero", "0");
        mesmo(porAlvo, porNome, volta);
    }
    // Only the names a writer sets resolve.
    EXPECT_TRUE(mensagemDe([&] { l.alvo("Inexistente"); }).contains(QStringLiteral("Inexistente")));
    EXPECT_TRUE(mensagemDe([&] { l.alvo("AB"); }).contains(QStringLiteral("AB")));
}
