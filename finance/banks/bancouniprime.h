#pragma once
// Uniprime (099-X) and Uniprime Norte PR (084-1): the CNAB 400 family of the Cresol layouts
// (bancocresol.h) with columns and tables of their own; Uniprime also reads CNAB 240 returns.
// Norte PR differs only in its number, its detail and message records, the company code its
// returns are checked against and a few reason texts.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class TVORaUniprime : public TVORaBancoClass {
public:
    explicit TVORaUniprime(TVORaBanco* AOwner);

    QString CalcularDigitoVerificador(const TVORaTitulo& t) override;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    QUOREL_TABELA_DE_OCORRENCIAS;
    CodigosDeRemessa InstrucoesDaRemessa() override;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    QUOREL_RETORNO_PROPRIO;

    // The species code of the CNAB 400 detail ("DM" 01 ... "Outros" 99; another as written, cut to 2).
    static QString EspecieCnab400(const QString& especie);

protected:
    // What the return's company code (027-046) must be.
    virtual QString codigoEmpresaRetorno();
};

class TVORaUniprimeNortePR : public TVORaUniprime {
public:
    explicit TVORaUniprimeNortePR(TVORaBanco* AOwner);

    using TVORaBancoClass::CodMotivoRejeicaoToDescricao;
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    void LerRetorno240(const LinhasRetorno& ARetorno) override;

    // The four characters of instruction and protest days the detail writes at 157-160.
    static QString Instrucao(const TVORaTitulo& t);

protected:
    QString codigoEmpresaRetorno() override;
};

} // namespace quorel::bancos
