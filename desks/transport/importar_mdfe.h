#pragma once
// The CT-e and NF-e into MDF-e import (TfrmImportarMDFe): one document carried, a road CT-e or an
// NF-e of this program found by its number, or an NF-e or CT-e XML file read through the
// engines, becomes one item of the open manifest. Its consignee is found by the punctuated
// CNPJ/CPF or registered, the header's end state and city become the consignee's (the last
// document imported decides them), and the totals are recounted over the items: documents,
// cargo value and net weight in kg. One import is one transaction: a refusal half way (a customer
// without a city code) leaves nothing behind. A CT-e is carried only once it is authorised.
#include <QString>
#include <QVariantMap>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::mdfe {

class ImportarMDFe {
public:
    ImportarMDFe(TDados& dados, Dialogos& dialogos);

    // The manifest the items go into (its CODIGO); it must be this company's and open ('A').
    void setManifesto(int codigo) { m_manifesto = codigo; }
    int manifesto() const { return m_manifesto; }

    // "CTE" or "NFE" by number in the company chosen: "CTe não foi encontrada ou não foi
    // transmitido!" (also for a CT-e that is not authorised), "Nota não foi encontrada!". True
    // when imported.
    bool importarDoBanco(const QString& tipo, int empresa, const QString& numero);
    // "CTE" or "NFE" from a file: "Arquivo não encontrado!" (CT-e) or "Arquivo Inválido!" (NF-e)
    // for a path that names no file; a file the engine cannot read raises its exception before
    // anything is written.
    bool importarArquivo(const QString& tipo, const QString& caminho);

private:
    struct Consignatario {
        QString pessoa, nome, cnpj, ie, endereco, numero, bairro, cidade, cep, uf;
        int idCidade = 0;
    };
    struct Item {
        QString chave;
        QVariant numero;
        int destinatario = 0;
        QVariant valor, peso;
    };
    bool manifestoAberto();
    // Inside the import's transaction: the consignee's row (found or just registered).
    QVariantMap consignatario(int empresa, const Consignatario& c);
    // Header, item and totals, in the import's transaction.
    void gravar(const QVariantMap& cabecalho, const Item& item);

    TDados& m_dados;
    Dialogos& m_dialogos;
    int m_manifesto = 0;
};

} // namespace quorel::mdfe
