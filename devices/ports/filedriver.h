#pragma once
// Parallel and file driver: the bytes are written to a printer device ("LPT1" is /dev/lp0,
// "/dev/usb/lp0") or a file ("FILE:path", a path, a name ending ".txt"). Each send opens,
// writes and closes; a file port is emptied when the device opens and then collects every
// send of that opening.
#include "devices/ports/device.h"

namespace quorel {

class TVORaDeviceLPT : public TVORaDeviceClass {
public:
    explicit TVORaDeviceLPT(TVORaDevice* owner);
    ~TVORaDeviceLPT() override;

    QString ClassName() const override { return QStringLiteral("TVORaDeviceLPT"); }
    void Conectar(const QString& APorta, int ATimeOutMilissegundos) override;
    void Desconectar(bool IgnorarErros = true) override;
    void EnviaString(const QByteArray& AString) override;

    // One open-write-close of the port, in chunks of SendBytesCount.
    void EnviarStringNormal(const QByteArray& AString);

    bool UsarStream() const { return fsUsarStream; }
    void SetUsarStream(bool v) { fsUsarStream = v; }
    bool UsarThread() const { return fsUsarThread; }
    void SetUsarThread(bool v) { fsUsarThread = v; }
    // The file written to: the port without "FILE:"; "LPTn" as /dev/lp(n-1).
    QString ObterNomeArquivo() const;

private:
    bool EhArquivo() const;
    void AbrirArquivo();
    void FecharArquivo();
    void EnviarDados(const QByteArray& dados);
    void EnviarComThread(const QByteArray& AString);
    [[noreturn]] void ErroES(const QString& operacao, int codigo);

    bool fsUsarStream = false;
    bool fsUsarThread = false;
    int fsFd = -1;
    int fsTimeOut = 3000;
};

} // namespace quorel
