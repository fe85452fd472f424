/*
 * Sends the accountant an e-mail carrying a ZIP and optional extra files, and supplies the
 * addresses a screen can offer for it. enviarAoContador checks the address, finds the file, builds
 * the message from the company's account and hands it to the sender, reporting failures as dialog
 * messages and a false result. The caller owns the abandon flag and may raise it during the send
 * to stop it.
 */
#include "app/forms/envio_contador.h"

#include "app/data/dados.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "app/forms/email.h"
#include "base/email/tarefa.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>

namespace quorel {

// Trimming happens before the comparison, so two entries differing just in case or outer blanks
// count as one, and the spelling that sorts first is kept.
QStringList emailsContadores(TDados& dados)
{
    QStringList r;
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT EMAIL FROM CONTADOR WHERE EMAIL IS NOT NULL ORDER BY EMAIL"));
    while (q.next()) {
        const QString e = q.value(0).toString().trimmed();
        if (!e.isEmpty() && !r.contains(e, Qt::CaseInsensitive))
            r << e;
    }
    return r;
}

QString emailContadorEmpresa(TDados& dados, int empresa)
{
    return dados.Conexao.valor(QStringLiteral("SELECT EMAIL_CONTADOR FROM EMPRESA WHERE CODIGO = ?"), {empresa}).toString().trimmed();
}

bool enviarAoContador(TDados& dados, Dialogos& dialogos, int empresa, const EnvioContador& envio, std::atomic<bool>& abandonar)
{
    if (envio.para.trimmed().isEmpty()) {
        dialogos.mensagem(QStringLiteral("Informe E-mail do Contador!"), Dialogos::Tipo::Aviso);
        return false;
    }
    QFileInfo zip(envio.arquivo.trimmed());
    if (!zip.isFile()) {
        // The path as typed is not a file. The name is first tried as a filter in its folder, then
        // compared with each file there ignoring case, so "notas.zip" finds "NOTAS.ZIP" on a
        // case-sensitive file system. An empty name skips both searches and ends in the message
        // below.
        const QStringList achados
            = zip.fileName().isEmpty() ? QStringList() : zip.dir().entryList({zip.fileName()}, QDir::Files | QDir::CaseSensitive);
        QStringList semCaixa;
        if (achados.isEmpty() && !zip.fileName().isEmpty())
            for (const QString& n : zip.dir().entryList(QDir::Files))
                if (n.compare(zip.fileName(), Qt::CaseInsensitive) == 0)
                    semCaixa << n;
        if (achados.isEmpty() && semCaixa.isEmpty()) {
            dialogos.mensagem(QStringLiteral("Arquivo não existe"), Dialogos::Tipo::Aviso);
            return false;
        }
        zip = QFileInfo(zip.dir().filePath(achados.isEmpty() ? semCaixa.first() : achados.first()));
    }
    try {
        // Runs first inside the try, so a failure while producing these files is shown as a
        // message before anything is sent.
        const QStringList extras = envio.anexosExtras ? envio.anexosExtras() : QStringList();
        dados.FEmail.GetEmail(dados);
        const email::ContaSmtp conta = contaSmtp(dados.FEmail);
        email::Mensagem m;
        m.assunto = envio.assunto;
        m.nomeRemetente
            = dados.Conexao.valor(QStringLiteral("SELECT FANTASIA FROM EMPRESA WHERE CODIGO = ?"), {empresa}).toString().trimmed();
        m.remetente = dados.FEmail.usuario.trimmed().toLower();
        m.para << envio.para.trimmed().toLower();
        m.texto = envio.texto;
        m.confirmarLeitura = envio.confirmarLeitura;
        m.anexarArquivo(zip.filePath());
        for (const QString& a : extras)
            m.anexarArquivo(a);
        const int fim = int(email::EtapaEmail::Concluido);
        // The step is capped at the total, so a listener never receives a position beyond the end.
        const auto etapa = [&envio, fim](email::EtapaEmail e) {
            if (envio.progresso)
                envio.progresso(std::min(int(e), fim), fim);
        };
        // The flag belongs to the caller and may still be raised from an abandoned try, which
        // would end this one too.
        abandonar = false;
        if (envio.progresso)
            envio.progresso(1, fim);
        // A sender given by the caller replaces the standard one and does not receive the abandon
        // flag.
        if (envio.enviarMensagem)
            envio.enviarMensagem(conta, m, etapa);
        else
            email::enviarAguardando(conta, m, etapa, &abandonar);
    } catch (const std::exception& e) {
        dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    dialogos.mensagem(QStringLiteral("E-mail Enviado Com Sucesso!"));
    return true;
}

} // namespace quorel
