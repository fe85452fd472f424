#include "program/dia/conferencia.h"

#include "app/data/dados.h"
#include "base/dinheiro.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSqlQuery>

namespace quorel::dia {

void RegistrosAutoridade::acrescentar(const QJsonArray& entradas)
{
    for (const auto& v : entradas) {
        const QJsonObject e = v.toObject();
        const QString servico = e.value(QStringLiteral("service")).toString();
        for (const auto& x : e.value(QStringLiteral("results")).toArray()) {
            const QJsonObject o = x.toObject();
            const int cStat = o.value(QStringLiteral("cStat")).toVariant().toInt();
            const QString chave = o.value(QStringLiteral("chNFe")).toString();
            if (chave.size() != 44)
                continue;
            if ((servico == QLatin1String("NFeAutorizacao4") || servico == QLatin1String("NFeRetAutorizacao4"))
                && (cStat == 100 || cStat == 150)) {
                const int numero = chave.mid(25, 9).toInt();
                autorizadas.insert(chave, numero);
                chavesPorNumero[numero].insert(chave);
            } else if (servico == QLatin1String("NFeRecepcaoEvento4") && (cStat == 135 || cStat == 155)
                       && o.value(QStringLiteral("tpEvento")).toVariant().toString() == QLatin1String("110111")) {
                canceladas.insert(chave);
            }
        }
    }
}

RegistrosAutoridade RegistrosAutoridade::doLog(const QByteArray& jsonl)
{
    QJsonArray entradas;
    for (const QByteArray& linha : jsonl.split('\n')) {
        if (linha.trimmed().isEmpty())
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(linha);
        if (doc.isObject())
            entradas.append(doc.object());
    }
    RegistrosAutoridade r;
    r.acrescentar(entradas);
    return r;
}

namespace {

Currency dinheiroDaColuna(const QVariant& v)
{
    return v.isNull() ? Currency() : dinheiroDe(v);
}

QString t(const QVariant& v)
{
    return v.toString().trimmed();
}

// The day's sales of the terminals' operators.
constexpr const char* kVendasDoDia = "FROM VENDAS_MASTER V WHERE V.FK_USUARIO >= 100";

// Every sale closed once, cancelled or still open by design, never half-written.
ResultadoConferencia conferirVendas(FontesConferencia& f)
{
    ResultadoConferencia r;
    TConexao& c = f.dados.Conexao;
    QSqlQuery q = c.executar(QString::fromLatin1(
        "SELECT V.CODIGO, V.SITUACAO, CAST(V.TOTAL AS VARCHAR(30)), V.FK_USUARIO, "
        "(SELECT COUNT(*) FROM VENDAS_FPG P WHERE P.VENDAS_MASTER = V.CODIGO AND P.VALOR > 0 AND COALESCE(P.SITUACAO, '') <> 'F'), "
        "(SELECT CAST(COALESCE(SUM(P.VALOR - COALESCE(P.TROCO, 0)), 0) AS VARCHAR(30)) FROM VENDAS_FPG P WHERE P.VENDAS_MASTER = V.CODIGO "
        " AND P.VALOR > 0), "
        "(SELECT COUNT(*) FROM CONTAS_MOVIMENTO M WHERE M.FKVENDA = V.CODIGO), "
        "(SELECT COUNT(*) FROM CRECEBER R WHERE R.FK_VENDA = V.CODIGO), "
        "(SELECT COUNT(*) FROM NFCE_MASTER N WHERE N.FK_VENDA = V.CODIGO AND N.SITUACAO = 'T'), "
        "(SELECT COUNT(*) FROM VENDAS_DETALHE D WHERE D.FKVENDA = V.CODIGO) ")
        + QString::fromLatin1(kVendasDoDia) + QStringLiteral(" ORDER BY V.CODIGO"));
    QHash<int, int> abertasComItens;
    while (q.next()) {
        ++r.conferidos;
        const int v = q.value(0).toInt();
        const QString s = t(q.value(1));
        const Currency total = dinheiroDaColuna(q.value(2));
        const int pendentes = q.value(4).toInt();
        const Currency pago = dinheiroDaColuna(q.value(5));
        const int movimentos = q.value(6).toInt(), receber = q.value(7).toInt(), autorizadas = q.value(8).toInt(),
                  itens = q.value(9).toInt();
        if (s == QLatin1String("F")) {
            if (pendentes > 0)
                r.diferencas << QStringLiteral("venda %1 fechada com %2 pagamento(s) não finalizado(s)").arg(v).arg(pendentes);
            if (pago != total)
                r.diferencas << QStringLiteral("venda %1 fechada: total %2, pagamentos líquidos %3").arg(v).arg(total.toString(2), pago.toString(2));
            if (movimentos != 1)
                r.diferencas << QStringLiteral("venda %1 fechada com %2 movimento(s) de caixa").arg(v).arg(movimentos);
            if (itens == 0)
                r.diferencas << QStringLiteral("venda %1 fechada sem itens").arg(v);
        } else if (s == QLatin1String("C") || s == QLatin1String("X")) {
            if (movimentos + receber + autorizadas > 0)
                r.diferencas << QStringLiteral("venda %1 (%2) com %3 movimento(s) de caixa, %4 título(s) a receber, %5 NFC-e autorizada(s)")
                                    .arg(v)
                                    .arg(s)
                                    .arg(movimentos)
                                    .arg(receber)
                                    .arg(autorizadas);
            if (s == QLatin1String("X") && itens > 0)
                abertasComItens[q.value(3).toInt()] += 1;
        } else {
            r.diferencas << QStringLiteral("venda %1 na situação '%2'").arg(v).arg(s);
        }
    }
    // A session is closed at the end of the day: a sale left open with items was abandoned.
    for (auto it = abertasComItens.begin(); it != abertasComItens.end(); ++it)
        r.diferencas << QStringLiteral("operador %1 terminou o dia com %2 venda(s) aberta(s) com itens").arg(it.key()).arg(it.value());
    return r;
}

// Each closed sale has exactly one NFC-e, authorised under the key recorded, printed (the QR
// code of the stored document) and not cancelled at the authority.
ResultadoConferencia conferirNFCe(FontesConferencia& f)
{
    ResultadoConferencia r;
    QSqlQuery q = f.dados.Conexao.executar(
        QStringLiteral("SELECT V.CODIGO, N.CODIGO, N.SITUACAO, N.CHAVE, N.NUMERO, N.XML, "
                       "(SELECT COUNT(*) FROM NFCE_MASTER X WHERE X.FK_VENDA = V.CODIGO) "
                       "FROM VENDAS_MASTER V LEFT JOIN NFCE_MASTER N ON N.FK_VENDA = V.CODIGO "
                       "WHERE V.FK_USUARIO >= 100 AND V.SITUACAO = 'F' ORDER BY V.CODIGO, N.CODIGO"));
    while (q.next()) {
        ++r.conferidos;
        const int v = q.value(0).toInt();
        const int documentos = q.value(6).toInt();
        if (documentos != 1) {
            r.diferencas << QStringLiteral("venda %1 com %2 NFC-e").arg(v).arg(documentos);
            continue;
        }
        const QString situacao = t(q.value(2)), chave = t(q.value(3)), xml = q.value(5).toString();
        const int numero = q.value(4).toInt();
        if (situacao != QLatin1String("T")) {
            r.diferencas << QStringLiteral("venda %1: NFC-e %2 na situação '%3'").arg(v).arg(numero).arg(situacao);
            continue;
        }
        if (!f.autoridade.autorizadas.contains(chave))
            r.diferencas << QStringLiteral("venda %1: a chave %2 (número %3) não foi autorizada pela SEFAZ").arg(v).arg(chave).arg(numero);
        else if (f.autoridade.autorizadas.value(chave) != numero)
            r.diferencas << QStringLiteral("venda %1: chave %2 autorizada com outro número").arg(v).arg(chave);
        if (f.autoridade.canceladas.contains(chave))
            r.diferencas << QStringLiteral("venda %1: a chave %2 foi cancelada na SEFAZ").arg(v).arg(chave);
        // What the receipt printed: the QR code of the stored document carries its key.
        if (!xml.contains(QStringLiteral("p=") + chave) || !xml.contains(QStringLiteral("Id=\"NFe") + chave + u'"'))
            r.diferencas << QStringLiteral("venda %1: o documento gravado (QR code impresso) não traz a chave %2").arg(v).arg(chave);
    }
    return r;
}

// No number of a series is used twice, here or at the authority, and every number up to the
// last has a document: authorised, or cancelled or voided (a gap explained).
ResultadoConferencia conferirNumeracao(FontesConferencia& f)
{
    ResultadoConferencia r;
    QMap<int, QStringList> porNumero; // number -> "situation:key"
    QSqlQuery q = f.dados.Conexao.executar(
        QStringLiteral("SELECT NUMERO, SITUACAO, CHAVE, SERIE FROM NFCE_MASTER WHERE NUMERO IS NOT NULL ORDER BY NUMERO"));
    QSet<QString> series;
    while (q.next()) {
        porNumero[q.value(0).toInt()] << t(q.value(1)) + u':' + t(q.value(2));
        series << t(q.value(3));
    }
    if (series.size() > 1)
        r.diferencas << QStringLiteral("mais de uma série em uso: %1").arg(QStringList(series.begin(), series.end()).join(u','));
    const int ultimo = porNumero.isEmpty() ? 0 : porNumero.lastKey();
    for (int n = 1; n <= ultimo; ++n) {
        ++r.conferidos;
        const QStringList docs = porNumero.value(n);
        if (docs.isEmpty()) {
            r.diferencas << QStringLiteral("número %1: lacuna sem inutilização nem documento").arg(n);
            continue;
        }
        if (docs.size() > 1) {
            r.diferencas << QStringLiteral("número %1 usado %2 vezes: %3").arg(n).arg(docs.size()).arg(docs.join(u' '));
            continue;
        }
        const QString situacao = docs.first().section(u':', 0, 0), chave = docs.first().section(u':', 1);
        if (situacao != QLatin1String("T") && situacao != QLatin1String("C") && situacao != QLatin1String("I"))
            r.diferencas << QStringLiteral("número %1 na situação '%2' (nem autorizado, nem cancelado, nem inutilizado)").arg(n).arg(situacao);
        const QSet<QString> naAutoridade = f.autoridade.chavesPorNumero.value(n);
        if (naAutoridade.size() > 1)
            r.diferencas << QStringLiteral("número %1 autorizado na SEFAZ sob %2 chaves").arg(n).arg(naAutoridade.size());
        if (!naAutoridade.isEmpty() && !naAutoridade.contains(chave))
            r.diferencas << QStringLiteral("número %1: a SEFAZ autorizou %2, o banco guarda %3").arg(n).arg(*naAutoridade.begin(), chave);
        if (situacao == QLatin1String("C") && !f.autoridade.canceladas.contains(chave))
            r.diferencas << QStringLiteral("número %1 cancelado no banco sem cancelamento na SEFAZ").arg(n);
    }
    // The authority authorised nothing this database does not hold.
    for (auto it = f.autoridade.chavesPorNumero.begin(); it != f.autoridade.chavesPorNumero.end(); ++it)
        if (it.key() > ultimo)
            r.diferencas << QStringLiteral("número %1 autorizado na SEFAZ e ausente do banco").arg(it.key());
    return r;
}

// Each session's closing (the counted cash) equals its opening, supplies and withdrawals and
// the cash its closed sales took net of change, to the cent.
ResultadoConferencia conferirCaixas(FontesConferencia& f)
{
    ResultadoConferencia r;
    TConexao& c = f.dados.Conexao;
    QSqlQuery q = c.executar(QStringLiteral(
        "SELECT U.CODIGO, (SELECT MAX(M.LOTE) FROM CONTAS_MOVIMENTO M WHERE M.ID_USUARIO = U.CODIGO) FROM USUARIOS U "
        "WHERE U.CODIGO >= 100 ORDER BY U.CODIGO"));
    while (q.next()) {
        ++r.conferidos;
        const int usuario = q.value(0).toInt();
        const int lote = q.value(1).toInt();
        if (lote == 0) {
            r.diferencas << QStringLiteral("operador %1 sem sessão de caixa").arg(usuario);
            continue;
        }
        const Currency entradas = dinheiroDaColuna(c.valor(
            QStringLiteral("SELECT CAST(COALESCE(SUM(ENTRADA), 0) AS VARCHAR(30)) FROM CONTAS_MOVIMENTO WHERE ID_USUARIO = ? AND LOTE = ? "
                           "AND COALESCE(FKVENDA, 0) = 0"),
            { usuario, lote }));
        const Currency saidas = dinheiroDaColuna(c.valor(
            QStringLiteral("SELECT CAST(COALESCE(SUM(SAIDA), 0) AS VARCHAR(30)) FROM CONTAS_MOVIMENTO WHERE ID_USUARIO = ? AND LOTE = ? "
                           "AND COALESCE(FKVENDA, 0) = 0"),
            { usuario, lote }));
        const Currency vendas = dinheiroDaColuna(c.valor(
            QStringLiteral("SELECT CAST(COALESCE(SUM(P.VALOR - COALESCE(P.TROCO, 0)), 0) AS VARCHAR(30)) FROM VENDAS_FPG P "
                           "JOIN VENDAS_MASTER V ON V.CODIGO = P.VENDAS_MASTER JOIN FORMA_PAGAMENTO F ON F.CODIGO = P.ID_FORMA "
                           "WHERE V.FK_USUARIO = ? AND V.LOTE = ? AND V.SITUACAO = 'F' AND F.TIPO = 'D' AND P.VALOR > 0"),
            { usuario, lote }));
        const Currency esperado = entradas - saidas + vendas;
        const QVariant contado = c.valor(QStringLiteral("SELECT CAST(SAIDA AS VARCHAR(30)) FROM RESUMO_CAIXA WHERE USUARIO = ? AND LOTE = ? "
                                                        "AND FLAG = 'B'"),
                                         { usuario, lote });
        if (!contado.isValid()) {
            r.diferencas << QStringLiteral("operador %1, lote %2: caixa não fechado (esperado %3)").arg(usuario).arg(lote).arg(esperado.toString(2));
            continue;
        }
        if (dinheiroDaColuna(contado) != esperado)
            r.diferencas << QStringLiteral("operador %1, lote %2: fechamento %3, esperado %4 (entradas %5, saídas %6, vendas em dinheiro %7)")
                                .arg(usuario)
                                .arg(lote)
                                .arg(dinheiroDaColuna(contado).toString(2), esperado.toString(2), entradas.toString(2), saidas.toString(2),
                                     vendas.toString(2));
        const QString situacao = t(c.valor(QStringLiteral("SELECT SITUACAO FROM CONTAS WHERE ID_USUARIO = ? AND LOTE = ?"), { usuario, lote }));
        if (situacao == QLatin1String("A"))
            r.diferencas << QStringLiteral("operador %1, lote %2: conta do caixa ainda aberta").arg(usuario).arg(lote);
    }
    return r;
}

// Each product's stock is its opening stock less what the sales took (closed and open sales
// hold their items; cancelled ones gave them back; a kit takes itself and its components), and
// its fiscal stock less what the authorised documents declared (a kit is declared as itself);
// each variant's less its lines.
ResultadoConferencia conferirEstoque(FontesConferencia& f)
{
    ResultadoConferencia r;
    TConexao& c = f.dados.Conexao;
    QHash<int, Currency> vendido, declarado;
    QSqlQuery q = c.executar(QStringLiteral(
        "SELECT D.ID_PRODUTO, CAST(SUM(D.QTD) AS VARCHAR(30)) FROM VENDAS_DETALHE D JOIN VENDAS_MASTER V ON V.CODIGO = D.FKVENDA "
        "WHERE V.SITUACAO IN ('F', 'X') GROUP BY D.ID_PRODUTO "
        "UNION ALL "
        "SELECT K.ID_PRODUTO, CAST(SUM(D.QTD * K.QUANTIDADE) AS VARCHAR(30)) FROM VENDAS_DETALHE D "
        "JOIN VENDAS_MASTER V ON V.CODIGO = D.FKVENDA JOIN PRODUTO P ON P.CODIGO = D.ID_PRODUTO AND P.COMPOSICAO = 'S' "
        "JOIN PRODUTO_COMPOSICAO K ON K.FK_PRODUTO = D.ID_PRODUTO WHERE V.SITUACAO IN ('F', 'X') GROUP BY K.ID_PRODUTO"));
    while (q.next())
        vendido[q.value(0).toInt()] += dinheiroDaColuna(q.value(1));
    q = c.executar(QStringLiteral(
        "SELECT D.ID_PRODUTO, CAST(SUM(D.QTD) AS VARCHAR(30)) FROM NFCE_DETALHE D JOIN NFCE_MASTER N ON N.CODIGO = D.FKVENDA "
        "WHERE N.SITUACAO = 'T' GROUP BY D.ID_PRODUTO"));
    while (q.next())
        declarado[q.value(0).toInt()] += dinheiroDaColuna(q.value(1));
    const bool fiscalAParte = t(c.valor(QStringLiteral("SELECT EXIBE_ESTOQUE_FISCAL FROM EMPRESA WHERE CODIGO = 1"))) == QLatin1String("S");
    q = c.executar(QStringLiteral("SELECT CODIGO, CAST(QTD_ATUAL AS VARCHAR(30)), CAST(QTD_FISCAL AS VARCHAR(30)) FROM PRODUTO ORDER BY CODIGO"));
    while (q.next()) {
        ++r.conferidos;
        const int p = q.value(0).toInt();
        const Currency inicial = f.estoqueInicial(p);
        const Currency real = dinheiroDaColuna(q.value(1)), fiscal = dinheiroDaColuna(q.value(2));
        if (real != inicial - vendido.value(p))
            r.diferencas << QStringLiteral("produto %1: estoque %2, esperado %3 (inicial %4, vendido %5)")
                                .arg(p)
                                .arg(real.toString(3), (inicial - vendido.value(p)).toString(3), inicial.toString(3), vendido.value(p).toString(3));
        if (fiscalAParte && fiscal != inicial - declarado.value(p))
            r.diferencas << QStringLiteral("produto %1: estoque fiscal %2, esperado %3 (inicial %4, declarado %5)")
                                .arg(p)
                                .arg(fiscal.toString(3), (inicial - declarado.value(p)).toString(3), inicial.toString(3),
                                     declarado.value(p).toString(3));
    }
    q = c.executar(QStringLiteral(
        "SELECT G.CODIGO, CAST(G.QTD AS VARCHAR(30)), (SELECT CAST(COALESCE(SUM(D.QTD), 0) AS VARCHAR(30)) FROM VENDAS_DETALHE D "
        "JOIN VENDAS_MASTER V ON V.CODIGO = D.FKVENDA WHERE D.FK_GRADE = G.CODIGO AND V.SITUACAO IN ('F', 'X')) FROM PRODUTO_GRADE G "
        "ORDER BY G.CODIGO"));
    while (q.next()) {
        ++r.conferidos;
        const int g = q.value(0).toInt();
        const Currency esperado = f.estoqueInicialVariante(g) - dinheiroDaColuna(q.value(2));
        if (dinheiroDaColuna(q.value(1)) != esperado)
            r.diferencas << QStringLiteral("variante %1: estoque %2, esperado %3").arg(g).arg(dinheiroDaColuna(q.value(1)).toString(3), esperado.toString(3));
    }
    return r;
}

// The receivables of each closed sale are the payments made with the methods that create them.
ResultadoConferencia conferirReceber(FontesConferencia& f)
{
    ResultadoConferencia r;
    QSqlQuery q = f.dados.Conexao.executar(QString::fromLatin1(
        "SELECT V.CODIGO, "
        "(SELECT CAST(COALESCE(SUM(R.VALOR), 0) AS VARCHAR(30)) FROM CRECEBER R WHERE R.FK_VENDA = V.CODIGO), "
        "(SELECT CAST(COALESCE(SUM(P.VALOR), 0) AS VARCHAR(30)) FROM VENDAS_FPG P JOIN FORMA_PAGAMENTO F ON F.CODIGO = P.ID_FORMA "
        " WHERE P.VENDAS_MASTER = V.CODIGO AND F.GERACR = 'R' AND P.VALOR > 0) ")
        + QString::fromLatin1(kVendasDoDia) + QStringLiteral(" AND V.SITUACAO = 'F' ORDER BY V.CODIGO"));
    while (q.next()) {
        ++r.conferidos;
        const Currency titulos = dinheiroDaColuna(q.value(1)), vendido = dinheiroDaColuna(q.value(2));
        if (titulos != vendido)
            r.diferencas << QStringLiteral("venda %1: títulos a receber %2, vendido a prazo %3")
                                .arg(q.value(0).toInt())
                                .arg(titulos.toString(2), vendido.toString(2));
    }
    return r;
}

// Nothing is left in contingency once it has been sent.
ResultadoConferencia conferirContingencia(FontesConferencia& f)
{
    ResultadoConferencia r;
    QSqlQuery q = f.dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, NUMERO, FK_VENDA, SUBSTITUIDA_POR FROM NFCE_MASTER WHERE SITUACAO = 'O' ORDER BY NUMERO"));
    r.conferidos = f.dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM NFCE_MASTER")).toInt();
    while (q.next())
        r.diferencas << QStringLiteral("NFC-e %1 (número %2, venda %3, substituída por %4) ainda em contingência")
                            .arg(q.value(0).toInt())
                            .arg(q.value(1).toInt())
                            .arg(q.value(2).toInt())
                            .arg(q.value(3).toInt());
    return r;
}

} // namespace

QList<Conferencia> conferenciasDoDia()
{
    return {
        { QStringLiteral("vendas fechadas uma vez"), conferirVendas },
        { QStringLiteral("NFC-e autorizada por venda"), conferirNFCe },
        { QStringLiteral("numeração da série"), conferirNumeracao },
        { QStringLiteral("contingência enviada"), conferirContingencia },
        { QStringLiteral("caixas ao centavo"), conferirCaixas },
        { QStringLiteral("estoque"), conferirEstoque },
        { QStringLiteral("contas a receber"), conferirReceber },
    };
}

bool conferirDia(FontesConferencia& f, QString* saida, int limite)
{
    QString tabela = QStringLiteral("%1 | %2 | %3\n").arg(QStringLiteral("conferência"), -28).arg(QStringLiteral("conferidos"), 10).arg(QStringLiteral("diferenças"), 10);
    tabela += QString(54, u'-') + u'\n';
    QString linhas;
    bool ok = true;
    for (const Conferencia& c : conferenciasDoDia()) {
        ResultadoConferencia r;
        try {
            r = c.conferir(f);
        } catch (const std::exception& e) {
            r.diferencas << QStringLiteral("a conferência falhou: %1").arg(QString::fromUtf8(e.what()));
        }
        tabela += QStringLiteral("%1 | %2 | %3\n").arg(c.nome, -28).arg(r.conferidos, 10).arg(r.diferencas.size(), 10);
        if (!r.diferencas.isEmpty()) {
            ok = false;
            linhas += QStringLiteral("\n== %1\n").arg(c.nome);
            for (qsizetype i = 0; i < r.diferencas.size() && i < limite; ++i)
                linhas += QStringLiteral("  ") + r.diferencas[i] + u'\n';
            if (r.diferencas.size() > limite)
                linhas += QStringLiteral("  ... e mais %1\n").arg(r.diferencas.size() - limite);
        }
    }
    if (saida)
        *saida = tabela + linhas;
    return ok;
}

} // namespace quorel::dia
