// The shared print service of the terminal's roll printer and the fiscal printing the sale screen
// reaches (drawer, NFC-e reprint).
#include "pos/printing/impressao.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "base/home.h"
#include "base/textcodec.h"
#include "issuing/dmnfe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <memory>

namespace quorel::pos {

namespace {

// A setting stored as text or number: its whole value, or the default when it is empty, NULL or
// not a whole number.
int inteiro(const QVariant& v, int padrao)
{
    // A NULL of a numeric column can convert to "0", so it is caught before the conversion: a NULL
    // COLUNAS must give 42, not 0.
    if (v.isNull())
        return padrao;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    // The decision rests on `ok`, not on the number: a stored "0" stays 0, while "" or "42.5"
    // gives the default.
    return ok ? n : padrao;
}

std::function<ImpressaoFiscal*()>& fornecedorFiscal()
{
    // Built on the first call, so it can be used whatever the start-up order. The reference lets
    // definirImpressaoFiscal replace the stored function.
    static std::function<ImpressaoFiscal*()> f;
    return f;
}

} // namespace

ConfigTerminalImpressora lerConfigTerminal(TDados& dados)
{
    // Without a row the struct keeps its own defaults: tipoImpressora stays empty, so bobina() is
    // false.
    ConfigTerminalImpressora c;
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT TIPOIMPRESSORA, MODELO, PORTA, VELOCIDADE, COLUNAS, LINHAS_ENTRE_CUPOM, "
                       "ESPACO_ENTRE_LINHAS, L1, L2, L3, L4 FROM VENDAS_TERMINAIS WHERE NOME = ?"),
        {dados.nometerminal});
    if (q.next()) {
        c.tipoImpressora = q.value(0).toString().trimmed();
        c.modelo = q.value(1).toString();
        c.porta = q.value(2).toString();
        c.velocidade = inteiro(q.value(3), 0);
        c.colunas = inteiro(q.value(4), 42);
        c.linhasEntreCupom = inteiro(q.value(5), 5);
        c.espacoEntreLinhas = inteiro(q.value(6), 0);
        c.logoKC1 = inteiro(q.value(7), 32);
        c.logoKC2 = inteiro(q.value(8), 32);
        c.logoFatorX = inteiro(q.value(9), 1);
        c.logoFatorY = inteiro(q.value(10), 1);
    }
    // Releases the result before the next query runs on the same connection.
    q.finish();
    // The logo belongs to the company, not to the terminal, so it is read even when the terminal
    // has no row.
    c.logomarca = dados.Conexao
                      .valor(QStringLiteral("SELECT LOGOMARCA FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), {dados.idEmpresa})
                      .toString()
                      .trimmed();
    return c;
}

TVORaPosPrinterModelo modeloDoTexto(const QString& modelo)
{
    return modeloPorMarca(modelo);
}

void configurarImpressora(TVORaPosPrinter& impressora, const ConfigTerminalImpressora& cfg, const QString& porta)
{
    // The port is closed before the model, port and speed change and opened only at the end, so
    // Ativar works with the complete settings.
    impressora.Desativar();
    impressora.setModelo(modeloDoTexto(cfg.modelo));
    impressora.setPorta(porta.isEmpty() ? cfg.porta.toLower() : porta);
    impressora.Device().SetBaud(cfg.velocidade);
    impressora.ColunasFonteNormal = cfg.colunas;
    impressora.LinhasEntreCupons = cfg.linhasEntreCupom;
    // The values are limited before they are narrowed to one byte: 300 becomes 255 and -1 becomes
    // 0, where a bare cast would give 44 and 255.
    impressora.EspacoEntreLinhas = static_cast<std::uint8_t>(qBound(0, cfg.espacoEntreLinhas, 255));
    impressora.ConfigLogo.KeyCode1 = static_cast<std::uint8_t>(qBound(0, cfg.logoKC1, 255));
    impressora.ConfigLogo.KeyCode2 = static_cast<std::uint8_t>(qBound(0, cfg.logoKC2, 255));
    impressora.ConfigLogo.FatorX = static_cast<std::uint8_t>(qBound(0, cfg.logoFatorX, 255));
    impressora.ConfigLogo.FatorY = static_cast<std::uint8_t>(qBound(0, cfg.logoFatorY, 255));
    impressora.Ativar();
}

void gravarTraco(const QStringList& linhas, const QString& caminho)
{
    QFile f(caminho);
    // Truncate drops the former content, so the file holds one job only. Without an open file
    // nothing can be written, and the caller gets an Erro.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo %1").arg(caminho));
    QByteArray bytes;
    // Every line gets its own CR LF, the last one too; an empty list leaves an empty file.
    for (const QString& l : linhas)
        bytes += paraAnsi(l) + "\r\n";
    f.write(bytes);
}

// --- TDMImpressao --------------------------------------------------------------------------------

TDMImpressao::TDMImpressao(TDados& dados)
    : m_dados(dados)
{
    // configurarImpressora does not touch the bar code and QR code settings, so these values hold
    // for every job.
    VORaPosPrinter1.ConfigBarras.MostrarCodigo = false;
    VORaPosPrinter1.ConfigBarras.LarguraLinha = 0;
    VORaPosPrinter1.ConfigBarras.Altura = 0;
    VORaPosPrinter1.ConfigBarras.Margem = 0;
    VORaPosPrinter1.ConfigQRCode.setTipo(2);
    VORaPosPrinter1.ConfigQRCode.setLarguraModulo(4);
    VORaPosPrinter1.ConfigQRCode.setErrorLevel(0);
    // Holds only until the first set-up on a roll terminal, which replaces it with the row's
    // LINHAS_ENTRE_CUPOM.
    VORaPosPrinter1.LinhasEntreCupons = 0;
}

void TDMImpressao::ConfiguraImpressora(const QString& Tipo)
{
    // Stored before the roll test, because ImprimeLogo and imprimirTrabalho decide by m_cfg, also
    // when the printer is left alone.
    m_cfg = lerConfigTerminal(m_dados);
    // Only a roll terminal prints here; the printer is left as it was otherwise.
    if (!m_cfg.bobina())
        return;
    configurarImpressora(VORaPosPrinter1, m_cfg, Tipo);
}

void TDMImpressao::ImprimeTexto(const QString& sl)
{
    QString texto = sl;
    // Without this, splitting at LF would leave a CR at the end of each line of a CR LF text:
    // "a\r\nb" must give "a" and "b".
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    TVORaPosPrinter& p = VORaPosPrinter1;
    p.Buffer().AddStrings(texto.split(QLatin1Char('\n')));
    p.Imprimir(QString(), false, true, true, 1);
}

void TDMImpressao::ImprimeLogo()
{
    // Goes by the settings last read by ConfiguraImpressora. Before any set-up m_cfg is not a
    // roll, so nothing is printed.
    if (!m_cfg.bobina())
        return;
    // A logo not set or not found is passed over without an error, so the job's text still prints.
    if (m_cfg.logomarca.isEmpty() || !QFileInfo::exists(m_cfg.logomarca))
        return;
    // The centring tag must be sent before the image, since it acts on what follows it.
    VORaPosPrinter1.ImprimirLinha(QStringLiteral("</ce>"));
    VORaPosPrinter1.ImprimirImagemArquivo(m_cfg.logomarca);
}

bool TDMImpressao::imprimirTrabalho(const QStringList& linhas, const QString& arquivoTraco, const QString& porta)
{
    ConfiguraImpressora(porta);
    // Written before the printer is tested, so an A4 terminal also gets a fresh trace although the
    // job returns false. If the file cannot be opened, the Erro leaves here and nothing is
    // printed.
    gravarTraco(linhas, Home::caminho(arquivoTraco));
    // A terminal switched from the roll to A4 during the run leaves the printer active on its old
    // port: the job follows the terminal's setting of now, not the port still open.
    if (!m_cfg.bobina() || !VORaPosPrinter1.Ativo())
        return false;
    ImprimeLogo();
    // ImprimeTexto splits the text at the line breaks again, so an entry that itself holds a break
    // prints as several lines.
    ImprimeTexto(linhas.join(QLatin1Char('\n')));
    return true;
}

TDMImpressao& TDMImpressao::global(TDados& dados)
{
    return moduloDe<TDMImpressao>(dados, QStringLiteral("TDMImpressao"));
}

// --- fiscal printing -----------------------------------------------------------------------------

void definirImpressaoFiscal(std::function<ImpressaoFiscal*()> fornecedor)
{
    // Registering an empty function brings the NFC-e module's printing back.
    fornecedorFiscal() = std::move(fornecedor);
}

ImpressaoFiscal& impressaoFiscal(TDados& dados)
{
    // Falls through to the NFC-e module in two cases: no supplier registered, or a supplier that
    // returns null. The supplier's object is only referred to here, never deleted.
    if (fornecedorFiscal())
        if (ImpressaoFiscal* f = fornecedorFiscal()())
            return *f;
    return moduloDe<ImpressaoFiscalNFCe>(dados, QStringLiteral("ImpressaoFiscalNFCe"));
}

ImpressaoFiscalNFCe::ImpressaoFiscalNFCe(TDados& dados)
    : m_dados(dados)
{
}

TVORaPosPrinter& ImpressaoFiscalNFCe::impressora()
{
    // This is the NFC-e module's own printer, not TDMImpressao's. If it is already active it is
    // returned with the settings it has.
    TVORaPosPrinter& p = issuing::TdmNFe::global(m_dados).VORaPosPrinter1();
    if (!p.Ativo() && !m_configurada) {
        // Set before the attempt, so a port that does not open is tried once and not again at
        // every call. Later changes of the terminal row are not read here either.
        m_configurada = true;
        try {
            const ConfigTerminalImpressora cfg = lerConfigTerminal(m_dados);
            if (cfg.bobina())
                configurarImpressora(p, cfg);
        } catch (const std::exception&) {
            // The error stops here: callers see an inactive printer, which abrirGaveta answers
            // with false.
            p.Desativar();
        }
    }
    return p;
}

void ImpressaoFiscalNFCe::ImprimirNFe(const QString& xml, const QString& situacao, const QString& tipo, Currency tribFed,
                                      Currency tribMun, Currency tribEst)
{
    // The last two amounts change places: this interface takes municipal before state, the call
    // passes state before municipal. All three are Currency, so the compiler would not notice a
    // mix-up.
    issuing::TdmNFe::global(m_dados).ImprimirNFe(xml, situacao, tipo, tribFed, tribEst, tribMun);
}

bool abrirGaveta(ImpressaoFiscal& fiscal)
{
    // Asking for the printer may itself set it up and open its port, so the first drawer opening
    // can do more than send the pulse.
    TVORaPosPrinter& p = fiscal.impressora();
    if (!p.Ativo())
        return false;
    p.AbrirGaveta(1);
    return true;
}

} // namespace quorel::pos
