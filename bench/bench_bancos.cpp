// The bank-slip engine: bar code and digitable line of one title, a CNAB 240 remittance of
// 10,000 titles and the reading of a return of 10,000 titles (Banco do Brasil).
#include "finance/banks/banco.h"
#include "finance/banks/bancobrasil.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"

#include <benchmark/benchmark.h>

#include <QBuffer>

using namespace quorel;
using namespace quorel::bancos;

namespace {

void configurar(TVORaBoleto& b)
{
    b.Banco().setTipoCobranca(cobBancoDoBrasil);
    b.LayoutRemessa = c240;
    b.DataHoraGeracao = QDateTime(QDate(2026, 12, 1), QTime(8, 0));
    b.Cedente.Nome = QStringLiteral("Padaria São João Ltda");
    b.Cedente.setCNPJCPF(QStringLiteral("06157250000116"));
    b.Cedente.setAgencia(QStringLiteral("1234"));
    b.Cedente.AgenciaDigito = QStringLiteral("5");
    b.Cedente.setConta(QStringLiteral("98765"));
    b.Cedente.ContaDigito = QStringLiteral("0");
    b.Cedente.Convenio = QStringLiteral("1234567");
}

void titulos(TVORaBoleto& b, int n)
{
    for (int i = 1; i <= n; ++i) {
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.setCarteira(QStringLiteral("17"));
        t.setNossoNumero(QString::number(i));
        t.NumeroDocumento = QString::number(i);
        t.SeuNumero = QString::number(i);
        t.setVencimento(QDate(2026, 12, 10).addDays(i % 60));
        t.DataDocumento = QDate(2026, 12, 1);
        t.setValorDocumento(Currency::fromRaw(1000000 + i));
        t.Sacado.NomeSacado = QStringLiteral("Cliente %1").arg(i);
        t.Sacado.CNPJCPF = QStringLiteral("90483926086");
        t.Sacado.CEP = QStringLiteral("80010000");
        t.Sacado.UF = QStringLiteral("PR");
    }
}

QByteArray remessa(TVORaBoleto& b)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    b.GerarRemessaStream(1, buf);
    return buf.data();
}

} // namespace

static void BM_CodigoDeBarrasELinhaDigitavel(benchmark::State& state)
{
    TVORaBoleto b;
    configurar(b);
    titulos(b, 1);
    const TVORaTitulo& t = b.ListadeBoletos[0];
    for (auto _ : state) {
        const QString cb = b.Banco().MontarCodigoBarras(t);
        benchmark::DoNotOptimize(b.Banco().MontarLinhaDigitavel(cb, &t));
    }
}
BENCHMARK(BM_CodigoDeBarrasELinhaDigitavel);

static void BM_Remessa240(benchmark::State& state)
{
    TVORaBoleto b;
    configurar(b);
    titulos(b, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(remessa(b));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The first pass over 10,000 titles pays for the heap's fresh pages; a few seconds give the
// steady cost of a remittance.
BENCHMARK(BM_Remessa240)->Arg(1000)->Arg(10000)->MinTime(2)->Unit(benchmark::kMillisecond);

static void BM_Retorno240De10milTitulos(benchmark::State& state)
{
    TVORaBoleto b;
    configurar(b);
    titulos(b, 10000);
    // The return answers every P segment with a T and a U, built with the return tables.
    const QStringList rem = QString::fromLatin1(remessa(b)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const LayoutRegistro& p = TVORaBancoBrasil::LayoutSegmentoP();
    QString header = rem.first();
    header[142] = u'2';
    QStringList ret{header, rem.at(1)};
    for (const QString& l : rem) {
        if (l.size() < 14 || l.at(13) != u'P')
            continue;
        Registro t(TVORaBancoBrasil::LayoutRetornoSegmentoT());
        t.set("Banco", 1).set("Ocorrencia", "06").set("NossoNumero", p.ler(l, "NossoNumero").toString())
            .set("Carteira", "7").set("Vencimento", p.ler(l, "Vencimento").toString())
            .set("Valor", p.ler(l, "Valor").toString());
        Registro u(TVORaBancoBrasil::LayoutRetornoSegmentoU());
        u.set("Banco", 1).set("ValorPago", p.ler(l, "Valor").toString()).set("DataCredito", "15122026");
        ret << t.montar() << u.montar();
    }
    ret << rem.at(rem.size() - 2) << rem.last();
    const QByteArray arquivo = ret.join(QStringLiteral("\r\n")).toLatin1();
    for (auto _ : state) {
        QBuffer buf;
        buf.setData(arquivo);
        buf.open(QIODevice::ReadOnly);
        b.LerRetorno(&buf);
        benchmark::DoNotOptimize(b.ListadeBoletos.Count());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Retorno240De10milTitulos)->MinTime(2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
