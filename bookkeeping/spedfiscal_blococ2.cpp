// Block C beyond the invoice lines: the complements of C100, C170 and C190 and the lists of
// C001 after the invoices (C300 to C860), written from their field tables.
#include "bookkeeping/spedfiscal_escrita.h"

namespace quorel::spedfiscal {

namespace escrita {

namespace {
// False both for an incoming invoice and when the context carries no invoice: escreverListasC001
// passes a null c100, and the test on the pointer must come first so that it is not dereferenced
// there.
bool saida(const Ctx& c) { return c.c100 && c.c100->IND_OPER == TVORaIndOper::tpSaidaPrestacao; }
// Not the negation of saida: without an invoice both answer false, so a rule written as !saida(c)
// would also fire for the lists of C001.
bool entrada(const Ctx& c) { return c.c100 && c.c100->IND_OPER == TVORaIndOper::tpEntradaAquisicao; }
// The profile comes from register 0000, which contexto places in the context, so it is one value
// for the whole file and does not vary by invoice.
bool perfil(const Ctx& c, TVORaIndPerfil p) { return c.r0.IND_PERFIL == p; }
// Both texts go in through one arg() call, so a percent sign inside a value cannot be taken for a
// marker. The movement is decoded from UTF-8 because it holds accented words such as "saída"; the
// register and the profiles are read as Latin-1 and must stay plain ASCII. With "C460", "saída"
// and "PerfilB" the text starts "O RegistroC460, não deve ser gerado em movimentações de saída, no
// PerfilB".
QString naoNaMovimentacao(const char* reg, const char* movimento, const char* perfis)
{
    return QStringLiteral("O Registro%1, não deve ser gerado em movimentações de %2, no %3, conforme ATO COTEPE 09/08")
        .arg(QLatin1StringView(reg), QString::fromUtf8(movimento), QLatin1StringView(perfis));
}
// Has no movement or profile argument because its callers, C180 and C181, test the same pair of
// conditions and need the same words.
QString saidaOuPerfilC(const char* reg)
{
    return QStringLiteral("O Registro%1, não deve ser gerado em movimentações de saída ou PerfilC, conforme ATO COTEPE 09/08")
        .arg(QLatin1StringView(reg));
}
// Takes a single profile and names both movements, for registers whose rule depends on the profile
// alone: C510 and the C600 family.
QString entradaNemSaida(const char* reg, const char* perfil)
{
    return QStringLiteral("O Registro%1, não deve ser gerado em movimentações de entrada nem saída, no %2 , conforme ATO COTEPE 09/08")
        .arg(QLatin1StringView(reg), QLatin1StringView(perfil));
}
} // namespace

// ---- Rules ------------------------------------------------------------------------------------

template <>
struct Regra<TRegistroC105> : RegraPadrao {
    // A false condition makes checar report the text. The text is built before the call, also for
    // a valid UF, so it must not depend on the check having failed.
    static void antes(Ctx& c, TRegistroC105& r)
    {
        c.checar(funChecaUF(r.UF), QStringLiteral("(C-C105) UF DESTINO: A UF \"%1\" informada é inválida!").arg(r.UF));
    }
};
template <>
struct Regra<TRegistroC111> : RegraPadrao {
    // Hands over the addresses of the handlers that live in the block, in the fixed order before,
    // write, after. This relies on contexto having set blocoC, and the pointers are good for as
    // long as the block exists.
    static Eventos eventos(Ctx& c)
    {
        return {&c.blocoC->OnBeforeWriteRegistroC111, &c.blocoC->OnWriteRegistroC111, &c.blocoC->OnAfterWriteRegistroC111};
    }
};
template <>
struct Regra<TRegistroC120> : RegraPadrao {
    // The rule looks at the list as a whole and not at its records, so the message does not depend
    // on what a C120 holds.
    static void antesDaLista(Ctx& c, const TRegistroC120List&)
    {
        if (saida(c)) c.checar(false, naoNaMovimentacao("C120", "saída", "PerfilA e no PerfilB"));
    }
    static Eventos eventos(Ctx& c)
    {
        return {&c.blocoC->OnBeforeWriteRegistroC120, &c.blocoC->OnWriteRegistroC120, &c.blocoC->OnAfterWriteRegistroC120};
    }
};
// The condition is an expression over c, the context that the generated rule receives. C130, C160
// and C165 react to an incoming invoice, the reverse of C120. For C180 and C181 one of the two
// conditions is enough: an incoming invoice in profile C is reported although saida is false.
QSPED_AVISO_LISTA(C130, entrada(c), naoNaMovimentacao("C130", "entrada", "PerfilA e no PerfilB"))
QSPED_AVISO_LISTA(C160, entrada(c), naoNaMovimentacao("C160", "entrada", "PerfilA e no PerfilB"))
QSPED_AVISO_LISTA(C165, entrada(c), naoNaMovimentacao("C165", "entrada", "PerfilA e no PerfilB"))
QSPED_AVISO_LISTA(C180, saida(c) || perfil(c, TVORaIndPerfil::pfPerfilC), saidaOuPerfilC("C180"))
QSPED_AVISO_LISTA(C181, saida(c) || perfil(c, TVORaIndPerfil::pfPerfilC), saidaOuPerfilC("C181"))
// The IPI seal register is a Pernambuco one.
template <>
struct Regra<TRegistroC177> : RegraPadrao {
    // Looks at the UF of register 0000, that of the whole file, and not at a UF of the invoice or
    // its participants. The comparison is exact, so "pe" does not match.
    static bool grava(Ctx& c) { return c.r0.UF == u"PE"; }
};
template <>
struct Regra<TRegistroC191> : RegraPadrao {
    // Strictly later than vlVersao111, so that version itself is left out; C855 and C895 use >=
    // and include their own threshold.
    static bool grava(Ctx& c) { return c.ver() > V::vlVersao111; }
};

// The lists of C001 are emptied once written.
struct RegraC001 : RegraPadrao {
    // The nine lists named in QSPED_FILHOS_C001 take their rules from this struct. After
    // escreverListasC001 a second pass has no records to write, and a New method for a child needs
    // a new parent record first. Registers deeper down go away with the parent that owns them and
    // do not need the flag.
    static constexpr bool esvazia = true;
};
// The record tables below keep the layout they are written in: the formatter would break their
// macro lists at a different place on every pass.
// clang-format off
#define QSPED_PERFIL_C001(cod, p, mov)                                                                                   \
    template <>                                                                                                          \
    struct Regra<TRegistro##cod> : RegraC001 {                                                                           \
        static void antesDaLista(Ctx& c, const TRegistro##cod##List&)                                                    \
        {                                                                                                                \
            if (perfil(c, TVORaIndPerfil::pf##p)) c.checar(false, mov);                                                  \
        }                                                                                                                \
    };
// The same profile warning for registers below the lists of C001, which must not derive from
// RegraC001. QSPED_PERFIL(C310, PerfilA, m) becomes QSPED_AVISO_LISTA(C310, perfil(c,
// TVORaIndPerfil::pfPerfilA), m): the pasted pf completes the enumerator's name.
#define QSPED_PERFIL(cod, p, mov) QSPED_AVISO_LISTA(cod, perfil(c, TVORaIndPerfil::pf##p), mov)
// C300 and its children react to profile A, C350 and its children to profile B. As the file has
// one profile, at most one of the two families is reported, and in profile C neither is.
QSPED_PERFIL_C001(C300, PerfilA, naoNaMovimentacao("C300", "saída", "PerfilA"))
QSPED_PERFIL(C310, PerfilA, naoNaMovimentacao("C310", "saída", "PerfilA"))
QSPED_PERFIL(C320, PerfilA, naoNaMovimentacao("C320", "saída", "PerfilA"))
QSPED_PERFIL(C321, PerfilA, naoNaMovimentacao("C321", "saída", "PerfilA"))
QSPED_PERFIL_C001(C350, PerfilB, naoNaMovimentacao("C350", "saída", "PerfilB"))
QSPED_PERFIL(C370, PerfilB, naoNaMovimentacao("C370", "saída", "PerfilB"))
QSPED_PERFIL(C390, PerfilB, naoNaMovimentacao("C390", "saída", "PerfilB"))
template <>
struct Regra<TRegistroC400> : RegraC001 {};
template <>
struct Regra<TRegistroC425> : RegraPadrao {
    // Worded as "not mandatory" where the neighbouring registers say "must not be generated", yet
    // it goes through checar in the same way.
    static void antesDaLista(Ctx& c, const TRegistroC425List&)
    {
        if (perfil(c, TVORaIndPerfil::pfPerfilA)) c.checar(false, QStringLiteral("O RegistroC425, não é obrigatório no PerfilA."));
    }
    static void antes(Ctx& c, TRegistroC425& r)
    {
        // The item code has to be in the 0200 list of block 0 at the moment the C425 is written,
        // so the products must be registered before block C is written.
        c.checar(LocalizaRegistro(c.blocoC->Bloco0().Registro0001.Registro0200, r.COD_ITEM),
                 QStringLiteral("(C-C425) ITENS: O código do item \"%1\" não existe no registro 0200!").arg(r.COD_ITEM));
    }
};
template <>
struct Regra<TRegistroC460> : RegraPadrao {
    static void antesDaLista(Ctx& c, const TRegistroC460List&)
    {
        if (perfil(c, TVORaIndPerfil::pfPerfilB)) c.checar(false, naoNaMovimentacao("C460", "saída", "PerfilB"));
    }
    // The three places are positional: the null pointers keep the write handler in the middle, and
    // dropping one would turn it into the before handler.
    static Eventos eventos(Ctx& c) { return {nullptr, &c.blocoC->OnWriteRegistroC460, nullptr}; }
};
template <>
struct Regra<TRegistroC465> : RegraPadrao {
    // C465 and C470 repeat the profile B test of their parent C460, so a coupon with both children
    // can be reported at three levels in the same file.
    static void antesDaLista(Ctx& c, const TRegistroC465List&)
    {
        if (perfil(c, TVORaIndPerfil::pfPerfilB)) c.checar(false, naoNaMovimentacao("C465", "saída", "PerfilB"));
    }
    static Eventos eventos(Ctx& c)
    {
        return {&c.blocoC->OnBeforeWriteRegistroC465, &c.blocoC->OnWriteRegistroC465, &c.blocoC->OnAfterWriteRegistroC465};
    }
};
template <>
struct Regra<TRegistroC470> : RegraPadrao {
    // Tests profile B, whereas C425, the item line on the other branch of C405, tests profile A.
    static void antesDaLista(Ctx& c, const TRegistroC470List&)
    {
        if (perfil(c, TVORaIndPerfil::pfPerfilB)) c.checar(false, naoNaMovimentacao("C470", "saída", "PerfilB"));
    }
    static Eventos eventos(Ctx& c)
    {
        return {&c.blocoC->OnBeforeWriteRegistroC470, &c.blocoC->OnWriteRegistroC470, &c.blocoC->OnAfterWriteRegistroC470};
    }
};
template <>
struct Regra<TRegistroC495> : RegraC001 {};

// A utility bill: the model and consumption-class checks, and the codes converted whatever the
// layout writes (a value outside its type stops the file).
template <>
struct Regra<TRegistroC500> : RegraC001 {
    // Runs on the record before its line and has two jobs: to report inconsistent codes, and to
    // set the marks that the field table of C500 reads.
    static void antes(Ctx& c, TRegistroC500& r)
    {
        // Blanks are trimmed for this comparison alone: " 06" passes here, while funChecaCOD_CONS
        // and the test for model 66 below receive COD_MOD as it was typed.
        const QString mod = r.COD_MOD.trimmed();
        const bool modeloValido = mod.compare(u"06", Qt::CaseInsensitive) == 0 || mod.compare(u"28", Qt::CaseInsensitive) == 0 ||
                                  mod.compare(u"29", Qt::CaseInsensitive) == 0;
        c.checar(modeloValido, QStringLiteral("Registro C500 : O código do modelo \"%1\" não está na lista de valores válidos \"%2\" !")
                                   .arg(r.COD_MOD, QStringLiteral("[06, 28, 29]")));
        // Model and class are checked as a pair because the valid classes depend on the model: 06
        // and 28 share the short list in the message, while 29 has a table of its own.
        c.checar(funChecaCOD_CONS(r.COD_MOD, r.COD_CONS),
                 QStringLiteral("Registro C500 : Se o modelo for 06 (energia elétrica) ou 28 (gás canalizado), os valores "
                                "válidos são \"%1\". Se o modelo for 29 (água canalizada), o valor deve constar da Tabela 4.4.2 "
                                "do Ato COTEPE/ICMS nº 09, de 18 de abril de 2008. !")
                     .arg(QStringLiteral("[01, 02, 03, 04, 05, 06, 07, 08]")));
        // The marks match vazioSe(1) and vazioSe(2) in QSPED_CAMPOS_C500, so the numbers must
        // change together. One context serves the whole list, so both are assigned for each bill;
        // if they were only ever raised, a model 66 bill would leave FIN_DOCe empty on the bills
        // after it.
        c.marcas[1] = r.COD_MOD == u"66";
        // Anything but an outgoing bill is marked, so IND_DEST is left for tpSaidaPrestacao alone.
        c.marcas[2] = r.IND_OPER != TVORaIndOper::tpSaidaPrestacao;
        // The result is dropped; the call is made for its conversion check. It is skipped for a
        // marked field, whose value does not reach the line and so must not be able to stop the
        // file.
        if (!c.marcas[1]) codigoDoCampo(c, "C500", "FIN_DOCe", r.FIN_DOCe);
        if (!c.marcas[2]) codigoDoCampo(c, "C500", "IND_DEST", r.IND_DEST);
        // These two have no mark, so a gas or water bill needs convertible values in them as well.
        codigoDoCampo(c, "C500", "TP_LIGACAO", r.TP_LIGACAO);
        codigoDoCampo(c, "C500", "COD_GRUPO_TENSAO", r.COD_GRUPO_TENSAO);
    }
};
template <>
struct Regra<TRegistroC510> : RegraPadrao {
    // The reverse of the C600 family, which reacts to profile A: itemised bills are reported in
    // profile B and consolidated ones in profile A.
    static void antesDaLista(Ctx& c, const TRegistroC510List&)
    {
        if (perfil(c, TVORaIndPerfil::pfPerfilB)) c.checar(false, entradaNemSaida("C510", "PerfilB"));
    }
    static Eventos eventos(Ctx& c)
    {
        return {&c.blocoC->OnBeforeWriteRegistroC510, &c.blocoC->OnWriteRegistroC510, &c.blocoC->OnAfterWriteRegistroC510};
    }
};
// The parent C600 needs the RegraC001 form to be emptied after writing; C601, C610 and C690 are
// owned by it and take the plain form.
QSPED_PERFIL_C001(C600, PerfilA, entradaNemSaida("C600", "PerfilA"))
QSPED_PERFIL(C601, PerfilA, entradaNemSaida("C601", "PerfilA"))
QSPED_PERFIL(C610, PerfilA, entradaNemSaida("C610", "PerfilA"))
QSPED_PERFIL(C690, PerfilA, entradaNemSaida("C690", "PerfilA"))
template <>
struct Regra<TRegistroC700> : RegraC001 {};
// A cancelled coupon keeps its date but writes its zero amounts and its contributions empty.
template <>
struct Regra<TRegistroC800> : RegraC001 {
    // The flag is set from the converted situation code before the early return, so a valid coupon
    // that follows a cancelled one clears it again.
    static void antes(Ctx& c, TRegistroC800& r)
    {
        c.cancelado = situacaoCancelada(codigoDoCampo(c, "C800", "COD_SIT", r.COD_SIT));
        if (!c.cancelado) return;
        // A null variant of type double can be told apart from a real 0, which a Currency cannot.
        // This overwrites the caller's record, so the four contributions of a cancelled coupon are
        // lost even if they were filled in.
        r.VL_PIS = r.VL_COFINS = r.VL_PIS_ST = r.VL_COFINS_ST = QVariant(QMetaType::fromType<double>());
    }
};
template <>
struct Regra<TRegistroC855> : RegraPadrao {
    // Version 116 itself is included, unlike the strict comparison used for C191.
    static bool grava(Ctx& c) { return c.ver() >= V::vlVersao116; }
};
template <>
struct Regra<TRegistroC895> : RegraPadrao {
    // C895 is to C860 what C855 is to C800, so the two thresholds should move together.
    static bool grava(Ctx& c) { return c.ver() >= V::vlVersao116; }
};
template <>
struct Regra<TRegistroC860> : RegraC001 {};

// ---- Lines ------------------------------------------------------------------------------------

QSPED_ESCRITA(C101) QSPED_ESCRITA(C105) QSPED_ESCRITA(C111) QSPED_ESCRITA(C112) QSPED_ESCRITA(C113)
QSPED_ESCRITA(C114) QSPED_ESCRITA(C115) QSPED_ESCRITA(C116) QSPED_ESCRITA(C110) QSPED_ESCRITA(C120)
QSPED_ESCRITA(C130) QSPED_ESCRITA(C141) QSPED_ESCRITA(C140) QSPED_ESCRITA(C160) QSPED_ESCRITA(C165)
QSPED_ESCRITA(C171) QSPED_ESCRITA(C172) QSPED_ESCRITA(C173) QSPED_ESCRITA(C174) QSPED_ESCRITA(C175)
QSPED_ESCRITA(C176) QSPED_ESCRITA(C177) QSPED_ESCRITA(C178) QSPED_ESCRITA(C179) QSPED_ESCRITA(C180)
QSPED_ESCRITA(C181) QSPED_ESCRITA(C185) QSPED_ESCRITA(C186) QSPED_ESCRITA(C191) QSPED_ESCRITA(C197)
QSPED_ESCRITA(C195) QSPED_ESCRITA(C310) QSPED_ESCRITA(C330) QSPED_ESCRITA(C321) QSPED_ESCRITA(C320)
QSPED_ESCRITA(C300) QSPED_ESCRITA(C380) QSPED_ESCRITA(C370) QSPED_ESCRITA(C390) QSPED_ESCRITA(C350)
QSPED_ESCRITA(C410) QSPED_ESCRITA(C430) QSPED_ESCRITA(C425) QSPED_ESCRITA(C420) QSPED_ESCRITA(C465)
QSPED_ESCRITA(C480) QSPED_ESCRITA(C470) QSPED_ESCRITA(C460) QSPED_ESCRITA(C490) QSPED_ESCRITA(C405)
QSPED_ESCRITA(C400) QSPED_ESCRITA(C495) QSPED_ESCRITA(C510) QSPED_ESCRITA(C591) QSPED_ESCRITA(C590)
QSPED_ESCRITA(C597) QSPED_ESCRITA(C595) QSPED_ESCRITA(C500) QSPED_ESCRITA(C601) QSPED_ESCRITA(C610)
QSPED_ESCRITA(C690) QSPED_ESCRITA(C600) QSPED_ESCRITA(C791) QSPED_ESCRITA(C790) QSPED_ESCRITA(C700)
QSPED_ESCRITA(C815) QSPED_ESCRITA(C880) QSPED_ESCRITA(C850) QSPED_ESCRITA(C857) QSPED_ESCRITA(C855)
QSPED_ESCRITA(C890) QSPED_ESCRITA(C897) QSPED_ESCRITA(C895)

#undef QSPED_FILHOS_C810
#define QSPED_FILHOS_C810(F)
template <>
struct Reg<TRegistroC810> {
    // Spelled out because the child C815 is a single record and not a list, which the child table,
    // made of F entries, does not cover.
    static constexpr const char* cod = "C810";
    // The fields are expanded in table order, so moving an entry of QSPED_CAMPOS_C810 moves its
    // column in the line.
    static void campos(Ctx& c, Linha& l, const TRegistroC810& r) { QSPED_CAMPOS_C810(QSPED_CAMPO_ESC) }
    // escreverUnico is the counterpart of escreverLista for a TRegistroUnico; an item whose C815
    // was not created gets no C815 line.
    static void filhos(Ctx& c, TRegistroC810& r) { escreverUnico(c, r.RegistroC815); }
};
// Must stay below the Reg of C810: a specialization has to be declared before the first use that
// would instantiate the template, and C800 writes C810 as its child.
QSPED_ESCRITA(C800)
template <>
struct Reg<TRegistroC870> {
    // Same arrangement as C810, with C880 as the single detail.
    static constexpr const char* cod = "C870";
    static void campos(Ctx& c, Linha& l, const TRegistroC870& r) { QSPED_CAMPOS_C870(QSPED_CAMPO_ESC) }
    static void filhos(Ctx& c, TRegistroC870& r) { escreverUnico(c, r.RegistroC880); }
};
// Comes after the Reg of C870 for the reason given at C800.
QSPED_ESCRITA(C860)

} // namespace escrita

using namespace escrita;

// ---- Creation ---------------------------------------------------------------------------------

namespace {
// Being noreturn, it lets the New methods test for an empty list and then index its last element
// without an else branch.
[[noreturn]] void semPai(const QString& mensagem) { throw EVORaSPEDFiscalException(mensagem); }
} // namespace

// For registers directly under an invoice. With C101 it defines RegistroC101New, which finds the
// parent through pai(RegistroC001.RegistroC100, "C101", "C100") and adds to that invoice's own
// C101 list. The two codes are there to name the missing link.
#define QSPED_NEW_C100(cod)                                                                                              \
    TRegistro##cod& TBloco_C::Registro##cod##New() { return pai(RegistroC001.RegistroC100, #cod, "C100").Registro##cod.New(); }
// No parent lookup is needed: RegistroC001 is a member of the block itself, so there is no empty
// parent list to guard against.
#define QSPED_NEW_C001(cod)                                                                                              \
    TRegistro##cod& TBloco_C::Registro##cod##New() { return RegistroC001.Registro##cod.New(); }
// The methods come from the same child tables that fix the writing order, so a code added to one
// of them in the header gets its New method here and needs its declaration in TBloco_C.
QSPED_FILHOS_C100(QSPED_NEW_C100)
QSPED_FILHOS_C001(QSPED_NEW_C001)

// Children of a child of C100, and children of the lists of C001.
#define QSPED_NEW_C100_2(cod, p)                                                                                         \
    TRegistro##cod& TBloco_C::Registro##cod##New()                                                                       \
    {                                                                                                                    \
        return pai(pai(RegistroC001.RegistroC100, #p, "C100").Registro##p, #cod, #p).Registro##cod.New();                \
    }
#define QSPED_NEW_1(cod, p)                                                                                              \
    TRegistro##cod& TBloco_C::Registro##cod##New() { return pai(RegistroC001.Registro##p, #cod, #p).Registro##cod.New(); }
QSPED_NEW_C100_2(C111, C110)
QSPED_NEW_C100_2(C112, C110)
QSPED_NEW_C100_2(C113, C110)
QSPED_NEW_C100_2(C114, C110)
QSPED_NEW_C100_2(C115, C110)
QSPED_NEW_C100_2(C116, C110)
QSPED_NEW_C100_2(C141, C140)
QSPED_NEW_C100_2(C171, C170)
QSPED_NEW_C100_2(C172, C170)
QSPED_NEW_C100_2(C173, C170)
QSPED_NEW_C100_2(C174, C170)
QSPED_NEW_C100_2(C175, C170)
QSPED_NEW_C100_2(C176, C170)
QSPED_NEW_C100_2(C177, C170)
QSPED_NEW_C100_2(C178, C170)
QSPED_NEW_C100_2(C179, C170)
QSPED_NEW_C100_2(C180, C170)
QSPED_NEW_C100_2(C181, C170)
QSPED_NEW_C100_2(C191, C190)
QSPED_NEW_C100_2(C197, C195)
QSPED_NEW_1(C370, C350)
QSPED_NEW_1(C390, C350)
QSPED_NEW_1(C405, C400)
QSPED_NEW_1(C510, C500)
QSPED_NEW_1(C590, C500)
QSPED_NEW_1(C595, C500)
QSPED_NEW_1(C601, C600)
QSPED_NEW_1(C610, C600)
QSPED_NEW_1(C690, C600)
QSPED_NEW_1(C790, C700)
QSPED_NEW_1(C810, C800)
QSPED_NEW_1(C850, C800)
QSPED_NEW_1(C855, C800)
QSPED_NEW_1(C870, C860)
QSPED_NEW_1(C890, C860)
QSPED_NEW_1(C895, C860)

TRegistroC310& TBloco_C::RegistroC310New() { return pai(RegistroC001.RegistroC300, "C310", "C300").RegistroC310.New(); }
// C310 and C320 are siblings under C300, so creating one does not require the other.
TRegistroC320& TBloco_C::RegistroC320New() { return pai(RegistroC001.RegistroC300, "C320", "C300").RegistroC320.New(); }
// The first step is done by hand, not with pai, because its message names the whole chain C321,
// C320, C300. The last C300 is used: with three of them, index 2 is searched, and a C320 under an
// earlier one is not considered.
TRegistroC321& TBloco_C::RegistroC321New()
{
    auto& l300 = RegistroC001.RegistroC300;
    if (l300.isEmpty())
        semPai(QStringLiteral("O registro C321 deve ser filho de um registro C320 filho de um registro C300, e não existe nenhum C300 pai!"));
    return pai(l300.Items(l300.Count() - 1).RegistroC320, "C321", "C320").RegistroC321.New();
}
// Walks three levels down the last records. The two upper checks have their own messages, and each
// must come before its Items(Count() - 1), which would otherwise ask for index -1.
TRegistroC330& TBloco_C::RegistroC330New()
{
    auto& l300 = RegistroC001.RegistroC300;
    if (l300.isEmpty())
        semPai(QStringLiteral("O registro C330 deve ser filho de um registro C321 filho de um registro C320 filho de um "
                              "registro C300, e não existe nenhum C300 pai!"));
    auto& l320 = l300.Items(l300.Count() - 1).RegistroC320;
    if (l320.isEmpty())
        semPai(QStringLiteral("O registro C330 deve ser filho do registro C321 filho de um registro C320, e não existe nenhum C320 pai!"));
    return pai(l320.Items(l320.Count() - 1).RegistroC321, "C330", "C321").RegistroC330.New();
}
// The codes given to pai name the link being checked, not the record asked for: without a C350 the
// message is about C370 lacking its C350, and only then is C380 checked against C370.
TRegistroC380& TBloco_C::RegistroC380New()
{
    auto& c350 = pai(RegistroC001.RegistroC350, "C370", "C350");
    return pai(c350.RegistroC370, "C380", "C370").RegistroC380.New();
}
// C410, C420, C460 and C490 hang from the same C405, so the order in which they are created does
// not matter as long as the C400 and its C405 exist.
TRegistroC410& TBloco_C::RegistroC410New() { return pai(pai(RegistroC001.RegistroC400, "C405", "C400").RegistroC405, "C410", "C405").RegistroC410.New(); }
TRegistroC420& TBloco_C::RegistroC420New() { return pai(pai(RegistroC001.RegistroC400, "C405", "C400").RegistroC405, "C420", "C405").RegistroC420.New(); }
TRegistroC460& TBloco_C::RegistroC460New() { return pai(pai(RegistroC001.RegistroC400, "C405", "C400").RegistroC405, "C460", "C405").RegistroC460.New(); }
TRegistroC490& TBloco_C::RegistroC490New() { return pai(pai(RegistroC001.RegistroC400, "C405", "C400").RegistroC405, "C490", "C405").RegistroC490.New(); }
// Needs C400, C405 and C420 in place; a new C420 therefore has to be created before the items that
// belong to it.
TRegistroC425& TBloco_C::RegistroC425New()
{
    auto& c405 = pai(pai(RegistroC001.RegistroC400, "C405", "C400").RegistroC405, "C420", "C405");
    return pai(c405.RegistroC420, "C425", "C420").RegistroC425.New();
}
// The deepest chain under C420: after a further C425 is added, a new C430 goes to that one and no
// longer to the item before it.
TRegistroC430& TBloco_C::RegistroC430New()
{
    auto& c405 = pai(pai(RegistroC001.RegistroC400, "C405", "C400").RegistroC405, "C420", "C405");
    return pai(pai(c405.RegistroC420, "C425", "C420").RegistroC425, "C430", "C425").RegistroC430.New();
}
// C465 and C470 are siblings under C460 and do not require one another.
TRegistroC465& TBloco_C::RegistroC465New()
{
    auto& c405 = pai(pai(RegistroC001.RegistroC400, "C405", "C400").RegistroC405, "C460", "C405");
    return pai(c405.RegistroC460, "C465", "C460").RegistroC465.New();
}
TRegistroC470& TBloco_C::RegistroC470New()
{
    auto& c405 = pai(pai(RegistroC001.RegistroC400, "C405", "C400").RegistroC405, "C460", "C405");
    return pai(c405.RegistroC460, "C470", "C460").RegistroC470.New();
}
// Descends through the C470 of the coupon, so the item must be created before its C480.
TRegistroC480& TBloco_C::RegistroC480New()
{
    auto& c405 = pai(pai(RegistroC001.RegistroC400, "C405", "C400").RegistroC405, "C460", "C405");
    return pai(pai(c405.RegistroC460, "C470", "C460").RegistroC470, "C480", "C470").RegistroC480.New();
}
// From here on each method checks two links, naming first the middle record against the list of
// C001 and then the new record against the middle one.
TRegistroC591& TBloco_C::RegistroC591New() { return pai(pai(RegistroC001.RegistroC500, "C590", "C500").RegistroC590, "C591", "C590").RegistroC591.New(); }
TRegistroC597& TBloco_C::RegistroC597New() { return pai(pai(RegistroC001.RegistroC500, "C595", "C500").RegistroC595, "C597", "C595").RegistroC597.New(); }
TRegistroC791& TBloco_C::RegistroC791New() { return pai(pai(RegistroC001.RegistroC700, "C790", "C700").RegistroC790, "C791", "C790").RegistroC791.New(); }
// New belongs here to the single TRegistroUnico of the C810, not to a list. C880 under C870 works
// in the same way.
TRegistroC815& TBloco_C::RegistroC815New() { return pai(pai(RegistroC001.RegistroC800, "C810", "C800").RegistroC810, "C815", "C810").RegistroC815.New(); }
TRegistroC857& TBloco_C::RegistroC857New() { return pai(pai(RegistroC001.RegistroC800, "C855", "C800").RegistroC855, "C857", "C855").RegistroC857.New(); }
TRegistroC880& TBloco_C::RegistroC880New() { return pai(pai(RegistroC001.RegistroC860, "C870", "C860").RegistroC870, "C880", "C870").RegistroC880.New(); }
TRegistroC897& TBloco_C::RegistroC897New() { return pai(pai(RegistroC001.RegistroC860, "C895", "C860").RegistroC895, "C897", "C895").RegistroC897.New(); }

// A linear, case-sensitive search that stops at the first match; an empty list gives false. It
// tells whether the printer is there but not where.
bool LocalizaRegistro(const TRegistroC400List& lista, const QString& ECF_FAB)
{
    for (qsizetype i = 0; i < lista.Count(); ++i)
        if (lista.Items(i).ECF_FAB == ECF_FAB) return true;
    return false;
}

// ---- Writing ----------------------------------------------------------------------------------

namespace {
// Common start of the writers below. blocoC is kept beside the general block reference because the
// rules need the concrete type for its handlers and for Bloco0(). A null d is allowed and means
// that no invoice is being written.
Ctx contexto(TBloco_C& b, const TBloco_0& b0, const TRegistroC100* d)
{
    Ctx c{b, b0.Registro0000, u'C'};
    c.blocoC = &b;
    c.c100 = d;
    return c;
}
} // namespace

// Split into stages because the items and the analytic lines of the invoice are written between
// them. Any number other than 1 or 2 runs the last stage, so a new stage needs a branch of its
// own.
void TBloco_C::escreverComplementosC100(TRegistroC100& d, int etapa)
{
    Ctx c = contexto(*this, m_bloco0, &d);
    // The expanded child tables refer to the record as r, hence the alias;
    // escreverComplementosC170 gets the same name from its parameter.
    TRegistroC100& r = d;
    if (etapa == 1) {
        QSPED_FILHOS_C100_1(QSPED_FILHO_ESC)
    } else if (etapa == 2) {
        QSPED_FILHOS_C100_2(QSPED_FILHO_ESC)
    } else {
        QSPED_FILHOS_C100_3(QSPED_FILHO_ESC)
    }
}

// The invoice is passed along for the rules that ask its direction, such as those of C180 and
// C181; what gets written are the children of the item r.
void TBloco_C::escreverComplementosC170(const TRegistroC100& d, TRegistroC170& r)
{
    Ctx c = contexto(*this, m_bloco0, &d);
    QSPED_FILHOS_C170(QSPED_FILHO_ESC)
}

// C191 is the one child here, so its list is written directly; the version test stays in its rule.
void TBloco_C::escreverComplementosC190(const TRegistroC100& d, TRegistroC190& r)
{
    Ctx c = contexto(*this, m_bloco0, &d);
    escrita::escreverLista(c, r.RegistroC191);
}

// Follows the order of QSPED_FILHOS_C001 but is written out by hand, because the Bahia message has
// to fall between C400 and C495. A list added to that table also needs a line here, or its records
// would not be written.
void TBloco_C::escreverListasC001()
{
    Ctx c = contexto(*this, m_bloco0, nullptr);
    TRegistroC001& r = RegistroC001;
    escrita::escreverLista(c, r.RegistroC300);
    escrita::escreverLista(c, r.RegistroC350);
    escrita::escreverLista(c, r.RegistroC400);
    // Decided by the start of the period and the UF alone. The C400 list has already been emptied
    // at this point, so a test on its C425 records would have to move above the call that writes
    // it.
    if (sped::Desde(DT_INI, QDate(2014, 1, 1)) && m_bloco0.Registro0000.UF == u"BA")
        c.checar(false, QStringLiteral("A partir de 01/01/2014, os contribuintes situados na Bahia obrigados a este registro "
                                       "devem apresentar o registro C425."));
    escrita::escreverLista(c, r.RegistroC495);
    escrita::escreverLista(c, r.RegistroC500);
    escrita::escreverLista(c, r.RegistroC600);
    escrita::escreverLista(c, r.RegistroC700);
    escrita::escreverLista(c, r.RegistroC800);
    escrita::escreverLista(c, r.RegistroC860);
}

// Built on the first call and shared afterwards, so the reference stays valid for callers. The
// codes are in numeric order, which is not the order of the child tables in general, and include
// C100, C170 and C190 from the base block. A new register has to be added by hand.
const QStringList& TBloco_C::Registros()
{
    static const QStringList r = {
        "C100", "C101", "C105", "C110", "C111", "C112", "C113", "C114", "C115", "C116", "C120", "C130", "C140", "C141",
        "C160", "C165", "C170", "C171", "C172", "C173", "C174", "C175", "C176", "C177", "C178", "C179", "C180", "C181",
        "C185", "C186", "C190", "C191", "C195", "C197", "C300", "C310", "C320", "C321", "C330", "C350", "C370", "C380",
        "C390", "C400", "C405", "C410", "C420", "C425", "C430", "C460", "C465", "C470", "C480", "C490", "C495", "C500",
        "C510", "C590", "C591", "C595", "C597", "C600", "C601", "C610", "C690", "C700", "C790", "C791", "C800", "C810",
        "C815", "C850", "C855", "C857", "C860", "C870", "C880", "C890", "C895", "C897"};
    return r;
}

} // namespace quorel::spedfiscal
// clang-format on
