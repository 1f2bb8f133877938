#!/bin/bash
# The bash completion of dbf-derbalon-cli offers the subcommands, their options and
# the values of an option. $1: the completion file.
set -u
source "$1"
fails=0
expect() {  # expect "words of the line" "the completions"
  read -r -a COMP_WORDS <<<"$1"
  [[ $1 == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _dbf_derbalon_cli
  if [[ "${COMPREPLY[*]}" != "$2" ]]; then
    echo "'$1': '${COMPREPLY[*]}' instead of '$2'"
    fails=1
  fi
}
expect "dbf-derbalon-cli ex" "export"
expect "dbf-derbalon-cli -q p" "pack"
expect "dbf-derbalon-cli export t --for" "--format"
expect "dbf-derbalon-cli export t --format js" "json jsonl"
expect "dbf-derbalon-cli export t --deleted " "skip include only"
expect "dbf-derbalon-cli export t --encoding cp" "cp1251 cp866"
expect "dbf-derbalon-cli pack t --m" "--memo"
expect "dbf-derbalon-cli sort t --b" "--by"
expect "dbf-derbalon-cli re" "repair"
expect "dbf-derbalon-cli check t --j" "--json"
expect "dbf-derbalon-cli repair t --" "--help --quiet --dry-run --no-backup"
expect "dbf-derbalon-cli al" "alter"
expect "dbf-derbalon-cli alter t --re" "--rename --resize --retype"
expect "dbf-derbalon-cli co" "codepage"
expect "dbf-derbalon-cli codepage t --" "--help --quiet --mark --convert-to --dry-run --force"
expect "dbf-derbalon-cli codepage t --convert-to 12" "1251 1250 1252 1253 1254 1257"
exit $fails
