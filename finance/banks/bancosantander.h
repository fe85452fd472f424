#pragma once
// Santander (033-7) and Banco Sofisa on Santander's records (033 on the slip, 637 as the
// correspondent). Santander writes and reads both CNAB layouts itself: CNAB 240 segments P, Q, R
// (fine), Y (PIX key) and S (messages) with its own return reader; CNAB 400 with one message
// record per line and a trailer that carries the count and the sum of the values. Sofisa keeps
// Santander's slip and reader and writes its own CNAB 400 records; it has no CNAB 240 remittance.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;
class Registro;

class TVORaBancoSantander : public TVORaBancoClass {
public:
    explicit TVORaBancoSantander(TVORaBanco* AOwner);

    QString DefineNumeroDocumentoModulo(const TVORaTitulo& t) override;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    QString DefineEspecieDoc(const TVORaTitulo& t) override;
    QString InstrucoesProtesto(const TVORaTitulo& t) override;
    QString DefineCaracTitulo(const TVORaTitulo& t) override;
    LinhaRetorno DefineNossoNumeroRetorno(LinhaRetorno linha) override;
    int DefinePosicaoNossoNumeroRetorno() override;
    QUOREL_TABELA_DE_OCORRENCIAS;
    CodigosDeRemessa InstrucoesDaRemessa() override;
    QString TipoOcorrenciaToCodRemessa(TVORaTipoOcorrencia t) override;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;
    QString MontarCampoCodigoCedente(const TVORaTitulo& t) override;
    QUOREL_REMESSA_400;
    QUOREL_REMESSA_240_EM_REGISTROS;
    QUOREL_RETORNO_PROPRIO;
    bool AceitaBancoRetorno(int numero) override;

    QString DefineTipoCarteira(const TVORaTitulo& t);
    using TVORaBancoClass::DefineTipoDocumento;
    QString DefineTipoDocumento(const TVORaTitulo& t);
    QString MontaInstrucoes1CNAB240(const TVORaTitulo& t);
    QString MontaInstrucoes2CNAB240(const TVORaTitulo& t);
    // The wallet code of the CNAB 400 detail.
    QString DefineCarteira(const TVORaTitulo& t);
    // The kind of document of a CNAB 400 return code; empty for a code without one.
    static QString CodEspecieDocToTipo(const QString& codigo);

    // The three fields the protest and write-off instructions fill, worked out from the title's
    // dates and instructions, which the remittance writes back into the title.
    QString MontarInstrucoesProtesto(TVORaTitulo& t);

    QUOREL_LAYOUTS_240;
    static const LayoutRegistro& LayoutSegmentoY();
    static const LayoutRegistro& LayoutSegmentoS();
    QUOREL_LAYOUTS_400;
    static const LayoutRegistro& LayoutMensagem400();
    static const LayoutRegistro& LayoutTrailer400();

protected:
    // Where a CNAB 400 return detail keeps the our number (Santander 063-069, Sofisa 095-106).
    virtual LinhaRetorno nossoNumeroRetorno400(LinhaRetorno linha) const;
    // The wallets the CNAB 400 codes 4, 5 and 6 stand for on the slip.
    // Santander's second instruction is always "2", whatever the shop set up.
    QString SegundaInstrucaoDaRemessa(const QString&) const override { return QStringLiteral("2"); }
    virtual const char* carteiraDoCodigo400(int codigo) const;
    // A species code of the return that has no kind of document: Santander clears it, Sofisa
    // keeps the title's.
    virtual bool limpaEspecieDesconhecida() const { return true; }
    // The sum of the face values written since the CNAB 400 header.
    Currency m_totalTitulos;

private:
    QString instrucoes(const TVORaTitulo& t, QString& instrucao1, QString& instrucao2);
    // The title's CNAB 240 segments (P; for an entry Q, R with a fine, Y with a PIX key, and S),
    // made in lines kept from title to title, each checked before the next is made; gives how many.
    int RegistrosTransacao240(TVORaTitulo& t, const Registro* (&registros)[kRegistrosTransacao240]) override;
};

class TVORaBancoSofisaSantander : public TVORaBancoSantander {
public:
    explicit TVORaBancoSofisaSantander(TVORaBanco* AOwner);

    OcorrenciasDoBanco TabelaDeOcorrencias() override;
    TVORaTipoOcorrencia CodOcorrenciaToTipoRemessa(int codigo) override;
    QString TipoOcorrenciaToCodRemessa(TVORaTipoOcorrencia t) override;
    QString MontarCampoCodigoCedente(const TVORaTitulo& t) override;
    QUOREL_REMESSA_400;
    QString GerarRegistroHeader240(int NumeroRemessa) override;
    bool AceitaBancoRetorno(int numero) override;

    QUOREL_LAYOUTS_400;
    static const LayoutRegistro& LayoutMensagem400();

protected:
    LinhaRetorno nossoNumeroRetorno400(LinhaRetorno linha) const override;
    const char* carteiraDoCodigo400(int codigo) const override;
    bool limpaEspecieDesconhecida() const override { return false; }
};

} // namespace quorel::bancos
