#pragma once
// What the finance screens build their fields from: code drop-downs, money boxes, date and
// upper-case text boxes, action buttons, bold value labels and the list colours.
#include "base/currency.h"
#include "base/valor_digitado.h"
#include "finance/formas_pagamento.h"

#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QFont>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace quorel::financeiro::tela {

inline const QColor kImpar(0xE7, 0xEB, 0xF1); // 15854823: odd rows of a list
inline const QColor kVerde(0x00, 0x80, 0x00); // 32768: settled titles

inline QComboBox* comboCodigos(QWidget* pai, const QList<OpcaoCodigo>& opcoes, int atual, const QString& nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    for (const OpcaoCodigo& o : opcoes)
        c->addItem(o.texto, o.codigo);
    c->setCurrentIndex(c->findData(atual));
    return c;
}

inline int codigoEscolhido(const QComboBox* c)
{
    return c && c->currentIndex() >= 0 ? c->currentData().toInt() : 0;
}

// Marks an editable money field: the entry dialogs check it before they write.
inline constexpr const char* kPropriedadeValor = "quorelCampoValor";

inline QLineEdit* campoValor(QWidget* pai, const QString& nome, bool somenteLeitura = false)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setProperty(kPropriedadeValor, true);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(130);
    e->setReadOnly(somenteLeitura);
    if (somenteLeitura) {
        e->setFocusPolicy(Qt::NoFocus);
        e->setStyleSheet(QStringLiteral("background: #ececec;"));
    }
    return e;
}

// What a money field holds as it is left (a partner field recomputed from it); a text that is no
// amount counts as zero here, and the dialog's write refuses it.
inline Currency lerValor(const QLineEdit* e)
{
    return valorDigitado(e->text()).value_or(Currency());
}

// Typed letters shown and kept in upper case, the cursor where it was.
inline QLineEdit* maiusculas(QLineEdit* e)
{
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t != t.toUpper()) {
            const int c = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(c);
        }
    });
    return e;
}

// A date typed as dd/mm/yyyy over a mask; read back with lerData (invalid while incomplete).
inline QLineEdit* campoData(QWidget* pai, const QDate& d, const QString& nome = {})
{
    auto* e = new QLineEdit(pai);
    if (!nome.isEmpty())
        e->setObjectName(nome);
    e->setInputMask(QStringLiteral("00/00/0000;_"));
    e->setMaximumWidth(110);
    if (d.isValid())
        e->setText(d.toString(QStringLiteral("dd/MM/yyyy")));
    return e;
}

inline QDate lerData(const QLineEdit* e)
{
    return QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy"));
}

inline QPushButton* botaoAcao(QWidget* pai, QLayout* l, const QString& texto)
{
    auto* b = new QPushButton(texto, pai);
    b->setMinimumSize(84, 42);
    b->setFocusPolicy(Qt::NoFocus);
    l->addWidget(b);
    return b;
}

inline QLabel* rotuloValor(QWidget* pai)
{
    auto* l = new QLabel(pai);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(110);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace quorel::financeiro::tela
