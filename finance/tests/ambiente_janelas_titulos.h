#pragma once
// The shop of the list windows' tests: the rights of "MnCR" and "MNCP", the screens registered,
// and the same four titles on both sides, the fourth of the other customer or supplier.
#include "finance/telas.h"
#include "finance/tests/ambiente_pagar.h"

#include <QDate>

namespace quorel::teste {

class AmbienteJanelasTitulos : public AmbientePagar {
protected:
    void SetUp() override
    {
        AmbientePagar::SetUp();
        liberarTela(*this, 5, "MnCR", 7);
        liberarTela(*this, 6, "MNCP", 7);
        const QDate hoje = QDate::currentDate();
        const struct {
            int codigo;
            const char* valor;
            int dias;
        } titulos[] = {{1, "100.00", -5}, {2, "250.00", 10}, {3, "80.00", 40}, {4, "10.50", 20}};
        for (const auto& t : titulos) {
            pagar(t.codigo, t.valor, hoje.addDays(t.dias), t.codigo == 4 ? 31 : 30);
            receber(t.codigo, t.valor, hoje.addDays(t.dias), t.codigo == 4 ? 21 : 20);
        }
        financeiro::registrarTelasFinanceiro();
    }
};

} // namespace quorel::teste
