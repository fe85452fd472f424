/*
 * Creates the fiscal folder tree and fills a settings row from constant tables, one folder list
 * and one column table for each document kind. A kind's model makes its folders, then writes its
 * columns through one shared routine that picks the value by the entry's type. The general model
 * makes the roots first, runs the four kinds, then adds the company, the general table and the
 * state. The roots must come before the kinds, because folders are made one level at a time. The
 * row is only filled here; saving it is left to the caller.
 */
#include "app/data/configuracao_padrao.h"

#include "app/data/dados.h"
#include "base/home.h"

#include <QDir>
#include <QFileInfo>

namespace quorel {

namespace {

// One column of a settings row's defaults: a folder under the installation folder, a text or a
// whole number.
struct Padrao {
    // Decides which of the two value members below is read when the entry is written to the row.
    enum Tipo {
        Pasta,
        Texto,
        Inteiro
    };
    const char* coluna;
    Tipo tipo;
    // The relative path for Pasta, the value itself for Texto, and null for Inteiro, where it must
    // not be read.
    const char* texto;
    // Read only for Inteiro; the other two types leave it at 0.
    int inteiro;
};

// These three helpers tie the type to the member it uses, so a table entry cannot be given a type
// that disagrees with its value.
constexpr Padrao pasta(const char* coluna, const char* relativa) { return {coluna, Padrao::Pasta, relativa, 0}; }
constexpr Padrao texto(const char* coluna, const char* valor) { return {coluna, Padrao::Texto, valor, 0}; }
constexpr Padrao inteiro(const char* coluna, int valor) { return {coluna, Padrao::Inteiro, nullptr, valor}; }

// The folder trees, in creation order (parents first).
const char* const kPastasRaiz[] = {"Fiscal", "Fiscal/DFe", "Fiscal/DFe/Schemas"};
// The first two entries hang from folders in kPastasRaiz, so this list alone makes nothing where
// the roots are missing. The rest need the first entry to come before them.
const char* const kPastasNFe[] = {
    "Fiscal/DFe/NFe",
    "Fiscal/DFe/Schemas/NFe",
    "Fiscal/DFe/NFe/XML",
    "Fiscal/DFe/NFe/Enviadas",
    "Fiscal/DFe/NFe/Cancelamento",
    "Fiscal/DFe/NFe/Inutilizacao",
    "Fiscal/DFe/NFe/Evento",
    "Fiscal/DFe/NFe/PDF",
    "Fiscal/DFe/NFe/CCE",
    "Fiscal/DFe/NFe/DPEC",
};
const char* const kPastasNFCe[] = {
    "Fiscal/DFe/NFCe",
    "Fiscal/DFe/Schemas/NFCe",
    "Fiscal/DFe/NFCe/XML",
    "Fiscal/DFe/NFCe/Enviadas",
    "Fiscal/DFe/NFCe/Cancelamento",
    "Fiscal/DFe/NFCe/Inutilizacao",
    "Fiscal/DFe/NFCe/Evento",
    "Fiscal/DFe/NFCe/PDF",
};
// Only parent before child matters: the schema folder can stand first because its parent is one of
// the roots.
const char* const kPastasMDFe[] = {
    "Fiscal/DFe/Schemas/MDFe",
    "Fiscal/DFe/MDFe",
    "Fiscal/DFe/MDFe/XML",
    "Fiscal/DFe/MDFe/Enviadas",
    "Fiscal/DFe/MDFe/Evento",
    "Fiscal/DFe/MDFe/PDF",
};
const char* const kPastasCTe[] = {
    "Fiscal/DFe/CTe",
    "Fiscal/DFe/Schemas/CTe",
    "Fiscal/DFe/CTe/Enviadas",
    "Fiscal/DFe/CTe/CCE",
    "Fiscal/DFe/CTe/Evento",
    "Fiscal/DFe/CTe/Inutilizacao",
    "Fiscal/DFe/CTe/PDF",
};

// The NF-e folders go into the columns with the suffix and the NFC-e folders into the plain
// ones, and the set-up reads them the same way: each model's documents and events in its own tree.
const Padrao kPadroesNFe[] = {
    pasta("PATHSCHEMAS_NFE", "Fiscal/DFe/Schemas/NFe"),
    pasta("PATHSALVARNFE", "Fiscal/DFe/NFe/XML"),
    pasta("PATHENVIADA_NFE", "Fiscal/DFe/NFe/Enviadas"),
    pasta("PATHCAN_NFE", "Fiscal/DFe/NFe/Cancelamento"),
    pasta("PATHINUTI_NFE", "Fiscal/DFe/NFe/Inutilizacao"),
    pasta("PATHEVENTO_NFE", "Fiscal/DFe/NFe/Evento"),
    pasta("PATHPDF_NFE", "Fiscal/DFe/NFe/PDF"),
    pasta("PATHCCE_NFE", "Fiscal/DFe/NFe/CCE"),
    pasta("PATHDPEC_NFE", "Fiscal/DFe/NFe/DPEC"),
    inteiro("SERIE_NFE", 1),
    inteiro("VERSAONFE", 3),
    texto("EMISSAOPATHNFE", "N"),
};
// Each folder named in a column table also stands in the folder list of its kind. Keep the two in
// step: writing a column does not create the folder, so a path added only here would point to
// nothing.
const Padrao kPadroesNFCe[] = {
    pasta("PATHSCHEMAS", "Fiscal/DFe/Schemas/NFCe"),
    pasta("PATHSALVAR", "Fiscal/DFe/NFCe/XML"),
    pasta("PATHNFE", "Fiscal/DFe/NFCe/Enviadas"),
    pasta("PATHCAN", "Fiscal/DFe/NFCe/Cancelamento"),
    pasta("PATHINUTI", "Fiscal/DFe/NFCe/Inutilizacao"),
    pasta("PATHEVENTO", "Fiscal/DFe/NFCe/Evento"),
    pasta("PATHPDF", "Fiscal/DFe/NFCe/PDF"),
};
const Padrao kPadroesMDFe[] = {
    pasta("MDFE_PATH_SCHEMA", "Fiscal/DFe/Schemas/MDFe"),
    pasta("MDFE_PATH_SALVAR", "Fiscal/DFe/MDFe/XML"),
    pasta("MDFE_PATH_MDFE", "Fiscal/DFe/MDFe/Enviadas"),
    pasta("MDFE_PATH_EVENTO", "Fiscal/DFe/MDFe/Evento"),
    pasta("MDFE_PATH_PDF", "Fiscal/DFe/MDFe/PDF"),
    inteiro("MDFE_VERSAO", 1),
    inteiro("MDFE_SERIE", 1),
};
// The helper chosen also sets the type of the stored value: CTE_SERIE is written as text, while
// MDFE_SERIE goes in as a number.
const Padrao kPadroesCTe[] = {
    pasta("PATH_SCHEMA_CTE", "Fiscal/DFe/Schemas/CTe"),
    pasta("PATH_ENVIADAS_CTE", "Fiscal/DFe/CTe/Enviadas"),
    pasta("PATH_CCE_CTE", "Fiscal/DFe/CTe/CCE"),
    pasta("PATH_EVENTO_CTE", "Fiscal/DFe/CTe/Evento"),
    pasta("PATH_INU_CTE", "Fiscal/DFe/CTe/Inutilizacao"),
    pasta("PATH_PDF_CTE", "Fiscal/DFe/CTe/PDF"),
    texto("CTE_SERIE", "1"),
    inteiro("VERSAO_CTE", 1),
    texto("MODELO_CTE", "0"),
    inteiro("PROCESSO_EMISSAO_CTE", 0),
    inteiro("TIPO_CONTRIBUINTE_CTE", 0),
    texto("TIPO_DACTE", "1"),
};
// The general defaults, after the four kinds' (EMPRESA and UF come from the company). The library
// ordinals are those of the libraries this system uses (OpenSSL, libcurl over OpenSSL, libxml2
// with xmlsec), which the settings screen offers; a new row issues NFC-e at the counter.
const Padrao kPadroesGerais[] = {
    inteiro("AMBIENTE", 1),
    inteiro("TIPO_EMISSAO", 1),
    texto("TIPO_APLICATIVO", "N"),
    texto("FORMATOALERTA", "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."),
    inteiro("FORMAEMISSAO", 0),
    inteiro("MODELODF", 1),
    inteiro("VERSAODF", 3),
    inteiro("VERSAOQRCODE", 2),
    texto("SALVARGERAL", "N"),
    texto("VISUALIZAR", "N"),
    texto("SALVARSOAP", "N"),
    texto("AJUSTARAUTO", "S"),
    inteiro("AGUARDAR", 5),
    inteiro("INTERVALO", 10),
    inteiro("TENTATIVAS", 5),
    texto("SALVARARQUIVO", "N"),
    texto("PASTAMENSAL", "S"),
    texto("LITERAL", "N"),
    texto("SALVARPATHEVENTO", "N"),
    texto("SEPARARPORCNPJ", "S"),
    texto("SEPARARPORMODELO", "N"),
    texto("EMAILSSL", "N"),
    texto("FAZENTREGA", "N"),
    texto("SERIE", "1"),
    texto("PESQUISA", "DESCRIÇÃO"),
    inteiro("CLIENTE_PADRAO", 1),
    inteiro("VENDEDOR_PADRAO", 1),
    texto("CRYPTLIB", "1"),
    texto("HTTPLIB", "3"),
    texto("XMLSIGN", "4"),
    inteiro("SSL_TIPO", 5),
    texto("ATUALIZARXML", "S"),
    texto("VISUALIZAERROSCHEMA", "N"),
    texto("RETIRARACENTOS", "S"),
};

// The size is deduced from the array, so a folder added to a list needs no count changed
// elsewhere.
template <std::size_t N>
QStringList lista(const char* const (&pastas)[N])
{
    QStringList l;
    for (const char* p : pastas)
        l << QString::fromLatin1(p);
    return l;
}

// One level: the parent must exist. Failures are ignored.
void criar(const QStringList& relativas)
{
    for (const QString& r : relativas) {
        const QString alvo = Home::caminho(r);
        // Folders already there are left alone, which makes repeated calls harmless. mkdir makes
        // no parents: without "Fiscal/DFe/NFe", the call for "Fiscal/DFe/NFe/XML" fails and the
        // loop goes on to the next.
        if (!QFileInfo(alvo).isDir())
            QDir().mkdir(alvo);
    }
}

template <std::size_t N>
void aplicar(Dataset& c, const Padrao (&padroes)[N])
{
    // Overwrites whatever the row holds in these columns. For example, PATHPDF receives the full
    // path that Home::caminho builds from "Fiscal/DFe/NFCe/PDF", while SERIE_NFE receives the
    // integer 1.
    for (const Padrao& p : padroes) {
        const QString coluna = QString::fromLatin1(p.coluna);
        switch (p.tipo) {
        case Padrao::Pasta: c.definir(coluna, Home::caminho(QString::fromLatin1(p.texto))); break;
        // Values are decoded as UTF-8 because one of them, "DESCRIÇÃO", has accents; read as
        // Latin-1, each accented letter would turn into two characters. Column names are plain
        // ASCII.
        case Padrao::Texto: c.definir(coluna, QString::fromUtf8(p.texto)); break;
        case Padrao::Inteiro: c.definir(coluna, p.inteiro); break;
        }
    }
}

// Current company: the positioned row of qryEmpresa, else the session's company.
QVariant empresaDaSessao(TDados& dados)
{
    // The query must exist before it is asked for, and its row counts only when the dataset is
    // open, filled, positioned and has a CODIGO.
    if (dados.temQry(QStringLiteral("qryEmpresa"))) {
        Dataset& e = dados.qry(QStringLiteral("qryEmpresa"));
        if (e.ativo() && !e.vazio() && e.posicao() >= 0 && !e.nulo(QStringLiteral("CODIGO")))
            return e.valor(QStringLiteral("CODIGO"));
    }
    return dados.idEmpresa;
}

QVariant ufDaEmpresa(TDados& dados, const QVariant& empresa)
{
    if (dados.temQry(QStringLiteral("qryEmpresa"))) {
        Dataset& e = dados.qry(QStringLiteral("qryEmpresa"));
        // The row's state is used only if the row is the company asked for, so the state of
        // another company on screen is not taken by mistake.
        if (e.ativo() && !e.vazio() && e.posicao() >= 0 && e.valor(QStringLiteral("CODIGO")) == empresa)
            return e.valor(QStringLiteral("UF"));
    }
    // Without a connection there is no state to read, and the caller writes an invalid QVariant
    // into UF.
    if (!dados.Conexao.aberta())
        return {};
    return dados.Conexao.valor(QStringLiteral("SELECT UF FROM EMPRESA WHERE CODIGO = ?"), {empresa});
}

} // namespace

QStringList TModelFiscalDFeNFe::Pastas() { return lista(kPastasNFe); }
void TModelFiscalDFeNFe::CriarPastas() { criar(Pastas()); }
// TDados is not used, but the parameter stays: TControllerFiscalDFeTipo forwards the same two
// arguments whatever the model.
void TModelFiscalDFeNFe::SetDefaultValues(TDados&, Dataset& config)
{
    CriarPastas();
    aplicar(config, kPadroesNFe);
}

QStringList TModelFiscalDFeNFCe::Pastas() { return lista(kPastasNFCe); }
void TModelFiscalDFeNFCe::CriarPastas() { criar(Pastas()); }
void TModelFiscalDFeNFCe::SetDefaultValues(TDados&, Dataset& config)
{
    // Makes only this kind's folders; the roots have to exist already, as they do when the call
    // comes through TModelFiscalDFe or TControllerFiscalDFe.
    CriarPastas();
    aplicar(config, kPadroesNFCe);
}

QStringList TModelFiscalDFeMDFe::Pastas() { return lista(kPastasMDFe); }
void TModelFiscalDFeMDFe::CriarPastas() { criar(Pastas()); }
void TModelFiscalDFeMDFe::SetDefaultValues(TDados&, Dataset& config)
{
    CriarPastas();
    aplicar(config, kPadroesMDFe);
}

QStringList TModelFiscalDFeCTe::Pastas() { return lista(kPastasCTe); }
void TModelFiscalDFeCTe::CriarPastas() { criar(Pastas()); }
void TModelFiscalDFeCTe::SetDefaultValues(TDados&, Dataset& config)
{
    CriarPastas();
    aplicar(config, kPadroesCTe);
}

QStringList TModelFiscalDFe::PastasRaiz() { return lista(kPastasRaiz); }

void TModelFiscalDFe::CriarPastas()
{
    // Must run first: each kind's folders sit under these, and a child made before its parent
    // would fail silently.
    criar(PastasRaiz());
    TModelFiscalDFeNFe::CriarPastas();
    TModelFiscalDFeNFCe::CriarPastas();
    TModelFiscalDFeMDFe::CriarPastas();
    TModelFiscalDFeCTe::CriarPastas();
}

void TModelFiscalDFe::SetDefaultValues(TDados& dados, Dataset& c)
{
    // The kinds below call their own folder creation again, but not that of the roots, so this
    // call cannot be dropped. The second pass finds the folders in place and tries only those
    // still absent.
    CriarPastas();
    TModelFiscalDFeNFe::SetDefaultValues(dados, c);
    TModelFiscalDFeNFCe::SetDefaultValues(dados, c);
    TModelFiscalDFeMDFe::SetDefaultValues(dados, c);
    TModelFiscalDFeCTe::SetDefaultValues(dados, c);
    // One lookup serves both EMPRESA and UF, so they cannot name different companies.
    const QVariant empresa = empresaDaSessao(dados);
    c.definir(QStringLiteral("EMPRESA"), empresa);
    // No column of this table appears in the four kinds' tables, so nothing they wrote is
    // replaced. A column added to both would end with the value given here.
    aplicar(c, kPadroesGerais);
    c.definir(QStringLiteral("UF"), ufDaEmpresa(dados, empresa));
}

void TControllerFiscalDFe::CriarPastas()
{
    TModelFiscalDFe::CriarPastas();
}

void TControllerFiscalDFe::SetDefaultValues(TDados& dados, Dataset& c)
{
    // This is the controller's own CriarPastas, roots included. EMPRESA, UF and the general
    // columns of the row stay as they were.
    CriarPastas();
    TModelFiscalDFeNFe::SetDefaultValues(dados, c);
    TModelFiscalDFeNFCe::SetDefaultValues(dados, c);
    TModelFiscalDFeMDFe::SetDefaultValues(dados, c);
    TModelFiscalDFeCTe::SetDefaultValues(dados, c);
}

void TModelConfiguracao::SetDefaultValues(TDados& dados, Dataset& config)
{
    // Written again with the same value by the fiscal model, which does its own lookup.
    config.definir(QStringLiteral("EMPRESA"), empresaDaSessao(dados));
    TModelFiscalDFe::SetDefaultValues(dados, config);
}

void TControllerConfiguracao::SetDefaultValues(TDados& dados, Dataset& config)
{
    TModelConfiguracao::SetDefaultValues(dados, config);
}

} // namespace quorel
