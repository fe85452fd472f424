#pragma once
// The batch coupon: orders (VENDAS_MASTER) and quotes (ORCAMENTO) of the company gathered into
// one NFC-e. The operator keeps a working list of his own (NFCE_DOCUMENTOS, one per user),
// adds documents by number and "Transmitir" writes a new master row in "G" numbered like any
// NFC-e of the terminal's series (numeracao_nfce.h), the lines of every listed document copied
// with their taxes and then recalculated (AtualizaImpostosNFCe), and one cash payment of the
// coupon's total. The coupon is sent later from the "Gravados" tab.
//
// The coupon is one transaction: everything is read and checked first (a product whose NCM has
// no approximate-tax row stops it with its message), so a refused coupon writes nothing.
//
// A document enters the list once ("... já está na lista!").
#include "base/currency.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::issuing {

struct DocumentoLote {
    int codigo = 0; // NFCE_DOCUMENTOS.CODIGO
    QString tipo; // "ORCAMENTO" or "PEDIDO"
    int numero = 0; // the quote's or order's CODIGO
    Currency desconto, acrescimo, total;
    // "ORÇAMENTO" or "PEDIDO", as the list shows it.
    QString rotuloTipo() const;
};

class CupomLote {
public:
    CupomLote(TDados& dados, Dialogos& dialogos);

    // The kinds of the "Tipo" box, in order ("ORÇAMENTO" first, the default).
    static QStringList tipos();

    // F9: the user's working list emptied (a new batch starts).
    void abrir();
    // The user's list as stored, in the order it was added.
    void recarregar();
    const QList<DocumentoLote>& lista() const { return m_lista; }
    Currency total() const;

    // "Adicionar": the quote or order with this number (text that is not a whole number is 0),
    // of the company in use. False after a message: "Orçamento não foi localizado!", "Pedido não
    // foi localizado!", or the same document already in the list.
    bool adicionar(const QString& tipo, const QString& numero);
    // Delete key: after "Deseja excluir DOCUMENTO?", the row leaves the list.
    bool excluir(int indice);

    // "Transmitir": the coupon written (not sent). Returns its NFCE_MASTER code, 0 after a
    // message (empty list, a missing NCM, a number that cannot be taken...).
    int transmitir();
    // The number the last coupon took, and its line count.
    int numero() const { return m_numero; }
    int linhas() const { return m_linhas; }

    // "NCM do produto " + code + "-" + description + CR + "Não foi encontrado!", then where the
    // IBPT table is imported.
    static QString mensagemSemIBPT(int produto, const QString& descricao);

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    QList<DocumentoLote> m_lista;
    int m_numero = 0;
    int m_linhas = 0;
};

} // namespace quorel::issuing
