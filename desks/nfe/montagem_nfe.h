#pragma once
// The model-55 document of an NF-e of the editor, built from its stored rows. Two steps, so the
// filling is a pure function tested without a database:
//
//   lerFonteNFe      reads everything the document needs (the NF-e row and its items,
//                    references and receivables; the company, its settings and the
//                    installation's; the recipient, the carrier, the products, the ICMS rate of
//                    the recipient's state) in one read-only pass;
//   preencherNFe     fills a TNFe from that source, group by group; a group that fails ends the
//                    filling with its fixed message ("Erro no cadastro de destinatário!" ...)
//                    and the cause as detail;
//   GerarNFCe        empties the component's list, adds one note, fills it, writes its XML and
//                    stores the key (and the XML as built) the first time only.
//
// Nothing is written to the database before the key step, so a failure leaves the NF-e as it
// was.
#include "base/currency.h"
#include "base/errors.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace quorel {
class TDados;
class TNFe;
class NotaFiscal;
} // namespace quorel

namespace quorel::issuing {

class ComponentesNFe;

// A group of the document that could not be filled: the group's fixed message and its cause.
class ErroMontagemNFe : public Erro {
public:
    ErroMontagemNFe(QString mensagem, QString detalhe)
        : Erro(std::move(mensagem))
        , m_detalhe(std::move(detalhe))
    {
    }
    const QString& detalhe() const { return m_detalhe; }

private:
    QString m_detalhe;
};

inline const QString kErroIdentificacaoNFe = QStringLiteral("Erro na configuração da nota!");
inline const QString kErroEmitenteNFe = QStringLiteral("Erro no cadastro do emitente!");
inline const QString kErroDestinatarioNFe = QStringLiteral("Erro no cadastro de destinatário!");
inline const QString kErroTransportadorNFe = QStringLiteral("Erro no cadastro de transportador");
// Followed by the item's number.
inline const QString kErroProdutoNFe = QStringLiteral("erro no cadastro de produto\r\nItem:");
// The authorised reader every NF-e issued in Bahia names.
inline const QString kAutXmlBahia = QStringLiteral("13937073000156");

struct ItemFonteNFe {
    QVariantHash item; // NFE_DETALHE, columns by upper-case name
    QVariantHash produto; // PRODUTO (empty when the product is gone or inactive)
};

struct DuplicataFonteNFe {
    QDate vencimento;
    Currency valor;
};

// Everything the document is built from, columns by upper-case name.
struct FonteNFe {
    QVariantHash nfe; // NFE_MASTER
    QVariantHash empresa; // EMPRESA
    QVariantHash parametros; // VENDAS_PARAMETROS
    QVariantHash config; // CONFIG
    std::optional<QVariantHash> destinatario; // PESSOA of ID_CLIENTE
    std::optional<QVariantHash> transportadora; // TRANSPORTADORA of ID_TRANSPORTADOR
    QString descricaoCfop; // the header CFOP's description (VIRTUAL_CFOP)
    QList<ItemFonteNFe> itens; // in ITEM order
    QStringList referencias; // NFE_REFERENCIA.REFERENCIA in CODIGO order
    QList<DuplicataFonteNFe> duplicatas; // the NF-e's receivables in CODIGO order
    Currency aliquotaStDestino; // the recipient state's internal ICMS rate
    QString erroAliquotaSt; // why that rate could not be read
    bool temParametros = false;
};

// Throws Erro "Configure os parametros para emissão do NF-e!" when the company has no settings
// row, and "NF-e não encontrada!" for a code not of the company in use.
FonteNFe lerFonteNFe(TDados& dados, int codigo);

// Fills `nfe` (fresh from the list, with the model's defaults). `numero` is the NF-e's number as
// text; `agora` the current date and time (the exit time, contingency date). Throws
// ErroMontagemNFe for the groups with a fixed message; other errors travel unchanged.
void preencherNFe(const FonteNFe& f, const QString& numero, const QDateTime& agora, TNFe& nfe);

// The text of the complementary information (credit, approximate taxes, contributor's notes,
// vehicle plate).
QString informacoesComplementaresNFe(const FonteNFe& f);

// The assembly of the editor: the component (configured for model 55) gets one note filled from
// the rows of NF-e `codigo`, its XML written; the key and that XML are stored when the row has
// no key yet. Returns the note.
NotaFiscal& GerarNFCe(TDados& dados, ComponentesNFe& c, int codigo, const QDateTime& agora = {});

} // namespace quorel::issuing
