// "IBPT" on a real database: a file in the published column layout replaces the table in one
// transaction (the "DIVERSOS" row first, one row per NCM, service codes left out), a file with
// no readable row or a failure in the middle leaves the shop's table as it was, rejected lines
// listed under "Erros"; the window driven by its keys, opened from the menu item.
#include "app/shell/menu.h"
#include "app/tests/ambiente.h"
#include "desks/bookkeeping/ibpt_tela.h"

#include "testsupport/captura.h"
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>

// GoogleTest finds this by argument-dependent lookup, so it has to stand in QString's own
// namespace, the global one, and not in quorel::teste. Failed comparisons then print readable
// text.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace quorel::teste {
namespace {

class ImportaIBPT : public AmbienteDados {
protected:
    // Deleted with its files when the fixture is destroyed, so each test starts with an empty
    // folder.
    QTemporaryDir pasta;
    QString arquivo(const char* nome, const QStringList& linhas)
    {
        const QString caminho = pasta.filePath(QString::fromLatin1(nome));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray b("codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;vigenciafim;chave;"
                     "versao;fonte\r\n");
        // Written as Latin-1 with CRLF endings, so the accent in a description such as Serviço is
        // a single byte.
        for (const QString& l : linhas)
            b += l.toLatin1() + "\r\n";
        f.write(b);
        return caminho;
    }
    // Only the first five columns vary. The fixed rates 15,45, 18,00 and 0 are what the expected
    // rows show as 15,45, 18 and 0.
    static QString linha(const char* codigo, const char* ex, const char* tipo, const char* desc, const char* nac)
    {
        return QString::fromUtf8(codigo) + u';' + QString::fromUtf8(ex) + u';' + QString::fromUtf8(tipo) + u';' + QString::fromUtf8(desc)
            + u';' + QString::fromUtf8(nac) + QStringLiteral(";15,45;18,00;0;01/07/2026;31/12/2026;A1B2C3;26.1.B;IBPT");
    }
    // Puts the table into one text ordered by code, so a single comparison covers rows and values.
    // EX goes through COALESCE because a null operand makes a whole SQL concatenation null.
    QString tabela()
    {
        return valor("SELECT LIST(CODIGO || '|' || COALESCE(EX, '') || '|' || TIPO || '|' || DESCRICAO || '|' || NACIONALFEDERAL || '|' "
                     "|| IMPORTADOSFEDERAL || '|' || ESTADUAL || '|' || MUNICIPAL, ' / ') FROM (SELECT * FROM IBPT ORDER BY CODIGO)")
            .toString();
    }
};

TEST_F(ImportaIBPT, SubstituiATabelaComDiversosEUmaLinhaPorNCM)
{
    sql("INSERT INTO IBPT (CODIGO, DESCRICAO) VALUES ('99999999', 'ANTIGA')");
    IBPTLogica l(dados, dialogos);
    l.arquivo = arquivo("ibpt.csv", {linha("10063021", "", "0", "Arroz", "4.20"), linha("22030000", "01", "0", "Cerveja ex 01", "1,5"), linha("22030000", "02", "0", "Cerveja ex 02", "9"), linha("00000000", "", "0", "Do arquivo", "7"), linha("0101", "", "1", "Serviço NBS", "3"), linha("01.01", "", "2", "Serviço LC", "3"), QStringLiteral("10063029;;X;Arroz ruim;1;2;3;4;01/07/2026;31/12/2026;A1B2C3;26.1.B;IBPT"), linha("10063030", "", "0", "Arroz nan", "nan")});
    QList<int> passos;
    l.progresso = [&passos](int feitos, int) { passos << feitos; };
    ASSERT_TRUE(l.atualizar()) << dialogos.mensagens().join(u'|').toStdString();
    // The refused lines are not imported, not even half read.
    EXPECT_EQ(tabela(), QStringLiteral("00000000||0|DIVERSOS|0|0|0|0 / 10063021||0|Arroz|4,2|15,45|18|0 / "
                                       "22030000|01|0|Cerveja ex 01|1,5|15,45|18|0"));
    // The DIVERSOS row has zero rates but takes validity, key, version and source from the file.
    EXPECT_EQ(valor("SELECT VIGENCIAINICIO || VIGENCIAFIM || CHAVE || VERSAO || FONTE FROM IBPT WHERE CODIGO = '00000000'").toString(),
              QStringLiteral("01/07/202631/12/2026A1B2C326.1.BIBPT"));
    EXPECT_EQ(l.versao(), QStringLiteral("Versão: 26.1.B"));
    EXPECT_EQ(l.vigencia(), QStringLiteral("Vigência: 01/07/2026 a 31/12/2026"));
    EXPECT_EQ(l.chave(), QStringLiteral("Chave: A1B2C3"));
    EXPECT_EQ(l.fonte(), QStringLiteral("Fonte: IBPT"));
    // Two NCM rows plus DIVERSOS.
    EXPECT_EQ(l.quantidade(), QStringLiteral("Quantidade de itens: 3"));
    // Three entries for each refused line: its text, the reason and an empty separator.
    ASSERT_EQ(l.erros().size(), 6);
    EXPECT_TRUE(l.erros()[0].startsWith(QStringLiteral("10063029;;X")));
    EXPECT_EQ(l.erros()[1], QStringLiteral("Linha 8: 'X' não é um valor inteiro válido"));
    EXPECT_TRUE(l.erros()[2].isEmpty());
    EXPECT_TRUE(l.erros()[3].startsWith(QStringLiteral("10063030;;0;Arroz nan;nan")));
    // Number parsers commonly accept nan as a valid double, so a check that only asks whether the
    // text converts would let it through.
    EXPECT_EQ(l.erros()[4], QStringLiteral("Linha 9: alíquota federal nacional (coluna 5) inválida: 'nan'. Informe um percentual de 0 a 100."));
    ASSERT_FALSE(passos.isEmpty());
    // Progress ends at the eight lines less the two refused, so it also counts lines that were
    // read but not stored.
    EXPECT_EQ(passos.last(), 6);
    // The approximate taxes of the sale read the stored text.
    EXPECT_EQ(valor("SELECT CAST(CAST(REPLACE(NACIONALFEDERAL, ',', '.') AS NUMERIC(9,2)) AS VARCHAR(20)) FROM IBPT WHERE CODIGO = '10063021'").toString(),
              QStringLiteral("4.20"));
}

TEST_F(ImportaIBPT, SemLinhaLegivelOuComFalhaATabelaFicaComoEstava)
{
    sql("INSERT INTO IBPT (CODIGO, DESCRICAO, NACIONALFEDERAL) VALUES ('10063021', 'ANTIGA', '1')");
    const QString antes = tabela();
    IBPTLogica l(dados, dialogos);

    l.arquivo = pasta.filePath(QStringLiteral("nao_existe.csv"));
    EXPECT_FALSE(l.atualizar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Arquivo não existe!"));
    l.arquivo.clear();
    EXPECT_FALSE(l.atualizar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Arquivo não existe!"));

    // Two ways to be unreadable: the first line stops after seven of the thirteen columns, the
    // second has them all but an empty type.
    l.arquivo = arquivo("ruim.csv", {QStringLiteral("10063021;;0;Arroz;1;2;3"), QStringLiteral("22030000;;;Cerveja;1;2;3;4;;;;;")});
    EXPECT_FALSE(l.atualizar());
    EXPECT_EQ(tabela(), antes);
    EXPECT_EQ(l.versao(), QStringLiteral("Versão:")) << "the labels stay";
    EXPECT_EQ(l.quantidade(), QStringLiteral("Quantidade de itens: "));
    EXPECT_EQ(l.erros().size(), 6) << "both rejected lines are listed";

    // A failure while writing (a trigger refuses one code): nothing of the new file stays.
    sql("CREATE EXCEPTION E_IBPT_TESTE 'recusado pelo teste'");
    // The refused code is the second of three, so 11111111 comes before the failure and would
    // remain if the import were not undone as a whole.
    sql("CREATE TRIGGER T_IBPT_TESTE FOR IBPT BEFORE INSERT AS BEGIN IF (NEW.CODIGO = '22030000') THEN EXCEPTION E_IBPT_TESTE; END");
    // Taken before the import, to prove that the failure shows exactly one message.
    const int mensagens = dialogos.mensagens().size();
    l.arquivo = arquivo("falha.csv", {linha("11111111", "", "0", "Antes", "1"), linha("22030000", "", "0", "Recusada", "1"), linha("33333333", "", "0", "Depois", "1")});
    EXPECT_FALSE(l.atualizar());
    ASSERT_EQ(dialogos.mensagens().size(), mensagens + 1);
    EXPECT_TRUE(dialogos.mensagens().last().contains(QStringLiteral("recusado pelo teste"))) << dialogos.mensagens().last().toStdString();
    EXPECT_EQ(tabela(), antes);
    // The 1 is the row inserted at the start of the test; the file had three.
    EXPECT_EQ(l.quantidade(), QStringLiteral("Quantidade de itens: 1")) << "the count is shown after a failure";
}

TEST_F(ImportaIBPT, JanelaPeloMenuComTeclas)
{
    // Has to come before the lookup of MNIBPT, which reads what is registered here.
    registrarTelasEscrituracao();
    const QString csv = arquivo("janela.csv", {linha("10063021", "", "0", "Arroz", "4,2"), QStringLiteral("ruim;;0"), linha("22030000", "", "0", "Cerveja", "1,5")});
    const TelaRegistrada* registrada = telaRegistrada(QStringLiteral("MNIBPT"));
    ASSERT_NE(registrada, nullptr);
    EXPECT_EQ(registrada->classe, QStringLiteral("TfrmIBPT"));
    // Created without a parent, so the unique_ptr is the sole owner and deletes the window.
    std::unique_ptr<QWidget> tela(registrada->fabrica(dados, dialogos, nullptr));
    auto* f = qobject_cast<TfrmIBPT*>(tela.get());
    ASSERT_NE(f, nullptr) << "the menu item opens the import";
    EXPECT_EQ(f->windowTitle(), QStringLiteral("IBPT"));
    ASSERT_TRUE(exibir(f));
    auto* campo = f->findChild<QLineEdit*>(QStringLiteral("edtArquivo"));
    auto* paginas = f->findChild<QTabWidget*>();
    EXPECT_EQ(paginas->currentIndex(), 0);
    campo->setFocus();
    digitar(campo, csv);
    // Return in the field runs the import at once. The grid then has three rows, DIVERSOS and the
    // two good lines; the short one goes to the errors.
    tecla(campo, Qt::Key_Return);
    EXPECT_EQ(f->findChild<QTableView*>(QStringLiteral("gridIBPT"))->model()->rowCount(), 3);
    EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("lblQuantidade"))->text(), QStringLiteral("Quantidade de itens: 3"));
    EXPECT_TRUE(f->findChild<QPlainTextEdit*>(QStringLiteral("mmErros"))->toPlainText().contains(QStringLiteral("ruim;;0")));
    EXPECT_EQ(paginas->currentIndex(), 1) << "rejected lines are shown";
    paginas->setCurrentIndex(0);
    f->resize(1000, 700);
    capturar(f, QStringLiteral("ibpt"));

    // F2 picks the file; a cancelled pick says so and keeps the name typed.
    dialogos.respostas = {std::nullopt};
    // The empty answer queued just above stands for the cancelled pick, so it must be set before
    // the key is sent.
    tecla(campo, Qt::Key_F2);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Arquivo Inválido!"));
    EXPECT_EQ(campo->text(), csv);
    tecla(campo, Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
}

} // namespace
} // namespace quorel::teste
