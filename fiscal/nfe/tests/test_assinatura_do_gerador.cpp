// The NF-e writer's own documents signed from what the writer recorded of their canonical form,
// held against signing the same text by reading it: the varied documents whose whole text is
// recorded in escrita_variada.txt (every tax group, accents, the XML specials, blanks and line
// breaks), each written on one line, must be settled by the record and give the same bytes.
#include "testsupport/fontes.h"
#include "escrita_variada.h"
#include "fiscal/core/signing/c14n_texto.h"
#include "fiscal/core/signing/dfessl.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quorel;
using namespace Qt::StringLiterals;

TEST(NFeAssinaturaDoGerador, VariedDocumentsSignedFromTheRecordAsFromTheText)
{
    TDFeSSL ssl;
    ssl.setSSLCryptLib(cryOpenSSL);
    ssl.setSSLXmlSignLib(xsLibXml2);
    QFile pfx(caminhoFonte(u"/fixtures/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx"));
    ASSERT_TRUE(pfx.open(QIODevice::ReadOnly));
    ssl.setDadosPFX(pfx.readAll());
    ssl.setSenha("minhasenha");
    ssl.CarregarCertificado();
    for (unsigned semente = 1; semente <= teste::kNotasVariadas; ++semente) {
        SCOPED_TRACE(semente);
        TNFe n = teste::notaVariada(semente);
        TNFeW w(n);
        w.GerarXml();
        const QString& texto = w.Gerador.ArquivoFormatoXML;
        ASSERT_TRUE(w.Gerador.Canonico().Descreve(texto));
        const QByteArray xml = texto.toUtf8();
        C14NDoGerador registrado;
        ASSERT_TRUE(registrado.Ler(xml, texto, w.Gerador.Canonico(), "NFe", "Id"));
        C14NTexto lido;
        ASSERT_TRUE(lido.Ler(xml, "NFe", "Id"));
        const C14NTexto::Elemento* assinado = nullptr;
        for (const C14NTexto::Elemento& e : lido.Elementos())
            if (e.id == registrado.Id()) assinado = &e;
        ASSERT_TRUE(assinado);
        QByteArray forma;
        registrado.Subarvore([&forma](const char* d, qsizetype k) { forma.append(d, k); });
        EXPECT_EQ(forma, lido.Subarvore(*assinado));
        const QString peloRegistro = ssl.Assinar(w.Gerador, u"NFe"_s, u"infNFe"_s);
        EXPECT_EQ(peloRegistro, ssl.Assinar(QString(texto), u"NFe"_s, u"infNFe"_s));
        QString erro;
        EXPECT_TRUE(ssl.VerificarAssinatura(peloRegistro, erro, u"infNFe"_s)) << erro.toStdString();
        ssl.CarregarCertificado(); // verifying unloads it
    }
}
