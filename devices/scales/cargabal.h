#pragma once
// TVORaCargaBal: writes the item-load files of a label scale (the deli and butcher counters'
// price-label scales) for one scale family from a list of items. An engine: the caller fills
// `Produtos` (the stock screen does it from the product register) and calls GerarArquivos.
//
// Every record of every family is a table of fields (cargabal_layouts.h); the writer only walks
// the family's steps and formats each field by its letter:
//   A(w) text cut or filled with blanks; N(w) integer filled with zeros; B(w) the same with
//   blanks; Z(w) text filled with zeros on the left; M(w,d) value x 10^d truncated, then N(w);
//   D one digit; a code from a family's code table; fixed texts; the Urano prices and sums.
// A field never grows or shrinks its line: a number wider than its field, a negative number, an
// enumeration value the family has no code for, a price too large for its pattern, all raise
// EVORaCargaBal naming the item and the field (a cut number would be another item's code on the
// scale). Texts are cut to their field; line breaks and other control characters inside a text
// become blanks, since they would split or end a record.
//
// Files are Windows-1252 without a byte-order mark, CR LF after every line. Each file is written
// beside its name and renamed over it only after every file of the run was written whole, so a
// failed run (a folder that cannot be written, a full disk) replaces nothing.
#include "base/currency.h"
#include "base/errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace quorel {

enum class TVORaCargaBalModelo {
    modFilizola,
    modToledo,
    modUrano,
    modUranoS,
    modToledoMGV5,
    modToledoMGV6,
    modToledoMGV7,
    modUranoURF32,
    modRamuza,
    modToledoMGV5Ver1
};
inline constexpr int QtdModelosCargaBal = 10;
enum class TVORaCargaBalTipoVenda {
    tpvPeso,
    tpvUnidade,
    tpvEAN13,
    tpvEAN13Und
};
enum class TVORaCargaBalTipoValidade {
    tpvDias,
    tpvMeses
};
enum class TVORaCargaBalNutriUndPorcao {
    tpGramas,
    tpMililitros,
    tpUnidades
};
enum class TVORACargaBalNutriUndPorcao429 {
    tpGramas429,
    tpMililitros429
};
enum class TVORaCargaBalNutriPartdecimal {
    tpPara0,
    tpPara14,
    tpPara13,
    tpPara12,
    tpPara23,
    tpPara34
};
enum class TVORaCargaBalNutriPartdecimal429 {
    tpPara0_429,
    tpPara14_429,
    tpPara13_429,
    tpPara12_429,
    tpPara23_429,
    tpPara34_429
};
enum class TVORaCargaBalNutriMedCaseira {
    tpColherSopa,
    tpColherCafe,
    tpColherCha,
    tpXicara,
    tpDeXicara,
    tpUnidade,
    tpPacote,
    tpFatia,
    tpFatiaFina,
    tpPedaco,
    tpFolha,
    tpPao,
    tpBiscoito,
    tpBisnaguinha,
    tpDisco,
    tpCopo,
    tpPorcao,
    tpTablete,
    tpSache,
    tpAlmodega,
    tpBife,
    tpFile,
    tpConcha,
    tpBala,
    tpPratoFundo,
    tpPitada,
    tpLata
};
enum class TVORaCargaBalNutriMedCaseira429 {
    tpColherSopa429,
    tpColherCafe429,
    tpColherCha429,
    tpXicara429,
    tpDeXicara429,
    tpUnidade429,
    tpPacote429,
    tpFatia429,
    tpFatiaFina429,
    tpPedaco429,
    tpFolha429,
    tpPao429,
    tpBiscoito429,
    tpBisnaguinha429,
    tpDisco429,
    tpCopo429,
    tpPorcao429,
    tpTablete429,
    tpSache429,
    tpAlmodega429,
    tpBife429,
    tpFile429,
    tpConcha429,
    tpBala429,
    tpPratoFundo429,
    tpPitada429,
    tpLata429,
    tpXicaraCha429,
    tpPratoRaso429
};

// The writer's failures: the checks before a run, a value that does not fit its field, a file
// that cannot be written.
class EVORaCargaBal : public Erro {
public:
    using Erro::Erro;
};

struct TVORaCargaBalSetor {
    qint32 Codigo = 0;
    QString Descricao;
};

struct TVORaCargaBalTaras {
    qint32 Codigo = 0;
    QString Descricao;
    Currency Valor;
};

struct TVORaCargaBalFornecedor {
    qint16 Codigo = 0;
    QString Observacao, Descricao1, Descricao2, Descricao3, Descricao4, Descricao5;
};

struct TVORaCargaBalFracionador {
    qint16 Codigo = 0;
    QString Observacao, Descricao1, Descricao2, Descricao3;
};
using TVORaCargaBalConservacao = TVORaCargaBalFracionador;

struct TVORaCargaBalExtra1 {
    qint16 Codigo = 0;
    QString Observacao, Linha1, Linha2, Linha3, Linha4, Linha5;
};
using TVORaCargaBalExtra2 = TVORaCargaBalExtra1;

struct TVORaCargaBalInformacaoExtra {
    qint32 Codigo = 0;
    QString Observacao, Receita;
};

struct TVoraCargaBalTeclado {
    qint32 Codigo_Teclado = 1;
    qint32 Pagina_Teclado = 1;
    qint32 Tecla = 0;
};

class TVORaCargaBalNutricional {
public:
    TVORaCargaBalNutricional() { Limpar(); }
    // Zeroes the older table (code, portion, household measure, values) and sets its three
    // enumerations to their first value; Descricao and the newer table stay.
    void Limpar();

    // The older table.
    qint32 Codigo = 0;
    QString Descricao;
    int Qtd = 0;
    TVORaCargaBalNutriUndPorcao UndPorcao = TVORaCargaBalNutriUndPorcao::tpGramas;
    int PartInteira = 0;
    TVORaCargaBalNutriPartdecimal PartDecimal = TVORaCargaBalNutriPartdecimal::tpPara0;
    TVORaCargaBalNutriMedCaseira MedCaseira = TVORaCargaBalNutriMedCaseira::tpColherSopa;
    int ValorEnergetico = 0;
    Currency Carboidrato, Proteina, GorduraTotal, GorduraSaturada, GorduraTrans, Fibra, Sodio;

    // The table of the newer labelling rule.
    bool QtdeAutomaticaPorcao429 = false;
    int QtdePorcEmb429 = 0, QtdePorcao429 = 0, PartIntMedidaCaseira429 = 0;
    TVORACargaBalNutriUndPorcao429 UndPorcao429 = TVORACargaBalNutriUndPorcao429::tpGramas429;
    TVORaCargaBalNutriPartdecimal429 PartDecMedidaCaseira429 = TVORaCargaBalNutriPartdecimal429::tpPara0_429;
    TVORaCargaBalNutriMedCaseira429 MedCaseira429 = TVORaCargaBalNutriMedCaseira429::tpColherSopa429;
    int ValorEnergetico429 = 0;
    Currency Carboidrato429;
    double AcucaresTotais429 = 0, AcucaresAdicionados429 = 0, Proteinas429 = 0, GordurasTotais429 = 0,
           GordurasSaturadas429 = 0, GordurasTrans429 = 0, FibraAlimentar429 = 0, Sodio429 = 0, Lactose429 = 0,
           Galactose429 = 0;
    int AltoAcucar429 = 0, AltoGordura429 = 0, AltoSodio429 = 0;
};

// One item on the scale, with its attached records.
class TVORaCargaBalItem {
public:
    // The extra-information (recipe) code the family writes. For Filizola, Toledo and the MGV
    // families a recipe shorter than 3 characters sets it to 0, and a recipe without a code takes
    // the item's code; the item keeps the change.
    qint32 ObterCodigoInfoExtra(TVORaCargaBalModelo Modelo);

    qint32 Codigo = 0;
    QString Descricao;
    TVORaCargaBalTipoVenda Tipo = TVORaCargaBalTipoVenda::tpvPeso;
    Currency ValorVenda;
    qint16 ModeloEtiqueta = 0;
    qint16 Validade = 0;
    TVORaCargaBalTipoValidade TipoValidade = TVORaCargaBalTipoValidade::tpvDias;
    QString Lote = QStringLiteral("0");
    TVORaCargaBalSetor Setor;
    TVORaCargaBalNutricional Nutricional;
    TVORaCargaBalTaras Tara;
    TVORaCargaBalFornecedor Fornecedor;
    TVORaCargaBalFracionador Fracionador;
    TVORaCargaBalConservacao Conservacao;
    TVORaCargaBalInformacaoExtra InformacaoExtra;
    TVoraCargaBalTeclado Teclado;
    TVORaCargaBalExtra1 Extra1;
    TVORaCargaBalExtra2 Extra2;
    qint32 CodigoTexto1 = 0, CodigoTexto2 = 0, CodigoTexto3 = 0, CodigoInfoNutr = 0, CodigoTara = 0;
    qint16 CodigoFornecedor = 0, CodigoFracionador = 0, CodigoConservacao = 0;
    qint16 CodigoExtra1 = 0, CodigoExtra2 = 0;
    qint16 ImpValidade = 1, ImpEmbalagem = 1;
    QString EAN13Fornecedor;
};

// The items, owned by the list.
class TVORaCargaBalItens {
public:
    TVORaCargaBalItem& New();
    void Clear() { m_itens.clear(); }
    int Count() const { return int(m_itens.size()); }
    TVORaCargaBalItem& Items(int i) { return *m_itens.at(size_t(i)); }
    const TVORaCargaBalItem& Items(int i) const { return *m_itens.at(size_t(i)); }

private:
    std::vector<std::unique_ptr<TVORaCargaBalItem>> m_itens;
};

using TVORaCargaBalProgresso = std::function<void(const QString& Mensagem, int ProgressoAtual, int ProgressoTotal)>;

// The sum of the character codes (Windows-1252) of a text, in hexadecimal with at least four
// digits (upper case; lower case when asked): the check sum of the Urano families.
QString CalcularSoma(const QString& texto, bool minusculas = false);

// "Filizola", ..., "Toledo MGV5 (ver. 1)".
QString NomeModeloCargaBal(TVORaCargaBalModelo m);

class TVORaCargaBal {
public:
    TVORaCargaBalModelo Modelo = TVORaCargaBalModelo::modFilizola;
    QString ModeloStr() const { return NomeModeloCargaBal(Modelo); }
    TVORaCargaBalItens Produtos;
    TVORaCargaBalProgresso OnProgresso;
    const QStringList& ArquivosGerados() const { return m_gerados; }

    // Writes the files of Modelo for every item into the folder (see the header comment).
    void GerarArquivos(const QString& ADiretorio);

private:
    QStringList m_gerados;
};

} // namespace quorel
