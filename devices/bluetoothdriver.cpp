/*
 * Refuses Bluetooth ports: Conectar runs the base step, then reports an error naming the port
 * through DoException.
 */
#include "devices/bluetoothdriver.h"

namespace quorel {

void TVORaDeviceBlueTooth::Conectar(const QString& APorta, int ATimeOutMilissegundos)
{
    TVORaDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    DoException(Erro(QStringLiteral("Porta %1: conexão Bluetooth não disponível nesta versão do sistema.").arg(APorta)));
}

} // namespace quorel
