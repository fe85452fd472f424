// The four windows opened for real (offscreen) over a real database, driven by their keys.
#include "app/shell/login.h"
#include "app/shell/principal.h"
#include "app/shell/tabhost.h"
#include "people/registro.h"
#include "people/telas.h"
#include "people/tests/ambiente_pessoas.h"
#include "testsupport/captura.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::pessoas;
using namespace quorel::teste;

namespace {

// The window at a size the screen shows whole, then its picture (with QUOREL_CAPTURA set).
void capturarJanela(QWidget* w, const char* nome)
{
    // Pictures are opt-in: with the variable unset or empty the function returns before the
    // resize, so an ordinary run leaves the window's size alone.
    if (qEnvironmentVariable("QUOREL_CAPTURA").isEmpty())
        return;
    // The window grows to at least 900x600 and is then cut to at most 1024x768, each side on its
    // own: 700x500 becomes 900x600, and 1300x700 becomes 1024x700.
    w->resize(w->window()->size().expandedTo(QSize(900, 600)).boundedTo(QSize(1024, 768)));
    teste::capturar(w, QString::fromLatin1(nome));
}

// Fixture for the window tests: the base environment plus the current menu name and full rights on
// it. A test that needs other rights calls direitos again before it builds its window.
class Telas : public AmbientePessoas {
protected:
    void SetUp() override
    {
        AmbientePessoas::SetUp();
        dados.aMenu = QStringLiteral("MnPessoas");
        // The first flag is the right to insert and the second the right to edit; the menu key
        // must match the one in dados.aMenu.
        direitos("MnPessoas", "S", "S");
    }
};
} // namespace

// The new person is typed, saved and looked up again by SQL, so the test covers the path from the
// F2 key to the stored row.
TEST_F(Telas, PessoasF2AbreOEditorQueGravaComF5)
{
    pessoa(1, "ANA", "111.444.777-35");
    TfrmPessoas tela(dados, dialogos);
    int editores = 0;
    // The callback stands in for showing the editor to a user: the whole edit session runs inside
    // it, before the F2 keystroke below returns. An ASSERT in it leaves only the lambda, and the
    // checks after F2 still run.
    tela.mostrarEditor = [&](TfrmCadPessoa& editor) {
        ++editores;
        ASSERT_TRUE(exibir(&editor));
        capturarJanela(&editor, "cadpessoa");
        if (qEnvironmentVariableIsSet("QUOREL_CAPTURA")) {
            // Every tab of the editor, to look at them all from one run.
            for (int aba = 1; aba < editor.abas()->count(); ++aba) {
                // The loop starts at 1 because tab 0 was already pictured as "cadpessoa".
                editor.abas()->setCurrentIndex(aba);
                capturarJanela(&editor, QStringLiteral("cadpessoa-%1").arg(aba).toLatin1().constData());
            }
            // Back to the first tab, so the typing below starts from the same place with or
            // without pictures.
            editor.abas()->setCurrentIndex(0);
        }
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Cadastro de Pessoas"));
        EXPECT_EQ(editor.abas()->count(), 4);
        // Typed in lower case but looked up below as 'BRUNO SOUZA': the stored text is upper case.
        digitar(editor.campo(QStringLiteral("RAZAO")), QStringLiteral("bruno souza"));
        digitar(editor.campo(QStringLiteral("ENDERECO")), QStringLiteral("rua a"));
        digitar(editor.campo(QStringLiteral("NUMERO")), QStringLiteral("1"));
        digitar(editor.campo(QStringLiteral("BAIRRO")), QStringLiteral("centro"));
        auto* cpf = editor.findChild<QLineEdit*>(QStringLiteral("edtCNPJ"));
        auto* cep = editor.findChild<QLineEdit*>(QStringLiteral("edtCEP"));
        ASSERT_TRUE(cpf && cep);
        cpf->setFocus();
        // home(false) puts the cursor at the start without selecting, so the eleven digits enter
        // from the first position. The dots and dash of the stored 529.982.247-25 are not typed.
        cpf->home(false);
        digitar(cpf, QStringLiteral("52998224725"));
        cep->home(false);
        digitar(cep, QStringLiteral("01001000"));
        // F5 goes to the editor window, not to a field: it saves and closes with Accepted.
        tecla(&editor, Qt::Key_F5);
        EXPECT_EQ(editor.result(), QDialog::Accepted);
    };
    ASSERT_TRUE(exibir(&tela));
    capturarJanela(&tela, "pessoas");
    EXPECT_TRUE(tela.btnNovo()->isVisible());
    tecla(tela.pesquisa(), Qt::Key_F2);
    EXPECT_EQ(editores, 1);
    EXPECT_EQ(valor("SELECT CNPJ FROM PESSOA WHERE RAZAO = 'BRUNO SOUZA'").toString(), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(valor("SELECT CEP FROM PESSOA WHERE RAZAO = 'BRUNO SOUZA'").toString(), QStringLiteral("01001000"));
    // Saving must also take the shared people dataset out of edit mode, not just close the window.
    EXPECT_FALSE(tela.logica().pessoas().editando());
    // Sorted by code, letters are not typed into the search.
    digitar(tela.pesquisa(), QStringLiteral("A1"));
    // Of "A1" the letter is dropped and only the digit reaches the search box.
    EXPECT_EQ(tela.pesquisa()->text(), QStringLiteral("1"));
}

// Both rights are taken away, so neither the buttons nor the keys may open an editor.
TEST_F(Telas, PessoasSemDireitoDeIncluirF2NaoFazNada)
{
    direitos("MnPessoas", "N", "N");
    TfrmPessoas tela(dados, dialogos);
    int editores = 0;
    tela.mostrarEditor = [&](TfrmCadPessoa&) { ++editores; };
    ASSERT_TRUE(exibir(&tela));
    EXPECT_FALSE(tela.btnNovo()->isVisible());
    EXPECT_FALSE(tela.btnAlterar()->isVisible());
    // The keys are tried as well as the buttons, because a hidden button alone does not prove that
    // its shortcut is blocked.
    tecla(tela.pesquisa(), Qt::Key_F2);
    tecla(tela.grade(), Qt::Key_F3);
    EXPECT_EQ(editores, 0);
}

TEST_F(Telas, EditorEscPerguntaAntesDeSair)
{
    // The new row is put in edit mode before the editor is built; the editor then works on that
    // same dataset, which is why pessoas() shows its state.
    novaPessoaValida();
    TfrmCadPessoa editor(dados, dialogos, nullptr, falsos.servicos());
    ASSERT_TRUE(exibir(&editor));
    // The list holds the answers for the coming confirmations. A "no" must leave both the window
    // and the edit as they were; the "yes" further down ends both.
    dialogos.confirmacoes = {false};
    tecla(&editor, Qt::Key_Escape);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(pessoas().editando());
    dialogos.confirmacoes = {true};
    tecla(&editor, Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(pessoas().editando());
}

// The register's money fields go through Currency: what it cannot hold is refused with its
// message and nothing is written; the Brazilian way of typing keeps its exact value.
TEST_F(Telas, ValoresDoCadastroForaDaMoedaSaoRecusados)
{
    novaPessoaValida();
    TfrmCadPessoa editor(dados, dialogos, nullptr, falsos.servicos());
    ASSERT_TRUE(exibir(&editor));
    for (const char* campo : {"SALARIO", "LIMITE"}) {
        auto* e = qobject_cast<QLineEdit*>(editor.campo(QString::fromLatin1(campo)));
        ASSERT_TRUE(e) << campo;
        // The values fail in different ways: too many digits, exponents, not a number, trailing
        // letters. 1.000.000.000.000,00 is just one cent above the largest amount accepted further
        // down.
        for (const char* valor : {"99999999999999999999", "1e300", "-1e300", "nan", "1.000.000.000.000,00", "12abc"}) {
            SCOPED_TRACE(std::string(campo) + " " + valor);
            // Cleared for each value, since the message list is compared whole: exactly one
            // message, naming the field.
            dialogos.registros.clear();
            e->setText(QString::fromLatin1(valor));
            // setText clears the modified flag and does not emit editingFinished, so both are done
            // by hand to imitate typing and leaving the field.
            e->setModified(true);
            Q_EMIT e->editingFinished();
            EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Valor fora do intervalo da moeda (%1).").arg(QString::fromLatin1(campo))});
            // A refused value leaves zero in the dataset and "0,00" on screen, so the two never
            // disagree.
            EXPECT_EQ(pessoas().dinheiro(QString::fromLatin1(campo)), Currency());
            EXPECT_EQ(e->text(), QStringLiteral("0,00"));
        }
        dialogos.registros.clear();
        // The upper limit itself passes: dots are read as thousands separators and the comma as
        // the decimal mark, giving 999999999999.99 with no cent lost.
        e->setText(QStringLiteral("999.999.999.999,99"));
        Q_EMIT e->editingFinished();
        EXPECT_EQ(dialogos.mensagens(), QStringList());
        EXPECT_EQ(pessoas().dinheiro(QString::fromLatin1(campo)).toString(2), QStringLiteral("999999999999.99"));
        // This value stays in the field for the F5 save below, where both columns must read
        // 1500.05.
        e->setText(QStringLiteral("1.500,05"));
        Q_EMIT e->editingFinished();
    }
    tecla(&editor, Qt::Key_F5);
    // The highest code is the row just saved; joining the two columns checks both in one query.
    EXPECT_EQ(valor("SELECT SALARIO || '|' || LIMITE FROM PESSOA WHERE CODIGO = (SELECT MAX(CODIGO) FROM PESSOA)").toString(),
              QStringLiteral("1500.05|1500.05"));
}

// F3 on the only carrier must open the editor on that row, and closing it must end the edit.
TEST_F(Telas, TransportadorasEEditorAbrem)
{
    // The carrier list has its own menu key, so the name and the rights set by the fixture are
    // both replaced before the window is built.
    dados.aMenu = QStringLiteral("MNMotorista");
    direitos("MNMotorista", "S", "S");
    sql("INSERT INTO TRANSPORTADORA (CODIGO, NOME, EMPRESA, ATIVO) VALUES (1, 'ALFA', 1, 'S')");
    TfrmTransportadora tela(dados, dialogos);
    int editores = 0;
    // The callback only looks and returns without saving; the check after F3 expects the dataset
    // to have left edit mode all the same.
    tela.mostrarEditor = [&](TfrmCadTransp& editor) {
        ++editores;
        ASSERT_TRUE(exibir(&editor));
        capturarJanela(&editor, "cadtransp");
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Cadastro de Transportadora / Motorista"));
        EXPECT_EQ(editor.logica().transportadora().texto(QStringLiteral("NOME")), QStringLiteral("ALFA"));
    };
    ASSERT_TRUE(exibir(&tela));
    capturarJanela(&tela, "transportadoras");
    EXPECT_EQ(tela.grade()->model()->rowCount(), 1);
    tecla(tela.grade(), Qt::Key_F3);
    EXPECT_EQ(editores, 1);
    EXPECT_FALSE(tela.logica().transportadoras().editando());
}

// Here the list and the edit form are pages 0 and 1 of one window, so there is no editor callback
// and the current page shows the state.
TEST_F(Telas, TipoTecidoPaginasPorTeclas)
{
    TfrmTipoTecido tela(dados, dialogos);
    ASSERT_TRUE(exibir(&tela));
    capturarJanela(&tela, "tipotecido");
    EXPECT_EQ(tela.paginas()->currentIndex(), 0);
    tecla(tela.pesquisa(), Qt::Key_F2);
    EXPECT_EQ(tela.paginas()->currentIndex(), 1);
    digitar(tela.descricao(), QStringLiteral("seda"));
    tecla(tela.descricao(), Qt::Key_F5);
    EXPECT_EQ(tela.paginas()->currentIndex(), 0);
    EXPECT_EQ(valor("SELECT DESCRICAO FROM TIPO_TECIDO").toString(), QStringLiteral("SEDA"));
    // Ctrl+Delete in the grid deletes nothing; Esc on the list closes at once.
    QKeyEvent ctrlDel(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
    // The event is built by hand to carry the Control modifier; sendEvent delivers it before
    // returning, so the row count can be checked on the next line.
    QCoreApplication::sendEvent(tela.grade(), &ctrlDel);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TIPO_TECIDO").toInt(), 1);
    tecla(&tela, Qt::Key_Escape);
    EXPECT_FALSE(tela.isVisible());
    // No dialog at all was recorded: neither the save nor leaving from the list asks anything.
    EXPECT_TRUE(dialogos.registros.isEmpty());
}

// F2 in the document and CEP fields: the lookup runs on a worker thread and its answer lands in
// the row; a failing postal-code service is told in a message.
TEST_F(Telas, EditorConsultasPorF2SemTravarAJanela)
{
    novaPessoaValida();
    // The lookup needs a company with a document; the number is stored with punctuation, yet the
    // service must receive the bare digits 11222333000181.
    pessoas().definir(QStringLiteral("TIPO"), QStringLiteral("JURÍDICA"));
    pessoas().definir(QStringLiteral("CNPJ"), QStringLiteral("11.222.333/0001-81"));
    // The answer comes in mixed case and must land in the row, and in the visible field, in upper
    // case.
    falsos.cnpj.razao = QStringLiteral("Padaria Pão Quente");
    falsos.cnpj.municipio = QStringLiteral("Blumenau");
    falsos.cnpj.uf = QStringLiteral("SC");
    falsos.erroCep = QStringLiteral("Serviço de consulta de CEP não configurado (Banco.ini, seção [Servicos], chave CEP).");
    TfrmCadPessoa editor(dados, dialogos, nullptr, falsos.servicos());
    ASSERT_TRUE(exibir(&editor));
    auto* cnpj = editor.findChild<QLineEdit*>(QStringLiteral("edtCNPJ"));
    auto* cep = editor.findChild<QLineEdit*>(QStringLiteral("edtCEP"));
    tecla(cnpj, Qt::Key_F2);
    EXPECT_EQ(falsos.chamadasCNPJ, QStringList {QStringLiteral("11222333000181")});
    EXPECT_EQ(pessoas().texto(QStringLiteral("RAZAO")), QStringLiteral("PADARIA PÃO QUENTE"));
    // The test gives the fake only a city name and a state; the row must still get the code
    // 4202404 that belongs to Blumenau/SC.
    EXPECT_EQ(pessoas().valor(QStringLiteral("CODMUN")).toInt(), 4202404);
    // The state registration is asked for after the company answer, as the request carries the SC
    // that came with it.
    EXPECT_EQ(falsos.chamadasIE, QStringList {QStringLiteral("11222333000181/SC")});
    EXPECT_EQ(qobject_cast<QLineEdit*>(editor.campo(QStringLiteral("RAZAO")))->text(), QStringLiteral("PADARIA PÃO QUENTE"));
    tecla(cep, Qt::Key_F2);
    EXPECT_EQ(dialogos.mensagens().last(), falsos.erroCep);
    // A failed CEP lookup must leave the city filled in by the previous lookup untouched.
    EXPECT_EQ(pessoas().texto(QStringLiteral("MUNICIPIO")), QStringLiteral("BLUMENAU"));
    // Nothing was saved, so the open edit is ended here, before the editor goes out of scope.
    editor.logica().fechar();
}

// The menu items of the main window open the registers: the people and carrier lists as tabs
// (the two carrier items share one), the fabric types as a modal window.
TEST_F(Telas, ItensDoMenuAbremOsCadastros)
{
    // The menu items can open these windows only once they are registered, so this comes before
    // any executar.
    registrarTelas();
    sql("INSERT INTO USUARIOS (CODIGO, LOGIN, SENHA, ECAIXA, ATIVO, SUPERVISOR) VALUES (1, 'ANA', ?, 'C', 'S', 'S')",
        {TDados::Crypt(QStringLiteral("C"), QStringLiteral("123"))});
    PrincipalLogica::Servicos servicos;
    // Replaces the login window: it signs in through the login logic alone, on the same data
    // object that the main window uses. It must be set before the window is built from servicos.
    servicos.login = [](TDados& d, Dialogos& g, QWidget*) {
        LoginLogica l(d, g);
        l.carregar();
        l.acessar(QStringLiteral("ANA"), QStringLiteral("123"), 1);
        return false;
    };
    TfrmPrincipal janela(dados, dialogos, servicos);
    janela.resize(1024, 768);
    janela.show();
    ASSERT_TRUE(janela.FormShow()) << dialogos.mensagens().join(u'|').toStdString();
    // Stopped so that it cannot fire in the middle of the checks below.
    janela.Timer3()->stop();

    janela.executar(QStringLiteral("MnPessoas"));
    ASSERT_NE(janela.FTDI(), nullptr);
    EXPECT_EQ(janela.FTDI()->classeDaPagina(janela.FTDI()->currentIndex()), QStringLiteral("TfrmPessoas"));
    capturarJanela(&janela, "principal-pessoas");
    janela.executar(QStringLiteral("MNMotorista"));
    EXPECT_EQ(janela.FTDI()->classeDaPagina(janela.FTDI()->currentIndex()), QStringLiteral("TfrmTransportadora"));
    // The tab count is kept before the second carrier item runs; an equal count afterwards proves
    // that the open tab was reused.
    const int abas = janela.FTDI()->count();
    janela.executar(QStringLiteral("MnTransportadoras"));
    EXPECT_EQ(janela.FTDI()->count(), abas);

    QStringList modais;
    // A modal window holds executar in its own event loop, so the test cannot act after the call.
    // The timer fires inside that loop, notes the title and closes the window, which lets executar
    // return.
    QTimer fecha;
    fecha.setInterval(15);
    QObject::connect(&fecha, &QTimer::timeout, [&modais] {
        // With no modal window yet, or one that is not a QDialog, the cast gives null and the next
        // tick tries again.
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            modais << d->windowTitle();
            d->done(QDialog::Rejected);
        }
    });
    fecha.start();
    janela.executar(QStringLiteral("MNTipodeTecido"));
    // Comparing the whole list also proves that just one modal window was opened.
    EXPECT_EQ(modais, QStringList {QStringLiteral("Cadastro de Tipo de Tecido")});
}
