/*
 * Groups open slips into remittances and writes the file that goes to the bank. RemessaCadastro
 * edits the title list in memory, and its gravar() binds the titles by writing the remittance's
 * uuid into CRECEBER. RemessaLogica lists the remittances and dispatches the keys; its
 * gerarArquivo() copies the bound titles to CBR_REMESSA_TITULOS, and gerarRemessa() feeds the slip
 * component from that copy. Transactions write the remittance row before the titles, so terminals
 * working on the same remittance wait for each other. A remittance must be saved before its file
 * is made, and DATA_PROC_BANCO closes it to changes.
 */
#include "finance/cobranca/remessa.h"

#include "app/data/dados.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "base/textcodec.h"
#include "finance/banks/banco.h"
#include "finance/banks/boleto.h"
#include "finance/banks/util.h"
#include "finance/cobranca/dmcbr.h"
#include "finance/valores.h"
#include "fiscal/core/tables/formatacao.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"
#include "report/ui/visualizacao.h"

#include <QFile>
#include <QSqlQuery>
#include <QUuid>

namespace quorel::financeiro {

using namespace bancos;

namespace {

// resumoDe() reads these columns by position, so a column added or moved here must change there
// too. The text ends in a space because each caller appends its own WHERE.
const QString kSelecaoRemessa = QStringLiteral(
    "SELECT ID_CBR_REMESSA, DATA, DATA_GERACAO, DATA_PROC_BANCO, IDBANCO, AGENCIA, CONTA, CODIGO_CEDENTE, CONVENIO, MODALIDADE, "
    "LOCAL_DE_PAGAMENTO, LOCAL_ARQUIVO, ID_CBR_REMESSA_UUID FROM CBR_REMESSA ");

// Expects q to stand on a row already. A NULL date becomes a null QDateTime, and a null procBanco
// is what habilitado() takes as "still open to changes".
RemessaResumo resumoDe(const QSqlQuery& q)
{
    RemessaResumo r;
    r.id = q.value(0).toLongLong();
    r.data = q.value(1).toDateTime();
    r.geracao = q.value(2).toDateTime();
    r.procBanco = q.value(3).toDateTime();
    r.banco = q.value(4).toInt();
    r.agencia = q.value(5).toString();
    r.conta = q.value(6).toString();
    r.codCedente = q.value(7).toString();
    r.convenio = q.value(8).toString();
    r.modalidade = q.value(9).toString();
    r.localPagamento = q.value(10).toString();
    r.localArquivo = q.value(11).toString();
    r.uuid = q.value(12).toString();
    return r;
}

// "INSTRUCAO1" in the file: the first two characters, "0" on the right (1 -> 10, empty -> 00).
QString codigoInstrucao(const QString& texto) { return texto.trimmed().left(2).leftJustified(2, u'0'); }

const QString kSemTitulos = QStringLiteral("Não foram encontrados Titulos em condição para envio para remessa!");

} // namespace

// Meant to be called after a search that found nothing, since it does not check the sent flags
// itself. With 5 open slips and 5 bound, the answer is that all 5 are in a remittance; with 5 open
// and 3 bound, the other 2 are taken to have been sent before, and the last text is returned.
QString motivoSemTitulos(TDados& dados)
{
    // What the owner sees in the receivables: slips still open, and of those the ones already
    // bound to a remittance or already sent to the bank.
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(IIF(ID_CBR_REMESSA_UUID IS NOT NULL, 1, 0)), 0) FROM CRECEBER "
                       "WHERE FKEMPRESA = ? AND SITUACAO = 'A' AND TIPO = 'B'"),
        {dados.idEmpresa});
    // The COALESCE in the query matters when no slip is open: a SUM over no rows is NULL, not 0.
    const int abertos = q.next() ? q.value(0).toInt() : 0;
    const int vinculados = abertos > 0 ? q.value(1).toInt() : 0;
    q.finish();
    if (abertos == 0)
        return QStringLiteral("Não há contas à receber do tipo BOLETO em aberto.\r\nLance a conta em Financeiro > Contas à Receber "
                              "com o tipo BOLETO (ou imprima o boleto com F7 | Boleto).");
    if (vinculados == abertos)
        return QStringLiteral("Os boletos em aberto (%1) já estão em outra remessa (veja a lista de remessas).").arg(abertos);
    return QStringLiteral("Os boletos em aberto já foram enviados ao banco em remessas anteriores.");
}

// --- editor ----------------------------------------------------------------------------------------

RemessaCadastro::RemessaCadastro(TDados& dados, Dialogos& dialogos, qint64 id)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_id(id)
    , m_novo(id == 0)
{
    dados.Habilitacoes(dados.aMenu, QStringLiteral("TfrmREMESSAcadastro"));
    direitos = direitosDaTela(dados);
    if (m_novo) {
        // Bank and account are copied from the settings now, so the remittance keeps them when the
        // settings change later. gerarRemessa() compares the two banks again before it writes the
        // file.
        const ConfigCBR c = lerConfigCBR(dados);
        if (!c.existe)
            throw Erro(QStringLiteral("Erro, não foi localizado registro de configuração para gerar a remessa, favor conferir!\r\n"
                                      "Informe o banco e a conta em Boleto > Configuração."));
        // The uuid exists before the row does, which lets gravar() insert the remittance and bind
        // its titles in one transaction. Titles are matched by plain text equality, so the braces
        // and the upper case are part of the key.
        m_cab.uuid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        m_cab.data = QDateTime::currentDateTime();
        m_cab.banco = c.codBanco;
        m_cab.agencia = c.agencia.trimmed();
        m_cab.conta = c.conta.trimmed();
        m_cab.codCedente = c.codCedente.trimmed();
        m_cab.convenio = c.convenio.trimmed();
        m_cab.modalidade = c.modalidade.trimmed();
        m_cab.localPagamento = c.localPagto.trimmed();
        m_agenciaDigito = c.agenciaDigito.trimmed();
        m_contaDigito = c.contaDigito.trimmed();
        m_carteira = c.carteira.trimmed();
        m_instrucao1 = c.instrucao1.trimmed();
        m_instrucao2 = c.instrucao2.trimmed();
        // Nothing has been written yet: the id stays 0 until gravar().
        return;
    }
    // The company is part of the search, so another company's remittance is reported as not found.
    QSqlQuery q = dados.Conexao.executar(kSelecaoRemessa + QStringLiteral("WHERE ID_EMPRESA = ? AND ID_CBR_REMESSA = ?"),
                                         {dados.idEmpresa, id});
    if (!q.next())
        throw Erro(QStringLiteral("Remessa %1 não encontrada.").arg(id));
    m_cab = resumoDe(q);
    q.finish();
    // The amount is fetched as text, so dinheiroDe() receives its decimal digits. The last column
    // is 'S' when the title was sent before and is also flagged to be sent again; either flag
    // alone gives 'N'.
    QSqlQuery t = dados.Conexao.executar(
        QStringLiteral("SELECT CR.CODIGO, P.RAZAO, CAST(CR.VALOR AS VARCHAR(30)), CR.DTVENCIMENTO, CR.HISTORICO, "
                       "IIF(CR.REMESSA = 'S' AND CR.REMESSA_REENVIAR = 'S', 'S', 'N') "
                       "FROM CRECEBER CR JOIN PESSOA P ON P.CODIGO = CR.FKCLIENTE WHERE CR.ID_CBR_REMESSA_UUID = ? AND CR.TIPO = 'B' "
                       "ORDER BY CR.CODIGO"),
        {m_cab.uuid});
    while (t.next())
        m_titulos << TituloRemessa {t.value(0).toInt(), t.value(1).toString(), t.value(4).toString(), dinheiroDe(t.value(2)),
                                    t.value(3).toDate(), t.value(5).toString().trimmed() == QLatin1String("S")};
}

// Adds the eligible receivables to the list in memory; the binding in the database waits for
// gravar(). Eligible means open, of slip type, bound to no remittance, and either not sent yet or
// flagged for resending. It can be called again at any moment, since listed titles are skipped.
void RemessaCadastro::incluirTitulos()
{
    // A title listed but not saved is still unbound in the database, so the query returns it
    // again. With 10 and 11 listed and 10, 11 and 12 returned, 12 alone is added.
    QSet<int> ja;
    for (const TituloRemessa& t : std::as_const(m_titulos))
        ja.insert(t.codigo);
    // Only this company's receivables: another company's slips are not sent under its account.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CR.CODIGO, P.RAZAO, CAST(CR.VALOR AS VARCHAR(30)), CR.DTVENCIMENTO, CR.HISTORICO, "
                       "IIF(CR.REMESSA = 'S' AND CR.REMESSA_REENVIAR = 'S', 'S', 'N') "
                       "FROM CRECEBER CR JOIN PESSOA P ON P.CODIGO = CR.FKCLIENTE WHERE CR.FKEMPRESA = ? AND CR.SITUACAO = 'A' "
                       "AND CR.TIPO = 'B' AND CR.ID_CBR_REMESSA_UUID IS NULL AND (COALESCE(CR.REMESSA, 'N') = 'N' "
                       "OR CR.REMESSA_REENVIAR = 'S') ORDER BY CR.CODIGO"),
        {m_dados.idEmpresa});
    while (q.next()) {
        const int codigo = q.value(0).toInt();
        if (ja.contains(codigo))
            continue;
        // A title taken out earlier and now back must leave both pending sets; left in m_reenviar,
        // it would be flagged for resending by gravar() although it is in the list again.
        m_soltos.remove(codigo);
        m_reenviar.remove(codigo);
        m_titulos << TituloRemessa {codigo, q.value(1).toString(), q.value(4).toString(), dinheiroDe(q.value(2)),
                                    q.value(3).toDate(), q.value(5).toString().trimmed() == QLatin1String("S")};
    }
    // The test is on the whole list, not on what this call added: a search that finds nothing new
    // stays quiet while the list still has titles.
    if (m_titulos.isEmpty())
        m_dialogos.mensagem(kSemTitulos + QStringLiteral("\r\n\r\n") + motivoSemTitulos(m_dados), Dialogos::Tipo::Informacao,
                            QStringLiteral("Aviso!"));
}

// On false the user has already been told the reason by incluirTitulos(), so the caller needs no
// message of its own.
bool RemessaCadastro::incluirTitulosIniciais()
{
    incluirTitulos();
    return !m_titulos.isEmpty();
}

// Takes one title out of the list. Its code goes to m_soltos, so gravar() unbinds it and leaves
// its sent and resend flags as they are, unlike limpar(). A row outside the list is ignored.
void RemessaCadastro::excluir(int linha)
{
    if (linha < 0 || linha >= m_titulos.size())
        return;
    if (!m_dialogos.confirmar(QStringLiteral("Confirma exclusão do registro selecionado ?"), QStringLiteral("Confirmação!")))
        return;
    m_soltos.insert(m_titulos.takeAt(linha).codigo);
}

// Empties the list through m_reenviar instead of m_soltos: on saving, the titles are unbound and
// also set to REMESSA 'N' and REMESSA_REENVIAR 'S', which makes them eligible for a later
// incluirTitulos().
void RemessaCadastro::limpar()
{
    if (m_titulos.isEmpty())
        return;
    if (!m_dialogos.confirmar(QStringLiteral("Confirma limpeza de todos registros ?"), QStringLiteral("Confirmação!")))
        return;
    // The codes are collected before clear(), as the list is their only source.
    for (const TituloRemessa& t : std::as_const(m_titulos))
        m_reenviar.insert(t.codigo);
    m_titulos.clear();
}

// Saves the header and the bindings in one transaction: the remittance row first, then the titles
// taken out, then the listed ones. A single title that cannot be bound fails the whole save. The
// members change only after the transaction, so after a failure the editor still holds its pending
// work and can try again.
qint64 RemessaCadastro::gravar()
{
    qint64 id = m_id;
    m_dados.Conexao.emTransacao([&] {
        if (m_novo) {
            id = TdtmCBR::global(m_dados).GetNewIDRemessa();
            // Texts longer than the limits in left() are cut, so a bank instruction of 250
            // characters keeps its first 200. The message starts empty, both percentages start at
            // 0, and CANCELADA 'N' lets abrir() list the row.
            m_dados.Conexao.executar(
                QStringLiteral("INSERT INTO CBR_REMESSA (ID_EMPRESA, ID_CBR_REMESSA, ID_CBR_REMESSA_UUID, DATA, IDBANCO, AGENCIA, "
                               "AGENCIA_DIGITO, CONTA, CONTA_DIGITO, CODIGO_CEDENTE, CONVENIO, MODALIDADE, LOCAL_DE_PAGAMENTO, "
                               "MENSAGEM, INSTRUCAO1, INSTRUCAO2, PERCENTUAL_JUROS, PERCENTUAL_MULTA, CARTEIRA, CANCELADA) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, 0, 0, ?, 'N')"),
                {m_dados.idEmpresa, id, m_cab.uuid, m_cab.data, m_cab.banco, m_cab.agencia.left(15), m_agenciaDigito.left(3),
                 m_cab.conta.left(20), m_contaDigito.left(3), m_cab.codCedente.left(20), m_cab.convenio.left(15),
                 m_cab.modalidade.left(15), m_cab.localPagamento.left(200), m_instrucao1.left(200), m_instrucao2.left(200),
                 m_carteira.left(10)});
        } else {
            // The remittance row is the lock: two terminals editing it write one after the other.
            QSqlQuery l = m_dados.Conexao.executar(QStringLiteral("UPDATE CBR_REMESSA SET ID_EMPRESA = ID_EMPRESA WHERE ID_EMPRESA = ? "
                                                                  "AND ID_CBR_REMESSA = ? AND DATA_PROC_BANCO IS NULL"),
                                                   {m_dados.idEmpresa, id});
            // No row updated means that the remittance no longer meets the condition, as when
            // another terminal marked it processed after it was opened here. The exception comes
            // before any title is touched.
            if (l.numRowsAffected() != 1)
                throw Erro(QStringLiteral("A remessa %1 foi processada ou cancelada em outro terminal.").arg(id));
        }
        // The uuid in the WHERE protects a title that has meanwhile been bound to another
        // remittance: it does not match and stays as it is. Zero rows is therefore no error here.
        for (int codigo : std::as_const(m_soltos))
            m_dados.Conexao.executar(QStringLiteral("UPDATE CRECEBER SET ID_CBR_REMESSA_UUID = NULL WHERE CODIGO = ? AND "
                                                    "ID_CBR_REMESSA_UUID = ?"),
                                     {codigo, m_cab.uuid});
        // Unbound titles are accepted too, because limpar() may have cleared titles that were
        // never saved in this remittance. One bound to a different remittance matches neither
        // condition and keeps its flags.
        for (int codigo : std::as_const(m_reenviar))
            m_dados.Conexao.executar(QStringLiteral("UPDATE CRECEBER SET ID_CBR_REMESSA_UUID = NULL, REMESSA_REENVIAR = 'S', "
                                                    "REMESSA = 'N' WHERE CODIGO = ? AND (ID_CBR_REMESSA_UUID = ? OR "
                                                    "ID_CBR_REMESSA_UUID IS NULL)"),
                                     {codigo, m_cab.uuid});
        // Claims each listed title. A free title and one already bound to this uuid both count as
        // one row, so saving twice without changes works. A title bound elsewhere gives zero rows,
        // and the exception undoes the titles claimed before it.
        for (const TituloRemessa& t : std::as_const(m_titulos)) {
            QSqlQuery u = m_dados.Conexao.executar(
                QStringLiteral("UPDATE CRECEBER SET ID_CBR_REMESSA_UUID = ? WHERE CODIGO = ? AND FKEMPRESA = ? AND TIPO = 'B' AND "
                               "(ID_CBR_REMESSA_UUID IS NULL OR ID_CBR_REMESSA_UUID = ?)"),
                {m_cab.uuid, t.codigo, m_dados.idEmpresa, m_cab.uuid});
            if (u.numRowsAffected() != 1)
                throw Erro(QStringLiteral("O título %1 foi incluído em outra remessa em outro terminal.").arg(t.codigo));
        }
    });
    // From here on the object edits an existing remittance: another gravar() takes the update
    // branch instead of inserting a second row with the same uuid.
    m_id = id;
    m_novo = false;
    m_soltos.clear();
    m_reenviar.clear();
    return id;
}

// --- list ------------------------------------------------------------------------------------------

RemessaLogica::RemessaLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
    mostrarRelatorio = [](const relatorio::Documento& d) { relatorio::mostrarOuImprimir(nullptr, d, {}); };
}

// The menu entry is left in the shared TDados, and the RemessaCadastro constructor asks for its
// own rights under whatever entry it finds there. Run this before the editor is opened.
void RemessaLogica::carregarDireitos()
{
    m_dados.aMenu = QStringLiteral("Remessa1");
    m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TfrmREMESSAmanutencao"));
    direitos = direitosDaTela(m_dados);
}

// Reloads the company's remittances, newest first, without the cancelled ones; a NULL in CANCELADA
// counts as not cancelled. The rows are replaced, so a pointer taken from selecionada() before
// this call must not be used after it.
void RemessaLogica::abrir()
{
    QList<RemessaResumo> linhas;
    QSqlQuery q = m_dados.Conexao.executar(
        kSelecaoRemessa + QStringLiteral("WHERE ID_EMPRESA = ? AND COALESCE(CANCELADA, 'N') = 'N' ORDER BY DATA DESC, ID_CBR_REMESSA DESC"),
        {m_dados.idEmpresa});
    while (q.next())
        linhas << resumoDe(q);
    recarregar(std::move(linhas));
}

// Reads the copy made by gerarArquivo(), not the receivables: it is empty until a file has been
// generated, and later changes to a receivable do not show in it.
QList<TituloArquivoRemessa> RemessaLogica::titulosDoArquivo(qint64 id) const
{
    QList<TituloArquivoRemessa> r;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT T.ID_CBR_TITULOS, T.NBOLETO, CAST(T.VALOR AS VARCHAR(30)), T.DT_EMISSAO, T.DT_VENCIMENTO, "
                       "T.CLI_RAZAOSOCIAL, T.CLI_CNPJCPF, T.PAGAMENTO_LOJA, T.ALTERACAO_LOJA, T.CANCELAMENTO_LOJA "
                       "FROM CBR_REMESSA_TITULOS T JOIN CBR_REMESSA R ON R.ID_CBR_REMESSA = T.ID_CBR_REMESSA AND R.ID_EMPRESA = "
                       "T.ID_EMPRESA WHERE T.ID_EMPRESA = ? AND T.ID_CBR_REMESSA = ? ORDER BY T.ID_CBR_TITULOS"),
        {m_dados.idEmpresa, id});
    while (q.next())
        r << TituloArquivoRemessa {q.value(0).toLongLong(), q.value(1).toInt(), dinheiroDe(q.value(2)), q.value(3).toDate(),
                                   q.value(4).toDate(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString().trimmed(),
                                   q.value(8).toString().trimmed(), q.value(9).toString().trimmed()};
    return r;
}

// Answers by the user's rights alone, while habilitado() looks at the selected remittance. tecla()
// drops an invisible key without a word, but explains a disabled one.
bool RemessaLogica::visivel(int tecla) const
{
    switch (tecla) {
    case Qt::Key_F2:
        return direitos.incluir;
    case Qt::Key_F3:
    case Qt::Key_F4:
    case Qt::Key_F6:
    case Qt::Key_F7:
        return direitos.editar;
    case Qt::Key_F5:
    case Qt::Key_F8:
        return true;
    default:
        return false;
    }
}

// F3, F4, F6 and F7 need a selected remittance that is not processed yet, and F8 needs just a
// selection. F2 and F5 work on an empty list as well. F6 stays enabled when a file exists, and
// gerarArquivo() then refuses with the file's name.
bool RemessaLogica::habilitado(int tecla) const
{
    const RemessaResumo* r = selecionada();
    switch (tecla) {
    case Qt::Key_F3:
    case Qt::Key_F4:
    case Qt::Key_F6:
    case Qt::Key_F7:
        return r && r->procBanco.isNull();
    case Qt::Key_F8:
        return r != nullptr;
    default:
        return true;
    }
}

// Assumes that habilitado() has just returned false. With a row selected, that leaves a processed
// remittance as the cause, which is why the last text needs no test. For F6 the existing file is
// named first, as it tells the user where to find it.
QString RemessaLogica::motivoRecusa(int tecla) const
{
    const RemessaResumo* r = selecionada();
    if (!r)
        return QStringLiteral("Nenhuma remessa selecionada.\r\nPara enviar os boletos ao banco, crie a remessa com F2 | Novo.");
    if (tecla == Qt::Key_F6 && !r->localArquivo.trimmed().isEmpty())
        return QStringLiteral("Arquivo de Remessa já foi gerado!") + r->localArquivo;
    return QStringLiteral("A remessa %1 já foi processada pelo banco: não pode mais ser alterada.").arg(r->id);
}

// Checks the right, then the state of the selection, then acts. True means that the key was
// dispatched, not that the action succeeded: a cancellation the user declines still returns true.
// Exceptions from the actions pass through to the caller.
bool RemessaLogica::tecla(int t)
{
    if (!visivel(t))
        return false;
    if (!habilitado(t)) {
        // A key never ends in silence: it says why it cannot act.
        m_dialogos.mensagem(motivoRecusa(t), Dialogos::Tipo::Aviso);
        return false;
    }
    switch (t) {
    case Qt::Key_F2:
        novo();
        break;
    case Qt::Key_F3:
        alterar();
        break;
    case Qt::Key_F4:
        cancelar();
        break;
    case Qt::Key_F5:
        abrir();
        break;
    case Qt::Key_F6:
        gerarArquivo();
        break;
    case Qt::Key_F7:
        processada();
        break;
    case Qt::Key_F8:
        // habilitado() has already required a selection for F8, so the pointer can be dereferenced
        // here.
        if (mostrarRelatorio)
            mostrarRelatorio(relatorio(selecionada()->id));
        break;
    default:
        return false;
    }
    return true;
}

// Takes a remittance from the title search to the finished file. It returns 0 when no title was
// waiting or nothing was saved, otherwise the new id. If writing the file fails, the exception
// leaves the remittance saved, and F6 can generate the file later.
qint64 RemessaLogica::novo()
{
    RemessaCadastro cadastro(m_dados, m_dialogos);
    // A new remittance opens with every slip waiting to go; with none, the editor would only
    // show an empty list, so the reason is told instead.
    if (!cadastro.incluirTitulosIniciais())
        return 0;
    // The editor is a callback that may be unset. A cadastro that is still new when it returns was
    // not saved, even if the callback said yes.
    if (!editor || !editor(cadastro) || cadastro.novo())
        return 0;
    abrir();
    // abrir() keeps the earlier selection when it can, so the new remittance has to be selected by
    // id. The test below confirms it, because localizar() leaves the old row selected when the id
    // is missing, and the file would be written for that one.
    localizar(cadastro.id());
    // The new remittance's file is written at once.
    if (selecionada() && selecionada()->id == cadastro.id() && selecionada()->localArquivo.trimmed().isEmpty())
        gerarArquivo();
    return cadastro.id();
}

// Reloads the list even when the editor reports no change, which also brings in what other
// terminals did meanwhile. r points into the old list and is not used after that.
bool RemessaLogica::alterar()
{
    const RemessaResumo* r = selecionada();
    if (!r)
        return false;
    RemessaCadastro cadastro(m_dados, m_dialogos, r->id);
    const bool ok = editor && editor(cadastro);
    abrir();
    return ok;
}

// Writes the bank file of the selected remittance, once. One transaction covers the lock, the copy
// of the titles, the slip numbers, the file and the sent flags. Without a selection it returns an
// empty path; a failure inside the transaction is thrown again with a heading in front of its
// reason.
QString RemessaLogica::gerarArquivo()
{
    const RemessaResumo* sel = selecionada();
    if (sel && !sel->localArquivo.trimmed().isEmpty())
        throw Erro(QStringLiteral("Arquivo de Remessa já foi gerado!") + sel->localArquivo);
    if (!sel)
        return {};
    // Copied by value because abrir() replaces the list that sel points into, and r.id is needed
    // after it.
    const RemessaResumo r = *sel;
    QString arquivo;
    try {
        m_dados.Conexao.emTransacao([&] {
            arquivo.clear();
            // The remittance row is the lock: one terminal writes its file, the other sees it written.
            QSqlQuery l = m_dados.Conexao.executar(QStringLiteral("UPDATE CBR_REMESSA SET ID_EMPRESA = ID_EMPRESA WHERE ID_EMPRESA = ? "
                                                                  "AND ID_CBR_REMESSA = ? RETURNING LOCAL_ARQUIVO"),
                                                   {m_dados.idEmpresa, r.id});
            // The path read under the lock decides, not the one in the list: if another terminal
            // wrote the file after the last reload, it appears here and this attempt stops.
            const QString feito = l.next() ? l.value(0).toString().trimmed() : QString();
            l.finish();
            if (!feito.isEmpty())
                throw Erro(QStringLiteral("Arquivo de Remessa já foi gerado!") + feito);
            // Starting from an empty copy makes its rows match the titles bound now, with none
            // left over or doubled.
            m_dados.Conexao.executar(QStringLiteral("DELETE FROM CBR_REMESSA_TITULOS WHERE ID_EMPRESA = ? AND ID_CBR_REMESSA = ?"),
                                     {m_dados.idEmpresa, r.id});
            // Must run before the SELECT below, which carries NBOLETO into the copy.
            numerarBoletosSemNumero(r.uuid);
            QSqlQuery q = m_dados.Conexao.executar(
                QStringLiteral("SELECT CR.FKEMPRESA, CR.CODIGO, CR.NBOLETO, CR.DATA, CR.DTVENCIMENTO, CAST(CR.VALOR AS VARCHAR(30)), "
                               "P.RAZAO, P.CNPJ, P.ENDERECO, P.NUMERO, P.BAIRRO, P.MUNICIPIO, P.UF, P.CEP, CR.CANCELAMENTO_LOJA, "
                               "CR.PAGAMENTO_LOJA, CR.ALTERACAO_LOJA, CR.DATA_RECEBIMENTO FROM CRECEBER CR "
                               "JOIN PESSOA P ON P.CODIGO = CR.FKCLIENTE WHERE CR.ID_CBR_REMESSA_UUID = ? AND CR.FKEMPRESA = ? "
                               "ORDER BY CR.CODIGO"),
                {r.uuid, m_dados.idEmpresa});
            // The rows are held in memory so that the query is closed before the inserts begin on
            // the same connection. The 18 in the loop is the number of columns selected above, and
            // the inserts use them by position.
            QList<QVariantList> linhas;
            while (q.next()) {
                QVariantList v;
                for (int i = 0; i < 18; ++i)
                    v << q.value(i);
                linhas << v;
            }
            q.finish();
            // r.id takes the second place, so the receivable's code, v[1], lands in
            // ID_CBR_TITULOS. Tax number and postal code keep their digits only: "12345-678"
            // becomes "12345678", which just fits the limit of 8.
            for (const QVariantList& v : std::as_const(linhas))
                m_dados.Conexao.executar(
                    QStringLiteral("INSERT INTO CBR_REMESSA_TITULOS (ID_EMPRESA, ID_CBR_REMESSA, ID_CBR_TITULOS, NBOLETO, DT_EMISSAO, "
                                   "DT_VENCIMENTO, VALOR, CLI_RAZAOSOCIAL, CLI_CNPJCPF, CLI_ENDERECO, CLI_ENDNUMERO, CLI_ENDBAIRRO, "
                                   "CLI_ENDCIDADE, CLI_ENDUF, CLI_ENDCEP, CANCELAMENTO_LOJA, PAGAMENTO_LOJA, ALTERACAO_LOJA, "
                                   "DT_PAGAMENTO) VALUES (?, ?, ?, ?, ?, ?, CAST(? AS NUMERIC(18,2)), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {v[0], r.id, v[1], v[2], v[3], v[4], v[5], v[6].toString().left(100), soDigitos(v[7].toString()).left(15),
                     v[8].toString().left(100), v[9].toString().left(20), v[10].toString().left(100), v[11].toString().left(100),
                     v[12].toString().left(2), soDigitos(v[13].toString()).left(8), v[14], v[15], v[16], v[17]});
            // Thrown inside the transaction, so the deletion of the previous copy is undone as
            // well.
            if (linhas.isEmpty())
                throw Erro(QStringLiteral("Não foram encontrados Títulos para Geração da Remessa, favor verificar!"));
            try {
                // Reads the rows inserted above, which it can see because it works in the same
                // transaction.
                arquivo = gerarRemessa(r);
            } catch (...) {
                if (!arquivo.isEmpty())
                    QFile::remove(arquivo);
                throw;
            }
        });
    } catch (const std::exception& e) {
        // A rollback does not undo a file. If the transaction fails after gerarRemessa() returned
        // a path, the file has to go too, or it would lie on disk while the database holds the
        // remittance as not generated.
        if (!arquivo.isEmpty())
            QFile::remove(arquivo);
        throw Erro(QStringLiteral("Ocorreu erro na geraçao do arquivo da remessa:\r\n\r\n") + mensagemErroBanco(e));
    }
    abrir();
    localizar(r.id);
    // Told after the transaction has ended, so the user is not asked to send a file that a failed
    // commit would have removed.
    m_dialogos.mensagem(QStringLiteral("Arquivo de Remessa Gerado com Sucesso!\r\n") + arquivo
                            + QStringLiteral("\r\nEnvie o Arquivo acima para o Banco!"),
                        Dialogos::Tipo::Informacao, QStringLiteral("Remessa"));
    return arquivo;
}

void RemessaLogica::numerarBoletosSemNumero(const QString& uuid)
{
    // The instalment copies of a receivable are made without a slip number, which they get when
    // their slips are printed. The bank tells titles apart by that number alone (the our number
    // is made of it): sent without one, every such title would go out as number 0, and the
    // bank would refuse all but the first, or settle a payment against the wrong one. So each
    // title about to go out without a number gets one now, in the file's transaction.
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO FROM CRECEBER WHERE ID_CBR_REMESSA_UUID = ? AND FKEMPRESA = ? "
                                                          "AND NBOLETO IS NULL ORDER BY CODIGO"),
                                           {uuid, m_dados.idEmpresa});
    // The codes are gathered first because the loop below fills the column this query filters on;
    // no update runs while the rows are still being read.
    QList<qint64> codigos;
    while (q.next())
        codigos << q.value(0).toLongLong();
    q.finish();
    // Numbered as printing a slip numbers it (inside this transaction, which it joins).
    for (const qint64 codigo : std::as_const(codigos))
        m_dados.UpdateTipoBoleto(static_cast<int>(codigo));
}

// Loads the slip component from the header and the copied titles, lets it write the file, then
// records the file and marks the receivables as sent. It relies on the caller for the transaction,
// the lock and the copy.
QString RemessaLogica::gerarRemessa(const RemessaResumo& r)
{
    TdtmCBR& cbr = TdtmCBR::global(m_dados);
    cbr.ConfigurarBoleta(true);
    TVORaBoleto& b = cbr.boleto();
    // The remittance keeps the bank it was created with. One created for bank 1 stops here when
    // the settings now point to bank 341, since the component would write the other bank's layout.
    if (r.banco != b.Banco().Numero())
        throw Erro(QStringLiteral("Banco gerado nesta remessa difere da configuração selecionada!"));
    QSqlQuery h = m_dados.Conexao.executar(QStringLiteral("SELECT CARTEIRA, MENSAGEM, INSTRUCAO1, INSTRUCAO2 FROM CBR_REMESSA WHERE "
                                                          "ID_EMPRESA = ? AND ID_CBR_REMESSA = ?"),
                                           {m_dados.idEmpresa, r.id});
    h.next();
    const QString carteira = h.value(0).toString().trimmed(), mensagem = h.value(1).toString();
    const QString instrucao1 = codigoInstrucao(h.value(2).toString());
    // The second instruction is padded like the first and then also passed through the bank's own
    // class.
    const QString instrucao2 = b.Banco().BancoClass().SegundaInstrucaoDaRemessa(codigoInstrucao(h.value(3).toString()));
    h.finish();
    // The component is shared by the program, so slips left from an earlier use would otherwise
    // join this file.
    b.ListadeBoletos.Clear();
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT NBOLETO, DT_VENCIMENTO, DT_EMISSAO, CAST(VALOR AS VARCHAR(30)), CLI_RAZAOSOCIAL, CLI_CNPJCPF, "
                       "CLI_ENDERECO, CLI_ENDNUMERO, CLI_ENDBAIRRO, CLI_ENDCIDADE, CLI_ENDUF, CLI_ENDCEP FROM CBR_REMESSA_TITULOS "
                       "WHERE ID_EMPRESA = ? AND ID_CBR_REMESSA = ? ORDER BY ID_CBR_TITULOS"),
        {m_dados.idEmpresa, r.id});
    while (q.next()) {
        TVORaTitulo& t = b.CriarTituloNaLista();
        // Each title goes out as a registration, a resent one included.
        t.OcorrenciaOriginal.Tipo = toRemessaRegistrar;
        t.setVencimento(q.value(1).toDate());
        t.DataDocumento = q.value(2).toDate();
        t.NumeroDocumento = q.value(0).toString();
        t.EspecieDoc = cbr.config().especieDoc.trimmed();
        t.Aceite = atNao;
        t.DataProcessamento = r.data;
        t.setCarteira(carteira);
        // The bank's class builds the number from the portfolio and the slip number, so two titles
        // with the same NBOLETO would go out alike.
        t.setNossoNumero(b.Banco().BancoClass().NossoNumeroDoNumero(carteira, q.value(0).toString()));
        t.setValorDocumento(dinheiroDe(q.value(3)));
        t.Sacado().NomeSacado = q.value(4).toString();
        // The number of digits decides the kind of payer: 11 is a person's CPF, 14 a company's
        // CNPJ. Any other length, an empty document included, stops the whole remittance and names
        // the client. The copy keeps up to 15 digits, so an overlong number still fails here
        // instead of passing as 14.
        const QString doc = soDigitos(q.value(5).toString());
        if (doc.size() == 11)
            t.Sacado().Pessoa = pFisica;
        else if (doc.size() == 14)
            t.Sacado().Pessoa = pJuridica;
        else
            throw Erro(QStringLiteral("Erro com CPF/CNPJ Cliente: \r\n") + q.value(5).toString() + QStringLiteral(" | ")
                       + q.value(4).toString());
        t.Sacado().CNPJCPF = doc;
        t.Sacado().Logradouro = q.value(6).toString();
        t.Sacado().Numero = q.value(7).toString();
        t.Sacado().Bairro = q.value(8).toString();
        t.Sacado().Cidade = q.value(9).toString();
        t.Sacado().UF = q.value(10).toString();
        t.Sacado().CEP = q.value(11).toString();
        t.LocalPagamento = r.localPagamento;
        t.Mensagem = mensagem.isEmpty() ? QStringList() : QStringList {mensagem};
        // Rebate, interest, discount, fine and protest are cleared on each title, so none of them
        // reaches the file from here.
        t.ValorAbatimento = t.ValorMoraJuros = t.ValorDesconto = Currency();
        t.PercentualMulta = 0;
        t.DataMoraJuros = t.DataDesconto = t.DataAbatimento = t.DataBaixa = QDate();
        t.setDataProtesto(QDate());
        t.Instrucao1 = instrucao1;
        t.Instrucao2 = instrucao2;
    }
    q.finish();
    QString arquivo;
    try {
        // The cast to int loses nothing for ids from GetNewIDRemessa(), which start out as an int.
        arquivo = b.GerarRemessa(static_cast<int>(r.id)).trimmed();
        // The content is read back from disk, so ARQUIVO holds what was really written. A file
        // that cannot be opened counts as a failed generation.
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            throw Erro(QStringLiteral("Não foi possível ler o arquivo ") + arquivo);
        const QString conteudo = deAnsi(f.readAll());
        // A filled LOCAL_ARQUIVO is what makes each later gerarArquivo() refuse this remittance.
        m_dados.Conexao.executar(QStringLiteral("UPDATE CBR_REMESSA SET DATA_GERACAO = CURRENT_TIMESTAMP, LOCAL_ARQUIVO = ?, ARQUIVO = ? "
                                                "WHERE ID_EMPRESA = ? AND ID_CBR_REMESSA = ?"),
                                 {arquivo.left(200), conteudo, m_dados.idEmpresa, r.id});
        // Sent and not flagged for resending keeps a title out of incluirTitulos(), even after its
        // uuid has been cleared, until REMESSA_REENVIAR is 'S' again.
        m_dados.Conexao.executar(QStringLiteral("UPDATE CRECEBER SET REMESSA = 'S', REMESSA_REENVIAR = 'N', REMESSA_DATA = CURRENT_DATE, "
                                                "REMESSA_ARQUIVO = ? WHERE ID_CBR_REMESSA_UUID = ? AND FKEMPRESA = ?"),
                                 {arquivo.left(200), r.uuid, m_dados.idEmpresa});
    } catch (const std::exception& e) {
        // The name is empty when the component failed before returning one. Otherwise the file may
        // be there without its record in the database, so it is deleted.
        if (!arquivo.isEmpty())
            QFile::remove(arquivo);
        throw Erro(QStringLiteral("Ocorreu erro ao gerar a Remessa!\r\n") + mensagemErroBanco(e));
    }
    return arquivo;
}

// Hides the remittance instead of deleting it: the row stays with CANCELADA 'S', abrir() skips it,
// and its titles lose the uuid. The copied titles and the file on disk are not touched. It returns
// false without a selection or when the user declines.
bool RemessaLogica::cancelar()
{
    const RemessaResumo* sel = selecionada();
    if (!sel)
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Deseja realmente efetuar a exclusão da remessa selecionada?")))
        return false;
    const RemessaResumo r = *sel;
    try {
        m_dados.Conexao.emTransacao([&] {
            QSqlQuery c = m_dados.Conexao.executar(QStringLiteral("UPDATE CBR_REMESSA SET CANCELADA = 'S' WHERE ID_EMPRESA = ? AND "
                                                                  "ID_CBR_REMESSA = ? AND DATA_PROC_BANCO IS NULL"),
                                                   {m_dados.idEmpresa, r.id});
            // Test and change are one statement, so no terminal can slip in between. Zero rows
            // means the remittance was marked processed after this list was loaded, and the
            // exception comes before the titles are released.
            if (c.numRowsAffected() != 1)
                throw Erro(QStringLiteral("A remessa foi processada ou cancelada em outro terminal."));
            m_dados.Conexao.executar(QStringLiteral("UPDATE CRECEBER SET ID_CBR_REMESSA_UUID = NULL WHERE ID_CBR_REMESSA_UUID = ?"),
                                     {r.uuid});
        });
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("Ocorreu erro ao tentar cancelar a Remessa.\r\n\r\n") + mensagemErroBanco(e));
    }
    abrir();
    return true;
}

// Stamps the time of processing, after which habilitado() blocks F3, F4, F6 and F7 and gravar()
// refuses to save. The IS NULL condition keeps the first time when two terminals do this.
bool RemessaLogica::processada()
{
    const RemessaResumo* sel = selecionada();
    if (!sel)
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Deseja realmente marcar esta Remessa como Processada pelo Banco ?")))
        return false;
    // The id is kept apart because abrir() replaces the row that sel points to.
    const qint64 id = sel->id;
    try {
        // Committed at once: the flag is the user's whole action.
        m_dados.Conexao.emTransacao([&] {
            m_dados.Conexao.executar(QStringLiteral("UPDATE CBR_REMESSA SET DATA_PROC_BANCO = CURRENT_TIMESTAMP WHERE ID_EMPRESA = ? "
                                                    "AND ID_CBR_REMESSA = ? AND DATA_PROC_BANCO IS NULL"),
                                     {m_dados.idEmpresa, id});
        });
    } catch (...) {
        // The list is reloaded on failure too, so the screen shows what is stored before the error
        // goes on to the caller.
        abrir();
        localizar(id);
        throw;
    }
    abrir();
    localizar(id);
    return true;
}

// Prepares the printed list of a remittance from the copied titles, with the header lines joined
// into one text variable. A cancelled remittance or one of another company is reported as not
// found.
relatorio::Documento RemessaLogica::relatorio(qint64 id) const
{
    QSqlQuery h = m_dados.Conexao.executar(
        QStringLiteral("SELECT E.RAZAO, R.DATA_GERACAO, R.LOCAL_ARQUIVO, R.IDBANCO, R.AGENCIA, R.CONTA FROM CBR_REMESSA R JOIN EMPRESA "
                       "E ON E.CODIGO = R.ID_EMPRESA WHERE R.ID_EMPRESA = ? AND R.ID_CBR_REMESSA = ? AND COALESCE(R.CANCELADA, 'N') = 'N'"),
        {m_dados.idEmpresa, id});
    if (!h.next())
        throw Erro(QStringLiteral("Remessa %1 não encontrada.").arg(id));
    // An agency that is a plain number is padded to five digits, "1234" to "01234"; one such as
    // "1234-5" fails the conversion and is printed as stored. The bank number gets three digits, 1
    // becoming "001".
    bool ok = false;
    const int agencia = h.value(4).toString().trimmed().toInt(&ok);
    const QStringList cabecalho = {
        QStringLiteral("Remessa Número.: %1").arg(id),
        QStringLiteral("Data Geração...: ") + h.value(1).toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
        QStringLiteral("Arquivo Gerado.: ") + h.value(2).toString(),
        QStringLiteral("Conta Cedente..: %1 %2 %3")
            .arg(h.value(3).toInt(), 3, 10, QChar(u'0'))
            .arg(ok ? QStringLiteral("%1").arg(agencia, 5, 10, QChar(u'0')) : h.value(4).toString())
            .arg(h.value(5).toString()),
    };
    const QString empresa = h.value(0).toString().trimmed();
    h.finish();
    // The eight names pair by position with the eight values added in the loop below, so both
    // lists must change together.
    relatorio::ConjuntoDados d(QStringLiteral("frxDBRemessa"),
                               {QStringLiteral("Cód Tit"), QStringLiteral("Valor R$"), QStringLiteral("Vencimento"),
                                QStringLiteral("Cliente"), QStringLiteral("Pag Loja"), QStringLiteral("Alt Loja"),
                                QStringLiteral("Canc Loja"), QStringLiteral("Doc")});
    for (const TituloArquivoRemessa& t : titulosDoArquivo(id))
        d.adicionar({t.titulo, t.valor.toDouble(), t.vencimento, t.razao.left(22), t.pagamentoLoja, t.alteracaoLoja,
                     t.cancelamentoLoja, fiscal::FormatarCNPJouCPF(t.cnpjcpf)});
    relatorio::Dados dados;
    dados.adicionar(std::move(d));
    QSqlQuery e = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    dados.adicionar(relatorio::conjuntoDeConsulta(relatorio::ConjuntoEmpresa, e));
    const QString parametro = cabecalho.join(QStringLiteral("    "));
    // Comes before prepararRelatorio(), which asks for the layout by this same name. The data set
    // and the two variables declared here must keep the names used above and in the callback
    // below.
    relatorio::RegistroRelatorios::padrao().registrar({QStringLiteral("RelRemessa.fr3"), QStringLiteral("REMESSA"), {QStringLiteral("frxDBRemessa")}, {QStringLiteral("TITULO"), QStringLiteral("PARAMETRO")}, QSizeF(210, 297), false, {QStringLiteral("Valor R$")}});
    // The callback holds its own copies of both texts, so it does not depend on this function's
    // locals. Names are compared without regard to case, and any other name gets no value.
    return relatorio::prepararRelatorio(QStringLiteral("RelRemessa.fr3"), dados, [parametro, empresa](const QString& nome) -> std::optional<QString> {
        if (nome.compare(QLatin1String("PARAMETRO"), Qt::CaseInsensitive) == 0)
            return parametro;
        if (nome.compare(QLatin1String("TITULO"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Remessa - ") + empresa;
        return std::nullopt;
    });
}

} // namespace quorel::financeiro
