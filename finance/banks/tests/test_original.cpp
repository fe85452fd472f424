/*
 * Checks the bank numbered 212 through its barcode parts, its reason texts, its 400-column
 * remittance and its 400-column return. configurarOriginal and titulo fill a TVORaBoleto, and the
 * lines it generates are compared by column. The return test cuts its details out of a remittance
 * made just before, so writer and reader must agree on the data. The last two tests go beyond this
 * bank: one reads seed files of five banks, the other walks the bank kinds and compares the class
 * created with the registered name. Columns given to em, linhaCom and gravarEm count from 1, those
 * of QString::mid from 0.
 */
#include "finance/banks/bancooriginal.h"
#include "finance/banks/registro.h"
#include "apoio.h"

#include <typeinfo>

using namespace quorel;
using namespace quorel::bancos;
using teste::em;
using teste::mensagemDe;

namespace {

// Agency 1234, its digit 0 and the seven-character operation reappear inside the agreement code
// and the free field expected below, so a change here must be carried into those strings.
void configurarOriginal(TVORaBoleto& b)
{
    TVORaCedente& c = teste::configurarCedente(b, cobBancoOriginal, "1234", "0", "1234567", "8");
    c.Operacao = QStringLiteral("0012345");
    c.CodigoCedente = QStringLiteral("777");
}

TVORaTitulo& titulo(TVORaBoleto& b, int n) { return teste::novoTitulo(b, n, QStringLiteral("109")); }

// A return detail of the bank's layout for a title of the remittance.
QString detalheRetorno(const QString& detalheRemessa, const char* ocorrencia, const char* motivos = "000000")
{
    // The two directions use different columns: the document number moves from 111 to 117, and the
    // due date and amount from 121 and 127 to 147 and 153. The amount is written again at 254,
    // which is why a settled title's ValorRecebido equals its ValorDocumento. Only ten digits are
    // taken from column 63, leaving the check digit at 73 behind. Column 386 is the credit date,
    // read as 17 June 2024.
    QString d = teste::linhaCom(400, {{1, detalheRemessa.left(37)}, {38, detalheRemessa.mid(37, 25)}, {63, detalheRemessa.mid(62, 10)}, {83, QStringLiteral("109")}, {108, QStringLiteral("1")}, {109, QLatin1StringView(ocorrencia) + QStringLiteral("140624")}, {117, detalheRemessa.mid(110, 10)}, {147, detalheRemessa.mid(120, 6) + detalheRemessa.mid(126, 13)}, {174, QStringLiteral("01")}, {254, detalheRemessa.mid(126, 13)}, {378, QLatin1StringView(motivos).toString()}, {386, QStringLiteral("170624")}});
    return d;
}

} // namespace

TEST(BancoOriginal, NossoNumeroCodigoDeBarrasECodigos)
{
    TVORaBoleto b;
    configurarOriginal(b);
    TVORaBancoClass& k = b.Banco().BancoClass();
    ASSERT_NE(dynamic_cast<TVORaBancoOriginal*>(&k), nullptr);
    EXPECT_EQ(k.Numero, 212);
    EXPECT_EQ(k.Nome, u"ORIGINAL");
    TVORaTitulo& t = titulo(b, 4567);
    // The 9 agrees with modulo 10 over agency, wallet and number, 1234 109 0000004567, weighted 2
    // and 1 from the right: the digits add up to 41, and 50 - 41 = 9.
    EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), u"9");
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"12340/109/0000004567-9");
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"12340/777");
    // Made of 090, the agency with its digit (12340) and the operation (0012345), fifteen
    // characters in total.
    EXPECT_EQ(dynamic_cast<TVORaBancoOriginal&>(k).MontarConvenio(), u"090123400012345");
    const QString cb = b.Banco().MontarCodigoBarras(t);
    ASSERT_EQ(cb.size(), 44);
    // The 25 digits of the free field are agency 1234, wallet 109, operation 0012345, number
    // 0000004567 and check digit 9.
    EXPECT_EQ(cb.mid(19), u"1234109001234500000045679");

    t.setNossoNumero(QStringLiteral("0"));
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }), u"Banco ORIGINAL:: Nosso Número não Informado");
    // The number is put back before the operation is shortened, so the next message can only come
    // from the operation's length.
    t.setNossoNumero(QStringLiteral("4567"));
    b.Cedente.Operacao = QStringLiteral("12345");
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }), u"ORIGINAL: Operação \"12345\" deve ter 7 caracteres.");

    teste::conferirOcorrencias(b, "original", "BancoOriginal.NossoNumeroCodigoDeBarrasECodigos");
    TVORaBanco& banco = b.Banco();
    // A reason code has no meaning alone: the occurrence picks the table, so AA reads differently
    // for a refused write-off and a refused instruction.
    EXPECT_EQ(banco.BancoClass().CodMotivoRejeicaoToDescricao(toRetornoBaixaRejeitada, QStringLiteral("AA")), u"AA - Outros motivos");
    EXPECT_EQ(banco.BancoClass().CodMotivoRejeicaoToDescricao(toRetornoInstrucaoRejeitada, QStringLiteral("AA")),
              u"AA - Serviço de cobrança inválido");
    // One-digit codes are padded to two before the lookup, and the padded form is also what the
    // text shows, as in 07 below.
    EXPECT_EQ(banco.BancoClass().CodMotivoRejeicaoToDescricao(toRetornoInstrucaoRejeitada, QStringLiteral("5")),
              banco.BancoClass().CodMotivoRejeicaoToDescricao(toRetornoInstrucaoRejeitada, QStringLiteral("05")));
    EXPECT_EQ(banco.BancoClass().CodMotivoRejeicaoToDescricao(toRetornoRegistroRecusado, QStringLiteral("7")), u"07 - Outros motivos");
    EXPECT_EQ(banco.BancoClass().CodMotivoRejeicaoToDescricao(toRetornoRegistroRecusado, QStringLiteral("25")),
              u"25 - CNPJ ou CPF do sacado inválido (aceito com restrições)");
    // A settlement is no refusal, so even a known code yields an empty text.
    EXPECT_EQ(banco.BancoClass().CodMotivoRejeicaoToDescricao(toRetornoLiquidado, QStringLiteral("05")), u"");
}

TEST(BancoOriginal, Remessa400)
{
    TVORaBoleto b;
    configurarOriginal(b);
    TVORaTitulo& t1 = titulo(b, 4567);
    t1.PercentualMulta = 2.5;
    t1.Informativo() = {QStringLiteral("Linha 1"), QStringLiteral("Linha 2"), QStringLiteral("3"), QStringLiteral("4"),
                        QStringLiteral("Linha cinco"), QStringLiteral("seis"), QStringLiteral("sete")};
    TVORaTitulo& t2 = titulo(b, 2);
    t2.setDiasDeProtesto(5);
    t2.EspecieDoc = QStringLiteral("dm");
    // A fixed fine goes as its amount, code 1: never as a percentage.
    t2.PercentualMulta = 7.5;
    t2.MultaValorFixo = true;
    TVORaTitulo& t3 = titulo(b, 3);
    t3.EspecieDoc = QStringLiteral("DS");
    t3.Sacado().NomeSacado = QStringLiteral("João Açaí");

    const QStringList l = teste::linhasDaRemessa(b, 400, 9);
    // Header, three details, one message record for the first title and the trailer make six
    // lines.
    ASSERT_EQ(l.size(), 6);
    EXPECT_EQ(em(l[0], 27, 20), u"090123400012345     ");
    EXPECT_EQ(em(l[0], 77, 18), u"212BANCO ORIGINAL ");
    const LayoutRegistro& d = TVORaBancoOriginal::LayoutDetalhe400();
    EXPECT_EQ(em(l[1], 63, 11), u"00000045679");
    // Code 2 marks a percentage, followed by thirteen digits with two decimals (0000000000250 is
    // 2.50) and 01. The fixed fine of the second title has code 1 and 750 for 7.50; a title
    // without a fine gets sixteen zeros.
    EXPECT_EQ(em(l[1], 90, 16), u"2000000000025001");
    EXPECT_EQ(em(l[1], 157, 2), u"10");
    EXPECT_EQ(em(l[1], 392, 2), u"00");
    EXPECT_EQ(d.ler(l[1], "Especie"), u"01");
    EXPECT_TRUE(l[2].startsWith(u"20LINHA 1")) << "the informative lines make the message record";
    // The message record has slots of 69 columns starting at 3, so the fifth line begins at 3 + 4
    // * 69 = 279.
    EXPECT_EQ(em(l[2], 279, 69).trimmed(), u"LINHA CINCO");
    EXPECT_EQ(em(l[3], 90, 16), u"1000000000075001");
    EXPECT_EQ(em(l[3], 157, 2), u"00");
    EXPECT_EQ(em(l[3], 392, 2), u"05");
    // The species lookup is case-sensitive: lower-case dm is not found as DM and falls to 99.
    EXPECT_EQ(d.ler(l[3], "Especie"), u"99");
    EXPECT_EQ(em(l[4], 90, 16), u"0000000000000000");
    EXPECT_EQ(d.ler(l[4], "Especie"), u"12");
    EXPECT_EQ(d.lerTrim(l[4], "NomeSacado"), u"JOAO ACAI");
    for (int i = 0; i < l.size(); ++i)
        EXPECT_EQ(em(l[i], 395, 6).toInt(), i + 1);
    teste::conferirReferencia(l, "original_cnab400.rem");

    // Protest days beyond the field stop the file naming it.
    t2.setDiasDeProtesto(120);
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    EXPECT_TRUE(mensagemDe([&] { b.GerarRemessaStream(1, buf); }).contains(u"\"DiasProtesto\""));
    t2.setDiasDeProtesto(5);

    b.LayoutRemessa = c240;
    QBuffer vazio;
    vazio.open(QIODevice::WriteOnly);
    EXPECT_EQ(mensagemDe([&] { b.GerarRemessaStream(1, vazio); }),
              QStringLiteral("CNAB 240 não implementado para o banco ORIGINAL (212)."));
}

TEST(BancoOriginal, CodigosDeBarrasPeloValidador)
{
    TVORaBoleto b;
    configurarOriginal(b);
    for (int n = 1; n <= 12; ++n)
        titulo(b, n * 104729);
    teste::validarCodigosDosTitulos(b, QStringLiteral("212"));
}

TEST(BancoOriginal, Retorno400)
{
    TVORaBoleto b;
    configurarOriginal(b);
    titulo(b, 4567);
    titulo(b, 2);
    const QStringList rem = teste::linhasDaRemessa(b, 400);
    QString h = teste::linhaCom(400, {{1, QStringLiteral("02RETORNO01COBRANCA")}, {47, QStringLiteral("PADARIA SAO JOAO")}, {77, QStringLiteral("212")}, {95, QStringLiteral("150624")}});
    QStringList ret {h, detalheRetorno(rem[1], "06"), detalheRetorno(rem[2], "03", "00AB  ")};
    teste::fecharRetorno400(ret);
    // Cleared only after the remittance is built, since generating it needs the operation. The
    // header above sets no agreement code, so the value must come from the first 37 columns copied
    // into the details.
    b.Cedente.Operacao.clear();
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    EXPECT_EQ(b.Cedente.Operacao, u"0012345") << "taken back from the agreement code";
    EXPECT_EQ(b.Cedente.Nome, u"PADARIA SAO JOAO");
    EXPECT_EQ(b.DataArquivo, QDate(2024, 6, 15));
    // Two, not four: the titles that produced the remittance do not stay in the list beside those
    // read.
    ASSERT_EQ(b.ListadeBoletos.Count(), 2);
    const TVORaTitulo& a = b.ListadeBoletos[0];
    EXPECT_EQ(a.NossoNumero(), u"0000004567");
    EXPECT_EQ(a.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
    EXPECT_EQ(a.ValorRecebido, b.ListadeBoletos[0].ValorDocumento());
    EXPECT_EQ(a.DataCredito, QDate(2024, 6, 17));
    EXPECT_EQ(a.Carteira(), u"109");
    EXPECT_EQ(a.EspecieDoc, u"DM");
    const TVORaTitulo& r = b.ListadeBoletos[1];
    EXPECT_EQ(r.OcorrenciaOriginal.Tipo, toRetornoRegistroRecusado);
    EXPECT_EQ(r.MotivoRejeicaoComando, QStringList {QStringLiteral("AB")}) << "00 and blanks are no reason";
    EXPECT_EQ(r.DescricaoMotivoRejeicaoComando.value(0), u"AB - Serviço de \"0\" ou \"5\" e banco cobrador <> zeros");

    // A blank or a letter where the kind of title goes stops the reading naming line and field.
    for (const char* c : {" ", "X"}) {
        // Works on a copy, so the second round starts again from the good file; index 2 is the
        // line reported as 3.
        QStringList ruim = ret;
        teste::gravarEm(ruim[2], 108, QLatin1StringView(c).toString());
        EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(ruim)),
                  QStringLiteral("Linha 3 do arquivo de retorno, campo CaracTitulo (posição 108): \"%1\" não é um número. "
                                 "O arquivo não segue o layout do ORIGINAL.")
                      .arg(QLatin1StringView(c)));
    }
    b.NomeArqRetorno = QStringLiteral("r.ret");
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe({h})), u"O Arquivo de Retorno:\r\nr.ret\r\nnão tem registros de títulos.");
}

// The fuzzer's seeds of these banks' readers: each read whole by the bank its file names.
TEST(BancosDiversos, SementesDosLeitores)
{
    teste::conferirSementes({
        {"alfa400.ret", cobBancoAlfa, 2},
        {"pine400.ret", cobBancoPine, 2},
        {"votorantim400.ret", cobBancoVotorantim, 2},
        {"original400.ret", cobBancoOriginal, 2},
        {"abc240.ret", cobBancoABCBrasil, 2},
    });
}

// Every bank kind creates the class the factory registers for it; these layouts are none of the
// pending ones that refuse slips and files.
TEST(BancosDiversos, FabricaCriaCadaClasseRegistrada)
{
    QStringList pendentes;
    // The cast relies on the bank kinds being numbered from 0 without gaps up to
    // kQtdTiposCobranca.
    for (int i = 0; i < kQtdTiposCobranca; ++i) {
        const auto tipo = static_cast<TVORaTipoCobranca>(i);
        TVORaBoleto b;
        b.Banco().setTipoCobranca(tipo);
        const QString classe = NomeClasseBanco(tipo);
        // typeid on the returned reference gives the created class, but the text of name() depends
        // on the compiler and may be mangled, so the class name is searched for inside it.
        if (QByteArray(typeid(b.Banco().BancoClass()).name()).contains("TVORaBancoPendente"))
            pendentes << classe;
        else if (tipo != cobNenhum) {
            EXPECT_TRUE(QByteArray(typeid(b.Banco().BancoClass()).name()).contains(classe.toLatin1())) << classe.toStdString();
        }
    }
    for (const char* classe : {"TVORaBancoAlfa", "TVORaBancoPine", "TVORaBancoPineBradesco", "TVORaBancoVotorantim",
                               "TVORaBancoABCBrasil", "TVORaBancoOriginal", "TVORaBancoPenseBank"})
        EXPECT_FALSE(pendentes.contains(QLatin1StringView(classe))) << classe;
}
