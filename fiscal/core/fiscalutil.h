#pragma once
// Free helper routines shared by the fiscal writers, readers and signers: the time-zone suffix
// of written date-times (with the Brazilian daylight-saving rules), the layouts' date-time text,
// the reverse of the XML text filter, small text helpers, boolean field checks that writers turn
// into alerts, the XML-DSig template and URI helpers, the CSRT hash and the extraction of one
// document from a larger XML text. Municipality lookups are in municipios.h.
//
// Date-times are QDateTime values read as wall-clock time: only their date and time fields are
// used, never converted between zones.
#include "fiscal/core/signing/fiscalutil_digest.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

namespace quorel {

// ---- Time zone -------------------------------------------------------------------------------

enum TTimeZoneModoDeteccao {
    tzSistema,
    tzPCN,
    tzManual
};

class TTimeZoneConf {
public:
    TTimeZoneModoDeteccao ModoDeteccao() const { return m_modo; }
    void setModoDeteccao(TTimeZoneModoDeteccao modo);
    QString TimeZoneStr() const { return m_timeZoneStr; }
    // In tzManual: a blank value stores the computer's offset; anything else must be "±hh:mm"
    // (throws quorel::Erro with the first failing rule). Outside tzManual the text stays empty.
    void setTimeZoneStr(const QString& AValue);
    void Assign(const TTimeZoneConf& Source);

private:
    TTimeZoneModoDeteccao m_modo = tzSistema;
    QString m_timeZoneStr;
};

// The process-wide settings that writers read (not locked: one thread writes documents).
TTimeZoneConf& TimeZoneConf();

// "YYYY-MM-DDThh:mm:ss" (milliseconds dropped, no zone).
QString DateTimeTodh(const QDateTime& DataHora);
// Time-zone suffix ("-03:00") of a date-time written for a state, by TimeZoneConf().ModoDeteccao().
QString GetUTC(const QString& UF, const QDateTime& dataHora);
// The computer's offset from UTC in force now, "±hh:mm".
QString GetUTCSistema();
// The zone a shop of state `UF` states its documents' times in ("-03:00"): the manual zone when
// one is configured, otherwise the states' table, whatever the machine's own clock zone.
QString FusoDaLoja(const QString& UF, const QDateTime& instante);
// The shop's wall clock at `instante` (a moment, whatever its zone), carrying the shop's offset:
// an issue time and an authorisation time print in one zone on a machine kept on another.
QDateTime HoraDaLoja(const QString& UF, const QDateTime& instante);
bool IsHorarioDeVerao(const QString& UF, const QDateTime& dataHora);
// Null date when there is none.
QDate GetInicioDoHorarioDeVerao(int ano);
QDate GetFimDoHorarioDeVerao(int ano);
QDate GetPrimeiroDomingoDoMes(int ano, int mes);
QDate GetTerceiroDomingoDoMes(int ano, int mes);
QDate GetDataDoCarnaval(int ano);
QDate GetDataDaPascoa(int ano);

// ---- Text ------------------------------------------------------------------------------------

// Undoes the XML escaping of the text filter, in one pass ("&amp;lt;" gives "&lt;"), or unwraps
// one CDATA section.
QString ReverterFiltroTextoXML(const QString& aTexto);
QString ExecutarAjusteTagNro(bool Corrigir, const QString& Nro);
template <typename T>
T IIf(bool condicao, const T& Verdadeiro, const T& Falso)
{
    return condicao ? Verdadeiro : Falso;
}
QString IntToStrZero(qint64 Numero, int tamanho);
// Does SubStr1 begin with one of the entries of the list "|a|b|"?
bool SubStrEmSubStr(QStringView SubStr1, QStringView SubStr2);
// 1-based position of SubStr in S at or after Offset; 0 when absent.
qsizetype RetornarPosEx(QStringView SubStr, QStringView S, qsizetype Offset = 1);

// ---- Checks ----------------------------------------------------------------------------------

bool ValidarNumeros(QStringView s);

// Boolean forms of the document validators (those in validador.h return the message text).
namespace auxiliar {
bool ValidarCNPJ(const QString& numero);
bool ValidarCPF(const QString& numero);
bool ValidarGTIN(const QString& numero);
bool ValidarPrefixoGTIN(const QString& numero);
bool ValidarCNPJouCPF(const QString& numero);
bool ValidarIE(const QString& IE, const QString& UF);
} // namespace auxiliar

// 1 listed, 0 not listed but with a consistent check digit, -1 invalid.
int ValidarCodigoPais(int iPais);
bool ValidarCListServ(int cListServ);
bool ValidarMod(int modelo, double versao);
bool ValidarMunicipio(int Municipio);
bool ValidarISUF(const QString& ISUF);
bool ValidaRE(const QString& AValue);
bool ValidaDrawback(const QString& AValue);
bool ValidaRECOPI(const QString& AValue);
bool ValidaNVE(const QString& AValue);

// ---- XML and signature -----------------------------------------------------------------------

bool XmlEstaAssinado(const QString& AXML);
// The XML-DSig enveloped Signature template, one line, with empty digest and signature values.
QString SignatureElement(const QString& URI, bool AddX509Data, const QString& IdSignature = {},
                         TSSLDgst Digest = dgstSHA1);
// The Id attribute value the signature refers to; throws VIROrEZoZevuverev on an unquoted value.
QString EncontrarURI(const QString& AXML, const QString& docElement = {}, const QString& IdAttr = QStringLiteral("Id"));
// Base64 of SHA-1(ACSRT + AChave), as single-byte text.
QString CalcularHashCSRT(const QString& ACSRT, const QString& AChave);
// One document group out of a larger XML text, with its namespace and the text's declaration.
QString ObterDFeXML(const QString& AXML, const QString& Grupo, const QString& NameSpace);

} // namespace quorel
