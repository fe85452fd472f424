#include "desks/transport/numeracao_cte.h"

#include "app/data/dados.h"
#include "db/conexao.h"
#include "desks/transport/editor_cte.h"

namespace quorel::cte {

int reservarNumeroCTe(TDados& dados, int serie)
{
    Conexao& c = dados.Conexao;
    // The update locks the row until the caller's transaction ends: another terminal waits here
    // (or meets the conflict and runs again) and then sees the number stored.
    c.executar(QStringLiteral("UPDATE OR INSERT INTO CTE_NUMERACAO (FKEMPRESA, SERIE, ULTIMO) VALUES (?, ?, 0) MATCHING (FKEMPRESA, SERIE)"),
               {dados.idEmpresa, serie});
    const int numero = proximoNumeroCTe(dados, serie);
    c.executar(QStringLiteral("UPDATE CTE_NUMERACAO SET ULTIMO = ? WHERE FKEMPRESA = ? AND SERIE = ?"), {numero, dados.idEmpresa, serie});
    return numero;
}

} // namespace quorel::cte
