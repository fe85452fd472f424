#pragma once
// VFP-e payment messages, exchanged with the payment validator through the MF-e integrator:
// the payment request of a sale, the status of one card payment, the validator's status query
// and the fiscal answer to a payment. Each request writes itself as an Integrador document
// (component "VFP-e", a Construtor group with the validator access key, then the parameters);
// each reply reads its fields from anywhere in the reply text, missing ones as empty or zero.
#include "fiscal/sat/integrador.h"

#include <QString>

namespace quorel {

// Validator access key shipped as the default; with it the sale total travels in the
// validator's own decimal form ("10,5").
inline constexpr const char16_t* kChaveAcessoValidadorPadrao = u"7A1E90C4-D2B8-4F65-8E3B-19D0A6C47E52";

// ---- Requests --------------------------------------------------------------------------------

class TEnviarPagamento {
public:
    TEnviarPagamento() { Clear(); }
    void Clear();
    int Identificador = 0;
    QString ChaveAcessoValidador;
    QString ChaveRequisicao;
    QString Estabelecimento;
    QString SerialPOS;
    QString CNPJ;
    double IcmsBase = 0;
    double ValorTotalVenda = 0;
    // Not reset by Clear.
    bool HabilitarMultiplosPagamentos = false;
    bool HabilitarControleAntiFraude = false;
    QString CodigoMoeda;
    bool EmitirCupomNFCE = false;
    QString OrigemPagamento;

    // The request document, through the single-byte code page.
    QString AsXMLString() const;
    // Reads a flat request (fields as elements of their own). Throws quorel::Erro when the
    // identifier is not a whole number.
    void setAsXMLString(const QString& xml);
};

class TStatusPagamento {
public:
    TStatusPagamento() { Clear(); }
    void Clear();
    int Identificador = 0;
    QString ChaveAcessoValidador;
    QString CodigoAutorizacao;
    QString Bin;
    QString DonoCartao;
    QString DataExpiracao;
    QString InstituicaoFinanceira;
    int Parcelas = 0;
    QString CodigoPagamento;
    double ValorPagamento = 0;
    int IDFila = 0;
    QString Tipo;
    int UltimosQuatroDigitos = 0;
    QString AsXMLString() const;
};

class TVerificarStatusValidador {
public:
    TVerificarStatusValidador() { Clear(); }
    void Clear();
    int Identificador = 0;
    QString ChaveAcessoValidador;
    int IDFila = 0;
    QString CNPJ;
    QString AsXMLString() const;
};

class TRespostaFiscal {
public:
    TRespostaFiscal() { Clear(); }
    void Clear();
    int Identificador = 0;
    QString ChaveAcessoValidador;
    int IDFila = 0;
    QString ChaveAcesso;
    QString Nsu;
    QString NumerodeAprovacao;
    QString Bandeira;
    QString Adquirente;
    QString CNPJ;
    QString ImpressaoFiscal;
    QString NumeroDocumento;
    QString AsXMLString() const;
};

// ---- Replies ---------------------------------------------------------------------------------

class TRespostaVFPe {
public:
    virtual ~TRespostaVFPe() = default;
    TIntegradorResposta IntegradorResposta;
    const QString& XML() const { return FXML; }
    // Stores the raw reply and reads it.
    void setXML(const QString& valor)
    {
        FXML = valor;
        Ler();
    }

protected:
    virtual void Ler() = 0;
    QString FXML;
};

class TRespostaPagamento : public TRespostaVFPe {
public:
    void Clear();
    int IDPagamento = 0;
    QString Mensagem;
    QString StatusPagamento;
    QString Retorno;

protected:
    void Ler() override;
};

class TRespostaStatusPagamento : public TRespostaVFPe {
public:
    void Clear();
    QString Retorno;

protected:
    void Ler() override;
};

class TRespostaVerificarStatusValidador : public TRespostaVFPe {
public:
    void Clear();
    QString CodigoAutorizacao;
    QString Bin;
    QString DonoCartao;
    QString DataExpiracao;
    QString InstituicaoFinanceira;
    int Parcelas = 0;
    int UltimosQuatroDigitos = 0;
    QString CodigoPagamento;
    double ValorPagamento = 0;
    int IDFila = 0;
    QString Tipo;
    QString Retorno;

protected:
    void Ler() override;
};

class TRetornoRespostaFiscal : public TRespostaVFPe {
public:
    void Clear();
    QString IdRespostaFiscal;

protected:
    void Ler() override;
};

} // namespace quorel
