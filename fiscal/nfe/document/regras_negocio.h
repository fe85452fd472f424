#pragma once
// The tax authority's reception rules that a note can be checked against before it is sent: the
// document as a whole (identification, parties, transport, model-specific groups, invoice and
// downloaders) and then its items, totals and payments. Every rule whose condition holds is
// reported with the authority's code and text; nothing stops at the first one.
//
// The check reads the note's model, three settings and the clock, all passed in, and changes
// nothing.
//
// NotaFiscal::ValidarRegrasdeNegocios (TNotasFiscais:: for the list) runs it on a generated note
// and leaves every rejection, in rule order, in ErroRegrasdeNegocios ("NNN-Rejeição: ...", item
// rules ending in "[nItem: n]"). The settings and "now" come from the note's owner
// (TDonoNotasFiscais::UFCodigo, DataHoraAtual: the component's clock in its configured time-zone
// mode). Rules are tables of code, text and condition (Regra, RegraDe<E> per item, instalment,
// downloader or payment; the totals one table of item sum, note total and tolerance): the document,
// parties and transport in regras_negocio.cpp, items, totals and payments in
// regras_negocio_itens.cpp. Date-times are compared as wall clocks whatever the machine's zone;
// money exactly (the ICMS product in 128-bit integers).
//
// Tests: one table of one-change cases per rule family (fiscal/nfe/tests/test_regras_*.cpp); the
// simulator as outside judge (test_regras_sefaz.cpp: what the rules pass it authorises, and what
// they refuse for totals, payments, clock, code, environment or state it refuses with the same
// code), through fiscal/nfe/tests/dono_simulador.h, an owner that signs with the simulator's
// certificate.
#include "fiscal/core/tables/tabelas.h"

#include <QDateTime>
#include <QStringList>

namespace quorel {

class TNFe;

struct TParametrosRegrasNegocio {
    // The configured state's IBGE code (the state whose web services receive the note).
    int UFCodigo = 0;
    TpcnTipoAmbiente Ambiente = TpcnTipoAmbiente::taProducao;
    TpcnTipoEmissao FormaEmissao = TpcnTipoEmissao::teNormal;
    // Now, as the wall clock of the configured time zone; T5 (five minutes on) is taken from it.
    QDateTime Agora;
};

// The rejections of the note, one line each ("NNN-Rejeição: ..."; item rules end in
// "[nItem: n]"), in the order the rules fired. Empty when the note breaks no rule.
QStringList RegrasdeNegociosNFe(const TNFe& ANFe, const TParametrosRegrasNegocio& AParametros);

// "Erro(s) nas Regras de negócios da nota: <nNF>" followed by each rejection, every line ended by
// CR LF; empty when there is none.
QString TextoRegrasdeNegocios(int nNF, const QStringList& ARejeicoes);

} // namespace quorel
