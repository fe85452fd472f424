#pragma once
// TDadosSped: the sources of a SPED run. A run (one SPED row per company and period) has the
// period's participants, units, items and the inventory copied into work tables keyed by the run
// (a few rows per distinct person or product); the month's documents and their item lines are
// not copied: LerDocumentos reads them straight from the four source tables (purchases, NF-e of
// entry, NFC-e, NF-e of exit), one document at a time in the file's order, each with its lines as
// the registers take them (a coupon, for the files that only sum its lines, with the sums the
// database keeps of them in NFCE_ANALITICO).
//
// A run is staged and read in the caller's one transaction: a failure, or a document the run
// cannot take (a purchase number with letters, a participant without a person row), leaves
// nothing of it. Keys come from the tables' generators in blocks. Clearing touches only the run's
// own rows: the SPED rows of every run and the work rows of other runs and companies stay.
#include "app/data/contexto.h"
#include "base/currency.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

namespace quorel {

class TDados;

class TDadosSped : public Modulo {
public:
    explicit TDadosSped(TDados& dados);
    // The start-up module (created right after the shared data module).
    static void registrar();
    static TDadosSped& global(TDados& dados);

    // The SPED row of the run being staged; every staged row carries it.
    int CodSped = 0;

    // What a run stages: "F" (EFD ICMS/IPI: the products of the entries, the inventory when
    // asked) or "P" (EFD-Contribuições: the products of every document, no inventory).
    struct Opcoes {
        QString Tela = QStringLiteral("F");
        bool Inventario = false;
    };
    // Clears the run's own work rows and stages the period's registers for it, in one transaction.
    void Encenar(const QDate& dtini, const QDate& dtfim, int Empresa, const Opcoes& opcoes);

    // The steps of Encenar; each joins the caller's transaction.
    void ApagaRegistro(int Empresa);
    void ImportaParticipante(const QDate& dtini, const QDate& dtfim, int Empresa);
    // The products of the period's lines (and of the inventory) with their units, the lines
    // scanned once.
    void ImportaProdutosEUnidades(const QDate& dtini, const QDate& dtfim, int Empresa, const QString& Tela, bool BlokoH);
    // The units of the products read (raw codes), of the exits' lines and of the inventory.
    void ImportaUNidade(const QDate& dtini, const QDate& dtfim, int Empresa, const QString& Tela, bool BlokoH,
                        const QStringList& unidadesDosProdutos);
    void ImportaInventario(const QDate& dtini, const QDate& dtfim, int Empresa);

    // A document line as the registers take it: texts trimmed and cut to their field, amounts
    // rounded as the source's kind of document rounds them, the unit the run's.
    struct Item {
        int produto = 0;
        QString unidade, descricao, cstIcms, cfop, cstIpi, cstPis, cstCofins;
        double qtd = 0; // four decimals
        Currency vlItem, vlDesc, bcIcms, aliqIcms, icms, bcSt, aliqSt, st, bcIpi, aliqIpi, ipi, bcPis, aliqPis, pis, bcCofins,
            aliqCofins, cofins, vlOpr;
    };
    // A document of models 55 or 65 with its lines (none when it is not a regular one).
    struct Documento {
        QString descricao; // how a refusal names it
        QString indOper, indEmit, codMod, codSit, ser, chave;
        qint64 numDoc = 0;
        QVariant participante; // the participant code, null when none
        QDate dtDoc, dtES;
        int indFrt = 9;
        // vlMerc: the goods' value before the discount (VL_MERC).
        Currency vlDoc, vlDesc, vlMerc, vlSeg, vlOutDa, vlFrete, bcIcms, icms, bcSt, st, ipi, pis, cofins;
        bool comItens = true;
        QVector<Item> itens; // in the source's order of its lines
        QString marca; // its source: "COMPRA", "NFE_E", "NFCE" or "NFE_S"
        int chaveOrigem = 0;
        // Its lines are its coupon's analytic sums (NFCE_ANALITICO): one per combination of codes
        // and rates, the amounts summed, with no product, unit nor quantity.
        bool somado = false;
    };
    // Whether a coupon's sum can stand for its lines in the file being written (the caller's
    // judgement: a sum whose combination the file lists faults of cannot).
    using SomaBasta = std::function<bool(const Documento&, const Item&)>;
    // The period's documents of models 55 and 65 in the file's order (entries, then exits; by
    // number; a number shared by documents of two sources: purchases before NF-e of entry, NFC-e
    // before NF-e of exit), each handed with its lines and let go. Per source, one forward cursor
    // over the documents; their lines are read a page of documents at a time by the documents'
    // keys (never the month's lines sorted as a whole): what is held is a page per source,
    // whatever the month's size. The run must have been staged (units, regime) in the same
    // transaction. Refuses (Erro) a document the run cannot take, naming it.
    // With `somaBasta`, a coupon comes with its analytic sums instead of its lines wherever
    // every sum has its PIS/COFINS codes of its own and `somaBasta` takes it (the files that
    // only sum a coupon's lines by codes and rates read a few rows per coupon); the others, and
    // every other document, come with their lines.
    void LerDocumentos(const QDate& dtini, const QDate& dtfim, int Empresa, const std::function<void(const Documento&)>& aoDocumento,
                       const SomaBasta& somaBasta = {});
    // How many documents LerDocumentos hands.
    int ContarDocumentos(const QDate& dtini, const QDate& dtfim, int Empresa);

    // The PIS/COFINS code of a document line, from the product and the operation: an exit keeps
    // its own exit code, else the product's exit setting (CSTS); an entry keeps its own entry
    // code, else the product's entry setting (CSTE), else the supplier's exit code turned into
    // the entry it makes in the company's regime. Empty when none fits (the conference names it).
    static QString CstContribuicao(bool saida, const QString& linha, const QString& produto, bool cumulativo);
    // The supplier's exit codes and the entry code each makes, by regime.
    static const QList<std::pair<QString, QString>>& EntradaDoFornecedor(bool cumulativo);
    // The digits of a document number (space, "(", ")", ",", "-", "." and "/" removed).
    static QString Digitos(const QString& texto);

private:
    class Fluxo;
    int unidadeDaExecucao(const QString& codigo) const;
    // The run's unit of a line's own unit code (the first unit when the run has not that one).
    QString unidadeDoItem(const QString& codigo) const;
    // Refuses the run naming the first purchase whose number is not a whole number or whose
    // regular document has a supplier without a person row.
    void conferirCompras(const QDate& dtini, const QDate& dtfim, int Empresa);
    // The distinct product codes of the lines a run of `Tela` carries (a selection of COD), its
    // parameters appended to `p`.
    QString codigosDosItens(const QString& Tela, const QDate& dtini, const QDate& dtfim, int Empresa, QVariantList& p) const;
    void carregarUnidades(int Empresa);
    // The participant code: the prefix digit followed by the person's code; a code that does
    // not fit is refused naming the document.
    static qint64 codigoParticipante(char prefixo, qint64 pessoa, const QString& documento);
    QString cstDaEmpresa(const QString& cst, const QString& csosn) const;
    int cidadeDaEmpresa(int Empresa) const;

    TDados& m_dados;
    // The columns of a product the lines take (unit as the product has it; texts trimmed).
    struct ProdutoDaLinha {
        QString unidade, descricao, csts, cste;
    };
    // The products of the lines read so far by LerDocumentos, by key.
    QHash<int, ProdutoDaLinha> m_produtosDasLinhas;
    // The run's units (code, key) in key order; the first is the unit of an item whose own
    // unit the run does not have.
    QVector<QPair<QString, int>> m_unidades;
    bool m_simples = false;
    bool m_cumulativo = false; // the company's PIS/COFINS regime is the cumulative one
};

} // namespace quorel
