#!/usr/bin/env bash
# parvex-cli under a flood to the device list's cap with too few file descriptors (ulimit -n)
# or too little address space (ulimit -v): it ends with its usual summary, or says that it ran
# out of memory; never a crash, an abort or a sanitizer report. Sends datagrams: only inside
# tools/netns/parvex-isolated.
#   check-low-limits.sh PARVEX_CLI PARVEX_SIM
set -uo pipefail
cli=$1
sim=$2

if [ "$(readlink /proc/self/ns/net)" = "$(readlink /proc/1/ns/net 2>/dev/null)" ] ||
    ! grep -q 'inet 10\.77\.0\.1/' <<<"$(ip -4 addr show dev pvx0 2>/dev/null)"; then
    echo "FAIL: refusing to flood outside the isolated network (tools/netns/parvex-isolated)"
    exit 1
fi

work=$(mktemp -d)
simulator=
cleanup() {
    [ -n "$simulator" ] && kill "$simulator" 2>/dev/null && wait "$simulator" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Made-up devices only, past the cap of 65536, at each search.
"$sim" --port 0 --count 3 --flood 100000 --flood-seconds 2 --flood-junk 0 --flood-times 100 \
    --ready-file "$work/ready" --log /dev/null 2>"$work/sim.err" &
simulator=$!
for _ in $(seq 100); do [ -s "$work/ready" ] && break; sleep 0.1; done
port=$(sed -nE 's/.*"port": *([0-9]+).*/\1/p' "$work/ready")
[ -n "$port" ] || { echo "FAIL: the simulator did not start"; cat "$work/sim.err"; exit 1; }

# The address space rows mean nothing under a sanitizer, which reserves terabytes at start.
sanitized=no
grep -qE 'lib(a|t|ub)san' <<<"$(ldd "$cli" 2>/dev/null)" && sanitized=yes

SUMMARY='search ended after 1 cycle'
NO_MEMORY='parvex-cli: out of memory: the system gave no more memory, so parvex-cli stopped'
# Memory that runs out during the search ends it with its own words and status 3; elsewhere
# the program as a whole says so with status 1.
SEARCH_NO_MEMORY='the PC ran out of memory'

said_summary() { [ $status -eq 0 ] && grep -qF "$SUMMARY" <<<"$said"; }
said_no_memory() {
    { [ $status -eq 1 ] && grep -qF "$NO_MEMORY" <<<"$said"; } ||
        { [ $status -eq 3 ] && grep -qF "$SEARCH_NO_MEMORY" <<<"$said"; }
}

failed=0
# name | ulimit option | what it must end with: summary (exit 0), memory (exit 1 or 3), either.
# "-n +K": K descriptors beyond the highest one the program inherits.
rows=(
    "one descriptor to spare|-n +1|summary"
    "two descriptors to spare|-n +2|summary"
    "too little memory to start a search|-v 20000|memory"
    "memory for part of the flood|-v 60000|either"
)
for row in "${rows[@]}"; do
    IFS='|' read -r name limit outcome <<<"$row"
    if [ "$sanitized" = yes ] && [ "${limit%% *}" = -v ]; then
        echo "note: $name: left out, a sanitizer build cannot run under ulimit -v"
        continue
    fi
    (
        if [[ $limit == "-n +"* ]]; then
            highest=$(ls /proc/$BASHPID/fd | sort -n | tail -1)
            limit="-n $((highest + 1 + ${limit#-n +}))"
        fi
        ulimit $limit
        exec "$cli" search --cycles 1 --port "$port" --format csv
    ) >"$work/out" 2>"$work/err"
    status=$?
    said=$(cat "$work/err")
    ok=yes
    case $outcome in
    summary) said_summary || ok=no ;;
    memory) said_no_memory || ok=no ;;
    either) said_summary || said_no_memory || ok=no ;;
    esac
    if grep -qE 'terminate called|Sanitizer|runtime error|Aborted|core dumped' <<<"$said"; then
        ok=no
    fi
    if [ $ok = yes ]; then
        rows_out=$(wc -l <"$work/out")
        echo "PASS: $name (ulimit $limit): exit $status, $((rows_out > 0 ? rows_out - 1 : 0)) devices"
    else
        echo "FAIL: $name (ulimit $limit): exit $status, expected $outcome; it said:"
        sed 's/^/    /' "$work/err" | tail -5
        failed=1
    fi
done
exit $failed
