#include "testsupport/fontes.h"
#include "admin/etiquetas.h"
#include "app/tests/ambiente.h"
#include "devices/labels/etiqueta.h"
#include "devices/ports/spoolerdriver.h"
#include "testsupport/referencias.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace quorel;

namespace {
struct Etiquetas : teste::DadosConectados {
    EtiquetasLogica logica {dados};
    Etiquetas() { conectar(); }
    int contar(const char* tabela)
    {
        return dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela))).toInt();
    }
};

CampoEtiqueta campoEtq(const char* descricao, int coluna, int linha, const char* fonte)
{
    CampoEtiqueta f;
    f.descricao = QString::fromUtf8(descricao);
    f.coluna = coluna;
    f.linha = linha;
    f.fontes = QString::fromUtf8(fonte);
    f.caracteres = 20;
    f.multHorizontal = 1;
    f.multVertical = 2;
    return f;
}

LayoutEtiqueta gondola()
{
    LayoutEtiqueta l;
    l.descricao = QStringLiteral("GONDOLA");
    l.largura = 50;
    l.altura = 30;
    l.colunas = 2;
    l.barraAltura = 10;
    l.barraLargura = 3;
    l.barraFina = 1;
    l.dpi = QStringLiteral("dpi203");
    l.backfeed = QStringLiteral("bfNone");
    l.porta = QStringLiteral("LPT1");
    l.modelo = QStringLiteral("etqPpla");
    return l;
}

// A printer job as readable text: control bytes as <XX>, one command per line.
QString legivel(const QByteArray& bytes)
{
    QString r;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n')
            r += u'\n';
        else if (u < 0x20 || u >= 0x7F)
            r += QStringLiteral("<%1>").arg(u, 2, 16, QLatin1Char('0')).toUpper();
        else
            r += QLatin1Char(c);
    }
    return r;
}

QByteArray lerArquivoEtq(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// The exchange file's header as shops know it, whatever the machine's locale; numbers with a
// decimal comma, read back the same way.
TEST(Etiquetas, CabecalhoDoArquivoComVirgulaDecimal)
{
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    LayoutEtiqueta l = gondola();
    const QByteArray etq = EtiquetasLogica::exportar(l);
    EXPECT_EQ(etq.split('\n').first(), "CAB|GONDOLA|50|30|0|0|2|0|10|3|1|dpi203|bfNone|LPT1|etqPpla\r");
    l.largura = 50.5;
    l.esquerda = 1.25;
    EXPECT_TRUE(EtiquetasLogica::exportar(l).startsWith("CAB|GONDOLA|50,5|30|1,25|"));
    QLocale::setDefault(antes);

    const std::pair<const char*, double> numeros[] = {{"50,5", 50.5}, {"abc", 0}, {"", 0}, {"7", 7}, {"1,25", 1.25}, {"2.5", 2.5}};
    for (const auto& [texto, valor] : numeros)
        EXPECT_DOUBLE_EQ(EtiquetasLogica::lerNumero(QString::fromUtf8(texto)), valor) << texto;
}

// Export then import gives a second layout with a new code and the same fields and rows, CAMPO
// recomputed from DESCRICAO; removing a layout takes its rows with it.
TEST(Etiquetas, ExportarImportarRemover)
{
    Etiquetas t;
    LayoutEtiqueta l = gondola();
    l.campos = {campoEtq("DESCRIÇÃO", 2, 3, "3"), campoEtq("PREÇO", 2, 12, "A"), campoEtq("CÓDIGO DE BARRA", 20, 5, "1")};
    l.campos[1].campo = QStringLiteral("LIXO"); // recomputed on save
    t.logica.gravar(l);
    ASSERT_GT(l.codigo, 0);
    const LayoutEtiqueta lido = t.logica.carregar(l.codigo);
    EXPECT_EQ(lido.campos.value(1).campo, QStringLiteral("PR_VENDA"));
    EXPECT_EQ(lido.campos.value(2).campo, QStringLiteral("CODBARRA"));

    const QList<int> novos = t.logica.importar(EtiquetasLogica::exportar(lido));
    ASSERT_EQ(novos.size(), 1);
    EXPECT_NE(novos.first(), l.codigo);
    LayoutEtiqueta copia = t.logica.carregar(novos.first());
    copia.codigo = lido.codigo;
    EXPECT_EQ(copia, lido);

    t.logica.remover(l.codigo);
    EXPECT_EQ(t.contar("ETIQUETAS"), 1);
    EXPECT_EQ(t.contar("ETIQUETA_CAMPOS"), 3);
}

// Empty fields stay in their columns; a short line, a sixth row, a row before any header or a file
// of another kind stop the import with the line named, and nothing of the file is kept.
TEST(Etiquetas, ImportacaoCampoVazioELinhasInvalidas)
{
    Etiquetas t;
    const QList<int> codigos = t.logica.importar(
        "CAB|SEM PORTA|40|25|0|0|1|0|8|2|1|dpi300|bfOn||etqZPLII\r\n"
        "DET|X|5|6||10|PRE\xC7O|1|1\r\n");
    ASSERT_EQ(codigos.size(), 1);
    const LayoutEtiqueta l = t.logica.carregar(codigos.first());
    EXPECT_EQ(l.porta, QString());
    EXPECT_EQ(l.modelo, QStringLiteral("etqZPLII"));
    EXPECT_EQ(l.backfeed, QStringLiteral("bfOn"));
    ASSERT_EQ(l.campos.size(), 1);
    EXPECT_EQ(l.campos[0].fontes, QString());
    EXPECT_EQ(l.campos[0].caracteres, 10);
    EXPECT_EQ(l.campos[0].descricao, QStringLiteral("PREÇO")); // Windows-1252 read
    EXPECT_EQ(l.campos[0].campo, QStringLiteral("PR_VENDA"));

    const QByteArray cab = "CAB|G|50|30|0|0|1|0|10|3|1|dpi203|bfNone|LPT1|etqPpla\n";
    const QByteArray det = "DET|DESCRICAO|1|1|2|10|DESCRIÇÃO|1|1\n";
    const std::pair<QByteArray, const char*> ruins[] = {
        {cab + det + "DET|DESCRICAO|1|1|2|10|DESCRIÇÃO|1\n", "linha 3"},
        {"CAB|G|50|30|0|0|1|0|10|3|1|dpi203|bfNone|LPT1\n" + det, "linha 1"},
        {cab + det + det + det + det + det + det, "linha 7"},
        {det + cab, "linha 1"},
        {"<?xml version=\"1.0\"?>\n<NFe/>\n", "não é um arquivo de etiquetas"},
        {"", "não é um arquivo de etiquetas"},
    };
    const int antes = t.contar("ETIQUETAS");
    const int camposAntes = t.contar("ETIQUETA_CAMPOS");
    for (const auto& [arquivo, esperado] : ruins) {
        SCOPED_TRACE(arquivo.toStdString());
        try {
            t.logica.importar(arquivo);
            ADD_FAILURE() << "import accepted";
        } catch (const Erro& e) {
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(esperado))) << e.mensagem().toStdString();
            EXPECT_TRUE(e.mensagem().contains(QStringLiteral("Nada foi importado"))) << e.mensagem().toStdString();
        }
        EXPECT_EQ(t.contar("ETIQUETAS"), antes);
        EXPECT_EQ(t.contar("ETIQUETA_CAMPOS"), camposAntes);
    }
}

// The test print of a two-column layout in each language, to a file port, matched byte for byte
// (as readable text) with the reference jobs: the second column 50 mm to the right of the first,
// the bar code last, PPLA and PPLB sending the first text's font as typed and the others' as a
// number ("A" becomes font 2, "3" stays 3). EPL2 knows fonts "0" to "5" only, so its layout
// names font "2" where the others name "A".
TEST(Etiquetas, ImpressaoDeTesteIgualAReferenciaPorLinguagem)
{
    QTemporaryDir dir;
    LayoutEtiqueta l = gondola();
    // A narrow bar every language accepts (PPLB takes 2 to 4 dots).
    l.barraFina = 2;
    const std::pair<const char*, const char*> modelos[] = {
        {"etqPpla", "A"}, {"etqPplb", "A"}, {"etqZPLII", "A"}, {"etqEpl2", "2"}, {"etqEscLabel", "A"}};
    for (const auto& [modelo, fontePreco] : modelos) {
        SCOPED_TRACE(modelo);
        l.campos = {campoEtq("DESCRIÇÃO", 2, 3, "3"), campoEtq("PREÇO", 2, 12, fontePreco),
                    campoEtq("CÓDIGO DE BARRA", 20, 5, "1"), campoEtq("REFERÊNCIA", 30, 12, "3")};
        const QString arquivo = dir.filePath(QString::fromLatin1(modelo) + QStringLiteral(".prn"));
        l.modelo = QString::fromLatin1(modelo);
        l.porta = QStringLiteral("FILE:") + arquivo;
        TVORaETQ etq;
        EtiquetasLogica::imprimirTeste(l, etq, 2);
        EXPECT_FALSE(etq.Ativo());
        const QString diferenca = teste::compararComReferencia(caminhoFonte(u"/admin/tests/golden"),
                                                               QStringLiteral("etiqueta_teste_%1.txt").arg(QLatin1String(modelo)),
                                                               legivel(lerArquivoEtq(arquivo)));
        EXPECT_TRUE(diferenca.isEmpty()) << diferenca.toStdString();
    }
}

// What the preview shows is what the test print follows: columns by COLUNAS (none above 3, so
// the job holds only its start and end), the bar code at its row's place.
TEST(Etiquetas, PreviaPorNumeroDeColunas)
{
    LayoutEtiqueta l = gondola();
    l.campos = {campoEtq("CÓDIGO DE BARRA", 20, 5, "1"), campoEtq("DESCRIÇÃO", 2, 3, "3")};
    const std::pair<int, qsizetype> casos[] = {{0, 2}, {1, 2}, {2, 4}, {3, 6}, {4, 0}, {-1, 0}};
    for (const auto& [colunas, elementos] : casos) {
        l.colunas = colunas;
        EXPECT_EQ(EtiquetasLogica::previa(l).size(), elementos) << colunas;
    }
    l.colunas = 3;
    const QList<ElementoPrevia> p = EtiquetasLogica::previa(l);
    // Column two's texts and bar code, in print order: the text of row 2, then the bar code of row 1.
    EXPECT_EQ(p[2].coluna, 1);
    EXPECT_EQ(p[2].texto, QStringLiteral("MELANCIA"));
    EXPECT_EQ(p[2].indice, 1);
    EXPECT_TRUE(p[3].barras);
    EXPECT_EQ(p[3].texto, QStringLiteral("9788543105933"));
    EXPECT_EQ(p[3].indice, 0);

    QTemporaryDir dir;
    const auto job = [&](int colunas, const QList<CampoEtiqueta>& campos) {
        l.colunas = colunas;
        l.campos = campos;
        l.porta = QStringLiteral("FILE:") + dir.filePath(QStringLiteral("j%1.prn").arg(colunas));
        TVORaETQ etq;
        EtiquetasLogica::imprimirTeste(l, etq, 1);
        return lerArquivoEtq(dir.filePath(QStringLiteral("j%1.prn").arg(colunas)));
    };
    const QByteArray vazio = job(1, {});
    EXPECT_FALSE(vazio.isEmpty());
    EXPECT_EQ(job(4, {campoEtq("DESCRIÇÃO", 2, 3, "3")}), vazio);
}

// The ports offered: each print queue as "RAW:" + its name, after the serial ports found.
TEST(Etiquetas, PortasComAsFilasDeImpressao)
{
    TVORaDeviceRaw::DefinirSpooler([] { return QList<ImpressoraSpooler> {{QStringLiteral("Zebra"), false},
                                                                         {QStringLiteral("Argox_OS214"), true}}; },
                                   nullptr);
    const QStringList portas = EtiquetasLogica::portas();
    TVORaDeviceRaw::DefinirSpooler(nullptr, nullptr);
    const qsizetype zebra = portas.indexOf(QStringLiteral("RAW:Zebra"));
    ASSERT_GE(zebra, 0) << portas.join(u',').toStdString();
    EXPECT_EQ(portas.value(zebra + 1), QStringLiteral("RAW:Argox_OS214"));
    for (qsizetype i = 0; i < zebra; ++i)
        EXPECT_FALSE(portas[i].startsWith(QStringLiteral("RAW:"))) << portas[i].toStdString();
}
