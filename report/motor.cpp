/*
 * Lays a report definition out over pages, turning bands and data rows into positioned drawing
 * operations. gerar() runs paginar() once or twice; paginar() walks the sections, and
 * processarSecao() sends their bands to colocar(), which prepares a band, breaks the page when
 * needed and emits it at m_y. Texts are resolved during preparation by substituir() and avaliar(),
 * which read each dataset's current row from m_linhaAtual, so that map must be right before a band
 * is placed. An Escopo tells the totals which rows to take.
 */
#include "report/motor.h"

#include "base/currency.h"
#include "base/errors.h"
#include "report/codigos.h"
#include "report/divisao.h"
#include "report/fontes.h"
#include "report/formatos.h"

#include <QFile>
#include <QRegularExpression>
#include <cmath>

namespace quorel::relatorio {

namespace {

// Room between a text and the sides of its box.
constexpr double Folga = 0.4;

// These overloads follow the nesting of the definition. A band they did not visit could print 0 as
// the total, since the second pass runs only when one of them finds the name; a match outside
// brackets merely costs that extra pass.
bool usaTotalPaginas(const Banda& b)
{
    for (const Elemento& e : b.elementos)
        if (e.texto.contains(QLatin1String("TOTALPAGES#"), Qt::CaseInsensitive))
            return true;
    return false;
}

bool usaTotalPaginas(const std::optional<Banda>& b)
{
    return b && usaTotalPaginas(*b);
}

bool usaTotalPaginas(const Secao& s)
{
    if (usaTotalPaginas(s.cabecalho) || usaTotalPaginas(s.detalhe) || usaTotalPaginas(s.rodape))
        return true;
    for (const Grupo& g : s.grupos)
        if (usaTotalPaginas(g.cabecalho) || usaTotalPaginas(g.rodape))
            return true;
    for (const Secao& sub : s.subsecoes)
        if (usaTotalPaginas(sub))
            return true;
    return false;
}

bool usaTotalPaginas(const Definicao& d)
{
    if (usaTotalPaginas(d.cabecalhoPagina) || usaTotalPaginas(d.titulo) || usaTotalPaginas(d.cabecalhoColunas)
        || usaTotalPaginas(d.sumario) || usaTotalPaginas(d.rodapePagina))
        return true;
    for (const Secao& s : d.secoes)
        if (usaTotalPaginas(s))
            return true;
    return false;
}

bool iguais(const QVariant& a, const QVariant& b)
{
    bool okA = false, okB = false;
    const double da = a.toDouble(&okA);
    const double db = b.toDouble(&okB);
    // Compares as numbers only when neither side is a string. The integer 7 matches "7 " through
    // the trimmed text below, but not "07".
    if (okA && okB && a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString)
        return da == db;
    return a.toString().trimmed() == b.toString().trimmed();
}

QImage carregarImagem(const QVariant& v)
{
    QImage img;
    if (v.typeId() == QMetaType::QByteArray) {
        img.loadFromData(v.toByteArray());
        return img;
    }
    const QString t = v.toString().trimmed();
    if (t.isEmpty())
        return img;
    // A text is tried first as a file name and then as the picture's own content, one byte per
    // character. Whatever cannot be read leaves a null image, which preparar() tests for.
    if (QFile::exists(t))
        img.load(t);
    else
        img.loadFromData(t.toLatin1());
    return img;
}

} // namespace

Motor::Motor(const Definicao& definicao, const Dados& dados, Variaveis variaveis)
    : m_def(definicao)
    , m_dados(dados)
    , m_variaveis(std::move(variaveis))
    , m_agora(QDateTime::currentDateTime())
{
}

Documento Motor::gerar()
{
    m_passadas = 0;
    m_totalPaginas = 0;
    paginar();
    // The first pass prints 0 as the total and serves to count the pages; the second lays
    // everything out again with that count.
    if (usaTotalPaginas(m_def)) {
        m_totalPaginas = int(m_doc.paginas.size());
        paginar();
    }
    return m_doc;
}

void Motor::paginar()
{
    ++m_passadas;
    // The second pass must start from the same state as the first, so pages, numbering and current
    // rows are cleared here; novaPagina() resets the position.
    m_doc = Documento();
    m_doc.titulo = m_def.nome;
    m_doc.papel = m_def.papelImpresso();
    m_pagina = Pagina();
    m_temPagina = false;
    m_numPagina = 0;
    m_linhaAtual.clear();

    double rodape = 0;
    if (m_def.rodapePagina)
        rodape = m_def.rodapePagina->altura;
    // Measured from the top of the paper: 297 mm with a 10 mm margin and a 15 mm footer gives 272.
    // The footer's room is kept even on pages where its flags leave it out.
    m_limite = m_doc.papel.height() - m_def.margens.bottom() - rodape;

    // Opened before any data is read, so a report without rows still has a page.
    novaPagina();
    Escopo principal;
    for (qsizetype i = 0; i < m_def.secoes.size(); ++i) {
        const Secao& s = m_def.secoes[i];
        const ConjuntoDados& cd = conjuntoObrigatorio(s.conjunto);
        QList<qsizetype> linhas;
        linhas.reserve(cd.registros());
        for (qsizetype l = 0; l < cd.registros(); ++l)
            linhas << l;
        // The summary's totals take their scope from the first section.
        if (i == 0) {
            principal.conjunto = cd.nome().toUpper();
            principal.linhas = linhas;
        }
        m_numeroLinha = 0;
        processarSecao(s, linhas, cd);
    }
    if (m_def.sumario)
        colocar(*m_def.sumario, TipoBanda::Sumario, principal.conjunto.isEmpty() ? nullptr : &principal);
    fecharPagina();
}

// For sections, which cannot print without their dataset. Expressions look datasets up directly
// and tolerate a missing one.
const ConjuntoDados& Motor::conjuntoObrigatorio(const QString& nome) const
{
    const ConjuntoDados* cd = m_dados.conjunto(nome);
    if (!cd)
        throw Erro(QStringLiteral("Conjunto de dados do relatório não informado: ") + nome);
    return *cd;
}

void Motor::novaPagina()
{
    if (m_temPagina)
        fecharPagina();
    ++m_numPagina;
    m_temPagina = true;
    m_pagina = Pagina();
    m_y = m_def.margens.top();
    m_conteudoNaPagina = false;
    if (m_def.cabecalhoPagina) {
        const Banda& b = *m_def.cabecalhoPagina;
        // The last argument keeps colocar() from breaking the page while these bands are placed,
        // which would lead back here, and from counting them as content.
        if ((!b.apenasPrimeiraPagina || m_numPagina == 1) && (!b.excetoPrimeiraPagina || m_numPagina > 1))
            colocar(b, TipoBanda::CabecalhoPagina, nullptr, true);
    }
    if (m_numPagina == 1 && m_def.titulo)
        colocar(*m_def.titulo, TipoBanda::Titulo, nullptr, true);
    if (m_def.cabecalhoColunas)
        colocar(*m_def.cabecalhoColunas, TipoBanda::CabecalhoColunas, nullptr, true);
}

void Motor::fecharPagina()
{
    // Without an open page there is nothing to close, so a repeated call adds no page.
    if (!m_temPagina)
        return;
    if (m_def.rodapePagina) {
        const Banda& b = *m_def.rodapePagina;
        if ((!b.apenasPrimeiraPagina || m_numPagina == 1) && (!b.excetoPrimeiraPagina || m_numPagina > 1)) {
            Preparada p = preparar(b, TipoBanda::RodapePagina, nullptr);
            // The footer hangs from the bottom margin by its declared height and ignores m_y. It
            // is prepared only now, while m_numPagina is still the number of the page being
            // closed.
            const double topo = m_doc.papel.height() - m_def.margens.bottom() - b.altura;
            for (Operacao& op : p.operacoes) {
                op.caixa.translate(m_def.margens.left(), topo);
                for (QRectF& r : op.barras)
                    r.translate(m_def.margens.left(), topo);
                m_pagina.operacoes << std::move(op);
            }
        }
    }
    m_doc.paginas << std::move(m_pagina);
    m_pagina = Pagina();
    m_temPagina = false;
}

void Motor::colocar(const Banda& banda, TipoBanda tipo, const Escopo* escopo, bool semQuebra)
{
    Preparada p = preparar(banda, tipo, escopo);
    // Breaking only when the page has content stops a band taller than a page from leaving a blank
    // one behind. The small margin absorbs rounding when a band ends exactly at the limit.
    if (!semQuebra && m_conteudoNaPagina && m_y + p.altura > m_limite + 1e-6) {
        novaPagina();
        p = preparar(banda, tipo, escopo); // the page number may have changed
    }
    // A band taller than the room left on a fresh page goes on over the next pages: its growing
    // texts are cut between lines, so nothing is drawn under the page footer or off the paper.
    while (!semQuebra && m_y + p.altura > m_limite + 1e-6) {
        // With 240 mm free on each page, a frame of 500 mm comes out as 240, 240 and 20. The
        // remainder is not prepared again, so its texts keep the values they had before the cut.
        std::optional<Preparada> resto = dividir(p, m_limite - m_y);
        if (!resto)
            break; // nothing can be cut: the band is drawn as it is
        emitir(p);
        novaPagina();
        p = std::move(*resto);
    }
    emitir(p);
    if (!semQuebra)
        m_conteudoNaPagina = true;
}

void Motor::emitir(Preparada& p)
{
    // Band coordinates become page coordinates here, for the box and for the bars alike. The
    // operations are moved out, so a Preparada can be emitted only once.
    for (Operacao& op : p.operacoes) {
        op.caixa.translate(m_def.margens.left(), m_y);
        for (QRectF& r : op.barras)
            r.translate(m_def.margens.left(), m_y);
        m_pagina.operacoes << std::move(op);
    }
    p.operacoes.clear();
    m_y += p.altura;
}

std::optional<Motor::Preparada> Motor::dividir(Preparada& p, double disponivel) const
{
    std::optional<BandaDividida> d = dividirOperacoes(p.operacoes, disponivel);
    if (!d)
        return std::nullopt; // nothing could be cut: the band stays whole
    Preparada resto;
    resto.operacoes = std::move(d->resto);
    resto.altura = d->alturaResto;
    p.operacoes = std::move(d->primeira);
    // The part that stays takes all the room offered, so emitting it brings m_y to the limit.
    p.altura = disponivel;
    return resto;
}

// Works from 0 at the top of the band and changes no state of the engine, so colocar() can call it
// again after a page break.
Motor::Preparada Motor::preparar(const Banda& banda, TipoBanda tipo, const Escopo* escopo)
{
    Preparada p;
    p.altura = banda.altura;
    // Positions in p.operacoes, to be stretched once the texts have settled the band's height.
    // Pointers would not survive the list growing.
    QList<qsizetype> esticaveis;
    for (const Elemento& e : banda.elementos) {
        Operacao op;
        op.banda = tipo;
        op.caixa = e.caixa;
        switch (e.tipo) {
        case TipoElemento::Texto: {
            QVariant valor;
            const QString texto = substituir(e.texto, e.formato, escopo, &valor);
            Fonte f = e.fonte;
            const double largura = std::max(0.0, e.caixa.width() - 2 * Folga);
            // Shrinking comes before measuring the lines, so the line height and the wrapping
            // belong to the final size.
            if (e.fonteMinima > 0)
                f.tamanho = diminuirFonteSeNecessario(f, texto, largura, e.fonteMinima);
            op.tipo = TipoOperacao::Texto;
            op.fonte = f;
            op.cor = e.cor;
            op.alinhamento = e.alinhamento;
            op.valor = valor;
            op.alturaLinha = Medidor::alturaLinha(f);
            if (e.cresce) {
                op.linhas = Medidor::quebrar(f, texto, largura);
                // The box grows but does not shrink: 5 lines of 4 mm need 20 mm, so a 6 mm box
                // becomes 20, and one of 25 stays.
                const double precisa = op.linhas.size() * op.alturaLinha;
                if (precisa > op.caixa.height())
                    op.caixa.setHeight(precisa);
            } else {
                QString t = texto;
                t.remove(QLatin1Char('\r'));
                op.linhas = t.split(QLatin1Char('\n'));
            }
            break;
        }
        case TipoElemento::Linha:
            op.tipo = TipoOperacao::Linha;
            op.espessura = e.espessura;
            if (e.esticar)
                esticaveis << p.operacoes.size();
            break;
        case TipoElemento::Retangulo:
            op.tipo = TipoOperacao::Retangulo;
            op.espessura = e.espessura;
            op.preenchimento = e.preenchimento;
            if (e.esticar)
                esticaveis << p.operacoes.size();
            break;
        case TipoElemento::Imagem: {
            // Evaluated directly and not through substituir(), which would turn the value into
            // text and lose picture bytes. The brackets go because the whole text is taken as one
            // expression.
            const QVariant v = avaliar(QString(e.texto).remove(QLatin1Char('[')).remove(QLatin1Char(']')), escopo);
            op.tipo = TipoOperacao::Imagem;
            op.imagem = carregarImagem(v);
            if (op.imagem.isNull())
                continue; // no picture: the area stays blank
            break;
        }
        case TipoElemento::CodigoBarras:
        case TipoElemento::QRCode: {
            const QString conteudo = substituir(e.texto, {}, escopo, nullptr);
            // Skips the rest of the loop body too, so an empty code neither leaves an operation
            // nor adds to the band's height.
            if (conteudo.trimmed().isEmpty())
                continue;
            op.tipo = TipoOperacao::Barras;
            op.conteudo = conteudo;
            op.simbologia = e.tipo == TipoElemento::QRCode ? QStringLiteral("QRCODE") : e.simbologia.toUpper();
            op.barras = e.tipo == TipoElemento::QRCode ? barrasQRCode(conteudo, e.caixa)
                                                       : barrasCodigo(e.simbologia, conteudo, e.caixa);
            break;
        }
        }
        // A box reaching below the declared height enlarges the band: 10 mm with a box ending at
        // 14 becomes 14.
        p.altura = std::max(p.altura, op.caixa.bottom());
        p.operacoes << std::move(op);
    }
    for (qsizetype i : esticaveis) {
        QRectF& c = p.operacoes[i].caixa;
        // Only the bottom moves: a rule from 2 to 8 in a band that grew to 20 now runs from 2 to
        // 20.
        c.setBottom(p.altura);
    }
    return p;
}

// Prints the header, then for each row the group headers that open, the detail, the nested
// sections and the group footers that close, and at last the footer. The list holds row numbers of
// cd. With no rows, the header and footer still print.
void Motor::processarSecao(const Secao& secao, const QList<qsizetype>& linhas, const ConjuntoDados& cd)
{
    const QString chaveCd = cd.nome().toUpper();
    const qsizetype n = linhas.size();
    const qsizetype G = secao.grupos.size();
    Escopo todas {chaveCd, linhas};

    // Each row's group keys, outermost first.
    QList<QStringList> chaves(n);
    // Keys are worked out ahead of printing because a group header needs the group's full extent
    // for its totals. They are printed texts, so 1.001 and 1.004 held as doubles both read "1,00"
    // and fall in one group.
    if (G > 0) {
        for (qsizetype i = 0; i < n; ++i) {
            m_linhaAtual[chaveCd] = linhas[i];
            for (const Grupo& g : secao.grupos)
                chaves[i] << substituir(g.expressao, {}, nullptr, nullptr);
        }
    }
    // Compares from the outermost level down to this one, so a change of an outer group also ends
    // an inner group whose own key stays the same.
    auto mesmoGrupo = [&](qsizetype a, qsizetype b, qsizetype nivel) {
        for (qsizetype g = 0; g <= nivel; ++g)
            if (chaves[a][g] != chaves[b][g])
                return false;
        return true;
    };

    // Reading the keys left the last row current; the header must see the first.
    if (n > 0)
        m_linhaAtual[chaveCd] = linhas.first();
    if (secao.cabecalho)
        colocar(*secao.cabecalho, TipoBanda::CabecalhoSecao, &todas);

    QList<qsizetype> inicio(G, 0), fim(G, 0);
    for (qsizetype i = 0; i < n; ++i) {
        // Becomes the outermost level that changes at this row, and every level inside it opens as
        // well. G means that none does.
        qsizetype abre = G;
        for (qsizetype g = 0; g < G; ++g)
            if (i == 0 || !mesmoGrupo(i, i - 1, g)) {
                abre = g;
                break;
            }
        for (qsizetype g = abre; g < G; ++g) {
            // j ends one past the group's last row: for the keys A, A, B the first group has
            // inicio 0 and fim 2.
            qsizetype j = i + 1;
            while (j < n && mesmoGrupo(j, i, g))
                ++j;
            inicio[g] = i;
            fim[g] = j;
            const Grupo& grupo = secao.grupos[g];
            m_linhaAtual[chaveCd] = linhas[i];
            // Without content on the page the group already starts at its top, so no blank page is
            // left.
            if (grupo.novaPagina && m_conteudoNaPagina)
                novaPagina();
            if (grupo.cabecalho) {
                Escopo e {chaveCd, linhas.mid(i, j - i)};
                colocar(*grupo.cabecalho, TipoBanda::CabecalhoGrupo, &e);
            }
        }

        m_linhaAtual[chaveCd] = linhas[i];
        ++m_numeroLinha;
        colocar(secao.detalhe, TipoBanda::Detalhe, nullptr);

        for (const Secao& sub : secao.subsecoes) {
            const ConjuntoDados& det = conjuntoObrigatorio(sub.conjunto);
            // The nested section numbers its own rows from 1, and the outer count resumes
            // afterwards.
            const qsizetype numero = m_numeroLinha;
            m_numeroLinha = 0;
            processarSecao(sub, linhasDetalhe(sub, cd, linhas[i], det), det);
            m_numeroLinha = numero;
            // A nested section over the same dataset would have left its own row current.
            m_linhaAtual[chaveCd] = linhas[i];
        }

        // Innermost groups close first. This row is still current, so fields in a group's footer
        // read the group's last row.
        for (qsizetype g = G - 1; g >= 0; --g) {
            if (fim[g] != i + 1)
                continue;
            if (const auto& rodape = secao.grupos[g].rodape) {
                Escopo e {chaveCd, linhas.mid(inicio[g], fim[g] - inicio[g])};
                colocar(*rodape, TipoBanda::RodapeGrupo, &e);
            }
        }
    }
    if (secao.rodape)
        colocar(*secao.rodape, TipoBanda::RodapeSecao, &todas);
}

QList<qsizetype> Motor::linhasDetalhe(const Secao& sub, const ConjuntoDados& mestre, qsizetype linhaMestre,
                                      const ConjuntoDados& detalhe) const
{
    QList<qsizetype> r;
    // Without both link fields, every detail row repeats under each master row. With them the
    // detail dataset is scanned in full each time, so 100 master rows over 1000 detail rows make
    // 100,000 comparisons.
    const bool ligada = !sub.campoMestre.isEmpty() && !sub.campoDetalhe.isEmpty();
    const QVariant chave = ligada ? mestre.valor(linhaMestre, sub.campoMestre) : QVariant();
    for (qsizetype l = 0; l < detalhe.registros(); ++l)
        if (!ligada || iguais(detalhe.valor(l, sub.campoDetalhe), chave))
            r << l;
    return r;
}

QVariant Motor::agregar(const QString& funcao, const QString& argumento, const Escopo* escopo) const
{
    const QString arg = argumento.trimmed();
    const qsizetype ponto = arg.indexOf(QLatin1Char('.'));
    const QString nomeCd = ponto < 0 ? arg : arg.left(ponto);
    const QString campo = ponto < 0 ? QString() : arg.mid(ponto + 1);
    const ConjuntoDados* cd = m_dados.conjunto(nomeCd);
    if (!cd)
        return {};
    QList<qsizetype> linhas;
    // The scope narrows only its own dataset; a total over another one, or without a scope, takes
    // all of that dataset's rows.
    if (escopo && escopo->conjunto == cd->nome().toUpper()) {
        linhas = escopo->linhas;
    } else {
        for (qsizetype l = 0; l < cd->registros(); ++l)
            linhas << l;
    }
    // Counts rows before any field is read, so null values count as well.
    if (funcao == u"COUNT")
        return QVariant::fromValue<qlonglong>(linhas.size());
    // Money adds up in fixed point, so a long column does not drift.
    qint64 soma = 0;
    bool inteiros = true;
    qsizetype contados = 0;
    std::optional<double> minimo, maximo;
    for (qsizetype l : linhas) {
        const QVariant v = cd->valor(l, campo);
        // Nulls and texts that are not numbers are left out of the divisor too: 10, null and 20
        // average 15.
        if (v.isNull() || !v.isValid())
            continue;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            continue;
        // One fractional or string value is enough to make the sum a Double; otherwise it stays
        // whole and prints without decimals by default.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float || v.typeId() == QMetaType::QString)
            inteiros = false;
        soma += Currency::fromDouble(d).raw();
        ++contados;
        minimo = minimo ? std::min(*minimo, d) : d;
        maximo = maximo ? std::max(*maximo, d) : d;
    }
    const double total = Currency::fromRaw(soma).toDouble();
    if (funcao == u"SUM")
        return inteiros ? QVariant::fromValue<qlonglong>(qRound64(total)) : QVariant(total);
    // With nothing to add, the average is 0, while the minimum and maximum are invalid and print
    // as nothing.
    if (funcao == u"AVG")
        return contados ? QVariant(total / double(contados)) : QVariant(0.0);
    if (funcao == u"MIN")
        return minimo ? QVariant(*minimo) : QVariant();
    if (funcao == u"MAX")
        return maximo ? QVariant(*maximo) : QVariant();
    return {};
}

// The order of the tests is the order of precedence: built-in names, totals, dataset fields, then
// the caller's variables, so a variable called DATE is not reached. What nothing resolves is an
// invalid value and prints empty.
QVariant Motor::avaliar(const QString& expressao, const Escopo* escopo) const
{
    const QString e = expressao.trimmed();
    const QString up = e.toUpper();
    if (up == u"PAGE#")
        return m_numPagina;
    if (up == u"TOTALPAGES#")
        return m_totalPaginas;
    if (up == u"DATE")
        return m_agora.date();
    if (up == u"TIME")
        return m_agora.time().toString(QStringLiteral("hh:mm:ss"));
    if (up == u"LINE#")
        return QVariant::fromValue<qlonglong>(m_numeroLinha);
    static const QRegularExpression funcao(QStringLiteral("^(SUM|COUNT|AVG|MIN|MAX)\\s*\\((.*)\\)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (const auto m = funcao.match(e); m.hasMatch())
        return agregar(m.captured(1).toUpper(), m.captured(2), escopo);
    const qsizetype ponto = e.indexOf(QLatin1Char('.'));
    if (ponto > 0) {
        const QString nomeCd = e.left(ponto).trimmed();
        if (const ConjuntoDados* cd = m_dados.conjunto(nomeCd)) {
            // A dataset that no section has moved yet is read at its first row, or at -1 when it
            // is empty.
            const qsizetype linha = m_linhaAtual.value(nomeCd.toUpper(), cd->registros() > 0 ? 0 : -1);
            return cd->valor(linha, e.mid(ponto + 1).trimmed());
        }
    }
    if (m_variaveis)
        if (const auto v = m_variaveis(e))
            return *v;
    return {};
}

// Replaces each bracketed expression by its formatted value: on page 2 of 5, "Pág.[PAGE#] de
// [TOTALPAGES#]" gives "Pág.2 de 5".
QString Motor::substituir(const QString& texto, const QString& formato, const Escopo* escopo, QVariant* valorUnico) const
{
    QString r;
    qsizetype i = 0;
    int expressoes = 0;
    bool soExpressao = true;
    QVariant ultimo;
    while (i < texto.size()) {
        const qsizetype abre = texto.indexOf(QLatin1Char('['), i);
        if (abre < 0) {
            r += QStringView(texto).mid(i);
            soExpressao = soExpressao && i >= texto.size();
            break;
        }
        const qsizetype fecha = texto.indexOf(QLatin1Char(']'), abre + 1);
        // An opening bracket without its pair is printed as it stands, with all that follows it.
        if (fecha < 0) {
            r += QStringView(texto).mid(i);
            soExpressao = false;
            break;
        }
        if (abre > i)
            soExpressao = false;
        r += QStringView(texto).mid(i, abre - i);
        ultimo = avaliar(texto.mid(abre + 1, fecha - abre - 1), escopo);
        r += formatarValor(ultimo, formato);
        ++expressoes;
        i = fecha + 1;
    }
    if (valorUnico)
        *valorUnico = (soExpressao && expressoes == 1) ? ultimo : QVariant();
    return r;
}

Documento gerarRelatorio(const Definicao& definicao, const Dados& dados, Variaveis variaveis)
{
    Motor m(definicao, dados, std::move(variaveis));
    return m.gerar();
}

} // namespace quorel::relatorio
