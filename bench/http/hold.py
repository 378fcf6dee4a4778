#!/usr/bin/env python3
"""Holds N keep-alive connections open to a server: each sends one request, reads its reply and
then idles; one the server closes is opened again. Prints how many are open every few seconds
until killed."""
import selectors
import socket
import sys
import time

port, count = int(sys.argv[1]), int(sys.argv[2])
request = b"GET /healthz HTTP/1.1\r\nHost: bench\r\n\r\n"
sel = selectors.DefaultSelector()
opened = 0


def open_one():
    global opened
    s = socket.socket()
    s.setblocking(False)
    try:
        s.connect(("127.0.0.1", port))
    except BlockingIOError:
        pass
    sel.register(s, selectors.EVENT_WRITE, {"sent": False})
    opened += 1


for _ in range(count):
    open_one()
last = time.time()
while True:
    for key, _ in sel.select(timeout=1):
        s, state = key.fileobj, key.data
        if not state["sent"]:
            try:
                s.send(request)
                state["sent"] = True
                sel.modify(s, selectors.EVENT_READ, state)
            except OSError:
                sel.unregister(s)
                s.close()
                opened -= 1
                open_one()
            continue
        try:
            data = s.recv(65536)
        except OSError:
            data = b""
        if not data:
            sel.unregister(s)
            s.close()
            opened -= 1
            open_one()
    if time.time() - last > 5:
        print(f"open: {len(sel.get_map())}", flush=True)
        last = time.time()
