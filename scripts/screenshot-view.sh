#!/usr/bin/env bash
# Makes docs/screenshot-view.png: a table window with a filter, a sorted view and its
# first column frozen, scrolled sideways, under a virtual X server. The table
# (python-dbf, code page 866) and the program's settings live in a temporary folder;
# the frozen column comes from the settings remembered for the table, the filter and
# the order from the keys and a click on a column header.
# Needs a built program (build/) and openbox, the window manager that frames it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$root/build/app/dbf-derbalon"
docs="${1:-$root/docs}"
[ -x "$program" ] || { echo "Build the program first: $program" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Debian's python3, which python3-dbf serves. Wide enough to scroll sideways.
/usr/bin/python3 - "$work/orders.dbf" <<'PY'
import datetime, sys
import dbf
table = dbf.Table(sys.argv[1], "NAME C(28); CITY C(16); QTY N(5,0); PRICE N(10,2); PAID D; "
                  "VIP L; MANAGER C(20); NOTE C(30)", codepage="cp866")
table.open(dbf.READ_WRITE)
rows = [("Иванов Иван Иванович", "Москва", 12, 1520.5, datetime.date(2024, 3, 14), True, "Смирнова О. П.", "оплачено"),
        ("Петрова Анна Сергеевна", "Санкт-Петербург", 3, 45.1, None, False, "Кузнецов А. В.", "ждёт подтверждения"),
        ("Сидоров Пётр Алексеевич", "Казань", 7, 310.0, datetime.date(2024, 2, 1), False, "Смирнова О. П.", "возврат"),
        ("Васильева Елена Дмитриевна", "Новосибирск", 25, 99.9, datetime.date(2024, 1, 20), True, "Попов Д. И.", "доставка курьером"),
        ("Ёлкин Борис Петрович", "Екатеринбург", 1, 12000.0, None, False, "Кузнецов А. В.", "самовывоз"),
        ("Андреев Максим Олегович", "Москва", 40, 75.25, datetime.date(2023, 12, 5), True, "Попов Д. И.", "оплачено"),
        ("Жукова Мария Ивановна", "Самара", 9, 640.0, datetime.date(2024, 3, 1), False, "Смирнова О. П.", "оплачено"),
        ("Фёдоров Илья Романович", "Казань", 2, 5.5, None, False, "Попов Д. И.", "ждёт подтверждения"),
        ("Белова Дарья Андреевна", "Москва", 15, 830.0, datetime.date(2024, 2, 28), True, "Кузнецов А. В.", "доставка курьером")]
for row in rows:
    table.append(row)
table.close()
PY

# The view remembered for the table: default widths, the mark column and NAME frozen.
# QSettings' file keeps the key's percent signs escaped once more.
key="$(/usr/bin/python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe="").replace("%", "%25"))' "$work/orders")"
mkdir -p "$work/config/dbf-derbalon"
cat > "$work/config/dbf-derbalon/dbf-derbalon.conf" <<CONF
[TableViews]
$key\\Widths=24, 230, 130, 60, 90, 90, 40, 150, 230
$key\\Frozen=2
$key\\Size=@Size(760 420)
CONF

export program docs work
# The inner shell takes program, docs and work from its environment.
# shellcheck disable=SC2016
xvfb-run -a -s "-screen 0 1280x1000x24" bash -c '
  openbox >/dev/null 2>&1 &
  sleep 1
  export XDG_CONFIG_HOME="$work/config"
  (cd "$work" && exec "$program" orders.dbf) &
  pid=$!
  window=""
  for _ in $(seq 50); do
    window="$(xdotool search --onlyvisible --name "orders" | head -n1)" && [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || { kill "$pid"; echo "The program shows no window" >&2; exit 1; }
  sleep 1.5
  # The filter: the orders of more than two pieces.
  xdotool key --clearmodifiers ctrl+shift+f
  sleep 1
  xdotool type --delay 30 "QTY > 2"
  xdotool key Return
  sleep 1
  # A click on the header of CITY orders the view by it.
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove --sync $((X + ${CITY_X:-380})) $((Y + ${HEADER_Y:-40}))
  sleep 0.3
  xdotool click 1
  sleep 1
  # Sideways to the last columns, NAME staying at the left edge.
  xdotool key End
  sleep 1
  # The window with its frame and title bar.
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root -crop "$((WIDTH + 16))x$((HEIGHT + 53))+$((X - 8))+$((Y - 45))" "$work/screen.png"
  kill "$pid"
  wait "$pid" || true
'
cp "$work/screen.png" "$docs/screenshot-view.png"
echo "Written: $docs/screenshot-view.png"
