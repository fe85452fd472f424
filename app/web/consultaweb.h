#pragma once
// The web lookups of the registers: the company registry (CNPJ), shared by the first-run wizard,
// the company register and the people and carrier registers, and the postal code (CEP), shared by
// the people and carrier registers and the quick customer registration. Each service is an
// address of the installation ([Servicos] in Banco.ini); no key or address lives in the code.
#include <QByteArray>
#include <QList>
#include <QString>

class QUrl;

namespace quorel {

// [Servicos] <chave> of Banco.ini in the installation folder; empty when absent.
QString enderecoServico(const QString& chave);

// One HTTP GET, waited for without taking user input. `status` 0 and `erro` set when no answer
// came (refused, timed out).
struct RespostaHttp {
    int status = 0;
    QByteArray corpo;
    QString erro;
};
RespostaHttp obterHttp(const QUrl& url, int tempoLimiteMs);

// What the company-registry service answers for a CNPJ. Every text is empty after a failure.
struct TPessoaCNPJ {
    QString razao, fantasia, logradouro, numero, bairro, municipio, uf, cep, email, complemento, Telefone, Cnae;
    void Clear() { *this = TPessoaCNPJ(); }
    bool vazio() const { return razao.isEmpty() && fantasia.isEmpty() && municipio.isEmpty(); }
};

// The company-registry lookup: HTTP GET <endereço>/v1/cnpj/<cnpj>, a JSON object in return.
// The address is the installation's ([Servicos] CNPJ= in Banco.ini); with none configured, or
// when the service cannot be reached or answers anything but the expected object, the record
// comes back empty and nothing is shown.
class ConsultaCNPJWeb {
public:
    explicit ConsultaCNPJWeb(QString endereco = enderecoConfigurado(), int tempoLimiteMs = 15000);
    // [Servicos] CNPJ of Banco.ini in the installation folder; empty when absent.
    static QString enderecoConfigurado();
    bool configurado() const { return !m_endereco.trimmed().isEmpty(); }
    const QString& endereco() const { return m_endereco; }

    TPessoaCNPJ BuscaCNPJ(const QString& cnpj);
    // The record of one answer body; empty when a member is missing or the body is not the
    // expected object (all or nothing).
    static TPessoaCNPJ lerResposta(const QByteArray& corpo);

private:
    QString m_endereco;
    int m_tempoLimite;
};

// One address the postal-code service knows for a CEP.
struct TEnderecoCEP {
    QString CEP, Tipo_Logradouro, Logradouro, Complemento, Bairro, Municipio, UF, IBGE_Municipio;
};

// The postal-code lookup: HTTP GET <endereço>/cep/<8 digits>. The answer is a JSON object, or a
// list of them, with "cep", "tipo_logradouro", "logradouro", "complemento", "bairro", "cidade"
// (or "localidade"), "uf" and "ibge"; {"erro": true}, an empty list or HTTP 404 mean no address.
// Unlike the registry lookup it tells its failures: they are shown to the user as they are.
class ConsultaCEPWeb {
public:
    explicit ConsultaCEPWeb(QString endereco = enderecoConfigurado(), int tempoLimiteMs = 15000);
    // [Servicos] CEP of Banco.ini; empty when absent.
    static QString enderecoConfigurado();
    bool configurado() const { return !m_endereco.trimmed().isEmpty(); }

    // The addresses of a CEP (typed with or without its mask); empty when none is known.
    // Throws Erro when the CEP is not eight digits, no service is configured, or the service
    // cannot be reached or answers something else.
    QList<TEnderecoCEP> BuscarPorCEP(const QString& cep);
    // The addresses of one answer body; throws Erro when it is not the expected JSON.
    static QList<TEnderecoCEP> lerResposta(const QByteArray& corpo);

private:
    QString m_endereco;
    int m_tempoLimite;
};

} // namespace quorel
