#pragma once
// The SAT component's small records: its exception, the driver choice, the decoded reply of a
// command, the device's status and its network settings.
//
// A SAT reply is one line of "|"-separated fields:
//   numeroSessao | codigoDeRetorno | [four-digit codigoDeErro] | mensagemRetorno | codigoSEFAZ |
//   mensagemSEFAZ | further fields (the Base64 CF-e, status fields, ...)
// Parsing never fails: missing fields leave zeros and empty texts.
#include "base/errors.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quorel::sat {

class EVORaSATErro : public Erro {
public:
    explicit EVORaSATErro(QString mensagem)
        : Erro(std::move(mensagem))
    {
    }
};

// Which driver reaches the device. The terminal settings store the enumeration name.
enum class TVORaSATModelo {
    satNenhum,
    satDinamico_cdecl,
    satDinamico_stdcall,
    mfe_Integrador_XML
};
QString ModeloToStr(TVORaSATModelo modelo);
// Exactly one of the four names; false (and modelo untouched) for anything else.
bool StrToModelo(const QString& texto, TVORaSATModelo& modelo);

class TVORaSATResposta {
public:
    int numeroSessao = 0;
    int codigoDeRetorno = 0;
    int codigoDeErro = 0;
    QString mensagemRetorno;
    int codigoSEFAZ = 0;
    QString mensagemSEFAZ;
    QStringList RetornoLst; // every field of the reply, empty ones included

    const QString& RetornoStr() const { return m_retorno; }
    void setRetornoStr(const QString& valor);
    void Clear();

private:
    QString m_retorno;
};

enum class TVORaSATStatusLan {
    lanCONECTADO,
    lanNAO_CONECTADO
};
enum class TVORaSATNivelBateria {
    batALTO,
    batMEDIO,
    batBAIXO
};
enum class TVORaSATEstadoOperacao {
    opDESBLOQUEADO,
    opBLOQUEIO_SEFAZ,
    opBLOQUEIO_CONTRIBUINTE,
    opBLOQUEIO_AUTONOMO,
    opBLOQUEIO_DESATIVACAO
};

class TVORaSATStatus {
public:
    TVORaSATStatus() { Clear(); }
    QString NSERIE;
    QString LAN_MAC;
    TVORaSATStatusLan STATUS_LAN;
    TVORaSATNivelBateria NIVEL_BATERIA;
    QString MT_TOTAL, MT_USADA;
    QDateTime DH_ATUAL;
    QString VER_SB, VER_LAYOUT;
    QString ULTIMO_CFe, LISTA_INICIAL, LISTA_FINAL;
    QDateTime DH_CFe, DH_ULTIMA, CERT_EMISSAO, CERT_VENCIMENTO;
    TVORaSATEstadoOperacao ESTADO_OPERACAO;

    void Clear();

    // Text codes of the three enumerations. StrToStatusLan: "CONECTADO" (any case) or
    // NAO_CONECTADO. The other two compare without regard to case; no match sets ok to false
    // and gives the first value. ...ToStr gives an empty text for a value outside the table.
    static TVORaSATStatusLan StrToStatusLan(bool& ok, const QString& s);
    static TVORaSATNivelBateria StrToNivelBateria(bool& ok, const QString& s);
    static TVORaSATEstadoOperacao StrToEstadoOperacao(bool& ok, const QString& s);
    static QString StatusLanToStr(TVORaSATStatusLan t);
    static QString NivelBateriaToStr(TVORaSATNivelBateria t);
    static QString EstadoOperacaoToStr(TVORaSATEstadoOperacao t);
};

// The device's network settings, as sent by ConfigurarInterfaceDeRede and partly reported by
// the status query.
enum class TTipoInterface {
    infETHE,
    infWIFI
};
enum class TSegSemFio {
    segNONE,
    segWEP,
    segWPA_PERSONAL,
    segWPA_ENTERPRISE
};
enum class TTipoLan {
    lanDHCP,
    lanIPFIX,
    lanPPPoE
};
enum class TTipoProxy {
    proxNenhum,
    proxConfiguracao,
    proxTransparente
};

class TRede {
public:
    TRede() { Clear(); }
    TTipoInterface tipoInter;
    QString SSID;
    TSegSemFio seg;
    QString codigo; // wireless pass phrase
    TTipoLan tipoLan;
    QString lanIP, lanMask, lanGW, lanDNS1, lanDNS2;
    QString usuario, senha; // PPPoE
    TTipoProxy proxy;
    QString proxy_ip;
    int proxy_porta;
    QString proxy_user, proxy_senha;

    void Clear();
    // The "config" document the device takes. Wireless fields are written for a wireless
    // interface, addresses for a fixed address, the PPPoE account for PPPoE and the proxy
    // fields when a proxy is set.
    QString AsXMLString() const;
    // Reads such a document; fields it lacks keep their cleared values.
    void setAsXMLString(const QString& xml);

    static QString TipoLanToStr(TTipoLan t);
    // Without regard to case; false (and lanDHCP) when the text is none of them.
    static TTipoLan StrToTipoLan(bool& ok, const QString& s);
};

} // namespace quorel::sat
