#pragma once
// Every message box, confirmation, prompt and file picker goes through this interface, so the
// logic never blocks on a window and tests answer it.
#include <QString>
#include <QStringList>
#include <optional>

namespace quorel {

class Dialogos {
public:
    enum class Tipo {
        Informacao,
        Aviso,
        Erro
    };
    virtual ~Dialogos() = default;
    virtual void mensagem(const QString& texto, Tipo tipo = Tipo::Informacao, const QString& titulo = {}) = 0;
    // A message with its technical cause kept apart (the engine's own error text): the window
    // shows it as the box's detail; without a window both are written out.
    virtual void mensagemDetalhada(const QString& texto, const QString& detalhe, Tipo tipo = Tipo::Erro)
    {
        mensagem(detalhe.isEmpty() ? texto : texto + QStringLiteral("\n\n") + detalhe, tipo);
    }
    // Yes/No box titled "Confirmação"; true = Sim.
    virtual bool confirmar(const QString& texto, const QString& titulo = QStringLiteral("Confirmação")) = 0;
    // Text prompt; nullopt when cancelled. `senha` hides what is typed.
    virtual std::optional<QString> perguntar(const QString& titulo, const QString& rotulo, const QString& valor = {},
                                             bool senha = false)
        = 0;
    virtual std::optional<QString> abrirArquivo(const QString& titulo, const QString& filtro = {},
                                                const QString& pasta = {})
        = 0;
    virtual std::optional<QString> salvarArquivo(const QString& titulo, const QString& filtro = {},
                                                 const QString& pasta = {})
        = 0;
    // Folder chooser (creating folders allowed), starting at `pasta`; nullopt when cancelled.
    virtual std::optional<QString> selecionarPasta(const QString& titulo, const QString& pasta = {})
    {
        (void)titulo;
        (void)pasta;
        return std::nullopt;
    }
};

// Answers read from a script; what was asked is recorded. Used by tests and by the program when
// it runs without a display.
class DialogosRoteiro : public Dialogos {
public:
    struct Registro {
        QString tipo; // "mensagem", "confirmar", "perguntar", "abrir", "salvar", "pasta"
        QString texto;
    };
    QList<Registro> registros;
    QStringList detalhes; // the detail of each mensagemDetalhada, in order
    QList<bool> confirmacoes; // consumed in order; empty = Não
    QList<std::optional<QString>> respostas; // prompts and file pickers, in order; empty = cancel

    void mensagem(const QString& texto, Tipo, const QString&) override { registros.append({QStringLiteral("mensagem"), texto}); }
    void mensagemDetalhada(const QString& texto, const QString& detalhe, Tipo) override
    {
        registros.append({QStringLiteral("mensagem"), texto});
        detalhes.append(detalhe);
    }
    bool confirmar(const QString& texto, const QString&) override
    {
        registros.append({QStringLiteral("confirmar"), texto});
        return confirmacoes.isEmpty() ? false : confirmacoes.takeFirst();
    }
    std::optional<QString> perguntar(const QString&, const QString& rotulo, const QString&, bool) override
    {
        registros.append({QStringLiteral("perguntar"), rotulo});
        return proxima();
    }
    std::optional<QString> abrirArquivo(const QString& titulo, const QString&, const QString&) override
    {
        registros.append({QStringLiteral("abrir"), titulo});
        return proxima();
    }
    std::optional<QString> salvarArquivo(const QString& titulo, const QString&, const QString&) override
    {
        registros.append({QStringLiteral("salvar"), titulo});
        return proxima();
    }
    std::optional<QString> selecionarPasta(const QString& titulo, const QString&) override
    {
        registros.append({QStringLiteral("pasta"), titulo});
        return proxima();
    }
    QStringList mensagens() const
    {
        QStringList r;
        for (const auto& x : registros)
            if (x.tipo == QLatin1String("mensagem"))
                r << x.texto;
        return r;
    }

private:
    std::optional<QString> proxima() { return respostas.isEmpty() ? std::nullopt : respostas.takeFirst(); }
};

} // namespace quorel
