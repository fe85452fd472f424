#pragma once
// Block P of the EFD-Contribuições file: the contribution on gross revenue, per establishment
// (P100 with its details P110 and lawsuits P199) and for the company per revenue code (P200 with
// its adjustments P210). Indicators are text the caller fills with the layout's codes.
#include "bookkeeping/spedpiscofins_codigos.h"
#include "base/listadona.h"

#include <QDate>
#include <QString>

namespace quorel::spedpiscofins {

// REG is kept for callers that fill it; every line is written under its own code whatever it holds.
struct TRegistroP110 {
    QString REG, NUM_CAMPO, COD_DET;
    Currency DET_VALOR;
    QString INF_COMPL;
};
struct TRegistroP199 {
    QString REG, NUM_PROC, IND_PROC;
};
struct TRegistroP100 {
    QString REG;
    QDate DT_INI, DT_FIM;
    Currency VL_REC_TOT_EST;
    QString COD_ATIV_ECON;
    Currency VL_REC_ATIV_ESTAB, VL_EXC, VL_BC_CONT, ALIQ_CONT, VL_CONT_APU;
    QString COD_CTA, INFO_COMPL;
    TListaDona<TRegistroP110> RegistroP110;
    TListaDona<TRegistroP199> RegistroP199;
};
struct TRegistroP010 {
    QString REG, CNPJ;
    TListaDona<TRegistroP100> RegistroP100;
};
struct TRegistroP210 {
    QString REG, IND_AJ;
    Currency VL_AJ;
    QString COD_AJ, NUM_DOC, DESCR_AJ;
    QDate DT_REF;
};
struct TRegistroP200 {
    QString REG, PER_REF;
    Currency VL_TOT_CONT_APU, VL_TOT_AJ_REDUC, VL_TOT_AJ_ACRES, VL_TOT_CONT_DEV;
    QString COD_REC;
    TListaDona<TRegistroP210> RegistroP210;
};
struct TRegistroP001 : TOpenBlocos {
    TListaDona<TRegistroP010> RegistroP010;
    TListaDona<TRegistroP200> RegistroP200;
};

class TBloco_P : public sped::TVORaSPED {
public:
    TRegistroP001 RegistroP001;

    TRegistroP001& RegistroP001New() { return RegistroP001; }
    TRegistroP010& RegistroP010New() { return RegistroP001.RegistroP010.New(); }
    TRegistroP100& RegistroP100New();
    TRegistroP110& RegistroP110New();
    TRegistroP199& RegistroP199New();
    TRegistroP200& RegistroP200New() { return RegistroP001.RegistroP200.New(); }
    TRegistroP210& RegistroP210New();

    // P001 and, with data, every establishment with its assessments, then every consolidation.
    void WriteRegistroP001();
    void WriteRegistroP990();
    void LimpaRegistros() override;

private:
    TRegistroP100& ultimoP100(const char* filho);
};

} // namespace quorel::spedpiscofins
