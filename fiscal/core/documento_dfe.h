#pragma once
// TDocumentoDFe: what one document of a transport component's list (a CT-e, an MDF-e) keeps and
// does alike: its XML as last generated or loaded and as signed, the alerts and check failures,
// and its file: the name from its key, the folder from the settings, saving to file or stream.
// The family's document provides the generation, the signing and where its files go.
#include <QIODevice>
#include <QString>

namespace quorel {

class RAVOrIVi;

class TDocumentoDFe {
public:
    virtual ~TDocumentoDFe() = default;

    const QString& XML() const { return FXMLOriginal; }
    const QString& XMLOriginal() const { return FXMLOriginal; }
    // Puts a UTF-8 declaration in front of a text that does not declare UTF-8; a text that carries
    // a signature is also the signed XML, else that is emptied.
    void SetXMLOriginal(const QString& AValue);
    // The signed XML, signing the document first when it is not signed yet.
    QString XMLAssinado();
    void setXMLAssinado(const QString& AValue) { FXMLAssinado = AValue; }

    QString NomeArq;

    const QString& Alertas() const { return FAlertas; }
    const QString& ErroValidacao() const { return FErroValidacao; }
    const QString& ErroValidacaoCompleto() const { return FErroValidacaoCompleto; }
    const QString& ErroRegrasdeNegocios() const { return FErroRegrasdeNegocios; }

    virtual QString GerarXML() = 0;
    virtual void Assinar() = 0;
    // "<key>-<family>.xml"; raises the family's exception when the document has no key yet.
    virtual QString CalcularNomeArquivo() const = 0;
    // The folder of the document's files, with a final "/".
    virtual QString CalcularPathArquivo() = 0;
    // A name holding a folder is taken as it is; otherwise the folder given, else the settings'.
    QString CalcularNomeArquivoCompleto(QString NomeArquivo = {}, QString PathArquivo = {});
    // Generates the XML first when there is none.
    bool GravarXML(const QString& NomeArquivo = {}, const QString& PathArquivo = {});
    bool GravarStream(QIODevice& AStream);

protected:
    virtual RAVOrIVi& ComponenteDFe() const = 0;

    QString FXMLOriginal;
    QString FXMLAssinado;
    QString FAlertas;
    QString FErroValidacao;
    QString FErroValidacaoCompleto;
    QString FErroRegrasdeNegocios;
};

} // namespace quorel
