#pragma once
// Replays laid-out pages on a paint device: a PDF file or stream, a printer, a picture for the
// preview. Coordinates are millimetres from the paper's top left corner.
#include "report/operacoes.h"

#include <QImage>
#include <QString>

class QIODevice;
class QPainter;
class QPrinter;

namespace quorel::relatorio {

// Draws one page; the painter's device must have the resolution given (dots per inch), so that
// the fonts' point sizes come out right.
void pintarPagina(QPainter& painter, const Pagina& pagina, double dpi);

// One page as a picture at the resolution given (white paper).
QImage imagemPagina(const Documento& documento, qsizetype indice, double dpi);

struct InformacaoPdf {
    QString titulo;
    QString autor;
    QString assunto; // e.g. the document's keywords line
    QString criador = QStringLiteral("Quorel");
};

// Raises Erro with the reason when the file cannot be written.
void salvarPdf(const Documento& documento, const QString& arquivo, const InformacaoPdf& info = {});
void salvarPdf(const Documento& documento, QIODevice& destino, const InformacaoPdf& info = {});

// Prints every page on a printer already chosen and set up (name, copies, duplex). The paper
// follows the document. When the printer cannot make copies itself (a file printer), the
// pages are sent as many times as the copy count asks.
void imprimir(const Documento& documento, QPrinter& impressora);

} // namespace quorel::relatorio
