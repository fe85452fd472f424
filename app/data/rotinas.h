#pragma once
// Small routines the screens of many subsystems share: text fixes, formatters of Brazilian
// documents, tax-situation letters, SQL date literals, ZIP extraction, the daily text log, the
// generic MAX+1 helper and GUIDs.
//
// Two families of formatters live here and must stay apart from the fiscal core's formatters of
// the same names (quorel::fiscal): the "Formata*" routines apply fixed edit masks, the
// "Formatar*" routines format a document while it is being typed (separators appear as digits
// arrive). Their outputs differ on purpose.
#include "base/currency.h"

#include <QDate>
#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QVariant>

namespace quorel {
class Conexao;
class Dataset;
} // namespace quorel

namespace quorel::rotinas {

// --- text fixes ------------------------------------------------------------------------------
// Repairs names read from supplier files: " / " becomes "-", the text is trimmed and upper-cased,
// the two-character remains of UTF-8 read as a single-byte code page ("Ã" + soft hyphen -> "Í",
// "Ã©" -> "É", "Ã³" -> "Ó", also with the '?' and '"' those remains often degrade to)
// are repaired; with semAcento the accents are removed too.
QString CorrigeCodificacao(const QString& texto, bool semAcento);
// 7-bit ASCII: accented letters lose their accents; anything else outside ASCII becomes '?'.
QString NoAccent(const QString& texto);
// Creates the folder below the installation folder when missing (one level).
void CriaPasta(const QString& relativo);
// Left offset that centres a text in a line of `largura` columns.
int ColPrintCenter(const QString& texto, int largura);
// Digits 0-9 only.
QString SomenteNumero(const QString& texto);
// Left-pads with '0' up to the width; longer texts unchanged.
QString ZeroEsquerda(const QString& texto, int largura);
// "#,##0.00" with Brazilian separators ("1.234,56"), half away from zero.
QString FormatFloatV(Currency valor);
QString FormatFloatV(double valor);

// --- fixed edit masks (blank positions show '_') ------------------------------------------------
QString FormataCPF(const QString& texto);
QString FormataCnpj(const QString& texto);
QString FormataTelefone(const QString& texto);
QString FormataCelular(const QString& texto);
// Applies an edit mask written as "000\.000\-00;0;": '0', '9', '#', 'A', 'a', 'C', 'c', 'L', 'l'
// take the next input character (a missing one shows the blank character), '\' makes the next
// mask character literal, anything else is copied. With the save-literals field '0' the input
// carries no literals.
QString FormatMaskText(const QString& mascara, const QString& texto);

// --- tax-situation letters (PRODUTO.SITUACAO_TRIBUTARIA) ----------------------------------------
QChar CstToTributacao(const QString& cst);
QChar CsosnToTributacao(const QString& csosn);

// --- formatters as typed -------------------------------------------------------------------------
QString FormatarCNAE(const QString& texto);
QString PreencherDir(const QString& texto, QChar caractere, int largura);
// Removes every occurrence of the character; a null character keeps digits only.
QString RemoveChar(const QString& texto, QChar caractere = QChar());
QString FormatarCEST(const QString& texto);
QString FormatarCNPJ(const QString& texto);
QString FormatarCEP(const QString& texto);
QString FormatarCPF(const QString& texto);
QString FormatarCNPJCPF(const QString& texto);
QString FormatarInscEstadual(const QString& inscricao, const QString& uf);
QString FormatarNCM(const QString& texto);
QString FormatarFone(const QString& texto);
QString FormatarTCCC(const QString& texto);
// "'mm/dd/yyyy hh:mm:ss'" and "'MM/dd/yyyy'" literals. DataToSQL raises
// "Erro, data não informada" for a missing date (a null QDate or the platform's zero date).
QString DataHoraToSQL(const QDateTime& dataHora);
QString DataToSQL(const QDate& data);

// Closes and reopens the dataset and moves back to the row whose key field holds `valor`
// (or, when `valor` is null, the value the current row holds).
void AtualizarTabela(Dataset& ds, const QString& campoChave, const QVariant& valor = {});

// Insert(Substr, S, Index): 1-based; an index past the end appends.
QString inserir(const QString& texto, const QString& trecho, int posicao);

// --- ZIP ------------------------------------------------------------------------------------------
// Extracts every entry of the file into the folder (created when missing) and returns true.
// Raises "Não encontrei: " + file when the file is missing; a damaged file or an entry that
// would land outside the folder ("../", absolute paths) raises before anything is written.
// A member that would extract past 64 MB, or an archive past 512 MB in all (by its declared
// sizes or by the bytes read), raises ErroLimiteDescompactacao and leaves no file behind.
bool ZipFileDecompress(const QString& arquivoZip, const QString& pasta);
// Writes the files into a new ZIP archive (deflate), each under its own file name, replacing any
// archive of that name only once the new one is complete. Raises with the file that failed.
void ZipFileCompress(const QStringList& arquivos, const QString& arquivoZip);

// --- singletons --------------------------------------------------------------------------------
// Daily text log: Log/"dd _ MM _ yyyy"_LOG.Txt in the installation folder, one line
// "#>_ hh:mm:ss|message" per call, opened, appended and closed each time.
class TLog {
public:
    static TLog& instancia();
    void Logar(const QString& mensagem);
    // The file a message logged at that moment goes to.
    static QString arquivo(const QDateTime& quando = QDateTime::currentDateTime());

private:
    QMutex m_mutex;
};

class TDB {
public:
    static TDB& instancia();
    // MAX(field)+1 of the table (1 when empty). `condicao` is a WHERE clause written by the
    // program; its values are bound from `parametros` ('?' placeholders), never spliced.
    int GetMaximo(Conexao& conexao, const QString& tabela, const QString& campo, const QString& condicao = {},
                  const QVariantList& parametros = {});
};

class TUtil {
public:
    static TUtil& instancia();
    // A new GUID in the registry form "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", upper case.
    QString GetGUID();
};

} // namespace quorel::rotinas
