// Drives `yxo-sheets-cli mcp` with the official MCP TypeScript SDK's stdio
// client: initialize, list tools, set cells, evaluate a formula, read a
// range, save a workbook and open it again; then a confined session, which
// must not run the scripts of a workbook the user has not trusted. Exits 0
// when every step gives what it should; otherwise prints the failure and
// exits 1.
// Usage: node client.mjs <path of yxo-sheets-cli> <scratch folder>
import assert from "node:assert/strict";
import path from "node:path";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

const [cli, scratch] = process.argv.slice(2);

// The JSON value a successful tool call returns as its text.
function value(result) {
  assert.equal(result.isError, false, JSON.stringify(result));
  assert.equal(result.content.length, 1);
  assert.equal(result.content[0].type, "text");
  return JSON.parse(result.content[0].text);
}

// The message of a refused tool call, whether the SDK rejects it (a JSON-RPC
// error) or it returns an error result.
async function failure(call) {
  try {
    const result = await call;
    assert.equal(result.isError, true, JSON.stringify(result));
    return result.content.map((c) => c.text).join("\n");
  } catch (error) {
    return String(error.message ?? error);
  }
}

// Only the user may trust a workbook's scripts: a confined session can
// neither trust them nor run them by passing the user's flags itself.
async function confinedSessionKeepsTheUsersTrust(cli, scratch, scripted) {
  const transport = new StdioClientTransport({
    command: cli,
    args: ["mcp", "--automation-read-root", scratch, "--automation-write-root", scratch],
    stderr: "pipe",
  });
  const client = new Client({ name: "yxo-sheets-sdk-test", version: "1.0.0" });
  await client.connect(transport);
  value(await client.callTool({ name: "open_workbook", arguments: { path: scripted } }));
  const attempts = [
    ["automate.trustScripts", {}],
    ["automate.runScript", { name: "s", trusted: true }],
    ["automate.runVba", { enabled: true, module: "Module1", procedure: "Main" }],
  ];
  for (const [command, params] of attempts) {
    const message = await failure(client.callTool({ name: "execute_command", arguments: { command, params } }));
    assert.match(message, /Only the user can trust this workbook's scripts/, command);
  }
  const untouched = value(await client.callTool({ name: "read_range", arguments: { range: "C1" } }));
  assert.deepEqual(untouched.values, [[null]]);
  await client.close();
}

async function main() {
  const transport = new StdioClientTransport({ command: cli, args: ["mcp"], stderr: "pipe" });
  const client = new Client({ name: "yxo-sheets-sdk-test", version: "1.0.0" });
  await client.connect(transport);

  assert.equal(client.getServerVersion().name, "tabloom");
  assert.match(client.getInstructions(), /Backend: headless \(in-process engine, no window\)\.$/);
  assert.ok(client.getServerCapabilities().tools);

  const { tools } = await client.listTools();
  assert.equal(tools.length, 21);
  assert.deepEqual(tools.slice(0, 3).map((t) => t.name), ["execute_command", "list_commands", "inspect_workbook"]);
  assert.equal(tools.find((t) => t.name === "get_cell").annotations.readOnlyHint, true);

  value(await client.callTool({ name: "set_cell", arguments: { cell: "A1", input: "Rent" } }));
  value(await client.callTool({ name: "set_cell", arguments: { cell: "B1", input: 1200 } }));
  value(await client.callTool({ name: "set_cell", arguments: { cell: "B2", input: "=B1*12" } }));
  const evaluated = value(await client.callTool({ name: "evaluate_formula", arguments: { formula: "SUM(B1:B2)" } }));
  assert.equal(evaluated.formula, "=SUM(B1:B2)");
  assert.equal(evaluated.result, 15600);

  const read = value(await client.callTool({ name: "read_range", arguments: { range: "A1:B2" } }));
  assert.deepEqual(read.values, [["Rent", 1200], [null, 14400]]);

  // A refused argument is a JSON-RPC error the SDK reports.
  await assert.rejects(client.callTool({ name: "undo", arguments: { steps: -1 } }), /must be at least 0/);

  const file = path.join(scratch, "sdk-book.xlsx");
  value(await client.callTool({ name: "save_workbook", arguments: { path: file } }));
  value(await client.callTool({ name: "new_workbook", arguments: {} }));
  value(await client.callTool({ name: "open_workbook", arguments: { path: file } }));
  const reopened = value(await client.callTool({ name: "read_range", arguments: { range: "B2", formulas: true } }));
  assert.deepEqual(reopened.values, [["=B1*12"]]);
  const workbook = await client.readResource({ uri: "tabloom://workbook" });
  assert.equal(JSON.parse(workbook.contents[0].text).path, file);

  const script = { name: "s", commands: [{ command: "cell.set", params: { cell: "C1", input: "1" } }] };
  value(await client.callTool({ name: "execute_command", arguments: { command: "automate.newScript", params: script } }));
  const scripted = path.join(scratch, "scripted.xlsx");
  value(await client.callTool({ name: "save_workbook", arguments: { path: scripted } }));
  await client.close();
  await confinedSessionKeepsTheUsersTrust(cli, scratch, scripted);
  console.log("MCP SDK client session passed");
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
