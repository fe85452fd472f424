// One structure check over every bank kind and layout that writes a remittance: titles with and
// without fine, discount, rebate and protest written; the file's lines of the layout's width, each
// ended by CR LF; record numbers without gaps; the header, lot and trailer counts and the sums the
// trailers carry equal to what the file holds. Then the bank's return of those titles, made from
// what the remittance carried, read back by the same bank's reader.
#include "finance/banks/banco.h"
#include "finance/banks/boleto.h"
#include "finance/banks/util.h"
#include "apoio.h"
#include "tabela_layouts.h"

#include <QBuffer>

using namespace quorel;
using namespace quorel::bancos;

namespace {

using tabela::Layout;

// Where a CNAB 400 trailer carries the count and the sum of what the file holds (0: not there).
struct Totais400 {
    TVORaTipoCobranca tipo;
    int posQuantidade, tamQuantidade;
    bool quantidadeDeLinhas; // the count is of the file's lines, else of its titles
    int posTotal, tamTotal;
};

const Totais400 kTotais400[] = {
    {cobBanrisul, 0, 0, false, 28, 13},
    {cobSantander, 2, 6, true, 8, 13},
    {cobBancoABCBrasil, 2, 6, true, 8, 13},
    {cobBancoInter, 2, 6, false, 0, 0},
    {cobBS2, 2, 5, false, 0, 0},
    {cobBancoSafra, 369, 8, false, 377, 15},
    {cobSafraBradesco, 369, 8, false, 377, 15},
};

// Five titles: the table's (a fine on the third), a discount on the second, a rebate and a protest
// on the fourth, a protest and a fine on the fifth.
void titulosVariados(TVORaBoleto& b, const Layout& l)
{
    tabela::configurarCedenteDoLayout(b, l);
    for (int i = 1; i <= 5; ++i) {
        TVORaTitulo& t = tabela::novoTituloDoLayout(b, l, 1000 * i + 7 * i);
        t.DataMulta = t.Vencimento().addDays(1);
        t.CodigoMulta = cmPercentual;
        switch (i) {
        case 2:
            t.ValorDesconto = Currency::fromInt(5);
            t.DataDesconto = t.Vencimento().addDays(-5);
            t.CodigoDesconto = cdValorFixo;
            t.TipoDesconto = tdValorFixoAteDataInformada;
            break;
        case 4:
            t.ValorAbatimento = Currency::fromInt(3);
            [[fallthrough]];
        case 5:
            t.setDataProtesto(t.Vencimento().addDays(10));
            t.setDiasDeProtesto(10);
            t.CodigoNegativacao = cnProtestarCorrido;
            t.PercentualMulta = i == 5 ? 2 : 0;
            break;
        default: break;
        }
    }
}

qint64 numero(const QString& linha, int pos, int tam) { return paraInteiro(QStringView(linha).mid(pos - 1, tam)); }

Currency somaDosTitulos(const TVORaBoleto& b)
{
    Currency s;
    for (int i = 0; i < b.ListadeBoletos.Count(); ++i)
        s += b.ListadeBoletos[i].ValorDocumento();
    return s;
}

void conferir240(const QStringList& l, const Layout& t, TVORaBoleto& b)
{
    ASSERT_GE(l.size(), 5);
    const QString banco = QStringLiteral("%1").arg(tabela::numeroNosArquivos(b, t), 3, 10, QLatin1Char('0'));
    for (const QString& x : l)
        EXPECT_EQ(x.left(3), banco) << x.left(14).toStdString();
    EXPECT_EQ(l[0].mid(3, 5), u"00000");
    EXPECT_EQ(l[1].mid(3, 5), u"00011");
    const QString& lote = l[l.size() - 2];
    const QString& arquivo = l.last();
    EXPECT_EQ(lote.mid(3, 5), u"00015");
    EXPECT_EQ(arquivo.mid(3, 5), u"99999");
    int segmentosP = 0;
    for (qsizetype i = 2; i < l.size() - 2; ++i) {
        EXPECT_EQ(l[i].mid(3, 5), u"00013") << "line " << i + 1;
        EXPECT_EQ(numero(l[i], 9, 5), i - 1) << "record numbers of the lot follow one another: line " << i + 1;
        segmentosP += l[i].at(13) == u'P';
    }
    EXPECT_EQ(segmentosP, b.ListadeBoletos.Count());
    EXPECT_EQ(numero(lote, 18, 6), l.size() - 2) << "the lot's records, its header and trailer included";
    EXPECT_EQ(numero(arquivo, 18, 6), 1) << "one lot";
    EXPECT_EQ(numero(arquivo, 24, 6), l.size()) << "every record of the file";
    // The titles' count and sum, where the lot trailer gives them. Itaú's layout counts the
    // lot's detail records there.
    if (numero(lote, 24, 6) != 0) {
        EXPECT_EQ(numero(lote, 24, 6), t.tipo == cobItau ? l.size() - 4 : b.ListadeBoletos.Count());
    }
    if (numero(lote, 30, 17) != 0) {
        EXPECT_EQ(numero(lote, 30, 17), somaDosTitulos(b).raw() / 100);
    }
}

void conferir400(const QStringList& l, const Layout& t, TVORaBoleto& b)
{
    ASSERT_GE(l.size(), 3);
    const bool brb = t.tipo == cobBRB;
    EXPECT_TRUE(brb ? l[0].startsWith(QLatin1StringView("DCB001")) : l[0].startsWith(QLatin1StringView("01REMESSA")))
        << l[0].left(20).toStdString();
    EXPECT_TRUE(l.last().startsWith(u'9'));
    for (qsizetype i = 0; i < l.size(); ++i) {
        // BRB's DCB header and details carry no record number; the trailer does.
        if (brb && i + 1 < l.size())
            continue;
        EXPECT_EQ(numero(l[i], 395, 6), i + 1) << "record number of line " << i + 1;
    }
    EXPECT_EQ(tabela::detalhesDaRemessa(l, t).size() >= b.ListadeBoletos.Count(), true);
    for (const Totais400& x : kTotais400) {
        if (x.tipo != t.tipo)
            continue;
        if (x.posQuantidade) {
            EXPECT_EQ(numero(l.last(), x.posQuantidade, x.tamQuantidade), x.quantidadeDeLinhas ? l.size() : b.ListadeBoletos.Count());
        }
        if (x.posTotal) {
            EXPECT_EQ(numero(l.last(), x.posTotal, x.tamTotal), somaDosTitulos(b).raw() / 100);
        }
    }
}

// The significant digits of an our number, to set a number read back against the one sent (a
// reader may give it in more places, with the payee's account or the year before it and its
// check digit after it, as the bank knows the title).
QString significativos(const QString& n)
{
    const QString d = soDigitos(n);
    qsizetype z = 0;
    while (z + 1 < d.size() && d.at(z) == u'0')
        ++z;
    return d.mid(z);
}

} // namespace

TEST(EstruturaCnab, RemessaDeCadaBancoEmCadaLayout)
{
    for (const Layout& t : tabela::kLayouts) {
        if (!t.remessa)
            continue;
        SCOPED_TRACE(t.nome);
        TVORaBoleto b;
        titulosVariados(b, t);
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        const QString erro = teste::mensagemDe([&] { b.GerarRemessaStream(3, buf); });
        ASSERT_EQ(erro, u"<sem erro>");
        const QByteArray bytes = buf.data();
        ASSERT_TRUE(bytes.endsWith("\r\n"));
        const QStringList l = teste::semFim(bytes);
        for (const QString& x : l) {
            EXPECT_FALSE(x.contains(u'\r') || x.contains(u'\n')) << "a line break inside a record";
            const qsizetype largura = x.size();
            const bool aceita = t.layout == c240 ? largura == 240
                                                 : largura == 400 || (t.tipo == cobBRB && x.startsWith(QLatin1StringView("DCB")) && largura == 39)
                    || (t.tipo == cobBancoPefisa && x.startsWith(u'1') && largura == 710);
            EXPECT_TRUE(aceita) << largura << ": " << x.left(20).toStdString();
        }
        if (t.layout == c240)
            conferir240(l, t, b);
        else
            conferir400(l, t, b);

        if (!t.posNossoNumero)
            continue;
        // The bank's return of the same titles, read back by the same bank.
        const std::vector<teste::Enviado> enviados = teste::enviadosDe(b);
        TVORaBoleto r;
        tabela::configurarCedenteDoLayout(r, t);
        r.LeCedenteRetorno = true;
        ASSERT_EQ(teste::lerRetorno(r, tabela::retornoDoLayout(b, t, l)), u"<sem erro>");
        ASSERT_EQ(r.ListadeBoletos.Count(), static_cast<int>(enviados.size()));
        for (int i = 0; i < r.ListadeBoletos.Count(); ++i) {
            const TVORaTitulo& lido = r.ListadeBoletos[i];
            const teste::Enviado& e = enviados[static_cast<std::size_t>(i)];
            EXPECT_TRUE(significativos(lido.NossoNumero()).contains(significativos(e.nossoNumero)))
                << "sent " << e.nossoNumero.toStdString() << ", read " << lido.NossoNumero().toStdString();
            EXPECT_EQ(lido.ValorDocumento(), e.valor);
            EXPECT_EQ(lido.Vencimento(), e.vencimento);
        }
    }
}
