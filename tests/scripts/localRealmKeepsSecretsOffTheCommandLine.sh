#!/usr/bin/env bash
# scripts/local-realm must never hand the realm's master password to a program as an argument,
# where anyone on the machine could read it from the process list. A kdb5_util placed first on
# PATH records the arguments it is given, then runs the real one; the realm must still start.
set -euo pipefail

root=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tessaly-realm-args-XXXXXX")
trap '"$root/scripts/local-realm" stop "$work/realm" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

real=$(PATH="$PATH:/usr/sbin:/sbin" command -v kdb5_util)
mkdir "$work/bin"
cat >"$work/bin/kdb5_util" <<WRAPPER
#!/usr/bin/env bash
printf '%s\n' "\$@" >>"$work/arguments"
exec "$real" "\$@"
WRAPPER
chmod +x "$work/bin/kdb5_util"

PATH="$work/bin:$PATH" "$root/scripts/local-realm" start "$work/realm" >"$work/exports"
grep -q '^export TESSALY_STANDIN_KEYTAB=' "$work/exports" || { echo "the realm did not start"; exit 1; }
[ -s "$work/arguments" ] || { echo "kdb5_util was not run through PATH"; exit 1; }

if grep -qx -- '-P' "$work/arguments"; then
    echo "kdb5_util got the master password as an argument:"
    tr '\n' ' ' <"$work/arguments"
    echo
    exit 1
fi
# Every argument given is one the script chose in the open: command, options, realm name.
unexpected=$(grep -vxE 'create|-s|-r|TESSALY\.TEST' "$work/arguments" || true)
if [ -n "$unexpected" ]; then
    echo "kdb5_util got arguments beyond the realm's name and options: $unexpected"
    exit 1
fi
echo "kdb5_util arguments: $(tr '\n' ' ' <"$work/arguments")"
