// Runs the demo on the page's canvas as soon as the page has loaded; when the run ends, says
// so and offers to run it again, each run in a fresh instance of the program.
"use strict";

const canvas = document.getElementById("screen");
const statusLine = document.getElementById("status");
const runAgain = document.getElementById("again");

function startRun() {
  runAgain.hidden = true;
  statusLine.textContent = "Running: any key stops the animation, another key ends the run.";
  createOrbitals({
    canvas,
    onRunEnded(report) {
      statusLine.textContent = report ? `The run has ended: ${report}` : "The run has ended.";
      runAgain.hidden = false;
    },
    printErr: (text) => console.error(text),
  }).catch((error) => {
    statusLine.textContent = `The demo could not start: ${error}`;
  });
}

runAgain.addEventListener("click", startRun);
startRun();
