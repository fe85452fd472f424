/*
 * Gives tests a note owner set up for the simulator and carries signed notes to it. A test starts
 * the simulator with opcoesSimulador(), signs through the owner's SSL object, hands the signed
 * text to autorizarNoSimulador() and reads the verdict with cStatProtocolo(). The owner's CSC and
 * the simulator's --csc option are built from the same constants, so both sides agree on it.
 */
#include "dono_simulador.h"

#include "apoio_leitura.h"

using namespace Qt::StringLiterals;

namespace quorel::teste {

namespace {
const QString kIdCSC = u"1"_s;
const QString kCSC = u"A1B2C3D4E5F60718293A4B5C6D7E8F901234"_s;

} // namespace

const QString kEmitenteSimulador = u"11222333000181"_s;

// Rebuilding the value from date and time drops the milliseconds and the UTC mark, leaving plain
// wall-clock figures: 02:30:15.480 UTC on 2 March gives 23:30:15 on 1 March.
QDateTime relogioSP()
{
    const QDateTime utc = QDateTime::currentDateTimeUtc().addSecs(-3 * 3600);
    return QDateTime(utc.date(), QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
}

QDateTime agoraSP() { return relogioSP().addSecs(-60); }

DonoSimulador::DonoSimulador(const QString& pfx, const QString& ca, int modelo)
    : m_modelo(modelo)
{
    m_ssl.setSSLCryptLib(cryOpenSSL);
    m_ssl.setSSLXmlSignLib(xsLibXml2);
    m_ssl.setSSLHttpLib(httpOpenSSL);
    m_ssl.setArquivoPFX(pfx);
    m_ssl.setSenha(SimuladorSefaz::senha().toUtf8());
    m_ssl.ArquivoCertificadosCA = ca;
}

TTokenCSC DonoSimulador::TokenCSC() const { return {kIdCSC, kCSC}; }

QString DonoSimulador::URLQRCode(int, TpcnTipoAmbiente, TpcnVersaoQrCode)
{
    return u"https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"_s;
}

QString DonoSimulador::URLConsultaNFCe(int, TpcnTipoAmbiente, TpcnVersaoQrCode)
{
    return u"https://www.homologacao.nfce.fazenda.sp.gov.br/consulta"_s;
}

QString DonoSimulador::ArquivoSchemaNFe(double, int, int) { return caminhoFixture(u"schemas/nfe/nfe_v4.00.xsd"_s); }

QStringList opcoesSimulador(const QStringList& extras)
{
    return QStringList {u"--csc"_s, kEmitenteSimulador + u':' + kIdCSC + u':' + kCSC} + extras;
}

QString autorizarNoSimulador(const SimuladorSefaz& sim, TDFeSSL& ssl, const QString& xmlAssinado)
{
    QString doc = xmlAssinado;
    // An XML declaration may stand only at the start of a document, so it goes before the note is
    // nested in the envelope. The rest is left untouched, because the signature covers it.
    if (doc.startsWith(u"<?xml"))
        doc.remove(0, doc.indexOf(u"?>") + 2);
    const QString lote = u"<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>1</idLote>"
                         u"<indSinc>1</indSinc>"_s
        + doc + u"</enviNFe>"_s;
    const QString envelope = u"<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
                             u"<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\">"_s
        + lote + u"</nfeDadosMsg></soap12:Body></soap12:Envelope>"_s;
    return ssl.Enviar(envelope, sim.url(u"/ws/NFeAutorizacao4"_s), {});
}

int cStatProtocolo(const QString& resposta)
{
    const QString prot = trecho(resposta, u"<infProt"_s, u"</infProt>"_s);
    const QString cStat = trecho(prot, u"<cStat>"_s, u"</cStat>"_s);
    // The cut takes off the 7 characters of the opening tag and the 8 of the closing one:
    // "<cStat>100</cStat>" has 18, so mid(7, 3) gives 100. An empty piece gives 0.
    return cStat.mid(7, cStat.size() - 15).toInt();
}

} // namespace quorel::teste
