# Sourced by build-libs.sh: the machine-wide cache of built libraries, so that another
# clone on the same machine (and the test command after the run command) builds none again.
# An entry is named after a hash of everything that makes it (the source package's .dsc and
# its checksum, the patch, the flags, the compiler, the recipe): what differs in any of them
# is another entry, so a library built another way is never taken. An entry is built under a
# temporary name and renamed only when complete, so a half-built one is never taken either.

# The cache's root: $VEXA_CACHE, else /var/cache/vexa-encoder where it can be written (root),
# else the user's own cache folder.
libcache_root() {
  local d places=("${VEXA_CACHE:-}")
  [ -n "${VEXA_CACHE:-}" ] || places=(/var/cache/vexa-encoder "${XDG_CACHE_HOME:-$HOME/.cache}/vexa-encoder")
  for d in "${places[@]}"; do
    if mkdir -p "$d" 2>/dev/null && [ -w "$d" ] && touch "$d/.writable" 2>/dev/null; then
      (cd "$d" && pwd)
      return 0
    fi
  done
  echo "lib-cache: no writable cache folder (set VEXA_CACHE)" >&2
  return 1
}

# An entry's name: <name>-<first 16 hex digits of the SHA-256 of the description>.
libcache_name() { # name description
  echo "$1-$(printf '%s' "$2" | sha256sum | cut -c1-16)"
}

# Prints the entry for <description>, building it first when the cache lacks it: the builder
# is run as `builder... <folder>` and must fill the folder, which becomes the entry only when
# it succeeds. A failed build leaves nothing behind. Two builds of one entry at once (two
# clones) are harmless: the first to finish gives the entry, the other's copy is dropped.
libcache_ensure() { # dir name description builder...
  local dir=$1 name=$2 desc=$3; shift 3
  local entry
  entry=$dir/$(libcache_name "$name" "$desc")
  if [ -f "$entry/.complete" ]; then
    echo "$entry"
    return 0
  fi
  mkdir -p "$dir"
  # What an interrupted build left (a day old: another clone may be building it right now).
  find "$dir" -maxdepth 1 -name "${entry##*/}.partial.*" -mmin +1440 -exec rm -rf {} + 2>/dev/null || true
  local tmp
  tmp=$(mktemp -d "$entry.partial.XXXXXX")
  if ! "$@" "$tmp"; then
    rm -rf "$tmp"
    return 1
  fi
  printf '%s\n' "$desc" >"$tmp/.complete"
  # A complete entry of the same name from another clone wins; so does a leftover without
  # its mark (a copy made before this rule), which is replaced.
  [ -f "$entry/.complete" ] || rm -rf "$entry"
  mv -T "$tmp" "$entry" 2>/dev/null || rm -rf "$tmp"
  [ -f "$entry/.complete" ] || { echo "lib-cache: could not put $entry in place" >&2; return 1; }
  echo "$entry"
}
