/*
 * Runs an operation on a worker thread while a local event loop keeps the screen alive, and
 * returns only when the operation has ended. The worker never touches a widget: status texts and
 * the end signal are posted as queued calls to objects of the screen's thread. The status hooks
 * are swapped for the duration and put back after the join, and a failure is carried over and
 * rethrown last. AutoridadeComEspera wraps each request of another authority this way.
 */
#include "desks/transport/espera_cte.h"

#include "desks/transport/dmcte.h"

#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <thread>

namespace quorel::cte {

namespace {

class JanelaEspera : public QDialog {
public:
    JanelaEspera(QWidget* pai, const QString& nome, const std::function<void()>& abandonar)
        : QDialog(pai)
        , m_abandonar(abandonar)
    {
        setObjectName(nome);
        setWindowTitle(QStringLiteral("Aguarde"));
        setModal(true);
        auto* l = new QVBoxLayout(this);
        m_texto = new QLabel(QStringLiteral("Comunicando com a SEFAZ..."), this);
        m_texto->setObjectName(QStringLiteral("texto"));
        QFont f = m_texto->font();
        f.setPointSize(13);
        f.setBold(true);
        m_texto->setFont(f);
        m_texto->setMinimumWidth(380);
        l->addWidget(m_texto);
        auto* botao = new QPushButton(QStringLiteral("Esc | Abandonar"), this);
        // In a QDialog an auto-default button answers Enter, which would abandon the exchange by
        // accident.
        botao->setAutoDefault(false);
        l->addWidget(botao);
        connect(botao, &QPushButton::clicked, this, [this] { reject(); });
    }
    void texto(const QString& t) { m_texto->setText(t); }
    // QDialog brings Esc and the title bar's close here too. The base reject() is not called, so
    // the window stays up while the exchange winds down.
    void reject() override
    {
        // The operator gives up waiting: the exchange ends (with the abandonment) and the window
        // closes when it has.
        m_texto->setText(QStringLiteral("Abandonando a comunicação..."));
        m_abandonar();
    }

private:
    std::function<void()> m_abandonar;
    QLabel* m_texto = nullptr;
};

} // namespace

void executarComEspera(QWidget* pai, TdmCTe& dm, const std::function<void()>& operacao)
{
    executarComEspera(
        pai, QStringLiteral("JanelaEsperaCTe"), [&dm] { dm.VORaCTe.Abandonar(); }, dm.mostrarEspera, dm.esconderEspera,
        operacao);
}

void executarComEspera(QWidget* pai, const QString& nome, const std::function<void()>& abandonar,
                       std::function<void(const QString&)>& mostrarEspera, std::function<void()>& esconderEspera,
                       const std::function<void()>& operacao)
{
    JanelaEspera espera(pai, nome, abandonar);
    QEventLoop laco;
    // The status texts come from the worker thread; the window takes them on its own.
    QPointer<JanelaEspera> janela(&espera);
    const auto mostrarAntes = mostrarEspera;
    const auto esconderAntes = esconderEspera;
    mostrarEspera = [janela](const QString& t) {
        QMetaObject::invokeMethod(
            janela.data(), [janela, t] {
                if (janela)
                    janela->texto(t);
            },
            Qt::QueuedConnection);
    };
    // The engine's own request to hide does nothing here: one operation may hide and show several
    // times, and the window belongs to the whole of it.
    esconderEspera = [] {};
    std::exception_ptr erro;
    bool terminou = false;
    std::thread trabalho([&] {
        // An exception leaving a std::thread function ends the program, so it is kept and rethrown
        // after the join.
        try {
            operacao();
        } catch (...) {
            erro = std::current_exception();
        }
        // Queued to laco, so terminou is written and read on the screen's thread alone and needs
        // no lock. If the operation ends before the loop starts, the call waits in the queue.
        QMetaObject::invokeMethod(
            &laco, [&] {
                terminou = true;
                laco.exit(0);
            },
            Qt::QueuedConnection);
    });
    QTimer mostrar;
    mostrar.setSingleShot(true);
    QObject::connect(&mostrar, &QTimer::timeout, &laco, [&laco] { laco.exit(1); });
    mostrar.start(300);
    // The loop returns 1 when the 300 ms pass and 0 when the work ends: an operation of 120 ms
    // shows no window. The second test covers both happening in the same pass.
    if (laco.exec(QEventLoop::ExcludeUserInputEvents) == 1 && !terminou) {
        espera.show();
        espera.raise();
        espera.activateWindow();
        // The worker uses this function's locals by reference, so a loop ended by something else
        // is started again until the work is done.
        while (!terminou)
            laco.exec();
    }
    mostrar.stop();
    espera.hide();
    trabalho.join();
    // Only after the join, when the worker can no longer call the hooks being replaced.
    mostrarEspera = mostrarAntes;
    esconderEspera = esconderAntes;
    if (erro)
        std::rethrow_exception(erro);
}

int AutoridadeComEspera::consultar(TVORaCTe& cte)
{
    int r = 0;
    executarComEspera(m_pai, m_dm, [&] { r = m_autoridade.consultar(cte); });
    return r;
}

int AutoridadeComEspera::consultarChave(TVORaCTe& cte, const QString& chave, QString* protocolo)
{
    int r = 0;
    executarComEspera(m_pai, m_dm, [&] { r = m_autoridade.consultarChave(cte, chave, protocolo); });
    return r;
}

void AutoridadeComEspera::enviar(TVORaCTe& cte)
{
    executarComEspera(m_pai, m_dm, [&] { m_autoridade.enviar(cte); });
}

void AutoridadeComEspera::enviarEvento(TVORaCTe& cte, TEventoCTe& evento)
{
    executarComEspera(m_pai, m_dm, [&] { m_autoridade.enviarEvento(cte, evento); });
}

void AutoridadeComEspera::inutilizar(TVORaCTe& cte, const QString& cnpj, const QString& justificativa, int ano, int serie,
                                     int inicial, int final)
{
    executarComEspera(m_pai, m_dm, [&] { m_autoridade.inutilizar(cte, cnpj, justificativa, ano, serie, inicial, final); });
}

} // namespace quorel::cte
