// The bank-slip engine: the first CNAB 240 remittance of 10,000 titles in a fresh process (what a
// shop sees once a day), bar code and digitable line of one title, a CNAB 240 remittance of
// 10, 100, 1,000 and 10,000 titles and the reading of a return of as many (Banco do Brasil), both
// beside their floors (the same file written or read by plain C); its CNAB 400 remittance of 10,000
// titles beside its floor; then one table over the other banks
// and their layouts (finance/banks/tests/tabela_layouts.h): remittance and return of 10,000 titles
// each. Every CNAB 400 return row carries its own floor, measured in the same run on the same file
// (piso_C_ms), and its ratio to it; BM_PisoRetorno400EmC is that floor as a row of its own.
#include "base/fusohorario.h"
#include "base/memoria.h"
#include "finance/banks/banco.h"
#include "finance/banks/bancobrasil.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "finance/banks/tests/tabela_layouts.h"

#include <benchmark/benchmark.h>

#include <QBuffer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
        t.Sacado().NomeSacado = QStringLiteral("Cliente %1").arg(i);
        t.Sacado().CNPJCPF = QStringLiteral("90483926086");
        t.Sacado().CEP = QStringLiteral("80010000");
        t.Sacado().UF = QStringLiteral("PR");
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

namespace {

// One pass of a floor, out of line: callgrind collects it alone (--toggle-collect='*passoDoPiso*'),
// without the setting up around it.
template <typename Passo>
[[gnu::noinline]] void passoDoPiso(Passo& passo)
{
    passo();
}

// The plain records a floor writes from (number, due date, amount and payer's name of each
// title), and its two ways of writing a field: digits of a number, and text padded with blanks.
struct TituloDoPiso {
    int numero, dia, mes, ano;
    long long valor;
    char nome[41];
};

std::vector<TituloDoPiso> entradaDoPiso(const TVORaBoleto& b, int n, bool anoDeDois)
{
    std::vector<TituloDoPiso> entrada;
    for (int i = 0; i < n; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        TituloDoPiso& e = entrada.emplace_back();
        e.numero = i + 1;
        e.dia = t.Vencimento().day();
        e.mes = t.Vencimento().month();
        e.ano = anoDeDois ? t.Vencimento().year() % 100 : t.Vencimento().year();
        e.valor = RoundHalfEven(t.ValorDocumento(), 2).raw() / 100;
        std::snprintf(e.nome, sizeof e.nome, "%s", t.Sacado().NomeSacado.toLatin1().constData());
    }
    return entrada;
}

inline void digitos(char* p, int k, long long v)
{
    for (int i = k - 1; i >= 0; --i, v /= 10)
        p[i] = static_cast<char>('0' + v % 10);
}

inline void texto(char* p, int k, const char* s, int limite, bool maiusculas)
{
    int i = 0;
    for (; i < k && i < limite && s[i]; ++i)
        p[i] = maiusculas && s[i] >= 'a' && s[i] <= 'z' ? static_cast<char>(s[i] - 32) : s[i];
    for (; i < k; ++i)
        p[i] = ' ';
}

} // namespace

// The first remittance of a process, as a shop sees it once a day: each repetition forks a fresh
// process (before any other row has run, so nothing is warm) that builds 10,000 titles and times
// its first remittance alone: a fresh heap, tables built on first use, pages faulted in. The
// steady cost of the same remittance is BM_Remessa240/10000 below.
static void BM_Remessa240PrimeiraDoProcesso(benchmark::State& state)
{
    // What the child measured: wall time, its own processor time and the pages it faulted in.
    struct Medida {
        double segundos = -1;
        double processador = 0;
        double faltas = 0;
    };
    double processador = 0;
    double faltas = 0;
    for (auto _ : state) {
        int canal[2];
        if (pipe(canal) != 0) {
            state.SkipWithError("pipe");
            break;
        }
        const pid_t filho = fork();
        if (filho == 0) {
            ::close(canal[0]);
            // As the program's start does before anything else.
            prepararMemoria();
            TVORaBoleto b;
            configurar(b);
            titulos(b, 10000);
            rusage antes {};
            getrusage(RUSAGE_SELF, &antes);
            const auto inicio = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(remessa(b));
            Medida m;
            m.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
            rusage depois {};
            getrusage(RUSAGE_SELF, &depois);
            const auto us = [](const timeval& t) { return t.tv_sec * 1e6 + t.tv_usec; };
            m.processador = (us(depois.ru_utime) + us(depois.ru_stime) - us(antes.ru_utime) - us(antes.ru_stime)) / 1e3;
            m.faltas = static_cast<double>(depois.ru_minflt - antes.ru_minflt);
            const bool ok = ::write(canal[1], &m, sizeof m) == sizeof m;
            _exit(ok ? 0 : 1);
        }
        ::close(canal[1]);
        Medida m;
        const bool lido = filho > 0 && ::read(canal[0], &m, sizeof m) == sizeof m;
        ::close(canal[0]);
        if (filho > 0)
            waitpid(filho, nullptr, 0);
        if (!lido || m.segundos < 0) {
            state.SkipWithError("o processo da remessa não mediu");
            break;
        }
        state.SetIterationTime(m.segundos);
        processador += m.processador;
        faltas += m.faltas;
    }
    // Processor time and page faults of the first remittance: on a busy machine the wall time
    // mostly says how long the process waited for a core.
    state.counters["processador_ms"] = benchmark::Counter(processador, benchmark::Counter::kAvgIterations);
    state.counters["faltas_de_pagina"] = benchmark::Counter(faltas, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Remessa240PrimeiraDoProcesso)->UseManualTime()->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_Remessa240)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->MinTime(2)->Unit(benchmark::kMillisecond);

// The floor of the row above: the same bytes written by plain C from plain records (number, due
// date, amount and payer's name of each title): the three records of a title copied from a model
// and their fields written as digits and bytes at their positions, into a file reserved once.
// The first pass checks the result against the engine's file byte for byte.
static void BM_PisoRemessa240EmC(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TVORaBoleto b;
    configurar(b);
    titulos(b, n);
    const QByteArray esperado = remessa(b);
    const std::vector<TituloDoPiso> entrada = entradaDoPiso(b, n, false);
    // The file's header lines, the models of a title's three records and its trailers, as bytes.
    constexpr int kLinha = 242;
    const char* const base = esperado.constData();
    const QByteArray cabecalho(base, 2 * kLinha);
    const QByteArray modelo(base + 2 * kLinha, 3 * kLinha);
    const QByteArray rodape(base + esperado.size() - 2 * kLinha, 2 * kLinha);
    std::vector<char> saida;
    bool conferido = false;
    const auto passo = [&] {
        saida.resize(esperado.size());
        char* p = saida.data();
        std::memcpy(p, cabecalho.constData(), cabecalho.size());
        p += cabecalho.size();
        int sequencia = 0;
        for (const TituloDoPiso& t : entrada) {
            std::memcpy(p, modelo.constData(), 3 * kLinha);
            char numero[16];
            const int k = std::snprintf(numero, sizeof numero, "%d", t.numero);
            digitos(p + 8, 5, ++sequencia);
            digitos(p + 37 + 7, 10, t.numero);
            texto(p + 62, 15, numero, k, false);
            digitos(p + 77, 2, t.dia);
            digitos(p + 79, 2, t.mes);
            digitos(p + 81, 4, t.ano);
            digitos(p + 85, 15, t.valor);
            texto(p + 195, 25, numero, k, false);
            digitos(p + kLinha + 8, 5, ++sequencia);
            texto(p + kLinha + 33, 40, t.nome, 40, false);
            digitos(p + 2 * kLinha + 8, 5, ++sequencia);
            p += 3 * kLinha;
        }
        std::memcpy(p, rodape.constData(), rodape.size());
    };
    for (auto _ : state) {
        passoDoPiso(passo);
        if (!conferido) {
            conferido = true;
            if (std::memcmp(saida.data(), base, esperado.size()) != 0)
                state.SkipWithError("o escritor em C não fez os mesmos bytes");
        }
        benchmark::DoNotOptimize(saida.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PisoRemessa240EmC)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->MinTime(2)->Unit(benchmark::kMillisecond);

// The same titles in Banco do Brasil's CNAB 400 remittance (agreement of seven digits: a detail
// "7" and the fine record "5" a title), and its floor below.
static void BM_Remessa400(benchmark::State& state)
{
    TVORaBoleto b;
    configurar(b);
    b.LayoutRemessa = c400;
    titulos(b, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(remessa(b));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Remessa400)->Arg(10000)->MinTime(2)->Unit(benchmark::kMillisecond);

// The floor of the row above, as the CNAB 240 one: the two records of a title copied from a model
// and their varying fields written as digits and bytes at their positions (the payer's name in
// capitals, as the layout writes it), into a file reserved once; checked against the engine's
// file byte for byte on the first pass.
static void BM_PisoRemessa400EmC(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TVORaBoleto b;
    configurar(b);
    b.LayoutRemessa = c400;
    titulos(b, n);
    const QByteArray esperado = remessa(b);
    const std::vector<TituloDoPiso> entrada = entradaDoPiso(b, n, true);
    constexpr int kLinha = 402;
    const char* const base = esperado.constData();
    const QByteArray cabecalho(base, kLinha);
    const QByteArray modelo(base + kLinha, 2 * kLinha);
    const QByteArray rodape(base + esperado.size() - kLinha, kLinha);
    std::vector<char> saida;
    bool conferido = false;
    const auto passo = [&] {
        saida.resize(esperado.size());
        char* p = saida.data();
        std::memcpy(p, cabecalho.constData(), cabecalho.size());
        p += cabecalho.size();
        int sequencia = 1;
        for (const TituloDoPiso& t : entrada) {
            std::memcpy(p, modelo.constData(), 2 * kLinha);
            char numero[16];
            const int k = std::snprintf(numero, sizeof numero, "%d", t.numero);
            texto(p + 38, 25, numero, k, false);
            digitos(p + 63 + 7, 10, t.numero);
            texto(p + 110, 10, numero, k, false);
            digitos(p + 120, 2, t.dia);
            digitos(p + 122, 2, t.mes);
            digitos(p + 124, 2, t.ano);
            digitos(p + 126, 13, t.valor);
            texto(p + 234, 37, t.nome, 40, true);
            digitos(p + 394, 6, ++sequencia);
            digitos(p + kLinha + 394, 6, ++sequencia);
            p += 2 * kLinha;
        }
        std::memcpy(p, rodape.constData(), rodape.size());
        digitos(p + 394, 6, ++sequencia);
    };
    for (auto _ : state) {
        passoDoPiso(passo);
        if (!conferido) {
            conferido = true;
            if (std::memcmp(saida.data(), base, esperado.size()) != 0)
                state.SkipWithError("o escritor em C não fez os mesmos bytes");
        }
        benchmark::DoNotOptimize(saida.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PisoRemessa400EmC)->Arg(10000)->MinTime(2)->Unit(benchmark::kMillisecond);

namespace {

// A Banco do Brasil CNAB 240 return answering every P segment of a remittance of n titles with a T
// and a U, built with the return tables.
QByteArray retorno240(int n)
{
    TVORaBoleto b;
    configurar(b);
    titulos(b, n);
    const QStringList rem = QString::fromLatin1(remessa(b)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const LayoutRegistro& p = TVORaBancoBrasil::LayoutSegmentoP();
    QString header = rem.first();
    header[142] = u'2';
    QStringList ret {header, rem.at(1)};
    for (const QString& l : rem) {
        if (l.size() < 14 || l.at(13) != u'P')
            continue;
        Registro t(TVORaBancoBrasil::LayoutRetornoSegmentoT());
        t.set("Banco", 1).set("Ocorrencia", "06").set("NossoNumero", p.ler(l, "NossoNumero").toString()).set("Carteira", "7").set("Vencimento", p.ler(l, "Vencimento").toString()).set("Valor", p.ler(l, "Valor").toString());
        Registro u(TVORaBancoBrasil::LayoutRetornoSegmentoU());
        u.set("Banco", 1).set("ValorPago", p.ler(l, "Valor").toString()).set("DataCredito", "15122026");
        ret << t.montar() << u.montar();
    }
    ret << rem.at(rem.size() - 2) << rem.last();
    return ret.join(QStringLiteral("\r\n")).toLatin1();
}

} // namespace

static void BM_Retorno240(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TVORaBoleto b;
    configurar(b);
    const QByteArray arquivo = retorno240(n);
    for (auto _ : state) {
        QBuffer buf;
        buf.setData(arquivo);
        buf.open(QIODevice::ReadOnly);
        b.LerRetorno(&buf);
        if (b.ListadeBoletos.Count() != n)
            state.SkipWithError("o retorno não trouxe todos os títulos");
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Retorno240)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->MinTime(2)->Unit(benchmark::kMillisecond);

// Titles made as the program makes them, with no fixed clock: each takes the moment it is made as
// its processing date, so this row shows what reading the clock costs a list of titles.
static void BM_TitulosSemRelogioFixo(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TVORaBoleto b;
    configurar(b);
    b.DataHoraGeracao.reset();
    for (auto _ : state) {
        b.ListadeBoletos.Clear();
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(b.CriarTituloNaLista().DataProcessamento);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TitulosSemRelogioFixo)->Arg(10000)->MinTime(1)->Unit(benchmark::kMillisecond);

// The floor of the row above: the same file read by plain C into plain records (our number, due
// date, amount, amount paid and credit date of each title), with no text objects at all.
static void BM_PisoRetorno240EmC(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const QByteArray arquivo = retorno240(n);
    struct Titulo {
        char nossoNumero[21];
        int vencimento, credito;
        long long valor, pago;
    };
    std::vector<Titulo> lidos;
    const auto numero = [](const char* p, int k) {
        long long v = 0;
        for (int i = 0; i < k; ++i)
            v = v * 10 + (p[i] - '0');
        return v;
    };
    const auto passo = [&] {
        lidos.clear();
        const char* p = arquivo.constData();
        const char* const fim = p + arquivo.size();
        while (p < fim) {
            const char* quebra = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(fim - p)));
            const char* proxima = quebra ? quebra + 1 : fim;
            if (proxima - p >= 240 && p[7] == '3') {
                if (p[13] == 'T') {
                    Titulo& t = lidos.emplace_back();
                    std::memcpy(t.nossoNumero, p + 37, 20);
                    t.nossoNumero[20] = 0;
                    t.vencimento = static_cast<int>(numero(p + 73, 8));
                    t.valor = numero(p + 81, 15);
                } else if (p[13] == 'U' && !lidos.empty()) {
                    lidos.back().pago = numero(p + 77, 15);
                    lidos.back().credito = static_cast<int>(numero(p + 145, 8));
                }
            }
            p = proxima;
        }
    };
    for (auto _ : state) {
        passoDoPiso(passo);
        if (static_cast<int>(lidos.size()) != n)
            state.SkipWithError("o leitor em C não achou todos os títulos");
        benchmark::DoNotOptimize(lidos.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PisoRetorno240EmC)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->MinTime(2)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the other banks, as a table

namespace {

using tabela::configurarBanco;
using tabela::kLayouts;
using tabela::Layout;

void remessaDoBanco(benchmark::State& state, const Layout* l)
{
    TVORaBoleto b;
    configurarBanco(b, *l, 10000);
    for (auto _ : state)
        benchmark::DoNotOptimize(remessa(b));
    state.SetItemsProcessed(state.iterations() * 10000);
}

// A CNAB 400 return of one of the table's banks read by plain C into plain records (our number,
// due date, amount, amount paid and credit date of each title) at the positions the bank's reader
// takes them: each detail line found by its first character, its fields read as digits.
struct TituloEmC {
    char nossoNumero[21];
    int vencimento, credito;
    long long valor, pago;
};

long long numeroEmC(const char* p, int k)
{
    long long v = 0;
    for (int i = 0; i < k; ++i)
        v = v * 10 + (p[i] >= '0' && p[i] <= '9' ? p[i] - '0' : 0);
    return v;
}

int lerRetorno400EmC(const QByteArray& arquivo, const Layout& l, std::vector<TituloEmC>& lidos)
{
    lidos.clear();
    const int posVencimento = (l.posVencimento ? l.posVencimento : 147) - 1;
    const int tamVencimento = l.tamVencimento ? l.tamVencimento : 6;
    const int posValor = (l.posValor ? l.posValor : 153) - 1;
    const int tamNossoNumero = std::min(l.tamNossoNumero, 20);
    const char* p = arquivo.constData();
    const char* const fim = p + arquivo.size();
    bool primeira = true;
    while (p < fim) {
        const char* quebra = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(fim - p)));
        const char* proxima = quebra ? quebra + 1 : fim;
        if (!primeira && proxima - p >= 400 && (p[0] == '1' || p[0] == '7')) {
            TituloEmC& t = lidos.emplace_back();
            std::memcpy(t.nossoNumero, p + l.posNossoNumero - 1, static_cast<std::size_t>(tamNossoNumero));
            t.nossoNumero[tamNossoNumero] = 0;
            t.vencimento = static_cast<int>(numeroEmC(p + posVencimento, tamVencimento));
            t.valor = numeroEmC(p + posValor, 13);
            t.pago = numeroEmC(p + 253, 13);
            t.credito = static_cast<int>(numeroEmC(p + 295, 6));
        }
        primeira = false;
        p = proxima;
    }
    return static_cast<int>(lidos.size());
}

void retornoDoBanco(benchmark::State& state, const Layout* l)
{
    TVORaBoleto b;
    configurarBanco(b, *l, 10000);
    const QByteArray arquivo = tabela::retornoDoLayout(
        b, *l, l->remessa ? QString::fromLatin1(remessa(b)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts) : QStringList());
    b.LeCedenteRetorno = true;
    const auto inicio = std::chrono::steady_clock::now();
    for (auto _ : state) {
        QBuffer buf;
        buf.setData(arquivo);
        buf.open(QIODevice::ReadOnly);
        b.LerRetorno(&buf);
        if (b.ListadeBoletos.Count() != 10000)
            state.SkipWithError("o retorno não trouxe os 10.000 títulos");
    }
    const double msPorLeitura = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count()
        / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.SetItemsProcessed(state.iterations() * 10000);
    if (l->layout != c400)
        return;
    // The floor of this row, measured in the same run right after it: the same file read by
    // plain C (the best of a few hundred milliseconds of passes), and the row's ratio to it.
    std::vector<TituloEmC> lidos;
    lidos.reserve(10000);
    double piso = 1e9;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < limite) {
        const auto a = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(lerRetorno400EmC(arquivo, *l, lidos));
        piso = std::min(piso, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    if (static_cast<int>(lidos.size()) != 10000)
        state.SkipWithError("o leitor em C não achou todos os títulos");
    state.counters["piso_C_ms"] = piso;
    state.counters["razao_piso"] = msPorLeitura / piso;
}

// The floor of the CNAB 400 readers, as its own row beside the CNAB 240 one: Bradesco's return of
// n titles (the table's file) read by plain C.
static void BM_PisoRetorno400EmC(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const Layout& l = kLayouts[0];
    TVORaBoleto b;
    configurarBanco(b, l, n);
    const QByteArray arquivo = tabela::retornoDoLayout(b, l);
    std::vector<TituloEmC> lidos;
    for (auto _ : state) {
        if (lerRetorno400EmC(arquivo, l, lidos) != n)
            state.SkipWithError("o leitor em C não achou todos os títulos");
        benchmark::DoNotOptimize(lidos.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PisoRetorno400EmC)->Arg(10000)->MinTime(2)->Unit(benchmark::kMillisecond);

const bool kRegistrados = [] {
    for (const Layout& l : kLayouts) {
        if (l.remessa)
            benchmark::RegisterBenchmark(QByteArray(QByteArray("BM_Remessa/") + l.nome).constData(), remessaDoBanco, &l)
                ->MinTime(2)
                ->Unit(benchmark::kMillisecond);
        if (l.posNossoNumero)
            benchmark::RegisterBenchmark(QByteArray(QByteArray("BM_Retorno/") + l.nome).constData(), retornoDoBanco, &l)
                ->MinTime(2)
                ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace

// A remittance of 10,000 titles frees some 20 MB of lines at the end of each pass. The allocator
// hands that memory back to the kernel after every pass until its adaptive thresholds have seen a
// block that large freed, which happens in whichever benchmark runs first: that row then measured
// the kernel faulting fresh zeroed pages back in (five times the engine's own cost), and the same
// row ran at its real speed when run after another. Fixed thresholds from the start keep the freed
// heap in the process, so every row measures the engine in the state a long-running program has.
int main(int argc, char** argv)
{
    // The zone read once, as the program's start does.
    fixarFusoHorario();
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
