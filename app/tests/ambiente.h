#pragma once
// What the application's tests share (admin/tests include it too, as "app/tests/ambiente.h"):
// a data module connected to a fresh test database inside a temporary installation folder, as a
// GoogleTest fixture to derive from or as a plain object, and input sent straight to widgets.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/home.h"
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace quorel::teste {

// Key input sent straight to the widgets (the offscreen platform has no real input).
inline void tecla(QWidget* w, int key)
{
    if (!w) {
        ADD_FAILURE() << "tecla: nenhum widget recebe a tecla (nada tem o foco?)";
        return;
    }
    QKeyEvent p(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &p);
    QKeyEvent r(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &r);
}

// One key press per character of `texto`.
inline void digitar(QWidget* w, const QString& texto)
{
    for (const QChar c : texto) {
        QKeyEvent p(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &p);
    }
}

// Shows the widget and lets the pending events run; true when it is visible. On a real display
// (a run under Xvfb for pictures) the window is also made active, as focus checks expect.
inline bool exibir(QWidget* w)
{
    w->show();
    w->activateWindow();
    QCoreApplication::processEvents();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        QElapsedTimer espera;
        espera.start();
        while (!w->isActiveWindow() && espera.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return w->isVisible();
}

// A TDados over a fresh test database (a BancoTeste), answering its dialogs from a script
// (DialogosRoteiro). conectar() points the installation folder (Home) at a temporary folder of its
// own and connects; the destructor points Home back at the system's temporary folder. A test that
// builds its environment in its body (or needs two of them) uses this as a plain object, usually
// through a struct derived from it whose constructor calls conectar(); fixtures derive from
// AmbienteDados below.
class DadosConectados {
public:
    QTemporaryDir home;
    BancoTeste banco;
    DialogosRoteiro dialogos;
    TDados dados {dialogos};

    ~DadosConectados() { Home::definir(QDir::tempPath()); }

    void conectar()
    {
        Home::definir(home.path());
        dados.conectar(banco.config());
    }

    // A statement, or the first column of the first row, through the data module's connection
    // (the text is UTF-8).
    void sql(const char* texto, const QVariantList& p = {})
    {
        dados.Conexao.executar(QString::fromUtf8(texto), p);
    }
    QVariant valor(const char* texto, const QVariantList& p = {})
    {
        return dados.Conexao.valor(QString::fromUtf8(texto), p);
    }
};

// The base fixture of the database tests. A fixture that needs more data overrides SetUp() and
// calls AmbienteDados::SetUp() first. Home goes back to the system's temporary folder when the
// fixture is destroyed, right after TearDown().
class AmbienteDados : public ::testing::Test, public DadosConectados {
protected:
    void SetUp() override { conectar(); }
};

} // namespace quorel::teste
