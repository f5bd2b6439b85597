#!/usr/bin/env bash
# Fails when a file under src/ includes a folder of a layer above its own.
# The layers, from the top: a folder may include its own layer and those below
# it, never one above. Folders on one line form one layer. Includes of folders
# that are not under src/ (the generated protocol code, pb/) are not checked;
# a folder under src/ that is missing here fails the check.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

layers=(
  "app"
  "cli"
  "jobs scm workstation devops_ops httpd doctor"
  "choosers"
  "session"
  "net devops"
  "console"
  "util"
  "platform"
)

# Known violations, each "file-glob included-folder", while one is being
# fixed; keep it empty.
exceptions=()

declare -A rank
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do rank[$folder]=$i; done
done

status=0
for dir in src/*/; do
  folder=$(basename "$dir")
  if [[ -z "${rank[$folder]+set}" ]]; then
    echo "src/$folder: not in the layer order of scripts/check-layers.sh"
    status=1
  fi
done

declare -A used
files=0
while IFS= read -r -d '' file; do
  files=$((files + 1))
  own=${file#src/}; own=${own%%/*}
  [[ -n "${rank[$own]+set}" ]] || continue
  while IFS=: read -r line target; do
    [[ -n "${rank[$target]+set}" ]] || continue
    (( rank[$target] < rank[$own] )) || continue
    excused=""
    for entry in "${exceptions[@]}"; do
      # shellcheck disable=SC2053  # the glob of the entry is meant
      if [[ "$file" == ${entry% *} && "$target" == "${entry##* }" ]]; then excused=$entry; fi
    done
    if [[ -n "$excused" ]]; then
      used[$excused]=1
      echo "known: $file:$line: $own includes $target (a layer above)"
    else
      echo "$file:$line: $own includes $target, a layer above its own"
      status=1
    fi
  done < <(grep -n -oE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' "$file" |
             sed -E 's/^([0-9]+):.*"([a-z_]+)\/$/\1:\2/')
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

for entry in "${exceptions[@]}"; do
  [[ -n "${used[$entry]+set}" ]] || echo "note: the exception \"$entry\" matches nothing any more: remove it"
done
if (( status == 0 )); then
  echo "layers: $files files, none includes a layer above its own"
fi
exit $status
