#pragma once
// SatFalso: scripts the stand-in SAT library from a test, in the test's own process.
//
// Any folder's tests can use it: link `quorel_sat_falso_apoio` (it also builds the libraries)
// and point the SAT component's NomeDLL at one of them:
//   SatFalso::biblioteca()                  all sixteen exports (target quorel_sat_falso)
//   SatFalso::bibliotecaSemUltimaSessao()   without the optional ConsultarUltimaSessaoFiscal
//   SatFalso::bibliotecaSemExtrairLogs()    without the required ExtrairLogs (does not start)
// A SatFalso object gives the library a script and a journal in a temporary folder (through the
// environment variables QUOREL_SAT_FALSO_ROTEIRO and QUOREL_SAT_FALSO_REGISTRO, restored when it
// goes away). Unscripted commands get the library's defaults (ConsultarSAT answers 08000,
// ConsultarStatusOperacional a full 10000 status; see satfalso.c). A child process started by
// the test inherits the same variables.
//
//   SatFalso sat;
//   sat.responder("EnviarDadosVenda", SatFalso::respostaVenda(xmlAssinado));    // 6000 + CF-e
//   sat.responder("EnviarDadosVenda", "123|06000|0000|Emitido com sucesso||");  // next call
//   ... run the component ...
//   sat.chamadas()  // every call as the library received it
//
// Script lines are "Comando=reply", used in turn, the last one repeating; in a reply "{sessao}"
// becomes the session received and "{consultada}" the one ConsultarNumeroSessao asked for. The
// MF-e side is played over temporary folders with fiscal/sat/tests/apoio_integrador.h.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace quorel::teste {

struct ChamadaSat {
    QString comando;
    int sessao = 0;
    QList<QByteArray> argumentos; // after the session, as received (integers as decimal text)
};

class SatFalso {
public:
    SatFalso();
    ~SatFalso();
    SatFalso(const SatFalso&) = delete;
    SatFalso& operator=(const SatFalso&) = delete;

    static QString biblioteca();
    static QString bibliotecaSemUltimaSessao();
    static QString bibliotecaSemExtrairLogs();

    // Adds one reply line for a command (several are used in turn, the last repeating).
    // "{sessao}" stands for the session received, "{consultada}" for the session consulted.
    void responder(const char* comando, const QByteArray& resposta);
    // Forgets every line (and starts the turns again).
    void limparRoteiro();
    QList<ChamadaSat> chamadas() const;
    QList<ChamadaSat> chamadas(const char* comando) const;

    // Replies of a device, built the way the device builds them.
    // 6000: the signed CF-e in Base64 as field 6 ("{sessao}" unless a session is given).
    static QByteArray respostaVenda(const QByteArray& cfeAssinado, const QByteArray& sessao = "{sessao}");
    // 7000: the signed cancellation in Base64 as field 6.
    static QByteArray respostaCancelamento(const QByteArray& cfeCancAssinado, const QByteArray& sessao = "{sessao}");

    QString pasta() const { return m_dir.path(); }

private:
    void gravarRoteiro();

    QTemporaryDir m_dir;
    QByteArray m_linhas;
    int m_geracao = 0;
    QByteArray m_roteiroAntes, m_registroAntes;
    bool m_tinhaRoteiro = false, m_tinhaRegistro = false;
};

} // namespace quorel::teste
