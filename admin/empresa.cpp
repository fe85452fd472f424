/*
 * Prepares and fills company records: creating one with its defaults, restoring its standard tax
 * settings and completing it from a CNPJ query. The methods work on a Dataset supplied by the
 * caller, usually the one CriarQuery sets up. New and the CNPJ methods only change the record in
 * memory and leave saving to the caller, whereas ConfigImpostosDefault saves it together with the
 * tax rows in one transaction. The table kImpostos feeds both that restore and the list returned
 * by SituacoesPadrao.
 */
#include "admin/empresa.h"

#include "admin/tributacao_produtos.h"
#include "app/data/dados.h"
#include "app/data/empresa_padrao.h"
#include "app/data/rotinas.h"
#include "base/errors.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/tables/municipios.h"

#include <QDate>

namespace quorel {

namespace {

// One tax-situation row as the restore writes it.
struct ImpostoPadrao {
    // Only a preferred number for a new row; the restore recognises an existing row by company and
    // sigla.
    int codigo;
    const char* sigla;
    const char* descricao;
    // Each pair holds the value for a sale inside the state and for one outside it: CFOP 5102
    // inside, for example, becomes 6102 outside.
    const char *cfopDentro, *cfopFora, *cstDentro, *cstFora, *csosnDentro, *csosnFora;
    int icmsDentro, icmsFora;
};

// The descriptions contain accented letters and must be read as UTF-8; the codes and siglas are
// plain ASCII.
const ImpostoPadrao kImpostos[] = {
    {1, "T", "TRIBUTADO", "5102", "6102", "000", "000", "102", "102", 0, 12},
    {2, "F", "SUBSTITUIÇÃO TRIBUTARIA", "5405", "6405", "060", "060", "500", "500", 0, 0},
    {3, "I", "ISENTO", "5102", "6102", "040", "040", "103", "103", 0, 0},
    {4, "N", "NÃO TRIBUTADO", "5102", "6102", "041", "041", "400", "400", 0, 0},
};

// The columns are as wide as the schema says; a longer answer of the service is cut rather than
// making the insert fail.
QString cabe(const QString& texto, int largura)
{
    // Trimmed first, so that surrounding blanks do not use up the width.
    return texto.trimmed().left(largura);
}

} // namespace

// --- controller ----------------------------------------------------------------------------------

std::unique_ptr<Dataset> TControllerEmpresa::CriarQuery(TDados& dados)
{
    auto ds = std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qryEmpresaCad"));
    // COD has to be given before the dataset is opened; New sets it to -1, other callers to the
    // company wanted.
    ds->setSql(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = :COD"));
    ds->setTabela(QStringLiteral("EMPRESA"));
    // Ties the defaults to the dataset itself, so code that inserts a company through it need not
    // apply them separately.
    ds->aoNovoRegistro = [](Dataset& e) { SetDefaultValues(e); };
    return ds;
}

void TControllerEmpresa::SetDefaultValues(Dataset& e)
{
    aplicarPadroesEmpresa(e, NovaEmpresa::Cadastro);
}

void TControllerEmpresa::New(TDados& dados, Dataset& empresa)
{
    empresa.fechar();
    // Code -1 is meant to match no company, so the dataset opens empty and is used only to insert.
    empresa.setParametro(QStringLiteral("COD"), -1);
    empresa.abrir();
    empresa.inserir();
    // The key is set once the new record exists. The record is not saved here, so a number drawn
    // for a company that is then abandoned is not used.
    empresa.definir(QStringLiteral("CODIGO"), dados.Numerador(QStringLiteral("EMPRESA"), QStringLiteral("CODIGO")));
}

void TControllerEmpresa::ConfigDefault(TDados& dados, Dataset& empresa)
{
    // A dataset already open is kept as it is, with the company it is placed on; only a closed one
    // is opened.
    if (!empresa.ativo())
        empresa.abrir();
    ConfigImpostosDefault(dados, empresa);
}

void TControllerEmpresa::ConfigImpostosDefault(TDados& dados, Dataset& e)
{
    // The company's own fields and its tax rows change together: an exception before the commit at
    // the end leaves none of them committed. The dataset must be placed on the company to restore.
    Transacao t(dados.Conexao);
    e.editar();
    aplicarImpostosRestaurados(e);
    e.gravar();

    // Only this company's rows change; a company without them (a new one) gets its four rows.
    const QVariant empresa = e.valor(QStringLiteral("CODIGO"));
    for (const ImpostoPadrao& i : kImpostos) {
        // These nine values open the UPDATE and close the INSERT, so both statements list the same
        // columns in the same order.
        const QVariantList valores {QString::fromLatin1(i.cfopDentro), QString::fromLatin1(i.cfopFora),
                                    QString::fromLatin1(i.cstDentro), QString::fromLatin1(i.cstFora),
                                    QString::fromLatin1(i.csosnDentro), QString::fromLatin1(i.csosnFora),
                                    i.icmsDentro, i.icmsFora, QStringLiteral("53")};
        // The copy gets the two WHERE values at its end, leaving valores unchanged for the INSERT.
        QVariantList atualizar = valores;
        atualizar << empresa << QString::fromLatin1(i.sigla);
        const QSqlQuery q = dados.Conexao.executar(
            QStringLiteral("UPDATE PRODUTO_IMPOSTOS_PADRAO SET CFOP_DENTRO = ?, CFOP_FORA = ?, CST_DENTRO = ?, "
                           "CST_FORA = ?, CSOSN_DENTRO = ?, CSOSN_FORA = ?, ALIQ_ICMS_P_DENTRO = ?, "
                           "ALIQ_ICMS_P_FORA = ?, CSTIPI = ? WHERE EMPRESA = ? AND SIGLA = ?"),
            atualizar);
        // An updated row needs nothing more and keeps its own CODIGO and DESCRICAO, which the
        // UPDATE does not touch. Zero rows means that the company lacks this sigla, and the row is
        // inserted below.
        if (q.numRowsAffected() > 0)
            continue;
        // The table's number is used if it is free in this company. If "N" is missing but codes 1
        // to 6 are taken, its number 4 is occupied and the row gets 6 + 1 = 7.
        int codigo = i.codigo;
        if (dados.Conexao
                .valor(QStringLiteral("SELECT 1 FROM PRODUTO_IMPOSTOS_PADRAO WHERE EMPRESA = ? AND CODIGO = ?"),
                       {empresa, codigo})
                .isValid())
            codigo = dados.Conexao
                         .valor(QStringLiteral("SELECT MAX(CODIGO) FROM PRODUTO_IMPOSTOS_PADRAO WHERE EMPRESA = ?"),
                                {empresa})
                         .toInt()
                + 1;
        QVariantList inserir {empresa, codigo, QString::fromLatin1(i.sigla), QString::fromUtf8(i.descricao)};
        inserir << valores;
        dados.Conexao.executar(
            QStringLiteral("INSERT INTO PRODUTO_IMPOSTOS_PADRAO (EMPRESA, CODIGO, SIGLA, DESCRICAO, CFOP_DENTRO, "
                           "CFOP_FORA, CST_DENTRO, CST_FORA, CSOSN_DENTRO, CSOSN_FORA, ALIQ_ICMS_P_DENTRO, "
                           "ALIQ_ICMS_P_FORA, CSTIPI) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            inserir);
    }
    t.commit();
}

QList<QHash<QString, QVariant>> TControllerEmpresa::SituacoesPadrao(bool comValores)
{
    QList<QHash<QString, QVariant>> r;
    for (const ImpostoPadrao& i : kImpostos) {
        QHash<QString, QVariant> l;
        l.insert(QStringLiteral("CODIGO"), i.codigo);
        l.insert(QStringLiteral("SIGLA"), QString::fromLatin1(i.sigla));
        l.insert(QStringLiteral("DESCRICAO"), QString::fromUtf8(i.descricao));
        // Without comValores the tax fields are still present, holding null values, so a reader
        // finds the same keys in both cases.
        const auto v = [&](const char* campo, const QVariant& valor) {
            l.insert(QString::fromLatin1(campo), comValores ? valor : QVariant());
        };
        v("CFOP_DENTRO", QString::fromLatin1(i.cfopDentro));
        v("CFOP_FORA", QString::fromLatin1(i.cfopFora));
        v("CST_DENTRO", QString::fromLatin1(i.cstDentro));
        v("CST_FORA", QString::fromLatin1(i.cstFora));
        v("CSOSN_DENTRO", QString::fromLatin1(i.csosnDentro));
        v("CSOSN_FORA", QString::fromLatin1(i.csosnFora));
        v("ALIQ_ICMS_P_DENTRO", double(i.icmsDentro));
        v("ALIQ_ICMS_P_FORA", double(i.icmsFora));
        v("CSTIPI", QStringLiteral("53"));
        r << l;
    }
    return r;
}

void TControllerEmpresa::RepassaTributacaoProdutos(TDados& dados, Dialogos& dialogos, QWidget* pai)
{
    // The form lives only for this call, so its work has to be finished when executar() returns.
    TFProdutoAtuTributacao form(dados, dialogos, pai);
    form.executar();
}

int TControllerEmpresa::CodigoCidade(TDados& dados, const QString& cidade, const QString& uf)
{
    int codigo = 0;
    try {
        // An error in the database search counts as "not found", so the built-in list is still
        // tried.
        codigo = dados.BuscaCodigoIbge(cidade, uf);
    } catch (const std::exception&) {
        codigo = 0;
    }
    // A fresh database has no cities yet: the official list carries every municipality.
    if (codigo == 0)
        codigo = ObterCodigoMunicipio(cidade, uf);
    return codigo;
}

bool TControllerEmpresa::ConsultaCNPJ(TDados& dados, Dataset& e, const QString& cnpj, ConsultaCNPJWeb& servico)
{
    // Checked before the service is called, so a company of another type causes no request.
    if (e.texto(QStringLiteral("TIPO")) != QStringLiteral("JURÍDICA"))
        return false;
    TPessoaCNPJ p;
    try {
        // The service gets digits only, however the number was typed. If it fails, the record has
        // not been touched yet.
        p = servico.BuscaCNPJ(rotinas::SomenteNumero(cnpj));
    } catch (const std::exception&) {
        return false;
    }
    return PreencheCNPJ(dados, e, p);
}

bool TControllerEmpresa::PreencheCNPJ(TDados& dados, Dataset& e, const TPessoaCNPJ& p)
{
    // Repeated here because this method can also be called directly with an answer already at
    // hand.
    if (e.texto(QStringLiteral("TIPO")) != QStringLiteral("JURÍDICA"))
        return false;
    try {
        // The record must accept changes at this point. On an exception the method returns false,
        // and nothing here undoes the fields set before it.
        const auto d = [&e](const char* campo, const QVariant& v) { e.definir(QString::fromLatin1(campo), v); };
        // Upper case comes before the cut because it can lengthen a text, "ß" becoming "SS"; the
        // other way round the result might exceed the column.
        const QString razao = cabe(p.razao.toUpper(), 50);
        d("RAZAO", razao);
        // Many answers carry no trade name; the legal name, already cut to fit, then takes its
        // place.
        d("FANTASIA", p.fantasia.trimmed().isEmpty() ? razao : cabe(p.fantasia.toUpper(), 50));
        d("ENDERECO", cabe(p.logradouro.toUpper(), 50));
        d("NUMERO", cabe(p.numero.toUpper(), 10));
        d("BAIRRO", cabe(p.bairro.toUpper(), 35));
        d("CIDADE", cabe(p.municipio.toUpper(), 35));
        d("UF", cabe(p.uf.toUpper(), 2));
        // Only digits are kept, at most eight: "01234-567" becomes "01234567".
        d("CEP", rotinas::SomenteNumero(p.cep).left(8));
        d("EMAIL", cabe(p.email.toUpper(), 100));
        // City and state are read back from the record, so the code is sought with the text that
        // was stored. With no city the code is 0 and no search is made.
        const QString cidade = e.texto(QStringLiteral("CIDADE"));
        const QString uf = e.texto(QStringLiteral("UF"));
        d("ID_CIDADE", cidade.isEmpty() ? 0 : CodigoCidade(dados, cidade, uf));
        // A state that yields no code leaves ID_UF as it was instead of overwriting it with 0.
        if (const int cuf = UFtoCUF(uf); cuf > 0)
            d("ID_UF", cuf);
        // A blank activity code is replaced by seven zeros.
        d("CNAE", p.Cnae.trimmed().isEmpty() ? QStringLiteral("0000000") : cabe(p.Cnae, 20));
        // Whatever registration the record had is cleared, as this method takes no value for it
        // from the answer; the text is empty, not null.
        d("IE", QString(QLatin1String("")));
        d("FUNDACAO", QDate::currentDate());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace quorel
