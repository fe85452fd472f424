/*
 * Drives the writing of the EFD-Contribuições file as a chain of blocks. Each WriteBloco method
 * returns at once when its block is already written; otherwise it first calls the writer of the
 * block before it, so asking for a late block brings the file up to that point. SaveFileTXT hands
 * gerar two callbacks, one that writes the blocks and one that resets the component for the next
 * file. The IND_MOV of a block's opening register decides whether the block counts as having data,
 * and m_iniciado tells whether a generation is open.
 */
#include "bookkeeping/spedpiscofins.h"
#include "bookkeeping/spedpiscofins_linha.h"

#include <QFileInfo>

namespace quorel::spedpiscofins {

namespace {

// WriteBloco_I compares the start of the period with this date, so neither the end of the period
// nor the day of writing matters.
const QDate k20140101(2014, 1, 1);

// The 9900 entries below each opening register, in file order (each only when written).
const QStringList kRegistros0 = {"0035", "0100", "0110", "0111", "0120", "0140", "0145", "0150", "0190",
                                 "0200", "0205", "0206", "0208", "0400", "0450", "0500", "0600", "0900"};
// C001 and C990 are left out: the list holds what stands between the opening and closing lines of
// the block.
const QStringList kRegistrosC = {"C010", "C100", "C110", "C111", "C120", "C170", "C175", "C180", "C181", "C185",
                                 "C188", "C190", "C191", "C195", "C198", "C199", "C380", "C381", "C385", "C395",
                                 "C396", "C400", "C405", "C481", "C485", "C489", "C490", "C491", "C495", "C499",
                                 "C500", "C501", "C505", "C509", "C600", "C601", "C605", "C609", "C800", "C810",
                                 "C820", "C830", "C860", "C870", "C880", "C890"};
const QStringList kRegistrosA = {"A010", "A100", "A110", "A111", "A120", "A170"};
// These codes match the registers declared under D001 one to one; a new register type needs its
// code here too, at its place in file order.
const QStringList kRegistrosD = {"D010", "D100", "D101", "D105", "D111", "D200", "D201", "D205", "D209", "D300", "D309",
                                 "D350", "D359", "D500", "D501", "D505", "D509", "D600", "D601", "D605", "D609"};
// The process references of the presumed-profit registers (F509, F519, F569) are written and
// counted like F559.
const QStringList kRegistrosF = {"F010", "F100", "F111", "F120", "F129", "F130", "F139", "F150", "F200",
                                 "F205", "F210", "F211", "F500", "F509", "F510", "F519", "F525", "F550",
                                 "F559", "F560", "F569", "F600", "F700", "F800"};
const QStringList kRegistrosI = {"I010", "I100", "I199", "I200", "I299", "I300", "I399"};
const QStringList kRegistrosM = {"M100", "M105", "M110", "M115", "M200", "M205", "M210", "M211", "M215", "M220", "M225",
                                 "M230", "M300", "M350", "M400", "M410", "M500", "M505", "M510", "M515", "M600", "M605",
                                 "M610", "M611", "M615", "M620", "M625", "M630", "M700", "M800", "M810"};
const QStringList kRegistrosP = {"P010", "P100", "P110", "P199", "P200", "P210"};
const QStringList kRegistros1 = {"1010", "1011", "1020", "1050", "1100", "1101", "1102", "1200", "1210", "1220", "1300",
                                 "1500", "1501", "1502", "1600", "1610", "1620", "1700", "1800", "1809", "1900"};

} // namespace

TVORaSPEDPisCofins::TVORaSPEDPisCofins()
{
    // Amounts carry the decimal comma whatever the process's setting is.
    m_separadorDecimal = u',';
    // The blocks are members and already built when this body runs, so their opening registers can
    // be set here.
    IniciaDados();
}

TVORaSPEDPisCofins::~TVORaSPEDPisCofins() = default;

// Never returns. WriteBloco_0 relies on that: its check of m_iniciado has no return of its own.
void TVORaSPEDPisCofins::falha(const QString& mensagem) const { throw EVORaSPEDException(mensagem); }

QList<TVORaSPED*> TVORaSPEDPisCofins::blocos()
{
    // Pointers to members, owned by the component: the caller must not delete them or keep them
    // longer than the component lives.
    return {&Bloco_0, &Bloco_A, &Bloco_C, &Bloco_D, &Bloco_F, &Bloco_I, &Bloco_M, &Bloco_P, &Bloco_1, &Bloco_9};
}

void TVORaSPEDPisCofins::SetPath(const QString& valor)
{
    // Trimming comes before the test, so a folder of blanks counts as empty. " /tmp/out " becomes
    // "/tmp/out/", while "/tmp/out/" keeps its single separator.
    m_path = valor.trimmed();
    if (!m_path.isEmpty() && !m_path.endsWith(u'/')) m_path += u'/';
}

void TVORaSPEDPisCofins::periodoDoArquivo(const QDate& inicio, const QDate& fim)
{
    // The period of the file replaces whatever the caller put in the dates of the 0000.
    Bloco_0.Registro0000.DT_INI = inicio;
    Bloco_0.Registro0000.DT_FIN = fim;
}

void TVORaSPEDPisCofins::IniciaDados()
{
    // Only the indicators change here; registers already filled stay in their lists. Blocks 0 and
    // 9 are not touched.
    Bloco_A.RegistroA001.IND_MOV = TVORaIndMov::imSemDados;
    Bloco_C.RegistroC001.IND_MOV = TVORaIndMov::imSemDados;
    Bloco_D.RegistroD001.IND_MOV = TVORaIndMov::imSemDados;
    Bloco_F.RegistroF001.IND_MOV = TVORaIndMov::imSemDados;
    Bloco_I.RegistroI001.IND_MOV = TVORaIndMov::imSemDados;
    Bloco_M.RegistroM001.IND_MOV = TVORaIndMov::imSemDados;
    Bloco_P.RegistroP001.IND_MOV = TVORaIndMov::imSemDados;
    Bloco_1.Registro1001.IND_MOV = TVORaIndMov::imSemDados;
}

void TVORaSPEDPisCofins::IniciaGeracao()
{
    // A second call does nothing, which lets SaveFileTXT continue a generation the caller began
    // earlier to write a block in portions.
    if (m_iniciado) return;
    iniciar(true);
}

void TVORaSPEDPisCofins::CancelaGeracao()
{
    m_arquivoAoLado.Descarta();
    LimpaRegistros();
    m_texto.Conteudo.clear();
    // With the flag down, the next IniciaGeracao starts afresh instead of returning early.
    m_iniciado = false;
}

void TVORaSPEDPisCofins::LimpaRegistros()
{
    for (TVORaSPED* b : blocos())
        b->LimpaRegistros();
    // Runs after the blocks are cleared, so "no data" is the final state whatever their own
    // LimpaRegistros leaves in IND_MOV.
    IniciaDados();
}

void TVORaSPEDPisCofins::ChecarValores() const
{
    Bloco_M.ChecarValores();
    Bloco_1.ChecarValores();
}

void TVORaSPEDPisCofins::SaveFileTXT()
{
    // A value that cannot be written stops the run before the old file is touched.
    if (!m_iniciado) ChecarValores();
    gerar(
        [this] {
        IniciaGeracao();
        WriteBloco_0();
        // Blocks without data are still written by the chain, as their two lines.
        if (Bloco_A.RegistroA001.IND_MOV == TVORaIndMov::imComDados) WriteBloco_A(true);
        if (Bloco_C.RegistroC001.IND_MOV == TVORaIndMov::imComDados) WriteBloco_C(true);
        if (Bloco_D.RegistroD001.IND_MOV == TVORaIndMov::imComDados) WriteBloco_D();
        if (Bloco_F.RegistroF001.IND_MOV == TVORaIndMov::imComDados) WriteBloco_F();
        if (Bloco_I.RegistroI001.IND_MOV == TVORaIndMov::imComDados) WriteBloco_I(true);
        if (Bloco_M.RegistroM001.IND_MOV == TVORaIndMov::imComDados) WriteBloco_M();
        if (Bloco_P.RegistroP001.IND_MOV == TVORaIndMov::imComDados) WriteBloco_P();
        if (Bloco_1.Registro1001.IND_MOV == TVORaIndMov::imComDados) WriteBloco_1();
        WriteBloco_9();
        },
        [this] {
        // Leaves the component as IniciaGeracao needs it for another file: registers empty, no
        // text held and no generation open.
        LimpaRegistros();
        m_texto.Conteudo.clear();
        m_iniciado = false;
    });
}

void TVORaSPEDPisCofins::WriteBloco_0()
{
    if (Bloco_0.Gravado) return;
    // The chain leads every other block writer here first, so this one check also covers a caller
    // who starts with a later block.
    if (!m_iniciado) falha(QStringLiteral("Métodos \"IniciaGeracao\" não foi executado"));
    TBloco_0& b = Bloco_0;
    registrar(QStringLiteral("0000"), 1);
    b.WriteRegistro0000();
    b.WriteRegistro0001();
    registrar(QStringLiteral("0001"), 1);
    // Entries are registered in file order: 0000, 0001, the children, then 0990. The children are
    // looked up after WriteRegistro0001 has written them.
    if (b.Registro0001.IND_MOV == TVORaIndMov::imComDados) registrarSeHouver(b, kRegistros0);
    registrar(QStringLiteral("0990"), 1);
    b.WriteRegistro0990();
    fecharBloco(b);
}

void TVORaSPEDPisCofins::WriteBloco_A(bool FechaBloco)
{
    if (Bloco_A.Gravado) return;
    WriteBloco_0();
    TBloco_A& b = Bloco_A;
    escreverEtapa(
        b, QStringLiteral("A"), b.RegistroA001.IND_MOV == TVORaIndMov::imComDados, FechaBloco, kRegistrosA,
        [&b] { b.WriteRegistroA001(); }, [&b] { b.WriteRegistroA990(); });
}

void TVORaSPEDPisCofins::WriteBloco_C(bool FechaBloco)
{
    if (Bloco_C.Gravado) return;
    // Closes block A even if the caller had left it open for more portions, since C must follow a
    // finished A.
    WriteBloco_A(true);
    TBloco_C& b = Bloco_C;
    escreverEtapa(
        b, QStringLiteral("C"), b.RegistroC001.IND_MOV == TVORaIndMov::imComDados, FechaBloco, kRegistrosC,
        [&b] { b.WriteRegistroC001(); }, [&b] { b.WriteRegistroC990(); });
}

void TVORaSPEDPisCofins::WriteBloco_D()
{
    if (Bloco_D.Gravado) return;
    WriteBloco_C(true);
    TBloco_D& b = Bloco_D;
    escreverEtapa(
        b, QStringLiteral("D"), b.RegistroD001.IND_MOV == TVORaIndMov::imComDados, true, kRegistrosD,
        [&b] { b.WriteRegistroD001(); }, [&b] { b.WriteRegistroD990(); });
}

void TVORaSPEDPisCofins::WriteBloco_F()
{
    if (Bloco_F.Gravado) return;
    WriteBloco_D();
    TBloco_F& b = Bloco_F;
    escreverEtapa(
        b, QStringLiteral("F"), b.RegistroF001.IND_MOV == TVORaIndMov::imComDados, true, kRegistrosF,
        [&b] { b.WriteRegistroF001(); }, [&b] { b.WriteRegistroF990(); });
}

void TVORaSPEDPisCofins::WriteBloco_I(bool FechaBloco)
{
    if (Bloco_I.Gravado) return;
    WriteBloco_F();
    // Financial institutions' block exists from 2014 on: from then every file carries it, its
    // opening saying "no data" when the company has none.
    if (!sped::Desde(m_dtIni, k20140101)) return;
    TBloco_I& b = Bloco_I;
    escreverEtapa(
        b, QStringLiteral("I"), b.RegistroI001.IND_MOV == TVORaIndMov::imComDados, FechaBloco, kRegistrosI,
        [&b] { b.WriteRegistroI001(); }, [&b] { b.WriteRegistroI990(); });
}

void TVORaSPEDPisCofins::WriteBloco_M()
{
    if (Bloco_M.Gravado) return;
    WriteBloco_I(true);
    TBloco_M& b = Bloco_M;
    escreverEtapa(
        b, QStringLiteral("M"), b.RegistroM001.IND_MOV == TVORaIndMov::imComDados, true, kRegistrosM,
        [&b] { b.WriteRegistroM001(); }, [&b] { b.WriteRegistroM990(); });
}

void TVORaSPEDPisCofins::WriteBloco_P()
{
    if (Bloco_P.Gravado) return;
    // Block 0 is complete once this returns, so the count of 0145 read below is final.
    WriteBloco_M();
    TBloco_P& b = Bloco_P;
    // The contribution on gross revenue needs an establishment with its 0145.
    if (Bloco_0.Contagem(QStringLiteral("0145")) == 0 && b.RegistroP001.IND_MOV == TVORaIndMov::imComDados) return;
    escreverEtapa(
        b, QStringLiteral("P"), b.RegistroP001.IND_MOV == TVORaIndMov::imComDados, true, kRegistrosP,
        [&b] { b.WriteRegistroP001(); }, [&b] { b.WriteRegistroP990(); });
}

void TVORaSPEDPisCofins::WriteBloco_1()
{
    if (Bloco_1.Gravado) return;
    WriteBloco_P();
    TBloco_1& b = Bloco_1;
    escreverEtapa(
        b, QStringLiteral("1"), b.Registro1001.IND_MOV == TVORaIndMov::imComDados, true, kRegistros1,
        [&b] { b.WriteRegistro1001(); }, [&b] { b.WriteRegistro1990(); });
}

void TVORaSPEDPisCofins::WriteBloco_9()
{
    if (Bloco_9.Gravado) return;
    WriteBloco_1();
    // Must come after the chain, because the closing totals cover the lines of all the blocks
    // before it.
    escreverBloco9(Bloco_9);
}

} // namespace quorel::spedpiscofins
