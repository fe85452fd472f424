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

// A list window just opened by its menu item, on the four titles of the windows' shop: its form,
// the search on "Número", the buttons `visiveis` shown and the batch's `lote` hidden off the open
// and overdue tabs; then the search line takes digits only and follows every key, keeping the
// current row, and Down and Up move the row from it.
template <class Tela>
void conferirListaAberta(Tela& lista, const char* objeto, std::initializer_list<int> visiveis, int lote, const char* foto)
{
    EXPECT_EQ(lista.objectName(), QString::fromLatin1(objeto));
    EXPECT_EQ(lista.grade()->model()->rowCount(), 4);
    EXPECT_EQ(lista.grade()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral(">>Número"));
    for (int f : visiveis)
        EXPECT_TRUE(lista.botao(f)->isVisible()) << f;
    EXPECT_FALSE(lista.botao(lote)->isVisible()) << "the batch only on the open and overdue tabs";
    retrato(&lista, foto);

    lista.pesquisa()->setFocus();
    digitarNoFoco(QStringLiteral("a2"));
    EXPECT_EQ(lista.pesquisa()->text(), QStringLiteral("2"));
    EXPECT_EQ(lista.grade()->model()->rowCount(), 1);
    teclaNoFoco(Qt::Key_Backspace);
    EXPECT_EQ(lista.grade()->model()->rowCount(), 4);
    EXPECT_EQ(lista.logica().corrente()->codigo, 2) << "the list keeps its row";
    teclaNoFoco(Qt::Key_Down);
    EXPECT_EQ(lista.logica().corrente()->codigo, 3);
    teclaNoFoco(Qt::Key_Up);
    EXPECT_EQ(lista.logica().corrente()->codigo, 2);
}

// On the open tab ("À Receber", "À Pagar"), with the batch key `lote` and the header box shown,
// the person `pessoa` chosen (three of the shop's titles) and the first two rows flagged by Space.
template <class Tela>
void marcarDuasDaPessoa(Tela& lista, int pessoa, int lote)
{
    lista.abasSituacao()->setCurrentIndex(1);
    EXPECT_TRUE(lista.botao(lote)->isVisible());
    EXPECT_TRUE(lista.caixaCabecalho()->isVisible());
    lista.comboPessoa()->setCurrentIndex(lista.comboPessoa()->findData(pessoa));
    emit lista.comboPessoa()->activated(lista.comboPessoa()->currentIndex());
    ASSERT_EQ(lista.grade()->model()->rowCount(), 3);
    lista.grade()->setFocus();
    for (int r = 0; r < 2; ++r) {
        lista.grade()->setCurrentIndex(lista.grade()->model()->index(r, 1));
        tecla(lista.grade(), Qt::Key_Space); // the row's flag
    }
}

} // namespace quorel::teste
