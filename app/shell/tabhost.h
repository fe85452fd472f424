#pragma once
// TTDI: the main window's tabbed screens. Each tab holds one screen; a screen class has at most
// one tab when opened with multi = false (an open tab is brought forward). Closing a tab asks
// the screen to close; a screen that refuses keeps its tab. Tabs are reordered by dragging; a
// middle click or the close button closes a tab; right and middle clicks first make the tab
// under the pointer current. With a default screen, closing the current tab so that one other
// tab remains brings the default screen forward (or opens it).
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
    // With a default screen, which is shown at once.
    TTDI(QWidget* pai, const QString& classePadrao, const Fabrica& fabricaPadrao);
    ~TTDI() override;

    // The default screen (FormPadrao). A new default differing from the current one is shown
    // when no tab is open.
    void SetFormPadrao(const QString& classe, const Fabrica& fabrica);
    const QString& FormPadrao() const { return m_classePadrao; }
    // Calls `visitante` with the screen of every tab, in tab order, skipping tabs of the class
    // `naoExibir`.
    void VisualizarAbas(const std::function<void(QWidget*)>& visitante, const QString& naoExibir = {}) const;
    // Moves the current tab to position `destino` (what dropping a dragged tab does).
    void moverAbaAtiva(int destino);
    // Closes the tab at `indice` later, from the event loop (a screen asking to close itself).
    void WM_CLOSETAB(int indice);
    // Asks the host holding `tela` to close its tab; false when `tela` is in no tab.
    static bool fecharAbaDe(QWidget* tela);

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

signals:
    // A tab's screen became the current one: after it is created and whenever its tab is
    // entered again (the screen's activation: translation, the active form).
    void telaAtivada(QWidget* tela);
    // The last tab was closed (not by Fechar(true)): nothing is left to show.
    void semAbas();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void fecharAba(int indice);
    QWidget* novaAba(const QString& classe, const Fabrica& fabrica);

    QMenu* m_popup = nullptr;
    bool m_popupAtivo = false;
    QString m_classePadrao;
    Fabrica m_fabricaPadrao;
    bool m_fechandoTodas = false;
};

} // namespace quorel
