#include "fiscal/core/xml/leitor.h"

#include "base/errors.h"
#include "base/textcodec.h"
#include "fiscal/core/fiscalutil.h"

#include <QFile>
#include <QStringConverter>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace quorel {

TLeitorLerValorCampo OnLeitorLerValorCampo;

namespace {

QStringView aparar(QStringView s)
{
    qsizetype i = 0, f = s.size();
    while (i < f && s[i].unicode() <= 0x20)
        ++i;
    while (f > i && s[f - 1].unicode() <= 0x20)
        --f;
    return s.mid(i, f - i);
}

QStringView apararFim(QStringView s)
{
    qsizetype f = s.size();
    while (f > 0 && s[f - 1].unicode() <= 0x20)
        --f;
    return s.left(f);
}

// Upper-casing of the letters a to z only, so positions match the original text.
inline char16_t maiuscula(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

QString maiusculasAscii(QStringView s)
{
    QString r(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        r[i] = QChar(maiuscula(s[i].unicode()));
    return r;
}

// 0-based position of 'agulha' (already upper-cased) in 'texto' compared as upper case; -1 when absent.
qsizetype posicaoSemCaixa(QStringView texto, QStringView agulha, qsizetype de = 0)
{
    const qsizetype n = agulha.size();
    if (n == 0) return -1;
    const char16_t primeira = agulha[0].unicode();
    for (qsizetype i = de; i + n <= texto.size(); ++i) {
        if (maiuscula(texto[i].unicode()) != primeira) continue;
        qsizetype j = 1;
        while (j < n && maiuscula(texto[i + j].unicode()) == agulha[j].unicode())
            ++j;
        if (j == n) return i;
    }
    return -1;
}

// A name with nothing that ends a tag's name or its start (no blank, '<', '>', '/', ':').
bool nomeSimples(QStringView nome)
{
    if (nome.isEmpty()) return false;
    for (QChar c : nome)
        if (c == u'<' || c == u'>' || c == u'/' || c == u':' || c.isSpace()) return false;
    return true;
}

// The hash of a name as the index keys it: ASCII letters upper-cased (FNV-1a), never 0 (0 marks
// an empty bucket).
inline quint32 hashNome(QStringView nome)
{
    quint32 h = 2166136261u;
    for (QChar c : nome) {
        h ^= maiuscula(c.unicode());
        h *= 16777619u;
    }
    return h | 1u;
}

// The position of the next '<' from de, -1 when none: tags are a few characters apart, closer
// than a library search pays off.
inline qsizetype proximoMenor(QStringView g, qsizetype de)
{
    const char16_t* p = g.utf16();
    for (qsizetype i = de; i < g.size(); ++i)
        if (p[i] == u'<') return i;
    return -1;
}

// Two short names compared in place (the library's comparison costs more than a tag's name).
inline bool mesmoTexto(QStringView a, QStringView b)
{
    return a.size() == b.size() && std::memcmp(a.utf16(), b.utf16(), std::size_t(a.size()) * sizeof(char16_t)) == 0;
}

// Whether the text's name (any case) equals the upper-cased name.
inline bool mesmoNome(QStringView texto, QStringView maiusculo)
{
    if (texto.size() != maiusculo.size()) return false;
    for (qsizetype i = 0; i < texto.size(); ++i)
        if (maiuscula(texto[i].unicode()) != maiusculo[i].unicode()) return false;
    return true;
}

[[noreturn]] void erroConversao(QStringView texto)
{
    throw Erro(u'\'' + texto.toString() + QStringLiteral("' não é um valor inteiro válido"));
}

// The integer at 1-based positions [ini, ini+len) of the content; raises when it is not one.
int parte(QStringView c, qsizetype ini, qsizetype len)
{
    QStringView p = c.mid(ini - 1, len);
    bool ok = false;
    const int v = aparar(p).toInt(&ok);
    if (!ok || p.isEmpty()) erroConversao(p);
    return v;
}

QDate montarData(int ano, int mes, int dia)
{
    QDate d(ano, mes, dia);
    if (!d.isValid())
        throw Erro(QStringLiteral("Data inválida: %1/%2/%3").arg(dia).arg(mes).arg(ano));
    return d;
}

QTime montarHora(int h, int m, int s)
{
    QTime t(h, m, s);
    if (!t.isValid())
        throw Erro(QStringLiteral("Hora inválida: %1:%2:%3").arg(h).arg(m).arg(s));
    return t;
}

QDateTime relogio(QDate d, QTime t) { return QDateTime(d, t, Qt::UTC); }

// A plain decimal ("-123.4500"): digits with one point at most, fifteen digits at the most, so
// that the digits and the power of ten are exact doubles and one division rounds as the full
// conversion does. False for anything else.
bool decimalSimples(QStringView c, double& v)
{
    static constexpr double kPotencias[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    qsizetype i = 0;
    const bool negativo = !c.isEmpty() && c[0] == u'-';
    if (negativo) ++i;
    qint64 mantissa = 0;
    int digitos = 0, casas = -1;
    for (; i < c.size(); ++i) {
        const char16_t ch = c[i].unicode();
        if (ch == u'.') {
            if (casas >= 0) return false;
            casas = 0;
            continue;
        }
        if (ch < u'0' || ch > u'9' || ++digitos > 15) return false;
        mantissa = mantissa * 10 + (ch - u'0');
        if (casas >= 0) ++casas;
    }
    // A point must stand between digits (".5" and "5." take the full conversion).
    if (digitos == 0 || casas == 0 || c[negativo ? 1 : 0] == u'.') return false;
    const double r = casas > 0 ? double(mantissa) / kPotencias[casas] : double(mantissa);
    v = negativo ? -r : r;
    return true;
}

double lerDecimal(QStringView c)
{
    if (double v; decimalSimples(c, v)) return v;
    // Without a comma and with one point at most the text is already in the form converted below.
    if (!c.contains(u',') && c.count(u'.') <= 1) {
        bool ok = false;
        const double v = c.toDouble(&ok);
        return ok && std::isfinite(v) ? v : 0.0;
    }
    QString t = c.toString();
    // Both separators count; all but the last are thousands separators.
    qsizetype ultimo = -1;
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t[i] == u'.' || t[i] == u',') ultimo = i;
    QString limpo;
    limpo.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'.' || t[i] == u',') {
            if (i == ultimo) limpo.append(u'.');
            continue;
        }
        limpo.append(t[i]);
    }
    bool ok = false;
    const double v = limpo.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

int casasDoTipo(TpcnTipoCampo t)
{
    switch (t) {
    case tcDe2: return 2;
    case tcDe3: return 3;
    case tcDe4: return 4;
    case tcDe5: return 5;
    case tcDe6: return 6;
    case tcDe7: return 7;
    case tcDe8: return 8;
    case tcDe10: return 10;
    default: return 0;
    }
}

} // namespace

TLeitor::TLeitor()
{
    for (int i = 0; i < 11; ++i)
        FNivel.append(QString());
    m_nomesNivel.resize(12);
}

bool TLeitor::CarregarArquivo(const QString& CaminhoArquivo)
{
    QFile f(CaminhoArquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível abrir o arquivo ") + CaminhoArquivo);
    const QByteArray bytes = f.readAll();
    QString texto;
    if (auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder dec(*bom, QStringDecoder::Flag::Stateless);
        texto = dec.decode(bytes);
    } else {
        // No signature: UTF-8 when the bytes are valid UTF-8 (fiscal XML always is), else the
        // Windows single-byte code page.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        texto = utf8.decode(bytes);
        if (utf8.hasError()) texto = decodificar(bytes, "windows-1252");
    }
    // Line by line (CR LF, LF or CR), each followed by CR LF.
    QString r;
    r.reserve(texto.size() + 64);
    qsizetype i = 0;
    const qsizetype n = texto.size();
    while (i < n) {
        qsizetype j = i;
        while (j < n && texto[j] != u'\r' && texto[j] != u'\n')
            ++j;
        r.append(QStringView(texto).mid(i, j - i));
        r.append(QLatin1StringView("\r\n"));
        if (j < n && texto[j] == u'\r' && j + 1 < n && texto[j + 1] == u'\n') ++j;
        i = j + 1;
    }
    Arquivo = r;
    return true;
}

bool TLeitor::CarregarArquivo(QIODevice& Stream)
{
    Arquivo = QString::fromUtf8(Stream.readAll());
    return true;
}

QString TLeitor::rExtrai(int nivel, const QString& TagInicio, const QString& TagFim, int item)
{
    if (nivel < 1 || nivel > 10)
        throw std::out_of_range("TLeitor::rExtrai: nível fora de 1 a 10");
    FNivel[0] = Arquivo;
    const QString tagIni = aparar(TagInicio).toString();
    QString tagFim = aparar(TagFim).toString();
    if (tagFim.isEmpty()) tagFim = tagIni;
    Grupo.clear();

    // A group whose start tag the level's text does not hold is absent (whatever its number);
    // the first one is where the text's first start and first end tags of the name put it.
    if (tagFim == tagIni && nomeSimples(tagIni)) {
        const NomesAbertos& nomes = nomesDe(FNivel[nivel - 1], std::size_t(nivel - 1));
        const NomesAbertos::Nome* x = nomes.achar(tagIni);
        if (!x || x->abre < 0) return {};
        if (item == 1) return extrairPrimeiro(nivel, tagIni, *x);
    }

    QStringView texto(FNivel[nivel - 1]);
    const QString fecha = QStringLiteral("</") + tagFim + u'>';
    const QString fechaDoisPontos = QStringLiteral("</") + tagFim + u':';
    const QString abreNome = u'<' + tagIni;

    // An empty element written as one self-closing tag ("<cEAN/>", "<cEAN />",
    // "<cEAN a=\"1\"/>") has no closing tag. It is still an occurrence: counting closing tags
    // only would skip it and a loop over repeated elements would stop early. Finds the first
    // self-closing start tag that comes before any start tag left open; gives its span.
    struct Vazio {
        qsizetype inicio = -1, fim = -1;
    };
    auto primeiroVazio = [&](QStringView t) -> Vazio {
        qsizetype de = 0;
        while (true) {
            const qsizetype p = t.indexOf(abreNome, de);
            if (p < 0) return {};
            const qsizetype q = p + abreNome.size();
            if (q >= t.size()) return {};
            const QChar c = t.at(q);
            if (c == u'>') return {}; // an open start tag comes first
            if (c == u'/' || c.isSpace()) {
                const qsizetype gt = t.indexOf(u'>', q);
                if (gt < 0) return {};
                if (t.at(gt - 1) == u'/') return {p, gt + 1};
                return {}; // a start tag with attributes, left open
            }
            if (c == u':') return {};
            de = q; // a longer name ("<cEANTrib"): not this element
        }
    };
    auto fimDoPrimeiroFechamento = [&](QStringView t) -> qsizetype {
        qsizetype p = t.indexOf(fecha);
        if (p >= 0) return p + fecha.size();
        p = t.indexOf(fechaDoisPontos);
        if (p >= 0) return p + fechaDoisPontos.size();
        return -1;
    };
    // The self-closing element ends the current occurrence when it comes before the first
    // closing tag of the end name.
    auto vazioAntesDoFechamento = [&](QStringView t) -> Vazio {
        const Vazio v = primeiroVazio(t);
        if (v.inicio < 0) return {};
        const qsizetype f = fimDoPrimeiroFechamento(t);
        if (f >= 0 && f <= v.inicio) return {};
        return v;
    };

    for (int i = 1; i < item; ++i) {
        const Vazio v = vazioAntesDoFechamento(texto);
        if (v.inicio >= 0) {
            texto = texto.mid(v.fim);
            continue;
        }
        const qsizetype p = texto.indexOf(fecha);
        if (p < 0) return {};
        texto = texto.mid(p + fecha.size());
    }
    if (const Vazio v = vazioAntesDoFechamento(texto); v.inicio >= 0) {
        const QString resultado = texto.mid(v.inicio, v.fim - v.inicio).toString();
        FNivel[nivel] = resultado;
        Grupo = resultado;
        return resultado;
    }
    const qsizetype corte = fimDoPrimeiroFechamento(texto);
    if (corte < 0) return {};
    texto = texto.left(corte);

    qsizetype inicio = texto.indexOf(QString(u'<' + tagIni + u'>'));
    if (inicio < 0) inicio = texto.indexOf(QString(u'<' + tagIni + u' '));
    if (inicio < 0) inicio = texto.indexOf(QString(u'<' + tagIni + u':'));
    if (inicio < 0) return {};
    texto = texto.mid(inicio);
    const qsizetype fim = fimDoPrimeiroFechamento(texto);
    if (fim < 0) return {};
    const QString resultado = apararFim(texto.left(fim)).toString();
    FNivel[nivel] = resultado;
    Grupo = resultado;
    return resultado;
}

// rExtrai's first occurrence, from the positions of the name's first tags: the same cut as the
// searches below, without scanning the text for them.
QString TLeitor::extrairPrimeiro(int nivel, const QString& tag, const NomesAbertos::Nome& x)
{
    const QStringView texto(FNivel[nivel - 1]);
    const qsizetype tamanho = tag.size();
    // The end of the first closing tag ("</tag>", else "</tag:"), -1 when none.
    const qsizetype corte = x.fecha >= 0 ? x.fecha + tamanho + 3 : (x.fechaDoisPontos >= 0 ? x.fechaDoisPontos + tamanho + 3 : -1);
    // A self-closing first start tag comes first unless a closing tag ends before it.
    const qsizetype q = x.abre + 1 + tamanho;
    const QChar depois = texto.at(q);
    if (depois == u'/' || depois.isSpace()) {
        const qsizetype gt = texto.indexOf(u'>', q);
        if (gt >= 0 && texto.at(gt - 1) == u'/' && !(corte >= 0 && corte <= x.abre)) {
            const QString resultado = texto.mid(x.abre, gt + 1 - x.abre).toString();
            FNivel[nivel] = resultado;
            Grupo = resultado;
            return resultado;
        }
    }
    if (corte < 0) return {};
    // The first "<tag>", else "<tag ", else "<tag:" whole before the cut.
    const auto antesDoCorte = [&](qint32 p) { return p >= 0 && p + tamanho + 2 <= corte; };
    const qsizetype inicio = antesDoCorte(x.abreMaior) ? x.abreMaior
        : antesDoCorte(x.abreEspaco)                   ? x.abreEspaco
        : antesDoCorte(x.abreDoisPontos)               ? x.abreDoisPontos
                                                       : -1;
    if (inicio < 0) return {};
    const QStringView corpo = apararFim(texto.mid(inicio, corte - inicio));
    // A group that is its level's whole text shares it (and its index) instead of a copy.
    const QString resultado = corpo.size() == texto.size() ? FNivel[nivel - 1] : corpo.toString();
    FNivel[nivel] = resultado;
    Grupo = resultado;
    return resultado;
}

void TLeitor::NomesAbertos::construir(const QString& t)
{
    texto = t;
    // About one name in every eight characters, fewer distinct: at most half the buckets taken
    // from the start for a group's text, the table doubling past that (a whole document's).
    std::size_t tamanho = 16;
    while (tamanho < 256 && tamanho * 8 < std::size_t(t.size()))
        tamanho *= 2;
    baldes.assign(tamanho, Nome());
    ocupados = 0;
    const QStringView g(texto);
    const char16_t* p = g.utf16();
    const qsizetype n = g.size();
    for (qsizetype i = proximoMenor(g, 0); i >= 0; i = proximoMenor(g, i + 1)) {
        const bool fechamento = i + 1 < n && p[i + 1] == u'/';
        const qsizetype ini = fechamento ? i + 2 : i + 1;
        qsizetype j = ini;
        // The name's end and its hash (hashNome's) in one pass.
        quint32 h = 2166136261u;
        while (j < n) {
            const char16_t c = p[j];
            if (c == u'>' || c == u'/' || c == u':' || c == u'<' || c == u' ' || (c < 0x80 ? (c >= 0x09 && c <= 0x0d) : QChar::isSpace(c)))
                break;
            h = (h ^ maiuscula(c)) * 16777619u;
            ++j;
        }
        if (j >= n || j == ini || p[j] == u'<') continue;
        const QStringView nome = g.mid(ini, j - ini);
        if (fechamento && p[j] != u'>' && p[j] != u':') continue;
        Nome& x = lugar(nome, h | 1u);
        qint32& pos = !fechamento ? x.abre : (g[j] == u'>' ? x.fecha : x.fechaDoisPontos);
        if (pos < 0) pos = qint32(i);
        if (!fechamento) {
            qint32* forma = g[j] == u'>' ? &x.abreMaior : g[j] == u' ' ? &x.abreEspaco
                : g[j] == u':'                                         ? &x.abreDoisPontos
                                                                       : nullptr;
            if (forma && *forma < 0) *forma = qint32(i);
        }
    }
    valido = true;
}

TLeitor::NomesAbertos::Nome& TLeitor::NomesAbertos::lugar(QStringView nome, quint32 hash)
{
    if ((ocupados + 1) * 2 > baldes.size()) {
        std::vector<Nome> antigos(baldes.size() * 2);
        antigos.swap(baldes);
        const std::size_t mascara = baldes.size() - 1;
        for (const Nome& x : antigos) {
            if (!x.hash) continue;
            std::size_t b = x.hash & mascara;
            while (baldes[b].hash)
                b = (b + 1) & mascara;
            baldes[b] = x;
        }
    }
    const std::size_t mascara = baldes.size() - 1;
    for (std::size_t b = hash & mascara;; b = (b + 1) & mascara) {
        Nome& x = baldes[b];
        if (!x.hash) {
            x.hash = hash;
            x.nome = nome;
            ++ocupados;
            return x;
        }
        if (x.hash == hash && mesmoTexto(x.nome, nome)) return x;
    }
}

const TLeitor::NomesAbertos::Nome* TLeitor::NomesAbertos::achar(QStringView nome) const
{
    const quint32 h = hashNome(nome);
    const std::size_t mascara = baldes.size() - 1;
    for (std::size_t b = h & mascara;; b = (b + 1) & mascara) {
        const Nome& x = baldes[b];
        if (!x.hash) return nullptr;
        if (x.hash == h && mesmoTexto(x.nome, nome)) return &x;
    }
}

void TLeitor::NomesAbertos::acharSemCaixa(QStringView maiusculo, quint32 h, qsizetype& abre, qsizetype& fecha) const
{
    abre = -1;
    fecha = -1;
    const std::size_t mascara = baldes.size() - 1;
    // Every case of the name hashes alike: each one met on the way counts.
    for (std::size_t b = h & mascara;; b = (b + 1) & mascara) {
        const Nome& x = baldes[b];
        if (!x.hash) return;
        if (x.hash != h || !mesmoNome(x.nome, maiusculo)) continue;
        if (x.abreMaior >= 0 && (abre < 0 || x.abreMaior < abre)) abre = x.abreMaior;
        if (x.fecha >= 0 && (fecha < 0 || x.fecha < fecha)) fecha = x.fecha;
    }
}

const TLeitor::NomesAbertos& TLeitor::nomesDe(const QString& texto, std::size_t lugarSeNovo)
{
    for (const NomesAbertos& n : m_nomesNivel)
        if (n.vale(texto)) return n;
    NomesAbertos& n = m_nomesNivel[lugarSeNovo];
    n.construir(texto);
    return n;
}

const TLeitor::NomesAbertos& TLeitor::nomesDoGrupo()
{
    // The fields of one group are read one after another: its index is where it was last.
    if (m_nomesNivel[m_lugarDoGrupo].vale(Grupo)) return m_nomesNivel[m_lugarDoGrupo];
    for (std::size_t n = 0; n < m_nomesNivel.size(); ++n) {
        if (m_nomesNivel[n].vale(Grupo)) {
            m_lugarDoGrupo = n;
            return m_nomesNivel[n];
        }
    }
    // Grupo is mostly the text a level holds (what rExtrai cut last): indexed in that level's
    // place, where the next cut out of it looks.
    std::size_t lugar = m_nomesNivel.size() - 1;
    for (int n = 0; n < FNivel.size(); ++n) {
        if (FNivel[n].constData() == Grupo.constData() && FNivel[n].size() == Grupo.size()) {
            lugar = std::size_t(n);
            break;
        }
    }
    m_lugarDoGrupo = lugar;
    NomesAbertos& n = m_nomesNivel[lugar];
    n.construir(Grupo);
    return n;
}

void TLeitor::tagsDoGrupo(QStringView maiusculo, qsizetype& abre, qsizetype& fecha)
{
    // A name the index holds whole: not empty, nothing in it that ends a tag's name.
    if (nomeSimples(maiusculo)) {
        nomesDoGrupo().acharSemCaixa(maiusculo, hashNome(maiusculo), abre, fecha);
        return;
    }
    // A name the index does not hold whole is searched in the text, as whole tags: the text
    // between '<' and '>'. One that begins with '/' names closing tags only.
    const QStringView g(Grupo);
    abre = maiusculo.startsWith(u'/') ? -1 : posicaoSemCaixa(g, QString(u'<' + maiusculo.toString() + u'>'));
    fecha = posicaoSemCaixa(g, QString(QStringLiteral("</") + maiusculo.toString() + u'>'));
}

QVariant TLeitor::rCampo(TpcnTipoCampo Tipo, const QString& TAG, const QString& TAGparada)
{
    const QString tag = maiusculasAscii(aparar(TAG));
    const QString parada = maiusculasAscii(aparar(TAGparada));
    const QStringView g(Grupo);

    // 1-based positions, 0 when absent. A name holding '<' or '>' cannot be an index's name:
    // such a tag is searched in the text.
    const bool indexavel = !tag.contains(u'<') && !tag.contains(u'>') && !parada.contains(u'<') && !parada.contains(u'>');
    const qsizetype tamanhoAbre = tag.size() + 2;
    qsizetype inicio = 0, fechaEm = 0;
    if (indexavel) {
        tagsDoGrupo(tag, inicio, fechaEm);
        ++inicio;
        ++fechaEm;
    } else {
        inicio = posicaoSemCaixa(g, QString(u'<' + tag + u'>')) + 1;
        fechaEm = posicaoSemCaixa(g, QString(QStringLiteral("</") + tag + u'>')) + 1;
    }
    qsizetype limite;
    if (!parada.isEmpty()) {
        if (indexavel) {
            qsizetype fechaParada = -1;
            tagsDoGrupo(parada, limite, fechaParada);
            ++limite;
        } else {
            limite = posicaoSemCaixa(g, QString(u'<' + parada + u'>')) + 1;
        }
        if (limite == 0) limite = inicio;
    } else {
        limite = fechaEm;
    }

    return valorDoCampo(Tipo, tag, conteudoDoCampo(inicio, fechaEm, limite, tamanhoAbre));
}

// The trimmed content found from the 1-based positions of the open and close tags (0: absent)
// and of the stop.
QStringView TLeitor::conteudoDoCampo(qsizetype inicio, qsizetype fechaEm, qsizetype limite, qsizetype tamanhoAbre) const
{
    const QStringView g(Grupo);
    QStringView conteudo;
    if (limite >= inicio) {
        qsizetype comeco; // 1-based first character of the content
        if (inicio > 0)
            comeco = inicio + tamanhoAbre;
        else
            comeco = PosLast(u">", g.left(limite > 0 ? limite - 1 : 0)) + 1;
        const qsizetype fim = fechaEm;
        const qsizetype tamanho = fim - comeco;
        if (tamanho > 0) conteudo = aparar(g.mid(comeco - 1, tamanho));
    }
    return conteudo;
}

namespace {
// One code unit of a name, whatever the view's kind of character.
template <typename C>
char32_t unidade(C c)
{
    if constexpr (std::is_same_v<C, QChar>)
        return c.unicode();
    else if constexpr (std::is_same_v<C, QLatin1Char>)
        return uchar(c.toLatin1());
    else
        return uchar(c);
}
} // namespace

QVariant TLeitor::rCampoNome(TpcnTipoCampo Tipo, QAnyStringView TAG)
{
    // The name upper-cased in place, and hashed as the index keys it, in one pass; anything but
    // a short plain ASCII name takes the general path.
    char16_t nome[64];
    qsizetype n = 0;
    quint32 hash = 2166136261u;
    bool inteiro = true; // a name the index holds whole (no '/' or ':')
    const bool simples = TAG.visit([&](auto v) {
        if (v.size() >= qsizetype(sizeof nome / sizeof nome[0])) return false;
        for (auto ch : v) {
            const char32_t u = unidade(ch);
            if (u <= 0x20 || u >= 0x7f || u == '<' || u == '>') return false;
            if (u == '/' || u == ':') inteiro = false;
            const char16_t m = maiuscula(char16_t(u));
            nome[n++] = m;
            hash = (hash ^ m) * 16777619u;
        }
        return n > 0;
    });
    if (!simples) return rCampo(Tipo, TAG.toString());
    const QStringView tag(nome, n);
    qsizetype inicio = -1, fechaEm = -1;
    if (inteiro)
        nomesDoGrupo().acharSemCaixa(tag, hash | 1u, inicio, fechaEm);
    else
        tagsDoGrupo(tag, inicio, fechaEm);
    ++inicio;
    ++fechaEm;
    return valorDoCampo(Tipo, tag, conteudoDoCampo(inicio, fechaEm, fechaEm, n + 2));
}

QVariant TLeitor::valorDoCampo(TpcnTipoCampo Tipo, QStringView tag, QStringView c) const
{
    if (OnLeitorLerValorCampo) {
        QVariant valor;
        bool tratado = false;
        OnLeitorLerValorCampo(Tipo, tag.toString(), c.toString(), valor, tratado);
        if (tratado) return valor;
    }

    switch (Tipo) {
    case tcStr:
        if (c.isEmpty()) return QString();
        // The content is trimmed already: only a reference or a CDATA section changes it.
        for (QChar ch : c)
            if (ch == u'&' || ch == u'<') return ReverterFiltroTextoXML(c.toString());
        return c.toString();
    case tcEsp: return c.toString();
    case tcInt:
    case tcInt64: {
        bool soDigitos = !c.isEmpty();
        for (QChar ch : c)
            soDigitos = soDigitos && ch >= u'0' && ch <= u'9';
        if (soDigitos) {
            bool ok = false;
            if (Tipo == tcInt) {
                const int v = c.toInt(&ok);
                return ok ? v : 0;
            }
            const qint64 v = c.toLongLong(&ok);
            return ok ? v : qint64(0);
        }
        QString digitos;
        for (QChar ch : c)
            if (ch >= u'0' && ch <= u'9') digitos.append(ch);
        bool ok = false;
        if (Tipo == tcInt) {
            const int v = digitos.toInt(&ok);
            return ok ? v : 0;
        }
        const qint64 v = digitos.toLongLong(&ok);
        return ok ? v : qint64(0);
    }
    case tcDe2:
    case tcDe3:
    case tcDe4:
    case tcDe5:
    case tcDe6:
    case tcDe7:
    case tcDe8:
    case tcDe10: {
        if (c.isEmpty()) return 0.0;
        if (FloatIsIntString) {
            const int casas = casasDoTipo(Tipo);
            QString digitos;
            for (QChar ch : c)
                if (ch >= u'0' && ch <= u'9') digitos.append(ch);
            if (digitos.size() < casas) digitos = digitos.rightJustified(casas, u'0');
            const QString decimal = digitos.left(digitos.size() - casas) + u'.' + digitos.right(casas);
            bool ok = false;
            const double v = decimal.toDouble(&ok);
            return ok ? v : 0.0;
        }
        return lerDecimal(c);
    }
    case tcDat:
        if (c.isEmpty()) return QDateTime();
        return relogio(montarData(parte(c, 1, 4), parte(c, 6, 2), parte(c, 9, 2)), QTime(0, 0));
    case tcDatCFe:
        if (c.isEmpty()) return QDateTime();
        return relogio(montarData(parte(c, 1, 4), parte(c, 5, 2), parte(c, 7, 2)), QTime(0, 0));
    case tcDatVcto:
        if (c.isEmpty()) return QDateTime();
        return relogio(montarData(parte(c, 7, 4), parte(c, 4, 2), parte(c, 1, 2)), QTime(0, 0));
    case tcDatHor: {
        if (c.isEmpty()) return QDateTime();
        auto segundos = [&](qsizetype ini) {
            QStringView s = c.mid(ini - 1, 2);
            bool ok = false;
            const int v = s.toInt(&ok);
            return ok ? v : 0;
        };
        if (!c.contains(u'/')) {
            const QDate d = montarData(parte(c, 1, 4), parte(c, 6, 2), parte(c, 9, 2));
            return relogio(d, montarHora(parte(c, 12, 2), parte(c, 15, 2), segundos(18)));
        }
        const QDate d = montarData(parte(c, 7, 4), parte(c, 4, 2), parte(c, 1, 2));
        const bool separado = c.size() >= 11 && (c[10] == u'T' || c[10] == u' ');
        if (separado) return relogio(d, montarHora(parte(c, 12, 2), parte(c, 15, 2), segundos(18)));
        return relogio(d, montarHora(parte(c, 11, 2), parte(c, 14, 2), segundos(17)));
    }
    case tcHor:
        if (c.isEmpty()) return QDateTime();
        return relogio(QDate(1899, 12, 30), montarHora(parte(c, 1, 2), parte(c, 4, 2), parte(c, 7, 2)));
    case tcHorCFe:
        if (c.isEmpty()) return QDateTime();
        return relogio(QDate(1899, 12, 30), montarHora(parte(c, 1, 2), parte(c, 3, 2), parte(c, 5, 2)));
    case tcDatHorCFe:
        if (c.isEmpty()) return QDateTime();
        return relogio(montarData(parte(c, 1, 4), parte(c, 5, 2), parte(c, 7, 2)),
                       montarHora(parte(c, 9, 2), parte(c, 11, 2), parte(c, 13, 2)));
    case tcBoolStr:
    case tcStrOrig:
    case tcNumStr:
    case tcDe1:
        break;
    }
    throw Erro(QStringLiteral("Tag <") + tag.toString() + QStringLiteral("> com conteúdo inválido. ") + c.toString());
}

QString TLeitor::rCampoCNPJCPF(const QString& TAGparada)
{
    QString r = rCampo(tcStr, QStringLiteral("CNPJ"), TAGparada).toString();
    if (aparar(r).isEmpty()) r = rCampo(tcStr, QStringLiteral("CPF"), TAGparada).toString();
    return r;
}

QString TLeitor::rAtributo(const QString& Atributo, const QString& Tag)
{
    const QString atributo = aparar(Atributo).toString();
    if (atributo.isEmpty()) return {};
    const QString tag = aparar(Tag).toString();
    const QStringView g(Grupo);

    // 1-based positions, 0 when absent.
    const qsizetype posTag = tag.isEmpty() ? 0 : g.indexOf(tag) + 1;
    auto buscar = [&](qsizetype de) -> qsizetype {
        const qsizetype inicio = de > 0 ? de - 1 : 0;
        if (atributo.endsWith(u'=')) return g.indexOf(atributo, inicio) + 1;
        qsizetype p = g.indexOf(QString(atributo + u'='), inicio);
        if (p < 0) p = g.indexOf(QString(atributo + u' '), inicio);
        return p + 1;
    };
    qsizetype pos = buscar(1);
    if (posTag > 0 && (pos == 0 || pos < posTag)) pos = buscar(posTag);
    if (pos == 0) return {};

    QStringView resto = aparar(g.mid(pos - 1 + atributo.size()));
    const qsizetype aspasDuplas = resto.indexOf(u'"');
    const qsizetype aspasSimples = resto.indexOf(u'\'');
    QChar aspas = u'"';
    if (aspasDuplas < 0 || (aspasSimples >= 0 && aspasSimples < aspasDuplas)) aspas = u'\'';
    const qsizetype abre = resto.indexOf(aspas);
    if (abre < 0) return {};
    resto = aparar(resto.mid(abre + 1));
    const qsizetype fecha = resto.indexOf(aspas);
    if (fecha <= 0) return {};
    return ReverterFiltroTextoXML(resto.left(fecha).toString());
}

qsizetype TLeitor::PosLast(QStringView SubStr, QStringView S)
{
    if (SubStr.isEmpty()) return 0;
    return S.lastIndexOf(SubStr) + 1;
}

void TLeitor::GroupStore()
{
    FGroup.append(Grupo);
}

void TLeitor::GroupRestore(bool ARemoveLast)
{
    if (FGroup.isEmpty()) {
        Grupo = Arquivo;
        return;
    }
    Grupo = FGroup.last();
    if (ARemoveLast) FGroup.removeLast();
}

} // namespace quorel
