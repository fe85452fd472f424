// The notes' print and e-mail operations: they hand the work to the DANFE printer and the mail
// component linked to the owner.
#include "fiscal/nfe/notasfiscais.h"

#include <QBuffer>
#include <QFileDevice>

namespace quorel {

namespace {

// Turns an unlinked printer into an exception, so callers always get a usable reference. The
// wording follows the model configured in the owner, not the note's own: 65 gives "DANFCe", any
// other value "DANFe".
TDANFeLigado& danfeDaNota(const TDonoNotasFiscais& dono)
{
    TDANFeLigado* d = dono.DANFE();
    if (!d)
        throw EVORaNFeException(QStringLiteral("Componente DA") + (dono.ModeloDF() == 65 ? QStringLiteral("NFCe") : QStringLiteral("NFe"))
                                + QStringLiteral(" não associado."));
    return *d;
}

TDANFeLigado& danfeDaLista(const TDonoNotasFiscais& dono)
{
    TDANFeLigado* d = dono.DANFE();
    if (!d)
        throw EVORaNFeException(QStringLiteral("Componente DANFE não associado."));
    return *d;
}

} // namespace

void NotaFiscal::Imprimir()
{
    danfeDaNota(FDono).ImprimirDANFE(&FNFe);
}

void NotaFiscal::ImprimirPDF()
{
    danfeDaNota(FDono).ImprimirDANFEPDF(&FNFe);
}

bool NotaFiscal::ImprimirPDF(QIODevice& AStream)
{
    TDANFeLigado& d = danfeDaNota(FDono);
    // The printer is looked up before this, so when none is linked the exception leaves the
    // caller's stream as it was.
    EsvaziarStream(AStream);
    d.ImprimirDANFEPDF(&AStream, &FNFe);
    return true;
}

// Fallback for an owner without mail: it always throws. An owner whose TemMAIL() returns true has
// to override it, or the note's e-mail fails here after its XML and PDF were already produced.
void TDonoNotasFiscais::EnviarEmail(const QString&, const QString&, const QStringList*, const QStringList*,
                                    const QStringList*, const QByteArray*, const QString&, const QStringList*,
                                    const QStringList*)
{
    throw EVORaNFeException(QStringLiteral("Componente VORaMail não associado"));
}

void NotaFiscal::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList* sMensagem,
                             bool EnviaPDF, const QStringList* sCC, const QStringList* Anexos,
                             const QStringList* sReplyTo)
{
    if (!FDono.TemMAIL())
        throw EVORaNFeException(QStringLiteral("Componente VORaMail não associado"));
    // Works on a copy, because the PDF names are appended below and the caller's list must not
    // change; a null list counts as empty.
    QStringList anexos = Anexos ? *Anexos : QStringList();
    QBuffer xml;
    xml.open(QIODevice::ReadWrite);
    GravarStream(xml);
    // Unlike ImprimirPDF, a missing printer raises nothing here: the message simply goes out
    // without the PDF.
    if (EnviaPDF && FDono.DANFE()) {
        TDANFeLigado& d = *FDono.DANFE();
        d.ImprimirDANFEPDF(&FNFe);
        // One name per PDF written (a layout may write more than one).
        anexos += d.ArquivoPDF().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // The attachment list and the XML buffer are locals passed by pointer, so they are valid only
    // until this call returns.
    FDono.EnviarEmail(sPara, sAssunto, sMensagem, sCC, &anexos, &xml.buffer(), NumID() + QStringLiteral("-nfe.xml"),
                      sReplyTo, nullptr);
}

void TNotasFiscais::Imprimir()
{
    danfeDaLista(FDono).ImprimirDANFE();
}

void TNotasFiscais::ImprimirCancelado()
{
    danfeDaLista(FDono).ImprimirDANFECancelado();
}

void TNotasFiscais::ImprimirResumido()
{
    danfeDaLista(FDono).ImprimirDANFEResumido();
}

void TNotasFiscais::ImprimirPDF()
{
    danfeDaLista(FDono).ImprimirDANFEPDF();
}

void TNotasFiscais::ImprimirPDF(QIODevice& AStream)
{
    // The null note takes the place of the &FNFe that the single-note form passes. The stream is
    // not emptied here, as it is there.
    danfeDaLista(FDono).ImprimirDANFEPDF(&AStream, nullptr);
}

void TNotasFiscais::ImprimirResumidoPDF()
{
    danfeDaLista(FDono).ImprimirDANFEResumidoPDF();
}

void TNotasFiscais::ImprimirResumidoPDF(QIODevice& AStream)
{
    danfeDaLista(FDono).ImprimirDANFEResumidoPDF(&AStream, nullptr);
}

} // namespace quorel
