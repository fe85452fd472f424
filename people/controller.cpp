/*
 * Creates people without a screen, from an NF-e issuer or from a list of CNPJs. Both routes start
 * an insert with default values, overwrite them with what the source supplies, then post the row
 * or cancel it on failure. Nothing is kept between calls except the state of the query passed in,
 * so a row left in edit state affects the next call. The XML reader only extracts the issuer and
 * touches no database; its result is what the supplier import takes.
 */
#include "people/controller.h"

#include "app/data/dados.h"
#include "app/data/rotinas.h"
#include "base/errors.h"
#include "base/home.h"
#include "db/dataset.h"
#include "fiscal/nfe/document/nfe.h"
#include "people/comum.h"

#include <QDate>
#include <QFile>
#include <QTextStream>
#include <QThread>
#include <QXmlStreamReader>

namespace quorel::pessoas {

namespace {

void definirEmpresa(TDados& dados, Dataset& q)
{
    q.definir(QStringLiteral("EMPRESA"), dados.idEmpresa);
}

// A column name cannot be bound as a parameter, so it is placed in the SQL text; pass only fixed
// names, as the calls below do.
QVariant colunaEmpresa(TDados& dados, const char* coluna)
{
    return dados.Conexao.valor(QStringLiteral("SELECT %1 FROM EMPRESA WHERE CODIGO = ?").arg(QLatin1String(coluna)),
                               {dados.idEmpresa});
}

} // namespace

void TControllerPessoa::New(TDados& dados, Dataset& Query)
{
    // The insert needs an open query; one that is already open keeps its rows.
    if (!Query.ativo())
        Query.abrir();
    Query.inserir();
    LoadDefaults(dados, Query);
}

// The query must already be in insert state, since this only sets fields and posts nothing.
void TControllerPessoa::LoadDefaults(TDados& dados, Dataset& q)
{
    const auto d = [&q](const char* campo, const QVariant& v) { q.definir(QString::fromLatin1(campo), v); };
    d("CODIGO", dados.Numerador(QStringLiteral("PESSOA")));
    d("ATIVO", QStringLiteral("S"));
    d("TIPO", kFisica);
    d("ISENTO", QStringLiteral("2"));
    definirEmpresa(dados, q);
    for (const char* c : {"CLI", "FORN", "FAB", "FUN", "ADM", "TRAN", "TECNICO", "ATENDENTE", "PARC", "LABORATORIO",
                          "CCF", "SPC", "FATURA", "CHEQUE"})
        d(c, QStringLiteral("N"));
    d("IE", QString());
    d("LIMITE", 0);
    d("REGIME_TRIBUTARIO", QStringLiteral("SIMPLES"));
    d("SALARIO", 0);
    // These three describe the same city and are replaced together when a registry answer or an
    // NF-e issuer is copied in.
    d("UF", colunaEmpresa(dados, "UF"));
    d("CODMUN", colunaEmpresa(dados, "ID_CIDADE"));
    d("MUNICIPIO", colunaEmpresa(dados, "CIDADE"));
    d("DT_CADASTRO", QDate::currentDate());
}

void TControllerPessoa::Post(Dataset& Query)
{
    if (Query.editando())
        Query.gravar();
}

void TControllerPessoa::Cancel(Dataset& Query)
{
    // Does nothing without a pending row, so an error handler may call it without knowing whether
    // the insert had begun.
    if (Query.editando())
        Query.cancelar();
}

bool TControllerPessoa::Exists(TDados& dados, const QString& CNPJ)
{
    Dataset& p = dados.qry(QStringLiteral("qryPessoas"));
    // Searching moves the current row, which must not happen under a pending edit. False here
    // therefore means "not searched", and callers should ask before starting an insert.
    if (p.editando())
        return false;
    if (!p.ativo())
        p.abrir();
    // The match is on the stored text, so the CNPJ must be passed with its punctuation.
    return p.localizar(QStringLiteral("CNPJ"), CNPJ);
}

// Fills the row but does not post it. Failure is reported by exception, with the row still being
// edited, so the caller has to cancel it; a normal return is always true.
bool TControllerPessoa::ConsultaCNPJ(TDados& dados, Dataset& q, const QString& CNPJ, const ServicosPessoa& servicos)
{
    if (q.texto(QStringLiteral("TIPO")) != kJuridica)
        throw Erro(mensagemPessoaFisica());
    try {
        const QString digitos = rotinas::SomenteNumero(CNPJ);
        preencherCNPJ(dados, q, servicos.buscaCNPJ(digitos), CamposEndereco {});
        // This step is optional and must follow the registry copy, because it uses the state that
        // copy has just written to the row.
        if (servicos.consultaIE)
            servicos.consultaIE(dados, digitos, q.texto(QStringLiteral("UF")));
        // A state registration present after the consult sets "0"; without one ISENTO keeps the
        // value it had.
        if (!q.texto(QStringLiteral("IE")).isEmpty())
            q.definir(QStringLiteral("ISENTO"), QStringLiteral("0"));
    } catch (const std::exception& e) {
        // Whatever standard exception a lookup raises reaches the caller as Erro, with the text
        // unchanged.
        throw Erro(QString::fromUtf8(e.what()));
    }
    return true;
}

bool TControllerPessoa::ImportaFromXML(TDados& dados, Dataset& q, const TEmit& Emit)
{
    New(dados, q);
    const auto d = [&q](const char* campo, const QVariant& v) { q.definir(QString::fromLatin1(campo), v); };
    // Only CRT 1 counts as "SIMPLES"; CRT 2, Simples with excess revenue, is stored as "NORMAL"
    // like the regular regime.
    d("REGIME_TRIBUTARIO", Emit.CRT == TpcnCRT::crtSimplesNacional ? QStringLiteral("SIMPLES") : QStringLiteral("NORMAL"));
    // "0" goes with a state registration and "1" with none. For a CPF the branch below replaces
    // either with "2", so this line must stay ahead of it.
    d("ISENTO", Emit.IE.trimmed().isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
    // The issuer's CNPJ and CPF arrive in the same field, and the length tells them apart: 11
    // digits are a CPF, anything else is treated as a CNPJ.
    if (Emit.CNPJCPF.trimmed().size() == 11) {
        d("TIPO", kFisica);
        d("CNPJ", rotinas::FormataCPF(Emit.CNPJCPF.trimmed()));
        d("ISENTO", QStringLiteral("2"));
    } else {
        d("TIPO", kJuridica);
        d("CNPJ", rotinas::FormataCnpj(Emit.CNPJCPF.trimmed()));
    }
    definirEmpresa(dados, q);
    d("CODIGO", dados.Numerador(QStringLiteral("PESSOA")));
    const QString razao = Emit.xNome.toUpper().left(100);
    d("RAZAO", razao);
    // The name was already cut to 100 characters; as a trade name it has to fit 50.
    d("FANTASIA", Emit.xFant.isEmpty() ? razao.left(50) : Emit.xFant.left(50));
    d("ENDERECO", Emit.EnderEmit.xLgr.left(50));
    d("NUMERO", Emit.EnderEmit.nro.left(10));
    d("BAIRRO", Emit.EnderEmit.xBairro.left(35));
    d("MUNICIPIO", Emit.EnderEmit.xMun.left(35));
    d("CODMUN", Emit.EnderEmit.cMun);
    d("UF", Emit.EnderEmit.UF);
    // The CEP is held as a number and loses its leading zeros: 1310100 is padded back to
    // "01310100".
    d("CEP", rotinas::ZeroEsquerda(QString::number(Emit.EnderEmit.CEP), 8));
    d("FONE1", Emit.EnderEmit.fone.left(14));
    d("IE", Emit.IE.left(20));
    d("FORN", QStringLiteral("S"));
    try {
        q.gravar();
    } catch (...) {
        // The failed row is cancelled so the query does not stay in insert state, then the
        // original exception continues unchanged.
        q.cancelar();
        throw;
    }
    return true;
}

void TControllerPessoa::EmptyTable(TDados& dados)
{
    {
        // The inner block ends the transaction object before the shared query is reopened, so the
        // reopened query reads the table after the committed delete.
        Transacao t(dados.Conexao);
        dados.Conexao.executar(QStringLiteral("DELETE FROM PESSOA WHERE CODIGO > 1"));
        t.commit();
    }
    Dataset& p = dados.qry(QStringLiteral("qryPessoas"));
    // A pending row is dropped first, so that closing the query does not meet an unfinished edit.
    if (p.editando())
        p.cancelar();
    p.fechar();
    p.abrir();
}

int TControllerPessoa::Teste_Cadastra(TDados& dados, Dataset& q, int Qtde, bool Limpa, const ServicosPessoa& servicos,
                                      const OpcoesTeste& opcoes)
{
    if (Limpa)
        EmptyTable(dados);
    QFile arquivo(Home::caminho(QStringLiteral("Tabelas/CNPJ.csv")));
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    QTextStream entrada(&arquivo);
    entrada.readLine(); // header
    int criados = 0;
    while (!entrada.atEnd()) {
        const QString linha = entrada.readLine().trimmed();
        // A blank line ends the whole run, even when more CNPJs follow it.
        if (linha.isEmpty())
            break;
        try {
            const QString cnpj = rotinas::FormataCnpj(linha);
            // This must come before New, because Exists does not search while the shared query has
            // a pending row. Known CNPJs neither count towards Qtde nor cause a wait.
            if (Exists(dados, cnpj))
                continue;
            New(dados, q);
            q.definir(QStringLiteral("TIPO"), kJuridica);
            q.definir(QStringLiteral("CNPJ"), cnpj);
            // The raw line is enough here, since the lookup reduces it to digits itself.
            if (!ConsultaCNPJ(dados, q, linha, servicos))
                continue;
            Post(q);
        } catch (const std::exception&) {
            // The row started for a line that failed is dropped, never left half-made.
            Cancel(q);
            continue;
        }
        ++criados;
        // The wait comes before the limit check, so it also follows the last person: Qtde = 3
        // waits three times.
        if (opcoes.dormir)
            opcoes.dormir(opcoes.pausaMs);
        else
            QThread::msleep(static_cast<unsigned long>(qMax(0, opcoes.pausaMs)));
        if (Qtde > 0 && criados >= Qtde)
            break;
    }
    return criados;
}

// Walks the XML once. dentro is true between the issuer's start and end tags, achou becomes true
// at its end, and caminho tells address elements from the issuer's own. Names are compared without
// their namespace prefix.
TEmit lerEmitenteNFe(const QByteArray& xml)
{
    QXmlStreamReader r(xml);
    TEmit e;
    bool achou = false;
    bool dentro = false;
    QString caminho;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType t = r.readNext();
        // Refusing the declaration itself means no entity defined in it is ever expanded.
        if (t == QXmlStreamReader::DTD)
            throw Erro(QStringLiteral("Arquivo XML recusado: declaração DOCTYPE não é aceita."));
        if (t == QXmlStreamReader::StartElement) {
            const QString nome = r.name().toString();
            // Only the first issuer is read; in a batch the later ones are skipped because achou
            // is already true.
            if (!dentro && nome == QLatin1String("emit") && !achou) {
                dentro = true;
                continue;
            }
            if (!dentro)
                continue;
            if (nome == QLatin1String("enderEmit")) {
                caminho = nome;
                // The reader has to step into the address group; reading it as text below would
                // consume the group and lose its fields.
                continue;
            }
            // This also consumes the element's end tag, so the end branch below sees just the
            // closing tags of the address and the issuer. Child elements of an unknown group are
            // skipped and cannot be mistaken for issuer fields.
            const QString v = r.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            TenderEmit& end = e.EnderEmit;
            if (caminho == QLatin1String("enderEmit")) {
                if (nome == QLatin1String("xLgr"))
                    end.xLgr = v;
                else if (nome == QLatin1String("nro"))
                    end.nro = v;
                else if (nome == QLatin1String("xCpl"))
                    end.xCpl = v;
                else if (nome == QLatin1String("xBairro"))
                    end.xBairro = v;
                else if (nome == QLatin1String("cMun"))
                    end.cMun = v.toInt();
                else if (nome == QLatin1String("xMun"))
                    end.xMun = v;
                else if (nome == QLatin1String("UF"))
                    end.UF = v;
                else if (nome == QLatin1String("CEP"))
                    end.CEP = v.toInt();
                else if (nome == QLatin1String("cPais"))
                    end.cPais = v.toInt();
                else if (nome == QLatin1String("xPais"))
                    end.xPais = v;
                else if (nome == QLatin1String("fone"))
                    end.fone = v;
            } else if (nome == QLatin1String("CNPJ") || nome == QLatin1String("CPF"))
                e.CNPJCPF = v;
            else if (nome == QLatin1String("xNome"))
                e.xNome = v;
            else if (nome == QLatin1String("xFant"))
                e.xFant = v;
            else if (nome == QLatin1String("IE"))
                e.IE = v;
            else if (nome == QLatin1String("IEST"))
                e.IEST = v;
            else if (nome == QLatin1String("IM"))
                e.IM = v;
            else if (nome == QLatin1String("CNAE"))
                e.CNAE = v;
            else if (nome == QLatin1String("CRT"))
                e.CRT = v == QLatin1String("1") ? TpcnCRT::crtSimplesNacional
                    : v == QLatin1String("2")   ? TpcnCRT::crtSimplesExcessoReceita
                                                : TpcnCRT::crtRegimeNormal;
        } else if (t == QXmlStreamReader::EndElement && dentro) {
            if (r.name() == QLatin1String("enderEmit"))
                caminho.clear();
            else if (r.name() == QLatin1String("emit")) {
                dentro = false;
                achou = true;
            }
        }
    }
    // A file cut off after the issuer's closing tag is still accepted; one cut off earlier leaves
    // achou false and fails the next check. Other malformed XML is refused even when it comes
    // after the issuer.
    if (r.hasError() && r.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        throw Erro(QStringLiteral("Arquivo XML inválido: %1").arg(r.errorString()));
    if (!achou || e.CNPJCPF.isEmpty())
        throw Erro(QStringLiteral("O arquivo não traz o emitente de uma NF-e."));
    return e;
}

} // namespace quorel::pessoas
