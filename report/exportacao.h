#pragma once
// Spreadsheet and CSV export of a laid-out report. The texts of the pages become a grid: one row
// per text line position, one column per distinct left edge across the report. The page
// header prints once (from the first page) and the page footers not at all, so the sheet reads
// as one table. Values of single fields and totals go to the sheet as numbers and dates.
#include "report/operacoes.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace quorel::relatorio {

struct Celula {
    QString texto;
    QVariant valor;
    bool negrito = false;
};
using Grade = QList<QList<Celula>>;

Grade gradeDoDocumento(const Documento& documento);

// Raise Erro naming the file when it cannot be written.
void exportarXlsx(const Documento& documento, const QString& arquivo, const QString& planilha = QStringLiteral("Relatório"));
// Fields separated by ";", decimal comma, UTF-8 with a byte-order mark (spreadsheet programs
// then read the accents right), lines ended by CR LF.
void exportarCsv(const Documento& documento, const QString& arquivo);
QByteArray textoCsv(const Grade& grade);

} // namespace quorel::relatorio
