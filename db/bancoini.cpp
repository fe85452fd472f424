#include "db/bancoini.h"

#include "base/home.h"

#include <QSettings>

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
    QSettings ini(arquivo, QSettings::IniFormat);
    ConfigBanco c;
    ini.beginGroup(QStringLiteral("BD"));
    if (ini.contains(QStringLiteral("IP")))
        c.servidor = ini.value(QStringLiteral("IP")).toString().trimmed();
    else
        c.servidor = QStringLiteral("localhost");
    c.caminho = ini.value(QStringLiteral("Path"), caminhoBancoPadrao()).toString().trimmed();
    if (ini.contains(QStringLiteral("Usuario")))
        c.usuario = ini.value(QStringLiteral("Usuario")).toString();
    if (ini.contains(QStringLiteral("Senha")))
        c.senha = ini.value(QStringLiteral("Senha")).toString();
    ini.endGroup();
    return c;
}

} // namespace quorel
