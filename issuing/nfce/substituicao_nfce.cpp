/*
 * Moves a sale's NFC-e to a new number and settles the old number with the tax authority. The move
 * can leave a second master row holding the document as it was sent, open ("O") and pointing to
 * the sale's row through SUBSTITUIDA_POR. That row is the queue: ResolverNFCeSubstituida asks the
 * authority about it, then cancels the document, voids its number or leaves it open for another
 * try or the accountant. The remaining functions list the open rows, word their deadlines, and run
 * the whole queue at start-up. The database state, not memory, carries the progress between runs.
 */
#include "issuing/nfce/substituicao_nfce.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "issuing/dmnfe.h"
#include "issuing/nfce/numeracao_nfce.h"
#include "issuing/registros_nfce.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/messages/evento.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTime>

namespace quorel::issuing {

namespace {

// The number before the move, which the kept row takes over.
struct LinhaNumerada {
    QString serie;
    int numero = 0;
};

// The row's series and number, read under its own lock (the UPDATE) so two terminals moving
// one row meet in a conflict and the loser runs again on what the winner wrote.
LinhaNumerada travarLinha(TDados& dados, int nfce)
{
    // Setting FLAG to itself changes no data but takes the row's write lock, which holds until the
    // surrounding transaction ends; outside a transaction it would protect nothing. A row without
    // a number counts as not found, since there is nothing to move.
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("UPDATE NFCE_MASTER SET FLAG = FLAG WHERE CODIGO = ? AND FKEMPRESA = ? "
                                                        "RETURNING SERIE, NUMERO"),
                                         {nfce, empresaEmUso(dados)});
    if (!q.next() || q.value(1).isNull())
        throw Erro(QStringLiteral("NFC-e de código %1 não encontrada.").arg(nfce));
    return {q.value(0).toString().trimmed(), q.value(1).toInt()};
}

// Stays in the row's own series, which may differ from this terminal's. With only the series
// filled in, reservarNumeroNFCe takes the highest number plus one (120 gives 121) and leaves the
// terminal's initial-number setting alone.
int proximoNumero(TDados& dados, const QString& serie)
{
    SerieTerminal s;
    s.serie = serie;
    return reservarNumeroNFCe(dados, empresaEmUso(dados), s);
}

// The sale keeps its row and CODIGO and only the number changes, so references to the sale's row
// stay valid. With guardarAntigo the old number, key and XML go to a new row. Reading, moving and
// inserting are one transaction, so the sent document cannot be lost between the two rows.
int moverNumero(TDados& dados, int nfce, bool guardarAntigo)
{
    int novo = 0;
    Conexao& c = dados.Conexao;
    c.emTransacao([&] {
        const LinhaNumerada atual = travarLinha(dados, nfce);
        novo = proximoNumero(dados, atual.serie);
        if (guardarAntigo) {
            // Read before the move: the kept row is the document as it was sent.
            QSqlQuery q = c.executar(QStringLiteral("SELECT CHAVE, XML, MODELO, CNF, TOTAL, ID_EMITENTE, DATA_EMISSAO, HORA_EMISSAO "
                                                    "FROM NFCE_MASTER WHERE CODIGO = ?"),
                                     {nfce});
            q.next();
            const QVariantList antigo = {q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6), q.value(7)};
            q.finish();
            // Must come before the INSERT: while this row still holds the old number, the unique
            // index would refuse the kept row. Key and XML are cleared because both carry the old
            // number.
            c.executar(QStringLiteral("UPDATE NFCE_MASTER SET NUMERO = ?, CHAVE = NULL, XML = NULL WHERE CODIGO = ?"), {novo, nfce});
            // A row without an emission date or time gets the current one, because the cancel
            // deadline falls back on the emission moment when no authorisation time is known.
            const QDate dia = antigo[6].isNull() ? QDate::currentDate() : antigo[6].toDate();
            const QTime hora = antigo[7].isNull() ? QTime::currentTime() : antigo[7].toTime();
            // Status 'O' together with SUBSTITUIDA_POR puts the row in the list of
            // NFCeSubstituidasPendentes, while FLAG and ABERTO are both 'N'. The row receives its
            // own CODIGO and the old number.
            c.executar(QStringLiteral("INSERT INTO NFCE_MASTER (CODIGO, SERIE, NUMERO, CHAVE, XML, MODELO, CNF, TOTAL, ID_EMITENTE, "
                                      "FKEMPRESA, SITUACAO, FLAG, ABERTO, DATA_EMISSAO, DATA_SAIDA, HORA_EMISSAO, HORA_SAIDA, "
                                      "SUBSTITUIDA_POR) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'O', 'N', 'N', ?, ?, ?, ?, ?)"),
                       {dados.Numerador(QStringLiteral("NFCE_MASTER")), atual.serie, atual.numero, antigo[0], antigo[1], antigo[2],
                        antigo[3], antigo[4], antigo[5], empresaEmUso(dados), dia, dia, hora, hora, nfce});
        } else {
            c.executar(QStringLiteral("UPDATE NFCE_MASTER SET NUMERO = ?, CHAVE = NULL, XML = NULL WHERE CODIGO = ?"), {novo, nfce});
        }
    });
    return novo;
}

} // namespace

// For a document that was sent without a known outcome: the old number may still turn out
// authorised, so it stays on record to be resolved.
int SubstituirNumeroNFCe(TDados& dados, int nfce)
{
    return moverNumero(dados, nfce, true);
}

// Leaves no row behind for the old number, so nothing about it is queried, cancelled or voided
// later.
int AvancarNumeroNFCe(TDados& dados, int nfce)
{
    return moverNumero(dados, nfce, false);
}

// True for the kept row, not for the sale's row that replaced it. A code that is not found in the
// company in use also gives false.
bool NFCeSubstituida(TDados& dados, int nfce)
{
    return !dados.Conexao
                .valor(QStringLiteral("SELECT SUBSTITUIDA_POR FROM NFCE_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"),
                       {nfce, empresaEmUso(dados)})
                .isNull();
}

QString mensagemNumeroTomado(int numero, const QString& chave, int novo)
{
    return QStringLiteral("O número %1 desta série já foi autorizado na SEFAZ para outra NFC-e (chave %2), emitida por outro banco de "
                          "dados ou por uma cópia restaurada. A NFC-e desta venda será emitida com o número %3.")
        .arg(numero)
        .arg(chave)
        .arg(novo);
}

namespace {

// When the authority authorised the document, from the protocol of its answer.
QDateTime autorizacaoDoProtocolo(const QString& xml)
{
    // The answer carries a UTC offset, while the result is compared with the local clock and
    // stored next to local times. So 14:30:00-03:00 becomes 13:30 on a machine at UTC-4. A missing
    // or unreadable stamp gives an invalid QDateTime, which tells the caller to use its fallback.
    static const QRegularExpression dh(QStringLiteral("<dhRecbto>([^<]+)</dhRecbto>"));
    const QRegularExpressionMatch m = dh.match(xml);
    const QDateTime d = m.hasMatch() ? QDateTime::fromString(m.captured(1).trimmed(), Qt::ISODate) : QDateTime();
    return d.isValid() ? d.toLocalTime() : QDateTime();
}

QString textoDataHora(const QDateTime& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString mensagemContador(int numero, const QDateTime& autorizada)
{
    return QStringLiteral("A NFC-e %1, substituída em contingência, foi autorizada pela SEFAZ em %2 e o prazo de cancelamento já "
                          "passou: a venda está declarada duas vezes (nesta NFC-e e na emitida em contingência). Procure o "
                          "contador para regularizar; a NFC-e continua pendente até lá.")
        .arg(numero)
        .arg(textoDataHora(autorizada));
}

// Found authorised past the window: kept open ("O") and marked as waiting for the accountant.
RespostaNFCe esperarContador(TDados& dados, int nfce, int numero, const QDateTime& autorizada, RespostaNFCe r)
{
    // The mark is stored so that later runs go straight here without sending another cancel. The
    // SITUACAO condition keeps it off a row that was settled meanwhile. The answer's protocol and
    // XML stay in r; only outcome and message are replaced.
    dados.Conexao.emTransacao([&] {
        dados.Conexao.executar(QStringLiteral("UPDATE NFCE_MASTER SET PRECISA_CONTADOR = 'S' WHERE CODIGO = ? AND SITUACAO = 'O'"),
                               {nfce});
    });
    r.desfecho = DesfechoNFCe::Falha;
    r.mensagem = mensagemContador(numero, autorizada);
    return r;
}

// The cancel just sent was refused for being late (501 "Pedido de Cancelamento intempestivo").
bool cancelamentoIntempestivo(TdmNFe& modulo, const QString& mensagem)
{
    // Reads the event the component still holds from the last attempt, so it has to be called
    // right after CancelaNFe, before another event is sent. The message text is the second source,
    // for when the list is empty or shows another code.
    auto& eventos = modulo.VORaNFe().EventoNFe().Evento;
    if (!eventos.isEmpty() && eventos[0].RetInfEvento.cStat == 501)
        return true;
    return mensagem.contains(QLatin1String("intempestivo"), Qt::CaseInsensitive);
}

} // namespace

// Settles one kept row. Once the authority has been asked, each branch either closes the row or
// leaves it 'O', and an open row is simply taken up again by the next run. Failures of the cancel
// or the voiding are returned as Falha; an unknown row or an unreadable XML throws.
RespostaNFCe ResolverNFCeSubstituida(TDados& dados, TdmNFe& modulo, int nfce, const QDateTime& agora)
{
    // The condition on SUBSTITUIDA_POR makes an ordinary NFC-e "not found", so a valid sale cannot
    // be cancelled or voided through here by passing its code.
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT XML, SERIE, NUMERO, SITUACAO, AUTORIZADA_EM, PRECISA_CONTADOR, DATA_EMISSAO, HORA_EMISSAO "
                       "FROM NFCE_MASTER WHERE CODIGO = ? AND FKEMPRESA = ? AND SUBSTITUIDA_POR IS NOT NULL"),
        {nfce, empresaEmUso(dados)});
    if (!q.next())
        throw Erro(QStringLiteral("NFC-e de código %1 não encontrada.").arg(nfce));
    const QString xml = q.value(0).toString();
    const QString serie = q.value(1).toString().trimmed();
    const int numero = q.value(2).toInt();
    const QString situacao = q.value(3).toString().trimmed();
    const QDateTime autorizadaAntes = q.value(4).toDateTime();
    const bool contadorAntes = q.value(5).toString().trimmed() == QLatin1String("S");
    const QDateTime emissao(q.value(6).toDate(), q.value(7).toTime());
    // The values are copied out, so the cursor is released before the exchange with the authority
    // and the writes to the same row.
    q.finish();
    RespostaNFCe r;
    // Settled earlier, perhaps on another terminal: the answer carries only a message and the
    // authority is not contacted.
    if (situacao != QLatin1String("O")) {
        r.mensagem = QStringLiteral("A NFC-e %1 já foi resolvida.").arg(numero);
        return r;
    }
    modulo.ConfiguraNFCe();
    TVORaNFe& nfe = modulo.VORaNFe();
    nfe.NotasFiscais().Clear();
    if (!nfe.NotasFiscais().LoadFromString(xml) || nfe.NotasFiscais().Count() == 0)
        throw Erro(QStringLiteral("O XML gravado da NFC-e %1 não pôde ser lido.").arg(numero));
    // The key comes from the XML that was sent, and the voiding below takes the year and the
    // issuer's registration from it.
    const QString chave = nfe.NotasFiscais().Items(0).NumID();
    r = ConsultarNFCe(nfe, modulo.executorDoModulo());
    switch (r.desfecho) {
    case DesfechoNFCe::Autorizada: {
        // Authorised after all, while the customer holds the contingency document of the sale.
        // What the authority holds is kept on the row (it stays open) before anything else.
        QDateTime autorizada = autorizacaoDoProtocolo(r.xml);
        // The cancel window counts from the authorisation. Without a stamp in this answer, the one
        // stored by an earlier run is used, and failing that the emission, which can only make the
        // deadline earlier.
        if (!autorizada.isValid())
            autorizada = autorizadaAntes.isValid() ? autorizadaAntes : emissao;
        // Committed on its own before the cancel is tried, so a failed cancel does not lose the
        // protocol or the authorisation time. If the answer brought no XML, the stored one stays.
        dados.Conexao.emTransacao([&] {
            dados.Conexao.executar(QStringLiteral("UPDATE NFCE_MASTER SET PROTOCOLO = ?, XML = ?, AUTORIZADA_EM = ? "
                                                  "WHERE CODIGO = ? AND SITUACAO = 'O'"),
                                   {r.protocolo, r.xml.isEmpty() ? QVariant(xml) : QVariant(r.xml), autorizada, nfce});
        });
        const QDateTime prazo = autorizada.addSecs(std::chrono::seconds(kPrazoCancelamentoSubstituida).count());
        // Past the window the authority refuses the cancel: nothing is sent, the accountant is needed.
        if (contadorAntes || agora > prazo)
            return esperarContador(dados, nfce, numero, autorizada, r);
        try {
            modulo.CancelaNFe(r.xml, QStringLiteral("NFC-e substituida por outra emitida em contingencia"), nfce, QStringLiteral("NFCe"),
                              QStringLiteral("C"));
        } catch (const Erro& e) {
            // The authority's clock decides: a cancel sent in time by this computer can still be
            // refused as late, and then ends like one past the deadline.
            if (cancelamentoIntempestivo(modulo, e.mensagem()))
                return esperarContador(dados, nfce, numero, autorizada, r);
            // Another refusal or a connection failure leaves the row open with its authorisation
            // stored, so the next run can cancel again until the deadline.
            r.desfecho = DesfechoNFCe::Falha;
            r.mensagem = QStringLiteral("A NFC-e %1 (substituída em contingência) foi autorizada e não pôde ser cancelada: %2. "
                                        "Tente de novo até %3 (faltam %4).")
                             .arg(numero)
                             .arg(e.mensagem().trimmed(), textoDataHora(prazo), TempoRestante(agora, prazo));
            return r;
        }
        r.desfecho = DesfechoNFCe::Cancelada;
        r.mensagem = QStringLiteral("A NFC-e %1, substituída em contingência, estava autorizada e foi cancelada.").arg(numero);
        return r;
    }
    case DesfechoNFCe::Cancelada:
    case DesfechoNFCe::Denegada:
    case DesfechoNFCe::Inutilizada:
        // These three answers are final, so they are recorded on the row as they came and nothing
        // more is sent.
        RegistrarRespostaNFCe(dados, nfce, r);
        return r;
    case DesfechoNFCe::Rejeitada:
        if (r.cStat == 217) {
            // Never received: its number is voided, so it can never be authorised later.
            const int ano = 2000 + chave.mid(2, 2).toInt();
            try {
                modulo.Inutilizar(QStringLiteral("NFC-e substituida por outra emitida em contingencia"), chave.mid(6, 14),
                                  QString::number(ano), QStringLiteral("65"), serie, numero, numero, QStringLiteral("NFCe"));
            } catch (const Erro& e) {
                // The row is still 'O' here, so the voiding is tried again on a later run.
                r.desfecho = DesfechoNFCe::Falha;
                r.mensagem = QStringLiteral("A numeração %1 (NFC-e substituída em contingência) não pôde ser inutilizada: %2")
                                 .arg(numero)
                                 .arg(e.mensagem());
                return r;
            }
            // The row changes only after the authority accepted the voiding. In the other order, a
            // failed request would leave the number marked as settled here while it could still be
            // used there.
            dados.Conexao.emTransacao([&] {
                dados.Conexao.executar(QStringLiteral("UPDATE NFCE_MASTER SET SITUACAO = 'I', FLAG = 'N', ABERTO = 'N' WHERE CODIGO = ? "
                                                      "AND SITUACAO = 'O'"),
                                       {nfce});
            });
            r.desfecho = DesfechoNFCe::Inutilizada;
            r.mensagem = QStringLiteral("A NFC-e %1, substituída em contingência, não chegou à SEFAZ: a numeração foi inutilizada.").arg(numero);
            return r;
        }
        // Another rejection does not show that the number is free, so it is not voided; the
        // authority's own message goes to the caller and the row stays open.
        r.desfecho = DesfechoNFCe::Falha;
        return r;
    default:
        // Covers the lack of an answer: the row is untouched, and the caller's loop uses this
        // outcome to stop.
        return r;
    }
}

// ---- Open outcomes -------------------------------------------------------------------------

QDateTime NFCeSubstituidaPendente::prazo() const
{
    // Follows the same rule as ResolverNFCeSubstituida, so the deadline shown matches the one
    // enforced. With the emission as start it is a cautious estimate, because authorisation comes
    // after it.
    return (autorizadaEm.isValid() ? autorizadaEm : emissao).addSecs(std::chrono::seconds(kPrazoCancelamentoSubstituida).count());
}

// Oldest emission first, so the documents nearest their deadline are tried before the others.
QList<NFCeSubstituidaPendente> NFCeSubstituidasPendentes(TDados& dados)
{
    // SUBSTITUIDA_POR > 0 walks the column's index; a kept row always names its sale's row.
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, SERIE, NUMERO, DATA_EMISSAO, HORA_EMISSAO, AUTORIZADA_EM, PRECISA_CONTADOR FROM NFCE_MASTER "
                       "WHERE SUBSTITUIDA_POR > 0 AND SITUACAO = 'O' AND FKEMPRESA = ? ORDER BY DATA_EMISSAO, HORA_EMISSAO, CODIGO"),
        {empresaEmUso(dados)});
    QList<NFCeSubstituidaPendente> r;
    while (q.next()) {
        NFCeSubstituidaPendente p;
        p.codigo = q.value(0).toInt();
        p.serie = q.value(1).toString().trimmed();
        p.numero = q.value(2).toInt();
        p.emissao = QDateTime(q.value(3).toDate(), q.value(4).toTime());
        p.autorizadaEm = q.value(5).toDateTime();
        p.contador = q.value(6).toString().trimmed() == QLatin1String("S");
        r.append(p);
    }
    return r;
}

// Shows the two largest units and cuts the rest: 93784 seconds (1 day, 2 h, 3 min, 4 s) gives "1
// dia e 2 h", and 7500 seconds gives "2 h 5 min".
QString TempoRestante(const QDateTime& agora, const QDateTime& prazo)
{
    const qint64 s = agora.secsTo(prazo);
    if (s <= 0)
        return QStringLiteral("prazo esgotado");
    const qint64 dias = s / 86400;
    const qint64 horas = (s % 86400) / 3600;
    const qint64 minutos = (s % 3600) / 60;
    if (dias > 0)
        return QStringLiteral("%1 %2 e %3 h").arg(dias).arg(dias == 1 ? QStringLiteral("dia") : QStringLiteral("dias")).arg(horas);
    if (horas > 0)
        return QStringLiteral("%1 h %2 min").arg(horas).arg(minutos);
    // Below one minute the division gives 0; 40 seconds are shown as "1 min", since the deadline
    // has not passed yet.
    return QStringLiteral("%1 min").arg(qMax<qint64>(minutos, 1));
}

QString AvisoNFCeSubstituidas(const QList<NFCeSubstituidaPendente>& pendentes, const QDateTime& agora)
{
    if (pendentes.isEmpty())
        return {};
    QStringList linhas;
    bool transmitir = false;
    bool contador = false;
    for (const NFCeSubstituidaPendente& p : pendentes) {
        // Tested before the deadline: a marked row is known to be authorised, so sending again
        // would not help and only the accountant's line is added.
        if (p.contador) {
            contador = true;
            linhas << QStringLiteral("NFC-e %1 (série %2): autorizada pela SEFAZ depois de substituída, fora do prazo de cancelamento; "
                                     "a venda está declarada duas vezes. Procure o contador.")
                          .arg(p.numero)
                          .arg(p.serie);
        } else if (agora < p.prazo()) {
            transmitir = true;
            linhas << QStringLiteral("NFC-e %1 (série %2): se a SEFAZ a autorizou, ainda pode ser cancelada até %3 (faltam %4).")
                          .arg(p.numero)
                          .arg(p.serie, textoDataHora(p.prazo()), TempoRestante(agora, p.prazo()));
        } else {
            // Both hints apply because the outcome is unknown: sending may show that the document
            // never arrived and void its number, but if it was authorised only the accountant can
            // act.
            transmitir = contador = true;
            linhas << QStringLiteral("NFC-e %1 (série %2): passou do prazo de cancelamento sem resposta da SEFAZ; se ela foi autorizada, "
                                     "a venda está declarada duas vezes.")
                          .arg(p.numero)
                          .arg(p.serie);
        }
    }
    // The second placeholder is only the plural ending: one document gives "1 NFC-e substituída",
    // three give "3 NFC-e substituídas".
    QString texto = QStringLiteral("Atenção: %1 substituída%2 em contingência sem solução na SEFAZ.")
                        .arg(pendentes.size() == 1 ? QStringLiteral("1 NFC-e") : QStringLiteral("%1 NFC-e").arg(pendentes.size()),
                             pendentes.size() == 1 ? QString() : QStringLiteral("s"));
    texto += u'\n' + linhas.join(u'\n');
    if (transmitir)
        texto += QStringLiteral("\nTransmita as NFC-e pendentes (F5 na tela de NFC-e) assim que houver conexão.");
    if (contador)
        texto += QStringLiteral("\nAs que passaram do prazo só o contador pode regularizar.");
    return texto;
}

void ResolverNFCeSubstituidasAoIniciar(TDados& dados, Dialogos& dialogos, TdmNFe& modulo, const QDateTime& agora)
{
    // With nothing open, the login goes on without contacting the authority.
    if (NFCeSubstituidasPendentes(dados).isEmpty())
        return;
    QStringList textos;
    for (const RespostaNFCe& r : ResolverNFCeSubstituidasPendentes(dados, modulo, agora))
        if (r.registra() && !r.mensagem.isEmpty())
            textos << r.mensagem;
    // Read again after the attempts, so the warning covers only what is still open and includes
    // any accountant mark just set.
    const QString aviso = AvisoNFCeSubstituidas(NFCeSubstituidasPendentes(dados), agora);
    if (!aviso.isEmpty())
        textos << aviso;
    // An empty warning means the queue was cleared, so the results appear as plain information;
    // anything still open raises the dialog to a warning.
    if (!textos.isEmpty())
        dialogos.mensagem(textos.join(QStringLiteral("\r\n\r\n")), aviso.isEmpty() ? Dialogos::Tipo::Informacao : Dialogos::Tipo::Aviso);
}

QList<RespostaNFCe> ResolverNFCeSubstituidasPendentes(TDados& dados, TdmNFe& modulo, const QDateTime& agora)
{
    QList<RespostaNFCe> r;
    // The loop walks a list read once at the start, so rows closed along the way do not disturb
    // it.
    for (const NFCeSubstituidaPendente& p : NFCeSubstituidasPendentes(dados)) {
        RespostaNFCe uma;
        // One document's failure, such as an XML that cannot be read, becomes its own Falha entry
        // and the next documents still get their turn.
        try {
            uma = ResolverNFCeSubstituida(dados, modulo, p.codigo, agora);
        } catch (const std::exception& e) {
            uma.desfecho = DesfechoNFCe::Falha;
            uma.mensagem = QString::fromUtf8(e.what());
        }
        // Added before the test below, so the caller also sees the unanswered one. The result can
        // therefore be shorter than the pending list; the rest wait for the next run.
        r.append(uma);
        // Without the authority the others would only wait as long again.
        if (uma.desfecho == DesfechoNFCe::SemResposta)
            break;
    }
    return r;
}

} // namespace quorel::issuing
