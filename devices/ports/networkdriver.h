/*
 * Declares the TCP driver, which keeps the parsed address, the send limits and the descriptor
 * wrapper of a single connection. Conectar fills the address fields and the link, and the other
 * calls work on that link.
 */
#pragma once
// Network driver: "TCP:host[:port]" (port 9100 when absent), a printer or any device
// reached over one TCP connection.
#include "devices/ports/device.h"
#include "devices/ports/fdlink.h"

namespace quorel {

class TVORaDeviceTCP : public TVORaDeviceClass {
public:
    explicit TVORaDeviceTCP(TVORaDevice* owner);
    ~TVORaDeviceTCP() override;

    QString ClassName() const override { return QStringLiteral("TVORaDeviceTCP"); }

    int GetMaxSendBandwidth() const override { return fsMaxBandwidth; }
    // Negative limits are stored as 0, which Regular treats as no limit.
    void SetMaxSendBandwidth(int valor) override { fsMaxBandwidth = qMax(valor, 0); }
    int GetTimeOutMilissegundos() const override { return fsTimeOut; }
    void SetTimeOutMilissegundos(int valor) override { fsTimeOut = valor; }
    void Conectar(const QString& APorta, int ATimeOutMilissegundos) override;
    void Desconectar(bool IgnorarErros = true) override;
    int BytesParaLer() override;
    void EnviaString(const QByteArray& AString) override;
    void EnviaByte(quint8 AByte) override;
    QByteArray LeString(int ATimeOutMilissegundos, int NumBytes, const QByteArray& Terminador) override;
    quint8 LeByte(int ATimeOutMilissegundos) override;
    void Limpar() override;

    const QString& IP() const { return fsIP; }
    const QString& PortaTCP() const { return fsPorta; }
    // Reflects whether a descriptor is held here; it sends nothing to find out whether the other
    // side still answers.
    bool Conectado() const { return fsLink.Aberto(); }

    // "TCP:host:9101" -> host, "9101"; the port is "9100" when absent.
    static void SepararHostPorta(const QString& APorta, QString& host, QString& porta);

private:
    void Regular(qint64 bytes);

    FdLink fsLink;
    QString fsIP;
    QString fsPorta;
    // Milliseconds allowed for a send. Conectar overwrites it with its own argument, so a value
    // set earlier does not outlive a new connection.
    int fsTimeOut = 3000;
    int fsMaxBandwidth = 0;
};

} // namespace quorel
