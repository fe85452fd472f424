// CT-e code tables and the document model's tree.
#include "fiscal/transport/cte/cte.h"

#include "base/errors.h"
#include "report/tests/impressao_qt.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace quorel;
using namespace quorel::cte;

// Each StrTo converter answers twice: an enum value as its result and success through ok. A failed
// lookup still returns an ordinary member of the enum, so the value alone cannot tell a real code
// from a miss and ok has to be read after each call.
TEST(CTeTabelas, CodigosNosDoisSentidos)
{
    // Starts as true so that the first lookup, of the absent code 5, has to write false itself; a
    // converter that left ok alone on failure would be caught here.
    bool ok = true;
    // Service type: there is no code 5, passengers are 6.
    EXPECT_EQ(StrToTpServ(ok, QStringLiteral("5")), TpcteTipoServico::tsNormal);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToTpServ(ok, QStringLiteral("6")), TpcteTipoServico::tsTranspPessoas);
    // The flag was false from the previous call, so success must write it as well. That is what
    // lets one variable serve the whole run of checks.
    EXPECT_TRUE(ok);
    EXPECT_EQ(TpServPagToStr(TpcteTipoServico::tsGTV), u"9");
    // Letter case is ignored, blanks are not.
    EXPECT_EQ(StrToTpDirecao(ok, QStringLiteral("n")), TpcteDirecao::drNorte);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTpDirecao(ok, QStringLiteral(" N")), TpcteDirecao::drNorte);
    // The result for " N" equals the one for "n" two checks earlier, because drNorte is both a
    // real match and what a miss returns. Only ok separates them.
    EXPECT_FALSE(ok);
    // A lower-case letter whose value is not the fallback: this proves that case folding really
    // finds the entry.
    EXPECT_EQ(StrToTpDirecao(ok, QStringLiteral("o")), TpcteDirecao::drOeste);
    EXPECT_TRUE(ok);
    // The empty text is a code only where the table lists it.
    EXPECT_EQ(StrToTpFretamento(ok, QString()), TtpFretamento::tfNenhum);
    EXPECT_TRUE(ok);
    EXPECT_EQ(TpFretamentoToStr(TtpFretamento::tfNenhum), QString());
    EXPECT_EQ(StrToCRTCTe(ok, QString()), TCRT::crtNenhum);
    EXPECT_TRUE(ok);
    // Here the empty text is a miss and comes back as rtSim, the opposite of the two tables above,
    // where it is a listed code.
    EXPECT_EQ(StrToTpRetira(ok, QString()), TpcteRetira::rtSim);
    EXPECT_FALSE(ok);
    // Handling codes of the two layouts.
    EXPECT_EQ(TpInfManuToStrV2(TpInfManu::imPI967), QString());
    // The same "10" is read differently by each layout: the V2 table lacks it and falls back to
    // imCEEAV, while the other table gives imPI965. In the other direction, a value without a V2
    // code, such as imPI967, is written as empty text.
    EXPECT_EQ(StrToTpInfManuV2(ok, QStringLiteral("10")), TpInfManu::imCEEAV);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToTpInfManu(ok, QStringLiteral("10")), TpInfManu::imPI965);
    EXPECT_TRUE(ok);
    EXPECT_EQ(TpInfManuToStrV2(TpInfManu::imAAGA), u"9");
    EXPECT_EQ(TpInfManuToStr(TpInfManu::imOUTRO), u"99");
    EXPECT_EQ(StrToTpInfManuV2(ok, QStringLiteral("99")), TpInfManu::imOUTRO);
    EXPECT_TRUE(ok);
    // Models.
    EXPECT_EQ(StrToModeloCTe(ok, QStringLiteral("58")), TModeloCTe::moCTe);
    // An unknown model still comes back as moCTe, so a caller that ignored ok would treat model 58
    // as a CT-e.
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToModeloCTe(ok, QStringLiteral("67")), TModeloCTe::moCTeOS);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ModeloCTeToStr(TModeloCTe::moGTVe), u"64");
    EXPECT_EQ(ModeloCTeToPrefixo(TModeloCTe::moCTeOS), u"CTeOS");
    EXPECT_EQ(ModeloCTeToPrefixo(TModeloCTe::moGTVe), u"GTVe");
    EXPECT_EQ(ModeloCTeToPrefixo(TModeloCTe::moCTe), u"CTe");
    // Previous documents jump from 13 to 99.
    EXPECT_EQ(TpDocumentoAnteriorToStr(TpcteTipoDocumentoAnterior::daBL), u"13");
    EXPECT_EQ(TpDocumentoAnteriorToStr(TpcteTipoDocumentoAnterior::daOutros), u"99");
    // 14 falls in the gap between 13 and 99, so it is refused and not taken as the next
    // enumerator.
    EXPECT_EQ(StrToTpDocumentoAnterior(ok, QStringLiteral("14")), TpcteTipoDocumentoAnterior::daCTRC);
    EXPECT_FALSE(ok);
    EXPECT_EQ(TpDocumentoToStr(TpcteTipoDocumento::tdNFCe), u"65");
    EXPECT_EQ(TpPropriedadeToStr(TpcteTipoPropriedade::tpTerceiro), u"T");
    EXPECT_EQ(StrToTpPropriedade(ok, QStringLiteral("t")), TpcteTipoPropriedade::tpTerceiro);
    EXPECT_TRUE(ok);
    EXPECT_EQ(TpDataPeriodoToStr(TpcteTipoDataPeriodo::tdNaoInformado), u"N");
    EXPECT_EQ(StrToTpHorarioIntervalo(ok, QStringLiteral("n")), TpcteTipoHorarioIntervalo::thNaoInformado);
    EXPECT_TRUE(ok);
    EXPECT_EQ(TpRspSeguroToStr(TpcteRspSeg::rsTomadorServico), u"5");
    EXPECT_EQ(TrafegoMutuoToStr(TpcteTrafegoMutuo::tmDestino), u"2");
    EXPECT_EQ(tpCompToStr(TtpComp::tcOutros), u"6");
    EXPECT_EQ(UniMedToStr(TpUniMed::umUnidades), u"5");
    EXPECT_EQ(TEspecieToStr(TEspecie::teOutros), u"4");
}

TEST(CTeTabelas, TextosImpressos)
{
    EXPECT_EQ(tpCTToStrText(TpcteTipoCTe::tcAnulacao), QStringLiteral("ANULAÇÃO"));
    EXPECT_EQ(tpforPagToStrText(TpcteFormaPagamento::fpAPagar), u"A PAGAR");
    EXPECT_EQ(TpServToStrText(TpcteTipoServico::tsIntermediario), QStringLiteral("REDESP. INTERMEDIÁRIO"));
    EXPECT_EQ(TpServToStrText(TpcteTipoServico::tsTranspPessoas), u"TRANSP. PESSOAS");
    // The comparison is exact and this text has no accent, unlike ANULAÇÃO and INTERMEDIÁRIO
    // above; adding one would change what is printed and fail here.
    EXPECT_EQ(TpTomadorToStrText(TpcteTomador::tmDestinatario), u"DESTINATARIO");
    EXPECT_EQ(TpRspSeguroToStrText(TpcteRspSeg::rsEmitenteCTe), u"EMITENTE");
}

TEST(CTeTabelas, ServicosEsquemasVersoesEEventos)
{
    // Starts as false, the reverse of the code test, because the first lookup below is one that
    // must succeed.
    bool ok = false;
    EXPECT_EQ(ServicoToLayOut(ok, QStringLiteral("ctestatusservico")), TLayOutCTe::LayCTeStatusServico);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ServicoToLayOut(ok, QStringLiteral("NFeRecepcao")), TLayOutCTe::LayCTeRecepcao);
    EXPECT_FALSE(ok);
    EXPECT_EQ(LayOutToServico(TLayOutCTe::LayCTeConsulta), u"CTeConsultaProtocolo");
    EXPECT_EQ(LayOutToServico(TLayOutCTe::LayCTeDistDFeInt), u"CTeDistribuicaoDFe");
    EXPECT_EQ(LayOutToSchema(TLayOutCTe::LayCTeRecepcaoSinc), TSchemaCTe::schCTe);
    EXPECT_EQ(LayOutToSchema(TLayOutCTe::LayCTeEventoAN), TSchemaCTe::schEventoCTe);
    EXPECT_EQ(LayOutToSchema(TLayOutCTe::LayCTeRecepcaoGTVe), TSchemaCTe::schGTVe);
    // LayOutToSchema has no ok parameter, so a layout number it does not know is reported through
    // the value schErro.
    EXPECT_EQ(LayOutToSchema(static_cast<TLayOutCTe>(40)), TSchemaCTe::schErro);
    EXPECT_EQ(SchemaCTeToStr(TSchemaCTe::schErro), u"Erro");
    EXPECT_EQ(SchemaCTeToStr(TSchemaCTe::schcancCTe), u"cancCTe");
    EXPECT_EQ(SchemaCTeToStr(TSchemaCTe::schcteModalRodoviarioOS), u"cteModalRodoviarioOS");
    EXPECT_EQ(SchemaCTeToStr(TSchemaCTe::schevCancCECTe), u"evCancCECTe");

    // Versions are matched, not rounded: 2.5 yields ve200 with ok false, while 3 and 4 match
    // exactly.
    EXPECT_EQ(DblToVersaoCTe(ok, 2.5), TVersaoCTe::ve200);
    EXPECT_FALSE(ok);
    EXPECT_EQ(DblToVersaoCTe(ok, 3), TVersaoCTe::ve300);
    EXPECT_TRUE(ok);
    EXPECT_EQ(DblToVersaoCTe(ok, 4), TVersaoCTe::ve400);
    EXPECT_TRUE(ok);
    EXPECT_EQ(VersaoCTeToDbl(TVersaoCTe::ve300), 3.0);
    EXPECT_EQ(VersaoCTeToDbl(TVersaoCTe::ve400), 4.0);
    // The screens keep the version as its ordinal.
    EXPECT_EQ(static_cast<int>(TVersaoCTe::ve400), 2);
    // One version has three forms that must not be mixed: ordinal 2, number 4.0 and text "4.00".
    // Inserting or reordering enumerators would shift the ordinal without touching the other two.
    EXPECT_EQ(VersaoCTeToStr(TVersaoCTe::ve400), u"4.00");
    EXPECT_EQ(StrToVersaoCTe(ok, QStringLiteral("3.00")), TVersaoCTe::ve300);
    EXPECT_EQ(GetVersaoModalCTe(TVersaoCTe::ve200, TpcteModal::mdMultimodal), u"2.00");
    EXPECT_EQ(GetVersaoModalCTe(TVersaoCTe::ve400, TpcteModal::mdAereo), u"4.00");
    // With no flag to set, an unknown version gives an empty text.
    EXPECT_EQ(GetVersaoModalCTe(static_cast<TVersaoCTe>(9), TpcteModal::mdAereo), QString());

    EXPECT_EQ(StrToTpEventoCTe(ok, QStringLiteral("110112")), TpcnTpEvento::teNaoMapeado);
    EXPECT_FALSE(ok);
    // teNaoMapeado has a code of its own, -99999, so the same value means a successful lookup here
    // and a miss for 110112 just above.
    EXPECT_EQ(StrToTpEventoCTe(ok, QStringLiteral("-99999")), TpcnTpEvento::teNaoMapeado);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTpEventoCTe(ok, QStringLiteral("610110")), TpcnTpEvento::tePrestDesacordo);
    EXPECT_TRUE(ok);
    // Registered with the core at start-up, found under any letter case of the family name.
    EXPECT_EQ(StrToTpEventoDFe(ok, QStringLiteral("110180"), QStringLiteral("cte")), TpcnTpEvento::teComprEntrega);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTpEventoDFe(ok, QStringLiteral("310611"), QStringLiteral("CTE")), TpcnTpEvento::teMDFeCancelado2);
    EXPECT_TRUE(ok);
    RegistrarEventosCTe(); // a second registration changes nothing
    EXPECT_EQ(StrToTpEventoDFe(ok, QStringLiteral("110111"), QStringLiteral("CTe")), TpcnTpEvento::teCancelamento);
}

TEST(CTeModelo, ArvoreNovaCompletaComPadroes)
{
    TCTe m;
    EXPECT_EQ(m.ide.indGlobalizado, TIndicador::tiNao);
    EXPECT_EQ(m.infCTeNorm.infCteSub.indAlteraToma, TIndicador::tiNao);
    EXPECT_EQ(m.ide.modelo, 0);
    EXPECT_EQ(m.infCTe.versao, 0.0);
    // The stored version is still 0; the 2.00 is supplied by VersaoStr when it builds the text and
    // is not written back to the field.
    EXPECT_EQ(m.infCTe.VersaoStr(), u"versao=\"2.00\"");
    EXPECT_EQ(m.imp.ICMS.SituTrib, TpcnCSTIcms::cst00);
    EXPECT_EQ(m.imp.ICMS.ICMS45.CST, TpcnCSTIcms::cst00);
    EXPECT_EQ(m.infCTeNorm.infDoc.infNF.Count(), 0);
    EXPECT_EQ(m.infCTeNorm.rodo.veic.Count(), 0);
    EXPECT_EQ(m.infCTeNorm.aquav.detCont.Count(), 0);
    EXPECT_TRUE(m.infCTeNorm.refCTeCanc.isEmpty());
    // Distinct objects: filling one address leaves the others alone.
    m.ide.toma4.enderToma.xLgr = QStringLiteral("A");
    m.origem.xLgr = QStringLiteral("B");
    EXPECT_TRUE(m.rem.enderReme.xLgr.isEmpty());
    EXPECT_TRUE(m.destino.xLgr.isEmpty());
    EXPECT_TRUE(m.dest.locEnt.xLgr.isEmpty());
}

TEST(CTeModelo, VersaoComPontoEmQualquerLocale)
{
    const QLocale anterior;
    // Brazilian Portuguese writes decimals with a comma, so formatting that followed the default
    // locale would give 3,00 and break the attribute.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TInfCTe i;
    const struct {
        double versao;
        const char* texto;
    } casos[] = {
        {3, "versao=\"3.00\""}, {3.5, "versao=\"3.50\""}, {4, "versao=\"4.00\""}, {-1, "versao=\"2.00\""}, {0, "versao=\"2.00\""}};
    // Positive versions are written with two decimals, so 3.5 becomes 3.50; zero and negative ones
    // fall back to 2.00.
    for (const auto& c : casos) {
        i.versao = c.versao;
        EXPECT_EQ(i.VersaoStr(), QString::fromLatin1(c.texto)) << c.versao;
    }
    // The default locale is shared by the whole process. EXPECT checks carry on after a failure
    // and so reach this line; an ASSERT in the loop would return early and leave later tests under
    // the Brazilian locale.
    QLocale::setDefault(anterior);
}

TEST(CTeModelo, ListasDonasEmTodaProfundidade)
{
    TCTe m;
    auto& nfs = m.infCTeNorm.infDoc.infNF;
    auto& a = nfs.Add();
    a.nDoc = QStringLiteral("1");
    auto& b = nfs.New();
    b.nDoc = QStringLiteral("2");
    // An ASSERT, since the indexed reads below make sense only with two items present.
    ASSERT_EQ(nfs.Count(), 2);
    EXPECT_EQ(nfs.Items(0).nDoc, u"1");
    EXPECT_EQ(nfs.Items(1).nDoc, u"2");
    // With two items the valid indexes are 0 and 1; one past the end and one before the start both
    // raise Erro.
    EXPECT_THROW(nfs.Items(2), Erro);
    EXPECT_THROW(nfs.Items(-1), Erro);
    // A new item brings its own empty lists, which hold lists of their own.
    EXPECT_EQ(a.infUnidTransp.Count(), 0);
    auto& ut = a.infUnidTransp.New();
    EXPECT_EQ(ut.lacUnidTransp.Count(), 0);
    ut.infUnidCarga.New().lacUnidCarga.New().nLacre = QStringLiteral("L");
    auto& id = m.infCTeNorm.docAnt.emiDocAnt.New().idDocAnt.New();
    id.idDocAntPap.New().nDoc = QStringLiteral("P");
    id.idDocAntEle.New().chCTe = QStringLiteral("E");
    EXPECT_EQ(id.idDocAntPap.Count() + id.idDocAntEle.Count(), 2);
    auto& cont = m.infCTeNorm.aquav.detCont.New();
    EXPECT_EQ(cont.Lacre.Count() + cont.infDoc.infNF.Count() + cont.infDoc.infNFe.Count(), 0);
    EXPECT_TRUE(m.infCTeNorm.rodo.veic.New().Prop.xNome.isEmpty());
    // A reference taken from New stays valid while the list grows.
    for (int k = 0; k < 100; ++k)
        nfs.New();
    // The list now holds 102 items. Storage that moved its elements while growing, as std::vector
    // does, would leave this reference dangling, so a change of container must keep item addresses
    // stable.
    EXPECT_EQ(a.nDoc, u"1");
    // The references a, b and ut lead into this list and must not be used once it is cleared.
    nfs.Clear();
    EXPECT_EQ(nfs.Count(), 0);
    m.infCTeNorm.aquav.detCont.Clear();
    EXPECT_EQ(m.infCTeNorm.aquav.detCont.Count(), 0);
}
