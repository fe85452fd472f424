/*
 * Converts report definitions between JSON text and the Definicao structure. lerDefinicao parses
 * the text, reads the page settings and passes bands and sections to Leitor, which works down
 * through groups, subsections and elements. An error throws Erro at once, so a half-read
 * definition is not returned. escreverDefinicao walks the tree the other way through the escrever
 * overloads, leaving out absent bands and a number of empty or unset values to keep the text
 * short.
 */
#include "report/definicao.h"

#include "base/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorel::relatorio {

namespace {

// One table serves both directions: Leitor looks up the type by name and escrever looks up the
// name by type. A TipoElemento without a row here cannot be read, and would be written with no
// "tipo" key.
const QList<std::pair<TipoElemento, QString>>& nomesTipos()
{
    static const QList<std::pair<TipoElemento, QString>> t {
        {TipoElemento::Texto, QStringLiteral("texto")},
        {TipoElemento::Linha, QStringLiteral("linha")},
        {TipoElemento::Retangulo, QStringLiteral("retangulo")},
        {TipoElemento::Imagem, QStringLiteral("imagem")},
        {TipoElemento::CodigoBarras, QStringLiteral("codigoBarras")},
        {TipoElemento::QRCode, QStringLiteral("qrcode")},
    };
    return t;
}

// Holds only the origin of the text, so that an error found at any depth can name its source. The
// methods nest: secao calls banda, banda calls elemento, and elemento calls fonte and alinhamento.
class Leitor {
public:
    explicit Leitor(QString origem)
        : m_origem(std::move(origem))
    {
    }

    [[noreturn]] void falhar(const QString& motivo) const
    {
        throw Erro(QStringLiteral("Modelo de relatório inválido (%1): %2").arg(m_origem, motivo));
    }

    Fonte fonte(const QJsonObject& o) const
    {
        Fonte f;
        // Name and size fall back to what Fonte already holds when the key is missing or has the
        // wrong JSON type; the style flags fall back to false.
        f.nome = o.value(u"nome").toString(f.nome);
        f.tamanho = o.value(u"tamanho").toDouble(f.tamanho);
        f.negrito = o.value(u"negrito").toBool();
        f.italico = o.value(u"italico").toBool();
        f.sublinhado = o.value(u"sublinhado").toBool();
        return f;
    }

    // The two axes are read differently. An unknown horizontal word is an error, while an unknown
    // vertical word counts as the middle. With both keys missing the result is left and vertically
    // centred.
    Qt::Alignment alinhamento(const QJsonObject& o) const
    {
        Qt::Alignment a;
        const QString h = o.value(u"alinhamento").toString(QStringLiteral("esquerda"));
        if (h == u"direita")
            a |= Qt::AlignRight;
        else if (h == u"centro")
            a |= Qt::AlignHCenter;
        else if (h == u"esquerda")
            a |= Qt::AlignLeft;
        else
            falhar(QStringLiteral("alinhamento desconhecido \"%1\"").arg(h));
        const QString v = o.value(u"vertical").toString(QStringLiteral("meio"));
        if (v == u"topo")
            a |= Qt::AlignTop;
        else if (v == u"base")
            a |= Qt::AlignBottom;
        else
            a |= Qt::AlignVCenter;
        return a;
    }

    Elemento elemento(const QJsonObject& o) const
    {
        Elemento e;
        // An element without "tipo" is a text; a name that is present must match the table, though
        // in any case.
        const QString tipo = o.value(u"tipo").toString(QStringLiteral("texto"));
        bool achou = false;
        for (const auto& [t, nome] : nomesTipos())
            if (nome.compare(tipo, Qt::CaseInsensitive) == 0) {
                e.tipo = t;
                achou = true;
            }
        if (!achou)
            falhar(QStringLiteral("tipo de elemento desconhecido \"%1\"").arg(tipo));
        // Missing coordinates and sizes read as 0.
        e.caixa = QRectF(o.value(u"x").toDouble(), o.value(u"y").toDouble(), o.value(u"largura").toDouble(),
                         o.value(u"altura").toDouble());
        e.texto = o.value(u"texto").toString();
        // The contains tests for the font and the two colours keep the defaults of Elemento;
        // reading a missing key would overwrite them with an empty value.
        if (o.contains(u"fonte"))
            e.fonte = fonte(o.value(u"fonte").toObject());
        e.alinhamento = alinhamento(o);
        e.formato = o.value(u"formato").toString();
        e.cresce = o.value(u"cresce").toBool();
        e.fonteMinima = o.value(u"fonteMinima").toDouble();
        e.espessura = o.value(u"espessura").toDouble(e.espessura);
        if (o.contains(u"preenchimento"))
            e.preenchimento = QColor(o.value(u"preenchimento").toString());
        if (o.contains(u"cor"))
            e.cor = QColor(o.value(u"cor").toString());
        e.esticar = o.value(u"esticar").toBool();
        e.simbologia = o.value(u"simbologia").toString();
        return e;
    }

    // Tells an absent band from an empty one. A missing key, null or any other non-object gives
    // nullopt, while {} gives a band of height 0 with no elements.
    std::optional<Banda> banda(const QJsonValue& v) const
    {
        if (!v.isObject())
            return std::nullopt;
        const QJsonObject o = v.toObject();
        Banda b;
        b.altura = o.value(u"altura").toDouble();
        b.apenasPrimeiraPagina = o.value(u"apenasPrimeiraPagina").toBool();
        b.excetoPrimeiraPagina = o.value(u"excetoPrimeiraPagina").toBool();
        b.novaPagina = o.value(u"novaPagina").toBool();
        for (const QJsonValue& e : o.value(u"elementos").toArray())
            b.elementos << elemento(e.toObject());
        return b;
    }

    Secao secao(const QJsonObject& o) const
    {
        Secao s;
        s.conjunto = o.value(u"conjunto").toString();
        // The dataset name is required at every level, since subsections come through this same
        // method.
        if (s.conjunto.isEmpty())
            falhar(QStringLiteral("seção sem conjunto de dados"));
        s.campoMestre = o.value(u"campoMestre").toString();
        s.campoDetalhe = o.value(u"campoDetalhe").toString();
        s.cabecalho = banda(o.value(u"cabecalho"));
        // The detail band is not optional in Secao, so without the key the default band stays.
        if (auto d = banda(o.value(u"detalhe")))
            s.detalhe = *d;
        s.rodape = banda(o.value(u"rodape"));
        // Groups keep their order in the array.
        for (const QJsonValue& g : o.value(u"grupos").toArray()) {
            const QJsonObject go = g.toObject();
            Grupo grupo;
            grupo.expressao = go.value(u"expressao").toString();
            grupo.cabecalho = banda(go.value(u"cabecalho"));
            grupo.rodape = banda(go.value(u"rodape"));
            grupo.novaPagina = go.value(u"novaPagina").toBool();
            s.grupos << grupo;
        }
        // Subsections recurse, so they can nest to any depth and have groups and bands of their
        // own.
        for (const QJsonValue& sub : o.value(u"subsecoes").toArray())
            s.subsecoes << secao(sub.toObject());
        return s;
    }

private:
    QString m_origem;
};

QJsonObject escrever(const Fonte& f)
{
    return QJsonObject {{QStringLiteral("nome"), f.nome}, {QStringLiteral("tamanho"), f.tamanho}, {QStringLiteral("negrito"), f.negrito}, {QStringLiteral("italico"), f.italico}, {QStringLiteral("sublinhado"), f.sublinhado}};
}

// Position, size, font, alignment and thickness are written whatever their value; the other
// properties appear only when they are set.
QJsonObject escrever(const Elemento& e)
{
    QJsonObject o;
    for (const auto& [t, nome] : nomesTipos())
        if (t == e.tipo)
            o[QStringLiteral("tipo")] = nome;
    o[QStringLiteral("x")] = e.caixa.x();
    o[QStringLiteral("y")] = e.caixa.y();
    o[QStringLiteral("largura")] = e.caixa.width();
    o[QStringLiteral("altura")] = e.caixa.height();
    if (!e.texto.isEmpty())
        o[QStringLiteral("texto")] = e.texto;
    o[QStringLiteral("fonte")] = escrever(e.fonte);
    // Right is tested first, then centre, and whatever is left is written as "esquerda", so an
    // element with no horizontal flag reads back as left-aligned.
    o[QStringLiteral("alinhamento")] = (e.alinhamento & Qt::AlignRight) ? QStringLiteral("direita")
        : (e.alinhamento & Qt::AlignHCenter)                            ? QStringLiteral("centro")
                                                                        : QStringLiteral("esquerda");
    o[QStringLiteral("vertical")] = (e.alinhamento & Qt::AlignTop) ? QStringLiteral("topo")
        : (e.alinhamento & Qt::AlignBottom)                        ? QStringLiteral("base")
                                                                   : QStringLiteral("meio");
    if (!e.formato.isEmpty())
        o[QStringLiteral("formato")] = e.formato;
    if (e.cresce)
        o[QStringLiteral("cresce")] = true;
    if (e.fonteMinima > 0)
        o[QStringLiteral("fonteMinima")] = e.fonteMinima;
    o[QStringLiteral("espessura")] = e.espessura;
    // An invalid colour means no fill was given, so the key is left out instead of writing a
    // colour name for it.
    if (e.preenchimento.isValid())
        o[QStringLiteral("preenchimento")] = e.preenchimento.name();
    if (e.cor != QColor(Qt::black))
        o[QStringLiteral("cor")] = e.cor.name();
    if (e.esticar)
        o[QStringLiteral("esticar")] = true;
    if (!e.simbologia.isEmpty())
        o[QStringLiteral("simbologia")] = e.simbologia;
    return o;
}

// No band gives a JSON null, which banda reads back as absent. The callers test the optional
// first, so in practice the key is left out.
QJsonValue escrever(const std::optional<Banda>& b)
{
    if (!b)
        return QJsonValue();
    QJsonObject o {{QStringLiteral("altura"), b->altura}};
    if (b->apenasPrimeiraPagina)
        o[QStringLiteral("apenasPrimeiraPagina")] = true;
    if (b->excetoPrimeiraPagina)
        o[QStringLiteral("excetoPrimeiraPagina")] = true;
    QJsonArray els;
    for (const Elemento& e : b->elementos)
        els << escrever(e);
    o[QStringLiteral("elementos")] = els;
    return o;
}

QJsonObject escrever(const Secao& s)
{
    QJsonObject o {{QStringLiteral("conjunto"), s.conjunto}};
    // The two link fields go together: without a master field the detail field is not written
    // either.
    if (!s.campoMestre.isEmpty()) {
        o[QStringLiteral("campoMestre")] = s.campoMestre;
        o[QStringLiteral("campoDetalhe")] = s.campoDetalhe;
    }
    if (s.cabecalho)
        o[QStringLiteral("cabecalho")] = escrever(s.cabecalho);
    // The detail band is wrapped in an optional to reuse the band overload, and is therefore
    // written even when empty.
    o[QStringLiteral("detalhe")] = escrever(std::optional<Banda>(s.detalhe));
    if (s.rodape)
        o[QStringLiteral("rodape")] = escrever(s.rodape);
    QJsonArray grupos;
    for (const Grupo& g : s.grupos) {
        QJsonObject go {{QStringLiteral("expressao"), g.expressao}};
        if (g.cabecalho)
            go[QStringLiteral("cabecalho")] = escrever(g.cabecalho);
        if (g.rodape)
            go[QStringLiteral("rodape")] = escrever(g.rodape);
        if (g.novaPagina)
            go[QStringLiteral("novaPagina")] = true;
        grupos << go;
    }
    // Empty lists are left out, because the reader takes a missing array as an empty one.
    if (!grupos.isEmpty())
        o[QStringLiteral("grupos")] = grupos;
    QJsonArray subs;
    for (const Secao& sub : s.subsecoes)
        subs << escrever(sub);
    if (!subs.isEmpty())
        o[QStringLiteral("subsecoes")] = subs;
    return o;
}

} // namespace

// Throws Erro for malformed JSON, a root that is not an object, an unusable paper size, or any
// fault Leitor finds further down.
Definicao lerDefinicao(const QByteArray& json, const QString& origem)
{
    Leitor leitor(origem);
    QJsonParseError erro {};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &erro);
    if (erro.error != QJsonParseError::NoError)
        leitor.falhar(QStringLiteral("%1 na posição %2").arg(erro.errorString()).arg(erro.offset));
    if (!doc.isObject())
        leitor.falhar(QStringLiteral("o arquivo não descreve um relatório"));
    const QJsonObject o = doc.object();
    Definicao d;
    // A definition without a name takes its origin as the name.
    d.nome = o.value(u"nome").toString(origem);
    const QJsonArray papel = o.value(u"papel").toArray();
    // Only an array of exactly two entries replaces the default paper. The check below covers both
    // cases: [210, 297] passes, while ["A4", 297] gives a width of 0, because a string converts to
    // 0, and is refused.
    if (papel.size() == 2)
        d.papel = QSizeF(papel[0].toDouble(), papel[1].toDouble());
    if (d.papel.width() <= 0 || d.papel.height() <= 0)
        leitor.falhar(QStringLiteral("tamanho de papel inválido"));
    d.paisagem = o.value(u"paisagem").toBool();
    const QJsonArray m = o.value(u"margens").toArray();
    // The order is left, top, right, bottom, as in QMarginsF: [10, 5, 12, 8] has 5 at the top and
    // 8 at the bottom. Any other count keeps the default margins.
    if (m.size() == 4)
        d.margens = QMarginsF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble());
    d.cabecalhoPagina = leitor.banda(o.value(u"cabecalhoPagina"));
    d.titulo = leitor.banda(o.value(u"titulo"));
    d.cabecalhoColunas = leitor.banda(o.value(u"cabecalhoColunas"));
    for (const QJsonValue& s : o.value(u"secoes").toArray())
        d.secoes << leitor.secao(s.toObject());
    d.sumario = leitor.banda(o.value(u"sumario"));
    d.rodapePagina = leitor.banda(o.value(u"rodapePagina"));
    return d;
}

// QJsonObject keeps its keys sorted, so the order of the assignments here does not affect the text
// produced.
QByteArray escreverDefinicao(const Definicao& d)
{
    QJsonObject o;
    o[QStringLiteral("nome")] = d.nome;
    o[QStringLiteral("papel")] = QJsonArray {d.papel.width(), d.papel.height()};
    o[QStringLiteral("paisagem")] = d.paisagem;
    o[QStringLiteral("margens")] = QJsonArray {d.margens.left(), d.margens.top(), d.margens.right(), d.margens.bottom()};
    // Adds a page-level band only when it exists, so an absent one leaves no key behind.
    auto poe = [&](const char* nome, const std::optional<Banda>& b) {
        if (b)
            o[QLatin1String(nome)] = escrever(b);
    };
    poe("cabecalhoPagina", d.cabecalhoPagina);
    poe("titulo", d.titulo);
    poe("cabecalhoColunas", d.cabecalhoColunas);
    QJsonArray secoes;
    for (const Secao& s : d.secoes)
        secoes << escrever(s);
    // Unlike the groups and subsections of a section, this array is written even when empty.
    o[QStringLiteral("secoes")] = secoes;
    poe("sumario", d.sumario);
    poe("rodapePagina", d.rodapePagina);
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

} // namespace quorel::relatorio
