#pragma once
// The drivers of a SAT device reached through its manufacturer's shared library, loaded at run
// time from the path in the component's NomeDLL. Every manufacturer's library exports the same
// sixteen functions (the last, ConsultarUltimaSessaoFiscal, optional), each taking the session
// number and C strings and returning the device's reply as a C string owned by the library.
//
// The settings name one of two models, one per calling convention of the exports. This platform
// has a single C calling convention, so both models are the same driver under two names; both
// stay so that stored terminal settings keep working.
#include "fiscal/sat/sat_driver.h"

namespace quorel::sat {

class TVORaSATDinamico : public TVORaSATClass {
public:
    ~TVORaSATDinamico() override;

    // Binds the fifteen required exports (the first one missing stops the start), then the
    // optional one, whose absence is only told when ConsultarUltimaSessaoFiscal is called.
    void LoadDLLFunctions() override;
    void UnLoadDLLFunctions() override;

    QByteArray AssociarAssinatura(const QString& CNPJvalue, const QString& assinaturaCNPJs) override;
    QByteArray AtivarSAT(int subComando, const QString& CNPJ, int cUF) override;
    QByteArray AtualizarSoftwareSAT() override;
    QByteArray BloquearSAT() override;
    QByteArray CancelarUltimaVenda(const QString& chave, const QString& dadosCancelamento) override;
    QByteArray ComunicarCertificadoICPBRASIL(const QString& certificado) override;
    QByteArray ConfigurarInterfaceDeRede(const QString& dadosConfiguracao) override;
    QByteArray ConsultarNumeroSessao(int cNumeroDeSessao) override;
    QByteArray ConsultarSAT() override;
    QByteArray ConsultarStatusOperacional() override;
    QByteArray DesbloquearSAT() override;
    QByteArray EnviarDadosVenda(const QString& dadosVenda) override;
    QByteArray ExtrairLogs() override;
    QByteArray TesteFimAFim(const QString& dadosVenda) override;
    QByteArray TrocarCodigoDeAtivacao(const QString& codigoDeAtivacaoOuEmergencia, int opcao,
                                      const QString& novoCodigo) override;
    QByteArray ConsultarUltimaSessaoFiscal() override;

protected:
    TVORaSATDinamico(TVORaSAT& AOwner, const QString& AModeloStr)
        : TVORaSATClass(AOwner, AModeloStr)
    {
    }

private:
    void limparEntradas();
    QByteArray comCodigo(void* entrada); // exports taking (session, activation code)

    void* xSAT_AssociarAssinatura = nullptr;
    void* xSAT_AtivarSAT = nullptr;
    void* xSAT_AtualizarSoftwareSAT = nullptr;
    void* xSAT_BloquearSAT = nullptr;
    void* xSAT_CancelarUltimaVenda = nullptr;
    void* xSAT_ComunicarCertificadoICPBRASIL = nullptr;
    void* xSAT_ConfigurarInterfaceDeRede = nullptr;
    void* xSAT_ConsultarNumeroSessao = nullptr;
    void* xSAT_ConsultarSAT = nullptr;
    void* xSAT_ConsultarStatusOperacional = nullptr;
    void* xSAT_DesbloquearSAT = nullptr;
    void* xSAT_EnviarDadosVenda = nullptr;
    void* xSAT_ExtrairLogs = nullptr;
    void* xSAT_TesteFimAFim = nullptr;
    void* xSAT_TrocarCodigoDeAtivacao = nullptr;
    void* xSAT_ConsultarUltimaSessaoFiscal = nullptr;
};

class TVORaSATDinamico_cdecl final : public TVORaSATDinamico {
public:
    explicit TVORaSATDinamico_cdecl(TVORaSAT& AOwner)
        : TVORaSATDinamico(AOwner, QStringLiteral("Emulador_SAT_Dinamico_cdecl"))
    {
    }
};

class TVORaSATDinamico_stdcall final : public TVORaSATDinamico {
public:
    explicit TVORaSATDinamico_stdcall(TVORaSAT& AOwner)
        : TVORaSATDinamico(AOwner, QStringLiteral("Emulador_SAT_Dinamico"))
    {
    }
};

} // namespace quorel::sat
