# The small environment in which the benchmarks run every program they measure, whatever the
# caller's: exactly HOME and XDG_STATE_HOME (the benchmark's temporary directory $work and its
# state/), PATH ($work/bin, where the fake brew lies, then /usr/bin and /bin), TZ=Europe/Paris
# and, where they are set, REPORT (the report that report.sh's fake brew prints) and
# TOVALINE_TEST_PREFERENCES_DOMAIN (the domain of startup-macos.sh's own record). A static binary
# spends about 500 instructions on each variable at its start, so the caller's environment would
# otherwise move every figure. Sourced by the scripts once $work is set.

[ -f /usr/share/zoneinfo/Europe/Paris ] || {
    echo "the benchmarks run in TZ=Europe/Paris and need its zone file (Debian: tzdata)" >&2
    exit 1
}

fixed() {
    env -i HOME="$work" XDG_STATE_HOME="$work/state" PATH="$work/bin:/usr/bin:/bin" \
        TZ=Europe/Paris ${REPORT:+"REPORT=$REPORT"} \
        ${TOVALINE_TEST_PREFERENCES_DOMAIN:+"TOVALINE_TEST_PREFERENCES_DOMAIN=$TOVALINE_TEST_PREFERENCES_DOMAIN"} "$@"
}
