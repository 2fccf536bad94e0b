#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The web page in headless Chromium, as a visitor sees it.

Serves the built page on 127.0.0.1, loads it, and once the animation has ended reads the
canvas: rows 8 to 199 must be frame 199 exactly, through the colour ramp, and row 1 must carry
the frame rate in near-white text; the canvas must be shown at 4:3 with square-edged pixels. Then a key must end the run, the page must say so and offer
to run again, and running again must show the rate once more.

With ?fps=20&loop=1 the animation must still run after a second, a key must stop it with the
rate shown, and another key end the run; a wrong fps must keep the demo from starting.

Usage: page_test.py PAGE_DIR ORBITALS_CAPTURE [SCREENSHOT.png]
"""

import base64
import functools
import http.server
import os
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

READ_CANVAS = """
const canvas = document.getElementById("screen");
const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
let text = "";
for (let i = 0; i < data.length; i += 8192) text += String.fromCharCode(...data.subarray(i, i + 8192));
return [canvas.width, canvas.height, btoa(text)];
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


def serve(directory):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(QuietHandler, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def start_chromium(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 f"--user-data-dir={profile}", "--window-size=1024,768"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def canvas_pixels(driver):
    width, height, encoded = driver.execute_script(READ_CANVAS)
    assert (width, height) == (WIDTH, HEIGHT), f"the canvas's backing store is {width} x {height}"
    return base64.b64decode(encoded)


def rgb_at(rgba, x, y):
    offset = 4 * (y * WIDTH + x)
    return tuple(rgba[offset:offset + 3])


def text_pixels_in_row(rgba, row, colour):
    return sum(1 for x in range(WIDTH) if rgb_at(rgba, x, row) == colour)


def wait_for_rate(driver, near_white):
    """The canvas once the rate is printed, which happens after the last frame is drawn."""
    found = {}

    def rate_shown(_):
        found["rgba"] = canvas_pixels(driver)
        return text_pixels_in_row(found["rgba"], 1, near_white) > 0

    try:
        WebDriverWait(driver, TIMEOUT_SECONDS, poll_frequency=0.1).until(rate_shown)
    except TimeoutException:
        status = driver.find_element(By.ID, "status").text
        raise AssertionError(f"no rate on row 1 after {TIMEOUT_SECONDS} s; the page says {status!r}") from None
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


def check_picture(rgba, frame, palette):
    near_white, background = palette[255], palette[0]
    mismatches = [(x, y) for y in range(TEXT_ROWS, HEIGHT) for x in range(WIDTH)
                  if rgb_at(rgba, x, y) != palette[frame[y * WIDTH + x]]]
    assert not mismatches, f"{len(mismatches)} pixels of rows 8-199 differ from frame 199, first {mismatches[0]}"
    assert all(rgba[i + 3] == 255 for i in range(0, len(rgba), 4)), "the canvas is not opaque"
    stray = [(x, y) for y in range(TEXT_ROWS) for x in range(WIDTH)
             if rgb_at(rgba, x, y) not in (near_white, background)]
    assert not stray, f"rows 0-7 hold colours other than the text's and its background, first {stray[0]}"
    columns = sorted({x // 8 for x in range(WIDTH) if rgb_at(rgba, x, 1) == near_white})
    assert columns and columns[0] >= 1, f"the rate's first cell is its sign position, blank: text in cells {columns}"
    assert len(columns) >= 2, f"the rate shows in too few cells: {columns}"


def status_text(driver):
    return driver.find_element(By.ID, "status").text


def wait_for_status(driver, text):
    try:
        WebDriverWait(driver, TIMEOUT_SECONDS).until(lambda _: text in status_text(driver))
    except TimeoutException:
        raise AssertionError(f"the page never said {text!r}; it says {status_text(driver)!r}") from None


def check_classic_run(driver, address, frame, palette, screenshot):
    driver.get(address)
    rgba = wait_for_rate(driver, palette[255])
    check_picture(rgba, frame, palette)
    check_shape(driver)
    if screenshot:
        driver.save_screenshot(screenshot)
    again = driver.find_element(By.ID, "again")
    assert "ended" not in status_text(driver), f"the page says the run ended before a key: {status_text(driver)!r}"
    ActionChains(driver).send_keys("x").perform()
    wait_for_status(driver, "The run has ended.")
    assert again.is_displayed(), "the page offers no run again"
    assert text_pixels_in_row(canvas_pixels(driver), 1, palette[255]) == 0, "the picture stayed"
    again.click()
    check_picture(wait_for_rate(driver, palette[255]), frame, palette)


def check_watch_mode(driver, address, palette):
    driver.get(f"{address}?fps=20&loop=1")
    time.sleep(1)
    rgba = canvas_pixels(driver)
    assert text_pixels_in_row(rgba, 1, palette[255]) == 0, "at 20 frames a second, round and round, the run ended"
    assert any(rgb_at(rgba, x, y) != palette[0] for y in range(TEXT_ROWS, HEIGHT) for x in range(WIDTH)), \
        "nothing is drawn a second into the watch mode"
    ActionChains(driver).send_keys(" ").perform()
    wait_for_rate(driver, palette[255])
    ActionChains(driver).send_keys(" ").perform()
    wait_for_status(driver, "The run has ended.")

    driver.get(f"{address}?fps=0")
    wait_for_status(driver, "fps must be a whole number")
    time.sleep(0.5)
    assert all(byte == 0 for byte in canvas_pixels(driver)), "the demo started with a wrong fps"


def main():
    page_dir, capture = sys.argv[1], sys.argv[2]
    screenshot = sys.argv[3] if len(sys.argv) > 3 else None
    with tempfile.TemporaryDirectory() as scratch:
        png = os.path.join(scratch, "frame199.png")
        subprocess.run([capture, "--png", png, "--frame", "199"], check=True)
        frame, palette = read_indexed_png(png)
        server = serve(page_dir)
        driver = start_chromium(os.path.join(scratch, "profile"))
        try:
            address = f"http://127.0.0.1:{server.server_address[1]}/"
            check_classic_run(driver, address, frame, palette, screenshot)
            check_watch_mode(driver, address, palette)
        finally:
            driver.quit()
            server.shutdown()
    print("frame 199, the rate, the key that ends the run, the run again and the watch mode: as expected")


if __name__ == "__main__":
    main()
