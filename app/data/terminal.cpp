// Terminal registration: this computer's VENDAS_TERMINAIS row, the company's settings row, and
// the sale-screen mode derived from the row.
#include "app/data/terminal.h"

#include "app/data/dados.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>

namespace quorel {

namespace {

// Used both as the parameter name of the qryTerminal query and as the column searched by
// localizar, so the two must keep the same spelling.
const QString kNome = QStringLiteral("NOME");

// Guards field reads: false for a closed or empty dataset and for a position outside the rows.
// With 3 rows, positions 0 to 2 pass, while -1 and 3 do not.
bool temLinha(Dataset& ds)
{
    return ds.ativo() && !ds.vazio() && ds.posicao() >= 0 && ds.posicao() < ds.registros();
}

// The company a new terminal or settings row belongs to: the row qryEmpresa stands on (before
// login, the first one it returned); 0 while there is no company.
QVariant empresaCorrente(TDados& d)
{
    // May open qryEmpresa as a side effect, so a caller need not have opened it.
    Dataset& e = d.qry(QStringLiteral("qryEmpresa"));
    if (!e.ativo())
        e.abrir();
    if (temLinha(e) && !e.nulo(QStringLiteral("CODIGO")))
        return e.valor(QStringLiteral("CODIGO"));
    if (!e.vazio()) {
        // Moves the cursor of the shared qryEmpresa, so other users of that dataset then stand on
        // its first row too.
        e.primeiro();
        return e.valor(QStringLiteral("CODIGO"));
    }
    return 0;
}

// The new-row event of qryTerminal is hooked once per TDados, in front of whatever the shared
// datasets already do on a new row.
void prepararTerminal(TDados& d)
{
    // Without this flag each abrirTerminal would wrap the handler once more, and one new row would
    // run qryTerminalNewRecord several times.
    if (d.terminalPreparado)
        return;
    d.terminalPreparado = true;
    Dataset& t = d.qry(QStringLiteral("qryTerminal"));
    auto antes = t.aoNovoRegistro;
    // The previous handler runs first, so where both set the same field the terminal's default
    // wins. The lambda keeps a reference to the TDados, which must outlive the hook.
    t.aoNovoRegistro = [&d, antes](Dataset& ds) {
        if (antes)
            antes(ds);
        d.qryTerminalNewRecord(ds);
    };
}

void abrirTerminal(TDados& d)
{
    prepararTerminal(d);
    Dataset& t = d.qry(QStringLiteral("qryTerminal"));
    // The query is closed before its parameter changes and then opened again, so rows are read
    // afresh on each call. The hook is installed first, ready for any insert that follows.
    t.fechar();
    t.setParametro(kNome, TDados::Getcomputer());
    t.abrir();
}

} // namespace

QString ipLocal()
{
    // IPv6 addresses are skipped. With several network cards, the order in which Qt lists them
    // decides which address is stored.
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toString();
    }
    return QStringLiteral("127.0.0.1");
}

QString nomeRetaguarda(const QString& caminhoExecutavel)
{
    // The directory is dropped before the cut, so a dot in a folder name does no harm:
    // "/opt/v1.2/loja.bin.old" gives "loja".
    return QFileInfo(caminhoExecutavel).fileName().section(u'.', 0, 0);
}

void TDados::qryTerminalNewRecord(Dataset& ds)
{
    ds.definir(QStringLiteral("EMPRESA"), empresaCorrente(*this));
    // The margin is parsed from text, so it does not pass through a binary floating-point value.
    for (const char* m : {"MARGEM_ESQUERDA", "MARGEM_DIREITA", "MARGEM_INFERIOR", "MARGEM_SUPERIOR"})
        ds.definir(QString::fromLatin1(m), *Currency::parse(QStringLiteral("0.7")));
    ds.definir(QStringLiteral("LARGURA_BOBINA"), 302);
    ds.definir(QStringLiteral("TAMANHO_FONTE"), 8);
    ds.definir(QStringLiteral("LINHAS_ENTRE_CUPOM"), QStringLiteral("5"));
    ds.definir(QStringLiteral("ESPACO_ENTRE_LINHAS"), QStringLiteral("0"));
}

// Ensures the company's settings row and this computer's terminal row, then leaves qryTerminal
// open and positioned when that succeeds. No exception from either step reaches the caller.
void TDados::CriaTerminal()
{
    try {
        if (nometerminal.isEmpty())
            nometerminal = Getcomputer();
        // Both rows belong to one operation: written together or not at all.
        Transacao t(Conexao);
        Dataset& empresas = qry(QStringLiteral("qryEmpresa"));
        if (!empresas.ativo())
            empresas.abrir();
        // With no company there is nothing to attach settings to, so that part is skipped; the
        // terminal row is still written, with company 0.
        if (!empresas.vazio()) {
            const QVariant empresa = empresaCorrente(*this);
            Dataset& cfg = qry(QStringLiteral("qryConfig"));
            cfg.fechar();
            cfg.setParametro(QStringLiteral("ID"), empresa);
            cfg.abrir();
            if (cfg.vazio()) {
                cfg.inserir();
                // A new-row handler may already have filled EMPRESA; it is written only when null
                // or different from the company looked up.
                if (cfg.nulo(QStringLiteral("EMPRESA")) || cfg.valor(QStringLiteral("EMPRESA")) != empresa)
                    cfg.definir(QStringLiteral("EMPRESA"), empresa);
                cfg.gravar();
            }
        }

        abrirTerminal(*this);
        Dataset& term = qry(QStringLiteral("qryTerminal"));
        if (term.localizar(kNome, nometerminal)) {
            term.editar();
            term.definir(QStringLiteral("IP"), ipLocal());
            // Filled only while null, so a name already recorded survives later starts, unlike IP,
            // which is refreshed each time.
            if (term.nulo(QStringLiteral("RETAGUARDA")))
                term.definir(QStringLiteral("RETAGUARDA"), nomeRetaguarda(QCoreApplication::applicationFilePath()));
            term.gravar();
        } else {
            term.inserir();
            const auto s = [&term](const char* campo, const QVariant& v) { term.definir(QString::fromLatin1(campo), v); };
            const QString S = QStringLiteral("S"), N = QStringLiteral("N");
            // These values are set after inserir, so they override whatever the new-row event put
            // in the same fields. Margins, LARGURA_BOBINA and font size are not repeated here and
            // come from qryTerminalNewRecord.
            s("EMPRESA", empresaCorrente(*this));
            s("TIPOIMPRESSORA", QStringLiteral("2"));
            s("NOME", nometerminal);
            s("IP", ipLocal());
            s("IMPRIME", S);
            s("USAGAVETA", N);
            s("NVIAS", 1);
            s("VERSAO", 1);
            s("COLUNAS", 42);
            s("L1", 32);
            s("L2", 32);
            s("L3", 1);
            s("L4", 1);
            s("NUMERACAO_INICIAL", 1);
            s("SERIE", QStringLiteral("1"));
            s("USAR_NUMERO_INICIAL", S);
            s("MODELO", QStringLiteral("BEMATECH"));
            // Usable on Linux as they come: the first USB printer, a scale at 8 data bits.
            s("PORTA", QStringLiteral("/dev/usb/lp0"));
            s("BALANCA_DATABITS", QStringLiteral("8"));
            s("VELOCIDADE", 115200);
            s("DATA_VERSAO", QDateTime::currentDateTime());
            s("EH_CAIXA", S);
            s("QRCODE_LATERAL", S);
            s("EXIBE_F3", N);
            s("EXIBE_F4", S);
            s("EXIBE_F5", S);
            s("EXIBE_F6", S);
            s("DELIVERY", N);
            s("RESTAURANTE", N);
            s("PDV", S);
            term.gravar();
        }
        t.commit();
    } catch (...) {
        // Nothing is shown here: the login reports a terminal that could not be registered.
        Dataset& term = qry(QStringLiteral("qryTerminal"));
        // A dataset left in insert or edit would carry the failed row into later use, so both are
        // taken out of that state.
        if (term.editando())
            term.cancelar();
        Dataset& cfg = qry(QStringLiteral("qryConfig"));
        if (cfg.editando())
            cfg.cancelar();
    }
    // Runs after success and failure alike: the query is reopened to show what the database really
    // holds. A second failure is swallowed too.
    try {
        abrirTerminal(*this);
        AbreTerminal();
    } catch (...) {
    }
}

void TDados::AbreTerminal()
{
    Dataset& t = qry(QStringLiteral("qryTerminal"));
    if (!t.ativo())
        abrirTerminal(*this);
    // The result of the search is not reported, so a caller must test for a current row before
    // reading fields, as ChecaPDV does with temLinha.
    t.localizar(kNome, nometerminal.isEmpty() ? Getcomputer() : nometerminal);
}

void TDados::AtualizaTerminal()
{
    // Goes straight to the table without touching the open qryTerminal; when no row has this name,
    // nothing is updated.
    Conexao.executar(QStringLiteral("UPDATE VENDAS_TERMINAIS SET EMPRESA_ATIVA = ? WHERE NOME = ?"),
                     {idEmpresa, nometerminal.isEmpty() ? Getcomputer() : nometerminal});
}

void TDados::LimpaTerminais()
{
    // There is no WHERE: the rows of every computer go, not just this one's.
    Conexao.executar(QStringLiteral("DELETE FROM VENDAS_TERMINAIS"));
}

void TDados::ChecaPDV()
{
    // Reopened even when already active, so flags changed in the table since the last read are
    // seen.
    abrirTerminal(*this);
    AbreTerminal();
    Dataset& t = qry(QStringLiteral("qryTerminal"));
    const bool linha = temLinha(t);
    // Without a row each flag is false, and only the exact text "S" counts as set.
    const auto flag = [&](const char* c) { return linha && t.texto(QString::fromLatin1(c)) == QLatin1String("S"); };
    // Order matters: a row with both DELIVERY and RESTAURANTE at "S" gives DELIVERY. PDV is the
    // fallback, and the row's own PDV column is not consulted.
    if (flag("DELIVERY"))
        FTIpoPDV = QStringLiteral("DELIVERY");
    else if (flag("RESTAURANTE"))
        FTIpoPDV = QStringLiteral("RESTAURANTE");
    else
        FTIpoPDV = QStringLiteral("PDV");
}

} // namespace quorel
