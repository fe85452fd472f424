// The register lines of blocks 0, C, E, H and 1, and the frames of the blocks carried empty here.
#include "bookkeeping/spedfiscal.h"
#include "bookkeeping/spedfiscal_linha.h"

namespace quorel::spedfiscal {

using detalhe::Linha;
using V = TVORaVersaoLeiauteSPEDFiscal;

namespace {
// First day of each rule change tested in this file. The constants are compared with the block's
// period dates, so a new cut-off belongs here and should be tested through apos, which treats the
// limit day itself as already inside the new rule.
const QDate k20100701(2010, 7, 1);
const QDate k20120101(2012, 1, 1);
const QDate k20120701(2012, 7, 1);
const QDate k20150101(2015, 1, 1);
const QDate k20170101(2017, 1, 1);
const QDate k20180101(2018, 1, 1);
const QDate k20200101(2020, 1, 1);

// True from the limit day onwards: 1 July 2012 passes k20120701, 30 June 2012 does not. An invalid
// date gives false, so a block with no start date falls back to the oldest form of each rule.
bool apos(const QDate& d, const QDate& limite) { return d.isValid() && d >= limite; }

// Ends the call by throwing when a child register is requested before its parent exists. The
// fiscal flag changes just the exception type, not the message: the block 0 builders keep the
// default and raise EVORaSPEDFiscalException, while blocks E, H and 1 pass false and raise Erro.
// Callers that catch by type depend on this split.
[[noreturn]] void semPai(const char* registro, const char* pai, bool fiscal = true)
{
    const QString m = sped::MensagemSemPai(registro, pai);
    if (fiscal) throw EVORaSPEDFiscalException(m);
    throw Erro(m);
}

// Gives the child builders their parent: the record added last to the list. Children therefore
// attach by call order, and a parent must be created before its children and before the next
// parent. An empty list throws through semPai, so the index Count() - 1 is not reached with a
// count of zero.
template <typename L>
auto& ultimo(L& lista, const char* registro, const char* pai, bool fiscal = true)
{
    if (lista.isEmpty()) semPai(registro, pai, fiscal);
    return lista.Items(lista.Count() - 1);
}

// Day-first date for messages shown to people. The register lines take the QDate itself, so
// changing this format does not touch the written file.
QString dataCurta(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
} // namespace

// ---- Block 0 ---------------------------------------------------------------------------------

namespace {
// Linear search that returns the index of the first record the predicate accepts, or -1 when there
// is none. With duplicates the earliest one wins. The LocalizaRegistro overloads rely on both
// points, and each call costs a pass over the list.
template <typename L, typename F>
qsizetype posicao(const L& lista, F&& igual)
{
    for (qsizetype i = 0; i < lista.Count(); ++i)
        if (igual(lista.Items(i))) return i;
    return -1;
}
} // namespace

// The length of the key decides which field is compared: 14 characters look at CNPJ, 11 at CPF,
// and any other length at COD_PART. A participant code that happens to have 11 or 14 characters is
// thus searched as a document number. Punctuation counts towards the length, so a CNPJ typed with
// dots and dashes is compared with COD_PART.
bool LocalizaRegistro(const TListaDona<TRegistro0150>& lista, const QString& chave)
{
    return posicao(lista, [&](const TRegistro0150& r) {
               return chave.size() == 14 ? r.CNPJ == chave : chave.size() == 11 ? r.CPF == chave
                                                                                : r.COD_PART == chave;
           })
        >= 0;
}
bool LocalizaRegistro(const TListaDona<TRegistro0190>& lista, const QString& UNID)
{
    return posicao(lista, [&](const TRegistro0190& r) { return r.UNID == UNID; }) >= 0;
}
bool LocalizaRegistro(const TListaDona<TRegistro0200>& lista, const QString& COD_ITEM)
{
    return posicao(lista, [&](const TRegistro0200& r) { return r.COD_ITEM == COD_ITEM; }) >= 0;
}
bool LocalizaRegistro(const TListaDona<TRegistro0400>& lista, const QString& COD_NAT)
{
    return posicao(lista, [&](const TRegistro0400& r) { return r.COD_NAT == COD_NAT; }) >= 0;
}
// Searches by text or by code, depending on buscaTexto, and answers with the one-based position as
// a string, not with the stored COD_INF. A match at index 0 gives "1", one at index 4 gives "5",
// and no match gives an empty string.
QString LocalizaRegistro(const TListaDona<TRegistro0450>& lista, const QString& valor, bool buscaTexto)
{
    const qsizetype p = posicao(lista, [&](const TRegistro0450& r) { return (buscaTexto ? r.TXT : r.COD_INF) == valor; });
    return p < 0 ? QString() : QString::number(p + 1);
}
// Works like the 0450 search, with COD_OBS as the code. The result is again a position in the
// list, so it matches the record's own code just when the codes were numbered 1, 2, 3 in insertion
// order.
QString LocalizaRegistro(const TListaDona<TRegistro0460>& lista, const QString& valor, bool buscaTexto)
{
    const qsizetype p = posicao(lista, [&](const TRegistro0460& r) { return (buscaTexto ? r.TXT : r.COD_OBS) == valor; });
    return p < 0 ? QString() : QString::number(p + 1);
}

TBloco_0::TBloco_0() = default;

// Attaches the change record to the participant added last, so it has to be called before the next
// 0150 is created. Without a participant it throws EVORaSPEDFiscalException.
TRegistro0175& TBloco_0::Registro0175New()
{
    return ultimo(Registro0001.Registro0150, "0175", "0150").Registro0175.New();
}

// Shared by the builders of the product's children. The child's register name is passed in so that
// the exception names the register the caller asked for rather than this helper.
TRegistro0200& TBloco_0::ultimo0200(const char* filho)
{
    return ultimo(Registro0001.Registro0200, filho, "0200");
}
TRegistro0205& TBloco_0::Registro0205New() { return ultimo0200("0205").Registro0205.New(); }
TRegistro0206& TBloco_0::Registro0206New() { return ultimo0200("0206").Registro0206.New(); }
TRegistro0210& TBloco_0::Registro0210New() { return ultimo0200("0210").Registro0210.New(); }
TRegistro0220& TBloco_0::Registro0220New() { return ultimo0200("0220").Registro0220.New(); }
TRegistro0221& TBloco_0::Registro0221New() { return ultimo0200("0221").Registro0221.New(); }

// The 0305 is a single member of its 0300, not a list, so this hands out the existing record of
// the last asset and a second call returns the same one. A 0300 must already have been added.
TRegistro0305& TBloco_0::Registro0305New()
{
    auto& l = Registro0001.Registro0300;
    return l.Items(l.Count() - 1).Registro0305;
}

// The base class is reset first, then each top-level record is replaced by a fresh one, which
// drops the lists nested under 0001 as well. References handed out earlier by the builders must
// not be used after this.
void TBloco_0::LimpaRegistros()
{
    TVORaSPED::LimpaRegistros();
    Registro0000 = TRegistro0000 {};
    Registro0001 = TRegistro0001 {};
    Registro0002 = TRegistro0002 {};
}

// Checks the company's data, then writes the opening line of the file. It has to run before
// WriteRegistro0001 so that the lines come out in register order and QTD_LIN already includes this
// one.
void TBloco_0::WriteRegistro0000()
{
    const TRegistro0000& r = Registro0000;
    Check(funChecaCNPJ(r.CNPJ), QStringLiteral("(0-0000) ENTIDADE: O CNPJ \"%1\" digitado é inválido!").arg(r.CNPJ));
    Check(funChecaCPF(r.CPF), QStringLiteral("(0-0000) ENTIDADE: O CPF \"%1\" digitado é inválido!").arg(r.CPF));
    Check(funChecaUF(r.UF), QStringLiteral("(0-0000) ENTIDADE: A UF \"%1\" digitada é inválido!").arg(r.UF));
    // The state registration is checked together with the state, since its format and check digits
    // differ from one state to another.
    Check(funChecaIE(r.IE, r.UF), QStringLiteral("(0-0000) ENTIDADE: A inscrição estadual \"%1\" digitada é inválida!").arg(r.IE));
    Check(funChecaMUN(r.COD_MUN),
          QStringLiteral("(0-0000) ENTIDADE: O código do município \"%1\" digitado é inválido!").arg(r.COD_MUN));
    // The extra hooks run before and after the line, outside the ++QTD_LIN made here for the 0000
    // itself. The same frame surrounds the other registers that have Before and After events.
    extra(OnBeforeWriteRegistro0000);
    linha(Linha(*this, QStringLiteral("0000"))
              .T(CodVerToStr(r.COD_VER))
              .N(static_cast<int>(r.COD_FIN), 1)
              .Dt(r.DT_INI)
              .Dt(r.DT_FIN)
              .T(r.NOME)
              .T(r.CNPJ)
              .T(r.CPF)
              .T(r.UF)
              .T(r.IE)
              .N(r.COD_MUN, 7)
              .T(r.IM)
              .T(r.SUFRAMA)
              .T(IndPerfilToStr(r.IND_PERFIL))
              .N(static_cast<int>(r.IND_ATIV), 1)
              .texto(),
          OnWriteRegistro0000);
    ++QTD_LIN;
    extra(OnAfterWriteRegistro0000);
}

// Writes the rest of block 0 in ascending register order, with the children directly after their
// parent. Line choices by layout use Registro0000.COD_VER, while choices by date use the block's
// own DT_INI, so both have to be set and agree before this call. Besides writing, it alters the
// stored COD_GEN of products.
void TBloco_0::WriteRegistro0001()
{
    const TRegistro0000& r0 = Registro0000;
    TRegistro0001& r = Registro0001;
    linha(Linha(*this, QStringLiteral("0001")).N(static_cast<int>(r.IND_MOV)));
    ++QTD_LIN;
    // The 0002 line depends on two facts together: a period starting in 2020 or later and an
    // industrial company. It stands before the test of IND_MOV, so such a company gets it even
    // when the block is marked as having no data.
    if (apos(DT_INI, k20200101) && r0.IND_ATIV == TVORaIndAtiv::atIndustrial) {
        Check(!Registro0002.CLAS_ESTAB_IND.isEmpty(),
              QStringLiteral("(0-0002) Contribuinte Industrial ou equiparado a industrial deve ser informada a "
                             "classificação do estabelecimento conforme tabela 4.5.5!"));
        linha(Linha(*this, QStringLiteral("0002")).T(Registro0002.CLAS_ESTAB_IND));
        ++QTD_LIN;
    }
    // Without data the block ends here, and 0990 then reports three lines: 0000, 0001 and itself,
    // or four when 0002 was written.
    if (r.IND_MOV != TVORaIndMov::imComDados) return;

    const TRegistro0005& e = r.Registro0005;
    // The postal code is checked against the state in the 0000 record, because ranges of postal
    // codes belong to states. The 0005 record carries no state of its own.
    Check(funChecaCEP(e.CEP, r0.UF),
          QStringLiteral("(0-0005) COMPLEMENTO DA ENTIDADE \"%1\": O CEP \"%2\" digitada é inválido para a unidade de "
                         "federação \"%3\"!")
              .arg(e.FANTASIA, e.CEP, r0.UF));
    linha(Linha(*this, QStringLiteral("0005"))
              .T(e.FANTASIA)
              .T(e.CEP, 8)
              .T(e.ENDERECO)
              .T(e.NUM)
              .T(e.COMPL)
              .T(e.BAIRRO)
              .T(e.FONE)
              .T(e.FAX)
              .T(e.EMAIL));
    ++QTD_LIN;
    // Two separate tallies are kept: QTD_LIN is the number of lines in the block and feeds the
    // closing register, while contar receives a count under the register's name. A new register
    // line needs its step in both.
    contar(QStringLiteral("0005"));

    for (qsizetype i = 0; i < r.Registro0015.Count(); ++i) {
        const auto& s = r.Registro0015.Items(i);
        Check(funChecaUF(s.UF_ST), QStringLiteral("(0-0015) CONTRIBUINTE SUBSTITUTO: A UF \"%1\" digitada é inválido!").arg(s.UF_ST));
        Check(funChecaIE(s.IE_ST, s.UF_ST),
              QStringLiteral("(0-0015) CONTRIBUINTE SUBSTITUTO: A Inscrição Estadual \"%1\" digitada é inválida!").arg(s.IE_ST));
        linha(Linha(*this, QStringLiteral("0015")).T(s.UF_ST).T(s.IE_ST));
        ++QTD_LIN;
    }
    contar(QStringLiteral("0015"), static_cast<int>(r.Registro0015.Count()));

    // The accountant is one record, not a list, so this line is written whenever the block has
    // data. An unfilled record shows up through the check on NOME below.
    const TRegistro0100& c = r.Registro0100;
    Check(funChecaCPF(c.CPF), QStringLiteral("(0-0100) CONTADOR: %1, o CPF \"%2\" digitado é inválido!").arg(c.NOME, c.CPF));
    Check(funChecaCNPJ(c.CNPJ), QStringLiteral("(0-0100) CONTADOR: %1, o CNPJ \"%2\" digitado é inválido!").arg(c.NOME, c.CNPJ));
    Check(funChecaMUN(c.COD_MUN), QStringLiteral("(0-0100) CONTADOR: %1, o código do município \"%2\" digitado é inválido!").arg(c.NOME).arg(c.COD_MUN));
    Check(!c.NOME.isEmpty(), QStringLiteral("(0-0100) CONTADOR: O nome do contabilista/escritório é obrigatório!"));
    linha(Linha(*this, QStringLiteral("0100"))
              .T(c.NOME)
              .T(c.CPF)
              .T(c.CRC)
              .T(c.CNPJ)
              .T(c.CEP, 8)
              .T(c.ENDERECO)
              .T(c.NUM)
              .T(c.COMPL)
              .T(c.BAIRRO)
              .T(c.FONE)
              .T(c.FAX)
              .T(c.EMAIL)
              .N(c.COD_MUN, 7));
    ++QTD_LIN;

    for (qsizetype i = 0; i < r.Registro0150.Count(); ++i) {
        const auto& p = r.Registro0150.Items(i);
        // A participant may have a CNPJ, a CPF or neither, so each number is checked just when it
        // is filled in.
        if (!p.CNPJ.isEmpty())
            Check(funChecaCNPJ(p.CNPJ), QStringLiteral("(0-0150) %1-%2, o CNPJ \"%3\" digitado é inválido!").arg(p.COD_PART, p.NOME, p.CNPJ));
        if (!p.CPF.isEmpty())
            Check(funChecaCPF(p.CPF), QStringLiteral("(0-0150) %1-%2, o CPF \"%3\" digitado é inválido!").arg(p.COD_PART, p.NOME, p.CPF));
        // CNPJ and CPF are joined in the message because normally one of them is empty, so the
        // text shows whichever was given.
        Check(!p.NOME.isEmpty(), QStringLiteral("(0-0150) O nome do participante com CPF/CNPJ %1 é obrigatório!").arg(p.CNPJ + p.CPF));
        Check(!p.ENDERECO.isEmpty(), QStringLiteral("(0-150) O Endereço do participante \"%1 - %2 - CPF/CNPJ %3\" é obrigatório!").arg(p.COD_PART, p.NOME, p.CNPJ + p.CPF));
        // Both spellings of Brazil's country code are accepted, with and without the leading zero.
        // For another country the municipality stored in the record is ignored and 9999999 is
        // written, so a leftover COD_MUN on a foreign participant does no harm.
        const bool brasil = p.COD_PAIS == u"01058" || p.COD_PAIS == u"1058";
        linha(Linha(*this, QStringLiteral("0150"))
                  .T(p.COD_PART)
                  .T(p.NOME)
                  .T(p.COD_PAIS)
                  .T(p.CNPJ)
                  .T(p.CPF)
                  .T(p.IE)
                  .N(brasil ? p.COD_MUN : 9999999, 7)
                  .T(p.SUFRAMA)
                  .T(p.ENDERECO)
                  .T(p.NUM)
                  .T(p.COMPL)
                  .T(p.BAIRRO));
        for (qsizetype k = 0; k < p.Registro0175.Count(); ++k) {
            const auto& a = p.Registro0175.Items(k);
            // A change is accepted from DT_INI to DT_FIN with both ends included. The validity
            // test comes first so that a date that was not set fails too and leads to the same
            // message.
            Check(a.DT_ALT.isValid() && a.DT_ALT >= DT_INI && a.DT_ALT <= DT_FIN,
                  QStringLiteral("(0-0175) ALTERAÇÃO NO CADASTRO DE CLIENTES/FORNECEDORES: A data da alteração deve estar "
                                 "no intervalo de: %1 a %2!")
                      .arg(dataCurta(DT_INI), dataCurta(DT_FIN)));
            linha(Linha(*this, QStringLiteral("0175")).Dt(a.DT_ALT).T(a.NR_CAMPO, 2).T(a.CONT_ANT));
            ++QTD_LIN;
        }
        // The 0175 count is handed over once per participant with that participant's number, after
        // its lines. The nested registers further down follow the same pattern.
        contar(QStringLiteral("0175"), static_cast<int>(p.Registro0175.Count()));
        // The parent's own line is added after its children. QTD_LIN is read as a total at the end
        // of the block, so the moment of counting does not matter as long as each written line is
        // counted once.
        ++QTD_LIN;
    }
    contar(QStringLiteral("0150"), static_cast<int>(r.Registro0150.Count()));

    for (qsizetype i = 0; i < r.Registro0190.Count(); ++i) {
        const auto& u = r.Registro0190.Items(i);
        linha(Linha(*this, QStringLiteral("0190")).T(u.UNID).T(u.DESCR));
        ++QTD_LIN;
    }
    contar(QStringLiteral("0190"), static_cast<int>(r.Registro0190.Count()));

    // The 0200 hooks run once around the whole product list, while the 0206 hooks below run once
    // for each product, even for one that has no 0206.
    extra(OnBeforeWriteRegistro0200);
    for (qsizetype i = 0; i < r.Registro0200.Count(); ++i) {
        auto& p = r.Registro0200.Items(i);
        if (!p.COD_GEN.isEmpty()) {
            // The normalised genre code is stored back in the record, which is why the product is
            // taken by non-const reference. The check, the message and the line below all use this
            // value. An empty code is left empty and not checked.
            p.COD_GEN = funStrZero(p.COD_GEN, 2);
            Check(funChecaGENERO(p.COD_GEN), QStringLiteral("(0-0200) O código do gênero \"%1\" digitado é inválido! Produto %2 %3").arg(p.COD_GEN, p.COD_BARRA, p.DESCR_ITEM));
        }
        // Indexed by the ordinal of TIPO_ITEM, so the order of the enum and of this table must
        // stay in step. The first eleven entries equal their index, but index 11 gives "99", which
        // is why the ordinal cannot be written directly.
        static const char* const tipos[] = {"00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "99"};
        Linha l(*this, QStringLiteral("0200"));
        l.T(p.COD_ITEM).T(p.DESCR_ITEM).T(p.COD_BARRA).T(p.COD_ANT_ITEM).T(p.UNID_INV).T(QString::fromLatin1(tipos[static_cast<int>(p.TIPO_ITEM)])).T(p.COD_NCM).T(p.EX_IPI).T(p.COD_GEN).T(p.COD_LST).Mvar(p.ALIQ_ICMS);
        // The CEST column exists for periods starting in 2017 or later. Before that it is left out
        // altogether rather than written empty, because the number of fields in the line changes
        // too.
        if (apos(DT_INI, k20170101)) l.T(p.CEST);
        linha(l, OnWriteRegistro0200);
        for (qsizetype k = 0; k < p.Registro0205.Count(); ++k) {
            const auto& a = p.Registro0205.Items(k);
            linha(Linha(*this, QStringLiteral("0205")).T(a.DESCR_ANT_ITEM).Dt(a.DT_INI).Dt(a.DT_FIN).T(a.COD_ANT_ITEM));
            ++QTD_LIN;
        }
        contar(QStringLiteral("0205"), static_cast<int>(p.Registro0205.Count()));
        extra(OnBeforeWriteRegistro0206);
        for (qsizetype k = 0; k < p.Registro0206.Count(); ++k) {
            linha(Linha(*this, QStringLiteral("0206")).T(p.Registro0206.Items(k).COD_COMB).texto(), OnWriteRegistro0206);
            ++QTD_LIN;
        }
        contar(QStringLiteral("0206"), static_cast<int>(p.Registro0206.Count()));
        extra(OnAfterWriteRegistro0206);
        for (qsizetype k = 0; k < p.Registro0210.Count(); ++k) {
            const auto& a = p.Registro0210.Items(k);
            linha(Linha(*this, QStringLiteral("0210")).T(a.COD_ITEM_COMP).V(a.QTD_COMP, 6).V(a.PERDA, 4));
            ++QTD_LIN;
        }
        contar(QStringLiteral("0210"), static_cast<int>(p.Registro0210.Count()));
        for (qsizetype k = 0; k < p.Registro0220.Count(); ++k) {
            const auto& a = p.Registro0220.Items(k);
            Linha l2(*this, QStringLiteral("0220"));
            l2.T(a.UNID_CONV).V(a.FAT_CONV, 6);
            // The bar code closes the conversion line from layout 115 of the enum onwards.
            // Comparisons of this kind need the members of the version enum to stay in ascending
            // order.
            if (r0.COD_VER >= V::vlVersao115) l2.T(a.COD_BARRA);
            linha(l2);
            ++QTD_LIN;
        }
        contar(QStringLiteral("0220"), static_cast<int>(p.Registro0220.Count()));
        // On earlier layouts the 0221 records may be filled in, but they are neither written nor
        // counted. Keeping the count inside the condition stops the totals from naming a register
        // that is not in the file.
        if (r0.COD_VER >= V::vlVersao116) {
            for (qsizetype k = 0; k < p.Registro0221.Count(); ++k) {
                const auto& a = p.Registro0221.Items(k);
                linha(Linha(*this, QStringLiteral("0221")).T(a.COD_ITEM_ATOMICO).V(a.QTDE_CONTIDA, 6));
                ++QTD_LIN;
            }
            contar(QStringLiteral("0221"), static_cast<int>(p.Registro0221.Count()));
        }
        ++QTD_LIN;
    }
    contar(QStringLiteral("0200"), static_cast<int>(r.Registro0200.Count()));
    extra(OnAfterWriteRegistro0200);

    // Fixed assets belong to periods from July 2010. For an earlier period the stored 0300 and
    // 0305 records are passed over without an error.
    if (apos(DT_INI, k20100701)) {
        for (qsizetype i = 0; i < r.Registro0300.Count(); ++i) {
            const auto& b = r.Registro0300.Items(i);
            linha(Linha(*this, QStringLiteral("0300"))
                      .T(b.COD_IND_BEM)
                      .N(b.IDENT_MERC, 1)
                      .T(b.DESCR_ITEM)
                      .T(b.COD_PRNC)
                      .T(b.COD_CTA)
                      .V(b.NR_PARC, 0));
            ++QTD_LIN;
            const auto& f = b.Registro0305;
            // Since 0305 is a member that exists in each asset, emptiness has to be judged by its
            // fields. Both the cost centre and the function must be filled; with one of them
            // missing the line is omitted and not counted.
            if (!f.COD_CCUS.isEmpty() && !f.FUNC.isEmpty()) {
                linha(Linha(*this, QStringLiteral("0305")).T(f.COD_CCUS).T(f.FUNC).V(f.VIDA_UTIL, 0));
                ++QTD_LIN;
                contar(QStringLiteral("0305"));
            }
        }
        contar(QStringLiteral("0300"), static_cast<int>(r.Registro0300.Count()));
    }
    // Writes the code-and-text lines shared by 0400, 0450 and 0460. It adds to QTD_LIN for each
    // line, while the count by register stays with the caller, after each loop.
    auto par = [this](const char* reg, const QString& a, const QString& b) {
        linha(Linha(*this, QString::fromLatin1(reg)).T(a).T(b));
        ++QTD_LIN;
    };
    for (qsizetype i = 0; i < r.Registro0400.Count(); ++i)
        par("0400", r.Registro0400.Items(i).COD_NAT, r.Registro0400.Items(i).DESCR_NAT);
    contar(QStringLiteral("0400"), static_cast<int>(r.Registro0400.Count()));
    for (qsizetype i = 0; i < r.Registro0450.Count(); ++i)
        par("0450", r.Registro0450.Items(i).COD_INF, r.Registro0450.Items(i).TXT);
    contar(QStringLiteral("0450"), static_cast<int>(r.Registro0450.Count()));
    for (qsizetype i = 0; i < r.Registro0460.Count(); ++i)
        par("0460", r.Registro0460.Items(i).COD_OBS, r.Registro0460.Items(i).TXT);
    contar(QStringLiteral("0460"), static_cast<int>(r.Registro0460.Count()));
    // The chart of accounts follows the same July 2010 limit as the assets. For earlier periods
    // the Before and After hooks of 0500 do not run either.
    if (apos(DT_INI, k20100701)) {
        extra(OnBeforeWriteRegistro0500);
        for (qsizetype i = 0; i < r.Registro0500.Count(); ++i) {
            const auto& c5 = r.Registro0500.Items(i);
            Check(!c5.COD_NAT_CC.isEmpty() && QStringLiteral("01,02,03,04,05,09,10,99").contains(c5.COD_NAT_CC),
                  QStringLiteral("(0-0500) O código da natureza da conta/grupo de contas \"%1\" digitado é inválido!").arg(c5.COD_NAT_CC));
            // The account is either synthetic (S) or analytic (A), and the comparison is exact, so
            // a lowercase letter is reported.
            Check(c5.IND_CTA == u"S" || c5.IND_CTA == u"A",
                  QStringLiteral("(0-0500) O indicador \"%1\" do tipo de conta, deve ser informado  S ou A!").arg(c5.IND_CTA));
            linha(Linha(*this, QStringLiteral("0500"))
                      .Dt(c5.DT_ALT)
                      .T(c5.COD_NAT_CC, 2)
                      .T(c5.IND_CTA, 1)
                      .T(c5.NIVEL)
                      .T(c5.COD_CTA)
                      .T(c5.NOME_CTA)
                      .texto(),
                  OnWriteRegistro0500);
            ++QTD_LIN;
        }
        contar(QStringLiteral("0500"), static_cast<int>(r.Registro0500.Count()));
        extra(OnAfterWriteRegistro0500);
    }
    extra(OnBeforeWriteRegistro0600);
    for (qsizetype i = 0; i < r.Registro0600.Count(); ++i) {
        const auto& c6 = r.Registro0600.Items(i);
        linha(Linha(*this, QStringLiteral("0600")).Dt(c6.DT_ALT).T(c6.COD_CCUS).T(c6.CCUS).texto(), OnWriteRegistro0600);
        ++QTD_LIN;
    }
    contar(QStringLiteral("0600"), static_cast<int>(r.Registro0600.Count()));
    extra(OnAfterWriteRegistro0600);
}

// Closes the block with its line total. The counter is raised before it is written because the
// total includes this line too: after 41 lines the register shows 42. It must therefore run after
// everything else in the block.
void TBloco_0::WriteRegistro0990()
{
    extra(OnBeforeWriteRegistro0990);
    ++QTD_LIN;
    linha(Linha(*this, QStringLiteral("0990")).N(QTD_LIN).texto(), OnWriteRegistro0990);
    extra(OnAfterWriteRegistro0990);
}

// ---- Block C ---------------------------------------------------------------------------------

TRegistroC170& TBloco_C::RegistroC170New()
{
    // The item goes to the document added last, so the items of one note must be added before the
    // next C100. A C100 must exist; after WriteRegistroC001 has emptied the list, that means
    // adding a new one first.
    auto& l = RegistroC001.RegistroC100;
    return l.Items(l.Count() - 1).RegistroC170.New();
}

// Adds an analytic line to the document added last, under the same order of calls as the items.
// The totals are the caller's: nothing here sums the C170 values into the C190.
TRegistroC190& TBloco_C::RegistroC190New()
{
    auto& l = RegistroC001.RegistroC100;
    return l.Items(l.Count() - 1).RegistroC190.New();
}

// Drops the documents together with everything nested under C001. Whether the next write opens the
// block with a C001 line again depends on QTD_LIN being zero at that time.
void TBloco_C::LimpaRegistros()
{
    TVORaSPED::LimpaRegistros();
    RegistroC001 = TRegistroC001 {};
}

namespace {

// Translates the freight kind to the code valid on the period's start date. The two special kinds
// are answered first, since the tables have five entries and can be indexed only by ordinals 0 to
// 4. For example, ordinal 3 gives "3" from 2018, "0" from 2012 to 2017 and "1" before 2012.
QString codigoFrete(TVORaIndFrt f, const QDate& ini)
{
    using F = TVORaIndFrt;
    if (f == F::tfNenhum) return {};
    if (f == F::tfSemCobrancaFrete) return QStringLiteral("9");
    const int i = static_cast<int>(f);
    if (apos(ini, k20180101)) {
        static const char* const c[] = {"0", "1", "2", "3", "4"};
        return QString::fromLatin1(c[i]);
    }
    // Between 2012 and 2017 the codes stop at 2, so ordinals 3 and 4 fold back onto "0" and "1".
    // The later date is tested first; with the two tests swapped, a 2020 period would stop at this
    // older table.
    if (apos(ini, k20120101)) {
        static const char* const c[] = {"0", "1", "2", "0", "1"};
        return QString::fromLatin1(c[i]);
    }
    // Oldest numbering, shifted by one against the later tables: ordinal 0 gives "1", ordinal 1
    // gives "2" and ordinal 2 gives "0". A missing start date ends up here as well.
    static const char* const c[] = {"1", "2", "0", "1", "2"};
    return QString::fromLatin1(c[i]);
}

// Cash and term payment keep their codes in all periods, while the other two kinds trade places in
// July 2012. The switch names its cases without a default, and the return after it covers a value
// outside them with an empty field.
QString codigoPagamento(TVORaIndPgto p, const QDate& ini)
{
    using P = TVORaIndPgto;
    switch (p) {
    case P::tpVista: return QStringLiteral("0");
    case P::tpPrazo: return QStringLiteral("1");
    // "Other" has the code 2 from July 2012. Before that date it had none, so the field stays
    // empty.
    case P::tpOutros: return apos(ini, k20120701) ? QStringLiteral("2") : QString();
    // The reverse of the case above: "no payment" is written as 9 up to June 2012 and left empty
    // from July on.
    case P::tpSemPagamento: return apos(ini, k20120701) ? QString() : QStringLiteral("9");
    case P::tpNenhum: return {};
    }
    return {};
}

} // namespace

// Can be called several times for one file, so that documents are written in batches. The first
// call opens the block; each call writes the documents held at that moment and then empties the
// list, which keeps memory low. The items and analytic lines go out under their own document, with
// complementary registers in between.
void TBloco_C::WriteRegistroC001()
{
    // A counter of zero means the block has not been opened yet. On later calls the header is
    // skipped, since a second C001 in the middle of the block would break its structure. The
    // counter is set to 1 for the header itself.
    if (QTD_LIN == 0) {
        linha(Linha(*this, QStringLiteral("C001")).N(static_cast<int>(RegistroC001.IND_MOV)));
        QTD_LIN = 1;
    }
    // A block without data consists of C001 and C990, and the closing line then shows 2.
    if (RegistroC001.IND_MOV != TVORaIndMov::imComDados) return;
    // Activity and layout version come from block 0, so its 0000 record must be filled in before
    // this block is written and must not be cleared in between.
    const TRegistro0000& r0 = m_bloco0.Registro0000;
    auto& documentos = RegistroC001.RegistroC100;
    int escritos = 0;
    // The flag lives outside the loop and is not reset for each document, so the handler receives
    // the answer it gave for the previous one. A handler has to assign it on each call, both to
    // skip and to keep.
    bool pular = false;
    for (qsizetype i = 0; i < documentos.Count(); ++i) {
        TRegistroC100& d = documentos.Items(i);
        if (OnCheckRegistroC100) {
            OnCheckRegistroC100(d, pular);
            // A skipped document leaves no line and adds to neither QTD_LIN nor escritos, and its
            // children are passed over with it. It is still removed from the list at the end.
            if (pular) continue;
        }
        // The electronic invoice, model 55, must carry its access key unless its number was
        // voided, because a voided number has no authorised document behind it. A key made of
        // blanks counts as missing. The long message is built just when the rule fails, which
        // spares the formatting for each good document.
        if (!(d.COD_MOD != u"55" || d.COD_SIT == TVORaCodSit::sdDoctoNumInutilizada || !d.CHV_NFE.trimmed().isEmpty()))
            Check(false, QStringLiteral("(C-C100) Nota: %1\r\n         Série: %2\r\n         Emitida no dia: %3\r\n"
                                        "         Modelo: %4\r\n         ChaveNF: %5\r\n")
                             .arg(d.NUM_DOC, d.SER, dataCurta(d.DT_DOC), d.COD_MOD, d.CHV_NFE));
        const QString sit = CodSitToStr(d.COD_SIT);
        // These statuses stand for documents that are listed by number but had no valid operation.
        // The codes are compared as written to the file, after CodSitToStr, not by the order of
        // the enum.
        const bool cancelado = sit == u"02" || sit == u"03" || sit == u"04" || sit == u"05";
        if (cancelado) {
            // Dates, freight and payment are cleared in the record itself, so the complementary
            // registers called further down see the cleared values too. For freight and payment
            // the "none" members lead to empty fields in codigoFrete and codigoPagamento.
            d.DT_DOC = QDate();
            d.DT_E_S = QDate();
            d.IND_FRT = TVORaIndFrt::tfNenhum;
            d.IND_PGTO = TVORaIndPgto::tpNenhum;
        }
        // Model 65 is the consumer invoice. For it the tax substitution and IPI amounts get the
        // same flag as those of a cancelled document, while the ordinary ICMS amounts follow the
        // status alone.
        const bool nfce = d.COD_MOD == u"65";
        Linha l(*this, QStringLiteral("C100"));
        l.N(static_cast<int>(d.IND_OPER)).N(static_cast<int>(d.IND_EMIT)).T(d.COD_PART).T(d.COD_MOD).T(sit).T(d.SER).T(d.NUM_DOC).T(d.CHV_NFE).Dt(d.DT_DOC).Dt(d.DT_E_S).M(d.VL_DOC, cancelado).T(codigoPagamento(d.IND_PGTO, DT_INI)).M(d.VL_DESC, cancelado).M(d.VL_ABAT_NT, cancelado).M(d.VL_MERC, cancelado).T(codigoFrete(d.IND_FRT, DT_INI)).M(d.VL_FRT, cancelado).M(d.VL_SEG, cancelado).M(d.VL_OUT_DA, cancelado).M(d.VL_BC_ICMS, cancelado).M(d.VL_ICMS, cancelado).M(d.VL_BC_ICMS_ST, cancelado || nfce).M(d.VL_ICMS_ST, cancelado || nfce).M(d.VL_IPI, cancelado || nfce).M(d.VL_PIS, true).M(d.VL_COFINS, true).M(d.VL_PIS_ST, true).M(d.VL_COFINS_ST, true);
        linha(l);
        // The complementary registers are written in three stages: 1 here, between the header and
        // the items; 2 between the items and the analytic lines; 3 after those. Moving a call
        // would break the ascending register order within the document.
        escreverComplementosC100(d, 1);

        // Items.
        extra(OnBeforeWriteRegistroC170);
        // The percentage rates of PIS and COFINS have four decimals from 2012 and two before. A
        // rate of 1.65 goes out with the mask for 1.6500 or 1.65 accordingly.
        const QString aliq = apos(DT_INI, k20120101) ? QStringLiteral("#0.0000") : QStringLiteral("#0.00");
        // A company outside IPI leaves the items' IPI fields empty (an IPI amount the document
        // carries is still written).
        const bool semIpi = r0.IND_ATIV == TVORaIndAtiv::atOutros;
        for (qsizetype k = 0; k < d.RegistroC170.Count(); ++k) {
            TRegistroC170& it = d.RegistroC170.Items(k);
            // Monthly assessment is 0 and ten-day assessment is 1. A company outside IPI, or an
            // item with neither kind, gets a single blank, whatever the rest of the item says.
            const char* apur = semIpi ? " " : it.IND_APUR == TVORaApuracaoIPI::iaMensal ? "0"
                : it.IND_APUR == TVORaApuracaoIPI::iaDecendial                          ? "1"
                                                                                        : " ";
            Linha li(*this, QStringLiteral("C170"));
            li.T(it.NUM_ITEM).T(it.COD_ITEM).T(it.DESCR_COMPL).M(it.QTD, false, QStringLiteral("#0.00000")).T(it.UNID).M(it.VL_ITEM).M(it.VL_DESC).N(static_cast<int>(it.IND_MOV)).T(it.CST_ICMS, 3).T(it.CFOP, 4).T(it.COD_NAT).M(it.VL_BC_ICMS).M(it.ALIQ_ICMS).M(it.VL_ICMS).M(it.VL_BC_ICMS_ST).M(it.ALIQ_ST).M(it.VL_ICMS_ST).T(apur).T(semIpi ? QString() : it.CST_IPI, 2, true).T(semIpi ? QString() : it.COD_ENQ).M(it.VL_BC_IPI, semIpi).M(it.ALIQ_IPI, semIpi).M(it.VL_IPI, semIpi).T(it.CST_PIS, 2, true).M(it.VL_BC_PIS, true).M(it.ALIQ_PIS_PERC, true, aliq).M(it.QUANT_BC_PIS, true, QStringLiteral("#0.000")).M(it.ALIQ_PIS_R, true, QStringLiteral("#0.0000")).M(it.VL_PIS, true).T(it.CST_COFINS, 2, true).M(it.VL_BC_COFINS, true).M(it.ALIQ_COFINS_PERC, true, aliq).M(it.QUANT_BC_COFINS, true, QStringLiteral("#0.000")).M(it.ALIQ_COFINS_R, true, QStringLiteral("#0.0000")).M(it.VL_COFINS, true).T(it.COD_CTA);
            // The test is strictly greater, so layout 111 itself still ends at the account code
            // and the extra amount starts with the next one. The column must stay last in the
            // line.
            if (r0.COD_VER > V::vlVersao111) li.M(it.VL_ABAT_NT, true);
            linha(li, OnWriteRegistroC170);
            ++QTD_LIN;
            escreverComplementosC170(d, it);
        }
        extra(OnAfterWriteRegistroC170);
        contar(QStringLiteral("C170"), static_cast<int>(d.RegistroC170.Count()));
        // Stage 2 comes after the last item, when the C170 count has already been handed over.
        escreverComplementosC100(d, 2);

        for (qsizetype k = 0; k < d.RegistroC190.Count(); ++k) {
            TRegistroC190& a = d.RegistroC190.Items(k);
            // The rate: two to six places, as the mask of the analytic line asks.
            linha(Linha(*this, QStringLiteral("C190"))
                      .T(a.CST_ICMS, 3)
                      .T(a.CFOP, 4)
                      .M(a.ALIQ_ICMS)
                      .M(a.VL_OPR)
                      .M(a.VL_BC_ICMS)
                      .M(a.VL_ICMS)
                      .M(a.VL_BC_ICMS_ST)
                      .M(a.VL_ICMS_ST)
                      .M(a.VL_RED_BC)
                      .M(a.VL_IPI)
                      .T(a.COD_OBS));
            ++QTD_LIN;
            // Registers that hang from this analytic line have to follow it immediately, before
            // the next C190.
            escreverComplementosC190(d, a);
        }
        contar(QStringLiteral("C190"), static_cast<int>(d.RegistroC190.Count()));
        escreverComplementosC100(d, 3);
        ++QTD_LIN;
        ++escritos;
    }
    // The count is of documents written, not of list entries, because the handler may have skipped
    // some. With ten documents and two skipped, 8 is handed over.
    contar(QStringLiteral("C100"), escritos);
    // Emptying the list is what allows the next call to continue: documents left in it would be
    // written twice. References from the C100 builders are no longer usable after this.
    documentos.Clear();
    // The remaining lists of the block come after the C100 group and are reached on each call with
    // data, even when no document was waiting.
    escreverListasC001();
}

// Counts itself before writing, like the other closing registers. With batches it must come after
// the last call to WriteRegistroC001, since QTD_LIN grows across the calls.
void TBloco_C::WriteRegistroC990()
{
    ++QTD_LIN;
    linha(Linha(*this, QStringLiteral("C990")).N(QTD_LIN));
}

// ---- Block E ---------------------------------------------------------------------------------

namespace {
// Code for the origin of a process where the field must carry a number. Whatever is not one of the
// four named bodies becomes 9, and that includes opNenhum.
int processoInteiro(TVORaOrigemProcesso p)
{
    switch (p) {
    case TVORaOrigemProcesso::opSefaz: return 0;
    case TVORaOrigemProcesso::opJusticaFederal: return 1;
    case TVORaOrigemProcesso::opJusticaEstadual: return 2;
    case TVORaOrigemProcesso::opSecexRFB: return 3;
    default: return 9;
    }
}
// The same codes for the obligation registers, where the origin is optional. Here opNenhum leaves
// the field empty instead of giving 9, and that is the whole difference between the two functions.
QString processoTexto(TVORaOrigemProcesso p)
{
    return p == TVORaOrigemProcesso::opNenhum ? QString() : QString::number(processoInteiro(p));
}
// The ordinals of the enum are the file codes, apart from odOutros, which has to be written as 9
// wherever it stands in the enum.
int origemDocto(TVORaOrigemDocto o)
{
    return o == TVORaOrigemDocto::odOutros ? 9 : static_cast<int>(o);
}
} // namespace

// Each E100 owns exactly one E110 as a member, so nothing is added here: repeated calls return the
// same record of the last period. The E100 must exist first.
TRegistroE110& TBloco_E::RegistroE110New()
{
    auto& l = RegistroE001.RegistroE100;
    return l.Items(l.Count() - 1).RegistroE110;
}
// The parent check is made on the E100 list, since an E110 cannot be missing once its period
// exists. The message still names E110, the register the caller thinks of as the parent.
TRegistroE111& TBloco_E::RegistroE111New()
{
    return ultimo(RegistroE001.RegistroE100, "E111", "E110", false).RegistroE110.RegistroE111.New();
}
// Reaches the last E111 by way of the current E110, so the process belongs to the adjustment added
// last in the period added last. Adding a new E100 moves this target, and an E111 must then be
// added before an E112.
TRegistroE112& TBloco_E::RegistroE112New() { return ultimo(RegistroE110New().RegistroE111, "E112", "E111", false).RegistroE112.New(); }
TRegistroE113& TBloco_E::RegistroE113New() { return ultimo(RegistroE110New().RegistroE111, "E113", "E111", false).RegistroE113.New(); }
TRegistroE115& TBloco_E::RegistroE115New()
{
    return ultimo(RegistroE001.RegistroE100, "E115", "E110", false).RegistroE110.RegistroE115.New();
}
TRegistroE116& TBloco_E::RegistroE116New()
{
    return ultimo(RegistroE001.RegistroE100, "E116", "E110", false).RegistroE110.RegistroE116.New();
}
TRegistroE210& TBloco_E::RegistroE210New() { return ultimo(RegistroE001.RegistroE200, "E210", "E200", false).RegistroE210.New(); }
// Walks down the last record of each level and checks the direct parent, E210. The E200 above it
// has to exist beforehand.
TRegistroE220& TBloco_E::RegistroE220New()
{
    auto& e200 = RegistroE001.RegistroE200.Items(RegistroE001.RegistroE200.Count() - 1);
    return ultimo(e200.RegistroE210, "E220", "E210", false).RegistroE220.New();
}
// The path is last E200, last E210, last E220. An E220 belongs to one state's assessment, so all
// the processes of an adjustment must be added before the next adjustment or the next state.
TRegistroE230& TBloco_E::RegistroE230New()
{
    auto& e200 = RegistroE001.RegistroE200.Items(RegistroE001.RegistroE200.Count() - 1);
    auto& e210 = e200.RegistroE210.Items(e200.RegistroE210.Count() - 1);
    return ultimo(e210.RegistroE220, "E230", "E220", false).RegistroE230.New();
}
TRegistroE240& TBloco_E::RegistroE240New()
{
    auto& e200 = RegistroE001.RegistroE200.Items(RegistroE001.RegistroE200.Count() - 1);
    auto& e210 = e200.RegistroE210.Items(e200.RegistroE210.Count() - 1);
    return ultimo(e210.RegistroE220, "E240", "E220", false).RegistroE240.New();
}
TRegistroE250& TBloco_E::RegistroE250New()
{
    auto& e200 = RegistroE001.RegistroE200.Items(RegistroE001.RegistroE200.Count() - 1);
    return ultimo(e200.RegistroE210, "E250", "E210", false).RegistroE250.New();
}
TRegistroE310& TBloco_E::RegistroE310New() { return ultimo(RegistroE001.RegistroE300, "E310", "E300", false).RegistroE310.New(); }
TRegistroE311& TBloco_E::RegistroE311New()
{
    auto& e300 = RegistroE001.RegistroE300.Items(RegistroE001.RegistroE300.Count() - 1);
    return ultimo(e300.RegistroE310, "E311", "E310", false).RegistroE311.New();
}
// Follows the last E300, its last E310 and then the last E311, which is the level checked with an
// exception. The two levels above must have been created earlier.
TRegistroE312& TBloco_E::RegistroE312New()
{
    auto& e300 = RegistroE001.RegistroE300.Items(RegistroE001.RegistroE300.Count() - 1);
    auto& e310 = e300.RegistroE310.Items(e300.RegistroE310.Count() - 1);
    return ultimo(e310.RegistroE311, "E312", "E311", false).RegistroE312.New();
}
TRegistroE313& TBloco_E::RegistroE313New()
{
    auto& e300 = RegistroE001.RegistroE300.Items(RegistroE001.RegistroE300.Count() - 1);
    auto& e310 = e300.RegistroE310.Items(e300.RegistroE310.Count() - 1);
    return ultimo(e310.RegistroE311, "E313", "E311", false).RegistroE313.New();
}
TRegistroE316& TBloco_E::RegistroE316New()
{
    auto& e300 = RegistroE001.RegistroE300.Items(RegistroE001.RegistroE300.Count() - 1);
    // The payment obligation hangs from E310 and not from the adjustments, so E311 records added
    // before or after it do not affect where it goes.
    return ultimo(e300.RegistroE310, "E316", "E310", false).RegistroE316.New();
}
TRegistroE510& TBloco_E::RegistroE510New() { return ultimo(RegistroE001.RegistroE500, "E510", "E500", false).RegistroE510.New(); }
TRegistroE520& TBloco_E::RegistroE520New() { return ultimo(RegistroE001.RegistroE500, "E520", "E500", false).RegistroE520.New(); }
TRegistroE530& TBloco_E::RegistroE530New()
{
    auto& e500 = RegistroE001.RegistroE500.Items(RegistroE001.RegistroE500.Count() - 1);
    return ultimo(e500.RegistroE520, "E530", "E520", false).RegistroE530.New();
}
// Deepest path of the block: period, assessment, adjustment, document. Each level is the one added
// last, so a whole adjustment with its documents should be completed before the next E530.
TRegistroE531& TBloco_E::RegistroE531New()
{
    auto& e500 = RegistroE001.RegistroE500.Items(RegistroE001.RegistroE500.Count() - 1);
    auto& e520 = e500.RegistroE520.Items(e500.RegistroE520.Count() - 1);
    return ultimo(e520.RegistroE530, "E531", "E530", false).RegistroE531.New();
}

void TBloco_E::LimpaRegistros()
{
    TVORaSPED::LimpaRegistros();
    RegistroE001 = TRegistroE001 {};
}

// Writes four independent groups: own ICMS (E100), substitution by state (E200), interstate
// difference (E300) and IPI (E500). Each parent is followed directly by its children. The local
// helpers write and count one line for the registers that share a shape; the counts by register
// name remain at the loops.
void TBloco_E::WriteRegistroE001()
{
    const TRegistroE001& r = RegistroE001;
    // The version is read from block 0 at the time of writing, so changing COD_VER after filling
    // the records is enough to change the shape of the lines.
    const V ver = m_bloco0.Registro0000.COD_VER;
    linha(Linha(*this, QStringLiteral("E001")).N(static_cast<int>(r.IND_MOV)));
    if (r.IND_MOV == TVORaIndMov::imComDados) {
        // Common line of E116, E250 and E316. The origin of the process goes through
        // processoTexto, so an obligation without a process keeps that field empty.
        auto obrigacao = [&](const char* reg, const TRegistroObrigacao& o) {
            Linha l(*this, QString::fromLatin1(reg));
            l.T(o.COD_OR).M(o.VL_OR).Dt(o.DT_VCTO).T(o.COD_REC).T(o.NUM_PROC).T(processoTexto(o.IND_PROC)).T(o.PROC).T(o.TXT_COMPL);
            // The reference month was added at the end of the line with this layout. Older layouts
            // omit the column instead of leaving it blank.
            if (ver >= V::vlVersao103) l.T(o.MES_REF);
            linha(l);
            ++QTD_LIN;
        };
        // Serves E112, E230 and E312. These lines use processoInteiro, so an origin that was not
        // set is written as 9 here, unlike in the obligations.
        auto processo = [&](const char* reg, const TRegistroE112& p) {
            linha(Linha(*this, QString::fromLatin1(reg)).T(p.NUM_DA).T(p.NUM_PROC).N(processoInteiro(p.IND_PROC)).T(p.PROC).T(p.TXT_COMPL));
            ++QTD_LIN;
        };
        // Serves E113 and E240, with the access key as an optional last column. The caller decides
        // about the key because the two registers received it under different conditions.
        auto documentoItem = [&](const char* reg, const TRegistroE113& d, bool chave) {
            Linha l(*this, QString::fromLatin1(reg));
            l.T(d.COD_PART).T(d.COD_MOD).T(d.SER).T(d.SUB).T(d.NUM_DOC).Dt(d.DT_DOC).T(d.COD_ITEM).M(d.VL_AJ_ITEM);
            if (chave) l.T(d.CHV_NFE);
            linha(l);
            ++QTD_LIN;
        };
        auto ajuste = [&](const char* reg, const QString& cod, const QString& descr, const Currency& v) {
            linha(Linha(*this, QString::fromLatin1(reg)).T(cod).T(descr).M(v));
            ++QTD_LIN;
        };

        for (qsizetype i = 0; i < r.RegistroE100.Count(); ++i) {
            const TRegistroE100& e100 = r.RegistroE100.Items(i);
            linha(Linha(*this, QStringLiteral("E100")).Dt(e100.DT_INI).Dt(e100.DT_FIN));
            const TRegistroE110& a = e100.RegistroE110;
            linha(Linha(*this, QStringLiteral("E110"))
                      .M(a.VL_TOT_DEBITOS)
                      .M(a.VL_AJ_DEBITOS)
                      .M(a.VL_TOT_AJ_DEBITOS)
                      .M(a.VL_ESTORNOS_CRED)
                      .M(a.VL_TOT_CREDITOS)
                      .M(a.VL_AJ_CREDITOS)
                      .M(a.VL_TOT_AJ_CREDITOS)
                      .M(a.VL_ESTORNOS_DEB)
                      .M(a.VL_SLD_CREDOR_ANT)
                      .M(a.VL_SLD_APURADO)
                      .M(a.VL_TOT_DED)
                      .M(a.VL_ICMS_RECOLHER)
                      .M(a.VL_SLD_CREDOR_TRANSPORTAR)
                      .M(a.DEB_ESP));
            for (qsizetype k = 0; k < a.RegistroE111.Count(); ++k) {
                const auto& e111 = a.RegistroE111.Items(k);
                ajuste("E111", e111.COD_AJ_APUR, e111.DESCR_COMPL_AJ, e111.VL_AJ_APUR);
                for (qsizetype j = 0; j < e111.RegistroE112.Count(); ++j)
                    processo("E112", e111.RegistroE112.Items(j));
                contar(QStringLiteral("E112"), static_cast<int>(e111.RegistroE112.Count()));
                for (qsizetype j = 0; j < e111.RegistroE113.Count(); ++j) {
                    const auto& d = e111.RegistroE113.Items(j);
                    // Layout 102 is a special case: it places the access key between the date and
                    // the item code, whereas the shared helper puts it last. The comparison is for
                    // that one version, not for it and later ones.
                    if (ver == V::vlVersao102) {
                        linha(Linha(*this, QStringLiteral("E113")).T(d.COD_PART).T(d.COD_MOD).T(d.SER).T(d.SUB).T(d.NUM_DOC).Dt(d.DT_DOC).T(d.CHV_NFE).T(d.COD_ITEM).M(d.VL_AJ_ITEM));
                        ++QTD_LIN;
                    } else {
                        // Outside layout 102 the key depends on the period, not on the version: it
                        // is present when the period starts in 2017 or later.
                        documentoItem("E113", d, apos(DT_INI, k20170101));
                    }
                }
                contar(QStringLiteral("E113"), static_cast<int>(e111.RegistroE113.Count()));
            }
            contar(QStringLiteral("E111"), static_cast<int>(a.RegistroE111.Count()));
            for (qsizetype k = 0; k < a.RegistroE115.Count(); ++k) {
                const auto& e115 = a.RegistroE115.Items(k);
                linha(Linha(*this, QStringLiteral("E115")).T(e115.COD_INF_ADIC).M(e115.VL_INF_ADIC).T(e115.DESCR_COMPL_AJ));
                ++QTD_LIN;
            }
            contar(QStringLiteral("E115"), static_cast<int>(a.RegistroE115.Count()));
            // Layouts 001 and 002 have no line for E116: written nowhere, counted nowhere.
            if (ver >= V::vlVersao102) {
                for (qsizetype k = 0; k < a.RegistroE116.Count(); ++k)
                    obrigacao("E116", a.RegistroE116.Items(k));
                contar(QStringLiteral("E116"), static_cast<int>(a.RegistroE116.Count()));
            }
            // Both lines were written at the top of the loop and are counted together here. Each
            // period has one E110, so its register count rises by one per turn.
            QTD_LIN += 2; // E100 and E110
            contar(QStringLiteral("E110"));
        }
        contar(QStringLiteral("E100"), static_cast<int>(r.RegistroE100.Count()));

        for (qsizetype i = 0; i < r.RegistroE200.Count(); ++i) {
            const auto& e200 = r.RegistroE200.Items(i);
            linha(Linha(*this, QStringLiteral("E200")).T(e200.UF).Dt(e200.DT_INI).Dt(e200.DT_FIN));
            ++QTD_LIN;
            for (qsizetype k = 0; k < e200.RegistroE210.Count(); ++k) {
                const auto& b = e200.RegistroE210.Items(k);
                linha(Linha(*this, QStringLiteral("E210"))
                          .N(static_cast<int>(b.IND_MOV_ST))
                          .M(b.VL_SLD_CRED_ANT_ST)
                          .M(b.VL_DEVOL_ST)
                          .M(b.VL_RESSARC_ST)
                          .M(b.VL_OUT_CRED_ST)
                          .M(b.VL_AJ_CREDITOS_ST)
                          .M(b.VL_RETENCAO_ST)
                          .M(b.VL_OUT_DEB_ST)
                          .M(b.VL_AJ_DEBITOS_ST)
                          .M(b.VL_SLD_DEV_ANT_ST)
                          .M(b.VL_DEDUCOES_ST)
                          .M(b.VL_ICMS_RECOL_ST)
                          .M(b.VL_SLD_CRED_ST_TRANSPORTAR)
                          .M(b.DEB_ESP_ST));
                ++QTD_LIN;
                for (qsizetype j = 0; j < b.RegistroE220.Count(); ++j) {
                    const auto& e220 = b.RegistroE220.Items(j);
                    ajuste("E220", e220.COD_AJ_APUR, e220.DESCR_COMPL_AJ, e220.VL_AJ_APUR);
                    for (qsizetype x = 0; x < e220.RegistroE230.Count(); ++x)
                        processo("E230", e220.RegistroE230.Items(x));
                    contar(QStringLiteral("E230"), static_cast<int>(e220.RegistroE230.Count()));
                    // For E240 the key follows the layout version, in contrast to E113, where the
                    // start date decides.
                    for (qsizetype x = 0; x < e220.RegistroE240.Count(); ++x)
                        documentoItem("E240", e220.RegistroE240.Items(x), ver >= V::vlVersao104);
                    contar(QStringLiteral("E240"), static_cast<int>(e220.RegistroE240.Count()));
                }
                contar(QStringLiteral("E220"), static_cast<int>(b.RegistroE220.Count()));
                // As with E116, the oldest layouts have no place for this register, so the records
                // are passed over and no count is handed in.
                if (ver >= V::vlVersao102) {
                    for (qsizetype j = 0; j < b.RegistroE250.Count(); ++j)
                        obrigacao("E250", b.RegistroE250.Items(j));
                    contar(QStringLiteral("E250"), static_cast<int>(b.RegistroE250.Count()));
                }
            }
            contar(QStringLiteral("E210"), static_cast<int>(e200.RegistroE210.Count()));
        }
        contar(QStringLiteral("E200"), static_cast<int>(r.RegistroE200.Count()));

        // The whole group for the interstate difference, children included, exists from this
        // layout on. Records filled in for an older version are ignored without a message.
        if (ver >= V::vlVersao109) {
            for (qsizetype i = 0; i < r.RegistroE300.Count(); ++i) {
                const auto& e300 = r.RegistroE300.Items(i);
                linha(Linha(*this, QStringLiteral("E300")).T(e300.UF).Dt(e300.DT_INI).Dt(e300.DT_FIN));
                ++QTD_LIN;
                for (qsizetype k = 0; k < e300.RegistroE310.Count(); ++k) {
                    const auto& d = e300.RegistroE310.Items(k);
                    Linha l(*this, QStringLiteral("E310"));
                    l.N(static_cast<int>(d.IND_MOV_DIFAL)).M(d.VL_SLD_CRED_ANT_DIF).M(d.VL_TOT_DEBITOS_DIFAL).M(d.VL_OUT_DEB_DIFAL);
                    // The end of the period decides here, not the start, so a period that runs
                    // into January 2017 already takes the newer form. A missing end date selects
                    // the older one.
                    if (DT_FIN.isValid() && DT_FIN > QDate(2016, 12, 31)) {
                        // Newer form with 21 values counting the four above: the FCP has a full
                        // assessment of its own, from opening balance to special debits, placed
                        // after that of the difference.
                        l.M(d.VL_TOT_CREDITOS_DIFAL).M(d.VL_OUT_CRED_DIFAL).M(d.VL_SLD_DEV_ANT_DIFAL).M(d.VL_DEDUCOES_DIFAL).M(d.VL_RECOL_DIFAL).M(d.VL_SLD_CRED_TRANSPORTAR_DIFAL).M(d.DEB_ESP_DIFAL).M(d.VL_SLD_CRED_ANT_FCP).M(d.VL_TOT_DEB_FCP).M(d.VL_OUT_DEB_FCP).M(d.VL_TOT_CRED_FCP).M(d.VL_OUT_CRED_FCP).M(d.VL_SLD_DEV_ANT_FCP).M(d.VL_DEDUCOES_FCP).M(d.VL_RECOL_FCP).M(d.VL_SLD_CRED_TRANSPORTAR_FCP).M(d.DEB_ESP_FCP);
                    } else {
                        // Older form with 13 values, where the FCP totals are mixed in between
                        // those of the difference. It reads VL_RECOL and VL_SLD_CRED_TRANSPORTAR,
                        // which are separate fields from the _DIFAL ones of the newer form, so the
                        // caller must fill the set that matches the period.
                        l.M(d.VL_TOT_DEB_FCP).M(d.VL_TOT_CREDITOS_DIFAL).M(d.VL_TOT_CRED_FCP).M(d.VL_OUT_CRED_DIFAL).M(d.VL_SLD_DEV_ANT_DIFAL).M(d.VL_DEDUCOES_DIFAL).M(d.VL_RECOL).M(d.VL_SLD_CRED_TRANSPORTAR).M(d.DEB_ESP_DIFAL);
                    }
                    linha(l);
                    ++QTD_LIN;
                    for (qsizetype j = 0; j < d.RegistroE311.Count(); ++j) {
                        const auto& e311 = d.RegistroE311.Items(j);
                        ajuste("E311", e311.COD_AJ_APUR, e311.DESCR_COMPL_AJ, e311.VL_AJ_APUR);
                        for (qsizetype x = 0; x < e311.RegistroE312.Count(); ++x)
                            processo("E312", e311.RegistroE312.Items(x));
                        contar(QStringLiteral("E312"), static_cast<int>(e311.RegistroE312.Count()));
                        for (qsizetype x = 0; x < e311.RegistroE313.Count(); ++x) {
                            const auto& c = e311.RegistroE313.Items(x);
                            // Written out here instead of through documentoItem, because the key
                            // is CHV_DOCe and stands before the date.
                            linha(Linha(*this, QStringLiteral("E313")).T(c.COD_PART).T(c.COD_MOD).T(c.SER).T(c.SUB).T(c.NUM_DOC).T(c.CHV_DOCe).Dt(c.DT_DOC).T(c.COD_ITEM).M(c.VL_AJ_ITEM));
                            ++QTD_LIN;
                        }
                        contar(QStringLiteral("E313"), static_cast<int>(e311.RegistroE313.Count()));
                    }
                    contar(QStringLiteral("E311"), static_cast<int>(d.RegistroE311.Count()));
                    for (qsizetype j = 0; j < d.RegistroE316.Count(); ++j)
                        obrigacao("E316", d.RegistroE316.Items(j));
                    contar(QStringLiteral("E316"), static_cast<int>(d.RegistroE316.Count()));
                }
                contar(QStringLiteral("E310"), static_cast<int>(e300.RegistroE310.Count()));
            }
            contar(QStringLiteral("E300"), static_cast<int>(r.RegistroE300.Count()));
        }

        for (qsizetype i = 0; i < r.RegistroE500.Count(); ++i) {
            const auto& e500 = r.RegistroE500.Items(i);
            linha(Linha(*this, QStringLiteral("E500")).N(static_cast<int>(e500.IND_APUR)).Dt(e500.DT_INI).Dt(e500.DT_FIN));
            ++QTD_LIN;
            for (qsizetype k = 0; k < e500.RegistroE510.Count(); ++k) {
                const auto& x = e500.RegistroE510.Items(k);
                linha(Linha(*this, QStringLiteral("E510")).T(x.CFOP, 4).T(x.CST_IPI).M(x.VL_CONT_IPI).M(x.VL_BC_IPI).M(x.VL_IPI));
                ++QTD_LIN;
            }
            contar(QStringLiteral("E510"), static_cast<int>(e500.RegistroE510.Count()));
            // E520 comes after all E510 lines of the same period, so the detail by CFOP is
            // complete before the balance and its adjustments.
            for (qsizetype k = 0; k < e500.RegistroE520.Count(); ++k) {
                const auto& x = e500.RegistroE520.Items(k);
                linha(Linha(*this, QStringLiteral("E520"))
                          .M(x.VL_SD_ANT_IPI)
                          .M(x.VL_DEB_IPI)
                          .M(x.VL_CRED_IPI)
                          .M(x.VL_OD_IPI)
                          .M(x.VL_OC_IPI)
                          .M(x.VL_SC_IPI)
                          .M(x.VL_SD_IPI));
                ++QTD_LIN;
                for (qsizetype j = 0; j < x.RegistroE530.Count(); ++j) {
                    const auto& a = x.RegistroE530.Items(j);
                    // The kind of adjustment is written by its ordinal, but the document's origin
                    // goes through origemDocto so that "others" becomes 9.
                    linha(Linha(*this, QStringLiteral("E530")).N(static_cast<int>(a.IND_AJ)).M(a.VL_AJ).T(a.COD_AJ).N(origemDocto(a.IND_DOC)).T(a.NUM_DOC).T(a.DESCR_AJ));
                    ++QTD_LIN;
                    for (qsizetype y = 0; y < a.RegistroE531.Count(); ++y) {
                        const auto& d = a.RegistroE531.Items(y);
                        linha(Linha(*this, QStringLiteral("E531")).T(d.COD_PART).T(d.COD_MOD).T(d.SER).T(d.SUB).T(d.NUM_DOC).Dt(d.DT_DOC).T(d.COD_ITEM).M(d.VL_AJ_ITEM).T(d.CHV_NFE));
                        ++QTD_LIN;
                    }
                    contar(QStringLiteral("E531"), static_cast<int>(a.RegistroE531.Count()));
                }
                contar(QStringLiteral("E530"), static_cast<int>(x.RegistroE530.Count()));
            }
            contar(QStringLiteral("E520"), static_cast<int>(e500.RegistroE520.Count()));
        }
        contar(QStringLiteral("E500"), static_cast<int>(r.RegistroE500.Count()));
    }
    // Counts the E001 line itself. It stands outside the condition because the header is written
    // with or without data; an empty block therefore closes with 2.
    ++QTD_LIN;
}

void TBloco_E::WriteRegistroE990()
{
    extra(OnBeforeWriteRegistroE990);
    ++QTD_LIN;
    linha(Linha(*this, QStringLiteral("E990")).N(QTD_LIN).texto(), OnWriteRegistroE990);
    extra(OnAfterWriteRegistroE990);
}

// ---- Block H ---------------------------------------------------------------------------------

TRegistroH010& TBloco_H::RegistroH010New()
{
    // Same order rule as in the other blocks: an inventory, H005, must be opened before its items.
    // The failure raises Erro, since fiscal is passed as false.
    if (RegistroH001.RegistroH005.isEmpty()) semPai("H010", "H005", false);
    auto& l = RegistroH001.RegistroH005;
    return l.Items(l.Count() - 1).RegistroH010.New();
}

// Finds the item that H011, H020 and H030 belong to: the last one of the last inventory. An H005
// must already exist, and a missing item is reported under the name of the child requested.
TRegistroH010& TBloco_H::ultimoH010(const char* filho)
{
    auto& l = RegistroH001.RegistroH005;
    auto& h005 = l.Items(l.Count() - 1);
    return ultimo(h005.RegistroH010, filho, "H010", false);
}
TRegistroH011& TBloco_H::RegistroH011New() { return ultimoH010("H011").RegistroH011.New(); }
TRegistroH020& TBloco_H::RegistroH020New() { return ultimoH010("H020").RegistroH020.New(); }
TRegistroH030& TBloco_H::RegistroH030New() { return ultimoH010("H030").RegistroH030.New(); }

void TBloco_H::LimpaRegistros()
{
    TVORaSPED::LimpaRegistros();
    RegistroH001 = TRegistroH001 {};
}

// Writes each inventory with its items and their details. Three conditions shape the lines: the
// period's start, its end and the layout version, and they are not interchangeable.
void TBloco_H::WriteRegistroH001()
{
    const TRegistroH001& r = RegistroH001;
    const TRegistro0000& r0 = m_bloco0.Registro0000;
    linha(Linha(*this, QStringLiteral("H001")).N(static_cast<int>(r.IND_MOV)));
    if (r.IND_MOV == TVORaIndMov::imComDados) {
        // Indexed by the ordinal of MOT_INV, whose values start at zero while the codes start at
        // one: ordinal 0 gives "01" and ordinal 5 gives "06".
        static const char* const motivos[] = {"01", "02", "03", "04", "05", "06"};
        const bool h2012 = apos(DT_INI, k20120701);
        const bool layout005 = r0.COD_VER >= V::vlVersao104;
        for (qsizetype i = 0; i < r.RegistroH005.Count(); ++i) {
            const auto& h5 = r.RegistroH005.Items(i);
            Linha l(*this, QStringLiteral("H005"));
            l.Dt(h5.DT_INV).M(h5.VL_INV);
            if (layout005) {
                // The reason for the inventory needs a period that ends in July 2012 or later. The
                // end date is used here, whereas the item details below go by the start date.
                if (DT_FIN.isValid() && DT_FIN >= k20120701) l.T(QString::fromLatin1(motivos[static_cast<int>(h5.MOT_INV)]));
            } else if (r0.IND_PERFIL == TVORaIndPerfil::pfPerfilD) {
                // On the older layouts the column appears for profile D alone, with the fixed code
                // 05; MOT_INV is not consulted. For the other profiles the line ends at the
                // inventory value.
                l.T(QStringLiteral("05"));
            }
            linha(l);
            for (qsizetype k = 0; k < h5.RegistroH010.Count(); ++k) {
                const auto& h10 = h5.RegistroH010.Items(k);
                Linha li(*this, QStringLiteral("H010"));
                li.T(h10.COD_ITEM).T(h10.UNID).V(h10.QTD, 3).V(h10.VL_UNIT, 6).M(h10.VL_ITEM).N(static_cast<int>(h10.IND_PROP)).T(h10.COD_PART).T(h10.TXT_COMPL).T(h10.COD_CTA);
                // The value for income tax purposes was added as the last column for periods
                // starting in 2015.
                if (apos(DT_INI, k20150101)) li.M(h10.VL_ITEM_IR);
                linha(li);
                // H011 depends on the date alone, while H020 and H030 further down also need the
                // newer layout. That is why the two conditions are tested separately.
                if (h2012) {
                    for (qsizetype j = 0; j < h10.RegistroH011.Count(); ++j) {
                        linha(Linha(*this, QStringLiteral("H011")).T(h10.RegistroH011.Items(j).CNPJ));
                        ++QTD_LIN;
                    }
                    contar(QStringLiteral("H011"), static_cast<int>(h10.RegistroH011.Count()));
                }
                if (h2012 && layout005) {
                    for (qsizetype j = 0; j < h10.RegistroH020.Count(); ++j) {
                        const auto& h20 = h10.RegistroH020.Items(j);
                        linha(Linha(*this, QStringLiteral("H020")).T(h20.CST_ICMS).M(h20.BC_ICMS).M(h20.VL_ICMS));
                        ++QTD_LIN;
                    }
                    contar(QStringLiteral("H020"), static_cast<int>(h10.RegistroH020.Count()));
                    for (qsizetype j = 0; j < h10.RegistroH030.Count(); ++j) {
                        const auto& h30 = h10.RegistroH030.Items(j);
                        linha(Linha(*this, QStringLiteral("H030")).V(h30.VL_ICMS_OP, 6).V(h30.VL_BC_ICMS_ST, 6).V(h30.VL_ICMS_ST, 6).V(h30.VL_FCP, 6));
                        ++QTD_LIN;
                    }
                    contar(QStringLiteral("H030"), static_cast<int>(h10.RegistroH030.Count()));
                }
                // The item is counted after its details, and the inventory after its items. The
                // details that were left out by date or version have not been counted either.
                ++QTD_LIN;
            }
            contar(QStringLiteral("H010"), static_cast<int>(h5.RegistroH010.Count()));
            ++QTD_LIN;
        }
        contar(QStringLiteral("H005"), static_cast<int>(r.RegistroH005.Count()));
    }
    ++QTD_LIN;
}

// Must run after WriteRegistroH001, because H001 itself is added to QTD_LIN at the end of that
// method.
void TBloco_H::WriteRegistroH990()
{
    ++QTD_LIN;
    linha(Linha(*this, QStringLiteral("H990")).N(QTD_LIN));
}

// ---- Block 1 ---------------------------------------------------------------------------------

TRegistro1105& TBloco_1::Registro1105New() { return ultimo(Registro1001.Registro1100, "1105", "1100", false).Registro1105.New(); }
// Follows the last export declaration to its last document. A new 1100 has no 1105 yet, so asking
// for a 1110 right after it raises Erro.
TRegistro1110& TBloco_1::Registro1110New()
{
    auto& l = Registro1001.Registro1100;
    auto& r1100 = l.Items(l.Count() - 1);
    return ultimo(r1100.Registro1105, "1110", "1105", false).Registro1110.New();
}
TRegistro1210& TBloco_1::Registro1210New() { return ultimo(Registro1001.Registro1200, "1210", "1200", false).Registro1210.New(); }
TRegistro1255& TBloco_1::Registro1255New() { return ultimo(Registro1001.Registro1250, "1255", "1250", false).Registro1255.New(); }
TRegistro1310& TBloco_1::Registro1310New() { return ultimo(Registro1001.Registro1300, "1310", "1300", false).Registro1310.New(); }
// The path is last 1300, last 1310: a nozzle belongs to the tank added last on the day added last.
// The 1300 must exist first.
TRegistro1320& TBloco_1::Registro1320New()
{
    auto& l = Registro1001.Registro1300;
    auto& r1300 = l.Items(l.Count() - 1);
    return ultimo(r1300.Registro1310, "1320", "1310", false).Registro1320.New();
}
// Seals and nozzles are two sibling lists under the same pump, so 1360 and 1370 may be added in
// either order. The writer puts all the seals first.
TRegistro1360& TBloco_1::Registro1360New() { return ultimo(Registro1001.Registro1350, "1360", "1350", false).Registro1360.New(); }
TRegistro1370& TBloco_1::Registro1370New() { return ultimo(Registro1001.Registro1350, "1370", "1350", false).Registro1370.New(); }
TRegistro1391& TBloco_1::Registro1391New() { return ultimo(Registro1001.Registro1390, "1391", "1390", false).Registro1391.New(); }
TRegistro1510& TBloco_1::Registro1510New() { return ultimo(Registro1001.Registro1500, "1510", "1500", false).Registro1510.New(); }

void TBloco_1::LimpaRegistros()
{
    TVORaSPED::LimpaRegistros();
    Registro1001 = TRegistro1001 {};
}

// Writes the first part of block 1 in ascending register order and leaves the rest to
// escreverRegistros1B. Parents are written before their children but counted after them. The
// layout version comes from block 0, as in block E.
void TBloco_1::WriteRegistro1001()
{
    const TRegistro1001& r = Registro1001;
    const V ver = m_bloco0.Registro0000.COD_VER;
    linha(Linha(*this, QStringLiteral("1001")).N(static_cast<int>(r.IND_MOV)));
    if (r.IND_MOV == TVORaIndMov::imComDados) {
        for (qsizetype i = 0; i < r.Registro1010.Count(); ++i) {
            const auto& x = r.Registro1010.Items(i);
            Linha l(*this, QStringLiteral("1010"));
            l.T(x.IND_EXP).T(x.IND_CCRF).T(x.IND_COMB).T(x.IND_USINA).T(x.IND_VA).T(x.IND_EE).T(x.IND_CART).T(x.IND_FORM).T(x.IND_AER);
            // The yes/no answers grew with the layout: three from 112 and one more from 113. The
            // conditions add to each other, so version 113 gets nine, then three, then one, 13 in
            // all.
            if (ver >= V::vlVersao112) l.T(x.IND_GIAF1).T(x.IND_GIAF3).T(x.IND_GIAF4);
            if (ver >= V::vlVersao113) l.T(x.IND_REST_RESSARC_COMPL_ICMS);
            linha(l);
            ++QTD_LIN;
        }
        contar(QStringLiteral("1010"), static_cast<int>(r.Registro1010.Count()));

        // Indexed by the ordinal of TP_CHC. The codes have gaps, with no 05 and no 15, so index
        // and code drift apart: index 3 is "04", index 4 is "06" and index 13 is "16". A member
        // added to the enum needs its entry at the same place.
        static const char* const chc[] = {"01", "02", "03", "04", "06", "07", "08", "09", "10", "11", "12",
                                          "13", "14", "16", "17", "18", "19", "20", "91", "92", "93", "99"};
        for (qsizetype i = 0; i < r.Registro1100.Count(); ++i) {
            const auto& x = r.Registro1100.Items(i);
            linha(Linha(*this, QStringLiteral("1100"))
                      .N(static_cast<int>(x.IND_DOC))
                      .T(x.NRO_DE)
                      .Dt(x.DT_DE)
                      .N(static_cast<int>(x.NAT_EXP))
                      .T(x.NRO_RE)
                      .Dt(x.DT_RE)
                      .T(x.CHC_EMB)
                      .Dt(x.DT_CHC)
                      .Dt(x.DT_AVB)
                      .T(QString::fromLatin1(chc[static_cast<int>(x.TP_CHC)]))
                      .T(x.PAIS));
            for (qsizetype k = 0; k < x.Registro1105.Count(); ++k) {
                const auto& y = x.Registro1105.Items(k);
                linha(Linha(*this, QStringLiteral("1105")).T(y.COD_MOD).T(y.SERIE).T(y.NUM_DOC).T(y.CHV_NFE).Dt(y.DT_DOC).T(y.COD_ITEM));
                for (qsizetype j = 0; j < y.Registro1110.Count(); ++j) {
                    const auto& z = y.Registro1110.Items(j);
                    linha(Linha(*this, QStringLiteral("1110")).T(z.COD_PART).T(z.COD_MOD).T(z.SER).T(z.NUM_DOC).Dt(z.DT_DOC).T(z.CHV_NFE).T(z.NR_MEMO).V(z.QTD, 3).T(z.UNID));
                    ++QTD_LIN;
                }
                contar(QStringLiteral("1110"), static_cast<int>(y.Registro1110.Count()));
                ++QTD_LIN;
            }
            contar(QStringLiteral("1105"), static_cast<int>(x.Registro1105.Count()));
            ++QTD_LIN;
        }
        contar(QStringLiteral("1100"), static_cast<int>(r.Registro1100.Count()));

        for (qsizetype i = 0; i < r.Registro1200.Count(); ++i) {
            const auto& x = r.Registro1200.Items(i);
            linha(Linha(*this, QStringLiteral("1200")).T(x.COD_AJ_APUR).M(x.SLD_CRED).M(x.CRED_APR).M(x.CRED_RECEB).M(x.CRED_UTIL).M(x.SLD_CRED_FIM));
            for (qsizetype k = 0; k < x.Registro1210.Count(); ++k) {
                const auto& y = x.Registro1210.Items(k);
                linha(Linha(*this, QStringLiteral("1210")).T(y.TIPO_UTIL).T(y.NR_DOC).M(y.VL_CRED_UTIL).T(y.CHV_DOCe));
                ++QTD_LIN;
            }
            contar(QStringLiteral("1210"), static_cast<int>(x.Registro1210.Count()));
            ++QTD_LIN;
        }
        contar(QStringLiteral("1200"), static_cast<int>(r.Registro1200.Count()));

        for (qsizetype i = 0; i < r.Registro1250.Count(); ++i) {
            const auto& x = r.Registro1250.Items(i);
            linha(Linha(*this, QStringLiteral("1250")).M(x.VL_CREDITO_ICMS_OP).M(x.VL_ICMS_ST_REST).M(x.VL_FCP_ST_REST).M(x.VL_ICMS_ST_COMPL).M(x.VL_FCP_ST_COMPL));
            for (qsizetype k = 0; k < x.Registro1255.Count(); ++k) {
                const auto& y = x.Registro1255.Items(k);
                linha(Linha(*this, QStringLiteral("1255")).T(y.COD_MOT_REST_COMPL).M(y.VL_CREDITO_ICMS_OP_MOT).M(y.VL_ICMS_ST_REST_MOT).M(y.VL_FCP_ST_REST_MOT).M(y.VL_ICMS_ST_COMPL_MOT).M(y.VL_FCP_ST_COMPL_MOT));
                ++QTD_LIN;
            }
            contar(QStringLiteral("1255"), static_cast<int>(x.Registro1255.Count()));
            ++QTD_LIN;
        }
        contar(QStringLiteral("1250"), static_cast<int>(r.Registro1250.Count()));

        for (qsizetype i = 0; i < r.Registro1300.Count(); ++i) {
            const auto& x = r.Registro1300.Items(i);
            linha(Linha(*this, QStringLiteral("1300")).T(x.COD_ITEM).Dt(x.DT_FECH).V(x.ESTQ_ABERT, 3).V(x.VOL_ENTR, 3).V(x.VOL_DISP, 3).V(x.VOL_SAIDAS, 3).V(x.ESTQ_ESCR, 3).V(x.VAL_AJ_PERDA, 3).V(x.VAL_AJ_GANHO, 3).V(x.FECH_FISICO, 3));
            // Three levels are nested here: the day's movement, its tanks and each tank's nozzles.
            // Quantities in volume carry three decimals at all three levels.
            for (qsizetype k = 0; k < x.Registro1310.Count(); ++k) {
                const auto& y = x.Registro1310.Items(k);
                linha(Linha(*this, QStringLiteral("1310")).T(y.NUM_TANQUE).V(y.ESTQ_ABERT, 3).V(y.VOL_ENTR, 3).V(y.VOL_DISP, 3).V(y.VOL_SAIDAS, 3).V(y.ESTQ_ESCR, 3).V(y.VAL_AJ_PERDA, 3).V(y.VAL_AJ_GANHO, 3).V(y.FECH_FISICO, 3));
                for (qsizetype j = 0; j < y.Registro1320.Count(); ++j) {
                    const auto& z = y.Registro1320.Items(j);
                    linha(Linha(*this, QStringLiteral("1320")).T(z.NUM_BICO).T(z.NR_INTERV).T(z.MOT_INTERV).T(z.NOM_INTERV).T(z.CNPJ_INTERV).T(z.CPF_INTERV).V(z.VAL_FECHA, 3).V(z.VAL_ABERT, 3).V(z.VOL_AFERI, 3).V(z.VOL_VENDAS, 3));
                    ++QTD_LIN;
                }
                contar(QStringLiteral("1320"), static_cast<int>(y.Registro1320.Count()));
                ++QTD_LIN;
            }
            contar(QStringLiteral("1310"), static_cast<int>(x.Registro1310.Count()));
            ++QTD_LIN;
        }
        contar(QStringLiteral("1300"), static_cast<int>(r.Registro1300.Count()));

        for (qsizetype i = 0; i < r.Registro1350.Count(); ++i) {
            const auto& x = r.Registro1350.Items(i);
            linha(Linha(*this, QStringLiteral("1350")).T(x.SERIE).T(x.FABRICANTE).T(x.MODELO).N(static_cast<int>(x.TIPO_MEDICAO)));
            for (qsizetype k = 0; k < x.Registro1360.Count(); ++k) {
                linha(Linha(*this, QStringLiteral("1360")).T(x.Registro1360.Items(k).NUM_LACRE).Dt(x.Registro1360.Items(k).DT_APLICACAO));
                ++QTD_LIN;
            }
            contar(QStringLiteral("1360"), static_cast<int>(x.Registro1360.Count()));
            for (qsizetype k = 0; k < x.Registro1370.Count(); ++k) {
                const auto& y = x.Registro1370.Items(k);
                linha(Linha(*this, QStringLiteral("1370")).T(y.NUM_BICO).T(y.COD_ITEM).T(y.NUM_TANQUE));
                ++QTD_LIN;
            }
            contar(QStringLiteral("1370"), static_cast<int>(x.Registro1370.Count()));
            ++QTD_LIN;
        }
        contar(QStringLiteral("1350"), static_cast<int>(r.Registro1350.Count()));

        for (qsizetype i = 0; i < r.Registro1390.Count(); ++i) {
            const auto& x = r.Registro1390.Items(i);
            linha(Linha(*this, QStringLiteral("1390")).T(x.COD_PROD));
            for (qsizetype k = 0; k < x.Registro1391.Count(); ++k) {
                const auto& y = x.Registro1391.Items(k);
                Linha l(*this, QStringLiteral("1391"));
                l.Dt(y.DT_REGISTRO).M(y.QTD_MOID).M(y.ESTQ_INI).M(y.QTD_PRODUZ).M(y.ENT_ANID_HID).M(y.OUTR_ENTR).M(y.PERDA).M(y.CONS).M(y.SAI_ANI_HID).M(y.SAIDAS).M(y.ESTQ_FIN).M(y.ESTQ_INI_MEL).M(y.PROD_DIA_MEL).M(y.UTIL_MEL).M(y.PROD_ALC_MEL).T(y.OBS);
                // These three columns depend on the layout version and not on the date, and they
                // come after the remark, which older layouts have as their last field.
                if (ver >= V::vlVersao113) l.T(y.COD_ITEM).N(y.TP_RESIDUO, 0, true).M(y.QTD_RESIDUO);
                linha(l);
                ++QTD_LIN;
            }
            contar(QStringLiteral("1391"), static_cast<int>(x.Registro1391.Count()));
            ++QTD_LIN;
        }
        contar(QStringLiteral("1390"), static_cast<int>(r.Registro1390.Count()));

        for (qsizetype i = 0; i < r.Registro1400.Count(); ++i) {
            const auto& x = r.Registro1400.Items(i);
            linha(Linha(*this, QStringLiteral("1400")).T(x.COD_ITEM).T(x.MUN).M(x.VALOR));
            ++QTD_LIN;
        }
        contar(QStringLiteral("1400"), static_cast<int>(r.Registro1400.Count()));

        // Class of consumption, indexed by ordinal: 0 gives "01" and 7 gives "08".
        static const char* const classes[] = {"01", "02", "03", "04", "05", "06", "07", "08"};
        for (qsizetype i = 0; i < r.Registro1500.Count(); ++i) {
            const auto& x = r.Registro1500.Items(i);
            // A connection type that was not set is written as 1, so the field is filled for each
            // document. The other members go out with their ordinal.
            const int ligacao = x.TP_LIGACAO == TVORaTpLigacao::tlNenhum ? 1 : static_cast<int>(x.TP_LIGACAO);
            linha(Linha(*this, QStringLiteral("1500"))
                      .T(x.IND_OPER)
                      .T(x.IND_EMIT)
                      .T(x.COD_PART)
                      .T(x.COD_MOD)
                      .T(CodSitToStr(x.COD_SIT))
                      .T(x.SER)
                      .T(x.SUB)
                      .T(QString::fromLatin1(classes[static_cast<int>(x.COD_CONS)]))
                      .T(x.NUM_DOC)
                      .Dt(x.DT_DOC)
                      .Dt(x.DT_E_S)
                      .M(x.VL_DOC)
                      .M(x.VL_DESC)
                      .M(x.VL_FORN)
                      .M(x.VL_SERV_NT)
                      .M(x.VL_TERC)
                      .M(x.VL_DA)
                      .M(x.VL_BC_ICMS)
                      .M(x.VL_ICMS)
                      .M(x.VL_BC_ICMS_ST)
                      .M(x.VL_ICMS_ST)
                      .T(x.COD_INF)
                      .M(x.VL_PIS)
                      .M(x.VL_COFINS)
                      .N(ligacao)
                      .T(GrupoTensaoToStr(x.COD_GRUPO_TENSAO)));
            for (qsizetype k = 0; k < x.Registro1510.Count(); ++k) {
                const auto& y = x.Registro1510.Items(k);
                linha(Linha(*this, QStringLiteral("1510"))
                          .T(y.NUM_ITEM)
                          .T(y.COD_ITEM)
                          .T(y.COD_CLASS)
                          .V(y.QTD, 3)
                          .T(y.UNID)
                          .M(y.VL_ITEM)
                          .M(y.VL_DESC)
                          .T(y.CST_ICMS, 3)
                          .T(y.CFOP, 4)
                          .M(y.VL_BC_ICMS)
                          .M(y.ALIQ_ICMS)
                          .M(y.VL_ICMS)
                          .M(y.VL_BC_ICMS_ST)
                          .M(y.ALIQ_ST)
                          .M(y.VL_ICMS_ST)
                          .N(static_cast<int>(y.IND_REC))
                          .T(y.COD_PART)
                          .M(y.VL_PIS)
                          .M(y.VL_COFINS)
                          .T(y.COD_CTA));
                ++QTD_LIN;
            }
            contar(QStringLiteral("1510"), static_cast<int>(x.Registro1510.Count()));
            ++QTD_LIN;
        }
        contar(QStringLiteral("1500"), static_cast<int>(r.Registro1500.Count()));
        // Writes the remaining registers of the block after the 1500 group. It is called just when
        // the block has data, and before the 1001 line is counted.
        escreverRegistros1B();
    }
    ++QTD_LIN;
}

// Closes block 1 with its total, itself included. It must come after WriteRegistro1001 has
// returned, since the lines of both parts have to be in QTD_LIN by then.
void TBloco_1::WriteRegistro1990()
{
    ++QTD_LIN;
    linha(Linha(*this, QStringLiteral("1990")).N(QTD_LIN));
}

// ---- Frames ----------------------------------------------------------------------------------

} // namespace quorel::spedfiscal
