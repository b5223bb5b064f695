#!/usr/bin/env bash
# kelm-cli's file commands must run without Qt Gui and what it brings (fonts, text shaping,
# the windowing system): the dynamic loader's own trace of every library a run maps, for each
# command, initialised or opened on demand alike. A report, handed over to kelm-relatorios,
# must load it: that shows the trace sees it.
# The log-in of the commands that ask for one is refused after the database is open: what
# they map up to there is what start-up costs.
# Usage: lean-start.sh KELM-CLI IMPORTS-FIXTURES MIGRATION-FIXTURES
set -euo pipefail
cli="$1"
imports="$2"
migration="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
unset KELM_DATABASE KELM_TEST_DATABASE
export KELM_DATA_DIR="$work/dados" KELM_PASSWORD=errada

# The libraries one run initialises or opens, by name (the loader writes them to its own file).
loaded() {
    local trace="$work/trace"
    rm -f "$trace".*
    LD_DEBUG=libs LD_DEBUG_OUTPUT="$trace" "$cli" "$@" >/dev/null 2>&1 || true
    cat "$trace".* | sed -n 's/.*calling init: \(.*\)$/\1/p' | xargs -r -n1 basename | sort -u
}

failed=0
run() {
    local libraries
    libraries="$(loaded "$@")"
    if [ -z "$libraries" ]; then
        echo "FALHOU: kelm-cli $*: o rastro do carregador está vazio" >&2
        failed=1
    elif grep -E '^lib(Qt6Gui|fontconfig|freetype|harfbuzz|X11|xcb)' <<<"$libraries"; then
        echo "FALHOU: kelm-cli $* carregou as bibliotecas acima" >&2
        failed=1
    else
        echo "ok: kelm-cli $*"
    fi
}

"$cli" init >/dev/null
run --version
run upgrade
run check-database
run check cpf 11144477735
run dv 001 1234 5678
run migrate "$migration/nwind.mdb" --relatorio "$work/migracao.txt" --data-dir "$work/outra"
run dirf --year 2009 --out "$work" --user administrador
run gfip --month 3 --year 2010 --out "$work/gfip.txt" --user administrador
run consolidador --sheet 1 --out "$work/consolidador" --user administrador
run import pessoas "$imports/pessoas20.xlsx" --tipo 1 --user administrador
run import itens "$imports/pessoas20.csv" --folha 1 --user administrador
run folha calcular 1 --user administrador

# The control: a report is handed over and paints, so Qt Gui is there.
if ! grep -q '^libQt6Gui' <<<"$(QT_QPA_PLATFORM=offscreen loaded report historico --pdf "$work/h.pdf" --user administrador)"; then
    echo "FALHOU: o relatório não carregou o Qt Gui: o rastro não mostra o que devia" >&2
    failed=1
fi
exit "$failed"
