#include "db/copia_banco.h"

#include "base/errors.h"
#include "db/status_firebird.h"

#include <ibase.h>

namespace quorel {

namespace {

// One item of a service parameter block with a one-byte length (attach) or two-byte length
// (start requests).
void item1(QByteArray& b, char codigo, const QByteArray& valor)
{
    b.append(codigo);
    b.append(char(valor.size()));
    b.append(valor);
}

void item2(QByteArray& b, char codigo, const QByteArray& valor)
{
    b.append(codigo);
    b.append(char(valor.size() & 0xFF));
    b.append(char((valor.size() >> 8) & 0xFF));
    b.append(valor);
}

// Whether the engine's status names `codigo` among its errors.
bool statusContem(const ISC_STATUS* s, ISC_STATUS codigo)
{
    for (int i = 0; i < ISC_STATUS_LENGTH - 1 && s[i] != isc_arg_end;) {
        const ISC_STATUS tipo = s[i];
        if (tipo == isc_arg_gds && s[i + 1] == codigo)
            return true;
        i += tipo == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

// The engine's failure said in Portuguese first: a destination it cannot write is the usual one
// (a folder missing on the machine of the engine, or one its user may not write).
Erro falhaBackup(const ISC_STATUS* status, const ConfigBanco& config, const QString& destino)
{
    const QString motivo = mensagemStatus(status);
    if (statusContem(status, isc_gbak_open_bkup_error) || statusContem(status, isc_gbak_write_error))
        return Erro(QStringLiteral("Não foi possível gravar o arquivo de backup %1: a pasta não existe %2 ou %3 não tem "
                                   "permissão de escrita nela. Nada foi gravado.\n%4")
                        .arg(destino,
                             config.embarcado() ? QStringLiteral("neste computador") : QStringLiteral("no servidor %1").arg(config.servidor),
                             config.embarcado() ? QStringLiteral("o sistema") : QStringLiteral("o servidor de banco de dados"),
                             motivo));
    return Erro(QStringLiteral("O backup do banco de dados falhou.\n") + motivo);
}

struct ServicoFirebird {
    isc_svc_handle h = 0;
    ~ServicoFirebird()
    {
        if (h) {
            ISC_STATUS_ARRAY s {};
            isc_service_detach(s, &h);
        }
    }
};
} // namespace

void backupBanco(const ConfigBanco& config, const QString& destino, const std::function<void(const QString&)>& mensagem)
{
    if (config.caminho.trimmed().isEmpty())
        throw Erro(QStringLiteral("O banco de dados a copiar não foi informado."));
    if (destino.trimmed().isEmpty())
        throw Erro(QStringLiteral("O arquivo de backup não foi informado."));

    const QByteArray nomeServico = config.embarcado() ? QByteArrayLiteral("service_mgr")
                                                      : (config.servidor + QStringLiteral(":service_mgr")).toUtf8();
    QByteArray spb;
    spb.append(char(isc_spb_version));
    spb.append(char(isc_spb_current_version));
    item1(spb, char(isc_spb_user_name), config.usuario.toUtf8());
    item1(spb, char(isc_spb_password), config.senha.toUtf8());

    ISC_STATUS_ARRAY status {};
    ServicoFirebird svc;
    if (isc_service_attach(status, 0, nomeServico.constData(), &svc.h, ushort(spb.size()), spb.constData()))
        throw Erro(QStringLiteral("Não foi possível acessar o serviço de backup de %1: %2")
                       .arg(config.descricao(), mensagemStatus(status)));

    QByteArray pedido;
    pedido.append(char(isc_action_svc_backup));
    item2(pedido, char(isc_spb_dbname), config.caminho.toUtf8());
    item2(pedido, char(isc_spb_bkp_file), destino.toUtf8());
    pedido.append(char(isc_spb_verbose));
    if (isc_service_start(status, &svc.h, nullptr, ushort(pedido.size()), pedido.constData()))
        throw falhaBackup(status, config, destino);

    // The verbose output, one line per query, until the service has no more to say. A failure
    // of the backup itself arrives in the status vector of the query that meets it.
    const char pergunta[] = {char(isc_info_svc_line)};
    char resposta[4096];
    for (;;) {
        if (isc_service_query(status, &svc.h, nullptr, 0, nullptr, sizeof pergunta, pergunta, sizeof resposta, resposta))
            throw falhaBackup(status, config, destino);
        const char* p = resposta;
        if (*p != isc_info_svc_line)
            break;
        ++p;
        const ushort n = ushort(isc_vax_integer(p, 2));
        p += 2;
        if (n == 0)
            break;
        if (mensagem)
            mensagem(QString::fromUtf8(p, n));
    }
}

} // namespace quorel
