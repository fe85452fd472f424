#pragma once
// A supplier's NF-e as the supplier sends it: the text of nfe_fornecedor_xml.h signed over its
// infNFe with a throw-away certificate of the tests' own authority, so that the import finds a
// signature that matches (and, once the text is changed after signing, one that does not).
#include "fiscal/core/signing/dfessl.h"
#include "desks/nfe/tests/nfe_fornecedor_xml.h"
#include "testsupport/servidor_tls.h"

#include <stdexcept>

namespace quorel::teste {

// Signs the NFe element of a document (an NFe or an nfeProc holding one) in place.
inline QString assinarNFeDeTeste(const QString& xml)
{
    static PkiTeste pki;
    static const PkiTeste::Cliente fornecedor = pki.emitirCliente(QStringLiteral("fornecedor"), QStringLiteral("DISTRIBUIDORA TESTE LTDA"), "1234", QStringLiteral("12345678000195"));
    const qsizetype inicio = xml.indexOf(QLatin1String("<NFe"));
    const qsizetype fim = xml.indexOf(QLatin1String("</NFe>"));
    if (inicio < 0 || fim < 0)
        throw std::runtime_error("documento sem o elemento NFe");
    const qsizetype depois = fim + 6;
    TDFeSSL ssl;
    ssl.setSSLCryptLib(cryOpenSSL);
    ssl.setSSLXmlSignLib(xsLibXml2);
    ssl.setDadosPFX(fornecedor.pfx);
    ssl.setSenha("1234");
    const QString assinado = ssl.Assinar(xml.mid(inicio, depois - inicio), QStringLiteral("NFe"), QStringLiteral("infNFe"));
    return xml.left(inicio) + assinado + xml.mid(depois);
}

inline QString nfeFornecedorAssinada(const NFeXml& n)
{
    return assinarNFeDeTeste(nfeFornecedorXml(n));
}

} // namespace quorel::teste
