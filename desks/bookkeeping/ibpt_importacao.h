#pragma once
// "IBPT" (TfrmIBPT): the approximate-tax table of the database (IBPT, one row per NCM code) replaced
// by the product rows of the file the shop downloads, read by TVORaIBPTax. The sale's NFC-e, the
// product and the NF-e screens look a product's rates up there by its NCM.
//
// The replacement is one transaction: the old rows, the "00000000" "DIVERSOS" row and every NCM
// row of the file are written together or not at all, so a failure in the middle leaves the
// table the shop had rather than a part of the new one. Lines the reader rejects are listed
// under "Erros" and do not stop the import; of several rows of one NCM (with different
// exceptions) only the first is kept, and a file's own "00000000" row gives way to "DIVERSOS".
#include "bookkeeping/ibpt.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace quorel {

class Dialogos;
class TDados;

class IBPTLogica {
public:
    IBPTLogica(TDados& dados, Dialogos& dialogos);

    // "...": the file dialog ("Abrir arquivo", "Tabela IBPTax (*.csv)"); no name: "Arquivo Inválido!".
    bool escolherArquivo();
    QString arquivo;

    // "Atualizar". False when nothing was imported (missing file, no readable row, a failure,
    // whose message was shown).
    bool atualizar();

    // The labels, as the screen shows them.
    QString versao() const { return m_versao; }
    QString vigencia() const { return m_vigencia; }
    QString chave() const { return m_chave; }
    QString fonte() const { return m_fonte; }
    QString quantidade() const { return m_quantidade; }
    // The "Erros" page: per rejected line, the line, the message and an empty line.
    const QStringList& erros() const { return m_erros; }
    bool importando() const { return m_importando; }

    // Every few hundred rows written (and at the end): rows done, rows to write.
    std::function<void(int feitos, int total)> progresso;

    // A rate as the table keeps it: up to 15 significant digits, its first "." made ",".
    static QString taxa(double v);

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    QString m_versao = QStringLiteral("Versão:");
    QString m_vigencia = QStringLiteral("Vigência: ");
    QString m_chave = QStringLiteral("Chave: ");
    QString m_fonte = QStringLiteral("Fonte:");
    QString m_quantidade = QStringLiteral("Quantidade de itens: ");
    QStringList m_erros;
    bool m_importando = false;
};

} // namespace quorel
