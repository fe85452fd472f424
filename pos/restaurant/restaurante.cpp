// The restaurant page: tables, their orders, the transfer and the tables register.
#include "pos/restaurant/restaurante.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/permissoes.h"
#include "base/errors.h"
#include "db/dataset.h"
#include "pos/sale/itens.h"
#include "pos/sale/pdv.h"
#include "pos/sale/variantes.h"

#include <QSqlQuery>

namespace quorel::pos {

// Keeps the tables of the restaurant page, moves orders between tables and generates new table
// records. RestauranteLogica holds the list read from MESAS and an index into it; posicionar
// changes the two together with PDVLogica::mesaAtual, and the sale functions called next work from
// that number, so the table is set before they run. Opening and transferring change tables and
// sales inside one transaction, then show the result once it has returned. TransfComandaLogica
// shares only the sale logic with that class, and MesasLogica works alone on the qryMesas dataset.
// Refusals are thrown as Erro for the caller to show, except in the register, which returns an
// empty list or false.
QString numeroMesa(int codigo)
{
    return QStringLiteral("%1").arg(codigo, 3, 10, QChar(u'0'));
}

QString nomeMesa(int codigo)
{
    // Shares the padding of numeroMesa: 7 gives "MESA 007", while 1234 already has more than three
    // digits and stays "MESA 1234".
    return QStringLiteral("MESA ") + numeroMesa(codigo);
}

namespace {

// A table number typed: a whole number, else 0 (no table has it unless one was made so).
int numeroDigitado(const QString& texto, bool* ok = nullptr)
{
    // toInt refuses the whole text when any part of it is not a number or the value overflows an
    // int: " 12 " gives 12, while "12a" and an empty text give 0. A typed "0" gives 0 too, so a
    // caller that must tell them apart passes ok.
    bool valido = false;
    const int n = texto.trimmed().toInt(&valido);
    if (ok)
        *ok = valido;
    return valido ? n : 0;
}

} // namespace

// --- the tables of the sale screen --------------------------------------------------------------

RestauranteLogica::RestauranteLogica(TDados& dados, Dialogos& dialogos, PDVLogica& pdv)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_pdv(pdv)
{
    // The list is read first because the status step looks up the row that m_atual points at, and
    // that index is set by the reading.
    m_pdv.aoMostrarRestaurante = [this] {
        Retaurante_abre_mesa();
        Restaurante_Status_Mesa();
    };
}

RestauranteLogica::~RestauranteLogica()
{
    // The hook captured this, and PDVLogica is only referenced here, so it could otherwise call
    // into a destroyed object.
    m_pdv.aoMostrarRestaurante = nullptr;
}

const Mesa* RestauranteLogica::mesaAtual() const
{
    // The pointer goes into m_mesas and is good only until the list is read again; keep the
    // number, not the pointer, across a reread.
    return m_atual >= 0 && m_atual < m_mesas.size() ? &m_mesas[m_atual] : nullptr;
}

void RestauranteLogica::posicionar(int codigo)
{
    // Starts from the first row, so an unknown number falls back to it. With tables 1, 2 and 5,
    // asking for 5 gives index 2, and asking for 9 gives index 0 and makes table 1 current. An
    // empty list gives index -1 and mesaAtual 0.
    m_atual = m_mesas.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_mesas.size(); ++i)
        if (m_mesas[i].codigo == codigo)
            m_atual = i;
    m_pdv.mesaAtual = mesaAtual() ? mesaAtual()->codigo : 0;
}

void RestauranteLogica::Retaurante_abre_mesa()
{
    // Tables belong to the house, whichever company made them.
    m_mesas.clear();
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, DESCRICAO, SITUACAO FROM MESAS ORDER BY CODIGO"));
    // SITUACAO is trimmed because Mesa::ocupada compares with exactly "O", and a value padded with
    // blanks would count as free.
    while (q.next())
        m_mesas << Mesa {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString().trimmed()};
    posicionar(m_pdv.mesaAtual);
}

void RestauranteLogica::Restaurante_Status_Mesa()
{
    // Closed until proven open: with no current row the early return leaves the order panel
    // without a table.
    m_aberta = false;
    if (m_atual < 0 || m_atual >= m_mesas.size())
        return;
    // The row as it is now: another terminal may have opened or freed the table.
    Mesa& m = m_mesas[m_atual];
    const QVariant s = m_dados.Conexao.valor(QStringLiteral("SELECT SITUACAO FROM MESAS WHERE CODIGO = ?"), {m.codigo});
    if (s.isValid())
        m.situacao = s.toString().trimmed();
    m_aberta = m.ocupada();
}

void RestauranteLogica::btnAtualizaMesaClick()
{
    // The toolbar and the keyboard can both ask for this, so the page is checked here and not by
    // the callers.
    if (m_pdv.modo() != Modo::Restaurante)
        return;
    Retaurante_abre_mesa();
    Restaurante_Status_Mesa();
}

bool RestauranteLogica::ImgOcupadoClick(int indice)
{
    if (indice < 0 || indice >= m_mesas.size())
        return m_aberta;
    // VendaDaMesa takes no table argument, so posicionar has to put the new number into mesaAtual
    // first. The status comes last and reads the table's row afresh.
    posicionar(m_mesas[indice].codigo);
    m_pdv.VendaDaMesa();
    Restaurante_Status_Mesa();
    return m_aberta;
}

bool RestauranteLogica::imgLivreDblClick(int indice)
{
    // Refuses outside the restaurant page or for a row not in the list, before the current table
    // is touched.
    if (m_pdv.modo() != Modo::Restaurante || indice < 0 || indice >= m_mesas.size())
        return false;
    posicionar(m_mesas[indice].codigo);
    return abrirAtual();
}

bool RestauranteLogica::abrirAtual()
{
    const Mesa* m = mesaAtual();
    if (!m)
        return false;
    if (!m_pdv.habilitado(QStringLiteral("pnRestaurante")))
        throw Erro(QStringLiteral("O caixa está fechado! Abra o caixa para abrir uma mesa."));
    // Copied because m points into m_mesas, which the reread further down clears.
    const int codigo = m->codigo;
    int venda = 0;
    // The table and its order change together. Only a free table is taken: two terminals
    // opening the same table at once end with one of them told it is occupied.
    m_dados.Conexao.emTransacao(
        [&] {
        // Test and change are one statement, so no other terminal can get in between them. The
        // NULL case is spelled out because in SQL NULL <> 'O' is not true, and a table without a
        // situation would never open.
        QSqlQuery u = m_dados.Conexao.executar(
            QStringLiteral("UPDATE MESAS SET SITUACAO = 'O' WHERE CODIGO = ? AND (SITUACAO IS NULL OR SITUACAO <> 'O')"),
            {codigo});
        // No row changed means either that the table is occupied or that it is gone; the second
        // query tells which message applies. Throwing here leaves the transaction before any order
        // is started.
        if (u.numRowsAffected() != 1) {
            const QVariant s = m_dados.Conexao.valor(QStringLiteral("SELECT SITUACAO FROM MESAS WHERE CODIGO = ?"), {codigo});
            throw Erro(s.isValid() ? QStringLiteral("Mesa já está ocupada!") : QStringLiteral("Mesa não existe!"));
        }
        // The sale takes its table from mesaAtual, so the number must be set before garantirVenda
        // finds or starts the order.
        m_pdv.mesaAtual = codigo;
        venda = m_pdv.garantirVenda();
        },
        20);
    // Reached only when the transaction did not throw. The reread then brings the new 'O' into the
    // list for the grid.
    m_pdv.AbreVenda(venda);
    Retaurante_abre_mesa();
    Restaurante_Status_Mesa();
    return m_aberta;
}

bool RestauranteLogica::btnAbrirMesaClick()
{
    const std::optional<QString> r = m_dialogos.perguntar(QStringLiteral("Mesa"), QStringLiteral("Número:"));
    return abrirMesaNumero(r.value_or(QString()));
}

bool RestauranteLogica::abrirMesaNumero(const QString& texto)
{
    // Anything but a whole number names no table (a table 0 would be no table to the sale).
    bool ok = false;
    const int numero = numeroDigitado(texto, &ok);
    const QVariant s = ok && numero > 0
        ? m_dados.Conexao.valor(QStringLiteral("SELECT SITUACAO FROM MESAS WHERE CODIGO = ?"), {numero})
        : QVariant();
    if (!s.isValid())
        throw Erro(QStringLiteral("Mesa não existe!"));
    // An early answer for the usual case. The table may still be taken after this query, and the
    // conditional UPDATE in abrirAtual then refuses it.
    if (s.toString().trimmed() == QLatin1String("O"))
        throw Erro(QStringLiteral("Mesa já está ocupada!"));
    // Saved before posicionar overwrites it, so that the catch below can go back. The list is
    // reread first so that a table made since the last reading can be found.
    const int anterior = m_pdv.mesaAtual;
    Retaurante_abre_mesa();
    posicionar(numero);
    try {
        return abrirAtual();
    } catch (...) {
        // Refused: the current table stays the one it was.
        posicionar(anterior);
        Restaurante_Status_Mesa();
        throw;
    }
}

// --- the transfer ---------------------------------------------------------------------------------

TransfComandaLogica::TransfComandaLogica(TDados& dados, Dialogos& dialogos, PDVLogica& pdv, ItensLogica& itens)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_pdv(pdv)
    , m_itens(itens)
{
}

bool TransfComandaLogica::teclaAceita(QChar c)
{
    // Besides digits, Backspace, Tab, Enter and Escape (0x1b) pass, so the edits can still be
    // corrected and left.
    return c.isDigit() || c == u'\b' || c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0x1b);
}

void TransfComandaLogica::Transferir(const QString& origemTexto, const QString& destinoTexto)
{
    if (origemTexto.trimmed().isEmpty())
        throw Erro(QStringLiteral("Informe a Mesa/Comanda de Origem!"));
    if (destinoTexto.trimmed().isEmpty())
        throw Erro(QStringLiteral("Informe a Mesa/Comanda de Destino!"));
    // The flags matter because text that is no number becomes 0: "abc" and "xyz" would otherwise
    // compare as the same table. With both flags false they pass the comparison and fail as an
    // origin that is not registered.
    bool okOrigem = false, okDestino = false;
    const int origem = numeroDigitado(origemTexto, &okOrigem);
    const int destino = numeroDigitado(destinoTexto, &okDestino);
    // "01" and "1" name the same table.
    if (origemTexto.trimmed() == destinoTexto.trimmed() || (okOrigem && okDestino && origem == destino))
        throw Erro(QStringLiteral("Origem é igual ao Desinto!"));
    const auto existe = [this](bool ok, int mesa) {
        return ok && m_dados.Conexao.valor(QStringLiteral("SELECT 1 FROM MESAS WHERE CODIGO = ?"), {mesa}).isValid();
    };
    if (!existe(okOrigem, origem))
        throw Erro(QStringLiteral("Mesa de Origem não Cadastrada!"));
    if (!existe(okDestino, destino))
        throw Erro(QStringLiteral("Mesa de Destino não Cadastrada!"));

    const int mesaAnterior = m_pdv.mesaAtual;
    int pedido = 0;
    try {
        m_dados.Conexao.emTransacao(
            [&] {
            // Both values are set again at the start of the block, so a repeated run would not
            // begin with what an earlier one left behind.
            m_pdv.mesaAtual = mesaAnterior;
            pedido = 0;
            // Unlike opening, this does not ask for the previous situation: the destination may be
            // free or already occupied. The row count only proves that the table still exists.
            const auto marcar = [this](int mesa, const char* situacao) {
                QSqlQuery u = m_dados.Conexao.executar(QStringLiteral("UPDATE MESAS SET SITUACAO = ? WHERE CODIGO = ?"),
                                                       {QString::fromLatin1(situacao), mesa});
                if (u.numRowsAffected() != 1)
                    throw Erro(QStringLiteral("A mesa %1 não existe mais!").arg(mesa));
            };
            marcar(origem, "L");
            marcar(destino, "O");
            // Every open order on the origin table (one per operator who took orders there):
            // finished or cancelled sales that once carried the table are history.
            QList<int> origens;
            QSqlQuery o = m_dados.Conexao.executar(
                QStringLiteral("SELECT CODIGO FROM VENDAS_MASTER WHERE FK_MESA = ? AND SITUACAO = 'X' AND FKEMPRESA = ? ORDER BY CODIGO"),
                {origem, m_dados.idEmpresa});
            while (o.next())
                origens << o.value(0).toInt();
            o.finish();
            // An origin without open orders still has its mark moved: it becomes free and the
            // destination occupied, and no order is started there.
            if (origens.isEmpty())
                return;
            // garantirVenda works on the current table, so the destination has to be current
            // before it is called.
            m_pdv.mesaAtual = destino;
            pedido = m_pdv.garantirVenda();
            // The moved items follow the destination's own, numbered after them: one sale
            // never holds two items of the same number.
            int proximo = m_dados.Conexao
                              .valor(QStringLiteral("SELECT COALESCE(MAX(ITEM), 0) FROM VENDAS_DETALHE WHERE FKVENDA = ?"), {pedido})
                              .toInt();
            for (const int venda : origens) {
                // The situation is tested again in the UPDATE: an order finished elsewhere since
                // the list was read changes no row, and the exception undoes the whole transfer.
                QSqlQuery c = m_dados.Conexao.executar(
                    QStringLiteral("UPDATE VENDAS_MASTER SET SITUACAO = 'C' WHERE CODIGO = ? AND SITUACAO = 'X'"), {venda});
                if (c.numRowsAffected() != 1)
                    throw Erro(QStringLiteral("O pedido %1 não está mais aberto!").arg(venda));
                // The item codes are collected before the updates change FKVENDA, the column this
                // query selects by. If the destination's highest ITEM is 3, an origin order with
                // two items gets 4 and 5, and the next order's first item gets 6.
                QList<int> itens;
                QSqlQuery i = m_dados.Conexao.executar(
                    QStringLiteral("SELECT CODIGO FROM VENDAS_DETALHE WHERE FKVENDA = ? ORDER BY ITEM, CODIGO"), {venda});
                while (i.next())
                    itens << i.value(0).toInt();
                i.finish();
                // No stock moves: the items change order, not quantity; each keeps the
                // table it was ordered at.
                for (const int item : itens)
                    m_dados.Conexao.executar(QStringLiteral("UPDATE VENDAS_DETALHE SET FKVENDA = ?, ITEM = ? WHERE CODIGO = ?"),
                                             {pedido, ++proximo, item});
                // The cancelled order keeps no figures of items it no longer holds.
                m_itens.CalculaTotalVenda(venda);
                if (aposMoverPedido)
                    aposMoverPedido(venda);
            }
            // The destination's totals and its kits' component rows (never a second set).
            m_itens.CalculaTotalVenda(pedido);
            QList<int> todos;
            QSqlQuery t = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO FROM VENDAS_DETALHE WHERE FKVENDA = ? ORDER BY ITEM"),
                                                   {pedido});
            while (t.next())
                todos << t.value(0).toInt();
            t.finish();
            for (const int item : todos)
                InsereComposicao(m_dados, item);
            },
            20);
    } catch (...) {
        // The rollback covers the database only; the current table lives in memory and is put back
        // by hand before the error goes on.
        m_pdv.mesaAtual = mesaAnterior;
        throw;
    }
    // Also needed after the early return above, which leaves mesaAtual at the previous table.
    m_pdv.mesaAtual = destino;
    m_pdv.VendaDaMesa();
    m_dialogos.mensagem(QStringLiteral("Transferência de MESA/COMANDA realizada com sucesso!"));
}

// --- the register -----------------------------------------------------------------------------------

namespace {
// Both marks are plain SQL comments, so the statement is valid as it stands when localiza sets no
// condition and no order.
const QString kBaseMesas = QStringLiteral("SELECT * FROM MESAS WHERE 1 = 1 /*where*/ /*ordem*/");
}

// The order of the columns counts: localiza searches and sorts only while column 0, CODIGO, is
// chosen.
MesasLogica::MesasLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_pesquisa({{QStringLiteral("CODIGO"), QStringLiteral("Código"), pessoas::Busca::Numero, 0},
                  {QStringLiteral("DESCRICAO"), QStringLiteral("Nome"), pessoas::Busca::Nome, 0}})
{
}

Dataset& MesasLogica::mesas()
{
    return m_dados.qry(QStringLiteral("qryMesas"));
}

void MesasLogica::carregarDireitos()
{
    // Without a menu entry the two flags keep the values they have, which are true at
    // construction.
    if (m_dados.aMenu.isEmpty())
        return;
    // direitosDaTela is given no screen name, so the call that names TfrmMesas comes first.
    m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TfrmMesas"));
    const Direitos d = direitosDaTela(m_dados);
    m_gerar = d.incluir;
    m_alterar = d.editar;
}

void MesasLogica::aoMostrar()
{
    m_pesquisa.setColuna(0);
    m_pesquisa.setOrdem(QStringLiteral(" ASC"));
    localiza();
}

void MesasLogica::setTexto(const QString& texto)
{
    // Text beyond nine characters is dropped; the largest number left, 999999999, still fits a
    // 32-bit int.
    m_pesquisa.setTexto(texto.left(9));
    localiza();
}

void MesasLogica::cliqueTitulo(int coluna)
{
    m_pesquisa.clique(coluna, true);
    localiza();
}

void MesasLogica::localiza()
{
    Dataset& m = mesas();
    // The dataset is closed and reopened below, so the search does nothing while a row is being
    // edited.
    if (m.editando())
        return;
    // Only the number searches and orders the list; with the name column chosen the list is as
    // the table holds it.
    QVariant valor;
    QString where, ordem;
    // condicao also fills valor, which goes to the PESQUISA parameter below. With another column
    // chosen, condition and order stay empty and valor holds nothing.
    if (m_pesquisa.coluna() == 0) {
        where = m_pesquisa.condicao(false, valor);
        ordem = m_pesquisa.clausulaOrdem();
    }
    m.fechar();
    m.setSql(kBaseMesas);
    m.setWhere(where);
    m.setOrdem(ordem);
    m.setParametro(QStringLiteral("PESQUISA"), valor);
    m.abrir();
    if (aoAbrir)
        aoAbrir();
}

QList<int> MesasLogica::bbNovoClick()
{
    if (!m_gerar || editando())
        return {};
    if (!m_dialogos.confirmar(QStringLiteral("Tem Certeza de que Deseja Gerar Mesas?"), QStringLiteral("Confirmação")))
        return {};
    const std::optional<QString> r = m_dialogos.perguntar(QStringLiteral("Informe a Quantidade de Mesas"), QStringLiteral("Quantidade:"));
    if (!r)
        return {};
    // Text that is no number arrives as 0 and is refused by the same range check as a quantity of
    // 0 or 1000.
    const int quantidade = numeroDigitado(*r);
    if (quantidade < 1 || quantidade > MaximoPorVez) {
        m_dialogos.mensagem(QStringLiteral("Informe uma quantidade de mesas de 1 a %1!").arg(MaximoPorVez), Dialogos::Tipo::Aviso);
        return {};
    }
    const QList<int> geradas = Gerar(quantidade);
    localiza();
    return geradas;
}

QList<int> MesasLogica::Gerar(int quantidade)
{
    QList<int> geradas;
    m_dados.Conexao.emTransacao([&] {
        // Emptied inside the block, so the list holds only the numbers of the run that completes.
        geradas.clear();
        // New tables come after the highest number, never into a gap below it: the generator is
        // raised to the highest table first (a table may have been made by other means).
        const qint64 maior = m_dados.Conexao.valor(QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) FROM MESAS")).toLongLong();
        // GEN_ID with step 0 reads the generator without moving it. With the highest table at 20
        // and the generator at 15, the next statement adds 5. Firebird does not undo generator
        // steps on rollback, so a failed run can leave unused numbers.
        const qint64 atual = m_dados.Conexao.valor(QStringLiteral("SELECT GEN_ID(GEN_MESAS, 0) FROM RDB$DATABASE")).toLongLong();
        if (atual < maior)
            m_dados.Conexao.valor(QStringLiteral("SELECT GEN_ID(GEN_MESAS, %1) FROM RDB$DATABASE").arg(maior - atual));
        for (int i = 0; i < quantidade; ++i) {
            const int codigo = m_dados.Numerador(QStringLiteral("MESAS"));
            // The stored description has no padding: table 13 is saved as "MESA 13", while
            // nomeMesa shows "MESA 013".
            m_dados.Conexao.executar(QStringLiteral("INSERT INTO MESAS (CODIGO, DESCRICAO, SITUACAO, TOTAL, FK_EMPRESA) "
                                                    "VALUES (?, ?, 'L', 0, ?)"),
                                     {codigo, QStringLiteral("MESA %1").arg(codigo), m_dados.idEmpresa});
            geradas << codigo;
        }
    });
    return geradas;
}

bool MesasLogica::editando() const
{
    // mesas() is not const because it hands out the dataset for changes; here it is only asked for
    // its state.
    return const_cast<MesasLogica*>(this)->mesas().editando();
}

bool MesasLogica::alterar()
{
    Dataset& m = mesas();
    // Needs the right to edit, an open list with at least one row, and no edit already under way.
    if (m.editando() || !m_alterar || !m.ativo() || m.vazio())
        return false;
    m.editar();
    return true;
}

void MesasLogica::gravar()
{
    Dataset& m = mesas();
    // Without an edit under way nothing is written, but aoAbrir still runs, so the window is told
    // in both cases. If saving throws, aoAbrir is not reached and the error goes to the caller.
    if (m.editando())
        m.gravar();
    if (aoAbrir)
        aoAbrir();
}

void MesasLogica::cancelar()
{
    Dataset& m = mesas();
    // Follows the same path as gravar, but drops the changes.
    if (m.editando())
        m.cancelar();
    if (aoAbrir)
        aoAbrir();
}

} // namespace quorel::pos
