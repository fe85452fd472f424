#pragma once
// TCTeR: fills a TCTe from the text of a CT-e (57), CT-e OS (67) or GTV-e (64), layouts 2.00 to
// 4.00, signed or not, bare, inside its processed wrapper or inside any other wrapper (every
// group is searched in the whole text; the root is never looked at). The model is first set back
// to a new document's defaults, so nothing of an earlier document survives a second reading.
// Codes that are not in their table read as the table's first value; a missing Id or versao, a
// number, date or time that does not convert where the layout requires one, a cUnid outside its
// table and a document type declaration raise quorel::Erro; the model then holds what was read.
#include "fiscal/core/xml/leitor.h"
#include "fiscal/transport/cte/cte.h"

namespace quorel::cte {

class TCTeR {
public:
    explicit TCTeR(TCTe& AOwner)
        : CTe(&AOwner)
    {
    }
    TLeitor Leitor;
    TCTe* CTe;
    bool LerXml();

    // Sets every group of the document back to its defaults; the processed document keeps its
    // writer and paths and loses its protocol.
    static void RestaurarPadroes(TCTe& m);

private:
    double versao() const { return CTe->infCTe.versao; }
    void LerIde();
    void LerCompl();
    void LerPartes();
    void LerGTV();
    void LerValoresEImpostos();
    void LerICMS();
    void LerInfCTeNorm();
    void LerInfDoc();
    void LerDocAnt();
    void LerRodo();
    void LerRodoOS();
    void LerAereo();
    void LerAquav();
    void LerFerrov();
    void LerInfCteSub();
    void LerDocumentosDoRemetente();
    void LerFechamento(const QString& documento);
};

// The protocol fields of a protCTe group (the reader's current group) into p.
void LerProtocolo(TLeitor& leitor, TProcCTe& p);

} // namespace quorel::cte
