#pragma once
// The MDF-e code tables: each enumeration to its published code and back (ok tells whether the
// code was known; an unknown code gives the table's first value), the service and schema names of
// each message layout, the layout version, and the MDF-e event codes.
#include "fiscal/core/tables/tabelas.h"

#include <QString>

namespace quorel::mdfe {

enum class TTpEmitenteMDFe {
    teTransportadora,
    teTranspCargaPropria,
    teTranspCTeGlobalizado
};
enum class TModalMDFe {
    moRodoviario,
    moAereo,
    moAquaviario,
    moFerroviario
};
enum class TVersaoMDFe {
    ve100,
    ve300
};
enum class TLayOutMDFe {
    LayMDFeRecepcao,
    LayMDFeRetRecepcao,
    LayMDFeConsulta,
    LayMDFeStatusServico,
    LayMDFeEvento,
    LayMDFeConsNaoEnc,
    LayMDFeDistDFeInt,
    LayMDFeRecepcaoSinc
};
enum class TSchemaMDFe {
    schErro,
    schMDFe,
    schEventoMDFe,
    schconsReciMDFe,
    schconsSitMDFe,
    schconsStatServMDFe,
    schmdfeModalAereo,
    schmdfeModalAquaviario,
    schmdfeModalFerroviario,
    schmdfeModalRodoviario,
    schevCancMDFe,
    schevEncMDFe,
    schevIncCondutorMDFe,
    schdistDFeInt,
    schconsMDFeNaoEnc,
    schevInclusaoDFeMDFe,
    schevPagtoOperMDFe,
    schevConfirmaServMDFe,
    schevAlteracaoPagtoServMDFe
};
enum class TStatusVORaMDFe {
    stMDFeIdle,
    stMDFeStatusServico,
    stMDFeRecepcao,
    stMDFeRetRecepcao,
    stMDFeConsulta,
    stMDFeRecibo,
    stMDFeEmail,
    stMDFeEvento,
    stMDFeDistDFeInt,
    stMDFeEnvioWebService
};
enum class TTransportadorMDFe {
    ttNenhum,
    ttETC,
    ttTAC,
    ttCTC
};
enum class TRspSegMDFe {
    rsEmitente,
    rsTomadorServico
};
enum class TCarga {
    tcGranelSolido,
    tcGranelLiquido,
    tcFrigorificada,
    tcConteinerizada,
    tcCargaGeral,
    tcNeogranel,
    tcPerigosaGranelSolido,
    tcPerigosaGranelLiquido,
    tcPerigosaCargaFrigorificada,
    tcPerigosaConteinerizada,
    tcPerigosaCargaGeral
};
enum class TIndPag {
    ipVista,
    ipPrazo
};
enum class TComp {
    tcValePedagio,
    tcImpostos,
    tcDespesas,
    tcOutros
};
enum class TtpValePed {
    tvpNenhum,
    tvpTAG,
    tvpCupom,
    tvpCartao
};
enum class TcategCombVeic {
    tcNenhum,
    tcVeicCom2Eixos,
    tcVeicCom3Eixos,
    tcVeicCom4Eixos,
    tcVeicCom5Eixos,
    tcVeicCom6Eixos,
    tcVeicCom7Eixos,
    tcVeicCom8Eixos,
    tcVeicCom9Eixos,
    tcVeicCom10Eixos,
    tcVeicComAcima10Eixos
};
enum class TtpAntecip {
    taNenhum,
    taNaoPermiteAntecipar,
    taPermiteAntecipar,
    taPermiteAnteciparComConfirmacao
};

#define QUOREL_CODEC_MDFE(Enum, ParaTexto, DeTexto) \
    QString ParaTexto(Enum t);                      \
    Enum DeTexto(bool& ok, const QString& s);

QUOREL_CODEC_MDFE(TTpEmitenteMDFe, TpEmitenteToStr, StrToTpEmitente)
QUOREL_CODEC_MDFE(TModalMDFe, ModalToStr, StrToModal)
QUOREL_CODEC_MDFE(TVersaoMDFe, VersaoMDFeToStr, StrToVersaoMDFe)
QUOREL_CODEC_MDFE(TLayOutMDFe, LayOutToServico, ServicoToLayOut)
QUOREL_CODEC_MDFE(TTransportadorMDFe, TTransportadorToStr, StrToTTransportador)
QUOREL_CODEC_MDFE(TRspSegMDFe, RspSeguroMDFeToStr, StrToRspSeguroMDFe)
QUOREL_CODEC_MDFE(TCarga, TCargaToStr, StrToTCarga)
QUOREL_CODEC_MDFE(TIndPag, TIndPagToStr, StrToTIndPag)
QUOREL_CODEC_MDFE(TComp, TCompToStr, StrToTComp)
QUOREL_CODEC_MDFE(TIndicador, indAltoDesempToStr, StrToindAltoDesemp)
QUOREL_CODEC_MDFE(TtpValePed, tpValePedToStr, StrTotpValePed)
QUOREL_CODEC_MDFE(TcategCombVeic, categCombVeicToStr, StrTocategCombVeic)
QUOREL_CODEC_MDFE(TtpAntecip, tpAntecipToStr, StrTotpAntecip)
#undef QUOREL_CODEC_MDFE

QString RspSeguroMDFeToStrText(TRspSegMDFe t);
TSchemaMDFe LayOutToSchema(TLayOutMDFe t);
QString SchemaMDFeToStr(TSchemaMDFe t);
TVersaoMDFe DblToVersaoMDFe(bool& ok, double d);
double VersaoMDFeToDbl(TVersaoMDFe t);
QString GetVersaoModalMDFe(TVersaoMDFe versao, TModalMDFe modal);
TpcnTpEvento StrToTpEventoMDFe(bool& ok, const QString& s);
// Registers the event codes with the core under "MDFe" (done once, at start-up).
void RegistrarEventosMDFe();

// indAntecipaAdiant as read: the contractor's consent to advance the payment is given only when the
// file says so; an absent element stays "no".
inline TIndicador IndicadorAntecipacao(const QString& texto)
{
    bool ok = false;
    return texto.trimmed().isEmpty() ? TIndicador::tiNao : StrToTIndicador(ok, texto);
}

} // namespace quorel::mdfe
