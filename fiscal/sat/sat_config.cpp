/*
 * Works out the folder for a CF-e file and keeps the settings behind it consistent. The folder
 * setters trim and strip trailing separators, and the getters fill an empty folder on first read,
 * so CalcPath can append one level per separation that is on. CalcPath takes the fallback CNPJ and
 * the model prefix from the owner, whose handler runs last.
 */
#include "fiscal/sat/sat_config.h"

#include "base/home.h"
#include "fiscal/sat/cfe_comum.h"
#include "fiscal/sat/sat.h"

#include <QDir>

namespace quorel::sat {

using cfe::detalhe::digitos;

namespace {

QString semBarraFinal(QString pasta)
{
    // A lone "/" is kept, because stripping it would turn the root into an empty path.
    while (pasta.size() > 1 && (pasta.endsWith(u'/') || pasta.endsWith(u'\\')))
        pasta.chop(1);
    return pasta;
}

QString juntar(const QString& pasta, const QString& nome)
{
    return semBarraFinal(pasta) + u'/' + nome;
}

} // namespace

void TVORaSATConfig::setEhUTF8(bool valor)
{
    // Turning UTF-8 off goes back to page 0; the page in use before 65001 is not remembered.
    if (valor)
        PaginaDeCodigo = 65001;
    else if (PaginaDeCodigo == 65001)
        PaginaDeCodigo = 0;
}

void TVORaSATConfig::setXmlSignLib(TSSLXmlSignLib valor)
{
    FXmlSignLib = valor;
    FOwner.SSL().setSSLXmlSignLib(valor);
}

void TVORaSATConfigArquivos::setSepararPorMes(bool valor)
{
    FSepararPorMes = valor;
    // The day level exists only under a month level, so this setter and the next keep "day without
    // month" from ever being set.
    if (!valor) FSepararPorDia = false;
}

void TVORaSATConfigArquivos::setSepararPorDia(bool valor)
{
    FSepararPorDia = valor;
    if (valor) FSepararPorMes = true;
}

QString TVORaSATConfigArquivos::pastaPadrao(QString& pasta, const char16_t* nome)
{
    if (pasta.isEmpty()) pasta = Home::pasta() + QString::fromUtf16(nome);
    return pasta;
}

QString TVORaSATConfigArquivos::PastaCFeVenda()
{
    return pastaPadrao(FPastaCFeVenda, u"Vendas");
}

void TVORaSATConfigArquivos::setPastaCFeVenda(const QString& valor)
{
    FPastaCFeVenda = semBarraFinal(valor.trimmed());
}

QString TVORaSATConfigArquivos::PastaCFeCancelamento()
{
    return pastaPadrao(FPastaCFeCancelamento, u"Cancelamentos");
}

void TVORaSATConfigArquivos::setPastaCFeCancelamento(const QString& valor)
{
    FPastaCFeCancelamento = semBarraFinal(valor.trimmed());
}

QString TVORaSATConfigArquivos::PastaEnvio()
{
    return pastaPadrao(FPastaEnvio, u"Enviado");
}

void TVORaSATConfigArquivos::setPastaEnvio(const QString& valor)
{
    FPastaEnvio = semBarraFinal(valor.trimmed());
}

QString TVORaSATConfigArquivos::CalcPath(const QString& APath, QString CNPJ, QDateTime Data)
{
    QString pasta = APath.isEmpty() ? PastaCFeVenda() : APath;
    if (SepararPorCNPJ) {
        CNPJ = digitos(CNPJ);
        // When neither CNPJ has digits the level is left out, so no empty folder name enters the
        // path.
        if (CNPJ.isEmpty()) CNPJ = digitos(FOwner.Config().emit_CNPJ);
        if (!CNPJ.isEmpty()) pasta = juntar(pasta, CNPJ);
    }
    if (SepararPorModelo) pasta = juntar(pasta, FOwner.PrefixoCFe());
    if (SepararPorAno || FSepararPorMes || FSepararPorDia) {
        if (!Data.isValid()) Data = QDateTime::currentDateTime();
        const QDate d = Data.date();
        const QString dia = QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
        const QString mes = QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
        const QString ano = QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
        if (SepararPorAno) pasta = juntar(pasta, ano);
        if (FSepararPorMes) {
            // Without a year level the month carries the year, so months of different years stay
            // apart: 5 March 2024 gives "2024/03/05" with all three levels, "202403/05" without
            // the year.
            pasta = juntar(pasta, SepararPorAno ? mes : ano + mes);
            if (FSepararPorDia) pasta = juntar(pasta, dia);
        }
    }
    // The handler sees CNPJ reduced to digits only if that separation is on, and a null date
    // replaced only if a date level is on; otherwise both arrive as the caller passed them.
    if (FOwner.OnCalcPath) FOwner.OnCalcPath(pasta, CNPJ, Data);
    return semBarraFinal(pasta) + u'/';
}

} // namespace quorel::sat
