// "Histórico de Usuários": the period of the current month, the filters bound as parameters,
// newest first, and the details that follow the row.
#include "app/shell/historico.h"
#include "app/tests/ambiente.h"

#include <QPlainTextEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace quorel;
using teste::exibir;

namespace {

// The rows are chosen for the edges of March: 1 and 5 lie on its first and last day, and 4 falls
// one second before it. Rows 2 and 3 share day and time to force a tie, and one screen name holds
// an apostrophe.
class Historico : public teste::AmbienteDados {
protected:
    // A fixed day, so that the expected month does not depend on the clock.
    const QDate hoje {2024, 3, 15};

    void SetUp() override
    {
        AmbienteDados::SetUp();
        sql("INSERT INTO EMPRESA (CODIGO, FANTASIA) VALUES (1, 'LOJA A')");
        sql("INSERT INTO EMPRESA (CODIGO, FANTASIA) VALUES (2, 'LOJA B')");
        sql("INSERT INTO USUARIOS (CODIGO, LOGIN) VALUES (1, 'ANA')");
        sql("INSERT INTO USUARIOS (CODIGO, LOGIN) VALUES (2, 'BIA')");
        log(1, "2024-03-01", "08:00:00", 1, 1, "PRODUTOS", "ALTERAR", "10", "preço mudou");
        log(2, "2024-03-14", "09:00:00", 2, 1, "CAIXA D'AGUA", "EXCLUIR", "ABC", "linha apagada");
        log(3, "2024-03-14", "09:00:00", 1, 2, "PRODUTOS", "INCLUIR", "11", "novo");
        log(4, "2024-02-29", "23:59:59", 1, 1, "PRODUTOS", "INCLUIR", "12", "mês passado");
        log(5, "2024-03-31", "10:00:00", 2, 2, "PESSOAS", "ALTERAR", "10", "fim do mês");
    }

    // Writes a master row and its detail under the same code. The user comes before the company
    // here, while Caso below has them the other way round. The record is text, so "ABC" is as
    // valid as "10".
    void log(int codigo, const char* data, const char* hora, int usuario, int empresa, const char* tela, const char* operacao,
             const char* registro, const char* detalhe)
    {
        sql("INSERT INTO LOG_MASTER (CODIGO, DATA, HORA, FK_USUARIO, FK_EMPRESA, TELA, OPERACAO, REGISTRO, DESCRICAO) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {codigo, QDate::fromString(QString::fromLatin1(data), Qt::ISODate),
             QTime::fromString(QString::fromLatin1(hora), Qt::ISODate), usuario, empresa, QString::fromUtf8(tela),
             QString::fromLatin1(operacao), QString::fromLatin1(registro), QString::fromUtf8(detalhe)});
        sql("INSERT INTO LOG_DETALHE (CODIGO, LOG_MASTER, HISTORICO) VALUES (?, ?, ?)",
            {codigo, codigo, QString::fromUtf8(detalhe)});
    }
    // Keeps the order of the rows, so comparing the result checks the sorting as well as the
    // selection.
    QList<int> codigos(const HistoricoLogica& l)
    {
        QList<int> r;
        for (const auto& x : l.linhas())
            r << x.codigo;
        return r;
    }
};

TEST_F(Historico, MesCorrenteMaisNovosPrimeiro)
{
    HistoricoLogica l(dados, dialogos);
    l.abrir(hoje);
    EXPECT_EQ(l.filtro().inicio, QDate(2024, 3, 1));
    EXPECT_EQ(l.filtro().fim, QDate(2024, 3, 31));
    // Each screen appears once, in alphabetical order, after an empty entry that stands for no
    // filter.
    EXPECT_EQ(l.telas(), (QStringList {QString(), QStringLiteral("CAIXA D'AGUA"), QStringLiteral("PESSOAS"), QStringLiteral("PRODUTOS")}));
    EXPECT_EQ(l.operacoes().first(), QString());
    EXPECT_EQ(l.usuarios().first().texto, QStringLiteral("<Todos>"));
    EXPECT_EQ(l.empresas().first().texto, QStringLiteral("<todas as empresas>"));
    // Same day and time: by login.
    EXPECT_EQ(codigos(l), (QList<int> {5, 3, 2, 1}));
    // Rows 3 and 2 tie on 14 March at 09:00, and ANA comes before BIA, so index 1 holds row 3.
    EXPECT_EQ(l.linhas()[1].login, QStringLiteral("ANA"));
}

TEST_F(Historico, FiltrosLigadosComoParametros)
{
    HistoricoLogica l(dados, dialogos);
    l.abrir(hoje);
    // Zero and an empty text leave that filter out.
    struct Caso {
        int empresa, usuario;
        QString tela, operacao, registro;
        QList<int> esperados;
    };
    // User 1 has rows 1, 3 and 4, but 4 is outside the month, which leaves 3 and 1. The apostrophe
    // would end a text pasted into the SQL, and "1 OR 1=1" would select rows; bound as parameters,
    // they are plain values to compare. The last case combines all five filters.
    const QList<Caso> casos = {
        {2, 0, {}, {}, {}, {5, 3}},
        {0, 1, {}, {}, {}, {3, 1}},
        {0, 0, QStringLiteral("CAIXA D'AGUA"), {}, {}, {2}},
        {0, 0, {}, QStringLiteral("ALTERAR"), {}, {5, 1}},
        {0, 0, {}, {}, QStringLiteral("10"), {5, 1}},
        {0, 0, {}, {}, QStringLiteral("ABC"), {2}},
        {0, 0, {}, {}, QStringLiteral("1 OR 1=1"), {}},
        {1, 2, QStringLiteral("CAIXA D'AGUA"), QStringLiteral("EXCLUIR"), QStringLiteral("ABC"), {2}},
    };
    for (const Caso& c : casos) {
        // A reference, since a copy would leave the logic's own filter unchanged. Each case sets
        // all five fields, so nothing carries over from the one before; the period stays as abrir
        // set it.
        auto& f = l.filtro();
        f.empresa = c.empresa;
        f.usuario = c.usuario;
        f.tela = c.tela;
        f.operacao = c.operacao;
        f.registro = c.registro;
        ASSERT_TRUE(l.filtrar());
        EXPECT_EQ(codigos(l), c.esperados) << c.tela.toStdString() << c.registro.toStdString();
    }
    // Clearing keeps the period and the record.
    l.filtro().registro = QStringLiteral("10");
    // The last case left company 1, user 2, a screen and an operation set, which together with
    // record 10 match nothing. Getting 5 and 1 shows that they were dropped and that limpar
    // reloads the rows by itself.
    l.limpar();
    EXPECT_EQ(codigos(l), (QList<int> {5, 1}));

    // A null date makes the period invalid: filtrar refuses with one message and also empties the
    // rows of the previous search.
    l.filtro().inicio = QDate();
    EXPECT_FALSE(l.filtrar());
    EXPECT_TRUE(l.linhas().isEmpty());
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Informe um período válido!")});
}

TEST_F(Historico, JanelaMostraOsDetalhesDaLinha)
{
    TfrmHistorico_usuario f(dados, dialogos);
    ASSERT_TRUE(exibir(&f));
    // The window shows the current month of the clock: none of the rows above may fall in it,
    // so the period is set by hand.
    f.logica().filtro().inicio = QDate(2024, 3, 1);
    f.logica().filtro().fim = QDate(2024, 3, 31);
    // Changing the filter does not reload anything by itself, so the search has to be run after
    // both dates are set.
    f.logica().filtrar();
    ASSERT_EQ(f.logica().linhas().size(), 4);
    // The rows stand as 5, 3, 2, 1, so 2 is both the code of this log and its index in the list.
    EXPECT_EQ(f.logica().detalhes(2), QStringLiteral("linha apagada"));
}

} // namespace
