// The portrait DACTE: the two-column document list, the page plan and its rules, written as PDF
// and judged by pdftotext (captions, values in the Brazilian number format) and zbarimg (the
// key's Code 128 and the contingency key).
#include "dacte_teste.h"

#include "fiscal/impressao/dfe_report.h"
#include "fiscal/core/tables/chave.h"
#include "fiscal/impressao/textos.h"
#include "fiscal/transport/impressao/dacte_retrato.h"

#include <QRegularExpression>

#include <functional>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::cte;
using namespace dacte_teste;
using quorel::teste::codigosDoPdf;
using quorel::teste::textoDoPdf;

namespace {

// GoogleTest builds a new fixture for each test, so the configuration, the options and the
// temporary folder start fresh every time; within one test they persist, and a test that runs
// several cases must reset them itself.
struct Dacte : ::testing::Test {
    QTemporaryDir dir;
    RAVOrIViReport config;
    TOpcoesDACTe opcoes;

    relatorio::Documento gerar(const TCTe& c)
    {
        TfrmDACTeRLRetrato f(config, opcoes, c);
        return f.Gerar();
    }
    QString pdf(const TCTe& c, const QString& nome = QStringLiteral("dacte.pdf"))
    {
        // QUOREL_PASTA_PDF keeps the PDFs somewhere to be looked at.
        const QString pasta = qEnvironmentVariable("QUOREL_PASTA_PDF", dir.path());
        // In a folder kept through the variable, equal names overwrite each other, which is why
        // the tests that write a PDF each use a different one.
        const QString arquivo = QDir(pasta).filePath(nome);
        TDFeReportFortes::SalvarPDF(gerar(c), arquivo, TfrmDACTeRLRetrato::InformacaoPDF(c));
        return arquivo;
    }
};

// pdftotext lays runs of blanks out as it measures them: compared with single blanks.
QString simples(QString t)
{
    // Line breaks are left alone, so an expected text made of words and blanks can only match
    // within one line of the page.
    static const QRegularExpression brancos(QStringLiteral("[ \\t]+"));
    return t.replace(brancos, QStringLiteral(" "));
}
// Both sides are reduced, so an expected text may keep the several blanks the layout draws, as
// between the protocol number and its date.
bool contem(const QString& t, const char* s) { return simples(t).contains(simples(QString::fromUtf8(s))); }

// Adds NF-e numbered from 1001 up, so 25 of them run from 1001 to 1025 and the tests can tell from
// the printed number which row and page each one reached.
void nfes(TCTe& c, int quantas)
{
    for (int i = 1; i <= quantas; ++i)
        c.infCTeNorm.infDoc.infNFe.New().chave = chaveValida(55, 1000 + i);
}

} // namespace

// Four documents make two rows, filled left to right and then down. The paper NF is added last but
// must come out first, which pushes the three NF-e one cell on: 100 lands at the right of the
// first row, 101 and 102 fill the second.
TEST(DocumentosOriginarios, OrdemColunasETextos)
{
    TCTe c;
    c.rem.CNPJCPF = QStringLiteral("78408960000182");
    // 20 + 5 + 9 + 10 digits make the 44 of a key, with the document number in the nine digits
    // after the series. The type text takes its number from there, so 100 prints as "NF-E
    // 000000100". The last digit is not a computed check digit.
    for (int i = 0; i < 3; ++i)
        c.infCTeNorm.infDoc.infNFe.New().chave = (QStringLiteral("43120178408960000182") + QStringLiteral("55001") + QString::number(100 + i).rightJustified(9, u'0') + QStringLiteral("1234567890"));
    TInfNFCollectionItem& nf = c.infCTeNorm.infDoc.infNF.New();
    nf.serie = QStringLiteral("1");
    nf.nDoc = QStringLiteral("253");
    const QList<TLinhaDocumentos> l = DocumentosOriginarios(c);
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].TIPO_1, u"NF");
    EXPECT_EQ(l[0].CNPJCPF_1, u"78.408.960/0001-82");
    EXPECT_EQ(l[0].DOCUMENTO_1, u"1-253");
    EXPECT_EQ(l[0].TIPO_2, u"NF-E 000000100");
    EXPECT_EQ(l[0].CNPJCPF_2, u"4312 0178 4089 6000 0182 5500 1000 0001 0012 3456 7890");
    EXPECT_EQ(l[1].TIPO_1, u"NF-E 000000101");
    EXPECT_EQ(l[1].TIPO_2, u"NF-E 000000102");
    // One heading serves both kinds of document: with NF-e in the list it names the key, although
    // the NF's cell holds a CNPJ.
    const TTitulosDocumentos t = TitulosDocumentos(c);
    EXPECT_EQ(t.cnpjcpf, u"CHAVE DO DF-e");
    EXPECT_TRUE(t.serie.isEmpty());
    // A key is padded to 54 places, a CNPJ to 20, after a type padded to 33.
    EXPECT_EQ(TextoDocumento(l[0].TIPO_1, l[0].CNPJCPF_1, l[0].DOCUMENTO_1),
              QStringLiteral("NF").leftJustified(33) + QStringLiteral("78.408.960/0001-82").leftJustified(20) + u"1-253");
    // The 44 digits in groups of four take 10 blanks, 54 characters in all, so the key fills its
    // padded field exactly and the document text adds nothing.
    EXPECT_EQ(TextoDocumento(l[0].TIPO_2, l[0].CNPJCPF_2, l[0].DOCUMENTO_2).size(), 33 + 54);
    // An empty type blanks the whole cell, even when the other two texts are filled.
    EXPECT_TRUE(TextoDocumento(QString(), QStringLiteral("x"), QStringLiteral("y")).isEmpty());
}

// Runs other documents through the type and document texts, then NFC-e and previous documents,
// which each follow rules of their own. The texts are compared exactly, down to the trailing blank
// of "CF-e SAT ".
TEST(DocumentosOriginarios, OutrosEAnteriores)
{
    struct Caso {
        TpcteTipoDocumento tp;
        const char* tipo;
        const char* documento;
    };
    const Caso casos[] = {
        {TpcteTipoDocumento::tdDeclaracao, "DECLAR", "N. Doc.: 77"},
        {TpcteTipoDocumento::tdDutoviario, "DUTO", "Dutoviário Doc.: 77"},
        {TpcteTipoDocumento::tdCFeSAT, "CF-e SAT ", "CF-e SAT.: 77"},
        {TpcteTipoDocumento::tdOutros, "Outros", "RECIBO DE ENTREGA DE MERC Doc.: 77"},
    };
    for (const Caso& k : casos) {
        TCTe c;
        // Eleven digits, so the sender's number must come out in the CPF mask rather than the CNPJ
        // one.
        c.rem.CNPJCPF = QStringLiteral("12345678909");
        TInfOutrosCollectionItem& o = c.infCTeNorm.infDoc.infOutros.New();
        o.tpDoc = k.tp;
        o.nDoc = QStringLiteral("77");
        // The blanks around the description must not reach the print, and the text ends after 25
        // characters: "RECIBO DE ENTREGA DE MERC". Only tdOutros shows it; the other three types
        // print a fixed wording.
        o.descOutros = QStringLiteral("  RECIBO DE ENTREGA DE MERCADORIAS  ");
        const auto l = DocumentosOriginarios(c);
        ASSERT_EQ(l.size(), 1);
        EXPECT_EQ(l[0].TIPO_1, QString::fromUtf8(k.tipo));
        EXPECT_EQ(l[0].CNPJCPF_1, u"123.456.789-09");
        EXPECT_EQ(l[0].DOCUMENTO_1, QString::fromUtf8(k.documento));
        EXPECT_EQ(TitulosDocumentos(c).cnpjcpf, u"CNPJ/CPF EMITENTE");
    }
    // An NFC-e changes the case of its type with the column it lands in.
    TCTe c;
    for (int i = 0; i < 2; ++i) {
        TInfOutrosCollectionItem& o = c.infCTeNorm.infDoc.infOutros.New();
        o.tpDoc = TpcteTipoDocumento::tdNFCe;
        // The NFC-e carries its key in the description and has no nDoc here, so the printed number
        // 000000456 can only come from the nine digits after the key's model and series.
        o.descOutros = QStringLiteral("35200112345678000190650010000004561123456789");
    }
    const auto l = DocumentosOriginarios(c);
    EXPECT_EQ(l[0].TIPO_1, u"NFC-e 000000456");
    EXPECT_EQ(l[0].TIPO_2, u"NFC-E 000000456");
    // Previous documents: paper first, then electronic, per issuer; type 13 has no text but keeps
    // its place.
    TCTe a;
    a.infCTe.versao = 3;
    TEmiDocAntCollectionItem& e = a.infCTeNorm.docAnt.emiDocAnt.New();
    e.CNPJCPF = QStringLiteral("78408960000182");
    TIdDocAntCollectionItem& id = e.idDocAnt.New();
    // The electronic document is added before the paper ones, so finding it in the second row
    // shows that the order comes from the kind of document and not from the order of entry.
    id.idDocAntEle.New().chCTe = QStringLiteral("43120178408960000182570010000000041000000047");
    TIdDocAntPapCollectionItem& p1 = id.idDocAntPap.New();
    p1.tpDoc = TpcteTipoDocumentoAnterior::daBL;
    TIdDocAntPapCollectionItem& p2 = id.idDocAntPap.New();
    p2.tpDoc = TpcteTipoDocumentoAnterior::daCTRC;
    p2.serie = QStringLiteral("U");
    p2.nDoc = QStringLiteral("9");
    const auto la = DocumentosOriginarios(a);
    // Three entries fill two rows: the bill of lading holds an empty first cell, the CTRC sits
    // beside it and the CT-e opens the second row. Dropping the entry without text would move both
    // of the others.
    ASSERT_EQ(la.size(), 2);
    EXPECT_TRUE(la[0].TIPO_1.isEmpty());
    EXPECT_EQ(la[0].TIPO_2, u"CTRC");
    EXPECT_EQ(la[0].DOCUMENTO_2, u"U-9");
    EXPECT_EQ(la[1].TIPO_1, u"CT-E");
    EXPECT_EQ(la[1].CNPJCPF_1, u"4312 0178 4089 6000 0182 5700 1000 0000 0410 0000 0047");
}

// Takes the authorised fixture through layout, PDF and both outside readers. The texts are checked
// for presence alone, not for place or order, so moving a block does not fail here but losing a
// caption or changing a number format does.
TEST_F(Dacte, FixturaAutorizadaLidaPeloPdftotextEPeloZbarimg)
{
    TCTe c = cteAutorizado();
    config.Usuario = QStringLiteral("MARIA");
    opcoes.ImprimirHoraSaida = true;
    const QString arquivo = pdf(c);
    const QString t = textoDoPdf(arquivo);
    // On a failure the whole extracted text is shown, since a missing caption alone says little
    // about what was printed.
    SCOPED_TRACE(t.toStdString());
    for (const char* s : {"DACTE", "Documento Auxiliar do Conhecimento de Transporte Eletrônico", "MODAL", "RODOVIÁRIO", "MODELO",
                          "SÉRIE", "NÚMERO", "000.000.004", "FOLHA", "1/1", "DATA E HORA DE EMISSÃO", "06/01/2012",
                          "Chave de acesso", "4312 0178 4089 6000 0182 5700 1000 0000 0410 0000 0047",
                          "PROTOCOLO DE AUTORIZAÇÃO DE USO", "143120000012345   06/01/2012 17:30:01",
                          "Consulta de autenticidade no portal nacional do CT-e", "TIPO DO CT-E", "NORMAL",
                          "INDICADOR DO CT-E GLOBALIZADO", "CFOP - NATUREZA DA OPERAÇÃO", "6353 - SERV. TRANSPORTE",
                          "ORIGEM DA PRESTAÇÃO", "PORTO UNIAO - SC - 4213609", "REMETENTE", "DESTINATÁRIO", "EXPEDIDOR",
                          "RECEBEDOR", "TOMADOR DO SERVIÇO", "KERBER E CIA. LTDA.", "CNPJ: 78.408.960/0001-82",
                          "COMPONENTES DO VALOR DA PRESTAÇÃO DE SERVIÇO", "VALOR TOTAL DO SERVIÇO", "VALOR A RECEBER",
                          "INFORMAÇÕES RELATIVAS AO IMPOSTO", "SITUAÇÃO TRIBUTÁRIA", "DOCUMENTOS ORIGINÁRIOS", "OBSERVAÇÕES",
                          "NOTA FISCAL DE PRODUTOR RURAL N. 253-254-255", "DADOS ESPECÍFICOS DO MODAL RODOVIÁRIO",
                          "USO EXCLUSIVO DO EMISSOR DO CT-E", "RESERVADO AO FISCO", "DATA / HORA DA IMPRESSÃO:", "MARIA",
                          "DECLARO QUE RECEBI OS VOLUMES", "CHEGADA DATA/HORA", "__/__/__    __:__"})
        EXPECT_TRUE(contem(t, s)) << s;
    // The fixture is from the test environment; the notice stays away because cteAutorizado
    // switched it to production with a protocol.
    EXPECT_FALSE(t.contains(QStringLiteral("SEM VALOR FISCAL")));
    EXPECT_FALSE(t.contains(QStringLiteral("TOMADOR DO SERVIÇO REMETENTE"))); // 3.00 has no taker-role field
    const QStringList codigos = codigosDoPdf(arquivo);
    // The bar code carries the 44 digits without the blanks of the printed key.
    EXPECT_TRUE(codigos.contains(QStringLiteral("CODE-128:43120178408960000182570010000000041000000047"))) << codigos.join(u' ').toStdString();
}

namespace {

// Each case changes the fixture's CT-e (or the options) and names texts that must and must not
// be on the first page.
struct CasoDacte {
    // `nome` labels a failure. `preparar` runs before the layout is built. `presentes` and
    // `ausentes` are matched as exact pieces of the first page's text, so a line break inside one
    // asks for two lines of one text or two texts drawn one right after the other.
    const char* nome;
    std::function<void(TCTe&, TOpcoesDACTe&)> preparar;
    QStringList presentes;
    QStringList ausentes;
};

} // namespace

// Each case starts from the authorised CT-e with default options, changes only what it is about
// and checks the laid-out texts directly, with no PDF in between. Blanks are not reduced here, so
// double blanks in an expected text are part of the check. To cover a new rule of the first page,
// add a case to the list.
TEST_F(Dacte, CasosDoLayout)
{
    const QList<CasoDacte> casos {
        {"homologação com protocolo: aviso e memo de seis linhas",
         [](TCTe& c, TOpcoesDACTe&) { c.procCTe.nProt = QStringLiteral("1"); c.ide.tpAmb = TpcnTipoAmbiente::taHomologacao; },
         {QStringLiteral("CT-e SEM VALOR FISCAL - AMBIENTE DE HOMOLOGAÇÃO")},
         {}},
        {"homologação sem protocolo",
         [](TCTe& c, TOpcoesDACTe&) { c.ide.tpAmb = TpcnTipoAmbiente::taHomologacao; c.procCTe = TProcCTe(); },
         {QStringLiteral("CT-e NÃO ENVIADO, SEM VALOR FISCAL - HOMOLOGAÇÃO")},
         {}},
        {"produção não enviada", [](TCTe& c, TOpcoesDACTe&) { c.procCTe = TProcCTe(); }, {QStringLiteral("CT-e NÃO ENVIADO, SEM VALOR FISCAL"), QStringLiteral("N. PROTOCOLO")}, {}},
        {"cancelada por opção com status 100", [](TCTe&, TOpcoesDACTe& o) { o.Cancelada = true; }, {QStringLiteral("CT-e CANCELADO"), QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO")}, {}},
        {"denegada", [](TCTe& c, TOpcoesDACTe&) { c.procCTe.cStat = 110; }, {QStringLiteral("CT-e DENEGADO"), QStringLiteral("PROTOCOLO DE DENEGAÇÃO DE USO")}, {}},
        {"EPEC: dados do CT-e e a linha da EPEC",
         [](TCTe& c, TOpcoesDACTe& o) { c.ide.tpEmis = TpcnTipoEmissao::teDPEC; c.procCTe = TProcCTe(); o.EPECEnviado = true; },
         {QStringLiteral("DADOS DO CT-E"), QStringLiteral("DACTE em Contingência - Impresso em decorrência de problemas técnicos."),
          QStringLiteral("EPEC regularmente recebida pela Receita Federal do Brasil")},
         {QStringLiteral("Consulta de autenticidade")}},
        {"ponto e vírgula e <br> quebram a observação",
         [](TCTe& c, TOpcoesDACTe&) { c.Compl.xObs = QStringLiteral("PRIMEIRA;SEGUNDA<br>TERCEIRA"); },
         {QStringLiteral("PRIMEIRA\nSEGUNDA\nTERCEIRA")},
         {}},
        {"número 0 do emitente não é impresso", [](TCTe& c, TOpcoesDACTe&) { c.Emit.enderEmit.nro = QStringLiteral("0"); }, {QStringLiteral("ESTRADA VELHA DE PALMAS\n")}, {QStringLiteral("ESTRADA VELHA DE PALMAS, 0")}},
        {"treze componentes: o décimo terceiro fica de fora",
         [](TCTe& c, TOpcoesDACTe&) {
        for (int i = 1; i <= 13; ++i) {
            TCompCollectionItem& k = c.vPrest.Comp.New();
            // Padded to two digits so that no name is part of another: a plain COMP1 would also be
            // found in COMP10 to COMP13.
            k.xNome = QStringLiteral("COMP%1").arg(i, 2, 10, QLatin1Char('0'));
            // Raw amounts count ten-thousandths: the first is 10005000, printed as 1.000,50, and
            // the twelfth 120005000, printed as 12.000,50.
            k.vComp = Currency::fromRaw(qint64(i) * 10000 * 1000 + 5000);
        }
         },
         {QStringLiteral("COMP01\n1.000,50"), QStringLiteral("COMP12\n12.000,50")},
         {QStringLiteral("COMP13")}},
        {"toneladas em quilos e litros em volumes",
         [](TCTe& c, TOpcoesDACTe&) {
        TInfQCollectionItem& a = c.infCTeNorm.infCarga.infQ.New();
        // The raw 25000 is 2.5 tonnes, which must print as 2.500,0000 under a heading in kilos;
        // the measure's name also loses its trailing blank and turns to capitals.
        a.cUnid = TUnidMed::uTON, a.tpMed = QStringLiteral("peso bruto "), a.qCarga = Currency::fromRaw(25000);
        TInfQCollectionItem& b = c.infCTeNorm.infCarga.infQ.New();
        // The raw 10000000 is 1,000 litres, printed without conversion and with its own name and
        // unit in the text.
        b.cUnid = TUnidMed::uLITROS, b.tpMed = QStringLiteral("COMBUSTIVEL"), b.qCarga = Currency::fromRaw(10000000);
         },
         {QStringLiteral("PESO BRUTO (Kg)"), QStringLiteral("2.500,0000"), QStringLiteral("COMBUSTIVEL: 1.000,0000 LT")},
         {}},
        {"CST 60 em 3.00 vai ao valor do ICMS",
         [](TCTe& c, TOpcoesDACTe&) {
        c.imp.ICMS.SituTrib = TpcnCSTIcms::cst60;
        // The raw 1234500 is 123,45. The fixture is layout 3.00, where the withheld tax takes the
        // ordinary ICMS box and no ICMS ST caption may appear.
        c.imp.ICMS.ICMS60.vICMSSTRet = Currency::fromRaw(1234500);
         },
         {QStringLiteral("VALOR ICMS\n123,45")},
         {QStringLiteral("ICMS ST")}},
        {"CST 60 em 2.00 vai ao ICMS ST",
         [](TCTe& c, TOpcoesDACTe&) {
        // The same tax and amount as in the case before; only the layout version differs, and it
        // moves the amount to the ICMS ST box and brings in the taker's role and the form of
        // payment.
        c.infCTe.versao = 2;
        c.imp.ICMS.SituTrib = TpcnCSTIcms::cst60;
        c.imp.ICMS.ICMS60.vICMSSTRet = Currency::fromRaw(1234500);
         },
         {QStringLiteral("ICMS ST\n123,45"), QStringLiteral("TOMADOR DO SERVIÇO\nREMETENTE"), QStringLiteral("FORMA DE PAGAMENTO")},
         {}},
        {"substituto: a chave substituída e a de anulação",
         [](TCTe& c, TOpcoesDACTe&) {
        c.ide.tpCTe = TpcteTipoCTe::tcSubstituto;
        // Different numbers in the two keys show which is which: each line prints the number taken
        // from its key, a run of blanks and then the key.
        c.infCTeNorm.infCteSub.chCte = chaveValida(57, 123);
        c.infCTeNorm.infCteSub.refCteAnu = chaveValida(57, 456);
         },
         {QStringLiteral("CT-e  ANULADO / SUBSTITUÍDO"), QStringLiteral("CHAVE  CT-E  SUBSTITUÍDO"), QStringLiteral("CHAVE  CT-E  DE ANULAÇÃO"),
          QStringLiteral("000000123        4312"), QStringLiteral("000000456        4312")},
         {}},
        {"CT-e OS rodoviário sem TAF do proprietário usa o do CT-e OS e o CNPJ do emitente",
         [](TCTe& c, TOpcoesDACTe&) {
        // Model 67 alone turns the page into the DACTE OS: its title, insurance and PIS boxes come
        // in, while the sender block and the originating documents go.
        c.ide.modelo = 67;
        c.infCTeNorm.rodoOS.TAF = QStringLiteral("TAF123");
        c.infCTeNorm.rodoOS.NroRegEstadual = QStringLiteral("RE456");
        c.infCTeNorm.infServico.xDescServ = QStringLiteral("FRETAMENTO");
        c.ide.infPercurso.New().UFPer = QStringLiteral("PR");
        // Two states on the route, so that the separator shows: they print as "PR - SP".
        c.ide.infPercurso.New().UFPer = QStringLiteral("SP");
         },
         {QStringLiteral("DACTE OS"), QStringLiteral("CT-E OS"), QStringLiteral("TAF123"), QStringLiteral("RE456"), QStringLiteral("78408960000182"),
          QStringLiteral("PR - SP"), QStringLiteral("SEGURO DA VIAGEM"), QStringLiteral("VALOR DO PIS"), QStringLiteral("FRETAMENTO")},
         {QStringLiteral("DOCUMENTOS ORIGINÁRIOS"), QStringLiteral("REMETENTE")}},
        {"aquaviário com balsas",
         [](TCTe& c, TOpcoesDACTe&) {
        c.ide.modal = TpcteModal::mdAquaviario;
        // Barges are joined with a slash between them and none at the end: "B1/B2".
        c.infCTeNorm.aquav.balsa.New().xBalsa = QStringLiteral("B1");
        c.infCTeNorm.aquav.balsa.New().xBalsa = QStringLiteral("B2");
        c.infCTeNorm.aquav.direc = TpcteDirecao::drSul;
         },
         {QStringLiteral("DADOS ESPECÍFICOS DO MODAL AQUAVIÁRIO"), QStringLiteral("B1/B2"), QStringLiteral("SUL")},
         {QStringLiteral("DADOS ESPECÍFICOS DO MODAL RODOVIÁRIO")}},
        {"aéreo: canhoto aéreo no topo, fluxo da carga e minuta",
         [](TCTe& c, TOpcoesDACTe& o) {
        c.ide.modal = TpcteModal::mdAereo;
        // Even with the footer position asked for, an air CT-e prints its own receipt: "EXPEDIDOR
        // / REMETENTE" appears and the arrival fields of the road receipt do not.
        o.PosCanhoto = TPosRecibo::prRodape;
        // The number is padded to ten places: 42 prints as 0000000042.
        c.infCTeNorm.aereo.nMinu = 42;
        c.Compl.fluxo.xOrig = QStringLiteral("CWB");
         },
         {QStringLiteral("EXPEDIDOR / REMETENTE"), QStringLiteral("PREVISÃO DO FLUXO DA CARGA"), QStringLiteral("0000000042"),
          QStringLiteral("CWB")},
         {QStringLiteral("CHEGADA DATA/HORA")}},
        {"canhoto no rodapé com resumo",
         [](TCTe& c, TOpcoesDACTe& o) {
        o.PosCanhoto = TPosRecibo::prRodape;
        // The summary is one line joining issuer, issue date, taker and amount to receive, so a
        // change in any of the four or in the separators fails this case.
        o.ExibeResumoCanhoto = true;
        // The raw 23000000 is R$ 2.300,00.
        c.vPrest.vRec = Currency::fromRaw(23000000);
         },
         {QStringLiteral("EMIT: KERBER E CIA. LTDA. - EMISSÃO: 06/01/2012  -  TOMADOR: KERBER E CIA. LTDA. - VALOR A RECEBER: R$ 2.300,00")},
         {}},
        {"lotação em 2.00: veículos, motorista e lacres",
         [](TCTe& c, TOpcoesDACTe&) {
        c.infCTe.versao = 2;
        TRodo& r = c.infCTeNorm.rodo;
        r.lota = TpcteLotacao::ltSim;
        TVeicCollectionItem& v = r.veic.New();
        v.placa = QStringLiteral("ABC1234"), v.UF = QStringLiteral("PR");
        // Only the type is set on the second vehicle. The first keeps the default type, which
        // prints as "Tração", so the two rows read "Tração" over "Reboque".
        r.veic.New().tpVeic = TpcteTipoVeiculo::tvReboque;
        TMotoCollectionItem& m = r.moto.New();
        m.xNome = QStringLiteral("JOÃO"), m.CPF = QStringLiteral("12345678909");
        r.lacRodo.New().nLacre = QStringLiteral("L1");
        // Each seal is followed by a slash, the last one too, giving "L1/L2/" where the barges
        // give "B1/B2".
        r.lacRodo.New().nLacre = QStringLiteral("L2");
         },
         {QStringLiteral("DADOS ESPECÍFICOS DO MODAL RODOVIÁRIO - LOTAÇÃO"), QStringLiteral("Tração\nReboque"), QStringLiteral("ABC1234"),
          QStringLiteral("123.456.789-09"), QStringLiteral("L1/L2/"), QStringLiteral("LOTAÇÃO\nSIM")},
         {}},
        };
    for (const CasoDacte& k : casos) {
        SCOPED_TRACE(k.nome);
        TCTe c = cteAutorizado();
        // The options belong to the fixture and outlive a case; without this reset, one case's
        // cancelled flag or receipt position would carry over into the next.
        opcoes = TOpcoesDACTe();
        k.preparar(c, opcoes);
        // The layout object is kept, not made through gerar(), because its observation text is
        // read after the pages are laid out.
        TfrmDACTeRLRetrato f(config, opcoes, c);
        // value(0) gives an empty text when there is no page, so the expected texts fail with a
        // message instead of an index out of range.
        const QString pagina = textos(f.Gerar()).value(0);
        for (const QString& s : k.presentes)
            EXPECT_TRUE(pagina.contains(s)) << s.toStdString() << "\n"
                                            << pagina.toStdString();
        for (const QString& s : k.ausentes)
            EXPECT_FALSE(pagina.contains(s)) << s.toStdString();
        if (c.ide.tpAmb == TpcnTipoAmbiente::taHomologacao) {
            // In the test environment the observation must have at least six lines, with or
            // without a protocol; the first two cases reach this check.
            EXPECT_GE(f.Observacoes().split(impressao::QuebraDeLinha()).size(), 6);
        }
    }
}

// 25 documents take 13 rows: ten on the first page, with 1001 to 1020, and three on the second,
// whose last right cell stays empty. The same split must hold in each layout version, even with
// the full-load road block asked for.
TEST_F(Dacte, DocumentosContinuamEmOutrasPaginasEmTodoLayout)
{
    for (double versao : {2.0, 3.0, 4.0}) {
        SCOPED_TRACE(versao);
        TCTe c = cteAutorizado();
        c.infCTe.versao = versao;
        c.infCTeNorm.rodo.lota = TpcteLotacao::ltSim;
        // The row counts rely on the fixture putting no documents ahead of these; one added to its
        // XML could shift every number checked below.
        nfes(c, 25);
        const relatorio::Documento d = gerar(c);
        const QStringList p = textos(d);
        ASSERT_EQ(p.size(), 2);
        // Page 1: rows 1 to 10, the left column the odd documents; page 2: the last three rows
        // under the header.
        EXPECT_TRUE(p[0].contains(QStringLiteral("NF-E 000001001")));
        // 1020 is the right cell of the tenth row and 1021 the left cell of the eleventh, so these
        // two checks fix the page break exactly.
        EXPECT_TRUE(p[0].contains(QStringLiteral("NF-E 000001020")));
        EXPECT_FALSE(p[0].contains(QStringLiteral("NF-E 000001021")));
        for (int n = 21; n <= 25; ++n)
            EXPECT_TRUE(p[1].contains(QStringLiteral("NF-E 0000010%1").arg(n))) << n;
        EXPECT_TRUE(p[1].contains(QStringLiteral("DACTE")));
        EXPECT_TRUE(p[1].contains(QStringLiteral("2/2")));
        // The header comes back on the second page, but the value blocks belong to the first
        // alone.
        EXPECT_FALSE(p[1].contains(QStringLiteral("COMPONENTES DO VALOR")));
    }
    // 10 + 71 rows fill two pages; one row more opens a third.
    TCTe c = cteAutorizado();
    // 163 documents take 82 rows, one more than the 10 of the first page and the 71 of the second.
    // A change in the height of a row or of the header shows up here first.
    nfes(c, 2 * (10 + 71) + 1);
    EXPECT_EQ(gerar(c).paginas.size(), 3);
}

// In FS-DA contingency without a protocol the page shows the contingency key where the authorised
// one shows its protocol, and carries two bar codes, the access key and the contingency key. Both
// must be readable from the PDF.
TEST_F(Dacte, ChaveDeContingenciaLidaPeloZbarimg)
{
    TCTe c = cteAutorizado();
    c.ide.tpEmis = TpcnTipoEmissao::teFSDA;
    c.procCTe = TProcCTe();
    const QString chave = QStringLiteral("431780896000018200000000023000002066");
    // The layout gets the key from this callback, so the test supplies a fixed one of 36 digits,
    // printed in nine groups of four. The lambda holds `chave` by reference, so the PDF has to be
    // made while that string is alive.
    opcoes.ChaveContingencia = [&](const TCTe&) { return chave; };
    const QString arquivo = pdf(c, QStringLiteral("contingencia.pdf"));
    const QString t = textoDoPdf(arquivo);
    EXPECT_TRUE(contem(t, "DADOS DO CT-E")) << t.toStdString();
    EXPECT_TRUE(contem(t, "4317 8089 6000 0182 0000 0000 0230 0000 2066"));
    const QStringList codigos = codigosDoPdf(arquivo);
    EXPECT_TRUE(codigos.contains(QStringLiteral("CODE-128:") + chave)) << codigos.join(u' ').toStdString();
    // The access key still ends in the digits read from the XML, although tpEmis has changed
    // since: it is printed as stored, not built again.
    EXPECT_TRUE(codigos.contains(QStringLiteral("CODE-128:43120178408960000182570010000000041000000047")));
}

// Four NF-e give two full rows; the first is checked in the PDF text, where a key too wide for its
// column would wrap or run into its neighbour.
TEST_F(Dacte, ListaDeChavesCabeNaColunaLidaPeloPdftotext)
{
    TCTe c = cteAutorizado();
    nfes(c, 4);
    const QString t = textoDoPdf(pdf(c, QStringLiteral("lista.pdf")));
    // Both columns whole on one line: the left key does not run into the right column.
    EXPECT_TRUE(contem(t, "NF-E 000001001")) << t.toStdString();
    // Keeps what follows the first document's number up to the end of its line: the rest of the
    // left cell and the whole right cell.
    const QString linha = simples(t).section(QStringLiteral("NF-E 000001001"), 1).section(QLatin1Char('\n'), 0, 0);
    // The last 14 characters are the key's final three groups with their two blanks, so finding
    // them shows that the key was not cut; the next document on the same line shows that it did
    // not wrap.
    EXPECT_TRUE(linha.contains(FormatarChaveAcesso(chaveValida(55, 1001)).right(14))) << linha.toStdString();
    EXPECT_TRUE(linha.contains(QStringLiteral("NF-E 000001002"))) << linha.toStdString();
}
