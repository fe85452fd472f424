// EFD-Contribuições: a run that fails after it started keeps the previous file whole; the next
// run replaces it.
#include "bookkeeping/spedpiscofins.h"
#include "bookkeeping/tests/spedpiscofins_teste.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::testes;
using namespace quorel::spedpiscofins;

TEST(SpedPisCofinsArquivoAoLado, ArquivoAnteriorIntactoQuandoAGeracaoFalha)
{
    QTemporaryDir dir;
    const QString alvo = dir.filePath(QStringLiteral("efd.txt"));
    {
        QFile f(alvo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ANTERIOR\r\n");
    }
    TVORaSPEDPisCofins c;
    c.SetArquivo(alvo);
    // With batches of two lines, output has begun by the time the C170 is reached, so the error
    // strikes in the middle of a run.
    c.LinhasBuffer = 2;
    minimo(c);
    c.Bloco_C.RegistroC170New().VL_BC_PIS = QStringLiteral("abc");
    EXPECT_THROW(c.SaveFileTXT(), Erro);
    QFile f(alvo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "ANTERIOR\r\n");
    // The listing also catches a partial or temporary file left beside the target.
    EXPECT_EQ(arquivosEm(dir), QStringList({"efd.txt"}));
    f.close();
    // The same object is filled again, so a failed run must leave it usable for the next one.
    minimo(c);
    c.SaveFileTXT();
    EXPECT_TRUE(linhasDoArquivo(alvo).first().startsWith(u"|0000|"));
}
