#!/usr/bin/env bash
# A picture of the process image and statistics windows during a loopback
# run, without a desktop: a fresh data directory remembers both windows as
# open (and where they stood), two scripted peers send I frames (one a
# client of ES1, one the server of ES2), and after 20 s the screen goes to
# /tmp/shot-tables/tables.png.
# Keep the picture out of the repository.
set -euo pipefail
cd "$(dirname "$0")/.."
shot=/tmp/shot-tables
rm -rf "$shot" && mkdir -p "$shot/data" "$shot/home"
export HOME="$shot/home"

# A first, headless run writes the parameter file; both windows are then
# marked open (flags 38 and 39 at offsets 199 and 200 of the record, with
# automatic widths of the image, flag 42 at 203) and
# placed side by side (placements at offsets 120 and 140: top, left,
# height, width, state 1 normal).
./build/telebench --headless "$shot/data" offline & pid=$!
sleep 3; kill "$pid"; wait "$pid" || true
python3 - "$shot/data/Quarnel_Param.prm" <<'PY'
import sys
p = sys.argv[1]
import struct
b = bytearray(open(p, 'rb').read())
b[199] = b[200] = 1
b[203] = 1  # flag 42: the image's automatic column widths
b[120:140] = struct.pack('<5i', 420, 300, 560, 1290, 1)  # process image
b[140:160] = struct.pack('<5i', 40, 590, 330, 1000, 1)    # statistics
open(p, 'wb').write(bytes(b))
PY

python3 - <<'PY' & peers=$!
import socket, struct, threading, time

def iframe(ns, typ, ca, ioa, cause, value):
    if typ == 13:
        elem = struct.pack('<f', value) + bytes([0x80 if ioa % 7 == 0 else 0])
    else:
        elem = bytes([int(value) & 1])
    asdu = bytes([typ, 1, cause, 0]) + struct.pack('<H', ca) + struct.pack('<I', ioa)[:3] + elem
    return bytes([0x68, 4 + len(asdu)]) + struct.pack('<HH', ns << 1, 0) + asdu

def talk(s, start_act):
    if start_act:
        s.sendall(bytes.fromhex('680407000000'))
        s.recv(6)  # STARTDT con: data transfer may begin
    else:
        s.recv(6)
        s.sendall(bytes.fromhex('68040b000000'))
    ns = 0
    for n in range(2000):
        typ = 13 if n % 3 else 1
        s.sendall(iframe(ns % 32768, typ, 1 + n % 3, 100 + n % 40, 3 if n % 5 else 20, n / 10))
        ns += 1
        time.sleep(0.05)

def server():
    ls = socket.socket(); ls.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    ls.bind(('127.0.0.1', 24041)); ls.listen(1)
    c, _ = ls.accept()
    talk(c, False)

def client():
    for _ in range(100):
        try:
            s = socket.create_connection(('127.0.0.1', 24040)); break
        except OSError:
            time.sleep(0.2)
    talk(s, True)

def quietly(f):
    try:
        f()
    except OSError:
        pass  # the station going away at the end

threading.Thread(target=quietly, args=(server,), daemon=True).start()
threading.Thread(target=quietly, args=(client,), daemon=True).start()
time.sleep(60)
PY

xvfb-run -a -s "-screen 0 1600x1000x24" sh -c \
  './build/telebench '"$shot/data"' --es1 server:24040 --es2 client:127.0.0.1:24041 online &
   sleep 20; import -window root '"$shot"'/tables.png; kill $!; wait'
kill "$peers" 2>/dev/null || true
echo "screenshot: $shot/tables.png"
