#pragma once
// The terminal settings "Terminais" (TfrmTerminais) without their window: every computer's
// VENDAS_TERMINAIS row listed by name and edited one at a time (receipt printer, modes, closing
// buttons, kitchen and bar printers, scale, SAT library and card-payment settings).
//
// Rows are written at once: moving to another terminal saves the one being edited, "F10 |
// Gravar" saves (it asks for the printer's speed first) and closes, "Esc | Sair" saves without
// that check and closes, "F4 | Excluir" deletes after a confirmation.
#include "admin/campos.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace quorel {
class Dataset;
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::admin {

class TerminaisLogica : public FonteCampos {
public:
    TerminaisLogica(TDados& dados, Dialogos& dialogos);
    ~TerminaisLogica() override;
    TerminaisLogica(const TerminaisLogica&) = delete;
    TerminaisLogica& operator=(const TerminaisLogica&) = delete;

    static std::span<const Pagina> paginas();

    // Every row, ordered by name, positioned on this computer's (the first when it has none;
    // nothing is created) and put in edit. The port lists are made here.
    void abrir();
    Dataset& terminais() { return *m_ds; }
    const QStringList& nomes() const { return m_nomes; }
    int linhaAtual() const;
    bool novaLinha() const;
    // Saves the row being edited (no speed check) and moves to another one. Throws when the
    // row cannot be saved; the row stays as it was.
    void irPara(int linha);
    // A new row in the list: the current one is saved first; the new one gets the A4 printer
    // ("1") and nothing else until edited. Its name is typed in the list.
    void novo();
    void definirNome(const QString& nome);

    // "F10 | Gravar": "Selecione campo velocidade de impressão!" without a speed (nothing
    // saved); otherwise saved, "Dados gravado com sucesso!", true (the screen closes).
    bool gravar();
    // "Esc | Sair": saved as it is, true (the screen closes); false when it cannot be saved.
    bool sair();
    // "F4 | Excluir": "Deseja realmente excluir terminal?"; true when a row was deleted.
    bool excluir();

    // The ports offered for the receipt, kitchen and bar printers: the serial ports found, the
    // spooler queues as "RAW:<queue>", then the device files of the first two serial and USB
    // printer ports. Any other text may be typed.
    const QStringList& portas() const { return m_portas; }
    static QStringList montarPortas(const QStringList& seriais, const QStringList& filas);
    // Replaces the serial-port scan (tests; nullptr: the device layer's scan).
    static void definirBuscaSeriais(std::function<QStringList()> busca);

    // The small button beside "Caminho da DLL SAT".
    bool escolherDLL();
    // "Testar SAT": this computer's saved settings, whatever row is shown.
    void testarSAT();
    // The small button beside "Arq.Log:": the TEF log opened by the desktop's default application
    // (a name without a folder is taken in the program's folder).
    void abrirLogTEF();
    // How a file is opened (tests record it). Default: the desktop's default application.
    std::function<bool(const QString& arquivo)> abrirNoAplicativo;

    // --- the fields (FonteCampos) ---
    QVariant valorCampo(const Campo& campo) const override;
    void definirCampo(const Campo& campo, const QVariant& valor) override;
    bool acaoCampo(const Campo& campo) override;
    bool editavel() const override;
    int tamanhoMaximo(const Campo& campo) const override;
    QStringList opcoesDinamicas(const Campo& campo) const override;

private:
    void gravarAtual();
    void editarAtual();
    void lerNomes();

    TDados& m_dados;
    Dialogos& m_dialogos;
    std::unique_ptr<Dataset> m_ds;
    QStringList m_portas;
    QStringList m_nomes; // the list's names, in the rows' order
    mutable QHash<QString, int> m_larguras; // characters per column
};

} // namespace quorel::admin
