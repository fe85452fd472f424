/*
 * Resolves output names and logo files and wraps each export around the virtual Imprimir. An
 * export saves the settings in a Salvar, sets the filter and a silent run, gives the file name the
 * extension it needs and calls Imprimir, where the derived class draws. The link to TVORaBoleto is
 * a pair of raw pointers, one on each side, that setVORaBoleto changes together. The resolved file
 * name is cached, so it has to be changed through setNomeArquivo.
 */
#include "finance/banks/boleto_fc.h"

#include "base/errors.h"
#include "base/home.h"
#include "finance/banks/banco.h"
#include "finance/banks/boleto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorel::bancos {

namespace {

const QString kSemVinculo = QStringLiteral("Componente não está associado a VORaBoleto");
const QString kListaVazia = QStringLiteral("Lista de Boletos está vazia");
const QString kSemNome = QStringLiteral("NomeArquivo não especificado");

// Strips a whole run of delimiters: "out//" gives "out". A lone "/" becomes empty, and NomeArquivo
// then puts the slash back.
QString semBarraFinal(QString s)
{
    while (s.endsWith(u'/') || s.endsWith(u'\\'))
        s.chop(1);
    return s;
}

// Only the last extension goes: "out/jan.2.pdf" with ".html" gives "out/jan.2.html".
QString trocarExtensao(const QString& nome, const QString& extensao)
{
    const QFileInfo f(nome);
    // QFileInfo reports "." for a bare name; that folder is dropped unless the caller wrote "./"
    // himself.
    const QString pasta = f.path() == QLatin1String(".") && !nome.startsWith(QLatin1String("./")) ? QString() : f.path() + u'/';
    return pasta + f.completeBaseName() + extensao;
}

// Puts back the output settings an export changed, whatever happens.
struct Salvar {
    // Must stay the first member: the ones below read their starting values through it, in order
    // of declaration. The file name is not saved here, so each export decides whether to put it
    // back.
    TVORaBoletoFCClass& fc;
    TVORaBoletoFCClass::TFiltro filtro = fc.Filtro;
    bool preview = fc.MostrarPreview, setup = fc.MostrarSetup;
    QString impressora = fc.PrinterName;
    ~Salvar()
    {
        fc.Filtro = filtro;
        fc.MostrarPreview = preview;
        fc.MostrarSetup = setup;
        fc.PrinterName = impressora;
    }
};

} // namespace

TVORaBoletoFCClass::~TVORaBoletoFCClass() { setVORaBoleto(nullptr); }

// A link to a component that already has a printer takes it over, and the former printer is left
// unlinked.
void TVORaBoletoFCClass::setVORaBoleto(TVORaBoleto* boleto)
{
    if (boleto == m_boleto)
        return;
    // The other side is cleared only while it still points here, so a newer link is not undone.
    if (m_boleto && m_boleto->VORaBoletoFC == this)
        m_boleto->VORaBoletoFC = nullptr;
    m_boleto = boleto;
    if (m_boleto) {
        if (m_boleto->VORaBoletoFC && m_boleto->VORaBoletoFC != this)
            m_boleto->VORaBoletoFC->m_boleto = nullptr;
        m_boleto->VORaBoletoFC = this;
    }
}

QString TVORaBoletoFCClass::DirLogo() const
{
    return m_dirLogo.isEmpty() ? Home::pasta() + QStringLiteral("Logos") : m_dirLogo;
}

void TVORaBoletoFCClass::setDirLogo(const QString& pasta) { m_dirLogo = semBarraFinal(pasta.trimmed()); }

QString TVORaBoletoFCClass::NomeArquivo() const
{
    // Empty means not yet resolved. "jan.pdf" goes to the installation folder, "out/jan.pdf" keeps
    // its own folder, and no name at all gives "boleto" in the installation folder.
    if (m_pathNomeArquivo.isEmpty()) {
        const QFileInfo f(m_nomeArquivo);
        const bool temPasta = m_nomeArquivo.contains(u'/') || m_nomeArquivo.contains(u'\\');
        const QString pasta = temPasta ? semBarraFinal(f.path()) + u'/' : Home::pasta();
        const QString nome = m_nomeArquivo.isEmpty() ? QStringLiteral("boleto") : f.fileName();
        m_pathNomeArquivo = QString(pasta + nome).trimmed();
    }
    return m_pathNomeArquivo;
}

void TVORaBoletoFCClass::setNomeArquivo(const QString& nome)
{
    m_nomeArquivo = nome.trimmed();
    m_pathNomeArquivo.clear();
}

QString TVORaBoletoFCClass::ArquivoLogo() const
{
    const int numero = m_boleto ? m_boleto->Banco().Numero() : 0;
    return DirLogo() + u'/' + QStringLiteral("%1").arg(numero, 3, 10, QChar(u'0')) + QStringLiteral(".bmp");
}

// Checks only and draws nothing; an override calls it before its own work.
void TVORaBoletoFCClass::Imprimir()
{
    if (!m_boleto)
        throw Erro(kSemVinculo);
    if (m_boleto->ListadeBoletos.Count() == 0)
        throw Erro(kListaVazia);
}

void TVORaBoletoFCClass::Imprimir(QIODevice& AStream)
{
    Q_UNUSED(AStream);
    // The class name in the call keeps it from dispatching to the override, which would print.
    TVORaBoletoFCClass::Imprimir();
}

void TVORaBoletoFCClass::GerarPDF()
{
    const QString salvo = NomeArquivo();
    if (salvo.trimmed().isEmpty())
        throw Erro(kSemNome);
    if (!m_boleto)
        throw Erro(kSemVinculo);
    Salvar s {*this};
    Filtro = fiPDF;
    MostrarPreview = false;
    MostrarSetup = false;
    PrinterName.clear();
    if (m_boleto->ListadeBoletos.Count() == 0)
        throw Erro(kListaVazia);
    // One file per title needs both a chosen title and the option; otherwise the name just takes
    // ".pdf" and keeps it.
    const bool individual = IndiceImprimirIndividual >= 0 && CalcularNomeArquivoPDFIndividual;
    setNomeArquivo(individual ? GetNomeArquivoPdfIndividual(salvo, IndiceImprimirIndividual)
                              : trocarExtensao(salvo, QStringLiteral(".pdf")));
    // The per-title name is undone on both ways out. Left in place, the next title would build on
    // it: "jan_1.pdf" would become "jan_1_2.pdf".
    try {
        Imprimir();
    } catch (...) {
        if (individual)
            setNomeArquivo(salvo);
        throw;
    }
    if (individual)
        setNomeArquivo(salvo);
}

// Lends the index to GerarPDF for one call; a negative one selects no single title.
void TVORaBoletoFCClass::GerarPDF(int AIndex)
{
    const int anterior = IndiceImprimirIndividual;
    IndiceImprimirIndividual = AIndex;
    try {
        GerarPDF();
    } catch (...) {
        IndiceImprimirIndividual = anterior;
        throw;
    }
    IndiceImprimirIndividual = anterior;
}

// Needs no file name, so none is resolved or changed.
void TVORaBoletoFCClass::GerarPDF(QIODevice& AStream)
{
    if (!m_boleto)
        throw Erro(kSemVinculo);
    Salvar s {*this};
    Filtro = fiPDF;
    MostrarPreview = false;
    MostrarSetup = false;
    Imprimir(AStream);
}

void TVORaBoletoFCClass::GerarPDF(int AIndex, QIODevice& AStream)
{
    const int anterior = IndiceImprimirIndividual;
    IndiceImprimirIndividual = AIndex;
    try {
        GerarPDF(AStream);
    } catch (...) {
        IndiceImprimirIndividual = anterior;
        throw;
    }
    IndiceImprimirIndividual = anterior;
}

void TVORaBoletoFCClass::exportar(const QString& extensao, TFiltro filtro)
{
    if (NomeArquivo().trimmed().isEmpty())
        throw Erro(kSemNome);
    // Done before the guard and outside it, so the new extension outlasts the call.
    setNomeArquivo(trocarExtensao(NomeArquivo(), extensao));
    Salvar s {*this};
    Filtro = filtro;
    MostrarPreview = false;
    MostrarSetup = false;
    PrinterName.clear();
    Imprimir();
}

void TVORaBoletoFCClass::GerarHTML() { exportar(QStringLiteral(".html"), fiHTML); }

void TVORaBoletoFCClass::GerarJPG() { exportar(QStringLiteral(".jpg"), fiJPG); }

// For "out/jan.pdf" and document number "12/345-A" the result is "out/jan_12345.pdf". An index
// outside the list adds no digits: "out/jan_.pdf".
QString TVORaBoletoFCClass::GetNomeArquivoPdfIndividual(const QString& nomeArquivo, int indice) const
{
    QString digitos;
    if (m_boleto && indice >= 0 && indice < m_boleto->ListadeBoletos.Count())
        for (const QChar c : m_boleto->ListadeBoletos[indice].NumeroDocumento)
            if (c.isDigit())
                digitos += c;
    if (!nomeArquivo.trimmed().isEmpty())
        return trocarExtensao(nomeArquivo, QString()) + u'_' + digitos + QStringLiteral(".pdf");
    return Home::pasta() + digitos + QStringLiteral(".pdf");
}

QString TVORaBoletoFCClass::TituloRelatorio() const
{
    if (!m_boleto)
        return QString();
    const TVORaCedente& c = m_boleto->Cedente;
    return QStringLiteral("Boleto - ") + m_boleto->Banco().Nome() + QStringLiteral(" Ag:") + c.Agencia() + u'-' + c.AgenciaDigito
        + QStringLiteral(" Conta:") + c.Conta() + u'-' + c.ContaDigito;
}

// OnObterLogo replaces the file lookup altogether. With a missing or unreadable file imagem stays
// as it came, so a caller that tests for "no logo" must pass a null image.
void TVORaBoletoFCClass::CarregaLogo(QImage& imagem, int numeroBanco) const
{
    if (OnObterLogo) {
        OnObterLogo(imagem, numeroBanco);
        return;
    }
    const QString arquivo = DirLogo() + u'/' + QStringLiteral("%1").arg(numeroBanco, 3, 10, QChar(u'0')) + QStringLiteral(".bmp");
    if (QFile::exists(arquivo)) {
        QImage lida(arquivo);
        if (!lida.isNull())
            imagem = lida;
    }
}

QString TVORaBoletoFCClass::DefineAceiteImpressao(const TVORaTitulo& titulo) const
{
    // Without a linked component there is no bank to ask, so the title's own flag decides.
    if (!m_boleto)
        return titulo.Aceite == atSim ? QStringLiteral("S") : QStringLiteral("N");
    return m_boleto->Banco().BancoClass().DefineAceiteImpressao(titulo);
}

} // namespace quorel::bancos
