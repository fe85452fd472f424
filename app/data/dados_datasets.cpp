// The shared datasets of TDados and the rules that hang on their events: keys of new rows,
// new-row defaults, before-post checks and transformations, calculated fields and totals.
//
// A post or delete runs in a transaction of its own (or joins the caller's), so every change is
// durable as soon as the dataset leaves edit; nothing here commits by hand.
#include "app/data/configuracao_padrao.h"
#include "app/data/dados.h"
#include "app/data/empresa_padrao.h"
#include "base/errors.h"
#include "base/segredo.h"

#include <QDate>
#include <QDateTime>
#include <memory>

namespace quorel {

namespace {

using Evento = Dataset::Evento;

const QString kMsgAtivacao = QStringLiteral("Tamanho do código de ativação não pode ter menos de oito caracteres!");

// Adds fn after whatever the event already does.
void encadear(Evento& evento, Evento fn)
{
    // An empty event takes fn directly, which avoids calling an empty std::function later. An
    // occupied one is wrapped further down.
    if (!evento) {
        evento = std::move(fn);
        return;
    }
    // The old handler is moved into the new lambda before the event is overwritten, so nothing is
    // lost. Handlers therefore run in the order they were registered, and an exception from an
    // earlier one keeps the later ones from running. Several rules below depend on that order, for
    // example a key drawn at post before another handler reads it.
    evento = [antes = std::move(evento), depois = std::move(fn)](Dataset& ds) {
        antes(ds);
        depois(ds);
    };
}

// True only when there is a current row whose fields can be read: the dataset is open, has rows,
// and its position lies between 0 and registros() - 1. The tests short-circuit, so a closed
// dataset is not asked for its rows.
bool posicionado(Dataset& ds)
{
    return ds.ativo() && !ds.vazio() && ds.posicao() >= 0 && ds.posicao() < ds.registros();
}

// The current company: the row qryEmpresa stands on, else the session's company.
QVariant empresaAtual(TDados& d)
{
    // A company row that is being created and has no CODIGO yet does not count as the current
    // company, so the session's company is used until that row has its key.
    Dataset& e = d.qry(QStringLiteral("qryEmpresa"));
    if (posicionado(e) && !e.nulo(QStringLiteral("CODIGO")))
        return e.valor(QStringLiteral("CODIGO"));
    return d.idEmpresa;
}

// A column of the current company's row.
QVariant campoEmpresa(TDados& d, const QString& campo)
{
    // The loaded row is preferred because it saves a query and shows values still being edited. It
    // must have a key and contain the column, otherwise the database is asked.
    Dataset& e = d.qry(QStringLiteral("qryEmpresa"));
    if (posicionado(e) && e.temCampo(campo) && !e.nulo(QStringLiteral("CODIGO")))
        return e.valor(campo);
    // Only the company code can be bound as a parameter. The column name becomes part of the SQL
    // text, so callers must pass a column name fixed in the code, as the ones below do.
    return d.Conexao.valor(QStringLiteral("SELECT %1 FROM EMPRESA WHERE CODIGO = ?").arg(campo), {d.idEmpresa});
}

// The company parameter of a company-scoped query, when the opener has not set it.
void empresaPorPadrao(TDados& d, Dataset& ds, const QString& parametro)
{
    // The test runs at each opening, not when the rule is installed, so the company is the one
    // current at that moment. A parameter that already holds a valid value wins, which lets an
    // opener choose another company by setting it before abrir().
    encadear(ds.antesDeAbrir, [&d, parametro](Dataset& q) {
        if (!q.parametro(parametro).isValid())
            q.setParametro(parametro, empresaAtual(d));
    });
}

// Key of a new row, drawn at post. A key already drawn when the row was created came from the
// table's generator and is unique, so it is kept (drawing again would only leave gaps).
void chaveAoGravar(TDados& d, Dataset& ds, const QString& tabela)
{
    // Only inserted rows get a number, so posting an edit can never change a key. Because the draw
    // waits for the post, a new row that is cancelled beforehand uses up no number.
    encadear(ds.antesDeGravar, [&d, tabela](Dataset& q) {
        if (q.estado() == Dataset::Estado::Inserindo && q.nulo(QStringLiteral("CODIGO")))
            q.definir(QStringLiteral("CODIGO"), d.Numerador(tabela));
    });
}

// Draws the key as soon as the row is created, for rows whose key is needed before the post, by
// later new-row handlers or by detail rows. The price is a gap in the numbering when the row is
// cancelled. Where chaveAoGravar is installed as well, it finds CODIGO filled and leaves it alone.
void chaveAoCriar(TDados& d, Dataset& ds, const QString& tabela)
{
    encadear(ds.aoNovoRegistro, [&d, tabela](Dataset& q) { q.definir(QStringLiteral("CODIGO"), d.Numerador(tabela)); });
}

// Dataset-wide sums kept in calculated fields of every row (the list footers read them).
void totais(Dataset& ds, const QList<std::pair<QString, QString>>& somas)
{
    // The target fields must exist on the dataset before the first opening, because recalcular
    // writes to them by name.
    for (const auto& s : somas)
        ds.adicionarCalculado(s.first);
    auto recalcular = [somas](Dataset& q) {
        // Summing walks the cursor over the whole dataset, which must not happen while a row is
        // being edited. A closed dataset has nothing to sum.
        if (!q.ativo() || q.editando())
            return;
        // One running sum per pair, in the same order as somas. Example: with ENTRADA 10, 5 and 0
        // in three rows, the first walk gives 15 and the second writes TENTRADA = 15 into all
        // three. With no rows both walks end at once.
        QList<Currency> soma(somas.size());
        const qsizetype guardado = q.posicao();
        for (q.primeiro(); !q.eof(); q.proximo()) {
            for (qsizetype i = 0; i < somas.size(); ++i)
                soma[i] += q.dinheiro(somas[i].second);
        }
        // A second walk is needed because the totals are known only after the first has reached
        // the end, while every row has to carry them.
        for (q.primeiro(); !q.eof(); q.proximo()) {
            for (qsizetype i = 0; i < somas.size(); ++i)
                q.definir(somas[i].first, soma[i]);
        }
        // Returns the cursor to the row it stood on: for position 2 it goes to the first row and
        // then steps twice. After a deletion there may be fewer rows, so the walk also stops at
        // the end. Handlers chained later, such as the transfer mirror of qryCaixa, read the
        // current row and rely on this.
        q.primeiro();
        for (qsizetype i = 0; i < guardado && !q.eof(); ++i)
            q.proximo();
    };
    // The sums cover the rows loaded by the current query, filters included, and are refreshed
    // when that set or a stored value changes. Values typed into a row count only once it is
    // posted.
    encadear(ds.depoisDeAbrir, recalcular);
    encadear(ds.depoisDeGravar, recalcular);
    encadear(ds.depoisDeExcluir, recalcular);
}

// Master-detail link: the detail's parameter follows the master's current row.
void detalhe(Dataset& det, Dataset& mestre, const QString& parametro, const QString& campoMestre)
{
    // The parameter is taken at the moment the detail opens, so after the master moves to another
    // row the detail must be reopened to show that row's records. With no current master row the
    // parameter keeps what it already held. The master is captured by reference and must outlive
    // the detail's handlers.
    encadear(det.antesDeAbrir, [&mestre, parametro, campoMestre](Dataset& q) {
        if (posicionado(mestre))
            q.setParametro(parametro, mestre.valor(campoMestre));
    });
}

// Turns the one-letter status into its caption: A gives ABERTO and F gives FECHADO. Any other
// value, an empty one included, gives an empty caption rather than an error. Accounts and
// quotations share it.
QString situacaoAbertoFechado(const QString& s)
{
    if (s == QLatin1String("A"))
        return QStringLiteral("ABERTO");
    if (s == QLatin1String("F"))
        return QStringLiteral("FECHADO");
    return {};
}

// Caption of a label field → product column it prints.
QString campoDaEtiqueta(const QString& descricao)
{
    // Built once, on the first call. The lookup is exact, so case and accents in the caption
    // matter: "PREÇO" gives PR_VENDA, while "Preço" is not found.
    static const QHash<QString, QString> mapa = {
        {QStringLiteral("CÓDIGO"), QStringLiteral("FK_PRODUTO")},
        {QStringLiteral("DESCRIÇÃO"), QStringLiteral("DESCRICAO")},
        {QStringLiteral("CÓDIGO DE BARRA"), QStringLiteral("CODBARRA")},
        {QStringLiteral("REFERÊNCIA"), QStringLiteral("REFERENCIA")},
        {QStringLiteral("PREÇO"), QStringLiteral("PR_VENDA")},
        {QStringLiteral("PREÇO ATACADO"), QStringLiteral("PRECO_ATACADO")},
        {QStringLiteral("UNIDADE"), QStringLiteral("UNIDADE")},
        {QStringLiteral("GRUPO"), QStringLiteral("GRUPO")},
        {QStringLiteral("LOCALIZAÇÃO"), QStringLiteral("LOCALIZACAO")},
    };
    // An unknown caption gives an empty string, which the caller takes as a sign to leave the
    // column name untouched.
    return mapa.value(descricao);
}

} // namespace

// Works in two passes: first every dataset is registered under its name with its SQL, then the
// rules are chained onto their events. The order matters because the rules look datasets up by
// name and many handlers keep references to them, so a dataset must exist before its rule and stay
// at the same address while the handlers live. Calling this twice would chain the rules onto
// datasets already in use.
void TDados::criarDatasets()
{
    const QString C = QStringLiteral("CODIGO");
    auto q = [this](const QString& nome) -> Dataset& { return qry(nome); };

    // --- configuration ------------------------------------------------------------------------
    novo(QStringLiteral("qryParametro"), QStringLiteral("SELECT * FROM CONFIG"), QStringLiteral("CONFIG"),
         {QStringLiteral("VERSAO")});
    // The :ID parameter is filled with the current company by the rules below when the opener
    // leaves it unset.
    novo(QStringLiteral("qryConfig"), QStringLiteral("SELECT * FROM VENDAS_PARAMETROS WHERE EMPRESA = :ID"),
         QStringLiteral("VENDAS_PARAMETROS"), {QStringLiteral("EMPRESA")});
    novo(QStringLiteral("qryTerminal"), QStringLiteral("SELECT * FROM VENDAS_TERMINAIS WHERE NOME = :NOME"),
         QStringLiteral("VENDAS_TERMINAIS"), {QStringLiteral("NOME")});
    // Reads the same table as qryTerminal through a parameter of its own, so one can be positioned
    // on a terminal without disturbing the other.
    novo(QStringLiteral("qryVersao"), QStringLiteral("SELECT VT.* FROM VENDAS_TERMINAIS VT WHERE VT.NOME = :VT"),
         QStringLiteral("VENDAS_TERMINAIS"), {QStringLiteral("NOME")});
    // VIRTUAL_ID_UF and VIRTUAL_UF come from the joined city and are read and rewritten by the
    // company rules below, so these aliases must not change on their own. The left join keeps a
    // company that has no city yet. The where and ordem marks are plain SQL comments, so the query
    // is valid as it stands.
    novo(QStringLiteral("qryEmpresa"),
         QStringLiteral("SELECT EMP.*, CID.CODUF VIRTUAL_ID_UF, CID.UF VIRTUAL_UF FROM EMPRESA EMP "
                        "LEFT JOIN CIDADE CID ON CID.CODIGO = EMP.ID_CIDADE /*where*/ /*ordem*/"),
         QStringLiteral("EMPRESA"));
    novo(QStringLiteral("qryPesqEmp"), QStringLiteral("SELECT CODIGO, FANTASIA FROM EMPRESA ORDER BY FANTASIA"));
    novo(QStringLiteral("qrySped_Config"), QStringLiteral("SELECT * FROM SPED_CONFIG WHERE FK_EMPRESA = :EMPRESA"),
         QStringLiteral("SPED_CONFIG"), {QStringLiteral("FK_EMPRESA")});
    novo(QStringLiteral("qrySped_contador"), QStringLiteral("SELECT * FROM CONTADOR /*where*/ /*ordem*/"),
         QStringLiteral("CONTADOR"));
    novo(QStringLiteral("qryRespTecnico"), QStringLiteral("SELECT * FROM RESPONSAVEL_TECNICO"),
         QStringLiteral("RESPONSAVEL_TECNICO"), {QStringLiteral("CNPJ")});
    novo(QStringLiteral("qryProdImpPadrao"),
         QStringLiteral("SELECT * FROM PRODUTO_IMPOSTOS_PADRAO WHERE EMPRESA = :EMPRESA ORDER BY CODIGO"),
         QStringLiteral("PRODUTO_IMPOSTOS_PADRAO"), {QStringLiteral("EMPRESA"), C});

    // --- users and screens ----------------------------------------------------------------------
    novo(QStringLiteral("qryUsuarios"), QStringLiteral("SELECT * FROM USUARIOS /*where*/ /*ordem*/"), QStringLiteral("USUARIOS"));
    novo(QStringLiteral("qryPesqUsuario"),
         QStringLiteral("SELECT CODIGO, LOGIN, ATIVO, SUPERVISOR FROM USUARIOS /*where*/ ORDER BY LOGIN"));
    novo(QStringLiteral("qryTelas"), QStringLiteral("SELECT * FROM TELAS /*where*/ /*ordem*/"), QStringLiteral("TELAS"));
    // Both permission datasets share this text, so each can be filtered and positioned
    // independently over the same rows. PEMISSOES is the spelling used for the table in the SQL
    // and in the registrations, and they must agree.
    const QString sqlPermissoes = QStringLiteral(
        "SELECT P.*, T.NOME, T.PAI FROM PEMISSOES P LEFT JOIN TELAS T ON T.CODIGO = P.FKTELA /*where*/ /*ordem*/");
    novo(QStringLiteral("qryPermissoes"), sqlPermissoes, QStringLiteral("PEMISSOES"),
         {QStringLiteral("FKTELA"), QStringLiteral("FKUSUARIO")});
    novo(QStringLiteral("qryPermissoesBotao"), sqlPermissoes, QStringLiteral("PEMISSOES"),
         {QStringLiteral("FKTELA"), QStringLiteral("FKUSUARIO")});
    novo(QStringLiteral("qryIdiomas"), QStringLiteral("SELECT * FROM IDIOMAS /*where*/ /*ordem*/"), QStringLiteral("IDIOMAS"));
    novo(QStringLiteral("qryTradutor"), QStringLiteral("SELECT * FROM TRADUTOR /*where*/ /*ordem*/"), QStringLiteral("TRADUTOR"));

    // --- people -------------------------------------------------------------------------------
    novo(QStringLiteral("qryPessoas"), QStringLiteral("SELECT * FROM PESSOA WHERE EMPRESA = :ID /*where*/ /*ordem*/"),
         QStringLiteral("PESSOA"));
    // Restricted to suppliers by FORN = 'S', and only the columns a look-up list needs are read.
    // The opening rule of qryProdutos reopens it.
    novo(QStringLiteral("qryFornecedor"),
         QStringLiteral("SELECT CODIGO, RAZAO, UF, CNPJ FROM PESSOA WHERE FORN = 'S' /*where*/ ORDER BY RAZAO"));
    // RAZAO is compared with LIKE, so the opener must supply a pattern: "%" lists every client
    // that has a name, "SILVA%" those that begin with it. A NULL pattern matches no row.
    novo(QStringLiteral("qryClientes"),
         QStringLiteral("SELECT * FROM PESSOA WHERE CLI = 'S' AND RAZAO LIKE :RAZAO /*where*/ ORDER BY RAZAO"),
         QStringLiteral("PESSOA"));
    novo(QStringLiteral("qryCobranca"), QStringLiteral("SELECT * FROM PESSOA_COBRANCA WHERE FKCLIENTE = :FKCLIENTE"),
         QStringLiteral("PESSOA_COBRANCA"), {QStringLiteral("FKCLIENTE")});
    novo(QStringLiteral("qryEntrega"), QStringLiteral("SELECT * FROM PESSOA_ENTREGA WHERE FKCLIENTE = :FKCLIENTE"),
         QStringLiteral("PESSOA_ENTREGA"), {QStringLiteral("FKCLIENTE")});
    novo(QStringLiteral("qryVendedor"),
         QStringLiteral("SELECT * FROM VENDEDORES WHERE EMPRESA = :EMPRESA /*where*/ /*ordem*/"), QStringLiteral("VENDEDORES"));
    // Unlike qryVendedor this one is not limited to a company, so it lists the salespeople of all
    // of them.
    novo(QStringLiteral("qryVdd"), QStringLiteral("SELECT * FROM VENDEDORES ORDER BY NOME"), QStringLiteral("VENDEDORES"));
    novo(QStringLiteral("qryTransp"),
         QStringLiteral("SELECT * FROM TRANSPORTADORA WHERE EMPRESA = :EMPRESA /*where*/ /*ordem*/"),
         QStringLiteral("TRANSPORTADORA"));
    novo(QStringLiteral("qryMotorista"),
         QStringLiteral("SELECT * FROM TRANSPORTADORA_MOTORISTA WHERE FK_TRANSPORTADORA = :FK_TRANSPORTADORA ORDER BY NOME"),
         QStringLiteral("TRANSPORTADORA_MOTORISTA"));
    novo(QStringLiteral("qryEntregador"), QStringLiteral("SELECT * FROM ENTREGADOR /*where*/ /*ordem*/"),
         QStringLiteral("ENTREGADOR"));
    novo(QStringLiteral("qryFichaCliente"),
         QStringLiteral("SELECT PC.*, P.RAZAO FROM PESSOA_CONTA PC LEFT JOIN PESSOA P ON P.CODIGO = PC.FKPESSOA "
                        "/*where*/ /*ordem*/"),
         QStringLiteral("PESSOA_CONTA"));
    novo(QStringLiteral("qryCC"), QStringLiteral("SELECT * FROM PESSOA_CONTA WHERE FKEMPRESA = :ID /*where*/ /*ordem*/"),
         QStringLiteral("PESSOA_CONTA"));

    // --- products -----------------------------------------------------------------------------
    // The joined group description comes first, so it is the GRUPO_SL the screens read.
    novo(QStringLiteral("qryProdutos"),
         QStringLiteral("SELECT G.DESCRICAO GRUPO_SL, PRO.* FROM PRODUTO PRO LEFT JOIN GRUPO G ON G.CODIGO = PRO.GRUPO "
                        "WHERE PRO.EMPRESA = :ID /*where*/ /*ordem*/"),
         QStringLiteral("PRODUTO"));
    // TOTAL_COMPRA and TOTAL_VENDA value the stock at cost and at sale price: 4 units costing 2.50
    // and sold at 4.00 give 10.00 and 16.00. A NULL quantity or price makes the product NULL, not
    // zero. The text ends in a space because the callers append their WHERE or ordering directly
    // to it.
    const QString sqlProd = QStringLiteral(
        "SELECT G.DESCRICAO GRUPO_SL, PRO.*, PRO.QTD_ATUAL * PRO.PR_CUSTO TOTAL_COMPRA, "
        "PRO.QTD_ATUAL * PRO.PR_VENDA TOTAL_VENDA, F.RAZAO VIRTUAL_FORNECEDOR FROM PRODUTO PRO "
        "LEFT JOIN GRUPO G ON G.CODIGO = PRO.GRUPO LEFT JOIN PESSOA F ON F.CODIGO = PRO.ULTFORN ");
    novo(QStringLiteral("qryProd"), sqlProd + QStringLiteral("WHERE PRO.EMPRESA = :ID /*where*/ ORDER BY PRO.DESCRICAO"),
         QStringLiteral("PRODUTO"));
    // No company condition here: without an added filter it lists the products of every company,
    // whereas qryProd is bound to one.
    novo(QStringLiteral("qryPesqProd"), sqlProd + QStringLiteral("/*where*/ ORDER BY PRO.DESCRICAO"), QStringLiteral("PRODUTO"));
    novo(QStringLiteral("qryPesqProduto"),
         QStringLiteral("SELECT CODIGO, CODBARRA, DESCRICAO, PR_VENDA FROM PRODUTO /*where*/ /*ordem*/"));
    novo(QStringLiteral("qryAjustaPreco"), QStringLiteral("SELECT * FROM PRODUTO WHERE CODIGO = :CODIGO"),
         QStringLiteral("PRODUTO"));
    // The condition asks only for key -1, so opening it gives a dataset ready for inserting
    // without loading the table.
    novo(QStringLiteral("qryAcerta"), QStringLiteral("SELECT * FROM ACERTA_ESTOQUE WHERE CODIGO = -1"),
         QStringLiteral("ACERTA_ESTOQUE"));
    // Plain tables that need nothing beyond a select share one pattern. The first entry spells out
    // std::pair, which fixes the element type for the brace pairs after it, so it must stay first
    // in form if entries are reordered. Dataset and table names often differ, as with qryLCP over
    // NFSE_LCP. Groups and label layouts get rules further down.
    for (const auto& [nome, tabela] : {std::pair {"qryGrupo", "GRUPO"}, {"qryUnidade", "UNIDADE"}, {"qryMarca", "MARCA"}, {"qryPrincipio", "PRINCIPIO_ATIVO"}, {"qryTipoTecido", "TIPO_TECIDO"}, {"qrySabores", "SABORES"}, {"qryTabPreco", "TABELA_PRECO"}, {"qryCSOSN", "CSOSN"}, {"qryCFOP", "CFOP"}, {"qryDesoneracao", "MOTIVO_DESONERACAO"}, {"qryLCP", "NFSE_LCP"}, {"qryCidade", "CIDADE"}, {"qryPaises", "PAISES"}, {"qryEtiqueta", "ETIQUETAS"}, {"qryEtq_impressao", "ETIQUETA_IMPRESSAO"}, {"qryVeiculo_tipo", "VEICULO_TIPO"}, {"qryVeiculo_Carroceria", "VEICULO_CARROCERIA"}}) {
        const QString t = QString::fromLatin1(tabela);
        novo(QString::fromLatin1(nome), QStringLiteral("SELECT * FROM %1 /*where*/ /*ordem*/").arg(t), t);
    }
    novo(QStringLiteral("qryBuscaIcms"), QStringLiteral("SELECT * FROM TABELA_ICMS WHERE ORIGEM = :ORIGEM"),
         QStringLiteral("TABELA_ICMS"), {QStringLiteral("ORIGEM")});

    // --- cash and finance -----------------------------------------------------------------------
    novo(QStringLiteral("qryContas"), QStringLiteral("SELECT * FROM CONTAS WHERE DESCRICAO LIKE :DESCRI /*where*/ /*ordem*/"),
         QStringLiteral("CONTAS"));
    novo(QStringLiteral("qryPlano"),
         QStringLiteral("SELECT * FROM PLANO WHERE DESCRICAO LIKE :DESCRI AND FKEMPRESA = :ID /*where*/ /*ordem*/"),
         QStringLiteral("PLANO"));
    // CONTAS is joined twice because a transfer names two accounts: FKCONTA is the row's own and
    // FK_CONTA1 the other side. BETWEEN includes both end dates. Only :ID has a default below, so
    // the opener must set DATA1 and DATA2.
    novo(QStringLiteral("qryCaixa"),
         QStringLiteral("SELECT LC.*, PL.DESCRICAO VIRTUAL_PLANO, CT.DESCRICAO VIRTUAL_CONTA, CT2.DESCRICAO VIRTUAL_CONTA2, "
                        "EMP.FANTASIA VIRTUAL_EMPRESA FROM CAIXA LC LEFT JOIN PLANO PL ON PL.CODIGO = LC.FKPLANO "
                        "LEFT JOIN CONTAS CT ON CT.CODIGO = LC.FKCONTA LEFT JOIN CONTAS CT2 ON CT2.CODIGO = LC.FK_CONTA1 "
                        "LEFT JOIN EMPRESA EMP ON EMP.CODIGO = LC.EMPRESA "
                        "WHERE LC.EMPRESA = :ID AND LC.EMISSAO BETWEEN :DATA1 AND :DATA2 /*where*/ /*ordem*/"),
         QStringLiteral("CAIXA"));
    // Used to insert the mirror row of a transfer. It writes to CAIXA but carries none of
    // qryCaixa's rules, so whoever inserts through it must fill the key and the other columns, and
    // no second mirror can be triggered.
    novo(QStringLiteral("qryTransf"), QStringLiteral("SELECT * FROM CAIXA WHERE CODIGO < -1"), QStringLiteral("CAIXA"));
    novo(QStringLiteral("qryCR"),
         QStringLiteral("SELECT CR.*, CLI.RAZAO, VEN.NOME VENDEDOR FROM CRECEBER CR "
                        "LEFT JOIN PESSOA CLI ON CLI.CODIGO = CR.FKCLIENTE LEFT JOIN VENDEDORES VEN ON VEN.CODIGO = CR.ID_VENDEDOR "
                        "WHERE CR.FKEMPRESA = :ID /*where*/ /*ordem*/"),
         QStringLiteral("CRECEBER"));
    // ORDER BY 1 sorts by the first column of the table, so the column order of CRRECEBIMENTO
    // decides the sequence.
    novo(QStringLiteral("qryCRRecebimento"),
         QStringLiteral("SELECT CR.* FROM CRRECEBIMENTO CR WHERE CR.FKRECEBER = :CODIGO ORDER BY 1"),
         QStringLiteral("CRRECEBIMENTO"));
    // An aggregate without GROUP BY returns one row even when the receivable has no instalments.
    // The sums are then NULL, so a reader must not take the presence of a row as proof of
    // instalments.
    novo(QStringLiteral("qrySomaRec"),
         QStringLiteral("SELECT SUM(JUROS) JUROS, SUM(DESCONTO) DESCONTO, SUM(VALOR_PARCELA) VALOR_PARCELA, "
                        "SUM(VALOR_RECEBIDO) VALOR_RECEBIDO FROM CRRECEBIMENTO WHERE FKRECEBER = :CODIGO"));
    // DOC is a LIKE pattern and both dates are needed. The rules below supply only the company, so
    // an opener that leaves out the others gets no rows.
    novo(QStringLiteral("qryCP"),
         QStringLiteral("SELECT CP.*, FORN.RAZAO FROM CPAGAR CP LEFT JOIN PESSOA FORN ON FORN.CODIGO = CP.FKFORNECE "
                        "WHERE CP.DOC LIKE :DOC AND CP.DATA BETWEEN :DATA1 AND :DATA2 AND CP.FKEMPRESA = :ID "
                        "/*where*/ /*ordem*/"),
         QStringLiteral("CPAGAR"));
    novo(QStringLiteral("qryCPPagamento"),
         QStringLiteral("SELECT CP.* FROM CPPAGAMENTO CP WHERE CP.FKPAGAR = :CODIGO ORDER BY 1"),
         QStringLiteral("CPPAGAMENTO"));
    novo(QStringLiteral("qrySomaPaga"),
         QStringLiteral("SELECT SUM(JUROS) JUROS, SUM(DESCONTO) DESCONTO, SUM(VALOR_PARCELA) VALOR_PARCELA, "
                        "SUM(VALOR_RECEBIDO) VALOR_RECEBIDO FROM CPPAGAMENTO WHERE FKPAGAR = :CODIGO"));
    novo(QStringLiteral("qryFPG"),
         QStringLiteral("SELECT * FROM FORMA_PAGAMENTO WHERE DESCRICAO LIKE :DESCRI /*where*/ /*ordem*/"),
         QStringLiteral("FORMA_PAGAMENTO"));
    // Sums today's sales payments by method for one cash account, user and company. Two payments
    // of 30 and 20 with the same method come out as one row of 50. The left join keeps payments
    // whose method is no longer registered, under a NULL code and description, so the totals still
    // add up to what was taken.
    novo(QStringLiteral("qryResumoCaixa"),
         QStringLiteral("SELECT FP.CODIGO, FP.DESCRICAO, SUM(VF.VALOR) TOTAL FROM VENDAS_FPG VF "
                        "JOIN VENDAS_MASTER VM ON VM.CODIGO = VF.VENDAS_MASTER "
                        "LEFT JOIN FORMA_PAGAMENTO FP ON FP.CODIGO = VF.ID_FORMA "
                        "WHERE VM.DATA_EMISSAO = CURRENT_DATE AND VM.FK_CAIXA = :CAIXA AND VM.FK_USUARIO = :USUARIO "
                        "AND VM.FKEMPRESA = :EMPRESA GROUP BY FP.CODIGO, FP.DESCRICAO ORDER BY FP.DESCRICAO"));

    // --- sales and orders -----------------------------------------------------------------------
    novo(QStringLiteral("qryPV"),
         QStringLiteral("SELECT VM.*, CLI.RAZAO, VEN.NOME VENDEDOR, CX.DESCRICAO VIRTUAL_CAIXA FROM VENDAS_MASTER VM "
                        "LEFT JOIN PESSOA CLI ON CLI.CODIGO = VM.ID_CLIENTE LEFT JOIN VENDEDORES VEN ON VEN.CODIGO = VM.FK_VENDEDOR "
                        "LEFT JOIN CONTAS CX ON CX.CODIGO = VM.FK_CAIXA /*where*/ /*ordem*/"),
         QStringLiteral("VENDAS_MASTER"));
    novo(QStringLiteral("qryPV_Itens"),
         QStringLiteral("SELECT VD.*, PRO.DESCRICAO VIRTUAL_PRODUTO, PRO.UNIDADE VIRTUAL_UNIDADE FROM VENDAS_DETALHE VD "
                        "LEFT JOIN PRODUTO PRO ON PRO.CODIGO = VD.ID_PRODUTO WHERE VD.FKVENDA = :CODIGO ORDER BY VD.ITEM"),
         QStringLiteral("VENDAS_DETALHE"));
    novo(QStringLiteral("qryOrcamento"),
         QStringLiteral("SELECT ORC.*, VEN.NOME VENDEDOR, TRP.NOME TRANSPORTADORA FROM ORCAMENTO ORC "
                        "LEFT JOIN VENDEDORES VEN ON VEN.CODIGO = ORC.FKVENDEDOR LEFT JOIN TRANSPORTADORA TRP ON TRP.CODIGO = ORC.FK_TRANSP "
                        "WHERE ORC.FKEMPRESA = :ID /*where*/ /*ordem*/"),
         QStringLiteral("ORCAMENTO"));
    // VIRTUAL_PRECO is the product's present sale price, not the price stored on the quotation
    // item, so the two can differ on an old quotation. The left joins keep items whose product or
    // grid row no longer exists.
    novo(QStringLiteral("qryItensO"),
         QStringLiteral("SELECT OI.*, PRO.DESCRICAO VIRTUAL_PRODUTO, PRO.PR_VENDA VIRTUAL_PRECO, PRO.UNIDADE VIRTUAL_UNIDADE, "
                        "PRO.LOCALIZACAO VIRTUAL_LOCAL, PRO.REFERENCIA VIRTUAL_REFERENCIA, GR.DESCRICAO GRADE "
                        "FROM ORCAMENTO_ITEM OI LEFT JOIN PRODUTO PRO ON PRO.CODIGO = OI.FK_PRODUTO "
                        "LEFT JOIN PRODUTO_GRADE GR ON GR.CODIGO = OI.FK_GRADE WHERE OI.FK_ORCAMENTO = :CODIGO ORDER BY OI.ITEM"),
         QStringLiteral("ORCAMENTO_ITEM"));
    novo(QStringLiteral("qryPedidoM"), QStringLiteral("SELECT * FROM PEDIDO_MASTER WHERE TIPO = :TIPO /*where*/ /*ordem*/"),
         QStringLiteral("PEDIDO_MASTER"));
    novo(QStringLiteral("qryPedidoD"), QStringLiteral("SELECT * FROM PEDIDO_DETALHE WHERE FKPEDIDO = :CODIGO"),
         QStringLiteral("PEDIDO_DETALHE"));
    novo(QStringLiteral("qryPedidoSelfService"),
         QStringLiteral("SELECT PS.*, PRO.DESCRICAO VIRTUAL_PRODUTO FROM PEDIDO_SELFSEVICE PS "
                        "LEFT JOIN PRODUTO PRO ON PRO.CODIGO = PS.FK_PRODUTO WHERE PS.FK_EMPRESA = :EMPRESA /*where*/ /*ordem*/"),
         QStringLiteral("PEDIDO_SELFSEVICE"));
    novo(QStringLiteral("qryMesas"), QStringLiteral("SELECT * FROM MESAS /*where*/ /*ordem*/"), QStringLiteral("MESAS"));

    // --- purchases ----------------------------------------------------------------------------
    novo(QStringLiteral("qryCompra"),
         QStringLiteral("SELECT CO.*, FORN.RAZAO FROM COMPRA CO LEFT JOIN PESSOA FORN ON FORN.CODIGO = CO.FORNECEDOR "
                        "WHERE CO.EMPRESA = :ID /*where*/ /*ordem*/"),
         QStringLiteral("COMPRA"), {QStringLiteral("ID")});
    novo(QStringLiteral("qryPedidoCompra"),
         QStringLiteral("SELECT PC.*, FORN.RAZAO FROM PEDIDO_COMPRA_MASTER PC LEFT JOIN PESSOA FORN ON FORN.CODIGO = PC.FK_FORNECEDOR "
                        "WHERE PC.EMPRESA = :ID /*where*/ /*ordem*/"),
         QStringLiteral("PEDIDO_COMPRA_MASTER"));

    // --- NFC-e --------------------------------------------------------------------------------
    novo(QStringLiteral("qryNFCE_M"), QStringLiteral("SELECT * FROM NFCE_MASTER WHERE FK_VENDA = :ID"),
         QStringLiteral("NFCE_MASTER"));
    novo(QStringLiteral("QRYNFCE_D"),
         QStringLiteral("SELECT ND.*, PRO.DESCRICAO VIRTUAL_PRODUTO FROM NFCE_DETALHE ND "
                        "LEFT JOIN PRODUTO PRO ON PRO.CODIGO = ND.ID_PRODUTO WHERE ND.FKVENDA = :NFE ORDER BY ND.ITEM"),
         QStringLiteral("NFCE_DETALHE"));
    // The strict comparison leaves out notes issued today and lists only those of earlier days
    // still in situation O.
    novo(QStringLiteral("qryNFCe_OFF"),
         QStringLiteral("SELECT CODIGO, NUMERO FROM NFCE_MASTER WHERE SITUACAO = 'O' AND DATA_EMISSAO < CURRENT_DATE "
                        "/*where*/ ORDER BY NUMERO"));

    // --- labels -------------------------------------------------------------------------------
    novo(QStringLiteral("qryEtq_Campos"),
         QStringLiteral("SELECT * FROM ETIQUETA_CAMPOS WHERE FK_ETIQUETAS = :FK_ETIQUETAS ORDER BY CODIGO"),
         QStringLiteral("ETIQUETA_CAMPOS"));

    // --- transport ----------------------------------------------------------------------------
    novo(QStringLiteral("qryVeiculos_cavalo"), QStringLiteral("SELECT * FROM VEICULOS_CAVALO /*where*/ /*ordem*/"),
         QStringLiteral("VEICULOS_CAVALO"), {QStringLiteral("PLACA")});
    // The plate is compared with LIKE: a full plate gives the trailers of one tractor unit, a "%"
    // pattern those of all that have one.
    novo(QStringLiteral("qryVeiculos_Reboque"),
         QStringLiteral("SELECT * FROM VEICULOS_REBOQUE WHERE PLACA_CAVALO LIKE :PLACA /*where*/ /*ordem*/"),
         QStringLiteral("VEICULOS_REBOQUE"));

    // --- SPED staging -------------------------------------------------------------------------
    novo(QStringLiteral("qrySped"),
         QStringLiteral("SELECT * FROM SPED WHERE FK_EMPRESA = :EMPRESA AND DATA_INI >= :DATA1 AND DATA_FIM <= :DATA2 "
                        "/*where*/ /*ordem*/"),
         QStringLiteral("SPED"));
    // The staging tables form a tree: these hang on a SPED row through FK_SPED, while H010 hangs
    // on an H005 row and C170 and C190 on a C100 row. No detalhe link is installed for them below,
    // so the parent's key has to be set before each opening.
    novo(QStringLiteral("qrySped_Produto"), QStringLiteral("SELECT * FROM SPED_PRODUTOS WHERE FK_SPED = :FK_SPED ORDER BY CODIGO"),
         QStringLiteral("SPED_PRODUTOS"));
    novo(QStringLiteral("qrySped_Participante"),
         QStringLiteral("SELECT * FROM SPED_PARTICIPANTES WHERE FK_SPED = :FK_SPED ORDER BY CODIGO"),
         QStringLiteral("SPED_PARTICIPANTES"));
    novo(QStringLiteral("qrySped_Unidade"), QStringLiteral("SELECT * FROM SPED_UNIDADE WHERE FK_SPED = :FK_SPED ORDER BY CODIGO"),
         QStringLiteral("SPED_UNIDADE"));
    novo(QStringLiteral("qrySped_H005"), QStringLiteral("SELECT * FROM SPED_H005 WHERE FK_SPED = :FK_SPED ORDER BY CODIGO"),
         QStringLiteral("SPED_H005"));
    novo(QStringLiteral("qrySped_H010"), QStringLiteral("SELECT * FROM SPED_H010 WHERE FK_H005 = :FK_H005 ORDER BY CODIGO"),
         QStringLiteral("SPED_H010"));
    novo(QStringLiteral("qrySped_C100"),
         QStringLiteral("SELECT * FROM SPED_C100 WHERE FK_SPED = :FK_SPED ORDER BY IND_OPER, NUM_DOC"),
         QStringLiteral("SPED_C100"));
    novo(QStringLiteral("qrySped_C170"), QStringLiteral("SELECT * FROM SPED_C170 WHERE FK_C100 = :FK_C100 ORDER BY CODIGO"),
         QStringLiteral("SPED_C170"));
    novo(QStringLiteral("qrySped_C190"),
         QStringLiteral("SELECT * FROM SPED_C190 WHERE FK_C100 = :FK_C100 ORDER BY CST_ICMS, CFOP, ALIQ_ICMS"),
         QStringLiteral("SPED_C190"));

    // --- message queue and scratch ------------------------------------------------------------
    novo(QStringLiteral("qryMensagemZap"), QStringLiteral("SELECT * FROM MENSAGEM_ZAP WHERE CODIGO = -1"),
         QStringLiteral("MENSAGEM_ZAP"));
    // General-purpose datasets registered by name only, with no query or table of their own; a
    // user gives them their SQL before opening.
    for (const char* nome : {"qryNumerador", "qryExecute", "qryConsulta", "qryUpdate", "qryRegistro", "qryNumeroBoleto",
                             "qryAtualiza"})
        novo(QString::fromLatin1(nome), QString());

    // ========================= rules ===========================================================

    // Company parameters the opener did not set take the current company.
    for (const auto& [nome, par] : {std::pair {"qryConfig", "ID"}, {"qrySped_Config", "EMPRESA"}, {"qryProdImpPadrao", "EMPRESA"}, {"qryPessoas", "ID"}, {"qryVendedor", "EMPRESA"}, {"qryTransp", "EMPRESA"}, {"qryCC", "ID"}, {"qryProdutos", "ID"}, {"qryProd", "ID"}, {"qryPlano", "ID"}, {"qryCaixa", "ID"}, {"qryCR", "ID"}, {"qryCP", "ID"}, {"qryOrcamento", "ID"}, {"qryPedidoSelfService", "EMPRESA"}, {"qryCompra", "ID"}, {"qryPedidoCompra", "ID"}, {"qrySped", "EMPRESA"}})
        empresaPorPadrao(*this, q(QString::fromLatin1(nome)), QString::fromLatin1(par));

    // People.
    {
        Dataset& p = q(QStringLiteral("qryPessoas"));
        // Chained before the defaults, so the key is already in the row when they run.
        chaveAoCriar(*this, p, QStringLiteral("PESSOA"));
        encadear(p.aoNovoRegistro, [this](Dataset& ds) {
            ds.definir(QStringLiteral("ATIVO"), QStringLiteral("S"));
            ds.definir(QStringLiteral("CLI"), QStringLiteral("S"));
            ds.definir(QStringLiteral("EMPRESA"), empresaAtual(*this));
            // These flags are written as an explicit N so that conditions such as FORN = 'S' and
            // its negation both work; a NULL would satisfy neither.
            for (const char* c : {"FORN", "FAB", "FUN", "ADM", "CCF", "SPC", "TRAN", "FATURA", "CHEQUE"})
                ds.definir(QString::fromLatin1(c), QStringLiteral("N"));
            ds.definir(QStringLiteral("IE"), QString());
            ds.definir(QStringLiteral("LIMITE"), Currency());
            ds.definir(QStringLiteral("SALARIO"), Currency());
            ds.definir(QStringLiteral("ISENTO"), QStringLiteral("2"));
            // A new person starts in the company's own state and city, and the user changes them
            // when they differ. The three values come from the same company row, so they agree
            // with each other.
            ds.definir(QStringLiteral("UF"), campoEmpresa(*this, QStringLiteral("UF")));
            ds.definir(QStringLiteral("CODMUN"), campoEmpresa(*this, QStringLiteral("ID_CIDADE")));
            ds.definir(QStringLiteral("MUNICIPIO"), campoEmpresa(*this, QStringLiteral("CIDADE")));
            ds.definir(QStringLiteral("DT_CADASTRO"), QDate::currentDate());
        });
        // A second guard besides the key drawn at creation: it acts only if CODIGO is empty when
        // an inserted row is posted.
        chaveAoGravar(*this, p, QStringLiteral("PESSOA"));
        // Must stay after the key rule, since it copies CODIGO. A person posted with code 57 and
        // no reference gets reference 57, while a typed reference is kept.
        encadear(p.antesDeGravar, [](Dataset& ds) {
            if (ds.nulo(QStringLiteral("REFERENCIA")))
                ds.definir(QStringLiteral("REFERENCIA"), ds.valor(QStringLiteral("CODIGO")));
        });
    }

    // Products: the look-up lists of the product screens follow the product list.
    q(QStringLiteral("qryProdutos")).antesDeAbrir = [this, antes = q(QStringLiteral("qryProdutos")).antesDeAbrir](Dataset& ds) {
        // The event is assigned here rather than chained, so the earlier handler has to be called
        // explicitly. It is the one that fills :ID with the current company; without it the list
        // would open with no company.
        if (antes)
            antes(ds);
        // Reopened on each opening of the product list, so groups, units and suppliers added
        // meanwhile show up in the look-ups.
        for (const char* n : {"qryGrupo", "qryUnidade", "qryFornecedor"})
            qry(QString::fromLatin1(n)).reabrir();
    };
    chaveAoGravar(*this, q(QStringLiteral("qryGrupo")), QStringLiteral("GRUPO"));
    // Opening the quotation items also reloads the product list, so the products offered match the
    // current company and their latest prices.
    encadear(q(QStringLiteral("qryItensO")).antesDeAbrir, [this](Dataset&) {
        Dataset& prod = qry(QStringLiteral("qryProd"));
        prod.fechar();
        // Set explicitly instead of relying on the default rule, because that rule respects a
        // valid value left from an earlier opening and the company may have changed since.
        prod.setParametro(QStringLiteral("ID"), empresaAtual(*this));
        prod.abrir();
    });

    // Cash book: key, registration date, totals and the mirror row of a transfer.
    {
        Dataset& cx = q(QStringLiteral("qryCaixa"));
        encadear(cx.aoNovoRegistro, [](Dataset& ds) { ds.definir(QStringLiteral("DT_CADASTRO"), QDate::currentDate()); });
        chaveAoGravar(*this, cx, QStringLiteral("CAIXA"));
        // Registered before the mirror handler, so after a post the totals are refreshed first and
        // the cursor is back on the posted row when the mirror is built from it. The mirror goes
        // in through another dataset and enters these totals only when qryCaixa is reopened.
        totais(cx, {{QStringLiteral("TENTRADA"), QStringLiteral("ENTRADA")}, {QStringLiteral("TSAIDA"), QStringLiteral("SAIDA")}});
        cx.adicionarCalculado(QStringLiteral("TSALDO"));
        // Only a new transfer row gets its mirror: editing a transfer later must not add another.
        // The dataset writes the row and runs the after-post event in one transaction, so the
        // row and its mirror are committed together or not at all.
        auto inserindo = std::make_shared<bool>(false);
        // The state has to be noted before the post, because afterwards the row is no longer in
        // insertion and a new row could not be told from an edited one. Each post overwrites the
        // flag, so a failed post leaves nothing that could mislead the next. The shared pointer
        // lets both handlers see the same flag even if the event functions are copied.
        encadear(cx.antesDeGravar, [inserindo](Dataset& ds) { *inserindo = ds.estado() == Dataset::Estado::Inserindo; });
        encadear(cx.depoisDeGravar, [this, inserindo](Dataset& ds) {
            const bool novoRegistro = *inserindo;
            *inserindo = false;
            // Only a row marked with TRANSFERENCIA = 1 has a second side; an ordinary entry or a
            // NULL mark ends here.
            if (!novoRegistro || ds.nulo(QStringLiteral("TRANSFERENCIA")) || ds.inteiro(QStringLiteral("TRANSFERENCIA")) != 1)
                return;
            Dataset& tr = qry(QStringLiteral("qryTransf"));
            tr.reabrir();
            // Kept outside the try block: if the insertion itself fails there is no pending row to
            // cancel.
            tr.inserir();
            try {
                // qryTransf has no key rule, so the number is drawn here, from the same CAIXA
                // sequence as ordinary rows so that the two cannot collide.
                tr.definir(QStringLiteral("CODIGO"), Numerador(QStringLiteral("CAIXA")));
                tr.definir(QStringLiteral("EMISSAO"), QDate::currentDate());
                // Ties the mirror to its source: the mirror of cash entry 120 carries the document
                // TRF.120.
                tr.definir(QStringLiteral("DOC"), QString(QStringLiteral("TRF.") + ds.texto(QStringLiteral("CODIGO"))));
                tr.definir(QStringLiteral("EMPRESA"), ds.valor(QStringLiteral("EMPRESA")));
                // The accounts change places. A transfer entered in account 1 with FK_CONTA1 = 2
                // produces a mirror in account 2 whose FK_PAI is 1.
                tr.definir(QStringLiteral("FKCONTA"), ds.valor(QStringLiteral("FK_CONTA1")));
                tr.definir(QStringLiteral("FK_PAI"), ds.valor(QStringLiteral("FKCONTA")));
                tr.definir(QStringLiteral("FKVENDA"), ds.valor(QStringLiteral("FKVENDA")));
                tr.definir(QStringLiteral("HISTORICO"),
                           QString(QStringLiteral("TRANSFERENCIA P/ CAIXA Nº") + ds.texto(QStringLiteral("FKCONTA"))));
                // The amounts change sides too: money that leaves one account enters the other. A
                // source row with SAIDA 100 and ENTRADA 0 gives a mirror with ENTRADA 100 and
                // SAIDA 0, so the two rows together neither add nor remove money.
                const Currency entrada = ds.dinheiro(QStringLiteral("SAIDA"));
                const Currency saida = ds.dinheiro(QStringLiteral("ENTRADA"));
                tr.definir(QStringLiteral("ENTRADA"), entrada);
                tr.definir(QStringLiteral("SAIDA"), saida);
                tr.definir(QStringLiteral("SALDO"), Currency());
                // The ledger plan depends on the mirror's own side: ID_PLANO_TRANSFERENCIA_D for
                // money going out, ID_PLANO_TRANSFERENCIA_C for money coming in. In the example
                // above the mirror has an entry of 100, so it takes the C plan. If both amounts
                // were positive the second test would win, and with both at zero the plan stays 0.
                QVariant plano = 0;
                if (saida > Currency())
                    plano = campoEmpresa(*this, QStringLiteral("ID_PLANO_TRANSFERENCIA_D"));
                if (entrada > Currency())
                    plano = campoEmpresa(*this, QStringLiteral("ID_PLANO_TRANSFERENCIA_C"));
                tr.definir(QStringLiteral("FKPLANO"), plano);
                tr.definir(QStringLiteral("BLOQUEADO"), QStringLiteral("S"));
                tr.definir(QStringLiteral("TRANSFERENCIA"), 1);
                tr.gravar();
            } catch (...) {
                // Drops the half-filled mirror so that qryTransf does not stay in insertion, then
                // passes the error on. Swallowing it would let the source row be committed without
                // its counterpart.
                tr.cancelar();
                throw;
            }
        });
    }
    chaveAoGravar(*this, q(QStringLiteral("qryCC")), QStringLiteral("PESSOA_CONTA"));

    // Receivables and payables: the detail follows the master; the list keeps its totals.
    {
        Dataset& cr = q(QStringLiteral("qryCR"));
        Dataset& crr = q(QStringLiteral("qryCRRecebimento"));
        // Installed before the reopening handler below, which needs the receivable's key to be
        // passed when the instalments open.
        detalhe(crr, cr, QStringLiteral("CODIGO"), C);
        // Opening the list loads the instalments of the row it then stands on. This is chained
        // before the totals, which move the cursor but return it to the same row.
        encadear(cr.depoisDeAbrir, [&crr](Dataset&) { crr.reabrir(); });
        // TSALDO adds up the outstanding amounts stored in VL_RESTANTE; it is not worked out from
        // the other four totals.
        totais(cr, {{QStringLiteral("TTOTAL"), QStringLiteral("VALOR")}, {QStringLiteral("TJUROS"), QStringLiteral("JUROS")}, {QStringLiteral("TDESCONTO"), QStringLiteral("DESCONTO")}, {QStringLiteral("TRECEBIDO"), QStringLiteral("VRECEBIDO")}, {QStringLiteral("TSALDO"), QStringLiteral("VL_RESTANTE")}});
        Dataset& cp = q(QStringLiteral("qryCP"));
        Dataset& cpp = q(QStringLiteral("qryCPPagamento"));
        detalhe(cpp, cp, QStringLiteral("CODIGO"), C);
        // Same arrangement as the receivables: the payments are loaded for the row the list stands
        // on after opening.
        encadear(cp.depoisDeAbrir, [&cpp](Dataset&) { cpp.reabrir(); });
    }

    // Accounts and tables: status captions.
    {
        Dataset& ct = q(QStringLiteral("qryContas"));
        ct.adicionarCalculado(QStringLiteral("VIRTUAL_SITUACAO"));
        // aoCalcular is assigned, not chained, so this replaces any earlier calculation and a
        // further calculated field of qryContas must be filled inside this same lambda.
        ct.aoCalcular = [](Dataset& ds) {
            ds.definir(QStringLiteral("VIRTUAL_SITUACAO"), situacaoAbertoFechado(ds.texto(QStringLiteral("SITUACAO"))));
        };
        Dataset& orc = q(QStringLiteral("qryOrcamento"));
        orc.adicionarCalculado(QStringLiteral("VIRTUAL_SITUACAO"));
        orc.aoCalcular = [](Dataset& ds) {
            const QString s = ds.texto(QStringLiteral("SITUACAO"));
            // Quotations know one status more than accounts: C is handled here and the rest goes
            // to the shared function, so accounts never show CANCELADO.
            ds.definir(QStringLiteral("VIRTUAL_SITUACAO"),
                       s == QLatin1String("C") ? QStringLiteral("CANCELADO") : situacaoAbertoFechado(s));
        };
        Dataset& m = q(QStringLiteral("qryMesas"));
        m.adicionarCalculado(QStringLiteral("VIRTUAL_SITUACAO"));
        m.adicionarCalculado(QStringLiteral("VIRTUAL_MESA"));
        m.aoCalcular = [](Dataset& ds) {
            const QString s = ds.texto(QStringLiteral("SITUACAO"));
            // Tables use letters of their own, L for free and O for occupied; any other value
            // leaves the caption empty.
            ds.definir(QStringLiteral("VIRTUAL_SITUACAO"), s == QLatin1String("L") ? QStringLiteral("LIVRE") : s == QLatin1String("O") ? QStringLiteral("OCUPADA")
                                                                                                                                       : QString());
            // The number is padded with zeros to three digits, so table 7 reads MESA 007 and the
            // captions sort in numeric order up to 999. A longer number is not cut: 1234 reads
            // MESA 1234.
            ds.definir(QStringLiteral("VIRTUAL_MESA"),
                       QString(QStringLiteral("MESA ") + QStringLiteral("%1").arg(ds.inteiro(QStringLiteral("CODIGO")), 3, 10, QChar(u'0'))));
        };
    }

    // Payment methods: instalments and interval never stored empty; an empty card term takes the
    // interval, a typed one is kept (it is the days until the card money arrives).
    encadear(q(QStringLiteral("qryFPG")).antesDeGravar, [](Dataset& ds) {
        // Has to come before the DIAS rule, which copies INTERVALO and would otherwise copy a
        // NULL.
        if (ds.nulo(QStringLiteral("INTERVALO")))
            ds.definir(QStringLiteral("INTERVALO"), 0);
        if (ds.nulo(QStringLiteral("PARCELAS")))
            ds.definir(QStringLiteral("PARCELAS"), 1);
        // With an interval of 30 and no term, DIAS becomes 30; with both empty it becomes 0; a
        // typed 2 stays 2. Only NULL counts as empty, so a typed 0 is kept as well.
        if (ds.nulo(QStringLiteral("DIAS")))
            ds.definir(QStringLiteral("DIAS"), ds.valor(QStringLiteral("INTERVALO")));
    });

    // Company: defaults, state of the chosen city.
    {
        Dataset& e = q(QStringLiteral("qryEmpresa"));
        encadear(e.aoNovoRegistro, [](Dataset& ds) { aplicarPadroesEmpresa(ds, NovaEmpresa::Compartilhada); });
        // ID_UF is never taken from the user: each post derives it from the joined city column. It
        // is right only because the city-change handler below keeps VIRTUAL_ID_UF in step during
        // the edit.
        encadear(e.antesDeGravar, [](Dataset& ds) {
            ds.definir(QStringLiteral("ID_UF"), ds.valor(QStringLiteral("VIRTUAL_ID_UF")));
        });
        // A city code the city table does not know would leave the company without a state
        // (ID_UF written as NULL): refused with a message instead.
        e.aoValidarCampo(QStringLiteral("ID_CIDADE"), [this](Dataset&, const QVariant& v) {
            // No city, as NULL or 0, is accepted, so a company can be saved before its city is
            // chosen.
            if (v.isNull() || v.toLongLong() == 0)
                return;
            // The query selects a constant because only the existence of the row matters: no row
            // yields an invalid value, and the exception then refuses the new code.
            if (!Conexao.valor(QStringLiteral("SELECT 1 FROM CIDADE WHERE CODIGO = ?"), {v}).isValid())
                throw Erro(QStringLiteral("Cidade de código %1 não encontrada no cadastro de cidades.").arg(v.toString()));
        });
        // The joined city columns follow the new city at once, so UF and ID_UF never keep the
        // state of the city the row had when it was read.
        e.aoAlterarCampo(QStringLiteral("ID_CIDADE"), [this](Dataset& ds) {
            // The handler writes to other fields, which is possible only while the row is being
            // edited or inserted.
            if (!ds.editando())
                return;
            // Both columns come from one query, so the state's code and its abbreviation belong to
            // the same city.
            QSqlQuery c = Conexao.executar(QStringLiteral("SELECT CODUF, UF FROM CIDADE WHERE CODIGO = ?"),
                                           {ds.valor(QStringLiteral("ID_CIDADE"))});
            const bool achou = c.next();
            // When the city was cleared, the joined columns are emptied as well. Keeping the old
            // values would make the next post store the former city's state in ID_UF.
            ds.definir(QStringLiteral("VIRTUAL_ID_UF"), achou ? c.value(0) : QVariant());
            ds.definir(QStringLiteral("VIRTUAL_UF"), achou ? c.value(1) : QVariant());
            // UF is a stored column of the company, unlike the two joined ones. Moving the company
            // from a city in SP to one in RJ changes UF to RJ here at once, and ID_UF follows at
            // the post.
            ds.definir(QStringLiteral("UF"), ds.valor(QStringLiteral("VIRTUAL_UF")));
        });
    }

    // Company settings.
    {
        Dataset& cfg = q(QStringLiteral("qryConfig"));
        defaultsConfig = [this](Dataset& ds) { TControllerConfiguracao::SetDefaultValues(*this, ds); };
        // The member is read when a row is created, not copied when the rule is installed, so
        // replacing defaultsConfig later takes effect and clearing it turns the defaults off.
        encadear(cfg.aoNovoRegistro, [this](Dataset& ds) {
            if (defaultsConfig)
                defaultsConfig(ds);
        });
        // EMAILSENHA is stored enciphered. Whatever the field holds when it was changed in this
        // edit is plain text and is enciphered; a value left as it was read is already
        // enciphered and is kept, so code that posts the row without touching the password
        // never enciphers it twice.
        auto lida = std::make_shared<QVariant>();
        // Remembers the enciphered value as it was before any change; the post compares against it
        // to see whether the password was touched.
        encadear(cfg.antesDeEditar, [lida](Dataset& ds) { *lida = ds.valor(QStringLiteral("EMAILSENHA")); });
        // A new row has no earlier password, so the value remembered from a previously edited row
        // is forgotten.
        encadear(cfg.aoNovoRegistro, [lida](Dataset&) { *lida = QVariant(); });
        encadear(cfg.antesDeGravar, [lida](Dataset& ds) {
            const QVariant atual = ds.valor(QStringLiteral("EMAILSENHA"));
            // Unchanged needs three things: the row is an edit rather than an insertion, and the
            // value agrees in being NULL and in its text. NULL is compared separately because
            // toString() gives the same empty text for NULL and for an empty password.
            const bool inalterada = ds.estado() == Dataset::Estado::Editando && atual.isNull() == lida->isNull()
                && atual.toString() == lida->toString();
            // Example: the row is read with stored value X. Posting it with X still there writes X
            // again, while typing a new password P stores cifrar(P).
            if (!inalterada)
                ds.definir(QStringLiteral("EMAILSENHA"), segredo::cifrar(atual.toString()));
        });
        // After the post the field holds the enciphered form, so that becomes the value to compare
        // with. Otherwise a further post could take it for newly typed text.
        encadear(cfg.depoisDeGravar, [lida](Dataset& ds) { *lida = ds.valor(QStringLiteral("EMAILSENHA")); });
        cfg.aoValidarCampo(QStringLiteral("CODIGO_ATIVACAO"), [](Dataset&, const QVariant& v) {
            // Spaces at the ends do not count: seven characters with a blank on each side are
            // refused, exactly eight pass. An empty code has length 0 and is refused too.
            if (v.toString().trimmed().size() < 8)
                throw Erro(kMsgAtivacao);
        });
    }

    // Settings row: the web-application credentials go to the session when it is edited.
    encadear(q(QStringLiteral("qryParametro")).antesDeEditar, [this](Dataset& ds) {
        ServidorAPP = ds.texto(QStringLiteral("SERVIDOR_APP"));
        // The three values are usable only together. If one cannot be deciphered all are cleared,
        // so the session never holds a mix of new and old credentials, and the error is not passed
        // on, so the settings row can still be opened for editing. The server address is stored as
        // plain text and is kept either way.
        try {
            SenhaAPP = segredo::decifrar(ds.texto(QStringLiteral("SENHA_APP")));
            UsuarioAPP = segredo::decifrar(ds.texto(QStringLiteral("USUARIO_APP")));
            DatabaseAPP = segredo::decifrar(ds.texto(QStringLiteral("DATABASE_APP")));
        } catch (...) {
            SenhaAPP.clear();
            UsuarioAPP.clear();
            DatabaseAPP.clear();
        }
    });

    // Carriers and drivers.
    {
        Dataset& tp = q(QStringLiteral("qryTransp"));
        Dataset& mot = q(QStringLiteral("qryMotorista"));
        // The carrier gets its number only at the post, which is why the driver rules below post a
        // pending carrier first.
        chaveAoGravar(*this, tp, QStringLiteral("TRANSPORTADORA"));
        detalhe(mot, tp, QStringLiteral("FK_TRANSPORTADORA"), C);
        // A driver needs the carrier's key. Posting the carrier before the driver row is created
        // draws that key and makes sure the parent row exists. If the post fails, its exception
        // stops the insertion of the driver.
        encadear(mot.antesDeInserir, [&tp](Dataset&) {
            if (tp.editando())
                tp.gravar();
        });
        // Runs after the carrier was posted by the handler above, so CODIGO is filled by now. With
        // no current carrier the link is left NULL.
        encadear(mot.aoNovoRegistro, [&tp](Dataset& ds) {
            ds.definir(QStringLiteral("FK_TRANSPORTADORA"), posicionado(tp) ? tp.valor(QStringLiteral("CODIGO")) : QVariant());
        });
        chaveAoGravar(*this, mot, QStringLiteral("TRANSPORTADORA_MOTORISTA"));
    }

    // NFC-e.
    chaveAoGravar(*this, q(QStringLiteral("qryNFCE_M")), QStringLiteral("NFCE_MASTER"));
    // The dataset name is written in capitals here exactly as at its registration; keep the two
    // spellings the same.
    chaveAoGravar(*this, q(QStringLiteral("QRYNFCE_D")), QStringLiteral("NFCE_DETALHE"));

    // Label layouts and their fields (at most five per layout).
    {
        Dataset& etq = q(QStringLiteral("qryEtiqueta"));
        Dataset& campos = q(QStringLiteral("qryEtq_Campos"));
        // The layout has its key from creation on, so its fields can refer to it.
        chaveAoCriar(*this, etq, QStringLiteral("ETIQUETAS"));
        detalhe(campos, etq, QStringLiteral("FK_ETIQUETAS"), C);
        // A pending layout is posted first so that its fields have a stored parent. This happens
        // before the limit is checked, so the layout is saved even when the new field is then
        // refused.
        encadear(campos.antesDeInserir, [&etq](Dataset& ds) {
            if (etq.editando())
                etq.gravar();
            // The count is of the fields already loaded for this layout: with four a fifth is
            // allowed, with five the insertion is abandoned by throwing Abortar before a row or a
            // key is created.
            if (ds.registros() >= 5)
                throw Dataset::Abortar {};
        });
        chaveAoCriar(*this, campos, QStringLiteral("ETIQUETA_CAMPOS"));
        encadear(campos.aoNovoRegistro, [&etq](Dataset& ds) {
            ds.definir(QStringLiteral("FK_ETIQUETAS"), posicionado(etq) ? etq.valor(QStringLiteral("CODIGO")) : QVariant());
        });
        // Translates the caption chosen by the user into the product column to print, at each
        // post, so changing the caption also changes CAMPO: "REFERÊNCIA" stores REFERENCIA. For a
        // caption that is not in the table CAMPO keeps what it had.
        encadear(campos.antesDeGravar, [](Dataset& ds) {
            const QString campo = campoDaEtiqueta(ds.texto(QStringLiteral("DESCRICAO")));
            if (!campo.isEmpty())
                ds.definir(QStringLiteral("CAMPO"), campo);
        });
    }

    // SPED settings, trailers, languages.
    encadear(q(QStringLiteral("qrySped_Config")).aoNovoRegistro, [this](Dataset& ds) {
        // FK_EMPRESA is the column this dataset is selected by, so filling it with the current
        // company lets the new row be found when the settings are next opened for that company.
        ds.definir(QStringLiteral("FK_EMPRESA"), empresaAtual(*this));
        ds.definir(QStringLiteral("FK_USUARIO"), idUsuario);
    });
    {
        Dataset& reb = q(QStringLiteral("qryVeiculos_Reboque"));
        chaveAoCriar(*this, reb, QStringLiteral("VEICULOS_REBOQUE"));
        encadear(reb.aoNovoRegistro, [this](Dataset& ds) {
            // The tractor unit is looked up when the trailer is created, so the link follows the
            // row selected at that moment. Trailers are tied to it by plate, not by a numeric key,
            // and the plate is NULL when no unit is selected.
            Dataset& cav = qry(QStringLiteral("qryVeiculos_cavalo"));
            ds.definir(QStringLiteral("PLACA_CAVALO"), posicionado(cav) ? cav.valor(QStringLiteral("PLACA")) : QVariant());
        });
    }
    chaveAoCriar(*this, q(QStringLiteral("qryIdiomas")), QStringLiteral("IDIOMAS"));
}

} // namespace quorel
