#pragma once
// TVORaSATExtratoClass: what the two CF-e receipts (the consumer's printed extract of a SAT or
// MF-e sale or cancellation) share: the link with the SAT component, the switches both layouts
// read, the choice of the documents of each print, the layout asked for (sale, summary,
// cancellation), the QR code's content and the texts both layouts print the same way.
//
// The layouts derive from it: TVORaSATExtratoESCPOS (extrato_escpos.h, receipt printers) and
// TVORaSATExtratoFortes (extrato_fortes.h, a roll-width page for the printer, the preview or a
// PDF). The SAT data module keeps one of each, links the one the terminal's settings choose:
//
//     TVORaSATExtratoESCPOS extrato; extrato.setPosPrinter(&pos);
//     sat.setExtrato(&extrato);             // or extrato.setVORaSAT(&sat): the link goes both ways
//     sat.ImprimirExtrato();                // the component's CFe, through the linked receipt
//
// The receipts are kept apart from fiscal/sat so that the SAT engine links neither the report layer
// nor the receipt printer. TVORaSAT::ImprimirExtrato, ImprimirExtratoResumido and
// ImprimirExtratoCancelamento print the component's CFe or CFeCanc through the linked receipt; the
// receipt's own print calls take documents directly (a null one means the component's). On purpose,
// unlike the letter of the layouts: the notes to the tax authority of both CF-e layouts (0.07 under
// infAdic, 0.08 at document level) are printed, each once, whenever there is any.
#include "base/currency.h"
#include "fiscal/impressao/relatorio_dfe.h"
#include "fiscal/sat/sat_extrato.h"

#include <QDate>
#include <QImage>
#include <QStringList>
#include <QTime>

class QIODevice;

namespace quorel::sat {

enum class TVORaSATExtratoFiltro {
    fiNenhum,
    fiPDF,
    fiHTML
};
enum class TVORaSATExtratoLayOut {
    lCompleto,
    lResumido,
    lCancelamento
};

class TVORaSATExtratoClass : public RAVOrIViReport, public TExtratoSAT {
public:
    TVORaSATExtratoClass();
    ~TVORaSATExtratoClass() override;

    // --- settings (the SAT component link is TExtratoSAT::VORaSAT / setVORaSAT)
    bool ImprimeQRCode = true;
    bool ImprimeMsgOlhoNoImposto = true;
    // The consumer line also when no CPF/CNPJ was given ("CONSUMIDOR NÃO IDENTIFICADO").
    bool ImprimeCPFNaoInformado = true;
    const QImage& PictureLogo() const { return m_pictureLogo; }
    void setPictureLogo(const QImage& imagem) { m_pictureLogo = imagem.copy(); }
    TVORaSATExtratoFiltro Filtro = TVORaSATExtratoFiltro::fiNenhum;
    QString MsgAppQRCode = MsgAppQRCodePadrao();
    bool ImprimeEmUmaLinha = true;
    bool ImprimeDescAcrescItem = true;
    bool ImprimeCodigoEan = false;
    bool ImprimeQRCodeLateral = true;
    bool ImprimeLogoLateral = true;

    static QString MsgAppQRCodePadrao();

    // --- state of the print under way
    TVORaSATExtratoLayOut LayOut() const { return m_layout; }
    cfe::TCFe* CFe() const { return m_cfe; }
    cfe::TCFeCanc* CFeCanc() const { return m_cfeCanc; }
    QIODevice* Stream() const { return m_stream; }

    // --- print operations. A null document means the linked SAT component's CFe (CFeCanc);
    // without one, "Componente VORaSAT não atribuído". The base only records the documents and
    // the layout; each layout calls it first and then prints.
    void ImprimirExtrato(cfe::TCFe* ACFe) override;
    void ImprimirExtratoResumido(cfe::TCFe* ACFe) override;
    void ImprimirExtratoCancelamento(cfe::TCFe* ACFe, cfe::TCFeCanc* ACFeCanc) override;
    // The same into a stream (the report-form layout writes a PDF there).
    virtual void ImprimirExtrato(QIODevice* AStream, cfe::TCFe* ACFe);
    virtual void ImprimirExtratoResumido(QIODevice* AStream, cfe::TCFe* ACFe);
    virtual void ImprimirExtratoCancelamento(QIODevice* AStream, cfe::TCFe* ACFe, cfe::TCFeCanc* ACFeCanc);

    // "key|yyyymmddhhnnss|total with two decimals and a point|consumer document|signature",
    // the same on any machine whatever its locale.
    static QString CalcularConteudoQRCode(const QString& ID, const QDateTime& dEmi_hEmi, Currency Valor,
                                          const QString& CNPJCPF, const QString& assinaturaQRCODE);
    // The content of a sale's and of a cancellation's QR code.
    static QString ConteudoQRCode(const cfe::TCFe& ACFe);
    static QString ConteudoQRCode(const cfe::TCFeCanc& ACFeCanc);

    // The folder with "SAT" appended.
    QString GetSeparadorPathPDF(const QString& aInitialPath) override;

    // --- texts both layouts print alike
    // The SAT's serial number in three groups of three digits ("900.004.019").
    static QString FormatarSerieSAT(int nserieSAT);
    // "DD/MM/YYYY - hh:nn:ss".
    static QString FormatarDataHoraEmissao(QDate dEmi, QTime hEmi);
    static QDateTime DataHoraEmissao(QDate dEmi, QTime hEmi);
    // The 44 digits of a document's Id (an "CFe" prefix left from a hand-filled model ignored).
    static QString Chave(const QString& ID);
    // The extract number: "000000" in the test environment, else nCFe in six digits.
    static QString NumeroExtrato(bool homologacao, int nCFe);
    // The notes to the tax authority: the Simples Nacional note first when the issuer is in it,
    // then every observation of the document (the layout 0.07 list and the 0.08 one, each note
    // once) as xCampo + "-" + xTexto.
    static QStringList ObservacoesFisco(const cfe::TCFe& ACFe);
    // The quantity as printed: its integer text when whole, else through the mask.
    static QString TextoQuantidade(Currency qCom, const QString& mascara);

protected:
    // Called by the layouts when they finish, also after a failure.
    void LimparStream() { m_stream = nullptr; }

private:
    void escolher(cfe::TCFe* ACFe, cfe::TCFeCanc* ACFeCanc, bool cancelamento);

    QImage m_pictureLogo;
    TVORaSATExtratoLayOut m_layout = TVORaSATExtratoLayOut::lCompleto;
    cfe::TCFe* m_cfe = nullptr;
    cfe::TCFeCanc* m_cfeCanc = nullptr;
    QIODevice* m_stream = nullptr;
};

} // namespace quorel::sat
