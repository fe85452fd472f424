/*
 * Supplies the positions of the fields on each bank's cheque and takes the digits out of a
 * cheque's magnetic line. The positions come from an INI text, either a file or the built-in
 * table, which Load turns into one entry per bank. FindPosCheque loads on first use, and
 * SetFileName marks the table stale so that the next lookup reads the new file. TVORaCMC7 is
 * independent of that table.
 */
#include "devices/printer/cheques.h"

#include "base/home.h"
#include "base/iniliteral.h"

#include <QFile>

namespace quorel {

namespace {

// Only bank 001's coordinates are known to be right; other banks' come from the file beside the
// program, which replaces this table as a whole.
const char kChequesEmbutido[] = R"INI(; Positions of the fields on each bank's cheque, in millimetres from the cheque's corner.
; [Cheque]: Dimensao = width,height; BancoPadrao = the bank whose layout serves a bank without one.
; [<bank number>]: Nome, and Valor, Extenso, Favorecido, Cidade, Dia, Mes, Ano, Complemento = x,y
[Cheque]
Dimensao=154,93
BancoPadrao=1

[001]
Nome=BANCO DO BRASIL
Valor=43,63
Extenso=145,60
Favorecido=165,45
Cidade=100,38
Dia=70,38
Mes=55,38
Ano=17,38
Complemento=165,10
)INI";

// Load counts on the 0 for text that is not a number: section "001" gives bank 1, while "Cheque"
// gives 0 and is passed over.
int inteiroCheque(const QString& s)
{
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// "x,y": split at the first comma; a side that is not a number is 0; without a comma y is 0.
QPoint pontoCheque(const QString& texto)
{
    const qsizetype virgula = texto.indexOf(QLatin1Char(','));
    if (virgula < 0)
        return {inteiroCheque(texto), 0};
    // Only the first comma splits: "10,20,30" gives x 10, and y 0 because "20,30" is not a number.
    return {inteiroCheque(texto.left(virgula)), inteiroCheque(texto.mid(virgula + 1))};
}

// The same coordinates as section [001] of the built-in text; a change to one belongs in both.
void pontoPadrao001(TVORaPosCheque& c)
{
    c.Valor = {43, 63};
    c.Extenso = {145, 60};
    c.Favorecido = {165, 45};
    c.Cidade = {100, 38};
    c.Dia = {70, 38};
    c.Mes = {55, 38};
    c.Ano = {17, 38};
    c.Complemento = {165, 10};
}

} // namespace

TVORaPosCheques::TVORaPosCheques()
    : m_fileName(Home::caminho(QStringLiteral("VORaPosCheque.ini")))
{
}

QByteArray TVORaPosCheques::TextoEmbutido()
{
    return QByteArray(kChequesEmbutido);
}

void TVORaPosCheques::SetFileName(const QString& nome)
{
    if (nome == m_fileName)
        return;
    // Checked before anything is stored, so a refused name leaves the current name and table in
    // use. An empty name is accepted and leads Load to the built-in text.
    if (!nome.isEmpty() && !QFile::exists(nome))
        throw Erro(QStringLiteral("Arquivo: ") + nome + QStringLiteral(" não encontrado"));
    m_fileName = nome;
    m_loaded = false;
}

void TVORaPosCheques::Load()
{
    m_itens.clear();
    Dimensao = {154, 93};
    BancoPadrao = 0;
    IniLiteral ini;
    if (!m_fileName.isEmpty() && QFile::exists(m_fileName))
        ini = IniLiteral::lerArquivo(m_fileName);
    else if (ResourceName == QLatin1String("VORaPosCheque"))
        ini = IniLiteral::deBytes(TextoEmbutido());
    else
        throw Erro(QStringLiteral("Erro ao carregar Posições de Cheques"));

    const QString cheque = QStringLiteral("Cheque");
    // Without the key the 154 by 93 set above stays; reading it regardless could replace that
    // size.
    if (ini.contem(cheque, QStringLiteral("Dimensao")))
        Dimensao = pontoCheque(ini.valor(cheque, QStringLiteral("Dimensao")));
    BancoPadrao = inteiroCheque(ini.valor(cheque, QStringLiteral("BancoPadrao")));
    for (const QString& secao : ini.secoes()) {
        const int banco = inteiroCheque(secao);
        if (banco <= 0)
            continue;
        TVORaPosCheque c;
        c.CodBanco = banco;
        c.Nome = ini.valor(secao, QStringLiteral("Nome"));
        c.Valor = pontoCheque(ini.valor(secao, QStringLiteral("Valor")));
        c.Extenso = pontoCheque(ini.valor(secao, QStringLiteral("Extenso")));
        c.Favorecido = pontoCheque(ini.valor(secao, QStringLiteral("Favorecido")));
        c.Cidade = pontoCheque(ini.valor(secao, QStringLiteral("Cidade")));
        c.Dia = pontoCheque(ini.valor(secao, QStringLiteral("Dia")));
        c.Mes = pontoCheque(ini.valor(secao, QStringLiteral("Mes")));
        c.Ano = pontoCheque(ini.valor(secao, QStringLiteral("Ano")));
        c.Complemento = pontoCheque(ini.valor(secao, QStringLiteral("Complemento")));
        m_itens.append(c);
    }
    m_loaded = true;
    // BancoPadrao must name an entry that exists. If a file holds only bank 5 but asks for 1, the
    // loop finds nothing and the default becomes 5.
    for (const TVORaPosCheque& c : std::as_const(m_itens))
        if (c.CodBanco == BancoPadrao)
            return;
    if (!m_itens.isEmpty()) {
        BancoPadrao = m_itens.first().CodBanco;
        return;
    }
    // With no bank section at all, a single entry named "PADRAO" is made, so the list is not left
    // empty.
    BancoPadrao = 0;
    TVORaPosCheque padrao;
    padrao.Nome = QStringLiteral("PADRAO");
    pontoPadrao001(padrao);
    m_itens.prepend(padrao);
}

// The pointer leads into m_itens and is valid only until the next Load, which clears the list. The
// first lookup may throw, since it loads the table.
const TVORaPosCheque* TVORaPosCheques::FindPosCheque(int banco, bool usarPadrao)
{
    if (!m_loaded)
        Load();
    for (const TVORaPosCheque& c : std::as_const(m_itens))
        if (c.CodBanco == banco)
            return &c;
    if (!usarPadrao)
        return nullptr;
    for (const TVORaPosCheque& c : std::as_const(m_itens))
        if (c.CodBanco == BancoPadrao)
            return &c;
    return nullptr;
}

// Separators and spaces are dropped and exactly 30 digits must remain:
// "<00100010<0011234565>123456789012:" holds 8 + 10 + 12 and passes. A letter or a wrong count
// returns false and leaves the earlier m_digitos untouched.
bool TVORaCMC7::Carregar(const QString& linha)
{
    QString d;
    for (QChar c : linha)
        if (c.isDigit())
            d += c;
        else if (c != QLatin1Char('<') && c != QLatin1Char('>') && c != QLatin1Char(':') && !c.isSpace())
            return false;
    if (d.size() != 30)
        return false;
    m_digitos = d;
    return true;
}

} // namespace quorel
