#pragma once
// The road CT-e (model 57) editor's logic: one CTE_MASTER header with its documents
// (CTE_DETALHE) and insurers (CTE_SEGURADORA). The header is numbered when it is created (to be
// shown) and numbered again under the series' lock row when it is first stored; every document
// and insurer row is stored at once. GerarCTE turns the stored CT-e into a document of the CT-e
// engine; transmitir is F3. Road CT-e status letters: 'A' open, 'T' transmitted, 'C' cancelled,
// 'D' duplicity, 'I' voided.
#include "app/shell/permissoes.h"
#include "desks/transport/dmcte.h"
#include "desks/transport/envio_incerto.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::cte {

class AutoridadeCTe;

// The editor's text for a status letter ("ABERTO" ...) and the browser's ("ABERTA" ...).
QString situacaoEditor(const QString& letra);
QString situacaoLista(const QString& letra);

// The next number of the company's series as shown on a new header: the highest of the series
// plus one, or VENDAS_PARAMETROS.CTE_NUMERO (1 when empty) for a series without documents.
int proximoNumeroCTe(TDados& dados, int serie);

// The rights of the logged-in user on a menu item's screen ("MNCTe"), read from the user's
// permission rows by the item's name (no row: no right).
Direitos direitosDoMenu(TDados& dados, const QString& menu);

// One column of the editor's grids (documents, insurers): the stored column, its title and how
// typed text becomes its value (a text cut to `tamanho`, an integer, a 44-digit access key, an
// amount with `tamanho` places, or one of `opcoes`).
struct ColunaGrade {
    const char* coluna;
    const char* titulo;
    enum Tipo {
        Texto,
        Inteiro,
        Chave,
        Dinheiro,
        Opcao
    } tipo;
    int tamanho = 0;
    QStringList opcoes = {};
};
const QList<ColunaGrade>& colunasDocumentos();
const QList<ColunaGrade>& colunasSeguradoras();
// A stored row as the grid shows it (amounts in the Brazilian format).
QStringList textosDaLinha(const QList<ColunaGrade>& colunas, const QVariantMap& linha);
// A row as typed into the grid, in the columns' order, read into the values to store; the first
// text that does not fit its column is refused by name (nothing returned, `erro` says why).
std::optional<QVariantMap> lerLinhaDigitada(const QList<ColunaGrade>& colunas, const QStringList& textos, QString* erro);

class EditorCTe {
public:
    // The user's rights on the road CT-e screen are read here (see direitos()).
    EditorCTe(TDados& dados, Dialogos& dialogos);

    // A new CT-e is written with the screen's insert right, a stored one with its edit right;
    // without it the editor only shows (every change, the import and F3 do nothing).
    void definirDireitos(const Direitos& d) { m_direitos = d; }
    const Direitos& direitos() const { return m_direitos; }
    // Open ('A'), within the user's rights, and not waiting to learn what became of its last
    // sending (see envio_incerto.h): what every change asks first.
    bool editavel() const { return aberto() && direitoDeGravar() && !envioIncerto(); }
    bool direitoDeGravar() const { return m_novo ? m_direitos.incluir : m_direitos.editar; }
    // The signed document stored and no protocol: its last sending may be at the authority.
    bool envioIncerto() const
    {
        return transporte::envioIncerto(m_cab.value(QStringLiteral("XML")), m_cab.value(QStringLiteral("PROTOCOLO")));
    }
    // The consignee register (F6) is for the users who see the main window's people button.
    bool liberaDestinatario() const { return m_liberaDestinatario; }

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
    // A document row as typed in the grid (codigo 0: a new row): the checks of its columns (a
    // number that is no integer, an access key that is not one, an amount that is no amount)
    // refuse it with a message; a new row on a header not yet stored stores the header (numbered)
    // in the same transaction. TOTAL follows QTD x PRECO unless the total itself was typed.
    // The row's key, 0 when refused.
    int gravarDocumento(int codigo, const QStringList& textos);
    QList<QVariantMap> documentos() const;
    // The plates of the trailers of the header's tractor (FK_VEICULO), in their register order.
    QStringList reboques() const;
    // Insurers: a new row copies the header's cargo value and defaults to "Emitente do CT-e".
    int novaSeguradora(const QVariantMap& campos);
    void excluirSeguradora(int codigo);
    // An insurer row as typed in the grid (codigo 0: a new row), as gravarDocumento.
    int gravarSeguradora(int codigo, const QStringList& textos);
    QList<QVariantMap> seguradoras() const;

    // The buttons by status: save, transmit and import only on an open CT-e, print only on 'T'.
    bool podeGravar() const { return editavel() && m_gravarHabilitado; }
    bool podeTransmitir() const { return aberto() && direitoDeGravar() && (m_transmitirHabilitado || envioIncerto()); }
    bool podeImprimir() const { return situacao() == QLatin1String("T"); }

    // F7: a new carrier of the company (in the company's town, active) put in insert mode on the
    // shared carrier query, its list emptied, for the carrier register to fill and store; false
    // when the CT-e cannot be changed. transportadoraFechada() drops what the register left unsaved.
    bool prepararTransportadora();
    void transportadoraFechada();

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
    // What storing the header inside a transaction took: applied once the transaction commits.
    struct CabecalhoGravado {
        int codigo = 0;
        int numero = 0;
        bool escrito = false;
    };
    CabecalhoGravado escreverCabecalho();
    void aplicar(const CabecalhoGravado& g);
    void numeroRepetido();
    std::optional<QVariantMap> alteracoes(const QList<ColunaGrade>& colunas, const QStringList& textos, const QVariantMap& atual);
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
    bool m_novo = false;
    bool m_liberaDestinatario = false;
    Direitos m_direitos;
    QVariantMap m_cab;
};

} // namespace quorel::cte
