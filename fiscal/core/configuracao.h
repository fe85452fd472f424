#pragma once
// TConfiguracoes: the settings tree every fiscal-document component carries (back ends, state and
// environment, proxy and time-outs, certificate, folders, technical-responsible code).
//
// The tree is mostly a passive store; the exceptions are the setters that pass their value at
// once to the owning component's TDFeSSL (so the facade always reflects the settings), the
// back-end preset SSLLib, the certificate password kept scrambled in memory, the folder rules of
// GetPath and INI persistence. A tree without owner only stores.
//
// Families (NF-e, CT-e, MDF-e) derive their own tree and replace the general and file groups
// through the factories; such a tree is built in two steps (see the protected constructor).
//
// INI persistence goes through TMemIniFile (configuracao_ini.h). Passwords in INI files are
// AES-256-GCM under a key derived from ChaveCryptINI or, when that is empty, from the
// installation's secret (Fiscal/chave-senhas.bin under the home folder, owner-only): never in clear
// or Base64. The NF-e form of the tree is TConfiguracoesNFe (fiscal/nfe/configuracao_nfe.h).
#include "fiscal/core/configuracao_ini.h"
#include "fiscal/core/signing/dfessl.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/tables/tabelas.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorel {

class RAVOrIVi;
class TConfiguracoes;

// Presets of the three back ends. Ordinals are stored: never reorder.
enum TSSLLib {
    libNone,
    libOpenSSL,
    libCapicom,
    libCapicomIndy,
    libWinCrypt,
    libCustom
};

// ---- General ---------------------------------------------------------------------------------

class TGeralConf {
public:
    explicit TGeralConf(TConfiguracoes& AConfiguracoes);
    virtual ~TGeralConf() = default;
    TGeralConf(const TGeralConf&) = delete;
    TGeralConf& operator=(const TGeralConf&) = delete;

    virtual void Assign(const TGeralConf& DeGeralConf);
    virtual void GravarIni(TMemIniFile& AIni) const;
    virtual void LerIni(const TMemIniFile& AIni);

    TSSLLib SSLLib() const { return FSSLLib; }
    void setSSLLib(TSSLLib valor);
    TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
    void setSSLCryptLib(TSSLCryptLib valor);
    TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
    void setSSLHttpLib(TSSLHttpLib valor);
    TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
    void setSSLXmlSignLib(TSSLXmlSignLib valor);

    TpcnTipoEmissao FormaEmissao = TpcnTipoEmissao::teNormal;
    int FormaEmissaoCodigo() const;
    bool Salvar = true;
    bool ExibirErroSchema = true;
    // The stored text; FormatoAlerta() is what the writers get.
    QString FormatoAlertaArmazenado = QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
    QString FormatoAlerta() const;
    void setFormatoAlerta(const QString& valor) { FormatoAlertaArmazenado = valor; }
    bool RetirarAcentos = true;
    bool RetirarEspacos = true;
    bool IdentarXML = false;
    bool ValidarDigest = true;

protected:
    TConfiguracoes& fpConfiguracoes;

private:
    void recalcularSSLLib();
    TSSLLib FSSLLib = libNone;
    TSSLCryptLib FSSLCryptLib = cryNone;
    TSSLHttpLib FSSLHttpLib = httpNone;
    TSSLXmlSignLib FSSLXmlSignLib = xsNone;
    bool FRecalcular = true;
};

// ---- Web services ----------------------------------------------------------------------------

class TWebServicesConf {
public:
    explicit TWebServicesConf(TConfiguracoes& AConfiguracoes);
    virtual ~TWebServicesConf() = default;
    TWebServicesConf(const TWebServicesConf&) = delete;
    TWebServicesConf& operator=(const TWebServicesConf&) = delete;

    virtual QByteArray LerParamsIniServicos();
    virtual QByteArray LerParamsInterno();
    virtual void Assign(const TWebServicesConf& DeWebServicesConf);
    virtual void GravarIni(TMemIniFile& AIni) const;
    virtual void LerIni(const TMemIniFile& AIni);
    // Fills Params with the service table text.
    virtual void LerParams();

    const QString& UF() const { return FUF; }
    // Only one of the 27 abbreviations (exact case) is taken; anything else is ignored.
    void setUF(const QString& valor);
    int UFCodigo() const { return FUFCodigo; }
    TpcnTipoAmbiente Ambiente = TpcnTipoAmbiente::taHomologacao;
    int AmbienteCodigo() const;
    bool Visualizar = false;
    const QString& ProxyHost() const { return FProxyHost; }
    void setProxyHost(const QString& valor);
    const QString& ProxyPort() const { return FProxyPort; }
    void setProxyPort(const QString& valor);
    const QString& ProxyUser() const { return FProxyUser; }
    void setProxyUser(const QString& valor);
    const QString& ProxyPass() const { return FProxyPass; }
    void setProxyPass(const QString& valor);
    unsigned AguardarConsultaRet = 0;
    int Tentativas() const { return FTentativas; }
    void setTentativas(int valor) { FTentativas = valor <= 0 ? 5 : valor; }
    unsigned IntervaloTentativas() const { return FIntervaloTentativas; }
    void setIntervaloTentativas(unsigned valor) { FIntervaloTentativas = valor < 1000 ? 1000 : valor; }
    bool AjustaAguardaConsultaRet = false;
    bool Salvar = false;
    QStringList Params;
    int TimeOut() const { return FTimeOut; }
    void setTimeOut(int valor);
    bool TimeOutPorThread() const { return FTimeOutPorThread; }
    void setTimeOutPorThread(bool valor);
    QString QuebradeLinha = QStringLiteral("|");
    TTimeZoneConf TimeZoneConf;
    TSSLType SSLType() const { return FSSLType; }
    void setSSLType(TSSLType valor);
    // Name of the service table built into the program (and of its replacement file).
    QString ResourceName = QStringLiteral("VORaServicos");

protected:
    TConfiguracoes& fpConfiguracoes;

private:
    TDFeSSL* ssl() const;
    QString FUF = QStringLiteral("SP");
    int FUFCodigo = 35;
    QString FProxyHost, FProxyPort, FProxyUser, FProxyPass;
    int FTentativas = 5;
    unsigned FIntervaloTentativas = 1000;
    int FTimeOut = 5000;
    bool FTimeOutPorThread = false;
    TSSLType FSSLType = LT_TLSv1_2;
};

// ---- Certificates ----------------------------------------------------------------------------

class TCertificadosConf {
public:
    explicit TCertificadosConf(TConfiguracoes& AConfiguracoes);
    virtual ~TCertificadosConf() = default;
    TCertificadosConf(const TCertificadosConf&) = delete;
    TCertificadosConf& operator=(const TCertificadosConf&) = delete;

    virtual void Assign(const TCertificadosConf& DeCertificadosConf);
    virtual void GravarIni(TMemIniFile& AIni) const;
    virtual void LerIni(const TMemIniFile& AIni);

    const QString& URLPFX() const { return FURLPFX; }
    void setURLPFX(const QString& valor);
    const QString& ArquivoPFX() const { return FArquivoPFX; }
    void setArquivoPFX(const QString& valor);
    const QByteArray& DadosPFX() const { return FDadosPFX; }
    void setDadosPFX(const QByteArray& valor);
    const QString& NumeroSerie() const { return FNumeroSerie; }
    // Blanks removed, upper case ("3a 4B 5c" is stored as "3A4B5C").
    void setNumeroSerie(const QString& valor);
    // The password is held scrambled; reading unscrambles it.
    QByteArray Senha() const;
    void setSenha(const QByteArray& valor);
    bool VerificarValidade = true;

protected:
    TConfiguracoes& fpConfiguracoes;

private:
    TDFeSSL* ssl() const;
    QString FURLPFX, FArquivoPFX, FNumeroSerie;
    QByteArray FDadosPFX;
    QByteArray FSenhaEmbaralhada;
    QByteArray FChaveSenha;
};

// ---- Files and folders -----------------------------------------------------------------------

enum TTagOrdenacaoPath {
    opNenhum,
    opCNPJ,
    opModelo,
    opData,
    opLiteral,
    opIE
};

struct TOrdenacaoPathItem {
    TTagOrdenacaoPath Item = opNenhum;
    QString GetDisplayName() const;
};

class TDownloadConf {
public:
    QString PathDownload;
    bool SepararPorNome = false;
    void Assign(const TDownloadConf& DeDownloadConf)
    {
        PathDownload = DeDownloadConf.PathDownload;
        SepararPorNome = DeDownloadConf.SepararPorNome;
    }
};

class TArquivosConf {
public:
    explicit TArquivosConf(TConfiguracoes& AConfiguracoes);
    virtual ~TArquivosConf() = default;
    TArquivosConf(const TArquivosConf&) = delete;
    TArquivosConf& operator=(const TArquivosConf&) = delete;

    virtual void Assign(const TArquivosConf& DeArquivosConf);
    virtual void GravarIni(TMemIniFile& AIni) const;
    virtual void LerIni(const TMemIniFile& AIni);
    // Builds and creates the folder of a document. Data: null for none (the current date is used
    // when the order holds the date part). Throws VIROrEZoZevuverev when it cannot be created.
    virtual QString GetPath(const QString& APath, const QString& ALiteral, const QString& CNPJ = {},
                            const QString& IE = {}, const QDateTime& Data = {}, const QString& ModeloDescr = {});
    QString GetPathDownload(const QString& xNome = {}, const QString& CNPJ = {}, const QString& IE = {},
                            const QDateTime& Data = {});
    QString GetPathDownloadEvento(TpcnTpEvento tipoEvento, const QString& xNome = {}, const QString& CNPJ = {},
                                  const QString& IE = {}, const QDateTime& Data = {});

    // Empty: the program folder + "Docs"; always read with a trailing '/'.
    QString PathSalvar() const;
    void setPathSalvar(const QString& valor) { FPathSalvar = valor; }
    QString PathSchemas() const;
    void setPathSchemas(const QString& valor) { FPathSchemas = valor; }
    // Empty: the program folder + the service table's name + ".ini".
    QString IniServicos() const;
    void setIniServicos(const QString& valor) { FIniServicos = valor; }

    bool Salvar = true;
    bool AdicionarLiteral = false;
    bool SepararPorCNPJ = false;
    bool SepararPorIE = false;
    bool SepararPorModelo = false;
    bool SepararPorAno = false;
    bool SepararPorMes() const { return FSepararPorMes; }
    void setSepararPorMes(bool valor);
    bool SepararPorDia() const { return FSepararPorDia; }
    void setSepararPorDia(bool valor);
    QList<TOrdenacaoPathItem> OrdenacaoPath;
    TDownloadConf DownloadDFe;

protected:
    TConfiguracoes& fpConfiguracoes;
    // Appends a part: a '/' unless the folder is empty or already ends with one.
    static void anexar(QString& pasta, const QString& parte);
    // The events' folder under ARaiz (literal "Evento"; with AdicionarLiteral, a sub-folder named
    // by the event type's description), created: every family files its events alike.
    QString PastaEvento(const QString& ARaiz, TpcnTpEvento tipoEvento, const QString& CNPJ, const QString& IE,
                        const QDateTime& Data);
    static QString criarPasta(const QString& pasta);

private:
    QString pastaPadrao(const QString& nome) const;
    mutable QString FPathSalvar, FPathSchemas, FIniServicos;
    bool FSepararPorMes = false;
    bool FSepararPorDia = false;
};

// ---- Technical responsible -------------------------------------------------------------------

class TRespTecConf {
public:
    explicit TRespTecConf(TConfiguracoes& AConfiguracoes)
        : fpConfiguracoes(AConfiguracoes)
    {
    }
    virtual ~TRespTecConf() = default;
    virtual void Assign(const TRespTecConf& DeRespTecConf);
    virtual void GravarIni(TMemIniFile& AIni) const;
    virtual void LerIni(const TMemIniFile& AIni);

    int IdCSRT = 0;
    QString CSRT;

protected:
    TConfiguracoes& fpConfiguracoes;
};

// ---- The tree --------------------------------------------------------------------------------

class TConfiguracoes {
public:
    explicit TConfiguracoes(RAVOrIVi* AOwner = nullptr);
    TConfiguracoes(RAVOrIVi* AOwner, const QString& aSessaoIni); // CreateNomearSessao
    virtual ~TConfiguracoes();
    TConfiguracoes(const TConfiguracoes&) = delete;
    TConfiguracoes& operator=(const TConfiguracoes&) = delete;

    virtual void Assign(const TConfiguracoes& DeConfiguracoes);
    virtual void GravarIni(TMemIniFile& AIni) const;
    virtual void LerIni(const TMemIniFile& AIni);
    // Loads a service table file into WebServices.Params.
    void LerParams(const QString& NomeArqParams);

    RAVOrIVi* Owner() const { return FOwner; }
    TGeralConf& Geral() const { return *FGeral; }
    TWebServicesConf& WebServices() const { return *FWebServices; }
    TCertificadosConf& Certificados() const { return *FCertificados; }
    TArquivosConf& Arquivos() const { return *FArquivos; }
    TRespTecConf& RespTec() const { return *FRespTec; }

    QString SessaoIni;
    // Key of the passwords written to INI files. When empty, a secret kept by the installation
    // (ArquivoChaveLocal) is used, so no password is ever written in clear or merely encoded.
    QByteArray ChaveCryptINI;

    // File of the installation's secret for INI passwords (created on first use, owner-only).
    static QString ArquivoChaveLocal();
    static void DefinirArquivoChaveLocal(const QString& caminho);
    // Password cipher of the INI files (authenticated; a value that does not decipher reads empty).
    QString CifrarSenhaIni(const QByteArray& senha) const;
    QByteArray DecifrarSenhaIni(const QString& texto) const;

protected:
    struct Adiar { };
    // For family trees: the derived constructor calls CriarGrupos() itself, so that its own
    // factories are the ones used.
    TConfiguracoes(RAVOrIVi* AOwner, Adiar);
    void CriarGrupos();

    virtual std::unique_ptr<TGeralConf> CreateGeralConf();
    virtual std::unique_ptr<TWebServicesConf> CreateWebServicesConf();
    virtual std::unique_ptr<TCertificadosConf> CreateCertificadosConf();
    virtual std::unique_ptr<TArquivosConf> CreateArquivosConf();
    virtual std::unique_ptr<TRespTecConf> CreateRespTecConf();

private:
    RAVOrIVi* FOwner = nullptr;
    std::unique_ptr<TGeralConf> FGeral;
    std::unique_ptr<TWebServicesConf> FWebServices;
    std::unique_ptr<TCertificadosConf> FCertificados;
    std::unique_ptr<TArquivosConf> FArquivos;
    std::unique_ptr<TRespTecConf> FRespTec;
};

// The service table built into the program under this name; empty when there is none.
QByteArray RecursoServicos(const QString& nome);

} // namespace quorel
