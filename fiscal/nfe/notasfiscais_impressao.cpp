// The notes' print operations: they hand the work to the DANFE printer linked to the owner.
#include "fiscal/nfe/notasfiscais.h"

#include <QBuffer>
#include <QFileDevice>

namespace quorel {

namespace {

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
    if (auto* buffer = qobject_cast<QBuffer*>(&AStream)) {
        buffer->buffer().clear();
        buffer->seek(0);
    } else if (auto* arquivo = qobject_cast<QFileDevice*>(&AStream)) {
        arquivo->resize(0);
        arquivo->seek(0);
    }
    d.ImprimirDANFEPDF(&AStream, &FNFe);
    return true;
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
