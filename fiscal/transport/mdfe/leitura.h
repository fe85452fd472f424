#pragma once
// TMDFeR: fills a TMDFe from the text of an MDF-e, bare, inside mdfeProc or inside any other
// wrapper (every group is searched in the whole text). The model is never cleared: lists are
// appended to. A missing Id or versao, and a number, date or time that cannot be converted where
// the layout requires one, raise quorel::Erro; the model then holds what was read before.
#include "fiscal/core/xml/leitor.h"
#include "fiscal/transport/mdfe/mdfe.h"

namespace quorel::mdfe {

class TMDFeR {
public:
    explicit TMDFeR(TMDFe& AOwner)
        : MDFe(&AOwner)
    {
    }
    TLeitor Leitor;
    TMDFe* MDFe;
    bool LerXml();

private:
    void LerRodo(bool v3);
    void LerVeiculo(int nivel, QString& cInt, QString& placa, QString& renavam, int& tara, int& capKG, int& capM3,
                    Tprop& prop, TpcteTipoCarroceria& tpCar, QString& uf);
    void LerInfPag(const QString& textoANTT);
    void LerAquav();
    void LerFerrov();
    void LerInfDoc(bool v3);
    void LerPeri(TPeriCTeCollection& lista, const QString& textoDocumento);
};

// The protocol fields of the group the reader last cut (protMDFe or its infProt).
void LerProtocolo(TLeitor& leitor, TProcMDFe& p);

} // namespace quorel::mdfe
