// The NF-e component's side of the DANFE printer link, the printouts it hands to the printer,
// and its e-mail operations.
#include "fiscal/nfe/componente_nfe.h"

#include "fiscal/core/xml/validadorutil.h"
#include "fiscal/nfe/messages/evento.h"

#include <QBuffer>

namespace quorel {

// The printer's own setter links back through here. FDANFE already holds the new value by then, so
// the equality test ends the exchange; assigning it after the calls could leave the two setters
// calling each other.
void TVORaNFe::SetDANFE(TDANFeLigado* Value)
{
    if (Value == FDANFE)
        return;
    TDANFeLigado* antigo = FDANFE;
    FDANFE = Value;
    // The old printer is released only while it still points here; one already linked to another
    // component keeps that link.
    if (antigo && antigo->VORaNFe() == this)
        antigo->SetVORaNFe(nullptr);
    if (Value)
        Value->SetVORaNFe(this);
}

namespace {
// Turns a missing link into an exception before any print call, so the callers need no null test.
TDANFeLigado& danfeLigado(TDANFeLigado* d)
{
    if (!d)
        throw EVORaNFeException(QStringLiteral("Componente DANFE não associado."));
    return *d;
}
} // namespace

void TVORaNFe::ImprimirEvento()
{
    danfeLigado(FDANFE).ImprimirEVENTO();
}

void TVORaNFe::ImprimirEventoPDF()
{
    danfeLigado(FDANFE).ImprimirEVENTOPDF();
}

void TVORaNFe::ImprimirInutilizacao()
{
    danfeLigado(FDANFE).ImprimirINUTILIZACAO();
}

void TVORaNFe::ImprimirInutilizacaoPDF()
{
    danfeLigado(FDANFE).ImprimirINUTILIZACAOPDF();
}

void TVORaNFe::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList* sMensagem,
                           const QStringList* sCC, const QStringList* Anexos, const QByteArray* StreamNFe,
                           const QString& NomeArq, const QStringList* sReplyTo, const QStringList* sBCC)
{
    SetStatus(TStatusVORaNFe::stNFeEmail);
    try {
        // Qualified so that the base class does the sending; an unqualified call would re-enter
        // this method.
        RAVOrIVi::EnviarEmail(sPara, sAssunto, sMensagem, sCC, Anexos, StreamNFe, NomeArq, sReplyTo, sBCC);
    } catch (...) {
        SetStatus(TStatusVORaNFe::stIdle);
        throw;
    }
    SetStatus(TStatusVORaNFe::stIdle);
}

bool TVORaNFe::GravarStream(QIODevice& AStream)
{
    // XML already generated is written as it stands; only an empty text triggers GerarXML, so
    // later changes to the events do not show by themselves.
    if (FEventoNFe->Gerador.ArquivoFormatoXML.isEmpty())
        FEventoNFe->GerarXML();
    EsvaziarStream(AStream);
    AStream.write(FEventoNFe->Gerador.ArquivoFormatoXML.toUtf8());
    return true;
}

void TVORaNFe::EnviarEmailEvento(const QString& sPara, const QString& sAssunto, const QStringList* sMensagem,
                                 const QStringList* sCC, const QStringList* Anexos, const QStringList* sReplyTo)
{
    // A copy, so the PDF names added below never reach the caller's list.
    QStringList anexos = Anexos ? *Anexos : QStringList();
    QBuffer xml;
    xml.open(QIODevice::ReadWrite);
    // The file is named as the registered event: send that document when the event has one
    // (after its send, or loaded from its file); the unsigned lote request is only the fallback.
    const TInfEventoCollectionItem* primeiro = FEventoNFe->Evento.isEmpty() ? nullptr : &FEventoNFe->Evento[0];
    if (primeiro && !primeiro->RetInfEvento.XML.isEmpty())
        xml.write(primeiro->RetInfEvento.XML);
    else if (primeiro && primeiro->XML.contains(QLatin1String("<procEventoNFe")))
        xml.write(primeiro->XML.toUtf8());
    else
        GravarStream(xml);
    danfeLigado(FDANFE).ImprimirEVENTOPDF();
    // Read after the print call, because ArquivoPDF names the files of the last PDF operation,
    // with CRLF between several names.
    anexos += FDANFE->ArquivoPDF().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QString nome = fiscal::detail::apenasDigitos(primeiro ? primeiro->InfEvento.id : QString()) + QStringLiteral("-procEventoNFe.xml");
    EnviarEmail(sPara, sAssunto, sMensagem, sCC, &anexos, &xml.buffer(), nome, sReplyTo);
}

} // namespace quorel
