// bibliotecas: quorel_fiscal_nfe
// The NF-e readers on any text: the document reader (items, taxes, protocol), the event and
// authorisation reply readers, the distribution reply with its compressed documents, the voiding
// record and answer, and the web services' extraction of a reply body from a SOAP envelope. A
// malformed document may raise quorel::Erro; nothing may crash or loop.
#include "base/errors.h"
#include "fiscal/nfe/messages/distdfe.h"
#include "fiscal/nfe/messages/evento.h"
#include "fiscal/nfe/messages/inutilizacao.h"
#include "fiscal/nfe/document/nfer.h"
#include "fiscal/nfe/messages/servicos.h"
#include "fiscal/nfe/messages/servicos_autorizacao.h"
#include "fiscal/nfe/webservices/ws_comum.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        quorel::TNFe nfe;
        quorel::TNFeR r(nfe);
        r.Leitor.Arquivo = texto;
        r.LerXml();
    } catch (const quorel::Erro&) {
    }
    try {
        quorel::TRetDistDFeInt d(QStringLiteral("NFe"));
        d.Leitor.Arquivo = texto;
        d.LerXml();
    } catch (const quorel::Erro&) {
    }
    quorel::TEventoNFe lote;
    lote.LerXMLFromString(texto);
    quorel::TRetConsSitNFe sit;
    sit.Leitor.Arquivo = texto;
    sit.LerXml();
    quorel::TRetConsReciDFe rec(QStringLiteral("NFe"));
    rec.Leitor.Arquivo = texto;
    rec.LerXML();
    quorel::TRetConsCad cad;
    cad.Leitor.Arquivo = texto;
    cad.LerXML();
    quorel::TinutNFe inut;
    inut.LerXMLFromString(texto);
    QString corpo;
    quorel::ws_detalhe::conteudoElemento(texto, u"nfeResultMsg", corpo);
    quorel::ws_detalhe::motivoSoapFault(texto);
    return 0;
}
