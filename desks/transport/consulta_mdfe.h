#pragma once
// The MDF-e browser's logic (TfrmConsMDFe, menu item "MnMDFe" and the "MDFe" tool button): the
// company's manifests by status tab ("Transmitido" 'T', "Aberto" 'A', "Encerrado" 'E',
// "Cancelado" 'C', "Duplicidade" 'D'), creation-date period and the search on the sorted column,
// and the actions on the current row: cancellation (an open one at once; an authorised one by
// the cancellation event, the reason trimmed before its length is checked), recovery of a lost
// authorisation, print and the DAMDFE PDF queued for WhatsApp with origin "MDFE".
#include "app/shell/permissoes.h"
#include "desks/transport/lista_transporte.h"

#include <functional>

class QWidget;

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::mdfe {

class MotorMDFe;

class ConsultaMDFe : public cte::ListaDocumentos {
public:
    ConsultaMDFe(TDados& dados, Dialogos& dialogos);

    void carregarDireitos();
    const Direitos& direitos() const { return m_direitos; }
    // "F8 | Imprimir" shows on "Transmitido", "Encerrado" and "Cancelado" only.
    bool imprimirVisivel() const;

    // On show: the current month, by number ascending, on the last row.
    void aoMostrar();

    // F3's check: true for an open manifest; "Não é possivel alterar MDFe!" for another.
    bool podeAlterar();
    // F4: asks; an open manifest becomes 'C' at once; an authorised one only when the authority
    // registers the cancellation event.
    bool cancelar(MotorMDFe& motor);
    // F6: the stored XML consulted; an authorised answer records 'T' with protocol, key and XML.
    bool recuperar(MotorMDFe& motor);
    // F8: for an authorised row, the DAMDFE printed and written as PDF, the XML saved.
    bool imprimir(MotorMDFe& motor);
    // F11: the DAMDFE PDF queued for WhatsApp; "Numero de Celular Inválido!" (thrown) for a
    // number that is not 11 characters.
    bool whatsapp(MotorMDFe& motor);
    // F10: on a non-empty list, "ListadeMDFe" previewed with the listed manifests and the company
    // (a file in Relatorio/ replaces the layout that travels inside the program); false on an
    // empty list. Tests replace the preview.
    relatorio::Dados dadosRelatorio();
    bool relatorio(QWidget* pai);
    std::function<void(QWidget*, const relatorio::Dados&)> mostrarRelatorio;

private:
    Dialogos& m_dialogos;
    Direitos m_direitos;
};

} // namespace quorel::mdfe
