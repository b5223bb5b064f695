#!/bin/sh
# manpage.sh KELM-CLI OUT.1.gz: the manual page of kelm-cli from its own --help texts, the
# general one and each command's, so that the page follows the program. The texts go in as
# they are printed (help2man would re-flow the two-column command list).
set -eu
cli="$1"
out="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen

# Leading dots and quotes would be read as roff requests, backslashes as escapes; the build
# folder's path, which Qt prints as the program's name, becomes the installed name.
roff() { sed -e "s|$cli|kelm-cli|g" -e 's/\\/\\e/g' -e 's/^\./\\\&./' -e "s/^'/\\\\\&'/"; }

{
    echo '[COMANDOS]'
    echo '.nf'
    "$cli" --help | tail -n +2 | roff
    echo '.fi'
    for command in $("$cli" --help | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p' | uniq); do
        echo '.SS'
        echo "kelm-cli $command"
        echo '.nf'
        "$cli" "$command" --help 2>&1 | roff || true
        echo '.fi'
    done
    echo '[PASTA DE DADOS]'
    echo 'A pasta de dados guarda o banco (database/kelm.db), as cópias de segurança e kelm.ini.'
    echo 'É a indicada por \fB\-\-data\-dir\fR; sem ela, a da variável \fBKELM_DATA_DIR\fR; sem esta, \fI~/KELM\fR.'
    echo '[VEJA TAMBÉM]'
    echo 'O guia do usuário: /usr/share/doc/kelm/guia/index.html'
} >"$work/include"

# help2man reads the first line of --help (the usage) and --version from the program itself.
cat >"$work/kelm-cli" <<END
#!/bin/sh
case "\$1" in
--version) exec "$cli" --version ;;
*) "$cli" --help | head -n 1 ;;
esac
END
chmod +x "$work/kelm-cli"

help2man --no-info --locale=C.UTF-8 --name='linha de comando do KELM - Sistema de Pagamento' \
    --section=1 --include="$work/include" --output="$work/kelm-cli.1" "$work/kelm-cli"
gzip -9n <"$work/kelm-cli.1" >"$out"
