/*
 * Saves a small month through each tax writer with the given texts and returns the structural
 * faults found as messages. conferirTextoNosArquivos drives it: gravar fills a SPED writer, saves
 * it and reads the lines back, and conferirSped compares them with a model saved from plain words
 * and recounts the totals. conferirSintegra uses no model; it builds fixed-width records in memory
 * and checks their bytes. The SPED models are made on the first call and kept for the life of the
 * process.
 */
#pragma once
// Typed text in the three tax files (the fuzz target fuzz_sped_campos and its unit test share
// it): a month of each writer is written twice, once with plain words in every free-text field
// (names, addresses, descriptions, the receipt of the file being replaced) and once with the texts
// given. Whatever the texts, the second file must have the first one's lines, each with the same
// register and number of fields (SPED) or the same width (Sintegra), and its closing counts (9900,
// X990, 9999) must count what it holds. No gtest here: the fuzz build has none.
#include "base/errors.h"
#include "bookkeeping/sintegra.h"
#include "bookkeeping/spedfiscal.h"
#include "bookkeeping/spedpiscofins.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

namespace quorel::testes {

// The texts cut from arbitrary bytes: chunks between zero bytes, read as UTF-8; at least one.
inline QStringList textosDosBytes(const QByteArray& bytes)
{
    QStringList r;
    // Adjacent zero bytes give an empty text between them: "ab", zero, zero, "c" gives three
    // texts. Empty input gives one empty text, and bytes that are not valid UTF-8 become
    // replacement characters.
    for (const QByteArray& p : bytes.split('\0'))
        r << QString::fromUtf8(p);
    return r;
}

namespace texto_nos_arquivos {

using Textos = std::function<QString(int)>;

inline QStringList linhasDe(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Latin-1 turns each byte into one character, so nothing is lost whatever code page wrote the
    // file. Only the pair CR LF splits: a lone CR or LF stays inside its line.
    QStringList l = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    // The CR LF that ends the last line leaves one empty chunk after the split; a further blank
    // line would still count.
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

// Fills November 2026 from the texts numbered 0 to 12. Everything else is fixed, so a difference
// between two files filled here comes from the texts alone.
inline void mesFiscal(spedfiscal::TVORaSPEDFiscal& s, const Textos& t)
{
    s.SetDT_INI(QDate(2026, 11, 1));
    s.SetDT_FIN(QDate(2026, 11, 30));
    spedfiscal::TRegistro0000& r = s.Bloco_0.Registro0000New();
    r.COD_VER = spedfiscal::TVORaVersaoLeiauteSPEDFiscal::vlVersao116;
    r.NOME = t(0);
    r.CNPJ = QStringLiteral("11222333000181");
    r.UF = QStringLiteral("PR");
    r.IE = QStringLiteral("1015495185");
    r.COD_MUN = 4106902;
    r.IND_PERFIL = spedfiscal::TVORaIndPerfil::pfPerfilA;
    r.IND_ATIV = spedfiscal::TVORaIndAtiv::atOutros;
    s.Bloco_0.Registro0001New().IND_MOV = spedfiscal::TVORaIndMov::imComDados;
    spedfiscal::TRegistro0005& e = s.Bloco_0.Registro0005New();
    e.FANTASIA = t(1);
    e.CEP = QStringLiteral("80010000");
    e.ENDERECO = t(2);
    e.NUM = QStringLiteral("100");
    e.COMPL = t(3);
    e.BAIRRO = t(4);
    spedfiscal::TRegistro0100& c = s.Bloco_0.Registro0100New();
    c.NOME = t(5);
    c.CPF = QStringLiteral("12345678909");
    c.CRC = QStringLiteral("PR-1");
    c.ENDERECO = t(6);
    c.COD_MUN = 4106902;
    spedfiscal::TRegistro0150& p = s.Bloco_0.Registro0150New();
    p.COD_PART = QStringLiteral("F1");
    p.NOME = t(7);
    p.COD_PAIS = QStringLiteral("01058");
    p.CNPJ = QStringLiteral("76676436000167");
    p.COD_MUN = 4106902;
    p.ENDERECO = t(8);
    p.BAIRRO = t(9);
    spedfiscal::TRegistro0190& u = s.Bloco_0.Registro0190New();
    u.UNID = QStringLiteral("UN");
    u.DESCR = t(10);
    spedfiscal::TRegistro0200& i = s.Bloco_0.Registro0200New();
    i.COD_ITEM = QStringLiteral("001");
    i.DESCR_ITEM = t(11);
    i.UNID_INV = QStringLiteral("UN");
    i.COD_NCM = QStringLiteral("09012100");
    s.Bloco_C.RegistroC001New().IND_MOV = spedfiscal::TVORaIndMov::imComDados;
    spedfiscal::TRegistroC100& n = s.Bloco_C.RegistroC100New();
    n.IND_OPER = spedfiscal::TVORaIndOper::tpEntradaAquisicao;
    n.IND_EMIT = spedfiscal::TVORaIndEmit::edTerceiros;
    // The participant declared in the 0150 record above; C170 likewise names the item of 0200 and
    // the unit of 0190, so change such a code in both places.
    n.COD_PART = QStringLiteral("F1");
    n.COD_MOD = QStringLiteral("55");
    n.SER = QStringLiteral("1");
    n.NUM_DOC = QStringLiteral("123");
    n.DT_DOC = QDate(2026, 11, 5);
    n.DT_E_S = QDate(2026, 11, 6);
    spedfiscal::TRegistroC170& it = s.Bloco_C.RegistroC170New();
    it.NUM_ITEM = QStringLiteral("1");
    it.COD_ITEM = QStringLiteral("001");
    it.DESCR_COMPL = t(12);
    it.UNID = QStringLiteral("UN");
    it.CST_ICMS = QStringLiteral("000");
    it.CFOP = QStringLiteral("1102");
    s.Bloco_E.RegistroE001New().IND_MOV = spedfiscal::TVORaIndMov::imComDados;
    spedfiscal::TRegistroE100& ap = s.Bloco_E.RegistroE100New();
    ap.DT_INI = QDate(2026, 11, 1);
    ap.DT_FIN = QDate(2026, 11, 30);
    s.Bloco_E.RegistroE110New();
}

// Fills March 2023 from the texts numbered 0 to 6, with the same fixed values on each call.
inline void mesContribuicoes(spedpiscofins::TVORaSPEDPisCofins& s, const Textos& t)
{
    s.SetDT_INI(QDate(2023, 3, 1));
    s.SetDT_FIN(QDate(2023, 3, 31));
    spedpiscofins::TRegistro0000& r = s.Bloco_0.Registro0000New();
    r.COD_VER = spedpiscofins::TVORaCodVer::vlVersao310;
    r.TIPO_ESCRIT = spedpiscofins::TVORaTipoEscrit::tpEscrRetificadora;
    r.NUM_REC_ANTERIOR = t(0);
    r.IND_SIT_ESP = spedpiscofins::TVORaIndSitEsp::indNenhum;
    r.NOME = t(1);
    r.CNPJ = QStringLiteral("11222333000181");
    r.UF = QStringLiteral("PR");
    r.COD_MUN = 4106902;
    r.IND_NAT_PJ = spedpiscofins::TVORaIndNatPJ::indNatPJSocEmpresariaGeral;
    r.IND_ATIV = spedpiscofins::TVORaIndAtiv::indAtivComercio;
    s.Bloco_0.Registro0001New().IND_MOV = spedpiscofins::TVORaIndMov::imComDados;
    spedpiscofins::TRegistro0140& e = s.Bloco_0.Registro0140New();
    e.COD_EST = QStringLiteral("1");
    e.NOME = t(2);
    // r is read again after other records were created, so the reference given by Registro0000New
    // has to stay good while the block grows.
    e.CNPJ = r.CNPJ;
    e.UF = QStringLiteral("PR");
    e.IE = QStringLiteral("1015495185");
    e.COD_MUN = 4106902;
    spedpiscofins::TRegistro0150& p = s.Bloco_0.Registro0150New();
    p.COD_PART = QStringLiteral("F1");
    p.NOME = t(3);
    p.COD_PAIS = QStringLiteral("01058");
    p.CNPJ = QStringLiteral("76676436000167");
    p.COD_MUN = 4106902;
    p.ENDERECO = t(4);
    spedpiscofins::TRegistro0190& u = s.Bloco_0.Registro0190New();
    u.UNID = QStringLiteral("UN");
    u.DESCR = t(5);
    spedpiscofins::TRegistro0200& i = s.Bloco_0.Registro0200New();
    i.COD_ITEM = QStringLiteral("001");
    i.DESCR_ITEM = t(6);
    i.UNID_INV = QStringLiteral("UN");
    s.Bloco_C.RegistroC001New().IND_MOV = spedpiscofins::TVORaIndMov::imComDados;
    s.Bloco_C.RegistroC010New().CNPJ = r.CNPJ;
    spedpiscofins::TRegistroC100& n = s.Bloco_C.RegistroC100New();
    n.IND_OPER = spedpiscofins::TVORaIndTipoOper::tpSaidaPrestacao;
    n.COD_MOD = QStringLiteral("65");
    n.SER = QStringLiteral("1");
    n.NUM_DOC = QStringLiteral("10");
    n.DT_DOC = QDate(2023, 3, 10);
}

// The lines of a writer's file, written into a folder of its own. A refusal (the writers raise
// on a value they cannot write) gives no lines.
template <class W>
QStringList gravar(const std::function<void(W&)>& preencher)
{
    // The folder is removed with its contents when dir goes out of scope, so the lines are read
    // back before the function returns.
    QTemporaryDir dir;
    W s;
    s.OnError = [](const QString&) {};
    s.SetArquivo(dir.filePath(QStringLiteral("efd.txt")));
    try {
        preencher(s);
        s.SaveFileTXT();
    } catch (const Erro&) {
        // conferirSped turns this empty list into faults (a wrong number of lines, no 9999), so a
        // refusal is reported as well.
        return {};
    }
    return linhasDe(dir.filePath(QStringLiteral("efd.txt")));
}

// The faults of a file whose structure must be the model's.
inline QStringList conferirSped(const char* nome, const QStringList& modelo, const QStringList& linhas)
{
    QStringList f;
    const QString arquivo = QString::fromLatin1(nome);
    if (modelo.isEmpty()) return {arquivo + QStringLiteral(": o modelo não foi gravado")};
    if (linhas.size() != modelo.size())
        f << arquivo + QStringLiteral(": %1 linhas em vez de %2").arg(linhas.size()).arg(modelo.size());
    QMap<QString, int> porRegistro;
    for (qsizetype k = 0; k < linhas.size(); ++k) {
        const QString& l = linhas[k];
        // Each line begins with the delimiter, so section 0 is empty and the register is section
        // 1: "|0190|UN|TEXTO 10|" gives "0190".
        const QString reg = l.section(u'|', 1, 1);
        porRegistro[reg]++;
        if (k < modelo.size()) {
            const QString& m = modelo[k];
            // The bars stand for the number of fields: the 0190 line above has four, and a bar
            // kept from a typed text would make five.
            if (reg != m.section(u'|', 1, 1) || l.count(u'|') != m.count(u'|'))
                f << arquivo + QStringLiteral(": linha %1 \"%2\" em vez do leiaute de \"%3\"").arg(k + 1).arg(l, m);
        }
    }
    // A second pass, because a 9900 line may count a register that comes after it, such as 9999,
    // and porRegistro must be complete by then.
    for (const QString& l : linhas) {
        // "|9900|0150|1|" says that register 0150 has one line: section 2 is looked up and section
        // 3 compared. A register not in the file counts as 0.
        if (l.startsWith(u"|9900|") && l.section(u'|', 3, 3).toInt() != porRegistro.value(l.section(u'|', 2, 2)))
            f << arquivo + QStringLiteral(": contagem errada em \"%1\"").arg(l);
        // Matches the line that closes a block, such as "|C990|12|", and captures the block's
        // character and its count. A 9900 line does not match, since its register ends in 900.
        static const QRegularExpression fecho(QStringLiteral("^\\|([0-9A-Z])990\\|(\\d+)\\|$"));
        const auto m = fecho.match(l);
        if (m.hasMatch()) {
            int n = 0;
            // The block is the first character after the bar; the closing line counts itself.
            for (const QString& x : linhas)
                if (x.mid(1, 1) == m.captured(1)) ++n;
            if (m.captured(2).toInt() != n) f << arquivo + QStringLiteral(": contagem errada em \"%1\"").arg(l);
        }
    }
    if (linhas.isEmpty() || !linhas.last().startsWith(u"|9999|") || linhas.last().section(u'|', 2, 2).toInt() != linhas.size())
        f << arquivo + QStringLiteral(": o 9999 não conta as %1 linhas").arg(linhas.size());
    return f;
}

// textos must not be empty, because the index is taken modulo its size.
inline QStringList conferirSintegra(const QStringList& textos)
{
    const auto t = [&textos](int k) { return textos[k % textos.size()]; };
    ArquivoSintegra a;
    const QDate ini(2024, 3, 1), fim(2024, 3, 31);
    try {
        a.acrescentar(GeraReg10(QStringLiteral("11222333000181"), QStringLiteral("1015495185"), t(0), QStringLiteral("PR"), t(1),
                                QStringLiteral("4133334444"), QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("1"), ini, fim));
        a.acrescentar(GeraReg11(t(2), QStringLiteral("100"), t(3), t(4), QStringLiteral("80010000"), t(5), QStringLiteral("4133334444")));
        a.acrescentar(GerarReg75(ini, fim, QStringLiteral("1"), QStringLiteral("09012100"), t(6), t(7), 0, 18, 0, 0));
        a.acrescentarReg90(GerarReg90(QStringLiteral("11222333000181"), QStringLiteral("1015495185"), 0, 0, 0, 0, 0, 0, 0, 1));
    } catch (const Erro&) {
        return {QStringLiteral("Sintegra: um texto digitado recusou a linha")};
    }
    QStringList f;
    // Splitting on LF alone leaves the CR on each chunk, hence the width plus one below. A line
    // feed kept from a text would give a chunk too many.
    const QList<QByteArray> linhas = a.bytes().split('\n');
    // Every line ends in CR LF: the last chunk after the split is empty.
    if (linhas.size() != a.quantidade() + 1 || !linhas.last().isEmpty())
        f << QStringLiteral("Sintegra: %1 linhas nos bytes, %2 escritas").arg(linhas.size() - 1).arg(a.quantidade());
    for (qsizetype k = 0; k + 1 < linhas.size(); ++k) {
        const QByteArray& l = linhas[k];
        if (l.size() != kLarguraSintegra + 1 || !l.endsWith('\r'))
            f << QStringLiteral("Sintegra: linha %1 de %2 bytes").arg(k + 1).arg(l.size());
        // Stops before the final CR, itself a control character. The cast matters where char is
        // signed: an accented letter's byte would be negative and pass for less than 0x20.
        for (qsizetype p = 0; p + 1 < l.size(); ++p)
            if (static_cast<unsigned char>(l[p]) < 0x20 || l[p] == 0x7F)
                f << QStringLiteral("Sintegra: linha %1 com um caractere de controle na posição %2").arg(k + 1).arg(p + 1);
    }
    f << conferirLinhasSintegra(a.linhas());
    return f;
}

} // namespace texto_nos_arquivos

// The faults the texts cause in the three files; empty when every file keeps its structure.
inline QStringList conferirTextoNosArquivos(const QStringList& textos)
{
    using namespace texto_nos_arquivos;
    // A different text for each field, with no bar or control character in it: field 7 gets "TEXTO
    // 7".
    const Textos simples = [](int k) { return QStringLiteral("TEXTO %1").arg(k); };
    // Fewer texts than fields are used again in turn: with two texts, field 12 gets the first and
    // field 3 the second.
    const Textos dados = [&textos](int k) { return textos.isEmpty() ? QString() : textos[k % textos.size()]; };
    // Saved once, which holds because simples does not depend on the argument. A model that failed
    // stays empty, and each later call reports it.
    static const QStringList modeloFiscal = gravar<spedfiscal::TVORaSPEDFiscal>([&](auto& s) { mesFiscal(s, simples); });
    static const QStringList modeloContribuicoes = gravar<spedpiscofins::TVORaSPEDPisCofins>([&](auto& s) { mesContribuicoes(s, simples); });
    QStringList f = conferirSped("EFD ICMS/IPI", modeloFiscal, gravar<spedfiscal::TVORaSPEDFiscal>([&](auto& s) { mesFiscal(s, dados); }));
    f << conferirSped("EFD-Contribuições", modeloContribuicoes,
                      gravar<spedpiscofins::TVORaSPEDPisCofins>([&](auto& s) { mesContribuicoes(s, dados); }));
    // conferirSintegra divides by the size of its list, so an empty one becomes a single empty
    // text.
    f << conferirSintegra(textos.isEmpty() ? QStringList {QString()} : textos);
    return f;
}

} // namespace quorel::testes
