#include "testsupport/banco_ficticio.h"

namespace quorel::teste {

namespace {

// Positions as the bank publishes them: from 1, inclusive.
QString campo(const QString& linha, int de, int ate)
{
    return linha.mid(de - 1, ate - de + 1);
}

QDate data6(const QString& t)
{
    const QDate d = QDate::fromString(t, QStringLiteral("ddMMyy"));
    return d.isValid() && d.year() < 2000 ? d.addYears(100) : d;
}

// A record of 400 blanks written field by field.
class Registro400 {
public:
    Registro400()
        : m_linha(400, u' ')
    {
    }
    Registro400& texto(int de, int ate, const QString& v)
    {
        const int n = ate - de + 1;
        m_linha.replace(de - 1, n, v.left(n).leftJustified(n, u' '));
        return *this;
    }
    Registro400& numero(int de, int ate, qint64 v)
    {
        const int n = ate - de + 1;
        m_linha.replace(de - 1, n, QStringLiteral("%1").arg(v, n, 10, QLatin1Char('0')).right(n));
        return *this;
    }
    Registro400& digitos(int de, int ate, const QString& v)
    {
        const int n = ate - de + 1;
        m_linha.replace(de - 1, n, v.right(n).rightJustified(n, u'0'));
        return *this;
    }
    Registro400& data(int de, const QDate& d) { return texto(de, de + 5, d.isValid() ? d.toString(QStringLiteral("ddMMyy")) : QStringLiteral("000000")); }
    Registro400& dinheiro(int de, int ate, Currency v) { return numero(de, ate, v.raw() / 100); }
    const QString& linha() const { return m_linha; }

private:
    QString m_linha;
};

} // namespace

Currency jurosDeAtraso(Currency valor, int dias)
{
    // 0,033 % a day = 33 per 100,000, rounded to the cent.
    const qint64 centavos = (valor.raw() / 100 * 33 * dias + 50000) / 100000;
    return Currency::fromRaw(std::max<qint64>(1, centavos) * 100);
}

RemessaLida lerRemessaBB400(const QByteArray& arquivo)
{
    RemessaLida r;
    QStringList linhas;
    for (const QByteArray& l : arquivo.split('\n')) {
        QString s = QString::fromLatin1(l);
        if (s.endsWith(u'\r'))
            s.chop(1);
        if (!s.isEmpty())
            linhas << s;
    }
    if (linhas.isEmpty() || !linhas.first().startsWith(QLatin1String("01REMESSA01"))) {
        r.erro = QStringLiteral("não é uma remessa CNAB 400");
        return r;
    }
    const QString& h = linhas.first();
    if (h.size() != 400 || campo(h, 77, 79) != QLatin1String("001")) {
        r.erro = QStringLiteral("o cabeçalho não é do Banco do Brasil em 400 posições");
        return r;
    }
    r.agencia = campo(h, 27, 30);
    r.digitoAgencia = campo(h, 31, 31);
    r.conta = campo(h, 32, 39);
    r.digitoConta = campo(h, 40, 40);
    r.cedente = campo(h, 47, 76).trimmed();
    r.numero = campo(h, 101, 107).toInt();
    r.convenio = campo(h, 130, 136).trimmed();
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QString& l = linhas[i];
        if (l.size() != 400) {
            r.erro = QStringLiteral("linha %1 com %2 posições").arg(i + 1).arg(l.size());
            return r;
        }
        if (!l.startsWith(u'7'))
            continue; // fine records ("5") and the trailer
        TituloRemetido t;
        t.seuNumero = campo(l, 39, 63);
        t.nossoNumero = campo(l, 64, 80);
        t.carteira = campo(l, 107, 108);
        t.numeroDocumento = campo(l, 111, 120).trimmed();
        t.vencimento = data6(campo(l, 121, 126));
        t.valor = Currency::fromRaw(campo(l, 127, 139).toLongLong() * 100);
        t.emissao = data6(campo(l, 151, 156));
        t.documentoSacado = campo(l, 221, 234);
        t.sacado = campo(l, 235, 271).trimmed();
        r.titulos << t;
    }
    return r;
}

QByteArray retornoBB400(const RemessaLida& remessa, const std::function<RespostaBanco(const TituloRemetido&)>& decidir,
                        const QDate& geracao, int numeroArquivo, QList<TituloRespondido>* respondidos)
{
    if (!remessa.erro.isEmpty())
        return {};
    QStringList saida;
    Registro400 h;
    h.texto(1, 19, QStringLiteral("02RETORNO01COBRANCA"))
        .digitos(27, 30, remessa.agencia)
        .texto(31, 31, remessa.digitoAgencia)
        .digitos(32, 39, remessa.conta)
        .texto(40, 40, remessa.digitoConta)
        .texto(41, 46, QStringLiteral("000000"))
        .texto(47, 76, remessa.cedente)
        .texto(77, 94, QStringLiteral("001BANCO DO BRASIL"))
        .data(95, geracao)
        .numero(101, 107, numeroArquivo)
        .digitos(150, 156, remessa.convenio)
        .numero(395, 400, 1);
    saida << h.linha();
    for (const TituloRemetido& t : remessa.titulos) {
        const RespostaBanco resposta = decidir(t);
        TituloRespondido r;
        r.titulo = t;
        r.resposta = resposta;
        Registro400 l;
        l.texto(1, 1, QStringLiteral("7"))
            .texto(2, 3, QStringLiteral("02"))
            .digitos(18, 21, remessa.agencia)
            .texto(22, 22, remessa.digitoAgencia)
            .digitos(23, 30, remessa.conta)
            .texto(31, 31, remessa.digitoConta)
            .digitos(32, 38, remessa.convenio)
            .texto(39, 63, t.seuNumero)
            .digitos(64, 80, t.nossoNumero)
            .texto(107, 108, t.carteira)
            .texto(117, 126, t.numeroDocumento)
            .data(147, t.vencimento)
            .dinheiro(153, 165, t.valor)
            .texto(140, 142, QStringLiteral("001"))
            .numero(395, 400, saida.size() + 1);
        if (resposta == RespostaBanco::Recusado) {
            r.ocorrencia = 3;
            r.motivo = 18; // the payer's address not found
            l.numero(87, 88, r.motivo).numero(109, 110, r.ocorrencia).data(111, geracao).texto(176, 181, QStringLiteral("000000"));
        } else {
            r.ocorrencia = 6;
            r.pagamento = resposta == RespostaBanco::PagoComAtraso ? geracao : std::min(t.vencimento, geracao);
            r.credito = r.pagamento;
            const qint64 atraso = t.vencimento.daysTo(r.pagamento);
            r.juros = atraso > 0 ? jurosDeAtraso(t.valor, static_cast<int>(atraso)) : Currency();
            r.recebido = t.valor + r.juros;
            l.numero(87, 88, 1)
                .numero(109, 110, r.ocorrencia)
                .data(111, r.pagamento)
                .data(176, r.credito)
                .dinheiro(254, 266, r.recebido)
                .dinheiro(267, 279, r.juros);
        }
        saida << l.linha();
        if (respondidos)
            *respondidos << r;
    }
    Registro400 fim;
    fim.texto(1, 7, QStringLiteral("9201001")).numero(395, 400, saida.size() + 1);
    saida << fim.linha();
    return saida.join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
}

} // namespace quorel::teste
