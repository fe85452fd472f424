#pragma once
// TfrmConfig: the window of the settings screen "Configurações" over ConfigLogica. Pages are
// listed on the left (Ctrl+PgDown / Ctrl+PgUp move between them); "F10 | Gravar" saves and
// closes, "Esc | Sair" asks and leaves; Enter moves to the next field. "Verificar Status" and
// "Testar Conexao" wait in the background with a "Cancelar" button.
#include "admin/configuracao.h"

#include <QDialog>

class QListWidget;
class QPushButton;
class QStackedWidget;

namespace quorel {
class TDados;
}

namespace quorel::admin {

class PaginasCampos;

class TfrmConfig : public QDialog {
    Q_OBJECT
public:
    TfrmConfig(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmConfig() override;

    ConfigLogica& logica() { return m_logica; }
    PaginasCampos& campos() { return *m_campos; }
    QListWidget* listaPaginas() const { return m_lista; }
    QStackedWidget* paginas() const { return m_paginas; }
    QPushButton* btnGravar() const { return m_gravar; }
    QPushButton* btnSair() const { return m_sair; }

    void gravar();
    // Shows the page of that title.
    void mostrarPagina(const QString& titulo);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    bool acionar(const Campo& c);
    void verificarStatus(bool nfce);
    void testarConexao();

    TDados& m_dados;
    Dialogos& m_dialogos;
    ConfigLogica m_logica;
    PaginasCampos* m_campos = nullptr;
    QListWidget* m_lista = nullptr;
    QStackedWidget* m_paginas = nullptr;
    QPushButton* m_gravar = nullptr;
    QPushButton* m_sair = nullptr;
    bool m_saindo = false;
};

} // namespace quorel::admin
