#pragma once
// What the finance screens build their fields from: code drop-downs, money boxes, action
// buttons, bold value labels and the list colours.
#include "base/currency.h"
#include "base/valor_digitado.h"
#include "finance/formas_pagamento.h"

#include <QColor>
#include <QComboBox>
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
