/*
 * Turns layout calls in units of 1/96 inch into drawing operations in millimetres and spreads them
 * over pages. A Banda collects operations relative to its own top left corner and grows to the
 * lowest point drawn; Paginador copies them onto the page at its vertical cursor, shifted by the
 * margins. Its callbacks must be set before the first page opens, because footers are asked for at
 * opening to fix how far the body may reach. Placing bands opens and closes pages as needed;
 * terminar comes last, since it closes the open page, fills in page numbers and moves the document
 * out.
 */
#include "fiscal/impressao/folha.h"

#include "report/codigos.h"
#include "report/divisao.h"
#include "report/fontes.h"

#include <cmath>

namespace quorel::impressao {

using relatorio::Fonte;
using relatorio::Medidor;
using relatorio::Operacao;
using relatorio::TipoOperacao;

namespace {
// Room the painter keeps between a text and the sides of its box (mm).
constexpr double FolgaTexto = 0.4;
// Slack in mm, so that a band that exactly fills the page is not pushed over by rounding.
constexpr double Eps = 1e-6;
} // namespace

Fonte fonteAltura(const QString& nome, double alturaCaractere, bool negrito)
{
    // 96 units and 72 points both make an inch, so 16 units give 12 points.
    return fontePontos(nome, alturaCaractere * 0.75, negrito);
}

Fonte fontePontos(const QString& nome, double pontos, bool negrito)
{
    Fonte f;
    f.nome = nome;
    f.tamanho = pontos;
    f.negrito = negrito;
    return f;
}

QStringList Banda::linhasTexto(const QString& texto, const Fonte& fonte, double largura, bool quebrar)
{
    // Wrapping measures against the width less the slack on both sides, held at zero for very
    // narrow boxes. Without wrapping, only the text's own line breaks count, and an empty text
    // still gives one empty line.
    if (quebrar)
        return Medidor::quebrar(fonte, texto, std::max(0.0, mm(largura) - 2 * FolgaTexto));
    QString t = texto;
    t.remove(QLatin1Char('\r'));
    return t.split(QLatin1Char('\n'));
}

double Banda::alturaLinha(const Fonte& fonte)
{
    return unidades(Medidor::alturaLinha(fonte));
}

double Banda::texto(double x, double y, double largura, double altura, const QString& texto, const Fonte& fonte,
                    Qt::Alignment alinhamento, bool quebrar, const QColor& cor)
{
    Operacao op;
    op.tipo = TipoOperacao::Texto;
    op.fonte = fonte;
    op.alinhamento = alinhamento;
    op.cor = cor;
    op.alturaLinha = Medidor::alturaLinha(fonte);
    op.linhas = linhasTexto(texto, fonte, largura, quebrar);
    // Only wrapped text can enlarge its box; unwrapped text keeps the given height. The value
    // returned is the height of the lines in both cases, so it can be smaller or larger than the
    // box.
    const double precisa = quebrar ? op.linhas.size() * unidades(op.alturaLinha) : 0;
    const double h = std::max(altura, precisa);
    op.caixa = QRectF(mm(x), mm(y), mm(largura), mm(h));
    const double alturaTexto = op.linhas.size() * unidades(op.alturaLinha);
    m_ops << std::move(op);
    crescer(y + h);
    return alturaTexto;
}

void Banda::linha(double x1, double y1, double x2, double y2, double espessuraMm)
{
    Operacao op;
    op.tipo = TipoOperacao::Linha;
    op.caixa = QRectF(QPointF(mm(x1), mm(y1)), QPointF(mm(x2), mm(y2)));
    op.espessura = espessuraMm;
    m_ops << std::move(op);
    crescer(std::max(y1, y2));
}

void Banda::retangulo(double x, double y, double largura, double altura, double espessuraMm, const QColor& preenchimento)
{
    Operacao op;
    op.tipo = TipoOperacao::Retangulo;
    op.caixa = QRectF(mm(x), mm(y), mm(largura), mm(altura));
    op.espessura = espessuraMm;
    op.preenchimento = preenchimento;
    m_ops << std::move(op);
    crescer(y + altura);
}

void Banda::imagem(double x, double y, double largura, double altura, const QImage& img, bool manterProporcao)
{
    // A null image adds no operation and does not grow the band, so no room is reserved for it.
    if (img.isNull())
        return;
    Operacao op;
    op.tipo = TipoOperacao::Imagem;
    op.caixa = QRectF(mm(x), mm(y), mm(largura), mm(altura));
    op.imagem = img;
    op.manterProporcao = manterProporcao;
    m_ops << std::move(op);
    crescer(y + altura);
}

void Banda::codigoBarras(double x, double y, double largura, double altura, const QString& simbologia,
                         const QString& conteudo)
{
    if (conteudo.trimmed().isEmpty())
        return;
    // The box is converted first because the bars are computed inside it, in the same millimetre
    // coordinates. Later shifts must therefore move box and bars together.
    const QRectF caixa(mm(x), mm(y), mm(largura), mm(altura));
    simbolo(caixa, simbologia.toUpper(), conteudo, relatorio::barrasCodigo(simbologia, conteudo, caixa));
}

void Banda::qrcode(double x, double y, double largura, double altura, const QString& conteudo)
{
    if (conteudo.trimmed().isEmpty())
        return;
    const QRectF caixa(mm(x), mm(y), mm(largura), mm(altura));
    simbolo(caixa, QStringLiteral("QRCODE"), conteudo, relatorio::barrasQRCode(conteudo, caixa));
}

void Banda::simbolo(const QRectF& caixa, const QString& simbologia, const QString& conteudo, QList<QRectF> barras)
{
    Operacao op;
    op.tipo = TipoOperacao::Barras;
    op.caixa = caixa;
    op.conteudo = conteudo;
    op.simbologia = simbologia;
    op.barras = std::move(barras);
    m_ops << std::move(op);
    // The box is already in millimetres here, while the band's height is kept in units.
    crescer(unidades(caixa.bottom()));
}

void Banda::campo(double x, double y, double largura, double altura, const QString& legenda, const QString& valor,
                  const Fonte& fonteLegenda, const Fonte& fonteValor, Qt::Alignment alinhamento)
{
    if (!legenda.isEmpty())
        texto(x + 2, y + 1, largura - 4, alturaLinha(fonteLegenda), legenda, fonteLegenda);
    // The caption's row is set aside even when the caption is empty, so values in neighbouring
    // fields line up. With a field 30 high at y 0 and a caption line of 10, the value box starts
    // at 11 and is 18 high, ending one unit above the foot.
    const double topo = y + 1 + alturaLinha(fonteLegenda);
    if (!valor.isEmpty())
        texto(x + 3, topo, largura - 6, std::max(0.0, y + altura - topo - 1), valor, fonteValor,
              (alinhamento & Qt::AlignHorizontal_Mask) | Qt::AlignBottom);
}

void Banda::linhaTracejada(double x1, double x2, double y, double traco, double espaco)
{
    // The last dash is cut at x2: from 0 to 8 with the default sizes, the dashes are 0 to 3 and 6
    // to 8. traco plus espaco must be above zero, or x would not advance.
    for (double x = x1; x < x2; x += traco + espaco)
        linha(x, y, std::min(x + traco, x2), y, 0.15);
}

void Banda::deslocar(double dx, double dy)
{
    // The band's height is left as it was; a caller that moves drawings down must set it if it
    // should cover them.
    for (Operacao& op : m_ops) {
        op.caixa.translate(mm(dx), mm(dy));
        for (QRectF& r : op.barras)
            r.translate(mm(dx), mm(dy));
    }
}

void Banda::anexar(const Banda& outra, double dy)
{
    // Works on copies, so the other band can be used again. Its marca is not taken over.
    for (Operacao op : outra.m_ops) {
        op.caixa.translate(0, mm(dy));
        for (QRectF& r : op.barras)
            r.translate(0, mm(dy));
        m_ops << std::move(op);
    }
    crescer(dy + outra.altura());
}

// ---------------------------------------------------------------------------------------------

Paginador::Paginador(const QSizeF& papel, const QMarginsF& margens)
    : m_papel(papel)
    , m_margens(margens)
{
    m_doc.papel = papel;
}

double Paginador::larguraUtil() const
{
    return unidades(m_papel.width() - m_margens.left() - m_margens.right());
}

double Paginador::restante() const
{
    // With no page open this is the full height between the margins, before any opening or closing
    // bands take their share. On an open page it turns negative after a band that could not be cut
    // ran past the limit.
    return m_aberta ? unidades(m_limite - m_y) : unidades(m_papel.height() - m_margens.top() - m_margens.bottom());
}

void Paginador::abrir()
{
    ++m_pagina;
    m_aberta = true;
    m_conteudo = false;
    m_atual = relatorio::Pagina();
    m_marcas.clear();
    m_y = m_margens.top();
    // The footer comes before the opening bands because its total height sets m_limite. Opening
    // bands go straight through emitir, leaving m_conteudo false: they do not count as body
    // content.
    m_rodape = rodape ? rodape(m_pagina) : QList<Banda>();
    double alturaRodape = 0;
    for (const Banda& b : m_rodape)
        alturaRodape += mm(b.altura());
    m_limite = m_papel.height() - m_margens.bottom() - alturaRodape;
    if (abertura)
        for (const Banda& b : abertura(m_pagina))
            emitir(b);
}

void Paginador::fechar()
{
    if (!m_aberta)
        return;
    double y = m_limite;
    for (const Banda& b : m_rodape) {
        // emitir draws at m_y, so the cursor is lent to each footer band and then put back. This
        // also records footer marks at their real position.
        const double salvo = m_y;
        m_y = y;
        emitir(b);
        y += mm(b.altura());
        m_y = salvo;
    }
    // Runs after the footer so that its marks are known too. The returned operations are in
    // millimetres from the paper's corner, with no margin added, and go ahead of the page's own so
    // they are painted first.
    if (fundo) {
        QList<Operacao> atras = fundo(m_pagina, m_marcas);
        if (!atras.isEmpty()) {
            atras << m_atual.operacoes;
            m_atual.operacoes = std::move(atras);
        }
    }
    m_doc.paginas << std::move(m_atual);
    m_atual = relatorio::Pagina();
    m_aberta = false;
}

void Paginador::novaPagina()
{
    if (m_aberta)
        fechar();
    abrir();
}

void Paginador::emitir(const Banda& banda)
{
    // Marks are kept per page; a second band with the same mark on one page replaces the first
    // one's positions.
    if (!banda.marca.isEmpty()) {
        m_marcas.insert(banda.marca, unidades(m_y));
        m_marcas.insert(banda.marca + QStringLiteral(":fundo"), unidades(m_y) + banda.altura());
    }
    for (Operacao op : banda.operacoes()) {
        op.caixa.translate(m_margens.left(), m_y);
        for (QRectF& r : op.barras)
            r.translate(m_margens.left(), m_y);
        m_atual.operacoes << std::move(op);
    }
    m_y += mm(banda.altura());
}

namespace {

// Cuts a band at `disponivel` (mm): what fits stays in the band, the rest is returned.
std::optional<Banda> dividir(Banda& banda, double disponivel)
{
    // When nothing can be cut the band is left untouched. After a cut, the first part is given
    // exactly the available height, and the rest carries no marca, so a mark stays with the page
    // where the band began.
    std::optional<relatorio::BandaDividida> d = relatorio::dividirOperacoes(banda.operacoes(), disponivel);
    if (!d)
        return std::nullopt;
    Banda resto(unidades(d->alturaResto));
    resto.operacoes() = std::move(d->resto);
    banda.operacoes() = std::move(d->primeira);
    banda.setAltura(unidades(disponivel));
    return resto;
}

} // namespace

void Paginador::colocar(const Banda& banda)
{
    if (!m_aberta)
        abrir();
    Banda b = banda;
    // A page with no body content yet is not left behind: a band too tall for it would otherwise
    // leave a page of headers only. Such a band goes on to the cutting loop, which repeats while
    // the rest is still too tall.
    if (m_conteudo && m_y + mm(b.altura()) > m_limite + Eps)
        novaPagina();
    while (m_y + mm(b.altura()) > m_limite + Eps) {
        std::optional<Banda> resto = dividir(b, m_limite - m_y);
        if (!resto)
            break; // nothing to cut: drawn as it is
        emitir(b);
        m_conteudo = true;
        novaPagina();
        b = std::move(*resto);
    }
    emitir(b);
    m_conteudo = true;
}

relatorio::Documento Paginador::terminar(const QString& titulo)
{
    // A document without body bands still gets one page, with its opening and closing bands.
    if (!m_aberta && m_doc.paginas.isEmpty())
        abrir();
    fechar();
    m_doc.titulo = titulo;
    // The total is known only now that the last page is closed. Lines were already measured and
    // wrapped with the placeholders in them, and are not laid out again.
    const QString total = QString::number(m_doc.paginas.size());
    for (qsizetype p = 0; p < m_doc.paginas.size(); ++p) {
        const QString numero = QString::number(p + 1);
        for (Operacao& op : m_doc.paginas[p].operacoes) {
            if (op.tipo != TipoOperacao::Texto)
                continue;
            for (QString& l : op.linhas) {
                if (!l.contains(QLatin1Char('[')))
                    continue;
                l.replace(QLatin1String("[PAGE#]"), numero);
                l.replace(QLatin1String("[TOTALPAGES#]"), total);
            }
        }
    }
    return std::move(m_doc);
}

} // namespace quorel::impressao
