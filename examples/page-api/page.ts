// A page of the hosted application using the Quenora bridge through its
// declarations (docs/quenora.d.ts): the window's title, listeners of the
// shell's events and of the page's own, a path join and a menu bar with an
// item handler. The page also runs in plain browsers, where the bridge is
// absent. The test command type-checks it with tsc
// (examples/page-api/tsconfig.json).
export {};

// The page's own events, checked as the shell's are.
declare global {
  namespace Quenora {
    interface AppEvents {
      "order-saved": { id: number };
    }
  }
}

// Listens for one of the shell's events on this window; answers a function
// that stops listening.
async function listen<E extends keyof Quenora.KnownEvents & string>(
  bridge: Quenora.Internals,
  event: E,
  handler: (payload: Quenora.KnownEvents[E]) => void
): Promise<() => Promise<void>> {
  const callback = bridge.transformCallback((e: Quenora.Event<Quenora.KnownEvents[E]>) =>
    handler(e.payload)
  );
  const label = bridge.metadata.currentWindow.label;
  const eventId: number = await bridge.invoke("plugin:event|listen", {
    event,
    target: { kind: "Window", label },
    handler: callback,
  });
  return async () => {
    window.__KAVRA_EVENT_PLUGIN_INTERNALS__?.unregisterListener(event, eventId);
    await bridge.invoke("plugin:event|unlisten", { event, eventId });
  };
}

// A channel whose messages go to `handler`.
function channel<T>(bridge: Quenora.Internals, handler: (message: T) => void): Quenora.ChannelRef {
  const id = bridge.transformCallback<Quenora.ChannelMessage<T>>((m) => {
    if (!("end" in m)) handler(m.message);
  });
  return `__CHANNEL__:${id}`;
}

async function main(): Promise<void> {
  // Absent in a plain browser.
  const bridge = window.__KAVRA_INTERNALS__;
  if (!bridge) return;

  const title: string = await bridge.invoke("plugin:window|title");
  const size: Quenora.PhysicalSize = await bridge.invoke("plugin:window|inner_size", {
    label: "main",
  });
  document.title = `${title} (${size.width} × ${size.height})`;

  const stop = await listen(bridge, "kavra://resize", ({ width, height }) => {
    document.body.dataset.size = `${width}x${height}`;
  });
  await listen(bridge, "kavra://close-requested", () => void stop());

  // A handler written in place takes the event object its event's name
  // gives: `e.payload` is the scale-change payload here.
  const self = { kind: "Window", label: bridge.metadata.currentWindow.label } as const;
  await bridge.invoke("plugin:event|listen", {
    event: "kavra://scale-change",
    target: self,
    handler: bridge.transformCallback((e) => console.log(e.payload.scaleFactor, e.payload.size.width)),
  });
  await bridge.invoke("plugin:event|listen", {
    event: "kavra://theme-changed",
    target: self,
    handler: bridge.transformCallback((e) => {
      const theme: "light" | "dark" = e.payload;
      document.documentElement.dataset.theme = theme;
    }),
  });
  // A declared event of the page's own, and an undeclared one (its payload
  // unknown); a name known only at run time.
  await bridge.invoke("plugin:event|listen", {
    event: "order-saved",
    target: { kind: "Any" },
    handler: bridge.transformCallback((e) => console.log(e.payload.id)),
  });
  await bridge.invoke("plugin:event|emit", { event: "order-saved", payload: { id: 7 } });
  const anything = bridge.transformCallback((e: Quenora.Event<unknown>) => console.log(e.payload));
  await bridge.invoke("plugin:event|listen", { event: "reports/ready", target: self, handler: anything });
  await bridge.invoke("plugin:event|emit_to", { target: self, event: "reports/ready", payload: [1, 2] });
  await bridge.invoke("plugin:event|emit", { event: "Отчёт:готов" });
  const name: string = document.body.dataset.event ?? "refresh";
  await bridge.invoke("plugin:event|emit", { event: name, payload: null });
  // A shell event whose payload may be null needs none.
  await bridge.invoke("plugin:event|emit", { event: "kavra://focus" });

  const report: string = await bridge.invoke("plugin:path|join", {
    paths: ["C:\\Users\\quenora", "Documents", "report.pdf"],
  });
  const folder = await bridge.invoke("plugin:path|dirname", { path: report });
  console.log(folder, bridge.plugins.path.sep);

  const [rid] = await bridge.invoke("plugin:menu|new", {
    kind: "Menu",
    handler: channel<string>(bridge, () => {}),
    options: {
      items: [
        {
          text: "&File",
          items: [
            {
              id: "hello",
              text: "Say &hello",
              accelerator: "CmdOrCtrl+Shift+H",
              handler: channel<string>(bridge, (id) => console.log(`chose ${id}`)),
            },
            { item: "Separator" },
            { item: "Quit" },
          ],
        },
        { text: "&Help", items: [{ item: { About: null } }] },
      ],
    },
  });
  const replaced = await bridge.invoke("plugin:menu|set_as_window_menu", { rid });
  if (replaced !== null) await bridge.invoke("plugin:resources|close", { rid: replaced[0] });

  // What a command the main window can never call answers.
  const refusal: Quenora.UncallableCommands["plugin:window|set_title"] =
    "Command plugin:window|set_title not allowed by ACL";
  console.log(refusal);
}

void main();
