// Field table rows: attributes of a group's start tag read and written by their rows, their
// checks, a requirement that follows the writer's conditions, and the gates of the reader alone.
#include "base/errors.h"
#include "fiscal/core/xml/escrita_campos.h"
#include "fiscal/core/xml/leitor_campos.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace quorel;
using namespace quorel::leitura;
using namespace Qt::StringLiterals;

namespace campos_teste {

// Target of the table below, one row per member. The zero default of dia matters: a Nota left
// unset still writes dia="0", which the trimming test expects.
struct Nota {
    QString campo, rotulo;
    int dia = 0;
    QString texto;
    Currency valor;
    QString antigo;
};

constexpr quint32 kRigor = 1u << 0;

// Rows are written in this order, attributes in the start tag and the rest as child elements, so
// moving a row changes the XML the tests compare. The two numbers after a code such as T01 bound
// the length: campo takes 1 to 5 characters.
constexpr Campo<Nota> kNota[] = {
    atributo("campo", &Nota::campo).escrita(u"T01", 1, 5, 1, u"Campo"),
    atributo("rotulo", &Nota::rotulo).escritaComoEsta(),
    atributoInteiro("dia", &Nota::dia).comRotulo("nota/dia"),
    texto("texto", &Nota::texto).escrita(u"T02", 1, 10, 1, u"Texto"),
    moeda("valor", &Nota::valor).obrigatoriaSob(kRigor).escrita(u"T03", 1, 15, 1, u"Valor"),
    texto("antigo", &Nota::antigo).lidaDesde(3).escrita(u"T04", 1, 10, 0, u"Antigo"),
};

// Escapes the double quote as well as <, > and &, which the attribute values need because they are
// written between double quotes.
QString escapar(const QString& s) { return s.toHtmlEscaped(); }

struct Escrito {
    QString xml;
    QStringList alertas;
};

// Returns the alerts beside the XML because a value that breaks its rule is still written. The
// default version 4 lies above the 3 that gates antigo.
Escrito escrever(const Nota& n, quint32 condicoes = 0, double versao = 4)
{
    TGerador g;
    escreverGrupoComAtributos(g, n, u"nota", u"/nota", u"T00", kNota, escapar, versao, condicoes);
    return {g.ArquivoFormatoXML.trimmed(), g.ListaDeAlertas};
}

// Lets an Erro thrown by lerGrupo pass through, which the test of the invalid integer relies on.
Nota ler(const QString& xml, double versao = 4)
{
    TLeitor l;
    l.Arquivo = xml;
    l.Grupo = xml;
    Nota n;
    lerGrupo(Campos {l}, 1, "nota", n, kNota, versao);
    return n;
}

} // namespace campos_teste

using namespace campos_teste;

TEST(CamposAtributos, EscritosNaTagDeAberturaELidosDeVolta)
{
    // Each text holds a character that must be escaped, and rotulo also has outer spaces to show
    // that escritaComoEsta keeps them.
    Nota n {u"a&b"_s, u" r\"1 "_s, 7, u"t<x>"_s, Currency::fromInt(2), u"velho"_s};
    const Escrito e = escrever(n);
    EXPECT_EQ(e.xml, u"<nota campo=\"a&amp;b\" rotulo=\" r&quot;1 \" dia=\"7\"><texto>t&lt;x&gt;</texto><valor>2.00</valor>"
                     u"<antigo>velho</antigo></nota>"_s);
    EXPECT_TRUE(e.alertas.isEmpty()) << e.alertas.join(u'\n').toStdString();

    const Nota lida = ler(e.xml);
    EXPECT_EQ(lida.campo, n.campo);
    EXPECT_EQ(lida.rotulo, u"r\"1"_s); // the reader trims an attribute's value
    EXPECT_EQ(lida.dia, 7);
    EXPECT_EQ(lida.texto, n.texto);
    EXPECT_EQ(lida.valor, n.valor);
    EXPECT_EQ(lida.antigo, u"velho"_s);
}

TEST(CamposAtributos, AparadoSalvoComoEstaEConferidoPelaRegraDaLinha)
{
    // The length is checked after trimming: "  abc  " has 7 characters but passes the limit of 5
    // as 3. "abcdef" has 6, so it raises an alert yet is written whole.
    const struct {
        QString campo;
        QString escrito;
        QString alerta; // empty: none
    } casos[] = {
        {u"  abc  "_s, u"abc"_s, {}},
        {u"abcde"_s, u"abcde"_s, {}},
        {u"abcdef"_s, u"abcdef"_s, u"ID:T01/campo(Campo) - Tamanho maior que o máximo permitido."_s},
        {u"   "_s, u""_s, u"ID:T01/campo(Campo) - Nenhum valor informado."_s},
        {u""_s, u""_s, u"ID:T01/campo(Campo) - Nenhum valor informado."_s},
    };
    for (const auto& c : casos) {
        Nota n;
        n.campo = c.campo;
        // texto has a minimum of 1 too, so it is filled to keep the alert count about campo alone.
        n.texto = u"x"_s;
        const Escrito e = escrever(n);
        EXPECT_TRUE(e.xml.startsWith(u"<nota campo=\""_s + c.escrito + u"\" rotulo=\"\" dia=\"0\">"_s)) << e.xml.toStdString();
        // An alert is preceded by the open groups' tags.
        ASSERT_EQ(e.alertas.size(), c.alerta.isEmpty() ? 0 : 1) << c.campo.toStdString();
        if (!c.alerta.isEmpty()) {
            EXPECT_TRUE(e.alertas[0].endsWith(c.alerta)) << e.alertas[0].toStdString();
        }
    }
}

TEST(CamposAtributos, InteiroQueNaoEInteiroFalhaNomeandoOCampo)
{
    try {
        ler(u"<nota dia=\"x1\"><texto>a</texto></nota>"_s);
        FAIL() << "um dia que não é inteiro foi aceito";
    } catch (const Erro& e) {
        // The name in parentheses comes from comRotulo, not from the attribute's own name.
        EXPECT_EQ(e.mensagem(), u"'x1' não é um valor inteiro válido (nota/dia)"_s);
    }
}

TEST(CamposAtributos, NaoSaoNomesDeElementos)
{
    QSet<QString> nomes;
    nomesDaTabela(kNota, nomes);
    EXPECT_EQ(nomes, (QSet<QString> {u"texto"_s, u"valor"_s, u"antigo"_s}));
}

TEST(CamposObrigatoriedade, SegueAsCondicoesDoEscritor)
{
    Nota n;
    n.campo = u"c"_s;
    n.texto = u"x"_s;
    // Zero money is left out of an optional element, written in a required one.
    EXPECT_FALSE(escrever(n).xml.contains(u"<valor>"_s));
    EXPECT_TRUE(escrever(n, kRigor).xml.contains(u"<valor>0.00</valor>"_s));
}

TEST(CamposPortasDeVersao, ALeituraDesdeNaoImpedeAEscrita)
{
    const QString xml = u"<nota campo=\"c\" dia=\"1\"><texto>x</texto><antigo>velho</antigo></nota>"_s;
    // The gate is inclusive: version 2 skips the element without an error and leaves the field
    // empty, version 3 reads it.
    EXPECT_EQ(ler(xml, 2).antigo, u""_s);
    EXPECT_EQ(ler(xml, 3).antigo, u"velho"_s);
    Nota n;
    n.campo = u"c"_s;
    n.texto = u"x"_s;
    n.antigo = u"velho"_s;
    EXPECT_TRUE(escrever(n, 0, 2).xml.contains(u"<antigo>velho</antigo>"_s));
}
