#pragma once
// Field readers over a tag reader's current group, shared by the NF-e document, event and reply
// readers. Coded values go through a codec; a non-empty code the codec does not know keeps the
// codec's fallback and, when a warning list is given, adds one line to it.
#include "base/currency.h"
#include "base/errors.h"
#include "fiscal/core/datahora_fuso.h"
#include "fiscal/core/xml/leitor.h"

#include <QDateTime>
#include <QStringList>

namespace quorel::nfer_detalhe {

struct Campos {
    TLeitor& l;
    QStringList* avisos = nullptr;
    const QString* contexto = nullptr; // prefix of a warning ("item 2")

    QString bruto(QStringView tag) const { return l.rCampo(tcEsp, tag.toString()).toString(); }
    QString texto(QStringView tag) const { return l.rCampo(tcStr, tag.toString()).toString(); }
    QString esp(QStringView tag) const { return l.rCampo(tcEsp, tag.toString()).toString(); }
    int inteiro(QStringView tag) const { return l.rCampo(tcInt, tag.toString()).toInt(); }
    qint64 inteiro64(QStringView tag) const { return l.rCampo(tcInt64, tag.toString()).toLongLong(); }
    double real(QStringView tag, TpcnTipoCampo tipo) const { return l.rCampo(tipo, tag.toString()).toDouble(); }
    Currency moeda(QStringView tag, TpcnTipoCampo tipo = tcDe2) const { return Currency::fromDouble(real(tag, tipo)); }
    QDateTime data(QStringView tag) const { return l.rCampo(tcDat, tag.toString()).toDateTime(); }
    QDateTime dataHora(QStringView tag) const { return l.rCampo(tcDatHor, tag.toString()).toDateTime(); }
    // A date-time written again later: the wall clock with the offset it was read with.
    QDateTime dataHoraFuso(QStringView tag) const { return ComFusoLido(dataHora(tag), bruto(tag)); }
    QDateTime hora(QStringView tag) const { return l.rCampo(tcHor, tag.toString()).toDateTime(); }
    // The offset from UTC at the end of a date-time ("-04:00", "+00:00"), empty when it has none.
    QString fuso(QStringView tag) const { return fusoDe(bruto(tag).trimmed()); }
    static QString fusoDe(const QString& t)
    {
        if (t.endsWith(u'Z')) return QStringLiteral("+00:00");
        if (t.size() < 6) return {};
        const QString f = t.right(6);
        const bool forma = (f[0] == u'-' || f[0] == u'+') && f[1].isDigit() && f[2].isDigit() && f[3] == u':'
            && f[4].isDigit() && f[5].isDigit();
        return forma ? f : QString();
    }
    QString cnpjcpf() const { return l.rCampoCNPJCPF(); }

    // A value that the layout requires to be an integer: anything else is an error.
    static int inteiroEstrito(const QString& t, QStringView oque)
    {
        bool ok = false;
        const int n = t.trimmed().toInt(&ok);
        if (!ok)
            throw Erro(QStringLiteral("'%1' não é um valor inteiro válido (%2)").arg(t, oque.toString()));
        return n;
    }

    void avisar(QStringView tag, const QString& codigo) const
    {
        if (!avisos) return;
        QString onde = tag.toString();
        if (contexto && !contexto->isEmpty()) onde = *contexto + QStringLiteral(", ") + onde;
        avisos->append(QStringLiteral("Código \"%1\" desconhecido em %2: lido como o valor padrão.").arg(codigo, onde));
    }

    // The code in 'codigo' through the codec; 'presente' tells whether the document carried one.
    template <typename E>
    E converter(E (*codec)(bool&, const QString&), QStringView tag, const QString& codigo, bool presente) const
    {
        bool ok = false;
        const E v = codec(ok, codigo);
        if (!ok && presente) avisar(tag, codigo);
        return v;
    }

    // The element's text through the codec.
    // 'rotulo' names the field in a warning when the tag alone is ambiguous ("ICMS/CST").
    template <typename E>
    E codigo(E (*codec)(bool&, const QString&), QStringView tag, QStringView rotulo = {}) const
    {
        const QString t = texto(tag);
        return converter(codec, rotulo.isEmpty() ? tag : rotulo, t, !t.trimmed().isEmpty());
    }

    // The element read as an integer (leading zeros and blanks dropped) and its decimal text
    // through the codec; an absent element is the code "0".
    template <typename E>
    E codigoInteiro(E (*codec)(bool&, const QString&), QStringView tag) const
    {
        const bool presente = !bruto(tag).trimmed().isEmpty();
        return converter(codec, tag, QString::number(inteiro(tag)), presente);
    }
};

} // namespace quorel::nfer_detalhe
