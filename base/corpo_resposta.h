#pragma once
// The body of an answer from a web service, as the service meant it: under the same bound as
// everything else that comes from outside (descompactar.h). The network side is resposta_rede.h.
#include "base/descompactar.h"

#include <QByteArray>
#include <QString>

namespace quorel {

// The bound of one answer of a web service, as received and as inflated (the distribution
// service's answers have the same).
inline constexpr qint64 kLimiteRespostaRede = 32LL * 1024 * 1024;

// "A resposta de <servico> passa de N MB ..."
QString mensagemRespostaGrande(const QString& servico, qint64 limite);
// An answer's body by its Content-Encoding ("", "identity", "gzip", "x-gzip", "deflate"), inflated
// under `limite`; throws ErroLimiteDescompactacao past it, Erro for a damaged body or another
// encoding.
QByteArray decodificarCorpo(const QByteArray& corpo, const QByteArray& codificacao, const QString& servico, qint64 limite);

} // namespace quorel
