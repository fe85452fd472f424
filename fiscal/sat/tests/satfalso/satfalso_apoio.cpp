#include "satfalso.h"

#include <QFile>
#include <QtGlobal>

namespace quorel::teste {

namespace {
const char* const kRoteiro = "QUOREL_SAT_FALSO_ROTEIRO";
const char* const kRegistro = "QUOREL_SAT_FALSO_REGISTRO";

// Fields of a journal line: "|" separates, a backslash escapes "\", "|", "n" and "r".
QList<QByteArray> campos(const QByteArray& linha)
{
    // Starting with one empty field means even an empty line gives one, so callers can take the
    // first. The line a\|b|c gives "a|b" and "c".
    QList<QByteArray> r {QByteArray()};
    for (qsizetype i = 0; i < linha.size(); ++i) {
        const char c = linha.at(i);
        if (c == '\\' && i + 1 < linha.size()) {
            const char e = linha.at(++i);
            r.last() += e == 'n' ? '\n' : e == 'r' ? '\r'
                                                   : e;
        } else if (c == '|') {
            r << QByteArray();
        } else {
            r.last() += c;
        }
    }
    return r;
}
} // namespace

SatFalso::SatFalso()
{
    // qgetenv gives an empty value both for an unset variable and for an empty one, so the flag is
    // needed to restore the right state.
    m_tinhaRoteiro = qEnvironmentVariableIsSet(kRoteiro);
    m_roteiroAntes = qgetenv(kRoteiro);
    m_tinhaRegistro = qEnvironmentVariableIsSet(kRegistro);
    m_registroAntes = qgetenv(kRegistro);
    qputenv(kRoteiro, QFile::encodeName(m_dir.filePath(QStringLiteral("roteiro.txt"))));
    qputenv(kRegistro, QFile::encodeName(m_dir.filePath(QStringLiteral("registro.txt"))));
    gravarRoteiro();
}

SatFalso::~SatFalso()
{
    if (m_tinhaRoteiro)
        qputenv(kRoteiro, m_roteiroAntes);
    else
        qunsetenv(kRoteiro);
    if (m_tinhaRegistro)
        qputenv(kRegistro, m_registroAntes);
    else
        qunsetenv(kRegistro);
}

QString SatFalso::biblioteca()
{
    // The macro must be defined by the build as a string literal, because QStringLiteral accepts
    // nothing else.
    return QStringLiteral(QUOREL_SAT_FALSO);
}

QString SatFalso::bibliotecaSemUltimaSessao()
{
    return QStringLiteral(QUOREL_SAT_FALSO_SEM_ULTIMA_SESSAO);
}

QString SatFalso::bibliotecaSemExtrairLogs()
{
    return QStringLiteral(QUOREL_SAT_FALSO_SEM_EXTRAIR_LOGS);
}

void SatFalso::gravarRoteiro()
{
    // The first line changes with every write, so the library always sees a new script.
    QFile f(m_dir.filePath(QStringLiteral("roteiro.txt")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("roteiro do SAT de teste não gravado");
    f.write("# roteiro " + QByteArray::number(++m_geracao) + '\n' + m_linhas);
}

void SatFalso::responder(const char* comando, const QByteArray& resposta)
{
    // Every write restarts the turns of all commands. With replies A and B scripted and A already
    // used, adding C makes the next call answer A again. The reply must hold no line break, which
    // would end the script line.
    m_linhas += QByteArray(comando) + '=' + resposta + '\n';
    gravarRoteiro();
}

void SatFalso::limparRoteiro()
{
    // The journal is left alone, so chamadas still returns the earlier calls.
    m_linhas.clear();
    gravarRoteiro();
}

QList<ChamadaSat> SatFalso::chamadas() const
{
    QList<ChamadaSat> r;
    QFile f(m_dir.filePath(QStringLiteral("registro.txt")));
    // The library creates the journal at its first call, so a missing file means no calls yet.
    if (!f.open(QIODevice::ReadOnly)) return r;
    // Line breaks inside arguments are escaped in the journal, so each real one ends a call; the
    // last leaves an empty piece, skipped below.
    for (const QByteArray& linha : f.readAll().split('\n')) {
        if (linha.isEmpty()) continue;
        QList<QByteArray> c = campos(linha);
        ChamadaSat chamada;
        chamada.comando = QString::fromLatin1(c.takeFirst());
        chamada.sessao = c.isEmpty() ? 0 : c.takeFirst().toInt();
        chamada.argumentos = c;
        r << chamada;
    }
    return r;
}

QList<ChamadaSat> SatFalso::chamadas(const char* comando) const
{
    QList<ChamadaSat> r;
    for (const ChamadaSat& c : chamadas())
        if (c.comando == QLatin1StringView(comando)) r << c;
    return r;
}

QByteArray SatFalso::respostaVenda(const QByteArray& cfeAssinado, const QByteArray& sessao)
{
    // Counting from 0, the session is field 0 and the three bars leave 4 and 5 empty, so the
    // Base64 lands in 6. The date, key and value after it are fixed to the default sale of
    // cfeAssinado, whatever document is passed.
    return sessao + "|06000|0000|Emitido com sucesso + conteudo notas.|||" + cfeAssinado.toBase64()
        + "|20240510090102|CFe35240511222333000181599000040190000120000012|10.50||QRCODE";
}

QByteArray SatFalso::respostaCancelamento(const QByteArray& cfeCancAssinado, const QByteArray& sessao)
{
    return sessao + "|07000|0000|Cupom cancelado com sucesso + conteudo CF-eSAT cancelado.|||"
        + cfeCancAssinado.toBase64() + "|20240510091000|CFe35240511222333000181599000040190000130000013|10.50||QRCODE";
}

} // namespace quorel::teste
