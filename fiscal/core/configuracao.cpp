/*
 * Holds the settings of the fiscal components in five groups owned by TConfiguracoes, and moves
 * them between trees, INI files and the running component. Setters that matter to signing or
 * transport store the value and pass it to the owner's TDFeSSL; a tree without an owner only
 * stores it. One table of fields per group drives Assign, GravarIni and LerIni alike.
 * TArquivosConf also builds and creates the folders for documents, and TWebServicesConf picks the
 * source of the service table. Passwords are scrambled in memory, while CifrarSenhaIni and
 * DecifrarSenhaIni handle their encrypted text form.
 */
#include "fiscal/core/configuracao.h"

#include "base/home.h"
#include "base/textcodec.h"
#include "fiscal/core/componente.h"
#include "fiscal/core/configuracao_campos.h"
#include "fiscal/core/tables/estados.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTime>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace quorel {

namespace {

// Used by FormatoAlerta() when the stored format is empty or has none of the known markers.
const QString kFormatoAlertaPadrao = QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");

// In-memory scrambling of the certificate password (not a cipher: it only keeps the plain text
// out of memory dumps and casual inspection; the key changes with every password).
QByteArray embaralhar(const QByteArray& texto, const QByteArray& chave)
{
    // XOR undoes itself, so one function both scrambles and restores. With the key "1", the first
    // byte 'A' (0x41) becomes 0x70, and 0x70 with the same key gives 0x41 again. An empty key
    // returns the text unchanged.
    QByteArray r = texto;
    if (chave.isEmpty()) return r;
    for (qsizetype i = 0; i < r.size(); ++i)
        r[i] = static_cast<char>(r[i] ^ chave[i % chave.size()] ^ static_cast<char>(i * 31));
    return r;
}

// One path for the whole process, created on first use. Empty means the default place chosen by
// TConfiguracoes::ArquivoChaveLocal.
QString& arquivoChaveLocal()
{
    static QString caminho;
    return caminho;
}

// Keeps only the digits 0 to 9, so punctuation never reaches a folder name: "12.345.678/0001-90"
// gives "12345678000190".
QString digitosDoTexto(const QString& s)
{
    QString r;
    for (QChar c : s)
        if (c >= u'0' && c <= u'9') r += c;
    return r;
}

// Accented letters are dropped, not converted: "Açaí & Cia" gives "AaCia".
QString letrasENumeros(const QString& s)
{
    QString r;
    for (QChar c : s)
        if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) r += c;
    return r;
}

// The service table's bytes, in the single-byte code page its files are saved in, as lines.
QStringList deAnsiLinhas(const QByteArray& bytes)
{
    // The pair "\r\n" is tried first; otherwise each Windows line end would produce an extra empty
    // line.
    QStringList linhas = deAnsi(bytes).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // A closing line break leaves one empty text at the end of the split, which is not a line of
    // the table.
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    return linhas;
}

// The count is not stored with the encrypted text. Changing it gives other keys, and passwords
// already written could no longer be read.
constexpr int kIteracoes = 20000;
const QByteArray kMarcaCifra = "QC1:";

// The installation's secret: 32 random bytes in a file only its owner can read.
QByteArray segredoLocal()
{
    // Reads the secret, or creates it on first use. Every password encrypted without ChaveCryptINI
    // depends on this file: if it is lost, a new secret is made and the old texts decrypt to
    // nothing.
    const QString caminho = TConfiguracoes::ArquivoChaveLocal();
    QFile f(caminho);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray s = f.readAll();
        // A longer file is used whole. A shorter one is treated as missing and replaced.
        if (s.size() >= 32) return s;
        f.close();
    }
    QByteArray s(32, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(s.data()), 32) != 1)
        throw VIROrEZoZevuverev(QStringLiteral("Não foi possível gerar a chave das senhas."));
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QSaveFile g(caminho);
    if (!g.open(QIODevice::WriteOnly)) throw VIROrEZoZevuverev(QStringLiteral("Não foi possível gravar a chave das senhas: ") + caminho);
    // Access is narrowed before the secret is written, so the bytes do not pass through a file
    // with wider permissions.
    g.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    g.write(s);
    // QSaveFile puts the file in place only at commit, which also reports an earlier write error.
    // An existing file stays as it was if this fails.
    if (!g.commit()) throw VIROrEZoZevuverev(QStringLiteral("Não foi possível gravar a chave das senhas: ") + caminho);
    QFile::setPermissions(caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return s;
}

// The same secret and salt always give the same key; this is how DecifrarSenhaIni gets back the
// key used for writing. The 32 bytes are the key size of AES-256.
QByteArray derivarChave(const QByteArray& segredo, const QByteArray& sal)
{
    QByteArray chave(32, '\0');
    PKCS5_PBKDF2_HMAC(segredo.constData(), static_cast<int>(segredo.size()),
                      reinterpret_cast<const unsigned char*>(sal.constData()), static_cast<int>(sal.size()), kIteracoes,
                      EVP_sha256(), 32, reinterpret_cast<unsigned char*>(chave.data()));
    return chave;
}

// Frees the OpenSSL context on every way out, including the throw in CifrarSenhaIni and the early
// return in DecifrarSenhaIni. It must not be copied, since both copies would free the same
// context.
struct Ctx {
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    ~Ctx() { EVP_CIPHER_CTX_free(c); }
};

} // namespace

// ---- TGeralConf ------------------------------------------------------------------------------

TGeralConf::TGeralConf(TConfiguracoes& AConfiguracoes)
    : fpConfiguracoes(AConfiguracoes)
{
}

int TGeralConf::FormaEmissaoCodigo() const
{
    return TpEmisToStr(FormaEmissao).toInt();
}

// One known marker is enough to keep the stored format: "Erro: %MSG%" is used as it is, while
// "Erro" gives way to the default. The stored text itself is not changed.
QString TGeralConf::FormatoAlerta() const
{
    const QString& f = FormatoAlertaArmazenado;
    if (f.isEmpty()) return kFormatoAlertaPadrao;
    for (const char* marca : {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"})
        if (f.contains(QLatin1StringView(marca))) return f;
    return kFormatoAlertaPadrao;
}

// Sets the three back ends that belong to a preset. libCustom has no row, so choosing it changes
// only FSSLLib and leaves the back ends alone.
void TGeralConf::setSSLLib(TSSLLib valor)
{
    struct Linha {
        TSSLLib lib;
        TSSLCryptLib c;
        TSSLHttpLib h;
        TSSLXmlSignLib x;
    };
    static const Linha kPresets[] = {
        {libNone, cryNone, httpNone, xsNone},
        {libOpenSSL, cryOpenSSL, httpOpenSSL, xsLibXml2},
        {libCapicom, cryCapicom, httpWinINet, xsMsXmlCapicom},
        {libCapicomIndy, cryCapicom, httpIndy, xsMsXmlCapicom},
        {libWinCrypt, cryWinCrypt, httpWinHttp, xsLibXml2},
    };
    // Each setter below ends in recalcularSSLLib, which would classify a half-applied mix of back
    // ends. It is held off until all three are set.
    FRecalcular = false;
    try {
        for (const Linha& l : kPresets)
            if (l.lib == valor) {
                setSSLCryptLib(l.c);
                setSSLHttpLib(l.h);
                setSSLXmlSignLib(l.x);
            }
    } catch (...) {
        // Without this, an error in a setter would leave the recalculation off for good. FSSLLib
        // keeps its former value in that case.
        FRecalcular = true;
        throw;
    }
    FRecalcular = true;
    FSSLLib = valor;
}

// Works out the preset from the back ends in use. All three must match a row: cryOpenSSL and
// httpOpenSSL with xsMsXmlCapicom match none and give libCustom.
void TGeralConf::recalcularSSLLib()
{
    if (!FRecalcular) return;
    struct Linha {
        TSSLLib lib;
        TSSLCryptLib c;
        TSSLHttpLib h;
        TSSLXmlSignLib x;
    };
    // Tested in this order; no match is a custom choice.
    static const Linha kOrdem[] = {
        {libOpenSSL, cryOpenSSL, httpOpenSSL, xsLibXml2},
        {libNone, cryNone, httpNone, xsNone},
        {libCapicom, cryCapicom, httpWinINet, xsMsXmlCapicom},
        {libCapicomIndy, cryCapicom, httpIndy, xsMsXmlCapicom},
        {libWinCrypt, cryWinCrypt, httpWinHttp, xsLibXml2},
    };
    for (const Linha& l : kOrdem)
        if (l.c == FSSLCryptLib && l.h == FSSLHttpLib && l.x == FSSLXmlSignLib) {
            FSSLLib = l.lib;
            return;
        }
    FSSLLib = libCustom;
}

// The facade gets the value before the field does, so an exception there leaves the stored setting
// unchanged. Unlike the proxy setters, this one forwards a repeated value as well.
void TGeralConf::setSSLCryptLib(TSSLCryptLib valor)
{
    if (RAVOrIVi* o = fpConfiguracoes.Owner()) o->SSL().setSSLCryptLib(valor);
    FSSLCryptLib = valor;
    recalcularSSLLib();
}

void TGeralConf::setSSLHttpLib(TSSLHttpLib valor)
{
    if (RAVOrIVi* o = fpConfiguracoes.Owner()) o->SSL().setSSLHttpLib(valor);
    FSSLHttpLib = valor;
    recalcularSSLLib();
}

void TGeralConf::setSSLXmlSignLib(TSSLXmlSignLib valor)
{
    if (RAVOrIVi* o = fpConfiguracoes.Owner()) o->SSL().setSSLXmlSignLib(valor);
    FSSLXmlSignLib = valor;
    recalcularSSLLib();
}

namespace {
// Copying, saving and loading all walk this table. A new setting that should take part in them
// needs a row here.
const CampoConf<TGeralConf> kCamposGeral[] = {
    acessor<&TGeralConf::SSLCryptLib, &TGeralConf::setSSLCryptLib>(SecaoCampo::DFe, "SSLCryptLib"),
    acessor<&TGeralConf::SSLHttpLib, &TGeralConf::setSSLHttpLib>(SecaoCampo::DFe, "SSLHttpLib"),
    acessor<&TGeralConf::SSLXmlSignLib, &TGeralConf::setSSLXmlSignLib>(SecaoCampo::DFe, "SSLXmlSignLib"),
    membro<&TGeralConf::FormaEmissao>(SecaoCampo::Documento, "FormaEmissao"),
    membro<&TGeralConf::Salvar>(SecaoCampo::Documento, "SalvarGer"),
    membro<&TGeralConf::ExibirErroSchema>(SecaoCampo::Documento, "ExibirErroSchema"),
    acessor<&TGeralConf::FormatoAlerta, &TGeralConf::setFormatoAlerta>(SecaoCampo::Documento, "FormatoAlerta"),
    membro<&TGeralConf::RetirarAcentos>(SecaoCampo::Documento, "RetirarAcentos"),
    membro<&TGeralConf::RetirarEspacos>(SecaoCampo::Documento, "RetirarEspacos"),
    membro<&TGeralConf::IdentarXML>(SecaoCampo::Documento, "IdentarXML", false),
    membro<&TGeralConf::ValidarDigest>(SecaoCampo::Documento, "ValidarDigest"),
};
} // namespace

void TGeralConf::Assign(const TGeralConf& De)
{
    // The preset first: the three back ends then set one by one recompute it.
    setSSLLib(De.SSLLib());
    // For a source with libCustom the preset call changes no back end, so the three choices arrive
    // only through these rows.
    copiarCampos<TGeralConf>(kCamposGeral, *this, De);
}

void TGeralConf::GravarIni(TMemIniFile& AIni) const
{
    gravarCampos<TGeralConf>(kCamposGeral, *this, AIni, fpConfiguracoes);
}

void TGeralConf::LerIni(const TMemIniFile& AIni)
{
    lerCampos<TGeralConf>(kCamposGeral, *this, AIni, fpConfiguracoes);
}

// ---- TWebServicesConf ------------------------------------------------------------------------

TWebServicesConf::TWebServicesConf(TConfiguracoes& AConfiguracoes)
    : fpConfiguracoes(AConfiguracoes)
{
}

// Null for a tree without an owner; the setters then just store their value.
TDFeSSL* TWebServicesConf::ssl() const
{
    RAVOrIVi* o = fpConfiguracoes.Owner();
    return o ? &o->SSL() : nullptr;
}

// Accepts only the abbreviations in DFeUF, matched exactly; anything else is ignored without an
// error. FUF and FUFCodigo change together, so they always describe the same state.
void TWebServicesConf::setUF(const QString& valor)
{
    for (int i = 0; i < QuantidadeUF; ++i)
        if (DFeUF[static_cast<size_t>(i)] == valor) {
            FUF = valor;
            FUFCodigo = DFeUFCodigo[static_cast<size_t>(i)];
            return;
        }
}

int TWebServicesConf::AmbienteCodigo() const
{
    return TpAmbToStr(Ambiente).toInt();
}

// Stores and forwards only a real change, and the other proxy, timeout and SSL type setters follow
// the same pattern. A value written straight into the facade is therefore not restored by setting
// the same value again.
void TWebServicesConf::setProxyHost(const QString& valor)
{
    if (valor == FProxyHost) return;
    FProxyHost = valor;
    if (TDFeSSL* s = ssl()) s->ProxyHost = valor;
}

void TWebServicesConf::setProxyPort(const QString& valor)
{
    if (valor == FProxyPort) return;
    FProxyPort = valor;
    if (TDFeSSL* s = ssl()) s->ProxyPort = valor;
}

void TWebServicesConf::setProxyUser(const QString& valor)
{
    if (valor == FProxyUser) return;
    FProxyUser = valor;
    if (TDFeSSL* s = ssl()) s->ProxyUser = valor;
}

void TWebServicesConf::setProxyPass(const QString& valor)
{
    if (valor == FProxyPass) return;
    FProxyPass = valor;
    if (TDFeSSL* s = ssl()) s->ProxyPass = valor;
}

void TWebServicesConf::setTimeOut(int valor)
{
    if (valor == FTimeOut) return;
    FTimeOut = valor;
    if (TDFeSSL* s = ssl()) s->TimeOut = valor;
}

void TWebServicesConf::setTimeOutPorThread(bool valor)
{
    if (valor == FTimeOutPorThread) return;
    FTimeOutPorThread = valor;
    if (TDFeSSL* s = ssl()) s->TimeOutPorThread = valor;
}

void TWebServicesConf::setSSLType(TSSLType valor)
{
    if (valor == FSSLType) return;
    FSSLType = valor;
    if (TDFeSSL* s = ssl()) s->SSLType = valor;
}

// A missing file gives an empty result and so leads to the built-in table. A file that exists but
// cannot be opened raises an error, which keeps a custom table from being passed over in silence.
QByteArray TWebServicesConf::LerParamsIniServicos()
{
    const QString arq = fpConfiguracoes.Arquivos().IniServicos().trimmed();
    if (arq.isEmpty() || !QFileInfo::exists(arq)) return {};
    QFile f(arq);
    if (!f.open(QIODevice::ReadOnly))
        throw VIROrEZoZevuverev(QStringLiteral("Não foi possível ler o arquivo: ") + arq);
    return f.readAll();
}

// The built-in table is the last source, so not finding it is an error.
QByteArray TWebServicesConf::LerParamsInterno()
{
    const QByteArray r = RecursoServicos(ResourceName);
    if (r.isEmpty())
        throw VIROrEZoZevuverev(QStringLiteral("Recurso não encontrado: ") + ResourceName);
    return r;
}

// An external file takes precedence over the built-in table, and an empty file counts as none.
// Params is replaced whole; a component that has already loaded its table picks this up only
// through LerParamsIni(false).
void TWebServicesConf::LerParams()
{
    QByteArray bytes = LerParamsIniServicos();
    if (bytes.isEmpty()) bytes = LerParamsInterno();
    Params = deAnsiLinhas(bytes);
}

namespace {
// The rows with a forwarding setter also update the facade when a tree is copied or loaded. The
// two time zone values live in a nested object, so their rows read and write through small
// functions.
const CampoConf<TWebServicesConf> kCamposWebServices[] = {
    acessor<&TWebServicesConf::UF, &TWebServicesConf::setUF>(SecaoCampo::DFe, "UF"),
    // The zone's mode and text go together (the text is checked under the mode): Assign copies the
    // pair whole.
    {SecaoCampo::DFe, "TimeZone.Modo", TipoCampo::Inteiro,
     [](const TWebServicesConf& g) { return campos::paraVariant(g.TimeZoneConf.ModoDeteccao()); },
     [](TWebServicesConf& g, const QVariant& v) { g.TimeZoneConf.setModoDeteccao(campos::deVariant<TTimeZoneModoDeteccao>(v)); },
     false},
    {SecaoCampo::DFe, "TimeZone.Str", TipoCampo::Texto, [](const TWebServicesConf& g) { return QVariant(g.TimeZoneConf.TimeZoneStr()); },
     [](TWebServicesConf& g, const QVariant& v) { g.TimeZoneConf.setTimeZoneStr(v.toString()); }, false},
    acessor<&TWebServicesConf::ProxyHost, &TWebServicesConf::setProxyHost>(SecaoCampo::Proxy, "Servidor"),
    acessor<&TWebServicesConf::ProxyPort, &TWebServicesConf::setProxyPort>(SecaoCampo::Proxy, "Porta"),
    acessor<&TWebServicesConf::ProxyUser, &TWebServicesConf::setProxyUser>(SecaoCampo::Proxy, "Usuario"),
    acessor<&TWebServicesConf::ProxyPass, &TWebServicesConf::setProxyPass>(SecaoCampo::Proxy, "Senha", TipoCampo::Segredo),
    membro<&TWebServicesConf::Ambiente>(SecaoCampo::Documento, "Ambiente"),
    membro<&TWebServicesConf::Salvar>(SecaoCampo::Documento, "SalvarWS"),
    acessor<&TWebServicesConf::TimeOut, &TWebServicesConf::setTimeOut>(SecaoCampo::Documento, "Timeout"),
    acessor<&TWebServicesConf::TimeOutPorThread, &TWebServicesConf::setTimeOutPorThread>(SecaoCampo::Documento, "TimeoutPorThread"),
    membro<&TWebServicesConf::Visualizar>(SecaoCampo::Documento, "Visualizar"),
    membro<&TWebServicesConf::AjustaAguardaConsultaRet>(SecaoCampo::Documento, "AjustaAguardaConsultaRet"),
    membro<&TWebServicesConf::AguardarConsultaRet>(SecaoCampo::Documento, "AguardarConsultaRet"),
    acessor<&TWebServicesConf::IntervaloTentativas, &TWebServicesConf::setIntervaloTentativas>(SecaoCampo::Documento,
                                                                                               "IntervaloTentativas"),
    acessor<&TWebServicesConf::Tentativas, &TWebServicesConf::setTentativas>(SecaoCampo::Documento, "Tentativas"),
    acessor<&TWebServicesConf::SSLType, &TWebServicesConf::setSSLType>(SecaoCampo::Documento, "SSLType"),
    membro<&TWebServicesConf::QuebradeLinha>(SecaoCampo::Documento, "QuebradeLinha"),
};
} // namespace

void TWebServicesConf::Assign(const TWebServicesConf& De)
{
    // ResourceName and Params have no row in the table: they are copied here but do not take part
    // in GravarIni and LerIni.
    ResourceName = De.ResourceName;
    copiarCampos<TWebServicesConf>(kCamposWebServices, *this, De);
    Params = De.Params;
    TimeZoneConf.Assign(De.TimeZoneConf);
}

void TWebServicesConf::GravarIni(TMemIniFile& AIni) const
{
    gravarCampos<TWebServicesConf>(kCamposWebServices, *this, AIni, fpConfiguracoes);
}

void TWebServicesConf::LerIni(const TMemIniFile& AIni)
{
    lerCampos<TWebServicesConf>(kCamposWebServices, *this, AIni, fpConfiguracoes);
}

// ---- TCertificadosConf -----------------------------------------------------------------------

TCertificadosConf::TCertificadosConf(TConfiguracoes& AConfiguracoes)
    : fpConfiguracoes(AConfiguracoes)
{
}

// Same rule as in TWebServicesConf: no owner, no facade to inform.
TDFeSSL* TCertificadosConf::ssl() const
{
    RAVOrIVi* o = fpConfiguracoes.Owner();
    return o ? &o->SSL() : nullptr;
}

void TCertificadosConf::setURLPFX(const QString& valor)
{
    if (valor == FURLPFX) return;
    FURLPFX = valor;
    if (TDFeSSL* s = ssl()) s->setURLPFX(valor);
}

void TCertificadosConf::setArquivoPFX(const QString& valor)
{
    if (valor == FArquivoPFX) return;
    FArquivoPFX = valor;
    if (TDFeSSL* s = ssl()) s->setArquivoPFX(valor);
}

// Holds the certificate itself as bytes; the comparison covers the whole content, so an equal
// certificate is not loaded into the facade again.
void TCertificadosConf::setDadosPFX(const QByteArray& valor)
{
    if (valor == FDadosPFX) return;
    FDadosPFX = valor;
    if (TDFeSSL* s = ssl()) s->setDadosPFX(valor);
}

// Stored without blanks and in capitals: "12 ab 3f" becomes "12AB3F", and the facade gets that
// form. The first test compares the raw text, so the same number typed with blanks passes it and
// is forwarded again.
void TCertificadosConf::setNumeroSerie(const QString& valor)
{
    if (valor == FNumeroSerie) return;
    QString limpo = valor;
    limpo.remove(u' ');
    limpo = limpo.toUpper().trimmed();
    FNumeroSerie = limpo;
    if (TDFeSSL* s = ssl()) s->setNumeroSerie(limpo);
}

// Restores the plain password on each call; the result is a copy that the caller holds in clear.
// Before the first setSenha both fields are empty and so is the result.
QByteArray TCertificadosConf::Senha() const
{
    return embaralhar(FSenhaEmbaralhada, FChaveSenha);
}

void TCertificadosConf::setSenha(const QByteArray& valor)
{
    // Scrambles the new password with the current key and compares the results, so the stored one
    // need not be restored. With no key yet, the value is always taken, even an empty one.
    if (!FChaveSenha.isEmpty() && embaralhar(valor, FChaveSenha) == FSenhaEmbaralhada) return;
    // The key is the time of day: 14:05:09.007 gives "140509007". Key and scrambled bytes must be
    // replaced together, as the old bytes cannot be restored with the new key.
    FChaveSenha = QTime::currentTime().toString(QStringLiteral("hhmmsszzz")).toLatin1();
    FSenhaEmbaralhada = embaralhar(valor, FChaveSenha);
    if (TDFeSSL* s = ssl()) s->setSenha(valor);
}

namespace {
// The password row uses Senha and setSenha instead of the scrambled field. The scrambled bytes
// would mean nothing in another object, which has a key of its own.
const CampoConf<TCertificadosConf> kCamposCertificados[] = {
    acessor<&TCertificadosConf::URLPFX, &TCertificadosConf::setURLPFX>(SecaoCampo::DFe, "URLPFX"),
    acessor<&TCertificadosConf::ArquivoPFX, &TCertificadosConf::setArquivoPFX>(SecaoCampo::DFe, "ArquivoPFX"),
    acessor<&TCertificadosConf::DadosPFX, &TCertificadosConf::setDadosPFX>(SecaoCampo::DFe, "DadosPFX", TipoCampo::Binario),
    acessor<&TCertificadosConf::Senha, &TCertificadosConf::setSenha>(SecaoCampo::DFe, "Senha", TipoCampo::Segredo),
    acessor<&TCertificadosConf::NumeroSerie, &TCertificadosConf::setNumeroSerie>(SecaoCampo::DFe, "NumeroSerie"),
    membro<&TCertificadosConf::VerificarValidade>(SecaoCampo::DFe, "VerificarValidade", false),
};
} // namespace

void TCertificadosConf::Assign(const TCertificadosConf& De)
{
    // Each source of the certificate set in the signing layer clears the others there: the copy
    // sets them in this order, the last one given winning.
    copiarCampos<TCertificadosConf>(kCamposCertificados, *this, De, {"DadosPFX", "Senha", "NumeroSerie", "ArquivoPFX", "URLPFX"});
}

void TCertificadosConf::GravarIni(TMemIniFile& AIni) const
{
    gravarCampos<TCertificadosConf>(kCamposCertificados, *this, AIni, fpConfiguracoes);
}

void TCertificadosConf::LerIni(const TMemIniFile& AIni)
{
    lerCampos<TCertificadosConf>(kCamposCertificados, *this, AIni, fpConfiguracoes);
}

// ---- TArquivosConf ---------------------------------------------------------------------------

QString TOrdenacaoPathItem::GetDisplayName() const
{
    switch (Item) {
    case opNenhum: return QStringLiteral("(nenhum)");
    case opCNPJ: return QStringLiteral("CNPJ");
    case opModelo: return QStringLiteral("Modelo");
    case opData: return QStringLiteral("Data");
    case opLiteral: return QStringLiteral("Literal");
    case opIE: return QStringLiteral("IE");
    }
    // Reached only by a value outside the enumeration. With no default case, a compiler can still
    // warn when a new item is left out above.
    return {};
}

TArquivosConf::TArquivosConf(TConfiguracoes& AConfiguracoes)
    : fpConfiguracoes(AConfiguracoes)
{
}

// The two parts are joined as they are, so the separator has to come with Home::pasta().
QString TArquivosConf::pastaPadrao(const QString& nome) const
{
    return Home::pasta() + nome;
}

namespace {
// An empty path stays empty; adding a slash would turn it into the root folder.
QString comDelimitador(QString p)
{
    p = p.trimmed();
    if (!p.isEmpty() && !p.endsWith(u'/')) p += u'/';
    return p;
}
} // namespace

// Fills in the default on first read and keeps it, although the method is const. The result ends
// in a slash unless it is empty, which happens only without an owner, and callers join file names
// to it directly.
QString TArquivosConf::PathSalvar() const
{
    if (FPathSalvar.isEmpty() && fpConfiguracoes.Owner()) FPathSalvar = pastaPadrao(QStringLiteral("Docs"));
    FPathSalvar = comDelimitador(FPathSalvar);
    return FPathSalvar;
}

// Same treatment as PathSalvar. AchaArquivoSchema depends on the closing slash and on the text
// staying the same between calls, since a different text makes it list the folder again.
QString TArquivosConf::PathSchemas() const
{
    if (FPathSchemas.isEmpty() && fpConfiguracoes.Owner()) FPathSchemas = pastaPadrao(QStringLiteral("Schemas"));
    FPathSchemas = comDelimitador(FPathSchemas);
    return FPathSchemas;
}

// The default name follows ResourceName at the time of the first read and is then kept, so a later
// change of ResourceName does not alter it. Being a file, it gets no closing slash.
QString TArquivosConf::IniServicos() const
{
    if (FIniServicos.isEmpty() && fpConfiguracoes.Owner())
        FIniServicos = pastaPadrao(fpConfiguracoes.WebServices().ResourceName + QStringLiteral(".ini"));
    return FIniServicos;
}

// With setSepararPorDia this keeps one rule: separation by day implies separation by month.
// GetPath adds the day only inside the month branch.
void TArquivosConf::setSepararPorMes(bool valor)
{
    FSepararPorMes = valor;
    if (!valor) FSepararPorDia = false;
}

void TArquivosConf::setSepararPorDia(bool valor)
{
    FSepararPorDia = valor;
    // Turning the day off leaves the month as it is.
    if (valor) FSepararPorMes = true;
}

// Adds one level and leaves the end open: "/docs" and "Evento" give "/docs/Evento". The next call
// supplies the slash in between.
void TArquivosConf::anexar(QString& pasta, const QString& parte)
{
    pasta = pasta.trimmed();
    if (!pasta.isEmpty() && !pasta.endsWith(u'/')) pasta += u'/';
    pasta += parte;
}

// The event description becomes one more level below the folder from GetPath. That folder already
// exists by then, so only the last level is left to create.
QString TArquivosConf::PastaEvento(const QString& ARaiz, TpcnTpEvento tipoEvento, const QString& CNPJ,
                                   const QString& IE, const QDateTime& Data)
{
    QString dir = GetPath(ARaiz, QStringLiteral("Evento"), CNPJ, IE, Data);
    if (AdicionarLiteral) anexar(dir, TpEventoToDescStr(tipoEvento));
    return criarPasta(dir);
}

// Creates missing parent folders too and returns the path it was given, so it can close a return
// statement. An empty path is passed through untouched.
QString TArquivosConf::criarPasta(const QString& pasta)
{
    if (!pasta.isEmpty() && !QDir(pasta).exists() && !QDir().mkpath(pasta))
        throw VIROrEZoZevuverev(QStringLiteral("Não foi possível criar a pasta: ") + pasta);
    return pasta;
}

// Builds the folder level by level in the order of OrdenacaoPath and creates it. With CNPJ, model,
// year, month and literal on, it can give /docs/12345678000190/NFe/2024/05/Evento.
QString TArquivosConf::GetPath(const QString& APath, const QString& ALiteral, const QString& CNPJ, const QString& IE,
                               const QDateTime& Data, const QString& ModeloDescr)
{
    QString dir = APath.isEmpty() ? PathSalvar() : APath;
    // The flags decide the order only while the list is empty. The result is kept in
    // OrdenacaoPath, so an order set by the caller wins, and a flag turned on later adds no level
    // until the list is cleared.
    if (OrdenacaoPath.isEmpty()) {
        if (SepararPorCNPJ) OrdenacaoPath.append(TOrdenacaoPathItem {opCNPJ});
        if (SepararPorIE) OrdenacaoPath.append(TOrdenacaoPathItem {opIE});
        if (SepararPorModelo) OrdenacaoPath.append(TOrdenacaoPathItem {opModelo});
        if (SepararPorAno || FSepararPorMes || FSepararPorDia) OrdenacaoPath.append(TOrdenacaoPathItem {opData});
        if (AdicionarLiteral) OrdenacaoPath.append(TOrdenacaoPathItem {opLiteral});
    }
    RAVOrIVi* dono = fpConfiguracoes.Owner();
    for (const TOrdenacaoPathItem& item : OrdenacaoPath) {
        switch (item.Item) {
        case opNenhum: break;
        case opCNPJ: {
            QString d = digitosDoTexto(CNPJ);
            // Without a number from the caller, the one in the certificate is used. If that is
            // empty too, the level is left out.
            if (d.isEmpty() && dono) d = digitosDoTexto(dono->SSL().CertCNPJ());
            if (!d.isEmpty()) anexar(dir, d);
            break;
        }
        case opIE: {
            // There is no substitute for a missing IE; the level is simply skipped.
            const QString d = digitosDoTexto(IE);
            if (!d.isEmpty()) anexar(dir, d);
            break;
        }
        case opModelo: {
            QString m = ModeloDescr;
            // The name comes from the component's virtual method, so each family supplies its own.
            if (m.isEmpty() && dono) m = dono->GetNomeModeloDFe();
            anexar(dir, m);
            break;
        }
        case opData: {
            // An invalid date files the document under today.
            const QDateTime d = Data.isValid() ? Data : QDateTime::currentDateTime();
            const QString ano = d.toString(QStringLiteral("yyyy"));
            const QString mes = d.toString(QStringLiteral("MM"));
            if (SepararPorAno) anexar(dir, ano);
            if (FSepararPorMes) {
                // Without a year level the month carries the year, so that May 2024 and May 2025
                // stay apart: "202405" instead of "2024/05". A day level then goes below, as in
                // "202405/17".
                anexar(dir, SepararPorAno ? mes : ano + mes);
                if (FSepararPorDia) anexar(dir, d.toString(QStringLiteral("dd")));
            }
            break;
        }
        case opLiteral:
            // The literal is not repeated when the path already ends in it, as happens when the
            // caller's root is that very folder.
            if (!ALiteral.isEmpty() && !dir.endsWith(ALiteral)) anexar(dir, ALiteral);
            break;
        }
    }
    return criarPasta(dir);
}

// An empty download folder takes the value of PathSalvar() and keeps it from then on.
QString TArquivosConf::GetPathDownload(const QString& xNome, const QString& CNPJ, const QString& IE, const QDateTime& Data)
{
    if (DownloadDFe.PathDownload.isEmpty()) DownloadDFe.PathDownload = PathSalvar();
    QString base = DownloadDFe.PathDownload;
    // The sender's name is reduced to plain letters and digits, so separators in it cannot create
    // extra levels. It sits above the levels that GetPath adds.
    if (DownloadDFe.SepararPorNome && !xNome.isEmpty()) base = comDelimitador(base) + letrasENumeros(xNome);
    return GetPath(base, QStringLiteral("Down"), CNPJ, IE, Data);
}

// Combines the root of GetPathDownload with the event description level of PastaEvento, and uses
// the literal "Evento" in place of "Down".
QString TArquivosConf::GetPathDownloadEvento(TpcnTpEvento tipoEvento, const QString& xNome, const QString& CNPJ,
                                             const QString& IE, const QDateTime& Data)
{
    if (DownloadDFe.PathDownload.isEmpty()) DownloadDFe.PathDownload = PathSalvar();
    QString base = DownloadDFe.PathDownload;
    if (DownloadDFe.SepararPorNome && !xNome.isEmpty()) base = comDelimitador(base) + letrasENumeros(xNome);
    QString dir = GetPath(base, QStringLiteral("Evento"), CNPJ, IE, Data);
    if (AdicionarLiteral) anexar(dir, TpEventoToDescStr(tipoEvento));
    return criarPasta(dir);
}

namespace {
// The three path rows read through the getters, so with an owner an empty path is seen as its
// default and not as an empty text.
const CampoConf<TArquivosConf> kCamposArquivos[] = {
    acessor<&TArquivosConf::PathSalvar, &TArquivosConf::setPathSalvar>(SecaoCampo::Documento, "PathSalvar"),
    acessor<&TArquivosConf::PathSchemas, &TArquivosConf::setPathSchemas>(SecaoCampo::Documento, "PathSchemas"),
    acessor<&TArquivosConf::IniServicos, &TArquivosConf::setIniServicos>(SecaoCampo::Documento, "IniServicos"),
    membro<&TArquivosConf::Salvar>(SecaoCampo::Documento, "SalvarArq"),
    membro<&TArquivosConf::AdicionarLiteral>(SecaoCampo::Documento, "AdicionarLiteral"),
    membro<&TArquivosConf::SepararPorCNPJ>(SecaoCampo::Documento, "SepararPorCNPJ"),
    membro<&TArquivosConf::SepararPorIE>(SecaoCampo::Documento, "SepararPorIE"),
    membro<&TArquivosConf::SepararPorModelo>(SecaoCampo::Documento, "SepararPorModelo"),
    membro<&TArquivosConf::SepararPorAno>(SecaoCampo::Documento, "SepararPorAno", false),
    // The month before the day: turning the day on turns the month on, the month off the day.
    acessor<&TArquivosConf::SepararPorMes, &TArquivosConf::setSepararPorMes>(SecaoCampo::Documento, "SepararPorMes"),
    acessor<&TArquivosConf::SepararPorDia, &TArquivosConf::setSepararPorDia>(SecaoCampo::Documento, "SepararPorDia"),
    {SecaoCampo::Documento, "Download.PathDownload", TipoCampo::Texto,
     [](const TArquivosConf& g) { return QVariant(g.DownloadDFe.PathDownload); },
     [](TArquivosConf& g, const QVariant& v) { g.DownloadDFe.PathDownload = v.toString(); }},
    {SecaoCampo::Documento, "Download.SepararPorNome", TipoCampo::Logico,
     [](const TArquivosConf& g) { return QVariant(g.DownloadDFe.SepararPorNome); },
     [](TArquivosConf& g, const QVariant& v) { g.DownloadDFe.SepararPorNome = v.toBool(); }},
};
} // namespace

void TArquivosConf::Assign(const TArquivosConf& De)
{
    copiarCampos<TArquivosConf>(kCamposArquivos, *this, De);
    // The order is not in the table and has to be copied by hand. Clearing it first keeps old
    // levels from mixing with the new ones.
    OrdenacaoPath.clear();
    for (const TOrdenacaoPathItem& i : De.OrdenacaoPath)
        OrdenacaoPath.append(i);
}

void TArquivosConf::GravarIni(TMemIniFile& AIni) const
{
    gravarCampos<TArquivosConf>(kCamposArquivos, *this, AIni, fpConfiguracoes);
}

void TArquivosConf::LerIni(const TMemIniFile& AIni)
{
    lerCampos<TArquivosConf>(kCamposArquivos, *this, AIni, fpConfiguracoes);
}

// ---- TRespTecConf ----------------------------------------------------------------------------

namespace {
// Both values are plain members with nothing to forward, so no row needs a setter.
const CampoConf<TRespTecConf> kCamposRespTec[] = {
    membro<&TRespTecConf::IdCSRT>(SecaoCampo::Documento, "IdCSRT"),
    membro<&TRespTecConf::CSRT>(SecaoCampo::Documento, "CSRT"),
};
} // namespace

void TRespTecConf::Assign(const TRespTecConf& DeRespTecConf)
{
    copiarCampos<TRespTecConf>(kCamposRespTec, *this, DeRespTecConf);
}

void TRespTecConf::GravarIni(TMemIniFile& AIni) const
{
    gravarCampos<TRespTecConf>(kCamposRespTec, *this, AIni, fpConfiguracoes);
}

void TRespTecConf::LerIni(const TMemIniFile& AIni)
{
    lerCampos<TRespTecConf>(kCamposRespTec, *this, AIni, fpConfiguracoes);
}

// ---- TConfiguracoes --------------------------------------------------------------------------

TConfiguracoes::TConfiguracoes(RAVOrIVi* AOwner)
    : FOwner(AOwner)
{
    // Virtual calls made here reach only the Create methods of this class. A derived tree uses the
    // Adiar constructor and calls CriarGrupos from its own constructor body.
    CriarGrupos();
}

TConfiguracoes::TConfiguracoes(RAVOrIVi* AOwner, const QString& aSessaoIni)
    : TConfiguracoes(AOwner)
{
    SessaoIni = aSessaoIni;
}

TConfiguracoes::TConfiguracoes(RAVOrIVi* AOwner, Adiar)
    : FOwner(AOwner)
{
}

TConfiguracoes::~TConfiguracoes() = default;

// Every group receives a reference to this tree and reaches the owner through it. A second call
// replaces the groups, and references taken from Geral() and the others would then be left
// dangling.
void TConfiguracoes::CriarGrupos()
{
    FGeral = CreateGeralConf();
    FWebServices = CreateWebServicesConf();
    FCertificados = CreateCertificadosConf();
    FArquivos = CreateArquivosConf();
    FRespTec = CreateRespTecConf();
}

std::unique_ptr<TGeralConf> TConfiguracoes::CreateGeralConf()
{
    return std::make_unique<TGeralConf>(*this);
}

std::unique_ptr<TWebServicesConf> TConfiguracoes::CreateWebServicesConf()
{
    return std::make_unique<TWebServicesConf>(*this);
}

std::unique_ptr<TCertificadosConf> TConfiguracoes::CreateCertificadosConf()
{
    return std::make_unique<TCertificadosConf>(*this);
}

std::unique_ptr<TArquivosConf> TConfiguracoes::CreateArquivosConf()
{
    return std::make_unique<TArquivosConf>(*this);
}

std::unique_ptr<TRespTecConf> TConfiguracoes::CreateRespTecConf()
{
    return std::make_unique<TRespTecConf>(*this);
}

// The groups must exist already: after the Adiar constructor, CriarGrupos comes first. Only the
// contents of the groups are copied; the owner, SessaoIni and ChaveCryptINI stay those of this
// tree.
void TConfiguracoes::Assign(const TConfiguracoes& De)
{
    FGeral->Assign(De.Geral());
    FWebServices->Assign(De.WebServices());
    // Geral comes before this, so the facade has its back ends chosen by the time the certificate
    // arrives.
    FCertificados->Assign(De.Certificados());
    FArquivos->Assign(De.Arquivos());
    FRespTec->Assign(De.RespTec());
}

void TConfiguracoes::GravarIni(TMemIniFile& AIni) const
{
    FGeral->GravarIni(AIni);
    FWebServices->GravarIni(AIni);
    FCertificados->GravarIni(AIni);
    FArquivos->GravarIni(AIni);
    FRespTec->GravarIni(AIni);
}

// Loading goes in the same order as Assign, so here too the back ends are set before the
// certificate.
void TConfiguracoes::LerIni(const TMemIniFile& AIni)
{
    FGeral->LerIni(AIni);
    FWebServices->LerIni(AIni);
    FCertificados->LerIni(AIni);
    FArquivos->LerIni(AIni);
    FRespTec->LerIni(AIni);
}

// Loads a service table from a file chosen by the caller. Both a missing and an unreadable file
// raise an error, with no fall back to the built-in table. WebServicesConf::LerParams is not used
// afterwards as long as Params has lines.
void TConfiguracoes::LerParams(const QString& NomeArqParams)
{
    QFile f(NomeArqParams);
    if (!f.exists()) throw VIROrEZoZevuverev(QStringLiteral("Arquivo de Parâmetro não encontrado: ") + NomeArqParams);
    if (!f.open(QIODevice::ReadOnly))
        throw VIROrEZoZevuverev(QStringLiteral("Não foi possível ler o arquivo: ") + NomeArqParams);
    FWebServices->Params = deAnsiLinhas(f.readAll());
}

QString TConfiguracoes::ArquivoChaveLocal()
{
    if (arquivoChaveLocal().isEmpty()) return Home::caminho(QStringLiteral("Fiscal/chave-senhas.bin"));
    return arquivoChaveLocal();
}

// Set this before the first password is encrypted or decrypted: texts written under the secret of
// one file cannot be read with another. An empty path brings back the default.
void TConfiguracoes::DefinirArquivoChaveLocal(const QString& caminho)
{
    arquivoChaveLocal() = caminho;
}

// AES-256-GCM under a key derived (PBKDF2-SHA256, random salt) from ChaveCryptINI or the
// installation's secret: "QC1:" + Base64(salt 16 | nonce 12 | cipher text | tag 16).
QString TConfiguracoes::CifrarSenhaIni(const QByteArray& senha) const
{
    // An empty password is written as an empty text, without the marker, and DecifrarSenhaIni
    // turns it back into an empty password.
    if (senha.isEmpty()) return {};
    const QByteArray segredo = ChaveCryptINI.isEmpty() ? segredoLocal() : ChaveCryptINI;
    QByteArray sal(16, '\0'), iv(12, '\0');
    // A repeated nonce under the same key would expose the passwords: no random bytes, no cipher.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(sal.data()), 16) != 1
        || RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), 12) != 1)
        throw VIROrEZoZevuverev(QStringLiteral("Não foi possível cifrar a senha."));
    // The salt is new for each call, so the same password gives a different key and a different
    // text every time.
    const QByteArray chave = derivarChave(segredo, sal);
    Ctx ctx;
    QByteArray cifra(senha.size() + 16, '\0'), tag(16, '\0');
    int n = 0, fim = 0;
    // The order is fixed by OpenSSL: the tag can be read only after the final step. A failure in
    // any step raises an error instead of returning a partial text.
    if (EVP_EncryptInit_ex(ctx.c, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(chave.constData()),
                           reinterpret_cast<const unsigned char*>(iv.constData()))
            != 1
        || EVP_EncryptUpdate(ctx.c, reinterpret_cast<unsigned char*>(cifra.data()), &n,
                             reinterpret_cast<const unsigned char*>(senha.constData()), static_cast<int>(senha.size()))
            != 1
        || EVP_EncryptFinal_ex(ctx.c, reinterpret_cast<unsigned char*>(cifra.data()) + n, &fim) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.c, EVP_CTRL_GCM_GET_TAG, 16, tag.data()) != 1)
        throw VIROrEZoZevuverev(QStringLiteral("Não foi possível cifrar a senha."));
    // Cuts off the spare room before the parts are joined; extra bytes here would end up between
    // the cipher text and the tag.
    cifra.truncate(n + fim);
    // GCM keeps the length of the text, so a password of 8 bytes gives 16 + 12 + 8 + 16 = 52
    // bytes, which is 72 characters in Base64 and 76 with the marker.
    return QString::fromLatin1(kMarcaCifra + QByteArray(sal + iv + cifra + tag).toBase64());
}

// Returns an empty password for a foreign format, a damaged text or a wrong secret alike. The
// caller cannot tell these from a password that was never set.
QByteArray TConfiguracoes::DecifrarSenhaIni(const QString& texto) const
{
    const QByteArray t = texto.trimmed().toLatin1();
    if (!t.startsWith(kMarcaCifra)) return {};
    const QByteArray dados = QByteArray::fromBase64(t.mid(kMarcaCifra.size()));
    // Salt, nonce and tag alone take 44 bytes; anything shorter cannot be split.
    if (dados.size() < 16 + 12 + 16) return {};
    const QByteArray sal = dados.left(16), iv = dados.mid(16, 12), tag = dados.right(16);
    // The cipher text is what lies between the first 28 bytes and the last 16. In the 52 bytes of
    // an 8-byte password it covers positions 28 to 35.
    const QByteArray cifra = dados.mid(28, dados.size() - 28 - 16);
    // Has to be the same choice as in CifrarSenhaIni. A text written under ChaveCryptINI cannot be
    // read once that key is empty, since the local secret is then used.
    const QByteArray segredo = ChaveCryptINI.isEmpty() ? segredoLocal() : ChaveCryptINI;
    const QByteArray chave = derivarChave(segredo, sal);
    Ctx ctx;
    QByteArray claro(cifra.size() + 16, '\0');
    int n = 0, fim = 0;
    // OpenSSL takes the tag through a pointer that is not const, so it gets a copy of its own.
    QByteArray tagMut = tag;
    // The tag is set before the final step, which checks it. The update step has already put bytes
    // into claro by then, but they count as the password only once that check succeeds.
    if (EVP_DecryptInit_ex(ctx.c, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(chave.constData()),
                           reinterpret_cast<const unsigned char*>(iv.constData()))
            != 1
        || EVP_DecryptUpdate(ctx.c, reinterpret_cast<unsigned char*>(claro.data()), &n,
                             reinterpret_cast<const unsigned char*>(cifra.constData()), static_cast<int>(cifra.size()))
            != 1
        || EVP_CIPHER_CTX_ctrl(ctx.c, EVP_CTRL_GCM_SET_TAG, 16, tagMut.data()) != 1
        || EVP_DecryptFinal_ex(ctx.c, reinterpret_cast<unsigned char*>(claro.data()) + n, &fim) != 1)
        return {};
    claro.truncate(n + fim);
    return claro;
}

} // namespace quorel
