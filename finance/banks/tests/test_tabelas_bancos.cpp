// Every bank's occurrence, reason and instruction tables as the users and the readers see them:
// for each bank kind and layout, what each occurrence code reads as, the code and text of each
// kind, what each remittance code reads back as and is written as, the texts of the other-data
// complements and the text of every reason under every kind. The readings were taken once from
// the tables as first written, one digest for each bank, layout and part, in
// golden/tabelas_bancos.txt: a table held once for several banks, with each bank's own rows on
// top, must read for each bank exactly as its own copy did. QUOREL_TABELAS_LIDAS=<folder> writes
// every reading there, one file a bank, layout and part, to be compared line by line (reasons that
// read as no text or as "Outros Motivos" left out).
#include "finance/banks/banco.h"
#include "finance/banks/boleto.h"
#include "apoio.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTextStream>

#include <initializer_list>

using namespace quorel;
using namespace quorel::bancos;

namespace {

// The codes a reason is looked up by: every number up to 399 (the three-digit codes of the tables
// stop at 356) and the longer codes some banks word (fees, protest and payer's claims).
QList<int> codigosDeMotivo()
{
    QList<int> c;
    for (int i = 0; i < 400; ++i)
        c.append(i);
    for (int i : {999, 1156, 1313, 1321, 1339, 1347, 1354, 1362, 1370, 1388, 1396, 1404, 1412, 1420, 1438, 1446, 1453,
                  1461, 1479, 1487, 1495, 1503, 1610, 1719, 1727, 1735, 1750, 1768, 1776, 1784, 1792, 1800, 1818, 1826,
                  1834, 1842, 2261, 3103, 3111, 3129, 3137, 3145, 3152, 3160, 3178, 3186, 3194, 3202, 3210, 3228, 3236,
                  3244, 3251, 3269, 3277, 3285, 3293, 3301, 3319, 3327, 3335, 3343, 3350, 3368, 3376, 3384, 3392, 3400,
                  3418, 3426, 3434, 3442, 3459, 3467, 3475, 3483, 3491, 3509, 3517, 3525, 3533, 3541, 3558, 3566, 3574,
                  3582, 3590, 3608, 3616, 3624, 3632, 3640, 3657, 3665, 3673, 3681, 3699, 3707, 3715, 3723, 3731, 3749,
                  3756, 3764, 3772, 3780, 3798, 3806, 3814, 3822, 3830, 3848, 3855, 3863, 3871, 3889, 3897, 3905, 3913,
                  3921, 3939, 3947, 3954, 3962, 3970, 3988, 6007, 6015, 6023, 6031, 6049, 6056, 6064, 6072, 6080, 6098,
                  6106, 6114, 6122, 6130, 6148, 6155, 6163, 6171, 6379, 6478, 6486, 6494, 6502, 6510, 6528, 6536, 6544,
                  6551, 6569, 6577, 6585, 6593, 6601, 6618, 6627, 6635, 6643, 9021, 9024, 9036, 9052, 9090, 9105, 9210,
                  9238, 9239, 9999})
        c.append(i);
    return c;
}

// The reasons the banks that read them by their text are asked by: one and two characters, letters
// or digits, blank and empty, and three digits.
QStringList codigosDeMotivoEmTexto()
{
    const QString sinais = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QStringList c {QString(), QStringLiteral(" "), QStringLiteral("  ")};
    for (QChar a : sinais) {
        c.append(QString(a));
        for (QChar b : sinais)
            c.append(QString(a) + b);
    }
    for (int i = 0; i < 400; ++i)
        c.append(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')));
    return c;
}

// The banks whose reasons are read by their text (the others answer them by their number alone).
bool leMotivoEmTexto(TVORaTipoCobranca tipo)
{
    for (TVORaTipoCobranca t : {cobBancoABCBrasil, cobBanrisul, cobBancoCresolSCRS, cobBancoCresol, cobBancoOriginal, cobSicred})
        if (t == tipo)
            return true;
    return false;
}

// What a lookup gives, or the message it stops with.
template <typename F>
QString lido(F&& f)
{
    try {
        return f();
    } catch (const std::exception& e) {
        return QStringLiteral("! ") + QString::fromUtf8(e.what());
    }
}

// The reading of one bank kind in one layout, part by part.
QMap<QString, QString> leituraDasTabelas(TVORaTipoCobranca tipo, TVORaLayoutRemessa layout)
{
    static const QList<int> motivos = codigosDeMotivo();
    static const QStringList motivosEmTexto = codigosDeMotivoEmTexto();
    TVORaBoleto b;
    b.Banco().setTipoCobranca(tipo);
    b.LayoutRemessa = layout;
    TVORaBancoClass& k = b.Banco().BancoClass();
    QMap<QString, QString> partes;
    QString& ocorrencias = partes[QStringLiteral("ocorrencias")];
    for (int c = 0; c < 1000; ++c)
        ocorrencias += QStringLiteral("%1 %2\n").arg(c).arg(lido([&] { return NomeTipoOcorrencia(k.CodOcorrenciaToTipo(c)); }));
    QString& tipos = partes[QStringLiteral("tipos")];
    QString& remessa = partes[QStringLiteral("remessa")];
    QString& motivo = partes[QStringLiteral("motivos")];
    QString& motivoEmTexto = partes[QStringLiteral("motivos_em_texto")];
    const bool emTexto = leMotivoEmTexto(tipo);
    for (int i = 0; i < kQtdTiposOcorrencia; ++i) {
        const auto t = static_cast<TVORaTipoOcorrencia>(i);
        const QString nome = NomeTipoOcorrencia(i);
        tipos += QStringLiteral("%1 [%2] [%3]\n")
                     .arg(nome, lido([&] { return k.TipoOCorrenciaToCod(t); }),
                          lido([&] { return k.TipoOcorrenciaToDescricao(t); }));
        remessa += QStringLiteral("%1 [%2]\n").arg(nome, lido([&] { return k.TipoOcorrenciaToCodRemessa(t); }));
        // Appended piece by piece, the same line "%1 %2 [%3]\n" would make: hundreds of thousands of
        // lines a bank, where formatting each through arg() cost most of the test's time.
        for (int c : motivos) {
            motivo += nome;
            motivo += u' ';
            motivo += QString::number(c);
            motivo += u" [";
            motivo += lido([&] { return k.CodMotivoRejeicaoToDescricao(t, c); });
            motivo += u"]\n";
        }
        for (const QString& c : emTexto ? motivosEmTexto : QStringList())
            motivoEmTexto += QStringLiteral("%1 %2 [%3]\n").arg(nome, c, lido([&] { return k.CodMotivoRejeicaoToDescricao(t, c); }));
    }
    for (int c = 0; c < 1000; ++c)
        remessa += QStringLiteral("%1 %2\n").arg(c).arg(lido([&] { return NomeTipoOcorrencia(k.CodOcorrenciaToTipoRemessa(c)); }));
    QString& complementos = partes[QStringLiteral("complementos")];
    for (int i = TCompDesconto; i <= TCompCancelaNegativacaoAutomatica; ++i) {
        const auto c = static_cast<TVORaComplementoOcorrenciaOutrosDados>(i);
        complementos += QStringLiteral("%1 [%2] [%3]\n")
                            .arg(i)
                            .arg(lido([&] { return k.CompOcorrenciaOutrosDadosToCodigo(c); }),
                                 lido([&] { return k.CompOcorrenciaOutrosDadosToDescricao(c); }));
    }
    return partes;
}

QString resumo(const QString& texto)
{
    return QString::fromLatin1(QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha256).toHex());
}

TEST(TabelasDosBancos, CadaBancoLeSuasTabelasComoAsEscreveu)
{
    const QString referencia = caminhoFonte(u"/finance/banks/tests/golden/tabelas_bancos.txt");
    const QString pasta = qEnvironmentVariable("QUOREL_TABELAS_LIDAS");
    QString atual;
    for (int i = 0; i < kQtdTiposCobranca; ++i)
        for (TVORaLayoutRemessa layout : {c240, c400}) {
            const auto tipo = static_cast<TVORaTipoCobranca>(i);
            const QString nome = NomeTipoCobranca(i) + (layout == c240 ? u"/240" : u"/400");
            const QMap<QString, QString> partes = leituraDasTabelas(tipo, layout);
            for (auto p = partes.cbegin(); p != partes.cend(); ++p)
                atual += QStringLiteral("%1 %2 %3\n").arg(nome, p.key(), resumo(p.value()));
            if (qEnvironmentVariableIsSet("QUOREL_TABELAS_LIDAS")) {
                QDir().mkpath(pasta);
                for (auto p = partes.cbegin(); p != partes.cend(); ++p) {
                    QFile f(pasta + u'/' + QString(nome).replace(u'/', u'_') + u'_' + p.key() + u".txt");
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                    // Reasons without a text of their own are left out of the file (not of the digest).
                    for (const QString& l : p.value().split(u'\n'))
                        if (!l.endsWith(u"[]") && !l.endsWith(u" - Outros Motivos]"))
                            f.write((l + u'\n').toUtf8());
                }
            }
        }
    if (qEnvironmentVariableIsSet("QUOREL_REGRAVAR_REFERENCIAS")) {
        QFile g(referencia);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(atual.toUtf8());
    }
    QFile g(referencia);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QStringList esperadas = QString::fromUtf8(g.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList lidas = atual.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lidas.size(), esperadas.size());
    for (qsizetype i = 0; i < lidas.size(); ++i)
        EXPECT_EQ(lidas[i], esperadas[i]) << "QUOREL_TABELAS_LIDAS=<pasta> writes each part in full";
}

} // namespace
