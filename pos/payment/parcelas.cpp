/*
 * Keeps one sale payment's receivables: creates them as instalments, edits or deletes them, and
 * checks that they add up before slips, booklet or conclusion go ahead. CRECEBER holds the data
 * and m_linhas is a copy refilled by carregar, which picks rows by idVenda, eOpcao and idForma, so
 * the caller must set these first. Both gerar and lancarUnica write through gravar, which replaces
 * the old rows inside one transaction. Malformed input is thrown as Erro for the caller to show,
 * while questions and refusals to the operator go through m_dialogos.
 */
#include "pos/payment/parcelas.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "finance/valores.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"

#include <QSqlQuery>

namespace quorel::pos {

using financeiro::dinheiroDe;
using financeiro::duasCasas;

ParcelasLogica::ParcelasLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

QString ParcelasLogica::tipoReceber(const QString& opcao)
{
    if (opcao == QLatin1String("Q"))
        return QStringLiteral("C");
    if (opcao == QLatin1String("F"))
        return QStringLiteral("T");
    if (opcao == QLatin1String("C") || opcao == QLatin1String("E"))
        return QStringLiteral("R");
    // An unlisted letter gives an empty string, which gravar stores as a null TIPO.
    return {};
}

// Rebuilds m_linhas from the table in CODIGO order, so a grid row number and an index in the list
// mean the same instalment. VALOR is cast to text so that the driver does not deliver it as a
// floating-point number.
void ParcelasLogica::carregar()
{
    m_linhas.clear();
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DOC, DTVENCIMENTO, CAST(VALOR AS VARCHAR(30)) FROM CRECEBER "
                       "WHERE FK_VENDA = ? AND CARTAO = ? AND FPG_VENDA = ? ORDER BY CODIGO"),
        {idVenda, eOpcao, idForma});
    while (q.next())
        m_linhas << ParcelaVenda {q.value(0).toInt(), q.value(1).toString(), q.value(2).toDate(), dinheiroDe(q.value(3))};
}

void ParcelasLogica::abrir(const QDate& hoje)
{
    // Cleared before anything can throw or be refused, so a dialog that is left early reads as not
    // concluded.
    vChamaImpressao = false;
    carregar();
    gerar(hoje);
}

// An empty or non-numeric text throws instead of counting as zero; the zero checks in gerar
// therefore answer a typed "0", not a blank field.
int ParcelasLogica::lerInteiro(const QString& texto) const
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok)
        throw Erro(QStringLiteral("'%1' não é um número inteiro válido.").arg(texto.trimmed()));
    return n;
}

// Works from m_linhas for the remittances, so carregar must have run just before. Both callers do
// that and hold a transaction open around the two steps.
void ParcelasLogica::apagar()
{
    for (const ParcelaVenda& p : m_linhas) {
        // The condition on the UUID makes this lookup find a row just for receivables that went
        // into a remittance; the validity of the result is the test for that.
        const QVariant arquivo = m_dados.Conexao.valor(
            QStringLiteral("SELECT REMESSA_ARQUIVO FROM CRECEBER WHERE CODIGO = ? AND ID_CBR_REMESSA_UUID > ''"), {p.codigo});
        if (arquivo.isValid()) {
            const QString uuid = m_dados.Conexao.valor(QStringLiteral("SELECT ID_CBR_REMESSA_UUID FROM CRECEBER WHERE CODIGO = ?"),
                                                       {p.codigo})
                                     .toString();
            m_dados.DeletaRemessa(arquivo.toString(), uuid);
        }
    }
    // Comes after the loop because the remittance lookups read the rows deleted here.
    m_dados.Conexao.executar(QStringLiteral("DELETE FROM CRECEBER WHERE FK_VENDA = ? AND CARTAO = ? AND FPG_VENDA = ?"),
                             {idVenda, eOpcao, idForma});
    m_linhas.clear();
}

bool ParcelasLogica::gerar(const QDate& hoje)
{
    if (!m_dialogos.confirmar(QStringLiteral("Deseja Gerar Parcelas?")))
        return false;
    const int n = lerInteiro(parcelas);
    if (n == 0) {
        m_dialogos.mensagem(QStringLiteral("Digite o numero de parcelas "), Dialogos::Tipo::Aviso);
        return false;
    }
    const int dias = lerInteiro(intervalo);
    if (dias == 0) {
        m_dialogos.mensagem(QStringLiteral("Digite o Intervalo entre parcelas "), Dialogos::Tipo::Aviso);
        return false;
    }
    // Zero was answered above with a message and a false result; a negative number is thrown
    // instead. Both checks stand before gravar, which divides by n.
    if (n < 0 || dias < 0)
        throw Erro(QStringLiteral("O número de parcelas e o intervalo devem ser positivos."));
    gravar(n, dias, hoje);
    carregar();
    return true;
}

void ParcelasLogica::lancarUnica(const QDate& hoje)
{
    // A negative interval counts as zero, so the receivable falls due on the day itself; an
    // interval of 30 makes it due 30 days after hoje.
    gravar(1, qMax(0, lerInteiro(intervalo)), hoje);
    carregar();
    // Set last, so a failed write leaves the flag as it was.
    vChamaImpressao = true;
}

// Replaces the payment's receivables by n new ones. The caller must pass n of at least 1, since
// vValor is divided by it, and must call carregar afterwards, because apagar leaves m_linhas
// empty.
void ParcelasLogica::gravar(int n, int dias, const QDate& hoje)
{
    const QString tipo = tipoReceber(eOpcao);
    // A typed null QVariant is bound as SQL NULL, which keeps an unknown letter from being stored
    // as an empty text.
    const QVariant tipoOuNulo = tipo.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(tipo);
    // Every instalment starts with the same two-decimal amount: 100.00 over 3 gives 33.33.
    const Currency parcela = duasCasas(dividir(vValor, qint64(n), Arredondamento::MeioParaCima, 4));
    const QString historico = QStringLiteral("REF.VENDA Nº") + QString::number(idVenda);
    // Deletion, inserts and the rounding update share one transaction, so the old instalments do
    // not go without the new ones being there.
    m_dados.Conexao.emTransacao([&] {
        // Reads the rows again inside the transaction, so that apagar cancels the remittances of
        // what is stored now, not of what the dialog last showed.
        carregar();
        apagar();
        Currency soma;
        QList<int> codigos;
        // Counting from 1 serves both the document number and the due date: for sale 15 with an
        // interval of 30, the second row is "15/2", due 60 days after hoje. VL_RESTANTE starts
        // equal to VALOR, as nothing has been received yet.
        for (int i = 1; i <= n; ++i) {
            const int codigo = m_dados.Numerador(QStringLiteral("CRECEBER"));
            m_dados.Conexao.executar(
                QStringLiteral("INSERT INTO CRECEBER (CODIGO, DATA, FKCLIENTE, DOC, VALOR, DTVENCIMENTO, HISTORICO, DESCONTO, JUROS, "
                               "VRECEBIDO, VL_RESTANTE, FPG_VENDA, ID_VENDEDOR, SITUACAO, REMESSA, REMESSA_REENVIAR, TIPO, CARTAO, "
                               "FKEMPRESA, FK_VENDA) VALUES (?, ?, ?, ?, CAST(? AS NUMERIC(18,2)), ?, ?, 0, 0, 0, CAST(? AS NUMERIC(18,2)), "
                               "?, ?, 'A', 'N', 'S', ?, ?, ?, ?)"),
                {codigo, hoje, idCliente > 0 ? QVariant(idCliente) : QVariant(QMetaType::fromType<int>()),
                 QStringLiteral("%1/%2").arg(idVenda).arg(i), parcela.toString(2), hoje.addDays(qint64(dias) * i), historico,
                 parcela.toString(2), idForma, idvendedor > 0 ? QVariant(idvendedor) : QVariant(QMetaType::fromType<int>()),
                 tipoOuNulo, eOpcao.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(eOpcao), m_dados.idEmpresa,
                 idVenda});
            soma += parcela;
            codigos << codigo;
        }
        // The first instalment absorbs the rounding, so they add up to the payment.
        const Currency diferenca = vValor - soma;
        // With 100.00 over 3 the sum is 99.99, the difference 0.01, and the first row becomes
        // 33.34. VL_RESTANTE is updated along with VALOR so that the two stay equal.
        if (!diferenca.isZero() && !codigos.isEmpty()) {
            const QString primeira = duasCasas(parcela + diferenca).toString(2);
            m_dados.Conexao.executar(QStringLiteral("UPDATE CRECEBER SET VALOR = CAST(? AS NUMERIC(18,2)), "
                                                    "VL_RESTANTE = CAST(? AS NUMERIC(18,2)) WHERE CODIGO = ?"),
                                     {primeira, primeira, codigos.first()});
        }
    });
}

bool ParcelasLogica::excluir()
{
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza de que deseja excluir parcelas?")))
        return false;
    // The reload gives apagar the current rows, and the shared transaction ties the cancelled
    // remittances to the deletion.
    m_dados.Conexao.emTransacao([&] {
        carregar();
        apagar();
    });
    carregar();
    return true;
}

void ParcelasLogica::cancelar()
{
    vChamaImpressao = false;
}

Currency ParcelasLogica::totalParcelas() const
{
    Currency t;
    for (const ParcelaVenda& p : m_linhas)
        t += p.valor;
    return t;
}

// An empty list passes, so a payment without instalments can still be concluded; boletos and
// checarCarne add their own check for that case. A total that cannot be parsed counts as a
// mismatch.
bool ParcelasLogica::ChecaParcela()
{
    if (m_linhas.isEmpty())
        return true;
    const auto esperado = Currency::parse(total);
    if (esperado && duasCasas(totalParcelas()) == duasCasas(*esperado))
        return true;
    m_dialogos.mensagem(QStringLiteral("Atenção!Não é possivel avançar. Total das parcelas difere do Valor total da venda!"),
                        Dialogos::Tipo::Aviso);
    return false;
}

void ParcelasLogica::definirParcela(int linha, const QDate& vencimento, Currency valor)
{
    // A row outside the list is ignored without a message.
    if (linha < 0 || linha >= m_linhas.size())
        return;
    if (!vencimento.isValid())
        throw Erro(QStringLiteral("Data de vencimento inválida!"));
    if (valor.isNegative())
        throw Erro(QStringLiteral("O valor da parcela não pode ser negativo!"));
    const QString v = duasCasas(valor).toString(2);
    m_dados.Conexao.emTransacao([&] {
        // The remaining amount is overwritten with the new value too, as gravar does when it
        // creates the row.
        QSqlQuery u = m_dados.Conexao.executar(QStringLiteral("UPDATE CRECEBER SET DTVENCIMENTO = ?, VALOR = CAST(? AS NUMERIC(18,2)), "
                                                              "VL_RESTANTE = CAST(? AS NUMERIC(18,2)) WHERE CODIGO = ?"),
                                               {vencimento, v, v, m_linhas[linha].codigo});
        // No affected row means the instalment was deleted since m_linhas was read; the throw
        // leaves the transaction body and skips the reload.
        if (u.numRowsAffected() != 1)
            throw Erro(QStringLiteral("A parcela não existe mais."));
    });
    carregar();
}

bool ParcelasLogica::boletos()
{
    if (!ChecaParcela())
        return false;
    // The total was checked on the list in memory; the keys handed to the printing come from a
    // fresh read.
    carregar();
    if (m_linhas.isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Não existem contas a serem baixadas"), Dialogos::Tipo::Aviso);
        return false;
    }
    QList<int> codigos;
    for (const ParcelaVenda& p : m_linhas)
        codigos << p.codigo;
    // An unset callback is skipped and the method still reports success.
    if (imprimirBoletos)
        imprimirBoletos(codigos);
    return true;
}

bool ParcelasLogica::checarCarne()
{
    // ChecaParcela accepts an empty list, so the second test is what keeps an empty booklet from
    // being offered.
    return ChecaParcela() && !m_linhas.isEmpty();
}

relatorio::Dados ParcelasLogica::dadosCarne() const
{
    relatorio::Dados d;
    // The left joins keep receivables without a customer or seller, which gravar stores as null
    // when the id is not positive.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CR.*, P.RAZAO, V.NOME VENDEDOR FROM CRECEBER CR LEFT JOIN PESSOA P ON P.CODIGO = CR.FKCLIENTE "
                       "LEFT JOIN VENDEDORES V ON V.CODIGO = CR.ID_VENDEDOR "
                       "WHERE CR.FK_VENDA = ? AND CR.CARTAO = ? AND CR.FPG_VENDA = ? ORDER BY CR.CODIGO"),
        {idVenda, eOpcao, idForma});
    d.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBReceber"), q));
    QSqlQuery e = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    d.adicionar(relatorio::conjuntoDeConsulta(relatorio::ConjuntoEmpresa, e));
    return d;
}

bool ParcelasLogica::concluir()
{
    if (!ChecaParcela())
        return false;
    // Reached once the totals agree; the flag is what tells the caller to go on with the closing.
    vChamaImpressao = true;
    return true;
}

} // namespace quorel::pos
