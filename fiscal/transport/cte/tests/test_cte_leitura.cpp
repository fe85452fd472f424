// The CT-e reader: the fixture and written documents read back, wrappers, versions, the places
// where reading differs from writing, and bad input.
#include "testsupport/fontes.h"
#include "comum.h"

#include "fiscal/core/fiscalutil.h"
#include "fiscal/transport/cte/leitura.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace quorel;
using namespace quorel::cte;
using namespace cte_teste;

namespace {

const QString kChave = QStringLiteral("43120178408960000182570010000000041000000044");

// A document around the given groups of infCte.
QString doc(const QString& corpo, const QString& versao = QStringLiteral("4.00"))
{
    return QStringLiteral("<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte Id=\"CTe") + kChave
        + QStringLiteral("\" versao=\"") + versao + QStringLiteral("\">") + corpo + QStringLiteral("</infCte></CTe>");
}

void ler(TCTe& m, const QString& xml)
{
    // The result goes into m, not into a return value. ASSERT_TRUE needs a void function, and when
    // it fails it leaves just this helper, so the calling test goes on with whatever m holds; an
    // Erro passes through to the test.
    TCTeR r(m);
    r.Leitor.Arquivo = xml;
    ASSERT_TRUE(r.LerXml());
}

QString erroDe(const QString& xml)
{
    TCTe m;
    TCTeR r(m);
    r.Leitor.Arquivo = xml;
    try {
        // A reading that ends without an Erro yields an empty text, whatever LerXml() returns, and
        // a check for part of a message then fails.
        r.LerXml();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return {};
}

QString fixture()
{
    return lerArquivo(compartilhado() + QStringLiteral("/fixtures/xml/cte/43120178408960000182570010000000041000000047-cte.xml"));
}

} // namespace

TEST(CTeLeitura, FixtureLidaEscritaELidaDeNovoDaOMesmoModelo)
{
    const QString original = fixture();
    ASSERT_FALSE(original.isEmpty());
    TCTe m;
    ler(m, original);
    // The identity goes whole into the model, as written (its check digit is wrong in the sample).
    EXPECT_EQ(m.infCTe.Id, u"CTe43120178408960000182570010000000041000000047");
    EXPECT_EQ(m.infCTe.versao, 3);
    EXPECT_EQ(m.ide.modelo, 57);
    EXPECT_EQ(m.ide.nCT, 4);
    EXPECT_EQ(m.Emit.xNome, u"KERBER E CIA. LTDA.");
    EXPECT_EQ(m.infCTeNorm.rodo.RNTRC, u"04150238");

    // The model the fixture gives, written and read again, is the same model: its writing is
    // the same text both times. The settings say -03:00; the sample was issued in summer time
    // (-02:00) and keeps that offset, or the document would move by an hour.
    const TTimeZoneModoDeteccao modo = TimeZoneConf().ModoDeteccao();
    const QString fuso = TimeZoneConf().TimeZoneStr();
    TimeZoneConf().setModoDeteccao(tzManual);
    TimeZoneConf().setTimeZoneStr(QStringLiteral("-03:00"));
    const QString primeira = escrever(m);
    TCTe outra;
    ler(outra, primeira);
    const QString segunda = escrever(outra);
    // The settings outlive this test, so they are put back before the expectations; the texts to
    // compare have been made by now.
    TimeZoneConf().setModoDeteccao(modo);
    if (modo == tzManual) TimeZoneConf().setTimeZoneStr(fuso);
    // 17:25:56-02:00 is the same instant as 16:25:56-03:00; had the writer applied the manual
    // -03:00 to the date read, the hour or the offset would differ from the fixture.
    EXPECT_TRUE(primeira.contains(u"<dhEmi>2012-01-06T17:25:56-02:00</dhEmi>")) << primeira.toStdString();
    EXPECT_EQ(segunda.toStdString(), primeira.toStdString());
    EXPECT_EQ(outra.infCTe.Id, m.infCTe.Id);

    // The same model as the one typed in by the writer's tests, its offset from the state's table.
    TCTe digitado;
    preencherFixture(digitado);
    // The typed dates take their offset from the table, and equality with primeira means the table
    // has to give -02:00 for that January day.
    TimeZoneConf().setModoDeteccao(tzPCN);
    const QString tecleada = escrever(digitado);
    TimeZoneConf().setModoDeteccao(modo);
    EXPECT_EQ(tecleada.toStdString(), primeira.toStdString());
}

TEST(CTeLeitura, ModelosEVersoesDosTestesDaEscritaVoltamIguais)
{
    for (int modelo : {57, 67, 64})
        for (double versao : {2.0, 3.0, 4.0}) {
            // Names the combination in a failure: model 57 in layout 3.00 is traced as 5703, model
            // 64 in 4.00 as 6404.
            SCOPED_TRACE(modelo * 100 + versao);
            TCTe m;
            preencher(m, modelo, versao);
            assinaturaDeTeste(m);
            m.signature.URI = QStringLiteral("#") + m.infCTe.Id;
            const QString xml = escrever(m); // reads it back and writes it again
            TCTe lido;
            ler(lido, xml);
            EXPECT_EQ(lido.ide.modelo, modelo);
            EXPECT_EQ(lido.infCTe.versao, versao);
            EXPECT_EQ(lido.signature.SignatureValue, u"c2lnbmF0dXJl");
        }
}

TEST(CTeLeitura, EnvelopesNaoMudamOQueSeLe)
{
    TCTe m;
    preencher(m, 57, 4);
    // Written before the protocol is filled, so this is the bare document; the same model with a
    // protocol gives the cteProc envelope below. outro wraps the bare text in a root foreign to
    // the CT-e, with an unrelated element in front.
    const QString nu = escrever(m);
    m.procCTe.nProt = QStringLiteral("143120000000001");
    m.procCTe.cStat = 100;
    m.procCTe.xMotivo = QStringLiteral("Autorizado o uso do CT-e");
    m.procCTe.chCTe = m.infCTe.Id.mid(3);
    m.procCTe.dhRecbto = QDateTime(QDate(2026, 12, 12), QTime(10, 31, 0));
    const QString processado = escrever(m);
    ASSERT_TRUE(processado.contains(u"<cteProc"));
    const QString outro = QStringLiteral("<lote><x/>") + nu + QStringLiteral("</lote>");

    TCTe a, b, c;
    ler(a, nu);
    ler(b, processado);
    ler(c, outro);
    EXPECT_EQ(a.procCTe.cStat, 0);
    EXPECT_EQ(b.procCTe.cStat, 100);
    EXPECT_EQ(b.procCTe.nProt, u"143120000000001");
    // QDateTime compares instants, so what counts is 13:31 UTC: the 10:31 typed above has to come
    // back with the offset of three hours.
    EXPECT_EQ(b.procCTe.dhRecbto, QDateTime(QDate(2026, 12, 12), QTime(10, 31, 0), Qt::OffsetFromUTC, -3 * 3600));
    TCTeW wa(a), wb(b), wc(c);
    wa.GerarXml();
    wc.GerarXml();
    // With nProt filled the writer would add the envelope again and the text could not equal wa's;
    // the number is cleared after its own check above and before GerarXml().
    b.procCTe.nProt.clear();
    wb.GerarXml();
    EXPECT_EQ(wb.Gerador.ArquivoFormatoXML, wa.Gerador.ArquivoFormatoXML);
    EXPECT_EQ(wc.Gerador.ArquivoFormatoXML, wa.Gerador.ArquivoFormatoXML);
}

// Both readings go into the same model, so what the second text lacks has to return to its
// default. The first document therefore fills groups that the second doesn't have.
TEST(CTeLeitura, SegundoDocumentoNaoGuardaGruposDoPrimeiro)
{
    TCTe m;
    preencher(m, 57, 4);
    m.ide.tpCTe = TpcteTipoCTe::tcSubstituto;
    m.infCTeNorm.infCteSub.chCte = kChave;
    m.infCTeNorm.infCteSub.indAlteraToma = TIndicador::tiSim;
    const QString primeiro = escrever(m);
    TCTe lido;
    ler(lido, primeiro);
    // These two stop the test if the first reading left the fields empty, since the checks after
    // the second reading would then pass without proving anything.
    ASSERT_FALSE(lido.rem.xNome.isEmpty());
    ASSERT_EQ(lido.infCTeNorm.infCteSub.indAlteraToma, TIndicador::tiSim);
    ler(lido, doc(QStringLiteral("<ide><cCT>1</cCT><CFOP>5353</CFOP><mod>57</mod></ide>")));
    EXPECT_TRUE(lido.rem.xNome.isEmpty());
    EXPECT_TRUE(lido.Emit.CNPJ.isEmpty());
    EXPECT_EQ(lido.infCTeNorm.infDoc.infNFe.Count(), 0);
    EXPECT_EQ(lido.infCTeNorm.infCteSub.indAlteraToma, TIndicador::tiNao);
    EXPECT_TRUE(lido.signature.SignatureValue.isEmpty());
}

TEST(CTeLeitura, EntradaRuimDaMensagemClara)
{
    const QString ide = QStringLiteral("<ide><cCT>1</cCT><CFOP>5353</CFOP><mod>57</mod>%1</ide>");
    // mensagem is matched as a part of the text. A versao that is no number gives the same message
    // as a missing one, and an empty Id the same as none; for values inside the groups the message
    // has to name the tag, as with dhEmi on 30 February.
    struct Caso {
        const char* nome;
        QString xml;
        const char* mensagem; // a part of the message
    } casos[] = {
        {"sem Id", QStringLiteral("<CTe><infCte versao=\"4.00\"><ide/></infCte></CTe>"), "Não encontrei o atributo: Id"},
        {"Id vazio", QStringLiteral("<CTe><infCte Id=\"\" versao=\"4.00\"/></CTe>"), "Não encontrei o atributo: Id"},
        {"sem versao", QStringLiteral("<CTe><infCte Id=\"CTe1\"/></CTe>"), "Não encontrei o atributo: versao"},
        {"versao abc", doc({}, QStringLiteral("abc")), "Não encontrei o atributo: versao"},
        {"data", doc(ide.arg(u"<dhEmi>2026-02-30T10:00:00-03:00</dhEmi>")), "dhEmi"},
        {"cCT", doc(QStringLiteral("<ide><cCT>X1</cCT></ide>")), "cCT"},
        {"hora vazia",
         doc(QStringLiteral("<compl><Entrega><comHora><tpHor>1</tpHor><hProg></hProg></comHora></Entrega></compl>")),
         "hProg"},
        {"cUnid",
         doc(QStringLiteral("<infCTeNorm><infCarga><infQ><cUnid>07</cUnid><tpMed>PESO</tpMed><qCarga>1.0000</qCarga>"
                            "</infQ></infCarga></infCTeNorm>")),
         "cUnid: 07"},
        {"DOCTYPE", QStringLiteral("<!DOCTYPE CTe [<!ENTITY x \"y\">]>") + doc({}), "DOCTYPE"},
    };
    for (const Caso& c : casos) {
        const QString erro = erroDe(c.xml);
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.mensagem))) << c.nome << ": " << erro.toStdString();
    }
    // Both decimal separators in the version.
    TCTe m;
    ler(m, doc({}, QStringLiteral("3,00")));
    EXPECT_EQ(m.infCTe.versao, 3);
}

TEST(CTeLeitura, UnidadesDeCargaComVirgulaNoLocaleDoPrograma)
{
    const QLocale antes;
    // This locale writes decimals with a comma, so numbers parsed through the program's default
    // would come out wrong or not at all; the XML has the point whatever the locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QString carga = QStringLiteral("<infUnidCarga><tpUnidCarga>1</tpUnidCarga><idUnidCarga>C%1</idUnidCarga>"
                                         "<qtdRat>0.5</qtdRat></infUnidCarga>");
    TCTe m;
    // The markers stand for cargo units C1 and C2. The first document has both inside its
    // transport unit plus a loose one, SOLTA; the second has C1 inside a transport unit without
    // qtdRat; the third has C2 directly, with no transport unit.
    ler(m, doc(QStringLiteral("<infCTeNorm><infDoc>"
                              "<infNFe><chave>1</chave><infUnidTransp><tpUnidTransp>1</tpUnidTransp>"
                              "<idUnidTransp>T1</idUnidTransp>%1%2<qtdRat>1.5</qtdRat></infUnidTransp>"
                              "<infUnidCarga><tpUnidCarga>2</tpUnidCarga><idUnidCarga>SOLTA</idUnidCarga></infUnidCarga>"
                              "</infNFe>"
                              "<infNFe><chave>2</chave><infUnidTransp><tpUnidTransp>1</tpUnidTransp>"
                              "<idUnidTransp>T2</idUnidTransp>%1</infUnidTransp></infNFe>"
                              "<infNFe><chave>3</chave>%2</infNFe>"
                              "</infDoc></infCTeNorm>")
                   .arg(carga.arg(1), carga.arg(2))));
    // Put back before the checks, because a failing ASSERT leaves the test at once and the changed
    // default would stay for the tests that follow.
    QLocale::setDefault(antes);
    const auto& nfe = m.infCTeNorm.infDoc.infNFe;
    ASSERT_EQ(nfe.Count(), 3);
    ASSERT_EQ(nfe[0].infUnidTransp.Count(), 1);
    // The 0.5 of the nested cargo units comes first in the text, so 1.5 shows that the transport
    // unit takes its own qtdRat.
    EXPECT_DOUBLE_EQ(nfe[0].infUnidTransp[0].qtdRat, 1.5);
    ASSERT_EQ(nfe[0].infUnidTransp[0].infUnidCarga.Count(), 2);
    EXPECT_DOUBLE_EQ(nfe[0].infUnidTransp[0].infUnidCarga[1].qtdRat, 0.5);
    // Direct cargo units count only for a document without transport units.
    EXPECT_EQ(nfe[0].infUnidCarga.Count(), 0);
    // T2 has no qtdRat, just the 0.5 of the cargo unit inside it, which must not be taken for its
    // own.
    EXPECT_DOUBLE_EQ(nfe[1].infUnidTransp[0].qtdRat, 0);
    EXPECT_EQ(nfe[2].infUnidTransp.Count(), 0);
    ASSERT_EQ(nfe[2].infUnidCarga.Count(), 1);
    EXPECT_EQ(nfe[2].infUnidCarga[0].idUnidCarga, u"C2");
}

TEST(CTeLeitura, CampoDasObservacoesEOAtributoDoProprioGrupo)
{
    TCTe m;
    // The attribute comes in several forms XML allows: single quotes, an escaped ampersand,
    // another attribute in front, spaces round the equals sign. The third group has none and
    // stands between groups that have one, so a search running past its own tag would pick up
    // Fisco.
    ler(m, doc(QStringLiteral("<compl><xObs>x</xObs>"
                              "<ObsCont xCampo='Placa &amp; cor'><xTexto>A</xTexto></ObsCont>"
                              "<ObsCont id=\"2\" xCampo = \"Segundo\"><xTexto>B</xTexto></ObsCont>"
                              "<ObsCont><xTexto>C</xTexto></ObsCont>"
                              "<ObsFisco xCampo=\"Fisco\"><xTexto>D</xTexto></ObsFisco></compl>")));
    const auto& o = m.Compl.ObsCont;
    ASSERT_EQ(o.Count(), 3);
    EXPECT_EQ(o[0].xCampo, u"Placa & cor");
    EXPECT_EQ(o[1].xCampo, u"Segundo");
    EXPECT_EQ(o[2].xCampo, u""); // never another group's
    EXPECT_EQ(o[2].xTexto, u"C");
    ASSERT_EQ(m.Compl.ObsFisco.Count(), 1);
    EXPECT_EQ(m.Compl.ObsFisco[0].xCampo, u"Fisco");
}

TEST(CTeLeitura, AssinaturaEDoDocumentoNuncaDoProtocolo)
{
    const QString assinatura = QStringLiteral(
        "<Signature><SignedInfo><Reference URI=\"#%1\"><DigestValue>%2</DigestValue></Reference></SignedInfo>"
        "<SignatureValue>%3</SignatureValue><KeyInfo><X509Data><X509Certificate>C</X509Certificate></X509Data>"
        "</KeyInfo></Signature>");
    const QString protocolo = QStringLiteral("<protCTe versao=\"4.00\"><infProt Id=\"CTe143\"><cStat>100</cStat>"
                                             "<nProt>143120000000001</nProt></infProt>")
        + assinatura.arg(u"CTe143", u"PROT", u"PROTSIG") + QStringLiteral("</protCTe>");
    const QString semAssinatura = doc({});
    TCTe m;
    // The protocol's signature is the one Signature in this text, so a search over the whole
    // envelope would find it; the document has none and its fields have to stay empty.
    ler(m, QStringLiteral("<cteProc versao=\"4.00\">") + semAssinatura + protocolo + QStringLiteral("</cteProc>"));
    EXPECT_EQ(m.procCTe.nProt, u"143120000000001");
    EXPECT_EQ(m.procCTe.Id, u"CTe143");
    EXPECT_TRUE(m.signature.URI.isEmpty());
    EXPECT_TRUE(m.signature.DigestValue.isEmpty());
    EXPECT_TRUE(m.signature.SignatureValue.isEmpty());

    QString assinado = semAssinatura;
    // Goes in just before the closing CTe tag, which puts the signature after infCte as its
    // sibling, ahead of the protocol's own.
    assinado.insert(assinado.indexOf(u"</CTe>"), assinatura.arg(u"CTe" + kChave, u"DOC", u"DOCSIG"));
    ler(m, QStringLiteral("<cteProc versao=\"4.00\">") + assinado + protocolo + QStringLiteral("</cteProc>"));
    EXPECT_EQ(m.signature.URI, u"#CTe" + kChave);
    EXPECT_EQ(m.signature.DigestValue, u"DOC");
    EXPECT_EQ(m.signature.SignatureValue, u"DOCSIG");
}

TEST(CTeLeitura, SituacoesDeICMSPeloGrupoEPeloCST)
{
    // The group decides, and the CST inside has to be one the group admits: 20 in ICMS00 or 50 in
    // ICMS45 leaves cst00, while no group at all gives cstVazio. For ICMSOutraUF and ICMSSN the
    // group gives the value, although the CST inside is 90.
    struct Caso {
        const char* grupo;
        TpcnCSTIcms esperado;
    } casos[] = {
        {"<ICMS00><CST>00</CST><vBC>10.00</vBC></ICMS00>", TpcnCSTIcms::cst00},
        {"<ICMS00><CST>20</CST><vBC>10.00</vBC></ICMS00>", TpcnCSTIcms::cst00}, // not read at all
        {"<ICMS45><CST>41</CST></ICMS45>", TpcnCSTIcms::cst41},
        {"<ICMS45><CST>50</CST></ICMS45>", TpcnCSTIcms::cst00},
        {"<ICMS90><CST>90</CST><vCred>1.00</vCred></ICMS90>", TpcnCSTIcms::cst90},
        {"<ICMSOutraUF><CST>90</CST></ICMSOutraUF>", TpcnCSTIcms::cstICMSOutraUF},
        {"<ICMSSN><CST>90</CST><indSN>1</indSN></ICMSSN>", TpcnCSTIcms::cstICMSSN},
        {"", TpcnCSTIcms::cstVazio},
    };
    for (const Caso& c : casos) {
        TCTe m;
        ler(m, doc(QStringLiteral("<imp><ICMS>") + QString::fromLatin1(c.grupo) + QStringLiteral("</ICMS></imp>")));
        EXPECT_EQ(m.imp.ICMS.SituTrib, c.esperado) << c.grupo;
    }
    TCTe m;
    ler(m, doc(QStringLiteral("<imp><ICMS><ICMS00><CST>20</CST><vBC>10.00</vBC></ICMS00></ICMS></imp>")));
    // cst00 is the outcome both for a good ICMS00 and for one with the wrong CST, so the table
    // can't tell them apart; the vBC of 10.00 left unread does.
    EXPECT_EQ(m.imp.ICMS.ICMS00.vBC, Currency());
    ler(m, doc(QStringLiteral("<imp><ICMS><ICMSSN><CST>90</CST><indSN>1</indSN></ICMSSN></ICMS></imp>"), QStringLiteral("2.00")));
    EXPECT_EQ(m.imp.ICMS.ICMSSN.indSN, 1);
    EXPECT_EQ(m.imp.ICMS.ICMSSN.CST, TpcnCSTIcms::cst00); // the CST came with layout 3.00
}

TEST(CTeLeitura, EntregaTomadoresEVeiculoDoFretamento)
{
    TCTe m;
    // Here the payer's group and the value in it share the name toma, so the inner element has to
    // be found inside the outer one.
    ler(m, doc(QStringLiteral("<ide><cCT>1</cCT><CFOP>5353</CFOP><mod>64</mod><toma><toma>2</toma></toma></ide>"
                              "<compl><Entrega><comData><tpPer>2</tpPer><dProg>2026-12-20</dProg></comData>"
                              "<noInter><tpHor>4</tpHor><hIni>08:00:00</hIni><hFim>12:30:00</hFim></noInter>"
                              "</Entrega></compl>")));
    EXPECT_EQ(m.ide.toma03.Toma, TpcteTomador::tmRecebedor);
    // TipoData records which group was found, here comData, whereas the finer kind of period, 2
    // for tdAteData, stays in comData.tpPer.
    EXPECT_EQ(m.Compl.Entrega.TipoData, TpcteTipoDataPeriodo::tdNaData);
    EXPECT_EQ(m.Compl.Entrega.comData.tpPer, TpcteTipoDataPeriodo::tdAteData);
    EXPECT_EQ(m.Compl.Entrega.comData.dProg.date(), QDate(2026, 12, 20));
    EXPECT_EQ(m.Compl.Entrega.TipoHora, TpcteTipoHorarioIntervalo::thNoIntervalo);
    EXPECT_EQ(m.Compl.Entrega.noInter.hFim.time(), QTime(12, 30));

    // The empty compl has to set the delivery back to not informed after the values of the first
    // text. In veic the owner's UF, SP, comes before the vehicle's own, PR, so taking the first UF
    // found would give the wrong state.
    ler(m, doc(QStringLiteral("<ide><cCT>1</cCT><CFOP>5353</CFOP><mod>64</mod><tomaTerceiro><toma>4</toma>"
                              "<CNPJ>78408960000182</CNPJ><xNome>OUTRO</xNome></tomaTerceiro></ide><compl/>"
                              "<infCTeNorm><rodoOS><veic><placa>ABC1234</placa><prop><CPF>12345678909</CPF>"
                              "<xNome>DONO</xNome><UF>SP</UF><tpProp>0</tpProp></prop><UF>PR</UF></veic></rodoOS>"
                              "</infCTeNorm>")));
    EXPECT_EQ(m.ide.toma4.toma, TpcteTomador::tmOutros);
    // The group for a third party fills toma4 and marks toma03 as tmOutros too, so code that looks
    // at toma03 alone still sees that someone else pays.
    EXPECT_EQ(m.ide.toma03.Toma, TpcteTomador::tmOutros);
    EXPECT_EQ(m.ide.toma4.CNPJCPF, u"78408960000182");
    EXPECT_EQ(m.Compl.Entrega.TipoData, TpcteTipoDataPeriodo::tdNaoInformado);
    EXPECT_EQ(m.Compl.Entrega.TipoHora, TpcteTipoHorarioIntervalo::thNaoInformado);
    EXPECT_EQ(m.infCTeNorm.rodoOS.veic.UF, u"PR");
    EXPECT_EQ(m.infCTeNorm.rodoOS.veic.prop.UF, u"SP");
    EXPECT_EQ(m.infCTeNorm.rodoOS.veic.prop.CNPJCPF, u"12345678909");
}

TEST(CTeLeitura, DocumentosDoRemetenteNoLeiauteMaisAntigoESemLimiteDeOcorrencias)
{
    QString occ;
    // A limit below thirty would show as a short list; the last entry, at index 29, has to carry
    // the number 30.
    for (int i = 1; i <= 30; ++i)
        occ += QStringLiteral("<occ><nOcc>%1</nOcc><dEmi>2026-01-02</dEmi><emiOcc><CNPJ>1</CNPJ></emiOcc></occ>").arg(i);
    TCTe m;
    // In this layout the cargo's documents sit inside rem, yet the reader puts them into
    // infCTeNorm.infDoc. locColeta also has a CNPJ and a name, which must not replace those of
    // rem.
    ler(m, doc(QStringLiteral("<rem><CNPJ>78408960000182</CNPJ><xNome>REM</xNome>"
                              "<locColeta><CNPJ>11111111111111</CNPJ><xNome>COLETA</xNome></locColeta>"
                              "<infNF><mod>01</mod><serie>1</serie><nDoc>10</nDoc><vNF>5.00</vNF></infNF>"
                              "<infNFe><chave>A</chave></infNFe><infNFe><chave>B</chave></infNFe></rem>"
                              "<infCTeNorm><rodo><RNTRC>1</RNTRC><dPrev>2026-03-04</dPrev><lota>0</lota>")
                   + occ + QStringLiteral("</rodo></infCTeNorm>"),
               QStringLiteral("1.04")));
    EXPECT_EQ(m.rem.CNPJCPF, u"78408960000182");
    EXPECT_EQ(m.rem.xNome, u"REM");
    EXPECT_EQ(m.rem.locColeta.xNome, u"COLETA");
    const TInfDoc& d = m.infCTeNorm.infDoc;
    ASSERT_EQ(d.infNFe.Count(), 2);
    ASSERT_EQ(d.infNF.Count(), 1);
    EXPECT_EQ(d.infNFe[1].chave, u"B");
    EXPECT_EQ(d.infNF[0].vNF, Currency::fromInt(5));
    // dPrev is given once, in rodo, and has to reach the documents from there, those of infNFe and
    // of infNF alike.
    EXPECT_EQ(d.infNFe[0].dPrev.date(), QDate(2026, 3, 4));
    EXPECT_EQ(d.infNF[0].dPrev.date(), QDate(2026, 3, 4));
    ASSERT_EQ(m.infCTeNorm.rodo.occ.Count(), 30);
    EXPECT_EQ(m.infCTeNorm.rodo.occ[29].nOcc, 30);
}

TEST(CTeLeitura, DocumentosDeReferenciaDasVersoesAntigasVoltamIguais)
{
    const QString pasta = caminhoFonte(u"/fiscal/transport/cte/tests/referencia/");
    // A copy by value, so the changes below don't touch it and Assign() can put the earlier
    // settings back from it.
    const TTimeZoneConf anterior = TimeZoneConf();
    TimeZoneConf().setModoDeteccao(tzManual);
    TimeZoneConf().setTimeZoneStr(QStringLiteral("-03:00"));
    for (const char* arquivo :
         {"cte-rodoviario-v200.xml", "cte-aereo-substituto-v300.xml", "cteos-rodoviario-v300.xml", "gtve-v300.xml"}) {
        SCOPED_TRACE(arquivo);
        QString referencia = lerArquivo(pasta + QString::fromLatin1(arquivo));
        // The file keeps the alerts in a comment after the document, and they aren't part of what
        // the writer gives. If the marker were missing, indexOf() would give -1 and truncate()
        // would empty the text, which the next line catches.
        referencia.truncate(referencia.indexOf(u"\n<!-- alertas"));
        ASSERT_FALSE(referencia.isEmpty());
        TCTe m;
        ler(m, referencia);
        TCTeW w(m);
        w.Gerador.Opcoes.IdentarXML = true;
        w.IdCSRT = m.infRespTec.idCSRT;
        // The document carries the id of this code but not the code itself, so reading can't
        // supply it; the writer has to get it from its caller to bring out the same hash.
        w.CSRT = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
        w.GerarXml();
        EXPECT_EQ(w.Gerador.ArquivoFormatoXML.toStdString(), referencia.toStdString());
    }
    TimeZoneConf().Assign(anterior);
}

TEST(CTeLeitura, ComponenteDeValorZeroLidoEEscritoNoSeuLugar)
{
    // A component worth 0,00 (the AFRMM of a multimodal sample, a toll not charged) is part of the
    // document as its issuer signed it: leaving it out on writing shifts the list after it.
    const QString xml = lerArquivo(caminhoFonte(u"/fiscal/transport/cte/tests/amostras/componente-zero.xml"));
    ASSERT_FALSE(xml.isEmpty());
    TCTe m;
    ler(m, xml);
    ASSERT_EQ(m.vPrest.Comp.Count(), 3);
    EXPECT_EQ(m.vPrest.Comp[1].xNome, u"AFRMM");
    EXPECT_EQ(m.vPrest.Comp[1].vComp.raw(), 0);

    const QStringList escrito = achatar(reescrever(xml));
    QStringList componentes;
    // Six is the length of /Comp/, so what is left is the tag and its value, for instance
    // xNome=FRETE.
    for (const QString& linha : escrito)
        if (linha.contains(u"/vPrest/Comp/")) componentes << linha.mid(linha.indexOf(u"/Comp/") + 6);
    // Comparing the flat list covers the order as well: if AFRMM alone were dropped, the third
    // line would already be the name PEDAGIO.
    const QStringList esperado {QStringLiteral("xNome=FRETE"), QStringLiteral("vComp=1500.00"),
                                QStringLiteral("xNome=AFRMM"), QStringLiteral("vComp=0.00"),
                                QStringLiteral("xNome=PEDAGIO"), QStringLiteral("vComp=0.00")};
    EXPECT_EQ(componentes, esperado);

    // A line of a form without a name is still no component.
    TCTe digitado;
    preencher(digitado, 57, 4);
    const qsizetype antes = digitado.vPrest.Comp.Count();
    // The value isn't zero, so it is the missing name that keeps this line from adding a component
    // name to the text.
    digitado.vPrest.Comp.New().vComp = Currency::fromRaw(10000);
    const QStringList plano = achatar(escrever(digitado));
    EXPECT_EQ(plano.filter(QStringLiteral("/vPrest/Comp/xNome=")).size(), antes);
}
