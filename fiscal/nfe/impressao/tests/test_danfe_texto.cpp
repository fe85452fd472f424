// The DANFE base and its text rules: the link with the NF-e component, the operations a layout
// does not implement, and the texts the layouts print for items, references, contingency,
// protocol, payments and approximate taxes.
#include "notas_teste.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/impressao/danfe_texto.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;

namespace {

// Expected texts are compared as whole strings, so a printer that broke lines with a bare line
// feed would fail here.
const QString CRLF = QStringLiteral("\r\n");

// A layout that prints nothing, counting the prints and failing on demand.
class DanfeContador : public TVORaNFeDANFEClass {
public:
    // This name ends up in the "não implementado em" message, so the text checked for ImprimirPDF
    // depends on it.
    QString NomeClasse() const override { return QStringLiteral("DanfeContador"); }
    void ImprimirDANFE(const TNFe*) override
    {
        // The flag has to be copied during the print, because ImprimirDANFECancelado has already
        // switched it off again by the time the test can look.
        canceladaNaImpressao = Cancelada;
        // Counted before the possible throw, so a print that fails is counted as well.
        ++impressoes;
        if (falhar)
            throw Erro(QStringLiteral("falhou"));
    }
    int impressoes = 0;
    bool canceladaNaImpressao = false;
    bool falhar = false;
};

// Shares the component base with TVORaNFe, so SetVORaNFe takes it at compile time and has to
// refuse it at run time.
class OutroComponente : public RAVOrIVi {
public:
    QString GetNomeModeloDFe() override { return QStringLiteral("CTe"); }
    QString GetNameSpaceURI() override { return QString(); }
};

} // namespace

TEST(DanfeBase, LigacaoComOComponenteDosDoisLados)
{
    // Declared outside the block so that it outlives the printer linked to it; the second half of
    // the test turns these lifetimes round.
    TVORaNFe nfe;
    {
        DanfeContador d;
        // One call from the printer's side must set both pointers, which the next two lines read
        // back.
        d.SetVORaNFe(&nfe);
        EXPECT_EQ(nfe.DANFE(), &d);
        EXPECT_EQ(d.VORaNFe(), &nfe);
        // Linking from the component's side replaces the printer and unlinks the old one.
        DanfeContador outro;
        nfe.SetDANFE(&outro);
        EXPECT_EQ(d.VORaNFe(), nullptr);
        EXPECT_EQ(outro.VORaNFe(), &nfe);
        // Links d again, so that it is the current printer when the block ends and its destruction
        // is what clears nfe.DANFE().
        nfe.SetDANFE(&d);
        EXPECT_EQ(outro.VORaNFe(), nullptr);
        OutroComponente cte;
        try {
            d.SetVORaNFe(&cte);
            // FAIL() returns from the test, so it is reached only when the foreign component was
            // accepted without an exception.
            FAIL() << "aceitou um componente que não é de NF-e";
        } catch (const EVORaNFeException& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("VORaDANFE.NFE deve ser do tipo TVORaNFe"));
        }
        // The refused call must leave the earlier link as it was, neither cleared nor half
        // replaced.
        EXPECT_EQ(d.VORaNFe(), &nfe);
    }
    // The printer went away: the component no longer names it.
    EXPECT_EQ(nfe.DANFE(), nullptr);

    // Now the printer lives longer than the component; without the unlinking it would be left with
    // a pointer to a destroyed object.
    DanfeContador d;
    {
        TVORaNFe efemero;
        d.SetVORaNFe(&efemero);
    }
    EXPECT_EQ(d.VORaNFe(), nullptr);
}

TEST(DanfeBase, ComponenteImprimePeloDanfeLigado)
{
    TVORaNFe nfe;
    // With no printer linked the list print throws, even though no note has been added yet.
    EXPECT_THROW(nfe.NotasFiscais().Imprimir(), EVORaNFeException);
    try {
        // Printing an event needs the linked printer too, and the message is checked in full.
        nfe.ImprimirEvento();
        FAIL();
    } catch (const EVORaNFeException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Componente DANFE não associado."));
    }
    DanfeContador d;
    nfe.SetDANFE(&d);
    // Assigning through NFe() replaces the whole content of the note that Add() has just created.
    nfe.NotasFiscais().Add().NFe() = nfceAutorizada();
    // A new note takes the printer's kind of DANFE.
    EXPECT_EQ(nfe.NotasFiscais().Add().NFe().Ide.tpImp, TpcnTipoImpressao::tiRetrato);
    // The list now holds two notes but reaches the printer as a single call; the print of one note
    // adds the second. One call per note would have made the count 3.
    nfe.NotasFiscais().Imprimir();
    nfe.NotasFiscais().Items(0).Imprimir();
    EXPECT_EQ(d.impressoes, 2);
    try {
        // DanfeContador overrides only ImprimirDANFE, so the PDF print falls through to the base
        // operation, which throws with the class name from NomeClasse.
        nfe.NotasFiscais().ImprimirPDF();
        FAIL();
    } catch (const EVORaNFeException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("ImprimirDANFEPDF não implementado em: DanfeContador"));
    }
}

TEST(DanfeBase, OperacoesNaoImplementadasDizemOnde)
{
    // The report base is used directly, with nothing overridden, so the message must carry its own
    // class name.
    RAVOrIViDANFeReport base;
    // Each pair holds the operation's name as the message must spell it and a closure that calls
    // it on base. The closures capture by reference, so base has to stay alive until the loop
    // ends.
    const std::pair<const char*, std::function<void()>> casos[] = {
        {"ImprimirDANFE", [&] { base.ImprimirDANFE(); }},
        {"ImprimirDANFEResumido", [&] { base.ImprimirDANFEResumido(); }},
        {"ImprimirDANFEResumidoPDF", [&] { base.ImprimirDANFEResumidoPDF(); }},
        {"ImprimirEVENTOPDF", [&] { base.ImprimirEVENTOPDF(nullptr, nullptr); }},
        {"ImprimirINUTILIZACAO", [&] { base.ImprimirINUTILIZACAO(); }},
    };
    for (const auto& [nome, chamada] : casos) {
        try {
            chamada();
            // ADD_FAILURE records the miss and goes on, so one operation that does not throw does
            // not hide the result of the others; FAIL() would end the test here.
            ADD_FAILURE() << nome;
        } catch (const EVORaNFeException& e) {
            // The first case, for example, must give "ImprimirDANFE não implementado em:
            // RAVOrIViDANFeReport".
            EXPECT_EQ(e.mensagem(), QString::fromLatin1(nome) + QStringLiteral(" não implementado em: RAVOrIViDANFeReport"));
        }
    }
}

// ImprimirDANFECancelado switches Cancelada on only for the length of the print. A flag left on
// would also mark later prints by the same object as cancelled.
TEST(DanfeBase, ImpressaoCanceladaDesligaAMarcaMesmoQuandoFalha)
{
    DanfeContador d;
    const TNFe n = nfceAutorizada();
    d.ImprimirDANFECancelado(&n);
    EXPECT_TRUE(d.canceladaNaImpressao);
    EXPECT_FALSE(d.Cancelada);
    d.falhar = true;
    // The exception of the inner print must reach the caller, and the flag must be off again by
    // then.
    EXPECT_THROW(d.ImprimirDANFECancelado(&n), Erro);
    EXPECT_FALSE(d.Cancelada);
}

TEST(DanfeBase, RotinasDeTextoDosItens)
{
    DanfeContador d;
    TNFe n = nfceAutorizada();
    // With the switch on, the barcode is preferred over the product's own code, and the blanks
    // around it are removed.
    d.ImprimeCodigoEan = true;
    EXPECT_EQ(d.ManterCodigo(QStringLiteral(" 7891234567895 "), QStringLiteral("1001")), QStringLiteral("7891234567895"));
    // "SEM GTIN" counts as having no barcode, so the product's own code is printed, trimmed.
    EXPECT_EQ(d.ManterCodigo(QStringLiteral("SEM GTIN"), QStringLiteral(" 1002 ")), QStringLiteral("1002"));
    d.ImprimeCodigoEan = false;
    EXPECT_EQ(d.ManterCodigo(QStringLiteral("7891234567895"), QStringLiteral("1001")), QStringLiteral("1001"));

    EXPECT_EQ(d.ManterNomeImpresso(QStringLiteral("RAZÃO"), QStringLiteral("FANTASIA")), QStringLiteral("RAZÃO"));
    d.ImprimeNomeFantasia = true;
    EXPECT_EQ(d.ManterNomeImpresso(QStringLiteral("RAZÃO"), QStringLiteral("FANTASIA")), QStringLiteral("FANTASIA"));
    // The trade name is empty, so the legal name is printed even though the switch asks for the
    // trade name.
    EXPECT_EQ(d.ManterNomeImpresso(QStringLiteral("RAZÃO"), QString()), QStringLiteral("RAZÃO"));

    EXPECT_EQ(d.ManterUnidades(QStringLiteral(" UN "), QStringLiteral(" CX ")), QStringLiteral("UN") + CRLF + QStringLiteral("CX"));
    // A second quantity of zero adds no second line, while 24 in the next check does.
    EXPECT_EQ(d.ManterQuantidades(2, 0), QStringLiteral("2,00"));
    EXPECT_EQ(d.ManterQuantidades(2, 24), QStringLiteral("2,00") + CRLF + QStringLiteral("24,00"));
    // Unit values are rounded to two decimals here: 2.1583 is printed as 2,16.
    EXPECT_EQ(d.ManterValoresUnitarios(25.9, 2.1583), QStringLiteral("25,90") + CRLF + QStringLiteral("2,16"));

    // The outer blanks must disappear, and the ";" marks where the text is divided into lines.
    n.Det[0].infAdProd = QStringLiteral(" lote 12;val 2027 ");
    n.Det[0].Prod.xPed = QStringLiteral("PED-9");
    n.Det[0].Prod.nItemPed = QStringLiteral("3");
    // Switched off so that the description is compared without the item's specific groups.
    d.ImprimeDetalhamentoEspecifico = false;
    EXPECT_EQ(d.ManterXProd(n, 0), QStringLiteral("ARROZ TIPO 1 5KG") + CRLF + QStringLiteral("lote 12") + CRLF + QStringLiteral("val 2027"));
    d.ImprimeXPedNItemPed = true;
    // Without line breaks the same pieces are joined by " - " on one line, with the order number
    // and its item last.
    d.QuebraLinhaEmDetalhamentos = false;
    EXPECT_EQ(d.ManterXProd(n, 0), QStringLiteral("ARROZ TIPO 1 5KG - lote 12 - val 2027 - N.Pedido = PED-9  N.Item = 3"));
    // Additional information set to print separately leaves the description, while the order
    // reference stays in it.
    d.ExibeInforAdicProduto = TinfAdcProd::infSeparadamente;
    EXPECT_EQ(d.ManterXProd(n, 0), QStringLiteral("ARROZ TIPO 1 5KG - N.Pedido = PED-9  N.Item = 3"));
    // An index for which the note has no item gives an empty text instead of reading past the
    // list.
    EXPECT_EQ(d.ManterXProd(n, 7), QString());

    EXPECT_EQ(d.TrataDocumento(QString()), QString());
    // The length picks the format: 14 digits are printed as a CNPJ and 11 as a CPF. The leading
    // blank belongs to the result, and an empty document gives no label at all.
    EXPECT_EQ(d.TrataDocumento(QStringLiteral("11222333000181")), QStringLiteral(" CNPJ: 11.222.333/0001-81"));
    EXPECT_EQ(d.TrataDocumento(QStringLiteral("12345678909")), QStringLiteral(" CPF: 123.456.789-09"));

    // CST for the regular regime and for the CSTs a Simples Nacional emitter still prints.
    EXPECT_EQ(d.ManterCst(TpcnCRT::crtRegimeNormal, TpcnCSOSNIcms::csosn102, TpcnCSTIcms::cst00), QStringLiteral("00"));
    // Under Simples Nacional the CSOSN is printed and the CST passed along is ignored, giving 102;
    // with cst61, in the next check, the CST wins.
    EXPECT_EQ(d.ManterCst(TpcnCRT::crtSimplesNacional, TpcnCSOSNIcms::csosn102, TpcnCSTIcms::cst00), QStringLiteral("102"));
    EXPECT_EQ(d.ManterCst(TpcnCRT::crtSimplesNacional, TpcnCSOSNIcms::csosn102, TpcnCSTIcms::cst61), QStringLiteral("61"));

    EXPECT_EQ(d.ManterVprod(c("100"), c("7.5")), QStringLiteral("100,00"));
    d.ImprimeTotalLiquido = true;
    // The net total subtracts the discount: 1000 - 7.50 = 992,50. With the switch off, as above,
    // the discount is ignored and 100 stays 100,00.
    EXPECT_EQ(d.ManterVprod(c("1000"), c("7.5")), QStringLiteral("992,50"));
    // A tax total that is not to be shown comes out as 0,00, not as an empty text.
    EXPECT_EQ(d.ManterdvTotTrib(c("3.21")), QStringLiteral("0,00"));
    d.ExibeTotalTributosItem = true;
    EXPECT_EQ(d.ManterdvTotTrib(c("3.21")), QStringLiteral("3,21"));
}

TEST(DanfeBase, ObservacoesFiscoContribuinteEProcessos)
{
    DanfeContador d;
    TNFe n = nfeCompleta(1);
    EXPECT_EQ(d.ManterInfAdFisco(n), QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP; "));
    // The text already ends in ";", so no second separator is added before the complementary text.
    n.InfAdic.infAdFisco = QStringLiteral("ICMS DIFERIDO;");
    EXPECT_EQ(d.ManterInfAdFisco(n), QStringLiteral("ICMS DIFERIDO;"));
    // With the complementary text cleared nothing follows, so the tax authority's text gets no
    // separator.
    n.InfAdic.infCpl.clear();
    n.InfAdic.infAdFisco = QStringLiteral("ICMS DIFERIDO");
    EXPECT_EQ(d.ManterInfAdFisco(n), QStringLiteral("ICMS DIFERIDO"));

    auto& o1 = n.InfAdic.obsCont.New();
    o1.xCampo = QStringLiteral("Vendedor");
    o1.xTexto = QStringLiteral("Ana");
    auto& o2 = n.InfAdic.obsCont.New();
    o2.xCampo = QStringLiteral("Pedido");
    o2.xTexto = QStringLiteral("77");
    // Each entry becomes "campo: texto", entries are divided by ";", and the block closes with ";
    // ".
    EXPECT_EQ(d.ManterInfContr(n), QStringLiteral("Vendedor: Ana;Pedido: 77; "));
    d.ImprimeInfContr = false;
    EXPECT_EQ(d.ManterInfContr(n), QString());
    // ImprimeInfContr is still off here: it silences the contributor's observations but not those
    // of the tax authority.
    auto& f = n.InfAdic.obsFisco.New();
    f.xCampo = QStringLiteral("Regime");
    f.xTexto = QStringLiteral("Especial");
    EXPECT_EQ(d.ManterObsFisco(n), QStringLiteral("Regime: Especial; "));

    EXPECT_EQ(d.ManterProcreferenciado(n), QString());
    auto& p1 = n.InfAdic.procRef.New();
    p1.nProc = QStringLiteral("123");
    p1.indProc = TpcnIndicadorProcesso::ipSEFAZ;
    auto& p2 = n.InfAdic.procRef.New();
    p2.nProc = QStringLiteral("456");
    p2.indProc = TpcnIndicadorProcesso::ipJusticaFederal;
    // The origins come from indProcToDescrStr, so this checks the numbering, the order and the
    // separators, not the wording of each origin.
    EXPECT_EQ(d.ManterProcreferenciado(n), QStringLiteral("PROCESSO OU ATO CONCESSÓRIO Nº: 123 - ORIGEM: ") + indProcToDescrStr(TpcnIndicadorProcesso::ipSEFAZ) + QStringLiteral(";PROCESSO OU ATO CONCESSÓRIO Nº: 456 - ORIGEM: ") + indProcToDescrStr(TpcnIndicadorProcesso::ipJusticaFederal) + QStringLiteral("; "));
}

TEST(DanfeTexto, GruposEspecificosDoItem)
{
    TVORaNFeDANFEClass d;
    TNFe n = nfeCompleta(1);
    TProd& p = n.Det[0].Prod;
    const QString s = CRLF;

    EXPECT_EQ(d.ManterVeiculos(n, 0), QString());
    p.veicProd.xCor = QStringLiteral("PRATA");
    // The chassis decides whether the vehicle group is printed; a colour alone gives nothing.
    EXPECT_EQ(d.ManterVeiculos(n, 0), QString()) << "sem chassi não imprime veículo";
    p.veicProd.chassi = QStringLiteral("9BWZZZ377VT004251");
    p.veicProd.nSerie = QStringLiteral("004251");
    p.veicProd.tpComb = QStringLiteral("02");
    p.veicProd.nMotor = QStringLiteral("AB123");
    p.veicProd.anoMod = 2026;
    p.veicProd.anoFab = 2025;
    // Every field is preceded by a line break and the group ends with one more. The fuel code 02
    // is printed as its description.
    EXPECT_EQ(d.ManterVeiculos(n, 0), s + QStringLiteral("CHASSI: 9BWZZZ377VT004251") + s + QStringLiteral("NOME DA COR: PRATA") + s + QStringLiteral("NÚMERO DE SÉRIE: 004251") + s + QStringLiteral("COMBUSTÍVEL: ") + VeiculosCombustivelStr(QStringLiteral("02")) + s + QStringLiteral("NÚMERO DO MOTOR: AB123") + s + QStringLiteral("ANO DO MODELO: 2026") + s + QStringLiteral("ANO DE FABRICAÇÃO: 2025") + s);

    auto& m = p.med.New();
    m.cProdANVISA = QStringLiteral("1234567890123");
    m.nLote = QStringLiteral("L1");
    m.vPMC = c("45.9");
    // The lot is filled in as L1 but left out: at this point the group consists of the ANVISA code
    // and the maximum price only.
    EXPECT_EQ(d.ManterMedicamentos(n, 0), s + QStringLiteral("C.P. ANVISA 1234567890123") + s + QStringLiteral("PMC: R$45,90") + s);
    // The layout version changes the fields of the group: under 3.1 lot, quantity and dates are
    // printed and the ANVISA code is dropped.
    n.infNFe.setVersao(3.1);
    m.qLote = c("10");
    // A null QTime gives midnight of that day; only the date is printed.
    m.dFab = QDateTime(QDate(2026, 1, 2), QTime());
    m.dVal = QDateTime(QDate(2027, 1, 2), QTime());
    EXPECT_EQ(d.ManterMedicamentos(n, 0), s + QStringLiteral("LOTE: L1") + s + QStringLiteral("QTD: 10,000") + s + QStringLiteral("FAB: 02/01/2026") + s + QStringLiteral("VAL: 02/01/2027") + s + QStringLiteral("PMC: R$45,90") + s);
    n.infNFe.setVersao(4.0);

    auto& a = p.arma.New();
    a.tpArma = TpcnTipoArma::taUsoPermitido;
    a.nSerie = QStringLiteral("S1");
    a.nCano = QStringLiteral("C1");
    a.descr = QStringLiteral("PISTOLA");
    // Only the chosen fields are printed, so the barrel number C1 and the weapon type stay out
    // although both are filled in.
    d.DetArmamentos = TDetArmamentos {TDetArmamento::da_nSerie, TDetArmamento::da_descr};
    EXPECT_EQ(d.ManterArma(n, 0), s + QStringLiteral("No. SÉRIE ARMA: S1") + s + QStringLiteral("DESCRIÇÃO ARMA: PISTOLA") + s);

    TComb& comb = p.comb;
    comb.cProdANP = 320102001;
    comb.UFcons = QStringLiteral("SP");
    // Nozzle number zero means there is no pump reading, so the ENCERRANTE block is skipped.
    comb.encerrante.nBico = 0;
    EXPECT_FALSE(d.ManterCombustivel(n, 0).contains(QStringLiteral("ENCERRANTE")));
    comb.encerrante.nBico = 3;
    comb.encerrante.nTanque = 1;
    comb.encerrante.vEncIni = c("1000.5");
    comb.encerrante.vEncFin = c("1040.25");
    comb.CIDE.qBCProd = c("40");
    comb.CIDE.vAliqProd = c("0.1");
    comb.CIDE.vCIDE = c("4");
    // The number of decimals depends on the field: four for the CIDE base and rate, two for its
    // value, three for the pump readings, so 1000.5 becomes 1.000,500.
    EXPECT_EQ(d.ManterCombustivel(n, 0),
              s + QStringLiteral("CÓD. PRODUTO ANP: 320102001") + s + QStringLiteral("UF DE CONSUMO: SP") + s
                  + QStringLiteral("BASE DE CÁLCULO CIDE: 40,0000") + s + QStringLiteral("ALÍQUOTA CIDE: 0,1000") + s
                  + QStringLiteral("VALOR CIDE: 4,00") + s + QStringLiteral("ENCERRANTE") + s + QStringLiteral("BICO: 3") + s
                  + QStringLiteral("TANQUE: 1") + s + QStringLiteral("NO INÍCIO: 1.000,500") + s
                  + QStringLiteral("NO FINAL: 1.040,250") + s);

    auto& r = p.rastro.New();
    r.nLote = QStringLiteral("R9");
    r.qLote = c("3");
    r.dFab = QDateTime(QDate(2026, 3, 4), QTime());
    r.dVal = QDateTime(QDate(2026, 9, 4), QTime());
    EXPECT_EQ(d.ManterRastro(n, 0), s + QStringLiteral("LOTE: R9") + s + QStringLiteral("QTD: 3,00") + s + QStringLiteral("FAB: 04/03/2026") + s + QStringLiteral("VAL: 04/09/2026") + s);
    // With an empty set of fields the whole group disappears, although the lot is still in the
    // item.
    d.DetRastros = TDetRastros {};
    EXPECT_EQ(d.ManterRastro(n, 0), QString());

    // The item's additional text gathers the groups only with the specific detail switch.
    d.ImprimeDetalhamentoEspecifico = false;
    EXPECT_FALSE(d.ManterinfAdProd(n, 0).contains(QStringLiteral("CHASSI")));
    d.ImprimeDetalhamentoEspecifico = true;
    EXPECT_TRUE(d.ManterinfAdProd(n, 0).contains(QStringLiteral("CHASSI")));
}

TEST(DanfeTexto, TributosAproximadosEDesconto)
{
    TVORaNFeDANFEClass d;
    TNFe n = nfeCompleta(1);
    // The 20% below implies an item value of 13.50, since 2.70 / 13.50 = 0.20.
    n.Det[0].Imposto.vTotTrib = c("2.70");
    EXPECT_EQ(d.ManterValAprox(n, 0), QString());
    d.ExibeTotalTributosItem = true;
    EXPECT_EQ(d.ManterValAprox(n, 0), CRLF + QStringLiteral("Val Aprox Tributos: 2,70 (20,00%)"));
    d.setTributosPercentual(TpcnPercentualTributos::ptValorNF);
    // Measured against the note's value, the freight joins the base: 2.70 / (13.50 + 13.50) = 10%.
    n.Det[0].Prod.vFrete = c("13.50");
    EXPECT_EQ(d.ManterValAprox(n, 0), CRLF + QStringLiteral("Val Aprox Tributos: 2,70 (10,00%)"));

    // The custom percentage is accepted only in ptPersonalizado mode; set in another mode, it
    // stays 0.
    d.setTributosPercentualPersonalizado(12);
    EXPECT_EQ(d.TributosPercentualPersonalizado(), 0);
    d.setTributosPercentual(TpcnPercentualTributos::ptPersonalizado);
    d.setTributosPercentualPersonalizado(12);
    // In custom mode the result is the fixed 12, whatever amounts are passed.
    EXPECT_EQ(d.ManterVTribPerc(5, 100, 50), 12);
    // Leaving the custom mode also resets the stored percentage, so the 12 cannot come back later.
    d.setTributosPercentual(TpcnPercentualTributos::ptValorProdutos);
    EXPECT_EQ(d.TributosPercentualPersonalizado(), 0);
    // Products are the base: 5 / 100 = 5%. The third argument, 50, would have given 10%.
    EXPECT_EQ(d.ManterVTribPerc(5, 100, 50), 5);
    // A base of zero gives 0 instead of a division by zero.
    EXPECT_EQ(d.ManterVTribPerc(5, 0, 50), 0);

    EXPECT_EQ(d.ManterVDesc(1, 5, 2), 1);
    d.ImprimeDescPorPercentual = true;
    // As a percentage the discount is taken over unit value times quantity: 1 / (5 × 2) = 10%. A
    // quantity of zero, checked next, makes the base zero and gives 0.
    EXPECT_EQ(d.ManterVDesc(1, 5, 2), 10);
    EXPECT_EQ(d.ManterVDesc(1, 5, 0), 0);

    d.ImprimeDescAcrescItem = TpcnImprimeDescAcrescItem::idaiComValor;
    EXPECT_FALSE(d.ManterColunaDesconto(0));
    // One cent is enough to bring up the column; under idaiNunca, below, no amount does.
    EXPECT_TRUE(d.ManterColunaDesconto(0.01));
    d.ImprimeDescAcrescItem = TpcnImprimeDescAcrescItem::idaiNunca;
    EXPECT_FALSE(d.ManterColunaDesconto(5));
}

TEST(DanfeTexto, DocumentosReferenciados)
{
    TVORaNFeDANFEClass d;
    TNFe n = nfeCompleta(1);
    // The two digits after the emitter's CNPJ give the document model: 55 in the first two keys,
    // 65 in the third.
    const QString k55a = QStringLiteral("35260711222333000181550010000012341123456780");
    const QString k55b = QStringLiteral("35260711222333000181550010000012351123456781");
    const QString k65 = QStringLiteral("35260711222333000181650010000042421123456782");
    n.Ide.NFref.New().refNFe = k55a;
    n.Ide.NFref.New().refNFe = k55b;
    // Consecutive references of the same kind share one label, so the second key has only its
    // parentheses.
    EXPECT_EQ(d.ManterDocreferenciados(n), QStringLiteral("NFe Ref.:(") + FormatarChaveAcesso(k55a) + QStringLiteral("), (") + FormatarChaveAcesso(k55b) + QStringLiteral(")") + CRLF);
    n.Ide.NFref.Clear();
    n.Ide.NFref.New().refNFe = k55a;
    n.Ide.NFref.New().refNFe = k65;
    // This reference has no access key, so it is described by series, number, emitter and model
    // under a label of its own.
    auto& nf = n.Ide.NFref.New().RefNF;
    nf.CNPJ = QStringLiteral("11222333000181");
    nf.serie = 1;
    nf.nNF = 77;
    nf.modelo = 1;
    EXPECT_EQ(d.ManterDocreferenciados(n), QStringLiteral("NFe Ref.:(") + FormatarChaveAcesso(k55a) + QStringLiteral("), NFCe Ref.:(") + FormatarChaveAcesso(k65) + QStringLiteral("), NF Ref.:(série: 1 número: 77 emit: 11.222.333/0001-81 modelo: 1)") + CRLF);
    d.ExibeDadosDocReferenciados = false;
    EXPECT_EQ(d.ManterDocreferenciados(n), QString());
}

TEST(DanfeTexto, ContingenciaProtocoloSuframaPagamentos)
{
    TVORaNFeDANFEClass d;
    TNFe n = nfeCompleta(1);
    EXPECT_EQ(d.ManterContingencia(n), QString());
    EXPECT_EQ(d.ManterProtocolo(n), QString()) << "emissão normal não repete o protocolo";
    n.Ide.tpEmis = TpcnTipoEmissao::teFSDA;
    EXPECT_EQ(d.ManterContingencia(n), QStringLiteral("DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS;"));
    // The protocol appears only now that the emission type is a contingency; above, the same note
    // gave an empty text.
    EXPECT_EQ(d.ManterProtocolo(n), QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO: 135260000123456 15/07/2026 10:30:05;"));
    n.Ide.tpEmis = TpcnTipoEmissao::teDPEC;
    // No start time or reason was filled in, so their labels stay with blanks after them.
    EXPECT_EQ(d.ManterContingencia(n), QStringLiteral("DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA "
                                                      "FEDERAL DO BRASIL;DATA/HORA INÍCIO:  ;MOTIVO CONTINGÊNCIA:  ;"));
    n.Dest.ISUF = QStringLiteral("123456789");
    EXPECT_EQ(d.ManterSuframa(n), QStringLiteral("INSCRIÇÃO SUFRAMA: 123456789;"));
    d.ExibeDadosInscricaoSuframa = false;
    EXPECT_EQ(d.ManterSuframa(n), QString());

    // Cleared so that the expected text holds just the two payments added below.
    n.pag.Clear();
    auto& p1 = n.pag.New();
    p1.tPag = TpcnFormaPagamento::fpDinheiro;
    p1.vPag = c("10");
    auto& p2 = n.pag.New();
    p2.tPag = TpcnFormaPagamento::fpPagamentoInstantaneo;
    p2.vPag = c("1234.5");
    // Payments stay out of the additional data until ExibeCampoDePagamento asks for them there.
    EXPECT_EQ(d.ManterPagamentos(n), QString());
    d.ExibeCampoDePagamento = TpcnInformacoesDePagamento::eipAdicionais;
    const QString esperado = QStringLiteral("Pagamento(s): (") + FormaPagamentoToDescricao(TpcnFormaPagamento::fpDinheiro)
        + QStringLiteral(" R$10,00, ") + FormaPagamentoToDescricao(TpcnFormaPagamento::fpPagamentoInstantaneo)
        + QStringLiteral(" R$1.234,50)") + CRLF;
    EXPECT_EQ(d.ManterPagamentos(n), esperado);

    // Everything in its order, each ";" a line break.
    const QString tudo = d.ManterInformacoesDadosAdicionais(n);
    EXPECT_FALSE(tudo.contains(QLatin1Char(';')));
    // Payments come before the tax authority's text, and the complementary text before the
    // contingency notice. Both rely on the payment setting and the DPEC emission chosen above.
    EXPECT_LT(tudo.indexOf(QStringLiteral("Pagamento(s)")), tudo.indexOf(QStringLiteral("DOCUMENTO EMITIDO")));
    EXPECT_LT(tudo.indexOf(QStringLiteral("PEDIDO 5566")), tudo.indexOf(QStringLiteral("DANFE IMPRESSO EM CONTINGÊNCIA")));
    // Only the ";" is replaced; the blank that followed it stays at the start of the new line.
    EXPECT_TRUE(tudo.contains(QStringLiteral("PEDIDO 5566") + CRLF + QStringLiteral(" ENTREGA AGENDADA")));
}

TEST(DanfeTexto, DescricaoDosPagamentosNoCupom)
{
    TVORaNFeDANFCEClass d;
    TpagCollectionItem p;
    p.tPag = TpcnFormaPagamento::fpCartaoCredito;
    p.tBand = TpcnBandeiraCartao::bcMasterCard;
    p.tpIntegra = TtpIntegra::tiPagNaoIntegrado;
    // All three parts are requested, so whatever is missing from the first result is missing
    // because of the payment's own data.
    d.DescricaoPagamentos = TDescricaoPagamentos {TDescricaoPagamento::icaTipo, TDescricaoPagamento::icaBandeira,
                                                  TDescricaoPagamento::icaAutorizacao};
    // Neither integrated nor with an authorisation code: the payment name and a blank.
    EXPECT_EQ(d.ManterDescricaoPagamentos(p), FormaPagamentoToDescricao(p.tPag) + QLatin1Char(' '));
    // The authorisation code alone brings in the card brand and the code, although the payment is
    // still marked as not integrated.
    p.cAut = QStringLiteral("999");
    EXPECT_EQ(d.ManterDescricaoPagamentos(p), FormaPagamentoToDescricao(p.tPag) + QLatin1Char(' ') + BandeiraCartaoToDescStr(TpcnBandeiraCartao::bcMasterCard) + QStringLiteral(" - Aut: 999"));
    d.setImprimeEmUmaLinha(true);
    // One-line and two-line printing exclude each other: switching one on switches the other off,
    // so the last call wins.
    d.setImprimeEmDuasLinhas(true);
    EXPECT_FALSE(d.ImprimeEmUmaLinha());
    d.setImprimeEmUmaLinha(true);
    EXPECT_FALSE(d.ImprimeEmDuasLinhas());
}
