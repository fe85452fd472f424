#pragma once
// TDadosSped: the staging of a SPED run. A run (one SPED row per company and period) has the
// period's participants, units, items, documents with their items and per-document totals and
// the inventory copied into eight work tables keyed by the run; the two generation screens then
// map those rows onto the writers' registers with plain ordered reads.
//
// Unlike a row-by-row staging, a run is staged in one transaction (Encenar): a failure, or a
// document the run cannot take (a purchase number with letters, a participant without a person
// row), leaves nothing of it. Keys come from the tables' generators in blocks. Clearing touches
// only the run's own rows: the SPED rows of every run and the work rows of other runs and
// companies stay.
#include "app/data/contexto.h"
#include "base/currency.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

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

    // What a run stages: "F" (EFD ICMS/IPI: items of purchases, totals per document, the
    // inventory when asked) or "P" (EFD-Contribuições: items of every document, no totals, no
    // inventory).
    struct Opcoes {
        QString Tela = QStringLiteral("F");
        bool Inventario = false;
    };
    // Clears the run's own work rows and stages the period for it, all in one transaction.
    void Encenar(const QDate& dtini, const QDate& dtfim, int Empresa, const Opcoes& opcoes);

    // The steps of Encenar; each joins the caller's transaction.
    void ApagaRegistro(int Empresa);
    void ImportaParticipante(const QDate& dtini, const QDate& dtfim, int Empresa);
    void ImportaUNidade(const QDate& dtini, const QDate& dtfim, int Empresa, const QString& Tela = QStringLiteral("F"), bool BlokoH = false);
    void ImportaProduto(const QDate& dtini, const QDate& dtfim, int Empresa, const QString& Tela, bool BlokoH);
    void ImportaInventario(const QDate& dtini, const QDate& dtfim, int Empresa);
    void ImportaEntradaCompra(const QDate& dtini, const QDate& dtfim, int Empresa);
    void ImportaEntradaNFe(const QDate& dtini, const QDate& dtfim, int Empresa);
    void ImportaSaidaNCFe(const QDate& dtini, const QDate& dtfim, int Empresa);
    void ImportaSaidaNFe(const QDate& dtini, const QDate& dtfim, int Empresa);
    void REGC190(const QDate& dtini, const QDate& dtfim, int Empresa);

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
    // A document and its items as they are staged.
    struct Item {
        int produto = 0;
        QString unidade, descricao, cstIcms, cfop, cstIpi, cstPis, cstCofins;
        double qtd = 0;
        Currency vlItem, vlDesc, bcIcms, aliqIcms, icms, bcSt, aliqSt, st, bcIpi, aliqIpi, ipi, bcPis, aliqPis, pis, bcCofins,
            aliqCofins, cofins, vlOpr;
    };
    struct Documento {
        QString descricao;   // how a message names it
        QString indOper, indEmit, codMod, codSit, ser, chave;
        qint64 numDoc = 0;
        QVariant participante;
        QDate dtDoc, dtES;
        int indFrt = 9;
        Currency vlDoc, vlDesc, vlMerc, vlSeg, vlOutDa, vlFrete, bcIcms, icms, bcSt, st, ipi, pis, cofins;
        bool comItens = true;
        QVector<Item> itens;
        QString marca;        // its source (SPED_C100.TABELA) and its key there (TABELA_CODIGO)
        int chaveOrigem = 0;
    };
    void gravarDocumentos(const QVector<Documento>& docs);
    QList<int> gravarCabecalhos(const QVector<Documento>& docs);
    void gravarItens(const QVector<Documento>& docs, const QList<int>& chaves);
    // Whether the engine trims every text of the period's item lines of a source as the
    // row-by-row staging trims it (false for a source staged row by row).
    bool textosComoOMotor(int origem, const QDate& dtini, const QDate& dtfim, int Empresa);
    // The period's NFC-e staged by the engine as importarNotas stages them; false (nothing done)
    // when a series or key would not be trimmed alike.
    bool encenarCuponsNoMotor(const QDate& dtini, const QDate& dtfim, int Empresa);
    // The item lines of the staged documents of a source copied inside the engine.
    void encenarItensNoMotor(int origem, int Empresa);
    // NF-e of entry, NFC-e and NF-e of exit (their source by number).
    void importarNotas(int origem, const QDate& dtini, const QDate& dtfim, int Empresa);
    int unidadeDaExecucao(const QString& codigo) const;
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
    // The run's units (code, key) in key order; the first is the unit of an item whose own
    // unit the run does not have.
    QVector<QPair<QString, int>> m_unidades;
    bool m_simples = false;
    bool m_cumulativo = false;   // the company's PIS/COFINS regime is the cumulative one
};

} // namespace quorel
