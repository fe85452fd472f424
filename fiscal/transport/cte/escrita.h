#pragma once
// TCTeW: writes a TCTe as the XML of a CT-e (57), CT-e OS (67) or GTV-e (64), layouts 2.00, 3.00
// and 4.00. Every element goes through the field rules of TGerador; broken rules and the writer's
// own checks become alerts, the whole document is still written, and GerarXml returns false when
// there is any alert. The access key is computed on every call and stored in the model
// (infCTe.Id, ide.cCT, ide.cDV); an empty country of a party's address becomes 1058 in the model.
#include "fiscal/core/xml/gerador.h"
#include "fiscal/transport/cte/cte.h"

namespace quorel::cte {

struct TGeradorOpcoes {
    bool NormatizarMunicipios = false;
    TpcnTagAssinatura GerarTagAssinatura = TpcnTagAssinatura::taSomenteSeAssinada;
    QString PathArquivoMunicipios;
    bool ValidarInscricoes = false;
    bool ValidarListaServicos = false;
};

class TCTeW {
public:
    explicit TCTeW(TCTe& AOwner);

    TGerador Gerador;
    TCTe* CTe;
    TGeradorOpcoes Opcoes;
    TVersaoCTe VersaoDF = TVersaoCTe::ve200;
    QString ChaveCTe;
    int IdCSRT = 0;
    QString CSRT;

    bool GerarXml();
    // Only the QR-code group (infCTeSupl), appended to Gerador: signing puts it after the signed
    // infCte without writing the body again.
    void GerarInfCTeSupl();

    // The exterior-municipality rule: a foreign address (country neither 0 nor 1058) is written as
    // 9999999 / "EXTERIOR" / "EX"; with NormatizarMunicipios a missing code or name is looked up.
    void AjustarMunicipioUF(QString& xUF, QString& xMun, int& cMun, int cPais, int vcMun, const QString& vxMun,
                            const QString& vUF) const;

private:
    // Version tests of the layout: numeric on infCTe.versao, as every rule is stated.
    bool v2() const { return CTe->infCTe.versao == 2; }
    bool abaixo3() const { return CTe->infCTe.versao < 3; }
    bool desde3() const { return CTe->infCTe.versao >= 3; }
    bool desde4() const { return CTe->infCTe.versao >= 4; }
    int modelo() const { return CTe->ide.modelo; }

    void GerarInfCTe();
    void GerarIde();
    void GerarToma03();
    void GerarToma4();
    void GerarinfPercurso();
    void GerarCompl();
    void GerarFluxo();
    void GerarEntrega();
    void GerarObs(const TObsContCollection& lista, bool fisco);
    void GerarEmit();
    void GerarEnderEmit(const TEnderEmit& e, const char* grupo, const QString& idGrupo, int idBase);
    void GerarTomador();
    void GerarRem();
    void GerarExped();
    void GerarReceb();
    void GerarDest();

    // The party pattern: number, IE, name, trade name, phone, (ISUF), address, e-mail.
    struct Parte {
        const char* grupo;
        int idGrupo;
        int idNumero; // CNPJ id; CPF is the next one
        int idIE;
        int idNome;
        int idFant; // 0 when the party has no trade name
        int idFone;
        int idISUF; // 0 when the party has no SUFRAMA registration
        const char* grupoEndereco;
        int idEndereco; // group id; the ten elements follow
        int idEmail;
        bool nomeHomologacao;
    };
    void GerarParte(const Parte& p, QString cnpjcpf, const QString& ie, const QString& nome, const QString& fant,
                    const QString& fone, const QString& isuf, TEndereco& ender, const QString& email);
    void GerarCNPJCPFParte(QAnyStringView idCnpj, QAnyStringView idCpf, const QString& cnpjcpf, int cPais);
    void GeraIE(QAnyStringView id, const QString& ie, const QString& uf);
    void GerarEndereco(const char* grupo, int idGrupo, TEndereco& e);

    // Values, taxes and normal content.
    void GerarVPrest();
    void GerarImp();
    void GerarICMS();
    void GerarICMSUFFim();
    void GerarinfTribFed();
    void GerarInfCTeNorm();
    void GerarinfServico();
    void GerarinfDocRef();
    void GerarinfCarga();
    void GerarinfDoc();
    void GerarUnidades(const TListaDona<TinfUnidTranspCollectionItem>& transp, const TinfUnidCargaCollection& carga,
                       int baseT, int baseC);
    void GerarDocAnt();
    void GerarInfSeg();

    // Modals.
    void GerarInfModal();
    void GerarRodo();
    void GerarVeic();
    void GerarRodoOS();
    void GerarAereo();
    void GerarAquav();
    void GerarFerrov();
    void GerarFerroEnv();
    void GerarDuto();
    void GerarMultimodal();
    void GerarPeri();
    void GerarVeicNovos();

    // Billing to closing groups.
    void GerarCobr();
    void GerarInfCTeSub();
    void GerarInfGlobalizado();
    void GerarInfServVinc();
    void GerarInfGTVe();
    void GerarInfCTeComp();
    void GerarInfCTeAnu();
    void GerarautXML();
    void GerarinfRespTec();
    void GerarOrigemDestino(const TEnderEmit& e, const char* grupo, int idGrupo);
    void GerardetGTV();

    // Shared writers.
    void wDataHoraZona(const char* id, const char* tag, const QDateTime& valor, const char* descricao);
    void wHora(const char* id, const char* tag, const QDateTime& valor, const char* descricao);
    void alertaOcorrencias(const char* id, const char* tag, qsizetype quantidade, int maximo, const char* descricao,
                           const char* textoMaximo = nullptr);
    void alertaChave(const char* id, const char* tag, const QString& chave, const char* descricao);
    void wRNTRC(const char* id, const QString& rntrc);
    void wIEProprietario(const char* id, const QString& ie, const QString& uf);
};

} // namespace quorel::cte
