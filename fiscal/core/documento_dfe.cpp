/*
 * Keeps one document's XML through generation, signing, saving and signature checking.
 * SetXMLOriginal stores the text and derives the signed copy from it; XMLAssinado calls Assinar
 * when that copy is empty, and the two saving methods call GerarXML when there is no text yet.
 * Warnings gather in FAlertas and become part of the validation message.
 */
#include "fiscal/core/documento_dfe.h"

#include "fiscal/core/componente.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/lista_documentos.h"
#include "fiscal/core/signing/assinatura.h"
#include "fiscal/core/signing/dfessl.h"
#include "fiscal/core/xml/textoxml.h"

#include <QFileInfo>

namespace quorel {

namespace {
const QString kQuebra = QStringLiteral("\r\n");
}

void TDocumentoDFe::SetXMLOriginal(const QString& AValue)
{
    FXMLOriginal = XmlEhUTF8(AValue) ? AValue : CUTF8DeclaracaoXML() + textoxml::semDeclaracao(AValue);
    // Text without a signature empties the signed copy, so one made from earlier content is not
    // returned and the next XMLAssinado signs again.
    FXMLAssinado = FXMLOriginal.toLower().contains(u"<signature") ? FXMLOriginal : QString();
}

QString TDocumentoDFe::XMLAssinado()
{
    if (FXMLAssinado.isEmpty())
        Assinar();
    // Assinar has to leave the signed text in this field, since its own result is not used.
    return FXMLAssinado;
}

QString TDocumentoDFe::CalcularNomeArquivoCompleto(QString NomeArquivo, QString PathArquivo)
{
    if (NomeArquivo.isEmpty())
        NomeArquivo = CalcularNomeArquivo();
    if (NomeArquivo.contains(u'/'))
        return NomeArquivo;
    // A computed folder is joined as it comes, so it must already end in '/'; a given one is
    // completed, /tmp/x and a.xml making /tmp/x/a.xml.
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

void TDocumentoDFe::GuardarGerado(const QString& xml, const QStringList& alertas, const QString& idAnterior,
                                  const QString& idAtual)
{
    SetXMLOriginal(xml);
    // Only a document that already has a file name is renamed when its id changes. The empty name
    // forces a new one to be computed, while the folder stays the same.
    if (!NomeArq.isEmpty() && idAtual != idAnterior)
        NomeArq = CalcularNomeArquivoCompleto({}, QFileInfo(NomeArq).path());
    // Replaces the warnings of an earlier generation, so AcrescentarAlertas has to come after
    // this.
    FAlertas = alertas.join(kQuebra);
}

void TDocumentoDFe::AcrescentarAlertas(const QStringList& alertas)
{
    if (!alertas.isEmpty())
        FAlertas += (FAlertas.isEmpty() ? QString() : kQuebra) + alertas.join(kQuebra);
}

void TDocumentoDFe::LerValoresAssinatura(const QString& assinado, TSignature& s)
{
    using textoxml::entre;
    s.URI = entre(assinado, QStringLiteral("Reference URI=\""), QStringLiteral("\""));
    s.DigestValue = entre(assinado, QStringLiteral("<DigestValue>"), QStringLiteral("</DigestValue>"));
    s.SignatureValue = entre(assinado, QStringLiteral("<SignatureValue>"), QStringLiteral("</SignatureValue>"));
    s.X509Certificate = entre(assinado, QStringLiteral("<X509Certificate>"), QStringLiteral("</X509Certificate>"));
}

void TDocumentoDFe::GravarAssinado(bool salvar)
{
    if (salvar)
        ComponenteDFe().Gravar(NomeArq.isEmpty() ? CalcularNomeArquivoCompleto() : NomeArq, FXMLAssinado);
}

QString TDocumentoDFe::ErroDeValidacao(const QString& titulo, qint64 numero, const QString& mensagem)
{
    // Warnings must be gathered before this call. Both messages are stored whatever the setting,
    // which only picks the one returned.
    FErroValidacao = titulo + QString::number(numero) + kQuebra + FAlertas;
    FErroValidacaoCompleto = FErroValidacao + kQuebra + mensagem;
    return ComponenteDFe().Configuracoes().Geral().ExibirErroSchema ? FErroValidacaoCompleto : FErroValidacao;
}

bool TDocumentoDFe::VerificarAssinaturaDoElemento(const QString& elemento, const QString& ns,
                                                  const QString& grupoAssinado, const QString& titulo, qint64 numero)
{
    // This may sign the document first, when no signed copy is held.
    const QString documento = ObterDFeXML(XMLAssinado(), elemento, ns);
    QString erro;
    bool ok = false;
    if (documento.isEmpty())
        erro = elemento + QStringLiteral(" não encontrada no XML");
    else
        ok = ComponenteDFe().SSL().VerificarAssinatura(documento, erro, grupoAssinado);
    if (!ok)
        FErroValidacao = titulo + QString::number(numero) + kQuebra + erro;
    return ok;
}

} // namespace quorel
