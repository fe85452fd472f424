#pragma once
// The CT-e OS browser's logic (window TfrmConsCTe, menu item "MnCTEOS"): the company's CT-e OS
// rows (status digits '1' to '5') by period, search column and order, the text always bound;
// the document built from the current row (CTE_OS) and its transmission, the recovery of a
// lost authorisation, the cancellation and correction-letter events, the voiding of numbers and
// the outputs (DACTE, XML and PDF files, WhatsApp). Every operation puts the shared CT-e engine
// into the CT-e OS model first; the authority is reached through AutoridadeCTe.
#include "app/shell/permissoes.h"
#include "db/dataset.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::cte {

class AutoridadeCTe;
class TdmCTe;
class TVORaCTe;

class ConsultaCTeOS {
public:
    ConsultaCTeOS(TDados& dados, Dialogos& dialogos);

    Dataset& lista() { return *m_lista; }

    // "Número", "Data", "Chave", "Protocolo", "Total", "Situação" and each one's share of the
    // screen's width.
    static const QStringList& titulos();
    static double largura(int coluna);

    void carregarDireitos();
    const Direitos& direitos() const { return m_direitos; }

    // The period as typed ("dd/mm/aaaa"); an invalid date throws and the list keeps its rows.
    void setPeriodo(const QString& inicio, const QString& fim);
    QDate inicio() const { return m_inicio; }
    QDate fim() const { return m_fim; }
    void setTexto(const QString& texto);
    // A title click: the current column while descending turns ascending; anything else
    // descending.
    void cliqueTitulo(int coluna);
    int coluna() const { return m_coluna; }
    const QString& ordem() const { return m_ordem; }
    QString legendaPesquisa() const;
    // On show: the current month, by number, newest first, the cursor on the last row.
    void aoMostrar();
    void localiza();

    int codigoAtual() const;
    QString situacaoAtual() const;
    // Buttons by the current row's status: transmit and alter on '1'; cancel, files and print
    // on '2'.
    bool aberta() const { return situacaoAtual() == QLatin1String("1"); }
    bool transmitida() const { return situacaoAtual() == QLatin1String("2"); }
    // F3: true when the current row may be altered; "CTe não pode ser alterado!" otherwise, and
    // the message of envio_incerto.h while its last sending's outcome is unknown.
    bool podeAlterar();

    // The current row as one CT-e OS in the engine's list (emptied first). A CEP of the company
    // or the taker that is not digits, or a row with neither chartering term nor state
    // registration, throws a message naming the field before anything is built.
    void CTE_OS(TdmCTe& dm);
    // F4: a stored key is consulted first (authorised: '4', "CT-e Já Transmitida!"). A row whose
    // last sending went unanswered sends its stored signed document again, unchanged; any other
    // is built, signed and stored before it leaves. A duplicate's answer is resolved by
    // consulting (see envio_incerto.h); a refusal drops the signed document.
    bool transmitir(TdmCTe& dm, AutoridadeCTe& autoridade);
    // F7.
    bool recuperar(TdmCTe& dm, AutoridadeCTe& autoridade);
    // F6.
    bool cancelar(TdmCTe& dm, AutoridadeCTe& autoridade);
    // F8: a letter row of the current CT-e OS stored with the next sequence (its code), then
    // sent as the one correction of its event.
    int novaCarta(const QString& grupo, const QString& campo, const QString& valor);
    bool enviarCarta(TdmCTe& dm, AutoridadeCTe& autoridade, int carta);
    // F5's "Enviar", fields as typed: an empty or non-numeric one stops with a message, nothing
    // sent. The series is the one typed.
    bool inutilizar(TdmCTe& dm, AutoridadeCTe& autoridade, const QString& ano, const QString& serie, const QString& inicial,
                    const QString& final, const QString& justificativa);
    // F10, F9, F11.
    bool imprimir(TdmCTe& dm);
    bool gerarArquivos(TdmCTe& dm);
    bool whatsapp(TdmCTe& dm);

private:
    QVariantMap linhaAtual() const;
    void gravarLinha(int codigo, const QVariantMap& campos);
    // The row transmitted ('2') under this key and protocol, today.
    void gravarTransmitida(int codigo, const QString& chave, const QVariant& xml, const QString& protocolo);

    TDados& m_dados;
    Dialogos& m_dialogos;
    std::unique_ptr<Dataset> m_lista;
    Direitos m_direitos;
    QDate m_inicio, m_fim;
    int m_coluna = 0;
    QString m_ordem = QStringLiteral(" ASC");
    QString m_texto;
};

} // namespace quorel::cte
