/*
 * Maps one recorded run, whose key is c.CodSped, into the writers' blocks for the two tax files.
 * Each mapper reads the company, accountant, settings and units once, builds block 0 from the
 * run's staged rows, then takes the month's documents one by one through a callback that fills
 * block C and feeds the running assessment. The blocks that depend on those totals come last: E
 * for the ICMS, M and 1 for PIS/COFINS. ApuracaoSped travels both ways, bringing in earlier
 * balances and taking out the new figures, faults and pending notes. The participants, units and
 * products must be staged before either mapper is called.
 */
#include "desks/bookkeeping/sped_mapeamento.h"

#include "app/data/dados.h"
#include "bookkeeping/apuracao_contribuicoes.h"
#include "bookkeeping/apuracao_icms.h"
#include "desks/bookkeeping/dados_sped.h"
#include "desks/bookkeeping/sped_conferencia.h"
#include "fiscal/core/tables/estados.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <iterator>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace quorel {

namespace {

namespace sf = spedfiscal;
namespace sp = spedpiscofins;

// A query read by column name (the names looked up once).
class Leitura {
public:
    // The query runs here and stands before its first row, so next() has to succeed before any
    // column is read. Column names are kept in upper case, and the literals passed to the readers
    // must be in upper case to match.
    Leitura(TDados& dados, const QString& sql, const QVariantList& p)
        : m_q(dados.Conexao.executar(sql, p))
    {
        const QSqlRecord r = m_q.record();
        for (int i = 0; i < r.count(); ++i)
            m_colunas.insert(r.fieldName(i).toUpper(), i);
    }
    bool next() { return m_q.next(); }
    QVariant v(const char* c) const { return m_q.value(indice(c)); }
    // Text without the padding of a CHAR column; a null number reads as an empty text.
    QString t(const char* c) const
    {
        const QVariant x = v(c);
        if (x.isNull())
            return {};
        // Spaces at the end go and those at the start stay: " 12  " gives " 12". Callers that want
        // both ends clean trim the result themselves, as cadastros does for the street and the bar
        // code.
        QString s = x.toString();
        while (s.endsWith(u' '))
            s.chop(1);
        return s;
    }
    // A null column reads as 0 here and in d() and m(); dt() gives an invalid date instead. Code
    // that must tell null from zero has to look at v().
    int i(const char* c) const { return v(c).toInt(); }
    double d(const char* c) const { return v(c).toDouble(); }
    Currency m(const char* c) const { return Currency::fromDouble(v(c).toDouble()); }
    QDate dt(const char* c) const { return v(c).toDate(); }

private:
    // A month's item lines are read thirty columns at a time: each literal name is looked up in
    // the columns once, then found by its address.
    int indice(const char* c) const
    {
        // The comparison is between addresses, not texts. The same name at another address merely
        // adds a second entry with the same index, but a reused buffer holding a new name would
        // answer with the old column. Pass string literals.
        for (const auto& [nome, i] : m_vistos)
            if (nome == c)
                return i;
        // A name absent from the result gives -1, and QSqlQuery answers that index with an invalid
        // value, so the reader sees it as a null column rather than an error.
        const int i = m_colunas.value(QString::fromLatin1(c), -1);
        m_vistos.emplace_back(c, i);
        return i;
    }
    QSqlQuery m_q;
    QHash<QString, int> m_colunas;
    // Mutable because the const readers fill it as they go. It holds one entry for each literal
    // met, so the linear search stays short.
    mutable std::vector<std::pair<const char*, int>> m_vistos;
};

// One row as a map by column name (company, accountant, settings); empty when there is none.
QVariantMap linha(TDados& dados, const QString& sql, const QVariantList& p)
{
    // Just the first row is used; later ones are ignored, so the SQL must select by a key. The
    // map's keys are in upper case, as the accessors of Fontes expect.
    QSqlQuery q = dados.Conexao.executar(sql, p);
    QVariantMap m;
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            m.insert(r.fieldName(i).toUpper(), q.value(i));
    }
    return m;
}

// What both mappers read once, before any register is built. The three text accessors trim, and
// give an empty text alike for a missing row, a missing column and a null. A settings test such as
// cfg("IND_PERFIL") == "B" therefore falls to its default when the company has no settings row.
struct Fontes {
    QVariantMap empresa, contador, config;
    QHash<int, QString> unidades; // the run's units by key
    QString e(const char* c) const { return empresa.value(QString::fromLatin1(c)).toString().trimmed(); }
    QString k(const char* c) const { return contador.value(QString::fromLatin1(c)).toString().trimmed(); }
    QString cfg(const char* c) const { return config.value(QString::fromLatin1(c)).toString().trimmed(); }
};

Fontes lerFontes(TDados& dados, const CamposSped& c)
{
    Fontes f;
    f.empresa = linha(dados,
                      QStringLiteral("SELECT RAZAO, FANTASIA, CNPJ, IE, IM, UF, ID_CIDADE, CEP, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, "
                                     "FONE, FAX, EMAIL FROM EMPRESA WHERE CODIGO = ?"),
                      {c.Empresa});
    f.contador = linha(dados, QStringLiteral("SELECT * FROM CONTADOR WHERE CODIGO = ?"), {c.Contador});
    f.config = linha(dados, QStringLiteral("SELECT * FROM SPED_CONFIG WHERE FK_EMPRESA = ?"), {c.Empresa});
    // Products and inventory lines point to their unit by key, while the registers carry the
    // unit's text. The map joins the two without a query for each row.
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT CODIGO, UNIDADE FROM SPED_UNIDADE WHERE FK_SPED = ?"), {c.CodSped});
    while (q.next())
        f.unidades.insert(q.value(0).toInt(), q.value(1).toString());
    return f;
}

// The address and contacts of the company (0005) and of the accountant (0100).
template <class R, class C>
void endereco(R& r, C&& col)
{
    r.CEP = col("CEP");
    r.ENDERECO = col("ENDERECO");
    r.NUM = col("NUMERO");
    r.COMPL = col("COMPLEMENTO");
    r.BAIRRO = col("BAIRRO");
    r.FONE = TDadosSped::Digitos(col("FONE"));
    r.FAX = TDadosSped::Digitos(col("FAX"));
    r.EMAIL = col("EMAIL");
}

// Register 0100: the accountant; digits of its CNPJ column replace the CPF (11) or fill the
// CNPJ (14).
template <class R>
void contador(R& r, const Fontes& f)
{
    r.NOME = f.k("NOME");
    r.CPF = f.k("CPF");
    r.CRC = f.k("CRC");
    // An 11-digit document wins over the CPF column read above, and a 14-digit one fills the CNPJ
    // beside that CPF. With another length, empty included, the CPF column stands and the CNPJ is
    // not set.
    const QString doc = TDadosSped::Digitos(f.k("CNPJ"));
    if (doc.size() == 11)
        r.CPF = doc;
    else if (doc.size() == 14)
        r.CNPJ = doc;
    endereco(r, [&f](const char* c) { return f.k(c); });
    r.COD_MUN = f.contador.value(QStringLiteral("COD_MUN")).toInt();
}

// Registers 0150, 0190 and 0200 of the run; the EFD ICMS/IPI file writes names and
// descriptions without accents and trims the street and bar code.
template <class B, class TipoItem>
void cadastros(B& b, TDados& dados, const CamposSped& c, const Fontes& f, bool limpo)
{
    // The flag limpo is the difference between the two files here: MapearSpedFiscal passes true
    // and MapearSpedContribuicoes false. The register and item type enums are template parameters
    // because each writer declares its own.
    const auto plano = [limpo](const QString& s) { return limpo ? SemAcento(s) : s; };
    for (Leitura p(dados, QStringLiteral("SELECT * FROM SPED_PARTICIPANTES WHERE FK_SPED = ? ORDER BY CODIGO"), {c.CodSped}); p.next();) {
        auto& r = b.Registro0150New();
        r.COD_PART = p.t("COD_PART");
        r.NOME = plano(p.t("NOME"));
        r.CNPJ = TDadosSped::Digitos(p.t("CNPJ"));
        r.CPF = TDadosSped::Digitos(p.t("CPF"));
        r.COD_PAIS = QStringLiteral("1058");
        r.IE = TDadosSped::Digitos(p.t("IE"));
        r.COD_MUN = p.i("COD_MUN");
        r.ENDERECO = limpo ? p.t("ENDERECO").trimmed() : p.t("ENDERECO");
        r.NUM = p.t("NUMERO");
        r.COMPL = p.t("COMPLEMENTO");
        r.BAIRRO = p.t("BAIRRO");
    }
    for (Leitura u(dados, QStringLiteral("SELECT UNIDADE, DESCRICAO FROM SPED_UNIDADE WHERE FK_SPED = ? ORDER BY UNIDADE"), {c.CodSped});
         u.next();) {
        auto& r = b.Registro0190New();
        r.UNID = u.t("UNIDADE");
        r.DESCR = u.t("DESCRICAO");
    }
    for (Leitura p(dados, QStringLiteral("SELECT * FROM SPED_PRODUTOS WHERE FK_SPED = ? ORDER BY FK_PRODUTO"), {c.CodSped}); p.next();) {
        auto& r = b.Registro0200New();
        // The product key is the link between registers: itemComum writes the same number as
        // COD_ITEM on the C170 lines, and block H does so on its inventory lines. Changing the
        // form of the code here means changing it there too.
        r.COD_ITEM = p.t("FK_PRODUTO");
        r.DESCR_ITEM = plano(p.t("DESCRICAO"));
        r.COD_BARRA = limpo ? p.t("COD_BARRA").trimmed() : p.t("COD_BARRA");
        r.UNID_INV = f.unidades.value(p.i("FK_UNIDADE"));
        const QString tipo = p.t("TIPO_ITEM");
        bool ok = false;
        const int n = tipo.toInt(&ok);
        // The two digits are cast straight to the enum, so its values have to follow the codes
        // "00" to "11" in order. "04" becomes 4, while "4", "12" and "" fail the test and leave
        // the register's default.
        if (tipo.size() == 2 && ok && n >= 0 && n <= 11)
            r.TIPO_ITEM = static_cast<TipoItem>(n);
        r.COD_NCM = p.t("COD_NCM");
    }
}

using Documento = TDadosSped::Documento;
using Item = TDadosSped::Item;

// A document's lines in the registers' order: by product, then as the source holds them.
QVector<const Item*> naOrdem(const Documento& d)
{
    // The result points into d.itens, so it is good just while the document lives and its list is
    // unchanged. Nothing is copied and the document's own order is kept.
    QVector<const Item*> r;
    r.reserve(d.itens.size());
    for (const Item& i : d.itens)
        r.push_back(&i);
    // The sort has to be stable for lines of one product to keep their source order: products 7,
    // 3, 7 come out as 3, then the first 7, then the last. NUM_ITEM is counted over this order.
    std::stable_sort(r.begin(), r.end(), [](const Item* a, const Item* b) { return a->produto < b->produto; });
    return r;
}

// The documents written so far and how many the month has, for the screen; block C written to
// the file every page of documents, so the registers of one page at most are held.
class Andamento {
public:
    // The page is raised to at least 1 because documentoEscrito divides by it. The progress
    // callback is held by reference and must outlive this object, while the page writer is moved
    // in and owned.
    Andamento(TDadosSped& sped, const CamposSped& c, const std::function<void(int, int)>& progresso, std::function<void()> escreverPagina)
        : m_pagina(std::max(c.documentosPorPagina, 1))
        , m_progresso(progresso)
        , m_escrever(std::move(escreverPagina))
    {
        // The month is counted just when someone listens. Without a callback that query is saved
        // and m_total stays 0.
        if (m_progresso) {
            m_total = sped.ContarDocumentos(c.dtIni, c.dtFim, c.Empresa);
            m_progresso(0, m_total);
        }
    }
    void documentoEscrito()
    {
        // Work is done at full pages alone. With a page of 100 and 250 documents, the block is
        // written after the 100th and the 200th, and the last 50 stay in it for whoever finishes
        // the file, as fim() reports progress but writes nothing.
        if (++m_feitos % m_pagina != 0)
            return;
        m_escrever();
        if (m_progresso)
            m_progresso(m_feitos, m_total);
    }
    void fim()
    {
        // The larger of the two is shown as the total, so progress does not run past its end if
        // more documents were read than counted: 121 written against 120 counted shows 121 of 121.
        if (m_progresso)
            m_progresso(m_feitos, std::max(m_total, m_feitos));
    }

private:
    const int m_pagina;
    const std::function<void(int, int)>& m_progresso;
    std::function<void()> m_escrever;
    int m_feitos = 0, m_total = 0;
};

// The C100 fields both files share; the amounts only for a document neither cancelled nor denied.
template <class R, class Oper, class Emit, class Sit>
bool documento(R& r, const Documento& d)
{
    // The enums are template parameters because each writer has its own. The result tells the
    // caller whether the amounts were filled, and so whether to add its own payment and freight
    // fields. An operation other than "1" is written as an entry, and an issuer mark other than
    // "1" as own issue.
    r.IND_OPER = d.indOper == u"1" ? Oper::tpSaidaPrestacao : Oper::tpEntradaAquisicao;
    r.IND_EMIT = d.indEmit == u"1" ? Emit::edTerceiros : Emit::edEmissaoPropria;
    const QString& sit = d.codSit;
    const bool anulado = sit == u"02" || sit == u"04";
    r.COD_MOD = d.codMod;
    // The participant goes out for model 55 alone, and not on a cancelled or denied document. It
    // is the key as plain decimal text, the form in which MapearSpedFiscal looks up
    // SPED_PARTICIPANTES.COD_PART.
    r.COD_PART = r.COD_MOD == u"55" && !anulado && !d.participante.isNull() ? QString::number(d.participante.toLongLong()) : QString();
    bool ok = false;
    const int n = sit.toInt(&ok);
    // "00" to "08" are cast directly, so the enum's values must follow the codes. Text of another
    // size or range takes the enum's zero value, the same one "00" gives.
    r.COD_SIT = sit.size() == 2 && ok && n >= 0 && n <= 8 ? static_cast<Sit>(n) : Sit {};
    r.SER = d.ser;
    // Padded to eight digits, so 123 becomes 00000123. A longer number is kept whole, since
    // rightJustified does not cut by default.
    r.NUM_DOC = QString::number(d.numDoc).rightJustified(8, u'0');
    r.CHV_NFE = d.chave;
    r.DT_DOC = d.dtDoc;
    r.DT_E_S = d.dtES;
    // Number, key, dates and situation are already written at this point, so an annulled document
    // still has its C100. Its amounts stay at the register's defaults.
    if (anulado)
        return false;
    // The document keeps no abatement nor PIS/COFINS withheld by substitution: written as zero.
    r.VL_DOC = d.vlDoc;
    r.VL_DESC = d.vlDesc;
    r.VL_ABAT_NT = Currency();
    r.VL_MERC = d.vlMerc;
    r.VL_SEG = d.vlSeg;
    r.VL_FRT = d.vlFrete;
    r.VL_OUT_DA = d.vlOutDa;
    r.VL_BC_ICMS = d.bcIcms;
    r.VL_ICMS = d.icms;
    r.VL_BC_ICMS_ST = d.bcSt;
    r.VL_ICMS_ST = d.st;
    r.VL_IPI = d.ipi;
    r.VL_PIS = d.pis;
    r.VL_COFINS = d.cofins;
    r.VL_PIS_ST = Currency();
    r.VL_COFINS_ST = Currency();
    return true;
}

// The C100 fields the EFD ICMS/IPI layout's exception for the NFC-e (model 65) leaves not
// informed: the participant and the amounts the coupon does not carry (substitution, IPI, PIS and
// COFINS). The writer leaves an amount of zero empty in these fields.
const std::pair<const char*, Currency sf::TRegistroC100::*> kC100NaoInformadosModelo65[] = {
    {"VL_BC_ICMS_ST", &sf::TRegistroC100::VL_BC_ICMS_ST},
    {"VL_ICMS_ST", &sf::TRegistroC100::VL_ICMS_ST},
    {"VL_IPI", &sf::TRegistroC100::VL_IPI},
    {"VL_PIS", &sf::TRegistroC100::VL_PIS},
    {"VL_COFINS", &sf::TRegistroC100::VL_COFINS},
    {"VL_PIS_ST", &sf::TRegistroC100::VL_PIS_ST},
    {"VL_COFINS_ST", &sf::TRegistroC100::VL_COFINS_ST},
};
// Must run after documento(), whose amounts it overwrites. The table drives it: one more field to
// leave out is one more row, with no change to the loop. The contributions file does not call it.
void excecoesModelo65(sf::TRegistroC100& r)
{
    if (r.COD_MOD != u"65")
        return;
    r.COD_PART.clear();
    for (const auto& [nome, campo] : kC100NaoInformadosModelo65)
        r.*campo = Currency();
}

// The item fields both files share.
template <class R>
void itemComum(R& r, const Item& i, int n)
{
    // The caller numbers the lines from 1 in each document, in the order of naOrdem. PIS, COFINS,
    // quantity and the tax codes are left to the callers, because the two files fill them in
    // different ways.
    r.NUM_ITEM = QString::number(n);
    r.COD_ITEM = QString::number(i.produto);
    r.DESCR_COMPL = i.descricao;
    r.UNID = i.unidade;
    r.VL_ITEM = i.vlItem;
    r.VL_DESC = i.vlDesc;
    // decltype picks the enum of the writer that owns the register, so one body serves both
    // namespaces.
    r.IND_MOV = decltype(r.IND_MOV)::mfNao;
    r.CFOP = i.cfop;
    r.VL_BC_ICMS = i.bcIcms;
    r.ALIQ_ICMS = i.aliqIcms;
    r.VL_ICMS = i.icms;
    r.VL_BC_ICMS_ST = i.bcSt;
    r.ALIQ_ST = i.aliqSt;
    r.VL_ICMS_ST = i.st;
    r.VL_BC_IPI = i.bcIpi;
    r.ALIQ_IPI = i.aliqIpi;
    r.VL_IPI = i.ipi;
}

// A regular document's total, ICMS base and ICMS against the sums of its lines (or of its analytic
// lines, their sums), as the validator compares them; each difference named.
struct SomaDocumento {
    Currency opr, bc, icms;
    // Tells a document without lines from one whose lines add up to zero; the first is not
    // compared at all.
    bool linhas = false;
};
// Adds messages and stops nothing: the document stays written and the conference decides what
// happens to the file. Cancelled, denied and other special documents are skipped, as the test
// takes situation "00" alone.
void conferirTotais(const Documento& d, const SomaDocumento& s, QStringList& erros)
{
    if (!s.linhas || d.codSit != u"00")
        return;
    const Currency tolerancia = Currency::parse(u"0.01").value();
    const std::tuple<Currency, const char*, Currency> campos[] = {{d.vlDoc, "total do documento", s.opr},
                                                                  {d.bcIcms, "base do ICMS", s.bc},
                                                                  {d.icms, "ICMS", s.icms}};
    // A difference of exactly one cent passes: a total of 100.00 against lines of 99.99 is
    // accepted, and against 99.98 it is reported. Each field is tested by itself, so one document
    // can add up to three messages.
    for (const auto& [doc, nome, soma] : campos)
        if ((doc - soma).abs() > tolerancia)
            erros << QStringLiteral("%1, campo %2: R$ %3, e os seus itens somam R$ %4")
                         .arg(NomeDoDocumento(d.marca, d.numDoc, d.ser), QString::fromLatin1(nome), doc.toString(2).replace(u'.', u','),
                              soma.toString(2).replace(u'.', u','));
}

// A document's analytic lines (C190): its lines summed by ICMS code, CFOP and rate, in that order.
struct Analitico {
    Currency opr, bc, icms, bcSt, st, ipi;
};
// The rate is part of the key as its raw integer, which compares exactly, and fromRaw restores it
// for the register. Two lines of 000/5102/18% worth 10.00 and 20.00 and one of 060/5405/0% worth
// 5.00 give two entries, 30.00 and 5.00. The map's own order is the order in which the C190 lines
// are written.
std::map<std::tuple<QString, QString, qint64>, Analitico> analiticos(const Documento& d)
{
    std::map<std::tuple<QString, QString, qint64>, Analitico> r;
    for (const Item& i : d.itens) {
        Analitico& a = r[{i.cstIcms, i.cfop, i.aliqIcms.raw()}];
        a.opr += i.vlOpr;
        a.bc += i.bcIcms;
        a.icms += i.icms;
        a.bcSt += i.bcSt;
        a.st += i.st;
        a.ipi += i.ipi;
    }
    return r;
}

// Decomposition splits an accented letter into its base and a combining mark, and the marks are
// dropped: "São João" becomes "Sao Joao". A character with no such decomposition, such as "º",
// passes unchanged, so the result is not guaranteed to be plain ASCII.
QString plano(QString s)
{
    s = s.normalized(QString::NormalizationForm_D);
    QString r;
    r.reserve(s.size());
    for (const QChar c : s)
        if (c.category() != QChar::Mark_NonSpacing)
            r += c;
    return r;
}

} // namespace

// The name used in messages to the owner, chosen by the source table of the document. A table
// other than the three tested reads as an issued NF-e, so a new source needs its own case here.
QString NomeDoDocumento(const QString& tabela, qint64 numero, const QString& serie)
{
    const QString n = QString::number(numero);
    if (tabela == u"COMPRA")
        return QStringLiteral("Compra (nota %1, série %2)").arg(n, serie);
    if (tabela == u"NFE_E")
        return QStringLiteral("NF-e de entrada %1 (série %2)").arg(n, serie);
    if (tabela == u"NFCE")
        return QStringLiteral("NFC-e %1 (série %2)").arg(n, serie);
    return QStringLiteral("NF-e %1 (série %2)").arg(n, serie);
}

// Text that is already ASCII is returned as it came, sharing its data, so the cost of normalizing
// falls just on texts that hold something above code 127.
QString SemAcento(const QString& texto)
{
    for (const QChar c : texto)
        if (c.unicode() > 127)
            return plano(texto);
    return texto;
}

// MapearSpedFiscal throws this once the assessment finds ICMS to pay without its due day or
// revenue code. The missing items are kept as a list beside the message, so a handler can use them
// without taking the text apart.
ConfiguracaoSpedIncompleta::ConfiguracaoSpedIncompleta(const QStringList& faltas)
    : Erro(QStringLiteral("O Sped Fiscal tem ICMS a recolher, e as configurações do recolhimento estão incompletas: falta %1.\r"
                          "Preencha em Opções Sistema > Configurações > SPED (ICMS a recolher).")
               .arg(faltas.join(QStringLiteral(", "))))
    , m_faltas(faltas)
{
}

LeiauteSpedFiscal LeiauteDoPeriodo(const QDate& dtFin)
{
    using V = sf::TVORaVersaoLeiauteSPEDFiscal;
    // The layout in force at the period's end, from the first day it applies. A new layout is
    // one more line here.
    static const std::pair<QDate, V> tabela[] = {
        {QDate(2009, 1, 1), V::vlVersao100}, {QDate(2010, 1, 1), V::vlVersao101}, {QDate(2011, 1, 1), V::vlVersao102}, {QDate(2012, 1, 1), V::vlVersao103}, {QDate(2012, 7, 1), V::vlVersao104}, {QDate(2013, 1, 1), V::vlVersao105}, {QDate(2014, 1, 1), V::vlVersao106}, {QDate(2015, 1, 1), V::vlVersao107}, {QDate(2016, 1, 1), V::vlVersao108}, {QDate(2017, 1, 1), V::vlVersao109}, {QDate(2018, 1, 1), V::vlVersao110}, {QDate(2019, 1, 1), V::vlVersao111}, {QDate(2020, 1, 1), V::vlVersao112}, {QDate(2021, 1, 1), V::vlVersao113}, {QDate(2022, 1, 1), V::vlVersao114}, {QDate(2023, 1, 1), V::vlVersao116}, // "017"
        {QDate(2024, 1, 1), V::vlVersao117}, // "018"
        {QDate(2025, 1, 1), V::vlVersao118}, // "019"
        {QDate(2026, 1, 1), V::vlVersao119}, // "020"
    };
    // Each layout is published for a calendar year: the last one known covers its own year.
    const QDate fimDaTabela(std::prev(std::end(tabela))->first.year() + 1, 1, 1);
    // Starts from the oldest layout, which also serves a date before 2009 or an invalid one. The
    // limit comes from the table's last row plus one year, so a new row moves it by itself:
    // 31/12/2026 is still inside, while 31/01/2027 keeps vlVersao119 and sets the flag.
    LeiauteSpedFiscal r {V::vlVersao100, dtFin.isValid() && dtFin >= fimDaTabela};
    // The last row that applies wins, so the rows must stay in ascending order. For 31/08/2012
    // both 2012 rows match, and the July one gives vlVersao104.
    for (const auto& [desde, versao] : tabela)
        if (dtFin >= desde)
            r.versao = versao;
    return r;
}

sf::TVORaVersaoLeiauteSPEDFiscal VersaoSpedFiscal(const QDate& dtFin) { return LeiauteDoPeriodo(dtFin).versao; }

// Chosen by the first day of the period, where the ICMS/IPI layout goes by the last. The rows must
// ascend, as the last match wins: 01/12/2019 gives vlVersao310, and a date before July 2012 keeps
// vlVersao200.
sp::TVORaCodVer VersaoSpedContribuicoes(const QDate& dtIni)
{
    static const std::pair<QDate, sp::TVORaCodVer> desde[] = {
        {QDate(2012, 7, 1), sp::TVORaCodVer::vlVersao201},
        {QDate(2018, 7, 1), sp::TVORaCodVer::vlVersao202},
        {QDate(2019, 7, 1), sp::TVORaCodVer::vlVersao310},
        {QDate(2020, 7, 1), sp::TVORaCodVer::vlVersao320},
    };
    sp::TVORaCodVer v = sp::TVORaCodVer::vlVersao200;
    for (const auto& [data, versao] : desde)
        if (dtIni >= data)
            v = versao;
    return v;
}

// Turns the code into the writer's enum by arithmetic, so both lists must keep the enum's order.
// The reading as origin digit plus two-digit situation is tried first, and the simplified regime's
// list is consulted when that reading fails.
sp::TVORaCstIcms CstIcmsContribuicoes(const QString& cst)
{
    static const QStringList situacoes {"00", "10", "20", "30", "40", "41", "50", "51", "60", "70", "90"};
    // The codes of a company of the simplified regime (CSOSN) follow the 99 others.
    static const QStringList csosn {"101", "102", "103", "201", "202", "203", "300", "400", "500", "900"};
    if (cst.size() != 3 || cst[0] < u'0' || cst[0] > u'8') {
        const int k = static_cast<int>(csosn.indexOf(cst));
        return k < 0 ? sp::TVORaCstIcms::sticmsNenhum : static_cast<sp::TVORaCstIcms>(100 + k);
    }
    const int s = static_cast<int>(situacoes.indexOf(cst.mid(1)));
    // Three digits with a valid origin, but an ending that is no situation: "102" has origin 1 and
    // ending "02", which is not in the first list, so it is looked up among the simplified codes
    // and gives 100 + 1 = 101.
    if (s < 0) {
        const int k = static_cast<int>(csosn.indexOf(cst));
        return k < 0 ? sp::TVORaCstIcms::sticmsNenhum : static_cast<sp::TVORaCstIcms>(100 + k);
    }
    // Each origin takes a run of eleven values, counted from 1. "060" is origin 0 and position 8,
    // so 0 * 11 + 8 + 1 = 9; "110" is 1 * 11 + 1 + 1 = 13. Origins 0 to 8 fill 1 to 99, which is
    // why the others begin at 100.
    return static_cast<sp::TVORaCstIcms>((cst[0].unicode() - u'0') * 11 + s + 1);
}

// The position in the list is the enum's value, so the list's order is part of the contract: "49"
// gives 6 and "99" gives 13. A blank code has a value of its own, kept apart from the unknown
// ones.
sp::TVORaCstIpi CstIpiContribuicoes(const QString& cst)
{
    static const QStringList codigos {"00", "01", "02", "03", "04", "05", "49", "50", "51", "52", "53", "54", "55", "99"};
    if (cst.trimmed().isEmpty())
        return sp::TVORaCstIpi::stipiVazio;
    const int i = static_cast<int>(codigos.indexOf(cst));
    return i < 0 ? sp::TVORaCstIpi::stipiEntradaRecuperacaoCredito : static_cast<sp::TVORaCstIpi>(i);
}

// Returns a plain number because callers cast it to the PIS enum and to the COFINS one, which must
// therefore keep the same order. "01" gives 0, "49" gives 9 and "99" gives 32.
int OrdinalCstPisCofins(const QString& cst)
{
    static const QStringList codigos {"01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54", "55", "56",
                                      "60", "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"};
    // A code outside the table is written empty (the conference names the line), never as another code.
    const int i = static_cast<int>(codigos.indexOf(cst));
    return i < 0 ? static_cast<int>(sp::TVORaCstPis::stpisNenhum) : i;
}

// The caller sets apuracao.saldoCredorIcmsAnterior beforehand; the balances, faults and pending
// notes come back in the same object, with lists that are appended to and not cleared. It can
// throw ConfiguracaoSpedIncompleta after pages of block C have gone out, so the caller has to
// discard a file that ended that way.
void MapearSpedFiscal(sf::TVORaSPEDFiscal& s, TDados& dados, const CamposSped& c, ApuracaoSped& apuracao,
                      const std::function<void(int, int)>& progresso)
{
    using namespace sf;
    const Fontes f = lerFontes(dados, c);
    ApuracaoIcms icms;
    icms.saldoCredorAnterior = apuracao.saldoCredorIcmsAnterior;
    icms.proprio = {f.config.value(QStringLiteral("DIA_VENC_ICMS")).toInt(), f.cfg("COD_REC_ICMS")};
    icms.substituicao = {f.config.value(QStringLiteral("DIA_VENC_ICMS_ST")).toInt(), f.cfg("COD_REC_ICMS_ST")};
    // The state of each participant, for the interstate exits' substitution.
    QHash<QString, QString> ufDoParticipante;
    // The first two digits of the seven-digit municipality code are the state's: 3550308 / 100000
    // is 35, São Paulo. The map must be ready before the documents are read, because each analytic
    // line is assessed with its participant's state.
    for (Leitura p(dados, QStringLiteral("SELECT COD_PART, COD_MUN FROM SPED_PARTICIPANTES WHERE FK_SPED = ?"), {c.CodSped}); p.next();)
        ufDoParticipante.insert(p.t("COD_PART"), CodigoParaUF(p.i("COD_MUN") / 100000));
    // Block 0.
    TRegistro0000& r = s.Bloco_0.Registro0000New();
    const LeiauteSpedFiscal leiaute = LeiauteDoPeriodo(c.dtFim);
    r.COD_VER = leiaute.versao;
    if (leiaute.alemDaTabela)
        apuracao.pendencias << QStringLiteral("O período termina em %1, depois do último leiaute que o sistema conhece: o arquivo foi gravado no "
                                              "leiaute %2. Confira se há leiaute novo para o período.")
                                   .arg(c.dtFim.toString(QStringLiteral("dd/MM/yyyy")), sf::CodVerToStr(leiaute.versao));
    r.COD_FIN = c.substituto() ? TVORaCodFin::raSubstituto : TVORaCodFin::raOriginal;
    r.NOME = f.e("RAZAO");
    r.CNPJ = TDadosSped::Digitos(f.e("CNPJ"));
    r.UF = f.e("UF");
    r.IE = TDadosSped::Digitos(f.e("IE"));
    r.COD_MUN = f.empresa.value(QStringLiteral("ID_CIDADE")).toInt();
    r.IM = f.e("IM");
    const QString perfil = f.cfg("IND_PERFIL");
    r.IND_PERFIL = perfil == u"B" ? TVORaIndPerfil::pfPerfilB : perfil == u"C" ? TVORaIndPerfil::pfPerfilC
                                                                               : TVORaIndPerfil::pfPerfilA;
    // Decides three things further down: the activity in register 0000, whether the items declare
    // an IPI code, base and rate, and whether block E gets an IPI assessment. An activity other
    // than "I", or none set, counts as not industrial.
    const bool industrial = f.cfg("IND_ATIV") == u"I";
    r.IND_ATIV = industrial ? TVORaIndAtiv::atIndustrial : TVORaIndAtiv::atOutros;
    s.Bloco_0.Registro0001New().IND_MOV = TVORaIndMov::imComDados;
    TRegistro0005& e = s.Bloco_0.Registro0005New();
    e.FANTASIA = f.e("FANTASIA");
    endereco(e, [&f](const char* campo) { return f.e(campo); });
    contador(s.Bloco_0.Registro0100New(), f);
    cadastros<TBloco_0, TVORaTipoItem>(s.Bloco_0, dados, c, f, true);

    // Block C: the documents of models 55 and 65; item lines for entries only.
    s.Bloco_C.RegistroC001New().IND_MOV = c.SemMovimento ? TVORaIndMov::imSemDados : TVORaIndMov::imComDados;
    if (!c.SemMovimento) {
        // Block 0 is complete: the file is begun, and block C goes to it a page at a time.
        s.IniciaGeracao();
        TDadosSped& sped = TDadosSped::global(dados);
        Andamento andamento(sped, c, progresso, [&s] { s.WriteBloco_C(false); });
        ConferenciaDasLinhas conferencia(dados, c.Empresa, false);
        // A coupon's lines go only into its analytic lines (C190): its sums stand for them.
        const TDadosSped::SomaBasta somaBasta = [&conferencia](const Documento& d, const Item& i) { return !conferencia.temFaltas(d, i); };
        sped.LerDocumentos(
            c.dtIni, c.dtFim, c.Empresa, [&](const Documento& d) {
                // The item and analytic registers below are created without naming their C100, so
                // they have to follow it before the next document's is opened.
                TRegistroC100& n = s.Bloco_C.RegistroC100New();
                if (documento<TRegistroC100, TVORaIndOper, TVORaIndEmit, TVORaCodSit>(n, d)) {
                    n.IND_PGTO = TVORaIndPgto::tpOutros;
                    // A freight code outside 1 to 4, zero included, is written as paid by the
                    // issuer.
                    const int frt = d.indFrt;
                    n.IND_FRT = frt == 1 ? TVORaIndFrt::tfPorContaDestinatario : frt == 2 ? TVORaIndFrt::tfPorContaTerceiros
                        : frt == 3                                                        ? TVORaIndFrt::tfSemCobrancaFrete
                        : frt == 4                                                        ? TVORaIndFrt::tfNenhum
                                                                                          : TVORaIndFrt::tfPorContaEmitente;
                    excecoesModelo65(n);
                }
                // Taken from the document and not from n.COD_PART, which is blank for an NFC-e
                // even when the sale has a participant. Without a participant the state is empty.
                const QString uf = ufDoParticipante.value(d.participante.isNull() ? QString() : QString::number(d.participante.toLongLong()));
                // All the lines are conferred, those of exits too, although exits get no C170.
                // Faults are gathered inside the conference and collected after the reading.
                for (const Item& i : d.itens)
                    conferencia.linha(d, i);
                // Item lines for entries only.
                int num = 0;
                if (d.indOper == u"0")
                    for (const Item* p : naOrdem(d)) {
                        const Item& i = *p;
                        TRegistroC170& it = s.Bloco_C.RegistroC170New();
                        itemComum(it, i, ++num);
                        it.QTD = i.qtd;
                        it.CST_ICMS = i.cstIcms;
                        it.IND_APUR = TVORaApuracaoIPI::iaNenhum;
                        // A company outside IPI declares no IPI code nor base on its items.
                        static const QStringList ipi {"01", "02", "03", "04", "05", "49"};
                        // For an industry, a code outside the entry codes listed goes out as "49".
                        it.CST_IPI = !industrial ? QString() : ipi.contains(i.cstIpi) ? i.cstIpi
                                                                                      : QStringLiteral("49");
                        // itemComum has already copied base and rate from the line, so they have
                        // to be cleared after it.
                        if (!industrial) {
                            it.VL_BC_IPI = Currency();
                            it.ALIQ_IPI = Currency();
                        }
                        it.CST_PIS = i.cstPis;
                        // The code above is written in any case; base, rate and amount go in just
                        // with a rate above zero, so an untaxed line keeps the register's
                        // defaults. COFINS below follows the same rule with its own rate.
                        if (i.aliqPis > Currency()) {
                            it.VL_BC_PIS = i.bcPis;
                            it.ALIQ_PIS_PERC = i.aliqPis;
                            it.VL_PIS = i.pis;
                        }
                        it.CST_COFINS = i.cstCofins;
                        if (i.aliqCofins > Currency()) {
                            it.VL_BC_COFINS = i.bcCofins;
                            it.ALIQ_COFINS_PERC = i.aliqCofins;
                            it.VL_COFINS = i.cofins;
                        }
                    }
                SomaDocumento soma;
                for (const auto& [chave, t] : analiticos(d)) {
                    TRegistroC190& a = s.Bloco_C.RegistroC190New();
                    a.CST_ICMS = std::get<0>(chave);
                    a.CFOP = std::get<1>(chave);
                    a.ALIQ_ICMS = Currency::fromRaw(std::get<2>(chave));
                    a.VL_OPR = t.opr;
                    a.VL_BC_ICMS = t.bc;
                    a.VL_ICMS = t.icms;
                    a.VL_BC_ICMS_ST = t.bcSt;
                    a.VL_ICMS_ST = t.st;
                    a.VL_RED_BC = Currency();
                    a.VL_IPI = t.ipi;
                    // The assessment is fed from the register just written, so block E rests on
                    // the same figures as the C190 lines. The situation code goes along because
                    // this loop does not filter annulled documents.
                    icms.somar(a.CFOP, a.VL_ICMS, a.VL_ICMS_ST, uf, d.codSit);
                    soma.opr += a.VL_OPR;
                    soma.bc += a.VL_BC_ICMS;
                    soma.icms += a.VL_ICMS;
                    soma.linhas = true;
                }
                // Compares the sums of the analytic lines, which the loop built for entries and
                // exits alike.
                conferirTotais(d, soma, apuracao.erros);
                // Has to be the last step of a document: at a full page it sends block C to the
                // file and its registers are let go, so n and the other references must not be
                // used after it.
                andamento.documentoEscrito();
            },
            somaBasta);
        apuracao.faltasDasLinhas = conferencia.erros();
        andamento.fim();
    }

    // Block E: the ICMS assessment from the month's analytic lines; the IPI one (industries)
    // is left for the accountant.
    icms.preencher(s.Bloco_E, c.dtIni, c.dtFim, f.e("UF"));
    if (!icms.faltas.isEmpty())
        throw ConfiguracaoSpedIncompleta(icms.faltas);
    apuracao.pendencias << icms.pendencias;
    apuracao.icmsARecolher = icms.aRecolher();
    // What this month leaves for the next one: the value a later run receives as
    // saldoCredorIcmsAnterior.
    apuracao.saldoCredorIcms = icms.saldoCredorATransportar();
    if (industrial) {
        TRegistroE500& ipi = s.Bloco_E.RegistroE500New();
        ipi.IND_APUR = TVORaApuracaoIPI::iaMensal;
        ipi.DT_INI = c.dtIni;
        ipi.DT_FIN = c.dtFim;
        s.Bloco_E.RegistroE520New();
        apuracao.pendencias << QStringLiteral("E520: a apuração do IPI de uma indústria não é calculada pelo sistema; o contador a informa.");
    }

    // Block H: the inventory, when asked for and staged.
    if (c.Inventario) {
        Leitura h(dados, QStringLiteral("SELECT FIRST 1 * FROM SPED_H005 WHERE FK_SPED = ? ORDER BY CODIGO"), {c.CodSped});
        // With no staged inventory the block is left untouched, H001 included. When there are
        // several, the one with the lowest CODIGO is written.
        if (h.next()) {
            s.Bloco_H.RegistroH001New().IND_MOV = TVORaIndMov::imComDados;
            TRegistroH005& inv = s.Bloco_H.RegistroH005New();
            inv.DT_INV = h.dt("DT_INV");
            // The total is the staged one and is not added up again from the H010 lines below, so
            // the staging has to keep the two in agreement.
            inv.VL_INV = h.m("VL_INV");
            for (Leitura l(dados, QStringLiteral("SELECT * FROM SPED_H010 WHERE FK_H005 = ? ORDER BY CODIGO"), {h.i("CODIGO")}); l.next();) {
                TRegistroH010& it = s.Bloco_H.RegistroH010New();
                it.COD_ITEM = l.t("FK_PRODUTO");
                it.UNID = f.unidades.value(l.i("FK_UNIDADE"));
                it.QTD = l.d("QTD");
                it.VL_UNIT = l.d("VL_UNIT");
                it.VL_ITEM = l.m("VL_ITEM");
                it.IND_PROP = TVORaIndProp::piInformante;
                it.COD_CTA = QStringLiteral("01");
            }
        }
    }

    // Block 1: the indicators of the settings, "N" where the setting is null.
    s.Bloco_1.Registro1001New().IND_MOV = TVORaIndMov::imComDados;
    TRegistro1010& ind = s.Bloco_1.Registro1010New();
    // A company without a settings row gets "N" throughout, because a lookup in the empty map
    // gives a null value. Other values go out as stored, trimmed.
    const auto indicador = [&f](const char* col) {
        const QVariant v = f.config.value(QString::fromLatin1(col));
        return v.isNull() ? QStringLiteral("N") : v.toString().trimmed();
    };
    ind.IND_EXP = indicador("IND_EXP");
    ind.IND_CCRF = indicador("IND_CCRF");
    ind.IND_COMB = indicador("IND_COMB");
    ind.IND_USINA = indicador("IND_USINA");
    ind.IND_VA = indicador("IND_VA");
    ind.IND_EE = indicador("IND_EE");
    ind.IND_CART = indicador("IND_CART");
    ind.IND_FORM = indicador("IND_FORM");
    ind.IND_AER = indicador("IND_AER");
    // These four have no setting behind them and are written "N" for every company.
    ind.IND_GIAF1 = ind.IND_GIAF3 = ind.IND_GIAF4 = ind.IND_REST_RESSARC_COMPL_ICMS = QStringLiteral("N");
}

// Works from apuracao.creditosAnteriores, which the caller fills first, and returns the credits
// left, the amounts to pay, the faults and the pending notes in the same object. The writer is
// started before block 0 here, while MapearSpedFiscal starts it after. The sums for block M grow
// with each document, so the items need not be kept.
void MapearSpedContribuicoes(sp::TVORaSPEDPisCofins& s, TDados& dados, const CamposSped& c, ApuracaoSped& apuracao,
                             const std::function<void(int, int)>& progresso)
{
    using namespace sp;
    const Fontes f = lerFontes(dados, c);
    s.SetDT_INI(c.dtIni);
    s.SetDT_FIN(c.dtFim);
    s.IniciaGeracao();
    TRegistro0000& r = s.Bloco_0.Registro0000New();
    r.COD_VER = VersaoSpedContribuicoes(c.dtIni);
    r.TIPO_ESCRIT = c.substituto() ? TVORaTipoEscrit::tpEscrRetificadora : TVORaTipoEscrit::tpEscrOriginal;
    if (c.substituto())
        r.NUM_REC_ANTERIOR = c.Recibo.trimmed();
    r.NOME = f.e("RAZAO");
    r.CNPJ = TDadosSped::Digitos(f.e("CNPJ"));
    r.UF = f.e("UF");
    r.COD_MUN = f.empresa.value(QStringLiteral("ID_CIDADE")).toInt();
    r.IND_NAT_PJ = TVORaIndNatPJ::indNatPJSocEmpresariaGeral;
    const QString ativ = f.cfg("IND_ATIV");
    // A setting other than P, C or O, or none, is written as industrial. The ICMS/IPI mapper reads
    // the same column the other way round, looking for "I" and taking the rest as others, so a new
    // activity code has to be weighed in both.
    r.IND_ATIV = ativ == u"P" ? TVORaIndAtiv::indAtivPrestadorServico : ativ == u"C" ? TVORaIndAtiv::indAtivComercio
        : ativ == u"O"                                                               ? TVORaIndAtiv::indAtivoOutros
                                                                                     : TVORaIndAtiv::indAtivIndustrial;
    s.Bloco_0.Registro0001New().IND_MOV = c.SemMovimento ? TVORaIndMov::imSemDados : TVORaIndMov::imComDados;
    s.Bloco_C.RegistroC001New().IND_MOV = c.SemMovimento ? TVORaIndMov::imSemDados : TVORaIndMov::imComDados;
    // Ends after the opening registers of blocks 0 and C, so the figures in apuracao stay as the
    // caller passed them.
    if (c.SemMovimento)
        return;
    contador(s.Bloco_0.Registro0100New(), f);
    TRegistro0110& reg = s.Bloco_0.Registro0110New();
    // Settings that are missing or unknown fall to the last choice of each test: non-cumulative,
    // direct appropriation, basic rate and cash basis. COD_INC_TRIB matters beyond this register,
    // since it also sets up the assessment below.
    const QString inc = f.cfg("COD_INC_TRIB"), apro = f.cfg("IND_APRO_CRED"), cont = f.cfg("COD_TIPO_CONT"), cum = f.cfg("IND_REG_CUM");
    reg.COD_INC_TRIB = inc == u"2" ? TVORaCodIncTrib::codEscrOpIncCumulativo : inc == u"3" ? TVORaCodIncTrib::codEscrOpIncAmbos
                                                                                           : TVORaCodIncTrib::codEscrOpIncNaoCumulativo;
    reg.IND_APRO_CRED = apro == u"2" ? TVORaIndAproCred::indMetodoDeRateioProporcional : TVORaIndAproCred::indMetodoApropriacaoDireta;
    reg.COD_TIPO_CONT = cont == u"2" ? TVORaCodTipoCont::codIndTipoAliqEspecificas : TVORaCodTipoCont::codIndTipoConExclAliqBasica;
    reg.IND_REG_CUM = cum == u"2" ? TVORaIndRegCum::codRegimeCompetEscritConsolidada
        : cum == u"9"             ? TVORaIndRegCum::codRegimeCompetEscritDetalhada
                                  : TVORaIndRegCum::codRegimeCaixa;
    TRegistro0140& est = s.Bloco_0.Registro0140New();
    est.COD_EST = QString::number(c.Empresa);
    est.NOME = f.e("RAZAO");
    est.CNPJ = TDadosSped::Digitos(f.e("CNPJ"));
    est.UF = f.e("UF");
    est.IE = TDadosSped::Digitos(f.e("IE"));
    est.COD_MUN = r.COD_MUN;
    est.IM = f.e("IM");
    cadastros<TBloco_0, TVORaTipoItem>(s.Bloco_0, dados, c, f, false);
    TRegistro0500& conta = s.Bloco_0.Registro0500New();
    conta.DT_ALT = c.dtIni;
    conta.COD_NAT_CC = TVORaNaturezaConta::ncgAtivo;
    conta.IND_CTA = TVORaIndCTA::indCTASintetica;
    conta.NIVEL = QStringLiteral("0");
    // The one account of the file. The C170 and C175 registers name "01" as their account, so this
    // code and those must change together.
    conta.COD_CTA = QStringLiteral("01");
    conta.NOME_CTA = f.e("RAZAO");
    conta.COD_CTA_REF = QStringLiteral("0");
    conta.CNPJ_EST = est.CNPJ;

    // Opens the establishment under which the C100 registers follow, so it comes before the
    // documents are read. Its CNPJ is the one written in 0140.
    TRegistroC010& estC = s.Bloco_C.RegistroC010New();
    estC.CNPJ = est.CNPJ;
    estC.IND_ESCRI = TVORaIndEscrituracao::IndEscriIndividualizado;

    // Block M is kept as running totals while the lines are written.
    using Tributo = ApuracaoContribuicoes::Tributo;
    ApuracaoContribuicoes apuracaoPc(reg.COD_INC_TRIB);
    // Earlier credits enter before the month's lines and are settled when blocks M and 1 are
    // filled.
    for (const auto& a : apuracao.creditosAnteriores)
        apuracaoPc.creditoAnterior(a);
    // Block 0 is complete: block C goes to the file a page of documents at a time.
    TDadosSped& sped = TDadosSped::global(dados);
    Andamento andamento(sped, c, progresso, [&s] { s.WriteBloco_C(false); });
    ConferenciaDasLinhas conferencia(dados, c.Empresa, true);
    // A coupon's lines go only into its consolidations (C175): its sums stand for them.
    const TDadosSped::SomaBasta somaBasta = [&conferencia](const Documento& d, const Item& i) { return !conferencia.temFaltas(d, i); };
    sped.LerDocumentos(
        c.dtIni, c.dtFim, c.Empresa, [&](const Documento& d) {
            TRegistroC100& n = s.Bloco_C.RegistroC100New();
            if (documento<TRegistroC100, TVORaIndTipoOper, TVORaEmitente, TVORaCodSit>(n, d)) {
                n.IND_PGTO = TVORaIndPgto::tpSemPagamento;
                n.IND_FRT = static_cast<TVORaIndFrt>(9); // printed as its number
            }
            // A document whose operation is neither "0" nor "1" gets no item registers and stays
            // out of the assessment, but its lines are still summed and compared with its totals.
            const bool comItens = d.indOper == u"0" || d.indOper == u"1";
            const bool saida = d.indOper == u"1";
            // An NFC-e is consolidated by CFOP, codes and rates (C175), not item by item.
            const bool cupom = d.codMod == u"65";
            struct Consolidado {
                Currency opr, desc, bcPis, bcCofins;
            };
            // Lines are merged when CFOP, both codes and both rates agree, with rates as raw
            // integers and one that is not positive counted as 0. Two lines of 5102/01/01 at the
            // same rates worth 10.00 and 20.00 become one C175 of 30.00; another rate opens a
            // second one. The map starts empty for each document.
            QMap<std::tuple<QString, QString, QString, qint64, qint64>, Consolidado> c175;
            int num = 0;
            SomaDocumento soma;
            for (const Item& i : d.itens)
                conferencia.linha(d, i);
            for (const Item* p : naOrdem(d)) {
                const Item& i = *p;
                soma.opr += i.vlOpr;
                soma.bc += i.bcIcms;
                soma.icms += i.icms;
                soma.linhas = true;
                if (!comItens)
                    continue;
                const bool pis = i.aliqPis > Currency(), cofins = i.aliqCofins > Currency();
                // Revenue is the item net of its discount: 100.00 less 10.00 is 90.00. Coupons
                // reach the same figure from their consolidated sums further down.
                const Currency receita = i.vlItem - i.vlDesc;
                if (cupom) {
                    Consolidado& k = c175[{i.cfop, i.cstPis, i.cstCofins, pis ? i.aliqPis.raw() : 0, cofins ? i.aliqCofins.raw() : 0}];
                    k.opr += i.vlItem;
                    k.desc += i.vlDesc;
                    k.bcPis += pis ? i.bcPis : Currency();
                    k.bcCofins += cofins ? i.bcCofins : Currency();
                    // The coupon's line skips both the C170 and the assessment. Its consolidations
                    // are assessed after the loop, and adding the line here as well would count
                    // the sale twice.
                    continue;
                }
                TRegistroC170& it = s.Bloco_C.RegistroC170New();
                itemComum(it, i, ++num);
                it.QTD = i.qtd;
                it.CST_ICMS = CstIcmsContribuicoes(i.cstIcms);
                it.IND_APUR = TVORaApuracaoIPI::iaVazio;
                it.CST_IPI = CstIpiContribuicoes(i.cstIpi);
                it.CST_PIS = static_cast<TVORaCstPis>(OrdinalCstPisCofins(i.cstPis));
                it.CST_COFINS = static_cast<TVORaCstCofins>(OrdinalCstPisCofins(i.cstCofins));
                it.VL_BC_PIS = pis ? i.bcPis.toDouble() : 0.0;
                it.ALIQ_PIS_PERC = pis ? i.aliqPis.toDouble() : 0.0;
                it.VL_PIS = pis ? i.pis.toDouble() : 0.0;
                it.VL_BC_COFINS = cofins ? i.bcCofins.toDouble() : 0.0;
                it.ALIQ_COFINS_PERC = cofins ? i.aliqCofins.toDouble() : 0.0;
                it.VL_COFINS = cofins ? i.cofins.toDouble() : 0.0;
                it.COD_CTA = QStringLiteral("01");
                // PIS and COFINS are added separately, each with its own code, base and rate,
                // since a line may be taxed by one and not by the other.
                apuracaoPc.somar(Tributo::Pis, i.cstPis, i.cfop, receita, pis ? i.bcPis : Currency(), pis ? i.aliqPis : Currency());
                apuracaoPc.somar(Tributo::Cofins, i.cstCofins, i.cfop, receita, cofins ? i.bcCofins : Currency(), cofins ? i.aliqCofins : Currency());
                // An entry whose CFOP is classed as a taxed return is given to somarDevolucao on
                // top of somar, once for each tax. The test on saida keeps exits out.
                if (!saida && ApuracaoContribuicoes::naturezaDoCredito(i.cfop) == TVORaNatBcCred::bccDevolucaoSujeita) {
                    apuracaoPc.somarDevolucao(Tributo::Pis, i.bcPis, i.aliqPis);
                    apuracaoPc.somarDevolucao(Tributo::Cofins, i.bcCofins, i.aliqCofins);
                }
            }
            conferirTotais(d, soma, apuracao.erros);
            for (auto it = c175.cbegin(); it != c175.cend(); ++it) {
                const auto& [cfop, cstPis, cstCofins, aliqPis, aliqCofins] = it.key();
                const Consolidado& k = it.value();
                TRegistroC175& cons = s.Bloco_C.RegistroC175New();
                cons.CFOP = cfop;
                cons.VL_OPR = k.opr.toDouble();
                cons.VL_DESC = k.desc.toDouble();
                cons.CST_PIS = static_cast<TVORaCstPis>(OrdinalCstPisCofins(cstPis));
                cons.VL_BC_PIS = k.bcPis.toDouble();
                cons.ALIQ_PIS = Currency::fromRaw(aliqPis).toDouble();
                // Worked out from the summed base and the rate, not from the tax of the lines, so
                // the register agrees with its own base and rate. COFINS below is done in the same
                // way.
                cons.VL_PIS = ApuracaoContribuicoes::valorDaAliquota(k.bcPis, Currency::fromRaw(aliqPis)).toDouble();
                cons.CST_COFINS = static_cast<TVORaCstCofins>(OrdinalCstPisCofins(cstCofins));
                cons.VL_BC_COFINS = k.bcCofins.toDouble();
                cons.ALIQ_COFINS = Currency::fromRaw(aliqCofins).toDouble();
                cons.VL_COFINS = ApuracaoContribuicoes::valorDaAliquota(k.bcCofins, Currency::fromRaw(aliqCofins)).toDouble();
                cons.COD_CTA = QStringLiteral("01");
                // One entry for the whole consolidation, with the net revenue as opr less desc, in
                // place of the per-line entries the loop left out for coupons.
                apuracaoPc.somar(Tributo::Pis, cstPis, cfop, k.opr - k.desc, k.bcPis, Currency::fromRaw(aliqPis));
                apuracaoPc.somar(Tributo::Cofins, cstCofins, cfop, k.opr - k.desc, k.bcCofins, Currency::fromRaw(aliqCofins));
            }
            // Last step of the document, since a full page sends block C to the file and lets its
            // registers go.
            andamento.documentoEscrito();
        },
        somaBasta);
    andamento.fim();
    apuracao.faltasDasLinhas = conferencia.erros();

    // Block M from the totals; block 1 controls the credits of earlier months.
    apuracaoPc.preencher(s.Bloco_M, c.dtIni);
    apuracaoPc.preencherControle(s.Bloco_1);
    apuracao.pendencias << apuracaoPc.pendencias;
    apuracao.pisARecolher = apuracaoPc.aRecolher(Tributo::Pis);
    apuracao.cofinsARecolher = apuracaoPc.aRecolher(Tributo::Cofins);
    apuracao.creditos = apuracaoPc.creditosAoFim();
    // Presumed profit on a cash basis declares the revenue received (F500), which the documents
    // of the month do not give.
    if (reg.COD_INC_TRIB != TVORaCodIncTrib::codEscrOpIncNaoCumulativo && reg.IND_REG_CUM == TVORaIndRegCum::codRegimeCaixa)
        apuracao.pendencias << QStringLiteral("Regime cumulativo pelo caixa: as receitas recebidas no mês (registro F500) não são apuradas "
                                              "pelo sistema; o contador as informa.");
}

} // namespace quorel
