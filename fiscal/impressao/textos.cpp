/*
 * Turns text, numbers, dates and paths into the strings the printouts need, through free functions
 * that share no state. Number masks take the longest path: FormatarNumero splits the mask with
 * secoes, asks arredondaAZero whether the value rounds to nothing, picks a section and lets
 * aplicarSecao build the text. Both get their digits from digitosArredondados, so the choice of
 * section and the printed digits follow one rounding rule. The wrappers cut lines off a shrinking
 * rest of the text, and the path functions rest on ultimaBarra.
 */
#include "fiscal/impressao/textos.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace quorel::impressao {

QString QuebraEndereco(const QString& endereco, int colunas)
{
    if (colunas <= 0)
        return endereco;
    QStringList linhas;
    QString resto = endereco.trimmed();
    while (resto.size() > colunas) {
        const QStringView inicio = QStringView(resto).left(colunas);
        // The later of the two separators wins and stays on its line: "abc.de/fgh" at 8 columns
        // has them at 3 and 6, so 7 characters are cut, giving "abc.de/" and "fgh".
        const qsizetype separador = qMax(inicio.lastIndexOf(u'/'), inicio.lastIndexOf(u'.'));
        const qsizetype corte = separador > 0 ? separador + 1 : colunas;
        linhas << resto.left(corte);
        resto = resto.mid(corte);
    }
    if (!resto.isEmpty() || linhas.isEmpty())
        linhas << resto;
    return linhas.join(QuebraDeLinha());
}

QString QuebraLinhas(const QString& texto, int colunas)
{
    if (colunas <= 0)
        return texto;
    QString normal = texto;
    // CR LF is replaced first; taking the lone CR before it would turn each pair into two line
    // feeds and add an empty line.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList linhas;
    const QStringList paragrafos = normal.split(QLatin1Char('\n'));
    for (const QString& paragrafo : paragrafos) {
        QString resto = paragrafo;
        // Blanks are dropped only after a cut, so those that open a paragraph of the text itself
        // stay.
        bool cortada = false;
        for (;;) {
            if (cortada) {
                qsizetype i = 0;
                while (i < resto.size() && resto.at(i) == QLatin1Char(' '))
                    ++i;
                resto.remove(0, i);
                if (resto.isEmpty())
                    break;
            }
            if (resto.size() <= colunas) {
                linhas << resto;
                break;
            }
            // One character past the width is searched, so a blank there still allows the cut:
            // "abcde fgh" at 5 finds it at index 5 and cuts after 6. A line can thus be colunas +
            // 1 long, counting its final blank.
            const qsizetype branco = QStringView(resto).left(colunas + 1).lastIndexOf(QLatin1Char(' '));
            const qsizetype corte = branco > 0 ? branco + 1 : colunas;
            linhas << resto.left(corte);
            resto = resto.mid(corte);
            cortada = true;
        }
    }
    return linhas.join(QuebraDeLinha());
}

QString PadSpace(const QString& texto, int tamanho, QChar separador, QChar preenche)
{
    if (tamanho <= 0)
        return QString();
    // The cut comes before the count, so a separator beyond the width does not take part in the
    // spreading.
    QString s = texto.left(tamanho);
    const qsizetype k = s.count(separador);
    if (k == 0)
        return s.leftJustified(tamanho, preenche);
    s = s.trimmed();
    // The separators are not printed, so their k places join the blanks to spread; falta is
    // therefore at least k and no gap closes up. "a|b|c|d" at 14 gives 14 + 3 - 7 = 10, so q is 3,
    // r is 1 and the gaps are 3, 3 and 4.
    const qsizetype falta = tamanho + k - s.size();
    const qsizetype q = falta / k;
    const qsizetype r = falta % k;
    QString resultado;
    resultado.reserve(tamanho);
    qsizetype visto = 0;
    for (const QChar c : s) {
        if (c != separador) {
            resultado += c;
            continue;
        }
        ++visto;
        // The last r separators take one blank more.
        resultado += QString(q + (visto > k - r ? 1 : 0), preenche);
    }
    return resultado;
}

QString PadRight(const QString& texto, int tamanho, QChar preenche)
{
    // QString::left returns the whole text for a negative count, so the width is held at 0 and a
    // negative one gives an empty text.
    return texto.size() >= tamanho ? texto.left(std::max(0, tamanho)) : texto.leftJustified(tamanho, preenche);
}

QString PadLeft(const QString& texto, int tamanho, QChar preenche)
{
    return texto.size() >= tamanho ? texto.left(std::max(0, tamanho)) : texto.rightJustified(tamanho, preenche);
}

QString PadCenter(const QString& texto, int tamanho, QChar preenche)
{
    if (texto.size() >= tamanho)
        return texto.left(std::max(0, tamanho));
    const qsizetype antes = (tamanho - texto.size()) / 2;
    return QString(QString(antes, preenche) + texto).leftJustified(tamanho, preenche);
}

namespace {

// The digits of |valor| rounded half away from zero to `decimais` places, from its shortest
// decimal text (so 1.005 rounds as the 1.005 the user typed, not as the binary value below it).
void digitosArredondados(double valor, int decimais, QString& inteira, QString& fracao)
{
    // Only the magnitude is worked on; placing the sign is left to FormatarNumero.
    QString t = QString::number(std::fabs(valor), 'f', QLocale::FloatingPointShortest);
    const qsizetype ponto = t.indexOf(QLatin1Char('.'));
    inteira = ponto < 0 ? t : t.left(ponto);
    fracao = ponto < 0 ? QString() : t.mid(ponto + 1);
    if (fracao.size() > decimais) {
        // The first dropped digit decides alone: for 1.005 at 2 places it is the 5, so 100 becomes
        // 101, split as 1 and 01.
        const bool sobe = fracao.at(decimais) >= QLatin1Char('5');
        fracao.truncate(decimais);
        if (sobe) {
            // Integer and fraction digits are joined so that a carry can cross the point. 999.995
            // at 2 places is 99999; each 9 turns to 0, the loop runs off the front and a 1 is
            // added, giving 100000, split as 1000 and 00.
            QString todos = inteira + fracao;
            qsizetype i = todos.size() - 1;
            for (; i >= 0; --i) {
                if (todos[i] == QLatin1Char('9')) {
                    todos[i] = QLatin1Char('0');
                    continue;
                }
                todos[i] = QChar(todos[i].unicode() + 1);
                break;
            }
            if (i < 0)
                todos.prepend(QLatin1Char('1'));
            inteira = todos.left(todos.size() - decimais);
            fracao = todos.right(decimais);
        }
    }
    while (inteira.size() > 1 && inteira.startsWith(QLatin1Char('0')))
        inteira.remove(0, 1);
    if (inteira.isEmpty())
        inteira = QStringLiteral("0");
}

// Splits the mask at semicolons outside quotes. The quote marks stay in, because aplicarSecao
// needs them to tell literal text from digit places. The last section is added even when empty, so
// FormatarNumero can count on first().
QStringList secoes(const QString& mascara)
{
    QStringList r;
    QString atual;
    QChar aspas;
    for (const QChar c : mascara) {
        if (!aspas.isNull()) {
            atual += c;
            if (c == aspas)
                aspas = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            aspas = c;
            atual += c;
            continue;
        }
        if (c == QLatin1Char(';')) {
            r << atual;
            atual.clear();
            continue;
        }
        atual += c;
    }
    r << atual;
    return r;
}

bool ehMarcaNumero(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') || c == QLatin1Char(',');
}

// Prints the magnitude of the value through one section. The number's places run from the first to
// the last mark outside quotes; the text around them is copied, while other characters between
// them are not printed. A section without marks gives just its text.
QString aplicarSecao(const QString& secao, double valor)
{
    // Literal text before and after the number's places.
    qsizetype ini = -1, fim = -1;
    QChar aspas;
    for (qsizetype i = 0; i < secao.size(); ++i) {
        const QChar c = secao.at(i);
        if (!aspas.isNull()) {
            if (c == aspas)
                aspas = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            aspas = c;
            continue;
        }
        if (ehMarcaNumero(c)) {
            if (ini < 0)
                ini = i;
            fim = i;
        }
    }
    auto literal = [](QStringView s) {
        QString r;
        QChar fecha;
        for (const QChar c : s) {
            if (!fecha.isNull()) {
                if (c == fecha)
                    fecha = QChar();
                else
                    r += c;
                continue;
            }
            if (c == QLatin1Char('"') || c == QLatin1Char('\''))
                fecha = c;
            else
                r += c;
        }
        return r;
    };
    if (ini < 0)
        return literal(secao);
    const QString numero = secao.mid(ini, fim - ini + 1);
    const qsizetype ponto = numero.indexOf(QLatin1Char('.'));
    const QString parteInteira = ponto < 0 ? numero : numero.left(ponto);
    const QString parteDecimal = ponto < 0 ? QString() : numero.mid(ponto + 1);
    const bool milhares = parteInteira.contains(QLatin1Char(','));
    const int minInteiros = int(parteInteira.count(QLatin1Char('0')));
    // A 0 is a decimal that must print, a # one that prints only when needed: 0.## turns 2.5 into
    // 2,5 and 2 into 2, without a comma.
    const int minDecimais = int(parteDecimal.count(QLatin1Char('0')));
    const int maxDecimais = minDecimais + int(parteDecimal.count(QLatin1Char('#')));

    QString inteira, fracao;
    digitosArredondados(valor, maxDecimais, inteira, fracao);
    while (fracao.size() > minDecimais && fracao.endsWith(QLatin1Char('0')))
        fracao.chop(1);
    while (fracao.size() < minDecimais)
        fracao += QLatin1Char('0');
    // A mask with no 0 in its integer part prints no lone zero: #.00 shows 0.5 as ,50.
    if (inteira == u"0" && minInteiros == 0)
        inteira.clear();
    while (inteira.size() < minInteiros)
        inteira.prepend(QLatin1Char('0'));
    // Grouping comes after the zero padding so that the added zeros are grouped too: 1234 through
    // 000,000,000 is 000001234 first, then 000.001.234.
    if (milhares) {
        QString agrupada;
        for (qsizetype i = 0; i < inteira.size(); ++i) {
            if (i > 0 && (inteira.size() - i) % 3 == 0)
                agrupada += QLatin1Char('.');
            agrupada += inteira.at(i);
        }
        inteira = agrupada;
    }
    QString r = inteira;
    if (!fracao.isEmpty())
        r += QLatin1Char(',') + fracao;
    return literal(QStringView(secao).left(ini)) + r + literal(QStringView(secao).mid(fim + 1));
}

// Tells whether the value shows as zero at the section's decimals. Thanks to this -0.004 through
// ,0.00 prints as 0,00, without a minus sign.
bool arredondaAZero(const QString& secao, double valor)
{
    const qsizetype ponto = secao.indexOf(QLatin1Char('.'));
    int decimais = 0;
    if (ponto >= 0)
        for (qsizetype i = ponto + 1; i < secao.size() && (secao[i] == QLatin1Char('0') || secao[i] == QLatin1Char('#')); ++i)
            ++decimais;
    QString inteira, fracao;
    digitosArredondados(valor, decimais, inteira, fracao);
    if (inteira != u"0")
        return false;
    for (const QChar c : fracao)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

} // namespace

QString FormatarNumero(const QString& mascara, double valor)
{
    if (std::isnan(valor) || std::isinf(valor))
        return QString();
    const QStringList s = secoes(mascara);
    const bool zero = arredondaAZero(s.first(), valor);
    if (zero && s.size() >= 3 && !s.at(2).isEmpty())
        return aplicarSecao(s.at(2), 0.0);
    if (valor < 0 && !zero) {
        // A negative section brings its own sign. Without one, the minus goes before the whole
        // first section, literal text included: R$ ,0.00 prints -12.5 as -R$ 12,50.
        if (s.size() >= 2 && !s.at(1).isEmpty())
            return aplicarSecao(s.at(1), -valor);
        return QLatin1Char('-') + aplicarSecao(s.first(), -valor);
    }
    return aplicarSecao(s.first(), std::fabs(valor));
}

QString NumeroCurto(double valor)
{
    QString t = QString::number(valor, 'f', QLocale::FloatingPointShortest);
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

QString Dinheiro(double valor)
{
    return FormatarNumero(QStringLiteral(",0.00"), valor);
}

QString DataHoraPadrao(const QDateTime& dataHora)
{
    if (!dataHora.isValid())
        return QString();
    const QString data = dataHora.date().toString(QStringLiteral("dd/MM/yyyy"));
    if (dataHora.time() == QTime(0, 0))
        return data;
    return data + QLatin1Char(' ') + dataHora.time().toString(QStringLiteral("hh:mm:ss"));
}

QString DataHoraCompleta(const QDateTime& dataHora)
{
    if (!dataHora.isValid())
        return QString();
    return dataHora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

QString DataBR(const QDateTime& dataHora)
{
    if (!dataHora.isValid())
        return QString();
    return dataHora.date().toString(QStringLiteral("dd/MM/yyyy"));
}

QString SoDigitos(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    // Only ASCII 0 to 9 pass; QChar::isDigit would also let through the digits of other scripts.
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r += c;
    return r;
}

namespace {
// Gives the index of the last separator of either kind, or -1. NomeArquivo relies on the -1:
// adding 1 makes it 0, so a path without folders comes back whole.
qsizetype ultimaBarra(const QString& caminho)
{
    return std::max(caminho.lastIndexOf(QLatin1Char('/')), caminho.lastIndexOf(QLatin1Char('\\')));
}
} // namespace

QString NomeArquivo(const QString& caminho)
{
    return caminho.mid(ultimaBarra(caminho) + 1);
}

QString PastaArquivo(const QString& caminho)
{
    const qsizetype i = ultimaBarra(caminho);
    return i < 0 ? QString() : caminho.left(i + 1);
}

bool TemExtensao(const QString& caminho)
{
    // The folder is taken off first so that a dot in its name does not count: a.b/nota has no
    // extension.
    const QString nome = NomeArquivo(caminho);
    const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
    return ponto >= 0 && ponto < nome.size() - 1;
}

} // namespace quorel::impressao
