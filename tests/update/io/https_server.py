"""A small HTTPS server on 127.0.0.1 for the update tests.

Usage: https_server.py CERT KEY FOLDER [LOG]
Prints the port it listens on, then serves FOLDER plus a few special paths,
writing the path of each request to LOG, one a line, as it arrives:
  /status/N   answers with status N and no body
  /stall      promises a large body and sends one byte every 0.2 s
  /endless    streams without a length until the client hangs up
  /echo       answers with the request's User-Agent and Cache-Control headers
Every stream stops by itself after a minute.
"""
import http.server
import ssl
import sys
import time
from functools import partial


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.server.request_log:
            with open(self.server.request_log, "a") as log:
                log.write(self.path + "\n")
        if self.path.startswith("/status/"):
            self.send_response(int(self.path.split("/")[2]))
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif self.path == "/stall":
            self.stream(b"x", 0.2, {"Content-Length": "1000000"})
        elif self.path == "/endless":
            self.stream(b"y" * 65536, 0, {})
        elif self.path == "/echo":
            body = "{}|{}".format(self.headers.get("User-Agent"), self.headers.get("Cache-Control")).encode()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        else:
            super().do_GET()

    def stream(self, piece, pause, headers):
        self.send_response(200)
        for name, value in headers.items():
            self.send_header(name, value)
        self.end_headers()
        stop = time.monotonic() + 60
        try:
            while time.monotonic() < stop:
                self.wfile.write(piece)
                self.wfile.flush()
                if pause:
                    time.sleep(pause)
        except OSError:
            pass
        self.close_connection = True


def main():
    cert, key, folder = sys.argv[1:4]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), partial(Handler, directory=folder))
    server.request_log = sys.argv[4] if len(sys.argv) > 4 else None
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
