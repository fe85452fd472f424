#pragma once
// Builds the pages of a settings screen from their tables (campos.h): a caption and a control
// per field, in group boxes and a grid of caption/control pairs, bound to a FonteCampos. What
// is typed is written to the source when the control is left (or at once for lists, marks and
// radio buttons); a value the source refuses is shown as a message and the control shows the
// source's value again.
#include "admin/campos.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <functional>

class QPushButton;
class QWidget;

namespace quorel {
class Dialogos;
}

namespace quorel::admin {

class PaginasCampos : public QObject {
    Q_OBJECT
public:
    PaginasCampos(FonteCampos& fonte, Dialogos& dialogos, QObject* pai = nullptr);

    // The widget of one page (sub-pages as tabs of their own).
    QWidget* criarPagina(const Pagina& pagina, QWidget* pai);
    // The same inside a scroll area: a page taller than the window scrolls instead of being cut.
    QWidget* criarPaginaRolavel(const Pagina& pagina, QWidget* pai);
    // Every control shows its source's value again.
    void recarregar();
    // Writes what the controls hold and the source does not yet (the field still being typed
    // in). False (and the message shown) when the source refused a value.
    bool gravarPendentes();

    // The control of a field (the line edit of a folder field), and the button of a field.
    QWidget* controle(const QString& coluna) const { return m_controles.value(coluna); }
    QPushButton* botao(const QString& coluna) const { return m_botoes.value(coluna); }
    void focar(const QString& coluna);

    // A button was pressed: runs the source's action unless this is set (the screen takes the
    // actions that run in the background). The controls are reloaded afterwards.
    std::function<bool(const Campo&)> acionar;

private:
    struct Vinculo {
        const Campo* campo;
        QWidget* widget;
        std::function<void()> ler; // source -> control
        std::function<bool()> escrever; // control -> source when it differs; false when refused
    };
    QWidget* criarCampos(const Pagina& pagina, QWidget* pai);
    void vincular(const Campo& c, QWidget* w, std::function<void()> ler, std::function<bool()> escrever);
    bool escrever(const Campo& c, const QVariant& valor);
    void executarAcao(const Campo& c);
    bool eventFilter(QObject* o, QEvent* e) override;

    FonteCampos& m_fonte;
    Dialogos& m_dialogos;
    QList<Vinculo> m_vinculos;
    QHash<QString, QWidget*> m_controles;
    QHash<QString, QPushButton*> m_botoes;
    QHash<QObject*, const Campo*> m_saidas;
    bool m_carregando = false;
    bool m_gravandoPendentes = false;
};

} // namespace quorel::admin
