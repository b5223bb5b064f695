#!/bin/sh
# changelog.sh VERSION OUT.gz: the Debian changelog of the native package, one entry.
set -eu
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/changelog" <<END
kelm ($1) stable; urgency=medium

  * Versão $1 do KELM - Sistema de Pagamento.

 -- Equipe KELM <kelm@example.org>  $(LC_ALL=C date -u -R)
END
gzip -9n <"$work/changelog" >"$2"
