#include "db/criarbanco.h"

#include "base/errors.h"

#include <QFileInfo>
#include <ibase.h>

namespace quorel {

namespace {
QString mensagemStatus(const ISC_STATUS* status)
{
    QString texto;
    char buffer[512];
    const ISC_STATUS* p = status;
    while (fb_interpret(buffer, sizeof buffer, &p) > 0) {
        if (!texto.isEmpty())
            texto += u' ';
        texto += QString::fromUtf8(buffer);
    }
    return texto;
}

QString aspas(QString s)
{
    return s.replace(u'\'', QLatin1String("''"));
}
} // namespace

void criarBanco(const ConfigBanco& config)
{
    if (config.caminho.trimmed().isEmpty())
        throw Erro(QStringLiteral("Informe o caminho do banco de dados a criar."));
    if (config.embarcado() && QFileInfo::exists(config.caminho))
        throw Erro(QStringLiteral("O banco de dados %1 já existe.").arg(config.caminho));

    const QString alvo = config.embarcado() ? config.caminho : config.servidor + u':' + config.caminho;
    const QByteArray sql = QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3' PAGE_SIZE 16384 "
                                          "DEFAULT CHARACTER SET UTF8")
                               .arg(aspas(alvo), aspas(config.usuario), aspas(config.senha))
                               .toUtf8();
    ISC_STATUS_ARRAY status {};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), SQL_DIALECT_V6, nullptr)) {
        throw Erro(QStringLiteral("Não foi possível criar o banco de dados %1: %2")
                       .arg(config.descricao(), mensagemStatus(status)));
    }
    isc_detach_database(status, &db);
}

} // namespace quorel
