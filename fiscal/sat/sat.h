#pragma once
// TVORaSAT: the one component through which the program drives a SAT CF-e device (through the
// manufacturer's shared library) or an MF-e (through the MF-e integrator's folders).
//
// It owns the settings, chooses a driver by Modelo, numbers every command with a session
// number, hands the command to the driver, decodes the reply into Resposta, reads the CF-e the
// device returns into CFe or CFeCanc and saves it as a file, prints through a linked receipt,
// mails through a linked mail sender and writes a command log.
//
// Calling order: set Modelo, NomeDLL (library drivers) or Integrador (MF-e), Config and
// ConfigArquivos, the two key events, call Inicializar, then commands; DesInicializar before a
// model change. One command at a time: a second one while a reply is awaited (from an event
// handler, say) is refused with "SAT ocupado!".
//
// A device that answers with an error code raises nothing: the code is in
// Resposta().codigoDeRetorno and the caller decides. Everything else the component or its
// drivers refuse is an EVORaSATErro.
//
// The activation code and the developer's signature are never kept: every use asks the events,
// and neither ever reaches the log in clear; nor do new codes and the network passwords
// (OcultarNoLog, and masks on the integrator's parameters and the network document).
//
// The reply is decoded by Config.PaginaDeCodigo, then its session checked: a foreign session is
// recovered with ConsultarNumeroSessao, at most NumeroTentativasValidarSessao times. Then comes
// the decoding of the signed CF-e (6000, 7000, 9000), the status (10000) or the device log
// (15000), and the files. The mail sender and the integrator client tell the component when they
// go away (TAvisosLiberacao, fiscal/core/vinculo.h).
#include "fiscal/sat/sat_config.h"
#include "fiscal/sat/sat_registros.h"

#include <QByteArray>
#include <QDateTime>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QIODevice;

namespace quorel {
class TDFeMail;
class TDFeSSL;
class VIZUzOdezidivor;
template <typename T>
class TListaDona;
namespace cfe {
class TCFe;
class TCFeCanc;
} // namespace cfe
} // namespace quorel

namespace quorel::sat {

class TVORaSATClass;
class TExtratoSAT;

using TVORaSATGetChave = std::function<void(QString& Chave)>;
using TVORaSATGetNumeroSessao = std::function<void(int& NumeroSessao)>;
// (data sent, reply): a handler that leaves a non-empty reply answers instead of the driver.
using TVORaSATEventoDados = std::function<void(const QString& ADados, QString& ARetorno)>;
using TVORaSATEvento = std::function<void(QString& ARetorno)>;
using TVORaSATMensagem = std::function<void(int ACod, const QString& AMensagem)>;
using TVORaSATCalcPathEvent = std::function<void(QString& APath, const QString& ACNPJ, const QDateTime& AData)>;

class TVORaSAT {
public:
    TVORaSAT();
    ~TVORaSAT();
    TVORaSAT(const TVORaSAT&) = delete;
    TVORaSAT& operator=(const TVORaSAT&) = delete;

    // ---- Links (not owned; cleared when the other side goes away) ----
    TDFeMail* MAIL() const { return FMAIL; }
    void setMAIL(TDFeMail* valor);
    VIZUzOdezidivor* Integrador() const { return FIntegrador; }
    void setIntegrador(VIZUzOdezidivor* valor);
    TExtratoSAT* Extrato() const { return FExtrato; }
    void setExtrato(TExtratoSAT* valor);

    // ---- Settings ----
    TVORaSATModelo Modelo() const { return FModelo; }
    // Replaces the driver; refused while started, and for the MF-e without an integrator.
    void setModelo(TVORaSATModelo valor);
    const QString& NomeDLL() const { return FNomeDLL; }
    // Trimmed; a folder alone (ending in "/") gets the default library name "libsat.so".
    void setNomeDLL(const QString& valor);
    bool ValidarNumeroSessaoResposta = false;
    int NumeroTentativasValidarSessao = 1;
    QString ArqLOG; // empty: no file log
    std::function<void(const QString& ALogLine, bool& Tratado)> OnGravarLog;
    TVORaSATConfig& Config() { return FConfig; }
    TVORaSATConfigArquivos& ConfigArquivos() { return FConfigArquivos; }
    TRede& Rede() { return FRede; }

    // ---- Events ----
    TVORaSATGetChave OnGetcodigoDeAtivacao;
    TVORaSATGetChave OnGetsignAC;
    TVORaSATGetNumeroSessao OnGetNumeroSessao;
    std::function<void()> OnAguardandoRespostaChange;
    TVORaSATEventoDados OnEnviarDadosVenda;
    TVORaSATEventoDados OnCancelarUltimaVenda;
    TVORaSATEvento OnConsultaStatusOperacional;
    TVORaSATEvento OnExtrairLogs;
    TVORaSATEvento OnConsultarSAT;
    TVORaSATEventoDados OnConsultarNumeroSessao; // ADados: the consulted session as text
    TVORaSATMensagem OnMensagemSEFAZ;
    TVORaSATCalcPathEvent OnCalcPath;
    TVORaSATEvento OnConsultarUltimaSessaoFiscal;

    // ---- State ----
    TVORaSATClass& SAT() { return *FSAT; }
    TDFeSSL& SSL() { return *FSSL; }
    bool Inicializado() const { return FInicializado; }
    void setInicializado(bool valor);
    QString ModeloStr() const;
    int numeroSessao() const { return FnumeroSessao; }
    // Asked from the events at every use; empty when the event is not assigned.
    QString codigoDeAtivacao();
    QString signAC();
    const QString& RespostaComando() const { return FRespostaComando; }
    bool AguardandoResposta() const { return FAguardandoResposta; }
    cfe::TCFe& CFe() { return *FCFe; }
    cfe::TCFeCanc& CFeCanc() { return *FCFeCanc; }
    TListaDona<cfe::TCFe>& LoteCFe() { return *FLoteCFe; }
    TListaDona<cfe::TCFeCanc>& LoteCFeCanc() { return *FLoteCFeCanc; }
    TVORaSATStatus& Status() { return FStatus; }
    TVORaSATResposta& Resposta() { return FResposta; }
    const QString& PrefixoCFe() const { return FPrefixoCFe; }
    QString GetNomeModeloCFe() const { return FPrefixoCFe; }

    // ---- Life ----
    void Inicializar();
    void DesInicializar();

    // ---- Commands of the device: each returns the reply text and leaves it in Resposta ----
    QString AssociarAssinatura(const QString& CNPJvalue, const QString& assinaturaCNPJs);
    QString AtivarSAT(int subComando, const QString& CNPJ, int cUF);
    QString AtualizarSoftwareSAT();
    QString BloquearSAT();
    // Builds the request from CFe (CFe2CFeCanc).
    QString CancelarUltimaVenda();
    QString CancelarUltimaVenda(const QString& chave, const QString& dadosCancelamento);
    QString ComunicarCertificadoICPBRASIL(const QString& certificado);
    // Empty: the document of Rede; otherwise the text is also read into Rede.
    QString ConfigurarInterfaceDeRede(const QString& dadosConfiguracao = {});
    QString ConsultarNumeroSessao(int cNumeroDeSessao);
    QString ConsultarSAT();
    QString ConsultarStatusOperacional();
    QString ConsultarUltimaSessaoFiscal();
    QString DesbloquearSAT();
    // Generates the sale data from CFe.
    QString EnviarDadosVenda();
    QString EnviarDadosVenda(const QString& dadosVenda);
    // The device's log: into a file, a list of lines or a stream (emptied first).
    void ExtrairLogs(const QString& NomeArquivo);
    void ExtrairLogs(QStringList& AStringList);
    void ExtrairLogs(QIODevice& AStream);
    QString TesteFimAFim(const QString& dadosVenda);
    QString TrocarCodigoDeAtivacao(const QString& codigoDeAtivacaoOuEmergencia, int opcao, const QString& novoCodigo);

    // ---- Other operations ----
    // Clears the CF-e (nullptr: the component's own) and fills identification and issuer from Config.
    void InicializaCFe(cfe::TCFe* ACFe = nullptr);
    // The cancellation request of the sale held in CFe.
    void CFe2CFeCanc();
    bool ValidarDadosVenda(const QString& dadosVenda, QString& msgErro);
    // The device's layout version; raises when it is below VersaoLayout (when that is above 0).
    double VerificarVersaoSAT(double VersaoLayout);
    // Reads a batch file of CF-e (or of cancellations) into LoteCFe (LoteCFeCanc); with
    // AGravarXml each document is also written to its own file. False when the file holds no batch.
    bool LerLoteCFe(const QString& AFileName, bool AGravarXml);
    void ImprimirExtrato();
    void ImprimirExtratoResumido();
    void ImprimirExtratoCancelamento();
    // Folder (created when missing) + name (default: prefix + Id) + suffix + extension.
    QString CalcCFeNomeArq(const QString& Pasta, QString NomeArquivo = {}, const QString& Sufixo = {},
                           const QString& Extensao = {});
    QString CalcCFeCancNomeArq(const QString& Pasta, QString NomeArquivo = {}, const QString& Sufixo = {},
                               const QString& Extensao = {});
    void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList* sMensagem = nullptr,
                     const QStringList* sCC = nullptr, const QStringList* Anexos = nullptr);
    void EnviarEmail(const QString& sPara, const QString& sAssunto, const QString& NomeArq, const QStringList* sMensagem,
                     const QStringList* sCC, const QStringList* Anexos, const QByteArray* StreamCFe);
    void DoLog(const QString& AString);
    int GerarnumeroSessao();

    // ---- The command cycle, for drivers that carry messages of their own (VFP-e) ----
    void IniciaComando();
    QString FinalizaComando(const QByteArray& AResult);
    // A text handed over as a reply (integrator, event handlers), in the bytes the device would
    // have sent in the configured code page.
    QByteArray BytesDaResposta(const QString& texto) const;
    // Codes the log must not show in clear (the driver reports the activation code it sends).
    void OcultarNoLog(const QString& segredo);

private:
    friend class TExtratoSAT;
    QString executar(const QString& comando, const std::function<QByteArray()>& chamada);
    QString textoDaResposta(const QByteArray& bytes) const;
    QString mascarar(QString linha) const;
    void setAguardandoResposta(bool valor);
    void verificarInicializado() const;
    void decodificarVenda(int campo, bool teste);
    void decodificarCancelamento();
    void lerStatus();
    QString respostaDoEvento(const TVORaSATEvento& evento);
    QString respostaDoEvento(const TVORaSATEventoDados& evento, const QString& dados);
    void verificarExtrato(bool cancelamento);
    void ligarIntegrador(VIZUzOdezidivor* valor);

    TDFeMail* FMAIL = nullptr;
    VIZUzOdezidivor* FIntegrador = nullptr;
    TExtratoSAT* FExtrato = nullptr;
    TVORaSATModelo FModelo = TVORaSATModelo::satNenhum;
    QString FNomeDLL;
    TVORaSATConfig FConfig;
    TVORaSATConfigArquivos FConfigArquivos;
    TRede FRede;
    std::unique_ptr<TDFeSSL> FSSL;
    std::unique_ptr<cfe::TCFe> FCFe;
    std::unique_ptr<cfe::TCFeCanc> FCFeCanc;
    std::unique_ptr<TListaDona<cfe::TCFe>> FLoteCFe;
    std::unique_ptr<TListaDona<cfe::TCFeCanc>> FLoteCFeCanc;
    TVORaSATResposta FResposta;
    TVORaSATStatus FStatus;
    std::unique_ptr<TVORaSATClass> FSAT;

    bool FInicializado = false;
    bool FAguardandoResposta = false;
    int FnumeroSessao = 0;
    int FSessaoVerificacao = 0; // session being recovered, 0 = none
    int FErrosSessao = 0;
    QString FComando; // text of the command being run, for the log
    QString FRespostaComando;
    QString FPrefixoCFe = QStringLiteral("CFe");
    QStringList FSegredos; // codes seen during the current command, masked in the log
    int FProfundidade = 0; // commands running (a session consult runs inside another)
    QRandomGenerator FAleatorio;
};

} // namespace quorel::sat
