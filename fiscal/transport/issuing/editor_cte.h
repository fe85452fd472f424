#pragma once
// The road CT-e (model 57) editor's logic: one CTE_MASTER header with its documents
// (CTE_DETALHE) and insurers (CTE_SEGURADORA). The header is numbered when it is created (to be
// shown) and numbered again under the series' lock row when it is first stored; every document
// and insurer row is stored at once. GerarCTE turns the stored CT-e into a document of the CT-e
// engine; transmitir is F3. Road CT-e status letters: 'A' open, 'T' transmitted, 'C' cancelled,
// 'D' duplicity, 'I' voided.
#include "fiscal/transport/issuing/dmcte.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace quorel {
class Dialogos;
class TDados;
}

namespace quorel::cte {

class AutoridadeCTe;

// The editor's text for a status letter ("ABERTO" ...) and the browser's ("ABERTA" ...).
QString situacaoEditor(const QString& letra);
QString situacaoLista(const QString& letra);

// The next number of the company's series as shown on a new header: the highest of the series
// plus one, or VENDAS_PARAMETROS.CTE_NUMERO (1 when empty) for a series without documents.
int proximoNumeroCTe(TDados& dados, int serie);

class EditorCTe {
public:
    EditorCTe(TDados& dados, Dialogos& dialogos);

    // A new header with the defaults of a road CT-e and its shown number (not stored yet).
    // Throws "Cadaste o numero de Série do CTe" when the series is not configured.
    void novo();
    // An existing header by its key.
    void abrir(int codigo);
    // The stored header read again (what was typed and not stored is dropped).
    void recarregar();

    int codigo() const { return m_codigo; }
    bool gravado() const { return m_gravado; }
    QVariant valor(const QString& campo) const { return m_cab.value(campo); }
    // A header field typed by the user; ignored unless the CT-e is open ('A').
    void definir(const QString& campo, const QVariant& valor);
    QString situacao() const { return m_cab.value(QStringLiteral("SITUACAO")).toString(); }
    bool aberto() const { return situacao() == QLatin1String("A"); }

    // Stores the header (numbering it on the first store). False with "Já existe CTe com esta
    // numeração!" when the shown number is taken in the series: a fresh number is then shown, so
    // the next save goes through.
    bool postar();
    // F2: the header stored, then the checks in order ("Informe a Placa", "Informe o CST",
    // "Informe a Metragem", "Informe os itens da NF-e"). True when it may be transmitted.
    bool gravar();

    // Documents: "CFOP não encontrado!" (an exception) when the header's CFOP is not an active
    // outgoing one; the header is stored first. TOTAL follows QTD x PRECO (half away from zero).
    int novoDocumento(const QVariantMap& campos);
    void alterarDocumento(int codigo, const QVariantMap& campos);
    void excluirDocumento(int codigo);
    QList<QVariantMap> documentos() const;
    // The plates of the trailers of the header's tractor (FK_VEICULO), in their register order.
    QStringList reboques() const;
    // Insurers: a new row copies the header's cargo value and defaults to "Emitente do CT-e".
    int novaSeguradora(const QVariantMap& campos);
    void excluirSeguradora(int codigo);
    QList<QVariantMap> seguradoras() const;

    // The buttons by status: save, transmit and import only on an open CT-e, print only on 'T'.
    bool podeGravar() const { return aberto() && m_gravarHabilitado; }
    bool podeTransmitir() const { return aberto() && m_transmitirHabilitado; }
    bool podeImprimir() const { return situacao() == QLatin1String("T"); }

    // Fills one document of the engine's list from the stored CT-e (the list must be empty).
    void GerarCTE(TVORaCTe& cte);
    // F3: the checks, the guard that consults a stored key first, build, sign, validate, store
    // key and XML, send, and on authorisation 'T' with protocol, XML, its file and the DACTE PDF.
    // Does nothing on a CT-e that is no longer open. True when authorised.
    bool transmitir(TdmCTe& dm, AutoridadeCTe& autoridade);
    // F4: only a 'T' CT-e is printed (and its PDF and XML file written).
    bool imprimir(TdmCTe& dm);

    TDados& dados() { return m_dados; }
    Dialogos& dialogos() { return m_dialogos; }

private:
    void carregar();
    void gravarCabecalho();
    void checarCFOP();

    TDados& m_dados;
    Dialogos& m_dialogos;
    int m_codigo = 0;
    bool m_gravado = false;
    bool m_editado = false;
    bool m_gravarHabilitado = true;
    bool m_transmitirHabilitado = false;
    QVariantMap m_cab;
};

} // namespace quorel::cte
