/*
 * Joins a relative path to the source folder fixed at compile time.
 */
#include "testsupport/fontes.h"

QString caminhoFonte(QStringView relativo)
{
    return QStringLiteral(QUOREL_SOURCE_DIR) + relativo;
}
