/*
 * Shows the program's questions and messages as modal Qt boxes and pickers, each call returning
 * only once the user has answered. The active window is looked up at each call, so a box opened
 * from a dialog sits over that dialog. Cancelling a prompt or picker comes back as nullopt, and
 * dismissing a confirmation counts as no.
 */
#include "app/forms/dialogos_qt.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace quorel {

namespace {
// Null when no window of the application is active; the box then opens without a parent.
QWidget* pai()
{
    return QApplication::activeWindow();
}
} // namespace

// The box must already hold the standard Yes and No buttons: button() returns null for a missing
// one, and the result is used unchecked.
void DialogosQt::prepararConfirmacao(QMessageBox& box)
{
    // S and N answer the question (the box takes a button's underlined letter without Alt). Enter
    // answers the default, Não, as Esc does: a scanner's closing Enter or a stray one never
    // confirms what was asked (a cancellation, a deletion).
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Não"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
}

void DialogosQt::mensagem(const QString& texto, Tipo tipo, const QString& titulo)
{
    const QString t = titulo.isEmpty() ? QStringLiteral("Quorel") : titulo;
    switch (tipo) {
    case Tipo::Informacao:
        QMessageBox::information(pai(), t, texto);
        break;
    case Tipo::Aviso:
        QMessageBox::warning(pai(), t, texto);
        break;
    case Tipo::Erro:
        QMessageBox::critical(pai(), t, texto);
        break;
    }
}

void DialogosQt::mensagemDetalhada(const QString& texto, const QString& detalhe, Tipo tipo)
{
    // The box is built by hand because the static helpers of QMessageBox take no detail text. An
    // empty detail adds no details button.
    const QMessageBox::Icon icone = tipo == Tipo::Erro ? QMessageBox::Critical
        : tipo == Tipo::Aviso                          ? QMessageBox::Warning
                                                       : QMessageBox::Information;
    QMessageBox box(icone, QStringLiteral("Quorel"), texto, QMessageBox::Ok, pai());
    box.setDetailedText(detalhe);
    box.exec();
}

bool DialogosQt::confirmar(const QString& texto, const QString& titulo)
{
    QMessageBox box(QMessageBox::Question, titulo, texto, QMessageBox::Yes | QMessageBox::No, pai());
    prepararConfirmacao(box);
    // Closing the box by its window button gives the escape button's answer, No, and so returns
    // false.
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> DialogosQt::perguntar(const QString& titulo, const QString& rotulo, const QString& valor,
                                             bool senha)
{
    bool ok = false;
    const QString r = QInputDialog::getText(pai(), titulo, rotulo, senha ? QLineEdit::Password : QLineEdit::Normal,
                                            valor, &ok);
    // Only `ok` tells a cancel from an accepted empty text, which is returned as an empty string.
    if (!ok)
        return std::nullopt;
    return r;
}

std::optional<QString> DialogosQt::abrirArquivo(const QString& titulo, const QString& filtro, const QString& pasta)
{
    const QString r = QFileDialog::getOpenFileName(pai(), titulo, pasta, filtro);
    // Qt returns an empty path on cancel, so no separate flag is needed; the two pickers below
    // rely on the same rule.
    if (r.isEmpty())
        return std::nullopt;
    return r;
}

std::optional<QString> DialogosQt::salvarArquivo(const QString& titulo, const QString& filtro, const QString& pasta)
{
    const QString r = QFileDialog::getSaveFileName(pai(), titulo, pasta, filtro);
    if (r.isEmpty())
        return std::nullopt;
    return r;
}

std::optional<QString> DialogosQt::selecionarPasta(const QString& titulo, const QString& pasta)
{
    const QString r = QFileDialog::getExistingDirectory(pai(), titulo, pasta, QFileDialog::ShowDirsOnly);
    if (r.isEmpty())
        return std::nullopt;
    return r;
}

} // namespace quorel
