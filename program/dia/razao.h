#pragma once
// The simulated shop's ledgers. Every process of the shop (each counter terminal, the back
// office, the end-of-day sending of contingency documents) appends what it did and what it was
// told, one JSON object a line, to a file of its own: the operation, its amounts, the documents'
// keys and numbers, the answers. A line is handed to the system in one write as soon as it is
// known, so a process killed a moment later keeps every line it wrote; a line cut by the kill is
// the last of its file and is dropped when the file is read.
//
// The checker rebuilds the shop's books from these files and the authority's records, never from
// the program's tables: a fault that hides in the database cannot hide in a ledger written as the
// work went.
//
// An operation that may be cut by a kill is written twice: its intent (estado "pedido") before the
// program is asked, and its outcome ("feito", "recusado") once the program answered. A process
// started again finds the intents left without an outcome (pendentes()) and settles each from what
// the program now shows, writing the outcome with "retomado": true.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorel::dia {

class Razao {
public:
    // Opens (creates) the ledger `arquivo` of process `processo` ("t1", "retaguarda"...) for
    // appending. Throws Erro when it cannot be opened.
    Razao(const QString& arquivo, const QString& processo);
    ~Razao();
    Razao(const Razao&) = delete;
    Razao& operator=(const Razao&) = delete;

    // The simulated day every line written from now on belongs to.
    void definirDia(int dia) { m_dia = dia; }
    int dia() const { return m_dia; }

    // Appends one line: the fields given plus "proc", "dia", "seq" (this file's line number) and
    // "op". Returns the line as written.
    QJsonObject registrar(const QString& op, QJsonObject campos = {});

    // Every line written so far, this process's earlier runs included.
    const QList<QJsonObject>& linhas() const { return m_linhas; }

    // The intents of this ledger without an outcome: lines with "estado":"pedido" whose "id" no
    // later line of the same "id" answers.
    QList<QJsonObject> pendentes() const;
    // Whether an operation of this id has an outcome ("feito", "recusado"...).
    bool concluido(const QString& id) const;

    // Reads a ledger file: every whole line, in order (a last line without its newline, cut by a
    // kill, is left out).
    static QList<QJsonObject> ler(const QString& arquivo);

private:
    void escrever(const QByteArray& linha);

    int m_fd = -1;
    QString m_arquivo, m_processo;
    int m_dia = 0;
    QList<QJsonObject> m_linhas;
};

} // namespace quorel::dia
