#pragma once
// TVORaTXTClass: the line builder under every delimited fiscal text file (the SPED writers).
// Each formatter returns one field beginning with the delimiter; Add closes a line and keeps it
// in Conteudo; WriteBuffer appends the kept lines to the file (single-byte code page, CR LF, no
// byte-order mark). Failed Checks go to OnError and never stop the writing.
#include "base/currency.h"
#include "base/errors.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace quorel {

class EVORaTXTClassErro : public Erro {
public:
    using Erro::Erro;
};

using TErrorEvent = std::function<void(const QString& MsnError)>;

// The decimal separator the mask formatter writes (the process-wide setting). Brazilian files
// need the comma, so that is the default.
QChar SeparadorDecimalProcesso();
void SetSeparadorDecimalProcesso(QChar c);

class TVORaTXTClass {
public:
    TVORaTXTClass() = default;
    virtual ~TVORaTXTClass() = default;

    int LinhasBuffer() const { return m_linhasBuffer; }
    void SetLinhasBuffer(int n) { m_linhasBuffer = n < 0 ? 0 : n; }
    QString NomeArquivo;
    TErrorEvent OnError;
    QString Delimitador;
    bool TrimString = false;
    QString CurMascara;
    bool ReplaceDelimitador = false;
    QStringList Conteudo;
    // The decimal separator of the amounts written through a mask; unset, the process-wide one.
    std::optional<QChar> SeparadorDecimal;
    QChar SeparadorDecimalEfetivo() const { return SeparadorDecimal.value_or(SeparadorDecimalProcesso()); }

    QString LFill(const QString& Value, int Size = 0, bool Nulo = false, QChar Caracter = u'0') const;
    QString LFill(qint64 Value, int Size = 0, bool Nulo = false, QChar Caracter = u'0') const;
    QString LFill(double Value, int Size, int Decimal, bool Nulo, QChar Caracter, const QString& Mascara) const;
    QString LFill(const Currency& Value, int Size, int Decimal, bool Nulo, QChar Caracter, const QString& Mascara) const;
    QString LFill(const QDate& Value, const QString& Mask = QStringLiteral("ddmmyyyy"), bool Nulo = true) const;
    QString RFill(const QString& Value, int Size = 0, QChar Caracter = u' ') const;
    QString DFill(double Value, int Decimal = 2, bool Nulo = false) const;
    // A null value (nullopt) gives an empty field.
    QString VDFill(const std::optional<double>& Value, int Decimal = 2) const;
    QString VLFill(const std::optional<double>& Value, int Size = 0, int Decimal = 2, QChar Caracter = u'0',
                   const QString& Mascara = {}) const;
    // The nullable numbers held as a variant: unassigned (invalid) or null gives an empty field;
    // a value that is not a number raises EVORaTXTClassErro.
    QString VDFill(const QVariant& Value, int Decimal = 2) const;
    QString VLFill(const QVariant& Value, int Size = 0, int Decimal = 2, QChar Caracter = u'0',
                   const QString& Mascara = {}) const;

    int Add(const QString& AString, bool AddDelimiter = true);
    // The same, keeping the given string (no copy when it has room for the delimiter).
    int Add(QString&& AString, bool AddDelimiter = true);
    // A closed line given as its characters (a line builder's own buffer). The same as Add with
    // the delimiter; when the lines go to the file in batches and none waits in Conteudo, it is
    // narrowed into the batch's bytes at once, with no string per line.
    void AddLinha(QStringView ALinha);
    // Conteudo and the batch's bytes emptied without writing them.
    void DescartaLinhas();
    void WriteBuffer();
    void SaveToFile() { WriteBuffer(); }
    void LoadFromFile();
    void Reset();
    void Check(bool Condicao, const QString& Msg);
    void AssignError(const QString& MsnError);

private:
    QString aparar(const QString& s) const;
    static bool precisaAparar(const QString& s);
    QString mascara(qint64 raw4, const QString& mascara) const;
    int m_linhasBuffer = 0;
    // Lines already in the file's encoding, written before Conteudo (they came before it).
    QByteArray m_bytes;
    int m_linhasBytes = 0;
};

// Typed text may hold the file's delimiter or a line break, either of which splits its field or
// its line and leaves the closing counts wrong: no field's text keeps them. A forbidden character
// is the delimiter's, a control character (C0, DEL, C1) or a line or paragraph separator.
inline bool ProibidoNoCampo(char16_t c, QStringView delimitador)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) return true;
    for (const QChar d : delimitador)
        if (d.unicode() == c) return true;
    return false;
}
// True when the text needs no cleaning (one pass, no string made).
inline bool CampoLimpo(QStringView s, QStringView delimitador)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(s.data());
    const qsizetype n = s.size();
    if (delimitador.size() == 1) {
        const char16_t d = delimitador.front().unicode();
        for (qsizetype k = 0; k < n; ++k) {
            const char16_t c = p[k];
            // Printable ASCII other than the delimiter is all most texts hold.
            if ((c >= 0x20 && c < 0x7F && c != d) || (c >= 0xA0 && c != 0x2028 && c != 0x2029)) continue;
            return false;
        }
        return true;
    }
    for (qsizetype k = 0; k < n; ++k)
        if (ProibidoNoCampo(p[k], delimitador)) return false;
    return true;
}
// The text without them: each run of forbidden characters, with the spaces around it, becomes one
// space between words and nothing at either end ("CABO USB | 1M" gives "CABO USB 1M").
QString LimparCampo(QStringView s, QStringView delimitador);

// The number a nullable variant holds: unassigned counts as 0; null or a value that is not a
// number raises EVORaTXTClassErro.
double NumeroDoVariant(const QVariant& Value);
bool VariantAusente(const QVariant& Value);
// A nullable number as the writers read it, in one pass: unassigned, null, or its value (read in
// place for the numeric types). A value that is not a number raises EVORaTXTClassErro.
struct NumeroNulavel {
    bool atribuido = false;
    bool nulo = false;
    double valor = 0;
};
NumeroNulavel LerNulavel(const QVariant& Value);

// Validators of the delimited files: true when valid; none raises.
bool funChecaUF(const QString& UF);
bool funChecaCNPJ(const QString& CNPJ);
bool funChecaCPF(const QString& CPF);
bool funChecaIE(const QString& IE, const QString& UF);
bool funChecaCEP(const QString& CEP, const QString& UF);
bool funChecaMUN(qint64 codigo);
bool funChecaCOD_CONS(const QString& COD_MOD, const QString& COD_CONS);
bool funChecaGENERO(const QString& genero);
QString funStrZero(const QString& Text, int Size);

} // namespace quorel
