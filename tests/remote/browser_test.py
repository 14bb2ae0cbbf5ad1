#!/usr/bin/python3
"""The remote pages in a real browser: headless Chromium through chromedriver and Selenium, against
the remote server over the fake backend (remote_page_server). Exits 77 (skipped) when the browser or
Selenium is missing.

    browser_test.py <remote_page_server> [test name ...]
"""

import http.server
import os
import queue
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.request
import zlib

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
SKIP = 77

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select
except ImportError:
    print("selenium is missing: skipped")
    sys.exit(SKIP)


def read_png(data):
    """Width, height and rows of (r, g, b, a) tuples of an 8-bit RGB or RGBA PNG without interlace."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width, height, kind = 8, b"", 0, 0, 0
    while pos < len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if tag == b"IHDR":
            width, height, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and kind in (2, 6) and interlace == 0, "PNG kind %d depth %d" % (kind, depth)
        elif tag == b"IDAT":
            idat += body
        elif tag == b"IEND":
            break
    channels = 4 if kind == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        filt, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if filt == 1:
                line[x] = (line[x] + a) & 255
            elif filt == 2:
                line[x] = (line[x] + b) & 255
            elif filt == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x:x + channels]) + ((255,) if channels == 3 else ())
                     for x in range(0, stride, channels)])
        prev = line
    return width, height, rows


class PageServer:
    """The test server program: what it was told to do, and what the backend was given."""

    def __init__(self, program, args=()):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        self.proc = subprocess.Popen([program] + list(args), stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        ready = self.expect("ready")
        _, port, self.token = ready.split()
        self.port = int(port)
        self.base = "http://127.0.0.1:%d" % self.port

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.strip())

    def tell(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def expect(self, prefix, timeout=10):
        end = time.time() + timeout
        while time.time() < end:
            try:
                line = self.lines.get(timeout=max(0.01, end - time.time()))
            except queue.Empty:
                break
            if line.startswith(prefix):
                return line
        raise AssertionError("the server never said %r" % prefix)

    def picture(self, folder):
        path = os.path.join(folder, "board-%d.png" % time.monotonic_ns())
        self.tell("dump " + path)
        self.expect("dumped")
        with open(path, "rb") as f:
            return read_png(f.read())

    def close(self):
        try:
            self.tell("quit")
            self.proc.wait(timeout=5)
        except Exception:
            self.proc.kill()


def wait_until(fn, timeout=10, what="it"):
    end = time.time() + timeout
    while time.time() < end:
        value = fn()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("waited in vain for " + what)


class BrowserCase(unittest.TestCase):
    """A browser and a server program for the tests of a class."""
    program = None
    server_args = ()

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="fb-remote-browser-")
        cls.server = PageServer(cls.program, cls.server_args)
        options = Options()
        options.binary_location = CHROMIUM
        for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--window-size=1300,900",
                     "--force-device-scale-factor=1", "--user-data-dir=" + os.path.join(cls.folder, "profile")):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        # The browser keeps its caches and settings in the test's folder, not in a home that may not be writable.
        env = dict(os.environ, HOME=cls.folder, XDG_CONFIG_HOME=cls.folder, XDG_CACHE_HOME=cls.folder)
        service = Service(CHROMEDRIVER, env=env)
        cls.driver = webdriver.Chrome(service=service, options=options)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def open(self, path, token=None):
        self.driver.get("%s%s?t=%s" % (self.server.base, path, token or self.server.token))

    def text(self, element_id):
        return self.driver.find_element(By.ID, element_id).text

    def press(self, name):
        return self.driver.find_element(By.CSS_SELECTOR, "[data-press=%s]" % name)

    def frames(self):
        return int(self.driver.execute_script("return document.body.dataset.frames || 0"))

    def mirror_matches(self, picture, scale):
        """Whether a screenshot of the mirror shows the picture at that whole scale, pixel for pixel."""
        shown_width, shown_height, shown = read_png(self.driver.find_element(By.ID, "board").screenshot_as_png)
        width, height, rows = picture
        if (shown_width, shown_height) != (width * scale, height * scale):
            return False
        for y in range(0, height, 3):
            for x in range(0, width, 3):
                want = rows[y][x]
                if want[3] == 0:
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        if shown[y * scale + dy][x * scale + dx][:3] != want[:3]:
                            return False
        return True

    def open_mirror(self):
        """Opens the mirror and returns its scale, checked to be the largest whole one that fits."""
        self.open("/board")
        wait_until(lambda: self.frames() >= 1, what="the first frame")
        left, top, width, height, dpr, inner_width, inner_height = self.driver.execute_script(
            "const r = document.getElementById('board').getBoundingClientRect();"
            "return [r.left, r.top, r.width, r.height, devicePixelRatio, innerWidth, innerHeight];")
        self.assertEqual(dpr, 1)
        scale = min(inner_width // 612, inner_height // 347)
        self.assertGreaterEqual(scale, 2, "the window holds the board twice over")
        self.assertEqual((width, height), (612 * scale, 347 * scale))
        self.assertEqual(left, (inner_width - width) / 2)
        self.assertEqual(top, (inner_height - height) / 2)
        self.assertEqual(self.driver.execute_script(
            "return getComputedStyle(document.getElementById('board')).imageRendering"), "pixelated")
        return scale


class RemotePages(BrowserCase):
    """The pages over the fake backend's picture."""

    def test_controller_steps_the_backend_and_shows_the_new_state(self):
        self.open("/control")
        wait_until(lambda: self.text("row") == "1 / 5", what="the first state")
        self.assertEqual(self.text("route"), "35")
        self.assertEqual(self.text("stop"), "市役所前")
        self.assertNotIn("t=", self.driver.current_url, "the token stays out of the address bar")

        self.press("forward").click()
        self.server.expect("performed forward")
        wait_until(lambda: self.text("row") == "2 / 5", what="the next row")
        self.assertEqual(self.text("stop"), "中央病院")
        self.assertTrue(self.driver.find_element(By.ID, "next").is_displayed())
        cells = self.driver.find_elements(By.CSS_SELECTOR, "#cells .f")
        self.assertEqual(len(cells), 50)
        self.assertEqual(cells[0].text, "20")

        # A control the panel has disabled shows disabled, and pressing it sends nothing.
        self.server.tell("disable forward")
        wait_until(lambda: not self.press("forward").is_enabled(), what="a disabled button")
        self.assertTrue(self.press("back").is_enabled())
        self.press("back").click()
        self.server.expect("performed back")
        wait_until(lambda: self.text("row") == "1 / 5", what="the row back")
        self.server.tell("enable forward")
        wait_until(lambda: self.press("forward").is_enabled(), what="an enabled button")

        # The route entry and リセット.
        route = self.driver.find_element(By.ID, "routeIn")
        route.clear()
        route.send_keys("123")
        section = self.driver.find_element(By.ID, "sectionIn")
        section.clear()
        section.send_keys("3")
        self.driver.find_element(By.ID, "reset").click()
        self.assertEqual(self.server.expect("performed route"), "performed route 123 3")
        wait_until(lambda: self.text("route") == "123", what="the new route")
        self.assertEqual(self.text("row"), "3 / 5")

        # The switches show their state.
        self.press("late_night").click()
        self.server.expect("performed late_night")
        wait_until(lambda: self.press("late_night").get_attribute("aria-pressed") == "true", what="late night on")

    def test_mirror_shows_what_the_backend_paints_at_a_whole_scale(self):
        scale = self.open_mirror()
        wait_until(lambda: self.mirror_matches(self.server.picture(self.folder), scale),
                   what="the mirror to show the board")
        # Scroll steps reach the mirror too.
        frames = self.frames()
        for _ in range(5):
            self.server.tell("scroll 3")
        wait_until(lambda: self.frames() > frames, what="frames of the scroll")
        wait_until(lambda: self.mirror_matches(self.server.picture(self.folder), scale),
                   what="the mirror to follow the scroll")

        # Narrower than the board, as a phone held upright: the board fills the width.
        self.driver.set_window_size(420, 900)
        fills = "const r = document.getElementById('board').getBoundingClientRect(); return [r.width, innerWidth];"
        wait_until(lambda: abs(self.driver.execute_script(fills)[0] - self.driver.execute_script(fills)[1]) < 1,
                   what="the board to fill a narrow window")
        self.driver.set_window_size(1300, 900)

    def test_another_server_of_the_host_gets_no_cookie_that_opens_anything(self):
        # Browsers send a host's cookies to all its ports: a second server on 127.0.0.1 notes them.
        received = []

        class Recorder(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                received.append(self.headers.get_all("Cookie") or [])
                self.send_response(200)
                self.send_header("Content-Type", "text/plain")
                self.end_headers()
                self.wfile.write(b"other")

            def log_message(self, *args):
                pass

        other = http.server.HTTPServer(("127.0.0.1", 0), Recorder)
        threading.Thread(target=other.serve_forever, daemon=True).start()
        try:
            self.open("/control")
            wait_until(lambda: self.text("row") != "", what="the first state")
            self.driver.get("http://127.0.0.1:%d/" % other.server_address[1])
            wait_until(lambda: received, what="the other server's request")
        finally:
            other.shutdown()
            other.server_close()
        pairs = [c.strip().split("=", 1) for header in received[0] for c in header.split(";") if "=" in c]
        name = "fb_remote_%d" % self.server.port
        self.assertIn(name, [k for k, _ in pairs], "the page's cookie is what is under test")
        for key, value in pairs:
            self.assertNotIn(self.server.token, value)
            # Whatever the other server got opens neither the state nor the socket.
            for headers in ({"Cookie": "%s=%s" % (key, value)}, {"Authorization": "Bearer " + value}):
                with self.subTest(key=key, headers=list(headers)):
                    request = urllib.request.Request(self.server.base + "/api/state", headers=headers)
                    with self.assertRaises(urllib.error.HTTPError) as refused:
                        urllib.request.urlopen(request, timeout=5)
                    self.assertEqual(refused.exception.code, 403)
        # The page itself needs no token in the address bar after the first visit.
        self.driver.get(self.server.base + "/control")
        self.assertNotIn("t=", self.driver.current_url)
        wait_until(lambda: self.driver.execute_script("return document.body.dataset.connection") == "ok",
                   what="the socket after a reload")
        wait_until(lambda: self.text("row") != "", what="the state after a reload")

    def test_a_wrong_token_gets_403(self):
        wrong = "0" * 32 if self.server.token != "0" * 32 else "1" * 32
        for path in ("/control", "/board", "/assets/board.js", "/api/state"):
            with self.subTest(path=path):
                with self.assertRaises(urllib.error.HTTPError) as refused:
                    urllib.request.urlopen("%s%s?t=%s" % (self.server.base, path, wrong), timeout=5)
                self.assertEqual(refused.exception.code, 403)
        # In the browser (a fresh cookie-less tab of this profile would still hold the right cookie, so
        # the wrong token in the query is what is refused).
        self.open("/control", token=wrong)
        wait_until(lambda: "開けません" in self.driver.page_source, what="the refusal page")
        self.assertFalse(self.driver.find_elements(By.CSS_SELECTOR, "[data-press]"))


class LibraryAndTrips(BrowserCase):
    """The controller's search of the route library, its trips and the run, over the fake backend."""

    def route_box(self):
        return self.driver.find_element(By.ID, "routeIn").get_attribute("value")

    def found(self):
        return self.driver.find_elements(By.CSS_SELECTOR, "#found button")

    def test_controller_finds_a_route_chooses_a_trip_and_starts_the_run(self):
        self.open("/control")
        wait_until(lambda: self.text("route") == "35", what="the first state")
        # The route box shows the route on the board.
        wait_until(lambda: self.route_box() == "35", what="the route box")

        find = self.driver.find_element(By.ID, "findIn")
        find.send_keys("病院")
        wait_until(lambda: len(self.found()) == 2, what="two routes found")
        texts = [b.text for b in self.found()]
        self.assertIn("病院線", texts[0])
        self.assertIn("山手病院", texts[1])
        self.assertIn("yamate", texts[1], "routes of the same number tell their feeds apart")
        self.found()[1].click()
        self.assertEqual(self.server.expect("performed choose"), "performed choose 36 yamate")
        wait_until(lambda: self.text("route") == "36", what="the chosen route on the board")
        wait_until(lambda: self.route_box() == "36", what="the route box following the board")

        # The route's trips: the chosen one selected; another chosen; then the run.
        trips = lambda: Select(self.driver.find_element(By.ID, "trips"))
        wait_until(lambda: len(trips().options) == 2, what="the trips")
        self.assertEqual(trips().first_selected_option.get_attribute("value"), "t0705")
        self.assertIn("07:05", trips().options[0].text)
        trips().select_by_value("t0805")
        self.assertEqual(self.server.expect("performed trip"), "performed trip t0805")
        wait_until(lambda: trips().first_selected_option.get_attribute("value") == "t0805", what="the new trip")
        self.press("run_start").click()
        self.server.expect("performed run_start")
        wait_until(lambda: self.driver.find_element(By.ID, "flagRun").is_displayed(), what="the run going")

        # Nothing found says so; an emptied box lists nothing.
        find.clear()
        find.send_keys("存在しない停留所")
        wait_until(lambda: self.text("findNote") == "見つかりません。" and not self.found(), what="nothing found")
        find.clear()
        find.send_keys(" ")
        wait_until(lambda: self.text("findNote") == "", what="an empty search")


class RealBoardMirror(BrowserCase):
    """The mirror of a real board window, as the program paints it."""
    server_args = ("--board",)

    def test_mirror_shows_the_board_window_and_its_steps(self):
        scale = self.open_mirror()
        wait_until(lambda: self.mirror_matches(self.server.picture(self.folder), scale),
                   what="the mirror to show the board window")
        frames = self.frames()
        self.server.tell("press forward")
        self.server.expect("performed forward")
        wait_until(lambda: self.frames() > frames, what="frames of the step")
        wait_until(lambda: self.mirror_matches(self.server.picture(self.folder), scale),
                   what="the mirror to show the step")


class RealProgram(BrowserCase):
    """The controller over the real board and panel windows: the same door as the panel's buttons."""
    server_args = ("--program",)

    def test_controller_sets_a_route_steps_it_and_shows_what_the_panel_allows(self):
        self.open("/control")
        wait_until(lambda: self.driver.find_element(By.ID, "status").text == "接続しました", what="the connection")
        # Before a route, the panel's stepping and clear are disabled, and so are the page's.
        wait_until(lambda: not self.press("forward").is_enabled(), what="a disabled データ送り")
        self.assertFalse(self.press("clear").is_enabled())
        self.assertFalse(self.press("run_start").is_enabled(), "this program has no timetable run yet")
        self.assertTrue(self.driver.find_element(By.ID, "reset").is_enabled())

        self.driver.find_element(By.ID, "routeIn").send_keys("35")
        section = self.driver.find_element(By.ID, "sectionIn")
        section.clear()
        section.send_keys("1")
        self.driver.find_element(By.ID, "reset").click()
        self.server.expect("pressed Command1_1")  # the keypad's リセット, key by key as an operator does
        wait_until(lambda: self.text("row") == "1 / 28", what="the sample route's first row")
        self.assertEqual(self.text("stop"), "市立病院前")
        self.assertTrue(self.press("forward").is_enabled())

        self.press("forward").click()
        self.server.expect("pressed Command2_1")
        wait_until(lambda: self.text("row") == "2 / 28", what="the second row")
        self.assertEqual(self.text("stop"), "駅前バスターミナル")
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#cells .f")[0].text, "170")

        # 表示消去 locks the panel's stepping, and the page shows it.
        self.press("clear").click()
        self.server.expect("pressed Check1")
        wait_until(lambda: not self.press("forward").is_enabled(), what="stepping locked by 表示消去")
        self.assertEqual(self.press("clear").get_attribute("aria-pressed"), "true")
        self.press("clear").click()
        wait_until(lambda: self.press("forward").is_enabled(), what="stepping again")
        self.assertEqual(self.text("row"), "2 / 28")

        # A route the folder lacks: the page names it, and the computer has no dialog waiting (the
        # next command is taken).
        route = self.driver.find_element(By.ID, "routeIn")
        route.clear()
        route.send_keys("99999")
        self.driver.find_element(By.ID, "reset").click()
        wait_until(lambda: "99999" in self.text("toast"), what="the missing route named")
        self.press("back").click()
        self.server.expect("pressed Command2_0")
        wait_until(lambda: self.text("row") == "1 / 28", what="the row back")
        wait_until(lambda: self.driver.find_element(By.ID, "routeIn").get_attribute("value") == "35",
                   what="the route box back on the board's route")

    def test_mirror_shows_the_programs_board(self):
        # A short name stands still (the first stop of the sample route, or a blank board before a
        # route), so that a picture and a screenshot taken a moment apart agree.
        self.server.tell("press back")
        scale = self.open_mirror()
        wait_until(lambda: self.mirror_matches(self.server.picture(self.folder), scale),
                   what="the mirror to show the program's board")


if __name__ == "__main__":
    if not (os.path.exists(CHROMIUM) and os.path.exists(CHROMEDRIVER)):
        print("chromium or chromedriver is missing: skipped")
        sys.exit(SKIP)
    BrowserCase.program = sys.argv[1]
    result = unittest.main(argv=[sys.argv[0]] + sys.argv[2:], exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)
