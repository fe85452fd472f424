/*
 * Moves data between the shop's local database and the web application's MySQL database, in both
 * directions. Each exchange opens a fresh web connection through TDadosWeb::reabrir, hands it to
 * the step functions and turns an exception that escapes them into a message and a false result.
 * Uploads read local rows one at a time and write them to the web tables by matching code or
 * document number. Downloads take customers before orders, since an order finds its customer
 * through the local PESSOA table. A downloaded row is committed locally under a lock row first and
 * marked in the web table afterwards, so an interrupted run can be repeated.
 */
#include "admin/dados_web.h"

#include "app/data/conflitos.h"
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "base/segredo.h"
#include "db/conexao.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>

namespace quorel::admin {

namespace {

// Ends in a blank because the error text is appended directly to it.
const QString kErroConexao = QStringLiteral("Erro de conexão com o banco de dados do servidor ");
const QString kConcluida = QStringLiteral("Sincronização Conluida!");

// A statement on the web database, its values bound; the driver's text on failure.
QSqlQuery naWeb(QSqlDatabase& w, const QString& sql, const QVariantList& valores = {})
{
    // HighPrecision makes the driver hand over numeric columns as text, so a decimal total reaches
    // dinheiroDe without passing through a binary double. It must be set before the statement
    // runs, as it does not affect a query that is already active.
    QSqlQuery q(w);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql))
        throw Erro(q.lastError().text().trimmed());
    // Values are bound by position, so the list must follow the order of the question marks in the
    // SQL and match them in number.
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (!q.exec())
        throw Erro(q.lastError().text().trimmed());
    // The query comes back executed but placed before its first row: a caller that expects data
    // has to call next() first.
    return q;
}

// Never a null text: the web columns are mostly required.
QString textoWeb(const QVariant& v, int tamanho)
{
    // Starting from an empty, non-null string matters: appending a null QString to it leaves it
    // non-null, whereas a null QString would be bound as SQL NULL. Trimming comes before cutting,
    // so leading blanks do not use up the column width: "  SP " with width 2 gives "SP".
    QString r = QStringLiteral("");
    r += v.toString().trimmed().left(tamanho);
    return r;
}
// Money and quantities are bound to the web database as text with their decimals.
QString decimalWeb(const QVariant& local, int casas) { return arredondar(dinheiroDe(local), casas, Arredondamento::MeioParaPar).toString(casas); }

} // namespace

QString semPontuacao(const QString& valor)
{
    // Characters outside the listed set, letters included, pass through in their order:
    // "123.456.789-01" becomes "12345678901". The upload compares customers in this form, and
    // cnpjDaWeb puts the punctuation back on the way down.
    QString r;
    for (const QChar c : valor)
        if (!QStringLiteral(" (),-./").contains(c))
            r += c;
    return r;
}

QString cnpjDaWeb(const QString& valor)
{
    const QString v = valor.trimmed();
    // This fixed value stands for "no document"; baixarPedidos compares against it to choose the
    // anonymous consumer.
    if (v.isEmpty())
        return QStringLiteral("00000000000000");
    // For example "12345678901" becomes "123.456.789-01".
    if (v.size() == 11)
        return v.mid(0, 3) + u'.' + v.mid(3, 3) + u'.' + v.mid(6, 3) + u'-' + v.mid(9, 2);
    // For example "12345678000100" is cut into 12, 345, 678, 0001 and 00 and becomes
    // "12.345.678/0001-00".
    return v.mid(0, 2) + u'.' + v.mid(2, 3) + u'.' + v.mid(5, 3) + u'/' + v.mid(8, 4) + u'-' + v.mid(12, 2);
}

// --- the data module -----------------------------------------------------------------------------

TDadosWeb::TDadosWeb(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
    // Qt keeps connections in a table by name, and adding one under a name in use replaces the
    // earlier one. The counter gives each instance its own name, "ConexaoAPP-0", then
    // "ConexaoAPP-1", so two windows open together do not take each other's connection.
    static QAtomicInt sequencia;
    m_nome = QStringLiteral("ConexaoAPP-%1").arg(sequencia.fetchAndAddRelaxed(1));
}

TDadosWeb::~TDadosWeb()
{
    // The name is registered only if a connection was opened at least once. The handle used for
    // closing is a temporary that is gone before removeDatabase runs, because Qt warns and breaks
    // remaining queries when a connection is removed while still in use.
    if (QSqlDatabase::contains(m_nome)) {
        QSqlDatabase::database(m_nome, false).close();
        QSqlDatabase::removeDatabase(m_nome);
    }
}

bool TDadosWeb::lerConfiguracao()
{
    try {
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT FIRST 1 SERVIDOR_APP, DATABASE_APP, USUARIO_APP, SENHA_APP FROM CONFIG ORDER BY 1"));
        // The settings are gathered in a local value and assigned only when all four have been
        // read, so a failure halfway never leaves a mix of old and new ones. An empty CONFIG table
        // is not an error: the defaults are taken and the result is true.
        ParametrosConexaoApp p;
        if (q.next()) {
            p.servidor = q.value(0).toString().trimmed();
            // The server name is stored in plain text; the other three columns are enciphered and
            // must be deciphered before use.
            p.database = segredo::decifrar(q.value(1).toString());
            p.usuario = segredo::decifrar(q.value(2).toString());
            p.senha = segredo::decifrar(q.value(3).toString());
        }
        m_parametros = p;
        return true;
    } catch (const std::exception& e) {
        // The stored settings are kept: emptying them would lose what the settings screen holds.
        m_parametros = {};
        m_dialogos.mensagemDetalhada(QStringLiteral("Não foi possível ler as configurações do banco de dados do aplicativo."),
                                     QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
        return false;
    }
}

// The current parameters are used on each call, so a change made through setParametros takes
// effect at the next exchange without further steps.
QSqlDatabase TDadosWeb::reabrir() { return abrirConexaoApp(m_parametros, m_nome); }

// The false argument keeps Qt from opening the connection as a side effect of asking for it; the
// caller may get one that is closed.
QSqlDatabase TDadosWeb::conexao() const { return QSqlDatabase::database(m_nome, false); }

// --- the exchanges ---------------------------------------------------------------------------------

SincronizacaoWeb::SincronizacaoWeb(TDados& dados, Dialogos& dialogos, TDadosWeb& web)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_web(web)
{
}

// Common frame of upload, refresh and download: reopen the connection, run the step with it, and
// report a failure in a message instead of letting it reach the window. There is no transaction
// around the whole step, so what it had already written before an exception stays written.
template <typename F>
bool SincronizacaoWeb::exchange(F&& passo)
{
    try {
        QSqlDatabase w = m_web.reabrir();
        passo(w);
        return true;
    } catch (const Erro& e) {
        m_dialogos.mensagem(kErroConexao + e.mensagem(), Dialogos::Tipo::Erro);
    } catch (const ErroBanco& e) {
        m_dialogos.mensagem(kErroConexao + e.mensagem(), Dialogos::Tipo::Erro);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(kErroConexao + QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
    }
    // A step may have failed while its caption was highlighted; -1 clears the highlight, as the
    // normal end of executar does.
    if (passoAtual)
        passoAtual(-1);
    return false;
}

bool SincronizacaoWeb::executar()
{
    return exchange([this](QSqlDatabase& w) {
        if (progresso)
            progresso(0);
        using Envio = void (SincronizacaoWeb::*)(QSqlDatabase&);
        // The order must match the Passo enum, because the same index selects the tick in marcado,
        // the function here and the caption reported through passoAtual.
        const Envio envios[] = {&SincronizacaoWeb::enviarClientes, &SincronizacaoWeb::enviarCidades, &SincronizacaoWeb::enviarProdutos,
                                &SincronizacaoWeb::enviarVendedores};
        for (int i = 0; i < 4; ++i) {
            if (marcado[i]) {
                if (passoAtual)
                    passoAtual(i);
                (this->*envios[i])(w);
            }
            // Progress moves for unticked steps as well, so the bar reaches 100 whatever was
            // chosen. With only products ticked the calls are 0, 25, 50, step 2, 75, 100 and then
            // step -1.
            if (progresso)
                progresso(25 * (i + 1));
        }
        if (passoAtual)
            passoAtual(-1);
        m_dialogos.mensagem(kConcluida);
    });
}

void SincronizacaoWeb::enviarClientes(QSqlDatabase& w)
{
    // Only active customers of company 1 are read. Nothing is deleted on the web side, so a
    // customer made inactive later keeps the web row written earlier.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, TIPO, CNPJ, IE, FANTASIA, RAZAO, ENDERECO, NUMERO, CODMUN, MUNICIPIO, BAIRRO, UF, CEP, CELULAR1 "
                       "FROM PESSOA WHERE EMPRESA = 1 AND CLI = 'S' AND ATIVO = 'S' ORDER BY CODIGO"));
    while (q.next()) {
        // The punctuation goes before the cut to 20 characters, so that it does not take room from
        // the digits, and the result is both the search key and the stored value.
        const QString cnpj = textoWeb(semPontuacao(q.value(2).toString()), 20);
        // A blank mobile number is sent as ten zeros.
        const QString celular = q.value(13).toString().trimmed().isEmpty() ? QStringLiteral("0000000000") : textoWeb(q.value(13), 14);
        // The fourteen values serve both statements below, so UPDATE and INSERT must name their
        // columns in this same order; complemento and isento are constants in the SQL. The local
        // code comes last and lands in codigolocal. The update then adds the web key for its
        // WHERE. A filled codigolocal also keeps baixarClientes from fetching the customer back as
        // a new one.
        const QVariantList valores {textoWeb(q.value(1), 10), cnpj, textoWeb(semPontuacao(q.value(3).toString()), 20), textoWeb(q.value(4), 50),
                                    textoWeb(q.value(5), 50), textoWeb(q.value(6), 50), textoWeb(q.value(7), 10), q.value(8).toInt(),
                                    textoWeb(q.value(9), 35), textoWeb(q.value(10), 35), textoWeb(q.value(11), 2), textoWeb(q.value(12), 8),
                                    celular, q.value(0).toInt()};
        // The two databases number people separately, so the web row is sought by document number
        // and not by code. Should several rows share it, the one with the lowest code is updated.
        QSqlQuery achado = naWeb(w, QStringLiteral("SELECT codigo FROM pessoa WHERE cnpj = ? ORDER BY codigo LIMIT 1"), {cnpj});
        if (achado.next())
            naWeb(w,
                  QStringLiteral("UPDATE pessoa SET tipo = ?, cnpj = ?, ie = ?, fantasia = ?, razao = ?, endereco = ?, numero = ?, "
                                 "complemento = '', codmun = ?, municipio = ?, bairro = ?, uf = ?, cep = ?, celular1 = ?, isento = '0', "
                                 "codigolocal = ? WHERE codigo = ?"),
                  QVariantList(valores) << achado.value(0));
        else
            naWeb(w,
                  QStringLiteral("INSERT INTO pessoa (tipo, cnpj, ie, fantasia, razao, endereco, numero, complemento, codmun, municipio, "
                                 "bairro, uf, cep, celular1, isento, codigolocal) VALUES (?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, '0', ?)"),
                  valores);
    }
}

void SincronizacaoWeb::enviarCidades(QSqlDatabase& w)
{
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, DESCRICAO, CODUF, UF FROM CIDADE ORDER BY DESCRICAO"));
    while (q.next()) {
        // A city already there is left as it is.
        if (naWeb(w, QStringLiteral("SELECT 1 FROM cidade WHERE codigo = ?"), {q.value(0).toInt()}).next())
            continue;
        // The web table uses the local city code as it is, which is what makes the existence test
        // above sufficient.
        naWeb(w, QStringLiteral("INSERT INTO cidade (codigo, descricao, coduf, uf) VALUES (?, ?, ?, ?)"),
              {q.value(0).toInt(), textoWeb(q.value(1), 35), q.value(2).toInt(), textoWeb(q.value(3), 2)});
    }
}

void SincronizacaoWeb::enviarProdutos(QSqlDatabase& w)
{
    // Products keep their local code on the web, so a downloaded order line can use fk_produto
    // directly as FK_PRODUTO. MySQL decides between insert and update by the table's unique key,
    // which spares a search for each product. Inactive products are left out, and their web rows
    // stay as last sent.
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, TIPO, DESCRICAO, CODBARRA, REFERENCIA, UNIDADE, PR_CUSTO, PR_VENDA, "
                                                          "QTD_ATUAL FROM PRODUTO WHERE EMPRESA = 1 AND ATIVO = 'S' ORDER BY CODIGO"));
    while (q.next())
        naWeb(w,
              QStringLiteral("INSERT INTO produto (codigo, tipo, descricao, codbarra, referencia, unidade, pr_custo, pr_venda, qtd_atual) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON DUPLICATE KEY UPDATE tipo = VALUES(tipo), descricao = VALUES(descricao), "
                             "codbarra = VALUES(codbarra), referencia = VALUES(referencia), unidade = VALUES(unidade), "
                             "pr_custo = VALUES(pr_custo), pr_venda = VALUES(pr_venda), qtd_atual = VALUES(qtd_atual)"),
              {q.value(0).toInt(), textoWeb(q.value(1), 30), textoWeb(q.value(2), 50), textoWeb(q.value(3), 20), textoWeb(q.value(4), 20),
               textoWeb(q.value(5), 3), decimalWeb(q.value(6), 2), decimalWeb(q.value(7), 2), decimalWeb(q.value(8), 2)});
}

void SincronizacaoWeb::enviarVendedores(QSqlDatabase& w)
{
    // Salespeople also keep their local code, and baixarPedidos copies fk_vendedor into the quote
    // without translating it.
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, NOME FROM VENDEDORES WHERE ATIVO = 'S' ORDER BY CODIGO"));
    while (q.next())
        naWeb(w, QStringLiteral("INSERT INTO vendedor (codigo, nome) VALUES (?, ?) ON DUPLICATE KEY UPDATE nome = VALUES(nome)"),
              {q.value(0).toInt(), textoWeb(q.value(1), 30)});
}

// --- download --------------------------------------------------------------------------------------

void SincronizacaoWeb::listar(QSqlDatabase& w)
{
    // Cleared before the query, so a query that fails leaves an empty list. If the connection
    // itself cannot be opened, this function is not reached and the previous list remains.
    m_pedidos.clear();
    // The LEFT JOIN keeps an order whose customer row is missing; it is listed with an empty name.
    // Only situation 'A' counts as open, and a downloaded order is set to 'B', which takes it off
    // this list.
    QSqlQuery q = naWeb(w, QStringLiteral("SELECT o.codigo, o.data, p.razao, o.total FROM orcamento o LEFT JOIN pessoa p ON p.codigo = "
                                          "o.fk_cliente WHERE o.situacao = 'A' ORDER BY o.data, o.codigo"));
    while (q.next())
        m_pedidos.append({q.value(0).toInt(), q.value(1).toDate(), q.value(2).toString(), dinheiroDe(q.value(3))});
}

bool SincronizacaoWeb::atualizar()
{
    return exchange([this](QSqlDatabase& w) { listar(w); });
}

bool SincronizacaoWeb::baixar()
{
    // Reset outside the exchange, so that a run failing at the connection does not show the count
    // of the run before.
    m_falhasClientes = 0;
    return exchange([this](QSqlDatabase& w) {
        // Customers go first: baixarPedidos looks up the buyer in PESSOA by document number, and a
        // buyer created on the web exists there only after this step.
        baixarClientes(w);
        baixarPedidos(w);
        m_dialogos.mensagem(kConcluida);
        // Refreshes the list after the message, so the orders just taken disappear from it.
        listar(w);
    });
}

namespace {
// Must run inside the transaction and before the search it protects. WITH LOCK holds the row until
// the transaction ends, so a second terminal waits here and then sees what the first one
// committed. Without the row there is nothing to lock, and the download stops with an error
// instead of running unprotected.
void travarDownload(Conexao& c, const QString& trava)
{
    if (!c.valorTravado(QStringLiteral("SELECT NOME FROM QUOREL_TRAVA_CADASTRO WHERE NOME = ? WITH LOCK"), {trava}).isValid())
        throw Erro(QStringLiteral("A tabela de travas do cadastro não tem a linha %1.").arg(trava));
}
} // namespace

void SincronizacaoWeb::baixarClientes(QSqlDatabase& w)
{
    // A missing or zero codigolocal means that the web customer has no local counterpart yet; both
    // the upload and the flagging at the end of the loop fill it.
    QSqlQuery q = naWeb(w, QStringLiteral("SELECT codigo, tipo, cnpj, ie, razao, fantasia, endereco, municipio, bairro, uf, codmun, cep, "
                                          "celular1 FROM pessoa WHERE codigolocal IS NULL OR codigolocal = 0 ORDER BY razao"));
    Conexao& c = m_dados.Conexao;
    while (q.next()) {
        const int web = q.value(0).toInt();
        // Declared outside the transaction because the number is needed again, after the commit,
        // to flag the web row.
        int local = 0;
        try {
            // A customer written before a failure to flag it, or by another terminal downloading
            // at the same moment, is found by its web number: the terminals take turns on the
            // lock row while they look and write.
            transacaoEntreTerminais(c, [&] {
                travarDownload(c, QStringLiteral("WEB_CLIENTE"));
                const QVariant ja = c.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM PESSOA WHERE CODIGO_WEB = ? AND EMPRESA = 1 ORDER BY CODIGO"),
                                            {web});
                // A person already carrying this web number is reused unchanged; only its number
                // is taken, so that the flag can be written again.
                if (ja.isValid()) {
                    local = ja.toInt();
                } else {
                    local = m_dados.Numerador(QStringLiteral("PESSOA"));
                    // The web query does not read the house number, so NUMERO gets 'SN'. CLI and
                    // ATIVO are 'S', which makes the person a regular customer that the next
                    // upload includes. The document is stored with punctuation, the form in which
                    // baixarPedidos searches for it.
                    c.executar(QStringLiteral("INSERT INTO PESSOA (CODIGO, CODIGO_WEB, EMPRESA, TIPO, CNPJ, IE, RAZAO, FANTASIA, ENDERECO, NUMERO, "
                                              "MUNICIPIO, BAIRRO, UF, CODMUN, CEP, DT_CADASTRO, CELULAR1, DIA_PGTO, LIMITE, SALARIO, FATURA, "
                                              "CHEQUE, CCF, SPC, ISENTO, FORN, FUN, FAB, TRAN, ADM, ATENDENTE, TECNICO, CLI, ATIVO) VALUES (?, ?, 1, "
                                              "?, ?, ?, ?, ?, ?, 'SN', ?, ?, ?, ?, ?, CURRENT_DATE, ?, 0, 0, 0, 'N', 'N', 'N', 'N', '2', 'N', 'N', "
                                              "'N', 'N', 'N', 'N', 'N', 'S', 'S')"),
                               {local, web, textoWeb(q.value(1), 10), cnpjDaWeb(q.value(2).toString()).left(20), textoWeb(q.value(3), 20),
                                textoWeb(q.value(4), 100), textoWeb(q.value(5), 50), textoWeb(q.value(6), 50), textoWeb(q.value(7), 35),
                                textoWeb(q.value(8), 35), textoWeb(q.value(9), 2), q.value(10).toInt(), textoWeb(q.value(11), 8),
                                textoWeb(q.value(12), 14)});
                }
            });
        } catch (const std::exception&) {
            // This customer is skipped; the next one follows.
            ++m_falhasClientes;
            continue;
        }
        // Flagged once the local row is committed; a failure here leaves it for the next download,
        // which finds the person above.
        try {
            // The local person already exists at this point, so an error is swallowed and the
            // customer is not counted as failed.
            naWeb(w, QStringLiteral("UPDATE pessoa SET codigolocal = ? WHERE codigo = ?"), {local, web});
        } catch (const Erro&) {
        }
    }
}

void SincronizacaoWeb::baixarPedidos(QSqlDatabase& w)
{
    // Unlike a customer, an order that fails is not skipped: the exception leaves the loop and
    // ends the download with a message. Orders handled before it stay committed and flagged.
    QSqlQuery q = naWeb(w, QStringLiteral("SELECT o.codigo, o.codigolocal, p.cnpj, o.fk_vendedor, o.forma_pagamento, o.data, o.subtotal, "
                                          "o.desconto, o.total FROM orcamento o LEFT JOIN pessoa p ON p.codigo = o.fk_cliente WHERE "
                                          "o.situacao = 'A' ORDER BY o.data, o.codigo"));
    Conexao& c = m_dados.Conexao;
    while (q.next()) {
        const int web = q.value(0).toInt();
        // The lines are read from the web before the local transaction begins, so the lock row is
        // not held during that query.
        QSqlQuery itens = naWeb(w, QStringLiteral("SELECT i.fk_produto, i.qtd, i.preco, i.total, pr.descricao FROM orcamento_item i LEFT JOIN "
                                                  "produto pr ON pr.codigo = i.fk_produto WHERE i.fk_orcamento = ? ORDER BY i.codigo"),
                                {web});
        int local = 0;
        // Collecting the lines gives their number, which is needed to reserve the keys in a single
        // call.
        QList<QVariantList> linhas;
        while (itens.next())
            linhas.append({itens.value(0), itens.value(1), itens.value(2), itens.value(3), itens.value(4)});
        transacaoEntreTerminais(c, [&] {
            // The quote of an order reopened in the web application, of a download that failed
            // before flagging it, or of another terminal downloading at the same moment: found by
            // the local number the web row keeps, or by its web number, the terminals taking
            // turns on the lock row while they look and write.
            travarDownload(c, QStringLiteral("WEB_PEDIDO"));
            QVariant achado;
            // A missing codigolocal reads as 0 and skips this search. If the number is there but
            // the quote is gone locally, the search by web number still follows, and after that a
            // new number is drawn.
            if (q.value(1).toInt() > 0)
                achado = c.valor(QStringLiteral("SELECT CODIGO FROM ORCAMENTO WHERE CODIGO = ?"), {q.value(1).toInt()});
            if (!achado.isValid())
                achado = c.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM ORCAMENTO WHERE CODIGO_WEB = ? AND FKEMPRESA = 1 ORDER BY CODIGO"),
                                 {web});
            local = achado.isValid() ? achado.toInt() : m_dados.Numerador(QStringLiteral("ORCAMENTO"));
            const QString cnpj = cnpjDaWeb(q.value(2).toString());
            // Eight values for CLIENTE, FK_CLIENTE, ENDERECO, NUMERO, CIDADE, BAIRRO, UF and CEP.
            // Each branch below must supply the same eight in this order, because they are spliced
            // into the middle of the bound list. These defaults stay when the order has no
            // customer or the customer has no document.
            QVariantList cliente {QStringLiteral("CONSUMIDOR FINAL"), 1, QString(), QString(), QString(), QString(), QString(), QString()};
            if (cnpj != QLatin1String("00000000000") && cnpj != QLatin1String("00000000000000")) {
                QSqlQuery p = c.executar(QStringLiteral("SELECT FIRST 1 RAZAO, CODIGO, ENDERECO, NUMERO, MUNICIPIO, BAIRRO, UF, CEP FROM PESSOA "
                                                        "WHERE CNPJ = ? ORDER BY CODIGO"),
                                         {cnpj});
                // A document with no person in PESSOA does not stop the order: the quote is saved
                // with an empty name and a null FK_CLIENTE, and keeps the number itself in CNPJ.
                // The null carries the int type so that it is bound as an integer NULL.
                if (p.next())
                    cliente = {textoWeb(p.value(0), 50), p.value(1), p.value(2), p.value(3), p.value(4), p.value(5), p.value(6), p.value(7)};
                else
                    cliente = {QString(), QVariant(QMetaType::fromType<int>()), QString(), QString(), QString(), QString(), QString(),
                               QString()};
            }
            // MATCHING (CODIGO) makes Firebird overwrite the quote when the number was found above
            // and insert it otherwise. SITUACAO is set to 'A' in both cases, so an order reopened
            // on the web also reopens its quote.
            c.executar(QStringLiteral("UPDATE OR INSERT INTO ORCAMENTO (CODIGO, CODIGO_WEB, FKEMPRESA, CNPJ, CLIENTE, FK_CLIENTE, ENDERECO, "
                                      "NUMERO, CIDADE, BAIRRO, UF, CEP, FKVENDEDOR, FORMA_PAGAMENTO, SITUACAO, DATA, SUBTOTAL, DESCONTO, "
                                      "TOTAL) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'A', ?, ?, ?, ?) MATCHING (CODIGO)"),
                       QVariantList {local, web, cnpj.left(20)} + cliente
                           + QVariantList {q.value(3).isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(q.value(3).toInt()),
                                           textoWeb(q.value(4), 60), q.value(5).toDate(), decimalWeb(q.value(6), 2),
                                           decimalWeb(q.value(7), 2), decimalWeb(q.value(8), 2)});
            // Old lines are removed and all are written again, because an order changed on the web
            // may have fewer lines than the quote: going from five to three would otherwise leave
            // two behind.
            c.executar(QStringLiteral("DELETE FROM ORCAMENTO_ITEM WHERE FK_ORCAMENTO = ?"), {local});
            // One key per line is reserved, and chaves[i] belongs to linhas[i].
            const QList<int> chaves = m_dados.Numeradores(QStringLiteral("ORCAMENTO_ITEM"), static_cast<int>(linhas.size()));
            for (int i = 0; i < linhas.size(); ++i) {
                const QVariantList& l = linhas[i];
                // ITEM numbers the lines from 1 in web order. Quantities keep three decimals and
                // amounts two. A line without a product gets an integer NULL, and the description
                // comes from the web product table, so it is empty when the product is missing
                // there.
                c.executar(QStringLiteral("INSERT INTO ORCAMENTO_ITEM (CODIGO, FK_PRODUTO, FK_ORCAMENTO, QTD, PRECO, TOTAL, DESCONTO, ITEM, "
                                          "DESCRICAO) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?)"),
                           {chaves[i], l[0].isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(l[0].toInt()), local,
                            decimalWeb(l[1], 3), decimalWeb(l[2], 2), decimalWeb(l[3], 2), i + 1, textoWeb(l[4], 100)});
            }
        });
        // Taken only now that the quote is committed.
        naWeb(w, QStringLiteral("UPDATE orcamento SET codigolocal = ?, situacao = 'B' WHERE codigo = ?"), {local, web});
    }
}

} // namespace quorel::admin
