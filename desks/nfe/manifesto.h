#pragma once
// "Notas de Fornecedor" (TFrmManifesto) without a window: the NF-e issued to the company as the
// national distribution service reports them (NFE_MANIFESTO), the recipient's answers to each
// (confirmation 210200, operation unknown 210220), the download of the full document and its
// hand-over to the supplier XML import.
//
// The company's last NSU (EMPRESA.ULTIMONSU) is the distribution answer's ultNSU, kept as 15-digit
// text and only ever moved forward: a confirmation of an older row never sends the next query
// back over documents already seen. Each query's rows and the NSU are written in one transaction.
// The service is reached through ServicoManifesto, which the program fills with the NF-e
// component and tests with the tax-authority simulator or a script.
#include "base/currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::issuing {

struct DocumentoDistribuido {
    QString nsu;
    QString chave; // empty: an event, not an NF-e
    QString cnpj, nome, ie;
    Currency valor;
    QDateTime recebimento;
    bool autorizado = true;
    QString xml; // the document as distributed (summary or full nfeProc)
    bool completo = false; // a full nfeProc, not a summary
};

struct RespostaDistribuicao {
    int cStat = 0;
    QString xMotivo;
    QString ultNSU;
    QList<DocumentoDistribuido> documentos;
};

// What the screen asks the tax authority. Each call raises Erro when the exchange fails.
class ServicoManifesto {
public:
    virtual ~ServicoManifesto() = default;
    virtual RespostaDistribuicao porUltimoNSU(int ufAutor, const QString& cnpj, const QString& ultNSU) = 0;
    virtual RespostaDistribuicao porChave(int ufAutor, const QString& cnpj, const QString& chave) = 0;
    // Sends one recipient event (3 confirmation, 4 awareness, 5 operation unknown).
    virtual void evento(const QString& chave, const QString& cnpj, int tipo) = 0;
};

// The service through the NF-e component of TdmNFe, set up from the database before every call;
// `aoConfigurar` lets tests point it at the simulator.
std::unique_ptr<ServicoManifesto> servicoManifestoNFe(TDados& dados);

struct LinhaManifesto {
    int codigo = 0;
    QString chave, serie, numero, cnpj, nome, ie, nsu, situacao;
    Currency valor;
    QDate entrada, emissao;
    bool temXml = false;
};

// NSU texts: digits only, 15 places with leading zeros; the larger of two.
QString nsu15(const QString& nsu);
QString maiorNSU(const QString& a, const QString& b);

class ManifestoLogica {
public:
    ManifestoLogica(TDados& dados, Dialogos& dialogos, ServicoManifesto& servico);

    // --- the list --------------------------------------------------------------------------------
    enum Aba {
        Pendentes,
        GerouCompras,
        Aceitas,
        Desconhecidas,
        Todas
    };
    static QString tituloColuna(int coluna); // "Data Entrada" ... "Total"
    int idx = 0; // search and sort column 0..7
    bool descendente = true;
    Aba aba = Pendentes;
    QDate de, ate;
    QString texto; // capitals, up to 44 characters
    // A title click: the same column toggles the order, another starts descending.
    void clicarTitulo(int coluna);
    void localiza();
    const QList<LinhaManifesto>& linhas() const { return m_linhas; }
    Currency total() const { return m_total; }
    int atual = -1;
    const LinhaManifesto* corrente() const { return atual >= 0 && atual < m_linhas.size() ? &m_linhas[atual] : nullptr; }
    // Button states of the current row: 'P' confirms or refuses, 'M' reads the XML.
    bool podeManifestar() const;
    bool podeLerXml() const;

    // --- actions (true when the list changed) ------------------------------------------------------
    bool consultaLote(); // F3
    bool consultaChave(); // F2: asks the key
    bool consultaChave(const QString& chave);
    bool confirmar(); // F4
    bool confirmarTodos(); // F5
    bool desconhecer(); // F6
    bool lerXml(); // F7
    // Downloads the current row's full document when it has none (or a broken one); true when
    // it now holds one. Errors shown with the two notes on the download limits.
    bool ConsultaXml();
    // A purchase of the company with this key: the row becomes 'C'.
    bool GerouCompra(const QString& chave);

    // F7's hand-over: the supplier import staged with this text and shown (the window fills it).
    std::function<void(const QString& xml)> importarXml;

private:
    struct Empresa {
        QString cnpj, ultimoNSU;
        int uf = 0;
    };
    Empresa empresa() const;
    int gravarDocumentos(const RespostaDistribuicao& r, bool soAutorizados);
    bool manifestar(int linha, int tipo);
    TDados& m_dados;
    Dialogos& m_dialogos;
    ServicoManifesto& m_servico;
    QList<LinhaManifesto> m_linhas;
    Currency m_total;
};

} // namespace quorel::issuing
