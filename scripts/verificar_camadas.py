#!/usr/bin/env python3
"""Checks that no include runs up the layers.

The rooms of the house and their levels are written once, in the table of docs/architecture.md
that stands between the lines "<!-- salas -->" and "<!-- /salas -->": each row names a level (a
number) and a folder in backquotes. A file belongs to the room of the longest folder that holds
it. It may include headers of its own room (its sub-folders that have no row of their own
included) and of rooms of a lower level, never of its own level or above. Tests (a tests/ folder)
belong to the room they test and may also include the test support.

Usage: verificar_camadas.py [source root]. Prints each include that runs up, naming the file and
the line, and ends with 1 when there is one.
"""
import os
import re
import subprocess
import sys

RAIZ = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
GUIA = os.path.join(RAIZ, 'docs', 'architecture.md')
LINHA = re.compile(r'^\|\s*(\d+)\s*\|\s*`([^`]+)/?`')
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([^"]+)"', re.M)


def salas():
    """{folder: level} from the guide's table."""
    texto = open(GUIA, encoding='utf-8').read()
    m = re.search(r'<!-- salas -->(.*?)<!-- /salas -->', texto, re.S)
    if not m:
        sys.exit(f'{GUIA}: the table of rooms ("<!-- salas -->") is missing')
    tabela = {}
    for linha in m.group(1).split('\n'):
        r = LINHA.match(linha)
        if r:
            tabela[r.group(2).rstrip('/')] = int(r.group(1))
    return tabela


def sala(caminho, tabela):
    """The room of a path: the longest folder of the table that holds it; None when none does."""
    partes = caminho.split('/')[:-1]
    while partes:
        pasta = '/'.join(partes)
        if pasta in tabela:
            return pasta
        partes.pop()
    return None


def arquivos():
    try:
        saida = subprocess.run(['git', 'ls-files', '--cached', '--others', '--exclude-standard'],
                               cwd=RAIZ, capture_output=True, text=True, check=True).stdout.split('\n')
    except (OSError, subprocess.CalledProcessError):
        saida = [os.path.relpath(os.path.join(d, f), RAIZ) for d, _, fs in os.walk(RAIZ) for f in fs]
    return sorted(f for f in saida if f.endswith(('.cpp', '.h')) and not f.startswith('build')
                  and os.path.exists(os.path.join(RAIZ, f)))


def main():
    tabela = salas()
    erros = 0
    sem_sala = set()
    for arquivo in arquivos():
        de = sala(arquivo, tabela)
        if de is None:
            sem_sala.add(arquivo.split('/')[0])
            continue
        teste = '/tests/' in '/' + arquivo
        texto = open(os.path.join(RAIZ, arquivo), encoding='utf-8', errors='replace').read()
        for m in INCLUDE.finditer(texto):
            alvo = m.group(1)
            if not os.path.exists(os.path.join(RAIZ, alvo)):
                continue  # beside the file, generated, or a system header
            para = sala(alvo, tabela)
            if para is None or para == de or (teste and para == 'testsupport'):
                continue
            if tabela[para] >= tabela[de]:
                linha = texto.count('\n', 0, m.start()) + 1
                print(f'{arquivo}:{linha}: includes "{alvo}": {para}/ (level {tabela[para]}) is not below '
                      f'{de}/ (level {tabela[de]})')
                erros += 1
    for pasta in sorted(sem_sala):
        print(f'{pasta}/: has code but no row in the table of rooms of docs/architecture.md')
        erros += 1
    if erros:
        print(f'{erros} include(s) run up the layers or lie outside every room: see "Layers and rooms" '
              'in docs/architecture.md')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
