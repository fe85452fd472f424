/*
 * Provides the shared steps of the tests of this writer: fill a TVORaSPEDPisCofins, save it, read
 * the lines back and compare them with a layout chosen by version. gerar ties these together: the
 * caller's function fills the object, for which minimo gives a starting point, and the version
 * found in register 0000 selects the table that leiauteContribuicoes builds for conferir. doBloco
 * and linhaDe then pick lines out of the result. Further helpers deal with failures, comparing the
 * text of a raised Erro and looking at which files are left in a folder.
 */
#pragma once
// What the EFD-Contribuições tests share: the layout the checker recounts every file against
// (field counts and parents of each register), the smallest complete month and a generation
// into a temporary folder that returns the lines and the messages of OnError.
#include "bookkeeping/spedpiscofins.h"
#include "bookkeeping/tests/conferencia_sped.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>

namespace quorel::testes {

using namespace quorel::spedpiscofins;

// Meant for literals written in a test: value() is taken without looking at whether the parse
// succeeded, so the text has to be a valid number.
inline Currency dec(const char* s) { return Currency::parse(QString::fromLatin1(s)).value(); }

// Field counts after REG and the parent of every register this writer knows, per version.
inline LeiauteSped leiauteContribuicoes(TVORaCodVer versao)
{
    LeiauteSped l;
    // The comparisons here and in the rows below go by the order of the enumerators, so
    // TVORaCodVer has to list the versions from oldest to newest. With vlVersao310, 0110 has 4
    // fields, M210 and M610 have 15, and C500 still has 13 because its fourteenth field starts at
    // vlVersao320.
    const bool regimeNo0110 = versao >= TVORaCodVer::vlVersao201;
    const QList<std::tuple<const char*, int, const char*>> tabela = {
        {"0000", 13, ""},
        {"0001", 1, "0000"},
        {"0035", 3, "0001"},
        {"0100", 13, "0001"},
        {"0110", regimeNo0110 ? 4 : 3, "0001"},
        {"0111", 5, "0110"},
        {"0120", 2, "0001"},
        {"0140", 8, "0001"},
        {"0145", 5, "0140"},
        {"0150", 12, "0140"},
        {"0190", 2, "0140"},
        {"0200", 11, "0140"},
        {"0205", 4, "0200"},
        {"0206", 1, "0200"},
        {"0208", 3, "0200"},
        {"0400", 2, "0140"},
        {"0450", 2, "0140"},
        {"0500", 8, "0001"},
        {"0600", 3, "0001"},
        {"0900", 14, "0001"},
        {"0990", 1, "0001"},
        {"C010", 2, "C001"},
        {"C100", 28, "C010"},
        {"C110", 2, "C100"},
        {"C111", 2, "C100"},
        {"C120", 5, "C100"},
        {"C170", 36, "C100"},
        {"C175", 17, "C100"},
        {"C180", 7, "C010"},
        {"C181", 10, "C180"},
        {"C185", 10, "C180"},
        {"C188", 2, "C180"},
        {"C190", 7, "C010"},
        {"C191", 11, "C190"},
        {"C195", 11, "C190"},
        {"C198", 2, "C190"},
        {"C199", 5, "C190"},
        {"C380", 7, "C010"},
        {"C381", 9, "C380"},
        {"C385", 9, "C380"},
        {"C395", 7, "C010"},
        {"C396", 13, "C395"},
        {"C400", 4, "C010"},
        {"C405", 6, "C400"},
        {"C481", 9, "C405"},
        {"C485", 9, "C405"},
        {"C489", 2, "C400"},
        {"C490", 3, "C010"},
        {"C491", 10, "C490"},
        {"C495", 10, "C490"},
        {"C499", 2, "C490"},
        {"C500", versao >= TVORaCodVer::vlVersao320 ? 14 : 13, "C010"},
        {"C501", 7, "C500"},
        {"C505", 7, "C500"},
        {"C509", 2, "C500"},
        {"C600", 21, "C010"},
        {"C601", 6, "C600"},
        {"C605", 6, "C600"},
        {"C609", 2, "C600"},
        {"C800", 16, "C010"},
        {"C810", 12, "C800"},
        {"C820", 12, "C800"},
        {"C830", 2, "C800"},
        {"C860", 5, "C010"},
        {"C870", 13, "C860"},
        {"C880", 12, "C860"},
        {"C890", 2, "C860"},
        {"A010", 1, "A001"},
        {"A100", 20, "A010"},
        {"A110", 2, "A100"},
        {"A111", 2, "A100"},
        {"A120", 8, "A100"},
        {"A170", 17, "A100"},
        {"D010", 1, "D001"},
        {"D100", 22, "D010"},
        {"D101", 8, "D100"},
        {"D105", 8, "D100"},
        {"D111", 2, "D100"},
        {"D200", 10, "D010"},
        {"D201", 6, "D200"},
        {"D205", 6, "D200"},
        {"D209", 2, "D200"},
        {"D300", 18, "D010"},
        {"D309", 2, "D300"},
        {"D350", 22, "D010"},
        {"D359", 2, "D350"},
        {"D500", 21, "D010"},
        {"D501", 7, "D500"},
        {"D505", 7, "D500"},
        {"D509", 2, "D500"},
        {"D600", 18, "D010"},
        {"D601", 8, "D600"},
        {"D605", 8, "D600"},
        {"D609", 2, "D600"},
        {"F010", 1, "F001"},
        {"F100", 18, "F010"},
        {"F111", 2, "F100"},
        {"F120", 17, "F010"},
        {"F129", 2, "F120"},
        {"F130", 20, "F010"},
        {"F139", 2, "F130"},
        {"F150", 13, "F010"},
        {"F200", 21, "F010"},
        {"F205", 17, "F200"},
        {"F210", 10, "F200"},
        {"F211", 2, "F200"},
        {"F500", 15, "F010"},
        {"F509", 2, "F500"},
        {"F510", 15, "F010"},
        {"F519", 2, "F510"},
        {"F525", 10, "F010"},
        {"F550", 15, "F010"},
        {"F559", 2, "F550"},
        {"F560", 15, "F010"},
        {"F569", 2, "F560"},
        {"F600", 10, "F010"},
        {"F700", 7, "F010"},
        {"F800", 8, "F010"},
        {"I010", 3, "I001"},
        {"I100", 11, "I010"},
        {"I199", 2, "I100"},
        {"I200", 5, "I100"},
        {"I299", 2, "I200"},
        {"I300", 4, "I200"},
        {"I399", 2, "I300"},
        {"M100", 14, "M001"},
        {"M105", 9, "M100"},
        {"M110", 6, "M100"},
        {"M115", 8, "M110"},
        {"M200", 12, "M001"},
        {"M205", 3, "M200"},
        {"M210", versao >= TVORaCodVer::vlVersao310 ? 15 : 12, "M200"},
        {"M211", 5, "M210"},
        {"M215", 9, "M210"},
        {"M220", 6, "M210"},
        {"M225", 8, "M220"},
        {"M230", 6, "M210"},
        {"M300", 7, "M001"},
        {"M350", 5, "M001"},
        {"M400", 4, "M001"},
        {"M410", 4, "M400"},
        {"M500", 14, "M001"},
        {"M505", 9, "M500"},
        {"M510", 6, "M500"},
        {"M515", 8, "M510"},
        {"M600", 12, "M001"},
        {"M605", 3, "M600"},
        {"M610", versao >= TVORaCodVer::vlVersao310 ? 15 : 12, "M600"},
        {"M611", 5, "M610"},
        {"M615", 9, "M610"},
        {"M620", 6, "M610"},
        {"M625", 8, "M620"},
        {"M630", 6, "M610"},
        {"M700", 7, "M001"},
        {"M800", 4, "M001"},
        {"M810", 4, "M800"},
        {"P010", 1, "P001"},
        {"P100", 11, "P010"},
        {"P110", 4, "P100"},
        {"P199", 2, "P100"},
        {"P200", 6, "P001"},
        {"P210", 6, "P200"},
        {"1010", 6, "1001"},
        {"1011", 25, "1010"},
        {"1020", 3, "1001"},
        {"1050", 18, "1001"},
        {"1100", 17, "1001"},
        {"1101", 21, "1100"},
        {"1102", 3, "1101"},
        {"1200", 10, "1001"},
        {"1210", 10, "1200"},
        {"1220", 4, "1200"},
        {"1300", 7, "1001"},
        {"1500", 17, "1001"},
        {"1501", 21, "1500"},
        {"1502", 3, "1501"},
        {"1600", 10, "1001"},
        {"1610", 10, "1600"},
        {"1620", 4, "1600"},
        {"1700", 7, "1001"},
        {"1800", 8, "1001"},
        {"1809", 2, "1800"},
        {"1900", 12, "1001"},
        {"9001", 1, ""},
        {"9900", 2, "9001"},
        {"9990", 1, "9001"},
        {"9999", 1, ""},
    };
    for (const auto& [reg, campos, pai] : tabela) {
        l.campos[QString::fromLatin1(reg)] = campos;
        // An empty parent leaves no key in l.pai; this is the case of 0000, 9001 and 9999.
        if (*pai) l.pai[QString::fromLatin1(reg)] = QString::fromLatin1(pai);
    }
    // These blocks share one pattern, so their openers and closers are made here: C gives C001 and
    // C990 with one field each, and C990 gets C001 as parent while C001 gets none. Blocks 0 and 9
    // are absent because the table already lists theirs.
    for (const char* b : {"A", "C", "D", "F", "I", "M", "P", "1"}) {
        l.campos[QString::fromLatin1(b) + "001"] = 1;
        l.campos[QString::fromLatin1(b) + "990"] = 1;
        l.pai[QString::fromLatin1(b) + "990"] = QString::fromLatin1(b) + "001";
    }
    return l;
}

inline void conferir(const QStringList& linhas, TVORaCodVer versao = TVORaCodVer::vlVersao310)
{
    // A named local is needed because the checker takes the address of the layout, which has to
    // live until the call returns.
    const LeiauteSped l = leiauteContribuicoes(versao);
    conferirContagens(linhas, &l);
}

// The lines of one block, in file order.
inline QStringList doBloco(const QStringList& linhas, QChar letra)
{
    QStringList b;
    // Lines start with a bar, so the block letter is at index 1: |M200| belongs to M. The size
    // test comes first because an empty or one-character line has no l[1].
    for (const QString& l : linhas)
        if (l.size() > 1 && l[1] == letra) b << l;
    return b;
}

// Gives the first match only, or an empty string when there is none, which then shows up as a
// mismatch in the caller's comparison. Pass the closing bar too, as in |M200|, so that the whole
// code is matched; for a register that repeats, search the list instead.
inline QString linhaDe(const QStringList& linhas, const QString& inicio)
{
    for (const QString& l : linhas)
        if (l.startsWith(inicio)) return l;
    return {};
}

// The smallest complete month: company, one establishment, one document.
inline void minimo(TVORaSPEDPisCofins& s, const QDate& inicio = QDate(2023, 3, 1))
{
    s.SetDT_INI(inicio);
    // The period closes on the last day of the month inicio falls in: 1 March 2023 gives 31 March,
    // and a February gives 28 or 29.
    s.SetDT_FIN(QDate(inicio.year(), inicio.month(), inicio.daysInMonth()));
    TRegistro0000& r = s.Bloco_0.Registro0000New();
    r.COD_VER = TVORaCodVer::vlVersao310;
    r.TIPO_ESCRIT = TVORaTipoEscrit::tpEscrOriginal;
    r.IND_SIT_ESP = TVORaIndSitEsp::indNenhum;
    r.NOME = QStringLiteral("MERCADO TESTE LTDA");
    r.CNPJ = QStringLiteral("11222333000181");
    r.UF = QStringLiteral("PR");
    r.COD_MUN = 4106902;
    r.IND_NAT_PJ = TVORaIndNatPJ::indNatPJSocEmpresariaGeral;
    r.IND_ATIV = TVORaIndAtiv::indAtivComercio;
    // Parents are created before their children, 0001 before 0140 and then C001, C010 and C100 in
    // that order, following the parents in the layout table.
    s.Bloco_0.Registro0001New().IND_MOV = TVORaIndMov::imComDados;
    TRegistro0140& e = s.Bloco_0.Registro0140New();
    e.COD_EST = QStringLiteral("1");
    e.NOME = r.NOME;
    e.CNPJ = r.CNPJ;
    e.UF = QStringLiteral("PR");
    e.IE = QStringLiteral("1015495185");
    e.COD_MUN = 4106902;
    s.Bloco_C.RegistroC001New().IND_MOV = TVORaIndMov::imComDados;
    s.Bloco_C.RegistroC010New().CNPJ = r.CNPJ;
    TRegistroC100& n = s.Bloco_C.RegistroC100New();
    n.IND_OPER = TVORaIndTipoOper::tpSaidaPrestacao;
    n.COD_MOD = QStringLiteral("65");
    n.SER = QStringLiteral("1");
    n.NUM_DOC = QStringLiteral("10");
    n.DT_DOC = QDate(2023, 3, 10);
}

struct Gerado {
    QStringList linhas;
    QStringList erros;
};

inline Gerado gerar(const std::function<void(TVORaSPEDPisCofins&)>& preencher)
{
    // The folder is removed when this function returns or throws, which is why the lines are read
    // into g before that.
    QTemporaryDir dir;
    TVORaSPEDPisCofins s;
    Gerado g;
    // Connected before preencher runs, so messages given while filling are collected as well as
    // those given while saving.
    s.OnError = [&](const QString& m) { g.erros << m; };
    s.SetArquivo(dir.filePath(QStringLiteral("efd.txt")));
    preencher(s);
    // Read after preencher, which has to set it, and copied before saving so that the layout does
    // not depend on what saving does to the records.
    const TVORaCodVer versao = s.Bloco_0.Registro0000.COD_VER;
    s.SaveFileTXT();
    g.linhas = linhasDoArquivo(dir.filePath(QStringLiteral("efd.txt")));
    conferir(g.linhas, versao);
    return g;
}

inline QStringList arquivosEm(const QTemporaryDir& dir)
{
    // Hidden files are included so that a partial file with a hidden name is also seen; subfolders
    // are not listed.
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Each operation must raise its message (the parent messages of the New operations).
inline void esperarMensagens(const QList<std::pair<std::function<void()>, const char*>>& casos)
{
    for (const auto& [f, mensagem] : casos) {
        try {
            f();
            // Reached only when the operation returned normally. It records a failure without
            // stopping, so the remaining cases still run; an exception of a type unrelated to Erro
            // is not caught here.
            ADD_FAILURE() << mensagem;
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(mensagem));
        }
    }
}

// A generation that must stop with `mensagem`, leaving nothing in the folder (neither the
// target nor a partial file).
inline void falhaSemArquivo(TVORaSPEDPisCofins& c, const QTemporaryDir& dir, const char* mensagem)
{
    // dir must be the folder the caller already set as the target of c, otherwise the check at the
    // end looks in the wrong place.
    try {
        c.SaveFileTXT();
        ADD_FAILURE() << mensagem;
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QString::fromUtf8(mensagem));
    }
    EXPECT_TRUE(arquivosEm(dir).isEmpty()) << arquivosEm(dir).join(u' ').toStdString();
}

} // namespace quorel::testes
