#pragma once
// TCFeW: writes a CF-e model as the sale data the SAT device takes (ApenasTagsAplicacao) or as
// the whole signed layout. Broken field rules never stop the writing: each is an alert, and the
// result is true only when there is none. The one value written back into the model is each
// item's indRegra (truncation for fuel, rounding otherwise).
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/cfe_comum.h"

namespace quorel::cfe {

class TCFeW {
public:
    explicit TCFeW(TCFe& AOwner);

    bool ApenasTagsAplicacao = false;
    TGerador Gerador; // output in ArquivoFormatoXML (no declaration), alerts in ListaDeAlertas
    TCFe* CFe;
    TGeradorOpcoes Opcoes;

    bool GerarXml(bool ApenasTagsAplicacao);
    // The digits of the key followed by "-cfe.xml".
    QString ObterNomeArquivo() const;

private:
    bool inteiro() const { return !ApenasTagsAplicacao; }
    void GerarInfCFe();
    void GerarIde();
    void GerarEmit();
    void GerarDest();
    void GerarEntrega();
    void GerarDet();
    void GerarProd(TDetCollectionItem& item);
    void GerarImposto(const TDetCollectionItem& item);
    void GerarICMS(const TICMS& icms);
    void GerarPIS(const TPIS& pis);
    void GerarPISST(const TPISST& st);
    void GerarCOFINS(const TCOFINS& cofins);
    void GerarCOFINSST(const TCOFINSST& st);
    void GerarISSQN(const TISSQN& issqn);
    void GerarTotal();
    void GerarPgto();
    void GerarInfAdic();
};

} // namespace quorel::cfe
