#!/usr/bin/env bash
# Loads the program's bash completion into a real bash and completes a table of
# command lines with it, as bash does on Tab.
# Usage: completion_bash_test.sh PROGRAM
set -uo pipefail
program=$1
source <("$program" completion bash) || { echo "the completion script does not load"; exit 1; }

failures=0
registered=$(complete -p vorlasdk 2>&1)
[[ $registered == "complete -F _vorlasdk vorlasdk" ]] || { echo "not registered: $registered"; failures=1; }

# "command line|expected candidates" (the last word is the one being completed).
cases=(
  "vorlasdk pro|promote pro promoteApp"
  "vorlasdk down|down"
  "vorlasdk do|doctor doc down"
  "vorlasdk c|configMapRegen cmr completion"
  "vorlasdk --ca|--canary"
  "vorlasdk -|-c --canary -h --help -j --JobID -s --secret -t --token -v --verbose --version"
  "vorlasdk -s work.env m|mergeToMaster mtm metadataRegen mtr migrate mig"
  "vorlasdk -v completion |bash zsh fish powershell"
  "vorlasdk help virt|virtualServiceRegen"
  "vorlasdk promote |"
  "vorlasdk pro --c|--canary --cluster --container"
  "vorlasdk promote --cluster GKE --e|--env"
  "vorlasdk promote --pod-version |"
  "vorlasdk hot --no|--no-publish-design"
  "vorlasdk env --s|--secret --set-status"
  "vorlasdk dv --c|--canary --container"
  "vorlasdk up --c|--canary"
  "vorlasdk dv --token |"
  "vorlasdk nosuch|"
)
for case in "${cases[@]}"; do
  line=${case%%|*} expected=${case#*|}
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _vorlasdk
  got="${COMPREPLY[*]}"
  if [[ $got != "$expected" ]]; then
    echo "FAIL '$line': expected '$expected', got '$got'"
    failures=1
  fi
done
exit $failures
