# Fetching Debian source packages through a private apt configuration, for scripts/windows-deps
# and scripts/windows-qt (sourced, not run). The deb-src entries come from this machine's apt
# sources, read now; the system's apt configuration is left as it is.
#
#   debian_source_setup FOLDER      makes the configuration in FOLDER and reads the source lists
#   debian_source_fetch PKG[=VER] DEST   unpacks the source package into DEST (log in DEST)

debian_source_setup() {
  local apt=$1
  rm -rf "$apt"
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
  : >"$apt/sources.list"
  local system_list="" system_parts=""
  eval "$(apt-config shell system_list Dir::Etc::sourcelist/f system_parts Dir::Etc::sourceparts/d)"
  local one_line_sources=() deb822_sources=()
  [ -f "${system_list:-}" ] && one_line_sources+=("$system_list")
  if [ -d "${system_parts:-}" ]; then
    shopt -s nullglob
    one_line_sources+=("$system_parts"/*.list)
    deb822_sources+=("$system_parts"/*.sources)
    shopt -u nullglob
  fi
  local n=0 file
  for file in "${one_line_sources[@]}"; do
    n=$((n + 1))
    # "deb [options] URI suite components" becomes "deb-src [options] URI suite components".
    sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$file" >"$apt/sources.list.d/$n.list"
  done
  for file in "${deb822_sources[@]}"; do
    n=$((n + 1))
    # Each stanza whose Types name binary packages is kept, naming source packages instead.
    awk 'BEGIN { RS = "" }
         {
           keep = 0; text = ""
           count = split($0, lines, "\n")
           for (i = 1; i <= count; i++) {
             line = lines[i]
             if (line ~ /^Types:/) {
               if (line ~ /[[:space:]]deb([[:space:]]|$)/) keep = 1
               line = "Types: deb-src"
             }
             text = text line "\n"
           }
           if (keep) printf "%s\n", text
         }' "$file" >"$apt/sources.list.d/$n.sources"
  done
  if ! grep -qsE '^(deb-src|Types: deb-src)' "$apt"/sources.list.d/*; then
    echo "this machine's apt sources name no Debian archive to fetch sources from" >&2
    return 1
  fi
  debian_source_apt_options=(
    -o "Dir::Etc::sourcelist=$apt/sources.list"
    -o "Dir::Etc::sourceparts=$apt/sources.list.d"
    -o "Dir::State::lists=$apt/lists"
    -o "Dir::Cache=$apt/cache"
    -o "Dir::Cache::pkgcache="
    -o "Dir::Cache::srcpkgcache="
    -o "Debug::NoLocking=1"
  )
  # Files in the private folder are fetched by this user, not apt's own sandbox user.
  if [ "$(id -u)" -eq 0 ]; then debian_source_apt_options+=(-o "APT::Sandbox::User=root"); fi
  # A source that offers no source packages (a vendor's binary-only repository) is only warned
  # about: what is fetched comes from the distribution's own archive.
  apt-get "${debian_source_apt_options[@]}" -qq update ||
    echo "some apt sources could not be read (see above)" >&2
}

debian_source_fetch() {
  local package=$1 dest=$2
  mkdir -p "$dest"
  (cd "$dest" && apt-get "${debian_source_apt_options[@]}" -qq source "$package" >"$dest/apt-get-source.log" 2>&1) || {
    cat "$dest/apt-get-source.log" >&2
    return 1
  }
}
