// SPDX-License-Identifier: MIT
// The page around the demo: loads the program and runs it on the canvas as soon as the page
// has loaded, each run in a fresh instance of it; keeps the keys pressed meanwhile for it;
// turns a tap or click on the picture into a key; says in words how the run goes; offers to
// run it again, to show it on the full screen and to save the picture.
//
// The address may ask for the watch mode as the program's options do: ?fps=N for at most N
// frames a second (1 to 1000), &loop=1 to start again at frame 0 after the last frame.
"use strict";

const canvas = document.getElementById("screen");
const stage = document.getElementById("stage");
const statusLine = document.getElementById("status");
const runAgain = document.getElementById("again");
const fullScreen = document.getElementById("full-screen");
const savePicture = document.getElementById("save");

const kMostFramesPerSecond = 1000;
// A tap on the picture presses the space bar: a character key, which stops the animation,
// ends the wait after the rate and the error report's prompt alike.
const kTapCode = "Space";
// The smallest module with a SIMD instruction: the demo's renderer needs SIMD.
const kSimdProbe = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b, 0x03, 0x02, 0x01, 0x00,
  0x0a, 0x16, 0x01, 0x14, 0x00, 0xfd, 0x0c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
  0x00, 0x00, 0x00, 0x00, 0x0b,
]);

// The watch mode the address asks for, or a message saying what is wrong with it.
function watchModeOf(address) {
  const parameters = new URL(address).searchParams;
  const watchMode = { framesPerSecond: 0, loop: false };
  const fps = parameters.get("fps");
  if (fps !== null) {
    const framesPerSecond = /^[0-9]+$/.test(fps) ? Number(fps) : NaN;
    if (!(framesPerSecond >= 1 && framesPerSecond <= kMostFramesPerSecond)) {
      return { error: `fps must be a whole number of frames a second from 1 to ${kMostFramesPerSecond}, not "${fps}".` };
    }
    watchMode.framesPerSecond = framesPerSecond;
  }
  const loop = parameters.get("loop");
  if (loop !== null) {
    if (loop !== "0" && loop !== "1") {
      return { error: `loop must be 1 (round and round) or 0 (once), not "${loop}".` };
    }
    watchMode.loop = loop === "1";
  }
  return { watchMode };
}

// A failure the page can only report: `retry` when trying again may help.
class LoadFailure extends Error {
  constructor(message, retry) {
    super(message);
    this.retry = retry;
  }
}

function requireWebAssembly() {
  if (typeof WebAssembly !== "object") {
    throw new LoadFailure("This browser cannot run the demo: it has no WebAssembly, or it is switched off.", false);
  }
  if (!WebAssembly.validate(kSimdProbe)) {
    throw new LoadFailure(
      "This browser cannot run the demo: its WebAssembly lacks SIMD (Chrome 91, Firefox 89, Safari 16.4 or later have it).",
      false);
  }
  if (window.location.protocol === "file:") {
    throw new LoadFailure(
      "Opened from the disk (file://), the page may not load the demo's program. Serve the page's folder over " +
      "HTTP instead: scripts/web.sh builds it and serves it on http://127.0.0.1:8000/.", false);
  }
}

// Why `name` did not come from the server, as far as the browser tells.
async function missingFile(name) {
  try {
    const response = await fetch(name, { method: "HEAD", cache: "no-store" });
    if (!response.ok) return `${name} is missing from the server (HTTP ${response.status}).`;
    return `${name} came from the server but could not be used.`;
  } catch (error) {
    return `The page could not fetch ${name} from the server (${error.message}).`;
  }
}

function loadScript(name) {
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = name;
    script.onload = () => resolve();
    script.onerror = async () => {
      script.remove();
      reject(new LoadFailure(await missingFile(name), true));
    };
    document.body.append(script);
  });
}

async function fetchBinary(name) {
  let response;
  try {
    response = await fetch(name);
  } catch (error) {
    throw new LoadFailure(`The page could not fetch ${name} from the server (${error.message}).`, true);
  }
  if (!response.ok) throw new LoadFailure(`${name} is missing from the server (HTTP ${response.status}).`, true);
  return response.arrayBuffer();
}

// The program's script and module, loaded once for every run.
let programLoad = null;

function loadProgram() {
  if (!programLoad) {
    programLoad = (async () => {
      requireWebAssembly();
      const [, wasm] = await Promise.all([
        typeof createOrbitals === "function" ? null : loadScript("orbitals.js"),
        fetchBinary("orbitals.wasm"),
      ]);
      if (typeof createOrbitals !== "function") {
        throw new LoadFailure("orbitals.js is damaged: it does not start the demo.", true);
      }
      if (!WebAssembly.validate(new Uint8Array(wasm))) {
        throw new LoadFailure("orbitals.wasm is damaged: it is not a WebAssembly module.", true);
      }
      return wasm;
    })();
    programLoad.catch(() => { programLoad = null; });
  }
  return programLoad;
}

// The keys and taps for the program, as page_events.h describes them: presses waiting to be
// taken, its wait for one, and which presses it takes.
const input = { presses: [], wake: null, takes: null };

// idle (before the first run), loading, running, waiting (after the rate), reporting (an
// error report), ended, failed
let phase = "idle";
let watchMode = null;
let rate = "";
let report = "";

function say(words) {
  statusLine.textContent = words;
}

function showPhase(next) {
  phase = next;
  const showing = phase === "running" || phase === "waiting" || phase === "reporting";
  savePicture.disabled = !showing;
  runAgain.disabled = phase !== "ended";
}

function modifierBits(event) {
  return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
         (event.getModifierState("CapsLock") ? 8 : 0) | (event.getModifierState("NumLock") ? 16 : 0);
}

function takenByProgram(code, modifiers) {
  const mask = input.takes ? input.takes.get(code) : undefined;
  return mask !== undefined && ((mask >>> modifiers) & 1) === 1;
}

function handOver(press) {
  input.presses.push(press);
  if (input.wake) input.wake();
}

function keyPressed(event) {
  if (event.metaKey) return;
  const press = { code: event.code, modifiers: modifierBits(event) };
  const taken = takenByProgram(press.code, press.modifiers);
  if (phase === "loading" || phase === "running" || phase === "waiting" || phase === "reporting") {
    // While the first run loads, which keys the program takes is not known yet.
    if (taken) event.preventDefault();
    handOver(press);
  } else if (phase === "ended" && taken && !event.repeat) {
    event.preventDefault();
    start();
  }
}

function picturePressed(event) {
  if (!event.isPrimary || event.button !== 0) return;
  event.preventDefault();
  if (phase === "ended") {
    start();
  } else if (phase !== "failed") {
    handOver({ code: kTapCode, modifiers: 0 });
  }
}

const kHowToRunAgain = "To run it again, press a key, tap the picture or choose Run again.";

function runStateChanged(state, text) {
  if (state === "running") {
    showPhase("running");
    say(watchMode.loop
      ? "The animation runs round and round. To stop it, press a key or tap the picture."
      : "The animation is running. To stop it, press a key or tap the picture.");
  } else if (state === "waiting") {
    showPhase("waiting");
    rate = text;
    say(`The animation is over at ${rate} frames a second. Press a key or tap the picture to end the run.`);
  } else if (state === "reporting") {
    showPhase("reporting");
    report = text;
    say(`The run has stopped on an error: ${report}. Press a key or tap the picture to end it.`);
  } else if (state === "ended") {
    if (text) report = text;
    input.presses.length = 0;
    input.wake = null;
    showPhase("ended");
    if (report) {
      say(`The run has ended on an error: ${report}. ${kHowToRunAgain}`);
    } else if (rate) {
      say(`The run has ended at ${rate} frames a second. ${kHowToRunAgain}`);
    } else {
      say(`The run has ended. ${kHowToRunAgain}`);
    }
  }
}

function fail(error) {
  showPhase("failed");
  const retry = error instanceof LoadFailure ? error.retry : true;
  say(error instanceof LoadFailure ? error.message : `The demo stopped: ${error}`);
  if (retry) {
    runAgain.textContent = "Try again";
    runAgain.disabled = false;
  }
}

async function start() {
  if (phase !== "idle" && phase !== "ended" && phase !== "failed") return;
  showPhase("loading");
  runAgain.textContent = "Run again";
  rate = "";
  report = "";
  say("Loading the demo…");
  try {
    const wasmBinary = await loadProgram();
    await createOrbitals({
      canvas,
      input,
      watchMode,
      wasmBinary,
      onRunState: runStateChanged,
      onAbort: (what) => fail(new LoadFailure(`The demo stopped: ${what}.`, true)),
      printErr: (text) => console.error(text),
    });
  } catch (error) {
    if (phase !== "failed") fail(error);
  }
}

function saveThePicture() {
  canvas.toBlob((png) => {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(png);
    link.download = "orbitals.png";
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }, "image/png");
}

function showFullScreen() {
  const request = stage.requestFullscreen || stage.webkitRequestFullscreen;
  if (request) request.call(stage);
}

const asked = watchModeOf(window.location.href);
if (asked.error) {
  showPhase("failed");
  say(asked.error);
} else {
  watchMode = asked.watchMode;
  fullScreen.hidden = !(document.fullscreenEnabled || document.webkitFullscreenEnabled);
  window.addEventListener("keydown", keyPressed);
  canvas.addEventListener("pointerdown", picturePressed);
  runAgain.addEventListener("click", () => start());
  fullScreen.addEventListener("click", showFullScreen);
  savePicture.addEventListener("click", saveThePicture);
  start();
}
