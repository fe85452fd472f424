/*
 * Takes an NF-e from its database row to an outcome that row records. A stored signed document is
 * consulted first; otherwise the note is built, signed, validated, saved and only then sent. The
 * answer is reduced to one outcome, which decides what is written, whether stock and cash move,
 * and what the user is told. The module's note list is shared state: the consult, the send and the
 * steps after authorisation work on the note loaded there. Printing works from the stored XML
 * instead.
 */
#include "desks/nfe/transmissao_nfe.h"

#include "app/data/dados.h"
#include "app/data/estoque.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "db/conexao.h"
#include "issuing/dmnfe.h"
#include "desks/nfe/financeiro_nfe.h"
#include "desks/nfe/montagem_nfe.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/notasfiscais.h"
#include "fiscal/nfe/webservices/falhas_nfe.h"
#include "fiscal/nfe/webservices/webservices_nfe.h"

#include <QSqlQuery>
#include <QTime>

namespace quorel::issuing {

namespace {

// The pointer form of dynamic_cast gives null for other exception types, so those fall back to
// what() read as UTF-8.
QString textoDe(const std::exception& e)
{
    if (const auto* erro = dynamic_cast<const Erro*>(&e))
        return erro->mensagem();
    return QString::fromUtf8(e.what());
}

// What a refusal of the send decides for an NF-e, before any consult.
DesfechoNFCe desfechoRecusaNFe(int cStat)
{
    switch (cStat) {
    case 101: return DesfechoNFCe::Cancelada;
    case 110:
    case 301:
    case 302:
    case 303: return DesfechoNFCe::Denegada;
    case 204:
    case 539: return DesfechoNFCe::Duplicidade;
    case 563: return DesfechoNFCe::Inutilizada;
    default: return DesfechoNFCe::Rejeitada;
    }
}

// Overwrites these four fields with what the note holds at this moment, so it is called again
// after a consult. The protocol can come out empty.
void documentoDaNota(RespostaNFCe& r, NotaFiscal& nota)
{
    r.chave = nota.NumID();
    r.protocolo = nota.NFe().procNFe.nProt;
    r.xml = nota.XMLOriginal();
    r.emissao = nota.NFe().Ide.dEmi;
}

// Sends the first note of the list as it is (signed before), lote = the NF-e's key, the
// receipt queried afterwards; a duplicate or a cancelled answer consults the key.
RespostaNFCe enviarNFe(TVORaNFe& comp, int lote, const ExecutorNFe& executar)
{
    RespostaNFCe r;
    NotaFiscal& nota = comp.NotasFiscais().Items(0);
    r.chave = nota.NumID();
    // With an empty executor the operation runs directly on the component; otherwise the executor
    // is handed the component and the operation.
    const auto rodar = [&](const std::function<void(TVORaNFe&)>& op) {
        if (executar)
            executar(comp, op);
        else
            op(comp);
    };
    try {
        rodar([lote](TVORaNFe& c) { c.WebServices().Envia(QString::number(lote), false, false); });
    } catch (const ERejeicaoNFe& rej) {
        r.cStat = rej.cStat();
        r.xMotivo = rej.xMotivo();
        r.mensagem = TextoRetorno(rej.cStat(), rej.xMotivo()) + QStringLiteral("\r\nErro:") + rej.mensagem();
        r.desfecho = desfechoRecusaNFe(rej.cStat());
        documentoDaNota(r, nota);
        // The refusal alone does not settle these two outcomes. For example, 204 gives
        // Duplicidade; if the consult then finds the note authorised, the result becomes
        // Autorizada, while cStat and xMotivo still hold the refusal. Callers must therefore
        // decide by desfecho, not by cStat.
        if (r.desfecho == DesfechoNFCe::Duplicidade || r.desfecho == DesfechoNFCe::Cancelada) {
            const RespostaNFCe consulta = ConsultarNFCe(comp, executar);
            r.xMotivoConsulta = consulta.xMotivo;
            if (consulta.desfecho == DesfechoNFCe::SemResposta || consulta.desfecho == DesfechoNFCe::Falha) {
                // Nothing is known of the number yet: it is consulted again before the next send.
                r.desfecho = DesfechoNFCe::SemResposta;
                r.mensagem = TextoRetorno(rej.cStat(), rej.xMotivo()) + QStringLiteral("\r\n") + consulta.mensagem;
                return r;
            }
            // Only a duplicate is turned into an authorisation. A Cancelada refusal stays
            // Cancelada whatever the consult answers, and a duplicate not confirmed as authorised
            // stays Duplicidade.
            if (r.desfecho == DesfechoNFCe::Duplicidade && consulta.desfecho == DesfechoNFCe::Autorizada)
                r.desfecho = DesfechoNFCe::Autorizada;
            documentoDaNota(r, nota);
            // The note's own protocol wins; the one from the consult only fills a gap.
            if (r.protocolo.isEmpty())
                r.protocolo = consulta.protocolo;
        }
        return r;
    } catch (const EFalhaServicoNFe& f) {
        r.desfecho = DesfechoNFCe::SemResposta;
        // With no usable answer the document may still have arrived, so this is not treated as a
        // refusal: the signed XML stays in the row and the next attempt consults it.
        r.podeTerSidoRecebido = true;
        r.cStat = f.cStat();
        r.mensagem = f.mensagem();
        return r;
    } catch (const std::exception& e) {
        // Raised after the request may have left (an answer that failed a check).
        r.desfecho = DesfechoNFCe::Falha;
        r.podeTerSidoRecebido = true;
        r.mensagem = textoDe(e);
        return r;
    }
    // The note's own status and text come first; the receipt's values stand in when the note has
    // status 0 or an empty message. The two fallbacks are independent of each other.
    r.cStat = nota.cStat() != 0 ? nota.cStat() : comp.WebServices().Retorno.cStat;
    r.xMotivo = !nota.Msg().isEmpty() ? nota.Msg() : comp.WebServices().Retorno.xMotivo;
    // A normal return is not yet an authorisation: a 302 arriving here without an exception still
    // becomes Denegada.
    r.desfecho = r.cStat == 100 || r.cStat == 150 ? DesfechoNFCe::Autorizada : desfechoRecusaNFe(r.cStat);
    documentoDaNota(r, nota);
    r.mensagem = TextoRetorno(r.cStat, r.xMotivo);
    return r;
}

} // namespace

// True for the outcomes that registrar writes as situations 3, 6, 4 and 5. An authorised note
// gives false, as do a rejection and a missing answer.
bool fechaEditorNFe(ResultadoTransmissaoNFe r)
{
    return r == ResultadoTransmissaoNFe::Cancelada || r == ResultadoTransmissaoNFe::Denegada || r == ResultadoTransmissaoNFe::Duplicidade
        || r == ResultadoTransmissaoNFe::Inutilizada;
}

// Moves stock once per note, using the items' situation as the marker, so a repeated call finds
// nothing pending and changes nothing. Throws Erro when the note does not belong to the current
// company.
void movimentarEstoqueNFe(TDados& dados, int nfe)
{
    Conexao& c = dados.Conexao;
    Transacao t(c);
    QSqlQuery q = c.executar(QStringLiteral("SELECT N.MOVIMENTO, COALESCE(N.FKVENDA, 0), E.EXIBE_ESTOQUE_FISCAL FROM NFE_MASTER N "
                                            "LEFT JOIN EMPRESA E ON E.CODIGO = N.FKEMPRESA WHERE N.CODIGO = ? AND N.FKEMPRESA = ?"),
                             {nfe, dados.idEmpresa});
    if (!q.next())
        throw Erro(QStringLiteral("NF-e não encontrada!"));
    const QString mov = q.value(0).toString().trimmed();
    // An empty or null movement counts as 'S'; otherwise only the first character is used.
    const QChar movimento = mov.isEmpty() ? u'S' : mov.at(0);
    const int venda = q.value(1).toInt();
    // Anything but "S" becomes "N", including the null that the LEFT JOIN yields when the company
    // row is missing.
    const QString fiscal = q.value(2).toString().trimmed() == u"S" ? QStringLiteral("S") : QStringLiteral("N");
    q.finish();
    // The stock moves with the items' way into "2": items already there moved it before.
    const int pendentes
        = c.valor(QStringLiteral("SELECT COUNT(*) FROM NFE_DETALHE WHERE FKNFE = ? AND COALESCE(SITUACAO, '1') <> '2'"), {nfe}).toInt();
    if (pendentes == 0) {
        t.commit();
        return;
    }
    // Marked in the same transaction as the stock updates below, so the marker and the movement
    // are committed together.
    c.executar(QStringLiteral("update nfe_detalhe set situacao='2' where fknfe=?"), {nfe});
    TDMEstoque estoque(dados);
    estoque.AtualizaEstoqueFiscal(QStringLiteral("NFE"), nfe, fiscal, movimento);
    estoque.AtualizaEstoqueReal(QStringLiteral("NFE"), nfe, venda, movimento);
    t.commit();
}

TransmissaoNFe::TransmissaoNFe(TDados& dados, Dialogos& dialogos, TdmNFe& modulo)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_modulo(modulo)
{
}

// Throws Erro when the note is not found for the current company; other early stops return a
// result. Only situations 1 and 7 go on. A FORMAEMISSAO of 0 sends the note, any other value just
// stores it signed as situation 7.
ResultadoTransmissaoNFe TransmissaoNFe::transmitir(int nfe)
{
    Conexao& c = m_dados.Conexao;
    // Cleared first so that an early return does not leave the previous note's answer behind.
    m_resposta = {};
    QSqlQuery q = c.executar(QStringLiteral("SELECT SITUACAO, CHAVE, XML FROM NFE_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"),
                             {nfe, m_dados.idEmpresa});
    if (!q.next())
        throw Erro(QStringLiteral("NF-e não encontrada!"));
    const QString situacao = q.value(0).toString().trimmed();
    const QString xml = q.value(2).toString();
    // The columns are copied out before this, because a finished query no longer gives its values.
    q.finish();
    QSqlQuery p = c.executar(QStringLiteral("SELECT COALESCE(FORMAEMISSAO, 0) FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), {m_dados.idEmpresa});
    if (!p.next()) {
        m_dialogos.mensagem(QStringLiteral("Configure os parametros para emissão do NF-e!"), Dialogos::Tipo::Aviso);
        return ResultadoTransmissaoNFe::Recusada;
    }
    const int forma = p.value(0).toInt();
    p.finish();
    // A contingency note waits here until the parameter returns to 0; building it again would
    // replace the document already stored.
    if (forma != 0 && situacao == u"7") {
        m_dialogos.mensagem(QStringLiteral("Nota já foi transmitida em modo de CONTINGÊNCIA!!!"), Dialogos::Tipo::Aviso);
        return ResultadoTransmissaoNFe::Recusada;
    }
    if (situacao != u"1" && situacao != u"7")
        return ResultadoTransmissaoNFe::Recusada;

    m_modulo.configurar(QStringLiteral("NFe"));
    TNotasFiscais& notas = m_modulo.VORaNFe().NotasFiscais();
    const ExecutorNFe executar = m_modulo.executorDoModulo();

    // A signed document stored is one that left (or was printed in contingency): the authority
    // may hold it, so it is asked first, and a contingency document goes as it was printed.
    if (forma == 0 && xml.contains(QLatin1String("<Signature"))) {
        notas.Clear();
        notas.LoadFromString(xml);
        if (notas.Count() > 0) {
            m_resposta = ConsultarNFCe(m_modulo.VORaNFe(), executar);
            switch (m_resposta.desfecho) {
            case DesfechoNFCe::Autorizada:
            case DesfechoNFCe::Cancelada:
            case DesfechoNFCe::Denegada: return registrar(nfe, m_resposta, forma);
            case DesfechoNFCe::SemResposta:
            case DesfechoNFCe::Falha:
                m_dialogos.mensagem(m_resposta.mensagem, Dialogos::Tipo::Erro);
                return ResultadoTransmissaoNFe::SemResposta;
            default: break;
            }
            // The consult worked on the loaded note, so the list is refilled from the stored text
            // before sending. A note in situation 1 is built afresh below instead.
            if (situacao == u"7") {
                notas.Clear();
                notas.LoadFromString(xml);
                return enviarCarregada(nfe, forma, xml);
            }
        }
    }

    QString xmlAnterior;
    // Nothing has left yet, so a failure in building, signing or validating only needs a message,
    // and the note can be tried again.
    try {
        NotaFiscal& nota = GerarNFCe(m_dados, m_modulo.componentes(), nfe);
        // Read before the signed document replaces the column; this is the value put back if the
        // send is rejected.
        xmlAnterior = c.valor(QStringLiteral("SELECT XML FROM NFE_MASTER WHERE CODIGO = ?"), {nfe}).toString();
        nota.Assinar();
        nota.Validar();
    } catch (const ErroMontagemNFe& e) {
        m_dialogos.mensagemDetalhada(e.mensagem(), e.detalhe());
        return ResultadoTransmissaoNFe::ErroMontagem;
    } catch (const std::exception& e) {
        m_dialogos.mensagem(textoDe(e), Dialogos::Tipo::Erro);
        return ResultadoTransmissaoNFe::ErroMontagem;
    }
    NotaFiscal& nota = notas.Items(0);
    // Key, XML and situation change in one statement and nothing is sent. Once the parameter is 0
    // again, the next call finds this signed XML, consults it and, if need be, sends it.
    if (forma != 0) {
        Transacao t(c);
        c.executar(QStringLiteral("UPDATE NFE_MASTER SET CHAVE = ?, XML = ?, SITUACAO = '7' WHERE CODIGO = ? AND FKEMPRESA = ?"),
                   {nota.NumID(), nota.XMLAssinado(), nfe, m_dados.idEmpresa});
        t.commit();
        return ResultadoTransmissaoNFe::Contingencia;
    }
    {
        // The document about to leave is kept before it leaves.
        Transacao t(c);
        // Committed before the send, so if the program stops or the answer is lost, the next
        // attempt finds the signature and consults first.
        c.executar(QStringLiteral("UPDATE NFE_MASTER SET XML = ? WHERE CODIGO = ? AND FKEMPRESA = ?"),
                   {nota.XMLAssinado(), nfe, m_dados.idEmpresa});
        t.commit();
    }
    return enviarCarregada(nfe, forma, xmlAnterior);
}

// Expects the signed note to be first in the module's list. xmlAnterior is what the XML column
// returns to on a rejection.
ResultadoTransmissaoNFe TransmissaoNFe::enviarCarregada(int nfe, int forma, const QString& xmlAnterior)
{
    m_resposta = enviarNFe(m_modulo.VORaNFe(), nfe, m_modulo.executorDoModulo());
    switch (m_resposta.desfecho) {
    case DesfechoNFCe::Rejeitada: {
        // Refused as sent: nothing of it is kept, the next attempt builds it again.
        {
            Transacao t(m_dados.Conexao);
            // The SITUACAO = '1' condition leaves a contingency note (7) with its document, and
            // spares a row that has meanwhile reached another situation.
            m_dados.Conexao.executar(QStringLiteral("UPDATE NFE_MASTER SET XML = ? WHERE CODIGO = ? AND FKEMPRESA = ? AND SITUACAO = '1'"),
                                     {xmlAnterior, nfe, m_dados.idEmpresa});
            t.commit();
        }
        m_dialogos.mensagem(m_resposta.mensagem, Dialogos::Tipo::Erro);
        return ResultadoTransmissaoNFe::Rejeitada;
    }
    // The row is left alone on purpose: its signed XML is what makes the next attempt consult
    // before sending.
    case DesfechoNFCe::SemResposta:
    case DesfechoNFCe::Falha: m_dialogos.mensagem(m_resposta.mensagem, Dialogos::Tipo::Erro); return ResultadoTransmissaoNFe::SemResposta;
    default: return registrar(nfe, m_resposta, forma);
    }
}

// Writes a final outcome to the row and maps it to the result. It serves both the first consult
// and the send, so a note found authorised later gets the same treatment as one just sent.
ResultadoTransmissaoNFe TransmissaoNFe::registrar(int nfe, const RespostaNFCe& r, int forma)
{
    Conexao& c = m_dados.Conexao;
    const QTime agora = QTime::currentTime();
    // The parameters are taken by value so the note and company can be appended after the column
    // values, matching the order of the placeholders. Denegada passes five values and the
    // statement binds seven; Cancelada passes none and binds two.
    const auto gravar = [&](const QString& colunas, QVariantList p) {
        Transacao t(c);
        c.executar(QStringLiteral("UPDATE NFE_MASTER SET ") + colunas + QStringLiteral(" WHERE CODIGO = ? AND FKEMPRESA = ?"),
                   p << nfe << m_dados.idEmpresa);
        t.commit();
    };
    switch (r.desfecho) {
    case DesfechoNFCe::Autorizada:
        // Recording comes first: the steps after it read the stored XML and only warn when they
        // fail.
        autorizada(nfe, r, forma);
        posAutorizacao(nfe);
        return ResultadoTransmissaoNFe::Autorizada;
    case DesfechoNFCe::Cancelada:
        gravar(QStringLiteral("SITUACAO = '3'"), {});
        m_dialogos.mensagem(r.xMotivo);
        return ResultadoTransmissaoNFe::Cancelada;
    case DesfechoNFCe::Denegada: {
        gravar(QStringLiteral("CHAVE = ?, XML = ?, PROTOCOLO = ?, FLAG = 'N', SITUACAO = '6', HORA_EMISSAO = ?, HORA_SAIDA = ?"),
               {r.chave, r.xml, r.protocolo, agora, agora});
        TNotasFiscais& notas = m_modulo.VORaNFe().NotasFiscais();
        // The row is already committed, so a failed file write becomes a warning and the result
        // stays Denegada.
        try {
            if (notas.Count() > 0)
                notas.Items(0).GravarXML();
        } catch (const std::exception& e) {
            m_dialogos.mensagem(QStringLiteral("O arquivo XML não foi gravado: ") + textoDe(e), Dialogos::Tipo::Aviso);
        }
        return ResultadoTransmissaoNFe::Denegada;
    }
    case DesfechoNFCe::Duplicidade:
        gravar(QStringLiteral("SITUACAO = '4', HORA_EMISSAO = ?, HORA_SAIDA = ?"), {agora, agora});
        m_dialogos.mensagem(r.xMotivo);
        return ResultadoTransmissaoNFe::Duplicidade;
    case DesfechoNFCe::Inutilizada:
        gravar(QStringLiteral("SITUACAO = '5'"), {});
        m_dialogos.mensagem(r.xMotivo);
        return ResultadoTransmissaoNFe::Inutilizada;
    default: return ResultadoTransmissaoNFe::Rejeitada;
    }
}

// Records the authorisation and moves stock and cash within one emTransacao call, so an exception
// from either leaves the callback before it completes.
void TransmissaoNFe::autorizada(int nfe, const RespostaNFCe& r, int forma)
{
    Conexao& c = m_dados.Conexao;
    const QTime agora = QTime::currentTime();
    c.emTransacao([&] {
        // RETURNING OLD gives the situation as it was just before this same update, with no gap
        // between reading and writing. A note going from 1 to 2 yields "1" and moves stock and
        // cash; a repeat yields "2" and stops.
        QSqlQuery u = c.executar(QStringLiteral("UPDATE NFE_MASTER SET CHAVE = ?, XML = ?, PROTOCOLO = ?, FLAG = 'N', SITUACAO = ?, "
                                                "HORA_EMISSAO = ?, HORA_SAIDA = ? WHERE CODIGO = ? AND FKEMPRESA = ? RETURNING OLD.SITUACAO"),
                                 {r.chave, r.xml, r.protocolo, forma != 0 ? QStringLiteral("7") : QStringLiteral("2"), agora, agora, nfe,
                                  m_dados.idEmpresa});
        // Without a matching row this is empty, and movimentarEstoqueNFe then throws for the
        // missing note.
        const QString era = u.next() ? u.value(0).toString().trimmed() : QString();
        u.finish();
        // Recorded before (another terminal, an earlier answer): stock and cash moved then.
        if (era == u"2")
            return;
        movimentarEstoqueNFe(m_dados, nfe);
        GeraCaixa(m_dados, nfe);
    });
}

// Runs after the authorisation is recorded. Each step has its own try, so a failed file does not
// prevent the PDF or the e-mail, and failures are collected to be shown after the success message.
void TransmissaoNFe::posAutorizacao(int nfe)
{
    QStringList avisos;
    TNotasFiscais& notas = m_modulo.VORaNFe().NotasFiscais();
    try {
        if (notas.Count() > 0)
            notas.Items(0).GravarXML();
    } catch (const std::exception& e) {
        avisos << QStringLiteral("O arquivo XML não foi gravado: ") + textoDe(e);
    }
    try {
        if (notas.Count() > 0)
            notas.ImprimirPDF();
    } catch (const std::exception& e) {
        avisos << QStringLiteral("O DANFE em PDF não foi gerado: ") + textoDe(e);
    }
    try {
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT E.ENVIAR_EMAIL_NFE, P.EMAIL1, N.NUMERO, P.RAZAO, N.XML FROM NFE_MASTER N "
                           "LEFT JOIN EMPRESA E ON E.CODIGO = N.FKEMPRESA LEFT JOIN PESSOA P ON P.CODIGO = N.ID_CLIENTE "
                           "WHERE N.CODIGO = ? AND N.FKEMPRESA = ?"),
            {nfe, m_dados.idEmpresa});
        // Mail goes out only when the company's flag is "S"; a missing company row gives an empty
        // text and skips it. The XML sent is the one stored in the row.
        if (q.next() && q.value(0).toString().trimmed() == u"S") {
            const QString email = q.value(1).toString(), numero = q.value(2).toString(), nome = q.value(3).toString(),
                          xml = q.value(4).toString();
            q.finish();
            m_modulo.EnviarEmal(email, numero, nome, xml);
        }
    } catch (const std::exception& e) {
        avisos << QStringLiteral("O e-mail da NF-e não foi enviado: ") + textoDe(e);
    }
    m_dialogos.mensagem(QStringLiteral("Nota Transmitida com sucesso!!"));
    for (const QString& a : avisos)
        m_dialogos.mensagem(a, Dialogos::Tipo::Aviso);
}

// Returns false, without a message, when the note is missing or is in a situation other than 2 or
// 7. The document comes from the row, so no earlier transmission in this session is needed.
bool TransmissaoNFe::imprimir(int nfe)
{
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT SITUACAO, XML, COALESCE(TRIB_FED, 0), COALESCE(TRIB_EST, 0), "
                                                          "COALESCE(TRIB_MUN, 0) FROM NFE_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"),
                                           {nfe, m_dados.idEmpresa});
    if (!q.next())
        return false;
    const QString situacao = q.value(0).toString().trimmed();
    if (situacao != u"2" && situacao != u"7")
        return false;
    const QString xml = q.value(1).toString();
    const Currency fed = dinheiroDe(q.value(2)), est = dinheiroDe(q.value(3)), mun = dinheiroDe(q.value(4));
    q.finish();
    // The module is configured before printing, as it is before a transmission.
    m_modulo.configurar(QStringLiteral("NFe"));
    m_modulo.ImprimirNFe(xml, situacao, QStringLiteral("NFe"), fed, est, mun);
    return true;
}

} // namespace quorel::issuing
