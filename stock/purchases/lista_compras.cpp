/*
 * Lists a company's purchases and reopens, cancels or prints the selected one. Each change to the
 * filter goes through filtrar, which has montarConsultaCompra build the list and sum statements
 * from one condition, then reads rows in blocks from an open cursor. The actions check the loaded
 * row first and ask the user, but that row may be stale, so reabrirCompra and cancelarCompra
 * repeat the checks on the locked purchase inside their transaction. After an action the list is
 * read again and the selection is looked up by purchase number.
 */
#include "stock/purchases/lista_compras.h"

#include "app/data/dados.h"
#include "app/data/estoque.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "app/shell/permissoes.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "report/ui/adaptador.h"
#include "stock/purchases/arquivo_compras.h"

#include <QSqlQuery>
#include <algorithm>

namespace quorel::compras {

namespace {

// Rows read at a time, both for the first screen and for each later request.
constexpr int kBloco = 200;

// The expression is pasted into the SQL text itself, so it must stay a constant from this table;
// what the user types is bound as a parameter.
struct ColunaDef {
    const char* titulo;
    const char* expressao;
};
// The position in this table is the filter's idx, so the order must agree with the Cc constants
// that montarConsultaCompra and aceitaCaractere compare it with.
const ColunaDef kColunas[] = {
    {"Número", "CO.ID"},
    {"Dt.Emissão", "CO.DTEMISSAO"},
    {"Dt.Entrada", "CO.DTENTRADA"},
    {"NºNota", "CO.NR_NOTA"},
    {"Fornecedor", "PES.RAZAO"},
    {"Chave", "CO.CHAVE"},
    {"Total", "CO.TOTAL"},
};
constexpr int kNumColunas = int(sizeof(kColunas) / sizeof(kColunas[0]));

// Locks the purchase's row and returns its state and fiscal flag; the purchase must be the
// company's.
std::pair<QString, QString> travarCompraDaLista(TDados& dados, int id)
{
    // This first read only settles that the purchase exists and belongs to the company; its status
    // is not used, since the row is not locked yet.
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT STATUS, EHFISCAL, EMPRESA FROM COMPRA WHERE ID = ?"), {id});
    if (!q.next() || q.value(2).toInt() != dados.idEmpresa)
        throw Erro(QStringLiteral("Compra %1 não encontrada.").arg(id));
    q.finish();
    // The update takes the row: a second terminal reopening or cancelling it waits or conflicts.
    dados.Conexao.executar(QStringLiteral("UPDATE COMPRA SET STATUS = STATUS WHERE ID = ?"), {id});
    // Status and flag are read after the update has taken the row, so callers decide on the values
    // as they stand under the lock. The lock lasts until the transaction ends, so this has to be
    // called inside one.
    QSqlQuery s = dados.Conexao.executar(QStringLiteral("SELECT STATUS, EHFISCAL FROM COMPRA WHERE ID = ?"), {id});
    s.next();
    return {s.value(0).toString().trimmed(), s.value(1).toString().trimmed()};
}

// A part payment is enough: any payable of the purchase with VLPAGO above 0 counts.
bool pagamentoFeito(TDados& dados, int id)
{
    return dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM CPAGAR WHERE FK_COMPRA = ? AND VLPAGO > 0"), {id}).isValid();
}

// Adds up the quantities of all returns made against the purchase, over all its products; callers
// only ask whether the sum is above 0.
Currency devolvidoDaCompra(TDados& dados, int id)
{
    return dinheiroDe(dados.Conexao.valor(QStringLiteral("SELECT CAST(SUM(DCD.QTD_DEVOLVIDA) AS VARCHAR(30)) FROM DEVOLUCAO_COMPRA_D DCD "
                                                         "JOIN DEVOLUCA_COMPRA_M DCM ON DCM.CODIGO = DCD.FK_DEVOLUCAO_COMPRA_M "
                                                         "WHERE DCM.NUMERO_COMPRA = ?"),
                                          {id}));
}

const QString kNaoAlterar = QStringLiteral("Alteração não pode ser realizado!\n");

} // namespace

// Works with the shared stock module when one exists, otherwise with one that lives only for this
// call, so f must not keep the reference.
void comEstoque(TDados& dados, const std::function<void(TDMEstoque&)>& f)
{
    if (TDMEstoque* e = TDMEstoque::DMEstoque()) {
        f(*e);
        return;
    }
    TDMEstoque proprio(dados);
    f(proprio);
}

// Both dates must be in full dd/MM/yyyy form. When both are wrong the message names the start
// date. The order of the dates is not checked: a start after the end simply matches no purchase.
std::optional<std::pair<QDate, QDate>> lerPeriodo(Dialogos& dialogos, const QString& inicio, const QString& fim)
{
    const QDate i = QDate::fromString(inicio.trimmed(), QStringLiteral("dd/MM/yyyy"));
    const QDate f = QDate::fromString(fim.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!i.isValid() || !f.isValid()) {
        dialogos.mensagem(QStringLiteral("'%1' não é uma data válida").arg((i.isValid() ? fim : inicio).trimmed()), Dialogos::Tipo::Aviso);
        return std::nullopt;
    }
    return std::pair {i, f};
}

const QStringList& titulosCompra()
{
    static const QStringList t = [] {
        QStringList r;
        for (const ColunaDef& c : kColunas)
            r << QString::fromUtf8(c.titulo);
        return r;
    }();
    return t;
}

// Each condition adds its placeholders and its parameters in the same step, and the order of the
// two must stay equal. The list and the sum share the condition and the parameter list, so the
// total always belongs to the rows shown.
ConsultaCompra montarConsultaCompra(const FiltroCompra& f)
{
    ConsultaCompra c;
    QString w = QStringLiteral(" AND CO.EMPRESA = ?");
    c.parametros << f.empresa;
    // An index outside the table is brought to its nearest end, so it can be used on kColunas
    // below.
    const int idx = std::clamp(f.idx, 0, kNumColunas - 1);
    // The period is the entry date's (a purchase entered today is in today's list, whenever its
    // note was issued); with "Dt.Emissão" as the search column it is the issue date's.
    const QString periodo = idx == CcEmissao ? QStringLiteral("CO.DTEMISSAO") : QStringLiteral("CO.DTENTRADA");
    w += QStringLiteral(" AND %1 >= ? AND %1 <= ?").arg(periodo);
    c.parametros << f.inicio << f.fim;
    const QString texto = f.texto.trimmed();
    const QString expr = QString::fromLatin1(kColunas[idx].expressao);
    if (!texto.isEmpty()) {
        switch (idx) {
        case CcNumero: {
            bool ok = false;
            const qlonglong n = texto.toLongLong(&ok);
            // The number typed is the start of the purchase number: 12 finds 12, 120-129...
            if (ok && n > 0 && n < 100000000) {
                QStringList faixas;
                // A prefix search done with number ranges: 12 gives 12 to 12, 120 to 129, 1200 to
                // 1299 and so on up to 1200000000 to 1299999999. The upper end is capped at the
                // largest 32-bit integer, so 2 ends with 2000000000 to 2147483647. The arithmetic
                // is in 64 bits, because the step past the last range would overflow an int.
                for (qlonglong de = n, ate = n; de <= 2147483647LL; de *= 10, ate = ate * 10 + 9) {
                    faixas << QStringLiteral("CO.ID BETWEEN ? AND ?");
                    c.parametros << int(de) << int(std::min(ate, 2147483647LL));
                }
                w += QStringLiteral(" AND (") + faixas.join(QStringLiteral(" OR ")) + u')';
            } else {
                // Text that is no usable number gives an empty list rather than one with the
                // search silently left out.
                w += QStringLiteral(" AND 1 = 0");
            }
            break;
        }
        case CcTotal: {
            const auto v = Currency::parse(texto);
            if (v) {
                // The typed total is a lower limit: 100 finds purchases of 100.00 and above.
                w += QStringLiteral(" AND CO.TOTAL >= CAST(? AS NUMERIC(18,4))");
                c.parametros << v->toString(4);
            } else {
                w += QStringLiteral(" AND 1 = 0");
            }
            break;
        }
        case CcNota:
            w += QStringLiteral(" AND CO.NR_NOTA LIKE ?");
            c.parametros << QString(texto + u'%');
            break;
        case CcFornecedor:
        case CcChave:
            w += QStringLiteral(" AND %1 LIKE ?").arg(expr);
            c.parametros << QString((f.porParte ? QStringLiteral("%") : QString()) + texto + u'%');
            break;
        // For the two date columns the text is ignored, as the period already filters by date.
        default:
            break;
        }
    }
    // Indexed by tab: tab 0 has no entry because it shows every status.
    static const char* const situacoes[] = {nullptr, "A", "F", "C"};
    if (f.aba > 0 && f.aba < 4)
        w += QStringLiteral(" AND CO.STATUS = '%1'").arg(QLatin1String(situacoes[f.aba]));
    const QString de = QStringLiteral(" FROM COMPRA CO LEFT JOIN PESSOA PES ON PES.CODIGO = CO.FORNECEDOR WHERE CO.ID > 0");
    // The direction is trimmed because cliqueTitulo stores it with a leading space. Anything but
    // DESC sorts ascending. The purchase number is added as a second key so that purchases with
    // the same date or supplier keep a fixed order.
    const QString ordem = QStringLiteral(" ORDER BY ") + expr + (f.ordem.trimmed() == QLatin1String("DESC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC"))
        + (idx == CcNumero ? QString() : QStringLiteral(", CO.ID"));
    // lerBloco reads these columns by position, so a change here needs the same change there. The
    // XML is reduced to 0 or 1, which spares the list from fetching whole documents.
    c.sql = QStringLiteral("SELECT CO.ID, CO.DTEMISSAO, CO.DTENTRADA, CO.NR_NOTA, PES.RAZAO, CO.CHAVE, CAST(CO.TOTAL AS VARCHAR(30)), "
                           "CO.STATUS, CO.NOME, CO.EHFISCAL, CO.GERA_CP, IIF(CO.XML IS NULL, 0, 1)")
        + de + w + ordem;
    c.soma = QStringLiteral("SELECT CAST(SUM(CO.TOTAL) AS VARCHAR(30))") + de + w;
    return c;
}

ComprasLogica::ComprasLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

ComprasLogica::~ComprasLogica() = default;

// The menu name is set and Habilitacoes called before the rights are read. The filter starts
// afresh at every opening: on the 17th, the period runs from the 1st to the 17th of that month.
void ComprasLogica::abrir(const QDate& hoje)
{
    m_dados.aMenu = QStringLiteral("MnCompra");
    m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TfrmCompra"));
    const Direitos d = direitosDaTela(m_dados);
    m_incluir = d.incluir;
    m_editar = d.editar;
    filtro = FiltroCompra {};
    filtro.empresa = m_dados.idEmpresa;
    filtro.porParte = estoque::flagEmpresa(m_dados, QStringLiteral("PESQUISA_POR_PARTE"));
    filtro.inicio = QDate(hoje.year(), hoje.month(), 1);
    filtro.fim = hoje;
    filtrar();
}

QStringList ComprasLogica::titulos() const
{
    QStringList t = titulosCompra();
    // The index is used without a clamp here, so filtro.idx must be a valid column; cliqueTitulo
    // keeps to that by ignoring clicks outside the table.
    t[filtro.idx] = QStringLiteral(">>") + t[filtro.idx];
    return t;
}

QString ComprasLogica::legendaPesquisa() const
{
    return QStringLiteral("Localizar <<") + titulosCompra().value(filtro.idx) + QStringLiteral(">>");
}

void ComprasLogica::cliqueTitulo(int coluna)
{
    if (coluna < 0 || coluna >= kNumColunas)
        return;
    // A click on the current column turns ascending into descending and back; another column
    // starts ascending. The search text is cleared because it was typed for the former column.
    filtro.ordem = coluna == filtro.idx && filtro.ordem == QLatin1String(" ASC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    filtro.idx = coluna;
    filtro.texto.clear();
    filtrar();
}

// Only a guard for typing: setTexto does not call it, so montarConsultaCompra still has to cope
// with text that is no number. For the total, one decimal comma is let through.
bool ComprasLogica::aceitaCaractere(QChar c) const
{
    if (filtro.idx == CcNumero)
        return c.isDigit();
    if (filtro.idx == CcTotal)
        return c.isDigit() || (c == u',' && !filtro.texto.contains(u','));
    return true;
}

void ComprasLogica::setTexto(const QString& texto)
{
    filtro.texto = texto.toUpper();
    filtrar();
}

void ComprasLogica::setAba(int aba)
{
    filtro.aba = std::clamp(aba, 0, 3);
    filtrar();
}

bool ComprasLogica::filtrarPeriodo(const QString& inicio, const QString& fim)
{
    // When a date cannot be read the filter and the list stay as they were.
    const auto p = lerPeriodo(m_dialogos, inicio, fim);
    if (!p)
        return false;
    const auto [i, f] = *p;
    filtro.inicio = i;
    filtro.fim = f;
    filtrar();
    return true;
}

// Starts the list over: the old cursor and rows go first, then the sum is asked of the database
// for the whole result, not only the loaded block. The selection is the first row, or -1 for an
// empty list. The loaded rows are discarded, so a row needed after this call must be copied
// beforehand, as alterar and cancelar do.
void ComprasLogica::filtrar()
{
    m_consulta = montarConsultaCompra(filtro);
    m_cursor.reset();
    m_linhas.clear();
    atual = -1;
    m_total = dinheiroDe(m_dados.Conexao.valor(m_consulta.soma, m_consulta.parametros));
    m_cursor = std::make_unique<QSqlQuery>(m_dados.Conexao.executar(m_consulta.sql, m_consulta.parametros));
    lerBloco(kBloco);
    if (!m_linhas.isEmpty())
        atual = 0;
    if (aoFiltrar)
        aoFiltrar();
}

void ComprasLogica::lerBloco(int quantos)
{
    if (!m_cursor)
        return;
    for (int i = 0; i < quantos; ++i) {
        if (!m_cursor->next()) {
            // Dropping the cursor marks the end of the result, and later calls return at once.
            m_cursor.reset();
            return;
        }
        const QSqlQuery& q = *m_cursor;
        LinhaListaCompra l;
        l.id = q.value(0).toInt();
        l.emissao = q.value(1).toDate();
        l.entrada = q.value(2).toDate();
        l.nota = q.value(3).toString().trimmed();
        l.razao = q.value(4).toString();
        l.chave = q.value(5).toString().trimmed();
        l.total = dinheiroDe(q.value(6));
        l.status = q.value(7).toString().trimmed();
        l.nome = q.value(8).toString();
        l.ehFiscal = q.value(9).toString().trimmed();
        l.geraCp = q.value(10).toString().trimmed();
        l.temXml = q.value(11).toInt() != 0;
        m_linhas << l;
    }
}

void ComprasLogica::buscarMais()
{
    lerBloco(kBloco);
}

void ComprasLogica::mover(int passo)
{
    const qsizetype n = atual + passo;
    // A step past the loaded rows brings in more blocks until the target is there: with 200 rows
    // loaded and the last one selected, one step down reads the next block. A target outside the
    // whole result leaves the selection where it is.
    while (n >= m_linhas.size() && temMais())
        buscarMais();
    if (n >= 0 && n < m_linhas.size())
        atual = n;
}

// Searches the loaded rows and reads on block by block until the purchase appears, so a number not
// in the result costs reading it to the end. The selection moves only when the purchase is found.
bool ComprasLogica::localizar(int id)
{
    for (;;) {
        for (qsizetype i = 0; i < m_linhas.size(); ++i)
            if (m_linhas[i].id == id) {
                atual = i;
                return true;
            }
        if (!temMais())
            return false;
        buscarMais();
    }
}

void ComprasLogica::atualizar()
{
    // The number is taken before filtrar discards the rows. If the purchase no longer meets the
    // filter, for instance when it was cancelled while the open ones are shown, the first row
    // stays selected.
    const int id = corrente() ? corrente()->id : 0;
    filtrar();
    if (id > 0)
        localizar(id);
    // filtrar has already called this, but with the first row selected; the second call reports
    // the selection after localizar.
    if (aoFiltrar)
        aoFiltrar();
}

// A supervisor passes at once. For others the permission is withdrawn before the callback runs, so
// the answer is yes only if vAutorizar is set again meanwhile; without a callback it is no.
bool ComprasLogica::autorizado()
{
    m_dados.vAutorizar = true;
    if (!m_dados.eSupervisor) {
        m_dados.vAutorizar = false;
        if (supervisor)
            supervisor();
    }
    return m_dados.vAutorizar;
}

int ComprasLogica::devolvido(int id) const
{
    return devolvidoDaCompra(m_dados, id) > Currency() ? 1 : 0;
}

bool ComprasLogica::temPagamento(int id) const
{
    return pagamentoFeito(m_dados, id);
}

bool ComprasLogica::novo()
{
    if (!m_incluir)
        return false;
    if (abrirCompra)
        abrirCompra(ModoCompra::Novo, 0, {});
    // The list is read again whatever happened in the purchase window, so a new purchase shows if
    // it meets the filter.
    atualizar();
    return true;
}

// An open purchase goes straight to its window. A finished one must be free of payments and
// returns, then be confirmed and authorised, and is reopened in the database before the window is
// shown; closing the window without finishing therefore leaves it open, with its stock taken out.
bool ComprasLogica::alterar()
{
    const LinhaListaCompra* c = corrente();
    if (!m_editar || !c)
        return false;
    // A copy, because atualizar replaces the rows the pointer refers to.
    const LinhaListaCompra l = *c;
    m_dados.vAutorizar = true;
    if (l.status == QLatin1String("C")) {
        m_dialogos.mensagem(QStringLiteral("Compra Cancelada não pode ser Alterada!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (l.status == QLatin1String("F")) {
        if (temPagamento(l.id)) {
            m_dialogos.mensagem(kNaoAlterar + QStringLiteral("Existem contas baixadas no contas a pagar, para esta compra!"),
                                Dialogos::Tipo::Aviso);
            return false;
        }
        if (devolvido(l.id)) {
            m_dialogos.mensagem(kNaoAlterar + QStringLiteral("Existe devolução de mercadoria para esta compra!"), Dialogos::Tipo::Aviso);
            return false;
        }
        if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que deseja REABRIR COMPRA?")))
            return false;
        if (!autorizado())
            return false;
        try {
            // The checks above used what the list had loaded, so this can still refuse. The list
            // is then refreshed to show the purchase's present state.
            reabrirCompra(m_dados, l.id);
        } catch (const std::exception& e) {
            m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
            atualizar();
            return false;
        }
    }
    if (abrirCompra)
        abrirCompra(ModoCompra::Reabrir, l.id, l.nome);
    atualizar();
    return true;
}

bool ComprasLogica::cancelar()
{
    const LinhaListaCompra* c = corrente();
    if (!m_editar || !c)
        return false;
    const LinhaListaCompra l = *c;
    if (l.status == QLatin1String("C")) {
        m_dialogos.mensagem(QStringLiteral("Compra já está Cancelada!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (devolvido(l.id)) {
        m_dialogos.mensagem(QStringLiteral("Compra não pode ser cancelada!\nExiste devolução de mercadoria realizada para esta compra!"),
                            Dialogos::Tipo::Aviso);
        return false;
    }
    // Money already paid stays on the books: the payables of such a purchase are not deleted.
    if (temPagamento(l.id)) {
        m_dialogos.mensagem(QStringLiteral("Compra não pode ser cancelada!\nExistem contas baixadas no contas a pagar, para esta compra!"),
                            Dialogos::Tipo::Aviso);
        return false;
    }
    m_dados.vAutorizar = true;
    // Only a finished purchase needs a supervisor to be cancelled; an open one has no stock
    // entered.
    if (l.status == QLatin1String("F") && !autorizado())
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que CANCELAR COMPRA?")))
        return false;
    Currency estornado;
    try {
        estornado = cancelarCompra(m_dados, l.id);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        atualizar();
        return false;
    }
    QString msg = QStringLiteral("Compra Cancelada com Sucesso!");
    // The cash part is added to the message only when textoEstornoCaixa gives a text for the
    // amount.
    if (const QString caixa = textoEstornoCaixa(estornado); !caixa.isEmpty())
        msg += QStringLiteral("\n\n") + caixa;
    m_dialogos.mensagem(msg);
    atualizar();
    return true;
}

namespace {
ImportacaoXmlCompra& importacaoRegistrada()
{
    // A static inside the function is created at first use, so the import can be registered before
    // this file's other statics would be ready. Until then the stored function is empty.
    static ImportacaoXmlCompra f;
    return f;
}
} // namespace

void definirImportacaoXmlCompra(ImportacaoXmlCompra importacao) { importacaoRegistrada() = std::move(importacao); }
const ImportacaoXmlCompra& importacaoXmlCompra() { return importacaoRegistrada(); }

bool ComprasLogica::lerXml()
{
    if (!m_editar)
        return false;
    // Without an import callback the user gets a message and the list is not read again.
    if (!importarXml) {
        m_dialogos.mensagem(QStringLiteral("Em construção"));
        return false;
    }
    importarXml();
    filtrar();
    return true;
}

estoque::PedidoRelatorio ComprasLogica::relatorioCompra() const
{
    estoque::PedidoRelatorio r;
    r.modelo = QStringLiteral("RelCompra");
    const LinhaListaCompra* c = corrente();
    // With no row selected the report is built for number 0 instead of failing. The purchase is
    // also limited to the current company.
    const int id = c ? c->id : 0;
    QSqlQuery compra = m_dados.Conexao.executar(
        QStringLiteral("SELECT CO.*, PES.RAZAO FROM COMPRA CO LEFT JOIN PESSOA PES ON PES.CODIGO = CO.FORNECEDOR WHERE CO.ID = ? AND CO.EMPRESA = ?"),
        {id, m_dados.idEmpresa});
    r.dados.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBCompra"), compra));
    QSqlQuery itens = m_dados.Conexao.executar(QStringLiteral("SELECT COI.* FROM COMPRA_ITENS COI WHERE COI.FK_COMPRA = ? ORDER BY COI.ITEM"), {id});
    r.dados.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBItens"), itens));
    r.dados.adicionar(estoque::conjuntoEmpresa(m_dados));
    return r;
}

bool ComprasLogica::imprimir()
{
    const LinhaListaCompra* c = corrente();
    if (!c)
        return false;
    try {
        const QString xml = m_dados.Conexao.valor(QStringLiteral("SELECT XML FROM COMPRA WHERE ID = ?"), {c->id}).toString();
        // A purchase with a stored XML is printed from that document if a callback for it is set;
        // otherwise the program's own report is built from the tables.
        if (!xml.trimmed().isEmpty() && imprimirDanfe) {
            imprimirDanfe(xml);
            return true;
        }
        const estoque::PedidoRelatorio r = relatorioCompra();
        if (mostrarRelatorio)
            mostrarRelatorio(r);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    return true;
}

bool ComprasLogica::visualizar()
{
    const LinhaListaCompra* c = corrente();
    if (!c)
        return false;
    if (abrirCompra)
        abrirCompra(ModoCompra::Visualizar, c->id, c->nome);
    return true;
}

bool ComprasLogica::fecharMes(ArquivoXmlCompra& arquivo)
{
    // The closing takes over the period of the list, so the user's date filter decides which
    // purchases it covers.
    arquivo.abrir(filtro.inicio, filtro.fim);
    return true;
}

// Puts a finished purchase back to 'A' and takes its stock out again, all or nothing. Its payables
// and cash rows are left in place; finalizar replaces or keeps them when the purchase is finished
// again.
void reabrirCompra(TDados& dados, int id)
{
    dados.Conexao.emTransacao(
        [&] {
        const auto [status, fiscal] = travarCompraDaLista(dados, id);
        if (status != QLatin1String("F"))
            throw Erro(QStringLiteral("A compra %1 não está finalizada: foi alterada por outro terminal.").arg(id));
        if (pagamentoFeito(dados, id))
            throw Erro(kNaoAlterar + QStringLiteral("Existem contas baixadas no contas a pagar, para esta compra!"));
        if (devolvidoDaCompra(dados, id) > Currency())
            throw Erro(kNaoAlterar + QStringLiteral("Existe devolução de mercadoria para esta compra!"));
        comEstoque(dados, [&](TDMEstoque& e) {
            // The reverse of the stock entry in finalizar, item quantities first and then the
            // variants, with the fiscal flag read under the lock.
            e.RemoveEstoqueCompra(id, fiscal);
            e.RemoveEstoqueGRadeCompra(id);
        });
        dados.Conexao.executar(QStringLiteral("UPDATE COMPRA SET STATUS = 'A' WHERE ID = ?"), {id});
        },
        5, ModoTransacao::Preparadas);
}

// Deletes the payables and the cash entry, marks the purchase and its items 'C' and returns the
// net cash amount removed, for the caller's message.
Currency cancelarCompra(TDados& dados, int id)
{
    Currency estornado;
    dados.Conexao.emTransacao(
        [&] {
        const auto [status, fiscal] = travarCompraDaLista(dados, id);
        if (status == QLatin1String("C"))
            throw Erro(QStringLiteral("Compra já está Cancelada!"));
        if (pagamentoFeito(dados, id))
            throw Erro(QStringLiteral("Compra não pode ser cancelada!\nExistem contas baixadas no contas a pagar, para esta compra!"));
        if (devolvidoDaCompra(dados, id) > Currency())
            throw Erro(QStringLiteral("Compra não pode ser cancelada!\nExiste devolução de mercadoria realizada para esta compra!"));
        dados.Conexao.executar(QStringLiteral("DELETE FROM CPAGAR WHERE FK_COMPRA = ?"), {id});
        // Must be summed before the delete below. Money paid out counts as negative: a down
        // payment with SAIDA 150.00 gives -150.00, and a purchase without cash rows gives 0.
        estornado = dinheiroDe(dados.Conexao.valor(
            QStringLiteral("SELECT CAST(COALESCE(SUM(COALESCE(ENTRADA, 0) - COALESCE(SAIDA, 0)), 0) AS VARCHAR(30)) FROM CAIXA "
                           "WHERE FKCOMPRA = ? AND TIPO_MOVIMENTO = 'CO'"),
            {id}));
        dados.Conexao.executar(QStringLiteral("DELETE FROM CAIXA WHERE FKCOMPRA = ? AND TIPO_MOVIMENTO = 'CO'"), {id});
        // The row stays with its note number cleared, so a search by note no longer finds the
        // purchase, while one by purchase number does.
        dados.Conexao.executar(QStringLiteral("UPDATE COMPRA SET NR_NOTA = NULL, STATUS = 'C' WHERE ID = ?"), {id});
        dados.Conexao.executar(QStringLiteral("UPDATE COMPRA_ITENS SET SITUACAO = 'C' WHERE FK_COMPRA = ?"), {id});
        // An open purchase has no stock to take back: it was either not finished yet or
        // reabrirCompra has already removed it. Removing it again would take the quantities out
        // twice.
        if (status == QLatin1String("F"))
            comEstoque(dados, [&](TDMEstoque& e) {
                e.RemoveEstoqueCompra(id, fiscal);
                e.RemoveEstoqueGRadeCompra(id);
            });
        },
        5, ModoTransacao::Preparadas);
    return estornado;
}

} // namespace quorel::compras
