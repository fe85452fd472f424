/*
 * Searches a choice table from the top; the text lookup reuses the position found.
 */
#include "admin/campos.h"

namespace quorel::admin {

int indiceDaOpcao(std::span<const Opcao> opcoes, const QVariant& valor)
{
    // Without this test a null variant would become empty text and match a choice stored as "".
    if (valor.isNull())
        return -1;
    const QString v = valor.toString().trimmed();
    for (std::size_t i = 0; i < opcoes.size(); ++i)
        if (QString::fromUtf8(opcoes[i].valor) == v)
            return int(i);
    return -1;
}

QString textoDaOpcao(std::span<const Opcao> opcoes, const QVariant& valor)
{
    const int i = indiceDaOpcao(opcoes, valor);
    return i < 0 ? QString() : QString::fromUtf8(opcoes[std::size_t(i)].texto);
}

} // namespace quorel::admin
