// The payment screen: opening, payment rows, totals, customer, price table, discount and
// surcharge, and leaving it.
#include "pos/payment/pagamento.h"

#include "app/data/conflitos.h"
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "finance/valores.h"
#include "issuing/dmnfe.h"
#include "pos/payment/emissao_nfce.h"
#include "pos/payment/tef.h"
#include "pos/sale/pdv.h"
#include "pos/sale/precos.h"

#include <QSqlQuery>

namespace quorel::pos {

using financeiro::dinheiroDe;
using financeiro::duasCasas;
using financeiro::formatoBR;
using financeiro::sqlDinheiro;

namespace {

// Zero in these members means no customer or no price table, so it is written as a typed NULL.
// toInt() turns that NULL back into 0 when the sale is read.
QVariant inteiroOuNulo(int v)
{
    return v != 0 ? QVariant(v) : QVariant(QMetaType::fromType<int>());
}

// percentage x base / 100, two decimals, halves away from zero.
Currency porcentagem(Currency base, Currency percentual)
{
    // With two-decimal operands the product is exact at four decimals, so only the division
    // rounds: 5% of 10.50 is 52.5000, then 0.525, which becomes 0.53.
    return dividir(multiplicar(base, percentual, Arredondamento::MeioParaCima, 4), qint64(100), Arredondamento::MeioParaCima, 2);
}

// part / base x 100, two decimals, halves away from zero.
Currency percentualDe(Currency parte, Currency base)
{
    // The base must not be zero, so callers test the subtotal first. 10.00 of 30.00 is 1000 / 30,
    // giving 33.33.
    return dividir(parte * 100, base, Arredondamento::MeioParaCima, 2);
}

// Takes the punctuation out of a tax number and keeps its letters as well as its digits:
// "12.AB5/67-8" becomes "12AB5678".
QString somenteDigitosLetras(const QString& s)
{
    QString r;
    for (const QChar c : s)
        if (c.isLetterOrNumber())
            r += c;
    return r;
}

} // namespace

// Installs the two default callbacks. Both capture this, so they can only be called while the
// object lives, and each call builds its own short-lived issuing or card object.
PagamentoLogica::PagamentoLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
    // The sale's NFC-e, and the card rows charged through the program's card-payment service.
    emissaoFiscal = [this](const QString& tipo) {
        // Type "O" issues the document in contingency; any other type takes the normal
        // transmission.
        EmissaoNFCeVenda emissao(*this, issuing::TdmNFe::global(m_dados));
        return tipo == QLatin1String("O") ? emissao.Contingencia(QStringLiteral("C")) : emissao.btnTransmitirClick();
    };
    chamaTef = [this] { return CartaoTEFVenda(*this, TFrmTEF::global(m_dados)).ChamaTEF(); };
}

PagamentoLogica::~PagamentoLogica() = default;

// aoMudar is optional, so the logic also runs with no listener attached. Methods call this after
// their members are up to date, since the listener may read them back.
void PagamentoLogica::avisar()
{
    if (aoMudar)
        aoMudar();
}

// A column name cannot be a bound parameter, so campo goes into the SQL text and must be a name
// fixed in the code. A NULL or missing value comes back as an empty string, so a comparison with
// "S" reads it as switched off.
QString PagamentoLogica::empresa(const QString& campo) const
{
    return m_dados.Conexao.valor(QStringLiteral("SELECT %1 FROM EMPRESA WHERE CODIGO = ?").arg(campo), {m_dados.idEmpresa})
        .toString()
        .trimmed();
}

QVariant PagamentoLogica::parametro(const QString& campo) const
{
    // Returns the raw variant for the caller to convert: with no row for the company, toInt()
    // gives 0. As in empresa(), campo becomes part of the SQL text.
    return m_dados.Conexao.valor(QStringLiteral("SELECT %1 FROM VENDAS_PARAMETROS WHERE EMPRESA = ?").arg(campo),
                                 {m_dados.idEmpresa});
}

QVariant PagamentoLogica::terminal(const QString& campo) const
{
    // The row is found by the terminal's name, not by a code, so the settings follow whatever name
    // this terminal runs under.
    return m_dados.Conexao.valor(QStringLiteral("SELECT %1 FROM VENDAS_TERMINAIS WHERE NOME = ?").arg(campo),
                                 {m_dados.nometerminal});
}

bool PagamentoLogica::terminalCaixa() const
{
    return m_dados.TerminalCaixa;
}

QString PagamentoLogica::legenda() const
{
    return m_pagina == Pagina::Pagamento ? QStringLiteral("Forma de Pagamento") : QStringLiteral("Tipo de Impressão");
}

// --- opening -------------------------------------------------------------------------------------

bool PagamentoLogica::abrir(int venda)
{
    // Starts from an empty record so nothing of a sale opened before survives. carregarVenda()
    // sets the code back to 0 when the company has no such sale, and the opening then stops before
    // any payment row is touched.
    m_venda = VendaPagamento();
    m_venda.codigo = venda;
    carregarVenda();
    if (m_venda.codigo == 0)
        return false;
    m_vPessoa = m_venda.nome;
    m_tag = empresa(QStringLiteral("TABELA_PRECO")) == QLatin1String("S") ? 2 : 1;
    m_habDesconto = empresa(QStringLiteral("HABILITA_DESCONTO_PDV")) == QLatin1String("S");
    m_habAcrescimo = empresa(QStringLiteral("HABILITA_ACRESCIMO")) == QLatin1String("S");
    m_dados.tela = QStringLiteral("FPG");
    m_pagina = Pagina::Pagamento;
    // Payments typed in an earlier attempt start again from zero; what the card service
    // approved stays.
    ZeraFPG();
    m_centro = !m_dados.checanfce(venda);
    // A signed document kept by a closing that was cut short: the next F4 consults the authority
    // about it (or sends it, if issued in contingency) and closes the sale with it, so the sale
    // must still be worth what the document says. One the authority refused has no text kept.
    m_documentoGerado = m_dados.Conexao
                            .valor(QStringLiteral("SELECT FIRST 1 1 FROM NFCE_MASTER WHERE FK_VENDA = ? AND FKEMPRESA = ? "
                                                  "AND SITUACAO = 'O' AND XML CONTAINING '<Signature'"),
                                   {venda, m_dados.idEmpresa})
                            .isValid();
    // fechar() leaves without asking or reversing anything once vFinalizou is set, so it has to be
    // cleared for each sale opened.
    vFinalizou = false;
    vMudouEstoque = false;
    // CadastraFPG() only writes to the database, so the rows are read again after it. Gera() comes
    // last because it needs a row to put the suggested amount in.
    CadastraFPG();
    carregarLinhas();
    Gera();
    avisar();
    return true;
}

// Money columns are cast to text and converted to Currency, so no amount passes through floating
// point. The LEFT JOINs let a sale without customer, seller, deliverer or price table load too.
// Values are read by position, so a column added in the middle of the SELECT shifts every index
// after it.
void PagamentoLogica::carregarVenda()
{
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT VM.CODIGO, VM.ID_CLIENTE, VM.NOME, PE.RAZAO, PE.CNPJ, VE.NOME, EN.NOME, VM.FK_VENDEDOR, VM.CPF_NOTA, "
                       "VM.OBSERVACOES, CAST(VM.SUBTOTAL AS VARCHAR(30)), CAST(VM.PERCENTUAL AS VARCHAR(30)), "
                       "CAST(VM.DESCONTO AS VARCHAR(30)), CAST(VM.PERCENTUAL_ACRESCIMO AS VARCHAR(30)), "
                       "CAST(VM.ACRESCIMO AS VARCHAR(30)), CAST(VM.TOTAL AS VARCHAR(30)), CAST(VM.DINHEIRO AS VARCHAR(30)), "
                       "CAST(VM.TROCO AS VARCHAR(30)), CAST(VM.TOTAL_TROCA AS VARCHAR(30)), VM.FK_TABELA, TP.DESCRICAO, "
                       "VM.FK_OS, VM.FKORCAMENTO, VM.SITUACAO, VM.DATA_EMISSAO FROM VENDAS_MASTER VM "
                       "LEFT JOIN PESSOA PE ON PE.CODIGO = VM.ID_CLIENTE LEFT JOIN VENDEDORES VE ON VE.CODIGO = VM.FK_VENDEDOR "
                       "LEFT JOIN ENTREGADOR EN ON EN.CODIGO = VM.FK_ENTREGADOR "
                       "LEFT JOIN TABELA_PRECO TP ON TP.CODIGO = VM.FK_TABELA WHERE VM.CODIGO = ? AND VM.FKEMPRESA = ?"),
        {m_venda.codigo, m_dados.idEmpresa});
    // A sale of another company is treated like one that does not exist; code 0 tells abrir() so.
    if (!q.next()) {
        m_venda.codigo = 0;
        return;
    }
    VendaPagamento& v = m_venda;
    v.cliente = q.value(1).toInt();
    v.nome = q.value(2).toString();
    v.razaoCliente = q.value(3).toString();
    v.cnpjCliente = q.value(4).toString();
    v.vendedor = q.value(5).toString();
    v.entregador = q.value(6).toString();
    v.codigoVendedor = q.value(7).toInt();
    v.cpfNota = q.value(8).toString().trimmed();
    v.observacoes = q.value(9).toString();
    v.subtotal = dinheiroDe(q.value(10));
    v.percentual = dinheiroDe(q.value(11));
    v.desconto = dinheiroDe(q.value(12));
    v.percentualAcrescimo = dinheiroDe(q.value(13));
    v.acrescimo = dinheiroDe(q.value(14));
    v.total = dinheiroDe(q.value(15));
    v.dinheiro = dinheiroDe(q.value(16));
    v.troco = dinheiroDe(q.value(17));
    v.totalTroca = dinheiroDe(q.value(18));
    v.tabela = q.value(19).toInt();
    v.tabelaNome = q.value(20).toString();
    v.os = q.value(21).toInt();
    v.orcamento = q.value(22).toInt();
    v.situacao = q.value(23).toString().trimmed();
    v.emissao = q.value(24).toDate();
}

// Rebuilds the list in CODIGO order. A row's position here is the index that definirValor(),
// excluirLinha() and the letter keys work with, so any index or reference held from before the
// call may no longer fit.
void PagamentoLogica::carregarLinhas()
{
    m_linhas.clear();
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT FPG.CODIGO, FPG.ID_FORMA, FPG.TIPO, F.DESCRICAO, F.GERACR, CAST(FPG.VALOR AS VARCHAR(30)), "
                       "CAST(FPG.TROCO AS VARCHAR(30)), FPG.FEZ_TEF FROM VENDAS_FPG FPG "
                       "LEFT JOIN FORMA_PAGAMENTO F ON F.CODIGO = FPG.ID_FORMA WHERE FPG.VENDAS_MASTER = ? ORDER BY FPG.CODIGO"),
        {m_venda.codigo});
    while (q.next()) {
        LinhaPagamento l;
        l.codigo = q.value(0).toInt();
        l.forma = q.value(1).toInt();
        l.tipo = q.value(2).toString().trimmed();
        l.descricao = q.value(3).toString();
        l.geracr = q.value(4).toString().trimmed();
        l.valor = dinheiroDe(q.value(5));
        l.troco = dinheiroDe(q.value(6));
        l.fezTef = q.value(7).toString().trimmed() == QLatin1String("S");
        m_linhas << l;
    }
}

// --- rows ----------------------------------------------------------------------------------------

void PagamentoLogica::CadastraFPG()
{
    transacaoEntreTerminais(m_dados.Conexao, [&] {
        // The sale row is the lock: two terminals opening the payment of one sale take turns, and
        // the second finds the first one's rows (one row per method, never two). A sale already
        // finished keeps the rows it was paid with.
        if (!travarVendaAberta())
            return;
        // NOT EXISTS leaves out the methods the sale already has, so opening the payment again
        // adds only methods that are missing.
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT F.CODIGO, F.TIPO FROM FORMA_PAGAMENTO F WHERE F.ATIVO = 'S' AND NOT EXISTS "
                           "(SELECT 1 FROM VENDAS_FPG V WHERE V.VENDAS_MASTER = ? AND V.ID_FORMA = F.CODIGO) ORDER BY F.CODIGO"),
            {m_venda.codigo});
        // The missing methods are collected and the query is finished first, so the inserts into
        // VENDAS_FPG do not run while a cursor that reads the same table is still open.
        QList<std::pair<int, QString>> faltam;
        while (q.next())
            faltam.append({q.value(0).toInt(), q.value(1).toString().trimmed()});
        q.finish();
        // New rows start at zero with FEZ_TEF 'N', the mark that lets the other methods change,
        // clear or delete them. A method with a blank type is stored with a NULL type.
        for (const auto& [forma, tipo] : faltam)
            m_dados.Conexao.executar(
                QStringLiteral("INSERT INTO VENDAS_FPG (CODIGO, VENDAS_MASTER, ID_FORMA, VALOR, TROCO, FK_USUARIO, SITUACAO, FEZ_TEF, "
                               "TIPO) VALUES (?, ?, ?, 0, 0, ?, NULL, 'N', ?)"),
                {m_dados.Numerador(QStringLiteral("VENDAS_FPG")), m_venda.codigo, forma, m_dados.idUsuario,
                 tipo.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(tipo)});
    });
}

// Setting CODIGO to itself changes no data but takes the row's lock. A finished sale, or one whose
// row is gone, matches nothing and gives false.
bool PagamentoLogica::travarVendaAberta()
{
    // Locks the sale row as its closing does, and only while the sale is not finished; inside
    // a transaction, so the answer holds until it ends.
    QSqlQuery u = m_dados.Conexao.executar(
        QStringLiteral("UPDATE VENDAS_MASTER SET CODIGO = CODIGO WHERE CODIGO = ? AND SITUACAO <> 'F' RETURNING OLD.CODIGO"),
        {m_venda.codigo});
    // Firebird can answer an UPDATE with RETURNING that matched nothing with one row of NULLs, so
    // next() alone does not prove that the sale was locked.
    const bool aberta = u.next() && !u.value(0).isNull();
    u.finish();
    // The copy in memory is marked finished as well: Gera() then suggests no payment, and
    // gravarVenda() clears the rows left at zero.
    if (!aberta)
        m_venda.situacao = QStringLiteral("F");
    return aberta;
}

// Resets the typed amounts in the database and then in memory. Rows approved on the card are left
// out by FEZ_TEF = 'N'.
void PagamentoLogica::ZeraFPG()
{
    transacaoEntreTerminais(m_dados.Conexao, [&] {
        // Only an open sale's payments start again from zero: another terminal may have just
        // finished this one, and its closing deletes the rows it finds at zero.
        if (travarVendaAberta())
            m_dados.Conexao.executar(QStringLiteral("UPDATE VENDAS_FPG SET VALOR = 0 WHERE VENDAS_MASTER = ? AND FEZ_TEF = 'N'"),
                                     {m_venda.codigo});
    });
    // Runs even when the sale was found finished, so the screen shows the rows as the other
    // terminal left them.
    carregarLinhas();
}

// Clears both fields before the early return, so the total and end date of an order read earlier
// never carry over to a sale without one.
void PagamentoLogica::BuscaOS()
{
    m_osTotalProdutos = Currency();
    m_osTermino = QDate();
    if (empresa(QStringLiteral("LOJA_ROUPA")) != QLatin1String("S") || m_venda.os == 0)
        return;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT DATA_TERMINO, CAST(TOTAL_PRODUTOS AS VARCHAR(30)) FROM OS_MASTER WHERE CODIGO = ?"), {m_venda.os});
    if (q.next()) {
        m_osTermino = q.value(0).toDate();
        m_osTotalProdutos = dinheiroDe(q.value(1));
    }
}

// Starts the payment over: every call drops the typed amounts and then may suggest one in the
// first row. It reads m_venda.total, so whoever changes a discount, surcharge or price table must
// update the total before calling it.
void PagamentoLogica::Gera()
{
    ZeraFPG();
    // What is left now is what the card service approved (or, on a sale another terminal has
    // finished, what it was paid with).
    if (m_venda.situacao == QLatin1String("F") || duasCasas(totalLinhas().value_or(Currency())) == duasCasas(m_venda.total) || m_linhas.isEmpty()) {
        // Nothing is left to suggest. A sale of 80.00 with 80.00 already approved on the card
        // would otherwise be charged a second time.
        avisar();
        return;
    }
    BuscaOS();
    if (empresa(QStringLiteral("PAGAMENTO_DINHEIRO")) == QLatin1String("S") && !m_linhas.first().fezTef) {
        // An empty optional means that no amount is suggested, which differs from suggesting zero:
        // definirValor() is then not called and the row keeps its value.
        std::optional<Currency> valor;
        // The full total is suggested only while no row holds an amount. With 40.00 of a 100.00
        // sale approved on the card, suggesting 100.00 would bring the rows to 140.00.
        if (totalLinhas().value_or(Currency()) <= Currency())
            valor = m_venda.total;
        if (empresa(QStringLiteral("LOJA_ROUPA")) == QLatin1String("S"))
            valor = m_osTotalProdutos;
        if (valor)
            definirValor(0, *valor);
    }
    avisar();
}

// Checks the amount, writes it under the sale's lock, and only then changes the row in memory. An
// index outside the list is ignored; a negative amount or one above the limit throws before the
// database is touched.
void PagamentoLogica::definirValor(int linha, Currency valor)
{
    if (linha < 0 || linha >= m_linhas.size())
        return;
    LinhaPagamento& l = m_linhas[linha];
    if (l.fezTef) {
        // Leaving a card row with its amount unchanged gives no warning; only a different amount
        // does.
        if (duasCasas(valor) != l.valor)
            m_dialogos.mensagem(QStringLiteral("Pagamento aprovado no cartão não pode ser alterado!"), Dialogos::Tipo::Aviso);
        return;
    }
    if (valor.isNegative())
        throw Erro(QStringLiteral("O valor do pagamento não pode ser negativo!"));
    if (const QString teto = acimaDoTetoPDV(valor, QStringLiteral("Valor do pagamento")); !teto.isEmpty())
        throw Erro(teto);
    // Rounded once, so the database and m_linhas receive the same two-decimal value.
    const Currency v = duasCasas(valor);
    bool aberta = true;
    transacaoEntreTerminais(m_dados.Conexao, [&] {
        // A sale another terminal has finished keeps what it was paid with.
        aberta = travarVendaAberta();
        if (!aberta)
            return;
        // The condition on FEZ_TEF is tested again in the database, because the row may have been
        // approved or deleted since m_linhas was read. In either case no row matches and the
        // operator gets the message below.
        QSqlQuery u = m_dados.Conexao.executar(
            QStringLiteral("UPDATE VENDAS_FPG SET VALOR = CAST(? AS NUMERIC(18,2)) WHERE CODIGO = ? AND FEZ_TEF = 'N'"),
            {v.toString(2), l.codigo});
        if (u.numRowsAffected() != 1)
            throw Erro(QStringLiteral("A forma de pagamento %1 não existe mais nesta venda.").arg(l.descricao));
    });
    if (!aberta) {
        // Reloading empties m_linhas, so the reference l must not be used after this line.
        carregarLinhas();
        m_dialogos.mensagem(QStringLiteral("A venda %1 já foi finalizada em outro terminal.").arg(m_venda.codigo),
                            Dialogos::Tipo::Aviso);
        avisar();
        return;
    }
    // Reached only when the transaction has ended well; an error thrown inside it leaves the
    // amount in memory as it was.
    l.valor = v;
    avisar();
}

// Returns true only when the deletion was carried out on an open sale. The method is removed for
// this payment only: CadastraFPG() adds it again the next time the sale is opened, if it is still
// active.
bool PagamentoLogica::excluirLinha(int linha)
{
    if (linha < 0 || linha >= m_linhas.size())
        return false;
    if (m_linhas[linha].fezTef) {
        m_dialogos.mensagem(QStringLiteral("Pagamento aprovado no cartão não pode ser excluído!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (!m_dialogos.confirmar(QStringLiteral("Deseja excluir esta forma de pagamento da venda?")))
        return false;
    // The row's code is taken out before the transaction, because the list is rebuilt afterwards
    // and the same index may then belong to another row.
    const int codigo = m_linhas[linha].codigo;
    bool aberta = true;
    transacaoEntreTerminais(m_dados.Conexao, [&] {
        aberta = travarVendaAberta();
        if (aberta)
            m_dados.Conexao.executar(QStringLiteral("DELETE FROM VENDAS_FPG WHERE CODIGO = ? AND FEZ_TEF = 'N'"), {codigo});
    });
    carregarLinhas();
    if (!aberta) {
        m_dialogos.mensagem(QStringLiteral("A venda %1 já foi finalizada em outro terminal.").arg(m_venda.codigo),
                            Dialogos::Tipo::Aviso);
        avisar();
        return false;
    }
    avisar();
    return true;
}

// Row 0 is A, row 2 is C and row 25 is Z. Rows past the 26th have no letter, and teclaLetra() does
// the reverse.
QString PagamentoLogica::tecla(int linha)
{
    return linha >= 0 && linha < 26 ? QString(QChar(u'A' + linha)) : QString();
}

// No rows at all gives nullopt, not zero, so callers can tell an empty list from rows that still
// hold no amount.
std::optional<Currency> PagamentoLogica::totalLinhas() const
{
    if (m_linhas.isEmpty())
        return std::nullopt;
    Currency t;
    for (const LinhaPagamento& l : m_linhas)
        t += l.valor;
    return t;
}

// Never negative: on a sale of 100.00, rows of 70.00 leave 30.00 and rows of 120.00 leave zero.
// The excess is for troco() to deal with.
Currency PagamentoLogica::restante() const
{
    const auto t = totalLinhas();
    if (!t)
        return m_venda.total;
    return *t < m_venda.total ? m_venda.total - *t : Currency();
}

QString PagamentoLogica::textoRestante() const
{
    return formatoBR(restante());
}

Currency PagamentoLogica::pagoDinheiro() const
{
    Currency t;
    for (const LinhaPagamento& l : m_linhas)
        if (l.tipo == QLatin1String("D"))
            t += l.valor;
    return t;
}

// Takes every row that is not of type "D", including rows with no type, so this and pagoDinheiro()
// together always add up to the rows' total.
Currency PagamentoLogica::pagoOutros() const
{
    Currency t;
    for (const LinhaPagamento& l : m_linhas)
        if (l.tipo != QLatin1String("D"))
            t += l.valor;
    return t;
}

// Worked out from the rows each time, not from the troco stored with the sale. On a sale of 80.00,
// 50.00 in cash and 50.00 on the card give 20.00 of change; 100.00 on the card alone gives none.
Currency PagamentoLogica::troco() const
{
    // Change only ever comes out of cash.
    if (pagoDinheiro().isZero())
        return {};
    const Currency t = pagoDinheiro() + pagoOutros() - m_venda.total;
    return t > Currency() ? t : Currency();
}

QString PagamentoLogica::textoTroco() const
{
    return formatoBR(troco());
}

// Puts what is still unpaid in the row of the letter: with 40.00 in row A of a 100.00 sale,
// pressing B on an empty row writes 60.00 there. Returns the row's index, or -1 when the letter
// has no row.
int PagamentoLogica::teclaLetra(QChar letra)
{
    const QChar c = letra.toUpper();
    if (c < u'A' || c > u'Z')
        return -1;
    const int linha = c.unicode() - u'A';
    if (linha >= m_linhas.size())
        return -1;
    const Currency falta = restante();
    // Once the sale is covered, the letter only selects the row; without this test it would
    // overwrite the row's amount with zero.
    if (falta > Currency())
        definirValor(linha, falta);
    return linha;
}

// Paying more than the total counts as complete. An empty list counts as zero, so only a sale with
// no value is complete without rows.
bool PagamentoLogica::pagamentoCompleto() const
{
    return totalLinhas().value_or(Currency()) >= m_venda.total;
}

// --- customer ------------------------------------------------------------------------------------

QList<ClienteEncontrado> PagamentoLogica::pesquisarClientes(const QString& texto) const
{
    // The name matches from its start, or anywhere when PESQUISA_POR_PARTE is "S": "LAR" then also
    // finds "SOLAR". The tax number matches from its start in both cases. Blank text lists the
    // first 100 names, and IS DISTINCT FROM keeps people whose CCF is NULL.
    const QString t = texto.trimmed().toUpper();
    const bool porParte = empresa(QStringLiteral("PESQUISA_POR_PARTE")) == QLatin1String("S");
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT FIRST 100 CODIGO, RAZAO, CNPJ FROM PESSOA WHERE (CLI = 'S' OR PARC = 'S') AND CCF IS DISTINCT FROM 'S' "
                       "AND ((RAZAO LIKE ?) OR (CNPJ LIKE ?)) ORDER BY RAZAO"),
        {QString((porParte ? QStringLiteral("%") : QString()) + t + u'%'), QString(t.left(14) + u'%')});
    QList<ClienteEncontrado> r;
    while (q.next())
        r << ClienteEncontrado {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
    return r;
}

// A null pointer means that nobody was chosen: it throws before the sale changes. Otherwise the
// customer's name and tax number replace the sale's, and AtualizaTotal() saves them.
void PagamentoLogica::GetCliente(const ClienteEncontrado* escolhido)
{
    if (!escolhido)
        throw Erro(QStringLiteral("Pessoa não foi encontrada!"));
    m_venda.cliente = escolhido->codigo;
    m_venda.nome = escolhido->razao;
    m_venda.razaoCliente = escolhido->razao;
    m_venda.cnpjCliente = escolhido->cnpj;
    AtualizaTotal();
}

// Keeps only digits, at most 20; blank text clears the field. It saves through gravarVenda()
// because AtualizaTotal() could put the customer's own tax number back over the one just typed.
void PagamentoLogica::definirCpfNota(const QString& cpf)
{
    QString d;
    for (const QChar c : cpf)
        if (c.isDigit())
            d += c;
    m_venda.cpfNota = d.left(20);
    gravarVenda();
}

void PagamentoLogica::definirObservacoes(const QString& texto)
{
    m_venda.observacoes = texto;
    gravarVenda();
}

void PagamentoLogica::AtualizaTotal()
{
    const int padrao = parametro(QStringLiteral("CLIENTE_PADRAO")).toInt();
    // The default customer and customers without a tax number leave the typed CPF as it is; for
    // anyone else the document carries the customer's own number.
    if (m_venda.cliente != padrao && !m_venda.cnpjCliente.trimmed().isEmpty())
        m_venda.cpfNota = somenteDigitosLetras(m_venda.cnpjCliente);
    m_venda.total = m_venda.subtotal - m_venda.desconto + m_venda.acrescimo;
    gravarVenda();
}

void PagamentoLogica::gravarVenda()
{
    // The total is worked out again at every save, so the stored total agrees with its parts
    // whichever field changed: 100.00 with 10.00 off and 5.00 added is 95.00.
    m_venda.total = m_venda.subtotal - m_venda.desconto + m_venda.acrescimo;
    transacaoEntreTerminais(m_dados.Conexao, [&] {
        QSqlQuery u = m_dados.Conexao.executar(
            QStringLiteral("UPDATE VENDAS_MASTER SET ID_CLIENTE = ?, NOME = ?, CPF_NOTA = ?, OBSERVACOES = ?, "
                           "PERCENTUAL = CAST(? AS NUMERIC(18,2)), DESCONTO = CAST(? AS NUMERIC(18,2)), "
                           "PERCENTUAL_ACRESCIMO = CAST(? AS NUMERIC(18,2)), ACRESCIMO = CAST(? AS NUMERIC(18,2)), "
                           "TOTAL = CAST(? AS NUMERIC(18,2)), FK_TABELA = ?, DINHEIRO = CAST(? AS NUMERIC(18,2)), "
                           "TROCO = CAST(? AS NUMERIC(18,2)), TOTAL_TROCA = CAST(? AS NUMERIC(18,2)) WHERE CODIGO = ?"),
            {inteiroOuNulo(m_venda.cliente), m_venda.nome.left(100), m_venda.cpfNota.left(20), m_venda.observacoes,
             sqlDinheiro(m_venda.percentual), sqlDinheiro(m_venda.desconto), sqlDinheiro(m_venda.percentualAcrescimo),
             sqlDinheiro(m_venda.acrescimo), sqlDinheiro(m_venda.total), inteiroOuNulo(m_venda.tabela),
             sqlDinheiro(m_venda.dinheiro), sqlDinheiro(m_venda.troco), sqlDinheiro(m_venda.totalTroca), m_venda.codigo});
        // The WHERE names a single sale, so any count other than one means the row is gone, and
        // the error is raised instead of losing the change silently.
        if (u.numRowsAffected() != 1)
            throw Erro(QStringLiteral("A venda %1 não existe mais: foi excluída em outro terminal.").arg(m_venda.codigo));
    });
    // A finished sale keeps no payment rows left at zero.
    if (m_venda.situacao == QLatin1String("F") || m_venda.situacao == QLatin1String("T") || m_venda.situacao == QLatin1String("G"))
        ApagaFpgZerada();
    avisar();
}

// Card rows stay even at zero. The list is read again and can get shorter, so row indexes held by
// a caller may change.
void PagamentoLogica::ApagaFpgZerada()
{
    transacaoEntreTerminais(m_dados.Conexao, [&] {
        m_dados.Conexao.executar(QStringLiteral("DELETE FROM VENDAS_FPG WHERE VENDAS_MASTER = ? AND VALOR = 0 AND FEZ_TEF = 'N'"),
                                 {m_venda.codigo});
    });
    carregarLinhas();
}

void PagamentoLogica::recusarSeDocumentoGerado() const
{
    // Callers run this before they touch m_venda, and only when the new value differs from the
    // current one, so passing through an unchanged field is not refused.
    if (m_documentoGerado)
        throw Erro(QStringLiteral("A NFC-e desta venda já foi gerada e pode já estar autorizada pela SEFAZ: "
                                  "o valor da venda não pode mais ser alterado."));
}

// --- price table ---------------------------------------------------------------------------------

QList<TabelaPrecoOpcao> PagamentoLogica::tabelas() const
{
    // A table without a company is shared by all of them, and one whose ATIVO is NULL counts as
    // active.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DESCRICAO, CAST(ACRESCIMO AS VARCHAR(30)) FROM TABELA_PRECO "
                       "WHERE (FKEMPRESA = ? OR FKEMPRESA IS NULL) AND ATIVO IS DISTINCT FROM 'N' ORDER BY DESCRICAO"),
        {m_dados.idEmpresa});
    QList<TabelaPrecoOpcao> r;
    while (q.next())
        r << TabelaPrecoOpcao {q.value(0).toInt(), q.value(1).toString(), dinheiroDe(q.value(2))};
    return r;
}

void PagamentoLogica::escolherTabela(int codigo)
{
    if (codigo != m_venda.tabela)
        recusarSeDocumentoGerado();
    // A code that is not among the company's active tables leaves the name blank and the
    // percentage at zero, which also takes away the surcharge the sale had.
    Currency perc;
    QString nome;
    for (const TabelaPrecoOpcao& t : tabelas())
        if (t.codigo == codigo) {
            perc = t.acrescimo;
            nome = t.descricao;
        }
    m_venda.tabela = codigo;
    m_venda.tabelaNome = nome;
    m_venda.percentualAcrescimo = perc;
    // The table acts as a surcharge on the subtotal and leaves the item prices alone: a 5% table
    // on 200.00 adds 10.00.
    m_venda.acrescimo = porcentagem(m_venda.subtotal, perc);
    if (perc > Currency() && m_venda.percentualAcrescimo > Currency() && !m_venda.temOsOuOrcamento()) {
        // Surcharge and discount exclude each other, except on a sale that comes from a service
        // order or a quote, which keeps both.
        m_venda.percentual = Currency();
        m_venda.desconto = Currency();
    }
    gravarVenda();
    AtualizaTotal();
    // The total may have changed, so amounts typed against the old one are dropped and suggested
    // again.
    Gera();
}

// --- discount and surcharge ----------------------------------------------------------------------

void PagamentoLogica::edtPercenutalExit(Currency percentual)
{
    // Refused before anything changes: a discount outside 0 and the sale's value would write a
    // negative total or charge more than the items.
    if (percentual.isNegative() || percentual > Currency::fromInt(100))
        throw Erro(QStringLiteral("O desconto deve estar entre 0% e 100%."));
    if (percentual != m_venda.percentual)
        recusarSeDocumentoGerado();
    m_venda.percentual = percentual;
    // On a sale from a service order or a quote only the percentage is replaced; the discount in
    // money and the surcharge stay. On the others, 10% of 150.00 sets 15.00 and removes the
    // surcharge.
    if (!m_venda.temOsOuOrcamento()) {
        m_venda.desconto = porcentagem(m_venda.subtotal, percentual);
        if (percentual > Currency()) {
            m_venda.percentualAcrescimo = Currency();
            m_venda.acrescimo = Currency();
        }
    }
    AtualizaTotal();
    if (terminalCaixa())
        Gera();
}

void PagamentoLogica::edtDescontoExit(Currency desconto)
{
    // The amount is compared after rounding, so 50.004 on a sale of 50.00 is accepted as 50.00. A
    // discount equal to the subtotal is allowed.
    if (desconto.isNegative() || duasCasas(desconto) > m_venda.subtotal)
        throw Erro(QStringLiteral("O desconto deve estar entre R$ 0,00 e R$ %1, o valor da venda.").arg(m_venda.subtotal.toStringBR(2)));
    if (duasCasas(desconto) != m_venda.desconto)
        recusarSeDocumentoGerado();
    m_venda.desconto = duasCasas(desconto);
    // Skipped on a zero subtotal, which would mean dividing by zero. The typed amount stays the
    // reference: 1.00 off 300.00 shows as 0.33%, and 0.33% worked back would give only 0.99.
    if (m_venda.subtotal > Currency())
        m_venda.percentual = percentualDe(m_venda.desconto, m_venda.subtotal);
    if (m_venda.desconto > Currency()) {
        m_venda.percentualAcrescimo = Currency();
        m_venda.acrescimo = Currency();
    }
    AtualizaTotal();
    if (terminalCaixa())
        Gera();
}

void PagamentoLogica::edtPercentualAcrescimoExit(Currency percentual)
{
    // With the surcharge switched off for the company, the typed value is ignored without a
    // message and the sale stays as it was.
    if (!m_habAcrescimo)
        return;
    if (percentual.isNegative())
        throw Erro(QStringLiteral("O acréscimo não pode ser negativo."));
    if (percentual != m_venda.percentualAcrescimo)
        recusarSeDocumentoGerado();
    // The limit applies to the resulting amount, not to the percentage, so the same percentage can
    // pass on a small sale and be refused on a large one.
    if (const QString teto = acimaDoTetoPDV(porcentagem(m_venda.subtotal, percentual), QStringLiteral("Acréscimo")); !teto.isEmpty())
        throw Erro(teto);
    m_venda.percentualAcrescimo = percentual;
    m_venda.acrescimo = porcentagem(m_venda.subtotal, percentual);
    if (percentual > Currency() && !m_venda.temOsOuOrcamento()) {
        m_venda.percentual = Currency();
        m_venda.desconto = Currency();
    }
    AtualizaTotal();
    Gera();
}

void PagamentoLogica::edtAcrescimoExit(Currency acrescimo)
{
    if (!m_habAcrescimo)
        return;
    if (acrescimo.isNegative())
        throw Erro(QStringLiteral("O acréscimo não pode ser negativo."));
    if (duasCasas(acrescimo) != m_venda.acrescimo)
        recusarSeDocumentoGerado();
    if (const QString teto = acimaDoTetoPDV(acrescimo, QStringLiteral("Acréscimo")); !teto.isEmpty())
        throw Erro(teto);
    m_venda.acrescimo = duasCasas(acrescimo);
    // The percentage follows the typed amount: 7.50 on 60.00 gives 12.50%. A zero subtotal keeps
    // the earlier percentage, as there is nothing to divide by.
    if (m_venda.subtotal > Currency())
        m_venda.percentualAcrescimo = percentualDe(m_venda.acrescimo, m_venda.subtotal);
    if (m_venda.acrescimo > Currency() && m_venda.percentualAcrescimo > Currency() && !m_venda.temOsOuOrcamento()) {
        m_venda.percentual = Currency();
        m_venda.desconto = Currency();
    }
    AtualizaTotal();
    if (terminalCaixa())
        Gera();
}

// --- leaving -------------------------------------------------------------------------------------

bool PagamentoLogica::fechar()
{
    // A finished sale leaves at once, before the reversal below, which would otherwise undo the
    // money rows of a sale that was paid.
    if (vFinalizou)
        return true;
    // Whatever F10 posted goes at once: a sale that was not finished keeps no money rows.
    m_dados.EstornaFinanceiro(m_venda.codigo);
    // From the closing page, leaving only goes back to the payment page; false tells the caller to
    // stay on the screen. Leaving again from there asks for confirmation.
    if (m_pagina == Pagina::Finaliza) {
        m_pagina = Pagina::Pagamento;
        avisar();
        return false;
    }
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza de que deseja sair da tela de forma de pagamento?")))
        return false;
    // Undoes the "FPG" set by abrir(), and only once the operator has confirmed, so a refused exit
    // still counts as being in the payment screen.
    m_dados.tela = QStringLiteral("PDV");
    return true;
}

} // namespace quorel::pos
