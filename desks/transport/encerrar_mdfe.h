#pragma once
// The closing of open manifests (TfrmEncerrar): the authority is asked which manifests of the
// company's CNPJ are still open (111 lists them, 112 is an empty answer), the answer replaces
// only this company's rows of MDFE_ENCERRAR, and only once the authority answered (a failed
// query keeps the list). "F3 | Encerrar" sends the closing event for the row picked, at the end
// of the trip: the manifest's destination city and state when it is one of this program, the
// company's city otherwise; once registered, the row and the manifest of the same key become 'E'.
#include "db/dataset.h"

#include <memory>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::mdfe {

class MotorMDFe;

class EncerrarMDFe {
public:
    EncerrarMDFe(TDados& dados, Dialogos& dialogos);

    // The company's rows still open, by key.
    Dataset& lista() { return *m_lista; }
    void abrir();
    QString fantasia() const;

    // "F2 | Pesquisar": true when the authority answered; its refusal or a failed exchange is
    // raised and the list stays as it was.
    bool pesquisar(MotorMDFe& motor);
    // "F3 | Encerrar" on the current row: "Não existe MDFe para ser ENCERRADA " on an empty list.
    bool encerrar(MotorMDFe& motor);

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    std::unique_ptr<Dataset> m_lista;
};

} // namespace quorel::mdfe
