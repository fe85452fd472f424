// The CT-e OS desk's logic on a real database: the editor's defaults, numbering and save checks,
// the browser's list, and the document built from a row judged by the official schemas.
#include "ambiente_cteos.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "fiscal/transport/cte/componente_cte.h"
#include "desks/transport/consulta_cteos.h"
#include "desks/transport/dmcte.h"
#include "desks/transport/editor_cteos.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::cte;
using namespace quorel::teste;

namespace {

// Test fixture that adds to the shared environment a raw insert, for rows the editor would not
// store, and a reader that turns the browser's list into row numbers. Since numbers are unique
// within these tests, comparing the returned list checks filter and order together.
class CTeOS : public AmbienteCTeOS {
public:
    // A row of another kind or status written directly.
    void linha(int codigo, int numero, const char* situacao, int modelo = 67, const QString& total = QStringLiteral("10.00"),
               const QString& chave = {}, int empresa = 1, const QDate& data = QDate::currentDate())
    {
        // The binding order is not the parameter order: empresa comes last but one in the call and
        // third here. The series is fixed at 1, the one the editor numbers in by default. An empty
        // key is bound as NULL, so the row looks like one that never got a key.
        sql("INSERT INTO CTE_MASTER (CODIGO, NUMERO, SERIE, FKEMPRESA, SITUACAO, MODELO, TOTAL, CHAVE, DATA) "
            "VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?)",
            {codigo, numero, empresa, QString::fromLatin1(situacao), modelo, total, chave.isEmpty() ? QVariant() : QVariant(chave), data});
    }
    QList<int> numeros(ConsultaCTeOS& c)
    {
        // The walk ends with the cursor past the last row. A test that then acts on the current
        // row has to position the list again with localizar or ultimo.
        QList<int> r;
        Dataset& l = c.lista();
        for (l.primeiro(); !l.eof(); l.proximo())
            r << int(l.inteiro(QStringLiteral("NUMERO")));
        return r;
    }
};

} // namespace

TEST_F(CTeOS, NovaTemOsPadroesETafVazio)
{
    EditorCTeOS e(dados, dialogos);
    e.novo();
    EXPECT_EQ(e.valor("SITUACAO").toString(), "1");
    EXPECT_EQ(e.valor("MODELO").toInt(), 67);
    EXPECT_EQ(e.valor("TIPOSERVICO").toInt(), 5);
    EXPECT_EQ(e.valor("RESPSEG").toInt(), 0);
    EXPECT_EQ(e.valor("DOCUMENTO").toString(), "N");
    EXPECT_EQ(e.valor("SERIE").toInt(), 1);
    // No made-up chartering term, neither from the row nor from the column's default.
    EXPECT_TRUE(e.valor("TAF").toString().isEmpty());
    const int codigo = novaOS();
    EXPECT_EQ(valor("SELECT TAF FROM CTE_MASTER WHERE CODIGO = ?", {codigo}).toString(), "123456789012");
    // An emptied TAF must be stored empty rather than be filled in during the save. COALESCE lets
    // NULL and an empty string both count as empty.
    EditorCTeOS vazio(dados, dialogos);
    preencher(vazio);
    vazio.definir("TAF", QString());
    ASSERT_TRUE(vazio.gravar().isEmpty());
    EXPECT_EQ(valor("SELECT COALESCE(TAF, '') FROM CTE_MASTER WHERE CODIGO = ?", {vazio.codigo()}).toString(), "");
    // Neither save may leave child rows behind; the sum is zero only when both tables are empty.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CTE_DETALHE").toInt() + valor("SELECT COUNT(*) FROM CTE_SEGURADORA").toInt(), 0);
}

TEST_F(CTeOS, NumeracaoCompartilhadaComORodoviarioSobATrava)
{
    // No row in the series: the series' starting number of the settings.
    EditorCTeOS a(dados, dialogos), b(dados, dialogos);
    // Both editors are filled before either saves, so both preview 100. The first save takes 100
    // and the second has to move on to 101 by itself, which shows that the number is settled at
    // saving.
    preencher(a);
    preencher(b);
    EXPECT_EQ(a.valor("NUMERO").toInt(), 100);
    EXPECT_EQ(b.valor("NUMERO").toInt(), 100) << "o número mostrado é só uma prévia";
    ASSERT_TRUE(a.gravar().isEmpty());
    ASSERT_TRUE(b.gravar().isEmpty());
    EXPECT_EQ(valor("SELECT NUMERO FROM CTE_MASTER WHERE CODIGO = ?", {a.codigo()}).toInt(), 100);
    EXPECT_EQ(valor("SELECT NUMERO FROM CTE_MASTER WHERE CODIGO = ?", {b.codigo()}).toInt(), 101);
    EXPECT_EQ(valor("SELECT ULTIMO FROM CTE_NUMERACAO WHERE FKEMPRESA = 1 AND SERIE = 1").toInt(), 101);
    // Road CT-e up to 140 in the same series: the next CT-e OS is 141.
    linha(900, 140, "T", 57);
    // The road row was inserted directly, so CTE_NUMERACAO still says 101. Getting 141 shows that
    // numbering also looks at the rows stored in the series and does not rely on the counter
    // alone.
    EditorCTeOS c(dados, dialogos);
    preencher(c);
    ASSERT_TRUE(c.gravar().isEmpty());
    EXPECT_EQ(valor("SELECT NUMERO FROM CTE_MASTER WHERE CODIGO = ?", {c.codigo()}).toInt(), 141);
    // A number typed over the preview is kept when free, refused when taken.
    EditorCTeOS d(dados, dialogos);
    preencher(d);
    d.definir("NUMERO", 140);
    EXPECT_EQ(d.gravar(), "NUMERO");
    EXPECT_EQ(ultimaCTe(dialogos), "Já existe CTe com esta numeração!");
    EXPECT_EQ(d.codigo(), 0);
    // The refused save left codigo at 0, so the same editor can be corrected and saved again; 500
    // is free and is stored as typed, although it jumps past 142.
    d.definir("NUMERO", 500);
    ASSERT_TRUE(d.gravar().isEmpty());
    EXPECT_EQ(valor("SELECT NUMERO FROM CTE_MASTER WHERE CODIGO = ?", {d.codigo()}).toInt(), 500);
}

TEST_F(CTeOS, CincoChecagensNaOrdemComFoco)
{
    const struct {
        const char* vazio;
        const char* mensagem;
    } casos[] = {{"FKTOMADOR", "Informe o Tomador do Serviço"},
                 {"FKTRANSPORTADOR", "Informe o Transportador"},
                 {"CFOP", "Informe o CFOP"},
                 {"CODMUNINI", "Informe o Municipio de Origem"},
                 {"CODMUNFIM", "Informe o Municipio de Destino"}};
    // Each case empties one field of an otherwise complete document, so only that check can fail.
    // gravar returns the name of the field to focus, or an empty string on success. This loop
    // proves the messages but not their order, which is left to the last block.
    for (const auto& k : casos) {
        EditorCTeOS e(dados, dialogos);
        preencher(e);
        e.definir(QString::fromLatin1(k.vazio), QVariant());
        EXPECT_EQ(e.gravar(), QString::fromLatin1(k.vazio));
        EXPECT_EQ(ultimaCTe(dialogos), QString::fromUtf8(k.mensagem));
        EXPECT_EQ(e.codigo(), 0);
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CTE_MASTER").toInt(), 0);
    // Two empty boxes: the first of the order is named.
    EditorCTeOS e(dados, dialogos);
    e.novo();
    EXPECT_EQ(e.gravar(), "FKTOMADOR");
}

TEST_F(CTeOS, CidadePreencheUfValoresDigitadosEAlteracao)
{
    EditorCTeOS e(dados, dialogos);
    preencher(e);
    EXPECT_EQ(e.valor("UFINI").toString(), "SP");
    EXPECT_EQ(e.valor("MUNICIPIOINI").toString(), "SAO PAULO");
    EXPECT_EQ(e.valor("UFFIM").toString(), "PR");
    EXPECT_EQ(e.valor("MINICIPIOFIM").toString(), "CURITIBA");
    // Typed text is converted on its way to the row: "sc" is stored as SC, "1,5" as 1.5, and
    // "1.234,56" loses its thousands dot to become 1234.56.
    e.definir("UFFIM", QStringLiteral("sc"));
    e.definir("TOTAL", QStringLiteral("1,5"));
    e.definir("VTOTTIRB", QStringLiteral("1.234,56"));
    // A malformed amount is refused as soon as it is set, and the editor stays usable: the save
    // that follows succeeds.
    EXPECT_THROW(e.definir("RECEBIDO", QStringLiteral("12a")), Erro);
    ASSERT_TRUE(e.gravar().isEmpty());
    const QVariantMap r = lerLinha(dados.Conexao, "SELECT * FROM CTE_MASTER WHERE CODIGO = ?", {e.codigo()});
    EXPECT_EQ(r.value("UFFIM").toString(), "SC");
    EXPECT_EQ(r.value("TOTAL").toString(), "1.5");
    EXPECT_EQ(r.value("VTOTTIRB").toString(), "1234.56");
    EXPECT_EQ(r.value("DESCRICAOSERVICO").toString(), "FRETAMENTO DE ONIBUS");

    // Altering a stored row keeps its number and key.
    EditorCTeOS a(dados, dialogos);
    a.abrir(e.codigo());
    a.definir("XSEG", QStringLiteral("outra seguradora"));
    ASSERT_TRUE(a.gravar().isEmpty());
    EXPECT_EQ(valor("SELECT XSEG FROM CTE_MASTER WHERE CODIGO = ?", {e.codigo()}).toString(), "OUTRA SEGURADORA");
    // Still one row: saving an opened document updates it instead of inserting a second one.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CTE_MASTER").toInt(), 1);
}

TEST_F(CTeOS, ListaSoDigitosDaEmpresaComPesquisaLigada)
{
    // Rows 1 to 3 are the ones expected in the list; each later row breaks one condition, so a
    // lost filter shows up as an extra number. The two keys share their first digits and part at
    // the document number, which the key searches below depend on.
    linha(1, 7, "1", 67, "1.00", "35261206157250000116670010000000071000000070");
    linha(2, 8, "2", 67, "1.50", "35261206157250000116670010000000081351900080");
    linha(3, 9, "3", 67, "2.00");
    linha(4, 10, "6", 67, "5.00"); // denied: never listed
    linha(5, 11, "T", 57, "5.00"); // road CT-e
    linha(6, 12, "1", 67, "5.00", {}, 2); // another company
    linha(7, 13, "1", 67, "5.00", {}, 1, QDate::currentDate().addMonths(-2)); // before the period
    ConsultaCTeOS c(dados, dialogos);
    c.carregarDireitos();
    c.aoMostrar();
    EXPECT_EQ(numeros(c), (QList<int> {9, 8, 7}));
    // numeros left the cursor past the end, so it is put on a real row first. Showing the window
    // again must keep it there: position 2 is the third row, counting from zero.
    c.lista().ultimo();
    c.aoMostrar();
    EXPECT_EQ(c.lista().posicao(), 2) << "o cursor fica na última linha";
    EXPECT_EQ(c.legendaPesquisa(), "Localizar <<Número>>");
    c.cliqueTitulo(0);
    EXPECT_EQ(c.ordem(), " ASC");
    EXPECT_EQ(numeros(c), (QList<int> {7, 8, 9}));
    c.cliqueTitulo(4);
    EXPECT_EQ(c.ordem(), " DESC");
    // On this column the search means "at least", not "equal": 1,5 keeps the totals 2.00 and 1.50
    // and drops 1.00. A comma and a dot give the same result.
    c.setTexto("1,5");
    EXPECT_EQ(numeros(c), (QList<int> {9, 8}));
    c.setTexto("1.5");
    EXPECT_EQ(numeros(c), (QList<int> {9, 8}));
    // Typed text is bound, never part of the statement.
    c.cliqueTitulo(2);
    c.setTexto("X' OR '1'='1");
    EXPECT_TRUE(numeros(c).isEmpty());
    // These 34 digits run from the start of the key through the document number, so they match row
    // 2 only. The next text, 1351900, begins just after them, in the middle of the same key.
    c.setTexto("3526120615725000011667001000000008");
    EXPECT_EQ(numeros(c), (QList<int> {8}));
    c.setTexto("1351900");
    EXPECT_TRUE(numeros(c).isEmpty()) << "sem PESQUISA_POR_PARTE a chave casa do início";
    // The setting changes while the browser is open, and repeating the same search gives another
    // result, so the value has to be read at search time and not kept from when the window was
    // shown.
    sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'S' WHERE CODIGO = 1");
    c.setTexto("1351900");
    EXPECT_EQ(numeros(c), (QList<int> {8}));
    c.cliqueTitulo(0);
    c.setTexto("1");
    EXPECT_TRUE(numeros(c).isEmpty()) << "o número casa sempre do início";
    c.setTexto("");
    // 31 February does not exist, so the period is refused and the previous one stays in force.
    EXPECT_THROW(c.setPeriodo("31/02/2026", "01/03/2026"), Erro);
    EXPECT_EQ(numeros(c).size(), 3) << "a lista fica como estava";
    // Going back three months brings in row 7, dated two months ago. The denied, road and
    // other-company rows stay out whatever the period.
    c.setPeriodo(QDate::currentDate().addMonths(-3).toString("dd/MM/yyyy"), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(numeros(c).size(), 4);

    // F3 on a transmitted row.
    c.lista().localizar("CODIGO", 2);
    EXPECT_FALSE(c.podeAlterar());
    EXPECT_EQ(ultimaCTe(dialogos), "CTe não pode ser alterado!");
    c.lista().localizar("CODIGO", 1);
    // Row 1 already has a key and may still be altered: a key alone does not lock an open row.
    EXPECT_TRUE(c.podeAlterar());
}

namespace {

// Fixture for tests that build the real document: it holds one engine for the whole test and one
// browser at a time.
class CTeOSDocumento : public CTeOS {
public:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so the base setup does not run, dm stays null and the
        // test body is not executed.
        if (!juizesCTePresentes())
            GTEST_SKIP() << "xmllint ou xmlsec1 ausente";
        CTeOS::SetUp();
        dm = std::make_unique<TdmCTe>(dados);
    }
    // The current row built, signed and validated by the engine; its signed XML.
    QString construir(ConsultaCTeOS& c)
    {
        // The engine is set to the CT-e OS model before the row is loaded into it. Items(0) is
        // read afterwards, so repeated calls on the same dm count on the newly built document
        // being the first.
        dm->ConfiguraCTe(TModeloCTe::moCTeOS);
        c.CTE_OS(*dm);
        dm->VORaCTe.Conhecimentos().Assinar();
        dm->VORaCTe.Conhecimentos().Validar();
        return dm->VORaCTe.Conhecimentos().Items(0).XMLAssinado();
    }
    ConsultaCTeOS& consulta(int codigo)
    {
        // A new browser reads the row as the latest SQL left it. It replaces the previous one, so
        // a reference returned by an earlier call is no longer valid.
        aberta = std::make_unique<ConsultaCTeOS>(dados, dialogos);
        aberta->carregarDireitos();
        aberta->aoMostrar();
        aberta->lista().localizar("CODIGO", codigo);
        return *aberta;
    }
    std::unique_ptr<TdmCTe> dm;
    std::unique_ptr<ConsultaCTeOS> aberta;
};

} // namespace

TEST_F(CTeOSDocumento, ValidaNoEsquemaComIcmsPelaUfDeInicio)
{
    const int codigo = novaOS();
    // RESPSEG is set to 2 on purpose: the document must carry 5 all the same, so the stored value
    // does not reach it.
    sql("UPDATE CTE_MASTER SET VTOTTIRB = 12.5, RESPSEG = 2, VPIS = 9.75 WHERE CODIGO = ?", {codigo});
    const QString xml = construir(consulta(codigo));
    EXPECT_EQ(validarCTeOS(xml), QString());
    EXPECT_EQ(verificarAssinatura(xml), QString());
    EXPECT_TRUE(xml.startsWith("<CTeOS") || xml.contains("<CTeOS xmlns")) << xml.left(200).toStdString();
    EXPECT_TRUE(xml.contains("<mod>67</mod>"));
    // The document's code is one above the stored TIPOSERVICO: the default 5 goes out as 6, and
    // the 6 set further down goes out as 7.
    EXPECT_TRUE(xml.contains("<tpServ>6</tpServ>")) << "transporte de pessoas";
    // The company is in SP and the route starts in SP: the CST 90 form.
    EXPECT_TRUE(xml.contains("<ICMS90>")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("ICMSOutraUF"));
    EXPECT_TRUE(xml.contains("R$12,50 Fonte: IBPT"));
    EXPECT_TRUE(xml.contains("<respSeg>5</respSeg>")) << "o tomador é sempre o responsável pelo seguro";
    EXPECT_TRUE(xml.contains("<vPIS>9.75</vPIS>"));
    EXPECT_TRUE(xml.contains("<TAF>123456789012</TAF>"));
    EXPECT_TRUE(xml.contains("<placa>ONI1A23</placa>"));
    EXPECT_FALSE(xml.contains("<infRespTec>"));

    // A route starting in another state, a technical responsible, the state registration in
    // place of the chartering term.
    sql("UPDATE CTE_MASTER SET UFINI = 'PR', CODMUNINI = 4106902, MUNICIPIOINI = 'CURITIBA', TAF = NULL, "
        "NROREGESTADUAL = '1234567890123456789012345' WHERE CODIGO = ?",
        {codigo});
    sql("UPDATE EMPRESA SET RESPONSAVEL_TECNICO = 'S' WHERE CODIGO = 1");
    // The CNPJ is stored with punctuation and must appear in the document as 14 digits only.
    sql("INSERT INTO RESPONSAVEL_TECNICO (CNPJ, NOME, EMAIL, TELEFONE, CSRT) VALUES ('78.408.960/0001-82', 'SUPORTE TECNICO', "
        "'suporte@exemplo.com.br', '(42) 3522-4933', 'G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO')");
    const QString outra = construir(consulta(codigo));
    EXPECT_EQ(validarCTeOS(outra), QString());
    EXPECT_TRUE(outra.contains("<ICMSOutraUF>"));
    EXPECT_TRUE(outra.contains("<NroRegEstadual>1234567890123456789012345</NroRegEstadual>"));
    EXPECT_FALSE(outra.contains("<TAF>"));
    EXPECT_TRUE(outra.contains("<CNPJ>78408960000182</CNPJ><xContato>SUPORTE TECNICO</xContato>")) << outra.toStdString();

    // Value transport: sent as such, with no passenger modal group and so no registration.
    sql("UPDATE CTE_MASTER SET TIPOSERVICO = 6, NROREGESTADUAL = NULL WHERE CODIGO = ?", {codigo});
    const QString valores = construir(consulta(codigo));
    EXPECT_EQ(validarContra(valores, "cteOS_v4.00.xsd"), QString());
    EXPECT_TRUE(valores.contains("<tpServ>7</tpServ>"));
    EXPECT_FALSE(valores.contains("<rodoOS"));
}

TEST_F(CTeOSDocumento, CepComLetrasETafFaltandoParamAntesDeConstruir)
{
    const int codigo = novaOS();
    const struct {
        const char* sql;
        const char* mensagem;
    } casos[] = {{"UPDATE EMPRESA SET CEP = '0100A000' WHERE CODIGO = 1", "CEP da empresa inválido: '0100A000'"},
                 {"UPDATE TOMADOR SET CEP = '80X20000' WHERE CODIGO = 1", "CEP do tomador inválido: '80X20000'"},
                 {"UPDATE CTE_MASTER SET TAF = NULL, NROREGESTADUAL = '' WHERE CODIGO > 0",
                  "Informe o TAF ou o Nº Registro Estadual"},
                 {"UPDATE CTE_MASTER SET TAF = '12345' WHERE CODIGO > 0", "TAF inválido: '12345' (12 dígitos)"}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.sql);
        // Every value a case may spoil is restored first, so each round has a single defect and an
        // earlier one cannot mask the message expected now.
        sql("UPDATE EMPRESA SET CEP = '01001000' WHERE CODIGO = 1");
        sql("UPDATE TOMADOR SET CEP = '80420000' WHERE CODIGO = 1");
        sql("UPDATE CTE_MASTER SET TAF = '123456789012' WHERE CODIGO = ?", {codigo});
        sql(k.sql);
        // Opened after the case's UPDATE, so that the list holds the spoiled values.
        ConsultaCTeOS& c = consulta(codigo);
        try {
            c.CTE_OS(*dm);
            ADD_FAILURE() << "construiu";
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(k.mensagem));
        }
        // A refused build must leave nothing in the engine: dm serves all the cases, and a
        // leftover document would be there for the next operation.
        EXPECT_EQ(dm->VORaCTe.Conhecimentos().Count(), 0);
    }
}
