#pragma once
// The report templates the screens open by name ("RelPagar.fr3", ...), and where their layouts
// come from. A layout is looked up, by the name's base (extension ignored, case ignored):
//   1. a file "<base>.qrel" in the installation's Relatorio/ folder (the shop's own layout);
//   2. a hand-made layout kept inside the program (resources ":/relatorios/<base>.qrel");
//   3. for a registered name, a plain table of the main dataset's fields under the company
//      heading, the title and the parameter line, with its totals.
// A name found nowhere raises Erro("Modelo de relatório não encontrado: " + name).
#include "report/dados.h"
#include "report/definicao.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace quorel::relatorio {

// The company dataset every report may print in its heading.
inline const QString ConjuntoEmpresa = QStringLiteral("frxDBEmpresa");

struct ModeloRegistrado {
    QString nome; // as the screens name it: "RelPagar.fr3"
    QString titulo; // the title line in capitals
    QStringList conjuntos; // datasets the screen hands over, main one first (the company's is implied)
    QStringList variaveis; // variables the screen answers ("PARAMETRO", "SALDO", "TITULO")
    QSizeF papel {210.0, 297.0};
    bool paisagem = false;
    QStringList totais; // fields totalled by the plain table; empty: every decimal field
    // The plain table's columns, in order, with the heading each shows: (field, heading). Empty:
    // every field of the main dataset under its own name.
    QList<QPair<QString, QString>> colunas;
};

class RegistroRelatorios {
public:
    // Every template name the screens use.
    static RegistroRelatorios& padrao();

    void registrar(ModeloRegistrado modelo); // replaces one of the same name
    const ModeloRegistrado* modelo(const QString& nome) const;
    const QList<ModeloRegistrado>& modelos() const { return m_modelos; }

private:
    QList<ModeloRegistrado> m_modelos;
};

// "RelPagar.fr3" -> "relpagar".
QString chaveModelo(const QString& nome);

struct ModeloCarregado {
    Definicao definicao;
    enum class Origem {
        Pasta,
        Programa,
        TabelaSimples
    } origem = Origem::TabelaSimples;
    QString arquivo; // the file or resource read, empty for the plain table
};

// pastaRelatorio: the installation's Relatorio/ folder (empty: Home's).
ModeloCarregado carregarModelo(const QString& nome, const Dados& dados, const QString& pastaRelatorio = {},
                               const RegistroRelatorios& registro = RegistroRelatorios::padrao());

// The plain table of a registered name over the datasets given.
Definicao tabelaSimples(const ModeloRegistrado& modelo, const Dados& dados);

} // namespace quorel::relatorio

namespace quorel::relatorio {

// Finds the template and lays it out over the data: what the preview shows and what a screen
// writes to PDF without preview. Raises Erro with the reason.
Documento prepararRelatorio(const QString& nome, const Dados& dados, const Variaveis& variaveis = {},
                            const QString& pastaRelatorio = {});

} // namespace quorel::relatorio
