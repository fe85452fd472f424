#pragma once
// The dialogs the transport desks share: the emission editor's frame (its bar of "F2 |" keys,
// F12 leaving after a confirmation from the button and at once from the key, Esc held back so a
// half-typed document is not dropped) and the import window's boxes (the company and number of
// a document stored here, or the path of an XML file when "Ler XML" is checked).
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::transporte {

class EditorDaMesa : public QDialog {
public:
    QPushButton* botao(int tecla) const { return m_botoes.value(tecla); }
    // Tests open the registers their own way; by default each one is shown modally.
    std::function<void(int tecla)> abrirCadastro;

protected:
    EditorDaMesa(TDados& dados, Dialogos& dialogos, QWidget* pai);
    // The bar of the keys, "F2 | Gravar" to "F8 | Veículos", the sender's register on F9 where
    // 'remetente', and "F12 | Sair", whose button asks before leaving.
    QHBoxLayout* montarTeclas(bool remetente);
    // What the key (or its button) does.
    virtual void acao(int tecla) = 0;
    void keyPressEvent(QKeyEvent* e) override;

    TDados& m_dados;
    Dialogos& m_dialogos;
    QHash<int, QPushButton*> m_botoes;
    // While the fields are filled from the document, what they signal is not written back.
    bool m_carregando = false;
    QHash<QString, QWidget*> m_campos;
    QWidget* m_cabecalho = nullptr;
    QLabel* m_situacao = nullptr;
    QTabWidget* m_paginas = nullptr;
};

class JanelaImportacao : public QDialog {
public:
    QCheckBox* lerXml() const { return m_lerXml; }

protected:
    JanelaImportacao(TDados& dados, Dialogos& dialogos, QWidget* pai);
    // The boxes, "Ler XML" made before the others where 'marcaPrimeiro' (the order Enter follows).
    void criarCampos(bool marcaPrimeiro);
    // The company (or the path) on line 'linha' of 'g', the number on the next.
    void posicionar(QGridLayout* g, int linha);
    // The boxes of the mode checked shown, the others hidden.
    void mostrarModo();

    TDados& m_dados;
    Dialogos& m_dialogos;
    QComboBox* m_empresa = nullptr;
    QLineEdit* m_numero = nullptr;
    QLineEdit* m_caminho = nullptr;
    QPushButton* m_procurar = nullptr;
    QCheckBox* m_lerXml = nullptr;
    QLabel* m_rotulo = nullptr;
    QLabel* m_rotuloNumero = nullptr;
};

} // namespace quorel::transporte
