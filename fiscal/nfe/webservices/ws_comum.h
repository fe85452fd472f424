#pragma once
// Small text pieces shared by the NF-e web services (not for use outside them).
#include "base/errors.h"
#include "fiscal/core/webservices/ws_texto.h"
#include "fiscal/core/xml/gerador.h"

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

} // namespace quorel::ws_detalhe
