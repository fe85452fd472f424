#pragma once
// TDFeReportFortes: what the A4 printouts of every fiscal document (DANFE, NFC-e on A4, event
// printout, CF-e on A4, transport printouts) apply from their document-printer settings before
// they print or write their PDF, and how a laid-out printout leaves: to the preview or the
// printer, or into a PDF file or stream.
#include "fiscal/impressao/folha.h"
#include "fiscal/impressao/relatorio_dfe.h"
#include "report/pintor.h"

#include <QImage>

class QIODevice;
class QPrinter;

namespace quorel {

class TDFeReportFortes {
public:
    TDFeReportFortes() = delete;

    // Only when NumCopias is above 0: the named printer (when it differs), duplex off, copies.
    static void AjustarReport(QPrinter& impressora, const RAVOrIViReport& config);
    // The printout's page margins (mm).
    static QMarginsF AjustarMargem(const RAVOrIViReport& config);
    // The checked PDF file name: a bare name goes to the program's folder, a missing folder is
    // created. "Erro ao gerar PDF. Arquivo não informado", "Erro ao gerar PDF. Diretório: ... não
    // pode ser criado".
    static QString AjustarFiltroPDF(const RAVOrIViReport& config, const QString& arquivo);
    // A file name or the picture data itself; a null image when neither.
    static QImage CarregarLogo(const QString& logo);
    // The font size (points) at which the text fits the width (units), not below the minimum.
    static double DiminuirFonteSeNecessario(const relatorio::Fonte& fonte, const QString& texto, double largura,
                                            double minimo);
    // The text widened with blanks at its "|" marks to fill the width (units) without passing it.
    static QString EspacejarTextoGrafico(const QString& texto, double largura, const relatorio::Fonte& fonte);
    // Scaled and stretched flags, and the box (units) when any of the four values is above 0.
    static void AjustarLogo(QRectF& caixa, bool& dimensionar, bool& esticar, const TExpandeLogoMarcaConfig& config);

    // The preview (MostraPreview) or the printer; or, when the printout has one, its
    // OnImprimirDocumento hook.
    static void MostrarOuImprimir(const relatorio::Documento& documento, RAVOrIViReport& config);
    static void SalvarPDF(const relatorio::Documento& documento, const QString& arquivo,
                          const relatorio::InformacaoPdf& info = {});
    static void SalvarPDF(const relatorio::Documento& documento, QIODevice& destino,
                          const relatorio::InformacaoPdf& info = {});
    // The PDF written to the checked file name (AjustarFiltroPDF), which is returned. Written
    // aside and moved in place only whole: a folder that cannot be written, or a failure half-way,
    // leaves no broken file behind ("Erro ao gerar PDF. Arquivo: ... não pode ser gravado").
    static QString GravarPDF(const relatorio::Documento& documento, const RAVOrIViReport& config, const QString& arquivo,
                             const relatorio::InformacaoPdf& info = {});
    // Empties a stream (buffer or file) before a PDF is written into it.
    static void EsvaziarStream(QIODevice& destino);
};

} // namespace quorel
