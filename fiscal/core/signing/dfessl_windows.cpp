/*
 * Turns operations on the Windows-only back ends into exceptions that name the configured class.
 * Signing through the Capicom variant first checks which crypto back end is paired with it, and an
 * HTTP exchange ends in a throw.
 */
#include "fiscal/core/signing/dfessl_windows.h"

namespace quorel {

QByteArray TDFeSSLXmlSignMsXmlCapicom::Assinar(const QByteArray& ConteudoXML, const QString& docElement,
                                               const QString& infElement, const QString& SignatureNode,
                                               const QString& SelectionNamespaces, const QString& IdSignature,
                                               const QString& IdAttr)
{
    // The configuration is checked before anything else, as it always was.
    if (!dynamic_cast<TDFeCapicom*>(&FpDFeSSL.SSLCryptClass()))
        throw VIROrEZoZevuverev(QStringLiteral("Erro de configuração. SSLCryptClass não é TDFeCapicom"));
    return TDFeSSLXmlSignMsXml::Assinar(ConteudoXML, docElement, infElement, SignatureNode, SelectionNamespaces,
                                        IdSignature, IdAttr);
}

QString TDFeHttpWinHttp::GetLastErrorDesc()
{
    // NomeClasse is virtual, so a TDFeHttpIndy, which inherits this method, puts its own name in
    // the message.
    return QStringLiteral("\"Execute\" não suportado em: ") + NomeClasse();
}

void TDFeHttpWinHttp::Execute()
{
    ConfigConnection();
    throw VIROrEZoZevuverev(GetLastErrorDesc());
}

} // namespace quorel
