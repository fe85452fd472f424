#pragma once
// The NFC-e of a paid sale, from the payment screen's closing page: F4 "Transmitir NFC-e"
// (btnTransmitirClick), F3 "Emitir NFC-e - Offline" (Contingencia "C") and the terminal's
// closing actions that run them. PagamentoLogica::emissaoFiscal hands its "N"/"O" here.
//
// F4: set-up, the fiscal stock check, the copy of the sale (nfce_copia.h), the document built,
// signed and checked against the schema, stored with its key (so what is sent is what the row
// holds), sent, and the answer recorded by the one answer dispatcher (issuing/
// retorno_nfce.h). A recorded answer closes the sale in the same transaction; an authorised
// one is saved, opens the drawer and is printed. A refusal leaves the sale open with
// "Retorno:" and the reason. Only a failure to reach the authority (the outcome SemResposta:
// unreachable, time-out, stopped service, broken answer, 656) moves the sale into contingency.
//
// Contingency (F3, or the fallback of a failed send): the document is built once with emission
// type 9 (justification, contingency time, its own key), checked against the business rules,
// then stored "O" and the sale closed in one transaction, and printed; the later transmission
// sends that very document, so the printed key is the one authorised. When the document sent
// before may have reached the authority and its consult gave no decision, the contingency
// document takes the series' next number and the one sent keeps its number and key in a row of
// its own, to be consulted and cancelled or voided later (issuing/nfce/
// substituicao_nfce.h, docs/nfce-contingencia.md): a number is never authorised under two keys.
// A duplicate (539) naming a key this database never issued moves the document to the next free
// number with a message; that key is never written into the sale's row.
//
// After an authorised answer, NFC-e replaced in contingency earlier and still open are resolved
// at once (the first chance the link gives: issuing::ResolverNFCeSubstituidasPendentes).
//
// A sale whose stored document was signed and may have reached the authority (a send that got
// no answer, a program that stopped midway) is consulted by its key before anything else: an
// authorised document is recorded as such, never issued again under a second key.
//
// A SAT or MF-e company (TIPO_APLICATIVO "S" or "M"): F4 sends the sale's fiscal copy to the
// device as a CF-e through the SAT data module (EmitirCFeDaVenda, issuing/
// preenchimento_cfe.h), recorded together with the closing of the sale; F3 has no contingency.
//
// F4 is three transactions: the reads before the copy (settings, set-up, fiscal stock check, the
// sale's stored document) in the mode Leitura; the copy, with the document built and signed before
// its rows are written (ImportaPedido's antesDeGravar) and stored with them (a contingency F3 also
// closes the sale there); and the answer recorded with the sale's closing (both in the mode
// Preparadas). The schema check runs on the warm worker (base/trabalhador.h, woken as the copy
// starts) while the rows are written, and the commit waits for it. The document is filled from the
// rows the copy has just computed, never read back, and sent exactly as stored
// (WebServices().Envia: Enviar would sign it again). FechaVenda takes the sale's totals from its
// own UPDATE ... RETURNING, which is also the lock of the cash movement. The authorised XML file is
// written in line: written on another thread beside the closing, its forced write and the closing's
// slowed each other.
//
// A consulted key the authority does not know is built again with the same number and numeric code;
// a refusal clears the stored XML (the key stays until an answer replaces it). The window runs each
// exchange through PagamentoLogica::executarNFe with a wait window (issuing::executarComEspera)
// that Esc abandons; an abandoned send is not a reason for contingency (the operator may press F3).
//
// Tests: pos/tests/test_nfce_venda.cpp (copy, numbering, refusals, stock check, every answer, F4
// and F3 against the simulator and its faults), test_janela_nfce.cpp (keyboard, wait window),
// test_nfce_terminais.cpp (terminals racing, kills); bench/bench_nfce_venda.cpp times F4.
#include "base/currency.h"

#include <QString>
#include <functional>
#include <optional>

namespace quorel {
class TDados;
class Dialogos;
class TVORaNFe;
class NotaFiscal;
namespace issuing {
class TdmNFe;
struct RespostaNFCe;
} // namespace issuing
} // namespace quorel

namespace quorel::pos {

class PagamentoLogica;
class CopiaNFCe;
class EstoqueFiscalLogica;

class EmissaoNFCeVenda {
public:
    EmissaoNFCeVenda(PagamentoLogica& pagamento, issuing::TdmNFe& modulo);

    // F4. True when the sale was finished (the form closes).
    bool btnTransmitirClick();
    // F3 ("C") or the fallback of a failed send (any other mode). True when the sale was finished.
    bool Contingencia(const QString& modo);
    // The business rules of the documents in the list: "Erros encontrados" with the list and the
    // time taken when they fail.
    bool ValidaNegocios();

    // The fiscal stock check before the copy (EXIBE_ESTOQUE_FISCAL "S"): false when some item
    // still lacks fiscal stock ("Existem produtos sem estoque fiscal!").
    bool ChecaEstoqueFiscal();

private:
    enum class Recuperacao {
        Nenhuma,
        Finalizada,
        Contingencia,
        Parar
    };
    bool preparar();
    // The company issues CF-e (SAT "S" or MF-e "M") instead of NFC-e.
    bool cfe() const;
    bool emitirCFe();
    // The copy and the document built from it, in one transaction; the number of lines copied.
    int copiarEGerar(bool contingencia);
    // Builds, signs and checks the document: from the rows the copy has just written when it is
    // given (nothing read back), else from the stored rows.
    void gerar(bool contingencia, const CopiaNFCe* copia = nullptr);
    // Built and signed, not yet checked.
    NotaFiscal& gerarAssinada(bool contingencia, const CopiaNFCe* copia);
    void gravarDocumento(int nfce);
    void descartarDocumento(int nfce, const QString& chave);
    // The sale's stored document, as the copy would find it.
    struct Pendente {
        int codigo = 0;
        int numero = 0;
        QString situacao;
        QString xml;
    };
    std::optional<Pendente> lerPendente(int venda);
    Recuperacao recuperar(int venda, bool transmitir);
    bool despachar(const issuing::RespostaNFCe& r);
    // The authority answered again: documents replaced in contingency while it did not are
    // resolved at once, each within its cancellation window; what was done and what still
    // waits (with the time left) is said.
    void resolverSubstituidas();
    // A duplicate (539) naming a key this database never issued: the document moves to the
    // series' next free number and is sent again (a message each time); the last answer.
    issuing::RespostaNFCe numeroTomado(issuing::RespostaNFCe r);
    // The business rules' refusal as the operator reads it; empty when they pass.
    QString recusaDasRegras();
    // The contingency document of the list stored "O" with the sale's closing, in one
    // transaction (the caller's when one is open); refused by the business rules, nothing is kept.
    void gravarContingencia();
    bool concluirContingencia();
    void finalizarContingencia();
    void imprimirDepois(bool contingencia);
    void passo(int p);
    void lerAjustes();

    struct Ajustes {
        int versao = 0; // VENDAS_PARAMETROS.VERSAODF
        QString tipoAplicativo; // VENDAS_PARAMETROS.TIPO_APLICATIVO
        bool estoqueFiscal = false; // EMPRESA.EXIBE_ESTOQUE_FISCAL "S"
        bool gaveta = false; // VENDAS_TERMINAIS.USAGAVETA "S"
        bool perguntaImprimir = false; // VENDAS_TERMINAIS.IMPRIME "S"
    };

    PagamentoLogica& m_pag;
    TDados& m_dados;
    Dialogos& m_dialogos;
    issuing::TdmNFe& m_modulo;
    int m_nfce = 0;
    int m_numero = 0;
    Ajustes m_ajustes;
    bool m_ajustesLidos = false;
    // Read with the settings, used once by the steps that follow.
    std::optional<bool> m_faltaEstoqueFiscal;
    std::optional<Pendente> m_pendente;
    bool m_pendenteLido = false;
    // The next contingency replaces a document whose fate is unknown (a new number for it).
    bool m_substituir = false;
};

} // namespace quorel::pos
