#include "fiscal/core/documento_dfe.h"

#include "fiscal/core/componente.h"
#include "fiscal/core/lista_documentos.h"
#include "fiscal/core/xml/textoxml.h"

namespace quorel {

void TDocumentoDFe::SetXMLOriginal(const QString& AValue)
{
    FXMLOriginal = XmlEhUTF8(AValue) ? AValue : CUTF8DeclaracaoXML() + textoxml::semDeclaracao(AValue);
    FXMLAssinado = FXMLOriginal.toLower().contains(u"<signature") ? FXMLOriginal : QString();
}

QString TDocumentoDFe::XMLAssinado()
{
    if (FXMLAssinado.isEmpty())
        Assinar();
    return FXMLAssinado;
}

QString TDocumentoDFe::CalcularNomeArquivoCompleto(QString NomeArquivo, QString PathArquivo)
{
    if (NomeArquivo.isEmpty())
        NomeArquivo = CalcularNomeArquivo();
    if (NomeArquivo.contains(u'/'))
        return NomeArquivo;
    if (PathArquivo.isEmpty())
        PathArquivo = CalcularPathArquivo();
    else if (!PathArquivo.endsWith(u'/'))
        PathArquivo += u'/';
    return PathArquivo + NomeArquivo;
}

bool TDocumentoDFe::GravarXML(const QString& NomeArquivo, const QString& PathArquivo)
{
    if (FXMLOriginal.isEmpty())
        GerarXML();
    NomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
    return ComponenteDFe().Gravar(NomeArq, FXMLOriginal);
}

bool TDocumentoDFe::GravarStream(QIODevice& AStream)
{
    if (FXMLOriginal.isEmpty())
        GerarXML();
    EsvaziarStream(AStream);
    AStream.write(FXMLOriginal.toUtf8());
    return true;
}

} // namespace quorel
