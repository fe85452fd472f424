#pragma once
// The conference of a SPED run, before its file is saved: what the file would declare
// wrongly because the database holds it so. Each fault names the document, the item and the
// field, and nothing is made up to hide it:
//
// - a line without the ICMS code of the company's regime (CSOSN for the simplified regime, CST
//   for the others) or with a CFOP that is unknown or of the other direction;
// - for the EFD-Contribuições, a line without a PIS/COFINS code for its operation (neither its
//   own nor its product's), a taxable code (01, 02) without base or rate, a credit code without
//   base or in a company of the cumulative regime;
// - a document whose total, ICMS base or ICMS is not the sum of its lines (conferred by the
//   mapping as it reads them);
// - a coupon the month left unsent ("GRAVADO" or in duplicity), which the file cannot declare.
//
// A fault of one kind on one product is listed once, with its first document and how many more
// items carry it. Besides the faults, `pendencias` lists what the file leaves for the accountant
// (coupons still in contingency, a company outside the regimes that file the EFD-Contribuições).
#include "desks/bookkeeping/dados_sped.h"
#include "desks/bookkeeping/sped_mapeamento.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace quorel {

class TDados;

struct ConferenciaSped {
    QStringList erros;
    QStringList pendencias;
};

// The run's faults besides its lines' (the company's regime, the coupons left unsent), with the
// line faults the mapping found (ConferenciaDasLinhas) in their place; a document's total against
// its lines is conferred by the mapping too (ApuracaoSped::erros).
ConferenciaSped ConferirExecucao(TDados& dados, const CamposSped& c, bool contribuicoes, const QStringList& faltasDasLinhas = {});

// The line faults of a run, judged as the mapping reads the lines, document by document in the
// file's order: a month's hundred thousand lines have a few dozen combinations of codes, each
// judged once; of a faulty combination only each fault's first document and count are kept. The
// list comes by combination (in the order of their codes), then by first appearance.
class ConferenciaDasLinhas {
public:
    ConferenciaDasLinhas(TDados& dados, int Empresa, bool contribuicoes);
    void linha(const TDadosSped::Documento& d, const TDadosSped::Item& i);
    // Whether a line (or a coupon's sum) of those codes would have faults listed: a sum that
    // would must not stand for its lines, which name the products.
    bool temFaltas(const TDadosSped::Documento& d, const TDadosSped::Item& i);
    QStringList erros() const;

private:
    // Direction, issuer, CFOP, ICMS, PIS and COFINS codes, PIS and COFINS with base and rate.
    using Chave = std::tuple<QString, QString, QString, QString, QString, QString, int, int>;
    struct Ocorrencia {
        QString documento, item, campo, descricao;
        int vezes = 0;
    };
    struct Combinacao {
        QList<std::pair<QString, QString>> faltas; // field, description
        QHash<QString, int> indice; // fault and product -> position in `ordem`
        std::vector<std::pair<QString, Ocorrencia>> ordem;
    };
    bool m_simples = false, m_cumulativo = false, m_contribuicoes = false;
    QHash<QString, QString> m_cfops; // code -> TIPO
    std::map<Chave, Combinacao> m_combinacoes;
    Combinacao& combinacao(const TDadosSped::Documento& d, const TDadosSped::Item& i);
};

// The faults of one combination of a line's codes, each as (field, description): the document's
// direction (exit), whether it is the company's own, the regime, whether the file is the
// EFD-Contribuições, the CFOP with its TIPO in the CFOP table (none when the table lacks it), the
// ICMS, PIS and COFINS codes and whether the PIS and COFINS have a base and a rate.
QList<std::pair<QString, QString>> FaltasDaLinha(bool saida, bool propria, bool simples, bool cumulativo, bool contribuicoes, const QString& cfop,
                                                 const std::optional<QString>& tipoCfop, const QString& cstIcms, const QString& cstPis,
                                                 const QString& cstCofins, bool basePis, bool baseCofins);

// What is missing in the accountant of a run (register 0100): empty when the accountant can be
// written, else the fields to fill ("nome", "CPF ou CNPJ", "CRC", "município").
QStringList FaltasDoContador(TDados& dados, int contador);

} // namespace quorel
