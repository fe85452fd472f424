#include "fiscal/core/webservices/ws_texto.h"

#include "fiscal/core/fiscalutil.h"

#include <QHash>
#include <QRegularExpression>

#include <zlib.h>

namespace quorel::ws_detalhe {

QString semDeclaracao(QString xml)
{
    xml = xml.trimmed();
    if (xml.startsWith(QLatin1StringView("<?xml"))) {
        const qsizetype fim = xml.indexOf(QLatin1StringView("?>"));
        if (fim >= 0) xml.remove(0, fim + 2);
    }
    return xml;
}

QByteArray comprimirGzip(const QByteArray& dados)
{
    z_stream z {};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw Erro(QStringLiteral("Não foi possível compactar a mensagem"));
    QByteArray saida;
    saida.resize(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(dados.size()))) + 32);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = static_cast<uInt>(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = static_cast<uInt>(saida.size());
    const int r = deflate(&z, Z_FINISH);
    const auto total = static_cast<qsizetype>(z.total_out);
    deflateEnd(&z);
    if (r != Z_STREAM_END) throw Erro(QStringLiteral("Não foi possível compactar a mensagem"));
    saida.resize(total);
    return saida;
}

QString formatar(QString modelo, const QStringList& valores)
{
    QString r;
    qsizetype de = 0;
    for (const QString& v : valores) {
        const qsizetype p = modelo.indexOf(QLatin1StringView("%s"), de);
        if (p < 0) break;
        r += QStringView(modelo).mid(de, p - de);
        r += v;
        de = p + 2;
    }
    r += QStringView(modelo).mid(de);
    return r;
}

QString dataHoraLog(const QDateTime& dh)
{
    if (!dh.isValid()) return {};
    return dh.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString somenteDigitos(QStringView s)
{
    QString r;
    for (QChar c : s)
        if (c >= u'0' && c <= u'9') r.append(c);
    return r;
}

QString textoEntre(const QString& texto, const QString& abre, const QString& fecha)
{
    const qsizetype i = texto.indexOf(abre);
    if (i < 0) return {};
    const qsizetype f = texto.indexOf(fecha, i + abre.size());
    if (f < 0) return {};
    return texto.mid(i + abre.size(), f - i - abre.size());
}

QString elementoCompleto(const QString& texto, const QString& nome, qsizetype de)
{
    const QString abre = u'<' + nome;
    qsizetype i = de;
    while (true) {
        i = texto.indexOf(abre, i);
        if (i < 0) return {};
        const qsizetype q = i + abre.size();
        if (q < texto.size() && (texto[q] == u'>' || texto[q] == u' ' || texto[q] == u'/')) break;
        i = q;
    }
    const QString fecha = QStringLiteral("</") + nome + u'>';
    const qsizetype f = texto.indexOf(fecha, i);
    if (f < 0) return {};
    return texto.mid(i, f + fecha.size() - i);
}

bool conteudoElemento(const QString& texto, QStringView nome, QString& conteudo, qsizetype de)
{
    // The two expressions of a name are built once per thread (answers are read on the exchange's
    // worker thread too): building them costs more than reading an answer with them.
    struct Expressoes {
        QRegularExpression abre, fecha;
    };
    thread_local QHash<QString, Expressoes> feitas;
    const QString chave = nome.toString();
    auto achada = feitas.constFind(chave);
    if (achada == feitas.cend()) {
        const QString n = QRegularExpression::escape(chave);
        achada = feitas.insert(chave,
                               Expressoes {QRegularExpression(QStringLiteral("<(?:[A-Za-z_][\\w.-]*:)?") + n + QStringLiteral("(?=[\\s/>])[^>]*>"),
                                                              QRegularExpression::CaseInsensitiveOption),
                                           QRegularExpression(QStringLiteral("</(?:[A-Za-z_][\\w.-]*:)?") + n + QStringLiteral("\\s*>"),
                                                              QRegularExpression::CaseInsensitiveOption)});
    }
    const QRegularExpression& abre = achada->abre;
    const QRegularExpressionMatch m = abre.match(texto, de);
    if (!m.hasMatch()) return false;
    if (m.captured().endsWith(QLatin1StringView("/>"))) {
        conteudo.clear();
        return true;
    }
    const QRegularExpression& fecha = achada->fecha;
    const QRegularExpressionMatch f = fecha.match(texto, m.capturedEnd());
    if (!f.hasMatch()) return false;
    conteudo = texto.mid(m.capturedEnd(), f.capturedStart() - m.capturedEnd());
    return true;
}

QString motivoSoapFault(const QString& texto)
{
    QString fault;
    if (!conteudoElemento(texto, u"Fault", fault)) return {};
    QString motivo;
    if (conteudoElemento(fault, u"Reason", motivo)) {
        QString t;
        if (conteudoElemento(motivo, u"Text", t)) motivo = t;
    } else if (!conteudoElemento(fault, u"faultstring", motivo)) {
        motivo = fault;
    }
    motivo = ReverterFiltroTextoXML(motivo.trimmed());
    return motivo.isEmpty() ? QStringLiteral("(sem descrição)") : motivo;
}

QString excessoDeDados(qsizetype tamanho, qsizetype limite)
{
    if (tamanho <= limite) return {};
    return QStringLiteral("Tamanho do XML de Dados superior a ") + QString::number(limite / 1024)
        + QStringLiteral(" Kbytes. Tamanho atual: ") + QString::number(tamanho / 1024) + QStringLiteral(" Kbytes");
}

} // namespace quorel::ws_detalhe
