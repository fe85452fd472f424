/*
 * Looks a CPF or CNPJ up in the taxpayer registry and copies the first entry's tax regime and
 * registration into the people row being edited. The short ConsultaIE builds a consult from the
 * registered factory, lends it to the long one and releases it on return. The web-service client
 * writes a SOAP envelope, sends it through the SSL facade and walks the answer with a stream
 * reader. Its failures travel as exceptions up to ConsultaIE, which swallows them, so the caller
 * sees just a reason text, possibly empty.
 */
#include "issuing/consultacadastro.h"

#include "app/data/dados.h"
#include "app/data/rotinas.h"
#include "base/errors.h"
#include "db/dataset.h"
#include "fiscal/core/signing/dfessl.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace quorel::issuing {

namespace {

// A function-local static is built on first use, so a unit may register its factory during static
// initialisation, whatever the order of the units.
FabricaConsultaCadastro& fabricaGuardada()
{
    static FabricaConsultaCadastro f;
    return f;
}

// Serves twice: as the namespace of nfeDadosMsg and as the stem of the SOAP action in Consultar,
// so both change together.
const char* const kNsWsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/CadConsultaCadastro4";

} // namespace

void definirConsultaCadastro(FabricaConsultaCadastro fabrica)
{
    fabricaGuardada() = std::move(fabrica);
}

// The factory runs again on each call and the caller owns the result. What the factory throws
// passes through.
std::unique_ptr<TConsultaCadastro> consultaCadastroConfigurada(TDados& dados)
{
    return fabricaGuardada() ? fabricaGuardada()(dados) : nullptr;
}

QString ConsultaIE(TDados& dados, TConsultaCadastro* servico, const QString& documento, const QString& uf)
{
    QString motivo;
    const QString doc = documento.trimmed();
    if (doc.isEmpty() || uf.trimmed().isEmpty() || !servico)
        return motivo;
    try {
        // The length is taken with any punctuation still in place, so the test counts on bare
        // digits: 11 go out as a CPF, 14 as a CNPJ.
        const bool cpf = doc.size() < 12;
        const TRetConsCad r = servico->Consultar(uf.trimmed().toUpper(), cpf ? QString() : doc, cpf ? doc : QString());
        // Caught below while motivo is still empty: an answer without an entry changes no field
        // and returns an empty text.
        if (r.InfCad.isEmpty())
            throw Erro(r.xMotivo);
        Dataset& p = dados.qry(QStringLiteral("qryPessoas"));
        // Outside insert or edit the row is left alone, but the reason is still returned.
        if (p.editando()) {
            const TInfCad& e = r.InfCad.first();
            p.definir(QStringLiteral("REGIME_TRIBUTARIO"),
                      e.xRegApur == QLatin1String("NORMAL") ? QStringLiteral("NORMAL") : QStringLiteral("SIMPLES"));
            // Digits only, at most 20: "123.456-7" is stored as "1234567", and a registration
            // without digits as an empty text.
            p.definir(QStringLiteral("IE"), rotinas::SomenteNumero(e.IE).left(20));
        }
        motivo = r.xMotivo;
    } catch (const std::exception&) {
        // The registry is a convenience: the person is saved with what was typed.
    }
    return motivo;
}

QString ConsultaIE(TDados& dados, const QString& documento, const QString& uf)
{
    std::unique_ptr<TConsultaCadastro> servico;
    // Building the consult can fail too; it ends as quietly as a failed consult.
    try {
        servico = consultaCadastroConfigurada(dados);
    } catch (const std::exception&) {
        return {};
    }
    return ConsultaIE(dados, servico.get(), documento, uf);
}

// The facade is held by reference and must outlive this client.
TConsultaCadastroWS::TConsultaCadastroWS(TDFeSSL& ssl, QString url)
    : m_ssl(ssl)
    , m_url(std::move(url))
{
}

QByteArray TConsultaCadastroWS::montarEnvelope(const QString& UF, const QString& CNPJ, const QString& CPF)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument();
    // Declared before any element is open, the prefix is written on the next one, Envelope, and
    // Body reuses it.
    w.writeNamespace(QStringLiteral("http://www.w3.org/2003/05/soap-envelope"), QStringLiteral("soap12"));
    w.writeStartElement(QStringLiteral("http://www.w3.org/2003/05/soap-envelope"), QStringLiteral("Envelope"));
    w.writeStartElement(QStringLiteral("http://www.w3.org/2003/05/soap-envelope"), QStringLiteral("Body"));
    w.writeStartElement(QStringLiteral("nfeDadosMsg"));
    // Written into the element just opened, so it covers nfeDadosMsg itself; ConsCad then replaces
    // it for its own subtree.
    w.writeDefaultNamespace(QLatin1String(kNsWsdl));
    w.writeStartElement(QStringLiteral("ConsCad"));
    w.writeDefaultNamespace(QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
    w.writeAttribute(QStringLiteral("versao"), QStringLiteral("2.00"));
    w.writeStartElement(QStringLiteral("infCons"));
    w.writeTextElement(QStringLiteral("xServ"), QStringLiteral("CONS-CAD"));
    w.writeTextElement(QStringLiteral("UF"), UF);
    // A filled CNPJ wins over a CPF. Punctuation goes here: "12.345.678/0001-95" is sent as
    // "12345678000195".
    if (!CNPJ.isEmpty())
        w.writeTextElement(QStringLiteral("CNPJ"), rotinas::SomenteNumero(CNPJ));
    else
        w.writeTextElement(QStringLiteral("CPF"), rotinas::SomenteNumero(CPF));
    // Closes every element still open, from infCons out to Envelope.
    w.writeEndDocument();
    return xml;
}

TRetConsCad TConsultaCadastroWS::lerResposta(const QByteArray& xml)
{
    QXmlStreamReader r(xml);
    TRetConsCad ret;
    bool achou = false;
    // Points at the entry being filled, the last of the list. An append may move the list, so it
    // is taken anew after each one; null means that fields belong to the answer itself.
    TInfCad* cad = nullptr;
    bool emEndereco = false;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        // A DOCTYPE can declare entities, so reading stops there.
        if (t == QXmlStreamReader::DTD)
            throw Erro(QStringLiteral("Resposta recusada: declaração DOCTYPE não é aceita."));
        if (t == QXmlStreamReader::EndElement) {
            if (r.name() == QLatin1String("infCad"))
                cad = nullptr;
            else if (r.name() == QLatin1String("ender"))
                emEndereco = false;
            continue;
        }
        if (t != QXmlStreamReader::StartElement)
            continue;
        // Local name without prefix: an enveloped and a bare retConsCad read alike.
        const QStringView nome = r.name();
        if (nome == QLatin1String("retConsCad")) {
            achou = true;
            continue;
        }
        if (!achou)
            continue;
        if (nome == QLatin1String("infCad")) {
            ret.InfCad.append(TInfCad {});
            cad = &ret.InfCad.last();
            continue;
        }
        if (nome == QLatin1String("ender")) {
            emEndereco = true;
            continue;
        }
        // A mere container: it is stepped into, since reading its text below would skip all the
        // fields inside it.
        if (nome == QLatin1String("infCons"))
            continue;
        // Address fields are not kept. Each is skipped through its own end tag, so the end of
        // ender still reaches the loop and clears the flag.
        if (emEndereco) {
            r.skipCurrentElement();
            continue;
        }
        const QString v = r.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        if (cad) {
            if (nome == QLatin1String("IE"))
                cad->IE = v;
            else if (nome == QLatin1String("CNPJ"))
                cad->CNPJ = v;
            else if (nome == QLatin1String("CPF"))
                cad->CPF = v;
            else if (nome == QLatin1String("UF"))
                cad->UF = v;
            else if (nome == QLatin1String("cSit"))
                cad->cSit = v.toInt();
            else if (nome == QLatin1String("xNome"))
                cad->xNome = v;
            else if (nome == QLatin1String("xFant"))
                cad->xFant = v;
            else if (nome == QLatin1String("xRegApur"))
                cad->xRegApur = v;
            else if (nome == QLatin1String("CNAE"))
                cad->CNAE = v;
        } else {
            if (nome == QLatin1String("cStat"))
                ret.cStat = v.toInt();
            else if (nome == QLatin1String("xMotivo"))
                ret.xMotivo = v;
            else if (nome == QLatin1String("UF"))
                ret.UF = v;
            else if (nome == QLatin1String("verAplic"))
                ret.verAplic = v;
        }
    }
    // A text that merely ends early is let through, and is then judged by what had been read by
    // that point.
    if (r.hasError() && r.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        throw Erro(QStringLiteral("Resposta inválida da consulta cadastro: %1").arg(r.errorString()));
    // A missing or non-numeric cStat is 0 and counts as no answer.
    if (!achou || ret.cStat == 0)
        throw Erro(QStringLiteral("A resposta não traz o retorno da consulta cadastro."));
    return ret;
}

TRetConsCad TConsultaCadastroWS::Consultar(const QString& UF, const QString& CNPJ, const QString& CPF)
{
    const QString resposta = m_ssl.Enviar(QString::fromUtf8(montarEnvelope(UF, CNPJ, CPF)), m_url,
                                          QString::fromLatin1(kNsWsdl) + QStringLiteral("/consultaCadastro"));
    return lerResposta(resposta.toUtf8());
}

} // namespace quorel::issuing
