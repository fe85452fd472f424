#include "app/data/fontes_estoque.h"

#include <QRegularExpression>
#include <QStringList>

namespace quorel::estoque {

namespace {

// The tables of each kind of document, as every source of that kind reads them.
#define QUOREL_COMPRA "COMPRA_ITENS I JOIN COMPRA M ON M.ID = I.FK_COMPRA"
#define QUOREL_VENDA "VENDAS_DETALHE I JOIN VENDAS_MASTER M ON M.CODIGO = I.FKVENDA"
#define QUOREL_VENDA_COMPOSICAO \
    "VENDAS_COMPOSICAO I JOIN VENDAS_DETALHE D ON D.CODIGO = I.FK_VENDA_DETALHE JOIN VENDAS_MASTER M ON M.CODIGO = D.FKVENDA"
#define QUOREL_DEVOLUCAO "DEVOLUCAO_DETALHE I JOIN DEVOLUCAO_MASTER M ON M.CODIGO = I.FK_DEVOLUCAO"
#define QUOREL_DEVOLUCAO_COMPRA "DEVOLUCAO_COMPRA_D I JOIN DEVOLUCA_COMPRA_M M ON M.CODIGO = I.FK_DEVOLUCAO_COMPRA_M"
#define QUOREL_NFE "NFE_DETALHE I JOIN NFE_MASTER M ON M.CODIGO = I.FKNFE"
#define QUOREL_NFCE "NFCE_DETALHE I JOIN NFCE_MASTER M ON M.CODIGO = I.FKVENDA"
#define QUOREL_OS "OS_DETALHE I JOIN OS_MASTER M ON M.CODIGO = I.FK_OS_MASTER"

// A line brought in by the batch XML import (BLOQUEADO 'S') moved no stock: the import writes the
// documents a shop issued or received elsewhere, whose goods its balances already hold.
#define QUOREL_LIVRE "COALESCE(I.BLOQUEADO, '') = ''"
// An NF-e's items turn '2' when its authorisation moves their stock, and '3' when its
// cancellation moves it back; a document cancelled before its items were marked so is '3'.
#define QUOREL_NFE_MOVIDA "I.SITUACAO = '2' AND M.SITUACAO IS DISTINCT FROM '3'"
// An NF-e line moves fiscal stock only when its CFOP moves goods (CFOP.MOV_ES 'S'): a remittance
// for repair or a bonus in value moves nothing. A line's CFOP that is not a four-digit code names
// no CFOP row, so it moves nothing either.
#define QUOREL_NFE_CFOP_MOVE                                                                                 \
    "EXISTS (SELECT 1 FROM CFOP CF WHERE CF.CODIGO = IIF(TRIM(COALESCE(I.CFOP, '')) SIMILAR TO '[0-9]{4}', " \
    "CAST(TRIM(I.CFOP) AS INTEGER), NULL) AND CF.MOV_ES = 'S')"

} // namespace

const QList<FonteEstoque>& fontesEstoque()
{
    static const QList<FonteEstoque> f {
        // --- real stock ------------------------------------------------------------------------
        // A purchase's lines enter when it is finished and leave when it is reopened or cancelled.
        {"COMPRA", "COMPRA", Saldo::Real, QUOREL_COMPRA, "I.FK_COMPRA", "I.ID", "I.FK_PRODUTO", "I.QTD", "M.DTENTRADA",
         "I.FK_COMPRA", "M.EMPRESA", "I.QTD > 0 AND " QUOREL_LIVRE, "M.STATUS = 'F'", u'E', "CANCELAMENTO DE COMPRA",
         "M.STATUS = 'C'"},
        // A sale's items leave as they are rung up, whatever the sale's state, and come back when
        // it is cancelled; an item brought from a service order moved its stock there.
        {"VENDA", "VENDA", Saldo::Real, QUOREL_VENDA, "I.FKVENDA", "I.CODIGO", "I.ID_PRODUTO", "I.QTD", "M.DATA_EMISSAO",
         "I.FKVENDA", "M.FKEMPRESA", "COALESCE(I.OS, '') <> 'S'", "COALESCE(M.SITUACAO, '') <> 'C'", u'S',
         "CANCELAMENTO DE VENDA", "M.SITUACAO = 'C'"},
        // A kit sold: its components as the sale recorded them.
        {"VENDA COMPOSIÇÃO", "VENDA_COMPOSICAO", Saldo::Real, QUOREL_VENDA_COMPOSICAO, "D.FKVENDA", "I.CODIGO", "I.ID_PRODUTO",
         "I.QTD", "M.DATA_EMISSAO", "M.CODIGO", "M.FKEMPRESA", "COALESCE(D.OS, '') <> 'S'", "COALESCE(M.SITUACAO, '') <> 'C'",
         u'S', "CANCELMANETO VENDA COMPOSIÇÃO", "M.SITUACAO = 'C'"},
        // A customer's return comes back in when it is finished, a kit with its components.
        {"DEVOLUÇÃO DE VENDA", "DEVOLUCAO", Saldo::Real, QUOREL_DEVOLUCAO, "I.FK_DEVOLUCAO", "I.CODIGO", "I.FK_PRODUTO", "I.QTD",
         "M.DATA", "I.FK_DEVOLUCAO", "M.FKEMPRESA", "I.QTD > 0", "M.SITUACAO = 'F'", u'E', "CANCELAMENTO DEVOLUÇÃO DE VENDA",
         "M.SITUACAO = 'C'", true},
        // Goods sent back to the supplier leave when the return is finished, a kit with its
        // components.
        {"DEVOLUÇÃO DE COMPRA", "DEVOLUCAO_COMPRA", Saldo::Real, QUOREL_DEVOLUCAO_COMPRA, "I.FK_DEVOLUCAO_COMPRA_M", "I.CODIGO",
         "I.ID_PRODUTO", "I.QTD_DEVOLVIDA", "M.DATA", "I.FK_DEVOLUCAO_COMPRA_M", "M.FK_EMPRESA", "I.QTD_DEVOLVIDA > 0",
         "M.SITUACAO = 'F'", u'S', "CANCELAMENTO DEVOLUÇÃO DE COMPRA", "M.SITUACAO = 'C'", true},
        // An NF-e moves the real stock of its items marked to (not those of a sale, which moved
        // them) when it is authorised, by its direction.
        {"NFE - ENTRADA", "NFE", Saldo::Real, QUOREL_NFE, "I.FKNFE", "I.CODIGO", "I.ID_PRODUTO", "I.QTD", "M.DATA_EMISSAO",
         "M.NUMERO", "M.FKEMPRESA", "I.GERA_ES = 'S' AND COALESCE(M.FKVENDA, 0) < 1", QUOREL_NFE_MOVIDA " AND M.MOVIMENTO = 'E'",
         u'E'},
        {"NFE - SAÍDA", "NFE", Saldo::Real, QUOREL_NFE, "I.FKNFE", "I.CODIGO", "I.ID_PRODUTO", "I.QTD", "M.DATA_EMISSAO",
         "M.NUMERO", "M.FKEMPRESA", "I.GERA_ES = 'S' AND COALESCE(M.FKVENDA, 0) < 1", QUOREL_NFE_MOVIDA " AND M.MOVIMENTO = 'S'",
         u'S'},
        // An NFC-e's goods left with its sale's items: the engine can move an NFC-e's real stock,
        // but no screen asks it to, so nothing here stands.
        {"NFCE", "NFCE", Saldo::Real, QUOREL_NFCE, "I.FKVENDA", "I.CODIGO", "I.ID_PRODUTO", "I.QTD", "M.DATA_EMISSAO",
         "M.NUMERO", "M.FKEMPRESA", "I.GERA_ES = 'S'", nullptr, u'S'},
        // A service order's parts leave as each line is saved (a change moves the difference, a
        // deleted line comes back), a kit with its components, and come back when it is cancelled.
        {"OS", "OS", Saldo::Real, QUOREL_OS, "I.FK_OS_MASTER", "I.CODIGO", "I.FK_PRODUTO", "I.QTD", "M.DATA_INICIO", "M.CODIGO",
         "M.FK_EMPRESA", "I.QTD > 0", "COALESCE(M.SITUACAO, '') <> 'C'", u'S', "CANCELAMENTO OS", "M.SITUACAO = 'C'", true},
        // Adjustments, manufacturing and the zeroing of negatives: each row its real part.
        {"ACERTO ESTOQUE - SAÍDA", "ACERTO", Saldo::Real, "ACERTA_ESTOQUE I", "I.CODIGO", "I.CODIGO", "I.FKPRODUTO", "I.QTD_A",
         "I.DATA", "I.CODIGO", "NULL", "I.QTD_A <> 0", "I.E_S = 'S'", u'S'},
        {"ACERTO ESTOQUE - ENTRADA", "ACERTO", Saldo::Real, "ACERTA_ESTOQUE I", "I.CODIGO", "I.CODIGO", "I.FKPRODUTO", "I.QTD_A",
         "I.DATA", "I.CODIGO", "NULL", "I.QTD_A <> 0", "I.E_S = 'E'", u'E'},

        // --- fiscal stock (only where the company keeps one) -----------------------------------
        {"COMPRA", "COMPRA", Saldo::Fiscal, QUOREL_COMPRA, "I.FK_COMPRA", "I.ID", "I.FK_PRODUTO", "I.QTD", "M.DTENTRADA",
         "I.FK_COMPRA", "M.EMPRESA", "I.QTD > 0 AND " QUOREL_LIVRE " AND M.EHFISCAL = 'S'", "M.STATUS = 'F'", u'E', nullptr, nullptr,
         false, "M.CHAVE"},
        // An NFC-e's items leave the fiscal stock when it is authorised ('T') and come back when
        // it is cancelled.
        {"NFCE", "NFCE", Saldo::Fiscal, QUOREL_NFCE, "I.FKVENDA", "I.CODIGO", "I.ID_PRODUTO", "I.QTD", "M.DATA_EMISSAO",
         "M.NUMERO", "M.FKEMPRESA", QUOREL_LIVRE, "M.SITUACAO = 'T'", u'S', nullptr, nullptr, false, "M.CHAVE"},
        // Every item of an NF-e whose CFOP moves goods moves the fiscal stock when it is
        // authorised, by its direction.
        {"NFE - ENTRADA", "NFE", Saldo::Fiscal, QUOREL_NFE, "I.FKNFE", "I.CODIGO", "I.ID_PRODUTO", "I.QTD", "M.DATA_EMISSAO",
         "M.NUMERO", "M.FKEMPRESA", QUOREL_LIVRE " AND " QUOREL_NFE_CFOP_MOVE, QUOREL_NFE_MOVIDA " AND M.MOVIMENTO = 'E'", u'E',
         nullptr, nullptr, false, "M.CHAVE"},
        {"NFE - SAÍDA", "NFE", Saldo::Fiscal, QUOREL_NFE, "I.FKNFE", "I.CODIGO", "I.ID_PRODUTO", "I.QTD", "M.DATA_EMISSAO",
         "M.NUMERO", "M.FKEMPRESA", QUOREL_LIVRE " AND " QUOREL_NFE_CFOP_MOVE, QUOREL_NFE_MOVIDA " AND M.MOVIMENTO = 'S'", u'S',
         nullptr, nullptr, false, "M.CHAVE"},
        // Fiscal adjustments, for every company.
        {"ACERTO ESTOQUE - SAÍDA", "ACERTO", Saldo::Fiscal, "ACERTA_ESTOQUE I", "I.CODIGO", "I.CODIGO", "I.FKPRODUTO", "I.QTD_F",
         "I.DATA", "I.CODIGO", "NULL", "I.QTD_F > 0", "I.E_S = 'S'", u'S'},
        {"ACERTO ESTOQUE - ENTRADA", "ACERTO", Saldo::Fiscal, "ACERTA_ESTOQUE I", "I.CODIGO", "I.CODIGO", "I.FKPRODUTO", "I.QTD_F",
         "I.DATA", "I.CODIGO", "NULL", "I.QTD_F > 0", "I.E_S = 'E'", u'E'},
    };
    return f;
}

QList<const FonteEstoque*> fontesDoSaldo(Saldo saldo)
{
    QList<const FonteEstoque*> r;
    for (const FonteEstoque& f : fontesEstoque())
        if (f.saldo == saldo)
            r << &f;
    return r;
}

const FonteEstoque* fonteDoDocumento(const QString& documento, Saldo saldo)
{
    const QString d = documento.trimmed().toUpper();
    for (const FonteEstoque& f : fontesEstoque())
        if (f.saldo == saldo && d == QLatin1String(f.documento))
            return &f;
    return nullptr;
}

QString sqlLinhasDoDocumento(const FonteEstoque& f)
{
    return QStringLiteral("SELECT %1, CAST(%2 AS VARCHAR(30)) FROM %3 WHERE %4 = ? AND %5 ORDER BY %6")
        .arg(QLatin1String(f.produto), QLatin1String(f.quantidade), QLatin1String(f.tabelas), QLatin1String(f.chave),
             QLatin1String(f.linhas), QLatin1String(f.linha));
}

QString produtoComSaldo(const QString& alias)
{
    const QString a = alias.isEmpty() ? QString() : alias + u'.';
    return QStringLiteral("(%1SERVICO IS NULL OR %1SERVICO = 'N')").arg(a);
}

namespace {

// One branch's columns over a source: its own lines, or the components of its kits.
struct Ramo {
    QString tipo, tabelas, produto, quantidade;
};

QList<Ramo> ramos(const FonteEstoque& f)
{
    QList<Ramo> r {{QString::fromUtf8(f.tipo), QLatin1String(f.tabelas), QLatin1String(f.produto), QLatin1String(f.quantidade)}};
    if (f.componentes) {
        // The composition as the product has it now: the engine took it the same way.
        const QString kit = QLatin1String(f.produto);
        r << Ramo {QString::fromUtf8(f.tipo) + QStringLiteral(" COMPOSIÇÃO"),
                   QStringLiteral("%1 JOIN PRODUTO KIT ON KIT.CODIGO = %2 AND KIT.COMPOSICAO = 'S' "
                                  "JOIN PRODUTO_COMPOSICAO PC ON PC.FK_PRODUTO = %2")
                       .arg(QLatin1String(f.tabelas), kit),
                   QStringLiteral("PC.ID_PRODUTO"), QStringLiteral("%1 * PC.QUANTIDADE").arg(QLatin1String(f.quantidade))};
    }
    return r;
}

QString filtros(const FonteEstoque& f, const Ramo& r, const QString& filtroProduto, const QString& filtroData,
                const QString& filtroEmpresa)
{
    QString s;
    if (!filtroProduto.isEmpty())
        s += QStringLiteral(" AND ") + QString(filtroProduto).replace(QLatin1String("{P}"), r.produto);
    if (!filtroData.isEmpty())
        s += QStringLiteral(" AND ") + QString(filtroData).replace(QLatin1String("{D}"), QLatin1String(f.data));
    if (!filtroEmpresa.isEmpty() && qstrcmp(f.empresa, "NULL") != 0)
        s += QStringLiteral(" AND ") + QString(filtroEmpresa).replace(QLatin1String("{E}"), QLatin1String(f.empresa));
    return s;
}

} // namespace

QString sqlMovimentosEstoque(Saldo saldo, const QString& filtroProduto, const QString& filtroData, const QString& filtroEmpresa,
                             bool comCancelados)
{
    QStringList branches;
    const auto ramo = [&](const FonteEstoque& f, const Ramo& r, const QString& tipo, const char* condicao, bool entra, bool sai) {
        const QString q = QStringLiteral("CAST(COALESCE(%1, 0) AS NUMERIC(18,3))").arg(r.quantidade);
        const QString zero = QStringLiteral("CAST(0 AS NUMERIC(18,3))");
        branches << QStringLiteral("SELECT CAST('%1' AS VARCHAR(60)) AS TIPO, %2 AS CODIGO, %3 AS DATA, %4 AS NUMERO, "
                                   "%5 AS QTDRENTRADA, %6 AS QTDRSAIDA, CAST(%11 AS VARCHAR(50)) AS CHAVE FROM %7 WHERE %8 AND %9%10")
                        .arg(tipo, r.produto, QLatin1String(f.data), QLatin1String(f.numero), entra ? q : zero, sai ? q : zero,
                             r.tabelas, QLatin1String(f.linhas), QLatin1String(condicao))
                        .arg(filtros(f, r, filtroProduto, filtroData, filtroEmpresa),
                             f.chaveAcesso ? QLatin1String(f.chaveAcesso) : QLatin1String("NULL"));
    };
    for (const FonteEstoque* f : fontesDoSaldo(saldo)) {
        if (!f->vigente)
            continue;
        const bool entrada = f->sentido == u'E';
        for (const Ramo& r : ramos(*f)) {
            ramo(*f, r, r.tipo, f->vigente, entrada, !entrada);
            if (comCancelados && f->cancelado) {
                const QString tipo = r.tipo == QString::fromUtf8(f->tipo)
                    ? QString::fromUtf8(f->tipoCancelado)
                    : QString::fromUtf8(f->tipoCancelado) + QStringLiteral(" COMPOSIÇÃO");
                ramo(*f, r, tipo, f->cancelado, true, true);
            }
        }
    }
    return branches.join(QStringLiteral(" UNION ALL "));
}

QString sqlSaldosEstoque(Saldo saldo, const QString& filtroData, const QString& filtroEmpresa)
{
    QStringList branches;
    for (const FonteEstoque* f : fontesDoSaldo(saldo)) {
        if (!f->vigente)
            continue;
        const QString sinal = f->sentido == u'E' ? QString() : QStringLiteral("-");
        // Each branch sums its own lines by product: the engine then sorts a few rows per product
        // and branch for the caller's sum instead of every line of every document (a sixth less
        // work for a rebuild over a million lines).
        for (const Ramo& r : ramos(*f))
            branches << QStringLiteral("SELECT %1 AS CODIGO, SUM(%2COALESCE(%3, 0)) AS QTD FROM %4 WHERE %5 AND %6%7 GROUP BY %1")
                            .arg(r.produto, sinal, r.quantidade, r.tabelas, QLatin1String(f->linhas), QLatin1String(f->vigente),
                                 filtros(*f, r, {}, filtroData, filtroEmpresa));
    }
    return branches.join(QStringLiteral(" UNION ALL "));
}

std::pair<QString, QVariantList> posicional(const QString& sql, const QHash<QString, QVariant>& valores)
{
    static const QRegularExpression marca(QStringLiteral(":([A-Z_][A-Z0-9_]*)"));
    QString r;
    QVariantList p;
    qsizetype desde = 0;
    for (auto it = marca.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!valores.contains(m.captured(1)))
            continue;
        r += QStringView(sql).mid(desde, m.capturedStart() - desde);
        r += u'?';
        p << valores.value(m.captured(1));
        desde = m.capturedEnd();
    }
    r += QStringView(sql).mid(desde);
    return {r, p};
}

} // namespace quorel::estoque
