// The writer's whole text, alerts included, for documents of many shapes (every tax group, accents,
// the XML specials, blanks and line breaks, amounts from a cent to billions, indented and not),
// against the text recorded in escrita_variada.txt: the writer's faster paths must not change a byte.
#include "testsupport/fontes.h"
#include "escrita_variada.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quorel;

TEST(NFeEscritaVariada, WholeTextOfVariedDocumentsIsAsRecorded)
{
    QFile f(caminhoFonte(u"/fiscal/nfe/tests/escrita_variada.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList gravados = QString::fromUtf8(f.readAll()).split(teste::kSeparadorNotas);
    ASSERT_EQ(gravados.size(), qsizetype(teste::kNotasVariadas));
    for (unsigned semente = 1; semente <= teste::kNotasVariadas; ++semente) {
        const QString escrito = teste::escritaVariada(semente);
        const QString& gravado = gravados[semente - 1];
        if (escrito == gravado) continue;
        // The first difference and its surroundings, rather than two whole documents.
        qsizetype i = 0;
        while (i < escrito.size() && i < gravado.size() && escrito[i] == gravado[i])
            ++i;
        ADD_FAILURE() << "seed " << semente << ", from character " << i << ":\n  written:  "
                      << escrito.mid(std::max<qsizetype>(0, i - 80), 200).toStdString() << "\n  recorded: "
                      << gravado.mid(std::max<qsizetype>(0, i - 80), 200).toStdString();
    }
}

// The same documents written twice by one writer give the same text (the buffers it reuses from
// one field to the next leave nothing behind).
TEST(NFeEscritaVariada, OneWriterTwiceGivesTheSameText)
{
    for (unsigned semente = 1; semente <= 6; ++semente) {
        TNFe n = teste::notaVariada(semente);
        TNFeW w(n);
        w.Gerador.Opcoes.IdentarXML = semente % 2 == 1;
        w.GerarXml();
        const QString primeira = w.Gerador.ArquivoFormatoXML;
        w.GerarXml();
        EXPECT_EQ(w.Gerador.ArquivoFormatoXML, primeira) << "seed " << semente;
        EXPECT_EQ(primeira + u'\n' + w.Gerador.ListaDeAlertas.join(u'\n'), teste::escritaVariada(semente));
    }
}
