// The carrier's registers on a real database: the three party registers as one design (search
// and ordering, the save checks in order, the CNPJ and CEP lookups, new-row defaults), and the
// vehicle register with its trailers and types.
#include "desks/transport/partes.h"
#include "desks/transport/veiculos.h"
#include "app/shell/menu_comandos.h"
#include "app/shell/relatorios_menu.h"
#include "people/tests/ambiente_pessoas.h"
#include "report/motor.h"
#include "report/pintor.h"
#include "report/registro.h"
#include "testsupport/juizes_pdf.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::cte;
using namespace quorel::teste;

namespace {

// Questions are recorded in registros just like messages, so this also returns the text of the
// last confirmation asked. With nothing recorded it gives an empty string instead of calling
// last() on an empty list.
QString ultimaMensagem(const DialogosRoteiro& d)
{
    return d.registros.isEmpty() ? QString() : d.registros.last().texto;
}

// Fixture for the three party registers. A test gets its register from logica(), fills a row with
// valida() and reads the list back with nomes(). The fake lookups (falsos) and the scripted
// dialogs (dialogos) are shared by the registers one test opens, so recorded messages pile up
// across them.
class Partes : public AmbientePessoas {
public:
    void SetUp() override
    {
        AmbientePessoas::SetUp();
        // MATCHING (CODIGO) updates a city that is already there instead of clashing with it. The
        // unaccented spelling matters: the CNPJ lookup test expects code 4213609 for the name
        // PORTO UNIAO.
        sql("UPDATE OR INSERT INTO CIDADE (CODIGO, DESCRICAO, UF) VALUES (4213609, 'PORTO UNIAO', 'SC') MATCHING (CODIGO)");
        sql("UPDATE OR INSERT INTO CIDADE (CODIGO, DESCRICAO, UF) VALUES (3550308, 'SAO PAULO', 'SP') MATCHING (CODIGO)");
        sql("UPDATE EMPRESA SET CEP = '01001000' WHERE CODIGO = 1");
        for (const char* m : {"MnRemetente", "MnDestinatario", "MnTomador"})
            direitos(m, "S", "S");
    }
    std::unique_ptr<ParteLogica> logica(Parte p)
    {
        auto l = std::make_unique<ParteLogica>(dados, dialogos, p, falsos.servicos());
        // Grants the rights anew on each call, before carregarDireitos() reads them. A test that
        // wants to take a right away must therefore do so after logica() and load the rights
        // again, as SairEImprimirListaVazia does.
        direitos(tipoParte(p).menu.toLatin1().constData(), "S", "S");
        l->carregarDireitos();
        l->aoMostrar();
        return l;
    }
    // Fills the row being edited with values that pass the sender's and the consignee's checks.
    // The columns are those of these two registers; the taker uses others, such as RAZAO and
    // MUNICIPIO. The CEP keeps its punctuation here so that the test can see it stored as
    // 89400000.
    void valida(ParteLogica& l)
    {
        Dataset& d = l.lista();
        d.definir(QStringLiteral("PESSOA"), QStringLiteral("JURÍDICA"));
        d.definir(QStringLiteral("CNPJ"), QStringLiteral("11.222.333/0001-81"));
        d.definir(QStringLiteral("IE"), QStringLiteral("0"));
        d.definir(QStringLiteral("NOME"), QStringLiteral("TRANSPORTES RAPIDO LTDA"));
        d.definir(QStringLiteral("ENDERECO"), QStringLiteral("RUA A"));
        d.definir(QStringLiteral("BAIRRO"), QStringLiteral("CENTRO"));
        d.definir(QStringLiteral("CIDADE"), QStringLiteral("PORTO UNIAO"));
        d.definir(QStringLiteral("UF"), QStringLiteral("SC"));
        d.definir(QStringLiteral("CEP"), QStringLiteral("89.400-000"));
    }
    // Reads the name column of the register given (through colunaNome, RAZAO for the taker) in
    // list order. The walk moves the list's cursor and does not put it back.
    QStringList nomes(ParteLogica& l)
    {
        QStringList r;
        Dataset& d = l.lista();
        for (d.primeiro(); !d.eof(); d.proximo())
            r << d.texto(l.tipo().colunaNome);
        return r;
    }
};

} // namespace

// Each case starts from a row that valida() made acceptable and changes one thing, so the outcome
// can be put down to that change. The CPF case has to change two fields, since a CPF goes with a
// natural person.
TEST_F(Partes, ChecagensDaGravacaoEmOrdem)
{
    // mensagem selects one of three expectations: nullptr means gravar() returns true, plain text
    // means it returns false with that message, and a leading ! means it throws Erro. foco is
    // compared just for the plain messages.
    struct Caso {
        const char* nome;
        Parte parte;
        std::function<void(Dataset&)> preparar;
        const char* mensagem; // nullptr: stored; "!..." an exception with that text
        const char* foco;
    };
    // In the invalid CNPJ the last digit is off by one: the check digits of 11.222.333/0001 work
    // out as 81, and the case has 82. Its lone ! asks for an Erro without pinning the text.
    const QList<Caso> casos {
        {"válido com IE 0", Parte::Remetente, [](Dataset&) {}, nullptr, ""},
        {"sem tipo", Parte::Remetente, [](Dataset& d) { d.definir(QStringLiteral("PESSOA"), QVariant()); }, "Digite o Tipo de Pessoa!", "PESSOA"},
        {"sem documento", Parte::Remetente, [](Dataset& d) { d.definir(QStringLiteral("CNPJ"), QStringLiteral("  ")); }, "Digite CNPJ!", "CNPJ"},
        {"sem nome", Parte::Remetente, [](Dataset& d) { d.definir(QStringLiteral("NOME"), QString()); }, "Digite NOME!", "NOME"},
        {"CNPJ inválido", Parte::Remetente, [](Dataset& d) { d.definir(QStringLiteral("CNPJ"), QStringLiteral("11.222.333/0001-82")); }, "!", ""},
        {"CPF zerado de pessoa física", Parte::Remetente,
         [](Dataset& d) { d.definir(QStringLiteral("PESSOA"), QStringLiteral("FÍSICA")); d.definir(QStringLiteral("CNPJ"), QStringLiteral("000.000.000-00")); },
         nullptr, ""},
        {"IE vazia do remetente", Parte::Remetente, [](Dataset& d) { d.definir(QStringLiteral("IE"), QString()); },
         "!Inscrição Estadual não pode ser vazio.", ""},
        {"IE vazia do destinatário", Parte::Destinatario, [](Dataset& d) { d.definir(QStringLiteral("IE"), QString()); }, nullptr, ""},
        {"sem endereço", Parte::Destinatario, [](Dataset& d) { d.definir(QStringLiteral("ENDERECO"), QString()); }, "Digite ENDEREÇO!", "ENDERECO"},
        {"sem bairro", Parte::Remetente, [](Dataset& d) { d.definir(QStringLiteral("BAIRRO"), QString()); }, "Digite BAIRRO!", "BAIRRO"},
        {"sem cidade", Parte::Remetente, [](Dataset& d) { d.definir(QStringLiteral("CIDADE"), QString()); }, "Digite MUNICIPIO!", "ID_CIDADE"},
        {"sem UF", Parte::Remetente, [](Dataset& d) { d.definir(QStringLiteral("UF"), QString()); }, "Digite UF!", "UF"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        auto l = logica(k.parte);
        ASSERT_TRUE(l->novo());
        valida(*l);
        k.preparar(l->lista());
        const qsizetype antes = dialogos.registros.size();
        if (k.mensagem && k.mensagem[0] == '!') {
            try {
                l->gravar();
                ADD_FAILURE() << "stored";
            } catch (const Erro& e) {
                // With the lone ! the second character is the terminating zero, so the text is not
                // compared.
                if (k.mensagem[1]) {
                    EXPECT_EQ(e.mensagem(), QString::fromUtf8(k.mensagem + 1));
                }
            }
            // After an exception the row must still be open, so that the user can correct it and
            // save again.
            EXPECT_TRUE(l->lista().editando());
        } else {
            EXPECT_EQ(l->gravar(), k.mensagem == nullptr);
            if (k.mensagem) {
                EXPECT_EQ(ultimaMensagem(dialogos), QString::fromUtf8(k.mensagem));
                // foco() is the field to go to, which need not be the one left blank: an empty
                // CIDADE sends the user to ID_CIDADE.
                EXPECT_EQ(l->foco(), QString::fromLatin1(k.foco));
            } else {
                EXPECT_EQ(dialogos.registros.size(), antes);
            }
        }
        l->cancelar();
    }
    // What was stored: the generator's keys, the company and user, active, CEP digits only.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CTE_REMETENTE WHERE FK_EMPRESA = 1 AND FK_USUARIO = 1 AND ATIVO = 1 AND CEP = '89400000'"), 2);
    // Three cases are stored, but the one with the empty IE goes to CTE_DESTINATARIO, which leaves
    // two senders. Two distinct codes show that each got a key of its own.
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT CODIGO) FROM CTE_REMETENTE"), 2);
}

// The taker is checked far less than the other two: with the defaults in place, legal name and
// trade name are enough to store it, and no CNPJ or street has to be typed.
TEST_F(Partes, TomadorComPadroesDaEmpresaESoRazaoEFantasia)
{
    auto l = logica(Parte::Tomador);
    ASSERT_TRUE(l->novo());
    Dataset& d = l->lista();
    // These values are there before anything is typed. The CEP is the one SetUp() gave company 1,
    // and 3550308 is the code it stored for SAO PAULO.
    EXPECT_EQ(d.texto(QStringLiteral("TIPO")), u"JURÍDICA");
    EXPECT_EQ(d.inteiro(QStringLiteral("CODMUN")), 3550308);
    EXPECT_EQ(d.texto(QStringLiteral("MUNICIPIO")), u"SAO PAULO");
    EXPECT_EQ(d.texto(QStringLiteral("CEP")), u"01001000");
    EXPECT_FALSE(l->gravar());
    EXPECT_EQ(ultimaMensagem(dialogos), u"Informe a Razão Social do Tomador !");
    EXPECT_EQ(l->foco(), u"RAZAO");
    d.definir(QStringLiteral("RAZAO"), QStringLiteral("ALFA LTDA"));
    EXPECT_FALSE(l->gravar());
    EXPECT_EQ(ultimaMensagem(dialogos), u"Informe a Fantasia do Tomador !");
    d.definir(QStringLiteral("FANTASIA"), QStringLiteral("ALFA"));
    EXPECT_TRUE(l->gravar());
    // Every company's takers are listed, searched by the start of the legal name.
    sql("INSERT INTO TOMADOR (CODIGO, RAZAO, FKEMPRESA) VALUES (900, 'ALFAIATARIA', 2)");
    sql("INSERT INTO TOMADOR (CODIGO, RAZAO, FKEMPRESA) VALUES (901, 'BETA', 2)");
    // Sorting by column 1 also makes it the searched column, so alf is compared with RAZAO,
    // regardless of case. It finds two rows from two companies and leaves BETA out.
    l->cliqueTitulo(1);
    l->setTexto(QStringLiteral("alf"));
    EXPECT_EQ(nomes(*l), (QStringList {QStringLiteral("ALFA LTDA"), QStringLiteral("ALFAIATARIA")}));
    // A quote typed is searched for, not run.
    l->setTexto(QStringLiteral("X' OR '1'='1"));
    EXPECT_TRUE(nomes(*l).isEmpty());
}

// Row 3 belongs to company 2 and must be missing from the sender's list, unlike the taker's. The
// codes run against the names (1 BRAVO, 2 ALFA), so the order by code and the ascending order by
// name can be told apart.
TEST_F(Partes, OrdenacaoEBuscaDoRemetente)
{
    sql("INSERT INTO CTE_REMETENTE (CODIGO, NOME, FK_EMPRESA) VALUES (1, 'BRAVO', 1)");
    sql("INSERT INTO CTE_REMETENTE (CODIGO, NOME, FK_EMPRESA) VALUES (2, 'ALFA', 1)");
    sql("INSERT INTO CTE_REMETENTE (CODIGO, NOME, FK_EMPRESA) VALUES (3, 'CHARLIE', 2)");
    auto l = logica(Parte::Remetente);
    EXPECT_EQ(nomes(*l), (QStringList {QStringLiteral("BRAVO"), QStringLiteral("ALFA")}));
    l->cliqueTitulo(1);
    EXPECT_EQ(nomes(*l), (QStringList {QStringLiteral("ALFA"), QStringLiteral("BRAVO")}));
    EXPECT_EQ(l->legendaPesquisa(), u"F6 | Localizar <<Nome>>");
    l->cliqueTitulo(1);
    EXPECT_EQ(nomes(*l), (QStringList {QStringLiteral("BRAVO"), QStringLiteral("ALFA")}));
    l->cliqueTitulo(0);
    l->setTexto(QStringLiteral("2"));
    EXPECT_EQ(nomes(*l), QStringList {QStringLiteral("ALFA")});
}

TEST_F(Partes, ConsultasDeCNPJECEP)
{
    auto l = logica(Parte::Remetente);
    ASSERT_TRUE(l->novo());
    valida(*l);
    Dataset& d = l->lista();
    // A person: the message, no lookup.
    d.definir(QStringLiteral("PESSOA"), QStringLiteral("FÍSICA"));
    l->consultarCNPJ();
    EXPECT_EQ(ultimaMensagem(dialogos), u"Não é possivel buscar informações de pessoas físicas!");
    EXPECT_TRUE(falsos.chamadasCNPJ.isEmpty());
    // A lookup the registry cannot answer leaves the row as typed.
    d.definir(QStringLiteral("PESSOA"), QStringLiteral("JURÍDICA"));
    l->consultarCNPJ();
    // The mask is taken off for the call: 11.222.333/0001-81 goes out as 11222333000181, while the
    // row keeps the masked form, as checked further down.
    EXPECT_EQ(falsos.chamadasCNPJ, QStringList {QStringLiteral("11222333000181")});
    EXPECT_EQ(d.texto(QStringLiteral("NOME")), u"TRANSPORTES RAPIDO LTDA");
    EXPECT_EQ(d.texto(QStringLiteral("ENDERECO")), u"RUA A");
    // An answer fills the row in upper case with the city table's code.
    falsos.cnpj.razao = QStringLiteral("Kerber e Cia Ltda");
    falsos.cnpj.logradouro = QStringLiteral("Estrada Velha");
    falsos.cnpj.bairro = QStringLiteral("Rio da Areia");
    falsos.cnpj.municipio = QStringLiteral("Porto Uniao");
    falsos.cnpj.uf = QStringLiteral("SC");
    falsos.cnpj.cep = QStringLiteral("89.400-000");
    l->consultarCNPJ();
    EXPECT_EQ(d.texto(QStringLiteral("NOME")), u"KERBER E CIA LTDA");
    // The test sets no city code in the answer; Porto Uniao has to be matched with PORTO UNIAO in
    // CIDADE, which SetUp() stored as 4213609.
    EXPECT_EQ(d.inteiro(QStringLiteral("ID_CIDADE")), 4213609);
    EXPECT_EQ(d.texto(QStringLiteral("CNPJ")), u"11.222.333/0001-81");
    // A CEP whose city the table spells differently: the address, and city code 0.
    TEnderecoCEP e;
    e.Tipo_Logradouro = QStringLiteral("Rua"), e.Logradouro = QStringLiteral("das Flores"), e.Bairro = QStringLiteral("Centro");
    // The service supplies the IBGE code 4213609, which CIDADE does hold, yet the result must be
    // 0: the city is matched by its name, and the code in the answer is not taken as a substitute.
    e.Municipio = QStringLiteral("Porto União da Vitória"), e.UF = QStringLiteral("SC"), e.IBGE_Municipio = QStringLiteral("4213609");
    falsos.enderecos = {e};
    l->consultarCEP();
    EXPECT_EQ(d.texto(QStringLiteral("ENDERECO")), u"RUA DAS FLORES");
    EXPECT_EQ(d.inteiro(QStringLiteral("ID_CIDADE")), 0);
    // Nothing found; and a failing service shows its text and changes nothing.
    falsos.enderecos.clear();
    l->consultarCEP();
    EXPECT_EQ(ultimaMensagem(dialogos), u"Nenhum Endereço encontrado");
    falsos.erroCep = QStringLiteral("Serviço de CEP indisponível");
    l->consultarCEP();
    EXPECT_EQ(ultimaMensagem(dialogos), u"Serviço de CEP indisponível");
    EXPECT_EQ(d.texto(QStringLiteral("ENDERECO")), u"RUA DAS FLORES");
}

TEST_F(Partes, SairEImprimirListaVazia)
{
    auto l = logica(Parte::Destinatario);
    EXPECT_FALSE(l->alterar());
    EXPECT_FALSE(l->imprimir());
    EXPECT_EQ(ultimaMensagem(dialogos), u"Informações não encontradas!");
    ASSERT_TRUE(l->novo());
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(l->sair());
    EXPECT_EQ(ultimaMensagem(dialogos), u"Tem Certeza de que deseja sair do cadastro de Destinatário?");
    EXPECT_TRUE(l->lista().editando());
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(l->sair());
    EXPECT_FALSE(l->lista().editando());
    // Without the insert right nothing starts.
    direitos("MnDestinatario", "N", "S");
    // Loads the rights again so that the N just stored counts; logica() had loaded them as S.
    l->carregarDireitos();
    EXPECT_FALSE(l->novo());
}

// Runs deletion through yes and no for the registers that allow it, and shows the taker refusing
// without a question. After the loop, changes made behind the list's back show that the database
// decides, not the row on screen.
TEST_F(Partes, CtrlDeleteExcluiSoDaEmpresaDepoisDaConfirmacao)
{
    struct Caso {
        const char* nome;
        Parte parte;
        QList<bool> respostas; // the user's answers, in order
        bool excluido;
        bool perguntou;
    };
    const Caso casos[] {
        {"remetente, sim", Parte::Remetente, {true}, true, true},
        {"remetente, não", Parte::Remetente, {false}, false, true},
        {"destinatário, sim", Parte::Destinatario, {true}, true, true},
        {"tomador nunca", Parte::Tomador, {true}, false, false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        const TipoParte& t = tipoParte(k.parte);
        const QString tabela = t.tabela;
        // The two sender cases use the same codes 10 to 12, so the table is emptied before each
        // case.
        sql(QStringLiteral("DELETE FROM %1").arg(tabela).toUtf8().constData());
        sql(QStringLiteral("INSERT INTO %1 (CODIGO, %2, %3) VALUES (10, 'ALFA', 1)").arg(tabela, t.colunaNome, t.colunaEmpresa).toUtf8().constData());
        sql(QStringLiteral("INSERT INTO %1 (CODIGO, %2, %3) VALUES (11, 'BRAVO', 1)").arg(tabela, t.colunaNome, t.colunaEmpresa).toUtf8().constData());
        sql(QStringLiteral("INSERT INTO %1 (CODIGO, %2, %3) VALUES (12, 'CHARLIE', 1)").arg(tabela, t.colunaNome, t.colunaEmpresa).toUtf8().constData());
        auto l = logica(k.parte);
        ASSERT_TRUE(l->lista().localizar(QStringLiteral("CODIGO"), 11));
        const qsizetype perguntas = dialogos.registros.size();
        dialogos.confirmacoes = k.respostas;
        EXPECT_EQ(l->excluir(), k.excluido);
        EXPECT_EQ(dialogos.registros.size() > perguntas, k.perguntou);
        if (k.perguntou) {
            EXPECT_EQ(ultimaMensagem(dialogos), u"Excluir registro?");
        }
        const QString restantes = QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabela);
        EXPECT_EQ(contar(restantes.toUtf8().constData()), k.excluido ? 2 : 3);
        if (k.excluido) {
            // The list is read again and its cursor stays where the row was.
            EXPECT_EQ(nomes(*l), (QStringList {QStringLiteral("ALFA"), QStringLiteral("CHARLIE")}));
            EXPECT_EQ(l->lista().inteiro(QStringLiteral("CODIGO")), 12);
        }
    }

    // A row another terminal moved to another company is not this company's to delete; one
    // already deleted is said so. Either way nothing else goes and the list stays.
    auto l = logica(Parte::Remetente);
    // Relies on the loop's last sender case, the one answered no, which left codes 10, 11 and 12
    // in place.
    ASSERT_TRUE(l->lista().localizar(QStringLiteral("CODIGO"), 12));
    sql("UPDATE CTE_REMETENTE SET FK_EMPRESA = 2 WHERE CODIGO = 12");
    dialogos.confirmacoes = {true};
    EXPECT_THROW(l->excluir(), Erro);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CTE_REMETENTE WHERE CODIGO = 12 AND FK_EMPRESA = 2"), 1);
    ASSERT_TRUE(l->lista().localizar(QStringLiteral("CODIGO"), 10));
    sql("DELETE FROM CTE_REMETENTE WHERE CODIGO = 10");
    dialogos.confirmacoes = {true};
    try {
        l->excluir();
        ADD_FAILURE() << "deleted";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().contains(u"não foi excluído")) << e.mensagem().toStdString();
    }
    // Nothing to delete while a row is being edited or the list is empty.
    ASSERT_TRUE(l->novo());
    EXPECT_FALSE(l->excluir());
    l->cancelar();
    sql("DELETE FROM CTE_REMETENTE");
    l->localiza();
    EXPECT_FALSE(l->excluir());
}

// Checks the printed lists as a reader sees them: imprimir() hands over a report request, the test
// renders it to PDF itself and searches the extracted text. Without pdftotext there is nothing to
// search, so the test is skipped, not failed.
TEST_F(Partes, ListasImpressasLidasPeloPdftotext)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) não está instalado";
    sql("INSERT INTO CTE_REMETENTE (CODIGO, PESSOA, CNPJ, IE, NOME, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP, FK_EMPRESA) "
        "VALUES (1, 'JURÍDICA', '11.222.333/0001-81', '0', 'BRAVO CEREAIS LTDA', 'RUA A', '10', 'CENTRO', 'PORTO UNIAO', 'SC', '89400000', 1)");
    sql("INSERT INTO CTE_REMETENTE (CODIGO, PESSOA, CNPJ, NOME, CIDADE, UF, FK_EMPRESA) "
        "VALUES (2, 'FÍSICA', '111.444.777-35', 'ANA DE SOUZA', 'SAO PAULO', 'SP', 1)");
    sql("INSERT INTO CTE_REMETENTE (CODIGO, NOME, FK_EMPRESA) VALUES (3, 'OUTRA EMPRESA SA', 2)");
    sql("INSERT INTO CTE_DESTINATARIO (CODIGO, PESSOA, CNPJ, NOME, CIDADE, UF, FK_EMPRESA) "
        "VALUES (1, 'JURÍDICA', '11.222.333/0001-81', 'DESTINO ARMAZENS', 'SAO PAULO', 'SP', 1)");
    sql("INSERT INTO TOMADOR (CODIGO, TIPO, CNPJ, RAZAO, FANTASIA, MUNICIPIO, UF, CEP, FKEMPRESA) "
        "VALUES (1, 'JURÍDICA', '11.222.333/0001-81', 'ALFA LOGISTICA LTDA', 'ALFA', 'SAO PAULO', 'SP', '01001000', 1)");
    sql("INSERT INTO TOMADOR (CODIGO, RAZAO, FANTASIA, FKEMPRESA) VALUES (2, 'BETA TRANSPORTES', 'BETA', 2)");
    struct Caso {
        Parte parte;
        const char* modelo;
        QStringList presentes; // in this order
        QStringList ausentes;
    };
    const Caso casos[] {
        {Parte::Remetente, "RelRemetente.fr3", {QStringLiteral("REMETENTES"), QStringLiteral("ANA DE SOUZA"), QStringLiteral("111.444.777-35"), QStringLiteral("BRAVO CEREAIS LTDA"), QStringLiteral("11.222.333/0001-81"), QStringLiteral("RUA A"), QStringLiteral("CENTRO"), QStringLiteral("PORTO UNIAO"), QStringLiteral("89400000"), QStringLiteral("2 remetente(s)")}, {QStringLiteral("OUTRA EMPRESA")}},
        {Parte::Destinatario, "RelDestinatario.fr3", {QStringLiteral("DESTINATÁRIOS"), QStringLiteral("DESTINO ARMAZENS"), QStringLiteral("1 destinatário(s)")}, {}},
        // Takers are listed from every company, as their list shows them.
        {Parte::Tomador, "RelTomador.fr3", {QStringLiteral("TOMADORES"), QStringLiteral("ALFA LOGISTICA LTDA"), QStringLiteral("ALFA"), QStringLiteral("01001000"), QStringLiteral("BETA TRANSPORTES"), QStringLiteral("2 tomador(es)")}, {}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.modelo);
        auto l = logica(k.parte);
        // ANA DE SOUZA has the higher code (2) yet is expected first, so the order checked below
        // depends on this click.
        l->cliqueTitulo(1); // by name
        RelatorioMenu rel;
        definirAbridorRelatorio([&rel](TDados&, Dialogos&, const RelatorioMenu& r, QWidget*) { rel = r; });
        const bool impresso = l->imprimir();
        // Put back before the assertion, because the lambda refers to the local rel and a failed
        // ASSERT leaves the function at once.
        definirAbridorRelatorio({});
        ASSERT_TRUE(impresso);
        EXPECT_EQ(rel.arquivo, QString::fromLatin1(k.modelo).chopped(4));
        // The layout that travels inside the program, not the plain table of the fields.
        const relatorio::Dados conjuntos = dadosDoRelatorio(dados, rel);
        EXPECT_EQ(relatorio::carregarModelo(rel.arquivo, conjuntos).origem, relatorio::ModeloCarregado::Origem::Programa);
        // Resolves a name asked for by the layout. Names are looked up in upper case; an unknown
        // one gives nullopt rather than empty text, so the two can be told apart.
        const auto variavel = [&rel](const QString& n) -> std::optional<QString> {
            return rel.variaveis.contains(n.toUpper()) ? std::optional(rel.variaveis.value(n.toUpper())) : std::nullopt;
        };
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
        relatorio::salvarPdf(relatorio::prepararRelatorio(rel.arquivo, conjuntos, variavel), pdf);
        // Optional: with QUOREL_CAPTURA set to a folder, a copy of each PDF outlives the temporary
        // directory, named after its layout.
        if (const QString captura = qEnvironmentVariable("QUOREL_CAPTURA"); !captura.isEmpty())
            QFile::copy(pdf, captura + QLatin1Char('/') + QString::fromLatin1(k.modelo).chopped(4) + QStringLiteral(".pdf"));
        const QString texto = textoDoPdf(pdf);
        EXPECT_TRUE(texto.contains(QStringLiteral("LOJA UM"))) << texto.toStdString(); // the company heading
        // Each text is searched from where the last one was found, which is how the order in
        // presentes is checked. A text that is missing leaves desde alone, so the ones after it
        // are still judged.
        qsizetype desde = 0;
        for (const QString& p : k.presentes) {
            const qsizetype i = texto.indexOf(p, desde);
            EXPECT_GE(i, 0) << p.toStdString() << "\n"
                            << texto.toStdString();
            if (i >= 0)
                desde = i;
        }
        for (const QString& a : k.ausentes)
            EXPECT_FALSE(texto.contains(a)) << a.toStdString();
    }
}

namespace {

// Fixture for the vehicle register. SetUp() loads the rights but leaves aoMostrar() to the tests,
// because they first insert the rows to be listed or set novoAoMostrar.
class Veiculos : public AmbientePessoas {
public:
    void SetUp() override
    {
        AmbientePessoas::SetUp();
        direitos("MnVeiculos", "S", "S");
        v.carregarDireitos();
    }
    QStringList placas()
    {
        QStringList r;
        for (v.veiculos().primeiro(); !v.veiculos().eof(); v.veiculos().proximo())
            r << v.veiculos().texto(QStringLiteral("PLACA"));
        return r;
    }
    VeiculosLogica v {dados, dialogos};
};

} // namespace

// The test inserts no types itself, so the rows must come with the database. Codes start at 0: 0
// to 6 makes seven vehicle types, 0 to 5 six bodies.
TEST_F(Veiculos, TiposDaMigracaoComOsCodigosPublicados)
{
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VEICULO_TIPO WHERE CODIGO BETWEEN 0 AND 6"), 7);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VEICULO_CARROCERIA WHERE CODIGO BETWEEN 0 AND 5"), 6);
    EXPECT_EQ(valor("SELECT DESCRICAO FROM VEICULO_TIPO WHERE CODIGO = 3").toString(), u"CAVALO MECÂNICO");
    EXPECT_EQ(valor("SELECT DESCRICAO FROM VEICULO_CARROCERIA WHERE CODIGO = 5").toString(), u"SIDER");
}

TEST_F(Veiculos, PlacaInteiraDescricaoPeloInicioEGravacao)
{
    sql("INSERT INTO VEICULOS_CAVALO (PLACA, DESCRICAO, ATIVO) VALUES ('XYZ9876', 'TRUCK AZUL', 'S')");
    sql("INSERT INTO VEICULOS_CAVALO (PLACA, DESCRICAO, ATIVO) VALUES ('ABC1234', 'CARRETA', 'S')");
    v.aoMostrar();
    EXPECT_EQ(placas(), (QStringList {QStringLiteral("ABC1234"), QStringLiteral("XYZ9876")}));
    // The plate is compared whole and regardless of case: abc1234 finds its row, the beginning ABC
    // alone finds none. By description, further down, the beginning is enough.
    v.setTexto(QStringLiteral("abc1234"));
    EXPECT_EQ(placas(), QStringList {QStringLiteral("ABC1234")});
    v.setTexto(QStringLiteral("ABC"));
    EXPECT_TRUE(placas().isEmpty());
    v.cliqueTitulo(1);
    EXPECT_EQ(v.legendaPesquisa(), u"F6 | Localizar <<Descrição>>");
    v.setTexto(QStringLiteral("TRU"));
    EXPECT_EQ(placas(), QStringList {QStringLiteral("XYZ9876")});
    v.setTexto(QStringLiteral("' OR 1=1 --"));
    EXPECT_TRUE(placas().isEmpty());

    v.setTexto(QString());
    ASSERT_TRUE(v.novo());
    EXPECT_EQ(v.veiculos().texto(QStringLiteral("ATIVO")), u"S");
    // Plate first, then description: each gravar() stops at the first field missing and leaves the
    // row open for the next attempt.
    EXPECT_FALSE(v.gravar());
    EXPECT_EQ(dialogos.registros.last().texto, u"Digite a Placa!");
    EXPECT_EQ(v.foco(), u"PLACA");
    // No trailer before the vehicle has a plate.
    EXPECT_FALSE(v.novoReboque());
    // Typed in lower case but stored as QWE5678, which the queries below rely on.
    v.veiculos().definir(QStringLiteral("PLACA"), QStringLiteral("qwe5678"));
    EXPECT_FALSE(v.gravar());
    EXPECT_EQ(dialogos.registros.last().texto, u"Digite o Descrição!");
    v.veiculos().definir(QStringLiteral("DESCRICAO"), QStringLiteral("BITREM"));
    v.veiculos().definir(QStringLiteral("ATIVO"), QStringLiteral("N"));
    EXPECT_TRUE(v.gravar());
    EXPECT_EQ(valor("SELECT ATIVO FROM VEICULOS_CAVALO WHERE PLACA = 'QWE5678'").toString().trimmed(), u"N");

    // A trailer is stored with the vehicle's plate and a generated key, and shows on editing.
    v.veiculos().localizar(QStringLiteral("PLACA"), QStringLiteral("QWE5678"));
    // Trailers hang on the vehicle being edited: they are stored under its plate, and
    // gravarReboque() writes each one at once, so the later cancelar() of the vehicle does not
    // take them back.
    ASSERT_TRUE(v.alterar());
    ASSERT_TRUE(v.novoReboque());
    v.reboques().definir(QStringLiteral("PLACA"), QStringLiteral("REB-0001"));
    v.gravarReboque();
    ASSERT_TRUE(v.novoReboque());
    v.reboques().definir(QStringLiteral("PLACA"), QStringLiteral("REB0002"));
    v.gravarReboque();
    v.cancelar();
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT CODIGO) FROM VEICULOS_REBOQUE WHERE PLACA_CAVALO = 'QWE5678'"), 2);
    // The dash typed in REB-0001 is dropped before storing.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VEICULOS_REBOQUE WHERE PLACA = 'REB0001'"), 1);
    v.veiculos().localizar(QStringLiteral("PLACA"), QStringLiteral("QWE5678"));
    ASSERT_TRUE(v.alterar());
    EXPECT_EQ(v.reboques().registros(), 2);
}

TEST_F(Veiculos, AbertoPeloEditorComecaNoVeiculoNovo)
{
    // Has to be set before aoMostrar(), which acts on it. The register then starts on an unsaved
    // new vehicle with its defaults in place, not on the list.
    v.novoAoMostrar = true;
    v.aoMostrar();
    EXPECT_TRUE(v.veiculos().editando());
    EXPECT_EQ(v.veiculos().texto(QStringLiteral("ATIVO")), u"S");
}
