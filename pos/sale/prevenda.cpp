// The sale screen as a pre-sale station, the salesperson of the sale and the buttons that open
// screens of other parts of the program.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu.h"
#include "base/errors.h"
#include "pos/sale/pdv.h"

#include <QSqlQuery>

namespace quorel::pos {

void PDVLogica::legendaPreVenda()
{
    m_legenda = QStringLiteral("PV - Pedido de Venda");
    m_paineis[0] = QStringLiteral("PRÉ-VENDA");
    m_paineis[1] = QStringLiteral("Usuário:") + m_dados.vUsuario;
    m_paineis[3].clear();
    m_vConta.clear();
}

void PDVLogica::HabilitaPreVenda()
{
    legendaPreVenda();
    habilitacampos(true);
    definirHabilitado({QStringLiteral("btnCaixa"), QStringLiteral("btnImportar"), QStringLiteral("btnResumo"),
                       QStringLiteral("btnSangria"), QStringLiteral("BtnSuprimento"), QStringLiteral("btnReceber")},
                      false);
}

void PDVLogica::FecharPrevenda()
{
    if (!m_venda.existe())
        return;
    const QDate hoje = QDate::currentDate();
    m_dados.Conexao.emTransacao([&] {
        // Only an order still being typed: another terminal may have taken it meanwhile.
        QSqlQuery u = m_dados.Conexao.executar(
            QStringLiteral("UPDATE VENDAS_MASTER SET SITUACAO = 'G', DATA_EMISSAO = ?, DATA_SAIDA = ?, FK_CAIXA = ?, LOTE = ? "
                           "WHERE CODIGO = ? AND SITUACAO = 'X'"),
            {hoje, hoje, m_dados.idCaixa, m_dados.Lote, m_venda.codigo});
        if (u.numRowsAffected() != 1)
            throw Erro(QStringLiteral("O pedido %1 não está mais aberto!").arg(m_venda.codigo));
    });
}

void PDVLogica::btnVendedorClick()
{
    int id = 0;
    QString nome;
    if (m_venda.existe()) {
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT M.FK_VENDEDOR, V.NOME FROM VENDAS_MASTER M LEFT JOIN VENDEDORES V ON V.CODIGO = M.FK_VENDEDOR "
                           "WHERE M.CODIGO = ?"),
            {m_venda.codigo});
        if (q.next()) {
            id = q.value(0).toInt();
            nome = q.value(1).toString();
        }
    }
    // The choice is written and shown whatever way the dialog ended.
    struct Depois {
        PDVLogica& p;
        int& id;
        QString& nome;
        bool feito = false;
        void executar()
        {
            feito = true;
            p.AtualizaVendedor(id);
            p.m_paineis[2] = QStringLiteral("Vendedor:") + nome;
        }
        ~Depois()
        {
            if (!feito) {
                try {
                    executar();
                } catch (...) {
                }
            }
        }
    } depois {*this, id, nome};
    if (consultaVendedor)
        consultaVendedor(id, nome);
    depois.executar();
}

void PDVLogica::AtualizaVendedor(int idVendedor)
{
    // A cash register writes the choice while its session is open; a pre-sale station always
    // does, so that the order reaches the cash register with its salesperson.
    if (!m_venda.existe() || idVendedor <= 0 || (m_dados.TerminalCaixa && !m_caixaAberto))
        return;
    m_dados.Conexao.emTransacao([&] {
        QSqlQuery u = m_dados.Conexao.executar(
            QStringLiteral("UPDATE VENDAS_MASTER SET FK_VENDEDOR = ? WHERE CODIGO = ? AND SITUACAO = 'X'"),
            {idVendedor, m_venda.codigo});
        if (u.numRowsAffected() != 1)
            throw Erro(QStringLiteral("A venda %1 não está mais aberta!").arg(m_venda.codigo));
    });
}

void PDVLogica::btnReceberClick()
{
    if (!visivel(QStringLiteral("btnReceber")) || !habilitado(QStringLiteral("btnReceber")))
        return;
    if (receberParcela)
        receberParcela();
    else
        m_dialogos.mensagem(mensagemEmConstrucao(QStringLiteral("Receber Parcela")), Dialogos::Tipo::Aviso);
}

} // namespace quorel::pos
