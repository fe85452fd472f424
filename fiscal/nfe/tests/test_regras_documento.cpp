// Business rules about the note as a whole: for each rule, a note that breaks none and the one
// change that fires it, with the exact lines expected (a change that necessarily breaks a second
// rule lists both, in the order the rules run).
#include "base/home.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/notasfiscais.h"
#include "regras_apoio.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;
using namespace Qt::StringLiterals;

namespace {

using P = TParametrosRegrasNegocio;
using TE = TpcnTipoEmissao;

// The reference time the rules receive, not the machine's clock. Dates in the cases are offsets
// from it, which makes a limit such as "exactly 5 minutes ahead" repeatable.
QDateTime agora() { return parametrosRegras().Agora; }

// A contingency that is allowed: the type, its reason and when it began.
void contingencia(TNFe& n, TE tipo)
{
    // Sets the three fields together because the rules check them together: a contingency without
    // a reason breaks 557, and a start in the future breaks 558. One hour back is neither future
    // nor too old. Cases that test one of these rules call this first and then spoil a single
    // field.
    n.Ide.tpEmis = tipo;
    n.Ide.xJust = u"Falha de comunicação com a SEFAZ autorizadora"_s;
    n.Ide.dhCont = agora().addSecs(-3600);
}

TEST(RegrasDocumento, NotasValidasNaoFeremRegra)
{
    // The baseline for the tables below. They change one thing and expect an exact list, so a
    // valid note that already broke a rule would spoil their results.
    for (int modelo : {55, 65}) {
        const TNFe n = notaValida(modelo);
        EXPECT_TRUE(RegrasdeNegociosNFe(n, parametrosRegras()).isEmpty())
            << RegrasdeNegociosNFe(n, parametrosRegras()).join(u'\n');
    }
}

TEST(RegrasDocumento, IdentificacaoEEmissao)
{
    // Each row gives a name, the model, the change, the exact lines expected and, in two rows, a
    // final true. Rows without it change key fields such as cNF or dEmi and expect no 502, so
    // their key follows the change. The true keeps the old key, which is what the altered series
    // and the altered check digit need. A single blank in xJust is already enough to break 556 in
    // normal emission.
    conferirCasos({
        {"versão 3.00", 65, [](TNFe& n, P&) { n.infNFe.setVersao(3.0); }, {u"701-Rejeição: Versão inválida"_s, u"767-Rejeição: NFC-e com somatório dos pagamentos diferente do total da Nota Fiscal"_s}},
        {"série alterada depois da chave", 65, [](TNFe& n, P&) { n.Ide.serie = 2; }, {u"502-Rejeição: Erro na Chave de Acesso - Campo Id não corresponde à concatenação dos campos correspondentes"_s}, true},
        {"código numérico igual ao número", 65, [](TNFe& n, P&) { n.Ide.cNF = n.Ide.nNF; }, {u"897-Rejeição: Código numérico em formato inválido "_s}},
        {"código numérico proibido", 55, [](TNFe& n, P&) { n.Ide.cNF = 12345678; }, {u"897-Rejeição: Código numérico em formato inválido "_s}},
        {"UF autorizadora RJ", 65, [](TNFe&, P& p) { p.UFCodigo = 33; }, {u"226-Rejeição: Código da UF do Emitente diverge da UF autorizadora"_s}},
        {"emitida 6 minutos adiante", 65, [](TNFe& n, P&) { n.Ide.dEmi = agora().addSecs(6 * 60); }, {u"703-Rejeição: Data-Hora de Emissão posterior ao horário de recebimento"_s}},
        {"emitida exatamente 5 minutos adiante", 65, [](TNFe& n, P&) { n.Ide.dEmi = agora().addSecs(5 * 60); }, {}},
        {"NF-e de 31 dias atrás", 55, [](TNFe& n, P&) { n.Ide.dEmi = agora().addDays(-31); }, {u"228-Rejeição: Data de Emissão muito atrasada"_s}},
        {"NF-e de 29 dias atrás", 55, [](TNFe& n, P&) { n.Ide.dEmi = agora().addDays(-29); }, {}},
        {"dígito da chave", 55, [](TNFe& n, P&) {
             // Adds one to the last digit of the key and wraps round, so 9 becomes 0 and the digit
             // is wrong whatever it was. The fields still agree with the rest of the key, so 253
             // is expected without 502.
             QString& id = n.infNFe.ID;
             id[id.size() - 1] = QChar(u'0' + (id.back().digitValue() + 1) % 10);
         },
         {u"253-Rejeição: Digito Verificador da chave de acesso composta inválida"_s},
         true},
        {"município do fato gerador com dígito errado", 65, [](TNFe& n, P&) { n.Ide.cMunFG = 3550309; }, {u"270-Rejeição: Código Município do Fato Gerador: dígito inválido"_s}},
        {"município do fato gerador no RJ", 65, [](TNFe& n, P&) { n.Ide.cMunFG = 3304557; }, {u"271-Rejeição: Código Município do Fato Gerador: difere da UF do emitente"_s}},
        {"SVC-AN fora da contingência", 55, [](TNFe& n, P&) { n.Ide.tpEmis = TE::teSVCAN; }, {u"570-Rejeição: Tipo de Emissão 3, 6 ou 7 só é válido nas contingências SCAN/SVC"_s}},
        {"SVC-AN na contingência SVC-AN", 55, [](TNFe& n, P& p) {
             // The note's type and the configured type must move together. The type alone breaks
             // 570, as in the row above, and the configuration alone breaks the rules in the two
             // rows below.
             n.Ide.tpEmis = TE::teSVCAN;
             p.FormaEmissao = TE::teSVCAN;
         },
         {}},
        {"normal na contingência SCAN", 55, [](TNFe&, P& p) { p.FormaEmissao = TE::teSCAN; }, {u"571-Rejeição: Tipo de Emissão informado diferente de 3 para contingência SCAN"_s}},
        {"normal na contingência SVC-RS", 55, [](TNFe&, P& p) { p.FormaEmissao = TE::teSVCRS; }, {u"713-Rejeição: Tipo de Emissão diferente de 6 ou 7 para contingência da SVC acessada"_s}},
        {"ambiente de homologação", 65, [](TNFe&, P& p) { p.Ambiente = TpcnTipoAmbiente::taHomologacao; }, {u"252-Rejeição: Ambiente informado diverge do Ambiente de recebimento (Tipo do ambiente da NF-e difere do ambiente do Web Service)"_s}},
        {"contingência FS-DA com justificativa", 55, [](TNFe& n, P&) { contingencia(n, TE::teFSDA); }, {}},
        {"avulsa em contingência", 55, [](TNFe& n, P&) {
             // The contingency itself is complete, so neither 556 nor 557 joins in and the refusal
             // comes from the issuing process alone.
             contingencia(n, TE::teContingencia);
             n.Ide.procEmi = TpcnProcessoEmissao::peAvulsaFisco;
         },
         {u"370-Rejeição: Nota Fiscal Avulsa com tipo de emissão inválido"_s}},
        {"justificativa em emissão normal", 65, [](TNFe& n, P&) { n.Ide.xJust = u" "_s; }, {u"556-Justificativa de entrada em contingência não deve ser informada para tipo de emissão normal"_s}},
        {"entrada em contingência em emissão normal", 65, [](TNFe& n, P&) { n.Ide.dhCont = agora(); }, {u"556-Justificativa de entrada em contingência não deve ser informada para tipo de emissão normal"_s}},
        {"FS-DA sem justificativa", 55, [](TNFe& n, P&) {
             // Only the reason is removed. The start time stays valid, which keeps 558 and 569 out
             // of the list.
             contingencia(n, TE::teFSDA);
             n.Ide.xJust.clear();
         },
         {u"557-A Justificativa de entrada em contingência deve ser informada"_s}},
        {"contingência 6 minutos adiante", 55, [](TNFe& n, P&) {
             contingencia(n, TE::teContingencia);
             // The start is moved after contingencia has set it, since the helper would overwrite
             // an earlier value. The emission date is untouched, so 703 does not fire.
             n.Ide.dhCont = agora().addSecs(6 * 60);
         },
         {u"558-Rejeição: Data de entrada em contingência posterior a data de recebimento"_s}},
        {"contingência de 31 dias atrás", 55, [](TNFe& n, P&) {
             contingencia(n, TE::teContingencia);
             // Only the start of the contingency is old. The note keeps its own emission date, so
             // 228 does not appear beside 569.
             n.Ide.dhCont = agora().addDays(-31);
         },
         {u"569-Rejeição: Data de entrada em contingência muito atrasada"_s}},
    });
}

TEST(RegrasDocumento, EmitenteDestinatarioLocaisETransportador)
{
    // The last digit of a municipality code is a check digit and the first two are the state.
    // 3550308 is a valid code of state 35, 3550309 has a wrong digit, and 3304557 is valid but
    // belongs to state 33. This lets a row break the digit rule or the state rule separately. The
    // registration (IE) is checked against its state, so an empty one breaks both 229 and 209.
    conferirCasos({
        // The CNPJ is also inside the key, whose own check fails with it.
        {"CNPJ do emitente", 65, [](TNFe& n, P&) { n.Emit.CNPJCPF = u"11.222.333/0001-82"_s; }, {u"253-Rejeição: Digito Verificador da chave de acesso composta inválida"_s, u"207-Rejeição: CNPJ do emitente inválido"_s}},
        {"município do emitente com dígito errado", 65, [](TNFe& n, P&) { n.Emit.EnderEmit.cMun = 3550309; }, {u"272-Rejeição: Código Município do Emitente: dígito inválido"_s}},
        {"município do emitente no RJ", 65, [](TNFe& n, P&) { n.Emit.EnderEmit.cMun = 3304557; }, {u"226-Rejeição: Código da UF do Emitente diverge da UF autorizadora"_s, u"273-Rejeição: Código Município do Emitente: difere da UF do emitente"_s}},
        {"IE do emitente vazia", 65, [](TNFe& n, P&) { n.Emit.IE.clear(); }, {u"229-Rejeição: IE do emitente não informada"_s, u"209-Rejeição: IE do emitente inválida "_s}},
        {"IE do emitente com dígito errado", 55, [](TNFe& n, P&) { n.Emit.IE = u"110.042.490.115"_s; }, {u"209-Rejeição: IE do emitente inválida "_s}},
        {"CNPJ do destinatário", 55, [](TNFe& n, P&) { n.Dest.CNPJCPF = u"11.222.333/0001-82"_s; }, {u"208-Rejeição: CNPJ do destinatário inválido"_s}},
        {"retirada no exterior sem 9999999", 55, [](TNFe& n, P&) {
             n.Retirada.UF = u"EX"_s;
             n.Retirada.xMun = u"Buenos Aires"_s;
             // A valid Brazilian code, so the digit rule has nothing to report and only the demand
             // for 9999999 is broken.
             n.Retirada.cMun = 3550308;
         },
         {u"513-Rejeição: Código Município do Local de Retirada deve ser 9999999 para UF retirada = \"EX\""_s}},
        // 9999999 belongs to no state: a place abroad must not be held to a state's prefix.
        {"retirada no exterior com 9999999", 55, [](TNFe& n, P&) {
             n.Retirada.UF = u"EX"_s;
             n.Retirada.xMun = u"Buenos Aires"_s;
             n.Retirada.cMun = 9999999;
         },
         {}},
        {"retirada com município de dígito errado", 55, [](TNFe& n, P&) {
             // The state agrees with the prefix 35, which leaves the wrong last digit as the
             // single fault.
             n.Retirada.UF = u"SP"_s;
             n.Retirada.xMun = u"São Paulo"_s;
             n.Retirada.cMun = 3550309;
         },
         {u"276-Rejeição: Código Município do Local de Retirada: dígito inválido"_s}},
        {"retirada com município de outra UF", 55, [](TNFe& n, P&) {
             // The code is valid in itself, but its prefix 35 does not belong to RJ, so 277 fires
             // without 276.
             n.Retirada.UF = u"RJ"_s;
             n.Retirada.xMun = u"São Paulo"_s;
             n.Retirada.cMun = 3550308;
         },
         {u"277-Rejeição: Código Município do Local de Retirada: difere da UF do Local de Retirada"_s}},
        {"entrega no exterior sem 9999999", 55, [](TNFe& n, P&) {
             n.Entrega.UF = u"EX"_s;
             n.Entrega.xMun = u"Montevidéu"_s;
             // As for the pick-up place, the code is valid for Rio de Janeiro and just not allowed
             // together with "EX".
             n.Entrega.cMun = 3304557;
         },
         {u"515-Rejeição: Código Município do Local de Entrega deve ser 9999999 para UF entrega = \"EX\""_s}},
        {"entrega no exterior com 9999999", 55, [](TNFe& n, P&) {
             n.Entrega.UF = u"EX"_s;
             n.Entrega.xMun = u"Montevidéu"_s;
             n.Entrega.cMun = 9999999;
         },
         {}},
        {"entrega com município de dígito errado", 55, [](TNFe& n, P&) {
             // RJ matches the prefix 33. The correct code is 3304557, so the final 8 breaks the
             // digit rule and nothing else.
             n.Entrega.UF = u"RJ"_s;
             n.Entrega.xMun = u"Rio de Janeiro"_s;
             n.Entrega.cMun = 3304558;
         },
         {u"278-Rejeição: Código Município do Local de Entrega: dígito inválido"_s}},
        {"entrega com município de outra UF", 55, [](TNFe& n, P&) {
             // No municipality name is given here and the rule still fires, so the check does not
             // depend on xMun.
             n.Entrega.UF = u"MG"_s;
             n.Entrega.cMun = 3304557;
         },
         {u"279-Rejeição: Código Município do Local de Entrega: difere da UF do Local de Entrega"_s}},
        {"CNPJ do transportador", 55, [](TNFe& n, P&) { n.Transp.Transporta.CNPJCPF = u"11222333000182"_s; }, {u"542-Rejeição: CNPJ do Transportador inválido"_s}},
        {"CPF do transportador", 55, [](TNFe& n, P&) { n.Transp.Transporta.CNPJCPF = u"123.456.789-00"_s; }, {u"543-Rejeição: CPF do Transportador inválido"_s}},
        {"transportador válido", 55, [](TNFe& n, P&) {
             // The IE can only be checked together with its state, so both are given. The next row
             // leaves the state out and gets 559 for the gap and 544 because the number cannot be
             // confirmed.
             n.Transp.Transporta.CNPJCPF = u"11222333000181"_s;
             n.Transp.Transporta.IE = u"110.042.490.114"_s;
             n.Transp.Transporta.UF = u"SP"_s;
         },
         {}},
        {"IE do transportador sem UF", 55, [](TNFe& n, P&) { n.Transp.Transporta.IE = u"110.042.490.114"_s; }, {u"559-Rejeição: UF do Transportador não informada"_s, u"544-Rejeição: IE do Transportador inválida"_s}},
        {"IE do transportador inválida", 55, [](TNFe& n, P&) {
             // The state is present and the last digit is 5 instead of the valid 4, so 544 comes
             // without 559.
             n.Transp.Transporta.IE = u"110.042.490.115"_s;
             n.Transp.Transporta.UF = u"SP"_s;
         },
         {u"544-Rejeição: IE do Transportador inválida"_s}},
    });
}

// A home delivery as an NFC-e may carry it: carrier and the recipient's address.
void entregaDomicilio(TNFe& n)
{
    // The presence indicator is what makes the carrier data acceptable. In a counter sale the same
    // freight mode breaks 753 and the same carrier name breaks 754.
    n.Ide.indPres = TpcnPresencaComprador::pcEntregaDomicilio;
    n.Transp.modFrete = TpcnModalidadeFrete::mfContaEmitente;
    n.Transp.Transporta.CNPJCPF = u"11222333000181"_s;
    n.Transp.Transporta.xNome = u"Entregas Rápidas Ltda"_s;
    n.Dest.EnderDest.xLgr = u"Rua das Palmeiras"_s;
}

TEST(RegrasDocumento, SoNFCe)
{
    // Changes that are harmless in an NF-e but refused in an NFC-e. For lists it is enough that an
    // entry exists: an empty trailer, instalment or daily cane supply already fires its rule.
    // Purchase texts are judged without their blanks, so a contract of three spaces breaks
    // nothing.
    conferirCasos({
        {"emitida 6 minutos antes", 65, [](TNFe& n, P&) { n.Ide.dEmi = agora().addSecs(-6 * 60); }, {u"704-Rejeição: NFC-e com Data-Hora de emissão atrasada"_s}},
        // Off-line, the note may be sent late: only the state's refusal of off-line applies.
        {"off-line em SP, emitida 6 minutos antes", 65, [](TNFe& n, P&) {
             // The contingency has to be complete, otherwise 557 would be listed as well.
             contingencia(n, TE::teOffLine);
             n.Ide.dEmi = agora().addSecs(-6 * 60);
         },
         {u"712-Rejeição: NF-e com contingência off-line"_s}},
        {"data de saída", 65, [](TNFe& n, P&) { n.Ide.dSaiEnt = n.Ide.dEmi; }, {u"705-Rejeição: NFC-e com data de entrada/saída"_s}},
        {"entrada", 65, [](TNFe& n, P&) { n.Ide.tpNF = TpcnTipoNFe::tnEntrada; }, {u"706-Rejeição: NFC-e para operação de entrada"_s}},
        {"interestadual", 65, [](TNFe& n, P&) { n.Ide.idDest = TpcnDestinoOperacao::doInterestadual; }, {u"707-NFC-e para operação interestadual ou com o exterior"_s}},
        {"DANFE retrato", 65, [](TNFe& n, P&) { n.Ide.tpImp = TpcnTipoImpressao::tiRetrato; }, {u"709-Rejeição: NFC-e com formato de DANFE inválido"_s}},
        {"DANFE por mensagem eletrônica", 65, [](TNFe& n, P&) { n.Ide.tpImp = TpcnTipoImpressao::tiMsgEletronica; }, {}},
        {"SCAN", 65, [](TNFe& n, P& p) {
             // Both sides say SCAN, so the agreement rules 570 and 571 stay silent and only the
             // refusal for this model is left.
             n.Ide.tpEmis = TE::teSCAN;
             p.FormaEmissao = TE::teSCAN;
         },
         {u"782-Rejeição: NFC-e não é autorizada pelo SCAN"_s}},
        {"SVC-RS", 65, [](TNFe& n, P& p) {
             // The note and the configuration agree on SVC-RS, which keeps 570 and 713 out and
             // leaves 783 alone.
             n.Ide.tpEmis = TE::teSVCRS;
             p.FormaEmissao = TE::teSVCRS;
         },
         {u"783-Rejeição: NFC-e não é autorizada pela SVC"_s}},
        {"finalidade de ajuste", 65, [](TNFe& n, P&) { n.Ide.finNFe = TpcnFinalidadeNFe::fnAjuste; }, {u"715-Rejeição: Rejeição: NFC-e com finalidade inválida"_s}},
        {"não consumidor final", 65, [](TNFe& n, P&) { n.Ide.indFinal = TpcnConsumidorFinal::cfNao; }, {u"716-Rejeição: NFC-e em operação não destinada a consumidor final"_s}},
        {"venda pela internet", 65, [](TNFe& n, P&) { n.Ide.indPres = TpcnPresencaComprador::pcInternet; }, {u"717-Rejeição: NFC-e em operação não presencial"_s}},
        // No state refuses home delivery yet (785), and a delivery with carrier and address is clean.
        {"entrega a domicílio completa", 65, [](TNFe& n, P&) { entregaDomicilio(n); }, {}},
        {"entrega a domicílio sem o nome do transportador", 65, [](TNFe& n, P&) {
             // The carrier's CNPJ is still there. The rule fires all the same, so a number without
             // a name does not count as carrier data.
             entregaDomicilio(n);
             n.Transp.Transporta.xNome.clear();
         },
         {u"786-Rejeição: NFC-e de entrega a domicílio sem dados do Transportador"_s}},
        {"entrega a domicílio sem endereço", 65, [](TNFe& n, P&) {
             entregaDomicilio(n);
             n.Dest.EnderDest.xLgr.clear();
         },
         {u"787-Rejeição: NFC-e de entrega a domicílio sem a identificação do destinatário"_s}},
        {"entrega a domicílio com endereço só no local de entrega", 65, [](TNFe& n, P&) {
             // The street is moved from the recipient to the delivery place. Either one identifies
             // where the goods go, so 787 does not fire.
             entregaDomicilio(n);
             n.Dest.EnderDest.xLgr.clear();
             n.Entrega.xLgr = u"Rua das Palmeiras"_s;
         },
         {}},
        {"nota referenciada", 65, [](TNFe& n, P&) { n.Ide.NFref.New().refNFe = u"3526071122233300018155001000004242158203917"_s; }, {u"708-Rejeição: NFC-e não pode referenciar documento fiscal"_s}},
        {"IE de substituto", 65, [](TNFe& n, P&) { n.Emit.IEST = u"123456789"_s; }, {u"718-Rejeição: NFC-e não deve informar IE de Substituto Tributário"_s}},
        {"destinatário contribuinte", 65, [](TNFe& n, P&) { n.Dest.indIEDest = TpcnindIEDest::inContribuinte; }, {u"789-Rejeição: NFC-e para destinatário contribuinte de ICMS"_s}},
        {"IE do destinatário", 65, [](TNFe& n, P&) { n.Dest.IE = u"110042490114"_s; }, {u"729-Rejeição: NFC-e com informação da IE do destinatário"_s}},
        {"Suframa", 65, [](TNFe& n, P&) { n.Dest.ISUF = u"100000000"_s; }, {u"730-Rejeição: NFC-e com Inscrição Suframa"_s}},
        {"frete por conta do emitente", 65, [](TNFe& n, P&) { n.Transp.modFrete = TpcnModalidadeFrete::mfContaEmitente; }, {u"753-Rejeição: NFC-e com Frete"_s}},
        {"nome do transportador", 65, [](TNFe& n, P&) { n.Transp.Transporta.xNome = u"Transportes Silva"_s; }, {u"754-Rejeição: NFC-e com dados do Transportador"_s}},
        {"valor do serviço retido", 65, [](TNFe& n, P&) { n.Transp.retTransp.vServ = dinheiro("10"); }, {u"755-Rejeição: NFC-e com dados de Retenção do ICMS no Transporte"_s}},
        {"CFOP da retenção", 65, [](TNFe& n, P&) { n.Transp.retTransp.CFOP = u"5351"_s; }, {u"755-Rejeição: NFC-e com dados de Retenção do ICMS no Transporte"_s}},
        {"placa do veículo", 65, [](TNFe& n, P&) { n.Transp.veicTransp.placa = u"ABC1D23"_s; }, {u"756-Rejeição: NFC-e com dados do veículo de Transporte"_s}},
        {"reboque", 65, [](TNFe& n, P&) { n.Transp.Reboque.New(); }, {u"757-Rejeição: NFC-e com dados de Reboque do veículo de Transporte"_s}},
        {"vagão", 65, [](TNFe& n, P&) { n.Transp.vagao = u"V1"_s; }, {u"758-Rejeição: NFC-e com dados do Vagão de Transporte"_s}},
        {"balsa", 65, [](TNFe& n, P&) { n.Transp.balsa = u"B1"_s; }, {u"759-Rejeição: NFC-e com dados da Balsa de Transporte"_s}},
        {"número da fatura", 65, [](TNFe& n, P&) { n.Cobr.Fat.nFat = u"001"_s; }, {u"760-Rejeição: NFC-e com dados de cobrança (Fatura, Duplicata)"_s}},
        {"duplicata", 65, [](TNFe& n, P&) { n.Cobr.Dup.New(); }, {u"760-Rejeição: NFC-e com dados de cobrança (Fatura, Duplicata)"_s}},
        // Without payments the paid sum is zero, so the total and the change no longer agree either.
        {"sem pagamentos", 65, [](TNFe& n, P&) { n.pag.Clear(); }, {u"769-Rejeição: NFC-e deve possuir o grupo de Formas de Pagamento"_s, u"865-Rejeição: Total dos pagamentos menor que o total da nota"_s, u"869-Rejeição: Valor do troco incorreto"_s}},
        {"pedido de compra", 65, [](TNFe& n, P&) { n.compra.xPed = u"PED-1"_s; }, {u"762-Rejeição: NFC-e com dados de compras (Empenho, Pedido, Contrato)"_s}},
        {"compra só com espaços", 65, [](TNFe& n, P&) { n.compra.xCont = u"   "_s; }, {}},
        {"safra de cana", 65, [](TNFe& n, P&) { n.cana.safra = u"2025/2026"_s; }, {u"763-Rejeição: NFC-e com dados de aquisição de Cana"_s}},
        {"fornecimento diário de cana", 65, [](TNFe& n, P&) { n.cana.fordia.New(); }, {u"763-Rejeição: NFC-e com dados de aquisição de Cana"_s}},
    });
}

TEST(RegrasDocumento, SoNFe)
{
    // These rows start from a valid NF-e that is an interstate sale to RJ and carries a payment,
    // which explains most of the expected lines: turning it into an export without changing the
    // state breaks 727, and a vehicle plate breaks 868. An exit date 31 days back breaks two
    // rules, because it is beyond the limit and also earlier than the emission.
    conferirCasos({
        {"saída 31 dias adiante", 55, [](TNFe& n, P&) { n.Ide.dSaiEnt = agora().addDays(31); }, {u"504-Rejeição: Data de Entrada/Saída posterior ao permitido"_s}},
        {"saída 31 dias atrás", 55, [](TNFe& n, P&) { n.Ide.dSaiEnt = agora().addDays(-31); }, {u"505-Rejeição: Data de Entrada/Saída anterior ao permitido"_s, u"506-Rejeição: Data de Saída menor que a Data de Emissão"_s}},
        {"saída uma hora antes da emissão", 55, [](TNFe& n, P&) { n.Ide.dSaiEnt = n.Ide.dEmi.addSecs(-3600); }, {u"506-Rejeição: Data de Saída menor que a Data de Emissão"_s}},
        {"saída no dia seguinte", 55, [](TNFe& n, P&) { n.Ide.dSaiEnt = n.Ide.dEmi.addDays(1); }, {}},
        {"DANFE de NFC-e", 55, [](TNFe& n, P&) { n.Ide.tpImp = TpcnTipoImpressao::tiNFCe; }, {u"710-Rejeição: NF-e com formato de DANFE inválido"_s}},
        {"off-line", 55, [](TNFe& n, P&) { contingencia(n, TE::teOffLine); }, {u"711-Rejeição: NF-e com contingência off-line"_s}},
        {"complementar sem referência", 55, [](TNFe& n, P&) { n.Ide.finNFe = TpcnFinalidadeNFe::fnComplementar; }, {u"254-Rejeição: NF-e complementar não possui NF referenciada"_s}},
        {"complementar com duas referências", 55, [](TNFe& n, P&) {
             n.Ide.finNFe = TpcnFinalidadeNFe::fnComplementar;
             // With no reference 254 fires and with two 255 does, so a complementary note needs
             // exactly one.
             n.Ide.NFref.New().refNFe = u"35260711222333000181550010000000011582039170"_s;
             n.Ide.NFref.New().refNFe = u"35260711222333000181550010000000021582039171"_s;
         },
         {u"255-Rejeição: NF-e complementar possui mais de uma NF referenciada"_s}},
        {"complementar de nota modelo 1 do mesmo emitente", 55, [](TNFe& n, P&) {
             n.Ide.finNFe = TpcnFinalidadeNFe::fnComplementar;
             // New() adds an empty entry to the note's list and r refers to the part inside it, so
             // the lines below fill the note itself.
             TRefNF& r = n.Ide.NFref.New().RefNF;
             r.cUF = 35;
             r.CNPJ = u"11222333000181"_s; // the issuer's, written without punctuation
             r.modelo = 1;
             r.serie = 1;
             r.nNF = 77;
         },
         {}},
        {"complementar de nota de outro emitente", 55, [](TNFe& n, P&) {
             n.Ide.finNFe = TpcnFinalidadeNFe::fnComplementar;
             // The state is the issuer's and the CNPJ is a valid one of another company, so only
             // the comparison of issuers fails.
             TRefNF& r = n.Ide.NFref.New().RefNF;
             r.cUF = 35;
             r.CNPJ = u"06157250000116"_s;
             r.nNF = 77;
         },
         {u"269-Rejeição: CNPJ Emitente da NF Complementar difere do CNPJ da NF Referenciada"_s}},
        {"complementar de nota de produtor de outro emitente", 55, [](TNFe& n, P&) {
             n.Ide.finNFe = TpcnFinalidadeNFe::fnComplementar;
             // A producer's note keeps its issuer in a different record, which may hold a CPF. The
             // same rule 269 has to look there too.
             TRefNFP& r = n.Ide.NFref.New().RefNFP;
             r.cUF = 35;
             r.CNPJCPF = u"12345678909"_s;
             r.nNF = 77;
         },
         {u"269-Rejeição: CNPJ Emitente da NF Complementar difere do CNPJ da NF Referenciada"_s}},
        {"complementar de nota de outra UF", 55, [](TNFe& n, P&) {
             n.Ide.finNFe = TpcnFinalidadeNFe::fnComplementar;
             // The reverse of the previous rows: the issuer is the same, copied from the note, and
             // only the state differs (33 instead of 35).
             TRefNF& r = n.Ide.NFref.New().RefNF;
             r.cUF = 33;
             r.CNPJ = n.Emit.CNPJCPF;
             r.nNF = 77;
         },
         {u"678-Rejeição: NF referenciada com UF diferente da NF-e complementar"_s}},
        // A return is settled without payment, so its cash payment is refused too.
        {"devolução sem referência", 55, [](TNFe& n, P&) { n.Ide.finNFe = TpcnFinalidadeNFe::fnDevolucao; }, {u"321-Rejeição: NF-e devolução não possui NF referenciada"_s, u"871-Rejeição: O campo Meio de Pagamento deve ser preenchido com a opção Sem Pagamento"_s}},
        {"entrega a domicílio", 55, [](TNFe& n, P&) { n.Ide.indPres = TpcnPresencaComprador::pcEntregaDomicilio; }, {u"794-Rejeição: NF-e com indicativo de NFC-e com entrega a domicílio"_s}},
        {"CPF do destinatário", 55, [](TNFe& n, P&) { n.Dest.CNPJCPF = u"123.456.789-00"_s; }, {u"237-Rejeição: CPF do destinatário inválido"_s}},
        {"interestadual sem CPF", 55, [](TNFe& n, P&) { n.Dest.CNPJCPF.clear(); }, {u"721-Rejeição: Operação interestadual deve informar CNPJ ou CPF"_s}},
        {"interna a estrangeiro não consumidor final", 55, [](TNFe& n, P&) {
             // All three changes are needed: the rule applies to an internal operation, with a
             // foreign identity, to someone who is not a final consumer. The recipient's address
             // is still in RJ, but the sale is made in person, so 773 does not fire.
             n.Ide.idDest = TpcnDestinoOperacao::doInterna;
             n.Dest.idEstrangeiro = u"AR123456"_s;
             n.Ide.indFinal = TpcnConsumidorFinal::cfNao;
         },
         {u"723-Rejeição: Operação interna com idEstrangeiro informado deve ser para consumidor final"_s}},
        {"destinatário sem nome", 55, [](TNFe& n, P&) { n.Dest.xNome = u"  "_s; }, {u"724-Rejeição: NF-e sem o nome do destinatário"_s}},
        {"destinatário sem endereço", 55, [](TNFe& n, P&) { n.Dest.EnderDest.xLgr.clear(); }, {u"726-Rejeição: NF-e sem a informação de endereço do destinatário"_s}},
        {"exportação com 9999999", 55, [](TNFe& n, P&) {
             // A clean export needs all three fields. Leaving the municipality unchanged breaks
             // 509, and leaving the state unchanged breaks 727, as the next two rows show.
             n.Ide.idDest = TpcnDestinoOperacao::doExterior;
             n.Dest.EnderDest.UF = u"EX"_s;
             n.Dest.EnderDest.cMun = 9999999;
         },
         {}},
        {"exportação com município brasileiro", 55, [](TNFe& n, P&) {
             n.Ide.idDest = TpcnDestinoOperacao::doExterior;
             n.Dest.EnderDest.UF = u"EX"_s;
         },
         {u"509-Rejeição: Informado código de município diferente de \"9999999\" para operação com o exterior"_s}},
        {"exportação para o RJ", 55, [](TNFe& n, P&) { n.Ide.idDest = TpcnDestinoOperacao::doExterior; }, {u"727-Rejeição: Operação com Exterior e UF diferente de EX"_s}},
        {"interestadual para o exterior", 55, [](TNFe& n, P&) {
             // The destination type stays interstate. The code 9999999 keeps the municipality
             // acceptable, so the contradiction with "EX" is the only fault.
             n.Dest.EnderDest.UF = u"EX"_s;
             n.Dest.EnderDest.cMun = 9999999;
         },
         {u"771-Rejeição: Operação Interestadual e UF de destino com EX"_s}},
        {"interna não presencial para o RJ", 55, [](TNFe& n, P&) {
             // Another state is tolerated in an internal operation while the buyer is present, so
             // the sale is moved to the internet to make the rule apply.
             n.Ide.idDest = TpcnDestinoOperacao::doInterna;
             n.Ide.indPres = TpcnPresencaComprador::pcInternet;
         },
         {u"773-Rejeição: Operação Interna e UF de destino difere da UF do emitente - não presencial"_s}},
        {"exportação a contribuinte", 55, [](TNFe& n, P&) {
             // The first three lines make a valid export. The fourth turns the recipient into a
             // taxpayer, which is what 790 refuses.
             n.Ide.idDest = TpcnDestinoOperacao::doExterior;
             n.Dest.EnderDest.UF = u"EX"_s;
             n.Dest.EnderDest.cMun = 9999999;
             n.Dest.indIEDest = TpcnindIEDest::inContribuinte;
         },
         {u"790-Rejeição: Operação com Exterior para destinatário Contribuinte de ICMS"_s}},
        {"versão 3.10 com pagamentos", 55, [](TNFe& n, P&) { n.infNFe.setVersao(3.10); }, {u"768-Rejeição: NF-e não deve possuir o grupo de Formas de Pagamento"_s}},
        {"sem pagamentos", 55, [](TNFe& n, P&) { n.pag.Clear(); }, {u"769-Rejeição: NF-e deve possuir o grupo de Formas de Pagamento"_s, u"869-Rejeição: Valor do troco incorreto"_s}},
        {"presencial fora do estabelecimento sem referência", 55, [](TNFe& n, P&) { n.Ide.indPres = TpcnPresencaComprador::pcPresencialForaEstabelecimento; }, {u"864-Rejeição: NF-e com indicativo de Operação presencial, fora do estabelecimento e não informada NF referenciada"_s}},
        {"interestadual com placa", 55, [](TNFe& n, P&) { n.Transp.veicTransp.placa = u"ABC1D23"_s; }, {u"868-Rejeição: Grupos Veiculo Transporte e Reboque não devem ser informados"_s}},
        {"interestadual com reboque", 55, [](TNFe& n, P&) { n.Transp.Reboque.New().placa = u"XYZ9A87"_s; }, {u"868-Rejeição: Grupos Veiculo Transporte e Reboque não devem ser informados"_s}},
    });
}

// An invoice of the whole value in two instalments, 30 and 60 days after the emission.
void fatura(TNFe& n)
{
    // Builds an invoice that satisfies the invoice rules: no discount, so the net value equals the
    // original 10.50, and two instalments of 5.25 that add up to it. The due dates are counted
    // from the note's emission, so a case that moves dEmi must do so before calling this.
    TFat& f = n.Cobr.Fat;
    f.nFat = u"4242"_s;
    f.vOrig = f.vLiq = dinheiro("10.50");
    for (int i = 1; i <= 2; ++i) {
        TDupCollectionItem& d = n.Cobr.Dup.New();
        // Gives the numbers 001 and 002.
        d.nDup = QStringLiteral("00%1").arg(i);
        d.dVenc = QDateTime(n.Ide.dEmi.date().addDays(30 * i), QTime(0, 0));
        d.vDup = dinheiro("5.25");
    }
}

TEST(RegrasDocumento, FaturaEParcelas)
{
    // Each case starts from the invoice built by fatura and disturbs one relation: discount to
    // original, net to original, dates to each other, or instalments to net.
    conferirCasos({
        {"fatura em duas parcelas", 55, [](TNFe& n, P&) { fatura(n); }, {}},
        {"desconto maior que o valor original", 55, [](TNFe& n, P&) {
             fatura(n);
             // 11 is more than the original 10.50. It also upsets the net value, since 10.50 less
             // 11 is not 10.50, so 896 cannot be avoided here.
             n.Cobr.Fat.vDesc = dinheiro("11");
         },
         {u"895-Rejeição: Valor do Desconto da Fatura maior que Valor Original da Fatura"_s, u"896-Rejeição: Valor Liquido da Fatura difere do Valor Original menos o Valor do Desconto"_s}},
        {"valor líquido errado", 55, [](TNFe& n, P&) {
             fatura(n);
             // Without a discount the net should be 10.50. The instalments still add up to 10.50,
             // which is more than this net, and 872 is not in the list; compare the row below
             // where they fall short.
             n.Cobr.Fat.vLiq = dinheiro("10");
         },
         {u"896-Rejeição: Valor Liquido da Fatura difere do Valor Original menos o Valor do Desconto"_s}},
        {"parcela sem número", 55, [](TNFe& n, P&) {
             fatura(n);
             n.Cobr.Dup[1].nDup.clear();
         },
         {u"857-Rejeição: Número da parcela inválido ou não informado"_s}},
        {"primeira parcela vencida antes da emissão", 55, [](TNFe& n, P&) {
             fatura(n);
             // The first instalment was due 30 days after the emission, so it now falls one day
             // before it. 867 comes along with 894 even though the second instalment is still
             // later than the first.
             n.Cobr.Dup[0].dVenc = n.Cobr.Dup[0].dVenc.addDays(-31);
         },
         {u"894-Rejeição: Data de vencimento da parcela não informada ou menor que Data de Emissão"_s, u"867-Rejeição: Data de vencimento da parcela não informada ou menor que a Data de vencimento da parcela anterior"_s}},
        {"parcela vencendo no dia da emissão", 55, [](TNFe& n, P&) {
             fatura(n);
             // The due date is at midnight, which is earlier than an emission later on the same
             // day. The row is accepted, so the rule must compare days and not times.
             n.Cobr.Dup[0].dVenc = QDateTime(n.Ide.dEmi.date(), QTime(0, 0));
         },
         {}},
        {"segunda de três parcelas antes da primeira", 55, [](TNFe& n, P&) {
             fatura(n);
             // A third instalment is needed so that the faulty one stands in the middle. It is due
             // at 60 + 30 = 90 days, worked out before the second is moved.
             TDupCollectionItem& d = n.Cobr.Dup.New();
             d.nDup = u"003"_s;
             d.dVenc = n.Cobr.Dup[1].dVenc.addDays(30);
             // Three times 3.50 is again 10.50, so the sum rule 872 stays quiet.
             n.Cobr.Dup[0].vDup = n.Cobr.Dup[1].vDup = n.Cobr.Dup[2].vDup = dinheiro("3.50");
             // Moves the second from day 60 to day 29, before the first on day 30 but still after
             // the emission. That breaks the order without breaking 894.
             n.Cobr.Dup[1].dVenc = n.Cobr.Dup[0].dVenc.addDays(-1);
         },
         {u"867-Rejeição: Data de vencimento da parcela não informada ou menor que a Data de vencimento da parcela anterior"_s}},
        {"parcelas somando menos que o líquido", 55, [](TNFe& n, P&) {
             fatura(n);
             // 5.25 and 5 make 10.25, short of the net 10.50.
             n.Cobr.Dup[1].vDup = dinheiro("5");
         },
         {u"872-Rejeição: Soma do valor das parcelas difere do Valor Líquido da Fatura"_s}},
        // The invoice rules look at sales and their complements, not at returns.
        {"devolução com fatura incoerente", 55, [](TNFe& n, P&) {
             fatura(n);
             // A net of 1 against an original of 10.50 would break 896 in a sale.
             n.Cobr.Fat.vLiq = dinheiro("1");
             n.Ide.finNFe = TpcnFinalidadeNFe::fnDevolucao;
             // The reference and the payment form "none" are what a return must have. Without them
             // 321 and 871 would fire and hide whether the invoice was skipped.
             n.Ide.NFref.New().refNFe = u"35260711222333000181550010000000011582039170"_s;
             n.pag[0].tPag = TpcnFormaPagamento::fpSemPagamento;
         },
         {}},
    });
}

TEST(RegrasDocumento, AutorizadosADescarregar)
{
    // Entries are judged one by one. The length without punctuation and blanks decides whether 325
    // (CPF) or 323 (CNPJ) applies, and an empty entry falls under the CPF rule.
    conferirCasos({
        {"CPF e CNPJ válidos", 65, [](TNFe& n, P&) {
             n.autXML.New().CNPJCPF = u" 123.456.789-09 "_s;
             n.autXML.New().CNPJCPF = u"06157250000116"_s;
         },
         {}},
        {"CPF inválido", 65, [](TNFe& n, P&) { n.autXML.New().CNPJCPF = u"12345678900"_s; }, {u"325-Rejeição: CPF autorizado para download inválido"_s}},
        {"CNPJ inválido", 55, [](TNFe& n, P&) { n.autXML.New().CNPJCPF = u"06157250000117"_s; }, {u"323-Rejeição: CNPJ autorizado para download inválido"_s}},
        {"dois inválidos", 55, [](TNFe& n, P&) {
             // Both numbers are wrong, and the same line is expected twice: within one note,
             // repeated rejections are not merged.
             n.autXML.New().CNPJCPF = u"06157250000117"_s;
             n.autXML.New().CNPJCPF = u"06157250000118"_s;
         },
         {u"323-Rejeição: CNPJ autorizado para download inválido"_s, u"323-Rejeição: CNPJ autorizado para download inválido"_s}},
        {"vazio", 55, [](TNFe& n, P&) { n.autXML.New(); }, {u"325-Rejeição: CPF autorizado para download inválido"_s}},
    });
}

// The note asks its owner for the configured state, environment, emission type and clock.
class DonoRegras : public TDonoNotasFiscais {
public:
    // Required by the interface and backed by a plain member, so the owner needs no certificate
    // setup.
    TDFeSSL& SSL() override { return m_ssl; }
    int ModeloDF() const override { return 65; }
    TpcnVersaoDF VersaoDF() const override { return TpcnVersaoDF::ve400; }
    // Environment, emission type, state and clock are read from parametros at each call, so a
    // change made by a test takes effect in the next validation.
    TpcnTipoAmbiente Ambiente() const override { return parametros.Ambiente; }
    TpcnTipoEmissao FormaEmissao() const override { return parametros.FormaEmissao; }
    void ConfigurarEscritor(TNFeW&) const override { }
    TpcnVersaoQrCode VersaoQRCode() const override { return TpcnVersaoQrCode::veqr200; }
    TTokenCSC TokenCSC() const override { return {}; }
    QString URLQRCode(int, TpcnTipoAmbiente, TpcnVersaoQrCode) override { return {}; }
    QString URLConsultaNFCe(int, TpcnTipoAmbiente, TpcnVersaoQrCode) override { return {}; }
    QString ArquivoSchemaNFe(double, int, int) override { return {}; }
    QString PastaNFe(const TNFe&) override { return {}; }
    // Keeps the notes from writing files, in line with the empty folder returned above.
    bool SalvarAoAssinar() const override { return false; }
    bool ExibirErroSchema() const override { return true; }
    int UFCodigo() const override { return parametros.UFCodigo; }
    QDateTime DataHoraAtual() override { return parametros.Agora; }

    // Public so that the tests can change it. It starts from the same parameters as the tables,
    // under which notaValida breaks no rule.
    TParametrosRegrasNegocio parametros = parametrosRegras();

private:
    TDFeSSL m_ssl;
};

TEST(RegrasDocumento, TextoDaNotaTrazTodasAsRejeicoesEmOrdem)
{
    DonoRegras dono;
    TNotasFiscais notas(dono);
    NotaFiscal& nota = notas.Add();
    nota.NFe() = notaValida(65);
    // Four faults in different parts of the note: identification, transport, item and payments.
    // The expected text must list them in the order the rules run.
    nota.NFe().Ide.tpImp = TpcnTipoImpressao::tiRetrato;
    nota.NFe().Transp.vagao = u"V1"_s;
    nota.NFe().Det[0].Prod.NCM = u"2106"_s;
    // The valid NFC-e is paid with more than its total, so removing the change leaves the
    // difference unexplained and fires 866.
    nota.NFe().pag.vTroco = {};

    EXPECT_FALSE(nota.ValidarRegrasdeNegocios());
    // The text is compared whole because its form matters too: a heading with the note's number,
    // one rejection per line, CRLF after each line including the last, and the item number added
    // to item rules.
    EXPECT_EQ(nota.ErroRegrasdeNegocios,
              u"Erro(s) nas Regras de negócios da nota: 4242\r\n"
              u"709-Rejeição: NFC-e com formato de DANFE inválido\r\n"
              u"758-Rejeição: NFC-e com dados do Vagão de Transporte\r\n"
              u"777-Rejeição: Obrigatória a informação do NCM completo [nItem: 1]\r\n"
              u"866-Rejeição: Ausência de troco quando o valor dos pagamentos informados for maior que o total da nota\r\n"_s);

    // Mended, the note passes and the earlier text is gone.
    nota.NFe() = notaValida(65);
    EXPECT_TRUE(nota.ValidarRegrasdeNegocios());
    EXPECT_TRUE(nota.ErroRegrasdeNegocios.isEmpty());
}

TEST(RegrasDocumento, NotaUsaUFAmbienteEmissaoERelogioDoDono)
{
    DonoRegras dono;
    TNotasFiscais notas(dono);
    NotaFiscal& nota = notas.Add();
    nota.NFe() = notaValida(65);
    // Passing first proves that the failures below come from the owner's changes, since the note
    // itself is not touched again.
    ASSERT_TRUE(nota.ValidarRegrasdeNegocios()) << nota.ErroRegrasdeNegocios;

    // State 41 differs from the issuer's 35 (226), the environment no longer matches (252), and
    // normal emission is refused under SCAN (571). Ten minutes on the clock make the note late
    // (704).
    dono.parametros.UFCodigo = 41;
    dono.parametros.Ambiente = TpcnTipoAmbiente::taHomologacao;
    dono.parametros.FormaEmissao = TpcnTipoEmissao::teSCAN;
    dono.parametros.Agora = dono.parametros.Agora.addSecs(10 * 60);
    EXPECT_FALSE(nota.ValidarRegrasdeNegocios());
    // Only the codes are looked for, so this test does not depend on the order or wording of the
    // lines.
    for (const char16_t* codigo : {u"226-", u"571-", u"252-", u"704-"})
        EXPECT_TRUE(nota.ErroRegrasdeNegocios.contains(QStringView(codigo))) << nota.ErroRegrasdeNegocios;
}

TEST(RegrasDocumento, ListaJuntaOsTextosSemRepetir)
{
    DonoRegras dono;
    TNotasFiscais notas(dono);
    // Old text is passed in to show that the list empties the variable. With no notes there is
    // nothing to reject, and the result is true.
    QString erros = u"texto anterior"_s;
    EXPECT_TRUE(notas.ValidarRegrasdeNegocios(erros));
    EXPECT_TRUE(erros.isEmpty());

    for (int i = 0; i < 3; ++i) {
        NotaFiscal& n = notas.Add();
        n.NFe() = notaValida(65);
        // The same fault in three notes. Those that also share the number 4242 produce identical
        // texts, which is what the list has to merge.
        n.NFe().Transp.balsa = u"B1"_s;
    }
    // The third note gets another number, so its heading and therefore its text differ.
    notas[2].NFe().Ide.nNF = 4243;
    // The number is part of the key. The old Id is removed and a new one built, otherwise 502
    // would be added to this note's text.
    notas[2].NFe().infNFe.ID.clear();
    regerarChave(notas[2].NFe());
    // A valid note at the end checks that it contributes nothing, not even an empty line, to the
    // joined text.
    NotaFiscal& limpa = notas.Add();
    limpa.NFe() = notaValida(65);

    EXPECT_FALSE(notas.ValidarRegrasdeNegocios(erros));
    const QString texto = u"Erro(s) nas Regras de negócios da nota: %1\r\n"
                          u"759-Rejeição: NFC-e com dados da Balsa de Transporte\r\n"_s;
    // Four notes give two texts: 4242 once, although two notes produced it, and then 4243. Each is
    // followed by one more CRLF, which leaves an empty line after each block.
    EXPECT_EQ(erros, texto.arg(4242) + u"\r\n"_s + texto.arg(4243) + u"\r\n"_s);
    EXPECT_TRUE(limpa.ErroRegrasdeNegocios.isEmpty());
}

// The component answers with its configured state and with now in its configured zone.
TEST(RegrasDocumento, ComponenteDaAUFEORelogioConfigurados)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Set before the component is created, so that what it keeps under its home goes to the
    // temporary directory.
    Home::definir(home.path());
    // The component copies its zone into the writers' process-wide one: put it back afterwards.
    struct Restaurar {
        // The guard is declared before the component, and C++ destroys locals in reverse order.
        // The component is therefore gone before the default zone settings are put back.
        ~Restaurar() { TimeZoneConf().Assign(TTimeZoneConf {}); }
    } restaurar;
    TVORaNFe comp;
    comp.Configuracoes().Geral().setModeloDF(TpcnModeloDF::moNFCe);
    TWebServicesConf& ws = comp.Configuracoes().WebServices();
    // Must agree with the tpAmb given to the note below, otherwise 252 would be reported.
    ws.Ambiente = TpcnTipoAmbiente::taHomologacao;
    ws.setUF(u"SP"_s);
    ws.TimeZoneConf.setModoDeteccao(tzManual);
    ws.TimeZoneConf.setTimeZoneStr(u"-03:00"_s);

    NotaFiscal& nota = comp.NotasFiscais().Add();
    TNFe n = notaValida(65);
    n.Ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
    // The current clock time at -03:00, less one minute. It is worked out from UTC, so the
    // machine's own zone has no influence.
    const QDateTime sp = QDateTime::currentDateTimeUtc().addSecs(-3 * 3600 - 60);
    // Dropping the seconds makes the note between one and two minutes old: not in the future, and
    // well short of the six minutes that already count as late.
    n.Ide.dEmi = QDateTime(sp.date(), QTime(sp.time().hour(), sp.time().minute()));
    // The key contains the year and month of emission, so it has to be rebuilt after dEmi changes.
    regerarChave(n);
    nota.NFe() = n;
    EXPECT_TRUE(nota.ValidarRegrasdeNegocios()) << nota.ErroRegrasdeNegocios;

    // Two hours east, the same note was issued two hours ago.
    ws.TimeZoneConf.setTimeZoneStr(u"-01:00"_s);
    // At -01:00 the component's clock reads two hours later, while the emission time in the note
    // is unchanged, so 704 fires.
    EXPECT_FALSE(nota.ValidarRegrasdeNegocios());
    // The line break before 704 ties the match to a whole line at the end of the text, so no other
    // rejection may follow it.
    EXPECT_TRUE(nota.ErroRegrasdeNegocios.endsWith(u"\r\n704-Rejeição: NFC-e com Data-Hora de emissão atrasada\r\n"_s))
        << nota.ErroRegrasdeNegocios;

    // The zone is put back first so that the late emission does not return, and the state becomes
    // the only difference.
    ws.TimeZoneConf.setTimeZoneStr(u"-03:00"_s);
    ws.setUF(u"RJ"_s);
    EXPECT_FALSE(nota.ValidarRegrasdeNegocios());
    EXPECT_TRUE(nota.ErroRegrasdeNegocios.endsWith(
        u"\r\n226-Rejeição: Código da UF do Emitente diverge da UF autorizadora\r\n"_s))
        << nota.ErroRegrasdeNegocios;
}

} // namespace
