/*
 * Keeps the customer ledger in PESSOA_CONTA: one class reads the company's rows into memory with
 * totals and balances, the other fills, checks and writes a single row. The list prepares an entry
 * object, hands it to the abrirLancamento callback and reloads afterwards, so the form changes the
 * database and not the loaded rows. The list's abrir comes first, because it loads the rights that
 * each change tests. Saving a receipt also inserts or rewrites its CAIXA row, and deleting an
 * entry removes the CAIXA rows tied to it.
 */
#include "finance/ficha_cliente.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "finance/valores.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"

#include <QSqlQuery>
#include <QTime>

namespace quorel::financeiro {

namespace {

// Turns 0 and negative codes into a typed null, so a look-up left unchosen is stored as NULL:
// conta 0 writes FK_CONTA NULL, while 7 stays 7.
QVariant inteiroOuNulo(int v)
{
    return v > 0 ? QVariant(v) : QVariant(QMetaType::fromType<int>());
}

} // namespace

// --- entry forms ---------------------------------------------------------------------------------

LancamentoFichaLogica::LancamentoFichaLogica(TDados& dados, Dialogos& dialogos, Tipo tipo)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_tipo(tipo)
{
}

// codigo stays 0 until gravar takes a number, so an abandoned form uses none up. plano is preset
// from EMPRESA; a null setting converts to 0, which a receipt refuses until an entry is picked.
void LancamentoFichaLogica::novo(const QDate& hoje)
{
    m_novo = true;
    codigo = 0;
    emissao = hoje;
    cliente = 0;
    historico.clear();
    entrada = saida = Currency();
    plano = m_dados.Conexao
                .valor(QStringLiteral("SELECT ID_PLA_CONTA_FICHA_CLI FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa})
                .toInt();
    conta = formaPagamento = 0;
    documento.clear();
}

// Loads by key and company, so another company's code gives false just like a missing one. On
// false the members and m_novo keep their earlier values.
bool LancamentoFichaLogica::abrir(int cod)
{
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DATA_EMISSAO, FKPESSOA, HISTORICO, CAST(ENTRADA AS VARCHAR(30)), "
                       "CAST(SAIDA AS VARCHAR(30)), FKPLANO, FK_CONTA, FK_FPG, DOCUMENTO FROM PESSOA_CONTA "
                       "WHERE CODIGO = ? AND FKEMPRESA = ?"),
        {cod, m_dados.idEmpresa});
    if (!q.next())
        return false;
    m_novo = false;
    codigo = q.value(0).toInt();
    emissao = q.value(1).toDate();
    cliente = q.value(2).toInt();
    historico = q.value(3).toString();
    entrada = dinheiroDe(q.value(4));
    saida = dinheiroDe(q.value(5));
    plano = q.value(6).toInt();
    conta = q.value(7).toInt();
    formaPagamento = q.value(8).toInt();
    documento = q.value(9).toString();
    return true;
}

QList<OpcaoCodigo> LancamentoFichaLogica::clientes() const
{
    return opcoesDaConsulta(m_dados, QStringLiteral("SELECT CODIGO, RAZAO FROM PESSOA WHERE CLI = 'S' ORDER BY RAZAO"));
}

QList<OpcaoCodigo> LancamentoFichaLogica::planos() const
{
    return planosCredito(m_dados);
}

QList<OpcaoCodigo> LancamentoFichaLogica::contas() const
{
    return contasDestino(m_dados);
}

QList<OpcaoCodigo> LancamentoFichaLogica::formas() const
{
    return formasRecebimento(m_dados);
}

// Failure of the row or of its cash-book entry is shown as a message and gives false, with m_novo
// untouched so the save can be tried again. Success clears m_novo, and a second gravar on the same
// object then updates instead of inserting.
bool LancamentoFichaLogica::gravar(const QDate& hoje)
{
    struct Checagem {
        bool falhou;
        const char* mensagem;
        const char* campo;
    };
    const bool recebimento = m_tipo == Tipo::Recebimento;
    // The list order decides which refusal the user sees first. A debit does without plan, account
    // and payment method, and is refused for its value only when both amounts are zero or below:
    // entrada 0 with saida 25 passes.
    const QList<Checagem> checagens = recebimento
        ? QList<Checagem> {{cliente <= 0, "Selecione o Cliente!", "FKPESSOA"},
                           {plano <= 0, "Selecione o Plano de Contas!", "FKPLANO"},
                           {conta <= 0, "Selecione a Conta de Destino!", "FK_CONTA"},
                           {formaPagamento <= 0, "Selecione a Forma de Pagamento!", "FK_FPG"},
                           {historico.trimmed().isEmpty(), "Informe o Histórico!", "HISTORICO"},
                           {entrada <= Currency(), "Digite o Valor!", "ENTRADA"}}
        : QList<Checagem> {{cliente <= 0, "Selecione o Cliente!", "FKPESSOA"},
                           {historico.trimmed().isEmpty(), "Informe o Histórico!", "HISTORICO"},
                           {entrada <= Currency() && saida <= Currency(), "Digite o Valor!", "SAIDA"}};
    for (const Checagem& c : checagens)
        if (c.falhou) {
            campoFoco = QString::fromLatin1(c.campo);
            m_dialogos.mensagem(QString::fromUtf8(c.mensagem), Dialogos::Tipo::Aviso);
            return false;
        }
    campoFoco.clear();
    // Numerador sets codigo inside the transaction, so the earlier key is kept and put back if the
    // write fails; a new row returns to 0.
    const int antes = codigo;
    try {
        m_dados.Conexao.emTransacao([&] {
            if (m_novo) {
                codigo = m_dados.Numerador(QStringLiteral("PESSOA_CONTA"));
                m_dados.Conexao.executar(
                    QStringLiteral("INSERT INTO PESSOA_CONTA (CODIGO, FKPESSOA, DATA_EMISSAO, HISTORICO, FKEMPRESA, FKPLANO, "
                                   "DOCUMENTO, ENTRADA, SAIDA, FK_FPG, FK_CONTA) VALUES (?, ?, ?, ?, ?, ?, ?, "
                                   "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), ?, ?)"),
                    {codigo, cliente, emissao, historico.left(50), m_dados.idEmpresa, inteiroOuNulo(plano), documento.left(10),
                     sqlDinheiro(entrada), sqlDinheiro(saida), inteiroOuNulo(formaPagamento), inteiroOuNulo(conta)});
            } else {
                // Only a hand-made row is changed here; a row of a sale changed meanwhile stays.
                QSqlQuery u = m_dados.Conexao.executar(
                    QStringLiteral("UPDATE PESSOA_CONTA SET FKPESSOA = ?, DATA_EMISSAO = ?, HISTORICO = ?, FKPLANO = ?, "
                                   "DOCUMENTO = ?, ENTRADA = CAST(? AS NUMERIC(18,2)), SAIDA = CAST(? AS NUMERIC(18,2)), "
                                   "FK_FPG = ?, FK_CONTA = ? WHERE CODIGO = ? AND FKEMPRESA = ? "
                                   "AND COALESCE(FKVENDA, 0) = 0 AND BLOQUEADO IS DISTINCT FROM 'S'"),
                    {cliente, emissao, historico.left(50), inteiroOuNulo(plano), documento.left(10), sqlDinheiro(entrada),
                     sqlDinheiro(saida), inteiroOuNulo(formaPagamento), inteiroOuNulo(conta), codigo, m_dados.idEmpresa});
                // No row changed means the entry was deleted, tied to a sale or blocked since it
                // was loaded; throwing here ends the block before gerarCaixa can touch CAIXA.
                if (u.numRowsAffected() != 1)
                    throw Erro(QStringLiteral("O lançamento %1 não existe mais ou não pode ser alterado.").arg(codigo));
            }
            if (recebimento)
                gerarCaixa(hoje);
        });
    } catch (const std::exception& e) {
        codigo = antes;
        const auto* erro = dynamic_cast<const Erro*>(&e);
        const auto* banco = dynamic_cast<const ErroBanco*>(&e);
        m_dialogos.mensagem(erro ? erro->mensagem() : banco ? banco->mensagem()
                                                            : QString::fromUtf8(e.what()),
                            Dialogos::Tipo::Erro);
        return false;
    }
    m_novo = false;
    return true;
}

// Needs the final codigo, which links the two rows, and runs inside gravar's transaction. Receipt
// 15 of customer ANA gives DOC "NT.15" and HISTORICO "NOTA Nº15 ANA"; the cut at 50 characters
// takes the end of a long name.
void LancamentoFichaLogica::gerarCaixa(const QDate& hoje)
{
    const QString nome = m_dados.PegaNomePessoa(cliente);
    const QString doc = QStringLiteral("NT.") + QString::number(codigo);
    const QString hist = QString(QStringLiteral("NOTA Nº") + QString::number(codigo) + u' ' + nome).left(50);
    // One cash-book row per receipt: a changed receipt rewrites its row, dated the day of the change.
    const QVariant existente
        = m_dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM CAIXA WHERE FK_FICHA_CLI = ? ORDER BY CODIGO"), {codigo});
    const int cx = existente.isValid() ? existente.toInt() : m_dados.Numerador(QStringLiteral("CAIXA"));
    // Both statements take these ten values in this order and add their own tail: the UPDATE adds
    // cx for its WHERE, the INSERT adds cx, the registration day and the user. A column moved in
    // one statement must move in the other and here.
    const QVariantList valores {hoje, QTime::currentTime(), doc, hist, inteiroOuNulo(conta), inteiroOuNulo(plano),
                                inteiroOuNulo(formaPagamento), sqlDinheiro(entrada), codigo, m_dados.idEmpresa};
    if (existente.isValid()) {
        m_dados.Conexao.executar(QStringLiteral("UPDATE CAIXA SET EMISSAO = ?, HORA_EMISSAO = ?, DOC = ?, HISTORICO = ?, FKCONTA = ?, "
                                                "FKPLANO = ?, FPG = ?, ENTRADA = CAST(? AS NUMERIC(18,2)), SAIDA = 0, "
                                                "FK_FICHA_CLI = ?, EMPRESA = ?, TIPO_MOVIMENTO = 'RE' WHERE CODIGO = ?"),
                                 valores + QVariantList {cx});
    } else {
        m_dados.Conexao.executar(QStringLiteral("INSERT INTO CAIXA (EMISSAO, HORA_EMISSAO, DOC, HISTORICO, FKCONTA, FKPLANO, FPG, "
                                                "ENTRADA, SAIDA, FK_FICHA_CLI, EMPRESA, TIPO_MOVIMENTO, CODIGO, DT_CADASTRO, "
                                                "TRANSFERENCIA, ID_USUARIO) VALUES (?, ?, ?, ?, ?, ?, ?, CAST(? AS NUMERIC(18,2)), 0, ?, ?, "
                                                "'RE', ?, ?, 0, ?)"),
                                 valores + QVariantList {cx, hoje, m_dados.idUsuario});
    }
}

bool LancamentoFichaLogica::sair()
{
    return m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair da ficha de clientes?"));
}

// --- the list ------------------------------------------------------------------------------------

FichaClienteLogica::FichaClienteLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

// The search state is set before localizar because the query reads it. On the 17th the period runs
// from the 1st to the 17th; its start counts for the previous balance at once, whatever the search
// column.
void FichaClienteLogica::abrir(const QDate& hoje)
{
    m_dados.aMenu = QStringLiteral("MNFichadeCliente");
    m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TfrmFichaCliente"));
    m_direitos = direitosDaTela(m_dados);
    inicio = QDate(hoje.year(), hoje.month(), 1);
    fim = hoje;
    m_idx = Codigo;
    texto.clear();
    localizar();
}

QStringList FichaClienteLogica::titulosSimples()
{
    return {QStringLiteral("Código"), QStringLiteral("Emissão"), QStringLiteral("Cliente"),
            QStringLiteral("Histórico"), QStringLiteral("Entrada"), QStringLiteral("Saída")};
}

QStringList FichaClienteLogica::titulos() const
{
    QStringList t = titulosSimples();
    t[m_idx] = QStringLiteral(">>") + t[m_idx];
    return t;
}

QString FichaClienteLogica::legendaPesquisa() const
{
    return QStringLiteral("Localizar <<") + titulosSimples().at(m_idx) + QStringLiteral(">>");
}

// Ignoring clicks outside the columns keeps m_idx a valid index for the titles and for the ordens
// table. texto is kept, so the same text is searched again under the new column.
void FichaClienteLogica::cliqueTitulo(int coluna)
{
    if (coluna < 0 || coluna > Saida)
        return;
    m_idx = coluna;
    localizar();
}

// Judges one character, not the whole text: "1,2,3" passes key by key under a value column, so
// localizar still has to parse what it gets.
bool FichaClienteLogica::aceitaCaractere(QChar c) const
{
    switch (m_idx) {
    case Codigo:
        return c.isDigit();
    case Entrada:
    case Saida:
        return c.isDigit() || c == u',';
    default:
        return true;
    }
}

// Builds the query from the search column and text, then reloads and sums the rows. m_linhas is
// refilled, so a pointer taken from corrente must not be used after this call; the current code is
// copied before the clear for the same reason.
void FichaClienteLogica::localizar()
{
    const bool porParte = m_dados.Conexao
                              .valor(QStringLiteral("SELECT PESQUISA_POR_PARTE FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa})
                              .toString()
                              .trimmed()
        == QLatin1String("S");
    QString sql = QStringLiteral("SELECT PC.CODIGO, PC.DATA_EMISSAO, PES.RAZAO, PC.HISTORICO, CAST(PC.ENTRADA AS VARCHAR(30)), "
                                 "CAST(PC.SAIDA AS VARCHAR(30)), PC.FKVENDA, PC.BLOQUEADO FROM PESSOA_CONTA PC "
                                 "LEFT JOIN PESSOA PES ON PES.CODIGO = PC.FKPESSOA WHERE PC.FKEMPRESA = ?");
    QVariantList p {m_dados.idEmpresa};
    const QString t = texto.trimmed();
    // Indexed by Coluna, so the order must follow the enum. These fixed names go into the SQL
    // text, while typed input goes in as bound values.
    static const char* const ordens[] = {"PC.CODIGO", "PC.DATA_EMISSAO", "PES.RAZAO", "PC.HISTORICO", "PC.ENTRADA", "PC.SAIDA"};
    bool vazio = false;
    switch (m_idx) {
    case Codigo:
        if (!t.isEmpty()) {
            bool ok = false;
            const int n = t.toInt(&ok);
            sql += QStringLiteral(" AND PC.CODIGO = ?");
            p << n;
            // Text such as "12a" is no number: toInt leaves 0 bound, and the flag adds a condition
            // that matches no row, so the list comes out empty.
            vazio = !ok;
        }
        break;
    case Emissao:
        // The period filters the rows only while "Emissão" is the search column.
        if (inicio.isValid()) {
            sql += QStringLiteral(" AND PC.DATA_EMISSAO >= ? AND PC.DATA_EMISSAO <= ?");
            p << inicio << (fim.isValid() ? fim : QDate(9999, 12, 31));
        }
        break;
    case Cliente:
    case Historico:
        if (!t.isEmpty()) {
            sql += QString(QStringLiteral(" AND ") + QString::fromLatin1(ordens[m_idx]) + QStringLiteral(" LIKE ?"));
            // With PESQUISA_POR_PARTE at S, SILVA becomes %SILVA% and is found anywhere in the
            // column; otherwise SILVA% matches only its beginning.
            p << QString((porParte ? QStringLiteral("%") : QString()) + t + u'%');
        }
        break;
    case Entrada:
    case Saida:
        if (!t.isEmpty()) {
            const auto v = Currency::parse(t);
            // A value search is a minimum, not an exact match: 100 lists amounts from 100 up,
            // smallest first.
            sql += QString(QStringLiteral(" AND ") + QString::fromLatin1(ordens[m_idx]) + QStringLiteral(" >= CAST(? AS NUMERIC(18,2))"));
            p << (v ? v->toString(2) : QStringLiteral("0"));
            vazio = !v;
        }
        break;
    }
    if (vazio)
        sql += QStringLiteral(" AND 1 = 0");
    sql += QStringLiteral(" ORDER BY ") + QString::fromLatin1(ordens[m_idx]) + QStringLiteral(", PC.CODIGO");
    const int antes = corrente() ? corrente()->codigo : 0;
    m_linhas.clear();
    m_entrada = m_saida = Currency();
    QSqlQuery q = m_dados.Conexao.executar(sql, p);
    while (q.next()) {
        LinhaFicha l;
        l.codigo = q.value(0).toInt();
        l.emissao = q.value(1).toDate();
        l.cliente = q.value(2).toString();
        l.historico = q.value(3).toString();
        l.entrada = dinheiroDe(q.value(4));
        l.saida = dinheiroDe(q.value(5));
        l.venda = q.value(6).toInt();
        l.bloqueado = q.value(7).toString().trimmed();
        m_entrada += l.entrada;
        m_saida += l.saida;
        m_linhas << l;
    }
    q.finish();
    // The company's rows before the period (another company's ledger is not this one's).
    m_saldoAnterior = dinheiroDe(m_dados.Conexao.valor(
        QStringLiteral("SELECT CAST(COALESCE(SUM(COALESCE(ENTRADA, 0) - COALESCE(SAIDA, 0)), 0) AS VARCHAR(30)) FROM PESSOA_CONTA "
                       "WHERE FKEMPRESA = ? AND DATA_EMISSAO < ?"),
        {m_dados.idEmpresa, inicio.isValid() ? inicio : QDate(1900, 1, 1)}));
    // Falls back to the first row when the previous one is no longer listed, and to -1 when the
    // list is empty, which makes corrente return null.
    atual = m_linhas.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_linhas[i].codigo == antes)
            atual = i;
}

// A supervisor passes at once. For other users the answer starts as false and the callback must
// set vAutorizar to grant it; the callback's own return value is not used, and without a callback
// the action is denied.
bool FichaClienteLogica::autorizado()
{
    m_dados.vAutorizar = true;
    if (!m_dados.eSupervisor) {
        m_dados.vAutorizar = false;
        if (supervisor)
            supervisor();
    }
    return m_dados.vAutorizar;
}

// The entry counts as inserting until gravar succeeds, so inserindo tells a saved row from a form
// closed without saving. The list is reloaded in both cases.
bool FichaClienteLogica::novo()
{
    if (!m_direitos.incluir || !abrirLancamento)
        return false;
    LancamentoFichaLogica l(m_dados, m_dialogos, LancamentoFichaLogica::Tipo::Debito);
    l.novo();
    abrirLancamento(l);
    localizar();
    return !l.inserindo();
}

bool FichaClienteLogica::receber()
{
    if (!m_direitos.editar || !abrirLancamento)
        return false;
    LancamentoFichaLogica l(m_dados, m_dialogos, LancamentoFichaLogica::Tipo::Recebimento);
    l.novo();
    abrirLancamento(l);
    localizar();
    return !l.inserindo();
}

// Blocked and sale rows are refused before authorisation, so a supervisor is not called for them.
// The entry is then read again through abrir, since the list may be out of date.
bool FichaClienteLogica::alterar()
{
    const LinhaFicha* r = corrente();
    if (!m_direitos.editar || !r || !abrirLancamento)
        return false;
    if (r->bloqueado == QLatin1String("S")) {
        m_dialogos.mensagem(QStringLiteral("Não é possivel alterar lançamento automático!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (r->venda > 0) {
        m_dialogos.mensagem(QStringLiteral("Lançamento gerado pela VENDA Nº%1\r\nNão pode ser alterado por esta tela!\r\n"
                                           "É necessário alterar a Venda!")
                                .arg(r->venda),
                            Dialogos::Tipo::Aviso);
        return false;
    }
    if (!autorizado())
        return false;
    // Only a row with saida above zero and no positive entrada opens as a debit: 0 and 40 gives
    // Debito, while 0 and 0 gives Recebimento.
    const auto tipo = r->entrada > Currency() || r->saida <= Currency() ? LancamentoFichaLogica::Tipo::Recebimento
                                                                        : LancamentoFichaLogica::Tipo::Debito;
    LancamentoFichaLogica l(m_dados, m_dialogos, tipo);
    if (!l.abrir(r->codigo)) {
        localizar();
        return false;
    }
    abrirLancamento(l);
    localizar();
    return true;
}

bool FichaClienteLogica::excluir()
{
    const LinhaFicha* r = corrente();
    if (!m_direitos.excluir || !r)
        return false;
    if (r->venda > 0) {
        m_dialogos.mensagem(QStringLiteral("Lançamento gerado pela VENDA Nº%1\r\nNão pode ser excluida por esta tela!\r\n"
                                           "É necessário Cancelar a Venda!")
                                .arg(r->venda),
                            Dialogos::Tipo::Aviso);
        return false;
    }
    if (!autorizado())
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Deseja realmente excluir lançamento")))
        return false;
    // Copied because localizar discards the row that r points to.
    const int codigo = r->codigo;
    m_dados.Conexao.emTransacao([&] {
        // The sale condition is repeated in SQL because the loaded row may be stale; when nothing
        // is deleted, the throw comes before the cash book is touched.
        QSqlQuery d = m_dados.Conexao.executar(
            QStringLiteral("DELETE FROM PESSOA_CONTA WHERE CODIGO = ? AND FKEMPRESA = ? AND COALESCE(FKVENDA, 0) = 0"),
            {codigo, m_dados.idEmpresa});
        if (d.numRowsAffected() != 1)
            throw Erro(QStringLiteral("O lançamento %1 não existe mais ou não pode ser excluído.").arg(codigo));
        // A receipt's money leaves the cash book with it: the book never keeps money whose
        // source is gone.
        m_dados.Conexao.executar(QStringLiteral("DELETE FROM CAIXA WHERE FK_FICHA_CLI = ?"), {codigo});
    });
    localizar();
    return true;
}

// Prints the loaded rows, so the sheet matches the list on screen; only the company is queried
// now. The values in each adicionar must follow the order of the field names declared above it.
relatorio::Dados FichaClienteLogica::dadosRelatorio() const
{
    relatorio::Dados d;
    relatorio::ConjuntoDados c(QStringLiteral("frxDBCaixa"),
                               {QStringLiteral("CODIGO"), QStringLiteral("DATA_EMISSAO"), QStringLiteral("RAZAO"),
                                QStringLiteral("HISTORICO"), QStringLiteral("ENTRADA"), QStringLiteral("SAIDA")});
    for (const LinhaFicha& l : m_linhas)
        c.adicionar({l.codigo, l.emissao, l.cliente, l.historico, l.entrada.toDouble(), l.saida.toDouble()});
    d.adicionar(std::move(c));
    relatorio::ConjuntoDados s(QStringLiteral("frxDBSaldo"), {QStringLiteral("SALDO_ANTERIOR")});
    s.adicionar({m_saldoAnterior.toDouble()});
    d.adicionar(std::move(s));
    QSqlQuery e = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    d.adicionar(relatorio::conjuntoDeConsulta(relatorio::ConjuntoEmpresa, e));
    return d;
}

// The returned function holds copies of both texts, so it does not depend on this object
// afterwards. Searching silva by customer gives " FILTRO:silva | ORDENADO: Cliente"; without text
// only the order part remains. Names match in any letter case, and an unknown one gives nullopt.
relatorio::Variaveis FichaClienteLogica::variaveis() const
{
    QString parametro;
    if (!texto.trimmed().isEmpty())
        parametro = QStringLiteral(" FILTRO:") + texto.trimmed();
    parametro += QStringLiteral(" | ORDENADO: ") + titulosSimples().at(m_idx);
    const QString saldoTexto = saldo().toString(2);
    return [parametro, saldoTexto](const QString& nome) -> std::optional<QString> {
        if (nome.compare(QLatin1String("PARAMETRO"), Qt::CaseInsensitive) == 0)
            return parametro;
        if (nome.compare(QLatin1String("SALDO"), Qt::CaseInsensitive) == 0)
            return saldoTexto;
        return std::nullopt;
    };
}

} // namespace quorel::financeiro
