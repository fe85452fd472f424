#pragma once
// TLeitor: the tag reader behind every fiscal document and reply reader.
//
// It builds no tree and does not check well-formedness: it works on the XML as text, cutting
// out one element at a time (rExtrai, exact and case-sensitive), then reading element contents
// (rCampo, case-insensitive, first occurrence at any depth) and attribute values (rAtributo)
// out of the element cut last (Grupo). Field kinds are those of the writer (TpcnTipoCampo), so a
// value written by TGerador reads back through the same kind.
//
// rCampo returns a QVariant: QString (tcStr, tcEsp), int (tcInt), qint64 (tcInt64), double
// (decimal kinds) or QDateTime (date and time kinds). Date-times are wall-clock values carried
// in Qt::UTC, never converted between zones (an offset written in the text is ignored); a time
// of day alone counts from 30 December 1899; empty content gives a null QDateTime.
#include "fiscal/core/xml/gerador.h"

#include <QAnyStringView>
#include <QIODevice>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace quorel {

// Process-wide hook that may take over the conversion of field values (empty by default):
// (kind, tag trimmed and upper-cased, element text, result out, handled in/out).
using TLeitorLerValorCampo = std::function<void(TpcnTipoCampo Tipo, const QString& TAG, const QString& Conteudo, QVariant& Valor, bool& Tratado)>;
extern TLeitorLerValorCampo OnLeitorLerValorCampo;

class TLeitor {
public:
    TLeitor();

    // The whole document being read.
    QString Arquivo;
    // The current group: what rCampo, rCampoCNPJCPF and rAtributo search.
    QString Grupo;
    // Decimal fields as digit strings with implied places.
    bool FloatIsIntString = false;

    // Loads a file (a BOM selects its encoding; otherwise UTF-8 when the bytes are valid UTF-8,
    // else Windows-1252), each line followed by CR LF. Throws quorel::Erro when it cannot be read.
    bool CarregarArquivo(const QString& CaminhoArquivo);
    // Stores the text of the stream (UTF-8).
    bool CarregarArquivo(QIODevice& Stream);

    // Cuts an element out of level nivel-1 (1 to 10) into level nivel and Grupo; empty when absent.
    QString rExtrai(int nivel, const QString& TagInicio, const QString& TagFim = {}, int item = 1);
    QVariant rCampo(TpcnTipoCampo Tipo, const QString& TAG, const QString& TAGparada = {});
    // The same as rCampo(Tipo, TAG) for a plain element name (the field tables' names), without
    // building a text for the name.
    QVariant rCampoNome(TpcnTipoCampo Tipo, QAnyStringView TAG);
    QString rCampoCNPJCPF(const QString& TAGparada = {});
    QString rAtributo(const QString& Atributo, const QString& Tag = {});
    // 1-based position of the last occurrence of SubStr in S, 0 when none.
    static qsizetype PosLast(QStringView SubStr, QStringView S);
    void GroupStore();
    void GroupRestore(bool ARemoveLast = true);

    // Text of one level entry (0 to 10).
    const QString& Nivel(int n) const { return FNivel.at(n); }

private:
    QStringList FNivel;
    QStringList FGroup;

    // The names of the tags of one text, exact case, with where each first opens ("<NAME"
    // followed by '>', '/', ':' or a blank) and first closes ("</NAME>", "</NAME:"), built in
    // one pass once per text. Keyed by the name without case, the same table answers both kinds
    // of look-up: cutting a group out of the text (rExtrai, exact names) costs a look-up and a
    // copy, and reading a field of it (rCampo, names without case, "<NAME>" and "</NAME>" alone)
    // a look-up, not scans of the text. It keeps the indexed text shared: a text assigned anew,
    // or changed in place, no longer shares it and is indexed again.
    struct NomesAbertos {
        struct Nome {
            quint32 hash = 0; // of the name without case; 0: empty bucket
            QStringView nome;
            qint32 abre = -1, fecha = -1, fechaDoisPontos = -1; // 0-based positions of the '<'
            qint32 abreMaior = -1, abreEspaco = -1, abreDoisPontos = -1; // "<NAME>", "<NAME ", "<NAME:"
        };
        QString texto;
        std::vector<Nome> baldes;
        std::size_t ocupados = 0;
        bool valido = false;
        bool vale(const QString& t) const { return valido && t.constData() == texto.constData() && t.size() == texto.size(); }
        void construir(const QString& t);
        Nome& lugar(QStringView nome, quint32 hash);
        const Nome* achar(QStringView nome) const;
        // The first "<NAME>" and "</NAME>" (0-based, -1 when absent), the upper-cased name (of
        // the index's hash) compared with every case of the text's names.
        void acharSemCaixa(QStringView maiusculo, quint32 hash, qsizetype& abre, qsizetype& fecha) const;
    };
    // One index per level's text (what rExtrai cuts from), and one more for a Grupo that is no
    // level's text. A text shared by two levels (a group that is its whole level) or by Grupo is
    // indexed once.
    std::vector<NomesAbertos> m_nomesNivel;
    std::size_t m_lugarDoGrupo = 0; // where Grupo was indexed last
    const NomesAbertos& nomesDe(const QString& texto, std::size_t lugarSeNovo);
    const NomesAbertos& nomesDoGrupo();
    // The first "<NAME>" and "</NAME>" of the group (0-based, -1 when absent), NAME upper-cased.
    void tagsDoGrupo(QStringView maiusculo, qsizetype& abre, qsizetype& fecha);
    QVariant valorDoCampo(TpcnTipoCampo Tipo, QStringView tagMaiusculo, QStringView conteudo) const;
    QStringView conteudoDoCampo(qsizetype inicio, qsizetype fechaEm, qsizetype limite, qsizetype tamanhoAbre) const;
    QString extrairPrimeiro(int nivel, const QString& tag, const NomesAbertos::Nome& x);
};

} // namespace quorel
