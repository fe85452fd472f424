// Scale item-load files: the MGV6 files of 20,000 items with nutrition, tare, supplier and
// keyboard records, written to a temporary folder (target: under 200 ms a run). Each item's recipe
// has its own code, so the extra-information file alone is some 19 MB of the 29 MB written.
#include "devices/scales/cargabal.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quorel;

namespace {

void BM_CargaMGV6_20000(benchmark::State& state)
{
    QTemporaryDir dir;
    TVORaCargaBal bal;
    bal.Modelo = TVORaCargaBalModelo::modToledoMGV6;
    for (int i = 1; i <= 20000; ++i) {
        TVORaCargaBalItem& it = bal.Produtos.New();
        it.Codigo = i;
        it.Descricao = QStringLiteral("PRODUTO DE BALANÇA %1").arg(i);
        it.ValorVenda = Currency::fromRaw(129900 + i);
        it.ModeloEtiqueta = 1;
        it.Validade = 10;
        it.Setor = {1 + i % 20, QStringLiteral("SETOR %1").arg(1 + i % 20)};
        it.Nutricional.Codigo = i;
        it.Nutricional.Qtd = 100;
        it.Nutricional.ValorEnergetico = 120 + i % 50;
        it.Nutricional.Proteina = Currency::fromRaw(123000);
        it.Nutricional.Sodio = Currency::fromRaw(4500000);
        it.Tara = {1 + i % 40, QStringLiteral("TARA %1").arg(1 + i % 40), Currency::fromRaw(150 * (1 + i % 40))};
        it.CodigoTara = qint16(it.Tara.Codigo);
        it.Fornecedor.Codigo = qint16(1 + i % 300);
        it.Fornecedor.Observacao = QStringLiteral("FORNECEDOR %1").arg(it.Fornecedor.Codigo);
        it.Fornecedor.Descricao1 = QStringLiteral("RUA DAS FLORES, %1").arg(it.Fornecedor.Codigo);
        it.CodigoFornecedor = it.Fornecedor.Codigo;
        it.Teclado.Codigo_Teclado = 1 + i % 4;
        it.Teclado.Tecla = 1 + i % 99;
        it.InformacaoExtra.Receita = QStringLiteral("Ingredientes: carne, sal, condimentos. Lote %1").arg(i % 500);
    }
    for (auto _ : state) {
        bal.GerarArquivos(dir.path());
        benchmark::DoNotOptimize(bal.ArquivosGerados().size());
    }
}
BENCHMARK(BM_CargaMGV6_20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
