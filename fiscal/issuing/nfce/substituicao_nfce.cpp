/*
 * Moves an NFC-e to a new number and later settles the document that was left under the old one.
 * Both kinds of move go through moverNumero(), in one transaction; SubstituirNumeroNFCe() also
 * copies the old document to a new row with status 'O' and SUBSTITUIDA_POR pointing at the row
 * that moved. ResolverNFCeSubstituida() takes such a kept row, asks the authority what became of
 * it, and cancels the document or voids its number as needed. The row that moved keeps its CODIGO
 * throughout.
 */
#include "fiscal/issuing/nfce/substituicao_nfce.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "fiscal/issuing/dmnfe.h"
#include "fiscal/issuing/nfce/numeracao_nfce.h"
#include "fiscal/issuing/registros_nfce.h"
#include "fiscal/nfe/componente_nfe.h"

#include <QDate>
#include <QSqlQuery>
#include <QTime>

namespace quorel::issuing {

namespace {

struct LinhaNumerada {
    QString serie;
    int numero = 0;
};

// The row's series and number, read under its own lock (the UPDATE) so two terminals moving
// one row meet in a conflict and the loser runs again on what the winner wrote.
LinhaNumerada travarLinha(TDados& dados, int nfce)
{
    // Setting FLAG to itself changes no data; it takes the row's write lock, which lasts until the
    // transaction ends, and returns the values as they stand under that lock.
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("UPDATE NFCE_MASTER SET FLAG = FLAG WHERE CODIGO = ? AND FKEMPRESA = ? "
                                                        "RETURNING SERIE, NUMERO"),
                                         { nfce, empresaEmUso(dados) });
    // A row without a number is refused as well, since toInt() would turn the null into 0 and that
    // would be kept as the old number.
    if (!q.next() || q.value(1).isNull())
        throw Erro(QStringLiteral("NFC-e de código %1 não encontrada.").arg(nfce));
    return { q.value(0).toString().trimmed(), q.value(1).toInt() };
}

int proximoNumero(TDados& dados, const QString& serie)
{
    SerieTerminal s;
    s.serie = serie;
    return reservarNumeroNFCe(dados, empresaEmUso(dados), s);
}

// Say row 50 has number 120 and the next free one is 121. Row 50 gets 121 and loses its key and
// XML; with guardarAntigo, a new row takes 120 with the old key and XML and has SUBSTITUIDA_POR =
// 50. An error on the way undoes the changes made in the transaction.
int moverNumero(TDados& dados, int nfce, bool guardarAntigo)
{
    // Declared outside the transaction body because that body may run again after a conflict; each
    // run simply overwrites it, so the number returned is the one of the run that was committed.
    int novo = 0;
    Conexao& c = dados.Conexao;
    c.emTransacao([&] {
        const LinhaNumerada atual = travarLinha(dados, nfce);
        novo = proximoNumero(dados, atual.serie);
        if (guardarAntigo) {
            // Read before the move: the kept row is the document as it was sent.
            QSqlQuery q = c.executar(QStringLiteral("SELECT CHAVE, XML, MODELO, CNF, TOTAL, ID_EMITENTE, DATA_EMISSAO, HORA_EMISSAO "
                                                    "FROM NFCE_MASTER WHERE CODIGO = ?"),
                                     { nfce });
            q.next();
            const QVariantList antigo = { q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6), q.value(7) };
            // The values are copied out before finish(), as the query can no longer be read after
            // it.
            q.finish();
            // The row gives up its number and key before the INSERT below writes them again, so at
            // no point do two rows hold the same ones.
            c.executar(QStringLiteral("UPDATE NFCE_MASTER SET NUMERO = ?, CHAVE = NULL, XML = NULL WHERE CODIGO = ?"), { novo, nfce });
            // A missing date or time is replaced by the current one, and the same value serves for
            // both issue and exit.
            const QDate dia = antigo[6].isNull() ? QDate::currentDate() : antigo[6].toDate();
            const QTime hora = antigo[7].isNull() ? QTime::currentTime() : antigo[7].toTime();
            // Status 'O' together with SUBSTITUIDA_POR is what marks the row as pending for
            // ResolverNFCeSubstituida().
            c.executar(QStringLiteral("INSERT INTO NFCE_MASTER (CODIGO, SERIE, NUMERO, CHAVE, XML, MODELO, CNF, TOTAL, ID_EMITENTE, "
                                      "FKEMPRESA, SITUACAO, FLAG, ABERTO, DATA_EMISSAO, DATA_SAIDA, HORA_EMISSAO, HORA_SAIDA, "
                                      "SUBSTITUIDA_POR) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'O', 'N', 'N', ?, ?, ?, ?, ?)"),
                       { dados.Numerador(QStringLiteral("NFCE_MASTER")), atual.serie, atual.numero, antigo[0], antigo[1], antigo[2],
                         antigo[3], antigo[4], antigo[5], empresaEmUso(dados), dia, dia, hora, hora, nfce });
        } else {
            c.executar(QStringLiteral("UPDATE NFCE_MASTER SET NUMERO = ?, CHAVE = NULL, XML = NULL WHERE CODIGO = ?"), { novo, nfce });
        }
    });
    return novo;
}

} // namespace

int SubstituirNumeroNFCe(TDados& dados, int nfce)
{
    return moverNumero(dados, nfce, true);
}

// Leaves no kept row: the old key and XML are erased, so there is nothing to resolve later for the
// number given up.
int AvancarNumeroNFCe(TDados& dados, int nfce)
{
    return moverNumero(dados, nfce, false);
}

// True for the kept row with the old number, not for the row that moved to the new one.
bool NFCeSubstituida(TDados& dados, int nfce)
{
    return !dados.Conexao
                .valor(QStringLiteral("SELECT SUBSTITUIDA_POR FROM NFCE_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"),
                       { nfce, empresaEmUso(dados) })
                .isNull();
}

QString mensagemNumeroTomado(int numero, const QString& chave, int novo)
{
    // Each arg() fills the lowest marker still open, so the calls must stay in this order: taken
    // number, key, new number.
    return QStringLiteral("O número %1 desta série já foi autorizado na SEFAZ para outra NFC-e (chave %2), emitida por outro banco de "
                          "dados ou por uma cópia restaurada. A NFC-e desta venda será emitida com o número %3.")
        .arg(numero)
        .arg(chave)
        .arg(novo);
}

// Throws when the row is not a replaced one or its XML cannot be read. A cancellation or voiding
// that fails with Erro comes back as Falha, with the reason in the message.
RespostaNFCe ResolverNFCeSubstituida(TDados& dados, TdmNFe& modulo, int nfce)
{
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT XML, SERIE, NUMERO, SITUACAO FROM NFCE_MASTER WHERE CODIGO = ? AND FKEMPRESA = ? AND SUBSTITUIDA_POR IS NOT NULL"),
        { nfce, empresaEmUso(dados) });
    if (!q.next())
        throw Erro(QStringLiteral("NFC-e de código %1 não encontrada.").arg(nfce));
    const QString xml = q.value(0).toString();
    const QString serie = q.value(1).toString().trimmed();
    const int numero = q.value(2).toInt();
    const QString situacao = q.value(3).toString().trimmed();
    q.finish();
    RespostaNFCe r;
    // A row already settled is answered without any exchange, so calling this again for the same
    // row does no harm.
    if (situacao != QLatin1String("O")) {
        r.mensagem = QStringLiteral("A NFC-e %1 já foi resolvida.").arg(numero);
        return r;
    }
    modulo.ConfiguraNFCe();
    TVORaNFe& nfe = modulo.VORaNFe();
    // The module's document list is shared, so it is emptied first; otherwise Items(0) below could
    // be a document left there by earlier work.
    nfe.NotasFiscais().Clear();
    if (!nfe.NotasFiscais().LoadFromString(xml) || nfe.NotasFiscais().Count() == 0)
        throw Erro(QStringLiteral("O XML gravado da NFC-e %1 não pôde ser lido.").arg(numero));
    const QString chave = nfe.NotasFiscais().Items(0).NumID();
    r = ConsultarNFCe(nfe, modulo.executorDoModulo());
    switch (r.desfecho) {
    case DesfechoNFCe::Autorizada:
        // Authorised after all, while the customer holds the contingency document of the sale:
        // this one is cancelled.
        try {
            // The cancellation uses the XML that came with the answer, not the one stored in the
            // row.
            modulo.CancelaNFe(r.xml, QStringLiteral("NFC-e substituida por outra emitida em contingencia"), nfce, QStringLiteral("NFCe"),
                              QStringLiteral("C"));
        } catch (const Erro& e) {
            r.desfecho = DesfechoNFCe::Falha;
            r.mensagem = QStringLiteral("A NFC-e %1 (substituída em contingência) foi autorizada e não pôde ser cancelada: %2")
                             .arg(numero)
                             .arg(e.mensagem());
            return r;
        }
        r.desfecho = DesfechoNFCe::Cancelada;
        r.mensagem = QStringLiteral("A NFC-e %1, substituída em contingência, estava autorizada e foi cancelada.").arg(numero);
        return r;
    case DesfechoNFCe::Cancelada:
    case DesfechoNFCe::Denegada:
    case DesfechoNFCe::Inutilizada:
        // These outcomes are final at the authority, so the answer only has to be recorded.
        RegistrarRespostaNFCe(dados, nfce, r);
        return r;
    case DesfechoNFCe::Rejeitada:
        // Only this code leads to voiding the number. Any other rejection leaves the switch below
        // as Falha, with the number untouched.
        if (r.cStat == 217) {
            // Never received: its number is voided, so it can never be authorised later.
            const int ano = 2000 + chave.mid(2, 2).toInt();
            try {
                modulo.Inutilizar(QStringLiteral("NFC-e substituida por outra emitida em contingencia"), chave.mid(6, 14),
                                  QString::number(ano), QStringLiteral("65"), serie, numero, numero, QStringLiteral("NFCe"));
            } catch (const Erro& e) {
                r.desfecho = DesfechoNFCe::Falha;
                r.mensagem = QStringLiteral("A numeração %1 (NFC-e substituída em contingência) não pôde ser inutilizada: %2")
                                 .arg(numero)
                                 .arg(e.mensagem());
                return r;
            }
            // Runs only after the voiding went through. The test on 'O' keeps it from overwriting
            // a status that changed during the exchange.
            dados.Conexao.emTransacao([&] {
                dados.Conexao.executar(QStringLiteral("UPDATE NFCE_MASTER SET SITUACAO = 'I', FLAG = 'N', ABERTO = 'N' WHERE CODIGO = ? "
                                                      "AND SITUACAO = 'O'"),
                                       { nfce });
            });
            r.desfecho = DesfechoNFCe::Inutilizada;
            r.mensagem = QStringLiteral("A NFC-e %1, substituída em contingência, não chegou à SEFAZ: a numeração foi inutilizada.").arg(numero);
            return r;
        }
        r.desfecho = DesfechoNFCe::Falha;
        return r;
    // Any other outcome is returned as it came, and nothing is written here, so a pending row can
    // be tried again.
    default:
        return r;
    }
}

} // namespace quorel::issuing
