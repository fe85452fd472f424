#pragma once
// The month's issued documents for the accountant, the same walk for NF-e and NFC-e: the period
// checked (one month of one year, "Período Inválido"), refused while documents of the period
// are in a pending status, then per authorised or cancelled document (a cancelled one from its
// cancellation XML when stored, stamped as cancelled, the federal burden being TRIB_IMP +
// TRIB_FED) its XML file and DANFE PDF, the list report, and "<yyyymm>.zip" holding exactly
// the XML files written. Every query is scoped to the company. What differs between the two
// (table, status letters, messages, the DANFE's layout, the report) is described by
// `ModeloArquivoMensal`.
#include "base/dinheiro.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace quorel {
class Dialogos;
class TDados;
class TVORaNFe;
} // namespace quorel

namespace quorel::issuing {

class TdmNFe;

struct ModeloArquivoMensal {
    const char* tabela; // "NFE_MASTER", "NFCE_MASTER"
    const char* situacoesPendentes; // SQL list, e.g. "'1','4','7'"
    const char* mensagemPendentes;
    const char* situacoesArquivadas; // authorised and cancelled
    QChar situacaoCancelada;
    const char* erroXml; // followed by the document's number
    // Set: a period without any document archived is refused with this text.
    const char* semDocumentos = nullptr;
    std::function<void()> configurar; // the component set for the model
    std::function<QString(TVORaNFe&, const QString& pastaPdf, bool cancelada, Currency fed, Currency est, Currency mun)> danfe;
    std::function<void()> relatorio; // the list report written as PDF
};

// The period in one month of one year.
bool periodoMensalValido(const QDate& inicio, const QDate& fim);
// The NF-e folder of the component + "/" + the company's CNPJ digits.
QString pastaFiscalEmpresa(TDados& dados, TdmNFe& nfe, int empresa);

// "Gerar": false after a message; true after "Compactação concluída!". `zip` names the archive;
// `xmls` and `pdfs` receive the files written (what the ZIP holds and the DANFEs); `progresso`
// (position, maximum) follows the documents.
bool gerarArquivoMensal(TDados& dados, Dialogos& dialogos, TdmNFe& nfe, const ModeloArquivoMensal& modelo, int empresa,
                        const QDate& inicio, const QDate& fim, const QString& zip, QStringList& xmls, QStringList& pdfs,
                        const std::function<void(int, int)>& progresso);

} // namespace quorel::issuing
