#include "db/bancoini.h"

#include "base/home.h"
#include "base/iniliteral.h"
#include "base/errors.h"
#include "base/segredo.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace quorel {

QString ConfigBanco::descricao() const
{
    return embarcado() ? caminho : servidor + u':' + caminho;
}

QString BancoIni::caminhoPadrao()
{
    return Home::caminho(QStringLiteral("Banco.ini"));
}

QString BancoIni::caminhoBancoPadrao()
{
    // The installation default "C:\Quorel\Dados\DADOS.FDB" maps to the home folder.
    return Home::caminho(QStringLiteral("Dados/DADOS.FDB"));
}

ConfigBanco BancoIni::ler(const QString& arquivo)
{
    // Read literally: a Windows path, a password with ',' or ';' or a leading '@' arrive as
    // written (see base/iniliteral.h).
    const IniLiteral ini = IniLiteral::lerArquivo(arquivo);
    const QString bd = QStringLiteral("BD");
    ConfigBanco c;
    c.servidor = ini.contem(bd, QStringLiteral("IP")) ? ini.valor(bd, QStringLiteral("IP")) : QStringLiteral("localhost");
    c.caminho = ini.valor(bd, QStringLiteral("Path"), caminhoBancoPadrao());
    if (ini.contem(bd, QStringLiteral("Usuario")))
        c.usuario = ini.valor(bd, QStringLiteral("Usuario"));
    if (ini.contem(bd, QStringLiteral("Senha"))) {
        const QString senha = ini.valor(bd, QStringLiteral("Senha"));
        // In clear as the owner wrote it, or enciphered by an earlier start.
        c.senha = segredo::cifradoComChave(senha) ? segredo::decifrar(senha, QFileInfo(arquivo).absolutePath()) : senha;
    }
    return c;
}

bool BancoIni::protegerSenha(const QString& arquivo)
{
    const IniLiteral ini = IniLiteral::lerArquivo(arquivo);
    const QString bd = QStringLiteral("BD");
    const QString senha = ini.valor(bd, QStringLiteral("Senha"));
    if (senha.isEmpty() || segredo::cifradoComChave(senha))
        return false;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível ler %1: %2").arg(arquivo, f.errorString()));
    const QByteArray bytes = f.readAll();
    f.close();

    // The line IniLiteral reads the value from: the first "Senha=" of the first [BD] section that
    // has one, names compared without case.
    QList<QByteArray> linhas = bytes.split('\n');
    bool naSecao = false;
    qsizetype alvo = -1;
    for (qsizetype i = 0; i < linhas.size() && alvo < 0; ++i) {
        QByteArray l = linhas[i].trimmed();
        if (i == 0 && l.startsWith("\xEF\xBB\xBF"))
            l = l.mid(3).trimmed();
        if (l.isEmpty() || l.startsWith(';') || l.startsWith('#'))
            continue;
        if (l.startsWith('[')) {
            const qsizetype fecha = l.indexOf(']');
            if (fecha > 0)
                naSecao = QString::fromUtf8(l.mid(1, fecha - 1).trimmed()).compare(bd, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype igual = l.indexOf('=');
        if (naSecao && igual > 0 && QString::fromUtf8(l.left(igual).trimmed()).compare(u"Senha", Qt::CaseInsensitive) == 0)
            alvo = i;
    }
    if (alvo < 0)
        return false;
    QByteArray& linha = linhas[alvo];
    const bool cr = linha.endsWith('\r');
    linha = linha.left(linha.indexOf('=') + 1) + segredo::cifrar(senha, QFileInfo(arquivo).absolutePath()).toLatin1()
        + (cr ? "\r" : "");

    QSaveFile novo(arquivo);
    if (!novo.open(QIODevice::WriteOnly) || novo.write(linhas.join('\n')) < 0
        || !novo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !novo.commit())
        throw Erro(QStringLiteral("Não foi possível cifrar a senha do banco de dados em %1: %2").arg(arquivo, novo.errorString()));
    return true;
}

} // namespace quorel
