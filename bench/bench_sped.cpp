// The EFD ICMS/IPI file of a busy month: 100,000 item lines (C170) under 10,000 invoices, and
// the same at 10, 100, 1,000 and 10,000 lines (the cost should grow linearly).
//   BM_PisoSpedFiscalC170   floor: the same item lines formatted with snprintf and written with
//                           stdio, nothing else (what the machine needs for these bytes)
#include "bookkeeping/spedfiscal.h"

#include "bench_base.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>

using namespace quorel;
using namespace quorel::spedfiscal;

// The file, the period and the company of the benchmarks' month.
static void empresaDeNovembro(TVORaSPEDFiscal& s, const QTemporaryDir& dir)
{
    // The path depends on the directory alone, so a benchmark that keeps one directory for its
    // whole run saves to the same name in each iteration.
    s.SetArquivo(dir.filePath(QStringLiteral("efd.txt")));
    s.SetDT_INI(QDate(2026, 11, 1));
    s.SetDT_FIN(QDate(2026, 11, 30));
    // The register is filled through the returned reference, so what is set here is already in
    // block 0 without a separate insert.
    TRegistro0000& r = s.Bloco_0.Registro0000New();
    r.CNPJ = QStringLiteral("11222333000181");
    r.UF = QStringLiteral("PR");
    r.IE = QStringLiteral("1015495185");
    r.COD_MUN = 4106902;
}

// Builds a whole month in memory per iteration with the clock stopped, then saves it with the
// clock running. The argument is the number of item lines, and the invoices are derived from it at
// ten lines each.
static void BM_SpedFiscal100milItens(benchmark::State& state)
{
    const int itens = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    for (auto _ : state) {
        // Filling the registers is the caller's work; the writing is what is measured.
        state.PauseTiming();
        // A new object per iteration: the registers are appended, so a reused one would carry the
        // previous month into the next save.
        TVORaSPEDFiscal s;
        empresaDeNovembro(s, dir);
        s.Bloco_C.RegistroC001New().IND_MOV = TVORaIndMov::imComDados;
        // Rounds up so that a partial ten still gets an invoice: 10 items give 1 invoice, 100,000
        // give 10,000, and 25 would give 3.
        for (int n = 0; n < (itens + 9) / 10; ++n) {
            TRegistroC100& d = s.Bloco_C.RegistroC100New();
            d.COD_MOD = QStringLiteral("55");
            d.NUM_DOC = QString::number(n + 1);
            d.CHV_NFE = QStringLiteral("41190806117473000150550010000586251016759484");
            d.DT_DOC = QDate(2026, 11, 5);
            d.VL_DOC = Currency::fromInt(100);
            // The second test ends the last invoice at the requested total: with 25 items, invoice
            // n = 2 stops after i = 4, since 2 * 10 + 5 is no longer below 25.
            for (int i = 0; i < 10 && n * 10 + i < itens; ++i) {
                // No invoice is passed here, so the call order is what places an item: its lines
                // must be added before the next C100 is created.
                TRegistroC170& it = s.Bloco_C.RegistroC170New();
                it.NUM_ITEM = QString::number(i + 1);
                it.COD_ITEM = QStringLiteral("001");
                it.QTD = 1.5;
                it.VL_ITEM = Currency::fromInt(10);
                it.CST_ICMS = QStringLiteral("000");
                it.CFOP = QStringLiteral("1102");
            }
        }
        state.ResumeTiming();
        s.SaveFileTXT();
    }
    state.SetItemsProcessed(state.iterations() * itens);
}
BENCHMARK(BM_SpedFiscal100milItens)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_PisoSpedFiscalC170(benchmark::State& state)
{
    const int itens = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    // Kept in a variable outside the loop because constData() points into it, and the C side needs
    // a plain narrow path.
    const QByteArray nome = dir.filePath(QStringLiteral("piso.txt")).toLocal8Bit();
    for (auto _ : state) {
        bench::escreverLinhasEmC(nome.constData(), itens, [](char* linha, size_t tamanho, int n) {
            // Decimals are printed as integer pairs, with no floating-point formatting: 1 and
            // 50000 give "1,50000", 10 and 0 give "10,00". The item number restarts every ten
            // lines as in the invoices above: n = 9 prints 10, n = 10 prints 1.
            return std::snprintf(linha, tamanho,
                                 "|C170|%d|%s||%d,%05d||%d,%02d|%d,%02d|0|000|%s||0,00|0,00|0,00|0,00|0,00|0,00|0|||"
                                 "0,00|0,00|0,00|||||||||||||||\r\n",
                                 n % 10 + 1, "001", 1, 50000, 10, 0, 0, 0, "1102");
        });
    }
    state.SetItemsProcessed(state.iterations() * itens);
}
BENCHMARK(BM_PisoSpedFiscalC170)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Block C coupons and block D freight: 100,000 coupon items (C470) under 10,000 coupons (C460)
// of one printer's days, and 50,000 transport documents (D100).
static void BM_SpedFiscalCuponsEFretes(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        TVORaSPEDFiscal s;
        empresaDeNovembro(s, dir);
        s.Bloco_C.RegistroC001New().IND_MOV = TVORaIndMov::imComDados;
        TRegistroC400& ecf = s.Bloco_C.RegistroC400New();
        ecf.COD_MOD = QStringLiteral("2D");
        ecf.ECF_FAB = QStringLiteral("BE0123456789");
        for (int dia = 0; dia < 30; ++dia) {
            TRegistroC405& z = s.Bloco_C.RegistroC405New();
            z.DT_DOC = QDate(2026, 11, dia + 1);
            z.CRZ = dia + 1;
            z.NUM_COO_FIN = 1000 * (dia + 1);
            // 30 days of 334 would make 10,020 coupons, so the second test cuts the last day: day
            // 29 starts at 9,686 and stops after 314, which makes exactly 10,000.
            for (int n = 0; n < 334 && dia * 334 + n < 10000; ++n) {
                TRegistroC460& cf = s.Bloco_C.RegistroC460New();
                cf.COD_MOD = QStringLiteral("2D");
                // Numbering runs on across the days: the first coupon of the second day is 335.
                cf.NUM_DOC = QString::number(dia * 334 + n + 1);
                // The day's register is read again after coupons and items were added, so the
                // reference z has to stay valid while the block grows.
                cf.DT_DOC = z.DT_DOC;
                cf.VL_DOC = Currency::fromInt(100);
                for (int i = 0; i < 10; ++i) {
                    TRegistroC470& it = s.Bloco_C.RegistroC470New();
                    it.COD_ITEM = QStringLiteral("001");
                    it.QTD = 1.5;
                    it.UNID = QStringLiteral("UN");
                    it.VL_ITEM = Currency::fromInt(10);
                    it.CST_ICMS = QStringLiteral("000");
                    it.CFOP = QStringLiteral("5102");
                    it.ALIQ_ICMS = Currency::fromInt(18);
                }
            }
        }
        for (int n = 0; n < 50000; ++n) {
            TRegistroD100& d = s.Bloco_D.RegistroD100New();
            d.IND_OPER = TVORaIndOper::tpSaidaPrestacao;
            d.COD_PART = QStringLiteral("C1");
            d.COD_MOD = QStringLiteral("57");
            d.NUM_DOC = QString::number(n + 1);
            d.CHV_CTE = QStringLiteral("41190806117473000150570010000586251016759484");
            d.DT_DOC = QDate(2026, 11, 5);
            d.VL_DOC = Currency::fromInt(100);
            d.VL_SERV = Currency::fromInt(100);
        }
        state.ResumeTiming();
        s.SaveFileTXT();
    }
    // 100,000 coupon items plus 50,000 transport documents; the coupons and daily registers are
    // not counted. Changing the loops above means changing this number.
    state.SetItemsProcessed(state.iterations() * 150000);
}
BENCHMARK(BM_SpedFiscalCuponsEFretes)->Unit(benchmark::kMillisecond);

// Block K of a factory's month: 50,000 stock lines (K200) and 50,000 production orders (K230),
// each with one consumed input (K235); every item goes through the block's date rules.
static void BM_SpedFiscalBlocoK(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        TVORaSPEDFiscal s;
        empresaDeNovembro(s, dir);
        TBloco_K& k = s.Bloco_K;
        k.RegistroK001New().IND_MOV = TVORaIndMov::imComDados;
        TRegistroK100& p = k.RegistroK100New();
        p.DT_INI = QDate(2026, 11, 1);
        p.DT_FIN = QDate(2026, 11, 30);
        for (int n = 0; n < 50000; ++n) {
            TRegistroK200& e = k.RegistroK200New();
            // Stock is dated on the period's last day, taken from the K100 register so that the
            // two cannot drift apart.
            e.DT_EST = p.DT_FIN;
            e.COD_ITEM = QString::number(n + 1);
            e.QTD = 12.345;
        }
        for (int n = 0; n < 50000; ++n) {
            TRegistroK230& op = k.RegistroK230New();
            // Start days cycle through the month: n = 0 gives the 1st, n = 29 the 30th, n = 30 the
            // 1st again. The modulus must not exceed November's 30 days, or QDate would be
            // invalid.
            op.DT_INI_OP = QDate(2026, 11, 1 + n % 30);
            op.COD_DOC_OP = QString::number(n + 1);
            op.COD_ITEM = QStringLiteral("PA1");
            op.QTD_ENC = 10;
            // Added right after its order, with no order passed in, so the pairing rests on this
            // sequence.
            TRegistroK235& ins = k.RegistroK235New();
            // The input leaves stock on the day its order starts, which keeps it inside the K100
            // period. op is read after the K235 was added, so that reference must survive the
            // insertion.
            ins.DT_SAIDA = op.DT_INI_OP;
            ins.COD_ITEM = QStringLiteral("MP1");
            ins.QTD = 2.5;
        }
        state.ResumeTiming();
        s.SaveFileTXT();
    }
    // 50,000 each of K200, K230 and K235 lines.
    state.SetItemsProcessed(state.iterations() * 150000);
}
BENCHMARK(BM_SpedFiscalBlocoK)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
