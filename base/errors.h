#pragma once
// Errors travel as exceptions carrying the Portuguese message the user sees.
#include <QString>
#include <exception>

namespace quorel {

class Erro : public std::exception {
public:
    explicit Erro(QString mensagem) : m_mensagem(std::move(mensagem)), m_utf8(m_mensagem.toUtf8()) {}
    const QString& mensagem() const noexcept { return m_mensagem; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_mensagem;
    QByteArray m_utf8;
};

} // namespace quorel
