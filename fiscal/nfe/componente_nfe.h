#pragma once
// TVORaNFe: the NF-e/NFC-e component. It owns the NF-e settings and the document list, answers
// the list's questions (certificate, service-table addresses, CSC, schema, folders) and builds the
// NFC-e QR code, consult address and contingency key from the configured values.
#include "fiscal/core/componente.h"
#include "fiscal/nfe/configuracao_nfe.h"
#include "fiscal/nfe/danfe.h"
#include "fiscal/nfe/evento.h"
#include "fiscal/nfe/notasfiscais.h"
#include "fiscal/nfe/qrcode_nfce.h"

#include <functional>

namespace quorel {

class TVORaNFe : public RAVOrIVi, public TDonoNotasFiscais {
public:
    TVORaNFe();
    ~TVORaNFe() override;

    TConfiguracoesNFe& Configuracoes() const { return static_cast<TConfiguracoesNFe&>(RAVOrIVi::Configuracoes()); }
    TNotasFiscais& NotasFiscais() { return FNotasFiscais; }

    TStatusVORaNFe Status() const { return FStatus; }
    // Fires OnStatusChange only when the value changes.
    void SetStatus(TStatusVORaNFe stNewStatus);

    QString GetNomeModeloDFe() override;
    QString GetNameSpaceURI() override;

    static bool CstatConfirmada(int AValue) { return CstatConfirmadaNFe(AValue); }
    static bool CstatProcessado(int AValue) { return CstatConfirmadaNFe(AValue); }
    static bool CstatCancelada(int AValue) { return CstatCanceladaNFe(AValue); }

    QString GetURLConsultaNFCe(int CUF, TpcnTipoAmbiente TipoAmbiente, double Versao);
    QString GetURLQRCode(int CUF, TpcnTipoAmbiente TipoAmbiente, const QString& AChaveNFe,
                         const QString& Destinatario, const QDateTime& DataHoraEmissao, Currency ValorTotalNF,
                         Currency ValorTotalICMS, const QString& DigestValue, double Versao);
    QString GerarChaveContingencia(const TNFe& FNFe) { return quorel::GerarChaveContingencia(FNFe); }

    // TDonoNotasFiscais
    TDFeSSL& SSL() override { return RAVOrIVi::SSL(); }
    int ModeloDF() const override { return Configuracoes().Geral().ModeloDFCodigo(); }
    TpcnVersaoDF VersaoDF() const override { return Configuracoes().Geral().VersaoDF; }
    TpcnTipoAmbiente Ambiente() const override { return Configuracoes().WebServices().Ambiente; }
    TpcnTipoEmissao FormaEmissao() const override { return Configuracoes().Geral().FormaEmissao; }
    void ConfigurarEscritor(TNFeW& AEscritor) const override;
    TpcnVersaoQrCode VersaoQRCode() const override { return Configuracoes().Geral().VersaoQRCode; }
    TTokenCSC TokenCSC() const override { return { Configuracoes().Geral().IdCSC(), Configuracoes().Geral().CSC() }; }
    QString URLQRCode(int CUF, TpcnTipoAmbiente TipoAmbiente, TpcnVersaoQrCode AVersaoQR) override;
    QString URLConsultaNFCe(int CUF, TpcnTipoAmbiente TipoAmbiente, TpcnVersaoQrCode AVersaoQR) override;
    QString ArquivoSchemaNFe(double AVersao, int AModelo, int ACUF) override;
    QString PastaNFe(const TNFe& ANFe) override;
    bool SalvarAoAssinar() const override;
    bool ExibirErroSchema() const override { return Configuracoes().Geral().ExibirErroSchema; }

    // The linked DANFE printer (not owned): linking here links the printer to this component too.
    TDANFeLigado* DANFE() const override { return FDANFE; }
    void SetDANFE(TDANFeLigado* Value);
    // The event lote the event printouts read.
    TEventoNFe& EventoNFe() { return FEventoNFe; }
    // The printer's event and voiding printouts ("Componente DANFE não associado." without one).
    void ImprimirEvento();
    void ImprimirEventoPDF();
    void ImprimirInutilizacao();
    void ImprimirInutilizacaoPDF();

protected:
    std::unique_ptr<TConfiguracoes> CreateConfiguracoes() override;

private:
    QString urlDeParams(int CUF, TpcnTipoAmbiente TipoAmbiente, const QString& chave, TpcnVersaoQrCode AVersaoQR);

    TNotasFiscais FNotasFiscais;
    TEventoNFe FEventoNFe;
    TDANFeLigado* FDANFE = nullptr;
    TStatusVORaNFe FStatus = TStatusVORaNFe::stIdle;
};

} // namespace quorel
