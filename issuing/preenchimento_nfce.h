#pragma once
// The filling of an NFC-e from the stored rows: the one place where the program's data become
// the fields of an NFC-e. The sale closing runs it right after it has stored the document's rows
// of a finished sale, the management screen when it sends a stored document again; both fill
// identically and differ only in what EmissaoNFCe carries (where the rows are found, the total
// and cash the payments are compared with, the customer compared with the default consumer, and
// the sale closing's offline contingency).
//
// The NF-e component must already be configured for model 65 (TControllerFiscalDFeNFCe::Configura).
//
// Entry points:
//   emissaoDaVenda / emissaoDoRegistro  what each caller hands the filling;
//   GerarNFCe                           reads the rows, adds a note to the component's list,
//                                       fills it, gives the linked DANFE the approximate taxes
//                                       and writes the XML of every note in the list;
//   lerFonteNFCe + preencherNFCe        the same in two steps: the rows read, then the model
//                                       filled without the database.
//
// CSOSN 101 and the origins 0 to 8 are sent as stored; a document whose payments yield no entry is
// paid in cash for its stored total. A caller that has just computed the rows hands them over
// as a FonteNFCe (completarFonteNFCe reads the rest), as the sale closing does with its copy's,
// instead of having them read back; a test fills both ways and compares the documents byte for
// byte.
#include "base/currency.h"
#include "issuing/registros_nfce.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace quorel {
class TDados;
class TNFe;
class NotaFiscal;
} // namespace quorel
class QSqlQuery;

namespace quorel::issuing {

class ComponentesNFe;

enum class TipoEmissaoNFCe {
    Normal, // "ON"
    Contingencia, // "OFF": offline contingency (tpEmis 9, dhCont, xJust)
};
// "OFF" gives the offline contingency; anything else the normal emission.
TipoEmissaoNFCe tipoEmissaoNFCe(const QString& texto);

inline const QString kJustificativaContingencia = QStringLiteral("Problema de conexão Internet");
inline const QString kTextoCST20 = QStringLiteral(
    "Credito presumido na base de calculo do icms 77,5% de acordo com a resolução nº004 de 17 de janeiro de 2017");

struct EmissaoNFCe {
    int nfce = 0; // NFCE_MASTER.CODIGO
    QString numero; // the document number as text (nNF)
    QVariant cliente; // the customer compared with the default consumer
    int venda = 0; // the sale whose payment rows (VENDAS_FPG) are read; 0: none
    Currency totalComparado; // the total the payments are built from only when it equals the stored one
    Currency dinheiro; // the cash handed over: the value of the cash entry
    TipoEmissaoNFCe emissao = TipoEmissaoNFCe::Normal;
    QDateTime agora; // dhEmi (and dhCont); null: the current date and time
};

// The sale closing: the sale's stored document (FK_VENDA), the sale's customer, TOTAL and
// DINHEIRO, the master's NUMERO; "ON" or "OFF".
EmissaoNFCe emissaoDaVenda(TDados& dados, int venda, const QString& tipoEmissao = QStringLiteral("ON"));
// The management screen: the stored document by its code, with its own customer, DINHEIRO,
// sale and NUMERO; its payments are the sale's while the sale's TOTAL (or `totalListado`, when
// the screen gives one) equals the document's. Always a normal emission, also for documents
// first issued offline.
EmissaoNFCe emissaoDoRegistro(TDados& dados, int nfce, std::optional<Currency> totalListado = std::nullopt);

struct EmpresaNFCe {
    QString cnpj, ie, im, razao, fantasia, fone, cep, endereco, numero, complemento, bairro, cidade, uf;
    int idCidade = 0;
    int idUf = 0;
    int crt = 0;
    bool informarGtin = false;
    bool responsavelTecnico = false;
    QString obsNfce;
};

struct PessoaNFCe {
    QString razao, fone1, cep, endereco, numero, bairro, municipio, uf;
    int codmun = 0;
};

struct ProdutoNFCe {
    QString codBeneficio;
    QVariant origem;
    int motivoDesoneracao = 0;
    bool combustivel = false;
    QString anp;
    Currency glp, gnn, gni, pesoLiq;
    QString descricao;
};

struct ResponsavelTecnicoNFCe {
    QString cnpj, contato, email, fone;
};

struct PagamentoNFCe {
    QString tipo; // FORMA_PAGAMENTO.TIPO
    Currency valor; // the sum of the sale's rows of that kind with a value above 0
};

// Everything the filling reads.
struct FonteNFCe {
    MestreNFCe mestre;
    QList<LinhaNFCe> linhas;
    EmpresaNFCe empresa;
    QVariant ambiente; // VENDAS_PARAMETROS.AMBIENTE: 0 production
    QString tipoAplicativo; // "S": model 59
    QVariant clientePadrao; // the default consumer's PESSOA.CODIGO
    QString serieTerminal; // VENDAS_TERMINAIS.SERIE
    QString tipoImpressora; // VENDAS_TERMINAIS.TIPOIMPRESSORA
    std::optional<PessoaNFCe> cliente;
    QHash<int, ProdutoNFCe> produtos;
    Currency aliquotaIcmsInterna; // percent, the company's state to itself
    QList<PagamentoNFCe> pagamentos;
    ResponsavelTecnicoNFCe responsavel;
    // Set once the company, its settings and the terminal are read (empresaNFCe), with what
    // refuses them; completarFonteNFCe then does not read them again.
    bool empresaLida = false;
    QString empresaRecusada;
};

FonteNFCe lerFonteNFCe(TDados& dados, const EmissaoNFCe& e);

// The product columns the filling uses (PRODUTO as P), in the order produtoNFCe takes them; the
// sale closing reads them with its copy's items instead of reading the products again.
extern const QString kColunasProdutoNFCe;
ProdutoNFCe produtoNFCe(const QSqlQuery& q, int primeira);

// The company's, settings' and terminal's columns the filling uses (EMPRESA as E, VENDAS_PARAMETROS
// as P, VENDAS_TERMINAIS as T, joined as completarFonteNFCe joins them), in the order empresaNFCe
// takes them; the sale closing reads them with its copy's first read.
extern const QString kColunasEmpresaNFCe;
void empresaNFCe(const QSqlQuery& q, int primeira, const QString& terminal, FonteNFCe& f);

// What is not the document's rows: the company, its settings and the terminal, the technical
// responsible, the customer (f.mestre.idCliente), the relief rate the products ask for (f.produtos,
// f.linhas) and the sale's payments (e.venda). lerFonteNFCe ends with it; the sale closing calls it
// on the rows its copy has just written, in the copy's transaction.
void completarFonteNFCe(TDados& dados, const EmissaoNFCe& e, FonteNFCe& f);

// Fills `nfe` (a note fresh from the list, with the model's defaults) from the rows. Throws
// quorel::Erro on a number, series or relief reason that cannot be used.
void preencherNFCe(const FonteNFCe& f, const EmissaoNFCe& e, TNFe& nfe);

// Adds a note to the component's list, fills it, sets the linked DANFE's approximate taxes when
// the terminal prints (TIPOIMPRESSORA "1" or "2") and writes the XML of every note in the list
// (the caller empties the list first). Any error ends with quorel::Erro "Erro:" + its message;
// the note then stays in the list, and the caller clears the list before the next attempt.
NotaFiscal& GerarNFCe(TDados& dados, ComponentesNFe& c, const EmissaoNFCe& e);
// The same from a source already at hand. `escreverXml` false leaves the text unwritten, for a
// caller that signs the note at once (signing writes the text itself).
NotaFiscal& GerarNFCe(ComponentesNFe& c, const EmissaoNFCe& e, const FonteNFCe& f, bool escreverXml = true);

} // namespace quorel::issuing
