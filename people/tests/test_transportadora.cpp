// Carriers and fabric types on a real database: the carrier save checks, drivers added only to
// a carrier that passed them, the list scoped to the company, rights; the fabric-type register.
#include "people/tests/ambiente_pessoas.h"
#include "people/tipotecido.h"
#include "people/transportadora.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::pessoas;
using namespace quorel::teste;

namespace {

// Fixture for the carriers: the list logic and the editor logic share one data object, so a row
// prepared by the list is the one the editor checks and saves.
class Transportadoras : public AmbientePessoas {
public:
    void SetUp() override
    {
        AmbientePessoas::SetUp();
        dados.aMenu = QStringLiteral("MNMotorista");
        direitos("MNMotorista", "S", "S");
        // The list logic is a member, built before SetUp runs, so its rights are loaded here,
        // after they are written. A test that changes them must load them again.
        lista.carregarDireitos(QStringLiteral("MNMotorista"));
    }
    Dataset& transp() { return dados.qry(QStringLiteral("qryTransp")); }
    void d(const char* c, const QVariant& v) { transp().definir(QString::fromLatin1(c), v); }
    // Prepares a new carrier that passes the save checks. CIDADE and UF are required but not set
    // here: the new row already brings them. An ASSERT failing here leaves only this helper.
    void novaValida()
    {
        lista.aoMostrar();
        ASSERT_TRUE(lista.prepararNovo());
        d("PESSOA", QStringLiteral("JURÍDICA"));
        d("CNPJ", QStringLiteral("11.222.333/0001-81"));
        d("NOME", QStringLiteral("TRANSPORTES RAPIDO LTDA"));
        d("ENDERECO", QStringLiteral("RODOVIA BR 101"));
        d("BAIRRO", QStringLiteral("DISTRITO"));
    }
    // Writes a row straight into the table, past the save checks, with only the columns that the
    // list tests need.
    void carrier(int codigo, const char* nome, int empresa, const char* ativo)
    {
        sql("INSERT INTO TRANSPORTADORA (CODIGO, NOME, EMPRESA, ATIVO) VALUES (?, ?, ?, ?)",
            {codigo, QString::fromLatin1(nome), empresa, QString::fromLatin1(ativo)});
    }
    // Collects the names in the order the dataset gives them, so tests can check filter and
    // sorting together. It leaves the dataset at its end.
    QStringList nomes()
    {
        QStringList r;
        for (transp().primeiro(); !transp().eof(); transp().proximo())
            r << transp().texto(QStringLiteral("NOME"));
        return r;
    }

    TransportadorasLogica lista {dados, dialogos};
    CadTranspLogica editor {dados, dialogos, falsos.servicos()};
};

} // namespace

// Runs the save once per case, each on a fresh valid carrier with a single thing changed, so a
// refusal can be put down to that change.
TEST_F(Transportadoras, ChecagensDaGravacao)
{
    struct Caso {
        const char* nome;
        std::function<void(Transportadoras&)> preparar;
        const char* mensagem; // nullptr: saved; "!": refused by the validator
    };
    // The first three cases mark what is accepted on purpose: no state registration, an all-zero
    // CPF for a natural person, and a CNPJ already in use. The invalid CNPJ differs from the valid
    // one only in its last digit, 2 instead of 1.
    const QList<Caso> casos = {
        {"jurídica sem IE grava sem validar", [](Transportadoras& t) { t.d("IE", QString()); }, nullptr},
        {"física com CPF de zeros grava sem validar",
         [](Transportadoras& t) {
        t.d("PESSOA", QStringLiteral("FÍSICA"));
        t.d("CNPJ", QStringLiteral("000.000.000-00"));
         },
         nullptr},
        {"mesmo CNPJ de outra transportadora grava", [](Transportadoras& t) { t.carrier(900, "OUTRA", 1, "S");
              // Code 900 marks the other carrier, so that the count of saved rows below can leave
              // it out.
              t.sql("UPDATE TRANSPORTADORA SET CNPJ = '11.222.333/0001-81' WHERE CODIGO = 900"); }, nullptr},
        {"sem tipo", [](Transportadoras& t) { t.d("PESSOA", QString()); }, "Digite o Tipo de Pessoa!"},
        {"sem documento", [](Transportadoras& t) { t.d("CNPJ", QString()); }, "Digite CNPJ!"},
        {"sem nome", [](Transportadoras& t) { t.d("NOME", QString()); }, "Digite NOME!"},
        {"CNPJ inválido", [](Transportadoras& t) { t.d("CNPJ", QStringLiteral("11.222.333/0001-82")); }, "!"},
        {"IE inválida", [](Transportadoras& t) { t.d("IE", QStringLiteral("12")); }, "!"},
        {"sem endereço", [](Transportadoras& t) { t.d("ENDERECO", QString()); }, "Digite ENDEREÇO!"},
        {"sem bairro", [](Transportadoras& t) { t.d("BAIRRO", QString()); }, "Digite BAIRRO!"},
        {"sem cidade", [](Transportadoras& t) { t.d("CIDADE", QString()); }, "Digite MUNICIPIO!"},
        {"sem UF", [](Transportadoras& t) { t.d("UF", QString()); }, "Digite UF!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        sql("DELETE FROM TRANSPORTADORA");
        // The dataset is closed so that no row of the previous case stays loaded; novaValida opens
        // the list again.
        transp().fechar();
        dialogos.registros.clear();
        novaValida();
        c.preparar(*this);
        bool fechou = false;
        QString erro;
        // A save can be refused in two ways: gravar returns false after a message, or the
        // validator throws. Catching the exception lets the remaining cases run.
        try {
            fechou = editor.gravar();
        } catch (const Erro& e) {
            erro = e.mensagem();
        }
        const qint64 gravadas = contar("SELECT COUNT(*) FROM TRANSPORTADORA WHERE CODIGO <> 900");
        // The null case comes first because the next branch reads the text behind the pointer.
        if (!c.mensagem) {
            EXPECT_TRUE(fechou) << erro.toStdString();
            EXPECT_EQ(gravadas, 1);
        } else if (QLatin1String(c.mensagem) == QLatin1String("!")) {
            // For validator errors only the presence of a text is checked, as its wording belongs
            // to the validator.
            EXPECT_FALSE(erro.isEmpty());
            EXPECT_EQ(gravadas, 0);
        } else {
            EXPECT_FALSE(fechou);
            EXPECT_EQ(gravadas, 0);
            ASSERT_FALSE(dialogos.mensagens().isEmpty());
            // The table is UTF-8 text: read as Latin-1, the "Ç" of ENDEREÇO would turn into two
            // characters and never match.
            EXPECT_EQ(dialogos.mensagens().last(), QString::fromUtf8(c.mensagem));
        }
        // A refused save leaves the row in edit mode; it is ended here before the next case
        // empties the table.
        editor.fechar();
    }
}

// The city code decides the city name: a name typed by hand is replaced on saving by the one
// belonging to the code.
TEST_F(Transportadoras, CidadeSegueOCodigoEscolhido)
{
    novaValida();
    d("COD_CIDADE", 4202404);
    d("CIDADE", QStringLiteral("DIGITADA ERRADA"));
    ASSERT_TRUE(editor.gravar());
    EXPECT_EQ(valor("SELECT CIDADE FROM TRANSPORTADORA").toString(), QStringLiteral("BLUMENAU"));
    // The test sets no company; the save fills in the current one.
    EXPECT_EQ(valor("SELECT EMPRESA FROM TRANSPORTADORA").toInt(), 1);
}

// A driver is added only to a carrier that passed the save checks; the driver is committed at once.
TEST_F(Transportadoras, MotoristaSoEmTransportadoraQuePassouNasChecagens)
{
    novaValida();
    d("BAIRRO", QString());
    // Asking for a new driver runs the carrier's save checks first, so the missing district stops
    // it with the usual message and nothing is written.
    EXPECT_FALSE(editor.novoMotorista());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Digite BAIRRO!"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM TRANSPORTADORA"), 0);
    EXPECT_FALSE(editor.motoristas().editando());

    d("BAIRRO", QStringLiteral("CENTRO"));
    ASSERT_TRUE(editor.novoMotorista());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM TRANSPORTADORA"), 1);
    // The carrier is now stored, yet its row is in edit mode again, so the user can go on with the
    // form.
    EXPECT_TRUE(transp().editando());
    editor.motoristas().definir(QStringLiteral("NOME"), QStringLiteral("JOSE MOTORISTA"));
    editor.motoristas().definir(QStringLiteral("CPF"), QStringLiteral("529.982.247-25"));
    editor.gravarMotorista();
    // A second connection sees only committed data, so finding the driver through it proves that
    // the driver was committed and not merely posted.
    auto outra = banco.outraConexao();
    const QVariant codigo = valor("SELECT CODIGO FROM TRANSPORTADORA");
    // Typed with punctuation, the driver's CPF is stored as bare digits.
    EXPECT_EQ(outra->valor(QStringLiteral("SELECT CPF FROM TRANSPORTADORA_MOTORISTA WHERE FK_TRANSPORTADORA = ?"), {codigo})
                  .toString(),
              QStringLiteral("52998224725"));

    // Cancelling the carrier afterwards keeps the driver (it was committed on its own).
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(editor.sair());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Tem Certeza de que deseja sair do cadastro de transportadoras?"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM TRANSPORTADORA_MOTORISTA"), 1);
    // The deletion is committed at once too: the other connection must count zero.
    editor.excluirMotorista();
    EXPECT_EQ(outra->valor(QStringLiteral("SELECT COUNT(*) FROM TRANSPORTADORA_MOTORISTA")).toInt(), 0);
}

TEST_F(Transportadoras, ListaSoDaEmpresaAtualComSituacao)
{
    carrier(1, "ALFA", 1, "S");
    carrier(2, "BETA", 1, "N");
    // Active, but of company 2: it may not appear under any of the situations tried below.
    carrier(3, "GAMA DE OUTRA EMPRESA", 2, "S");
    lista.aoMostrar();
    EXPECT_EQ(nomes(), (QStringList {"ALFA", "BETA"}));
    // Situation 1 keeps the active carriers, 2 the inactive ones, and 0 shows both.
    lista.setSituacao(1);
    EXPECT_EQ(nomes(), QStringList {"ALFA"});
    lista.setSituacao(2);
    EXPECT_EQ(nomes(), QStringList {"BETA"});
    lista.setSituacao(0);
    lista.cliqueTitulo(1);
    lista.cliqueTitulo(1); // always ascending here
    EXPECT_EQ(lista.pesquisa().ordem(), QStringLiteral(" ASC"));
    // Typed in lower case, it still finds BETA, and the report line below shows it as BE.
    lista.setTexto(QStringLiteral("be"));
    EXPECT_EQ(nomes(), QStringList {"BETA"});
    // The report text repeats the state of the screen: situation, search text and sort column.
    EXPECT_EQ(lista.parametroRelatorio(), QStringLiteral(" | SITUAÇÃO:Todos | FILTRO:BE | ORDENADO: Nome/Razão"));
}

TEST_F(Transportadoras, SemDireitoDeEditarNaoAbreOEditor)
{
    carrier(1, "ALFA", 1, "S");
    // The insert right stays and only the edit right goes, so the refusal can come only from the
    // second flag.
    direitos("MNMotorista", "S", "N");
    lista.carregarDireitos(QStringLiteral("MNMotorista"));
    lista.aoMostrar();
    EXPECT_FALSE(lista.podeAlterar());
    // The refusal must come before the dataset enters edit mode; otherwise a row would stay open
    // with no editor to close it.
    EXPECT_FALSE(lista.prepararAlteracao());
    EXPECT_FALSE(transp().editando());
}

TEST_F(Transportadoras, ConsultasPreenchemATransportadora)
{
    novaValida();
    // The valid carrier is a company with a CNPJ, which the lookup needs. The mixed-case answer
    // must arrive in upper case, and the city with its code.
    falsos.cnpj.razao = QStringLiteral("Rápido Transportes");
    falsos.cnpj.municipio = QStringLiteral("Blumenau");
    falsos.cnpj.uf = QStringLiteral("SC");
    falsos.cnpj.cep = QStringLiteral("89010-000");
    editor.consultarCNPJ();
    EXPECT_EQ(transp().texto(QStringLiteral("NOME")), QStringLiteral("RÁPIDO TRANSPORTES"));
    EXPECT_EQ(transp().texto(QStringLiteral("CIDADE")), QStringLiteral("BLUMENAU"));
    EXPECT_EQ(transp().valor(QStringLiteral("COD_CIDADE")).toInt(), 4202404);
    EXPECT_TRUE(falsos.chamadasIE.isEmpty()); // carriers are not consulted at the tax authority
    // The same lookup for a natural person is refused with a message.
    d("PESSOA", QStringLiteral("FÍSICA"));
    editor.consultarCNPJ();
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Não é possivel buscar informações de pessoas físicas!"));
    // The test never fills APELIDO; leaving the field must copy the name into it.
    editor.saiuDoApelido();
    EXPECT_EQ(transp().texto(QStringLiteral("APELIDO")), QStringLiteral("RÁPIDO TRANSPORTES"));
}

// --- fabric types --------------------------------------------------------------------------------

namespace {
// Fixture for the fabric types. It sets no rights, and the tests work on the logic alone, without
// the window.
class TiposTecido : public AmbientePessoas {
public:
    QStringList descricoes()
    {
        QStringList r;
        Dataset& t = logica.tecidos();
        for (t.primeiro(); !t.eof(); t.proximo())
            r << t.texto(QStringLiteral("DESCRICAO"));
        return r;
    }
    TipoTecidoLogica logica {dados, dialogos};
};
} // namespace

TEST_F(TiposTecido, CadastroPesquisaEOrdem)
{
    // The codes 1 to 4 are given out of alphabetical order, so sorting by code and by description
    // give different lists. They also make 5 the next free code, which is used further down.
    for (const auto& [c, desc] : {std::pair {1, "ALGODAO"}, {2, "LINHO"}, {3, "ALPACA"}, {4, "MALHA"}})
        sql("INSERT INTO TIPO_TECIDO (CODIGO, DESCRICAO) VALUES (?, ?)", {c, QString::fromLatin1(desc)});
    logica.aoMostrar();
    EXPECT_EQ(descricoes(), (QStringList {"ALGODAO", "LINHO", "ALPACA", "MALHA"}));
    // The direction starts as "asc": the first click on the code keeps it, the second turns it.
    logica.cliqueTitulo(0);
    EXPECT_EQ(logica.vOrdem(), QStringLiteral(" ASC"));
    logica.cliqueTitulo(0);
    // Descending by code, the list starts with code 4, MALHA.
    EXPECT_EQ(descricoes().first(), QStringLiteral("MALHA"));
    logica.cliqueTitulo(1);
    logica.setTexto(QStringLiteral("al"));
    // The search matches the start of the description: MALHA contains "AL", but not at its
    // beginning.
    EXPECT_EQ(descricoes(), (QStringList {"ALGODAO", "ALPACA"})); // never "MALHA"
    EXPECT_EQ(logica.legendaPesquisa(), QStringLiteral("F6 | Localizar <<Descrição>>"));

    logica.novo();
    // Blanks alone count as an empty description.
    logica.tecidos().definir(QStringLiteral("DESCRICAO"), QStringLiteral("   "));
    EXPECT_FALSE(logica.gravar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Digite o Descrição!"));
    // The refused row stays in edit mode, so the same record can be corrected and saved below.
    EXPECT_TRUE(logica.editando());
    // Another terminal takes the next code meanwhile: the post takes a fresh one.
    sql("INSERT INTO TIPO_TECIDO (CODIGO, DESCRICAO) VALUES (5, 'SEDA')");
    logica.tecidos().definir(QStringLiteral("DESCRICAO"), QStringLiteral("viscose"));
    EXPECT_TRUE(logica.gravar());
    EXPECT_FALSE(logica.editando());
    // VISCOSE is found although code 5 was taken by SEDA in the meantime, and in upper case
    // although typed in lower.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TIPO_TECIDO WHERE DESCRICAO = 'VISCOSE'").toInt(), 1);

    // Esc on the edit page asks first.
    ASSERT_TRUE(logica.alterar());
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(logica.sair());
    // Answering "no" keeps the edit open; the "yes" below ends it.
    EXPECT_TRUE(logica.editando());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Tem Certeza de que deseja sair do cadastro de Tipo de Tecido?"));
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(logica.sair());
    EXPECT_FALSE(logica.editando());
}
