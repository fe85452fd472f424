#include "stock/saldos.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"

#include <QSqlQuery>

namespace quorel::estoque {

namespace {

// A quantity read as text from a NUMERIC column (exact), 0 when empty.
Quantidade qtdSaldo(const QVariant& v)
{
    return v.isNull() ? Quantidade() : Currency::parse(v.toString()).value_or(Quantidade());
}

// Balances written per statement by the rebuild (each update takes two of the 256 contexts a
// statement may hold).
constexpr int SaldosPorBloco = 64;

// One statement updating `n` products' balance column: parameters (code, balance as text) x n.
QString sqlAtualizaSaldos(const QString& coluna, int n)
{
    QStringList parametros, comandos;
    for (int i = 0; i < n; ++i) {
        parametros << QStringLiteral("C%1 INTEGER = ?, Q%1 VARCHAR(30) = ?").arg(i);
        comandos << QStringLiteral("UPDATE PRODUTO SET %1 = CAST(:Q%2 AS NUMERIC(18,3)) WHERE CODIGO = :C%2;").arg(coluna).arg(i);
    }
    return QStringLiteral("EXECUTE BLOCK (%1) AS BEGIN %2 END").arg(parametros.join(QStringLiteral(", ")), comandos.join(u' '));
}

} // namespace

// Every document that moves real stock, as the stock engine moved it. A return moves stock when
// it is finished ('F'); one cancelled after that was moved back, so it nets to zero, and an open
// one has not moved anything yet. An NF-e made from a sale leaves the stock to the sale.
const QList<FonteMovimento>& fontesReais()
{
    static const QList<FonteMovimento> f {
        { "COMPRA", "COMPRA_ITENS I JOIN COMPRA M ON M.ID = I.FK_COMPRA", "I.FK_PRODUTO", "M.DTENTRADA", "I.FK_COMPRA",
          "COALESCE(I.QTD, 0)", "0", "M.STATUS = 'F'" },
        { "CANCELAMENTO DE COMPRA", "COMPRA_ITENS I JOIN COMPRA M ON M.ID = I.FK_COMPRA", "I.FK_PRODUTO", "M.DTENTRADA",
          "I.FK_COMPRA", "COALESCE(I.QTD, 0)", "COALESCE(I.QTD, 0)", "M.STATUS = 'C'" },
        { "VENDA", "VENDAS_DETALHE I JOIN VENDAS_MASTER M ON M.CODIGO = I.FKVENDA", "I.ID_PRODUTO", "M.DATA_EMISSAO",
          "I.FKVENDA", "0", "COALESCE(I.QTD, 0)", "COALESCE(M.SITUACAO, '') <> 'C' AND I.OS IS NULL" },
        { "CANCELAMENTO DE VENDA", "VENDAS_DETALHE I JOIN VENDAS_MASTER M ON M.CODIGO = I.FKVENDA", "I.ID_PRODUTO",
          "M.DATA_EMISSAO", "I.FKVENDA", "COALESCE(I.QTD, 0)", "COALESCE(I.QTD, 0)", "M.SITUACAO = 'C' AND I.OS IS NULL" },
        { "VENDA COMPOSIÇÃO",
          "VENDAS_COMPOSICAO I JOIN VENDAS_DETALHE D ON D.CODIGO = I.FK_VENDA_DETALHE JOIN VENDAS_MASTER M ON M.CODIGO = D.FKVENDA",
          "I.ID_PRODUTO", "M.DATA_EMISSAO", "M.CODIGO", "0", "COALESCE(I.QTD, 0)", "COALESCE(M.SITUACAO, '') <> 'C'" },
        { "CANCELMANETO VENDA COMPOSIÇÃO",
          "VENDAS_COMPOSICAO I JOIN VENDAS_DETALHE D ON D.CODIGO = I.FK_VENDA_DETALHE JOIN VENDAS_MASTER M ON M.CODIGO = D.FKVENDA",
          "I.ID_PRODUTO", "M.DATA_EMISSAO", "M.CODIGO", "COALESCE(I.QTD, 0)", "COALESCE(I.QTD, 0)", "M.SITUACAO = 'C'" },
        { "CANCELAMENTO DEVOLUÇÃO DE VENDA", "DEVOLUCAO_DETALHE I JOIN DEVOLUCAO_MASTER M ON M.CODIGO = I.FK_DEVOLUCAO",
          "I.FK_PRODUTO", "M.DATA", "I.FK_DEVOLUCAO", "COALESCE(I.QTD, 0)", "COALESCE(I.QTD, 0)", "M.SITUACAO = 'C'" },
        { "DEVOLUÇÃO DE VENDA", "DEVOLUCAO_DETALHE I JOIN DEVOLUCAO_MASTER M ON M.CODIGO = I.FK_DEVOLUCAO", "I.FK_PRODUTO",
          "M.DATA", "I.FK_DEVOLUCAO", "COALESCE(I.QTD, 0)", "0", "M.SITUACAO = 'F'" },
        { "DEVOLUÇÃO DE COMPRA", "DEVOLUCAO_COMPRA_D I JOIN DEVOLUCA_COMPRA_M M ON M.CODIGO = I.FK_DEVOLUCAO_COMPRA_M",
          "I.ID_PRODUTO", "M.DATA", "I.FK_DEVOLUCAO_COMPRA_M", "0", "COALESCE(I.QTD_DEVOLVIDA, 0)", "M.SITUACAO = 'F'" },
        { "CANCELAMENTO DEVOLUÇÃO DE COMPRA",
          "DEVOLUCAO_COMPRA_D I JOIN DEVOLUCA_COMPRA_M M ON M.CODIGO = I.FK_DEVOLUCAO_COMPRA_M", "I.ID_PRODUTO", "M.DATA",
          "I.FK_DEVOLUCAO_COMPRA_M", "COALESCE(I.QTD_DEVOLVIDA, 0)", "COALESCE(I.QTD_DEVOLVIDA, 0)", "M.SITUACAO = 'C'" },
        { "ACERTO ESTOQUE - SAÍDA", "ACERTA_ESTOQUE I", "I.FKPRODUTO", "I.DATA", "I.CODIGO", "0", "COALESCE(I.QTD_A, 0)",
          "I.E_S = 'S' AND I.QTD_A <> 0" },
        { "ACERTO ESTOQUE - ENTRADA", "ACERTA_ESTOQUE I", "I.FKPRODUTO", "I.DATA", "I.CODIGO", "COALESCE(I.QTD_A, 0)", "0",
          "I.E_S = 'E' AND I.QTD_A <> 0" },
        { "NFE - ENTRADA", "NFE_DETALHE I JOIN NFE_MASTER M ON M.CODIGO = I.FKNFE", "I.ID_PRODUTO", "M.DATA_EMISSAO",
          "M.NUMERO", "COALESCE(I.QTD, 0)", "0",
          "M.SITUACAO NOT IN ('3', '5', '6') AND M.MOVIMENTO = 'E' AND I.GERA_ES = 'S' AND COALESCE(M.FKVENDA, 0) < 1" },
        { "NFE - SAÍDA", "NFE_DETALHE I JOIN NFE_MASTER M ON M.CODIGO = I.FKNFE", "I.ID_PRODUTO", "M.DATA_EMISSAO",
          "M.NUMERO", "0", "COALESCE(I.QTD, 0)",
          "M.SITUACAO NOT IN ('3', '5', '6') AND M.MOVIMENTO = 'S' AND I.GERA_ES = 'S' AND COALESCE(M.FKVENDA, 0) < 1" },
        { "OS", "OS_DETALHE I JOIN OS_MASTER M ON M.CODIGO = I.FK_OS_MASTER", "I.FK_PRODUTO", "M.DATA_INICIO", "M.CODIGO",
          "0", "COALESCE(I.QTD, 0)", "M.SITUACAO = 'F'" },
        { "CANCELAMENTO OS", "OS_DETALHE I JOIN OS_MASTER M ON M.CODIGO = I.FK_OS_MASTER", "I.FK_PRODUTO", "M.DATA_INICIO",
          "M.CODIGO", "COALESCE(I.QTD, 0)", "COALESCE(I.QTD, 0)", "M.SITUACAO = 'C'" },
    };
    return f;
}

// What moves fiscal stock: fiscal purchases, fiscal adjustments, transmitted NFC-e and the
// authorised NF-e by the direction of their CFOP.
const QList<FonteMovimento>& fontesFiscais()
{
    static const QList<FonteMovimento> f {
        { "COMPRA", "COMPRA_ITENS I JOIN COMPRA M ON M.ID = I.FK_COMPRA", "I.FK_PRODUTO", "M.DTENTRADA", "I.FK_COMPRA",
          "COALESCE(I.QTD, 0)", "0", "M.STATUS = 'F' AND M.EHFISCAL = 'S' AND I.BLOQUEADO IS NULL" },
        { "ACERTO ESTOQUE - SAÍDA", "ACERTA_ESTOQUE I", "I.FKPRODUTO", "I.DATA", "I.CODIGO", "0", "I.QTD_F",
          "I.E_S = 'S' AND I.QTD_F > 0" },
        { "ACERTO ESTOQUE - ENTRADA", "ACERTA_ESTOQUE I", "I.FKPRODUTO", "I.DATA", "I.CODIGO", "I.QTD_F", "0",
          "I.E_S = 'E' AND I.QTD_F > 0" },
        { "NFCE", "NFCE_DETALHE I JOIN NFCE_MASTER M ON M.CODIGO = I.FKVENDA", "I.ID_PRODUTO", "M.DATA_EMISSAO", "M.NUMERO",
          "0", "COALESCE(I.QTD, 0)", "M.SITUACAO IN ('T', 'D', 'O') AND I.BLOQUEADO IS NULL" },
        { "NFE - SAÍDA",
          QUOREL_SQL_NFE_COM_CFOP,
          "I.ID_PRODUTO", "M.DATA_EMISSAO", "M.NUMERO", "0", "COALESCE(I.QTD, 0)",
          "M.SITUACAO IN ('2', '4', '7') AND C.TIPO = 'S' AND I.BLOQUEADO IS NULL" },
        { "NFE - ENTRADA",
          QUOREL_SQL_NFE_COM_CFOP,
          "I.ID_PRODUTO", "M.DATA_EMISSAO", "M.NUMERO", "COALESCE(I.QTD, 0)", "0",
          "M.SITUACAO IN ('2', '4', '7') AND C.TIPO = 'E' AND I.BLOQUEADO IS NULL" },
    };
    return f;
}

QString sqlMovimentos(const QList<FonteMovimento>& fontes, const QString& filtroProduto, const QString& filtroData)
{
    QStringList ramos;
    for (const FonteMovimento& f : fontes) {
        QString ramo = QStringLiteral("SELECT CAST('%1' AS VARCHAR(40)) AS TIPO, %2 AS CODIGO, %3 AS DATA, %4 AS NUMERO, "
                                      "CAST(%5 AS NUMERIC(18,3)) AS QTDRENTRADA, CAST(%6 AS NUMERIC(18,3)) AS QTDRSAIDA "
                                      "FROM %7 WHERE %8")
                           .arg(QString::fromUtf8(f.tipo), QLatin1String(f.produto), QLatin1String(f.data),
                                QLatin1String(f.numero), QLatin1String(f.entrada), QLatin1String(f.saida),
                                QLatin1String(f.tabelas), QLatin1String(f.condicao));
        if (!filtroProduto.isEmpty())
            ramo += QStringLiteral(" AND ") + QString(filtroProduto).replace(QLatin1String("{P}"), QLatin1String(f.produto));
        if (!filtroData.isEmpty())
            ramo += QStringLiteral(" AND ") + QString(filtroData).replace(QLatin1String("{D}"), QLatin1String(f.data));
        ramos << ramo;
    }
    return ramos.join(QStringLiteral(" UNION ALL "));
}

QHash<int, Quantidade> saldosDocumentos(TDados& dados, bool fiscal)
{
    // Only the columns the sum needs: the grouped pass reads every document line once.
    QStringList ramos;
    for (const FonteMovimento& f : fiscal ? fontesFiscais() : fontesReais()) {
        // A cancellation moves as much in as out: it adds nothing to a balance, so its rows are
        // not read at all.
        if (qstrcmp(f.entrada, f.saida) == 0)
            continue;
        ramos << QStringLiteral("SELECT %1 AS CODIGO, %2 - %3 AS QTD FROM %4 WHERE %5")
                     .arg(QLatin1String(f.produto), QLatin1String(f.entrada), QLatin1String(f.saida),
                          QLatin1String(f.tabelas), QLatin1String(f.condicao));
    }
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT U.CODIGO, CAST(SUM(U.QTD) AS VARCHAR(30)) FROM (%1) U WHERE U.CODIGO IS NOT NULL GROUP BY U.CODIGO")
            .arg(ramos.join(QStringLiteral(" UNION ALL "))));
    QHash<int, Quantidade> r;
    while (q.next())
        r.insert(q.value(0).toInt(), qtdSaldo(q.value(1)));
    return r;
}

// --- rebuild ---------------------------------------------------------------------------------------

AcertaSaldoLogica::AcertaSaldoLogica(TDados& dados, Dialogos& dialogos, int modo)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_modo(modo == Fiscal ? Fiscal : Real)
{
}

QString AcertaSaldoLogica::legenda() const
{
    return m_modo == Fiscal ? QStringLiteral("Estoque - Ajusta Saldo Fiscal") : QStringLiteral("Estoque - Ajusta Saldo");
}

int AcertaSaldoLogica::executar()
{
    const bool fiscal = m_modo == Fiscal;
    const QString coluna = fiscal ? QStringLiteral("QTD_FISCAL") : QStringLiteral("QTD_ATUAL");
    int mudados = 0;
    m_dados.Conexao.emTransacao([&] {
        mudados = 0;
        const QHash<int, Quantidade> saldos = saldosDocumentos(m_dados, fiscal);
        QList<QPair<int, Quantidade>> produtos;
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT CODIGO, CAST(%1 AS VARCHAR(30)) FROM PRODUTO WHERE EMPRESA = ? ORDER BY CODIGO").arg(coluna),
            { m_dados.idEmpresa });
        while (q.next())
            produtos.append({ q.value(0).toInt(), qtdSaldo(q.value(1)) });
        // The changed balances go in blocks of many updates per statement: a statement per
        // product costs more in its round trip than in its work.
        QList<QVariant> pendentes;
        auto gravar = [&] {
            if (pendentes.isEmpty())
                return;
            m_dados.Conexao.executar(sqlAtualizaSaldos(coluna, static_cast<int>(pendentes.size() / 2)), pendentes);
            pendentes.clear();
        };
        const int total = static_cast<int>(produtos.size());
        for (int i = 0; i < total; ++i) {
            const Quantidade novo = saldos.value(produtos[i].first);
            // Only what differs is written: a balance already right is not touched.
            if (novo != produtos[i].second) {
                pendentes << produtos[i].first << novo.toString(3);
                ++mudados;
                if (pendentes.size() == 2 * SaldosPorBloco)
                    gravar();
            }
            if (progresso && i + 1 < total)
                progresso(i + 1, total);
        }
        gravar();
        if (progresso && total > 0)
            progresso(total, total);
    }, 5, ModoTransacao::Preparadas);
    m_dialogos.mensagem(QStringLiteral("Atualização concluída com sucesso!"));
    return mudados;
}

// --- zeroing negatives -----------------------------------------------------------------------------

ZeraNegativoLogica::ZeraNegativoLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

int ZeraNegativoLogica::executar()
{
    int zerados = 0;
    m_dados.Conexao.emTransacao([&] {
        zerados = 0;
        const QHash<int, Quantidade> saldos = saldosDocumentos(m_dados, false);
        QList<QPair<int, Quantidade>> negativos;
        QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO FROM PRODUTO WHERE EMPRESA = ? ORDER BY CODIGO"),
                                               { m_dados.idEmpresa });
        while (q.next()) {
            const int codigo = q.value(0).toInt();
            const Quantidade s = saldos.value(codigo);
            if (s.isNegative())
                negativos.append({ codigo, s });
        }
        if (negativos.isEmpty())
            return;
        const QList<int> chaves = m_dados.Numeradores(QStringLiteral("ACERTA_ESTOQUE"), static_cast<int>(negativos.size()));
        const QDate hoje = QDate::currentDate();
        const int total = static_cast<int>(negativos.size());
        for (int i = 0; i < total; ++i) {
            const auto& [codigo, saldo] = negativos[i];
            m_dados.Conexao.executar(QStringLiteral("INSERT INTO ACERTA_ESTOQUE (CODIGO, FKPRODUTO, E_S, QTD_A, QTD_F, DATA) "
                                                    "VALUES (?, ?, 'E', CAST(? AS NUMERIC(18,3)), 0, ?)"),
                                     { chaves[i], codigo, (-saldo).toString(3), hoje });
            m_dados.Conexao.executar(QStringLiteral("UPDATE PRODUTO SET QTD_ATUAL = 0 WHERE CODIGO = ?"), { codigo });
            if (progresso)
                progresso(i + 1, total);
        }
        zerados = total;
    }, 5, ModoTransacao::Preparadas);
    if (zerados > 0)
        m_dialogos.mensagem(QStringLiteral("Atualização concluída com sucesso!"));
    return zerados;
}

} // namespace quorel::estoque
