#!/usr/bin/env bash
# The bash completion of fddiscover, sourced from packaging/: each line of
# cases below is the words typed (the last one being completed), a tab, and
# the suggestions expected, sorted and joined by '|'.
set -u
source "${1:?usage: completion.sh COMPLETION_FILE}"
status=0
while IFS=$'\t' read -r line expected; do
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _fddiscover
  got=$( ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" |
         LC_ALL=C sort | paste -sd '|')
  if [[ $got != "$expected" ]]; then
    echo "'$line' completes to '$got', expected '$expected'"
    status=1
  fi
done <<'CASES'
fddiscover --nu	--nulls
fddiscover --nulls d	distinct
fddiscover --nulls 	distinct|equal
fddiscover --json --js	
fddiscover --va	--validate-in-server
fddiscover --st	--stream
fddiscover --table 	
fddiscover --memory 	
fddiscover --m	--max-lhs|--memory
fddiscover --error 	
fddiscover --error 1% --er	
fddiscover --check x --ch	--check
CASES
exit $status
