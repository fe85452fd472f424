#pragma once
// Errors travel as exceptions carrying the Portuguese message the user sees.
#include <QString>
#include <exception>

namespace quorel {

class Erro : public std::exception {
public:
    explicit Erro(QString mensagem)
        : m_mensagem(std::move(mensagem))
        , m_utf8(m_mensagem.toUtf8())
    {
    }
    const QString& mensagem() const noexcept { return m_mensagem; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_mensagem;
    QByteArray m_utf8;
};

// Compressed data from outside (a document of the distribution service, an archive a user opens)
// that would inflate past the bound its use allows: a few kilobytes on the wire can hold
// gigabytes, which would take the machine's memory or disk. Raised before the bound is passed.
class ErroLimiteDescompactacao : public Erro {
public:
    ErroLimiteDescompactacao(QString mensagem, qint64 limite)
        : Erro(std::move(mensagem))
        , m_limite(limite)
    {
    }
    qint64 limite() const noexcept { return m_limite; }

private:
    qint64 m_limite;
};

} // namespace quorel
