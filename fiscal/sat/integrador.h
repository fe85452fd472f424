#pragma once
// VIZUzOdezidivor: the client of the MF-e integrator, an outside program on the same computer
// reached only through two folders. The client writes a request file (an Integrador XML document
// naming a component, a method and its parameters) into the input folder, first under a ".tmp"
// name and then renamed to ".xml" so that the integrator never picks up a half-written file, and
// polls the output folder for the reply that carries its session number. Replies of other
// sessions are left in place; a request the integrator does not take within 5 s is withdrawn and
// written again; the wait is never shorter than 25 s.
//
// The clock and the pauses go through TComandoIntegrador::Agora and ::Dormir, so that tests can
// drive a whole wait (and play the integrator between two polls) without waiting for real.
//
// The folders default to Integrador/Input/ and Integrador/Output/ under the home folder.
#include "fiscal/core/componente.h"
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/vinculo.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace quorel {

class EIntegradorException : public Erro {
public:
    explicit EIntegradorException(QString mensagem)
        : Erro(std::move(mensagem))
    {
    }
};

class EComandoIntegradorException : public Erro {
public:
    explicit EComandoIntegradorException(QString mensagem)
        : Erro(std::move(mensagem))
    {
    }
};

class VIZUzOdezidivor;

// The fields every integrator reply carries.
class TIntegradorResposta {
public:
    int Identificador = 0;
    QString Codigo; // "EE" stands for an error reply
    QString Valor;
    void Clear()
    {
        Identificador = 0;
        Codigo.clear();
        Valor.clear();
    }
    void LerResposta(const QString& Resposta);
};

// Writers of the request document.
class TMetodo {
public:
    explicit TMetodo(TGerador& AGerador)
        : FGerador(AGerador)
    {
    }
    void GerarMetodo(int Identificador, const QString& Componente, const QString& Metodo);
    void FinalizarMetodo();
    bool FAdicionarParametros = true;

private:
    TGerador& FGerador;
};

class TParametro {
public:
    explicit TParametro(TGerador& AGerador)
        : FGerador(AGerador)
    {
    }
    void GerarParametro(const QString& NomeParametro, const ValorCampo& ConteudoParametro, TpcnTipoCampo Tipo,
                        bool ParseTextoXML = true);

private:
    TGerador& FGerador;
};

class TConstrutor {
public:
    explicit TConstrutor(TGerador& AGerador)
        : FGerador(AGerador)
    {
    }
    void GerarConstrutor(const QString& NomeParametro, const ValorCampo& ConteudoParametro, TpcnTipoCampo Tipo);

private:
    TGerador& FGerador;
};

// The file exchange itself.
class TComandoIntegrador {
public:
    explicit TComandoIntegrador(VIZUzOdezidivor& AOwner);

    const QString& PastaInput() const { return FPastaInput; }
    void setPastaInput(const QString& valor);
    const QString& PastaOutput() const { return FPastaOutput; }
    void setPastaOutput(const QString& valor);
    QString PastaBackup;
    int Timeout = 30; // seconds; never less than 25 in effect
    bool ErroTimeout = false;
    QString Erro;
    QString Resposta;
    TIntegradorResposta IntegradorResposta;

    // The clock and the pause (milliseconds); the real ones by default.
    std::function<QDateTime()> Agora;
    std::function<void(int ms)> Dormir;

    void Clear();
    // Writes the request, waits for the reply of the session; its result text (see the .cpp).
    QString EnviaComando(int numeroSessao, const QString& Nome, int TimeOutComando, const QString& Comando);

private:
    QString CriarXml(const QString& NomeArquivo, const QString& ConteudoXml);
    QString AguardaArqResposta(int numeroSessao);
    void BackupArquivo(const QString& NomeArquivo, const QString& ConteudoXml);
    QString PegaResposta(const QString& Resposta);
    QString lerArquivo(const QString& caminho);

    VIZUzOdezidivor& FOwner;
    QString FPastaInput, FPastaOutput;
};

class TEnviarPagamento;
class TRespostaPagamento;
class TStatusPagamento;
class TRespostaStatusPagamento;
class TVerificarStatusValidador;
class TRespostaVerificarStatusValidador;
class TRespostaFiscal;
class TRetornoRespostaFiscal;

class VIZUzOdezidivor : public TDFeIntegrador {
public:
    VIZUzOdezidivor();
    ~VIZUzOdezidivor() override;

    QString ArqLOG;
    TVORaGravarLog OnGravarLog;
    const QString& PastaInput() const { return FComando.PastaInput(); }
    void setPastaInput(const QString& valor) { FComando.setPastaInput(valor); }
    const QString& PastaOutput() const { return FComando.PastaOutput(); }
    void setPastaOutput(const QString& valor) { FComando.setPastaOutput(valor); }
    const QString& PastaBackup() const { return FComando.PastaBackup; }
    void setPastaBackup(const QString& valor) { FComando.PastaBackup = valor; }
    int Timeout() const { return FComando.Timeout; }
    void setTimeout(int valor) { FComando.Timeout = valor; }
    std::function<void(int& NumeroSessao)> OnGetNumeroSessao;
    bool ErroTimeout() const { return FComando.ErroTimeout; }
    TComandoIntegrador& ComandoIntegrador() { return FComando; }

    QString NomeComponente;
    QString NomeMetodo;
    QStringList FParametros;
    int NumeroSessao() const { return FNumeroSessao; }
    QString ErroResposta() const { return FComando.Erro; }
    QString UltimaResposta() const { return FComando.Resposta; }

    // TDFeIntegrador
    void Clear() override;
    void setNomeComponente(const QString& nome) override { NomeComponente = nome; }
    void SetNomeMetodo(const QString& ANomeMetodo, bool Homologacao) override;
    QStringList& Parametros() override { return FParametros; }
    QString Enviar(bool AdicionarNumeroSessao) override;
    const QStringList& Respostas() const override { return FRespostas; }

    int GerarNumeroSessao();
    QString ConsultarNumeroSessaoIntegrador(int ANumeroSessao);
    void DoLog(const QString& AString);

    // VFP-e payment messages; the caller owns the reply.
    std::unique_ptr<TRespostaPagamento> EnviarPagamento(TEnviarPagamento& Pagamento);
    std::unique_ptr<TRespostaStatusPagamento> EnviarStatusPagamento(TStatusPagamento& StatusPagamento);
    std::unique_ptr<TRespostaVerificarStatusValidador>
    VerificarStatusValidador(TVerificarStatusValidador& AVerificarStatusValidador);
    std::unique_ptr<TRetornoRespostaFiscal> RespostaFiscal(TRespostaFiscal& ARespostaFiscal);

    // One VFP-e exchange of a ready request: the raw reply, trimmed, through the code page.
    QString enviarVFPe(const QString& metodo, int sessao, const QString& xml);

    // Holders other than the fiscal components (the SAT component) hear here when it goes away.
    TAvisosLiberacao AvisosLiberacao;

private:
    QString GerarArquivo();

    TGerador FGerador;
    TComandoIntegrador FComando;
    QStringList FRespostas;
    int FNumeroSessao = 0;
};

// The text in the single-byte code page and back (what crosses the folders).
QString PassarPorAnsi(const QString& texto);

} // namespace quorel
