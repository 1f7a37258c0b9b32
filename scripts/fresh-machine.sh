#!/usr/bin/env bash
# Runs commands on a fresh Debian 12 as a new user would: a minimal system made with
# debootstrap (no build tools, no X, nothing the project does not install itself), with
# the checkout's last commit (git archive HEAD, so commit first) in /home/player. Each run
# starts from a pristine copy of the system, kept in CACHE/base.tar after the first run
# (delete it to start over). Stops at the first command that fails. Needs root.
#   scripts/fresh-machine.sh 'scripts/test.sh' ['timeout 900 scripts/play.sh' ...]
# Environment: QUILLFEN_FRESH_CACHE (default /var/cache/quillfen-fresh), QUILLFEN_FRESH_MIRROR
# (default the machine's own Debian mirror, as its apt sources name it).
set -euo pipefail
[[ $# -gt 0 ]] || { sed -n '2,9p' "$0" >&2; exit 2; }
[[ $(id -u) -eq 0 ]] || { echo "fresh-machine: needs root (debootstrap, chroot, mounts)" >&2; exit 2; }
project=$(cd "$(dirname "$0")/.." && pwd)
cache=${QUILLFEN_FRESH_CACHE:-/var/cache/quillfen-fresh}
mkdir -p "$cache"
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap >/dev/null

if [[ ! -f $cache/base.tar ]]; then
  mirror=${QUILLFEN_FRESH_MIRROR:-}
  [[ -n $mirror ]] || mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v security | head -1 || true)
  [[ -n $mirror ]] || mirror=$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list 2>/dev/null || true)
  [[ -n $mirror ]] || { echo "fresh-machine: no Debian mirror found (set QUILLFEN_FRESH_MIRROR)" >&2; exit 1; }
  base=$(mktemp -d "$cache/base.XXXXXX")
  echo "fresh-machine: making a Debian 12 system from $mirror (once)"
  debootstrap --variant=minbase bookworm "$base" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    { tail -20 "$cache/debootstrap.log" >&2; rm -rf "$base"; exit 1; }
  tar -C "$base" -cf "$cache/base.tar.part" . && mv "$cache/base.tar.part" "$cache/base.tar"
  rm -rf "$base"
fi

# A run of its own, so two runs at once do not meet.
run=$(mktemp -d /tmp/quillfen-fresh.XXXXXX)
cleanup() {
  umount -R "$run/proc" "$run/dev" "$run/sys" 2>/dev/null || true
  rm -rf --one-file-system "$run"
}
trap cleanup EXIT
tar -C "$run" -xf "$cache/base.tar"
cp /etc/resolv.conf "$run/etc/resolv.conf"
# The same trust in the network as this machine (an extra CA for package registries, if
# it has one).
extra_env=()
if [[ -n ${NODE_EXTRA_CA_CERTS:-} && -f $NODE_EXTRA_CA_CERTS ]]; then
  cp "$NODE_EXTRA_CA_CERTS" "$run/etc/extra-ca.crt"
  extra_env=(NODE_EXTRA_CA_CERTS=/etc/extra-ca.crt)
fi
mkdir -p "$run/home/player"
git -C "$project" archive --format=tar HEAD | tar -C "$run/home/player" -x
mount -t proc proc "$run/proc"
mount --rbind /dev "$run/dev"
mount --rbind /sys "$run/sys"

status=0
for command in "$@"; do
  echo "=== $command"
  SECONDS=0
  chroot "$run" /usr/bin/env -i HOME=/root TERM=dumb "${extra_env[@]}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -lc "cd /home/player && $command" || status=$?
  echo "=== exit $status after ${SECONDS}s"
  [[ $status -eq 0 ]] || break
done
exit $status
