#pragma once
// The NF-e into CT-e import (TfrmImportarCTe): one NF-e, from this company's NF-e tables by its
// number or from an NF-e XML file, becomes one document row of the open CT-e of the editor; its
// consignee is found (by the document number as stored) or registered, the route runs from the
// company's city to the consignee's, and the cargo value and quantity are the sums of the
// document rows. One import is one transaction: a refusal half way (an inactive CFOP) leaves
// nothing behind.
#include <QString>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::cte {

class EditorCTe;

// A document number in the register's style: 11 characters as a CPF ("FÍSICA"), 14 as a CNPJ
// ("JURÍDICA"); any other length gives an empty text ("JURÍDICA").
struct DocumentoFormatado {
    QString texto;
    QString pessoa;
};
DocumentoFormatado formatarDocumento(const QString& digitos);

// The editor's unit code ('0' M3 ... '4' LITROS) for a product unit ("KG", "L" ...); '0' when
// none fits.
QString codigoUnidade(const QString& unidade);

class ImportarCTe {
public:
    ImportarCTe(TDados& dados, Dialogos& dialogos, EditorCTe& editor);

    // "Digite o número da Nota"; "Nota não foi encontrada ou não foi gerada por este
    // emitente!"; "Nota já foi cadastrada!" (the import goes on). True when imported.
    bool ImportaNFe(int empresa, const QString& numero);
    // "Arquivo Inválido!" for a path that names no file; an unreadable file raises the NF-e
    // engine's exception before anything is written.
    bool ImportaXml(const QString& caminho);

private:
    void somar();

    TDados& m_dados;
    Dialogos& m_dialogos;
    EditorCTe& m_editor;
};

} // namespace quorel::cte
