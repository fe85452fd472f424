/*
 * Declares one command-set class for each printer family, all tied to a TVORaPosPrinter by the
 * pointer their constructors take. The printer calls the Comando... builders for bytes and sends
 * the result itself, while LerStatus fills a status the caller passes in and LerInfo returns text.
 * The inheritance decides which dialects share behaviour: TVORaEscElgin builds on
 * TVORaEscBematech, and seven others build on TVORaEscPosEpson. Changing a builder in a parent
 * therefore changes each child that does not override it.
 */
#pragma once
// Brand dialects of ESC/POS: each fills the byte table differently, lists the tags it cannot
// print and overrides the builders where its printers differ.
#include "devices/printer/commandset.h"

namespace quorel {

// Dot-matrix ESC/P: no alignment, cut, drawer, bar codes, page mode, code page or images.
class TVORaEscEpsonP2 : public TVORaPosPrinterClass {
public:
    explicit TVORaEscEpsonP2(TVORaPosPrinter* posPrinter);
};

// Derives straight from the base class, so changes to the Epson builders do not reach it, while
// changes made here also reach TVORaEscElgin wherever that class has no override.
class TVORaEscBematech : public TVORaPosPrinterClass {
public:
    explicit TVORaEscBematech(TVORaPosPrinter* posPrinter);
    QByteArray ComandoInicializa() override;
    QByteArray ComandoPaginaCodigo(TVORaPosPaginaCodigo pagina) override;
    QByteArray ComandoCodBarras(const QByteArray& tag, const QByteArray& codigo) override;
    QByteArray ComandoQrCode(const QByteArray& texto) override;
    QByteArray ComandoGaveta(int numGaveta) override;
    QByteArray ComandoLogo() override;
    QByteArray ComandoGravarLogoRasterStr(const QByteArray& raster, int largura, int altura) override;
    QByteArray ComandoApagarLogo() override;
    QByteArray ComandoImprimirImagemRasterStr(const QByteArray& raster, int largura, int altura) override;
    // The printer passes a freshly cleared status on each attempt. Leaving stErroLeitura in it
    // makes the printer ask again while attempts remain.
    void LerStatus(TVORaPosPrinterStatus& status) override;
    QString LerInfo() override;

private:
    // Spelled with a lower-case v and const, so it is a different method from the
    // VerificarKeyCodes that some Epson children override. Being private, it cannot be called from
    // TVORaEscElgin.
    void verificarKeyCodes() const;
};

// Replaces the drawer, QR code and status methods; the code page, bar code, logo, image and
// identity methods come from the Bematech parent.
class TVORaEscElgin : public TVORaEscBematech {
public:
    explicit TVORaEscElgin(TVORaPosPrinter* posPrinter);
    QByteArray ComandoGaveta(int numGaveta) override;
    QByteArray ComandoQrCode(const QByteArray& texto) override;
    void LerStatus(TVORaPosPrinterStatus& status) override;
};

class TVORaEscDaruma : public TVORaPosPrinterClass {
public:
    explicit TVORaEscDaruma(TVORaPosPrinter* posPrinter);
    // Belongs to the object, so it is false again whenever a change of model creates a new command
    // set.
    bool Configurado = false;

    // The printer calls this on activation, after the port is open and the printer already counts
    // as active.
    void Configurar() override;
    QByteArray ComandoInicializa() override;
    QByteArray ComandoCodBarras(const QByteArray& tag, const QByteArray& codigo) override;
    QByteArray ComandoQrCode(const QByteArray& texto) override;
    QByteArray ComandoLogo() override;
    QByteArray ComandoGaveta(int numGaveta) override;
    void LerStatus(TVORaPosPrinterStatus& status) override;
    QString LerInfo() override;

    // Static, so it can use no member of the object and its bytes depend on the argument.
    static QByteArray comandoConfiguracao(bool p);
};

class TVORaEscDiebold : public TVORaEscPosEpson {
public:
    explicit TVORaEscDiebold(TVORaPosPrinter* posPrinter);
    QByteArray ComandoCodBarras(const QByteArray& tag, const QByteArray& codigo) override;
    QByteArray ComandoQrCode(const QByteArray& texto) override;
    QByteArray ComandoLogo() override;
    QString LerInfo() override;
};

class TVORaEscCustomPos : public TVORaEscPosEpson {
public:
    explicit TVORaEscCustomPos(TVORaPosPrinter* posPrinter);
    QByteArray ComandoFonte(TVORaPosTipoFonte tipo, bool ligar) override;
    QByteArray ComandoQrCode(const QByteArray& texto) override;
    QByteArray ComandoConfiguraModoPagina() override;
    QByteArray ComandoImprimirImagemRasterStr(const QByteArray& raster, int largura, int altura) override;
    void VerificarKeyCodes() override;
    QByteArray ComandoGravarLogoRasterStr(const QByteArray& raster, int largura, int altura) override;
    QByteArray ComandoApagarLogo() override;
    QString LerInfo() override;
};

class TVORaEscPosStar : public TVORaEscPosEpson {
public:
    explicit TVORaEscPosStar(TVORaPosPrinter* posPrinter);
    QByteArray ComandoPaginaCodigo(TVORaPosPaginaCodigo pagina) override;
    QByteArray ComandoGaveta(int numGaveta) override;
    QByteArray ComandoImprimirImagemRasterStr(const QByteArray& raster, int largura, int altura) override;
    void LerStatus(TVORaPosPrinterStatus& status) override;
    QString LerInfo() override;
};

class TVORaEscZJiang : public TVORaEscPosEpson {
public:
    explicit TVORaEscZJiang(TVORaPosPrinter* posPrinter);
    void VerificarKeyCodes() override;
    QByteArray ComandoQrCode(const QByteArray& texto) override;
};

// Overrides no builder, so any difference from its Epson parent has to come from the constructor.
class TVORaEscGPrinter : public TVORaEscPosEpson {
public:
    explicit TVORaEscGPrinter(TVORaPosPrinter* posPrinter);
};

class TVORaEscDatecs : public TVORaEscPosEpson {
public:
    explicit TVORaEscDatecs(TVORaPosPrinter* posPrinter);
    void VerificarKeyCodes() override;
    QByteArray ComandoQrCode(const QByteArray& texto) override;
    QString LerInfo() override;
};

// Replaces the QR code, image and logo builders but inherits the status reading and the drawer
// command from its Epson parent.
class TVORaEscSunmi : public TVORaEscPosEpson {
public:
    explicit TVORaEscSunmi(TVORaPosPrinter* posPrinter);
    QByteArray ComandoFonte(TVORaPosTipoFonte tipo, bool ligar) override;
    QByteArray ComandoPaginaCodigo(TVORaPosPaginaCodigo pagina) override;
    QByteArray ComandoQrCode(const QByteArray& texto) override;
    QByteArray ComandoImprimirImagemRasterStr(const QByteArray& raster, int largura, int altura) override;
    QByteArray ComandoLogo() override;
    QByteArray ComandoGravarLogoRasterStr(const QByteArray& raster, int largura, int altura) override;
    QByteArray ComandoApagarLogo() override;
    QString LerInfo() override;
};

} // namespace quorel
