// The product record's controller on a real database: a new product's defaults, groups, brands
// and units found or created (also by two terminals at once), tax presets, the catalogue lookup
// and the stock-entry record.
#include "app/data/produto_controller.h"
#include "stock/tests/ambiente_estoque.h"

#include <QDate>
#include <QSet>
#include <gtest/gtest.h>
#include <thread>

using namespace quorel;
using namespace quorel::teste;

namespace {

// Runs TControllerProduto against a real database and checks both the open record and the tables
// behind it. SetUp builds the dataset q with the controller's own product SQL, and the record
// functions (New, LoadDefaults, Post and the like) then work on that same q through dados. The
// Verifica functions take just dados and return the code or symbol of a row they found or
// inserted. Values not yet posted are therefore read from q, while rows created on the way are
// counted by SQL. Tests that fill a new record call New first, as it puts q in insert mode.
class Controller : public AmbienteEstoque {
protected:
    void SetUp() override
    {
        // The base part must run before the dataset is built, because q takes dados.Conexao in its
        // constructor.
        AmbienteEstoque::SetUp();
        q = std::make_unique<Dataset>(dados.Conexao);
        q->setSql(TControllerProduto::sqlProduto());
        q->setTabela(QStringLiteral("PRODUTO"));
    }
    // As a member of the derived fixture it is destroyed before the base part, so it goes before
    // the environment whose connection it was given.
    std::unique_ptr<Dataset> q;
    // Trimmed so that blanks padding a fixed-width column do not break a comparison with a short
    // literal. It also makes a column of blanks look empty, so tests that mean null ask q->nulo
    // instead.
    QString t(const char* campo) { return q->texto(QString::fromLatin1(campo)).trimmed(); }
};

// Builds a catalogue answer by hand, so the lookup tests need no service. The dots in Cest_Codigo
// and the decimal comma in Peso are deliberate raw input: ConsultaGtin has to turn them into
// 0300700 and 0.35.
TProdutoGTIN registro(const char* nome, const char* marca = "", const char* categoria = "")
{
    TProdutoGTIN p;
    p.Nome = QString::fromUtf8(nome);
    p.Ncm = QStringLiteral("22021000");
    p.Cest_Codigo = QStringLiteral("03.007.00");
    p.Marca = QString::fromUtf8(marca);
    p.Categoria = QString::fromUtf8(categoria);
    p.Peso = QStringLiteral("0,35");
    return p;
}

} // namespace

TEST_F(Controller, NovoProdutoComOsPadroesDaEmpresa)
{
    // The tables must start without these rows; otherwise the counts of 1 further down would not
    // show that New created them.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM GRUPO"), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM UNIDADE WHERE CODIGO = 'UN'"), 0);
    TControllerProduto::New(dados, *q);
    // An assertion that stops the test, since every check that follows reads the record being
    // inserted.
    ASSERT_EQ(q->estado(), Dataset::Estado::Inserindo);
    const QDate hoje = QDate::currentDate();
    const struct {
        const char* campo;
        const char* esperado;
    } casos[] = {
        {"QTD_MIN", "1"},
        {"FATOR_CONVERSAO", "1"},
        {"MOTIVO_DESONERACAO", "9"},
        {"NCM", "00000000"},
        {"TIPO", "00-MERCADORIA PARA REVENDA"},
        {"SITUACAO_TRIBUTARIA", "T"},
        {"EFISCAL", "S"},
        {"ATIVO", "S"},
        {"UNIDADE", "UN"},
        {"UNIDADE_COMPRA", "UN"},
        {"IMPRIME_TICKET", "N"},
        {"APLICACAO", ""},
        {"EMPRESA", "1"},
        // The company's columns.
        {"CFOP", "5102"},
        {"CSTICMS", "000"},
        {"CSOSN", "102"},
        {"CST_EXTERNO", "000"},
        {"CSOSN_EXTERNO", "102"},
        {"CSTE", "50"},
        {"CSTS", "01"},
        {"CSTIPI", "53"},
    };
    // The column name goes into the message and the check does not stop the test, so one run shows
    // all wrong defaults.
    for (const auto& k : casos)
        EXPECT_EQ(t(k.campo), QString::fromUtf8(k.esperado)) << k.campo;
    // real gives a floating-point number, hence the tolerant comparison; the rates below are read
    // through dinheiro and compared exactly.
    EXPECT_DOUBLE_EQ(q->real(QStringLiteral("MARGEM")), 40.0);
    EXPECT_EQ(q->dinheiro(QStringLiteral("ALIQ_ICM")), d("18"));
    EXPECT_EQ(q->dinheiro(QStringLiteral("ALIQ_ICMS_EXTERNO")), d("12"));
    EXPECT_EQ(q->dinheiro(QStringLiteral("ALIQ_COF")), d("7.6"));
    EXPECT_EQ(q->valor(QStringLiteral("DT_CADASTRO")).toDate(), hoje);
    EXPECT_EQ(q->valor(QStringLiteral("DATA_PRECO")).toDate(), hoje);
    // New fills CFOP but leaves its outside counterpart null. Applying a preset is what fills it:
    // PresetsDeTributacao gets 6102 there with the letter T.
    EXPECT_TRUE(q->nulo(QStringLiteral("CFOP_EXTERNO")));
    // Group and brand "DIVERSOS" and unit "UN" were created for it.
    EXPECT_EQ(valor("SELECT DESCRICAO FROM GRUPO WHERE CODIGO = ?", {q->valor(QStringLiteral("GRUPO"))}).toString(),
              QStringLiteral("DIVERSOS"));
    EXPECT_EQ(valor("SELECT DESCRICAO FROM MARCA WHERE CODIGO = ?", {q->valor(QStringLiteral("FK_MARCA"))}).toString(),
              QStringLiteral("DIVERSOS"));
    EXPECT_EQ(valor("SELECT DESCRICAO FROM UNIDADE WHERE CODIGO = 'UN'").toString(), QStringLiteral("UNIDADE"));

    // Defaults applied again (the edit screen's own new-record handler does it) keep the code
    // and create nothing more.
    const QVariant codigo = q->valor(QStringLiteral("CODIGO"));
    TControllerProduto::LoadDefaults(dados, *q);
    EXPECT_EQ(q->valor(QStringLiteral("CODIGO")), codigo);
    // The group count was 0 before New and is 1 after two rounds of defaults, so the second round
    // found DIVERSOS by its name instead of inserting it again.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM GRUPO"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM MARCA"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM UNIDADE"), 1);

    // Post records the code; Cancel outside an edit changes nothing.
    q->definir(QStringLiteral("DESCRICAO"), QStringLiteral("ARROZ"));
    TControllerProduto::Post(dados, *q);
    EXPECT_EQ(dados.vCodProduto, codigo.toInt());
    // Asks the table, not q, so the defaults are shown to have been written with the row and not
    // merely held in the dataset.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE CODIGO = ? AND QTD_MIN = 1 AND EMPRESA = 1", {codigo}), 1);
    TControllerProduto::Cancel(dados, *q);
    EXPECT_EQ(dados.vCodProduto, codigo.toInt()) << "browse mode: nothing to cancel";
    // The same Cancel as above, now during an insert: here it does reset vCodProduto to 0 and
    // takes q out of edit mode.
    TControllerProduto::New(dados, *q);
    TControllerProduto::Cancel(dados, *q);
    EXPECT_EQ(dados.vCodProduto, 0);
    EXPECT_FALSE(q->editando());
}

// Codes are compared between calls: the same code for two spellings means the second call found
// the row made by the first. The counts then confirm that no extra row was inserted.
TEST_F(Controller, GruposMarcasEUnidadesAchadosOuCriados)
{
    const int diversos = TControllerProduto::VerificaGrupo(dados, QString());
    EXPECT_EQ(valor("SELECT DESCRICAO FROM GRUPO WHERE CODIGO = ?", {diversos}).toString(), QStringLiteral("DIVERSOS"));
    // Outer blanks and letter case are ignored in the search, so this gives the code created for
    // the null name above.
    EXPECT_EQ(TControllerProduto::VerificaGrupo(dados, QStringLiteral("  diversos ")), diversos);
    const int bebidas = TControllerProduto::VerificaGrupo(dados, QStringLiteral("Bebidas"));
    EXPECT_EQ(TControllerProduto::VerificaGrupo(dados, QStringLiteral("BEBIDAS")), bebidas);
    EXPECT_NE(bebidas, diversos);
    // Normalised: accents off, " / " as "-".
    const int acucar = TControllerProduto::VerificaGrupo(dados, QStringLiteral("Açúcar / Doces"));
    // The blanks around the slash disappear with it, and the stored name is upper case: "Açúcar /
    // Doces" becomes ACUCAR-DOCES.
    EXPECT_EQ(valor("SELECT DESCRICAO FROM GRUPO WHERE CODIGO = ?", {acucar}).toString(), QStringLiteral("ACUCAR-DOCES"));
    EXPECT_EQ(valor("SELECT EMPRESA FROM GRUPO WHERE CODIGO = ?", {acucar}).toInt(), 1);
    // Five calls, three rows: DIVERSOS, BEBIDAS and ACUCAR-DOCES. The other two calls were
    // respellings of the first two names.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM GRUPO"), 3);
    // A group of another company is found too: groups are shared.
    sql("INSERT INTO GRUPO (CODIGO, EMPRESA, DESCRICAO, ATIVO) VALUES (50, 2, 'LIMPEZA', 'S')");
    // The company matters when a group is created, as the EMPRESA check above shows, but not when
    // it is searched for: code 50 belongs to company 2 and is still returned.
    EXPECT_EQ(TControllerProduto::VerificaGrupo(dados, QStringLiteral("limpeza")), 50);

    const int marca = TControllerProduto::VerificaMarca(dados, QStringLiteral("Nestlé"));
    EXPECT_EQ(TControllerProduto::VerificaMarca(dados, QStringLiteral("NESTLE")), marca);
    EXPECT_EQ(valor("SELECT ATIVO FROM MARCA WHERE CODIGO = ?", {marca}).toString().trimmed(), QStringLiteral("S"));
    EXPECT_EQ(valor("SELECT DESCRICAO FROM MARCA WHERE CODIGO = ?", {TControllerProduto::VerificaMarca(dados, QString())})
                  .toString(),
              QStringLiteral("DIVERSOS"));

    // Units: an existing symbol (matched from its start, any case) is kept, nothing inserted.
    sql("INSERT INTO UNIDADE (CODIGO, DESCRICAO) VALUES ('KG', 'QUILOGRAMA')");
    // The description comes first and the symbol second. The result is the symbol as stored, so
    // "kg" comes back as KG, and QUILO does not replace QUILOGRAMA.
    EXPECT_EQ(TControllerProduto::VerificaUnidade(dados, QStringLiteral("QUILO"), QStringLiteral("kg")), QStringLiteral("KG"));
    EXPECT_EQ(TControllerProduto::VerificaUnidade(dados, QString(), QString()), QStringLiteral("UN"));
    EXPECT_EQ(valor("SELECT DESCRICAO FROM UNIDADE WHERE CODIGO = 'UN'").toString(), QStringLiteral("UNIDADE"));
    // "U" is the start of the existing UN, so UN is returned and the description OUTRA is not
    // used.
    EXPECT_EQ(TControllerProduto::VerificaUnidade(dados, QStringLiteral("OUTRA"), QStringLiteral("U")), QStringLiteral("UN"));
    // A typed wildcard is a character, not a pattern.
    EXPECT_EQ(TControllerProduto::VerificaUnidade(dados, QStringLiteral("POR CENTO"), QStringLiteral("%")), QStringLiteral("%"));
    // KG, UN and % make three. Had "%" been taken as a pattern it would have matched a unit
    // already there, and the count would have stayed at 2.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM UNIDADE"), 3);
}

// Two terminals asking for the same new group, brand and unit at the same moment end with one
// row each (the embedded engine and, under scripts/test.sh, the server).
TEST_F(Controller, DoisTerminaisCriamOMesmoGrupoUmaVez)
{
    const ConfigBanco config = banco.config();
    // Each name is one more chance for the two threads to ask for the same missing row together,
    // so several names make a collision likelier than one would.
    constexpr int Nomes = 15;
    // Each thread appends just to the lists at its own index, so no lock is needed; they are read
    // after both joins.
    QList<int> grupos[2], marcas[2];
    auto terminal = [&](int t) {
        DialogosRoteiro d;
        // Each terminal has its own dialogs and its own connection. The fixture's dados is not
        // touched until both threads have ended.
        TDados outro(d);
        outro.conectar(config);
        outro.idEmpresa = 1;
        for (int i = 0; i < Nomes; ++i) {
            grupos[t] << TControllerProduto::VerificaGrupo(outro, QStringLiteral("GRUPO %1").arg(i));
            marcas[t] << TControllerProduto::VerificaMarca(outro, QStringLiteral("MARCA %1").arg(i));
            // The number is padded to two digits (U00 to U14) because symbols are matched from
            // their start: with U1 and U10, a search for the first could find the second.
            TControllerProduto::VerificaUnidade(outro, QStringLiteral("UNIDADE %1").arg(i), QStringLiteral("U%1").arg(i, 2, 10, QChar(u'0')));
        }
    };
    std::thread a(terminal, 0), b(terminal, 1);
    a.join();
    b.join();
    // Both threads ask in the same order, so equal lists mean that for each name the two terminals
    // got the same code, whichever of them inserted the row.
    EXPECT_EQ(grupos[0], grupos[1]);
    EXPECT_EQ(marcas[0], marcas[1]);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM GRUPO"), Nomes);
    // Together with the total above this excludes duplicates: 15 rows with 15 different
    // descriptions leave no name stored twice and none missing.
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT DESCRICAO) FROM GRUPO"), Nomes);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM MARCA"), Nomes);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM UNIDADE"), Nomes);
}

// The presets are applied one after another to the same record without a reset, so each check also
// shows that values left by the previous letter were replaced.
TEST_F(Controller, PresetsDeTributacao)
{
    TControllerProduto::New(dados, *q);
    TControllerProduto::CarregaDadosTributacao(dados, *q, QStringLiteral("F"));
    EXPECT_EQ(t("CFOP"), QStringLiteral("5405"));
    EXPECT_EQ(q->inteiro(QStringLiteral("CFOP_EXTERNO")), 6405);
    EXPECT_EQ(t("CSTICMS"), QStringLiteral("060"));
    EXPECT_EQ(t("CST_EXTERNO"), QStringLiteral("060"));
    EXPECT_EQ(t("CSOSN"), QStringLiteral("500"));
    EXPECT_EQ(t("CSOSN_EXTERNO"), QStringLiteral("500"));
    EXPECT_EQ(t("CSTIPI"), QStringLiteral("53"));
    // New had put 18 here, so the 0 comes from the preset.
    EXPECT_EQ(q->dinheiro(QStringLiteral("ALIQ_ICM")), d("0"));
    TControllerProduto::CarregaDadosTributacao(dados, *q, QStringLiteral("T"));
    EXPECT_EQ(q->inteiro(QStringLiteral("CFOP_EXTERNO")), 6102);
    EXPECT_EQ(q->dinheiro(QStringLiteral("ALIQ_ICMS_EXTERNO")), d("12"));
    // An empty CFOP outside the state gives 5102 (the value itself, not 6102).
    TControllerProduto::CarregaDadosTributacao(dados, *q, QStringLiteral("N"));
    EXPECT_EQ(q->inteiro(QStringLiteral("CFOP_EXTERNO")), 5102);
    EXPECT_EQ(t("CSTICMS"), QStringLiteral("041"));
    // An unknown letter, or a letter only another company has, changes nothing.
    sql("INSERT INTO PRODUTO_IMPOSTOS_PADRAO (EMPRESA, CODIGO, SIGLA, CFOP_DENTRO, CST_DENTRO) VALUES (2, 9, 'X', '5949', '090')");
    TControllerProduto::CarregaDadosTributacao(dados, *q, QStringLiteral("X"));
    // 5102 and 041 are what the letter N left. If the search ignored the company, the row just
    // inserted would have put 5949 and 090 here.
    EXPECT_EQ(t("CFOP"), QStringLiteral("5102"));
    EXPECT_EQ(t("CSTICMS"), QStringLiteral("041"));
    // On a record in browse mode the preset puts it in edit mode.
    q->definir(QStringLiteral("DESCRICAO"), QStringLiteral("A"));
    TControllerProduto::Post(dados, *q);
    // There is no edit call before this one, so the function has to open the edit itself. It
    // leaves it open, and the new values still have to be posted or cancelled.
    TControllerProduto::CarregaDadosTributacao(dados, *q, QStringLiteral("I"));
    EXPECT_TRUE(q->editando());
    EXPECT_EQ(t("CSTICMS"), QStringLiteral("040"));
}

TEST_F(Controller, ConsultaGtin)
{
    TControllerProduto::New(dados, *q);
    // The group New chose, kept to show later that the category replaced it.
    const QString grupoAntes = t("GRUPO");
    // The service knew nothing: false, the record as it was.
    EXPECT_FALSE(TControllerProduto::ConsultaGtin(dados, *q, QStringLiteral("7891000100103"), TProdutoGTIN()));
    EXPECT_TRUE(q->nulo(QStringLiteral("CODBARRA")));
    EXPECT_EQ(t("NCM"), QStringLiteral("00000000"));

    // A known code without brand: brand "DIVERSOS", a new category becomes a group.
    EXPECT_TRUE(TControllerProduto::ConsultaGtin(dados, *q, QStringLiteral("7894900011517"),
                                                 registro("Refrigerante Cola / Lata 350ml", "", "Refrigerantes")));
    EXPECT_EQ(t("CODBARRA"), QStringLiteral("7894900011517"));
    // The description gets the same treatment as group names: upper case, and " / " turned into
    // "-".
    EXPECT_EQ(t("DESCRICAO"), QStringLiteral("REFRIGERANTE COLA-LATA 350ML"));
    EXPECT_EQ(t("NCM"), QStringLiteral("22021000"));
    EXPECT_EQ(t("CEST"), QStringLiteral("0300700"));
    EXPECT_EQ(valor("SELECT DESCRICAO FROM MARCA WHERE CODIGO = ?", {q->valor(QStringLiteral("FK_MARCA"))}).toString(),
              QStringLiteral("DIVERSOS"));
    EXPECT_EQ(valor("SELECT DESCRICAO FROM GRUPO WHERE CODIGO = ?", {q->valor(QStringLiteral("GRUPO"))}).toString(),
              QStringLiteral("REFRIGERANTES"));
    EXPECT_NE(t("GRUPO"), grupoAntes);
    EXPECT_EQ(q->dinheiro(QStringLiteral("PESO")), d("0.35"));

    // A description already typed stays; a weight that is no number leaves none.
    TProdutoGTIN outro = registro("Outro Nome", "Marca X", "");
    // The record still holds 0.35 from the first answer, so the null below means the old weight
    // was cleared, not merely that none was set.
    outro.Peso = QStringLiteral("meio quilo");
    outro.Imagem = QByteArray("BM-foto");
    EXPECT_TRUE(TControllerProduto::ConsultaGtin(dados, *q, QStringLiteral("7894900011517"), outro));
    EXPECT_EQ(t("DESCRICAO"), QStringLiteral("REFRIGERANTE COLA-LATA 350ML"));
    EXPECT_TRUE(q->nulo(QStringLiteral("PESO")));
    EXPECT_EQ(q->valor(QStringLiteral("FOTO")).toByteArray(), QByteArray("BM-foto"));
    // Unlike the description, the group is not kept: REFRIGERANTES from the first answer gives way
    // to the group for an empty category.
    EXPECT_EQ(valor("SELECT DESCRICAO FROM GRUPO WHERE CODIGO = ?", {q->valor(QStringLiteral("GRUPO"))}).toString(),
              QStringLiteral("DIVERSOS"))
        << "an empty category gives DIVERSOS";
}

TEST_F(Controller, RegistroDeEntradaDeEstoque)
{
    // The recorded quantity is positive and E_S carries the direction. With ALTERAR it is the
    // distance between the balances: 10 to 7 gives S and 3, 7 to 9.5 gives E and 2.5, and 1 to -2
    // gives S and 3 across zero. Equal balances give no row.
    const struct {
        const char* operacao;
        const char* inicial;
        const char* atual;
        const char* anterior;
        const char* es; // "" = no row
        const char* qtd;
    } casos[] = {
        {"NOVO", "0", "0", "0", "", ""},
        {"NOVO", "5", "5", "0", "E", "5"},
        {"ALTERAR", "0", "7", "10", "S", "3"},
        {"ALTERAR", "0", "7", "7", "", ""},
        {"ALTERAR", "0", "9.5", "7", "E", "2.5"},
        {"ALTERAR", "0", "-2", "1", "S", "3"},
    };
    int codigo = 100;
    for (const auto& k : casos) {
        // A new product for each case (101 to 106), so counting by FKPRODUTO cannot pick up the
        // row of an earlier case.
        produto(++codigo, "P");
        sql("UPDATE PRODUTO SET ESTOQUE_INICIAL = ?, QTD_ATUAL = ? WHERE CODIGO = ?",
            {QString::fromLatin1(k.inicial), QString::fromLatin1(k.atual), codigo});
        // The balance was changed by SQL behind the dataset, so q is closed and opened again on
        // the new id to read it.
        q->fechar();
        q->setParametro(QStringLiteral("id"), codigo);
        q->abrir();
        // The earlier balance is an argument because the table already holds the new one.
        TControllerProduto::AcertaEstoque(dados, *q, QString::fromLatin1(k.operacao), d(k.anterior));
        const QString descricao = QStringLiteral("%1 %2 -> %3").arg(QString::fromLatin1(k.operacao), QString::fromLatin1(k.anterior), QString::fromLatin1(k.atual));
        if (!*k.es) {
            EXPECT_EQ(contar("SELECT COUNT(*) FROM ACERTA_ESTOQUE WHERE FKPRODUTO = ?", {codigo}), 0) << descricao.toStdString();
            continue;
        }
        // The fixed columns are part of the condition, so a row with another date, direction,
        // QTD_F or TIPO counts as 0 and fails.
        EXPECT_EQ(contar("SELECT COUNT(*) FROM ACERTA_ESTOQUE WHERE FKPRODUTO = ? AND E_S = ? AND QTD_F = 0 AND DATA = CURRENT_DATE "
                         "AND TIPO IS NULL",
                         {codigo, QString::fromLatin1(k.es)}),
                  1)
            << descricao.toStdString();
        EXPECT_EQ(decimal("SELECT QTD_A FROM ACERTA_ESTOQUE WHERE FKPRODUTO = ?", {codigo}), d(k.qtd)) << descricao.toStdString();
        // AcertaEstoque must not apply the difference again: in the case from 10 to 7 the balance
        // stays 7 and does not drop to 4.
        EXPECT_EQ(saldo(codigo), d(k.atual)) << "the record only documents the balance";
    }
}
