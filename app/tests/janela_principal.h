#pragma once
// What the tests of the main window's commands share (app/tests and program/tests): a company with
// one user who sees every item, logged in by the window's login service, and the closing of the
// modal windows the commands open.
#include "app/shell/login.h"
#include "app/shell/principal.h"
#include "app/tests/ambiente.h"

#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <QTimer>

namespace quorel::teste {

// Closes every modal window shortly after it opens, counting them, while it lives.
class FechaModais {
public:
    FechaModais()
    {
        m_timer.setInterval(15);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                m_titulos << w->windowTitle();
                if (auto* d = qobject_cast<QDialog*>(w))
                    d->done(QDialog::Rejected);
                else
                    w->close();
            }
        });
        m_timer.start();
    }
    const QStringList& titulos() const { return m_titulos; }

private:
    QTimer m_timer;
    QStringList m_titulos;
};

// The company "Loja Azul" (counter in use, one language, not a garment shop) and the user ANA
// (password 123, no rights rows: every item shown); the login service enters as ANA.
inline void empresaEUsuarioDaJanela(DadosConectados& a, PrincipalLogica::Servicos& servicos)
{
    a.sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, USA_PDV, MULTI_IDIOMA, LOJA_ROUPA) "
          "VALUES (1, 'LOJA', 'Loja Azul', 'S', 'N', 'N')");
    a.sql("INSERT INTO USUARIOS (CODIGO, LOGIN, SENHA, ECAIXA, ATIVO, SUPERVISOR) VALUES (1, 'ANA', ?, 'C', 'S', 'N')",
          {TDados::Crypt(QStringLiteral("C"), QStringLiteral("123"))});
    servicos.login = [](TDados& d, Dialogos& g, QWidget*) {
        LoginLogica l(d, g);
        l.carregar();
        l.acessar(QStringLiteral("ANA"), QStringLiteral("123"), 1);
        return false;
    };
}

} // namespace quorel::teste
