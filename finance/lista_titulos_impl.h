/*
 * Runs one title list against the database and keeps its rows, totals and current position in
 * step. refazer opens a cursor and takes over the new state once its queries have succeeded;
 * lerBloco then turns cursor rows into Linha objects through the list's own lerLinha, and mover
 * reads further blocks when a step goes past the loaded rows. m_consulta holds the statement last
 * run, so somarDeNovo and dadosDaLista work on the conditions of the listed rows and need a
 * successful refazer first.
 */
#pragma once
// The member definitions of ListaTitulos, for the two lists' own sources only.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "finance/lista_titulos.h"
#include "finance/receivables/baixa_receber.h"
#include "report/ui/adaptador.h"

#include <QSqlQuery>

namespace quorel::financeiro {

template <class L>
ListaTitulos<L>::ListaTitulos(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

template <class L>
ListaTitulos<L>::~ListaTitulos() = default;

template <class L>
void ListaTitulos<L>::mover(int passo)
{
    // With 100 rows loaded and atual at 99, a step of 1 gives n = 100, so another block is read
    // before the range test. Each pass adds rows or drops the cursor, which ends the loop; a
    // target still out of range leaves atual where it was.
    const qsizetype n = atual + passo;
    while (n >= m_linhas.size() && temMais())
        buscarMais();
    if (n >= 0 && n < m_linhas.size())
        atual = n;
}

template <class L>
void ListaTitulos<L>::lerBloco(int quantos)
{
    if (!m_cursor)
        return;
    for (int i = 0; i < quantos; ++i) {
        if (!m_cursor->next()) {
            // Dropping the cursor is what turns temMais() false. A list of exactly 100 rows keeps
            // it open after the first block, until the next read finds nothing.
            m_cursor.reset();
            return;
        }
        m_linhas << lerLinha(*m_cursor);
    }
}

template <class L>
bool ListaTitulos<L>::refazer(ConsultaTitulos c, bool totais, const QString& somaSaldo, const QString& somaBaixado)
{
    // Taken before m_linhas is cleared, since corrente() points into it; 0 stands for no current
    // title.
    const int manter = corrente() ? corrente()->codigo : 0;
    try {
        // Cursor and sums are built in locals, so an exception from either query leaves the
        // members untouched.
        auto cursor = std::make_unique<QSqlQuery>(m_dados.Conexao.executar(c.sql, c.parametros));
        Somas somas {m_total, m_totalSaldo, m_totalBaixado};
        // A keystroke that leaves the conditions as they were (a text on a date column) keeps
        // the sums it already has.
        if (totais || c.condicoes != m_consulta.condicoes || c.parametros != m_consulta.parametros)
            somas = somar(c, somaSaldo, somaBaixado);
        // The comparison above needs the old m_consulta and somar needs c, so the move comes after
        // both.
        m_consulta = std::move(c);
        m_cursor = std::move(cursor);
        m_linhas.clear();
        m_total = somas.total;
        m_totalSaldo = somas.saldo;
        m_totalBaixado = somas.baixado;
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QStringLiteral("Ocorreu o erro abaixo ao executar o processo escolhido.\r\n") + mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    atual = -1;
    lerBloco(kBloco);
    if (!m_linhas.isEmpty())
        atual = 0;
    if (manter > 0) {
        for (qsizetype i = 0; i < m_linhas.size(); ++i)
            if (m_linhas[i].codigo == manter) {
                atual = i;
                break;
            }
    }
    return true;
}

template <class L>
typename ListaTitulos<L>::Somas ListaTitulos<L>::somar(const ConsultaTitulos& c, const QString& somaSaldo,
                                                       const QString& somaBaixado) const
{
    // c.parametros serves the list, this sum and the report alike, so every placeholder must lie
    // in c.de or c.condicoes. SUM over no rows is NULL, which COALESCE turns into 0.
    QSqlQuery t = m_dados.Conexao.executar(QStringLiteral("SELECT COUNT(*), CAST(COALESCE(SUM(%1), 0) AS VARCHAR(30)), "
                                                          "CAST(COALESCE(SUM(%2), 0) AS VARCHAR(30)) ")
                                                   .arg(somaSaldo, somaBaixado)
                                               + c.de + c.condicoes,
                                           c.parametros);
    Somas r;
    if (t.next()) {
        r.total = t.value(0).toLongLong();
        r.saldo = dinheiroDe(t.value(1));
        r.baixado = dinheiroDe(t.value(2));
    }
    return r;
}

template <class L>
bool ListaTitulos<L>::somarDeNovo(const QString& somaSaldo, const QString& somaBaixado)
{
    try {
        const Somas somas = somar(m_consulta, somaSaldo, somaBaixado);
        m_total = somas.total;
        m_totalSaldo = somas.saldo;
        m_totalBaixado = somas.baixado;
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QStringLiteral("Ocorreu o erro abaixo ao executar o processo escolhido.\r\n") + mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    return true;
}

template <class L>
bool ListaTitulos<L>::alternarFlag(qsizetype i, const QString& tabela, bool soDoUsuario)
{
    if (i < 0 || i >= m_linhas.size())
        return false;
    Linha& l = m_linhas[i];
    // A title with nothing left to settle cannot be flagged or unflagged.
    if (l.restante <= Currency())
        return false;
    const bool marcar = l.flag != QLatin1String("S");
    // Unflagged, the owner is cleared (only when it is this user, with `soDoUsuario`).
    const QString dono = marcar ? QStringLiteral("?")
        : soDoUsuario           ? QStringLiteral("CASE WHEN FK_USUARIO = ? THEN NULL ELSE FK_USUARIO END")
                                : QStringLiteral("NULL");
    QVariantList p;
    // The values follow the placeholders: the user for FK_USUARIO first, if dono has a "?", then
    // the key and the company. Unflagging without soDoUsuario writes a plain NULL and binds just
    // the last two.
    if (marcar || soDoUsuario)
        p << m_dados.idUsuario;
    p << l.codigo << m_dados.idEmpresa;
    try {
        m_dados.Conexao.emTransacao([&] {
            QSqlQuery u = m_dados.Conexao.executar(
                QStringLiteral("UPDATE %1 SET FLAG = '%2', FK_USUARIO = %3 WHERE CODIGO = ? AND FKEMPRESA = ?")
                    .arg(tabela, marcar ? QStringLiteral("S") : QStringLiteral("N"), dono),
                p);
            if (u.numRowsAffected() != 1)
                throw Erro(QStringLiteral("A conta %1 não existe mais: foi excluída em outro terminal.").arg(l.codigo));
        });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    // The row in memory changes after the transaction has gone through, following the same owner
    // rule as the UPDATE, so the list need not be read again.
    l.flag = marcar ? QStringLiteral("S") : QStringLiteral("N");
    if (marcar)
        l.usuario = m_dados.idUsuario;
    else if (!soDoUsuario || l.usuario == m_dados.idUsuario)
        l.usuario = 0;
    return true;
}

template <class L>
bool ListaTitulos<L>::autorizado(const std::function<bool()>& supervisor, bool tambemSupervisor)
{
    // The answer travels through the shared m_dados.vAutorizar: the callback's return value is
    // ignored, so the window it opens must set the flag. A supervisor passes unasked unless
    // tambemSupervisor is set; with no callback the others are refused.
    m_dados.vAutorizar = !tambemSupervisor;
    if (tambemSupervisor || !m_dados.eSupervisor) {
        m_dados.vAutorizar = false;
        if (supervisor)
            supervisor();
    }
    return m_dados.vAutorizar;
}

template <class L>
bool ListaTitulos<L>::pesquisaPorParte() const
{
    return m_dados.Conexao.valor(QStringLiteral("SELECT PESQUISA_POR_PARTE FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa})
               .toString()
               .trimmed()
        == QLatin1String("S");
}

template <class L>
bool ListaTitulos<L>::baixaPermitida()
{
    const Linha* c = corrente();
    if (!c) {
        m_dialogos.mensagem(QStringLiteral("Não existem contas a serem baixadas"), Dialogos::Tipo::Aviso);
        return false;
    }
    // Only "T" is refused here; a title settled in part ("P") may take another payment, though
    // alterarTitulo refuses both.
    if (c->situacao == QLatin1String("T")) {
        m_dialogos.mensagem(QStringLiteral("Conta já baixada!"), Dialogos::Tipo::Aviso);
        return false;
    }
    return true;
}

template <class L>
template <class Cadastro>
bool ListaTitulos<L>::novoTitulo(const std::function<void(Cadastro&)>& abrir, const std::function<void()>& filtrar)
{
    Cadastro cad(m_dados, m_dialogos);
    cad.novo();
    if (abrir)
        abrir(cad);
    filtrar();
    // The register's own state tells whether it was saved: novo() puts it in insert mode and it
    // must leave that mode on saving. The list is refreshed either way.
    return !cad.inserindo();
}

template <class L>
template <class Cadastro>
bool ListaTitulos<L>::alterarTitulo(const std::function<void(Cadastro&)>& abrir, const std::function<bool()>& supervisor,
                                    const std::function<void()>& filtrar)
{
    const Linha* c = corrente();
    if (!c)
        return false;
    if (c->situacao == QLatin1String("P") || c->situacao == QLatin1String("T")) {
        m_dialogos.mensagem(QStringLiteral("Não é permitido alterar contas baixadas Parcialmente ou Totalmente!"), Dialogos::Tipo::Aviso);
        return false;
    }
    // Asked after the status check, so nobody is called to authorise a change that would be
    // refused anyway.
    if (!autorizado(supervisor))
        return false;
    Cadastro cad(m_dados, m_dialogos);
    // c points into m_linhas, so its key is read before filtrar can refill the list. A title that
    // can no longer be loaded still refreshes the list, which drops the stale row.
    if (!cad.alterar(c->codigo)) {
        filtrar();
        return false;
    }
    if (abrir)
        abrir(cad);
    filtrar();
    return true;
}

template <class L>
relatorio::Dados ListaTitulos<L>::dadosDaLista(const QString& colunas, const QString& conjunto) const
{
    relatorio::Dados d;
    // The query is run afresh instead of using m_linhas, so the report also has the titles not yet
    // scrolled into view. There is no catch here: a database error goes to the caller.
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT ") + colunas + u' ' + m_consulta.de + m_consulta.condicoes + m_consulta.ordem,
                                           m_consulta.parametros);
    d.adicionar(relatorio::conjuntoDeConsulta(conjunto, q));
    d.adicionar(conjuntoEmpresa(m_dados));
    return d;
}

} // namespace quorel::financeiro
