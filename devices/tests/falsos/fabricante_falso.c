/* Stand-in for a printer maker's library, built only for the tests. FALSO_ELGIN gives the four
 * exports of the ELGIN library, FALSO_EPSON the nine of the EPSON one (SEM_LEMICR leaves one
 * out). What each export answers is scripted by the test through the falso_* functions, which
 * it reaches by opening the same file. */
#include <string.h>
#include <wchar.h>

/* A scripted device whose whole state is static, so everything that opens this library in one
   process shares it. The test first sets return codes and reply texts; the exports then answer
   from them and record what they were handed; the test finally collects that record through
   falso_ler. Bytes sent pile up across calls until they are collected, so a test that skips the
   collection finds the bytes of earlier steps in front of its own. Nothing here locks, so script,
   exports and collection have to take turns. */
#define CAPACIDADE 65536

static char g_enviado[CAPACIDADE];
static int g_nEnviado;
static char g_resposta[1024];
static int g_nResposta;
static char g_porta[64];
static char g_modeloCriado[64];
/* The two libraries signal success differently, hence the mixed defaults: 0 for the calls that
   create, open and close, 1 for g_tx, g_inicia and g_fecha. */
static int g_criar, g_abrir, g_fechar, g_tx = 1, g_inicia = 1, g_fecha = 1, g_status, g_gaveta;
static char g_slip[8] = "111";
static char g_modelo[33] = "TM-T20";
static char g_serie[33] = "X5Y0012345";
static int g_leiturasModelo;

/* Keeps the low byte of each wide character, which preserves ASCII text. A null origem gives an
   empty string, and the text is cut to capacidade - 1 characters to leave room for the terminator. */
static void estreitar(char* destino, const wchar_t* origem, int capacidade)
{
    int i = 0;
    for (; origem && origem[i] && i < capacidade - 1; ++i)
        destino[i] = (char)origem[i];
    destino[i] = 0;
}

static void acrescentar(const char* dados, int n)
{
    /* Bytes past the buffer's end are dropped without notice: with 65530 bytes stored, a write of
       10 keeps 6. */
    if (n > CAPACIDADE - g_nEnviado)
        n = CAPACIDADE - g_nEnviado;
    memcpy(g_enviado + g_nEnviado, dados, (size_t)n);
    g_nEnviado += n;
}

void falso_definir(const char* chave, int valor)
{
    if (!strcmp(chave, "criar")) g_criar = valor;
    else if (!strcmp(chave, "abrir")) g_abrir = valor;
    else if (!strcmp(chave, "fechar")) g_fechar = valor;
    else if (!strcmp(chave, "tx")) g_tx = valor;
    else if (!strcmp(chave, "inicia")) g_inicia = valor;
    else if (!strcmp(chave, "fecha")) g_fecha = valor;
    else if (!strcmp(chave, "status")) g_status = valor;
    else if (!strcmp(chave, "gaveta")) g_gaveta = valor;
}

void falso_definir_texto(const char* chave, const char* texto, int n)
{
    if (!strcmp(chave, "resposta")) {
        /* Only this key uses n, since a device reply may hold zero bytes; the other keys copy up
           to the terminator. */
        g_nResposta = n < (int)sizeof g_resposta ? n : (int)sizeof g_resposta;
        memcpy(g_resposta, texto, (size_t)g_nResposta);
    } else if (!strcmp(chave, "slip")) {
        strncpy(g_slip, texto, sizeof g_slip - 1);
    } else if (!strcmp(chave, "modelo")) {
        strncpy(g_modelo, texto, sizeof g_modelo - 1);
    } else if (!strcmp(chave, "serie")) {
        strncpy(g_serie, texto, sizeof g_serie - 1);
    }
}

/* "enviado" hands out (and forgets) the bytes sent; "porta" and "modelo_criado" what the library
 * was given; "leituras_modelo" how many times the model was asked for. */
int falso_ler(const char* chave, char* destino, int capacidade)
{
    const char* origem = "";
    int n = 0;
    char numero[16];
    if (!strcmp(chave, "enviado")) {
        origem = g_enviado;
        n = g_nEnviado;
        /* Only the count is reset; the bytes stay in place for the memcpy below. Whatever exceeds
           capacidade is lost, because the next call starts from zero. */
        g_nEnviado = 0;
    } else if (!strcmp(chave, "porta")) {
        origem = g_porta;
        n = (int)strlen(g_porta);
    } else if (!strcmp(chave, "modelo_criado")) {
        origem = g_modeloCriado;
        n = (int)strlen(g_modeloCriado);
    } else if (!strcmp(chave, "leituras_modelo")) {
        /* A single digit is reported, so 12 readings come back as 2. */
        numero[0] = (char)('0' + g_leiturasModelo % 10);
        numero[1] = 0;
        origem = numero;
        n = 1;
    }
    if (n > capacidade)
        n = capacidade;
    memcpy(destino, origem, (size_t)n);
    return n;
}

#ifdef FALSO_ELGIN
static int g_objeto;

int PrtPrinterCreatorW(void** objeto, const wchar_t* modelo)
{
    /* Recorded before the scripted refusal, so a test can see which model was tried even when
       creation fails. */
    estreitar(g_modeloCriado, modelo, sizeof g_modeloCriado);
    if (g_criar != 0)
        return g_criar;
    *objeto = &g_objeto;
    return 0;
}

int PrtPortOpenW(void* objeto, const wchar_t* porta)
{
    (void)objeto;
    estreitar(g_porta, porta, sizeof g_porta);
    return g_abrir;
}

int PrtPortClose(void* objeto)
{
    (void)objeto;
    return g_fechar;
}

int PrtDirectIO(void* objeto, const unsigned char* escrita, unsigned int tamanho, unsigned char* leitura,
                unsigned int capacidade, unsigned int* lidos)
{
    (void)objeto;
    if (escrita)
        acrescentar((const char*)escrita, (int)tamanho);
    if (leitura && lidos) {
        unsigned int n = (unsigned int)g_nResposta < capacidade ? (unsigned int)g_nResposta : capacidade;
        memcpy(leitura, g_resposta, n);
        *lidos = n;
        /* A reply is delivered once. A 10-byte reply read with room for 4 gives 4 bytes, and the
           next read gets none. */
        g_nResposta = 0;
    }
    return 0;
}
#endif

#ifdef FALSO_EPSON
static void copiarResposta(char* destino, const char* texto, int capacidade)
{
    /* No terminator is written: the slip text 111 fills three of its four bytes and the fourth
       keeps the caller's value. */
    int n = (int)strlen(texto);
    if (n > capacidade)
        n = capacidade;
    memcpy(destino, texto, (size_t)n); /* the rest of the caller's blanks stays */
}

int IniciaPorta(const char* porta)
{
    strncpy(g_porta, porta, sizeof g_porta - 1);
    return g_inicia;
}

int FechaPorta(void) { return g_fecha; }

int ComandoTX(const char* dados, int tamanho)
{
    /* A scripted failure records nothing, so the collected bytes are those the library accepted. */
    if (g_tx == 1)
        acrescentar(dados, tamanho);
    return g_tx;
}

int Le_Status(void) { return g_status; }
int Le_Status_Gaveta(void) { return g_gaveta; }

int Le_Status_Slip(char* resposta)
{
    copiarResposta(resposta, g_slip, 4);
    return 1;
}

int LeModelo(char* resposta)
{
    ++g_leiturasModelo;
    copiarResposta(resposta, g_modelo, 32);
    return 1;
}

int LeNumeroSerie(char* resposta)
{
    copiarResposta(resposta, g_serie, 32);
    return 1;
}

#ifndef SEM_LEMICR
int LeMICR(char* resposta)
{
    (void)resposta;
    return 0;
}
#endif
#endif
