/*
 * Lays a report out and shows it in a modal dialog, one page at a time as an image, or sends it to
 * a printer or to PDF, spreadsheet and CSV files. visualizarRelatorio prepares the document,
 * mostrarOuImprimir chooses between dialog and printer, and imprimirDocumento prints for both
 * routes. In the dialog, buttons and keys lead to the same methods, and page and zoom changes end
 * in desenhar, which renders again from m_doc, m_pagina and m_zoom. The exports share escolher,
 * whose remembered folder outlives the window. An Erro ends as a message and a false result.
 */
#include "report/ui/visualizacao.h"

#include "base/errors.h"
#include "base/home.h"
#include "report/exportacao.h"
#include "report/pintor.h"
#include "report/registro.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quorel::relatorio {

namespace {

QPushButton* botao(QWidget* pai, const QString& texto, QLayout* layout)
{
    auto* b = new QPushButton(texto, pai);
    // A focused button would use the arrow keys to move the focus between buttons, and they would
    // not reach keyPressEvent as page turns.
    b->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(b);
    return b;
}

} // namespace

JanelaVisualizacao::JanelaVisualizacao(Documento documento, OpcoesVisualizacao opcoes, QWidget* pai)
    : QDialog(pai)
    , m_doc(std::move(documento))
    , m_opcoes(std::move(opcoes))
{
    setWindowTitle(m_opcoes.titulo.isEmpty() ? QStringLiteral("Visualização - ") + m_doc.titulo : m_opcoes.titulo);
    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(4, 4, 4, 4);

    auto* barra = new QHBoxLayout;
    auto* primeira = botao(this, QStringLiteral("|< Primeira"), barra);
    auto* anterior = botao(this, QStringLiteral("< Anterior"), barra);
    m_rotulo = new QLabel(this);
    m_rotulo->setMinimumWidth(120);
    m_rotulo->setAlignment(Qt::AlignCenter);
    barra->addWidget(m_rotulo);
    auto* proxima = botao(this, QStringLiteral("Próxima >"), barra);
    auto* ultima = botao(this, QStringLiteral("Última >|"), barra);
    barra->addSpacing(12);
    barra->addWidget(new QLabel(QStringLiteral("Zoom:"), this));
    m_zoomCombo = new QComboBox(this);
    m_zoomCombo->setFocusPolicy(Qt::NoFocus);
    // Each entry carries its zoom factor as item data. 0.0 means page width and equals the initial
    // m_zoom, so the first entry already agrees with the first drawing.
    m_zoomCombo->addItem(QStringLiteral("Largura da página"), 0.0);
    // The factors 0.5, 0.75, 1.0, 1.5 and 2.0 are exact in binary, as are the 0.25 steps of the
    // keyboard, so findData in setZoom can match them by equality.
    for (int z : {50, 75, 100, 150, 200})
        m_zoomCombo->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    barra->addWidget(m_zoomCombo);
    barra->addStretch();
    principal->addLayout(barra);

    m_rolagem = new QScrollArea(this);
    m_rolagem->setAlignment(Qt::AlignHCenter);
    m_rolagem->setBackgroundRole(QPalette::Dark);
    m_imagem = new QLabel;
    m_imagem->setAlignment(Qt::AlignCenter);
    // The scroll area takes ownership of the label, which is why it was created without a parent.
    m_rolagem->setWidget(m_imagem);
    // The label keeps the size desenhar gives it instead of being stretched to the viewport;
    // scroll bars appear when the page is larger.
    m_rolagem->setWidgetResizable(false);
    principal->addWidget(m_rolagem, 1);

    auto* rodape = new QHBoxLayout;
    auto* imprimirB = botao(this, QStringLiteral("F4 | Imprimir"), rodape);
    auto* pdf = botao(this, QStringLiteral("F6 | PDF"), rodape);
    m_planilha = botao(this, QStringLiteral("F7 | Planilha"), rodape);
    m_csv = botao(this, QStringLiteral("F8 | CSV"), rodape);
    // keyPressEvent tests the same option for F7 and F8, so a hidden button has no working
    // shortcut either.
    m_planilha->setVisible(m_opcoes.exportaPlanilha);
    m_csv->setVisible(m_opcoes.exportaPlanilha);
    rodape->addStretch();
    rodape->addWidget(new QLabel(QStringLiteral("PgUp/PgDn: páginas   +/-: zoom"), this));
    rodape->addStretch();
    auto* sair = botao(this, QStringLiteral("Esc | Sair"), rodape);
    principal->addLayout(rodape);

    // The four paging buttons may ask for a page outside the document, such as -1 from the first
    // page; irPara brings it back into range.
    connect(primeira, &QPushButton::clicked, this, [this] { irPara(0); });
    connect(anterior, &QPushButton::clicked, this, [this] { irPara(m_pagina - 1); });
    connect(proxima, &QPushButton::clicked, this, [this] { irPara(m_pagina + 1); });
    connect(ultima, &QPushButton::clicked, this, [this] { irPara(paginas() - 1); });
    // activated fires for a choice made by the user, not for setCurrentIndex, so setZoom can
    // update the combo without being called again from here.
    connect(m_zoomCombo, &QComboBox::activated, this, [this](int i) { setZoom(m_zoomCombo->itemData(i).toDouble()); });
    connect(imprimirB, &QPushButton::clicked, this, [this] { imprimir(); });
    connect(pdf, &QPushButton::clicked, this, [this] { exportarPdf(); });
    connect(m_planilha, &QPushButton::clicked, this, [this] { exportarPlanilha(); });
    connect(m_csv, &QPushButton::clicked, this, [this] { exportarCsv(); });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);

    resize(1000, 720);
    m_rolagem->viewport()->installEventFilter(this);
    // Reads m_rotulo, m_rolagem and m_imagem, so it has to follow the creation of all three.
    desenhar();
}

QString JanelaVisualizacao::textoPagina() const
{
    // m_pagina counts from 0 and the text from 1: index 2 of 5 pages reads "Página 3 de 5". An
    // empty document reads "Página 0 de 0".
    return QStringLiteral("Página %1 de %2").arg(paginas() == 0 ? 0 : m_pagina + 1).arg(paginas());
}

void JanelaVisualizacao::irPara(int pagina)
{
    // With 5 pages, 7 becomes 4 and -1 becomes 0. The inner max matters for an empty document: the
    // upper bound would be -1, below the lower one, which std::clamp does not allow.
    const int p = std::clamp(pagina, 0, std::max(0, paginas() - 1));
    // Asking for the current page, as PgDn on the last page does after the clamp, neither renders
    // again nor loses the scroll position.
    if (p == m_pagina)
        return;
    m_pagina = p;
    desenhar();
    m_rolagem->verticalScrollBar()->setValue(0);
}

void JanelaVisualizacao::setZoom(double zoom)
{
    // Zero has to survive the clamp because it selects page width; a negative factor also ends
    // there, and anything above 4.0 becomes 4.0.
    m_zoom = std::clamp(zoom, 0.0, 4.0);
    const int i = m_zoomCombo->findData(m_zoom);
    if (i >= 0)
        m_zoomCombo->setCurrentIndex(i);
    desenhar();
}

void JanelaVisualizacao::desenhar()
{
    m_rotulo->setText(textoPagina());
    const double telaDpi = logicalDpiX() > 0 ? logicalDpiX() : 96.0;
    double dpi = telaDpi * (m_zoom > 0 ? m_zoom : 1.0);
    if (m_zoom <= 0) {
        // The 24 pixels leave some room beside the page, and the minimum of 200 keeps the width
        // positive when the viewport is tiny or not laid out yet.
        const int largura = std::max(200, m_rolagem->viewport()->width() - 24);
        // Dividing the paper width by 25.4 turns millimetres into inches, and pixels over inches
        // give the resolution. For a width of 210 and a viewport of 850 pixels: 826 / 8.27 is
        // about 99.9 dpi.
        dpi = largura / (m_doc.papel.width() / 25.4);
    }
    QImage img = imagemPagina(m_doc, m_pagina, dpi);
    m_imagem->setPixmap(QPixmap::fromImage(img));
    // Since the scroll area does not resize its widget, the label must follow the new image size
    // here, or the page would be cut off at the old one.
    m_imagem->resize(img.size());
}

// "Largura da página" follows the viewport itself: the dialog's own resize comes before its
// layout has resized the scroll area, so the page was drawn for the old, smaller width.
bool JanelaVisualizacao::eventFilter(QObject* objeto, QEvent* e)
{
    // Only page width depends on the viewport; with a fixed factor the image stays the same, so
    // rendering again would be wasted work.
    if (objeto == m_rolagem->viewport() && e->type() == QEvent::Resize && m_zoom <= 0)
        desenhar();
    // The resize is only observed here. Passing on the base result lets the viewport still receive
    // the event.
    return QDialog::eventFilter(objeto, e);
}

void JanelaVisualizacao::keyPressEvent(QKeyEvent* e)
{
    // Handled keys return; those that break out of the switch go to QDialog at the end.
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_PageDown:
    case Qt::Key_Right:
        irPara(m_pagina + 1);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
        irPara(m_pagina - 1);
        return;
    case Qt::Key_Home:
        irPara(0);
        return;
    case Qt::Key_End:
        irPara(paginas() - 1);
        return;
    case Qt::Key_Plus:
    // On many keyboards plus shares its key with the equals sign, so zooming in works without
    // Shift.
    case Qt::Key_Equal: {
        // Page width has no factor to step from, so stepping starts at 100%: the first plus gives
        // 1.25 and the first minus 0.75.
        const double atual = m_zoom > 0 ? m_zoom : 1.0;
        setZoom(std::min(4.0, atual + 0.25));
        return;
    }
    case Qt::Key_Minus: {
        const double atual = m_zoom > 0 ? m_zoom : 1.0;
        // The floor of 0.25 keeps repeated minus presses from reaching 0, which setZoom would take
        // as page width.
        setZoom(std::max(0.25, atual - 0.25));
        return;
    }
    case Qt::Key_Asterisk:
        setZoom(0);
        return;
    case Qt::Key_F4:
        imprimir();
        return;
    case Qt::Key_P:
        if (ctrl) {
            imprimir();
            return;
        }
        break;
    case Qt::Key_F6:
        exportarPdf();
        return;
    case Qt::Key_F7:
        // Where the option is off the key is still consumed, without any message.
        if (m_opcoes.exportaPlanilha)
            exportarPlanilha();
        return;
    case Qt::Key_F8:
        if (m_opcoes.exportaPlanilha)
            exportarCsv();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

void JanelaVisualizacao::avisar(const QString& texto)
{
    if (m_opcoes.avisar)
        m_opcoes.avisar(texto);
    else
        QMessageBox::warning(this, QStringLiteral("Atenção"), texto);
}

QString& JanelaVisualizacao::ultimaPastaExportacao()
{
    // One value for the whole process, shared by every preview window. It is returned by reference
    // because escolher writes to it.
    static QString pasta;
    return pasta;
}

QString JanelaVisualizacao::pastaExportacao()
{
    // The folder of the last export of this session; the first time, the reports' folder of the
    // data folder (never the folder the program happened to be started from).
    const QString& ultima = ultimaPastaExportacao();
    // The remembered folder may have been removed or unmounted since, and then the default folder
    // is used again.
    if (!ultima.isEmpty() && QDir(ultima).exists())
        return ultima;
    const QString pasta = Home::caminho(QStringLiteral("Relatorio"));
    QDir().mkpath(pasta);
    return pasta;
}

QString JanelaVisualizacao::nomeDeArquivo(const QString& titulo)
{
    QString nome;
    nome.reserve(titulo.size());
    // A colon becomes a blank, the other refused characters a hyphen, and control characters such
    // as tabs and line breaks are dropped.
    for (const QChar c : titulo) {
        if (c == u':')
            nome += u' ';
        else if (c == u'/' || c == u'\\' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|')
            nome += u'-';
        else if (c.unicode() >= 32)
            nome += c;
    }
    // Runs of blanks left by the replacement shrink to one. "Ag: 1/2 ." becomes "Ag  1-2 ." in the
    // loop, then "Ag 1-2 ." here, and "Ag 1-2" after the trimming below.
    nome = nome.simplified();
    // A loop, because removing a dot can uncover a blank or another dot. A title made only of dots
    // ends empty and takes the default name.
    while (nome.endsWith(u'.') || nome.endsWith(u' '))
        nome.chop(1);
    return nome.isEmpty() ? QStringLiteral("Relatorio") : nome;
}

QString JanelaVisualizacao::escolher(const QString& titulo, const QString& extensao, const QString& filtro)
{
    const QString base = nomeDeArquivo(m_doc.titulo);
    const QString sugestao = QDir(pastaExportacao()).filePath(base + extensao);
    QString arq = m_opcoes.escolherArquivo ? m_opcoes.escolherArquivo(titulo, sugestao, filtro)
                                           : QFileDialog::getSaveFileName(this, titulo, sugestao, filtro);
    // A name typed without the extension gets it: "vendas" becomes "vendas.pdf", while
    // "vendas.PDF" stays as it is.
    if (!arq.isEmpty() && !arq.endsWith(extensao, Qt::CaseInsensitive))
        arq += extensao;
    // Remembered as soon as a file is chosen, before the export runs, so a failed export still
    // moves the folder; cancelling leaves it alone.
    if (!arq.isEmpty())
        ultimaPastaExportacao() = QFileInfo(arq).absolutePath();
    return arq;
}

// False covers both a cancelled choice and a failed export, but only the failure shows a message.
// Exceptions other than Erro pass through to the caller.
bool JanelaVisualizacao::exportarPdf()
{
    const QString arq = escolher(QStringLiteral("Exportar para PDF"), QStringLiteral(".pdf"), QStringLiteral("Documento PDF (*.pdf)"));
    if (arq.isEmpty())
        return false;
    try {
        InformacaoPdf info;
        info.titulo = m_doc.titulo;
        salvarPdf(m_doc, arq, info);
        return true;
    } catch (const Erro& e) {
        avisar(e.mensagem());
        return false;
    }
}

// Does not test exportaPlanilha itself; the button's visibility and the F7 key do, so a direct
// call exports regardless of the option.
bool JanelaVisualizacao::exportarPlanilha()
{
    const QString arq = escolher(QStringLiteral("Exportar para planilha"), QStringLiteral(".xlsx"), QStringLiteral("Planilha (*.xlsx)"));
    if (arq.isEmpty())
        return false;
    try {
        exportarXlsx(m_doc, arq);
        return true;
    } catch (const Erro& e) {
        avisar(e.mensagem());
        return false;
    }
}

bool JanelaVisualizacao::exportarCsv()
{
    const QString arq = escolher(QStringLiteral("Exportar para CSV"), QStringLiteral(".csv"), QStringLiteral("Texto separado por ponto e vírgula (*.csv)"));
    if (arq.isEmpty())
        return false;
    try {
        // The qualification is needed: inside the class the member of the same name hides the free
        // function.
        relatorio::exportarCsv(m_doc, arq);
        return true;
    } catch (const Erro& e) {
        avisar(e.mensagem());
        return false;
    }
}

bool JanelaVisualizacao::imprimir()
{
    return imprimirDocumento(this, m_doc, m_opcoes);
}

bool imprimirDocumento(QWidget* pai, const Documento& documento, const OpcoesVisualizacao& opcoes)
{
    auto avisar = [&](const QString& t) {
        if (opcoes.avisar)
            opcoes.avisar(t);
        else
            QMessageBox::warning(pai, QStringLiteral("Atenção"), t);
    };
    QPrinter impressora(QPrinter::HighResolution);
    // The settings go in first, so the hook or the dialog starts from them and has the last word.
    ajustarImpressora(impressora, opcoes.impressao);
    // A hook replaces the dialog altogether: when one is set, MostraSetup is not looked at.
    if (opcoes.configurarImpressora) {
        if (!opcoes.configurarImpressora(impressora))
            return false;
    } else if (opcoes.impressao.MostraSetup) {
        QPrintDialog dlg(&impressora, pai);
        dlg.setWindowTitle(QStringLiteral("Imprimir"));
        if (dlg.exec() != QDialog::Accepted)
            return false;
    }
    // Only native output needs an installed printer. If the hook or the dialog switched to PDF
    // output, printing goes on without one.
    if (impressora.outputFormat() == QPrinter::NativeFormat && QPrinterInfo::availablePrinters().isEmpty()) {
        avisar(QStringLiteral("Nenhuma impressora instalada. Instale uma impressora ou exporte o relatório para PDF."));
        return false;
    }
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        relatorio::imprimir(documento, impressora);
        QApplication::restoreOverrideCursor();
        return true;
    } catch (const Erro& e) {
        // Override cursors stack, so each set needs its own restore. It comes before the message
        // so the user does not answer the box under a wait cursor.
        QApplication::restoreOverrideCursor();
        avisar(e.mensagem());
        return false;
    }
}

bool mostrarOuImprimir(QWidget* pai, Documento documento, OpcoesVisualizacao opcoes)
{
    if (!opcoes.impressao.MostraPreview)
        return imprimirDocumento(pai, documento, opcoes);
    // exec blocks until the window closes, so the dialog can live on the stack and own the
    // document and options moved into it.
    JanelaVisualizacao janela(std::move(documento), std::move(opcoes), pai);
    janela.setWindowState(janela.windowState() | Qt::WindowMaximized);
    janela.exec();
    // True means the preview was shown, whether or not anything was printed or exported from it.
    return true;
}

bool visualizarRelatorio(QWidget* pai, const QString& modelo, const Dados& dados, const Variaveis& variaveis,
                         OpcoesVisualizacao opcoes, const QString& pastaRelatorio)
{
    // Declared outside the try so that it outlives it: the preview then runs outside this handler
    // and with the normal cursor restored.
    Documento doc;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        doc = prepararRelatorio(modelo, dados, variaveis, pastaRelatorio);
        QApplication::restoreOverrideCursor();
    } catch (const Erro& e) {
        QApplication::restoreOverrideCursor();
        if (opcoes.avisar)
            opcoes.avisar(e.mensagem());
        else
            QMessageBox::warning(pai, QStringLiteral("Atenção"), e.mensagem());
        return false;
    }
    return mostrarOuImprimir(pai, std::move(doc), std::move(opcoes));
}

} // namespace quorel::relatorio
