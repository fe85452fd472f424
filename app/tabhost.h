#pragma once
// TTDI: the main window's tabbed screens. Each tab holds one screen; a screen class has at most
// one tab when opened with multi = false (an open tab is brought forward). Closing a tab asks
// the screen to close; a screen that refuses keeps its tab.
#include <QPointer>
#include <QString>
#include <QTabWidget>
#include <functional>

class QMenu;

namespace quorel {

class TTDI : public QTabWidget {
    Q_OBJECT
public:
    using Fabrica = std::function<QWidget*(QWidget* pai)>;

    explicit TTDI(QWidget* pai = nullptr);
    ~TTDI() override;

    // Shows the screen of `classe` in a tab: with multi false an existing tab of that class is
    // made current (the next one after the current when several exist), otherwise a new tab is
    // created by `fabrica`. Returns the screen shown.
    QWidget* MostrarFormulario(const QString& classe, const Fabrica& fabrica, bool multi = false);
    // Closes the current tab, or every tab (from the last to the first) when todas is true.
    void Fechar(bool todas);
    // The screen of a tab, or nullptr when the index is out of range.
    QWidget* Formulario(int pagina) const;
    // The class a tab was opened for.
    QString classeDaPagina(int pagina) const;
    // Ctrl+F4 and the tab pop-up menu ("Fechar janela", "Fechar todas as janelas").
    void SetMostrarMenuPopup(bool mostrar);
    bool GetMostrarMenuPopup() const { return m_popup != nullptr && m_popupAtivo; }

private:
    void fecharAba(int indice);
    QWidget* novaAba(const QString& classe, const Fabrica& fabrica);

    QMenu* m_popup = nullptr;
    bool m_popupAtivo = false;
};

} // namespace quorel
