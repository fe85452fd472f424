#pragma once
// Banco Daycoval (707-2): slips with the payee's operation in the free field, a CNAB 400
// remittance whose titles carry their invoices in records "4" (three a record), remittance files
// named by the day ("2HQ15031.txt" upwards) and its own CNAB 400 return. No CNAB 240: the engine
// refuses such a remittance before anything is written.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;

class TVORaBancoDaycoval : public TVORaBancoClass {
public:
    explicit TVORaBancoDaycoval(TVORaBanco* AOwner);

    QUOREL_CAMPOS_DO_BOLETO;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    OcorrenciasDoBanco TabelaDeOcorrencias() override;
    CodigosDeRemessa InstrucoesDaRemessa() override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    void LerRetorno400(const LinhasRetorno& ARetorno) override;
    QString CalcularNomeArquivoRemessa() override;

    // The invoice records of a title: every invoice of its list, three a record.
    void GerarRegistrosNFe(const TVORaTitulo& t, QStringList& ARemessa);

    QUOREL_LAYOUTS_400;
    static const LayoutRegistro& LayoutNFe400();
    static const LayoutRegistro& LayoutNotaFiscal();

private:
    QString nossoNumero10(const TVORaTitulo& t) const;
};

} // namespace quorel::bancos
