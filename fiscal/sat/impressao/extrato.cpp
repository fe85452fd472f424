/*
 * Holds what the receipt layouts share: choosing the documents of a print, and building the QR
 * code content and the formatted texts. Each print call clears the stream, lets escolher record
 * the documents and layout, and, in the stream variants, sets the stream last. Nothing is printed
 * here; a derived layout calls the base method and then reads CFe, CFeCanc, LayOut and Stream. The
 * documents and the stream are held as plain pointers, not owned, so they must outlive the print.
 * The text helpers are static and depend on their arguments alone.
 */
#include "fiscal/sat/impressao/extrato.h"

#include "base/errors.h"
#include "fiscal/impressao/textos.h"
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/cfecanc.h"
#include "fiscal/sat/sat.h"

namespace quorel::sat {

using impressao::FormatarNumero;
using impressao::SoDigitos;

TVORaSATExtratoClass::TVORaSATExtratoClass()
{
    // The receipt grows with its content on a roll.
    FormularioContinuo = true;
}

TVORaSATExtratoClass::~TVORaSATExtratoClass() = default;

QString TVORaSATExtratoClass::MsgAppQRCodePadrao()
{
    return QStringLiteral("Consulte o QR Code pelo aplicativo  \"De olho na nota\", disponível na AppStore (Apple) e "
                          "PlayStore (Android)");
}

void TVORaSATExtratoClass::escolher(cfe::TCFe* ACFe, cfe::TCFeCanc* ACFeCanc, bool cancelamento)
{
    // Looked up on demand, so a print given all its documents works with no component linked. A
    // cancellation given without its sale still needs one.
    auto componente = [this]() -> TVORaSAT& {
        if (!VORaSAT())
            throw Erro(QStringLiteral("Componente VORaSAT não atribuído"));
        return *VORaSAT();
    };
    cfe::TCFe* venda = ACFe ? ACFe : &componente().CFe();
    cfe::TCFeCanc* canc = nullptr;
    if (cancelamento)
        canc = ACFeCanc ? ACFeCanc : &componente().CFeCanc();
    // The members change after both lookups have succeeded, so an exception leaves the previous
    // documents and layout in place.
    m_cfe = venda;
    m_cfeCanc = canc;
    m_layout = cancelamento ? TVORaSATExtratoLayOut::lCancelamento : TVORaSATExtratoLayOut::lCompleto;
}

void TVORaSATExtratoClass::ImprimirExtrato(cfe::TCFe* ACFe)
{
    m_stream = nullptr;
    escolher(ACFe, nullptr, false);
}

void TVORaSATExtratoClass::ImprimirExtratoResumido(cfe::TCFe* ACFe)
{
    m_stream = nullptr;
    escolher(ACFe, nullptr, false);
    // Has to come after escolher, which sets lCompleto for any print that is not a cancellation.
    m_layout = TVORaSATExtratoLayOut::lResumido;
}

void TVORaSATExtratoClass::ImprimirExtratoCancelamento(cfe::TCFe* ACFe, cfe::TCFeCanc* ACFeCanc)
{
    m_stream = nullptr;
    escolher(ACFe, ACFeCanc, true);
}

void TVORaSATExtratoClass::ImprimirExtrato(QIODevice* AStream, cfe::TCFe* ACFe)
{
    // The class name is needed: an unqualified call would be virtual and reach the derived
    // layout's override, which would print before the stream is known.
    TVORaSATExtratoClass::ImprimirExtrato(ACFe);
    // Set after the base call, because that call resets the stream to null.
    m_stream = AStream;
}

void TVORaSATExtratoClass::ImprimirExtratoResumido(QIODevice* AStream, cfe::TCFe* ACFe)
{
    TVORaSATExtratoClass::ImprimirExtratoResumido(ACFe);
    m_stream = AStream;
}

void TVORaSATExtratoClass::ImprimirExtratoCancelamento(QIODevice* AStream, cfe::TCFe* ACFe, cfe::TCFeCanc* ACFeCanc)
{
    TVORaSATExtratoClass::ImprimirExtratoCancelamento(ACFe, ACFeCanc);
    m_stream = AStream;
}

// The five parts keep their places even when one is empty: a total of 10.5 with no consumer
// document gives "...|10.50||signature", with two bars together.
QString TVORaSATExtratoClass::CalcularConteudoQRCode(const QString& ID, const QDateTime& dEmi_hEmi, Currency Valor,
                                                     const QString& CNPJCPF, const QString& assinaturaQRCODE)
{
    // Currency::toString writes a point and no grouping on every machine.
    return ID + QLatin1Char('|') + dEmi_hEmi.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('|')
        + Valor.toString(2) + QLatin1Char('|') + CNPJCPF.trimmed() + QLatin1Char('|') + assinaturaQRCODE;
}

QString TVORaSATExtratoClass::ConteudoQRCode(const cfe::TCFe& c)
{
    return CalcularConteudoQRCode(Chave(c.infCFe.ID), DataHoraEmissao(c.ide.dEmi(), c.ide.hEmi()), c.Total.vCFe,
                                  c.Dest.CNPJCPF, c.ide.assinaturaQRCODE);
}

// Takes date and time from ide, not the cancellation's own pair in infCFe.
QString TVORaSATExtratoClass::ConteudoQRCode(const cfe::TCFeCanc& c)
{
    return CalcularConteudoQRCode(Chave(c.infCFe.ID), DataHoraEmissao(c.ide.dEmi(), c.ide.hEmi()), c.Total.vCFe,
                                  c.Dest.CNPJCPF, c.ide.assinaturaQRCODE);
}

QString TVORaSATExtratoClass::GetSeparadorPathPDF(const QString& aInitialPath)
{
    QString pasta = aInitialPath;
    if (!pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QLatin1Char('\\')))
        pasta += QLatin1Char('/');
    return pasta + QStringLiteral("SAT");
}

// Zeros in the mask fill the short numbers: 4019 prints as "000.004.019".
QString TVORaSATExtratoClass::FormatarSerieSAT(int nserieSAT)
{
    return FormatarNumero(QStringLiteral("000,000,000"), double(nserieSAT));
}

QDateTime TVORaSATExtratoClass::DataHoraEmissao(QDate dEmi, QTime hEmi)
{
    // No date is the platform's day 0.
    return QDateTime(dEmi.isValid() ? dEmi : QDate(1899, 12, 30), hEmi.isValid() ? hEmi : QTime(0, 0));
}

QString TVORaSATExtratoClass::FormatarDataHoraEmissao(QDate dEmi, QTime hEmi)
{
    // Formats of digits only: the same text whatever the machine's locale.
    return DataHoraEmissao(dEmi, hEmi).toString(QStringLiteral("dd/MM/yyyy - HH:mm:ss"));
}

QString TVORaSATExtratoClass::Chave(const QString& ID)
{
    return SoDigitos(ID);
}

QString TVORaSATExtratoClass::NumeroExtrato(bool homologacao, int nCFe)
{
    // Padding never cuts: 42 gives "000042", while a number of more than six digits is kept whole.
    return homologacao ? QStringLiteral("000000") : QString::number(nCFe).rightJustified(6, QLatin1Char('0'));
}

QStringList TVORaSATExtratoClass::ObservacoesFisco(const cfe::TCFe& c)
{
    QStringList r;
    if (c.Emit.cRegTrib == TpcnRegTrib::RTSimplesNacional)
        r << QStringLiteral("ICMS a ser recolhido conforme LC 123/2006 - Simples Nacional");
    // A layout 0.07 CF-e read from a file carries its notes in both lists; one filled by hand
    // may carry them in either. Every note is printed, once.
    QStringList notas;
    for (qsizetype i = 0; i < c.obsFisco.Count(); ++i)
        notas << c.obsFisco[i].xCampo + QLatin1Char('-') + c.obsFisco[i].xTexto;
    for (qsizetype i = 0; i < c.InfAdic.obsFisco.Count(); ++i) {
        const cfe::TobsFiscoCollectionItem& o = c.InfAdic.obsFisco[i];
        const QString nota = o.xCampo + QLatin1Char('-') + o.xTexto;
        // The comparison is on the finished text, so notes with the same xTexto but another xCampo
        // are both kept.
        if (!notas.contains(nota))
            notas << nota;
    }
    return r + notas;
}

QString TVORaSATExtratoClass::TextoQuantidade(Currency qCom, const QString& mascara)
{
    // raw() counts in units of 1/Escala, so a zero remainder means a whole quantity. The test is
    // on integers and free of rounding: 3 prints as "3", while 1.5 goes through the mask.
    if (qCom.raw() % Currency::Escala == 0)
        return QString::number(qCom.raw() / Currency::Escala);
    return FormatarNumero(mascara, qCom.toDouble());
}

} // namespace quorel::sat
