#pragma once
// Voiding of a range of NF-e or NFC-e numbers that will never be issued: the request inutNFe
// (writer, and reader of a voiding record filed earlier) and the reader of the authority's
// answer retInutNFe.
//
// The request's identifier is "ID" + state (2) + year (2) + CNPJ (14) + model (2) + series (3)
// + first and last number (9 each), 43 characters; an issuer with a CPF in state 51 writes
// "000" + CPF in the CNPJ places. Broken rules are alerts: the request is still written whole.
#include "fiscal/core/signing/assinatura.h"
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/tables/tabelas.h"

#include <QDateTime>
#include <QString>

namespace quorel {

class TRetInutNFe {
public:
    TLeitor Leitor;
    QString versao;
    QString Id;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QString xJust;
    int cUF = 0;
    int ano = 0;
    QString CNPJ;
    int Modelo = 0;
    int Serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    QDateTime dhRecbto;
    QString nProt;

    // Reads Leitor.Arquivo: the answer retInutNFe, or the request's infInut (a voiding record
    // holds both). False when neither is there or the text cannot be read.
    bool LerXml();
};

class TinutNFe {
public:
    TGerador Gerador;
    TLeitor Leitor;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    int cUF = 0;
    // Four digits are accepted: GerarXML keeps the year less 2000.
    int ano = 0;
    QString CNPJ;
    int Modelo = 0;
    int Serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    QString xJust;
    QString ID;
    QString Versao;
    TRetInutNFe RetInutNFe;
    TSignature signature;
    QString XML;

    // Writes inutNFe into Gerador (text and alerts of an earlier run are dropped) and sets ID;
    // the signature is written when its reference is known. True when no rule was broken.
    bool GerarXML();
    // The digits of the identifier + "-ped-inu.xml".
    QString ObterNomeArquivo() const;
    // Reads a voiding record (request, signature and answer) back; throws quorel::Erro when the
    // file cannot be read.
    bool LerXML(const QString& CaminhoArquivo);
    bool LerXMLFromString(const QString& AXML);
};

} // namespace quorel
