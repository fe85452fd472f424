// Typed text can hold the delimiter "|", line breaks and other control characters: the writers
// clean every text field themselves, so the files keep their fields, their lines and their
// closing counts whatever a name or a description holds.
#include "bookkeeping/spedfiscal_linha.h"
#include "bookkeeping/tests/texto_nos_arquivos.h"
#include "testsupport/fontes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRandomGenerator>

using namespace quorel;

namespace {

QString juntar(const QStringList& l) { return l.join(u'\n'); }

} // namespace

// The cleaning of one field, by every route a text takes (the line builder, its sized form, the
// formatter's LFill and RFill), with and without trimming: a run of forbidden characters with the
// spaces around it is one space between words and nothing at the ends.
TEST(TextoNosArquivos, CampoSemDelimitadorNemQuebraDeLinha)
{
    struct Caso {
        const char* texto;
        const char* limpo; // without trimming
        const char* limpoAparado; // with trimming
    };
    const Caso casos[] = {
        {"CABO USB | 1M", "CABO USB 1M", "CABO USB 1M"},
        {"12345|6789", "12345 6789", "12345 6789"},
        {"12345\r\n6789", "12345 6789", "12345 6789"},
        {"12345\n", "12345", "12345"},
        {"|INICIO", "INICIO", "INICIO"},
        {"A\tB\x7f"
         "C",
         "A B C", "A B C"},
        {"  A | B  ", "  A B  ", "A B"},
        {"||", "", ""},
        {"\r\n|9999|488|", "9999 488", "9999 488"},
        {"SEM NADA A LIMPAR", "SEM NADA A LIMPAR", "SEM NADA A LIMPAR"},
        {"\xc3\x81GUA\xc2\x85"
         "FRIA",
         "\xc3\x81GUA FRIA", "\xc3\x81GUA FRIA"},
        {"LINHA\xe2\x80\xa8"
         "OUTRA",
         "LINHA OUTRA", "LINHA OUTRA"},
    };
    for (const bool aparar : {false, true}) {
        TVORaTXTClass t;
        t.Delimitador = QStringLiteral("|");
        t.TrimString = aparar;
        for (const Caso& c : casos) {
            const QString texto = QString::fromUtf8(c.texto);
            const QString campo = u'|' + QString::fromUtf8(aparar ? c.limpoAparado : c.limpo);
            SCOPED_TRACE(std::string(c.texto) + (aparar ? " (aparado)" : ""));
            // The builder opens its line with an empty register field: the field is what follows.
            EXPECT_EQ(sped::Linha(t, QString()).T(texto).texto().mid(1), campo);
            EXPECT_EQ(sped::Linha(t, QString()).T(c.texto).texto().mid(1), campo);
            EXPECT_EQ(t.LFill(texto), campo);
            EXPECT_EQ(t.RFill(texto), campo);
            // A sized field is cleaned before it is cut or padded.
            EXPECT_EQ(sped::Linha(t, QString()).T(texto, 4).texto().mid(1), t.LFill(texto, 4));
            EXPECT_FALSE(sped::Linha(t, QString()).T(texto, 4).texto().mid(2).contains(u'|'));
        }
    }
}

// The issue's own texts in each writer, then the seed corpus of the fuzz target, then random
// texts built from the characters that break files (delimiter, CR, LF, tab, DEL, C1, line
// separator, accents, a character outside the 16-bit plane): each file keeps its structure.
TEST(TextoNosArquivos, ArquivosMantemCamposELinhas)
{
    const QStringList proprios[] = {
        {QStringLiteral("CABO USB | 1M")},
        {QStringLiteral("12345|6789")},
        {QStringLiteral("12345\r\n6789")},
        {QStringLiteral("\n|9999|488|\r\n")},
        {QString::fromUtf8("\xf0\x9f\x98\x80 CAF\xc3\x89 \xf0\x9f\x98\x80")},
        {QString()},
    };
    for (const QStringList& t : proprios)
        EXPECT_EQ(juntar(testes::conferirTextoNosArquivos(t)), QString()) << t.first().toStdString();

    const QDir sementes(caminhoFonte(u"/fuzz/sementes/sped_campos"));
    const QStringList arquivos = sementes.entryList(QDir::Files);
    ASSERT_FALSE(arquivos.isEmpty());
    for (const QString& a : arquivos) {
        QFile f(sementes.filePath(a));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << a.toStdString();
        EXPECT_EQ(juntar(testes::conferirTextoNosArquivos(testes::textosDosBytes(f.readAll()))), QString()) << a.toStdString();
    }

    const char16_t pecas[] = {u'|', u'\r', u'\n', u'\t', 0x7F, 0x85, 0x2028, u' ', u'A', u'9', 0xC1, 0xE7};
    QRandomGenerator r(140);
    for (int rodada = 0; rodada < 60; ++rodada) {
        QStringList textos;
        const int quantos = 1 + r.bounded(14);
        for (int k = 0; k < quantos; ++k) {
            QString t;
            const int tamanho = r.bounded(70);
            for (int c = 0; c < tamanho; ++c) {
                if (r.bounded(20) == 0)
                    t += QString::fromUtf8("\xf0\x9f\x98\x80");
                else
                    t += QChar(pecas[r.bounded(int(std::size(pecas)))]);
            }
            textos << t;
        }
        EXPECT_EQ(juntar(testes::conferirTextoNosArquivos(textos)), QString()) << rodada;
    }
}
