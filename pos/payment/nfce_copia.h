#pragma once
// The paid sale copied into its stored NFC-e (ImportaPedido): one NFCE_MASTER row, found by the
// sale (FK_VENDA), and one NFCE_DETALHE row per sale item, with the fiscal product of each item,
// its tax codes, ICMS/PIS/COFINS bases and values and the approximate tax burden (IBPT), and the
// master's totals summed from the copied lines. Every later step of the issue reads this copy.
//
// The whole copy is one transaction, and nothing is written when some item cannot be copied (a
// product without its row, an NCM without an IBPT row): the message says which. A stored IBPT rate
// that cannot be computed with never stops the sale: that line goes without its estimate and the
// log says why. A new master row takes its number within the terminal's series under the series'
// lock row (NFCE_NUMERACAO), so two terminals never take one number; a row copied before keeps
// its number, numeric code, series and model. When the company keeps fiscal stock, the copy
// locks the rows of the products it declares and checks their free fiscal balance
// (EstoqueFiscalLogica::TravaEConfereNaCopia): the document's lines are what its authorisation
// will take, so two terminals never both declare the last fiscal unit.
//
// The copy's statements are prepared once per connection (ModoTransacao::Preparadas).
//
// The master's and lines' keys come from their generators alone (TDados::Numeradores): a key
// written by hand would end in a duplicate and the copy running again. The series' highest number
// is read through IX_NFCE_MASTER_SERIE_NUMERO and the sale's document through IX_NFCE_MASTER_VENDA,
// so no read of the issue passes over a whole table.
#include "base/currency.h"
#include "issuing/preenchimento_nfce.h"

#include <QString>
#include <functional>
#include <optional>

namespace quorel {
class TDados;
}

namespace quorel::pos {

class CopiaNFCe {
public:
    explicit CopiaNFCe(TDados& dados);

    // Copies the open sale of the company in use; returns the master's CODIGO. Throws Erro
    // with the operator's message (nothing written) or ErroBanco. `depois`, when given, runs in
    // the copy's transaction once the rows are written (with the master's CODIGO; numero() is
    // set): what it writes commits with the copy, what it throws undoes the copy, and a
    // conflict with another terminal runs both again. `antesDeGravar`, when given, runs in the
    // same transaction once the document's number and code are taken and fonte()/emissao() are
    // known, before the rows are written (what it starts may go on while they are written).
    int ImportaPedido(int venda, const std::function<void(int mestre)>& depois = {},
                      const std::function<void(int mestre)>& antesDeGravar = {});

    // The number and the line count of the document the last copy wrote.
    int numero() const { return m_numero; }
    int linhas() const { return m_linhas; }
    // The rows the last copy wrote (master, lines and their products) as the filling reads
    // them, and what the sale hands the filling (a normal emission): `depois` fills the document
    // from them (issuing::completarFonteNFCe adds the rest) instead of reading them back.
    const issuing::FonteNFCe& fonte() const { return m_fonte; }
    const issuing::EmissaoNFCe& emissao() const { return m_emissao; }
    // Set by `antesDeGravar`: the document's key and signed text, written with a new master
    // (not with a master copied before); documentoNoMestre() tells whether the last copy did.
    void documento(const QString& chave, const QString& xml)
    {
        m_chave = chave;
        m_xml = xml;
    }
    bool documentoNoMestre() const { return m_documentoNoMestre; }

    // The batch coupon's message (issuing/nfce/cupom_lote.h): the product and where the
    // IBPT table is imported.
    static QString mensagemSemIBPT(int produto, const QString& descricao);
    // An IBPT rate text, with a decimal point or comma; blank is 0. nullopt: not a rate from 0 to 100.
    static std::optional<Currency> aliquotaIBPT(const QString& texto);
    // value x rate / 100, two decimals, halves away from zero (no double rounding).
    static Currency percentual(Currency valor, Currency aliquota);

private:
    TDados& m_dados;
    int m_numero = 0;
    int m_linhas = 0;
    issuing::FonteNFCe m_fonte;
    issuing::EmissaoNFCe m_emissao;
    QString m_chave, m_xml;
    bool m_documentoNoMestre = false;
};

} // namespace quorel::pos
