#pragma once
// The product-catalogue lookup: a GTIN (bar code) answered with the product's description, tax
// codes and brand, and its picture. The service is an address of the installation ([Servicos]
// GTIN= in Banco.ini); with none configured, or on any failure, the record comes back empty and
// nothing is shown (the caller sees empty fields).
#include <QByteArray>
#include <QString>

namespace quorel {

struct TProdutoGTIN {
    QString Status, Status_Desc, Nome, Ncm, Cest_Codigo, Embalagem, QuantidadeEmbalagem, Marca, Categoria, Peso,
        id_categoria, tributacao;
    QByteArray Imagem; // the picture, empty when not asked for or not downloaded
    void Clear() { *this = TProdutoGTIN(); }
    bool vazio() const { return Nome.isEmpty() && Ncm.isEmpty(); }
};

class ConsultaGTINWeb {
public:
    explicit ConsultaGTINWeb(QString endereco = enderecoConfigurado(), int tempoLimiteMs = 15000);
    static QString enderecoConfigurado();
    bool configurado() const { return !m_endereco.trimmed().isEmpty(); }

    // GET <endereço>/api/desc/<gtin>; with `comImagem` also the picture.
    TProdutoGTIN BuscaGtim(const QString& gtin, bool comImagem);
    // GET <endereço>/api/gtin/<gtin>: the picture's bytes, empty when the download fails.
    QByteArray BaixarImagem(const QString& gtin);
    // The record of one answer body: every member must be there (all or nothing); an NCM the
    // service gives with seven digits gets its leading zero back.
    static TProdutoGTIN lerResposta(const QByteArray& corpo);

private:
    QString base() const;
    QString m_endereco;
    int m_tempoLimite;
};

} // namespace quorel
