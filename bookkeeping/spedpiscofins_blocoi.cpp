// Block I of the EFD-Contribuições file: financial and insurance institutions, written in
// portions. The establishments stay until the block is cleared; the revenue registers and all
// below them are freed as soon as they are written.
#include "bookkeeping/spedpiscofins_linha.h"

namespace quorel::spedpiscofins {

using sped::Linha;

// The tree and the counters have to be cleared together: WriteRegistroI001 uses the I010 count as
// an index into this list, and an old count would point past the end of the new empty one.
void TBloco_I::LimpaRegistros()
{
    TVORaSPED::LimpaRegistros();
    RegistroI001 = TRegistroI001();
}

TRegistroI010& TBloco_I::ultimoI010(const char* filho) { return sped::UltimoPai(RegistroI001.RegistroI010, filho, "I010"); }
TRegistroI100& TBloco_I::ultimoI100(const char* filho) { return sped::UltimoPai(ultimoI010("I100").RegistroI100, filho, "I100"); }
// Each level asks the one above for its last entry, so only the newest branch is reached: after a
// new I100, an I200 of an earlier I100 can no longer receive children.
TRegistroI200& TBloco_I::ultimoI200(const char* filho) { return sped::UltimoPai(ultimoI100("I200").RegistroI200, filho, "I200"); }

TRegistroI100& TBloco_I::RegistroI100New() { return ultimoI010("I100").RegistroI100.New(); }
TRegistroI199& TBloco_I::RegistroI199New() { return ultimoI100("I199").RegistroI199.New(); }
TRegistroI200& TBloco_I::RegistroI200New() { return ultimoI100("I200").RegistroI200.New(); }
TRegistroI299& TBloco_I::RegistroI299New() { return ultimoI200("I299").RegistroI299.New(); }
TRegistroI300& TBloco_I::RegistroI300New() { return ultimoI200("I300").RegistroI300.New(); }
TRegistroI399& TBloco_I::RegistroI399New()
{
    // Goes through the last I200 to its I300 list, then to the last I300 there, which takes the
    // process.
    return sped::UltimoPai(ultimoI200("I300").RegistroI300, "I399", "I300").RegistroI399.New();
}

void TBloco_I::WriteRegistroI001()
{
    TRegistroI001& r = RegistroI001;
    if (QTD_LIN == 0) escrever(Linha(*this, QStringLiteral("I001")).N(static_cast<int>(r.IND_MOV)));
    if (r.IND_MOV != TVORaIndMov::imComDados) return;
    // The count of I010 lines doubles as the index of the first unwritten establishment. With 2
    // written and 5 in the list, the loop takes indexes 2 to 4 and 3 is added to the count at the
    // end.
    const int escritos = Contagem(QStringLiteral("I010"));
    const int total = static_cast<int>(r.RegistroI010.Count());
    // Revenue added under the last establishment written comes first: its lines still follow
    // that establishment's subtree, whether or not new establishments were added since.
    if (escritos > 0) escreverI100(r.RegistroI010[escritos - 1]);
    for (int i = escritos; i < total; ++i) {
        TRegistroI010& e = r.RegistroI010[i];
        Check(funChecaCNPJ(e.CNPJ), QStringLiteral("(I-010) ESTABELECIMENTO: O CNPJ \"%1\" digitado é inválido!").arg(e.CNPJ));
        escrever(Linha(*this, QStringLiteral("I010")).T(e.CNPJ, 14).N(e.IND_ATIV, 2).T(e.INFO_COMPL));
        escreverI100(e);
    }
    if (total > escritos) contar(QStringLiteral("I010"), total - escritos);
}

void TBloco_I::escreverProcessos(const TListaDona<TRegistroProcesso>& lista, const QString& reg)
{
    escreverLista(lista, reg, [&](const TRegistroProcesso& p) {
        escrever(Linha(*this, reg).T(p.NUM_PROC).T(OrigemProcessoToStr(p.IND_PROC), 1));
    });
}

void TBloco_I::escreverI100(TRegistroI010& e)
{
    escreverLista(e.RegistroI100, QStringLiteral("I100"), [&](const TRegistroI100& r) {
        Linha l(*this, QStringLiteral("I100"));
        (l.M(r.VL_REC)
             .T(CstPisCofinsToStr(r.CST_PIS_COFINS))
             .M(r.VL_TOT_DED_GER)
             .M(r.VL_TOT_DED_ESP)
             .M(r.VL_BC_PIS));
        // ValorK takes the line as an argument and hands it back for chaining, which is why l is a
        // named variable here.
        ValorK(l, r.ALIQ_PIS, 2, 8).M(r.VL_PIS).M(r.VL_BC_COFINS);
        ValorK(l, r.ALIQ_COFINS, 2, 8).M(r.VL_COFINS).T(r.INFO_COMPL);
        escrever(l);
        escreverProcessos(r.RegistroI199, QStringLiteral("I199"));
        escreverLista(r.RegistroI200, QStringLiteral("I200"), [&](const TRegistroI200& d) {
            escrever(Linha(*this, QStringLiteral("I200"))
                         .T(d.NUM_CAMPO, 2)
                         .T(d.COD_DET, 5)
                         .M(d.DET_VALOR)
                         .T(d.COD_CTA)
                         .T(d.INFO_COMPL));
            escreverProcessos(d.RegistroI299, QStringLiteral("I299"));
            escreverLista(d.RegistroI300, QStringLiteral("I300"), [&](const TRegistroI300& c) {
                escrever(Linha(*this, QStringLiteral("I300")).T(c.COD_COMP).M(c.DET_VALOR).T(c.COD_CTA).T(c.INFO_COMPL));
                escreverProcessos(c.RegistroI399, QStringLiteral("I399"));
            });
        });
    });
    // The revenue written is freed: memory holds one portion at a time.
    e.RegistroI100.Clear();
}

void TBloco_I::WriteRegistroI990()
{
    // The closing line counts itself: after 10 lines it carries 11. It goes out through linha
    // because it has already been counted here.
    ++QTD_LIN;
    linha(Linha(*this, QStringLiteral("I990")).N(QTD_LIN));
}

} // namespace quorel::spedpiscofins
