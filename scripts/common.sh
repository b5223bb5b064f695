# Shared by scripts/run and scripts/test: Debian packages and the build.
# shellcheck shell=bash

KELM_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

KELM_PACKAGES=(
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc libqt6sql6-psql qt6-translations-l10n
    libfreexl-dev libzip-dev nettle-dev unixodbc-dev odbc-postgresql tdsodbc poppler-utils xvfb xauth
    fonts-dejavu-core fonts-liberation python3-xlwt python3-openpyxl libsqlite3-dev sqlite3 postgresql postgresql-client libpq-dev cmake ninja-build g++ pkg-config
    libbenchmark-dev time mdbtools-dev mdbtools clang libclang-rt-14-dev libfuzzer-14-dev
    libxlsxwriter-dev ccache
    libxml2-dev libxmlsec1-dev libssl-dev xmlsec1 openssl
    dpkg-dev lintian help2man librsvg2-bin desktop-file-utils appstream python3-markdown
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs only what is missing, so a second run costs nothing.
kelm_install_packages() {
    local missing=()
    local package
    for package in "${KELM_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Instalando pacotes: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# kelm_build PRESET [TARGET...]
# Compilations go through ccache: a second build of the same sources, in this checkout or in
# another clone on the same machine (paths are taken relative to the checkout), reuses them.
kelm_build() {
    local preset="$1"
    shift
    if command -v ccache >/dev/null; then
        export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
        export CCACHE_BASEDIR="$KELM_ROOT" CCACHE_NOHASHDIR=1
    fi
    cmake --preset "$preset" -S "$KELM_ROOT" >/dev/null
    if [ "$#" -gt 0 ]; then
        cmake --build --preset "$preset" --target "$@"
    else
        cmake --build --preset "$preset"
    fi
}

# The sanitizers' settings for running what the asan preset built. Leaks are not looked for:
# Qt's plugins and fonts keep memory until exit by design. Reports from third-party libraries
# are silenced, each with its reason, in scripts/sanitizers.supp.
kelm_sanitizer_options() {
    export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$KELM_ROOT/scripts/sanitizers.supp"
}
