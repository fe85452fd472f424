/*
 * Checks three Unicred bank classes, each filling remittance files and reading or describing
 * return codes under its own bank number: 091, 136 and 237. A typical test sets up a payee, adds
 * titles with chosen fines, interest, protest or discount, generates the lines and compares single
 * columns by position or by the class's own record layout. Whole files are then compared with
 * stored references, and some also with independent layout tables read through node. Return tests
 * go the other way, building lines column by column and checking the title that comes out. The
 * bank object, its layout and its titles are shared state that generation and reading can alter,
 * so the order of statements inside a test matters.
 */
#include "testsupport/fontes.h"
#include "finance/banks/bancounicred.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "testsupport/juizes.h"
#include "apoio.h"

using namespace quorel;
using namespace quorel::bancos;
using teste::brancos;
using teste::em;
using teste::mensagemDe;

namespace {

// The payee code 98765 set here is what the account block of the headers and the payee check of
// the 400 return are compared with. Agency 1234, account 1234567 and account digit 8 reappear
// joined in the expected columns, for example 01234 and 0000012345678 in segment P. The layout
// must be set before generating, since movement codes also depend on it.
TVORaCedente& configurarUnicred(TVORaBoleto& b, TVORaTipoCobranca tipo, TVORaLayoutRemessa layout = c400)
{
    TVORaCedente& c = teste::configurarCedente(b, tipo, "1234", "5", "1234567", "8");
    c.CodigoCedente = QStringLiteral("98765");
    c.UF = QStringLiteral("RS");
    b.LayoutRemessa = layout;
    return c;
}

// The returned reference points at a title held by the boleto. Tests go on changing and reading
// the first title after adding more, so references must stay valid while the list grows.
TVORaTitulo& titulo(TVORaBoleto& b, int n, const QString& carteira = QStringLiteral("21"))
{
    return teste::novoTitulo(b, n, carteira);
}

// Columns count from 1, as in the bank manuals, and so do those of em. QString::at and the indexes
// of the line list count from 0, so at(13) is column 14, the segment letter.
void gravar(QString& linha, int inicio, const QString& v) { teste::gravarEm(linha, inicio, v); }

} // namespace

TEST(Unicred, FabricaDigitoNossoNumeroECampoLivre)
{
    struct Classe {
        TVORaTipoCobranca tipo;
        const char* nome;
        int numero;
        int digito;
        const char* banco;
    };
    // The SC class belongs to Unicred but presents itself as bank 237 with Bradesco's name, so
    // number, digit and name are checked for each class apart.
    for (const Classe& k : {Classe {cobUnicredRS, "TVORaBancoUnicredRS", 91, 4, "UNICRED"},
                            Classe {cobUnicredES, "TVORaBancoUnicredES", 136, 8, "UNICRED DO BRASIL"},
                            Classe {cobUnicredSC, "TVORaBancoUnicredSC", 237, 2, "BRADESCO"}}) {
        TVORaBoleto b;
        configurarUnicred(b, k.tipo);
        EXPECT_EQ(NomeClasseBanco(k.tipo), QLatin1StringView(k.nome));
        EXPECT_EQ(b.Banco().Numero(), k.numero);
        EXPECT_EQ(b.Banco().Digito(), k.digito);
        EXPECT_EQ(b.Banco().Nome(), QLatin1StringView(k.banco));
    }

    // The wallet's characters 2 and 3 go in front of the our number, in the digit and on the slip.
    TVORaBoleto b;
    configurarUnicred(b, cobUnicredRS);
    TVORaTitulo& t = titulo(b, 1);
    // The setter pads the wallet to three characters, so "1" and "001" are the same stored value
    // and both give "01". An empty wallet still has to give two digits, "00".
    for (const auto& [carteira, dois] : {std::pair {"1", "01"}, {"001", "01"}, {"21", "21"}, {"", "00"}}) {
        t.setCarteira(QLatin1StringView(carteira).toString());
        EXPECT_EQ(TVORaBancoUnicredRS::Carteira2(t), QLatin1StringView(dois)) << carteira;
    }
    t.setCarteira(QStringLiteral("21"));
    t.setNossoNumero(QStringLiteral("123"));
    // Traced over 21 and 0000000123 with weights 2 to 7 repeating from the right: 3x2 + 2x3 + 1x4
    // + 1x6 + 2x7 = 36, remainder 3 by 11, and 11 - 3 = 8.
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"21/0000000123-8");
    // Remainders 0 and 1 both give 0; 2 gives 9.
    struct Digito {
        const char* nosso;
        const char* digito;
    };
    // Wallet 00 adds nothing to the sum, so the our number alone picks the remainder: 14 gives 4x2
    // + 1x3 = 11, remainder 0; 6 gives 12, remainder 1; 15 gives 13, remainder 2; 7 gives 14,
    // remainder 3.
    t.setCarteira(QStringLiteral("00"));
    for (const Digito& d : {Digito {"14", "0"}, Digito {"6", "0"}, Digito {"15", "9"}, Digito {"7", "8"}}) {
        t.setNossoNumero(QLatin1StringView(d.nosso).toString());
        EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), QLatin1StringView(d.digito)) << d.nosso;
    }
    t.setCarteira(QStringLiteral("21"));
    t.setNossoNumero(QStringLiteral("123"));
    // Agency, account with its digit (last ten), our number and digit.
    const QString cb = b.Banco().MontarCodigoBarras(t);
    // The free field starts at index 19 of the 44 digits and must fill the remaining 25: 4 + 10 +
    // 10 + 1.
    EXPECT_EQ(cb.mid(19), u"1234"
                          u"0012345678"
                          u"0000000123"
                          u"8");
    // With its digit 8 the account becomes 1234567890128, thirteen digits. The free field keeps
    // the last ten, so the leading 123 is dropped and the digit stays.
    b.Cedente.setConta(QStringLiteral("123456789012"));
    EXPECT_EQ(b.Banco().MontarCodigoBarras(t).mid(23, 10), u"4567890128");
    // Too long a number is refused by the setter itself, before any slip or file is made from it.
    EXPECT_EQ(mensagemDe([&] { t.setNossoNumero(QStringLiteral("12345678901")); }),
              QStringLiteral("Tamanho Máximo do Nosso Número é: 10"));

    // Unicred ES: the our number alone, weights up to 9.
    TVORaBoleto es;
    configurarUnicred(es, cobUnicredES);
    TVORaTitulo& te = titulo(es, 1, QStringLiteral("21"));
    te.setNossoNumero(QStringLiteral("123"));
    // Without the wallet the sum is 3x2 + 2x3 + 1x4 = 16, remainder 5, digit 6. The same number
    // under RS gave 8, because there the wallet 21 takes part.
    EXPECT_EQ(es.Banco().MontarCampoNossoNumero(te), u"0000000123-6");

    // Unicred SC: Bradesco's free field and an eleven-digit our number.
    TVORaBoleto sc;
    configurarUnicred(sc, cobUnicredSC);
    TVORaTitulo& ts = titulo(sc, 1, QStringLiteral("9"));
    ts.setNossoNumero(QStringLiteral("123"));
    EXPECT_EQ(ts.Carteira(), u"009");
    // Wallet 09 goes in front of eleven digits, so the 9 meets weight 7: 16 + 63 = 79, remainder
    // 2, digit 9.
    EXPECT_EQ(sc.Banco().MontarCampoNossoNumero(ts), u"09/00000000123-9");
    // Again 25 digits, 4 + 2 + 11 + 7 + 1, but here the account goes without its digit and the
    // field closes with a fixed 0.
    EXPECT_EQ(sc.Banco().MontarCodigoBarras(ts).mid(19), u"1234"
                                                         u"09"
                                                         u"00000000123"
                                                         u"1234567"
                                                         u"0");
}

TEST(Unicred, CodigosDeBarrasConferidosPeloValidador)
{
    for (const auto& [tipo, banco] : {std::pair {cobUnicredRS, "091"}, {cobUnicredES, "136"}, {cobUnicredSC, "237"}}) {
        TVORaBoleto b;
        configurarUnicred(b, tipo);
        for (int n = 1; n <= 6; ++n)
            titulo(b, n * 7);
        // The validator runs inside a helper, so the trace names the bank in whatever failure it
        // reports.
        SCOPED_TRACE(banco);
        teste::validarCodigosDosTitulos(b, QLatin1StringView(banco).toString());
    }
}

// Segments are numbered as written and the trailers count the lines written: segment R goes only
// with a fine, and a number kept for an R never written would leave a gap the bank refuses.
TEST(UnicredRS, Remessa240NumeraOsSegmentosEscritos)
{
    TVORaBoleto b;
    configurarUnicred(b, cobUnicredRS, c240);
    TVORaTitulo& t1 = titulo(b, 1);
    t1.PercentualMulta = 2;
    t1.CodigoMulta = cmPercentual;
    // The date lies seven days after the due date while the days are set to 5 afterwards. The file
    // is expected to carry 05, so the explicit count is the one that counts.
    t1.setDataProtesto(t1.Vencimento().addDays(7));
    t1.setDiasDeProtesto(5);
    t1.setTipoDiasProtesto(diUteis);
    TVORaTitulo& t2 = titulo(b, 2);
    t2.ValorDesconto = Currency::fromInt(3);
    // Raw currency has four decimals, so 1500 is 0.15 and goes into the file as 15 with two
    // decimals.
    t2.ValorMoraJuros = Currency::fromRaw(1500);
    t2.CodigoMoraJuros = cjTaxaMensal;
    TVORaTitulo& t3 = titulo(b, 3);
    // For a fixed fine the percentage is still what is set, and the amount is worked out from the
    // document: 2 % of 150.00 is 3.00, written as 300 with code 1. Title 1 keeps its percentage,
    // 2.00 written as 200 with code 2.
    t3.PercentualMulta = 2;
    t3.CodigoMulta = cmValorFixo;
    t3.setValorDocumento(Currency::fromInt(150));
    t3.OcorrenciaOriginal.Tipo = toRemessaCancelarInstrucaoProtestoBaixa;

    const QStringList l = teste::linhasDaRemessa(b, 240, 5);
    // header, lot header, P Q R, P Q, P Q R, lot trailer, file trailer
    ASSERT_EQ(l.size(), 12);
    const QString segmentos = QStringLiteral("PQRPQPQR");
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(l[2 + i].at(13), segmentos.at(i));
        // The number runs on across titles: the first title takes 1 to 3, the second, having no
        // segment R, 4 and 5, and the third 6 to 8.
        EXPECT_EQ(em(l[2 + i], 9, 5).toInt(), i + 1) << "segment " << i + 1;
    }
    EXPECT_EQ(em(l[10], 18, 6).toInt(), 10) << "the lot: its header, eight segments and its trailer";
    // The file trailer counts every line, both headers and itself included, so it must equal the
    // size of the list, 12. The lot trailer leaves out the two file records and gives 10.
    EXPECT_EQ(em(l[11], 24, 6).toInt(), l.size());
    // The payee code zero-filled to 14 is the account block of both headers.
    EXPECT_EQ(em(l[0], 59, 14), u"00000000098765");
    EXPECT_EQ(em(l[1], 60, 14), u"00000000098765");

    const LayoutRegistro& p = TVORaBancoUnicredRS::LayoutSegmentoP();
    const LayoutRegistro& r = TVORaBancoUnicredRS::LayoutSegmentoR();
    EXPECT_EQ(p.ler(l[2], "CodigoProtesto").toString() + p.ler(l[2], "DiasProtesto"), u"205");
    // No protest was asked for on title 2, so it gets code 3 and zero days, where title 1 has code
    // 2 for working days.
    EXPECT_EQ(p.ler(l[5], "CodigoProtesto").toString() + p.ler(l[5], "DiasProtesto"), u"300");
    EXPECT_EQ(p.ler(l[2], "Carteira"), u"02") << "the stored wallet 021 keeps its first two characters";
    EXPECT_EQ(r.ler(l[4], "CodigoMulta").toString() + r.ler(l[4], "ValorMulta"), u"2000000000000200");
    EXPECT_EQ(r.ler(l[9], "CodigoMulta").toString() + r.ler(l[9], "ValorMulta"), u"1000000000000300");
    EXPECT_EQ(p.ler(l[5], "DataDesconto"), u"00000000") << "a discount without a date";
    EXPECT_EQ(p.ler(l[5], "CodigoMora").toString() + p.ler(l[5], "ValorMora"), u"2000000000000015");
    EXPECT_EQ(p.ler(l[7], "Movimento"), u"25");
    teste::conferirReferencia(l, "unicred_rs240.rem");

    // The checks that need node come last, so the positions and the reference file above are
    // already verified on a machine without it.
    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    // The function gives the layout for each line by its segment letter; headers and trailers,
    // whose column 8 is not 3, get an empty name. None of the fields in the list at the end is
    // read below.
    const auto campos = teste::campos(l, [](const QString& linha) -> QString {
        if (linha.at(7) != u'3')
            return QString();
        return QStringLiteral("cnab240/generic/remessa/detalhe_segmento_") + linha.at(13).toLower();
    },
                                      {QStringLiteral("nosso_numero"), QStringLiteral("agencia_dv"), QStringLiteral("codigo_carteira"), QStringLiteral("forma_cadastramento"), QStringLiteral("identificacao_emissao"), QStringLiteral("identificacao_distribuicao"), QStringLiteral("agencia_cobradora"), QStringLiteral("agencia_cobradora_dv"), QStringLiteral("especie"), QStringLiteral("data_juros_mora"), QStringLiteral("codigo_baixa"), QStringLiteral("prazo_baixa"), QStringLiteral("data_multa"), QStringLiteral("valor_iof")});
    for (int i = 2; i < 10; ++i) {
        const QJsonObject& c = campos[static_cast<std::size_t>(i)];
        EXPECT_EQ(teste::campo(c, "codigo_banco"), u"091");
        EXPECT_EQ(teste::campo(c, "numero_sequencial_lote").toInt(), i - 1);
        if (l[i].at(13) == u'P') {
            EXPECT_EQ(teste::campo(c, "agencia"), u"01234");
            EXPECT_EQ(teste::campo(c, "codigo_cedente") + teste::campo(c, "codigo_cedente_dv"), u"0000012345678");
            EXPECT_EQ(teste::campo(c, "codigo_moeda"), u"09");
        } else if (l[i].at(13) == u'Q') {
            EXPECT_EQ(teste::campo(c, "sacado_numero_inscricao"), u"000090483926086");
            EXPECT_EQ(teste::campo(c, "cep"), u"80010000");
        } else {
            EXPECT_EQ(teste::campo(c, "valor_multa").toLongLong() > 0, true);
        }
    }
}

TEST(UnicredRS, Remessa400ERecusas)
{
    TVORaBoleto b;
    configurarUnicred(b, cobUnicredRS);
    TVORaTitulo& t1 = titulo(b, 1);
    // Three message lines make the first title take a second record of type 2. Title 2 has none,
    // hence five lines: header, detail, message, detail, trailer.
    t1.Mensagem = {QStringLiteral("Linha um"), QStringLiteral("Linha dois"), QStringLiteral("Linha três")};
    t1.DataDesconto = QDate(2024, 6, 1);
    t1.ValorDesconto = Currency::fromInt(2);
    TVORaTitulo& t2 = titulo(b, 2);
    t2.OcorrenciaOriginal.Tipo = toRemessaNaoProtestar;
    t2.Sacado().CEP = QStringLiteral("80.010-000");
    // While the bank issues the slip it also assigns the number, so the detail carries fifteen
    // zeros. The setting goes back to the client before the reference file is compared.
    b.Cedente.ResponEmissao = tbBancoEmite;

    const QStringList l = teste::linhasDaRemessa(b, 400, 9);
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(em(l[0], 77, 18), u"091UNICRED        ");
    EXPECT_EQ(em(l[0], 108, 3), u"113");
    EXPECT_TRUE(l[2].startsWith(u'2')) << "lines two to five of the message";
    // The second title's detail is the fourth line, since the message record takes sequence 3.
    EXPECT_EQ(em(l[3], 395, 6), u"000004");
    const LayoutRegistro& d = TVORaBancoUnicredRS::LayoutDetalhe400();
    EXPECT_EQ(d.ler(l[1], "Carteira"), u"021");
    EXPECT_EQ(d.ler(l[1], "AgenciaConta"), u"0123412345678");
    EXPECT_EQ(d.ler(l[1], "NossoNumeroDigito"), u"000000000000000") << "the bank numbers the title";
    EXPECT_EQ(d.ler(l[1], "DataDesconto"), u"010624");
    // Without a discount date the column is filled with zeros, not blanks.
    EXPECT_EQ(d.ler(l[3], "DataDesconto"), u"000000");
    EXPECT_EQ(d.ler(l[3], "Ocorrencia"), u"10");
    EXPECT_EQ(d.ler(l[3], "CEP"), u"80010000") << "the CEP as its digits";
    b.Cedente.ResponEmissao = tbCliEmite;
    teste::conferirReferencia(teste::linhasDaRemessa(b, 400, 9), "unicred_rs400.rem");

    // A value that does not fit its column stops the file, naming the field; nothing is written.
    struct Recusa {
        std::function<void()> estragar;
        const char* campo;
    };
    const QString contaDigito = b.Cedente.ContaDigito;
    // The account digit gets two characters and the document number thirteen. Each case spoils one
    // value, and the message must name exactly that field.
    for (const Recusa& r : {Recusa {[&] { b.Cedente.ContaDigito = QStringLiteral("12"); }, "\"DigitoConta\""},
                            Recusa {[&] { t2.NumeroDocumento = QStringLiteral("NF-1234567890"); }, "\"NumeroDocumento\""}}) {
        const QString numero = t2.NumeroDocumento;
        r.estragar();
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        const QString msg = mensagemDe([&] { b.GerarRemessaStream(1, buf); });
        EXPECT_TRUE(msg.contains(QLatin1StringView(r.campo))) << msg.toStdString();
        // An empty buffer proves that the refusal comes before the first byte goes out, even
        // though the spoiled document number belongs to the second title.
        EXPECT_EQ(buf.size(), 0);
        // Both values are put back after each case; otherwise the second case would still fail on
        // the account digit and never reach its own field.
        b.Cedente.ContaDigito = contaDigito;
        t2.NumeroDocumento = numero;
    }
}

TEST(UnicredRS, TabelasDeOcorrenciasEMotivos)
{
    TVORaBoleto b;
    configurarUnicred(b, cobUnicredRS);
    teste::conferirOcorrencias(b, "unicred", "UnicredRS.TabelasDeOcorrenciasEMotivos");
    // A code the bank does not list is never taken for an entry confirmed.
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipo(99), toRetornoOutrasOcorrencias);
    // The reverse lookup gives an empty string, so the catch-all type cannot be turned into a real
    // bank code by mistake.
    EXPECT_EQ(b.Banco().TipoOCorrenciaToCod(toRetornoOutrasOcorrencias), QString());
    EXPECT_NE(b.Banco().TipoOcorrenciaToDescricao(toRetornoOutrasOcorrencias), u"02-Entrada Confirmada");

    struct Remessa {
        TVORaTipoOcorrencia tipo;
        const char* c240;
        const char* c400;
    };
    // The two layouts number the same movement differently, and a movement the 240 layout has no
    // code for falls back to 01, the code of a plain registration. The request for negative
    // listing, for example, is 45 in 400 and 01 in 240.
    for (const Remessa& r : {Remessa {toRemessaCancelarInstrucaoProtestoBaixa, "25", "18"},
                             Remessa {toRemessaCancelarInstrucaoProtesto, "11", "19"},
                             Remessa {toRemessaAlterarNumeroControle, "01", "08"},
                             Remessa {toRemessaPedidoNegativacao, "01", "45"}, Remessa {toRemessaRegistrar, "01", "01"}}) {
        // The lookup reads the layout from the boleto at the moment of the call, so it must be
        // switched before each comparison.
        b.LayoutRemessa = c240;
        EXPECT_EQ(b.Banco().TipoOcorrenciaToCodRemessa(r.tipo), QLatin1StringView(r.c240));
        b.LayoutRemessa = c400;
        EXPECT_EQ(b.Banco().TipoOcorrenciaToCodRemessa(r.tipo), QLatin1StringView(r.c400));
    }
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(22), toRemessaTransfCessaoCreditoIDProd10);
    // Code 50 falls back to registration here, unlike the return codes above, where 99 goes to the
    // catch-all type.
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(50), toRemessaRegistrar);

    teste::conferirMotivos(b, "unicred", "UnicredRS.TabelasDeOcorrenciasEMotivos");
}

TEST(UnicredES, Remessa240E400)
{
    TVORaBoleto b;
    TVORaCedente& c = configurarUnicred(b, cobUnicredES, c240);
    // The payee's state changes how the document number is written: with SC it is right-aligned in
    // fifteen places.
    c.UF = QStringLiteral("SC");
    TVORaTitulo& t1 = titulo(b, 1, QStringLiteral("21"));
    t1.NumeroDocumento = QStringLiteral("ABC123");
    t1.ValorMoraJuros = Currency::fromInt(1);
    // The exemption wins over the interest of 1.00 set just above: code 5 goes out with a zero
    // amount.
    t1.CodigoMoraJuros = cjIsento;
    t1.CodigoNegativacao = cnProtestarUteis;
    t1.setDiasDeProtesto(4);
    TVORaTitulo& t2 = titulo(b, 2, QStringLiteral("21"));
    t2.NumeroDocumento = QStringLiteral("ABCDEFGHIJKL");
    t2.PercentualMulta = 2.5;
    t2.setValorDocumento(Currency::fromRaw(999900));
    t2.CodigoMulta = cmValorFixo;

    const QStringList l = teste::linhasDaRemessa(b, 240, 3);
    ASSERT_EQ(l.size(), 9);
    EXPECT_EQ(em(l[0], 103, 30).trimmed(), u"UNICRED DO BRASIL");
    EXPECT_EQ(em(l[0], 164, 3), u"085");
    EXPECT_EQ(em(l[0], 175, 17), u"REMESSA-PRODUCAO ");
    EXPECT_EQ(em(l[1], 14, 3), u"044");
    const LayoutRegistro& p = TVORaBancoUnicredRS::LayoutSegmentoP();
    EXPECT_EQ(p.ler(l[2], "NumeroDocumento"), u"         ABC123") << "payee in SC: right-aligned in fifteen";
    // Generating writes the aligned number back into the title, so the title is no longer what the
    // test put in. Later generations in this test start from the fifteen-character value.
    EXPECT_EQ(t1.NumeroDocumento, u"         ABC123");
    // The twelve characters are first cut to ten and then aligned, giving five blanks and
    // ABCDEFGHIJ; K and L are lost.
    EXPECT_EQ(p.ler(l[4], "NumeroDocumento"), u"     ABCDEFGHIJ");
    EXPECT_EQ(p.ler(l[2], "CodigoMora").toString() + p.ler(l[2], "ValorMora"), u"5000000000000000");
    EXPECT_EQ(p.ler(l[2], "CodigoProtesto").toString() + p.ler(l[2], "DiasProtesto"), u"204");
    // The exact fine is 2.49975. Rounding would give 250, so 249 tells the two apart.
    EXPECT_EQ(TVORaBancoUnicredRS::LayoutSegmentoR().ler(l[6], "ValorMulta"), u"000000000000249")
        << "2.5 % of 99.99 cut to the cent";
    EXPECT_EQ(em(l[6], 9, 5), u"00005");
    EXPECT_EQ(em(l[7], 18, 6).toInt(), 7);
    teste::conferirReferencia(l, "unicred_es240.rem");

    // The lot version 944 writes the short name, and the class keeps its own.
    b.Banco().setLayoutVersaoLote(944);
    const QStringList v944 = teste::linhasDaRemessa(b, 240, 3);
    EXPECT_EQ(em(v944[0], 103, 30).trimmed(), u"UNICRED");
    // The lot header still says 044: choosing 944 changes the name written, not the version in
    // this column.
    EXPECT_EQ(em(v944[1], 14, 3), u"044");
    b.LayoutRemessa = c400;
    const QStringList h944 = teste::linhasDaRemessa(b, 400, 3);
    EXPECT_EQ(em(h944[0], 80, 15).trimmed(), u"UNICRED");
    EXPECT_EQ(b.Banco().Nome(), u"UNICRED DO BRASIL");
    // The version goes back to 44 before the next files, so that the reference for the 400 layout
    // is not compared with a file under the short name.
    b.Banco().setLayoutVersaoLote(44);

    // This flag overrules the percentage code set two lines below. Generating changes the title's
    // code to the fixed one as well, which is checked after the file is made.
    t1.MultaValorFixo = true;
    t1.PercentualMulta = 2;
    t1.CodigoMulta = cmPercentual;
    // A discount date in 1999 is expected to come out as six zeros.
    t1.DataDesconto = QDate(1999, 12, 31);
    t2.CodigoMoraJuros = cjValorMensal;
    t2.ValorMoraJuros = Currency::fromInt(1);
    t2.OcorrenciaOriginal.Tipo = toRemessaConcederAbatimento;
    t2.ValorAbatimento = Currency::fromInt(5);
    const QStringList r = teste::linhasDaRemessa(b, 400, 3);
    ASSERT_EQ(r.size(), 4) << "no message record";
    const LayoutRegistro& d = TVORaBancoUnicredES::LayoutDetalhe400ES();
    EXPECT_EQ(d.ler(r[1], "CodigoMulta"), u"1") << "a fixed fine";
    EXPECT_EQ(t1.CodigoMulta, cmValorFixo);
    EXPECT_EQ(d.ler(r[1], "CodigoJuros"), u"5");
    EXPECT_EQ(d.ler(r[2], "CodigoJuros"), u"3");
    EXPECT_EQ(d.ler(r[2], "ValorMulta"), u"0000000249");
    EXPECT_EQ(d.ler(r[1], "DataDesconto"), u"000000");
    EXPECT_EQ(d.ler(r[2], "ValorAbatimento"), u"0000000000500");
    EXPECT_EQ(d.ler(r[1], "ValorAbatimento"), u"0000000000000");
    // Ten digits and the check digit fill the column, so the number in the file can be checked
    // against the title it came from.
    EXPECT_EQ(d.ler(r[1], "NossoNumero"), QString(t1.NossoNumero() + b.Banco().CalcularDigitoVerificador(t1)));
    teste::conferirReferencia(r, "unicred_es400.rem");
}

TEST(UnicredES, ComplementosDeMovimentoETabelas)
{
    struct Caso {
        const char* codigo;
        const char* texto;
    };
    // The lookup takes the code exactly as given. Trailing blanks or extra zeros make it unknown
    // and the answer empty, so a caller has to trim first; "A5" is found and "A5" padded to eight
    // is not.
    for (const Caso& c : {Caso {"00", "00 - Sem Complemento a informar"}, Caso {"000", ""}, Caso {"00000000", ""},
                          Caso {"12", "12 - Tipo de Documento Inválido"}, Caso {"A5", "A5 - Título Liquidado"},
                          Caso {"A5      ", ""}, Caso {"C2", ""}, Caso {"153", "153 - Título já protestado"},
                          Caso {"E11", "E11 - Instrução \"26 – Protesto Automático\", usada erroneamente para título vencido"}})
        EXPECT_EQ(TVORaBancoUnicredES::CodComplementoMovimento(QString::fromUtf8(c.codigo)), QString::fromUtf8(c.texto))
            << c.codigo;

    TVORaBoleto b;
    configurarUnicred(b, cobUnicredES);
    teste::conferirOcorrencias(b, "unicred", "UnicredES.ComplementosDeMovimentoETabelas");
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipo(5), toRetornoOutrasOcorrencias);
    EXPECT_NE(b.Banco().TipoOcorrenciaToDescricao(toRetornoOutrasOcorrencias), u"02-Instrução Confirmada");
    EXPECT_EQ(b.Banco().CodMotivoRejeicaoToDescricao(toRetornoLiquidado, 26), u"26 – Protesto automático");
    // A number outside the table, even a negative one, still gets a text, so the description is
    // never empty here.
    EXPECT_EQ(b.Banco().CodMotivoRejeicaoToDescricao(toRetornoLiquidado, -3), u"XX – Evento Não Mapeado");
    b.LayoutRemessa = c240;
    EXPECT_EQ(b.Banco().TipoOcorrenciaToCodRemessa(toRemessaCancelarInstrucaoProtesto), u"11");
    // The two layouts swap these movements: 11 means cancelling the protest instruction in 240 and
    // stopping the protest while keeping the title in 400. The other of the pair falls back to 01
    // each time.
    EXPECT_EQ(b.Banco().TipoOcorrenciaToCodRemessa(toRemessaSustarProtestoManterCarteira), u"01");
    b.LayoutRemessa = c400;
    EXPECT_EQ(b.Banco().TipoOcorrenciaToCodRemessa(toRemessaCancelarInstrucaoProtesto), u"01");
    EXPECT_EQ(b.Banco().TipoOcorrenciaToCodRemessa(toRemessaSustarProtestoManterCarteira), u"11");
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(40), toRemessaAlterarStatusDesconto);
}

TEST(UnicredES, Retornos)
{
    // CNAB 240: our numbers of nineteen digits, the movement complement in 214-221.
    TVORaBoleto b;
    configurarUnicred(b, cobUnicredES);
    QString h = brancos(240);
    gravar(h, 1, QStringLiteral("13600000"));
    gravar(h, 18, QStringLiteral("206157250000116"));
    gravar(h, 143, QStringLiteral("215122026000042"));
    QString t = brancos(240);
    gravar(t, 1, QStringLiteral("1360001300001T 06"));
    // The our number takes nineteen places here, more than the ten the class accepts normally, so
    // the reader has to widen the limit for the reading and restore it afterwards.
    gravar(t, 39, QStringLiteral("0000000000000012345"));
    gravar(t, 58, QStringLiteral("1MEUNUMERO-1234 10062024000000000012345"));
    gravar(t, 214, QStringLiteral("A5      "));
    QString u = brancos(240);
    gravar(u, 1, QStringLiteral("1360001300002U 06"));
    gravar(u, 78, QStringLiteral("000000000012345"));
    gravar(u, 138, QStringLiteral("1206202412062024"));
    // Segments T and U describe one title between them, which is why a count of 1 is expected. Lot
    // and file trailers are eight characters filled up to 240.
    const QStringList r240 {h, t, u, QStringLiteral("13600015") + brancos(232), QStringLiteral("13699999") + brancos(232)};
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(r240)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 1);
    const TVORaTitulo& x = b.ListadeBoletos[0];
    EXPECT_EQ(x.NossoNumero(), u"0000000000000012345");
    EXPECT_EQ(x.Carteira(), u"00");
    // The document number keeps its fifteen places, trailing blank included, while the complement
    // A5 is trimmed and therefore finds its text.
    EXPECT_EQ(x.SeuNumero, u"MEUNUMERO-1234 ");
    EXPECT_EQ(x.OcorrenciaOriginal.Tipo, toRetornoLiquidado);
    EXPECT_EQ(x.MotivoRejeicaoComando, QStringList {QStringLiteral("A5")});
    EXPECT_EQ(x.DescricaoMotivoRejeicaoComando, QStringList {QStringLiteral("A5 - Título Liquidado")});
    // The file has cents and raw has four decimals: 12345 cents is 123.45, raw 1234500.
    EXPECT_EQ(x.ValorRecebido, Currency::fromRaw(1234500));
    EXPECT_EQ(b.Banco().TamanhoMaximoNossoNum(), 10) << "the layout's size again after the reading";

    // A CPF payee: header 018 "1" and the CPF at 022-032.
    QString hf = h;
    gravar(hf, 18, QStringLiteral("100090483926086"));
    EXPECT_EQ(teste::lerRetorno(b, teste::arquivoDe({hf, t, u, r240[3], r240[4]})),
              QStringLiteral("CNPJ\\CPF: 90483926086 do arquivo não corresponde aos dados do Cedente!"));

    // CNAB 400: the bank's own reader.
    QString h4 = brancos(400);
    gravar(h4, 1, QStringLiteral("02RETORNO01COBRANCA"));
    gravar(h4, 77, QStringLiteral("136"));
    gravar(h4, 95, QStringLiteral("1506240000042"));
    // This must be the payee code zero-filled to fourteen, since the reader compares it with the
    // 98765 of the payee. The 42 that ends the previous field comes back as the file number.
    gravar(h4, 108, QStringLiteral("00000000098765"));
    QString d = brancos(400);
    gravar(d, 1, QStringLiteral("10206157250000116"));
    gravar(d, 18, QStringLiteral("1234"));
    gravar(d, 23, QStringLiteral(" 12345678"));
    // In the 400 layout the our number takes seventeen places, again beyond the usual ten, so the
    // limit is checked once more after this reading.
    gravar(d, 46, QStringLiteral("00000000000000077"));
    // Occurrence 05 has no type of its own in this class, so the title gets the catch-all type and
    // not a settlement.
    gravar(d, 109, QStringLiteral("05140624NF77"));
    gravar(d, 147, QStringLiteral("100624") + QStringLiteral("0000000012345"));
    gravar(d, 254, QStringLiteral("0000000012000"));
    gravar(d, 306, QStringLiteral("0000000012345"));
    gravar(d, 319, QStringLiteral("A5      "));
    QStringList r400 {h4, d, QStringLiteral("2") + brancos(399)};
    teste::fecharRetorno400(r400);
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(r400)), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 1) << "a type 2 line is no title";
    const TVORaTitulo& y = b.ListadeBoletos[0];
    EXPECT_EQ(y.NossoNumero(), u"00000000000000077");
    EXPECT_EQ(y.OcorrenciaOriginal.Tipo, toRetornoOutrasOcorrencias);
    EXPECT_EQ(y.MotivoRejeicaoComando, QStringList {QStringLiteral("A5      ")});
    EXPECT_EQ(y.DescricaoMotivoRejeicaoComando, QStringList {QString()}) << "untrimmed, as the bank sends it";
    // The amount paid comes from column 254, 12000 cents, and not from the 123.45 in columns 153
    // and 306.
    EXPECT_EQ(y.ValorPago, Currency::fromInt(120));
    EXPECT_EQ(b.NumeroArquivo, 42);
    EXPECT_EQ(b.Banco().TamanhoMaximoNossoNum(), 10);

    struct Recusa {
        int posicao;
        const char* valor;
        const char* mensagem;
    };
    for (const Recusa& rc : {Recusa {108, "00000000011111", "Código da Empresa do arquivo inválido"},
                             Recusa {77, "091", "não é um arquivo de retorno do UNICRED DO BRASIL"}}) {
        // Each case spoils a fresh copy, so just one column is wrong at a time and the message can
        // be tied to it.
        QStringList ruim = r400;
        gravar(ruim[0], rc.posicao, QLatin1StringView(rc.valor).toString());
        b.NomeArqRetorno = QStringLiteral("RET01.RET");
        // The reader is called directly with the lines. Only the wrong-bank message begins with
        // the file name, joined without a separator, which is why the name is set first.
        EXPECT_EQ(mensagemDe([&] { b.Banco().BancoClass().LerRetorno400(ruim); }),
                  (rc.posicao == 77 ? QStringLiteral("RET01.RET") : QString()) + QString::fromUtf8(rc.mensagem));
    }
}

TEST(UnicredSC, Remessa400ConfereComAsTabelasDoBanco237)
{
    TVORaBoleto b;
    configurarUnicred(b, cobUnicredSC);
    TVORaTitulo& t1 = titulo(b, 1, QStringLiteral("9"));
    t1.PercentualMulta = 2;
    // The blanks around DM are trimmed before the lookup, which gives 01. The lower-case dm of the
    // second title finds nothing and is written as the text itself, in capitals.
    t1.EspecieDoc = QStringLiteral(" DM ");
    t1.Mensagem = {QStringLiteral("Pagável em qualquer agência"), QStringLiteral("Segunda linha")};
    TVORaTitulo& t2 = titulo(b, 2, QStringLiteral("9"));
    t2.EspecieDoc = QStringLiteral("dm");
    const QStringList l = teste::linhasDaRemessa(b, 400, 4);
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(em(l[0], 77, 18), u"237BRADESCO       ");
    EXPECT_EQ(em(l[0], 108, 3), u" MX");
    const LayoutRegistro& d = TVORaBancoUnicredSC::LayoutDetalhe400SC();
    // Code 2 and 2.00 % as 0200. A title without a fine gets zeros in both columns.
    EXPECT_EQ(d.ler(l[1], "CodigoMulta").toString() + d.ler(l[1], "PercentualMulta"), u"20200");
    EXPECT_EQ(d.ler(l[3], "CodigoMulta").toString() + d.ler(l[3], "PercentualMulta"), u"00000");
    EXPECT_EQ(d.ler(l[1], "Especie"), u"01");
    EXPECT_EQ(d.ler(l[3], "Especie"), u"DM") << "small letters are not a species of the table";
    // Capitals are applied to plain letters only, so the accented letter stays small in the
    // expected text.
    EXPECT_EQ(d.ler(l[1], "Mensagem"), u"PAGáVEL EM Q") << "the first message line cut to twelve";
    EXPECT_EQ(d.ler(l[3], "Mensagem"), QString(12, u' '));
    EXPECT_TRUE(l[2].startsWith(u'2'));
    teste::conferirReferencia(l, "unicred_sc400.rem");

    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    // The message record has no layout in this choice, so it gets an empty name and is left out of
    // the checks below.
    const auto campos = teste::campos(l, [](const QString& linha) {
        switch (linha.at(0).unicode()) {
        case u'0': return QStringLiteral("cnab400/237/remessa/header_arquivo");
        case u'1': return QStringLiteral("cnab400/237/remessa/detalhe");
        case u'9': return QStringLiteral("cnab400/237/remessa/trailer_arquivo");
        default: return QString();
        }
    },
                                      {QStringLiteral("especie"), QStringLiteral("dados_conta_pagador"), QStringLiteral("emissao_para_debito"), QStringLiteral("codigo_servico"), QStringLiteral("codigo_empresa")});
    EXPECT_EQ(teste::campo(campos[0], "codigo_banco"), u"237");
    for (const int i : {1, 3}) {
        const QJsonObject& c = campos[static_cast<std::size_t>(i)];
        const TVORaTitulo& t = b.ListadeBoletos[i == 1 ? 0 : 1];
        EXPECT_EQ(teste::campo(c, "numero_carteira"), u"009");
        EXPECT_EQ(teste::campo(c, "agencia"), u"01234");
        EXPECT_EQ(teste::campo(c, "conta") + teste::campo(c, "conta_dv"), u"12345678");
        EXPECT_EQ(teste::campo(c, "nosso_numero"), t.NossoNumero());
        EXPECT_EQ(teste::campo(c, "digito_nosso_numero"), b.Banco().CalcularDigitoVerificador(t));
        // Dividing raw by 100 turns four decimals into cents, the unit of the column.
        EXPECT_EQ(teste::campo(c, "valor_titulo").toLongLong(), t.ValorDocumento().raw() / 100);
        EXPECT_EQ(teste::campo(c, "numero_sequencial").toInt(), i + 1);
    }
}

// Unicred SC's our number has eleven digits: with its digit, twelve places from 038 of segment P
// (the blanks up to 056 give way), never refused for a field of Unicred's ten-digit numbers nor cut.
TEST(UnicredSC, Remessa240ComNossoNumeroDeOnzeDigitos)
{
    TVORaBoleto b;
    configurarUnicred(b, cobUnicredSC, c240);
    TVORaTitulo& t1 = titulo(b, 1, QStringLiteral("9"));
    // A number that uses all eleven digits shows that nothing is cut; the short 123 of the second
    // title shows the zero fill to eleven.
    t1.setNossoNumero(QStringLiteral("12345678901"));
    t1.PercentualMulta = 2;
    TVORaTitulo& t2 = titulo(b, 2, QStringLiteral("9"));
    t2.setNossoNumero(QStringLiteral("123"));
    const QStringList l = teste::linhasDaRemessa(b, 240, 3);
    // header, lot header, P Q R, P Q, lot trailer, file trailer
    ASSERT_EQ(l.size(), 9);
    const LayoutRegistro& p = TVORaBancoUnicredSC::LayoutSegmentoPSC();
    EXPECT_EQ(em(l[2], 1, 3), u"237");
    // Eleven digits, the check digit and seven blanks make the nineteen columns from 38 to 56.
    EXPECT_EQ(em(l[2], 38, 19), u"12345678901" + b.Banco().CalcularDigitoVerificador(t1) + brancos(7));
    EXPECT_EQ(p.ler(l[5], "NossoNumero").toString(), QString(u"00000000123" + b.Banco().CalcularDigitoVerificador(t2)));
    EXPECT_EQ(em(l[5], 9, 5), u"00004");
    EXPECT_EQ(em(l[7], 18, 6).toInt(), 7);
    EXPECT_EQ(em(l[8], 24, 6).toInt(), l.size());
    // Unicred RS keeps its eleven places.
    EXPECT_EQ(TVORaBancoUnicredRS::LayoutSegmentoP().campo("NossoNumero").tamanho, 11);
}

// The fuzzing seeds of these readers are returns each reader takes whole: the payee read from the
// file, one title each, so the fuzzer starts inside the reader, not at its first refusal.
TEST(Cooperativas, SementesDeFuzzDosLeitores)
{
    struct Semente {
        const char* arquivo;
        TVORaTipoCobranca tipo;
    };
    for (const Semente& s : {Semente {"unicred_rs400.ret", cobUnicredRS}, Semente {"unicred_es400.ret", cobUnicredES},
                             Semente {"unicred_es240.ret", cobUnicredES}, Semente {"cresol_scrs400.ret", cobBancoCresolSCRS},
                             Semente {"cresol240.ret", cobBancoCresol}, Semente {"uniprime400.ret", cobUniprime},
                             Semente {"uniprime240.ret", cobUniprime}, Semente {"uniprime_nortepr400.ret", cobUniprimeNortePR}}) {
        QFile f(caminhoFonte(u"/fuzz/sementes/cnab/") + QLatin1StringView(s.arquivo));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << s.arquivo;
        const QByteArray bytes = f.readAll();
        // The first byte belongs to the fuzzer and not to the return, so it is checked here and
        // removed before the reading.
        ASSERT_EQ(bytes.at(0), '\x01') << "the fuzzer's mode byte: payee taken from the file";
        TVORaBoleto b;
        b.Banco().setTipoCobranca(s.tipo);
        // No payee is configured in this test, so without this setting the reader would compare
        // the file with an empty one.
        b.LeCedenteRetorno = true;
        EXPECT_EQ(teste::lerRetorno(b, bytes.mid(1)), u"<sem erro>") << s.arquivo;
        EXPECT_EQ(b.ListadeBoletos.Count(), 1) << s.arquivo;
    }
}
