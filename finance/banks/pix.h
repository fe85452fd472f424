/*
 * Keeps numbered text fields in a map and lays typed accessors over it. A TVORaBRCode holds the
 * outer fields itself and four nested lists beside them, which reach the outer text only when
 * AsString runs. To build a code, call the setters and then AsString; to read one, call
 * setAsString and then the getters. The dynamic class adds a required URL and a transaction id
 * check.
 */
#pragma once
// PIX BR Code: the EMV merchant-presented payload carried by a PIX QR code, built and parsed
// field by field (two-digit id, two-digit length, value) and closed by a CRC-16/CCITT-FALSE.
#include "base/currency.h"
#include "base/errors.h"

#include <QString>

#include <map>

namespace quorel::bancos {

class EVORaPixException : public Erro {
public:
    using Erro::Erro;
};

class TVORaTLV {
public:
    TVORaTLV() { Clear(); }
    int T = 0;
    const QString& V() const { return m_v; }
    // Cuts to 99 characters, the largest length two digits can state, whereas
    // TVORaEMVList::setValueID throws for longer text.
    void setV(const QString& v) { m_v = v.left(99); }
    int L() const { return static_cast<int>(m_v.size()); }
    QString AsString() const;
    void setAsString(const QString& s);
    void Clear()
    {
        T = 0;
        m_v.clear();
    }
    void Assign(const TVORaTLV& o)
    {
        T = o.T;
        m_v = o.m_v;
    }

private:
    QString m_v;
};

class TVORaEMVList {
public:
    virtual ~TVORaEMVList() = default;
    QString ValueID(int AId) const;
    void setValueID(int AId, const QString& valor);
    virtual QString AsString();
    virtual void setAsString(const QString& texto);
    virtual void Clear() { m_campos.clear(); }
    bool vazio() const { return m_campos.empty(); }

protected:
    // Ordered by id, so AsString writes the fields in ascending order.
    std::map<int, QString> m_campos;
    // Assign reaches into the maps of the nested lists, which protected access alone would not
    // allow, as they are plain TVORaEMVList objects.
    friend class TVORaBRCode;
};

class TVORaBRCode : public TVORaEMVList {
public:
    TVORaBRCode();
    // When true, RaiseError does nothing: required fields may be missing and a transaction id that
    // fails its check is still stored. Clear leaves the flag as it is.
    bool IgnoreErrors = false;

    void Clear() override;
    QString AsString() override;
    void setAsString(const QString& texto) override;
    void Assign(const TVORaBRCode& o);

    // A missing field also reads as 0, since empty text converts to 0.
    int PayloadFormatIndicator() const { return ValueID(0).toInt(); }
    void setPayloadFormatIndicator(int v);
    int PointOfInformationMethod() const { return ValueID(1).toInt(); }
    void setPointOfInformationMethod(int v);
    QString MerchantAccountInformationCards() const { return ValueID(14); }
    void setMerchantAccountInformationCards(const QString& v) { setValueID(14, v.left(14)); }
    int MerchantCategoryCode() const { return ValueID(52).toInt(); }
    void setMerchantCategoryCode(int v);
    int TransactionCurrency() const { return ValueID(53).toInt(); }
    void setTransactionCurrency(int v);
    Currency TransactionAmount() const;
    void setTransactionAmount(Currency v);
    QString CountryCode() const { return ValueID(58); }
    void setCountryCode(const QString& v);
    QString MerchantName() const { return ValueID(59); }
    void setMerchantName(const QString& v);
    QString MerchantCity() const { return ValueID(60); }
    void setMerchantCity(const QString& v);
    QString PostalCode() const { return ValueID(61); }
    void setPostalCode(const QString& v);
    QString TxId() const { return m_adicional.ValueID(5); }
    void setTxId(const QString& v);
    QString CRC16() const { return ValueID(63); }
    void setCRC16(const QString& v);
    QString AdditionalInfo() const { return m_conta.ValueID(2); }
    void setAdditionalInfo(const QString& v) { m_conta.setValueID(2, v.trimmed()); }
    QString URL() const { return m_conta.ValueID(25); }
    void setURL(const QString& v);

    // Changes made through these references show in outer fields 26, 27, 62 and 80 only after the
    // next AsString.
    TVORaEMVList& MerchantAccountInformation() { return m_conta; }
    TVORaEMVList& MerchantAccountOtherInformation() { return m_outraConta; }
    TVORaEMVList& AdditionalDataField() { return m_adicional; }
    TVORaEMVList& UnreservedTemplates() { return m_livres; }

    void RaiseError(const QString& msg) const;

protected:
    virtual void ValidateTxID(const QString&) { }
    virtual void AddDefaultValues();

private:
    TVORaEMVList m_conta, m_outraConta, m_adicional, m_livres;
};

class TVORaPIXQRCodeDinamico : public TVORaBRCode {
public:
    // While the base constructor runs, virtual calls do not reach this class, so AddDefaultValues
    // is called again here to set the initiation method to 12.
    TVORaPIXQRCodeDinamico();
    QString AsString() override;

protected:
    void ValidateTxID(const QString& v) override;
    void AddDefaultValues() override;
};

// Error text for a transaction id, empty when valid.
QString ValidarTxId(const QString& AValue, int MaxLength, int MinLength);
QString FormatarValorPIX(Currency v);
// CRC-16/CCITT-FALSE of the text's single-byte form, four upper-case hex digits.
QString Crc16BRCode(const QString& AString);

} // namespace quorel::bancos
