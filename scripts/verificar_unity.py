#!/usr/bin/env python3
"""Checks that the test files compiled together in unity batches cannot see each other's helpers.

Test programs compile in unity batches (see quorel_tests in cmake/Quorel.cmake): the files of a
batch share one translation unit, so a file-local helper of one file is visible to the next. A
helper of the same signature stops the compile, but an overload of the same name with another
signature can silently be picked instead of the file's own. So no free function name may be
defined in two places among the unity files of one test program (their own text and the test
headers they include); a file that needs such a name is listed as SOLO in its folder's
quorel_tests() call and compiled alone.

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


def definicoes(caminho):
    """Names of the free functions defined at column 0 of a file."""
    linhas = open(caminho, encoding='utf-8', errors='replace').read().split('\n')
    nomes = set()
    for i, linha in enumerate(linhas):
        if not linha or linha[0].isspace() or linha.startswith(NAO_E_DEFINICAO):
            continue
        m = DEFINICAO.match(linha)
        if not m or m.group('nome') in ('main', 'operator'):
            continue
        resto = '\n'.join(linhas[i:i + 12])[m.end():]
        chave, ponto = resto.find('{'), resto.find(';')
        if chave >= 0 and (ponto < 0 or chave < ponto):
            nomes.add(m.group('nome'))
    return nomes


def cabecalhos_de_teste(caminho, vistos):
    """The test headers (tests/ folders and testsupport/) a file includes, directly or not."""
    texto = open(caminho, encoding='utf-8', errors='replace').read()
    for inc in INCLUDE.findall(texto):
        if '/tests/' not in inc and not inc.startswith('testsupport/'):
            continue
        alvo = os.path.join(RAIZ, inc)
        if not os.path.exists(alvo):
            alvo = os.path.join(os.path.dirname(caminho), inc)
        if os.path.exists(alvo) and alvo not in vistos:
            vistos.add(alvo)
            cabecalhos_de_teste(alvo, vistos)
    return vistos


def solo(cmakelists):
    texto = open(cmakelists, encoding='utf-8').read()
    m = re.search(r'quorel_tests\(([^)]*)\)', texto, re.S)
    if not m:
        return None
    s = re.search(r'\bSOLO\s+([^)]*?)(?:\b(?:DEPS|LABELS|GUI)\b|$)', m.group(1), re.S)
    return set(s.group(1).split()) if s else set()


def main():
    conflitos = 0
    for pasta, dirs, arquivos in os.walk(RAIZ):
        dirs[:] = [d for d in dirs if not d.startswith(('build', '.'))]
        if 'CMakeLists.txt' not in arquivos or not os.path.isdir(os.path.join(pasta, 'tests')):
            continue
        sozinhos = solo(os.path.join(pasta, 'CMakeLists.txt'))
        if sozinhos is None:
            continue
        testes = os.path.join(pasta, 'tests')
        unity = sorted(f for f in os.listdir(testes) if f.endswith('.cpp') and f not in sozinhos)
        origens = {}
        for f in unity:
            caminho = os.path.join(testes, f)
            for fonte in [caminho] + sorted(cabecalhos_de_teste(caminho, set())):
                for nome in definicoes(fonte):
                    origens.setdefault(nome, {}).setdefault(fonte, set()).add(f)
        for nome, onde in sorted(origens.items()):
            if len(onde) > 1:
                conflitos += 1
                lista = '; '.join(f'{os.path.relpath(o, RAIZ)} (by {", ".join(sorted(u))})'
                                  for o, u in sorted(onde.items()))
                print(f'{os.path.relpath(pasta, RAIZ)}: {nome} is defined in {lista}')
    if conflitos:
        print(f'{conflitos} helper name(s) clash between unity test files: rename them or list '
              'the file as SOLO in quorel_tests().')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
