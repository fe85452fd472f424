// The elements the NF-e reader takes into the model, and the pass that lists every other one.
// A document may carry groups newer than this reader (the tax reform's IBS/CBS groups, say): what
// it does not know is not silently dropped but named in Avisos, so no caller stores such a
// document as whole without knowing.
#include "fiscal/nfe/document/nfer.h"

#include <QSet>
#include <QXmlStreamReader>

namespace quorel {

// Walks the document and names, by its path, each value inside an element the reader does not
// know (the element itself when it holds no other). The signature is read apart and skipped.
void TNFeR::ListarNaoLidos()
{
    static const QSet<QString> conhecidos = [] {
        QSet<QString> nomes;
        NomesGerais(nomes);
        NomesItens(nomes);
        return nomes;
    }();
    QXmlStreamReader x(Leitor.Arquivo);
    QStringList caminho;
    int desconhecidoEm = -1; // depth of the unknown element being listed, -1 outside one
    int assinaturaEm = -1;
    bool temFilho = false;
    while (!x.atEnd()) {
        const QXmlStreamReader::TokenType t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            QString nome = x.name().toString();
            if (nome == u"det") {
                const QString n = x.attributes().value(QLatin1StringView("nItem")).toString();
                if (!n.isEmpty()) nome += u'[' + n + u']';
            }
            caminho.append(nome);
            const int nivel = int(caminho.size());
            if (assinaturaEm < 0 && x.name() == u"Signature") assinaturaEm = nivel;
            if (assinaturaEm < 0 && desconhecidoEm < 0 && !conhecidos.contains(x.name().toString()))
                desconhecidoEm = nivel;
            temFilho = false; // until an element ends inside this one
            continue;
        }
        if (t == QXmlStreamReader::EndElement) {
            const int nivel = int(caminho.size());
            if (desconhecidoEm >= 0 && !temFilho)
                Avisos.append(QStringLiteral("Elemento não lido: %1").arg(caminho.join(u'/')));
            if (nivel == desconhecidoEm) desconhecidoEm = -1;
            if (nivel == assinaturaEm) assinaturaEm = -1;
            caminho.removeLast();
            temFilho = true; // the parent held this element
            continue;
        }
    }
}

} // namespace quorel
