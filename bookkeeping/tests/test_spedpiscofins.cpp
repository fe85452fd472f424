// EFD-Contribuições: the code converters, a small company month compared byte for byte with a
// file built by hand, the field rules of blocks 0 and C as a table of cases, the block order and
// block 9, writing in portions, and the faults that must never leave a file behind. Every file
// written goes through the register-by-register checker.
#include "bookkeeping/spedfiscal_linha.h"
#include "bookkeeping/spedpiscofins.h"
#include "bookkeeping/tests/conferencia_sped.h"
#include "bookkeeping/tests/spedpiscofins_teste.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

using namespace quorel;
using namespace quorel::spedpiscofins;
using namespace quorel::testes;

// Checks the enum-to-code converters in two halves: pairs of converted text and expected code,
// then the converters that raise. Several treatments of a value outside the enum stand side by
// side here: 12 cast to TVORaCodSit comes back as "12" and 5 cast to TVORaIndOrigCred as "5", 9
// cast to TVORaIdentBemImob comes back empty, and the second half expects an exception. A change
// that unifies these treatments breaks this test.
TEST(SpedPisCofinsCodigos, ConversoresDaTabela)
{
    // The left side of each row is converted while the list is being built, so a converter that
    // raised here would end the whole test instead of failing one row. That is why the raising
    // cases are kept apart, wrapped in lambdas.
    const QList<std::pair<QString, const char*>> casos = {
        {CodVerToStr(TVORaCodVer::vlVersao101), "002"},
        {CodVerToStr(TVORaCodVer::vlVersao200), "002"},
        {CodVerToStr(TVORaCodVer::vlVersao320), "006"},
        {CodSitToStr(TVORaCodSit::sdfEspecial), "08"},
        {CodSitToStr(static_cast<TVORaCodSit>(12)), "12"},
        {CodSitFToStr(TVORaCodSitF::csfOutros), "99"},
        {NatBcCredToStr(TVORaNatBcCred::bccVazio), ""},
        {NatBcCredToStr(TVORaNatBcCred::bccEstoqueAberturaBens), "18"},
        {CodContToStr(TVORaCodCont::ccApuradaPorST), "31"},
        {CodContToStr(TVORaCodCont::ccPISPasepSalarios), "99"},
        {IdentBemImobToStr(TVORaIdentBemImob::iocInstalacoes), "03"},
        {IdentBemImobToStr(static_cast<TVORaIdentBemImob>(9)), ""},
        {IndUtilBemImobToStr(TVORaIndUtilBemImob::ubiOutros), "9"},
        {IndNrParcToStr(TVORaIndNrParc::inrOutra), "9"},
        {IndOrigCredToStr(TVORaIndOrigCred::opcVazio), ""},
        {IndOrigCredToStr(static_cast<TVORaIndOrigCred>(5)), "5"},
        {IndFrtToStr(TVORaIndFrt::tfSemCobrancaFrete), "9"},
        {IndFrtToStr(TVORaIndFrt::tfNenhum), ""},
        {IndFrtToStr(TVORaIndFrt::tfProprioPorContaDestinatario), "4"},
        {OrigemProcessoToStr(TVORaOrigemProcesso::opSecexRFB), "3"},
        {VORaOrigemProcessoStr(TVORaOrigemProcesso::opNenhum), ""},
        {TabCodAjBaseCalcToStr(TVORaTabCodAjBaseCalcContrib::tcaICMSaRecolher), "21"},
        {IndicadorApropAjusteToStr(TVORaIndicadorApropAjuste::iaaRefUnicaCofins), "03"},
        {IndTipCoopToStr(TVORaIndTipCoop::itcOutras), "99"},
        {IndTpOperacaoReceitaToStr(TVORaIndTpOperacaoReceita::indRepReceitaNaoAuferida), "2"},
        {CstPisToStr(TVORaCstPis::stpisOutrasOperacoesSaida), "49"},
        {CstPisToStr(TVORaCstPis::stpisOperCredExcRecTribMercInt), "50"},
        {CstPisToStr(TVORaCstPis::stpisOutrasOperacoes), "99"},
        {CstPisToStr(TVORaCstPis::stpisNenhum), ""},
        {CstCofinsToStr(TVORaCstCofins::stcofinsOperAquiPorST), "75"},
        {CstPisCofinsToStr(TVORaCstPisCofins::stpiscofinsOutrasDespesas), "99"},
        {CstIcmsToStr(TVORaCstIcms::sticmsNenhum), ""},
        {CstIcmsToStr(TVORaCstIcms::sticmsTributadaIntegralmente), "000"},
        {CstIcmsToStr(TVORaCstIcms::sticmsOutros), "090"},
        {CstIcmsToStr(TVORaCstIcms::sticmsEstrangeiraImportacaoDiretaTributadaIntegralmente), "100"},
        {CstIcmsToStr(TVORaCstIcms::sticmsEstrangeiraAdqMercIntOutros), "290"},
        {CstIcmsToStr(TVORaCstIcms::csticms300), "300"},
        {CstIcmsToStr(TVORaCstIcms::csticms841), "841"},
        {CstIcmsToStr(TVORaCstIcms::csticms890), "890"},
        {CstIcmsToStr(TVORaCstIcms::sticmsSimplesNacionalTributadaSemPermissaoCredito), "102"},
        {CstIcmsToStr(TVORaCstIcms::sticmsSimplesNacionalImune), "300"},
        {CstIcmsToStr(TVORaCstIcms::sticmsSimplesNacionalOutros), "900"},
        {CstIpiToStr(TVORaCstIpi::stipiSaidaTributada), "50"},
        {CstIpiToStr(TVORaCstIpi::stipiVazio), ""},
    };
    // The rows have no names, so a failure prints the zero-based position in the list: "caso 0" is
    // vlVersao101. Inserting a row shifts the number of those after it.
    for (qsizetype i = 0; i < casos.size(); ++i)
        EXPECT_EQ(casos[i].first, QString::fromLatin1(casos[i].second)) << "caso " << i;

    // The six converters that raise for a value outside their table.
    const QList<std::pair<std::function<QString()>, const char*>> levantam = {
        {[] { return CodVerToStr(static_cast<TVORaCodVer>(7)); }, "TVORaCodVer"},
        {[] { return CodSitFToStr(static_cast<TVORaCodSitF>(3)); }, "TVORaCodSitF"},
        {[] { return CodContToStr(static_cast<TVORaCodCont>(14)); }, "TVORaCodCont"},
        {[] { return IndTipCoopToStr(static_cast<TVORaIndTipCoop>(7)); }, "TVORaIndTipCoop"},
        {[] { return TabCodAjBaseCalcToStr(static_cast<TVORaTabCodAjBaseCalcContrib>(5)); }, "TVORaTabCodAjBaseCalcContrib"},
        {[] { return IndicadorApropAjusteToStr(static_cast<TVORaIndicadorApropAjuste>(3)); }, "TVORaIndicadorApropAjuste"},
    };
    // Each lambda delays its conversion until the call inside the try, so the exception is caught
    // row by row and the loop goes on to the next converter.
    for (const auto& [f, tipo] : levantam) {
        try {
            f();
            // Reached only when the converter returned normally, which is the failure being looked
            // for. An exception of a type other than Erro is not caught below and ends the test.
            ADD_FAILURE() << tipo;
        } catch (const Erro& e) {
            // The message is a fixed sentence followed by the enum's name, so the second element
            // of each pair serves both as the failure label and as the end of the expected text.
            EXPECT_EQ(e.mensagem(), QStringLiteral("Valor informado inválido para ser convertido em ") + QString::fromLatin1(tipo));
        }
    }
}

// Fills one component with a whole month, saves it and compares the result with a list of lines,
// first as bytes and then line by line. The same component is then saved again with nothing filled
// in, to show what a save clears and what it keeps. The order in which registers are created
// matters, because a child goes under a parent created before it.
TEST(SpedPisCofins, MesDeUmaEmpresaIgualAoArquivoMontadoAMao)
{
    QTemporaryDir dir;
    TVORaSPEDPisCofins s;
    QStringList erros;
    // Messages that do not stop the file arrive through this callback. They are collected here so
    // that the test can demand, after the save, that there were none.
    s.OnError = [&](const QString& m) { erros << m; };
    // One call sets both properties: the full path is split into the file name and a folder that
    // keeps its trailing slash, as the next two checks show.
    s.SetArquivo(dir.filePath(QStringLiteral("PISCOFINS.TXT")));
    EXPECT_EQ(s.Arquivo(), u"PISCOFINS.TXT");
    EXPECT_EQ(s.Path(), dir.path() + u'/');
    // Supplies the starting month that the rest of the test edits: it leaves at least one C010
    // holding one C100, which is why index 0 can be used on both lists further down.
    minimo(s);
    contadorDeTeste(s.Bloco_0.Registro0100New());
    // Set after the helper has filled the accountant, through the parent's list, to show that a
    // register can still be changed there before the save. The number has to appear in the 0100
    // line expected below.
    s.Bloco_0.Registro0001.Registro0100[0].FONE = QStringLiteral("4133334444");
    TRegistro0110& reg = s.Bloco_0.Registro0110New();
    reg.COD_INC_TRIB = TVORaCodIncTrib::codEscrOpIncNaoCumulativo;
    reg.IND_APRO_CRED = TVORaIndAproCred::indMetodoDeRateioProporcional;
    // Registro0111New is called twice, yet one 0111 line is expected, carrying both amounts, and
    // block 9 counts one. The second call therefore has to hand back the register made by the
    // first, not add another.
    s.Bloco_0.Registro0111New().REC_BRU_NCUM_TRIB_MI = dec("1000.5");
    s.Bloco_0.Registro0111New().REC_BRU_TOTAL = dec("1000.5");
    fornecedorDeTeste(s.Bloco_0.Registro0150New());
    TRegistro0190& u = s.Bloco_0.Registro0190New();
    TRegistro0200& i = s.Bloco_0.Registro0200New();
    itemDeTeste(u, i, QStringLiteral("CAFÉ"), QStringLiteral("09"));
    // COD_NAT_CC is left alone on purpose of the comparison: the 01 in the expected 0500 line is
    // the field's initial value, while the A and the 5 come from the lines below.
    TRegistro0500& conta = s.Bloco_0.Registro0500New();
    conta.DT_ALT = QDate(2023, 1, 1);
    conta.IND_CTA = TVORaIndCTA::indCTAnalitica;
    conta.NIVEL = QStringLiteral("5");
    conta.COD_CTA = QStringLiteral("1.1.3.01");
    conta.NOME_CTA = QStringLiteral("ESTOQUE");

    // The establishment's document of minimo() becomes a purchase with one item; a cancelled one follows.
    s.Bloco_C.RegistroC001.RegistroC010[0].IND_ESCRI = TVORaIndEscrituracao::IndEscriIndividualizado;
    // Edits the existing document instead of adding one, so whatever is not assigned here stays as
    // minimo() left it. The series is such a field: the 1 before number 123 in the expected line
    // is not set in this test.
    TRegistroC100& n = s.Bloco_C.RegistroC001.RegistroC010[0].RegistroC100[0];
    n.IND_OPER = TVORaIndTipoOper::tpEntradaAquisicao;
    n.IND_EMIT = TVORaEmitente::edTerceiros;
    n.COD_PART = QStringLiteral("F1");
    n.COD_MOD = QStringLiteral("55");
    n.NUM_DOC = QStringLiteral("123");
    n.CHV_NFE = QStringLiteral("41230306117473000150550010000586251016759484");
    n.DT_DOC = QDate(2023, 3, 5);
    n.DT_E_S = QDate(2023, 3, 6);
    n.VL_DOC = dec("100");
    // With a period in 2023 this prints as 1. The code printed for a document without payment
    // depends on the period, which the table of cases further down covers at its turning point.
    n.IND_PGTO = TVORaIndPgto::tpPrazo;
    n.VL_MERC = dec("100");
    n.IND_FRT = TVORaIndFrt::tfSemCobrancaFrete;
    n.VL_BC_ICMS = dec("100");
    n.VL_ICMS = dec("18");
    n.VL_PIS = dec("1.65");
    n.VL_COFINS = dec("7.6");
    // The item goes under the latest C100, so it must be created before the cancelled document.
    // Created after it, the C170 line would follow document 124 and the expected order would no
    // longer hold.
    TRegistroC170& it = s.Bloco_C.RegistroC170New();
    it.NUM_ITEM = QStringLiteral("1");
    it.COD_ITEM = QStringLiteral("001");
    // The quantity is a plain double and prints with five decimals, 2,00000, while the amounts
    // filled through dec() print with two.
    it.QTD = 2.0;
    it.UNID = QStringLiteral("UN");
    it.VL_ITEM = dec("100");
    it.CST_ICMS = TVORaCstIcms::sticmsTributadaIntegralmente;
    it.CFOP = QStringLiteral("1102");
    it.VL_BC_ICMS = dec("100");
    it.ALIQ_ICMS = dec("18");
    it.VL_ICMS = dec("18");
    it.CST_IPI = TVORaCstIpi::stipiEntradaNaoTributada;
    it.CST_PIS = TVORaCstPis::stpisOperCredExcRecTribMercInt;
    it.VL_BC_PIS = 100.0;
    // Rates in percent print with four decimals, so 1.65 becomes 1,6500, while the value of the
    // tax two lines further on, also 1.65, prints as 1,65.
    it.ALIQ_PIS_PERC = 1.65;
    it.VL_PIS = 1.65;
    it.CST_COFINS = TVORaCstCofins::stcofinsOperCredExcRecTribMercInt;
    it.VL_BC_COFINS = 100.0;
    it.ALIQ_COFINS_PERC = 7.6;
    it.VL_COFINS = 7.6;
    it.COD_CTA = QStringLiteral("1.1.3.01");
    // Participant, date and amount are filled on purpose although the document is cancelled. The
    // expected line keeps the operation, issuer, model, situation, series, number and key and
    // leaves the rest blank, so the test proves that the writer drops them, not that they were
    // never given.
    TRegistroC100& canc = s.Bloco_C.RegistroC100New();
    canc.IND_EMIT = TVORaEmitente::edTerceiros;
    canc.COD_PART = QStringLiteral("F1");
    canc.COD_MOD = QStringLiteral("55");
    canc.COD_SIT = TVORaCodSit::sdfCancelado;
    canc.SER = QStringLiteral("1");
    canc.NUM_DOC = QStringLiteral("124");
    canc.CHV_NFE = QStringLiteral("41230306117473000150550010000586261016759480");
    canc.DT_DOC = QDate(2023, 3, 7);
    canc.VL_DOC = dec("50");

    // The process's decimal separator is left as the caller had it.
    SetSeparadorDecimalProcesso(u'.');
    s.SaveFileTXT();
    EXPECT_EQ(SeparadorDecimalProcesso(), u'.');
    // The separator is shared by the whole process, so the comma set here stays in force for the
    // second save below and for whatever runs afterwards.
    SetSeparadorDecimalProcesso(u',');
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();

    // The closing lines count themselves. Block 0 has ten lines plus 0990, hence 11. Block C has
    // C001, C010, two C100, one C170 and C990, hence 6. A block without data is its opening and
    // closing line, hence 2. Adding a register to the month means changing its block's total, the
    // block 9 entries and the final total together.
    QStringList esperado = {
        "|0000|005|0|||01032023|31032023|MERCADO TESTE LTDA|11222333000181|PR|4106902||00|2|",
        "|0001|0|",
        "|0100|CONTADOR|12345678909|PR-1||80010000|RUA A|1||CENTRO|4133334444||c@x.com|4106902|",
        "|0110|1|2|1||",
        "|0111|1000,50|0,00|0,00|0,00|1000,50|",
        "|0140|1|MERCADO TESTE LTDA|11222333000181|PR|1015495185|4106902|||",
        "|0150|F1|FORNECEDOR|01058|76676436000167|||4106902||RUA B|2||CENTRO|",
        "|0190|UN|UNIDADE|",
        "|0200|001|CAFÉ|7891234567895||UN|00|09012100||09||18,00|",
        "|0500|01012023|01|A|5|1.1.3.01|ESTOQUE|||",
        "|0990|11|",
        "|A001|1|",
        "|A990|2|",
        "|C001|0|",
        "|C010|11222333000181|2|",
        "|C100|0|1|F1|55|00|1|123|41230306117473000150550010000586251016759484|05032023|06032023|100,00|1|0,00|0,00|"
        "100,00|9|0,00|0,00|0,00|100,00|18,00|0,00|0,00|0,00|1,65|7,60|0,00|0,00|",
        "|C170|1|001||2,00000|UN|100,00|0,00|0|000|1102||100,00|18,00|18,00|0,00|0,00|0,00|0|03|||||50|100,00|1,6500|||"
        "1,65|50|100,00|7,6000|||7,60|1.1.3.01|",
        "|C100|0|1||55|02|1|124|41230306117473000150550010000586261016759480|||||||||||||||||||||",
        "|C990|6|",
        "|D001|1|",
        "|D990|2|",
        "|F001|1|",
        "|F990|2|",
        "|I001|1|",
        "|I990|2|",
        "|M001|1|",
        "|M990|2|",
        "|P001|1|",
        "|P990|2|",
        "|1001|1|",
        "|1990|2|",
        "|9001|0|",
    };
    // Registers that occur once, in the order in which they first appear in the file. C100 and
    // C170 come right after C010, and C100 has a count of 2, so the list is broken off here and
    // taken up again after those two entries.
    for (const char* r : {"0000", "0001", "0100", "0110", "0111", "0140", "0150", "0190", "0200", "0500", "0990",
                          "A001", "A990", "C001", "C010"})
        esperado << QStringLiteral("|9900|%1|1|").arg(QString::fromLatin1(r));
    esperado << "|9900|C100|2|"
             << "|9900|C170|1|";
    // Opening and closing lines are counted in block 9 like other registers, empty blocks
    // included, and 9001 has its own entry as well.
    for (const char* r : {"C990", "D001", "D990", "F001", "F990", "I001", "I990", "M001", "M990", "P001", "P990", "1001", "1990", "9001"})
        esperado << QStringLiteral("|9900|%1|1|").arg(QString::fromLatin1(r));
    // The two loops and the pair between them give 15 + 2 + 14 = 31 entries. The entries for 9900,
    // 9990 and 9999 bring that to 34, the number 9900 states about itself. Block 9 adds 9001, 9990
    // and 9999 for 37 lines, and with the 31 lines of the other blocks the file has 68.
    esperado << "|9900|9900|34|"
             << "|9900|9990|1|"
             << "|9900|9999|1|"
             << "|9990|37|"
             << "|9999|68|";

    QFile f(dir.filePath(QStringLiteral("PISCOFINS.TXT")));
    // ASSERT stops the test here when the file is missing, since the comparisons below would then
    // only produce noise.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes;
    // The expected bytes are built with toLatin1, so the É of CAFÉ must be one byte in the file.
    // In UTF-8 it would be two and the comparison would fail. The std::as_const keeps the loop
    // from detaching the Qt list.
    for (const QString& l : std::as_const(esperado))
        bytes += l.toLatin1() + "\r\n";
    const QByteArray lido = f.readAll();
    EXPECT_EQ(lido, bytes); // byte for byte: Latin-1, CR LF after every line
    const QStringList linhas = linhasDoArquivo(f.fileName());
    // The byte comparison above says only that something differs, and this loop names the line,
    // counted from 1. The smaller of the two sizes keeps the index inside both lists, and a
    // missing or extra line has already failed the byte comparison.
    for (qsizetype k = 0; k < std::min(linhas.size(), esperado.size()); ++k)
        EXPECT_EQ(linhas[k], esperado[k]) << "linha " << k + 1;
    // Beyond equality with the hand-built text, the file also goes through the general checker, so
    // a mistake made in both the writer and the expected list can still be found.
    conferir(linhas);
    EXPECT_EQ(arquivosEm(dir), QStringList {QStringLiteral("PISCOFINS.TXT")}); // nothing left beside it

    // A second file on the same component: the registers of the first are gone and the blocks
    // the caller filled are again without data.
    EXPECT_EQ(s.Bloco_C.RegistroC001.IND_MOV, TVORaIndMov::imSemDados);
    EXPECT_EQ(s.Bloco_A.RegistroA001.IND_MOV, TVORaIndMov::imSemDados);
    EXPECT_EQ(s.Bloco_0.Registro0001.Registro0140.Count(), 0);
    // The per-register counters have to return to zero too. If they survived the save, the block 9
    // of the next file would add the first file's registers to its own.
    for (const char* r : {"0100", "0110", "0111", "0150", "0200", "0500"})
        EXPECT_EQ(s.Bloco_0.Contagem(QString::fromLatin1(r)), 0) << r;
    EXPECT_EQ(s.Bloco_C.Contagem(QStringLiteral("C100")), 0);
    EXPECT_EQ(s.Bloco_C.QTD_LIN, 0);
    // Nothing is filled in again before this save. A missing period, folder or name would raise,
    // so these three outlive the clearing, while the registers do not.
    s.SaveFileTXT();
    const QStringList segunda = linhasDoArquivo(f.fileName());
    // Block 0 is still announced with data after the clearing, unlike block C, which falls back to
    // 1 and therefore writes no C010.
    EXPECT_EQ(segunda[1], u"|0001|0|");
    EXPECT_EQ(linhaDe(segunda, QStringLiteral("|C001|")), u"|C001|1|");
    EXPECT_TRUE(linhaDe(segunda, QStringLiteral("|C010|")).isEmpty());
    // The layout version is passed explicitly here, as 1.00, whereas the first file was checked
    // with the checker's own default.
    conferir(segunda, TVORaCodVer::vlVersao100);
}

// The field rules of blocks 0 and C: each row fills the smallest month, changes one thing, and
// names the lines it expects (an empty expectation: no line of that register at all).
TEST(SpedPisCofins, RegrasDosCamposEmTabela)
{
    using Preencher = std::function<void(TVORaSPEDPisCofins&)>;
    // One row of the table: a name for the failure trace, a change applied on top of minimo(), and
    // pairs of a line's beginning and the full line expected. The beginning can go beyond the
    // register code, as in "|0150|A|", to tell apart several lines of one register.
    struct Caso {
        const char* nome;
        Preencher preencher;
        QList<std::pair<const char*, const char*>> linhas;
    };
    // Shared by the rows through capture by reference. The lambdas run in the loop at the end of
    // this test, while this string and the helpers below are still alive.
    const QString chave = QStringLiteral("41230306117473000150550010000586251016759484");
    auto contador = [](TVORaSPEDPisCofins& s) -> TRegistro0100& {
        TRegistro0100& c = s.Bloco_0.Registro0100New();
        c.NOME = QStringLiteral("ESCRITORIO");
        c.CNPJ = QStringLiteral("11222333000181");
        c.CRC = QStringLiteral("PR-2");
        // Four digits on purpose: the expected line shows the postcode filled with zeros to eight,
        // 00008001. The phone, never set, comes out as ten zeros, while the fax stays blank.
        c.CEP = QStringLiteral("8001");
        c.COD_MUN = 4106902;
        return c;
    };
    // Fills the three dependent fields of 0110 whatever the regime, so a blank in the expected
    // line is the writer's decision. With version 3.10, the cumulative regime loses the
    // apportionment method (2||1|1) and the non-cumulative one loses the cash regime (1|2|1||).
    auto regime = [](TVORaSPEDPisCofins& s, TVORaCodIncTrib inc, TVORaCodVer versao) {
        s.Bloco_0.Registro0000.COD_VER = versao;
        TRegistro0110& r = s.Bloco_0.Registro0110New();
        r.COD_INC_TRIB = inc;
        r.IND_APRO_CRED = TVORaIndAproCred::indMetodoDeRateioProporcional;
        r.COD_TIPO_CONT = TVORaCodTipoCont::codIndTipoConExclAliqBasica;
        r.IND_REG_CUM = TVORaIndRegCum::codRegimeCaixa;
    };
    // Finds the last document of the first establishment. It relies on minimo() having run first:
    // with no C100 in the list the index would be -1.
    auto ultimoC100 = [](TVORaSPEDPisCofins& s) -> TRegistroC100& {
        auto& l = s.Bloco_C.RegistroC001.RegistroC010[0].RegistroC100;
        return l[l.Count() - 1];
    };
    // Each row changes as little as possible, so a failing row points at one rule. Limits that
    // depend on the date come in pairs, one on each side of the limit. A new rule is added as a
    // row, with no change to the loop.
    const QList<Caso> casos = {
        {"abertura e documento sem alteração", [](TVORaSPEDPisCofins&) {}, {{"|0000|", "|0000|005|0|||01032023|31032023|MERCADO TESTE LTDA|11222333000181|PR|4106902||00|2|"}, {"|C001|", "|C001|0|"}, {"|C100|", "|C100|1|0||65|00|1|10||10032023||0,00|0|0,00|0,00|0,00|0|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"
                                                                                                                                                                                                                  "0,00|0,00|0,00|0,00|0,00|"}}},
        {"retificadora leva o recibo anterior",
         [](TVORaSPEDPisCofins& s) {
        // The two rows about the receipt belong together: with the amending type the number is
        // printed, and in the next row the same number is given with the type left as original and
        // has to vanish.
        s.Bloco_0.Registro0000.TIPO_ESCRIT = TVORaTipoEscrit::tpEscrRetificadora;
        s.Bloco_0.Registro0000.NUM_REC_ANTERIOR = QStringLiteral("1234567890");
         },
         {{"|0000|", "|0000|005|1||1234567890|01032023|31032023|MERCADO TESTE LTDA|11222333000181|PR|4106902||00|2|"}}},
        {"original ignora o recibo; SUFRAMA com zeros",
         [](TVORaSPEDPisCofins& s) {
        s.Bloco_0.Registro0000.NUM_REC_ANTERIOR = QStringLiteral("1234567890");
        // Five digits go in and nine come out, 000012345. When the field is empty, as in the other
        // rows, it stays blank and is not filled with zeros.
        s.Bloco_0.Registro0000.SUFRAMA = QStringLiteral("12345");
         },
         {{"|0000|", "|0000|005|0|||01032023|31032023|MERCADO TESTE LTDA|11222333000181|PR|4106902|000012345|00|2|"}}},
                      {"contador: fone com zeros, fax vazio, CEP com zeros", [&](TVORaSPEDPisCofins& s) { contador(s); }, {{"|0100|", "|0100|ESCRITORIO||PR-2|11222333000181|00008001|||||0000000000|||4106902|"}}}, {"0110 cumulativo: sem apropriação e sem 0111", [&](TVORaSPEDPisCofins& s) { regime(s, TVORaCodIncTrib::codEscrOpIncCumulativo, TVORaCodVer::vlVersao310); }, {{"|0110|", "|0110|2||1|1|"}, {"|0111|", ""}}}, {"0110 não cumulativo com rateio: 0111", [&](TVORaSPEDPisCofins& s) { regime(s, TVORaCodIncTrib::codEscrOpIncNaoCumulativo, TVORaCodVer::vlVersao310); }, {{"|0110|", "|0110|1|2|1||"}, {"|0111|", "|0111|0,00|0,00|0,00|0,00|0,00|"}}}, {"0110 na versão 1.00: quatro campos", [&](TVORaSPEDPisCofins& s) { regime(s, TVORaCodIncTrib::codEscrOpIncNaoCumulativo, TVORaCodVer::vlVersao100); }, {{"|0000|", "|0000|001|0|||01032023|31032023|MERCADO TESTE LTDA|11222333000181|PR|4106902||00|2|"}, {"|0110|", "|0110|1|2|1|"}, {"|0111|", "|0111|0,00|0,00|0,00|0,00|0,00|"}}}, {"0110 cumulativo na versão 1.01: apropriação vazia", [&](TVORaSPEDPisCofins& s) { regime(s, TVORaCodIncTrib::codEscrOpIncCumulativo, TVORaCodVer::vlVersao101); }, {{"|0110|", "|0110|2||1|"}}}, {"0110 de instituição financeira: sem regime de caixa", [&](TVORaSPEDPisCofins& s) {
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // Version 2.01 prints as 003 in 0000. In this row
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // 0110 still has its last field, unlike versions
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // 1.00 and 1.01, where the line ends one field
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // earlier.
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            regime(s, TVORaCodIncTrib::codEscrOpIncCumulativo, TVORaCodVer::vlVersao201);
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // This is what empties the cash regime that regime()
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // has just filled: the last field of 0110 comes out
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // blank, although the regime is cumulative. The same
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // value prints as the final 3 of 0000.
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            s.Bloco_0.Registro0000.IND_ATIV = TVORaIndAtiv::indAtivoFincanceira;
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                        },
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                        {{"|0110|", "|0110|2||1||"}, {"|0000|", "|0000|003|0|||01032023|31032023|MERCADO TESTE LTDA|11222333000181|PR|4106902||00|3|"}}},
                      {"participantes: município só no Brasil", [](TVORaSPEDPisCofins& s) {
                           // The country is given here as 1058 and in the month test as 01058.
                           // Both keep the municipality, so both spellings have to be recognised
                           // as Brazil, and the code is printed as given, without an added zero.
                           TRegistro0150& a = s.Bloco_0.Registro0150New();
                           a.COD_PART = QStringLiteral("A");
                           a.NOME = QStringLiteral("NACIONAL");
                           a.COD_PAIS = QStringLiteral("1058");
                           a.COD_MUN = 4106902;
                           TRegistro0150& b = s.Bloco_0.Registro0150New();
                           b.COD_PART = QStringLiteral("B");
                           b.NOME = QStringLiteral("EXTERIOR");
                           b.COD_PAIS = QStringLiteral("02496");
                           // The same valid municipality as participant A, so the blank in B's
                           // line can come only from the country code.
                           b.COD_MUN = 4106902;
                       },
                       {{"|0150|A|", "|0150|A|NACIONAL|1058||||4106902||||||"}, {"|0150|B|", "|0150|B|EXTERIOR|02496||||||||||"}}},
                      {"0035 antes de março de 2014: nada", [](TVORaSPEDPisCofins& s) {
                           // The dates are set after minimo(), replacing the period it gave. This
                           // row and the next differ in the period, and the register is filled in
                           // both, so its absence here is decided by the date alone.
                           s.SetDT_INI(QDate(2014, 2, 1));
                           s.SetDT_FIN(QDate(2014, 2, 28));
                           s.Bloco_0.Registro0035New().COD_SCP = QStringLiteral("123");
                       },
                       {{"|0035|", ""}}},
                      {"0035 a partir de março de 2014", [](TVORaSPEDPisCofins& s) {
                           s.SetDT_INI(QDate(2014, 3, 1));
                           s.SetDT_FIN(QDate(2014, 3, 31));
                           TRegistro0035& c = s.Bloco_0.Registro0035New();
                           // Three characters go in and the expected line shows fourteen,
                           // 00000000000123.
                           c.COD_SCP = QStringLiteral("123");
                           c.DESC_SCP = QStringLiteral("SCP");
                       },
                       {{"|0035|", "|0035|00000000000123|SCP||"}}},
                      {"item sem combustível nem tabela de incidência", [](TVORaSPEDPisCofins& s) { s.Bloco_0.Registro0200New().COD_ITEM = QStringLiteral("X"); }, {{"|0200|", "|0200|X|||||00||||||"}, {"|0206|", ""}, {"|0208|", ""}}}, {"item com combustível e tabela de incidência", [](TVORaSPEDPisCofins& s) {
                                                                                                                                                                                                                                               // The counterpart of the row before, where an item
                                                                                                                                                                                                                                               // with neither child must give no 0206 and no 0208
                                                                                                                                                                                                                                               // line at all. The item type also moves from the
                                                                                                                                                                                                                                               // initial 00 to 99.
                                                                                                                                                                                                                                               TRegistro0200& i = s.Bloco_0.Registro0200New();
                                                                                                                                                                                                                                               i.COD_ITEM = QStringLiteral("G");
                                                                                                                                                                                                                                               i.TIPO_ITEM = TVORaTipoItem::tiOutras;
                                                                                                                                                                                                                                               // The children are created right after their item
                                                                                                                                                                                                                                               // because 0206 goes under the latest 0200. The 0205
                                                                                                                                                                                                                                               // gets only its old code, so its description and
                                                                                                                                                                                                                                               // both dates print blank.
                                                                                                                                                                                                                                               s.Bloco_0.Registro0205New().COD_ANT_ITEM = QStringLiteral("G0");
                                                                                                                                                                                                                                               s.Bloco_0.Registro0206New().COD_COMB = QStringLiteral("910101001");
                                                                                                                                                                                                                                               TRegistro0208& t = s.Bloco_0.Registro0208New();
                                                                                                                                                                                                                                               t.COD_TAB = TVORaIndCodIncidencia::codIndTabII;
                                                                                                                                                                                                                                               t.COD_GRU = QStringLiteral("01");
                                                                                                                                                                                                                                               t.MARCA_COM = QStringLiteral("MARCA");
                                                                                                                                                                                                                                           },
                                                                                                                                                                                                                                           {{"|0200|", "|0200|G|||||99||||||"}, {"|0205|", "|0205||||G0|"}, {"|0206|", "|0206|910101001|"}, {"|0208|", "|0208|02|01|MARCA|"}}},
                      {"receita do período: totais nunca vazios", [](TVORaSPEDPisCofins& s) {
                           // Three amounts are filled and the others left untouched. The totals
                           // that were not filled print 0,00, while the companion amounts beside
                           // them stay blank unless given, like the 10,00 here.
                           TRegistro0900& t = s.Bloco_0.Registro0900New();
                           t.REC_TOTAL_BLOCO_C = 1234.5;
                           t.REC_NRB_BLOCO_C = 10.0;
                           t.REC_TOTAL_PERIODO = 1234.5;
                       },
                       {{"|0900|", "|0900|0,00||1234,50|10,00|0,00||0,00||0,00||0,00||1234,50||"}}},
                      {"documento inutilizado: sem chave", [&](TVORaSPEDPisCofins& s) {
                           // Key and amount are filled so that their absence means something. A
                           // document with this situation, 05, loses its key, while the cancelled
                           // one of the month test, 02, keeps it. Series and number remain in
                           // both.
                           TRegistroC100& n = ultimoC100(s);
                           n.COD_SIT = TVORaCodSit::sdfInutilizado;
                           n.CHV_NFE = chave;
                           n.VL_DOC = dec("100");
                       },
                       {{"|C100|", "|C100|1|0||65|05|1|10||||||||||||||||||||||"}}},
                      {"sem pagamento antes de julho de 2012: 9", [&](TVORaSPEDPisCofins& s) {
                           // The document keeps its date of March 2023, as the expected line
                           // shows, so the choice between 9 and 2 follows the file's period and
                           // not the document. The period is a single day just before the limit.
                           // It does not begin on the first of the month, which leads to an
                           // initial-check message that the loop below tolerates.
                           s.SetDT_INI(QDate(2012, 6, 30));
                           s.SetDT_FIN(QDate(2012, 6, 30));
                           ultimoC100(s).IND_PGTO = TVORaIndPgto::tpSemPagamento;
                       },
                       {{"|C100|", "|C100|1|0||65|00|1|10||10032023||0,00|9|0,00|0,00|0,00|0|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"
                                   "0,00|0,00|0,00|0,00|0,00|"}}},
                      {"sem pagamento a partir de julho de 2012: 2", [&](TVORaSPEDPisCofins& s) {
                           // The first day on which the same enum value prints as 2. Together with
                           // the row before it, this fixes the limit to the day.
                           s.SetDT_INI(QDate(2012, 7, 1));
                           s.SetDT_FIN(QDate(2012, 7, 31));
                           ultimoC100(s).IND_PGTO = TVORaIndPgto::tpSemPagamento;
                       },
                       {{"|C100|", "|C100|1|0||65|00|1|10||10032023||0,00|2|0,00|0,00|0,00|0|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"
                                   "0,00|0,00|0,00|0,00|0,00|"}}},
                      {"SAT antes de maio de 2015: nada", [](TVORaSPEDPisCofins& s) {
                           // Last day before the limit. The register is created without error and
                           // simply not written, so a caller gets no warning that it was left out.
                           s.SetDT_INI(QDate(2015, 4, 30));
                           s.SetDT_FIN(QDate(2015, 4, 30));
                           s.Bloco_C.RegistroC860New().NR_SAT = 900001;
                       },
                       {{"|C860|", ""}}},
                      {"SAT a partir de maio de 2015", [](TVORaSPEDPisCofins& s) {
                           s.SetDT_INI(QDate(2015, 5, 1));
                           s.SetDT_FIN(QDate(2015, 5, 31));
                           TRegistroC860& c = s.Bloco_C.RegistroC860New();
                           c.COD_MOD = QStringLiteral("59");
                           // Numbers are filled with zeros to fixed widths: nine digits for the
                           // equipment, 000900001, and six for the first and last document, 000001
                           // and 000030.
                           c.NR_SAT = 900001;
                           c.DT_DOC = QDate(2015, 5, 2);
                           c.DOC_INI = 1;
                           c.DOC_FIM = 30;
                       },
                       {{"|C860|", "|C860|59|000900001|02052015|000001|000030|"}}},
                      {"importação: ato concessório com zeros em C120, vazio em C199", [](TVORaSPEDPisCofins& s) {
                           // The C120 goes under the document that minimo() made, while C199 needs
                           // the C190 created in between. Neither gets a concession number, and
                           // the two lines print that absence differently.
                           s.Bloco_C.RegistroC120New().NUM_DOC__IMP = QStringLiteral("DI1");
                           s.Bloco_C.RegistroC190New().COD_MOD = QStringLiteral("55");
                           s.Bloco_C.RegistroC199New().NUM_DOC__IMP = QStringLiteral("DI2");
                       },
                       {{"|C120|", "|C120|0|DI1|0,00|0,00|00000000000000000000|"}, {"|C199|", "|C199|0|DI2|0,00|0,00||"}}},
                      {"item: CFOP vazio, quantidade com cinco casas", [](TVORaSPEDPisCofins& s) {
                           // Two items show two kinds of blank. This one has its enums set to the
                           // empty choice, so the codes disappear. The second leaves them
                           // untouched, so their initial values are printed: 0 and 00 for the IPI,
                           // 01 for both contributions.
                           TRegistroC170& a = s.Bloco_C.RegistroC170New();
                           a.NUM_ITEM = QStringLiteral("1");
                           // 1.5 prints as 1,50000. The second item gives no quantity and prints a
                           // blank, so a value never set is told apart from zero here.
                           a.QTD = 1.5;
                           a.CST_PIS = TVORaCstPis::stpisNenhum;
                           a.CST_COFINS = TVORaCstCofins::stcofinsNenhum;
                           a.IND_APUR = TVORaApuracaoIPI::iaVazio;
                           a.CST_IPI = TVORaCstIpi::stipiVazio;
                           s.Bloco_C.RegistroC170New().NUM_ITEM = QStringLiteral("2");
                       },
                       {{"|C170|1|", "|C170|1|||1,50000||0,00|0,00|0||0000||0,00|0,00|0,00|0,00|0,00|0,00||||||||||||0,00|||||"
                                     "|0,00||"},
                        {"|C170|2|", "|C170|2|||||0,00|0,00|0||0000||0,00|0,00|0,00|0,00|0,00|0,00|0|00|||||01|||||0,00|01|||||0,00||"}}},
                      {"resumos por CFOP e CST e consolidações", [](TVORaSPEDPisCofins& s) {
                           // The same rate of 1.65 is given to C175 and C181 and printed
                           // differently, 1,65 in the first and 1,6500 in the second. A shared
                           // number of decimals for both would break one of the two lines.
                           TRegistroC175& r = s.Bloco_C.RegistroC175New();
                           r.CFOP = QStringLiteral("5102");
                           r.VL_OPR = 100.0;
                           r.ALIQ_PIS = 1.65;
                           // From here on the order is the structure: C185 needs this C180, and
                           // C191 needs the C190 created a few lines below. Moving a child above
                           // its parent raises the missing-parent message.
                           s.Bloco_C.RegistroC180New().VL_TOT_ITEM = dec("10");
                           TRegistroC181& p = s.Bloco_C.RegistroC181New();
                           p.CFOP = QStringLiteral("5102");
                           p.ALIQ = 1.65;
                           s.Bloco_C.RegistroC185New().VL = 7.6;
                           s.Bloco_C.RegistroC188New().IND_PROC = TVORaOrigemProcesso::opOutros;
                           // Created only to be the parent of the registers that follow, so the
                           // returned reference is not kept.
                           s.Bloco_C.RegistroC190New();
                           // CFOP is a number in this register and text in C181. When it is not
                           // given, C185 and C195 print 0000.
                           s.Bloco_C.RegistroC191New().CFOP = 1102;
                           s.Bloco_C.RegistroC195New().VL = dec("7.6");
                           s.Bloco_C.RegistroC198New().NUM_PROC = QStringLiteral("P1");
                       },
                       {{"|C175|", "|C175|5102|100,00||01||1,65||||01||||||||"}, {"|C180|", "|C180|00||||||10,00|"}, {"|C181|", "|C181|01|5102|0,00|||1,6500|||||"}, {"|C185|", "|C185|01|0000|0,00||||||7,60||"}, {"|C188|", "|C188||9|"}, {"|C191|", "|C191||01|1102|0,00||||||||"}, {"|C195|", "|C195||01|0000|0,00||||||7,60||"}, {"|C198|", "|C198|P1|1|"}}},
                      {"estabelecimento sem CNPJ: catorze zeros e nenhuma mensagem", [](TVORaSPEDPisCofins& s) { s.Bloco_C.RegistroC001.RegistroC010[0].CNPJ.clear(); }, {{"|C010|", "|C010|00000000000000|1|"}}},
                      };
    for (const Caso& c : casos) {
        // Adds the row's name to the failures reported inside this iteration, including those
        // found within the helpers.
        SCOPED_TRACE(c.nome);
        // The base month comes first and the row's change second, so a row can override whatever
        // minimo() set, the period included.
        Gerado g = gerar([&](TVORaSPEDPisCofins& s) {
            minimo(s);
            c.preencher(s);
        });
        // linhaDe gives an empty string when no line starts this way, and so an empty expectation
        // passes only if the register is absent from the file.
        for (const auto& [inicio, esperado] : c.linhas)
            EXPECT_EQ(linhaDe(g.linhas, QString::fromUtf8(inicio)), QString::fromUtf8(esperado)) << inicio;
        // The rows with a one-day period cause initial-check messages, which are accepted. A
        // message from a register means the row filled something wrongly and fails it.
        for (const QString& e : g.erros)
            EXPECT_TRUE(e.startsWith(u"CHECAGEM INICIAL")) << e.toStdString();
    }
}

// Covers what happens before the first line is written: how folder and name are taken apart, which
// omissions stop the save, and which odd periods are only reported.
TEST(SpedPisCofins, CaminhoArquivoEChecagensIniciais)
{
    TVORaSPEDPisCofins s;
    s.SetArquivo(QStringLiteral("/tmp/sped/PISCOFINS.TXT"));
    EXPECT_EQ(s.Arquivo(), u"PISCOFINS.TXT");
    EXPECT_EQ(s.Path(), u"/tmp/sped/");
    // The folder is trimmed and receives its slash. An empty one, two lines further on, stays
    // empty and does not turn into "/", which would point at the root of the disk.
    s.SetPath(QStringLiteral("  /tmp/x  "));
    EXPECT_EQ(s.Path(), u"/tmp/x/");
    s.SetPath(QString());
    EXPECT_TRUE(s.Path().isEmpty());

    // Missing period, folder or name: the message, no file touched, the registers cleared.
    QTemporaryDir dir;
    const QString alvo = dir.filePath(QStringLiteral("efd.txt"));
    // A file with known contents already stands at the target, so a save that emptied or replaced
    // it before its checks would be noticed.
    QFile antigo(alvo);
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("anterior\r\n");
    // Closing flushes the text to disk. The same object is then opened for reading and closed
    // again in each round of the loop below.
    antigo.close();
    // One omission per row, applied to a component that is otherwise complete, together with the
    // exact message. A missing folder and a name made of blanks share the same message.
    struct Falta {
        std::function<void(TVORaSPEDPisCofins&)> ajuste;
        const char* mensagem;
    };
    const QList<Falta> faltas = {
        {[](TVORaSPEDPisCofins& c) { c.SetDT_INI(QDate()); }, "Informe a data inicial das informações contidas no arquivo!"},
        {[](TVORaSPEDPisCofins& c) { c.SetDT_FIN(QDate()); }, "Informe a data final das informações contidas no arquivo!"},
        {[](TVORaSPEDPisCofins& c) { c.SetPath(QString()); }, "Caminho ou nome do arquivo não informado!"},
        {[](TVORaSPEDPisCofins& c) { c.SetArquivo(QStringLiteral("   ")); }, "Caminho ou nome do arquivo não informado!"},
    };
    for (const Falta& f : faltas) {
        TVORaSPEDPisCofins c;
        // The target is set before the row's change, because two of the changes wipe out the
        // folder or the name that this call provides.
        c.SetArquivo(alvo);
        minimo(c);
        f.ajuste(c);
        try {
            c.SaveFileTXT();
            ADD_FAILURE() << f.mensagem;
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(f.mensagem));
        }
        // The save clears the registers even when it refuses to start. A caller that corrects the
        // period and tries again has to fill everything in again.
        EXPECT_EQ(c.Bloco_0.Registro0001.Registro0140.Count(), 0);
        EXPECT_EQ(c.Bloco_C.RegistroC001.IND_MOV, TVORaIndMov::imSemDados);
        ASSERT_TRUE(antigo.open(QIODevice::ReadOnly));
        EXPECT_EQ(antigo.readAll(), "anterior\r\n");
        antigo.close();
    }

    // The initial checks only report; the file is written all the same.
    const QDate amanha = QDate::currentDate().addDays(1);
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // Each row breaks one rule. In the third, 1 April and 31 March are a proper first and last day
    // of their months, so only their order is reported.
    const QList<std::tuple<QDate, QDate, QStringList>> periodos = {
        {QDate(2023, 3, 1), QDate(2023, 3, 30), {"CHECAGEM INICIAL: A data final deve corresponder ao último dia do mês informado!"}},
        {QDate(2023, 3, 2), QDate(2023, 3, 31), {"CHECAGEM INICIAL: A data inicial deve corresponder ao primeiro dia do mês informado!"}},
        {QDate(2023, 4, 1), QDate(2023, 3, 31), {"CHECAGEM INICIAL: A data final deve se maior que a data inicial!"}},
        {QDate(amanha.year(), amanha.month(), 1), amanha, {QStringLiteral("CHECAGEM INICIAL: A data final \"%1\" não pode ser superior a data atual \"%2\"!").arg(amanha.toString(QStringLiteral("dd/MM/yyyy")), hoje)}},
    };
    for (const auto& [ini, fin, mensagens] : periodos) {
        Gerado g = gerar([&](TVORaSPEDPisCofins& c) {
            minimo(c);
            c.SetDT_INI(ini);
            c.SetDT_FIN(fin);
        });
        QStringList esperadas = mensagens;
        // Tomorrow is usually not the last day of its month, and then a second message follows the
        // one about the future date. If tomorrow is the 15th, two messages are expected; if it is
        // the 30th of a 30-day month, only one. The comparison with amanha limits this to the last
        // row.
        if (amanha.day() != amanha.daysInMonth() && fin == amanha)
            esperadas << QStringLiteral("CHECAGEM INICIAL: A data final deve corresponder ao último dia do mês informado!");
        EXPECT_EQ(g.erros, esperadas);
        // Proves that the save went on after the message, which is the difference between these
        // periods and the omissions tested above.
        EXPECT_FALSE(g.linhas.isEmpty());
    }
}

// Fills one month with invalid contents in several registers and compares the complete list of
// messages. The file must still be written, with the offending fields blank or printed as given.
TEST(SpedPisCofins, MensagensDosRegistrosNaoParamOArquivo)
{
    Gerado g = gerar([](TVORaSPEDPisCofins& s) {
        minimo(s);
        // A valid CNPJ, no CPF, a valid municipality and no CRC: exactly the CRC message.
        TRegistro0100& c = s.Bloco_0.Registro0100New();
        c.NOME = QStringLiteral("ESCRITORIO");
        c.CNPJ = QStringLiteral("11222333000181");
        c.COD_MUN = 4106902;
        // A second accountant with no name. The labels "CONTADOR :" in the expected messages, with
        // nothing before the colon, come from that. The CRC is given so that its message is not
        // repeated here.
        TRegistro0100& semNada = s.Bloco_0.Registro0100New();
        // Differs only in its last digit from 12345678909, which the month test uses for its
        // accountant without any message, so it is the check digits that are being tested.
        semNada.CPF = QStringLiteral("12345678900");
        semNada.CRC = QStringLiteral("X");
        semNada.COD_MUN = 1;
        // Both document numbers are invalid at once, and each must give its own message, the CNPJ
        // first. The repeated digit in the CPF has to be refused as well.
        TRegistro0150& p = s.Bloco_0.Registro0150New();
        p.COD_PART = QStringLiteral("P1");
        p.NOME = QStringLiteral("JOAO");
        p.CPF = QStringLiteral("11111111111");
        p.CNPJ = QStringLiteral("11222333000100");
        // Has a code but no name and no document. Only the name is reported, so an absent CPF or
        // CNPJ is not itself an error for a participant.
        s.Bloco_0.Registro0150New().COD_PART = QStringLiteral("P2");
        s.Bloco_0.Registro0200New().COD_GEN = QStringLiteral("9");
        // Register 0000 is damaged last but reported first: the messages follow the order in which
        // the registers are written, not the order in which they were filled.
        s.Bloco_0.Registro0000.CNPJ = QStringLiteral("11222333000100");
        s.Bloco_0.Registro0000.UF = QStringLiteral("XX");
        // Values no code exists for: reported naming register and field, the field left empty.
        s.Bloco_0.Registro0000.IND_ATIV = static_cast<TVORaIndAtiv>(9);
        s.Bloco_C.RegistroC001.RegistroC010[0].RegistroC100[0].IND_PGTO = static_cast<TVORaIndPgto>(7);
        s.Bloco_C.RegistroC001.RegistroC010[0].CNPJ = QStringLiteral("123");
        // One bad value gives two messages. The enum has no code for 8, so the field becomes
        // empty, and the empty text then fails the check of the account nature, which quotes it as
        // "".
        s.Bloco_0.Registro0500New().COD_NAT_CC = static_cast<TVORaNaturezaConta>(8);
    });
    const QStringList esperadas = {
        "(0-0000) ENTIDADE: O CNPJ \"11222333000100\" digitado é inválido!",
        "(0-0000) ENTIDADE: A UF \"XX\" digitada é inválido!",
        "(0-0000) O campo IND_ATIV tem o valor 9, que não possui código no leiaute!",
        "(0-0100) CONTADOR ESCRITORIO: O CRC é obrigatório!",
        "(0-0100) CONTADOR : O CPF \"12345678900\" digitado é inválido!",
        "(0-0100) CONTADOR : O código do município \"1\" digitado é inválido!",
        "(0-0100) CONTADOR: O nome do contabilista/escritório é obrigatório!",
        "(0-0150) P1-JOAO, o CNPJ \"11222333000100\" digitado é inválido!",
        "(0-0150) P1-JOAO, o CPF \"11111111111\" digitado é inválido!",
        "(0-0150) O nome do participante é obrigatório!",
        "(0-0200) O código do gênero \"9\" digitado é inválido!",
        "(0-0500) O campo COD_NAT_CC tem o valor 8, que não possui código no leiaute!",
        "(0-0500) O código da natureza da conta/grupo de contas \"\" digitado é inválido!",
        "(C-010) ESTABELECIMENTO: O CNPJ \"123\" digitado é inválido!",
        "(C-100) O campo IND_PGTO tem o valor 7, que não possui código no leiaute!",
    };
    // Compares the whole list, so an extra message, a missing one or a change of order fails the
    // test.
    EXPECT_EQ(g.erros, esperadas);
    // The 00 followed directly by an empty last field shows that the activity value without a code
    // was left blank and did not shift or cut the line.
    EXPECT_TRUE(linhaDe(g.linhas, QStringLiteral("|0000|")).endsWith(u"|00||"));
    // The CNPJ is reported as invalid and written all the same, filled with zeros to fourteen
    // digits.
    EXPECT_EQ(linhaDe(g.linhas, QStringLiteral("|C010|")), u"|C010|00000000000123|1|");
}

// Goes through three kinds of failure: a register created without its parent, a fault met while
// saving, and a target that cannot be replaced.
TEST(SpedPisCofins, FalhasEstruturaisNaoDeixamArquivo)
{
    // A New operation without its parent: the parent message, nothing created.
    TVORaSPEDPisCofins s;
    // The rows share one empty component and depend on their order. The first ones need it to hold
    // no 0140 and no C010, and later rows create those. The 0205 row expects the message about
    // 0200 and 0140, because the missing grandparent is found first.
    const QList<std::pair<std::function<void()>, const char*>> semPai = {
        {[&] { s.Bloco_0.Registro0150New(); }, "O registro 0150 deve ser filho do registro 0140, e não existe nenhum 0140 pai!"},
        {[&] { s.Bloco_0.Registro0190New(); }, "O registro 0190 deve ser filho do registro 0140, e não existe nenhum 0140 pai!"},
        {[&] { s.Bloco_0.Registro0200New(); }, "O registro 0200 deve ser filho do registro 0140, e não existe nenhum 0140 pai!"},
        {[&] { s.Bloco_0.Registro0400New(); }, "O registro 0400 deve ser filho do registro 0140, e não existe nenhum 0140 pai!"},
        {[&] { s.Bloco_0.Registro0450New(); }, "O registro 0450 deve ser filho do registro 0140, e não existe nenhum 0140 pai!"},
        {[&] { s.Bloco_0.Registro0145New(); }, "O registro 0145 deve ser filho do registro 0140, e não existe nenhum 0140 pai!"},
        {[&] { s.Bloco_0.Registro0205New(); }, "O registro 0200 deve ser filho do registro 0140, e não existe nenhum 0140 pai!"},
        {[&] { s.Bloco_C.RegistroC100New(); }, "O registro C100 deve ser filho do registro C010, e não existe nenhum C010 pai!"},
        {[&] { s.Bloco_C.RegistroC860New(); }, "O registro C860 deve ser filho do registro C010, e não existe nenhum C010 pai!"},
        {[&] {
        // Creates the 0140 so that the search gets one level further and the missing parent
        // becomes the 0200.
        s.Bloco_0.Registro0140New();
        s.Bloco_0.Registro0206New();
         },
         "O registro 0206 deve ser filho do registro 0200, e não existe nenhum 0200 pai!"},
        {[&] {
        // The C010 made here also serves the two rows that follow, which would otherwise lack an
        // establishment, not just a C190 or C180.
        s.Bloco_C.RegistroC010New();
        s.Bloco_C.RegistroC170New();
         },
         "O registro C170 deve ser filho do registro C100, e não existe nenhum C100 pai!"},
                                                               {[&] { s.Bloco_C.RegistroC191New(); }, "O registro C191 deve ser filho do registro C190, e não existe nenhum C190 pai!"}, {[&] { s.Bloco_C.RegistroC185New(); }, "O registro C185 deve ser filho do registro C180, e não existe nenhum C180 pai!"},
                                                               };
    esperarMensagens(semPai);
    // Index 0 exists because the C170 row created the establishment. The failed call must not have
    // created a C100 to make room for its item.
    EXPECT_EQ(s.Bloco_C.RegistroC001.RegistroC010[0].RegistroC100.Count(), 0);

    // Faults in the middle of the file: the exception reaches the caller, no file (neither the
    // target nor a partial one) is left, and the registers are cleared.
    struct Falha {
        // A change that spoils a valid month without raising by itself, and the message the save
        // must then raise. The faults lie in the contributions, in the version code and in the
        // structure of block C.
        std::function<void(TVORaSPEDPisCofins&)> estragar;
        const char* mensagem;
    };
    const QList<Falha> falhas = {
        {[](TVORaSPEDPisCofins& c) { c.Bloco_C.RegistroC170New().VL_BC_PIS = QStringLiteral("abc"); },
         "Parâmetro \"Value\" não possui um valor numérico."},
        {[](TVORaSPEDPisCofins& c) {
        // The value is kept as text until its line is written, so the assignment succeeds and the
        // save fails. A decimal comma is refused like any other text that is not a number,
        // although commas are what the file itself contains.
        TRegistroC175& r = c.Bloco_C.RegistroC175New();
        r.VL_OPR = QStringLiteral("12,50");
         },
         "Parâmetro \"Value\" não possui um valor numérico."},
        {[](TVORaSPEDPisCofins& c) { c.Bloco_0.Registro0000.COD_VER = static_cast<TVORaCodVer>(12); },
         "Valor informado inválido para ser convertido em TVORaCodVer"},
        {[](TVORaSPEDPisCofins& c) { c.Bloco_C.RegistroC001.RegistroC010.Clear(); },
         "(C-001) O bloco C foi marcado com dados, mas não há nenhum estabelecimento (C010)!"},
    };
    for (const Falha& f : falhas) {
        // Each fault gets a folder of its own, so whatever a failed save leaves behind can only
        // come from that fault.
        QTemporaryDir dir;
        TVORaSPEDPisCofins c;
        c.SetArquivo(dir.filePath(QStringLiteral("efd.txt")));
        c.LinhasBuffer = 2; // block 0 already appended to the provisional file when C fails
        minimo(c);
        f.estragar(c);
        falhaSemArquivo(c, dir, f.mensagem);
        // The registers are cleared after a failure in the middle of the file too, just as after a
        // successful save.
        EXPECT_EQ(c.Bloco_0.Registro0001.Registro0140.Count(), 0);
    }

    // A target that is not a plain file is refused before anything is written.
    QTemporaryDir dir;
    // A folder stands where the file should go. It must still be there as a folder afterwards,
    // with no ordinary file beside it.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pasta")));
    TVORaSPEDPisCofins c;
    c.SetArquivo(dir.filePath(QStringLiteral("pasta")));
    minimo(c);
    EXPECT_THROW(c.SaveFileTXT(), Erro);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("pasta"))).isDir());
    // The expected list is empty although the folder exists, so the helper reports files only.
    EXPECT_EQ(arquivosEm(dir), QStringList());
}

TEST(SpedPisCofins, OrdemDosBlocosEBloco9)
{
    // Builds a short text with one character per opening line. In "|C001|0|" the three characters
    // from index 2 are 001, so C is taken from index 1, whereas "|C100|" gives 100 and is skipped.
    // A block written twice would show up as a repeated character.
    auto blocos = [](const QStringList& linhas) {
        QString ordem;
        for (const QString& l : linhas)
            if (l.mid(2, 3) == u"001") ordem += l[1];
        return ordem;
    };
    // Blocks 0 and C filled: the others are their two lines, block I included (every block of
    // the layout is in the file).
    Gerado g = gerar([](TVORaSPEDPisCofins& s) { minimo(s); });
    EXPECT_EQ(blocos(g.linhas), u"0ACDFIMP19");
    for (const char* b : {"A", "D", "F", "I", "M", "P", "1"}) {
        const QString x = QString::fromLatin1(b);
        EXPECT_TRUE(g.linhas.contains(u'|' + x + u"001|1|")) << b;
        EXPECT_TRUE(g.linhas.contains(u'|' + x + u"990|2|")) << b;
        EXPECT_TRUE(g.linhas.contains(u"|9900|" + x + u"001|1|")) << b;
        EXPECT_TRUE(g.linhas.contains(u"|9900|" + x + u"990|1|")) << b;
    }
    // n entries before "9900" (9001 included): 9900 counts n+3 and 9990 n+6.
    const qsizetype antes = g.linhas.indexOf(QStringLiteral("|9900|9900|")
                                             + linhaDe(g.linhas, QStringLiteral("|9900|9900|")).section(u'|', 3, 3) + u'|');
    const int n = static_cast<int>(antes - g.linhas.indexOf(QStringLiteral("|9001|0|")) - 1);
    EXPECT_EQ(linhaDe(g.linhas, QStringLiteral("|9900|9900|")), QStringLiteral("|9900|9900|%1|").arg(n + 3));
    EXPECT_EQ(linhaDe(g.linhas, QStringLiteral("|9990|")), QStringLiteral("|9990|%1|").arg(n + 6));

    // Block I with data, from 2014: between F and M, counted; before 2014 absent whatever it holds.
    auto comI = [](const QDate& inicio) {
        // The date is captured by value because the inner lambda is returned and called after the
        // parameter reference has ended.
        return [inicio](TVORaSPEDPisCofins& s) {
            minimo(s, inicio);
            s.Bloco_I.RegistroI001New().IND_MOV = TVORaIndMov::imComDados;
        };
    };
    g = gerar(comI(QDate(2023, 3, 1)));
    EXPECT_EQ(blocos(g.linhas), u"0ACDFIMP19");
    EXPECT_TRUE(g.linhas.contains(u"|I001|0|"));
    EXPECT_LT(g.linhas.indexOf(QStringLiteral("|9900|F990|1|")), g.linhas.indexOf(QStringLiteral("|9900|I001|1|")));
    EXPECT_LT(g.linhas.indexOf(QStringLiteral("|9900|I990|1|")), g.linhas.indexOf(QStringLiteral("|9900|M001|1|")));
    g = gerar(comI(QDate(2013, 12, 1)));
    EXPECT_EQ(blocos(g.linhas), u"0ACDFMP19");

    // Block 0 without data: 0000, 0001 and 0990 only.
    g = gerar([](TVORaSPEDPisCofins& s) {
        minimo(s);
        // The registers made by minimo() are still in memory. The flag alone has to keep them out
        // of the file and out of the counts in block 9.
        s.Bloco_0.Registro0001.IND_MOV = TVORaIndMov::imSemDados;
    });
    // The first line is read from the file itself because its contents are not in question here,
    // only that it is followed directly by 0001 and 0990.
    EXPECT_EQ(g.linhas.mid(0, 3), (QStringList {linhaDe(g.linhas, QStringLiteral("|0000|")), "|0001|1|", "|0990|3|"}));
    EXPECT_TRUE(linhaDe(g.linhas, QStringLiteral("|9900|0140|")).isEmpty());

    // Block P with data needs a 0145; without one nothing of P is written.
    g = gerar([](TVORaSPEDPisCofins& s) {
        minimo(s);
        // Announcing data without the required register makes the block disappear completely. A
        // block P without data, by contrast, is written as its two lines, as the first case of
        // this test shows.
        s.Bloco_P.RegistroP001New().IND_MOV = TVORaIndMov::imComDados;
    });
    EXPECT_EQ(blocos(g.linhas), u"0ACDFIM19");
    g = gerar([](TVORaSPEDPisCofins& s) {
        minimo(s);
        s.Bloco_P.RegistroP001New().IND_MOV = TVORaIndMov::imComDados;
        // The 0145 is created after block P was marked, so the condition has to be judged when the
        // file is written and not when P001 is filled.
        s.Bloco_0.Registro0145New().COD_INC_TRIB = QStringLiteral("1");
    });
    EXPECT_EQ(blocos(g.linhas), u"0ACDFIMP19");
    EXPECT_TRUE(g.linhas.contains(u"|0145|1|0,00|0,00|0,00||"));

    // Step by step: a block already written is not written again.
    QTemporaryDir dir;
    TVORaSPEDPisCofins s;
    s.SetArquivo(dir.filePath(QStringLiteral("efd.txt")));
    minimo(s);
    // Writing a block before IniciaGeracao must raise instead of starting the file by itself.
    EXPECT_THROW(s.WriteBloco_0(), Erro); // not initialised
    s.IniciaGeracao();
    // Block P is asked for directly, with none of the earlier ones written. Those must be written
    // first, and the repeated call must add nothing. WriteBloco_9 then supplies block 1 and
    // finishes the file.
    s.WriteBloco_P();
    s.WriteBloco_P();
    s.WriteBloco_9();
    const QStringList linhas = linhasDoArquivo(dir.filePath(QStringLiteral("efd.txt")));
    EXPECT_EQ(blocos(linhas), u"0ACDFIMP19");
    conferir(linhas);
}

// Block C can be written a piece at a time, with registers freed between the calls, and lines can
// be appended to disk in portions. Both ways must give a complete file with correct totals.
TEST(SpedPisCofins, BlocoCEmEtapasEEmLotes)
{
    // Adds a document to the latest establishment and the given number of items below it, that is
    // 1 + itens lines in block C.
    auto documento = [](TVORaSPEDPisCofins& s, const QString& numero, int itens) {
        TRegistroC100& d = s.Bloco_C.RegistroC100New();
        d.COD_MOD = QStringLiteral("55");
        d.NUM_DOC = numero;
        d.VL_DOC = dec("10");
        for (int i = 0; i < itens; ++i) {
            TRegistroC170& it = s.Bloco_C.RegistroC170New();
            it.NUM_ITEM = QString::number(i + 1);
            it.QTD = 1.0;
            it.VL_PIS = 0.17;
        }
    };
    QTemporaryDir dir;
    TVORaSPEDPisCofins s;
    s.SetArquivo(dir.filePath(QStringLiteral("etapas.txt")));
    minimo(s);
    s.IniciaGeracao();
    // With false the block stays open: what has been filled is written, but C990 is not, so more
    // documents can follow.
    s.WriteBloco_C(false); // the first establishment and its document
    EXPECT_EQ(s.Bloco_C.RegistroC001.RegistroC010[0].RegistroC100.Count(), 0); // freed once written
    // The establishment itself was not freed along with its documents, so this C100 still finds
    // its parent. Its C010 line must not be repeated, as the list of registers below shows.
    documento(s, QStringLiteral("11"), 2); // same establishment, between two writes
    s.WriteBloco_C(false);
    s.Bloco_C.RegistroC010New().CNPJ = QStringLiteral("76676436000167");
    documento(s, QStringLiteral("12"), 1);
    // With true the block is closed and its C990 written. The count of 2 checked next shows that
    // the counters span the three calls.
    s.WriteBloco_C(true);
    EXPECT_EQ(s.Bloco_C.Contagem(QStringLiteral("C010")), 2);
    s.WriteBloco_9();
    const QStringList linhas = linhasDoArquivo(dir.filePath(QStringLiteral("etapas.txt")));
    conferir(linhas);
    // Keeps only the lines that begin with C. The entries of block 9 about C registers begin with
    // 9900 and do not match.
    const QStringList blocoC = linhas.filter(QRegularExpression(QStringLiteral("^\\|C")));
    QStringList registros;
    // Shortens each line to its register code, plus the document number for C100, which is field
    // 8. The comparison below then shows the nesting and the order without the amounts.
    for (const QString& l : blocoC)
        registros << l.section(u'|', 1, 1) + u':' + (l.startsWith(u"|C100|") ? l.section(u'|', 8, 8) : QString());
    EXPECT_EQ(registros, (QStringList {"C001:", "C010:", "C100:10", "C100:11", "C170:", "C170:", "C010:", "C100:12", "C170:", "C990:"}));
    EXPECT_TRUE(linhas.contains(u"|9900|C010|2|"));
    EXPECT_TRUE(linhas.contains(u"|9900|C100|3|"));

    // 2,500 lines in block C: the same file whether kept whole or appended in lots of 1,000.
    auto grande = [&](int lote) {
        // A fresh component for each size, writing to a file named after it, so the two results
        // share nothing but their input. A size of 0 keeps the lines in memory.
        TVORaSPEDPisCofins g;
        const QString nome = dir.filePath(QStringLiteral("lote%1.txt").arg(lote));
        g.SetArquivo(nome);
        g.LinhasBuffer = lote;
        minimo(g);
        for (int d = 0; d < 499; ++d)
            documento(g, QString::number(100 + d), 4);
        // 499 documents of 5 lines make 2,495, and this extra item, which goes under the last
        // document, makes 2,496. C001, C010, the document from minimo() and C990 complete the
        // number.
        g.Bloco_C.RegistroC170New(); // with C001, C010, the first C100 and C990: 2,500 lines
        g.SaveFileTXT();
        QFile f(nome);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to
        // return the bytes.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    const QByteArray inteiro = grande(0);
    const QByteArray emLotes = grande(1000);
    EXPECT_EQ(inteiro, emLotes);
    const QStringList l = linhasDoArquivo(dir.filePath(QStringLiteral("lote1000.txt")));
    // The total has to cover the lines already appended to disk, not just those still in memory
    // when the block closes.
    EXPECT_EQ(linhaDe(l, QStringLiteral("|C990|")), u"|C990|2500|");
    conferir(l);
}

// The line builder writes decimals straight into the line; it must agree with the formatter.
TEST(SpedPisCofins, DecimaisDaLinhaIguaisAoFormatador)
{
    // One object serves both sides of the comparison, so delimiter and settings are the same for
    // the builder and the formatter.
    TVORaTXTClass t;
    t.Delimitador = QStringLiteral("|");
    // Values picked for rounding and sign. 1.125 is an exact tie at two places, while 2.675 is
    // stored slightly below its decimal form. -0.0 and -0.004 raise the question of a minus sign
    // before zero. 99999.99999 carries into a new digit at two places, and the large ones test the
    // range of the direct route.
    const double valores[] = {0, -0.0, 0.005, -0.004, 1.125, 2.675, 1.5, 7.6, 1234.5, -2, -0.125, 99999.99999, 0.000049,
                              1e11 + 0.5, 123456789.123456, 1e13, -1e13};
    // All 17 values are tried with each of the 7 numbers of decimals, 119 comparisons. The
    // expected text is taken from DFill and not written out, so the test demands agreement between
    // the two routes and does not itself fix a rounding rule.
    for (double v : valores)
        for (int casas : {0, 2, 3, 4, 5, 6, 8}) {
            const QString rapido = sped::Linha(t, QStringLiteral("X")).D(v, casas).texto();
            EXPECT_EQ(rapido, u"|X" + t.DFill(v, casas)) << v << " com " << casas;
        }
}
