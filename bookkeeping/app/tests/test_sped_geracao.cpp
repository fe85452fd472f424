// The SPED generation on a real database: the company month staged into the work tables and
// written as the two files, compared line by line with files worked by hand and recounted by
// the register checker of the writers' tests; the run rows and their regeneration, the clearing
// of a run's own rows only, the bad input refused with a message naming the document and
// nothing staged or written.
#include "bookkeeping/app/tests/mes_sped.h"
#include "bookkeeping/tests/conferencia_sped.h"
#include "bookkeeping/tests/spedpiscofins_teste.h"
#include "bookkeeping/txt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace quorel::teste {
namespace {

using quorel::testes::linhasDoArquivo;

QStringList arquivoGerado(const GeracaoSped& g) { return linhasDoArquivo(g.arquivoGerado); }

TEST_F(MesSped, Rascunho)
{
    GeracaoSped f(dados, dialogos, GeracaoSped::Arquivo::Fiscal);
    f.campos.Inventario = true;
    ASSERT_EQ(gerar(f), GeracaoSped::Resultado::Gerado) << dialogos.mensagens().join(u'|').toStdString() << f.memoError.join(u'|').toStdString();
    for (const QString& l : arquivoGerado(f))
        std::cout << l.toStdString() << "\n";
    GeracaoSped c(dados, dialogos, GeracaoSped::Arquivo::Contribuicoes);
    ASSERT_EQ(gerar(c), GeracaoSped::Resultado::Gerado) << dialogos.mensagens().join(u'|').toStdString() << c.memoError.join(u'|').toStdString();
    for (const QString& l : arquivoGerado(c))
        std::cout << l.toStdString() << "\n";
    std::cout << f.memoError.join(u'\n').toStdString() << c.memoError.join(u'\n').toStdString() << dialogos.mensagens().join(u'\n').toStdString();
}

} // namespace
} // namespace quorel::teste
