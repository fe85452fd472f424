#pragma once
// TVORaPosPrinter: the receipt printer. Callers hand it text in the receipt tag language;
// it converts the text to the printer's code page, turns each tag into the bytes of the
// model's command set and sends them through its own TVORaDevice.
#include "base/currency.h"
#include "devices/printer/cheques.h"
#include "devices/printer/commandset.h"
#include "devices/ports/device.h"
#include "devices/printer/posprinter_tipos.h"
#include "devices/printer/tags.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quorel {

class TVORaPosPrinterHook;

// Lines waiting to be printed; every change is reported to the owner.
class TVORaPosBuffer {
public:
    void Add(const QString& linha);
    void AddStrings(const QStringList& linhas);
    void Clear();
    int Count() const { return int(m_linhas.size()); }
    bool isEmpty() const { return m_linhas.isEmpty(); }
    const QStringList& Linhas() const { return m_linhas; }
    // Replaces the lines without reporting each one (the report comes once).
    void Assign(const QStringList& linhas);

    std::function<void()> OnChange;

private:
    void mudou()
    {
        if (OnChange)
            OnChange();
    }
    QStringList m_linhas;
};

class TVORaPosPrinter {
public:
    // (line, var handled)
    using TVORaGravarLog = std::function<void(const QString& ALogLine, bool& Tratado)>;
    using TVORaEnviarString = std::function<void(const QByteArray& ALogLine, bool& Tratado)>;

    TVORaPosPrinter();
    ~TVORaPosPrinter();
    TVORaPosPrinter(const TVORaPosPrinter&) = delete;
    TVORaPosPrinter& operator=(const TVORaPosPrinter&) = delete;

    // --- model and command set
    TVORaPosPrinterModelo Modelo() const { return m_modelo; }
    void setModelo(TVORaPosPrinterModelo modelo);
    TVORaPosPrinterClass& CommandSet() const { return *m_cmd; }
    // A command set the caller owns (nullptr selects ppTexto).
    TVORaPosPrinterClass* ModeloExterno() const { return m_externo; }
    void setModeloExterno(TVORaPosPrinterClass* externo);

    // --- port
    TVORaDevice& Device() { return *m_device; }
    // The maker's library transport of a "DLL" port, nullptr on other ports.
    TVORaPosPrinterHook* Hook() const { return m_hook.get(); }
    const TVORaDevice& Device() const { return *m_device; }
    QString Porta() const { return m_device->Porta(); }
    void setPorta(const QString& porta) { m_device->SetPorta(porta); }

    // --- settings
    TVORaPosPaginaCodigo PaginaDeCodigo = TVORaPosPaginaCodigo::pc850;
    int ColunasFonteNormal = 48;
    std::uint8_t EspacoEntreLinhas = 0;
    TVORaECFConfigBarras ConfigBarras;
    TVORaConfigQRCode ConfigQRCode;
    TVORaConfigLogo ConfigLogo;
    TVORaConfigGaveta ConfigGaveta;
    TVORaConfigModoPagina ConfigModoPagina;
    int LinhasEntreCupons = 0;
    bool CortaPapel = true;
    TVORaPosTipoCorte TipoCorte = TVORaPosTipoCorte::ctTotal;
    int LinhasBuffer = 0;
    bool ControlePorta = false;
    bool VerificarImpressora = false;
    QString ArqLOG;
    TVORaGravarLog OnGravarLog;
    TVORaEnviarString OnEnviarStringDevice;

    bool TraduzirTags() const { return m_tags.TraduzirTags; }
    void setTraduzirTags(bool v) { m_tags.TraduzirTags = v; }
    bool IgnorarTags() const { return m_tags.IgnorarTags; }
    void setIgnorarTags(bool v) { m_tags.IgnorarTags = v; }

    // --- state
    bool Ativo() const { return m_ativo; }
    void setAtivo(bool v) { v ? Ativar() : Desativar(); }
    bool Inicializada() const { return m_inicializada; }
    TVORaPosFonte FonteStatus() const { return m_fonte; }
    TVORaPosTipoAlinhamento Alinhamento() const { return m_alinhamento; }
    bool ModoPagina() const { return m_modoPagina; }
    TVORaPosBuffer& Buffer() { return m_buffer; }

    // --- operations
    void Ativar();
    void Desativar();
    void Imprimir(const QString& AString = {}, bool PulaLinha = false, bool DecodificarTags = true,
                  bool CodificarPagina = true, int Copias = 1);
    void ImprimirLinha(const QString& AString) { Imprimir(AString, true, true, true, 1); }
    void ImprimirCmd(const QByteArray& AString);
    void AbrirGaveta(int NumGaveta = 1);
    void CortarPapel(bool Parcial = false);
    void PularLinhas(int NumLinhas = 0);
    void Zerar();
    void Inicializar();
    void Reset();
    TVORaPosPrinterStatus LerStatusImpressora(int Tentativas = 1);
    QString LerInfoImpressora();
    int TemGuilhotina();
    int TemCheque();
    int TemAutenticacao();
    int TemMICR();

    // --- cheques (slip station); see cheques.h for the layouts
    // (status, operation, var cancel): raised while the printer waits for the cheque.
    std::function<void(TVORaPosPrinterStatus, TVORaPosOperacaoCheque, bool&)> OnAguardarCheque;
    // The pause between the wait's events (milliseconds).
    std::function<void(int)> PausaCheque;
    TVORaPosCheques& Cheques() { return m_cheques; }
    void ImprimirCheque(int CodBanco, Currency Valor, const QDate& Data, const QString& Favorecido,
                        const QString& Cidade, const QString& Complemento, bool LerCMC7 = false, int SegundosEspera = 5);
    void ImprimirTextoCheque(int X, int Y, const QString& AString, bool AguardaCheque = false, int SegundosEspera = 5);
    void EjetarCheque();
    void LerCMC7(bool AguardaCheque = true, int SegundosEspera = 5);
    QString LeituraCheque();

    void ImprimirImagemArquivo(const QString& arquivo);
    void ImprimirImagemStream(const QByteArray& bmp);
    void ImprimirImagemRasterStr(const QByteArray& raster, int largura, int altura);
    void ImprimirLogo(int AKC1 = -1, int AKC2 = -1, int AFatorX = -1, int AFatorY = -1);
    void GravarLogoArquivo(const QString& arquivo, int AKC1 = -1, int AKC2 = -1);
    void GravarLogoStream(const QByteArray& bmp, int AKC1 = -1, int AKC2 = -1);
    void ApagarLogo(int AKC1 = -1, int AKC2 = -1);

    void RetornarTags(QStringList& lista, bool IncluiAjuda = true);
    void ImprimirTags();
    QStringList TagsNaoSuportadas() const { return m_cmd->TagsNaoSuportadas; }

    int Colunas() const;
    int ColunasFonteCondensada() const;
    int ColunasFonteExpandida() const;
    int CalcularAlturaTexto(int ALinhas) const;
    int CalcularLinhasAltura(int AAltura) const;
    static int CalcularAlturaQRCodeAlfaNumM(const QString& texto);
    QString ConfigurarRegiaoModoPagina(int AEsquerda, int ATopo, int AAltura, int ALargura,
                                       TVORaPosDirecao ADirecao) const;

    // Query exchange used by the command sets. BytesToRead is the count to read, or with
    // WaitForTerminator the terminating byte value.
    QByteArray TxRx(const QByteArray& ACmd, int BytesToRead = 1, int ATimeOut = 0, bool WaitForTerminator = false);
    void GravarLog(const QString& texto, bool Traduz = false, bool AdicionaTempo = false);

    // The tag translation alone (no code page, no send): what Imprimir sends for a text that
    // is already in the printer's code page.
    QByteArray DecodificarTagsFormatacao(const QByteArray& texto);
    // The code-page step of the pipeline.
    QByteArray CodificarPaginaDeCodigo(const QString& texto) const;
    // Sends bytes as the send step does (initialisation in front when needed).
    void EnviarStringDevice(const QByteArray& bytes);

private:
    class AberturaConsulta;
    QByteArray traduzirTag(const TVORaTag& tag);
    // The bytes of a single tag other than a style tag, when the command set does not
    // translate it itself.
    QByteArray comandoTag(TagPos id);
    QByteArray traduzirTagBloco(const TVORaTag& tag, const QByteArray& conteudo);
    QByteArray traduzirCorte(bool parcial);
    void criarCommandSet(TVORaPosPrinterModelo modelo);
    bool portaLegivel() const;
    // The attached USB device on a serial or USB port must be a receipt printer; its protocol
    // number, when known, chooses the model.
    void verificarDispositivoUsb();
    // A "DLL[:brand]" port: the maker's library transport of that brand (or of the first library
    // present) is created once and the device's hooks point at it; other ports release it.
    void escolherHook();
    // Waits for a cheque in the slip station; false when the printer cannot say, is not waiting
    // for one, or the wait was cancelled (the cheque then ejected).
    bool aguardarCheque(TVORaPosOperacaoCheque operacao);
    // Page mode for the cheque and each field's text placed at its point.
    QByteArray inicioPaginaCheque();
    QByteArray textoNoCheque(QPoint campo, const QString& texto);
    void liberarHook();
    void lerCapacidades();
    // One capability (-2 not read yet, -1 unknown, 0 no, 1 yes), read with the others on first use.
    int capacidade(const int& campo);
    void bufferMudou();
    bool logAtivo() const { return !ArqLOG.isEmpty() || OnGravarLog; }
    QByteArray imagemBmp(const QByteArray& conteudo);

    std::unique_ptr<TVORaDevice> m_device;
    std::unique_ptr<TVORaPosPrinterHook> m_hook;
    TVORaPosCheques m_cheques;
    bool m_cancelarCheque = false;
    QString m_marcaHook;
    std::unique_ptr<TVORaPosPrinterClass> m_proprio; // the set the component owns
    TVORaPosPrinterClass* m_cmd = nullptr; // the set in use (own or external)
    TVORaPosPrinterClass* m_externo = nullptr;
    TVORaPosPrinterModelo m_modelo = TVORaPosPrinterModelo::ppTexto;
    TVORaTagProcessor m_tags;
    TVORaPosBuffer m_buffer;
    TVORaEnviarString m_enviarPadrao;
    bool m_ativo = false;
    int m_consultasAbertas = 0; // nesting depth of AberturaConsulta
    bool m_inicializada = false;
    bool m_modoPagina = false;
    TVORaPosFonte m_fonte {TVORaPosTipoFonte::ftNormal};
    TVORaPosTipoAlinhamento m_alinhamento = TVORaPosTipoAlinhamento::alEsquerda;
    int m_temGuilhotina = -2;
    int m_temCheque = -2;
    int m_temAutenticacao = -2;
    int m_temMICR = -2;
};

} // namespace quorel
