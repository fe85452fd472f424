#pragma once
// The installation and company settings screen "Configurações" (TfrmConfig) without its window:
// it edits the company's fiscal parameters (VENDAS_PARAMETROS, the shared qryConfig), the
// installation row (CONFIG, qryParametro) and the company's bookkeeping profile (SPED_CONFIG,
// qrySped_Config) together, and saves the three in one transaction.
//
// Credentials never sit in the rows in clear: the certificate password, the security code
// (CSC), the proxy password and the SAT activation code are enciphered with the stored-credential
// cipher, as the fiscal set-up reads them; the SMTP password and the web-application user,
// password and database likewise. The screen shows them deciphered, in masked fields, and a
// value is enciphered again only when it was changed.
//
// The certificate libraries: every stored choice of SSL, crypto, HTTP and signature library runs
// here on OpenSSL, libcurl and libxml2/xmlsec with the PFX file, so the ordinals are kept and
// shown as stored and leaving the library box never clears the certificate file.
//
// A character the cipher cannot keep is refused rather than stored damaged. The SAT activation
// code's column (CODIGO_ATIVACAO) was widened by migration 0420 to hold it enciphered. "Verificar
// Status" runs the status service through TExecucaoNFe, with "Cancelar"; aposConfigurarNFe lets
// tests point it at the tax-authority simulator.
#include "admin/campos.h"
#include "admin/conexao_app.h"
#include "app/forms/dialogos.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace quorel {
class Dataset;
class TDados;
namespace issuing {
class ComponentesNFe;
}
} // namespace quorel

namespace quorel::admin {

// What "Verificar Status" shows for an answer of the status service: 107 in operation (with the
// average time), 108 and 109 stopped (an error), 0 or below no answer, anything else unavailable.
struct MensagemStatus {
    QString texto;
    Dialogos::Tipo tipo = Dialogos::Tipo::Informacao;
};
MensagemStatus mensagemStatus(int cStat, const QString& xMotivo, const QString& xObs, int tMed);

// The lines "Ler Dados do Certificado" lists.
struct DadosCertificado {
    QString numeroSerie, razaoSocial, cnpj;
    QDateTime vencimento;
    int tipo = 0; // 0 unknown, 1 A1, 2 A3
};
QStringList linhasCertificado(const DadosCertificado& d);

class ConfigLogica : public FonteCampos {
public:
    enum class Documento {
        NFe,
        NFCe,
        CTe,
        MDFe
    };

    ConfigLogica(TDados& dados, Dialogos& dialogos);
    ~ConfigLogica() override;
    ConfigLogica(const ConfigLogica&) = delete;
    ConfigLogica& operator=(const ConfigLogica&) = delete;

    // The pages of the screen, in order.
    static std::span<const Pagina> paginas();

    // Opening: the three rows of the company in use are reopened and put in edit (a missing one
    // is inserted with its defaults), the credentials deciphered, the program's folders made.
    void abrir();
    // "F10 | Gravar": the three rows in one transaction, then the screen closes (true). A
    // failure rolls everything back, says why and leaves the rows in edit with what was typed.
    bool gravar();
    // "Esc | Sair": "Tem Certeza de que deseja sair da tela?"; Sim drops the edits (true).
    bool sair();

    Dataset& parametros();
    Dataset& instalacao();
    Dataset& sped();

    // --- the fields (FonteCampos) ---
    QVariant valorCampo(const Campo& campo) const override;
    void definirCampo(const Campo& campo, const QVariant& valor) override;
    bool acaoCampo(const Campo& campo) override;
    bool editavel() const override { return m_aberto; }
    // Characters a field accepts: the column's width (for a credential, what fits enciphered).
    int tamanhoMaximo(const Campo& campo) const override;
    bool saiuCampo(const Campo& campo) override;
    // Asked to move the focus to a field (by column); set by the window.
    std::function<void(const QString& coluna)> focar;

    // --- actions ---
    // "Restaura Padrões" of one document kind: its folders made and its columns rewritten.
    void restauraPadroes(Documento documento);
    // The folder chooser of a folder field, starting at its folder (the program's when empty).
    bool escolherPasta(const Campo& campo);
    // "Caminho do Certificado": asks for the password first when it is blank (the chooser
    // still opens); a chosen file is stored by path and by its bytes.
    bool escolherCertificado();
    // The certificate-store button: the store does not exist here; says so.
    bool selecionarCertificado();
    // "Ler Dados do Certificado": saves the parameters row, configures the NF-e component from
    // the database and reads the certificate. The lines are also kept (dadosCertificado()).
    QStringList lerDadosCertificado();
    const QStringList& dadosCertificado() const { return m_linhasCertificado; }
    // "Tipo de Emissão" chosen: the component's matching crypto, HTTP and signature libraries.
    void escolherBibliotecaSSL(const QVariant& valor);
    // Leaving "Tipo de Emissão": library 1 (OpenSSL, the file) drops the store's serial number
    // (true when it did).
    bool saiuBibliotecaSSL();
    // "Logo Marca".
    bool escolherLogo();
    // "Testar Conexao": the web application's database through the MySQL driver with the
    // connection fields as typed. Blocking; the window runs it in the background.
    void testarConexaoApp();
    // Its two halves, for a window that connects in the background: the fields as typed, and
    // the answer shown ("Conexão APP ok!" for an empty error, else "Erro Conexão APP!" with it).
    ParametrosConexaoApp parametrosConexao() const;
    void mostrarConexao(const QString& erro);

    // --- "Verificar Status" ---
    // The NF-e component configured from the database for the page's document: model 65 for the
    // NFC-e page's button, 55 for the NF-e page's (then aposConfigurarNFe).
    void configurarStatus(bool nfce = false);
    // The message of the answer the component holds, shown.
    void mostrarStatus();
    // Both, with the status service asked in between (blocking).
    void verificarStatus(bool nfce = false);
    issuing::ComponentesNFe& componentes();
    // Runs after every set-up of the NF-e component from the database (tests point it at the
    // tax-authority simulator and trust its authority).
    std::function<void(issuing::ComponentesNFe&)> aposConfigurarNFe;

private:
    void abrirLinhas();
    void lerSegredos();
    void aplicarSegredos();
    void gravarParametros();
    void aplicarRegime(const QString& regime);
    Dataset& dataset(Origem origem) const;
    void configurarNFe(bool nfce = false);

    TDados& m_dados;
    Dialogos& m_dialogos;
    bool m_aberto = false;
    // Credentials in clear as typed, and as they were when the row was read.
    QHash<QString, QString> m_segredos, m_segredosLidos;
    // The connection fields of the web application (CONFIG), in clear, and as they were read.
    QHash<QString, QString> m_conexao, m_conexaoLida;
    QStringList m_linhasCertificado;
    mutable QHash<QString, QHash<QString, int>> m_larguras; // characters per column, by table
    std::unique_ptr<issuing::ComponentesNFe> m_componentes;
};

} // namespace quorel::admin
