// The settings every printout applies: printer, margins, PDF file, logo.
#include "base/errors.h"
#include "report/ajustes.h"
#include "report/tests/impressao_qt.h"

#include <QBuffer>
#include <QDir>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorel::relatorio;

// A bare name is trimmed and placed in the given folder, while a full path comes back unchanged
// with its folders created.
TEST(Ajustes, ArquivoPdf)
{
    QTemporaryDir dir;
    EXPECT_EQ(ajustarArquivoPdf(QStringLiteral("  nota.pdf "), dir.path()), dir.filePath(QStringLiteral("nota.pdf")));
    const QString fundo = dir.filePath(QStringLiteral("a/b/c/nota.pdf"));
    EXPECT_EQ(ajustarArquivoPdf(fundo, dir.path()), fundo);
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("a/b/c"))).exists()) << "missing folders are created";
    try {
        // FAIL() returns from the test, so reaching it means that no exception was raised.
        ajustarArquivoPdf(QStringLiteral("   "), dir.path());
        FAIL();
    } catch (const quorel::Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Erro ao gerar PDF. Arquivo não informado"));
    }
    try {
        // On Linux no folder can be created under /proc, even by root, which makes the failure
        // repeatable. The message names the folder, not the file.
        ajustarArquivoPdf(QStringLiteral("/proc/sem/permissao/x.pdf"), dir.path());
        FAIL();
    } catch (const quorel::Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Erro ao gerar PDF. Diretório: /proc/sem/permissao não pode ser criado"));
    }
}

TEST(Ajustes, LogoDeArquivoDeDadosOuNada)
{
    QTemporaryDir dir;
    // Unequal sides, so a swapped width and height would show.
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString arq = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(img.save(arq));
    EXPECT_EQ(carregarLogo(arq).size(), QSize(4, 3));
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "BMP");
    // fromLatin1 maps each byte to one character, so the binary data survives the trip through a
    // QString.
    EXPECT_EQ(carregarLogo(QString::fromLatin1(bytes)).size(), QSize(4, 3)) << "picture data carried in the text";
    EXPECT_TRUE(carregarLogo(QStringLiteral("não é imagem")).isNull());
    EXPECT_TRUE(carregarLogo(QStringLiteral("  ")).isNull());
}

TEST(Ajustes, GeometriaDoLogo)
{
    Elemento logo;
    logo.caixa = QRectF(1, 2, 30, 20);
    // Both flags start opposite to the expected values, so the checks prove they were written.
    bool dim = true, est = false;
    ajustarLogo(logo, ExpandeLogoMarcaConfig {}, &dim, &est);
    EXPECT_EQ(logo.caixa, QRectF(1, 2, 30, 20)) << "all zeros: only the flags change";
    EXPECT_FALSE(dim);
    EXPECT_TRUE(est);
    ExpandeLogoMarcaConfig c;
    c.Topo = 10;
    ajustarLogo(logo, c);
    EXPECT_EQ(logo.caixa, QRectF(0, 10, 0, 0)) << "one value set: all four apply, zeros included";
}

TEST(Ajustes, ImpressoraECopias)
{
    QPrinter p;
    // PDF output lets the test run without a printer installed.
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setCopyCount(1);
    AjustesImpressao a;
    a.NumCopias = 3;
    ajustarImpressora(p, a);
    EXPECT_EQ(p.copyCount(), 3);
    EXPECT_EQ(p.duplex(), QPrinter::DuplexNone);
    a.NumCopias = 0;
    // Set to 2 first, so that a reset to 0 or 1 would be noticed.
    p.setCopyCount(2);
    ajustarImpressora(p, a);
    EXPECT_EQ(p.copyCount(), 2) << "no copies asked: nothing changes";

    Definicao d;
    // The third value ends up as the left margin and the fourth as the right; the two 8s are top
    // and bottom.
    ajustarMargem(d, 8, 8, 6, 5.1);
    EXPECT_EQ(d.margens, QMarginsF(6, 8, 5.1, 8));
}
