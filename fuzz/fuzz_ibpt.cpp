// bibliotecas: quorel_bookkeeping
// The IBPT approximate-tax table as downloaded: any bytes, read into rows (bad lines reported),
// then looked up and exported as delimited text, as the import and the exports use it.
#include "base/errors.h"
#include "bookkeeping/ibpt.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace quorel;
    QBuffer arquivo;
    arquivo.setData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    arquivo.open(QIODevice::ReadOnly);
    TVORaIBPTax t;
    int erros = 0;
    t.OnErroImportacao = [&erros](const QString&, const QString&) { ++erros; };
    try {
        if (t.AbrirTabela(arquivo)) {
            const TVORaIBPTaxRegistro* r = t.Itens.Items(0);
            t.Procurar(r->NCM, r->Excecao, r->Tabela, true);
            static QTemporaryDir pasta;
            t.Exportar(pasta.filePath(QStringLiteral("t.csv")), TVORaIBPTaxExporta::exTXT);
        }
    } catch (const Erro&) {
    }
    return 0;
}
