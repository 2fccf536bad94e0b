// SPDX-License-Identifier: MIT
// Runs the demo on the page's canvas as soon as the page has loaded; when the run ends, says
// so and offers to run it again, each run in a fresh instance of the program.
//
// The address may ask for the watch mode as the program's options do: ?fps=N for at most N
// frames a second (1 to 1000), &loop=1 to start again at frame 0 after the last frame.
"use strict";

const canvas = document.getElementById("screen");
const statusLine = document.getElementById("status");
const runAgain = document.getElementById("again");

const kMostFramesPerSecond = 1000;

// The watch mode the address asks for, or a message saying what is wrong with it.
function watchModeOf(address) {
  const parameters = new URL(address).searchParams;
  const watchMode = { framesPerSecond: 0, loop: parameters.get("loop") === "1" };
  const fps = parameters.get("fps");
  if (fps !== null) {
    const framesPerSecond = /^[0-9]+$/.test(fps) ? Number(fps) : NaN;
    if (!(framesPerSecond >= 1 && framesPerSecond <= kMostFramesPerSecond)) {
      return { error: `fps must be a whole number of frames a second from 1 to ${kMostFramesPerSecond}, not "${fps}".` };
    }
    watchMode.framesPerSecond = framesPerSecond;
  }
  return { watchMode };
}

function startRun(watchMode) {
  runAgain.hidden = true;
  statusLine.textContent = watchMode.loop
    ? "Running round and round: a key stops the animation, another key ends the run."
    : "Running: a key stops the animation, another key ends the run.";
  createOrbitals({
    canvas,
    watchMode,
    onRunEnded(report) {
      statusLine.textContent = report ? `The run has ended: ${report}` : "The run has ended.";
      runAgain.hidden = false;
    },
    printErr: (text) => console.error(text),
  }).catch((error) => {
    statusLine.textContent = `The demo could not start: ${error}`;
  });
}

const asked = watchModeOf(window.location.href);
if (asked.error) {
  statusLine.textContent = asked.error;
} else {
  runAgain.addEventListener("click", () => startRun(asked.watchMode));
  startRun(asked.watchMode);
}
