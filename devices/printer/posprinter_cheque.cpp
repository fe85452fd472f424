// The receipt printer's slip station: cheques printed in page mode at each bank's field points,
// and the cheque's CMC-7 line.
#include "base/valor_extenso.h"
#include "devices/printer/posprinter.h"

#include <QThread>

namespace quorel {

namespace {

// Held as UTF-8 and read back with QString::fromUtf8, since a Latin-1 reading would spoil the ç of
// Março. Entry 0 is January, so a month number indexes it less one.
const char* const kMeses[] = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho",
                              "Julho", "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};

// The page the cheque is printed on, in dots, and how many dots a millimetre takes across and
// along it (5.65 and 6.2, kept exact in hundredths and tenths so that no binary fraction moves a
// field by a dot).
constexpr int kLarguraPagina = 540;
constexpr int kAlturaPagina = 858;

// Truncates to whole dots: 7 mm gives 3955 / 100 = 39 across, and 434 / 10 = 43 along.
int pontosX(int mm) { return mm * 565 / 100; }
int pontosY(int mm) { return mm * 62 / 10; }

} // namespace

// Polls the printer until the cheque's top edge is seen (stTOF) or the wait is cancelled, and
// returns true only for the first. It returns false at once, with no event and no ejection, when
// the port cannot be read, the slip station is not confirmed, or the printer is not waiting for a
// slip.
bool TVORaPosPrinter::aguardarCheque(TVORaPosOperacaoCheque operacao)
{
    if (!portaLegivel() || TemCheque() != 1)
        return false;
    using S = TVORaPosTipoStatus;
    TVORaPosPrinterStatus status = LerStatusImpressora(1);
    if (!status.contem(S::stAguardandoSlip))
        return false;
    // The handler gets a copy of the flag and the result is OR-ed back, so a handler that calls
    // EjetarCheque has still cancelled even if it leaves its own argument false.
    const auto evento = [this](TVORaPosPrinterStatus st, TVORaPosOperacaoCheque op) {
        bool cancelar = m_cancelarCheque;
        if (OnAguardarCheque)
            OnAguardarCheque(st, op, cancelar);
        m_cancelarCheque = m_cancelarCheque || cancelar;
    };
    // EjetarCheque leaves the flag set, so one from before this call would otherwise end the wait
    // at once.
    m_cancelarCheque = false;
    while (!m_cancelarCheque && !status.contem(S::stTOF)) {
        evento(status, operacao);
        // Ten pauses of 50 ms put about half a second between status reads, while a cancel is
        // noticed within one pause.
        for (int i = 0; i < 10 && !m_cancelarCheque; ++i) {
            if (PausaCheque)
                PausaCheque(50);
            else
                QThread::msleep(50);
            evento(status, TVORaPosOperacaoCheque::agcSleep);
        }
        if (!m_cancelarCheque)
            status = LerStatusImpressora(1);
    }
    // Fixed before the closing event, so a handler that asks to cancel during agcConcluido no
    // longer changes the result.
    const bool concluido = !m_cancelarCheque;
    if (concluido) {
        evento(status, TVORaPosOperacaoCheque::agcConcluido);
    } else {
        evento(status, TVORaPosOperacaoCheque::agcCancelado);
        EjetarCheque();
    }
    // Has to come after EjetarCheque, which sets the flag again.
    m_cancelarCheque = false;
    return concluido;
}

QByteArray TVORaPosPrinter::inicioPaginaCheque()
{
    // These stay in the settings afterwards, as the cheque left them.
    ConfigModoPagina.EspacoEntreLinhas = 0;
    ConfigModoPagina.Direcao = TVORaPosDirecao::dirBaixoParaTopo;
    ConfigModoPagina.Esquerda = 0;
    ConfigModoPagina.Topo = 0;
    ConfigModoPagina.Largura = kLarguraPagina;
    ConfigModoPagina.Altura = kAlturaPagina;
    return m_cmd->Cmd.LigaModoPagina + m_cmd->ComandoConfiguraModoPagina();
}

// Bank fields are measured from the opposite corner to the page's origin, so each coordinate is
// taken from the cheque's size: with Dimensao.x at 80 and campo.x at 10, 70 mm gives dot 395. A
// field on or past the edge is held at 1 mm, dot 5 across and 6 along.
QByteArray TVORaPosPrinter::textoNoCheque(QPoint campo, const QString& texto)
{
    if (!m_cheques.Loaded())
        m_cheques.Load();
    const int x = pontosX(qMax(m_cheques.Dimensao.x() - campo.x(), 1));
    const int y = pontosY(qMax(m_cheques.Dimensao.y() - campo.y(), 1));
    // Tags are translated after the code page conversion, so the command bytes they produce do not
    // pass through it.
    return m_cmd->ComandoPosicionaModoPagina(x, y) + DecodificarTagsFormatacao(CodificarPaginaDeCodigo(texto))
        + m_cmd->Cmd.PuloDeLinha;
}

void TVORaPosPrinter::ImprimirCheque(int CodBanco, Currency Valor, const QDate& Data, const QString& Favorecido,
                                     const QString& Cidade, const QString& Complemento, bool LerCMC7,
                                     int SegundosEspera)
{
    GravarLog(QStringLiteral("ImprimirCheque( ")
                  + QStringList {QString::number(CodBanco), Valor.toString(2), Data.toString(QStringLiteral("dd/MM/yyyy")),
                                 Favorecido, Cidade, Complemento,
                                 LerCMC7 ? QStringLiteral("LerCMC7") : QStringLiteral("NaoLerCMC7"),
                                 QString::number(SegundosEspera)}
                        .join(QStringLiteral(", "))
                  + QStringLiteral(" )"),
              false, true);
    // Only a 0 is refused here. Any other answer goes on, while aguardarCheque insists on 1.
    if (TemCheque() == 0)
        throw EPosPrinterException(QStringLiteral("Sem Impressora de Cheques"));
    // Without a readable port or a confirmed MICR reader the request to read is dropped quietly:
    // the bank passed in is used and the page is sent without waiting for the cheque.
    const bool ler = LerCMC7 && portaLegivel() && TemMICR() == 1;
    m_buffer.Clear();
    ImprimirCmd(m_cmd->ComandoCarregaCheque(ler, SegundosEspera));
    if (ler) {
        // A false return ends the job with nothing printed and no exception.
        if (!aguardarCheque(TVORaPosOperacaoCheque::agcImpressao))
            return;
        // The bank read from the cheque itself wins over the one passed in.
        try {
            TVORaCMC7 cmc7;
            if (cmc7.Carregar(LeituraCheque()) && cmc7.Banco() != CodBanco) {
                GravarLog(QStringLiteral("   Usando CodBanco %1, lido do CMC7").arg(cmc7.Banco()), false, true);
                CodBanco = cmc7.Banco();
            }
        } catch (const std::exception&) {
            // a line that cannot be read leaves the bank asked for
        }
    }
    const TVORaPosCheque* layout = m_cheques.FindPosCheque(CodBanco, true);
    if (!layout)
        throw EPosPrinterException(QStringLiteral("Erro ao ler coordenadas do Banco: ") + QString::number(CodBanco));
    // The search may answer with another bank's layout, which is used and only noted in the log.
    if (layout->CodBanco != CodBanco)
        GravarLog(QStringLiteral("   Banco %1 nao encontrado, usando Banco: %2").arg(CodBanco).arg(layout->CodBanco), false,
                  true);
    // Copied so that the fields do not depend on the table while textoNoCheque, which may load it,
    // is running.
    const TVORaPosCheque campos = *layout;

    QByteArray b = inicioPaginaCheque();
    b += textoNoCheque(campos.Valor, QLatin1Char('#') + Valor.toStringBR(2) + QLatin1Char('#'));
    b += textoNoCheque(campos.Extenso, QLatin1Char('#') + valorPorExtenso(Valor) + QLatin1Char('#'));
    b += textoNoCheque(campos.Favorecido, Favorecido);
    b += textoNoCheque(campos.Cidade, Cidade);
    b += textoNoCheque(campos.Dia, Data.toString(QStringLiteral("dd")));
    b += textoNoCheque(campos.Mes, QString::fromUtf8(kMeses[Data.month() - 1]));
    b += textoNoCheque(campos.Ano, Data.toString(QStringLiteral("yyyy")));
    b += textoNoCheque(campos.Complemento, Complemento);
    // The page is printed while page mode is still on, and the page feed is sent once it is off.
    b += m_cmd->Cmd.ImprimePagina + m_cmd->Cmd.DesligaModoPagina + m_cmd->Cmd.PuloDePagina;
    ImprimirCmd(b);
}

// X and Y are millimetres measured like a bank's fields, since both go through textoNoCheque.
void TVORaPosPrinter::ImprimirTextoCheque(int X, int Y, const QString& AString, bool AguardaCheque, int SegundosEspera)
{
    GravarLog(QStringLiteral("ImprimirTextoCheque( %1, %2, %3 )").arg(X).arg(Y).arg(AString), false, true);
    if (TemCheque() == 0)
        throw EPosPrinterException(QStringLiteral("Sem Impressora de Cheques"));
    m_buffer.Clear();
    ImprimirCmd(m_cmd->ComandoCarregaCheque(false, SegundosEspera));
    // On a port that cannot be read the wait is skipped and the text is sent anyway.
    if (AguardaCheque && portaLegivel() && !aguardarCheque(TVORaPosOperacaoCheque::agcImpressao))
        return;
    ImprimirCmd(inicioPaginaCheque() + textoNoCheque(QPoint(X, Y), AString) + m_cmd->Cmd.ImprimePagina
                + m_cmd->Cmd.DesligaModoPagina + m_cmd->Cmd.PuloDePagina);
}

void TVORaPosPrinter::EjetarCheque()
{
    GravarLog(QStringLiteral("EjetarCheque"), false, true);
    ImprimirCmd(m_cmd->ComandoEjetarCheque());
    // Ends an aguardarCheque in progress, which tests this flag between pauses.
    m_cancelarCheque = true;
}

// Only asks for the reading; the line itself is fetched afterwards with LeituraCheque. The outcome
// of the wait is not passed on, so a cancelled wait returns like a finished one.
void TVORaPosPrinter::LerCMC7(bool AguardaCheque, int SegundosEspera)
{
    GravarLog(QStringLiteral("LerCMC7"), false, true);
    if (!portaLegivel())
        throw EPosPrinterException(QStringLiteral("Leitura de Informações não disponível na porta: ")
                                   + NomeDeviceType(m_device->DeviceType()));
    if (TemMICR() == 0)
        throw EPosPrinterException(QStringLiteral("Sem leitor MICR"));
    ImprimirCmd(m_cmd->ComandoLerCMC7(SegundosEspera));
    if (AguardaCheque)
        aguardarCheque(TVORaPosOperacaoCheque::agcLerCMC7);
}

QString TVORaPosPrinter::LeituraCheque()
{
    GravarLog(QStringLiteral("GetLeituraCheque"), false, true);
    return m_cmd->LeituraCheque();
}

} // namespace quorel
