#pragma once
// The recipient-manifest service answering from a script, for the manifest's tests: the answers
// are taken in order (none left: 137), every request is recorded, and it can be made to fail.
#include "base/errors.h"
#include "desks/nfe/manifesto.h"

#include <QStringList>

namespace quorel::teste {

using issuing::DocumentoDistribuido;
using issuing::RespostaDistribuicao;

inline Currency valorManifesto(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// Keys of documents issued to the company: series 001, numbers 1234, 1235...
inline QString chaveManifesto(int numero) { return QStringLiteral("3524011234567800019555001%1").arg(numero, 9, 10, QChar(u'0')) + QStringLiteral("1000012340"); }

inline DocumentoDistribuido resumoManifesto(const char* nsu, int numero, const char* nome, const char* valor, bool autorizado = true)
{
    DocumentoDistribuido d;
    d.nsu = QString::fromLatin1(nsu);
    d.chave = chaveManifesto(numero);
    d.cnpj = QStringLiteral("12345678000195");
    d.nome = QString::fromLatin1(nome);
    d.ie = QStringLiteral("123456789");
    d.valor = valorManifesto(valor);
    d.recebimento = QDateTime(QDate(2024, 1, 10), QTime(10, 0));
    d.autorizado = autorizado;
    return d;
}

class ServicoRoteiro : public issuing::ServicoManifesto {
public:
    QList<RespostaDistribuicao> respostas;
    QStringList pedidos; // "nsu:<n>", "chave:<k>", "evento:<tipo>:<k>"
    bool falhar = false;
    RespostaDistribuicao porUltimoNSU(int, const QString&, const QString& ultNSU) override
    {
        pedidos << QStringLiteral("nsu:") + ultNSU;
        return proxima();
    }
    RespostaDistribuicao porChave(int, const QString&, const QString& k) override
    {
        pedidos << QStringLiteral("chave:") + k;
        return proxima();
    }
    void evento(const QString& k, const QString&, int tipo) override
    {
        if (falhar)
            throw Erro(QStringLiteral("Rejeição: Duplicidade de evento"));
        pedidos << QStringLiteral("evento:%1:%2").arg(tipo).arg(k);
    }

private:
    RespostaDistribuicao proxima()
    {
        if (falhar)
            throw Erro(QStringLiteral("Falha de conexão"));
        return respostas.isEmpty() ? RespostaDistribuicao {137, QStringLiteral("Nenhum documento localizado"), {}, {}}
                                   : respostas.takeFirst();
    }
};

} // namespace quorel::teste
