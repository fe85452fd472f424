// The operator's open sale: found or created, concluded through the payment screen, cancelled.
#include "app/data/dados.h"
#include "app/data/estoque.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "pos/sale/pdv.h"

#include <QSqlQuery>

namespace quorel::pos {

namespace {

QVariant nuloInt()
{
    return QVariant(QMetaType::fromType<int>());
}

QVariant nuloTexto()
{
    return QVariant(QMetaType::fromType<QString>());
}

Currency decimal(const QVariant& v)
{
    return Currency::parse(v.toString()).value_or(Currency());
}

} // namespace

int PDVLogica::BuscaNumeroVenda()
{
    QString sql = QStringLiteral("SELECT MAX(CODIGO) FROM VENDAS_MASTER WHERE SITUACAO = 'X' AND FK_USUARIO = ? "
                                 "AND FKEMPRESA = ? AND TELA = ?");
    QVariantList p {m_dados.idUsuario, m_dados.idEmpresa, m_dados.FTIpoPDV};
    if (modo() == Modo::Restaurante && mesaAtual > 0) {
        sql += QStringLiteral(" AND FK_MESA = ?");
        p << mesaAtual;
    }
    return m_dados.Conexao.valor(sql, p).toInt();
}

int PDVLogica::novaVenda(const QString& tipo, int clienteVenda)
{
    const int codigo = m_dados.Numerador(QStringLiteral("VENDAS_MASTER"));
    const QVariant cliente = clienteVenda > 0 ? QVariant(clienteVenda) : parametro(QStringLiteral("CLIENTE_PADRAO"));
    QVariant vendedor = m_dados.Conexao.valor(QStringLiteral("SELECT FK_VENDEDOR FROM USUARIOS WHERE CODIGO = ?"),
                                              {m_dados.idUsuario});
    if (vendedor.isNull())
        vendedor = parametro(QStringLiteral("VENDEDOR_PADRAO"));
    const QDate hoje = QDate::currentDate();
    const QString zero = QStringLiteral("0");
    m_dados.Conexao.executar(
        QStringLiteral("INSERT INTO VENDAS_MASTER (CODIGO, DATA_EMISSAO, DATA_SAIDA, ID_CLIENTE, FK_USUARIO, FK_CAIXA, "
                       "FK_VENDEDOR, CPF_NOTA, SUBTOTAL, TIPO_DESCONTO, DESCONTO, TROCO, DINHEIRO, TOTAL, SITUACAO, FKEMPRESA, "
                       "PERCENTUAL, TIPO, NECF, FKORCAMENTO, FK_MESA, LOTE, GERA_FINANCEIRO, PERCENTUAL_ACRESCIMO, ACRESCIMO, "
                       "FK_TABELA, PEDIDO, OS, FK_OS, TOTAL_TROCA, FORMA_PAGAMENTO, FK_ENTREGADOR, TELA, FLAG_NFCE) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'X', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {codigo, hoje, hoje, cliente.isValid() ? cliente : nuloInt(), m_dados.idUsuario, m_dados.idCaixa,
         vendedor.isValid() ? vendedor : nuloInt(), QString(), zero, QStringLiteral("D"), zero, zero, zero, zero,
         m_dados.idEmpresa, zero, tipo, nuloInt(), nuloInt(),
         modo() == Modo::Restaurante && mesaAtual > 0 ? QVariant(mesaAtual) : nuloInt(), m_dados.Lote, nuloTexto(),
         nuloInt(), zero, nuloTexto(), nuloTexto(), nuloInt(), nuloInt(), nuloTexto(), nuloInt(), m_dados.FTIpoPDV,
         nuloTexto()});
    return codigo;
}

void PDVLogica::VendaExiste()
{
    AbreVenda(garantirVenda());
}

void PDVLogica::VendaDaMesa()
{
    AbreVenda(mesaAtual > 0 ? BuscaNumeroVenda() : -1);
}

void PDVLogica::AbreVendaDoModo()
{
    if (modo() != Modo::Restaurante) {
        VendaExiste();
        return;
    }
    // A free table has no order yet: none is made for it until it is opened.
    const bool ocupada = mesaAtual > 0
        && m_dados.Conexao.valor(QStringLiteral("SELECT SITUACAO FROM MESAS WHERE CODIGO = ?"), {mesaAtual}).toString().trimmed()
            == QLatin1String("O");
    if (ocupada)
        VendaExiste();
    else
        VendaDaMesa();
}

int PDVLogica::garantirVenda()
{
    int codigo = 0;
    m_dados.Conexao.emTransacao(
        [&] {
        // A write on the operator's row is the lock: two terminals of the same operator looking
        // for the open sale at the same moment take turns (the second waits, then retries in a
        // fresh transaction) and the second finds the first one's sale.
        m_dados.Conexao.executar(QStringLiteral("UPDATE USUARIOS SET CODIGO = CODIGO WHERE CODIGO = ?"),
                                 {m_dados.idUsuario});
        codigo = BuscaNumeroVenda();
        if (codigo == 0) {
            codigo = novaVenda(tipoNovaVenda());
            return;
        }
        // A sale left open yesterday belongs to today and to the current session.
        const QDate hoje = QDate::currentDate();
        m_dados.Conexao.executar(QStringLiteral("UPDATE VENDAS_MASTER SET DATA_EMISSAO = ?, DATA_SAIDA = ?, FK_CAIXA = ?, "
                                                "LOTE = ? WHERE CODIGO = ?"),
                                 {hoje, hoje, m_dados.idCaixa, m_dados.Lote, codigo});
        },
        20);
    return codigo;
}

QString PDVLogica::tipoNovaVenda() const
{
    const Modo m = modo();
    return m == Modo::Restaurante ? QStringLiteral("R")
        : m == Modo::Delivery     ? QStringLiteral("D")
        : m_dados.TerminalCaixa   ? QStringLiteral("V")
                                  : QStringLiteral("P");
}

void PDVLogica::NovaVendaCliente(int cliente)
{
    int codigo = 0;
    m_dados.Conexao.emTransacao([&] { codigo = novaVenda(tipoNovaVenda(), cliente); });
    AbreVenda(codigo);
}

void PDVLogica::InsereVenda()
{
    // Through the same locked path: a new sale is only created when none is open.
    VendaExiste();
}

void PDVLogica::AbreVenda(int codigo)
{
    try {
        lerVenda(codigo);
    } catch (const ErroBanco& e) {
        // The link dropped while the rows were fetched: read once more, on a reopened link.
        if (!e.perdida())
            throw;
        lerVenda(codigo);
    }
}

void PDVLogica::lerVenda(int codigo)
{
    m_venda = Venda();
    m_itens.clear();
    m_paineis[2].clear();
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, SITUACAO, TIPO, TELA, NOME, ID_CLIENTE, FK_USUARIO, FKEMPRESA, FK_CAIXA, LOTE, FK_MESA, "
                       "DATA_EMISSAO, CAST(TOTAL AS VARCHAR(30)), (SELECT NOME FROM VENDEDORES WHERE CODIGO = FK_VENDEDOR) "
                       "FROM VENDAS_MASTER WHERE CODIGO = ? AND TELA = ?"),
        {codigo, m_dados.FTIpoPDV});
    if (!q.next()) {
        // A row that could not be read is no missing sale: the operator is told, and the next
        // step reads the sale again (on a reopened link when the server had gone).
        m_dados.Conexao.conferirLeitura(q);
        return;
    }
    m_venda.codigo = q.value(0).toInt();
    m_venda.situacao = q.value(1).toString().trimmed();
    m_venda.tipo = q.value(2).toString().trimmed();
    m_venda.tela = q.value(3).toString();
    m_venda.nome = q.value(4).toString();
    m_venda.cliente = q.value(5).toInt();
    m_venda.usuario = q.value(6).toInt();
    m_venda.empresa = q.value(7).toInt();
    m_venda.caixa = q.value(8).toInt();
    m_venda.lote = q.value(9).toInt();
    m_venda.mesa = q.value(10).toInt();
    m_venda.emissao = q.value(11).toDate();
    m_venda.total = decimal(q.value(12));
    m_paineis[2] = QStringLiteral("Vendedor:") + q.value(13).toString();
    q.finish();
    carregarItens();
}

void PDVLogica::carregarItens()
{
    m_itens.clear();
    if (!m_venda.existe())
        return;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT D.ITEM, D.ID_PRODUTO, P.DESCRICAO, D.UNIDADE, CAST(D.QTD AS VARCHAR(30)), "
                       "CAST(D.PRECO AS VARCHAR(30)), CAST(D.TOTAL AS VARCHAR(30)) FROM VENDAS_DETALHE D "
                       "LEFT JOIN PRODUTO P ON P.CODIGO = D.ID_PRODUTO WHERE D.FKVENDA = ? ORDER BY D.ITEM"),
        {m_venda.codigo});
    while (q.next()) {
        ItemVenda i;
        i.item = q.value(0).toInt();
        i.produto = q.value(1).toInt();
        i.descricao = q.value(2).toString();
        i.unidade = q.value(3).toString();
        i.qtd = decimal(q.value(4));
        i.preco = decimal(q.value(5));
        i.total = decimal(q.value(6));
        m_itens << i;
    }
    try {
        m_dados.Conexao.conferirLeitura(q);
    } catch (...) {
        // Never a part of the lines on screen as if it were the sale.
        m_venda = Venda();
        m_itens.clear();
        throw;
    }
}

QString PDVLogica::GerouNFCe(const QString& contexto)
{
    if (!m_venda.existe() || contexto != QLatin1String("CANCELA VENDA"))
        return {};
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT NUMERO, SITUACAO FROM NFCE_MASTER WHERE FK_VENDA = ?"),
                                           {m_venda.codigo});
    if (!q.next() || q.value(1).isNull() || q.value(1).toString().trimmed() == QLatin1String("C"))
        return {};
    return QStringLiteral("Existe NFC-e emitida para esta venda!\r\nNúmero NFCe...:") + q.value(0).toString();
}

void PDVLogica::btnFinalizaClick()
{
    if (!m_venda.existe())
        return;
    const QVariant padrao = parametro(QStringLiteral("CLIENTE_PADRAO"));
    if (padrao.isNull()) {
        m_dialogos.mensagem(QStringLiteral("Vá em configurações e informe o código do cliente Consumidor Final!"),
                            Dialogos::Tipo::Aviso);
        return;
    }
    AbreVenda(m_venda.codigo);
    if (modo() == Modo::Delivery && m_venda.cliente == padrao.toInt())
        throw Erro(QStringLiteral("Informe o Cliente!"));
    if (m_itens.isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Digite os itens!"), Dialogos::Tipo::Aviso);
        return;
    }
    m_dados.tela = QStringLiteral("FPG");
    // A pre-sale station takes no payment: its form of the payment screen only confirms the order.
    const bool preVenda = !m_dados.TerminalCaixa;
    bool concluiu = false;
    try {
        concluiu = preVenda ? pagamentoPrevenda(m_venda.codigo) : pagamento(m_venda.codigo);
    } catch (...) {
        m_dados.tela = QStringLiteral("PDV");
        throw;
    }
    m_dados.tela = QStringLiteral("PDV");
    if (concluiu && preVenda)
        FecharPrevenda();
    if (concluiu)
        FinalizaVenda();
}

void PDVLogica::FinalizaVenda()
{
    if (modo() == Modo::Restaurante) {
        if (mesaAtual > 0)
            m_dados.Conexao.executar(QStringLiteral("UPDATE MESAS SET SITUACAO = 'L' WHERE CODIGO = ?"), {mesaAtual});
        AbreVenda(-1);
        return;
    }
    const int codigo = BuscaNumeroVenda();
    if (codigo > 0) {
        // The payment screen normally closes the sale itself; one still open is closed here.
        const QDate hoje = QDate::currentDate();
        m_dados.Conexao.emTransacao([&] {
            m_dados.Conexao.executar(
                QStringLiteral("UPDATE VENDAS_MASTER SET DATA_EMISSAO = ?, DATA_SAIDA = ?, FK_CAIXA = ?, LOTE = ?, "
                               "SITUACAO = ? WHERE CODIGO = ?"),
                {hoje, hoje, m_dados.idCaixa, m_dados.Lote,
                 m_dados.TerminalCaixa ? QStringLiteral("F") : QStringLiteral("X"), codigo});
        });
    }
    VendaExiste();
}

void PDVLogica::btnCancVendaClick()
{
    if (!m_venda.existe())
        return;
    // An authorised NFC-e (or one issued in contingency, which will be sent) is a valid fiscal
    // document: the sale behind it cannot be cancelled until the NFC-e itself is.
    {
        QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT NUMERO, SITUACAO FROM NFCE_MASTER WHERE FK_VENDA = ?"),
                                               {m_venda.codigo});
        while (q.next()) {
            const QString s = q.value(1).toString().trimmed();
            if (s == QLatin1String("T") || s == QLatin1String("O")) {
                m_dialogos.mensagem(QStringLiteral("Existe NFC-e emitida para esta venda!\r\nNúmero NFCe...:%1\r\n"
                                                   "Cancele a NFC-e antes de cancelar a venda.")
                                        .arg(q.value(0).toString()),
                                    Dialogos::Tipo::Aviso);
                return;
            }
        }
    }
    const Modo m = modo();
    const QString pergunta = (m == Modo::Restaurante    ? QStringLiteral("Deseja Cancelar Mesa?\r\n")
                                  : m == Modo::Delivery ? QStringLiteral("Deseja Cancelar Pedido?\r\n")
                                                        : QStringLiteral("Deseja Cancelar Venda?\r\n"))
        + GerouNFCe(QStringLiteral("CANCELA VENDA"));
    if (!m_dialogos.confirmar(pergunta, QStringLiteral("Confirmação"))) {
        AbreVendaDoModo();
        return;
    }
    if (flagEmpresa(QStringLiteral("EXCLUI_PDV")) == QLatin1String("S")) {
        m_dados.vAutorizar = true;
        if (!m_dados.eSupervisor) {
            m_dados.vAutorizar = false;
            if (supervisor)
                supervisor();
        }
        if (!m_dados.vAutorizar)
            return;
    }

    const int codigo = m_venda.codigo;
    struct Linha {
        int item, produto, grade;
        Quantidade qtd;
    };
    m_dados.Conexao.emTransacao([&] {
        // Only the operator's own sale, and only while it is still open: another terminal of the
        // same operator may have concluded it meanwhile.
        QSqlQuery u = m_dados.Conexao.executar(
            QStringLiteral("UPDATE VENDAS_MASTER SET SITUACAO = 'C' WHERE CODIGO = ? AND SITUACAO = 'X' AND FK_USUARIO = ?"),
            {codigo, m_dados.idUsuario});
        if (u.numRowsAffected() != 1)
            throw Erro(QStringLiteral("A venda %1 não está mais aberta para este operador!").arg(codigo));
        m_dados.EstornaFinanceiro(codigo);
        if (m == Modo::Restaurante && mesaAtual > 0)
            m_dados.Conexao.executar(QStringLiteral("UPDATE MESAS SET SITUACAO = 'L' WHERE CODIGO = ?"), {mesaAtual});
        // Items of a service order moved their stock there; every other item comes back in.
        QList<Linha> linhas;
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT ITEM, ID_PRODUTO, FK_GRADE, CAST(QTD AS VARCHAR(30)) FROM VENDAS_DETALHE "
                           "WHERE FKVENDA = ? AND (OS IS NULL OR OS <> 'S') ORDER BY ITEM"),
            {codigo});
        while (q.next())
            linhas << Linha {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), decimal(q.value(3))};
        q.finish();
        for (const Linha& l : linhas) {
            m_estoque.AtualizaEstoque(l.produto, u'E', u'R', Quantidade(), l.qtd);
            m_estoque.AtualizaGrade(l.produto, l.grade, Currency(), u'E', l.qtd);
            m_estoque.AtualizaComposicao(l.produto, u'E', u'R', Quantidade(), l.qtd);
            if (aposDevolverItem)
                aposDevolverItem(l.item);
        }
    });
    // The cancelled row keeps its items; the operator goes on with a new sale.
    if (m != Modo::Restaurante)
        VendaExiste();
    else
        AbreVenda(-1);
}

} // namespace quorel::pos
