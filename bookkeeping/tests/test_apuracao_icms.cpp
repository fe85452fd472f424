// The month's ICMS assessment kept while the analytic lines are written: debits and credits by the
// first digit of the CFOP (the transfers of balance and the exits on a fiscal printer apart), the
// balance carried, the obligation left for the accountant to date, and the substitution by state.
#include "bookkeeping/apuracao_icms.h"
#include "bookkeeping/tests/empresa_spedfiscal.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorel::testes {
namespace {

Currency v(const char* s) { return Currency::parse(QString::fromLatin1(s)).value(); }

TEST(ApuracaoIcms, DebitosECreditosPeloCfopESubstituicaoPorUf)
{
    TVORaSPEDFiscal s;
    empresaDoMes(s);
    s.Bloco_E.LimpaRegistros(); // block E from the assessment alone
    spedfiscal::ApuracaoIcms a;
    a.saldoCredorAnterior = v("5");
    a.somar(QStringLiteral("5102"), v("180"), Currency(), QString(), QStringLiteral("00"));
    a.somar(QStringLiteral("6102"), v("12"), Currency(), QStringLiteral("SC"), QStringLiteral("00"));
    a.somar(QStringLiteral("5929"), v("18"), Currency(), QString(), QStringLiteral("00")); // also on a fiscal printer
    a.somar(QStringLiteral("1102"), v("90"), Currency(), QString(), QStringLiteral("00"));
    a.somar(QStringLiteral("1605"), v("7"), Currency(), QString(), QStringLiteral("00")); // a balance received: a debit
    a.somar(QStringLiteral("5605"), v("3"), Currency(), QString(), QStringLiteral("00")); // a balance sent: a credit
    a.somar(QStringLiteral("5102"), v("50"), Currency(), QString(), QStringLiteral("01")); // extemporaneous
    a.somar(QStringLiteral("5401"), v("10"), v("20"), QString(), QStringLiteral("00")); // substitution withheld here
    a.somar(QStringLiteral("6401"), v("10"), v("15"), QStringLiteral("SC"), QStringLiteral("00"));
    a.somar(QStringLiteral("1411"), Currency(), v("4"), QString(), QStringLiteral("00")); // a return of it
    a.preencher(s.Bloco_E, QDate(2026, 11, 1), QDate(2026, 11, 30), QStringLiteral("PR"));
    // Debits 180 + 12 + 7 + 10 + 10 = 219; credits 90 + 3 = 93, plus 5 carried: 121 to pay.
    EXPECT_EQ(a.debitos(), v("219"));
    EXPECT_EQ(a.creditos(), v("93"));
    EXPECT_EQ(a.aRecolher(), v("121"));
    // Without the due days and revenue codes the obligations miss their settings, each named once.
    EXPECT_TRUE(a.pendencias.isEmpty()) << a.pendencias.join(u'|').toStdString();
    EXPECT_EQ(a.faltas, (QStringList {"Dia do vencimento do ICMS", "Código de receita do ICMS", "Dia do vencimento do ICMS ST", "Código de receita do ICMS ST"}));
    // With them: the day of the following month (31 kept within a shorter month) and the codes.
    a.proprio = {31, QStringLiteral("1015")};
    a.substituicao = {9, QStringLiteral("1031")};
    s.Bloco_E.LimpaRegistros();
    a.preencher(s.Bloco_E, QDate(2026, 11, 1), QDate(2026, 11, 30), QStringLiteral("PR"));
    EXPECT_TRUE(a.faltas.isEmpty()) << a.faltas.join(u'|').toStdString();
    QTemporaryDir dir;
    s.SetArquivo(dir.filePath(QStringLiteral("efd.txt")));
    s.SaveFileTXT();
    const QStringList l = linhasDoArquivo(dir.filePath(QStringLiteral("efd.txt")));
    const QStringList e = [&] {
        QStringList b;
        for (const QString& x : l)
            if (x.startsWith(u"|E"))
                b << x;
        return b;
    }();
    EXPECT_EQ(e, (QStringList {
                     "|E001|0|",
                     "|E100|01112026|30112026|",
                     "|E110|219,00|0,00|0,00|0,00|93,00|0,00|0,00|0,00|5,00|121,00|0,00|121,00|0,00|0,00|",
                     "|E116|000|121,00|31122026|1015|||||112026|",
                     "|E200|PR|01112026|30112026|",
                     "|E210|1|0,00|4,00|0,00|0,00|0,00|20,00|0,00|0,00|16,00|0,00|16,00|0,00|0,00|",
                     "|E250|002|16,00|09122026|1031|||||112026|",
                     "|E200|SC|01112026|30112026|",
                     "|E210|1|0,00|0,00|0,00|0,00|0,00|15,00|0,00|0,00|15,00|0,00|15,00|0,00|0,00|",
                     "|E250|999|15,00|09122026|1031|||||112026|",
                     "|E990|11|",
                 }));
    conferirContagens(l);
}

} // namespace
} // namespace quorel::testes
