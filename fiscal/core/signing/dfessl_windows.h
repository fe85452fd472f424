#pragma once
// The back ends bound to the Windows certificate store, smart-card tokens, COM signature objects
// and the Windows HTTP clients. They do not exist on this platform: each choice keeps its stored
// ordinal and its class name, and every operation answers with the "não suportado" message of
// its base naming that class, so a settings row written on another machine says what is wrong.
#include "fiscal/core/signing/dfessl.h"

namespace quorel {

class TDFeWinCrypt : public TDFeSSLCryptClass {
public:
    using TDFeSSLCryptClass::TDFeSSLCryptClass;
    QString NomeClasse() const override { return QStringLiteral("TDFeWinCrypt"); }
};

class TDFeCapicom : public TDFeWinCrypt {
public:
    using TDFeWinCrypt::TDFeWinCrypt;
    QString NomeClasse() const override { return QStringLiteral("TDFeCapicom"); }
};

class TDFeSSLXmlSignMsXml : public TDFeSSLXmlSignClass {
public:
    using TDFeSSLXmlSignClass::TDFeSSLXmlSignClass;
    QString NomeClasse() const override { return QStringLiteral("TDFeSSLXmlSignMsXml"); }
};

class TDFeSSLXmlSignMsXmlCapicom : public TDFeSSLXmlSignMsXml {
public:
    using TDFeSSLXmlSignMsXml::TDFeSSLXmlSignMsXml;
    QString NomeClasse() const override { return QStringLiteral("TDFeSSLXmlSignMsXmlCapicom"); }
    QByteArray Assinar(const QByteArray& ConteudoXML, const QString& docElement, const QString& infElement,
                       const QString& SignatureNode, const QString& SelectionNamespaces, const QString& IdSignature,
                       const QString& IdAttr) override;
};

// The Windows HTTP clients: WinHTTP and WinINet share one class, the SOAP transport another.
class TDFeHttpWinHttp : public TDFeSSLHttpClass {
public:
    using TDFeSSLHttpClass::TDFeSSLHttpClass;
    QString NomeClasse() const override { return QStringLiteral("TDFeHttpWinHttp"); }
    std::unique_ptr<TDFeSSLHttpClass> NovaInstancia() const override
    {
        return std::make_unique<TDFeHttpWinHttp>(FpDFeSSL);
    }
    QString GetLastErrorDesc() override;
    void Execute() override;
};

class TDFeHttpIndy : public TDFeHttpWinHttp {
public:
    using TDFeHttpWinHttp::TDFeHttpWinHttp;
    QString NomeClasse() const override { return QStringLiteral("TDFeHttpIndy"); }
    std::unique_ptr<TDFeSSLHttpClass> NovaInstancia() const override
    {
        return std::make_unique<TDFeHttpIndy>(FpDFeSSL);
    }
};

} // namespace quorel
