#include "devices/usbbluetoothdriver.h"

namespace quorel {

void TVORaDeviceWinUSB::Conectar(const QString& APorta, int ATimeOutMilissegundos)
{
    TVORaDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    DoException(Erro(QStringLiteral("Porta %1: conexão USB direta não disponível nesta versão do sistema. "
                                    "Use o dispositivo da impressora (ex.: /dev/usb/lp0) ou sua porta serial (ex.: /dev/ttyACM0).")
                         .arg(APorta)));
}

void TVORaDeviceBlueTooth::Conectar(const QString& APorta, int ATimeOutMilissegundos)
{
    TVORaDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    DoException(Erro(QStringLiteral("Porta %1: conexão Bluetooth não disponível nesta versão do sistema.").arg(APorta)));
}

} // namespace quorel
