#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The web page in headless Chromium, as its visitors use it.

- Desktop (1280 x 800): the classic run ends on frame 199, exact through the colour ramp,
  with the rate on row 1 and the canvas at 4:3 with square-edged pixels; a key ends the run,
  and Run again runs it again. With ?fps=100 the page's words differ between the animation,
  the wait after the rate (the rate in them) and the end (the rate still there); the canvas
  does not move meanwhile; the browser's keys (F5, Ctrl+R, Ctrl+L, F11, F12, Tab) and keys
  the demo ignores, dispatched during the animation, are neither cancelled nor taken, the
  demo's own keys are cancelled. Save picture saves the canvas as a PNG; Full screen shows it
  at 4:3 with square-edged pixels.
- Phone (390 x 844, touch) with ?fps=30&loop=1: a tap stops the animation, a second tap ends
  the run, and the words then give the rate, about 30.
- A key pressed while the page loads is the first key the program takes: the run stops
  after frame 0.
- Without WebAssembly, with scripts off, opened as file://, with orbitals.wasm missing (and a
  retry once it is back), with a wrong fps or loop: the page says what is wrong.
- The canvas fits, and stays put, at 320 x 240, 844 x 390 (a phone held sideways) and 3840 x 2160.

Usage: page_test.py PAGE_DIR ORBITALS_CAPTURE [SCREENSHOT_DIR]
With SCREENSHOT_DIR, screenshots of the page at each size go there.
"""

import base64
import functools
import http.server
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

WIDTH, HEIGHT = 320, 200
TEXT_ROWS = 8  # the first text row's cells cover pixel rows 0 to 7
TIMEOUT_SECONDS = 60
RATE = re.compile(r"at (-?[0-9.]+(?:E[+-][0-9]+)?) frames a second")

READ_CANVAS = """
const canvas = document.getElementById("screen");
const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
let text = "";
for (let i = 0; i < data.length; i += 8192) text += String.fromCharCode(...data.subarray(i, i + 8192));
return [canvas.width, canvas.height, btoa(text)];
"""

# Dispatches a key press on the page as the browser would and tells whether the page let
# the browser's own action happen (true) or cancelled it (false).
DISPATCH_KEY = """
const [code, key, modifiers] = arguments;
const event = new KeyboardEvent("keydown", {
  code, key, bubbles: true, cancelable: true,
  ctrlKey: modifiers.includes("ctrl"), shiftKey: modifiers.includes("shift"), altKey: modifiers.includes("alt"),
});
return document.body.dispatchEvent(event);
"""

CANVAS_BOX = """
const box = document.getElementById("screen").getBoundingClientRect();
return [box.left, box.top, box.width, box.height, window.innerWidth, window.innerHeight];
"""


def read_indexed_png(path):
    """Pixels (palette indices, row by row) and palette (RGB triples) of an 8-bit indexed PNG."""
    with open(path, "rb") as file:
        data = file.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    position, palette, compressed = 8, [], b""
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        position += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert (width, height, depth, colour_type, interlace) == (WIDTH, HEIGHT, 8, 3, 0), "unexpected PNG form"
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            compressed += body
    raw = zlib.decompress(compressed)
    pixels, previous = bytearray(), bytearray(WIDTH)
    for row in range(HEIGHT):
        start = row * (WIDTH + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + WIDTH])
        for x in range(WIDTH):
            left = line[x - 1] if x > 0 else 0
            up, up_left = previous[x], previous[x - 1] if x > 0 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                estimate = left + up - up_left
                distances = (abs(estimate - left), abs(estimate - up), abs(estimate - up_left))
                line[x] = (line[x] + (left, up, up_left)[distances.index(min(distances))]) & 0xFF
        pixels += line
        previous = line
    return bytes(pixels), palette


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class SlowModuleHandler(QuietHandler):
    """Serves the WebAssembly module only after a while, as a slow connection would."""

    def do_GET(self):
        if self.path.endswith(".wasm"):
            time.sleep(1.5)
        super().do_GET()


def serve(directory, handler=QuietHandler):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(handler, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def address_of(server):
    return f"http://127.0.0.1:{server.server_address[1]}/"


def start_chromium(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 f"--user-data-dir={profile}", "--window-size=1280,800"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def set_viewport(driver, width, height, touch=False):
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": touch})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": touch, "maxTouchPoints": 5})


def canvas_pixels(driver):
    width, height, encoded = driver.execute_script(READ_CANVAS)
    assert (width, height) == (WIDTH, HEIGHT), f"the canvas's backing store is {width} x {height}"
    return base64.b64decode(encoded)


def rgb_at(rgba, x, y):
    offset = 4 * (y * WIDTH + x)
    return tuple(rgba[offset:offset + 3])


def text_pixels_in_row(rgba, row, colour):
    return sum(1 for x in range(WIDTH) if rgb_at(rgba, x, row) == colour)


def status_text(driver):
    return driver.find_element(By.ID, "status").text


def wait_for_status(driver, text, timeout=TIMEOUT_SECONDS):
    try:
        WebDriverWait(driver, timeout, poll_frequency=0.05).until(lambda _: text in status_text(driver))
    except TimeoutException:
        raise AssertionError(f"the page never said {text!r}; it says {status_text(driver)!r}") from None
    return status_text(driver)


def rate_in(words):
    found = RATE.search(words)
    assert found, f"no rate in the page's words {words!r}"
    return float(found.group(1))


def wait_for_rate(driver, near_white):
    """The canvas once the rate is printed, which happens after the last frame is drawn."""
    found = {}

    def rate_shown(_):
        found["rgba"] = canvas_pixels(driver)
        return text_pixels_in_row(found["rgba"], 1, near_white) > 0

    try:
        WebDriverWait(driver, TIMEOUT_SECONDS, poll_frequency=0.1).until(rate_shown)
    except TimeoutException:
        raise AssertionError(f"no rate on row 1 after {TIMEOUT_SECONDS} s; the page says {status_text(driver)!r}") \
            from None
    return found["rgba"]


def check_shape(driver):
    width, height, rendering = driver.execute_script("""
        const canvas = document.getElementById("screen");
        const box = canvas.getBoundingClientRect();
        return [box.width, box.height, getComputedStyle(canvas).imageRendering];
    """)
    assert abs(width / height - 4 / 3) < 0.01, f"the canvas is shown at {width} x {height}, not 4:3"
    assert width >= 2 * WIDTH, f"the canvas is shown only {width} pixels wide"
    assert rendering == "pixelated", f"the canvas is scaled with image-rendering {rendering!r}"


def check_fits(driver, size):
    left, top, width, height, inner_width, _ = driver.execute_script(CANVAS_BOX)
    assert abs(width / height - 4 / 3) < 0.01, f"at {size} the canvas is shown at {width} x {height}, not 4:3"
    assert left >= 0 and top >= 0 and left + width <= inner_width, \
        f"at {size} the canvas ({left}, {top}, {width} x {height}) is not inside the page's width {inner_width}"
    overflow = driver.execute_script("return document.documentElement.scrollWidth - window.innerWidth")
    assert overflow <= 0, f"at {size} the page is {overflow} px wider than the window"
    return left, top, width, height


def check_picture(rgba, frame, palette, first_row=TEXT_ROWS):
    mismatches = [(x, y) for y in range(first_row, HEIGHT) for x in range(WIDTH)
                  if rgb_at(rgba, x, y) != palette[frame[y * WIDTH + x]]]
    assert not mismatches, f"{len(mismatches)} pixels of rows {first_row}-199 differ from the frame, first {mismatches[0]}"
    assert all(rgba[i + 3] == 255 for i in range(0, len(rgba), 4)), "the canvas is not opaque"


def check_rate_line(rgba, palette):
    near_white, background = palette[255], palette[0]
    stray = [(x, y) for y in range(TEXT_ROWS) for x in range(WIDTH)
             if rgb_at(rgba, x, y) not in (near_white, background)]
    assert not stray, f"rows 0-7 hold colours other than the text's and its background, first {stray[0]}"
    columns = sorted({x // 8 for x in range(WIDTH) if rgb_at(rgba, x, 1) == near_white})
    assert columns and columns[0] >= 1, f"the rate's first cell is its sign position, blank: text in cells {columns}"
    assert len(columns) >= 2, f"the rate shows in too few cells: {columns}"


def tap_picture(driver):
    left, top, width, height, _, _ = driver.execute_script(CANVAS_BOX)
    point = {"x": left + width / 2, "y": top + height / 2}
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [point]})
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


# Catches the link the page clicks to save the picture, and gives what it would save: the
# file's name, the picture's size, and whether its pixels are the canvas's.
SAVE_PICTURE = """
const done = arguments[arguments.length - 1];
const click = HTMLAnchorElement.prototype.click;
HTMLAnchorElement.prototype.click = function () {
  HTMLAnchorElement.prototype.click = click;
  const name = this.download;
  const image = new Image();
  image.onload = () => {
    const copy = document.createElement("canvas");
    copy.width = image.width;
    copy.height = image.height;
    const context = copy.getContext("2d");
    context.drawImage(image, 0, 0);
    const saved = context.getImageData(0, 0, copy.width, copy.height).data;
    const shown = document.getElementById("screen").getContext("2d").getImageData(0, 0, 320, 200).data;
    done([name, image.width, image.height, saved.length === shown.length && saved.every((v, i) => v === shown[i])]);
  };
  image.onerror = () => done([name, 0, 0, false]);
  image.src = this.href;
};
document.getElementById("save").click();
"""

# Notes what the full screen shows once the page has gone to it.
WATCH_FULL_SCREEN = """
window.fullScreenShown = null;
document.addEventListener("fullscreenchange", () => {
  const canvas = document.getElementById("screen");
  const box = canvas.getBoundingClientRect();
  window.fullScreenShown = [document.fullscreenElement ? document.fullscreenElement.id : null, box.width, box.height,
                            window.innerWidth, window.innerHeight, getComputedStyle(canvas).imageRendering];
}, { once: true });
"""


def check_controls(driver):
    """Save picture gives the canvas as orbitals.png; Full screen shows it at 4:3, pixelated."""
    name, width, height, same = driver.execute_async_script(SAVE_PICTURE)
    assert (name, width, height) == ("orbitals.png", WIDTH, HEIGHT), f"the picture saved is {name}, {width} x {height}"
    assert same, "the picture saved is not the canvas's"
    driver.execute_script(WATCH_FULL_SCREEN)
    driver.find_element(By.ID, "full-screen").click()  # a user's click: a script may not ask for it
    WebDriverWait(driver, TIMEOUT_SECONDS).until(lambda _: driver.execute_script("return window.fullScreenShown"))
    element, width, height, screen_width, screen_height, rendering = driver.execute_script(
        "return window.fullScreenShown")
    driver.execute_async_script("document.exitFullscreen().then(arguments[0])")
    assert element == "stage", f"Full screen showed {element!r}"
    assert abs(width / height - 4 / 3) < 0.01 and rendering == "pixelated", \
        f"on the full screen the picture is {width} x {height}, {rendering}"
    assert abs(height - screen_height) < 1 and width <= screen_width, \
        f"on a {screen_width} x {screen_height} screen the picture is {width} x {height}"


def screenshot(driver, directory, name):
    if directory:
        driver.save_screenshot(os.path.join(directory, f"{name}.png"))


def check_classic_run(driver, address, frame199, palette, screenshots):
    set_viewport(driver, 1280, 800)
    driver.get(address)
    rgba = wait_for_rate(driver, palette[255])
    check_picture(rgba, frame199, palette)
    check_rate_line(rgba, palette)
    check_shape(driver)
    words = wait_for_status(driver, "frames a second")
    assert "ended" not in words, f"the page says the run ended before a key: {words!r}"
    screenshot(driver, screenshots, "1280x800-rate")
    again = driver.find_element(By.ID, "again")
    assert not again.is_enabled(), "Run again is offered before the run has ended"
    ActionChains(driver).send_keys("x").perform()
    wait_for_status(driver, "The run has ended at")
    assert again.is_displayed() and again.is_enabled(), "the page offers no run again"
    assert text_pixels_in_row(canvas_pixels(driver), 1, palette[255]) == 0, "the picture stayed"
    screenshot(driver, screenshots, "1280x800-ended")
    again.click()
    check_picture(wait_for_rate(driver, palette[255]), frame199, palette)


def check_words_and_keys(driver, address, frame199, palette):
    """?fps=100: 2 s of animation, long enough to read the words and dispatch keys meanwhile."""
    set_viewport(driver, 1280, 800)
    driver.get(f"{address}?fps=100")
    loading_box = driver.execute_script(CANVAS_BOX)
    animating = wait_for_status(driver, "To stop it")
    for code, key, modifiers in (("F5", "F5", ""), ("KeyR", "r", "ctrl"), ("KeyL", "l", "ctrl"),
                                 ("F11", "F11", ""), ("F12", "F12", ""), ("Tab", "Tab", ""),
                                 ("Tab", "Tab", "shift"), ("ShiftLeft", "Shift", "shift"),
                                 ("Enter", "Enter", "alt"), ("Pause", "Pause", "")):
        allowed = driver.execute_script(DISPATCH_KEY, code, key, modifiers)
        assert allowed, f"{modifiers}+{code} was cancelled during the run"
    assert "To stop it" in status_text(driver), \
        f"the browser's keys or ignored keys ended the animation: {status_text(driver)!r}"
    running_box = driver.execute_script(CANVAS_BOX)

    waiting = wait_for_status(driver, "Press a key or tap the picture to end the run")
    rate = rate_in(waiting)
    assert 80 <= rate <= 101, f"at ?fps=100 the rate is {rate}"
    check_picture(canvas_pixels(driver), frame199, palette)
    waiting_box = driver.execute_script(CANVAS_BOX)
    check_controls(driver)
    assert not driver.execute_script(DISPATCH_KEY, "IntlBackslash", "\\", ""), \
        "the ISO keyboard's backslash key, which ends the wait, was not cancelled"
    ended = wait_for_status(driver, "The run has ended")
    assert rate_in(ended) == rate, f"after the last key the words {ended!r} lost the rate {rate}"
    ended_box = driver.execute_script(CANVAS_BOX)

    assert len({animating, waiting, ended}) == 3, f"the words do not follow the run: {animating!r}, {waiting!r}, {ended!r}"
    boxes = {tuple(box) for box in (loading_box, running_box, waiting_box, ended_box)}
    assert len(boxes) == 1, f"the canvas moved while the run went on: {boxes}"


def check_phone(driver, address, screenshots):
    set_viewport(driver, 390, 844, touch=True)
    driver.get(f"{address}?fps=30&loop=1")
    wait_for_status(driver, "round and round")
    time.sleep(1.5)
    screenshot(driver, screenshots, "390x844-running")
    tap_picture(driver)
    waiting = wait_for_status(driver, "to end the run")
    screenshot(driver, screenshots, "390x844-rate")
    tap_picture(driver)
    ended = wait_for_status(driver, "The run has ended")
    rate = rate_in(ended)
    assert 25 <= rate <= 31, f"at ?fps=30 a tap ended the run at {rate} frames a second"
    assert rate_in(waiting) == rate
    check_fits(driver, "390 x 844")
    left, right = driver.execute_script("""
        const box = document.getElementById("status").getBoundingClientRect();
        return [box.left, window.innerWidth - box.right];
    """)
    assert left >= 8 and right >= 8, f"the words touch the screen's edges ({left}, {right} px left)"
    screenshot(driver, screenshots, "390x844-ended")
    tap_picture(driver)
    wait_for_status(driver, "round and round")


def check_key_typed_ahead(driver, page_dir, frame0, palette):
    server = serve(page_dir, SlowModuleHandler)
    try:
        set_viewport(driver, 1280, 800)
        driver.get(address_of(server))
        wait_for_status(driver, "Loading")
        ActionChains(driver).send_keys("k").perform()
        # No frames counted, maybe no time gone either: a rate of 0, or the report "Overflow".
        words = wait_for_status(driver, "Press a key or tap the picture to end")
        assert "0 frames a second" in words or "Overflow" in words, f"the key typed ahead did not stop frame 0: {words!r}"
        # The rate's line, or the report's three lines, above; frame 0 below.
        check_picture(canvas_pixels(driver), frame0, palette, first_row=5 * TEXT_ROWS)
    finally:
        server.shutdown()


def check_failures(driver, address, page_dir, scratch):
    set_viewport(driver, 1280, 800)
    driver.get(f"{address}?fps=0")
    wait_for_status(driver, "fps must be a whole number")
    driver.get(f"{address}?loop=2")
    wait_for_status(driver, 'loop must be 1 (round and round) or 0 (once), not "2"')
    time.sleep(0.5)
    assert all(byte == 0 for byte in canvas_pixels(driver)), "the demo started with a wrong loop"

    hidden = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": "delete window.WebAssembly;"})
    try:
        driver.get(address)
        wait_for_status(driver, "it has no WebAssembly")
    finally:
        driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": hidden["identifier"]})

    driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
    try:
        driver.get(address)
        words = driver.find_element(By.ID, "no-script").text
        assert "allow JavaScript" in words, f"with scripts off the page says {words!r}"
        assert not driver.find_element(By.ID, "status").is_displayed(), "with scripts off the page says it loads"
    finally:
        driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})

    driver.get(f"file://{os.path.abspath(page_dir)}/index.html")
    words = wait_for_status(driver, "file://")
    assert "over HTTP" in words and "scripts/web.sh" in words, f"opened as a file, the page says {words!r}"

    incomplete = os.path.join(scratch, "incomplete")
    shutil.copytree(page_dir, incomplete)
    os.rename(os.path.join(incomplete, "orbitals.wasm"), os.path.join(scratch, "orbitals.wasm"))
    server = serve(incomplete)
    try:
        driver.get(address_of(server))
        wait_for_status(driver, "orbitals.wasm is missing from the server (HTTP 404)")
        retry = driver.find_element(By.ID, "again")
        assert retry.is_enabled() and retry.text == "Try again", f"no retry offered: {retry.text!r}"
        shutil.copy(os.path.join(scratch, "orbitals.wasm"), incomplete)
        retry.click()
        wait_for_status(driver, "To stop it")
    finally:
        server.shutdown()


def check_sizes(driver, address, screenshots):
    for width, height in ((320, 240), (844, 390), (3840, 2160)):
        size = f"{width} x {height}"
        set_viewport(driver, width, height)
        driver.get(address)
        running = check_fits(driver, size)
        wait_for_status(driver, "to end the run")
        screenshot(driver, screenshots, f"{width}x{height}-rate")
        ActionChains(driver).send_keys(" ").perform()
        wait_for_status(driver, "The run has ended")
        ended = check_fits(driver, size)
        assert running == ended, f"at {size} the canvas moved at the end: {running} then {ended}"
        screenshot(driver, screenshots, f"{width}x{height}-ended")


def frame_of(capture, number, scratch):
    png = os.path.join(scratch, f"frame{number}.png")
    subprocess.run([capture, "--png", png, "--frame", str(number)], check=True)
    return read_indexed_png(png)


def main():
    page_dir, capture = sys.argv[1], sys.argv[2]
    screenshots = sys.argv[3] if len(sys.argv) > 3 else None
    with tempfile.TemporaryDirectory() as scratch:
        frame199, palette = frame_of(capture, 199, scratch)
        frame0, _ = frame_of(capture, 0, scratch)
        server = serve(page_dir)
        driver = start_chromium(os.path.join(scratch, "profile"))
        try:
            address = address_of(server)
            check_classic_run(driver, address, frame199, palette, screenshots)
            check_words_and_keys(driver, address, frame199, palette)
            check_phone(driver, address, screenshots)
            check_key_typed_ahead(driver, page_dir, frame0, palette)
            check_failures(driver, address, page_dir, scratch)
            check_sizes(driver, address, screenshots)
        finally:
            driver.quit()
            server.shutdown()
    print("the classic run, the words, the keys, the phone's taps, a key typed ahead, the failures and the sizes:"
          " as expected")


if __name__ == "__main__":
    main()
