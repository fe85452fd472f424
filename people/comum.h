#pragma once
// What the person and carrier registers share: the document checks, the document mask, and the
// copy of a registry or postal-code answer into the row being edited.
#include "app/web/consultaweb.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace quorel {

class Dataset;
class TDados;

namespace pessoas {

inline const QString kFisica = QStringLiteral("FÍSICA");
inline const QString kJuridica = QStringLiteral("JURÍDICA");
// The all-zero documents that stand for "no document".
inline const QString kCpfVazio = QStringLiteral("000.000.000-00");
inline const QString kCnpjVazio = QStringLiteral("00.000.000/0000-00");

// The edit mask of the document column for a person type: a CNPJ for "JURÍDICA", a CPF for any
// other. Both keep the punctuation in the stored value.
QString mascaraDocumento(const QString& tipo);

// The validator's message for a CPF, CNPJ or state registration ("." "/" "-" ignored, an empty
// document accepted); empty when valid.
QString erroCPF(const QString& documento);
QString erroCNPJ(const QString& documento);
QString erroIE(const QString& ie, const QString& uf);

// Checks of the document by type, as both registers run them before saving. Throws Erro with
// the validator's message: a "FÍSICA" document other than the empty CPF as a CPF, a "JURÍDICA"
// one other than the empty CNPJ as a CNPJ, and a "JURÍDICA" registration that is not
// `ieSemInscricao` (and not empty) as a state registration of `uf`.
void validarDocumentos(const QString& tipo, const QString& documento, const QString& ie, const QString& uf,
                       const QString& ieSemInscricao);

// The columns an answer is copied into; people and carriers name them differently.
struct CamposEndereco {
    QString nome = QStringLiteral("RAZAO");
    QString fantasia = QStringLiteral("FANTASIA"); // empty: not filled
    QString municipio = QStringLiteral("MUNICIPIO");
    QString codigoMunicipio = QStringLiteral("CODMUN");
    QString email = QStringLiteral("EMAIL1"); // empty: not filled
    QString complemento = QStringLiteral("COMPLEMENTO"); // empty: not filled
    int largNome = 100, largFantasia = 50, largMunicipio = 35;
};

// The registry's record into the row, upper case: name; trade name (the name when blank);
// street, number, district, city, state; CEP digits; e-mail; then the city code of the city
// table for that name and state, accents aside (0 without a match). A failed lookup (an empty
// record) empties those fields, as the register always did.
void preencherCNPJ(TDados& dados, Dataset& ds, const TPessoaCNPJ& p, const CamposEndereco& c);

// The first address found into the row, upper case: street type, a blank and street name;
// district, complement, city, state; the answer's IBGE code, then the city table's code for that
// name and state, accents aside. Returns false (nothing changed) when no address came.
bool preencherCEP(TDados& dados, Dataset& ds, const QList<TEnderecoCEP>& enderecos, const CamposEndereco& c);

// "Não é possivel buscar informações de pessoas físicas!"
QString mensagemPessoaFisica();

} // namespace pessoas
} // namespace quorel

namespace quorel {
struct RelatorioMenu;
namespace pessoas {

// How a list column is searched: a name matched from its start (or anywhere when the company
// searches by any part), a code matched from its start, or a whole number.
enum class Busca {
    Nome,
    Inicio,
    Numero
};

struct ColunaPesquisa {
    QString campo; // the table column
    QString titulo; // the plain title
    Busca busca = Busca::Nome;
    double largura = 0; // fraction of the screen width (0: the design width)
};

// The search state the three lists share: the sort column (also the searched one), its
// direction, the typed text and the condition built from them with the text bound as
// :PESQUISA (typed text never becomes SQL).
class PesquisaLista {
public:
    explicit PesquisaLista(QList<ColunaPesquisa> colunas)
        : m_colunas(std::move(colunas))
    {
    }
    const QList<ColunaPesquisa>& colunas() const { return m_colunas; }
    int coluna() const { return m_coluna; }
    const QString& ordem() const { return m_ordem; }
    void setOrdem(const QString& ordem) { m_ordem = ordem; }
    void setColuna(int coluna) { m_coluna = coluna; }
    const QString& texto() const { return m_texto; }
    void setTexto(const QString& texto) { m_texto = texto.toUpper(); }
    // A title click: the text is cleared; with `alterna`, the same column again toggles " ASC"
    // and " DESC" (another column starts " ASC"); without it the order stays ascending.
    void clique(int coluna, bool alterna);
    // The titles, the sort column's with ">>" in front.
    QStringList titulos() const;
    // "<prefixo><<" + the sort column's title + ">>".
    QString legenda(const QString& prefixo) const;
    // While a number column is the sort column only digits are typed (and the control keys).
    bool aceitaCaractere(QChar c) const;
    // " AND <column> LIKE :PESQUISA" (or "= :PESQUISA"), with the value to bind; empty when no
    // text is typed. `porParte`: name columns match anywhere.
    QString condicao(bool porParte, QVariant& valor) const;
    // " ORDER BY <column><direction>".
    QString clausulaOrdem() const;

private:
    QList<ColunaPesquisa> m_colunas;
    int m_coluna = 0;
    QString m_ordem = QStringLiteral(" ASC");
    QString m_texto;
};

// Whether the current company searches names by any part (EMPRESA.PESQUISA_POR_PARTE 'S').
bool pesquisaPorParte(TDados& dados);

// A list report over the rows a list shows: the template reads the company as "frxDBEmpresa"
// and the rows, by their codes and in the list's order, as `dataset`.
RelatorioMenu relatorioDaLista(const QString& item, const QString& arquivo, const QString& dataset,
                               const QString& tabela, const QList<qint64>& codigos, const QString& ordem,
                               const QString& parametro);

} // namespace pessoas
} // namespace quorel
