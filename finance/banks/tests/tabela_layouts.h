#pragma once
// Every bank kind and layout the engine writes or reads, as one table: the structure test runs its
// checks over it and the bank bench its rows. For each: the wallet its titles take, whether the bank
// writes a remittance in the layout, where its return reader takes the our number and the wallet,
// and where the remittance carried that number (what the bank gives back in its return).
#include "finance/banks/banco.h"
#include "finance/banks/boleto.h"
#include "finance/banks/util.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

namespace quorel::bancos::tabela {

struct Layout {
    const char* nome;
    TVORaTipoCobranca tipo;
    TVORaLayoutRemessa layout;
    const char* carteira;
    bool remessa; // the bank writes this format
    int posNossoNumero; // where its return reader takes the our number (0: no return)
    int tamNossoNumero;
    int posCarteira;
    // Where the remittance's detail (segment P in CNAB 240) carries what the return gives back at
    // posNossoNumero: 0 at the same place, -1 when the return is made from the title's number.
    int posNossoNumeroRemessa = 0;
    // Where the return gives the due date ("ddmmyy" in CNAB 400, "ddmmyyyy" in CNAB 240, or of
    // tamVencimento digits) and the amount (13 digits in CNAB 400, 15 in CNAB 240), when the
    // reader takes them elsewhere than the usual 147 and 153 (segment T: 74 and 82).
    int posVencimento = 0, tamVencimento = 0, posValor = 0;
};

inline const Layout kLayouts[] = {
    {"Bradesco/400", cobBradesco, c400, "09", true, 71, 11, 22},
    {"Bradesco/240", cobBradesco, c240, "09", true, 46, 11, 39},
    {"MoneyPlus/400", cobMoneyPlus, c400, "09", true, 71, 11, 22},
    {"MoneyPlus/240", cobMoneyPlus, c240, "09", true, 46, 11, 39},
    {"Nordeste/400", cobBancoDoNordeste, c400, "01", true, 63, 7, 108},
    {"HSBC/400", cobHSBC, c400, "CSB", true, 127, 11, 108, 63},
    {"HSBC/240", cobHSBC, c240, "CNR", false, 38, 13, 58},
    {"Sicredi/400", cobSicred, c400, "1", true, 48, 9, 14},
    {"Sicredi/240", cobSicred, c240, "1", true, 38, 8, 58},
    {"Sicoob/400", cobBancoob, c400, "1", true, 63, 11, 86},
    {"Sicoob/240", cobBancoob, c240, "1", true, 40, 7, 58},
    {"SicoobBradesco/400", cobBradescoSICOOB, c400, "1", true, 76, 6, 108},
    {"Caixa/400", cobCaixaEconomica, c400, "RG", true, 59, 15, 57},
    {"Caixa/240", cobCaixaEconomica, c240, "RG", true, 42, 15, 40, 43},
    {"CaixaSicob/400", cobCaixaSicob, c400, "SR", true, 63, 10, 107},
    {"CaixaSicob/240", cobCaixaSicob, c240, "SR", true, 47, 10, 58},
    {"Citibank/240", cobCitiBank, c240, "100", true, 46, 11, 39, 38},
    {"Itau/400", cobItau, c400, "109", true, 63, 8, 83},
    {"Itau/240", cobItau, c240, "109", true, 41, 8, 38},
    {"Mercantil/400", cobBancoMercantil, c400, "01", true, 71, 6, 22},
    {"Amazonia/240", cobBancoDaAmazonia, c240, "002", true, 38, 16, 58},
    {"Amazonia/400", cobBancoDaAmazonia, c400, "002", false, 63, 11, 107},
    {"Banrisul/400", cobBanrisul, c400, "1", true, 63, 10, 108},
    {"Banrisul/240", cobBanrisul, c240, "1", true, 38, 8, 58},
    {"Banese/400", cobBanese, c400, "01", true, 63, 8, 108},
    {"Banese/240", cobBanese, c240, "01", true, 42, 9, 40, -1},
    {"Banestes/400", cobBanestes, c400, "11", true, 63, 8, 108},
    {"Banestes/240", cobBanestes, c240, "11", true, 38, 8, 58},
    {"Santander/400", cobSantander, c400, "101", true, 63, 7, 108},
    {"Santander/240", cobSantander, c240, "101", true, 41, 12, 54, 45, 70, 8, 78},
    {"SofisaSantander/400", cobBancoSofisaSantander, c400, "101", true, 95, 12, 108, 74},
    {"BRB/400", cobBRB, c400, "1", true, 71, 12, 108, 210, 149, 8, 157},
    {"Cecred/400", cobBancoCECRED, c400, "01", true, 64, 17, 107},
    {"Cecred/240", cobBancoCECRED, c240, "01", true, 38, 17, 58},
    {"CrediSIS/400", cobCrediSIS, c400, "09", true, 63, 11, 107},
    {"CrediSIS/240", cobCrediSIS, c240, "09", true, 52, 6, 58},
    {"UnicredRS/400", cobUnicredRS, c400, "21", true, 71, 10, 22, 193},
    {"UnicredRS/240", cobUnicredRS, c240, "21", true, 46, 10, 39, 38},
    {"UnicredES/400", cobUnicredES, c400, "21", true, 46, 17, 22, -1},
    {"UnicredES/240", cobUnicredES, c240, "21", true, 39, 19, 39, -1},
    {"UnicredSC/400", cobUnicredSC, c400, "9", true, 71, 11, 22},
    {"UnicredSC/240", cobUnicredSC, c240, "9", true, 46, 11, 39, 38},
    {"CresolSCRS/400", cobBancoCresolSCRS, c400, "09", true, 71, 11, 22},
    {"Cresol/400", cobBancoCresol, c400, "09", true, 71, 11, 22},
    {"Cresol/240", cobBancoCresol, c240, "09", true, 38, 11, 39, 46},
    {"Uniprime/400", cobUniprime, c400, "09", true, 71, 11, 22},
    {"Uniprime/240", cobUniprime, c240, "09", false, 38, 11, 58},
    {"UniprimeNortePR/400", cobUniprimeNortePR, c400, "09", true, 71, 11, 22},
    {"Alfa/400", cobBancoAlfa, c400, "12", true, 71, 11, 22},
    {"Pine/400", cobBancoPine, c400, "110", true, 63, 10, 83},
    {"PineBradesco/400", cobBancoPineBradesco, c400, "09", true, 63, 10, 83, -1},
    {"Votorantim/400", cobBancoVotorantim, c400, "1", true, 63, 10, 99},
    {"ABCBrasil/400", cobBancoABCBrasil, c400, "101", true, 0, 10, 0},
    {"ABCBrasil/240", cobBancoABCBrasil, c240, "101", true, 47, 10, 58},
    // Original reads the kind of title at 108, where the table's return puts a digit.
    {"Original/400", cobBancoOriginal, c400, "109", true, 63, 10, 108},
    {"PenseBank/400", cobPenseBankAPI, c400, "17", true, 0, 0, 0},
    {"PenseBank/240", cobPenseBankAPI, c240, "17", true, 0, 0, 0},
    {"Inter/400", cobBancoInter, c400, "112", true, 71, 11, 87, -1, 119, 6, 125},
    {"BS2/400", cobBS2, c400, "1", true, 60, 10, 108, 0, 146, 8, 154},
    {"C6/400", cobBancoC6, c400, "10", true, 71, 10, 22, -1},
    {"Pefisa/400", cobBancoPefisa, c400, "10", true, 71, 10, 22, -1},
    {"Fibra/400", cobBancoFibra, c400, "110", true, 71, 10, 22, -1},
    {"BTGPactual/240", cobBTGPactual, c240, "01", true, 46, 11, 39, 38},
    {"Safra/400", cobBancoSafra, c400, "1", true, 63, 8, 108},
    {"Safra/240", cobBancoSafra, c240, "1", true, 38, 8, 58},
    {"SafraBradesco/400", cobSafraBradesco, c400, "09", true, 63, 9, 108},
    {"Bic/400", cobBicBanco, c400, "09", true, 71, 6, 22, 65},
    {"Daycoval/400", cobDaycoval, c400, "112", true, 63, 10, 108},
    // Rendimento's remittance leaves the number to the bank: the return gives the bank's.
    {"Rendimento/400", cobBancoRendimento, c400, "09", true, 63, 9, 108, -1},
};

// The payee of every row, with what each bank's layout asks of it.
inline void configurarCedenteDoLayout(TVORaBoleto& b, const Layout& l)
{
    b.Banco().setTipoCobranca(l.tipo);
    b.LayoutRemessa = l.layout;
    b.DataHoraGeracao = QDateTime(QDate(2026, 12, 1), QTime(8, 0));
    TVORaCedente& c = b.Cedente;
    c.Nome = QStringLiteral("Padaria São João Ltda");
    c.setCNPJCPF(QStringLiteral("06157250000116"));
    c.setAgencia(QStringLiteral("1234"));
    c.AgenciaDigito = QStringLiteral("5");
    c.setConta(QStringLiteral("12345"));
    c.ContaDigito = QStringLiteral("6");
    c.CodigoCedente = QStringLiteral("3512345");
    c.Convenio = QStringLiteral("123");
    // BRB's key holds a three-digit agency and needs the modality.
    if (l.tipo == cobBRB) {
        c.setAgencia(QStringLiteral("123"));
        c.Modalidade = QStringLiteral("1");
    }
    // Bic's detail holds a ten-character transmission code.
    if (l.tipo == cobBicBanco) {
        c.CodigoTransmissao = QStringLiteral("1234567890");
        c.Modalidade = QStringLiteral("045");
    }
}

// A title as the bench and the structure test make them: the i-th of the list (from 1), its our
// number i folded below 100,000, a fine on every third.
inline TVORaTitulo& novoTituloDoLayout(TVORaBoleto& b, const Layout& l, int i)
{
    TVORaTitulo& t = b.CriarTituloNaLista();
    t.setCarteira(QLatin1StringView(l.carteira).toString());
    t.setNossoNumero(QString::number(i % 99999 + 1));
    t.NumeroDocumento = QString::number(i);
    t.SeuNumero = QString::number(i);
    t.setVencimento(QDate(2026, 12, 10).addDays(i % 60));
    t.DataDocumento = QDate(2026, 12, 1);
    t.setValorDocumento(Currency::fromRaw(1000000 + i));
    t.PercentualMulta = i % 3 == 0 ? 2 : 0;
    t.Mensagem = {QStringLiteral("Não receber após o vencimento")};
    t.Sacado().NomeSacado = QStringLiteral("Cliente %1").arg(i);
    t.Sacado().CNPJCPF = QStringLiteral("90483926086");
    t.Sacado().CEP = QStringLiteral("80010-000");
    t.Sacado().UF = QStringLiteral("PR");
    return t;
}

inline void configurarBanco(TVORaBoleto& b, const Layout& l, int n)
{
    configurarCedenteDoLayout(b, l);
    for (int i = 1; i <= n; ++i)
        novoTituloDoLayout(b, l, i);
}

// The number a correspondent's files are exchanged under: Cresol SC/RS names its correspondent but
// exchanges its files as 237.
inline int numeroNosArquivos(TVORaBoleto& b, const Layout& l)
{
    return b.Banco().NumeroCorrespondente() && l.tipo != cobBancoCresolSCRS ? b.Banco().NumeroCorrespondente()
                                                                            : b.Banco().Numero();
}

// The lines of `remessa` that carry a title: segments P in CNAB 240, details "1" or "7" in CNAB 400
// (BRB's details start "01").
inline QStringList detalhesDaRemessa(const QStringList& remessa, const Layout& l)
{
    QStringList r;
    for (const QString& x : remessa) {
        if (l.layout == c240 ? x.size() >= 14 && x.at(7) == u'3' && x.at(13) == u'P'
                             : (l.tipo == cobBRB ? x.startsWith(QLatin1StringView("01")) && x.size() == 400
                                                 : x.startsWith(u'1') || x.startsWith(u'7')))
            r << x;
    }
    return r;
}

// The bank's return of every title of the list, at the positions its reader reads, each one
// settled (occurrence 06) on 15/12/2026. The our number is what the remittance `remessa` carried
// for the title where the table knows its place (the bank answers with what it received), else
// the title's own; the wallet, document, due date and amount are the title's.
inline QByteArray retornoDoLayout(TVORaBoleto& b, const Layout& l, const QStringList& remessa = {})
{
    const int largura = l.layout == c240 ? 240 : 400;
    const QString banco = QStringLiteral("%1").arg(numeroNosArquivos(b, l), 3, 10, QLatin1Char('0'));
    const auto em = [](QString& linha, int pos, const QString& v) { linha.replace(pos - 1, v.size(), v); };
    const QStringList detalhes = l.posNossoNumeroRemessa >= 0 ? detalhesDaRemessa(remessa, l) : QStringList();
    QStringList r;
    QString h(largura, u' ');
    if (l.layout == c400) {
        em(h, 1, QStringLiteral("02RETORNO01COBRANCA"));
        em(h, 77, banco);
        em(h, 95, QStringLiteral("151226"));
    } else {
        em(h, 1, banco + QStringLiteral("00000"));
        em(h, 18, QStringLiteral("206157250000116"));
        em(h, 143, QStringLiteral("215122026"));
        // Banco da Amazônia takes the agreement from the file and cannot read an our number without one.
        if (l.tipo == cobBancoDaAmazonia)
            em(h, 33, padEsquerda(b.Cedente.Convenio, 20));
    }
    // Banco Cecred takes the payee's account from the header, and numbers no title without one.
    if (l.tipo == cobBancoCECRED)
        em(h, l.layout == c400 ? 32 : 59, QStringLiteral("000000012345").right(l.layout == c400 ? 8 : 12));
    r << h;
    if (l.layout == c240) {
        QString lote(240, u' ');
        // Banestes reads only a lot of a return ("T" where a remittance has "R").
        em(lote, 1, banco + (l.tipo == cobBanestes ? QStringLiteral("00011T01") : QStringLiteral("00011R01")));
        em(lote, 18, QStringLiteral("2006157250000116"));
        r << lote;
    }
    int seq = 0;
    for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        const int posRemessa = l.posNossoNumeroRemessa ? l.posNossoNumeroRemessa : l.posNossoNumero;
        const QString nn = i < detalhes.size() ? detalhes[i].mid(posRemessa - 1, l.tamNossoNumero)
                                               : padEsquerda(t.NossoNumero().right(l.tamNossoNumero), l.tamNossoNumero);
        const QString valor = padEsquerda(centavos(t.ValorDocumento()), 15);
        const int tamVencimento = l.tamVencimento ? l.tamVencimento : l.layout == c400 ? 6
                                                                                       : 8;
        const QString vencimento = tamVencimento == 6 ? data6(t.Vencimento()) : data8(t.Vencimento());
        // The due date and amount where the reader takes them, over what the usual places hold.
        const auto vencimentoEValor = [&](QString& linha) {
            if (l.posVencimento)
                em(linha, l.posVencimento, vencimento);
            if (l.posValor)
                em(linha, l.posValor, valor.right(l.layout == c400 ? 13 : 15));
        };
        QString x(largura, u' ');
        if (l.layout == c400) {
            em(x, 1, QStringLiteral("10206157250000116"));
            // Sicredi reads the due date of its titles of collection "A" only.
            em(x, l.posCarteira, l.posCarteira == 108 ? QStringLiteral("4") : l.tipo == cobSicred ? QStringLiteral("A")
                                                                                                  : QStringLiteral("009"));
            em(x, l.posNossoNumero, nn);
            em(x, 109, QStringLiteral("06151226"));
            em(x, 117, padDireita(t.NumeroDocumento, 10));
            em(x, 147, data6(t.Vencimento()) + valor.right(13));
            em(x, 254, valor.right(13));
            em(x, 319, QStringLiteral("00"));
            vencimentoEValor(x);
            if (l.tipo == cobBancoCECRED)
                em(x, 1, QStringLiteral("7")); // its details are records 7
            r << x;
        } else {
            em(x, 1, banco + QStringLiteral("00013") + QStringLiteral("%1T 06").arg(++seq, 5, 10, QLatin1Char('0')));
            em(x, l.posCarteira, QString::fromLatin1(l.carteira).left(l.posCarteira == 58 ? 1 : 2));
            if (l.posCarteira != 58)
                em(x, 58, QStringLiteral("1")); // the kind of collection the generic reader reads
            em(x, l.posNossoNumero, nn);
            em(x, 59, padDireita(t.NumeroDocumento, 15) + data8(t.Vencimento()) + valor);
            vencimentoEValor(x);
            QString u(240, u' ');
            em(u, 1, banco + QStringLiteral("00013") + QStringLiteral("%1U 06").arg(++seq, 5, 10, QLatin1Char('0')));
            em(u, 78, valor + valor);
            em(u, 138, QStringLiteral("1512202615122026"));
            r << x << u;
        }
    }
    if (l.layout == c240)
        r << banco + QStringLiteral("00015") + QString(232, u' ');
    r << (l.layout == c400 ? QString(QStringLiteral("9") + QString(399, u' ')) : QString(banco + QStringLiteral("99999") + QString(232, u' ')));
    return r.join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
}

} // namespace quorel::bancos::tabela
