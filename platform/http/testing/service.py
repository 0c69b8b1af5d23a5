#!/usr/bin/env python3
"""Scripted local servers for the HTTPS client's tests, on 127.0.0.1 only.

  service.py https ROUTES LOG --cert C --key K [--client-ca CA] [--max-tls 1.1]
  service.py https ROUTES LOG --plain [--port N]
  service.py connect LOG [--user U --password P]
  service.py socks5 LOG [--user U --password P]

Each prints "PORT <n>" once listening. The HTTPS server answers from ROUTES, a JSON object
{"METHOD /path": [answer, ...]} (answers are taken in turn, the last one repeats; an answer is
{"status", "type", "body", "size", "delay", "truncate", "headers"}); it appends one JSON line per
request to LOG: method, path, query, headers, body, the client's subject. ROUTES is read again on
every request, so a test may rewrite it between exchanges. The proxies log each tunnel they open.
"""
import argparse, base64, json, os, select, socket, ssl, struct, sys, threading, time, urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

lock = threading.Lock()
served = {}


def log(path, entry):
    with lock:
        with open(path, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")


def https(args):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *a):
            pass

        def handle_any(self):
            parsed = urllib.parse.urlsplit(self.path)
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length else b""
            subject = ""
            cert = self.connection.getpeercert() if hasattr(self.connection, "getpeercert") else None
            if cert:
                subject = ",".join("%s=%s" % kv for rdn in cert.get("subject", ()) for kv in rdn)
            log(args.log, {"method": self.command, "path": parsed.path, "query": parsed.query,
                           "headers": {k: v for k, v in self.headers.items()},
                           "body": base64.b64encode(body).decode(), "subject": subject})
            with open(args.routes, encoding="utf-8") as f:
                routes = json.load(f)
            key = "%s %s" % (self.command, parsed.path)
            answers = routes.get(key) or routes.get("%s *" % self.command) or [{"status": 404, "body": "absent"}]
            with lock:
                n = served.get(key, 0)
                served[key] = n + 1
            answer = answers[min(n, len(answers) - 1)]
            time.sleep(answer.get("delay", 0))
            if "body_b64" in answer:
                payload = base64.b64decode(answer["body_b64"])
            elif "size" in answer:
                payload = b"x" * answer["size"]
            else:
                payload = answer.get("body", "").encode("utf-8")
            self.send_response(answer.get("status", 200))
            self.send_header("Content-Type", answer.get("type", "application/xml"))
            declared = len(payload) + (1000 if answer.get("truncate") else 0)
            self.send_header("Content-Length", str(declared))
            for k, v in answer.get("headers", {}).items():
                self.send_header(k, v)
            self.end_headers()
            self.wfile.write(payload)
            self.wfile.flush()
            if answer.get("truncate"):
                self.close_connection = True

        do_GET = do_POST = do_PUT = do_DELETE = handle_any

    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    if args.plain:
        print("PORT %d" % server.server_address[1], flush=True)
        server.serve_forever()
        return
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(args.cert, args.key)
    if args.client_ca:
        ctx.verify_mode = ssl.CERT_REQUIRED
        ctx.load_verify_locations(args.client_ca)
    if args.max_tls == "1.1":
        ctx.minimum_version = ssl.TLSVersion.TLSv1
        ctx.maximum_version = ssl.TLSVersion.TLSv1_1
        try:
            ctx.set_ciphers("DEFAULT:@SECLEVEL=0")
        except ssl.SSLError:
            pass
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


def pipe(a, b):
    socks = [a, b]
    try:
        while True:
            r, _, _ = select.select(socks, [], [], 60)
            if not r:
                return
            for s in r:
                data = s.recv(65536)
                if not data:
                    return
                (b if s is a else a).sendall(data)
    except OSError:
        pass
    finally:
        a.close()
        b.close()


def serve_tcp(handler):
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(16)
    print("PORT %d" % srv.getsockname()[1], flush=True)
    while True:
        conn, _ = srv.accept()
        threading.Thread(target=handler, args=(conn,), daemon=True).start()


def connect(args):
    def handle(conn):
        # A client that is asked for credentials sends them again on the same connection.
        for _ in range(3):
            if not handle_one(conn):
                return
        conn.close()

    def handle_one(conn):
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = conn.recv(4096)
            if not chunk:
                conn.close()
                return False
            data += chunk
        head = data.split(b"\r\n\r\n", 1)[0].decode("latin-1").split("\r\n")
        method, target = head[0].split(" ")[:2]
        headers = dict(l.split(": ", 1) for l in head[1:] if ": " in l)
        auth = headers.get("Proxy-Authorization", "")
        ok = True
        if args.user:
            want = "Basic " + base64.b64encode(("%s:%s" % (args.user, args.password)).encode()).decode()
            ok = auth == want
        log(args.log, {"proxy": "connect", "method": method, "target": target, "authorised": ok})
        if method != "CONNECT" or not ok:
            conn.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"t\"\r\n"
                         b"Content-Length: 0\r\n\r\n")
            return True
        host, port = target.rsplit(":", 1)
        if host != "127.0.0.1":
            conn.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
            conn.close()
            return False
        up = socket.create_connection((host, int(port)))
        conn.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
        pipe(conn, up)
        return False

    serve_tcp(handle)


def socks5(args):
    def recvn(s, n):
        data = b""
        while len(data) < n:
            chunk = s.recv(n - len(data))
            if not chunk:
                raise OSError("closed")
            data += chunk
        return data

    def handle(conn):
        try:
            ver, nmethods = recvn(conn, 2)
            methods = recvn(conn, nmethods)
            want = 2 if args.user else 0
            if ver != 5 or want not in methods:
                conn.sendall(b"\x05\xff")
                return
            conn.sendall(bytes([5, want]))
            authorised = True
            if want == 2:
                _, ulen = recvn(conn, 2)
                user = recvn(conn, ulen).decode()
                (plen,) = recvn(conn, 1)
                password = recvn(conn, plen).decode()
                authorised = user == args.user and password == args.password
                conn.sendall(b"\x01\x00" if authorised else b"\x01\x01")
                if not authorised:
                    log(args.log, {"proxy": "socks5", "authorised": False})
                    return
            _, cmd, _, atyp = recvn(conn, 4)
            if atyp == 1:
                host = socket.inet_ntoa(recvn(conn, 4))
            elif atyp == 3:
                (n,) = recvn(conn, 1)
                host = recvn(conn, n).decode()
            else:
                return
            (port,) = struct.unpack(">H", recvn(conn, 2))
            log(args.log, {"proxy": "socks5", "target": "%s:%d" % (host, port), "authorised": authorised})
            if cmd != 1 or host not in ("127.0.0.1", "localhost"):
                conn.sendall(b"\x05\x02\x00\x01\x00\x00\x00\x00\x00\x00")
                return
            up = socket.create_connection(("127.0.0.1", port))
            conn.sendall(b"\x05\x00\x00\x01\x7f\x00\x00\x01" + struct.pack(">H", port))
            pipe(conn, up)
        except OSError:
            pass
        finally:
            try:
                conn.close()
            except OSError:
                pass

    serve_tcp(handle)


def main():
    p = argparse.ArgumentParser()
    sub = p.add_subparsers(dest="mode", required=True)
    h = sub.add_parser("https")
    h.add_argument("routes")
    h.add_argument("log")
    h.add_argument("--cert")
    h.add_argument("--key")
    h.add_argument("--port", type=int, default=0)
    h.add_argument("--client-ca")
    h.add_argument("--max-tls")
    h.add_argument("--plain", action="store_true")
    for name in ("connect", "socks5"):
        s = sub.add_parser(name)
        s.add_argument("log")
        s.add_argument("--user")
        s.add_argument("--password")
    args = p.parse_args()
    if args.mode == "https" and not args.plain and not (args.cert and args.key):
        p.error("https needs --cert and --key")
    {"https": https, "connect": connect, "socks5": socks5}[args.mode](args)


if __name__ == "__main__":
    main()
