// Certificates, digests and RSA signatures through the facade with the OpenSSL back end.
#include "apoio_ssl.h"
#include "fiscal/core/signing/certificado_openssl.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <atomic>
#include <cctype>
#include <thread>
#include <vector>
#include <string>

using namespace quorel;
using namespace quorel::teste;

namespace {

// Stored ordinals of the settings: a reordering would silently change every saved choice.
static_assert(cryWinCrypt == 3 && httpIndy == 4 && xsLibXml2 == 4 && LT_TLSv1_2 == 5 && dgstSHA512 == 7);

// One row of the parameterised test: a PFX fixture, its password and what must be read from it.
// razao is decoded as UTF-8 because a name may hold accents, while cnpj and serie are compared as
// Latin-1.
struct CasoFixture {
    const char* arquivo;
    const char* senha;
    const char* razao;
    const char* cnpj;
    const char* serie;
    // A calendar date in UTC. The test converts the certificate's expiry to UTC before taking its
    // date, so the time zone of the machine running it cannot move the result by a day.
    QDate vencimentoUtc;
    bool vencido;
};

class CertificadosFixture : public ::testing::TestWithParam<CasoFixture> { };

// Builds the suffix googletest adds to the test name. That suffix must be unique and may not hold
// dots or blanks, so expired_certificate.pfx becomes expiredcertificate. Two fixtures that differ
// only in punctuation, or only after the first dot, would get the same name and be rejected.
std::string nomeDoCaso(const ::testing::TestParamInfo<CasoFixture>& caso)
{
    // The file name up to its first dot, letters and digits only.
    std::string nome;
    // The loop stops at the terminator too, so a name without a dot is taken whole. The cast is
    // needed because std::isalnum is undefined for a negative char, which a byte above 127 can be.
    for (const char* p = caso.param.arquivo; *p && *p != '.'; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) nome += *p;
    return nome;
}

// Runs once per row of the table below. Loading is explicit here, so that a failed load is
// reported as such and not as a series of wrong fields.
TEST_P(CertificadosFixture, CarregaELeDadosDoTitular)
{
    const CasoFixture c = GetParam();
    auto ssl = sslOpenSSL(lerArquivo(certFixture(c.arquivo)), c.senha);
    ssl->CarregarCertificado();
    // An ASSERT, because the expectations after it all read the loaded certificate and would mean
    // nothing without one.
    ASSERT_TRUE(ssl->CertificadoLido());
    EXPECT_EQ(ssl->CertRazaoSocial(), QString::fromUtf8(c.razao));
    EXPECT_EQ(ssl->CertCNPJ(), QLatin1StringView(c.cnpj));
    EXPECT_EQ(ssl->CertNumeroSerie(), QLatin1StringView(c.serie));
    EXPECT_EQ(ssl->CertTipo(), tpcA1);
    EXPECT_EQ(ssl->CertDataVenc().toTimeZone(QTimeZone::utc()).date(), c.vencimentoUtc);
    EXPECT_EQ(ssl->DadosCertificado().Vencido(), c.vencido);
    // The DER in Base64 is the certificate whose SHA-1 is the thumbprint.
    const QByteArray der = QByteArray::fromBase64(ssl->DadosCertificado().DERBase64.toLatin1());
    // Recomputes the thumbprint from the exported bytes. toHex gives lower-case digits and the
    // stored thumbprint is in upper case, so toUpper is needed for the two to match.
    EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha1).toHex().toUpper()),
              ssl->DadosCertificado().ThumbPrint);
}

// Each row becomes a test of its own, named by nomeDoCaso. To add a fixture, add a row here; its
// file name must still be unique once punctuation is dropped.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, CertificadosFixture,
    ::testing::Values(
        // The CN is the formatted CNPJ itself.
        CasoFixture {"cert_cnpj_06157250000116_senha_minhasenha.pfx", "minhasenha", "06.157.250/0001-16",
                     "06157250000116", "1082E117E4D7811FCA45E4EDA0D757DD498C3F85", QDate(2034, 6, 5), false},
        CasoFixture {"cert_cpf_90483926086_minhasenha.pfx", "minhasenha", "904.839.260-86", "90483926086",
                     "1E08CBB1DB8CF169478AF794911A0A8A967593E7", QDate(2034, 6, 3), false},
        // Legacy RC2/3DES enciphering; the CNPJ after the ":" of the common name.
        CasoFixture {"expired_certificate.pfx", "associacao", "NFe - Associacao NF-e", "99999090910270", "313838",
                     QDate(2010, 10, 2), true}),
    nomeDoCaso);

// There is no call to CarregarCertificado here: the getters load the certificate themselves when
// it is first needed. The issuer's common name is kept whole, and the full issuer text starts at
// the country, with fields separated by a comma and a blank.
TEST(Certificado, AutoridadeDoEmissorEhLidaDoNomeDoEmissor)
{
    auto ssl = sslOpenSSL(lerArquivo(certFixture("expired_certificate.pfx")), "associacao");
    EXPECT_EQ(ssl->CertCertificadora(), QStringLiteral("NFe - AC Intermediaria 1"));
    EXPECT_TRUE(ssl->CertIssuerName().startsWith(QStringLiteral("C=BR, ST=RS")));
}

TEST(Certificado, SenhaErradaNaoCarrega)
{
    // Building the facade with a wrong password raises nothing by itself; the error comes at the
    // load. mensagemDe runs the callable and returns the text of the error raised, or an empty
    // string when there was none.
    auto ssl = sslOpenSSL(lerArquivo(certFixture("cert_cpf_90483926086_minhasenha.pfx")), "errada");
    EXPECT_EQ(mensagemDe([&] { ssl->CarregarCertificado(); }),
              QStringLiteral("Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada"));
    // A refused load must leave the facade without a certificate, and asking about it must neither
    // raise an error nor try the load again.
    EXPECT_FALSE(ssl->CertificadoLido());
}

TEST(Certificado, CnpjECpfDosOutrosNomesIcpBrasil)
{
    // Neither common name carries a number: the identifiers come from the other names only.
    auto empresa = sslOpenSSL(clienteEmpresa().pfx, "1234");
    EXPECT_EQ(empresa->CertRazaoSocial(), QStringLiteral("EMPRESA TESTE LTDA"));
    EXPECT_EQ(empresa->CertCNPJ(), QStringLiteral("11222333000181"));

    // The empty fourth argument leaves the CNPJ out and the fifth gives a CPF, so the certificate
    // carries just the person's number. CertCNPJ returns it all the same: one getter serves both
    // kinds of holder.
    const auto pessoa = pki().emitirCliente(QStringLiteral("pessoa"), QStringLiteral("FULANO DE TAL"), "abc", {},
                                            QStringLiteral("11144477735"), /*legado*/ true);
    auto ssl = sslOpenSSL(pessoa.pfx, "abc");
    EXPECT_EQ(ssl->CertCNPJ(), QStringLiteral("11144477735"));

    // With neither number given, the result is an empty string and not an error, so callers have
    // to allow for a certificate without an identifier.
    const auto semNumero = pki().emitirCliente(QStringLiteral("semnumero"), QStringLiteral("LOJA SEM NUMERO"), "x");
    EXPECT_EQ(sslOpenSSL(semNumero.pfx, "x")->CertCNPJ(), QString());
}

// Works on the text alone: setSubjectName splits a subject into RazaoSocial and CNPJ with no
// certificate loaded. The name ends at the ":" or at the end of the CN, and a missing CN leaves
// both fields empty.
TEST(Certificado, NomeDoTitularETextoDoCnpjNoSujeito)
{
    // For 11.222.333/0001-81, which has 18 characters, the 14 that are read are "11.222.333/000",
    // so no number is taken. The valid 11222333000181 has weighted sums 102 and 120, with
    // remainders 3 and 10 by 11, which give the check digits 8 and 1; ending in 82 it is refused.
    struct Caso {
        const char* sujeito;
        const char* razao;
        const char* cnpj;
    } casos[] = {
        {"C=BR, O=ICP-Brasil, CN=EMPRESA X LTDA:11222333000181, OU=RFB", "EMPRESA X LTDA", "11222333000181"},
        // Only the 14 characters after the ":" are read: a formatted number does not fit.
        {"CN=EMPRESA X LTDA:11.222.333/0001-81", "EMPRESA X LTDA", ""},
        {"CN=FULANO:11144477735", "FULANO", "11144477735"},
        {"CN=EMPRESA X LTDA:11222333000182", "EMPRESA X LTDA", ""}, // bad check digits
        {"O=X, CN=SEM DOIS PONTOS, OU=Y", "SEM DOIS PONTOS", ""},
        {"O=SEM NOME COMUM", "", ""},
    };
    for (const auto& c : casos) {
        // A new object for each row, so that a number read from one subject cannot show up in the
        // next one, where an empty field is expected.
        TDadosCertificado d;
        d.setSubjectName(QString::fromUtf8(c.sujeito));
        EXPECT_EQ(d.RazaoSocial, QString::fromUtf8(c.razao)) << c.sujeito;
        EXPECT_EQ(d.CNPJ, QLatin1StringView(c.cnpj)) << c.sujeito;
    }
    // The issuer goes through a setter of its own. From "AC SERASA RFB v5" just "AC SERASA" is
    // kept as the authority, whereas the authority in the expired fixture, which has no such
    // ending, is kept in full.
    TDadosCertificado d;
    d.setIssuerName(QStringLiteral("C=BR, O=ICP-Brasil, CN=AC SERASA RFB v5, OU=x"));
    EXPECT_EQ(d.Certificadora, QStringLiteral("AC SERASA"));
}

// The certificate belongs to 11222333000181. The cases go from a document of the same company to
// one with a malformed number, and an empty message means the document was accepted.
TEST(Certificado, CnpjDoDocumentoConferidoComODoCertificado)
{
    auto ssl = sslOpenSSL(clienteEmpresa().pfx, "1234");
    // Another branch of the same company passes: 0002-62 and 0001-81 differ after the first eight
    // digits, 11222333, and punctuation does not matter.
    EXPECT_EQ(mensagemDe([&] { ssl->ValidarCNPJCertificado(QStringLiteral("11.222.333/0002-62")); }), QString());
    // An empty document number is accepted, so this check does not replace one that requires the
    // number to be filled in.
    EXPECT_EQ(mensagemDe([&] { ssl->ValidarCNPJCertificado(QString()); }), QString());
    // A document number that is a CPF also passes with a company certificate, although the two
    // have no digits in common by rule.
    EXPECT_EQ(mensagemDe([&] { ssl->ValidarCNPJCertificado(QStringLiteral("11144477735")); }), QString());
    EXPECT_EQ(mensagemDe([&] { ssl->ValidarCNPJCertificado(QStringLiteral("06157250000116")); }),
              QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital"));
    // The number has the certificate's own root, 11222333, so it is not refused for belonging to
    // another company: its last digit should be 1 and not 2. The error has its own text, which
    // tells a malformed number from a foreign one.
    EXPECT_TRUE(mensagemDe([&] { ssl->ValidarCNPJCertificado(QStringLiteral("11222333000182")); })
                    .startsWith(QStringLiteral("Erro CNPJ Documento: ")));
    // A person's certificate passes whatever the document.
    auto cpf = sslOpenSSL(lerArquivo(certFixture("cert_cpf_90483926086_minhasenha.pfx")), "minhasenha");
    EXPECT_EQ(mensagemDe([&] { cpf->ValidarCNPJCertificado(QStringLiteral("06157250000116")); }), QString());
}

// The order of the rows is the test. All of them go through one facade, so what it remembers from
// one call is in place for the next.
TEST(Certificado, CnpjJaConferidoNaoDeixaPassarOutro)
{
    // Sale after sale under one CNPJ: the one found valid is remembered, and only that one.
    auto ssl = sslOpenSSL(clienteEmpresa().pfx, "1234");
    const QString invalido = QStringLiteral("Erro CNPJ Documento: ");
    const QString outro = QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
    const struct {
        const char16_t* documento;
        // A reference member. The rows that pass bind it to a temporary QString, which the brace
        // initialisation of the array keeps alive as long as the array; the other rows refer to
        // the two strings above, which must therefore be declared first.
        const QString& esperado; // the start of the message; empty when it passes
    } sequencia[] = {
        {u"11222333000262", QString()},
        {u"11222333000262", QString()},
        {u"11222333000182", invalido},
        {u"11222333000182", invalido},
        {u"11.222.333/0002-62", QString()},
        {u"11222333000263", invalido},
        {u"06157250000116", outro},
        {u"11222333000181", QString()},
    };
    // A number that passed is repeated, then one with the same root and a wrong check digit comes
    // twice: neither the earlier success nor the first refusal may let it through. The formatted
    // number then passes again, 0002-63 fails by its last digit, 06157250000116 fails by its root,
    // and the certificate's own number passes.
    for (const auto& passo : sequencia) {
        const QString msg = mensagemDe([&] { ssl->ValidarCNPJCertificado(QString::fromUtf16(passo.documento)); });
        // The empty case needs an exact comparison. Every string starts with the empty string, so
        // startsWith alone would accept any error where none is expected.
        if (passo.esperado.isEmpty())
            EXPECT_EQ(msg, QString()) << QString::fromUtf16(passo.documento).toStdString();
        else
            EXPECT_TRUE(msg.startsWith(passo.esperado)) << QString::fromUtf16(passo.documento).toStdString() << ": "
                                                        << msg.toStdString();
    }
}

// One facade goes through all the sources in turn, so each step relies on what the previous one
// left set. Which source is in force shows in the message of the load that fails.
TEST(Certificado, FontesDoCertificadoSeExcluem)
{
    TDFeSSL ssl;
    ssl.setSSLCryptLib(cryOpenSSL);
    // Nothing has been set yet except the back end, so the load stops at the choice of a source
    // and the message lists the ones it could have used.
    EXPECT_EQ(mensagemDe([&] { ssl.CarregarCertificado(); }),
              QStringLiteral("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !"));

    ssl.setDadosPFX("abc");
    // Setting the serial number drops the bytes set just before. The number is normalised on the
    // way in: blanks and tabs go and letters become upper case, so " 1a 2b" and a tab end up as
    // "1A2B".
    ssl.setNumeroSerie(QStringLiteral(" 1a 2b\t"));
    EXPECT_EQ(ssl.NumeroSerie(), QStringLiteral("1A2B"));
    EXPECT_TRUE(ssl.DadosPFX().isEmpty());
    // The message names the load by serial number, which proves that this source was chosen over
    // the bytes. The OpenSSL back end has no such load.
    EXPECT_EQ(mensagemDe([&] { ssl.CarregarCertificado(); }),
              QStringLiteral("\"CarregarCertificadoDeNumeroSerie\" não suportado em: TDFeOpenSSL"));

    ssl.setURLPFX(QStringLiteral("https://exemplo/cert.pfx"));
    ssl.setArquivoPFX(QStringLiteral("/nao/existe.pfx"));
    EXPECT_TRUE(ssl.NumeroSerie().isEmpty());
    EXPECT_EQ(ssl.URLPFX(), QStringLiteral("https://exemplo/cert.pfx")); // the file is its cache
    // With the address cleared, the file is the one source left. The load then fails on the
    // missing file without going to the network.
    ssl.setURLPFX({});
    EXPECT_EQ(mensagemDe([&] { ssl.CarregarCertificado(); }),
              QStringLiteral("Arquivo: /nao/existe.pfx não encontrado"));

    // A file loads into the bytes, which then stand alone.
    ssl.setArquivoPFX(certFixture("cert_cpf_90483926086_minhasenha.pfx"));
    ssl.setSenha("minhasenha");
    ssl.CarregarCertificado();
    EXPECT_TRUE(ssl.CertificadoLido());
    // After the load the path is empty and the bytes are filled. A later load uses those bytes, so
    // a file replaced on disk is noticed only after setArquivoPFX is called again.
    EXPECT_TRUE(ssl.ArquivoPFX().isEmpty());
    EXPECT_FALSE(ssl.DadosPFX().isEmpty());
}

// A loaded certificate must not outlive the settings it was loaded with. Setting an equal value is
// not a change and keeps it.
TEST(Certificado, TrocarSenhaOuBackEndDescarrega)
{
    auto ssl = sslOpenSSL(lerArquivo(certFixture("cert_cpf_90483926086_minhasenha.pfx")), "minhasenha");
    EXPECT_EQ(ssl->Senha(), QByteArray("minhasenha"));
    ssl->CarregarCertificado();
    ssl->setSenha("minhasenha"); // the same password: nothing changes
    EXPECT_TRUE(ssl->CertificadoLido());
    // A different password unloads at once, without waiting for a load to fail with it.
    ssl->setSenha("outra");
    EXPECT_FALSE(ssl->CertificadoLido());
    EXPECT_EQ(ssl->Senha(), QByteArray("outra"));

    // The certificate is loaded again first; otherwise there would be nothing for the change of
    // back end to unload and the last expectation would hold for no reason.
    ssl->setSenha("minhasenha");
    ssl->CarregarCertificado();
    ssl->setSSLCryptLib(cryNone);
    EXPECT_FALSE(ssl->CertificadoLido());
}

// The parsed certificate is kept for the process: the same bytes and password again share it
// (the very same OpenSSL objects), anything else is parsed and judged afresh.
TEST(Certificado, MesmoPfxEMesmaSenhaReaproveitamOCertificadoLido)
{
    // Reaches the OpenSSL object behind the facade. The cast is to a reference, so a facade with
    // another back end raises std::bad_cast and does not yield a null pointer. The X509 is
    // borrowed: the test compares its address and never frees it.
    auto certificadoDe = [](TDFeSSL& ssl) { return dynamic_cast<TDFeOpenSSL&>(ssl.SSLCryptClass()).Certificado(); };
    const QByteArray pfx = lerArquivo(certFixture("cert_cnpj_06157250000116_senha_minhasenha.pfx"));
    X509* primeiro = nullptr;
    QString serie;
    {
        auto ssl = sslOpenSSL(pfx, "minhasenha");
        ssl->CarregarCertificado();
        primeiro = certificadoDe(*ssl);
        serie = ssl->CertNumeroSerie();
    } // the facade that read it is gone: the kept copy must not go with it
    auto ssl = sslOpenSSL(pfx, "minhasenha");
    ssl->CarregarCertificado();
    EXPECT_EQ(certificadoDe(*ssl), primeiro);
    EXPECT_EQ(ssl->CertNumeroSerie(), serie);
    EXPECT_EQ(ssl->CertCNPJ(), QStringLiteral("06157250000116"));
    // The last argument asks for an RSA signature and not a bare digest. Signing shows that the
    // private key was shared along with the certificate, since the fields read above need only the
    // public part.
    const QByteArray assinatura = ssl->CalcHash("venda", dgstSHA1, outBinary, true);
    EXPECT_TRUE(ssl->ValidarHash("venda", dgstSHA1, assinatura, true));

    // Unloaded and loaded again (what the set-up before each sale does): still the same, still signs.
    ssl->DescarregarCertificado();
    EXPECT_FALSE(ssl->CertificadoLido());
    ssl->CarregarCertificado();
    EXPECT_EQ(certificadoDe(*ssl), primeiro);
    // The signatures can be compared byte for byte because this RSA scheme adds no random data:
    // the same key and content give the same result.
    EXPECT_EQ(ssl->CalcHash("venda", dgstSHA1, outBinary, true), assinatura);

    // The same bytes with a wrong password are refused every time, also after a good load.
    for (int vez = 0; vez < 2; ++vez) {
        // Changing the password unloads, so each load below starts from nothing. The second round
        // is the one that counts: it tries the wrong password right after a good load of the same
        // bytes.
        ssl->setSenha("errada");
        EXPECT_EQ(mensagemDe([&] { ssl->CarregarCertificado(); }),
                  QStringLiteral("Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada"));
        EXPECT_FALSE(ssl->CertificadoLido());
        ssl->setSenha("minhasenha");
        ssl->CarregarCertificado();
        EXPECT_TRUE(ssl->CertificadoLido());
    }
    // The same password with one byte of the certificate changed: read afresh (and refused).
    QByteArray alterado = pfx;
    // Flips the lowest bit of the middle byte. Length and password stay as they were, so only a
    // comparison of the content can tell the two apart. The write detaches the copy and leaves pfx
    // as it was.
    alterado[alterado.size() / 2] = static_cast<char>(alterado[alterado.size() / 2] ^ 0x01);
    ssl->setDadosPFX(alterado);
    // Any message will do, because the error depends on which part of the file the changed byte
    // falls in.
    EXPECT_FALSE(mensagemDe([&] { ssl->CarregarCertificado(); }).isEmpty());
    EXPECT_FALSE(ssl->CertificadoLido());
}

TEST(Certificado, CertificadoRenovadoNoMesmoArquivoEhLidoDeNovo)
{
    // The shop renews its certificate and saves it under the old file name, with the old password.
    const auto antigo = pki().emitirCliente(QStringLiteral("renovar1"), QStringLiteral("LOJA RENOVADA"), "1234",
                                            "11222333000181");
    // Same holder, password and CNPJ as the old one, so the serial number is what tells the two
    // apart below.
    const auto novo = pki().emitirCliente(QStringLiteral("renovar2"), QStringLiteral("LOJA RENOVADA"), "1234",
                                          "11222333000181");
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("certificado.pfx"));
    // The ASSERT returns from this lambda and not from the test, and it needs a function that
    // returns void. The file is closed when f goes out of scope, so the bytes are on disk before
    // the next load reads them.
    auto gravar = [&](const QByteArray& pfx) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(pfx);
    };
    // A new facade for each load, as if the program had been started on the file again; whatever
    // is reused therefore comes from the cache kept for the process. The lambda returns a value,
    // so it can use EXPECT but not ASSERT.
    auto carregar = [&] {
        TDFeSSL ssl;
        ssl.setSSLCryptLib(cryOpenSSL);
        ssl.setArquivoPFX(arquivo);
        ssl.setSenha("1234");
        ssl.CarregarCertificado();
        // What was signed is verified with the certificate read now: key and certificate go together.
        const QByteArray assinatura = ssl.CalcHash("x", dgstSHA256, outBinary, true);
        // Holds just the public certificate taken from the facade that signed. If a kept private
        // key had been paired with the other certificate, the verification here would fail.
        TDFeSSL publico;
        publico.setSSLCryptLib(cryOpenSSL);
        EXPECT_TRUE(publico.CarregarCertificadoPublico(ssl.DadosCertificado().DERBase64.toLatin1()));
        EXPECT_TRUE(publico.ValidarHash("x", dgstSHA256, assinatura, true));
        return ssl.CertNumeroSerie();
    };
    gravar(antigo.pfx);
    const QString serieAntiga = carregar();
    // The file has not changed, so a second load must give the same serial number as the first.
    EXPECT_EQ(carregar(), serieAntiga);
    gravar(novo.pfx);
    const QString serieNova = carregar();
    EXPECT_NE(serieNova, serieAntiga);
    // Back to the first content under the same path. What is kept has to be found by the bytes, as
    // the path has now stood for two certificates.
    gravar(antigo.pfx);
    EXPECT_EQ(carregar(), serieAntiga);
}

TEST(Certificado, CarregarDeVariasThreadsAoMesmoTempo)
{
    // Terminal threads loading and signing with one certificate and several others at once.
    QList<QByteArray> pfxs;
    for (int i = 0; i < 10; ++i) // more than the cache keeps: entries are dropped while others use them
        pfxs << pki().emitirCliente(QStringLiteral("thread%1").arg(i), QStringLiteral("LOJA %1").arg(i), "1234").pfx;
    // Counts the failures of all threads and is checked once at the end, so the threads share an
    // atomic counter and no other result.
    std::atomic<int> falhas {0};
    std::vector<std::thread> threads;
    // t is captured by value because the loop goes on changing it while the thread starts. The
    // rest is captured by reference and has to outlive the threads, which the joins below
    // guarantee.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int vez = 0; vez < 30; ++vez) {
                // Neighbouring threads run one certificate apart: thread 0 uses 0, 1, 2 and thread
                // 1 uses 1, 2, 3. In 30 rounds each thread goes through the ten certificates three
                // times, so the same one is often in use by several at once.
                const int i = (t + vez) % pfxs.size();
                auto ssl = sslOpenSSL(pfxs[i], "1234");
                try {
                    ssl->CarregarCertificado();
                    const QByteArray assinatura = ssl->CalcHash("x", dgstSHA256, outBinary, true);
                    // The name must belong to the PFX that was asked for, and the signature must
                    // verify with the same facade. Certificates or keys swapped between threads
                    // would fail one of the two.
                    if (ssl->CertRazaoSocial() != QStringLiteral("LOJA %1").arg(i)
                        || !ssl->ValidarHash("x", dgstSHA256, assinatura, true))
                        ++falhas;
                } catch (const Erro&) {
                    // The error has to be caught here: an exception that leaves a thread's
                    // function ends the whole program.
                    ++falhas;
                }
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(falhas.load(), 0);
}

// Plain digests need no certificate, so the facade is given a back end and nothing else.
// Hexadecimal output is in upper case.
TEST(Digest, ValoresPublicadosNasTresSaidas)
{
    TDFeSSL ssl;
    ssl.setSSLCryptLib(cryOpenSSL);
    EXPECT_EQ(ssl.CalcHash(QByteArray("abc"), dgstSHA1, outHexa), QByteArray("A9993E364706816ABA3E25717850C26C9CD0D89D"));
    EXPECT_EQ(ssl.CalcHash(QByteArray("abc"), dgstMD5, outHexa), QByteArray("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_EQ(ssl.CalcHash(QByteArray("abc"), dgstRMD160, outHexa),
              QByteArray("8EB208F7E05D987A9B044A8E98C6B087F15A0BFC"));
    EXPECT_EQ(ssl.CalcHash(QByteArray("abc"), dgstSHA256, outBase64),
              QByteArray("ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0="));
    EXPECT_EQ(ssl.CalcHash(QByteArray("abc"), dgstSHA512, outBinary),
              QCryptographicHash::hash("abc", QCryptographicHash::Sha512));
    // A stream larger than one read block, read from its start whatever its position.
    QByteArray grande(100000, 'x');
    QBuffer buffer(&grande);
    buffer.open(QIODevice::ReadOnly);
    // Starting from this position would hash 99500 bytes and not 100000, and the result would
    // differ from the digest of the whole array.
    buffer.seek(500);
    EXPECT_EQ(ssl.CalcHash(buffer, dgstSHA256, outBinary), QCryptographicHash::hash(grande, QCryptographicHash::Sha256));
    // The string list hashes as its saved text.
    EXPECT_EQ(ssl.CalcHash(QStringList {QStringLiteral("a"), QStringLiteral("b")}, dgstSHA1, outBinary),
              QCryptographicHash::hash("a\r\nb\r\n", QCryptographicHash::Sha1));
}

TEST(Digest, FalhasDeEntrada)
{
    TDFeSSL ssl;
    ssl.setSSLCryptLib(cryOpenSSL);
    // Empty content is refused, although a digest of zero bytes exists, so that a document that
    // was never filled in does not get a hash.
    EXPECT_EQ(mensagemDe([&] { ssl.CalcHash(QByteArray(), dgstSHA1); }), QStringLiteral("Stream vazio"));
    // Never opened, so it cannot be read. That is reported differently from a stream with nothing
    // in it.
    QBuffer fechado;
    EXPECT_EQ(mensagemDe([&] { ssl.CalcHash(fechado, dgstSHA1); }), QStringLiteral("Stream inválido"));
    // A missing expected value is an error and not a plain false, which would look like altered
    // content.
    EXPECT_EQ(mensagemDe([&] { ssl.ValidarHash(QByteArray("abc"), dgstSHA1, QByteArray()); }),
              QStringLiteral("Hash vazio"));
    EXPECT_EQ(mensagemDe([&] { ssl.CalcHash(QByteArray("abc"), dgstMD2); }), QStringLiteral("Erro ao carregar Digest: md2"));
}

// Without the signature flag the digest is searched for inside the value given. Here its 20 bytes
// stand after 7 others and before 6 more, and are still found.
TEST(Digest, ValidarHashAchaODigestDentroDoValor)
{
    TDFeSSL ssl;
    ssl.setSSLCryptLib(cryOpenSSL);
    const QByteArray d = QCryptographicHash::hash("conteudo", QCryptographicHash::Sha1);
    EXPECT_TRUE(ssl.ValidarHash(QByteArray("conteudo"), dgstSHA1, d));
    EXPECT_TRUE(ssl.ValidarHash(QByteArray("conteudo"), dgstSHA1, "prefixo" + d + "sufixo"));
    EXPECT_FALSE(ssl.ValidarHash(QByteArray("conteudo alterado"), dgstSHA1, d));
}

TEST(Digest, HmacComBlocoDe64Bytes)
{
    TDFeSSL ssl;
    ssl.setSSLCryptLib(cryOpenSSL);
    // HMAC treats a key by its size against the 64-byte block of SHA-1 and SHA-256: 10 bytes are
    // padded with zeros, 64 fill the block exactly, and 65 and 200 are first reduced to their
    // digest. 64 and 65 test both sides of the limit.
    for (int tamanhoChave : {10, 64, 65, 200}) {
        const QByteArray chave(tamanhoChave, 'k');
        EXPECT_EQ(ssl.CalcHMAC("mensagem", chave, dgstSHA256),
                  QMessageAuthenticationCode::hash("mensagem", chave, QCryptographicHash::Sha256))
            << tamanhoChave;
        EXPECT_EQ(ssl.CalcHMAC("mensagem", chave, dgstSHA1),
                  QMessageAuthenticationCode::hash("mensagem", chave, QCryptographicHash::Sha1))
            << tamanhoChave;
    }
}

TEST(AssinaturaRsa, IgualAoDaFerramentaOpensslEVerificavel)
{
    auto ssl = sslOpenSSL(clienteEmpresa().pfx, "1234");
    const QByteArray dados = "dados a assinar";
    const QByteArray assinatura = ssl->CalcHash(dados, dgstSHA256, outBinary, true);
    // 256 bytes is the size of the RSA modulus, so this key has 2048 bits.
    ASSERT_EQ(assinatura.size(), 256);

    // The same signature from the openssl tool with the same key (PKCS #1 v1.5 is deterministic).
    QTemporaryDir dir;
    QFile entrada(dir.filePath(QStringLiteral("dados")));
    entrada.open(QIODevice::WriteOnly);
    entrada.write(dados);
    // Closing writes out what is still buffered; the tool opens the file by name and would
    // otherwise find it empty or cut.
    entrada.close();
    QProcess p;
    p.start(QStringLiteral("openssl"), {"dgst", "-sha256", "-sign", pki().pasta() + QStringLiteral("/empresa.key"), entrada.fileName()});
    // Also false when the tool could not be started, so the openssl command must be on the path
    // for this test to pass.
    ASSERT_TRUE(p.waitForFinished());
    EXPECT_EQ(p.readAllStandardOutput(), assinatura);

    EXPECT_TRUE(ssl->ValidarHash(dados, dgstSHA256, assinatura, true));
    EXPECT_FALSE(ssl->ValidarHash("dados alterados", dgstSHA256, assinatura, true));
    // The signature is as long as the key whatever the digest: 256 bytes make 512 hexadecimal
    // digits, with SHA-1 as with SHA-256.
    EXPECT_EQ(ssl->CalcHash(dados, dgstSHA1, outHexa, true).size(), 512);
}

TEST(AssinaturaRsa, CertificadoPublicoSoVerifica)
{
    auto ssl = sslOpenSSL(clienteEmpresa().pfx, "1234");
    const QByteArray assinatura = ssl->CalcHash("x", dgstSHA1, outBinary, true);
    const QString der = ssl->DadosCertificado().DERBase64;

    // A second facade that never sees the PFX or its password. It gets the certificate alone,
    // which is enough to read the holder and verify.
    TDFeSSL outro;
    outro.setSSLCryptLib(cryOpenSSL);
    // Empty input is answered with false and not with an error, unlike a failed
    // CarregarCertificado.
    EXPECT_FALSE(outro.CarregarCertificadoPublico({}));
    ASSERT_TRUE(outro.CarregarCertificadoPublico(der.toLatin1()));
    EXPECT_EQ(outro.DadosCertificado().CNPJ, QStringLiteral("11222333000181"));
    EXPECT_TRUE(outro.ValidarHash("x", dgstSHA1, assinatura, true));
}

// One facade is switched from back end to back end, and each refusal names the operation and the
// class that refused. The settings left by one step are still there in the next.
TEST(BackEnds, InertesEDoWindowsDizemQueNaoSuportam)
{
    TDFeSSL ssl;
    // A new facade starts with the base classes, which refuse the work by error, so using it
    // before choosing a back end does not pass in silence.
    EXPECT_EQ(mensagemDe([&] { ssl.CalcHash(QByteArray("a"), dgstSHA1); }),
              QStringLiteral("\"CalcHash\" não suportado em: TDFeSSLCryptClass"));
    ssl.setDadosPFX("x");
    EXPECT_EQ(mensagemDe([&] { ssl.CarregarCertificado(); }),
              QStringLiteral("\"CarregarCertificadoDeDadosPFX\" não implementado em: TDFeSSLCryptClass"));
    ssl.setSSLCryptLib(cryWinCrypt);
    EXPECT_EQ(mensagemDe([&] { ssl.LerCertificadosStore(); }),
              QStringLiteral("\"LerCertificadosStore\" não suportado em: TDFeWinCrypt"));
    ssl.setSSLCryptLib(cryCapicom);
    EXPECT_EQ(mensagemDe([&] { ssl.SelecionarCertificado(); }),
              QStringLiteral("\"SelecionarCertificado\" não suportado em: TDFeCapicom"));

    QString msg;
    EXPECT_EQ(mensagemDe([&] { ssl.Assinar(QStringLiteral("<a/>"), QStringLiteral("a"), {}); }),
              QStringLiteral("TDFeSSLXmlSignClass.Assinar, não implementado"));
    ssl.setSSLXmlSignLib(xsMsXml);
    EXPECT_EQ(mensagemDe([&] { ssl.VerificarAssinatura(QStringLiteral("<a/>"), msg); }),
              QStringLiteral("\"ValidarAssinatura\" não suportado em: TDFeSSLXmlSignMsXml"));
    // This one is refused by the setter itself, whereas the other choices are accepted and raise
    // their error at the first use.
    EXPECT_EQ(mensagemDe([&] { ssl.setSSLXmlSignLib(xsXmlSec); }),
              QStringLiteral("Suporte a \"xsXmlSec\" foi desativado por compilação DFE_SEM_OPENSSL ou DFE_SEM_XMLSEC"));

    // The COM signer refuses a crypto back end that is not its own before doing anything.
    ssl.setSSLCryptLib(cryOpenSSL);
    ssl.setSSLXmlSignLib(xsMsXmlCapicom);
    EXPECT_EQ(mensagemDe([&] { ssl.Assinar(QStringLiteral("<a/>"), QStringLiteral("a"), {}); }),
              QStringLiteral("Erro de configuração. SSLCryptClass não é TDFeCapicom"));

    ssl.setSSLHttpLib(httpWinHttp);
    // The bytes set earlier are just "x" and could not be loaded as a certificate. With its use
    // switched off, the error can come from the HTTP class itself.
    ssl.UseCertificateHTTP = false;
    const QString envio = mensagemDe([&] { ssl.Enviar(QStringLiteral("<a/>"), QStringLiteral("https://x/"), {}); });
    // The failure of the transport is wrapped: both codes are 0 because no request was made, the
    // address follows, and the original message comes after them.
    EXPECT_TRUE(envio.startsWith(QStringLiteral("Erro Interno: 0\nErro HTTP: 0\nURL: https://x/\n")));
    EXPECT_TRUE(envio.contains(QStringLiteral("\"Execute\" não suportado em: TDFeHttpWinHttp")));
}

} // namespace
