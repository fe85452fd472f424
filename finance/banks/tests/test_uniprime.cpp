/*
 * Pins down two banks of one family, cobUniprime (099) and cobUniprimeNortePR (084), which share
 * their general layout but part in some columns, texts and checks. The tests set up a TVORaBoleto,
 * add titles, then compare the remittance lines written from it, or feed it return lines and
 * compare the titles that come back. Columns given to em and gravarEm count from 1 as the bank's
 * layout does, while QString::mid and the line lists count from 0. Refusals are compared by their
 * message, and "<sem erro>" means that nothing was raised.
 */
#include "finance/banks/bancouniprime.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "testsupport/juizes.h"
#include "apoio.h"

using namespace quorel;
using namespace quorel::bancos;
using teste::brancos;
using teste::em;
using teste::gravarEm;
using teste::mensagemDe;

namespace {

// The values differ on purpose, so that a field filled from the wrong source shows: CodigoCedente
// 778899 is the company code of a Uniprime file, Convenio 4455 that of a Norte PR one, and the
// return test swaps them to provoke a refusal.
TVORaCedente& configurarUniprime(TVORaBoleto& b, TVORaTipoCobranca tipo, TVORaLayoutRemessa layout = c400)
{
    TVORaCedente& c = teste::configurarCedente(b, tipo, "1234", "5", "1234567", "8");
    c.CodigoCedente = QStringLiteral("778899");
    c.Convenio = QStringLiteral("4455");
    b.LayoutRemessa = layout;
    return c;
}

TVORaTitulo& titulo(TVORaBoleto& b, int n) { return teste::novoTitulo(b, n, QStringLiteral("09")); }

} // namespace

TEST(Uniprime, FabricaCodigoDeBarrasETabelas)
{
    // Both banks go through the same body, so what is checked here must hold for the whole family;
    // only the class name, the number and its digit come from the tuple.
    for (const auto& [tipo, nome, numero, digito] : {std::tuple {cobUniprime, "TVORaUniprime", 99, 10},
                                                     std::tuple {cobUniprimeNortePR, "TVORaUniprimeNortePR", 84, 1}}) {
        TVORaBoleto b;
        configurarUniprime(b, tipo);
        EXPECT_EQ(NomeClasseBanco(tipo), QLatin1StringView(nome));
        EXPECT_EQ(b.Banco().Numero(), numero);
        EXPECT_EQ(b.Banco().Digito(), digito);
        TVORaTitulo& t = titulo(b, 2);
        // The our number is padded to eleven digits, and P is the digit written where modulo 11
        // would give 10. With weights 2 to 7 from the right over wallet and number, 2*2 + 9*7 = 67
        // leaves remainder 1, and 11 - 1 = 10.
        EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"09/00000000002-P");
        // An agency of five digits tells the two uses apart: the bar code takes its first four,
        // 1234 and not 2345, while the printed field keeps 12345 whole.
        b.Cedente.setAgencia(QStringLiteral("12345"));
        const QString cb = b.Banco().MontarCodigoBarras(t);
        EXPECT_EQ(cb.left(4), QStringLiteral("%1").arg(numero, 3, 10, QLatin1Char('0')) + u'9');
        EXPECT_EQ(cb.mid(19, 4), u"1234");
        EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"12345-5/1234567-8");

        // These join title 2 in the same list, giving our numbers 11, 22 and so on to 88, so the
        // validation does not rest on one check digit.
        for (int n = 1; n <= 8; ++n)
            titulo(b, n * 11);
        teste::validarCodigosDosTitulos(b, QStringLiteral("%1").arg(numero, 3, 10, QLatin1Char('0')));
    }

    TVORaBoleto u;
    configurarUniprime(u, cobUniprime);
    TVORaBoleto n;
    configurarUniprime(n, cobUniprimeNortePR);
    struct Motivo {
        TVORaTipoOcorrencia tipo;
        int codigo;
        const char* uniprime;
        const char* nortePR;
    };
    // Each row is one way the text is formed. A refused registration (8, 45) gives the bare text,
    // other known reasons carry the code in front, and an unknown one becomes "NN - Outros
    // Motivos" from the code's first two digits: 3 gives 03 and 123 gives 12. Reason 27 is known
    // to Norte PR alone, so Uniprime falls back to the general text there.
    for (const Motivo& m : {Motivo {toRetornoRegistroRecusado, 8, "Nosso numero invalido", "Nosso numero invalido"},
                            Motivo {toRetornoLiquidado, 0, "00-Titulo pago com dinheiro", "00-Titulo pago com dinheiro"},
                            Motivo {toRetornoTituloEmSer, 3, "03 - Outros Motivos", "03 - Outros Motivos"},
                            Motivo {toRetornoTituloEmSer, 123, "12 - Outros Motivos", "12 - Outros Motivos"},
                            Motivo {toRetornoRegistroConfirmado, 27, "27 - Outros Motivos", "27-Valor/taxa de juros mora inválido"},
                            Motivo {toRetornoDebitoTarifas, 13, "13-Tarifa titulo pago no Uniprime",
                                    "13-Tarifa titulo pago no banco cedente"},
                            Motivo {toRetornoBaixaRejeitada, 42, "42-Codigo para baixa/devolucao invalido",
                                    "42-Codigo para baixa/devolucao via Telebradesco invalido"},
                            Motivo {toRetornoRegistroRecusado, 45, "Nome cedente nao informado", "Nome do pagador nao informado"},
                            Motivo {toRetornoBaixadoViaArquivo, 10, "10=Baixa comandada pelo cliente",
                                    "10=Baixa comandada pelo cliente"}}) {
        // The expected texts hold accents in UTF-8 ("inválido"), so a Latin-1 view would turn each
        // accented letter into two characters and fail the comparison.
        EXPECT_EQ(u.Banco().CodMotivoRejeicaoToDescricao(m.tipo, m.codigo), QString::fromUtf8(m.uniprime)) << m.codigo;
        EXPECT_EQ(n.Banco().CodMotivoRejeicaoToDescricao(m.tipo, m.codigo), QString::fromUtf8(m.nortePR)) << m.codigo;
    }
    EXPECT_EQ(u.Banco().CodOcorrenciaToTipoRemessa(10), toRemessaRegistrar);
    // Codes 18 and 19 are close but not the same instruction: 18 cancels protest and write-off
    // together, 19 cancels the protest alone. Swapping them would leave a title in a state the
    // client did not ask for.
    EXPECT_EQ(u.Banco().CodOcorrenciaToTipoRemessa(18), toRemessaCancelarInstrucaoProtestoBaixa);
    EXPECT_EQ(u.Banco().TipoOcorrenciaToCodRemessa(toRemessaCancelarInstrucaoProtesto), u"19");
    // A code the table lacks must land on the general type instead of stopping the reading, and
    // the next check keeps that type from being described as a confirmed entry.
    EXPECT_EQ(u.Banco().CodOcorrenciaToTipo(99), toRetornoOutrasOcorrencias);
    EXPECT_NE(u.Banco().TipoOcorrenciaToDescricao(toRetornoOutrasOcorrencias), u"02-Entrada Confirmada");
}

// Three titles give six lines: header, detail 1, detail 2 with its message record, detail 3 and
// trailer. The message record at l[3] shifts what follows, which is why the third title is read
// from l[4].
TEST(Uniprime, Remessa400)
{
    TVORaBoleto b;
    configurarUniprime(b, cobUniprime);
    TVORaTitulo& t1 = titulo(b, 1);
    // Ten days between due date and protest date become "0610" at column 157: instruction 06, then
    // the number of days.
    t1.setDataProtesto(t1.Vencimento().addDays(10));
    t1.EspecieDoc = QStringLiteral("REC");
    t1.Mensagem = {QStringLiteral("Não receber após o vencimento")};
    TVORaTitulo& t2 = titulo(b, 2);
    // This title has no instruction set here; its occurrence type is what goes with the 9999
    // expected in the instruction columns.
    t2.OcorrenciaOriginal.Tipo = toRemessaOutrasOcorrencias;
    t2.EspecieDoc = QStringLiteral("XYZ");
    // The first message goes into the detail and the second into a record of type 2 after it. The
    // other titles have one message or none, so they get no such record.
    t2.Mensagem = {QStringLiteral("Primeira"), QStringLiteral("Segunda")};
    TVORaTitulo& t3 = titulo(b, 3);
    t3.Instrucao1 = QStringLiteral("1");
    t3.EspecieDoc = QStringLiteral("Outros");
    // A Currency holds ten-thousandths, so raw 2500 is 0.25 and the field in cents reads
    // 0000000025.
    t3.ValorDescontoAntDia = Currency::fromRaw(2500);
    const QStringList l = teste::linhasDaRemessa(b, 400, 12);
    ASSERT_EQ(l.size(), 6);
    EXPECT_EQ(em(l[0], 27, 20), u"00000000000000778899");
    EXPECT_EQ(em(l[0], 77, 18), u"099UNIPRIME       ");
    EXPECT_EQ(em(l[0], 109, 9), u"MX0000012");
    EXPECT_EQ(em(l[1], 25, 5), u"01234");
    EXPECT_EQ(em(l[1], 157, 4), u"0610");
    EXPECT_EQ(em(l[2], 157, 4), u"9999");
    EXPECT_EQ(em(l[4], 157, 4), u"0100");
    // The three cases of the document kind in order: REC has a code, 05; XYZ has none and is cut
    // to the two columns, XY; Outros becomes 99.
    EXPECT_EQ(em(l[1], 148, 2) + em(l[2], 148, 2) + em(l[4], 148, 2), u"05XY99");
    // Only a to z are raised, so ã and ó stay in lower case in the middle of the upper-case text,
    // which is what maiusculasAscii does to a record.
    EXPECT_EQ(em(l[1], 335, 60).trimmed(), u"NãO RECEBER APóS O VENCIMENTO") << "the only message line in the detail";
    EXPECT_TRUE(l[3].startsWith(u"2SEGUNDA"));
    EXPECT_EQ(em(l[3], 322, 45), brancos(45));
    // The message record repeats the detail's wallet, agency and account (16 columns from 22) and
    // its our number with the digit (12 from 71), which ties it to the title before it.
    EXPECT_EQ(em(l[3], 367, 28), em(l[2], 22, 16) + em(l[2], 71, 12));
    EXPECT_EQ(em(l[4], 83, 10), u"0000000025");
    EXPECT_EQ(em(l[4], 395, 6), u"000005");
    teste::conferirReferencia(l, "uniprime400.rem");

    // CNAB 240 remittances are not the bank's: refused before anything is written.
    EXPECT_EQ(teste::recusaDaRemessa(b, c240), u"CNAB 240 não implementado para o banco Uniprime (099).");

    // What stands above needs no outside tool; only the second reading, through independent layout
    // tables, depends on node and its packages.
    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    // The generic tables put other fields at the family's columns; what they share must hold.
    const auto campos = teste::campos(l, [](const QString& linha) {
        // The first character is the record type. The header and the message record of type 2 get
        // an empty table name, as only details and the trailer are compared below.
        switch (linha.at(0).unicode()) {
        case u'1': return QStringLiteral("cnab400/generic/remessa/detalhe");
        case u'9': return QStringLiteral("cnab400/generic/remessa/trailer_arquivo");
        default: return QString();
        }
    },
                                      {QStringLiteral("codigo_inscricao"), QStringLiteral("numero_inscricao"), QStringLiteral("agencia"), QStringLiteral("zeros01"), QStringLiteral("conta"), QStringLiteral("conta_dv"), QStringLiteral("codigo_instrucao"), QStringLiteral("nosso_numero"), QStringLiteral("qtde_moeda"), QStringLiteral("numero_carteira"), QStringLiteral("especie"), QStringLiteral("instrucao1"), QStringLiteral("instrucao2"), QStringLiteral("data_mora"), QStringLiteral("prazo")});
    for (const int i : {1, 2, 4}) {
        const QJsonObject& d = campos[static_cast<std::size_t>(i)];
        // Line indexes 1, 2 and 4 stand for titles 0, 1 and 2, since index 3 is the message record
        // and has no title of its own.
        const TVORaTitulo& t = b.ListadeBoletos[i == 1 ? 0 : i == 2 ? 1
                                                                    : 2];
        EXPECT_EQ(teste::campo(d, "uso_empresa").trimmed(), t.SeuNumero);
        EXPECT_EQ(teste::campo(d, "vencimento"), data6(t.Vencimento()));
        // Raw ten-thousandths divided by 100 are cents, the unit of the file's field.
        EXPECT_EQ(teste::campo(d, "valor_titulo").toLongLong(), t.ValorDocumento().raw() / 100);
        EXPECT_EQ(teste::campo(d, "codigo_banco"), u"000");
        EXPECT_EQ(teste::campo(d, "sacado_numero_inscricao"), u"00090483926086");
        EXPECT_EQ(teste::campo(d, "cep"), u"80010000");
        // Records are numbered from 1 and the list from 0, so the line at index 4 carries 5; the
        // message record takes a number too.
        EXPECT_EQ(teste::campo(d, "numero_sequencial").toInt(), i + 1);
    }
    EXPECT_EQ(teste::campo(campos[5], "numero_sequencial").toInt(), 6);
}

// Blank reason fields are no reason, never a stop; a reason that is not a number stops the
// reading with a message naming line and field.
TEST(Uniprime, Retorno400)
{
    TVORaBoleto b;
    configurarUniprime(b, cobUniprime);
    for (int n = 1; n <= 2; ++n)
        titulo(b, n);
    const QStringList rem = teste::linhasDaRemessa(b, 400, 1);
    // The reason field "  08" is two places of two columns: the blank one is read as 00, "Sem
    // Motivo", and the second as 08. Occurrence 03 is a refused registration, which picks the
    // table for that text.
    QStringList ret = teste::retorno400De(rem, QStringLiteral("099"), b.Cedente.CodigoCedente, QStringLiteral("03"),
                                          QStringLiteral("  08"));
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    // The list already held the two titles sent, so a count of 2 shows that the reading does not
    // add to them.
    ASSERT_EQ(b.ListadeBoletos.Count(), 2);
    const TVORaTitulo& t = b.ListadeBoletos[0];
    EXPECT_EQ(t.NossoNumero(), u"00000000001");
    EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoRegistroRecusado);
    EXPECT_EQ(t.MotivoRejeicaoComando, (QStringList {QStringLiteral("00"), QStringLiteral("08")}));
    EXPECT_EQ(t.DescricaoMotivoRejeicaoComando, (QStringList {QStringLiteral("Sem Motivo"), QStringLiteral("Nosso numero invalido")}));

    QStringList letras = ret;
    // Index 2 is the file's third line, and column 321 is the second reason place, hence "Linha 3"
    // and "321 a 322" in the message.
    gravarEm(letras[2], 321, QStringLiteral("X8"));
    const QString msg = teste::lerRetorno(b, teste::arquivoDe(letras));
    EXPECT_TRUE(msg.startsWith(u"Linha 3 do arquivo de retorno, campo MotivoRejeicao (posições 321 a 322)")) << msg.toStdString();
    EXPECT_EQ(b.ListadeBoletos.Count(), 2) << "the titles created before the stop stay";

    b.NomeArqRetorno = QStringLiteral("RET.RET");
    // Each refusal starts from a fresh copy of the good lines, so the one field altered is the
    // only possible cause.
    QStringList outro = ret;
    gravarEm(outro[0], 77, QStringLiteral("084"));
    EXPECT_EQ(mensagemDe([&] { b.Banco().BancoClass().LerRetorno400(outro); }), u"RET.RETnão é um arquivo de retorno do Uniprime");
    QStringList empresa = ret;
    // The agreement takes the place of the company code in the header: Uniprime compares that
    // field with CodigoCedente, 778899, and so refuses 4455.
    gravarEm(empresa[0], 27, padEsquerda(b.Cedente.Convenio, 20));
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(empresa)), u"Código da Empresa do arquivo inválido");

    // Norte PR checks the company code against the agreement and takes 084 only.
    TVORaBoleto n;
    configurarUniprime(n, cobUniprimeNortePR);
    gravarEm(empresa[0], 77, QStringLiteral("084"));
    EXPECT_EQ(teste::lerRetorno(n, teste::arquivoDe(empresa)), u"<sem erro>");
    EXPECT_EQ(n.ListadeBoletos.Count(), 2);
    gravarEm(empresa[0], 77, QStringLiteral("099"));
    EXPECT_EQ(mensagemDe([&] { n.Banco().BancoClass().LerRetorno400(empresa); }), u"não é um arquivo de retorno do Uniprime");
}

// After a CNAB 240 return the our number keeps the layout's eleven digits.
TEST(Uniprime, Retorno240)
{
    TVORaBoleto b;
    configurarUniprime(b, cobUniprime);
    // The records are built by column. The header has the company's document from 18, with its
    // type first, and from 143 the return mark, date, time and file number 7.
    QString h = brancos(240);
    gravarEm(h, 1, QStringLiteral("09900000"));
    gravarEm(h, 18, QStringLiteral("206157250000116"));
    gravarEm(h, 143, QStringLiteral("215062024101112000007"));
    QString t = brancos(240);
    gravarEm(t, 1, QStringLiteral("0990001300001T 02"));
    gravarEm(t, 38, QStringLiteral("00000000123"));
    // The 9 is the wallet in one column, read back as "09"; the document number NF55 follows it.
    gravarEm(t, 58, QStringLiteral("9NF55"));
    gravarEm(t, 74, QStringLiteral("10062024000000000012345"));
    // Blank reason places after the first add nothing here, so a single "00" comes out, unlike the
    // 400 layout, where a blank place reads as 00.
    gravarEm(t, 214, QStringLiteral("00    "));
    QString u = brancos(240);
    gravarEm(u, 1, QStringLiteral("0990001300002U 02"));
    // The occurrence date, 14/06/2024, is followed by a credit date of zeros, which must come out
    // as a null date and not as an error.
    gravarEm(u, 138, QStringLiteral("1406202400000000"));
    const QStringList r {h, t, u, QStringLiteral("09900015") + brancos(232), QStringLiteral("09999999") + brancos(232)};
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(r)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 1);
    const TVORaTitulo& x = b.ListadeBoletos[0];
    EXPECT_EQ(x.NossoNumero(), u"00000000123");
    EXPECT_EQ(x.Carteira(), u"09");
    EXPECT_EQ(x.OcorrenciaOriginal.Tipo, toRetornoRegistroConfirmado);
    EXPECT_EQ(x.MotivoRejeicaoComando, QStringList {QStringLiteral("00")});
    EXPECT_EQ(x.DescricaoMotivoRejeicaoComando, QStringList {QStringLiteral("00-Ocorrencia aceita")});
    EXPECT_EQ(x.DataOcorrencia, QDate(2024, 6, 14));
    EXPECT_FALSE(x.DataCredito.isValid());
    EXPECT_EQ(b.NumeroArquivo, 7);
    EXPECT_EQ(b.Banco().TamanhoMaximoNossoNum(), 11);
    EXPECT_EQ(mensagemDe([&] { titulo(b, 1).setNossoNumero(QStringLiteral("12345678901")); }), u"<sem erro>");

    QStringList outro = r;
    // Column 19 skips the document type at 18, so only the number stops matching. With
    // LeCedenteRetorno on, the same header is accepted and the company's name is taken from it.
    gravarEm(outro[0], 19, QStringLiteral("11111111111111"));
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(outro)), u"CNPJ\\CPF do arquivo inválido");
    b.LeCedenteRetorno = true;
    gravarEm(outro[0], 73, QStringLiteral("OUTRA"));
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe(outro)), u"<sem erro>");
    EXPECT_EQ(b.Cedente.Nome, u"OUTRA");
}

TEST(UniprimeNortePR, Remessa400)
{
    struct Instrucao {
        const char* instrucao1;
        int diasProtesto; // -1: no protest date
        const char* campo;
    };
    TVORaBoleto b;
    configurarUniprime(b, cobUniprimeNortePR);
    TVORaTitulo& t = titulo(b, 1);
    // The field is Instrucao1 padded to two digits, then the days from due date to protest: "2"
    // with 15 days gives 0215, and an empty instruction with no date gives 0000.
    for (const Instrucao& i : {Instrucao {"2", 15, "0215"}, Instrucao {"3", -1, "0300"}, Instrucao {"99", -1, "9900"},
                               Instrucao {"", -1, "0000"}, Instrucao {"1", -1, "0100"}, Instrucao {"7", 5, "0705"}}) {
        t.Instrucao1 = QLatin1StringView(i.instrucao1).toString();
        // The title is reused from row to row, so the null date is needed to clear the days left
        // by the row before.
        t.setDataProtesto(i.diasProtesto < 0 ? QDate() : t.Vencimento().addDays(i.diasProtesto));
        EXPECT_EQ(TVORaUniprimeNortePR::Instrucao(t), QLatin1StringView(i.campo)) << i.instrucao1;
    }
    t.Instrucao1 = QStringLiteral("2");
    t.setDataProtesto(t.Vencimento().addDays(15));
    // A tax amount is set so that the blank IOF columns below prove it is left out, and not merely
    // zero.
    t.ValorIOF = Currency::fromInt(3);
    t.Mensagem = {QStringLiteral("Única linha")};
    // The name is longer than its 38 columns: it must be cut after "PARANá", without pushing the
    // fields that follow.
    t.Sacado().Cidade = QStringLiteral("São José dos Campos do Norte do Paraná Velho");
    TVORaTitulo& t2 = titulo(b, 2);
    t2.Sacado().Complemento = QStringLiteral("Sala 3");
    const QStringList l = teste::linhasDaRemessa(b, 400, 2);
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(em(l[0], 77, 18), u"084UNIPRIME       ");
    EXPECT_EQ(em(l[1], 63, 3), u"084");
    EXPECT_EQ(em(l[1], 157, 4), u"0215");
    EXPECT_EQ(em(l[1], 193, 13), brancos(13)) << "no IOF column";
    EXPECT_EQ(em(l[1], 140, 8), brancos(8));
    EXPECT_EQ(em(l[1], 355, 38), u"SãO JOSé DOS CAMPOS DO NORTE DO PARANá");
    EXPECT_TRUE(l[2].startsWith(u"2ÚNICA LINHA")) << "the message record from the first line";
    EXPECT_EQ(em(l[2], 395, 6), u"000003");
    EXPECT_EQ(em(l[3], 275, 40).trimmed(), u"RUA DAS FLORES 100 SALA 3");
    EXPECT_EQ(em(l[3], 395, 6), u"000004");
    teste::conferirReferencia(l, "uniprime_nortepr400.rem");
}
