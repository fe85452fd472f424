/*
 * Flattens laid-out pages into a grid of cells and writes that grid as a workbook or as delimited
 * text. The grid is built in two passes over the same filtered operations: the first gathers left
 * edges into columns for the whole report, the second groups the texts of one page at a time into
 * rows by their top. Both writers start from this grid, so they agree on rows and columns. The
 * workbook prefers a cell's typed number or date, while the CSV writes the printed text.
 */
#include "report/exportacao.h"

#include "base/errors.h"
#include "report/libxlsxwriter.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <map>

namespace quorel::relatorio {

namespace {

constexpr double ToleranciaColuna = 1.5; // mm: left edges closer than this share a column
constexpr double ToleranciaLinha = 0.5; // mm

// Both passes of gradeDoDocumento must use this same filter: a text that reached the rows without
// having given its left edge could land in another text's column.
bool exporta(const Operacao& op, qsizetype pagina)
{
    if (op.tipo != TipoOperacao::Texto || op.texto().trimmed().isEmpty())
        return false;
    if (op.banda == TipoBanda::RodapePagina)
        return false;
    if (pagina > 0 && (op.banda == TipoBanda::CabecalhoPagina || op.banda == TipoBanda::CabecalhoColunas))
        return false;
    return true;
}

// Looks at the stored type, not at the text, so a code held as the string "00123" is written as
// text and keeps its zeros.
bool numerico(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

Grade gradeDoDocumento(const Documento& documento)
{
    // Column positions shared by the whole report.
    QList<double> bordas;
    for (qsizetype p = 0; p < documento.paginas.size(); ++p)
        for (const Operacao& op : documento.paginas[p].operacoes)
            if (exporta(op, p))
                bordas << op.caixa.left();
    // Once sorted, each edge needs comparing only with the last column. The distance runs from the
    // edge that opened the column: 10.0, 11.2 and 12.4 give the columns 10.0 and 12.4, because
    // 12.4 is 2.4 past 10.0.
    std::sort(bordas.begin(), bordas.end());
    QList<double> colunas;
    for (double b : bordas)
        if (colunas.isEmpty() || b - colunas.last() > ToleranciaColuna)
            colunas << b;
    // Takes the last column that starts no more than the tolerance to the right of x. With columns
    // 10.0 and 12.4, an edge at 11.2 goes to the second, as 12.4 is within 12.7.
    auto coluna = [&](double x) {
        qsizetype melhor = 0;
        for (qsizetype i = 0; i < colunas.size(); ++i)
            if (colunas[i] <= x + ToleranciaColuna)
                melhor = i;
        return melhor;
    };

    Grade grade;
    for (qsizetype p = 0; p < documento.paginas.size(); ++p) {
        // Keyed by the top of the row's first text, so rows come out from top to bottom whatever
        // the drawing order. A new map for each page keeps equal heights on different pages apart.
        std::map<double, QList<const Operacao*>> linhas;
        for (const Operacao& op : documento.paginas[p].operacoes) {
            if (!exporta(op, p))
                continue;
            double y = op.caixa.top();
            // With a row at 20.0, a text at 20.4 searches from 19.9 and joins it; one at 20.6
            // searches from 20.1, misses it and opens a row.
            auto it = linhas.lower_bound(y - ToleranciaLinha);
            if (it != linhas.end() && it->first <= y + ToleranciaLinha)
                it->second << &op;
            else
                linhas[y] << &op;
        }
        for (auto& [y, ops] : linhas) {
            QList<Celula> linha(colunas.size());
            for (const Operacao* op : ops) {
                Celula& c = linha[coluna(op->caixa.left())];
                if (!c.texto.isEmpty())
                    c.texto += QLatin1Char(' ');
                c.texto += op->linhas.join(QLatin1Char(' ')).trimmed();
                c.valor = c.valor.isValid() || !op->valor.isValid() ? QVariant() : op->valor;
                c.negrito = c.negrito || op->fonte.negrito;
            }
            // Rows end at their last filled cell, so their lengths differ and readers must use
            // each row's own size.
            while (!linha.isEmpty() && linha.last().texto.isEmpty())
                linha.removeLast();
            grade << linha;
        }
    }
    return grade;
}

void exportarXlsx(const Documento& documento, const QString& arquivo, const QString& planilha)
{
    const Grade grade = gradeDoDocumento(documento);
    const QByteArray nome = QFile::encodeName(arquivo);
    const std::optional<libxlsxwriter::Funcoes> x = libxlsxwriter::funcoes();
    if (!x)
        throw Erro(QStringLiteral("Erro ao exportar planilha. Arquivo: %1 não pode ser criado: %2")
                       .arg(arquivo, libxlsxwriter::erro()));
    lxw_workbook* wb = x->workbook_new(nome.constData());
    if (!wb)
        throw Erro(QStringLiteral("Erro ao exportar planilha. Arquivo: %1 não pode ser criado").arg(arquivo));
    // Excel accepts at most 31 characters in a sheet name.
    lxw_worksheet* ws = x->workbook_add_worksheet(wb, planilha.left(31).toUtf8().constData());
    lxw_format* negrito = x->workbook_add_format(wb);
    x->format_set_bold(negrito);
    lxw_format* data = x->workbook_add_format(wb);
    x->format_set_num_format(data, "dd/mm/yyyy");
    lxw_format* dinheiro = x->workbook_add_format(wb);
    x->format_set_num_format(dinheiro, "#,##0.00");
    QList<int> larguras;
    for (qsizetype r = 0; r < grade.size(); ++r) {
        const QList<Celula>& linha = grade[r];
        for (qsizetype c = 0; c < linha.size(); ++c) {
            const Celula& cel = linha[c];
            if (cel.texto.isEmpty())
                continue;
            const auto lr = lxw_row_t(r);
            const auto lc = lxw_col_t(c);
            if (numerico(cel.valor)) {
                // Whole-number types keep the general format; only Double and Float take the
                // two-decimal one.
                const bool inteiro = cel.valor.typeId() != QMetaType::Double && cel.valor.typeId() != QMetaType::Float;
                x->worksheet_write_number(ws, lr, lc, cel.valor.toDouble(), inteiro ? (cel.negrito ? negrito : nullptr) : dinheiro);
            } else if (cel.valor.typeId() == QMetaType::QDate || cel.valor.typeId() == QMetaType::QDateTime) {
                const QDateTime dt = cel.valor.toDateTime();
                lxw_datetime d {dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(), dt.time().minute(),
                                double(dt.time().second())};
                x->worksheet_write_datetime(ws, lr, lc, &d, data);
            } else {
                x->worksheet_write_string(ws, lr, lc, cel.texto.toUtf8().constData(), cel.negrito ? negrito : nullptr);
            }
            if (larguras.size() <= c)
                larguras.resize(c + 1);
            // Counts at most 60 characters, so one long text cannot stretch its column without
            // limit. A longest text of 25 gives a width of 27 below, and short columns get at
            // least 8.
            larguras[c] = std::max<int>(larguras[c], int(std::min<qsizetype>(cel.texto.size(), 60)));
        }
    }
    for (qsizetype c = 0; c < larguras.size(); ++c)
        x->worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::max(8, larguras[c] + 2), nullptr);
    // The library writes the file here and frees the workbook with its sheets and formats, so none
    // of those pointers may be used afterwards.
    const lxw_error e = x->workbook_close(wb);
    if (e != LXW_NO_ERROR)
        throw Erro(QStringLiteral("Erro ao exportar planilha. Arquivo: %1 não pode ser gravado (%2)")
                       .arg(arquivo, QString::fromUtf8(x->lxw_strerror(e))));
}

QByteArray textoCsv(const Grade& grade)
{
    QByteArray saida("\xEF\xBB\xBF");
    for (const QList<Celula>& linha : grade) {
        QStringList campos;
        for (const Celula& c : linha) {
            QString t = c.texto;
            // A field holding a separator, a quote or a line feed goes between quotes with its own
            // quotes doubled: a;"b" becomes "a;""b""".
            if (t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n'))) {
                t.replace(QLatin1String("\""), QLatin1String("\"\""));
                t = QLatin1Char('"') + t + QLatin1Char('"');
            }
            campos << t;
        }
        saida += campos.join(QLatin1Char(';')).toUtf8() + "\r\n";
    }
    return saida;
}

void exportarCsv(const Documento& documento, const QString& arquivo)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an existing file as it was.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(textoCsv(gradeDoDocumento(documento))) < 0 || !f.commit())
        throw Erro(QStringLiteral("Erro ao exportar CSV. Arquivo: %1 não pode ser gravado (%2)").arg(arquivo, f.errorString()));
}

} // namespace quorel::relatorio
