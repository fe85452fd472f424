#pragma once
// Collection of receivables: bank slips for a set of receivables (numbered, filled from the
// company's slip settings, printed through the report layer, optionally e-mailed) and the
// WhatsApp collection messages queued for the customers with overdue selected receivables.
#include "base/currency.h"
#include "report/operacoes.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;

namespace quorel {
class Dialogos;
class TDados;
namespace bancos {
class TVORaBoleto;
class TVORaBoletoFCFortes;
} // namespace bancos
} // namespace quorel

namespace quorel::financeiro {

// The company's CBR_CONFIG row as the collection flows read it (qryCBR_CONFIG).
struct ConfigCBR {
    bool existe = false;
    int codBanco = 0, numeroBoleto = 0;
    QString tipoCobranca, agencia, agenciaDigito, conta, contaDigito, codCedente, convenio, carteira, modalidade, especieDoc,
        cobMoeda, cobAceite, localPagto, instrucao1, instrucao2, cnab, dirEnvia, dirRecebe, dirRecebeBkp;
    bool cnab400() const { return cnab == QLatin1String("CNAB 400"); } // exactly: "cnab 400" or "CNAB 400 " give 240
};
ConfigCBR lerConfigCBR(TDados& dados);
// "Configuração da cobrança não foi efetuada, favor corrigir." and where the settings are made.
QString mensagemSemConfiguracao();

// The bank kind whose name equals the text regardless of case; -1 for an unknown or empty name.
int StrToTipoCobranca(const QString& nome);

// The slip engine set up from the current company's CBR_CONFIG row, with its print component
// (the standard slip layout) linked. The collection data module (finance/cobranca/dmcbr.h) holds
// one; the slip buttons make one per print.
class ConfiguracaoCobranca {
public:
    explicit ConfiguracaoCobranca(TDados& dados);
    ~ConfiguracaoCobranca();

    // ConfigurarBoleta: bank (TIPOCOBRANCA by name; a row that names none, or names "Nenhum
    // banco", takes the kind of its bank number and wallet; with no number either it is refused,
    // saying where the bank is chosen), payee (the company), account, CNAB layout, the folders and the
    // logo folder (Boleto/Logos of the installation). Each bank class keeps its own our-number
    // width. Raises mensagemSemConfiguracao() without a row;
    // with `checarPastas` (remittances and returns) "Diretório de Retorno não existe, favor
    // verificar!" or "Diretório de Remessa não existe, favor verificar!" + two line breaks + the
    // folder when one is missing.
    void ConfigurarBoleta(bool checarPastas = false);
    bancos::TVORaBoleto& boleto() { return *m_boleto; }
    bancos::TVORaBoletoFCFortes& impressao() { return *m_impressao; }
    const ConfigCBR& config() const { return m_config; }

    // The values the receivables read from the settings.
    QString especieDoc, especieMod, carteira, localPagamento, instrucao1;

    // The slips of the title list laid out in the standard layout.
    relatorio::Documento documento() const;

    // EnviarEmal: the slips of the title list as one PDF, "Boleto -" + name as the subject, to the
    // address (the company's own when empty). The answer is empty when sent, else the reason;
    // a company without e-mail gets "E-mail da empresa não configurado: boletos não enviados.".
    QString EnviarEmal(const QString& endereco, const QString& nome);

private:
    TDados& m_dados;
    std::unique_ptr<bancos::TVORaBoleto> m_boleto;
    std::unique_ptr<bancos::TVORaBoletoFCFortes> m_impressao;
    ConfigCBR m_config;
};

class ImpressaoBoletos {
public:
    ImpressaoBoletos(TDados& dados, Dialogos& dialogos);

    // Shows the slips (preview, print). Default: the report preview.
    std::function<void(const relatorio::Documento&)> mostrar;
    // Sends the slips by e-mail (address, customer name, the PDF). Default: EnviarEmal's rules
    // (a company without e-mail is told so); the answer is the error text, empty when sent.
    std::function<QString(const QString& email, const QString& nome, const QByteArray& pdf)> enviarEmail;
    // The document number every title carries; empty: each receivable's slip number.
    QString numeroDocumento;

    // The slips of a set of receivables (by key): every one without a slip number becomes a
    // slip ('B') with the next number, then the settings are read and one title per receivable
    // printed; "Deseja enviar boleto(s) para o email do cliente?" offers the e-mail. Numbers
    // given stay when the settings are missing (the Erro carries the settings message).
    // Returns the number of slips printed.
    int imprimir(const QList<int>& receber);

    // The titles built by the last call (for tests and the e-mail).
    ConfiguracaoCobranca* configuracao() const { return m_config.get(); }

private:
    int imprimirNumerados(const QList<int>& receber);
    TDados& m_dados;
    Dialogos& m_dialogos;
    std::unique_ptr<ConfiguracaoCobranca> m_config;
};

// The collection messages of the selected (FLAG 'S') overdue, unpaid receivables of the
// company: for one customer (code > 0) or for all customers up to 99999. One message per
// customer whose WhatsApp number has exactly 11 characters, queued in MENSAGEM_ZAP, all in one
// transaction. Raises "Selecione as parcelas!" when no customer has such receivables.
// Returns the number of messages queued.
int enviarCobranca(TDados& dados, int cliente);
// The same, telling the operator the outcome: "Contas enviadas para lista de cobrança!" or
// "Erro:\r\n" + the reason + "\r\nEntre em contato com o suporte e peça atualização para o whatsapp!".
bool enviarCobranca(TDados& dados, Dialogos& dialogos, int cliente);
// One line per overdue receivable: the due date, two blanks and "R$ 1.234,56", joined by the two
// characters backslash and n.
QString textoCobranca(const QList<std::pair<QDate, Currency>>& parcelas);

} // namespace quorel::financeiro
