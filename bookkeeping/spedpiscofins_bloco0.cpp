// Block 0 of the EFD-Contribuições file: the opening register, the accountant, the regime, the
// establishments with their participants, units and items, the chart of accounts.
#include "bookkeeping/spedfiscal_linha.h"
#include "bookkeeping/spedpiscofins.h"

namespace quorel::spedpiscofins {

using sped::Linha;

namespace {

// Compared with DT_INI in WriteRegistro0001 to decide whether the 0035 lines go out. That DT_INI
// belongs to the block and is a different field from Registro0000.DT_INI, which is the date
// written in the opening register.
const QDate k20140301(2014, 3, 1);

// Linear search behind the LocalizaRegistro overloads. It stops at the first match and gives false
// for an empty list. Each lookup walks the list again, so the cost of checking for duplicates
// before every insertion grows with the square of the list's length.
template <typename L, typename F>
bool existe(const L& lista, F&& igual)
{
    for (qsizetype i = 0; i < lista.Count(); ++i)
        if (igual(lista.Items(i))) return true;
    return false;
}

// The country code counts as Brazil with or without its leading zero. The comparison is exact, so
// an empty code or one with spaces around it counts as foreign, and the 0150 line then leaves its
// municipality blank.
bool brasileiro(const QString& pais) { return pais == u"01058" || pais == u"1058"; }

} // namespace

// The length of the key alone picks the field to compare: 14 characters search by CNPJ, 11 by CPF,
// anything else by COD_PART. A CNPJ typed with its punctuation has 18 characters and is therefore
// compared with COD_PART. Pass bare digits to search by document.
bool LocalizaRegistro(const TListaDona<TRegistro0150>& lista, const QString& chave)
{
    return existe(lista, [&](const TRegistro0150& r) {
        if (chave.size() == 14) return r.CNPJ == chave;
        if (chave.size() == 11) return r.CPF == chave;
        return r.COD_PART == chave;
    });
}

bool LocalizaRegistro(const TListaDona<TRegistro0190>& lista, const QString& UNID)
{
    // The match is exact and case-sensitive, so "kg" does not find "KG".
    return existe(lista, [&](const TRegistro0190& r) { return r.UNID == UNID; });
}

bool LocalizaRegistro(const TListaDona<TRegistro0200>& lista, const QString& COD_ITEM)
{
    return existe(lista, [&](const TRegistro0200& r) { return r.COD_ITEM == COD_ITEM; });
}

bool LocalizaRegistro(const TListaDona<TRegistro0400>& lista, const QString& COD_NAT)
{
    return existe(lista, [&](const TRegistro0400& r) { return r.COD_NAT == COD_NAT; });
}

bool LocalizaRegistro(const TListaDona<TRegistro0500>& lista, const QString& COD_CTA)
{
    return existe(lista, [&](const TRegistro0500& r) { return r.COD_CTA == COD_CTA; });
}

// ---- Registers -------------------------------------------------------------------------------

void TBloco_0::CriaRegistros()
{
    // Assigning fresh registers drops the whole tree held under Registro0001, establishments and
    // accounts included. References handed out earlier by the New methods for those children must
    // not be used afterwards.
    Registro0000 = TRegistro0000();
    Registro0001 = TRegistro0001();
    // The counts and the line total go back to zero together with the registers. Otherwise the
    // total in 0990 would include lines of the previous file.
    m_contagem.clear();
    QTD_LIN = 0;
}

void TBloco_0::LimpaRegistros()
{
    // The base class clears its own state first, then the block's registers are rebuilt empty.
    TVORaSPED::LimpaRegistros();
    CriaRegistros();
}

// Finds the establishment that a new child register belongs to. Children carry no key of their
// parent and depend on the order of calls: the 0140 must be in the list before its 0145, 0150,
// 0190, 0200, 0400 or 0450 is asked for.
TRegistro0140& TBloco_0::ultimo0140(const char* filho)
{
    return sped::UltimoPai(Registro0001.Registro0140, filho, "0140");
}

// Resolves two levels, first the establishment and then the item within it. The item must
// therefore have been added before its 0205, 0206 or 0208.
TRegistro0200& TBloco_0::ultimo0200(const char* filho)
{
    return sped::UltimoPai(ultimo0140("0200").Registro0200, filho, "0200");
}

// Despite the New in its name, this returns the single 0145 held inside the establishment. A
// second call gives the same object with its values still set. Registro0206New and Registro0208New
// work the same way within an item.
TRegistro0145& TBloco_0::Registro0145New() { return ultimo0140("0145").Registro0145; }
TRegistro0150& TBloco_0::Registro0150New() { return ultimo0140("0150").Registro0150.New(); }
TRegistro0190& TBloco_0::Registro0190New() { return ultimo0140("0190").Registro0190.New(); }
TRegistro0200& TBloco_0::Registro0200New() { return ultimo0140("0200").Registro0200.New(); }
TRegistro0205& TBloco_0::Registro0205New() { return ultimo0200("0205").Registro0205.New(); }
TRegistro0206& TBloco_0::Registro0206New() { return ultimo0200("0206").Registro0206; }
TRegistro0208& TBloco_0::Registro0208New() { return ultimo0200("0208").Registro0208; }
TRegistro0400& TBloco_0::Registro0400New() { return ultimo0140("0400").Registro0400.New(); }
TRegistro0450& TBloco_0::Registro0450New() { return ultimo0140("0450").Registro0450.New(); }

TRegistro0900& TBloco_0::Registro0900New()
{
    // Created on the first call and reused on later ones. Its mere existence makes
    // WriteRegistro0001 write an 0900 line, so call this only when the register is wanted.
    if (!Registro0001.Registro0900) Registro0001.Registro0900 = std::make_unique<TRegistro0900>();
    return *Registro0001.Registro0900;
}

// ---- Writing ---------------------------------------------------------------------------------

void TBloco_0::WriteRegistro0000()
{
    const TRegistro0000& r = Registro0000;
    // Each table goes to CodigoDoCampo with the enum value it translates, and nothing but the
    // order of the entries ties the two together. Keep that order in step with the enum. In kAtiv
    // the codes jump from "4" to "9", so the code is not always the position.
    static const char* const kTipoEscrit[] = {"0", "1"};
    static const char* const kSitEsp[] = {"0", "1", "2", "3", "4", ""};
    static const char* const kNatPJ[] = {"00", "01", "02", "03", "04", "05", ""};
    static const char* const kAtiv[] = {"0", "1", "2", "3", "4", "9"};
    Check(funChecaCNPJ(r.CNPJ), QStringLiteral("(0-0000) ENTIDADE: O CNPJ \"%1\" digitado é inválido!").arg(r.CNPJ));
    Check(funChecaUF(r.UF), QStringLiteral("(0-0000) ENTIDADE: A UF \"%1\" digitada é inválido!").arg(r.UF));
    Check(funChecaMUN(r.COD_MUN),
          QStringLiteral("(0-0000) ENTIDADE: O código do município \"%1\" digitado é inválido!").arg(r.COD_MUN));
    // The number of the earlier receipt is written only for a rectifying file. For an original one
    // the field stays empty even if NUM_REC_ANTERIOR was filled in, and the empty text keeps the
    // later fields in their columns.
    const bool retificadora = r.TIPO_ESCRIT == TVORaTipoEscrit::tpEscrRetificadora;
    escrever(Linha(*this, QStringLiteral("0000"))
                 .T(CodVerToStr(r.COD_VER))
                 .T(CodigoDoCampo(*this, r.TIPO_ESCRIT, kTipoEscrit, "0-0000", "TIPO_ESCRIT"))
                 .T(CodigoDoCampo(*this, r.IND_SIT_ESP, kSitEsp, "0-0000", "IND_SIT_ESP"))
                 .T(retificadora ? r.NUM_REC_ANTERIOR : QString())
                 .Dt(r.DT_INI)
                 .Dt(r.DT_FIN)
                 .T(r.NOME)
                 .T(r.CNPJ)
                 .T(r.UF)
                 .N(r.COD_MUN, 7)
                 .T(r.SUFRAMA, 9, true)
                 .T(CodigoDoCampo(*this, r.IND_NAT_PJ, kNatPJ, "0-0000", "IND_NAT_PJ"))
                 .T(CodigoDoCampo(*this, r.IND_ATIV, kAtiv, "0-0000", "IND_ATIV")));
}

void TBloco_0::WriteRegistro0001()
{
    TRegistro0001& r = Registro0001;
    // The opening line is written in both cases, with the enum's own number as the indicator.
    // Without data the method ends here, so registers that were filled in below 0001 are not
    // written unless IND_MOV says imComDados.
    escrever(Linha(*this, QStringLiteral("0001")).N(static_cast<int>(r.IND_MOV)));
    if (r.IND_MOV != TVORaIndMov::imComDados) return;

    // Partnerships in a joint venture are declared from March 2014 on.
    if (sped::Desde(DT_INI, k20140301)) {
        escreverLista(r.Registro0035, QStringLiteral("0035"), [&](const TRegistro0035& s) {
            escrever(Linha(*this, QStringLiteral("0035")).T(s.COD_SCP, 14).T(s.DESC_SCP).T(s.INF_COMP));
        });
    }

    for (qsizetype i = 0; i < r.Registro0100.Count(); ++i) {
        const TRegistro0100& c = r.Registro0100[i];
        // One of the two documents is enough, and a field holding only spaces counts as missing.
        Check(!(c.CPF.trimmed().isEmpty() && c.CNPJ.trimmed().isEmpty()),
              QStringLiteral("(0-0100) CONTADOR %1: O CNPJ/CPF é obrigatório!").arg(c.NOME));
        Check(!c.CRC.isEmpty(), QStringLiteral("(0-0100) CONTADOR %1: O CRC é obrigatório!").arg(c.NOME));
        // The CPF and CNPJ checks also run on blank fields: for an accountant with only a CNPJ,
        // funChecaCPF receives empty text. The participants in 0150 are handled differently, with
        // an explicit test for empty first.
        Check(funChecaCPF(c.CPF), QStringLiteral("(0-0100) CONTADOR %1: O CPF \"%2\" digitado é inválido!").arg(c.NOME, c.CPF));
        Check(funChecaCNPJ(c.CNPJ),
              QStringLiteral("(0-0100) CONTADOR %1: O CNPJ \"%2\" digitado é inválido!").arg(c.NOME, c.CNPJ));
        Check(funChecaMUN(c.COD_MUN), QStringLiteral("(0-0100) CONTADOR %1: O código do município \"%2\" digitado é inválido!").arg(c.NOME, QString::number(c.COD_MUN)));
        Check(!c.NOME.isEmpty(), QStringLiteral("(0-0100) CONTADOR: O nome do contabilista/escritório é obrigatório!"));
        escrever(Linha(*this, QStringLiteral("0100"))
                     .T(c.NOME)
                     .T(c.CPF)
                     .T(c.CRC)
                     .T(c.CNPJ)
                     .T(c.CEP, 8)
                     .T(c.ENDERECO)
                     .T(c.NUM)
                     .T(c.COMPL)
                     .T(c.BAIRRO)
                     .T(c.FONE, 10)
                     .T(c.FAX, 10, true)
                     .T(c.EMAIL)
                     .N(c.COD_MUN, 7));
    }
    // This loop is written by hand, so the count is reported once after it, with the size of the
    // list.
    contar(QStringLiteral("0100"), static_cast<int>(r.Registro0100.Count()));

    // The regime: the layout of 0110 follows the file's version.
    {
        static const char* const kIncTrib[] = {"1", "2", "3"};
        static const char* const kAproCred[] = {"1", "2"};
        static const char* const kTipoCont[] = {"1", "2"};
        static const char* const kRegCum[] = {"1", "2", "9"};
        const TRegistro0110& g = r.Registro0110;
        const TVORaCodVer versao = Registro0000.COD_VER;
        const bool cumulativo = g.COD_INC_TRIB == TVORaCodIncTrib::codEscrOpIncCumulativo;
        Linha l(*this, QStringLiteral("0110"));
        l.T(CodigoDoCampo(*this, g.COD_INC_TRIB, kIncTrib, "0-0110", "COD_INC_TRIB"));
        // Translated before the choice below, so CodigoDoCampo sees IND_APRO_CRED even when the
        // field ends up blank.
        const QString aproCred = CodigoDoCampo(*this, g.IND_APRO_CRED, kAproCred, "0-0110", "IND_APRO_CRED");
        // A purely cumulative regime leaves the credit method blank, except in version 100, where
        // the code is still written.
        l.T(cumulativo && versao != TVORaCodVer::vlVersao100 ? QString() : aproCred);
        l.T(CodigoDoCampo(*this, g.COD_TIPO_CONT, kTipoCont, "0-0110", "COD_TIPO_CONT"));
        // From version 201 the line gains a fourth field after the register name; older versions
        // end after COD_TIPO_CONT. The comparison relies on the enum values rising with the
        // version.
        if (versao >= TVORaCodVer::vlVersao201) {
            // The field is filled only for a cumulative regime whose activity is not financial.
            // Otherwise it is present but blank, and IND_REG_CUM is not translated at all.
            const bool semRegime = !cumulativo || Registro0000.IND_ATIV == TVORaIndAtiv::indAtivoFincanceira;
            l.T(semRegime ? QString() : CodigoDoCampo(*this, g.IND_REG_CUM, kRegCum, "0-0110", "IND_REG_CUM"));
        }
        escrever(l);
        contar(QStringLiteral("0110"));
        // The gross revenue split goes out only when the regime is not purely cumulative and
        // credits are apportioned proportionally. In other cases the amounts in Registro0111 are
        // ignored.
        if (g.COD_INC_TRIB != TVORaCodIncTrib::codEscrOpIncCumulativo
            && g.IND_APRO_CRED == TVORaIndAproCred::indMetodoDeRateioProporcional) {
            const TRegistro0111& p = g.Registro0111;
            escrever(Linha(*this, QStringLiteral("0111"))
                         .M(p.REC_BRU_NCUM_TRIB_MI)
                         .M(p.REC_BRU_NCUM_NT_MI)
                         .M(p.REC_BRU_NCUM_EXP)
                         .M(p.REC_BRU_CUM)
                         .M(p.REC_BRU_TOTAL));
            contar(QStringLiteral("0111"));
        }
    }

    escreverLista(r.Registro0120, QStringLiteral("0120"), [&](const TRegistro0120& m) {
        escrever(Linha(*this, QStringLiteral("0120")).T(m.MES_DISPENSA, 6).T(m.INF_COMP));
    });

    // Each establishment is followed at once by its own children, since position in the file is
    // what links them to it. Writing all the 0140 lines first would attach every child to the last
    // one.
    for (qsizetype i = 0; i < r.Registro0140.Count(); ++i)
        escrever0140(r.Registro0140[i]);
    contar(QStringLiteral("0140"), static_cast<int>(r.Registro0140.Count()));

    static const char* const kNatCC[] = {"01", "02", "03", "04", "05", "09"};
    static const char* const kIndCta[] = {"S", "A"};
    static const QStringList kNatValidas = {"01", "02", "03", "04", "05", "09", "10", "99"};
    for (qsizetype i = 0; i < r.Registro0500.Count(); ++i) {
        const TRegistro0500& c = r.Registro0500[i];
        // Both codes are translated once and kept, so the text that is checked is the same text
        // that is written.
        const QString nat = CodigoDoCampo(*this, c.COD_NAT_CC, kNatCC, "0-0500", "COD_NAT_CC");
        const QString ind = CodigoDoCampo(*this, c.IND_CTA, kIndCta, "0-0500", "IND_CTA");
        Check(kNatValidas.contains(nat),
              QStringLiteral("(0-0500) O código da natureza da conta/grupo de contas \"%1\" digitado é inválido!").arg(nat));
        Check(ind == u"S" || ind == u"A",
              QStringLiteral("(0-0500) O indicador \"%1\" do tipo de conta, deve ser informado  S ou A!").arg(ind));
        escrever(Linha(*this, QStringLiteral("0500"))
                     .Dt(c.DT_ALT)
                     .T(nat)
                     .T(ind, 1)
                     .T(c.NIVEL)
                     .T(c.COD_CTA)
                     .T(c.NOME_CTA)
                     .T(c.COD_CTA_REF)
                     .T(c.CNPJ_EST));
    }
    contar(QStringLiteral("0500"), static_cast<int>(r.Registro0500.Count()));

    escreverLista(r.Registro0600, QStringLiteral("0600"), [&](const TRegistro0600& c) {
        escrever(Linha(*this, QStringLiteral("0600")).Dt(c.DT_ALT).T(c.COD_CCUS).T(c.CCUS));
    });

    // The pointer is null until Registro0900New has been called, and then no 0900 line is written
    // or counted.
    if (const TRegistro0900* t = r.Registro0900.get()) {
        escrever(Linha(*this, QStringLiteral("0900"))
                     .V(t->REC_TOTAL_BLOCO_A, 2)
                     .VD(t->REC_NRB_BLOCO_A, 2)
                     .V(t->REC_TOTAL_BLOCO_C, 2)
                     .VD(t->REC_NRB_BLOCO_C, 2)
                     .V(t->REC_TOTAL_BLOCO_D, 2)
                     .VD(t->REC_NRB_BLOCO_D, 2)
                     .V(t->REC_TOTAL_BLOCO_F, 2)
                     .VD(t->REC_NRB_BLOCO_F, 2)
                     .V(t->REC_TOTAL_BLOCO_I, 2)
                     .VD(t->REC_NRB_BLOCO_I, 2)
                     .V(t->REC_TOTAL_BLOCO_1, 2)
                     .VD(t->REC_NRB_BLOCO_1, 2)
                     .V(t->REC_TOTAL_PERIODO, 2)
                     .VD(t->REC_TOTAL_NRB_PERIODO, 2));
        contar(QStringLiteral("0900"));
    }
}

// Writes one establishment and everything below it. The children are counted here, but the 0140
// itself is counted by the caller, once for the whole list.
void TBloco_0::escrever0140(TRegistro0140& e)
{
    escrever(Linha(*this, QStringLiteral("0140"))
                 .T(e.COD_EST)
                 .T(e.NOME)
                 .T(e.CNPJ)
                 .T(e.UF)
                 .T(e.IE)
                 .N(e.COD_MUN, 7)
                 .T(e.IM)
                 .T(e.SUFRAMA));
    const TRegistro0145& g = e.Registro0145;
    // An empty COD_INC_TRIB means that no 0145 was supplied. Amounts set without that code are not
    // written.
    if (!g.COD_INC_TRIB.isEmpty()) {
        escrever(Linha(*this, QStringLiteral("0145"))
                     .T(g.COD_INC_TRIB)
                     .M(g.VL_REC_TOT)
                     .M(g.VL_REC_ATIV)
                     .M(g.VL_REC_DEMAIS_ATIV)
                     .T(g.INFO_COMPL));
        contar(QStringLiteral("0145"));
    }

    for (qsizetype i = 0; i < e.Registro0150.Count(); ++i) {
        const TRegistro0150& p = e.Registro0150[i];
        // Both documents are optional for a participant and are validated only when present; the
        // name is required.
        Check(p.CNPJ.isEmpty() || funChecaCNPJ(p.CNPJ),
              QStringLiteral("(0-0150) %1-%2, o CNPJ \"%3\" digitado é inválido!").arg(p.COD_PART, p.NOME, p.CNPJ));
        Check(p.CPF.isEmpty() || funChecaCPF(p.CPF),
              QStringLiteral("(0-0150) %1-%2, o CPF \"%3\" digitado é inválido!").arg(p.COD_PART, p.NOME, p.CPF));
        Check(!p.NOME.isEmpty(), QStringLiteral("(0-0150) O nome do participante é obrigatório!"));
        // The line is built in steps because one field depends on the country. Either branch must
        // add exactly one field, or SUFRAMA and the address would shift by a column.
        Linha l(*this, QStringLiteral("0150"));
        l.T(p.COD_PART).T(p.NOME).T(p.COD_PAIS).T(p.CNPJ).T(p.CPF).T(p.IE);
        // A foreign participant has no municipality.
        if (brasileiro(p.COD_PAIS))
            l.N(p.COD_MUN, 7);
        else
            l.T(QString());
        l.T(p.SUFRAMA).T(p.ENDERECO).T(p.NUM).T(p.COMPL).T(p.BAIRRO);
        escrever(l);
    }
    // Reported once per establishment: with 3 participants in the first and 5 in the second,
    // contar receives 3 and then 5.
    contar(QStringLiteral("0150"), static_cast<int>(e.Registro0150.Count()));

    escreverLista(e.Registro0190, QStringLiteral("0190"), [&](const TRegistro0190& u) {
        escrever(Linha(*this, QStringLiteral("0190")).T(u.UNID).T(u.DESCR));
    });

    static const char* const kTipoItem[] = {"00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "99"};
    // The first entry is blank so that "01" sits at position 1 and "12" at position 12. The blank
    // stands for an item without a table, which gets no 0208 line.
    static const char* const kCodTab[] = {"", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"};
    for (qsizetype i = 0; i < e.Registro0200.Count(); ++i) {
        const TRegistro0200& it = e.Registro0200[i];
        Check(it.COD_GEN.isEmpty() || funChecaGENERO(it.COD_GEN),
              QStringLiteral("(0-0200) O código do gênero \"%1\" digitado é inválido!").arg(it.COD_GEN));
        escrever(Linha(*this, QStringLiteral("0200"))
                     .T(it.COD_ITEM)
                     .T(it.DESCR_ITEM)
                     .T(it.COD_BARRA)
                     .T(it.COD_ANT_ITEM)
                     .T(it.UNID_INV)
                     .T(CodigoDoCampo(*this, it.TIPO_ITEM, kTipoItem, "0-0200", "TIPO_ITEM"))
                     .T(it.COD_NCM)
                     .T(it.EX_IPI)
                     .T(it.COD_GEN)
                     .T(it.COD_LST)
                     .VL(it.ALIQ_ICMS, 2, 6));
        // The 0205, 0206 and 0208 lines must follow their own 0200 before the next item is
        // written, as they do not repeat the item code.
        escreverLista(it.Registro0205, QStringLiteral("0205"), [&](const TRegistro0205& a) {
            escrever(Linha(*this, QStringLiteral("0205")).T(a.DESCR_ANT_ITEM).Dt(a.DT_INI).Dt(a.DT_FIM).T(a.COD_ANT_ITEM));
        });
        // Spaces alone count as no fuel code, so such an item gets no 0206. The value itself is
        // written as given, untrimmed.
        if (!it.Registro0206.COD_COMB.trimmed().isEmpty()) {
            escrever(Linha(*this, QStringLiteral("0206")).T(it.Registro0206.COD_COMB));
            contar(QStringLiteral("0206"));
        }
        const TRegistro0208& m = it.Registro0208;
        // The table indicator alone decides whether 0208 exists. A group or brand filled in
        // without it is left out.
        if (m.COD_TAB != TVORaIndCodIncidencia::codIndiTabNaoTem) {
            escrever(Linha(*this, QStringLiteral("0208"))
                         .T(CodigoDoCampo(*this, m.COD_TAB, kCodTab, "0-0208", "COD_TAB"))
                         .T(m.COD_GRU)
                         .T(m.MARCA_COM));
            contar(QStringLiteral("0208"));
        }
    }
    contar(QStringLiteral("0200"), static_cast<int>(e.Registro0200.Count()));

    escreverLista(e.Registro0400, QStringLiteral("0400"), [&](const TRegistro0400& n) {
        escrever(Linha(*this, QStringLiteral("0400")).T(n.COD_NAT).T(n.DESCR_NAT));
    });

    escreverLista(e.Registro0450, QStringLiteral("0450"), [&](const TRegistro0450& n) {
        escrever(Linha(*this, QStringLiteral("0450")).T(n.COD_INF).T(n.TXT));
    });
}

void TBloco_0::WriteRegistro0990()
{
    // The closing line counts itself, so the total is raised before it is written: with QTD_LIN at
    // 41, the line says 42. Call this once, after the other registers of the block, because a
    // second call would raise the total again.
    ++QTD_LIN;
    linha(Linha(*this, QStringLiteral("0990")).N(QTD_LIN));
}

} // namespace quorel::spedpiscofins
