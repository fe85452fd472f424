#pragma once
// The cash closing summary of one session (one operator and one lot): what came in and went out by
// kind and payment method, the expected cash in the drawer and, when closing, the cash the
// operator counted. The summary is stored in RESUMO_CAIXA: computed lines (flag 'A') rebuilt at
// every look from the sale screen, and at most one closing line (flag 'B', the counted cash as
// SAIDA). Finalising posts the session's cash to the general cash account.
//
// The drawer's cash is one figure everywhere (movimentosDaSessao + dinheiroEsperado): it bounds a
// withdrawal and is the closing's expected cash. The session's CONTAS row is the lock of its money:
// a withdrawal checks the drawer again under it, the summary is recomputed only while the session
// is open, and "F10 Finalizar" closes the account in the transaction of the closing line and the
// postings (the expected cash into the general cash account and, apart, "QUEBRA DE CAIXA" out or
// "SOBRA DE CAIXA" in), so the account ends with the counted cash and a shortage stays on the
// books. The printouts (RelResumoCaixa, RelResumoCaixaBobina, RelReciboCaixaBobina) are .qrel
// layouts in pos/modelos/, carried inside the program.
#include "base/currency.h"
#include "report/dados.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace quorel {

class Dialogos;
class TDados;

namespace pos {

// One line of the session's movements.
struct MovimentoSessao {
    QString historico;
    QString tipo; // payment-method type; 'D' = cash
    Currency entrada, saida;
};

// The session's movements: opening, supplies (one line), withdrawals (one line per history),
// instalments received (per customer and method type) and the payments of the lot's finished
// sales net of change (per method). Lines without money are left out.
QList<MovimentoSessao> movimentosDaSessao(TDados& dados, int usuario, int lote);
// The cash the drawer should hold: cash lines in minus out.
Currency dinheiroEsperado(const QList<MovimentoSessao>& movimentos);

struct TotaisResumo {
    Currency entradaD, saidaD, totalD; // cash lines; totalD = counted - expected once closed
    Currency entradaT, saidaT, totalT; // every other line
};

class ResumoCaixaLogica {
public:
    // tag 1: from the sale screen (recomputes); 2: from the report screen (shows what is stored).
    // vwResumo: look only.
    ResumoCaixaLogica(TDados& dados, Dialogos& dialogos, int lote, int usuario, int tag, bool vwResumo);

    struct Linha {
        int codigo = 0;
        QString historico, tipo, flag;
        Currency entrada, saida;
    };

    // Show: computes (tag 1 rebuilds the stored lines in one transaction), reads the lines and the
    // expected cash, and sets what the window shows.
    void FormShow();
    const QList<Linha>& linhas() const { return m_linhas; }
    Currency TEntrada() const;
    Currency TSaida() const;
    Currency TTotal() const { return TEntrada() - TSaida(); }
    // Expected cash of the computed lines.
    Currency Dinheiro() const;

    // What the window shows.
    bool mostraContado = false; // "Informe o dinheiro em Caixa:" and its field
    bool mostraTotais = false; // the totals panel and the amount columns
    bool mostraImprimir = false; // "F2 Imprimir"
    bool mostraRecibo = false; // "F2 Recibo"
    bool mostraFinalizar = false; // "F10 Finalizar"

    // The counted cash typed (the field's text; empty counts as 0). Raises on text that is not
    // an amount.
    static Currency lerContado(const QString& texto);
    // "F2 Imprimir" (tag 1) and "F2 Recibo": checks and the closing line refreshed with the
    // counted cash. Raises the check's message; nothing is written then.
    void prepararImpressao(Currency contado);
    // "F10 Finalizar": checks, closing line, the session's cash to the general cash account, in
    // one transaction. Raises the check's message; nothing is written then.
    void Finalizar(Currency contado);
    bool finalizado() const { return m_finalizado; }

    // Report totals over every stored line of the session.
    TotaisResumo Calcula() const;
    // The report's variables ("CAIXA", "USUARIO", "VALOR", "ENTRADAD", ..., "PARAMETROS").
    std::optional<QString> variavel(const QString& nome) const;
    // "frxDBResumo" (the stored lines with their totals) and "frxDBEmpresa".
    relatorio::Dados dadosRelatorio() const;

    int lote() const { return m_lote; }
    int usuario() const { return m_usuario; }
    int tag() const { return m_tag; }
    // Account name and operator shown on the printouts (the sale screen's vConta, TDados::vUsuario).
    QString vConta;

private:
    void checar(Currency contado, bool finalizar) const;
    void ExecutaSql();
    void OpenTabela();
    void gravarFechamento(Currency contado);
    void GeraCaixa(Currency esperado, Currency contado);

    TDados& m_dados;
    Dialogos& m_dialogos;
    int m_lote, m_usuario, m_tag;
    bool m_vw;
    QList<Linha> m_linhas;
    Currency m_dinheiro;
    Currency m_contado;
    bool m_finalizado = false;
};

} // namespace pos
} // namespace quorel
