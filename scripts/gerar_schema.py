#!/usr/bin/env python3
"""Generate db/migrations/0001_base.sql from the project's database catalogue.

Usage: scripts/gerar_schema.py [catalogue.tsv] [output.sql]
Defaults: db/catalogo.tsv
and db/migrations/0001_base.sql in the project.

The catalogue describes each column in free text ("text 50", "decimal, 2 places",
"key integer | key ?", "flag 'S'/'N'" ...).  This script turns those phrases into
Firebird 3 types; where the catalogue gives no type ("?") the choice is made here,
in OVERRIDES, or inferred from the column the notes point at ("-> TABLE.COLUMN") or
from the same column in a sibling table.  Run it with --report to see every
inferred choice.
"""
import os
import re
import sys
from collections import OrderedDict, defaultdict

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# Words Firebird 3 reserves that appear as column names.  They are written quoted,
# in upper case, so the stored name is the same as the unquoted one would be.
RESERVED = {
    "CHAR", "CURRENT_DATE", "DATE", "DAY", "END", "ESCAPE", "HOUR", "MINUTE", "MONTH",
    "POSITION", "SECOND", "TIME", "TIMESTAMP", "USER", "VALUE", "VALUES", "YEAR",
    "ROWS", "ROW_COUNT", "FILTER", "SIMILAR", "START", "TRIGGER", "UPDATING",
    "INSERTING", "DELETING", "VARIABLE", "RECORD_VERSION", "OPEN", "CLOSE", "FETCH",
    "GLOBAL", "TRUE", "FALSE", "UNKNOWN", "SENSITIVE", "SCROLL", "RETURN", "CONNECT",
    "DISCONNECT", "RELEASE", "CROSS", "BIT_LENGTH", "CHAR_LENGTH", "OCTET_LENGTH",
    "CORR", "COVAR_POP", "COVAR_SAMP", "STDDEV_POP", "STDDEV_SAMP", "VAR_POP",
    "VAR_SAMP", "REGR_AVGX", "REGR_COUNT", "DETERMINISTIC", "OFFSET", "OVER",
    "RDB$DB_KEY", "RDB$RECORD_VERSION", "CURRENT_USER", "CURRENT_ROLE", "CURRENT_TIME",
    "CURRENT_TIMESTAMP", "CURRENT_CONNECTION", "CURRENT_TRANSACTION", "CURSOR",
    "ABS", "ALL", "ALTER", "AND", "ANY", "AS", "AT", "AVG", "BEGIN", "BETWEEN",
    "BIGINT", "BLOB", "BOOLEAN", "BOTH", "BY", "CASE", "CAST", "CHARACTER", "CHECK",
    "COLLATE", "COLUMN", "COMMIT", "CONSTRAINT", "COUNT", "CREATE", "DEC", "DECIMAL",
    "DECLARE", "DEFAULT", "DELETE", "DISTINCT", "DOUBLE", "DROP", "ELSE", "EXECUTE",
    "EXISTS", "EXTERNAL", "EXTRACT", "FLOAT", "FOR", "FOREIGN", "FROM", "FULL",
    "FUNCTION", "GDSCODE", "GRANT", "GROUP", "HAVING", "IN", "INDEX", "INNER",
    "INSENSITIVE", "INSERT", "INT", "INTEGER", "INTO", "IS", "JOIN", "LEADING",
    "LEFT", "LIKE", "LONG", "LOWER", "MAX", "MAXIMUM_SEGMENT", "MERGE", "MIN",
    "NATIONAL", "NATURAL", "NCHAR", "NO", "NOT", "NULL", "NUMERIC", "OF", "ON", "ONLY",
    "OR", "ORDER", "OUTER", "PARAMETER", "PLAN", "PRECISION", "PRIMARY", "PROCEDURE",
    "POST_EVENT", "REAL", "RECREATE", "RECURSIVE", "REFERENCES", "RETURNING_VALUES",
    "RETURNS", "REVOKE", "RIGHT", "ROLLBACK", "ROW", "SAVEPOINT", "SELECT", "SET",
    "SMALLINT", "SOME", "SQLCODE", "SQLSTATE", "SUM", "TABLE", "THEN", "TO",
    "TRAILING", "TRIM", "UNION", "UNIQUE", "UPDATE", "UPPER", "USING", "VARCHAR",
    "VARYING", "VIEW", "WHEN", "WHERE", "WHILE", "WITH", "CURRENT",
}

# Types chosen here where the catalogue has none, or where its phrase is too loose.
OVERRIDES = {
    # reference tables of tax codes (codes are short texts such as "00", "101")
    ("CSOSN", "CODIGO"): "VARCHAR(5)",
    ("CSOSN", "DESCRICAO"): "VARCHAR(200)",
    ("CST_ICMS", "CODIGO"): "VARCHAR(5)",
    ("CST_ICMS", "DESCRICAO"): "VARCHAR(200)",
    ("CST_IPI", "CODIGO"): "VARCHAR(5)",
    ("CST_IPI", "DESCRICAO"): "VARCHAR(200)",
    ("CST_IPI", "TIPO"): "CHAR(1)",
    ("CTS_PIS_COFINS", "CODIGO"): "VARCHAR(5)",
    ("CTS_PIS_COFINS", "DESCRICAO"): "VARCHAR(200)",
    ("CTS_PIS_COFINS", "TIPO"): "CHAR(1)",
    ("MOTIVO_DESONERACAO", "CODIGO"): "INTEGER",
    ("MOTIVO_DESONERACAO", "DESCRICAO"): "VARCHAR(100)",
    ("PAISES", "CODIGO"): "INTEGER",
    ("PAISES", "NOME"): "VARCHAR(60)",
    ("PAISES", "FK_EMPRESA"): "INTEGER",
    ("NFCE_CARTA", "CODIGO"): "INTEGER",
    ("NFCE_CARTA", "DATA"): "DATE",
    ("NFCE_CARTA", "FK_EMPRESA"): "INTEGER",
    ("NFCE_CARTA", "SEQUENCIA"): "INTEGER",
    ("PLANO", "CODIGO_PLANO"): "VARCHAR(30)",
    ("PLANO", "FKEMPRESA"): "INTEGER",
    ("PLANO", "FLAG"): "CHAR(1)",
    ("PLANO", "NIVEL"): "SMALLINT",
    ("PLANO", "PAI"): "INTEGER",
    ("RESPONSAVEL_TECNICO", "CNPJ"): "VARCHAR(20)",
    ("RESPONSAVEL_TECNICO", "CSRT"): "VARCHAR(100)",
    ("RESPONSAVEL_TECNICO", "EMAIL"): "VARCHAR(100)",
    ("RESPONSAVEL_TECNICO", "IDCSRT"): "VARCHAR(10)",
    ("RESPONSAVEL_TECNICO", "NOME"): "VARCHAR(100)",
    ("RESPONSAVEL_TECNICO", "TELEFONE"): "VARCHAR(20)",
    ("CTE_MASTER", "CNPJ_SEGURADORA"): "VARCHAR(20)",
    ("CTE_MASTER", "CODMUNENVIO"): "INTEGER",
    ("CTE_MASTER", "MUNICIPIOENVIO"): "VARCHAR(60)",
    ("CTE_MASTER", "NAVERBACAO"): "VARCHAR(100)",
    ("CTE_MASTER", "UFENVIO"): "VARCHAR(2)",
    ("NFCE_DETALHE", "CLISTASERV"): "VARCHAR(10)",
    ("NFCE_DETALHE", "CMUNFG"): "INTEGER",
    ("CAIXA", "FK_CARTAO"): "INTEGER",
    ("CAIXA", "FK_OS"): "INTEGER",
    ("CAIXA", "ID_SUBCAIXA"): "INTEGER",
    ("CAIXA", "VISIVEL"): "CHAR(1)",
    ("PEMISSOES", "VISIVEL"): "CHAR(1)",
    ("CRECEBER", "PERC_JUROS"): "NUMERIC(18,2)",
    ("CPPAGAMENTO_LOTE", "DATA"): "DATE",
    ("OS_MASTER", "KM"): "INTEGER",
    ("OS_MASTER", "NUMERO_RECEITA"): "VARCHAR(30)",
    ("OS_RECEITA", "NUMERO_RECEITA"): "VARCHAR(30)",
    ("OS_RECEITA", "DATA_RECEITA"): "DATE",
    ("OS_RECEITA", "DATA_VALIDADE"): "DATE",
    ("UNIDADE", "FK_USUARIO"): "INTEGER",
    ("VERSAO", "VERSAO"): "VARCHAR(20)",
    ("VERSAO_LOG", "COMANDO"): "BLOB SUB_TYPE TEXT",
    ("VERSAO_LOG", "RETORNO"): "BLOB SUB_TYPE TEXT",
    ("TABELA_ICMS", "ORIGEM"): "VARCHAR(2)",
    ("IBPT", "CODIGO"): "VARCHAR(30)",
    # texts whose size is not stated
    ("NFCE_MASTER", "CPF_NOTA"): "VARCHAR(20)",
    ("VENDAS_MASTER", "CPF_NOTA"): "VARCHAR(20)",
    ("PEDIDO_SELFSEVICE", "CODIGO_BARRAS"): "VARCHAR(20)",
    ("VENDAS_PARAMETROS", "CRYPTLIB"): "VARCHAR(5)",
    ("VENDAS_PARAMETROS", "HTTPLIB"): "VARCHAR(5)",
    ("VENDAS_PARAMETROS", "XMLSIGN"): "VARCHAR(5)",
    ("VENDAS_PARAMETROS", "SAT_CNPJ"): "VARCHAR(20)",
    ("VENDAS_PARAMETROS", "TIPO_CHATBOOT"): "VARCHAR(50)",
    ("MENSAGEM_ZAP", "ORIGEM"): "VARCHAR(20)",
    # pictures and certificate bytes: binary blobs, never transliterated
    ("CONFIG", "ICONE"): "BLOB SUB_TYPE BINARY",
    ("CONFIG", "SPLASH"): "BLOB SUB_TYPE BINARY",
    ("OS_MASTER", "FOTO"): "BLOB SUB_TYPE BINARY",
    ("PESSOA", "FOTO"): "BLOB SUB_TYPE BINARY",
    ("PRODUTO", "FOTO"): "BLOB SUB_TYPE BINARY",
    ("VENDAS_PARAMETROS", "CERTFICADO_DADOS_PFX"): "BLOB SUB_TYPE BINARY",
}

# Tables whose columns are never named: given the shape of the other small
# product registers (code and description).
EXTRA_COLUMNS = {
    "SABORES": [("CODIGO", "key integer"), ("DESCRICAO", "text 50")],
}

# Keys the catalogue does not mark, taken from how the rows are looked up.
EXTRA_KEYS = {
    "CSOSN": ["CODIGO"],
    "CST_ICMS": ["CODIGO"],
    "CST_IPI": ["CODIGO"],
    "CTS_PIS_COFINS": ["CODIGO"],
    "MOTIVO_DESONERACAO": ["CODIGO"],
    "PAISES": ["CODIGO"],
    "NFCE_CARTA": ["CODIGO"],
}

# Columns the database computes.  The expression is the one the notes give.
COMPUTED = {
    ("COMPRA_ITENS", "QTD_RESTANTE"): "QTD - QTD_DEVOLVIDA",
    ("COMPRA_ITENS", "TOTAL"): "VL_ITEM - DESCONTO",
    ("CONTAS_MOVIMENTO", "SALDO"): "ENTRADA - SAIDA - TROCA",
    ("NFCE_DETALHE", "TOTAL"): "VALOR_ITEM - VDESCONTO + OUTROS",
    ("NFE_DETALHE", "TPESO_B"): "QTD * PESO_B",
    ("NFE_DETALHE", "TPESO_L"): "QTD * PESO_L",
    ("NFE_DETALHE", "VL_OPERACAO"): "TOTAL - DESCONTO + OUTROS + FRETE + SEGURO",
    ("ORCAMENTO_ITEM", "TOTAL_C_DESCONTO"): "TOTAL - DESCONTO",
    ("VENDAS_DETALHE", "QTD_RESTANTE"): "QTD - QTD_DEVOLVIDA",
    ("VENDAS_FPG", "TOTAL"): "VALOR - TROCO",
}

# Screen-calculated values that are never stored.
NOT_STORED = {("RECIBO", "EXTENSO")}

# Tables that belong to the engine itself.
SYSTEM_TABLES = {"RDB$DATABASE"}


class Col:
    def __init__(self, table, name, typ, notes):
        self.table = table
        self.name = name
        self.raw = typ
        self.notes = notes
        self.sql = None
        self.key = False
        self.how = ""
        self.default = None


def kind_of(sql):
    if sql is None:
        return None
    s = sql.split("(")[0]
    return s


def parse_alt(a, name):
    """Return (kind, p1, p2) for one phrase, or None when it says nothing."""
    s = a.strip().lower()
    s = re.sub(r"^key\b", "", s).strip()
    s = re.sub(r",?\s*(required|not null|read only|key part)\b", "", s).strip(" ,")
    if s in ("", "?", "table", "calculated"):
        return None
    if "computed" in s:
        return None
    if "picture" in s:
        return ("BLOB_BIN", 0, 0)
    if "blob" in s or "memo" in s:
        return ("BLOB", 0, 0)
    if s.startswith("timestamp"):
        return ("TIMESTAMP", 0, 0)
    if s.startswith("date"):
        return ("DATE", 0, 0)
    if s.startswith("time"):
        return ("TIME", 0, 0)
    if "bigint" in s or "64-bit" in s:
        return ("BIGINT", 0, 0)
    if "small" in s or s.startswith("ordinal") or "smallint" in s:
        return ("SMALLINT", 0, 0)
    if "single-precision" in s:
        return ("FLOAT", 0, 0)
    if s.startswith("float"):
        return ("DOUBLE", 0, 0)
    if re.match(r"^(integer|int)\b", s) or s.startswith("auto-increment") or "integer ordinal" in s:
        return ("INTEGER", 0, 0)
    if s.startswith("numeric") and "," not in s and "(" not in s:
        return ("INTEGER", 0, 0)
    m = re.search(r"(\d+)\s*,\s*(\d+)", s)
    if re.match(r"^(decimal|numeric|num|dec|money)", s) or "decimals" in s or "places" in s:
        if m:
            return ("NUMERIC", int(m.group(1)), int(m.group(2)))
        m2 = re.search(r"(\d+|two)\s*(places|decimals|dec\.?|decimal)", s) or re.search(r"dec\s+(\d+)", s)
        if m2:
            n = m2.group(1)
            scale = 2 if n == "two" else int(n)
            return ("NUMERIC", 18, scale)
        if "with two places" in s:
            return ("NUMERIC", 18, 2)
        if s.startswith("money"):
            return ("NUMERIC", 18, 2)
        return ("NUMERIC", 0, -1)  # scale unknown
    if "flag" in s or "'s'/'n'" in s or "'s' or 'n'" in s or "one-letter" in s or "one letter" in s \
            or "one character" in s or "1 character" in s:
        m = re.search(r"\((\d+)\)", s)
        return ("TEXT", int(m.group(1)) if m else 1, 0)
    if s.startswith("2 letters"):
        return ("TEXT", 2, 0)
    if re.match(r"^(text|varchar|string|char|fixed|\(|\d)", s) or "characters" in s:
        if "decimal" in s and not re.search(r"\d", s):
            return None
        m = re.search(r"(\d+)", s)
        if m:
            return ("TEXT", int(m.group(1)), 0)
        return ("TEXT", 0, 0)  # size unknown
    return ("?", 0, 0)


RANK = {"SMALLINT": 1, "INTEGER": 2, "BIGINT": 3}


def combine(parts, name):
    kinds = [p for p in parts if p]
    if not kinds:
        return None
    # Text wins over numbers only when nothing but text is said; otherwise the
    # most specific family mentioned most often.
    fam = defaultdict(list)
    for k in kinds:
        f = k[0]
        if f in RANK:
            f = "INT"
        fam[f].append(k)
    order = ["BLOB_BIN", "BLOB", "TIMESTAMP", "DATE", "TIME", "NUMERIC", "DOUBLE", "FLOAT", "INT", "TEXT"]
    best = max(fam, key=lambda f: (len(fam[f]), -order.index(f) if f in order else -99))
    if "TEXT" in fam and best != "TEXT" and any(k[1] > 0 for k in fam["TEXT"]):
        # a stated text size beats a vague numeric mention ("text (decimal point)")
        if all(k[0] != "NUMERIC" or k[2] < 0 for k in fam.get("NUMERIC", [])):
            best = "TEXT"
    ks = fam[best]
    if best == "INT":
        k = max(ks, key=lambda k: RANK[k[0]])
        return k[0]
    if best == "NUMERIC":
        p = max([k[1] for k in ks] + [0])
        s = max([k[2] for k in ks] + [-1])
        if s < 0:
            s = 3 if re.search(r"QTD|QUANT|ESTOQUE|SALDO_QTD|PESO", name) else 2
        if p == 0:
            p = 18
        if s > p:
            p = 18
        return f"NUMERIC({p},{s})"
    if best == "TEXT":
        n = max(k[1] for k in ks)
        if n == 0:
            return None
        return "CHAR(1)" if n == 1 else f"VARCHAR({n})"
    return {"BLOB": "BLOB SUB_TYPE TEXT", "BLOB_BIN": "BLOB SUB_TYPE BINARY", "DOUBLE": "DOUBLE PRECISION"}.get(best, best)


def read_catalogue(path):
    tables = OrderedDict()
    with open(path, encoding="utf-8") as f:
        next(f)
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            t, c, typ, notes, parts = (line.split("\t") + [""] * 5)[:5]
            if t.startswith("(remote)") or t in SYSTEM_TABLES:
                continue
            cols = tables.setdefault(t, OrderedDict())
            if c == "*":
                continue
            cols[c.upper()] = Col(t, c.upper(), typ, notes)
    for t, extra in EXTRA_COLUMNS.items():
        for name, typ in extra:
            tables[t].setdefault(name, Col(t, name, typ, ""))
    return tables


DEFAULT_RE = re.compile(r"""default(?:s)?\s*(?::=|=|is)?\s*(?:'([^']*)'|"([^"]*)"|(-?\d+(?:\.\d+)?)\b)""", re.I)


def find_default(col):
    vals = []
    for piece in col.notes.split("//"):
        for m in DEFAULT_RE.finditer(piece):
            v = m.group(1) if m.group(1) is not None else m.group(2)
            if v is None:
                v = m.group(3)
                vals.append(("num", v))
            else:
                vals.append(("str", v))
    return vals


def pick_default(col, vals):
    """Several notes may state a default: the most stated wins, then the new-row one."""
    counts = defaultdict(int)
    for _, v in vals:
        counts[v] += 1
    top = max(counts.values())
    best = [v for v in counts if counts[v] == top]
    if len(best) > 1:
        for piece in col.notes.split("//"):
            if "new row" in piece:
                for m in DEFAULT_RE.finditer(piece):
                    v = next(g for g in m.groups() if g is not None)
                    if v in best:
                        return next(x for x in vals if x[1] == v)
    return next(x for x in vals if x[1] in best)


def resolve(tables, report):
    by_name = defaultdict(list)
    for t, cols in tables.items():
        for c in cols.values():
            alts = [parse_alt(a, c.name) for a in c.raw.split("|")]
            c.key = any(a.strip().lower().startswith("key") or "key part" in a.lower()
                        for a in c.raw.split("|"))
            c.sql = combine(alts, c.name)
            c.how = "catalogue"
            if (t, c.name) in OVERRIDES:
                c.sql = OVERRIDES[(t, c.name)]
                c.how = "override"
            by_name[c.name].append(c)
    for t, keys in EXTRA_KEYS.items():
        for k in keys:
            tables[t][k].key = True
    # second pass: references and siblings
    for t, cols in tables.items():
        for c in cols.values():
            if c.sql or (t, c.name) in COMPUTED or (t, c.name) in NOT_STORED:
                continue
            m = re.search(r"->\s*([A-Z_]+)\.([A-Z_0-9]+)", c.notes)
            if m and m.group(1) in tables and m.group(2) in tables[m.group(1)] and tables[m.group(1)][m.group(2)].sql:
                c.sql = tables[m.group(1)][m.group(2)].sql
                c.how = f"as {m.group(1)}.{m.group(2)}"
                continue
            sib = [o for o in by_name[c.name] if o is not c and o.sql and o.how == "catalogue"]
            if sib and c.name not in ("CODIGO", "DESCRICAO", "NOME", "TIPO"):
                pref = [o for o in sib if o.table.replace("NFE_", "NFCE_") == t] or sib
                counts = defaultdict(int)
                for o in pref:
                    counts[o.sql] += 1
                texts = [o.sql for o in pref if kind_of(o.sql) in ("VARCHAR", "CHAR")]
                if texts:
                    # a text shared with other tables: the largest size fits every writer
                    c.sql = max(texts, key=lambda x: int(re.search(r"\d+", x).group(0)))
                else:
                    c.sql = max(counts, key=counts.get)
                c.how = "like " + ",".join(sorted({o.table for o in pref}))[:60]
                continue
            if c.key or re.match(r"^(FK|ID)_?", c.name):
                c.sql = "INTEGER"
                c.how = "key/reference"
                continue
            report.append(f"UNRESOLVED {t}.{c.name}: {c.raw!r}")
    # defaults
    for t, cols in tables.items():
        for c in cols.values():
            if not c.sql or (t, c.name) in COMPUTED:
                continue
            vals = find_default(c)
            if not vals:
                continue
            if "->" in c.notes and kind_of(c.sql) in ("INTEGER", "SMALLINT", "BIGINT"):
                # a default row of another table depends on the seed data: the
                # program fills these on new rows
                report.append(f"default of reference {t}.{c.name} left to the program: {vals}")
                continue
            kind, v = pick_default(c, vals)
            if len({x[1] for x in vals}) > 1:
                report.append(f"several defaults for {t}.{c.name}: {vals}, using {v!r}")
            k = kind_of(c.sql)
            if k in ("CHAR", "VARCHAR"):
                size = int(re.search(r"\d+", c.sql).group(0))
                if len(v) <= size and ";" not in v:
                    c.default = "'" + v.replace("'", "''") + "'"
                else:
                    report.append(f"default {v!r} does not fit {t}.{c.name} {c.sql}")
            elif k in ("NUMERIC", "INTEGER", "SMALLINT", "BIGINT", "FLOAT", "DOUBLE PRECISION") \
                    and re.fullmatch(r"-?\d+(\.\d+)?", v):
                c.default = v
            else:
                report.append(f"default {v!r} ignored for {t}.{c.name} {c.sql}")


def ident(name):
    return f'"{name}"' if name in RESERVED else name


def generate(tables, report):
    out = []
    reserved_used = sorted({c.name for cols in tables.values() for c in cols.values() if c.name in RESERVED})
    out.append("-- Quorel base schema (migration 0001).")
    out.append("-- Generated by scripts/gerar_schema.py from the shared database catalogue.")
    out.append("-- Edit the script and regenerate rather than editing this file by hand.")
    out.append("--")
    out.append("-- Column names that are reserved words in Firebird 3 are quoted in upper case,")
    out.append("-- so SQL that uses them must quote them too:")
    for i in range(0, len(reserved_used), 10):
        out.append("--   " + ", ".join(reserved_used[i:i + 10]))
    if not reserved_used:
        out.append("--   (none: no column or table name here is reserved in Firebird 3)")
    out.append("--")
    out.append("-- No foreign keys: many screens fill these rows in several steps and in")
    out.append("-- varying order, so references are kept by the program, not by constraints.")
    out.append("-- NOT NULL is only on primary-key columns for the same reason.")
    out.append("-- Keys are drawn from the GEN_<TABLE> sequences by the key numerator.")
    out.append("-- CHAR columns (flags, status letters, codes) are single-byte WIN1252 so that they")
    out.append("-- read back without the padding a multi-byte CHAR gets.")
    out.append("")
    gens = []
    for t, cols in tables.items():
        lines = []
        keys = [c for c in cols.values() if c.key]
        computed = []
        for c in cols.values():
            if (t, c.name) in NOT_STORED:
                continue
            if (t, c.name) in COMPUTED:
                computed.append(c)
                continue
            if not c.sql:
                report.append(f"SKIPPED {t}.{c.name}: no type for {c.raw!r}")
                continue
            line = f"  {ident(c.name)} {c.sql}"
            if c.sql.startswith("CHAR("):
                # Fixed-width codes in a single-byte set: in UTF8 a CHAR(1) is four bytes wide and
                # the client hands "S" back as "S" plus three blanks.
                line += " CHARACTER SET WIN1252"
            if c.default is not None:
                line += f" DEFAULT {c.default}"
            if c.key:
                line += " NOT NULL"
            lines.append(line)
        for c in computed:
            lines.append(f"  {ident(c.name)} COMPUTED BY ({COMPUTED[(t, c.name)]})")
        if keys:
            kn = f"PK_{t}"[:31]
            lines.append(f"  CONSTRAINT {kn} PRIMARY KEY ({', '.join(ident(k.name) for k in keys)})")
        else:
            report.append(f"no primary key: {t}")
        out.append(f"CREATE TABLE {t} (")
        out.append(",\n".join(lines))
        out.append(");")
        out.append("")
        if len(keys) == 1 and kind_of(keys[0].sql) in ("INTEGER", "SMALLINT", "BIGINT"):
            gens.append(t)
        elif len(keys) > 1:
            own = [k for k in keys if kind_of(k.sql) in ("INTEGER", "BIGINT", "SMALLINT")
                   and "->" not in k.notes and not k.notes.startswith("=")]
            if len(own) == 1:
                gens.append(t)
                report.append(f"generator for composite key {t} ({own[0].name})")
    for t in gens:
        g = f"GEN_{t}"
        assert len(g) <= 31, g
        out.append(f"CREATE SEQUENCE {g};")
    out.append("")
    return "\n".join(out)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    src = args[0] if args else os.path.join(ROOT, "db", "catalogo.tsv")
    dst = args[1] if len(args) > 1 else os.path.join(ROOT, "db", "migrations", "0001_base.sql")
    tables = read_catalogue(src)
    report = []
    resolve(tables, report)
    sql = generate(tables, report)
    with open(dst, "w", encoding="utf-8") as f:
        f.write(sql)
    if "--report" in sys.argv:
        for t, cols in tables.items():
            for c in cols.values():
                if c.how != "catalogue" or "--all" in sys.argv:
                    print(f"{t}.{c.name}\t{c.sql}\t{c.how}\t{c.raw}")
        for r in report:
            print(r)
    print(f"{len(tables)} tables written to {dst}", file=sys.stderr)


if __name__ == "__main__":
    main()
