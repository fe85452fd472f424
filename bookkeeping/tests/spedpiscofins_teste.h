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

inline Currency dec(const char* s) { return Currency::parse(QString::fromLatin1(s)).value(); }

// Field counts after REG and the parent of every register this writer knows, per version.
inline LeiauteSped leiauteContribuicoes(TVORaCodVer versao)
{
    LeiauteSped l;
    const bool regimeNo0110 = versao >= TVORaCodVer::vlVersao201;
    const QList<std::tuple<const char*, int, const char*>> tabela = {
        {"0000", 13, ""},     {"0001", 1, "0000"},  {"0035", 3, "0001"},  {"0100", 13, "0001"},
        {"0110", regimeNo0110 ? 4 : 3, "0001"},     {"0111", 5, "0110"},  {"0120", 2, "0001"},
        {"0140", 8, "0001"},  {"0145", 5, "0140"},  {"0150", 12, "0140"}, {"0190", 2, "0140"},
        {"0200", 11, "0140"}, {"0205", 4, "0200"},  {"0206", 1, "0200"},  {"0208", 3, "0200"},
        {"0400", 2, "0140"},  {"0450", 2, "0140"},  {"0500", 8, "0001"},  {"0600", 3, "0001"},
        {"0900", 14, "0001"}, {"0990", 1, "0001"},  {"C010", 2, "C001"},  {"C100", 28, "C010"},
        {"C110", 2, "C100"},  {"C111", 2, "C100"},  {"C120", 5, "C100"},  {"C170", 36, "C100"},
        {"C175", 17, "C100"}, {"C180", 7, "C010"},  {"C181", 10, "C180"}, {"C185", 10, "C180"},
        {"C188", 2, "C180"},  {"C190", 7, "C010"},  {"C191", 11, "C190"}, {"C195", 11, "C190"},
        {"C198", 2, "C190"},  {"C199", 5, "C190"},  {"C380", 7, "C010"},  {"C381", 9, "C380"},
        {"C385", 9, "C380"},  {"C395", 7, "C010"},  {"C396", 13, "C395"}, {"C400", 4, "C010"},
        {"C405", 6, "C400"},  {"C481", 9, "C405"},  {"C485", 9, "C405"},  {"C489", 2, "C400"},
        {"C490", 3, "C010"},  {"C491", 10, "C490"}, {"C495", 10, "C490"}, {"C499", 2, "C490"},
        {"C500", versao >= TVORaCodVer::vlVersao320 ? 14 : 13, "C010"},   {"C501", 7, "C500"},
        {"C505", 7, "C500"},  {"C509", 2, "C500"},  {"C600", 21, "C010"}, {"C601", 6, "C600"},
        {"C605", 6, "C600"},  {"C609", 2, "C600"},  {"C800", 16, "C010"}, {"C810", 12, "C800"},
        {"C820", 12, "C800"}, {"C830", 2, "C800"},  {"C860", 5, "C010"},  {"C870", 13, "C860"},
        {"C880", 12, "C860"}, {"C890", 2, "C860"},
        {"A010", 1, "A001"},  {"A100", 20, "A010"}, {"A110", 2, "A100"},  {"A111", 2, "A100"},
        {"A120", 8, "A100"},  {"A170", 17, "A100"},
        {"D010", 1, "D001"},  {"D100", 22, "D010"}, {"D101", 8, "D100"},  {"D105", 8, "D100"},
        {"D111", 2, "D100"},  {"D200", 10, "D010"}, {"D201", 6, "D200"},  {"D205", 6, "D200"},
        {"D209", 2, "D200"},  {"D300", 18, "D010"}, {"D309", 2, "D300"},  {"D350", 22, "D010"},
        {"D359", 2, "D350"},  {"D500", 21, "D010"}, {"D501", 7, "D500"},  {"D505", 7, "D500"},
        {"D509", 2, "D500"},  {"D600", 18, "D010"}, {"D601", 8, "D600"},  {"D605", 8, "D600"},
        {"D609", 2, "D600"},  {"9001", 1, ""},
        {"9900", 2, "9001"},  {"9990", 1, "9001"},  {"9999", 1, ""},
    };
    for (const auto& [reg, campos, pai] : tabela) {
        l.campos[QString::fromLatin1(reg)] = campos;
        if (*pai) l.pai[QString::fromLatin1(reg)] = QString::fromLatin1(pai);
    }
    for (const char* b : {"A", "C", "D", "F", "I", "M", "P", "1"}) {
        l.campos[QString::fromLatin1(b) + "001"] = 1;
        l.campos[QString::fromLatin1(b) + "990"] = 1;
        l.pai[QString::fromLatin1(b) + "990"] = QString::fromLatin1(b) + "001";
    }
    return l;
}

inline void conferir(const QStringList& linhas, TVORaCodVer versao = TVORaCodVer::vlVersao310)
{
    const LeiauteSped l = leiauteContribuicoes(versao);
    conferirContagens(linhas, &l);
}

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
    QTemporaryDir dir;
    TVORaSPEDPisCofins s;
    Gerado g;
    s.OnError = [&](const QString& m) { g.erros << m; };
    s.SetArquivo(dir.filePath(QStringLiteral("efd.txt")));
    preencher(s);
    const TVORaCodVer versao = s.Bloco_0.Registro0000.COD_VER;
    s.SaveFileTXT();
    g.linhas = linhasDoArquivo(dir.filePath(QStringLiteral("efd.txt")));
    conferir(g.linhas, versao);
    return g;
}

inline QStringList arquivosEm(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Each operation must raise its message (the parent messages of the New operations).
inline void esperarMensagens(const QList<std::pair<std::function<void()>, const char*>>& casos)
{
    for (const auto& [f, mensagem] : casos) {
        try {
            f();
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
    try {
        c.SaveFileTXT();
        ADD_FAILURE() << mensagem;
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QString::fromUtf8(mensagem));
    }
    EXPECT_TRUE(arquivosEm(dir).isEmpty()) << arquivosEm(dir).join(u' ').toStdString();
}

} // namespace quorel::testes
