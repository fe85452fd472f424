#pragma once
// Small text pieces the web services of every document family share (reading SOAP replies,
// filling log summaries, compressing a payload). Not for use outside the services.
#include "base/errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>

namespace quorel::ws_detalhe {

// The text without a leading XML declaration (trimmed).
QString semDeclaracao(QString xml);
// gzip (RFC 1952) of the bytes.
QByteArray comprimirGzip(const QByteArray& dados);
// Replaces each "%s" of the model, in order, by the next value.
QString formatar(QString modelo, const QStringList& valores);
// "dd/MM/yyyy HH:mm:ss"; empty for a null date-time.
QString dataHoraLog(const QDateTime& dh);
QString somenteDigitos(QStringView s);
// The refusal of a message longer than 'limite' characters ("Tamanho do XML de Dados superior a
// <limit> Kbytes. Tamanho atual: <size> Kbytes"); empty when it fits.
QString excessoDeDados(qsizetype tamanho, qsizetype limite);
// Text between the first 'abre' and the next 'fecha' (both left out); empty when either is missing.
QString textoEntre(const QString& texto, const QString& abre, const QString& fecha);
// The whole element (tags included) of the first <nome ...> at or after 'de'; empty when absent.
QString elementoCompleto(const QString& texto, const QString& nome, qsizetype de = 0);
// Content of the first element of that name, with any namespace prefix and in any case.
bool conteudoElemento(const QString& texto, QStringView nome, QString& conteudo, qsizetype de = 0);
// The reason of a SOAP fault in the text; empty when there is none.
QString motivoSoapFault(const QString& texto);

inline QString mensagemDe(const std::exception& e)
{
    if (const auto* erro = dynamic_cast<const Erro*>(&e)) return erro->mensagem();
    return QString::fromUtf8(e.what());
}

} // namespace quorel::ws_detalhe
