#pragma once
// The road CT-e browser's logic (TfrmConsCTe_Rodo, menu item "MNCTe"): the company's road CT-e
// by status tab, period and search text (always bound), and the actions on the current row:
// cancellation, voiding of numbers, recovery of an authorisation, correction letter (CTE_CARTA,
// one sequence per CT-e), print, WhatsApp queue. The engine goes through TdmCTe and the authority
// through AutoridadeCTe.
#include "app/shell/permissoes.h"
#include "db/dataset.h"
#include "desks/transport/lista_transporte.h"
#include "fiscal/core/tables/tabelas.h"
#include "report/dados.h"

#include <QDate>
#include <QWidget>
#include <functional>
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
class TEventoCTe;
class TInfEvento;

class ConsultaCTe : public ListaDocumentos {
public:
    ConsultaCTe(TDados& dados, Dialogos& dialogos);

    Dataset& correcoes() { return *m_correcoes; }

    // "Número", "Data", "Chave", "Protocolo", "Total"; the tabs "Transmitido", "Aberto",
    // "Cancelado", "Duplicidade", "Inutilizado" with their letters.
    static const QStringList& titulos();
    static const QStringList& abas();
    static QString letraDaAba(int aba);

    void carregarDireitos();
    const Direitos& direitos() const { return m_direitos; }

    // On show: the current month, ordered by number, newest first.
    void aoMostrar();

    // F4: asks, then only a 'T' row is cancelled (15 characters of justification at least).
    bool cancelar(TdmCTe& dm, AutoridadeCTe& autoridade);
    // The voiding panel's "Enviar", fields as typed: a non-numeric year, series or number stops
    // it with a message before anything is sent.
    bool inutilizar(TdmCTe& dm, AutoridadeCTe& autoridade, const QString& ano, const QString& serie, const QString& inicial,
                    const QString& final, const QString& justificativa);
    // F6: a 'D' row without a key goes back to 'A'; otherwise the authority is asked and an
    // authorised answer records 'T' with protocol and XML.
    bool recuperar(TdmCTe& dm, AutoridadeCTe& autoridade);
    // The correction letter: a new line of the current CT-e (next sequence), and its sending
    // with every line of the CT-e, newest first.
    int novaCorrecao(const QString& grupo, const QString& campo, const QString& valor, const QString& correcao = {});
    bool enviarCorrecao(TdmCTe& dm, AutoridadeCTe& autoridade);
    // F7: the DACTE of the current row printed and written as PDF, its XML file saved.
    bool imprimir(TdmCTe& dm);
    // F11: the DACTE PDF queued for WhatsApp; "Numero de Celular Inválido!" (thrown) for a
    // number that is not 11 characters.
    bool whatsapp(TdmCTe& dm);
    // F10: the rows listed as "frxDBDataset1" (with the status text in SITUACAO_TEXTO) and the
    // company as "frxDBEmpresa".
    relatorio::Dados dadosRelatorio();
    // F10: on a non-empty list, "ListadeCTE" previewed (a file in Relatorio/ replaces the
    // layout that travels inside the program). Tests replace the preview.
    bool relatorio(QWidget* pai);
    std::function<void(QWidget*, const relatorio::Dados&)> mostrarRelatorio;

private:
    void lerCorrecoes();
    // One event of the current CT-e, by this company, now.
    TInfEvento& novoEvento(TEventoCTe& evento, TdmCTe& dm, TpcnTpEvento tipo, int sequencia);
    QString cnpjEmpresa() const;

    Dialogos& m_dialogos;
    // The list of the shared browser logic, under the name the CT-e code always used.
    Dataset* m_lista;
    std::unique_ptr<Dataset> m_correcoes;
    Direitos m_direitos;
};

} // namespace quorel::cte
