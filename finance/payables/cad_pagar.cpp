/*
 * Loads, checks and saves one payable for the register window. novo or alterar fills the public
 * fields, the window edits them, and gravar checks them and writes either new rows or an update,
 * as m_novo decides. After a successful save the object is in edit mode on the saved payable, so
 * saving again updates it instead of inserting a second one. Warnings and database errors are
 * shown through m_dialogos, and campoFoco names the field a check refused.
 */
#include "finance/payables/cad_pagar.h"

#include "app/data/dados.h"
#include "app/data/pagar.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "finance/receber.h"
#include "finance/valores.h"

#include <QSqlQuery>

namespace quorel::financeiro {

QList<OpcaoCodigo> fornecedores(TDados& dados)
{
    // Joining with a NULL gives NULL, so without COALESCE a supplier lacking a CNPJ would show an
    // empty text.
    return opcoesDaConsulta(dados, QStringLiteral("SELECT CODIGO, TEXTO FROM (SELECT CODIGO, CAST(COALESCE(RAZAO, '') || ' | ' || "
                                                  "COALESCE(CNPJ, '') AS VARCHAR(200)) TEXTO FROM PESSOA WHERE FORN = 'S') ORDER BY TEXTO"));
}

QList<QDate> vencimentosCopias(const QDate& vencimento, int parcelas)
{
    QList<QDate> r;
    if (!vencimento.isValid())
        return r;
    // The original day goes along with each step so that a short month does not shift the later
    // ones: due on 31 January with 3 instalments, the copies fall on 28 February and 31 March. One
    // instalment gives an empty list.
    const int dia = vencimento.day();
    QDate anterior = vencimento;
    for (int i = 1; i < parcelas; ++i) {
        anterior = vencimentoCopia(anterior, dia);
        r << anterior;
    }
    return r;
}

CadPagarLogica::CadPagarLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

void CadPagarLogica::novo(const QDate& hoje)
{
    m_novo = true;
    codigo = 0;
    data = hoje;
    doc.clear();
    fornecedor = 0;
    vencimento = QDate();
    historico.clear();
    valor = Currency();
    parcelas = 1;
    // Left over from an earlier purchase's payable, it would make the value read-only once this
    // one is saved.
    m_compra = 0;
}

bool CadPagarLogica::alterar(int cod)
{
    // The company is part of the condition, so another company's key counts as not found; the
    // fields are then left as they were.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DATA, DOC, FKFORNECE, DTVENCIMENTO, HISTORICO, CAST(VALOR AS VARCHAR(30)), "
                       "COALESCE(FK_COMPRA, 0) FROM CPAGAR WHERE CODIGO = ? AND FKEMPRESA = ?"),
        {cod, m_dados.idEmpresa});
    if (!q.next())
        return false;
    m_novo = false;
    codigo = q.value(0).toInt();
    data = q.value(1).toDate();
    doc = q.value(2).toString();
    fornecedor = q.value(3).toInt();
    vencimento = q.value(4).toDate();
    historico = q.value(5).toString();
    valor = dinheiroDe(q.value(6));
    m_compra = q.value(7).toInt();
    parcelas = 1;
    return true;
}

QString CadPagarLogica::empresa() const
{
    return m_dados.Conexao.valor(QStringLiteral("SELECT FANTASIA FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}).toString();
}

QList<OpcaoCodigo> CadPagarLogica::fornecedores() const
{
    return financeiro::fornecedores(m_dados);
}

bool CadPagarLogica::cadastrarFornecedor()
{
    if (!novoFornecedor)
        return false;
    const int novo = novoFornecedor();
    // A cancelled registration keeps the supplier chosen before.
    if (novo <= 0)
        return false;
    fornecedor = novo;
    return true;
}

bool CadPagarLogica::gravar(const QDate& hoje)
{
    // A new shop has no supplier yet: the register offers to make one rather than only refuse.
    const bool semFornecedores = fornecedor <= 0 && fornecedores().isEmpty();
    if (semFornecedores && novoFornecedor
        && m_dialogos.confirmar(QStringLiteral("Nenhum fornecedor cadastrado.\r\nDeseja cadastrar o fornecedor agora?")))
        cadastrarFornecedor();
    // Tested again because the offer above may just have set fornecedor or added a supplier.
    const QString semFornecedor = fornecedor <= 0 && fornecedores().isEmpty()
        ? QStringLiteral("Digite o FORNECEDOR!\r\nNenhum fornecedor cadastrado: cadastre-o com F7 | Novo Fornecedor "
                         "ou em Administrativo > Pessoas.")
        : QStringLiteral("Digite o FORNECEDOR!");
    struct Checagem {
        bool falhou;
        QString mensagem;
        const char* campo;
    };
    // The first failing entry in this order is the one reported. The value is tested at two
    // decimals, so 0.004 counts as nothing typed.
    const Checagem checagens[] = {
        {fornecedor <= 0, semFornecedor, "FKFORNECE"},
        {doc.trimmed().isEmpty(), QStringLiteral("Digite o DOCUMENTO!"), "DOC"},
        {!vencimento.isValid(), QStringLiteral("Digite a DATA DE VENCIMENTO!"), "DTVENCIMENTO"},
        {duasCasas(valor) <= Currency(), QStringLiteral("Digite o VALOR!"), "VALOR"},
    };
    for (const Checagem& c : checagens)
        if (c.falhou) {
            campoFoco = QString::fromLatin1(c.campo);
            m_dialogos.mensagem(c.mensagem, Dialogos::Tipo::Aviso);
            return false;
        }
    campoFoco.clear();
    if (parcelas < 1 || parcelas > 1000) {
        campoFoco = QStringLiteral("PARCELAS");
        m_dialogos.mensagem(QStringLiteral("O número de parcelas deve estar entre 1 e 1000!"), Dialogos::Tipo::Aviso);
        return false;
    }
    QList<int> gravados;
    try {
        m_dados.Conexao.emTransacao([&] {
            gravados.clear();
            if (m_novo) {
                // The typed value is each instalment's, not a total to divide.
                QList<TituloPagar> titulos;
                TituloPagar t;
                t.data = data.isValid() ? data : hoje;
                t.fornecedor = fornecedor;
                t.doc = doc;
                t.vencimento = vencimento;
                t.historico = historico;
                t.valor = valor;
                t.empresa = m_dados.idEmpresa;
                titulos << t;
                // Only the first title carries the typed date; the copies are dated hoje. With a
                // value of 100 and 3 instalments, three titles of 100 are written.
                t.data = hoje;
                for (const QDate& v : vencimentosCopias(vencimento, parcelas)) {
                    t.vencimento = v;
                    titulos << t;
                }
                gravados = gravarTitulosPagar(m_dados, titulos);
                return;
            }
            // Only an open payable is changed: one paid in between by another terminal keeps
            // what its payments were made against.
            QSqlQuery u = m_dados.Conexao.executar(
                QStringLiteral("UPDATE CPAGAR SET DATA = ?, DOC = ?, DTVENCIMENTO = ?, HISTORICO = ?, "
                               "FKFORNECE = CASE WHEN COALESCE(FK_COMPRA, 0) > 0 THEN FKFORNECE ELSE ? END, "
                               "VALOR = CASE WHEN COALESCE(FK_COMPRA, 0) > 0 THEN VALOR ELSE CAST(? AS NUMERIC(18,2)) END "
                               "WHERE CODIGO = ? AND FKEMPRESA = ? AND COALESCE(SITUACAO, 'A') = 'A'"),
                {data, doc.left(15), vencimento, historico.left(50), fornecedor, sqlDinheiro(valor), codigo, m_dados.idEmpresa});
            if (u.numRowsAffected() != 1)
                throw Erro(QStringLiteral("A conta %1 foi baixada ou excluída em outro terminal.").arg(codigo));
            // Computed from the stored VALOR, not the typed one, because the update above may have
            // kept the old value.
            m_dados.Conexao.executar(QStringLiteral("UPDATE CPAGAR SET VL_RESTANTE = VALOR - COALESCE(VLPAGO, 0) WHERE CODIGO = ?"),
                                     {codigo});
            gravados << codigo;
        });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    // Reached only after the transaction succeeded: a failed save leaves m_novo set, so a new
    // payable can be tried again. m_novo is read for the key before it is cleared, and the first
    // key is the payable itself, its copies following.
    m_gravados = gravados;
    if (m_novo && !gravados.isEmpty())
        codigo = gravados.first();
    m_novo = false;
    return true;
}

bool CadPagarLogica::sair()
{
    return m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair do cadastro de contas a pagar?"));
}

} // namespace quorel::financeiro
