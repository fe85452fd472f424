#pragma once
// Fonts and text measurement in millimetres. The layouts name Arial, Times New Roman and
// Courier New; they are drawn with the metric-compatible Liberation fonts, so fitting measures
// the same on every machine. Measuring needs a QGuiApplication.
#include "report/operacoes.h"

#include <QFont>
#include <QFontMetricsF>

namespace quorel::relatorio {

// The family actually used for a layout's family name.
QString familiaSubstituta(const QString& nome);
QFont fonteQt(const Fonte& fonte);

class Medidor {
public:
    // Width of one line of text, in mm.
    static double largura(const Fonte& fonte, const QString& texto);
    // Distance between two lines, in mm.
    static double alturaLinha(const Fonte& fonte);
    // The text broken into lines no wider than the width: at blanks where possible, inside a
    // word only when the word alone is wider; explicit line breaks are kept.
    static QStringList quebrar(const Fonte& fonte, const QString& texto, double largura);
};

// Lowers the size one point at a time, not below the minimum (itself at least 1), until the
// whole text (its lines taken as one string) fits the width. Returns the size to use.
double diminuirFonteSeNecessario(const Fonte& fonte, const QString& texto, double largura, double minimo);

// The text widened with blanks at its "|" marks so that it fills the width as nearly as
// possible without passing it (the "|" marks themselves are removed).
QString espacejarTextoGrafico(const QString& texto, double largura, const Fonte& fonte);

} // namespace quorel::relatorio
