// Item, order and delivery tickets.
#include "pos/restaurant/comandas.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/currency.h"
#include "base/errors.h"
#include "pos/printing/impressao.h"
#include "pos/printing/pedido_impressao.h"
#include "pos/sale/pdv.h"
#include "pos/sale/precos.h"

#include <QSqlQuery>

namespace quorel::pos {

namespace {

// Builds tickets as lists of text lines with printer tags and hands them to TDMImpressao as jobs.
// The linhas methods read the sale from the database at each call and print nothing; the Imprime
// methods send their lines, and the click handlers first check that the sale has items and ask the
// user. An order goes out as one ticket or split between bar and kitchen, depending on whether the
// terminal's two ports are equal. A failed item or delivery ticket shows a message, while a failed
// order ticket throws Erro.
const QString kRestaurante = QStringLiteral("Restaurante.txt");
const QString kDelivery = QStringLiteral("delivery.txt");
const QString kErroImprimir = QStringLiteral("Erro ao imprimir!");

// One sold item with its product's text. itensDaVenda fills it by position, so a change in the
// order of these fields must be made there too. Only the delivery ticket uses the product code and
// the two money values.
struct ItemComanda {
    int item = 0, produto = 0;
    QString descricao, observacao;
    Quantidade qtd;
    Currency preco, valorItem;
    bool bar = false; // TIPO_ALIMENTO 'B': a drink; anything else (NULL too) is the kitchen's
};

// The head of a sale with its customer's address. The table is kept as text, so a sale without one
// prints a blank instead of 0.
struct PedidoComanda {
    int codigo = 0;
    QString mesa, observacoes;
    QDate emissao;
    QString cliente, endereco, numero, complemento, bairro, celular;
};

// Null and text that does not parse both become zero, so a bad value never stops a ticket.
Currency decimal(const QVariant& v)
{
    return v.isNull() ? Currency() : Currency::parse(v.toString()).value_or(Currency());
}

// The decimals are cast to text in the query and parsed by decimal, which avoids a detour through
// floating point. The left join keeps an item whose product row is gone: it has a blank
// description and, with no food type, counts as the kitchen's.
QList<ItemComanda> itensDaVenda(TDados& dados, int venda)
{
    QList<ItemComanda> r;
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT D.ITEM, D.ID_PRODUTO, P.DESCRICAO, CAST(D.QTD AS VARCHAR(30)), CAST(D.PRECO AS VARCHAR(30)), "
                       "CAST(D.VALOR_ITEM AS VARCHAR(30)), D.OBSERVACAO, P.TIPO_ALIMENTO FROM VENDAS_DETALHE D "
                       "LEFT JOIN PRODUTO P ON P.CODIGO = D.ID_PRODUTO WHERE D.FKVENDA = ? ORDER BY D.ITEM, D.CODIGO"),
        {venda});
    while (q.next())
        r << ItemComanda {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(6).toString(),
                          decimal(q.value(3)), decimal(q.value(4)), decimal(q.value(5)),
                          q.value(7).toString().trimmed() == QLatin1String("B")};
    return r;
}

// Throws when the sale does not exist, so the line builders fail instead of returning an empty
// ticket. A sale without a customer is still found, with blank name and address.
PedidoComanda pedidoDaVenda(TDados& dados, int venda)
{
    PedidoComanda p;
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT V.CODIGO, V.FK_MESA, V.DATA_EMISSAO, V.OBSERVACOES, P.RAZAO, P.ENDERECO, P.NUMERO, P.COMPLEMENTO, "
                       "P.BAIRRO, P.CELULAR1 FROM VENDAS_MASTER V LEFT JOIN PESSOA P ON P.CODIGO = V.ID_CLIENTE WHERE V.CODIGO = ?"),
        {venda});
    if (!q.next())
        throw Erro(QStringLiteral("A venda %1 não foi encontrada!").arg(venda));
    p.codigo = q.value(0).toInt();
    p.mesa = q.value(1).isNull() ? QString() : q.value(1).toString();
    p.emissao = q.value(2).toDate();
    p.observacoes = q.value(3).toString();
    p.cliente = q.value(4).toString();
    p.endereco = q.value(5).toString();
    p.numero = q.value(6).toString();
    p.complemento = q.value(7).toString();
    p.bairro = q.value(8).toString();
    p.celular = q.value(9).toString();
    return p;
}

QString fantasia(TDados& dados)
{
    return dados.Conexao.valor(QStringLiteral("SELECT FANTASIA FROM EMPRESA WHERE CODIGO = ?"), {dados.idEmpresa}).toString();
}

// The order number line: "Pedido No. 0007" centred between '*' in the roll's width (cut to it).
QString linhaNumero(int codigo, int colunas)
{
    // Four digits is a minimum: 7 gives 0007, while 12345 stays whole. On a roll of 12 columns the
    // text is cut to "Pedido No. 0".
    const QString texto = QStringLiteral("Pedido No. %1").arg(codigo, 4, 10, QChar(u'0')).left(colunas);
    // The tags go on after centring so that they do not count towards the width.
    return QStringLiteral("<n>") + centralizado(texto, colunas) + QStringLiteral("</n>");
}

// Date and time as the tickets print them (dd/mm/yyyy and hh:mm:ss).
QString data(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QString hora(const QTime& t)
{
    return t.toString(QStringLiteral("HH:mm:ss"));
}

// The widths 36 and 6 are repeated in the PRODUTO and QTD heading of the item and order tickets;
// change them together or the columns drift apart.
QString linhaProduto(const QString& descricao, Quantidade qtd)
{
    return campoEsquerda(descricao, 36) + campoEsquerda(textoQuantidade(qtd), 6);
}

} // namespace

ComandasLogica::ComandasLogica(TDados& dados, Dialogos& dialogos, TDMImpressao& impressao)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_impressao(impressao)
{
}

// The one source of the time on all tickets: when agora is set it replaces the system clock.
QDateTime ComandasLogica::momento() const
{
    return agora ? agora() : QDateTime::currentDateTime();
}

// Without a row for this terminal the defaults of Portas stand.
ComandasLogica::Portas ComandasLogica::portas() const
{
    Portas p;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CAMINHO_BAR, CAMINHO_COZINHA, COLUNAS FROM VENDAS_TERMINAIS WHERE NOME = ?"), {m_dados.nometerminal});
    if (q.next()) {
        // The ports as stored: not trimmed, not lower-cased (a port string may need its case).
        p.bar = q.value(0).toString();
        p.cozinha = q.value(1).toString();
        bool ok = false;
        // Read as text and converted with a check: "48 " gives 48, while "abc", a blank or 0 keeps
        // the default width.
        const int colunas = q.value(2).toString().trimmed().toInt(&ok);
        if (ok && colunas > 0)
            p.colunas = colunas;
    }
    return p;
}

// Prints the first row with this item number and returns an empty list when there is none. An
// unknown sale throws before that, in pedidoDaVenda.
QStringList ComandasLogica::linhasItem(int venda, int item) const
{
    const PedidoComanda p = pedidoDaVenda(m_dados, venda);
    // Read once for both date and time; two readings around midnight could pair the old day with
    // the new hour.
    const QDateTime agoraTicket = momento();
    for (const ItemComanda& i : itensDaVenda(m_dados, venda)) {
        if (i.item != item)
            continue;
        QStringList l;
        l << QStringLiteral("<n>") + fantasia(m_dados) + QStringLiteral("</n>");
        l << QStringLiteral("</linha_simples>");
        l << QStringLiteral("</ae>Mesa...: ") + p.mesa;
        l << QStringLiteral("Data/Hora...:") + data(agoraTicket.date()) + u' ' + hora(agoraTicket.time());
        l << QStringLiteral("</linha_simples>");
        l << campoEsquerda(QStringLiteral("PRODUTO"), 36) + campoEsquerda(QStringLiteral("QTD"), 6);
        l << QStringLiteral("</linha_simples>");
        l << linhaProduto(i.descricao, i.qtd);
        if (!i.observacao.trimmed().isEmpty())
            l << i.observacao;
        l << QStringLiteral("</linha_dupla>");
        l << QStringLiteral("</corte>");
        return l;
    }
    return {};
}

QStringList ComandasLogica::linhasPedido(int venda, Destino destino) const
{
    const PedidoComanda p = pedidoDaVenda(m_dados, venda);
    QList<ItemComanda> itens;
    // The second test compares two truths: for the bar it is true and keeps drinks, for the
    // kitchen it is false and keeps whatever is not a drink. Each item therefore lands on exactly
    // one of the two tickets.
    for (const ItemComanda& i : itensDaVenda(m_dados, venda))
        if (destino == Destino::Todos || (destino == Destino::Bar) == i.bar)
            itens << i;
    if (itens.isEmpty())
        return {};
    const QDateTime agoraTicket = momento();
    QStringList l;
    l << QStringLiteral("<n>") + fantasia(m_dados) + QStringLiteral("</n>");
    l << QStringLiteral("</linha_simples>");
    l << linhaNumero(p.codigo, portas().colunas);
    l << QStringLiteral("</linha_simples>");
    l << QStringLiteral("</ae>Mesa...: ") + p.mesa;
    l << QStringLiteral("Data/Hora...:") + data(agoraTicket.date()) + u' ' + hora(agoraTicket.time());
    l << QStringLiteral("</linha_simples>");
    l << campoEsquerda(QStringLiteral("PRODUTO"), 36) + campoEsquerda(QStringLiteral("QTD"), 6);
    l << QStringLiteral("</linha_simples>");
    for (const ItemComanda& i : itens) {
        l << linhaProduto(i.descricao, i.qtd);
        if (!i.observacao.trimmed().isEmpty())
            l << i.observacao;
        l << QStringLiteral("</linha_simples>");
    }
    l << QStringLiteral("</corte>");
    return l;
}

// The date is the sale's issue date, while the hour is that of printing. Unlike linhasPedido this
// never returns an empty list: a sale without items still gets its heading, so the check for items
// is left to btnImprimirPedidosClick.
QStringList ComandasLogica::linhasDelivery(int venda) const
{
    const PedidoComanda p = pedidoDaVenda(m_dados, venda);
    QStringList l;
    l << QStringLiteral("<n>") + fantasia(m_dados) + QStringLiteral("</n>");
    l << QStringLiteral("</linha_simples>");
    l << linhaNumero(p.codigo, portas().colunas);
    l << QStringLiteral("</linha_simples>");
    l << QStringLiteral("Data:") + data(p.emissao);
    l << QStringLiteral("Hora......:") + hora(momento().time());
    l << QStringLiteral("</linha_simples>");
    l << QStringLiteral("Cliente..:") + p.cliente;
    l << QStringLiteral("Endereco.: ") + p.endereco + u',' + p.numero;
    l << QStringLiteral("Comp.....:") + p.complemento;
    l << QStringLiteral("Bairro...: ") + p.bairro;
    l << QStringLiteral("Fone.....: ") + p.celular;
    l << QStringLiteral("</linha_simples>");
    l << QStringLiteral("<c>") + campoEsquerda(QStringLiteral("COD"), 5) + campoEsquerda(QStringLiteral("PRODUTO"), 26)
            + campoEsquerda(QStringLiteral("QTD"), 6) + campoEsquerda(QStringLiteral("VALOR"), 8)
            + campoDireita(QStringLiteral("TOTAL"), 10) + QStringLiteral("</c>");
    l << QStringLiteral("</linha_simples>");
    for (const ItemComanda& i : itensDaVenda(m_dados, venda)) {
        // Quantity, price and total are aligned right so that their last digits stand under each
        // other from item to item.
        l << QStringLiteral("<c>") + campoEsquerda(QString::number(i.produto), 5) + campoEsquerda(i.descricao, 24)
                + campoDireita(textoQuantidade(i.qtd), 6) + campoDireita(formatar(i.preco, 2), 8)
                + campoDireita(formatar(i.valorItem, 2), 10) + QStringLiteral("</c>");
        if (!i.observacao.trimmed().isEmpty())
            l << QStringLiteral("<c>") + i.observacao + QStringLiteral("</c>");
        l << QStringLiteral("</linha_simples>");
    }
    if (!p.observacoes.trimmed().isEmpty())
        l << QStringLiteral("Observações:") + p.observacoes;
    l << QStringLiteral("</linha_dupla>");
    l << QStringLiteral("</corte>");
    return l;
}

// An item number not in the sale prints nothing and shows no message.
void ComandasLogica::ImprimeItem(int venda, int item)
{
    const QStringList l = linhasItem(venda, item);
    if (l.isEmpty())
        return;
    if (!m_impressao.imprimirTrabalho(l, kRestaurante))
        m_dialogos.mensagem(kErroImprimir, Dialogos::Tipo::Aviso);
}

// Throws on failure instead of showing a message, so a failed bar ticket ends ImprimeRestaurante
// before the kitchen's is sent.
void ComandasLogica::imprimirPedido(int venda, Destino destino, const QString& porta)
{
    const QStringList l = linhasPedido(venda, destino);
    if (l.isEmpty())
        return; // no item for this printer: it is not even set up
    // A blank port is the terminal's own printer; any other is passed as stored.
    if (!m_impressao.imprimirTrabalho(l, kRestaurante, porta.trimmed().isEmpty() ? QString() : porta))
        throw Erro(kErroImprimir);
}

// All three are called, but their port tests exclude each other. With "COM1" for both, only the
// first prints, with every item; with "COM1" and "COM2" it does nothing and the other two print
// their shares.
void ComandasLogica::ImprimeRestaurante(int venda)
{
    ImprimeRestaurantePadrao(venda);
    ImprimeRestauranteBar(venda);
    ImprimeRestauranteCozinha(venda);
}

void ComandasLogica::ImprimeRestaurantePadrao(int venda)
{
    const Portas p = portas();
    // The ports are compared exactly as stored, so "COM1" and "com1" count as two printers. Two
    // blank ports are equal and give one full ticket on the terminal's own printer.
    if (p.bar == p.cozinha)
        imprimirPedido(venda, Destino::Todos, p.cozinha);
}

void ComandasLogica::ImprimeRestauranteBar(int venda)
{
    const Portas p = portas();
    if (p.bar != p.cozinha)
        imprimirPedido(venda, Destino::Bar, p.bar);
}

void ComandasLogica::ImprimeRestauranteCozinha(int venda)
{
    const Portas p = portas();
    if (p.bar != p.cozinha)
        imprimirPedido(venda, Destino::Cozinha, p.cozinha);
}

void ComandasLogica::ImprimeDelivery(int venda)
{
    if (!m_impressao.imprimirTrabalho(linhasDelivery(venda), kDelivery))
        m_dialogos.mensagem(kErroImprimir, Dialogos::Tipo::Aviso);
}

bool ComandasLogica::btnImprimeItemClick(int venda, int item)
{
    // The sale number is tested first, which spares the query when no sale is open. The query only
    // shows that the sale has some item, not that this one exists.
    if (venda <= 0 || itensDaVenda(m_dados, venda).isEmpty())
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Deseja Imprimir Item"), QStringLiteral(" Confirmação ")))
        return false;
    ImprimeItem(venda, item);
    // True means the user agreed, not that a ticket came out: ImprimeItem reports a failure
    // itself.
    return true;
}

bool ComandasLogica::btnImprimirPedidosClick(int venda, Modo modo)
{
    // The counter sale has no order ticket: nothing is asked there.
    if (modo == Modo::PDV || venda <= 0 || itensDaVenda(m_dados, venda).isEmpty())
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Deseja Imprimir Pedido?"), QStringLiteral(" Confirmação ")))
        return false;
    // Only Restaurante is named, so whatever mode remains after the PDV test prints the delivery
    // ticket.
    if (modo == Modo::Restaurante)
        ImprimeRestaurante(venda);
    else
        ImprimeDelivery(venda);
    return true;
}

} // namespace quorel::pos
