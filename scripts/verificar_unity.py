#!/usr/bin/env python3
"""Checks that the files compiled together in unity batches cannot see each other's helpers.

Libraries and test programs compile in unity batches (see quorel_library and quorel_tests in
cmake/Quorel.cmake): the files of a batch share one translation unit, so a file-local helper of
one file is visible to the next. A helper of the same signature stops the compile, but an
overload of the same name with another signature can silently be picked instead of the file's
own. So no free function name may be defined in two places among the unity files of one library
(their own text) or of one test program (their own text and the test headers they include); a
file that needs such a name is listed as SOLO in its folder's quorel_library() or quorel_tests()
call and compiled alone.

Usage: verificar_unity.py [source root]. Prints each clash and ends with 1 when there is one.
"""
import os
import re
import sys

RAIZ = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))

# A definition at column 0: optional template/attributes/specifiers, a return type, the name, '('.
DEFINICAO = re.compile(
    r'^(?:template\s*<.*?>\s*)?(?:\[\[[\w\s]+\]\]\s*)?(?:(?:static|inline|constexpr|const)\s+)*'
    r'[\w:<>,\*&\s]*?[\w>\*&][\s\*&]+(?P<nome>\w+)\s*\(')
NAO_E_DEFINICAO = ('#', '/', '}', '{', 'TEST', 'INSTANTIATE', 'using', 'namespace', 'class', 'struct',
                   'return', 'else', 'if', 'for', 'while', 'case', 'QT_', 'Q_', 'MATCHER', 'ACTION')
INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)


def funcoes(caminho, so_locais=False):
    """Names of the free functions defined at column 0 of a file; with so_locais, only the
    file-local ones (static, or in an anonymous namespace)."""
    linhas = open(caminho, encoding='utf-8', errors='replace').read().split('\n')
    nomes = set()
    anonimo = False
    for i, linha in enumerate(linhas):
        if re.match(r'namespace\s*\{', linha):
            anonimo = True
        elif re.match(r'\}\s*//\s*(anonymous\s+)?namespace\s*$', linha):
            anonimo = False
        if not linha or linha[0].isspace() or linha.startswith(NAO_E_DEFINICAO):
            continue
        m = DEFINICAO.match(linha)
        if not m or m.group('nome') in ('main', 'operator'):
            continue
        if so_locais and not (anonimo or linha.startswith(('static ', '[[maybe_unused]] static '))):
            continue
        # A default argument's braces ("= {}") are no body.
        resto = re.sub(r'=\s*\{[^{}]*\}', '', '\n'.join(linhas[i:i + 12])[m.end():])
        chave, ponto = resto.find('{'), resto.find(';')
        if chave >= 0 and (ponto < 0 or chave < ponto):
            nomes.add(m.group('nome'))
    return nomes


def definicoes(caminho):
    """Names of the free functions defined at column 0 of a file."""
    return funcoes(caminho)


def locais(caminho):
    """Names of the file-local functions of a file: static ones and those in an anonymous namespace."""
    return funcoes(caminho, so_locais=True)


def cabecalhos_de_teste(caminho, vistos):
    """The test headers (tests/ folders, testsupport/ and the file's own folder) a file includes,
    directly or not."""
    texto = open(caminho, encoding='utf-8', errors='replace').read()
    for inc in INCLUDE.findall(texto):
        vizinho = os.path.join(os.path.dirname(caminho), inc)
        if '/tests/' not in inc and not inc.startswith('testsupport/') and not os.path.exists(vizinho):
            continue
        alvo = os.path.join(RAIZ, inc)
        if not os.path.exists(alvo):
            alvo = os.path.join(os.path.dirname(caminho), inc)
        if os.path.exists(alvo) and alvo not in vistos:
            vistos.add(alvo)
            cabecalhos_de_teste(alvo, vistos)
    return vistos


def argumento(cmakelists, funcao, chave):
    """The words of one keyword (SOLO, SUBDIRS) of the folder's quorel_library() or quorel_tests()
    call; None without the call."""
    texto = open(cmakelists, encoding='utf-8').read()
    m = re.search(funcao + r'\(([^)]*)\)', texto, re.S)
    if not m:
        return None
    s = re.search(r'\b' + chave + r'\s+([^)]*?)(?:\b(?:DEPS|LABELS|GUI|PCH|SOLO|SUBDIRS)\b|$)', m.group(1), re.S)
    return set(s.group(1).split()) if s else set()


def solo(cmakelists, funcao):
    """The SOLO files of the folder's quorel_library() or quorel_tests() call; None without one."""
    return argumento(cmakelists, funcao, 'SOLO')


def conflitos_entre(pasta, arquivos, com_cabecalhos):
    """Prints the names defined in more than one place among `arquivos` (paths); their count."""
    origens = {}
    for caminho in arquivos:
        f = os.path.basename(caminho)
        fontes = [caminho] + (sorted(cabecalhos_de_teste(caminho, set())) if com_cabecalhos else [])
        for fonte in fontes:
            for nome in definicoes(fonte):
                origens.setdefault(nome, {}).setdefault(fonte, set()).add(f)
    conflitos = 0
    for nome, onde in sorted(origens.items()):
        if len(onde) > 1:
            conflitos += 1
            lista = '; '.join(f'{os.path.relpath(o, RAIZ)} (by {", ".join(sorted(u))})'
                              for o, u in sorted(onde.items()))
            print(f'{os.path.relpath(pasta, RAIZ)}: {nome} is defined in {lista}')
    return conflitos


def usos_alheios(pasta, arquivos):
    """Library sources: a file-local function of one file whose name another file of the batch
    calls. That call may mean a function of a header, and would silently get the neighbour's
    helper instead when it is the better overload. Prints each; returns their count."""
    textos = {c: open(c, encoding='utf-8', errors='replace').read() for c in arquivos}
    conflitos = 0
    for dono in arquivos:
        for nome in sorted(locais(dono)):
            chamada = re.compile(r'(?<![\w.:>])' + nome + r'\s*\(')
            # The plain search first: most names appear in no other file, and the pattern's
            # look-behind at every position of every file of the batch was most of the check's time.
            outros = [os.path.basename(c) for c in arquivos
                      if c != dono and nome in textos[c] and chamada.search(textos[c])]
            if outros:
                conflitos += 1
                print(f'{os.path.relpath(pasta, RAIZ)}: {nome}, local to {os.path.basename(dono)}, '
                      f'is called by {", ".join(outros)}')
    return conflitos


def main():
    conflitos = 0
    for pasta, dirs, arquivos in os.walk(RAIZ):
        dirs[:] = [d for d in dirs if not d.startswith(('build', '.'))]
        if 'CMakeLists.txt' not in arquivos:
            continue
        cmakelists = os.path.join(pasta, 'CMakeLists.txt')
        sozinhos = solo(cmakelists, 'quorel_library')
        if sozinhos is not None:
            # The library's own sources and those of its SUBDIRS, named as SOLO names them.
            fontes = [f for f in arquivos if f.endswith('.cpp')]
            for sub in sorted(argumento(cmakelists, 'quorel_library', 'SUBDIRS')):
                fontes += [sub + '/' + f for f in os.listdir(os.path.join(pasta, sub)) if f.endswith('.cpp')]
            caminhos = [os.path.join(pasta, f) for f in sorted(fontes) if f not in sozinhos]
            conflitos += conflitos_entre(pasta, caminhos, False) + usos_alheios(pasta, caminhos)
        testes = os.path.join(pasta, 'tests')
        sozinhos = solo(cmakelists, 'quorel_tests')
        if sozinhos is not None and os.path.isdir(testes):
            unity = sorted(f for f in os.listdir(testes) if f.endswith('.cpp') and f not in sozinhos)
            conflitos += conflitos_entre(testes, [os.path.join(testes, f) for f in unity], True)
    if conflitos:
        print(f'{conflitos} helper name(s) clash between unity files: rename them or list '
              'the file as SOLO in quorel_library() or quorel_tests().')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
