#pragma once
// The company table: the new-row rule of an EMPRESA row, its default taxes with the four
// tax-situation rows of PRODUTO_IMPOSTOS_PADRAO, and the company-registry (CNPJ) lookup that
// fills a new company's name and address.
#include "app/web/consultaweb.h"
#include "db/dataset.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVariant>
#include <QString>
#include <memory>

class QWidget;

namespace quorel {

class Dialogos;
class TDados;

// Class methods over a company query (all columns of EMPRESA for the row CODIGO = :COD).
struct TControllerEmpresa {
    // The company query with the new-row rule hooked.
    static std::unique_ptr<Dataset> CriarQuery(TDados& dados);
    // The new-row rule: the company defaults of app/data/empresa_padrao.h as the register and the
    // wizard use them (today's foundation date, accounts, numbering, money, taxes and flags).
    static void SetDefaultValues(Dataset& empresa);
    // Opens the query on no row and inserts a new company with the next code.
    static void New(TDados& dados, Dataset& empresa);
    static void Post(Dataset&) { }
    static void Cancel(Dataset&) { }
    static void ConfigDefault(TDados& dados, Dataset& empresa);
    // Writes the restore values of the default taxes (aplicarImpostosRestaurados), posts the
    // row, and writes the company's four tax-situation rows (created when the company has none
    // yet). No commit of its own: inside the caller's transaction when there is one.
    static void ConfigImpostosDefault(TDados& dados, Dataset& empresa);
    // The CNPJ lookup into the row: false for a company that is not "JURÍDICA" or when an error
    // stops the copy; a lookup that found nothing still returns true with empty name and address.
    static bool ConsultaCNPJ(TDados& dados, Dataset& empresa, const QString& cnpj, ConsultaCNPJWeb& servico);
    // The copy half of the lookup, for an answer fetched elsewhere (the wizard asks in the
    // background so the window never freezes).
    static bool PreencheCNPJ(TDados& dados, Dataset& empresa, const TPessoaCNPJ& resposta);
    // "Atualiza Tributação" shown modally: the company's saved tax-situation rows applied again to
    // every product of the company in use (admin/tributacao_produtos.h).
    static void RepassaTributacaoProdutos(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    // IBGE code of a city: the CIDADE table, else the official list; 0 when neither has it.
    static int CodigoCidade(TDados& dados, const QString& cidade, const QString& uf);
    // The four tax-situation rows ("T", "F", "I", "N") by column of PRODUTO_IMPOSTOS_PADRAO
    // (CODIGO, SIGLA, DESCRICAO and, with `comValores`, the restore values; otherwise empty).
    static QList<QHash<QString, QVariant>> SituacoesPadrao(bool comValores);
};

} // namespace quorel
