#pragma once
// NotaFiscal: one NF-e (model 55) or NFC-e (model 65) with its model and its XML in its current
// state (generated, signed with the NFC-e QR code, validated, authorised); TNotasFiscais: the list
// of them that a lote, a print run or an import works on.
//
// What a note needs from its owner (certificate and signer, service-table addresses, CSC, schema
// and folders) comes through TDonoNotasFiscais, which the NF-e component implements; tests give
// their own.
#include "fiscal/core/signing/dfessl.h"
#include "fiscal/core/lista_documentos.h"
#include "fiscal/nfe/danfe.h"
#include "fiscal/nfe/document/nfe.h"
#include "fiscal/nfe/document/nfew.h"
#include "fiscal/nfe/document/qrcode_nfce.h"

#include <QIODevice>
#include <QString>
#include <functional>
#include <optional>

#include <memory>
#include <vector>

namespace quorel {

class TDonoNotasFiscais {
public:
    virtual ~TDonoNotasFiscais() = default;

    virtual TDFeSSL& SSL() = 0;
    // Model (55 or 65), document version, environment and emission type of a new note.
    virtual int ModeloDF() const = 0;
    virtual TpcnVersaoDF VersaoDF() const = 0;
    virtual TpcnTipoAmbiente Ambiente() const = 0;
    virtual TpcnTipoEmissao FormaEmissao() const = 0;
    // Writer options taken from the settings before every generation.
    virtual void ConfigurarEscritor(TNFeW& AEscritor) const = 0;

    // NFC-e: configured QR version, the taxpayer's token and the service-table addresses.
    virtual TpcnVersaoQrCode VersaoQRCode() const = 0;
    virtual TTokenCSC TokenCSC() const = 0;
    virtual QString URLQRCode(int CUF, TpcnTipoAmbiente TipoAmbiente, TpcnVersaoQrCode AVersaoQR) = 0;
    virtual QString URLConsultaNFCe(int CUF, TpcnTipoAmbiente TipoAmbiente, TpcnVersaoQrCode AVersaoQR) = 0;

    // Schema file for a document of this version and model, in force for the state.
    virtual QString ArquivoSchemaNFe(double AVersao, int AModelo, int ACUF) = 0;
    // Default folder of a note's file (without the trailing separator).
    virtual QString PastaNFe(const TNFe& ANFe) = 0;
    // Save the signed XML at once after signing.
    virtual bool SalvarAoAssinar() const = 0;
    // Shows the full validator text in the exception, not only the summary.
    virtual bool ExibirErroSchema() const = 0;

    // The business rules compare the note with the configured state (its IBGE code) and with
    // now, in the configured time-zone mode.
    virtual int UFCodigo() const = 0;
    virtual QDateTime DataHoraAtual() = 0;

    // The DANFE printer linked to the owner, when there is one.
    virtual TDANFeLigado* DANFE() const { return nullptr; }

    // The mail link (the component's MAIL): a note e-mails itself through the owner.
    virtual bool TemMAIL() const { return false; }
    virtual void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList* sMensagem = nullptr,
                             const QStringList* sCC = nullptr, const QStringList* Anexos = nullptr,
                             const QByteArray* StreamNFe = nullptr, const QString& NomeArq = {},
                             const QStringList* sReplyTo = nullptr, const QStringList* sBCC = nullptr);
};

// Answer codes of an authorised (100, 110, 150, 301-303) and of a cancelled (101, 135, 151, 155) note.
bool CstatConfirmadaNFe(int AValue);
bool CstatCanceladaNFe(int AValue);

class NotaFiscal {
public:
    explicit NotaFiscal(TDonoNotasFiscais& ADono);

    TNFe& NFe() { return FNFe; }
    const TNFe& NFe() const { return FNFe; }

    const QString& XMLOriginal() const { return FXMLOriginal; }
    // Stores the text; a text that carries a signature is also the signed XML, else that is emptied.
    void setXMLOriginal(const QString& AValue);
    const QString& XMLAssinado() const { return FXMLAssinado; }
    // The signed XML, signing the note first when it is not signed yet.
    QString GetXMLAssinado();
    void setXMLAssinado(const QString& AValue) { FXMLAssinado = AValue; }
    const QString& XML() const { return FXMLOriginal; }

    QString Alertas;
    QString ErroValidacao;
    QString ErroValidacaoCompleto;
    // The rejections of the last business-rule check; empty after a clean one.
    QString ErroRegrasdeNegocios;
    QString NomeArq;

    int cStat() const { return FNFe.procNFe.cStat; }
    QString Msg() const { return FNFe.procNFe.xMotivo; }
    bool Confirmada() const { return CstatConfirmadaNFe(cStat()); }
    bool Processada() const { return Confirmada(); }
    bool Cancelada() const { return CstatCanceladaNFe(cStat()); }
    // The 44 digits of the access key.
    QString NumID() const;

    QString GerarXML();
    // Regenerates, checks the certificate belongs to the issuer, signs and, for an NFC-e, adds the
    // QR code and consult address; saves when the owner asks for it.
    void Assinar();
    // Schema validation of the held XML; raises VIROrEZoZevuverev with the failure.
    void Validar();
    // The same in two steps, so that the check may run on another thread while this one goes
    // on: conferenciaEsquema() takes what the check needs (a copy of the text and the schema)
    // and gives the check, which touches nothing of this note and returns the failure's text
    // (nothing when valid); concluirValidacao() then raises as Validar() does.
    std::function<std::optional<QString>()> conferenciaEsquema();
    void concluirValidacao(const std::optional<QString>& falha);
    bool VerificarAssinatura();
    // Checks the model against the authority's rejection rules; false with every rejection in
    // ErroRegrasdeNegocios. Never raises.
    bool ValidarRegrasdeNegocios();
    bool LerXML(const QString& AXML);
    bool GravarXML(const QString& NomeArquivo = {}, const QString& PathArquivo = {});
    bool GravarStream(QIODevice& AStream);
    // This note through the owner's DANFE printer ("Componente DANFe não associado." or
    // "Componente DANFCe não associado." without one); the stream form empties the stream first.
    void Imprimir();
    void ImprimirPDF();
    bool ImprimirPDF(QIODevice& AStream);
    QString CalcularNomeArquivoCompleto(QString NomeArquivo, QString PathArquivo);
    // E-mails this note through the owner's mail link ("Componente VORaMail não associado"
    // without one): its XML as "<key>-nfe.xml", the files of Anexos and, with EnviaPDF and a
    // linked DANFE printer, the DANFE PDF written for the purpose.
    void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList* sMensagem = nullptr,
                     bool EnviaPDF = true, const QStringList* sCC = nullptr, const QStringList* Anexos = nullptr,
                     const QStringList* sReplyTo = nullptr);

private:
    QString xmlParaConferir(bool& achou) const;
    // GerarXML without telling whether the text holds a signature (FXMLAssinado is left empty).
    void gerarXML();
    // Writes the document as gerarXML does and hands the writer back: signing takes the
    // canonical form from what the writer recorded instead of reading the text again.
    std::unique_ptr<TNFeW> escrever();

    TDonoNotasFiscais& FDono;
    TNFe FNFe;
    QString FXMLOriginal;
    QString FXMLAssinado;
    // Where the body of the last generation ends, and its alerts: signing rewrites the tail only.
    TNFeW::PontoFim FFimCorpo;
    QStringList FAlertasCorpo;
};

class TNotasFiscais {
public:
    explicit TNotasFiscais(TDonoNotasFiscais& ADono)
        : FDono(ADono)
    {
    }

    TDonoNotasFiscais& Dono() const { return FDono; }
    int Count() const { return static_cast<int>(FItens.size()); }
    NotaFiscal& Items(int Index) { return *FItens.at(static_cast<size_t>(Index)); }
    NotaFiscal& operator[](int Index) { return Items(Index); }
    NotaFiscal& Add();
    NotaFiscal& Insert(int Index);
    void Clear() { FItens.clear(); }

    void GerarNFe();
    void Assinar();
    // Stops at the first note that fails.
    void Validar();
    // Checks every note; Erros gets the failures, one per line.
    bool VerificarAssinatura(QString& Erros);
    // Checks every note; Erros gets each failing note's rejections once (two notes with the same
    // text list it once).
    bool ValidarRegrasdeNegocios(QString& Erros);

    bool LoadFromFile(const QString& CaminhoArquivo, bool AGerarNFe = false);
    bool LoadFromStream(QIODevice& AStream, bool AGerarNFe = false);
    bool LoadFromString(const QString& AXMLString, bool AGerarNFe = false);
    bool GravarXML(const QString& APathNomeArquivo = {});
    // Every loaded note through the owner's DANFE printer ("Componente DANFE não associado."
    // without one).
    void Imprimir();
    void ImprimirCancelado();
    void ImprimirResumido();
    void ImprimirPDF();
    void ImprimirPDF(QIODevice& AStream);
    void ImprimirResumidoPDF();
    void ImprimirResumidoPDF(QIODevice& AStream);

private:
    TDonoNotasFiscais& FDono;
    std::vector<std::unique_ptr<NotaFiscal>> FItens;
};

// Splits a text holding one or more NF-e (alone, or authorised inside nfeProc/procNFe) into one
// text per document. Each piece ends exactly at its closing tag: nothing of the next document is
// carried into it.
QStringList DividirDocumentosNFe(const QString& ATexto);

} // namespace quorel
