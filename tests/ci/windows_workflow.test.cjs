// The Windows runner's workflow cannot run here, so it is checked here: actionlint finds no problem
// in it, and every command it runs is one the README gives for building on Windows.
//
//     KELVO_CI_TOOLS=<node_modules folder> KELVO_SOURCE=<checkout> node --test windows_workflow.test.cjs
"use strict";
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const test = require("node:test");

const tools = process.env.KELVO_CI_TOOLS;
const source = process.env.KELVO_SOURCE || path.resolve(__dirname, "..", "..");
const { createLinter } = require(path.join(tools, "actionlint"));
const YAML = require(path.join(tools, "yaml"));

const read = (name) => fs.readFileSync(path.join(source, name), "utf8");
const WORKFLOW = ".github/workflows/windows.yml";
const SCRIPT = "scripts/windows-ci.sh";
const workflowText = read(WORKFLOW);
const workflow = YAML.parse(workflowText);
const job = Object.values(workflow.jobs)[0];

// Shell text as commands: continued lines joined, comments and blank lines left out.
function commands(text) {
  return text
    .replace(/\\\r?\n\s*/g, "")
    .split(/\r?\n/)
    .map((line) => line.replace(/(^|\s)#.*$/, "").trim())
    .filter(Boolean);
}

// The README's "Building on Windows": the commands in its code blocks (indented four spaces).
function readmeCommands() {
  const section = read("README.md").split(/^## /m).find((s) => s.startsWith("Building on Windows"));
  assert.ok(section, 'the README has a "Building on Windows" section');
  const code = section.split("\n").filter((line) => line.startsWith("    ")).map((line) => line.slice(4));
  return new Set(commands(code.join("\n")));
}

// The script's commands, without the lines that only choose between them or stop it.
const SCRIPT_FRAME = /^(#!|set -euo pipefail$|if \[|elif \[|else$|fi$|echo .*>&2$|exit \d+$)/;
function scriptCommands() {
  return commands(read(SCRIPT)).filter((line) => !SCRIPT_FRAME.test(line));
}

let lint;
test.before(async () => {
  lint = await createLinter();
});

test("actionlint finds no problem in the workflow", () => {
  assert.deepEqual(lint(workflowText, WORKFLOW), []);
});

test("actionlint catches a matrix property that the matrix does not define", () => {
  const broken = workflowText.replace("msystem: ${{ matrix.msystem }}", "msystem: ${{ matrix.msys }}");
  assert.notEqual(broken, workflowText, "the workflow hands the matrix's msystem to setup-msys2");
  const problems = lint(broken, WORKFLOW);
  assert.equal(problems.length, 1, JSON.stringify(problems));
  assert.equal(problems[0].kind, "expression");
  assert.match(problems[0].message, /property "msys" is not defined/);
});

test("every command the workflow runs is one the README gives for building on Windows", () => {
  const readme = readmeCommands();
  const runs = job.steps.filter((step) => step.run).flatMap((step) => commands(step.run));
  assert.deepEqual(runs, [`bash ${SCRIPT}`], "the workflow runs the script and nothing else");
  for (const command of [...runs, ...scriptCommands()]) {
    assert.ok(readme.has(command), `not in the README's "Building on Windows": ${command}`);
  }
});

test("the script configures, builds, runs ctest, packs the release and checks its SHA-256, in that order", () => {
  const steps = [/^cmake -S \. -B build /, /^cmake --build build$/, /^ctest --test-dir build /,
                 /^cmake --build build --target package_zip$/, /sha256sum -c KelvoClock-\S+\.zip\.sha256$/];
  const script = scriptCommands();
  const at = steps.map((step) => script.findIndex((command) => step.test(command)));
  assert.ok(at.every((i) => i >= 0), `missing: ${steps.filter((_, n) => at[n] < 0).join(", ")}`);
  assert.deepEqual([...at].sort((a, b) => a - b), at);
});

test("the matrix builds with GCC in UCRT64 and Clang in CLANG64, each with MSYS2's GoogleTest", () => {
  assert.equal(job.defaults.run.shell, "msys2 {0}");
  const environments = job.strategy.matrix.include.map((entry) => entry.msystem);
  assert.deepEqual(environments, ["UCRT64", "CLANG64"]);
  const packages = { UCRT64: "mingw-w64-ucrt-x86_64-", CLANG64: "mingw-w64-clang-x86_64-" };
  const compilers = { UCRT64: "gcc", CLANG64: "clang" };
  const installs = scriptCommands().filter((command) => command.startsWith("pacman -S "));
  for (const environment of environments) {
    const prefix = packages[environment];
    const install = installs.find((command) => command.includes(` ${prefix}`));
    assert.ok(install, `no pacman line for ${environment}`);
    for (const name of [compilers[environment], "cmake", "ninja", "gtest", "python"]) {
      assert.ok(install.split(" ").includes(prefix + name), `${environment} installs ${prefix + name}`);
    }
  }
});

test("every action is pinned to a full release tag", () => {
  const uses = job.steps.filter((step) => step.uses).map((step) => step.uses);
  assert.ok(uses.length > 0);
  for (const action of uses) assert.match(action, /^[\w.-]+\/[\w.-]+@v\d+\.\d+\.\d+$/);
});
