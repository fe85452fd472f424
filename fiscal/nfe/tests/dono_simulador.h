#pragma once
// A settings owner that signs with the certificate the tax-authority simulator issued, and the
// post of a signed note the way the authorisation service sends it (a synchronous lote of one).
#include "fiscal/nfe/notasfiscais.h"
#include "testsupport/simulador_sefaz.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quorel::teste {

// The issuer the simulator's certificate and CSC are made for.
extern const QString kEmitenteSimulador;

// The issuer's wall clock (UTC-3), whatever the machine's zone.
QDateTime relogioSP();
// A minute before it: an NFC-e must be sent at once, and never ahead of the authority's clock.
QDateTime agoraSP();

class DonoSimulador : public TDonoNotasFiscais {
public:
    DonoSimulador(const QString& pfx, const QString& ca, int modelo = 65);
    TDFeSSL& SSL() override { return m_ssl; }
    int ModeloDF() const override { return m_modelo; }
    TpcnVersaoDF VersaoDF() const override { return TpcnVersaoDF::ve400; }
    TpcnTipoAmbiente Ambiente() const override { return TpcnTipoAmbiente::taHomologacao; }
    TpcnTipoEmissao FormaEmissao() const override { return TpcnTipoEmissao::teNormal; }
    void ConfigurarEscritor(TNFeW&) const override { }
    TpcnVersaoQrCode VersaoQRCode() const override { return TpcnVersaoQrCode::veqr200; }
    TTokenCSC TokenCSC() const override;
    QString URLQRCode(int, TpcnTipoAmbiente, TpcnVersaoQrCode) override;
    QString URLConsultaNFCe(int, TpcnTipoAmbiente, TpcnVersaoQrCode) override;
    QString ArquivoSchemaNFe(double, int, int) override;
    QString PastaNFe(const TNFe&) override { return {}; }
    bool SalvarAoAssinar() const override { return false; }
    bool ExibirErroSchema() const override { return true; }
    int UFCodigo() const override { return 35; }
    QDateTime DataHoraAtual() override { return relogioSP(); }

private:
    TDFeSSL m_ssl;
    int m_modelo;
};

// The simulator for the issuer above, with its CSC and the extra options given (--uf SP, ...).
QStringList opcoesSimulador(const QStringList& extras = {});

// Posts a signed note; the simulator's whole answer.
QString autorizarNoSimulador(const SimuladorSefaz& sim, TDFeSSL& ssl, const QString& xmlAssinado);

// The protocol's cStat in an authorisation answer; 0 when there is no protocol.
int cStatProtocolo(const QString& resposta);

} // namespace quorel::teste
