#pragma once
// What the tests of the receivables and payables lists and windows share: the table of search
// cases checked against the list's SQL builder, the codes a list holds once read to its end, the
// list window opened by its menu item, and keys sent to the widget with the focus, with the
// screen saved as PNG under QUOREL_CAPTURA.
#include "app/shell/menu.h"
#include "app/tests/ambiente.h"

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

namespace quorel::teste {

// A typed search on column `idx`, in company 1.
template <class Filtro>
Filtro filtroBusca(int idx, const char* texto, bool parte = false)
{
    Filtro f;
    f.empresa = 1;
    f.idx = idx;
    f.texto = QString::fromUtf8(texto);
    f.porParte = parte;
    return f;
}

template <class Filtro>
struct CasoBusca {
    Filtro f;
    const char* clausula;
    QVariantList parametros; // after the company
    const char* ordem; // "" where the search finds nothing or keeps the order
};

// Each case's condition, values bound (typed letters never in the SQL) and order.
template <class Filtro, class Montar>
void conferirBuscas(std::initializer_list<CasoBusca<Filtro>> casos, Montar montar)
{
    for (const auto& c : casos) {
        SCOPED_TRACE(c.f.texto.toStdString());
        const auto r = montar(c.f);
        EXPECT_TRUE(r.condicoes.contains(QString::fromLatin1(c.clausula))) << r.condicoes.toStdString();
        if (std::any_of(c.f.texto.begin(), c.f.texto.end(), [](QChar x) { return x.isLetter(); })) {
            EXPECT_FALSE(r.sql.contains(c.f.texto)) << "typed text never becomes SQL";
        }
        EXPECT_EQ(r.parametros.mid(1), c.parametros);
        if (*c.ordem) {
            EXPECT_TRUE(r.ordem.startsWith(QString::fromLatin1(c.ordem))) << r.ordem.toStdString();
        }
    }
}

// The codes of every listed title, the list read to its end.
template <class Lista>
QList<int> codigos(Lista& l)
{
    while (l.temMais())
        l.buscarMais();
    QList<int> r;
    for (qsizetype i = 0; i < l.linhas(); ++i)
        r << l.linha(i).codigo;
    return r;
}

// The list window of the menu item `menu` (a tab of the main window), shown at 1024x768.
template <class Tela>
std::unique_ptr<Tela> abrirListaDoMenu(DadosConectados& a, const char* menu)
{
    const QString item = QString::fromLatin1(menu);
    const TelaRegistrada* t = telaRegistrada(item);
    EXPECT_NE(t, nullptr);
    if (!t)
        return nullptr;
    EXPECT_EQ(entradaMenu(item)->modo, ModoTela::Aba);
    auto* w = static_cast<Tela*>(t->fabrica(a.dados, a.dialogos, nullptr));
    w->resize(1024, 768);
    EXPECT_TRUE(exibir(w));
    return std::unique_ptr<Tela>(w);
}

inline void retrato(QWidget* w, const char* nome)
{
    const QString pasta = qEnvironmentVariable("QUOREL_CAPTURA");
    if (pasta.isEmpty())
        return;
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    w->window()->grab().save(pasta + u'/' + QString::fromLatin1(nome) + QStringLiteral(".png"));
}

// A key to whatever has the focus.
inline void teclaNoFoco(int key, const QString& texto = {})
{
    QWidget* alvo = QApplication::focusWidget();
    ASSERT_NE(alvo, nullptr);
    QKeyEvent p(QEvent::KeyPress, key, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(alvo, &p);
    QCoreApplication::processEvents();
}

// Digits, letters, comma, slash and space typed into the focus.
inline void digitarNoFoco(const QString& texto)
{
    for (const QChar c : texto)
        teclaNoFoco(c.isDigit()     ? Qt::Key_0 + c.digitValue()
                        : c == u',' ? Qt::Key_Comma
                        : c == u'/' ? Qt::Key_Slash
                        : c == u' ' ? Qt::Key_Space
                                    : Qt::Key_A + (c.toUpper().unicode() - u'A'),
                    QString(c));
}

} // namespace quorel::teste
