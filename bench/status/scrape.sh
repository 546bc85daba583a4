#!/bin/sh
# Asks a status server on 127.0.0.1 what a watcher asks, on and on until it is ended, and appends
# one line per answer to a log: the path, the HTTP code (000 while nothing listens yet), curl's
# time_total in seconds and the folder it runs in, which tells one walker's run from the next.
# It outlasts the program's start: a refused connection only waits for the next turn.
#   scrape.sh --port 9910 --log /tmp/answers.log [--every 1] [--paths "/metrics /health"]
#             [--picture-every 5]
# --every: seconds between turns; --paths: asked at every turn; --picture-every n: also
# /screenshot.png at every nth turn, the first included (0: never).
set -u

port=
log=
every=1
paths="/metrics /health"
picture_every=0
while [ $# -gt 0 ]; do
    case "$1" in
    --port) port=$2 ;;
    --log) log=$2 ;;
    --every) every=$2 ;;
    --paths) paths=$2 ;;
    --picture-every) picture_every=$2 ;;
    *)
        echo "scrape.sh: unknown option $1" >&2
        exit 2
        ;;
    esac
    shift 2
done
if [ -z "$port" ] || [ -z "$log" ]; then
    echo "usage: scrape.sh --port PORT --log FILE [--every S] [--paths LIST] [--picture-every N]" >&2
    exit 2
fi

ask() {
    curl -s -o /dev/null --max-time 10 -w "$1 %{http_code} %{time_total} $PWD\n" \
        "http://127.0.0.1:$port$1" >>"$log"
}

turn=0
while :; do
    for path in $paths; do
        ask "$path"
    done
    if [ "$picture_every" -gt 0 ] && [ $((turn % picture_every)) -eq 0 ]; then
        ask /screenshot.png
    fi
    turn=$((turn + 1))
    sleep "$every"
done
