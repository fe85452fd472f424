/*
 * Checks what the CNAB writers share across banks. A small bank class that adds only a 400 detail
 * line is called directly, so the base class's headers, trailers and hook methods show their own
 * results. It sits beside the bank chosen in the TVORaBoleto and reaches the payee and the layout
 * through its owner. One test hands a painted barcode to zbarimg. The last builds each remittance
 * twice from equal data, once as plain text and once through GerarRemessaStream, and compares the
 * bytes.
 */
#include "testsupport/juizes.h"
#include "finance/banks/bancobrasil.h"
#include "finance/banks/util.h"
#include "base/textcodec.h"
#include "apoio.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <zint.h>

using namespace quorel;
using namespace quorel::bancos;
using teste::mensagemDe;

namespace {

// A bank of the hook style that writes one CNAB 400 detail line and no CNAB 240 detail.
class BancoGancho : public TVORaBancoClass {
public:
    explicit BancoGancho(TVORaBanco* owner)
        : TVORaBancoClass(owner)
    {
        // The 400 header prints both values at positions 77 to 94: 237, then the name padded to
        // fifteen characters.
        Numero = 237;
        Nome = QStringLiteral("BANCO TESTE");
    }
    void GerarRegistroTransacao400(TVORaTitulo&, QStringList& ARemessa) override
    {
        // Exactly 400 characters and no record number, so the trailer has to work out its own
        // 000003 without reading it from this line.
        ARemessa.append(QStringLiteral("1") + QString(399, u' '));
    }
};

} // namespace

TEST(CnabGenerico, Frame240SemDetalheEContagens)
{
    TVORaBoleto b;
    teste::configurarBB(b);
    // Two characters where the header has room for one: "1" stays as the account's digit and "2"
    // moves to DigitoVerificadorAgenciaConta, which the header call writes back into the payee.
    b.Cedente.ContaDigito = QStringLiteral("12");
    BancoGancho banco(&b.Banco());
    // One call returns the file header and the lot header in a single string joined by a line
    // feed, so the list holds one item for two records. The trailer below is given this same list.
    QStringList itens {banco.GerarRegistroHeader240(5)};
    EXPECT_EQ(b.Cedente.DigitoVerificadorAgenciaConta, QStringLiteral("2"));
    const QStringList cabecalhos = itens.first().split(u'\n');
    ASSERT_EQ(cabecalhos.size(), 2);
    for (const QString& l : cabecalhos)
        EXPECT_EQ(l.size(), 240);
    EXPECT_EQ(cabecalhos[0].mid(58, 14), QStringLiteral("00000009876512")) << "account, its digit cut to one, then the agency/account digit";
    EXPECT_EQ(cabecalhos[0].mid(171, 69).trimmed(), QStringLiteral("REMESSA-PRODUCAO"));
    itens << QString() << QString(); // two titles, no detail
    const QStringList trailers = banco.GerarRegistroTrailler240(itens).split(u'\n');
    // The counts follow the list's items and not the records written, since both titles are empty
    // here. They fit three records a title: 2 x 3 plus the lot's header and trailer is 8, and the
    // file's own header and trailer make 10.
    EXPECT_EQ(trailers[0].mid(17, 6), QStringLiteral("000008"));
    EXPECT_EQ(trailers[1].mid(23, 6), QStringLiteral("000010"));
    EXPECT_EQ(banco.QtdRegsLote, 0) << "the trailer resets its counters";
}

TEST(CnabGenerico, Frame400ComSequencias)
{
    TVORaBoleto b;
    teste::configurarBB(b);
    b.Cedente.CodigoCedente = QStringLiteral("4540691");
    BancoGancho banco(&b.Banco());
    QStringList l;
    // The 400 writers append to the list they are given, where the 240 ones return text, so
    // header, detail and trailer must be called in file order.
    banco.GerarRegistroHeader400(12, l);
    TVORaTitulo& t = b.CriarTituloNaLista();
    banco.GerarRegistroTransacao400(t, l);
    banco.GerarRegistroTrailler400(l);
    ASSERT_EQ(l.size(), 3);
    // The payee's code is filled with zeros to twenty places. The name is put in capitals for
    // plain letters alone: the accented ones stay in lower case.
    EXPECT_TRUE(l[0].startsWith(QStringLiteral("01REMESSA01COBRANCA       00000000000004540691PADARIA SãO JOãO LTDA")));
    EXPECT_EQ(l[0].mid(76, 18), QStringLiteral("237BANCO TESTE    "));
    EXPECT_EQ(l[0].mid(94, 6), QStringLiteral("240524"));
    EXPECT_EQ(l[0].right(6), QStringLiteral("000001"));
    EXPECT_EQ(l[2].right(6), QStringLiteral("000003"));
    for (const QString& linha : l)
        EXPECT_EQ(linha.size(), 400);
}

TEST(CnabGenerico, GanchosDaRemessa)
{
    TVORaBoleto b;
    teste::configurarBB(b);
    BancoGancho banco(&b.Banco());
    TVORaTitulo& t = b.CriarTituloNaLista();
    t.setVencimento(QDate(2024, 6, 10));
    t.setDataProtesto(QDate(2024, 6, 15));
    // The last two digits are the days from the due date to the protest date: 15 June less 10 June
    // gives 05.
    EXPECT_EQ(banco.InstrucoesProtesto(t), QStringLiteral("0605"));
    t.PercentualMulta = 2;
    // No fine date is set on this title, so the day after the due date, 11 June, is used.
    EXPECT_EQ(banco.DefineDataMulta(t, QStringLiteral("ddMMyyyy")), QStringLiteral("11062024"));
    EXPECT_EQ(banco.DefineCodigoMulta(t), QStringLiteral("2"));
    t.ValorMoraJuros = Currency::fromRaw(15000);
    // Currency keeps four decimals: raw 15000 is 1.50, written as 150 cents in thirteen places.
    EXPECT_EQ(banco.FormatarMoraJurosRemessa(13, t), QStringLiteral("0000000000150"));
    EXPECT_EQ(banco.DefineCodigoMoraJuros(t), QStringLiteral("1"));
    // An interest date that was never set becomes zeros, as many as the requested format has
    // places.
    EXPECT_EQ(banco.DefineDataMoraJuros(t, QStringLiteral("ddMMyy")), QStringLiteral("000000"));
    b.Cedente.ResponEmissao = tbBancoEmite;
    QString nn, dv;
    // nn and dv are filled by the call. When the bank issues the slip the number is not yet known,
    // so both come back as zeros.
    banco.ValidaNossoNumeroResponsavel(nn, dv, t);
    EXPECT_EQ(nn, QStringLiteral("0000000000"));
    EXPECT_EQ(dv, QStringLiteral("0"));
    b.LayoutRemessa = c240;
    t.EspecieDoc = QStringLiteral("fat");
    // The same text gives different results by layout: 240 turns "fat" into its code whatever the
    // case of the letters, while 400 hands it back untouched.
    EXPECT_EQ(banco.DefineEspecieDoc(t), QStringLiteral("18"));
    b.LayoutRemessa = c400;
    EXPECT_EQ(banco.DefineEspecieDoc(t), QStringLiteral("fat"));
}

// The 44 digits painted as Interleaved 2 of 5, as the slip prints them, read back by an outside
// decoder.
TEST(CodigoDeBarras, Itf25PintadoDecodificaIgual)
{
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty())
        QUOREL_JUIZ_AUSENTE() << "zbarimg ausente";
    TVORaBoleto b;
    teste::configurarBB(b);
    TVORaTitulo& t = teste::novoTitulo(b, 42);
    const QString cb = b.Banco().MontarCodigoBarras(t);
    // Interleaved 2 of 5 encodes digits in pairs, so the count must be even; 44 digits make 22
    // pairs.
    ASSERT_EQ(cb.size(), 44);

    zint_symbol* s = ZBarcode_Create();
    s->symbology = BARCODE_C25INTER;
    s->height = 50;
    s->scale = 2;
    // The blank margin at the sides, without which a decoder may not find where the bars begin.
    s->whitespace_width = 10;
    const QByteArray dados = cb.toLatin1();
    ASSERT_LT(ZBarcode_Encode_and_Buffer(s, reinterpret_cast<const unsigned char*>(dados.constData()),
                                         static_cast<int>(dados.size()), 0),
              ZINT_ERROR);
    // zint packs rows without padding, hence the explicit width times 3 for each row. QImage only
    // borrows that buffer, so the deep copy has to be taken before ZBarcode_Delete frees it.
    const QImage img = QImage(s->bitmap, s->bitmap_width, s->bitmap_height, s->bitmap_width * 3, QImage::Format_RGB888).copy();
    ZBarcode_Delete(s);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("cb.png"));
    ASSERT_TRUE(img.save(arquivo));
    QProcess p;
    // The order of the switches matters: all symbologies are turned off first, then Interleaved 2
    // of 5 alone is turned on. With --raw the digits come without a type prefix.
    p.start(zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"), QStringLiteral("-Si25.enable"), arquivo});
    ASSERT_TRUE(p.waitForFinished(-1)); // a hang is ended by the test runner's time limit
    EXPECT_EQ(QString::fromLatin1(p.readAllStandardOutput()).trimmed(), cb);
}

namespace {

// A remittance as the bank's writers make it, every item held as text until the end and then
// written record by record: what the file must be byte for byte.
QByteArray remessaPorTextos(TVORaBoleto& b)
{
    TVORaBancoClass& banco = b.Banco().BancoClass();
    QStringList itens;
    if (b.LayoutRemessa == c240) {
        itens.append(banco.GerarRegistroHeader240(1));
        for (int i = 0; i < b.ListadeBoletos.Count(); ++i)
            itens.append(banco.GerarRegistroTransacao240(b.ListadeBoletos[i]));
        // The trailer gets the whole list built so far, because some banks count or renumber the
        // earlier records there.
        itens.append(banco.GerarRegistroTrailler240(itens));
    } else {
        banco.GerarRegistroHeader400(1, itens);
        for (int i = 0; i < b.ListadeBoletos.Count(); ++i)
            banco.GerarRegistroTransacao400(b.ListadeBoletos[i], itens);
        banco.GerarRegistroTrailler400(itens);
    }
    QString texto;
    for (const QString& item : std::as_const(itens))
        for (QString linha : item.split(u'\n')) {
            // An item may hold several records, parted by LF or by CR LF. Dropping the CR first
            // gives each record one CR LF, whichever way the bank joined them.
            if (linha.endsWith(u'\r'))
                linha.chop(1);
            texto += removerAcentos(linha) + QStringLiteral("\r\n");
        }
    return paraAnsi(texto);
}

} // namespace

// The remittance writes each item into the file as soon as the bank has written the next one and
// lets its text go, reserving the file by the first title: titles with more records than the first
// (messages, a fine, an e-mail segment), a trailer that reads the newest record (ABC Brasil), and
// trailers that count or renumber every record (Banrisul, Banco da Amazônia) give the same bytes.
TEST(CnabGenerico, RemessaEscritaItemAItemIgualAosTextos)
{
    struct Caso {
        const char* nome;
        std::function<void(TVORaBoleto&)> configurar;
        TVORaLayoutRemessa layout;
        const char* carteira;
    };
    const Caso casos[] = {
        {"BB/240", [](TVORaBoleto& b) { teste::configurarBB(b); }, c240, "17"},
        {"BB/400", [](TVORaBoleto& b) { teste::configurarBB(b); }, c400, "17"},
        {"Banrisul/240",
         [](TVORaBoleto& b) {
        TVORaCedente& c = teste::configurarCedente(b, cobBanrisul, "1102", "", "12345678", "9");
        c.CodigoCedente = QStringLiteral("900015046");
        c.Convenio = QStringLiteral("1102900015046");
         },
         c240, "1"},
        {"Amazonia/240",
         [](TVORaBoleto& b) {
        TVORaCedente& c = teste::configurarCedente(b, cobBancoDaAmazonia, "123", "4", "0012345", "6");
        c.Convenio = QStringLiteral("1234");
        c.CodigoCedente = QStringLiteral("123");
         },
         c240, "002"},
               {"ABC/400", [](TVORaBoleto& b) {
                    TVORaCedente& c = teste::configurarCedente(b, cobBancoABCBrasil, "0123", "4", "12345678", "9");
                    c.Modalidade = QStringLiteral("121");
                    c.Operacao = QStringLiteral("1234567");
                    c.Convenio = QStringLiteral("0123121");
                    c.CodigoTransmissao = QStringLiteral("33330000123");
                },
                c400, "101"},
               };
    for (const Caso& caso : casos) {
        const auto preparar = [&](TVORaBoleto& b) {
            caso.configurar(b);
            // Set after the case's own setup, so that one BB setup serves both the 240 and the 400
            // case.
            b.LayoutRemessa = caso.layout;
            // Without accents, as the engine writes them when asked (the records hold names).
            b.RemoveAcentosArqRemessa = true;
            for (int i = 1; i <= 40; ++i) {
                TVORaTitulo& t = teste::novoTitulo(b, i, QLatin1StringView(caso.carteira).toString());
                // Titles 3, 6 and so on up to 39, thirteen of forty, carry the extras. Title 1
                // stays plain, so a size reserved from it falls short.
                if (i % 3 == 0) {
                    t.Mensagem = {QStringLiteral("Não receber após o vencimento"), QStringLiteral("Multa de 2%"),
                                  QStringLiteral("Juros de 1% ao mês")};
                    t.PercentualMulta = 2;
                    t.DataMulta = t.Vencimento().addDays(1);
                    t.CarteiraEnvio = tceBancoEmail;
                    t.Sacado().Email = QStringLiteral("jose@example.com");
                }
            }
        };
        // Two separate objects, prepared alike: writers keep counters and may change what they
        // work on, so a second run on the same object would not start from the same state.
        TVORaBoleto esperado;
        preparar(esperado);
        const QByteArray textos = remessaPorTextos(esperado);
        TVORaBoleto b;
        preparar(b);
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        b.GerarRemessaStream(1, buf);
        // Forty titles of one record each would give 42 lines, so passing 80 proves that the extra
        // records were really written.
        EXPECT_GT(textos.count('\n'), 80) << caso.nome;
        const QList<QByteArray> feito = buf.data().split('\n');
        const QList<QByteArray> certo = textos.split('\n');
        ASSERT_EQ(feito.size(), certo.size()) << caso.nome;
        // Splitting at LF leaves the CR on each piece, so line ends are compared too, and a
        // failure names the first record that differs.
        for (qsizetype i = 0; i < certo.size(); ++i)
            ASSERT_EQ(feito[i], certo[i]) << caso.nome << ", linha " << i + 1;
    }
}
