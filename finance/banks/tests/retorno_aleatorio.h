#pragma once
// Return files of random content for several banks and a dump of everything their readers take
// from them: the stored dumps (golden/retorno_aleatorio/) are what the readers gave on these same
// files when they read each line as a text, so a reader over the file's bytes must give them again,
// field by field, error message by error message.
//
// Only the public engine is used (the payee, LerRetorno and the titles), so the same generator
// reads the files through any version of the readers.
#include "finance/banks/banco.h"
#include "finance/banks/boleto.h"

#include <QBuffer>
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>

namespace quorel::bancos::aleatorio {

struct BancoAleatorio {
    const char* nome;
    TVORaTipoCobranca tipo;
    TVORaLayoutRemessa layout;
    const char* numero; // the bank number written in the header
    char detalhe; // first character of a CNAB 400 detail
    // A field a reader must find right to read the file at all (the payee's CNPJ in the header,
    // a known modality in each detail), written over the random bytes at its 1-based position.
    int posCabecalhoFixo = 0;
    const char* cabecalhoFixo = nullptr;
    int posDetalheFixo = 0;
    const char* detalheFixo = nullptr;
};

inline const BancoAleatorio kBancos[] = {
    {"bb240", cobBancoDoBrasil, c240, "001", '1'},
    {"bb400", cobBancoDoBrasil, c400, "001", '7'},
    {"bradesco240", cobBradesco, c240, "237", '1'},
    {"bradesco400", cobBradesco, c400, "237", '1'},
    {"sicoob240", cobBancoob, c240, "756", '1'},
    {"caixa240", cobCaixaEconomica, c240, "104", '1'},
    {"itau400", cobItau, c400, "341", '1'},
    {"santander240", cobSantander, c240, "033", '1'},
    {"cresol240", cobBancoCresol, c240, "133", '1'},
    {"amazonia240", cobBancoDaAmazonia, c240, "003", '1'},
    {"cecred400", cobBancoCECRED, c400, "085", '7'},
    {"banrisul240", cobBanrisul, c240, "041", '1'},
    {"hsbc240", cobHSBC, c240, "399", '1'},
    {"safra240", cobBancoSafra, c240, "422", '1'},
    {"sicredi240", cobSicred, c240, "748", '1'},
    {"unicredes240", cobUnicredES, c240, "136", '1'},
    {"btg240", cobBTGPactual, c240, "208", '1'},
    {"banese400", cobBanese, c400, "047", '1'},
    {"daycoval400", cobDaycoval, c400, "707", '1'},
    {"inter400", cobBancoInter, c400, "077", '1'},
    {"credisis240", cobCrediSIS, c240, "097", '1'},
    {"citibank240", cobCitiBank, c240, "745", '1'},
    // Every other CNAB 400 reader.
    {"moneyplus400", cobMoneyPlus, c400, "274", '1'},
    {"nordeste400", cobBancoDoNordeste, c400, "004", '1'},
    {"hsbc400", cobHSBC, c400, "399", '1'},
    {"sicredi400", cobSicred, c400, "748", '1', 32, "06157250000116"},
    {"sicoob400", cobBancoob, c400, "756", '1'},
    {"sicoobbradesco400", cobBradescoSICOOB, c400, "756", '1'},
    {"caixa400", cobCaixaEconomica, c400, "104", '1', 0, nullptr, 57, "14"},
    {"caixasicob400", cobCaixaSicob, c400, "104", '1'},
    {"mercantil400", cobBancoMercantil, c400, "389", '1'},
    {"amazonia400", cobBancoDaAmazonia, c400, "003", '1'},
    {"banrisul400", cobBanrisul, c400, "041", '1'},
    {"banestes400", cobBanestes, c400, "021", '1'},
    {"santander400", cobSantander, c400, "033", '1'},
    {"sofisa400", cobBancoSofisaSantander, c400, "033", '1'},
    {"brb400", cobBRB, c400, "070", '1'},
    {"credisis400", cobCrediSIS, c400, "097", '1'},
    {"unicredrs400", cobUnicredRS, c400, "091", '1'},
    {"unicredes400", cobUnicredES, c400, "136", '1'},
    {"unicredsc400", cobUnicredSC, c400, "237", '1'},
    {"cresolscrs400", cobBancoCresolSCRS, c400, "237", '1'},
    {"cresol400", cobBancoCresol, c400, "133", '1'},
    {"uniprime400", cobUniprime, c400, "099", '1'},
    {"uniprimenortepr400", cobUniprimeNortePR, c400, "084", '1'},
    {"alfa400", cobBancoAlfa, c400, "025", '1'},
    {"pine400", cobBancoPine, c400, "643", '1'},
    {"pinebradesco400", cobBancoPineBradesco, c400, "643", '1'},
    {"votorantim400", cobBancoVotorantim, c400, "655", '1'},
    {"original400", cobBancoOriginal, c400, "212", '1'},
    {"bs2400", cobBS2, c400, "218", '1'},
    {"c6400", cobBancoC6, c400, "336", '1'},
    {"pefisa400", cobBancoPefisa, c400, "174", '1'},
    {"fibra400", cobBancoFibra, c400, "224", '1'},
    {"safra400", cobBancoSafra, c400, "422", '1'},
    {"safrabradesco400", cobSafraBradesco, c400, "422", '1'},
    {"bic400", cobBicBanco, c400, "237", '1'},
    {"rendimento400", cobBancoRendimento, c400, "633", '1', 0, nullptr, 378, "00000000"},
};

// A small generator of its own: the same numbers on every platform and library.
class Sorteio {
public:
    explicit Sorteio(std::uint64_t semente)
        : m_s(semente * 0x9E3779B97F4A7C15ULL + 1)
    {
    }
    std::uint32_t proximo()
    {
        m_s ^= m_s << 13;
        m_s ^= m_s >> 7;
        m_s ^= m_s << 17;
        return static_cast<std::uint32_t>(m_s >> 11);
    }
    int ate(int n) { return static_cast<int>(proximo() % static_cast<std::uint32_t>(n)); }

private:
    std::uint64_t m_s;
};

// A character of a field: digits mostly; with `ruido` per thousand, blanks, letters, signs and
// bytes above 0x7F (accented letters, a no-break space, bytes the code page has no character for).
inline char caractere(Sorteio& s, int ruido)
{
    if (s.ate(1000) >= ruido)
        return static_cast<char>('0' + s.ate(10));
    static const char kOutros[] = {' ', ' ', ' ', ' ', 'A', 'Z', 'x', '-', '+', '.', ',', '/',
                                   '\t', '\xE7', '\xC3', '\xA0', '\x85', '\x81', '\x9D', '\xC9'};
    return kOutros[s.ate(static_cast<int>(sizeof kOutros))];
}

inline QByteArray linhaSorteada(Sorteio& s, int largura, int ruido)
{
    QByteArray l(largura, ' ');
    for (int i = 0; i < largura; ++i)
        l[i] = caractere(s, ruido);
    return l;
}

inline void escreverEm(QByteArray& l, int posicao, const char* texto)
{
    for (int i = 0; texto[i]; ++i)
        l[posicao - 1 + i] = texto[i];
}

// A return of `titulos` titles: the header and the markers each reader looks for in place, the
// rest random; some lines lose their trailing blanks (or more) on the way.
inline QByteArray arquivo(const BancoAleatorio& b, Sorteio& s, int titulos, int ruido)
{
    const int largura = b.layout == c240 ? 240 : 400;
    QList<QByteArray> ls;
    QByteArray h = linhaSorteada(s, largura, ruido);
    if (b.layout == c240) {
        escreverEm(h, 1, b.numero);
        escreverEm(h, 4, "00000");
        // The payee's CNPJ where the readers check it, so most files get past the header.
        if (s.ate(8))
            escreverEm(h, 18, "206157250000116001234567");
        escreverEm(h, 143, "2");
    } else {
        escreverEm(h, 1, "02RETORNO01COBRANCA");
        escreverEm(h, 77, b.numero);
    }
    if (b.cabecalhoFixo)
        escreverEm(h, b.posCabecalhoFixo, b.cabecalhoFixo);
    ls << h;
    if (b.layout == c240) {
        QByteArray lote = linhaSorteada(s, largura, ruido);
        escreverEm(lote, 1, b.numero);
        escreverEm(lote, 4, "00011");
        escreverEm(lote, 9, s.ate(2) ? "R" : "T");
        ls << lote;
    }
    for (int i = 0; i < titulos; ++i) {
        if (b.layout == c240) {
            QByteArray t = linhaSorteada(s, largura, ruido);
            escreverEm(t, 1, b.numero);
            escreverEm(t, 8, "3");
            escreverEm(t, 14, s.ate(20) ? "T" : "Y");
            QByteArray u = linhaSorteada(s, largura, ruido);
            escreverEm(u, 1, b.numero);
            escreverEm(u, 8, "3");
            escreverEm(u, 14, "U");
            ls << t << u;
        } else {
            QByteArray d = linhaSorteada(s, largura, ruido);
            d[0] = b.detalhe;
            if (s.ate(8))
                escreverEm(d, 2, "0206157250000116");
            if (b.detalheFixo)
                escreverEm(d, b.posDetalheFixo, b.detalheFixo);
            ls << d;
        }
    }
    QByteArray trailer(largura, ' ');
    if (b.layout == c240) {
        escreverEm(trailer, 1, b.numero);
        escreverEm(trailer, 4, "00015");
        ls << trailer;
        QByteArray fim(largura, ' ');
        escreverEm(fim, 1, b.numero);
        escreverEm(fim, 4, "99999");
        ls << fim;
    } else {
        trailer[0] = '9';
        ls << trailer;
    }
    for (qsizetype i = 1; i < ls.size(); ++i)
        if (s.ate(10) == 0)
            ls[i].truncate(s.ate(3) ? largura - 1 - s.ate(40) : 20 + s.ate(largura - 20));
    return ls.join("\r\n") + "\r\n";
}

inline QString data(const QDate& d) { return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("-"); }

// Everything the reader left in the component and its titles, a line a value.
inline QString leitura(TVORaBoleto& b)
{
    QStringList r;
    const TVORaCedente& c = b.Cedente;
    r << QStringLiteral("arquivo %1 %2 %3").arg(data(b.DataArquivo)).arg(b.NumeroArquivo).arg(data(b.DataCreditoLanc));
    r << QStringLiteral("cedente [%1] [%2] [%3] [%4] [%5] [%6] [%7] [%8] [%9]")
                .arg(c.Nome, c.CNPJCPF(), c.Convenio, c.CodigoCedente, c.Agencia(), c.AgenciaDigito, c.Conta(),
                     c.ContaDigito, c.Modalidade)
            + QStringLiteral(" %1").arg(static_cast<int>(c.TipoInscricao));
    for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        r << QStringLiteral("titulo %1 [%2] [%3] [%4] [%5] [%6] [%7] oc=%8")
                 .arg(i)
                 .arg(t.NossoNumero(), t.NossoNumeroCorrespondente(), t.Carteira(), t.SeuNumero, t.NumeroDocumento,
                      t.EspecieDoc)
                 .arg(static_cast<int>(t.OcorrenciaOriginal.Tipo));
        r << QStringLiteral("  datas %1 %2 %3 %4 %5")
                 .arg(data(t.Vencimento()), data(t.DataOcorrencia), data(t.DataCredito), data(t.DataBaixa),
                      data(t.DataDocumento));
        const Currency valores[] = {t.ValorDocumento(), t.ValorDespesaCobranca, t.ValorAbatimento, t.ValorDesconto,
                                    t.ValorMoraJuros, t.ValorIOF, t.ValorOutrasDespesas,
                                    t.ValorOutrosCreditos, t.ValorPago, t.ValorRecebido};
        QStringList vs;
        for (const Currency& v : valores)
            vs << QString::number(v.raw());
        r << QStringLiteral("  valores ") + vs.join(u' ');
        r << QStringLiteral("  motivos [%1] [%2]")
                 .arg(t.MotivoRejeicaoComando.join(u'|'), t.DescricaoMotivoRejeicaoComando.join(u'|'));
        r << QStringLiteral("  liquidacao [%1] [%2] %3 [%4] [%5] [%6] carac=%7 [%8] [%9]")
                 .arg(t.CodigoLiquidacao, t.CodigoLiquidacaoDescricao)
                 .arg(t.Liquidacao.Banco)
                 .arg(t.Liquidacao.Agencia, t.Liquidacao.Origem, t.Liquidacao.FormaPagto)
                 .arg(static_cast<int>(t.CaracTitulo))
                 .arg(t.Sacado().NomeSacado, t.Sacado().CNPJCPF);
        r << QStringLiteral("  pix [%1] [%2] [%3]").arg(t.QrCode().emv, t.QrCode().url, t.QrCode().txId);
    }
    return r.join(u'\n');
}

// The files of one bank, each read as the program reads a return, and what came of each.
inline QString lerBanco(const BancoAleatorio& banco)
{
    QStringList r;
    std::uint64_t semente = 1469598103934665603ULL;
    for (const char* c = banco.nome; *c; ++c)
        semente = (semente ^ static_cast<unsigned char>(*c)) * 1099511628211ULL;
    Sorteio s(semente);
    static const int kRuidos[] = {0, 0, 5, 20, 80, 250};
    for (int k = 0; k < 24; ++k) {
        const int ruido = kRuidos[k % 6];
        const QByteArray bytes = arquivo(banco, s, 1 + s.ate(12), ruido);
        TVORaBoleto b;
        b.Banco().setTipoCobranca(banco.tipo);
        b.LayoutRemessa = banco.layout;
        b.LeCedenteRetorno = true;
        b.Cedente.setCNPJCPF(QStringLiteral("06157250000116"));
        b.NomeArqRetorno = QStringLiteral("ret.ret");
        b.DataHoraGeracao = QDateTime(QDate(2026, 12, 1), QTime(8, 0));
        QBuffer buf;
        buf.setData(bytes);
        buf.open(QIODevice::ReadOnly);
        r << QStringLiteral("== arquivo %1 (ruido %2)").arg(k).arg(ruido);
        try {
            b.LerRetorno(&buf);
            r << leitura(b);
        } catch (const std::exception& e) {
            r << QStringLiteral("erro: ") + QString::fromUtf8(e.what());
        }
    }
    return r.join(u'\n') + u'\n';
}

} // namespace quorel::bancos::aleatorio
