#pragma once
// What the transport desks (road CT-e, CT-e OS, MDF-e) decide after sending a document whose fate
// the authority did not tell. The signed document and its key are stored before they leave; from
// then on, until the authority's answer is known, the row holds a signed document and no protocol:
// the authority may hold it (the connection broke after the request left, the answer never came or
// came broken). While so, the document is not edited, and the next transmission consults the
// stored key first and, not found (217), sends the same signed document again, unchanged: the
// number never goes out under a second key while the first one may be at the authority. An answer
// that refuses the document proves it was not authorised: the signed document is dropped and the
// row is open for changes again (the next transmission builds it anew).
#include <QString>
#include <QVariant>

#include <exception>
#include <optional>

namespace quorel::transporte {

// The row holds a signed document with no protocol: what the authority did with it is unknown.
bool envioIncerto(const QVariant& xml, const QVariant& protocolo);

// The message of an edit refused while the outcome of the sending is unknown; 'tecla' is the
// screen's transmit key.
QString mensagemEnvioIncerto(const QString& documento, const QString& tecla = QStringLiteral("F3"));

// A failed sending may have reached the authority: a failure after the request left (broken
// connection, time-out, broken answer, abandoned wait) or any problem not proved to come before
// it. False only for a refusal by the authority and a failure that proves nothing left.
bool podeTerChegado(const std::exception& e);

// The answer codes of a duplicate: the same key (204) or the same number under another key (539).
constexpr int kDuplicidade = 204;
constexpr int kDuplicidadeOutraChave = 539;
// The cStat of a refusal (ERejeicaoDFe), 0 for any other failure.
int codigoDaRecusa(const std::exception& e);
// The reason of a refusal (ERejeicaoDFe), empty for any other failure.
QString motivoDaRecusa(const std::exception& e);

// The key a duplicate's reason names ("[chCTe:" or "[chMDFe:" and 44 digits) when it is another
// key of the same document (the same state, issuer, model, series and number as 'chave'); empty
// otherwise.
QString chaveDaDuplicidade(const QString& motivo, const QString& chave);

// The key and protocol the authority holds for the document's number, after a refusal 'e' that
// names another key of it (539): that key consulted through 'autoridade' (consultarChave) and
// authorised. Empty otherwise.
struct ChaveAutorizada {
    QString chave, protocolo;
};
template <class Autoridade, class Motor>
std::optional<ChaveAutorizada> outraChaveAutorizada(Autoridade& autoridade, Motor& motor, const std::exception& e,
                                                    const QString& motivos, const QString& chave)
{
    ChaveAutorizada r {chaveDaDuplicidade(motivoDaRecusa(e) + u' ' + motivos, chave), {}};
    if (r.chave.isEmpty() || autoridade.consultarChave(motor, r.chave, &r.protocolo) != 100 || r.protocolo.isEmpty())
        return std::nullopt;
    return r;
}

// What the operator is told when the other key was kept.
QString mensagemOutraChave(const ChaveAutorizada& c);

} // namespace quorel::transporte
