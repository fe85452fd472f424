/*
 * Creates products with no window, all on the one query the caller passes in. Teste_Cadastra
 * drives the rest: for a GTIN read from the list it starts a row with New, fills it through
 * ConsultaGtin, adds random cost and stock figures and ends it with Post or Cancel. The insert
 * left open on that query is what links one call to the next.
 */
#include "app/produto_controller.h"

#include "app/dados.h"
#include "base/currency.h"
#include "base/home.h"
#include "db/dataset.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

namespace quorel {

QString TControllerProduto::sqlProduto()
{
    return QStringLiteral("select PRO.*, gr.descricao grupo_sl from Produto PRO\n"
                          "left join grupo gr on gr.codigo=pro.grupo\n"
                          "where\n"
                          "pro.codigo=:id");
}

void TControllerProduto::New(TDados& dados, Dataset& q)
{
    // A query still open from an earlier row goes straight to the insert; only a closed one is
    // opened, with -1 for :id.
    if (!q.ativo()) {
        q.setParametro(QStringLiteral("id"), -1);
        q.abrir();
    }
    q.inserir();
    q.definir(QStringLiteral("CODIGO"), dados.Numerador(QStringLiteral("PRODUTO")));
    q.definir(QStringLiteral("EMPRESA"), dados.idEmpresa);
    q.definir(QStringLiteral("ATIVO"), QStringLiteral("S"));
    q.definir(QStringLiteral("UNIDADE"), QStringLiteral("UN"));
}

void TControllerProduto::Post(Dataset& q)
{
    if (q.editando())
        q.gravar();
}

void TControllerProduto::Cancel(Dataset& q)
{
    // Doing nothing when no row is being edited lets an error path call this even if New failed
    // before its insert began.
    if (q.editando())
        q.cancelar();
}

void TControllerProduto::EmptyTable(TDados& dados)
{
    // An exception from the delete leaves before the commit is reached.
    Transacao t(dados.Conexao);
    dados.Conexao.executar(QStringLiteral("DELETE FROM PRODUTO WHERE EMPRESA = ?"), { dados.idEmpresa });
    t.commit();
}

bool TControllerProduto::ConsultaGtin(Dataset& q, const QString& GTIN, const TProdutoGTIN& p)
{
    if (p.vazio())
        return false;
    q.definir(QStringLiteral("CODBARRA"), GTIN.trimmed().left(20));
    // Upper-cased before the cut, since upper-casing can lengthen a text (ß becomes SS).
    q.definir(QStringLiteral("DESCRICAO"), p.Nome.trimmed().toUpper().left(100));
    if (!p.Ncm.isEmpty())
        q.definir(QStringLiteral("NCM"), p.Ncm.left(10));
    if (!p.Cest_Codigo.isEmpty())
        q.definir(QStringLiteral("CEST"), p.Cest_Codigo.left(10));
    bool ok = false;
    // "0,350" is read as 0.35; "1.234,5" turns into "1.234.5", fails to convert and leaves PESO
    // untouched, as an empty text does.
    const double peso = QString(p.Peso).replace(u',', u'.').toDouble(&ok);
    if (ok)
        q.definir(QStringLiteral("PESO"), peso);
    if (!p.Imagem.isEmpty())
        q.definir(QStringLiteral("FOTO"), p.Imagem);
    return true;
}

int TControllerProduto::Teste_Cadastra(TDados& dados, Dataset& q, int Qtde, bool Limpa, const OpcoesTeste& opcoes)
{
    if (Limpa)
        EmptyTable(dados);
    QFile arquivo(Home::caminho(QStringLiteral("Tabelas/GTIN.csv")));
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    const auto sorteio = opcoes.sorteio ? opcoes.sorteio : [] { return QRandomGenerator::global()->generateDouble(); };
    QTextStream entrada(&arquivo);
    entrada.readLine(); // header
    int criados = 0;
    // Qtde counts products created, not lines read: with Qtde 10 and 4 unknown GTINs, 14 lines are
    // used.
    while (!entrada.atEnd() && (Qtde <= 0 || criados < Qtde)) {
        const QString gtin = entrada.readLine().trimmed();
        if (gtin.isEmpty())
            break;
        // Only std::exception skips to the next line. Anything else thrown by the lookup, such as
        // a cancellation, ends the whole run with the row still open, for the caller to cancel.
        try {
            New(dados, q);
            if (!ConsultaGtin(q, gtin, opcoes.busca ? opcoes.busca(gtin) : TProdutoGTIN())) {
                Cancel(q);
                continue;
            }
            q.definir(QStringLiteral("REFERENCIA"), q.valor(QStringLiteral("CODIGO")).toString());
            // A draw of 0.5 gives a cost of 50.50 and so a price of 65.65.
            const Currency custo = RoundABNT(Currency::fromDouble(1.0 + sorteio() * 99.0), 2);
            q.definir(QStringLiteral("PR_CUSTO"), custo);
            q.definir(QStringLiteral("PR_VENDA"),
                      multiplicar(custo, Currency::fromDouble(1.3), Arredondamento::ABNT, 2));
            // The draw stays below 1, so the truncated product is at most 99 and the stock at most
            // 100.
            q.definir(QStringLiteral("QTD_ATUAL"), 1 + static_cast<int>(sorteio() * 100.0));
            Post(q);
        } catch (const std::exception&) {
            // The row started for a line that failed is dropped, never left half-made.
            Cancel(q);
            continue;
        }
        ++criados;
    }
    return criados;
}

} // namespace quorel
