/*
 * Loads code and text pairs for look-ups, holds the fixed tables of payment kinds and movements,
 * and drives the payment method register. The kind of payment is the centre: regraTipoPagamento
 * says what each letter does to the record and to two controls. aoNovo and campoAlterado apply the
 * record part, and regraControles applies the control part, which also runs while browsing the
 * list. Before a record is written, checar can refuse it and prepararGravacao fills in empty
 * terms.
 */
#include "finance/formas_pagamento.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"

#include <QSqlQuery>

namespace quorel::financeiro {

// Columns are read by position, so a query must select the code first and the text second. The
// rows keep the order of the query; a NULL code becomes 0 and a NULL text becomes empty.
QList<OpcaoCodigo> opcoesDaConsulta(TDados& dados, const QString& sql, const QVariantList& parametros)
{
    QList<OpcaoCodigo> r;
    QSqlQuery q = dados.Conexao.executar(sql, parametros);
    while (q.next())
        r << OpcaoCodigo {q.value(0).toInt(), q.value(1).toString()};
    return r;
}

QList<OpcaoCodigo> planosCredito(TDados& dados)
{
    return opcoesDaConsulta(dados, QStringLiteral("SELECT CODIGO, DESCRICAO FROM PLANO WHERE DC = 'C' ORDER BY DESCRICAO"));
}

QList<OpcaoCodigo> planosDebito(TDados& dados)
{
    return opcoesDaConsulta(dados, QStringLiteral("SELECT CODIGO, DESCRICAO FROM PLANO WHERE DC = 'D' ORDER BY DESCRICAO"));
}

QList<OpcaoCodigo> contasDestino(TDados& dados)
{
    // IS DISTINCT FROM also keeps accounts whose TIPO is NULL; a plain <> would drop them.
    return opcoesDaConsulta(dados, QStringLiteral("SELECT CODIGO, DESCRICAO FROM CONTAS WHERE TIPO IS DISTINCT FROM 'S' ORDER BY DESCRICAO"));
}

QList<OpcaoCodigo> formasRecebimento(TDados& dados)
{
    // COALESCE keeps methods without a TIPO, since NULL NOT IN (...) is not true in SQL and would
    // leave them out.
    return opcoesDaConsulta(dados, QStringLiteral("SELECT CODIGO, DESCRICAO FROM FORMA_PAGAMENTO WHERE COALESCE(TIPO, '') NOT IN ('F', 'N') "
                                                  "ORDER BY DESCRICAO"));
}

const QList<LetraRotulo>& tiposPagamento()
{
    // Built once, on the first call; the returned reference stays valid for the rest of the
    // program.
    static const QList<LetraRotulo> t {
        {QStringLiteral("D"), QStringLiteral("DINHEIRO")},
        {QStringLiteral("Q"), QStringLiteral("CHEQUE")},
        {QStringLiteral("F"), QStringLiteral("CRÉDITO LOJA")},
        {QStringLiteral("X"), QStringLiteral("DEPÓSITO")},
        {QStringLiteral("C"), QStringLiteral("CARTÃO DE CRÉDITO")},
        {QStringLiteral("E"), QStringLiteral("CARTÃO DE DÉBITO")},
        {QStringLiteral("B"), QStringLiteral("BOLETO BANCÁRIO")},
        {QStringLiteral("N"), QStringLiteral("NOTINHA")},
        {QStringLiteral("T"), QStringLiteral("OUTROS")},
    };
    return t;
}

const QList<LetraRotulo>& movimentosPagamento()
{
    static const QList<LetraRotulo> m {
        {QStringLiteral("X"), QStringLiteral("Caixa")},
        {QStringLiteral("R"), QStringLiteral("Contas à Receber")},
        {QStringLiteral("C"), QStringLiteral("Ficha Cliente")},
        {QStringLiteral("T"), QStringLiteral("Troca")},
        {QStringLiteral("D"), QStringLiteral("Depósito")},
        {QStringLiteral("N"), QStringLiteral("Nenhum")},
    };
    return m;
}

// The argument is trimmed, so a padded "C " still finds "C". An unknown letter gives an empty
// text.
QString rotuloTipoPagamento(const QString& letra)
{
    for (const LetraRotulo& l : tiposPagamento())
        if (l.letra == letra.trimmed())
            return l.rotulo;
    return {};
}

// Returns a pointer into a static table: callers must not delete it and must test for null, which
// means an unknown letter. For "D" the movement becomes X, the administrator is reset to 0 and
// both controls are switched off.
const RegraTipoPagamento* regraTipoPagamento(const QString& letra)
{
    // The movement of every kind but "OUTROS" follows from the kind; "NOTINHA" leaves both the
    // record and the controls as they were.
    static const QList<RegraTipoPagamento> regras {
        {QStringLiteral("D"), QStringLiteral("X"), true, false, false},
        {QStringLiteral("F"), QStringLiteral("R"), true, false, false},
        {QStringLiteral("Q"), QStringLiteral("R"), true, false, false},
        {QStringLiteral("B"), QStringLiteral("R"), true, false, false},
        {QStringLiteral("C"), QStringLiteral("R"), false, false, true},
        {QStringLiteral("E"), QStringLiteral("R"), false, false, true},
        {QStringLiteral("X"), QStringLiteral("D"), true, false, false},
        {QStringLiteral("N"), QString(), false, std::nullopt, std::nullopt},
        {QStringLiteral("T"), QString(), false, true, true},
    };
    for (const RegraTipoPagamento& r : regras)
        if (r.letra == letra.trimmed())
            return &r;
    return nullptr;
}

// Only nulls are replaced, so a 0 already in PARCELAS stays. INTERVALO has to come before DIAS,
// which copies it: an interval of 30 with an empty DIAS gives 30, and with both empty both end up
// 0.
void normalizarFormaPagamento(Dataset& ds)
{
    if (ds.nulo(QStringLiteral("INTERVALO")))
        ds.definir(QStringLiteral("INTERVALO"), 0);
    if (ds.nulo(QStringLiteral("PARCELAS")))
        ds.definir(QStringLiteral("PARCELAS"), 1);
    if (ds.nulo(QStringLiteral("DIAS")))
        ds.definir(QStringLiteral("DIAS"), ds.valor(QStringLiteral("INTERVALO")));
}

FormaPagamentoLogica::FormaPagamentoLogica(TDados& dados, Dialogos& dialogos)
    : CadastroListaLogica(dados, dialogos)
{
    lista().setSqlPadrao(QStringLiteral("SELECT * FROM FORMA_PAGAMENTO /*where*/ /*ordem*/"));
    lista().setColunas({{QStringLiteral("Código"), QStringLiteral("CODIGO"), {}, TipoColuna::Inteiro, 80},
                        {QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), {}, TipoColuna::TextoInicio, 400}});
    // linhaAtualMudou looks up the current row by this key, so it must stay the CODIGO column used
    // there.
    lista().setChave(QStringLiteral("CODIGO"));
    registro().configurar(QStringLiteral("SELECT * FROM FORMA_PAGAMENTO WHERE CODIGO = :CODIGO"),
                          QStringLiteral("FORMA_PAGAMENTO"), QStringLiteral("CODIGO"));
}

// Both lists are cleared before filling, so opening the register again doesn't duplicate the
// options.
void FormaPagamentoLogica::carregarListas()
{
    m_contas.clear();
    QSqlQuery c = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DESCRICAO FROM CONTAS WHERE TIPO IS DISTINCT FROM 'S' ORDER BY DESCRICAO"));
    while (c.next())
        m_contas << OpcaoCodigo {c.value(0).toInt(), c.value(1).toString()};
    // Releases the first result before the second query runs.
    c.finish();
    m_administradoras.clear();
    // RDB$DATABASE has exactly one row, which yields the fixed option 0. The COALESCE calls matter
    // because joining NULL to a text gives NULL: a person without CNPJ would lose the whole
    // caption instead of showing RAZAO and an empty number. The casts give both halves of the
    // union the same type.
    QSqlQuery a = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, TEXTO FROM (SELECT 0 CODIGO, CAST(' <todos os clientes>' AS VARCHAR(200)) TEXTO "
                       "FROM RDB$DATABASE UNION ALL SELECT CODIGO, CAST(COALESCE(RAZAO, '') || ' | ' || COALESCE(CNPJ, '') "
                       "AS VARCHAR(200)) FROM PESSOA WHERE CODIGO >= 0 AND ADM = 'S') ORDER BY TEXTO"));
    while (a.next())
        m_administradoras << OpcaoCodigo {a.value(0).toInt(), a.value(1).toString()};
}

// linhaAtualMudou comes last because it needs the current row, and it sets the two controls to
// match that row.
void FormaPagamentoLogica::abrir()
{
    carregarListas();
    iniciar(QStringLiteral("MNFPG"), QStringLiteral("TfrmFPG"));
    linhaAtualMudou();
}

// An unknown letter, or a flag the rule leaves unset, keeps the control as it was. After a card,
// "N" therefore still leaves the administrator enabled.
void FormaPagamentoLogica::regraControles(const QString& letra)
{
    if (const RegraTipoPagamento* r = regraTipoPagamento(letra)) {
        if (r->movimentoEditavel)
            m_movimentoEditavel = *r->movimentoEditavel;
        if (r->administradoraHabilitada)
            m_administradoraHabilitada = *r->administradoraHabilitada;
    }
}

// Does nothing outside the list page, so browsing doesn't disturb the controls while a record is
// open; there campoAlterado sets them.
void FormaPagamentoLogica::linhaAtualMudou()
{
    if (pagina() != Pagina::Lista)
        return;
    const qsizetype l = lista().linhaAtual();
    if (l < 0)
        return;
    // The list's dataset stands on the same row as the list.
    Dataset& ds = lista().qryDefault();
    // The dataset is moved to the row by key before TIPO is read. If the row isn't found the
    // controls keep their state, but avisar still runs.
    if (ds.ativo() && !ds.vazio() && ds.localizar(QStringLiteral("CODIGO"), lista().chave(l)))
        regraControles(ds.texto(QStringLiteral("TIPO")));
    avisar();
}

void FormaPagamentoLogica::aoNovo(Dataset& ds)
{
    ds.definir(QStringLiteral("ATIVO"), QStringLiteral("S"));
    for (const char* c : {"GERACR", "GERACH", "ECARTAO", "USAVD", "USACR"})
        ds.definir(QString::fromLatin1(c), QStringLiteral("N"));
    // These zeros count as filled in: normalizarFormaPagamento replaces only nulls.
    for (const char* c : {"PARCELAS", "INTERVALO", "DIAS"})
        ds.definir(QString::fromLatin1(c), 0);
    ds.definir(QStringLiteral("TAXA"), Currency());
    ds.definir(QStringLiteral("ENTRADA"), Currency());
    ds.definir(QStringLiteral("USA_TEF"), QStringLiteral("N"));
    ds.definir(QStringLiteral("FK_PESSOA"), 0); // " <todos os clientes>"
    // The kind is set last, so its rule gives the movement: a new method is a credit card
    // that generates receivables.
    ds.definir(QStringLiteral("TIPO"), QStringLiteral("C"));
    // Replaces the "N" that the loop above gave GERACR with the movement of the card rule, "R".
    if (const RegraTipoPagamento* r = regraTipoPagamento(QStringLiteral("C")))
        ds.definir(QStringLiteral("GERACR"), r->geracr);
    regraControles(QStringLiteral("C"));
}

// Only a change of TIPO has an effect. Choosing "D" writes GERACR X and administrator 0; "T"
// writes nothing and enables both controls; "N" changes neither the record nor the controls.
void FormaPagamentoLogica::campoAlterado(const QString& campo)
{
    if (campo != QLatin1String("TIPO"))
        return;
    const QString letra = valor(campo).toString().trimmed();
    if (const RegraTipoPagamento* r = regraTipoPagamento(letra)) {
        if (!r->geracr.isEmpty())
            definir(QStringLiteral("GERACR"), r->geracr);
        if (r->zeraAdministradora)
            definir(QStringLiteral("FK_PESSOA"), 0);
    }
    regraControles(letra);
}

// Stops at the first problem and returns its message with a field name; nullopt means the record
// may be written.
std::optional<CadastroListaLogica::Recusa> FormaPagamentoLogica::checar(const Dataset& ds)
{
    if (ds.texto(QStringLiteral("DESCRICAO")).trimmed().isEmpty())
        return Recusa {QStringLiteral("Digite o Descrição!"), QStringLiteral("DESCRICAO")};
    // A missing account counts as 0 or less. This also covers "D", whose rule sets the movement to
    // X.
    if (ds.texto(QStringLiteral("GERACR")).trimmed() == QLatin1String("X") && ds.inteiro(QStringLiteral("FKCONTADESTINO")) <= 0)
        return Recusa {QStringLiteral("Informe a Conta de Destino!"), QStringLiteral("TIPO")};
    if (ds.texto(QStringLiteral("TIPO")).trimmed().isEmpty())
        return Recusa {QStringLiteral("Digite o Tipo de Pagamento!"), QStringLiteral("DESCRICAO")};
    return std::nullopt;
}

void FormaPagamentoLogica::prepararGravacao(Dataset& ds)
{
    normalizarFormaPagamento(ds);
}

std::optional<relatorio::Dados> FormaPagamentoLogica::dadosRelatorio()
{
    // An empty list gives the message and no data, so callers must test the result before
    // printing.
    if (lista().linhas() == 0) {
        m_dialogos.mensagem(QStringLiteral("Informações não encontradas!"), Dialogos::Tipo::Aviso);
        return std::nullopt;
    }
    relatorio::Dados d;
    d.adicionar(relatorio::conjuntoDeDataset(QStringLiteral("frxDBFPG"), lista().qryDefault()));
    QSqlQuery e = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    d.adicionar(relatorio::conjuntoDeConsulta(relatorio::ConjuntoEmpresa, e));
    return d;
}

} // namespace quorel::financeiro
