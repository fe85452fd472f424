/*
 * Runs the queries of a menu report in their listed order, gathers each result as a named dataset
 * and hands the whole set to the report viewer. A detail query looks its master up among the
 * datasets already gathered, so the master must come earlier in the list. The opener registered at
 * the end ties this to the menu: a failure while reading becomes an error message and no viewer is
 * shown.
 */
#include "app/shell/relatorios_menu.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "db/dataset.h"
#include "report/ui/adaptador.h"
#include "report/ui/visualizacao.h"

#include <QRegularExpression>

namespace quorel {

namespace {

bool temParametro(const QString& sql, const QString& nome)
{
    // The word boundary keeps a longer name from matching: for EMPRESA, ":empresa" is found but
    // ":EMPRESA_ID" is not.
    const QRegularExpression marca(u':' + QRegularExpression::escape(nome) + QStringLiteral("\\b"),
                                   QRegularExpression::CaseInsensitiveOption);
    return sql.contains(marca);
}

} // namespace

relatorio::Dados dadosDoRelatorio(TDados& dados, const RelatorioMenu& rel)
{
    relatorio::Dados r;
    for (const ConsultaRelatorio& c : rel.consultas) {
        Dataset ds(dados.Conexao, c.dataset);
        ds.setSql(c.sql);
        if (temParametro(c.sql, QStringLiteral("EMPRESA")))
            ds.setParametro(QStringLiteral("EMPRESA"), dados.idEmpresa);
        if (c.mestre.isEmpty()) {
            ds.abrir();
            r.adicionar(relatorio::conjuntoDeDataset(c.dataset, ds));
            continue;
        }
        // Nothing is added to r while this pointer is in use; the detail joins it after the loop.
        const relatorio::ConjuntoDados* mestre = r.conjunto(c.mestre);
        if (!mestre)
            throw Erro(QStringLiteral("Consulta \"%1\" sem a consulta mestre \"%2\".").arg(c.dataset, c.mestre));
        relatorio::ConjuntoDados detalhe;
        for (qsizetype i = 0; i < mestre->registros(); ++i) {
            ds.fechar();
            ds.setParametro(c.parametro, mestre->valor(i, QStringLiteral("CODIGO")));
            ds.abrir();
            const relatorio::ConjuntoDados parte = relatorio::conjuntoDeDataset(c.dataset, ds);
            // The first run that brings fields sets the layout, and later rows are appended to it:
            // masters yielding 2, 0 and 4 rows give one dataset of 6.
            if (detalhe.campos().isEmpty())
                detalhe = relatorio::ConjuntoDados(c.dataset, parte.campos());
            for (qsizetype l = 0; l < parte.registros(); ++l)
                detalhe.adicionar(parte.linha(l));
        }
        if (detalhe.campos().isEmpty()) {
            // No master row: the detail still exists, empty, with its fields.
            ds.fechar();
            // An equality test against NULL matches no row in SQL, so such a query returns just
            // its fields.
            ds.setParametro(c.parametro, QVariant());
            ds.abrir();
            detalhe = relatorio::conjuntoDeDataset(c.dataset, ds);
        }
        r.adicionar(detalhe);
    }
    return r;
}

void registrarRelatoriosDoMenu()
{
    definirAbridorRelatorio([](TDados& dados, Dialogos& dialogos, const RelatorioMenu& rel, QWidget* pai) {
        relatorio::Dados conjuntos;
        try {
            conjuntos = dadosDoRelatorio(dados, rel);
        } catch (const std::exception& e) {
            dialogos.mensagem(QStringLiteral("Não foi possível ler os dados do relatório: ") + QString::fromUtf8(e.what()),
                              Dialogos::Tipo::Erro);
            return;
        }
        const QHash<QString, QString> variaveis = rel.variaveis;
        relatorio::OpcoesVisualizacao opcoes;
        opcoes.avisar = [&dialogos](const QString& texto) { dialogos.mensagem(texto, Dialogos::Tipo::Aviso); };
        relatorio::visualizarRelatorio(
            pai, rel.arquivo, conjuntos,
            [variaveis](const QString& nome) -> std::optional<QString> {
                // The name is uppercased before the lookup, so the keys of variaveis must be in
                // upper case. An unknown name gives nullopt, which differs from a variable that is
                // present but empty.
                const auto it = variaveis.constFind(nome.toUpper());
                if (it == variaveis.constEnd())
                    return std::nullopt;
                return *it;
            },
            std::move(opcoes));
    });
}

} // namespace quorel
