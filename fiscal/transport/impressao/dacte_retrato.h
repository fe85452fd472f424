#pragma once
// TfrmDACTeRLRetrato: the A4 portrait DACTE of one CT-e (model 57) or CT-e OS (model 67), layouts
// 2.00 to 4.00, laid out band by band over the fiscal printouts' page builder: receipt stubs,
// the header with the key's bar code on every page, parties or the CT-e OS route, cargo, values
// and taxes, the two-column list of originating documents (ten rows on page 1, then up to 71 a
// continuation page, for every layout), observations with the status notice, the modal bands and
// the notes.
#include "fiscal/impressao/folha.h"
#include "fiscal/impressao/relatorio_dfe.h"
#include "fiscal/transport/cte/cte.h"
#include "fiscal/transport/impressao/dacte_documentos.h"

#include <functional>

namespace quorel::relatorio {
struct InformacaoPdf;
}

namespace quorel::cte {

// The DACTE settings the layouts read besides the generic ones of the printer.
struct TOpcoesDACTe {
    bool ImprimirHoraSaida = false;
    bool Cancelada = false;
    bool ExibeResumoCanhoto = false;
    bool EPECEnviado = false;
    TPosRecibo PosCanhoto = TPosRecibo::prCabecalho;
    // The 36-digit contingency key of a CT-e, from the linked engine.
    std::function<QString(const TCTe&)> ChaveContingencia;
};

// Rows of the document list on the first page and on each continuation page.
constexpr int LinhasDocumentosPagina1 = 10;
constexpr int LinhasDocumentosContinuacao = 71;

class TfrmDACTeRLRetrato {
public:
    TfrmDACTeRLRetrato(const RAVOrIViReport& config, const TOpcoesDACTe& opcoes, const TCTe& cte);
    relatorio::Documento Gerar();

    // Texts decided at the start of the report (exposed for the tests).
    QString Observacoes() const { return m_obs; }
    QString AvisoStatus() const { return m_aviso; }
    bool MostraAviso() const { return m_mostraAviso; }
    QString LegendaProtocolo() const { return m_legendaProtocolo; }
    QString ValorProtocolo() const { return m_protocolo; }
    QString ChaveContingencia() const { return m_chaveContingencia; }

    // The receipt stub's one-line summary.
    static QString TextoResumoCanhoto(const TCTe& cte, const RAVOrIViReport& config);
    // The PDF's document information ("DACTE - Conhecimento nº 000.000.047", key words).
    static relatorio::InformacaoPdf InformacaoPDF(const TCTe& cte);

private:
    bool os() const { return m_cte.ide.modelo == 67; }
    bool v3() const { return m_cte.infCTe.versao >= 3; }
    TpcteTipoCTe tipo() const { return m_cte.ide.tpCTe; }
    TpcteModal modal() const { return m_cte.ide.modal; }

    void preparar();
    void definirProtocolo();
    void definirObservacoes();

    impressao::Banda recibo(bool rodape) const;
    impressao::Banda reciboAereo() const;
    impressao::Banda cabecalho() const;
    impressao::Banda partes() const;
    impressao::Banda percursoOS() const;
    impressao::Banda carga() const;
    impressao::Banda complemento() const;
    impressao::Banda perigosos() const;
    impressao::Banda servicoOS() const;
    impressao::Banda valores() const;
    impressao::Banda documentos(int primeira, int quantas) const;
    impressao::Banda anuladoSubstituido() const;
    impressao::Banda fluxoCarga() const;
    impressao::Banda observacoes() const;
    impressao::Banda veiculosNovos() const;
    impressao::Banda seguradora() const;
    impressao::Banda rodoviario() const;
    impressao::Banda lotacao() const;
    impressao::Banda aereo() const;
    impressao::Banda aquaviario() const;
    impressao::Banda notas() const;
    impressao::Banda sistema() const;

    const RAVOrIViReport& m_config;
    const TOpcoesDACTe& m_op;
    const TCTe& m_cte;
    QList<TLinhaDocumentos> m_itens;
    TTitulosDocumentos m_titulos;
    QImage m_logo;
    QString m_obs;
    QString m_aviso;
    bool m_mostraAviso = false;
    bool m_consulta = true;
    QString m_legendaProtocolo;
    QString m_protocolo;
    QString m_chaveContingencia;
};

} // namespace quorel::cte
