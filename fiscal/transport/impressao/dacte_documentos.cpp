/*
 * Flattens the paper notes, NF-e, other documents and previous transport documents of a CT-e into
 * one list, then folds neighbours into two-sided rows. DocumentosOriginarios fills a temporary
 * list of type, issuer or key, and document text, and cuts each text only when it moves into a
 * row. TitulosDocumentos chooses the captions from which collections hold items, and
 * TextoDocumento pads one side into a single line, for a heading as well as for a row. Nothing is
 * kept between calls.
 */
#include "fiscal/transport/impressao/dacte_documentos.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/formatacao.h"
#include "fiscal/impressao/textos.h"

namespace quorel::cte {

using impressao::SoDigitos;

namespace {

// Yields an empty string when no digit is left, so a missing CNPJ/CPF prints as blank and the
// formatter is not called with empty input.
QString documentoDe(const QString& cnpjcpf)
{
    const QString d = SoDigitos(cnpjcpf);
    return d.isEmpty() ? QString() : fiscal::FormatarCNPJouCPF(d);
}

// The printed type of a previous paper document, by its code; code 13 has none.
QString tipoAnterior(TpcteTipoDocumentoAnterior t)
{
    static const char* const tipos[] = {"CTRC", "CTAC", "ACT", "NF M7", "NF M27", "CAN", "CTMC", "ATRE",
                                        "DTA", "CAI", "CCPI", "CA", "TIF", "", "Outros"};
    const int i = int(t);
    return i >= 0 && i < int(std::size(tipos)) ? QString::fromLatin1(tipos[i]) : QString();
}

struct Documento {
    QString tipo, cnpjcpf, documento;
};

} // namespace

QList<TLinhaDocumentos> DocumentosOriginarios(const TCTe& cte)
{
    const TInfDoc& doc = cte.infCTeNorm.infDoc;
    const QString remetente = documentoDe(cte.rem.CNPJCPF);
    QList<Documento> todos;
    for (const TInfNFCollectionItem& nf : itens(doc.infNF))
        todos << Documento {QStringLiteral("NF"), remetente, nf.serie + QLatin1Char('-') + nf.nDoc};
    for (const TInfNFeCollectionItem& nfe : itens(doc.infNFe)) {
        const QString chave = SoDigitos(nfe.chave);
        // In the 44-digit key the document number takes the nine digits from zero-based position
        // 25, after state, month, CNPJ, model and series (2 + 4 + 14 + 2 + 3).
        todos << Documento {QStringLiteral("NF-E ") + chave.mid(25, 9), FormatarChaveAcesso(chave), QString()};
    }
    for (const TInfOutrosCollectionItem& o : itens(doc.infOutros)) {
        // The NFC-e text changes case with the column it lands in, so it is finished below.
        const qsizetype n = todos.size();
        const QString desc = o.descOutros.trimmed();
        switch (o.tpDoc) {
        case TpcteTipoDocumento::tdDeclaracao:
            todos << Documento {QStringLiteral("DECLAR"), remetente, QStringLiteral("N. Doc.: ") + o.nDoc};
            break;
        case TpcteTipoDocumento::tdDutoviario:
            todos << Documento {QStringLiteral("DUTO"), remetente, QStringLiteral("Dutoviário Doc.: ") + o.nDoc};
            break;
        case TpcteTipoDocumento::tdCFeSAT:
            todos << Documento {QStringLiteral("CF-e SAT "), remetente, QStringLiteral("CF-e SAT.: ") + o.nDoc};
            break;
        case TpcteTipoDocumento::tdNFCe:
            // n is the index the new entry will get: with three entries already listed, n is 3,
            // which is odd and lands in the right column.
            todos << Documento {(n % 2 == 0 ? QStringLiteral("NFC-e ") : QStringLiteral("NFC-E ")) + desc.mid(25, 9),
                                FormatarChaveAcesso(desc), QString()};
            break;
        case TpcteTipoDocumento::tdOutros:
            todos << Documento {QStringLiteral("Outros"), remetente, desc.left(25) + QStringLiteral(" Doc.: ") + o.nDoc};
            break;
        }
    }
    for (const TEmiDocAntCollectionItem& emi : itens(cte.infCTeNorm.docAnt.emiDocAnt)) {
        const QString emitente = documentoDe(emi.CNPJCPF);
        for (const TIdDocAntCollectionItem& id : itens(emi.idDocAnt))
            for (const TIdDocAntPapCollectionItem& p : itens(id.idDocAntPap))
                todos << Documento {tipoAnterior(p.tpDoc), emitente, p.serie + QLatin1Char('-') + p.nDoc};
        for (const TIdDocAntCollectionItem& id : itens(emi.idDocAnt))
            for (const TIdDocAntEleCollectionItem& e : itens(id.idDocAntEle))
                todos << Documento {QStringLiteral("CT-E"),
                                    FormatarChaveAcesso(SoDigitos(cte.infCTe.versao < 3 ? e.chave : e.chCTe)), QString()};
    }
    QList<TLinhaDocumentos> linhas;
    for (qsizetype i = 0; i < todos.size(); ++i) {
        const Documento& d = todos[i];
        if (i % 2 == 0) {
            // An even index opens a row with its right side empty, so an odd index finds its row
            // in last(); three documents give two rows, the second half filled.
            linhas.append(TLinhaDocumentos {d.tipo.left(15), d.cnpjcpf.left(70), d.documento.left(43), {}, {}, {}});
        } else {
            TLinhaDocumentos& l = linhas.last();
            l.TIPO_2 = d.tipo.left(15);
            l.CNPJCPF_2 = d.cnpjcpf.left(70);
            l.DOCUMENTO_2 = d.documento.left(43);
        }
    }
    return linhas;
}

TTitulosDocumentos TitulosDocumentos(const TCTe& cte)
{
    const TInfDoc& doc = cte.infCTeNorm.infDoc;
    const bool anteriores = cte.infCTeNorm.docAnt.emiDocAnt.Count() > 0;
    TTitulosDocumentos t;
    // Later tests overwrite earlier ones, so their order is the priority: a CT-e with both NF and
    // other documents ends with the last pair, where the series title is empty.
    if (doc.infNF.Count() > 0 || anteriores)
        t = {QStringLiteral("CNPJ/CPF EMITENTE"), QStringLiteral("SÉRIE/NRO. DOCUMENTO")};
    if (doc.infNFe.Count() > 0 || anteriores)
        t = {QStringLiteral("CHAVE DO DF-e"), QString()};
    if (doc.infOutros.Count() > 0)
        t = {QStringLiteral("CNPJ/CPF EMITENTE"), QString()};
    return t;
}

QString TextoDocumento(const QString& tipo, const QString& cnpjcpf, const QString& documento)
{
    if (tipo.isEmpty())
        return {};
    // A formatted CNPJ has 18 characters, so a longer text is taken for an access key and gets the
    // wider column; padding does not cut a text that is already longer.
    return tipo.leftJustified(33, QLatin1Char(' ')) + cnpjcpf.leftJustified(cnpjcpf.size() > 18 ? 54 : 20, QLatin1Char(' '))
        + documento;
}

} // namespace quorel::cte
