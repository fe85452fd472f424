#pragma once
#include "app/forms/dialogos.h"

class QMessageBox;
class QWidget;

namespace quorel {

// The real dialogs, as message boxes and file pickers over the active window.
class DialogosQt : public Dialogos {
public:
    void mensagem(const QString& texto, Tipo tipo, const QString& titulo) override;
    void mensagemDetalhada(const QString& texto, const QString& detalhe, Tipo tipo) override;
    bool confirmar(const QString& texto, const QString& titulo) override;
    std::optional<QString> perguntar(const QString& titulo, const QString& rotulo, const QString& valor,
                                     bool senha) override;
    std::optional<QString> abrirArquivo(const QString& titulo, const QString& filtro, const QString& pasta) override;
    std::optional<QString> salvarArquivo(const QString& titulo, const QString& filtro, const QString& pasta) override;
    std::optional<QString> selecionarPasta(const QString& titulo, const QString& pasta) override;
    // The Yes/No box's buttons as every confirmation shows them: "Sim" and "Não", answered by
    // S and N; Enter and Esc answer "Não".
    static void prepararConfirmacao(QMessageBox& box);
};

} // namespace quorel
