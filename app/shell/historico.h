#pragma once
// "Histórico de Usuários": a read-only viewer of LOG_MASTER and its details in LOG_DETALHE,
// filtered by period, company, user, screen, operation and record. Every filter value is bound
// as a parameter.
#include "app/data/dados.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <QTime>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace quorel {

class Dialogos;

class HistoricoLogica {
public:
    struct Opcao {
        int codigo = 0;
        QString texto;
    };
    struct Filtro {
        QDate inicio, fim;
        int empresa = 0; // 0 = "<todas as empresas>"
        int usuario = 0; // 0 = "<Todos>"
        QString tela, operacao, registro;
    };
    struct Linha {
        int codigo = 0;
        QDate data;
        QTime hora;
        QString login, tela, operacao, registro, descricao;
    };

    HistoricoLogica(TDados& dados, Dialogos& dialogos);
    // On show: the current month, the lists, both look-ups at 0, then the filter.
    void abrir(const QDate& hoje = QDate::currentDate());
    Filtro& filtro() { return m_filtro; }
    // An empty entry then the distinct screens / operations of the log.
    const QStringList& telas() const { return m_telas; }
    const QStringList& operacoes() const { return m_operacoes; }
    const QList<Opcao>& usuarios() const { return m_usuarios; }
    const QList<Opcao>& empresas() const { return m_empresas; }
    // Runs the filter; false (list emptied, message shown) when the period is not valid.
    bool filtrar();
    // Company and user back to 0, screen and operation emptied, then the filter.
    void limpar();
    const QList<Linha>& linhas() const { return m_linhas; }
    // LOG_DETALHE.HISTORICO of a log row.
    QString detalhes(int codigo);

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    Filtro m_filtro;
    QStringList m_telas, m_operacoes;
    QList<Opcao> m_usuarios, m_empresas;
    QList<Linha> m_linhas;
};

class TfrmHistorico_usuario : public QDialog {
    Q_OBJECT
public:
    TfrmHistorico_usuario(TDados& dados, Dialogos& dialogos, QWidget* parent = nullptr);
    HistoricoLogica& logica() { return m_logica; }
    QTableWidget* grade() const { return m_grade; }
    QPlainTextEdit* memoDetalhes() const { return m_detalhes; }
    void filtrar();
    void limpar();

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void lerFiltro();
    void mostrarLinhas();
    void mostrarDetalhes();

    TDados& m_dados;
    HistoricoLogica m_logica;
    QComboBox *m_tela = nullptr, *m_operacao = nullptr, *m_usuario = nullptr, *m_empresa = nullptr;
    QDateEdit *m_inicio = nullptr, *m_fim = nullptr;
    QLineEdit* m_registro = nullptr;
    QTableWidget* m_grade = nullptr;
    QPlainTextEdit* m_detalhes = nullptr;
    bool m_mostrado = false;
};

} // namespace quorel
