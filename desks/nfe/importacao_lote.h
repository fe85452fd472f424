#pragma once
// Batch import of authorised XML files, without a window. Three kinds share one logic:
//  - purchases: suppliers' NF-e (model 55) become purchases (COMPRA, COMPRA_ITENS), the issuer
//    registered as supplier ("Importar Compra em Lote");
//  - NFC-e: the company's own NFC-e (model 65) issued by another system become NFCE_MASTER /
//    NFCE_DETALHE rows, the recipient registered as customer ("Importar XML de NFCe");
//  - NF-e: the company's own NF-e (model 55) issued elsewhere become NFE_MASTER / NFE_DETALHE
//    rows ("Importar XML de NFe").
// None moves stock, creates payables or receivables, or changes the prices of existing products.
//
// Each file is one transaction: the party, the products it creates, the document and its items
// commit together, so a file that fails leaves nothing and is imported whole on the next run.
// Keys come from the tables' generators.
#include "desks/nfe/nfe_entrada.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace quorel {
class Dialogos;
class TDados;
class TNFe;
} // namespace quorel

namespace quorel::issuing {

enum class TipoImportacaoXml {
    Compra,
    NFCe,
    NFe
};

// What differs between the three kinds.
struct MembroImportacaoXml {
    TipoImportacaoXml tipo;
    QString titulo; // window title
    int modelo; // the model accepted; files of another model are skipped silently
    bool f3ImportaTodos; // F3 runs "Importar Todos" (else "Importar Individual")
    QString mensagemFinal;
};
const MembroImportacaoXml& membroImportacaoXml(TipoImportacaoXml tipo);

// Every character of "àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ" becomes the one at the same position of
// "AAEOUAOAEIOUÇUAAEOUAOAEIOUÇU"; other characters stay.
QString RemoveAcentos(const QString& texto);

// A CPF (11 digits) or CNPJ (14 digits) with its punctuation and the person's type ("FÍSICA",
// "JURÍDICA"); any other length is kept as it is, typed "JURÍDICA".
struct DocumentoParte {
    QString numero, tipo;
};
DocumentoParte documentoComPontuacao(const QString& digitos);

// The names (without the folder) of the files of `pasta` ending in "xml" in any case; folders
// are left out; sorted by name.
QStringList ListarArquivos(const QString& pasta);

class ImportacaoXml {
public:
    ImportacaoXml(TDados& dados, Dialogos& dialogos, TipoImportacaoXml tipo);

    const MembroImportacaoXml& membro() const { return m_membro; }

    QString caminho; // "Caminho": the folder of the files
    QStringList notas; // "Notas": the file names to process
    QStringList erros; // "Erros": one line per failed file, "name|error"
    // "Data de Entrada" of the purchases (purchase import): the day the goods enter, today unless
    // the operator changes it; the month's purchase list and tax files count them by it.
    QDate dataEntrada = QDate::currentDate();
    // What the last "Processar" moved in the stock of the products of the purchases it wrote,
    // product by product (the final message says it too).
    const QList<MovimentoEstoque>& estoqueMovido() const { return m_movido; }

    // "Importar Todos" / "Importar Individual": asks "Tem certeza que Deseja Importar XML?",
    // then the file. False when nothing was chosen (the message was shown).
    bool importarTodos();
    bool importarIndividual();
    // Delete in the list.
    void removerNota(int linha);

    // "Processar": every file of the list, each in its own transaction, then the final message
    // (with the number of files that failed, when any did).
    struct Resultado {
        int importados = 0, ignorados = 0, falhas = 0;
    };
    Resultado processar();
    // Called before each file (index from 0, total), e.g. to select it and show progress.
    std::function<void(int atual, int total)> progresso;

    // One file, by its full path, in one transaction. True when something was written; false
    // when skipped (another model, or a purchase already imported). Throws on failure, having
    // written nothing; a supplier's NF-e addressed to someone other than this company is refused
    // so, naming the addressee.
    bool importarArquivo(const QString& arquivo);

private:
    bool escolher(bool todos);
    struct Empresa;
    void lerEmpresa();
    int parte(const TNFe& nfe, QString* uf);
    int produto(const TNFe& nfe, int item, QString* descricao);
    bool gravarCompra(const TNFe& nfe, const QString& xml, QList<MovimentoEstoque>& movidos);
    void gravarDocumento(const TNFe& nfe, const QString& xml);

    TDados& m_dados;
    Dialogos& m_dialogos;
    const MembroImportacaoXml& m_membro;
    QString m_ufEmpresa;
    QVariantList m_fiscalEmpresa; // the company's tax columns copied into new products
    bool m_empresaLida = false;
    QList<MovimentoEstoque> m_movido;
};

} // namespace quorel::issuing
