#pragma once
// TNFeR: reads the XML of an NF-e or NFC-e (layouts 2.00 to 4.00) back into a TNFe, the inverse
// of TNFeW. It takes the document alone (NFe) or the authorised document (nfeProc with its
// protNFe), and reads every group the writer writes plus the signature values, the NFC-e
// supplement and the authorisation protocol.
//
//     TNFe nfe;
//     TNFeR r(nfe);
//     r.Leitor.Arquivo = xml;
//     r.LerXml();                 // throws quorel::Erro on a malformed document
//     for (const QString& a : r.Avisos) log(a);
//
// The model is reset before every pass, so a model (or a reader) reused for another document
// never keeps groups of the previous one. A code the tables do not know (a supplier's document
// may carry one) reads as the table's fallback value, as the layout's readers always did, and
// is also listed in Avisos so the caller can tell the user.
#include "fiscal/core/xml/leitor.h"
#include "fiscal/nfe/document/nfe.h"

#include <QSet>
#include <QStringList>

namespace quorel {

class TNFeR {
public:
    explicit TNFeR(TNFe& nfe);

    TLeitor Leitor;
    TNFe& NFe;
    // One line per unknown code met by the last pass, in document order, then one line
    // ("Elemento não lido: NFe/infNFe/total/IBSCBSTot/vIBS") per value inside an element this
    // reader does not know: such a document is not whole once read into the model.
    QStringList Avisos;

    // Reads Leitor.Arquivo into NFe; true when the pass completes. A malformed document (no Id,
    // no version, a bad date, item number or municipality) throws quorel::Erro.
    bool LerXml();

private:
    void ListarNaoLidos();
    void LerIde();
    void LerNFref();
    void LerEndereco(TenderEmit& e);
    void LerEmit();
    void LerAvulsa();
    void LerDest();
    void LerLocais();
    void LerautXML();
    void LerDet();
    void LerItem(TDetCollectionItem& d);
    void LerProd(TProd& p);
    void LerComb(TComb& c);
    void LerDevolucaoEObs(TDetCollectionItem& d);
    void LerImposto(TDetCollectionItem& d);
    void LerICMS(TICMS& icms);
    void LerTotal();
    void LerTransp();
    void LerCobr();
    void LerPag();
    void LerInfAdic();
    void LerOutrosGrupos();
    void LerAssinatura();
    void LerProtocolo();

    // The element names the reader takes (its tables' rows and the groups it enters): the
    // document's part and the items' part.
    static void NomesGerais(QSet<QString>& nomes);
    static void NomesItens(QSet<QString>& nomes);

    // Version gates: a stored version of 0 or less counts as 2.00.
    bool desde300() const { return m_versao >= 3.0; }
    bool desde400() const { return m_versao >= 4.0; }

    double m_versao = 2.0;
    QString m_contexto; // where a warning points ("item 2")
};

} // namespace quorel
