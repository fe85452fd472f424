// The person editor's rules on a real database: the save checks in their order, the contacts,
// the photo, the document mask and the two lookups.
#include "people/cadpessoa.h"
#include "people/tests/ambiente_pessoas.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::pessoas;
using namespace quorel::teste;

namespace {

// Test and logic share one row: logica gets the fixture's own dados and dialogos, so what d()
// writes into qryPessoas is what gravar() checks and posts, and each message or question lands in
// dialogos, where the test reads it back. No copy of the person is kept on the test side.
class CadPessoa : public AmbientePessoas {
public:
    // This member is built before SetUp runs, so it can rely on nothing the fixture inserts later.
    // The lambdas from servicos() capture the address of falsos; that is a base class member,
    // built before logica and destroyed after it. They read its fields at call time, so a test may
    // set the lookup answers long after this line.
    CadPessoaLogica logica {dados, dialogos, falsos.servicos()};
    void d(const char* campo, const QVariant& v) { pessoas().definir(QString::fromLatin1(campo), v); }
    QString t(const char* campo) { return pessoas().texto(QString::fromLatin1(campo)); }
};

// One case of the save: what is changed in a valid new person, the answers to the questions,
// and what must come of it.
struct CasoGravacao {
    // Passed to SCOPED_TRACE, so a failed expectation inside the loop tells which case it belongs
    // to.
    const char* nome;
    // Runs after the valid person has been filled in and takes the whole fixture, so it can spoil
    // a field, store a rival person or change the company's settings. An empty function means
    // nothing is changed.
    std::function<void(CadPessoa&)> preparar;
    // Scripted answers to the yes/no questions: false declines and true goes on. Cases that expect
    // no question leave it empty.
    QList<bool> respostas;
    // The three ends match the ways gravar() can finish: it returns true, it returns false after a
    // message or a declined question, or it throws Erro.
    enum Fim {
        Gravou,
        Parou,
        Recusou
    } fim;
    // The empty string in a Recusou case accepts whatever error text comes, since every string
    // starts with it; the runner still requires that text not to be empty.
    const char* mensagem; // the last message or question, or the error's text (prefix)
    const char* foco; // after a stop; nullptr: not checked
};

} // namespace

// A table of cases run through one loop in a single test, so SetUp happens once and the loop
// itself must undo what the previous case left in the database, the query and the dialogs.
TEST_F(CadPessoa, ChecagensDaGravacaoNaOrdemEComSuasMensagens)
{
    using F = CasoGravacao;
    // A failing case spoils one thing in an otherwise valid person, so the message seen belongs to
    // the check under test. The CPF case, for instance, changes just the last check digit:
    // 529.982.247 yields 2 and then 5, so -25 is valid and -26 is not.
    const QList<CasoGravacao> casos = {
        {"pessoa válida", {}, {}, F::Gravou, nullptr, nullptr},
        {"tipo vazio", [](CadPessoa& c) { c.d("TIPO", QString()); }, {}, F::Parou, "Digite o Tipo de Pessoa!", "TIPO"},
        {"documento em branco", [](CadPessoa& c) { c.d("CNPJ", QStringLiteral("  ")); }, {}, F::Parou, "Digite o CNPJ!", "CNPJ"},
        {"CPF inválido", [](CadPessoa& c) { c.d("CNPJ", QStringLiteral("529.982.247-26")); }, {}, F::Recusou, "", nullptr},
        {"CPF vazio de zeros passa sem validar",
         [](CadPessoa& c) {
        // The stored person has the same all-zero document in the same company, so this case
        // covers two rules at once: zeros count as "no document" for the digit check, and they do
        // not make two people duplicates of each other.
        c.pessoa(5000, "OUTRO SEM DOCUMENTO", "000.000.000-00");
        c.d("CNPJ", QStringLiteral("000.000.000-00"));
         },
         {},
         F::Gravou,
         nullptr,
         nullptr},
        {"CNPJ inválido",
         [](CadPessoa& c) {
        // The type decides how the document is judged, so it has to change together with the
        // number; the valid person starts as FÍSICA with a CPF.
        c.d("TIPO", QStringLiteral("JURÍDICA"));
        // Wrong in the last digit alone: the weighted sums for 11.222.333/0001 give 8 and then 1,
        // so the valid ending is -81.
        c.d("CNPJ", QStringLiteral("11.222.333/0001-80"));
         },
         {},
         F::Recusou,
         "",
         nullptr},
                              {"IE inválida de SP", [](CadPessoa& c) {
                                   c.d("TIPO", QStringLiteral("JURÍDICA"));
                                   // A valid CNPJ, so that the refusal can come from the state
                                   // registration and not from the document.
                                   c.d("CNPJ", QStringLiteral("11.222.333/0001-81"));
                                   // A São Paulo registration has twelve digits, so three cannot
                                   // pass. The state is set neither here nor in novaPessoaValida:
                                   // it comes with the new row, which is also why the "sem UF"
                                   // case has to blank it.
                                   c.d("IE", QStringLiteral("123"));
                               },
                               {},
                               F::Recusou,
                               "",
                               nullptr},
                              {"IE \"0\" de pessoa jurídica passa", [](CadPessoa& c) {
                                   c.d("TIPO", QStringLiteral("JURÍDICA"));
                                   c.d("CNPJ", QStringLiteral("11.222.333/0001-81"));
                                   // A single zero is accepted for a company although it would
                                   // fail the São Paulo digit rule, so the registration check must
                                   // let this value through.
                                   c.d("IE", QStringLiteral("0"));
                               },
                               {},
                               F::Gravou,
                               nullptr,
                               nullptr},
                              {"IE vazia de pessoa jurídica passa", [](CadPessoa& c) {
                                   c.d("TIPO", QStringLiteral("JURÍDICA"));
                                   c.d("CNPJ", QStringLiteral("11.222.333/0001-81"));
                                   // An empty registration is no error either: the check concerns
                                   // what was typed and does not make the field mandatory.
                                   c.d("IE", QString());
                               },
                               {},
                               F::Gravou,
                               nullptr,
                               nullptr},
                              {"sem nome", [](CadPessoa& c) { c.d("RAZAO", QStringLiteral(" ")); }, {}, F::Parou, "Digite o NOME!", "RAZAO"}, {"sem endereço", [](CadPessoa& c) { c.d("ENDERECO", QString()); }, {}, F::Parou, "Digite o ENDEREÇO!", "ENDERECO"}, {"sem número", [](CadPessoa& c) { c.d("NUMERO", QString()); }, {}, F::Parou, "Digite o NÚMERO!", "NUMERO"}, {"sem bairro", [](CadPessoa& c) { c.d("BAIRRO", QString()); }, {}, F::Parou, "Digite o BAIRRO!", "BAIRRO"}, {"sem município", [](CadPessoa& c) { c.d("MUNICIPIO", QString()); }, {}, F::Parou, "Digite o MUNICIPIO!", "CODMUN"}, {"sem CEP", [](CadPessoa& c) { c.d("CEP", QString()); }, {}, F::Parou, "Digite o CEP!", "CEP"}, {"sem UF", [](CadPessoa& c) { c.d("UF", QString()); }, {}, F::Parou, "Digite o UF!", nullptr}, {"sem tipo de contribuinte", [](CadPessoa& c) { c.d("ISENTO", QString()); }, {}, F::Parou, "Informe o Tipo de Contribuinte!", nullptr}, {"sem regime", [](CadPessoa& c) { c.d("REGIME_TRIBUTARIO", QString()); }, {}, F::Parou, "Informe o Regime Tributário da Pessoa!", "REGIME_TRIBUTARIO"}, {"mesmo nome, Não", [](CadPessoa& c) { c.pessoa(5000, "MARIA DA SILVA", "111.444.777-35", 2); }, {false}, F::Parou, "Já existe pessoa cadastrada com este NOME!\r\nDeseja Continuar?", nullptr}, {"mesmo nome, Sim", [](CadPessoa& c) { c.pessoa(5000, "MARIA DA SILVA", "111.444.777-35", 2); }, {true}, F::Gravou, nullptr, nullptr}, {"mesmo CPF em outra empresa, Não", [](CadPessoa& c) { c.pessoa(5000, "JOSE", "529.982.247-25", 2); }, {false}, F::Parou, "Já existe pessoa cadastrada com este CPF/CNPJ!\r\nDeseja Continuar?", nullptr}, {"mesmo CPF, Sim", [](CadPessoa& c) { c.pessoa(5000, "JOSE", "529.982.247-25", 2); }, {true}, F::Gravou, nullptr, nullptr}, {"mesmo CPF com BLOQUEAR_CPF", [](CadPessoa& c) {
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                  // The same rival as in the two "mesmo CPF" cases
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                  // above, registered in company 2. The setting
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                  // changed on the next line is the sole difference,
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                  // and it turns the question into a refusal that no
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                  // answer can override.
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                  c.pessoa(5000, "JOSE", "529.982.247-25", 2);
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                  // The flag is set on company 1, the one the user is
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                  // logged into, not on company 2 where the rival is
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                  // registered. It outlives this case in the table,
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                  // hence the reset at the top of the loop.
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                  c.sql("UPDATE EMPRESA SET BLOQUEAR_CPF = 'S' WHERE CODIGO = 1");
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                              },
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                              {},
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                              F::Recusou,
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                              "Já existe pessoa cadastrada com este CPF/CNPJ!\r\nMARIA DA SILVA",
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                              nullptr},
                              };
    for (const CasoGravacao& c : casos) {
        SCOPED_TRACE(c.nome);
        // Without this, the MARIA DA SILVA saved by an earlier case would share both name and CPF
        // with the next one and bring up the duplicate questions in cases that expect none.
        sql("DELETE FROM PESSOA");
        // Has no WHERE on purpose of the reset: whichever company a case switched to blocking goes
        // back to asking.
        sql("UPDATE EMPRESA SET BLOQUEAR_CPF = 'N'");
        // novaPessoaValida opens the query just when it is not active, so closing it here makes
        // each case read the emptied table afresh instead of keeping rows from the previous one.
        pessoas().fechar();
        // The expectations look at the last record, which must therefore come from this case and
        // not from an earlier one.
        dialogos.registros.clear();
        // Assigned, not appended, so an answer left unused by one case cannot answer a question in
        // the next.
        dialogos.confirmacoes = c.respostas;
        // The valid row must exist before preparar runs, because most cases overwrite one of its
        // fields; in the reverse order the valid value would cover the spoiled one.
        novaPessoaValida();
        if (c.preparar)
            c.preparar(*this);
        // Stays false when gravar() throws, so a refusal is told apart by erro alone.
        bool fechou = false;
        QString erro;
        try {
            fechou = logica.gravar();
        } catch (const Erro& e) {
            erro = e.mensagem();
        }
        // Code 5000 is the rival stored by preparar and is left out because it may bear the same
        // name. In "mesmo nome, Sim" the table ends with two MARIA DA SILVA rows and this count is
        // 1.
        const qint64 gravadas = contar("SELECT COUNT(*) FROM PESSOA WHERE RAZAO = 'MARIA DA SILVA' AND CODIGO <> 5000");
        switch (c.fim) {
        case CasoGravacao::Gravou:
            EXPECT_TRUE(fechou);
            EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
            EXPECT_EQ(gravadas, 1);
            EXPECT_FALSE(pessoas().editando());
            break;
        case CasoGravacao::Parou:
            EXPECT_FALSE(fechou);
            EXPECT_EQ(gravadas, 0);
            // A stop must keep the row in edit mode, so the user can correct the field without
            // typing the person again.
            EXPECT_TRUE(pessoas().editando());
            // last() on an empty list is undefined, so this has to be an ASSERT. It returns from
            // the whole test function, which means the remaining cases are not run after it fails.
            ASSERT_FALSE(dialogos.registros.isEmpty());
            // Compares the whole text, line break included, while a refusal below is compared by
            // its beginning.
            EXPECT_EQ(dialogos.registros.last().texto, QString::fromUtf8(c.mensagem));
            // Cases with nullptr make no claim about the focus, so a stop that moves it somewhere
            // else goes unnoticed there.
            if (c.foco) {
                EXPECT_EQ(logica.foco(), QString::fromLatin1(c.foco));
            }
            break;
        case CasoGravacao::Recusou:
            EXPECT_FALSE(erro.isEmpty());
            EXPECT_TRUE(erro.startsWith(QString::fromUtf8(c.mensagem)));
            EXPECT_EQ(gravadas, 0);
            EXPECT_TRUE(pessoas().editando());
            break;
        }
        // After a stop or a refusal the row is still pending; it is dropped here so that the next
        // case does not start by closing a query with an unsaved person in it.
        if (pessoas().editando())
            pessoas().cancelar();
    }
}

// For a natural person the save replaces two fields whatever was typed: the tax regime SIMPLES
// becomes NORMAL and ISENTO 0 becomes 2. The values are read back from the table, so the
// replacement has to happen before the row is posted.
TEST_F(CadPessoa, PessoaFisicaGravaSempreNormalENaoContribuinte)
{
    novaPessoaValida();
    d("REGIME_TRIBUTARIO", QStringLiteral("SIMPLES"));
    d("ISENTO", QStringLiteral("0"));
    ASSERT_TRUE(logica.gravar());
    EXPECT_EQ(valor("SELECT REGIME_TRIBUTARIO FROM PESSOA WHERE RAZAO = 'MARIA DA SILVA'").toString(), QStringLiteral("NORMAL"));
    // Trimmed so that blank padding in the stored value does not matter to the comparison.
    EXPECT_EQ(valor("SELECT ISENTO FROM PESSOA WHERE RAZAO = 'MARIA DA SILVA'").toString().trimmed(), QStringLiteral("2"));
    // A saved person has its reference and the defaults of the shared query.
    EXPECT_EQ(valor("SELECT REFERENCIA FROM PESSOA WHERE RAZAO = 'MARIA DA SILVA'"),
              valor("SELECT CODIGO FROM PESSOA WHERE RAZAO = 'MARIA DA SILVA'"));
    // The test never sets a city. 3550308 is the ID_CIDADE the fixture gives company 1, so a new
    // person starts out in the city of the current company.
    EXPECT_EQ(valor("SELECT CODMUN FROM PESSOA WHERE RAZAO = 'MARIA DA SILVA'").toInt(), 3550308);
}

// With no row being edited there is nothing to check or store, so gravar() reports success and the
// dialog may close. Callers must not read true as proof that something was written.
TEST_F(CadPessoa, SemLinhaEmEdicaoGravarSoFecha)
{
    EXPECT_TRUE(logica.gravar());
    EXPECT_TRUE(dialogos.registros.isEmpty());
}

// sair() returns whether the dialog may close. A declined question leaves the row pending and
// untouched; an accepted one cancels it, and the table stays empty because the row was never
// posted.
TEST_F(CadPessoa, EscPerguntaECancelaALinha)
{
    novaPessoaValida();
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(logica.sair());
    EXPECT_TRUE(pessoas().editando());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Tem Certeza de que deseja sair da tela?"));
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(logica.sair());
    EXPECT_FALSE(pessoas().editando());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PESSOA"), 0);
}

// The mask, the date label and the employee option follow TIPO as it stands in the row at the
// moment of the call, so changing the field is enough and nothing has to be notified. The employee
// option is open to natural persons and closed to companies.
TEST_F(CadPessoa, MascaraDoDocumentoERotulosPeloTipo)
{
    novaPessoaValida();
    EXPECT_EQ(logica.mascaraDocumento(), QStringLiteral("###.###.###-##;1;"));
    EXPECT_TRUE(logica.funcionarioHabilitado());
    EXPECT_EQ(logica.rotuloData(), QStringLiteral("DT.Nascimento"));
    d("TIPO", QStringLiteral("JURÍDICA"));
    EXPECT_EQ(logica.mascaraDocumento(), QStringLiteral("##.###.###/####-##;1;"));
    EXPECT_FALSE(logica.funcionarioHabilitado());
    EXPECT_EQ(logica.rotuloData(), QStringLiteral("DT.Abertura"));
    // Leaving the name with a blank trade name copies the name.
    d("FANTASIA", QStringLiteral("  "));
    // Two spaces count as a blank trade name. The copy happens on leaving the name field, so it is
    // a separate call and not part of the save.
    logica.saiuDoNome();
    EXPECT_EQ(t("FANTASIA"), QStringLiteral("MARIA DA SILVA"));
}

// Adding a contact stores the person first; it must pass the same checks as the save button.
TEST_F(CadPessoa, ContatoDePessoaNovaSoDepoisDasChecagens)
{
    // The contact needs the code of its person in FK_PESSOA, and a person not yet posted has no
    // row to point to. That is why novoContato() saves first and why a failed check must leave
    // neither a person nor a contact in edit mode.
    novaPessoaValida();
    d("BAIRRO", QString());
    EXPECT_FALSE(logica.novoContato());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Digite o BAIRRO!"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PESSOA"), 0);
    EXPECT_FALSE(logica.contatos().editando());

    d("BAIRRO", QStringLiteral("CENTRO"));
    ASSERT_TRUE(logica.novoContato());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PESSOA"), 1);
    EXPECT_TRUE(pessoas().editando()); // still open in the dialog
    // Read without a WHERE, which works because the table holds exactly one person at this point.
    const QVariant codigo = valor("SELECT CODIGO FROM PESSOA");
    Dataset& c = logica.contatos();
    EXPECT_EQ(c.valor(QStringLiteral("FK_PESSOA")), codigo);
    // User and company are filled in by novoContato() from the session values the fixture set,
    // both 1; the test does not write them.
    EXPECT_EQ(c.valor(QStringLiteral("FK_USUARIO")).toInt(), 1);
    EXPECT_EQ(c.valor(QStringLiteral("FK_EMPRESA")).toInt(), 1);
    EXPECT_EQ(logica.foco(), QStringLiteral("DATA_RETORNO"));
    c.definir(QStringLiteral("TITULO"), QStringLiteral("Cobrança"));
    c.definir(QStringLiteral("DATA_RETORNO"), QDate(2027, 1, 15));
    logica.gravarContato();
    // The contact is committed: another terminal sees it.
    auto outra = banco.outraConexao();
    EXPECT_EQ(outra->valor(QStringLiteral("SELECT TITULO FROM PESSOA_CONTATO WHERE FK_PESSOA = ?"), {codigo}).toString(),
              QStringLiteral("Cobrança"));

    // A second contact, recorded later, is listed first.
    ASSERT_TRUE(logica.novoContato());
    // Moved a minute ahead because two contacts made within the same instant could carry equal
    // times, and then the order of the list would prove nothing.
    logica.contatos().definir(QStringLiteral("DATA_HORA"), QDateTime::currentDateTime().addSecs(60));
    logica.contatos().definir(QStringLiteral("TITULO"), QStringLiteral("Retorno"));
    logica.gravarContato();
    logica.aoMostrar();
    // Both contacts must be listed after aoMostrar(), the newer one first, each with the name of
    // its person, which the test never wrote into the contact.
    ASSERT_EQ(logica.contatos().registros(), 2);
    logica.contatos().primeiro();
    EXPECT_EQ(logica.contatos().texto(QStringLiteral("TITULO")), QStringLiteral("Retorno"));
    EXPECT_EQ(logica.contatos().texto(QStringLiteral("PESSOA")), QStringLiteral("MARIA DA SILVA"));
    EXPECT_NE(logica.contatos().valor(QStringLiteral("CODIGO")), QVariant());

    // Saving the person later still runs the checks and saves the edits.
    d("NUMERO", QStringLiteral("99"));
    ASSERT_TRUE(logica.gravar());
    EXPECT_EQ(valor("SELECT NUMERO FROM PESSOA").toString(), QStringLiteral("99"));
}

TEST_F(CadPessoa, FotoJpegGuardadaComoBitmapEArquivoRuimRecusado)
{
    QTemporaryDir pasta;
    // Width and height differ so that a picture stored with its sides swapped would not pass the
    // size check further down.
    QImage imagem(16, 8, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    const QString jpeg = pasta.filePath(QStringLiteral("foto.jpg"));
    ASSERT_TRUE(imagem.save(jpeg, "JPG"));
    const QString png = pasta.filePath(QStringLiteral("foto.png"));
    // A sound image in another format, so its refusal below is about the format and not about an
    // unreadable file.
    ASSERT_TRUE(imagem.save(png, "PNG"));

    novaPessoaValida();
    logica.definirFoto(jpeg);
    const QByteArray foto = pessoas().valor(QStringLiteral("FOTO")).toByteArray();
    // BM is the signature that opens a bitmap file. The JPEG is converted when the photo is set,
    // so the row already holds the bitmap before anything is saved.
    EXPECT_TRUE(foto.startsWith("BM"));
    QImage lida;
    ASSERT_TRUE(lida.loadFromData(foto, "BMP"));
    EXPECT_EQ(lida.size(), QSize(16, 8));

    // A picture that is not a JPEG leaves the photo as it was.
    EXPECT_THROW(logica.definirFoto(png), Erro);
    // The error has to come before the field is touched; the bytes are compared in full to show
    // that the earlier photo survived.
    EXPECT_EQ(pessoas().valor(QStringLiteral("FOTO")).toByteArray(), foto);

    ASSERT_TRUE(logica.gravar());
    EXPECT_EQ(valor("SELECT FOTO FROM PESSOA").toByteArray(), foto);
    // The save above ended edit mode. Without reopening the row, gravar() would find nothing in
    // edit and return true without storing the cleared photo.
    pessoas().editar();
    logica.limparFoto();
    ASSERT_TRUE(logica.gravar());
    // Clearing the photo must leave NULL in the column.
    EXPECT_TRUE(valor("SELECT FOTO FROM PESSOA").isNull());
}

TEST_F(CadPessoa, ConsultaCNPJPreencheEnderecoECadastroEstadual)
{
    novaPessoaValida();
    // A natural person is not looked up at all.
    logica.consultarCNPJ();
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Não é possivel buscar informações de pessoas físicas!"));
    // The fake records each call, so an empty list proves that the refusal came before the lookup
    // and not after it.
    EXPECT_TRUE(falsos.chamadasCNPJ.isEmpty());
    EXPECT_EQ(t("RAZAO"), QStringLiteral("MARIA DA SILVA"));

    d("TIPO", QStringLiteral("JURÍDICA"));
    d("CNPJ", QStringLiteral("11.222.333/0001-80"));
    // The check digits are verified first: an invalid number throws and never reaches the lookup
    // service, which the next line confirms.
    EXPECT_THROW(logica.consultarCNPJ(), Erro);
    EXPECT_TRUE(falsos.chamadasCNPJ.isEmpty());

    d("CNPJ", QStringLiteral("11.222.333/0001-81"));
    falsos.cnpj.razao = QStringLiteral("Padaria Pão Quente Ltda");
    falsos.cnpj.fantasia = QString(); // no trade name: the legal name stands in
    falsos.cnpj.logradouro = QStringLiteral("Rua das Flores");
    falsos.cnpj.numero = QStringLiteral("120");
    falsos.cnpj.bairro = QStringLiteral("Centro");
    falsos.cnpj.municipio = QStringLiteral("São Paulo");
    falsos.cnpj.uf = QStringLiteral("sp");
    falsos.cnpj.cep = QStringLiteral("01.001-000");
    falsos.cnpj.email = QStringLiteral("contato@paoquente.com.br");
    // A non-empty value here makes the fake registry write IE and the tax regime straight into
    // qryPessoas, and it does so just while the row is in edit mode. consultarCNPJ() must
    // therefore keep the row open until that call has returned.
    falsos.ie = QStringLiteral("110042490114");
    falsos.regime = QStringLiteral("NORMAL");
    logica.consultarCNPJ();
    // The mask is stripped before the call: 11.222.333/0001-81 goes out as its fourteen digits.
    EXPECT_EQ(falsos.chamadasCNPJ, QStringList {QStringLiteral("11222333000181")});
    EXPECT_EQ(falsos.chamadasIE, QStringList {QStringLiteral("11222333000181/SP")});
    EXPECT_EQ(t("RAZAO"), QStringLiteral("PADARIA PÃO QUENTE LTDA"));
    EXPECT_EQ(t("FANTASIA"), QStringLiteral("PADARIA PÃO QUENTE LTDA"));
    EXPECT_EQ(t("ENDERECO"), QStringLiteral("RUA DAS FLORES"));
    EXPECT_EQ(t("MUNICIPIO"), QStringLiteral("SÃO PAULO"));
    EXPECT_EQ(t("UF"), QStringLiteral("SP"));
    // The CEP is reduced to digits as well, so 01.001-000 is kept as 01001000, while the text
    // fields are put in upper case with their accents kept.
    EXPECT_EQ(t("CEP"), QStringLiteral("01001000"));
    EXPECT_EQ(t("EMAIL1"), QStringLiteral("CONTATO@PAOQUENTE.COM.BR"));
    // The code is found by the name of the city, so SÃO PAULO in the row has to match SAO PAULO in
    // the table; the accents are ignored for the search alone.
    EXPECT_EQ(pessoas().valor(QStringLiteral("CODMUN")).toInt(), 3550308); // the city table has no accents
    EXPECT_EQ(t("IE"), QStringLiteral("110042490114"));
    EXPECT_EQ(t("REGIME_TRIBUTARIO"), QStringLiteral("NORMAL"));

    // A failed lookup answers an empty record: those fields are emptied, as before.
    falsos.cnpj = {};
    falsos.ie.clear();
    logica.consultarCNPJ();
    // The answer overwrites the fields instead of being merged with them, so an empty record wipes
    // the name found before, and a blank city resets the code to 0.
    EXPECT_EQ(t("RAZAO"), QString());
    EXPECT_EQ(pessoas().valor(QStringLiteral("CODMUN")).toInt(), 0);
}

TEST_F(CadPessoa, ConsultaCEPUsaOPrimeiroEnderecoEDizQuandoNaoAcha)
{
    novaPessoaValida();
    // Two answers with different streets, so the expectations below show that the first one is
    // taken. The street type and the name come as separate fields and are joined into one address:
    // Rua and XV de Novembro become RUA XV DE NOVEMBRO.
    falsos.enderecos = {{QStringLiteral("89010000"), QStringLiteral("Rua"), QStringLiteral("XV de Novembro"),
                         QStringLiteral("lado par"), QStringLiteral("Centro"), QStringLiteral("Blumenau"),
                         QStringLiteral("SC"), QStringLiteral("4202404")},
                        {QStringLiteral("89010001"), QStringLiteral("Rua"), QStringLiteral("Outra"), {}, {}, QStringLiteral("Blumenau"), QStringLiteral("SC"), QStringLiteral("4202404")}};
    d("CEP", QStringLiteral("89010000"));
    logica.consultarCEP();
    EXPECT_EQ(falsos.chamadasCEP, QStringList {QStringLiteral("89010000")});
    EXPECT_EQ(t("ENDERECO"), QStringLiteral("RUA XV DE NOVEMBRO"));
    EXPECT_EQ(t("COMPLEMENTO"), QStringLiteral("LADO PAR"));
    EXPECT_EQ(t("BAIRRO"), QStringLiteral("CENTRO"));
    EXPECT_EQ(t("MUNICIPIO"), QStringLiteral("BLUMENAU"));
    EXPECT_EQ(t("UF"), QStringLiteral("SC"));
    EXPECT_EQ(pessoas().valor(QStringLiteral("CODMUN")).toInt(), 4202404);
    EXPECT_EQ(logica.foco(), QStringLiteral("ENDERECO"));

    // A city spelled otherwise than in the city table ends with no code.
    falsos.enderecos.first().Municipio = QStringLiteral("Blumenal");
    logica.consultarCEP();
    EXPECT_EQ(pessoas().valor(QStringLiteral("CODMUN")).toInt(), 0);

    falsos.enderecos.clear();
    logica.consultarCEP();
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Nenhum Endereço encontrado"));

    // The fake throws this text as an Erro. consultarCEP() must catch it and show it as a message,
    // so a lost connection does not interrupt the typing.
    falsos.erroCep = QStringLiteral("Não foi possível consultar o CEP: Connection refused");
    logica.consultarCEP();
    EXPECT_EQ(dialogos.mensagens().last(), falsos.erroCep);
    // Neither the empty answer nor the failure touches the address, unlike the CNPJ lookup, where
    // an empty record blanks the fields.
    EXPECT_EQ(t("ENDERECO"), QStringLiteral("RUA XV DE NOVEMBRO"));
}

// Two terminals registering people at the same time: each save takes its code when it posts,
// so neither overwrites nor collides with the other.
TEST_F(CadPessoa, DoisTerminaisCadastrandoAoMesmoTempo)
{
    // The second terminal has its own dialogs, session and connection to the same database. The
    // order of the declarations matters: outro is built on dialogos2 and logica2 on both, so they
    // must be created in this order and are destroyed in the reverse one.
    DialogosRoteiro dialogos2;
    TDados outro(dialogos2);
    outro.conectar(banco.config());
    // SetUp prepares the fixture's own session; this one has to be given its company and user by
    // hand.
    outro.idEmpresa = 1;
    outro.idUsuario = 1;
    CadPessoaLogica logica2(outro, dialogos2, falsos.servicos());

    novaPessoaValida();
    Dataset& p2 = outro.qry(QStringLiteral("qryPessoas"));
    // Both new rows are open before either is saved, which is the overlap the test is about. A
    // code reserved from the highest existing one at this point would be the same on both sides.
    p2.abrir();
    p2.inserir();
    for (const char* c : {"TIPO", "CNPJ", "ENDERECO", "NUMERO", "BAIRRO", "CEP", "REGIME_TRIBUTARIO"})
        p2.definir(QString::fromLatin1(c), pessoas().valor(QString::fromLatin1(c)));
    // Replaces the CPF just copied from the first terminal. With the same document, or the same
    // name, the second save to run would stop at the duplicate question.
    p2.definir(QStringLiteral("CNPJ"), QStringLiteral("111.444.777-35"));
    p2.definir(QStringLiteral("RAZAO"), QStringLiteral("JOAO DO OUTRO TERMINAL"));
    ASSERT_TRUE(logica2.gravar());
    // The row begun first is saved last, so it must get a code that takes the other terminal's new
    // person into account.
    ASSERT_TRUE(logica.gravar());
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT CODIGO) FROM PESSOA"), 2);
    // Together with the distinct codes, finding both names shows that the later save added a row
    // and did not replace the earlier one.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PESSOA WHERE RAZAO IN ('MARIA DA SILVA', 'JOAO DO OUTRO TERMINAL')"), 2);
}
