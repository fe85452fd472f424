#pragma once
// Field readers shared by the document readers built on TLeitor: typed reads of the current
// group's elements whose conversion errors name the element, the first attribute after a marker
// of the whole text, and the cargo units of a carried document (the same groups in the CT-e and
// the MDF-e).
#include "base/errors.h"
#include "fiscal/core/signing/assinatura.h"
#include "fiscal/core/datahora_fuso.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/tables/tabelas.h"
#include "fiscal/core/xml/xml_seguro.h"
#include "base/currency.h"

#include <QDateTime>

#include <cmath>

namespace quorel::leitura {

struct Campos {
    TLeitor& l;

    QString texto(const char* tag) const { return l.rCampo(tcStr, QString::fromLatin1(tag)).toString(); }
    QString bruto(const char* tag) const { return l.rCampo(tcEsp, QString::fromLatin1(tag)).toString(); }
    int inteiro(const char* tag) const { return l.rCampo(tcInt, QString::fromLatin1(tag)).toInt(); }
    double decimal(const char* tag, TpcnTipoCampo tipo = tcDe2) const
    {
        return l.rCampo(tipo, QString::fromLatin1(tag)).toDouble();
    }
    Currency moeda(const char* tag, TpcnTipoCampo tipo = tcDe2) const { return Currency::fromDouble(decimal(tag, tipo)); }
    QDate data(const char* tag) const { return convertido(tcDat, tag).toDateTime().date(); }
    QDateTime dataHora(const char* tag) const { return convertido(tcDatHor, tag).toDateTime(); }
    // A date-time written again later: the wall clock with the offset it was read with.
    QDateTime dataHoraFuso(const char* tag) const { return ComFusoLido(dataHora(tag), bruto(tag)); }
    // A date alone as a date-time at midnight; null when absent.
    QDateTime dataDia(const char* tag) const { return convertido(tcDat, tag).toDateTime(); }
    // A time of day (hh:mm:ss); the layout requires one, so an empty text fails too.
    QDateTime hora(const char* tag) const
    {
        const QString t = texto(tag);
        if (t.isEmpty()) throw Erro(QStringLiteral("Hora inválida em %1: vazia").arg(QString::fromLatin1(tag)));
        return convertido(tcHor, tag).toDateTime();
    }
    // Read as text and converted strictly: the layout requires an integer here.
    int inteiroObrigatorio(const char* tag) const
    {
        const QString t = texto(tag);
        bool ok = false;
        const int n = t.toInt(&ok);
        if (!ok) throw Erro(QStringLiteral("'%1' não é um valor inteiro válido para %2").arg(t, QString::fromLatin1(tag)));
        return n;
    }
    TIndicador flag(const char* tag) const { return texto(tag) == u"1" ? TIndicador::tiSim : TIndicador::tiNao; }

private:
    // The core's conversion messages say what is wrong, not where: the element is added.
    QVariant convertido(TpcnTipoCampo tipo, const char* tag) const
    {
        try {
            return l.rCampo(tipo, QString::fromLatin1(tag));
        } catch (const Erro& e) {
            throw Erro(QStringLiteral("%1 (elemento %2)").arg(e.mensagem(), QString::fromLatin1(tag)));
        }
    }
};

// A document type declaration or an entity has no place in a fiscal document: such a text goes
// to the safe parser, and its refusal stops the reading.
inline void RecusarDeclaracoes(const QString& xml)
{
    if (!xml.contains(u"<!DOCTYPE", Qt::CaseInsensitive) && !xml.contains(u"<!ENTITY", Qt::CaseInsensitive)) return;
    QString erro;
    if (!LerXmlExterno(xml.toUtf8(), &erro))
        throw Erro(QStringLiteral("Documento XML recusado:") + erro);
}

// The value of the first attribute named atributo ("Id=") at or after the first occurrence of
// marcador in xml; empty when either is missing.
inline QString atributoApos(const QString& xml, const QString& marcador, const QString& atributo)
{
    const qsizetype p = xml.indexOf(marcador);
    if (p < 0) return {};
    TLeitor l;
    l.Grupo = xml.mid(p);
    return l.rAtributo(atributo);
}

inline bool temDigito(const QString& s)
{
    for (QChar c : s)
        if (c.isDigit()) return true;
    return false;
}

// The enveloped signature found in texto: the reference's URI and the three values.
inline void LerAssinatura(const QString& texto, TSignature& assinatura)
{
    TLeitor l;
    l.Grupo = texto;
    const Campos c{l};
    assinatura.URI = atributoApos(texto, QStringLiteral("Reference"), QStringLiteral("URI="));
    assinatura.DigestValue = c.texto("DigestValue");
    assinatura.SignatureValue = c.texto("SignatureValue");
    assinatura.X509Certificate = c.texto("X509Certificate");
}

// A text written inside CDATA delimiters, without them.
inline QString semCDATA(QString t)
{
    if (const qsizetype i = t.indexOf(u"<![CDATA["); i >= 0) t.remove(i, 9);
    if (const qsizetype f = t.indexOf(u"]]>"); f >= 0) t.remove(f, 3);
    return t;
}

// The technical responsible of a document (the same group in every fiscal model), from the
// current group.
template <typename RespTec>
void LerRespTec(const Campos& c, RespTec& r)
{
    r.CNPJ = c.texto("CNPJ");
    r.xContato = c.texto("xContato");
    r.email = c.texto("email");
    r.fone = c.texto("fone");
    r.idCSRT = c.inteiro("idCSRT");
    r.hashCSRT = c.texto("hashCSRT");
}

// The street part of an address, common to every address group of the transport models.
template <typename Endereco>
void LerLogradouro(const Campos& c, Endereco& e)
{
    e.xLgr = c.texto("xLgr");
    e.nro = c.texto("nro");
    e.xCpl = c.texto("xCpl");
    e.xBairro = c.texto("xBairro");
    e.cMun = c.inteiro("cMun");
    e.xMun = c.texto("xMun");
    e.UF = c.texto("UF");
}

// The cargo units found in texto (a transport unit, or a document without transport units).
template <typename ListaCarga>
void LerUnidadesCarga(TLeitor& leitor, ListaCarga& lista, const QString& texto)
{
    const Campos c{leitor};
    bool ok = false;
    TLeitor unid;
    unid.Arquivo = texto;
    for (int k = 1; !unid.rExtrai(1, QStringLiteral("infUnidCarga"), {}, k).isEmpty(); ++k) {
        const QString tc = unid.Grupo;
        leitor.Grupo = tc;
        auto& carga = lista.New();
        carga.tpUnidCarga = StrToUnidCarga(ok, c.texto("tpUnidCarga"));
        carga.idUnidCarga = c.texto("idUnidCarga");
        carga.qtdRat = c.decimal("qtdRat");
        TLeitor lc;
        lc.Arquivo = tc;
        for (int j = 1; !lc.rExtrai(1, QStringLiteral("lacUnidCarga"), {}, j).isEmpty(); ++j) {
            leitor.Grupo = lc.Grupo;
            carga.lacUnidCarga.New().nLacre = c.texto("nLacre");
        }
    }
}

// The cargo units of one carried document: its transport units with their seals and cargo units.
// The unit's own qtdRat is the last one of its text, after its cargo units; it is read with the
// layout's decimal point whatever the machine's number format. Returns the number of transport
// units read.
template <typename ListaTransp>
int LerUnidadesTransporte(TLeitor& leitor, ListaTransp& lista, const QString& textoDocumento)
{
    const Campos c{leitor};
    bool ok = false;
    TLeitor doc;
    doc.Arquivo = textoDocumento;
    int n = 1;
    for (; !doc.rExtrai(1, QStringLiteral("infUnidTransp"), {}, n).isEmpty(); ++n) {
        const QString t = doc.Grupo;
        leitor.Grupo = t;
        auto& u = lista.New();
        u.tpUnidTransp = StrToUnidTransp(ok, c.texto("tpUnidTransp"));
        u.idUnidTransp = c.texto("idUnidTransp");
        const qsizetype fimCarga = t.lastIndexOf(u"</infUnidCarga>");
        const qsizetype abre = t.lastIndexOf(u"<qtdRat>");
        const qsizetype fecha = t.lastIndexOf(u"</qtdRat>");
        if (fecha >= 0 && abre >= 0 && fecha > fimCarga && fecha > abre) {
            bool lido = false;
            const double v = t.mid(abre + 8, fecha - abre - 8).trimmed().replace(u',', u'.').toDouble(&lido);
            u.qtdRat = lido ? std::round(v * 10000) / 10000 : 0;
        }
        TLeitor unid;
        unid.Arquivo = t;
        for (int k = 1; !unid.rExtrai(1, QStringLiteral("lacUnidTransp"), {}, k).isEmpty(); ++k) {
            leitor.Grupo = unid.Grupo;
            u.lacUnidTransp.New().nLacre = c.texto("nLacre");
        }
        LerUnidadesCarga(leitor, u.infUnidCarga, t);
    }
    return n - 1;
}

} // namespace quorel::leitura
