"""A small HTTP server on 127.0.0.1 for the end-to-end tests; it never leaves the machine.

  test_server.py PORTFILE MODE [--port N] [--up-when FILE] [--close-when FILE] [--log FILE]

MODE: ok (every GET answered 200) or hang (connections accepted and never answered).
--port N        listen on N (default: any free port); the port is written to PORTFILE once
                listening.
--up-when FILE  do not listen until FILE exists (until then the port refuses connections).
--close-when F  hang mode: close every held connection once F exists.
--log FILE      one line per request received.
Runs until killed.
"""
import os
import select
import socket
import sys
import time


def main():
    args = sys.argv[1:]
    portfile, mode = args[0], args[1]
    opts = dict(zip(args[2::2], args[3::2]))
    port = int(opts.get("--port", "0"))
    up_when = opts.get("--up-when")
    close_when = opts.get("--close-when")
    log = opts.get("--log")
    while up_when and not os.path.exists(up_when):
        time.sleep(0.01)
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", port))
    srv.listen(16)
    with open(portfile + ".tmp", "w") as f:
        f.write(str(srv.getsockname()[1]))
    os.replace(portfile + ".tmp", portfile)
    held = []
    while True:
        if close_when and held and os.path.exists(close_when):
            for c in held:
                c.close()
            held = []
        ready, _, _ = select.select([srv], [], [], 0.01)
        if not ready:
            continue
        conn, _ = srv.accept()
        if log:
            with open(log, "a") as f:
                f.write("request\n")
        if mode == "hang":
            held.append(conn)
            continue
        conn.settimeout(1)
        try:
            conn.recv(4096)
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok")
        except OSError:
            pass
        conn.close()


if __name__ == "__main__":
    main()
