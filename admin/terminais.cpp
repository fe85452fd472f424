/*
 * Keeps the settings of each point-of-sale terminal: constant tables describe the pages, fields
 * and choices, and TerminaisLogica reads and writes them on one dataset over VENDAS_TERMINAIS,
 * ordered by NOME. abrir comes first; it collects the printer ports, opens the rows, caches their
 * names and puts this computer's row in edit. Moving, adding, saving and leaving all pass through
 * gravarAtual, which writes the row being edited. The cached names follow the dataset's row
 * positions, so code that changes the rows has to refresh them. Failures travel as exceptions
 * until gravar, sair, excluir or testarSAT turns them into a message.
 */
#include "admin/terminais.h"

#include "admin/colunas.h"
#include "admin/teste_sat.h"
#include "app/forms/cadastro_base.h"
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "base/home.h"
#include "db/dataset.h"
#include "devices/ports/device.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace quorel::admin {

namespace {

using T = TipoCampo;

// --- the pages as data ------------------------------------------------------------------------

constexpr Opcao kTipoImpressora[] = {{"1", "Papel A4"}, {"2", "Bobina"}};
constexpr Opcao kModelos[] = {{"TEXTO", "TEXTO"}, {"ELGIN", "ELGIN"}, {"EPSON", "EPSON"}, {"BEMATECH", "BEMATECH"}, {"DARUMA", "DARUMA"}, {"VOX", "VOX"}, {"DIEBOLD", "DIEBOLD"}, {"EPSONP2", "EPSONP2"}, {"POSSTAR", "POSSTAR"}, {"GPRINTER", "GPRINTER"}, {"JIANG", "JIANG"}};
constexpr Opcao kVelocidades[] = {{"75", "75"}, {"110", "110"}, {"134", "134"}, {"150", "150"}, {"300", "300"}, {"600", "600"}, {"1200", "1200"}, {"1800", "1800"}, {"2400", "2400"}, {"4800", "4800"}, {"7200", "7200"}, {"9600", "9600"}, {"14400", "14400"}, {"19200", "19200"}, {"38400", "38400"}, {"57600", "57600"}, {"115200", "115200"}, {"128000", "128000"}};
// The stored values are the printer driver's code pages; the owner reads their names.
constexpr Opcao kPaginasCodigo[] = {{"pcNone", "Nenhuma"},
                                    {"pc437", "437 (Estados Unidos)"},
                                    {"pc850", "850 (Multilíngue)"},
                                    {"pc852", "852 (Europa Central)"},
                                    {"pc860", "860 (Português)"},
                                    {"pcUTF8", "UTF-8"},
                                    {"pc1252", "1252 (Windows Latino)"}};
// The first text of a pair is what is stored, the second what is read, and here they are easy to
// confuse: a stored "O" reads "OF" while a stored "N" reads "ON".
constexpr Opcao kOpcaoFechamento[] = {{"", ""}, {"O", "OF"}, {"N", "ON"}, {"P", "PE"}, {"F", "FI"}};

// The stored ordinals are the scale driver's models; the owner reads the maker and model.
constexpr Opcao kBalancas[] = {
    {"0", "Nenhuma (leitura genérica)"},
    {"1", "Filizola"},
    {"2", "Toledo"},
    {"3", "Toledo 2090"},
    {"4", "Toledo 2180"},
    {"5", "Urano"},
    {"6", "LucasTec"},
    {"7", "Magna"},
    {"8", "Digitron"},
    {"9", "Magellan"},
    {"10", "Urano POP"},
    {"11", "Líder"},
    {"12", "Rinnert"},
    {"13", "Muller"},
    {"14", "Saturno"},
    {"15", "AFTS"},
    {"16", "Genérica"},
    {"17", "Libratek"},
    {"18", "Micheletti"},
    {"19", "Alfa"},
    {"20", "Toledo 9091 / 8530 / 8540"},
    {"21", "Weightech WT1000"},
    {"22", "Marel CG62XL"},
    {"23", "Weightech WT3000 ABS"},
    {"24", "Toledo 2090N"},
    {"25", "Toledo BCS21"},
    {"26", "Precision"},
    {"27", "Digitron UL"},
    {"28", "Libratek WT3000 IR"},
};
// The serial lines as Linux names them first (a USB adapter, an on-board port); the COM names
// stand for /dev/ttyS0 onwards.
constexpr Opcao kPortasBalanca[] = {{"/dev/ttyUSB0", "/dev/ttyUSB0"}, {"/dev/ttyUSB1", "/dev/ttyUSB1"}, {"/dev/ttyACM0", "/dev/ttyACM0"}, {"/dev/ttyS0", "/dev/ttyS0"}, {"/dev/ttyS1", "/dev/ttyS1"}, {"COM1", "COM1"}, {"COM2", "COM2"}, {"COM3", "COM3"}, {"COM4", "COM4"}, {"COM5", "COM5"}, {"COM6", "COM6"}, {"COM7", "COM7"}, {"COM8", "COM8"}, {"COM9", "COM9"}, {"COM10", "COM10"}};
constexpr Opcao kVelocidadesBalanca[] = {{"110", "110"}, {"300", "300"}, {"600", "600"}, {"1200", "1200"}, {"2400", "2400"}, {"4800", "4800"}, {"9600", "9600"}, {"14400", "14400"}, {"19200", "19200"}, {"38400", "38400"}, {"56000", "56000"}, {"57600", "57600"}};
// The serial line's parity and stop bits as ordinals of the port driver, read in words.
constexpr Opcao kParidade[] = {{"0", "Nenhuma"}, {"1", "Ímpar"}, {"2", "Par"}, {"3", "Marca"}, {"4", "Espaço"}};
constexpr Opcao kDataBits[] = {{"5", "5"}, {"6", "6"}, {"7", "7"}, {"8", "8"}};
// The stored text is an ordinal and not the number of stop bits: "1" stands for 1,5 bits, and only
// "2" happens to match its caption.
constexpr Opcao kStopBits[] = {{"0", "1"}, {"1", "1,5"}, {"2", "2"}};
constexpr Opcao kHandshake[] = {{"0", "Nenhum"}, {"1", "XON/XOFF"}, {"2", "RTS/CTS"}, {"3", "DTR/DSR"}};
// The SAT component's driver names, stored as they are, read as what each one is.
constexpr Opcao kTiposSAT[] = {{"satNenhum", "Nenhum"},
                               {"satDinamico_cdecl", "Biblioteca do fabricante (cdecl)"},
                               {"satDinamico_stdcall", "Biblioteca do fabricante (stdcall)"},
                               {"mfe_Integrador_XML", "MF-e pelo Integrador (XML)"}};
// Rows keep the number, so changing the number of an entry would give terminals already saved
// another manager. The captions can change freely.
constexpr Opcao kGerenciadores[] = {{"0", "Nenhum "}, {"1", "TefDial "}, {"2", "TefDisc"}, {"3", "HiperTef"}, {"4", "CliSiTef"}, {"5", "TefGpu"}, {"6", "VeSPague"}, {"7", "Banese"}, {"8", "TefAuttar"}, {"9", "GoodCard"}, {"10", "FoxWin"}, {"11", "CliDTEF"}, {"12", "Petrocard"}, {"13", "CrediShop"}, {"14", "TicketCar"}, {"15", "ConvCard"}, {"16", "Cappta"}, {"17", "PayGo"}};

// These constants tie a field of kConfiguracoes to its entry in kGruposConfiguracoes; using the
// same constant on both sides keeps a caption change from separating them.
constexpr const char* kImpressora = "Impressora";
constexpr const char* kLogo = "Logo Marca";
constexpr const char* kNFCe = "NFC-e e pedidos";
constexpr const char* kModos = "Modos do PDV";
constexpr const char* kPedidos = "Impressoras de pedidos do restaurante";
constexpr const char* kEncerramento = "Opções no encerramento da venda no PDV";
// PORTA, CAMINHO_COZINHA and CAMINHO_BAR carry no choices here because their list depends on the
// machine; opcoesDinamicas supplies it at run time.
constexpr Campo kConfiguracoes[] = {
    {"TIPOIMPRESSORA", "Tip de Impressora", T::Radio, kTipoImpressora, 0, kImpressora},
    {"MODELO", "Modelo da Impressora", T::Lista, kModelos, 0, kImpressora},
    {"PORTA", "Caminho Padrão", T::ListaEditavel, {}, 0, kImpressora},
    {"VELOCIDADE", "Velocidade", T::Lista, kVelocidades, 0, kImpressora},
    {"PAGINA_CODIGO", "Página Código", T::Lista, kPaginasCodigo, 0, kImpressora},
    {"COLUNAS", "Colunas", T::Inteiro, {}, 0, kImpressora},
    {"LARGURA_BOBINA", "Largura Bobina", T::Inteiro, {}, 0, kImpressora},
    {"TAMANHO_FONTE", "Tamanho Fonte", T::Inteiro, {}, 0, kImpressora},
    {"MARGEM_ESQUERDA", "Marg. Esquerda", T::Decimal, {}, 0, kImpressora},
    {"MARGEM_DIREITA", "Marg. Direita", T::Decimal, {}, 0, kImpressora},
    {"MARGEM_SUPERIOR", "Marg. Superior", T::Decimal, {}, 0, kImpressora},
    {"MARGEM_INFERIOR", "Marg. Inferior", T::Decimal, {}, 0, kImpressora},
    {"LINHAS_ENTRE_CUPOM", "Linhas Entre Cupons", T::Texto, {}, 0, kImpressora},
    {"ESPACO_ENTRE_LINHAS", "Espaço Entre Linhas", T::Texto, {}, 0, kImpressora},
    {"QRCODE_LATERAL", "Imprimir QrCOde/Logo Lateral", T::Marca, {}, 0, kImpressora},
    // The print service reads L3 as the horizontal factor and L4 as the vertical one.
    {"L1", "KC1", T::Inteiro, {}, 0, kLogo},
    {"L2", "KC2", T::Inteiro, {}, 0, kLogo},
    {"L3", "Fator X", T::Inteiro, {}, 0, kLogo},
    {"L4", "Fator Y", T::Inteiro, {}, 0, kLogo},
    {"NVIAS", "Nº Vias", T::Inteiro, {}, 0, kNFCe},
    {"SERIE", "Série", T::Texto, {}, 0, kNFCe},
    {"NUMERACAO_INICIAL", "Nº Inicial", T::Inteiro, {}, 0, kNFCe},
    {"FLAG", "Opção", T::Lista, kOpcaoFechamento, 0, kNFCe},
    {"USAR_NUMERO_INICIAL", "Usar Nº Inicial", T::Marca, {}, 0, kNFCe},
    {"IMPRIME", "Perguntar se quer Imprimir -PDV", T::Marca, {}, 0, kNFCe},
    {"USAGAVETA", "Usa Gaveta", T::Marca, {}, 0, kNFCe},
    {"PDV", "PDV", T::Marca, {}, 0, kModos},
    {"RESTAURANTE", "Restaurante", T::Marca, {}, 0, kModos},
    {"DELIVERY", "Delivery", T::Marca, {}, 0, kModos},
    {"EH_CAIXA", "Caixa", T::Marca, {}, 0, kModos},
    {"CAMINHO_COZINHA", "Caminho Cozinha", T::ListaEditavel, {}, 0, kPedidos},
    {"CAMINHO_BAR", "Caminho Bar", T::ListaEditavel, {}, 0, kPedidos},
    {"EXIBE_F3", "Exibe F3 - Emitir em Contingência", T::Marca, {}, 0, kEncerramento},
    {"EXIBE_F4", "Exibe F4 - Transmitir NFCe", T::Marca, {}, 0, kEncerramento},
    {"EXIBE_F5", "Exibe F5 - Pedido de Venda", T::Marca, {}, 0, kEncerramento},
    {"EXIBE_F6", "Exibe F6 - Finalizar", T::Marca, {}, 0, kEncerramento},
};
constexpr Campo kBalancasCampos[] = {
    {"BALANCA_MARCA", "Balança", T::Lista, kBalancas},
    {"BALANCA_PORTA", "Porta", T::ListaEditavel, kPortasBalanca},
    {"BALANCA_VELOCIDADE", "Velocidade", T::Lista, kVelocidadesBalanca},
    {"BALANCA_PARIDADE", "Paridade", T::Lista, kParidade},
    {"BALANCA_DATABITS", "Data Bits", T::Lista, kDataBits},
    {"BALANCA_STOPBITS", "Stop Bits", T::Lista, kStopBits},
    {"BALANCA_HANDSHAKING", "Handshaking", T::Lista, kHandshake},
};
// A name starting with "@" is no column of the table: "@TestarSAT" only gives acaoCampo something
// to recognise when the button is pressed.
constexpr Campo kSAT[] = {
    {"TIPO_SAT_DLL", "Tipo", T::Lista, kTiposSAT},
    {"MODELO_SAT_DLL", "Emulador", T::Marca},
    {"CAMINHO_SAT_DLL", "Caminho da DLL SAT", T::Arquivo, {}, 0, nullptr, Origem::Principal, 2},
    {"@TestarSAT", "Testar SAT", T::Botao},
};
// TEF_LOG has the same field type as CAMINHO_SAT_DLL, but its action differs: acaoCampo opens the
// log already named instead of asking for a file.
constexpr Campo kTEF[] = {
    {"USA_TEF", "Usa TEF", T::Marca},
    {"USA_POS", "Usa POS", T::Marca},
    {"TEF_GERENCIADOR", "Gerenciador TEF", T::Lista, kGerenciadores},
    {"NUMERO_LOJA", "Nº Estabelecimento", T::Inteiro},
    {"TEF_LOG", "Arq.Log:", T::Arquivo, {}, 0, nullptr, Origem::Principal, 2},
    {"TEF_SOFT_HOUSE", "Razão Social", T::Texto, {}, 0, nullptr, Origem::Principal, 2},
    {"TEF_REGISTRO", "Registro/Serial POS", T::Texto},
    {"TEF_APLICACAO", "Nome Aplicação", T::Texto},
    {"TEF_VERSAO", "Versão", T::Texto},
    {"TEF_TROCO_MAXIMO", "Troco Máximo", T::Decimal},
    {"TEF_MAX_CARTOES", "Máx.Cartões", T::Inteiro},
    {"TEF_VIA_REDUZIDA", "Imprimir Via Reduzida", T::Marca},
    {"TEF_MULTIPLO_CARTOES", "Multiplos Cartões", T::Marca},
};
constexpr Grupo kGruposConfiguracoes[] = {
    {kImpressora, 3, true},
    {kLogo, 2},
    {kNFCe, 2},
    {kModos, 2},
    {kPedidos, 1},
    {kEncerramento, 2, true},
};
// Only the first page names groups. The tables have static storage, so the span returned by
// paginas stays valid for the whole run.
constexpr Pagina kPaginas[] = {
    {"Configurações", kConfiguracoes, {}, 3, nullptr, 2, kGruposConfiguracoes},
    {"Balanças", kBalancasCampos, {}, 2},
    {"SAT", kSAT, {}, 2},
    {"TEF / POS", kTEF, {}, 2},
};

const QString kNome = QStringLiteral("NOME");

// One search function shared by every TerminaisLogica. Being a local static behind a reference, it
// exists from the first call on, and definirBuscaSeriais can assign through it.
std::function<QStringList()>& buscaSeriais()
{
    static std::function<QStringList()> f;
    return f;
}

// A search that has been set replaces the device layer completely; its result is returned as it
// is, even when empty.
QStringList seriaisDoDispositivo()
{
    if (buscaSeriais())
        return buscaSeriais()();
    QStringList lista;
    TVORaDevice d;
    d.AcharPortasSeriais(lista, 64);
    return lista;
}

// The queues have no replaceable search, so abrir asks the device layer for them even when the
// serial search has been replaced.
QStringList filasDoSpooler()
{
    QStringList lista;
    TVORaDevice d;
    d.AcharPortasRAW(lista);
    return lista;
}

} // namespace

std::span<const Pagina> TerminaisLogica::paginas()
{
    return kPaginas;
}

// The constructor only prepares the query; no row is read before abrir.
TerminaisLogica::TerminaisLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_ds(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qryTerminais")))
{
    m_ds->setSql(QStringLiteral("SELECT * FROM VENDAS_TERMINAIS ORDER BY NOME"));
    m_ds->setTabela(QStringLiteral("VENDAS_TERMINAIS"), {kNome});
    // Kept in a member so that a caller can put another opener in its place. The result tells
    // abrirLogTEF whether to report a failure.
    abrirNoAplicativo = [](const QString& arquivo) { return QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo)); };
}

TerminaisLogica::~TerminaisLogica() = default;

// Takes effect at the next abrir, for all instances, since the ports are read there. An empty
// function brings the device search back.
void TerminaisLogica::definirBuscaSeriais(std::function<QStringList()> busca)
{
    buscaSeriais() = std::move(busca);
}

// The order is serial lines, queues, then the fixed entries, and repeated names are kept. With the
// serial line /dev/ttyUSB0 and the queues "Cozinha" and "raw:Bar", the list starts /dev/ttyUSB0,
// RAW:Cozinha, raw:Bar, followed by the four fixed device files.
QStringList TerminaisLogica::montarPortas(const QStringList& seriais, const QStringList& filas)
{
    // The fixed entries are the device files as the device layer names them on this system:
    // the first two serial lines and the first two USB printers.
    QStringList r = seriais;
    // The prefix is compared without regard to case so that a queue already marked does not get it
    // twice.
    for (const QString& f : filas)
        r << (f.startsWith(QLatin1String("RAW:"), Qt::CaseInsensitive) ? f : QStringLiteral("RAW:") + f);
    r << QStringLiteral("/dev/ttyS0") << QStringLiteral("/dev/ttyS1") << QStringLiteral("/dev/usb/lp0")
      << QStringLiteral("/dev/usb/lp1");
    return r;
}

// The port list is a snapshot: a printer plugged in later appears only after another abrir. Names
// are read before editarAtual because lerNomes does nothing useful on a row in edit.
void TerminaisLogica::abrir()
{
    m_portas = montarPortas(seriaisDoDispositivo(), filasDoSpooler());
    m_ds->fechar();
    m_ds->abrir();
    lerNomes();
    // A terminal name already set in the shared data wins over the computer's own name. If no row
    // bears it, the first row is shown; with an empty table nothing goes into edit.
    const QString computador = m_dados.nometerminal.isEmpty() ? TDados::Getcomputer() : m_dados.nometerminal;
    if (!m_ds->localizar(kNome, computador))
        m_ds->primeiro();
    editarAtual();
}

// The list is emptied before the check, so a call made during an edit leaves no names at all; save
// or cancel the row beforehand.
void TerminaisLogica::lerNomes()
{
    // Only while no row is being edited (walking the rows would save it).
    Dataset& ds = *m_ds;
    m_nomes.clear();
    if (!ds.ativo() || ds.editando())
        return;
    const qsizetype guardada = ds.posicao();
    for (ds.primeiro(); !ds.eof(); ds.proximo())
        m_nomes << ds.texto(kNome).trimmed();
    // The walk ended past the last row, so the old place is restored by counting from the top: a
    // saved position of 2 means the first row and two steps on.
    ds.primeiro();
    for (qsizetype i = 0; i < guardada && !ds.eof(); ++i)
        ds.proximo();
}

// Does nothing without a row or when one is already in edit, so callers need not check first.
void TerminaisLogica::editarAtual()
{
    if (m_ds->ativo() && !m_ds->vazio() && !m_ds->editando())
        m_ds->editar();
}

// The result is also the index into the cached names; -1 means there is no row.
int TerminaisLogica::linhaAtual() const
{
    return m_ds->ativo() && !m_ds->vazio() ? int(m_ds->posicao()) : -1;
}

bool TerminaisLogica::novaLinha() const
{
    return m_ds->estado() == Dataset::Estado::Inserindo;
}

// Does nothing when no edit is open. A new row without a name throws before anything is written;
// gravar and sair show that as a message, while irPara and novo pass it on to their caller.
void TerminaisLogica::gravarAtual()
{
    Dataset& ds = *m_ds;
    if (!ds.editando())
        return;
    // The state and the name are taken before the save because saving ends the insertion and
    // reopening moves the current row.
    const bool nova = ds.estado() == Dataset::Estado::Inserindo;
    if (nova && ds.texto(kNome).trimmed().isEmpty())
        throw Erro(QStringLiteral("Informe o nome do terminal!"));
    const QString nome = ds.texto(kNome);
    ds.gravar();
    // A new row takes its place by name.
    if (nova) {
        ds.reabrir();
        lerNomes();
        ds.localizar(kNome, nome);
    }
}

// An index out of range or the current row is ignored. If the save throws, the move does not
// happen. Example: the list is "B" (new, at 0), "A", "D", and linha is 1, meaning "A". Once saved,
// the order is A, B, D, so index 1 would be "B"; looking for the name still reaches "A".
void TerminaisLogica::irPara(int linha)
{
    Dataset& ds = *m_ds;
    if (linha < 0 || linha >= m_nomes.size() || linha == ds.posicao())
        return;
    // The row being left is saved first; a new row moves when it is saved, so the target is
    // found again by its name.
    const QString alvo = m_nomes[linha];
    gravarAtual();
    // The cached names are trimmed and may differ from the stored text, so a failed search falls
    // back to counting rows. For a row that was already saved the order has not changed, and the
    // count lands on the target.
    if (!ds.localizar(kNome, alvo)) {
        ds.primeiro();
        for (int i = 0; i < linha && !ds.eof(); ++i)
            ds.proximo();
    }
    editarAtual();
}

// The row in edit is saved first, and an error there stops the insertion. The new row starts with
// printer type "1", which is "Papel A4" in kTipoImpressora.
void TerminaisLogica::novo()
{
    gravarAtual();
    m_ds->inserir();
    m_ds->definir(QStringLiteral("TIPOIMPRESSORA"), QStringLiteral("1"));
    // An empty name is put in by hand at the new row's position to keep the indexes aligned;
    // lerNomes cannot do it while a row is being inserted.
    m_nomes.insert(m_ds->posicao(), QString());
}

// Only a row not yet saved accepts a name. An empty one is stored as null and is refused later, by
// gravarAtual.
void TerminaisLogica::definirNome(const QString& nome)
{
    if (!novaLinha())
        throw Erro(QStringLiteral("O nome de um terminal já gravado não pode ser mudado."));
    const QString n = nome.trimmed();
    // This descriptor exists only to ask tamanhoMaximo for the width of the NOME column; a result
    // of 0 means no limit is applied.
    static const Campo campo {"NOME", "Nome", T::Texto};
    const int maximo = tamanhoMaximo(campo);
    if (maximo > 0 && n.size() > maximo)
        throw Erro(QStringLiteral("O nome do terminal aceita no máximo %1 caracteres.").arg(maximo));
    m_ds->definir(kNome, n.isEmpty() ? QVariant() : QVariant(n));
    // The cached name follows the typed one, so the list and a later irPara see it before the row
    // is saved.
    if (m_ds->posicao() >= 0 && m_ds->posicao() < m_nomes.size())
        m_nomes[m_ds->posicao()] = n;
}

bool TerminaisLogica::gravar()
{
    Dataset& ds = *m_ds;
    // The speed is demanded only here, before anything is written; irPara, novo and sair save
    // through gravarAtual without asking for it.
    if (ds.ativo() && !ds.vazio() && ds.valor(QStringLiteral("VELOCIDADE")).toString().trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Selecione campo velocidade de impressão!"), Dialogos::Tipo::Aviso);
        return false;
    }
    try {
        gravarAtual();
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    m_dialogos.mensagem(QStringLiteral("Dados gravado com sucesso!"));
    return true;
}

// Saves like gravar but says nothing on success. False means the row could not be saved and is
// still pending, so the caller should not close.
bool TerminaisLogica::sair()
{
    try {
        gravarAtual();
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    return true;
}

// Returns true only when the row is gone. No row, a refused confirmation and a database error all
// give false.
bool TerminaisLogica::excluir()
{
    Dataset& ds = *m_ds;
    if (!ds.ativo() || ds.vazio())
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Deseja realmente excluir terminal?"), QStringLiteral("Confirmação")))
        return false;
    try {
        ds.excluir();
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        // After a failed deletion the row goes back into edit, so the fields remain usable.
        editarAtual();
        return false;
    }
    // The names have to be read before the row that took the place goes into edit, since lerNomes
    // skips a dataset being edited.
    lerNomes();
    editarAtual();
    return true;
}

bool TerminaisLogica::escolherDLL()
{
    const auto r = m_dialogos.abrirArquivo(QStringLiteral("Selecione DLL"),
                                           QStringLiteral("DLL (*.so *.so.* *.dll *.DLL);;Todos os Arquivos (*)"),
                                           Home::pasta());
    if (!r)
        return false;
    // Going through definirCampo gives the chosen path the same length check as typed text; a path
    // too long throws to the caller.
    static const Campo campo {"CAMINHO_SAT_DLL", "Caminho da DLL SAT", T::Arquivo};
    definirCampo(campo, *r);
    return true;
}

void TerminaisLogica::testarSAT()
{
    try {
        // The qualifier is required: inside the class the plain name would find this method, which
        // takes no argument, and not the free function.
        const ResultadoTesteSAT r = admin::testarSAT(m_dados);
        if (r.inicializado)
            m_dialogos.mensagem(QStringLiteral("SAT/MFE Inicializado"));
        else
            m_dialogos.mensagemDetalhada(QStringLiteral("SAT/MFE não Inicializado"), r.motivo, Dialogos::Tipo::Aviso);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
    }
}

void TerminaisLogica::abrirLogTEF()
{
    const QString nome = m_ds->ativo() && !m_ds->vazio() ? m_ds->texto(QStringLiteral("TEF_LOG")).trimmed() : QString();
    if (nome.isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Informe o arquivo de log do TEF (Arq.Log)."), Dialogos::Tipo::Aviso);
        return;
    }
    // A bare name such as "tef.log" is looked up through Home::caminho. One with a folder is used
    // as given, with backslashes turned round: "logs\tef.log" becomes "logs/tef.log".
    const bool temPasta = nome.contains(u'/') || nome.contains(u'\\');
    const QString arquivo = temPasta ? QString(nome).replace(u'\\', u'/') : Home::caminho(nome);
    if (!QFileInfo(arquivo).isFile()) {
        m_dialogos.mensagem(QStringLiteral("Arquivo de log do TEF não encontrado:\n%1").arg(arquivo), Dialogos::Tipo::Aviso);
        return;
    }
    // An empty opener is tested first because calling it would throw; it is reported like an
    // opener that failed.
    if (!abrirNoAplicativo || !abrirNoAplicativo(arquivo))
        m_dialogos.mensagem(QStringLiteral("Não foi possível abrir o arquivo %1.").arg(arquivo), Dialogos::Tipo::Aviso);
}

// --- fields -----------------------------------------------------------------------------------

bool TerminaisLogica::editavel() const
{
    return m_ds->editando();
}

// Gives an invalid QVariant when there is no row or the field is not a column, as with the
// "@TestarSAT" button, so a page can ask for any of its fields.
QVariant TerminaisLogica::valorCampo(const Campo& campo) const
{
    const Dataset& ds = *m_ds;
    if (!ds.ativo() || ds.vazio() || ds.posicao() < 0 || !ds.temCampo(campo.nome()))
        return {};
    return ds.valor(campo.nome());
}

void TerminaisLogica::definirCampo(const Campo& campo, const QVariant& valor)
{
    Dataset& ds = *m_ds;
    if (!ds.ativo() || ds.vazio())
        throw Erro(QStringLiteral("Nenhum terminal em edição."));
    // A save may have ended the edit, so the first change afterwards opens it again.
    if (!ds.editando())
        ds.editar();
    const int maximo = tamanhoMaximo(campo);
    // Only text is measured, and only when a limit is known: for a width of 20, a text of 21
    // characters throws and the column keeps its value.
    if (maximo > 0 && valor.typeId() == QMetaType::QString && valor.toString().size() > maximo)
        throw Erro(QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres.").arg(campo.legenda()).arg(maximo));
    const bool texto = valor.typeId() == QMetaType::QString;
    // Cleared text is stored as null, not as an empty string; the speed check in gravar treats
    // both as missing.
    ds.definir(campo.nome(), texto && valor.toString().isEmpty() ? QVariant() : valor);
}

// True means the field's value has changed and should be shown again. Only a chosen library file
// does that; the test and the log leave the row as it was.
bool TerminaisLogica::acaoCampo(const Campo& campo)
{
    const QString col = campo.nome();
    if (col == QLatin1String("@TestarSAT")) {
        testarSAT();
        return false;
    }
    if (col == QLatin1String("CAMINHO_SAT_DLL"))
        return escolherDLL();
    if (col == QLatin1String("TEF_LOG")) {
        abrirLogTEF();
        return false;
    }
    return false;
}

// A limit in the descriptor wins over the column's width. The widths are read from the database on
// first need and kept; a column not found gives 0, which callers take as no limit.
int TerminaisLogica::tamanhoMaximo(const Campo& campo) const
{
    if (campo.maximo > 0)
        return campo.maximo;
    if (m_larguras.isEmpty())
        m_larguras = larguraColunas(m_dados.Conexao, QStringLiteral("VENDAS_TERMINAIS"));
    return m_larguras.value(campo.nome());
}

// The three printer paths share the list made by abrir; for other fields the empty result leaves
// the choices to the constant tables.
QStringList TerminaisLogica::opcoesDinamicas(const Campo& campo) const
{
    const QString col = campo.nome();
    if (col == QLatin1String("PORTA") || col == QLatin1String("CAMINHO_COZINHA") || col == QLatin1String("CAMINHO_BAR"))
        return m_portas;
    return {};
}

} // namespace quorel::admin
