/*
 * Bridges the report settings to the relatorio routines that draw, preview, print and export a
 * finished document. Margins, logo box and font fitting are worked out from the configuration
 * before drawing; the finished document then goes either to MostrarOuImprimir or to one of the PDF
 * writers. GravarPDF resolves the file name first and then writes through the stream form of
 * SalvarPDF. No state is kept here: everything comes in through the arguments.
 */
#include "fiscal/impressao/dfe_report.h"

#include "base/errors.h"
#include "base/home.h"
#include "report/ajustes.h"
#include "report/fontes.h"
#include "report/ui/visualizacao.h"

#include <QBuffer>
#include <QFileDevice>
#include <QPrinter>
#include <QSaveFile>

namespace quorel {

using namespace impressao;

void TDFeReportFortes::AjustarReport(QPrinter& impressora, const RAVOrIViReport& config)
{
    relatorio::ajustarImpressora(impressora, config.AjustesImpressao());
}

QMarginsF TDFeReportFortes::AjustarMargem(const RAVOrIViReport& config)
{
    return QMarginsF(config.MargemEsquerda, config.MargemSuperior, config.MargemDireita, config.MargemInferior);
}

QString TDFeReportFortes::AjustarFiltroPDF(const RAVOrIViReport&, const QString& arquivo)
{
    return relatorio::ajustarArquivoPdf(arquivo, Home::pasta());
}

QImage TDFeReportFortes::CarregarLogo(const QString& logo)
{
    return relatorio::carregarLogo(logo);
}

double TDFeReportFortes::DiminuirFonteSeNecessario(const relatorio::Fonte& fonte, const QString& texto, double largura,
                                                   double minimo)
{
    // The 0.8 comes off after the conversion by mm, and the floor keeps a very narrow box from
    // giving a negative width: a converted 0.5 yields 0, not -0.3.
    return relatorio::diminuirFonteSeNecessario(fonte, texto, std::max(0.0, mm(largura) - 0.8), minimo);
}

QString TDFeReportFortes::EspacejarTextoGrafico(const QString& texto, double largura, const relatorio::Fonte& fonte)
{
    return relatorio::espacejarTextoGrafico(texto, mm(largura), fonte);
}

void TDFeReportFortes::AjustarLogo(QRectF& caixa, bool& dimensionar, bool& esticar, const TExpandeLogoMarcaConfig& config)
{
    dimensionar = config.Dimensionar;
    esticar = config.Esticar;
    // One positive value replaces the whole box, zeros included; with none positive the caller's
    // box stays as it came.
    if (config.Altura > 0 || config.Esquerda > 0 || config.Topo > 0 || config.Largura > 0)
        caixa = QRectF(config.Esquerda, config.Topo, config.Largura, config.Altura);
}

void TDFeReportFortes::MostrarOuImprimir(const relatorio::Documento& documento, RAVOrIViReport& config)
{
    // A handler set here takes the document over completely, so neither preview nor printer is
    // reached.
    if (config.OnImprimirDocumento) {
        config.OnImprimirDocumento(documento);
        return;
    }
    relatorio::OpcoesVisualizacao opcoes;
    opcoes.titulo = documento.titulo;
    opcoes.impressao = config.AjustesImpressao();
    if (config.MostraPreview) {
        relatorio::mostrarOuImprimir(nullptr, documento, opcoes);
        return;
    }
    // Printing without a preview: a failure goes back to the caller, who tells the user.
    QString falha;
    // The lambda only stores the text, and the throw waits until printing has returned; a second
    // message would overwrite the first.
    opcoes.avisar = [&falha](const QString& texto) { falha = texto; };
    relatorio::imprimirDocumento(nullptr, documento, opcoes);
    if (!falha.isEmpty())
        throw Erro(falha);
}

void TDFeReportFortes::SalvarPDF(const relatorio::Documento& documento, const QString& arquivo,
                                 const relatorio::InformacaoPdf& info)
{
    relatorio::salvarPdf(documento, arquivo, info);
}

void TDFeReportFortes::SalvarPDF(const relatorio::Documento& documento, QIODevice& destino,
                                 const relatorio::InformacaoPdf& info)
{
    relatorio::salvarPdf(documento, destino, info);
}

QString TDFeReportFortes::GravarPDF(const relatorio::Documento& documento, const RAVOrIViReport& config,
                                    const QString& arquivo, const relatorio::InformacaoPdf& info)
{
    const QString nome = AjustarFiltroPDF(config, arquivo);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an exception
    // from SalvarPDF leaves an earlier PDF intact.
    QSaveFile f(nome);
    if (!f.open(QIODevice::WriteOnly))
        throw Erro(QStringLiteral("Erro ao gerar PDF. Arquivo: %1 não pode ser gravado (%2)").arg(nome, f.errorString()));
    SalvarPDF(documento, f, info);
    // Write errors met along the way also surface here, because commit then fails.
    if (!f.commit())
        throw Erro(QStringLiteral("Erro ao gerar PDF. Arquivo: %1 não pode ser gravado (%2)").arg(nome, f.errorString()));
    return nome;
}

void TDFeReportFortes::EsvaziarStream(QIODevice& destino)
{
    if (auto* buffer = qobject_cast<QBuffer*>(&destino)) {
        buffer->buffer().clear();
        buffer->seek(0);
    } else if (auto* arquivo = qobject_cast<QFileDevice*>(&destino)) {
        arquivo->resize(0);
        // Resizing does not move the file position; without the seek, the next write would start
        // at the old offset and leave a gap.
        arquivo->seek(0);
    }
}

} // namespace quorel
