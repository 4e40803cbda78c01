#!/usr/bin/env bash
# Remakes the seed corpus in fuzz/corpus/: fuzz/make-seeds.sh BUILD_DIR
# BUILD_DIR holds a built vembra-cli (cli/vembra-cli). The archives come from jlha (header levels
# 0, 1 and 2, methods -lh0- to -lh7-, Shift-JIS names), from our own writer and by hand; the
# encrypted files from vembra-cli. Everything is written with TZ=UTC and fixed times, so the
# seeds come out the same on every run.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=$(realpath "$1/cli/vembra-cli")
corpus=$PWD/fuzz/corpus
work=$(mktemp -d "${TMPDIR:-/tmp}/morvik-seeds-XXXXXX")
trap 'rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C.UTF-8

# Only the targets made here: the lh5_decoder seeds were made by hand and stay.
for target in restore_step lha_header lha_add lha_extract ini_file; do
    rm -rf "${corpus:?}/$target"
    mkdir -p "$corpus/$target"
done

# --- archives ----------------------------------------------------------------------------
cd "$work"
mkdir files archives
cd files
printf 'Hello, world!\n' > hello.txt
for i in 1 2 3 4; do printf 'Hello, world!\n'; done > hello4.txt
: > empty.txt
printf 'precious? no: from the archive\n' > taken.txt
printf 'written through a link?\n' > escape.txt
for i in $(seq 1 24); do printf 'line %02d of a text that repeats itself a little\n' "$i"; done \
    > lines.txt
mkdir sub
printf 'in a folder\n' > sub/deep.txt
# Shift-JIS names: 表 and ソ end in the byte 0x5C, a backslash to a careless reader. jlha is a
# Java program that cannot open files whose names are not in the locale's encoding, so it
# is given the UTF-8 name and told to store names in CP932; iconv gives the bytes that must
# then be in the header.
sjis_name='表示ソ.txt'
printf 'named in Shift-JIS\n' > "$sjis_name"
sjis_bytes=$(printf '%s' "$sjis_name" | iconv -f UTF-8 -t CP932 | od -An -tx1 | tr -d ' \n')
touch -d '2024-01-02 03:04:06 UTC' ./* sub sub/deep.txt

jlha_sjis() { JAVA_TOOL_OPTIONS=-Dlha.encoding=MS932 jlha "$@" >/dev/null 2>&1; }
jlha a0 ../archives/level0-lh0.lzh hello.txt >/dev/null
jlha a0o5 ../archives/level0-lh5.lzh hello4.txt lines.txt >/dev/null
jlha a1o5 ../archives/level1-lh5.lzh hello4.txt empty.txt >/dev/null
jlha a1 ../archives/level1-folder.lzh sub/deep.txt >/dev/null
jlha a2o5 ../archives/level2-lh5.lzh hello4.txt hello.txt >/dev/null
jlha a2o6 ../archives/level2-lh6.lzh lines.txt >/dev/null
jlha a2o7 ../archives/level2-lh7.lzh lines.txt empty.txt >/dev/null
jlha a2 ../archives/level2-folder.lzh sub sub/deep.txt >/dev/null
jlha a2 ../archives/level2-taken.lzh taken.txt escape.txt hello.txt >/dev/null
for level in 0 1 2; do
    jlha_sjis a$level ../archives/level$level-shift-jis.lzh "$sjis_name"
    od -An -tx1 ../archives/level$level-shift-jis.lzh | tr -d ' \n' | grep -q "$sjis_bytes" ||
        { echo "jlha did not store the Shift-JIS name at level $level" >&2; exit 1; }
done

# Our own writer: an archive made by compress, got back by restoring without extraction.
mkdir ../own
echo 'seed password' | "$cli" --settings ../own/vembra.ini register >/dev/null
"$cli" --settings ../own/vembra.ini encrypt --self --compress-all OWN.LZH --out-dir ../own \
    hello4.txt lines.txt empty.txt >/dev/null 2>&1
echo 'seed password' | "$cli" --settings ../own/vembra.ini restore --out-dir ../archives \
    ../own/OWN.AN >/dev/null 2>&1
mv ../archives/OWN.LZH ../archives/own-writer.lzh

# By hand: the test vectors V2 to V4 of the format notes and a member after trailing junk.
printf '\x2b\x00-lh0-\x00\x00\x00\x00\x00\x00\x00\x00\x26\x7d\x93\x65\x20\x02\x00\x00\x00\x05\x00\x00\x38\x3b\x0c\x00\x01empty.txt\x00\x00\x00' \
    > ../archives/v2-level2-empty.lzh
printf '\x1f\x59-lh0-\x00\x00\x00\x00\x00\x00\x00\x00\x83\x18\x22\x58\x20\x00\x09empty.txt\x00\x00\x00' \
    > ../archives/v3-level0-empty.lzh
printf '\x22\x64-lh0-\x05\x00\x00\x00\x00\x00\x00\x00\x83\x18\x22\x58\x20\x01\x09empty.txt\x00\x00\x05\x00\x00\xb1\x8a\x00\x00\x00' \
    > ../archives/v4-level1-empty.lzh
{ cat ../archives/level0-lh0.lzh; printf 'junk after the end marker'; } > ../archives/trailing-junk.lzh
# Other systems' tools, by hand: an Amiga LhA folder entry written as a nameless -lh0- member;
# an Amiga name with a file comment behind a NUL, and an Atari path with a backslash (level 1);
# a MacLHA member in its MacBinary wrapper.
{ printf '\x19\xe3-lh0-\x07\x00\x00\x00\x00\x00\x00\x00\x83\x18"X \x01\x00\x00\x00A\x07\x00\x02dir\xff\x00\x00\x1e\x83-lh0-\x15\x00\x00\x00\x0e\x00\x00\x00\x83\x18"X \x01\x05f.txt\x9b\xf0A\x07\x00\x02dir\xff\x00\x00Hello, world!\x0a\x00'; } > ../archives/amiga-folder.lzh
{ printf '+F-lh0-\x0e\x00\x00\x00\x0e\x00\x00\x00\x83\x18"X \x01\x12note.txt\x00a comment\x9b\xf0A\x00\x00Hello, world!\x0a&\xee-lh0-\x0e\x00\x00\x00\x0e\x00\x00\x00\x83\x18"X \x01\x0dsub\x5catari.txt\x9b\xf0a\x00\x00Hello, world!\x0a\x00'; } > ../archives/comment-backslash.lzh
{ printf ')\x00-lh0-\x00\x01\x00\x00\x00\x01\x00\x00&}\x93e \x02c\xfbm\x05\x00\x00\xca\xb2\x0a\x00\x01mac.txt\x00\x00\x00\x07mac.txt'; head -c 56 /dev/zero; printf 'TEXTttxt'; head -c 13 /dev/zero; printf '\x0e\x00\x00\x00\x00\xe1\xb9-\xa6\xe1\xb9-\xa6'; head -c 29 /dev/zero; printf 'Hello, world!\x0a'; head -c 115 /dev/zero; } > ../archives/maclha.lzh

cd ../archives
for a in *.lzh; do
    cp "$a" "$corpus/lha_header/$a"
    # The option bytes: 1 fixes header checks before extracting; 4 does so before adding,
    # and adds hello.txt (which some archives hold).
    { printf '\x01'; cat "$a"; } > "$corpus/lha_extract/$a"
    { printf '\x04'; cat "$a"; } > "$corpus/lha_add/$a"
done
printf '\x01' > "$corpus/lha_add/no-archive-yet"
printf '\x02\x00' > "$corpus/lha_add/end-marker-only"

# --- encrypted files -----------------------------------------------------------------------
# The restore target's codes, in its order: 0 "Morvik7#Code", 1 "zq", 2 "K", 3 the long one.
codes=('Morvik7#Code' 'zq' 'K' 'a1b2c3d4e5f6g7h8i9j0k!l@m#n$oa')
mkdir "$work/an"
cd "$work/an"
seed() {  # seed NAME OPTION-BYTE CODE-INDEX FILE
    local name=$1 option=$2 code=${codes[$3]} file=$4
    rm -rf out && mkdir out
    "$cli" encrypt --to "$code" --out-dir out "$file" >/dev/null 2>&1
    { printf "\\x$option"; cat out/*; } > "$corpus/restore_step/$name"
}
cp -p ../files/hello.txt ../files/lines.txt ../files/empty.txt ../files/hello4.txt .
head -c 700 /dev/zero | tr '\0' 'x' > blocks.txt
long_name=$(printf 'n%.0s' $(seq 1 225)).txt  # too long to leave room for the tag
printf 'no tag here\n' > "$long_name"
cp -p "../files/$sjis_name" .
seed code0-hello 00 0 hello.txt
seed code1-lines-buffer33 21 1 lines.txt
seed code2-empty 42 2 empty.txt
seed code3-blocks 73 3 blocks.txt
seed code2-long-name-no-tag 52 2 "$long_name"
seed code1-utf8-name 61 1 "$sjis_name"
seed code0-existing-target 08 0 hello4.txt
seed code2-patched-check-written-tag 86 2 lines.txt
# A compressed file restores to an archive name.
rm -rf out && mkdir out
"$cli" encrypt --to "${codes[0]}" --compress --out-dir out hello4.txt >/dev/null 2>&1
{ printf '\x30'; cat out/*; } > "$corpus/restore_step/code0-compressed"
# Not an encrypted file at all.
{ printf '\x04'; cat ../files/lines.txt; } > "$corpus/restore_step/plain-text"

# --- settings files --------------------------------------------------------------------------
# Section, key and value on a line each, then the file.
ini() {  # ini NAME SECTION KEY VALUE CONTENT
    printf '%s\n%s\n%s\n%s' "$2" "$3" "$4" "$5" > "$corpus/ini_file/$1"
}
typical=$'[PUBCODE LIST]\nOWNER=Abc123\n[DEFAUTL]\nPASSINPUT=1\nWY=255\nWX=168\n[DEFAULT]\nPATH=/home/u/work\n'
ini replace DEFAULT PATH /home/u/other "$typical"
ini insert DEFAUTL WX 300 "$typical"
ini new-section 'Recent File List' File1 /tmp/a.AN "$typical"
ini empty-file 'PUBCODE LIST' OWNER Code "$(printf '')"
ini crlf default lha-a 1 $'[DEFAULT]\r\nLHA-A=0\r\n\r\n[Other]\r\nx=1\r\n'
ini comments-blanks ' DEFAULT ' '  PATH ' ' /w ' $'; comment\n[ Default ]\n  Path =  /home  \n;PATH=x\n\n[DEFAULT]\nPATH=second\n'
ini no-final-newline A k v $'[A]\nk=old'
ini keys-before-section A k v $'k=outside\n[A]\n'
echo "seeds written to fuzz/corpus/"
