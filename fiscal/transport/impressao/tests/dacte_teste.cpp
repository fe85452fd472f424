/*
 * Builds the CT-e models and keys the DACTE tests start from, and flattens a laid-out document
 * into one string per page. The authorised CT-e is the fixture with production and protocol data
 * set over it. Each call reads the XML afresh, so a test may change its copy freely.
 */
#include "dacte_teste.h"

#include "fiscal/core/tables/chave.h"
#include "testsupport/fontes.h"
#include "fiscal/transport/cte/leitura.h"

#include <QFile>

namespace dacte_teste {

using namespace quorel;
using namespace quorel::cte;

QString compartilhado()
{
    return caminhoFonte();
}

TCTe cteDaFixture()
{
    QFile f(compartilhado() + QStringLiteral("/fixtures/xml/cte/43120178408960000182570010000000041000000047-cte.xml"));
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("fixture ausente: ") + f.fileName());
    TCTe c;
    TCTeR r(c);
    // Arquivo takes the XML text itself here, not a path.
    r.Leitor.Arquivo = QString::fromUtf8(f.readAll());
    r.LerXml();
    return c;
}

TCTe cteAutorizado()
{
    TCTe c = cteDaFixture();
    c.ide.tpAmb = TpcnTipoAmbiente::taProducao;
    c.procCTe.cStat = 100;
    c.procCTe.nProt = QStringLiteral("143120000012345");
    c.procCTe.dhRecbto = QDateTime(QDate(2012, 1, 6), QTime(17, 30, 1));
    return c;
}

QString chaveValida(int modelo, int numero, int tpEmis)
{
    // 6 + 14 + 2 + 3 + 9 + 1 + 8 = 43 digits, the check digit making 44; this needs a two-digit
    // model and a one-digit tpEmis.
    const QString k = QStringLiteral("431201") + QStringLiteral("78408960000182") + QString::number(modelo) + QStringLiteral("001")
        + QString::number(numero).rightJustified(9, QLatin1Char('0')) + QString::number(tpEmis) + QStringLiteral("00000004");
    int dv = 0;
    GerarDigito(dv, k);
    return k + QString::number(dv);
}

QStringList textos(const relatorio::Documento& d)
{
    QStringList r;
    for (const relatorio::Pagina& p : d.paginas) {
        QStringList t;
        // Only text operations count, in drawing order, which need not be reading order.
        for (const relatorio::Operacao& op : p.operacoes)
            if (op.tipo == relatorio::TipoOperacao::Texto)
                t << op.linhas.join(QLatin1Char('\n'));
        r << t.join(QLatin1Char('\n'));
    }
    return r;
}

} // namespace dacte_teste
