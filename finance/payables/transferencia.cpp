/*
 * Moves money between two accounts by writing a pair of cash-book rows. The caller fills the
 * public fields, then calls transferir, which asks, checks and writes; destinos reads origem too,
 * so it has to be asked again when the origin changes. Checks on the input run before the
 * transaction and stop at the first refusal, while the balance is read inside it, under the lock.
 * The resulting keys are stored only after the transaction has ended well.
 */
#include "finance/payables/transferencia.h"

#include "app/data/dados.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "base/valor_digitado.h"
#include "finance/valores.h"

#include <QSqlQuery>
#include <QTime>

namespace quorel::financeiro {

// An empty side of a row counts as 0, and so does an account without rows. With 100.00 in and
// 30.00 out up to the date, the result is 70.00; later rows are ignored. The sum travels as text,
// so it never passes through a binary floating-point number.
Currency saldoConta(TDados& dados, int conta, const QDate& data)
{
    return dinheiroDe(dados.Conexao.valor(QStringLiteral("SELECT CAST(COALESCE(SUM(COALESCE(ENTRADA, 0) - COALESCE(SAIDA, 0)), 0) "
                                                         "AS VARCHAR(30)) FROM CAIXA WHERE FKCONTA = ? AND EMISSAO <= ?"),
                                          {conta, data}));
}

TransferenciaLogica::TransferenciaLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

QList<OpcaoCodigo> TransferenciaLogica::origens() const
{
    // IS DISTINCT FROM keeps accounts whose TIPO is NULL; with a plain <> the comparison would be
    // NULL and drop them.
    return opcoesDaConsulta(m_dados, QStringLiteral("SELECT CODIGO, DESCRICAO FROM CONTAS WHERE CODIGO >= 0 AND TIPO IS DISTINCT FROM 'S' "
                                                    "ORDER BY DESCRICAO"));
}

QList<OpcaoCodigo> TransferenciaLogica::destinos() const
{
    return opcoesDaConsulta(m_dados,
                            QStringLiteral("SELECT CODIGO, DESCRICAO FROM CONTAS WHERE CODIGO >= 0 AND TIPO IS DISTINCT FROM 'S' "
                                           "AND CODIGO <> ? ORDER BY DESCRICAO"),
                            {origem});
}

TransferenciaLogica::Fim TransferenciaLogica::transferir()
{
    // Cleared first, so a refused second attempt does not still report the keys of an earlier
    // transfer.
    m_saida = m_entrada = 0;
    if (!m_dialogos.confirmar(QStringLiteral("Deseja realmente fazer transferência?")))
        return Fim::Fecha;
    const auto recusar = [this](const QString& m) {
        m_dialogos.mensagem(m, Dialogos::Tipo::Aviso);
        return Fim::Fica;
    };
    if (origem <= 0)
        return recusar(QStringLiteral("Selecione Conta de origem!"));
    if (destino <= 0)
        return recusar(QStringLiteral("Selecione Conta de Destino!"));
    const auto nome = [this](int conta) {
        return m_dados.Conexao.valor(QStringLiteral("SELECT DESCRICAO FROM CONTAS WHERE CODIGO = ?"), {conta}).toString();
    };
    const QString nomeOrigem = nome(origem), nomeDestino = nome(destino);
    // Names are compared as well as codes: accounts 3 and 7 that share a name are refused, since
    // the history texts could not tell them apart.
    if (origem == destino || nomeOrigem.trimmed() == nomeDestino.trimmed())
        return recusar(QStringLiteral("Transferência não pode ser feita pra mesma conta!"));
    const QString texto = valor.trimmed();
    if (texto.isEmpty())
        return recusar(QStringLiteral("Informe o valor!"));
    const std::optional<Currency> lido = Currency::parse(texto);
    if (!lido || lido->isNegative())
        return recusar(QStringLiteral("Informe o valor!"));
    // An amount beyond what the accounts' columns and sums hold is refused as every money field's.
    if (!valorDigitado(texto))
        return recusar(mensagemValorForaDoIntervalo(QStringLiteral("Valor")));
    const Currency quantia = duasCasas(*lido);
    // Tested after the reduction to two decimals, so an amount that leaves nothing at that
    // precision is refused too.
    if (quantia.isZero())
        return recusar(QStringLiteral("Valor não pode ser zero!"));
    if (!data.isValid())
        return recusar(QStringLiteral("Data de Emissão inválida: informe a data no formato dd/mm/aaaa!"));

    bool insuficiente = false;
    Currency saldo;
    int saida = 0, entrada = 0;
    try {
        m_dados.Conexao.emTransacao([&] {
            // Reset inside the body as well, so that each run of it starts from a clean result.
            insuficiente = false;
            // Changes nothing but takes the row lock, and has to come before the balance is read.
            // The affected count also shows whether the account still exists; the exception goes
            // to the catch below.
            QSqlQuery trava = m_dados.Conexao.executar(QStringLiteral("UPDATE CONTAS SET CODIGO = CODIGO WHERE CODIGO = ?"), {origem});
            if (trava.numRowsAffected() != 1)
                throw Erro(QStringLiteral("A conta de origem não existe mais."));
            saldo = saldoConta(m_dados, origem, data);
            // The whole balance may be moved: with 100.00 available, 100.00 passes and 100.01 does
            // not.
            if (quantia > saldo) {
                insuficiente = true;
                return; // nothing written: the empty transaction ends without a commit
            }
            QSqlQuery e = m_dados.Conexao.executar(
                QStringLiteral("SELECT COALESCE(ID_PLANO_TRANSFERENCIA_D, 0), COALESCE(ID_PLANO_TRANSFERENCIA_C, 0) FROM EMPRESA WHERE CODIGO = ?"),
                {m_dados.idEmpresa});
            // Plan D goes to the outflow and C to the inflow. A plan left at 0 is written as NULL
            // in FKPLANO.
            int planoD = 0, planoC = 0;
            if (e.next()) {
                planoD = e.value(0).toInt();
                planoC = e.value(1).toInt();
            }
            e.finish();
            const QTime agora = QTime::currentTime();
            // Writes one side; sai puts the amount in SAIDA or ENTRADA, with 0.00 in the other,
            // and picks the movement type.
            const auto linha = [&](int codigo, const QString& historico, bool sai, int conta, int plano, int transferencia) {
                m_dados.Conexao.executar(
                    QStringLiteral("INSERT INTO CAIXA (CODIGO, EMISSAO, EMPRESA, DOC, HISTORICO, ENTRADA, SAIDA, TIPO_MOVIMENTO, "
                                   "HORA_EMISSAO, ID_USUARIO, FKPLANO, FKCONTA, FKVENDA, TRANSFERENCIA, DT_CADASTRO) "
                                   "VALUES (?, ?, ?, ?, ?, CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), ?, ?, ?, ?, ?, 0, ?, ?)"),
                    {codigo, data, m_dados.idEmpresa, QString(QStringLiteral("TRF.") + QString::number(codigo)), historico.left(50),
                     sai ? QStringLiteral("0.00") : sqlDinheiro(quantia), sai ? sqlDinheiro(quantia) : QStringLiteral("0.00"),
                     sai ? QStringLiteral("TS") : QStringLiteral("TE"), agora, m_dados.idUsuario,
                     plano > 0 ? QVariant(plano) : QVariant(QMetaType::fromType<int>()), conta, transferencia, QDate::currentDate()});
            };
            // With keys 41 and 42, the outflow is "TRF.41" and the inflow "TRF.42", and both carry
            // 41 in TRANSFERENCIA. The outflow's key is therefore drawn first.
            saida = m_dados.Numerador(QStringLiteral("CAIXA"));
            linha(saida, QStringLiteral("TRANSFERÊNCIA P/ ") + nomeDestino, true, origem, planoD, saida);
            entrada = m_dados.Numerador(QStringLiteral("CAIXA"));
            linha(entrada, QStringLiteral("TRANSFERÊNCIA - ") + nomeOrigem, false, destino, planoC, saida);
        });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QStringLiteral("Transferência não foi realizada! \r\n") + mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return Fim::Fica;
    }
    // Reported after the transaction has ended, so the origin's row is not kept locked while the
    // message is open.
    if (insuficiente)
        return recusar(QStringLiteral("Saldo da Conta ") + nomeOrigem + QStringLiteral(" Insuficiente!\r\nSaldo Atual:") + formatoBR(saldo));
    m_saida = saida;
    m_entrada = entrada;
    m_dialogos.mensagem(QStringLiteral("Transferência realizada com sucesso!"));
    return Fim::Fecha;
}

} // namespace quorel::financeiro
