/*
 * Judges whether a SPED run can be declared as the database holds it, and words what is wrong.
 * While the mapping reads the month, ConferenciaDasLinhas judges the lines by their combination of
 * codes, through FaltasDaLinha, and counts the faults by product. Its list must be complete before
 * ConferirExecucao runs, since that function takes it as an argument and adds the faults of the
 * company and of the unsent coupons. FaltasDoContador stands apart: it is asked before the run
 * starts, and its answer stops the run. Nothing here writes to the database.
 */
#include "desks/bookkeeping/sped_conferencia.h"

#include "app/data/dados.h"
#include "base/dinheiro.h"
#include "desks/bookkeeping/dados_sped.h"
#include "fiscal/core/tables/estados.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>

namespace quorel {

namespace {

// A null column comes back as an empty string, so callers need test no more than isEmpty().
QString texto(const QSqlQuery& q, int i) { return q.value(i).toString().trimmed(); }

// The faults of one kind on one product: the first document and how many carry it.
struct Falta {
    QString documento, item, campo, texto;
    int vezes = 0;
};

QString textoDaFalta(const Falta& f)
{
    // `vezes` counts the first item too: 1 adds nothing, 2 gives " e mais 1 item", 5 gives " e
    // mais 4 itens".
    const QString mais = f.vezes > 1 ? QStringLiteral(" e mais %1 %2").arg(f.vezes - 1).arg(f.vezes == 2 ? QStringLiteral("item") : QStringLiteral("itens"))
                                     : QString();
    // One arg() call with all five texts replaces the markers in a single pass, so a "%1" inside a
    // product's description is not taken for a marker.
    return QStringLiteral("%1%2, item %3, %4: %5").arg(f.documento, mais, f.item, f.campo, f.texto);
}

} // namespace

// The codes must come trimmed, as they are compared whole. The ICMS, the CFOP, the PIS and the
// COFINS give at most one fault apiece, so a line has four at most.
QList<std::pair<QString, QString>> FaltasDaLinha(bool saida, bool propria, bool simples, bool cumulativo, bool contribuicoes, const QString& cfop,
                                                 const std::optional<QString>& tipoCfop, const QString& cstIcms, const QString& cstPis,
                                                 const QString& cstCofins, bool basePis, bool baseCofins)
{
    QList<std::pair<QString, QString>> f;
    static const QStringList codigosSn {"101", "102", "103", "201", "202", "203", "300", "400", "500", "900"};
    // One digit from 0 to 8, then a two-digit code of the list: "060" passes, "60" and "960" do
    // not.
    static const QRegularExpression padraoCst(QStringLiteral("^[0-8](00|10|20|30|40|41|50|51|60|70|90)$"));
    // The company's own document is held to the company's regime: under the Simples "102" passes
    // and "060" is a fault. A document issued by others may carry either kind of code, since the
    // issuer's regime need not be the company's.
    if (cstIcms.isEmpty())
        f.push_back({QStringLiteral("CST/CSOSN do ICMS"), QStringLiteral("vazio: cadastre a tributação do ICMS do produto")});
    else if (propria && simples && !codigosSn.contains(cstIcms))
        f.push_back({QStringLiteral("CSOSN do ICMS"),
                     QStringLiteral("\"%1\" não é um CSOSN: a empresa é do Simples Nacional e os seus documentos levam o CSOSN").arg(cstIcms)});
    else if (propria && !simples && !padraoCst.match(cstIcms).hasMatch())
        f.push_back({QStringLiteral("CST do ICMS"),
                     QStringLiteral("\"%1\" não é um CST: a empresa não é do Simples Nacional e os seus documentos levam o CST").arg(cstIcms)});
    else if (!propria && !codigosSn.contains(cstIcms) && !padraoCst.match(cstIcms).hasMatch())
        f.push_back({QStringLiteral("CST do ICMS"), QStringLiteral("\"%1\" não é um código de situação tributária").arg(cstIcms)});
    // No value means the table lacks the CFOP. With one, a TIPO other than "S" counts as entry, so
    // an exit document with such a CFOP is a fault.
    if (!tipoCfop)
        f.push_back({QStringLiteral("CFOP"), QStringLiteral("\"%1\" não está na tabela de CFOP").arg(cfop)});
    else if (saida != (*tipoCfop == u"S"))
        f.push_back({QStringLiteral("CFOP"), QStringLiteral("%1 é de %2 num documento de %3").arg(cfop, saida ? QStringLiteral("entrada") : QStringLiteral("saída"), saida ? QStringLiteral("saída") : QStringLiteral("entrada"))});
    if (!contribuicoes)
        return f;
    // The order of the tests picks the message: code 50 without base in a cumulative company is
    // reported for the regime, not for the base. The codes are compared as text, which for two
    // digits gives the same order as numbers.
    for (const auto& [cod, base, nome] : {std::tuple {cstPis, basePis, "PIS"}, std::tuple {cstCofins, baseCofins, "COFINS"}}) {
        const QString campo = QStringLiteral("CST do %1").arg(QString::fromLatin1(nome));
        if (cod.isEmpty())
            f.push_back({campo, QStringLiteral("vazio: nem o item nem o produto têm um CST de %1 (cadastre o CST de %1 do produto)").arg(saida ? QStringLiteral("saída") : QStringLiteral("entrada"))});
        else if ((cod == u"01" || cod == u"02") && !base)
            f.push_back({campo, QStringLiteral("%1 (tributável) sem base ou alíquota do %2").arg(cod, QString::fromLatin1(nome))});
        else if (cod >= u"50" && cod <= u"56" && cumulativo)
            f.push_back({campo, QStringLiteral("%1 dá crédito, e a empresa é do regime cumulativo, que não tem créditos").arg(cod)});
        else if (cod >= u"50" && cod <= u"56" && !base)
            f.push_back({campo, QStringLiteral("%1 (com crédito) sem base ou alíquota do %2").arg(cod, QString::fromLatin1(nome))});
    }
    return f;
}

ConferenciaDasLinhas::ConferenciaDasLinhas(TDados& dados, int Empresa, bool contribuicoes)
    : m_contribuicoes(contribuicoes)
{
    // A company that is not found reads as 0 and is judged as outside the Simples.
    m_simples = dados.Conexao.valor(QStringLiteral("SELECT CRT FROM EMPRESA WHERE CODIGO = ?"), {Empresa}).toInt() == 1;
    m_cumulativo = dados.Conexao.valor(QStringLiteral("SELECT TRIM(COD_INC_TRIB) FROM SPED_CONFIG WHERE FK_EMPRESA = ?"), {Empresa}).toString() == u"2";
    // The key is the plain number as text, so an item's CFOP is found when its trimmed text has
    // the same digits and nothing else.
    for (QSqlQuery f = dados.Conexao.executar(QStringLiteral("SELECT CODIGO, TIPO FROM CFOP")); f.next();)
        m_cfops.insert(QString::number(f.value(0).toInt()), texto(f, 1));
}

ConferenciaDasLinhas::Combinacao& ConferenciaDasLinhas::combinacao(const TDadosSped::Documento& d, const TDadosSped::Item& i)
{
    // Base and rate must both be above zero: a base of 100.00 with rate 0 counts as no base.
    const bool basePis = i.bcPis > Currency() && i.aliqPis > Currency(), baseCofins = i.bcCofins > Currency() && i.aliqCofins > Currency();
    Chave chave {d.indOper, d.indEmit, i.cfop.trimmed(), i.cstIcms.trimmed(), i.cstPis.trimmed(), i.cstCofins.trimmed(), basePis ? 1 : 0,
                 baseCofins ? 1 : 0};
    auto k = m_combinacoes.find(chave);
    if (k == m_combinacoes.end()) {
        Combinacao x;
        // This refers to the text inside `chave`, so it must not be used after the key is moved
        // into the map below.
        const QString& cfop = std::get<2>(chave);
        const auto tipo = m_cfops.constFind(cfop);
        x.faltas = FaltasDaLinha(d.indOper == u"1", d.indEmit == u"0", m_simples, m_cumulativo, m_contribuicoes, cfop,
                                 tipo == m_cfops.cend() ? std::nullopt : std::optional<QString>(*tipo), std::get<3>(chave),
                                 std::get<4>(chave), std::get<5>(chave), basePis, baseCofins);
        k = m_combinacoes.emplace(std::move(chave), std::move(x)).first;
    }
    // The reference stays good while other combinations are added, because std::map does not move
    // its elements.
    return k->second;
}

bool ConferenciaDasLinhas::temFaltas(const TDadosSped::Documento& d, const TDadosSped::Item& i)
{
    // Asking may add the combination to the map, but with no occurrences, so erros() lists nothing
    // for it.
    return d.codSit == u"00" && !combinacao(d, i).faltas.isEmpty();
}

void ConferenciaDasLinhas::linha(const TDadosSped::Documento& d, const TDadosSped::Item& i)
{
    if (d.codSit != u"00")
        return;
    Combinacao& x = combinacao(d, i);
    if (x.faltas.isEmpty())
        return;
    const QString produto = QString::number(i.produto);
    for (const auto& [campo, descricao] : x.faltas) {
        // The description is part of the name, so one product with two different wrong CFOPs gives
        // two entries.
        const QString nome = campo + u'|' + descricao + u'|' + produto;
        auto it = x.indice.constFind(nome);
        // The index keeps positions, not pointers, because push_back may move the elements of
        // `ordem`.
        if (it == x.indice.cend()) {
            it = x.indice.insert(nome, static_cast<int>(x.ordem.size()));
            x.ordem.push_back({nome, {NomeDoDocumento(d.marca, d.numDoc, d.ser), QStringLiteral("%1 (código %2)").arg(i.descricao.trimmed(), produto), campo, descricao, 0}});
        }
        // A new entry starts at 0 and is counted here, like the repeated ones.
        ++x.ordem[*it].second.vezes;
    }
}

QStringList ConferenciaDasLinhas::erros() const
{
    // A fault of one product found in two combinations is listed once, where it came first.
    QMap<QString, Falta> faltas;
    // QMap sorts by name, so the order of first appearance is kept apart.
    QStringList ordem;
    for (const auto& [chave, x] : m_combinacoes)
        for (const auto& [nome, o] : x.ordem) {
            // The same ICMS fault falls in two combinations when, say, the PIS codes differ: 3
            // items in one and 2 in the other add up to 5, under the first one's document.
            auto it = faltas.find(nome);
            if (it == faltas.end()) {
                it = faltas.insert(nome, {o.documento, o.item, o.campo, o.descricao, 0});
                ordem << nome;
            }
            it->vezes += o.vezes;
        }
    QStringList r;
    for (const QString& k : ordem)
        r << textoDaFalta(faltas.value(k));
    return r;
}

ConferenciaSped ConferirExecucao(TDados& dados, const CamposSped& c, bool contribuicoes, const QStringList& faltasDasLinhas)
{
    ConferenciaSped r;
    const int crt = dados.Conexao.valor(QStringLiteral("SELECT CRT FROM EMPRESA WHERE CODIGO = ?"), {c.Empresa}).toInt();
    const bool simples = crt == 1;
    const QString incidencia = dados.Conexao.valor(QStringLiteral("SELECT TRIM(COD_INC_TRIB) FROM SPED_CONFIG WHERE FK_EMPRESA = ?"), {c.Empresa}).toString();
    if (contribuicoes) {
        // An error and not a pending matter: GeracaoSped then saves the file under the
        // "_COM_ERROS" name or not at all.
        if (incidencia != u"1" && incidencia != u"2" && incidencia != u"3")
            r.erros << QStringLiteral("Empresa: a incidência tributária do PIS/COFINS (regime não cumulativo, cumulativo ou ambos) não está "
                                      "informada nas configurações do SPED da empresa.");
        if (simples)
            r.pendencias << QStringLiteral("A empresa é optante pelo Simples Nacional, dispensada da EFD-Contribuições: o arquivo declara "
                                           "apenas o que os documentos dizem.");
    }
    // A run without movement is still held to the regime checks above, but not to lines or
    // coupons.
    if (c.SemMovimento)
        return r;
    r.erros << faltasDasLinhas;

    // Coupons the month left unsent.
    QSqlQuery n = dados.Conexao.executar(
        QStringLiteral("SELECT NUMERO, SERIE, SITUACAO, CHAVE FROM NFCE_MASTER WHERE DATA_EMISSAO BETWEEN ? AND ? AND FKEMPRESA = ? "
                       "AND SITUACAO IN ('O', 'G', 'D') ORDER BY NUMERO"),
        {c.dtIni, c.dtFim, c.Empresa});
    QStringList contingencia, foraDoArquivo;
    while (n.next()) {
        const QString nome = QStringLiteral("%1 (série %2)").arg(texto(n, 0), texto(n, 1));
        // A contingency coupon with its key is in the file and merely pending; one without a key
        // joins those of situation G and D as an error.
        if (texto(n, 2) == u"O" && !texto(n, 3).isEmpty())
            contingencia << nome;
        else
            foraDoArquivo << nome + (texto(n, 2) == u"D" ? QStringLiteral(" em duplicidade") : QStringLiteral(" não transmitida"));
    }
    // At most ten names are written out: 12 coupons give the first ten and " e mais 2".
    const auto lista = [](const QStringList& l) {
        return l.size() <= 10 ? l.join(QStringLiteral(", ")) : QStringList(l.mid(0, 10)).join(QStringLiteral(", ")) + QStringLiteral(" e mais %1").arg(l.size() - 10);
    };
    if (!contingencia.isEmpty())
        r.pendencias << QStringLiteral("NFC-e emitidas em contingência e ainda não autorizadas, declaradas no arquivo: %1. Transmita-as "
                                       "(Fiscal > NFC-e, aba Contingência) e gere o arquivo de novo.")
                            .arg(lista(contingencia));
    if (!foraDoArquivo.isEmpty())
        r.erros << QStringLiteral("NFC-e do período que o arquivo não declara: %1. Transmita-as ou resolva-as antes de gerar.").arg(lista(foraDoArquivo));
    return r;
}

QStringList FaltasDoContador(TDados& dados, int contador)
{
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT NOME, CPF, CNPJ, CRC, COD_MUN FROM CONTADOR WHERE CODIGO = ?"), {contador});
    // GeracaoSped::contadorPronto compares this exact text to tell a missing accountant from an
    // incomplete one, so both must change together.
    if (!q.next())
        return {QStringLiteral("o cadastro do contador")};
    QStringList faltas;
    if (texto(q, 0).isEmpty())
        faltas << QStringLiteral("nome");
    const QString cpf = TDadosSped::Digitos(texto(q, 1)), cnpj = TDadosSped::Digitos(texto(q, 2));
    // Eleven digits are accepted in the CNPJ column too, for a CPF stored there.
    if (cpf.size() != 11 && cnpj.size() != 11 && cnpj.size() != 14)
        faltas << QStringLiteral("CPF ou CNPJ");
    if (texto(q, 3).isEmpty())
        faltas << QStringLiteral("CRC");
    const int municipio = q.value(4).toInt();
    // The code needs seven digits, and the first two must be a state's: 3550308 / 100000 gives 35.
    // An empty column reads as 0 and is listed as missing.
    if (municipio < 1000000 || municipio > 9999999 || CodigoParaUF(municipio / 100000).isEmpty())
        faltas << QStringLiteral("município");
    return faltas;
}

} // namespace quorel
