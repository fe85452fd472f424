#!/usr/bin/env bash
# The program's memory at its first window, beside its floor, in one run.
#
#   bash bench/memoria_inicio.sh [build folder (build)] [starts (5)]
#
# Each start is a shop's first: a new embedded database (made beforehand by "--criar-banco", a
# process of its own), then the program under xvfb-run at 1024x768 until its first window (the
# first-run wizard) is on the display. Its memory is read from /proc once the window is mapped and
# the figure has held still for half a second (the first paint done): VmRSS (resident), RssAnon
# (the heap and other private memory), RssFile (the libraries' pages in use) and VmHWM (the peak
# so far). The floor (bench/piso_janela.cpp) is a Qt Widgets program linked to the same shared
# libraries that shows one window, measured the same way in the same display, alternately with
# the program, so that the same minutes' load weighs on both. Medians of the starts, in MiB.
set -uo pipefail

BUILD="${1:-build}"
N="${2:-5}"
PROG="$BUILD/bin/quorel"
PISO="$BUILD/bench/piso_janela"
for f in "$PROG" "$PISO"; do
  [ -x "$f" ] || { echo "não encontrado: $f (cmake --build $BUILD --target quorel piso_janela)" >&2; exit 1; }
done
for p in xvfb-run xdotool readelf; do
  command -v "$p" >/dev/null 2>&1 || { echo "falta $p" >&2; exit 1; }
done

# The floor is only a floor if it brings in what the program brings in. Libraries only the floor
# names are ones the program opens on first use, not at its start.
diferenca=$(diff <(readelf -d "$PROG" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort) \
                 <(readelf -d "$PISO" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort) | grep '^[<>]')
if [ -n "$diferenca" ]; then
  echo "bibliotecas diferentes (< só o programa, > só o piso):"
  echo "$diferenca"
fi

T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
export FIREBIRD_LOCK="$T/lock"
mkdir -p "$FIREBIRD_LOCK"
unset QT_QPA_PLATFORM

# One start, inside the display: the process started, its window waited for, its figures written
# as "VmRSS RssAnon RssFile VmHWM" (kB), the process ended.
cat > "$T/medir.sh" <<'EOF'
titulo="$1"; saida="$2"; shift 2
"$@" > "$saida.log" 2>&1 &
pid=$!
if ! timeout 120 xdotool search --sync --onlyvisible --name "$titulo" > /dev/null 2>&1; then
  echo "a janela \"$titulo\" não apareceu" > "$saida"
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; exit 1
fi
campos() { awk '/^(VmRSS|RssAnon|RssFile|VmHWM):/ { v[$1] = $2 } END { print v["VmRSS:"], v["RssAnon:"], v["RssFile:"], v["VmHWM:"] }' "/proc/$pid/status"; }
antes=""; agora=$(campos); estavel=0
for _ in $(seq 1 100); do
  sleep 0.1
  antes=$agora; agora=$(campos)
  if [ "$agora" = "$antes" ]; then estavel=$((estavel + 1)); else estavel=0; fi
  [ "$estavel" -ge 5 ] && break
done
echo "$agora" > "$saida"
kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
exit 0
EOF

medir() { # <title> <figures file> <command...>
  timeout 240 xvfb-run -a -s "-screen 0 1024x768x24" bash "$T/medir.sh" "$@" > /dev/null 2>&1
  read -r a b c d < "$2" 2>/dev/null
  [[ "${a:-}" =~ ^[0-9]+$ ]] || { echo "falhou: $(cat "$2" 2>/dev/null) $(tail -n 3 "$2.log" 2>/dev/null)" >&2; return 1; }
}

: > "$T/programa.txt"; : > "$T/piso.txt"
for i in $(seq 1 "$N"); do
  casa="$T/casa$i"; mkdir -p "$casa"
  printf '[BD]\nIP=\nPath=%s/DADOS.FDB\nUsuario=SYSDBA\nSenha=masterkey\n' "$casa" > "$casa/Banco.ini"
  "$PROG" --home "$casa" --criar-banco > "$T/criar$i.txt" 2>&1 || { echo "o banco não foi criado: $(cat "$T/criar$i.txt")" >&2; exit 1; }
  medir "Piso de memória" "$T/piso$i" "$PISO" && cat "$T/piso$i" >> "$T/piso.txt"
  medir "Bem vindo ao Quorel" "$T/programa$i" "$PROG" --home "$casa" && cat "$T/programa$i" >> "$T/programa.txt"
done

# Median of a column (kB) in MiB.
mediana() { awk -v c="$2" '{ print $c }' "$1" | sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) { print "-"; exit } m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m / 1024 }'; }
printf '%-28s %8s %8s %8s %8s %7s\n' "MiB (mediana de $N)" VmRSS RssAnon RssFile VmHWM starts
for quem in programa piso; do
  printf '%-28s %8s %8s %8s %8s %7s\n' "$quem" "$(mediana "$T/$quem.txt" 1)" "$(mediana "$T/$quem.txt" 2)" \
    "$(mediana "$T/$quem.txt" 3)" "$(mediana "$T/$quem.txt" 4)" "$(wc -l < "$T/$quem.txt")"
done
