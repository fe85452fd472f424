// Importing a saved order, a closed quote or a closed service order into the sale screen.
#include "pos/sale/importar.h"

#include "app/data/dados.h"
#include "app/data/estoque.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "pos/sale/itens.h"
#include "pos/sale/pdv.h"
#include "pos/sale/variantes.h"

#include <QSqlQuery>

namespace quorel::pos {

namespace {

// The amounts are selected as VARCHAR and parsed from text, which avoids a detour through double.
// NULL and text that does not parse both count as zero.
Currency decimal(const QVariant& v)
{
    return v.isNull() ? Currency() : Currency::parse(v.toString()).value_or(Currency());
}

// A null that still carries the int type, for binding NULL to integer columns.
QVariant nuloInt()
{
    return QVariant(QMetaType::fromType<int>());
}

// Shared by three refusals in importarPedido: the order is missing, it has the wrong status or
// company, or another register took it in the meantime.
const QString kPedidoIndisponivel = QStringLiteral("Só é possível importar pedidos de pré-venda gravados desta empresa!\r\n"
                                                   "O pedido %1 não está mais disponível.");

} // namespace

// The period starts as today only. The item logic is built over the same PDVLogica, so lines
// removed here belong to the sale open on the screen.
ImportarLogica::ImportarLogica(TDados& dados, Dialogos& dialogos, TDMEstoque& estoque, PDVLogica& pdv)
    : inicio(QDate::currentDate())
    , fim(QDate::currentDate())
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_estoque(estoque)
    , m_pdv(pdv)
    , m_itens(std::make_unique<ItensLogica>(dados, dialogos, estoque, pdv))
{
}

// Defined here, where ItensLogica is a complete type, as std::unique_ptr needs in order to delete
// it.
ImportarLogica::~ImportarLogica() = default;

QString ImportarLogica::legenda(PaginaImportar p)
{
    switch (p) {
    case PaginaImportar::Orcamento:
        return QStringLiteral("Orçamento");
    case PaginaImportar::OS:
        return QStringLiteral("Importar OS");
    // Leaves the switch for the return below, so the function has a result for every value;
    // nota(), botao() and importar() do the same.
    case PaginaImportar::Pedido:
        break;
    }
    return QStringLiteral("Pedido de Venda");
}

QString ImportarLogica::nota(PaginaImportar p)
{
    switch (p) {
    case PaginaImportar::Orcamento:
        return QStringLiteral("Só são exibidos orçamentos fechados");
    case PaginaImportar::OS:
        return QStringLiteral("Só são exibidas OS fechadas");
    case PaginaImportar::Pedido:
        break;
    }
    return QStringLiteral("Pedidos cancelados não são exibidos na pesquisa.");
}

QString ImportarLogica::botao(PaginaImportar p)
{
    switch (p) {
    case PaginaImportar::Orcamento:
        return QStringLiteral("F3 | Importar Orçamento");
    case PaginaImportar::OS:
        return QStringLiteral("F4 | Importar OS");
    case PaginaImportar::Pedido:
        break;
    }
    return QStringLiteral("F2 | Importar Pedido");
}

void ImportarLogica::setPagina(PaginaImportar pagina)
{
    m_pagina = pagina;
    // Searching at once keeps list and page together: importar() takes the code from the list and
    // the kind of document from the page, and a stale list would import a different document with
    // the same number.
    pesquisar();
}

void ImportarLogica::pesquisar()
{
    // Emptied before the period is checked, so a refused search leaves nothing selected and
    // importar() then returns false.
    m_documentos.clear();
    atual = -1;
    if (!inicio.isValid() || !fim.isValid()) {
        m_dialogos.mensagem(QStringLiteral("Informe um período válido!"), Dialogos::Tipo::Aviso);
        return;
    }
    if (inicio > fim) {
        m_dialogos.mensagem(QStringLiteral("A data inicial é maior que a data final!"), Dialogos::Tipo::Aviso);
        return;
    }
    QString sql;
    switch (m_pagina) {
    case PaginaImportar::Pedido:
        // Only pre-sale orders saved on a pre-sale station of this company can be taken over: a
        // finished sale would lose its cash and receivables, an open one its operator.
        sql = QStringLiteral("SELECT VM.CODIGO, VM.DATA_EMISSAO, CAST(VM.TOTAL AS VARCHAR(30)) FROM VENDAS_MASTER VM "
                             "WHERE VM.DATA_EMISSAO BETWEEN ? AND ? AND VM.TOTAL > 0 AND VM.SITUACAO = 'G' AND VM.FKEMPRESA = ? "
                             "ORDER BY VM.DATA_EMISSAO DESC, VM.CODIGO DESC");
        break;
    case PaginaImportar::Orcamento:
        sql = QStringLiteral("SELECT CODIGO, DATA, CAST(TOTAL AS VARCHAR(30)) FROM ORCAMENTO "
                             "WHERE DATA BETWEEN ? AND ? AND SITUACAO = 'F' AND FKEMPRESA = ? ORDER BY CODIGO");
        break;
    case PaginaImportar::OS:
        sql = QStringLiteral("SELECT CODIGO, DATA_EMISSAO, CAST(TOTAL_GERAL AS VARCHAR(30)) FROM OS_MASTER "
                             "WHERE DATA_INICIO BETWEEN ? AND ? AND SITUACAO = 'F' AND FK_EMPRESA = ? ORDER BY CODIGO");
        break;
    }
    // The three statements take the same parameters in the same order (start, end, company) and
    // return code, date and total in that order, so one loop reads them all.
    QSqlQuery q = m_dados.Conexao.executar(sql, {inicio, fim, m_dados.idEmpresa});
    while (q.next())
        m_documentos << DocumentoImportar {q.value(0).toInt(), q.value(1).toDate(), decimal(q.value(2))};
    if (!m_documentos.isEmpty())
        atual = 0;
}

bool ImportarLogica::importar()
{
    // With no selected document this returns false without a message. Later refusals come either
    // as false after a message or as an Erro, so a caller has to handle both.
    if (atual < 0 || atual >= m_documentos.size())
        return false;
    const int codigo = m_documentos[atual].codigo;
    switch (m_pagina) {
    case PaginaImportar::Orcamento:
        return importarOrcamento(codigo);
    case PaginaImportar::OS:
        return importarOS(codigo);
    case PaginaImportar::Pedido:
        break;
    }
    return importarPedido(codigo);
}

// campo becomes part of the SQL text, since a column name cannot be bound; the callers here pass
// literals.
QVariant ImportarLogica::parametro(const QString& campo)
{
    return m_dados.Conexao.valor(QStringLiteral("SELECT %1 FROM VENDAS_PARAMETROS WHERE EMPRESA = ?").arg(campo),
                                 {m_dados.idEmpresa});
}

bool ImportarLogica::bloqueiaEstoque()
{
    return m_dados.Conexao.valor(QStringLiteral("SELECT BLOQUEAR_ESTOQUE_NEGATIVO FROM EMPRESA WHERE CODIGO = ?"),
                                 {m_dados.idEmpresa})
               .toString()
               .trimmed()
        == QLatin1String("S");
}

// The importers treat zero or less as no open sale.
int ImportarLogica::venda() const
{
    return m_pdv.venda().codigo;
}

int ImportarLogica::linhas(int codigoVenda)
{
    return m_dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS_DETALHE WHERE FKVENDA = ?"), {codigoVenda}).toInt();
}

void ImportarLogica::travarVenda(int codigoVenda)
{
    // The open sale's row is the lock: item entry on another terminal waits for the import.
    QSqlQuery u = m_dados.Conexao.executar(
        QStringLiteral("UPDATE VENDAS_MASTER SET SITUACAO = SITUACAO WHERE CODIGO = ? AND SITUACAO = 'X'"), {codigoVenda});
    // The WHERE asks for status 'X', so no row is updated when the sale was finished or cancelled
    // meanwhile. The lock lasts until the transaction ends, so this method has to be called inside
    // one, as both callers do.
    if (u.numRowsAffected() != 1)
        throw Erro(QStringLiteral("A venda %1 não está mais aberta!").arg(codigoVenda));
    int numero = 0;
    // Checked after the lock is taken. numero is filled for the message.
    if (m_dados.checanfce(codigoVenda, &numero))
        throw Erro(QStringLiteral("Operação não permitida, Já existe NFC-e gerada para esta venda!\r\nNFC-e Número %1").arg(numero));
}

void ImportarLogica::apagarItens(int codigoVenda)
{
    // As the Del key removes a line: its stock comes back (unless it came from a service order).
    QList<int> itens;
    // The item numbers are collected and the query closed before anything is deleted, because
    // ExcluiItem changes the very rows this query reads.
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT ITEM FROM VENDAS_DETALHE WHERE FKVENDA = ? ORDER BY ITEM"),
                                           {codigoVenda});
    while (q.next())
        itens << q.value(0).toInt();
    q.finish();
    for (int item : itens)
        m_itens->ExcluiItem(item, false);
}

// Copies one line into the sale and moves its stock where needed. Call it inside the transaction
// and after travarVenda: the next item number comes from MAX(ITEM), and two writers working
// without the lock could pick the same one.
void ImportarLogica::inserirLinha(int codigoVenda, int produto, Quantidade qtd, Currency preco, int grade, bool daOS)
{
    QSqlQuery p = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODBARRA, UNIDADE, CAST(E_MEDIO AS VARCHAR(30)) FROM PRODUTO WHERE CODIGO = ?"), {produto});
    if (!p.next())
        throw Erro(QStringLiteral("Produto %1 não encontrado!").arg(produto));
    const QString barra = p.value(0).toString().trimmed().left(14);
    const QString unidade = p.value(1).toString().left(3);
    const Currency custo = arredondar(decimal(p.value(2)), 2, Arredondamento::MeioParaCima);
    p.finish();
    // Kept in a variable because the component rows inserted at the end refer to this line by its
    // code.
    const int codigo = m_dados.Numerador(QStringLiteral("VENDAS_DETALHE"));
    // Continues after the highest item: 1, 2 and 5 give 6, and a sale without lines gives 1. Gaps
    // are not filled.
    const int item = m_dados.Conexao
                         .valor(QStringLiteral("SELECT COALESCE(MAX(ITEM), 0) + 1 FROM VENDAS_DETALHE WHERE FKVENDA = ?"),
                                {codigoVenda})
                         .toInt();
    // The line's columns keep two decimals; the database would round the product half away
    // from zero, so it is rounded that way here.
    const Currency precoLinha = arredondar(preco, 2, Arredondamento::MeioParaCima);
    // Computed from the rounded price so that the line agrees with the price stored in it: 2 units
    // at 3.335 are 2 x 3.34 = 6.68, not 6.67.
    const Currency valorItem = multiplicar(qtd, precoLinha, Arredondamento::MeioParaCima, DecimaisMoeda);
    // The line has no discount of its own, so VALOR_ITEM and TOTAL get the same amount; the
    // document's discount goes to the sale in recalcular(). OS is 'S' for a service order line and
    // NULL otherwise, and a grade of zero or less is stored as NULL.
    m_dados.Conexao.executar(
        QStringLiteral("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ID_PRODUTO, ITEM, COD_BARRA, QTD, E_MEDIO, PRECO, VALOR_ITEM, "
                       "VDESCONTO, TOTAL, UNIDADE, QTD_DEVOLVIDA, OS, FK_GRADE) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, 0, ?, ?)"),
        {codigo, codigoVenda, produto, item, barra, qtd.toString(3), custo.toString(2), precoLinha.toString(2),
         valorItem.toString(2), valorItem.toString(2), unidade,
         daOS ? QVariant(QStringLiteral("S")) : QVariant(QMetaType::fromType<QString>()), grade > 0 ? QVariant(grade) : nuloInt()});
    // A service order moved its stock when it was made; a quote's line leaves stock now.
    if (!daOS && m_dados.tela != QLatin1String("FPG")) {
        // Product, grade and kit components each have their own stock update. All three are
        // skipped when tela is "FPG", as are the component rows below.
        m_estoque.AtualizaEstoque(produto, u'S', u'R', Quantidade(), qtd);
        m_estoque.AtualizaGrade(produto, grade, Currency(), u'S', qtd);
        m_estoque.AtualizaComposicao(produto, u'S', u'R', Quantidade(), qtd);
    }
    // A kit's line carries its component rows, as one typed at the counter does.
    if (m_dados.tela != QLatin1String("FPG"))
        InsereComposicao(m_dados, codigo);
    // Optional hook, called with the item number once the line is complete and while the caller's
    // transaction is still open.
    if (aposLinha)
        aposLinha(item);
}

void ImportarLogica::recalcular(int codigoVenda, Currency desconto)
{
    // The discount must be stored before the totals are computed, and all lines must be in place
    // by then. Lines of 100.00 with a discount of 5.00 and no surcharge give a total of 95.00.
    m_dados.Conexao.executar(QStringLiteral("UPDATE VENDAS_MASTER SET DESCONTO = ? WHERE CODIGO = ?"),
                             {desconto.toString(2), codigoVenda});
    // SUBTOTAL from the lines, TOTAL = SUBTOTAL - DESCONTO (+ surcharge) and the percentage.
    m_itens->CalculaTotalVenda(codigoVenda);
}

// Copies no lines: the saved order's own row is turned into the open sale, so none needs to be
// open beforehand. Refusals are thrown as Erro, which leaves the transaction before the order is
// opened on the screen.
bool ImportarLogica::importarPedido(int codigo)
{
    m_dados.Conexao.emTransacao(
        [&] {
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT SITUACAO, FKEMPRESA FROM VENDAS_MASTER WHERE CODIGO = ?"), {codigo});
        if (!q.next())
            throw Erro(kPedidoIndisponivel.arg(codigo));
        const QString situacao = q.value(0).toString().trimmed();
        const int empresa = q.value(1).toInt();
        q.finish();
        // Tested ahead of the general status check so that a cancelled order gets its own message.
        if (situacao == QLatin1String("C"))
            throw Erro(QStringLiteral("Não é possivel importar Pedido Cancelado"));
        // An NFC-e in contingency or only recorded may still be issued from the sale; one
        // that went to the tax authority belongs to a finished sale.
        QSqlQuery n = m_dados.Conexao.executar(QStringLiteral("SELECT SITUACAO FROM NFCE_MASTER WHERE FK_VENDA = ?"), {codigo});
        while (n.next()) {
            const QString s = n.value(0).toString().trimmed();
            // Every NFC-e row of the order is examined; a single status other than blank, 'O' or
            // 'G' stops the import.
            if (!s.isEmpty() && s != QLatin1String("O") && s != QLatin1String("G"))
                throw Erro(QStringLiteral("Já existe NFC-e gerada para esta venda!"));
        }
        n.finish();
        if (situacao != QLatin1String("G") || empresa != m_dados.idEmpresa)
            throw Erro(kPedidoIndisponivel.arg(codigo));
        m_dados.EstornaFinanceiro(codigo);
        // The order becomes this operator's open sale, on this screen and cash session. Two
        // cash registers taking the same order: the second waits here, then finds it taken.
        QSqlQuery u = m_dados.Conexao.executar(
            QStringLiteral("UPDATE VENDAS_MASTER SET SITUACAO = 'X', FLAG_NFCE = 'N', TIPO_DESCONTO = 'D', FK_USUARIO = ?, "
                           "FK_CAIXA = ?, LOTE = ?, TELA = ? WHERE CODIGO = ? AND SITUACAO = 'G'"),
            {m_dados.idUsuario, m_dados.idCaixa, m_dados.Lote, m_dados.FTIpoPDV, codigo});
        // The UPDATE repeats the condition on status 'G', so a register that passed the check
        // above on an earlier reading changes no row and is refused here.
        if (u.numRowsAffected() != 1)
            throw Erro(kPedidoIndisponivel.arg(codigo));
        },
        20);
    // Opened after the transaction has ended, so the screen loads the order in its final state.
    m_pdv.AbreVenda(codigo);
    m_dialogos.mensagem(QStringLiteral("Importação realizada com sucesso!"));
    return true;
}

// Copies the quote's lines into the sale already open on the screen and marks the quote as
// imported. Checks made before the transaction show a message and return false; those inside it
// throw, so that the quote's mark, the lines and the totals are undone together.
bool ImportarLogica::importarOrcamento(int codigo)
{
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT SITUACAO, FK_CLIENTE, CLIENTE, FKVENDEDOR, OBS, CAST(DESCONTO AS VARCHAR(30)) FROM ORCAMENTO "
                       "WHERE CODIGO = ? AND FKEMPRESA = ?"),
        {codigo, m_dados.idEmpresa});
    if (!q.next()) {
        m_dialogos.mensagem(QStringLiteral("Orçamento não encontrado!"), Dialogos::Tipo::Aviso);
        return false;
    }
    // The values are copied out here because the query is closed before the writes begin.
    const QString situacao = q.value(0).toString().trimmed();
    const int clienteOrcamento = q.value(1).toInt();
    const QString nome = q.value(2).toString();
    const QVariant vendedor = q.value(3).isNull() ? nuloInt() : QVariant(q.value(3).toInt());
    const QVariant obs = q.value(4);
    const Currency desconto = decimal(q.value(5));
    q.finish();
    const QString jaImportado = QStringLiteral("Não permitido Importar Orçamento já Importado.");
    // 'I' is the mark set by an earlier import; it is told apart from other statuses for the sake
    // of the message.
    if (situacao == QLatin1String("I")) {
        m_dialogos.mensagem(jaImportado, Dialogos::Tipo::Aviso);
        return false;
    }
    if (situacao != QLatin1String("F")) {
        m_dialogos.mensagem(QStringLiteral("Só são importados orçamentos fechados!"), Dialogos::Tipo::Aviso);
        return false;
    }
    const int v = venda();
    if (v <= 0) {
        m_dialogos.mensagem(QStringLiteral("Não há venda aberta para receber a importação!"), Dialogos::Tipo::Aviso);
        return false;
    }
    // The question is asked only when the sale has lines, and before the transaction, so that no
    // row stays locked while the operator decides. Answering no keeps the lines and adds the
    // quote's after them.
    const bool apagar = linhas(v) > 0
        && m_dialogos.confirmar(QStringLiteral("Deseja Excluir os Itens do PDV?"), QStringLiteral("Confirmação"));
    // A quote without a customer takes the company's default one; if that is not set either, NULL
    // is stored.
    const QVariant cliente = clienteOrcamento > 0 ? QVariant(clienteOrcamento) : parametro(QStringLiteral("CLIENTE_PADRAO"));
    struct Linha {
        int produto, grade;
        Quantidade qtd;
        Currency preco;
    };
    m_dados.Conexao.emTransacao(
        [&] {
        // The quote is marked first: two terminals importing it, the second finds it taken.
        QSqlQuery u = m_dados.Conexao.executar(
            QStringLiteral("UPDATE ORCAMENTO SET SITUACAO = 'I' WHERE CODIGO = ? AND SITUACAO = 'F'"), {codigo});
        // No row changed means the quote left status 'F' after the check above, so the same
        // message is used.
        if (u.numRowsAffected() != 1)
            throw Erro(jaImportado);
        travarVenda(v);
        // Done before the stock is read for the quote's lines, so what the removed lines give back
        // is available to them.
        if (apagar)
            apagarItens(v);
        // The sale's notes, seller, customer and name are overwritten with the quote's, even when
        // its existing lines are kept. FKORCAMENTO records which quote they came from.
        m_dados.Conexao.executar(
            QStringLiteral("UPDATE VENDAS_MASTER SET OBSERVACOES = ?, FK_VENDEDOR = ?, ID_CLIENTE = ?, NOME = ?, FKORCAMENTO = ? "
                           "WHERE CODIGO = ?"),
            {obs.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(obs.toString()), vendedor,
             cliente.isNull() ? nuloInt() : cliente, nome, codigo, v});
        // All lines are read into memory first, so the query is closed before the loop starts
        // writing.
        QList<Linha> linhasOrcamento;
        QSqlQuery l = m_dados.Conexao.executar(
            QStringLiteral("SELECT FK_PRODUTO, FK_GRADE, CAST(QTD AS VARCHAR(30)), CAST(PRECO AS VARCHAR(30)) "
                           "FROM ORCAMENTO_ITEM WHERE FK_ORCAMENTO = ? ORDER BY ITEM, CODIGO"),
            {codigo});
        while (l.next())
            linhasOrcamento << Linha {l.value(0).toInt(), l.value(1).toInt(), decimal(l.value(2)), decimal(l.value(3))};
        l.finish();
        const bool bloqueia = bloqueiaEstoque();
        for (const Linha& linha : linhasOrcamento) {
            // The stock is read afresh for each line because earlier ones have already lowered it.
            // With 5 in stock and the same product quoted as 3 and then 4, the first line takes 3
            // and the second is cut to 2 (when stock is blocked and tela is not "FPG").
            QSqlQuery p = m_dados.Conexao.executar(
                QStringLiteral("SELECT CAST(QTD_ATUAL AS VARCHAR(30)), SERVICO FROM PRODUTO WHERE CODIGO = ?"), {linha.produto});
            // A missing product aborts the whole import instead of dropping the line silently.
            if (!p.next())
                throw Erro(QStringLiteral("Produto %1 do orçamento não encontrado!").arg(linha.produto));
            const Quantidade estoque = decimal(p.value(0));
            const bool servico = p.value(1).toString().trimmed() == QLatin1String("S");
            p.finish();
            // With negative stock blocked, a product without stock is left out and one with
            // less than quoted comes in with what there is; services are never held back.
            const bool limita = bloqueia && !servico;
            if (limita && estoque <= Quantidade())
                continue;
            Quantidade qtd = linha.qtd;
            // Quoted 10 with 4 in stock: the line enters with 4.
            if (limita && qtd > estoque)
                qtd = estoque;
            // Also drops lines quoted with zero or a negative quantity, services included.
            if (qtd <= Quantidade())
                continue;
            // The price is the one quoted, not the product's current price.
            inserirLinha(v, linha.produto, qtd, linha.preco, linha.grade, false);
        }
        recalcular(v, desconto);
        },
        20);
    m_pdv.AbreVenda(v);
    m_dialogos.mensagem(QStringLiteral("Importação realizada com sucesso!"));
    return true;
}

// Copies a closed service order into the open sale. The order's own status is left as it is: the
// link FK_OS in the sale is what marks it as imported.
bool ImportarLogica::importarOS(int codigo)
{
    // Throws when a sale that is not cancelled carries this order, so cancelling that sale makes
    // the order importable again. It is called first to stop before any question is asked, and
    // again under the lock.
    const auto jaImportada = [&] {
        const QVariant pedido = m_dados.Conexao.valor(
            QStringLiteral("SELECT FIRST 1 CODIGO FROM VENDAS_MASTER WHERE FK_OS = ? AND SITUACAO <> 'C' ORDER BY CODIGO"), {codigo});
        if (pedido.isValid() && !pedido.isNull())
            throw Erro(QStringLiteral("OS já foi importada para o Pedido nº") + QString::number(pedido.toInt()));
    };
    jaImportada();
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CAST(VL_DESC_SERVICOS AS VARCHAR(30)), CAST(VL_DESC_PECAS AS VARCHAR(30)) FROM OS_MASTER "
                       "WHERE CODIGO = ? AND SITUACAO = 'F' AND FK_EMPRESA = ?"),
        {codigo, m_dados.idEmpresa});
    if (!q.next()) {
        m_dialogos.mensagem(QStringLiteral("OS não encontrada!"), Dialogos::Tipo::Aviso);
        return false;
    }
    // Discounts on services and on parts become one discount of the sale: 5.00 and 2.50 give 7.50,
    // and NULL counts as zero.
    const Currency desconto = decimal(q.value(0)) + decimal(q.value(1));
    q.finish();
    const int v = venda();
    if (v <= 0) {
        m_dialogos.mensagem(QStringLiteral("Não há venda aberta para receber a importação!"), Dialogos::Tipo::Aviso);
        return false;
    }
    // Asked before the transaction, so the operator's answer is not awaited with rows locked.
    const bool apagar = linhas(v) > 0 && m_dialogos.confirmar(QStringLiteral("Deseja Excluir os Itens?"), QStringLiteral("Confirmação"));
    // A sale carries one service order: keeping the lines of another one would leave that one
    // looking as if it had never been imported.
    const int osAtual = m_dados.Conexao.valor(QStringLiteral("SELECT FK_OS FROM VENDAS_MASTER WHERE CODIGO = ?"), {v}).toInt();
    // Does not apply when the operator agreed to delete the lines, or when the sale has none left:
    // then an old FK_OS has no lines behind it and may be overwritten.
    if (!apagar && osAtual > 0 && osAtual != codigo && linhas(v) > 0) {
        m_dialogos.mensagem(QStringLiteral("Esta venda já contém os itens da OS nº %1!\r\nExclua os itens para importar outra OS.")
                                .arg(osAtual),
                            Dialogos::Tipo::Aviso);
        return false;
    }
    // Seller and customer come from the company's parameters; a setting that is absent is written
    // as NULL.
    const QVariant vendedor = parametro(QStringLiteral("VENDEDOR_PADRAO"));
    const QVariant cliente = parametro(QStringLiteral("CLIENTE_PADRAO"));
    struct Linha {
        int produto;
        Quantidade qtd;
        Currency preco;
    };
    m_dados.Conexao.emTransacao(
        [&] {
        // The service order's row is the lock: two terminals importing it take turns, and the
        // second finds the first one's sale.
        QSqlQuery u = m_dados.Conexao.executar(
            QStringLiteral("UPDATE OS_MASTER SET SITUACAO = SITUACAO WHERE CODIGO = ? AND SITUACAO = 'F'"), {codigo});
        // No row matches when the order was reopened or removed after the check above.
        if (u.numRowsAffected() != 1)
            throw Erro(QStringLiteral("OS não encontrada!"));
        // Repeated now that the lock is held: a register that had to wait passed the first check
        // before the other one's sale carried the order.
        jaImportada();
        travarVenda(v);
        if (apagar)
            apagarItens(v);
        // FK_OS is what jaImportada looks for, so it has to be written in the same transaction as
        // the lines.
        m_dados.Conexao.executar(QStringLiteral("UPDATE VENDAS_MASTER SET FK_VENDEDOR = ?, ID_CLIENTE = ?, FK_OS = ? WHERE CODIGO = ?"),
                                 {vendedor.isNull() || !vendedor.isValid() ? nuloInt() : vendedor,
                                  cliente.isNull() || !cliente.isValid() ? nuloInt() : cliente, codigo, v});
        QList<Linha> linhasOS;
        QSqlQuery l = m_dados.Conexao.executar(
            QStringLiteral("SELECT FK_PRODUTO, CAST(QTD AS VARCHAR(30)), CAST(PRECO AS VARCHAR(30)) FROM OS_DETALHE "
                           "WHERE FK_OS_MASTER = ? ORDER BY CODIGO"),
            {codigo});
        while (l.next())
            linhasOS << Linha {l.value(0).toInt(), decimal(l.value(1)), decimal(l.value(2))};
        l.finish();
        // Quantities are not limited by stock here, unlike a quote's, because the order already
        // moved its stock; daOS = true also keeps inserirLinha from moving it again. Grade 0 is
        // stored as NULL.
        for (const Linha& linha : linhasOS)
            inserirLinha(v, linha.produto, linha.qtd, linha.preco, 0, true);
        recalcular(v, desconto);
        },
        20);
    m_pdv.AbreVenda(v);
    m_dialogos.mensagem(QStringLiteral("Importação realizada com sucesso!"));
    return true;
}

} // namespace quorel::pos
