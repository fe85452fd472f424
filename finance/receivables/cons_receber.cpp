/*
 * Adds to the shared list of titles what belongs to receivables: the register, slips, collection
 * messages, booklets, receipts and statements. Filtering, the current row and the selection come
 * from ConsTitulosLogica. The actions rest on two sources: the current row in memory, and the FLAG
 * column in CRECEBER, where 'S' marks a selected receivable. Windows and printing are reached
 * through function members, so the logic itself opens no form. Actions that change receivables
 * pass a call to filtrar() or make it themselves, so that the list shows the new state.
 */
#include "finance/receivables/cons_receber.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "finance/cobranca.h"
#include "finance/lista_titulos_impl.h"
#include "finance/receber.h"
#include "finance/receivables/baixa_receber.h"
#include "report/ui/adaptador.h"

#include <QSqlQuery>

namespace quorel::financeiro {

ConsReceberLogica::ConsReceberLogica(TDados& dados, Dialogos& dialogos, ModoCaixa caixa)
    : ConsTitulosLogica(dados, dialogos, ladoListaReceber(), caixa)
{
    // The default slip printing, which a caller may replace. It captures this, so the function
    // must not be used after the list is gone.
    imprimirBoletos = [this](const QList<int>& receber) { return ImpressaoBoletos(m_dados, m_dialogos).imprimir(receber); };
}

ConsReceberLogica::~ConsReceberLogica() = default;

bool ConsReceberLogica::mostraCobranca() const
{
    return filtro.situacao == FiltroTitulos::Atrasadas;
}

bool ConsReceberLogica::mostraBoletoCarne() const
{
    return filtro.situacao == FiltroTitulos::Abertas;
}

bool ConsReceberLogica::mostraBoleto() const
{
    return filtro.situacao != FiltroTitulos::Baixadas;
}

bool ConsReceberLogica::novo()
{
    // When podeNovo() refuses, the register is not opened and the result is false. The last
    // argument is how the shared step gets the list reloaded.
    return podeNovo() && novoTitulo(abrirCadastro, [this] { filtrar(); });
}

bool ConsReceberLogica::alterar()
{
    return podeAlterar() && alterarTitulo(abrirCadastro, supervisor, [this] { filtrar(); });
}

// Prints slips in three steps: find the receivables, print them, clear the selection. True means
// at least one slip was printed; a refusal, an error or a count of zero gives false.
bool ConsReceberLogica::boleto()
{
    if (!mostraBoleto())
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que deseja gerar boleto?")))
        return false;
    const LinhaTitulo* c = corrente();
    if (!c) {
        m_dialogos.mensagem(QStringLiteral("Não existem contas para gerar boleto!"), Dialogos::Tipo::Aviso);
        return false;
    }
    // The slips of the receivables selected for the customer chosen (or, with none chosen, the
    // current receivable's customer); with none selected, the current receivable's own slip.
    const int cliente = filtro.pessoa > 0 ? filtro.pessoa : c->pessoa;
    QList<int> selecionadas;
    // The selection is read from the table and not from the listed rows. Settled receivables ('T')
    // are left out even when marked, and the slips come out by due date, then key.
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO FROM CRECEBER WHERE FLAG = 'S' AND FKCLIENTE = ? AND FKEMPRESA = ? "
                                                          "AND SITUACAO <> 'T' ORDER BY DTVENCIMENTO, CODIGO"),
                                           {cliente, m_dados.idEmpresa});
    while (q.next())
        selecionadas << q.value(0).toInt();
    q.finish();
    if (selecionadas.isEmpty()) {
        // From here nothing usable was marked, so the current row stands in and must pass the
        // check that the query made for marked ones.
        if (c->situacao == QLatin1String("T")) {
            m_dialogos.mensagem(QStringLiteral("Conta já baixada!"), Dialogos::Tipo::Aviso);
            return false;
        }
        // With customer 7 chosen and the current row belonging to customer 9, falling back to that
        // row would print a slip for the wrong customer.
        if (filtro.pessoa > 0 && c->pessoa != filtro.pessoa) {
            m_dialogos.mensagem(QStringLiteral("Clique na aba Receber e selecione as Parcelas!"), Dialogos::Tipo::Aviso);
            return false;
        }
        selecionadas << c->codigo;
    }
    int impressos = 0;
    // An error is shown and not passed on, so the marks below are cleared after a failed print as
    // well.
    try {
        impressos = imprimirBoletos ? imprimirBoletos(selecionadas) : 0;
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
    }
    // Afterwards every listed row takes the header box's state: unchecked.
    marcarTodos(false);
    return impressos > 0;
}

bool ConsReceberLogica::cobranca()
{
    // The result is kept while the list is reloaded, which happens whether or not the sending
    // succeeded.
    const bool ok = enviarCobranca(m_dados, m_dialogos, filtro.pessoa);
    filtrar();
    return ok;
}

bool ConsReceberLogica::podeCarne() const
{
    const LinhaTitulo* c = corrente();
    return mostraBoletoCarne() && c && c->situacao == QLatin1String("A");
}

relatorio::Dados ConsReceberLogica::dadosCarne() const
{
    relatorio::Dados d;
    // Reuses the source, conditions, order and parameters of the list's own query, so the booklet
    // holds the marked rows of that listing in the same order. The added text starts with AND and
    // therefore needs conditions already in place; it brings no parameter, so the stored ones
    // still match.
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CR.*, PESSOA.RAZAO, VED.NOME VENDEDOR ") + m_consulta.de
                                               + m_consulta.condicoes + QStringLiteral(" AND CR.FLAG = 'S'") + m_consulta.ordem,
                                           m_consulta.parametros);
    d.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBReceber"), q));
    d.adicionar(conjuntoEmpresa(m_dados));
    return d;
}

bool ConsReceberLogica::recibo(int recebimento)
{
    // Without a stored receipt or a function to show the report there is nothing to print.
    if (recebimento <= 0 || !mostrarRelatorio)
        return false;
    mostrarRelatorio(QStringLiteral("RelReciboBobina.fr3"), dadosReciboReceber(m_dados, recebimento), variaveisRecibo(m_dados));
    return true;
}

bool ConsReceberLogica::extrato()
{
    const LinhaTitulo* c = corrente();
    if (!c || !mostrarRelatorio)
        return false;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT R.*, CR.DOC, CR.DTVENCIMENTO, CR.VALOR VALOR_CONTA FROM CRRECEBIMENTO R "
                       "JOIN CRECEBER CR ON CR.CODIGO = R.FKRECEBER WHERE R.FKRECEBER = ? AND CR.FKEMPRESA = ? ORDER BY R.CODIGO"),
        {c->codigo, m_dados.idEmpresa});
    relatorio::ConjuntoDados extrato = relatorio::conjuntoDeConsulta(QStringLiteral("frxDBExtratoPagamento"), q);
    // A receivable with no receipts gives no statement, and the caller learns it from the false.
    if (extrato.registros() == 0)
        return false;
    relatorio::Dados d;
    d.adicionar(std::move(extrato));
    d.adicionar(conjuntoCliente(m_dados, c->pessoa));
    d.adicionar(conjuntoEmpresa(m_dados));
    mostrarRelatorio(QStringLiteral("RelExtratoPagamento.fr3"), d, variaveisRecibo(m_dados));
    return true;
}

} // namespace quorel::financeiro
