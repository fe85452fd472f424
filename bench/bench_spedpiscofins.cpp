// The EFD-Contribuições file of a busy month: 100,000 item lines (C170) under 5,000 invoices;
// a service and transport month: 50,000 service documents with an item each, written in
// portions of 5,000, and 50,000 freight documents; and a financial institution's month:
// 100,000 revenue lines (I100), each with a deduction (I200), written in portions of 1,000.
// The item file also runs at 10, 100, 1,000 and 10,000 lines (the cost should grow linearly).
//   BM_PisoSpedPisCofinsC170   floor: the same item lines formatted with snprintf and written
//                              with stdio, nothing else (what the machine needs for these bytes)
#include "bookkeeping/spedpiscofins.h"

#include "bench_base.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::spedpiscofins;

// Times the writing of three kinds of month through TVORaSPEDPisCofins, and beside them a stdio
// floor for the item lines. An iteration fills a new object with the clock paused, in a fixed
// order: file and period, the block 0 records, then a block's 001 and 010 records before its
// documents. The New calls take no parent, so the order of the calls alone ties an item to its
// document. The item month is written by one SaveFileTXT; the other two call IniciaGeracao, write
// portions with the clock running, and end with SaveFileTXT.
static void BM_SpedPisCofins100milItens(benchmark::State& state)
{
    // The argument counts item lines; the number of invoices is derived from it below.
    const int itens = static_cast<int>(state.range(0));
    // Kept outside the loop, so creating and removing the folder is not timed; the iterations
    // share one file name in it.
    QTemporaryDir dir;
    for (auto _ : state) {
        // Filling the registers is the caller's work; the writing is what is measured.
        state.PauseTiming();
        TVORaSPEDPisCofins s;
        s.SetArquivo(dir.filePath(QStringLiteral("efd.txt")));
        s.SetDT_INI(QDate(2023, 3, 1));
        s.SetDT_FIN(QDate(2023, 3, 31));
        // The reference is kept because the same CNPJ is copied into records 0140 and C010 below,
        // so the three agree.
        TRegistro0000& r = s.Bloco_0.Registro0000New();
        r.COD_VER = TVORaCodVer::vlVersao310;
        r.CNPJ = QStringLiteral("11222333000181");
        r.UF = QStringLiteral("PR");
        r.COD_MUN = 4106902;
        s.Bloco_0.Registro0140New().CNPJ = r.CNPJ;
        s.Bloco_C.RegistroC001New().IND_MOV = TVORaIndMov::imComDados;
        s.Bloco_C.RegistroC010New().CNPJ = r.CNPJ;
        // Twenty lines to an invoice, rounded up so that a partial invoice still gets its header:
        // 10 lines give (10 + 19) / 20 = 1 invoice, 100,000 give 5,000.
        for (int n = 0; n < (itens + 19) / 20; ++n) {
            TRegistroC100& d = s.Bloco_C.RegistroC100New();
            d.COD_MOD = QStringLiteral("55");
            d.NUM_DOC = QString::number(n + 1);
            d.CHV_NFE = QStringLiteral("41230306117473000150550010000586251016759484");
            d.DT_DOC = QDate(2023, 3, 5);
            d.VL_DOC = Currency::fromInt(200);
            // The second condition cuts the last invoice short: with 10 lines in all, invoice 0
            // stops at i = 10 instead of 20.
            for (int i = 0; i < 20 && n * 20 + i < itens; ++i) {
                TRegistroC170& it = s.Bloco_C.RegistroC170New();
                it.NUM_ITEM = QString::number(i + 1);
                it.COD_ITEM = QStringLiteral("001");
                it.QTD = 1.5;
                it.UNID = QStringLiteral("UN");
                it.VL_ITEM = Currency::fromInt(10);
                it.CST_ICMS = TVORaCstIcms::sticmsTributadaIntegralmente;
                it.CFOP = QStringLiteral("1102");
                it.CST_PIS = TVORaCstPis::stpisOperCredExcRecTribMercInt;
                // The amounts agree with the rates: 1.65% of 10.00 is 0.165, entered as 0.17, and
                // 7.6% of 10.00 is 0.76.
                it.VL_BC_PIS = 10.0;
                it.ALIQ_PIS_PERC = 1.65;
                it.VL_PIS = 0.17;
                it.CST_COFINS = TVORaCstCofins::stcofinsOperCredExcRecTribMercInt;
                it.VL_BC_COFINS = 10.0;
                it.ALIQ_COFINS_PERC = 7.6;
                it.VL_COFINS = 0.76;
            }
        }
        state.ResumeTiming();
        s.SaveFileTXT();
    }
    // The rate is in item lines per second; the invoice headers are written in the same time but
    // not counted.
    state.SetItemsProcessed(state.iterations() * itens);
}
BENCHMARK(BM_SpedPisCofins100milItens)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_PisoSpedPisCofinsC170(benchmark::State& state)
{
    const int itens = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    // The bytes need a named owner: constData() points into them, and a temporary would be gone
    // before the loop used the pointer.
    const QByteArray nome = dir.filePath(QStringLiteral("piso.txt")).toLocal8Bit();
    for (auto _ : state) {
        bench::escreverLinhasEmC(nome.constData(), itens, [](char* linha, size_t tamanho, int n) {
            // Amounts are passed as whole and decimal parts, so no floating point is formatted: 1
            // and 50000 through "%d,%05d" give 1,50000, and 0 and 17 through "%d,%02d" give 0,17.
            // The item number stays between 1 and 20, as in the invoices above.
            return std::snprintf(linha, tamanho,
                                 "|C170|%d|%s||%d,%05d|UN|%d,%02d|0,00|0|000|%s||0,00|0,00|0,00|0,00|0,00|0,00|0|00|||||"
                                 "50|%d,%02d|%d,%04d|||%d,%02d|50|%d,%02d|%d,%04d|||%d,%02d||\r\n",
                                 n % 20 + 1, "001", 1, 50000, 10, 0, "1102", 10, 0, 1, 6500, 0, 17, 10, 0, 7, 6000, 0, 76);
        });
    }
    state.SetItemsProcessed(state.iterations() * itens);
}
// The sizes must match those of BM_SpedPisCofins100milItens, or a result has no floor to be
// compared with.
BENCHMARK(BM_PisoSpedPisCofinsC170)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_SpedPisCofinsServicosETransporte(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        TVORaSPEDPisCofins s;
        s.SetArquivo(dir.filePath(QStringLiteral("efd-ad.txt")));
        s.SetDT_INI(QDate(2023, 3, 1));
        s.SetDT_FIN(QDate(2023, 3, 31));
        TRegistro0000& r = s.Bloco_0.Registro0000New();
        r.COD_VER = TVORaCodVer::vlVersao310;
        r.CNPJ = QStringLiteral("11222333000181");
        s.Bloco_0.Registro0140New().CNPJ = r.CNPJ;
        s.Bloco_A.RegistroA001New().IND_MOV = TVORaIndMov::imComDados;
        s.Bloco_A.RegistroA010New().CNPJ = r.CNPJ;
        // Comes after the opening records of blocks 0 and A are filled and before the first
        // portion is written.
        s.IniciaGeracao();
        // The caller fills a page of documents, writes it and goes on: only a page is held.
        for (int pagina = 0; pagina < 10; ++pagina) {
            for (int n = 0; n < 5000; ++n) {
                TRegistroA100& d = s.Bloco_A.RegistroA100New();
                d.IND_OPER = TVORaIndOper::itoPrestado;
                // Numbers run on across the pages: page 1 starts at 1 * 5000 + 0 + 1 = 5001, and
                // the last document is 50,000.
                d.NUM_DOC = QString::number(pagina * 5000 + n + 1);
                d.DT_DOC = d.DT_EXE_SERV = QDate(2023, 3, 5);
                d.VL_DOC = d.VL_BC_PIS = d.VL_BC_COFINS = 100.0;
                d.VL_PIS = 0.65;
                d.VL_COFINS = 3.0;
                d.VL_ISS = 5.0;
                TRegistroA170& it = s.Bloco_A.RegistroA170New();
                it.NUM_ITEM = 1;
                it.COD_ITEM = QStringLiteral("S01");
                it.VL_ITEM = it.VL_BC_PIS = it.VL_BC_COFINS = 100.0;
                it.NAT_BC_CRED = TVORaNatBcCred::bccAqServUtiComoInsumo;
                it.ALIQ_PIS = 0.65;
                it.VL_PIS = 0.65;
                it.ALIQ_COFINS = 3.0;
                it.VL_COFINS = 3.0;
            }
            state.ResumeTiming();
            // The tenth page is written with the same argument as the others; what remains of the
            // file is left to SaveFileTXT.
            s.WriteBloco_A(false);
            // Stops the clock for filling the next page and, after the last one, for filling block
            // D. The ResumeTiming before SaveFileTXT pairs with this last pause.
            state.PauseTiming();
        }
        s.Bloco_D.RegistroD001New().IND_MOV = TVORaIndMov::imComDados;
        s.Bloco_D.RegistroD010New().CNPJ = r.CNPJ;
        // Unlike the service documents, the freight documents are not paged: all 50,000 are held
        // until SaveFileTXT.
        for (int n = 0; n < 50000; ++n) {
            TRegistroD100& d = s.Bloco_D.RegistroD100New();
            d.IND_OPER = QStringLiteral("0");
            d.COD_MOD = QStringLiteral("57");
            d.NUM_DOC = QString::number(n + 1);
            d.CHV_CTE = QStringLiteral("41230306117473000150570010000586251016759484");
            d.DT_DOC = d.DT_A_P = QDate(2023, 3, 5);
            d.VL_DOC = d.VL_SERV = d.VL_BC_ICMS = Currency::fromInt(120);
            d.VL_ICMS = Currency::fromInt(14);
        }
        state.ResumeTiming();
        s.SaveFileTXT();
    }
    // 50,000 service documents, their 50,000 items and 50,000 freight documents make the 150,000
    // records; change this with the loop bounds.
    state.SetItemsProcessed(state.iterations() * 150000);
}
BENCHMARK(BM_SpedPisCofinsServicosETransporte)->Unit(benchmark::kMillisecond);

static void BM_SpedPisCofinsInstituicaoFinanceira(benchmark::State& state)
{
    QTemporaryDir dir;
    // The largest count over all portions and iterations, declared outside the loop because it is
    // reported after it.
    long maiorPorcao = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TVORaSPEDPisCofins s;
        s.SetArquivo(dir.filePath(QStringLiteral("efd-i.txt")));
        s.SetDT_INI(QDate(2023, 3, 1));
        s.SetDT_FIN(QDate(2023, 3, 31));
        TRegistro0000& r = s.Bloco_0.Registro0000New();
        r.COD_VER = TVORaCodVer::vlVersao310;
        r.CNPJ = QStringLiteral("11222333000181");
        s.Bloco_0.Registro0140New().CNPJ = r.CNPJ;
        s.Bloco_I.RegistroI001New().IND_MOV = TVORaIndMov::imComDados;
        // The reference is used again in the portion loop, where the revenue lines held under this
        // record are counted.
        TRegistroI010& e = s.Bloco_I.RegistroI010New();
        e.CNPJ = r.CNPJ;
        e.IND_ATIV = 1;
        s.IniciaGeracao();
        // Filling a portion is the caller's work (untimed); writing it is what is measured. Only
        // a portion of revenue lines is held at any time.
        for (int porcao = 0; porcao < 100; ++porcao) {
            for (int n = 0; n < 1000; ++n) {
                TRegistroI100& i = s.Bloco_I.RegistroI100New();
                // The base is the revenue less the deduction: for n = 0, 5000 - 100 = 4900, of
                // which 0.65% is 31.85 and 4% is 196.
                i.VL_REC = 5000 + n;
                i.VL_TOT_DED_GER = 100;
                i.VL_BC_PIS = i.VL_BC_COFINS = 4900 + n;
                i.ALIQ_PIS = 0.65;
                i.VL_PIS = 31.85;
                i.ALIQ_COFINS = 4;
                i.VL_COFINS = 196;
                // Created right after its revenue line, whose deduction of 100 it details.
                TRegistroI200& d = s.Bloco_I.RegistroI200New();
                d.NUM_CAMPO = QStringLiteral("04");
                d.COD_DET = QStringLiteral("10101");
                d.DET_VALOR = 100;
                d.COD_CTA = QStringLiteral("3.3.1");
            }
            // Counted when the portion is full and not yet written, which is the peak. It stays at
            // 1,000 if writing releases the lines; if they were kept, it would climb to 100,000 by
            // the last portion.
            maiorPorcao = std::max<long>(maiorPorcao, static_cast<long>(e.RegistroI100.Count()));
            state.ResumeTiming();
            s.WriteBloco_I(false);
            state.PauseTiming();
        }
        state.ResumeTiming();
        s.SaveFileTXT();
    }
    // Revenue lines held at once: a portion, never the month.
    state.counters["I100_em_memoria"] = static_cast<double>(maiorPorcao);
    // 100 portions of 1,000 revenue lines, each with its deduction, make 200,000 records.
    state.SetItemsProcessed(state.iterations() * 200000);
}
BENCHMARK(BM_SpedPisCofinsInstituicaoFinanceira)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
