#pragma once
// RAVOrIViReport: what every printout of a fiscal document shares (NF-e DANFE, NFC-e receipt,
// event printout, CF-e receipt, transport printouts): printer and copies, preview switches, the
// PDF folder and file name, margins, logo, the free texts of the foot and the number formats of
// item quantities and unit values. Nothing here knows a particular document.
#include "fiscal/core/tables/tabelas.h"
#include "report/ajustes.h"

#include <QString>

#include <functional>

namespace quorel::relatorio {
struct Documento;
}

namespace quorel {

// Number formats of item quantities and unit values.
class TCasasDecimais {
public:
    TDetFormato Formato = TDetFormato::tdetInteger;
    // Decimals of quantities, kept within 0..4.
    int qCom() const { return m_qCom; }
    void setqCom(int valor) { m_qCom = valor < 0 ? 0 : (valor > 4 ? 4 : valor); }
    // Decimals of unit values, kept within 0..10.
    int vUnCom() const { return m_vUnCom; }
    void setvUnCom(int valor) { m_vUnCom = valor < 0 ? 0 : (valor > 10 ? 10 : valor); }
    QString MaskqCom = QStringLiteral(",0.00");
    QString MaskvUnCom = QStringLiteral(",0.00");

private:
    int m_qCom = 2;
    int m_vUnCom = 2;
};

using TExpandeLogoMarcaConfig = relatorio::ExpandeLogoMarcaConfig;

class RAVOrIViReport {
public:
    RAVOrIViReport() = default;
    virtual ~RAVOrIViReport() = default;
    RAVOrIViReport(const RAVOrIViReport&) = delete;
    RAVOrIViReport& operator=(const RAVOrIViReport&) = delete;

    // The credit line printed at the foot of receipts until the program sets its own.
    static QString SistemaPadrao();

    QString Impressora;
    // PDF file name. Setting it: trimmed; a folder part goes to PathPDF and only the file
    // name is kept; a name without extension gets ".pdf"; an empty value clears it.
    QString NomeDocumento() const { return m_nomeDocumento; }
    void setNomeDocumento(const QString& valor);
    int NumCopias() const { return m_numCopias; }
    void setNumCopias(int valor); // a negative value is ignored
    bool MostraPreview = true;
    bool MostraSetup = false;
    bool MostraStatus = true;
    // The PDF folder, with a final "/": the stored folder, or the program's folder + "pdf/"
    // when none; with UsaSeparadorPathPDF, the per-document sub-folder of GetSeparadorPathPDF.
    QString PathPDF();
    // Setting it: trimmed; a value with a file extension keeps its folder and hands its file
    // name to NomeDocumento; an empty value leaves the folder as it was.
    void setPathPDF(const QString& valor);
    QString PathPDFArmazenado() const { return m_pathPDF; }
    // The full PDF file name of one document: NomeDocumento when set (its folder and extension
    // replace the default ones), else the PDF folder + the document's default name.
    QString NomeArquivoPDF(const QString& nomePadrao);
    // Full name(s) of the last PDF written (several joined by CR LF).
    QString ArquivoPDF() const { return m_arquivoPDF; }
    bool UsaSeparadorPathPDF = false;
    QString Logo; // a file name, or the picture data itself
    QString Sistema = SistemaPadrao();
    QString Usuario;
    QString Site;
    QString Email;
    double MargemInferior = 8.0;
    double MargemSuperior = 8.0;
    double MargemEsquerda = 6.0;
    double MargemDireita = 5.1;
    bool ExpandeLogoMarca = false;
    TExpandeLogoMarcaConfig& ExpandeLogoMarcaConfig() { return m_expandeLogo; }
    const TExpandeLogoMarcaConfig& ExpandeLogoMarcaConfig() const { return m_expandeLogo; }
    TCasasDecimais& CasasDecimais() { return m_casas; }
    const TCasasDecimais& CasasDecimais() const { return m_casas; }
    bool AlterarEscalaPadrao = false;
    int NovaEscala = 96;
    bool FormularioContinuo = false;

    // The folder with the per-document sub-folder appended; the base gives it back unchanged.
    virtual QString GetSeparadorPathPDF(const QString& aInitialPath);
    // A whole quantity prints as its shortest text unless decimals are forced; otherwise the
    // mask, or thousands grouping with qCom decimals.
    virtual QString FormatarQuantidade(double dValor, bool dForcarDecimais = true);
    virtual QString FormatarValorUnitario(double dValor);

    // Every occurrence of ABloco (case-sensitive) wrapped in ATag and its closing tag ("<n>"
    // closes with "</n>").
    static QString AplicarAtributoTexto(const QString& ATexto, const QString& ABloco, const QString& ATag);

    // When set, an A4 printout hands its laid-out pages here instead of showing the preview or
    // printing (tests, or a screen with a preview of its own).
    std::function<void(const relatorio::Documento&)> OnImprimirDocumento;

    // The settings the report layer takes for the printer and the preview.
    relatorio::AjustesImpressao AjustesImpressao() const;

protected:
    void setArquivoPDF(const QString& valor) { m_arquivoPDF = valor; }

private:
    QString m_nomeDocumento;
    int m_numCopias = 1;
    QString m_pathPDF;
    QString m_arquivoPDF;
    TExpandeLogoMarcaConfig m_expandeLogo;
    TCasasDecimais m_casas;
};

} // namespace quorel
