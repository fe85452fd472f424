#pragma once
// Small text pieces shared by the NF-e web services (not for use outside them).
#include "base/errors.h"
#include "fiscal/core/gerador.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>

namespace quorel {
class NotaFiscal;
class TNotasFiscais;
class TVORaNFe;
} // namespace quorel

namespace quorel::ws_detalhe {

QString semDeclaracao(QString xml);
// The first loaded note whose access key has the digits of 'chave'; null when none.
NotaFiscal* notaPorChave(TNotasFiscais& notas, const QString& chave);
// EVORaNFeException when the protocol's digest is not the note's own (ValidarDigest on).
void conferirDigest(const TVORaNFe& comp, NotaFiscal& nota, const QString& digVal, bool ignorarCaixa);
// The authorised document (nfeProc) of the note's XML and the protocol text becomes its XML.
void gerarNFeProc(NotaFiscal& nota, const QString& xmlNFe, const QString& xmlProt, const QString& versao,
                  const TGeradorOpcoes& opcoes);
// Saves a note whose protocol arrived: over its own file when it has one, and under its
// standard name.
void salvarNota(TVORaNFe& comp, NotaFiscal& nota);
QByteArray comprimirGzip(const QByteArray& dados);

// Replaces each "%s" of the model, in order, by the next value.
QString formatar(QString modelo, const QStringList& valores);
// "dd/MM/yyyy HH:mm:ss"; empty for a null date-time.
QString dataHoraLog(const QDateTime& dh);
QString somenteDigitos(QStringView s);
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
