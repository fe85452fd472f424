#pragma once
// Free-standing payment receipts ("Recibo"): the list with its search, the entry form, and the
// two printouts (A4 report and the roll receipt) with the amount in words.
#include "app/shell/permissoes.h"
#include "base/currency.h"
#include "report/dados.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace quorel {

class Dialogos;
class TDados;

namespace pos {

class TDMImpressao;

struct LinhaRecibo {
    int codigo = 0;
    QDate data;
    QString nominal, referente1, referente2, situacao;
    Currency valor;
    QString extenso() const; // upper case, never stored
};

// "Cadastro de Recibo": one receipt being written or changed.
class CadReciboLogica {
public:
    CadReciboLogica(TDados& dados, Dialogos& dialogos);

    // A new receipt: its number is taken now from the numerator; abandoning it leaves a gap.
    void novo(const QDate& hoje = QDate::currentDate());
    // A stored receipt, reopened as 'A'. False when it no longer exists.
    bool abrir(int codigo);

    int codigo = 0;
    QString data; // "dd/MM/yyyy"
    QString nominal, referente1, referente2;
    QString valor = QStringLiteral("0,00");
    // "Extenso": the typed amount in words, upper case ("" while it is not an amount).
    QString extenso() const;

    enum class Campo {
        Nenhum,
        Data,
        Nominal,
        Referente,
        Valor
    };
    Campo foco = Campo::Nenhum;
    // "F5 | Gravar": required fields, then the row (status 'A'). True when stored.
    bool btnGravarClick();
    bool sair(); // Esc: the confirmation

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    bool m_novo = true;
};

class ReciboLogica {
public:
    enum Coluna {
        Codigo = 0,
        Data,
        Nominal,
        Valor
    };
    ReciboLogica(TDados& dados, Dialogos& dialogos);

    QString maskInicio, maskFim, edtLoc;

    void FormCreate();
    void FormShow(const QDate& hoje = QDate::currentDate());
    const Direitos& direitos() const { return m_direitos; }

    static QStringList titulosSimples();
    QStringList titulos() const;
    QString legendaPesquisa() const;
    int idx() const { return m_idx; }
    QString vOrdem() const { return m_ordem; }
    // Toggles or resets the direction (the search text stays) and searches.
    void DBGrid1TitleClick(int coluna);
    // False after a message (a date that does not convert while "Data" is chosen); the list
    // keeps its content. What cannot be a number under "Código" or "Valor" lists nothing.
    bool localiza();
    bool btnAtualizarClick();

    const QList<LinhaRecibo>& linhas() const { return m_linhas; }
    int atual = -1;
    const LinhaRecibo* corrente() const { return atual >= 0 && atual < m_linhas.size() ? &m_linhas[atual] : nullptr; }
    Currency total() const;

    // The entry form shown modally over the prepared logic. Set by the screen.
    std::function<void(CadReciboLogica&)> abrirCadastro;
    std::function<bool()> supervisor;

    bool bbNovoClick();
    bool bbAlterarClick();

    // "frxDBRecibo" (the list with EXTENSO) and "frxDBEmpresa", for the A4 report.
    relatorio::Dados dadosRelatorio() const;

    // The roll receipt of the current receipt, in the receipt tag language. The sentences (payer,
    // amount in words, what it refers to) are broken between words to the printer's `colunas`.
    QStringList linhasBobina(const QDate& hoje = QDate::currentDate(), int colunas = 48) const;
    // "Bobina": writes "Recibo.txt" and prints. False (after a message) when nothing printed.
    bool ImpRecido(TDMImpressao& impressao);

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    Direitos m_direitos;
    int m_idx = 0;
    QString m_ordem = QStringLiteral("ASC");
    QList<LinhaRecibo> m_linhas;
};

} // namespace pos
} // namespace quorel
