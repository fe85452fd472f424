// Block P of the EFD-Contribuições file: the contribution on gross revenue. All establishments
// with their assessments come before all consolidations, whatever order they were filled in.
#include "bookkeeping/spedpiscofins_linha.h"

namespace quorel::spedpiscofins {

using sped::Linha;

// Replacing the whole tree puts the indicator back to its default and drops every list at once.
// References obtained earlier from the New methods for list entries must not be used after this.
void TBloco_P::LimpaRegistros()
{
    TVORaSPED::LimpaRegistros();
    RegistroP001 = TRegistroP001();
}

// Descends twice through UltimoPai: first over the P010 list, then over the P100 list of the
// establishment found. The inner call names P100 as the child because that is the level missing if
// there is no P010.
TRegistroP100& TBloco_P::ultimoP100(const char* filho)
{
    return sped::UltimoPai(sped::UltimoPai(RegistroP001.RegistroP010, "P100", "P010").RegistroP100, filho, "P100");
}

TRegistroP100& TBloco_P::RegistroP100New() { return sped::UltimoPai(RegistroP001.RegistroP010, "P100", "P010").RegistroP100.New(); }
TRegistroP110& TBloco_P::RegistroP110New() { return ultimoP100("P110").RegistroP110.New(); }
TRegistroP199& TBloco_P::RegistroP199New() { return ultimoP100("P199").RegistroP199.New(); }
TRegistroP210& TBloco_P::RegistroP210New() { return sped::UltimoPai(RegistroP001.RegistroP200, "P210", "P200").RegistroP210.New(); }

void TBloco_P::WriteRegistroP001()
{
    TRegistroP001& r = RegistroP001;
    escrever(Linha(*this, QStringLiteral("P001")).N(static_cast<int>(r.IND_MOV)));
    // Without data P001 stands alone, even if the lists hold entries.
    if (r.IND_MOV != TVORaIndMov::imComDados) return;
    escreverLista(r.RegistroP010, QStringLiteral("P010"), [&](const TRegistroP010& e) {
        // Checked before its P010 line is written, with the CNPJ as typed in the message.
        Check(funChecaCNPJ(e.CNPJ), QStringLiteral("(P-010) ESTABELECIMENTO: O CNPJ \"%1\" digitado é inválido!").arg(e.CNPJ));
        escrever(Linha(*this, QStringLiteral("P010")).T(e.CNPJ, 14));
        escreverLista(e.RegistroP100, QStringLiteral("P100"), [&](const TRegistroP100& a) {
            // The line needs a name here because ValorK is a free function that takes it as an
            // argument, which interrupts the chain of calls; the order of the calls is the order
            // of the fields.
            Linha l(*this, QStringLiteral("P100"));
            l.Dt(a.DT_INI).Dt(a.DT_FIM).M(a.VL_REC_TOT_EST).T(a.COD_ATIV_ECON).M(a.VL_REC_ATIV_ESTAB).M(a.VL_EXC).M(a.VL_BC_CONT);
            ValorK(l, a.ALIQ_CONT, 4);
            escrever(l.M(a.VL_CONT_APU).T(a.COD_CTA).T(a.INFO_COMPL));
            escreverLista(a.RegistroP110, QStringLiteral("P110"), [&](const TRegistroP110& d) {
                escrever(Linha(*this, QStringLiteral("P110")).T(d.NUM_CAMPO).T(d.COD_DET).M(d.DET_VALOR).T(d.INF_COMPL));
            });
            escreverLista(a.RegistroP199, QStringLiteral("P199"), [&](const TRegistroP199& p) {
                escrever(Linha(*this, QStringLiteral("P199")).T(p.NUM_PROC).T(p.IND_PROC));
            });
        });
    });
    // Starts only after the P010 loop has ended, which keeps the consolidations behind all
    // establishments.
    escreverLista(r.RegistroP200, QStringLiteral("P200"), [&](const TRegistroP200& c) {
        escrever(Linha(*this, QStringLiteral("P200"))
                     .T(c.PER_REF)
                     .M(c.VL_TOT_CONT_APU)
                     .M(c.VL_TOT_AJ_REDUC)
                     .M(c.VL_TOT_AJ_ACRES)
                     .M(c.VL_TOT_CONT_DEV)
                     .T(c.COD_REC));
        escreverLista(c.RegistroP210, QStringLiteral("P210"), [&](const TRegistroP210& a) {
            escrever(Linha(*this, QStringLiteral("P210")).T(a.IND_AJ).M(a.VL_AJ).T(a.COD_AJ).T(a.NUM_DOC).T(a.DESCR_AJ).Dt(a.DT_REF));
        });
    });
}

void TBloco_P::WriteRegistroP990()
{
    // Raised before the line is built, so the total includes the P990 line itself.
    ++QTD_LIN;
    linha(Linha(*this, QStringLiteral("P990")).N(QTD_LIN));
}

} // namespace quorel::spedpiscofins
