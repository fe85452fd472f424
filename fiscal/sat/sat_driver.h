#pragma once
// TVORaSATClass: the contract every SAT driver fills, and the driver used when no model is
// chosen (its commands say they are not implemented). A driver is created, started and stopped
// only by its TVORaSAT, whose settings (library name, activation code, session number) it reads.
//
// Commands take the component's text arguments and give back the reply as the bytes the device
// sent; the component decodes them by its configured code page.
#include <QByteArray>
#include <QString>

namespace quorel::sat {

class TVORaSAT;

// The bytes of an XML text as it travels to a device or a file: UTF-8 when its first 50
// characters declare UTF-8, the single-byte code page otherwise.
QByteArray bytesDoXml(const QString& texto);

class TVORaSATClass {
public:
    explicit TVORaSATClass(TVORaSAT& AOwner, QString AModeloStr = QStringLiteral("Não Definido"));
    virtual ~TVORaSATClass();
    TVORaSATClass(const TVORaSATClass&) = delete;
    TVORaSATClass& operator=(const TVORaSATClass&) = delete;

    const QString& ModeloStr() const { return FModeloStr; }
    virtual QString GetModeloStr() { return FModeloStr; }

    virtual void LoadDLLFunctions();
    // Frees the library when one is loaded.
    virtual void UnLoadDLLFunctions();
    // Binds one export of the library named by the owner's NomeDLL (nothing when already bound).
    // A path to a file that does not exist: "Arquivo não encontrado: " + name; a library that
    // cannot be loaded or lacks the export: "Erro ao carregar a função: ... na Biblioteca: ...".
    void FunctionDetectLibSAT(const char* nomeExport, void*& entrada);
    virtual void Inicializar() { LoadDLLFunctions(); }
    virtual void DesInicializar() { UnLoadDLLFunctions(); }

    virtual QByteArray AssociarAssinatura(const QString& CNPJvalue, const QString& assinaturaCNPJs);
    virtual QByteArray AtivarSAT(int subComando, const QString& CNPJ, int cUF);
    virtual QByteArray AtualizarSoftwareSAT();
    virtual QByteArray BloquearSAT();
    virtual QByteArray CancelarUltimaVenda(const QString& chave, const QString& dadosCancelamento);
    virtual QByteArray ComunicarCertificadoICPBRASIL(const QString& certificado);
    virtual QByteArray ConfigurarInterfaceDeRede(const QString& dadosConfiguracao);
    virtual QByteArray ConsultarNumeroSessao(int cNumeroDeSessao);
    virtual QByteArray ConsultarSAT();
    virtual QByteArray ConsultarStatusOperacional();
    virtual QByteArray DesbloquearSAT();
    virtual QByteArray EnviarDadosVenda(const QString& dadosVenda);
    virtual QByteArray ExtrairLogs();
    virtual QByteArray TesteFimAFim(const QString& dadosVenda);
    virtual QByteArray TrocarCodigoDeAtivacao(const QString& codigoDeAtivacaoOuEmergencia, int opcao,
                                              const QString& novoCodigo);
    virtual QByteArray ConsultarUltimaSessaoFiscal();

protected:
    QString GetNomeDLL() const;
    // Asked from the owner's event at every use; the owner keeps it out of the log.
    QString GetcodigoDeAtivacao();
    int GetnumeroSessao() const;
    [[noreturn]] void ErroNaoImplementado(const QString& operacao) const;
    // Closes the library (used by the destructors, where virtual calls no longer reach a driver).
    void liberarBiblioteca();

    TVORaSAT& FOwner;

private:
    QString FModeloStr;
    void* FBiblioteca = nullptr;
    QString FNomeCarregado;
};

} // namespace quorel::sat
