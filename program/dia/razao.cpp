/*
 * Keeps an append-only ledger of JSON objects on disk and a copy of its lines in memory. The
 * constructor loads the whole lines an earlier run left, then opens the file for appending.
 * registrar() writes to disk first and to the list second, while pendentes() and concluido()
 * answer from the list, so lines another process adds later are not seen.
 */
#include "program/dia/razao.h"

#include "base/errors.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quorel::dia {

Razao::Razao(const QString& arquivo, const QString& processo)
    : m_arquivo(arquivo)
    , m_processo(processo)
{
    // Read before the file is created, when a missing file just gives an empty list. The count of
    // lines read is where seq goes on from.
    m_linhas = ler(arquivo);
    m_fd = ::open(QFile::encodeName(arquivo).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (m_fd < 0)
        throw Erro(QStringLiteral("O razão %1 não pôde ser aberto: %2").arg(arquivo, QString::fromLocal8Bit(std::strerror(errno))));
    // A line cut by a kill is the file's last: the next line starts on a line of its own.
    QFile f(arquivo);
    // Without this newline the next record would be glued to the cut one, and ler() would lose
    // both.
    if (f.open(QIODevice::ReadOnly) && f.size() > 0) {
        f.seek(f.size() - 1);
        if (f.read(1) != "\n")
            escrever("\n");
    }
}

Razao::~Razao()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void Razao::escrever(const QByteArray& linha)
{
    qsizetype feito = 0;
    // write() may take fewer bytes than asked: if 100 of 250 go out, the next turn starts at byte
    // 100. A signal (EINTR) repeats the same piece.
    while (feito < linha.size()) {
        const ssize_t n = ::write(m_fd, linha.constData() + feito, static_cast<size_t>(linha.size() - feito));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw Erro(QStringLiteral("O razão %1 não pôde ser escrito: %2").arg(m_arquivo, QString::fromLocal8Bit(std::strerror(errno))));
        }
        feito += n;
    }
}

QJsonObject Razao::registrar(const QString& op, QJsonObject campos)
{
    // Inserted over the caller's fields, so a field of the same name given by the caller loses.
    campos.insert(QStringLiteral("proc"), m_processo);
    campos.insert(QStringLiteral("dia"), m_dia);
    campos.insert(QStringLiteral("seq"), static_cast<int>(m_linhas.size()) + 1);
    campos.insert(QStringLiteral("op"), op);
    campos.insert(QStringLiteral("quando"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
    escrever(QJsonDocument(campos).toJson(QJsonDocument::Compact) + '\n');
    m_linhas.append(campos);
    return campos;
}

QList<QJsonObject> Razao::pendentes() const
{
    // A later line replaces the index of an earlier one: "pedido" at index 3 and "feito" at index
    // 6 leave 6, so that id is not pending.
    QHash<QString, qsizetype> ultimo; // id -> index of its last line
    for (qsizetype i = 0; i < m_linhas.size(); ++i) {
        const QString id = m_linhas[i].value(QStringLiteral("id")).toString();
        if (!id.isEmpty())
            ultimo.insert(id, i);
    }
    QList<QJsonObject> r;
    for (auto it = ultimo.cbegin(); it != ultimo.cend(); ++it)
        if (m_linhas[it.value()].value(QStringLiteral("estado")).toString() == QLatin1String("pedido"))
            r << m_linhas[it.value()];
    // The hash has no order; seq puts the intents back in the order they were asked.
    std::sort(r.begin(), r.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value(QStringLiteral("seq")).toInt() < b.value(QStringLiteral("seq")).toInt();
    });
    return r;
}

bool Razao::concluido(const QString& id) const
{
    // A line of this id without an "estado" counts as an outcome too.
    for (const QJsonObject& l : m_linhas)
        if (l.value(QStringLiteral("id")).toString() == id && l.value(QStringLiteral("estado")).toString() != QLatin1String("pedido"))
            return true;
    return false;
}

QList<QJsonObject> Razao::ler(const QString& arquivo)
{
    QList<QJsonObject> r;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return r;
    const QByteArray tudo = f.readAll();
    qsizetype inicio = 0;
    while (inicio < tudo.size()) {
        const qsizetype fim = tudo.indexOf('\n', inicio);
        if (fim < 0)
            break; // cut by a kill
        const QByteArray linha = tudo.mid(inicio, fim - inicio).trimmed();
        inicio = fim + 1;
        if (linha.isEmpty())
            continue;
        // A line that is no JSON object is passed over without an error.
        const QJsonDocument d = QJsonDocument::fromJson(linha);
        if (d.isObject())
            r << d.object();
    }
    return r;
}

} // namespace quorel::dia
