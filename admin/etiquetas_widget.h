#pragma once
// The tab "Etiquetas" of the settings screen, over EtiquetasLogica: the page "Lista" (F2 Novo,
// F3 Alterar, Del Remover, F6 Exportar, F7 Importar) and the page "Configurações" (the layout,
// its five field rows at most, F5 Visualizar, F8 Imprimir, F9 Gravar, F11 search the ports;
// Esc returns to the list).
#include "admin/etiquetas.h"

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::admin {

class PreviaEtiqueta;

class PaginaEtiquetas : public QWidget {
    Q_OBJECT
public:
    PaginaEtiquetas(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);

    void recarregar();
    void novo();
    void alterar();
    void remover();
    void exportar();
    void importar();
    // The layout page's buttons.
    bool gravar();
    // The settings screen's own save: a layout being edited is saved with it. False when it could
    // not be saved (the message was shown; the screen stays open).
    bool gravarSeEditando();
    void visualizar();
    void imprimir();
    void buscarPortas();
    void voltar();
    // Adds a field row (refused without a message past five).
    void adicionarCampo();

    QStackedWidget* paginas() const { return m_paginas; }
    QTableWidget* lista() const { return m_lista; }
    QTableWidget* grade() const { return m_grade; }
    QLineEdit* descricao() const { return m_descricao; }
    QComboBox* porta() const { return m_porta; }
    QComboBox* modelo() const { return m_modelo; }
    LayoutEtiqueta layoutDaTela() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostrar(const LayoutEtiqueta& l);
    int codigoSelecionado() const;
    TDados& m_dados;
    Dialogos& m_dialogos;
    EtiquetasLogica m_logica;
    LayoutEtiqueta m_atual;
    QStackedWidget* m_paginas;
    QTableWidget* m_lista;
    QTableWidget* m_grade;
    QLineEdit* m_descricao;
    QDoubleSpinBox* m_largura;
    QDoubleSpinBox* m_altura;
    QDoubleSpinBox* m_esquerda;
    QDoubleSpinBox* m_topo;
    QSpinBox* m_colunas;
    QDoubleSpinBox* m_barraAltura;
    QDoubleSpinBox* m_barraLargura;
    QDoubleSpinBox* m_barraFina;
    QComboBox* m_porta;
    QComboBox* m_modelo;
    QComboBox* m_dpi;
    QComboBox* m_backfeed;
    PreviaEtiqueta* m_previa;
};

} // namespace quorel::admin
