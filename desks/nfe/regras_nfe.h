#pragma once
// The NF-e's status codes and what each allows on the editor, the bar-code text of an item, and
// the CFOP and final-consumer rules of a recipient's choice. Pure functions over values.
#include "base/currency.h"

#include <QString>

namespace quorel::issuing {

// NFE_MASTER.SITUACAO: code and label, the one table of both.
struct SituacaoNFe {
    QChar codigo;
    const char* rotulo; // UTF-8
};
inline constexpr SituacaoNFe kSituacoesNFe[] = {
    {u'1', "ABERTA"},
    {u'2', "TRANSMITIDA"},
    {u'3', "CANCELADA"},
    {u'4', "DUPLICIDADE"},
    {u'5', "INUTILIZADA"},
    {u'6', "USO DENEGADO"},
    {u'7', "CONTINGÊNCIA"},
};
inline constexpr QChar kNFeAberta = u'1';
// The label of a code (VIRTUAL_SITUACAO); empty for a code not in the table.
QString rotuloSituacaoNFe(QChar codigo);

// What the editor enables for a status (only an open NF-e is edited).
struct PermissoesSituacao {
    bool gravar = false; // "F2 | Gravar"
    bool transmitir = false; // "F4 | Transmitir" and, with it, "F3 | Preview"
    bool imprimir = false; // "F5 | Imprimir"
    bool editar = false; // "F6 | Importar", header panel, pages, writable grids
    bool dinheiro = false; // the cash amount "Valor R$"
};
PermissoesSituacao permissoesSituacao(QChar situacao, int fkVenda);

// "quantity*code" typed or read in the bar-code field: the code is the trimmed text after the
// first '*' (the whole text without one); the quantity the text before it with the decimal
// comma, 1 when absent or not a number.
struct TextoCodigoBarras {
    Quantidade quantidade;
    QString codigo;
};
TextoCodigoBarras lerCodigoBarras(const QString& texto);

// The letters typed so far in the item grid's product search, for companies that search by part:
// Backspace drops the last one; printable characters are added in capitals, except the quotes,
// comma, angle brackets, backslash, caret, underscore, grave accent, bar and tilde.
class LetrasPesquisa {
public:
    // A key typed in the search column; true when the search text changed.
    bool tecla(bool backspace, const QString& texto);
    void limpar() { m_texto.clear(); }
    const QString& texto() const { return m_texto; }

private:
    QString m_texto;
};

// The header's CFOP and movement after a recipient is chosen.
struct CfopDestinatario {
    int cfop = 0;
    QChar movimento;
};
CfopDestinatario cfopAoEscolherDestinatario(int cfop, QChar movimento, const QString& ufEmpresa, const QString& ufDestinatario);
// A recipient whose document is a CPF (11 digits once punctuation is dropped) is a final consumer.
bool documentoEhCpf(const QString& documento);

} // namespace quorel::issuing
