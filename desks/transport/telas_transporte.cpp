/*
 * Builds the desks' buttons, fills code lists and the company box from the database, and runs an
 * action so that its exceptions become messages on screen.
 */
#include "desks/transport/telas_transporte.h"

#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "db/conexao.h"

#include <QComboBox>
#include <QPushButton>
#include <QSqlQuery>

namespace quorel::transporte {

QPushButton* botaoTecla(const QString& tecla, const QString& texto, QWidget* pai)
{
    return botaoLegenda(tecla + u'\n' + texto, pai);
}

QPushButton* botaoLegenda(const QString& legenda, QWidget* pai, int altura)
{
    auto* b = new QPushButton(legenda, pai);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(altura);
    b->setMinimumWidth(0);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

void executarComAviso(Dialogos& d, const std::function<void()>& f)
{
    // What is thrown and is neither an Erro nor a std::exception still leaves this function.
    try {
        f();
    } catch (const Erro& e) {
        d.mensagem(e.mensagem(), Dialogos::Tipo::Erro);
    } catch (const std::exception& e) {
        d.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
    }
}

QList<QPair<QString, QString>> listaDeCodigos(Conexao& c, const QString& sql, int empresa)
{
    QList<QPair<QString, QString>> r {{QString(), QString()}};
    // A single value is bound, so sql may hold at most one placeholder; a question mark inside a
    // quoted text counts as one too.
    QSqlQuery q = c.executar(sql, sql.contains(u'?') ? QVariantList {empresa} : QVariantList {});
    while (q.next())
        r << qMakePair(q.value(0).toString(), q.value(1).toString());
    return r;
}

void listarEmpresas(QComboBox* caixa, Conexao& c, int atual)
{
    QSqlQuery q = c.executar(QStringLiteral("SELECT CODIGO, RAZAO FROM EMPRESA ORDER BY RAZAO"));
    while (q.next()) {
        // The code is kept as item data, so callers can read it back from the selected entry. When
        // no row equals atual, the selection is not touched here.
        caixa->addItem(q.value(1).toString(), q.value(0));
        if (q.value(0).toInt() == atual)
            caixa->setCurrentIndex(caixa->count() - 1);
    }
}

} // namespace quorel::transporte
