#pragma once
// The CT-e OS (model 67) header editor's logic (window TfrmCadCTeOS). A CT-e OS is one
// CTE_MASTER row with no document or insurer rows: its taker, carrier, route, values and insurer
// live in the header. Its status is a digit ('1' open, '2' transmitted, '3' cancelled,
// '4' duplicity, '5' voided, '6' denied), which keeps it apart from the road CT-e's letters.
// The number is the series' next one, shared with the road CT-e, shown when the row is created
// and taken under the series' lock row when it is first stored.
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::cte {

// "ABERTA", "TRANSMITIDA", "CANCELADA", "DUPLICIDADE", "INUTILIZADA", "DENEGADA" for '1'..'6'.
QString situacaoCTeOS(const QString& digito);

// The editor's code lists as (stored code, label).
const QList<QPair<int, QString>>& tiposServicoCTeOS();
const QList<QPair<int, QString>>& responsaveisSeguroCTeOS();
// The 27 state abbreviations, "AC" to "TO".
const QStringList& ufsCTeOS();

class EditorCTeOS {
public:
    EditorCTeOS(TDados& dados, Dialogos& dialogos);

    // A new row with the CT-e OS defaults and the series' next number (not stored yet).
    // Throws "Cadaste o numero de Série do CTe" when the series is not configured.
    void novo();
    // An existing row of the company, by its key.
    void abrir(int codigo);
    bool novoRegistro() const { return m_codigo == 0; }
    int codigo() const { return m_codigo; }

    QVariant valor(const QString& campo) const { return m_cab.value(campo.toUpper()); }
    // A field as typed. Text goes upper case; money fields take "1,5" or "1.5" and refuse text
    // that is no amount with a message naming the field (thrown, nothing changes).
    void definir(const QString& campo, const QVariant& valor);
    // A city chosen in the origin (true) or destination box: its code, name and UF are copied.
    void escolherCidade(bool origem, const QVariant& codigo);

    // F5: the five checks in order; on the first failure its message is shown and the column of
    // the box to focus is returned. Otherwise the row is stored (a new one numbered under the
    // series' lock) in one transaction and an empty text is returned. A stored row that is no
    // longer open, or whose last sending went unanswered (see envio_incerto.h), is refused with a
    // message (thrown); the key, XML, protocol and status are the transmission's, never written here.
    QString gravar();

    static const QStringList& camposDinheiro();

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    int m_codigo = 0;
    int m_numeroMostrado = 0;
    QVariantMap m_cab;
};

} // namespace quorel::cte
