// The document list: generation, signing with the NFC-e QR code, schema validation, signature
// check, saving under the default names and loading back from files, streams and texts. The
// signed documents are judged by xmlsec1 and xmllint.
#include "testsupport/juizes.h"
#include "apoio_leitura.h"
#include "documentos.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/xml/gerador_excecao.h"
#include "fiscal/nfe/notasfiscais.h"
#include "testsupport/servidor_tls.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;
using namespace Qt::StringLiterals;

namespace {

const QString kCSC = u"A1B2C3D4E5F60718293A4B5C6D7E8F901234"_s;

// Created on first use and kept for the whole run. Certificates issued from it must be checked
// against the same authority, whose PEM file xmlsecVerifica passes to xmlsec1.
PkiTeste& pki()
{
    static PkiTeste p;
    return p;
}

// The CNPJ given here has to equal the one preencher writes as the issuer, because signing
// compares the two and refuses a mismatch.
const PkiTeste::Cliente& certificadoEmitente()
{
    static const PkiTeste::Cliente c = pki().emitirCliente(u"emitente"_s, u"MERCEARIA TESTE LTDA"_s, "1234", u"11222333000181"_s);
    return c;
}

// A settings owner of the test: one certificate, fixed addresses, a temporary folder.
class DonoTeste : public TDonoNotasFiscais {
public:
    // Another PFX can be passed in to sign as a different company. The password set below is
    // fixed, so such a certificate must be issued with the same one.
    explicit DonoTeste(int modelo, const QByteArray& pfx = certificadoEmitente().pfx)
        : m_modelo(modelo)
    {
        m_ssl.setSSLCryptLib(cryOpenSSL);
        m_ssl.setSSLXmlSignLib(xsLibXml2);
        m_ssl.setDadosPFX(pfx);
        m_ssl.setSenha("1234");
    }

    // Handed out by reference, so a test can set a hook such as AntesDeAssinar on the very object
    // that the notes sign with.
    TDFeSSL& SSL() override { return m_ssl; }
    int ModeloDF() const override { return m_modelo; }
    TpcnVersaoDF VersaoDF() const override { return TpcnVersaoDF::ve400; }
    TpcnTipoAmbiente Ambiente() const override { return TpcnTipoAmbiente::taHomologacao; }
    TpcnTipoEmissao FormaEmissao() const override { return TpcnTipoEmissao::teNormal; }
    // The switches are read when a writer is configured, not when the owner is built, so a test
    // may change the public fields after construction.
    void ConfigurarEscritor(TNFeW& w) const override
    {
        w.Gerador.Opcoes.IdentarXML = identar;
        w.Opcoes.GerarTagAssinatura = tagAssinatura;
    }
    TpcnVersaoQrCode VersaoQRCode() const override { return versaoQR; }
    TTokenCSC TokenCSC() const override { return token; }
    // State, environment and version are ignored; a constant address lets the tests spell out the
    // expected start of the QR code.
    QString URLQRCode(int, TpcnTipoAmbiente, TpcnVersaoQrCode) override
    {
        return u"https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"_s;
    }
    QString URLConsultaNFCe(int, TpcnTipoAmbiente, TpcnVersaoQrCode) override
    {
        return u"https://www.homologacao.nfce.fazenda.sp.gov.br/consulta"_s;
    }
    // Whatever version or model is asked for, the 4.00 schema is returned, in line with VersaoDF
    // above.
    QString ArquivoSchemaNFe(double, int, int) override
    {
        return caminhoFixture(u"schemas/nfe/nfe_v4.00.xsd"_s);
    }
    // Default saves go to a subfolder named after the issuer's CNPJ, which does not exist at first
    // and has to be created by the save.
    QString PastaNFe(const TNFe& n) override { return pasta.path() + u'/' + n.Emit.CNPJCPF; }
    bool SalvarAoAssinar() const override { return salvar; }
    bool ExibirErroSchema() const override { return true; }
    int UFCodigo() const override { return 35; }
    QDateTime DataHoraAtual() override { return QDateTime::currentDateTime(); }

    TTokenCSC token {u"1"_s, kCSC};
    bool salvar = false;
    bool identar = false;
    TpcnTagAssinatura tagAssinatura = TpcnTagAssinatura::taSomenteSeAssinada;
    TpcnVersaoQrCode versaoQR = TpcnVersaoQrCode::veqr200;
    // The folder is removed together with the owner, so saved files must be read while the owner
    // is still in scope.
    QTemporaryDir pasta;

private:
    int m_modelo;
    TDFeSSL m_ssl;
};

// Starts from the shared base document and makes it signable by the test certificate. Both the
// number and the numeric code depend on numero (101 gives cNF 40718394), so two notes in one test
// get different keys and therefore different file names.
void preencher(NotaFiscal& nota, int modelo, int numero)
{
    TNFe base = documentoBase(modelo);
    base.Emit.CNPJCPF = u"11222333000181"_s;
    base.Ide.nNF = numero;
    base.Ide.cNF = 40718293 + numero;
    nota.NFe() = base;
}

QString rodar(const QString& programa, const QStringList& args, int* codigo = nullptr)
{
    QProcess p;
    // Error output is merged into the returned text, so a tool's complaint ends up in the failure
    // message whichever channel it used.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, args);
    p.waitForFinished(60000);
    if (codigo) *codigo = p.exitCode();
    return QString::fromUtf8(p.readAll());
}

// xmlsec1 checks the signature of the document alone, trusting the test authority.
QString xmlsecVerifica(const QString& xml)
{
    QTemporaryDir dir;
    const QString arq = dir.filePath(u"doc.xml"_s);
    QFile f(arq);
    if (!f.open(QIODevice::WriteOnly)) return u"não gravou"_s;
    // Only the NFe element is written, so a wrapper around it would not reach the verifier. The
    // file is closed before xmlsec1 starts, which flushes the buffered text to disk.
    f.write(ObterDFeXML(xml, u"NFe"_s, u"http://www.portalfiscal.inf.br/nfe"_s).toUtf8());
    f.close();
    int codigo = -1;
    // The option --id-attr tells xmlsec1 that the Id attribute of infNFe is an identifier. Without
    // it the signature's reference, "#NFe" plus the key, could not be resolved.
    const QString saida = rodar(u"xmlsec1"_s, {u"--verify"_s, u"--id-attr:Id"_s, u"infNFe"_s, u"--trusted-pem"_s, pki().caPem(), arq}, &codigo);
    // Empty text means the signature was accepted. Tests compare the result with QString(), so on
    // a mismatch the tool's own output is printed.
    return codigo == 0 ? QString() : saida;
}

TEST(DividirDocumentosNFe, CortaExatamenteNaTagDeFechamento)
{
    const QString a = u"<NFe xmlns=\"x\"><infNFe Id=\"NFe1\"/></NFe>"_s;
    const QString b = u"<NFe xmlns=\"x\"><infNFe Id=\"NFe2\"/></NFe>"_s;
    const QString procB = u"<nfeProc versao=\"4.00\">"_s + b + u"<protNFe/></nfeProc>"_s;
    const QString procA = u"<procNFe>"_s + a + u"<protNFe/></procNFe>"_s;

    struct Caso {
        QString texto;
        QStringList esperado;
    };
    // Text between documents, such as line breaks, is dropped, but an XML declaration in front of
    // the first one stays with it. A wrapper, nfeProc or procNFe, is kept whole including its
    // protocol: procB + a gives the full nfeProc text and then the bare a. Text without an NFe
    // gives an empty list.
    const Caso casos[] = {
        {a + b, {a, b}}, // nothing of the second enters the first
        {a + u"\r\n  "_s + b + u"\n"_s, {a, b}},
        {procB + a, {procB, a}},
        {a + procB, {a, procB}}, // a wrapper later on belongs to its own NF-e
        {procA + u" "_s + procB, {procA, procB}},
        {u"<?xml version=\"1.0\"?>"_s + a, {u"<?xml version=\"1.0\"?>"_s + a}},
        {u"<outro/>"_s, {}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(DividirDocumentosNFe(c.texto), c.esperado) << c.texto;
}

class NotasFiscaisTeste : public ::testing::Test {
protected:
    // Signature and schema results below rest on two external programs, so their presence is
    // checked before each test body. The splitting test above needs neither and therefore does not
    // use this fixture.
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(u"xmlsec1"_s).isEmpty() || !xmllintDisponivel())
            QUOREL_JUIZ_AUSENTE() << "xmlsec1 ou xmllint indisponível";
    }
};

TEST_F(NotasFiscaisTeste, NFCeAssinadaComQRCodeVerificadaPorXmlsecEValidaNoEsquema)
{
    DonoTeste dono(65);
    TNotasFiscais notas(dono);
    NotaFiscal& nota = notas.Add();
    preencher(nota, 65, 101);
    // No separate generation is needed first: signing writes the XML, computes the key and, for
    // model 65, fills the QR code into the model.
    nota.Assinar();

    const QString xml = nota.XMLAssinado();
    ASSERT_FALSE(xml.isEmpty());
    EXPECT_EQ(nota.XMLOriginal(), xml);
    // NumID is the bare 44-digit key. The NFe prefix belongs to the Id attribute, which is why the
    // reference below adds it back.
    EXPECT_EQ(nota.NumID().size(), 44);
    EXPECT_EQ(nota.NFe().signature.URI, u"#NFe"_s + nota.NumID());

    // The QR code is version 2 online, over this key and the configured token.
    const QString qr = nota.NFe().infNFeSupl.qrCode;
    // The fields after the key are the QR version, the environment and the token identifier, here
    // 1 from the owner's token. The hash that follows the last bar is not compared.
    EXPECT_TRUE(qr.startsWith(u"https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p="_s + nota.NumID()
                              + u"|2|"_s + TpAmbToStr(nota.NFe().Ide.tpAmb) + u"|1|"_s))
        << qr;
    // The QR text may be written inside a CDATA section or directly; either form is accepted.
    EXPECT_TRUE(xml.contains(u"<qrCode><![CDATA["_s + qr) || xml.contains(u"<qrCode>"_s + qr)) << xml;
    EXPECT_TRUE(xml.contains(u"<urlChave>https://www.homologacao.nfce.fazenda.sp.gov.br/consulta</urlChave>"_s));

    // The outside tools judge the document before the code's own checks, so an error shared by the
    // signer and the built-in verifier would still be noticed.
    EXPECT_EQ(xmlsecVerifica(xml), QString());
    EXPECT_EQ(validarEsquema(ObterDFeXML(xml, u"NFe"_s, u"http://www.portalfiscal.inf.br/nfe"_s),
                             u"nfe_v4.00.xsd"_s),
              QString());
    EXPECT_NO_THROW(nota.Validar());
    EXPECT_TRUE(nota.VerificarAssinatura()) << nota.ErroValidacao;
    QString erros;
    EXPECT_TRUE(notas.VerificarAssinatura(erros)) << erros;
}

TEST_F(NotasFiscaisTeste, NFCeAssinadaComOCorpoComoFoiAssinado)
{
    // Signing writes the supplement and the signature after the body as it was signed. Without
    // indentation that is the text (and the alerts) a whole new generation of the signed model
    // gives; with indentation the line breaks the signer left out stay out, so the signature holds.
    struct Caso {
        bool identar;
        TpcnVersaoQrCode qr;
        bool alerta; // a name over its size: an alert from the body (and no longer schema-valid)
    };
    // The oversized name is paired once with each indentation setting and once with each QR
    // version, so alerts are tested on both sides without running every combination.
    const Caso casos[] = {
        {false, TpcnVersaoQrCode::veqr200, true},
        {true, TpcnVersaoQrCode::veqr200, false},
        {false, TpcnVersaoQrCode::veqr100, false},
        {true, TpcnVersaoQrCode::veqr100, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.identar ? "indentado" : "sem indentação");
        DonoTeste dono(65);
        dono.identar = c.identar;
        dono.versaoQR = c.qr;
        TNotasFiscais notas(dono);
        NotaFiscal& nota = notas.Add();
        preencher(nota, 65, 150);
        if (c.alerta) nota.NFe().Emit.xNome = QString(70, u'X');
        nota.Assinar();
        // Copies are taken now because the regeneration and the second signing below write the
        // note's text and alerts again.
        const QString assinado = nota.XMLOriginal();
        const QString alertas = nota.Alertas;
        EXPECT_EQ(alertas.contains(u"xNome"_s), c.alerta) << alertas;
        EXPECT_EQ(nota.XMLAssinado(), assinado);
        EXPECT_EQ(xmlsecVerifica(assinado), QString());
        // The long name breaks the schema but not the signature, so only the schema check is left
        // out for those cases.
        if (!c.alerta) {
            EXPECT_EQ(validarEsquema(ObterDFeXML(assinado, u"NFe"_s, u"http://www.portalfiscal.inf.br/nfe"_s),
                                     u"nfe_v4.00.xsd"_s),
                      QString());
        }
        EXPECT_TRUE(nota.VerificarAssinatura()) << nota.ErroValidacao;
        if (!c.identar) {
            // The QR code and signature values are in the model after signing, so plain generation
            // can write them out again without calling the signer.
            nota.GerarXML();
            EXPECT_EQ(nota.XMLOriginal(), assinado);
            EXPECT_EQ(nota.Alertas, alertas);
        }
        // Signed again: one supplement and one signature, still valid.
        nota.Assinar();
        EXPECT_EQ(nota.XMLOriginal().count(u"<infNFeSupl>"_s), 1);
        EXPECT_EQ(nota.XMLOriginal().count(u"<Signature xmlns"_s), 1);
        EXPECT_EQ(xmlsecVerifica(nota.XMLOriginal()), QString());
    }
}

TEST_F(NotasFiscaisTeste, NFeAlteradaDepoisDeAssinadaFalhaNaVerificacao)
{
    DonoTeste dono(55);
    TNotasFiscais notas(dono);
    NotaFiscal& nota = notas.Add();
    preencher(nota, 55, 7);
    nota.Assinar();
    EXPECT_EQ(xmlsecVerifica(nota.XMLAssinado()), QString());
    // Model 55 carries no QR code, so signing must leave the supplement empty.
    EXPECT_TRUE(nota.NFe().infNFeSupl.qrCode.isEmpty());

    // The replacement works on a copy, leaving the signed text untouched. The digest covers
    // infNFe, so changing this one number is enough to make verification fail.
    nota.setXMLOriginal(QString(nota.XMLAssinado()).replace(u"<nNF>7</nNF>"_s, u"<nNF>8</nNF>"_s));
    EXPECT_FALSE(nota.VerificarAssinatura());
    // The message says 7 although the text now says 8: replacing the text does not update the
    // model, and the number comes from the model.
    EXPECT_TRUE(nota.ErroValidacao.startsWith(u"Falha na validação da assinatura da nota: 7\n"_s))
        << nota.ErroValidacao;
    QString erros;
    EXPECT_FALSE(notas.VerificarAssinatura(erros));
    // The list's result is made up of the note's message followed by a line break.
    EXPECT_EQ(erros, nota.ErroValidacao + u'\n');

    TNotasFiscais vazia(dono);
    // An empty list counts as a failure, not as a success with nothing to check. Its message
    // replaces the earlier content of erros instead of being added to it.
    EXPECT_FALSE(vazia.VerificarAssinatura(erros));
    EXPECT_EQ(erros, u"Nenhuma NFe carregada"_s);
}

TEST_F(NotasFiscaisTeste, AssinaturaQueFalhaDeixaOTextoGerado)
{
    // The signer fails once the text is written: the text stays, and it counts as signed only
    // when it carries a signature element of its own (a writer told to write one always does).
    const struct {
        TpcnTagAssinatura tag;
        bool comElemento;
    } casos[] = {{TpcnTagAssinatura::taSomenteSeAssinada, false}, {TpcnTagAssinatura::taSempre, true}};
    for (const auto& c : casos) {
        DonoTeste dono(55);
        dono.tagAssinatura = c.tag;
        // The hook throws in place of signing, which stops the process after the XML has been
        // generated and before a real signature exists.
        dono.SSL().AntesDeAssinar = [](QString&, const QString&, const QString&, const QString&, const QString&,
                                       const QString&) { throw VIROrEZoZevuverev(u"assinador indisponível"_s); };
        TNotasFiscais notas(dono);
        NotaFiscal& nota = notas.Add();
        preencher(nota, 55, 4);
        // A leftover from an earlier signing. It must not survive the failure, or the note would
        // offer an old text as its signed form.
        nota.setXMLAssinado(u"<NFe>de antes</NFe>"_s);
        try {
            nota.Assinar();
            // Reached only if Assinar returns normally; without it, a signing that wrongly
            // succeeded would pass unnoticed.
            ADD_FAILURE() << "assinada sem assinador";
        } catch (const VIROrEZoZevuverev& e) {
            EXPECT_EQ(e.mensagem(), u"assinador indisponível"_s);
        }
        EXPECT_TRUE(nota.XMLOriginal().contains(u"<nNF>4</nNF>"_s)) << nota.XMLOriginal().toStdString();
        EXPECT_EQ(nota.XMLOriginal().contains(u"</Signature>"_s), c.comElemento);
        EXPECT_EQ(nota.XMLAssinado(), c.comElemento ? nota.XMLOriginal() : QString());
    }
}

TEST_F(NotasFiscaisTeste, RecusasAntesDeAssinar)
{
    // Without a CSC nothing is signed.
    DonoTeste semCSC(65);
    semCSC.token.CSC.clear();
    TNotasFiscais notas(semCSC);
    NotaFiscal& nfce = notas.Add();
    preencher(nfce, 65, 1);
    try {
        nfce.Assinar();
        ADD_FAILURE() << "NFC-e sem CSC foi assinada";
    } catch (const VIROrEZoZevuverev& e) {
        // The expected text comes from the function itself, so the wording can change without
        // touching this test.
        EXPECT_EQ(e.mensagem(), MensagemSemCSC());
    }
    EXPECT_TRUE(nfce.XMLAssinado().isEmpty());
    // The refusal comes before the model is given a QR code, so the note is not left half filled.
    EXPECT_TRUE(nfce.NFe().infNFeSupl.qrCode.isEmpty());

    // A certificate of another company.
    static const PkiTeste::Cliente outro = pki().emitirCliente(u"outro"_s, u"OUTRA EMPRESA LTDA"_s, "1234", u"99888777000165"_s);
    DonoTeste alheio(55, outro.pfx);
    TNotasFiscais notas2(alheio);
    NotaFiscal& nfe = notas2.Add();
    preencher(nfe, 55, 2);
    try {
        nfe.Assinar();
        ADD_FAILURE() << "assinada com o certificado de outra empresa";
    } catch (const VIROrEZoZevuverev& e) {
        EXPECT_EQ(e.mensagem(), u"O CNPJ do Documento é diferente do CNPJ do Certificado Digital"_s);
    }

    // A document that breaks the schema is refused with the number and the validator's text.
    DonoTeste dono(55);
    TNotasFiscais notas3(dono);
    NotaFiscal& ruim = notas3.Add();
    preencher(ruim, 55, 3);
    // Signing does not check the schema, so a note with an empty issuer name is signed without
    // complaint; the problem appears only when the list is validated.
    ruim.NFe().Emit.xNome.clear();
    ruim.Assinar();
    try {
        notas3.Validar();
        ADD_FAILURE() << "documento inválido aceito";
    } catch (const VIROrEZoZevuverev& e) {
        EXPECT_TRUE(e.mensagem().startsWith(u"Falha na validação dos dados da nota: 3\n"_s)) << e.mensagem();
        // The exception thrown by the list carries the same full text that the note keeps, so
        // either can be shown to the user.
        EXPECT_EQ(e.mensagem(), ruim.ErroValidacaoCompleto);
    }
    NotaFiscal& vazia = notas3.Add();
    // A note that was never filled in must also be refused, not pass because it has nothing to
    // check.
    EXPECT_THROW(vazia.Validar(), VIROrEZoZevuverev);
}

TEST_F(NotasFiscaisTeste, GravaComNomesPadraoECarregaDeArquivoFluxoETexto)
{
    DonoTeste dono(65);
    TNotasFiscais notas(dono);
    preencher(notas.Add(), 65, 11);
    preencher(notas.Add(), 65, 12);
    notas.Assinar();
    ASSERT_TRUE(notas.GravarXML());

    // The default path is the owner's folder for the issuer, then the key, then "-nfe.xml". The
    // note remembers the name it was saved under.
    const QString nome1 = dono.pasta.path() + u"/11222333000181/"_s + notas[0].NumID() + u"-nfe.xml"_s;
    EXPECT_EQ(notas[0].NomeArq, nome1);
    ASSERT_TRUE(QFile::exists(nome1));
    ASSERT_TRUE(QFile::exists(notas[1].NomeArq));

    // From a file: the note keeps the file's name and reads the model back.
    TNotasFiscais lidas(dono);
    ASSERT_TRUE(lidas.LoadFromFile(nome1));
    ASSERT_EQ(lidas.Count(), 1);
    EXPECT_EQ(lidas[0].NomeArq, nome1);
    EXPECT_EQ(lidas[0].NumID(), notas[0].NumID());
    EXPECT_EQ(lidas[0].NFe().Ide.nNF, 11);
    // The supplement has to survive the round trip through the file, not just the body of the
    // document.
    EXPECT_EQ(lidas[0].NFe().infNFeSupl.qrCode, notas[0].NFe().infNFeSupl.qrCode);
    EXPECT_FALSE(lidas[0].XMLAssinado().isEmpty());
    EXPECT_TRUE(lidas[0].VerificarAssinatura()) << lidas[0].ErroValidacao;

    // From one text holding both: each document is whole and still verifies.
    TNotasFiscais doTexto(dono);
    // Splitting has to keep each document's characters exactly: a change inside infNFe would alter
    // its digest, and both verifications below would fail.
    ASSERT_TRUE(doTexto.LoadFromString(notas[0].XMLOriginal() + u"\n"_s + notas[1].XMLOriginal()));
    ASSERT_EQ(doTexto.Count(), 2);
    EXPECT_EQ(doTexto[1].NFe().Ide.nNF, 12);
    for (int i = 0; i < 2; ++i) {
        // Only loading from a file gives a note a name; from text or a stream it stays empty.
        EXPECT_TRUE(doTexto[i].NomeArq.isEmpty());
        EXPECT_TRUE(doTexto[i].VerificarAssinatura()) << doTexto[i].ErroValidacao;
        EXPECT_EQ(xmlsecVerifica(doTexto[i].XMLOriginal()), QString());
    }

    // From a stream, which the note's own writer filled: emptied first, so nothing of what the
    // buffer held (here a longer text) is left behind the document.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    buffer.write(QByteArray(notas[1].XMLOriginal().size() + 500, 'x'));
    ASSERT_TRUE(notas[1].GravarStream(buffer));
    EXPECT_EQ(buffer.data(), notas[1].XMLOriginal().toUtf8());
    TNotasFiscais doFluxo(dono);
    ASSERT_TRUE(doFluxo.LoadFromStream(buffer, true));
    ASSERT_EQ(doFluxo.Count(), 1);
    EXPECT_EQ(doFluxo[0].NumID(), notas[1].NumID());
    EXPECT_TRUE(doFluxo[0].NomeArq.isEmpty());

    // A text without any NF-e loads nothing.
    TNotasFiscais nada(dono);
    EXPECT_FALSE(nada.LoadFromString(u"<outro/>"_s));
}

TEST_F(NotasFiscaisTeste, NomesDeArquivo)
{
    DonoTeste dono(55);
    TNotasFiscais notas(dono);
    NotaFiscal& nota = notas.Add();
    preencher(nota, 55, 5);
    try {
        // The default name is built from the key, which a note has only once its XML is generated,
        // so asking earlier throws.
        nota.CalcularNomeArquivoCompleto({}, {});
        ADD_FAILURE() << "nome calculado sem chave";
    } catch (const VIROrEZoZevuverev& e) {
        EXPECT_EQ(e.mensagem(), u"ID Inválido. Impossível Salvar XML"_s);
    }
    nota.GerarXML();
    const QString id = nota.NumID();
    // With no name, the key is used. A folder's trailing slash is not doubled, a name with its own
    // path ignores the folder, and an empty folder falls back to the owner's, as the next three
    // lines show.
    EXPECT_EQ(nota.CalcularNomeArquivoCompleto({}, u"/tmp/x"_s), u"/tmp/x/"_s + id + u"-nfe.xml"_s);
    EXPECT_EQ(nota.CalcularNomeArquivoCompleto(u"a.xml"_s, u"/tmp/x/"_s), u"/tmp/x/a.xml"_s);
    EXPECT_EQ(nota.CalcularNomeArquivoCompleto(u"/srv/b.xml"_s, u"/tmp/x"_s), u"/srv/b.xml"_s);
    EXPECT_EQ(nota.CalcularNomeArquivoCompleto(u"c.xml"_s, {}), dono.pasta.path() + u"/11222333000181/c.xml"_s);

    // Saving to one file: every note goes there, the last one remaining.
    preencher(notas.Add(), 55, 6);
    const QString unico = dono.pasta.filePath(u"lote/unico.xml"_s);
    // The second note was filled in but never generated, so saving has to produce its XML first.
    // The lote folder is new as well and must be created.
    ASSERT_TRUE(notas.GravarXML(unico));
    TNotasFiscais lidas(dono);
    ASSERT_TRUE(lidas.LoadFromFile(unico));
    ASSERT_EQ(lidas.Count(), 1);
    EXPECT_EQ(lidas[0].NFe().Ide.nNF, 6);
}

TEST_F(NotasFiscaisTeste, SalvaAoAssinarQuandoConfigurado)
{
    DonoTeste dono(55);
    // With this switch on, Assinar writes the file by itself and sets NomeArq; the test never
    // calls GravarXML.
    dono.salvar = true;
    TNotasFiscais notas(dono);
    NotaFiscal& nota = notas.Add();
    preencher(nota, 55, 9);
    nota.Assinar();
    QFile f(nota.NomeArq);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nota.NomeArq;
    EXPECT_EQ(QString::fromUtf8(f.readAll()), nota.XMLAssinado());
}

} // namespace
