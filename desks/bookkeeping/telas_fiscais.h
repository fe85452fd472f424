#pragma once
// The windows of the Sintegra file, the two tax tables and the four fiscal reports, thin over
// SintegraLogica, IcmsLogica, LcpLogica and RelatorioFiscalLogica. All keyboard-driven: Enter
// advances, the function keys written on the buttons run them, Esc closes.
#include "desks/bookkeeping/relatorios_fiscais.h"
#include "desks/bookkeeping/sintegra_geracao.h"
#include "desks/bookkeeping/tabelas_fiscais.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace quorel {

class Dialogos;
class TDados;

// Registers the menu items "MNSintegra", "MNTabelaICMS", "MnRelEstoqueFiscal",
// "InventrioporCSOSNCST1", "MNRelVendasCFOPCSOSN1" and "RelaVdProdMono".
void registrarTelasFiscais();

// "Sintegra": the header, the period (leaving "Inicial" ends it with its month, or today), the
// inventory and "Gerar" (F2), the lines in the memo, the file's path and F8 to open its folder.
class TfrmSintegra : public QDialog {
    Q_OBJECT
public:
    TfrmSintegra(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr, const QDate& hoje = QDate::currentDate());
    SintegraLogica& logica() { return m_logica; }
    void btnGerarClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostrarCaminho();
    SintegraLogica m_logica;
    QDate m_hoje;
    QComboBox* m_finalidade = nullptr;
    QLineEdit *m_inicial = nullptr, *m_final = nullptr, *m_inventario = nullptr, *m_caminho = nullptr;
    QCheckBox* m_gerarInventario = nullptr;
    QPlainTextEdit* m_memo = nullptr;
};

// "Tabela de ICMS": origins in rows, destinations in columns; F6 the search, Esc closes.
class TFrmICMS : public QDialog {
    Q_OBJECT
public:
    TFrmICMS(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    IcmsLogica& logica() { return m_logica; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void pesquisar();
    IcmsLogica m_logica;
    Dialogos& m_dialogos;
    QLineEdit* m_pesquisa = nullptr;
    QTableWidget* m_grade = nullptr;
    bool m_carregando = false;
};

// "Lista de Serviços": the list (F2 new, F3 change, F4 print, F6 search, Esc leave) and the
// register page (F5 save, Esc cancel).
class TfrmLCP : public QDialog {
    Q_OBJECT
public:
    TfrmLCP(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    LcpLogica& logica() { return m_logica; }
    // "F4 | Imprimir" hands the report here (a preview by default).
    std::function<void(const QString& modelo, const relatorio::Dados& dados)> mostrar;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void pesquisar();
    void titulos();
    void novo();
    void alterar();
    void gravar();
    void cancelar();
    void imprimir();
    TDados& m_dados;
    Dialogos& m_dialogos;
    LcpLogica m_logica;
    QStackedWidget* m_paginas = nullptr;
    QTableWidget* m_grade = nullptr;
    QGroupBox* m_grupoPesquisa = nullptr;
    QLineEdit* m_pesquisa = nullptr;
    QLineEdit *m_codigo = nullptr, *m_nome = nullptr;
    QCheckBox* m_ativo = nullptr;
    QPushButton* m_imprimir = nullptr;
};

// The four report parameter screens.
class TfrmParRelatorioFiscal : public QDialog {
    Q_OBJECT
public:
    TfrmParRelatorioFiscal(TDados& dados, RelatorioFiscal tipo, QWidget* pai = nullptr, const QDate& hoje = QDate::currentDate());
    RelatorioFiscalLogica& logica() { return m_logica; }
    // "F4 | Imprimir" hands the report here (a preview by default).
    std::function<void(const RelatorioFiscalLogica::Pedido&)> mostrar;
    void imprimir();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void ler();
    RelatorioFiscalLogica m_logica;
    QComboBox *m_referencia = nullptr, *m_codigo = nullptr, *m_produto = nullptr;
    QComboBox *m_tipo = nullptr, *m_opcao = nullptr;
    QCheckBox* m_informar = nullptr;
    QDateEdit *m_inicio = nullptr, *m_fim = nullptr;
};

} // namespace quorel
