#pragma once
// The program's own update: TModelUpdate fetches the package "update.zip" from the update host
// (FTP or HTTPS through libcurl), and installs it when the host's file is newer than this
// terminal's VENDAS_TERMINAIS.DT_VERSAO. The background run at start-up (on a worker, with a
// connection of its own) and the dialog "Atualizar Sistema" share it.
//
// Where the package lives is installation configuration, never code: Banco.ini, section
// [Atualizacao], keys Pacote (the package's address, "https://..." or "ftps://host[:porta]/
// caminho/update.zip"), PacoteUsuario and PacoteSenha (a stored secret, base/segredo.h). Plain
// "ftp://" sends the password and the package in clear: it is refused unless the same section
// says PacoteFtpSemCriptografia=S, and then every run warns that the password travels in clear.
// No address is configured by default: the run then writes one "update" log line and installs
// nothing.
//
// Installing is careful because a half-installed program does not start, and because whoever
// holds the update host (or the network path to it) could otherwise install anything:
// - the signature, published beside the package ("<address>.sig"), is fetched first: without one
//   nothing is downloaded. The package is then downloaded to a temporary file, stopping at
//   tamanhoMaximo bytes, and must check against a release key built into the program
//   (assinatura_pacote.h); then the SHA-256 digest published beside it (the address followed by
//   ".sha256", "sha256sum" format) is checked as a second guard. A missing or wrong signature or
//   digest refuses the package;
// - the package names its version in its own signed bytes: the manifest "Quorel.versao" at its
//   root, a line "Versao=1.2.3.4" (not installed). Only a version above the running program's is
//   installed, so an older package, however well signed and freshly dated, is refused;
// - every entry is checked before anything reaches the installation: absolute names and ".." are
//   refused, and so is any file that is not the program's own (caminhoDoPrograma: the
//   executables, libraries, and the bin/, lib/, plugins/, share/, translations/ and Relatorio/
//   folders). The shop's data (Dados/, Fiscal/, backup/, Banco.ini, the key file...) is never a
//   package's to change: one such entry refuses the whole package;
// - the package is unpacked into a staging folder, and only then is each file renamed over the
//   live one; the running executables are kept beside as "<name>(a)" (the loader keeps the old
//   image mapped), other replaced files are put back if a later rename fails; a file keeps the
//   execute bits of the one it replaces and gets those the package records for it;
// - DT_VERSAO is stamped (ISO date and time) only after the whole swap. Any failure before the
//   swap leaves the folder and DT_VERSAO as they were.
#include "admin/assinatura_pacote.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace quorel {

class Conexao;

struct ConfigPacote {
    QString endereco;
    QString usuario;
    QString senha;
    // PacoteFtpSemCriptografia=S: the owner accepts plain ftp:// knowing the password goes in clear.
    bool ftpSemCriptografia = false;
    bool configurado() const { return !endereco.trimmed().isEmpty(); }
    // The warning every run over plain ftp:// gives; empty for the other schemes.
    QString avisoSemCriptografia() const;
    static ConfigPacote ler(const QString& bancoIni);
};

// The transfers of the updater, over libcurl. Errors throw Erro with a Portuguese message.
class TransferenciaPacote {
public:
    explicit TransferenciaPacote(ConfigPacote config);
    // The remote file's modification time; throws when the host does not report it.
    QDateTime dataRemota(const QString& endereco) const;
    // Downloads into `arquivo` (replaced); `progresso(recebidos, total)` with total 0 when unknown.
    // A file past `limite` bytes (declared by the host or counted while arriving) stops the
    // transfer there and throws; the partial file is removed.
    void baixar(const QString& endereco, const QString& arquivo,
                const std::function<void(qint64, qint64)>& progresso = {}, qint64 limite = -1) const;
    // A small file (the digest) into memory.
    QByteArray ler(const QString& endereco) const;

private:
    ConfigPacote m_config;
};

class TModelUpdate {
public:
    enum class Resultado {
        NaoConfigurado,
        JaAtualizada,
        Instalada,
        Falhou
    };

    // `pasta`: the executable's folder; `terminal`: this computer's VENDAS_TERMINAIS.NOME.
    TModelUpdate(Conexao& conexao, ConfigPacote config, QString pasta, QString terminal);

    // The keys a package's signature is checked against: the release keys, unless a test hands
    // keys of its own here.
    ChavesPublicas chavesPublicas = chavesDeLiberacao();
    // Names kept as "<name>(a)" when the package replaces them.
    QStringList executaveis {QStringLiteral("PDV.exe"), QStringLiteral("Quorel.exe"), QStringLiteral("quorel")};
    // The running program's version: a package must name a higher one.
    QString versaoAtual;
    // The largest package downloaded (the archive reader's whole-archive budget).
    qint64 tamanhoMaximo = kTamanhoMaximoPacote;
    static constexpr qint64 kTamanhoMaximoPacote = 512LL * 1024 * 1024;
    static QString nomeManifesto() { return QStringLiteral("Quorel.versao"); }
    // Progress texts (FEvento) and transfer progress.
    std::function<void(const QString&)> FEvento;
    std::function<void(qint64, qint64)> progresso;

    // The whole run; never throws. mensagem() says what happened.
    Resultado AtualizaSistema();
    const QString& mensagem() const { return m_mensagem; }

    // The local date: DT_VERSAO read as ISO (or the older "dd/MM/yyyy hh:mm:ss"); empty, NULL or
    // unreadable is 1000 days ago, so any package is installed on a new terminal.
    QDateTime dataLocal();
    static QDateTime lerDataVersao(const QString& texto, const QDateTime& agora = QDateTime::currentDateTime());

    // The steps, for tests and the dialog: throws Erro.
    void verificarResumo(const QString& arquivo, const QByteArray& publicado) const;
    // Unpacks `pacote` into the staging folder, checks its version and paths, and swaps its files
    // over the live ones.
    void instalar(const QString& pacote);
    // True for a path (relative, '/'-separated) that an installation of the program owns.
    bool caminhoDoPrograma(const QString& relativo) const;

    static QString mensagemNaoConfigurado();
    static QString mensagemAtualizada() { return QStringLiteral("Versão já está atualizada!"); }

private:
    void evento(const QString& t);
    void gravarDataVersao();
    QString pastaTrabalho() const;

    Conexao& m_conexao;
    ConfigPacote m_config;
    QString m_pasta;
    QString m_terminal;
    QString m_mensagem;
};

// The background run the main window starts at start-up: reads Banco.ini, opens its own
// connection on this (worker) thread and runs the update, reporting texts through `evento`.
// The program runs it with its release keys; tests give theirs.
void atualizarEmSegundoPlano(const std::function<void(const QString&)>& evento,
                             const ChavesPublicas& chaves = chavesDeLiberacao());

} // namespace quorel
