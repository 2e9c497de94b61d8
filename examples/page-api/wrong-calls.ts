// Calls the declarations refuse. Each line after an @ts-expect-error must
// fail to type-check: tsc reports the directive as unused when a change of
// the declarations lets the call through, and the test command's negative
// check removes the directives and requires exactly these lines to fail.
export {};

const bridge = window.__KAVRA_INTERNALS__;

async function wrong(): Promise<void> {
  // Not granted to the main window: refused by the access check.
  // @ts-expect-error
  await bridge.invoke("plugin:window|set_title", { value: "Quenora" });
  // A required argument left out.
  // @ts-expect-error
  await bridge.invoke("plugin:path|join");
  // An argument of the wrong type.
  // @ts-expect-error
  await bridge.invoke("plugin:path|join", { paths: "C:\\a" });
  // A misspelt argument key.
  // @ts-expect-error
  await bridge.invoke("plugin:event|unlisten", { event: "kavra://resize", event_id: 1 });
  // A command without arguments takes no keys.
  // @ts-expect-error
  await bridge.invoke("plugin:app|version", { verbose: true });
  // The result is a string, not a number.
  // @ts-expect-error
  const title: number = await bridge.invoke("plugin:window|title");
  // No such event target kind.
  // @ts-expect-error
  await bridge.invoke("plugin:event|listen", { event: "x", target: { kind: "Tab" }, handler: 1 });
  // A channel is a "__CHANNEL__:" text, not a callback id.
  // @ts-expect-error
  await bridge.invoke("plugin:menu|new", { kind: "MenuItem", handler: 7 });
  // The globals are read-only.
  // @ts-expect-error
  window.__KAVRA_INTERNALS__ = bridge;
  console.log(title);
}

void wrong();
