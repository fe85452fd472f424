/*
 * Builds and stores PRODUTO records through a dataset the caller supplies. The usual path is New,
 * which inserts a row and has LoadDefaults fill it, then ConsultaGtin and CarregaDadosTributacao,
 * which overwrite some of those defaults, then Post, and AcertaEstoque once the product is
 * written. Names of groups, brands and units are turned into keys on the way, creating the missing
 * rows. Groups and brands share one search, lock and insert routine, while units rely on their key
 * to refuse duplicates. Teste_Cadastra runs the whole sequence for each line of a file.
 */
#include "app/data/produto_controller.h"

#include "app/data/conflitos.h"
#include "app/data/dados.h"
#include "app/data/rotinas.h"
#include "base/errors.h"
#include "base/home.h"
#include "db/dataset.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>

namespace quorel {

namespace {

// The name given to a group or brand when none is supplied, both for a new product and for a blank
// name in nomeNormalizado.
const QString kDiversos = QStringLiteral("DIVERSOS");

// A new product's fixed defaults, column by column.
struct PadraoFixo {
    const char* coluna;
    QVariant valor;
};
// Built on the first call and shared afterwards. LoadDefaults applies these first and sets
// UNIDADE, COMISSAO, DESCONTO and FATOR_CONVERSAO again at its end, so a new default for one of
// those four must be changed there too.
const QList<PadraoFixo>& padroesFixos()
{
    static const QString S = QStringLiteral("S"), N = QStringLiteral("N");
    static const QList<PadraoFixo> t = {
        {"TIPO", QStringLiteral("00-MERCADORIA PARA REVENDA")},
        {"UNIDADE", QStringLiteral("UN")},
        {"FATOR_CONVERSAO", 1},
        {"APLICACAO", QString(QLatin1String(""))},
        {"ATIVO", S},
        {"ULT_COMPRA", 0},
        {"ULT_COMPRA_ANTERIOR", 0},
        {"PR_CUSTO", 0},
        {"PERC_CUSTO", 0},
        {"PR_CUSTO2", 0},
        {"PR_VENDA", 0},
        {"PR_CUSTO_ANTERIOR", 0},
        {"PR_VENDA_ANTERIOR", 0},
        {"PRECO_ATACADO", 0},
        {"QTD_ATACADO", 0},
        {"PRECO_VARIAVEL", N},
        {"COMISSAO", 0},
        {"PAGA_COMISSAO", N},
        {"DESCONTO", 0},
        {"QTD_ATUAL", 0},
        {"QTD_FISCAL", 0},
        {"E_MEDIO", 0},
        {"ESTOQUE_INICIAL", 0},
        {"QTD_MIN", 1},
        {"GRADE", N},
        {"COMPOSICAO", N},
        {"FABRICADO", N},
        {"SERIAL", N},
        {"SERVICO", N},
        {"PRODUTO_PESADO", N},
        {"EFISCAL", S},
        {"SITUACAO_TRIBUTARIA", QStringLiteral("T")},
        {"ORIGEM", 0},
        {"NCM", QStringLiteral("00000000")},
        {"REDUCAO_BASE", 0},
        {"MVA", 0},
        {"MVA_NORMAL", 0},
        {"FCP", 0},
        {"ICMS_DIFERIDO", 0},
        {"MOTIVO_DESONERACAO", 9},
        {"COMBUSTIVEL", N},
        {"PESO_L", 0},
        {"PESO_B", 0},
        {"RESTAUTANTE", N},
        {"IMPRIME_TICKET", N},
        {"CHATBOOT", N},
        {"REMEDIO", N},
    };
    return t;
}

// Defaults taken from the company's row: product column, company column.
const QList<std::pair<const char*, const char*>>& padroesDaEmpresa()
{
    // The two names of a pair often differ, as with CSTE, which is read from CST_ENTRADA. The
    // company column must exist in EMPRESA and the product column in the dataset.
    static const QList<std::pair<const char*, const char*>> t = {
        {"MARGEM", "LUCRO_PADRAO"},
        {"CFOP", "CFOP"},
        {"CSTICMS", "CST_ICMS"},
        {"CSOSN", "CSOSN"},
        {"ALIQ_ICM", "ALIQ_ICMS"},
        {"CST_EXTERNO", "CST_EXTERNO"},
        {"CSOSN_EXTERNO", "CSOSN_EXTERNO"},
        {"ALIQ_ICMS_EXTERNO", "ALIQ_ICMS_EXTERNO"},
        {"CSTE", "CST_ENTRADA"},
        {"CSTS", "CST_SAIDA"},
        {"ALIQ_PIS", "ALIQ_PIS"},
        {"ALIQ_COF", "ALIQ_COF"},
        {"CSTIPI", "CST_IPI"},
        {"ALIQ_IPI", "ALIQ_IPI"},
    };
    return t;
}

// Lets the filling methods work both on a row New has just inserted and on a product that is only
// being browsed: an edit or insert already under way is continued, not restarted.
void editarSeNecessario(Dataset& q)
{
    if (!q.editando())
        q.editar();
}

// Finds a row by name or creates it, holding the register's row of QUOREL_TRAVA_CADASTRO while
// it looks again and inserts: another terminal creating the same name waits, then finds it.
int acharOuCriar(TDados& dados, const QString& trava, const std::function<int()>& procurar,
                 const std::function<int()>& criar)
{
    // A name that already exists is returned here without opening a transaction or waiting for the
    // lock. The searches give 0 when there is no row, so only a positive code counts as found.
    if (const int achado = procurar(); achado > 0)
        return achado;
    // Kept outside the lambda to carry the result out. The lambda may run more than once, and each
    // run assigns it afresh from the search before deciding to insert.
    int codigo = 0;
    // Another terminal creating the same name at once meets this one on the lock row: the loser
    // runs again and finds the row the winner created.
    transacaoEntreTerminais(dados.Conexao, [&] {
        // The lock exists only if there is a row to hold. Without this check a missing row would
        // lock nothing, and two terminals could both go on to insert the name.
        if (!dados.Conexao.valorTravado(QStringLiteral("SELECT NOME FROM QUOREL_TRAVA_CADASTRO WHERE NOME = ? WITH LOCK"), {trava})
                 .isValid())
            throw Erro(QStringLiteral("A tabela de travas do cadastro não tem a linha %1.").arg(trava));
        codigo = procurar();
        if (codigo <= 0)
            codigo = criar();
    });
    return codigo;
}

// Gives the one form of a name used for both the search and the insert, so a name cut to the width
// is found again by its cut form. The cut comes last because upper-casing can lengthen a text (ß
// becomes SS).
QString nomeNormalizado(const QString& nome, int largura)
{
    const QString n = nome.trimmed().isEmpty() ? kDiversos : nome;
    return rotinas::CorrigeCodificacao(n, true).toUpper().left(largura);
}

} // namespace

// The left join keeps a product whose group is missing; its grupo_sl is then null.
QString TControllerProduto::sqlProduto()
{
    return QStringLiteral("select PRO.*, gr.descricao grupo_sl from Produto PRO\n"
                          "left join grupo gr on gr.codigo=pro.grupo\n"
                          "where\n"
                          "pro.codigo=:id");
}

void TControllerProduto::New(TDados& dados, Dataset& q)
{
    q.fechar();
    // No product is expected under key -1, so the query opens empty but with its columns known,
    // ready for the insert. The dataset is closed first so that the new parameter takes effect on
    // opening.
    q.setParametro(QStringLiteral("id"), -1);
    q.abrir();
    q.inserir();
    LoadDefaults(dados, q);
}

void TControllerProduto::LoadDefaults(TDados& dados, Dataset& q)
{
    editarSeNecessario(q);
    q.definir(QStringLiteral("EMPRESA"), dados.idEmpresa);
    // The key is needed before the record is written: Teste_Cadastra copies it to REFERENCIA and
    // Post reads it ahead of the write.
    if (q.nulo(QStringLiteral("CODIGO")))
        q.definir(QStringLiteral("CODIGO"), dados.Numerador(QStringLiteral("PRODUTO")));
    for (const PadraoFixo& p : padroesFixos())
        q.definir(QString::fromLatin1(p.coluna), p.valor);
    const QDate hoje = QDate::currentDate();
    q.definir(QStringLiteral("DT_CADASTRO"), hoje);
    q.definir(QStringLiteral("DATA_PRECO"), hoje);
    QSqlQuery e = dados.Conexao.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {dados.idEmpresa});
    // With no row for the company, the columns of padroesDaEmpresa are set to null and the rest of
    // the defaults still apply.
    const bool temEmpresa = e.next();
    for (const auto& [coluna, daEmpresa] : padroesDaEmpresa()) {
        const QVariant v = temEmpresa ? e.value(QString::fromLatin1(daEmpresa)) : QVariant();
        if (v.isNull())
            q.definir(QString::fromLatin1(coluna), QVariant());
        else if (v.typeId() == QMetaType::Double)
            q.definir(QString::fromLatin1(coluna), QString::number(v.toDouble(), 'f', 4));
        else
            q.definir(QString::fromLatin1(coluna), v.toString().trimmed());
    }
    // The look-ups last: each may create its row and commit it.
    q.definir(QStringLiteral("GRUPO"), VerificaGrupo(dados, kDiversos));
    q.definir(QStringLiteral("FK_MARCA"), VerificaMarca(dados, kDiversos));
    q.definir(QStringLiteral("UNIDADE"), VerificaUnidade(dados, QStringLiteral("UNIDADE"), QStringLiteral("UN")));
    // Copied from the field rather than written as "UN", because VerificaUnidade matches by
    // prefix: if the only unit beginning with UN is "UNID", both columns receive "UNID".
    q.definir(QStringLiteral("UNIDADE_COMPRA"), q.valor(QStringLiteral("UNIDADE")));
    q.definir(QStringLiteral("COMISSAO"), 0);
    q.definir(QStringLiteral("DESCONTO"), 0);
    q.definir(QStringLiteral("FATOR_CONVERSAO"), 1);
}

void TControllerProduto::Post(TDados& dados, Dataset& q)
{
    if (!DataIsValid(q) || !q.editando())
        return;
    // The code is read before the write and published after it, so a write that throws leaves
    // vCodProduto as it was.
    const int codigo = static_cast<int>(q.inteiro(QStringLiteral("CODIGO")));
    q.gravar();
    dados.vCodProduto = codigo;
}

void TControllerProduto::Cancel(TDados& dados, Dataset& q)
{
    // Lets a caller cancel without knowing how far it got; Teste_Cadastra does so from its catch,
    // where the failure may have come before the insert began.
    if (!q.editando())
        return;
    q.cancelar();
    dados.vCodProduto = 0;
}

void TControllerProduto::CarregaDadosTributacao(TDados& dados, Dataset& q, const QString& Tributacao)
{
    QSqlQuery p = dados.Conexao.executar(
        QStringLiteral("SELECT * FROM PRODUTO_IMPOSTOS_PADRAO WHERE EMPRESA = ? ORDER BY CODIGO"), {dados.idEmpresa});
    // The letter is compared here, after trimming, so padding in SIGLA does not matter. Rows come
    // in CODIGO order and the method returns at the first match, so the lowest code wins when a
    // letter is repeated.
    while (p.next()) {
        if (p.value(QStringLiteral("SIGLA")).toString().trimmed() != Tributacao)
            continue;
        // Edit mode starts only once a preset has matched, so an unknown letter also leaves the
        // dataset's state alone.
        editarSeNecessario(q);
        const auto texto = [&p](const char* c) {
            const QVariant v = p.value(QString::fromLatin1(c));
            return v.isNull() ? QVariant() : QVariant(v.toString().trimmed());
        };
        q.definir(QStringLiteral("CFOP"), texto("CFOP_DENTRO"));
        bool ok = false;
        const int fora = p.value(QStringLiteral("CFOP_FORA")).toString().trimmed().toInt(&ok);
        q.definir(QStringLiteral("CFOP_EXTERNO"), ok ? fora : 5102);
        q.definir(QStringLiteral("CSTICMS"), texto("CST_DENTRO"));
        q.definir(QStringLiteral("CST_EXTERNO"), texto("CST_FORA"));
        q.definir(QStringLiteral("CSOSN"), texto("CSOSN_DENTRO"));
        q.definir(QStringLiteral("CSOSN_EXTERNO"), texto("CSOSN_FORA"));
        // A null rate stays null instead of becoming "0.00", which would read as a real rate of
        // zero. A rate of 18 is passed on as "18.00".
        const auto aliquota = [&p](const char* c) {
            const QVariant v = p.value(QString::fromLatin1(c));
            return v.isNull() ? QVariant() : QVariant(Currency::fromDouble(v.toDouble()).toString(2));
        };
        q.definir(QStringLiteral("ALIQ_ICM"), aliquota("ALIQ_ICMS_P_DENTRO"));
        q.definir(QStringLiteral("ALIQ_ICMS_EXTERNO"), aliquota("ALIQ_ICMS_P_FORA"));
        q.definir(QStringLiteral("CSTIPI"), texto("CSTIPI"));
        return;
    }
}

bool TControllerProduto::ConsultaGtin(TDados& dados, Dataset& q, const QString& Gtin, const TProdutoGTIN& p)
{
    // Tested before the record is put in edit mode, so an answer without a name leaves even the
    // dataset's state unchanged.
    if (p.Nome.trimmed().isEmpty())
        return false;
    editarSeNecessario(q);
    q.definir(QStringLiteral("CODBARRA"), Gtin.trimmed().left(20));
    // Only the description is protected in this way. NCM, CEST, group, brand and weight are
    // replaced by the answer, even when that empties them.
    if (q.texto(QStringLiteral("DESCRICAO")).trimmed().isEmpty())
        q.definir(QStringLiteral("DESCRICAO"), rotinas::CorrigeCodificacao(p.Nome, true).left(100));
    q.definir(QStringLiteral("NCM"), p.Ncm.trimmed().left(10));
    // A CEST has seven digits; the service may punctuate it, and anything else is no CEST.
    const QString cest = rotinas::SomenteNumero(p.Cest_Codigo);
    // The test is on the digits alone: "28.038.00" gives "2803800" and is kept, while a six-digit
    // code is stored as a null text.
    q.definir(QStringLiteral("CEST"), cest.size() == 7 ? cest : QString());
    // A missing group or brand is created at this point, and cancelling the product record
    // afterwards does not remove it.
    q.definir(QStringLiteral("GRUPO"), VerificaGrupo(dados, p.Categoria));
    q.definir(QStringLiteral("FK_MARCA"), VerificaMarca(dados, p.Marca));
    // The service gives the weight as text ("0.5", "0,5"); anything else leaves no weight.
    QString peso = p.Peso.trimmed();
    // The C locale reads only a point as the decimal mark, so "0,5" becomes "0.5" and is stored as
    // "0.50". A text with both marks, such as "1.234,5", turns into "1.234.5", fails to parse and
    // leaves the weight null.
    peso.replace(u',', u'.');
    bool ok = false;
    const double kg = QLocale::c().toDouble(peso, &ok);
    q.definir(QStringLiteral("PESO"), ok ? QVariant(Currency::fromDouble(kg).toString(2)) : QVariant());
    // An answer without a picture keeps the one the record already has.
    if (!p.Imagem.isEmpty())
        q.definir(QStringLiteral("FOTO"), p.Imagem);
    return true;
}

bool TControllerProduto::ConsultaGtin(TDados& dados, Dataset& q, const QString& Gtin)
{
    return ConsultaGtin(dados, q, Gtin, ConsultaGTINWeb().BuscaGtim(Gtin.trimmed(), true));
}

int TControllerProduto::VerificaGrupo(TDados& dados, const QString& sNome)
{
    const QString nome = nomeNormalizado(sNome, 35);
    // The search filters on neither company nor ATIVO, so a group created under another company,
    // or an inactive one, is reused although the insert records the current company.
    const auto procurar = [&] {
        return dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM GRUPO WHERE DESCRICAO = ? ORDER BY CODIGO"), {nome})
            .toInt();
    };
    return acharOuCriar(dados, QStringLiteral("GRUPO"), procurar, [&] {
        // The key is drawn inside the creating step, so a name found by either search uses up no
        // number.
        const int codigo = dados.Numerador(QStringLiteral("GRUPO"));
        dados.Conexao.executar(QStringLiteral("INSERT INTO GRUPO (CODIGO, EMPRESA, DESCRICAO, ATIVO) VALUES (?, ?, ?, 'S')"),
                               {codigo, dados.idEmpresa, nome});
        return codigo;
    });
}

// Works as VerificaGrupo does, under the MARCA lock row, but a brand carries no company.
int TControllerProduto::VerificaMarca(TDados& dados, const QString& sNome)
{
    const QString nome = nomeNormalizado(sNome, 35);
    const auto procurar = [&] {
        return dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM MARCA WHERE DESCRICAO = ? ORDER BY CODIGO"), {nome})
            .toInt();
    };
    return acharOuCriar(dados, QStringLiteral("MARCA"), procurar, [&] {
        const int codigo = dados.Numerador(QStringLiteral("MARCA"));
        dados.Conexao.executar(QStringLiteral("INSERT INTO MARCA (CODIGO, DESCRICAO, ATIVO) VALUES (?, ?, 'S')"),
                               {codigo, nome});
        return codigo;
    });
}

QString TControllerProduto::VerificaUnidade(TDados& dados, const QString& sNome, const QString& sSigla)
{
    // The symbol is cut before the search, so the text looked for is the text that would be
    // inserted. Case is ignored only in the comparison; a new unit keeps the case it was typed in.
    const QString sigla = sSigla.trimmed().isEmpty() ? QStringLiteral("UN") : sSigla.trimmed().left(10);
    const QString nome = sNome.trimmed().isEmpty() ? QStringLiteral("UNIDADE") : sNome.trimmed().left(30);
    const auto procurar = [&] {
        // The symbol is bound and compared as a prefix (STARTING WITH): a typed '%' or '_' is
        // a character like any other.
        return dados.Conexao
            .valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM UNIDADE WHERE UPPER(CODIGO) STARTING WITH ? ORDER BY CODIGO"),
                   {sigla.toUpper()})
            .toString();
    };
    // Codes come in order, so an exact "UN" is preferred to "UND". The caller must use the
    // returned code, which may be longer than the symbol it asked for.
    if (const QString achada = procurar(); !achada.isEmpty())
        return achada;
    try {
        // This transaction object is destroyed before the catch runs, so a depth above zero there
        // belongs to the caller. The error then goes up to that caller instead of being answered
        // with a second search.
        Transacao t(dados.Conexao);
        dados.Conexao.executar(QStringLiteral("INSERT INTO UNIDADE (CODIGO, DESCRICAO) VALUES (?, ?)"), {sigla, nome});
        t.commit();
    } catch (const ErroBanco& e) {
        // Another terminal created the same symbol a moment ago: the key refused the second.
        if (!e.duplicado() || dados.Conexao.profundidade() > 0)
            throw;
        const QString achada = procurar();
        // The insert was refused as a duplicate but the search finds no such unit, so the original
        // error is passed on.
        if (achada.isEmpty())
            throw;
        return achada;
    }
    return sigla;
}

// Reads CODIGO and the stock from the dataset, which must still stand on the product concerned.
// EstoqueAnterior is ignored for "NOVO".
void TControllerProduto::AcertaEstoque(TDados& dados, Dataset& q, const QString& Operacao, Quantidade EstoqueAnterior)
{
    const Quantidade atual = RoundABNT(q.dinheiro(QStringLiteral("QTD_ATUAL")), DecimaisQuantidade);
    QString es;
    Quantidade quantidade;
    if (Operacao == QLatin1String("NOVO")) {
        // ESTOQUE_INICIAL only decides whether a row is written; the quantity recorded is
        // QTD_ATUAL. A caller registering initial stock must fill both.
        if (q.dinheiro(QStringLiteral("ESTOQUE_INICIAL")) <= Quantidade())
            return;
        es = QStringLiteral("E");
        quantidade = atual;
    } else {
        // Both sides are rounded to the same number of decimals before subtracting, so a remainder
        // finer than the stored precision does not produce a row.
        const Quantidade diferenca = atual - RoundABNT(EstoqueAnterior, DecimaisQuantidade);
        if (diferenca.isZero())
            return;
        // The direction goes in E_S and the quantity is stored without a sign: going from 10 to 7
        // gives -3, recorded as 'S' with 3.
        es = diferenca.isNegative() ? QStringLiteral("S") : QStringLiteral("E");
        quantidade = diferenca.abs();
    }
    Transacao t(dados.Conexao);
    dados.Conexao.executar(
        QStringLiteral("INSERT INTO ACERTA_ESTOQUE (CODIGO, FKPRODUTO, DATA, E_S, QTD_A, QTD_F) VALUES (?, ?, ?, ?, ?, 0)"),
        {dados.Numerador(QStringLiteral("ACERTA_ESTOQUE")), q.valor(QStringLiteral("CODIGO")), QDate::currentDate(), es,
         quantidade.toString(DecimaisQuantidade)});
    t.commit();
}

void TControllerProduto::EmptyTable(TDados& dados)
{
    Transacao t(dados.Conexao);
    const QVariantList e {dados.idEmpresa};
    const QString dosProdutos = QStringLiteral(" IN (SELECT CODIGO FROM PRODUTO WHERE EMPRESA = ?)");
    // Each text holds a table and its product column, and the common ending completes the
    // statement. These rows must go before the products, because the subquery finds them through
    // PRODUTO and would match nothing afterwards.
    for (const char* filho : {"PRODUTO_GRADE WHERE FK_PRODUTO", "PRODUTO_COMPOSICAO WHERE FK_PRODUTO",
                              "PRODUTO_SERIAL WHERE ID_PRODUTO", "ACERTA_ESTOQUE WHERE FKPRODUTO"})
        dados.Conexao.executar(QStringLiteral("DELETE FROM ") + QString::fromLatin1(filho) + dosProdutos, e);
    dados.Conexao.executar(QStringLiteral("DELETE FROM PRODUTO WHERE EMPRESA = ?"), e);
    t.commit();
}

int TControllerProduto::Teste_Cadastra(TDados& dados, Dataset& q, int Qtde, bool Limpa, const OpcoesTeste& opcoes)
{
    if (Limpa)
        EmptyTable(dados);
    QFile arquivo(Home::caminho(QStringLiteral("Tabelas/GTIN.csv")));
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    // A caller can supply its own numbers to get repeatable figures; otherwise Qt's global
    // generator is used.
    const auto sorteio = opcoes.sorteio ? opcoes.sorteio : [] { return QRandomGenerator::global()->generateDouble(); };
    // A value plus a percentage, two places, halves away from zero.
    const auto mais = [](Currency base, const char* fator) {
        // The factor is parsed from text to keep it an exact decimal. The parsed result is
        // dereferenced directly, so fator must be a valid number.
        return multiplicar(base, *Currency::parse(QString::fromLatin1(fator)), Arredondamento::MeioParaCima, 2);
    };
    QTextStream entrada(&arquivo);
    entrada.readLine(); // header
    int criados = 0;
    // Qtde limits the products created, not the lines read: a GTIN that is skipped does not count
    // towards it.
    while (!entrada.atEnd() && (Qtde <= 0 || criados < Qtde)) {
        const QString gtin = entrada.readLine().trimmed();
        if (gtin.isEmpty())
            break;
        try {
            New(dados, q);
            // Without a busca function the answer is an empty record, which has no name, so each
            // line is cancelled and nothing is created.
            if (!ConsultaGtin(dados, q, gtin, opcoes.busca ? opcoes.busca(gtin) : TProdutoGTIN())) {
                Cancel(dados, q);
                continue;
            }
            q.definir(QStringLiteral("REFERENCIA"), q.valor(QStringLiteral("CODIGO")).toString());
            q.definir(QStringLiteral("UNIDADE"), VerificaUnidade(dados, QStringLiteral("UNIDADE"), QStringLiteral("UN")));
            // A draw of 0.5 gives 25.50; the range after rounding is 1.00 to 50.00.
            const Currency custo = RoundABNT(Currency::fromDouble(1.0 + sorteio() * 49.0), 2);
            const Currency custo2 = mais(custo, "1.25");
            q.definir(QStringLiteral("PR_CUSTO"), custo);
            q.definir(QStringLiteral("PERC_CUSTO"), 25);
            q.definir(QStringLiteral("PR_CUSTO2"), custo2);
            q.definir(QStringLiteral("MARGEM"), 45);
            // Both prices start from the cost with expenses, already rounded. A cost of 10.00
            // gives 12.50, then 18.125 rounded to 18.13 for sale and 16.875 rounded to 16.88 for
            // wholesale.
            q.definir(QStringLiteral("PR_VENDA"), mais(custo2, "1.45"));
            q.definir(QStringLiteral("PRECO_ATACADO"), mais(custo2, "1.35"));
            // Runs after New, so a matching preset replaces the company's CFOP, CST and rates;
            // with no match those remain.
            CarregaDadosTributacao(dados, q, q.texto(QStringLiteral("SITUACAO_TRIBUTARIA")));
            q.definir(QStringLiteral("QTD_ATACADO"), 10);
            // The cast drops the fraction, so a draw in [0, 1) gives 0 to 49 and the result runs
            // from 1 to 50. The stock figure below works the same way up to 100.
            q.definir(QStringLiteral("QTD_MIN"), 1 + static_cast<int>(sorteio() * 50.0));
            const int estoque = 1 + static_cast<int>(sorteio() * 100.0);
            q.definir(QStringLiteral("ESTOQUE_INICIAL"), estoque);
            q.definir(QStringLiteral("QTD_ATUAL"), estoque);
            // The product and its initial stock are written together or not at all.
            Transacao t(dados.Conexao);
            // The product is posted first so that it exists when the stock row naming it is
            // inserted. The transaction opened inside AcertaEstoque joins this one, and the commit
            // below settles both.
            Post(dados, q);
            AcertaEstoque(dados, q, QStringLiteral("NOVO"), Quantidade());
            t.commit();
        } catch (const std::exception&) {
            // The row started for a line that failed is dropped, never left half-made.
            Cancel(dados, q);
            continue;
        }
        ++criados;
    }
    return criados;
}

} // namespace quorel
