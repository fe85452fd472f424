/*
 * Prepares what the CT-e screens need around a document: an event filled in for the batch, a
 * numbered correction-letter row, the XML in the engine and its DACTE in the WhatsApp queue. The
 * functions keep no state of their own and share the connection in TDados and the one engine in
 * TdmCTe. For that reason carregarDocumento has to run before enfileirarDacteWhatsApp, which may
 * print whatever the engine holds at that moment.
 */
#include "desks/transport/saidas_cte.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "db/conexao.h"
#include "fiscal/transport/cte/eventos.h"
#include "desks/transport/dmcte.h"

#include <QDate>
#include <QDateTime>

#include <QFile>

namespace quorel::cte {

QString cnpjDaEmpresa(TDados& dados)
{
    return TiraPontos(dados.Conexao.valor(QStringLiteral("SELECT CNPJ FROM EMPRESA WHERE CODIGO = ?"), {dados.idEmpresa}).toString());
}

TInfEvento& novoEventoCTe(TEventoCTe& evento, TDados& dados, TdmCTe& dm, const QString& chave, TpcnTpEvento tipo, int sequencia)
{
    // The reference points into the item just added to evento, so the caller can go on filling it
    // but must not keep it longer than the batch.
    TInfEvento& e = evento.Evento.New().InfEvento;
    e.chCTe = chave;
    e.CNPJ = cnpjDaEmpresa(dados);
    e.dhEvento = QDateTime::currentDateTime();
    e.tpEvento = tipo;
    e.nSeqEvento = sequencia;
    e.tpAmb = dm.VORaCTe.Configuracoes().WebServices().Ambiente;
    return e;
}

int novaCartaCorrecao(TDados& dados, int cte, const QVariant& empresa, const QString& grupo, const QString& campo,
                      const QString& valor, const QString& correcao)
{
    Conexao& c = dados.Conexao;
    int codigo = 0;
    c.emTransacao([&] {
        // A CT-e without letters gives 0 + 1 = 1; one whose highest sequence is 3 gives 4.
        const int seq = c.valor(QStringLiteral("SELECT COALESCE(MAX(SEQUENCIA), 0) + 1 FROM CTE_CARTA WHERE FK_CTE = ?"), {cte}).toInt();
        codigo = dados.Numerador(QStringLiteral("CTE_CARTA"));
        inserirLinha(c, QStringLiteral("CTE_CARTA"),
                     {{QStringLiteral("CODIGO"), codigo}, {QStringLiteral("FK_CTE"), cte}, {QStringLiteral("SEQUENCIA"), seq}, {QStringLiteral("FK_EMPRESA"), empresa}, {QStringLiteral("DATA"), QDate::currentDate()}, {QStringLiteral("GRUPO"), grupo}, {QStringLiteral("CAMPO"), campo}, {QStringLiteral("VALOR"), valor}, {QStringLiteral("CORRECAO"), correcao.isNull() ? QVariant() : QVariant(correcao)}});
    });
    return codigo;
}

bool carregarDocumento(TdmCTe& dm, const QString& xml)
{
    // Emptied before the blank test, so that a false result leaves no earlier document to be
    // printed by mistake.
    dm.VORaCTe.Conhecimentos().Clear();
    if (xml.trimmed().isEmpty())
        return false;
    return dm.VORaCTe.Conhecimentos().LoadFromString(xml);
}

bool enfileirarDacteWhatsApp(TDados& dados, Dialogos& dialogos, TdmCTe& dm, const QString& chave, const QString& numero)
{
    QString pdf = dm.VORaCTeDACTeRL1.PathPDF() + chave + QStringLiteral("-cte.pdf");
    if (!QFile::exists(pdf)) {
        dm.VORaCTe.Conhecimentos().ImprimirPDF();
        // Of several paths separated by line breaks only the first is taken, and the file test
        // below is repeated on it.
        pdf = dm.VORaCTeDACTeRL1.ArquivoPDF().section(QStringLiteral("\r\n"), 0, 0);
    }
    if (!QFile::exists(pdf))
        return false;
    const std::optional<QString> fone = dialogos.perguntar(QStringLiteral("Digite o numero do whatsapp"), QStringLiteral("Número:"));
    if (!fone)
        return false;
    // Punctuation counts too: 00000000000 passes, (00) 00000-0000 has 15 characters and throws.
    if (fone->size() != 11)
        throw Erro(QStringLiteral("Numero de Celular Inválido!"));
    const QString razao = dados.Conexao.valor(QStringLiteral("SELECT RAZAO FROM EMPRESA WHERE CODIGO = ?"), {dados.idEmpresa}).toString();
    dados.InsereMensagemZap(pdf, *fone, QStringLiteral("CTE"), razao, QString(), QString(),
                            QStringLiteral("Conforme solicitado, segue DACTE do CTe Número:") + numero);
    return true;
}

} // namespace quorel::cte
