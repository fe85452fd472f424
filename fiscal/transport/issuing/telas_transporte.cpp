/*
 * Small helpers for the transport windows: a two-line function-key button, a wrapper that shows
 * failures as error messages, and a code and text list read from a query.
 */
#include "fiscal/transport/issuing/telas_transporte.h"

#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "db/conexao.h"

#include <QPushButton>
#include <QSqlQuery>

namespace quorel::transporte {

QPushButton* botaoTecla(const QString& tecla, const QString& texto, QWidget* pai)
{
    auto* b = new QPushButton(tecla + u'\n' + texto, pai);
    b->setAutoDefault(false);
    // Clicking the button leaves the keyboard focus in the field being edited, and without
    // auto-default Enter in a dialog does not press it.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(44);
    b->setMinimumWidth(0);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

void executarComAviso(Dialogos& d, const std::function<void()>& f)
{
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
    QList<QPair<QString, QString>> r { { QString(), QString() } };
    // The company is bound only if the SQL has a question mark, since the number of values has to
    // match the placeholders; one value is supplied, so the query may have one placeholder at
    // most.
    QSqlQuery q = c.executar(sql, sql.contains(u'?') ? QVariantList { empresa } : QVariantList {});
    while (q.next())
        r << qMakePair(q.value(0).toString(), q.value(1).toString());
    return r;
}

} // namespace quorel::transporte
