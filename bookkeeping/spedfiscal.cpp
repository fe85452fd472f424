/*
 * Writes the EFD ICMS/IPI text file in the block order 0, B, C, D, E, G, H, K, 1, 9. Each block
 * writer first calls the one before it, so asking for a later block brings in those still open,
 * and Gravado stops blocks 0 to 1 from being written twice. IniciaGeracao must come first.
 * SaveFileTXT runs the whole chain, but a caller may also start the generation, write block C in
 * portions and let SaveFileTXT finish.
 */
#include "bookkeeping/spedfiscal.h"
#include "bookkeeping/spedfiscal_linha.h"

#include <QFileInfo>

namespace quorel::spedfiscal {

using detalhe::Linha;

// The enum counts from 0 and the code from 1: value 0 gives "001" and value 9 gives "010".
QString CodVerToStr(TVORaVersaoLeiauteSPEDFiscal v)
{
    return QString::number(static_cast<int>(v) + 1).rightJustified(3, u'0');
}

QString IndPerfilToStr(TVORaIndPerfil p)
{
    // Indexed by the enum's number, so the table must keep the enum's order and grow with it.
    static const char* const c[] = {"A", "B", "C", "D", ""};
    return QString::fromLatin1(c[static_cast<int>(p)]);
}

QString CodSitToStr(TVORaCodSit s)
{
    return QString::number(static_cast<int>(s)).rightJustified(2, u'0');
}

QString GrupoTensaoToStr(TVORaGrupoTensao g)
{
    return g == TVORaGrupoTensao::gtNenhum ? QString() : QString::number(static_cast<int>(g)).rightJustified(2, u'0');
}

QString IndOperToStr(TVORaIndOper o) { return QString::number(static_cast<int>(o)); }
QString IndEmitToStr(TVORaIndEmit e) { return QString::number(static_cast<int>(e)); }

namespace {

const QDate k20110101(2011, 1, 1);
const QDate k20150101(2015, 1, 1);
const QDate k20160101(2016, 1, 1);
const QDate k20190101(2019, 1, 1);
const QDate k20200101(2020, 1, 1);

// The limit day itself counts as inside, and an invalid date never passes.
bool desde(const QDate& d, const QDate& limite) { return d.isValid() && d >= limite; }

// The 9900 entries of each block, in file order (the counts come from the block's counters;
// registers with no lines get no entry).
const QStringList kRegistros0 = {"0005", "0015"};
// Split from the list above because 0100 goes between them, entered without looking at its count;
// 0300 and 0305 go between this list and the next.
const QStringList kRegistros0b = {"0150", "0175", "0190", "0200", "0205", "0206", "0210", "0220", "0221"};
const QStringList kRegistros0c = {"0400", "0450", "0460"};
// E100 and E110 are not here: WriteBloco_E enters them itself, even with a count of 0.
const QStringList kRegistrosE = {"E111", "E112", "E113", "E115", "E116", "E200", "E210", "E220", "E230", "E240",
                                 "E250", "E300", "E310", "E311", "E312", "E313", "E316", "E500", "E510", "E520",
                                 "E530", "E531"};
const QStringList kRegistrosH = {"H005", "H010", "H011", "H020", "H030"};
const QStringList kRegistros1 = {"1010", "1100", "1105", "1110", "1200", "1210", "1250", "1255", "1300",
                                 "1310", "1320", "1350", "1360", "1370", "1390", "1391", "1400", "1500", "1510"};

} // namespace

// Amounts carry the decimal comma the file's layout asks for, whatever the process's setting.
TVORaSPEDFiscal::TVORaSPEDFiscal() { m_separadorDecimal = u','; }

TVORaSPEDFiscal::~TVORaSPEDFiscal() = default;

void TVORaSPEDFiscal::falha(const QString& mensagem) const { throw EVORaSPEDFiscalException(mensagem); }

void TVORaSPEDFiscal::SetPath(const QString& valor)
{
    if (valor.isEmpty()) falha(QStringLiteral("Campo não pode ser vazio!"));
    m_path = valor.endsWith(u'/') ? valor : valor + u'/';
}

void TVORaSPEDFiscal::SetDelimitador(const QString& valor)
{
    if (valor.isEmpty()) falha(QStringLiteral("Campo não pode ser vazio!"));
    // Blocks receive a copy in prepararBloco, so a change made after IniciaGeracao waits for the
    // next generation.
    m_delimitador = valor;
}

void TVORaSPEDFiscal::SetCurMascara(const QString& valor)
{
    if (valor.isEmpty()) falha(QStringLiteral("Campo não pode ser vazio! Para deixar sem mascara digite #"));
    m_curMascara = valor;
}

// Settings, clearing and the 9999 total go through this list; the order in the file comes from the
// WriteBloco chain instead. Block 9 is left out, so IniciaGeracao prepares it apart and
// escreverBloco9 adds its lines.
QList<TVORaSPED*> TVORaSPEDFiscal::blocos()
{
    return {&Bloco_0, &Bloco_B, &Bloco_C, &Bloco_D, &Bloco_E, &Bloco_G, &Bloco_H, &Bloco_K, &Bloco_1};
}

void TVORaSPEDFiscal::periodoDoArquivo(const QDate& inicio, const QDate& fim)
{
    Bloco_0.Registro0000.DT_INI = inicio;
    Bloco_0.Registro0000.DT_FIN = fim;
}

void TVORaSPEDFiscal::IniciaGeracao()
{
    // Lets SaveFileTXT go on with a generation the caller started, keeping the blocks already
    // written.
    if (m_iniciado) return;
    iniciar(false);
    prepararBloco(m_bloco9);
}

void TVORaSPEDFiscal::limparTudo()
{
    for (TVORaSPED* b : blocos())
        b->LimpaRegistros();
    m_texto.Conteudo.clear();
    // Without this the next IniciaGeracao would return early and never prepare the blocks for a
    // new file.
    m_iniciado = false;
}

// After a finished generation Descarta finds nothing to remove, so only memory is cleared and the
// target stays.
void TVORaSPEDFiscal::CancelaGeracao()
{
    m_arquivoAoLado.Descarta();
    limparTudo();
}

void TVORaSPEDFiscal::SaveFileTXT()
{
    gerar(
        [this] {
        IniciaGeracao();
        WriteBloco_9();
        },
        [this] { limparTudo(); });
}

void TVORaSPEDFiscal::WriteBloco_0()
{
    if (Bloco_0.Gravado) return;
    // The other writers reach this test through the chain, as block 0 is its first link.
    if (!m_iniciado) falha(QStringLiteral("Métodos \"IniciaGeracao\" não foi executado"));
    TBloco_0& b = Bloco_0;
    registrar(QStringLiteral("0000"), 1);
    b.WriteRegistro0000();
    b.WriteRegistro0001();
    registrar(QStringLiteral("0001"), 1);
    // This entry depends on the start of the period and the activity, not on a counter, and
    // follows 0001 to keep the file order.
    if (desde(m_dtIni, k20200101) && b.Registro0000.IND_ATIV == TVORaIndAtiv::atIndustrial) registrar(QStringLiteral("0002"), 1);
    if (b.Registro0001.IND_MOV == TVORaIndMov::imComDados) {
        registrarSeHouver(b, kRegistros0);
        registrar(QStringLiteral("0100"), 1);
        registrarSeHouver(b, kRegistros0b);
        // Fixed assets and the chart of accounts are written from July 2010; they are listed with
        // the same rule, so the 9900 counts always match the lines.
        registrarSeHouver(b, {QStringLiteral("0300"), QStringLiteral("0305")});
        registrarSeHouver(b, kRegistros0c);
        registrarSeHouver(b, {QStringLiteral("0500"), QStringLiteral("0600")});
    }
    registrar(QStringLiteral("0990"), 1);
    b.WriteRegistro0990();
    fecharBloco(b);
}

// A period starting before `desdeData` gives no lines and no 9900 entries, but the block is still
// closed, so the chain moves on and its QTD_LIN of 0 adds nothing to 9999. For block K, a period
// starting 01/12/2015 is skipped and one starting 01/01/2016 is written.
void TVORaSPEDFiscal::escreverBloco(TBlocoRegistros& b, const QString& letra, const QDate& desdeData,
                                    const QStringList& registros, const std::function<void()>& abertura,
                                    const std::function<void()>& fecho, const std::function<bool()>& comDados)
{
    if (desde(m_dtIni, desdeData)) {
        abertura();
        registrar(letra + QStringLiteral("001"), 1);
        // Asked after the writer ran: block B ends without data outside the Federal District.
        if (comDados()) registrarSeHouver(b, registros);
        registrar(letra + QStringLiteral("990"), 1);
        fecho();
    }
    fecharBloco(b);
}

void TVORaSPEDFiscal::WriteBloco_B()
{
    if (Bloco_B.Gravado) return;
    WriteBloco_0();
    TBloco_B& b = Bloco_B;
    escreverBloco(
        b, QStringLiteral("B"), k20190101, TBloco_B::Registros(), [&b] { b.WriteRegistroB001(); },
        [&b] { b.WriteRegistroB990(); }, [&b] { return b.RegistroB001.IND_MOV == TVORaIndMov::imComDados; });
}

void TVORaSPEDFiscal::WriteBloco_C(bool FechaBloco)
{
    if (Bloco_C.Gravado) return;
    WriteBloco_B();
    TBloco_C& b = Bloco_C;
    // IND_MOV is read before C001 is written, unlike in escreverBloco. With data and FechaBloco
    // false, Gravado stays false and the method can be called again for the next portion.
    escreverEtapa(
        b, QStringLiteral("C"), b.RegistroC001.IND_MOV == TVORaIndMov::imComDados, FechaBloco, TBloco_C::Registros(),
        [&b] { b.WriteRegistroC001(); }, [&b] { b.WriteRegistroC990(); });
}

void TVORaSPEDFiscal::WriteBloco_D()
{
    if (Bloco_D.Gravado) return;
    // Closes a block C left open by portions; after this, further calls to WriteBloco_C return at
    // once.
    WriteBloco_C(true);
    TBloco_D& b = Bloco_D;
    escreverEtapa(
        b, QStringLiteral("D"), b.ComDados(), true, TBloco_D::Registros(), [&b] { b.WriteRegistroD001(); },
        [&b] { b.WriteRegistroD990(); });
}

void TVORaSPEDFiscal::WriteBloco_E()
{
    if (Bloco_E.Gravado) return;
    WriteBloco_D();
    TBloco_E& b = Bloco_E;
    b.WriteRegistroE001();
    registrar(QStringLiteral("E001"), 1);
    if (b.RegistroE001.IND_MOV == TVORaIndMov::imComDados) {
        registrar(QStringLiteral("E100"), b.Contagem(QStringLiteral("E100")));
        registrar(QStringLiteral("E110"), b.Contagem(QStringLiteral("E110")));
        registrarSeHouver(b, kRegistrosE);
    }
    registrar(QStringLiteral("E990"), 1);
    b.WriteRegistroE990();
    fecharBloco(b);
}

void TVORaSPEDFiscal::WriteBloco_G()
{
    if (Bloco_G.Gravado) return;
    WriteBloco_E();
    TBloco_G& b = Bloco_G;
    escreverBloco(
        b, QStringLiteral("G"), k20110101, TBloco_G::Registros(), [&b] { b.WriteRegistroG001(); },
        [&b] { b.WriteRegistroG990(); }, [&b] { return b.RegistroG001.IND_MOV == TVORaIndMov::imComDados; });
}

// Blocks E, H and 1 have no start date to meet and are written for any period.
void TVORaSPEDFiscal::WriteBloco_H()
{
    if (Bloco_H.Gravado) return;
    WriteBloco_G();
    TBloco_H& b = Bloco_H;
    b.WriteRegistroH001();
    registrar(QStringLiteral("H001"), 1);
    if (b.RegistroH001.IND_MOV == TVORaIndMov::imComDados) registrarSeHouver(b, kRegistrosH);
    registrar(QStringLiteral("H990"), 1);
    b.WriteRegistroH990();
    fecharBloco(b);
}

void TVORaSPEDFiscal::WriteBloco_K()
{
    if (Bloco_K.Gravado) return;
    WriteBloco_H();
    TBloco_K& b = Bloco_K;
    escreverBloco(
        b, QStringLiteral("K"), k20160101, TBloco_K::Registros(), [&b] { b.WriteRegistroK001(); },
        [&b] { b.WriteRegistroK990(); }, [&b] { return b.RegistroK001.IND_MOV == TVORaIndMov::imComDados; });
}

void TVORaSPEDFiscal::WriteBloco_1()
{
    if (Bloco_1.Gravado) return;
    WriteBloco_K();
    TBloco_1& b = Bloco_1;
    b.WriteRegistro1001();
    registrar(QStringLiteral("1001"), 1);
    if (b.Registro1001.IND_MOV == TVORaIndMov::imComDados) {
        registrarSeHouver(b, kRegistros1);
        // Entered after kRegistros1, because the 9900 lines come out in the order of these calls.
        registrarSeHouver(b, TBloco_1::Registros1B());
    }
    registrar(QStringLiteral("1990"), 1);
    b.WriteRegistro1990();
    fecharBloco(b);
}

// Block 1 pulls in whatever the chain still lacks. That has to be done first, since block 9 adds
// up the lines of the other blocks and then renames the file.
void TVORaSPEDFiscal::WriteBloco_9()
{
    WriteBloco_1();
    escreverBloco9(m_bloco9);
}

} // namespace quorel::spedfiscal
