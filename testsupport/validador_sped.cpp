/*
 * Checks the lines of Brazilian tax files (the SPED EFD ICMS/IPI and EFD-Contribuições, and the
 * Sintegra file) and returns what is wrong as Portuguese messages; an empty list means no check
 * failed. The file functions read bytes, check the line endings, split at CR LF and pass the lines
 * to the line functions, which build a validator for one run. Validador works on fields split at
 * the bar against a register table; its credit totals are read before validar, and
 * documentosFiscal collects the C190 lines that apuracaoIcms adds up later. ValidadorSintegra cuts
 * fixed columns and compares whole cents.
 */
#include "testsupport/validador_sped.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>

#include <cmath>
#include <functional>
#include <iterator>
#include <span>
#include <tuple>
#include <vector>

namespace quorel::testes {

namespace {

// One register of a layout: its code, its parent (empty for the file's own level: the opening
// and closing registers of each block and of the file), the number of fields after REG (-1: a
// register these tests never meet, kept for its place in the order) and whether one parent may
// hold several.
struct Registro {
    // The row's position in its table sets the order that formaEOrdem enforces, so a new register
    // goes in at its place in the layout, not at the end.
    const char* codigo;
    // Must itself be a code of the same table: formaEOrdem looks it up there, and a parent that is
    // not found can match no open level.
    const char* pai;
    // Compared with the pieces of the split line minus three: "|0001|0|" splits into an empty
    // piece, "0001", "0" and an empty piece, so it has 4 - 3 = 1 field.
    int campos;
    // The limit holds within one open parent and starts afresh with the next: H020 may come once
    // under an H010 and again under the following H010.
    bool varios;
};

// EFD ICMS/IPI, layouts 016 to 020 (periods of 2022 to 2026), in the layout's order: the registers
// these files carry keep the same fields through those layouts.
const Registro kFiscal[] = {
    {"0000", "", 14, false},
    {"0001", "", 1, false},
    {"0002", "0001", 1, false},
    {"0005", "0001", 9, false},
    {"0015", "0001", 2, true},
    {"0100", "0001", 13, false},
    {"0150", "0001", 12, true},
    {"0175", "0150", 3, true},
    {"0190", "0001", 2, true},
    {"0200", "0001", 12, true},
    {"0205", "0200", 4, true},
    {"0206", "0200", 1, false},
    {"0210", "0200", 3, true},
    {"0220", "0200", 3, true},
    {"0221", "0200", 2, true},
    {"0300", "0001", 6, true},
    {"0305", "0300", 3, false},
    {"0400", "0001", 2, true},
    {"0450", "0001", 2, true},
    {"0460", "0001", 2, true},
    {"0500", "0001", 8, true},
    {"0600", "0001", 3, true},
    {"0990", "", 1, false},
    {"B001", "", 1, false},
    {"B020", "B001", -1, true},
    {"B030", "B001", -1, true},
    {"B350", "B001", -1, true},
    {"B420", "B001", -1, true},
    {"B440", "B001", -1, true},
    {"B460", "B001", -1, true},
    {"B470", "B001", -1, false},
    {"B500", "B001", -1, false},
    {"B990", "", 1, false},
    {"C001", "", 1, false},
    {"C100", "C001", 28, true},
    {"C101", "C100", 3, false},
    {"C105", "C100", 2, false},
    {"C110", "C100", 2, true},
    {"C111", "C110", 2, true},
    {"C112", "C110", 7, true},
    {"C113", "C110", 9, true},
    {"C114", "C110", 5, true},
    {"C115", "C110", 9, true},
    {"C116", "C110", 5, true},
    {"C120", "C100", 5, true},
    {"C130", "C100", 7, false},
    {"C140", "C100", 6, false},
    {"C141", "C140", 3, true},
    {"C160", "C100", 6, false},
    {"C165", "C100", 12, true},
    {"C170", "C100", 37, true},
    {"C171", "C170", 2, true},
    {"C172", "C170", 3, false},
    {"C173", "C170", 7, true},
    {"C174", "C170", 3, true},
    {"C175", "C170", 4, true},
    {"C176", "C170", -1, true},
    {"C177", "C170", -1, false},
    {"C178", "C170", 3, false},
    {"C179", "C170", 5, false},
    {"C180", "C170", -1, false},
    {"C181", "C170", -1, true},
    {"C185", "C100", -1, true},
    {"C186", "C100", -1, true},
    {"C190", "C100", 11, true},
    {"C191", "C190", 3, false},
    {"C195", "C100", 2, true},
    {"C197", "C195", 7, true},
    {"C300", "C001", -1, true},
    {"C400", "C001", -1, true},
    {"C495", "C001", -1, true},
    {"C500", "C001", -1, true},
    {"C600", "C001", -1, true},
    {"C700", "C001", -1, true},
    {"C800", "C001", -1, true},
    {"C860", "C001", -1, true},
    {"C990", "", 1, false},
    {"D001", "", 1, false},
    {"D100", "D001", -1, true},
    {"D190", "D100", 8, true},
    {"D500", "D001", -1, true},
    {"D590", "D500", -1, true},
    {"D990", "", 1, false},
    {"E001", "", 1, false},
    {"E100", "E001", 2, true},
    {"E110", "E100", 14, false},
    {"E111", "E110", 3, true},
    {"E112", "E111", 5, true},
    {"E113", "E111", 9, true},
    {"E115", "E110", 3, true},
    {"E116", "E110", 9, true},
    {"E200", "E001", 3, true},
    {"E210", "E200", 14, false},
    {"E220", "E210", 3, true},
    {"E230", "E220", 5, true},
    {"E240", "E220", 9, true},
    {"E250", "E210", 9, true},
    {"E300", "E001", 3, true},
    {"E310", "E300", 21, false},
    {"E311", "E310", 3, true},
    {"E312", "E311", 5, true},
    {"E313", "E311", 9, true},
    {"E316", "E310", 9, true},
    {"E500", "E001", 3, true},
    {"E510", "E500", 5, true},
    {"E520", "E500", 7, false},
    {"E530", "E520", 6, true},
    {"E531", "E530", 9, true},
    {"E990", "", 1, false},
    {"G001", "", 1, false},
    {"G110", "G001", -1, true},
    {"G990", "", 1, false},
    {"H001", "", 1, false},
    {"H005", "H001", 3, true},
    {"H010", "H005", 10, true},
    {"H020", "H010", 3, false},
    {"H030", "H010", 4, false},
    {"H990", "", 1, false},
    {"K001", "", 1, false},
    {"K010", "K001", 1, false},
    {"K100", "K001", 2, true},
    {"K990", "", 1, false},
    {"1001", "", 1, false},
    {"1010", "1001", 13, false},
    {"1100", "1001", -1, true},
    {"1200", "1001", -1, true},
    {"1300", "1001", -1, true},
    {"1400", "1001", -1, true},
    {"1500", "1001", -1, true},
    {"1600", "1001", -1, true},
    {"1700", "1001", -1, true},
    {"1800", "1001", -1, false},
    {"1900", "1001", -1, false},
    {"1960", "1001", -1, true},
    {"1970", "1001", -1, true},
    {"1980", "1001", -1, false},
    {"1990", "", 1, false},
    {"9001", "", 1, false},
    {"9900", "9001", 2, true},
    {"9990", "", 1, false},
    {"9999", "", 1, false},
};

// EFD-Contribuições, layout 3.1.0 on (codes 005 and 006): M210 and M610 with the base
// adjustments.
const Registro kContribuicoes[] = {
    {"0000", "", 13, false},
    {"0001", "", 1, false},
    {"0035", "0001", 3, false},
    {"0100", "0001", 13, true},
    {"0110", "0001", 4, false},
    {"0111", "0110", 5, false},
    {"0120", "0001", 2, true},
    {"0140", "0001", 8, true},
    {"0145", "0140", 5, false},
    {"0150", "0140", 12, true},
    {"0190", "0140", 2, true},
    {"0200", "0140", 11, true},
    {"0205", "0200", 4, true},
    {"0206", "0200", 1, false},
    {"0208", "0200", 3, false},
    {"0400", "0140", 2, true},
    {"0450", "0140", 2, true},
    {"0500", "0001", 8, true},
    {"0600", "0001", 3, true},
    {"0900", "0001", 14, false},
    {"0990", "", 1, false},
    {"A001", "", 1, false},
    {"A010", "A001", 1, true},
    {"A100", "A010", 20, true},
    {"A110", "A100", 2, true},
    {"A111", "A100", 2, true},
    {"A120", "A100", 8, true},
    {"A170", "A100", 17, true},
    {"A990", "", 1, false},
    {"C001", "", 1, false},
    {"C010", "C001", 2, true},
    {"C100", "C010", 28, true},
    {"C110", "C100", 2, true},
    {"C111", "C100", 2, true},
    {"C120", "C100", 5, true},
    {"C170", "C100", 36, true},
    {"C175", "C100", 17, true},
    {"C180", "C010", 7, true},
    {"C181", "C180", 10, true},
    {"C185", "C180", 10, true},
    {"C188", "C180", 2, true},
    {"C190", "C010", 7, true},
    {"C191", "C190", 11, true},
    {"C195", "C190", 11, true},
    {"C198", "C190", 2, true},
    {"C199", "C190", 5, true},
    {"C380", "C010", 7, true},
    {"C381", "C380", 9, true},
    {"C385", "C380", 9, true},
    {"C395", "C010", 7, true},
    {"C396", "C395", 13, true},
    {"C400", "C010", 4, true},
    {"C405", "C400", 6, true},
    {"C481", "C405", 9, true},
    {"C485", "C405", 9, true},
    {"C489", "C400", 2, true},
    {"C490", "C010", 3, true},
    {"C491", "C490", 10, true},
    {"C495", "C490", 10, true},
    {"C499", "C490", 2, true},
    {"C500", "C010", -1, true},
    {"C501", "C500", 7, true},
    {"C505", "C500", 7, true},
    {"C509", "C500", 2, true},
    {"C600", "C010", 21, true},
    {"C601", "C600", 6, true},
    {"C605", "C600", 6, true},
    {"C609", "C600", 2, true},
    {"C800", "C010", 16, true},
    {"C810", "C800", 12, true},
    {"C820", "C800", 12, true},
    {"C830", "C800", 2, true},
    {"C860", "C010", 5, true},
    {"C870", "C860", 13, true},
    {"C880", "C860", 12, true},
    {"C890", "C860", 2, true},
    {"C990", "", 1, false},
    {"D001", "", 1, false},
    {"D010", "D001", 1, true},
    {"D100", "D010", 22, true},
    {"D101", "D100", 8, true},
    {"D105", "D100", 8, true},
    {"D111", "D100", 2, true},
    {"D200", "D010", 10, true},
    {"D201", "D200", 6, true},
    {"D205", "D200", 6, true},
    {"D209", "D200", 2, true},
    {"D300", "D010", 18, true},
    {"D309", "D300", 2, true},
    {"D350", "D010", 22, true},
    {"D359", "D350", 2, true},
    {"D500", "D010", 21, true},
    {"D501", "D500", 7, true},
    {"D505", "D500", 7, true},
    {"D509", "D500", 2, true},
    {"D600", "D010", 18, true},
    {"D601", "D600", 8, true},
    {"D605", "D600", 8, true},
    {"D609", "D600", 2, true},
    {"D990", "", 1, false},
    {"F001", "", 1, false},
    {"F010", "F001", 1, true},
    {"F100", "F010", 18, true},
    {"F111", "F100", 2, true},
    {"F120", "F010", 17, true},
    {"F129", "F120", 2, true},
    {"F130", "F010", 20, true},
    {"F139", "F130", 2, true},
    {"F150", "F010", 13, true},
    {"F200", "F010", 21, true},
    {"F205", "F200", 17, false},
    {"F210", "F200", 10, true},
    {"F211", "F200", 2, true},
    {"F500", "F010", 15, true},
    {"F509", "F500", 2, true},
    {"F510", "F010", 15, true},
    {"F519", "F510", 2, true},
    {"F525", "F010", 10, true},
    {"F550", "F010", 15, true},
    {"F559", "F550", 2, true},
    {"F560", "F010", 15, true},
    {"F569", "F560", 2, true},
    {"F600", "F010", 10, true},
    {"F700", "F010", 7, true},
    {"F800", "F010", 8, true},
    {"F990", "", 1, false},
    {"I001", "", 1, false},
    {"I010", "I001", 3, true},
    {"I100", "I010", 11, true},
    {"I199", "I100", 2, true},
    {"I200", "I100", 5, true},
    {"I299", "I200", 2, true},
    {"I300", "I200", 4, true},
    {"I399", "I300", 2, true},
    {"I990", "", 1, false},
    {"M001", "", 1, false},
    {"M100", "M001", 14, true},
    {"M105", "M100", 9, true},
    {"M110", "M100", 6, true},
    {"M115", "M110", 8, true},
    {"M200", "M001", 12, false},
    {"M205", "M200", 3, true},
    {"M210", "M200", 15, true},
    {"M211", "M210", 5, false},
    {"M215", "M210", 9, true},
    {"M220", "M210", 6, true},
    {"M225", "M220", 8, true},
    {"M230", "M210", 6, true},
    {"M300", "M001", 7, true},
    {"M350", "M001", 5, false},
    {"M400", "M001", 4, true},
    {"M410", "M400", 4, true},
    {"M500", "M001", 14, true},
    {"M505", "M500", 9, true},
    {"M510", "M500", 6, true},
    {"M515", "M510", 8, true},
    {"M600", "M001", 12, false},
    {"M605", "M600", 3, true},
    {"M610", "M600", 15, true},
    {"M611", "M610", 5, false},
    {"M615", "M610", 9, true},
    {"M620", "M610", 6, true},
    {"M625", "M620", 8, true},
    {"M630", "M610", 6, true},
    {"M700", "M001", 7, true},
    {"M800", "M001", 4, true},
    {"M810", "M800", 4, true},
    {"M990", "", 1, false},
    {"P001", "", 1, false},
    {"P010", "P001", 1, true},
    {"P100", "P010", 11, true},
    {"P110", "P100", 4, true},
    {"P199", "P100", 2, true},
    {"P200", "P001", 6, true},
    {"P210", "P200", 6, true},
    {"P990", "", 1, false},
    {"1001", "", 1, false},
    {"1010", "1001", 6, true},
    {"1011", "1010", 25, true},
    {"1020", "1001", 3, true},
    {"1050", "1001", 18, true},
    {"1100", "1001", 17, true},
    {"1101", "1100", 21, true},
    {"1102", "1101", 3, false},
    {"1200", "1001", 10, true},
    {"1210", "1200", 10, true},
    {"1220", "1200", 4, true},
    {"1300", "1001", 7, true},
    {"1500", "1001", 17, true},
    {"1501", "1500", 21, true},
    {"1502", "1501", 3, false},
    {"1600", "1001", 10, true},
    {"1610", "1600", 10, true},
    {"1620", "1600", 4, true},
    {"1700", "1001", 7, true},
    {"1800", "1001", 8, true},
    {"1809", "1800", 2, true},
    {"1900", "1001", 12, true},
    {"1990", "", 1, false},
    {"9001", "", 1, false},
    {"9900", "9001", 2, true},
    {"9990", "", 1, false},
    {"9999", "", 1, false},
};

// The EFD ICMS/IPI layout in force for a period, by the year of its last day (the Guia Prático's
// rule: COD_VER is the version of the layout in force at DT_FIN); a period past the last year
// takes the last one. Each names the register table its fields follow.
struct VersaoFiscal {
    // Rows must stay in ascending year: versaoDoPeriodo keeps the last row whose year is not past
    // the period's, and the constructor falls back on the last row of the table.
    int ano;
    const char* codVer;
    // A view of a table with static lifetime, nothing is copied here. A year whose fields differ
    // needs a table of its own; the years below share one.
    std::span<const Registro> registros;
};
const VersaoFiscal kVersoesFiscal[] = {
    {2022, "016", kFiscal},
    {2023, "017", kFiscal},
    {2024, "018", kFiscal},
    {2025, "019", kFiscal},
    {2026, "020", kFiscal},
};

// The UF of an IBGE municipality code, by its first two digits.
QString ufDoMunicipio(const QString& cod)
{
    // Built once, on the first call, and only read afterwards.
    static const QHash<QString, QString> ufs {
        {"11", "RO"},
        {"12", "AC"},
        {"13", "AM"},
        {"14", "RR"},
        {"15", "PA"},
        {"16", "AP"},
        {"17", "TO"},
        {"21", "MA"},
        {"22", "PI"},
        {"23", "CE"},
        {"24", "RN"},
        {"25", "PB"},
        {"26", "PE"},
        {"27", "AL"},
        {"28", "SE"},
        {"29", "BA"},
        {"31", "MG"},
        {"32", "ES"},
        {"33", "RJ"},
        {"35", "SP"},
        {"41", "PR"},
        {"42", "SC"},
        {"43", "RS"},
        {"50", "MS"},
        {"51", "MT"},
        {"52", "GO"},
        {"53", "DF"},
    };
    // For example "3550308" gives "35" and so "SP". A blank code or an unlisted prefix gives an
    // empty string, which apuracaoIcms then carries as the participant's UF.
    return ufs.value(cod.left(2));
}

using Campos = QStringList;

// Amounts compared to the cent.
// The character at `i`, or a null one past the end.
QChar em(const QString& s, qsizetype i) { return i < s.size() ? s[i] : QChar(); }

// Half a cent of tolerance absorbs the binary error of adding decimals, while a real difference of
// one cent (10,00 against 10,01) still counts as different.
bool igual(long double a, long double b) { return std::fabs(static_cast<double>(a - b)) < 0.005; }
// A product of base and rate: the file's value may be rounded either way.
bool igualProduto(long double valor, long double base, long double aliquota)
{
    // The limit is one cent plus a little room for binary error. A base of 10,10 at 1,65 % gives
    // 0,16665, so both 0,16 and 0,17 are accepted, and 0,18 is not.
    return std::fabs(static_cast<double>(valor - base * aliquota / 100)) <= 0.0101;
}
// Two decimals, a comma and no thousands separator: 1234.5 becomes "1234,50". Besides the
// messages, chaveC190 uses it to bring a rate to one spelling.
QString dinheiro(long double v) { return QString::number(static_cast<double>(v), 'f', 2).replace(u'.', u','); }
// A rate in percent as the files write it, to four decimals ("1,6500").
QString percentual(long double v) { return QString::number(static_cast<double>(v), 'f', 4).replace(u'.', u','); }

// The keys of either of two maps.
template <typename Mapa>
QSet<QString> chavesDeAmbos(const Mapa& a, const Mapa& b)
{
    // The union lets a comparison see a key that just one side has; reading the other side with
    // value() then gives zero instead of skipping the key.
    QSet<QString> r;
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        r << it.key();
    for (auto it = b.cbegin(); it != b.cend(); ++it)
        r << it.key();
    return r;
}

// One run over one SPED file. The constructor picks the register table and splits the lines,
// lerDescontosAnteriores gathers the credits of earlier periods, and validar runs the checks.
// Errors and C190 pairs accumulate in the object, so validar is meant to be called once per
// object.
class Validador {
public:
    // Keeps a reference to `linhas`, so the caller's list has to outlive the object and stay
    // unchanged; m_campos is indexed in step with it.
    Validador(const QStringList& linhas, ArquivoSped leiaute)
        : m_linhas(linhas)
        , m_leiaute(leiaute)
    {
        // The bar that opens a line yields an empty first piece, so REG is piece 1 and field n of
        // the layout is piece n. No line is dropped here, however malformed, which keeps the
        // indexes of both lists equal.
        for (const QString& l : linhas)
            m_campos.push_back(l.split(u'|'));
        // The fields of each register are those of the layout the file declares.
        std::span<const Registro> tabela = kContribuicoes;
        if (leiaute == ArquivoSped::Fiscal) {
            // The newest table is the fallback for a file that is empty or declares an unlisted
            // version; whether the declared version suits the period is judged apart, in
            // versaoDoPeriodo.
            tabela = std::prev(std::end(kVersoesFiscal))->registros;
            for (const VersaoFiscal& v : kVersoesFiscal)
                if (!m_campos.empty() && m_campos[0].value(2) == QString::fromLatin1(v.codVer))
                    tabela = v.registros;
        }
        // The index stored for a code is also its rank in the layout: formaEOrdem compares these
        // indexes to tell whether a register comes too late.
        for (const Registro& r : tabela) {
            m_indice.insert(QString::fromLatin1(r.codigo), static_cast<int>(m_tabela.size()));
            m_tabela.push_back(r);
        }
    }

    // Runs the checks that suit the layout and returns their messages. documentosFiscal must come
    // before apuracaoIcms, which adds up the C190 pairs it collected; for EFD-Contribuições,
    // lerDescontosAnteriores must already have run, because block M is compared with its totals.
    QStringList validar()
    {
        // Has to return early: the checks below read the first and the last line without testing
        // that they exist.
        if (m_linhas.isEmpty())
            return {QStringLiteral("arquivo vazio")};
        if (m_leiaute == ArquivoSped::Fiscal)
            versaoDoPeriodo();
        formaEOrdem();
        contagens();
        indicadores();
        referencias();
        documentosModelo65();
        // The two layouts reuse register codes with other fields (C170 has 37 fields in one and 36
        // in the other), so the checks that read those fields by number are kept apart.
        if (m_leiaute == ArquivoSped::Fiscal) {
            documentosFiscal();
            itensSemIpi();
            apuracaoIcms();
            obrigacoesIcms();
        } else {
            blocosContribuicoes();
            documentosContribuicoes();
            apuracaoContribuicoes(false);
            apuracaoContribuicoes(true);
            controleCreditos(false);
            controleCreditos(true);
        }
        return m_erros;
    }

private:
    // Takes the index counting from 0 and prints the line counting from 1. The list stops growing
    // at 200 messages, so a file that is wrong throughout does not flood the test output.
    void erro(qsizetype linha, const QString& texto)
    {
        // The register and the text go in through one two-argument arg() call, so a percent mark
        // inside them is not taken for another place to fill.
        if (m_erros.size() < 200)
            m_erros << QStringLiteral("linha %1 (%2): %3").arg(linha + 1).arg(reg(linha), texto);
    }
    // For faults that belong to no single line, such as a missing block; it shares the limit of
    // 200 with erro.
    void erroGeral(const QString& texto)
    {
        if (m_erros.size() < 200)
            m_erros << texto;
    }
    // An empty string when the line has no bar, so a malformed line matches no register in the
    // checks.
    QString reg(qsizetype i) const { return m_campos[i].value(1); }
    // `n` counts as the layout does, with REG as 1. A field past the end of a short line reads as
    // empty; formaEOrdem is what reports the wrong number of fields.
    QString campo(qsizetype i, int n) const { return m_campos[i].value(n); }
    // A blank or unreadable field counts as zero, so the sums need no test for fields left empty.
    long double num(qsizetype i, int n) const { return numeroSped(campo(i, n)); }

    // EFD ICMS/IPI: register 0000 declares the layout in force at the period's last day.
    void versaoDoPeriodo()
    {
        // Without the 0000 on the first line there is no period to read; formaEOrdem reports its
        // absence.
        if (reg(0) != u"0000")
            return;
        const QDate fim = QDate::fromString(campo(0, 5), QStringLiteral("ddMMyyyy"));
        if (!fim.isValid() || fim.year() < std::begin(kVersoesFiscal)->ano)
            return; // a period before the layouts this validator knows
        // Walks the ascending table and keeps the last year not past the period's: a period ending
        // on 31/12/2024 stops at the row of 2024 and expects "018", and one ending in 2027 keeps
        // the last row, "020".
        const VersaoFiscal* v = std::begin(kVersoesFiscal);
        for (const VersaoFiscal& x : kVersoesFiscal)
            if (x.ano <= fim.year())
                v = &x;
        if (campo(0, 2) != QString::fromLatin1(v->codVer))
            erro(0, QStringLiteral("COD_VER %1 para um período que termina em %2: o leiaute em vigor é o %3").arg(campo(0, 2), fim.toString(QStringLiteral("dd/MM/yyyy")), QString::fromLatin1(v->codVer)));
    }

    // Every line known to the layout, with its fields, in the layout's order and tree.
    void formaEOrdem()
    {
        // One open level of the tree: a register whose children may still follow, with the last
        // child seen under it.
        struct Nivel {
            int registro; // -1: the file
            int ultimoFilho; // index in the table of the last child seen, -1 none
        };
        // The stack holds the path from the file down to the last accepted line; its bottom entry,
        // the file itself, is not popped. For C001, C100, C170, C190 the C170 level is popped when
        // C190 arrives, because C190's parent is the C100 below it.
        std::vector<Nivel> pilha {{-1, -1}};
        for (qsizetype i = 0; i < m_linhas.size(); ++i) {
            const QString& l = m_linhas[i];
            // Six characters are the shortest form, a four-character code between two bars.
            if (!l.startsWith(u'|') || !l.endsWith(u'|') || l.size() < 6) {
                erro(i, QStringLiteral("linha sem a forma |REG|...|"));
                // A line skipped here or just below leaves the stack as it was, so the lines after
                // it are still judged against the same open parents.
                continue;
            }
            const int r = m_indice.value(reg(i), -1);
            if (r < 0) {
                erro(i, QStringLiteral("registro fora do leiaute"));
                continue;
            }
            const Registro& d = m_tabela[r];
            // The three pieces that do not count are the empty ones at both ends and REG itself. A
            // table value of -1 turns the check off for that register.
            if (d.campos >= 0 && m_campos[i].size() - 3 != d.campos)
                erro(i, QStringLiteral("%1 campos depois de REG, o leiaute tem %2").arg(m_campos[i].size() - 3).arg(d.campos));
            // -1 stands for the file's own level; -2 is a value no level carries, so a parent
            // missing from the table leads to the error below rather than to a false match.
            const int pai = *d.pai ? m_indice.value(QString::fromLatin1(d.pai), -2) : -1;
            // Closes the levels that cannot hold this register. Reaching its parent again keeps
            // that parent's ultimoFilho, which is how the order among siblings is remembered
            // across their own children.
            while (pilha.size() > 1 && pilha.back().registro != pai)
                pilha.pop_back();
            // The loop went down to the file's level without meeting the parent: for example a
            // C170 that comes with no C100 open.
            if (pilha.back().registro != pai) {
                erro(i, QStringLiteral("não segue um registro %1").arg(QString::fromLatin1(d.pai)));
                continue;
            }
            Nivel& n = pilha.back();
            // Compares ranks in the table among children of the same open parent. After a C190 (a
            // later row), a C170 of the same C100 is out of order, while under the next C100 the
            // level starts again with -1.
            if (n.ultimoFilho > r)
                erro(i, QStringLiteral("fora da ordem do leiaute: vem depois do %1").arg(QString::fromLatin1(m_tabela[n.ultimoFilho].codigo)));
            else if (n.ultimoFilho == r && !d.varios)
                erro(i, QStringLiteral("registro repetido, o leiaute admite um só"));
            // Set before the push_back below, which may move the vector's storage and leave the
            // reference `n` dangling.
            n.ultimoFilho = r;
            // Every accepted register opens a level, even one without children in the layout; the
            // next sibling pops it again.
            pilha.push_back({r, -1});
        }
        // These two look at the ends of the file directly, because the order check alone accepts a
        // file that starts late or stops early.
        if (reg(0) != u"0000")
            erro(0, QStringLiteral("o arquivo não começa pelo 0000"));
        if (reg(m_linhas.size() - 1) != u"9999")
            erro(m_linhas.size() - 1, QStringLiteral("o arquivo não termina pelo 9999"));
    }

    // X990, 9900, 9990 and 9999 against the lines.
    void contagens()
    {
        // Counts first and compares afterwards, since the closing registers near the end speak of
        // the whole file, themselves included.
        QMap<QString, int> porRegistro;
        QMap<QChar, int> porBloco;
        for (qsizetype i = 0; i < m_linhas.size(); ++i) {
            porRegistro[reg(i)]++;
            porBloco[em(reg(i), 0)]++;
        }
        QMap<QString, int> declarados;
        for (qsizetype i = 0; i < m_linhas.size(); ++i) {
            const QString r = reg(i);
            if (r.size() == 4 && r.endsWith(QStringLiteral("990"))) {
                // The block is the first character of the code, so the 0990 counts the 0000 as
                // well and the 9990 counts the 9999.
                const int esperado = porBloco.value(r[0]);
                if (campo(i, 2).toInt() != esperado)
                    erro(i, QStringLiteral("conta %1 linhas, o bloco tem %2").arg(campo(i, 2)).arg(esperado));
            } else if (r == u"9900") {
                const QString alvo = campo(i, 2);
                // A repeated 9900 is reported but still read, and its count replaces the earlier
                // one in the map.
                if (declarados.contains(alvo))
                    erro(i, QStringLiteral("segundo 9900 do registro %1").arg(alvo));
                declarados.insert(alvo, campo(i, 3).toInt());
                // A register the file does not have counts as 0 here, so a 9900 that names one
                // with any other number is an error.
                if (campo(i, 3).toInt() != porRegistro.value(alvo))
                    erro(i, QStringLiteral("conta %1 registros %2, o arquivo tem %3").arg(campo(i, 3), alvo).arg(porRegistro.value(alvo)));
            } else if (r == u"9999" && campo(i, 2).toInt() != m_linhas.size()) {
                erro(i, QStringLiteral("conta %1 linhas, o arquivo tem %2").arg(campo(i, 2)).arg(m_linhas.size()));
            }
        }
        // The opposite direction: a register present in the file needs a 9900, and that includes
        // 9900, 9990 and 9999 themselves.
        for (auto it = porRegistro.cbegin(); it != porRegistro.cend(); ++it)
            if (!declarados.contains(it.key()))
                erroGeral(QStringLiteral("o registro %1 não tem o seu 9900").arg(it.key()));
    }

    // A block opener says whether the block has lines besides its opener and closer.
    void indicadores()
    {
        // The 0000 belongs to block 0 by its first character but stands outside the opener and
        // closer, so it does not count as data of the block.
        QMap<QChar, int> conteudo;
        for (qsizetype i = 0; i < m_linhas.size(); ++i) {
            const QString r = reg(i);
            if (!r.endsWith(QStringLiteral("001")) && !r.endsWith(QStringLiteral("990")) && r != u"0000")
                conteudo[em(r, 0)]++;
        }
        for (qsizetype i = 0; i < m_linhas.size(); ++i) {
            const QString r = reg(i);
            if (r.size() != 4 || !r.endsWith(QStringLiteral("001")) || r == u"9001")
                continue;
            // The indicator is "0" for a block with data and "1" for one without. The 9001 was
            // passed over above, so block 9 is not judged here.
            const bool comDados = conteudo.value(r[0]) > 0;
            if (campo(i, 2) != (comDados ? u"0" : u"1"))
                erro(i, comDados ? QStringLiteral("indica bloco sem dados, mas o bloco tem registros") : QStringLiteral("indica bloco com dados, mas o bloco não tem registros"));
        }
    }

    // The participants, items and units the lines name are in block 0.
    void referencias()
    {
        // Filled in a pass of its own, so that the checks below do not depend on where in the file
        // an entry stands.
        QSet<QString> participantes, itens, unidades;
        for (qsizetype i = 0; i < m_linhas.size(); ++i) {
            if (reg(i) == u"0150")
                participantes << campo(i, 2);
            else if (reg(i) == u"0200")
                itens << campo(i, 2);
            else if (reg(i) == u"0190")
                unidades << campo(i, 2);
        }
        // An empty field names nobody and passes; whether the field may be empty is not judged
        // here.
        const auto exigir = [&](qsizetype i, const QSet<QString>& onde, int n, const char* oQue) {
            const QString v = campo(i, n);
            if (!v.isEmpty() && !onde.contains(v))
                erro(i, QStringLiteral("%1 \"%2\" não está no bloco 0").arg(QString::fromLatin1(oQue), v));
        };
        // The Guia Prático's rule for 0150, 0190 and 0200: a participant, unit or item is listed
        // only when a register of the file refers to it.
        QSet<QString> usados[3]; // participants, items, units
        // `tipo` is the index into `usados`: 0 participants, 1 items, 2 units. The table
        // `cadastros` below relies on the same numbers.
        const auto usar = [&](qsizetype i, int tipo, int n) { usados[tipo] << campo(i, n); };
        for (qsizetype i = 0; i < m_linhas.size(); ++i) {
            const QString r = reg(i);
            if (r == u"C100") {
                exigir(i, participantes, 4, "participante");
                usar(i, 0, 4);
            } else if (r == u"C170") {
                exigir(i, itens, 3, "item");
                exigir(i, unidades, 6, "unidade");
                usar(i, 1, 3);
                usar(i, 2, 6);
            } else if (r == u"0200") {
                // The unit of an item's own entry must exist and also counts as a use, so a unit
                // named just by a 0200 is not reported as unused.
                exigir(i, unidades, 6, "unidade");
                usar(i, 2, 6);
            } else if (r == u"0220") {
                // Marks the unit as used without requiring its 0190.
                usar(i, 2, 2);
            } else if (r == u"H010") {
                exigir(i, itens, 2, "item");
                exigir(i, unidades, 3, "unidade");
                usar(i, 1, 2);
                usar(i, 2, 3);
            }
        }
        // Ties each register of block 0 to its set of used codes. The three have their code in
        // field 2, which lets one loop serve them.
        const std::tuple<const char*, int, const char*> cadastros[] = {{"0150", 0, "participante"}, {"0200", 1, "item"}, {"0190", 2, "unidade"}};
        for (qsizetype i = 0; i < m_linhas.size(); ++i)
            for (const auto& [registro, tipo, nome] : cadastros)
                if (reg(i) == QString::fromLatin1(registro) && !usados[tipo].contains(campo(i, 2)))
                    erro(i, QStringLiteral("%1 \"%2\" que nenhum registro do arquivo usa").arg(QString::fromLatin1(nome), campo(i, 2)));
    }

    static bool cancelado(const QString& codSit)
    {
        // Codes of the document situation (COD_SIT) for cancelled, denied and voided documents,
        // which have a number but no movement.
        return codSit == u"02" || codSit == u"03" || codSit == u"04" || codSit == u"05";
    }

    // The lines under each C100, handed over document by document (the lines between it and the
    // next line of its own level or above).
    void porDocumento(const std::function<void(qsizetype doc, const QList<qsizetype>& filhos)>& f)
    {
        // The outer loop goes line by line and passes over what is not a C100, so the children
        // already handed over are not taken twice.
        for (qsizetype i = 0; i < m_linhas.size(); ++i) {
            if (reg(i) != u"C100")
                continue;
            QList<qsizetype> filhos;
            qsizetype j = i + 1;
            for (; j < m_linhas.size(); ++j) {
                const Registro* d = descritor(j);
                // Stops at a register that hangs from C001 (EFD ICMS/IPI) or C010
                // (EFD-Contribuições), at one of the file's own level such as C990, and at a code
                // the layout does not have. Grandchildren, such as the C197 under a C195, stay in
                // the list.
                if (!d || QString::fromLatin1(d->pai) == u"C010" || QString::fromLatin1(d->pai) == u"C001" || !*d->pai)
                    break;
                filhos << j;
            }
            // Called for a document without children too, with an empty list, so `f` must test the
            // list before taking its first element.
            f(i, filhos);
        }
    }
    // The table row of a line's register, or null when the layout does not have it. The pointer
    // stays valid because m_tabela is filled in the constructor and not changed later.
    const Registro* descritor(qsizetype i) const
    {
        const int r = m_indice.value(reg(i), -1);
        return r < 0 ? nullptr : &m_tabela[r];
    }

    // EFD ICMS/IPI: a cancelled document has no lines; each C190 is the sum of its C170 by CST,
    // CFOP and rate; each C100 the sum of its C190.
    void documentosFiscal()
    {
        porDocumento([&](qsizetype d, const QList<qsizetype>& filhos) {
            // Returning here also keeps a cancelled document's lines out of m_c190 and thus out of
            // the month's assessment.
            if (cancelado(campo(d, 6))) {
                if (!filhos.isEmpty())
                    erro(filhos.first(), QStringLiteral("documento cancelado, denegado ou inutilizado com registros filhos"));
                return;
            }
            struct Soma {
                long double bc = 0, icms = 0, bcSt = 0, st = 0, ipi = 0, opr = 0;
            };
            // Both maps use the key of chaveC190: `itens` adds up the C170 lines, `totais` holds
            // what the C190 lines declare. Two items of CST 000, CFOP 5102 and 18 % with bases
            // 100,00 and 50,00 need one C190 with base 150,00 and ICMS 27,00.
            QMap<QString, Soma> itens, totais;
            bool temItens = false;
            Soma doc;
            for (qsizetype f : filhos) {
                if (reg(f) == u"C170") {
                    temItens = true;
                    Soma& s = itens[chaveC190(campo(f, 10), campo(f, 11), campo(f, 14))];
                    s.bc += num(f, 13);
                    s.icms += num(f, 15);
                    s.bcSt += num(f, 16);
                    s.st += num(f, 18);
                    s.ipi += num(f, 24);
                    if (semBasePropria(campo(f, 10)) && num(f, 13) != 0)
                        erro(f, QStringLiteral("CST_ICMS %1 com VL_BC_ICMS %2: a situação não tem base de ICMS própria").arg(campo(f, 10), campo(f, 13)));
                    // Holds for a rate of zero or blank as well: the product is then zero, and an
                    // amount above the tolerance is an error.
                    if (!igualProduto(num(f, 15), num(f, 13), num(f, 14)))
                        erro(f, QStringLiteral("VL_ICMS %1 não é a base %2 vezes a alíquota %3").arg(campo(f, 15), campo(f, 13), campo(f, 14)));
                } else if (reg(f) == u"C190") {
                    if (semBasePropria(campo(f, 2)) && num(f, 6) != 0)
                        erro(f, QStringLiteral("CST_ICMS %1 com VL_BC_ICMS %2: a situação não tem base de ICMS própria").arg(campo(f, 2), campo(f, 6)));
                    const QString k = chaveC190(campo(f, 2), campo(f, 3), campo(f, 4));
                    // After a repeated key the entry in `totais` keeps the later line's amounts,
                    // while `doc` adds both lines, as they both stand in the file.
                    if (totais.contains(k))
                        erro(f, QStringLiteral("segundo C190 do mesmo CST, CFOP e alíquota"));
                    Soma& s = totais[k];
                    s.opr = num(f, 5);
                    s.bc = num(f, 6);
                    s.icms = num(f, 7);
                    s.bcSt = num(f, 8);
                    s.st = num(f, 9);
                    s.ipi = num(f, 11);
                    doc.opr += s.opr;
                    doc.bc += s.bc;
                    doc.icms += s.icms;
                    doc.bcSt += s.bcSt;
                    doc.st += s.st;
                    doc.ipi += s.ipi;
                    // Remembers document and line together: apuracaoIcms needs the C100 for the
                    // situation and the participant, and the C190 for the CFOP and the amounts.
                    m_c190.push_back({d, f});
                }
            }
            // A document may come without C170 lines; its C190 then has nothing to be compared
            // with here and just has to agree with the C100.
            if (temItens) {
                for (auto it = itens.cbegin(); it != itens.cend(); ++it) {
                    if (!totais.contains(it.key())) {
                        erro(d, QStringLiteral("itens de %1 sem o seu C190").arg(it.key()));
                        continue;
                    }
                    const Soma& t = totais[it.key()];
                    const Soma& s = it.value();
                    // The operation's value (opr) is left out on purpose of this comparison: the
                    // loop over the C170 lines does not fill it, so it is zero in `itens`.
                    if (!igual(s.bc, t.bc) || !igual(s.icms, t.icms) || !igual(s.bcSt, t.bcSt) || !igual(s.st, t.st) || !igual(s.ipi, t.ipi))
                        erro(d, QStringLiteral("C190 de %1 (base %2, ICMS %3, base ST %4, ST %5, IPI %6) não soma os seus C170 (%7, %8, %9, %10, %11)").arg(it.key(), dinheiro(t.bc), dinheiro(t.icms), dinheiro(t.bcSt), dinheiro(t.st), dinheiro(t.ipi), dinheiro(s.bc), dinheiro(s.icms), dinheiro(s.bcSt), dinheiro(s.st), dinheiro(s.ipi)));
                }
                // The reverse of the loop above: a C190 whose CST, CFOP and rate no item of the
                // document has.
                for (auto it = totais.cbegin(); it != totais.cend(); ++it)
                    if (!itens.contains(it.key()))
                        erro(d, QStringLiteral("C190 de %1 sem item que o forme").arg(it.key()));
            }
            // With no C190 there is no sum to hold the C100 against, so its totals are not
            // checked.
            if (!totais.isEmpty()) {
                // Field numbers of the C100 with the sum each must equal; `nomes` below names them
                // in the same order, so the two lists change together.
                const std::pair<int, long double> campos[] = {{12, doc.opr}, {21, doc.bc}, {22, doc.icms}, {23, doc.bcSt}, {24, doc.st}, {25, doc.ipi}};
                static const char* const nomes[] = {"VL_DOC", "VL_BC_ICMS", "VL_ICMS", "VL_BC_ICMS_ST", "VL_ICMS_ST", "VL_IPI"};
                for (int k = 0; k < 6; ++k)
                    if (!igual(num(d, campos[k].first), campos[k].second))
                        erro(d, QStringLiteral("%1 %2 não é a soma dos seus C190 (%3)").arg(QString::fromLatin1(nomes[k]), campo(d, campos[k].first), dinheiro(campos[k].second)));
            }
        });
    }
    // The Guia Prático's rule for the ICMS situations 30, 40, 41, 50 and 60: the operation has no
    // ICMS base of its own (VL_BC_ICMS zero, the amount exempt or other).
    static bool semBasePropria(const QString& cst)
    {
        // The last two digits are the situation and the first is the origin, so "040" and "240"
        // both count. The length test leaves out codes that are not three characters long.
        const QString c = cst.right(2);
        return cst.size() == 3 && (c == u"30" || c == u"40" || c == u"41" || c == u"50" || c == u"60");
    }
    static QString chaveC190(const QString& cst, const QString& cfop, const QString& aliq)
    {
        // The rate is read as a number and written back with two decimals, so "18" in one register
        // and "18,00" in the other give the same key. The key is readable text because the
        // messages print it.
        return QStringLiteral("CST %1, CFOP %2, alíquota %3").arg(cst, cfop, dinheiro(numeroSped(aliq)));
    }

    // E110 (and E116) from the month's C190 and the adjustments of E111; E210 (and E250) by UF.
    void apuracaoIcms()
    {
        // Stays -1 when the file has no E110, which is told apart further down from an E110 with
        // zeros.
        qsizetype e110 = -1;
        QList<qsizetype> e111, e116;
        // An E210 does not say its UF itself; the loop below carries it from the E200 above, so
        // this depends on the lines being in file order.
        QMap<QString, qsizetype> e210; // by the UF of its E200
        QMap<QString, QList<qsizetype>> e250;
        QString ufE200;
        // From the participant's code to the UF of its municipality, for the operations between
        // states.
        QHash<QString, QString> ufParticipante;
        QString ufEmpresa;
        for (qsizetype i = 0; i < m_linhas.size(); ++i) {
            const QString r = reg(i);
            if (r == u"0000")
                ufEmpresa = campo(i, 9);
            else if (r == u"0150")
                ufParticipante.insert(campo(i, 2), ufDoMunicipio(campo(i, 8)));
            else if (r == u"E110") {
                if (e110 >= 0)
                    erro(i, QStringLiteral("um segundo E110: o período de apuração é um"));
                e110 = i;
            } else if (r == u"E111")
                e111 << i;
            else if (r == u"E116")
                e116 << i;
            else if (r == u"E200")
                ufE200 = campo(i, 2);
            else if (r == u"E210")
                e210.insert(ufE200, i);
            else if (r == u"E250")
                e250[ufE200] << i;
        }
        // Rebuilt from the C190 lines, not from the E110, so that the E110 can be compared with
        // them.
        long double debitos = 0, creditos = 0;
        QMap<QString, long double> retencao, devolucao;
        // The CFOPs taken as returns of goods under tax substitution; they feed VL_DEVOL_ST, and
        // their ST amount reduces what the UF is owed in the E210.
        static const QSet<QString> devolucoesSt {"1410", "1411", "1414", "1415", "1660", "1661", "1662",
                                                 "2410", "2411", "2414", "2415", "2660", "2661", "2662"};
        for (const auto& [d, f] : m_c190) {
            if (campo(d, 6) == u"01" || campo(d, 6) == u"07")
                continue; // extemporaneous documents go to E111
            const QString cfop = campo(f, 3);
            const long double icms = num(f, 7), st = num(f, 9);
            const QChar c = em(cfop, 0);
            // A first digit of 5, 6 or 7 is an exit; the rest are treated as entries. CFOP 1605
            // counts as a debit although it is an entry, 5605 as a credit although it is an exit,
            // and 5929 and 6929 go to neither side.
            const bool saida = c == u'5' || c == u'6' || c == u'7';
            if ((saida && cfop != u"5605" && cfop != u"5929" && cfop != u"6929") || cfop == u"1605")
                debitos += icms;
            else if ((!saida && cfop != u"1605") || cfop == u"5605")
                creditos += icms;
            // First digits 2 and 6 are operations with another state, so the ST belongs to the
            // participant's UF; the others fall to the company's own. A 6xxx sale to a participant
            // whose municipality code starts with 33 goes to RJ.
            const QString uf = c == u'6' || c == u'2' ? ufParticipante.value(campo(d, 4)) : ufEmpresa;
            if ((c == u'5' || c == u'6') && st > 0)
                retencao[uf] += st;
            if (devolucoesSt.contains(cfop) && st > 0)
                devolucao[uf] += st;
        }
        if (e110 < 0) {
            // A month without ICMS in its C190 lines may lack the E110 as far as this check goes.
            if (debitos > 0 || creditos > 0)
                erroGeral(QStringLiteral("o mês tem ICMS nos C190 e o arquivo não tem E110"));
        } else {
            // Adds the E111 amounts of one kind. In the adjustment code the two letters of the UF
            // come first, then a digit that must be 0 here, then the kind: a code starting with
            // "SP02" counts for kind 2, the credit adjustments.
            const auto ajustes = [&](QChar tipo) {
                long double s = 0;
                for (qsizetype a : e111) {
                    const QString cod = campo(a, 2);
                    if (em(cod, 2) == u'0' && em(cod, 3) == tipo)
                        s += num(a, 4);
                }
                return s;
            };
            // Compares field `n` of the E110 with the expected amount and reports both under the
            // name given.
            const auto conferir = [&](int n, const char* nome, long double esperado) {
                if (!igual(num(e110, n), esperado))
                    erro(e110, QStringLiteral("%1 %2, o esperado é %3").arg(QString::fromUtf8(nome), campo(e110, n), dinheiro(esperado)));
            };
            conferir(2, "VL_TOT_DEBITOS (soma do ICMS dos C190 de saída)", debitos);
            // This field and VL_AJ_CREDITOS below are required to be zero, whatever the documents'
            // own adjustment registers hold.
            conferir(3, "VL_AJ_DEBITOS", 0);
            conferir(4, "VL_TOT_AJ_DEBITOS", ajustes(u'0'));
            conferir(5, "VL_ESTORNOS_CRED", ajustes(u'1'));
            conferir(6, "VL_TOT_CREDITOS (soma do ICMS dos C190 de entrada)", creditos);
            conferir(7, "VL_AJ_CREDITOS", 0);
            conferir(8, "VL_TOT_AJ_CREDITOS", ajustes(u'2'));
            conferir(9, "VL_ESTORNOS_DEB", ajustes(u'3'));
            conferir(12, "VL_TOT_DED", ajustes(u'4'));
            conferir(15, "DEB_ESP", ajustes(u'5'));
            // Built from the amounts the E110 declares, not from the recomputed ones, so a wrong
            // total above is reported once and does not make the balances below fail as well.
            const long double deb = num(e110, 2) + num(e110, 3) + num(e110, 4) + num(e110, 5);
            const long double cred = num(e110, 6) + num(e110, 7) + num(e110, 8) + num(e110, 9) + num(e110, 10);
            // With debits of 1000,00, credits of 700,00 and deductions of 50,00 the fields are
            // 300,00 owed (11), 250,00 to pay (13) and 0 to carry forward (14). With debits of
            // 400,00 and the same credits, field 11 is 0 and field 14 is 300,00.
            conferir(11, "VL_SLD_APURADO", deb > cred ? deb - cred : 0);
            conferir(13, "VL_ICMS_RECOLHER", num(e110, 11) - num(e110, 12));
            conferir(14, "VL_SLD_CREDOR_TRANSPORTAR", cred > deb ? cred - deb : 0);
            // Needed besides the check of field 13 above, which accepts a negative amount as long
            // as it equals field 11 minus field 12.
            if (num(e110, 13) < 0)
                erro(e110, QStringLiteral("VL_ICMS_RECOLHER negativo: as deduções passam do saldo apurado"));
            // The E116 lines are the payments due: together they must cover the balance to pay
            // plus the special debits of field 15, which stay outside the balance.
            long double obrigacoes = 0;
            for (qsizetype o : e116)
                obrigacoes += num(o, 3);
            if (!igual(obrigacoes, num(e110, 13) + num(e110, 15)))
                erro(e110, QStringLiteral("os E116 somam %1, o E110 deixa %2 a recolher").arg(dinheiro(obrigacoes), dinheiro(num(e110, 13) + num(e110, 15))));
        }
        // ST withheld for a state has to be assessed for that state, so its key must have an E210.
        for (auto it = retencao.cbegin(); it != retencao.cend(); ++it)
            if (it.value() > 0 && !e210.contains(it.key()))
                erroGeral(QStringLiteral("ICMS retido por ST de %1 para %2 sem o seu E200/E210").arg(dinheiro(it.value()), it.key()));
        // From here each state's assessment is checked on its own, in the same way as the E110 but
        // with the fields of the E210.
        for (auto it = e210.cbegin(); it != e210.cend(); ++it) {
            const qsizetype e = it.value();
            const auto conferir = [&](int n, const char* nome, long double esperado) {
                if (!igual(num(e, n), esperado))
                    erro(e, QStringLiteral("%1 %2, o esperado é %3").arg(QString::fromUtf8(nome), campo(e, n), dinheiro(esperado)));
            };
            // A UF with no such movement reads as zero from the map, so an E210 opened for it must
            // declare zero in both fields.
            conferir(8, "VL_RETENCAO_ST (ICMS ST dos C190 de saída da UF)", retencao.value(it.key()));
            conferir(4, "VL_DEVOL_ST", devolucao.value(it.key()));
            // As with the E110, the balances follow from the declared fields. Debits of 80,00 and
            // credits of 30,00 leave 50,00 in field 11 and 0 in field 14; the other way round the
            // 50,00 is carried forward in field 14.
            const long double deb = num(e, 8) + num(e, 9) + num(e, 10);
            const long double cred = num(e, 3) + num(e, 4) + num(e, 5) + num(e, 6) + num(e, 7);
            conferir(11, "VL_SLD_DEV_ANT_ST", deb > cred ? deb - cred : 0);
            conferir(13, "VL_ICMS_RECOL_ST", num(e, 11) - num(e, 12));
            conferir(14, "VL_SLD_CRED_ST_TRANSPORTAR", cred > deb ? cred - deb : 0);
            long double obrigacoes = 0;
            // Just the E250 lines that came under an E200 of this UF; with none, the sum is zero
            // and fields 13 and 15 must add up to zero.
            for (qsizetype o : e250.value(it.key()))
                obrigacoes += num(o, 3);
            if (!igual(obrigacoes, num(e, 13) + num(e, 15)))
                erro(e, QStringLiteral("os E250 somam %1, o E210 deixa %2 a recolher").arg(dinheiro(obrigacoes), dinheiro(num(e, 13) + num(e, 15))));
        }
    }

    // The Guia Prático's rules for the NFC-e (model 65) in C100: in EFD ICMS/IPI the fields its
    // exception lists are not informed; in both files the document's total is the goods' value
    // less the discount and the abatement, plus freight, insurance, other charges, IPI and the
    // ICMS withheld (so VL_MERC is the goods before the discount).
    void documentosModelo65()
    {
        // These must be left empty: a zero written in one of them is an error too, because the
        // test is on the text and not on the amount.
        static const std::pair<int, const char*> naoInformados[] = {{4, "COD_PART"}, {23, "VL_BC_ICMS_ST"}, {24, "VL_ICMS_ST"}, {25, "VL_IPI"}, {26, "VL_PIS"}, {27, "VL_COFINS"}, {28, "VL_PIS_ST"}, {29, "VL_COFINS_ST"}};
        for (qsizetype i = 0; i < m_linhas.size(); ++i) {
            if (reg(i) != u"C100" || campo(i, 5) != u"65" || cancelado(campo(i, 6)))
                continue;
            if (m_leiaute == ArquivoSped::Fiscal)
                for (const auto& [n, nome] : naoInformados)
                    if (!campo(i, n).isEmpty())
                        erro(i, QStringLiteral("NFC-e (modelo 65) com %1 \"%2\": o campo não é informado para o modelo 65").arg(QString::fromLatin1(nome), campo(i, n)));
            // Goods of 100,00 with a discount of 10,00 and freight of 5,00 make a document of
            // 95,00. Field 24 (ICMS ST) and field 25 (IPI) are in the sum because the formula is
            // general; left empty, they add zero.
            const long double total = num(i, 16) - num(i, 14) - num(i, 15) + num(i, 18) + num(i, 19) + num(i, 20) + num(i, 25) + num(i, 24);
            if (!igual(num(i, 12), total))
                erro(i, QStringLiteral("VL_DOC %1 não é VL_MERC %2 menos o desconto %3 mais as despesas (%4)").arg(campo(i, 12), campo(i, 16), campo(i, 14), dinheiro(total)));
        }
    }

    // The Guia Prático's rule for C170 of a company outside IPI (0000 IND_ATIV 1, "outros"): the
    // IPI fields (IND_APUR, CST_IPI, COD_ENQ, VL_BC_IPI, ALIQ_IPI) are not informed, nor VL_IPI
    // unless the document carries IPI.
    void itensSemIpi()
    {
        // Field 15 of the 0000 is the kind of activity; for any other value the IPI fields are not
        // judged here.
        if (reg(0) != u"0000" || campo(0, 15) != u"1")
            return;
        static const std::pair<int, const char*> ipi[] = {{19, "IND_APUR"}, {20, "CST_IPI"}, {21, "COD_ENQ"}, {22, "VL_BC_IPI"}, {23, "ALIQ_IPI"}};
        for (qsizetype i = 0; i < m_linhas.size(); ++i) {
            if (reg(i) != u"C170")
                continue;
            for (const auto& [n, nome] : ipi)
                if (!campo(i, n).isEmpty())
                    erro(i, QStringLiteral("%1 \"%2\" numa empresa fora do IPI (IND_ATIV 1)").arg(QString::fromLatin1(nome), campo(i, n)));
            // VL_IPI stands apart from the list above: an amount is accepted when it is not zero,
            // while a written "0" or "0,00" is reported and an empty field passes.
            if (!campo(i, 24).isEmpty() && num(i, 24) == 0)
                erro(i, QStringLiteral("VL_IPI zero informado numa empresa fora do IPI (IND_ATIV 1)"));
        }
    }

    // The Guia Prático's rule for E116 and E250: the due date (DT_VCTO) and the state's revenue
    // code (COD_REC) are required.
    void obrigacoesIcms()
    {
        for (qsizetype i = 0; i < m_linhas.size(); ++i) {
            if (reg(i) != u"E116" && reg(i) != u"E250")
                continue;
            // An invalid result covers an empty field as well as a day that does not exist, such
            // as 31022025.
            const QDate vcto = QDate::fromString(campo(i, 4), QStringLiteral("ddMMyyyy"));
            if (!vcto.isValid())
                erro(i, QStringLiteral("DT_VCTO \"%1\" não é uma data: o vencimento é obrigatório").arg(campo(i, 4)));
            if (campo(i, 5).trimmed().isEmpty())
                erro(i, QStringLiteral("COD_REC vazio: o código de receita da UF é obrigatório"));
        }
    }

    // The Guia Prático's rule for EFD-Contribuições: every block of the layout is present, in its
    // order (0, A, C, D, F, I, M, P, 1, 9), each with its opening and closing registers.
    void blocosContribuicoes()
    {
        // Collects the codes present. The order of the blocks needs no test here, because
        // formaEOrdem has already compared it with the table.
        QSet<QString> presentes;
        for (qsizetype i = 0; i < m_linhas.size(); ++i)
            presentes << reg(i);
        for (const char* b : {"0", "A", "C", "D", "F", "I", "M", "P", "1", "9"}) {
            const QString bloco = QString::fromLatin1(b);
            const QString abre = bloco + QStringLiteral("001"), fecha = bloco + QStringLiteral("990");
            if (!presentes.contains(abre) || !presentes.contains(fecha))
                erroGeral(QStringLiteral("o bloco %1 falta (sem %2 ou %3): todos os blocos do leiaute estão no arquivo").arg(bloco, abre, fecha));
        }
    }

    // --- EFD-Contribuições ---------------------------------------------------------------------

    // One line that carries PIS or COFINS: its code, base, rate, amount and revenue.
    struct Tributo {
        // Index into the file's lines, so that an error found in a tribute can name the line it
        // came from.
        qsizetype linha;
        QString cst;
        // `receita` is the value of the operation less its discount where the register has one; it
        // is what counts for the lines with no contribution, whose base may be zero.
        long double base, aliquota, valor, receita;
    };

    // The lines of the documents, each read for PIS or COFINS (C170 of every document, C175 of
    // the NFC-e, C181/C185 of the consolidations, F100 and F550 of block F).
    QList<Tributo> linhasDoTributo(bool cofins) const
    {
        QList<Tributo> t;
        for (qsizetype i = 0; i < m_linhas.size(); ++i) {
            const QString r = reg(i);
            if (r == u"C170") {
                // The COFINS fields repeat the PIS group six places further on: the CST is field
                // 25 for PIS and 31 for COFINS, and the base, rate and amount move with it.
                const int o = cofins ? 6 : 0;
                t.push_back({i, campo(i, 25 + o), num(i, 26 + o), num(i, 27 + o), num(i, 30 + o), num(i, 7) - num(i, 8)});
            } else if (r == u"C175") {
                const int o = cofins ? 6 : 0;
                t.push_back({i, campo(i, 5 + o), num(i, 6 + o), num(i, 7 + o), num(i, 10 + o), num(i, 3) - num(i, 4)});
            } else if ((r == u"C181" && !cofins) || (r == u"C185" && cofins)) {
                // The two contributions have a register each here, with the same field numbers, so
                // no offset is needed and the register itself decides.
                t.push_back({i, campo(i, 2), num(i, 6), num(i, 7), num(i, 10), num(i, 4) - num(i, 5)});
            } else if (r == u"F100") {
                // Here the groups lie four fields apart, because between rate and amount there are
                // no fields for a contribution by quantity.
                const int o = cofins ? 4 : 0;
                t.push_back({i, campo(i, 7 + o), num(i, 8 + o), num(i, 9 + o), num(i, 10 + o), num(i, 6)});
            } else if (r == u"F550") {
                // Five fields apart: field 4, between the CST and the base, is not read. The
                // revenue is field 2, without a discount taken off.
                const int o = cofins ? 5 : 0;
                t.push_back({i, campo(i, 3 + o), num(i, 5 + o), num(i, 6 + o), num(i, 7 + o), num(i, 2)});
            }
        }
        return t;
    }

    // Text that is not a number gives 0, which lies outside the ranges tested below.
    static int cstNumero(const QString& cst) { return cst.toInt(); }
    // The CSTs whose base must show up in the M210 or M610 of the same rate.
    static bool contribuicao(const QString& cst) { return cst == u"01" || cst == u"02" || cst == u"03" || cst == u"05"; }
    // The CSTs of purchases that give a credit, 50 to 56 and 60 to 66; their bases must show up in
    // M105 or M505.
    static bool credito(const QString& cst)
    {
        const int n = cstNumero(cst);
        return (n >= 50 && n <= 56) || (n >= 60 && n <= 66);
    }
    // The range 04 to 09 also covers 05, which contribuicao claims as well, so
    // apuracaoContribuicoes asks contribuicao first. The length test rejects a CST written as "4".
    static bool naoTributada(const QString& cst)
    {
        const int n = cstNumero(cst);
        return n >= 4 && n <= 9 && cst.size() == 2;
    }

    // A cancelled document has no lines; an NFC-e has C175, not C170; each line's amount is its
    // base times its rate.
    void documentosContribuicoes()
    {
        porDocumento([&](qsizetype d, const QList<qsizetype>& filhos) {
            // Unlike documentosFiscal this goes on after the error, so the model 65 check below is
            // made for cancelled documents too.
            if (cancelado(campo(d, 6)) && !filhos.isEmpty())
                erro(filhos.first(), QStringLiteral("documento cancelado, denegado ou inutilizado com registros filhos"));
            for (qsizetype f : filhos)
                if (campo(d, 5) == u"65" && reg(f) == u"C170")
                    erro(f, QStringLiteral("NFC-e (modelo 65) com C170: o leiaute a quer consolidada no C175"));
        });
        // Once for PIS and once for COFINS. A line with a zero or blank percentage rate is passed
        // over, since no amount can be worked out from that rate.
        for (bool cofins : {false, true})
            for (const Tributo& t : linhasDoTributo(cofins))
                if (t.aliquota != 0 && !igualProduto(t.valor, t.base, t.aliquota))
                    erro(t.linha, QStringLiteral("%1 %2 não é a base %3 vezes a alíquota %4").arg(cofins ? QStringLiteral("COFINS") : QStringLiteral("PIS"), dinheiro(t.valor), dinheiro(t.base), dinheiro(t.aliquota)));
    }

    // Block M of one contribution: the credits, the contribution by rate, the revenue not subject
    // to it, the consolidation and what is left to pay.
    void apuracaoContribuicoes(bool cofins)
    {
        // The prefix of this contribution's credit registers (M100 to M115, or M500 to M515); any
        // of them not handled by name closes an open contribution group in the loop below.
        const QString p = cofins ? QStringLiteral("M5") : QStringLiteral("M1");
        const QString rCredito = cofins ? QStringLiteral("M500") : QStringLiteral("M100");
        const QString rBase = cofins ? QStringLiteral("M505") : QStringLiteral("M105");
        const QString rConsolidacao = cofins ? QStringLiteral("M600") : QStringLiteral("M200");
        const QString rReceita = cofins ? QStringLiteral("M605") : QStringLiteral("M205");
        const QString rContribuicao = cofins ? QStringLiteral("M610") : QStringLiteral("M210");
        const QString rAjusteBase = cofins ? QStringLiteral("M615") : QStringLiteral("M215");
        const QString rNaoTrib = cofins ? QStringLiteral("M800") : QStringLiteral("M400");
        const QString rDetalhe = cofins ? QStringLiteral("M810") : QStringLiteral("M410");
        const QString nome = cofins ? QStringLiteral("COFINS") : QStringLiteral("PIS");

        // What the lines hold.
        QMap<QString, long double> basePorAliquota, creditoPorCst, receitaPorCst;
        // Sorts the document lines into three totals; the order of the tests puts CST 05 under
        // contributions. A CST that fits none of the three, such as 49 or 99, adds nothing and is
        // not compared.
        for (const Tributo& t : linhasDoTributo(cofins)) {
            if (contribuicao(t.cst))
                basePorAliquota[percentual(t.aliquota)] += t.base;
            else if (credito(t.cst))
                creditoPorCst[t.cst] += t.base;
            else if (naoTributada(t.cst))
                receitaPorCst[t.cst] += t.receita;
        }
        // What block M holds.
        QMap<QString, long double> m210PorAliquota, m105PorCst, m400PorCst;
        // Line of the M200 or M600. It stays -1 when missing, and the checks of the totals at the
        // end are then left out.
        qsizetype consolidacao = -1;
        long double contNc = 0, contCum = 0, credDesc = 0;
        // The key is the two-digit number that the M205 or M605 writes in its field 2, such as
        // "08".
        QMap<QString, long double> porCampo; // M205/M605 by field of M200/M600
        // Line of the group now open, or -1. The children come after their parent, so a group can
        // be checked once its last child has been read; the three closing functions below do that
        // and reset their sums.
        qsizetype credAtual = -1, naoTribAtual = -1, contAtual = -1;
        long double somaM105 = 0, somaM410 = 0, acresBc = 0, reducBc = 0;
        // Compares the credit's base with its M105 or M505 lines and closes it. With nothing open
        // it reports nothing, so calling it more often than needed does no harm.
        const auto fecharCredito = [&] {
            if (credAtual >= 0 && !igual(somaM105, num(credAtual, 4)))
                erro(credAtual, QStringLiteral("VL_BC %1 não é a soma dos seus %2 (%3)").arg(campo(credAtual, 4), rBase, dinheiro(somaM105)));
            credAtual = -1;
            somaM105 = 0;
        };
        const auto fecharNaoTrib = [&] {
            // A group without detail lines is accepted: the comparison is made when the details
            // add up to something.
            if (naoTribAtual >= 0 && somaM410 != 0 && !igual(somaM410, num(naoTribAtual, 3)))
                erro(naoTribAtual, QStringLiteral("VL_TOT_REC %1 não é a soma dos seus %2 (%3)").arg(campo(naoTribAtual, 3), rDetalhe, dinheiro(somaM410)));
            naoTribAtual = -1;
            somaM410 = 0;
        };
        const auto fecharContribuicao = [&] {
            // Increases and reductions of the base are compared apart, since a mistake in both
            // that cancels out would not show in the net amount.
            if (contAtual >= 0 && (!igual(acresBc, num(contAtual, 5)) || !igual(reducBc, num(contAtual, 6))))
                erro(contAtual, QStringLiteral("os ajustes da base (%1 e %2) não são a soma dos seus %3 (%4 e %5)").arg(campo(contAtual, 5), campo(contAtual, 6), rAjusteBase, dinheiro(acresBc), dinheiro(reducBc)));
            contAtual = -1;
            acresBc = reducBc = 0;
        };
        // One pass in file order. Both contributions go through the whole of block M and react to
        // their own registers by name, so the PIS pass takes nothing from M500 to M810.
        for (qsizetype i = 0; i < m_linhas.size(); ++i) {
            const QString r = reg(i);
            if (!r.startsWith(u'M'))
                continue;
            if (r == rCredito) {
                fecharCredito();
                credAtual = i;
                if (!igualProduto(num(i, 8), num(i, 4), num(i, 5)))
                    erro(i, QStringLiteral("VL_CRED %1 não é a base vezes a alíquota").arg(campo(i, 8)));
                // Credit of the period plus increases, less reductions and the deferred part:
                // 100,00 + 10,00 - 5,00 - 0 leaves 105,00 available.
                const long double disp = num(i, 8) + num(i, 9) - num(i, 10) - num(i, 11);
                if (!igual(num(i, 12), disp))
                    erro(i, QStringLiteral("VL_CRED_DISP %1, o esperado é %2").arg(campo(i, 12), dinheiro(disp)));
                // The half cent keeps two amounts that are equal on paper from failing through
                // binary error.
                if (num(i, 14) > num(i, 12) + 0.005)
                    erro(i, QStringLiteral("desconta mais crédito do que tem"));
                // Indicator 0 says the whole available credit is used, so the amount used must
                // equal it; with another value the part used may be smaller.
                if (campo(i, 13) == u"0" && !igual(num(i, 14), num(i, 12)))
                    erro(i, QStringLiteral("IND_DESC_CRED 0 (todo o crédito) e desconta %1 de %2").arg(campo(i, 14), campo(i, 12)));
                if (!igual(num(i, 15), num(i, 12) - num(i, 14)))
                    erro(i, QStringLiteral("SLD_CRED %1, o esperado é %2").arg(campo(i, 15), dinheiro(num(i, 12) - num(i, 14))));
                // Adds up over the credits of the file and is later compared with field 3 of the
                // consolidation.
                credDesc += num(i, 14);
            } else if (r == rBase) {
                // Two different amounts of the line: field 4, the full base, is compared with the
                // documents by CST, while field 7, the part that belongs to this credit, adds up
                // to the base of its M100 or M500.
                m105PorCst[campo(i, 3)] += num(i, 4);
                somaM105 += num(i, 7);
            } else if (r == rConsolidacao) {
                // The consolidation ends the credit registers, so the last credit is still open at
                // this point.
                fecharCredito();
                consolidacao = i;
            } else if (r == rReceita) {
                porCampo[campo(i, 2)] += num(i, 4);
            } else if (r == rContribuicao) {
                fecharContribuicao();
                contAtual = i;
                const QString cod = campo(i, 2);
                const long double aliq = num(i, 8);
                // Adds the base before its adjustments (field 4), because that is the one the
                // document lines give. Several codes at the same rate fall under one key.
                m210PorAliquota[percentual(aliq)] += num(i, 4);
                // A base of 1000,00 with a reduction of 180,00 gives an adjusted base of 820,00,
                // and at 1,65 % a contribution of 13,53.
                if (!igual(num(i, 7), num(i, 4) + num(i, 5) - num(i, 6)))
                    erro(i, QStringLiteral("VL_BC_CONT_AJUS %1 não é a base com os seus ajustes").arg(campo(i, 7)));
                if (!igualProduto(num(i, 11), num(i, 7), aliq))
                    erro(i, QStringLiteral("VL_CONT_APUR %1 não é a base ajustada vezes a alíquota").arg(campo(i, 11)));
                // Field 12 adds, 13 and 14 subtract (a reduction and the amount deferred), and 15
                // adds back what was deferred before.
                const long double periodo = num(i, 11) + num(i, 12) - num(i, 13) - num(i, 14) + num(i, 15);
                if (!igual(num(i, 16), periodo))
                    erro(i, QStringLiteral("VL_CONT_PER %1, o esperado é %2").arg(campo(i, 16), dinheiro(periodo)));
                // The code decides whether the amount goes to field 2 or to field 9 of the
                // consolidation. A code in neither set is reported and left out of both sums.
                static const QSet<QString> naoCumulativas {"01", "02", "03", "04", "32", "71"};
                static const QSet<QString> cumulativas {"31", "51", "52", "53", "54", "72"};
                if (naoCumulativas.contains(cod))
                    contNc += num(i, 16);
                else if (cumulativas.contains(cod))
                    contCum += num(i, 16);
                else
                    erro(i, QStringLiteral("COD_CONT \"%1\" fora da tabela").arg(cod));
            } else if (r == rAjusteBase) {
                (campo(i, 2) == u"1" ? acresBc : reducBc) += num(i, 3);
            } else if (r == rNaoTrib) {
                // The revenue without contribution comes after the M210 or M610 group, so its
                // first register closes the last contribution as well as an earlier revenue group.
                fecharContribuicao();
                fecharNaoTrib();
                naoTribAtual = i;
                m400PorCst[campo(i, 2)] += num(i, 3);
            } else if (r == rDetalhe) {
                somaM410 += num(i, 3);
            } else if (r.startsWith(p) || r == u"M300" || r == u"M350" || r == u"M700") {
                fecharContribuicao();
            }
        }
        // Whatever group the end of the file left open is checked now; the ones already closed
        // have index -1 and pass.
        fecharCredito();
        fecharContribuicao();
        fecharNaoTrib();

        // Compares two totals key by key and reports the differences without a line, since a total
        // comes from many lines. A key that one side lacks counts as zero there.
        const auto comparar = [&](const QMap<QString, long double>& linhas, const QMap<QString, long double>& bloco, const QString& oQue,
                                  const QString& registro) {
            for (const QString& k : chavesDeAmbos(linhas, bloco))
                if (!igual(linhas.value(k), bloco.value(k)))
                    erroGeral(QStringLiteral("%1: %2 %3 nos documentos, %4 nos %5").arg(nome, oQue.arg(k), dinheiro(linhas.value(k)), dinheiro(bloco.value(k)), registro));
        };
        // The keys are rates with four decimals, so a file's "1,65" and "1,6500" meet under one
        // key.
        comparar(basePorAliquota, m210PorAliquota, QStringLiteral("base tributada à alíquota de %1 %"), rContribuicao);
        comparar(creditoPorCst, m105PorCst, QStringLiteral("base de crédito do CST %1"), rBase);
        comparar(receitaPorCst, m400PorCst, QStringLiteral("receita não tributada do CST %1"), rNaoTrib);

        // The file may do without the consolidation when no line is taxed or gives credit; the
        // checks below need its line, so the method ends here either way.
        if (consolidacao < 0) {
            if (!basePorAliquota.isEmpty() || !creditoPorCst.isEmpty())
                erroGeral(QStringLiteral("%1: o mês tem linhas tributadas e o arquivo não tem %2").arg(nome, rConsolidacao));
            return;
        }
        const qsizetype c = consolidacao;
        const auto conferir = [&](int n, const char* campoNome, long double esperado) {
            if (!igual(num(c, n), esperado))
                erro(c, QStringLiteral("%1 %2, o esperado é %3").arg(QString::fromUtf8(campoNome), campo(c, n), dinheiro(esperado)));
        };
        conferir(2, "VL_TOT_CONT_NC_PER (soma das contribuições não cumulativas)", contNc);
        conferir(3, "VL_TOT_CRED_DESC (soma dos créditos descontados)", credDesc);
        // With 500,00 due, 200,00 of this month's credits and 100,00 of earlier ones, field 5 is
        // 200,00. Taking 30,00 withheld leaves 170,00 in field 8; with 65,00 of cumulative
        // contribution in field 12, field 13 is 235,00.
        conferir(5, "VL_TOT_CONT_NC_DEV", num(c, 2) - num(c, 3) - num(c, 4));
        conferir(8, "VL_CONT_NC_REC", num(c, 5) - num(c, 6) - num(c, 7));
        conferir(9, "VL_TOT_CONT_CUM_PER (soma das contribuições cumulativas)", contCum);
        conferir(12, "VL_CONT_CUM_REC", num(c, 9) - num(c, 10) - num(c, 11));
        conferir(13, "VL_TOT_CONT_REC", num(c, 8) + num(c, 12));
        if (num(c, 5) < -0.005)
            erro(c, QStringLiteral("desconta mais crédito do que a contribuição do período"));
        // Depends on lerDescontosAnteriores having run before validar; without it the expected
        // amount would be zero. The bool serves as index: 0 for PIS, 1 for COFINS.
        conferir(4, "VL_TOT_CRED_DESC_ANT (créditos de períodos anteriores, 1100/1500)", m_descontoAnterior[cofins]);
        // The field is needed as a number to read it and as two-digit text to find its lines in
        // porCampo. Each of the two amounts to pay must be fully spread over the M205 or M605
        // lines.
        for (const auto& [n, nomeCampo] : {std::pair {8, "08"}, std::pair {12, "12"}})
            if (!igual(porCampo.value(QString::fromLatin1(nomeCampo)), num(c, n)))
                erro(c, QStringLiteral("o campo %1 (%2) não é a soma dos seus %3 (%4)").arg(QString::fromLatin1(nomeCampo), campo(c, n), rReceita, dinheiro(porCampo.value(QString::fromLatin1(nomeCampo)))));
    }

    // Blocks 1100 and 1500: the credits of earlier periods, their balances.
    void controleCreditos(bool cofins)
    {
        const QString r = cofins ? QStringLiteral("1500") : QStringLiteral("1100");
        for (qsizetype i = 0; i < m_linhas.size(); ++i) {
            if (reg(i) != r)
                continue;
            // Credit found in the period plus credit found later for it make the total that the
            // rest of the line starts from.
            if (!igual(num(i, 8), num(i, 6) + num(i, 7)))
                erro(i, QStringLiteral("VL_TOT_CRED_APU não é a soma do apurado"));
            // Takes off what earlier periods have used: a credit of 300,00 with 100,00 already
            // used leaves 200,00 available.
            const long double disponivel = num(i, 8) - num(i, 9) - num(i, 10) - num(i, 11);
            if (!igual(num(i, 12), disponivel))
                erro(i, QStringLiteral("SD_CRED_DISP_EFD %1, o esperado é %2").arg(campo(i, 12), dinheiro(disponivel)));
            // Takes off the uses of this period: of those 200,00, a discount of 50,00 leaves
            // 150,00 as the closing balance. Field 13, that discount, is also what
            // lerDescontosAnteriores adds up.
            const long double fim = num(i, 12) - num(i, 13) - num(i, 14) - num(i, 15) - num(i, 16) - num(i, 17);
            if (!igual(num(i, 18), fim))
                erro(i, QStringLiteral("SLD_CRED_FIM %1, o esperado é %2").arg(campo(i, 18), dinheiro(fim)));
        }
    }

public:
    // The credits of earlier periods used this month (1100/1500 field 13), which M200/M600 take.
    void lerDescontosAnteriores()
    {
        // Adds to the totals, so a second call would double them. It runs for EFD ICMS/IPI as
        // well, where 1100 and 1500 are other registers, but there the totals are not read.
        for (qsizetype i = 0; i < m_linhas.size(); ++i) {
            if (reg(i) == u"1100")
                m_descontoAnterior[0] += num(i, 13);
            else if (reg(i) == u"1500")
                m_descontoAnterior[1] += num(i, 13);
        }
    }

private:
    // A reference to the caller's list, not a copy.
    const QStringList& m_linhas;
    ArquivoSped m_leiaute;
    std::vector<Registro> m_tabela;
    // From a register's code to its index in m_tabela, which is also its rank in the layout.
    QHash<QString, int> m_indice;
    // The pieces of each line, at the same index as in m_linhas.
    std::vector<Campos> m_campos;
    QStringList m_erros;
    // Filled by documentosFiscal, so cancelled documents are not in it.
    std::vector<std::pair<qsizetype, qsizetype>> m_c190; // (its C100, the C190)
    // Index 0 for PIS (1100) and 1 for COFINS (1500).
    long double m_descontoAnterior[2] = {0, 0};
};

} // namespace

// Reads a number as the files write it, with a decimal comma. Blank and unreadable text both give
// zero, so a caller that must tell them from a real zero has to look at the text.
long double numeroSped(const QString& campo)
{
    QString t = campo.trimmed();
    if (t.isEmpty())
        return 0;
    // A dot as thousands separator is not accepted: "1.234,56" becomes "1.234.56", fails to parse
    // and counts as zero. "1234,56" gives 1234.56.
    t.replace(u',', u'.');
    bool ok = false;
    const long double v = t.toDouble(&ok);
    return ok ? v : 0;
}

// Checks lines already split and without their line ends, so a test can pass generated lines
// without writing a file.
QStringList validarSped(const QStringList& linhas, ArquivoSped leiaute)
{
    Validador v(linhas, leiaute);
    // Must come before validar, which compares these totals with field 4 of the M200 and M600.
    v.lerDescontosAnteriores();
    return v.validar();
}

// Adds what can be seen just in the bytes (byte order mark and line ends) and then runs
// validarSped. These messages come first and do not count towards the validator's limit of 200.
QStringList validarArquivoSped(const QString& caminho, ArquivoSped leiaute)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("não foi possível abrir %1").arg(caminho)};
    const QByteArray b = f.readAll();
    QStringList erros;
    // Reading goes on after this error. The mark stays in front of the first bar, so formaEOrdem
    // reports the first line too, while its fields keep their numbers.
    if (b.startsWith("\xEF\xBB\xBF"))
        erros << QStringLiteral("o arquivo começa por uma marca de ordem de bytes");
    if (!b.endsWith("\r\n"))
        erros << QStringLiteral("a última linha não termina em CR LF");
    // Single-byte code page: every byte is one character.
    QStringList linhas = QString::fromLatin1(b).split(QStringLiteral("\r\n"));
    // The final CR LF leaves an empty piece after it, which is not a line. One piece is removed,
    // so a further blank line at the end stays and is reported; an empty file becomes an empty
    // list.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    // A lone CR or LF does not split, so it is still inside its piece. Lines are numbered by CR
    // LF: a file written with LF alone is one long line.
    for (qsizetype i = 0; i < linhas.size(); ++i)
        if (linhas[i].contains(u'\n') || linhas[i].contains(u'\r'))
            erros << QStringLiteral("linha %1: quebra de linha sem CR LF").arg(i + 1);
    erros << validarSped(linhas, leiaute);
    return erros;
}

// --- Sintegra ------------------------------------------------------------------------------------

namespace {

// A field of a Sintegra record: its first position (counting from 1) and its width, as the
// Manual de Orientação of the ICMS agreement 57/95 places them.
struct PosicaoSintegra {
    // Positions count from 1, as in the manual, while the code elsewhere that calls mid() directly
    // counts from 0.
    int inicio, largura;
};
// Returns a view into `linha`, not a copy, so the string must outlive the result. Position 57 with
// width 13 covers indexes 56 to 68.
QStringView pedaco(const QString& linha, PosicaoSintegra p) { return QStringView(linha).mid(p.inicio - 1, p.largura); }

// The record types in the order the manual requires them in the file.
const char* const kOrdemSintegra[] = {"10", "11", "50", "51", "53", "54", "55", "56", "57", "60", "61", "70",
                                      "71", "74", "75", "76", "77", "85", "86", "88", "90"};

// The amounts of records 50 and 61: the value, the ICMS base, the exempt or not taxed, the other.
struct ValoresSintegra {
    // Records 50 and 61 hold the same amounts in slightly different columns, so one check can
    // serve both with the right set of positions.
    PosicaoSintegra total, base, isentas, outras, aliquota;
};
// Positions 83 to 95, between the base and the exempt amount, are not part of the sum and have no
// entry.
const ValoresSintegra k50 {{57, 13}, {70, 13}, {96, 13}, {109, 13}, {122, 4}};
const ValoresSintegra k61 {{58, 13}, {71, 13}, {96, 13}, {109, 13}, {122, 4}};

// One run over one Sintegra file. The checks are independent of one another; those that cut
// columns pass over lines of the wrong width, which formaEOrdem reports.
class ValidadorSintegra {
public:
    // Keeps a reference to the list, which must outlive the object.
    explicit ValidadorSintegra(const QStringList& linhas)
        : m_linhas(linhas)
    {
    }

    // The early return protects the checks below, which read the first and last lines directly.
    QStringList validar()
    {
        if (m_linhas.isEmpty())
            return {QStringLiteral("arquivo vazio")};
        formaEOrdem();
        totais90();
        valorContabil();
        itensSemBasePropria();
        bases50Dos54();
        return m_erros;
    }

private:
    // Counts lines from 1 in the message and stops at 200 messages, like its counterpart for SPED.
    void erro(qsizetype i, const QString& texto)
    {
        if (m_erros.size() < 200)
            m_erros << QStringLiteral("linha %1 (registro %2): %3").arg(i + 1).arg(tipo(i), texto);
    }
    // The record's type as the manual names it ("61R" apart from "61").
    QString tipo(qsizetype i) const
    {
        // Record 61R has other columns than 61, so the amount checks must not take it for one. The
        // order and the totals use the first two characters, where the two count as one type.
        const QString& l = m_linhas[i];
        return l.startsWith(QStringLiteral("61R")) ? QStringLiteral("61R") : l.left(2);
    }
    // An amount in cents; -1 when the field is not digits.
    long long centavos(qsizetype i, PosicaoSintegra p) const
    {
        // Works in whole cents, as the file writes them without a comma, so the comparisons are
        // exact. A blank or a sign in the field gives -1, which valorContabil uses to tell bad
        // text from zero.
        const QStringView v = pedaco(m_linhas[i], p);
        for (const QChar c : v)
            if (c < u'0' || c > u'9')
                return -1;
        return v.isEmpty() ? -1 : v.toLongLong();
    }
    // The cents are padded to two digits: 12345 gives "123,45" and 5 gives "0,05".
    static QString reais(long long c) { return QStringLiteral("%1,%2").arg(c / 100).arg(c % 100, 2, 10, QChar(u'0')); }

    // Every line 126 characters, of a known type, the types in the manual's order, 10 and 11
    // first, 90 last.
    void formaEOrdem()
    {
        // Highest rank met so far, as an index into kOrdemSintegra; -1 before the first valid
        // line.
        int ultima = -1;
        for (qsizetype i = 0; i < m_linhas.size(); ++i) {
            if (m_linhas[i].size() != 126) {
                erro(i, QStringLiteral("largura %1, o leiaute tem 126").arg(m_linhas[i].size()));
                continue;
            }
            const QString t = m_linhas[i].left(2);
            int ordem = -1;
            for (int k = 0; k < int(std::size(kOrdemSintegra)); ++k)
                if (t == QLatin1String(kOrdemSintegra[k]))
                    ordem = k;
            if (ordem < 0) {
                erro(i, QStringLiteral("tipo de registro fora do leiaute"));
                continue;
            }
            if (ordem < ultima)
                erro(i, QStringLiteral("fora da ordem dos registros: vem depois do %1").arg(QString::fromLatin1(kOrdemSintegra[ultima])));
            // Ranks 0 and 1 are the records 10 and 11, which the file has once; the other types
            // may repeat.
            if (ordem <= 1 && ordem == ultima)
                erro(i, QStringLiteral("registro repetido, o leiaute admite um só"));
            // Keeps the highest rank, so one misplaced line is reported alone: in 50, 75, 54, 75
            // just the 54 is out of order.
            ultima = std::max(ultima, ordem);
        }
        if (!m_linhas.first().startsWith(QStringLiteral("10")))
            erro(0, QStringLiteral("o arquivo não começa pelo registro 10"));
        // With a single line there is no second one to blame, so the error goes to the first.
        if (m_linhas.size() < 2 || !m_linhas[1].startsWith(QStringLiteral("11")))
            erro(std::min<qsizetype>(1, m_linhas.size() - 1), QStringLiteral("o registro 11 não segue o 10"));
        if (!m_linhas.last().startsWith(QStringLiteral("90")))
            erro(m_linhas.size() - 1, QStringLiteral("o arquivo não termina pelo registro 90"));
    }

    // Record 90 (the manual's totals): each type's count (61 with its 61R), "99" the file's lines,
    // position 126 the number of records 90.
    void totais90()
    {
        // Records 10 and 11 are left out because they have no count of their own in record 90, and
        // the records 90 are counted apart for position 126.
        QMap<QString, long long> contagem;
        qsizetype linhas90 = 0;
        for (qsizetype i = 0; i < m_linhas.size(); ++i) {
            const QString t = m_linhas[i].left(2);
            if (t == u"90")
                ++linhas90;
            else if (t != u"10" && t != u"11")
                contagem[t]++;
        }
        QMap<QString, long long> declarados;
        bool total = false;
        for (qsizetype i = 0; i < m_linhas.size(); ++i) {
            const QString& l = m_linhas[i];
            if (!l.startsWith(QStringLiteral("90")) || l.size() != 126)
                continue;
            if (QStringView(l).mid(125, 1).toInt() != linhas90)
                erro(i, QStringLiteral("diz %1 registro(s) 90, o arquivo tem %2").arg(l.mid(125, 1)).arg(linhas90));
            // Pairs of a two-character type and an eight-digit count start at position 31 and end
            // before position 126, nine at most per line; a blank type ends the list.
            for (int p = 30; p + 10 <= 125 && l.mid(p, 2).trimmed().size() == 2; p += 10) {
                const QString t = l.mid(p, 2);
                const long long n = l.mid(p + 2, 8).toLongLong();
                if (t == u"99") {
                    total = true;
                    // The general total counts the records 10, 11 and 90 too, unlike the totals by
                    // type.
                    if (n != m_linhas.size())
                        erro(i, QStringLiteral("o total geral (99) é %1, o arquivo tem %2 linhas").arg(n).arg(m_linhas.size()));
                } else {
                    // Added up, because the totals may be spread over several records 90.
                    declarados[t] += n;
                }
            }
        }
        if (!total)
            erro(m_linhas.size() - 1, QStringLiteral("sem o total geral (99) no registro 90"));
        // Looks at both sides, so a type present but not declared and a type declared but absent
        // are both found.
        for (const QString& t : chavesDeAmbos(contagem, declarados))
            if (contagem.value(t) != declarados.value(t))
                m_erros << QStringLiteral("registro 90: %1 registro(s) %2 declarados, o arquivo tem %3").arg(declarados.value(t)).arg(t).arg(contagem.value(t));
    }

    // The books' rule that records 50 and 61 follow (the entries and exits books of the SINIEF
    // agreement of 1970, whose columns these fields are): the valor contábil is the ICMS base plus
    // the exempt or not taxed plus the other; no part of the value is left unclassified.
    void valorContabil()
    {
        for (qsizetype i = 0; i < m_linhas.size(); ++i) {
            const QString t = tipo(i);
            if ((t != u"50" && t != u"61") || m_linhas[i].size() != 126)
                continue;
            const ValoresSintegra& p = t == u"50" ? k50 : k61;
            const long long total = centavos(i, p.total), base = centavos(i, p.base), isentas = centavos(i, p.isentas),
                            outras = centavos(i, p.outras);
            // Tested before the sum, where a -1 would pass for one cent less.
            if (total < 0 || base < 0 || isentas < 0 || outras < 0) {
                erro(i, QStringLiteral("valor que não é só dígitos"));
                continue;
            }
            // A value of 100,00 may be a base of 80,00 plus 20,00 exempt and nothing other; a base
            // of 80,00 alone is reported with 20,00 unclassified. Being in cents, the test needs
            // no tolerance.
            if (total != base + isentas + outras)
                erro(i, QStringLiteral("valor contábil %1 não é a base %2 mais isentas ou não tributadas %3 mais outras %4 (faltam %5)").arg(reais(total), reais(base), reais(isentas), reais(outras), reais(total - base - isentas - outras)));
        }
    }

    // The ICMS situations 30, 40, 41, 50 and 60 have no ICMS base of their own (the CST table of
    // the SINIEF agreement): record 54 of such an item carries base zero. The three digits are the
    // origin and the situation; a CSOSN written in the field never ends in these codes.
    void itensSemBasePropria()
    {
        for (qsizetype i = 0; i < m_linhas.size(); ++i) {
            if (tipo(i) != u"54" || m_linhas[i].size() != 126)
                continue;
            // Positions 32 to 34. The width was checked above, so the three characters exist and
            // cst[0] may be read.
            const QString cst = m_linhas[i].mid(31, 3);
            const QString c = cst.right(2);
            if (!(c == u"30" || c == u"40" || c == u"41" || c == u"50" || c == u"60") || cst[0] < u'0' || cst[0] > u'8')
                continue;
            // Positions 87 to 98 of record 54, the same field that bases50Dos54 adds up.
            const long long base = centavos(i, {87, 12});
            if (base != 0)
                erro(i, QStringLiteral("CST %1 com base de ICMS %2: a situação não tem base de ICMS própria").arg(cst, reais(base)));
        }
    }

    // The manual's link of records 50 and 54: the items (54, numbered up to 990) of a document,
    // CFOP and rate add up to the base of its record 50.
    void bases50Dos54()
    {
        // Sums by a text key that must come out the same from both record types: the two arg()
        // strings below have to stay identical, though the columns they are cut from differ.
        // linha50 remembers a line for the message.
        QMap<QString, long long> de50, de54;
        QMap<QString, qsizetype> linha50;
        for (qsizetype i = 0; i < m_linhas.size(); ++i) {
            const QString& l = m_linhas[i];
            if (l.size() != 126)
                continue;
            if (tipo(i) == u"50") {
                // The last position is the document's situation, and N is a normal one.
                if (l[125] != u'N')
                    continue; // cancelled, denied or voided: no items
                // The series is trimmed so that its padding does not make two keys of one
                // document. The rate is in the key, so a document with two rates has two records
                // 50, each compared with its own items.
                const QString k = QStringLiteral("CNPJ %1, modelo %2, série %3, número %4, CFOP %5, alíquota %6")
                                      .arg(l.mid(2, 14), l.mid(40, 2), l.mid(42, 3).trimmed(), l.mid(45, 6), l.mid(51, 4), l.mid(121, 4));
                de50[k] += centavos(i, k50.base);
                linha50.insert(k, i);
            } else if (tipo(i) == u"54" && l.mid(34, 3).toInt() <= 990) {
                // Record 54 has the rate one position later than record 50, at 123 to 126, and the
                // model and number in other columns as well.
                const QString k = QStringLiteral("CNPJ %1, modelo %2, série %3, número %4, CFOP %5, alíquota %6")
                                      .arg(l.mid(2, 14), l.mid(16, 2), l.mid(18, 3).trimmed(), l.mid(21, 6), l.mid(27, 4), l.mid(122, 4));
                de54[k] += centavos(i, {87, 12});
            }
        }
        // Items whose document, CFOP and rate have no normal record 50 are reported by their key.
        for (auto it = de54.cbegin(); it != de54.cend(); ++it)
            if (!de50.contains(it.key()))
                m_erros << QStringLiteral("registro 54 de %1 sem o seu registro 50").arg(it.key());
        for (auto it = de50.cbegin(); it != de50.cend(); ++it) {
            if (!de54.contains(it.key()))
                continue; // a document whose items are not listed (the record is optional for it)
            // Two items with bases of 60,00 and 40,00 need a record 50 with a base of exactly
            // 100,00.
            if (it.value() != de54.value(it.key()))
                erro(linha50.value(it.key()), QStringLiteral("base %1 não é a soma das bases dos seus registros 54 (%2)").arg(reais(it.value()), reais(de54.value(it.key()))));
        }
    }

    // The caller's list, not a copy; validarSintegra uses the object within one expression, while
    // the list is alive.
    const QStringList& m_linhas;
    QStringList m_erros;
};

} // namespace

// Checks lines already split and without their line ends, whose 126 characters must not include CR
// or LF.
QStringList validarSintegra(const QStringList& linhas)
{
    return ValidadorSintegra(linhas).validar();
}

// Reads the file as bytes and checks its last line end before passing the lines on; the message
// about that end comes first in the result.
QStringList validarArquivoSintegra(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("não foi possível abrir %1").arg(caminho)};
    const QByteArray b = f.readAll();
    QStringList erros;
    if (!b.endsWith("\r\n"))
        erros << QStringLiteral("a última linha não termina em CR LF");
    // Latin-1 makes one character of each byte, so the positions and the width of 126 count bytes.
    // A lone LF does not split and shows up as a line of the wrong width.
    QStringList linhas = QString::fromLatin1(b).split(QStringLiteral("\r\n"));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    erros << validarSintegra(linhas);
    return erros;
}

} // namespace quorel::testes
