#!/usr/bin/env bash
# Makes the screenshots of the main window and of the row view showing a long memo,
# at the scales 1 and 2, on a screen 1000 pixels high under a virtual X server:
# docs/screenshot-main-scale1.png, docs/screenshot-main-scale2.png,
# docs/screenshot-rowview-scale1.png, docs/screenshot-rowview-scale2.png. The table
# (python-dbf, code page 866) and the program's settings live in a temporary folder.
# Needs a built program (build/) and openbox, the window manager that frames them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$root/build/app/dbf-derbalon"
docs="${1:-$root/docs}"
[ -x "$program" ] || { echo "Build the program first: $program" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Debian's python3, which python3-dbf serves.
/usr/bin/python3 - "$work/clients.dbf" <<'PY'
import datetime, sys
import dbf
memo = "\r\n".join(
    ["Договор поставки № 17 от 02.03.2024.", "Условия оплаты: 50% предоплата, остаток в течение 10 дней."]
    + ["%d. Поставка партии %d: принята, претензий нет." % (i, i) for i in range(1, 41)]
    + ["Конец записи."])
table = dbf.Table(sys.argv[1], "NAME C(30); CITY C(16); QTY N(5,0); PRICE N(10,2); RATE F(8,3); "
                  "BORN D; VIP L; NOTES M", codepage="cp866")
table.open(dbf.READ_WRITE)
table.append(("Иванов Иван Иванович", "Москва", 12, 1520.5, 0.125, datetime.date(1975, 3, 14), True, memo))
table.append(("Петрова Анна Сергеевна", "Санкт-Петербург", 3, -45.1, None, None, False, "Звонить после 15:00."))
table.append(("Сидоров Пётр Алексеевич", "Казань", None, None, 2.5, datetime.date(1962, 11, 30), None, ""))
table.close()
PY

export program docs work
# The inner shell takes program, docs and work from its environment.
# shellcheck disable=SC2016
xvfb-run -a -s "-screen 0 1280x1000x24" bash -c '
  # A window manager, so that the windows have their frames and titles.
  openbox >/dev/null 2>&1 &
  sleep 1
  # The part of the screen that the visible windows of the program cover.
  covered() {
    local left=100000 top=100000 right=0 bottom=0 id X Y WIDTH HEIGHT
    for id in $(xdotool search --onlyvisible --pid "$pid"); do
      eval "$(xdotool getwindowgeometry --shell "$id")"
      (( X < left )) && left=$X; (( Y < top )) && top=$Y
      (( X + WIDTH > right )) && right=$((X + WIDTH)); (( Y + HEIGHT > bottom )) && bottom=$((Y + HEIGHT))
    done
    # The frames around the windows: their title bars and borders.
    left=$((left > 8 ? left - 8 : 0)); top=$((top > 45 ? top - 45 : 0))
    echo "$((right - left + 8))x$((bottom - top + 8))+$left+$top"
  }
  for scale in 1 2; do
    # The settings of each run apart: every run opens the main window at its own size.
    export XDG_CONFIG_HOME="$work/config$scale"
    # Opened by its name in its folder, so that the title shows no temporary path.
    (cd "$work" && QT_SCALE_FACTOR=$scale exec "$program" clients.dbf) &
    pid=$!
    window=""
    for _ in $(seq 50); do
      window="$(xdotool search --onlyvisible --name "DBF-" | head -n1)" && [ -n "$window" ] && break
      sleep 0.2
    done
    [ -n "$window" ] || { kill "$pid"; echo "The program shows no window" >&2; exit 1; }
    sleep 1.5
    import -window root -crop "$(covered)" "$docs/screenshot-main-scale$scale.png"
    # The row view of the first record, whose memo is longer than the view.
    xdotool key --clearmodifiers F4
    sleep 1.5
    import -window root -crop "$(covered)" "$docs/screenshot-rowview-scale$scale.png"
    kill "$pid"
    wait "$pid" || true
  done
'
echo "Written: $docs/screenshot-{main,rowview}-scale{1,2}.png"
