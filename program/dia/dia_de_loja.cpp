// quorel-dia-de-loja: the pieces of the simulated shop's days that run inside the program's own
// logic, driven by scripts/mes-de-loja.sh (and scripts/dia-de-loja.sh, its one-day case):
//
//   montar       [--servidor H/P] --caminho F --terminais N --pfx F --senha-pfx S --csc C --schemas D --pasta D
//                [--migrar 1]  creates the database (or migrates the empty one the script made) and
//                builds the shop (program/dia/montagem.h)
//   terminal     --servidor H/P --caminho F --numero N --dia D --vendas V --semente S --sim-url U --sim-ca F
//                --razao F [--timeout MS] [--tempos F] [--sem A,B] [--home D] [--morre-apos-fechar 1]
//                                                                                 one terminal's day (terminal.h)
//   retaguarda   --servidor H/P --caminho F --dia D --semente S --sim-url U --sim-ca F --sim-controle U
//                --pasta D --razao F [--timeout MS] [--sem OP,OP] [--home D]    the back office's day (retaguarda.h)
//   fechar-mes   the same options and --mes AAAA-MM: the month's three tax files (retaguarda.h)
//   contingencia --servidor H/P --caminho F --sim-url U --sim-ca F --razao F [--dia D] [--home D]
//                every NFC-e left in contingency sent, every replaced one resolved, as the NFC-e
//                screen's F5 does for each row; each one written to the ledger
//   conferir     --servidor H/P --caminho F --razoes D --sim D [--segurar A,B] [--terminais N]
//                the month's books rebuilt from the ledgers of folder D and the simulator's state
//                folder, compared with the database and the tax files (conferencia.h); exit 1 on a
//                difference of a check not held back
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "base/home.h"
#include "db/conexao.h"
#include "db/criarbanco.h"
#include "db/migracoes.h"
#include "issuing/dmnfe.h"
#include "issuing/nfce/substituicao_nfce.h"
#include "issuing/retorno_nfce.h"
#include "issuing/tests/simulador_nfce.h"
#include "program/dia/conferencia.h"
#include "program/dia/loja.h"
#include "program/dia/montagem.h"
#include "program/dia/razao.h"
#include "program/dia/retaguarda.h"
#include "program/dia/terminal.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSqlQuery>
#include <csignal>
#include <cstdio>

using namespace quorel;

namespace {

QHash<QString, QString> lerOpcoes(const QStringList& args)
{
    QHash<QString, QString> r;
    for (qsizetype i = 2; i + 1 < args.size(); i += 2) {
        if (!args[i].startsWith(QLatin1String("--")))
            throw Erro(QStringLiteral("Opção inválida: %1").arg(args[i]));
        r.insert(args[i].mid(2), args[i + 1]);
    }
    return r;
}

QString exigir(const QHash<QString, QString>& o, const char* nome)
{
    const QString v = o.value(QString::fromLatin1(nome));
    if (v.isEmpty())
        throw Erro(QStringLiteral("Falta a opção --%1").arg(QString::fromLatin1(nome)));
    return v;
}

ConfigBanco configDe(const QHash<QString, QString>& o)
{
    ConfigBanco c;
    c.servidor = o.value(QStringLiteral("servidor")); // empty: the embedded engine (the shop is built before the server starts)
    c.caminho = exigir(o, "caminho");
    c.usuario = QStringLiteral("SYSDBA");
    c.senha = o.value(QStringLiteral("senha-banco"), QStringLiteral("masterkey"));
    return c;
}

void pontoNoSimulador(TDados& t, const QHash<QString, QString>& o)
{
    const QString url = exigir(o, "sim-url"), ca = exigir(o, "sim-ca");
    const int timeout = o.value(QStringLiteral("timeout"), QStringLiteral("4000")).toInt();
    issuing::TdmNFe::global(t).aoConfigurar = [url, ca, timeout](issuing::ComponentesNFe& c) {
        teste::apontarParaSimulador(c, url, ca, timeout);
    };
}

int montar(const QHash<QString, QString>& o)
{
    const ConfigBanco config = configDe(o);
    QElapsedTimer relogio;
    relogio.start();
    if (o.value(QStringLiteral("migrar")) == QLatin1String("1")) {
        // An empty database the script created (writes not forced while it is built): the
        // program's migrations, as criarBanco would apply them.
        Conexao c;
        c.abrir(config);
        Migrador::criarTrava(c);
        Migrador(c).aplicar();
    } else {
        criarBanco(config);
    }
    std::printf("banco criado em %lld ms\n", static_cast<long long>(relogio.elapsed()));
    DialogosRoteiro d;
    TDados t(d);
    t.conectar(config);
    dia::OpcoesMontagem m;
    m.terminais = exigir(o, "terminais").toInt();
    m.pfx = exigir(o, "pfx");
    m.senhaPfx = exigir(o, "senha-pfx");
    m.csc = exigir(o, "csc");
    m.schemas = exigir(o, "schemas");
    m.pastaSaida = exigir(o, "pasta");
    dia::montarLoja(t, m);
    std::printf("loja montada: %d produtos, %d clientes, %d terminais\n", dia::kProdutos, dia::kClientes, m.terminais);
    return 0;
}

int terminal(const QHash<QString, QString>& o)
{
    DialogosRoteiro d;
    TDados t(d);
    t.conectar(configDe(o));
    dia::OpcoesTerminal op;
    op.numero = exigir(o, "numero").toInt();
    op.dia = o.value(QStringLiteral("dia"), QStringLiteral("1")).toInt();
    op.vendas = exigir(o, "vendas").toInt();
    op.semente = exigir(o, "semente").toULongLong();
    op.urlSimulador = exigir(o, "sim-url");
    op.caSimulador = exigir(o, "sim-ca");
    op.timeoutMs = o.value(QStringLiteral("timeout"), QStringLiteral("4000")).toInt();
    op.arquivoTempos = o.value(QStringLiteral("tempos"));
    op.sem = o.value(QStringLiteral("sem")).split(u',', Qt::SkipEmptyParts);
    op.morrerAposFechar = o.value(QStringLiteral("morre-apos-fechar")) == u"1";
    dia::Razao razao(exigir(o, "razao"), QStringLiteral("t%1").arg(op.numero));
    return dia::rodarTerminal(t, d, razao, op);
}

dia::OpcoesRetaguarda opcoesRetaguarda(const QHash<QString, QString>& o)
{
    dia::OpcoesRetaguarda op;
    op.dia = o.value(QStringLiteral("dia"), QStringLiteral("1")).toInt();
    op.semente = exigir(o, "semente").toULongLong();
    op.urlSimulador = exigir(o, "sim-url");
    op.caSimulador = exigir(o, "sim-ca");
    op.controleSimulador = o.value(QStringLiteral("sim-controle"));
    op.pastaSaida = exigir(o, "pasta");
    op.timeoutMs = o.value(QStringLiteral("timeout"), QStringLiteral("4000")).toInt();
    op.sem = o.value(QStringLiteral("sem")).split(u',', Qt::SkipEmptyParts);
    return op;
}

int retaguarda(const QHash<QString, QString>& o)
{
    DialogosRoteiro d;
    TDados t(d);
    t.conectar(configDe(o));
    dia::Razao razao(exigir(o, "razao"), QStringLiteral("retaguarda"));
    return dia::rodarRetaguarda(t, razao, opcoesRetaguarda(o));
}

int fecharMes(const QHash<QString, QString>& o)
{
    DialogosRoteiro d;
    TDados t(d);
    t.conectar(configDe(o));
    dia::Razao razao(exigir(o, "razao"), QStringLiteral("retaguarda"));
    const QDate mes = QDate::fromString(exigir(o, "mes") + QStringLiteral("-01"), Qt::ISODate);
    if (!mes.isValid())
        throw Erro(QStringLiteral("Mês inválido: %1 (AAAA-MM)").arg(exigir(o, "mes")));
    return dia::fecharMes(t, razao, opcoesRetaguarda(o), mes);
}

// What F5 on the NFC-e screen does for each row still in contingency: a replaced document is
// consulted and cancelled or voided, any other is sent as it was signed and printed.
int contingencia(const QHash<QString, QString>& o)
{
    DialogosRoteiro d;
    TDados t(d);
    t.conectar(configDe(o));
    t.idEmpresa = 1;
    t.idUsuario = dia::operadorDoTerminal(1);
    t.nometerminal = dia::nomeTerminal(1);
    pontoNoSimulador(t, o);
    issuing::TdmNFe& modulo = issuing::TdmNFe::global(t);
    QList<int> fila;
    QSqlQuery q = t.Conexao.executar(QStringLiteral("SELECT CODIGO FROM NFCE_MASTER WHERE SITUACAO = 'O' ORDER BY CODIGO"));
    while (q.next())
        fila << q.value(0).toInt();
    q.finish();
    int enviados = 0, falhas = 0;
    dia::Razao razao(exigir(o, "razao"), QStringLiteral("contingencia"));
    razao.definirDia(o.value(QStringLiteral("dia"), QStringLiteral("1")).toInt());
    modulo.ConfiguraNFCe();
    for (const int codigo : std::as_const(fila)) {
        issuing::RespostaNFCe r;
        const bool substituida = issuing::NFCeSubstituida(t, codigo);
        razao.registrar(QStringLiteral("nfce-contingencia"), {{QStringLiteral("id"), QStringLiteral("c%1").arg(codigo)}, {QStringLiteral("estado"), QStringLiteral("pedido")}, {QStringLiteral("codigo"), codigo}, {QStringLiteral("substituida"), substituida}});
        if (substituida)
            r = issuing::ResolverNFCeSubstituida(t, modulo, codigo);
        else
            r = issuing::TransmitirNFCeGravada(t, modulo.componentes(), codigo);
        // What the NFC-e screen shows of the row afterwards.
        QSqlQuery n = t.Conexao.executar(QStringLiteral("SELECT NUMERO, CHAVE, SITUACAO, FK_VENDA FROM NFCE_MASTER WHERE CODIGO = ?"), {codigo});
        QJsonObject feito {{QStringLiteral("id"), QStringLiteral("c%1").arg(codigo)},
                           {QStringLiteral("estado"), r.registra() ? QStringLiteral("feito") : QStringLiteral("recusado")},
                           {QStringLiteral("codigo"), codigo},
                           {QStringLiteral("mensagem"), r.mensagem}};
        if (n.next()) {
            feito.insert(QStringLiteral("numero"), n.value(0).toInt());
            feito.insert(QStringLiteral("chave"), n.value(1).toString().trimmed());
            feito.insert(QStringLiteral("situacao"), n.value(2).toString().trimmed());
            feito.insert(QStringLiteral("venda"), n.value(3).toInt());
        }
        n.finish();
        razao.registrar(QStringLiteral("nfce-contingencia"), feito);
        if (r.registra()) {
            ++enviados;
        } else {
            ++falhas;
            std::fprintf(stderr, "NFC-e %d: %s\n", codigo, r.mensagem.toUtf8().constData());
        }
    }
    modulo.aoConfigurar = nullptr;
    std::printf("contingência: %lld pendente(s), %d resolvida(s), %d sem solução\n", static_cast<long long>(fila.size()), enviados, falhas);
    return falhas == 0 ? 0 : 1;
}

int conferir(const QHash<QString, QString>& o)
{
    DialogosRoteiro d;
    TDados t(d);
    t.conectar(configDe(o));
    dia::FontesConferencia f {t, dia::lerRazoes(exigir(o, "razoes")), dia::RegistrosAutoridade::daPasta(exigir(o, "sim")), [](int p) { return dia::estoqueInicial(p); }, [](int) { return dia::estoqueInicialVariante(); }, {}, {}};
    const QString arquivos = o.value(QStringLiteral("arquivos"));
    if (!arquivos.isEmpty())
        f.arquivosFiscais = arquivos.split(u',', Qt::SkipEmptyParts);
    QString saida;
    const QStringList seguradas = o.value(QStringLiteral("segurar")).split(u',', Qt::SkipEmptyParts);
    const bool ok = dia::conferirMes(f, &saida, seguradas);
    std::printf("%s", saida.toUtf8().constData());
    std::printf(ok ? "\nnenhuma diferença\n" : "\nDIFERENÇAS ENCONTRADAS\n");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "uso: %s montar|terminal|retaguarda|fechar-mes|contingencia|conferir --opção valor ...\n", argv[0]);
        return 2;
    }
    try {
        const QHash<QString, QString> o = lerOpcoes(args);
        const QString home = o.value(QStringLiteral("home"));
        if (!home.isEmpty()) {
            QDir().mkpath(home);
            Home::definir(home);
        }
        const QString modo = args[1];
        if (modo == QLatin1String("montar"))
            return montar(o);
        if (modo == QLatin1String("terminal"))
            return terminal(o);
        if (modo == QLatin1String("contingencia"))
            return contingencia(o);
        if (modo == QLatin1String("conferir"))
            return conferir(o);
        if (modo == QLatin1String("retaguarda"))
            return retaguarda(o);
        if (modo == QLatin1String("fechar-mes"))
            return fecharMes(o);
        std::fprintf(stderr, "modo desconhecido: %s\n", qPrintable(modo));
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "erro: %s\n", e.what());
        return 1;
    }
}
