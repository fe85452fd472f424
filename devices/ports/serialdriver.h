#pragma once
// Serial driver (termios over a plain file descriptor). Keeps the serial settings of the
// device even while another driver is active, and applies them to an open port at once.
#include "devices/ports/device.h"
#include "devices/ports/fdlink.h"

namespace quorel {

class TVORaDeviceSerial : public TVORaDeviceClass {
public:
    explicit TVORaDeviceSerial(TVORaDevice* owner);
    ~TVORaDeviceSerial() override;

    QString ClassName() const override { return QStringLiteral("TVORaDeviceSerial"); }

    int GetMaxSendBandwidth() const override { return fsMaxBandwidth; }
    void SetMaxSendBandwidth(int valor) override { fsMaxBandwidth = qMax(valor, 0); }
    int GetTimeOutMilissegundos() const override { return fsDeadlockTimeout; }
    void SetTimeOutMilissegundos(int valor) override { fsDeadlockTimeout = valor; }
    void Conectar(const QString& APorta, int ATimeOutMilissegundos) override;
    void Desconectar(bool IgnorarErros = true) override;
    bool EmLinha(int ATimeOutMilissegundos) override;
    int BytesParaLer() override;
    void EnviaString(const QByteArray& AString) override;
    void EnviaByte(quint8 AByte) override;
    QByteArray LeString(int ATimeOutMilissegundos, int NumBytes, const QByteArray& Terminador) override;
    quint8 LeByte(int ATimeOutMilissegundos) override;
    void Limpar() override;

    bool Aberta() const { return fsLink.Aberto(); }
    void ConfigurarSerial();
    void ValoresPadroes();
    QString ParametrosSerial(bool ApenasExcecoes) const;
    void AcharPortasSeriais(QStringList& lista, int UltimaPorta);

    int Baud() const { return fsBaud; }
    void SetBaud(int valor);
    int Data() const { return fsData; }
    void SetData(int valor);
    TVORaSerialParity Parity() const;
    void SetParity(TVORaSerialParity valor);
    TVORaSerialStop Stop() const;
    void SetStop(TVORaSerialStop valor);
    TVORaHandShake HandShake() const { return fsHandShake; }
    void SetHandShake(TVORaHandShake valor);
    bool HardFlow() const { return fsHardFlow; }
    void SetHardFlow(bool valor);
    bool SoftFlow() const { return fsSoftFlow; }
    void SetSoftFlow(bool valor);

    // For the parameter string reader: store without logging or reconfiguring.
    void GuardarParidade(QChar letra) { fsParity = letra; }
    void GuardarStop(int valor) { fsStop = valor; }
    void GuardarFluxos(bool hard, bool soft)
    {
        fsHardFlow = hard;
        fsSoftFlow = soft;
    }
    void GuardarHandShake(TVORaHandShake h) { fsHandShake = h; }

    // The file descriptor of the open port (-1 when closed), for tests and status checks.
    int Fd() const { return fsLink.Fd(); }

private:
    // Writes what the port takes now (0 when nothing); raises the write time-out error.
    qint64 SendBuffer(const char* dados, qint64 tamanho);
    void Regular(qint64 bytes);
    bool LinhaModem(int bit);

    FdLink fsLink;
    bool fsHardFlow = false;
    bool fsSoftFlow = false;
    TVORaHandShake fsHandShake = TVORaHandShake::hsNenhum;
    QChar fsParity = QLatin1Char('N');
    int fsData = 8;
    int fsBaud = 9600;
    int fsStop = 0;
    int fsDeadlockTimeout = 3000;
    int fsMaxBandwidth = 0;
};

// Applies a speed to a termios-configured descriptor; any speed the kernel takes (also
// non-standard ones). Returns false when the kernel refuses it.
bool AplicarVelocidadeSerial(int fd, int baud);

} // namespace quorel
