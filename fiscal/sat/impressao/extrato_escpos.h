#pragma once
// TVORaSATExtratoESCPOS: the CF-e receipt on a receipt printer: the full receipt of a sale, the
// summary (no item lines) and the cancellation receipt. It writes the receipt as lines of the
// receipt tag language into the linked printer's buffer and asks the printer to print it; the
// printer turns the tags into its model's commands. For the MF-e it also gives the receipt as
// plain text (GerarImpressaoFiscalMFe).
//
//     TVORaPosPrinter pos; pos.setModelo(...); pos.setPorta(...);
//     TVORaSATExtratoESCPOS extrato; extrato.setPosPrinter(&pos); sat.setExtrato(&extrato);
//     sat.ImprimirExtrato();
//
// The receipt is built block by block (Gerar..., public so tests judge each block; MontarExtrato
// and MontarCancelamento fill the buffer without printing). The MF-e text is built without the
// side-by-side logo, whose page-mode region numbers would stay in the text.
#include "fiscal/sat/impressao/extrato.h"

#include <functional>

namespace quorel {
class TVORaPosPrinter;
}

namespace quorel::sat {

enum class TAutoSimNao {
    rAuto,
    rSim,
    rNao
};

class TVORaSATExtratoESCPOS : public TVORaSATExtratoClass {
public:
    // The receipt printer (not owned; clear the link before freeing the printer).
    TVORaPosPrinter* PosPrinter() const { return m_pos; }
    void setPosPrinter(TVORaPosPrinter* pos) { m_pos = pos; }
    // The key's bar code in one line: always, never, or when the printer has Code 128 C and
    // room for it.
    TAutoSimNao ImprimeChaveEmUmaLinha = TAutoSimNao::rAuto;

    void ImprimirExtrato(cfe::TCFe* ACFe) override;
    void ImprimirExtratoResumido(cfe::TCFe* ACFe) override;
    void ImprimirExtratoCancelamento(cfe::TCFe* ACFe, cfe::TCFeCanc* ACFeCanc) override;
    // A receipt printer cannot print into a stream: EVORaSATErro.
    void ImprimirExtrato(QIODevice* AStream, cfe::TCFe* ACFe) override;
    void ImprimirExtratoResumido(QIODevice* AStream, cfe::TCFe* ACFe) override;
    void ImprimirExtratoCancelamento(QIODevice* AStream, cfe::TCFe* ACFe, cfe::TCFeCanc* ACFeCanc) override;

    // The full sale receipt as plain text (every tag removed), without QR code and without the
    // side-by-side logo; the printer's buffer is left empty. "Nenhum CFe carregado na memória" without a CF-e.
    QString GerarImpressaoFiscalMFe(cfe::TCFe* ACFe);

    // --- the receipt's blocks: each adds its lines to the printer's buffer. Montar... fill the
    // buffer with a whole receipt of the documents given, without activating or printing.
    void MontarExtrato(cfe::TCFe& ACFe, bool AResumido);
    void MontarCancelamento(cfe::TCFe& ACFe, cfe::TCFeCanc& ACFeCanc);

    bool SuportaQRCodeLateral() const;
    bool SuportaLogoLateral() const;
    QString LinhaEnderecoEmissor() const;
    void GerarCabecalho(bool Cancelamento);
    void GerarItens();
    void GerarTotais(bool Cancelamento);
    void GerarPagamentos();
    void GerarObsFisco();
    void GerarDadosEntrega();
    void GerarObsContribuinte(bool Resumido);
    void GerarRodape(bool Cancelamento);
    void GerarDadosCancelamento();
    void GerarFechamento();

private:
    void AtivarPosPrinter();
    void ImprimirCopias();
    void Add(const QString& linha);
    int Cc() const;
    int Cn() const;
    int Ce() const;
    bool suporta(const QString& tag) const;
    QString comandosQRCode(const QString& conteudo) const;
    // The QR code in a page-mode region with the text (lines joined by CR LF) in another beside it.
    void qrcodeAoLado(const QString& conteudo, const QString& texto);
    // The key in groups of four, or its digits alone when the groups do not fit the columns.
    QString chaveImpressa(const QString& chave) const;
    // The key's bar code lines; without the column test, one line whenever Code 128 C is there.
    void chaveEmBarras(const QString& chave, bool testarColunas);
    const cfe::TCFe& venda() const;
    const cfe::TCFeCanc& cancelamento() const;
    void montar(const std::function<void()>& passos);

    TVORaPosPrinter* m_pos = nullptr;
};

} // namespace quorel::sat
