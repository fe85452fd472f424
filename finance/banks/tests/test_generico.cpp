#include "testsupport/juizes.h"
#include "finance/banks/bancobrasil.h"
#include "finance/banks/util.h"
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
    explicit BancoGancho(TVORaBanco* owner) : TVORaBancoClass(owner)
    {
        Numero = 237;
        Nome = QStringLiteral("BANCO TESTE");
    }
    void GerarRegistroTransacao400(TVORaTitulo&, QStringList& ARemessa) override
    {
        ARemessa.append(QStringLiteral("1") + QString(399, u' '));
    }
};

} // namespace

TEST(CnabGenerico, Frame240SemDetalheEContagens)
{
    TVORaBoleto b;
    teste::configurarBB(b);
    b.Cedente.ContaDigito = QStringLiteral("12");
    BancoGancho banco(&b.Banco());
    QStringList itens{banco.GerarRegistroHeader240(5)};
    EXPECT_EQ(b.Cedente.DigitoVerificadorAgenciaConta, QStringLiteral("2"));
    const QStringList cabecalhos = itens.first().split(u'\n');
    ASSERT_EQ(cabecalhos.size(), 2);
    for (const QString& l : cabecalhos)
        EXPECT_EQ(l.size(), 240);
    EXPECT_EQ(cabecalhos[0].mid(58, 14), QStringLiteral("00000009876512")) << "account, its digit cut to one, then the agency/account digit";
    EXPECT_EQ(cabecalhos[0].mid(171, 69).trimmed(), QStringLiteral("REMESSA-PRODUCAO"));
    itens << QString() << QString(); // two titles, no detail
    const QStringList trailers = banco.GerarRegistroTrailler240(itens).split(u'\n');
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
    banco.GerarRegistroHeader400(12, l);
    TVORaTitulo& t = b.CriarTituloNaLista();
    banco.GerarRegistroTransacao400(t, l);
    banco.GerarRegistroTrailler400(l);
    ASSERT_EQ(l.size(), 3);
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
    EXPECT_EQ(banco.InstrucoesProtesto(t), QStringLiteral("0605"));
    t.PercentualMulta = 2;
    EXPECT_EQ(banco.DefineDataMulta(t, QStringLiteral("ddMMyyyy")), QStringLiteral("11062024"));
    EXPECT_EQ(banco.DefineCodigoMulta(t), QStringLiteral("2"));
    t.ValorMoraJuros = Currency::fromRaw(15000);
    EXPECT_EQ(banco.FormatarMoraJurosRemessa(13, t), QStringLiteral("0000000000150"));
    EXPECT_EQ(banco.DefineCodigoMoraJuros(t), QStringLiteral("1"));
    EXPECT_EQ(banco.DefineDataMoraJuros(t, QStringLiteral("ddMMyy")), QStringLiteral("000000"));
    b.Cedente.ResponEmissao = tbBancoEmite;
    QString nn, dv;
    banco.ValidaNossoNumeroResponsavel(nn, dv, t);
    EXPECT_EQ(nn, QStringLiteral("0000000000"));
    EXPECT_EQ(dv, QStringLiteral("0"));
    b.LayoutRemessa = c240;
    t.EspecieDoc = QStringLiteral("fat");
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
    ASSERT_EQ(cb.size(), 44);

    zint_symbol* s = ZBarcode_Create();
    s->symbology = BARCODE_C25INTER;
    s->height = 50;
    s->scale = 2;
    s->whitespace_width = 10;
    const QByteArray dados = cb.toLatin1();
    ASSERT_LT(ZBarcode_Encode_and_Buffer(s, reinterpret_cast<const unsigned char*>(dados.constData()),
                                         static_cast<int>(dados.size()), 0),
              ZINT_ERROR);
    const QImage img = QImage(s->bitmap, s->bitmap_width, s->bitmap_height, s->bitmap_width * 3, QImage::Format_RGB888).copy();
    ZBarcode_Delete(s);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("cb.png"));
    ASSERT_TRUE(img.save(arquivo));
    QProcess p;
    p.start(zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                   QStringLiteral("-Si25.enable"), arquivo});
    ASSERT_TRUE(p.waitForFinished(-1)); // a hang is ended by the test runner's time limit
    EXPECT_EQ(QString::fromLatin1(p.readAllStandardOutput()).trimmed(), cb);
}
