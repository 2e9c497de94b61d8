// Calls the declarations refuse. Each line after an @ts-expect-error must
// fail to type-check: tsc reports the directive as unused when a change of
// the declarations lets the call through, and the test command's negative
// check takes the directives out one at a time and requires each line to
// fail on its own, and nothing else to.
export {};

declare global {
  namespace Quenora {
    interface AppEvents {
      "order-saved": { id: number };
    }
  }
}

async function wrong(): Promise<void> {
  // The globals may be absent (a plain browser): used without a check.
  // @ts-expect-error
  await window.__KAVRA_INTERNALS__.invoke("plugin:app|version");
  // @ts-expect-error
  window.__KAVRA_EVENT_PLUGIN_INTERNALS__.unregisterListener("kavra://resize", 1);
  // @ts-expect-error
  window.ipc.postMessage("{}");
  // @ts-expect-error
  const inShell: true = window.isKavra;

  const bridge = window.__KAVRA_INTERNALS__;
  if (!bridge) return;
  const self = { kind: "Window", label: "main" } as const;

  // Not granted to the main window: refused by the access check.
  // @ts-expect-error
  await bridge.invoke("plugin:window|set_title", { value: "Quenora" });
  // @ts-expect-error
  await bridge.invoke("plugin:app|exit", { code: 0 });
  // @ts-expect-error
  await bridge.invoke("plugin:webview|create_webview_window", { options: {} });
  // Granted, but no group answers it: always "plugin tray not found".
  // @ts-expect-error
  await bridge.invoke("plugin:tray|new", {});
  // Granted, but its group has no handler: always "Command activity_name not found".
  // @ts-expect-error
  await bridge.invoke("plugin:window|activity_name");
  // Answered, but always with a failure (no image decoder is built in).
  // @ts-expect-error
  await bridge.invoke("plugin:image|from_bytes");
  // A misspelled command.
  // @ts-expect-error
  await bridge.invoke("plugin:path|jion", { paths: [] });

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

  // A misspelled shell event, for each event command.
  // @ts-expect-error
  await bridge.invoke("plugin:event|listen", { event: "kavra://resise", target: self, handler: bridge.transformCallback(() => {}) });
  // @ts-expect-error
  await bridge.invoke("plugin:event|unlisten", { event: "kavra://resise", eventId: 1 });
  // @ts-expect-error
  await bridge.invoke("plugin:event|emit", { event: "kavra://resise", payload: { width: 1, height: 2 } });
  // @ts-expect-error
  await bridge.invoke("plugin:event|emit_to", { target: self, event: "kavra://resise", payload: null });
  // The shell's prefix in another case or with one slash: still not one of its events.
  // @ts-expect-error
  await bridge.invoke("plugin:event|emit", { event: "Kavra://resize", payload: null });
  // @ts-expect-error
  await bridge.invoke("plugin:event|emit", { event: "kavra:/resize", payload: null });
  // A name the event-name rule refuses: a space, a dot.
  // @ts-expect-error
  await bridge.invoke("plugin:event|emit", { event: "order saved" });
  // @ts-expect-error
  await bridge.invoke("plugin:event|listen", { event: "order.saved", target: self, handler: bridge.transformCallback(() => {}) });

  // A handler written in place gets its event's payload: no such field.
  // @ts-expect-error
  await bridge.invoke("plugin:event|listen", { event: "kavra://resize", target: self, handler: bridge.transformCallback((e) => e.payload.widht) });
  // @ts-expect-error
  await bridge.invoke("plugin:event|listen", { event: "order-saved", target: self, handler: bridge.transformCallback((e) => e.payload.name) });
  // A handler made for another event's payload.
  const onMove = bridge.transformCallback((e: Quenora.Event<Quenora.PhysicalPosition>) => e.payload.x);
  // @ts-expect-error
  await bridge.invoke("plugin:event|listen", { event: "kavra://resize", target: self, handler: onMove });
  // A shell event's handler must come from transformCallback (it carries the payload type).
  // @ts-expect-error
  await bridge.invoke("plugin:event|listen", { event: "kavra://resize", target: self, handler: 7 });
  // A page event's payload is unknown until declared.
  // @ts-expect-error
  bridge.transformCallback((e: Quenora.Event<Quenora.EventPayload<"reports/ready">>) => e.payload.rows);

  // A payload of the wrong shape for a shell event, or one left out that it needs.
  // @ts-expect-error
  await bridge.invoke("plugin:event|emit", { event: "kavra://move", payload: { x: "left", y: 0 } });
  // @ts-expect-error
  await bridge.invoke("plugin:event|emit", { event: "kavra://resize" });
  // @ts-expect-error
  await bridge.invoke("plugin:event|emit_to", { target: self, event: "kavra://theme-changed", payload: "blue" });
  // A declared page event's payload.
  // @ts-expect-error
  await bridge.invoke("plugin:event|emit", { event: "order-saved", payload: { id: "7" } });
  console.log(title, inShell);
}

void wrong();
