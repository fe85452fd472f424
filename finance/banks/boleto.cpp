#include "finance/banks/boleto.h"

#include "base/errors.h"
#include "base/textcodec.h"
#include "finance/banks/banco.h"
#include "finance/banks/pix.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"
#include "fiscal/core/xml/validador.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorel::bancos {

// ---------------------------------------------------------------- payee

void TVORaCedente::setCNPJCPF(const QString& valor)
{
    if (valor == m_cnpjcpf)
        return;
    const QString digitos = soDigitos(valor);
    if (digitos.isEmpty()) {
        m_cnpjcpf.clear();
        return;
    }
    fiscal::TVORaValidador v;
    if (TipoInscricao == pJuridica) {
        v.setTipoDocto(fiscal::docCNPJ);
        v.setDocumento(digitos.right(14));
    } else {
        v.setTipoDocto(fiscal::docCPF);
        v.setDocumento(digitos.right(11));
    }
    if (!v.Validar())
        throw Erro(v.MsgErro());
    m_cnpjcpf = v.Formatar();
}

namespace {

// A positive whole number (at most nine digits) is zero-padded to the bank's width; anything
// else is kept as typed.
QString ajustarNumero(const QString& valor, int tamanho, bool aceitaZero = false)
{
    // Read without the general number parsing: a return sets the wallet of every title it reads.
    const QStringView t = QStringView(valor).trimmed();
    if (t.isEmpty() || t.size() > 9)
        return valor;
    qint64 n = 0;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return valor;
        n = n * 10 + (c.unicode() - u'0');
    }
    if (n == 0 && !aceitaZero)
        return valor;
    if (tamanho <= 0)
        return valor;
    return padEsquerda(QString::number(n), tamanho);
}

} // namespace

void TVORaCedente::setAgencia(const QString& valor)
{
    if (valor == m_agencia)
        return;
    m_agencia = ajustarNumero(valor, VORaBoleto->Banco().TamanhoAgencia());
}

void TVORaCedente::setConta(const QString& valor)
{
    if (valor == m_conta)
        return;
    m_conta = ajustarNumero(valor, VORaBoleto->Banco().TamanhoConta());
}

// ---------------------------------------------------------------- occurrence, PIX holder

QString TVORaOcorrencia::CodigoBanco() const
{
    return m_titulo->VORaBoleto->Banco().TipoOCorrenciaToCod(Tipo);
}

QString TVORaOcorrencia::Descricao() const
{
    return m_titulo->VORaBoleto->Banco().TipoOcorrenciaToDescricao(Tipo);
}

void TVORaBoletoPIXQRCode::PIXQRCodeDinamico(const QString& AURL, const QString& ATxId)
{
    if (AURL.isEmpty() || ATxId.isEmpty())
        throw Erro(QStringLiteral("URL e TXID é obrigatório!"));
    TVORaPIXQRCodeDinamico qr;
    qr.IgnoreErrors = true;
    qr.setURL(AURL);
    qr.setTxId(ATxId);
    url = AURL;
    txId = ATxId;
    emv = qr.AsString();
}

// ---------------------------------------------------------------- title

// The values taken from the component are made in place, not made blank and then assigned: a
// return makes thousands of titles, and a date and time assigned costs three calls into the library.
TVORaTitulo::TVORaTitulo(TVORaBoleto* boleto)
    : VORaBoleto(boleto)
    , CarteiraEnvio(boleto->Cedente.ResponEmissao != tbCliEmite ? tceBanco : tceCedente)
    , LocalPagamento(boleto->Banco().LocalPagamento())
    , CaracTitulo(boleto->Cedente.CaracTitulo)
    , DataProcessamento(boleto->agoraDoTitulo())
    , OcorrenciaOriginal(this)
{
}

void TVORaTitulo::setNossoNumero(const QString& valor) { setNossoNumero(QString(valor)); }

void TVORaTitulo::setNossoNumero(QString&& valor)
{
    // Our numbers mostly arrive as digits alone: then the text itself is kept, not a copy (a text
    // shared costs an atomic count on every copy and release, and a return sets thousands).
    const bool soAlgarismos = !valor.isEmpty() && std::all_of(valor.cbegin(), valor.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    QString digitos = soAlgarismos ? std::move(valor) : soDigitos(valor);
    const int maximo = VORaBoleto->Banco().CalcularTamMaximoNossoNumero(m_carteira, digitos,
                                                                        VORaBoleto->Cedente.Convenio);
    if (digitos.size() > maximo)
        throw Erro(QStringLiteral("Tamanho Máximo do Nosso Número é: %1").arg(maximo));
    if (digitos.size() == maximo)
        m_nossoNumero = std::move(digitos);
    else
        m_nossoNumero = padEsquerda(digitos, maximo);
}

void TVORaTitulo::setNossoNumero(LinhaRetorno campo, TextosRetorno& textos)
{
    constexpr qsizetype kCurto = 64;
    const qsizetype tamanho = campo.size();
    if (tamanho == 0 || tamanho > kCurto) {
        setNossoNumero(textos.texto(campo), textos);
        return;
    }
    // A digit's byte is its character in the file's code page. Eight places of digits alone (most
    // of a number) or of blanks alone (its padding) are taken or passed over a word at a time.
    char16_t algarismos[kCurto];
    // Eight ASCII digits widened to their characters at once.
    const auto alargar = [](quint64 x, char16_t* destino) {
#if defined(__SSE2__)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destino), _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(x)), _mm_setzero_si128()));
#else
        for (int k = 0; k < 8; ++k)
            destino[k] = static_cast<char16_t>((x >> (8 * k)) & 0xFF);
#endif
    };
    constexpr quint64 altos = 0xF0F0F0F0F0F0F0F0ULL, tres = 0x3030303030303030ULL;
    const auto soAlgarismos = [](quint64 x) { return (x & altos) == tres && ((x + 0x0606060606060606ULL) & altos) == tres; };
    qsizetype n = 0;
    qsizetype i = 0;
    bool palavraDeAlgarismos = false; // the last word seen was eight digits, taken whole
    for (; i + 8 <= tamanho; i += 8) {
        quint64 x;
        std::memcpy(&x, campo.data() + i, 8);
        palavraDeAlgarismos = false;
        if (x == 0x2020202020202020ULL)
            continue;
        if (soAlgarismos(x)) {
            alargar(x, algarismos + n);
            n += 8;
            palavraDeAlgarismos = true;
            continue;
        }
        for (int k = 0; k < 8; ++k)
            if (const unsigned c = campo.byte(i + k); c - '0' <= 9)
                algarismos[n++] = static_cast<char16_t>(c);
    }
    // The places after the last whole word (seven of a fifteen-place number) after a word of digits:
    // the field's last eight, digits too, are widened at once over the characters of those already
    // taken (the same bytes), no byte at a time.
    if (i < tamanho && palavraDeAlgarismos) {
        quint64 x;
        std::memcpy(&x, campo.data() + tamanho - 8, 8);
        if (soAlgarismos(x)) {
            const qsizetype resto = tamanho - i;
            alargar(x, algarismos + n - (8 - resto));
            n += resto;
            i = tamanho;
        }
    }
    for (; i < tamanho; ++i)
        if (const unsigned c = campo.byte(i); c - '0' <= 9)
            algarismos[n++] = static_cast<char16_t>(c);
    // Without a digit the text is what the plain setting makes of it.
    if (n == 0) {
        setNossoNumero(textos.texto(campo));
        return;
    }
    // Asked of the bank while the digits are still on the stack (it reads them, never keeps them).
    const QString digitos = QString::fromRawData(reinterpret_cast<const QChar*>(algarismos), n);
    const int maximo = VORaBoleto->Banco().CalcularTamMaximoNossoNumero(m_carteira, digitos, VORaBoleto->Cedente.Convenio);
    if (n > maximo)
        throw Erro(QStringLiteral("Tamanho Máximo do Nosso Número é: %1").arg(maximo));
    m_nossoNumero = textos.zerosAFrente(digitos, maximo);
}

void TVORaTitulo::setNossoNumero(QString&& valor, TextosRetorno& textos)
{
    const bool soAlgarismos = !valor.isEmpty() && std::all_of(valor.cbegin(), valor.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    QString digitos;
    // Digits among other characters (blanks after them, mostly) are gathered on the stack in one
    // pass, and the number made once, at its width, in the shared texts: no text for the digits
    // alone on the way.
    constexpr qsizetype kCurto = 64;
    char16_t algarismos[kCurto];
    qsizetype n = valor.size();
    if (!soAlgarismos) {
        if (valor.size() > kCurto) {
            // Without a digit the text is what the plain setting makes of it.
            if (std::none_of(valor.cbegin(), valor.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
                setNossoNumero(std::move(valor));
                return;
            }
            digitos = textos.algarismosComZeros(valor, 0);
            n = digitos.size();
        } else {
            n = 0;
            for (const QChar c : std::as_const(valor))
                if (c >= u'0' && c <= u'9')
                    algarismos[n++] = c.unicode();
            if (n == 0) {
                setNossoNumero(std::move(valor));
                return;
            }
            // Asked of the bank below while the digits are still on the stack (it reads them, never
            // keeps them).
            digitos = QString::fromRawData(reinterpret_cast<const QChar*>(algarismos), n);
        }
    } else {
        digitos = std::move(valor);
    }
    const int maximo = VORaBoleto->Banco().CalcularTamMaximoNossoNumero(m_carteira, digitos,
                                                                        VORaBoleto->Cedente.Convenio);
    if (n > maximo)
        throw Erro(QStringLiteral("Tamanho Máximo do Nosso Número é: %1").arg(maximo));
    if (n == maximo && digitos.data_ptr().d_ptr())
        m_nossoNumero = std::move(digitos);
    else
        m_nossoNumero = textos.zerosAFrente(digitos, maximo);
}

namespace {

// A return or a remittance sets the same wallet on thousands of titles: the text adjusted last is
// shared again rather than built anew for each title.
struct UltimaCarteira {
    QString entrada, saida;
    int tamanho = -1;
};
thread_local UltimaCarteira ultimaCarteira;

} // namespace

void TVORaTitulo::setCarteira(const QString& valor)
{
    if (valor == m_carteira)
        return;
    UltimaCarteira& ultima = ultimaCarteira;
    const int tamanho = VORaBoleto->Banco().TamanhoCarteira();
    if (tamanho != ultima.tamanho || valor != ultima.entrada || valor.isNull() != ultima.entrada.isNull()) {
        // Held where the titles' copies keep no count (one wallet, thousands of titles).
        ultima.saida = textoPermanente(ajustarNumero(valor, tamanho));
        ultima.entrada = valor;
        ultima.tamanho = tamanho;
    }
    m_carteira = ultima.saida;
}

void TVORaTitulo::setCarteira(QStringView valor)
{
    // A reader's field seen in its line: a text is made only for a wallet not seen last.
    if (mesmoTexto(valor, m_carteira))
        return;
    const UltimaCarteira& ultima = ultimaCarteira;
    if (VORaBoleto->Banco().TamanhoCarteira() == ultima.tamanho && mesmoTexto(valor, ultima.entrada)
        && valor.isNull() == ultima.entrada.isNull()) {
        m_carteira = ultima.saida;
        return;
    }
    setCarteira(valor.toString());
}

void TVORaTitulo::setCodigoMora(const QString& v)
{
    if (v == m_codigoMora)
        return;
    if (!VORaBoleto->Banco().CodigosMoraAceitos().contains(v))
        throw Erro(QStringLiteral("Código de Mora/Juros informado não é permitido para este banco!"));
    m_codigoMora = v;
}

void TVORaTitulo::setCodigoGeracao(const QString& v)
{
    if (v == m_codigoGeracao)
        return;
    if (!VORaBoleto->Banco().CodigosGeracaoAceitos().contains(v))
        throw Erro(QStringLiteral("Código de Geração Inválido!"));
    m_codigoGeracao = v;
}

void TVORaTitulo::setValorDocumento(Currency v)
{
    // An amount read from a file is whole cents already: nothing to round (a return sets thousands).
    m_valorDocumento = v.raw() % (Currency::Escala / 100) == 0 ? v : RoundABNT(v, 2);
}

void TVORaTitulo::setVencimento(const QDate& d)
{
    if (d == m_vencimento)
        return;
    m_vencimento = d;
    // A protest or negativation neither dated nor counted in days (every title a return reads) has
    // nothing to follow the new date.
    if (m_dataProtesto.isValid() || m_diasProtesto > 0)
        AtualizaDadosProtesto();
    if (m_dataNegativacao.isValid() || m_diasNegativacao > 0)
        AtualizaDadosNegativacao();
}

void TVORaTitulo::setDataProtesto(const QDate& d)
{
    if (d == m_dataProtesto)
        return;
    m_dataProtesto = m_tipoDiasProtesto == diUteis ? proximoDiaUtil(d) : d;
    m_diasProtesto = 0;
    AtualizaDadosProtesto();
}

void TVORaTitulo::setDataNegativacao(const QDate& d)
{
    if (d == m_dataNegativacao)
        return;
    m_dataNegativacao = m_tipoDiasNegativacao == diUteis ? proximoDiaUtil(d) : d;
    m_diasNegativacao = 0;
    AtualizaDadosNegativacao();
}

void TVORaTitulo::setDiasDeProtesto(int v)
{
    if (v == m_diasProtesto)
        return;
    m_diasProtesto = v;
    m_dataProtesto = QDate();
    AtualizaDadosProtesto();
}

void TVORaTitulo::setDiasDeNegativacao(int v)
{
    if (v == m_diasNegativacao)
        return;
    m_diasNegativacao = v;
    m_dataNegativacao = QDate();
    AtualizaDadosNegativacao();
}

void TVORaTitulo::setTipoDiasProtesto(TVORaTipoDiasIntrucao v)
{
    if (v == m_tipoDiasProtesto)
        return;
    m_tipoDiasProtesto = v;
    if (m_diasProtesto > 0)
        m_dataProtesto = QDate();
    AtualizaDadosProtesto();
}

void TVORaTitulo::setTipoDiasNegativacao(TVORaTipoDiasIntrucao v)
{
    if (v == m_tipoDiasNegativacao)
        return;
    m_tipoDiasNegativacao = v;
    if (m_diasNegativacao > 0)
        m_dataNegativacao = QDate();
    AtualizaDadosNegativacao();
}

namespace {

void sincronizar(const QDate& vencimento, QDate& data, int& dias, TVORaTipoDiasIntrucao tipo)
{
    if (!vencimento.isValid())
        return;
    if (data.isValid())
        dias = tipo == diUteis ? diasUteis(vencimento, data) : diasCorridos(vencimento, data);
    else if (dias > 0)
        data = tipo == diUteis ? somarDiasUteis(vencimento, dias) : vencimento.addDays(dias);
}

} // namespace

void TVORaTitulo::AtualizaDadosProtesto()
{
    sincronizar(m_vencimento, m_dataProtesto, m_diasProtesto, m_tipoDiasProtesto);
}

void TVORaTitulo::AtualizaDadosNegativacao()
{
    sincronizar(m_vencimento, m_dataNegativacao, m_diasNegativacao, m_tipoDiasNegativacao);
}

void TVORaTitulo::setParcela(int v)
{
    if (VORaBoleto->VORaBoletoFC && VORaBoleto->VORaBoletoFC->LayOut == TVORaBoletoFCClass::lCarne
        && m_totalParcelas < v)
        throw Erro(QStringLiteral("Numero da Parcela Atual deve ser menor que o Total de Parcelas do Carnê"));
    m_parcela = v;
}

void TVORaTitulo::setTotalParcelas(int v)
{
    if (VORaBoleto->VORaBoletoFC && VORaBoleto->VORaBoletoFC->LayOut == TVORaBoletoFCClass::lCarne
        && v < m_parcela)
        throw Erro(QStringLiteral(
            "Numero da Parcela Atual deve ser menor ou igual o Total de Parcelas do Carnê"));
    m_totalParcelas = v;
}

TVORaDadosNFe& TVORaTitulo::CriarNFeNaLista()
{
    return ListaDadosNFe().emplace_back();
}

void TVORaTitulo::setSacadoDoRetorno(QString nome, QString cnpjcpf, TVORaPessoa pessoa)
{
    if (TVORaTituloRaros* r = m_raros.get()) {
        r->Sacado.NomeSacado = std::move(nome);
        r->Sacado.CNPJCPF = std::move(cnpjcpf);
        r->Sacado.Pessoa = pessoa;
        return;
    }
    m_sacadoLido.nome = std::move(nome);
    m_sacadoLido.cnpjcpf = std::move(cnpjcpf);
    m_sacadoLido.pessoa = pessoa;
    m_sacadoLido.pendente = true;
}

TVORaTituloRaros& TVORaTitulo::guardarSacadoLido() const
{
    TVORaTituloRaros& r = m_raros.fazer();
    r.Sacado.NomeSacado = std::move(m_sacadoLido.nome);
    r.Sacado.CNPJCPF = std::move(m_sacadoLido.cnpjcpf);
    r.Sacado.Pessoa = m_sacadoLido.pessoa;
    m_sacadoLido = SacadoLido();
    return r;
}

void TVORaTitulo::ParteRara::criar()
{
    if (m_reserva) {
        m_p = m_reserva->criar();
        m_daReserva = true;
    } else {
        m_p = new TVORaTituloRaros();
    }
}

void TVORaTitulo::ParteRara::largar()
{
    if (!m_p)
        return;
    if (m_daReserva)
        m_p->~TVORaTituloRaros();
    else
        delete m_p;
    m_p = nullptr;
    m_daReserva = false;
}

// A part in a list's room stays there: the moved-to title gets a copy of its own.
TVORaTitulo::ParteRara::ParteRara(ParteRara&& o)
{
    if (o.m_daReserva) {
        m_p = new TVORaTituloRaros(std::move(*o.m_p));
    } else {
        m_p = o.m_p;
        o.m_p = nullptr;
    }
}

TVORaTitulo::ParteRara& TVORaTitulo::ParteRara::operator=(const ParteRara& o)
{
    if (this != &o) {
        TVORaTituloRaros* copia = o.m_p ? new TVORaTituloRaros(*o.m_p) : nullptr;
        largar();
        m_p = copia;
    }
    return *this;
}

TVORaTitulo::ParteRara& TVORaTitulo::ParteRara::operator=(ParteRara&& o)
{
    if (this == &o)
        return *this;
    if (o.m_daReserva) {
        TVORaTituloRaros* copia = new TVORaTituloRaros(std::move(*o.m_p));
        largar();
        m_p = copia;
    } else {
        largar();
        m_p = o.m_p;
        o.m_p = nullptr;
    }
    return *this;
}

ReservaRaros::~ReservaRaros()
{
    for (const Bloco& b : m_blocos)
        ::operator delete(b.partes, std::align_val_t(alignof(TVORaTituloRaros)));
}

TVORaTituloRaros* ReservaRaros::criar()
{
    // Blocks double from 16 parts, so a list of thousands makes few of them.
    if (m_blocos.empty() || m_blocos.back().usados == m_blocos.back().capacidade) {
        const std::size_t n = m_blocos.empty() ? 16 : m_blocos.back().capacidade * 2;
        void* memoria = ::operator new(n * sizeof(TVORaTituloRaros), std::align_val_t(alignof(TVORaTituloRaros)));
        m_blocos.push_back({static_cast<TVORaTituloRaros*>(memoria), n, 0});
    }
    Bloco& b = m_blocos.back();
    TVORaTituloRaros* p = new (b.partes + b.usados) TVORaTituloRaros();
    ++b.usados;
    return p;
}

void ReservaRaros::esvaziar()
{
    if (m_blocos.size() == 1) {
        m_blocos.front().usados = 0;
        return;
    }
    std::size_t total = 0;
    for (const Bloco& b : m_blocos) {
        total += b.capacidade;
        ::operator delete(b.partes, std::align_val_t(alignof(TVORaTituloRaros)));
    }
    m_blocos.clear();
    if (total == 0)
        return;
    void* memoria = ::operator new(total * sizeof(TVORaTituloRaros), std::align_val_t(alignof(TVORaTituloRaros)));
    m_blocos.push_back({static_cast<TVORaTituloRaros*>(memoria), total, 0});
}

const TVORaTituloRaros& TVORaTituloRaros::vazios()
{
    static const TVORaTituloRaros v;
    return v;
}

int TVORaTitulo::indice() const { return VORaBoleto->ListadeBoletos.IndexOf(this); }

namespace {
const QString kSemComponente = QStringLiteral("Nenhum componente \"VORaBoletoFC\" associado");
}

void TVORaTitulo::Imprimir()
{
    if (!VORaBoleto->VORaBoletoFC)
        throw Erro(kSemComponente);
    if (VORaBoleto->ListadeBoletos.Count() == 0)
        throw Erro(QStringLiteral("Nenhum Título encontrado na Lista de Boletos"));
    VORaBoleto->Imprimir(indice());
}

void TVORaTitulo::GerarPDF()
{
    if (!VORaBoleto->VORaBoletoFC)
        throw Erro(kSemComponente);
    if (VORaBoleto->ListadeBoletos.Count() == 0)
        throw Erro(QStringLiteral("Nenhum Título encontrado na Lista de Boletos"));
    VORaBoleto->GerarPDF(indice());
}

// ---------------------------------------------------------------- list

int TListadeBoletos::IndexOf(const TVORaTitulo* t) const
{
    for (std::size_t i = 0; i < m_itens.size(); ++i)
        if (m_itens[i] == t)
            return static_cast<int>(i);
    return -1;
}

namespace {

constexpr std::size_t kAdiante = 4;

template <std::size_t... K>
void pedirLinhas(const char* p, std::index_sequence<K...>)
{
    (__builtin_prefetch(p + K * 64, 1), ...);
}

// Every line of the title, written out (no loop to count for each of thousands of titles).
void pedirTitulo(const TVORaTitulo* t)
{
    pedirLinhas(reinterpret_cast<const char*>(t), std::make_index_sequence<(sizeof(TVORaTitulo) + 63) / 64>());
}

} // namespace

void TListadeBoletos::Clear()
{
    m_itens.clear();
    m_avulsos.clear();
    // The largest block stays, empty, for the next list: reading the same return again (or the
    // next one) builds its titles in memory already mapped rather than in a fresh block.
    std::size_t maior = 0;
    for (std::size_t k = 0; k < m_blocos.size(); ++k) {
        Bloco& b = m_blocos[k];
        for (std::size_t i = 0; i < b.usados; ++i) {
            // Releasing a text is an atomic operation, which waits for the reads before it: the
            // titles a few places ahead are asked of memory meanwhile, not one line at a time.
            if (i + kAdiante < b.usados)
                pedirTitulo(b.titulos + i + kAdiante);
            b.titulos[i].~TVORaTitulo();
        }
        b.usados = 0;
        if (b.capacidade > m_blocos[maior].capacidade)
            maior = k;
    }
    m_raros.esvaziar();
    for (std::size_t k = 0; k < m_blocos.size(); ++k)
        if (k != maior)
            ::operator delete(m_blocos[k].titulos, std::align_val_t(alignof(TVORaTitulo)));
    if (!m_blocos.empty()) {
        const Bloco guardado = m_blocos[maior];
        m_blocos.assign(1, guardado);
    }
}

TListadeBoletos::~TListadeBoletos()
{
    Clear();
    if (!m_blocos.empty())
        ::operator delete(m_blocos.front().titulos, std::align_val_t(alignof(TVORaTitulo)));
}

TVORaTitulo& TListadeBoletos::Add(std::unique_ptr<TVORaTitulo> t)
{
    m_itens.reserve(m_itens.size() + 1);
    m_avulsos.push_back(std::move(t));
    m_itens.push_back(m_avulsos.back().get());
    return *m_itens.back();
}

void TListadeBoletos::Reservar(qsizetype n)
{
    if (n <= 0)
        return;
    const std::size_t falta = static_cast<std::size_t>(n);
    m_itens.reserve(m_itens.size() + falta);
    if (!m_blocos.empty() && m_blocos.back().capacidade - m_blocos.back().usados >= falta)
        return;
    // An empty block too small (the one Clear kept) gives way to the larger one.
    if (!m_blocos.empty() && m_blocos.back().usados == 0) {
        ::operator delete(m_blocos.back().titulos, std::align_val_t(alignof(TVORaTitulo)));
        m_blocos.pop_back();
    }
    void* memoria = ::operator new(falta * sizeof(TVORaTitulo), std::align_val_t(alignof(TVORaTitulo)));
    m_blocos.push_back({static_cast<TVORaTitulo*>(memoria), falta, 0});
}

TVORaTitulo& TListadeBoletos::Criar(TVORaBoleto* boleto)
{
    // Blocks double from 16 titles, so a list built one title at a time makes few of them.
    if (m_blocos.empty() || m_blocos.back().usados == m_blocos.back().capacidade)
        Reservar(m_blocos.empty() ? 16 : static_cast<qsizetype>(m_blocos.back().capacidade * 2));
    m_itens.reserve(m_itens.size() + 1);
    Bloco& b = m_blocos.back();
    TVORaTitulo* t = new (b.titulos + b.usados) TVORaTitulo(boleto);
    t->m_raros.m_reserva = &m_raros;
    ++b.usados;
    m_itens.push_back(t);
    return *t;
}

// ---------------------------------------------------------------- component

TVORaBoleto::TVORaBoleto()
    : Cedente(this)
    , m_banco(std::make_unique<TVORaBanco>(this))
{
}

TVORaBoleto::~TVORaBoleto()
{
    if (VORaBoletoFC)
        VORaBoletoFC->setVORaBoleto(nullptr);
    ListadeBoletos.Clear();
}

QDateTime TVORaBoleto::agora() const { return DataHoraGeracao ? *DataHoraGeracao : QDateTime::currentDateTime(); }

QDateTime TVORaBoleto::agoraDoTitulo() const
{
    if (DataHoraGeracao)
        return *DataHoraGeracao;
    // Reading the clock is cheap; turning it into local time is not, and a return makes thousands
    // of titles in a second. Within one second the local offset cannot change (a daylight-saving
    // change falls on a whole second), so the value of the first title of that second serves the
    // rest of it: same date, hour, minute and second as a fresh read, only the milliseconds kept.
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const qint64 segundo = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    if (segundo != m_segundoDoTitulo) {
        m_agoraDoTitulo = QDateTime::fromMSecsSinceEpoch(ms);
        m_segundoDoTitulo = segundo;
    }
    return m_agoraDoTitulo;
}

TVORaTitulo& TVORaBoleto::CriarTituloNaLista()
{
    TVORaTitulo& t = ListadeBoletos.Criar(this);
    if (m_lendo)
        t.LinhaArquivo = static_cast<int>(m_lendo->ultimaLida()) + 1;
    return t;
}

void TVORaBoleto::ChecarDadosObrigatorios()
{
    TVORaBancoClass& b = m_banco->BancoClass();
    b.EhObrigatorioNomeBeneficiario();
    b.EhObrigatorioConta();
    b.EhObrigatorioContaDV();
    b.EhObrigatorioAgencia();
    b.EhObrigatorioAgenciaDV();
}

namespace {

// Sets the print component's individual index for one call and puts the old one back,
// also when the call fails.
template <typename F>
void comIndice(TVORaBoletoFCClass& fc, int indice, F&& f)
{
    const int anterior = fc.IndiceImprimirIndividual;
    fc.IndiceImprimirIndividual = indice;
    try {
        f();
    } catch (...) {
        fc.IndiceImprimirIndividual = anterior;
        throw;
    }
    fc.IndiceImprimirIndividual = anterior;
}

} // namespace

void TVORaBoleto::Imprimir()
{
    if (!VORaBoletoFC)
        throw Erro(kSemComponente);
    if (m_banco->Numero() == 0)
        throw Erro(QStringLiteral("Banco não definido, impossivel listar boleto"));
    ChecarDadosObrigatorios();
    VORaBoletoFC->Imprimir();
}

void TVORaBoleto::Imprimir(int AIndice)
{
    if (!VORaBoletoFC)
        throw Erro(kSemComponente);
    if (m_banco->Numero() == 0)
        throw Erro(QStringLiteral("Banco não definido, impossivel listar boleto"));
    ChecarDadosObrigatorios();
    comIndice(*VORaBoletoFC, AIndice, [this] { VORaBoletoFC->Imprimir(); });
}

void TVORaBoleto::GerarPDF()
{
    if (!VORaBoletoFC)
        throw Erro(kSemComponente);
    ChecarDadosObrigatorios();
    VORaBoletoFC->GerarPDF();
}

void TVORaBoleto::GerarPDF(int AIndice)
{
    if (!VORaBoletoFC)
        throw Erro(kSemComponente);
    ChecarDadosObrigatorios();
    comIndice(*VORaBoletoFC, AIndice, [this] { VORaBoletoFC->GerarPDF(); });
}

void TVORaBoleto::GerarHTML()
{
    if (!VORaBoletoFC)
        throw Erro(kSemComponente);
    ChecarDadosObrigatorios();
    VORaBoletoFC->GerarHTML();
}

void TVORaBoleto::GerarJPG()
{
    if (!VORaBoletoFC)
        throw Erro(kSemComponente);
    ChecarDadosObrigatorios();
    VORaBoletoFC->GerarJPG();
}

std::vector<std::pair<int, QString>> TVORaBoleto::GetOcorrenciasRemessa()
{
    std::vector<std::pair<int, QString>> r(77, {0, QString()});
    for (int i = 0; i < 48; ++i) {
        // "toRemessaConcederAbatimento" becomes "Remessa Conceder Abatimento".
        const QString nome = NomeTipoOcorrencia(i).mid(2);
        QString texto;
        for (qsizetype k = 0; k < nome.size(); ++k) {
            if (k > 0 && nome.at(k).isUpper())
                texto += u' ';
            texto += nome.at(k);
        }
        r[static_cast<std::size_t>(i)] = {i, texto};
    }
    return r;
}

Currency TVORaBoleto::CalcularPercentualValor(Currency AValor, double APercentual)
{
    // A rate is a double in the model; the product is rounded to the engine's four decimals.
    return multiplicar(AValor, APercentual / 100.0, Arredondamento::MeioParaCima, 4);
}

namespace {

QString dataBR(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

QString mensagemDesconto(const TVORaBoleto& b, const TVORaTitulo& t, TVORaTipoDesconto tipo,
                         const QDate& data, Currency valor)
{
    if (tipo == tdPercentualAteDataInformada || tipo == tdPercentualSobreValorNominalDiaCorrido
        || tipo == tdPercentualSobreValorNominalDiaUtil)
        valor = b.CalcularPercentualValor(t.ValorDocumento(), valor.toDouble());
    const QString v = formatarReais(valor);
    const QString ateData = QStringLiteral("Conceder desconto de %1 para pagamento até %2");
    switch (tipo) {
    case tdNaoConcederDesconto:
        if (data.isValid())
            return ateData.arg(v, dataBR(data));
        if (valor > Currency())
            return QStringLiteral("Conceder desconto de %1 por dia de antecipaçao corrido.").arg(v);
        return {};
    case tdValorFixoAteDataInformada:
    case tdPercentualAteDataInformada:
        return data.isValid() ? ateData.arg(v, dataBR(data)) : QString();
    case tdValorAntecipacaoDiaCorrido:
    case tdPercentualSobreValorNominalDiaCorrido:
        return QStringLiteral("Conceder desconto de %1 por dia de antecipaçao corrido.").arg(v);
    case tdValorAntecipacaoDiaUtil:
    case tdPercentualSobreValorNominalDiaUtil:
        return QStringLiteral("Conceder desconto de %1 por dia de antecipaçao útil.").arg(v);
    case tdCancelamentoDesconto:
        return {};
    }
    return {};
}

QString mensagemPrazo(const char* verbo, int dias, const QDate& data, const QDate& venc,
                      TVORaTipoDiasIntrucao tipo)
{
    if (tipo == diUteis)
        return QStringLiteral("%1 no %2º dia útil após o vencimento")
            .arg(QLatin1StringView(verbo))
            .arg(qMax(dias, 1));
    return QStringLiteral("%1 em %2 dias corridos após o vencimento")
        .arg(QLatin1StringView(verbo))
        .arg(diasCorridos(venc, data));
}

} // namespace

void TVORaBoleto::AdicionarMensagensPadroes(const TVORaTitulo& t, QStringList& lista) const
{
    if (!ImprimirMensagemPadrao)
        return;
    if (t.DataProtesto().isValid())
        lista.append(mensagemPrazo("Protestar", t.DiasDeProtesto(), t.DataProtesto(), t.Vencimento(),
                                   t.TipoDiasProtesto()));
    if (t.DataNegativacao().isValid())
        lista.append(mensagemPrazo("Negativar", t.DiasDeNegativacao(), t.DataNegativacao(), t.Vencimento(),
                                   t.TipoDiasNegativacao()));
    if (!t.ValorAbatimento.isZero()) {
        QString m = QStringLiteral("Conceder abatimento de ") + formatarReais(t.ValorAbatimento);
        if (t.DataAbatimento.isValid())
            m += QStringLiteral(" para pagamento ate ") + dataBR(t.DataAbatimento);
        lista.append(m);
    }
    if (!t.ValorDesconto.isZero())
        lista.append(mensagemDesconto(*this, t, t.TipoDesconto, t.DataDesconto, t.ValorDesconto));
    if (!t.ValorDesconto2.isZero())
        lista.append(mensagemDesconto(*this, t, t.TipoDesconto2, t.DataDesconto2, t.ValorDesconto2));
    if (!t.ValorDesconto3.isZero())
        lista.append(mensagemDesconto(*this, t, t.TipoDesconto3, t.DataDesconto3, t.ValorDesconto3));
    if (!t.ValorMoraJuros.isZero()) {
        QString taxa;
        if (t.CodigoMoraJuros == cjTaxaMensal || t.CodigoMoraJuros == cjValorMensal
            || t.CodigoMora() == QLatin1String("2") || t.CodigoMora() == QLatin1String("B"))
            taxa = t.ValorMoraJuros.toStringBR(2) + QStringLiteral("% ao mês");
        else
            taxa = formatarReais(t.ValorMoraJuros) + QStringLiteral(" por dia");
        QString quando;
        if (!t.DataMoraJuros.isValid())
            quando = QStringLiteral(" por dia de atraso");
        else if (t.DataMoraJuros == t.Vencimento())
            quando = QStringLiteral("após o vencimento");
        else
            quando = QStringLiteral("a partir de ") + dataBR(t.DataMoraJuros);
        lista.append(QStringLiteral("Cobrar juros de %1 de atraso para pagamento %2.").arg(taxa, quando));
    }
    if (t.PercentualMulta != 0) {
        const Currency multa = t.MultaValorFixo ? Currency::fromDouble(t.PercentualMulta)
                                                : CalcularPercentualValor(t.ValorDocumento(), t.PercentualMulta);
        const QString quando = (!t.DataMulta.isValid() || t.DataMulta <= t.Vencimento())
            ? QStringLiteral("após o vencimento")
            : QStringLiteral("a partir de ") + dataBR(t.DataMulta);
        lista.append(QStringLiteral("Cobrar multa de R$%1 para pagamento %2.").arg(multa.toStringBR(2), quando));
    }
    if (t.DataLimitePagto.isValid()) {
        if (t.Vencimento() >= t.DataLimitePagto)
            lista.append(QStringLiteral("Não Receber após o Vencimento"));
        else
            lista.append(QStringLiteral("Não Receber após %1 dias").arg(diasCorridos(t.Vencimento(), t.DataLimitePagto)));
    }
}

// ---------------------------------------------------------------- remittance

QString TVORaBoleto::GerarRemessa(int NumeroRemessa)
{
    if (ListadeBoletos.Count() == 0)
        throw Erro(QStringLiteral("Lista de Boletos está vazia"));
    ChecarDadosObrigatorios();
    // Without a folder the file would land at the root of the file system.
    if (!DirArqRemessa.trimmed().isEmpty() && !QDir(DirArqRemessa).exists())
        QDir().mkpath(DirArqRemessa);
    if (DirArqRemessa.trimmed().isEmpty() || !QDir(DirArqRemessa).exists())
        throw Erro(QStringLiteral("Diretório inválido:\r\n") + DirArqRemessa);

    QString nome;
    const QByteArray conteudo = montarRemessa(NumeroRemessa, nome);
    if (!nome.isEmpty()) {
        // Written beside and renamed over the old file: a failure never leaves half a file.
        const QString temporario = nome + QStringLiteral(".tmp");
        QFile f(temporario);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conteudo) != conteudo.size() || !f.flush())
            throw Erro(QStringLiteral("Não foi possível gravar o arquivo de remessa:\r\n") + nome);
        f.close();
        QFile::remove(nome);
        if (!QFile::rename(temporario, nome)) {
            QFile::remove(temporario);
            throw Erro(QStringLiteral("Não foi possível gravar o arquivo de remessa:\r\n") + nome);
        }
    }
    return nome;
}

QString TVORaBoleto::GerarRemessaStream(int NumeroRemessa, QIODevice& AStream)
{
    QString nome;
    QByteArray conteudo = montarRemessa(NumeroRemessa, nome);
    // An empty memory buffer takes the file as it was built: copying megabytes into fresh memory
    // would cost the first remittance of the day a page fault for every 4 KB of it.
    auto* buffer = qobject_cast<QBuffer*>(&AStream);
    if (buffer && buffer->isWritable() && !buffer->isTextModeEnabled() && buffer->pos() == 0 && buffer->size() == 0
        && !buffer->isSequential()) {
        const qint64 n = conteudo.size();
        buffer->buffer() = std::move(conteudo);
        buffer->seek(n);
        // What a write to the buffer announces, later, as the buffer itself does.
        QMetaObject::invokeMethod(
            buffer,
            [buffer, n] {
            emit buffer->bytesWritten(n);
            emit buffer->readyRead();
            },
            Qt::QueuedConnection);
        return nome;
    }
    AStream.write(conteudo);
    return nome;
}

// Records are plain ASCII almost always: those go in with no copy of the text on the way.
void acrescentarRegistro(QByteArray& saida, QStringView linha, bool semAcentos)
{
    const qsizetype n = linha.size();
    const qsizetype inicio = saida.size();
    saida.resize(inicio + n + 2);
    char* out = saida.data() + inicio;
    if (estreitarAscii(linha.utf16(), n, out) == n) {
        out[n] = '\r';
        out[n + 1] = '\n';
        return;
    }
    saida.truncate(inicio);
    const QString texto = semAcentos ? removerAcentos(linha.toString()) : linha.toString();
    saida.append(paraAnsi(texto));
    saida.append("\r\n", 2);
}

void acrescentarRegistros(QByteArray& saida, QStringView texto, bool semAcentos)
{
    for (;;) {
        const qsizetype fim = texto.indexOf(u'\n');
        QStringView linha = fim < 0 ? texto : texto.first(fim);
        if (linha.endsWith(u'\r'))
            linha.chop(1);
        acrescentarRegistro(saida, linha, semAcentos);
        if (fim < 0)
            break;
        texto = texto.sliced(fim + 1);
    }
}

QByteArray TVORaBoleto::montarRemessa(int NumeroRemessa, QString& nome)
{
    if (ListadeBoletos.Count() == 0)
        throw Erro(QStringLiteral("Lista de Boletos está vazia"));
    ChecarDadosObrigatorios();
    TVORaBancoClass& b = m_banco->BancoClass();
    if (b.Numero == 77) {
        NumeroArquivo = NumeroRemessa;
        NomeArqRemessa.clear();
    }
    nome = NomeArqRemessa.isEmpty() ? b.CalcularNomeArquivoRemessa() : DirArqRemessa + QStringLiteral("/") + NomeArqRemessa;
    // This file's own number while it is written, and none once it is done (or refused).
    static std::atomic<quint64> arquivos {0};
    struct Arquivo {
        TVORaBancoClass& b;
        ~Arquivo() { b.ArquivoDaRemessa = 0; }
    } arquivo {b};
    b.ArquivoDaRemessa = ++arquivos;

    // Each item the bank writes goes into the file's bytes as soon as the next one is there, and
    // its text is let go: a remittance of thousands of titles is never held whole as text (some
    // 14 MB for 10,000 titles, mostly fresh pages the first time a process writes one), and the
    // text of each title is made in memory the last one freed. The newest item stays text, as a
    // writer may read it (a sequence number); the list keeps its count for the trailers, which
    // number from it. A bank whose CNAB 240 trailer reads or rewrites every record keeps them all.
    QStringList linhas;
    QByteArray saida;
    qsizetype escritos = 0;
    const bool guardar = LayoutRemessa == c240 && b.TrailerReleRegistros240();
    const auto escrever = [&](qsizetype ate) {
        for (; escritos < ate; ++escritos) {
            QString& item = linhas[escritos];
            acrescentarRegistros(saida, item, RemoveAcentosArqRemessa);
            item = QString();
        }
    };
    // The file reserved once, by the first title's records: it is not copied over as it grows.
    const int n = ListadeBoletos.Count();
    const auto reservar = [&](qsizetype antes) {
        qsizetype porTitulo = 0;
        for (qsizetype k = antes; k < linhas.size(); ++k)
            porTitulo += linhas.at(k).size() + linhas.at(k).count(u'\n') + 2;
        qsizetype cabecalho = 0;
        for (qsizetype k = 0; k < antes; ++k)
            cabecalho += linhas.at(k).size() + linhas.at(k).count(u'\n') + 2;
        saida.reserve(cabecalho + porTitulo * n + 2048);
    };
    if (LayoutRemessa == c240 && !guardar) {
        // Each title's records go into the file's bytes as the bank makes them; the list holds
        // an empty entry for each title only for the trailer's count.
        linhas.append(b.GerarRegistroHeader240(NumeroRemessa));
        escrever(1);
        const qsizetype cabecalho = saida.size();
        for (int i = 0; i < n; ++i) {
            if (!b.AcrescentarTransacao240(ListadeBoletos[i], saida, RemoveAcentosArqRemessa))
                recusarNaoImplementado("CNAB 240", b.Nome, b.Numero);
            linhas.append(QString());
            ++escritos;
            if (i == 0)
                saida.reserve(cabecalho + (saida.size() - cabecalho) * n + 2048);
        }
        linhas.append(b.GerarRegistroTrailler240(linhas));
    } else if (LayoutRemessa == c240) {
        linhas.append(b.GerarRegistroHeader240(NumeroRemessa));
        for (int i = 0; i < n; ++i) {
            QString detalhe = b.GerarRegistroTransacao240(ListadeBoletos[i]);
            // A bank that writes no detail of its own has no layout in this format: generic
            // headers around empty lines would be a file no bank takes.
            if (detalhe.isEmpty())
                recusarNaoImplementado("CNAB 240", b.Nome, b.Numero);
            linhas.append(std::move(detalhe));
            if (i == 0)
                reservar(1);
            if (!guardar)
                escrever(linhas.size() - 1);
        }
        linhas.append(b.GerarRegistroTrailler240(linhas));
    } else {
        b.GerarRegistroHeader400(NumeroRemessa, linhas);
        qsizetype cabecalho = -1;
        for (int i = 0; i < n; ++i) {
            const qsizetype antes = linhas.size();
            // A bank that writes its records as bytes puts them after every earlier one; the list
            // keeps an empty entry for each, for the counts.
            escrever(antes);
            if (i == 0)
                cabecalho = saida.size();
            const int k = b.AcrescentarTransacao400(ListadeBoletos[i], static_cast<int>(antes), saida, RemoveAcentosArqRemessa);
            if (k >= 0) {
                if (k == 0)
                    recusarNaoImplementado("CNAB 400", b.Nome, b.Numero);
                linhas.resize(antes + k);
                escritos = linhas.size();
                if (i == 0)
                    saida.reserve(cabecalho + (saida.size() - cabecalho) * n + 2048);
                continue;
            }
            b.GerarRegistroTransacao400(ListadeBoletos[i], linhas);
            if (linhas.size() == antes)
                recusarNaoImplementado("CNAB 400", b.Nome, b.Numero);
            if (i == 0)
                reservar(antes);
            escrever(linhas.size() - 1);
        }
        b.GerarRegistroTrailler400(linhas);
    }
    // One item may hold several records; each record is one line ended by CR LF.
    escrever(linhas.size());
    return saida;
}

// ---------------------------------------------------------------- return

void TVORaBoleto::LerRetorno(QIODevice* AStream)
{
    ListadeBoletos.Clear();
    QByteArray bytes;
    QString caminho;
    if (AStream) {
        AStream->seek(0);
        // A buffer's bytes are shared, not copied (a return of thousands of titles is megabytes);
        // the buffer ends where reading it all would leave it. Text mode changes the line breaks
        // as it reads, and a class derived from the buffer may read otherwise: those are read.
        auto* buffer = AStream->metaObject() == &QBuffer::staticMetaObject ? static_cast<QBuffer*>(AStream) : nullptr;
        if (buffer && buffer->isReadable() && !buffer->isTextModeEnabled() && !buffer->isTransactionStarted()) {
            bytes = buffer->data();
            buffer->seek(buffer->size());
        } else {
            bytes = AStream->readAll();
        }
        caminho = NomeArqRetorno;
    } else {
        if (NomeArqRetorno.isEmpty())
            throw Erro(QStringLiteral("NomeArqRetorno deve ser informado."));
        caminho = QFileInfo::exists(NomeArqRetorno)
            ? NomeArqRetorno
            : QDir(DirArqRetorno).filePath(NomeArqRetorno);
        QFile f(caminho);
        if (!QFileInfo::exists(caminho) || !f.open(QIODevice::ReadOnly))
            throw Erro(QStringLiteral("Arquivo não encontrado:\r\n") + caminho);
        bytes = f.readAll();
    }

    // The lines are found in the bytes and read there: the readers take their fields as views of
    // the file's bytes (one code-page character a byte, so positions are the layout's), and no line
    // is ever decoded whole.
    using Trecho = LinhasRetorno::Trecho;
    std::vector<Trecho> trechos;
    const char* const dados = bytes.constData();
    const qsizetype total = bytes.size();
    trechos.reserve(static_cast<std::size_t>(total / 240 + 1));
    for (qsizetype inicio = 0; inicio < total;) {
        const void* quebra = std::memchr(dados + inicio, '\n', static_cast<std::size_t>(total - inicio));
        const qsizetype fim = quebra ? static_cast<const char*>(quebra) - dados : total;
        qsizetype n = fim - inicio;
        if (n > 0 && dados[inicio + n - 1] == '\r')
            --n;
        trechos.push_back({inicio, n});
        inicio = fim + 1;
    }
    const auto linha = [dados](const Trecho& t) { return LinhaRetorno(dados + t.inicio, t.tamanho); };
    // Blank lines after the trailer (an extra line break, an end-of-file mark) are no records.
    while (!trechos.empty() && linha(trechos.back()).trimmed().isEmpty())
        trechos.pop_back();
    if (trechos.empty())
        throw Erro(QStringLiteral("O Arquivo de Retorno:\r\n%1\r\nestá vazio.\r\n Não há dados para processar")
                       .arg(caminho));

    const LinhaRetorno primeira = linha(trechos.front());
    int largura = 0;
    int bancoArquivo = 0;
    if (primeira.startsWith(QLatin1StringView("01REMESSA")))
        throw Erro(caminho + QStringLiteral("\r\nNão é um arquivo de Retorno de cobrança com layout CNAB400: "
                                            "o cabeçalho (linha 1) é de uma remessa"));
    if (primeira.startsWith(QLatin1StringView("02RETORNO"))) {
        largura = 400;
        LayoutRemessa = c400;
    } else if (primeira.size() == 400) {
        throw Erro(caminho + QStringLiteral("\r\nNão é um arquivo de Retorno de cobrança com layout CNAB400: "
                                            "o cabeçalho (linha 1) não começa com \"02RETORNO\""));
    } else if (primeira.size() <= 240
               && ((primeira.size() > 142 && primeira.at(7) == u'0')
                   || primeira.mid(3, 5) == QLatin1StringView("00000"))) {
        // A CNAB 240 file header (lot 0000, record type 0), possibly without its trailing blanks
        // or cut short by a bank that leaves out fields at its end. Only a header that says it
        // is a remittance is refused: some banks leave position 143 blank or shifted in their
        // returns, and their fields are read where the layout puts them (missing ones empty).
        if (primeira.size() > 142 && primeira.at(142) == u'1')
            throw Erro(caminho + QStringLiteral("\r\nNão é um arquivo de Retorno de cobrança com layout CNAB240: "
                                                "o cabeçalho (linha 1) é de uma remessa (posição 143: \"1\")"));
        largura = 240;
        LayoutRemessa = c240;
    } else {
        throw Erro(caminho + QStringLiteral("\r\nNão é um arquivo de Retorno de cobrança CNAB240 ou CNAB400: "
                                            "a linha 1 tem %1 posições e não é um cabeçalho de retorno")
                                 .arg(primeira.size()));
    }

    // Lines that lost their trailing blanks on the way (several banks' and e-mail programs' do)
    // are the layout's records all the same: padded back to the width, every field is where the
    // layout says. A longer line is not a record of this layout; reading it would shift fields.
    for (std::size_t i = 0; i < trechos.size(); ++i) {
        if (trechos[i].tamanho > largura)
            throw Erro(caminho + QStringLiteral("\r\nA linha %1 tem %2 posições, mais que as %3 do layout CNAB%3: "
                                                "o arquivo não é um retorno de cobrança válido")
                                     .arg(i + 1)
                                     .arg(trechos[i].tamanho)
                                     .arg(largura));
    }
    const LinhasRetorno linhas(std::move(bytes), trechos, largura);

    if (LayoutRemessa == c240)
        bancoArquivo = static_cast<int>(paraInteiro(linhas.first().mid(0, 3), nullptr, -1));
    else
        bancoArquivo = static_cast<int>(paraInteiro(linhas.first().mid(76, 3), nullptr, -1));

    if (!m_banco->BancoClass().AceitaBancoRetorno(bancoArquivo)) {
        if (!LeCedenteRetorno)
            throw Erro(QStringLiteral("Arquivo de retorno de banco diferente do Cedente"));
        m_banco->setTipoCobranca(GetTipoCobranca(bancoArquivo, QString()));
    }

    const DatasDoRetorno datas;
    struct Lendo {
        const LinhasRetorno*& p;
        ~Lendo() { p = nullptr; }
    } lendo {m_lendo = &linhas};
    if (LayoutRemessa == c240)
        m_banco->BancoClass().LerRetorno240(linhas);
    else
        m_banco->BancoClass().LerRetorno400(linhas);
}

// GetTipoCobranca reads the list of the banks (fabrica.cpp).

} // namespace quorel::bancos
