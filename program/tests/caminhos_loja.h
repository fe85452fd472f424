#pragma once
// What the road tests of the back office share: a shop made by the first-run wizard on a fresh
// database, the program's own wiring (registrarTudo) and its main window logged in as the owner,
// the menu items run as the owner runs them, and the keyboard sent where the focus is. A modal
// window is driven from inside its own event loop (quandoAberta), and is closed by the harness
// when a failed check leaves it open, so a fault never hangs the run.
#include "admin/assistente.h"
#include "app/shell/login.h"
#include "app/shell/principal.h"
#include "app/tests/ambiente.h"
#include "base/home.h"
#include "people/telas.h"
#include "program/registro.h"
#include "testsupport/captura.h"
#include "testsupport/espera.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quorel::teste {

// Where a key goes: the focused widget of the active window; with no active window (the
// offscreen display leaves the main window inactive after a modal one closed), the focused widget
// of the modal window on top, else of the main window.
inline QWidget* alvoDaTeclaLoja()
{
    if (QWidget* f = QApplication::focusWidget())
        return f;
    QWidget* janela = QApplication::activeModalWidget();
    if (!janela)
        janela = QApplication::activeWindow();
    if (!janela)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("QMainWindow"))
                janela = w;
    if (!janela)
        return nullptr;
    janela->activateWindow();
    return janela->focusWidget() ? janela->focusWidget() : janela;
}

// The key to the widget that has the focus (the active modal window, or the main window).
inline void apertarLoja(int key, Qt::KeyboardModifiers mod = Qt::NoModifier)
{
    QWidget* alvo = alvoDaTeclaLoja();
    if (!alvo) {
        ADD_FAILURE() << "nenhuma janela recebe a tecla " << key;
        return;
    }
    QKeyEvent p(QEvent::KeyPress, key, mod);
    QCoreApplication::sendEvent(alvo, &p);
    QKeyEvent r(QEvent::KeyRelease, key, mod);
    QCoreApplication::sendEvent(alvo, &r);
    QCoreApplication::processEvents();
}

// Text typed, one key a character, into `campo` (the widget with the focus when none is given).
inline void digitarLoja(const QString& texto, QWidget* campo = nullptr)
{
    for (const QChar c : texto) {
        QWidget* alvo = campo ? campo : alvoDaTeclaLoja();
        if (!alvo) {
            ADD_FAILURE() << "nenhum campo com o foco para digitar " << texto.toStdString();
            return;
        }
        int key = 0;
        if (c.isDigit())
            key = Qt::Key_0 + c.digitValue();
        else if (c.isLetter() && c.unicode() < 128)
            key = Qt::Key_A + (c.toUpper().unicode() - u'A');
        else if (c == u',')
            key = Qt::Key_Comma;
        else if (c == u' ')
            key = Qt::Key_Space;
        QKeyEvent p(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(alvo, &p);
    }
    QCoreApplication::processEvents();
}

// A field clicked into and typed in.
inline void digitarEm(QWidget* campo, const QString& texto)
{
    if (!campo) {
        ADD_FAILURE() << "campo inexistente para digitar " << texto.toStdString();
        return;
    }
    campo->setFocus(Qt::MouseFocusReason);
    digitarLoja(texto, campo);
}

// The field with the focus emptied and the text typed over it.
inline void substituirLoja(const QString& texto)
{
    if (auto* e = qobject_cast<QLineEdit*>(alvoDaTeclaLoja())) {
        e->selectAll();
        if (!e->inputMask().isEmpty())
            e->home(false);
    }
    digitarLoja(texto);
}

// Runs `corpo` on the first modal window of type Janela to open (from inside its event loop);
// when `corpo` leaves it open (a failed check), the window is rejected so the road goes on.
template <class Janela>
void quandoAberta(std::function<void(Janela*)> corpo)
{
    quandoAparecer([] { return qobject_cast<Janela*>(QApplication::activeModalWidget()); },
                   [corpo](Janela* j) {
        j->activateWindow();
        esperarAte([j] { return j->isVisible() && j->isActiveWindow(); }, 5000);
        corpo(j);
        if (j->isVisible()) {
            ADD_FAILURE() << "a janela " << j->windowTitle().toStdString() << " ficou aberta";
            j->done(QDialog::Rejected);
        }
    });
}

// Saves the screen as the owner sees it (with QUOREL_CAPTURA set, under a real display).
inline void retratoLoja(QWidget* w, const char* nome)
{
    capturar(w, QString::fromLatin1(nome));
}

// The person register as a new shop fills it: the kind of person (a document of 14 digits is a
// company's), name, document, address, the supplier's role when asked; F5.
inline void preencherPessoaLoja(pessoas::TfrmCadPessoa* editor, const QString& nome, const QString& documento, bool fornecedor = false)
{
    retratoLoja(editor, "caminho-pessoa");
    digitarEm(editor->campo(QStringLiteral("TIPO")), documento.size() == 14 ? QStringLiteral("J") : QStringLiteral("F"));
    digitarEm(editor->campo(QStringLiteral("RAZAO")), nome);
    auto* doc = editor->findChild<QLineEdit*>(QStringLiteral("edtCNPJ"));
    ASSERT_NE(doc, nullptr);
    doc->setFocus(Qt::MouseFocusReason);
    doc->home(false);
    digitarLoja(documento, doc);
    digitarEm(editor->campo(QStringLiteral("ENDERECO")), QStringLiteral("RUA DOS ANDRADAS"));
    digitarEm(editor->campo(QStringLiteral("NUMERO")), QStringLiteral("45"));
    digitarEm(editor->campo(QStringLiteral("BAIRRO")), QStringLiteral("CENTRO"));
    auto* cep = editor->findChild<QLineEdit*>(QStringLiteral("edtCEP"));
    ASSERT_NE(cep, nullptr);
    cep->setFocus(Qt::MouseFocusReason);
    cep->home(false);
    digitarLoja(QStringLiteral("30130000"), cep);
    if (fornecedor) {
        // "Fornecedores" among the roles of the person.
        bool marcado = false;
        for (QCheckBox* c : editor->findChildren<QCheckBox*>())
            if (c->text() == QStringLiteral("Fornecedores")) {
                c->setFocus(Qt::MouseFocusReason);
                apertarLoja(Qt::Key_Space);
                marcado = c->isChecked();
            }
        EXPECT_TRUE(marcado);
    }
    retratoLoja(editor, "caminho-pessoa-preenchida");
    apertarLoja(Qt::Key_F5);
    EXPECT_EQ(editor->result(), QDialog::Accepted) << (editor->isVisible() ? "the register stayed open" : "");
}

class LojaDosCaminhos : public ::testing::Test {
protected:
    QTemporaryDir home;
    BancoTeste banco;
    DialogosRoteiro dialogos;
    std::unique_ptr<TDados> dadosLoja;
    PrincipalLogica::Servicos servicos;
    std::unique_ptr<TfrmPrincipal> janela;

    TDados& dados() { return *dadosLoja; }

    void SetUp() override
    {
        Home::definir(home.path());
        // The wizard of a new installation: the company, its contact and tax regime, the owner's login.
        {
            TDados inicio {dialogos};
            inicio.conectar(banco.config());
            ConsultaCNPJWeb semServico(QString(), 1000);
            AssistenteLogica a(inicio, dialogos, semServico);
            a.abrir();
            a.alterarCNPJ(QStringLiteral("06.157.250/0001-16"));
            ASSERT_TRUE(esperarAte([&] { return !a.consultando(); }));
            a.definirEmpresa({QStringLiteral("MERCEARIA SAO JOAO LTDA"), QStringLiteral("MERCEARIA SAO JOAO"),
                              QStringLiteral("RUA DAS FLORES"), QStringLiteral("100"), QStringLiteral("CENTRO"),
                              QStringLiteral("BELO HORIZONTE"), QStringLiteral("MG"), QStringLiteral("30130000"),
                              QStringLiteral("0623079040081")});
            ASSERT_TRUE(a.avancar()) << dialogos.mensagens().join(u'|').toStdString();
            a.definirContato(QStringLiteral("(31)3333-4444"), QStringLiteral("loja@exemplo.com.br"));
            a.definirRegime(1); // Simples Nacional, as most small shops
            ASSERT_TRUE(a.avancar()) << dialogos.mensagens().join(u'|').toStdString();
            a.definirUsuario(QStringLiteral("DONO"), QStringLiteral("segredo"), QStringLiteral("segredo"));
            ASSERT_TRUE(a.avancar()) << dialogos.mensagens().join(u'|').toStdString();
            ASSERT_TRUE(a.finalizar()) << dialogos.mensagens().join(u'|').toStdString();
        }
        dadosLoja = std::make_unique<TDados>(dialogos);
        dadosLoja->conectar(banco.config());
        registrarTudo();
        servicos.login = [](TDados& d, Dialogos& g, QWidget*) {
            LoginLogica l(d, g);
            l.carregar();
            l.acessar(QStringLiteral("DONO"), QStringLiteral("segredo"), 1);
            return false;
        };
        janela = std::make_unique<TfrmPrincipal>(*dadosLoja, dialogos, servicos);
        janela->resize(1024, 768);
        ASSERT_TRUE(janela->FormShow()) << dialogos.mensagens().join(u'|').toStdString();
        janela->Timer3()->stop();
        ASSERT_TRUE(exibir(janela.get()));
        dialogos.registros.clear();
    }

    void TearDown() override
    {
        janela.reset();
        dadosLoja.reset();
        Home::definir(QDir::tempPath());
    }

    // A menu item run as the owner runs it; the tab it opened (or nullptr).
    template <class Tela>
    Tela* abrirNoMenu(const char* item)
    {
        janela->executar(QString::fromLatin1(item));
        QCoreApplication::processEvents();
        auto* t = janela->findChild<Tela*>();
        if (t)
            t->setFocus();
        return t;
    }

    // The same for a screen known by its object name.
    QWidget* abrirNoMenu(const char* item, const char* objeto)
    {
        janela->executar(QString::fromLatin1(item));
        QCoreApplication::processEvents();
        auto* t = janela->findChild<QWidget*>(QString::fromLatin1(objeto));
        if (t)
            t->setFocus();
        return t;
    }

    QVariant valorLoja(const char* sql, const QVariantList& p = {})
    {
        return dadosLoja->Conexao.valor(QString::fromUtf8(sql), p);
    }
    // A money column read back as the screen writes it ("1.234,50").
    QString dinheiroLoja(const char* sql, const QVariantList& p = {})
    {
        const QVariant v = valorLoja(sql, p);
        return Currency::parse(v.toString()).value_or(Currency()).toStringBR(2);
    }
    QString ultimaMensagem() const { return dialogos.mensagens().isEmpty() ? QString() : dialogos.mensagens().last(); }
};

} // namespace quorel::teste
