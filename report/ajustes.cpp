/*
 * Fits the printer, page margins, PDF path and logo to the caller's settings just before printing.
 * The functions share no state and can be called in any order; each changes the object passed by
 * reference or returns its result. Only the PDF path can fail with Erro here.
 */
#include "report/ajustes.h"

#include "base/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

namespace quorel::relatorio {

void ajustarImpressora(QPrinter& impressora, const AjustesImpressao& ajustes)
{
    // A count of zero or less leaves the printer wholly untouched, its name and duplex mode
    // included.
    if (ajustes.NumCopias <= 0)
        return;
    if (!ajustes.Impressora.isEmpty() && ajustes.Impressora != impressora.printerName())
        impressora.setPrinterName(ajustes.Impressora);
    impressora.setDuplex(QPrinter::DuplexNone);
    if (impressora.copyCount() != ajustes.NumCopias)
        impressora.setCopyCount(ajustes.NumCopias);
}

void ajustarMargem(Definicao& definicao, double superior, double inferior, double esquerda, double direita)
{
    // The parameters run top, bottom, left, right, but QMarginsF takes left, top, right, bottom:
    // 5, 8, 10, 12 becomes QMarginsF(10, 5, 12, 8).
    definicao.margens = QMarginsF(esquerda, superior, direita, inferior);
}

QString ajustarArquivoPdf(const QString& arquivo, const QString& pastaPrograma)
{
    QString nome = arquivo.trimmed();
    if (nome.isEmpty())
        throw Erro(QStringLiteral("Erro ao gerar PDF. Arquivo não informado"));
    // Backslashes must go before the slash test, or "pdf\nota.pdf" would pass for a bare name.
    nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!nome.contains(QLatin1Char('/')))
        return QDir(pastaPrograma).filePath(nome);
    // A relative path is resolved against the current directory, not pastaPrograma.
    const QString pasta = QFileInfo(nome).absolutePath();
    if (!QDir(pasta).exists() && !QDir().mkpath(pasta))
        throw Erro(QStringLiteral("Erro ao gerar PDF. Diretório: ") + pasta + QStringLiteral(" não pode ser criado"));
    return nome;
}

QImage carregarLogo(const QString& logo)
{
    QImage img;
    const QString t = logo.trimmed();
    if (t.isEmpty())
        return img;
    if (QFile::exists(t)) {
        img.load(t);
        return img;
    }
    // The text's characters are the picture's bytes.
    if (!img.loadFromData(t.toLatin1()))
        img = QImage();
    return img;
}

void ajustarLogo(Elemento& imagem, const ExpandeLogoMarcaConfig& config, bool* dimensionar, bool* esticar)
{
    if (dimensionar)
        *dimensionar = config.Dimensionar;
    if (esticar)
        *esticar = config.Esticar;
    // The four values replace the box together, zeros included.
    if (config.Altura > 0 || config.Esquerda > 0 || config.Topo > 0 || config.Largura > 0)
        imagem.caixa = QRectF(config.Esquerda, config.Topo, config.Largura, config.Altura);
}

} // namespace quorel::relatorio
