#pragma once
// TMDFeW: writes a TMDFe as the MDF-e XML (layouts 1.00 and 3.00). Every element goes through the
// field rules of TGerador; broken rules and the writer's own checks become alerts, the whole
// document is still written, and GerarXml returns false when there is any alert. The access key
// is computed on every call and stored in the model (infMDFe.Id, Ide.cMDF, Ide.cDV).
#include "fiscal/core/xml/gerador.h"
#include "fiscal/transport/mdfe/mdfe.h"

namespace quorel::mdfe {

struct TGeradorOpcoes {
    bool NormatizarMunicipios = false;
    QString PathArquivoMunicipios;
    TpcnTagAssinatura GerarTagAssinatura = TpcnTagAssinatura::taSomenteSeAssinada;
};

class TMDFeW {
public:
    explicit TMDFeW(TMDFe& AOwner);

    TGerador Gerador;
    TMDFe* MDFe;
    TGeradorOpcoes Opcoes;
    TVersaoMDFe VersaoDF = TVersaoMDFe::ve100;
    int IdCSRT = 0;
    QString CSRT;

    bool GerarXml();
    // The QR-code group alone (nothing when the model has no QR text): signing puts it after the
    // signed infMDFe without writing the signed part again.
    void GerarInfMDFeSupl();

private:
    bool v3() const { return VersaoDF == TVersaoMDFe::ve300; }
    void GerarIde();
    void GerarEmit();
    void GerarInfModal();
    void GerarRodo();
    void GerarValePedagio(const TvalePed& vale, bool versao3);
    void GerarInfPag();
    void GerarVeiculo(bool tracao, const QString& cInt, const QString& placa, const QString& renavam, int tara, int capKG,
                      int capM3, const Tprop& prop, TpcteTipoCarroceria tpCar, const QString& uf, int indice);
    void GerarAereo();
    void GerarAquav();
    void GerarFerrov();
    void GerarInfDoc();
    void GerarUnidadesTransporte(const TinfUnidTranspCTeCollection& lista);
    void GerarPeri(const TPeriCTeCollection& lista, const char* idAlerta);
    void GerarInfSeg();
    void GerarProdPred();
    void GerarTot();
    void GerarLacres();
    void GerarautXML();
    void GerarInfAdic();
    void GerarinfRespTec();
    // Date-time with the issuer state's UTC offset under the 3.00 rules, plain under 1.00.
    void wDataHora(const char* id, const char* tag, int ocorrencias, const QDateTime& valor, const char* descricao,
                   bool semprePeloMenosZero = false);
    void alertaOcorrencias(const char* id, const char* tag, qsizetype quantidade, int maximo, const char* descricao = "");

    QString m_chave;
};

} // namespace quorel::mdfe
