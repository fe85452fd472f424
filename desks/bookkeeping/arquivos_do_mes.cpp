/*
 * Runs the two SPED generators and then the Sintegra one, gathering their paths and findings into
 * one result. All three share a single scripted dialog object, so its message log spans the whole
 * run.
 */
#include "desks/bookkeeping/arquivos_do_mes.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "desks/bookkeeping/sintegra_geracao.h"
#include "desks/bookkeeping/sped_geracao.h"

namespace quorel {

namespace {

// The owner who wants the files: yes to everything but a file with errors, which `comErros` decides.
class RespostasDoDono : public DialogosRoteiro {
public:
    explicit RespostasDoDono(bool comErros)
        : m_comErros(comErros)
    {
    }
    bool confirmar(const QString& texto, const QString& titulo) override
    {
        // Called for its side effects only; the answer it returns is dropped.
        DialogosRoteiro::confirmar(texto, titulo);
        // The match is on the question's opening words: if that text is reworded, the refusal
        // silently becomes a yes.
        return !texto.startsWith(QStringLiteral("Sped está com erro!")) || m_comErros;
    }

private:
    bool m_comErros;
};

} // namespace

ArquivosDoMes gerarArquivosDoMes(TDados& dados, const QDate& inicio, const QDate& fim, bool comErros, const QDate& hoje)
{
    ArquivosDoMes r;
    RespostasDoDono dialogos(comErros);
    for (const auto tipo : {GeracaoSped::Arquivo::Fiscal, GeracaoSped::Arquivo::Contribuicoes}) {
        GeracaoSped g(dados, dialogos, tipo, hoje);
        g.campos.dtIni = inicio;
        g.campos.dtFim = fim;
        const GeracaoSped::Resultado resultado = g.executar();
        for (const QString& e : g.erros)
            r.erros << g.titulo() + QStringLiteral(": ") + e;
        for (const QString& p : g.pendencias)
            r.pendencias << g.titulo() + QStringLiteral(": ") + p;
        // Any other result leaves the path empty, though the errors and pending items gathered
        // above are still reported.
        if (resultado == GeracaoSped::Resultado::Gerado || resultado == GeracaoSped::Resultado::ComErros)
            (tipo == GeracaoSped::Arquivo::Fiscal ? r.spedFiscal : r.contribuicoes) = g.arquivoGerado;
    }
    SintegraLogica s(dados, dialogos);
    s.aoMostrar(hoje);
    // Set after aoMostrar so gerar sees the caller's period, as text: 1 March 2024 becomes
    // "01/03/2024".
    s.inicial = inicio.toString(QStringLiteral("dd/MM/yyyy"));
    s.final_ = fim.toString(QStringLiteral("dd/MM/yyyy"));
    if (s.gerar(hoje))
        r.sintegra = s.arquivo();
    r.mensagens = dialogos.mensagens();
    return r;
}

} // namespace quorel
