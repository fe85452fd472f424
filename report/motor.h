#pragma once
// The band engine: lays a report definition over its data into pages of drawing operations.
//
// Per page: the page header (unless its first-page rule says otherwise), on the first page the
// title, then the column header; the data sections with their groups, detail rows and nested
// sub-details; after the data the summary; the page footer at the bottom of every page. A band
// that does not fit above the page footer goes to the next page. Texts are expressions in square
// brackets: dataset fields ("[frxDBRel.NOME]"), the screen's variables ("[PARAMETRO]"), totals
// ("[SUM(frxDBRel.TOTAL)]", "[COUNT(frxDBRel)]", over the group, section or report the band
// closes) and "[PAGE#]", "[TOTALPAGES#]", "[DATE]", "[TIME]", "[LINE#]". A report that prints
// "[TOTALPAGES#]" is laid out twice, the second time knowing the page count.
#include "report/dados.h"
#include "report/definicao.h"
#include "report/operacoes.h"

#include <QDateTime>
#include <optional>

namespace quorel::relatorio {

class Motor {
public:
    Motor(const Definicao& definicao, const Dados& dados, Variaveis variaveis = {});
    void setAgora(const QDateTime& agora) { m_agora = agora; }
    // Raises Erro for a section whose dataset was not given, and for bad bar-code content.
    Documento gerar();
    // How many times gerar() laid the report out (1, or 2 with "[TOTALPAGES#]").
    int passadas() const { return m_passadas; }

private:
    struct Escopo {
        QString conjunto;
        QList<qsizetype> linhas;
    };
    struct Preparada {
        QList<Operacao> operacoes;
        double altura = 0;
    };

    void paginar();
    void novaPagina();
    void fecharPagina();
    void colocar(const Banda& banda, TipoBanda tipo, const Escopo* escopo, bool semQuebra = false);
    Preparada preparar(const Banda& banda, TipoBanda tipo, const Escopo* escopo);
    void emitir(Preparada& p);
    // Cuts a band at the height given; returns what goes on the next page, or nothing when the
    // band cannot be cut (it is then left whole in p).
    std::optional<Preparada> dividir(Preparada& p, double disponivel) const;
    void processarSecao(const Secao& secao, const QList<qsizetype>& linhas, const ConjuntoDados& cd);
    QList<qsizetype> linhasDetalhe(const Secao& sub, const ConjuntoDados& mestre, qsizetype linhaMestre,
                                   const ConjuntoDados& detalhe) const;

    QVariant avaliar(const QString& expressao, const Escopo* escopo) const;
    QVariant agregar(const QString& funcao, const QString& argumento, const Escopo* escopo) const;
    QString substituir(const QString& texto, const QString& formato, const Escopo* escopo, QVariant* valorUnico) const;
    const ConjuntoDados& conjuntoObrigatorio(const QString& nome) const;

    const Definicao& m_def;
    const Dados& m_dados;
    Variaveis m_variaveis;
    QDateTime m_agora;

    Documento m_doc;
    Pagina m_pagina;
    bool m_temPagina = false;
    bool m_conteudoNaPagina = false;
    int m_numPagina = 0;
    int m_totalPaginas = 0;
    int m_passadas = 0;
    double m_y = 0;
    double m_limite = 0;
    qsizetype m_numeroLinha = 0;
    QHash<QString, qsizetype> m_linhaAtual; // upper-case dataset name -> row
};

// Convenience: one call.
Documento gerarRelatorio(const Definicao& definicao, const Dados& dados, Variaveis variaveis = {});

} // namespace quorel::relatorio
