#pragma once
// TVORaIBPTax: the approximate-tax-burden table the shop downloads (federal rate for national and
// for imported goods, state and municipal rates, in percent, per NCM code, NBS code or service-list
// item), read from its semicolon file into rows; the fiscal documents print these rates as the
// approximate taxes of a sale.
//
// Reading never stops at a bad line: each one is handed to OnErroImportacao with its message and
// skipped, so the shop sees every fault of a downloaded file at once. An empty line ends the
// reading (the published files end with one). The rows can be looked up by code and exported in
// five formats; two queries of the IBPT web service answer the rates of one product or service.
#include "base/currency.h"
#include "base/errors.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace quorel {

class EVORaIBPTax : public Erro {
public:
    using Erro::Erro;
};

enum class TVORaIBPTaxTabela {
    tabNCM = 0,
    tabNBS = 1,
    tabLST = 2
};
enum class TVORaIBPTaxExporta {
    exTXT = 0,
    exCSV = 1,
    exDSV = 2,
    exXML = 3,
    exHTML = 4
};

struct TVORaIBPTaxRegistro {
    QString NCM;
    QString Excecao;
    TVORaIBPTaxTabela Tabela = TVORaIBPTaxTabela::tabNCM;
    QString Descricao;
    double FederalNacional = 0;
    double FederalImportado = 0;
    double Estadual = 0;
    double Municipal = 0;
};

// The rows read, owned.
class TVORaIBPTaxRegistros {
public:
    TVORaIBPTaxRegistro* New();
    TVORaIBPTaxRegistro* Items(int i) const { return m_itens.at(static_cast<std::size_t>(i)).get(); }
    int Count() const { return static_cast<int>(m_itens.size()); }
    void Clear() { m_itens.clear(); }

private:
    std::vector<std::unique_ptr<TVORaIBPTaxRegistro>> m_itens;
};

using TVORaIBPTaxErroImportacao = std::function<void(const QString& ALinha, const QString& AErro)>;

// The answer of a web-service query.
struct TVORaIBPTaxDTO {
    QString Codigo, UF, Descricao;
    double Nacional = 0, Estadual = 0, Municipal = 0, Importado = 0, Valor = 0;
    QDate VigenciaInicio, VigenciaFim;
    QString Chave, Versao, Fonte;
    Currency ValorTributoNacional, ValorTributoEstadual, ValorTributoMunicipal, ValorTributoImportado;
    QString JSON;
};
struct TVORaIBPTaxProdutoDTO : TVORaIBPTaxDTO {
    int EX = 0;
};
struct TVORaIBPTaxServicoDTO : TVORaIBPTaxDTO {
    QString Tipo;
};

// The HTTP base of the web-service components: one GET that fills RespHTTP with the answer's
// lines, and the URL encoding of a parameter value. HTTPGet is virtual so a test can answer.
class TVORaHTTP {
public:
    virtual ~TVORaHTTP() = default;
    QStringList RespHTTP;
    int TimeOutMs = 30000;
    // Throws EVORaIBPTax with the network's message when no answer came.
    virtual void HTTPGet(const QString& AURL);
    static QString URLEncode(const QString& valor); // bytes of the Windows code page
};

class TVORaIBPTax : public TVORaHTTP {
public:
    TVORaIBPTax() = default;

    TVORaIBPTaxRegistros Itens;
    QStringList Arquivo;
    QString VersaoArquivo;
    QDate VigenciaInicio, VigenciaFim; // null when absent or unreadable
    QString ChaveArquivo;
    QString Fonte;
    QString URLDownload;
    QString Token, CNPJEmpresa;
    TVORaIBPTaxErroImportacao OnErroImportacao;
    // The web service's base address: the installation's ([Servicos] IBPT= of Banco.ini, set by
    // the screens through configurarServicoIBPT). Empty: the queries say the service is not
    // configured, before anything else; no address lives in the code.
    QString URLServico;
    static QString mensagemNaoConfigurado();

    // From a file (empty name: the lines already held, or the download); from a stream or lines.
    // True when at least one row was read.
    bool AbrirTabela(const QString& AFileName);
    bool AbrirTabela(QIODevice& AConteudoArquivo);
    bool AbrirTabela(const QStringList* AConteudoArquivo);
    bool DownloadTabela();

    // The first row of that code (ignoring case and blanks; with BuscaParcial, containing it),
    // exception and kind; null when none.
    const TVORaIBPTaxRegistro* Procurar(const QString& ACodigo, const QString& AEX, TVORaIBPTaxTabela ATabela,
                                        bool BuscaParcial = false) const;
    bool Procurar(const QString& ACodigo, QString& ex, QString& descricao, TVORaIBPTaxTabela& tabela, double& aliqFedNac,
                  double& aliqFedImp, double& aliqEstadual, double& aliqMunicipal, bool BuscaParcial = false) const;

    void Exportar(const QString& AArquivo, TVORaIBPTaxExporta ATipo) const;
    void Exportar(const QString& AArquivo, const QString& ADelimitador, bool AQuoted) const;

    TVORaIBPTaxProdutoDTO API_ConsultarProduto(const QString& ANCM, const QString& AUF, int AExcecao,
                                               const QString& ACodigoProprio, const QString& ADescricaoProduto,
                                               const QString& AUnidadeMedida, double AValorUnitario, const QString& AGtin);
    TVORaIBPTaxServicoDTO API_ConsultarServico(const QString& ANBS_LC116, const QString& AUF, const QString& ADescricaoServico,
                                               const QString& AUnidadeMedida, double AValorUnitario);

    // The pieces of one line: quoted columns ("" stands for "), blanks and control characters
    // skipped after each ";", a trailing ";" giving an empty last column; none for an empty line.
    static QStringList DividirLinha(const QString& linha);
    // "." or "," as decimal separator, all but the last separator dropped; 0 when unreadable.
    static double LerNumero(const QString& texto);
    // A rate as text: up to 15 significant digits, "." as separator, no exponent for rates.
    static QString FormatarNumero(double valor);

private:
    int LerArquivo();
    void erro(const QString& linha, const QString& mensagem) const;
    QString exportarDelimitado(const QString& delimitador, bool quoted) const;
    void gravar(const QString& arquivo, const QString& texto, bool criarPasta) const;
    QString consultar(const QString& url);
    static QString base(const QString& endereco);
    void conferirCredenciais(const QString& codigo, const QString& semCodigo, const QString& uf) const;
};

} // namespace quorel
