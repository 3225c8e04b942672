#!/usr/bin/env bash
# Checks that every file, folder and function DEVELOP.md names is still in
# the tree, so the map does not drift from the code it describes.
#
#   scripts/check-develop-doc.sh [DOCUMENT]      (default: DEVELOP.md)
#
# What counts as a name (always between backticks):
# - a path: a token that starts with one of the source folders below (or is
#   one of the root files) and holds no pattern characters such as < * $;
#   it must exist, and one ending in "/" must be a folder. Build outputs
#   (build/...) are not paths of the tree and are not checked.
# - a function: a token ending in "()", such as `Session::ServeBuffered()`.
#   It is looked up in the nearest path named before it in the same
#   paragraph or list item, else in the first one after it (a folder is
#   searched as a whole): the last part of the name must occur followed by
#   "(", every qualifier must occur as a word. A function with no path in
#   its paragraph or item is reported too.
# Prints every name that fails and exits 1; exits 0 when all are found.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
doc=${1:-$root/DEVELOP.md}
[ -f "$doc" ] || { echo "no document $doc"; exit 1; }

source_folders="bench cmake fuzz netfetch nimbrel pixmatch platform scripts setup simulator skinpack skylet sqlbridge
  tests utilkit"
root_files="CMakeLists.txt DEVELOP.md README.md run.sh test.sh"

is_tree_path() {
  local token=$1
  [[ $token =~ ^[A-Za-z0-9_.+-]+(/[A-Za-z0-9_.+-]+)*/?$ ]] || return 1
  local first=${token%%/*}
  if [[ $token != */* ]]; then
    [[ " $root_files " == *" $token "* ]] && return 0
    return 1
  fi
  [[ " ${source_folders//$'\n'/ } " == *" $first "* ]]
}

# The function is in the file (or anywhere in the folder): its last part
# followed by "(", and each qualifier as a word. Files are read once and
# searched without a process per name, which keeps the check quick on a busy
# machine.
declare -A file_text
function_found() {
  local place=$1 name=$2
  local last=${name##*::}
  local qualifiers=${name%"$last"}
  local part
  if [ -d "$place" ]; then
    grep -rqE "(^|[^A-Za-z0-9_])${last}[[:space:]]*\(" "$place" || return 1
    for part in ${qualifiers//::/ }; do
      grep -rqw "$part" "$place" || return 1
    done
    return 0
  fi
  if [ -z "${file_text[$place]+read}" ]; then
    local lines joined
    mapfile -t lines <"$place"
    printf -v joined '%s\n' "${lines[@]}"
    file_text[$place]=$joined
  fi
  local text=${file_text[$place]}
  local call="(^|[^A-Za-z0-9_])${last}[[:space:]]*\("
  [[ $text =~ $call ]] || return 1
  for part in ${qualifiers//::/ }; do
    local word="(^|[^A-Za-z0-9_])${part}([^A-Za-z0-9_]|$)"
    [[ $text =~ $word ]] || return 1
  done
  return 0
}

paths=0
functions=0
failures=()
context=()  # "line<TAB>token" of the paragraph or list item being read

# Checks the names of one paragraph or list item.
check_context() {
  local i j entry line token place
  local count=${#context[@]}
  for ((i = 0; i < count; i++)); do
    entry=${context[i]}
    line=${entry%%$'\t'*}
    token=${entry#*$'\t'}
    if is_tree_path "$token"; then
      paths=$((paths + 1))
      if [[ $token == */ && ! -d $root/$token ]] || [ ! -e "$root/$token" ]; then
        failures+=("line $line: path $token does not exist")
      fi
    elif [[ $token =~ ^[A-Za-z_~][A-Za-z0-9_:~]*\(\)$ ]]; then
      functions=$((functions + 1))
      # The nearest path before the function, else the first one after it.
      place=
      for ((j = i - 1; j >= 0; j--)); do
        if is_tree_path "${context[j]#*$'\t'}"; then
          place=${context[j]#*$'\t'}
          break
        fi
      done
      if [ -z "$place" ]; then
        for ((j = i + 1; j < count; j++)); do
          if is_tree_path "${context[j]#*$'\t'}"; then
            place=${context[j]#*$'\t'}
            break
          fi
        done
      fi
      if [ -z "$place" ]; then
        failures+=("line $line: function $token has no file named with it")
      elif [ ! -e "$root/$place" ] || ! function_found "$root/$place" "${token%()}"; then
        failures+=("line $line: function $token not found in $place")
      fi
    fi
  done
  context=()
}

in_fence=0
line_number=0
while IFS= read -r text || [ -n "$text" ]; do
  line_number=$((line_number + 1))
  if [[ $text =~ ^[[:space:]]*\`\`\` ]]; then
    check_context
    in_fence=$((1 - in_fence))
    continue
  fi
  [ "$in_fence" -eq 1 ] && continue
  # A blank line, a heading or a new list item starts a new context.
  if [[ $text =~ ^[[:space:]]*$ || $text =~ ^# || $text =~ ^[[:space:]]*([-*]|[0-9]+\.)[[:space:]] ]]; then
    check_context
  fi
  rest=$text
  while [[ $rest =~ \`([^\`]+)\`(.*)$ ]]; do
    context+=("$line_number"$'\t'"${BASH_REMATCH[1]}")
    rest=${BASH_REMATCH[2]}
  done
done <"$doc"
check_context

if [ ${#failures[@]} -ne 0 ]; then
  printf '%s\n' "${failures[@]}"
  echo "$(basename "$doc"): ${#failures[@]} of $((paths + functions)) names are stale"
  exit 1
fi
echo "$(basename "$doc"): all $paths paths and $functions functions found"
