#pragma once
// TVORaBAL: reads the weight of goods from a checkout or counter scale on a serial or network
// port. The component owns the port, a monitoring timer and one model driver; the driver sends
// the model's request, reads the reply and turns it into one number:
//   > 0 weight in kilograms, 0 no weight (nothing or nothing recognised), -1 unstable,
//   -2 negative, -9 the read failed, -10 overload, -11 / -12 Toledo status "E" / "C".
// Readings never raise: a port error becomes -9. Everything runs on the caller's thread and the
// waits block it, as a counter's weighing does.
#include "base/currency.h"
#include "devices/ports/device.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace quorel {

enum class TVORaBALModelo {
    balNenhum,
    balFilizola,
    balToledo,
    balToledo2090,
    balToledo2180,
    balUrano,
    balLucasTec,
    balMagna,
    balDigitron,
    balMagellan,
    balUranoPOP,
    balLider,
    balRinnert,
    balMuller,
    balSaturno,
    balAFTS,
    balGenerica,
    balLibratek,
    balMicheletti,
    balAlfa,
    balToledo9091_8530_8540,
    balWeightechWT1000,
    balMarelCG62XL,
    balWeightechWT3000_ABS,
    balToledo2090N,
    balToledoBCS21,
    balPrecision,
    balDigitron_UL,
    balLibratekWT3000IR,
    balToledoTi420,
    balWeightechWT27R_ETH,
    balCapital,
    balMarte,
    balLenkeLK2500,
    balWeighTRUTest,
    balUranoUDC
};

// (line, handled): a handler that sets handled keeps the line out of the log file.
using TVORaGravarLog = std::function<void(const QString& ALogLine, bool& Tratado)>;
// (outcome, raw reply).
using TVORaBALLePeso = std::function<void(double Peso, const QByteArray& Resposta)>;

class TVORaBAL;

// Base of every model driver, and itself the generic model: the weight sits at fixed positions
// (PosIni, 1-based start; PosFim, length) of whatever the scale answers to ENQ.
class TVORaBALClass {
public:
    explicit TVORaBALClass(TVORaBAL* AOwner);
    virtual ~TVORaBALClass() = default;
    TVORaBALClass(const TVORaBALClass&) = delete;
    TVORaBALClass& operator=(const TVORaBALClass&) = delete;

    // Requests (when asked) and reads while the outcome is -1 (unstable), until the deadline.
    virtual double AguardarRespostaPeso(int MillisecTimeOut, bool ReenviarSolicitacao);
    virtual void Ativar();
    virtual void Desativar();
    virtual void SolicitarPeso();
    // One read and its interpretation into UltimoPesoLido / UltimaResposta; never raises.
    virtual void LeSerial(int MillisecTimeOut);
    virtual double LePeso(int MillisecTimeOut);
    virtual double InterpretarRepostaPeso(const QByteArray& aResposta);
    virtual bool EnviarPrecoKg(const Currency& aValor, int aMillisecTimeOut);

    void GravarLog(const QString& AString, bool Traduz = false, bool AdicionaTempo = true);

    bool Ativo() const { return fAtivo; }
    const TVORaGravarLog& OnGravarLog() const { return fOnGravarLog; }
    void SetOnGravarLog(TVORaGravarLog h) { fOnGravarLog = std::move(h); }
    const QString& ArqLOG() const { return fArqLOG; }
    void SetArqLOG(const QString& a) { fArqLOG = a; }
    int PosIni() const { return fPosIni; }
    void SetPosIni(int v) { fPosIni = v; }
    int PosFim() const { return fPosFim; }
    void SetPosFim(int v) { fPosFim = v; }
    const QString& ModeloStr() const { return fpModeloStr; }
    double UltimoPesoLido() const { return fpUltimoPesoLido; }
    const QByteArray& UltimaResposta() const { return fpUltimaResposta; }

    // The decimal separator replies are normalised to and numbers are read with. Each driver has
    // its own, so one model's choice never changes how another reads.
    char SeparadorDecimal() const { return fpSeparadorDecimal; }
    void SetSeparadorDecimal(char c) { fpSeparadorDecimal = c; }
    // Divisor of replies in grams (1000; a few models learn 100 from the scale).
    int Decimais() const { return fpDecimais; }
    void SetDecimais(int d) { fpDecimais = d; }
    void SetUltimaResposta(const QByteArray& r) { fpUltimaResposta = r; }

    TVORaDevice* Device() const { return fpDevice; }

protected:
    // The common request: log, discard pending input (when asked) and send.
    void EnviarSolicitacao(const QByteArray& pedido, bool limpar = true, bool registrar = true);
    // The closing log line of a read (", Resposta" for the models that write it that way).
    void RegistrarLeitura(bool comVirgula = false, const QString& sufixo = {});
    // Waits, blocking the caller (the 200 ms after a request).
    virtual void Esperar(int ms);

    bool fAtivo = false;
    TVORaGravarLog fOnGravarLog;
    QString fArqLOG;
    int fPosIni = 0;
    int fPosFim = 0;
    TVORaDevice* fpDevice = nullptr;
    QString fpModeloStr;
    double fpUltimoPesoLido = 0;
    QByteArray fpUltimaResposta;
    char fpSeparadorDecimal = '.';
    int fpDecimais = 1000;
};

// The one-byte commands of self-checkout scales (reached through TVORaBAL::BAL()).
class TVORaBALSelfCheckout : public TVORaBALClass {
public:
    using TVORaBALClass::TVORaBALClass;
    void AtivarTara();
    void DesativarTara();
    void ZerarDispositivo();
    void LigarDisplay();
    void DesligarDisplay();

protected:
    // Status texts in a weight field: "+III,III" unstable, "-III,III" negative, "+SSS,SSS" overload;
    // signs removed.
    static QByteArray CorrigirRespostaPeso(const QByteArray& aResposta);

private:
    void Comando(char c, const QString& nome);
};

// Toledo: five frame layouts told apart by the reply's shape, and the price per kilogram.
class TVORaBALToledo : public TVORaBALSelfCheckout {
public:
    explicit TVORaBALToledo(TVORaBAL* AOwner);
    void LeSerial(int MillisecTimeOut) override;
    double InterpretarRepostaPeso(const QByteArray& aResposta) override;
    // Raises quorel::Erro for a price the six-digit frame cannot carry, instead of cutting it.
    bool EnviarPrecoKg(const Currency& aValor, int aMillisecTimeOut) override;
    const QByteArray& Protocolo() const { return fpProtocolo; }

private:
    QByteArray fpProtocolo;
};

class TVORaBAL : public QObject {
public:
    explicit TVORaBAL(QObject* AOwner = nullptr);
    ~TVORaBAL() override;

    TVORaBALModelo Modelo() const { return fsModelo; }
    void SetModelo(TVORaBALModelo valor);
    QString Porta() const { return fsDevice->Porta(); }
    void SetPorta(const QString& valor) { fsDevice->SetPorta(valor); }
    int Intervalo() const { return fsIntervalo; }
    void SetIntervalo(int valor);
    bool MonitorarBalanca() const { return fsMonitorarBalanca; }
    void SetMonitorarBalanca(bool valor);
    QString ArqLOG() const { return fsBAL->ArqLOG(); }
    void SetArqLOG(const QString& a) { fsBAL->SetArqLOG(a); }
    void SetOnGravarLog(TVORaGravarLog h) { fsBAL->SetOnGravarLog(std::move(h)); }
    int PosIni() const { return fsBAL->PosIni(); }
    void SetPosIni(int v) { fsBAL->SetPosIni(v); }
    int PosFim() const { return fsBAL->PosFim(); }
    void SetPosFim(int v) { fsBAL->SetPosFim(v); }
    TVORaDevice& Device() { return *fsDevice; }
    TVORaBALLePeso OnLePeso;
    bool Ativo() const { return fsAtivo; }
    void SetAtivo(bool valor) { valor ? Ativar() : Desativar(); }
    double UltimoPesoLido() const { return fsBAL->UltimoPesoLido(); }
    QByteArray UltimaResposta() const { return fsBAL->UltimaResposta(); }
    QString ModeloStr() const { return fsBAL->ModeloStr(); }
    TVORaBALClass& BAL() { return *fsBAL; }

    void Ativar();
    void Desativar();
    double LePeso(int MillisecTimeOut = 3000);
    bool EnviarPrecoKg(const Currency& aValor, int aMillisecTimeOut = 3000);
    void SolicitarPeso() { fsBAL->SolicitarPeso(); }
    double InterpretarRepostaPeso(const QByteArray& aResposta) { return fsBAL->InterpretarRepostaPeso(aResposta); }

    // The monitoring timer's tick: reads what a scale sent on its own.
    virtual void LeSerial();

    // The driver of a model (an ordinal outside the table gives the generic one).
    static std::unique_ptr<TVORaBALClass> CriarDriver(TVORaBALModelo modelo, TVORaBAL* dono);

private:
    std::unique_ptr<TVORaDevice> fsDevice;
    QTimer fsTimer;
    bool fsAtivo = false;
    TVORaBALModelo fsModelo = TVORaBALModelo::balNenhum;
    std::unique_ptr<TVORaBALClass> fsBAL;
    bool fsMonitorarBalanca = false;
    int fsIntervalo = 200;
};

// The scale settings of a terminal as its settings row stores them (texts).
struct TConfiguracaoBalanca {
    QString Marca; // the model's ordinal
    QString Porta;
    QString Velocidade; // baud; 9600 when not a number
    QString DataBits; // 5 to 8; 5 when not a number
    QString Paridade; // 0 none, 1 odd, 2 even, 3 mark, 4 space
    QString StopBits; // 0 one, 1 one and a half, 2 two
    QString HandShaking; // 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 DTR/DSR
};

// Deactivates, sets the model first (a new driver restores the port's defaults), then the
// port settings, and activates.
void ConfigurarBalanca(TVORaBAL& bal, const TConfiguracaoBalanca& c);
// What the counter tells the operator for an outcome that is no weight (empty for a weight).
QString MensagemLeituraPeso(double peso);

namespace balanca {
// Text helpers of the replies (positions from 1, as the scale protocols count them).
QByteArray Copiar(const QByteArray& s, qsizetype inicio, qsizetype quantidade);
QByteArray Aparar(const QByteArray& s); // drops bytes 0x00..0x20 at both ends
qsizetype Pos(const QByteArray& sub, const QByteArray& s);
qsizetype PosUltimo(const QByteArray& sub, const QByteArray& s);
qsizetype PosApos(const QByteArray& sub, const QByteArray& s, qsizetype depoisDe);
// Every "." and "," becomes the driver's separator.
QByteArray Normalizar(QByteArray campo, char separador);
// A number with at most one separator (blanks around allowed; no exponents).
bool LerDecimal(const QByteArray& texto, char separador, double& valor);
bool LerInteiro(const QByteArray& texto, qint64& valor);
// With the separator: a decimal; without: an integer count of 1/divisor (grams give kilograms).
bool RegraGramas(const QByteArray& campo, char separador, int divisor, double& valor);
// A field that is no number: "I" unstable (-1), "N" negative (-2), "S" overload (-10), else 0.
double LetraDeEstado(const QByteArray& campo);
} // namespace balanca

} // namespace quorel
