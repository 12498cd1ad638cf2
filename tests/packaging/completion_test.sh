#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The T3config developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of t3cli and t3sim, sourced as bash-completion would,
# with the built programs first on the path:
#   completion_test.sh SOURCE_DIR T3CLI T3SIM
set -uo pipefail
src=$1
bin=$(mktemp -d /tmp/t3-completion.XXXXXX)
trap 'rm -rf "$bin"' EXIT
ln -s "$(realpath "$2")" "$bin/t3cli"
ln -s "$(realpath "$3")" "$bin/t3sim"
PATH=$bin:$PATH
# compopt exists only inside a completion that bash itself started.
compopt() { :; }
source "$src/packaging/completion/t3cli"
source "$src/packaging/completion/t3sim"

mkdir "$bin/files" && touch "$bin/files/unit.ini" "$bin/files/other.txt"
failures=0
# complete LINE: what TAB after LINE offers ("|" marks the word being completed).
expect() {  # WANT-WORD|!UNWANTED-WORD LINE...
    local want=$1 line=$2
    # Broken into words as bash breaks them: at blanks and around '='.
    read -r -a COMP_WORDS <<<"${line//=/ = }"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    "_${COMP_WORDS[0]}"
    local got=" ${COMPREPLY[*]} "
    if [[ $want == !* ]]; then
        [[ $got != *" ${want#!} "* ]] && return
    else
        [[ $got == *" $want "* ]] && return
    fi
    echo "FAIL: '$line' offered [${COMPREPLY[*]}], expected $want"
    failures=$((failures + 1))
}

expect info "t3cli in"
expect history "t3cli --port /dev/ttyS0 hi"
expect --json "t3cli --js"
expect --port "t3cli read --po"
expect --points-interval "t3cli read --poi"
expect '!--points-interval' "t3cli info --poi"
expect common "t3cli read co"
expect all "t3cli read common "
expect gprs "t3cli --port=/dev/ttyS0 read g"
expect "$bin/files/unit.ini" "t3cli write common --in $bin/files/u"
expect "$bin/files/unit.ini" "t3cli write all --in=$bin/files/u"
expect 0F "t3cli sleep-mode 0"
expect read "t3cli fleet --ports a,b re"
expect --out "t3cli fleet --ports a,b read --o"
expect --unit-version "t3sim --unit"
expect '!--version' "t3sim --unit"
expect one-line "t3sim --reply-form o"
expect no-carrier "t3sim --dial=n"
# Ports: whatever the machine has among the ones offered.
for p in /dev/serial/by-id/* /dev/ttyS*; do
    if [ -e "$p" ]; then
        expect "$p" "t3cli --port ${p:0:9}"
        break
    fi
done
[ $failures -eq 0 ] && echo "completion: all offered" || exit 1
