/*
 * Turns register lines into one text file and keeps the counts that its closing block reports.
 * Block writers pass lines through linha, where a handler may change them, while ContagemRegistros
 * adds them up by register type and QTD_LIN by block. The component base drives a run: iniciar
 * names a provisional file and hands it to the blocks with their settings, and the closing steps
 * collect entries in m_9900. escreverBloco9 turns those entries and the QTD_LIN totals into the
 * last lines, so it must run after the other blocks.
 */
#include "bookkeeping/sped.h"
#include "bookkeeping/spedfiscal_linha.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace quorel::sped {

QString MensagemSemPai(const char* registro, const char* pai)
{
    return QStringLiteral("O registro %1 deve ser filho do registro %2, e não existe nenhum %2 pai!")
        .arg(QString::fromLatin1(registro), QString::fromLatin1(pai));
}

// ---- Counts ----------------------------------------------------------------------------------

quint32 ContagemRegistros::chave(QStringView r)
{
    // Both overloads must pack a code to the same number, since a count added through one is read
    // through the other. Each character takes eight bits, the first ending up highest: "0150"
    // becomes 0x30313530.
    if (r.size() != 4) return kSemChave;
    quint32 k = 0;
    for (QChar c : r) {
        // A zero byte would be mistaken for the missing key: only printable ASCII is packed.
        if (c.unicode() <= 32 || c.unicode() >= 127) return kSemChave;
        k = (k << 8) | c.unicode();
    }
    return k;
}

quint32 ContagemRegistros::chave(const char* r)
{
    quint32 k = 0;
    int n = 0;
    for (; r[n] != '\0'; ++n) {
        const auto c = static_cast<unsigned char>(r[n]);
        // A fifth character stops here, before the shift could push the first one out of the 32
        // bits.
        if (n == 4 || c <= 32 || c >= 127) return kSemChave;
        k = (k << 8) | c;
    }
    return n == 4 ? k : kSemChave;
}

// The pointer is good only until the next append, which may move the list's storage, so callers
// use it at once.
int* ContagemRegistros::lugar(quint32 k)
{
    for (auto& e : m_itens)
        if (e.first == k) return &e.second;
    m_itens.append({k, 0});
    return &m_itens.last().second;
}

int ContagemRegistros::valor(QStringView registro) const
{
    const quint32 k = chave(registro);
    if (k == kSemChave) return m_outros.value(registro.toString());
    for (const auto& e : m_itens)
        if (e.first == k) return e.second;
    return 0;
}

void ContagemRegistros::somar(QStringView registro, int n)
{
    const quint32 k = chave(registro);
    if (k == kSemChave)
        m_outros[registro.toString()] += n;
    else
        *lugar(k) += n;
}

void ContagemRegistros::somar(const char* registro, int n)
{
    const quint32 k = chave(registro);
    if (k == kSemChave)
        m_outros[QString::fromLatin1(registro)] += n;
    else
        *lugar(k) += n;
}

// ---- Blocks ----------------------------------------------------------------------------------

void TVORaSPED::LimpaRegistros()
{
    DescartaLinhas();
    m_contagem.clear();
    QTD_LIN = 0;
}

void TVORaSPED::linha(QString texto, const TWriteRegistroEvent& on)
{
    if (on) on(texto);
    Add(std::move(texto));
}

void TVORaSPED::linha(const Linha& l, const TWriteRegistroEvent& on)
{
    if (on)
        linha(l.texto(), on);
    else
        AddLinha(l.vista());
}

void TVORaSPED::extra(const TWriteRegistroEvent& evento)
{
    if (!evento) return;
    QString l;
    evento(l);
    if (!l.isEmpty()) Add(l);
}

void TBlocoSoMoldura::WriteRegistroX001()
{
    linha(Linha(*this, m_letra + QStringLiteral("001")).N(static_cast<int>(IND_MOV)));
    ++QTD_LIN;
}

void TBlocoSoMoldura::WriteRegistroX990()
{
    // Counted before the line is built because X990 includes itself: after X001 alone, QTD_LIN
    // goes from 1 to 2 and the line says 2.
    ++QTD_LIN;
    linha(Linha(*this, m_letra + QStringLiteral("990")).N(QTD_LIN));
}

// ---- The file written aside ------------------------------------------------------------------

void ArquivoAoLado::Inicia(const QString& destino)
{
    const QFileInfo fi(destino);
    if (fi.exists() && !fi.isFile())
        throw EVORaSPEDException(QStringLiteral("\"%1\" não é um arquivo comum e não pode ser substituído!").arg(destino));
    m_destino = destino;
    // The provisional file sits in the target's own folder, so Conclui only has to rename it:
    // "/dados/efd.txt" is written as "/dados/.efd.txt.parcial". Batches are appended to it, so
    // what an interrupted run left under that name must go first.
    m_provisorio = fi.dir().filePath(QStringLiteral(".") + fi.fileName() + QStringLiteral(".parcial"));
    if (QFile::exists(m_provisorio)) QFile::remove(m_provisorio);
}

void ArquivoAoLado::Conclui()
{
    // An empty name means nothing is pending: when escreverBloco9 has already renamed the file,
    // the second call from gerar does nothing.
    if (m_provisorio.isEmpty()) return;
    // A generation whose blocks wrote nothing still leaves its (empty) file.
    if (!QFile::exists(m_provisorio)) {
        QFile vazio(m_provisorio);
        if (!vazio.open(QIODevice::WriteOnly))
            throw EVORaSPEDException(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(m_provisorio, vazio.errorString()));
    }
    // One rename replaces the old file: there is no moment without a file under the target's name.
    if (std::rename(QFile::encodeName(m_provisorio).constData(), QFile::encodeName(m_destino).constData()) != 0)
        throw EVORaSPEDException(QStringLiteral("Não foi possível substituir o arquivo \"%1\"!").arg(m_destino));
    // Cleared only once the rename has worked; after a failure Descarta still needs the name to
    // remove the file.
    m_provisorio.clear();
}

// After Conclui the name is empty, so this cannot remove a finished file.
void ArquivoAoLado::Descarta()
{
    if (!m_provisorio.isEmpty() && QFile::exists(m_provisorio)) QFile::remove(m_provisorio);
    m_provisorio.clear();
}

// ---- Component base --------------------------------------------------------------------------

TVORaSPEDComponente::TVORaSPEDComponente()
{
    m_path = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    if (!m_path.endsWith(u'/')) m_path += u'/';
    m_texto.SetLinhasBuffer(1000);
}

// A value with a slash is split: "notas/efd.txt" sets the name to "efd.txt" and passes "notas" to
// SetPath. A bare name leaves the path as it was.
void TVORaSPEDComponente::SetArquivo(const QString& valor)
{
    if (valor == m_arquivo) return;
    const QFileInfo fi(valor);
    m_arquivo = fi.fileName();
    if (valor.contains(u'/')) SetPath(fi.path());
}

void TVORaSPEDComponente::SetDT_INI(const QDate& d)
{
    m_dtIni = d;
    for (TVORaSPED* b : blocos())
        b->DT_INI = d;
    periodoDoArquivo(m_dtIni, m_dtFin);
}

void TVORaSPEDComponente::SetDT_FIN(const QDate& d)
{
    m_dtFin = d;
    for (TVORaSPED* b : blocos())
        b->DT_FIN = d;
    periodoDoArquivo(m_dtIni, m_dtFin);
}

// Must follow ArquivoAoLado::Inicia, which sets the provisional name copied here. It does not call
// LimpaRegistros, so that records filled before the generation started are still there to be
// written.
void TVORaSPEDComponente::prepararBloco(TVORaSPED& b)
{
    b.NomeArquivo = m_arquivoAoLado.Provisorio();
    b.SetLinhasBuffer(LinhasBuffer);
    b.Gravado = false;
    b.DescartaLinhas();
    b.Delimitador = m_delimitador;
    b.TrimString = TrimString;
    b.CurMascara = m_curMascara;
    b.ReplaceDelimitador = ReplaceDelimitador;
    b.SeparadorDecimal = m_separadorDecimal;
    b.OnError = OnError;
    b.DT_INI = m_dtIni;
    b.DT_FIN = m_dtFin;
    b.QTD_LIN = 0;
}

void TVORaSPEDComponente::iniciar(bool checarDataAtual)
{
    if (!m_dtIni.isValid()) falha(QStringLiteral("Informe a data inicial das informações contidas no arquivo!"));
    if (!m_dtFin.isValid()) falha(QStringLiteral("Informe a data final das informações contidas no arquivo!"));
    if (m_arquivo.trimmed().isEmpty() || m_path.trimmed().isEmpty())
        falha(QStringLiteral("Caminho ou nome do arquivo não informado!"));
    m_texto.NomeArquivo = m_path + m_arquivo;
    m_arquivoAoLado.Inicia(m_texto.NomeArquivo);
    // The old file stays until the new one is complete (ArquivoAoLado::Conclui).
    m_texto.Conteudo.clear();
    for (TVORaSPED* b : blocos())
        prepararBloco(*b);
    m_texto.OnError = OnError;
    m_texto.Check(m_dtIni.day() == 1,
                  QStringLiteral("CHECAGEM INICIAL: A data inicial deve corresponder ao primeiro dia do mês informado!"));
    m_texto.Check(m_dtIni <= m_dtFin, QStringLiteral("CHECAGEM INICIAL: A data final deve se maior que a data inicial!"));
    if (checarDataAtual) {
        const QDate hoje = QDate::currentDate();
        const QString formato = QStringLiteral("dd/MM/yyyy");
        m_texto.Check(m_dtFin <= hoje, QStringLiteral("CHECAGEM INICIAL: A data final \"%1\" não pode ser superior a data atual \"%2\"!").arg(m_dtFin.toString(formato), hoje.toString(formato)));
    }
    // Each date is tested against its own month only, so 1 January to 31 March passes. 28 February
    // passes in 2023 but not in 2024.
    m_texto.Check(m_dtFin.day() == m_dtFin.daysInMonth(),
                  QStringLiteral("CHECAGEM INICIAL: A data final deve corresponder ao último dia do mês informado!"));
    m_9900.clear();
    // Set last, so a start that raised is not taken for a started generation.
    m_iniciado = true;
}

void TVORaSPEDComponente::fecharBloco(TVORaSPED& b)
{
    b.WriteBuffer();
    b.Conteudo.clear();
    b.Gravado = true;
}

// Entries follow the order of `registros`, and the block must have written its lines first, as the
// counts come from them.
void TVORaSPEDComponente::registrarSeHouver(const TVORaSPED& b, const QStringList& registros)
{
    for (const QString& r : registros)
        if (const int n = b.Contagem(r); n > 0) registrar(r, n);
}

void TVORaSPEDComponente::escreverEtapa(TVORaSPED& b, const QString& letra, bool comDados, bool FechaBloco,
                                        const QStringList& tipos, const std::function<void()>& escreverAbertura,
                                        const std::function<void()>& escreverFecho)
{
    const bool fecha = FechaBloco || !comDados;
    escreverAbertura();
    if (fecha) {
        registrar(letra + QStringLiteral("001"), 1);
        // The counters add up over the portions and are read only at the closing step: portions of
        // 10 and 15 lines of one type give a single entry of 25.
        if (comDados) registrarSeHouver(b, tipos);
        registrar(letra + QStringLiteral("990"), 1);
        escreverFecho();
    }
    b.WriteBuffer();
    b.Conteudo.clear();
    b.Gravado = fecha;
}

void TVORaSPEDComponente::escreverMoldura(TBlocoSoMoldura& b)
{
    registrar(b.Letra() + QStringLiteral("001"), 1);
    b.WriteRegistroX001();
    registrar(b.Letra() + QStringLiteral("990"), 1);
    b.WriteRegistroX990();
}

void TVORaSPEDComponente::escreverBloco9(TVORaSPED& nove)
{
    registrar(QStringLiteral("9001"), 1);
    nove.Add(Linha(nove, QStringLiteral("9001")).N(0).texto());
    // This entry must exist before m_9900 is counted, so it holds 0 until the loop below fills it
    // in. 9990 and 9999 are listed ahead of their own lines for the same reason.
    registrar(QStringLiteral("9900"), 0);
    registrar(QStringLiteral("9990"), 1);
    registrar(QStringLiteral("9999"), 1);
    // 9900 counts itself: one line per entry.
    for (auto& e : m_9900)
        if (e.first == u"9900") e.second = static_cast<int>(m_9900.size());
    for (const auto& e : std::as_const(m_9900))
        nove.Add(Linha(nove, QStringLiteral("9900")).T(e.first).N(e.second).texto());
    // One 9001, the 9900 lines, then 9990 and 9999: 50 entries make 53 lines.
    const int linhas9 = 1 + static_cast<int>(m_9900.size()) + 2;
    nove.QTD_LIN = linhas9;
    nove.Add(Linha(nove, QStringLiteral("9990")).N(linhas9).texto());
    // The total is the lines the blocks wrote: a block left out counts 0.
    int total = 0;
    for (TVORaSPED* b : blocos())
        total += b->QTD_LIN;
    // When block 9 is in blocos(), the loop has already added it, because QTD_LIN was set above.
    // Otherwise it is added here: 200 lines in the other blocks and 53 in this one give 253.
    if (!blocos().contains(&nove)) total += linhas9;
    nove.Add(Linha(nove, QStringLiteral("9999")).N(total).texto());
    nove.WriteBuffer();
    nove.Conteudo.clear();
    nove.Gravado = true;
    // The file is complete: only now does it take the target's name.
    m_arquivoAoLado.Conclui();
}

void TVORaSPEDComponente::gerar(const std::function<void()>& escrever, const std::function<void()>& limpar)
{
    try {
        escrever();
        m_arquivoAoLado.Conclui();
    } catch (...) {
        m_arquivoAoLado.Descarta();
        limpar();
        throw;
    }
    // Outside the try, so a raise from limpar itself does not make it run twice.
    limpar();
}

} // namespace quorel::sped
