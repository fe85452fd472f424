#pragma once
// Itaú (341-7). Mixes the engine's two styles: the slip, the CNAB 240 file and lot headers, the
// end of the CNAB 240 trailer and the CNAB 240 return are the engine's, steered by hooks; the
// CNAB 240 segments and counts, the CNAB 400 header and records and the CNAB 400 return are its own.
#include "finance/banks/banco.h"

#include <span>

namespace quorel::bancos {

class LayoutRegistro;
class Registro;
struct CodigoRemessa;

// The instruction codes Itaú reads back from a remittance. Inter and Daycoval read the same codes
// but the list's last two, 49 (other data) and 71 (hybrid).
std::span<const CodigoRemessa> CodigosRemessaLidosItau(bool comOutrosDadosEHibrido);

class TVORaBancoItau : public TVORaBancoClass {
public:
    explicit TVORaBancoItau(TVORaBanco* AOwner);

    QString DefineNumeroDocumentoModulo(const TVORaTitulo& t) override;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    QString MontaInstrucoesCNAB400(const TVORaTitulo& t, int nRegistro) override;
    QString DefineEspecieDoc(const TVORaTitulo& t) override;
    QString DefineTipoSacado(const TVORaTitulo& t) override;
    QString InstrucoesProtesto(const TVORaTitulo& t) override;
    int DefinePosicaoNossoNumeroRetorno() override;
    int DefinePosicaoCarteiraRetorno() override;
    QString DefineCampoConvenio(int tamanho) override;
    QString DefineCampoDigitoAgencia() override;
    QString DefineCampoDigitoConta() override;
    QString DefineCampoDigitoAgenciaConta() override;
    QString DefinePosicaoUsoExclusivo() override;
    void EhObrigatorioAgenciaDV() override;
    QUOREL_TABELA_DE_OCORRENCIAS;
    CodigosDeRemessa InstrucoesDaRemessa() override;
    QString TipoOcorrenciaToCodRemessa(TVORaTipoOcorrencia t) override;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;
    QString MontarCampoCodigoCedente(const TVORaTitulo& t) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    QString GerarRegistroTrailler240(QStringList& ARemessa) override;
    void LerRetorno400(const LinhasRetorno& ARetorno) override;

    // The protest or negativation date and days of the title about to be written.
    void DefineDataProtestoNegativacao(const TVORaTitulo& t);
    const QDate& DataProtestoNegativacao() const { return fDataProtestoNegativacao; }
    const QString& DiasProtestoNegativacao() const { return fDiasProtestoNegativacao; }
    const QString& TipoOcorrenciaRemessa() const { return fTipoOcorrenciaRemessa; }
    static QString ConverteEspecieDoc(int codigo);
    static QString CodigoLiquidacao_Descricao(const QString& codigo);

    // The record tables, shared by the writers and the tests.
    static const LayoutRegistro& LayoutSegmentoP();
    static const LayoutRegistro& LayoutSegmentoQ();
    static const LayoutRegistro& LayoutSegmentoR();
    QUOREL_LAYOUTS_400;
    static const LayoutRegistro& LayoutMulta400();
    static const LayoutRegistro& LayoutComplemento400();
    static const LayoutRegistro& LayoutDetalhe61();
    static const LayoutRegistro& LayoutMensagem62();
    // The bank's return, at the positions its CNAB 400 reader reads.
    static const LayoutRegistro& LayoutRetornoHeader400();
    static const LayoutRegistro& LayoutRetornoDetalhe400();

private:
    // The title's CNAB 240 segments (P, Q and, for codes 01, 31 and 49, R), made in lines kept from
    // title to title, each counted in the lot once it is checked; gives how many.
    int RegistrosTransacao240(TVORaTitulo& t, const Registro* (&registros)[kRegistrosTransacao240]) override;

    QString fTipoOcorrenciaRemessa = QStringLiteral("01");
    QDate fDataProtestoNegativacao;
    QString fDiasProtestoNegativacao = QStringLiteral("0");
};

} // namespace quorel::bancos
