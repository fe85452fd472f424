#pragma once
// The taxpayer-registry consult at the tax authority (web service CadConsultaCadastro4) as the
// people register uses it: TdmNFe.ConsultaIE asks the registry for a CPF or CNPJ of a state and,
// when it answers, writes the state registration and the tax regime into the person being edited.
//
// The consult itself sits behind TConsultaCadastro, so the NF-e services can hand in theirs and
// tests a fake. TConsultaCadastroWS is a plain client of the web service over the HTTPS facade
// (client certificate, the server checked against the configured authorities).
//
// With no consult registered (definirConsultaCadastro: the NF-e set-up's certificate and service
// address) nothing is asked. Tests judge the client against the tax-authority simulator
// (--taxpayer).
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace quorel {

class TDFeSSL;
class TDados;

namespace issuing {

// One taxpayer of the answer (infCad).
struct TInfCad {
    QString IE, CNPJ, CPF, UF, xNome, xFant, xRegApur, CNAE;
    int cSit = 0;
};

// The answer (retConsCad/infCons).
struct TRetConsCad {
    int cStat = 0;
    QString xMotivo, UF, verAplic;
    QList<TInfCad> InfCad;
};

class TConsultaCadastro {
public:
    virtual ~TConsultaCadastro() = default;
    // Asks for the taxpayer with this CNPJ or CPF (one of them filled) in state UF. Throws when
    // there is no answer (communication, signature or schema errors).
    virtual TRetConsCad Consultar(const QString& UF, const QString& CNPJ, const QString& CPF) = 0;
};

// The consult configured for this installation: the fiscal set-up registers how it builds one
// (certificate, environment, service address). Until it does, nullptr: no consult is made.
using FabricaConsultaCadastro = std::function<std::unique_ptr<TConsultaCadastro>(TDados&)>;
void definirConsultaCadastro(FabricaConsultaCadastro fabrica);
std::unique_ptr<TConsultaCadastro> consultaCadastroConfigurada(TDados& dados);

// TdmNFe.ConsultaIE: nothing when the document or the state is blank. Otherwise the registry is
// asked (a document shorter than 12 characters as a CPF); when it answers with a taxpayer and
// the shared people query is being inserted or edited, that row gets REGIME_TRIBUTARIO
// ("NORMAL" when the first entry's xRegApur is exactly "NORMAL", else "SIMPLES") and IE (the
// entry's registration, digits only). Returns the answer's reason text. Every error is
// swallowed: the row is left as it was and the text stays what it was before the error.
QString ConsultaIE(TDados& dados, TConsultaCadastro* servico, const QString& documento, const QString& uf);
// The same with the installation's consult.
QString ConsultaIE(TDados& dados, const QString& documento, const QString& uf);

// The web-service client.
class TConsultaCadastroWS : public TConsultaCadastro {
public:
    // `url`: the CadConsultaCadastro4 address of the state; `ssl` carries the certificate and the
    // authorities the server is checked against.
    TConsultaCadastroWS(TDFeSSL& ssl, QString url);
    TRetConsCad Consultar(const QString& UF, const QString& CNPJ, const QString& CPF) override;

    // The SOAP 1.2 envelope of a consult.
    static QByteArray montarEnvelope(const QString& UF, const QString& CNPJ, const QString& CPF);
    // The answer of an envelope (or a bare retConsCad). Throws Erro when it holds none.
    static TRetConsCad lerResposta(const QByteArray& xml);

private:
    TDFeSSL& m_ssl;
    QString m_url;
};

} // namespace issuing
} // namespace quorel
