#!/usr/bin/env python3
"""The layer check on small trees: an include that runs up, or sideways between rooms of one
level, is reported with its file and line; includes down the layers, inside a room, of a
sub-folder without a row, and of tests to the test support pass."""
import os
import subprocess
import sys
import tempfile

VERIFICADOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'verificar_camadas.py')

GUIA = """# guide
<!-- salas -->
| level | folder | what it is | main headers |
|---|---|---|---|
| 0 | `base/` | below all | |
| 1 | `db/` | database | |
| 1 | `devices/` | devices | |
| 2 | `testsupport/` | tests' support | |
| 3 | `app/` | application | |
| 4 | `app/top/` | a room inside another | |
<!-- /salas -->
"""


def arvore(arquivos):
    raiz = tempfile.mkdtemp()
    os.makedirs(os.path.join(raiz, 'docs'))
    with open(os.path.join(raiz, 'docs', 'architecture.md'), 'w') as f:
        f.write(GUIA)
    for caminho, texto in arquivos.items():
        os.makedirs(os.path.dirname(os.path.join(raiz, caminho)), exist_ok=True)
        with open(os.path.join(raiz, caminho), 'w') as f:
            f.write(texto)
    return raiz


def rodar(raiz):
    r = subprocess.run([sys.executable, VERIFICADOR, raiz], capture_output=True, text=True)
    return r.returncode, r.stdout


BASE = {
    'base/a.h': '#pragma once\n',
    'db/b.h': '#pragma once\n#include "base/a.h"\n',
    'devices/d.h': '#pragma once\n',
    'testsupport/t.h': '#pragma once\n#include "db/b.h"\n',
    'app/sub/c.h': '#pragma once\n#include "db/b.h"\n#include "app/x.h"\n',
    'app/x.h': '#pragma once\n#include "app/sub/c.h"\n#include <QString>\n#include "gerado.h"\n',
    'app/top/y.h': '#pragma once\n#include "app/x.h"\n',
    'app/tests/test_x.cpp': '#include "app/x.h"\n#include "testsupport/t.h"\n',
}

falhas = []


def caso(nome, extra, esperado_rc, esperado_textos=()):
    arquivos = dict(BASE)
    arquivos.update(extra)
    rc, saida = rodar(arvore(arquivos))
    if rc != esperado_rc or any(t not in saida for t in esperado_textos):
        falhas.append(f'{nome}: rc {rc}, saída:\n{saida}')


caso('árvore limpa', {}, 0)
caso('include para cima', {'db/ruim.cpp': '#include "base/a.h"\n\n#include "app/x.h"\n'}, 1,
     ['db/ruim.cpp:3: includes "app/x.h"'])
caso('include de lado, no mesmo nível', {'devices/ruim.cpp': '#include "db/b.h"\n'}, 1,
     ['devices/ruim.cpp:1: includes "db/b.h"'])
caso('sala de dentro não é vista pela de fora', {'app/ruim.cpp': '#include "app/top/y.h"\n'}, 1,
     ['app/ruim.cpp:1: includes "app/top/y.h"'])
caso('código fora de toda sala', {'outra/z.cpp': '#include "base/a.h"\n'}, 1, ['outra/: has code but no row'])
caso('teste não sobe além da sua sala', {'db/tests/test_b.cpp': '#include "app/x.h"\n'}, 1,
     ['db/tests/test_b.cpp:1'])

if falhas:
    print('\n'.join(falhas))
    sys.exit(1)
print('ok')
