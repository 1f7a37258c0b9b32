#!/usr/bin/env bash
# web/quillfen-web on a small site of its own (no web build needed): the encoding it picks
# for what a browser's Accept-Encoding takes and refuses (q=0), that nothing is served from
# outside the site folder through a link, and that a burst of connections made while the
# server cannot accept them is queued, not dropped.
#   tests/web/server_test.sh
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
server=
cleanup() {
  [[ -n $server ]] && kill -CONT "$server" 2>/dev/null && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

site=$work/build/site
mkdir -p "$site" "$work/outside"
echo '<!doctype html><title>q</title>' >"$site/index.html"
printf 'plain plain plain plain' >"$site/app.js"
printf 'gz' >"$site/app.js.gz"
printf 'b' >"$site/app.js.br"
printf 'plain' >"$site/other.js"
printf 'gz' >"$site/other.js.gz"
echo 'not for the web' >"$work/outside/secret.txt"
echo 'not for the web' >"$work/outside/index.html"
printf 'b' >"$work/outside/other.js.br"
ln -s "$work/outside/secret.txt" "$site/secret.txt"
ln -s "$work/outside" "$site/out"
ln -s "$work/outside/other.js.br" "$site/other.js.br"  # a compressed copy from elsewhere
mkdir -p "$site/inner" && echo 'inner' >"$site/inner/index.html"
ln -s "$site/app.js" "$site/inner/again.js"  # a link that stays inside

out=$work/server.out
"$root/web/quillfen-web" --no-build --port 0 --build-dir "$work/build" >"$out" 2>&1 &
server=$!
for _ in $(seq 100); do
  grep -q 'http://127.0.0.1:' "$out" && break
  sleep 0.1
done
port=$(grep -Eo '127\.0\.0\.1:[0-9]+' "$out" | head -1 | cut -d: -f2)
[[ -n $port ]] || { echo "FAIL: the server did not start: $(cat "$out")"; exit 1; }

python3 - "$port" "$server" <<'PY'
import http.client, os, signal, socket, sys, time

port, server = int(sys.argv[1]), int(sys.argv[2])
failures = 0


def get(path, accept=None):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    c.request("GET", path, headers={"Accept-Encoding": accept} if accept is not None else {})
    r = c.getresponse()
    body = r.read()
    c.close()
    return r.status, r.getheader("Content-Encoding"), body


def check(what, got, want):
    global failures
    if got == want:
        print(f"ok: {what}")
    else:
        failures += 1
        print(f"FAIL: {what}: got {got!r}, want {want!r}")


for accept, want in [
    ("gzip, br", "br"),
    ("gzip", "gzip"),
    ("br;q=0, gzip;q=0", None),
    ("br;q=0, gzip", "gzip"),
    ("br; q=0.0, gzip; q=0.5", "gzip"),
    ("gzip;q=0.5, br", "br"),
    ("*", "br"),
    ("*;q=0", None),
    ("br;q=0, *", "gzip"),
    ("identity", None),
    ("", None),
    (None, None),
]:
    status, encoding, _ = get("/app.js", accept)
    check(f"Accept-Encoding {accept!r}: {want or 'plain'}", (status, encoding), (200, want))

for path in ["/secret.txt", "/out/", "/out/index.html", "/out/secret.txt"]:
    check(f"{path} through a link out of the site is not served", get(path)[0], 404)
check("a compressed copy linked from outside is not served",
      get("/other.js", "br, gzip")[:2], (200, "gzip"))
check("a link inside the site is served", get("/inner/again.js")[0], 200)
check("a folder's page", get("/inner/")[0], 200)

# A browser's burst while the server is busy: the connections wait in the listen queue.
os.kill(server, signal.SIGSTOP)
burst = []
try:
    for _ in range(200):
        s = socket.socket()
        s.settimeout(3)
        s.connect(("127.0.0.1", port))  # completes only when the queue has room
        burst.append(s)
except OSError as e:
    print(f"FAIL: connection {len(burst) + 1} of a burst of 200 was not queued ({e})")
    failures += 1
finally:
    os.kill(server, signal.SIGCONT)
answered = 0
for s in burst:
    s.sendall(b"GET /index.html HTTP/1.0\r\n\r\n")
for s in burst:
    s.settimeout(10)
    try:
        answered += s.recv(64).startswith(b"HTTP/1.0 200")
    except OSError:
        pass
    s.close()
check("a burst of 200 connections, every one answered", answered, 200)
sys.exit(1 if failures else 0)
PY
