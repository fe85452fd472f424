#pragma once
// Block I of the EFD-Contribuições file (periods from 2014): the operations of financial and
// insurance institutions per establishment, the revenue by tax situation (I100) with its
// deductions (I200) and their accounts (I300), each with its processes (I199, I299, I399).
#include "bookkeeping/spedpiscofins_codigos.h"
#include "base/listadona.h"

#include <QString>

namespace quorel::spedpiscofins {

using TRegistroI199 = TRegistroProcesso;
using TRegistroI299 = TRegistroProcesso;
using TRegistroI399 = TRegistroProcesso;
struct TRegistroI300 {
    QString COD_COMP;
    double DET_VALOR = 0;
    QString COD_CTA, INFO_COMPL;
    TListaDona<TRegistroI399> RegistroI399;
};
struct TRegistroI200 {
    QString NUM_CAMPO, COD_DET;
    double DET_VALOR = 0;
    QString COD_CTA, INFO_COMPL;
    TListaDona<TRegistroI299> RegistroI299;
    TListaDona<TRegistroI300> RegistroI300;
};
struct TRegistroI100 {
    double VL_REC = 0;
    TVORaCstPisCofins CST_PIS_COFINS = TVORaCstPisCofins::stpiscofinsOperTribuComAliqBasica;
    double VL_TOT_DED_GER = 0, VL_TOT_DED_ESP = 0, VL_BC_PIS = 0, ALIQ_PIS = 0, VL_PIS = 0, VL_BC_COFINS = 0,
           ALIQ_COFINS = 0, VL_COFINS = 0;
    QString INFO_COMPL;
    TListaDona<TRegistroI199> RegistroI199;
    TListaDona<TRegistroI200> RegistroI200;
};
struct TRegistroI010 {
    QString CNPJ;
    int IND_ATIV = 0;
    QString INFO_COMPL;
    TListaDona<TRegistroI100> RegistroI100;
};
struct TRegistroI001 : TOpenBlocos {
    TListaDona<TRegistroI010> RegistroI010;
};

// Block I is written in portions: each write sends out what was filled since the previous one
// and frees the revenue registers written, so a caller holds only a portion at a time.
class TBloco_I : public sped::TVORaSPED {
public:
    TRegistroI001 RegistroI001;

    TRegistroI001& RegistroI001New() { return RegistroI001; }
    TRegistroI010& RegistroI010New() { return RegistroI001.RegistroI010.New(); }
    TRegistroI100& RegistroI100New();
    TRegistroI199& RegistroI199New();
    TRegistroI200& RegistroI200New();
    TRegistroI299& RegistroI299New();
    TRegistroI300& RegistroI300New();
    TRegistroI399& RegistroI399New();

    // I001 on the first call; then the revenue added under the establishments already written
    // and the establishments added since, each with its revenue.
    void WriteRegistroI001();
    void WriteRegistroI990();
    void LimpaRegistros() override;

private:
    TRegistroI010& ultimoI010(const char* filho);
    TRegistroI100& ultimoI100(const char* filho);
    TRegistroI200& ultimoI200(const char* filho);
    void escreverI100(TRegistroI010& e);
    void escreverProcessos(const TListaDona<TRegistroProcesso>& lista, const QString& reg);
};

} // namespace quorel::spedpiscofins
