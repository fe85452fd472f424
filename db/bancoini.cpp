#include "db/bancoini.h"

#include "base/home.h"
#include "base/iniliteral.h"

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
    if (ini.contem(bd, QStringLiteral("Senha")))
        c.senha = ini.valor(bd, QStringLiteral("Senha"));
    return c;
}

} // namespace quorel
