// Block K: the frame (K001, K010, K990) and the production and stock registers, written from
// their field tables. Each item's rules are checked before its line; a broken rule raises and
// the run stops with the old file untouched (the file is written aside).
#include "bookkeeping/spedfiscal_escrita.h"

namespace quorel::spedfiscal {

namespace escrita {

namespace {
// A default QDate is invalid, so a date field nobody filled in counts as not given.
bool informada(const QDate& d) { return d.isValid(); }
// An empty date counts as the earliest of all.
bool anterior(const QDate& a, const QDate& b) { return b.isValid() && (!a.isValid() || a < b); }
// Both limits count as inside, because anterior is strict: with 1 to 31 January, the 31st passes.
// An empty date fails as soon as ini is valid, since it counts as earlier than it, so this check
// also makes the date mandatory.
bool entre(const QDate& d, const QDate& ini, const QDate& fim) { return !anterior(d, ini) && !anterior(fim, d); }
// The condition is what must hold, not what is wrong. The messages contain accented letters in
// UTF-8, hence the explicit conversion.
void exigir(bool condicao, const char* mensagem)
{
    if (!condicao) throw Erro(QString::fromUtf8(mensagem));
}
// Shared by K220, K250 and K300, whose dates must lie within the K100 period.
const char* const kForaDoK100 = "A data deve estar compreendida no período informado nos campos DT_INI e DT_FIN do Registro K100";
// The pointer is set by the K100 rule, so this may be used just in rules of registers written
// below a K100.
const TRegistroK100& k100(const Ctx& c) { return *c.k100; }

// The registers of the complete layout, left out while the layout version and type say so.
struct RegraLeiauteCompleto : RegraPadrao {
    static bool grava(Ctx& c) { return !c.blocoK->ValidacaoVersaoeLeiaute(); }
};
// A quantity that must be positive.
template <class R>
struct RegraQuantidade : RegraPadrao {
    static void antes(Ctx&, R& r)
    {
        // Written as a negated comparison so that NaN is refused along with zero and negatives: 0
        // raises, 0.001 passes. Reg<R>::cod puts the code of the register being checked into the
        // message.
        if (!(r.QTD > 0))
            throw Erro(QStringLiteral("Não é admitida quantidade negativa, valor deve ser maior que zero, informado em QTD do "
                                      "Registro %1")
                           .arg(QLatin1StringView(Reg<R>::cod)));
    }
};
} // namespace

template <>
struct Regra<TRegistroK100> : RegraPadrao {
    static void antes(Ctx& c, TRegistroK100& r)
    {
        // The K100 period must lie inside the period of the whole file, given by record 0000.
        exigir(entre(r.DT_INI, c.r0.DT_INI, c.r0.DT_FIN), "A data inicial está fora do periodo do EFD!");
        exigir(entre(r.DT_FIN, c.r0.DT_INI, c.r0.DT_FIN), "A data final está fora do periodo do EFD!");
        // Kept for the rules of the children, which compare their dates with this period. It
        // points at the record itself and is replaced by the next K100, so the children must be
        // written before that one is checked.
        c.k100 = &r;
    }
};
template <>
struct Regra<TRegistroK200> : RegraPadrao {
    static void antes(Ctx& c, TRegistroK200& r)
    {
        // Equality, not a range: for a K100 ending on 31 January, a stock date of 30 January
        // raises.
        exigir(r.DT_EST == k100(c).DT_FIN,
               "A data do estoque deve ser igual à data final do período de apuração – campo DT_FIN do Registro K100");
        // Stock owned and held by the informant involves no third party; in the other two cases
        // one must be named. A code made of blanks counts as missing.
        if (r.IND_EST != TVORaIndEstoque::estPropInformantePoder)
            exigir(!r.COD_PART.trimmed().isEmpty(), "O campo COD_PART será obrigatório conforme informação do campo IND_EST");
    }
};
template <>
struct Regra<TRegistroK210> : RegraLeiauteCompleto {
    static void antes(Ctx& c, TRegistroK210& r)
    {
        // The K210 rules raise EVORaSPEDFiscalException by name, while exigir raises Erro.
        auto exigirOS = [](bool condicao, const char* mensagem) {
            if (!condicao) throw EVORaSPEDFiscalException(QString::fromUtf8(mensagem));
        };
        // This test and the next work together: an end date requires a start date, and a start
        // date requires the document. So either the three fields are empty, or at least document
        // and start are given.
        const bool doc = !r.COD_DOC_OS.isEmpty();
        if (doc || informada(r.DT_FIN_OS))
            exigirOS(informada(r.DT_INI_OS), "O campo DT_INI_OS será obrigatório quando informado o campo COD_DOC_OS ou DT_FIN_OS");
        if (informada(r.DT_INI_OS))
            exigirOS(doc, "O campo COD_DOC_OS será obrigatório quando informado o campo DT_INI_OS.");
        if (doc) {
            // The order may start before the period but must end inside it. For January, 10
            // December to 5 January passes, while an end on 3 February raises. An empty end date
            // also fails the range test, so an order with a document must be finished.
            exigirOS(!anterior(k100(c).DT_FIN, r.DT_INI_OS), "O campo DT_INI_OS deve ser menor ou igual a DT_FIN do registro K100.");
            exigirOS(entre(r.DT_FIN_OS, k100(c).DT_INI, k100(c).DT_FIN),
                     "O campo DT_FIN_OS deve estar compreendido no período de apuração do Registro K100");
        }
        // With both dates empty nothing is earlier, so a K210 without a service order passes.
        exigirOS(!anterior(r.DT_FIN_OS, r.DT_INI_OS),
                 "O campo DT_INI_OS não pode ser maior do que o campo DT_FIN_OS");
    }
};
template <>
struct Regra<TRegistroK220> : RegraPadrao {
    static void antes(Ctx& c, TRegistroK220& r) { exigir(entre(r.DT_MOV, k100(c).DT_INI, k100(c).DT_FIN), kForaDoK100); }
};
template <>
struct Regra<TRegistroK230> : RegraPadrao {
    static void antes(Ctx& c, TRegistroK230& r)
    {
        // The same pairing as in K210, but the dates are not compared with the K100 period, and an
        // order without an end date is accepted.
        if (!r.COD_DOC_OP.isEmpty() || informada(r.DT_FIN_OP))
            exigir(informada(r.DT_INI_OP), "O campo DT_INI_OS será obrigatório conforme informação do campo COD_DOC_OP ou DT_FIN_OP");
        if (informada(r.DT_INI_OP) || informada(r.DT_FIN_OP))
            exigir(!r.COD_DOC_OP.isEmpty(), "O campo COD_DOC_OP será obrigatório conforme informação do campo DT_INI_OS ou DT_FIN_OS");
        // The K235 rule reads the start of production from here, so it has to be set before the
        // children are written.
        c.k230 = &r;
    }
};
template <>
struct Regra<TRegistroK235> : RegraLeiauteCompleto {
    static void antes(Ctx& c, TRegistroK235& r)
    {
        // Leaving on the very day production starts is allowed. When K230 has no start date, there
        // is nothing to compare and the check passes.
        exigir(!anterior(r.DT_SAIDA, c.k230->DT_INI_OP),
               "A data de saída deve ser igual ou posterior ao início da produção, informado em DT_INI_OP do Registro K230");
    }
};
template <>
struct Regra<TRegistroK250> : RegraPadrao {
    static void antes(Ctx& c, TRegistroK250& r) { exigir(entre(r.DT_PROD, k100(c).DT_INI, k100(c).DT_FIN), kForaDoK100); }
};
template <>
struct Regra<TRegistroK255> : RegraLeiauteCompleto {
};
template <>
struct Regra<TRegistroK260> : RegraLeiauteCompleto {
    static void antes(Ctx& c, TRegistroK260& r)
    {
        // Just the upper limit is checked: the item may have left before the K100 period began.
        exigir(!anterior(k100(c).DT_FIN, r.DT_SAIDA), "A data de saída deve ser menor ou igual a DT_FIN do Registro K100");
    }
};
template <>
struct Regra<TRegistroK275> : RegraLeiauteCompleto {
};
template <>
struct Regra<TRegistroK280> : RegraPadrao {
    static void antes(Ctx& c, TRegistroK280& r)
    {
        // Strictly before the period: a correction dated on DT_INI itself raises.
        exigir(anterior(r.DT_EST, k100(c).DT_INI),
               "A data do estoque que está sendo corrigido deve ser anterior à data informada no campo DT_INI do Registro K100");
    }
};
template <>
struct Regra<TRegistroK290> : RegraPadrao {
    static void antes(Ctx&, TRegistroK290& r)
    {
        // The pairing of K230 again. No pointer is kept, because the rules of K291 and K292 look
        // at their own quantity alone.
        if (!r.COD_DOC_OP.isEmpty() || informada(r.DT_FIN_OP))
            exigir(informada(r.DT_INI_OP), "O campo DT_INI_OP será obrigatório conforme informação do campo COD_DOC_OP ou DT_FIN_OP");
        if (informada(r.DT_INI_OP) || informada(r.DT_FIN_OP))
            exigir(!r.COD_DOC_OP.isEmpty(), "O campo COD_DOC_OP será obrigatório conforme informação do campo DT_INI_OP ou DT_FIN_OP");
    }
};
template <>
struct Regra<TRegistroK291> : RegraQuantidade<TRegistroK291> {
};
template <>
struct Regra<TRegistroK292> : RegraQuantidade<TRegistroK292> {
    // RegraQuantidade brings the default grava, so the layout condition is forwarded by hand.
    // Deriving from both rule types would leave antes and grava ambiguous. K291 has no such
    // condition and is written in any layout.
    static bool grava(Ctx& c) { return RegraLeiauteCompleto::grava(c); }
};
template <>
struct Regra<TRegistroK300> : RegraPadrao {
    static void antes(Ctx& c, TRegistroK300& r) { exigir(entre(r.DT_PROD, k100(c).DT_INI, k100(c).DT_FIN), kForaDoK100); }
};
template <>
struct Regra<TRegistroK301> : RegraQuantidade<TRegistroK301> {
};
template <>
struct Regra<TRegistroK302> : RegraQuantidade<TRegistroK302> {
    static bool grava(Ctx& c) { return RegraLeiauteCompleto::grava(c); }
};

// Must follow the Regra specialisations: one declared after its first use would come too late for
// the code generated here.
QSPED_REGISTROS_K(QSPED_ESCRITA)

} // namespace escrita

using namespace escrita;

// The record tables below keep the layout they are written in: the formatter would break their
// macro lists at a different place on every pass.
// clang-format off
#define QSPED_NEW_K100(cod)                                                                                              \
    TRegistro##cod& TBloco_K::Registro##cod##New() { return pai(RegistroK001.RegistroK100, #cod, "K100").Registro##cod.New(); }
// For registers two levels below K001: pai finds the K100, then the parent inside it, and the new
// record is added there. The calls therefore follow the tree, K100, then K210, then K215.
#define QSPED_NEW_K2(cod, p)                                                                                             \
    TRegistro##cod& TBloco_K::Registro##cod##New()                                                                       \
    {                                                                                                                    \
        return pai(pai(RegistroK001.RegistroK100, #p, "K100").Registro##p, #cod, #p).Registro##cod.New();               \
    }
TRegistroK100& TBloco_K::RegistroK100New() { return RegistroK001.RegistroK100.New(); }
// Each pair must match the child tables in the header, since the macro uses the parent's list by
// name; a wrong parent does not compile.
QSPED_NEW_K100(K200) QSPED_NEW_K100(K210) QSPED_NEW_K100(K220) QSPED_NEW_K100(K230) QSPED_NEW_K100(K250)
QSPED_NEW_K100(K260) QSPED_NEW_K100(K270) QSPED_NEW_K100(K280) QSPED_NEW_K100(K290) QSPED_NEW_K100(K300)
QSPED_NEW_K2(K215, K210) QSPED_NEW_K2(K235, K230) QSPED_NEW_K2(K255, K250) QSPED_NEW_K2(K265, K260)
QSPED_NEW_K2(K275, K270) QSPED_NEW_K2(K291, K290) QSPED_NEW_K2(K292, K290) QSPED_NEW_K2(K301, K300)
QSPED_NEW_K2(K302, K300)

bool TBloco_K::ValidacaoVersaoeLeiaute() const
{
    // True means that the registers of the complete layout are left out. Version 116 itself still
    // writes them with any layout type; a later version with itlSimplificado leaves them out, and
    // with itlCompleto it does not. The comparison relies on the versions being declared in
    // ascending order.
    return m_bloco0.Registro0000.COD_VER > V::vlVersao116 && TipoLeiaute() != TVORaIndTipoLeiaute::itlCompleto;
}

void TBloco_K::WriteRegistroK001()
{
    TRegistroK001& r = RegistroK001;
    // The opening line is written even when the block has no data; the lines below it depend on
    // IND_MOV.
    GravarLinha(Linha(*this, QStringLiteral("K001")).N(static_cast<int>(r.IND_MOV)));
    if (r.IND_MOV == TVORaIndMov::imComDados) {
        Ctx c{*this, m_bloco0.Registro0000, u'K'};
        c.bloco0 = &m_bloco0;
        c.blocoK = this;
        // K010 starts with version 116 itself, while the omission of registers starts after it.
        // The line does not pass through escreverLista, so it is counted here by hand, both in the
        // block and under its own code.
        if (c.ver() >= V::vlVersao116) {
            GravarLinha(Linha(*this, QStringLiteral("K010")).N(static_cast<int>(r.RegistroK010.IND_TIPO_LEIAUTE)));
            ++QTD_LIN;
            Somar(QStringLiteral("K010"), 1);
        }
        escrita::escreverLista(c, r.RegistroK100);
    }
    // Counts the K001 line, which is present with or without data.
    ++QTD_LIN;
}

void TBloco_K::WriteRegistroK990() { GravarX990(QStringLiteral("K990"), RegistroK990.QTD_LIN_K); }

void TBloco_K::LimpaRegistros()
{
    // Fresh records empty the lists and also reset the flags: IND_MOV returns to "no data" and the
    // layout type to itlSimplificado, so both must be set again before the next file.
    TVORaSPED::LimpaRegistros();
    RegistroK001 = TRegistroK001{};
    RegistroK990 = TRegistroK990{};
}

const QStringList& TBloco_K::Registros()
{
    // Built on the first call and shared afterwards. The opening and closing records K001 and K990
    // are not in the list; a new register has to be added here as well as in QSPED_REGISTROS_K.
    static const QStringList r = {"K010", "K100", "K200", "K210", "K215", "K220", "K230", "K235", "K250", "K255", "K260",
                                  "K265", "K270", "K275", "K280", "K290", "K291", "K292", "K300", "K301", "K302"};
    return r;
}

} // namespace quorel::spedfiscal
// clang-format on
