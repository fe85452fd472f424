// Code tables of the fiscal formats: the generic lookups, every codec, the descriptions, the
// event codes with their per-family registry, and the distribution schema names.
#include "fiscal/core/xml/conversao.h"
#include "fiscal/core/tables/tabelas.h"

#include "base/errors.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <tuple>

using namespace quorel;

// googletest finds PrintTo through the namespace of the printed type. QString belongs to the
// global one, so this stands outside any namespace, while the overload for DescritorCodec has to
// be inside quorel.
[[maybe_unused]] static void PrintTo(const QString& texto, std::ostream* saida)
{
    *saida << '"' << texto.toStdString() << '"';
}

namespace quorel {
// Names the codec in failure messages instead of dumping its bytes.
[[maybe_unused]] static void PrintTo(const DescritorCodec& codec, std::ostream* saida)
{
    *saida << codec.nome.toStdString();
}
} // namespace quorel

namespace {

// ----- the generic lookups ------------------------------------------------------------------

enum class Cor : std::uint8_t {
    // The values are 0, 1 and 2 in this order, and the array of names used with EnumeradoToStr2
    // below must follow it, because that lookup goes by position.
    azul,
    verde,
    vermelho
};

// Each row is there for a reason. The first row is not the enum's zero value, so a fallback to the
// first row can be told from a fallback to zero. Two codes differ only in letter case, and azul
// has two codes.
constexpr LinhaTabela<Cor> TabelaCores[] = {
    {Cor::verde, u"v"}, {Cor::azul, u"a"}, {Cor::vermelho, u"V"}, {Cor::azul, u"b"}};

// Fixes the rules that the generic lookups follow in both directions. A failed read still returns
// a usable value, so ok is the only sign that the code was unknown.
TEST(ConversaoGenerica, LastMatchWinsAndUnknownGivesTheFirstRow)
{
    bool ok = false;
    // "v" and "V" both match without regard to case; the later row decides.
    EXPECT_EQ(StrToEnumerado(ok, u"v", TabelaCores), Cor::vermelho);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToEnumerado(ok, u"a", TabelaCores), Cor::azul);
    EXPECT_TRUE(ok);
    // No trimming: a blank makes the code unknown; the first row's value comes back.
    EXPECT_EQ(StrToEnumerado(ok, u" a", TabelaCores), Cor::verde);
    EXPECT_FALSE(ok);
    // An empty code is looked up like any other. This table has no row for it, so it counts as
    // unknown.
    EXPECT_EQ(StrToEnumerado(ok, u"", TabelaCores), Cor::verde);
    EXPECT_FALSE(ok);

    // Writing: the last row of a value decides; a value without a row gives an empty text.
    EXPECT_EQ(EnumeradoToStr(Cor::azul, TabelaCores), QStringLiteral("b"));
    EXPECT_EQ(EnumeradoToStr(Cor::verde, TabelaCores), QStringLiteral("v"));
    // No row has the value 7. The enum has a fixed underlying type, so the cast itself is well
    // defined.
    EXPECT_EQ(EnumeradoToStr(static_cast<Cor>(7), TabelaCores), QString());

    // A code written out is the table's own text: a copy changed by whoever holds it leaves the
    // table as it was, reads terminated as UTF-16, and an empty code stays apart from no code.
    QString codigo = EnumeradoToStr(Cor::azul, TabelaCores);
    // Writes into the returned text. The table's characters must not change with it, which the
    // second read of azul below confirms.
    codigo[0] = u'x';
    codigo.append(u"yz");
    EXPECT_EQ(codigo, u"xyz");
    EXPECT_EQ(EnumeradoToStr(Cor::azul, TabelaCores), QStringLiteral("b"));
    // A view built from a bare pointer runs up to the terminating zero, so a missing terminator
    // would show here as extra characters after "V".
    EXPECT_EQ(QStringView(EnumeradoToStr(Cor::vermelho, TabelaCores).utf16()), u"V");
    constexpr LinhaTabela<Cor> TabelaComVazio[] = {{Cor::verde, u""}, {Cor::azul, u"a"}};
    EXPECT_TRUE(EnumeradoToStr(Cor::verde, TabelaComVazio).isEmpty());
    // Both results are empty, and only isNull tells them apart: verde has a row with an empty
    // code, while vermelho has no row at all.
    EXPECT_FALSE(EnumeradoToStr(Cor::verde, TabelaComVazio).isNull());
    EXPECT_TRUE(EnumeradoToStr(Cor::vermelho, TabelaComVazio).isNull());

    constexpr QStringView nomes[] = {u"azul", u"verde", u"vermelho"};
    // This form has no rows to search: the value 2 picks the third name.
    EXPECT_EQ(EnumeradoToStr2(Cor::vermelho, std::span<const QStringView>(nomes)), QStringLiteral("vermelho"));
}

// ----- every codec, through one generic check -----------------------------------------------

class TodosOsCodecs : public ::testing::TestWithParam<DescritorCodec> { };

// The value the reading table gives for a code: the last row that matches it.
std::optional<int> valorLido(const QList<QPair<int, QString>>& leitura, const QString& codigo)
{
    // Each later match overwrites the earlier one, so the last row wins, and no match leaves the
    // optional empty. It restates the reading rule independently of the codec, which gives the
    // test below something to compare with.
    std::optional<int> valor;
    for (const auto& [ordinal, texto] : leitura) {
        // The whole text is compared without trimming, so a code with a blank in front does not
        // match.
        if (texto.compare(codigo, Qt::CaseInsensitive) == 0)
            valor = ordinal;
    }
    return valor;
}

// Runs once for each codec in the catalogue. A descriptor brings its writing table, its reading
// table and the two conversion functions, and the test checks the functions against the tables in
// both directions.
TEST_P(TodosOsCodecs, RoundTripsAndRejectsUnknownCodes)
{
    const DescritorCodec& codec = GetParam();
    // The tables must have rows, because first() and last() are called on the reading table below
    // and are not valid on an empty list.
    ASSERT_FALSE(codec.escrita.isEmpty());
    ASSERT_FALSE(codec.leitura.isEmpty());
    // Some codecs read by a table other than the one they write by. The ICMS codec, for instance,
    // writes "90" for a value that it reads from "91". A value need not survive the round trip
    // there, so the strict checks are limited to codecs with a single table.
    const bool mesmaTabela = codec.escrita == codec.leitura;

    // Counts the rows of each value. Where a value has several codes only one of them can be
    // written, so the exact comparison of codes is limited to values with one row.
    std::map<int, int> linhasPorValor;
    for (const auto& linha : codec.escrita)
        ++linhasPorValor[linha.first];

    for (const auto& [ordinal, codigo] : codec.escrita) {
        SCOPED_TRACE(testing::Message() << "value " << ordinal << " code \"" << codigo.toStdString() << '"');
        const QString escrito = codec.paraTexto(ordinal);
        if (linhasPorValor[ordinal] == 1) {
            EXPECT_EQ(escrito, codigo);
        }

        // value -> code -> value
        bool ok = false;
        // Whatever was written must at least be readable, even where the two tables differ.
        const int lido = codec.deTexto(ok, escrito);
        EXPECT_TRUE(ok);
        if (mesmaTabela) {
            // With a single table this also fails when two values share a code, since the later
            // row would win and give the other value.
            EXPECT_EQ(lido, ordinal);
        }
    }

    for (const auto& [ordinal, codigo] : codec.leitura) {
        SCOPED_TRACE(testing::Message() << "code \"" << codigo.toStdString() << '"');
        bool ok = false;
        const int lido = codec.deTexto(ok, codigo);
        EXPECT_TRUE(ok);
        // The code comes from the reading table itself, so valorLido always finds a row and
        // value() cannot throw.
        EXPECT_EQ(lido, valorLido(codec.leitura, codigo).value());
        // Letter case does not matter on reading.
        EXPECT_EQ(codec.deTexto(ok, codigo.toLower()), lido);
        EXPECT_TRUE(ok);
        // code -> value -> code, where the code is the only one of its value
        if (mesmaTabela && linhasPorValor[lido] == 1) {
            EXPECT_EQ(codec.paraTexto(lido), codigo);
        }
    }

    // Unknown codes, including a known one with a blank in front: the first row's value, ok false.
    const QStringList desconhecidos = {QStringLiteral("#?"), QStringLiteral(" ") + codec.leitura.last().second,
                                       QStringLiteral("999999")};
    for (const QString& desconhecido : desconhecidos) {
        SCOPED_TRACE(desconhecido.toStdString());
        // Starts as true, so finding it false afterwards proves that the codec set it.
        bool ok = true;
        EXPECT_EQ(codec.deTexto(ok, desconhecido), codec.leitura.first().first);
        EXPECT_FALSE(ok);
    }

    // A value with no row writes an empty text.
    bool semLinha = true;
    // The check needs a value without a row. 200 serves for that, but the table is searched first,
    // so a codec that did have it would skip the check and not fail it.
    for (const auto& linha : codec.escrita)
        semLinha = semLinha && linha.first != 200;
    if (semLinha) {
        EXPECT_EQ(codec.paraTexto(200), QString());
    }
}

// Creates one test for each codec and names it after the codec. googletest requires these names to
// be unique and made of letters, digits or underscores, so a codec's name has to meet that as
// well.
INSTANTIATE_TEST_SUITE_P(Tabelas, TodosOsCodecs, ::testing::ValuesIn(CatalogoCodecs()),
                         [](const ::testing::TestParamInfo<DescritorCodec>& parametro) {
    return parametro.param.nome.toStdString();
});

// ----- the published codes, value by value in declaration order -------------------------------

// Codes of the declared values 0, 1, 2, ... joined by commas, as the layouts publish them.
const std::map<QString, QString> CodigosPublicados = {
    {QStringLiteral("IndpagToStr"), QStringLiteral("0,1,2,")},
    {QStringLiteral("TpImpToStr"), QStringLiteral("0,1,2,3,4,5")},
    {QStringLiteral("TpEmisToStr"), QStringLiteral("1,2,3,4,5,6,7,8,9")},
    {QStringLiteral("TpAmbToStr"), QStringLiteral("1,2")},
    {QStringLiteral("procEmiToStr"), QStringLiteral("0,1,2,3")},
    {QStringLiteral("tpNFToStr"), QStringLiteral("0,1")},
    {QStringLiteral("DestinoOperacaoToStr"), QStringLiteral("1,2,3")},
    {QStringLiteral("ConsumidorFinalToStr"), QStringLiteral("0,1")},
    {QStringLiteral("PresencaCompradorToStr"), QStringLiteral("0,1,2,3,4,5,9")},
    {QStringLiteral("indIEDestToStr"), QStringLiteral("1,2,9")},
    {QStringLiteral("ECFModRefToStr"), QStringLiteral(",2B,2C,2D")},
    {QStringLiteral("TipoAutorToStr"), QStringLiteral("1,2,3,5,6,9")},
    {QStringLiteral("IndOperacaoToStr"), QStringLiteral("1,2,3")},
    {QStringLiteral("TIndicadorToStr"), QStringLiteral("1,0")},
    {QStringLiteral("OrigToStr"), QStringLiteral("0,1,2,3,4,5,6,7,8,9,")},
    {QStringLiteral("CSOSNIcmsToStr"), QStringLiteral(",101,102,103,201,202,203,300,400,500,900")},
    {QStringLiteral("modBCToStr"), QStringLiteral("0,1,2,3,")},
    {QStringLiteral("CSTIPIToStr"), QStringLiteral("00,49,50,99,01,02,03,04,05,51,52,53,54,55")},
    {QStringLiteral("CSTPISToStr"), QStringLiteral("01,02,03,04,05,06,07,08,09,49,50,51,52,53,54,55,56,"
                                                   "60,61,62,63,64,65,66,67,70,71,72,73,74,75,98,99")},
    {QStringLiteral("CSTCOFINSToStr"), QStringLiteral("01,02,03,04,05,06,07,08,09,49,50,51,52,53,54,55,56,"
                                                      "60,61,62,63,64,65,66,67,70,71,72,73,74,75,98,99")},
    {QStringLiteral("indSomaPISSTToStr"), QStringLiteral(",0,1")},
    {QStringLiteral("indSomaCOFINSSTToStr"), QStringLiteral(",0,1")},
    {QStringLiteral("indProcToStr"), QStringLiteral("0,1,2,3,9")},
    {QStringLiteral("ISSQNcSitTribToStr"), QStringLiteral(",N,R,S,I")},
    {QStringLiteral("indISSToStr"), QStringLiteral("1,2,3,4,5,6,7")},
    {QStringLiteral("indIncentivoToStr"), QStringLiteral("1,2")},
    {QStringLiteral("indRatISSQNToStr"), QStringLiteral("S,N")},
    {QStringLiteral("indRegraToStr"), QStringLiteral("A,T")},
    {QStringLiteral("FormaPagamentoToStr"), QStringLiteral("01,02,03,04,05,10,11,12,13,14,15,16,17,18,19,90,98,99")},
    {QStringLiteral("tpIntegraToStr"), QStringLiteral(",1,2")},
    {QStringLiteral("CodigoMPToStr"), QStringLiteral("01,02,03,04,05,10,11,12,13,15,16,17,18,19,90,99")},
    {QStringLiteral("TipoViaTranspToStr"), QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13")},
    {QStringLiteral("TipoIntermedioToStr"), QStringLiteral("1,2,3")},
    {QStringLiteral("TpRodadoToStr"), QStringLiteral("00,01,02,03,04,05,06")},
    {QStringLiteral("TpCarroceriaToStr"), QStringLiteral("00,01,02,03,04,05")},
    {QStringLiteral("ModeloNFToStr"), QStringLiteral("01,04")},
    {QStringLiteral("UnidTranspToStr"), QStringLiteral("1,2,3,4,5,6,7")},
    {QStringLiteral("UnidCargaToStr"), QStringLiteral("1,2,3,4")},
    {QStringLiteral("TpPropToStr"), QStringLiteral("0,1,2")},
    {QStringLiteral("UnidMedToStr"), QStringLiteral("00,01,02,03,04,05")},
    {QStringLiteral("TpModalToStr"), QStringLiteral("01,02,03,04,05,06")},
    {QStringLiteral("TpNavegacaoToStr"), QStringLiteral("0,1")},
    {QStringLiteral("indTotToStr"), QStringLiteral("1,0")},
    {QStringLiteral("CRTToStr"), QStringLiteral("1,2,3")},
    {QStringLiteral("RegTribToStr"), QStringLiteral("1,3")},
    {QStringLiteral("RegTribISSQNToStr"), QStringLiteral("1,2,3,4,5,6,0")},
    {QStringLiteral("modBCSTToStr"), QStringLiteral("0,1,2,3,4,5,6")},
    {QStringLiteral("motDesICMSToStr"), QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,16,90")},
    {QStringLiteral("BandeiraCartaoToStr"), QStringLiteral("01,02,03,04,05,06,07,08,09,10,11,12,13,14,15,16,17,18,19,"
                                                           "20,21,22,23,24,25,26,27,99")},
    {QStringLiteral("CSTICMSToStr"), QStringLiteral("00,10,20,30,40,41,45,50,51,60,70,80,81,90,10,90,41,,90,SN,60,"
                                                    "02,15,53,61")},
};

// Compares each codec with a list written out by hand, which catches a wrong table row that the
// generic test above would accept, because that one takes its expectations from the tables
// themselves.
TEST(CodigosPublicados, EveryCodecWritesThePublishedCodeOfEachDeclaredValue)
{
    // Every codec of the catalogue is listed here, and nothing else.
    std::map<QString, const DescritorCodec*> porNome;
    for (const DescritorCodec& codec : CatalogoCodecs())
        porNome[codec.nome] = &codec;
    // Equal sizes here and the ASSERT on every listed name below together mean that the two sets
    // of names are the same. A codec added to the catalogue fails until its codes are listed too.
    EXPECT_EQ(porNome.size(), CodigosPublicados.size());

    for (const auto& [nome, codigos] : CodigosPublicados) {
        SCOPED_TRACE(nome.toStdString());
        ASSERT_TRUE(porNome.count(nome));
        const DescritorCodec& codec = *porNome[nome];
        // split keeps empty parts, and the lists depend on it: "0,1,2," stands for four values,
        // the last with an empty code, and ",2B,2C,2D" begins with an empty one.
        const QStringList esperados = codigos.split(QLatin1Char(','));
        QStringList escritos;
        // The place in the list is the value itself. "1,0" for TIndicadorToStr therefore means
        // that value 0 is written as "1" and value 1 as "0".
        for (int ordinal = 0; ordinal < esperados.size(); ++ordinal)
            escritos << codec.paraTexto(ordinal);
        // Joining the codes again makes a failure show both complete lists, not just the first
        // difference.
        EXPECT_EQ(escritos.join(QLatin1Char(',')), codigos);
        // The value after the last declared one has no code (or is the 255 of "not informed").
        EXPECT_EQ(codec.paraTexto(static_cast<int>(esperados.size())), QString());
    }
}

TEST(CodigosPublicados, NotInformedValuesAreTheEmptyCode)
{
    bool ok = false;
    // The value lies far away from the consecutive ones, so it has no place in the list of codes
    // above and is checked here.
    EXPECT_EQ(static_cast<int>(TpcnBandeiraCartao::bcNaoInformado), 255);
    EXPECT_EQ(BandeiraCartaoToStr(TpcnBandeiraCartao::bcNaoInformado), QString());
    // An empty text is a known code for this codec: it is matched, ok is true, and the value is
    // not a fallback.
    EXPECT_EQ(StrToBandeiraCartao(ok, QString()), TpcnBandeiraCartao::bcNaoInformado);
    EXPECT_TRUE(ok);
    // "28" has no row, so the first row's value comes back. A caller that ignores ok would take it
    // for a real bcVisa.
    EXPECT_EQ(StrToBandeiraCartao(ok, QStringLiteral("28")), TpcnBandeiraCartao::bcVisa);
    EXPECT_FALSE(ok);

    EXPECT_EQ(modBCSTToStr(TpcnDeterminacaoBaseIcmsST::dbisNaoInformado), QString());
    EXPECT_EQ(StrTomodBCST(ok, QString()), TpcnDeterminacaoBaseIcmsST::dbisNaoInformado);
    EXPECT_TRUE(ok);
    EXPECT_EQ(motDesICMSToStr(TpcnMotivoDesoneracaoICMS::mdiNaoInformado), QString());
    EXPECT_EQ(StrTomotDesICMS(ok, QString()), TpcnMotivoDesoneracaoICMS::mdiNaoInformado);
    EXPECT_TRUE(ok);
    // The published codes jump from 12 to 16 at this point, so code and value are not the same
    // number.
    EXPECT_EQ(StrTomotDesICMS(ok, QStringLiteral("16")), TpcnMotivoDesoneracaoICMS::mdiOlimpiadaRio2016);
}

TEST(CodigosPublicados, CasesNamedForTheCodecs)
{
    bool ok = true;
    // An unknown code gives the first row, which is taProducao here. Only ok shows that the text
    // did not name it.
    EXPECT_EQ(StrToTpAmb(ok, QStringLiteral("3")), TpcnTipoAmbiente::taProducao);
    EXPECT_FALSE(ok);
    // Codes are not trimmed on reading, so a blank in front is enough to make a valid "1" unknown.
    EXPECT_EQ(StrToTpAmb(ok, QStringLiteral(" 1")), TpcnTipoAmbiente::taProducao);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToTpAmb(ok, QStringLiteral("2")), TpcnTipoAmbiente::taHomologacao);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTpAmb(QStringLiteral("2")), TpcnTipoAmbiente::taHomologacao); // readers ignore ok

    EXPECT_EQ(StrToISSQNcSitTrib(ok, QStringLiteral("n")), TpcnISSQNcSitTrib::ISSQNcSitTribNORMAL);
    EXPECT_TRUE(ok);

    // Tax regime: the normal regime is written "3", and both "" and "3" read as it.
    EXPECT_EQ(CRTToStr(TpcnCRT::crtRegimeNormal), QStringLiteral("3"));
    EXPECT_EQ(StrToCRT(ok, QString()), TpcnCRT::crtRegimeNormal);
    EXPECT_TRUE(ok);
    // The value is the same as for the valid "3" and for the empty text, so ok alone tells this
    // case apart.
    EXPECT_EQ(StrToCRT(ok, QStringLiteral("4")), TpcnCRT::crtRegimeNormal);
    EXPECT_FALSE(ok);
    EXPECT_EQ(RegTribToStr(TpcnRegTrib::RTRegimeNormal), QStringLiteral("3"));
    // "0" is not among the codes this codec writes, which are "1" and "3", yet it is accepted on
    // reading and sets ok.
    EXPECT_EQ(StrToRegTrib(ok, QStringLiteral("0")), TpcnRegTrib::RTRegimeNormal);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToRegTribISSQN(ok, QStringLiteral("9")), TpcnRegTribISSQN::RTISSNenhum);
    EXPECT_FALSE(ok);
    // An unknown text gives the value that leaves the item out of the total, with ok false.
    EXPECT_EQ(StrToindTot(ok, QStringLiteral("x")), TpcnIndicadorTotal::itNaoSomaTotalNFe);
    EXPECT_FALSE(ok);

    EXPECT_EQ(StrToFormaPagamento(ok, QStringLiteral("17")), TpcnFormaPagamento::fpPagamentoInstantaneo);
    // "19" is followed by "90" in the published list, so "20" is unknown and falls back to the
    // first row.
    EXPECT_EQ(StrToFormaPagamento(ok, QStringLiteral("20")), TpcnFormaPagamento::fpDinheiro);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToTipoViaTransp(ok, QStringLiteral("13")), TpcnTipoViaTransp::tvPorReboque);
    EXPECT_EQ(StrToCSTPIS(ok, QStringLiteral("75")), TpcnCstPis::pis75);
    EXPECT_EQ(StrToECFModRef(ok, QStringLiteral("2c")), TpcnECFModRef::ECFModRef2C);
    // ok holds the outcome of the latest call only, so this speaks for the lower-case "2c" and not
    // for the reads above it.
    EXPECT_TRUE(ok);
}

// Several ICMS values are written with the same code, as "90" is for cst90, cstICMSOutraUF and
// cstPart90. Reading could not choose between them, so the variants have codes for reading that
// are never written.
TEST(CodigosPublicados, IcmsSituationReadsItsVariantsByCodesOfTheirOwn)
{
    bool ok = false;
    EXPECT_EQ(CSTICMSToStr(TpcnCSTIcms::cstICMSOutraUF), QStringLiteral("90"));
    // "91" is the reading code of the value that was just written as "90"; the plain "90" belongs
    // to cst90.
    EXPECT_EQ(StrToCSTICMS(ok, QStringLiteral("91")), TpcnCSTIcms::cstICMSOutraUF);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToCSTICMS(ok, QStringLiteral("90")), TpcnCSTIcms::cst90);
    EXPECT_EQ(StrToCSTICMS(ok, QStringLiteral("10PART")), TpcnCSTIcms::cstPart10);
    EXPECT_TRUE(ok);
    // The suffix is matched in any letter case, like the rest of the code.
    EXPECT_EQ(StrToCSTICMS(ok, QStringLiteral("90part")), TpcnCSTIcms::cstPart90);
    EXPECT_EQ(StrToCSTICMS(ok, QStringLiteral("41rep")), TpcnCSTIcms::cstRep41);
    EXPECT_EQ(StrToCSTICMS(ok, QStringLiteral("60rep")), TpcnCSTIcms::cstRep60);
    // Written code and read value can differ for the variants.
    EXPECT_EQ(CSTICMSToStr(TpcnCSTIcms::cstPart10), QStringLiteral("10"));
    // Writing a variant and reading it back gives the plain value: cstPart10 becomes "10", and
    // "10" reads as cst10. Code that needs the variant has to keep the value or read the suffixed
    // code.
    EXPECT_EQ(StrToCSTICMS(ok, CSTICMSToStr(TpcnCSTIcms::cstPart10)), TpcnCSTIcms::cst10);

    // The unknown "99" and the empty text both give cstVazio. Only ok separates a wrong code from
    // one that was left out.
    EXPECT_EQ(StrToCSTICMS(ok, QStringLiteral("99")), TpcnCSTIcms::cstVazio);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToCSTICMS(ok, QString()), TpcnCSTIcms::cstVazio);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToCSTICMS(ok, QStringLiteral("sn")), TpcnCSTIcms::cstICMSSN);
}

TEST(CodigosPublicados, GroupPositionsOfTheIcmsLayout)
{
    using enum TpcnCSTIcms;
    // Several situations share a position: 40, 41 and 50 are all at "06", the two Part values at
    // "10a" and the two Rep values at "10b". An empty position means that the value has none,
    // which goes for cstVazio, cst45, cstICMSOutraUF and cstICMSSN.
    const std::pair<TpcnCSTIcms, const char*> posicoes[] = {
        {cstVazio, ""}, {cst00, "02"}, {cst10, "03"}, {cst20, "04"}, {cst30, "05"}, {cst40, "06"}, {cst41, "06"}, {cst45, ""}, {cst50, "06"}, {cst51, "07"}, {cst60, "08"}, {cst70, "09"}, {cst80, "10"}, {cst81, "11"}, {cst90, "12"}, {cstICMSOutraUF, ""}, {cstICMSSN, ""}, {cstPart10, "10a"}, {cstPart90, "10a"}, {cstRep41, "10b"}, {cstRep60, "10b"}, {cst02, "13"}, {cst15, "14"}, {cst53, "15"}, {cst61, "16"}};
    // Prints the number of the value on failure, since values with the same position could not be
    // told apart from the texts.
    for (const auto& [valor, posicao] : posicoes)
        EXPECT_EQ(CSTICMSToStrTagPos(valor), QLatin1String(posicao)) << static_cast<int>(valor);

    EXPECT_EQ(CSTICMSToStrTagPosText(cstVazio), QStringLiteral("VAZIO"));
    // The expected text is compared letter by letter, including its accents and capitals, so a
    // changed description has to be changed here as well.
    EXPECT_EQ(CSTICMSToStrTagPosText(cst80),
              QStringLiteral("80 - RESPONSABILIDADE DO RECOLHIMENTO DO ICMS ATRIBUÍDO AO TOMADOR OU 3° POR ST"));
    EXPECT_EQ(CSTICMSToStrTagPosText(cst61),
              QStringLiteral("61 - Tributação monofásica sobre combustíveis cobrada anteriormente"));

    using enum TpcnCSOSNIcms;
    // Each row gives the value, the suffix of its group and the position. Codes 102, 103, 300 and
    // 400 share group "102" at "10d", and 202 and 203 share "202" at "10f", so the suffix is not
    // always the value's own code.
    const std::tuple<TpcnCSOSNIcms, const char*, const char*> grupos[] = {
        {csosnVazio, "", ""}, {csosn101, "101", "10c"}, {csosn102, "102", "10d"}, {csosn103, "102", "10d"}, {csosn201, "201", "10e"}, {csosn202, "202", "10f"}, {csosn203, "202", "10f"}, {csosn300, "102", "10d"}, {csosn400, "102", "10d"}, {csosn500, "500", "10g"}, {csosn900, "900", "10h"}};
    for (const auto& [valor, sufixo, id] : grupos) {
        EXPECT_EQ(CSOSNToStrTagPos(valor), QLatin1String(sufixo)) << static_cast<int>(valor);
        EXPECT_EQ(CSOSNToStrID(valor), QLatin1String(id)) << static_cast<int>(valor);
    }
}

TEST(Descricoes, PrintedTextsOfPaymentsCardsAndTransport)
{
    using enum TpcnFormaPagamento;
    // fpOutro has a general text that a description passed by the caller replaces. For a named
    // kind such as fpDinheiro the passed text is ignored.
    EXPECT_EQ(FormaPagamentoToDescricao(fpOutro, QString()), QStringLiteral("Outro"));
    EXPECT_EQ(FormaPagamentoToDescricao(fpOutro, QStringLiteral("Permuta")), QStringLiteral("Permuta"));
    EXPECT_EQ(FormaPagamentoToDescricao(fpDinheiro, QStringLiteral("Permuta")), QStringLiteral("Dinheiro"));
    // The second argument may be left out for kinds that do not use it.
    EXPECT_EQ(FormaPagamentoToDescricao(fpDepositoBancario), QStringLiteral("Deposito Bancário"));
    EXPECT_EQ(FormaPagamentoToDescricao(fpPagamentoInstantaneo), QStringLiteral("Pagamento Instantâneo (PIX)"));
    EXPECT_EQ(FormaPagamentoToDescricao(fpRegimeEspecial), QStringLiteral("Regime Especial NFF"));
    EXPECT_EQ(FormaPagamentoToDescricao(fpProgramaFidelidade), QStringLiteral("Programa Fidelidade"));

    // This table words some entries differently from the one above, for example "Programa de
    // Fidelidade" against "Programa Fidelidade", so the expected texts cannot be shared between
    // the two functions.
    EXPECT_EQ(CodigoMPToDescricao(TpcnCodigoMP::mpDepositoBancario), QStringLiteral("Depósito Bancário"));
    EXPECT_EQ(CodigoMPToDescricao(TpcnCodigoMP::mpProgramaFidelidade), QStringLiteral("Programa de Fidelidade"));
    EXPECT_EQ(CodigoMPToDescricao(TpcnCodigoMP::mpOutros), QStringLiteral("Outros"));

    EXPECT_EQ(BandeiraCartaoToDescStr(TpcnBandeiraCartao::bcDinersClub), QStringLiteral("Diners Club"));
    EXPECT_EQ(BandeiraCartaoToDescStr(TpcnBandeiraCartao::bcOutros), QStringLiteral("Outros"));
    // A card brand that was not informed prints as nothing and not as "Outros".
    EXPECT_EQ(BandeiraCartaoToDescStr(TpcnBandeiraCartao::bcNaoInformado), QString());

    EXPECT_EQ(indProcToDescrStr(TpcnIndicadorProcesso::ipJusticaFederal), QStringLiteral("JUSTIÇA FEDERAL"));
    EXPECT_EQ(indProcToDescrStr(TpcnIndicadorProcesso::ipSecexRFB), QStringLiteral("SECEX / RFB"));

    EXPECT_EQ(UnidMedToDescricaoStr(TUnidMed::uUNIDADE), QStringLiteral("UND"));
    EXPECT_EQ(UnidMedToDescricaoStr(TUnidMed::uLITROS), QStringLiteral("LT"));
    // A value outside the enum gets a fixed text here, whereas the code lookups above give an
    // empty one.
    EXPECT_EQ(UnidMedToDescricaoStr(static_cast<TUnidMed>(9)), QStringLiteral("NÃO DEFINIDO"));

    EXPECT_EQ(TpModalToStrText(TpcteModal::mdRodoviario), QStringLiteral("RODOVIÁRIO"));
    EXPECT_EQ(TpModalToStrText(TpcteModal::mdMultimodal), QStringLiteral("MULTIMODAL"));
}

// ----- event types ----------------------------------------------------------------------------

TEST(Eventos, CodesAndDescriptiveIdentifiers)
{
    using enum TpcnTpEvento;
    // The unmapped event has a code of its own. With its minus sign it is six characters long, so
    // it also fits the length check in the loop below.
    EXPECT_EQ(TpEventoToStr(teNaoMapeado), QStringLiteral("-99999"));
    EXPECT_EQ(TpEventoToStr(teCCe), QStringLiteral("110110"));
    EXPECT_EQ(TpEventoToStr(teCancelamento), QStringLiteral("110111"));
    EXPECT_EQ(TpEventoToStr(teManifDestCiencia), QStringLiteral("210210"));
    EXPECT_EQ(TpEventoToStr(teCTeAutorizado), QStringLiteral("000000"));
    EXPECT_EQ(TpEventoToStr(teAlteracaoPagtoServMDFe), QStringLiteral("110118"));
    // Two events share the code 110112. A code alone therefore does not identify an event, and its
    // meaning has to be settled by document family, as in the registry test below.
    EXPECT_EQ(TpEventoToStr(teEncerramento), QStringLiteral("110112"));
    EXPECT_EQ(TpEventoToStr(teCancSubst), QStringLiteral("110112"));

    EXPECT_EQ(TpEventoToDescStr(teCancSubst), QStringLiteral("CancelamentoPorSubstituicao"));
    EXPECT_EQ(TpEventoToDescStr(teautorizadoRedespIntermed), QStringLiteral("AutorizadoRedespIntermed"));
    // The identifiers are not derived from the enum names by one rule: this one keeps its "te"
    // prefix, while the others checked here drop it or are empty.
    EXPECT_EQ(TpEventoToDescStr(teComprEntregaNFe), QStringLiteral("teComprEntregaNFe"));
    EXPECT_EQ(TpEventoToDescStr(tePagamentoOperacao), QString());

    // Exactly seven codes stand twice; exactly nine values have no descriptive identifier.
    std::map<QString, int> vezes;
    int semDescricao = 0;
    // Goes through every value by number, so a new event without a proper row is noticed without
    // being listed here.
    for (int i = 0; i < QuantidadeTpEvento; ++i) {
        const auto t = static_cast<TpcnTpEvento>(i);
        const QString codigo = TpEventoToStr(t);
        EXPECT_EQ(codigo.size(), 6) << i;
        ++vezes[codigo];
        if (TpEventoToDescStr(t).isEmpty())
            ++semDescricao;
    }
    std::map<QString, int> repetidos;
    for (const auto& [codigo, n] : vezes) {
        // Keeps only the codes seen more than once. Comparing the whole map then fails for a new
        // clash as well as for one that has disappeared.
        if (n > 1)
            repetidos[codigo] = n;
    }
    const std::map<QString, int> esperados = {
        {QStringLiteral("110112"), 2}, {QStringLiteral("110115"), 2}, {QStringLiteral("110116"), 2}, {QStringLiteral("110117"), 2}, {QStringLiteral("240140"), 2}, {QStringLiteral("240150"), 2}, {QStringLiteral("240170"), 2}};
    EXPECT_EQ(repetidos, esperados);
    EXPECT_EQ(semDescricao, 9);
    // One past the last value has no row and gives an empty code, so the number of events and the
    // table agree.
    EXPECT_EQ(TpEventoToStr(static_cast<TpcnTpEvento>(QuantidadeTpEvento)), QString());
}

// Accepts a single code and refuses everything else. Together with conversorSegundo, which accepts
// any text, it lets a test see from the result which of the two was called.
TpcnTpEvento conversorPrimeiro(bool& ok, const QString& s)
{
    ok = s == QLatin1String("110111");
    return ok ? TpcnTpEvento::teCancelamento : TpcnTpEvento::teNaoMapeado;
}

// Gives teCCe for every text and always sets ok, so its result cannot be mistaken for one of
// conversorPrimeiro.
TpcnTpEvento conversorSegundo(bool& ok, const QString&)
{
    ok = true;
    return TpcnTpEvento::teCCe;
}

TEST(Eventos, FamilyRegistryKeepsTheFirstConverterOfEachFamily)
{
    // A family name no document family uses, so the process-wide registry is not disturbed.
    const QString familia = QStringLiteral("TesteRegistro");
    bool ok = true;
    // No converter is registered for the family yet: the result is the unmapped event, and ok,
    // which was true before, is set to false.
    EXPECT_EQ(StrToTpEventoDFe(ok, QStringLiteral("110111"), familia), TpcnTpEvento::teNaoMapeado);
    EXPECT_FALSE(ok);

    RegisterStrToTpEventoDFe(&conversorPrimeiro, familia);
    // Registers a second converter under the same name in lower case. The registry ignores letter
    // case in family names, so this is a repeat and the first converter stays.
    RegisterStrToTpEventoDFe(&conversorSegundo, familia.toLower());

    EXPECT_EQ(StrToTpEventoDFe(ok, QStringLiteral("110111"), QStringLiteral("TESTEREGISTRO")),
              TpcnTpEvento::teCancelamento);
    EXPECT_TRUE(ok);
    // The first converter refuses this code and its refusal is final. If the second one had
    // replaced it, or were tried afterwards, the result would be teCCe with ok true.
    EXPECT_EQ(StrToTpEventoDFe(ok, QStringLiteral("110110"), QStringLiteral("testeregistro")),
              TpcnTpEvento::teNaoMapeado);
    EXPECT_FALSE(ok);

    // Another family is looked up separately.
    RegisterStrToTpEventoDFe(&conversorSegundo, QStringLiteral("TesteOutraFamilia"));
    EXPECT_EQ(StrToTpEventoDFe(ok, QStringLiteral("110111"), QStringLiteral("testeoutrafamilia")), TpcnTpEvento::teCCe);
    // Asks the first family again to show that registering another one did not change its
    // converter.
    EXPECT_EQ(StrToTpEventoDFe(ok, QStringLiteral("110111"), familia), TpcnTpEvento::teCancelamento);
}

// ----- distribution replies -------------------------------------------------------------------

TEST(Distribuicao, SchemaAttributeNamesTheDocument)
{
    // The part before the underscore names the schema: "procEventoNFe_v1.00.xsd" is cut to
    // "procEventoNFe", gets the prefix "sch" and is looked up as "schprocEventoNFe".
    EXPECT_EQ(StrToSchemaDFe(QStringLiteral("procEventoNFe_v1.00.xsd")), TSchemaDFe::schprocEventoNFe);
    EXPECT_EQ(StrToSchemaDFe(QStringLiteral("procNFe_v4.00.xsd")), TSchemaDFe::schprocNFe);
    EXPECT_EQ(StrToSchemaDFe(QStringLiteral("resEvento_1.01.xsd")), TSchemaDFe::schresEvento);
    // Without an underscore the whole text is taken as the name.
    EXPECT_EQ(StrToSchemaDFe(QStringLiteral("resNFe")), TSchemaDFe::schresNFe);
    // Letter case does not matter once the prefix has been added.
    EXPECT_EQ(StrToSchemaDFe(QStringLiteral("RESNFE")), TSchemaDFe::schresNFe);
    // A name that already begins with "sch" is not given the prefix again.
    EXPECT_EQ(StrToSchemaDFe(QStringLiteral("schresNFe")), TSchemaDFe::schresNFe);
    EXPECT_EQ(StrToSchemaDFe(QStringLiteral("procCTeOS_v4.00.xsd")), TSchemaDFe::schprocCTeOS);
    EXPECT_EQ(SchemaDFeToStr(TSchemaDFe::schprocGTVe), QStringLiteral("schprocGTVe"));

    // The "sch" prefix test counts letter case, so "SCH..." gains a second prefix and is unknown.
    try {
        StrToSchemaDFe(QStringLiteral("SCHresNFe_v1.01.xsd"));
        // Records the failure and carries on, so the empty name below is still checked.
        ADD_FAILURE() << "no exception";
    } catch (const Erro& e) {
        // The message shows the name as it was looked up, without the version and with the added
        // prefix, and not the text that was passed in.
        EXPECT_EQ(e.mensagem(), QStringLiteral("\"schSCHresNFe\" não é um valor TSchemaDFe válido."));
    }
    // There is no ok argument here, so an empty name has to raise as well; a default value would
    // go unnoticed.
    EXPECT_THROW(StrToSchemaDFe(QString()), Erro);
}

TEST(Distribuicao, SituationCodes)
{
    bool ok = false;
    EXPECT_EQ(StrToSituacaoDFe(ok, QStringLiteral("3")), TSituacaoDFe::snCancelado);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToSituacaoDFe(ok, QStringLiteral("4")), TSituacaoDFe::snEncerrado);
    // "5" is unknown and gives the same value as an authorised document would, so a caller must
    // look at ok before using the result.
    EXPECT_EQ(StrToSituacaoDFe(ok, QStringLiteral("5")), TSituacaoDFe::snAutorizado);
    EXPECT_FALSE(ok);
}

} // namespace
