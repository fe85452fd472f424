#pragma once
// What the two SPED writers (EFD ICMS/IPI and EFD-Contribuições) share: the block base with its
// line and register counters, the frame of a block carried without data, the parent lookup of
// the New operations, and the component base that writes the file aside, closes it with block 9
// (9001, one 9900 per register written, 9990, 9999) and renames it over the target only when it
// is complete. Every count comes from the lines actually written.
#include "bookkeeping/txt.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace quorel::sped {

class Linha;

class EVORaSPEDException : public Erro {
public:
    using Erro::Erro;
};

// A write event: receives the line (empty before and after a list) and may change it.
using TWriteRegistroEvent = std::function<void(QString& ALinha)>;

// Whether a block has data: its opening register carries "0" (with) or "1" (without).
enum class TVORaIndMov {
    imComDados,
    imSemDados
};

// True when the period starts on or after the date a rule of the layout takes effect.
inline bool Desde(const QDate& inicio, const QDate& vigencia) { return inicio.isValid() && inicio >= vigencia; }

// "O registro 0150 deve ser filho do registro 0140, e não existe nenhum 0140 pai!"
QString MensagemSemPai(const char* registro, const char* pai);

// The last item of a parent list; a missing parent raises the parent message.
template <typename L>
auto& UltimoPai(L& lista, const char* registro, const char* pai)
{
    if (lista.isEmpty()) throw EVORaSPEDException(MensagemSemPai(registro, pai));
    return lista.Items(lista.Count() - 1);
}

// The lines written of each register type. A register's code (four ASCII characters) is packed
// into a number and looked up in a short list in the order the types first came (a block has a
// few dozen): no string compared or made per count. Any other code is kept by its text.
class ContagemRegistros {
public:
    int valor(QStringView registro) const;
    void somar(QStringView registro, int n);
    void somar(const char* registro, int n);
    void clear()
    {
        m_itens.clear();
        m_outros.clear();
    }

private:
    static constexpr quint32 kSemChave = 0;
    static quint32 chave(QStringView r);
    static quint32 chave(const char* r);
    int* lugar(quint32 k);
    QList<QPair<quint32, int>> m_itens;
    QMap<QString, int> m_outros;
};

// Base of every block writer: the period, whether the block is in the file, the line count of
// its X990 and one counter per register type written.
class TVORaSPED : public TVORaTXTClass {
public:
    QDate DT_INI, DT_FIN;
    bool Gravado = false;
    int QTD_LIN = 0; // lines of the block written so far (X001 and X990 included)
    int Contagem(const QString& registro) const { return m_contagem.valor(registro); }
    virtual void LimpaRegistros();

protected:
    // A count of zero changes nothing that Contagem reads: the lookup is skipped (most item
    // complements are empty, and each would cost a search of the map per item).
    void contar(const QString& registro, int n = 1)
    {
        if (n != 0) m_contagem.somar(registro, n);
    }
    // The same for a code given as ASCII (the field tables' codes).
    void contar(const char* registro, int n = 1)
    {
        if (n != 0) m_contagem.somar(registro, n);
    }
    // Adds a register line (the On event may change it; an emptied line is not written but counts).
    // Taken by value: a line built for it arrives without a copy and is kept as it is.
    void linha(QString texto, const TWriteRegistroEvent& on = {});
    // The same from the line builder: without a handler, its characters go to the batch as they
    // are, with no string made for the line.
    void linha(const Linha& l, const TWriteRegistroEvent& on = {});
    // The text an OnBefore/OnAfter handler returns becomes an extra line, not counted.
    void extra(const TWriteRegistroEvent& evento);
    // A register line that counts in the block's lines.
    void escrever(QString texto)
    {
        linha(std::move(texto));
        ++QTD_LIN;
    }
    void escrever(const Linha& l)
    {
        linha(l);
        ++QTD_LIN;
    }
    // Every item of a list through `item`, then the list's lines counted for its register type.
    template <typename L, typename F>
    void escreverLista(L& lista, const QString& registro, F&& item)
    {
        for (qsizetype i = 0; i < lista.Count(); ++i)
            item(lista[i]);
        contar(registro, static_cast<int>(lista.Count()));
    }
    ContagemRegistros m_contagem;
};

// A block of a file that carries only its frame here (X001 and X990).
class TBlocoSoMoldura : public TVORaSPED {
public:
    explicit TBlocoSoMoldura(QString letra)
        : m_letra(std::move(letra))
    {
    }
    TVORaIndMov IND_MOV = TVORaIndMov::imSemDados;
    void WriteRegistroX001();
    void WriteRegistroX990();
    const QString& Letra() const { return m_letra; }

private:
    QString m_letra;
};

// The file of a generation is written under a provisional name beside the target and renamed
// over it only when complete: a failure never leaves half a file. A target that exists and is
// not a plain file (a device, a folder) is refused before anything is written.
class ArquivoAoLado {
public:
    void Inicia(const QString& destino);
    const QString& Provisorio() const { return m_provisorio; }
    const QString& Destino() const { return m_destino; }
    void Conclui();
    void Descarta();

private:
    QString m_destino, m_provisorio;
};

// Base of the writer components: the file settings, the generation's initial checks, the
// blocks' settings, the 9900 entries and block 9.
class TVORaSPEDComponente {
public:
    TVORaSPEDComponente();
    virtual ~TVORaSPEDComponente() = default;

    QString Path() const { return m_path; }
    QString Arquivo() const { return m_arquivo; }
    int LinhasBuffer = 1000;
    QString Delimitador() const { return m_delimitador; }
    QString CurMascara() const { return m_curMascara; }
    bool TrimString = true;
    bool ReplaceDelimitador = false;
    TErrorEvent OnError;
    QDate DT_INI() const { return m_dtIni; }
    QDate DT_FIN() const { return m_dtFin; }
    // The period goes to every block and to the file's opening register.
    void SetDT_INI(const QDate& d);
    void SetDT_FIN(const QDate& d);
    virtual void SetPath(const QString& valor) = 0;
    // The name without its folder; a folder part also sets Path.
    void SetArquivo(const QString& valor);

    // The 9900 entries (register, count) so far, in file order.
    const QList<QPair<QString, int>>& Registros9900() const { return m_9900; }

protected:
    virtual QList<TVORaSPED*> blocos() = 0;
    // The exception of this writer for a structural fault of the settings.
    [[noreturn]] virtual void falha(const QString& mensagem) const = 0;
    // The period of the file's opening register.
    virtual void periodoDoArquivo(const QDate& inicio, const QDate& fim) = 0;
    // The common start of a generation: the period, folder and name raise; the old file is
    // kept until the new one replaces it; every block gets the settings; the initial checks go
    // to OnError.
    void iniciar(bool checarDataAtual);
    void prepararBloco(TVORaSPED& b);
    void fecharBloco(TVORaSPED& b);
    void registrar(const QString& reg, int qtd) { m_9900.append({reg, qtd}); }
    void registrarSeHouver(const TVORaSPED& b, const QStringList& registros);
    // One step of a block that may be written in portions: `escreverAbertura` writes the opening
    // line once and what was filled since the last step. Closing it (always for a block without
    // data) adds X001, the types written and X990 to the 9900 entries and writes X990.
    void escreverEtapa(TVORaSPED& b, const QString& letra, bool comDados, bool FechaBloco, const QStringList& tipos,
                       const std::function<void()>& escreverAbertura, const std::function<void()>& escreverFecho);
    // X001 and X990 of a block without data, with their two 9900 entries.
    void escreverMoldura(TBlocoSoMoldura& b);
    // 9001, the 9900 entries, 9990 and 9999 (the total of the lines the blocks wrote) into
    // `nove`, appended to the file.
    void escreverBloco9(TVORaSPED& nove);
    // Runs the generation: the file is renamed over the target when `escrever` returns, and
    // the provisional file is removed when it raises; `limpar` runs always.
    void gerar(const std::function<void()>& escrever, const std::function<void()>& limpar);

    QString m_path, m_arquivo, m_delimitador = QStringLiteral("|"), m_curMascara = QStringLiteral("#0.00");
    QDate m_dtIni, m_dtFin;
    TVORaTXTClass m_texto; // the target's name, the old file's removal, the initial checks
    ArquivoAoLado m_arquivoAoLado;
    bool m_iniciado = false;
    QList<QPair<QString, int>> m_9900;
    // The decimal separator of the amounts written through the mask (unset: the process's).
    std::optional<QChar> m_separadorDecimal;
};

} // namespace quorel::sped
