"""Pixel comparison of two screenshots, with no imaging library: decodes 8-bit RGB/RGBA PNGs
(the game's) and 24/32-bit XWD window dumps (`xwd`, what the X server shows) and reports how
many pixels differ and by how much.

  python3 png_compare.py A.png|A.xwd B.png|B.xwd [--tolerance N] [--max-differing N] [--diff OUT.pgm]

Exit 0 when the sizes match and at most --max-differing pixels (default 0) differ by more
than --tolerance (default 0) in any channel; 1 otherwise, with the figures on stderr."""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, width = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"{path}: only 8-bit RGB/RGBA PNGs without interlacing (depth {depth}, type {colour})")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if width is None:
        raise ValueError(f"{path}: no IHDR")
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif f == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif f == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b, c = prev[i], prev[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        elif f != 0:
            raise ValueError(f"{path}: bad filter {f} on row {y}")
        rows.append(bytes(line))
        prev = line
    # RGB triples, alpha dropped (frames are opaque).
    rgb = bytearray()
    for line in rows:
        if channels == 3:
            rgb += line
        else:
            for i in range(0, stride, 4):
                rgb += line[i:i + 3]
    return width, height, bytes(rgb)


def read_xwd(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    (header_size, version, fmt, depth, width, height, _, byte_order, _, _, _, bpp, bpl, _, rmask, gmask, bmask,
     _, _, ncolors) = fields[:20]
    if version != 7 or fmt != 2 or bpp != 32 or (rmask, gmask, bmask) != (0xFF0000, 0xFF00, 0xFF):
        raise ValueError(f"{path}: only 32-bit ZPixmap XWD dumps with 8-bit channels "
                         f"(version {version}, format {fmt}, {bpp} bits)")
    pos = header_size + ncolors * 12
    rgb = bytearray()
    for y in range(height):
        row = data[pos + y * bpl:pos + y * bpl + width * 4]
        if len(row) < width * 4:
            raise ValueError(f"{path}: truncated")
        for x in range(0, width * 4, 4):
            px = row[x:x + 4] if byte_order == 1 else row[x:x + 4][::-1]  # to 0xXXRRGGBB big-endian
            rgb += px[1:4]
    return width, height, bytes(rgb)


def read_image(path):
    with open(path, "rb") as f:
        magic = f.read(8)
    return read_png(path) if magic == b"\x89PNG\r\n\x1a\n" else read_xwd(path)


def main(argv):
    args, tol, max_diff, diff_out = [], 0, 0, None
    i = 1
    while i < len(argv):
        if argv[i] == "--tolerance":
            tol, i = int(argv[i + 1]), i + 2
        elif argv[i] == "--max-differing":
            max_diff, i = int(argv[i + 1]), i + 2
        elif argv[i] == "--diff":
            diff_out, i = argv[i + 1], i + 2
        else:
            args.append(argv[i])
            i += 1
    try:
        a, b = read_image(args[0]), read_image(args[1])
    except (OSError, ValueError, zlib.error, struct.error) as e:
        print(f"cannot compare: {e}", file=sys.stderr)
        return 1
    if a[:2] != b[:2]:
        print(f"{args[0]} is {a[0]}x{a[1]}, {args[1]} is {b[0]}x{b[1]}", file=sys.stderr)
        return 1
    w, h = a[:2]
    pa, pb = a[2], b[2]
    if pa == pb:
        return 0
    differing, worst, first = 0, 0, None
    mask = bytearray(w * h)
    for p in range(w * h):
        d = max(abs(pa[p * 3] - pb[p * 3]), abs(pa[p * 3 + 1] - pb[p * 3 + 1]), abs(pa[p * 3 + 2] - pb[p * 3 + 2]))
        if d > tol:
            differing += 1
            mask[p] = 255
            if first is None:
                first = (p % w, p // w)
        worst = max(worst, d)
    if diff_out:
        with open(diff_out, "wb") as f:
            f.write(b"P5 %d %d 255\n" % (w, h) + bytes(mask))
    if differing > max_diff:
        print(f"{args[0]} vs {args[1]}: {differing} of {w * h} pixels differ by more than {tol} "
              f"(largest difference {worst}, first at x={first[0]} y={first[1]} from the top)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
