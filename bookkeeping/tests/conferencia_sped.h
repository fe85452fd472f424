#pragma once
// The register-by-register checker of the SPED files, run over every file the tests write: each
// 9900 count, every X990 and the 9999 total recounted from the lines; with a layout, also the
// number of fields of every register and that every child line follows its parent's subtree.
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace quorel::testes {

// The lines of a file in the single-byte code page, each ended by CR LF, without a byte-order mark.
inline QStringList linhasDoArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    EXPECT_TRUE(b.endsWith("\r\n"));
    EXPECT_FALSE(b.startsWith("\xEF\xBB\xBF"));
    QStringList l = QString::fromLatin1(b).split(QStringLiteral("\r\n"));
    l.removeLast();
    return l;
}

// A layout: the fields after REG of each register, and its parent register (none for a root).
struct LeiauteSped {
    QMap<QString, int> campos;
    QMap<QString, QString> pai;
};

inline bool descendeDe(const LeiauteSped& l, QString registro, const QString& ancestral)
{
    for (int guarda = 0; guarda < 16 && !registro.isEmpty(); ++guarda) {
        if (registro == ancestral) return true;
        registro = l.pai.value(registro);
    }
    return false;
}

// Recomputes every 9900 count and the 9999 total from the file's lines, each X990 from its
// block's lines and, given a layout, every register's field count and place in the tree.
inline void conferirContagens(const QStringList& linhas, const LeiauteSped* leiaute = nullptr)
{
    ASSERT_FALSE(linhas.isEmpty());
    QMap<QString, int> porRegistro;
    for (const QString& l : linhas)
        porRegistro[l.section(u'|', 1, 1)]++;
    int entradas = 0;
    for (const QString& l : linhas) {
        if (!l.startsWith(u"|9900|")) continue;
        ++entradas;
        const QString reg = l.section(u'|', 2, 2);
        EXPECT_EQ(l.section(u'|', 3, 3).toInt(), porRegistro.value(reg)) << l.toStdString();
    }
    EXPECT_EQ(entradas, porRegistro.size()); // every register written has its entry
    ASSERT_TRUE(linhas.last().startsWith(u"|9999|"));
    EXPECT_EQ(linhas.last().section(u'|', 2, 2).toInt(), linhas.size());
    // Each X990 counts the lines of its block.
    for (const QString& l : linhas) {
        static const QRegularExpression fecho(QStringLiteral("^\\|([0-9A-Z])990\\|(\\d+)\\|$"));
        const auto m = fecho.match(l);
        if (!m.hasMatch()) continue;
        const QString bloco = m.captured(1);
        int n = 0;
        for (const QString& x : linhas)
            if (x.mid(1, 1) == bloco) ++n;
        EXPECT_EQ(m.captured(2).toInt(), n) << l.toStdString();
    }
    if (!leiaute) return;
    QString anterior;
    for (qsizetype k = 0; k < linhas.size(); ++k) {
        const QString& l = linhas[k];
        const QString reg = l.section(u'|', 1, 1);
        EXPECT_TRUE(l.startsWith(u'|') && l.endsWith(u'|')) << l.toStdString();
        if (!leiaute->campos.contains(reg)) {
            ADD_FAILURE() << "registro fora do leiaute: " << l.toStdString();
            continue;
        }
        EXPECT_EQ(l.count(u'|') - 2, leiaute->campos.value(reg)) << "campos de " << l.toStdString();
        const QString pai = leiaute->pai.value(reg);
        if (!pai.isEmpty()) {
            EXPECT_TRUE(descendeDe(*leiaute, anterior, pai))
                << "linha " << k + 1 << " (" << reg.toStdString() << ") não segue o seu " << pai.toStdString()
                << ": vem depois de " << anterior.toStdString();
        }
        anterior = reg;
    }
}

// The accountant, supplier, unit and item of the test months of both SPED files (the registers
// of the two writers carry the same field names).
template <class R>
void contadorDeTeste(R& c)
{
    c.NOME = QStringLiteral("CONTADOR");
    c.CPF = QStringLiteral("12345678909");
    c.CRC = QStringLiteral("PR-1");
    c.CEP = QStringLiteral("80010000");
    c.ENDERECO = QStringLiteral("RUA A");
    c.NUM = QStringLiteral("1");
    c.BAIRRO = QStringLiteral("CENTRO");
    c.EMAIL = QStringLiteral("c@x.com");
    c.COD_MUN = 4106902;
}

template <class R>
void fornecedorDeTeste(R& p)
{
    p.COD_PART = QStringLiteral("F1");
    p.NOME = QStringLiteral("FORNECEDOR");
    p.COD_PAIS = QStringLiteral("01058");
    p.CNPJ = QStringLiteral("76676436000167");
    p.COD_MUN = 4106902;
    p.ENDERECO = QStringLiteral("RUA B");
    p.NUM = QStringLiteral("2");
    p.BAIRRO = QStringLiteral("CENTRO");
}

template <class U, class I>
void itemDeTeste(U& u, I& i, const QString& descricao, const QString& genero)
{
    u.UNID = QStringLiteral("UN");
    u.DESCR = QStringLiteral("UNIDADE");
    i.COD_ITEM = QStringLiteral("001");
    i.DESCR_ITEM = descricao;
    i.COD_BARRA = QStringLiteral("7891234567895");
    i.UNID_INV = QStringLiteral("UN");
    i.COD_NCM = QStringLiteral("09012100");
    i.COD_GEN = genero;
    i.ALIQ_ICMS = 18.0;
}

} // namespace quorel::testes
