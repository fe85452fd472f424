#pragma once
// What the transport desks (road CT-e, CT-e OS, MDF-e) share to read and write their rows: a row
// as a map from upper-case column name to value, punctuation taken out of registry numbers, and
// the environment chosen by the company's AMBIENTE parameter.
#include "fiscal/core/tables/tabelas.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace quorel {
class Conexao;
}

namespace quorel::transporte {

// One row of a query as column name (upper case) to value; empty when there is none.
QVariantMap lerLinha(Conexao& c, const QString& sql, const QVariantList& parametros = {});
QList<QVariantMap> lerLinhas(Conexao& c, const QString& sql, const QVariantList& parametros = {});

// A row written from column name to value: inserted, or updated by its CODIGO. An update that
// changes no row is an error (the row went away under the screen).
void inserirLinha(Conexao& c, const QString& tabela, const QVariantMap& campos);
void atualizarLinha(Conexao& c, const QString& tabela, int codigo, const QVariantMap& campos);

// The text with every blank, "(", ")", ",", "-", "." and "/" taken out.
QString TiraPontos(const QString& texto);

// Only AMBIENTE 0 selects production: an empty value is the test environment, so a company
// whose settings were never filled in cannot issue real documents by accident.
TpcnTipoAmbiente ambienteDoParametro(const QVariant& ambiente);

// The technical responsible of the company's documents (the installation's CONFIG row) when
// the company's RESPONSAVEL_TECNICO is 'S': CNPJ and FONE in digits, CONTATO, EMAIL; empty
// otherwise.
QVariantMap responsavelTecnico(Conexao& c, const QVariantMap& empresa);

} // namespace quorel::transporte
