#!/usr/bin/env bash
# Makes docs/screenshot-question.png: the program, under a virtual X server, on a table
# that python-dbf writes in code page 1251, asking the question that Down on the last
# row asks. The table lives in a temporary folder. Needs a built program (build/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$root/build/app/dbf-derbalon"
out="${1:-$root/docs/screenshot-question.png}"
[ -x "$program" ] || { echo "Build the program first: $program" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Debian's python3, which python3-dbf serves.
/usr/bin/python3 - "$work/people.dbf" <<'PY'
import datetime, sys
import dbf
table = dbf.Table(sys.argv[1], "NAME C(20); CITY C(16); BORN D", codepage="cp1251")
table.open(dbf.READ_WRITE)
for row in [("Иванов Пётр", "Москва", datetime.date(1988, 7, 2)),
            ("Сидорова Анна", "Санкт-Петербург", datetime.date(1990, 3, 15)),
            ("Щукин Эдуард", "Южно-Сахалинск", datetime.date(1975, 11, 30))]:
    table.append(row)
table.close()
PY

export program out work
# The inner shell takes program, out and work from its environment.
# shellcheck disable=SC2016
xvfb-run -a -s "-screen 0 860x520x24" bash -c '
  "$program" "$work/people.dbf" &
  pid=$!
  window=""
  for _ in $(seq 50); do
    window="$(xdotool search --onlyvisible --name "people" | head -n1)" && [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || { kill "$pid"; echo "The program shows no window" >&2; exit 1; }
  xdotool windowsize "$window" 840 500 windowmove "$window" 10 10 windowfocus --sync "$window"
  sleep 1
  # Down from the last record asks whether to add a row.
  xdotool key --clearmodifiers ctrl+End Down
  sleep 1.5
  import -window root "$out"
  xdotool key Escape
  kill "$pid"
'
echo "Written: $out"
