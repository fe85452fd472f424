// The product list's search by any part of the description goes through the words index
// (PRODUTO_PALAVRA, kept by a trigger on PRODUTO): on a random set of descriptions with accents,
// mixed case, wildcards and long words, every search lists exactly what the LIKE over every
// description gives, before and after descriptions, companies and products change.
#include "db/like.h"
#include "db/migracoes.h"
#include "stock/palavras.h"
#include "stock/produtos.h"
#include "stock/tests/ambiente_estoque.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <random>

using namespace quorel;
using namespace quorel::estoque;
using namespace quorel::teste;

namespace {

const char* const kPalavras[] = {
    "CAFÉ",
    "cafe",
    "Café",
    "CAFE",
    "AÇÚCAR",
    "ACUCAR",
    "PÃO",
    "pão",
    "LEITE",
    "LEITE-UHT",
    "50%",
    "A_B",
    "X\\Y",
    "TIPO",
    "1",
    "997G",
    "LOTE",
    "ÁGUA",
    "agua",
    "SUPERCALIFRAGILISTICEXPIALIDOCIOUSABCDEFGH",
    "MAÇÃ",
    "Ç",
    "É",
    "R$€",
    "NOTA𝄞",
    "ÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇ",
};

class PalavrasProduto : public AmbienteEstoque {
public:
    void SetUp() override
    {
        AmbienteEstoque::SetUp();
        sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'S' WHERE CODIGO = 1");
        for (int i = 1; i <= kProdutos; ++i)
            produto(i, descricaoAleatoria().toUtf8().constData(), "0", i % 3 == 0 ? 2 : 1);
        sql("UPDATE PRODUTO SET ATIVO = 'N' WHERE MOD(CODIGO, 11) = 0");
        l = std::make_unique<ProdutosLogica>(dados, dialogos);
        l->aoMostrar();
        l->cliqueTitulo(3);
    }

    QString descricaoAleatoria()
    {
        std::uniform_int_distribution<int> quantas(0, 5), qual(0, int(std::size(kPalavras)) - 1), espacos(1, 3);
        QString d;
        const int n = quantas(m_gerador);
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                d += QString(espacos(m_gerador), u' ');
            d += QString::fromUtf8(kPalavras[qual(m_gerador)]);
        }
        return d.left(100);
    }

    QList<int> lista()
    {
        QList<int> r;
        Dataset& p = l->produtos();
        for (p.primeiro(); !p.eof(); p.proximo())
            r << int(p.inteiro(QStringLiteral("CODIGO")));
        return r;
    }

    // The old search: every description of the company read through the LIKE, the typed text
    // upper-cased and cut as the list keeps it.
    QList<int> varredura(const QString& digitado)
    {
        const QString t = digitado.toUpper().left(35).trimmed();
        QList<int> r;
        QSqlQuery q = dados.Conexao.executar(
            QStringLiteral("SELECT FIRST 200 CODIGO FROM PRODUTO WHERE EMPRESA = ? AND DESCRICAO LIKE ? ESCAPE '\\' "
                           "AND ATIVO = 'S' ORDER BY DESCRICAO, CODIGO"),
            {dados.idEmpresa, QString(u'%' + literalLike(t) + u'%')});
        while (q.next())
            r << q.value(0).toInt();
        return r;
    }

    // The list against the scan where the list reads the descriptions in their index's order: that
    // order leaves equal descriptions to the engine (the server may give them in another order than
    // the embedded engine), so the descriptions are compared in order and the codes of equal ones as
    // a set (of a run the full page cuts, either may be kept).
    void conferirSemDesempate(const QString& digitado, const std::string& quando)
    {
        QList<std::pair<QString, int>> linhas;
        Dataset& p = l->produtos();
        for (p.primeiro(); !p.eof(); p.proximo())
            linhas.append({p.texto(QStringLiteral("DESCRICAO")), int(p.inteiro(QStringLiteral("CODIGO")))});
        const QString t = digitado.toUpper().left(35).trimmed();
        QList<std::pair<QString, int>> esperadas;
        QSqlQuery q = dados.Conexao.executar(
            QStringLiteral("SELECT FIRST 200 DESCRICAO, CODIGO FROM PRODUTO WHERE EMPRESA = ? AND DESCRICAO LIKE ? ESCAPE '\\' "
                           "AND ATIVO = 'S' ORDER BY DESCRICAO, CODIGO"),
            {dados.idEmpresa, QString(u'%' + literalLike(t) + u'%')});
        while (q.next())
            esperadas.append({q.value(0).toString(), q.value(1).toInt()});
        ASSERT_EQ(linhas.size(), esperadas.size()) << quando;
        const auto descricoes = [](const QList<std::pair<QString, int>>& v) {
            QStringList r;
            for (const auto& [d, c] : v)
                r << d;
            return r;
        };
        EXPECT_EQ(descricoes(linhas), descricoes(esperadas)) << quando;
        if (linhas.size() == 200) {
            const QString ultima = esperadas.last().first;
            while (!esperadas.isEmpty() && esperadas.last().first == ultima) {
                esperadas.removeLast();
                linhas.removeLast();
            }
        }
        std::sort(linhas.begin(), linhas.end());
        std::sort(esperadas.begin(), esperadas.end());
        EXPECT_EQ(linhas, esperadas) << quando;
    }

    void conferir(const char* quando)
    {
        // Typed texts: one letter, accents, the case the list upper-cases, wildcards taken as
        // characters, words across a space, a long word past the index's width, nothing found.
        const char* const pesquisas[] = {
            "c",
            "É",
            "AFÉ",
            "afé",
            "ÇÚ",
            "ÃO",
            "pão",
            "50%",
            "%",
            "_",
            "A_B",
            "\\",
            "X\\Y",
            "-UHT",
            "E-U",
            "CAFÉ CAFE",
            "FÉ  AÇ",
            "É C",
            "1 997",
            "TIPO 1 LOTE",
            "  LEITE  ",
            "LOTE 9",
            "SUPERCALIFRAGILISTICEXPIALIDOCIOUSABC",
            "CALIFRAGILISTICEXPIALIDOCIOUSABCDEFGH",
            "CIOUSABCDEFGHX",
            "ZZZ",
            "Ç",
            "ÁGUA AGUA",
            "AGUA ÁGUA",
            // Characters of three and four bytes, and a typed text of the most characters the
            // list keeps, each of two bytes (the text is compared as its bytes).
            "€",
            "$€",
            "A𝄞",
            "𝄞",
            "ÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇ",
            "ÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇ Ç",
        };
        int peloIndice = 0;
        for (const char* p : pesquisas) {
            const QString texto = QString::fromUtf8(p);
            l->setTexto(texto);
            const bool indice = l->ultimoSql().contains(QLatin1String("PRODUTO_PALAVRA"));
            if (indice)
                EXPECT_EQ(lista(), varredura(texto)) << quando << ": " << p;
            else
                conferirSemDesempate(texto, std::string(quando) + ": " + p);
            peloIndice += indice;
        }
        // Common words read the descriptions in order; the rarer ones go through the index.
        EXPECT_GE(peloIndice, 10) << quando;
    }

    // `n` more products holding "LEITE", from code 100 up.
    void comuns(int n)
    {
        sql(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 100; BEGIN WHILE (I < %1) DO BEGIN "
                           "INSERT INTO PRODUTO (CODIGO, DESCRICAO, EMPRESA, ATIVO) VALUES (:I, 'LEITE COMUM ' || :I, 1, "
                           "IIF(MOD(:I, 9) = 0, 'N', 'S')); I = I + 1; END END")
                .arg(100 + n)
                .toUtf8()
                .constData());
    }

    static constexpr int kProdutos = 400;
    std::mt19937 m_gerador {2026};
    std::unique_ptr<ProdutosLogica> l;
};

} // namespace

TEST_F(PalavrasProduto, PesquisaPeloIndiceIgualAVarreduraAntesEDepoisDasAlteracoes)
{
    conferir("as inserted");
    // Some found at all, with more than one word and in the other company too.
    l->setTexto(QStringLiteral("CAFÉ"));
    EXPECT_FALSE(lista().isEmpty());
    dados.idEmpresa = 2;
    conferir("the other company");
    dados.idEmpresa = 1;

    // Descriptions rewritten, emptied and nulled, products moved between companies, deleted and
    // renumbered: the trigger keeps the words with every write.
    std::uniform_int_distribution<int> qual(1, kProdutos);
    for (int i = 0; i < 120; ++i)
        sql("UPDATE PRODUTO SET DESCRICAO = ? WHERE CODIGO = ?", {descricaoAleatoria(), qual(m_gerador)});
    sql("UPDATE PRODUTO SET DESCRICAO = NULL WHERE CODIGO = ?", {qual(m_gerador)});
    sql("UPDATE PRODUTO SET DESCRICAO = '' WHERE CODIGO = ?", {qual(m_gerador)});
    sql("UPDATE PRODUTO SET EMPRESA = 3 - EMPRESA WHERE MOD(CODIGO, 7) = 0");
    sql("DELETE FROM PRODUTO WHERE MOD(CODIGO, 13) = 0");
    sql("UPDATE PRODUTO SET CODIGO = CODIGO + 1000 WHERE MOD(CODIGO, 17) = 0");
    sql("UPDATE PRODUTO SET QTD_ATUAL = QTD_ATUAL + 1"); // a stock move leaves the words alone
    conferir("after the changes");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO_PALAVRA W WHERE NOT EXISTS "
                     "(SELECT 1 FROM PRODUTO P WHERE P.CODIGO = W.PRODUTO AND P.EMPRESA = W.EMPRESA)"),
              0)
        << "no word left behind by a deleted, moved or renumbered product";
}

TEST_F(PalavrasProduto, PalavraGuiaEAMaisRara)
{
    sql("DELETE FROM PRODUTO");
    for (int i = 1; i <= 30; ++i)
        produto(i, i == 7 ? "LEITE INTEGRAL RARO" : "LEITE INTEGRAL");
    EXPECT_EQ(palavrasIndexadas(QStringLiteral("  LEITE   RARO ")), (QStringList {QStringLiteral("LEITE"), QStringLiteral("RARO")}));
    EXPECT_EQ(palavrasIndexadas(QString(40, u'A')), QStringList {QString(30, u'A')}) << "cut to the index's width";
    EXPECT_EQ(palavraGuia(dados.Conexao, 1, QStringLiteral("LEITE RARO")), QStringLiteral("RARO"));
    EXPECT_EQ(palavraGuia(dados.Conexao, 1, QStringLiteral("EITE NADA")), QStringLiteral("NADA")) << "nothing holds it";
    EXPECT_EQ(palavraGuia(dados.Conexao, 1, QStringLiteral("LEITE")), QStringLiteral("LEITE"));
    EXPECT_EQ(palavraGuia(dados.Conexao, 2, QStringLiteral("LEITE")), QStringLiteral("LEITE")) << "another company's count: none";
    EXPECT_FALSE(palavraGuia(dados.Conexao, 1, QStringLiteral("   ")));
    // A word held by more products than the bound guides no candidates: the list reads its one
    // suffix's entries in order instead, and still finds them.
    comuns(kLimitePalavraGuia + 300); // more than a page of the list, all before "LEITE INTEGRAL"
    EXPECT_FALSE(palavraGuia(dados.Conexao, 1, QStringLiteral("EITE")));
    EXPECT_EQ(palavraGuia(dados.Conexao, 1, QStringLiteral("EITE RARO")), QStringLiteral("RARO"));
    l->setTexto(QStringLiteral("EITE"));
    EXPECT_FALSE(l->ultimoSql().contains(QLatin1String("DISTINCT PAL.PRODUTO")));
    EXPECT_TRUE(l->ultimoSql().contains(QLatin1String("PAL.SUFIXO =")));
    EXPECT_EQ(lista(), varredura(QStringLiteral("EITE")));
    EXPECT_EQ(lista().size(), 200);
    l->setTexto(QStringLiteral("TEGRAL RA"));
    Dataset& p = l->produtos();
    p.primeiro();
    ASSERT_FALSE(p.eof());
    EXPECT_EQ(p.inteiro(QStringLiteral("CODIGO")), 7);
}

// Words under the bound, typed first or last, in both orders of the list: through the index,
// and the same rows as the scan.
TEST_F(PalavrasProduto, PalavrasRarasPeloIndiceNasDuasOrdens)
{
    sql("DELETE FROM PRODUTO");
    comuns(50);
    for (int i = 1; i <= 40; ++i)
        produto(i, i % 4 == 0 ? "LEITE INTEGRAL" : "AGUA MINERAL");
    EXPECT_EQ(palavraGuia(dados.Conexao, 1, QStringLiteral("COMUM LEITE")), QStringLiteral("COMUM"));
    EXPECT_EQ(palavraGuia(dados.Conexao, 1, QStringLiteral("LEITE MINERAL")), QStringLiteral("MINERAL"))
        << "the rarer word guides, typed first or last";
    for (const char* texto : {"COMUM", "EITE", "LEITE 1", "MINERAL", "OMUM 5"}) {
        l->setTexto(QString::fromLatin1(texto));
        EXPECT_TRUE(l->ultimoSql().contains(QLatin1String("PRODUTO_PALAVRA"))) << texto;
        EXPECT_EQ(lista(), varredura(QString::fromLatin1(texto))) << texto;
    }
    // Descending: the list's other order, the same rows as the scan gives in it.
    l->cliqueTitulo(3);
    l->setTexto(QStringLiteral("OMUM 1"));
    QList<int> esperado;
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT FIRST 200 CODIGO FROM PRODUTO WHERE EMPRESA = 1 AND DESCRICAO LIKE '%OMUM 1%' "
                       "AND ATIVO = 'S' ORDER BY DESCRICAO DESC, CODIGO DESC"));
    while (q.next())
        esperado << q.value(0).toInt();
    ASSERT_FALSE(esperado.isEmpty());
    EXPECT_EQ(lista(), esperado);
}

// Every typed word common, and one of them reaching a single suffix: the list reads that
// suffix's entries in description order. Equal descriptions, a word written twice, inactive
// products, the other company's, and descriptions changed afterwards: the rows are the scan's.
TEST_F(PalavrasProduto, PalavraComumLidaEmOrdemPeloSufixo)
{
    sql("DELETE FROM PRODUTO");
    // Before every "LEITE" in the order, more than a page of products without it.
    sql("EXECUTE BLOCK AS DECLARE I INTEGER = 1000; BEGIN WHILE (I < 1300) DO BEGIN "
        "INSERT INTO PRODUTO (CODIGO, DESCRICAO, EMPRESA, ATIVO) VALUES (:I, 'AGUA MINERAL ' || :I, 1, 'S'); "
        "I = I + 1; END END");
    comuns(300); // "LEITE COMUM n", codes 100 to 399, one in nine inactive
    for (int i = 2000; i < 2004; ++i)
        produto(i, "LEITE COMUM 150"); // as code 150: the code settles the order
    produto(3000, "LEITE LEITE COMUM");
    produto(3001, "B LEITE");
    for (int i = 4000; i < 4100; ++i)
        produto(i, "AAA LEITE COMUM", "0", 2); // first in the other company's order only
    EXPECT_EQ(sufixoUnico(dados.Conexao, 1, QStringLiteral("LEITE")), QStringLiteral("LEITE"));
    EXPECT_EQ(sufixoUnico(dados.Conexao, 1, QStringLiteral("1 COMUM")), QStringLiteral("COMUM"))
        << "the longest word that reaches one suffix";
    EXPECT_FALSE(sufixoUnico(dados.Conexao, 1, QStringLiteral("1"))) << "\"1\", \"10\", \"100\"...";
    EXPECT_FALSE(sufixoUnico(dados.Conexao, 1, QStringLiteral("NADA")));
    EXPECT_FALSE(sufixoUnico(dados.Conexao, 1, QStringLiteral("  ")));

    auto conferirOrdem = [&](const char* quando) {
        // Common words that reach one suffix, then words the other paths take.
        for (const char* texto : {"LEITE", "EITE", "LEITE COMUM", "LEITE LEITE"}) {
            const QString t = QString::fromLatin1(texto);
            l->setTexto(t);
            EXPECT_EQ(lista(), varredura(t)) << quando << ": " << texto;
            EXPECT_TRUE(l->ultimoSql().contains(QLatin1String("PAL.SUFIXO ="))) << quando << ": " << texto;
        }
        for (const char* texto : {"E", "COMUM 15", "MUM 150", "B LEITE", "1"}) {
            const QString t = QString::fromLatin1(texto);
            l->setTexto(t);
            if (l->ultimoSql().contains(QLatin1String("PRODUTO_PALAVRA")))
                EXPECT_EQ(lista(), varredura(t)) << quando << ": " << texto;
            else
                conferirSemDesempate(t, std::string(quando) + ": " + texto);
        }
    };
    conferirOrdem("as inserted");
    l->setTexto(QStringLiteral("LEITE"));
    EXPECT_EQ(lista().size(), 200);
    dados.idEmpresa = 2;
    conferirOrdem("the other company");
    dados.idEmpresa = 1;

    // Descriptions that move to the front of the order, out of the company, out of the list.
    sql("UPDATE PRODUTO SET DESCRICAO = 'AA LEITE ' || CODIGO WHERE MOD(CODIGO, 10) = 3");
    sql("UPDATE PRODUTO SET DESCRICAO = 'AGUA LEITE' WHERE CODIGO BETWEEN 1000 AND 1010");
    sql("UPDATE PRODUTO SET EMPRESA = 2 WHERE MOD(CODIGO, 10) = 7");
    sql("UPDATE PRODUTO SET ATIVO = 'N' WHERE MOD(CODIGO, 10) = 1");
    sql("DELETE FROM PRODUTO WHERE MOD(CODIGO, 10) = 9");
    conferirOrdem("after the changes");

    // The list's other order reads the descriptions as before (which leaves the order of equal
    // descriptions to the engine: the descriptions compared, in order, and the codes as a set).
    l->cliqueTitulo(3);
    l->setTexto(QStringLiteral("LEITE"));
    EXPECT_FALSE(l->ultimoSql().contains(QLatin1String("PAL.SUFIXO =")));
    QStringList descricoes, esperadas;
    QList<int> codigos, esperados;
    Dataset& p = l->produtos();
    for (p.primeiro(); !p.eof(); p.proximo()) {
        descricoes << p.texto(QStringLiteral("DESCRICAO"));
        codigos << int(p.inteiro(QStringLiteral("CODIGO")));
    }
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT FIRST 200 CODIGO, DESCRICAO FROM PRODUTO WHERE EMPRESA = 1 AND DESCRICAO LIKE '%LEITE%' "
                       "AND ATIVO = 'S' ORDER BY DESCRICAO DESC, CODIGO DESC"));
    while (q.next()) {
        esperados << q.value(0).toInt();
        esperadas << q.value(1).toString();
    }
    EXPECT_EQ(descricoes, esperadas);
    if (esperadas.size() == 200 && codigos.size() == 200) { // equal descriptions cut by the page: either may be kept
        const QString ultima = esperadas.last();
        for (qsizetype i = esperadas.size() - 1; i >= 0 && esperadas[i] == ultima; --i) {
            esperados.removeAt(i);
            codigos.removeAt(i);
        }
    }
    std::sort(codigos.begin(), codigos.end());
    std::sort(esperados.begin(), esperados.end());
    EXPECT_EQ(codigos, esperados);
    l->cliqueTitulo(3);

    // A second suffix the word reaches: the descriptions are read in order, the same rows.
    produto(5000, "LEITEIRO");
    EXPECT_FALSE(sufixoUnico(dados.Conexao, 1, QStringLiteral("LEITE")));
    l->setTexto(QStringLiteral("LEITE"));
    EXPECT_FALSE(l->ultimoSql().contains(QLatin1String("PAL.SUFIXO =")));
    conferirSemDesempate(QStringLiteral("LEITE"), "a second suffix");
}

// The entries sort as the products do only while the copy of the description is declared as the
// description itself: a longer description would not fit, another collation would sort apart.
TEST_F(PalavrasProduto, DescricaoDasPalavrasDeclaradaComoADoProduto)
{
    auto declaracao = [&](const char* tabela) {
        QSqlQuery q = dados.Conexao.executar(
            QStringLiteral("SELECT F.RDB$FIELD_TYPE, F.RDB$FIELD_LENGTH, F.RDB$CHARACTER_LENGTH, F.RDB$CHARACTER_SET_ID, "
                           "COALESCE(R.RDB$COLLATION_ID, F.RDB$COLLATION_ID) FROM RDB$RELATION_FIELDS R "
                           "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                           "WHERE R.RDB$RELATION_NAME = ? AND R.RDB$FIELD_NAME = 'DESCRICAO'"),
            {QString::fromLatin1(tabela)});
        QVariantList v;
        if (q.next())
            for (int i = 0; i < 5; ++i)
                v << q.value(i).toInt();
        return v;
    };
    const QVariantList produto = declaracao("PRODUTO");
    ASSERT_EQ(produto.size(), 5);
    EXPECT_EQ(declaracao("PRODUTO_PALAVRA"), produto);
}

// A database that had products before the entries carried the description: the migration fills
// them by the rule the trigger follows, each suffix once per product.
TEST_F(PalavrasProduto, MigracaoPreencheComoOGatilho)
{
    produto(9000, "LEITE LEITE  LEITE COMUM");
    produto(9001, "ÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇ NOTA𝄞 NOTA𝄞");
    sql("UPDATE PRODUTO SET DESCRICAO = NULL WHERE CODIGO = 5");
    const char* const conteudo = "SELECT PRODUTO, EMPRESA, SUFIXO, DESCRICAO FROM PRODUTO_PALAVRA ORDER BY PRODUTO, SUFIXO";
    auto ler = [&] {
        QStringList linhas;
        QSqlQuery q = dados.Conexao.executar(QString::fromLatin1(conteudo));
        while (q.next())
            linhas << QStringLiteral("%1|%2|%3|%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
        return linhas;
    };
    const QStringList doGatilho = ler();
    ASSERT_FALSE(doGatilho.isEmpty());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO_PALAVRA WHERE PRODUTO = 9000 AND SUFIXO = 'LEITE'"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM (SELECT PRODUTO, SUFIXO FROM PRODUTO_PALAVRA GROUP BY 1, 2 HAVING COUNT(*) > 1)"), 0);

    const QList<Migracao> todas = Migrador::carregar(Migrador::origemPadrao());
    const auto m = std::find_if(todas.begin(), todas.end(), [](const Migracao& x) { return x.numero == 980; });
    ASSERT_NE(m, todas.end());
    sql("UPDATE PRODUTO_PALAVRA SET DESCRICAO = NULL"); // as before the migration
    for (const QString& comando : Migrador::dividirComandos(m->sql))
        if (!Migrador::ehDdl(comando))
            dados.Conexao.executar(comando);
    EXPECT_EQ(ler(), doGatilho);
}
