/*
 * Runs a caller's function against the component on a worker thread and reports back to the thread
 * that owns the object. Iniciar replaces the component's status handler with a relay; concluir,
 * reached through the queued finished signal or Esperar, joins the thread, puts the handler back
 * and emits Terminou. A non-null FThread marks a run that has not been concluded.
 */
#include "fiscal/nfe/webservices/execucao_nfe.h"

#include "fiscal/nfe/componente_nfe.h"

#include <QPointer>
#include <QThread>

namespace quorel {

TExecucaoNFe::TExecucaoNFe(TVORaNFe& AComponente, QObject* parent)
    : QObject(parent)
    , FComp(AComponente)
{
}

TExecucaoNFe::~TExecucaoNFe()
{
    if (FThread) {
        Abandonar();
        Esperar(-1);
    }
}

bool TExecucaoNFe::Iniciar(std::function<void(TVORaNFe&)> operacao)
{
    if (FThread) return false;
    FErro = nullptr;
    FComp.LimparAbandono();

    // Status changes happen on the worker: they reach the window through the event loop.
    FStatusOriginal = FComp.OnStatusChange;
    QPointer<TExecucaoNFe> eu(this);
    FComp.OnStatusChange = [eu](RAVOrIVi& c) {
        const int status = static_cast<int>(static_cast<TVORaNFe&>(c).Status());
        if (!eu) return;
        QMetaObject::invokeMethod(
            eu.data(),
            [eu, status] {
            if (!eu) return;
            emit eu->StatusMudou(status);
            if (eu->FStatusOriginal) eu->FStatusOriginal(eu->FComp);
            },
            Qt::QueuedConnection);
    };

    FThread = QThread::create([this, op = std::move(operacao)] {
        try {
            op(FComp);
        } catch (...) {
            // An exception escaping the thread function would end the program, so it is stored and
            // rethrown on request after the join.
            FErro = std::current_exception();
        }
    });
    // A run that Esperar already concluded must not conclude a later one.
    const quint64 geracao = ++FGeracao;
    connect(
        FThread, &QThread::finished, this,
        [this, geracao] {
        // If Esperar ended run 1 and run 2 has begun, run 1's queued signal still arrives,
        // carrying 1 against FGeracao 2, and is dropped.
        if (geracao == FGeracao) concluir();
        },
        Qt::QueuedConnection);
    FThread->start();
    return true;
}

void TExecucaoNFe::Abandonar()
{
    if (FThread) FComp.Abandonar();
}

bool TExecucaoNFe::Esperar(int milissegundos)
{
    if (!FThread) return true;
    if (!FThread->wait(milissegundos < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(milissegundos)))
        return false;
    concluir();
    return true;
}

void TExecucaoNFe::concluir()
{
    if (!FThread) return;
    FThread->wait();
    delete FThread;
    FThread = nullptr;
    FComp.OnStatusChange = FStatusOriginal;
    FComp.LimparAbandono();
    // Emitted last, with FThread already null, so a slot may call Iniciar at once.
    emit Terminou();
}

void TExecucaoNFe::VerificarErro() const
{
    if (FErro) std::rethrow_exception(FErro);
}

} // namespace quorel
