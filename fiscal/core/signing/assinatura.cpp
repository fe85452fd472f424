#include "fiscal/core/signing/assinatura.h"

namespace quorel {

namespace {

constexpr auto NamespaceXmlDsig = u"http://www.w3.org/2000/09/xmldsig#";

// A DER certificate in Base64 commonly runs to 2,000-3,000 characters and an RSA-4096 signature to
// 684, so the certificate and the signature value are bounded only by the largest size a field
// rule holds; the digest keeps the usual 999.
constexpr qint16 TamanhoMaximoDigest = 999;
constexpr qint16 TamanhoMaximoBase64 = 32767;

} // namespace

TSignature::TSignature() = default;

void TSignature::Clear()
{
    URI.clear();
    DigestValue.clear();
    SignatureValue.clear();
    X509Certificate.clear();
}

void TSignature::Assign(const TSignature& Source)
{
    if (&Source == this)
        return;
    URI = Source.URI;
    DigestValue = Source.DigestValue;
    SignatureValue = Source.SignatureValue;
    X509Certificate = Source.X509Certificate;
}

bool TSignature::GerarXML()
{
    const qsizetype alertasAntes = Gerador.ListaDeAlertas.size();
    // Emptied keeping its room (clear() frees it), with room for the element: grown as it was
    // written, the text was reallocated and copied at every doubling up to the certificate's size.
    Gerador.ArquivoFormatoXML.resize(0);
    Gerador.ArquivoFormatoXML.reserve(1024 + URI.size() + DigestValue.size() + SignatureValue.size()
                                      + X509Certificate.size());
    // The path of open groups belongs to one element: left from the last one, it grew with every
    // document signed (its self-closing groups never close) and every search in it got slower.
    Gerador.DefinirTagNivel({});
    Gerador.Opcoes.TagVaziaNoFormatoResumido = false;
    // The empty elements below are written as groups that close themselves; listing them here
    // keeps the indentation of an indented document in step.
    Gerador.IgnorarTagIdentacao = QStringLiteral(
        "|Reference URI|SignatureMethod|Transform Algorithm=\"http://www.w3.org/TR/|/Transforms|/Reference|");

    Gerador.wGrupo(QString(QStringLiteral("Signature xmlns=\"") + QStringView(NamespaceXmlDsig) + QLatin1Char('"')),
                   u"XS01");
    Gerador.wGrupo(u"SignedInfo", u"XS02");
    Gerador.wGrupo(u"CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/", u"XS03");
    Gerador.wGrupo(u"SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/", u"XS05");
    Gerador.wGrupo(QString(QStringLiteral("Reference URI=\"") + URI + QLatin1Char('"')), u"XS07");
    Gerador.wGrupo(u"Transforms", u"XS10");
    Gerador.wGrupo(u"Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/", u"SX12");
    Gerador.wGrupo(u"Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/", u"SX12");
    Gerador.wGrupo(u"/Transforms");
    Gerador.wGrupo(u"DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/", u"XS15");
    Gerador.wCampo(tcStr, u"XS17", u"DigestValue", 0, TamanhoMaximoDigest, 1, DigestValue, u"Digest Value", false);
    Gerador.wGrupo(u"/Reference");
    Gerador.wGrupo(u"/SignedInfo");
    Gerador.wCampo(tcStr, u"XS18", u"SignatureValue", 0, TamanhoMaximoBase64, 1, SignatureValue, u"Signature Value",
                   false);
    Gerador.wGrupo(u"KeyInfo", u"XS19");
    Gerador.wGrupo(u"X509Data", u"XS20");
    Gerador.wCampo(tcStr, u"XS21", u"X509Certificate", 0, TamanhoMaximoBase64, 1, X509Certificate,
                   u"X509 Certificate", false);
    Gerador.wGrupo(u"/X509Data");
    Gerador.wGrupo(u"/KeyInfo");
    Gerador.wGrupo(u"/Signature");

    return Gerador.ListaDeAlertas.size() == alertasAntes;
}

} // namespace quorel
