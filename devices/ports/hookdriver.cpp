/*
 * Passes the port operations on to callbacks held by the owning device. Conectar reports an error
 * when none of the four is set; a single missing callback just makes its own step do nothing.
 */
#include "devices/ports/hookdriver.h"

#include "devices/ports/fdlink.h"

namespace quorel {

void TVORaDeviceHook::Conectar(const QString& APorta, int ATimeOutMilissegundos)
{
    TVORaDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    // Without any transport behind the port, every receipt would vanish without a word:
    // say so at opening instead.
    if (!fpOwner->HookAtivar && !fpOwner->HookDesativar && !fpOwner->HookEnviaString && !fpOwner->HookLeString)
        DoException(Erro(QStringLiteral("Porta %1: biblioteca do fabricante da impressora não disponível nesta versão do sistema").arg(APorta)));
    if (fpOwner->HookAtivar)
        fpOwner->HookAtivar(APorta, fpOwner->DeviceToString(false));
}

void TVORaDeviceHook::Desconectar(bool IgnorarErros)
{
    TVORaDeviceClass::Desconectar(IgnorarErros);
    if (fpOwner->HookDesativar)
        fpOwner->HookDesativar(fpPorta);
}

void TVORaDeviceHook::EnviaString(const QByteArray& AString)
{
    if (!fpOwner->HookEnviaString)
        return;
    GravaLog(QStringLiteral("  TVORaDeviceHook.EnviaString"));
    fpOwner->HookEnviaString(AString);
}

QByteArray TVORaDeviceHook::LeString(int ATimeOutMilissegundos, int NumBytes, const QByteArray& Terminador)
{
    QByteArray resposta;
    if (!fpOwner->HookLeString)
        return resposta;
    // At least one byte is asked for, and the do loop calls the hook once even with a zero
    // time-out.
    int quantidade = qMax(NumBytes, 1);
    const qint64 prazo = AgoraMs() + ATimeOutMilissegundos;
    do {
        QByteArray pedaco;
        fpOwner->HookLeString(quantidade, ATimeOutMilissegundos, pedaco);
        if (!Terminador.isEmpty() && pedaco.endsWith(Terminador)) {
            pedaco.chop(Terminador.size());
            // A target of 0 ends the loop: the terminator came, so the reply is complete however
            // short it is. The terminator itself is not returned.
            quantidade = 0;
        }
        resposta += pedaco;
    } while (resposta.size() < quantidade && AgoraMs() <= prazo);
    return resposta;
}

} // namespace quorel
