// The document model (defaults, version text, deep copy, lists) and the NF-e code tables.
#include "documentos.h"

#include "fiscal/nfe/document/nfe.h"
#include "fiscal/nfe/document/tabelas_nfe.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quorel;
using namespace Qt::StringLiterals;

// The version is held as a number and printed with two decimals, so 4 gives 4.00 and 3.1 gives
// 3.10. The text is compared whole, attribute name and quotes included.
TEST(NFeModelo, DefaultsAndVersionText)
{
    TNFe n;
    EXPECT_EQ(n.infNFe.Versao(), 2.0);
    EXPECT_EQ(n.infNFe.VersaoStr(), u"versao=\"2.00\""_s);
    n.infNFe.setVersao(4);
    EXPECT_EQ(n.infNFe.VersaoStr(), u"versao=\"4.00\""_s);
    n.infNFe.setVersao(3.1);
    EXPECT_EQ(n.infNFe.VersaoStr(), u"versao=\"3.10\""_s);
    // The issuer and recipient addresses start with the country filled in, while the pickup block
    // below starts at 0. A default moved into code shared by the three would break one side or the
    // other.
    for (const TenderEmit* e : {&n.Emit.EnderEmit, &n.Dest.EnderDest}) {
        EXPECT_EQ(e->cPais, 1058);
        EXPECT_EQ(e->xPais, u"BRASIL"_s);
    }
    EXPECT_EQ(n.Retirada.cPais, 0);
    EXPECT_EQ(n.Emit.CRT, TpcnCRT::crtRegimeNormal);
    const TpagCollectionItem& p = n.pag.New();
    EXPECT_EQ(p.indPag, TpcnIndicadorPagamento::ipNenhum);
    EXPECT_EQ(p.tBand, TpcnBandeiraCartao::bcNaoInformado);
    EXPECT_EQ(n.Det.New().Prod.indEscala, TpcnIndEscala::ieNenhum);
    // Det holds one item here, from the New() call above, and positions count from zero. Position
    // 1 is therefore just past the end, and like -1 it must throw instead of returning an item.
    EXPECT_THROW(n.Det.Items(1), Erro);
    EXPECT_THROW(n.Det.Items(-1), Erro);
}

TEST(NFeModelo, AssignMakesAnIndependentCopy)
{
    // The source lives on the heap so that it can be destroyed before the copy is read.
    auto origem = std::make_unique<TNFe>(teste::documentoBase(55));
    // Zero is stored on purpose: the copy must report 2.0, the same value a fresh document gives.
    origem->infNFe.setVersao(0);
    origem->Det[0].Prod.DI.New().adi.New().cFabricante = u"FAB"_s;
    origem->Transp.Vol.New().Lacres.New().nLacre = u"L1"_s;
    origem->pag.vTroco = *Currency::parse(u"2.5");
    origem->signature.DigestValue = u"abc"_s;
    origem->procNFe.nProt = u"135"_s;

    TNFe copia;
    // The target starts with two items and must end with one, so Assign has to replace the lists
    // it finds; appending would leave at least three.
    copia.Det.New();
    copia.Det.New();
    copia.Assign(*origem);
    EXPECT_EQ(copia.infNFe.Versao(), 2.0); // copied as read

    // These writes reach the copy at several depths: a product field, an item two lists further
    // down, and a list's length. If a level were shared, the change would show up in the source.
    copia.Det[0].Prod.xProd = u"Alterado"_s;
    copia.Det[0].Prod.DI[0].adi[0].cFabricante = u"OUTRO"_s;
    copia.pag.New();
    EXPECT_EQ(origem->Det[0].Prod.xProd, u"Produto de teste 1"_s);
    EXPECT_EQ(origem->Det[0].Prod.DI[0].adi[0].cFabricante, u"FAB"_s);
    EXPECT_EQ(origem->pag.Count(), 1);

    // From here on a copy that still pointed into the source would read freed memory. The count is
    // an ASSERT because later lines index into the copied lists.
    origem.reset();
    ASSERT_EQ(copia.Det.Count(), 1);
    EXPECT_EQ(copia.Transp.Vol[0].Lacres[0].nLacre, u"L1"_s);
    EXPECT_EQ(copia.pag.vTroco, *Currency::parse(u"2.5"));
    EXPECT_EQ(copia.signature.DigestValue, u"abc"_s);
    EXPECT_EQ(copia.procNFe.nProt, u"135"_s);
    EXPECT_EQ(copia.Emit.xNome, u"Mercearia São João Ltda"_s);

    TLista<TobsItem> a, b;
    a.New().xTexto = u"x"_s;
    b.Assign(a);
    // setItems swaps the whole item at position 0 of b; a must keep its own text, since the lists
    // were separated by Assign.
    b.setItems(0, {u"c"_s, u"y"_s});
    EXPECT_EQ(a[0].xTexto, u"x"_s);
    EXPECT_EQ(b[0].xTexto, u"y"_s);
}

TEST(NFeModelo, FuelDescriptionOfTheVehicle)
{
    TveicProd v;
    // A code with or without its leading zero gives the same text, printed with the two-digit
    // form.
    for (const char* codigo : {"02", "2"}) {
        v.tpComb = QString::fromLatin1(codigo);
        EXPECT_EQ(v.CombDescricao(), u"02 - GASOLINA"_s);
    }
    v.tpComb = u"18"_s;
    EXPECT_EQ(v.CombDescricao(), u"18 - GASOLINA/ELETRICO"_s);
    // A code outside the table, numeric or not, comes back as it was given, with no dash or
    // description.
    v.tpComb = u"99"_s;
    EXPECT_EQ(v.CombDescricao(), u"99"_s);
    v.tpComb = u"GNV"_s;
    EXPECT_EQ(v.CombDescricao(), u"GNV"_s);
}

TEST(NFeTabelas, CodecsReadAndWriteTheirCodes)
{
    bool ok = true;
    // An unknown code still returns a usable value, moNFe, so the value alone cannot reveal the
    // failure: callers have to look at ok. The next successful call sets ok back to true.
    EXPECT_EQ(StrToModeloDF(ok, u"57"_s), TpcnModeloDF::moNFe);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToModeloDF(ok, u"65"_s), TpcnModeloDF::moNFCe);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ModeloDFToPrefixo(TpcnModeloDF::moNFe), u"NFe"_s);
    EXPECT_EQ(ModeloDFToPrefixo(TpcnModeloDF::moNFCe), u"NFCe"_s);
    // Service names are matched without regard to letter case. Different layouts can share a name:
    // LayNFeCCe below also writes RecepcaoEvento, so reading a name back need not give the layout
    // that wrote it.
    EXPECT_EQ(ServicoToLayOut(ok, u"recepcaoevento"_s), TLayOut::LayNFeEventoAN);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ServicoToLayOut(ok, u"Nada"_s), TLayOut::LayNfeRecepcao);
    EXPECT_FALSE(ok);
    EXPECT_EQ(LayOutToServico(TLayOut::LayNFeCCe), u"RecepcaoEvento"_s);
    EXPECT_EQ(LayOutToServico(TLayOut::LayNfeConsulta), u"NfeConsultaProtocolo"_s);
    EXPECT_EQ(LayOutToSchema(TLayOut::LayNfeAutorizacao), TSchemaNFe::schNfe);
    EXPECT_EQ(LayOutToSchema(TLayOut::LayNfeRetAutorizacao), TSchemaNFe::schretEnviNFe);
    EXPECT_EQ(SchemaNFeToStr(TSchemaNFe::schenvEvento), u"envEvento"_s);
    EXPECT_EQ(SchemaNFeToStr(TSchemaNFe::schconsSitNFe), u"consSitNFe"_s);
    EXPECT_EQ(SchemaNFeToStr(TSchemaNFe::schErro), u"Erro"_s);
    EXPECT_EQ(SchemaEventoToStr(TSchemaNFe::schNfe), QString());
    EXPECT_EQ(SchemaEventoToStr(TSchemaNFe::schcancNFe), u"e110111"_s);

    EXPECT_EQ(IndIntermedToStr(TindIntermed::iiSemOperacao), QString());
    // The flag is set to false first, so the check below proves that the call itself raised it.
    // Empty text is a valid input for this codec, not an error.
    ok = false;
    EXPECT_EQ(StrToIndIntermed(ok, QString()), TindIntermed::iiSemOperacao);
    EXPECT_TRUE(ok);
    EXPECT_EQ(tpAtoToStr(TtpAto::taRegimeEspecial), u"10"_s);
    EXPECT_EQ(IndEscalaToStr(TpcnIndEscala::ieNenhum), QString());
    EXPECT_EQ(tpOPToStr(TpcnTipoOperacao::toOutros), u"0"_s);
    EXPECT_EQ(modFreteToStr(TpcnModalidadeFrete::mfSemFrete), u"9"_s);
    EXPECT_EQ(StrTomodFrete(ok, u"4"_s), TpcnModalidadeFrete::mfProprioDestinatario);
    EXPECT_EQ(motRedAdRemToStr(TmotRedAdRem::motOutros), u"9"_s);
    EXPECT_EQ(VersaoDFToStr(TpcnVersaoDF::ve310), u"3.10"_s);
    EXPECT_EQ(VersaoQrCodeToStr(TpcnVersaoQrCode::veqr200), u"2"_s);
}

TEST(NFeTabelas, VersionRangesEventCodesAndPrintedTexts)
{
    struct Caso {
        double d;
        TpcnVersaoDF v;
    };
    // The expected version is the highest one not above the number: 3.09 falls to ve300 and 4.01
    // to ve400. Values below the range, such as 1, give ve200. NaN compares false with any
    // threshold, so it must end at the lowest version too.
    for (const Caso& c : {Caso {3.10, TpcnVersaoDF::ve310}, Caso {3.09, TpcnVersaoDF::ve300},
                          Caso {3.0, TpcnVersaoDF::ve300}, Caso {4.01, TpcnVersaoDF::ve400}, Caso {1, TpcnVersaoDF::ve200},
                          Caso {std::numeric_limits<double>::quiet_NaN(), TpcnVersaoDF::ve200}}) {
        // Reset for each case, so that a true left by the previous one cannot hide a call that
        // leaves the flag alone.
        bool ok = false;
        EXPECT_EQ(DblToVersaoDF(ok, c.d), c.v) << c.d;
        EXPECT_TRUE(ok);
    }
    bool ok = false;
    EXPECT_EQ(StrToTpEventoNFe(ok, u"110112"_s), TpcnTpEvento::teCancSubst);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTpEventoNFe(ok, u"110113"_s), TpcnTpEvento::teNaoMapeado);
    EXPECT_FALSE(ok);
    // The general converter is asked for the document type by name, "nfe", so the NF-e converter
    // is registered before the call.
    RegistrarConversorEventoNFe();
    EXPECT_EQ(StrToTpEventoDFe(ok, u"110111"_s, u"nfe"_s), TpcnTpEvento::teCancelamento);
    EXPECT_TRUE(ok);

    // An unknown restriction is printed as the value directly followed by the text, without a
    // dash; known ones get the dash. The missing separator is part of the expected output.
    EXPECT_EQ(VeiculosRestricaoStr(7), u"7NÃO DEFINIDO"_s);
    EXPECT_EQ(VeiculosRestricaoStr(1), u"1-ALIENAÇÃO FIDUCIÁRIA"_s);
    EXPECT_EQ(VeiculosCorDENATRANStr(QString()), u"NÃO DEFINIDA"_s);
    EXPECT_EQ(VeiculosCorDENATRANStr(u"07"_s), u"07-GRENÁ"_s);
    EXPECT_EQ(VeiculosCombustivelStr(u"06"_s), u"06-ELETRICO/F INTERNA"_s);
    EXPECT_EQ(VeiculosCombustivelStr(u"X"_s), u"XNÃO DEFINIDO"_s);
    // This lookup is case-sensitive, and its fallback leaves out the value, unlike the fuel text
    // above, which puts the X in front.
    EXPECT_EQ(VeiculosVinStr(u"r"_s), u"NÃO DEFINIDA"_s);
    EXPECT_EQ(VeiculosVinStr(u"R"_s), u"R-REMARCADO"_s);
    // The number is padded to two digits before it is printed, so 5 becomes 05.
    EXPECT_EQ(VeiculosEspecieStr(5), u"05-TRAÇÃO"_s);
    EXPECT_EQ(VeiculosTipoStr(26), u"26-MOTOR-CASA"_s);
    EXPECT_EQ(VeiculosTipoStr(27), u"27NÃO DEFINIDO"_s);
    EXPECT_EQ(VeiculosCondicaoStr(TpcnCondicaoVeiculo::cvSemiAcabado), u"3-SEMI-ACABADO"_s);
    EXPECT_EQ(VeiculosTipoOperStr(TpcnTipoOperacao::toFaturamentoDireto), u"2-FAT. DIRETO CONS. FINAL"_s);
    EXPECT_EQ(ArmaTipoStr(TpcnTipoArma::taUsoRestrito), u"1-USO RESTRITO"_s);
    // The same freight value has a different printed text depending on the layout version, so the
    // version must be passed along with it.
    EXPECT_EQ(modFreteToDesStr(TpcnModalidadeFrete::mfContaEmitente, TpcnVersaoDF::ve310), u"0 - EMITENTE"_s);
    EXPECT_EQ(modFreteToDesStr(TpcnModalidadeFrete::mfContaEmitente, TpcnVersaoDF::ve400), u"0 - REMETENTE"_s);
    EXPECT_EQ(modFreteToDesStr(TpcnModalidadeFrete::mfContaDestinatario, TpcnVersaoDF::ve400), u"1 - DESTINATARIO"_s);
}
