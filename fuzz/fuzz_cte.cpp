// bibliotecas: quorel_fiscal_cte
// The CT-e processed document and writer on any text: the wrapper must never be built from half
// its inputs, and texts that come from outside (the authority's answer, observation field names)
// must never break the document the writer produces.
#include "fiscal/transport/cte/escrita.h"

#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool bemFormado(const QString& xml)
{
    QXmlStreamReader x(xml);
    while (!x.atEnd())
        x.readNext();
    return !x.hasError();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> partes = bytes.split('\0');
    auto parte = [&partes](qsizetype i) { return i < partes.size() ? QString::fromUtf8(partes[i]) : QString(); };

    // Processed document from two arbitrary inputs, and a protocol rebuilt from an arbitrary answer.
    quorel::cte::TProcCTe proc;
    proc.XML_CTe = parte(0);
    proc.XML_prot = parte(1);
    proc.Versao = QStringLiteral("4.00");
    const bool ok = proc.GerarXML();
    const bool soUma = proc.XML_CTe.isEmpty() != proc.XML_prot.isEmpty();
    if (soUma && (ok || !proc.Gerador.ArquivoFormatoXML.isEmpty())) std::abort();
    (void)proc.ProtocoloDaConsulta(parte(0));

    // Outside texts in a written document.
    quorel::cte::TCTe m;
    m.infCTe.versao = 4;
    m.ide.modelo = 57;
    // (Element texts go through the core's text filter, which is fuzzed with the tag reader.)
    m.ide.natOp = QStringLiteral("FRETE");
    auto& obs = m.Compl.ObsCont.New();
    obs.xCampo = parte(3);
    obs.xTexto = QStringLiteral("OBS");
    m.Compl.ObsFisco.New().xCampo = parte(5);
    m.procCTe.nProt = QStringLiteral("1");
    m.procCTe.xMotivo = parte(6);
    m.procCTe.verAplic = parte(7);
    m.procCTe.xMsg = parte(8);
    m.procCTe.Id = parte(9);
    quorel::cte::TCTeW w(m);
    w.GerarXml();
    if (!bemFormado(w.Gerador.ArquivoFormatoXML)) std::abort();
    return 0;
}
