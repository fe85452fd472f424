#pragma once
// TVORaNFeDANFeRL: the A4 DANFE of model 55 NF-e and the A4 event printout. Each call lays the
// note (or event) out in pages through the report layer and then previews, prints or writes the
// PDF (file or stream). Several notes printed together make one job, each numbered from its own
// page 1.
#include "fiscal/nfe/messages/evento.h"
#include "fiscal/nfe/impressao/danfe_texto.h"

#include <QColor>

namespace quorel {

namespace relatorio {
struct Documento;
struct InformacaoPdf;
} // namespace relatorio

enum class TNomeFonte : std::uint8_t {
    nfTimesNewRoman,
    nfCourierNew,
    nfArial
};

// The family name the A4 layouts draw with.
QString FamiliaFonte(TNomeFonte nome);

// The font choices of the A4 layouts.
struct TFonte {
    TNomeFonte Nome = TNomeFonte::nfTimesNewRoman;
    bool Negrito = false;
    int TamanhoFonteRazaoSocial = 8;
    int TamanhoFonteEndereco = 0; // 0 or less: 7
    int TamanhoFonteInformacoesComplementares = 8;
    int TamanhoFonteDemaisCampos = 8;
};

class TVORaNFeDANFeRL : public TVORaNFeDANFEClass {
public:
    TVORaNFeDANFeRL();
    QString NomeClasse() const override { return QStringLiteral("TVORaNFeDANFeRL"); }

    QString MarcadAgua; // picture file drawn behind the body of every page
    int LarguraCodProd = 54; // product-code column of the item table
    TFonte& Fonte() { return m_fonte; }
    const TFonte& Fonte() const { return m_fonte; }
    // Always false with the portrait layout, which has no EAN column.
    bool ExibeEAN() const { return m_exibeEAN; }
    virtual void SetExibeEAN(bool valor);
    int AltLinhaComun = 30; // height of a row of the boxed blocks
    int EspacoEntreProdutos = 7; // item row height when 13 or more
    bool AlternaCoresProdutos = false;
    bool LogoemCima = false;
    bool ImprimeContinuacaoDadosAdicionaisPrimeiraPagina = false;

    void SetTipoDANFE(TpcnTipoImpressao AValue) override;

    // The note given, or every note loaded in the linked component, as one job.
    void ImprimirDANFE(const TNFe* ANFe = nullptr) override;
    // One PDF file per note; ArquivoPDF gets the names (CR LF between them).
    void ImprimirDANFEPDF(const TNFe* ANFe = nullptr) override;
    // The DANFE PDF into the stream ("AStream precisa estar definido" without one).
    void ImprimirDANFEPDF(QIODevice* AStream, const TNFe* ANFe = nullptr) override;
    // Every event of the linked component's event list, each with its note when loaded.
    void ImprimirEVENTO(const TNFe* ANFe = nullptr) override;
    void ImprimirEVENTOPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirEVENTOPDF(QIODevice* AStream, const TNFe* ANFe = nullptr) override;

    // The pages of one note's DANFE and of one event printout (with its note, or none).
    relatorio::Documento GerarDANFE(const TNFe& ANFe);
    relatorio::Documento GerarEvento(const TInfEventoCollectionItem& AEvento, const TNFe* ANFe);
    // The PDF document information of a note ("DANFE - Nota fiscal nº 000.001.234", keywords).
    static relatorio::InformacaoPdf InformacaoPDF(const TNFe& ANFe, const QString& prefixoTitulo);

private:
    void verificarTipo(const QString& operacao) const;
    QList<std::pair<const TInfEventoCollectionItem*, const TNFe*>> eventosComNotas(const TNFe* ANFe) const;

    TFonte m_fonte;
    bool m_exibeEAN = false;
};

} // namespace quorel
