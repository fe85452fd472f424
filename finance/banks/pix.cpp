/*
 * Writes and reads the field text of a PIX code. On writing, the setters store values as text
 * under their numbers, then AsString checks the required fields, folds the nested lists into their
 * template fields, joins the fields in number order and appends the CRC. Reading goes the other
 * way: the outer text is split first, then templates 26, 27, 62 and 80 are split into the nested
 * lists. RaiseError honours IgnoreErrors, but the checks in setValueID throw regardless.
 */
#include "finance/banks/pix.h"

#include "base/textcodec.h"
#include "finance/banks/util.h"

namespace quorel::bancos {

namespace {
QString dois(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
const QString kEmvInvalida = QStringLiteral("String EMV inválida");
} // namespace

QString TVORaTLV::AsString() const { return dois(T) + dois(L()) + m_v; }

// "0503abc" gives T 5 and value "abc". The text after the first four characters must have exactly
// the stated length, and a failed read leaves the object cleared.
void TVORaTLV::setAsString(const QString& s)
{
    Clear();
    bool okT = false, okL = false;
    const int t = s.left(2).toInt(&okT);
    const int l = s.mid(2, 2).toInt(&okL);
    const QString v = s.mid(4);
    if (!okT || !okL || v.size() != l)
        throw EVORaPixException(QStringLiteral("String TLV inválida"));
    T = t;
    setV(v);
}

QString TVORaEMVList::ValueID(int AId) const
{
    if (AId > 99 || AId < 0)
        throw EVORaPixException(QStringLiteral("O ID máximo para EMV é 99"));
    const auto it = m_campos.find(AId);
    return it == m_campos.end() ? QString() : it->second;
}

void TVORaEMVList::setValueID(int AId, const QString& valor)
{
    if (AId > 99 || AId < 0)
        throw EVORaPixException(QStringLiteral("O ID máximo para EMV é 99"));
    if (valor.size() > 99)
        throw EVORaPixException(QStringLiteral("O tamanho máximo para conteúdo EMV é 99"));
    // An empty value erases the entry, so vazio and ValueID treat a cleared field as absent.
    if (valor.isEmpty())
        m_campos.erase(AId);
    else
        m_campos[AId] = valor;
}

QString TVORaEMVList::AsString()
{
    QString r;
    for (const auto& [id, valor] : m_campos) {
        const QString v = valor.trimmed();
        if (!v.isEmpty())
            r += dois(id) + dois(static_cast<int>(v.size())) + v;
    }
    return r;
}

// "000201" yields id 0, length 2 and value "01", then moves on by 2 + 4 to position 6. A repeated
// id keeps its last value. Clear is virtual, so for a TVORaBRCode it also restores the defaults,
// and an outer default stays when the text lacks that field.
void TVORaEMVList::setAsString(const QString& texto)
{
    Clear();
    const QString t = texto.trimmed();
    qsizetype pos = 0;
    while (pos < t.size() - 1) {
        bool ok = false;
        const int id = t.mid(pos, 2).toInt(&ok);
        if (!ok)
            throw EVORaPixException(kEmvInvalida);
        const int tam = t.mid(pos + 2, 2).toInt(&ok);
        if (!ok || tam < 1 || tam > 99)
            throw EVORaPixException(kEmvInvalida);
        setValueID(id, t.mid(pos + 4, tam));
        pos += tam + 4;
    }
}

// ---------------------------------------------------------------- BR Code

TVORaBRCode::TVORaBRCode() { AddDefaultValues(); }

void TVORaBRCode::AddDefaultValues()
{
    setPayloadFormatIndicator(1);
    setMerchantCategoryCode(0);
    // 986 is the ISO 4217 number of the Brazilian real.
    setTransactionCurrency(986);
    setCountryCode(QStringLiteral("BR"));
    setTxId(QString());
}

void TVORaBRCode::Clear()
{
    TVORaEMVList::Clear();
    m_conta.Clear();
    m_outraConta.Clear();
    m_adicional.Clear();
    m_livres.Clear();
    AddDefaultValues();
}

void TVORaBRCode::Assign(const TVORaBRCode& o)
{
    m_campos = o.m_campos;
    IgnoreErrors = o.IgnoreErrors;
    m_conta.m_campos = o.m_conta.m_campos;
    m_outraConta.m_campos = o.m_outraConta.m_campos;
    m_adicional.m_campos = o.m_adicional.m_campos;
    m_livres.m_campos = o.m_livres.m_campos;
}

void TVORaBRCode::RaiseError(const QString& msg) const
{
    if (!IgnoreErrors)
        throw EVORaPixException(msg);
}

void TVORaBRCode::setPayloadFormatIndicator(int v) { setValueID(0, dois(v)); }
void TVORaBRCode::setPointOfInformationMethod(int v) { setValueID(1, dois(v)); }

void TVORaBRCode::setMerchantCategoryCode(int v)
{
    if (v != 0 && (v < 100 || v > 9999))
        throw EVORaPixException(QStringLiteral("MCC fora da Faixa, 0100-9999"));
    setValueID(52, QStringLiteral("%1").arg(v, 4, 10, QLatin1Char('0')));
}

void TVORaBRCode::setTransactionCurrency(int v)
{
    setValueID(53, QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0')));
}

Currency TVORaBRCode::TransactionAmount() const
{
    return Currency::parse(ValueID(54)).value_or(Currency());
}

void TVORaBRCode::setTransactionAmount(Currency v)
{
    // Zero or a negative amount removes field 54, leaving a code with no amount.
    setValueID(54, v > Currency() ? FormatarValorPIX(v) : QString());
}

void TVORaBRCode::setCountryCode(const QString& v) { setValueID(58, padDireita(v.left(2), 2).toUpper()); }
void TVORaBRCode::setMerchantName(const QString& v) { setValueID(59, removerAcentos(v.trimmed().left(25))); }
void TVORaBRCode::setMerchantCity(const QString& v) { setValueID(60, removerAcentos(v.trimmed().left(15))); }
void TVORaBRCode::setPostalCode(const QString& v) { setValueID(61, soDigitos(v)); }

void TVORaBRCode::setTxId(const QString& v)
{
    const QString t = v.trimmed();
    // The placeholder "***" stands for no transaction id and skips ValidateTxID, whose minimum
    // length in the dynamic class it would fail.
    if (t.isEmpty() || t == QLatin1String("***")) {
        m_adicional.setValueID(5, QStringLiteral("***"));
        return;
    }
    ValidateTxID(t);
    m_adicional.setValueID(5, t);
}

// AsString discards this value and calculates the CRC anew.
void TVORaBRCode::setCRC16(const QString& v) { setValueID(63, padEsquerda(v.left(4), 4)); }

void TVORaBRCode::setURL(const QString& v)
{
    QString t = v.trimmed();
    if (t.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        t = t.mid(8);
    m_conta.setValueID(25, t);
}

QString TVORaBRCode::AsString()
{
    const auto obrigatorio = [this](bool falta, const char* nome) {
        if (falta)
            RaiseError(QStringLiteral("Campo obrigatório, não informado: %1").arg(QLatin1StringView(nome)));
    };
    obrigatorio(PayloadFormatIndicator() == 0, "PayloadFormatIndicator");
    // Checked as text, because the default category "0000" is present yet reads as the number 0.
    obrigatorio(ValueID(52).isEmpty(), "MerchantCategoryCode");
    obrigatorio(TransactionCurrency() == 0, "TransactionCurrency");
    obrigatorio(CountryCode().trimmed().isEmpty(), "CountryCode");
    obrigatorio(MerchantName().isEmpty(), "MerchantName");
    obrigatorio(MerchantCity().isEmpty(), "MerchantCity");

    // The emptiness test comes before the identifier goes in, since the identifier alone would
    // make the list non-empty. A template must fit in 99 characters: in field 26 the identifier
    // takes 4 + 14 = 18, and a URL adds 4 plus its own length, so it can have at most 77.
    const auto modelo = [this](TVORaEMVList& lista, int campo, const char* gui) {
        if (lista.vazio()) {
            setValueID(campo, QString());
            return;
        }
        if (gui)
            lista.setValueID(0, QLatin1StringView(gui));
        setValueID(campo, lista.AsString());
    };
    modelo(m_conta, 26, "br.gov.bcb.pix");
    modelo(m_outraConta, 27, "br.com.other");
    modelo(m_adicional, 62, nullptr);
    modelo(m_livres, 80, "br.com.other");

    // The old CRC is removed first so that it does not enter the new one. The CRC covers its own
    // id and length, hence "6304" before the calculation, and it is appended by hand because in
    // the map's order field 80 would follow 63.
    setValueID(63, QString());
    const QString s = TVORaEMVList::AsString() + QStringLiteral("6304");
    const QString crc = Crc16BRCode(s);
    setValueID(63, crc);
    return s + crc;
}

void TVORaBRCode::setAsString(const QString& texto)
{
    Clear();
    TVORaEMVList::setAsString(texto);
    // An absent template arrives as empty text, which just clears its list; TxId is then empty
    // rather than the default "***".
    m_conta.setAsString(ValueID(26));
    m_outraConta.setAsString(ValueID(27));
    m_adicional.setAsString(ValueID(62));
    m_livres.setAsString(ValueID(80));
}

// ---------------------------------------------------------------- dynamic

TVORaPIXQRCodeDinamico::TVORaPIXQRCodeDinamico() { AddDefaultValues(); }

void TVORaPIXQRCodeDinamico::AddDefaultValues()
{
    TVORaBRCode::AddDefaultValues();
    setPointOfInformationMethod(12);
}

void TVORaPIXQRCodeDinamico::ValidateTxID(const QString& v)
{
    // Accepts 26 to 35 characters; the maximum is passed first.
    const QString erro = ValidarTxId(v, 35, 26);
    if (!erro.isEmpty())
        RaiseError(erro);
}

QString TVORaPIXQRCodeDinamico::AsString()
{
    if (URL().isEmpty())
        RaiseError(QStringLiteral("Campo obrigatório, não informado: %1").arg(QStringLiteral("URL")));
    return TVORaBRCode::AsString();
}

// ---------------------------------------------------------------- routines

QString ValidarTxId(const QString& AValue, int MaxLength, int MinLength)
{
    const QString v = AValue.trimmed();
    if (v.size() < MinLength)
        return QStringLiteral("Chave TxId inferior a %1 Caracteres").arg(MinLength);
    if (v.size() > MaxLength)
        return QStringLiteral("Chave TxId excede %1 Caracteres").arg(MaxLength);
    // Compares ASCII ranges, so accented letters are rejected.
    for (QChar c : v)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return QStringLiteral("Caracteres inválidos no TxId");
    return {};
}

QString FormatarValorPIX(Currency v) { return v.toString(2); }

// Starts from FFFF and feeds each byte into the high half, applying 1021 whenever the top bit is
// shifted out. "123456789" gives the standard check value 29B1. Zero padding keeps the result at
// the four characters that "6304" announces.
QString Crc16BRCode(const QString& AString)
{
    const QByteArray bytes = paraAnsi(AString);
    quint16 crc = 0xFFFF;
    for (char ch : bytes) {
        crc ^= static_cast<quint16>(static_cast<quint8>(ch)) << 8;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ 0x1021) : static_cast<quint16>(crc << 1);
    }
    return QStringLiteral("%1").arg(crc, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace quorel::bancos
