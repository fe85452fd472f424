#pragma once
// TVORaSATMFe_integrador_XML: the SAT driver of an MF-e. No library is loaded: every command
// becomes a method call of the MF-e integrator (component "MF-e"), carried by the integrator
// client over its folders, and the reply text comes back to the SAT component like a device
// reply. The same driver carries the four payment-validator (VFP-e) messages inside a SAT
// command cycle.
//
// While the driver lives, the client's session number is the SAT component's and the client's
// log lines go to the SAT component's log; the client's own handlers come back when the driver
// goes or the component links another client.
#include "fiscal/sat/sat_driver.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace quorel {
class VIZUzOdezidivor;
class TEnviarPagamento;
class TRespostaPagamento;
class TStatusPagamento;
class TRespostaStatusPagamento;
class TVerificarStatusValidador;
class TRespostaVerificarStatusValidador;
class TRespostaFiscal;
class TRetornoRespostaFiscal;
} // namespace quorel

namespace quorel::sat {

class TVORaSATMFe_integrador_XML final : public TVORaSATClass {
public:
    // Raises "Componente VORaIntegrador não atribuido a VORaSAT" without the owner's client.
    explicit TVORaSATMFe_integrador_XML(TVORaSAT& AOwner);
    ~TVORaSATMFe_integrador_XML() override;

    void LoadDLLFunctions() override { }
    void UnLoadDLLFunctions() override { }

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

    // VFP-e messages, each in a SAT command cycle; the caller owns the reply.
    std::unique_ptr<TRespostaPagamento> EnviarPagamento(TEnviarPagamento& Pagamento);
    std::unique_ptr<TRespostaStatusPagamento> EnviarStatusPagamento(TStatusPagamento& StatusPagamento);
    std::unique_ptr<TRespostaVerificarStatusValidador>
    VerificarStatusValidador(TVerificarStatusValidador& AVerificarStatusValidador);
    std::unique_ptr<TRetornoRespostaFiscal> RespostaFiscal(TRespostaFiscal& ARespostaFiscal);

    // The SAT component's link changed: hands the old client its handlers back (unless it is
    // going away) and takes over the new one.
    void TrocarIntegrador(VIZUzOdezidivor* novo, bool anteriorLiberado);

    // One line, single blanks, no blank between tags.
    static QString AjustaComando(QString texto);

private:
    QByteArray executar(const QString& metodo, const QStringList& parametros);
    void assumir(VIZUzOdezidivor* cliente);
    void devolver();
    template <typename Resposta, typename Pedido>
    std::unique_ptr<Resposta> mensagemVFPe(const QString& nome, Pedido& pedido,
                                           std::unique_ptr<Resposta> (VIZUzOdezidivor::*operacao)(Pedido&));

    VIZUzOdezidivor* FIntegrador = nullptr;
    std::function<void(int&)> FOldOnGetNumeroSessao;
    std::function<void(const QString&, bool&)> FOldOnGravarLog;
};

} // namespace quorel::sat
