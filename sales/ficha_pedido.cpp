/*
 * Works on an in-memory list of dated amounts that the caller can also edit directly. The list is
 * filled either from rows already stored for the order and company or by splitting the total, and
 * only the concluding step writes it back. That step compares the list with the total fixed at
 * construction, then deletes and reinserts the stored rows. Opening first matters, because
 * concluding with a list never loaded removes what was stored.
 */
#include "sales/ficha_pedido.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "db/conexao.h"

#include <QSqlQuery>

namespace quorel::vendas {

// The total is rounded to cents here because concluir() compares it with a sum rounded the same
// way; a leftover fraction of a cent would make every non-empty list fail.
FichaPedidoLogica::FichaPedidoLogica(TDados& dados, Dialogos& dialogos, Currency total, int pedido, int pessoa, QString documento)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_total(SimpleRoundTo(total, -2))
    , m_pedido(pedido)
    , m_pessoa(pessoa)
    , m_documento(std::move(documento))
{
}

void FichaPedidoLogica::abrir()
{
    parcelas.clear();
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT DATA_EMISSAO, CAST(COALESCE(ENTRADA, 0) AS VARCHAR(30)) FROM PESSOA_CONTA "
                                                          "WHERE FKPEDIDO = ? AND FKEMPRESA = ? ORDER BY CODIGO"),
                                           {m_pedido, m_dados.idEmpresa});
    while (q.next())
        parcelas.append({q.value(0).toDate(), dinheiroDe(q.value(1))});
}

bool FichaPedidoLogica::gerar(const QString& textoParcelas, const QString& textoIntervalo, const QDate& hoje)
{
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza de que deseja gerar parcelas?")))
        return false;
    bool ok = false;
    const int n = textoParcelas.trimmed().toInt(&ok);
    if (!ok || n < 0) {
        m_dialogos.mensagem(QStringLiteral("'%1' não é um número inteiro válido").arg(textoParcelas.trimmed()), Dialogos::Tipo::Erro);
        return false;
    }
    if (n == 0) {
        m_dialogos.mensagem(QStringLiteral("Digite o numero de parcelas "), Dialogos::Tipo::Aviso);
        return false;
    }
    const int intervalo = textoIntervalo.trimmed().toInt(&ok);
    if (!ok || intervalo < 0) {
        m_dialogos.mensagem(QStringLiteral("'%1' não é um número inteiro válido").arg(textoIntervalo.trimmed()), Dialogos::Tipo::Erro);
        return false;
    }
    // Cleared only after both numbers pass, so a declined question or bad input leaves the current
    // list intact.
    parcelas.clear();
    const Currency cada = dividir(m_total, qint64(n), Arredondamento::MeioParaCima, 2);
    Currency soma;
    for (int i = 1; i <= n; ++i) {
        // The first date falls one interval after hoje: 30 gives days 30, 60 and 90, while 0 puts
        // them all on hoje.
        parcelas.append({hoje.addDays(qint64(intervalo) * i), cada});
        soma += cada;
    }
    // The correction may go either way: 100.00 in 3 gives 33.33 each and a first of 33.34; 200.00
    // in 3 gives 66.67 each and a first of 66.66.
    parcelas.first().valor += m_total - soma;
    return true;
}

bool FichaPedidoLogica::excluir()
{
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza de que deseja excluir parcelas?")))
        return false;
    parcelas.clear();
    return true;
}

Currency FichaPedidoLogica::totalParcelas() const
{
    Currency t;
    for (const ParcelaComissao& p : parcelas)
        t += p.valor;
    return t;
}

bool FichaPedidoLogica::concluir()
{
    // An empty list skips the comparison, so concluding after excluir() deletes the order's rows
    // and inserts none.
    if (!parcelas.isEmpty() && SimpleRoundTo(totalParcelas(), -2) != m_total) {
        m_dialogos.mensagem(QStringLiteral("Atenção!Não é possivel avançar. Total das parcelas difere do Valor total da venda!"),
                            Dialogos::Tipo::Aviso);
        return false;
    }
    m_dados.Conexao.emTransacao([&] {
        const QVariant plano = m_dados.Conexao.valor(QStringLiteral("SELECT ID_PLA_CONTA_FICHA_CLI FROM EMPRESA WHERE CODIGO = ?"),
                                                     {m_dados.idEmpresa});
        m_dados.Conexao.executar(QStringLiteral("DELETE FROM PESSOA_CONTA WHERE FKPEDIDO = ? AND FKEMPRESA = ?"), {m_pedido, m_dados.idEmpresa});
        for (int i = 0; i < parcelas.size(); ++i) {
            const ParcelaComissao& p = parcelas[i];
            // The one date goes into both date columns, and abrir() reads it back from
            // DATA_EMISSAO. Parcel numbers follow list position.
            m_dados.Conexao.executar(
                QStringLiteral("INSERT INTO PESSOA_CONTA (CODIGO, FKPESSOA, FKEMPRESA, FKPEDIDO, DATA_EMISSAO, DATA_VENCIMENTO, ENTRADA, SAIDA, "
                               "HISTORICO, DOCUMENTO, FKPLANO) VALUES (?, ?, ?, ?, ?, ?, CAST(? AS NUMERIC(15,2)), 0, ?, ?, ?)"),
                {m_dados.Numerador(QStringLiteral("PESSOA_CONTA")), m_pessoa, m_dados.idEmpresa, m_pedido, p.data, p.data,
                 p.valor.toString(2), QStringLiteral("REF.PEDIDO Nº%1 - PARCELA %2").arg(m_pedido).arg(i + 1).left(50),
                 m_documento.left(10), plano});
        }
    });
    return true;
}

} // namespace quorel::vendas
