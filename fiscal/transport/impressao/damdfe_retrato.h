#pragma once
// The DAMDFE layouts of one manifest (model 58): TfrlDAMDFeRL, what every layout shares (the
// manifest and its printer, the PDF's document information, and the class-level print and PDF
// of one job), and TfrlDAMDFeRLRetrato, the A4 portrait: the manifest header with the QR code
// on every page, the identification with the key's bar code and the road band on the first,
// the water band on every page, and the documents grouped by unloading municipality in two
// columns that run on under the repeated header and column heads; the observation, status
// notices and print time close the first page.
#include "fiscal/impressao/folha.h"
#include "fiscal/transport/mdfe/damdfe.h"
#include "fiscal/transport/mdfe/mdfe.h"

#include <QImage>
#include <QList>
#include <QStringList>

#include <memory>

namespace quorel::relatorio {
struct InformacaoPdf;
}

namespace quorel::mdfe {

class TfrlDAMDFeRL {
public:
    TfrlDAMDFeRL(const TVORaMDFeDAMDFeClass& ADAMDFe, const TMDFe& AMDFe)
        : fpMDFe(AMDFe)
        , fpDAMDFe(ADAMDFe)
    {
    }
    virtual ~TfrlDAMDFeRL() = default;
    TfrlDAMDFeRL(const TfrlDAMDFeRL&) = delete;
    TfrlDAMDFeRL& operator=(const TfrlDAMDFeRL&) = delete;

    // The pages of this manifest, numbered from 1.
    virtual relatorio::Documento Gerar() = 0;

    using Criador = std::unique_ptr<TfrlDAMDFeRL> (*)(const TVORaMDFeDAMDFeClass&, const TMDFe&);
    // Every manifest as one job (one preview or print, each numbered from its page 1), laid
    // out by the layout `criar` makes; an empty list does nothing.
    static void Imprimir(TVORaMDFeDAMDFeClass& ADAMDFe, const QList<const TMDFe*>& AMDFes, Criador criar);
    // One manifest's PDF written to the file; returns the file's full name.
    static QString SalvarPDF(const TVORaMDFeDAMDFeClass& ADAMDFe, const TMDFe& AMDFe, const QString& AFile,
                             Criador criar);
    // Title "DAMDFe - MDFe nº 000.000.123", key words with the number, emission date and CNPJ.
    static relatorio::InformacaoPdf InformacaoPDF(const TMDFe& AMDFe);

protected:
    const TMDFe& fpMDFe;
    const TVORaMDFeDAMDFeClass& fpDAMDFe;
};

// The lines one unloading municipality prints: its name line (when asked), its documents two a
// line (CT-e, CT, NF-e, NF, then transported MDF-e; the left column first, the right one after
// nine blanks) and an empty line that closes it.
QStringList LinhasMunicipioDescarga(const TMDFe& AMDFe, const TinfMunDescargaCollectionItem& AMun,
                                    bool AExibirMunicipio);
// The heads of the two document columns, aligned with LinhasMunicipioDescarga's.
QString CabecalhoDocumentos();

class TfrlDAMDFeRLRetrato : public TfrlDAMDFeRL {
public:
    TfrlDAMDFeRLRetrato(const TVORaMDFeDAMDFeClass& ADAMDFe, const TMDFe& AMDFe);
    static std::unique_ptr<TfrlDAMDFeRL> Criar(const TVORaMDFeDAMDFeClass& ADAMDFe, const TMDFe& AMDFe);

    relatorio::Documento Gerar() override;

    // What the report decides at its start (read by the tests too).
    QString TituloModal() const;
    QString LinhaProtocolo() const { return m_protocolo; }
    bool ProtocoloInvertido() const { return m_invertido; }
    QString PrimeiroAviso() const { return m_aviso1; }
    QString SegundoAviso() const { return m_aviso2; }
    QString Observacao() const { return m_obs; }

private:
    void preparar();
    impressao::Banda cabecalho() const;
    impressao::Banda identificacao() const;
    impressao::Banda rodoviario() const;
    impressao::Banda aquaviario() const;
    impressao::Banda titulosDocumentos() const;
    impressao::Banda observacoes() const;

    QImage m_logo;
    QString m_protocolo;
    bool m_invertido = false;
    QString m_aviso1, m_aviso2;
    QString m_obs;
};

} // namespace quorel::mdfe
