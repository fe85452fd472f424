#pragma once
// Conhecimento: one CT-e, CT-e OS or GTV-e of the CT-e component, with its model and its XML as
// last generated or loaded and as signed; TConhecimentos: the list the component works on.
//
// A document turns its model into XML, signs it (the QR-code group goes after the signed infCte,
// whose bytes stay exactly as signed), validates it against the published schemas (the modal
// group alone first), checks the business rules, names and saves its file, reads itself back,
// mails itself and prints through the component's DACTE printer. Documents are signed and
// validated over the element of their own model (ide.modelo), whatever the component's setting.
#include "fiscal/core/documento_dfe.h"
#include "fiscal/core/lista_dfe.h"
#include "fiscal/transport/cte/cte.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace quorel::cte {

class TVORaCTe;
class TConhecimentos;

class Conhecimento : public TDocumentoDFe {
public:
    using Lista = TConhecimentos;
    explicit Conhecimento(TConhecimentos& ALista);
    ~Conhecimento() override;
    Conhecimento(const Conhecimento&) = delete;
    Conhecimento& operator=(const Conhecimento&) = delete;

    TCTe& CTe() { return *FCTe; }
    const TCTe& CTe() const { return *FCTe; }

    void setXML(const QString& AXML) { LerXML(AXML); }

    QString NomeArqPDF;

    bool Confirmado() const;
    bool Processado() const;
    bool Cancelado() const;
    int cStat() const { return FCTe->procCTe.cStat; }
    QString Msg() const { return FCTe->procCTe.xMotivo; }
    // The 44 digits of the access key.
    QString NumID() const;

    QString GerarXML() override;
    void Assinar() override;
    // Raises EVORaCTeException with the modal's or the document's failure.
    void Validar();
    bool VerificarAssinatura();
    bool ValidarRegrasdeNegocios();
    bool LerXML(const QString& AXML);
    QString CalcularNomeArquivo() const override;
    QString CalcularPathArquivo() override;
    // Its XML as "<key>-cte.xml", the files of Anexos and, with EnviaPDF and a linked DACTE, the
    // DACTE PDF made for the purpose ("Componente VORaMail não associado" without a mail link).
    void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList* sMensagem = nullptr,
                     bool EnviaPDF = true, const QStringList* sCC = nullptr, const QStringList* Anexos = nullptr,
                     const QStringList* sReplyTo = nullptr);
    // "Componente DACTE não associado." without a linked printer.
    void Imprimir();
    void ImprimirPDF();

private:
    RAVOrIVi& ComponenteDFe() const override;
    TVORaCTe& componente() const;
    // The document element of the document's own model: "CTe", "CTeOS" or "GTVe".
    QString elementoDocumento() const;
    [[noreturn]] void falhaValidacao(const QString& titulo, const QString& mensagem);

    TConhecimentos& FLista;
    std::unique_ptr<TCTe> FCTe;
};

class TConhecimentos : public TListaDFe<Conhecimento, TVORaCTe> {
public:
    explicit TConhecimentos(TVORaCTe& AOwner)
        : TListaDFe(AOwner)
    {
    }

    TVORaCTe& VORaCTe() const { return FDono; }

    void GerarCTe();
    // "Nenhum CTe carregado" for an empty list; each failure on a line of its own.
    bool VerificarAssinatura(QString& Erros);
    // Every document through the linked DACTE printer.
    void Imprimir();
    void ImprimirPDF();
    void ImprimirPDF(QIODevice& AStream);

    // Cuts the text into documents (several CT-e one after the other, processed ones with their
    // protocol); true when the list is not empty afterwards. A text that cannot be read adds
    // nothing.
    bool LoadFromString(const QString& AXMLString, bool AGerarCTe = false) override;

protected:
    [[noreturn]] void Falhar(const QString& mensagem) const override;
};

} // namespace quorel::cte
