// The shared datasets of TDados over a real database: new-row defaults, keys, before-post rules,
// the transfer mirror, calculated fields and the settings row's rules.
#include "app/tests/ambiente.h"
#include "base/crypt.h"
#include "base/errors.h"
#include "base/home.h"
#include "base/segredo.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace quorel;

namespace {

// Shorthand for exact amounts in the expectations. The result of parse is dereferenced without a
// check, so pass it nothing but well-formed amounts.
Currency dinheiro(const char* texto)
{
    return *Currency::parse(QString::fromLatin1(texto));
}

// Fixture with two companies that differ in state, city and transfer plans, so a default taken
// from the wrong company is visible. Its helpers work on the shared datasets qryEmpresa and
// qryCaixa, so what one call sets stays in force for the next; abrirCaixa has to come before
// lancar.
class DadosDatasets : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        // Two companies in different states; the city of each exists in CIDADE.
        sql("UPDATE OR INSERT INTO CIDADE (CODIGO, CODUF, DESCRICAO, UF) VALUES (1505502, 15, 'PARAGOMINAS', 'PA') MATCHING (CODIGO)");
        sql("UPDATE OR INSERT INTO CIDADE (CODIGO, CODUF, DESCRICAO, UF) VALUES (3550308, 35, 'SAO PAULO', 'SP') MATCHING (CODIGO)");
        // This city belongs to neither company; the company test moves company 1 to it to see the
        // state change.
        sql("UPDATE OR INSERT INTO CIDADE (CODIGO, CODUF, DESCRICAO, UF) VALUES (3106200, 31, 'BELO HORIZONTE', 'MG') MATCHING (CODIGO)");
        // The plans are 3 and 4 here and 13 and 14 for company 2, so FKPLANO alone tells which
        // company and which side a mirror row took it from.
        sql("INSERT INTO EMPRESA (CODIGO, FANTASIA, UF, ID_CIDADE, CIDADE, ID_UF, ID_PLANO_TRANSFERENCIA_C, "
            "ID_PLANO_TRANSFERENCIA_D) VALUES (1, 'LOJA PA', 'PA', 1505502, 'PARAGOMINAS', 15, 3, 4)");
        sql("INSERT INTO EMPRESA (CODIGO, FANTASIA, UF, ID_CIDADE, CIDADE, ID_UF, ID_PLANO_TRANSFERENCIA_C, "
            "ID_PLANO_TRANSFERENCIA_D) VALUES (2, 'LOJA SP', 'SP', 3550308, 'SAO PAULO', 35, 13, 14)");
        dados.idEmpresa = 1;
        // This comes after the inserts because the dataset must be reopened to contain the
        // companies before it can stand on one.
        empresaAtual(1);
    }

    // Chooses the company by the current row of the shared qryEmpresa; dados.idEmpresa is not
    // changed. ASSERT_TRUE leaves this helper alone, so a calling test would go on after a failure
    // here, though it is still reported.
    void empresaAtual(int codigo)
    {
        Dataset& e = dados.qry(QStringLiteral("qryEmpresa"));
        e.reabrir();
        ASSERT_TRUE(e.localizar(QStringLiteral("CODIGO"), codigo));
    }
    // Reopens the cash dataset for the days from yesterday to tomorrow, which takes in rows dated
    // today. It returns the shared object, so a reference obtained earlier sees the reloaded rows
    // too.
    Dataset& abrirCaixa()
    {
        Dataset& cx = dados.qry(QStringLiteral("qryCaixa"));
        cx.fechar();
        cx.setParametro(QStringLiteral("ID"), 1);
        cx.setParametro(QStringLiteral("DATA1"), QDate::currentDate().addDays(-1));
        cx.setParametro(QStringLiteral("DATA2"), QDate::currentDate().addDays(1));
        cx.abrir();
        return cx;
    }
    // Posts money going out of account 1 towards account 3. The transfer mark is a QVariant so
    // that a test can pass 1, 0 or NULL. An error from gravar reaches the caller, with the row not
    // yet cancelled.
    void lancar(Dataset& cx, const QVariant& transferencia, const char* saida)
    {
        cx.inserir();
        cx.definir(QStringLiteral("EMPRESA"), 1);
        cx.definir(QStringLiteral("EMISSAO"), QDate::currentDate());
        cx.definir(QStringLiteral("FKCONTA"), 1);
        cx.definir(QStringLiteral("FK_CONTA1"), 3);
        cx.definir(QStringLiteral("ENTRADA"), Currency());
        cx.definir(QStringLiteral("SAIDA"), dinheiro(saida));
        cx.definir(QStringLiteral("TRANSFERENCIA"), transferencia);
        cx.gravar();
    }
};

} // namespace

// Every shared query exists and its statement runs on the schema.
TEST_F(DadosDatasets, TodasAsConsultasAbremNoEsquema)
{
    // The loop checks what is listed here and nothing else, so a new shared query has to be added
    // by hand to be covered.
    const char* nomes[] = {
        "qryParametro",
        "qryConfig",
        "qryTerminal",
        "qryVersao",
        "qryEmpresa",
        "qryPesqEmp",
        "qrySped_Config",
        "qrySped_contador",
        "qryRespTecnico",
        "qryProdImpPadrao",
        "qryUsuarios",
        "qryPesqUsuario",
        "qryTelas",
        "qryPermissoes",
        "qryPermissoesBotao",
        "qryIdiomas",
        "qryTradutor",
        "qryPessoas",
        "qryFornecedor",
        "qryClientes",
        "qryCobranca",
        "qryEntrega",
        "qryVendedor",
        "qryVdd",
        "qryTransp",
        "qryMotorista",
        "qryEntregador",
        "qryFichaCliente",
        "qryCC",
        "qryProdutos",
        "qryProd",
        "qryPesqProd",
        "qryPesqProduto",
        "qryAjustaPreco",
        "qryAcerta",
        "qryGrupo",
        "qryUnidade",
        "qryMarca",
        "qryPrincipio",
        "qryTipoTecido",
        "qrySabores",
        "qryTabPreco",
        "qryCSOSN",
        "qryCFOP",
        "qryDesoneracao",
        "qryBuscaIcms",
        "qryLCP",
        "qryCidade",
        "qryPaises",
        "qryContas",
        "qryPlano",
        "qryCaixa",
        "qryTransf",
        "qryCR",
        "qryCRRecebimento",
        "qrySomaRec",
        "qryCP",
        "qryCPPagamento",
        "qrySomaPaga",
        "qryFPG",
        "qryResumoCaixa",
        "qryPV",
        "qryPV_Itens",
        "qryOrcamento",
        "qryItensO",
        "qryPedidoM",
        "qryPedidoD",
        "qryPedidoSelfService",
        "qryMesas",
        "qryCompra",
        "qryPedidoCompra",
        "qryNFCE_M",
        "QRYNFCE_D",
        "qryNFCe_OFF",
        "qryEtiqueta",
        "qryEtq_Campos",
        "qryEtq_impressao",
        "qryVeiculos_cavalo",
        "qryVeiculos_Reboque",
        "qryVeiculo_tipo",
        "qryVeiculo_Carroceria",
        "qrySped",
        "qrySped_Produto",
        "qrySped_Participante",
        "qrySped_Unidade",
        "qrySped_H005",
        "qrySped_H010",
        "qrySped_C100",
        "qrySped_C170",
        "qrySped_C190",
        "qryMensagemZap",
    };
    // One list serves every query: each gets all the values, whether or not its statement has a
    // parameter of that name, so setParametro has to accept names the statement lacks. The values
    // matter just for their type, as the test looks at whether the statement runs and not at the
    // rows.
    const QList<std::pair<const char*, QVariant>> params = {
        {"ID", 1},
        {"EMPRESA", 1},
        {"NOME", QStringLiteral("X")},
        {"VT", QStringLiteral("X")},
        {"DESCRI", QStringLiteral("%")},
        {"RAZAO", QStringLiteral("%")},
        {"DOC", QStringLiteral("%")},
        {"PLACA", QStringLiteral("%")},
        {"DATA1", QDate(2020, 1, 1)},
        {"DATA2", QDate(2030, 1, 1)},
        {"CODIGO", 1},
        {"FKCLIENTE", 1},
        {"FK_TRANSPORTADORA", 1},
        {"FK_ETIQUETAS", 1},
        {"TIPO", QStringLiteral("P")},
        {"NFE", 1},
        {"ORIGEM", QStringLiteral("SP")},
        {"CAIXA", 1},
        {"USUARIO", 1},
        {"FK_SPED", 1},
        {"FK_H005", 1},
        {"FK_C100", 1},
    };
    for (const char* nome : nomes) {
        SCOPED_TRACE(nome);
        // A missing name ends the test, since the next line needs the dataset. A statement that
        // fails further down is reported and the loop goes on, so one run lists the failing
        // queries together.
        ASSERT_TRUE(dados.temQry(QString::fromLatin1(nome)));
        Dataset& ds = dados.qry(QString::fromLatin1(nome));
        for (const auto& [p, v] : params)
            ds.setParametro(QString::fromLatin1(p), v);
        EXPECT_NO_THROW(ds.reabrir());
    }
}

TEST_F(DadosDatasets, PessoaNovaTomaAEmpresaAtualEAReferenciaDoProprioCodigo)
{
    // Company 2 is made current while dados.idEmpresa stays 1. The expected 2, SP and SAO PAULO
    // therefore show that the defaults come from the current row of qryEmpresa.
    empresaAtual(2);
    Dataset& p = dados.qry(QStringLiteral("qryPessoas"));
    p.setParametro(QStringLiteral("ID"), 2);
    p.abrir();
    p.inserir();
    p.definir(QStringLiteral("RAZAO"), QStringLiteral("CLIENTE NOVO"));
    p.gravar();
    // The test does not set CODIGO; the key must be in the row after the post, because the checks
    // below look the person up by it.
    const QVariant codigo = p.valor(QStringLiteral("CODIGO"));
    ASSERT_FALSE(codigo.isNull());

    // The values are read from the table and not from the dataset, which shows that the defaults
    // were stored and not just displayed.
    QSqlQuery r = dados.Conexao.executar(QStringLiteral("SELECT EMPRESA, UF, CODMUN, MUNICIPIO, REFERENCIA, ATIVO, CLI, FORN, "
                                                        "ISENTO, LIMITE, DT_CADASTRO FROM PESSOA WHERE CODIGO = ?"),
                                         {codigo});
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toInt(), 2);
    EXPECT_EQ(r.value(1).toString(), QStringLiteral("SP"));
    EXPECT_EQ(r.value(2).toInt(), 3550308);
    EXPECT_EQ(r.value(3).toString(), QStringLiteral("SAO PAULO"));
    // A reference left blank takes the person's own key, so it cannot be filled before that key is
    // known.
    EXPECT_EQ(r.value(4).toInt(), codigo.toInt());
    EXPECT_EQ(r.value(5).toString().trimmed(), QStringLiteral("S"));
    EXPECT_EQ(r.value(6).toString().trimmed(), QStringLiteral("S"));
    EXPECT_EQ(r.value(7).toString().trimmed(), QStringLiteral("N"));
    EXPECT_EQ(r.value(8).toString().trimmed(), QStringLiteral("2"));
    EXPECT_EQ(Currency::fromDouble(r.value(9).toDouble()), Currency());
    EXPECT_EQ(r.value(10).toDate(), QDate::currentDate());

    // A reference typed by the user is kept; the next person gets a different key.
    p.inserir();
    p.definir(QStringLiteral("RAZAO"), QStringLiteral("OUTRO"));
    p.definir(QStringLiteral("REFERENCIA"), 777);
    p.gravar();
    EXPECT_NE(p.valor(QStringLiteral("CODIGO")).toInt(), codigo.toInt());
    EXPECT_EQ(valor("SELECT REFERENCIA FROM PESSOA WHERE CODIGO = ?", {p.valor(QStringLiteral("CODIGO"))}).toInt(), 777);
}

TEST_F(DadosDatasets, TransferenciaGravaALinhaEspelhoNaOutraConta)
{
    Dataset& cx = abrirCaixa();
    lancar(cx, 1, "100.00");
    // The key is read while the dataset still stands on the posted row; the query below uses it to
    // leave that row out, and what remains is the mirror.
    const int codigo = static_cast<int>(cx.inteiro(QStringLiteral("CODIGO")));
    EXPECT_EQ(cx.valor(QStringLiteral("DT_CADASTRO")).toDate(), QDate::currentDate());

    QSqlQuery r = dados.Conexao.executar(
        QStringLiteral("SELECT FKCONTA, ENTRADA, SAIDA, FK_PAI, DOC, FKPLANO, BLOQUEADO, TRANSFERENCIA, HISTORICO, SALDO, "
                       "EMISSAO, EMPRESA FROM CAIXA WHERE CODIGO <> ?"),
        {codigo});
    ASSERT_TRUE(r.next());
    // The mirror swaps the sides: the original has SAIDA 100.00 on account 1, so this row has
    // ENTRADA 100.00 on account 3 and SAIDA 0.
    EXPECT_EQ(r.value(0).toInt(), 3);
    EXPECT_EQ(Currency::fromDouble(r.value(1).toDouble()), dinheiro("100.00"));
    EXPECT_EQ(Currency::fromDouble(r.value(2).toDouble()), Currency());
    EXPECT_EQ(r.value(3).toInt(), 1);
    // DOC ties the mirror to its original: an original with key 5 gives TRF.5. The test of a
    // failing mirror recognises the row by this prefix.
    EXPECT_EQ(r.value(4).toString(), QStringLiteral("TRF.%1").arg(codigo));
    EXPECT_EQ(r.value(5).toInt(), 3); // ID_PLANO_TRANSFERENCIA_C of the company
    // The mirror is stored with BLOQUEADO at S, unlike a row typed by the user, and carries the
    // transfer mark as well.
    EXPECT_EQ(r.value(6).toString().trimmed(), QStringLiteral("S"));
    EXPECT_EQ(r.value(7).toInt(), 1);
    EXPECT_EQ(r.value(8).toString(), QStringLiteral("TRANSFERENCIA P/ CAIXA Nº1"));
    EXPECT_EQ(Currency::fromDouble(r.value(9).toDouble()), Currency());
    EXPECT_EQ(r.value(10).toDate(), QDate::currentDate());
    EXPECT_EQ(r.value(11).toInt(), 1);
    EXPECT_FALSE(r.next());

    // Editing the transfer later adds no second mirror.
    ASSERT_TRUE(cx.localizar(QStringLiteral("CODIGO"), codigo));
    // The edited row still has TRANSFERENCIA 1. If the mirror were made on every post and not just
    // for a new row, the count below would be 3.
    cx.editar();
    cx.definir(QStringLiteral("HISTORICO"), QStringLiteral("AJUSTE"));
    cx.gravar();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA").toInt(), 2);

    // The list totals see both sides.
    abrirCaixa();
    // cx is the dataset just reopened, now with both rows. The mirror's ENTRADA and the original's
    // SAIDA are 100.00 each, so a transfer cancels out over the list.
    EXPECT_EQ(cx.dinheiro(QStringLiteral("TENTRADA")), dinheiro("100.00"));
    EXPECT_EQ(cx.dinheiro(QStringLiteral("TSAIDA")), dinheiro("100.00"));
}

TEST_F(DadosDatasets, EntradaTransferidaUsaOPlanoDeDebito)
{
    Dataset& cx = abrirCaixa();
    // The row is built by hand because lancar fixes ENTRADA at zero, and here the money comes in.
    cx.inserir();
    cx.definir(QStringLiteral("EMPRESA"), 1);
    cx.definir(QStringLiteral("FKCONTA"), 1);
    cx.definir(QStringLiteral("FK_CONTA1"), 3);
    cx.definir(QStringLiteral("ENTRADA"), dinheiro("35.10"));
    cx.definir(QStringLiteral("SAIDA"), Currency());
    cx.definir(QStringLiteral("TRANSFERENCIA"), 1);
    cx.gravar();
    // Account 3 has no row but the mirror, so no key is needed to find it.
    QSqlQuery r = dados.Conexao.executar(QStringLiteral("SELECT SAIDA, ENTRADA, FKPLANO FROM CAIXA WHERE FKCONTA = 3"));
    ASSERT_TRUE(r.next());
    EXPECT_EQ(Currency::fromDouble(r.value(0).toDouble()), dinheiro("35.10"));
    EXPECT_EQ(Currency::fromDouble(r.value(1).toDouble()), Currency());
    // The plan follows the side of the original: money going out gives the mirror plan 3, as in
    // the test above, and money coming in gives it plan 4.
    EXPECT_EQ(r.value(2).toInt(), 4); // ID_PLANO_TRANSFERENCIA_D
}

TEST_F(DadosDatasets, SemTransferenciaNaoHaEspelho)
{
    // Both 0 and NULL mean an ordinary entry. A test for "not zero" that overlooked NULL would
    // behave differently in the second round.
    for (const QVariant& t : {QVariant(0), QVariant()}) {
        SCOPED_TRACE(t.isNull() ? "NULL" : "0");
        // Clearing the first round's row lets the count of 1 speak for the current round.
        sql("DELETE FROM CAIXA");
        Dataset& cx = abrirCaixa();
        lancar(cx, t, "100.00");
        EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA").toInt(), 1);
    }
}

TEST_F(DadosDatasets, FalhaNoEspelhoNaoDeixaNenhumaDasDuasLinhas)
{
    sql("CREATE EXCEPTION E_TESTE 'espelho recusado'");
    // The trigger lets the original through, because its DOC is not set and STARTING WITH on NULL
    // is not true, and stops the mirror, whose DOC begins with TRF. The failure thus falls between
    // the two inserts.
    sql("CREATE TRIGGER T_TESTE FOR CAIXA BEFORE INSERT AS BEGIN IF (NEW.DOC STARTING WITH 'TRF.') THEN "
        "EXCEPTION E_TESTE; END");
    Dataset& cx = abrirCaixa();
    EXPECT_ANY_THROW(lancar(cx, 1, "100.00"));
    // The original had already been inserted when the mirror failed. A count of 0 means both
    // belong to one transaction and are undone together.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA").toInt(), 0);
    // The row stays in insert, so the user can correct it or cancel.
    EXPECT_EQ(cx.estado(), Dataset::Estado::Inserindo);
    // The dataset is shared, so the pending insert is dropped before the test ends.
    cx.cancelar();
}

TEST_F(DadosDatasets, FormaDePagamentoSemIntervaloNemParcelas)
{
    Dataset& f = dados.qry(QStringLiteral("qryFPG"));
    f.setParametro(QStringLiteral("DESCRI"), QStringLiteral("%"));
    f.abrir();
    // The first row leaves INTERVALO and PARCELAS blank and must be stored as 0 days and 1
    // instalment; an instalment count of 0 would mean no payment at all.
    f.inserir();
    f.definir(QStringLiteral("CODIGO"), 1);
    f.definir(QStringLiteral("DESCRICAO"), QStringLiteral("DINHEIRO"));
    f.gravar();
    f.inserir();
    f.definir(QStringLiteral("CODIGO"), 2);
    f.definir(QStringLiteral("DESCRICAO"), QStringLiteral("BOLETO 30"));
    // DIAS is not set here either. It takes the interval, 30, and not the 90 days that three
    // instalments would add up to.
    f.definir(QStringLiteral("INTERVALO"), 30);
    f.definir(QStringLiteral("PARCELAS"), 3);
    f.gravar();
    QSqlQuery r = dados.Conexao.executar(QStringLiteral("SELECT INTERVALO, PARCELAS, DIAS FROM FORMA_PAGAMENTO ORDER BY CODIGO"));
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toInt(), 0);
    EXPECT_EQ(r.value(1).toInt(), 1);
    EXPECT_EQ(r.value(2).toInt(), 0);
    // toInt() gives 0 for NULL as well, so this line is what shows that a real 0 was stored.
    EXPECT_FALSE(r.value(2).isNull());
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toInt(), 30);
    EXPECT_EQ(r.value(1).toInt(), 3);
    EXPECT_EQ(r.value(2).toInt(), 30);
}

TEST_F(DadosDatasets, NovaConfiguracaoRecebeOsPadroesECodigoDeAtivacaoCurtoERecusado)
{
    Dataset& c = dados.qry(QStringLiteral("qryConfig"));
    c.setParametro(QStringLiteral("ID"), 1);
    c.abrir();
    c.inserir();
    // The defaults are already in the row after inserir, before anything is posted, so a screen
    // can show them at once.
    EXPECT_EQ(c.valor(QStringLiteral("EMPRESA")).toInt(), 1);
    EXPECT_EQ(c.valor(QStringLiteral("AMBIENTE")).toInt(), 1);
    EXPECT_EQ(c.valor(QStringLiteral("TIPO_EMISSAO")).toInt(), 1);
    EXPECT_EQ(c.texto(QStringLiteral("TIPO_APLICATIVO")), QStringLiteral("N"));
    EXPECT_EQ(c.texto(QStringLiteral("VISUALIZAERROSCHEMA")), QStringLiteral("N"));
    EXPECT_EQ(c.texto(QStringLiteral("AJUSTARAUTO")), QStringLiteral("S"));
    EXPECT_EQ(c.texto(QStringLiteral("FORMATOALERTA")), QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."));
    // The state comes with company 1, the current one in qryEmpresa, which was set up in PA.
    EXPECT_EQ(c.texto(QStringLiteral("UF")), QStringLiteral("PA"));
    // Starting a new configuration also creates this folder on disk under the application's home,
    // so the insert has an effect that cancelling the row would not obviously undo.
    EXPECT_TRUE(QDir(Home::caminho(QStringLiteral("Fiscal/DFe"))).exists());

    try {
        // The text has eleven characters but seven without the blanks, so the length is measured
        // after trimming. The check runs when the field is set, not when the row is posted.
        c.definir(QStringLiteral("CODIGO_ATIVACAO"), QStringLiteral("  1234567  "));
        ADD_FAILURE() << "código de sete caracteres aceito";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Tamanho do código de ativação não pode ter menos de oito caracteres!"));
    }
    // A refused value must not stay in the field, or a later post would store it.
    EXPECT_TRUE(c.nulo(QStringLiteral("CODIGO_ATIVACAO")));
    // Eight characters is the shortest code accepted.
    EXPECT_NO_THROW(c.definir(QStringLiteral("CODIGO_ATIVACAO"), QStringLiteral("12345678")));
    EXPECT_EQ(c.texto(QStringLiteral("CODIGO_ATIVACAO")), QStringLiteral("12345678"));
    c.gravar();
    EXPECT_EQ(valor("SELECT CODIGO_ATIVACAO FROM VENDAS_PARAMETROS WHERE EMPRESA = 1").toString(), QStringLiteral("12345678"));
}

TEST_F(DadosDatasets, SenhaDeEmailFicaCifradaUmaSoVez)
{
    const QString senha = QStringLiteral("segredo-de-20-chars!");
    Dataset& c = dados.qry(QStringLiteral("qryConfig"));
    c.setParametro(QStringLiteral("ID"), 1);
    c.abrir();
    c.inserir();
    // The password goes into the row in clear; enciphering it is the work of the post.
    c.definir(QStringLiteral("EMAILSENHA"), senha);
    c.gravar();
    // Reads the table again on each call, so every use sees what is stored at that moment and not
    // what the dataset holds.
    auto guardada = [&] { return valor("SELECT EMAILSENHA FROM VENDAS_PARAMETROS WHERE EMPRESA = 1").toString(); };
    // Under this installation's key, never in clear.
    EXPECT_TRUE(segredo::cifradoComChave(guardada())) << guardada().toStdString();
    EXPECT_EQ(segredo::decifrar(guardada()), senha);

    // As the settings screen does, twice: decipher into the row on edit, post. Enciphered once
    // each time (a fresh nonce makes each cipher text new), so it reads back as the password.
    for (int vez = 0; vez < 2; ++vez) {
        c.editar();
        // The field holds cipher text after a post. Deciphering it first makes the row carry the
        // clear password again, which the post has to recognise as new.
        c.definir(QStringLiteral("EMAILSENHA"), segredo::decifrar(c.texto(QStringLiteral("EMAILSENHA"))));
        c.gravar();
        EXPECT_EQ(segredo::decifrar(guardada()), senha);
    }
    // Code that posts the row without touching the password does not encipher it again.
    const QString cifrada = guardada();
    // This post follows the previous one without a reopen, so the password field still has the
    // cipher text left by that post.
    c.editar();
    c.definir(QStringLiteral("EMAILUSER"), QStringLiteral("loja@exemplo.com.br"));
    c.gravar();
    // Equal cipher text is the stricter check: enciphering again would use a fresh nonce and
    // change the text, even if it still deciphered to the same password.
    EXPECT_EQ(guardada(), cifrada);
    // The same check with the row freshly loaded from the table, in case the dataset treats a
    // loaded value differently from one it has just posted.
    c.reabrir();
    c.editar();
    c.definir(QStringLiteral("EMAILHOST"), QStringLiteral("smtp.exemplo.com.br"));
    c.gravar();
    EXPECT_EQ(guardada(), cifrada);
    // A value stored by an older version (the fixed-key form) still reads.
    dados.Conexao.executar(QStringLiteral("UPDATE VENDAS_PARAMETROS SET EMAILSENHA = ? WHERE EMPRESA = 1"),
                           {Crypt(QStringLiteral("C"), senha)});
    // The old form was written directly by SQL, so the dataset must be reopened to see it before
    // GetEmail uses it.
    c.reabrir();
    dados.FEmail.GetEmail(dados);
    EXPECT_EQ(dados.FEmail.Senha, senha);
}

TEST_F(DadosDatasets, CamposDaEtiquetaPelaLegendaEAteCinco)
{
    Dataset& etq = dados.qry(QStringLiteral("qryEtiqueta"));
    etq.abrir();
    // The layout is left in insert on purpose: it has no stored row yet, and the insert of a field
    // below has to deal with that.
    etq.inserir();
    etq.definir(QStringLiteral("DESCRICAO"), QStringLiteral("GONDOLA"));
    Dataset& campos = dados.qry(QStringLiteral("qryEtq_Campos"));
    campos.abrir();
    // Inserting a field posts the layout first.
    campos.inserir();
    EXPECT_EQ(etq.estado(), Dataset::Estado::Navegando);
    // A field row needs its layout's key in FK_ETIQUETAS. That is why the layout is posted first,
    // and the key is in the table before the field refers to it.
    const QVariant layout = etq.valor(QStringLiteral("CODIGO"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ETIQUETAS WHERE CODIGO = ?", {layout}).toInt(), 1);
    EXPECT_EQ(campos.valor(QStringLiteral("FK_ETIQUETAS")).toInt(), layout.toInt());

    // The column cannot be worked out from the caption: LOCALIZAÇÃO merely loses its accents, but
    // CÓDIGO becomes FK_PRODUTO and CÓDIGO DE BARRA becomes CODBARRA. The names come from a table
    // of captions.
    const std::pair<const char*, const char*> casos[] = {
        {"PREÇO ATACADO", "PRECO_ATACADO"},
        {"CÓDIGO", "FK_PRODUTO"},
        {"LOCALIZAÇÃO", "LOCALIZACAO"},
        {"CÓDIGO DE BARRA", "CODBARRA"},
    };
    // The first caption goes into the row already inserted above; inserting again would take up
    // one more of the five places.
    bool primeiro = true;
    for (const auto& [legenda, coluna] : casos) {
        SCOPED_TRACE(legenda);
        if (!primeiro)
            campos.inserir();
        primeiro = false;
        // The captions have accents and are read as UTF-8; the column names are plain ASCII, for
        // which fromLatin1 is enough.
        campos.definir(QStringLiteral("DESCRICAO"), QString::fromUtf8(legenda));
        campos.gravar();
        EXPECT_EQ(valor("SELECT CAMPO FROM ETIQUETA_CAMPOS WHERE CODIGO = ?", {campos.valor(QStringLiteral("CODIGO"))}).toString(),
                  QString::fromLatin1(coluna));
    }
    // A caption outside the table keeps the column already chosen.
    campos.inserir();
    // CAMPO is set before the caption, so that a caption without a match has something it could
    // wrongly clear.
    campos.definir(QStringLiteral("CAMPO"), QStringLiteral("QTD_ATUAL"));
    campos.definir(QStringLiteral("DESCRICAO"), QStringLiteral("ESTOQUE"));
    campos.gravar();
    EXPECT_EQ(valor("SELECT CAMPO FROM ETIQUETA_CAMPOS WHERE DESCRICAO = 'ESTOQUE'").toString(), QStringLiteral("QTD_ATUAL"));

    // A sixth field is refused without a word.
    ASSERT_EQ(campos.registros(), 5);
    // The refusal throws nothing and opens no dialog. Code that inserts a field must look at the
    // state before setting values, since the dataset is still browsing an existing row.
    campos.inserir();
    EXPECT_EQ(campos.estado(), Dataset::Estado::Navegando);
    EXPECT_EQ(campos.registros(), 5);
    EXPECT_TRUE(dialogos.registros.isEmpty());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ETIQUETA_CAMPOS").toInt(), 5);
}

TEST_F(DadosDatasets, MesasESituacoes)
{
    // The three tables cover padding and situations: 7 and 12 are filled up to three digits, 1234
    // is longer and is not cut, and X is an unknown situation that gives an empty text.
    sql("INSERT INTO MESAS (CODIGO, SITUACAO) VALUES (7, 'L')");
    sql("INSERT INTO MESAS (CODIGO, SITUACAO) VALUES (12, 'O')");
    sql("INSERT INTO MESAS (CODIGO, SITUACAO) VALUES (1234, 'X')");
    Dataset& m = dados.qry(QStringLiteral("qryMesas"));
    m.abrir();
    const struct {
        int codigo;
        const char* mesa;
        const char* situacao;
    } casos[] = {{7, "MESA 007", "LIVRE"}, {12, "MESA 012", "OCUPADA"}, {1234, "MESA 1234", ""}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        // The calculated fields belong to the current row, so each case has to move the dataset
        // there first.
        ASSERT_TRUE(m.localizar(QStringLiteral("CODIGO"), c.codigo));
        EXPECT_EQ(m.texto(QStringLiteral("VIRTUAL_MESA")), QString::fromLatin1(c.mesa));
        EXPECT_EQ(m.texto(QStringLiteral("VIRTUAL_SITUACAO")), QString::fromLatin1(c.situacao));
    }

    sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, SITUACAO) VALUES (1, 'CAIXA', 'A')");
    sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, SITUACAO) VALUES (2, 'BANCO', 'F')");
    sql("INSERT INTO ORCAMENTO (CODIGO, FKEMPRESA, SITUACAO) VALUES (1, 1, 'C')");
    Dataset& ct = dados.qry(QStringLiteral("qryContas"));
    ct.setParametro(QStringLiteral("DESCRI"), QStringLiteral("%"));
    ct.abrir();
    // The same field name has its own words in each dataset: for accounts, F gives FECHADO and A
    // gives ABERTO, and for orders, C gives CANCELADO.
    ASSERT_TRUE(ct.localizar(QStringLiteral("CODIGO"), 2));
    EXPECT_EQ(ct.texto(QStringLiteral("VIRTUAL_SITUACAO")), QStringLiteral("FECHADO"));
    ASSERT_TRUE(ct.localizar(QStringLiteral("CODIGO"), 1));
    EXPECT_EQ(ct.texto(QStringLiteral("VIRTUAL_SITUACAO")), QStringLiteral("ABERTO"));
    Dataset& orc = dados.qry(QStringLiteral("qryOrcamento"));
    orc.abrir();
    // There is one order in the table, so the dataset stands on it right after opening.
    EXPECT_EQ(orc.texto(QStringLiteral("VIRTUAL_SITUACAO")), QStringLiteral("CANCELADO"));
}

TEST_F(DadosDatasets, EmpresaNovaComPadroesEEstadoDaCidadeEscolhida)
{
    Dataset& e = dados.qry(QStringLiteral("qryEmpresa"));
    // No open is needed here: the fixture has left qryEmpresa open on company 1.
    e.inserir();
    EXPECT_EQ(e.inteiro(QStringLiteral("ID_UF")), 15);
    EXPECT_EQ(e.inteiro(QStringLiteral("ID_CIDADE")), 1505502);
    EXPECT_EQ(e.texto(QStringLiteral("RECIBO_VIAS")), QStringLiteral("N"));
    EXPECT_EQ(e.texto(QStringLiteral("CST_ICMS")), QStringLiteral("041"));
    EXPECT_EQ(e.texto(QStringLiteral("CAIXA_RAPIDO")), QStringLiteral("S"));
    EXPECT_EQ(e.texto(QStringLiteral("LANCAR_CARTAO_CREDITO")), QStringLiteral("N"));
    EXPECT_EQ(e.texto(QStringLiteral("OBSFISCO")),
              QStringLiteral("I - \"DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL\"; e II - \"NÃO GERA "
                             "DIREITO A CRÉDITO FISCAL DE ISS E DE IPI\"."));
    e.definir(QStringLiteral("CODIGO"), 3);
    e.definir(QStringLiteral("FANTASIA"), QStringLiteral("LOJA NOVA"));
    e.gravar();
    EXPECT_EQ(valor("SELECT OBS_CARNE FROM EMPRESA WHERE CODIGO = 3").toString(), QStringLiteral("OBRIGADO PELA PREFERÊNCIA!"));
    // The test did not set UF. It has to agree with the default city 1505502, which is in PA.
    EXPECT_EQ(valor("SELECT UF FROM EMPRESA WHERE CODIGO = 3").toString(), QStringLiteral("PA"));

    // Changing the city moves UF and ID_UF to the new city's state at once.
    ASSERT_TRUE(e.localizar(QStringLiteral("CODIGO"), 1));
    e.editar();
    // Setting the city looks up its state: 3106200 gives MG and 31. UF is checked before the post
    // to show that the change does not wait for it, and both columns are checked again in the
    // table afterwards.
    e.definir(QStringLiteral("ID_CIDADE"), 3106200);
    EXPECT_EQ(e.texto(QStringLiteral("UF")), QStringLiteral("MG"));
    e.gravar();
    QSqlQuery r = dados.Conexao.executar(QStringLiteral("SELECT UF, ID_UF FROM EMPRESA WHERE CODIGO = 1"));
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toString(), QStringLiteral("MG"));
    EXPECT_EQ(r.value(1).toInt(), 31);

    // A code the city table does not know is refused with a message; the city stays.
    e.editar();
    EXPECT_THROW(e.definir(QStringLiteral("ID_CIDADE"), 9999999), Erro);
    // The refused code leaves the previous city in the field and the row still in edit, so the
    // user can choose again. The cancel below ends that edit.
    EXPECT_EQ(e.inteiro(QStringLiteral("ID_CIDADE")), 3106200);
    e.cancelar();
}

TEST_F(DadosDatasets, EditarParametrosCarregaCredenciaisDoAplicativoWeb)
{
    // The server is stored in clear and the other three enciphered; this difference decides what
    // survives a failed deciphering further down.
    sql("UPDATE CONFIG SET SERVIDOR_APP = ?, USUARIO_APP = ?, SENHA_APP = ?, DATABASE_APP = ?",
        {QStringLiteral("app.exemplo.com.br"), Crypt(QStringLiteral("C"), QStringLiteral("usuario")),
         Crypt(QStringLiteral("C"), QStringLiteral("s3nha")), Crypt(QStringLiteral("C"), QStringLiteral("base"))});
    Dataset& p = dados.qry(QStringLiteral("qryParametro"));
    p.abrir();
    // Entering edit is what loads the credentials: the four members of dados get the clear values
    // while the row keeps the stored ones.
    p.editar();
    EXPECT_EQ(dados.ServidorAPP, QStringLiteral("app.exemplo.com.br"));
    EXPECT_EQ(dados.UsuarioAPP, QStringLiteral("usuario"));
    EXPECT_EQ(dados.SenhaAPP, QStringLiteral("s3nha"));
    EXPECT_EQ(dados.DatabaseAPP, QStringLiteral("base"));
    // The first edit is ended so that the reopen below starts from a row at rest.
    p.cancelar();

    // A value that does not decipher clears the three and lets the edit go on.
    sql("UPDATE CONFIG SET SENHA_APP = '80ZZ'");
    // The new value was written past the dataset, so it has to be reloaded before the edit can
    // meet it.
    p.reabrir();
    EXPECT_NO_THROW(p.editar());
    EXPECT_TRUE(p.editando());
    // The server needs no deciphering, so it is still loaded.
    EXPECT_EQ(dados.ServidorAPP, QStringLiteral("app.exemplo.com.br"));
    EXPECT_TRUE(dados.SenhaAPP.isEmpty());
    // User and database are still stored as they were and would decipher, yet they are cleared
    // together with the password: the three are taken as a set, so no mix of loaded and missing
    // credentials remains.
    EXPECT_TRUE(dados.UsuarioAPP.isEmpty());
    EXPECT_TRUE(dados.DatabaseAPP.isEmpty());
}

TEST_F(DadosDatasets, MotoristaGravaATransportadoraEAssumeSeuCodigo)
{
    Dataset& tp = dados.qry(QStringLiteral("qryTransp"));
    tp.abrir();
    // The carrier stays unposted, so the driver inserted below has no stored carrier to point to
    // yet.
    tp.inserir();
    tp.definir(QStringLiteral("NOME"), QStringLiteral("TRANSPORTES"));
    tp.definir(QStringLiteral("EMPRESA"), 1);
    Dataset& mot = dados.qry(QStringLiteral("qryMotorista"));
    // Inserting the driver posts the carrier first, for the same reason as with the label layout:
    // the driver's row needs the carrier's key.
    mot.inserir();
    EXPECT_FALSE(tp.editando());
    // The key is copied into the driver as soon as it is inserted, so it is there before the user
    // types the name.
    EXPECT_EQ(mot.valor(QStringLiteral("FK_TRANSPORTADORA")).toInt(), tp.valor(QStringLiteral("CODIGO")).toInt());
    mot.definir(QStringLiteral("NOME"), QStringLiteral("JOAO"));
    mot.gravar();
    // Read from the table to show that the link was stored and agrees with the carrier that the
    // insert had posted.
    EXPECT_EQ(valor("SELECT FK_TRANSPORTADORA FROM TRANSPORTADORA_MOTORISTA WHERE NOME = 'JOAO'").toInt(),
              tp.valor(QStringLiteral("CODIGO")).toInt());
}
