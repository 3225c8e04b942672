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
#   The nearest path named before it in the same paragraph or list item,
#   else the first one after it, must define it (a folder: one of its
#   files); a call or a mention is not enough (see defines() below). A
#   function with no path in its paragraph or item is reported too.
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

# The file defines the function. A free name: a line that starts with its
# return type and goes on to the name, its parameters and a body (a member
# defined outside its class, Class::Name, counts for its plain name too).
# Class::Name: a line that starts with its definition outside the class, or
# its declaration in the body of the class that file declares (a header's
# members, a class kept inside its .cpp); ns::Name: a free definition in a
# file that opens namespace ns. Every other qualifier must occur as a word.
# A folder is searched file by file. Files are read once and searched
# without a process per name, which keeps the check quick on a busy machine.
declare -A file_text
nl=$'\n'
word_chars='A-Za-z0-9_'

read_file() {
  if [ -z "${file_text[$1]+read}" ]; then
    local lines joined
    mapfile -t lines <"$1"
    printf -v joined '%s\n' "${lines[@]}"
    file_text[$1]=$joined
  fi
  REPLY=${file_text[$1]}
}

# Whether `text` (one file) defines `last`, a member of `owner` when owner is
# not empty.
defines() {
  local text=$1 owner=$2 last=$3
  local free="(^|$nl)[A-Za-z_][^$nl(=;]*[^$word_chars.>]$last[[:space:]]*\\([^;{]*\\{"
  if [ -z "$owner" ]; then
    [[ $text =~ $free ]]
    return
  fi
  local outside="(^|$nl)([^$nl[:space:]#/][^$nl(]*[^$word_chars])?$owner::$last[[:space:]]*\\("
  [[ $text =~ $outside ]] && return 0
  local space="namespace[[:space:]]+$owner([^$word_chars]|$)"
  if [[ $text =~ $space ]] && [[ $text =~ $free ]]; then return 0; fi
  local klass="(class|struct)[[:space:]]+([A-Z_]+_API[[:space:]]+)?$owner([^$word_chars;]|$)"
  [[ $text =~ $klass ]] || return 1
  # In the class body: a return type (or nothing, for a constructor or a
  # destructor) before the name. Calls inside inline bodies have no type.
  local body=${text//return /}
  body=${body//else /}
  local declared="$nl[[:space:]]+([A-Za-z_][A-Za-z0-9_:<>,*&]*[[:space:]]+)+[*&]?$last[[:space:]]*\\("
  if [ "$last" = "$owner" ] || [ "$last" = "~$owner" ]; then
    declared="$nl[[:space:]]+(explicit[[:space:]]+)?$last[[:space:]]*\\("
  fi
  [[ $body =~ $declared ]]
}

function_found() {
  local place=$1 name=$2
  local last=${name##*::}
  local qualifiers=${name%"$last"}
  qualifiers=${qualifiers%::}
  local owner=${qualifiers##*::}
  local others=${qualifiers%"$owner"}
  local files file part found=1
  if [ -d "$place" ]; then
    mapfile -t files < <(grep -rlE --include='*.h' --include='*.cpp' --include='*.c' \
      "(^|[^A-Za-z0-9_])${last}[[:space:]]*\(" "$place")
  else
    files=("$place")
  fi
  for file in "${files[@]}"; do
    read_file "$file"
    if defines "$REPLY" "$owner" "$last"; then
      found=0
      break
    fi
  done
  [ "$found" -eq 0 ] || return 1
  for part in ${others//::/ }; do
    local word="(^|[^A-Za-z0-9_])${part}([^A-Za-z0-9_]|$)"
    [[ $REPLY =~ $word ]] || return 1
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
