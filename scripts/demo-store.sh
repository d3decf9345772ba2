#!/usr/bin/env bash
# Folder names stay ASCII: Wine reads Unix names in the locale charset, which may not be generated.
# Lays out sample copies in the program folder $1, and a small .minecraft for the Wine user, so a
# newcomer sees tiles, pages and sizes at once. Runs inside the environment of scripts/env.sh.
set -euo pipefail
program_dir=$1
store=$program_dir/minecrafts
appdata_unix=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming

# Writes a name file in the Polish ANSI code page with CR LF line ends.
name_file() { printf '%s\r\n%s\r\n' "$2" "$3" | iconv -f UTF-8 -t CP1250 >"$1/name"; }
# Fills folder $1 with $2 files of $3 KiB each.
fill() {
  mkdir -p "$1"
  for i in $(seq "$2"); do head -c $(($3 * 1024)) /dev/urandom >"$1/file$i.dat"; done
}

mkdir -p "$store"
fill "$appdata_unix/.minecraft/saves/Swiat" 6 512
fill "$appdata_unix/.minecraft/versions" 4 256

make_copy() { # folder, name, description, files, KiB each
  mkdir -p "$store/$1"
  name_file "$store/$1" "$2" "$3"
  fill "$store/$1/.minecraft/saves" "$4" "$5"
}
make_copy survival "Przetrwanie" "Świat z zamkiem nad rzeką i kopalnią diamentów." 12 1024
make_copy creative "Tryb kreatywny" "Budowle z przyjaciółmi." 3 512
make_copy mody "Z modami" "Paczka modów technicznych; dużo plików." 40 256
make_copy pusta "Pusta kopia" "" 0 0
make_copy stara "Wersja 1.12" "Stara wersja gry do starych map." 8 128
make_copy przygoda "Mapa przygodowa" "Zagadki i pułapki." 2 2048
make_copy serwer "Serwer" "Kopia do gry na serwerze." 1 64
echo "Demo store laid out in $store"
