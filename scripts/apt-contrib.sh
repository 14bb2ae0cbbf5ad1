# Adds the component contrib to the Debian archive entries of an APT sources file, in place: the
# same archives and suites, never another archive. Sourced by scripts/setup.sh and its test.
#   add_contrib FILE    FILE is deb822 (*.sources) or one-line (sources.list, *.list); prints
#                       "changed" when it added contrib somewhere, nothing when it had it already.
# An entry is a Debian archive's when each of its URIs is on debian.org or ends in /debian,
# /debian-security or /debian-ports (a mirror); other archives (a vendor's "main") stay as they are.

_contrib_awk='
function debian_uri(u) {
  sub(/\/+$/, "", u)
  return u ~ /^[a-z0-9+]+:\/\/([^\/]*\.)?debian\.org(\/|$)/ || u ~ /\/debian(-security|-ports)?$/
}
function all_debian(list,    parts, n, i) {
  n = split(list, parts, /[ \t]+/)
  found = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "") continue
    if (!debian_uri(parts[i])) return 0
    found = 1
  }
  return found
}
function lists(words, n, what,    i) {
  for (i = 1; i <= n; i++) if (words[i] == what) return 1
  return 0
}
# deb822: a stanza at a time.
function flush(    i, k, n, c) {
  if (count == 0) return
  if (debian && comp > 0) {
    n = split(value[comp], c, /[ \t]+/)
    if (lists(c, n, "main") && !lists(c, n, "contrib")) {
      sub(/[ \t]*$/, " contrib", lines[comp])
      changed = 1
    }
  }
  for (i = 1; i <= count; i++) print lines[i]
  count = 0; debian = 0; comp = 0
}
function field(line, name,    l) {
  l = tolower(line)
  if (index(l, tolower(name) ":") != 1) return ""
  return substr(line, length(name) + 2)
}
format == "deb822" {
  if ($0 ~ /^[ \t]*$/) { flush(); print; next }
  lines[++count] = $0
  if ((v = field($0, "URIs")) != "") debian = all_debian(v)
  if ((v = field($0, "Components")) != "") { comp = count; value[count] = v }
  next
}
# One line an entry: deb [options] URI SUITE COMPONENT...
format == "line" {
  line = $0; note = ""
  hash = index(line, "#")
  if (hash > 0) { note = substr(line, hash); line = substr(line, 1, hash - 1) }
  n = split(line, w, /[ \t]+/)
  first = (w[1] == "") ? 2 : 1
  if (w[first] != "deb" && w[first] != "deb-src") { print; next }
  i = first + 1
  if (substr(w[i], 1, 1) == "[") { while (i <= n && w[i] !~ /\]$/) i++; i++ }
  uri = w[i]; comps = i + 2
  hasMain = 0; hasContrib = 0
  for (k = comps; k <= n; k++) { if (w[k] == "main") hasMain = 1; if (w[k] == "contrib") hasContrib = 1 }
  if (debian_uri(uri) && hasMain && !hasContrib) {
    sub(/[ \t]*$/, "", line)
    $0 = line " contrib" (note == "" ? "" : " " note)
    changed = 1
  }
  print
  next
}
END { if (format == "deb822") flush(); if (changed) print "changed" > "/dev/stderr" }
'

add_contrib() {
  local file=$1 format=line tmp status
  [ -f "$file" ] || return 0
  case "$file" in *.sources) format=deb822 ;; esac
  tmp=$(mktemp) || return 1
  if ! awk -v format="$format" "$_contrib_awk" "$file" >"$tmp" 2>"$tmp.said"; then
    rm -f "$tmp" "$tmp.said"
    return 1
  fi
  status=0
  if grep -q changed "$tmp.said"; then
    # Written through, so the file keeps its owner and mode.
    cat "$tmp" >"$file" || status=1
    [ $status -ne 0 ] || echo "changed"
  fi
  rm -f "$tmp" "$tmp.said"
  return $status
}
