#pragma once
// The report preview: pages drawn by the same painter as the PDF, paging and zoom from the
// keyboard, print (F4), export to PDF (F6) and, where the screen allows it, to spreadsheet (F7)
// and CSV (F8); Esc leaves.
#include "report/ajustes.h"
#include "report/dados.h"
#include "report/operacoes.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;

namespace quorel::relatorio {

struct OpcoesVisualizacao {
    QString titulo; // window caption (default: "Visualização - " + the report's title)
    bool exportaPlanilha = false; // offer spreadsheet and CSV export
    AjustesImpressao impressao;
    // Save-file picker: (caption, suggested name, filter) -> chosen path or empty. Default: the
    // system's dialog.
    // The suggested name is a full path in JanelaVisualizacao::pastaExportacao().
    std::function<QString(const QString&, const QString&, const QString&)> escolherArquivo;
    // Shows a message. Default: a warning box.
    std::function<void(const QString&)> avisar;
    // Last word on the printer before printing; false cancels. Default: the print dialog when
    // MostraSetup is on.
    std::function<bool(QPrinter&)> configurarImpressora;
};

class JanelaVisualizacao : public QDialog {
    Q_OBJECT
public:
    // Where the save dialogs of "F6 | PDF" and the exports open: the folder of this session's
    // last export, else the data folder's "Relatorio".
    static QString pastaExportacao();
    // A document's title as a file name every file system takes: the characters some systems
    // refuse (\ / : * ? " < > | and control characters) give way ("Ag:1234-5" -> "Ag 1234-5"),
    // no dot or blank at the end.
    static QString nomeDeArquivo(const QString& titulo);
    JanelaVisualizacao(Documento documento, OpcoesVisualizacao opcoes, QWidget* pai = nullptr);

    const Documento& documento() const { return m_doc; }
    int pagina() const { return m_pagina; }
    int paginas() const { return int(m_doc.paginas.size()); }
    void irPara(int pagina);
    // 0 = page width; otherwise a factor (1.0 = 100%).
    void setZoom(double zoom);
    QString textoPagina() const;

    bool imprimir();
    bool exportarPdf();
    bool exportarPlanilha();
    bool exportarCsv();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    static QString& ultimaPastaExportacao();
    void desenhar();
    QString escolher(const QString& titulo, const QString& extensao, const QString& filtro);
    void avisar(const QString& texto);

    Documento m_doc;
    OpcoesVisualizacao m_opcoes;
    int m_pagina = 0;
    double m_zoom = 0;
    QScrollArea* m_rolagem = nullptr;
    QLabel* m_imagem = nullptr;
    QLabel* m_rotulo = nullptr;
    QComboBox* m_zoomCombo = nullptr;
    QPushButton* m_planilha = nullptr;
    QPushButton* m_csv = nullptr;
};

// Prints on the printer the settings name (the print dialog first when MostraSetup is on, or
// the configurarImpressora hook); problems are told through avisar. False when nothing printed.
bool imprimirDocumento(QWidget* pai, const Documento& documento, const OpcoesVisualizacao& opcoes);

// The preview when MostraPreview is on (the default), otherwise straight to the printer.
bool mostrarOuImprimir(QWidget* pai, Documento documento, OpcoesVisualizacao opcoes);

// The entry point the screens call: finds the template by name, lays it out over the data and
// shows the preview modally (or prints, when MostraPreview is off). A template found nowhere, a dataset missing or a bad file is told
// to the user ("Modelo de relatório não encontrado: " + name, ...) and gives false.
bool visualizarRelatorio(QWidget* pai, const QString& modelo, const Dados& dados, const Variaveis& variaveis = {},
                         OpcoesVisualizacao opcoes = {}, const QString& pastaRelatorio = {});

} // namespace quorel::relatorio
