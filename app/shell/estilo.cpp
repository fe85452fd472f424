/*
 * Applies a window style by name and remembers the name in force. ConfiguraEstilo sorts the name
 * into one of three cases (carried, known but not carried, unknown), calls the matching look and
 * records the result in g_atual, which estiloAtual reads back. Both looks run on Fusion and differ
 * in the palette.
 */
#include "app/shell/estilo.h"

#include "app/forms/dialogos.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace quorel {

namespace {
// The recorded name, not one asked of Qt; it holds "Windows" until the first successful change.
QString g_atual = QStringLiteral("Windows");

const QStringList& conhecidos()
{
    static const QStringList nomes {
        QStringLiteral("Amethyst Kamri"),
        QStringLiteral("Aqua Light Slate"),
        QStringLiteral("Luna"),
        QStringLiteral("Cyan Dusk"),
        QStringLiteral("Emerald Light Slate"),
        QStringLiteral("Iceberg Classico"),
        QStringLiteral("Lavender Classico"),
        QStringLiteral("Light"),
        QStringLiteral("Sapphire Kamri"),
        QStringLiteral("Silver"),
        QStringLiteral("Sky"),
        QStringLiteral("Slate Classico"),
        QStringLiteral("Smokey Quartz Kamri"),
    };
    return nomes;
}

void aplicarIceberg()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p;
    p.setColor(QPalette::Window, QColor(0xE8, 0xEF, 0xF5));
    p.setColor(QPalette::WindowText, QColor(0x1F, 0x2D, 0x3A));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xF0, 0xF5, 0xFA));
    p.setColor(QPalette::Button, QColor(0xD6, 0xE3, 0xEE));
    p.setColor(QPalette::ButtonText, QColor(0x1F, 0x2D, 0x3A));
    p.setColor(QPalette::Highlight, QColor(0x3A, 0x7C, 0xB8));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    QApplication::setPalette(p);
}

void aplicarSistema()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Read after setStyle, so it is the new style's own palette, and it replaces the Iceberg
    // colours if they were set.
    QApplication::setPalette(QApplication::style()->standardPalette());
}
} // namespace

QString ConfiguraEstilo(const QString& Estilo, Dialogos* dialogos)
{
    // No exception leaves this block: a failure records "Windows" and the caller still gets a name
    // back.
    try {
        // The match is exact, case included: "iceberg classico", an empty text and "Windows"
        // itself all take this branch.
        if (!conhecidos().contains(Estilo)) {
            // Styles and palettes need a QApplication; with a plain QCoreApplication, or none yet,
            // only the name is recorded.
            if (qobject_cast<QApplication*>(QCoreApplication::instance()))
                aplicarSistema();
            g_atual = QStringLiteral("Windows");
        } else if (Estilo == QLatin1String("Iceberg Classico")) {
            if (qobject_cast<QApplication*>(QCoreApplication::instance()))
                aplicarIceberg();
            g_atual = Estilo;
        } else if (dialogos) {
            // g_atual is left alone here, so the return value is the previous style. Without a
            // Dialogos the same happens silently.
            dialogos->mensagem(QStringLiteral("Estilo \"%1\" não encontrado.").arg(Estilo), Dialogos::Tipo::Aviso);
        }
    } catch (...) {
        g_atual = QStringLiteral("Windows");
    }
    return g_atual;
}

QString estiloAtual()
{
    return g_atual;
}

QStringList estilosConhecidos()
{
    return conhecidos();
}

} // namespace quorel
