#pragma once
// Manifesto: one MDF-e of the MDF-e component, with its model and its XML as last generated or
// loaded and as signed; TManifestos: the list the component works on.
//
// A manifest turns its model into XML, signs it (the QR-code group goes after the signed infMDFe,
// whose bytes stay exactly as signed), validates it against the published schemas (the modal
// group alone always first), checks the business rules, names and saves its file, reads itself
// back, mails itself and prints through the component's DAMDFE printer.
#include "fiscal/core/documento_dfe.h"
#include "fiscal/core/lista_dfe.h"
#include "fiscal/transport/mdfe/mdfe.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorel::mdfe {

class TVORaMDFe;
class TManifestos;

class Manifesto : public TDocumentoDFe {
public:
    using Lista = TManifestos;
    explicit Manifesto(TManifestos& ALista);
    ~Manifesto() override;
    Manifesto(const Manifesto&) = delete;
    Manifesto& operator=(const Manifesto&) = delete;

    TMDFe& MDFe() { return *FMDFe; }
    const TMDFe& MDFe() const { return *FMDFe; }

    bool Confirmado() const;
    bool Processado() const;
    bool Cancelado() const;
    int cStat() const { return FMDFe->procMDFe.cStat; }
    QString Msg() const { return FMDFe->procMDFe.xMotivo; }
    // The 44 digits of the access key.
    QString NumID() const;

    QString GerarXML() override;
    void Assinar() override;
    // Raises EVORaMDFeException with the modal's or the manifest's failure.
    void Validar();
    bool VerificarAssinatura();
    bool ValidarRegrasdeNegocios();
    bool LerXML(const QString& AXML);
    QString CalcularNomeArquivo() const override;
    QString CalcularPathArquivo() override;
    // Its XML as "<key>-mdfe.xml", the files of Anexos and, with EnviaPDF and a linked DAMDFE,
    // the DAMDFE PDF ("Componente VORaMail não associado" without a mail link).
    void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList* sMensagem = nullptr,
                     bool EnviaPDF = true, const QStringList* sCC = nullptr, const QStringList* Anexos = nullptr,
                     const QStringList* sReplyTo = nullptr);
    // "Componente DAMDFE não associado." without a linked printer.
    void Imprimir();
    void ImprimirPDF();

private:
    RAVOrIVi& ComponenteDFe() const override;
    TVORaMDFe& componente() const;
    [[noreturn]] void falhaValidacao(const QString& titulo, const QString& mensagem);

    TManifestos& FLista;
    std::unique_ptr<TMDFe> FMDFe;
};

class TManifestos : public TListaDFe<Manifesto, TVORaMDFe> {
public:
    explicit TManifestos(TVORaMDFe& AOwner)
        : TListaDFe(AOwner)
    {
    }

    TVORaMDFe& VORaMDFe() const { return FDono; }

    void GerarMDFe();
    // "Nenhum MDFe carregado" for an empty list; each failure on a line of its own.
    bool VerificarAssinatura(QString& Erros);
    // Every manifest through the linked DAMDFE printer.
    void Imprimir();
    void ImprimirPDF();

    // Cuts the text into manifests (bare or inside mdfeProc); true when the list is not empty. A
    // text that cannot be read adds nothing.
    bool LoadFromString(const QString& AXMLString, bool AGerarMDFe = false) override;

protected:
    [[noreturn]] void Falhar(const QString& mensagem) const override;
};

} // namespace quorel::mdfe
