#pragma once
// TNFeW: writes a TNFe as the XML of an NF-e (model 55) or NFC-e (model 65), layouts 2.00 to
// 4.00, through its own field-rule writer.
//
// GerarXml builds the access key, writes it back into the model (infNFe.ID, Ide.cDV, Ide.cNF),
// writes the groups in layout order and returns true only when no field rule was broken; the
// broken rules are the lines of Gerador.ListaDeAlertas and the XML is complete all the same.
//
//     TNFeW w(nfe);
//     if (!w.GerarXml()) mostrar(w.Gerador.ListaDeAlertas);
//     const QString xml = w.Gerador.ArquivoFormatoXML;
//
// A document is written once per signing: after the signer only its tail (the NFC-e supplement,
// the signature, the end tag) is written again, by GerarFim from FimDoCorpo, and joined to the body
// exactly as it was signed, without line breaks, so an indented layout keeps a valid signature.
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/tables/tabelas.h"
#include "fiscal/nfe/document/nfe.h"

#include <QString>

namespace quorel {

// False only for a text of exactly six characters other than "ISENTO".
bool ValidacProdANVISA(const QString& texto);

class TNFeWOpcoes {
public:
    bool GerarTagIPIparaNaoTributado() const { return true; }
    bool GerarTXTSimultaneamente = false;
    bool NormatizarMunicipios = false;
    TpcnTagAssinatura GerarTagAssinatura = TpcnTagAssinatura::taSomenteSeAssinada;
    QString PathArquivoMunicipios;
    bool ValidarInscricoes() const { return false; }
    bool ValidarListaServicos() const { return false; }
    bool CamposFatObrigatorios = true;
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtNunca;
    TForcarGeracaoTag ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtNunca;
};

class TNFeW {
public:
    explicit TNFeW(TNFe& nfe);

    TGerador Gerador;
    TNFe& NFe;
    TNFeWOpcoes Opcoes;
    bool Usar_tcDe4 = false;
    QString Versao;
    QString ChaveNFe;
    int IdCSRT = 0;
    QString CSRT;

    bool GerarXml();

    // Where the body of the last GerarXml ends (right after "</infNFe>" and its line break) and
    // the writer's state there. Signing only changes what follows (the NFC-e supplement and the
    // signature), so GerarFim rewrites that tail alone and the body is kept as it was written.
    struct PontoFim {
        qsizetype posicao = -1; // -1: no body written (nothing to keep)
        int nivelIdentacao = 0;
        CaminhoDeGrupos caminho; // of open groups
        qsizetype alertas = 0; // alerts of the body
    };
    const PontoFim& FimDoCorpo() const { return m_fim; }
    // The tail (supplement, signature, end of the document) for the model as it is now, written
    // into Gerador alone as GerarXml would write it after a body ending at `ponto`. False when the
    // tail broke a rule (its alerts are in Gerador.ListaDeAlertas).
    bool GerarFim(const PontoFim& ponto);

    // The digits of infNFe.ID followed by "-nfe.xml".
    QString ObterNomeArquivo() const;
    // Field kind of a percentage of three or four places with a maximum of 100.
    static TpcnTipoCampo ObterTipoCampo_TDec_0304Max100Opc(Currency Valor);

    // Adjusts an address for writing: abroad becomes "EX", "EXTERIOR", 9999999; with
    // NormatizarMunicipios a missing code or name is completed from the municipality table.
    void AjustarMunicipioUF(QString& xUF, QString& xMun, int& cMun, int cPais, const QString& vxUF,
                            const QString& vxMun, int vcMun) const;

private:
    // The layout version in hundredths (400 for 4.00), the form every gate compares.
    int v() const { return m_v100; }
    // The same as the layout number the field tables' rows are gated by (4.00).
    double versao() const { return m_v100 / 100.0; }
    bool modelo55() const { return NFe.Ide.modelo == 55; }
    // The rate rule: four places (size 1-7) from layout 3.10, else two (size 1-5).
    TpcnTipoCampo tipoTaxa() const { return Usar_tcDe4 ? tcDe4 : tcDe2; }
    qint16 maxTaxa() const { return Usar_tcDe4 ? 7 : 5; }
    void taxa(Rotulo id, Rotulo tag, Currency valor, Rotulo descricao, qint16 ocorrencias = 1);
    void alertaMaximo(Rotulo id, Rotulo tag, Rotulo descricao, int maximo);
    void prepararVersao();
    void escreverFim(bool autorizada);

    // Frame, identification and parties.
    void GerarInfNFe();
    void GerarIde();
    void GerarIdeNFref();
    void GerarIdeNFrefRefNF(int i);
    void GerarRefNFP(int i);
    void GerarRefECF(int i);
    void GerarEmit();
    void GerarEmitEnderEmit();
    void GerarAvulsa();
    void GerarDest();
    void GerarDestEnderDest(QString& UF);
    void GerarDestIE(const QString& uf);
    void GerarLocal(const TLocal& local, QChar letra, int cPaisAjuste, bool ajustar);
    void GerarRetirada();
    void GerarEntrega();
    void GerarautXML();

    // Items and products.
    void GerarDet();
    void GerarDetProd(int i);
    void GerarDetProdNVE(int i);
    void GerarDetProdDI(int i);
    void GerarDetProdDIadi(int i, int j);
    void GerarDetProddetExport(int i);
    void GerarDetProdRastro(int i);
    void GerarDetProdVeicProd(int i);
    void GerarDetProdMed(int i);
    void GerarDetProdArma(int i);
    void GerarDetProdComb(int i);
    void GerarDetProdCombCIDE(int i);
    void GerarDetProdCombencerrante(int i);
    void GerarDetProdCombencerranteorigComb(int i);
    void GerarDetProdCombICMS(int i);
    void GerarDetProdCombICMSInter(int i);
    void GerarDetProdCombICMSCons(int i);
    void GerarDetImposto(int i);

    // ICMS.
    void GerarDetImpostoICMS(int i);

    // Other item taxes.
    void GerarDetImpostoIPI(int i);
    void GerarDetImpostoII(int i);
    void GerarDetImpostoPIS(int i);
    void GerarDetImpostoPISST(int i);
    void GerarDetImpostoCOFINS(int i);
    void GerarDetImpostoCOFINSST(int i);
    void GerarDetImpostoISSQN(int i);
    void GerarDetImpostoICMSUFDest(int i);
    void GerarDetDevol(int i);
    void GerarDetObsItem(int i);

    // After the items.
    void GerarTotal();
    void GerarTransp();
    void GerarTranspTransporta();
    void GerarTranspRetTransp();
    void GerarTranspVeicTransp();
    void GerarTranspReboque();
    void GerarTranspVol();
    void GerarCobr();
    void Gerarpag();
    void GerarInfIntermed();
    void GerarInfAdic();
    void GerarExporta();
    void GerarCompra();
    void GerarCana();
    void GerarinfRespTec();

    int m_v100 = 200;
    PontoFim m_fim;
};

} // namespace quorel
