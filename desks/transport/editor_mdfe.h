#pragma once
// The MDF-e (model 58) editor's logic: one MDFE_MASTER manifest with the documents it carries
// (MDFE_DETALHE, all NF-e or all CT-e as TIPO_MDFE says), the states crossed (MDFE_PERCURSO), the
// cargo insurers (MDFE_SEGURADORA) and their endorsements (MDFE_AVERBACAO). The manifest is
// numbered when created (to be shown) and numbered again under the series' lock row when first
// stored; every user action that writes is one transaction. GerarMDFE turns the stored manifest
// into a manifest of the MDF-e engine; transmitir is F3 and imprimir F4. Nothing changes a
// manifest that is no longer open ('A').
#include "desks/transport/dmmdfe.h"
#include "desks/transport/envio_incerto.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::mdfe {

class AutoridadeMDFe;

// The code lists of the editor's combo boxes, as stored value and label.
struct OpcaoMDFe {
    const char* valor;
    const char* rotulo;
};
const QList<OpcaoMDFe>& unidadesCarga(); // UNIDADE_CARGA '0' "M3" ... '5' "MMBTU "
const QList<OpcaoMDFe>& tiposCarga(); // TIPO_CARGA 0 "GranelSolido" ... 10 "PerigosaCargaGeral"
const QStringList& ufsMDFe(); // the 27 states, "AC" to "TO"

class EditorMDFe {
public:
    EditorMDFe(TDados& dados, Dialogos& dialogos);

    // A new manifest with its defaults and shown number (not stored yet). Throws when the
    // company has no MDF-e series configured.
    void novo();
    // An existing manifest of the company by its key.
    void abrir(int codigo);
    // The stored manifest read again (what was typed and not stored is dropped).
    void recarregar();

    int codigo() const { return m_codigo; }
    bool gravado() const { return m_gravado; }
    QVariant valor(const QString& campo) const { return m_cab.value(campo.toUpper()); }
    // A header field typed by the user; ignored unless the manifest is open.
    void definir(const QString& campo, const QVariant& valor);
    QString situacao() const { return m_cab.value(QStringLiteral("SITUACAO")).toString().trimmed(); }
    bool aberto() const { return situacao() == QLatin1String("A"); }
    // The signed manifest stored and no protocol: its last sending may be at the authority, and
    // until F3 learns what became of it nothing of it is changed (see envio_incerto.h).
    bool envioIncerto() const
    {
        return transporte::envioIncerto(m_cab.value(QStringLiteral("XML")), m_cab.value(QStringLiteral("PROTOCOLO")));
    }
    bool editavel() const { return aberto() && !envioIncerto(); }
    // "ABERTO", "TRANSMITIDO", ...
    QString textoSituacao() const { return situacaoMDFe(situacao()); }

    // Stores the header (numbering it on the first store). False with "Já existe MDFe com esta
    // numeração!" when the shown number was taken in the series meanwhile: the next free number
    // is then shown, so the next save goes through.
    bool postar();
    // F2: the header (and a route state typed but not stored) in one transaction, then the
    // checks in order; the first that fails shows its message. True when it may be transmitted.
    bool gravar(const QString& percursoPendente = {});

    // Documents carried. A new one stores the header first, in the same transaction.
    int novoItem(const QVariantMap& campos);
    void alterarItem(int codigo, const QVariantMap& campos);
    void excluirItem(int codigo);
    QList<QVariantMap> itens() const; // with VIRTUAL_DESTINATARIO, the consignee's name
    // States crossed, upper-cased; a blank one is not stored.
    int novoPercurso(const QString& uf);
    void excluirPercurso(int codigo);
    QList<QVariantMap> percursos() const;
    // Insurers: a new one copies the manifest's cargo value; RESPONSAVEL "Emitente" or "Tomador".
    int novaSeguradora(const QVariantMap& campos);
    void alterarSeguradora(int codigo, const QVariantMap& campos);
    void excluirSeguradora(int codigo); // with its endorsements
    QList<QVariantMap> seguradoras() const;
    int novaAverbacao(int seguradora, const QString& averbacao);
    void excluirAverbacao(int codigo);
    QList<QVariantMap> averbacoes(int seguradora) const;

    // The buttons by status.
    bool podeGravar() const { return editavel() && m_gravarHabilitado; }
    bool podeTransmitir() const { return aberto() && (m_transmitirHabilitado || envioIncerto()); }
    bool podeImprimir() const { return situacao() == QLatin1String("T"); }
    bool podeImportar() const { return editavel(); }

    // What keeps the stored manifest from being built: a missing vehicle or driver, an item whose
    // consignee has no city code, a company CEP that is not 8 digits. Empty when it can be built.
    QString conferir() const;
    // Fills one new manifest of the engine's list from the stored manifest (Erro with the
    // message of conferir() when it cannot).
    void GerarMDFE(TVORaMDFe& mdfe);
    // F3: the guard that consults a stored key first, build, store key and XML, send; on
    // authorisation 'T' with protocol, XML and date. Failures are shown as "ERRO:" + the message
    // (with "Motivo:" and the authority's reason for 686). Does nothing on a manifest that is no
    // longer open (read again from the database). True when the manifest ends authorised.
    bool transmitir(TDmMDFe& dm, AutoridadeMDFe& autoridade);
    // F4: only a 'T' manifest is printed, its PDF and XML file written.
    bool imprimir(TDmMDFe& dm);

    TDados& dados() { return m_dados; }
    Dialogos& dialogos() { return m_dialogos; }

private:
    void carregar();
    // Inside the caller's transaction: the header numbered and inserted, or updated.
    void postarNaTransacao();
    void depoisDePostar();
    // Runs fn with the header stored first, all in one transaction. False when the header could
    // not be numbered (the message was shown).
    bool comCabecalho(const std::function<void()>& fn);
    void alterado();
    // Writes the columns of a manifest that is still open in the database; false when it is not.
    bool gravarSeAberto(const QVariantMap& campos);

    TDados& m_dados;
    Dialogos& m_dialogos;
    int m_codigo = 0;
    bool m_gravado = false;
    bool m_editado = false;
    bool m_gravarHabilitado = true;
    bool m_transmitirHabilitado = false;
    // The header's state while a transaction that stores it may still be undone.
    int m_codigoPendente = 0;
    int m_numeroPendente = 0;
    QVariantMap m_cab;
};

} // namespace quorel::mdfe
