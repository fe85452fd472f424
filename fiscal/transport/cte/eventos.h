#pragma once
// CT-e events: one event reported against an authorised CT-e, CT-e OS or GTV-e (cancellation,
// correction letter, EPEC, multimodal registration, service in disagreement, GTV information,
// delivery proof and its cancellation), the batch TEventoCTe that writes the eventoCTe message
// and reads stored events back, and the reader TRetEventoCTe of an answer (retEventoCTe) or a
// processed event (procEventoCTe).
//
//     TEventoCTe lote;
//     lote.Versao = "4.00";
//     TInfEvento& e = lote.Evento.New().InfEvento;
//     e.chCTe = chave; e.tpEvento = TpcnTpEvento::teCancelamento; e.nSeqEvento = 1; ...
//     if (!lote.GerarXML()) mostrar(lote.Gerador.ListaDeAlertas);
//
// The message carries one event. The writer raises nothing for bad data: each broken rule is an
// alert and the message is still written whole; a batch holding more than one event is refused
// with an alert and an empty output, so no event is ever taken as sent when it was not written.
#include "base/currency.h"
#include "base/errors.h"
#include "fiscal/core/webservices/evento_dfe_modelo.h"
#include "fiscal/transport/cte/conversao.h"

#include <QDateTime>
#include <QString>

namespace quorel::cte {

class EventoCTeException : public Erro {
public:
    using Erro::Erro;
};

// The fixed conditions of use of the correction letter (572 characters).
extern const QString kCondicoesUsoCCeCTe;

struct TInfCorrecaoCollectionItem {
    QString grupoAlterado, campoAlterado, valorAlterado;
    int nroItemAlterado = 0;
};
struct TInfEspecieEventoItem {
    TEspecie tpEspecie = TEspecie::teNumerario;
    Currency vEspecie;
};
struct TInfRemDest {
    QString CNPJCPF, IE, UF, xNome;
};
struct TInfGTVCollectionItem {
    QString nDoc, id, serie, subserie;
    QDateTime dEmi;
    int nDV = 0;
    Currency qCarga;
    TListaDona<TInfEspecieEventoItem> infEspecie;
    TInfRemDest rem, dest;
    QString placa, UF, RNTRC;
};
struct TInfEntregaCollectionItem {
    QString chNFe;
};

class TDetEvento {
public:
    QString descEvento, nProt, xJust, xOBS;
    Currency vICMS, vICMSST, vTPrest, vCarga;
    TpcteTomador toma = TpcteTomador::tmRemetente;
    QString UF, CNPJCPF, IE;
    TpcteModal modal = TpcteModal::mdRodoviario;
    QString UFIni, UFFim;
    TpcteTipoCTe tpCTe = TpcteTipoCTe::tcNormal;
    QDateTime dhEmi;
    QString xRegistro, nDoc;
    TListaDona<TInfCorrecaoCollectionItem> infCorrecao;
    // Any assignment stores the fixed conditions-of-use text; a new detail holds none.
    const QString& xCondUso() const { return m_xCondUso; }
    void setxCondUso(const QString&) { m_xCondUso = kCondicoesUsoCCeCTe; }
    TListaDona<TInfGTVCollectionItem> infGTV;
    QDateTime dhEntrega;
    QString xNome;
    double latitude = 0, longitude = 0;
    QString hashEntrega;
    QDateTime dhHashEntrega;
    TListaDona<TInfEntregaCollectionItem> infEntrega;
    QString nProtCE;

private:
    QString m_xCondUso;
};

class TInfEvento : public evento_dfe::TInfEventoDFe {
public:
    QString CNPJ; // the author's CNPJ or CPF
    // The receiving body: for an EPEC the authoriser of the issuing state's contingency; otherwise
    // the stored body, or when it is 0 the state code at the head of the key (0 if not digits).
    int cOrgao() const;
    QString chCTe;
    TDetEvento detEvento;

    // The text written as descEvento; empty for a type without one.
    QString DescEvento() const;
    // The printable title of any event type ("Não Definido" for one without).
    static QString DescricaoTipoEvento(TpcnTpEvento tpEvento);
};

struct TRetInfEvento : evento_dfe::TRetInfEventoDFe {
    QString chCTe;
};
using TRetInfEventoCollectionItem = evento_dfe::TItemRespostaEvento<TRetInfEvento>;
using TInfEventoCollectionItem = evento_dfe::TItemLoteEvento<TInfEvento, TRetInfEvento>;

struct TGeradorOpcoesEvento {
    bool AjustarTagNro = true;
    bool NormatizarMunicipios = false;
    TpcnTagAssinatura GerarTagAssinatura = TpcnTagAssinatura::taSomenteSeAssinada;
    QString PathArquivoMunicipios;
    bool ValidarInscricoes = false;
    bool ValidarListaServicos = false;
};

class TEventoCTe : public evento_dfe::TLoteEventoDFe<TInfEventoCollectionItem> {
public:
    TGeradorOpcoesEvento Opcoes;
    QString XML;
    TVersaoCTe VersaoDF = TVersaoCTe::ve200;

    // Writes the one event of Evento as an eventoCTe message into Gerador.ArquivoFormatoXML; true
    // when no alert was recorded. An empty batch raises EventoCTeException; a batch of more than
    // one event writes nothing and records an alert.
    bool GerarXML();
    // Reads a stored event file (UTF-8) and appends what it holds. Raises when it cannot be read.
    bool LerXML(const QString& CaminhoArquivo);
    // Reads an event, an answer or a processed event and appends it to Evento as a new item.
    bool LerXMLFromString(const QString& AXML);
    // The file name of an event of the type; raises EventoCTeException for the types without one.
    QString ObterNomeArquivo(TpcnTpEvento tpEvento) const;

private:
    void GerarDetalhe(const TInfEvento& e);
    void GerarEPEC(const TInfEvento& e);
    void GerarGTV(const TDetEvento& d);
    void GerarCE(const TDetEvento& d);
    void wDataHoraZona(QAnyStringView id, QAnyStringView tag, const QDateTime& valor, const QString& uf,
                       QAnyStringView descricao, qint16 min, qint16 max);
    void wIE(QAnyStringView id, const QString& ie, const QString& uf, bool validar, bool obrigatorio);
};

class TRetEventoCTe : public evento_dfe::TRetEventoDFe<TInfEvento, TRetInfEvento> {
public:
    // Reads Leitor.Arquivo: the event (eventoCTe or evento) and its signature, then the answer
    // (retEnvEvento, retEventoCTe or retEvento). True when either was found; false when neither
    // was or anything failed (what was read before the failure stays). verAplic and cOrgao keep
    // their values.
    bool LerXml();
};

} // namespace quorel::cte
