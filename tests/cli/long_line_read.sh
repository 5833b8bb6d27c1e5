#!/usr/bin/env bash
# A file of one long line is read in ranges of spans on several threads; under
# ThreadSanitizer this checks them. The line is the demo's with its spans repeated to 300:
# a line block is the count, a 77-byte header (SpanCount at byte 73), the 1561-byte spans
# and a fixed tail.
#   long_line_read.sh KSR DEMO.ksr
set -euo pipefail
ksr=$1 demo=$2
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
python3 - "$demo" "$tmp/long.ksr" <<'PY'
import struct, sys
b = open(sys.argv[1], "rb").read()
count, = struct.unpack_from("<i", b, 0)
spans, = struct.unpack_from("<i", b, 4 + 73)
assert count == 1, "the demo holds one line"
head, body, tail = b[4:4 + 77], b[4 + 77:4 + 77 + spans * 1561], b[4 + 77 + spans * 1561:]
n = 300
line = bytearray(head)
struct.pack_into("<i", line, 73, n)
out = struct.pack("<i", 1) + bytes(line) + (body * (n // spans + 1))[:n * 1561] + tail
open(sys.argv[2], "wb").write(out)
PY
"$ksr" dump "$tmp/long.ksr" | python3 -c "import json, sys; d = json.load(sys.stdin); assert d['Lines'][0]['SpanCount'] == 300"
