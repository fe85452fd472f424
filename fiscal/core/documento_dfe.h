#pragma once
// TDocumentoDFe: what one document of a transport component's list (a CT-e, an MDF-e) keeps and
// does alike: its XML as last generated or loaded and as signed, the alerts and check failures,
// and its file: the name from its key, the folder from the settings, saving to file or stream.
// The family's document provides the generation, the signing and where its files go; the steps
// alike in both (keeping what the writer made, the signature's values, the check failures, the
// signature check) are the protected helpers here.
#include <QIODevice>
#include <QString>
#include <QStringList>

namespace quorel {

class RAVOrIVi;
class TSignature;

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

    // The writer's options from the family's settings: alerts, accents, spaces, indentation, the
    // municipalities' table and the technical responsible's key.
    template <typename Escritor, typename Configuracoes>
    static void ConfigurarEscritor(Escritor& escritor, const Configuracoes& conf)
    {
        escritor.Gerador.Opcoes.FormatoAlerta = conf.Geral().FormatoAlerta();
        escritor.Gerador.Opcoes.RetirarAcentos = conf.Geral().RetirarAcentos;
        escritor.Gerador.Opcoes.RetirarEspacos = conf.Geral().RetirarEspacos;
        escritor.Gerador.Opcoes.IdentarXML = conf.Geral().IdentarXML;
        escritor.Opcoes.NormatizarMunicipios = conf.Arquivos().NormatizarMunicipios;
        escritor.Opcoes.PathArquivoMunicipios = conf.Arquivos().PathArquivoMunicipios;
        escritor.IdCSRT = conf.RespTec().IdCSRT;
        escritor.CSRT = conf.RespTec().CSRT;
    }
    // Keeps what a writer made: the XML and its alerts; a document already saved under its key
    // is named again when the key changed.
    void GuardarGerado(const QString& xml, const QStringList& alertas, const QString& idAnterior,
                       const QString& idAtual);
    // Adds a later writer's alerts (the QR-code group's) to the document's.
    void AcrescentarAlertas(const QStringList& alertas);
    // The reference, digest, signature and certificate of a signed text.
    static void LerValoresAssinatura(const QString& assinado, TSignature& assinatura);
    // Saves the signed XML under its name (worked out when it has none) when the settings say so.
    void GravarAssinado(bool salvar);
    // A failed check kept as the short text ("<titulo><numero>" and the alerts) and the complete
    // one (with the reason); returns the one the settings show, for the family to raise.
    QString ErroDeValidacao(const QString& titulo, qint64 numero, const QString& mensagem);
    // The signature of the document's element (in namespace ns) over its group grupoAssinado; a
    // failure is kept in ErroValidacao as "<titulo><numero>" and the reason.
    bool VerificarAssinaturaDoElemento(const QString& elemento, const QString& ns, const QString& grupoAssinado,
                                       const QString& titulo, qint64 numero);

    QString FXMLOriginal;
    QString FXMLAssinado;
    QString FAlertas;
    QString FErroValidacao;
    QString FErroValidacaoCompleto;
    QString FErroRegrasdeNegocios;
};

} // namespace quorel
