#pragma once
// The taxes of one NF-e item, computed from the item's own amounts and codes, its product's
// fiscal data, the recipient, the NF-e's purpose and the company's settings. Pure functions over
// values: no database and no window, so every case is a row of a table test. The editor runs
// the whole sequence (calcularImpostosItem) at every item save and at every save of the NF-e.
//
// Roundings: where a step rounds ("R2") it is half away from zero to 2 decimals; a value the
// step keeps "as computed" is stored in its column with the column's decimals, half to even.
// Products and quotients are exact decimals (never binary floating point) until that rounding.
#include "base/currency.h"
#include "fiscal/core/tables/tabelas.h"

#include <QString>
#include <functional>
#include <optional>

namespace quorel::issuing {

// The tax columns of one NFE_DETALHE row that the steps read or write.
struct ImpostosItemNFe {
    QString cst; // origin digit + two-digit ICMS CST ("000", "110")
    QString csosn; // three digits
    Currency total, seguro, frete, outros, desconto;
    Currency baseIcms, aliqIcms, valorIcms;
    Currency baseIpi, aliqIpi, valorIpi;
    Currency basePis, aliqPis, valorPis;
    Currency baseCofins, aliqCofins, valorCofins;
    Currency tribMun, tribEst, tribFed, tribImp;
    Currency vbcUfDest, vfcp, picmsUfDest, picmsInter, picmsInterPart, vfcpUfDest, vicmsUfDest, vicmsUfRemet;
    Currency picmsDeferido, vicmsDeferido;
    Currency baseIcmsSt, aliqIcmsSt, valorIcmsSt, valorIcmsStRet;
};

// What the steps read of the item's product (PRODUTO joined to IBPT by NCM).
struct ProdutoFiscalNFe {
    QString descricao; // names the product in messages
    Currency reducaoBase, mva, mvaNormal, icmsDiferido, fcp;
    bool temNcm = false;
    // IBPT rates as the table keeps them: text, '.' as decimal separator, percent.
    QString ibptNacional, ibptImportado, ibptEstadual, ibptMunicipal;
    int origem = 0; // PRODUTO.ORIGEM: chooses the national or the imported federal rate
};

// The ICMS rate in percent from the origin state to the destination state (the table's row of
// the origin, column of the destination). Throws Erro naming a destination that is not a column.
using AliquotaIcmsFn = std::function<Currency(const QString& origem, const QString& destino)>;

// The header, recipient and company facts the steps depend on.
struct ContextoImpostoNFe {
    QChar finalidade = u'0'; // '0' NORMAL, '1' COMPLEMENTAR, '2' AJUSTE, '3' DEVOLUÇÃO
    bool consumidorFinal = false;
    QString ufEmpresa, ufDestinatario;
    QString isentoDestinatario; // "0" contribuinte, "1" isento, "2" não contribuinte
    QString regimeDestinatario; // "SIMPLES" or "NORMAL"
    int crt = 1; // 1 = Simples Nacional
    bool recolheFcp = false;
    Currency difalOrigem, difalDestino; // shares of the interstate difference, percent
    bool usaCreditoSimples = false;
    AliquotaIcmsFn aliquota;

    bool devolucao() const { return finalidade == u'3'; }
    bool interestadual() const { return ufDestinatario != ufEmpresa; }
};

// The steps, each acting on one item; later steps overwrite what earlier ones wrote.
void ZeraImpostos(ImpostosItemNFe& item);
void Calcula_Icms_Proprio(ImpostosItemNFe& item, const ContextoImpostoNFe& ctx);
void Calcula_ICMS_Proprio_Reducao(ImpostosItemNFe& item, const ProdutoFiscalNFe& produto, const ContextoImpostoNFe& ctx);
void Calcula_IPI(ImpostosItemNFe& item, const ContextoImpostoNFe& ctx);
void Calcula_PIS(ImpostosItemNFe& item, const ContextoImpostoNFe& ctx);
void CalculaCOFINS(ImpostosItemNFe& item, const ContextoImpostoNFe& ctx);
void Zera_ICMS_Simples_Nacional(ImpostosItemNFe& item, const ContextoImpostoNFe& ctx);
// Throws Erro naming the product when one of its IBPT rates is not a number.
void CalculaLeiTransparecia(ImpostosItemNFe& item, const ProdutoFiscalNFe& produto, const ContextoImpostoNFe& ctx);
void CalculaCombatePobreza(ImpostosItemNFe& item, const ProdutoFiscalNFe& produto, const ContextoImpostoNFe& ctx);
void CalculaDiferimento(ImpostosItemNFe& item, const ProdutoFiscalNFe& produto, const ContextoImpostoNFe& ctx);
void CalculaST(ImpostosItemNFe& item, const ProdutoFiscalNFe& produto, const ContextoImpostoNFe& ctx);

// The whole sequence of an item save, in its order: ZeraImpostos, own ICMS, reduced base, IPI,
// PIS, COFINS, Simples zeroing, IBPT, FCP and DIFAL, deferral, ST, ZeraImpostos.
void calcularImpostosItem(ImpostosItemNFe& item, const ProdutoFiscalNFe& produto, const ContextoImpostoNFe& ctx);

// --- codes for the document builder -------------------------------------------------------------

// The document item's ICMS CST from the stored CST (its two digits after the origin); 60 of a
// fuel product is the retained-ICMS group. nullopt: a code the document leaves as it was.
std::optional<TpcnCSTIcms> CSTRegimeNormal(const QString& cst, bool combustivel);
// The document item's CSOSN from the stored three digits; nullopt for any other text.
std::optional<TpcnCSOSNIcms> CSTRegimeSimples(const QString& csosn);
// The goods' origin: codes 0 to 7 as they are, anything else national (0).
TpcnOrigemMercadoria CSTOrigem(int origem);

} // namespace quorel::issuing
