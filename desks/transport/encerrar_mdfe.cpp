/*
 * Lists a company's manifests that still wait for closing and sends the closing event for the
 * current one. pesquisar() refills the table from the authority's answer, abrir() rereads the
 * table into the dataset, and encerrar() works on the row that dataset stands on. Both exchanges
 * configure the engine first and then empty its manifests and events, since the component is
 * handed in and may hold an earlier request. Database writes come after the exchange, in a
 * transaction of their own, so none is opened here while the network is awaited.
 */
#include "desks/transport/encerrar_mdfe.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "db/conexao.h"
#include "desks/transport/linhas.h"
#include "desks/transport/motor_mdfe.h"
#include "fiscal/transport/mdfe/webservices_mdfe.h"

namespace quorel::mdfe {

EncerrarMDFe::EncerrarMDFe(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_lista(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qryEncerrar")))
{
    // A row without a status is open: only the closing marks one 'E'.
    m_lista->setSql(QStringLiteral("SELECT * FROM MDFE_ENCERRAR WHERE FK_EMPRESA = :ID AND COALESCE(SITUACAO, 'A') <> 'E' ORDER BY 1"));
}

void EncerrarMDFe::abrir()
{
    // Set at each opening, so a change of company in m_dados takes effect the next time the list
    // is reread.
    m_lista->setParametro(QStringLiteral("ID"), m_dados.idEmpresa);
    m_lista->reabrir();
}

QString EncerrarMDFe::fantasia() const
{
    return m_dados.Conexao.valor(QStringLiteral("SELECT FANTASIA FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}).toString().trimmed();
}

bool EncerrarMDFe::pesquisar(MotorMDFe& motor)
{
    motor.configurar();
    TVORaMDFe& mdfe = motor.componente();
    mdfe.Manifestos().Clear();
    mdfe.EventoMDFe().Evento.Clear();
    const QString cnpj = m_dados.Conexao.valor(QStringLiteral("SELECT CNPJ FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}).toString();
    // A refusal or a failed exchange raises here, before the list is touched.
    motor.executar([&] { mdfe.ConsultarMDFeNaoEnc(transporte::TiraPontos(cnpj)); });
    const TRetInfMDFeCollection& abertos = mdfe.ConsMDFeNaoEnc().InfMDFe;
    Conexao& c = m_dados.Conexao;
    // Delete and inserts share one transaction, so another connection does not see the list half
    // filled. An empty answer leaves the company without rows. MATCHING (CHAVE) makes a key that
    // is already in the table an update, not a second row.
    c.emTransacao([&] {
        c.executar(QStringLiteral("DELETE FROM MDFE_ENCERRAR WHERE FK_EMPRESA = ?"), {m_dados.idEmpresa});
        for (int i = 0; i < abertos.Count(); ++i)
            c.executar(QStringLiteral("UPDATE OR INSERT INTO MDFE_ENCERRAR (CHAVE, PROTOCOLO, FK_EMPRESA, SITUACAO) VALUES (?, ?, ?, 'A') "
                                      "MATCHING (CHAVE)"),
                       {abertos[i].chMDFe, abertos[i].nProt, m_dados.idEmpresa});
    });
    abrir();
    return true;
}

bool EncerrarMDFe::encerrar(MotorMDFe& motor)
{
    // A list never opened, one without a current row and one past its end all end here, before the
    // engine is touched.
    if (!m_lista->ativo() || m_lista->posicao() < 0 || m_lista->posicao() >= m_lista->registros()) {
        m_dialogos.mensagem(QStringLiteral("Não existe MDFe para ser ENCERRADA "));
        return false;
    }
    const QString chave = m_lista->texto(QStringLiteral("CHAVE")).trimmed();
    const QString protocolo = m_lista->texto(QStringLiteral("PROTOCOLO")).trimmed();
    motor.configurar();
    Conexao& c = m_dados.Conexao;
    const QVariantMap emp = transporte::lerLinha(c, QStringLiteral("SELECT CNPJ, ID_UF, ID_CIDADE FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    // The trip ends where this program's manifest says; a manifest issued elsewhere ends at the
    // company's city. An IBGE city code begins with its state's code.
    int cMun = c.valor(QStringLiteral("SELECT FIRST 1 ID_DESTINO FROM MDFE_MASTER WHERE CHAVE = ? AND FK_EMPRESA = ?"), {chave, m_dados.idEmpresa})
                   .toInt();
    int cUF = cMun / 100000;
    // No manifest, or one without a destination, reads as 0 and falls outside the seven-digit
    // range. With 3550308 the state is 3550308 / 100000 = 35. ID_UF counts only when the company's
    // city code is not seven digits either.
    if (cMun < 1000000 || cMun > 9999999) {
        cMun = emp.value(QStringLiteral("ID_CIDADE")).toInt();
        cUF = emp.value(QStringLiteral("ID_UF")).toInt();
        if (cMun >= 1000000 && cMun <= 9999999)
            cUF = cMun / 100000;
    }
    TVORaMDFe& mdfe = motor.componente();
    mdfe.Manifestos().Clear();
    mdfe.EventoMDFe().Evento.Clear();
    TInfEvento& e = mdfe.EventoMDFe().Evento.New().InfEvento;
    e.chMDFe = chave;
    e.CNPJCPF = transporte::TiraPontos(emp.value(QStringLiteral("CNPJ")).toString());
    e.tpAmb = mdfe.Configuracoes().WebServices().Ambiente;
    e.dhEvento = QDateTime::currentDateTime();
    e.tpEvento = TpcnTpEvento::teEncerramento;
    e.nSeqEvento = 1;
    e.detEvento.nProt = protocolo;
    // Qt turns the null QTime into midnight, so dtEnc carries the date alone.
    e.detEvento.dtEnc = QDateTime(QDate::currentDate(), QTime());
    e.detEvento.cUF = cUF;
    e.detEvento.cMun = cMun;
    bool registrado = false;
    motor.executar([&] { registrado = mdfe.EnviarEvento(1); });
    // Not registered without an exception: nothing is marked 'E', and the list is just reread.
    if (!registrado) {
        abrir();
        return false;
    }
    // The second update touches no row when the manifest was issued elsewhere.
    c.emTransacao([&] {
        c.executar(QStringLiteral("UPDATE MDFE_ENCERRAR SET SITUACAO = 'E' WHERE CHAVE = ? AND FK_EMPRESA = ?"), {chave, m_dados.idEmpresa});
        c.executar(QStringLiteral("UPDATE MDFE_MASTER SET SITUACAO = 'E' WHERE CHAVE = ? AND FK_EMPRESA = ?"), {chave, m_dados.idEmpresa});
    });
    abrir();
    m_dialogos.mensagem(QStringLiteral("MDFe encerrado com sucesso!"));
    return true;
}

} // namespace quorel::mdfe
