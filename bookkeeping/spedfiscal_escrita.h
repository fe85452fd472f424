#pragma once
// The writer of the registers that come from field tables (spedfiscal_blococ2.h,
// spedfiscal_blocod.h): the line formats of a field, the rules of the layout version and the
// period, and the walk of a register tree (line, children in order, counters, write events).
// Used only by the block writers' sources.
#include "bookkeeping/spedfiscal.h"
#include "bookkeeping/spedfiscal_linha.h"

#include <QRegularExpression>

#include <type_traits>

namespace quorel::spedfiscal::escrita {

using V = TVORaVersaoLeiauteSPEDFiscal;
using sped::Linha;

inline const QDate k2013_10 {2013, 10, 1};
inline const QDate k2017 {2017, 1, 1};
inline const QDate k2018 {2018, 1, 1};

// The format of one field: its formatter, width or decimals, when it is written at all.
struct F {
    enum Tipo {
        Texto,
        Numero,
        Decimal,
        Moeda,
        Data,
        Codigo
    } tipo = Texto;
    int n = 0; // width of T<n>/N<n>; decimals of V<d>
    bool nulo = false; // zero or empty gives an empty field
    bool estrela = false; // nulo only on a cancelled document (M*, and the date of a coupon)
    int n2 = 0; // width from dataLargura on
    QDate dataLargura;
    int verMin = 0, verMax = 1 << 20; // layout versions [verMin, verMax)
    QDate desdeData; // written only for periods from that date
    int marca = 0; // empty when the writer raised this mark for the document
    bool cfop = false;
    int casasNovas = -1, verCasas = 0; // decimals of V<d> from a layout version on

    F ver(V v) const
    {
        F f = *this;
        f.verMin = static_cast<int>(v);
        return f;
    }
    F antes(V v) const
    {
        F f = *this;
        f.verMax = static_cast<int>(v);
        return f;
    }
    F desde(const QDate& d) const
    {
        F f = *this;
        f.desdeData = d;
        return f;
    }
    F largura(int novo, const QDate& d) const
    {
        F f = *this;
        f.n2 = novo;
        f.dataLargura = d;
        return f;
    }
    F vazioSe(int m) const
    {
        F f = *this;
        f.marca = m;
        return f;
    }
    F cfopLimpo() const
    {
        F f = *this;
        f.cfop = true;
        return f;
    }
    F casasDesde(V v, int d) const
    {
        F f = *this;
        f.casasNovas = d;
        f.verCasas = static_cast<int>(v);
        return f;
    }
};

inline F T(int n = 0) { return F {F::Texto, n}; }
inline F N(int n = 0) { return F {F::Numero, n}; }
inline F Nn(int n = 0) { return F {F::Numero, n, true}; }
inline F Vd(int d) { return F {F::Decimal, d}; }
inline F Vn(int d) { return F {F::Decimal, d, true}; }
inline F Vv(int d) { return F {F::Decimal, d}; } // on a Variant: Null or unassigned gives an empty field
inline F M() { return F {F::Moeda}; }
inline F Mn() { return F {F::Moeda, 0, true}; }
inline F Mv() { return F {F::Moeda}; } // on a Variant, as Vv
inline F Ms()
{
    F f {F::Moeda};
    f.estrela = true;
    return f;
}
inline F D() { return F {F::Data, 0, true}; }
inline F Ds()
{
    F f {F::Data};
    f.estrela = true;
    return f;
}
inline F C() { return F {F::Codigo}; }
// A production quantity: three decimals, six from layout "013" on (empty when zero: Qn).
inline F Q() { return Vd(3).casasDesde(V::vlVersao112, 6); }
inline F Qn() { return Vn(3).casasDesde(V::vlVersao112, 6); }

// The state of one block's writing: the block, its settings and what the document being
// written decided (cancelled, emptied fields, the invoice the complements belong to).
struct Ctx {
    TBlocoRegistros& b;
    const TRegistro0000& r0;
    QChar bloco;
    TBloco_C* blocoC = nullptr;
    TBloco_D* blocoD = nullptr;
    bool cancelado = false;
    bool marcas[4] = {};
    const TRegistroC100* c100 = nullptr;
    const TBloco_0* bloco0 = nullptr;
    const TBloco_K* blocoK = nullptr;
    const TRegistroK100* k100 = nullptr; // the production period the item belongs to
    const TRegistroK230* k230 = nullptr;

    V ver() const { return r0.COD_VER; }
    const QDate& ini() const { return b.DT_INI; }
    bool desde(const QDate& d) const { return sped::Desde(b.DT_INI, d); }
    void checar(bool condicao, const QString& msg) { b.Check(condicao, msg); }
};

[[noreturn]] inline void campoInvalido(const Ctx& c, const char* reg, const char* nome, const QString& motivo)
{
    throw EVORaSPEDFiscalException(QStringLiteral("(%1-%2) Campo %3: %4")
                                       .arg(c.bloco)
                                       .arg(QLatin1StringView(reg), QLatin1StringView(nome), motivo));
}

inline bool vale(const Ctx& c, const F& f)
{
    const int v = static_cast<int>(c.ver());
    if (v < f.verMin || v >= f.verMax) return false;
    return !f.desdeData.isValid() || c.desde(f.desdeData);
}

inline int larguraDe(const Ctx& c, const F& f) { return f.dataLargura.isValid() && c.desde(f.dataLargura) ? f.n2 : f.n; }

// A value wider than its field is reported (block, register, field) before it is cut.
inline void avisarLargura(Ctx& c, const char* reg, const char* nome, const QString& valor, int largura)
{
    c.checar(false, QStringLiteral("(%1-%2) O campo %3 aceita %4 caracteres e o valor \"%5\" tem %6: foi cortado!").arg(c.bloco).arg(QLatin1StringView(reg), QLatin1StringView(nome)).arg(largura).arg(valor).arg(valor.size()));
}

inline void campo(Ctx& c, Linha& l, const char* reg, const char* nome, const F& f, const QString& v)
{
    if (!vale(c, f)) return;
    if (f.marca && c.marcas[f.marca]) {
        l.T(QString());
        return;
    }
    QString s = c.b.TrimString ? v.trimmed() : v;
    if (f.cfop) {
        static const QRegularExpression pontuacao(QStringLiteral("[ (),\\-./]"));
        s.remove(pontuacao);
    }
    const int n = larguraDe(c, f);
    if (n > 0 && s.size() > n) avisarLargura(c, reg, nome, s, n);
    if (n > 0)
        l.T(s, n, f.nulo);
    else
        l.T(s);
}

inline void campo(Ctx& c, Linha& l, const char* reg, const char* nome, const F& f, qint64 v)
{
    if (!vale(c, f)) return;
    const int n = larguraDe(c, f);
    if (n > 0) {
        const QString s = QString::number(v);
        if (s.size() > n) avisarLargura(c, reg, nome, s, n);
    }
    l.N(v, n, f.nulo);
}
inline void campo(Ctx& c, Linha& l, const char* reg, const char* nome, const F& f, int v)
{
    campo(c, l, reg, nome, f, static_cast<qint64>(v));
}

inline void campo(Ctx& c, Linha& l, const char*, const char*, const F& f, double v)
{
    if (!vale(c, f)) return;
    if (f.tipo == F::Moeda)
        l.M(v, f.nulo);
    else
        l.V(v, f.casasNovas >= 0 && static_cast<int>(c.ver()) >= f.verCasas ? f.casasNovas : f.n, f.nulo);
}

inline void campo(Ctx& c, Linha& l, const char*, const char*, const F& f, const Currency& v)
{
    if (!vale(c, f)) return;
    l.M(v, f.nulo || (f.estrela && c.cancelado));
}

inline void campo(Ctx& c, Linha& l, const char* reg, const char* nome, const F& f, const QVariant& v)
{
    if (!vale(c, f)) return;
    try {
        if (f.tipo == F::Moeda)
            l.VL(v);
        else
            l.VD(v, f.n);
    } catch (const EVORaTXTClassErro&) {
        campoInvalido(c, reg, nome, QStringLiteral("o valor \"%1\" não é um número!").arg(v.toString()));
    }
}

inline void campo(Ctx& c, Linha& l, const char*, const char*, const F& f, const QDate& v)
{
    if (!vale(c, f)) return;
    l.Dt(v, f.nulo || (f.estrela && c.cancelado));
}

// The code of an enumeration value from its table; a value outside the type raises.
template <class E, std::size_t K>
QString codigoDe(E e, const char* const (&tabela)[K], const char* tipo)
{
    const auto i = static_cast<std::underlying_type_t<E>>(e);
    if (i < 0 || static_cast<std::size_t>(i) >= K)
        throw EVORaSPEDFiscalException(QStringLiteral("%1 com valor inválido.").arg(QLatin1StringView(tipo)));
    return QString::fromLatin1(tabela[i]);
}

QString codigo(const Ctx& c, TVORaIndOper e);
QString codigo(const Ctx& c, TVORaIndEmit e);
QString codigo(const Ctx& c, TVORaCodSit e);
QString codigo(const Ctx& c, TVORaOrigemProcesso e);
QString codigo(const Ctx& c, TVORaIndOperST e);
QString codigo(const Ctx& c, TVORaTipoTransporte e);
QString codigo(const Ctx& c, TVORaTipoTitulo e);
QString codigo(const Ctx& c, TVORaIndVeicOper e);
QString codigo(const Ctx& c, TVORaDoctoArrecada e);
QString codigo(const Ctx& c, TVORaDoctoImporta e);
QString codigo(const Ctx& c, TVORaTipoBaseMedicamento e);
QString codigo(const Ctx& c, TVORaTipoProduto e);
QString codigo(const Ctx& c, TVORaTipoArmaFogo e);
QString codigo(const Ctx& c, TVORaMotivoRessarcimento e);
QString codigo(const Ctx& c, TVORaFinalidadeEmissaoDocumentoEletronico e);
QString codigo(const Ctx& c, TVORaIndicadorDestinatarioAcessante e);
QString codigo(const Ctx& c, TVORaTpLigacao e);
QString codigo(const Ctx& c, TVORaGrupoTensao e);
QString codigo(const Ctx& c, TVORaIndRec e);
QString codigo(const Ctx& c, TVORaIndFrt e);
QString codigo(const Ctx& c, TVORaTipoFreteRedespacho e);
QString codigo(const Ctx& c, TVORaTipoVeiculo e);
QString codigo(const Ctx& c, TVORaTipoNavegacao e);
QString codigo(const Ctx& c, TVORaTipoTarifa e);
QString codigo(const Ctx& c, TVORaNaturezaFrete e);
QString codigo(const Ctx& c, TVORaTpAssinante e);
QString codigo(const Ctx& c, TVORaIndReceita e);
QString codigo(const Ctx& c, TVORaServicoPrestado e);
QString codigo(const Ctx& c, TVORaFinEmissaoFaturaEletronica e);
QString codigo(const Ctx& c, TVORaTipoFaturamentoDocumentoEletronico e);
QString codigo(const Ctx& c, TVORaIndicadorFormaPagto e);
QString codigo(const Ctx& c, TVORaDispositivo e);
QString codigo(const Ctx& c, TVORaIndEstoque e);
QString codigo(const Ctx& c, TVORaIndicadorDeducao e);
QString codigo(const Ctx& c, TVORaIndicadorProcesso e);
QString codigo(const Ctx& c, TVORaIndicadorObrigacao e);
QString codigo(const Ctx& c, TVORaMovimentoBens e);

// The code of an enumeration field, named in the message when the value is outside its type.
template <class E>
requires std::is_enum_v<E>
    QString codigoDoCampo(const Ctx& c, const char* reg, const char* nome, E v)
{
    try {
        return codigo(c, v);
    } catch (const EVORaSPEDFiscalException& e) {
        campoInvalido(c, reg, nome, e.mensagem());
    }
}

template <class E>
requires std::is_enum_v<E>
void campo(Ctx& c, Linha& l, const char* reg, const char* nome, const F& f, E v)
{
    if (!vale(c, f)) return;
    const QString s = codigoDoCampo(c, reg, nome, v);
    l.T(f.marca && c.marcas[f.marca] ? QString() : s);
}

// Cancelled, cancelled late, denied or voided number: the situations whose zero amounts go empty.
inline bool situacaoCancelada(const QString& situacao)
{
    return situacao == u"02" || situacao == u"03" || situacao == u"04" || situacao == u"05";
}

// The last item of a parent list; a missing parent raises the parent message.
template <typename L>
auto& pai(L& lista, const char* registro, const char* nomePai)
{
    if (lista.isEmpty()) throw EVORaSPEDFiscalException(sped::MensagemSemPai(registro, nomePai));
    return lista.Items(lista.Count() - 1);
}

// ---- The tree walk ----------------------------------------------------------------------------

struct Eventos {
    const sped::TWriteRegistroEvent* antes = nullptr;
    const sped::TWriteRegistroEvent* linha = nullptr;
    const sped::TWriteRegistroEvent* depois = nullptr;
};

// What a register's line and children are (generated from its table).
template <class R>
struct Reg;

// The rules a register adds to the walk; the defaults write every item.
struct RegraPadrao {
    static bool grava(Ctx&) { return true; }
    template <class L>
    static void antesDaLista(Ctx&, const L&) { }
    template <class R>
    static void antes(Ctx&, R&) { }
    static Eventos eventos(Ctx&) { return {}; }
    static constexpr bool esvazia = false;
};
template <class R>
struct Regra : RegraPadrao {
};

template <class R>
void escreverItem(Ctx& c, R& r, const sped::TWriteRegistroEvent* evento)
{
    Regra<R>::antes(c, r);
    Linha l(c.b, Reg<R>::cod);
    Reg<R>::campos(c, l, r);
    static const sped::TWriteRegistroEvent nenhum;
    c.b.GravarLinha(l, evento ? *evento : nenhum);
    ++c.b.QTD_LIN;
    Reg<R>::filhos(c, r);
}

template <class R>
void escreverLista(Ctx& c, TListaDona<R>& lista)
{
    if (!Regra<R>::grava(c)) return;
    if (!lista.isEmpty()) Regra<R>::antesDaLista(c, lista);
    const Eventos ev = Regra<R>::eventos(c);
    if (ev.antes) c.b.GravarExtra(*ev.antes);
    for (qsizetype i = 0; i < lista.Count(); ++i)
        escreverItem(c, lista[i], ev.linha);
    if (ev.depois) c.b.GravarExtra(*ev.depois);
    if (!lista.isEmpty()) c.b.Somar(Reg<R>::cod, static_cast<int>(lista.Count()));
    if constexpr (Regra<R>::esvazia) lista.Clear();
}

// A single child object: one line when the caller created it.
template <class R>
void escreverUnico(Ctx& c, TRegistroUnico<R>& unico)
{
    if (!unico.Atribuido()) return;
    escreverItem(c, unico.New(), nullptr);
    c.b.Somar(Reg<R>::cod, 1);
}

#define QSPED_CAMPO_ESC(tipo, nome, formato) campo(c, l, cod, #nome, formato, r.nome);
#define QSPED_FILHO_ESC(filho) ::quorel::spedfiscal::escrita::escreverLista(c, r.Registro##filho);
#define QSPED_ESCRITA(codigo)                                                              \
    template <>                                                                            \
    struct Reg<TRegistro##codigo> {                                                        \
        static constexpr const char* cod = #codigo;                                        \
        static void campos([[maybe_unused]] Ctx& c, [[maybe_unused]] Linha& l,             \
                           [[maybe_unused]] const TRegistro##codigo& r)                    \
        {                                                                                  \
            QSPED_CAMPOS_##codigo(QSPED_CAMPO_ESC)                                         \
        }                                                                                  \
        static void filhos([[maybe_unused]] Ctx& c, [[maybe_unused]] TRegistro##codigo& r) \
        {                                                                                  \
            QSPED_FILHOS_##codigo(QSPED_FILHO_ESC)                                         \
        }                                                                                  \
    };

// A profile or direction rule: reported once per parent before its items.
#define QSPED_AVISO_LISTA(codigo, condicao, mensagem)                          \
    template <>                                                                \
    struct Regra<TRegistro##codigo> : RegraPadrao {                            \
        static void antesDaLista(Ctx& c, const TListaDona<TRegistro##codigo>&) \
        {                                                                      \
            if (condicao) c.checar(false, mensagem);                           \
        }                                                                      \
    };

} // namespace quorel::spedfiscal::escrita
