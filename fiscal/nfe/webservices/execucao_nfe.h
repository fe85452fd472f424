#pragma once
// TExecucaoNFe: runs one operation of the NF-e component (a send with its polling, a consult,
// events, voiding, distribution) on a worker thread, so the window that started it stays alive,
// shows that it waits and can abandon it.
//
//     auto* exec = new TExecucaoNFe(nfe, janela);
//     connect(exec, &TExecucaoNFe::StatusMudou, janela, ...);   // "Enviando...", "Consultando..."
//     connect(exec, &TExecucaoNFe::Terminou, janela, [=] {
//         try { exec->VerificarErro(); /* authorised */ }
//         catch (const ERejeicaoNFe& r) { ... }
//         catch (const EFalhaServicoNFe& f) { if (f.PermiteContingencia()) ... }
//     });
//     exec->Iniciar([](TVORaNFe& c) { c.Enviar(lote, false, true); });
//     ... a "Cancelar" button calls exec->Abandonar().
//
// While an operation runs nothing else may use the component. Its OnStatusChange handler is
// called on the owner's thread (never on the worker), after StatusMudou.
#include <QObject>

#include <exception>
#include <functional>

class QThread;

namespace quorel {

class TVORaNFe;
class RAVOrIVi;

class TExecucaoNFe : public QObject {
    Q_OBJECT
public:
    explicit TExecucaoNFe(TVORaNFe& AComponente, QObject* parent = nullptr);
    // Abandons a running operation and waits for its end.
    ~TExecucaoNFe() override;

    // Starts the operation on a worker thread; false (nothing started) while another runs.
    bool Iniciar(std::function<void(TVORaNFe&)> operacao);
    bool EmAndamento() const { return FThread != nullptr; }
    // Asks the running operation to stop; returns at once. It ends with EFalhaServicoNFe of kind
    // Abandonado (unless it was already done), and Terminou follows.
    void Abandonar();
    // Blocks until the operation ends (true) or the time runs out (false; -1 waits for good).
    // For callers without an event loop: a window waits for Terminou instead.
    bool Esperar(int milissegundos = -1);
    // What the last operation raised; null when it succeeded.
    std::exception_ptr Erro() const { return FErro; }
    // Raises it again (nothing when it succeeded).
    void VerificarErro() const;

signals:
    // On the owner's thread, once the operation has ended.
    void Terminou();
    // On the owner's thread: the component's status (TStatusVORaNFe as an integer).
    void StatusMudou(int status);

private:
    void concluir();

    TVORaNFe& FComp;
    QThread* FThread = nullptr;
    quint64 FGeracao = 0;
    std::exception_ptr FErro;
    std::function<void(RAVOrIVi&)> FStatusOriginal;
};

} // namespace quorel
