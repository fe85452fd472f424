#pragma once
// A small stand-in for Banco do Brasil's collection, CNAB 400 with an agreement of seven digits:
// it reads a remittance file the program wrote and answers it with a return file, as the bank
// would a few days later: each title paid on its due date, paid late with interest, or refused.
//
// Both the reading and the writing are done here from the bank's published record positions,
// with no use of the slip engine's layout tables: a fault in those tables cannot hide in the
// answer to them. What each title got is also given back, so a test or the simulated month
// knows what the program should settle.
#include "base/currency.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace quorel::teste {

// One title of the remittance (detail record "7").
struct TituloRemetido {
    QString nossoNumero; // 17 digits: the agreement and the sequence
    QString seuNumero, numeroDocumento, carteira, sacado, documentoSacado;
    QDate vencimento, emissao;
    Currency valor;
};

struct RemessaLida {
    QString agencia, digitoAgencia, conta, digitoConta, convenio, cedente;
    int numero = 0;
    QList<TituloRemetido> titulos;
    QString erro; // empty when the file was read whole
};

// Reads a remittance; a file that is not one of this bank and layout gives `erro`.
RemessaLida lerRemessaBB400(const QByteArray& arquivo);

enum class RespostaBanco {
    Pago,
    PagoComAtraso,
    Recusado
};

struct TituloRespondido {
    TituloRemetido titulo;
    RespostaBanco resposta = RespostaBanco::Pago;
    int ocorrencia = 6; // 06 paid, 03 refused
    int motivo = 0; // reason of a refusal
    QDate pagamento, credito;
    Currency juros, recebido;
};

// Interest of a late payment: 0,033 % a day on the title's value, to the cent, at least R$ 0,01.
Currency jurosDeAtraso(Currency valor, int dias);

// The return file for a remittance written on `geracao`: a header, one detail per title, the
// trailer; CR LF after every record. A title paid is paid on its due date, or on `geracao` when
// that comes first; one paid late is paid on `geracao` with the interest of the days past its due
// date (none when it is not yet due); both are reported as 06 with the amount received and
// credited on the day paid. A refused title is reported as 03, reason 18. `respondidos` gets what
// each title got. Returns an empty array when the remittance could not be read.
QByteArray retornoBB400(const RemessaLida& remessa, const std::function<RespostaBanco(const TituloRemetido&)>& decidir,
                        const QDate& geracao, int numeroArquivo, QList<TituloRespondido>* respondidos = nullptr);

} // namespace quorel::teste
