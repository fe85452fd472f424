#pragma once
// TfrlDANFeRLRetrato: the portrait A4 DANFE of one note, laid out band by band (layout units of
// 1/96 inch on a band 742 wide): receipt stub, header with the access key bar code, the data
// blocks, the item table over as many pages as it needs ("fl. n/N"), the additional
// information and its continuation.
//
// The status of a note that is not (or no longer) authorised is drawn over the key's bar code in
// red on white: the published layout puts it where the bars hide it.
#include "fiscal/impressao/folha.h"
#include "fiscal/nfe/document/nfe.h"

namespace quorel {

class TVORaNFeDANFeRL;

class TfrlDANFeRLRetrato {
public:
    TfrlDANFeRLRetrato(TVORaNFeDANFeRL& danfe, const TNFe& nfe);
    relatorio::Documento Gerar();

    // Texts the header and the stub print (exposed for the tests).
    QString TextoStatus() const { return m_status; }
    QString LegendaProtocolo() const { return m_legendaProtocolo; }
    QString ValorProtocolo() const { return m_protocolo; }
    // The additional information split between its box and the continuation band.
    QString InformacoesNoQuadro() const { return m_infQuadro; }
    QString InformacoesContinuacao() const { return m_infContinuacao; }

private:
    struct Colunas;

    void preparar();
    void definirStatus();
    void definirCabecalho();
    void dividirDadosAdicionais();

    impressao::Banda canhoto() const;
    impressao::Banda canhotoBarra() const;
    impressao::Banda divisao() const;
    impressao::Banda emitente() const;
    impressao::Banda destinatario() const;
    impressao::Banda local(const TLocal& local, const QString& titulo) const;
    impressao::Banda faturaReal() const;
    impressao::Banda grade(const QString& titulo, const QList<QStringList>& celulas, const QStringList& cabecalhos) const;
    impressao::Banda imposto() const;
    impressao::Banda issqn() const;
    impressao::Banda transporte() const;
    impressao::Banda canceladaDenegada() const;
    impressao::Banda avisoContingencia() const;
    impressao::Banda cabecalhoItens(bool continuacao) const;
    impressao::Banda item(int indice) const;
    impressao::Banda infAdItem(int indice) const;
    impressao::Banda dadosAdicionais() const;
    impressao::Banda continuacao() const;

    relatorio::Fonte legenda() const;
    relatorio::Fonte titulo() const;
    relatorio::Fonte valor() const;
    relatorio::Fonte fonteItem() const;
    relatorio::Fonte fonteInfCompl() const;
    QString familia() const;

    TVORaNFeDANFeRL& m_danfe;
    const TNFe& m_nfe;
    double m_h = 30; // row height of the boxed blocks
    double m_alturaItem = 12; // minimum item row height
    bool m_cancelDenegada = false;
    QString m_textoCancelDenegada;
    bool m_avisoContingencia = false;
    QString m_textoAviso;
    QString m_linhaContingencia;
    QString m_status;
    bool m_mostraStatus = false;
    bool m_mostraProtocolo = true;
    QString m_legendaProtocolo;
    QString m_protocolo;
    bool m_portal = false;
    QString m_chaveContingencia;
    QString m_infQuadro;
    QString m_infContinuacao;
    bool m_mostraFatura = false;
    bool m_mostraDuplicatas = false;
    bool m_mostraPagamentos = false;
    bool m_mostraISSQN = false;
    bool m_colunaDesconto = true;
    QImage m_logo;
    QImage m_marcaDagua;
};

} // namespace quorel
