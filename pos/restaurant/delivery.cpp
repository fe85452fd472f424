// The delivery page: the caller by mobile number, their order, the quick registration, notes.
#include "pos/restaurant/delivery.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "pos/sale/pdv.h"

#include <QSqlQuery>

namespace quorel::pos {

// The object itself keeps only the last search's matches and the grid flag; the sale is held by
// PDVLogica and read through m_pdv.venda() at each use. On leaving the phone field, the number
// goes through PesquisaCliente, and then either ReabrirPedido turns the first match into the open
// sale or CadPessoaRapido asks for a registration. The owner has to set cadastroRapido for that
// last path to open a window.
DeliveryLogica::DeliveryLogica(TDados& dados, Dialogos& dialogos, PDVLogica& pdv)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_pdv(pdv)
{
}

QString DeliveryLogica::digitos(const QString& fone)
{
    return PDVLogica::TiraPontos(fone);
}

void DeliveryLogica::edtFoneChange(const QString& fone)
{
    PesquisaCliente(fone);
    // The raw text is tested for a digit, not for being empty, because a masked phone field still
    // holds its blank and hyphen when nothing is typed.
    bool digito = false;
    for (const QChar c : fone)
        digito = digito || c.isDigit();
    m_gradeVisivel = digito;
}

// The digits match anywhere in the stored number: "9 8765" searches for %98765%. Without digits
// the pattern is "%%", which matches each person whose CELULAR1 is not null, so edtFoneExit and
// btnClientesClick return before searching in that case.
bool DeliveryLogica::PesquisaCliente(const QString& fone)
{
    // Emptied before the query, so a failed search cannot leave the previous caller's matches for
    // ReabrirPedido to use.
    m_encontrados.clear();
    // The digits are bound, never spliced; every person of any company is a possible caller.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, FANTASIA, ENDERECO, NUMERO, BAIRRO, MUNICIPIO, UF, CEP, COMPLEMENTO, CELULAR1 FROM PESSOA "
                       "WHERE (CELULAR1 LIKE ?) ORDER BY FANTASIA, CODIGO"),
        {QString(QStringLiteral("%") + digitos(fone).left(12) + QStringLiteral("%"))});
    while (q.next()) {
        ClienteFone c;
        c.codigo = q.value(0).toInt();
        c.fantasia = q.value(1).toString();
        c.endereco = q.value(2).toString();
        c.numero = q.value(3).toString();
        c.bairro = q.value(4).toString();
        c.municipio = q.value(5).toString();
        c.uf = q.value(6).toString();
        c.cep = q.value(7).toString();
        c.complemento = q.value(8).toString();
        c.celular = q.value(9).toString();
        m_encontrados << c;
    }
    return !m_encontrados.isEmpty();
}

// Gives 0 when the company has no parameters row or no default customer; 0 then means "no
// customer", as it does in Venda.
int DeliveryLogica::clientePadrao() const
{
    return m_dados.Conexao.valor(QStringLiteral("SELECT CLIENTE_PADRAO FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"),
                                 {m_dados.idEmpresa})
        .toInt();
}

void DeliveryLogica::edtFoneExit(const QString& fone)
{
    m_gradeVisivel = false;
    if (digitos(fone).isEmpty())
        return;
    // A partial number is enough when it matches somebody; the nine-digit rule is applied only to
    // numbers that match nobody.
    if (PesquisaCliente(fone)) {
        ReabrirPedido();
        return;
    }
    CadPessoaRapido(fone, 0);
}

void DeliveryLogica::ReabrirPedido()
{
    if (m_encontrados.isEmpty())
        return;
    // Matches are ordered by FANTASIA and then CODIGO, so with several people the first by trade
    // name is taken, whatever row is selected in the grid.
    const int cliente = m_encontrados.first().codigo;
    // The customer's order still being typed on the delivery page of this company, by whichever
    // attendant: calling again reopens the same order.
    const QVariant pedido = m_dados.Conexao.valor(
        QStringLiteral("SELECT FIRST 1 CODIGO FROM VENDAS_MASTER WHERE ID_CLIENTE = ? AND SITUACAO = 'X' AND FKEMPRESA = ? "
                       "AND TELA = ? ORDER BY CODIGO"),
        {cliente, m_dados.idEmpresa, m_dados.FTIpoPDV});
    if (pedido.isValid() && !pedido.isNull()) {
        m_pdv.AbreVenda(pedido.toInt());
        return;
    }
    // The order on the screen still has no customer (what was typed belongs to this call): it
    // takes the customer. Otherwise a new order is started for them.
    const Venda& atual = m_pdv.venda();
    const int padrao = clientePadrao();
    if (atual.existe() && atual.situacao == QLatin1String("X") && (atual.cliente == padrao || atual.cliente == 0)) {
        bool tomou = false;
        m_dados.Conexao.emTransacao([&] {
            // The UPDATE repeats what the screen showed: still open and still with the same
            // customer. If another terminal changed either one meanwhile, no row is affected,
            // tomou stays false and a new order is started below.
            QSqlQuery u = m_dados.Conexao.executar(
                QStringLiteral("UPDATE VENDAS_MASTER SET ID_CLIENTE = ? WHERE CODIGO = ? AND SITUACAO = 'X' "
                               "AND COALESCE(ID_CLIENTE, 0) = ?"),
                {cliente, atual.codigo, atual.cliente});
            tomou = u.numRowsAffected() == 1;
        });
        if (tomou) {
            // Opened again so that the sale held by PDVLogica carries the customer just written to
            // the row.
            m_pdv.AbreVenda(atual.codigo);
            return;
        }
    }
    m_pdv.NovaVendaCliente(cliente);
}

void DeliveryLogica::VerificaFone(const QString& fone)
{
    if (digitos(fone).size() != 9)
        throw Erro(QStringLiteral("Número de Telefone Inválido!"));
}

void DeliveryLogica::CadPessoaRapido(const QString& fone, int codigo)
{
    VerificaFone(fone);
    if (cadastroRapido)
        cadastroRapido(codigo);
}

void DeliveryLogica::btnClientesClick(const QString& fone)
{
    if (digitos(fone).isEmpty())
        return;
    if (PesquisaCliente(fone))
        CadPessoaRapido(fone, m_encontrados.first().codigo);
}

DeliveryLogica::Exibicao DeliveryLogica::exibicao() const
{
    Exibicao e;
    const Venda& v = m_pdv.venda();
    if (!v.existe() || v.cliente == 0 || v.cliente == clientePadrao()) {
        e.cliente = QStringLiteral("CLIENTE NÃO FOI LOCALIZADO");
        return e;
    }
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT RAZAO, CELULAR1, ENDERECO, NUMERO, BAIRRO, COMPLEMENTO FROM PESSOA WHERE CODIGO = ?"), {v.cliente});
    // The sale can name a person whose row is no longer found; the page then shows the same text
    // as for the default customer, and padrao stays true.
    if (!q.next()) {
        e.cliente = QStringLiteral("CLIENTE NÃO FOI LOCALIZADO");
        return e;
    }
    e.padrao = false;
    e.cliente = q.value(0).toString() + QStringLiteral(" | ") + q.value(1).toString();
    e.endereco = q.value(2).toString() + u',' + q.value(3).toString() + QStringLiteral(" | ") + q.value(4).toString();
    if (!q.value(5).toString().trimmed().isEmpty())
        e.endereco += QStringLiteral(" | ") + q.value(5).toString();
    return e;
}

QString DeliveryLogica::observacoes() const
{
    if (!m_pdv.venda().existe())
        return {};
    return m_dados.Conexao.valor(QStringLiteral("SELECT OBSERVACOES FROM VENDAS_MASTER WHERE CODIGO = ?"), {m_pdv.venda().codigo})
        .toString();
}

void DeliveryLogica::gravarObservacoes(const QString& texto)
{
    const int venda = m_pdv.venda().codigo;
    if (venda <= 0)
        return;
    const QString t = texto.left(MaxObservacoes);
    // Unchanged text returns before the UPDATE, so a sale that is no longer open raises the error
    // below only when its notes were really changed. A NULL column reads as empty text and equals
    // an empty note.
    if (t == observacoes())
        return;
    m_dados.Conexao.emTransacao([&] {
        // An emptied note is stored as NULL, not as an empty string.
        QSqlQuery u = m_dados.Conexao.executar(
            QStringLiteral("UPDATE VENDAS_MASTER SET OBSERVACOES = ? WHERE CODIGO = ? AND SITUACAO = 'X'"),
            {t.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(t), venda});
        if (u.numRowsAffected() != 1)
            throw Erro(QStringLiteral("O pedido %1 não está mais aberto!").arg(venda));
    });
}

QString DeliveryLogica::notaItem(const QString& texto)
{
    // Cut after the upper casing, which can lengthen the text ("ß" becomes "SS"), so the limit
    // holds for the result.
    return texto.toUpper().left(MaxNotaItem);
}

} // namespace quorel::pos
