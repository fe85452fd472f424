/*
 * Checks identity documents, copies registry and postal-code answers into the row being edited,
 * and builds the SQL fragments behind searchable lists. Answers are trimmed, upper-cased and cut
 * to the column width before they reach the row, and the city code is then looked up from the city
 * and state just written. The list search keeps a sort column, a direction and a typed text; a
 * title click changes them, and the condition and order clauses are derived from them on request.
 * The list report is handed the codes of the rows to print rather than the search itself.
 */
#include "people/comum.h"

#include "app/data/dados.h"
#include "app/shell/permissoes.h"
#include "app/data/rotinas.h"
#include "base/errors.h"
#include "db/dataset.h"
#include "fiscal/core/xml/validador.h"

namespace quorel::pessoas {

namespace {

// Returns the validator's message, or an empty string when the document passes, so callers test
// for emptiness instead of catching. The complement matters for state registrations, where it
// carries the state.
QString validar(fiscal::TVORaValTipoDocto tipo, const QString& documento, const QString& complemento = {})
{
    fiscal::TVORaValidador v;
    v.setRaiseExcept(false);
    v.setPermiteVazio(true);
    v.setIgnorarChar(QStringLiteral("./-"));
    v.setTipoDocto(tipo);
    v.setComplemento(complemento);
    v.setDocumento(documento);
    return v.Validar() ? QString() : v.MsgErro();
}

// Answers longer than the column are cut rather than making the post fail.
QString cabe(const QString& texto, int largura)
{
    // The cut comes last: leading blanks would otherwise use up the width, and upper-casing can
    // lengthen a text ("ß" becomes "SS").
    return texto.trimmed().toUpper().left(largura);
}

// The city table holds names without accents ("SAO PAULO"); a lookup answer keeps them
// ("SÃO PAULO"). The exact name is tried first, then the same name without accents; a name
// spelled otherwise still finds nothing (0).
int codigoCidade(TDados& dados, const QString& municipio, const QString& uf)
{
    if (municipio.isEmpty())
        return 0;
    if (const int c = dados.BuscaCodigoIbge(municipio, uf); c != 0)
        return c;
    const QString semAcento = RemoveAcento(municipio).toUpper();
    // When removing accents changed nothing, the second query would only repeat the first, so 0 is
    // returned at once.
    return semAcento == municipio ? 0 : dados.BuscaCodigoIbge(semAcento, uf);
}

// An empty column name means the register does not fill that field, so the value is dropped.
void definirSe(Dataset& ds, const QString& campo, const QVariant& valor)
{
    if (!campo.isEmpty())
        ds.definir(campo, valor);
}

} // namespace

QString mascaraDocumento(const QString& tipo)
{
    return tipo == kJuridica ? QStringLiteral("##.###.###/####-##;1;") : QStringLiteral("###.###.###-##;1;");
}

QString erroCPF(const QString& documento) { return validar(fiscal::docCPF, documento); }
QString erroCNPJ(const QString& documento) { return validar(fiscal::docCNPJ, documento); }
QString erroIE(const QString& ie, const QString& uf) { return validar(fiscal::docInscEst, ie, uf); }

void validarDocumentos(const QString& tipo, const QString& documento, const QString& ie, const QString& uf,
                       const QString& ieSemInscricao)
{
    // At most one error is reported: the state registration is looked at only after the document
    // itself passed, and not at all for a "FÍSICA" person. The empty documents are compared with
    // their punctuation, so bare zeros do not count as empty and go to the validator.
    QString erro;
    if (tipo == kFisica && documento != kCpfVazio)
        erro = erroCPF(documento);
    else if (tipo == kJuridica && documento != kCnpjVazio)
        erro = erroCNPJ(documento);
    if (erro.isEmpty() && tipo == kJuridica && ie != ieSemInscricao && !ie.trimmed().isEmpty())
        erro = erroIE(ie, uf);
    if (!erro.isEmpty())
        throw Erro(erro);
}

void preencherCNPJ(TDados& dados, Dataset& ds, const TPessoaCNPJ& p, const CamposEndereco& c)
{
    const QString nome = cabe(p.razao, c.largNome);
    ds.definir(c.nome, nome);
    // The name may be 100 characters long but the trade name only 50 by default, so the fallback
    // is cut again.
    if (!c.fantasia.isEmpty())
        ds.definir(c.fantasia, p.fantasia.trimmed().isEmpty() ? nome.left(c.largFantasia) : cabe(p.fantasia, c.largFantasia));
    ds.definir(QStringLiteral("ENDERECO"), cabe(p.logradouro, 50));
    ds.definir(QStringLiteral("NUMERO"), cabe(p.numero, 10));
    ds.definir(QStringLiteral("BAIRRO"), cabe(p.bairro, 35));
    // The city and state are kept in variables because the code lookup below must search for
    // exactly what was stored.
    const QString municipio = cabe(p.municipio, c.largMunicipio);
    const QString uf = cabe(p.uf, 2);
    ds.definir(c.municipio, municipio);
    ds.definir(QStringLiteral("UF"), uf);
    // Punctuation is removed before the cut: "01310-100" becomes "01310100", while cutting first
    // would lose a digit.
    ds.definir(QStringLiteral("CEP"), rotinas::SomenteNumero(p.cep).left(8));
    definirSe(ds, c.email, cabe(p.email, 60));
    ds.definir(c.codigoMunicipio, codigoCidade(dados, municipio, uf));
}

bool preencherCEP(TDados& dados, Dataset& ds, const QList<TEnderecoCEP>& enderecos, const CamposEndereco& c)
{
    if (enderecos.isEmpty())
        return false;
    // Further addresses are ignored. The house number is not touched, so one already typed stays.
    const TEnderecoCEP& e = enderecos.first();
    // "Rua" and "Augusta" give "RUA AUGUSTA"; without a street type the name stands alone, with no
    // leading blank.
    const QString rua = e.Tipo_Logradouro.trimmed().isEmpty() ? e.Logradouro : QString(e.Tipo_Logradouro + u' ' + e.Logradouro);
    ds.definir(QStringLiteral("ENDERECO"), cabe(rua, 50));
    ds.definir(QStringLiteral("BAIRRO"), cabe(e.Bairro, 35));
    definirSe(ds, c.complemento, cabe(e.Complemento, 50));
    const QString municipio = cabe(e.Municipio, c.largMunicipio);
    const QString uf = cabe(e.UF, 2);
    ds.definir(c.municipio, municipio);
    bool ok = false;
    const int ibge = e.IBGE_Municipio.trimmed().toInt(&ok);
    ds.definir(c.codigoMunicipio, ok ? ibge : 0);
    ds.definir(QStringLiteral("UF"), uf);
    // The city table has the last word: a name spelled otherwise there leaves no code.
    ds.definir(c.codigoMunicipio, codigoCidade(dados, municipio, uf));
    return true;
}

QString mensagemPessoaFisica()
{
    return QStringLiteral("Não é possivel buscar informações de pessoas físicas!");
}

} // namespace quorel::pessoas

#include "app/shell/menu_comandos.h"

namespace quorel::pessoas {

void PesquisaLista::clique(int coluna, bool alterna)
{
    if (coluna < 0 || coluna >= m_colunas.size())
        return;
    m_texto.clear();
    // This compares with the old sort column, so it must run before m_coluna changes. With column
    // 0 at " ASC", a click on 0 gives " DESC", another gives " ASC", and a click on column 2
    // starts at " ASC". The leading blank is part of the compared value.
    if (alterna)
        m_ordem = coluna == m_coluna && m_ordem == QLatin1String(" ASC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    m_coluna = coluna;
}

QStringList PesquisaLista::titulos() const
{
    QStringList r;
    for (int i = 0; i < m_colunas.size(); ++i)
        r << (i == m_coluna ? QString(QStringLiteral(">>") + m_colunas[i].titulo) : m_colunas[i].titulo);
    return r;
}

QString PesquisaLista::legenda(const QString& prefixo) const
{
    // value() yields a default column for an index out of range, so the caption then has an empty
    // title instead of reading past the list.
    return prefixo + QStringLiteral("<<") + m_colunas.value(m_coluna).titulo + QStringLiteral(">>");
}

bool PesquisaLista::aceitaCaractere(QChar c) const
{
    if (m_colunas.value(m_coluna).busca != Busca::Numero)
        return true;
    // Backspace, Tab, Enter, line feed and Esc must pass, or the field could not be corrected or
    // left from the keyboard.
    return c.isDigit() || c == u'\b' || c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0x1b);
}

// When the result is empty, valor is left untouched and there is no :PESQUISA to bind. The column
// name goes into the SQL as text and must therefore come from the column definitions.
QString PesquisaLista::condicao(bool porParte, QVariant& valor) const
{
    const QString texto = m_texto.trimmed();
    if (texto.isEmpty() || m_coluna < 0 || m_coluna >= m_colunas.size())
        return {};
    const ColunaPesquisa& c = m_colunas[m_coluna];
    switch (c.busca) {
    case Busca::Numero: {
        bool ok = false;
        // A number too large for 64 bits fails here just like letters do.
        const qint64 n = texto.toLongLong(&ok);
        // Only digits can be typed here; anything else finds nothing rather than failing.
        valor = ok ? QVariant(n) : QVariant(qint64(-1));
        return QStringLiteral(" AND ") + c.campo + QStringLiteral(" = :PESQUISA");
    }
    case Busca::Nome:
        // "SILVA" becomes "%SILVA%" when any part may match, otherwise "SILVA%".
        valor = QString((porParte ? QStringLiteral("%") : QString()) + texto + u'%');
        break;
    case Busca::Inicio:
        valor = QString(texto + u'%');
        break;
    }
    return QStringLiteral(" AND ") + c.campo + QStringLiteral(" LIKE :PESQUISA");
}

QString PesquisaLista::clausulaOrdem() const
{
    // Yields for example " ORDER BY RAZAO DESC". The sort column must be a valid index, since an
    // empty column name would break the statement.
    return QStringLiteral(" ORDER BY ") + m_colunas.value(m_coluna).campo + u' ' + m_ordem.trimmed().toUpper();
}

bool pesquisaPorParte(TDados& dados)
{
    return dados.Conexao.valor(QStringLiteral("SELECT PESQUISA_POR_PARTE FROM EMPRESA WHERE CODIGO = ?"), {dados.idEmpresa})
               .toString()
               .trimmed()
        == QLatin1String("S");
}

RelatorioMenu relatorioDaLista(const QString& item, const QString& arquivo, const QString& dataset,
                               const QString& tabela, const QList<qint64>& codigos, const QString& ordem,
                               const QString& parametro)
{
    // The codes are numbers read from the database, never typed text; the engine takes at most
    // 1,500 values per IN list, so longer lists are joined with OR.
    QStringList grupos;
    // Groups of 1,000 stay below the limit: 2,500 codes give groups of 1,000, 1,000 and 500.
    for (qsizetype i = 0; i < codigos.size(); i += 1000) {
        QStringList numeros;
        for (qsizetype j = i; j < qMin(codigos.size(), i + 1000); ++j)
            numeros << QString::number(codigos[j]);
        grupos << QStringLiteral("CODIGO IN (%1)").arg(numeros.join(u','));
    }
    // An empty list must print no rows. "1 = 0" does that, where an empty IN list would be invalid
    // SQL.
    const QString onde = grupos.isEmpty() ? QStringLiteral("1 = 0") : grupos.join(QStringLiteral(" OR "));
    RelatorioMenu r;
    r.item = item;
    r.arquivo = arquivo;
    // The order clause is appended directly to the condition, so it must start with a blank, as
    // the one from clausulaOrdem() does.
    r.consultas << ConsultaRelatorio {QStringLiteral("frxDBEmpresa"), QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = :EMPRESA"),
                                      QString(), QString()}
                << ConsultaRelatorio {dataset, QStringLiteral("SELECT * FROM %1 WHERE %2%3").arg(tabela, onde, ordem),
                                      QString(), QString()};
    r.variaveis.insert(QStringLiteral("PARAMETRO"), parametro);
    return r;
}

} // namespace quorel::pessoas
