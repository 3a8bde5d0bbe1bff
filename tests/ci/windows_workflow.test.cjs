// The Windows runner's workflow cannot run here, so it is checked here: actionlint finds no problem
// in it, every command it runs is one the README gives for building on Windows, and its green run
// says what it proved (the tests' reports kept, each skip listed, a skip it does not allow fails it).
//
//     KELVO_CI_TOOLS=<node_modules folder> KELVO_SOURCE=<checkout> node --test windows_workflow.test.cjs
"use strict";
const assert = require("node:assert/strict");
const { spawnSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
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

const CHECK = "tests/ci/check_results.py";
const checkStep = () => job.steps.find((step) => step.run && step.run.includes(CHECK));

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
  assert.deepEqual(runs.slice(0, 1), [`bash ${SCRIPT}`], "the workflow builds and tests by the script");
  assert.deepEqual(runs.slice(1).map((command) => command.split(" ")[1]), [CHECK],
                   "and then only checks what the tests reported");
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

test("the tests' reports are kept and checked after a failed step too, from where ctest and the test exes write them", () => {
  const build = job.steps.findIndex((step) => step.run === `bash ${SCRIPT}`);
  const upload = job.steps.findIndex((step) => /^actions\/upload-artifact@/.test(step.uses || ""));
  const check = job.steps.indexOf(checkStep());
  assert.ok(build >= 0 && upload > build && check > build, "the reports are kept and checked after the build");
  for (const step of [job.steps[upload], job.steps[check]]) {
    assert.equal(step.if, "${{ !cancelled() }}", `"${step.name}" runs when a test failed`);
  }
  // Both legs of the matrix upload; artifact names must differ or the second upload fails.
  assert.match(job.steps[upload].with.name, /\$\{\{ matrix\.msystem \}\}/);
  // ctest's JUnit file: where the script's ctest writes it (relative to the build folder).
  const ctest = scriptCommands().find((command) => command.startsWith("ctest --test-dir build "));
  const junit = ctest.match(/--output-junit (\S+)/);
  assert.ok(junit, "ctest writes its JUnit file");
  // GoogleTest's reports: one per test exe that ctest runs on Windows, named in the CMake files.
  const gtest = ["tests/core/CMakeLists.txt", "tests/win/CMakeLists.txt"].flatMap((name) =>
    [...read(name).matchAll(/--gtest_output=xml:\$\{KELVO_GTEST_RESULTS\}\/([\w.]+)/g)].map((m) => m[1]));
  assert.deepEqual(gtest, ["core.xml", "win_inprocess.xml"]);
  assert.match(read("tests/CMakeLists.txt"), /set\(KELVO_GTEST_RESULTS \$\{CMAKE_BINARY_DIR\}\/test-results\)/);
  const reports = [`build/${junit[1]}`, ...gtest.map((name) => `build/test-results/${name}`)];
  assert.deepEqual(commands(checkStep().run), [`python3 ${CHECK} ${reports.join(" ")}`]);
  const kept = job.steps[upload].with.path.split("\n").map((line) => line.trim()).filter(Boolean);
  assert.deepEqual(kept, [reports[0], "build/test-results/"]);
});

// The in-process tests that can skip: a GoogleTest test whose body holds a skip.
function skippableTests() {
  const folder = path.join(source, "tests", "win");
  const names = [];
  for (const file of fs.readdirSync(folder).filter((name) => name.endsWith(".cpp")).sort()) {
    const parts = fs.readFileSync(path.join(folder, file), "utf8").split(/^TEST(?:_F)?\((\w+), *(\w+)\)/m);
    for (let i = 1; i + 2 < parts.length; i += 3) {
      if (/\b(GTEST_SKIP|SKIP_WITHOUT_\w+|REQUIRE_INPUT_CALL)\(/.test(parts[i + 2])) names.push(`${parts[i]}.${parts[i + 1]}`);
    }
  }
  return names.sort();
}

function runCheck(skipped, ran) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "kelvo-check-"));
  try {
    const cases = [...skipped.map((name) => [name, true]), ...ran.map((name) => [name, false])].map(([name, skip]) => {
      const [suite, test] = name.split(".");
      const head = `<testcase name="${test}" status="run" result="${skip ? "skipped" : "completed"}" classname="${suite}"`;
      return skip ? `${head}><skipped message="f.cpp:1&#x0A;no input here"/></testcase>` : `${head}/>`;
    });
    const gtest = `<testsuites><testsuite name="s">${cases.join("")}</testsuite></testsuites>`;
    fs.writeFileSync(path.join(folder, "win_inprocess.xml"), gtest);
    fs.writeFileSync(path.join(folder, "ctest.xml"), '<testsuite><testcase name="win_inprocess" status="run"/></testsuite>');
    const env = { ...process.env, ...checkStep().env, GITHUB_STEP_SUMMARY: path.join(folder, "summary.md") };
    const run = spawnSync(process.env.KELVO_PYTHON3 || "python3",
                          [path.join(source, CHECK), path.join(folder, "ctest.xml"), path.join(folder, "win_inprocess.xml")],
                          { env, encoding: "utf8" });
    return { status: run.status, summary: fs.readFileSync(path.join(folder, "summary.md"), "utf8"), log: run.stdout + run.stderr };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

test("the workflow allows exactly the in-process tests that can skip to skip, each with its reason", () => {
  const lines = checkStep().env.KELVO_ALLOWED_SKIPS.split("\n").filter(Boolean);
  const allowed = lines.map((line) => (line.match(/^([\w.]+): (\S.*)$/) || [line]).slice(1));
  for (const [i, [name, why]] of allowed.entries()) assert.ok(name && why, `"Suite.Test: why": ${lines[i]}`);
  const names = allowed.map(([name]) => name);
  assert.deepEqual([...names].sort(), skippableTests());
  assert.equal(names.length, 10, "the six input and foreground tests and the four that run under Wine only");

  const green = runCheck(names, ["LayerTest.Paints"]);
  assert.equal(green.status, 0, green.log);
  for (const [name, why] of allowed) assert.ok(green.summary.includes(`| \`${name}\` | no input here | ${why} |`), name);
  const other = runCheck([...names, "LayerTest.Paints"], []);
  assert.equal(other.status, 1, "a skip the workflow does not name fails the job");
  assert.match(other.summary, /`LayerTest\.Paints` \| no input here \| \*\*not allowed\*\*/);
});
