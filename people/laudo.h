#pragma once
// Grain classification certificates without their windows: the list TfrmLaudo (period, status
// tabs, search, reopen and cancel with the supervisor, prints "RelLaudo" and "RelLaudoD", the
// e-mail of "LAUDO.PDF") and the editor TfrmCadLaudo (save, finalise, leave).
//
// A certificate's key comes from the table's generator when it is first saved (two terminals
// never share one) and its number "BOM/" + key with at least four digits is written in the
// same statement. Certificates refer to no company row: the list shows every company's.
#include "people/lista_periodo.h"
#include "report/dados.h"

#include <QHash>
#include <QVariantMap>
#include <functional>

namespace quorel {

class Dialogos;
class TDados;
class EmailLogica;

namespace pessoas {

// "BOM/0007", "BOM/12345".
QString numeroLaudo(int codigo);

class CadLaudo {
public:
    CadLaudo(TDados& dados, Dialogos& dialogos);

    // A new certificate with its defaults (both dates today, weights and defects 0, 'A', "NÃO"
    // in the three yes/no fields); key 0 until saved.
    void novo();
    bool abrir(int codigo);
    bool somenteLeitura = false;
    QVariantMap campos; // LAUDO columns, upper case
    int codigo() const { return campos.value(QStringLiteral("CODIGO")).toInt(); }

    // F2: stored, "Laudo Salvo com Sucesso!".
    bool salvar();
    // F3: "Tem certeza que FINALIZAR LAUDOS?", then 'F' stored; true when the editor may close.
    bool finalizar();
    // Every close: "Deseja Sair da Tela?".
    bool sair();

private:
    bool gravar();
    TDados& m_dados;
    Dialogos& m_dialogos;
};

class ListaLaudo : public ListaPeriodoLogica {
public:
    ListaLaudo(TDados& dados, Dialogos& dialogos);

    // The Monday of this week to today, by number.
    void aoMostrar();
    QString situacaoAtual() const { return valorAtual(QStringLiteral("SITUACAO")).toString(); }

    // F3: refuses a cancelled one; "Tem certeza que deseja REABRIR LAUDO" and the supervisor for
    // a finalised one. True when the editor may open (its status stays).
    bool alterar();
    // F4: refuses a cancelled one; the supervisor for a finalised one; confirmation; 'C'.
    bool cancelar();
    // "RelLaudo.fr3" (resumido) or "RelLaudoD.fr3" (detalhado) over the listed certificates.
    relatorio::Dados dadosRelatorio() const;
    // "LAUDO.PDF" in Temp/ of the installation, from "RelLaudo.fr3"; its path, empty on failure.
    QString gerarPdf();
    // F9: the PDF and the e-mail dialog filled (sender, subject, message, the attachment).
    void prepararEmail(EmailLogica& email, const QString& pdf) const;

    std::function<bool()> supervisor;
};

} // namespace pessoas
} // namespace quorel
