#include "db/bancoini.h"

#include "base/home.h"
#include "base/iniliteral.h"
#include "base/errors.h"
#include "base/senhas.h"

#include <QDir>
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

namespace {
// The secrets Banco.ini may hold: the database password (in clear as the owner typed it, or
// under the key) and the update services' passwords (which older versions wrote in the old
// cipher).
struct SegredoIni {
    const char* secao;
    const char* chave;
    bool formaAntiga;
};
constexpr SegredoIni kSegredosIni[] = {
    {"BD", "Senha", false},
    {"Atualizacao", "Senha", true},
    {"Atualizacao", "PacoteSenha", true},
};

// The line IniLiteral reads a value from: the first "chave=" of the first section of that name
// that has one, names compared without case; -1 when none.
qsizetype linhaDoValor(const QList<QByteArray>& linhas, const QString& secao, const QString& chave)
{
    bool naSecao = false;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        QByteArray l = linhas[i].trimmed();
        if (i == 0 && l.startsWith("\xEF\xBB\xBF"))
            l = l.mid(3).trimmed();
        if (l.isEmpty() || l.startsWith(';') || l.startsWith('#'))
            continue;
        if (l.startsWith('[')) {
            const qsizetype fecha = l.indexOf(']');
            if (fecha > 0)
                naSecao = QString::fromUtf8(l.mid(1, fecha - 1).trimmed()).compare(secao, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype igual = l.indexOf('=');
        if (naSecao && igual > 0 && QString::fromUtf8(l.left(igual).trimmed()).compare(chave, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
} // namespace

QString BancoIni::segredoQueFaltaChave(const QString& arquivo)
{
    const QString pasta = QFileInfo(arquivo).absolutePath();
    if (ChaveInstalacao::existe(pasta) || !QFileInfo::exists(arquivo))
        return {};
    const IniLiteral ini = IniLiteral::lerArquivo(arquivo);
    for (const SegredoIni& s : kSegredosIni) {
        const QString secao = QString::fromLatin1(s.secao);
        const QString chave = QString::fromLatin1(s.chave);
        if (segredo::cifradoComChave(ini.valor(secao, chave)))
            return QStringLiteral("[%1] %2").arg(secao, chave);
    }
    return {};
}

QString BancoIni::mensagemSemChave(const QString& arquivo, const QString& segredo)
{
    return QStringLiteral("A senha %1 de %2 foi gravada com a chave de instalação da loja, e este computador não tem o "
                          "arquivo de chave. Copie o arquivo %3 do terminal onde ela foi gravada para %4 e abra o "
                          "sistema novamente.")
        .arg(segredo, QDir::toNativeSeparators(arquivo), ChaveInstalacao::nomeArquivo(),
             QDir::toNativeSeparators(ChaveInstalacao::arquivoNaPasta(QFileInfo(arquivo).absolutePath())));
}

bool BancoIni::protegerSenha(const QString& arquivo)
{
    // A file that needs the shop's copied key gets no key of this computer's, which would then
    // stand in the way of the copy.
    if (!segredoQueFaltaChave(arquivo).isEmpty())
        return false;
    const IniLiteral ini = IniLiteral::lerArquivo(arquivo);
    const QString pasta = QFileInfo(arquivo).absolutePath();
    QList<std::pair<const SegredoIni*, QString>> pendentes;
    for (const SegredoIni& s : kSegredosIni) {
        const QString valor = ini.valor(QString::fromLatin1(s.secao), QString::fromLatin1(s.chave));
        if (!valor.isEmpty() && !segredo::cifradoComChave(valor))
            pendentes.append({&s, valor});
    }
    if (pendentes.isEmpty())
        return false;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível ler %1: %2").arg(arquivo, f.errorString()));
    const QByteArray bytes = f.readAll();
    f.close();

    QList<QByteArray> linhas = bytes.split('\n');
    bool mudou = false;
    for (const auto& [s, valor] : std::as_const(pendentes)) {
        const qsizetype alvo = linhaDoValor(linhas, QString::fromLatin1(s->secao), QString::fromLatin1(s->chave));
        if (alvo < 0)
            continue;
        const QString claro = s->formaAntiga ? segredo::decifrarDigitado(valor, pasta) : valor;
        QByteArray& linha = linhas[alvo];
        const bool cr = linha.endsWith('\r');
        linha = linha.left(linha.indexOf('=') + 1) + segredo::cifrar(claro, pasta).toLatin1() + (cr ? "\r" : "");
        mudou = true;
    }
    if (!mudou)
        return false;

    QSaveFile novo(arquivo);
    if (!novo.open(QIODevice::WriteOnly) || novo.write(linhas.join('\n')) < 0
        || !novo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !novo.commit())
        throw Erro(QStringLiteral("Não foi possível cifrar a senha do banco de dados em %1: %2").arg(arquivo, novo.errorString()));
    return true;
}

} // namespace quorel
