// Translating an NFC-e-sized tagged receipt (60 lines, bar code, QR code) into printer bytes:
// code page, line ends, tag translation and the send step, with the port left out.
#include "devices/printer/posprinter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

using namespace quorel;

namespace {

// Times Imprimir on one fixed receipt, with a handler standing where the device would be. recibo
// puts the text together from a heading, 40 item lines and a closing part with the totals and both
// codes. The printer is set up and activated once and the text built once, so the loop measures
// the translation and the hand-over of the bytes alone.
QString recibo()
{
    QString t = QStringLiteral(
        "</zera></ce><e><n>MERCADO EXEMPLO LTDA</n></e>\n"
        "CNPJ 12.345.678/0001-95  IE 123.456.789.110\n"
        "Rua das Laranjeiras, 1234 - Centro - São Paulo/SP\n"
        "</ae></linha_simples>\n"
        "<c>Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica</c>\n"
        "</linha_simples>\n"
        "<n>#  CÓDIGO  DESCRIÇÃO  QTD UN  VL UNIT  VL TOTAL</n>\n");
    // Each arg call fills the lowest marker left: for i = 7 the line starts with 007 and
    // 7891000000007. The 40 lines of 2,50 make the 100,00 printed as the total, so the count and
    // both totals below must change together.
    for (int i = 1; i <= 40; ++i)
        t += QStringLiteral("%1 7891000%2 PRODUTO AÇÚCAR %3 <n>1,000 UN x 2,50</n> <ad>2,50</ad>\n")
                 .arg(i, 3, 10, QLatin1Char('0'))
                 .arg(i, 6, 10, QLatin1Char('0'))
                 .arg(i);
    t += QStringLiteral(
        "</linha_dupla>\n"
        "<ad><n>QTD. TOTAL DE ITENS 40</n></ad>\n"
        "<ad><e>VALOR A PAGAR R$ 100,00</e></ad>\n"
        "FORMA DE PAGAMENTO          VALOR PAGO\n"
        "Dinheiro                         100,00\n"
        "</linha_simples>\n"
        "</ce><n>Consulte pela Chave de Acesso em</n>\n"
        "www.nfce.fazenda.sp.gov.br/consulta\n"
        "<c>3524 0512 3456 7800 0195 6500 1000 0000 0110 0000 0015</c>\n"
        "CONSUMIDOR NÃO IDENTIFICADO\n"
        "<qrcode_largura>4</qrcode_largura><qrcode_error>1</qrcode_error>"
        "<qrcode>https://www.nfce.fazenda.sp.gov.br/qrcode?p=35240512345678000195650010000000011000000015|2|1|1|"
        "3C8E5A9F2B1D4E6F7A8B9C0D1E2F3A4B5C6D7E8F</qrcode>\n"
        "<ean13>789123456789</ean13>\n"
        "</ae>Tributos Totais Incidentes (Lei Federal 12.741/2012) R$ 31,45\n"
        "</corte_total>");
    return t;
}

void BM_TraduzirReciboNfce(benchmark::State& state)
{
    TVORaPosPrinter p;
    p.setModelo(TVORaPosPrinterModelo::ppEscPosEpson);
    p.setPorta(QStringLiteral("NULL"));
    qsizetype total = 0;
    // Set before Ativar, so the handler is already in place when the printer starts. Setting
    // tratado reports the bytes as dealt with, and total gives the loop a result that depends on
    // them.
    p.OnEnviarStringDevice = [&total](const QByteArray& b, bool& tratado) {
        total += b.size();
        tratado = true;
    };
    p.Ativar();
    const QString texto = recibo();
    for (auto _ : state) {
        p.Imprimir(texto);
        benchmark::DoNotOptimize(total);
    }
    // The rate is based on the length of the input in QChars, where an accented letter counts as
    // one, and not on the printer bytes added up in total.
    state.SetBytesProcessed(int64_t(state.iterations()) * texto.size());
}
BENCHMARK(BM_TraduzirReciboNfce)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
