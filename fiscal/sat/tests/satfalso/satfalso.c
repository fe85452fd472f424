/*
 * A stand-in for a SAT manufacturer's shared library, for tests. It exports the sixteen
 * functions of the SAT command interface and answers from a script; it never talks to a device.
 *
 * Environment (read at every call):
 *   QUOREL_SAT_FALSO_ROTEIRO  script file. One reply per line, "Comando=reply" (the command is
 *                             the export's name; the reply is everything after the first "=",
 *                             taken as raw bytes). Lines starting with "#" and blank lines are
 *                             skipped. Several lines for one command are used in turn, the last
 *                             one repeating. A new script text starts the turns again.
 *                             In a reply, "{sessao}" becomes the session number received and
 *                             "{consultada}" the session asked by ConsultarNumeroSessao.
 *   QUOREL_SAT_FALSO_REGISTRO journal file: every call appends one line
 *                             "Comando|sessao|arg|arg..." with the arguments as received
 *                             ("\\" "\n" "\r" "|" escaped with a backslash).
 * Without a script line for a command the library answers a default: "SAT em operacao" for
 * ConsultarSAT, a complete status for ConsultarStatusOperacional, success for the device
 * maintenance commands, and an error reply for those that need scripted content (sale,
 * cancellation, end-to-end test, log extraction, session consults).
 *
 * Built in three forms: with all sixteen exports; without the optional
 * ConsultarUltimaSessaoFiscal (SAT_FALSO_SEM_ULTIMA_SESSAO); without the required ExtrairLogs
 * (SAT_FALSO_SEM_EXTRAIR_LOGS).
 */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define SAT_EXPORT __attribute__((visibility("default")))

enum {
    cmdAssociarAssinatura, cmdAtivarSAT, cmdAtualizarSoftwareSAT, cmdBloquearSAT, cmdCancelarUltimaVenda,
    cmdComunicarCertificadoICPBRASIL, cmdConfigurarInterfaceDeRede, cmdConsultarNumeroSessao, cmdConsultarSAT,
    cmdConsultarStatusOperacional, cmdDesbloquearSAT, cmdEnviarDadosVenda, cmdExtrairLogs, cmdTesteFimAFim,
    cmdTrocarCodigoDeAtivacao, cmdConsultarUltimaSessaoFiscal, cmdTotal
};

static const char* const nomes[cmdTotal] = {
    "AssociarAssinatura", "AtivarSAT", "AtualizarSoftwareSAT", "BloquearSAT", "CancelarUltimaVenda",
    "ComunicarCertificadoICPBRASIL", "ConfigurarInterfaceDeRede", "ConsultarNumeroSessao", "ConsultarSAT",
    "ConsultarStatusOperacional", "DesbloquearSAT", "EnviarDadosVenda", "ExtrairLogs", "TesteFimAFim",
    "TrocarCodigoDeAtivacao", "ConsultarUltimaSessaoFiscal"};

static const char* const padroes[cmdTotal] = {
    "{sessao}|13000|0000|Assinatura do AC registrada||",
    "{sessao}|04000|0000|Ativado corretamente|0|SAT de teste ativado",
    "{sessao}|14000|0000|Software atualizado com sucesso||",
    "{sessao}|16000|0000|Equipamento SAT bloqueado com sucesso||",
    "{sessao}|07099|1999|SAT de teste sem roteiro para o cancelamento||",
    "{sessao}|05000|0000|Certificado transmitido com sucesso||",
    "{sessao}|12000|0000|Rede configurada com sucesso||",
    "{sessao}|11003|0000|Sessao nao existe||",
    "{sessao}|08000|SAT em operacao",
    "{sessao}|10000|Resposta com Sucesso|0||900004019|DHCP|192.168.0.50|00:11:22:33:44:55|255.255.255.0|"
    "192.168.0.1|8.8.8.8|8.8.4.4|CONECTADO|ALTO|4 Gbytes|12 Mbytes|20240510090000|01.00.00|0.08|"
    "35240511222333000181599000040190000120000012|35240511222333000181599000040190000010000011|"
    "35240511222333000181599000040190000120000012|20240510085959|20240510080000|20230101000000|20280101000000|0",
    "{sessao}|17000|0000|Equipamento SAT desbloqueado com sucesso||",
    "{sessao}|06099|1999|SAT de teste sem roteiro para a venda||",
    "{sessao}|15099|0000|SAT de teste sem roteiro para o log||",
    "{sessao}|09099|1999|SAT de teste sem roteiro para o teste fim a fim||",
    "{sessao}|18000|0000|Codigo de ativacao alterado||",
    "{sessao}|11003|0000|Sessao nao existe||"};

static char* ultimoRoteiro = NULL;   /* text of the script last read, to tell a new one */
static int turnos[cmdTotal];          /* replies already used per command */
static char* resposta = NULL;         /* the reply handed out; valid until the next call */

/* The library may be unloaded and loaded again: what it holds goes with it. */
__attribute__((destructor)) static void liberarAoDescarregar(void)
{
    free(resposta);
    resposta = NULL;
    free(ultimoRoteiro);
    ultimoRoteiro = NULL;
}

static char* lerArquivo(const char* caminho)
{
    FILE* f = fopen(caminho, "rb");
    if (!f) return NULL;
    size_t cap = 4096, n = 0;
    char* b = malloc(cap);
    size_t lidos;
    while (b && (lidos = fread(b + n, 1, cap - n - 1, f)) > 0) {
        n += lidos;
        if (cap - n <= 1) {
            char* maior = realloc(b, cap * 2);
            if (!maior) {
                free(b);
                b = NULL;
                break;
            }
            b = maior;
            cap *= 2;
        }
    }
    fclose(f);
    if (b) b[n] = '\0';
    return b;
}

/* The reply line for the command's current turn, copied; NULL when the script has none. */
static char* linhaDoRoteiro(int cmd)
{
    const char* caminho = getenv("QUOREL_SAT_FALSO_ROTEIRO");
    char* texto = (caminho && *caminho) ? lerArquivo(caminho) : NULL;
    if (!texto) return NULL;
    if (!ultimoRoteiro || strcmp(ultimoRoteiro, texto) != 0) {
        free(ultimoRoteiro);
        ultimoRoteiro = strdup(texto);
        memset(turnos, 0, sizeof turnos);
    }
    const size_t tamNome = strlen(nomes[cmd]);
    char* achada = NULL;
    int indice = 0;
    char* linha = texto;
    while (linha && *linha) {
        char* fim = strchr(linha, '\n');
        if (fim) *fim = '\0';
        size_t tam = strlen(linha);
        if (tam > 0 && linha[tam - 1] == '\r') linha[--tam] = '\0';
        if (linha[0] != '#' && strncmp(linha, nomes[cmd], tamNome) == 0 && linha[tamNome] == '=') {
            if (indice <= turnos[cmd]) {
                free(achada);
                achada = strdup(linha + tamNome + 1);
            }
            ++indice;
        }
        linha = fim ? fim + 1 : NULL;
    }
    if (achada) ++turnos[cmd];
    free(texto);
    return achada;
}

static void acrescentar(char** b, size_t* n, size_t* cap, const char* s, size_t tam)
{
    if (*n + tam + 1 > *cap) {
        while (*n + tam + 1 > *cap) *cap *= 2;
        *b = realloc(*b, *cap);
    }
    memcpy(*b + *n, s, tam);
    *n += tam;
    (*b)[*n] = '\0';
}

static char* responder(int cmd, int sessao, int consultada)
{
    char* modelo = linhaDoRoteiro(cmd);
    const char* fonte = modelo ? modelo : padroes[cmd];
    size_t cap = strlen(fonte) + 64, n = 0;
    char* b = malloc(cap);
    b[0] = '\0';
    char numero[32];
    for (const char* p = fonte; *p;) {
        if (strncmp(p, "{sessao}", 8) == 0) {
            snprintf(numero, sizeof numero, "%d", sessao);
            acrescentar(&b, &n, &cap, numero, strlen(numero));
            p += 8;
        } else if (strncmp(p, "{consultada}", 12) == 0) {
            snprintf(numero, sizeof numero, "%d", consultada);
            acrescentar(&b, &n, &cap, numero, strlen(numero));
            p += 12;
        } else {
            acrescentar(&b, &n, &cap, p, 1);
            ++p;
        }
    }
    free(modelo);
    free(resposta);
    resposta = b;
    return resposta;
}

static void registrarTexto(FILE* f, const char* s)
{
    fputc('|', f);
    for (; s && *s; ++s) {
        switch (*s) {
        case '\\': fputs("\\\\", f); break;
        case '\n': fputs("\\n", f); break;
        case '\r': fputs("\\r", f); break;
        case '|': fputs("\\|", f); break;
        default: fputc(*s, f);
        }
    }
}

/* Journal line: the command, the session, then each argument: 't' a text, 'i' an integer. */
static void registrar(int cmd, int sessao, const char* tipos, ...)
{
    const char* caminho = getenv("QUOREL_SAT_FALSO_REGISTRO");
    if (!caminho || !*caminho) return;
    FILE* f = fopen(caminho, "ab");
    if (!f) return;
    fprintf(f, "%s|%d", nomes[cmd], sessao);
    va_list args;
    va_start(args, tipos);
    for (const char* t = tipos; *t; ++t) {
        if (*t == 'i') fprintf(f, "|%d", va_arg(args, int));
        else registrarTexto(f, va_arg(args, const char*));
    }
    va_end(args);
    fputc('\n', f);
    fclose(f);
}

SAT_EXPORT char* AssociarAssinatura(int numeroSessao, char* codigoDeAtivacao, char* CNPJvalue, char* assinaturaCNPJs)
{
    registrar(cmdAssociarAssinatura, numeroSessao, "ttt", codigoDeAtivacao, CNPJvalue, assinaturaCNPJs);
    return responder(cmdAssociarAssinatura, numeroSessao, 0);
}

SAT_EXPORT char* AtivarSAT(int numeroSessao, int subComando, char* codigoDeAtivacao, char* CNPJ, int cUF)
{
    registrar(cmdAtivarSAT, numeroSessao, "itti", subComando, codigoDeAtivacao, CNPJ, cUF);
    return responder(cmdAtivarSAT, numeroSessao, 0);
}

SAT_EXPORT char* AtualizarSoftwareSAT(int numeroSessao, char* codigoDeAtivacao)
{
    registrar(cmdAtualizarSoftwareSAT, numeroSessao, "t", codigoDeAtivacao);
    return responder(cmdAtualizarSoftwareSAT, numeroSessao, 0);
}

SAT_EXPORT char* BloquearSAT(int numeroSessao, char* codigoDeAtivacao)
{
    registrar(cmdBloquearSAT, numeroSessao, "t", codigoDeAtivacao);
    return responder(cmdBloquearSAT, numeroSessao, 0);
}

SAT_EXPORT char* CancelarUltimaVenda(int numeroSessao, char* codigoDeAtivacao, char* chave, char* dadosCancelamento)
{
    registrar(cmdCancelarUltimaVenda, numeroSessao, "ttt", codigoDeAtivacao, chave, dadosCancelamento);
    return responder(cmdCancelarUltimaVenda, numeroSessao, 0);
}

SAT_EXPORT char* ComunicarCertificadoICPBRASIL(int numeroSessao, char* codigoDeAtivacao, char* certificado)
{
    registrar(cmdComunicarCertificadoICPBRASIL, numeroSessao, "tt", codigoDeAtivacao, certificado);
    return responder(cmdComunicarCertificadoICPBRASIL, numeroSessao, 0);
}

SAT_EXPORT char* ConfigurarInterfaceDeRede(int numeroSessao, char* codigoDeAtivacao, char* dadosConfiguracao)
{
    registrar(cmdConfigurarInterfaceDeRede, numeroSessao, "tt", codigoDeAtivacao, dadosConfiguracao);
    return responder(cmdConfigurarInterfaceDeRede, numeroSessao, 0);
}

SAT_EXPORT char* ConsultarNumeroSessao(int numeroSessao, char* codigoDeAtivacao, int cNumeroDeSessao)
{
    registrar(cmdConsultarNumeroSessao, numeroSessao, "ti", codigoDeAtivacao, cNumeroDeSessao);
    return responder(cmdConsultarNumeroSessao, numeroSessao, cNumeroDeSessao);
}

SAT_EXPORT char* ConsultarSAT(int numeroSessao)
{
    registrar(cmdConsultarSAT, numeroSessao, "");
    return responder(cmdConsultarSAT, numeroSessao, 0);
}

SAT_EXPORT char* ConsultarStatusOperacional(int numeroSessao, char* codigoDeAtivacao)
{
    registrar(cmdConsultarStatusOperacional, numeroSessao, "t", codigoDeAtivacao);
    return responder(cmdConsultarStatusOperacional, numeroSessao, 0);
}

SAT_EXPORT char* DesbloquearSAT(int numeroSessao, char* codigoDeAtivacao)
{
    registrar(cmdDesbloquearSAT, numeroSessao, "t", codigoDeAtivacao);
    return responder(cmdDesbloquearSAT, numeroSessao, 0);
}

SAT_EXPORT char* EnviarDadosVenda(int numeroSessao, char* codigoDeAtivacao, char* dadosVenda)
{
    registrar(cmdEnviarDadosVenda, numeroSessao, "tt", codigoDeAtivacao, dadosVenda);
    return responder(cmdEnviarDadosVenda, numeroSessao, 0);
}

#ifndef SAT_FALSO_SEM_EXTRAIR_LOGS
SAT_EXPORT char* ExtrairLogs(int numeroSessao, char* codigoDeAtivacao)
{
    registrar(cmdExtrairLogs, numeroSessao, "t", codigoDeAtivacao);
    return responder(cmdExtrairLogs, numeroSessao, 0);
}
#endif

SAT_EXPORT char* TesteFimAFim(int numeroSessao, char* codigoDeAtivacao, char* dadosVenda)
{
    registrar(cmdTesteFimAFim, numeroSessao, "tt", codigoDeAtivacao, dadosVenda);
    return responder(cmdTesteFimAFim, numeroSessao, 0);
}

SAT_EXPORT char* TrocarCodigoDeAtivacao(int numeroSessao, char* codigoDeAtivacaoOuEmergencia, int opcao,
                                        char* novoCodigo, char* confNovoCodigo)
{
    registrar(cmdTrocarCodigoDeAtivacao, numeroSessao, "titt", codigoDeAtivacaoOuEmergencia, opcao, novoCodigo,
              confNovoCodigo);
    return responder(cmdTrocarCodigoDeAtivacao, numeroSessao, 0);
}

#ifndef SAT_FALSO_SEM_ULTIMA_SESSAO
SAT_EXPORT char* ConsultarUltimaSessaoFiscal(int numeroSessao, char* codigoDeAtivacao)
{
    registrar(cmdConsultarUltimaSessaoFiscal, numeroSessao, "t", codigoDeAtivacao);
    return responder(cmdConsultarUltimaSessaoFiscal, numeroSessao, 0);
}
#endif
