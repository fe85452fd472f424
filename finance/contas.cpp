/*
 * Sets up two list-and-form screens over the same base, the accounts in CONTAS and the chart of
 * accounts in PLANO. Each constructor gives the shared list its SQL, columns and key, and gives
 * the record its one-row query and table; abrir then starts the screen with its menu item and form
 * names. The checar methods refuse a record by returning a message with a field name, while
 * blocked edits and deletions travel as Erro. Both reports go through one helper, which joins the
 * list's dataset with the current company's row.
 */
#include "finance/contas.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"

#include <QSqlQuery>

namespace quorel::financeiro {

// Built once on the first call and handed out by reference. The letters mean something only within
// their own list: "C" is COFRE here but CRÉDITO in tiposPlano.
const QList<LetraRotulo>& tiposConta()
{
    static const QList<LetraRotulo> t {{QStringLiteral("B"), QStringLiteral("BANCO")},
                                       {QStringLiteral("X"), QStringLiteral("CAIXA")},
                                       {QStringLiteral("S"), QStringLiteral("SUBCAIXA")},
                                       {QStringLiteral("C"), QStringLiteral("COFRE")}};
    return t;
}

const QList<LetraRotulo>& tiposPlano()
{
    // PlanoLogica::checar accepts exactly these two letters, so a new entry here has to be added
    // there too.
    static const QList<LetraRotulo> t {{QStringLiteral("C"), QStringLiteral("CRÉDITO")},
                                       {QStringLiteral("D"), QStringLiteral("DÉBITO")}};
    return t;
}

relatorio::Dados dadosListaEmpresa(TDados& dados, const QString& conjunto, Dataset& lista)
{
    relatorio::Dados d;
    d.adicionar(relatorio::conjuntoDeDataset(conjunto, lista));
    QSqlQuery e = dados.Conexao.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {dados.idEmpresa});
    d.adicionar(relatorio::conjuntoDeConsulta(relatorio::ConjuntoEmpresa, e));
    return d;
}

// --- accounts ------------------------------------------------------------------------------------

ContasLogica::ContasLogica(TDados& dados, Dialogos& dialogos)
    : CadastroListaLogica(dados, dialogos)
{
    // The left join keeps accounts whose ID_USUARIO matches no user, with an empty login. A
    // SITUACAO other than 'A' or 'F' shows as blank.
    lista().setSqlPadrao(QStringLiteral(
        "SELECT C.*, CASE C.SITUACAO WHEN 'A' THEN 'ABERTO' WHEN 'F' THEN 'FECHADO' ELSE '' END VIRTUAL_SITUACAO, "
        "U.LOGIN VIRTUAL_USUARIO FROM CONTAS C LEFT JOIN USUARIOS U ON U.CODIGO = C.ID_USUARIO /*where*/ /*ordem*/"));
    // The third value is the SQL expression behind the column. It carries the table alias because
    // CODIGO exists in both joined tables, and the two VIRTUAL_ names exist only as output of the
    // select.
    lista().setColunas({{QStringLiteral("Código"), QStringLiteral("CODIGO"), QStringLiteral("C.CODIGO"), TipoColuna::Inteiro, 70},
                        {QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), QStringLiteral("C.DESCRICAO"), TipoColuna::Texto, 300},
                        {QStringLiteral("Tipo"), QStringLiteral("TIPO"), QStringLiteral("C.TIPO"), TipoColuna::Igual, 60},
                        {QStringLiteral("Situação"), QStringLiteral("VIRTUAL_SITUACAO"), QStringLiteral("C.SITUACAO"), TipoColuna::Igual, 100},
                        {QStringLiteral("Ultimo Usuário"), QStringLiteral("VIRTUAL_USUARIO"), QStringLiteral("U.LOGIN"), TipoColuna::Texto, 150}});
    lista().setChave(QStringLiteral("CODIGO"));
    // The record is read from CONTAS alone, so the VIRTUAL_ columns of the list are not in it.
    registro().configurar(QStringLiteral("SELECT * FROM CONTAS WHERE CODIGO = :CODIGO"), QStringLiteral("CONTAS"),
                          QStringLiteral("CODIGO"));
}

void ContasLogica::abrir()
{
    iniciar(QStringLiteral("MNContas"), QStringLiteral("TfrmContas"));
}

void ContasLogica::aoNovo(Dataset& ds)
{
    // The company that created the account is only informative: the list is every company's.
    ds.definir(QStringLiteral("EMPRESA"), m_dados.idEmpresa);
}

void ContasLogica::antesDeAlterar(const QVariant& chave)
{
    // Account 1 is the general cash and is refused by its key, whatever its description or type. A
    // null key converts to 0 and passes.
    if (chave.toInt() == 1)
        throw Erro(QStringLiteral("Não é permitido alterar o caixa geral!"));
}

std::optional<CadastroListaLogica::Recusa> ContasLogica::checar(const Dataset& ds)
{
    // Trimmed first, so a description of nothing but spaces counts as empty.
    if (ds.texto(QStringLiteral("DESCRICAO")).trimmed().isEmpty())
        return Recusa {QStringLiteral("Digite o Descrição!"), QStringLiteral("DESCRICAO")};
    return std::nullopt;
}

std::optional<relatorio::Dados> ContasLogica::dadosRelatorio()
{
    return dadosListaEmpresa(m_dados, QStringLiteral("frxDBContas"), lista().qryDefault());
}

// --- chart of accounts ---------------------------------------------------------------------------

PlanoLogica::PlanoLogica(TDados& dados, Dialogos& dialogos)
    : CadastroListaLogica(dados, dialogos)
{
    lista().setSqlPadrao(QStringLiteral("SELECT * FROM PLANO /*where*/ /*ordem*/"));
    // The chart searches names by their start, whatever the company's setting.
    lista().setColunas({{QStringLiteral("Código"), QStringLiteral("CODIGO"), {}, TipoColuna::Inteiro, 70},
                        {QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), {}, TipoColuna::TextoInicio, 400},
                        {QStringLiteral("Tipo"), QStringLiteral("DC"), {}, TipoColuna::Igual, 60}});
    lista().setChave(QStringLiteral("CODIGO"));
    registro().configurar(QStringLiteral("SELECT * FROM PLANO WHERE CODIGO = :CODIGO"), QStringLiteral("PLANO"),
                          QStringLiteral("CODIGO"));
}

void PlanoLogica::abrir()
{
    iniciar(QStringLiteral("MNPlano"), QStringLiteral("TfrmPlano"));
}

std::optional<CadastroListaLogica::Recusa> PlanoLogica::checar(const Dataset& ds)
{
    if (ds.texto(QStringLiteral("DESCRICAO")).trimmed().isEmpty())
        return Recusa {QStringLiteral("Digite o Descrição!"), QStringLiteral("CONTA_COMPLETA")};
    // Every entry is money in or money out; the reports split them by this letter.
    const QString dc = ds.texto(QStringLiteral("DC")).trimmed();
    // Compared after trimming and with case: "C " passes, while "c" and an empty value are
    // refused.
    if (dc != QLatin1String("C") && dc != QLatin1String("D"))
        return Recusa {QStringLiteral("Selecione o Tipo (CRÉDITO ou DÉBITO)!"), QStringLiteral("DC")};
    return std::nullopt;
}

bool PlanoLogica::excluir()
{
    // Without the list page in front and a current row there is nothing to delete, and it returns
    // false without a message.
    if (pagina() != Pagina::Lista || lista().linhaAtual() < 0)
        return false;
    // Read before the question is asked, so the row deleted is the one that was current when the
    // user started.
    const QVariant chave = lista().chave(lista().linhaAtual());
    if (!m_dialogos.confirmar(QStringLiteral("Confirma a exclusão do registro?")))
        return false;
    // One row in any of these tables blocks the deletion, whichever company it belongs to.
    static const char* const usos[] = {"SELECT COUNT(*) FROM CAIXA WHERE FKPLANO = ?",
                                       "SELECT COUNT(*) FROM PESSOA_CONTA WHERE FKPLANO = ?",
                                       "SELECT COUNT(*) FROM CRRECEBIMENTO WHERE FKPLANO = ?",
                                       "SELECT COUNT(*) FROM CPPAGAMENTO WHERE FKPLANO = ?"};
    try {
        // The counts and the DELETE share one transaction. With counts of 0, 0 and 3, the third
        // query raises Erro and the DELETE is not reached.
        m_dados.Conexao.emTransacao([&] {
            for (const char* u : usos)
                if (m_dados.Conexao.valor(QString::fromLatin1(u), {chave}).toInt() > 0)
                    throw Erro(QStringLiteral("Este plano de contas já tem lançamentos e não pode ser excluído!"));
            QSqlQuery d = m_dados.Conexao.executar(QStringLiteral("DELETE FROM PLANO WHERE CODIGO = ?"), {chave});
            // Zero rows means the entry disappeared after the list was read, so it is reported
            // instead of passing for a successful deletion.
            if (d.numRowsAffected() != 1)
                throw Erro(QStringLiteral("O registro não existe mais: foi excluído em outro terminal."));
        });
    } catch (const Erro& e) {
        // Only Erro becomes a warning here; other exceptions go on to the caller. The list is not
        // read again on this path.
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
        return false;
    }
    lista().AbrirConsulta();
    avisar();
    return true;
}

std::optional<relatorio::Dados> PlanoLogica::dadosRelatorio()
{
    return dadosListaEmpresa(m_dados, QStringLiteral("frxDBPlano"), lista().qryDefault());
}

} // namespace quorel::financeiro
