#pragma once
// What the road CT-e and the CT-e OS desks do alike with an authorised document: its XML loaded
// into the one engine, and its DACTE queued for WhatsApp.
#include "fiscal/core/tables/tabelas.h"

#include <QString>
#include <QVariant>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::cte {

class TdmCTe;
class TEventoCTe;
class TInfEvento;

// The company's CNPJ as the layouts take it: digits only.
QString cnpjDaEmpresa(TDados& dados);

// One event of a CT-e added to the batch: its key, this company as author, now, the type and
// sequence, and the engine's environment.
TInfEvento& novoEventoCTe(TEventoCTe& evento, TDados& dados, TdmCTe& dm, const QString& chave, TpcnTpEvento tipo, int sequencia);

// A correction-letter row of the CT-e (CTE_CARTA) with the CT-e's next sequence, stored in one
// transaction whatever the authority answers later; its code.
int novaCartaCorrecao(TDados& dados, int cte, const QVariant& empresa, const QString& grupo, const QString& campo,
                      const QString& valor, const QString& correcao = {});

// The engine's list emptied and loaded with this one document; false for a blank text.
bool carregarDocumento(TdmCTe& dm, const QString& xml);

// The DACTE PDF of the loaded document (written first when the file is not there yet) queued
// for WhatsApp after asking the number: "Numero de Celular Inválido!" (thrown) for a number that
// is not 11 characters. Origin "CTE", the company's name as sender.
bool enfileirarDacteWhatsApp(TDados& dados, Dialogos& dialogos, TdmCTe& dm, const QString& chave, const QString& numero);

} // namespace quorel::cte
