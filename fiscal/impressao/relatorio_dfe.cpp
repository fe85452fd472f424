/*
 * Keeps the shared printout settings consistent and derives PDF file names and number texts from
 * them. The folder and file name setters feed each other: a path given to either is split, the
 * folder stored with forward slashes and a final slash, and the name stored alone. NomeArquivoPDF
 * later joins them again, using the caller's default name when none was set.
 */
#include "fiscal/impressao/relatorio_dfe.h"

#include "base/home.h"
#include "fiscal/impressao/textos.h"

#include <cmath>

namespace quorel {

using namespace impressao;

namespace {

// An empty folder stays empty, since a lone slash would mean the root folder.
QString comBarraFinal(QString pasta)
{
    pasta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    return pasta;
}

} // namespace

QString RAVOrIViReport::SistemaPadrao()
{
    return QStringLiteral("Emitido pelo Quorel");
}

void RAVOrIViReport::setNomeDocumento(const QString& valor)
{
    if (valor == m_nomeDocumento)
        return;
    QString nome = valor.trimmed();
    const QString pasta = PastaArquivo(nome);
    if (!pasta.isEmpty()) {
        // This replaces the folder set earlier through setPathPDF, so the later of the two calls
        // wins.
        m_pathPDF = comBarraFinal(pasta);
        nome = NomeArquivo(nome);
    }
    if (!nome.isEmpty() && !TemExtensao(nome))
        nome += QStringLiteral(".pdf");
    // An empty name clears it, so the next PDFs take their own default names again instead of
    // overwriting one file.
    m_nomeDocumento = nome;
}

void RAVOrIViReport::setNumCopias(int valor)
{
    // Zero is accepted and stored; only negative values leave the old count.
    if (valor >= 0)
        m_numCopias = valor;
}

QString RAVOrIViReport::PathPDF()
{
    QString pasta = m_pathPDF.trimmed();
    if (pasta.isEmpty())
        pasta = Home::pasta() + QStringLiteral("pdf/");
    // The sub-folder hook runs before the final slash is added, so an override need not end its
    // result with one. Neither the default folder nor the sub-folder is stored, so repeated calls
    // do not pile up sub-folders.
    if (UsaSeparadorPathPDF)
        pasta = GetSeparadorPathPDF(pasta);
    return comBarraFinal(pasta);
}

void RAVOrIViReport::setPathPDF(const QString& valor)
{
    if (valor == m_pathPDF)
        return;
    const QString v = valor.trimmed();
    if (v.isEmpty())
        return;
    QString pasta = v;
    QString arquivo;
    if (TemExtensao(v)) {
        pasta = PastaArquivo(v);
        arquivo = NomeArquivo(v);
    }
    if (!pasta.isEmpty())
        m_pathPDF = comBarraFinal(pasta);
    // Only the bare name is passed on, so setNomeDocumento does not touch the folder just stored.
    // A value that is only a file name leaves the folder unchanged.
    if (!arquivo.isEmpty())
        setNomeDocumento(arquivo);
}

QString RAVOrIViReport::NomeArquivoPDF(const QString& nomePadrao)
{
    const QString pasta = PathPDF();
    const QString nome = NomeDocumento();
    // The default name is appended as given, with no extension added; the caller supplies it
    // complete.
    if (nome.isEmpty())
        return pasta + nomePadrao;
    const QString propriaPasta = PastaArquivo(nome);
    QString arquivo = NomeArquivo(nome);
    if (!TemExtensao(arquivo))
        arquivo += QStringLiteral(".pdf");
    return (propriaPasta.isEmpty() ? pasta : propriaPasta) + arquivo;
}

QString RAVOrIViReport::GetSeparadorPathPDF(const QString& aInitialPath)
{
    return aInitialPath;
}

namespace {

QString mascaraDecimais(int decimais)
{
    // Three decimals give ",0.000"; zero or fewer give "0", which has no grouping comma.
    return decimais <= 0 ? QStringLiteral("0") : QStringLiteral(",0.") + QString(decimais, QLatin1Char('0'));
}

} // namespace

QString RAVOrIViReport::FormatarQuantidade(double dValor, bool dForcarDecimais)
{
    double inteira = 0;
    const double fracao = std::modf(dValor, &inteira);
    // With decimals not forced, 3 takes the short form, while 2.5 goes on to the mask or to qCom
    // decimals.
    if (!dForcarDecimais && !(fracao > 0))
        return NumeroCurto(dValor);
    if (m_casas.Formato == TDetFormato::tdetMascara)
        return FormatarNumero(m_casas.MaskqCom, dValor);
    return FormatarNumero(mascaraDecimais(m_casas.qCom()), dValor);
}

QString RAVOrIViReport::FormatarValorUnitario(double dValor)
{
    if (m_casas.Formato == TDetFormato::tdetMascara)
        return FormatarNumero(m_casas.MaskvUnCom, dValor);
    return FormatarNumero(mascaraDecimais(m_casas.vUnCom()), dValor);
}

QString RAVOrIViReport::AplicarAtributoTexto(const QString& ATexto, const QString& ABloco, const QString& ATag)
{
    // Replacing an empty block would insert the tags between all characters. With block "Total"
    // and tag "<n>", "Total 10" becomes "<n>Total</n> 10".
    if (ABloco.isEmpty())
        return ATexto;
    QString fecha = ATag;
    fecha.replace(QLatin1Char('<'), QLatin1String("</"));
    QString r = ATexto;
    r.replace(ABloco, ATag + ABloco + fecha, Qt::CaseSensitive);
    return r;
}

relatorio::AjustesImpressao RAVOrIViReport::AjustesImpressao() const
{
    relatorio::AjustesImpressao a;
    a.Impressora = Impressora;
    a.NumCopias = m_numCopias;
    a.MostraSetup = MostraSetup;
    a.MostraPreview = MostraPreview;
    a.MostraStatus = MostraStatus;
    return a;
}

} // namespace quorel
