#pragma once
// "Sintegra" (TfrmSintegra): the Sintegra file of the company in use for a period. The purchases,
// the issued NF-e, the NFC-e (and the NF-e of series 920, the consumer series) and, on request,
// the fiscal stock balance at an inventory date are turned into the records of bookkeeping/
// sintegra.h, shown in the memo and saved as <mmyyyy>.txt in the folder of the tax files
// (pasta_fiscal.h; CR LF, the Windows code page). The folder is every company's: a file of the
// month whose header is another company's is replaced only when the owner says so. Nothing is
// written to the database. A coupon issued in contingency and not yet authorised counts as the
// SPED files count it. Record 50 of a purchase totals the operation's value of its lines; an NF-e
// cancelled, denied or voided is in record 50 with its situation and zeroed values, not in 54.
// The value of each line of records 50 and 61 is split whole, by the line's situation, into its
// ICMS base, "isentas ou não tributadas" and "outras" (fiscal/core/tables/cst_icms.h, the rule the
// SPED files follow too); a purchase line of an untaxed situation (30, 40, 41, 50, 60) carries no
// base, ICMS nor rate of its own in records 50 and 54, whatever the purchase stored.
//
// Every selection is the company's, record 53 included. A line that cannot be built (a value
// that does not fit, a negative amount, an invalid date or item number) stops the run with its
// message naming the record and the field; the lines built so far stay in the memo and no file
// is written, so a file on disk is always a whole one.
#include "bookkeeping/sintegra.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace quorel {

class Dialogos;
class TDados;

class SintegraLogica {
public:
    SintegraLogica(TDados& dados, Dialogos& dialogos);

    // The header and the default dates: the last closed month, the inventory on 31 December of
    // the previous year.
    void aoMostrar(const QDate& hoje = QDate::currentDate());
    // Leaving "Inicial": "Final" becomes the end of its month, today for the current month.
    void aoSairInicial(const QDate& hoje = QDate::currentDate());

    static QStringList convenios();
    static QStringList naturezas();
    static QStringList finalidades();

    // The header fields: the company's CNPJ under "CNPJ" and its state registration ("ISENTO"
    // when blank) under "IE".
    QString cnpj, ie;
    int convenio = 2, natureza = 2, finalidade = 0;
    QString inicial, final_; // "dd/MM/yyyy", as typed
    bool gerarInventario = false;
    // Record 50 of the purchases added up by the engine, as when an item's amount cannot be taken
    // back exactly: the yardstick the tests hold the sums of the item pass to.
    bool somasDoBanco = false;
    QString dataInventario;

    enum class Foco {
        Nenhum,
        Inicial,
        Final
    };
    // "Gerar". False when the dates were refused (foco says where the focus goes) or the run
    // failed (its message was shown).
    bool gerar(const QDate& hoje = QDate::currentDate());
    Foco foco() const { return m_foco; }

    // The memo: every line added, in order (read back from the file's bytes, which are all that
    // is kept of the lines).
    QStringList linhas() const { return m_arquivoSintegra.linhas(); }
    // The file written by the last successful run.
    const QString& arquivo() const { return m_arquivo; }

    // The row counts of the last run, by record.
    struct Contagem {
        int r50 = 0, r53 = 0, r54 = 0, r61 = 0, r61R = 0, r74 = 0, r75 = 0;
    };
    const Contagem& contagem() const { return m_contagem; }
    // Whether the last run added record 50 of the purchases up from the item pass (not the engine).
    bool somouDosItens() const { return m_somouDosItens; }

private:
    // Whether the file may be written over (asked when it holds another company's month).
    bool substituir(const QString& nome);
    void montar(const QDate& de, const QDate& ate, const QDate& inventario);
    TDados& m_dados;
    Dialogos& m_dialogos;
    Foco m_foco = Foco::Nenhum;
    ArquivoSintegra m_arquivoSintegra;
    QString m_arquivo;
    Contagem m_contagem;
    bool m_somouDosItens = false;
};

} // namespace quorel
